// The front end of --field; see fieldmain.h.
#include "fieldmain.h"

#include "charset.h"
#include "field.h"
#include "fieldfile.h"
#include "fieldinput.h"
#include "fieldreport.h"
#include "output.h"
#include "platform.h"
#include "textfile.h"

#include <cstdio>
#include <cstring>

namespace {

// The model of --field, read from one file at a time (some 290 KB: kept off
// the stack).
FieldModel fieldModel;

// The field at the places read from standard input, one a line, each
// printed as a line of figures; a line that cannot be read is said, and
// the rest are still computed. Standard output that fails (a full disk, a
// pipe its reader has closed) ends the reading at once: nobody sees what
// would follow, and input without end would be read for ever. True when
// every line could be read.
bool fieldAtPlacesTyped(double year) {
    static TextFile input; // 64 KiB: kept off the stack
    textOpen(&input, stdin, textBufferSize);
    (void)textStreamMark(&input);
    char buff[256];
    bool allRead = true;
    unsigned long long lineNo = 0;
    for (;;) {
        size_t len = 0;
        const char *line = textNextLine(&input, buff, sizeof buff, &len);
        if (len == 0) {
            break;
        }
        lineNo++;
        char why[inputWhySize];
        FieldPlace place;
        PlaceLine read = placeLineBad;
        if (line[len - 1] != '\n' && !textEof(&input)) {
            // The rest of a line too long to be a place goes with it.
            while (len > 0 && line[len - 1] != '\n') {
                line = textNextLine(&input, buff, sizeof buff, &len);
            }
            snprintf(why, sizeof why, "the line is longer than %lu characters",
                     static_cast<unsigned long>(sizeof buff - 2));
        } else {
            read = readPlaceLine(line, len, year, &place, why);
        }
        if (read == placeLineEmpty) {
            continue;
        }
        if (read == placeLineBad) {
            fprintf(stderr, "Error: standard input line %llu: %s\n", lineNo, why);
            allRead = false;
            continue;
        }
        FieldValues values;
        computeField(&fieldModel, &place, &values);
        char where[48];
        snprintf(where, sizeof where, "standard input line %llu", lineNo);
        warnField(stderr, where, &fieldModel, &place, &values);
        printFieldLine(stdout, &place, &values);
        if (ferror(stdout)) {
            return allRead; // the caller says that the output was lost
        }
    }
    if (textError(&input)) {
        fprintf(stderr, "Error: could not read standard input\n");
        allRead = false;
    }
    return allRead;
}

} // namespace

ExitStatus fieldOfFiles(const Request *request) {
    const char *tryHelp = "Try 'orvmodel --help'.\n";
    char why[inputWhySize];
    bool many = strcmp(request->field, "-") == 0;
    FieldPlace place = {0, 0, 0, 0};
    if (!many && !readPlace(request->field, &place, why)) {
        fprintf(stderr, "Error: --field: %s\n%s", why, tryHelp);
        return exitUsage;
    }
    place.year = yearOfClock(readClock());
    if (request->date != nullptr && !readDate(request->date, &place.year, why)) {
        fprintf(stderr, "Error: --date: %s\n%s", why, tryHelp);
        return exitUsage;
    }
    if (request->info) {
        fprintf(stderr, "Error: --field and --info cannot be used together\n%s", tryHelp);
        return exitUsage;
    }
    if (request->fileCount == 0) {
        fprintf(stderr, "Error: --field needs a model file or a database file\n%s", tryHelp);
        return exitUsage;
    }
    if (many && request->fileCount > 1) {
        fprintf(stderr, "Error: --field - takes one model file: standard input is read once\n%s",
                tryHelp);
        return exitUsage;
    }
    if (many) {
        if (!readFieldFile(request->files[0], &fieldModel, stderr)) {
            return exitFailed;
        }
        bool allRead = fieldAtPlacesTyped(place.year);
        if (!outputWritten()) {
            fprintf(stderr, "Error: could not write to standard output\n");
            return exitFailed;
        }
        return allRead ? exitDone : exitFailed;
    }
    ExitStatus status = exitDone;
    bool shown = false;
    for (int i = 0; i < request->fileCount; i++) {
        ArgumentFiles named;
        if (!expandArgument(request->files[i], &named)) {
            ShownName shown;
            fprintf(stderr, "Error: could not find %s\n", shownName(request->files[i], &shown));
            status = exitFailed;
        }
        for (const char *path; (path = nextArgumentFile(&named)) != nullptr;) {
            if (!readFieldFile(path, &fieldModel, stderr)) {
                status = exitFailed;
                continue;
            }
            FieldValues values;
            computeField(&fieldModel, &place, &values);
            ShownName name;
            fflush(stdout);
            warnField(stderr, shownName(path, &name), &fieldModel, &place, &values);
            if (shown) {
                printf("\n");
            }
            printFieldReport(stdout, name.text, &fieldModel, &place, &values);
            shown = true;
        }
    }
    if (!outputWritten()) {
        fprintf(stderr, "Error: could not write to standard output\n");
        return exitFailed;
    }
    return status;
}
