// orvmodel: asks for a geomagnetic model file (".cof"), or takes model files
// from its command line, and writes each as a one-record Palm OS database
// file (".pdb") for the Orvendel handheld application.
//
// Its exit statuses, each with its meaning, are the enum ExitStatus
// (options.h). A database file is written whole or not at all: a conversion
// that fails leaves no file of its own behind and changes none that was
// there.
#include "charset.h"
#include "info.h"
#include "modelcheck.h"
#include "names.h"
#include "options.h"
#include "pdb.h"
#include "platform.h"
#include "record.h"
#include "textfile.h"

#include <cstdlib>
#include <cstring>

// Lists the model files of the current directory on standard output.
static void displayCofFiles() {
    int count = 0;
    FindHandle search;
    FindData directory_data;
    const char pattern[] = "*.cof";
    int end_of_directory = findFirst(pattern, &search, &directory_data);
    bool searching = end_of_directory == 0;
    while (end_of_directory == 0) {
        showableName(directory_data.name);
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

// Every run ends here; a console window of the program's own stays open
// until the user has read it.
static ExitStatus endRun(ExitStatus status) {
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
    // Never reached: only a failure is reported. It stands here so that the
    // switch names every status, and a new one left out is a warning.
    case convertDone:
        fprintf(stderr, "Error: could not write %s\n", pdbFileName);
        break;
    }
}

// Opens the model file, refusing UTF-16 and UTF-32 text and a database file
// that would overwrite it; the reader then stands past a UTF-8 byte order
// mark.
static FILE *openModel(const ModelFiles *files, TextFile *model) {
    OpenStatus opened = openMissing;
    char matches[1024];
    FILE *inFile = openModelFile(files->modelFileName, &opened, matches, sizeof matches);
    if (opened == openAmbiguous) {
        fprintf(stderr, "Error: %s matches more than one file: %s\n", files->modelFileName,
                matches);
        return nullptr;
    }
    if (opened == openRefused) {
        fprintf(stderr, "Error: could not open %s: %s\n", files->modelFileName, failureReason());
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
    TextEncoding encoding = textByteOrderMark(model);
    if (encoding == textUtf16 || encoding == textUtf32) {
        fprintf(stderr, "Error: %s is %s text; save it as ANSI or UTF-8 text\n",
                files->modelFileName, encoding == textUtf16 ? "UTF-16" : "UTF-32");
        fclose(inFile);
        return nullptr;
    }
    return inFile;
}

// Writes the database file of one model file: whole, or not at all. It is
// written to a temporary file beside the file it replaces, which takes its
// place only once it is whole, on the disk and closed; an existing database
// file stays as it was until then, and keeps its permissions. True when the
// database file is in place and on the disk.
static bool writeDatabase(const ModelFiles *files, ConvertResult *result, ModelCheck *check) {
    static TextFile model; // 64 KiB: kept off the stack
    FILE *inFile = openModel(files, &model);
    if (inFile == nullptr) {
        return false;
    }
    // A device, a FIFO or a socket is never replaced by a file.
    if (isSpecialFile(files->pdbFileName)) {
        fprintf(stderr, "Error: the database file %s is not a regular file\n", files->pdbFileName);
        fclose(inFile);
        return false;
    }
    char target[pathCapacity];
    char tempName[pathCapacity];
    FILE *outFile = nullptr;
    if (resolveLinks(files->pdbFileName, target, sizeof target)) {
        outFile = createTempFile(target, tempName, sizeof tempName);
    }
    if (outFile == nullptr) {
        fprintf(stderr, "Error: could not create %s: %s\n", files->pdbFileName, failureReason());
        fclose(inFile);
        return false;
    }
    // The record goes out in blocks of its own; the stream's buffer would
    // only split each of them into two writes. Without the setting the
    // result is the same, so a refusal does not matter.
    (void)setvbuf(outFile, nullptr, _IONBF, 0);

    *result = {convertWriteError, 0, 0, false};
    if (writeHeader(outFile, files->posModelName, pdbModelVersion, pdbModelType, pdbModelCreator)) {
        *result = convert(&model, outFile, check);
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
        reportConvertFailure(result, files->modelFileName, files->pdbFileName);
    } else if (!replaceFile(tempName, target)) {
        fprintf(stderr, "Error: could not create %s: %s\n", files->pdbFileName, failureReason());
    } else {
        placed = true;
    }
    if (!placed) {
        closeFolder(&folder);
        if (!removeTempFile(tempName)) {
            fprintf(stderr, "Error: could not remove the incomplete %s\n", tempName);
        }
        return false;
    }
    // The new name on the disk too: until then a crash could bring back the
    // earlier file, or no file at all.
    if (!syncFolder(&folder)) {
        fprintf(stderr, "Error: could not write %s\n", files->pdbFileName);
        releaseInterruptions();
        return false;
    }
    return true;
}

// True when everything printed so far has reached standard output.
static bool outputWritten() {
    return fflush(stdout) == 0 && !ferror(stdout);
}

// Standard output lost once (a full disk, a pipe closed early) stays lost:
// that is said once, and the files that follow are still converted.
static bool outputLost = false;

// Converts one model file and says how it went: its warnings and the
// closing messages, or its one error. True when the database file was
// written and the messages could be; *written tells the first alone.
static bool convertModelFile(const ModelFiles *files, bool *written) {
    ConvertResult result;
    static ModelCheck check;
    checkStart(&check);
    *written = false;
    if (modelNameIsEmpty(files) || !writeDatabase(files, &result, &check)) {
        return false;
    }
    *written = true;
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
    bool shown = outputWritten();
    if (!shown && !outputLost) {
        fprintf(stderr,
                "Error: could not write to standard output; %s was written, but its "
                "messages were lost\n",
                files->pdbFileName);
        outputLost = true;
    }
    // All is said: an interruption held since the file took its place may
    // end the run now.
    releaseInterruptions();
    return shown;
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
    static char typedLine[pathCapacity + 2]; // room to see that a line is too long
    static TextFile console;
    textOpen(&console, typedInput(), 1);
    size_t len = textReadLine(&console, typedLine, sizeof typedLine);
    if (len == 0) {
        fprintf(stderr, "Error: no model file name was typed\n");
        return false;
    }
    if (typedLine[len - 1] == '\n') {
        typedLine[--len] = '\0';
    } else if (!textEof(&console)) {
        // The rest of the line goes too, up to its line end and no further,
        // so that it is not taken for what is typed next; but no more than
        // a megabyte of it, so that input without line ends (/dev/zero) is
        // not read for ever.
        char rest[64];
        size_t n = 0;
        for (size_t taken = 0; taken < 1024 * 1024; taken += n) {
            n = textReadLine(&console, rest, sizeof rest);
            if (n == 0 || rest[n - 1] == '\n') {
                break;
            }
        }
        fprintf(stderr, "Error: the line typed is longer than %lu characters\n",
                static_cast<unsigned long>(pathCapacity));
        return false;
    }
    if (memchr(typedLine, '\0', len) != nullptr) {
        fprintf(stderr, "Error: the name typed contains a NUL byte\n");
        return false;
    }
    return namesFromTypedLine(typedLine, len, files);
}

// The end of a run that only prints (the help, the version).
static ExitStatus endPrinting() {
    if (outputWritten()) {
        return exitDone;
    }
    fprintf(stderr, "Error: could not write to standard output\n");
    return exitFailed;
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
           "Exit status: 0 when every database file was written (with --info, when each\n"
           "is a sound model database), 1 when one was not, 2 for an unknown option or\n"
           "--info without a FILE.\n");
}

// Converts each model file named in turn; one that fails does not stop the
// rest.
static ExitStatus convertNamedFiles(char *const *files, int fileCount) {
    static ModelFiles names;
    NotedFiles written = {nullptr, 0, 0};
    NotedFiles models = {nullptr, 0, 0};
    bool outOfMemory = !noteModelFiles(files, fileCount, &models);
    ExitStatus status = exitDone;
    for (int i = 0; i < fileCount && !outOfMemory; i++) {
        ArgumentFiles named;
        if (!expandArgument(files[i], &named)) {
            fprintf(stderr, "Error: could not find %s\n", files[i]);
            status = exitFailed;
        }
        for (const char *path; !outOfMemory && (path = nextArgumentFile(&named)) != nullptr;) {
            bool placed = false;
            if (!namesFromArgument(path, &names) || writtenBefore(&names, &written) ||
                overwritesModelFile(&names, &models) || !convertModelFile(&names, &placed)) {
                status = exitFailed;
            }
            outOfMemory = placed && !noteWritten(&names, &written);
        }
    }
    if (outOfMemory) {
        fprintf(stderr, "Error: out of memory\n");
        status = exitFailed;
    }
    forgetNoted(&written);
    forgetNoted(&models);
    return status;
}

int main(int argc, char **argv) {
    prepareProcess();
    takeArguments(&argc, &argv);
    Request request;
    readCommandLine(argc, argv, programOptions, programOptionCount, &request);
    switch (request.action) {
    case actionHelp:
        printUsage();
        return endPrinting();
    case actionVersion:
        printf("orvmodel %s\n", ORVMODEL_VERSION);
        return endPrinting();
    case actionUnknownOption:
        fprintf(stderr, "Error: unknown option %s\nTry 'orvmodel --help'.\n", request.badOption);
        return exitUsage;
    case actionMissingValue:
        fprintf(stderr, "Error: option %s needs a value\nTry 'orvmodel --help'.\n",
                request.badOption);
        return exitUsage;
    case actionExtraValue:
        fprintf(stderr, "Error: option %s takes no value\nTry 'orvmodel --help'.\n",
                request.badOption);
        return exitUsage;
    case actionConvert:
        break;
    }
    if (request.info) {
        // Nothing is written, and nothing is read from standard input.
        if (request.fileCount == 0) {
            fprintf(stderr, "Error: --info needs a database file\nTry 'orvmodel --help'.\n");
            return exitUsage;
        }
        bool sound = reportDatabaseFiles(request.files, request.fileCount, stdout, stderr);
        if (!outputWritten()) {
            fprintf(stderr, "Error: could not write to standard output\n");
            return exitFailed;
        }
        return sound ? exitDone : exitFailed;
    }

    printf("Create Model DataBase for Palm OS Orvendel Application\n"
           "For Versions 1.3 and greater.\n");
    if (request.fileCount > 0) {
        return endRun(convertNamedFiles(request.files, request.fileCount));
    }
    // The dialogue: a listing, a prompt and one typed name.
    static ModelFiles names;
    bool written = false;
    bool done = askForModelFile(&names) && convertModelFile(&names, &written);
    return endRun(done ? exitDone : exitFailed);
}
