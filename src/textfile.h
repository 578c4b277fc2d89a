// Text-mode reading of a stream opened in binary mode, done by the program
// itself so that a model file reads byte for byte alike on every system:
// carriage returns are dropped wherever they stand, and a Ctrl-Z (0x1A)
// ends the input. A model file whose first block holds CRs and no LF (as
// the Macintosh saved text before OS X) has its lines end at each CR
// instead, a CR LF counting as one line end, for the whole file. The end indicator
// has the meaning of the standard one: it is set only by a read that finds
// no more data.
#ifndef ORVMODEL_TEXTFILE_H
#define ORVMODEL_TEXTFILE_H

#include <cstddef>
#include <cstdio>

const size_t textBufferSize = 64 * 1024;

struct TextFile {
    FILE *stream;
    size_t chunk; // bytes asked of the stream at a time
    size_t pos;
    size_t len;
    size_t special;  // where the next Ctrl-Z or NUL in the buffer stands, or len
    bool atEnd;      // a read found no more data (or a Ctrl-Z)
    bool failed;     // the stream reported a read error
    bool lineHasNul; // the line read last holds a NUL byte
    bool crLineEnds; // lines end in CR: each CR that no LF follows is made an LF
    bool lfAfterCr;  // the block before ended in a CR made an LF: an LF first goes
    // 0: bytes as they are; 1: UTF-16 little-endian; 2: big-endian.
    unsigned char utf16;
    // The bytes of a UTF-16 character cut by a read's end.
    unsigned char pendingLen;
    unsigned char pending[3];
    unsigned char buffer[textBufferSize];
};

// Reads through stream, chunk bytes at a time: 1 for an interactive stream,
// where nothing past the line may be consumed, textBufferSize for a file.
void textOpen(TextFile *text, FILE *stream, size_t chunk);

enum TextEncoding {
    textPlain,   // no byte order mark
    textUtf8Bom, // a UTF-8 byte order mark, passed over
    textUtf16,   // a UTF-16 byte order mark (either byte order): not text of a model file
    textUtf32,   // a UTF-32 byte order mark (either byte order): not text of a model file
};
// Looks at the start of a file just opened, its first block (chunk bytes,
// or a few more where chunk is below four): a UTF-8 byte order mark (EF BB
// BF) is passed over, so that it is read as if it were not there; the
// bytes of a UTF-16 one (FF FE or FE FF) or a UTF-32 one (FF FE 00 00 or
// 00 00 FE FF) are left where they are. Where the block holds a CR and no
// LF, the file's lines end in CR. A stream never looked at so (the line
// typed) keeps its CRs dropped.
TextEncoding textByteOrderMark(TextFile *text);
// Looks at the start of a stream of text read as it comes (the line typed,
// the places of --field -), taking from it no byte past a mark, so that
// the line typed is still taken whole and nothing after it: a UTF-8 byte
// order mark is passed over, and the text after a UTF-16 one (FF FE
// little-endian, FE FF big-endian) is read as UTF-16, each character
// handed on in UTF-8 (a surrogate without its other half, and a last byte
// alone, each as U+FFFD); then its lines are read as any other's. The
// bytes of no mark are read as they are: UTF-16 without a mark is not
// guessed at.
TextEncoding textStreamMark(TextFile *text);
// Reads one line like the standard bounded line read: at most size - 1
// characters, the LF included, then a NUL. Returns the number of characters
// stored, which may include NUL bytes read from the stream (textLineHasNul
// tells); 0 when no character was read (end of input or a read error).
size_t textReadLine(TextFile *text, char *buff, size_t size);
// Reads one line as textReadLine does, without copying it where it stands
// whole in the reader's buffer: returns where the *len characters of the
// line stand, in that buffer or in buff, until the next read. They are not
// NUL-terminated where they stand in the buffer.
const char *textNextLine(TextFile *text, char *buff, size_t size, size_t *len);
// The characters from the reader's position up to the next Ctrl-Z or NUL
// or the end of what the buffer holds, which stand there as they are read
// (CRs dropped, line ends made LFs): *len of them, until the next read. A
// block reading takes its whole lines from there, then passes over them
// with textSkip.
const char *textWholeSpan(TextFile *text, size_t *len);
void textSkip(TextFile *text, size_t n);
inline bool textEof(const TextFile *text) {
    return text->atEnd;
}
inline bool textError(const TextFile *text) {
    return text->failed;
}
inline bool textLineHasNul(const TextFile *text) {
    return text->lineHasNul;
}

#endif
