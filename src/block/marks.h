// The marks of a window's words, written once for every width: what the
// words of classes give besides, the characters a block's record keeps,
// from its spaces and line ends (every character but a space after a
// space, save the spaces of a line's indentation, the run of spaces at its
// start, which stay as they are), and the fields of its lines. Bits, not
// characters: the same in every form. A form gives the lanes, a type of
// one word or of several and two operations on it; the formula is inlined
// into the form's file, compiled for its instruction set.
#ifndef ORVMODEL_BLOCK_MARKS_H
#define ORVMODEL_BLOCK_MARKS_H

#include "block/block.h"

#include <cstring>

// The last words before the next: their bits carry into it, and the two
// carries of additions from word to word (of an indentation and of a
// field's first '.').
template <typename Words> struct MarksBefore {
    Words S, L, D, M;
    unsigned inIndent, carry;
};

// Marks the words from k on (as many as Lanes::Words holds). Lanes gives
// upOne (each word's bits one place up, the last bit of the word before
// first, of prev) and add (x + y with the carries from word to word, *in
// coming into the first and left as the carry out of the last).
template <typename Lanes>
__attribute__((always_inline)) static inline void
markLanes(BlockClasses *c, size_t k, MarksBefore<typename Lanes::Words> *before) {
    typedef typename Lanes::Words W;
    W S, L, D, P, M;
    memcpy(&S, c->space + k, sizeof S);
    memcpy(&L, c->lineEnd + k, sizeof L);
    memcpy(&D, c->digit + k, sizeof D);
    memcpy(&P, c->dot + k, sizeof P);
    memcpy(&M, c->minus + k, sizeof M);
    // A run of spaces that begins a line: adding its first bit carries
    // through the run and clears it.
    const W indent = (Lanes::add(S, S & Lanes::upOne(L, before->L), &before->inIndent) ^ S) & S;
    const W kept = ~(S & Lanes::upOne(S, before->S)) | indent;
    const W field = ~(S | L);
    const W starts = field & ~Lanes::upOne(field, ~(before->S | before->L));
    // A second '.' in a field: the carry that a field's first '.' starts
    // runs to the space after the field and meets any later one.
    const W carried = Lanes::add(field, P, &before->carry) ^ field ^ P;
    const W odd = ~(S | L | D | P | M) | (M & ~starts) | (Lanes::upOne(M, before->M) & ~D) |
                  (P & ~Lanes::upOne(D, before->D)) | (carried & P);
    const W pointOrMinus = P | M;
    memcpy(c->kept + k, &kept, sizeof kept);
    memcpy(c->fieldStart + k, &starts, sizeof starts);
    memcpy(c->pointOrMinus + k, &pointOrMinus, sizeof pointOrMinus);
    memcpy(c->odd + k, &odd, sizeof odd);
    before->S = S;
    before->L = L;
    before->D = D;
    before->M = M;
}

// The carries of an addition of several words at once (lanes of them), a
// bit for each word: into each, from the words that make one (made) and
// those that pass one on (pass: all ones), *in coming into the first; *in
// is then the carry out of the last.
static inline unsigned carriesOf(unsigned made, unsigned pass, unsigned *in, unsigned lanes) {
    unsigned t = ((made << 1) | *in) + pass;
    *in = t >> lanes;
    return (t ^ pass) & ((1u << lanes) - 1);
}

#endif
