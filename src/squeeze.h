// Copying text with each run of spaces shrunk to a single space: the inner
// loop of the compaction of model file lines, and most of the program's work.
#ifndef ORVMODEL_SQUEEZE_H
#define ORVMODEL_SQUEEZE_H

#include <cstddef>

// Copies the len characters at from to to, each run of spaces shrunk to one
// space, and returns the number of characters the result has. The character
// before from counts as no space. to has room for len characters and may be
// from itself; the characters of to past the result are left undefined.
// Takes sixteen characters at a time where the processor can.
size_t squeezeSpaces(const char *from, size_t len, char *to);
// The same, one character at a time: what squeezeSpaces does on processors
// without the vector instructions, and the measure of its faster form.
size_t squeezeSpacesByByte(const char *from, size_t len, char *to);

#endif
