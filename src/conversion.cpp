// The conversion of one model file into its database file: its names, its
// refusals in one order, the write whole or not at all, and its warnings.
#include "conversion.h"

#include "charset.h"
#include "modelcheck.h"
#include "modelfile.h"
#include "names.h"
#include "pdb.h"
#include "platform.h"
#include "record.h"
#include "textfile.h"

#include <cstring>

// Opens the model file, refusing one that is not found, matches several or
// cannot be opened; then an empty model name, a database file that would
// overwrite the model file, and UTF-16 and UTF-32 text. The reader then
// stands past a UTF-8 byte order mark.
static FILE *openModel(const ModelFiles *files, TextFile *model, FILE *err) {
    FILE *inFile = findModelFile(files->modelFileName, err);
    if (inFile == nullptr) {
        return nullptr;
    }
    if (modelNameIsEmpty(files)) {
        ShownName shown;
        fprintf(err, "Error: the model name of %s is empty\n",
                shownName(files->modelFileName, &shown));
        fclose(inFile);
        return nullptr;
    }
    if (isSameFile(inFile, files->pdbFileName)) {
        ShownName pdb;
        fprintf(err, "Error: the database file %s would overwrite the model file\n",
                shownName(files->pdbFileName, &pdb));
        fclose(inFile);
        return nullptr;
    }
    return startModelText(model, inFile, files->modelFileName, err) ? inFile : nullptr;
}

// Writes the database file of the model file open on inFile, read through
// model: whole, or not at all. It is written to a temporary file beside the
// file it replaces, which takes its place only once it is whole, on the
// disk and closed; an existing database file stays as it was until then,
// and keeps its permissions. Closes inFile. True when the database file is
// in place and on the disk.
static bool writeDatabase(const ModelFiles *files, FILE *inFile, TextFile *model,
                          ConvertResult *result, ModelCheck *check, FILE *err) {
    char target[pathCapacity];
    char tempName[pathCapacity];
    FILE *outFile = nullptr;
    if (resolveLinks(files->pdbFileName, target, sizeof target)) {
        outFile = createTempFile(target, tempName, sizeof tempName);
    }
    ShownName shown;
    const char *pdbFileName = shownName(files->pdbFileName, &shown);
    if (outFile == nullptr) {
        fprintf(err, "Error: could not create %s: %s\n", pdbFileName, failureReason());
        fclose(inFile);
        return false;
    }
    // The record goes out in blocks of its own; the stream's buffer would
    // only split each of them into two writes. Without the setting the
    // result is the same, so a refusal does not matter.
    (void)setvbuf(outFile, nullptr, _IONBF, 0);

    *result = {convertWriteError, 0, 0, false};
    if (writeHeader(outFile, files->posModelName, pdbModelVersion, pdbModelType, pdbModelCreator)) {
        *result = convert(model, outFile, check);
    }
    if (fclose(inFile) != 0 && result->status == convertDone) {
        result->status = convertReadError;
    }
    if (result->status == convertDone && !syncFile(outFile)) {
        result->status = convertWriteError;
    }
    if (!closeFile(outFile) && result->status == convertDone) {
        result->status = convertWriteError;
    }
    // The folder is opened before the file takes its name there, so that a
    // folder that cannot be opened changes nothing.
    bool placed = false;
    FolderHandle folder = {-1};
    if (result->status == convertDone && !openFolder(target, &folder)) {
        result->status = convertWriteError;
    }
    if (result->status != convertDone) {
        reportConvertFailure(result, files->modelFileName, files->pdbFileName, err);
    } else if (!replaceFile(tempName, target)) {
        fprintf(err, "Error: could not create %s: %s\n", pdbFileName, failureReason());
    } else {
        placed = true;
    }
    if (!placed) {
        closeFolder(&folder);
        if (!removeTempFile(tempName)) {
            ShownName temp;
            fprintf(err, "Error: could not remove the incomplete %s\n", shownName(tempName, &temp));
        }
        return false;
    }
    // The new name on the disk too: until then a crash could bring back the
    // earlier file, or no file at all.
    if (!syncFolder(&folder)) {
        fprintf(err, "Error: could not write %s\n", pdbFileName);
        releaseInterruptions();
        return false;
    }
    return true;
}

// The refusals, in their order; the first that applies is said, and
// nothing is written:
//  1. the names cannot be made of name (names.cpp: a stream's name, a model
//     name the handheld cannot show or too long, a path too long);
//  2. the database file is one written before in the run;
//  3. the database file is another model file of the run;
//  4. the model file is not found, matches several files or cannot be
//     opened;
//  5. the model name is empty;
//  6. the database file is the model file itself;
//  7. the model file is UTF-16 or UTF-32 text;
//  8. the database file is not a regular file (a device, a FIFO, a socket);
//  9. the temporary file cannot be made beside the database file.
// Then the write, whose failures (the model file empty, a line too long, a
// NUL byte, a read, a write or the disk failing) leave an earlier database
// file as it was. A new rule that changes the database file's path belongs
// with the names, before 2: the rules after it look at the path it makes.
bool convertModelFile(const char *name, NamedBy namedBy, const RunNotes *notes, ModelFiles *files,
                      FILE *err) {
    bool named = namedBy == namedByTypedLine
                     ? namesFromTypedLine(name, strlen(name), files, err)
                     : namesFromArgument(name, files, err, namedBy == namedByMatch);
    if (!named || (notes->written != nullptr && writtenBefore(files, notes->written, err)) ||
        (notes->models != nullptr && overwritesModelFile(files, notes->models, err))) {
        return false;
    }
    static TextFile model; // 64 KiB: kept off the stack
    FILE *inFile = openModel(files, &model, err);
    if (inFile == nullptr) {
        return false;
    }
    // A device, a FIFO or a socket is never replaced by a file.
    if (isSpecialFile(files->pdbFileName)) {
        ShownName pdb;
        fprintf(err, "Error: the database file %s is not a regular file\n",
                shownName(files->pdbFileName, &pdb));
        fclose(inFile);
        return false;
    }
    static ModelCheck check;
    checkStart(&check);
    ConvertResult result;
    if (!writeDatabase(files, inFile, &model, &result, &check, err)) {
        return false;
    }
    // What the handheld would misread; the database file is written as it is.
    ShownName shown;
    reportModelCheck(&check, shownName(files->modelFileName, &shown), err);
    if (!result.terminated) {
        fprintf(err, "Warning: %s has no terminator line\n", shown.text);
    }
    if (result.recordSize > pdbMaxRecordSize) {
        fprintf(err, "Warning: the record is %llu bytes long; the handheld holds at most %lu\n",
                result.recordSize, pdbMaxRecordSize);
    }
    return true;
}
