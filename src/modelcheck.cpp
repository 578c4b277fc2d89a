// The check of a model file's coefficient layout; see modelcheck.h.
#include "modelcheck.h"

#include "block/forms.h"
#include "coefficients.h"

#include <cstdint>
#include <cstring>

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

// A field of a line: the number it writes, and where it stands.
struct LineField {
    NumberReading number;
    size_t at;
    size_t len;
};

// Reads the field at line[*i] up to the next space or end, leaving *i there.
static LineField readField(const char *line, size_t len, size_t *i) {
    LineField f;
    f.at = *i;
    readNumber(line, len, i, &f.number);
    f.len = *i - f.at;
    return f;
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
static const char *digitsOf(const char *line, const LineField *f, size_t *len) {
    size_t sign = line[f->at] == '-';
    *len = f->len - sign;
    return line + f->at + sign;
}

// Compares two whole numbers of the line that are not below 0.
static int compareFields(const char *line, const LineField *a, const LineField *b) {
    size_t aLen = 0;
    size_t bLen = 0;
    const char *aDigits = digitsOf(line, a, &aLen);
    const char *bDigits = digitsOf(line, b, &bLen);
    return compareDigits(aDigits, aLen, bDigits, bLen);
}

// Compares a whole number of the line that is not below 0 with value,
// which is not either.
static int compareWith(const char *line, const LineField *f, long long value) {
    if (isHeld(&f->number)) {
        long long v = numberValue(&f->number);
        return v < value ? -1 : (v > value ? 1 : 0);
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

// The fields of the len characters at text, parted by spaces; where the
// last begins in *lastAt.
static long long fieldCount(const char *text, size_t len, size_t *lastAt) {
    long long fields = 0;
    for (size_t i = skipSpaces(text, len, 0); i < len; i = skipSpaces(text, len, i)) {
        *lastAt = i;
        while (i < len && text[i] != ' ') {
            i++;
        }
        fields++;
    }
    return fields;
}

void checkHeaderLine(ModelCheck *check, const char *line, size_t len, unsigned long long lineNo) {
    len = textLength(line, len);
    size_t i = skipSpaces(line, len, 0);
    NumberReading first; // nothing where the line is blank: no number
    readNumber(line, len, &i, &first);
    if (!isNumber(&first)) {
        tally(check, faultHeader, lineNo);
    }
    // The fields of the part the record keeps are the handheld's epoch and
    // name. A header line is at most 83 characters: a longer one is refused
    // before it is checked.
    char text[128];
    size_t kept = len < sizeof text ? len : sizeof text - 1;
    memcpy(text, line, kept);
    text[kept] = '\0';
    size_t last = 0;
    long long fields = fieldCount(text, headerPartLength(text), &last);
    if (fields != 2) {
        tallyNumber(check, faultHeaderFields, lineNo, fields);
    }
}

// The degree and order that follow n and m.
static void advance(ModelCheck *check, long long n, long long m) {
    check->degree = m < n ? n : n + 1;
    check->order = m < n ? m + 1 : 0;
}

// The four characters at from, the first lowest.
static inline uint32_t fourAt(const char *from) {
    const unsigned char *u = reinterpret_cast<const unsigned char *>(from);
    return u[0] | uint32_t(u[1]) << 8 | uint32_t(u[2]) << 16 | uint32_t(u[3]) << 24;
}

// The value of a whole number of one to three digits at the start of the
// four characters w: a reading for the common degrees and orders without
// a branch, as their lengths change from line to line.
static inline long long shortValue(uint32_t w, unsigned digits) {
    // The digits' bytes take no borrow: only the bytes after them can.
    w -= 0x30303030u;
    // The digits moved up to the highest bytes, the characters after them
    // shifted out: four digits, the first highest in value and lowest in
    // place, the missing ones zeros. Then each pair of bytes becomes a
    // number of two digits, and the two of them one of four.
    w <<= 8 * (4 - digits);
    const uint32_t pairs = (w * 10 + (w >> 8)) & 0x00FF00FFu;
    return (pairs * 100 + (pairs >> 16)) & 0xFFFFu;
}

// The same for a field at line, which has at least four characters.
static inline long long shortWholeNumber(const char *line, unsigned digits) {
    return shortValue(fourAt(line), digits);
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
static inline void checkDegreeAndOrder(ModelCheck *check, long long n, long long m,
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
static void keepWritten(char *to, const char *line, const LineField *f) {
    if (!isHeld(&f->number)) {
        size_t len = f->len < writtenNumberMax ? f->len : writtenNumberMax;
        memcpy(to, line + f->at, len);
        strcpy(to + len, f->len > writtenNumberMax ? "..." : "");
    }
}

// The same for a degree n and order m of which one at least is too long to
// hold, compared as the line writes them. Such a line is no place to go on
// from: it counts as the line expected here.
static void checkWrittenDegreeAndOrder(ModelCheck *check, const char *line, const LineField *n,
                                       const LineField *m, unsigned long long lineNo) {
    FaultTally *t = nullptr;
    long long nValue = numberValue(&n->number);
    long long mValue = numberValue(&m->number);
    if (nValue < 1 || mValue < 0 || compareFields(line, m, n) > 0) {
        t = tallyPlace(check, faultDegreeOrder, lineNo, nValue, mValue);
    } else if (compareWith(line, n, check->degree) != 0 ||
               compareWith(line, m, check->order) != 0) {
        t = tallyPlace(check, faultSequence, lineNo, nValue, mValue);
    }
    if (t != nullptr) {
        keepWritten(t->written[0], line, n);
        keepWritten(t->written[1], line, m);
    }
    advance(check, check->degree, check->order);
}

bool checkCoefficientLine(ModelCheck *check, const char *line, size_t len,
                          unsigned long long lineNo) {
    long long n = 0;
    long long m = 0;
    if (plainCoefficientLine(line, textLength(line, len), &n, &m)) {
        checkDegreeAndOrder(check, n, m, lineNo);
        return true;
    }
    checkCoefficientLineByByte(check, line, len, lineNo);
    return false;
}

// Whether the lines of the window from position begin to end (past the
// last one's LF, which counts) hold an odd character.
static bool windowHasOdd(const BlockClasses *c, size_t begin, size_t end) {
    const size_t first = begin / 64;
    const size_t last = (end - 1) / 64;
    uint64_t odd = 0;
    for (size_t k = first; k <= last; k++) {
        const uint64_t from = k == first ? ~0ull << (begin % 64) : ~0ull;
        const uint64_t to = k == last ? ~0ull >> (63 - (end - 1) % 64) : ~0ull;
        odd |= c->odd[k] & from & to;
    }
    return odd != 0;
}

// The bits of a line of a window: where its fields begin, its odd
// characters, its spaces and its '.' and '-', from the line's first
// character on.
namespace {
struct LineBits {
    uint64_t starts, odd, space, pointOrMinus;
};
} // namespace

// Whether x holds exactly six set bits: by the bit count where the
// processor has one (bitInstructions), else by clearing the lowest five.
template <bool bitInstructions> inline bool sixBits(uint64_t x) {
    if constexpr (bitInstructions) {
        return __builtin_popcountll(x) == 6;
    } else {
        for (int i = 0; i < 5; i++) {
            x &= x - 1;
        }
        return x != 0 && (x & (x - 1)) == 0;
    }
}

// The common case of a line of a window, read from its fields' bits
// almost without a branch on the text: true only when a line of 16 to 63
// characters (its LF aside) holds exactly six numbers as the model files
// write them, the first two whole numbers of one to three digits, which
// it puts in *n and *m; as plainCoefficientLine. Where the lines of the
// window hold no odd character (withOdd false), their odd bits are not
// looked at.
template <bool bitInstructions, bool withOdd>
__attribute__((always_inline)) inline bool plainWindowLine(const char *line, size_t len, LineBits b,
                                                           long long *n, long long *m) {
    if (len < 16 || len > 63) {
        return false;
    }
    // The line's bits, and those of the line and its LF: a '-' before the
    // LF is odd at the LF.
    const uint64_t starts = b.starts & ((uint64_t(1) << len) - 1);
    if ((withOdd && (b.odd & (~0ull >> (63 - len))) != 0) || !sixBits<bitInstructions>(starts)) {
        return false;
    }
    // n and m: whole numbers of one to three digits, so no '.' or '-'
    // before the third field; a space ends each, as a field follows.
    const uint64_t second = starts & (starts - 1);
    const uint64_t third = second & (second - 1);
    const unsigned nAt = unsigned(__builtin_ctzll(starts));
    const unsigned mAt = unsigned(__builtin_ctzll(second));
    const unsigned nDigits = unsigned(__builtin_ctzll(b.space >> nAt));
    const unsigned mDigits = unsigned(__builtin_ctzll(b.space >> mAt));
    const uint64_t before = (third & -third) - 1;
    if ((b.pointOrMinus & before) != 0 || nDigits > 3 || mDigits > 3) {
        return false;
    }
    *n = shortWholeNumber(line + nAt, nDigits);
    *m = shortWholeNumber(line + mAt, mDigits);
    return true;
}

// The lines of a window; where counted, returns how many plainWindowLine
// did not take (else 0, and the count is not made).
template <bool bitInstructions, bool withOdd, bool counted>
__attribute__((always_inline)) inline size_t
checkLines(ModelCheck *check, const char *text, const BlockClasses *c, size_t at,
           const uint16_t *ends, size_t count, unsigned long long lineNo) {
    size_t notTaken = 0;
    for (size_t i = 0; i < count; i++) {
        size_t end = ends[i];
        // A line and the bit past it (its LF) in 57 bits, as most lines are.
        bool near = end - at <= 57;
        LineBits b;
        if (near) {
            b = {classBitsNear(c->fieldStart, at), withOdd ? classBitsNear(c->odd, at) : 0,
                 classBitsNear(c->space, at), classBitsNear(c->pointOrMinus, at)};
        } else {
            b = {classBits(c->fieldStart, at), withOdd ? classBits(c->odd, at) : 0,
                 classBits(c->space, at), classBits(c->pointOrMinus, at)};
        }
        long long n = 0;
        long long m = 0;
        if (plainWindowLine<bitInstructions, withOdd>(text + at, end - at - 1, b, &n, &m)) {
            checkDegreeAndOrder(check, n, m, lineNo + i);
        } else {
            checkCoefficientLineByByte(check, text + at, end - at, lineNo + i);
            if constexpr (counted) {
                notTaken++;
            }
        }
        at = end;
    }
    return notTaken;
}

// The lines of the window. Most windows hold no odd character, and their
// lines' odd bits are then not read.
template <bool bitInstructions, bool counted>
__attribute__((always_inline)) inline size_t
checkWindow(ModelCheck *check, const char *text, const BlockClasses *c, size_t at,
            const uint16_t *ends, size_t count, unsigned long long lineNo) {
    if (windowHasOdd(c, at, ends[count - 1])) {
        return checkLines<bitInstructions, true, counted>(check, text, c, at, ends, count, lineNo);
    }
    return checkLines<bitInstructions, false, counted>(check, text, c, at, ends, count, lineNo);
}

// The lines of a window, as checkWindowLines reads them, and the same
// counting the lines the faster reading does not take. The program's own
// reading makes no count: made in the loop, it took the window's check
// some 2% more instructions.
void checkWindowPlain(ModelCheck *check, const char *text, const BlockClasses *c, size_t at,
                      const uint16_t *ends, size_t count, unsigned long long lineNo) {
    checkWindow<false, false>(check, text, c, at, ends, count, lineNo);
}

size_t countWindowPlain(ModelCheck *check, const char *text, const BlockClasses *c, size_t at,
                        const uint16_t *ends, size_t count, unsigned long long lineNo) {
    return checkWindow<false, true>(check, text, c, at, ends, count, lineNo);
}

#if defined(__x86_64__) || defined(__i386__)
// The same with the bit count and the bit instructions (BMI1 and BMI2) of
// the processors the two fastest forms of the block reading run on
// (block/dispatch.cpp chooses).
__attribute__((target("popcnt,bmi,bmi2"))) void
checkWindowByBitInstructions(ModelCheck *check, const char *text, const BlockClasses *c, size_t at,
                             const uint16_t *ends, size_t count, unsigned long long lineNo) {
    checkWindow<true, false>(check, text, c, at, ends, count, lineNo);
}

__attribute__((target("popcnt,bmi,bmi2"))) size_t
countWindowByBitInstructions(ModelCheck *check, const char *text, const BlockClasses *c, size_t at,
                             const uint16_t *ends, size_t count, unsigned long long lineNo) {
    return checkWindow<true, true>(check, text, c, at, ends, count, lineNo);
}
#endif

void checkWindowLines(ModelCheck *check, const char *text, const BlockClasses *c, size_t at,
                      const uint16_t *ends, size_t count, unsigned long long lineNo) {
    if (count == 0) {
        return;
    }
    blockForm().checkWindow(check, text, c, at, ends, count, lineNo);
}

size_t checkWindowLinesCounted(ModelCheck *check, const char *text, const BlockClasses *c,
                               size_t at, const uint16_t *ends, size_t count,
                               unsigned long long lineNo) {
    if (count == 0) {
        return 0;
    }
    return blockForm().countWindow(check, text, c, at, ends, count, lineNo);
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
    LineField nm[2];
    bool nmRead = true;
    while (i < len) {
        LineField f = readField(line, len, &i);
        if (fields <= coefficientOrder) {
            nm[fields] = f;
            nmRead &= isWholeNumber(&f.number);
            if (!isWholeNumber(&f.number) && notWhole == 0) {
                notWhole = fields + 1;
            }
        } else if (!isNumber(&f.number) && notNumber == 0 && fields < coefficientFields) {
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
    } else if (isHeld(&nm[0].number) && isHeld(&nm[1].number)) {
        checkDegreeAndOrder(check, numberValue(&nm[0].number), numberValue(&nm[1].number), lineNo);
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

void checkTerminatorLine(ModelCheck *check, const char *line, size_t len,
                         unsigned long long lineNo) {
    // Without a coefficient line the record holds the header's part, then
    // the terminator line, with no space between.
    bool joined = check->degree == 1 && check->order == 0;
    checkTerminator(check, lineNo);
    if (joined) {
        tally(check, faultJoinedTerminator, lineNo);
        return;
    }
    bool lf = len > 0 && line[len - 1] == '\n';
    len = textLength(line, len);
    size_t last = 0;
    long long fields = fieldCount(line, len, &last);
    if (fields > 1) {
        // The fields before the last go to the sets. The last is the
        // terminator where it begins with '9' and ends the record's line, or
        // its text, or stands where a set begins (the sets before whole).
        bool ends = lf || line[len - 1] != ' ' || (fields - 1) % coefficientFields == 0;
        ModelFault kind = line[last] == '9' && ends ? faultTerminatorFields : faultTerminatorUnread;
        tallyNumber(check, kind, lineNo, fields);
    }
}

void checkAfterTerminator(ModelCheck *check, const char *line, size_t len,
                          unsigned long long lineNo, unsigned long long terminatorNo) {
    double values[coefficientFields];
    if (readCoefficientValues(line, textLength(line, len), values)) {
        tallyNumber(check, faultEarlyTerminator, terminatorNo, static_cast<long long>(lineNo));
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
