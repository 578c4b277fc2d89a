// Squeezing runs of spaces. On x86 processors with SSSE3 (nearly all since
// 2008) sixteen characters go at a time: a byte shuffle moves the characters
// that stay to the front. The program checks for SSSE3 when it runs, so the
// same program still runs, one character at a time, on older processors.
#include "squeeze.h"

#include <cstdint>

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

} // namespace

size_t squeezeSpaces(const char *from, size_t len, char *to) {
    // The check reads what the run-time support learnt of the processor
    // when the program started: one load and a test.
    if (__builtin_cpu_supports("ssse3")) {
        return squeezeBySixteen(from, len, to);
    }
    return squeezeSpacesByByte(from, len, to);
}

#else

size_t squeezeSpaces(const char *from, size_t len, char *to) {
    return squeezeSpacesByByte(from, len, to);
}

#endif
