// The functions of each form of the block reading, for the dispatch
// (dispatch.cpp) and for the forms that end their work by a slower one's.
// Each form's functions stand in the file of its instruction set, compiled
// for it alone; only the dispatch calls one whose processor it has checked.
#ifndef ORVMODEL_BLOCK_FORMS_H
#define ORVMODEL_BLOCK_FORMS_H

#include "block/block.h"

#include <cstddef>
#include <cstdint>

struct ModelCheck;

// What the dispatch calls, one set for each form.
struct BlockForm {
    size_t (*squeezeSpaces)(const char *from, size_t len, char *to);
    void (*classify)(const char *from, size_t len, BlockClasses *c);
    size_t (*squeezeLines)(const char *from, const BlockClasses *c, size_t begin, size_t end,
                           char *to);
    size_t (*firstTextModeByte)(const char *from, size_t len);
    // The model check's reading of a window's lines (modelcheck.cpp), and
    // the same counting the lines its faster reading does not take.
    void (*checkWindow)(ModelCheck *check, const char *text, const BlockClasses *c, size_t at,
                        const uint16_t *ends, size_t count, unsigned long long lineNo);
    size_t (*countWindow)(ModelCheck *check, const char *text, const BlockClasses *c, size_t at,
                          const uint16_t *ends, size_t count, unsigned long long lineNo);
};

// The form chosen (blockPathUsed).
const BlockForm &blockForm();

// plain.cpp: one character at a time, and what every form shares.
size_t squeezeSpacesAfter(const char *from, size_t len, char *to, unsigned afterSpace);
void classifyByByte(const char *from, size_t len, BlockClasses *c);
size_t squeezeLinesByByte(const char *from, const BlockClasses *c, size_t begin, size_t end,
                          char *to);
size_t firstTextModeByteByByte(const char *from, size_t len);
// Marks the words from first to words (the marks of marks.h); the two
// carries from word to word come in as the words before first left them.
void markWords(BlockClasses *c, size_t first, size_t words, unsigned inIndent, unsigned carry);
// Clears the word after the last of each class.
void clearPastClasses(BlockClasses *c, size_t words);
// The end of a window's classification by the plain and SSE2 forms:
// clearPastClasses and markWords. Kept out of the vector forms' files:
// compiled into them, the chain of word to word carries went through the
// vector (or mask) registers and took twice as long.
void endClasses(BlockClasses *c, size_t words);

// The model check's readings of a window (modelcheck.cpp): without and
// with the bit count and the bit instructions of BMI1 and BMI2.
void checkWindowPlain(ModelCheck *check, const char *text, const BlockClasses *c, size_t at,
                      const uint16_t *ends, size_t count, unsigned long long lineNo);
size_t countWindowPlain(ModelCheck *check, const char *text, const BlockClasses *c, size_t at,
                        const uint16_t *ends, size_t count, unsigned long long lineNo);

#if defined(__x86_64__) || defined(__i386__)
void checkWindowByBitInstructions(ModelCheck *check, const char *text, const BlockClasses *c,
                                  size_t at, const uint16_t *ends, size_t count,
                                  unsigned long long lineNo);
size_t countWindowByBitInstructions(ModelCheck *check, const char *text, const BlockClasses *c,
                                    size_t at, const uint16_t *ends, size_t count,
                                    unsigned long long lineNo);

// sse2.cpp: sixteen characters at a time.
void classifyBySixteen(const char *from, size_t len, BlockClasses *c);
size_t firstTextModeByteBySixteen(const char *from, size_t len);

// ssse3.cpp: the squeezes by SSSE3's byte shuffle.
size_t squeezeBySixteen(const char *from, size_t len, char *to);
size_t squeezeLinesBySixteen(const char *from, const BlockClasses *c, size_t begin, size_t end,
                             char *to);

// avx2.cpp: thirty-two characters at a time.
void classifyByThirtyTwo(const char *from, size_t len, BlockClasses *c);
size_t squeezeLinesByThirtyTwo(const char *from, const BlockClasses *c, size_t begin, size_t end,
                               char *to);
size_t firstTextModeByteByThirtyTwo(const char *from, size_t len);

// avx512.cpp: sixty-four characters at a time.
void classifyBySixtyFour(const char *from, size_t len, BlockClasses *c);
size_t squeezeLinesBySixtyFour(const char *from, const BlockClasses *c, size_t begin, size_t end,
                               char *to);
size_t firstTextModeByteBySixtyFour(const char *from, size_t len);
#endif

#endif
