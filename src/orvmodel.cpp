// orvmodel: asks for a geomagnetic model file (".cof") and writes it as a
// one-record Palm OS database file (".pdb") for the Orvendel handheld
// application.
//
// Exit status: 0 when the database file was written, 1 on every failure; a
// failed run leaves no database file of its own behind.
#include "orvmodel.h"
#include "pdb.h"
#include "squeeze.h"

#include <cstdlib>
#include <cstring>

void displayCofFiles() {
    int count = 0;
    FindHandle search;
    FindData directory_data;
    char dir[256] = "*.cof";
    int end_of_directory = findFirst(dir, attrArchive, &search, &directory_data);
    bool searching = end_of_directory == 0;
    while (end_of_directory == 0) {
        printf("\t%s\n", directory_data.name);
        end_of_directory = findNext(&search, &directory_data);
        count++;
    }
    if (searching) {
        findClose(&search);
    }
    if (count == 0) {
        printf("No model files found in the current directory!\n");
    }
}

void setlong(uint8_t *l, uint32_t value) {
    l[0] = static_cast<uint8_t>(value >> 24);
    l[1] = static_cast<uint8_t>(value >> 16);
    l[2] = static_cast<uint8_t>(value >> 8);
    l[3] = static_cast<uint8_t>(value);
}

void setshort(uint8_t *s, uint16_t value) {
    s[0] = static_cast<uint8_t>(value >> 8);
    s[1] = static_cast<uint8_t>(value);
}

bool writeHeader(FILE *fd, const char *posModelName, int16_t version, const char *dbType,
                 const char *creatorID) {
    PDBHeader pdbHeader;
    PDBRecordEntry pdbEntry;
    memset(&pdbHeader, 0, sizeof pdbHeader);
    memset(&pdbEntry, 0, sizeof pdbEntry);

    // Seconds since the handheld's epoch, 1904-01-01, held in 32 bits.
    uint32_t now =
        static_cast<uint32_t>(static_cast<unsigned long long>(readClock()) + pdbEpochOffset);

    // The name keeps at least one NUL within its 32 bytes.
    strncpy(pdbHeader.name, posModelName, sizeof pdbHeader.name - 1);
    setshort(pdbHeader.flags, pdbBackupFlag);
    setshort(pdbHeader.version, static_cast<uint16_t>(version));
    memcpy(pdbHeader.type, dbType, sizeof pdbHeader.type);
    memcpy(pdbHeader.creator, creatorID, sizeof pdbHeader.creator);
    setlong(pdbHeader.creationTime, now);
    setlong(pdbHeader.modificationTime, now);
    setshort(pdbHeader.numRecords, 1);
    setlong(pdbEntry.offset, pdbRecordOffset);

    const uint8_t gap[2] = {0, 0};
    return fwrite(&pdbHeader, sizeof pdbHeader, 1, fd) == 1 &&
           fwrite(&pdbEntry, sizeof pdbEntry, 1, fd) == 1 && fwrite(gap, 1, sizeof gap, fd) == 2;
}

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
    if (buff[0] == '\0') {
        return;
    }
    char *ptr = nullptr;
    (void)strtod(buff, &ptr); // only where the number ends matters
    char *numberEnd = ptr;
    while (*ptr == ' ') {
        ptr++;
    }
    char *eptr = ptr;
    while (*eptr != ' ' && *eptr != '\0') {
        eptr++;
    }
    *(eptr == ptr ? numberEnd : eptr) = '\0';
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
    char block[64 * 1024];
};

static bool flushRecord(RecordOut *out, ConvertResult *result) {
    if (out->used > 0 && fwrite(out->block, 1, out->used, out->file) != out->used) {
        result->status = convertWriteError;
        return false;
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

// The record text of the model file, piece by piece; stops at the first
// failure, which result then holds.
static void convertLines(TextFile *inFile, RecordOut *out, ConvertResult *result) {
    char buff[lineCapacity + 1];
    const char *line = nullptr;
    size_t len = 0;

    result->status = readModelLine(inFile, buff, &line, &len);
    if (result->status == convertDone && len == 0) {
        result->status = convertEmpty;
    }
    if (result->status != convertDone) {
        return;
    }
    // The header is cut where it is compacted; whether it ended in an LF
    // makes no difference once the cut is made.
    memmove(buff, line, len);
    buff[compactLine(buff, len, buff)] = '\0';
    cutHeader(buff);
    if (!emit(out, buff, strlen(buff), result)) {
        return;
    }

    // The coefficient lines, up to the first line that begins with '9'.
    while (!textEof(inFile)) {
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
            break;
        }
        char *room = recordRoom(out, len + 1, result);
        if (room == nullptr) {
            return;
        }
        size_t compacted = compactLine(line, len, room);
        if (compacted > 0 && line[len - 1] != '\n') {
            room[compacted++] = ' '; // a last line without LF reads as if it had one
        }
        recordAdd(out, compacted, result);
    }

    // The terminator line ends the record exactly as read.
    if (result->terminated) {
        emit(out, line, len, result);
    }
}

ConvertResult convert(TextFile *inFile, FILE *outFile) {
    ConvertResult result = {convertDone, 1, 0, false};
    RecordOut out;
    out.file = outFile;
    out.used = 0;
    convertLines(inFile, &out, &result);
    if (result.status != convertWriteError) {
        flushRecord(&out, &result); // changes the status only when it fails
    }
    return result;
}

#ifndef ORVMODEL_NO_MAIN

// The longest line accepted at the prompt, and the longest model name.
const size_t typedMax = 19;
const size_t modelNameMax = 15;

// Every run ends here; a console window of the program's own stays open
// until the user has read it.
static int endRun(int status) {
    holdConsoleWindow();
    return status;
}

// Reports why convert failed, naming the file at fault.
static void reportConvertFailure(const ConvertResult *result, const char *modelFileName,
                                 const char *pdbFileName) {
    switch (result->status) {
    case convertEmpty:
        fprintf(stderr, "Error: %s is empty\n", modelFileName);
        break;
    case convertLineTooLong:
        fprintf(stderr, "Error: %s line %lu is longer than %lu characters\n", modelFileName,
                result->line, static_cast<unsigned long>(lineCapacity - 1));
        break;
    case convertNulByte:
        fprintf(stderr, "Error: %s line %lu contains a NUL byte\n", modelFileName, result->line);
        break;
    case convertReadError:
        fprintf(stderr, "Error: could not read %s\n", modelFileName);
        break;
    case convertWriteError:
    case convertDone:
        fprintf(stderr, "Error: could not write %s\n", pdbFileName);
        break;
    }
}

int main() {
    const char dbType[5] = "data";
    const char creatorID[5] = "OrVd";
    const int16_t thisVersion = 12;
    char typedLine[typedMax + 2]; // room to see that a line is too long
    char modelFileName[20];
    char posModelName[17];
    char pdbFileName[20];

    printf("Create Model DataBase for Palm OS Orvendel Application\n"
           "For Versions 1.3 and greater.\n");
    printf("Available Model Files:\n");
    displayCofFiles();
    printf("Enter the name of the GeoMagnetic Model File\n"
           "Model Name case is same as File Name: [.cof]: ");
    fflush(stdout);

    // The typed line, read in text mode one byte at a time, so that nothing
    // after it is taken from standard input.
    TextFile console;
    textOpen(&console, stdin, 1);
    size_t len = textReadLine(&console, typedLine, sizeof typedLine);
    if (len == 0) {
        fprintf(stderr, "Error: no model file name was typed\n");
        return endRun(1);
    }
    if (typedLine[len - 1] == '\n') {
        typedLine[--len] = '\0';
    } else if (!textEof(&console)) {
        len = sizeof typedLine; // the line goes on past the buffer
    }
    if (len > typedMax) {
        fprintf(stderr, "Error: the name typed is longer than %lu characters\n",
                static_cast<unsigned long>(typedMax));
        return endRun(1);
    }
    if (memchr(typedLine, '\0', len) != nullptr) {
        fprintf(stderr, "Error: the name typed contains a NUL byte\n");
        return endRun(1);
    }

    // A name without '.' is a model file name without its ".cof"; the model
    // name is the typed name up to its first '.', wherever that stands.
    strcpy(modelFileName, typedLine);
    const char *dot = strchr(modelFileName, '.');
    if (dot == nullptr) {
        if (len > modelNameMax) {
            fprintf(stderr, "Error: a name without '.' is longer than %lu characters\n",
                    static_cast<unsigned long>(modelNameMax));
            return endRun(1);
        }
        strcat(modelFileName, ".cof");
        dot = strchr(modelFileName, '.');
    }
    size_t modelNameLen = static_cast<size_t>(dot - modelFileName);
    if (modelNameLen > modelNameMax) {
        fprintf(stderr, "Error: the model name is longer than %lu characters\n",
                static_cast<unsigned long>(modelNameMax));
        return endRun(1);
    }
    memcpy(posModelName, modelFileName, modelNameLen);
    posModelName[modelNameLen] = '\0';
    memcpy(pdbFileName, posModelName, modelNameLen);
    memcpy(pdbFileName + modelNameLen, ".pdb", sizeof ".pdb");

    FILE *inFile = fopen(modelFileName, "rb");
    if (inFile == nullptr) {
        fprintf(stderr, "Error: could not find %s\n", modelFileName);
        return endRun(1);
    }
    if (isSameFile(inFile, pdbFileName)) {
        fprintf(stderr, "Error: the database file %s would overwrite the model file\n",
                pdbFileName);
        fclose(inFile);
        return endRun(1);
    }
    FILE *outFile = fopen(pdbFileName, "wb");
    if (outFile == nullptr) {
        fprintf(stderr, "Error: could not create %s\n", pdbFileName);
        fclose(inFile);
        return endRun(1);
    }
    // The record goes out in blocks of its own; the stream's buffer would
    // only split each of them into two writes. Without the setting the
    // result is the same, so a refusal does not matter.
    (void)setvbuf(outFile, nullptr, _IONBF, 0);

    TextFile model;
    textOpen(&model, inFile, textBufferSize);
    ConvertResult result = {convertWriteError, 0, 0, false};
    if (writeHeader(outFile, posModelName, thisVersion, dbType, creatorID)) {
        result = convert(&model, outFile);
    }
    if (fclose(inFile) != 0 && result.status == convertDone) {
        result.status = convertReadError;
    }
    if (fclose(outFile) != 0 && result.status == convertDone) {
        result.status = convertWriteError;
    }
    if (result.status != convertDone) {
        reportConvertFailure(&result, modelFileName, pdbFileName);
        // A database file that is not whole must not be installed.
        if (remove(pdbFileName) != 0) {
            fprintf(stderr, "Error: could not remove the incomplete %s\n", pdbFileName);
        }
        return endRun(1);
    }

    if (!result.terminated) {
        fprintf(stderr, "Warning: %s has no terminator line\n", modelFileName);
    }
    if (result.recordSize > pdbMaxRecordSize) {
        fprintf(stderr, "Warning: the record is %llu bytes long; the handheld holds at most %lu\n",
                result.recordSize, pdbMaxRecordSize);
    }
    printf("\n%s model is now ready to be loaded into your Palm OS.\n", posModelName);
    printf("Use your Palm Desktop to install %s.\n", pdbFileName);
    if (fflush(stdout) != 0 || ferror(stdout)) {
        fprintf(stderr, "Error: could not write to standard output\n");
        return endRun(1);
    }
    return endRun(0);
}

#endif
