// The layout of a model's coefficients and the reading of one number, as
// the model files write them and the handheld reads them: below the model
// check, which reads them in the lines of a model file, and the reader of a
// record, which reads them in the record of a database file.
#ifndef ORVMODEL_COEFFICIENTS_H
#define ORVMODEL_COEFFICIENTS_H

#include <cstddef>

// The six fields of a coefficient set (a model file's line after the
// header, a run of six fields in the record), in their order: the degree n,
// the order m, the coefficients g and h, and their yearly changes.
enum CoefficientField {
    coefficientDegree,
    coefficientOrder,
    coefficientG,
    coefficientH,
    coefficientGdot,
    coefficientHdot,
    coefficientFields,
};

// A whole number of more than this many digits (leading zeros aside) is
// too long to hold: its value stops at numberCap, and it is compared and
// shown as written.
const unsigned long long numberHeldDigits = 12;
const long long numberCap = 1000000000000LL;

// How far a field has matched a number as the model files write them: an
// optional '-', digits, and for a decimal number a '.' and optionally more
// digits (-29404.5, 0.0, 12, 7.).
enum NumberKind { numberEmpty, numberMinus, numberWhole, numberDecimal, numberOther };

// A field read so far, one character at a time.
struct NumberReading {
    NumberKind kind;
    bool negative;             // it begins with '-'
    long long magnitude;       // of the whole part, at most numberCap
    unsigned long long digits; // of the whole part, leading zeros aside (0 itself is one)
};

inline void numberStart(NumberReading *r) {
    *r = {numberEmpty, false, 0, 0};
}

// The field's next character, which is no space: a space ends a field.
inline void numberAdd(NumberReading *r, char c) {
    bool digit = static_cast<unsigned char>(c - '0') < 10;
    switch (r->kind) {
    case numberEmpty:
        r->negative = c == '-';
        r->kind = r->negative ? numberMinus : digit ? numberWhole : numberOther;
        break;
    case numberMinus:
        r->kind = digit ? numberWhole : numberOther;
        break;
    case numberWhole:
        r->kind = digit ? numberWhole : c == '.' ? numberDecimal : numberOther;
        break;
    case numberDecimal:
        r->kind = digit ? numberDecimal : numberOther;
        return;
    case numberOther:
        return;
    }
    if (digit && r->kind == numberWhole) {
        long long next = r->magnitude * 10 + (c - '0');
        r->digits = r->magnitude == 0 ? 1 : r->digits + 1;
        r->magnitude = next < numberCap ? next : numberCap;
    }
}

inline bool isNumber(const NumberReading *r) {
    return r->kind == numberWhole || r->kind == numberDecimal;
}
inline bool isWholeNumber(const NumberReading *r) {
    return r->kind == numberWhole;
}
// Whether a whole number's value is the one it has: not too long to hold.
inline bool isHeld(const NumberReading *r) {
    return r->magnitude < numberCap;
}
// A whole number's value, at most numberCap either way; a minus zero is 0.
inline long long numberValue(const NumberReading *r) {
    return r->negative ? -r->magnitude : r->magnitude;
}

// Reads the field at text[*i] up to the next space or the end (len), into
// *r, leaving *i there.
void readNumber(const char *text, size_t len, size_t *i, NumberReading *r);

// The six numbers of the coefficient set written at text, len characters
// (a model file's line after the header, its LF aside, or a set's six
// fields in a record): its fields separated by runs of spaces, as values,
// in the order of CoefficientField. False, with values untouched, where the
// set does not hold exactly six fields, the first two whole numbers and all
// numbers as the model files write them, or a number is written in more
// than valueTextMax characters (more than a model file's line holds).
const size_t valueTextMax = 127;
bool readCoefficientValues(const char *text, size_t len, double values[coefficientFields]);

// The length of the header line's part that the record keeps, of the text
// (NUL-terminated, no LF): its indentation, the leading number as strtod
// reads it and the token after the spaces that follow it; the number alone
// where no token follows it, and the first token alone where the text does
// not begin with a number. The handheld reads the fields of that part as
// the model's epoch and name.
size_t headerPartLength(const char *text);

#endif
