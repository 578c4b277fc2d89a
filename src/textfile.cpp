// The text reader: text mode on every system alike, byte order marks
// included.
#include "textfile.h"

#include "block/block.h"
#include "charset.h"

#include <cstring>

const unsigned char ctrlZ = 0x1A;

void textOpen(TextFile *text, FILE *stream, size_t chunk) {
    text->stream = stream;
    text->chunk = chunk < 1 ? 1 : (chunk > textBufferSize ? textBufferSize : chunk);
    text->pos = 0;
    text->len = 0;
    text->special = 0;
    text->atEnd = false;
    text->failed = false;
    text->lineHasNul = false;
    text->crLineEnds = false;
    text->lfAfterCr = false;
    text->utf16 = 0;
    text->pendingLen = 0;
}

// Where lines end in CR, makes each CR of the data from pos on an LF, save
// one that an LF follows, which goes as any other CR does: CR LF stays one
// line end. A CR that ends the data may have its LF in the next block,
// where that LF then goes.
static void endLinesAtCr(TextFile *text) {
    unsigned char *at = text->buffer + text->pos;
    unsigned char *end = text->buffer + text->len;
    if (at == end) {
        return;
    }
    if (text->lfAfterCr && *at == '\n') {
        text->pos++;
        at++;
    }
    text->lfAfterCr = false;
    for (; at < end; at++) {
        at = static_cast<unsigned char *>(memchr(at, '\r', static_cast<size_t>(end - at)));
        if (at == nullptr) {
            break;
        }
        if (at + 1 == end) {
            text->lfAfterCr = true;
            *at = '\n';
        } else if (at[1] != '\n') {
            *at = '\n';
        }
    }
}

// Decides, once for the whole file, from the first block read: its lines
// end in CR when that block holds a CR and no LF. A CR as the block's last
// byte tells nothing, as its LF may come first in the next block.
static void chooseLineEnds(TextFile *text) {
    const unsigned char *from = text->buffer + text->pos;
    size_t n = text->len - text->pos;
    text->crLineEnds =
        n > 0 && memchr(from, '\r', n - 1) != nullptr && memchr(from, '\n', n) == nullptr;
    if (text->crLineEnds) {
        endLinesAtCr(text);
    }
}

// Drops every CR of the data from pos on, closing up the rest: text mode
// drops them wherever they stand (in a file whose lines end in CR, the
// ones left are those an LF follows). Lines then stand whole in the buffer
// whatever their line ends, and a line's length is its characters'.
static void dropCarriageReturns(TextFile *text) {
    unsigned char *end = text->buffer + text->len;
    unsigned char *cr =
        static_cast<unsigned char *>(memchr(text->buffer + text->pos, '\r', text->len - text->pos));
    if (cr == nullptr) {
        return;
    }
    unsigned char *to = cr;
    for (unsigned char *from = cr + 1; from < end;) {
        unsigned char *next =
            static_cast<unsigned char *>(memchr(from, '\r', static_cast<size_t>(end - from)));
        size_t n = static_cast<size_t>((next != nullptr ? next : end) - from);
        memmove(to, from, n);
        to += n;
        from += n + 1;
    }
    text->len = static_cast<size_t>(to - text->buffer);
}

// Finds the first Ctrl-Z or NUL at or after pos, so that the stretches
// without any are copied whole and known to hold no NUL. Once a block's
// CRs are dropped, the first byte there that text mode deals with is one
// of the two.
static void findSpecial(TextFile *text) {
    text->special =
        text->pos + firstTextModeByte(reinterpret_cast<const char *>(text->buffer + text->pos),
                                      text->len - text->pos);
}

// Drops the CRs of the data from pos on and finds its first Ctrl-Z or
// NUL: a block that holds none of the three, as most do, is looked over
// once.
static void scanBlock(TextFile *text) {
    findSpecial(text);
    if (text->special < text->len) {
        dropCarriageReturns(text);
        findSpecial(text);
    }
}

TextEncoding textByteOrderMark(TextFile *text) {
    // The first four bytes, however few the stream hands over at a time. A
    // read that finds no more data is left for the next one to find again,
    // so that the end indicator keeps its meaning.
    while (text->len < 4 && !text->atEnd) {
        size_t room = sizeof text->buffer - text->len;
        size_t n = fread(text->buffer + text->len, 1, text->chunk < room ? text->chunk : room,
                         text->stream);
        text->len += n;
        if (ferror(text->stream) != 0) {
            // What was read before the error is not read on: the next
            // line read reports it.
            text->atEnd = true;
            text->failed = true;
        }
        if (n == 0) {
            break;
        }
    }
    const unsigned char *b = text->buffer;
    TextEncoding encoding = textPlain;
    if (text->len >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        text->pos = 3;
        encoding = textUtf8Bom;
    } else if (text->len >= 4 && ((b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0) ||
                                  (b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF))) {
        encoding = textUtf32; // the UTF-16 mark FF FE is its start
    } else if (text->len >= 2 &&
               ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
        encoding = textUtf16;
    }
    chooseLineEnds(text);
    scanBlock(text);
    return encoding;
}

TextEncoding textStreamMark(TextFile *text) {
    // One byte at a time, and only while they may still be a mark's.
    static const unsigned char marks[][3] = {{0xEF, 0xBB, 0xBF}, {0xFF, 0xFE}, {0xFE, 0xFF}};
    static const size_t markLengths[] = {3, 2, 2};
    bool more = true;
    for (size_t m = 0; m < 3; m++) {
        while (more && text->len < markLengths[m] &&
               memcmp(text->buffer, marks[m], text->len) == 0) {
            more = fread(text->buffer + text->len, 1, 1, text->stream) == 1;
            text->len += more ? 1 : 0;
        }
        if (text->len == markLengths[m] && memcmp(text->buffer, marks[m], text->len) == 0) {
            text->len = 0;
            text->utf16 = static_cast<unsigned char>(m);
            scanBlock(text);
            return m == 0 ? textUtf8Bom : textUtf16;
        }
    }
    // A read error is reported by the next line read; an end found now is
    // found again then.
    text->failed = text->atEnd = ferror(text->stream) != 0;
    scanBlock(text);
    return textPlain;
}

// Reads the next UTF-16 text into the buffer as UTF-8, returning its length
// and in *got the bytes the stream gave. They are read into the buffer's
// end, and each character's UTF-8 is written ahead of the bytes still to
// be decoded: two bytes give at most three, four at most four, so the
// write never reaches them. The bytes of a character cut by the read's end
// wait for the next.
static size_t readUtf16(TextFile *text, size_t *got) {
    const size_t room = (sizeof text->buffer - 8) / 3 * 2 - sizeof text->pending;
    size_t want = text->chunk < room ? text->chunk : room;
    unsigned char *raw = text->buffer + sizeof text->buffer - want - text->pendingLen;
    memcpy(raw, text->pending, text->pendingLen);
    *got = fread(raw + text->pendingLen, 1, want, text->stream);
    size_t n = text->pendingLen + *got;
    size_t at = 0;
    size_t out = 0;
    for (size_t used = 1; used > 0 && at < n; at += used) {
        size_t len = 0;
        used = utf16Decode(raw + at, n - at, text->utf16 == 2,
                           reinterpret_cast<char *>(text->buffer + out), &len);
        out += len;
    }
    text->pendingLen = static_cast<unsigned char>(n - at);
    memmove(text->pending, raw + at, text->pendingLen);
    // At the end, each unit begun (a high surrogate alone, a last byte) is
    // one U+FFFD.
    for (size_t units = *got == 0 ? (text->pendingLen + 1u) / 2 : 0; units > 0; units--) {
        memcpy(text->buffer + out, replacementCharacter, sizeof replacementCharacter - 1);
        out += sizeof replacementCharacter - 1;
        text->pendingLen = 0;
    }
    return out;
}

// Refills the buffer; false when the stream has no more data.
static bool textFill(TextFile *text) {
    while (!text->atEnd) {
        text->pos = 0;
        size_t got = 0;
        if (text->utf16 != 0) {
            text->len = readUtf16(text, &got);
        } else {
            text->len = got = fread(text->buffer, 1, text->chunk, text->stream);
        }
        // An error is reported even where some data came before it.
        text->failed = ferror(text->stream) != 0;
        bool noData = text->len == 0 && got == 0;
        if (text->crLineEnds) {
            endLinesAtCr(text);
        }
        scanBlock(text); // nothing left of the earlier data counts: special is 0 at the end
        if (noData) {
            text->atEnd = true;
            return false;
        }
        if (text->pos < text->len) {
            return true;
        }
        // A block of CRs alone, or of the LF that went with the CR before it.
    }
    return false;
}

// How many of the avail bytes at start the line takes when there is room
// for room more characters: up to and including its LF, at most room.
// *ended tells whether the LF was among them.
static size_t lineTake(const unsigned char *start, size_t avail, size_t room, bool *ended) {
    size_t take = avail < room ? avail : room;
    const void *lf = memchr(start, '\n', take);
    *ended = lf != nullptr;
    return *ended ? static_cast<size_t>(static_cast<const unsigned char *>(lf) - start) + 1 : take;
}

size_t textReadLine(TextFile *text, char *buff, size_t size) {
    size_t count = 0;
    text->lineHasNul = false;
    if (size == 0) {
        return 0;
    }
    // Each pass takes from the buffer no more bytes than there is room for
    // characters, up to and including an LF, and stops before a Ctrl-Z.
    while (count + 1 < size) {
        if (text->pos == text->len && !textFill(text)) {
            break;
        }
        const unsigned char *start = text->buffer + text->pos;
        bool ended = false;
        size_t take = lineTake(start, text->len - text->pos, size - 1 - count, &ended);
        if (text->pos + take <= text->special) {
            memcpy(buff + count, start, take);
            count += take;
            text->pos += take;
        } else {
            for (size_t i = 0; i < take; i++) {
                if (start[i] == ctrlZ) {
                    // The input ends here, for this read and every later one:
                    // what stands after it is no longer data.
                    text->pos += i;
                    text->len = text->pos;
                    text->special = text->pos;
                    text->atEnd = true;
                    buff[count] = '\0';
                    return count;
                }
                text->lineHasNul |= start[i] == '\0';
                buff[count++] = static_cast<char>(start[i]);
            }
            text->pos += take;
            findSpecial(text);
        }
        if (ended) {
            break;
        }
    }
    buff[count] = '\0';
    return count;
}

const char *textNextLine(TextFile *text, char *buff, size_t size, size_t *len) {
    if (size > 1) {
        unsigned char *start = text->buffer + text->pos;
        // The line stands whole in the buffer when it ends, at its LF or at
        // the bound, before the next Ctrl-Z or NUL and the end of the data.
        bool ended = false;
        size_t take = lineTake(start, text->special - text->pos, size - 1, &ended);
        if (ended || take == size - 1) {
            text->pos += take;
            text->lineHasNul = false;
            *len = take;
            return reinterpret_cast<const char *>(start);
        }
    }
    *len = textReadLine(text, buff, size);
    return buff;
}

const char *textWholeSpan(TextFile *text, size_t *len) {
    *len = text->special - text->pos;
    return reinterpret_cast<const char *>(text->buffer + text->pos);
}

void textSkip(TextFile *text, size_t n) {
    text->pos += n;
    text->lineHasNul = false;
}
