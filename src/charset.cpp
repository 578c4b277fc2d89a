// Names as text: decoding UTF-8, what of a name may reach a terminal, and
// the database name in the handheld's character set, Windows-1252.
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

size_t characterCount(const char *text) {
    const unsigned char *s = reinterpret_cast<const unsigned char *>(text);
    size_t n = strlen(text);
    size_t count = 0;
    for (size_t i = 0; i < n; count++) {
        unsigned long c = 0;
        size_t len = utf8Decode(s + i, n - i, &c);
        i += len > 0 ? len : 1;
    }
    return count;
}

// The characters of Windows-1252 at 0x80 to 0x9F; 0 where it has none
// (0x81, 0x8D, 0x8F, 0x90, 0x9D). From 0xA0 on, a byte is the character of
// its own number, as below 0x80.
static const unsigned short windows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,      // 88-8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178, // 98-9F
};

// The Windows-1252 byte of character c; false where it has none.
static bool windows1252Byte(unsigned long c, unsigned char *byte) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        *byte = static_cast<unsigned char>(c);
        return true;
    }
    for (unsigned i = 0; i < 32; i++) {
        if (windows1252High[i] != 0 && windows1252High[i] == c) {
            *byte = static_cast<unsigned char>(0x80 + i);
            return true;
        }
    }
    return false;
}

CharsetStatus toWindows1252(const char *text, size_t len, char *out, size_t size, size_t *outLen) {
    const unsigned char *s = reinterpret_cast<const unsigned char *>(text);
    CharsetStatus status = charsetDone;
    size_t count = 0;
    for (size_t i = 0; i < len; count++) {
        unsigned long c = 0;
        size_t n = utf8Decode(s + i, len - i, &c);
        unsigned char byte = 0;
        if (n == 0) {
            status = charsetNotUtf8;
            break;
        }
        if (!windows1252Byte(c, &byte)) {
            status = charsetLacking;
            break;
        }
        if (count + 1 < size) {
            out[count] = static_cast<char>(byte);
        }
        i += n;
    }
    if (size > 0) {
        out[count < size ? count : size - 1] = '\0';
    }
    *outLen = count;
    return status;
}

// Appends the UTF-8 form of character c at out[*n], where it fits in size
// bytes with room for a NUL.
static void putUtf8(unsigned long c, char *out, size_t size, size_t *n) {
    unsigned char bytes[3];
    size_t len = 0;
    if (c < 0x80) {
        bytes[len++] = static_cast<unsigned char>(c);
    } else if (c < 0x800) {
        bytes[len++] = static_cast<unsigned char>(0xC0 | (c >> 6));
        bytes[len++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    } else {
        bytes[len++] = static_cast<unsigned char>(0xE0 | (c >> 12));
        bytes[len++] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        bytes[len++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    }
    if (*n + len < size) {
        memcpy(out + *n, bytes, len);
        *n += len;
    }
}

void fromWindows1252(const char *text, size_t len, char *out, size_t size) {
    size_t n = 0;
    for (size_t i = 0; i < len; i++) {
        unsigned char byte = static_cast<unsigned char>(text[i]);
        unsigned long c = byte;
        if (byte >= 0x80 && byte < 0xA0) {
            c = windows1252High[byte - 0x80] != 0 ? windows1252High[byte - 0x80] : '?';
        }
        putUtf8(c, out, size, &n);
    }
    if (size > 0) {
        out[n] = '\0';
    }
}
