// Squeezing runs of spaces, of a line and of a block of lines. On x86
// processors with SSSE3 (nearly all since 2008) sixteen characters go at a
// time: a byte shuffle moves the characters that stay to the front. The
// program checks what the processor has when it runs, so the same program
// still runs, one character at a time, on older processors; no vector
// instruction stands outside the functions chosen so.
#include "squeeze.h"

#include <cstring>

// The character is stored whatever it is, and the write position out moves
// on except over a space that follows a space: no branch depends on the
// text. out never passes i, so squeezing in place reads nothing it wrote.
static size_t squeezeFrom(const char *from, size_t len, char *to, unsigned afterSpace) {
    size_t out = 0;
    for (size_t i = 0; i < len; i++) {
        unsigned space = from[i] == ' ';
        to[out] = from[i];
        out += 1 - (space & afterSpace);
        afterSpace = space;
    }
    return out;
}

size_t squeezeSpacesByByte(const char *from, size_t len, char *to) {
    return squeezeFrom(from, len, to, 0);
}

// What the words of classes give besides: the characters a block's
// record keeps, from its spaces and line ends (every character but a space
// after a space, save the spaces of a line's indentation, the run of
// spaces at its start, which stay as they are), and the fields of its
// lines. The same for every form of the block reading: bits, not
// characters. Marks the words from first to words; the two carries from
// word to word (of an indentation and of a field's first '.') come in as
// the words before first left them. A window begins a line, so nothing
// carries into its first word.
static void markWords(BlockClasses *c, size_t first, size_t words, uint64_t inIndent,
                      uint64_t carry) {
    // The last bits of the word before.
    uint64_t afterSpace = 0;
    uint64_t afterLf = 1;
    uint64_t afterMinus = 0;
    uint64_t afterDigit = 0;
    if (first > 0) {
        afterSpace = c->space[first - 1] >> 63;
        afterLf = c->lineEnd[first - 1] >> 63;
        afterMinus = c->minus[first - 1] >> 63;
        afterDigit = c->digit[first - 1] >> 63;
    }
    uint64_t afterField = ~(afterSpace | afterLf) & 1;
    for (size_t k = first; k < words; k++) {
        const uint64_t S = c->space[k];
        const uint64_t L = c->lineEnd[k];
        const uint64_t D = c->digit[k];
        const uint64_t P = c->dot[k];
        const uint64_t M = c->minus[k];
        // A run of spaces that begins a line: adding its first bit carries
        // through the run and clears it.
        const uint64_t indentStarts = S & ((L << 1) | afterLf | inIndent);
        const uint64_t indent = ((S + indentStarts) ^ S) & S;
        c->kept[k] = ~(S & ((S << 1) | afterSpace)) | indent;
        const uint64_t field = ~(S | L);
        const uint64_t starts = field & ~((field << 1) | afterField);
        // A second '.' in a field: the carry that a field's first '.'
        // starts runs to the space after the field and meets any later one.
        const uint64_t sum = field + P;
        const uint64_t carried = (sum + carry) ^ field ^ P;
        carry = (sum < field) | (sum + carry < sum);
        const uint64_t others = ~(S | L | D | P | M);
        c->fieldStart[k] = starts;
        c->pointOrMinus[k] = P | M;
        c->odd[k] = others | (M & ~starts) | (((M << 1) | afterMinus) & ~D) |
                    (P & ~((D << 1) | afterDigit)) | (carried & P);
        afterSpace = S >> 63;
        afterLf = L >> 63;
        inIndent = indent >> 63;
        afterField = field >> 63;
        afterMinus = M >> 63;
        afterDigit = D >> 63;
    }
}

// Clears the word after the last of each class.
static void clearPastClasses(BlockClasses *c, size_t words) {
    uint64_t *const all[] = {c->space, c->lineEnd,    c->digit,        c->dot, c->minus,
                             c->kept,  c->fieldStart, c->pointOrMinus, c->odd};
    for (uint64_t *bits : all) {
        bits[words] = 0;
    }
}

// The end of a window's classification by the plain and SSE2 forms: its
// words marked one at a time. Kept out of the vector forms: compiled
// into them, the chain of word to word carries went through the vector
// (or mask) registers and took twice as long.
__attribute__((noinline)) static void endClasses(BlockClasses *c, size_t words) {
    clearPastClasses(c, words);
    markWords(c, 0, words, 0, 0);
}

static void classifyByByte(const char *from, size_t len, BlockClasses *c) {
    size_t words = (len + 63) / 64;
    for (size_t k = 0; k < words; k++) {
        uint64_t s = 0, lf = 0, d = 0, dot = 0, m = 0;
        size_t n = len - 64 * k < 64 ? len - 64 * k : 64;
        for (size_t i = 0; i < n; i++) {
            char ch = from[64 * k + i];
            uint64_t bit = uint64_t(1) << i;
            s |= ch == ' ' ? bit : 0;
            lf |= ch == '\n' ? bit : 0;
            d |= static_cast<unsigned char>(ch - '0') < 10 ? bit : 0;
            dot |= ch == '.' ? bit : 0;
            m |= ch == '-' ? bit : 0;
        }
        c->space[k] = s;
        c->lineEnd[k] = lf;
        c->digit[k] = d;
        c->dot[k] = dot;
        c->minus[k] = m;
    }
    endClasses(c, words);
}

// As squeezeFrom: every character stored, the write position moving on
// over those kept.
static size_t squeezeLinesByByte(const char *from, const BlockClasses *c, size_t begin, size_t end,
                                 char *to) {
    size_t out = 0;
    for (size_t i = begin; i < end; i++) {
        char ch = from[i];
        to[out] = ch == '\n' ? ' ' : ch;
        out += (c->kept[i / 64] >> (i % 64)) & 1;
    }
    return out;
}

static size_t firstTextModeByteByByte(const char *from, size_t len) {
    const char bytes[] = {'\r', '\x1A', '\0'};
    for (char special : bytes) {
        const void *found = memchr(from, special, len);
        if (found != nullptr) {
            len = static_cast<size_t>(static_cast<const char *>(found) - from);
        }
    }
    return len;
}

static int pathUsed = -1; // the form of the block reading, not yet chosen

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace {

// For each set of lanes of eight kept (a bit for each, lane 0 lowest), the
// byte shuffle that moves them to the front: eight lane numbers, the kept
// lanes first in their order, then 0x80, which gives a zero byte.
struct LaneTable {
    uint64_t order[256];
    uint8_t count[256];
};

constexpr LaneTable makeLaneTable() {
    LaneTable table{};
    for (unsigned keep = 0; keep < 256; keep++) {
        uint64_t order = 0;
        unsigned n = 0;
        for (unsigned lane = 0; lane < 8; lane++) {
            if (keep & (1u << lane)) {
                order |= static_cast<uint64_t>(lane) << (8 * n++);
            }
        }
        for (unsigned rest = n; rest < 8; rest++) {
            order |= static_cast<uint64_t>(0x80) << (8 * rest);
        }
        table.order[keep] = order;
        table.count[keep] = static_cast<uint8_t>(n);
    }
    return table;
}

constexpr LaneTable laneTable = makeLaneTable();

// Sixteen characters at a time; the last len % 16 one at a time. Every
// store lands within the sixteen characters just read or before them, so
// nothing is written past to + len, and in place nothing unread is
// overwritten.
__attribute__((target("ssse3"))) size_t squeezeBySixteen(const char *from, size_t len, char *to) {
    const __m128i spaces = _mm_set1_epi8(' ');
    const long long highLanes = 0x0808080808080808LL; // lane numbers 8 to 15
    unsigned afterSpace = 0;
    size_t out = 0;
    size_t i = 0;
    for (; i + 16 <= len; i += 16) {
        __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + i));
        unsigned space = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(text, spaces)));
        unsigned keep = ~(space & ((space << 1) | afterSpace)) & 0xFFFF;
        afterSpace = space >> 15;
        unsigned low = keep & 0xFF;
        unsigned high = keep >> 8;
        __m128i order = _mm_set_epi64x(static_cast<long long>(laneTable.order[high]) + highLanes,
                                       static_cast<long long>(laneTable.order[low]));
        __m128i packed = _mm_shuffle_epi8(text, order);
        // The low half holds the kept characters of lanes 0 to 7, the high
        // half those of lanes 8 to 15; each goes out as eight bytes.
        _mm_storel_epi64(reinterpret_cast<__m128i *>(to + out), packed);
        out += laneTable.count[low];
        _mm_storel_epi64(reinterpret_cast<__m128i *>(to + out), _mm_unpackhi_epi64(packed, packed));
        out += laneTable.count[high];
    }
    return out + squeezeFrom(from + i, len - i, to + out, afterSpace);
}

// The five classes of sixteen characters, as the bits from at on.
struct Classes64 {
    uint64_t space, lineEnd, digit, dot, minus;
};

__attribute__((target("sse2"))) inline void classifySixteen(const char *from, unsigned at,
                                                            Classes64 *c) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
    __m128i fromZero = _mm_sub_epi8(x, _mm_set1_epi8('0'));
    __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(fromZero, _mm_set1_epi8(9)), fromZero);
    // (No lambda here: it would be compiled without the function's target.)
    c->space |= uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8(' '))))) << at;
    c->lineEnd |= uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8('\n')))))
                  << at;
    c->digit |= uint64_t(unsigned(_mm_movemask_epi8(digit))) << at;
    c->dot |= uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8('.'))))) << at;
    c->minus |= uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8('-'))))) << at;
}

__attribute__((target("avx2"))) inline void classifyThirtyTwo(const char *from, unsigned at,
                                                              Classes64 *c) {
    __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from));
    __m256i fromZero = _mm256_sub_epi8(x, _mm256_set1_epi8('0'));
    __m256i digit = _mm256_cmpeq_epi8(_mm256_min_epu8(fromZero, _mm256_set1_epi8(9)), fromZero);
    c->space |=
        uint64_t(unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, _mm256_set1_epi8(' '))))) << at;
    c->lineEnd |=
        uint64_t(unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, _mm256_set1_epi8('\n')))))
        << at;
    c->digit |= uint64_t(unsigned(_mm256_movemask_epi8(digit))) << at;
    c->dot |= uint64_t(unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, _mm256_set1_epi8('.')))))
              << at;
    c->minus |=
        uint64_t(unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, _mm256_set1_epi8('-'))))) << at;
}

// The 64 characters at from, or the last len % 64 of a window, which are
// copied to a word of zeros first: a zero is of no class, and nothing past
// the window is read.
inline const char *wordAt(const char *from, size_t len, size_t k, char *tail) {
    if (64 * k + 64 <= len) {
        return from + 64 * k;
    }
    memset(tail, 0, 64);
    memcpy(tail, from + 64 * k, len - 64 * k);
    return tail;
}

__attribute__((target("sse2"))) inline void classifyWordBySixteen(const char *from, Classes64 *w) {
    for (unsigned i = 0; i < 64; i += 16) {
        classifySixteen(from + i, i, w);
    }
}

__attribute__((target("avx2"))) inline void classifyWordByThirtyTwo(const char *from,
                                                                    Classes64 *w) {
    classifyThirtyTwo(from, 0, w);
    classifyThirtyTwo(from + 32, 32, w);
}

// The window's words, each classified by classifyWord; inlined into a
// function of classifyWord's target, so that it is compiled for it.
template <void (*classifyWord)(const char *, Classes64 *)>
__attribute__((always_inline)) inline void classifyWords(const char *from, size_t len,
                                                         BlockClasses *c) {
    size_t words = (len + 63) / 64;
    char tail[64];
    for (size_t k = 0; k < words; k++) {
        Classes64 w = {0, 0, 0, 0, 0};
        classifyWord(wordAt(from, len, k, tail), &w);
        c->space[k] = w.space;
        c->lineEnd[k] = w.lineEnd;
        c->digit[k] = w.digit;
        c->dot[k] = w.dot;
        c->minus[k] = w.minus;
    }
}

// The 64 characters at from by the byte compares of AVX-512, which give
// the words of bits themselves.
__attribute__((target("avx512f,avx512bw"))) inline void classifyWordBySixtyFour(const char *from,
                                                                                Classes64 *w) {
    __m512i x = _mm512_loadu_si512(from);
    __m512i fromZero = _mm512_sub_epi8(x, _mm512_set1_epi8('0'));
    w->space = _mm512_cmpeq_epi8_mask(x, _mm512_set1_epi8(' '));
    w->lineEnd = _mm512_cmpeq_epi8_mask(x, _mm512_set1_epi8('\n'));
    w->digit = _mm512_cmplt_epu8_mask(fromZero, _mm512_set1_epi8(10));
    w->dot = _mm512_cmpeq_epi8_mask(x, _mm512_set1_epi8('.'));
    w->minus = _mm512_cmpeq_epi8_mask(x, _mm512_set1_epi8('-'));
}

__attribute__((target("sse2"))) void classifyBySixteen(const char *from, size_t len,
                                                       BlockClasses *c) {
    classifyWords<classifyWordBySixteen>(from, len, c);
    endClasses(c, (len + 63) / 64);
}

// The carries of an addition of several words at once (lanes of them), a
// bit for each word: into each, from the words that make one (made) and
// those that pass one on (pass: all ones), *in coming into the first; *in
// is then the carry out of the last.
inline unsigned carriesOf(unsigned made, unsigned pass, unsigned *in, unsigned lanes) {
    unsigned t = ((made << 1) | *in) + pass;
    *in = t >> lanes;
    return (t ^ pass) & ((1u << lanes) - 1);
}

// Four words of bits, as the compilers' vector types hold them; see
// EightWords.
typedef uint64_t FourWords __attribute__((vector_size(32)));

// Each word's bits one place up, the last bit of the word before first:
// of x's words, before them prev's last.
__attribute__((target("avx2"))) inline FourWords upOne(FourWords x, FourWords prev) {
    // The words turned one place, the last first, then the first taken
    // from prev turned so.
    const __m256i turned = _mm256_permute4x64_epi64(__m256i(x), 0x93);
    const __m256i prevTurned = _mm256_permute4x64_epi64(__m256i(prev), 0x93);
    const __m256i before = _mm256_blend_epi32(turned, prevTurned, 0x03);
    return (x << 1) | (FourWords(before) >> 63);
}

// x + y + the carries from word to word, four words at once, *in coming
// into the first and left as the carry out of the last.
__attribute__((target("avx2"))) inline FourWords addFour(FourWords x, FourWords y, unsigned *in) {
    const FourWords sum = x + y;
    // x > sum as unsigned numbers: the signed compare, the top bits turned.
    const __m256i top = _mm256_set1_epi64x(INT64_MIN);
    const __m256i madeWords =
        _mm256_cmpgt_epi64(_mm256_xor_si256(__m256i(x), top), _mm256_xor_si256(__m256i(sum), top));
    const __m256i passWords = _mm256_cmpeq_epi64(__m256i(sum), _mm256_set1_epi64x(-1));
    const unsigned made = unsigned(_mm256_movemask_pd(_mm256_castsi256_pd(madeWords)));
    const unsigned pass = unsigned(_mm256_movemask_pd(_mm256_castsi256_pd(passWords)));
    const FourWords carries = FourWords(_mm256_set1_epi64x(carriesOf(made, pass, in, 4)));
    const FourWords lane = {0, 1, 2, 3};
    return sum + ((carries >> lane) & 1);
}

// markWords, four words at a time, as markWordsBySixtyFour.
__attribute__((target("avx2"))) void markWordsByThirtyTwo(BlockClasses *c, size_t words) {
    FourWords prevS = {0, 0, 0, 0};
    FourWords prevL = {0, 0, 0, 1ull << 63};
    FourWords prevD = prevS;
    FourWords prevM = prevS;
    unsigned inIndent = 0;
    unsigned carry = 0;
    size_t k = 0;
    for (; k + 4 <= words; k += 4) {
        FourWords S, L, D, P, M;
        memcpy(&S, c->space + k, sizeof S);
        memcpy(&L, c->lineEnd + k, sizeof L);
        memcpy(&D, c->digit + k, sizeof D);
        memcpy(&P, c->dot + k, sizeof P);
        memcpy(&M, c->minus + k, sizeof M);
        const FourWords indent = (addFour(S, S & upOne(L, prevL), &inIndent) ^ S) & S;
        const FourWords kept = ~(S & upOne(S, prevS)) | indent;
        const FourWords field = ~(S | L);
        const FourWords starts = field & ~upOne(field, ~(prevS | prevL));
        const FourWords carried = addFour(field, P, &carry) ^ field ^ P;
        const FourWords odd = ~(S | L | D | P | M) | (M & ~starts) | (upOne(M, prevM) & ~D) |
                              (P & ~upOne(D, prevD)) | (carried & P);
        const FourWords pointOrMinus = P | M;
        memcpy(c->kept + k, &kept, sizeof kept);
        memcpy(c->fieldStart + k, &starts, sizeof starts);
        memcpy(c->pointOrMinus + k, &pointOrMinus, sizeof pointOrMinus);
        memcpy(c->odd + k, &odd, sizeof odd);
        prevS = S;
        prevL = L;
        prevD = D;
        prevM = M;
    }
    markWords(c, k, words, inIndent, carry);
}

__attribute__((target("avx2"))) void classifyByThirtyTwo(const char *from, size_t len,
                                                         BlockClasses *c) {
    classifyWords<classifyWordByThirtyTwo>(from, len, c);
    const size_t words = (len + 63) / 64;
    clearPastClasses(c, words);
    markWordsByThirtyTwo(c, words);
}

// Eight words of bits, as the compilers' vector types hold them: their
// operators give the AVX-512 instructions without the intrinsics' undefined
// values, which GCC 12 warns of.
typedef uint64_t EightWords __attribute__((vector_size(64)));

// Each word's bits one place up, the last bit of the word before first:
// of x's words, before them prev's last.
__attribute__((target("avx512f,avx512bw"))) inline EightWords upOne(EightWords x, EightWords prev) {
    const __m512i before = _mm512_maskz_alignr_epi64(0xFF, __m512i(x), __m512i(prev), 7);
    return (x << 1) | (EightWords(before) >> 63);
}

// x + y + the carries from word to word, eight words at once, *in coming
// into the first and left as the carry out of the last.
__attribute__((target("avx512f,avx512bw"))) inline EightWords addEight(EightWords x, EightWords y,
                                                                       unsigned *in) {
    const EightWords sum = x + y;
    const unsigned made = _mm512_cmplt_epu64_mask(__m512i(sum), __m512i(x));
    const unsigned pass = _mm512_cmpeq_epi64_mask(__m512i(sum), _mm512_set1_epi64(-1));
    const __mmask8 carries = static_cast<__mmask8>(carriesOf(made, pass, in, 8));
    return sum + EightWords(_mm512_maskz_set1_epi64(carries, 1));
}

// markWords, eight words at a time: the same marks, the bits of the word
// before each word taken from the word beside it, and the two carries from
// word to word made for eight words at once. The words past the last
// eight are marked one at a time.
__attribute__((target("avx512f,avx512bw"))) void markWordsBySixtyFour(BlockClasses *c,
                                                                      size_t words) {
    // Before the window: a line end.
    EightWords prevS = {0, 0, 0, 0, 0, 0, 0, 0};
    EightWords prevL = {0, 0, 0, 0, 0, 0, 0, 1ull << 63};
    EightWords prevD = prevS;
    EightWords prevM = prevS;
    unsigned inIndent = 0;
    unsigned carry = 0;
    size_t k = 0;
    for (; k + 8 <= words; k += 8) {
        EightWords S, L, D, P, M;
        memcpy(&S, c->space + k, sizeof S);
        memcpy(&L, c->lineEnd + k, sizeof L);
        memcpy(&D, c->digit + k, sizeof D);
        memcpy(&P, c->dot + k, sizeof P);
        memcpy(&M, c->minus + k, sizeof M);
        const EightWords indent = (addEight(S, S & upOne(L, prevL), &inIndent) ^ S) & S;
        const EightWords kept = ~(S & upOne(S, prevS)) | indent;
        const EightWords field = ~(S | L);
        const EightWords starts = field & ~upOne(field, ~(prevS | prevL));
        const EightWords carried = addEight(field, P, &carry) ^ field ^ P;
        const EightWords odd = ~(S | L | D | P | M) | (M & ~starts) | (upOne(M, prevM) & ~D) |
                               (P & ~upOne(D, prevD)) | (carried & P);
        const EightWords pointOrMinus = P | M;
        memcpy(c->kept + k, &kept, sizeof kept);
        memcpy(c->fieldStart + k, &starts, sizeof starts);
        memcpy(c->pointOrMinus + k, &pointOrMinus, sizeof pointOrMinus);
        memcpy(c->odd + k, &odd, sizeof odd);
        prevS = S;
        prevL = L;
        prevD = D;
        prevM = M;
    }
    markWords(c, k, words, inIndent, carry);
}

__attribute__((target("avx512f,avx512bw"))) void classifyBySixtyFour(const char *from, size_t len,
                                                                     BlockClasses *c) {
    classifyWords<classifyWordBySixtyFour>(from, len, c);
    const size_t words = (len + 63) / 64;
    clearPastClasses(c, words);
    markWordsBySixtyFour(c, words);
}

// The kept characters of sixteen at from, line ends made spaces, moved to
// the front: the low eight bytes hold those of the first eight, the high
// eight those of the others. keep holds the sixteen bits.
__attribute__((target("ssse3"))) inline __m128i packSixteen(const char *from, unsigned keep) {
    const long long highLanes = 0x0808080808080808LL; // lane numbers 8 to 15
    __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
    __m128i lf = _mm_cmpeq_epi8(text, _mm_set1_epi8('\n'));
    text = _mm_xor_si128(text, _mm_and_si128(lf, _mm_set1_epi8('\n' ^ ' ')));
    __m128i order = _mm_set_epi64x(static_cast<long long>(laneTable.order[keep >> 8]) + highLanes,
                                   static_cast<long long>(laneTable.order[keep & 0xFF]));
    return _mm_shuffle_epi8(text, order);
}

// Sixteen characters at a time, as squeezeBySixteen: every store lands
// within the characters read so far.
__attribute__((target("ssse3"))) size_t
squeezeLinesBySixteen(const char *from, const BlockClasses *c, size_t begin, size_t end, char *to) {
    size_t out = 0;
    size_t i = begin;
    for (; i + 16 <= end; i += 16) {
        unsigned keep = unsigned(classBits(c->kept, i)) & 0xFFFF;
        __m128i packed = packSixteen(from + i, keep);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(to + out), packed);
        out += laneTable.count[keep & 0xFF];
        _mm_storel_epi64(reinterpret_cast<__m128i *>(to + out), _mm_unpackhi_epi64(packed, packed));
        out += laneTable.count[keep >> 8];
    }
    return out + squeezeLinesByByte(from, c, i, end, to + out);
}

// The same compiled for AVX2, sixty-four characters to a word of bits.
__attribute__((target("avx2"))) size_t squeezeLinesByThirtyTwo(const char *from,
                                                               const BlockClasses *c, size_t begin,
                                                               size_t end, char *to) {
    size_t out = 0;
    size_t i = begin;
    for (; i + 64 <= end; i += 64) {
        uint64_t keep = classBits(c->kept, i);
        for (unsigned j = 0; j < 64; j += 16) {
            unsigned k = unsigned(keep >> j) & 0xFFFF;
            __m128i packed = packSixteen(from + i + j, k);
            _mm_storel_epi64(reinterpret_cast<__m128i *>(to + out), packed);
            out += laneTable.count[k & 0xFF];
            _mm_storel_epi64(reinterpret_cast<__m128i *>(to + out),
                             _mm_unpackhi_epi64(packed, packed));
            out += laneTable.count[k >> 8];
        }
    }
    return out + squeezeLinesBySixteen(from, c, i, end, to + out);
}

// The same with the byte compress of AVX-512, sixty-four characters a
// store: the store of a word's kept characters lands within the room of
// the characters read so far, as out is at most i - begin.
__attribute__((target("avx512f,avx512bw,avx512vbmi2,popcnt"))) size_t
squeezeLinesBySixtyFour(const char *from, const BlockClasses *c, size_t begin, size_t end,
                        char *to) {
    size_t out = 0;
    size_t i = begin;
    for (; i + 64 <= end; i += 64) {
        uint64_t keep = classBits(c->kept, i);
        __m512i text = _mm512_loadu_si512(from + i);
        __mmask64 lf = _mm512_cmpeq_epi8_mask(text, _mm512_set1_epi8('\n'));
        text = _mm512_mask_mov_epi8(text, lf, _mm512_set1_epi8(' '));
        _mm512_storeu_si512(to + out, _mm512_maskz_compress_epi8(keep, text));
        out += static_cast<size_t>(__builtin_popcountll(keep));
    }
    return out + squeezeLinesBySixteen(from, c, i, end, to + out);
}

// The bytes of sixteen at from that are a CR, a Ctrl-Z or a NUL.
__attribute__((target("sse2"))) inline __m128i textModeBytes(const char *from) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
    return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('\r')),
                                     _mm_cmpeq_epi8(x, _mm_set1_epi8('\x1A'))),
                        _mm_cmpeq_epi8(x, _mm_setzero_si128()));
}

// Sixty-four characters a step, then sixteen, then one at a time.
__attribute__((target("sse2"))) size_t firstTextModeByteBySixteen(const char *from, size_t len) {
    size_t i = 0;
    for (; i + 64 <= len; i += 64) {
        __m128i any =
            _mm_or_si128(_mm_or_si128(textModeBytes(from + i), textModeBytes(from + i + 16)),
                         _mm_or_si128(textModeBytes(from + i + 32), textModeBytes(from + i + 48)));
        if (_mm_movemask_epi8(any) != 0) {
            break;
        }
    }
    for (; i + 16 <= len; i += 16) {
        unsigned found = unsigned(_mm_movemask_epi8(textModeBytes(from + i)));
        if (found != 0) {
            return i + unsigned(__builtin_ctz(found));
        }
    }
    for (; i < len; i++) {
        if (from[i] == '\r' || from[i] == '\x1A' || from[i] == '\0') {
            return i;
        }
    }
    return len;
}

__attribute__((target("avx2"))) inline __m256i textModeBytes32(const char *from) {
    __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from));
    return _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(x, _mm256_set1_epi8('\r')),
                                           _mm256_cmpeq_epi8(x, _mm256_set1_epi8('\x1A'))),
                           _mm256_cmpeq_epi8(x, _mm256_setzero_si256()));
}

// Sixty-four characters a step; the rest, and the step that holds one of
// the bytes, as the SSE2 form reads them.
__attribute__((target("avx2"))) size_t firstTextModeByteByThirtyTwo(const char *from, size_t len) {
    size_t i = 0;
    for (; i + 64 <= len; i += 64) {
        __m256i any = _mm256_or_si256(textModeBytes32(from + i), textModeBytes32(from + i + 32));
        if (_mm256_movemask_epi8(any) != 0) {
            break;
        }
    }
    return i + firstTextModeByteBySixteen(from + i, len - i);
}

// Sixty-four characters a step by the byte compares of AVX-512.
__attribute__((target("avx512f,avx512bw"))) size_t firstTextModeByteBySixtyFour(const char *from,
                                                                                size_t len) {
    size_t i = 0;
    for (; i + 64 <= len; i += 64) {
        __m512i x = _mm512_loadu_si512(from + i);
        uint64_t found = _mm512_cmpeq_epi8_mask(x, _mm512_set1_epi8('\r')) |
                         _mm512_cmpeq_epi8_mask(x, _mm512_set1_epi8('\x1A')) |
                         _mm512_cmpeq_epi8_mask(x, _mm512_setzero_si512());
        if (found != 0) {
            return i + static_cast<size_t>(__builtin_ctzll(found));
        }
    }
    return i + firstTextModeByteBySixteen(from + i, len - i);
}

} // namespace

size_t squeezeSpaces(const char *from, size_t len, char *to) {
    // The check reads what the run-time support learnt of the processor
    // when the program started: one load and a test.
    if (__builtin_cpu_supports("ssse3")) {
        return squeezeBySixteen(from, len, to);
    }
    return squeezeSpacesByByte(from, len, to);
}

// What the run-time support learnt of the processor and of the system's
// support of its vector registers.
static ProcessorFeatures findProcessorFeatures() {
    __builtin_cpu_init(); // the checks may come before the run-time support's own
    ProcessorFeatures f;
    f.sse2 = __builtin_cpu_supports("sse2");
    f.ssse3 = __builtin_cpu_supports("ssse3");
    f.avx2 = __builtin_cpu_supports("avx2");
    f.avx512f = __builtin_cpu_supports("avx512f");
    f.avx512bw = __builtin_cpu_supports("avx512bw");
    f.avx512vbmi2 = __builtin_cpu_supports("avx512vbmi2");
    f.popcnt = __builtin_cpu_supports("popcnt");
    f.bmi = __builtin_cpu_supports("bmi");
    f.bmi2 = __builtin_cpu_supports("bmi2");
    return f;
}

// Filled at the first call. (A static of the function would be made
// through the C++ library's guard, and bring the library in.)
static ProcessorFeatures featuresFound;
static bool featuresKnown = false;

const ProcessorFeatures &processorFeatures() {
    if (!featuresKnown) {
        featuresFound = findProcessorFeatures();
        featuresKnown = true;
    }
    return featuresFound;
}

void classifyBlock(const char *from, size_t len, BlockClasses *c) {
    switch (blockPathUsed()) {
    case blockPlain:
        break;
    case blockSse2:
    case blockSsse3:
        classifyBySixteen(from, len, c);
        return;
    case blockAvx2:
        classifyByThirtyTwo(from, len, c);
        return;
    case blockAvx512:
        classifyBySixtyFour(from, len, c);
        return;
    }
    classifyByByte(from, len, c);
}

size_t squeezeLines(const char *from, const BlockClasses *c, size_t begin, size_t end, char *to) {
    switch (blockPathUsed()) {
    case blockPlain:
    case blockSse2:
        break;
    case blockSsse3:
        return squeezeLinesBySixteen(from, c, begin, end, to);
    case blockAvx2:
        return squeezeLinesByThirtyTwo(from, c, begin, end, to);
    case blockAvx512:
        return squeezeLinesBySixtyFour(from, c, begin, end, to);
    }
    return squeezeLinesByByte(from, c, begin, end, to);
}

size_t firstTextModeByte(const char *from, size_t len) {
    switch (blockPathUsed()) {
    case blockPlain:
        break;
    case blockSse2:
    case blockSsse3:
        return firstTextModeByteBySixteen(from, len);
    case blockAvx2:
        return firstTextModeByteByThirtyTwo(from, len);
    case blockAvx512:
        return firstTextModeByteBySixtyFour(from, len);
    }
    return firstTextModeByteByByte(from, len);
}

#else

size_t squeezeSpaces(const char *from, size_t len, char *to) {
    return squeezeSpacesByByte(from, len, to);
}

static const ProcessorFeatures noFeatures = {};

const ProcessorFeatures &processorFeatures() {
    return noFeatures;
}

void classifyBlock(const char *from, size_t len, BlockClasses *c) {
    classifyByByte(from, len, c);
}

size_t squeezeLines(const char *from, const BlockClasses *c, size_t begin, size_t end, char *to) {
    return squeezeLinesByByte(from, c, begin, end, to);
}

size_t firstTextModeByte(const char *from, size_t len) {
    return firstTextModeByteByByte(from, len);
}

#endif

bool blockPathRunsOn(BlockPath path, const ProcessorFeatures &f) {
    // The model check's reading of a window with the form.
    if (blockPathTakesBitInstructions(path) && !(f.popcnt && f.bmi && f.bmi2)) {
        return false;
    }
    // Each form takes the instructions of the slower ones too: the SSSE3
    // form classifies by SSE2's, the faster ones end their squeeze and
    // their search by the SSSE3 and SSE2 forms', and the compilers may
    // give code for AVX-512 any instruction of AVX2.
    switch (path) {
    case blockPlain:
        return true;
    case blockSse2:
        return f.sse2;
    case blockSsse3:
        return blockPathRunsOn(blockSse2, f) && f.ssse3;
    case blockAvx2:
        return blockPathRunsOn(blockSsse3, f) && f.avx2;
    case blockAvx512:
        return blockPathRunsOn(blockAvx2, f) && f.avx512f && f.avx512bw && f.avx512vbmi2;
    }
    return false;
}

BlockPath blockPathFor(const ProcessorFeatures &features, BlockPath upTo) {
    // The forms stand in the order of their speed: the first that runs,
    // from upTo down.
    for (int path = upTo; path > blockPlain; path--) {
        if (blockPathRunsOn(static_cast<BlockPath>(path), features)) {
            return static_cast<BlockPath>(path);
        }
    }
    return blockPlain;
}

bool blockPathRuns(BlockPath path) {
    return blockPathRunsOn(path, processorFeatures());
}

BlockPath blockPathUsed() {
    if (pathUsed < 0) {
        pathUsed = blockPathFor(processorFeatures(), blockAvx512);
    }
    return static_cast<BlockPath>(pathUsed);
}

void useBlockPath(BlockPath path) {
    pathUsed = blockPathFor(processorFeatures(), path);
}
