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

const char *shownName(const char *name, ShownName *shown) {
    size_t n = strlen(name);
    size_t cut = n;
    if (n > shownNameMax) {
        // Not inside a character: back to its first byte.
        cut = shownNameMax;
        for (int i = 0; i < 3 && (static_cast<unsigned char>(name[cut]) & 0xC0u) == 0x80u; i++) {
            cut--;
        }
    }
    memcpy(shown->text, name, cut);
    shown->text[cut] = '\0';
    showableName(shown->text);
    if (cut < n) {
        strcat(shown->text, "...");
    }
    return shown->text;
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

// The letters of Windows-1252 that a letter and a combining mark make
// together (e and U+0301 are e with acute, U+00E9), as macOS writes them in
// file names, and as files copied from there keep them.
struct Composition {
    char base;
    unsigned short mark;
    unsigned short letter;
};
static const Composition compositions[] = {
    {'A', 0x0300, 0x00C0}, {'A', 0x0301, 0x00C1}, {'A', 0x0302, 0x00C2}, {'A', 0x0303, 0x00C3},
    {'A', 0x0308, 0x00C4}, {'A', 0x030A, 0x00C5}, {'C', 0x0327, 0x00C7}, {'E', 0x0300, 0x00C8},
    {'E', 0x0301, 0x00C9}, {'E', 0x0302, 0x00CA}, {'E', 0x0308, 0x00CB}, {'I', 0x0300, 0x00CC},
    {'I', 0x0301, 0x00CD}, {'I', 0x0302, 0x00CE}, {'I', 0x0308, 0x00CF}, {'N', 0x0303, 0x00D1},
    {'O', 0x0300, 0x00D2}, {'O', 0x0301, 0x00D3}, {'O', 0x0302, 0x00D4}, {'O', 0x0303, 0x00D5},
    {'O', 0x0308, 0x00D6}, {'U', 0x0300, 0x00D9}, {'U', 0x0301, 0x00DA}, {'U', 0x0302, 0x00DB},
    {'U', 0x0308, 0x00DC}, {'Y', 0x0301, 0x00DD}, {'a', 0x0300, 0x00E0}, {'a', 0x0301, 0x00E1},
    {'a', 0x0302, 0x00E2}, {'a', 0x0303, 0x00E3}, {'a', 0x0308, 0x00E4}, {'a', 0x030A, 0x00E5},
    {'c', 0x0327, 0x00E7}, {'e', 0x0300, 0x00E8}, {'e', 0x0301, 0x00E9}, {'e', 0x0302, 0x00EA},
    {'e', 0x0308, 0x00EB}, {'i', 0x0300, 0x00EC}, {'i', 0x0301, 0x00ED}, {'i', 0x0302, 0x00EE},
    {'i', 0x0308, 0x00EF}, {'n', 0x0303, 0x00F1}, {'o', 0x0300, 0x00F2}, {'o', 0x0301, 0x00F3},
    {'o', 0x0302, 0x00F4}, {'o', 0x0303, 0x00F5}, {'o', 0x0308, 0x00F6}, {'u', 0x0300, 0x00F9},
    {'u', 0x0301, 0x00FA}, {'u', 0x0302, 0x00FB}, {'u', 0x0308, 0x00FC}, {'y', 0x0301, 0x00FD},
    {'y', 0x0308, 0x00FF}, {'S', 0x030C, 0x0160}, {'s', 0x030C, 0x0161}, {'Z', 0x030C, 0x017D},
    {'z', 0x030C, 0x017E}, {'Y', 0x0308, 0x0178},
};

// The letter that c and the combining mark after it make; false where they
// make none of Windows-1252.
static bool composed(unsigned long c, unsigned long mark, unsigned long *letter) {
    for (const Composition &k : compositions) {
        if (static_cast<unsigned char>(k.base) == c && k.mark == mark) {
            *letter = k.letter;
            return true;
        }
    }
    return false;
}

CharsetStatus toWindows1252(const char *text, size_t len, char *out, size_t size, size_t *outLen,
                            unsigned long *lacking) {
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
        // A letter and the combining mark after it become the one letter
        // they make.
        unsigned long mark = 0;
        unsigned long letter = 0;
        size_t markLen = c < 0x80 ? utf8Decode(s + i + n, len - i - n, &mark) : 0;
        if (markLen > 0 && composed(c, mark, &letter)) {
            c = letter;
            n += markLen;
        }
        if (!windows1252Byte(c, &byte)) {
            if (lacking != nullptr) {
                *lacking = c;
            }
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

// The UTF-8 form of character c (at most U+10FFFF) in bytes; its length.
static size_t encodeUtf8(unsigned long c, unsigned char bytes[4]) {
    if (c < 0x80) {
        bytes[0] = static_cast<unsigned char>(c);
        return 1;
    }
    size_t len = c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    static const unsigned char leads[] = {0, 0, 0xC0, 0xE0, 0xF0};
    for (size_t i = len - 1; i > 0; i--, c >>= 6) {
        bytes[i] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    }
    bytes[0] = static_cast<unsigned char>(leads[len] | c);
    return len;
}

// Appends the UTF-8 form of character c at out[*n], where it fits in size
// bytes with room for a NUL.
static void putUtf8(unsigned long c, char *out, size_t size, size_t *n) {
    unsigned char bytes[4];
    size_t len = encodeUtf8(c, bytes);
    if (*n + len < size) {
        memcpy(out + *n, bytes, len);
        *n += len;
    }
}

size_t utf16Decode(const unsigned char *s, size_t n, bool bigEndian, char *out, size_t *outLen) {
    auto unitAt = [s, bigEndian](size_t i) {
        return bigEndian ? (static_cast<unsigned long>(s[i]) << 8) | s[i + 1]
                         : (static_cast<unsigned long>(s[i + 1]) << 8) | s[i];
    };
    if (n < 2) {
        return 0;
    }
    unsigned long c = unitAt(0);
    size_t used = 2;
    if (c >= 0xD800 && c <= 0xDBFF) {
        if (n < 4) {
            return 0;
        }
        unsigned long low = unitAt(2);
        if (low >= 0xDC00 && low <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            used = 4;
        } else {
            c = 0xFFFD;
        }
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
        c = 0xFFFD;
    }
    unsigned char bytes[4];
    *outLen = encodeUtf8(c, bytes);
    memcpy(out, bytes, *outLen);
    return used;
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

const char *showRecordText(const char *text, size_t len, bool cut, char *shown) {
    char bytes[recordTextShown];
    size_t n = len < recordTextShown ? len : recordTextShown;
    for (size_t i = 0; i < n; i++) {
        bytes[i] = text[i] == '\0' ? '?' : text[i];
    }
    fromWindows1252(bytes, n, shown, recordTextShownSize - 3);
    showableName(shown);
    if (cut || len > recordTextShown) {
        strcat(shown, "...");
    }
    return shown;
}
