// The record: the model file's lines compacted into one run of text, cut
// after the header's second token and ended by the terminator line as read,
// written in large blocks.
#include "record.h"

#include "block/block.h"
#include "coefficients.h"
#include "platform.h"

#include <cstring>

// Compacts the len characters at line into to, which has room for len
// characters and may be line itself, and returns the length of the result;
// see removeSpaces. Only the last character may be an LF.
static size_t compactLine(const char *line, size_t len, char *to) {
    bool lf = len > 0 && line[len - 1] == '\n';
    size_t end = lf ? len - 1 : len;
    size_t indent = 0;
    while (indent < end && line[indent] == ' ') {
        indent++;
    }
    if (indent == end) {
        return 0; // a blank line contributes nothing
    }
    // The indentation stays as it is, and the first token begins after it.
    memset(to, ' ', indent);
    size_t out = indent + squeezeSpaces(line + indent, end - indent, to + indent);
    if (lf) {
        to[out++] = ' '; // the line end counts as one more space
    }
    return out;
}

void removeSpaces(char *line) {
    // The text ends at its first LF.
    const char *lf = strchr(line, '\n');
    size_t len = lf != nullptr ? static_cast<size_t>(lf - line) + 1 : strlen(line);
    line[compactLine(line, len, line)] = '\0';
}

// Cuts the compacted header line after its second token: what stays is the
// indentation, the leading number, one space and the second token. A header
// without a second token keeps its leading token alone.
static void cutHeader(char *buff) {
    buff[headerPartLength(buff)] = '\0';
}

// Reads the next model file line, into buff (lineCapacity + 1 characters)
// where it cannot be used where it stands, and checks it fits the format.
// *line and *len tell where the line stands and its length, 0 when there
// is no more line.
static ConvertStatus readModelLine(TextFile *inFile, char *buff, const char **line, size_t *len) {
    *line = textNextLine(inFile, buff, lineCapacity + 1, len);
    if (textError(inFile)) {
        return convertReadError;
    }
    if (*len == 0) {
        return convertDone;
    }
    if (textLineHasNul(inFile)) {
        return convertNulByte;
    }
    if (*len == lineCapacity && (*line)[*len - 1] != '\n') {
        return convertLineTooLong;
    }
    return convertDone;
}

// The record goes out in large blocks: a model file gives one short piece
// a line, and a write a piece would cost more than the compaction.
struct RecordOut {
    FILE *file;
    size_t used;
    size_t unsynced; // bytes written since the disk was last asked to write
    char block[64 * 1024];
    BlockClasses classes;       // of the window of model file lines read last
    uint16_t ends[classWindow]; // where the window's lines end, past their LF
};

// How much of the record is written before the disk is asked to write it:
// each request looks over the whole file's pages in the system's cache, so
// one a block (64 KiB) costs more than it saves; 1 MiB measured best.
const size_t writebackSize = 1024 * 1024;

static bool flushRecord(RecordOut *out, ConvertResult *result) {
    size_t written = out->used == 0              ? 0
                     : faultAt(faultWriteRecord) ? 0
                                                 : fwrite(out->block, 1, out->used, out->file);
    if (written != out->used) {
        result->status = convertWriteError;
        return false;
    }
    out->unsynced += out->used;
    if (out->unsynced >= writebackSize) {
        startWriteback(out->file);
        out->unsynced = 0;
    }
    out->used = 0;
    return true;
}

// Room at the end of the record block for len more characters, flushing
// the block first when it is too full; nullptr when that flush failed.
static char *recordRoom(RecordOut *out, size_t len, ConvertResult *result) {
    if (out->used + len > sizeof out->block && !flushRecord(out, result)) {
        return nullptr;
    }
    return out->block + out->used;
}

// Counts the len characters just put into the room as record text.
static void recordAdd(RecordOut *out, size_t len, ConvertResult *result) {
    out->used += len;
    result->recordSize += len;
}

// Appends a piece of at most one line to the record.
static bool emit(RecordOut *out, const char *text, size_t len, ConvertResult *result) {
    char *room = recordRoom(out, len, result);
    if (room == nullptr) {
        return false;
    }
    memcpy(room, text, len);
    recordAdd(out, len, result);
    return true;
}

// The whole lines at the start of text's len characters, classified once
// as a window (at most classWindow characters): those up to the last line
// end in it. Returns their length, 0 when no line ends there.
static size_t classifyWindow(const char *text, size_t len, BlockClasses *c) {
    size_t window = len < classWindow ? len : classWindow;
    classifyBlock(text, window, c);
    for (size_t k = (window + 63) / 64; k-- > 0;) {
        if (c->lineEnd[k] != 0) {
            return 64 * k + 64 - static_cast<size_t>(__builtin_clzll(c->lineEnd[k]));
        }
    }
    return 0;
}

// Whether the line of len characters (its LF included) at position at of
// the window is blank: spaces alone before its LF.
static bool blankLine(const char *text, const BlockClasses *c, size_t at, size_t len) {
    uint64_t notSpace = ~classBitsNear(c->space, at) & (~0ull >> 7);
    if (notSpace != 0) {
        return static_cast<size_t>(__builtin_ctzll(notSpace)) == len - 1;
    }
    size_t i = at + 57;
    while (text[i] == ' ') {
        i++;
    }
    return i == at + len - 1;
}

// Appends the kept characters of the window's whole lines from begin to
// end to the record, and checks them: count lines, none blank, whose ends
// out->ends holds, the last of which is the last line read.
static bool emitLines(RecordOut *out, ModelCheck *check, const char *text, size_t begin, size_t end,
                      size_t count, ConvertResult *result) {
    if (count == 0) {
        return true;
    }
    if (check != nullptr) {
        checkWindowLines(check, text, &out->classes, begin, out->ends, count,
                         result->line - count + 1);
    }
    char *room = recordRoom(out, end - begin, result);
    if (room == nullptr) {
        return false;
    }
    recordAdd(out, squeezeLines(text, &out->classes, begin, end, room), result);
    return true;
}

// The coefficient lines that stand whole in the reader's buffer, a window
// at a time, each window's characters classified once: its line ends, the
// spaces the record keeps and the fields of each line for the check all
// come from the classes. Stops before a line the block reading leaves to
// the reading of a line at a time: one that may be the terminator (it
// begins with '9'), one too long, and one not whole in the buffer (which
// ends there or at a Ctrl-Z or a NUL). False when a write failed.
static bool convertWholeLines(TextFile *inFile, RecordOut *out, ModelCheck *check,
                              ConvertResult *result) {
    BlockClasses *c = &out->classes;
    for (;;) {
        size_t len = 0;
        const char *text = textWholeSpan(inFile, &len);
        size_t whole = classifyWindow(text, len, c);
        if (whole == 0) {
            return true;
        }
        // The lines of the window in runs between the blank lines, which
        // the record does not keep.
        size_t runStart = 0;
        size_t count = 0;
        size_t at = 0;
        for (size_t k = 0; at < whole; k++) {
            for (uint64_t ends = c->lineEnd[k]; ends != 0; ends &= ends - 1) {
                size_t lineEnd = 64 * k + static_cast<size_t>(__builtin_ctzll(ends)) + 1;
                size_t lineLen = lineEnd - at;
                if (lineLen > lineCapacity || text[at] == '9') {
                    textSkip(inFile, at);
                    return emitLines(out, check, text, runStart, at, count, result);
                }
                result->line++;
                if (blankLine(text, c, at, lineLen)) {
                    result->line--; // counted once the run before it is checked
                    if (!emitLines(out, check, text, runStart, at, count, result)) {
                        return false;
                    }
                    result->line++;
                    runStart = lineEnd;
                    count = 0;
                } else {
                    out->ends[count++] = static_cast<uint16_t>(lineEnd);
                }
                at = lineEnd;
            }
        }
        textSkip(inFile, whole);
        if (!emitLines(out, check, text, runStart, whole, count, result)) {
            return false;
        }
    }
}

// Reads the model file up to its header, the first line that is not blank,
// and leaves it compacted in buff (of lineCapacity + 1), to be cut; whether
// it ended in an LF makes no difference once the cut is made. A file of
// blank lines alone is as good as empty. False, which result's status tells,
// when there is no header or it could not be read.
static bool readHeader(TextFile *inFile, char *buff, ModelCheck *check, ConvertResult *result) {
    const char *line = nullptr;
    size_t len = 0;
    result->line = 0;
    for (;;) {
        result->status = readModelLine(inFile, buff, &line, &len);
        if (result->status == convertDone && len == 0) {
            result->status = convertEmpty;
            if (result->line == 0) {
                result->line = 1; // an empty file: its first line is missing
            }
            return false;
        }
        result->line++;
        if (result->status != convertDone) {
            return false;
        }
        memmove(buff, line, len);
        size_t compacted = compactLine(buff, len, buff);
        if (compacted > 0) {
            buff[compacted] = '\0';
            if (check != nullptr) {
                checkHeaderLine(check, buff, compacted, result->line);
            }
            return true;
        }
        if (textEof(inFile)) {
            result->status = convertEmpty;
            return false;
        }
    }
}

// Checks the coefficient line of len characters at line and puts it in the
// record compacted. The header part, headerSize bytes, ends without a
// space, so the first line that is not blank gets one before it where it
// is not indented: else it would run on from the model's name. False when
// a write failed.
static bool addCoefficientLine(RecordOut *out, ModelCheck *check, const char *line, size_t len,
                               unsigned long long headerSize, ConvertResult *result) {
    if (check != nullptr) {
        checkCoefficientLine(check, line, len, result->line);
    }
    char *room = recordRoom(out, len + 2, result);
    if (room == nullptr) {
        return false;
    }
    size_t compacted = compactLine(line, len, room);
    if (compacted > 0 && room[0] != ' ' && result->recordSize == headerSize) {
        memmove(room + 1, room, compacted); // nothing written since the header part
        room[0] = ' ';
        compacted++;
    }
    if (compacted > 0 && line[len - 1] != '\n') {
        room[compacted++] = ' '; // a last line without LF reads as if it had one
    }
    recordAdd(out, compacted, result);
    return true;
}

// The record text of the model file, piece by piece; stops at the first
// failure, which result then holds.
// With byBlock, the coefficient lines that stand whole in the reader's
// buffer are read a window at a time, the others a line at a time.
static void convertLines(TextFile *inFile, RecordOut *out, ModelCheck *check, bool byBlock,
                         ConvertResult *result) {
    char buff[lineCapacity + 1];
    if (!readHeader(inFile, buff, check, result)) {
        return;
    }
    cutHeader(buff);
    if (!emit(out, buff, strlen(buff), result)) {
        return;
    }

    // The coefficient lines, up to the first line that begins with '9'.
    const char *line = nullptr;
    size_t len = 0;
    const unsigned long long headerSize = result->recordSize;
    while (!textEof(inFile)) {
        // Once the first coefficient line is in the record, the lines that
        // follow are joined as they are.
        if (byBlock && result->recordSize > headerSize &&
            !convertWholeLines(inFile, out, check, result)) {
            return;
        }
        result->status = readModelLine(inFile, buff, &line, &len);
        if (len == 0 && result->status == convertDone) {
            break;
        }
        result->line++;
        if (result->status != convertDone) {
            return;
        }
        if (line[0] == '9') {
            result->terminated = true;
            if (check != nullptr) {
                checkTerminatorLine(check, line, len, result->line);
            }
            break;
        }
        if (!addCoefficientLine(out, check, line, len, headerSize, result)) {
            return;
        }
    }

    // The terminator line ends the record exactly as read.
    if (result->terminated && emit(out, line, len, result) && check != nullptr) {
        checkPastTerminator(inFile, check, result->line);
    }
}

void checkPastTerminator(TextFile *inFile, ModelCheck *check, unsigned long long lineNo) {
    char buff[lineCapacity + 1];
    for (unsigned long long n = lineNo + 1;; n++) {
        const char *line = nullptr;
        size_t len = 0;
        if (readModelLine(inFile, buff, &line, &len) != convertDone || len == 0) {
            return;
        }
        size_t i = 0;
        while (i < len && line[i] == ' ') {
            i++;
        }
        if (i < len && line[i] != '\n') {
            checkAfterTerminator(check, line, len, n, lineNo);
            return;
        }
    }
}

static ConvertResult convertFile(TextFile *inFile, FILE *outFile, ModelCheck *check, bool byBlock) {
    ConvertResult result = {convertDone, 1, 0, false};
    static RecordOut out; // 86 KiB: kept off the stack, as the reader's buffer is
    out.file = outFile;
    out.used = 0;
    out.unsynced = 0;
    convertLines(inFile, &out, check, byBlock, &result);
    if (result.status != convertWriteError) {
        flushRecord(&out, &result); // changes the status only when it fails
    }
    return result;
}

ConvertResult convert(TextFile *inFile, FILE *outFile, ModelCheck *check) {
    return convertFile(inFile, outFile, check, true);
}

ConvertResult convertByLine(TextFile *inFile, FILE *outFile, ModelCheck *check) {
    return convertFile(inFile, outFile, check, false);
}
