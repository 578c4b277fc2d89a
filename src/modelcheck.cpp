// The check of a model file's coefficient layout; see modelcheck.h.
#include "modelcheck.h"

#include <cstring>

// Six fields a coefficient line: n, m, g, h and their yearly changes.
const int coefficientFields = 6;
// A number from here on is too long to hold: its value stops here, and it
// is compared and shown as the line writes it.
const long long numberCap = 1000000000000LL;

void checkStart(ModelCheck *check) {
    memset(check, 0, sizeof *check);
    check->degree = 1;
    check->order = 0;
}

// Counts a line with a fault of one kind; the tally to fill with what it
// showed when it is the first, else nullptr.
static FaultTally *tally(ModelCheck *check, ModelFault kind, unsigned long long lineNo) {
    FaultTally *t = &check->faults[kind];
    if (t->count++ != 0) {
        return nullptr;
    }
    t->line = lineNo;
    return t;
}

// The same for a fault of the field number given: a count or a position.
static void tallyNumber(ModelCheck *check, ModelFault kind, unsigned long long lineNo,
                        long long number) {
    if (FaultTally *t = tally(check, kind, lineNo)) {
        t->number = number;
    }
}

// The same for a line of degree n and order m that breaks the order,
// where the degree and order expected then are the check's.
static FaultTally *tallyPlace(ModelCheck *check, ModelFault kind, unsigned long long lineNo,
                              long long n, long long m) {
    FaultTally *t = tally(check, kind, lineNo);
    if (t != nullptr) {
        t->degree = n;
        t->order = m;
        t->expectedDegree = check->degree;
        t->expectedOrder = check->order;
    }
    return t;
}

static bool isDigit(char c) {
    return static_cast<unsigned char>(c - '0') < 10;
}

// One field as the model files write numbers: an optional '-', digits, and
// for a decimal number optionally a '.' and more digits (-29404.5, 0.0, 12).
struct Field {
    bool number;     // a decimal number
    bool whole;      // a whole number, whose value is in value
    long long value; // at most numberCap either way
    size_t at;       // where the field stands in its line
    size_t len;
};

// Reads the field at line[*i] up to the next space or end, leaving *i there.
static Field readField(const char *line, size_t len, size_t *i) {
    Field f = {false, false, 0, *i, 0};
    size_t p = *i;
    bool negative = line[p] == '-';
    p += negative;
    size_t digits = p;
    long long v = 0;
    for (; p < len && isDigit(line[p]); p++) {
        long long next = v * 10 + (line[p] - '0');
        v = next < numberCap ? next : numberCap;
    }
    f.number = p > digits;
    f.whole = f.number;
    if (f.number && p < len && line[p] == '.') {
        f.whole = false;
        for (p++; p < len && isDigit(line[p]); p++) {
        }
    }
    if (p < len && line[p] != ' ') {
        f.number = false;
        f.whole = false;
        while (p < len && line[p] != ' ') {
            p++;
        }
    }
    f.value = negative ? -v : v;
    f.len = p - f.at;
    *i = p;
    return f;
}

// Whether a whole number's value is the one it has.
static bool held(const Field *f) {
    return f->value < numberCap && f->value > -numberCap;
}

// Compares two runs of digits as the numbers they write: below 0 when the
// first is smaller, 0 when they are equal.
static int compareDigits(const char *a, size_t aLen, const char *b, size_t bLen) {
    for (; aLen > 0 && *a == '0'; a++, aLen--) {
    }
    for (; bLen > 0 && *b == '0'; b++, bLen--) {
    }
    if (aLen != bLen) {
        return aLen < bLen ? -1 : 1;
    }
    return memcmp(a, b, aLen);
}

// The digits of a whole number of the line, without its sign: a minus zero
// (-0, -000) is zero.
static const char *digitsOf(const char *line, const Field *f, size_t *len) {
    size_t sign = line[f->at] == '-';
    *len = f->len - sign;
    return line + f->at + sign;
}

// Compares two whole numbers of the line that are not below 0.
static int compareFields(const char *line, const Field *a, const Field *b) {
    size_t aLen = 0;
    size_t bLen = 0;
    const char *aDigits = digitsOf(line, a, &aLen);
    const char *bDigits = digitsOf(line, b, &bLen);
    return compareDigits(aDigits, aLen, bDigits, bLen);
}

// Compares a whole number of the line that is not below 0 with value,
// which is not either.
static int compareWith(const char *line, const Field *f, long long value) {
    if (held(f)) {
        return f->value < value ? -1 : (f->value > value ? 1 : 0);
    }
    char digits[24];
    int n = snprintf(digits, sizeof digits, "%lld", value);
    size_t len = 0;
    const char *written = digitsOf(line, f, &len);
    return compareDigits(written, len, digits, static_cast<size_t>(n));
}

static size_t skipSpaces(const char *line, size_t len, size_t i) {
    while (i < len && line[i] == ' ') {
        i++;
    }
    return i;
}

// The length of a line without its LF.
static size_t textLength(const char *line, size_t len) {
    return len > 0 && line[len - 1] == '\n' ? len - 1 : len;
}

void checkHeaderLine(ModelCheck *check, const char *line, size_t len, unsigned long long lineNo) {
    len = textLength(line, len);
    size_t i = skipSpaces(line, len, 0);
    if (i == len || !readField(line, len, &i).number) {
        tally(check, faultHeader, lineNo);
    }
}

// The degree and order that follow n and m.
static void advance(ModelCheck *check, long long n, long long m) {
    check->degree = m < n ? n : n + 1;
    check->order = m < n ? m + 1 : 0;
}

#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#include <emmintrin.h>

#include <cstdint>

namespace {

// The classes of a line's characters, one bit a character, the first
// lowest: spaces, digits, dots and minus signs.
struct Classes {
    uint64_t space, digit, dot, minus;
};

// Adds the classes of the sixteen characters at from, of which the first
// skip were seen already, as the bits from at on.
inline void classify(const char *from, unsigned skip, unsigned at, Classes *c) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
    __m128i fromZero = _mm_sub_epi8(x, _mm_set1_epi8('0'));
    __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(fromZero, _mm_set1_epi8(9)), fromZero);
    auto bits = [skip, at](__m128i is) {
        return uint64_t(unsigned(_mm_movemask_epi8(is)) >> skip) << at;
    };
    c->space |= bits(_mm_cmpeq_epi8(x, _mm_set1_epi8(' ')));
    c->digit |= bits(isDigit);
    c->dot |= bits(_mm_cmpeq_epi8(x, _mm_set1_epi8('.')));
    c->minus |= bits(_mm_cmpeq_epi8(x, _mm_set1_epi8('-')));
}

} // namespace

// The value of a field of one to three digits at line, which has at least
// four characters: a branch-free reading for the common degrees and orders.
inline long long shortWholeNumber(const char *line, unsigned digits) {
    uint32_t w;
    memcpy(&w, line, sizeof w); // little-endian: the first character lowest
    w = ((w - 0x30303030u) & ((1u << (8 * digits)) - 1)) << (8 * (3 - digits));
    return (w & 0xFF) * 100 + ((w >> 8) & 0xFF) * 10 + ((w >> 16) & 0xFF);
}

// The common case, sixteen characters at a time and almost without a branch
// on the text: true only when a line of 16 to 63 characters (its LF aside;
// the bit above the last character must stay free) holds exactly six
// numbers as the model files write them, the first two whole numbers of one
// to three digits, which it puts in *n and *m. False sends the line to the
// reading of one character at a time, which finds out what is wrong, if
// anything.
static bool plainCoefficientLine(const char *line, size_t len, long long *n, long long *m) {
    if (len < 16 || len > 63) {
        return false;
    }
    Classes c = {0, 0, 0, 0};
    unsigned at = 0;
    for (; at + 16 <= len; at += 16) {
        classify(line + at, 0, at, &c);
    }
    if (at < len) {
        // The last sixteen characters, of which those already seen go.
        classify(line + len - 16, unsigned(at + 16 - len), at, &c);
    }
    const uint64_t S = c.space;
    const uint64_t D = c.digit;
    const uint64_t P = c.dot;
    const uint64_t M = c.minus;
    const uint64_t all = ~0ull >> (64 - len);
    const uint64_t field = all & ~S;
    const uint64_t starts = field & ~(field << 1);
    // A second '.' in a field: the carry that a field's first '.' starts
    // runs to the space after the field and meets any later one.
    const uint64_t carried = (field + P) ^ field ^ P;
    const uint64_t second = starts & (starts - 1);
    const uint64_t third = second & (second - 1);
    uint64_t sixth = third & (third - 1);
    sixth &= sixth - 1;
    sixth &= sixth - 1;
    const uint64_t bad = ((S | D | P | M) ^ all) | (M & ~starts) | ((M << 1) & ~D) |
                         (P & ~(D << 1)) | (carried & P) | (sixth & (sixth - 1));
    if (bad != 0 || sixth == 0) {
        return false;
    }
    // n and m: whole numbers of one to three digits, so no '.' or '-'
    // before the third field.
    unsigned nAt = unsigned(__builtin_ctzll(starts));
    unsigned mAt = unsigned(__builtin_ctzll(second));
    unsigned nDigits = unsigned(__builtin_ctzll(S >> nAt));
    unsigned mDigits = unsigned(__builtin_ctzll(S >> mAt));
    uint64_t before = (1ull << __builtin_ctzll(third)) - 1;
    if (((P | M) & before) != 0 || nDigits > 3 || mDigits > 3) {
        return false;
    }
    *n = shortWholeNumber(line + nAt, nDigits);
    *m = shortWholeNumber(line + mAt, mDigits);
    return true;
}

#else

static bool plainCoefficientLine(const char *, size_t, long long *, long long *) {
    return false;
}

#endif

// The degree and order of a line, n and m: where it stands in the order of
// the lines.
static void checkDegreeAndOrder(ModelCheck *check, long long n, long long m,
                                unsigned long long lineNo) {
    if (n < 1 || m < 0 || m > n) {
        tallyPlace(check, faultDegreeOrder, lineNo, n, m);
        // Counted as the line expected here: one bad line, one warning.
        advance(check, check->degree, check->order);
        return;
    }
    if (n != check->degree || m != check->order) {
        tallyPlace(check, faultSequence, lineNo, n, m);
    }
    advance(check, n, m);
}

// Keeps a degree or order too long to hold as the line writes it.
static void keepWritten(char *to, const char *line, const Field *f) {
    if (!held(f)) {
        size_t len = f->len < writtenNumberMax ? f->len : writtenNumberMax;
        memcpy(to, line + f->at, len);
        strcpy(to + len, f->len > writtenNumberMax ? "..." : "");
    }
}

// The same for a degree n and order m of which one at least is too long to
// hold, compared as the line writes them. Such a line is no place to go on
// from: it counts as the line expected here.
static void checkWrittenDegreeAndOrder(ModelCheck *check, const char *line, const Field *n,
                                       const Field *m, unsigned long long lineNo) {
    FaultTally *t = nullptr;
    if (n->value < 1 || m->value < 0 || compareFields(line, m, n) > 0) {
        t = tallyPlace(check, faultDegreeOrder, lineNo, n->value, m->value);
    } else if (compareWith(line, n, check->degree) != 0 ||
               compareWith(line, m, check->order) != 0) {
        t = tallyPlace(check, faultSequence, lineNo, n->value, m->value);
    }
    if (t != nullptr) {
        keepWritten(t->written[0], line, n);
        keepWritten(t->written[1], line, m);
    }
    advance(check, check->degree, check->order);
}

void checkCoefficientLine(ModelCheck *check, const char *line, size_t len,
                          unsigned long long lineNo) {
    long long n = 0;
    long long m = 0;
    if (plainCoefficientLine(line, textLength(line, len), &n, &m)) {
        checkDegreeAndOrder(check, n, m, lineNo);
        return;
    }
    checkCoefficientLineByByte(check, line, len, lineNo);
}

void checkCoefficientLineByByte(ModelCheck *check, const char *line, size_t len,
                                unsigned long long lineNo) {
    len = textLength(line, len);
    size_t i = skipSpaces(line, len, 0);
    if (i == len) {
        return; // a blank line gives the handheld nothing to read
    }
    int fields = 0;
    int notWhole = 0;  // the first of n and m that is not a whole number
    int notNumber = 0; // the first coefficient that is not a number
    Field nm[2];
    bool nmRead = true;
    while (i < len) {
        Field f = readField(line, len, &i);
        if (fields < 2) {
            nm[fields] = f;
            nmRead &= f.whole;
            if (!f.whole && notWhole == 0) {
                notWhole = fields + 1;
            }
        } else if (!f.number && notNumber == 0 && fields < coefficientFields) {
            notNumber = fields + 1;
        }
        fields++;
        i = skipSpaces(line, len, i);
    }
    if (fields != coefficientFields) {
        tallyNumber(check, faultFieldCount, lineNo, fields);
    }
    if (notWhole != 0) {
        tallyNumber(check, faultNotWhole, lineNo, notWhole);
    }
    if (notNumber != 0) {
        tallyNumber(check, faultNotNumber, lineNo, notNumber);
    }
    if (!nmRead || fields < 2) {
        // Counted as the line expected here: one bad line, one warning.
        advance(check, check->degree, check->order);
    } else if (held(&nm[0]) && held(&nm[1])) {
        checkDegreeAndOrder(check, nm[0].value, nm[1].value, lineNo);
    } else {
        checkWrittenDegreeAndOrder(check, line, &nm[0], &nm[1], lineNo);
    }
}

void checkTerminator(ModelCheck *check, unsigned long long lineNo) {
    // Every coefficient line moves the degree and order expected on from
    // the first, (1,0).
    if (check->degree == 1 && check->order == 0) {
        tally(check, faultNoCoefficients, lineNo);
    }
    if (check->order != 0) {
        tallyPlace(check, faultShortDegree, lineNo, check->degree, check->order - 1);
    }
}

bool checkFoundFaults(const ModelCheck *check) {
    for (const FaultTally &t : check->faults) {
        if (t.count > 0) {
            return true;
        }
    }
    return false;
}

// A degree or order as a warning shows it: its value, or where that was
// too long to hold, the number as written.
static void shownNumber(char *to, size_t size, long long value, const char *written) {
    if (written[0] != '\0') {
        snprintf(to, size, "%s", written);
    } else {
        snprintf(to, size, "%lld", value);
    }
}

void reportModelCheck(const ModelCheck *check, const char *name, FILE *err, CheckPlace place) {
    const char *unit = place == placeLine ? "line" : "set";
    bool reported[modelFaultKinds] = {};
    for (;;) {
        // The kind whose first line comes first, of those not yet reported.
        int next = -1;
        for (int k = 0; k < modelFaultKinds; k++) {
            const FaultTally &t = check->faults[k];
            if (t.count > 0 && !reported[k] && (next < 0 || t.line < check->faults[next].line)) {
                next = k;
            }
        }
        if (next < 0) {
            return;
        }
        reported[next] = true;
        const FaultTally &t = check->faults[next];
        // The degree and order of the line, as they are shown.
        char n[writtenNumberMax + 8];
        char m[writtenNumberMax + 8];
        shownNumber(n, sizeof n, t.degree, t.written[0]);
        shownNumber(m, sizeof m, t.order, t.written[1]);
        char setPlace[countTextSize];
        formatCount(t.line, setPlace);
        if (place == placeLine) {
            fprintf(err, "Warning: %s line %llu: ", name, t.line);
        } else if (t.line > 0) {
            fprintf(err, "Warning: %s: coefficient set %s: ", name, setPlace);
        } else {
            fprintf(err, "Warning: %s: ", name); // before any set
        }
        switch (static_cast<ModelFault>(next)) {
        case faultHeader:
            fprintf(err, "the header line does not begin with a number (the model's epoch)");
            break;
        case faultFieldCount:
            fprintf(err, "the %s holds %lld field%s, not %d", unit, t.number,
                    t.number == 1 ? "" : "s", coefficientFields);
            break;
        case faultNotWhole:
            fprintf(err, "field %lld is not a whole number", t.number);
            break;
        case faultNotNumber:
            fprintf(err, "field %lld is not a number", t.number);
            break;
        case faultDegreeOrder:
            fprintf(err,
                    "degree %s, order %s is no coefficient: orders run from 0 to the "
                    "degree, degrees from 1",
                    n, m);
            break;
        case faultSequence:
            fprintf(err, "degree %s, order %s where degree %lld, order %lld belongs", n, m,
                    t.expectedDegree, t.expectedOrder);
            break;
        case faultShortDegree:
            fprintf(err,
                    "the terminator comes after degree %lld, order %lld; degree %lld runs to "
                    "order %lld",
                    t.degree, t.order, t.degree, t.degree);
            break;
        case faultNoCoefficients:
            fprintf(err, "no coefficient %s comes before the terminator", unit);
            break;
        case modelFaultKinds:
            break;
        }
        if (t.count > 1 && place == placeLine) {
            fprintf(err, " (%llu lines in all)", t.count);
        } else if (t.count > 1) {
            char count[countTextSize];
            formatCount(t.count, count);
            fprintf(err, " (%s sets in all)", count);
        }
        fprintf(err, "\n");
    }
}

void formatCount(unsigned long long n, char *out) {
    char digits[countTextSize];
    int len = snprintf(digits, sizeof digits, "%llu", n);
    for (int i = 0; i < len; i++) {
        if (i > 0 && (len - i) % 3 == 0) {
            *out++ = ',';
        }
        *out++ = digits[i];
    }
    *out = '\0';
}
