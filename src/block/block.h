// The block reading, its entry points: copying text with each run of
// spaces shrunk to a single space (the inner loop of the compaction of model
// file lines, and most of the program's work), the classes of a block's
// characters and their marks, and the search for the bytes the text reader
// deals with. Each comes in the forms below, one file of this folder for
// each instruction set; dispatch.cpp alone chooses the form, once.
#ifndef ORVMODEL_BLOCK_H
#define ORVMODEL_BLOCK_H

#include "textsearch.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// Copies the len characters at from to to, each run of spaces shrunk to one
// space, and returns the number of characters the result has. The character
// before from counts as no space. to has room for len characters and may be
// from itself; the characters of to past the result are left undefined.
// Takes sixteen characters at a time in the forms from SSSE3 on.
size_t squeezeSpaces(const char *from, size_t len, char *to);
// The same, one character at a time: what squeezeSpaces does in the plain
// and SSE2 forms, and the measure of its faster form.
size_t squeezeSpacesByByte(const char *from, size_t len, char *to);

// The reading of a block of model file lines: its characters classified
// once, a bit for each in words of 64, the first character lowest; the
// line ends, the runs of spaces to squeeze and the fields of each line are
// read from the bits. A window of at most classWindow characters is
// classified at a time.
const size_t classWindow = 8192;
const size_t classWords = classWindow / 64;

struct BlockClasses {
    // One word more than a window needs, always clear, so that 64 bits can
    // be read from any position of the window.
    uint64_t space[classWords + 1];
    uint64_t lineEnd[classWords + 1]; // LF
    uint64_t digit[classWords + 1];
    uint64_t dot[classWords + 1];
    uint64_t minus[classWords + 1];
    // The characters the record keeps of whole lines that are not blank:
    // all but a space after a space outside a line's indentation. A line
    // end is kept, as a space.
    uint64_t kept[classWords + 1];
    // For the model check, the fields of the lines (the runs of characters
    // between spaces and line ends): where each begins, its '.' and '-',
    // and its odd characters, those no number of a model file holds where
    // they stand: of no class, a '-' not first in its field or not before
    // a digit, a '.' not after a digit or a second '.' in a field. A '-'
    // before a line end is odd at the line end.
    uint64_t fieldStart[classWords + 1];
    uint64_t pointOrMinus[classWords + 1];
    uint64_t odd[classWords + 1];
};

// The forms of the block reading, slowest first: one character at a time,
// the reference of the others and the form for processors without vector
// instructions; sixteen characters at a time with SSE2 (every x86-64
// processor has it), the characters kept moved together one at a time;
// the same with their moves sixteen at a time by the byte shuffle of
// SSSE3; thirty-two characters at a time with AVX2; sixty-four with
// AVX-512 (its byte compares and, of VBMI2, its byte compress). The last
// two are taken only where the processor also has the bit count and the
// bit instructions of BMI1 and BMI2, which the model check's reading of a
// window then uses.
enum BlockPath { blockPlain, blockSse2, blockSsse3, blockAvx2, blockAvx512 };

// What a processor has of the instructions the forms take. The
// processor's own are found once (processorFeatures); the choice of a
// form is made from such a record alone.
struct ProcessorFeatures {
    bool sse2 = false;
    bool ssse3 = false;
    bool avx2 = false;
    bool avx512f = false;
    bool avx512bw = false;
    bool avx512vbmi2 = false;
    bool popcnt = false;
    bool bmi = false;
    bool bmi2 = false;
};
// This processor's, with the system's support of the vector registers
// (none on a processor of another kind).
const ProcessorFeatures &processorFeatures();
// Whether the model check's reading of a window takes the bit count and
// the bit instructions of BMI1 and BMI2 with the form:
// with the two fastest, as every processor with AVX2 made since has them.
static inline bool blockPathTakesBitInstructions(BlockPath path) {
    return path >= blockAvx2;
}
// Whether a processor with the features runs the form: it has every
// instruction set the form's code is compiled for, and the model check's
// with it.
bool blockPathRunsOn(BlockPath path, const ProcessorFeatures &features);
// The fastest form of those up to upTo that a processor with the
// features runs; the plain form runs on every one.
BlockPath blockPathFor(const ProcessorFeatures &features, BlockPath upTo);

// Whether this processor runs the form.
bool blockPathRuns(BlockPath path);
// The form the program uses: the fastest this processor runs, unless the
// tests chose another (useBlockPath: the fastest it runs up to that one).
BlockPath blockPathUsed();
void useBlockPath(BlockPath path);

// Classifies the len characters at from (at most classWindow), the first
// of which begins a line, into c; the bits past len are clear.
void classifyBlock(const char *from, size_t len, BlockClasses *c);
// Bits from position at on, at most classWindow, of one of the classes.
// (Static, as the forms' files, compiled for their instruction sets,
// include it: a copy of theirs must not serve the others.)
static inline uint64_t classBits(const uint64_t *bits, size_t at) {
    size_t word = at / 64;
    unsigned shift = at % 64;
    // The second word's part is shifted in two steps, so that a shift of 0
    // takes none of it.
    return (bits[word] >> shift) | ((bits[word + 1] << 1) << (63 - shift));
}
// The same, at least 57 bits of them, by one load where the processor
// stores the low byte of a word first (x86 and ARM do).
static inline uint64_t classBitsNear(const uint64_t *bits, size_t at) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    uint64_t w;
    memcpy(&w, reinterpret_cast<const unsigned char *>(bits) + at / 8, sizeof w);
    return w >> (at % 8);
#else
    return classBits(bits, at);
#endif
}
// Copies the characters of from kept by c (classifyBlock's from) from
// position begin to end, at the end of whole lines, to to, line ends as
// spaces, and returns their number. to has room for end - begin
// characters, of which those past the result are left undefined.
size_t squeezeLines(const char *from, const BlockClasses *c, size_t begin, size_t end, char *to);

#endif
