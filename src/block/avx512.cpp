// The AVX-512 form of the block reading: sixty-four characters at a time,
// by the byte compares, which give the words of bits themselves, and the
// byte compress of VBMI2; the marks eight words at a time. Compiled for
// AVX-512 (F, BW and VBMI2); chosen only where the processor has the bit
// instructions too.
#if defined(__x86_64__) || defined(__i386__)
#include "block/forms.h"
#include "block/marks.h"
#include "block/x86.h"

namespace {

void classifyWordBySixtyFour(const char *from, Classes64 *w) {
    __m512i x = _mm512_loadu_si512(from);
    __m512i fromZero = _mm512_sub_epi8(x, _mm512_set1_epi8('0'));
    w->space = _mm512_cmpeq_epi8_mask(x, _mm512_set1_epi8(' '));
    w->lineEnd = _mm512_cmpeq_epi8_mask(x, _mm512_set1_epi8('\n'));
    w->digit = _mm512_cmplt_epu8_mask(fromZero, _mm512_set1_epi8(10));
    w->dot = _mm512_cmpeq_epi8_mask(x, _mm512_set1_epi8('.'));
    w->minus = _mm512_cmpeq_epi8_mask(x, _mm512_set1_epi8('-'));
}

// The lanes of the marks, eight words, as the compilers' vector types hold
// them: their operators give the AVX-512 instructions without the
// intrinsics' undefined values, which GCC 12 warns of.
typedef uint64_t EightWords __attribute__((vector_size(64)));

struct EightLanes {
    typedef EightWords Words;
    static EightWords upOne(EightWords x, EightWords prev) {
        const __m512i before = _mm512_maskz_alignr_epi64(0xFF, __m512i(x), __m512i(prev), 7);
        return (x << 1) | (EightWords(before) >> 63);
    }
    static EightWords add(EightWords x, EightWords y, unsigned *in) {
        const EightWords sum = x + y;
        const unsigned made = _mm512_cmplt_epu64_mask(__m512i(sum), __m512i(x));
        const unsigned pass = _mm512_cmpeq_epi64_mask(__m512i(sum), _mm512_set1_epi64(-1));
        const __mmask8 carries = static_cast<__mmask8>(carriesOf(made, pass, in, 8));
        return sum + EightWords(_mm512_maskz_set1_epi64(carries, 1));
    }
};

// The marks eight words at a time; the words past the last eight one at a
// time.
void markWordsBySixtyFour(BlockClasses *c, size_t words) {
    // Before the window: a line end.
    const EightWords none = {0, 0, 0, 0, 0, 0, 0, 0};
    const EightWords lineEnd = {0, 0, 0, 0, 0, 0, 0, 1ull << 63};
    MarksBefore<EightWords> before = {none, lineEnd, none, none, 0, 0};
    size_t k = 0;
    for (; k + 8 <= words; k += 8) {
        markLanes<EightLanes>(c, k, &before);
    }
    markWords(c, k, words, before.inIndent, before.carry);
}

} // namespace

// The byte compress sixty-four characters a store: the store of a word's
// kept characters lands within the room of the characters read so far,
// as out is at most what begin has passed.
size_t squeezeLinesBySixtyFour(const char *from, const BlockClasses *c, size_t begin, size_t end,
                               char *to) {
    size_t out = 0;
    for (; begin + 64 <= end; begin += 64) {
        __m512i text = _mm512_loadu_si512(from + begin);
        const uint64_t keep = classBits(c->kept, begin);
        __mmask64 lf = _mm512_cmpeq_epi8_mask(text, _mm512_set1_epi8('\n'));
        text = _mm512_mask_mov_epi8(text, lf, _mm512_set1_epi8(' '));
        _mm512_storeu_si512(to + out, _mm512_maskz_compress_epi8(keep, text));
        out += static_cast<size_t>(__builtin_popcountll(keep));
    }
    return out + squeezeLinesBySixteen(from, c, begin, end, to + out);
}

// Sixty-four characters a step by the byte compares.
size_t firstTextModeByteBySixtyFour(const char *from, size_t len) {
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

void classifyBySixtyFour(const char *from, size_t len, BlockClasses *c) {
    classifyAndMark<classifyWordBySixtyFour, markWordsBySixtyFour>(from, len, c);
}
#endif
