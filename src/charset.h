// Names as text: inside the program a name is UTF-8 on every system; the
// handheld shows the database name in Windows-1252.
#ifndef ORVMODEL_CHARSET_H
#define ORVMODEL_CHARSET_H

#include <cstddef>

// The length of the UTF-8 sequence at s, of which n bytes may be read, and
// its character in *code; 0 where the bytes there are no whole, shortest
// sequence of a character (an overlong form, a surrogate, past U+10FFFF).
size_t utf8Decode(const unsigned char *s, size_t n, unsigned long *code);

// The character of UTF-16 text at s, of which n bytes may be read, in the
// byte order bigEndian says, written as UTF-8 at out (room for 4 bytes is
// enough), *outLen bytes of it. Returns how many bytes of UTF-16 it takes:
// 2, or 4 for a surrogate pair; 0 where n is too few to tell (less than a
// unit, or a high surrogate whose low one may follow). A surrogate without
// its other half is U+FFFD, the replacement character.
size_t utf16Decode(const unsigned char *s, size_t n, bool bigEndian, char *out, size_t *outLen);
// The replacement character's UTF-8 bytes, for what is no character.
const char replacementCharacter[] = "\xEF\xBF\xBD";

// Makes a name safe to show on a terminal, in place: each control
// character (C0, DEL and C1) becomes '?', and so does each byte that is not
// part of a character in UTF-8.
void showableName(char *name);

// The most bytes of a name that a message shows, as many as the longest
// path; a longer name (an argument can be) is cut there.
const size_t shownNameMax = 4096;
// A name as a message shows it, made by shownName.
struct ShownName {
    char text[shownNameMax + 4];
};
// A copy of name in shown made safe as showableName makes it, cut after at
// most shownNameMax bytes, a character whole, with "..." where it is
// longer; returns shown->text. Every name or path a message prints goes
// through it, so that a file name holding an escape sequence or a line end
// cannot clear the screen or fake a line of the program's own.
const char *shownName(const char *name, ShownName *shown);

// The characters of UTF-8 text, each byte that is not part of one counted
// as one.
size_t characterCount(const char *text);

enum CharsetStatus {
    charsetDone,
    charsetLacking, // a character that Windows-1252 lacks
    charsetNotUtf8, // bytes that are not UTF-8
};

// Writes the len bytes of UTF-8 text at text in Windows-1252, the
// handheld's character set, to out: at most size - 1 bytes, cut short where
// it does not fit, then a NUL. *outLen is the length of the whole text in
// Windows-1252, one byte a character. A letter followed by a combining mark
// (e and U+0301) is the one letter they make (e with acute), where
// Windows-1252 has it. Stops at the first character that Windows-1252
// lacks, which goes to *lacking where that is not nullptr, or the first
// bytes that are not UTF-8, and says so.
CharsetStatus toWindows1252(const char *text, size_t len, char *out, size_t size, size_t *outLen,
                            unsigned long *lacking = nullptr);
// The len bytes of Windows-1252 text at text in UTF-8 in out, which has
// room for size bytes, a NUL included; a byte Windows-1252 has no character
// for becomes '?'. What does not fit is left out, a character whole.
void fromWindows1252(const char *text, size_t len, char *out, size_t size);

// The most bytes of a record's field that a report shows (the model's name,
// its epoch); a longer field is cut there.
const size_t recordTextShown = 32;
// Room for a field as showRecordText shows it: a byte of Windows-1252 is
// at most three of UTF-8; then "..." and a NUL.
const size_t recordTextShownSize = 3 * recordTextShown + 4;
// The len bytes of a record's field as the handheld shows them, made safe
// for a terminal, in shown (of recordTextShownSize bytes): taken as
// Windows-1252, each control character (NUL among them) as '?', at most
// recordTextShown of them, and "..." after them where the field is cut
// (cut, or len past recordTextShown). Every report of a model's name and
// epoch shows them so. Returns shown.
const char *showRecordText(const char *text, size_t len, bool cut, char *shown);

#endif
