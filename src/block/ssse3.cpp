// The SSSE3 form of the block reading: the SSE2 form, with the squeezes
// sixteen characters at a time, the byte shuffle moving the characters
// that stay to the front. Compiled for SSSE3.
#if defined(__x86_64__) || defined(__i386__)
#include "block/forms.h"
#include "block/x86.h"

static constexpr LaneTable makeLaneTable() {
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

extern const LaneTable laneTable = makeLaneTable();

// Sixteen characters at a time; the last len % 16 one at a time. Every
// store lands within the sixteen characters just read or before them, so
// nothing is written past to + len, and in place nothing unread is
// overwritten.
size_t squeezeBySixteen(const char *from, size_t len, char *to) {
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
        out += storeSixteen(to + out, _mm_shuffle_epi8(text, order), keep);
    }
    return out + squeezeSpacesAfter(from + i, len - i, to + out, afterSpace);
}

// Sixteen characters at a time, as squeezeBySixteen: every store lands
// within the characters read so far.
size_t squeezeLinesBySixteen(const char *from, const BlockClasses *c, size_t begin, size_t end,
                             char *to) {
    size_t out = 0;
    size_t i = begin;
    for (; i + 16 <= end; i += 16) {
        unsigned keep = unsigned(classBits(c->kept, i)) & 0xFFFF;
        out += storeSixteen(to + out, packSixteen(from + i, keep), keep);
    }
    return out + squeezeLinesByByte(from, c, i, end, to + out);
}
#endif
