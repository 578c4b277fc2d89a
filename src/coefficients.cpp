// The layout of a model's coefficients and the reading of one number; see
// coefficients.h.
#include "coefficients.h"

#include <cstdlib>
#include <cstring>

void readNumber(const char *text, size_t len, size_t *i, NumberReading *r) {
    numberStart(r);
    size_t p = *i;
    for (; p < len && text[p] != ' '; p++) {
        numberAdd(r, text[p]);
    }
    *i = p;
}

bool readCoefficientValues(const char *text, size_t len, double values[coefficientFields]) {
    double read[coefficientFields];
    int fields = 0;
    for (size_t i = 0;;) {
        while (i < len && text[i] == ' ') {
            i++;
        }
        if (i == len) {
            break;
        }
        size_t at = i;
        NumberReading r;
        readNumber(text, len, &i, &r);
        bool wanted = fields <= coefficientOrder ? isWholeNumber(&r) : isNumber(&r);
        if (!wanted || fields == coefficientFields || i - at > valueTextMax) {
            return false;
        }
        // A number as the model files write it is one that strtod reads
        // whole, to the nearest double (the program keeps the C locale, whose
        // decimal point is '.'); one of valueTextMax characters is within a
        // double's range.
        char number[valueTextMax + 1];
        memcpy(number, text + at, i - at);
        number[i - at] = '\0';
        read[fields] = strtod(number, nullptr);
        fields++;
    }
    if (fields != coefficientFields) {
        return false;
    }
    for (int k = 0; k < coefficientFields; k++) {
        values[k] = read[k];
    }
    return true;
}

size_t headerPartLength(const char *text) {
    if (text[0] == '\0') {
        return 0;
    }
    char *ptr = nullptr;
    (void)strtod(text, &ptr); // only where the number ends matters
    const char *numberEnd = ptr;
    const char *second = ptr;
    while (*second == ' ') {
        second++;
    }
    const char *end = second;
    while (*end != ' ' && *end != '\0') {
        end++;
    }
    return static_cast<size_t>((end == second ? numberEnd : end) - text);
}
