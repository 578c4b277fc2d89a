// The AVX2 form of the block reading: thirty-two characters at a time, the
// marks four words at a time. Compiled for AVX2; chosen only where the
// processor has the bit instructions too, which the model check's reading
// of a window then takes.
#if defined(__x86_64__) || defined(__i386__)
#include "block/forms.h"
#include "block/marks.h"
#include "block/x86.h"

namespace {

// The bytes of thirty-two at from that are a CR, a Ctrl-Z or a NUL.
__m256i textModeBytes32(const char *from) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from));
    const __m256i crOrCtrlZ = _mm256_or_si256(_mm256_cmpeq_epi8(x, _mm256_set1_epi8('\r')),
                                              _mm256_cmpeq_epi8(x, _mm256_set1_epi8('\x1A')));
    return _mm256_or_si256(crOrCtrlZ, _mm256_cmpeq_epi8(x, _mm256_setzero_si256()));
}

// The lanes of the marks, four words, as the compilers' vector types hold
// them.
typedef uint64_t FourWords __attribute__((vector_size(32)));

struct FourLanes {
    typedef FourWords Words;
    static FourWords upOne(FourWords x, FourWords prev) {
        // The words turned one place, the last first, then the first taken
        // from prev turned so.
        const __m256i turned = _mm256_permute4x64_epi64(__m256i(x), 0x93);
        const __m256i prevTurned = _mm256_permute4x64_epi64(__m256i(prev), 0x93);
        const __m256i before = _mm256_blend_epi32(turned, prevTurned, 0x03);
        return (x << 1) | (FourWords(before) >> 63);
    }
    static FourWords add(FourWords x, FourWords y, unsigned *in) {
        const FourWords sum = x + y;
        // x > sum as unsigned numbers: the signed compare, the top bits
        // turned.
        const __m256i top = _mm256_set1_epi64x(INT64_MIN);
        const __m256i madeWords = _mm256_cmpgt_epi64(_mm256_xor_si256(__m256i(x), top),
                                                     _mm256_xor_si256(__m256i(sum), top));
        const __m256i passWords = _mm256_cmpeq_epi64(__m256i(sum), _mm256_set1_epi64x(-1));
        const unsigned made = unsigned(_mm256_movemask_pd(_mm256_castsi256_pd(madeWords)));
        const unsigned pass = unsigned(_mm256_movemask_pd(_mm256_castsi256_pd(passWords)));
        const FourWords carries = FourWords(_mm256_set1_epi64x(carriesOf(made, pass, in, 4)));
        const FourWords lane = {0, 1, 2, 3};
        return sum + ((carries >> lane) & 1);
    }
};

// The marks four words at a time; the words past the last four one at a
// time.
void markWordsByThirtyTwo(BlockClasses *c, size_t words) {
    // Before the window: a line end.
    const FourWords none = {0, 0, 0, 0};
    const FourWords lineEnd = {0, 0, 0, 1ull << 63};
    MarksBefore<FourWords> before = {none, lineEnd, none, none, 0, 0};
    size_t k = 0;
    for (; k + 4 <= words; k += 4) {
        markLanes<FourLanes>(c, k, &before);
    }
    markWords(c, k, words, before.inIndent, before.carry);
}

void classifyThirtyTwo(const char *from, unsigned at, Classes64 *c) {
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

void classifyWordByThirtyTwo(const char *from, Classes64 *w) {
    classifyThirtyTwo(from, 0, w);
    classifyThirtyTwo(from + 32, 32, w);
}

} // namespace

void classifyByThirtyTwo(const char *from, size_t len, BlockClasses *c) {
    classifyAndMark<classifyWordByThirtyTwo, markWordsByThirtyTwo>(from, len, c);
}

// The squeeze of the SSSE3 form, sixty-four characters to a word of bits.
size_t squeezeLinesByThirtyTwo(const char *from, const BlockClasses *c, size_t begin, size_t end,
                               char *to) {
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

// Sixty-four characters a step; the rest, and the step that holds one of
// the bytes, as the SSE2 form reads them.
size_t firstTextModeByteByThirtyTwo(const char *from, size_t len) {
    size_t i = 0;
    for (; i + 64 <= len; i += 64) {
        __m256i any = _mm256_or_si256(textModeBytes32(from + i), textModeBytes32(from + i + 32));
        if (_mm256_movemask_epi8(any) != 0) {
            break;
        }
    }
    return i + firstTextModeByteBySixteen(from + i, len - i);
}
#endif
