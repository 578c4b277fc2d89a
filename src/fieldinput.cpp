// What --field reads; see fieldinput.h.
#include "fieldinput.h"

#include "platform.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Characters of a text at fault shown in why; a longer one ends in "...".
const size_t shownMax = 24;

// text, at most len characters of it, as a message may show it: printable
// ASCII, every other byte '?'.
void showText(const char *text, size_t len, char *shown) {
    size_t n = 0;
    for (; n < len && n < shownMax; n++) {
        unsigned char c = static_cast<unsigned char>(text[n]);
        shown[n] = c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    }
    if (n < len) {
        memcpy(shown + n, "...", 3);
        n += 3;
    }
    shown[n] = '\0';
}

const size_t shownSize = shownMax + 4;

// Digits of a number read as they are written; the rest only tells whether
// a digit other than 0 follows. As many as make any double nearest its
// decimal (767 digits make the longest halfway case between two doubles).
const size_t decimalKept = 800;

// Reads the len characters at text as a decimal number, an optional sign,
// digits with at most one '.' among them, and nothing else: no exponent, no
// "inf" or "nan", no hexadecimal. Of any length: leading zeros, a long run
// of digits and many places are a number all the same, one past the
// largest double infinite (outside every bound). False when they are not
// one.
bool readDecimal(const char *text, size_t len, double *value) {
    size_t i = len > 0 && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    size_t digits = 0;
    size_t points = 0;
    for (size_t k = i; k < len; k++) {
        if (text[k] >= '0' && text[k] <= '9') {
            digits++;
        } else if (text[k] == '.') {
            points++;
        } else {
            return false;
        }
    }
    if (digits == 0 || points > 1) {
        return false;
    }
    char number[decimalKept + 3]; // a sign, the digits kept, one more, a NUL
    size_t n = 0;
    if (i == 1) {
        number[n++] = text[0];
    }
    while (i + 1 < len && text[i] == '0' && text[i + 1] != '.') {
        i++; // a leading zero: nothing of the value
    }
    bool more = false;
    for (; i < len; i++) {
        if (n < decimalKept + 1) {
            number[n++] = text[i];
        } else if (text[i] != '0' && text[i] != '.') {
            more = true;
        }
    }
    if (more) {
        number[n++] = '1'; // past the digits kept: more than they say
    }
    number[n] = '\0';
    *value = strtod(number, nullptr);
    return true;
}

// One angle of a place: a number, or a number without sign followed by one
// of its two suffixes (positive, negative: "NS" or "EW", in either case).
bool readAngle(const char *text, size_t len, const char *suffixes, double *value) {
    char last = len > 0 ? text[len - 1] : '\0';
    char upper = last >= 'a' && last <= 'z' ? static_cast<char>(last - 'a' + 'A') : last;
    double sign = 1.0;
    if (upper == suffixes[0] || upper == suffixes[1]) {
        if (text[0] == '-' || text[0] == '+') {
            return false;
        }
        sign = upper == suffixes[0] ? 1.0 : -1.0;
        len--;
    }
    if (!readDecimal(text, len, value)) {
        return false;
    }
    *value *= sign;
    return true;
}

// Reads the angle called what (latitude or longitude) in the len
// characters at text, suffixes its positive and negative letters, into
// *value, which must lie within low to high; else says why.
static bool readBoundedAngle(const char *text, size_t len, const char *what, const char *suffixes,
                             double low, double high, double *value, char *why) {
    char shown[shownSize];
    if (!readAngle(text, len, suffixes, value)) {
        showText(text, len, shown);
        snprintf(why, inputWhySize, "the %s %s is not a number of degrees", what, shown);
        return false;
    }
    if (*value < low || *value > high) {
        showText(text, len, shown);
        snprintf(why, inputWhySize, "the %s %s is outside %g to %g", what, shown, low, high);
        return false;
    }
    return true;
}

// The latitude, longitude and height in the count fields at field[k], of
// fieldLen[k] characters; height 0 when there are two.
bool readPlaceFields(const char *const *field, const size_t *fieldLen, int count, FieldPlace *place,
                     char *why) {
    char shown[shownSize];
    if (!readBoundedAngle(field[0], fieldLen[0], "latitude", "NS", -90.0, 90.0, &place->latitude,
                          why) ||
        !readBoundedAngle(field[1], fieldLen[1], "longitude", "EW", -180.0, 360.0,
                          &place->longitude, why)) {
        return false;
    }
    place->height = 0.0;
    if (count > 2 && !readDecimal(field[2], fieldLen[2], &place->height)) {
        showText(field[2], fieldLen[2], shown);
        snprintf(why, inputWhySize, "the height %s is not a number of kilometres", shown);
        return false;
    }
    if (place->height < placeHeightMin) {
        showText(field[2], fieldLen[2], shown);
        snprintf(why, inputWhySize, "the height %s km is below -10 km", shown);
        return false;
    }
    if (!std::isfinite(place->height)) {
        showText(field[2], fieldLen[2], shown);
        snprintf(why, inputWhySize, "the height %s km is too great to compute", shown);
        return false;
    }
    return true;
}

bool isLeapYear(long long y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(long long y, int m) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeapYear(y) ? 29 : days[m - 1];
}

// The decimal year of day d of month m of year y.
double yearOfDay(long long y, int m, int d) {
    int before = d - 1;
    for (int k = 1; k < m; k++) {
        before += daysInMonth(y, k);
    }
    return static_cast<double>(y) + before / (isLeapYear(y) ? 366.0 : 365.0);
}

// Reads the len digits at text as a whole number; false when they are not
// all digits.
bool readDigits(const char *text, size_t len, long long *value) {
    *value = 0;
    for (size_t i = 0; i < len; i++) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        *value = *value * 10 + (text[i] - '0');
    }
    return len > 0;
}

bool readDateField(const char *text, size_t len, double *year, char *why) {
    char shown[shownSize];
    showText(text, len, shown);
    if (len == 10 && text[4] == '-' && text[7] == '-') {
        long long y = 0;
        long long m = 0;
        long long d = 0;
        if (readDigits(text, 4, &y) && readDigits(text + 5, 2, &m) && readDigits(text + 8, 2, &d)) {
            if (y < 1 || m < 1 || m > 12 || d < 1 || d > daysInMonth(y, static_cast<int>(m))) {
                snprintf(why, inputWhySize, "the date %s is no day of the calendar", shown);
                return false;
            }
            *year = yearOfDay(y, static_cast<int>(m), static_cast<int>(d));
            return true;
        }
    }
    if (!readDecimal(text, len, year) || *year < 1.0 || *year >= 10000.0) {
        snprintf(why, inputWhySize,
                 "the date %s is neither YYYY-MM-DD nor a decimal year (1 to 9999)", shown);
        return false;
    }
    return true;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

bool readPlace(const char *text, FieldPlace *place, char *why) {
    const char *field[3];
    size_t fieldLen[3];
    int count = 0;
    const char *start = text;
    for (;;) {
        const char *comma = strchr(start, ',');
        size_t len = comma != nullptr ? static_cast<size_t>(comma - start) : strlen(start);
        if (count == 3) {
            char shown[shownSize];
            showText(text, strlen(text), shown);
            snprintf(why, inputWhySize, "the place %s has more than LAT,LON,HEIGHT", shown);
            return false;
        }
        field[count] = start;
        fieldLen[count++] = len;
        if (comma == nullptr) {
            break;
        }
        start = comma + 1;
    }
    if (count < 2) {
        char shown[shownSize];
        showText(text, strlen(text), shown);
        snprintf(why, inputWhySize, "the place %s is not LAT,LON[,HEIGHT]", shown);
        return false;
    }
    return readPlaceFields(field, fieldLen, count, place, why);
}

bool readDate(const char *text, double *year, char *why) {
    return readDateField(text, strlen(text), year, why);
}

double yearOfClock(long long clock) {
    long long y = 0;
    int m = 0;
    int d = 0;
    civilDate(daysOfTime(clock), &y, &m, &d);
    return yearOfDay(y, m, d);
}

PlaceLine readPlaceLine(const char *line, size_t len, double year, FieldPlace *place, char *why) {
    const char *field[5];
    size_t fieldLen[5];
    int count = 0;
    size_t i = 0;
    while (i < len && isBlank(line[i])) {
        i++;
    }
    if (i == len || line[i] == '#') {
        return placeLineEmpty;
    }
    while (i < len) {
        size_t start = i;
        while (i < len && !isBlank(line[i])) {
            i++;
        }
        if (count == 4) {
            char shown[shownSize];
            showText(line + start, i - start, shown);
            snprintf(why, inputWhySize, "%s after LAT LON HEIGHT DATE", shown);
            return placeLineBad;
        }
        field[count] = line + start;
        fieldLen[count++] = i - start;
        while (i < len && isBlank(line[i])) {
            i++;
        }
    }
    if (count < 2) {
        snprintf(why, inputWhySize, "a place is LAT LON [HEIGHT [DATE]]");
        return placeLineBad;
    }
    if (!readPlaceFields(field, fieldLen, count, place, why)) {
        return placeLineBad;
    }
    place->year = year;
    if (count == 4 && !readDateField(field[3], fieldLen[3], &place->year, why)) {
        return placeLineBad;
    }
    return placeLineRead;
}
