// orvmodel: asks for a geomagnetic model file (".cof"), or takes model files
// from its command line, and writes each as a one-record Palm OS database
// file (".pdb") for the Orvendel handheld application.
//
// Exit status: 0 when every database file was written, 1 on any failure, 2
// for an unknown option. A database file is written whole or not at all: a
// conversion that fails leaves no file of its own behind and changes none
// that was there.
#include "orvmodel.h"
#include "info.h"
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
        // A control character in a name could move the cursor, recolour the
        // terminal or fake a line of the listing: it is shown as '?'.
        for (char *c = directory_data.name; *c != '\0'; c++) {
            if ((*c >= 0x01 && *c <= 0x1F) || *c == 0x7F) {
                *c = '?';
            }
        }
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
static void convertLines(TextFile *inFile, RecordOut *out, ModelCheck *check,
                         ConvertResult *result) {
    char buff[lineCapacity + 1];
    const char *line = nullptr;
    size_t len = 0;

    // The header is the first line that is not blank, cut where it is
    // compacted; whether it ended in an LF makes no difference once the
    // cut is made. A file of blank lines alone is as good as empty.
    result->line = 0;
    for (;;) {
        result->status = readModelLine(inFile, buff, &line, &len);
        if (result->status == convertDone && len == 0) {
            result->status = convertEmpty;
            if (result->line == 0) {
                result->line = 1; // an empty file: its first line is missing
            }
            return;
        }
        result->line++;
        if (result->status != convertDone) {
            return;
        }
        memmove(buff, line, len);
        size_t compacted = compactLine(buff, len, buff);
        if (compacted > 0) {
            buff[compacted] = '\0';
            if (check != nullptr) {
                checkHeaderLine(check, buff, compacted, result->line);
            }
            break;
        }
        if (textEof(inFile)) {
            result->status = convertEmpty;
            return;
        }
    }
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
            if (check != nullptr) {
                checkTerminator(check, result->line);
            }
            break;
        }
        if (check != nullptr) {
            checkCoefficientLine(check, line, len, result->line);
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

ConvertResult convert(TextFile *inFile, FILE *outFile, ModelCheck *check) {
    ConvertResult result = {convertDone, 1, 0, false};
    RecordOut out;
    out.file = outFile;
    out.used = 0;
    convertLines(inFile, &out, check, &result);
    if (result.status != convertWriteError) {
        flushRecord(&out, &result); // changes the status only when it fails
    }
    return result;
}

#ifndef ORVMODEL_NO_MAIN

// The longest line accepted at the prompt, and the longest model name.
const size_t typedMax = 19;
const size_t modelNameMax = 15;

// The names of one conversion: the model file as it is opened, the model
// name (which names the database inside the file) and the database file.
struct ModelFiles {
    char modelFileName[pathCapacity];
    char posModelName[modelNameMax + 2];
    char pdbFileName[pathCapacity];
};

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
        fprintf(stderr, "Error: %s line %llu is longer than %lu characters\n", modelFileName,
                result->line, static_cast<unsigned long>(lineCapacity - 1));
        break;
    case convertNulByte:
        fprintf(stderr, "Error: %s line %llu contains a NUL byte\n", modelFileName, result->line);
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

// The names of the dialogue, from the line typed: a name without '.' gets
// ".cof"; the model name is the typed name up to its first '.', wherever
// that stands, and the database file is the model name with ".pdb".
static bool namesFromTypedLine(const char *typedLine, size_t len, ModelFiles *files) {
    strcpy(files->modelFileName, typedLine);
    const char *dot = strchr(files->modelFileName, '.');
    if (dot == nullptr) {
        if (len > modelNameMax) {
            fprintf(stderr, "Error: a name without '.' is longer than %lu characters\n",
                    static_cast<unsigned long>(modelNameMax));
            return false;
        }
        strcat(files->modelFileName, ".cof");
        dot = strchr(files->modelFileName, '.');
    }
    size_t modelNameLen = static_cast<size_t>(dot - files->modelFileName);
    if (modelNameLen > modelNameMax) {
        fprintf(stderr, "Error: the model name is longer than %lu characters\n",
                static_cast<unsigned long>(modelNameMax));
        return false;
    }
    memcpy(files->posModelName, files->modelFileName, modelNameLen);
    files->posModelName[modelNameLen] = '\0';
    memcpy(files->pdbFileName, files->posModelName, modelNameLen);
    memcpy(files->pdbFileName + modelNameLen, ".pdb", sizeof ".pdb");
    return true;
}

// The names of a model file given on the command line: ".cof" is appended
// only when its base name holds no '.'; the model name is the base name up
// to its first '.', and the database file is written in the model file's
// own folder.
static bool namesFromArgument(const char *arg, ModelFiles *files) {
    const char *base = baseName(arg);
    size_t folderLen = static_cast<size_t>(base - arg);
    const char *dot = strchr(base, '.');
    size_t modelNameLen = dot != nullptr ? static_cast<size_t>(dot - base) : strlen(base);
    if (modelNameLen > modelNameMax) {
        fprintf(stderr, "Error: the model name of %s is longer than %lu characters\n", arg,
                static_cast<unsigned long>(modelNameMax));
        return false;
    }
    int n = snprintf(files->modelFileName, sizeof files->modelFileName, "%s%s", arg,
                     dot == nullptr ? ".cof" : "");
    int m = snprintf(files->pdbFileName, sizeof files->pdbFileName, "%.*s%.*s.pdb",
                     static_cast<int>(folderLen), arg, static_cast<int>(modelNameLen), base);
    if (n < 0 || m < 0 || static_cast<size_t>(n) >= sizeof files->modelFileName ||
        static_cast<size_t>(m) >= sizeof files->pdbFileName) {
        fprintf(stderr, "Error: the path %s is longer than %lu characters\n", arg,
                static_cast<unsigned long>(pathCapacity - 6));
        return false;
    }
    memcpy(files->posModelName, base, modelNameLen);
    files->posModelName[modelNameLen] = '\0';
    return true;
}

// Opens the model file, refusing UTF-16 text and a database file that
// would overwrite it; the reader then stands past a UTF-8 byte order mark.
static FILE *openModel(const ModelFiles *files, TextFile *model) {
    OpenStatus opened = openMissing;
    char matches[1024];
    FILE *inFile = openModelFile(files->modelFileName, &opened, matches, sizeof matches);
    if (opened == openAmbiguous) {
        fprintf(stderr, "Error: %s matches more than one file: %s\n", files->modelFileName,
                matches);
        return nullptr;
    }
    if (inFile == nullptr) {
        fprintf(stderr, "Error: could not find %s\n", files->modelFileName);
        return nullptr;
    }
    if (isSameFile(inFile, files->pdbFileName)) {
        fprintf(stderr, "Error: the database file %s would overwrite the model file\n",
                files->pdbFileName);
        fclose(inFile);
        return nullptr;
    }
    textOpen(model, inFile, textBufferSize);
    if (textByteOrderMark(model) == textUtf16) {
        fprintf(stderr, "Error: %s is UTF-16 text; save it as ANSI or UTF-8 text\n",
                files->modelFileName);
        fclose(inFile);
        return nullptr;
    }
    return inFile;
}

// Writes the database file of one model file: whole, or not at all. It is
// written to a temporary file beside the file it replaces, which takes its
// place only once it is whole and closed; an existing database file stays
// as it was until then. True when the database file is in place.
static bool writeDatabase(const ModelFiles *files, ConvertResult *result, ModelCheck *check) {
    const char dbType[5] = "data";
    const char creatorID[5] = "OrVd";
    const int16_t thisVersion = 12;

    static TextFile model; // 64 KiB: kept off the stack
    FILE *inFile = openModel(files, &model);
    if (inFile == nullptr) {
        return false;
    }
    char target[pathCapacity];
    char tempName[pathCapacity + 32];
    FILE *outFile = nullptr;
    if (resolveLinks(files->pdbFileName, target, sizeof target)) {
        outFile = createTempFile(target, tempName, sizeof tempName);
    }
    if (outFile == nullptr) {
        fprintf(stderr, "Error: could not create %s\n", files->pdbFileName);
        fclose(inFile);
        return false;
    }
    // The record goes out in blocks of its own; the stream's buffer would
    // only split each of them into two writes. Without the setting the
    // result is the same, so a refusal does not matter.
    (void)setvbuf(outFile, nullptr, _IONBF, 0);

    *result = {convertWriteError, 0, 0, false};
    if (writeHeader(outFile, files->posModelName, thisVersion, dbType, creatorID)) {
        *result = convert(&model, outFile, check);
    }
    if (fclose(inFile) != 0 && result->status == convertDone) {
        result->status = convertReadError;
    }
    if (fclose(outFile) != 0 && result->status == convertDone) {
        result->status = convertWriteError;
    }
    bool placed = false;
    if (result->status != convertDone) {
        reportConvertFailure(result, files->modelFileName, files->pdbFileName);
    } else if (!replaceFile(tempName, target)) {
        fprintf(stderr, "Error: could not create %s\n", files->pdbFileName);
    } else {
        placed = true;
    }
    if (!placed && remove(tempName) != 0) {
        fprintf(stderr, "Error: could not remove the incomplete %s\n", tempName);
    }
    return placed;
}

// Converts one model file and says how it went: its warnings and the
// closing messages, or its one error. True when the database file was
// written and the messages could be.
static bool convertModelFile(const ModelFiles *files) {
    ConvertResult result;
    static ModelCheck check;
    checkStart(&check);
    if (!writeDatabase(files, &result, &check)) {
        return false;
    }
    // What the handheld would misread; the database file is written as it is.
    reportModelCheck(&check, files->modelFileName, stderr);
    if (!result.terminated) {
        fprintf(stderr, "Warning: %s has no terminator line\n", files->modelFileName);
    }
    if (result.recordSize > pdbMaxRecordSize) {
        fprintf(stderr, "Warning: the record is %llu bytes long; the handheld holds at most %lu\n",
                result.recordSize, pdbMaxRecordSize);
    }
    printf("\n%s model is now ready to be loaded into your Palm OS.\n", files->posModelName);
    printf("Use your Palm Desktop to install %s.\n", files->pdbFileName);
    if (fflush(stdout) != 0 || ferror(stdout)) {
        fprintf(stderr,
                "Error: could not write to standard output; %s was written, but its "
                "messages were lost\n",
                files->pdbFileName);
        return false;
    }
    return true;
}

// Asks for the model file's name and reads the typed line into the names.
static bool askForModelFile(ModelFiles *files) {
    printf("Available Model Files:\n");
    displayCofFiles();
    printf("Enter the name of the GeoMagnetic Model File\n"
           "Model Name case is same as File Name: [.cof]: ");
    fflush(stdout);

    // The typed line, read in text mode one byte at a time from an
    // unbuffered stream, so that nothing after it is taken from standard
    // input: a model file may be read from there next.
    (void)setvbuf(stdin, nullptr, _IONBF, 0);
    char typedLine[typedMax + 2]; // room to see that a line is too long
    static TextFile console;
    textOpen(&console, stdin, 1);
    size_t len = textReadLine(&console, typedLine, sizeof typedLine);
    if (len == 0) {
        fprintf(stderr, "Error: no model file name was typed\n");
        return false;
    }
    if (typedLine[len - 1] == '\n') {
        typedLine[--len] = '\0';
    } else if (!textEof(&console)) {
        len = sizeof typedLine; // the line goes on past the buffer
    }
    if (len > typedMax) {
        fprintf(stderr, "Error: the name typed is longer than %lu characters\n",
                static_cast<unsigned long>(typedMax));
        return false;
    }
    if (memchr(typedLine, '\0', len) != nullptr) {
        fprintf(stderr, "Error: the name typed contains a NUL byte\n");
        return false;
    }
    return namesFromTypedLine(typedLine, len, files);
}

static void printUsage() {
    printf("Usage: orvmodel\n"
           "       orvmodel [--] FILE...\n"
           "       orvmodel --info [--] FILE.pdb...\n"
           "Writes a geomagnetic model file (.cof) as a one-record Palm OS database file\n"
           "(.pdb) for the Orvendel application, version 1.3 and later.\n"
           "\n"
           "Without FILE, lists the model files of the current folder and asks for one;\n"
           "the database file is named after the name typed up to its first '.'.\n"
           "With FILEs, converts each in turn without asking: \".cof\" is added to a FILE\n"
           "whose name holds no '.', and the database file is written in the model file's\n"
           "folder, named after the file up to its first '.', with \".pdb\".\n"
           "\n"
           "  -i, --info     show what each database file FILE.pdb holds, as the handheld\n"
           "                 reads it; writes nothing (status 0 when each is a sound one)\n"
           "  -h, --help     print this help and exit (also /? on Windows)\n"
           "  -V, --version  print the version and exit\n"
           "  --             end of options: every argument after it is a FILE\n"
           "\n"
           "Exit status: 0 when every database file was written, 1 when one was not,\n"
           "2 for an unknown option.\n");
}

// --info: each database file named in turn, a blank line between; one that
// fails does not stop the rest. Nothing is written and nothing is read from
// standard input.
static int reportDatabaseFiles(int argc, char **argv, int files) {
    if (files == 0) {
        fprintf(stderr, "Error: --info needs a database file\nTry 'orvmodel --help'.\n");
        return 2;
    }
    int status = 0;
    bool shown = false;
    bool optionsEnd = false;
    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        if (!optionsEnd && strcmp(arg, "--") == 0) {
            optionsEnd = true;
        } else if (optionsEnd || (arg[0] != '-' && !isSystemHelpOption(arg))) {
            InfoResult result = reportDatabaseFile(arg, shown, stdout, stderr);
            shown = shown || result.shown;
            status = result.sound ? status : 1;
        }
    }
    if (fflush(stdout) != 0 || ferror(stdout)) {
        fprintf(stderr, "Error: could not write to standard output\n");
        return 1;
    }
    return status;
}

int main(int argc, char **argv) {
    prepareProcess();

    // Options come before "--"; every other argument is a model file.
    int files = 0;
    bool optionsEnd = false;
    bool info = false;
    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        if (optionsEnd || (arg[0] != '-' && !isSystemHelpOption(arg))) {
            files++;
        } else if (strcmp(arg, "--") == 0) {
            optionsEnd = true;
        } else if (strcmp(arg, "-h") == 0 || strcmp(arg, "--help") == 0 ||
                   isSystemHelpOption(arg)) {
            printUsage();
            return fflush(stdout) == 0 && !ferror(stdout) ? 0 : 1;
        } else if (strcmp(arg, "-i") == 0 || strcmp(arg, "--info") == 0) {
            info = true;
        } else if (strcmp(arg, "-V") == 0 || strcmp(arg, "--version") == 0) {
            printf("orvmodel %s\n", ORVMODEL_VERSION);
            return fflush(stdout) == 0 && !ferror(stdout) ? 0 : 1;
        } else {
            fprintf(stderr, "Error: unknown option %s\nTry 'orvmodel --help'.\n", arg);
            return 2;
        }
    }

    if (info) {
        return reportDatabaseFiles(argc, argv, files);
    }

    printf("Create Model DataBase for Palm OS Orvendel Application\n"
           "For Versions 1.3 and greater.\n");
    static ModelFiles names;
    if (files == 0) {
        // The dialogue: a listing, a prompt and one typed name.
        bool written = askForModelFile(&names) && convertModelFile(&names);
        return endRun(written ? 0 : 1);
    }

    // Each model file named in turn; one that fails does not stop the rest.
    int status = 0;
    optionsEnd = false;
    for (int i = 1; i < argc; i++) {
        if (!optionsEnd && strcmp(argv[i], "--") == 0) {
            optionsEnd = true; // every other option has ended the run above
        } else if (!namesFromArgument(argv[i], &names) || !convertModelFile(&names)) {
            status = 1;
        }
    }
    return endRun(status);
}

#endif
