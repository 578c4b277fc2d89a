// Names as text: inside the program a name is UTF-8 on every system.
#ifndef ORVMODEL_CHARSET_H
#define ORVMODEL_CHARSET_H

#include <cstddef>

// The length of the UTF-8 sequence at s, of which n bytes may be read, and
// its character in *code; 0 where the bytes there are no whole, shortest
// sequence of a character (an overlong form, a surrogate, past U+10FFFF).
size_t utf8Decode(const unsigned char *s, size_t n, unsigned long *code);

// Makes a name safe to show on a terminal, in place: each control
// character (C0, DEL and C1) becomes '?', and so does each byte that is not
// part of a character in UTF-8.
void showableName(char *name);

#endif
