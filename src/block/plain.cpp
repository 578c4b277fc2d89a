// The plain form of the block reading, one character (or one word of
// bits) at a time without a branch on the text: the reference of the other
// forms and the form of a processor without vector instructions; and what
// the faster forms share of it, the ends of their work. Compiled for the
// processor every build of the program runs on.
#include "block/forms.h"
#include "block/marks.h"

#include <cstring>

// The character is stored whatever it is, and the write position out moves
// on except over a space that follows a space: no branch depends on the
// text. out never passes i, so squeezing in place reads nothing it wrote.
size_t squeezeSpacesAfter(const char *from, size_t len, char *to, unsigned afterSpace) {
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
    return squeezeSpacesAfter(from, len, to, 0);
}

namespace {
// The lanes of the marks, one word.
struct OneWord {
    typedef uint64_t Words;
    static uint64_t upOne(uint64_t x, uint64_t prev) { return (x << 1) | (prev >> 63); }
    static uint64_t add(uint64_t x, uint64_t y, unsigned *in) {
        const uint64_t sum = x + y;
        const uint64_t all = sum + *in;
        *in = unsigned((sum < x) | (all < sum));
        return all;
    }
};
} // namespace

void markWords(BlockClasses *c, size_t first, size_t words, unsigned inIndent, unsigned carry) {
    // A window begins a line, so nothing carries into its first word but
    // a line end.
    MarksBefore<uint64_t> before = {0, uint64_t(1) << 63, 0, 0, inIndent, carry};
    if (first > 0) {
        before.S = c->space[first - 1];
        before.L = c->lineEnd[first - 1];
        before.D = c->digit[first - 1];
        before.M = c->minus[first - 1];
    }
    for (size_t k = first; k < words; k++) {
        markLanes<OneWord>(c, k, &before);
    }
}

void clearPastClasses(BlockClasses *c, size_t words) {
    uint64_t *const all[] = {c->space, c->lineEnd,    c->digit,        c->dot, c->minus,
                             c->kept,  c->fieldStart, c->pointOrMinus, c->odd};
    for (uint64_t *bits : all) {
        bits[words] = 0;
    }
}

void endClasses(BlockClasses *c, size_t words) {
    clearPastClasses(c, words);
    markWords(c, 0, words, 0, 0);
}

void classifyByByte(const char *from, size_t len, BlockClasses *c) {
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

// As squeezeSpacesAfter: every character stored, the write position moving
// on over those kept.
size_t squeezeLinesByByte(const char *from, const BlockClasses *c, size_t begin, size_t end,
                          char *to) {
    size_t out = 0;
    for (size_t i = begin; i < end; i++) {
        char ch = from[i];
        to[out] = ch == '\n' ? ' ' : ch;
        out += (c->kept[i / 64] >> (i % 64)) & 1;
    }
    return out;
}

// Three searches of the C library.
size_t firstTextModeByteByByte(const char *from, size_t len) {
    const char bytes[] = {'\r', '\x1A', '\0'};
    for (char special : bytes) {
        const void *found = memchr(from, special, len);
        if (found != nullptr) {
            len = static_cast<size_t>(static_cast<const char *>(found) - from);
        }
    }
    return len;
}
