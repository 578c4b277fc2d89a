// orvmodel: asks for a geomagnetic model file (".cof"), or takes model files
// from its command line, and writes each as a one-record Palm OS database
// file (".pdb") for the Orvendel handheld application.
//
// Its exit statuses, each with its meaning, are the enum ExitStatus
// (options.h). A database file is written whole or not at all: a conversion
// that fails leaves no file of its own behind and changes none that was
// there.
#include "charset.h"
#include "conversion.h"
#include "convertmain.h"
#include "fieldmain.h"
#include "info.h"
#include "names.h"
#include "options.h"
#include "output.h"
#include "platform.h"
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

// Asks for the model file's name and reads the typed line, its line end
// gone; nullptr, said on standard error, when no line can be taken.
static const char *askForModelFile() {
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
    // Notepad saves a mark before UTF-8 and UTF-16 text, and PowerShell's
    // "echo NAME > answer.txt" writes UTF-16.
    (void)textStreamMark(&console);
    size_t len = textReadLine(&console, typedLine, sizeof typedLine);
    if (len == 0) {
        fprintf(stderr, textError(&console) ? "Error: could not read standard input\n"
                                            : "Error: no model file name was typed\n");
        return nullptr;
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
        return nullptr;
    }
    if (memchr(typedLine, '\0', len) != nullptr) {
        fprintf(stderr, "Error: the name typed contains a NUL byte\n");
        return nullptr;
    }
    return typedLine;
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
           "       orvmodel --field LAT,LON[,HEIGHT] [--date DATE] [--] FILE...\n"
           "       orvmodel --field - [--date DATE] [--] FILE\n"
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
           "  -F, --field LAT,LON[,HEIGHT]\n"
           "                 show the field each model file or model database FILE gives\n"
           "                 at the place: degrees, south and west negative or with S or W,\n"
           "                 the height in km (0 when left out); writes nothing\n"
           "  -F -           the same at the places read from standard input, one a line:\n"
           "                 LAT LON [HEIGHT [DATE]], printed as one line of figures each\n"
           "      --date DATE\n"
           "                 the date of the field: YYYY-MM-DD or a decimal year (2027.5);\n"
           "                 today (UTC) when left out\n"
           "  -h, --help     print this help and exit (also /? on Windows)\n"
           "  -V, --version  print the version and exit\n"
           "  --             end of options: every argument after it is a FILE\n"
           "\n"
           "Exit status: 0 when every database file was written (with --info, when each\n"
           "is a sound model database; with --field, when the field was computed for each\n"
           "FILE and place), 1 when one was not, 2 for an unknown option, --info or --field\n"
           "without a FILE, or a place or date of --field that is none.\n");
}

int main(int argc, char **argv) {
    prepareProcess();
    takeArguments(&argc, &argv);
    Request request;
    readCommandLine(argc, argv, programOptions, programOptionCount, &request);
    ShownName shown; // the option at fault, as a message shows it
    switch (request.action) {
    case actionHelp:
        printUsage();
        return endPrinting();
    case actionVersion:
        printf("orvmodel %s\n", ORVMODEL_VERSION);
        return endPrinting();
    case actionUnknownOption:
        fprintf(stderr, "Error: unknown option %s\nTry 'orvmodel --help'.\n",
                shownName(request.badOption, &shown));
        return exitUsage;
    case actionMissingValue:
        fprintf(stderr, "Error: option %s needs a value\nTry 'orvmodel --help'.\n",
                shownName(request.badOption, &shown));
        return exitUsage;
    case actionExtraValue:
        fprintf(stderr, "Error: option %s takes no value\nTry 'orvmodel --help'.\n",
                shownName(request.badOption, &shown));
        return exitUsage;
    case actionConvert:
        break;
    }
    if (request.field != nullptr) {
        // Nothing is written; standard input is read for "--field -" alone.
        return fieldOfFiles(&request);
    }
    if (request.date != nullptr) {
        fprintf(stderr, "Error: --date is the date of --field\nTry 'orvmodel --help'.\n");
        return exitUsage;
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
    const RunNotes none = {nullptr, nullptr};
    const char *typedLine = askForModelFile();
    bool written = false;
    bool done = typedLine != nullptr &&
                convertAndTell(typedLine, namedByTypedLine, &none, &names, &written);
    return endRun(done ? exitDone : exitFailed);
}
