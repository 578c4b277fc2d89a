// What the x86 forms' files share, each compiled into the file that
// includes it with that file's instruction set (and so static: a copy
// made for one instruction set must not serve another).
#ifndef ORVMODEL_BLOCK_X86_H
#define ORVMODEL_BLOCK_X86_H

#include "block/forms.h"

#include <immintrin.h>

#include <cstring>

// For each set of lanes of eight kept (a bit for each, lane 0 lowest), the
// byte shuffle that moves them to the front: eight lane numbers, the kept
// lanes first in their order, then 0x80, which gives a zero byte. Made
// when the program is compiled, in ssse3.cpp.
struct LaneTable {
    uint64_t order[256];
    uint8_t count[256];
};
extern const LaneTable laneTable;

// The five classes of a word's characters, as bits.
struct Classes64 {
    uint64_t space, lineEnd, digit, dot, minus;
};

// The 64 characters at from, or the last len % 64 of a window, which are
// copied to a word of zeros first: a zero is of no class, and nothing past
// the window is read.
static inline const char *wordAt(const char *from, size_t len, size_t k, char *tail) {
    if (64 * k + 64 <= len) {
        return from + 64 * k;
    }
    memset(tail, 0, 64);
    memcpy(tail, from + 64 * k, len - 64 * k);
    return tail;
}

// The window's words, each classified by classifyWord.
template <void (*classifyWord)(const char *, Classes64 *)>
__attribute__((always_inline)) static inline void classifyWords(const char *from, size_t len,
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

// A window classified by classifyWord and marked by markWordsOf, the
// marks of a form several words at a time.
template <void (*classifyWord)(const char *, Classes64 *),
          void (*markWordsOf)(BlockClasses *, size_t)>
__attribute__((always_inline)) static inline void classifyAndMark(const char *from, size_t len,
                                                                  BlockClasses *c) {
    classifyWords<classifyWord>(from, len, c);
    const size_t words = (len + 63) / 64;
    clearPastClasses(c, words);
    markWordsOf(c, words);
}

#ifdef __SSSE3__
// The kept characters of sixteen at from, line ends made spaces, moved to
// the front: the low eight bytes hold those of the first eight, the high
// eight those of the others. keep holds the sixteen bits.
static inline __m128i packSixteen(const char *from, unsigned keep) {
    const long long highLanes = 0x0808080808080808LL; // lane numbers 8 to 15
    __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
    __m128i lf = _mm_cmpeq_epi8(text, _mm_set1_epi8('\n'));
    text = _mm_xor_si128(text, _mm_and_si128(lf, _mm_set1_epi8('\n' ^ ' ')));
    __m128i order = _mm_set_epi64x(static_cast<long long>(laneTable.order[keep >> 8]) + highLanes,
                                   static_cast<long long>(laneTable.order[keep & 0xFF]));
    return _mm_shuffle_epi8(text, order);
}

// The sixteen characters packed by packSixteen, stored at to: each half
// goes out as eight bytes, the second after the first's kept ones.
// Returns how many were kept.
static inline size_t storeSixteen(char *to, __m128i packed, unsigned keep) {
    _mm_storel_epi64(reinterpret_cast<__m128i *>(to), packed);
    size_t out = laneTable.count[keep & 0xFF];
    _mm_storel_epi64(reinterpret_cast<__m128i *>(to + out), _mm_unpackhi_epi64(packed, packed));
    return out + laneTable.count[keep >> 8];
}
#endif

#endif
