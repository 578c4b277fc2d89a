// The SSE2 form of the block reading: the classification and the search,
// sixteen characters at a time (every x86-64 processor has SSE2); its
// squeezes are the plain form's. Compiled for SSE2.
#if defined(__x86_64__) || defined(__i386__)
#include "block/forms.h"
#include "block/x86.h"

namespace {

void classifySixteen(const char *from, unsigned at, Classes64 *c) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
    __m128i fromZero = _mm_sub_epi8(x, _mm_set1_epi8('0'));
    __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(fromZero, _mm_set1_epi8(9)), fromZero);
    c->space |= uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8(' '))))) << at;
    c->lineEnd |= uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8('\n')))))
                  << at;
    c->digit |= uint64_t(unsigned(_mm_movemask_epi8(digit))) << at;
    c->dot |= uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8('.'))))) << at;
    c->minus |= uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8('-'))))) << at;
}

void classifyWordBySixteen(const char *from, Classes64 *w) {
    for (unsigned i = 0; i < 64; i += 16) {
        classifySixteen(from + i, i, w);
    }
}

// The bytes of sixteen at from that are a CR, a Ctrl-Z or a NUL.
__m128i textModeBytes(const char *from) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
    return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('\r')),
                                     _mm_cmpeq_epi8(x, _mm_set1_epi8('\x1A'))),
                        _mm_cmpeq_epi8(x, _mm_setzero_si128()));
}

} // namespace

void classifyBySixteen(const char *from, size_t len, BlockClasses *c) {
    classifyWords<classifyWordBySixteen>(from, len, c);
    endClasses(c, (len + 63) / 64);
}

// Sixty-four characters a step, then sixteen, then one at a time.
size_t firstTextModeByteBySixteen(const char *from, size_t len) {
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
#endif
