// The check of a model file's coefficient layout; see modelcheck.h.
#include "modelcheck.h"

#include <cstring>

// Six fields a coefficient line: n, m, g, h and their yearly changes.
const int coefficientFields = 6;
// Degrees and orders past this are no less wrong; the value stops growing.
const long long numberCap = 1000000000000LL;

void checkStart(ModelCheck *check) {
    memset(check, 0, sizeof *check);
    check->degree = 1;
    check->order = 0;
}

static void tally(ModelCheck *check, ModelFault kind, unsigned long long lineNo, long long a,
                  long long b = 0, long long c = 0, long long d = 0) {
    FaultTally *t = &check->faults[kind];
    if (t->count++ == 0) {
        t->line = lineNo;
        t->a = a;
        t->b = b;
        t->c = c;
        t->d = d;
    }
}

static bool isDigit(char c) {
    return static_cast<unsigned char>(c - '0') < 10;
}

// One field as the model files write numbers: an optional '-', digits, and
// for a decimal number optionally a '.' and more digits (-29404.5, 0.0, 12).
struct Field {
    bool number; // a decimal number
    bool whole;  // a whole number, whose value is in value
    long long value;
};

// Reads the field at line[*i] up to the next space or end, leaving *i there.
static Field readField(const char *line, size_t len, size_t *i) {
    Field f = {false, false, 0};
    size_t p = *i;
    bool negative = line[p] == '-';
    p += negative;
    size_t digits = p;
    long long v = 0;
    for (; p < len && isDigit(line[p]); p++) {
        v = v < numberCap ? v * 10 + (line[p] - '0') : v;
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
    *i = p;
    return f;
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
        tally(check, faultHeader, lineNo, 0);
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
// the bit above the last character must stay free) holds exactly six numbers as the model files
// write them, the first two whole numbers of one to three digits, whose values it puts in *n and
// *m. False sends the line to the reading of one character at a time, which finds out what is
// wrong, if anything.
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

// The degree and order of a line whose fields hold no fault: where it
// stands in the order of the lines.
static void checkDegreeAndOrder(ModelCheck *check, long long n, long long m,
                                unsigned long long lineNo) {
    if (n < 1 || m < 0 || m > n) {
        tally(check, faultDegreeOrder, lineNo, n, m);
        // Counted as the line expected here: one bad line, one warning.
        advance(check, check->degree, check->order);
        return;
    }
    if (n != check->degree || m != check->order) {
        tally(check, faultSequence, lineNo, n, m, check->degree, check->order);
    }
    advance(check, n, m);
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
    int badField = 0; // the first field that is not a number of its kind
    bool badWhole = false;
    long long nm[2] = {0, 0};
    bool nmRead = true;
    while (i < len) {
        Field f = readField(line, len, &i);
        if (fields < 2) {
            nm[fields] = f.value;
            nmRead &= f.whole;
        }
        bool good = fields < 2 ? f.whole : f.number;
        if (!good && badField == 0 && fields < coefficientFields) {
            badField = fields + 1;
            badWhole = fields < 2;
        }
        fields++;
        i = skipSpaces(line, len, i);
    }
    if (fields != coefficientFields) {
        tally(check, faultFieldCount, lineNo, fields);
    }
    if (badField != 0) {
        tally(check, faultNotNumber, lineNo, badField, badWhole);
    }
    if (nmRead && fields >= 2) {
        checkDegreeAndOrder(check, nm[0], nm[1], lineNo);
    } else {
        // Counted as the line expected here: one bad line, one warning.
        advance(check, check->degree, check->order);
    }
}

void checkTerminator(ModelCheck *check, unsigned long long lineNo) {
    if (check->order != 0) {
        tally(check, faultShortDegree, lineNo, check->degree, check->order - 1);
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
        fprintf(err,
                place == placeLine ? "Warning: %s line %llu: "
                                   : "Warning: %s: coefficient set %llu: ",
                name, t.line);
        switch (static_cast<ModelFault>(next)) {
        case faultHeader:
            fprintf(err, "the header line does not begin with a number (the model's epoch)");
            break;
        case faultFieldCount:
            fprintf(err, "the %s holds %lld field%s, not %d", unit, t.a, t.a == 1 ? "" : "s",
                    coefficientFields);
            break;
        case faultNotNumber:
            fprintf(err, "field %lld is not a %s", t.a, t.b ? "whole number" : "number");
            break;
        case faultDegreeOrder:
            fprintf(err,
                    "degree %lld, order %lld is no coefficient: orders run from 0 to the "
                    "degree, degrees from 1",
                    t.a, t.b);
            break;
        case faultSequence:
            fprintf(err, "degree %lld, order %lld where degree %lld, order %lld belongs", t.a, t.b,
                    t.c, t.d);
            break;
        case faultShortDegree:
            fprintf(err,
                    "the terminator comes after degree %lld, order %lld; degree %lld runs to "
                    "order %lld",
                    t.a, t.b, t.a, t.a);
            break;
        case modelFaultKinds:
            break;
        }
        if (t.count > 1) {
            fprintf(err, " (%llu %ss in all)", t.count, unit);
        }
        fprintf(err, "\n");
    }
}
