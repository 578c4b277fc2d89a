// Names as text: decoding UTF-8, and what of a name may reach a terminal.
#include "charset.h"

#include <cstring>

size_t utf8Decode(const unsigned char *s, size_t n, unsigned long *code) {
    if (n == 0) {
        return 0;
    }
    unsigned char lead = s[0];
    size_t len = 0;
    unsigned long c = 0;
    unsigned long least = 0; // the smallest character of that length
    if (lead < 0x80) {
        *code = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        len = 2;
        c = lead & 0x1Fu;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        len = 3;
        c = lead & 0x0Fu;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        len = 4;
        c = lead & 0x07u;
        least = 0x10000;
    } else {
        return 0; // a continuation byte, or a lead byte no character has
    }
    if (n < len) {
        return 0;
    }
    for (size_t i = 1; i < len; i++) {
        if ((s[i] & 0xC0u) != 0x80u) {
            return 0;
        }
        c = (c << 6) | (s[i] & 0x3Fu);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return 0;
    }
    *code = c;
    return len;
}

void showableName(char *name) {
    // A control character could move the cursor, recolour the terminal or
    // fake a line of the listing (C2 9B is an escape on some terminals).
    unsigned char *s = reinterpret_cast<unsigned char *>(name);
    size_t n = strlen(name);
    char *out = name;
    for (size_t i = 0; i < n;) {
        unsigned long c = 0;
        size_t len = utf8Decode(s + i, n - i, &c);
        if (len == 0) {
            *out++ = '?'; // one for each byte outside UTF-8
            i++;
        } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
            *out++ = '?'; // one for each control character
            i += len;
        } else {
            memmove(out, s + i, len);
            out += len;
            i += len;
        }
    }
    *out = '\0';
}
