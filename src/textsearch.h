// The search of a block of text for the bytes the text reader must deal
// with. The text reader calls it; the block reading, which reads the same
// characters with the vector instructions, holds its forms.
#ifndef ORVMODEL_TEXTSEARCH_H
#define ORVMODEL_TEXTSEARCH_H

#include <cstddef>

// The position of the first CR, Ctrl-Z or NUL of the len characters at
// from, or len when there is none: the bytes the text reader must deal
// with (textfile.h). One pass over them in the vector forms; three
// searches of the C library in the plain one.
size_t firstTextModeByte(const char *from, size_t len);

#endif
