// The report of --info; see info.h.
#include "info.h"

#include "charset.h"
#include "modelcheck.h"
#include "modeldatabase.h"
#include "modelyears.h"
#include "pdb.h"
#include "platform.h"
#include "recordreader.h"

#include <cstdlib>
#include <cstring>

namespace {

// Prints a whole field as the model check shows a degree: its value, or
// where that is too long to hold, its first characters as written, and
// "..." when there are more.
void printWhole(FILE *out, const RecordField *f) {
    if (!isHeld(&f->number)) {
        size_t len = f->kept < writtenNumberMax ? f->kept : writtenNumberMax;
        fprintf(out, "%.*s%s", static_cast<int>(len), f->text,
                f->len - f->dropped > writtenNumberMax ? "..." : "");
        return;
    }
    fprintf(out, "%lld", numberValue(&f->number));
}

// Prints text of the file as it may be shown on a terminal
// (showRecordText), "..." after a field that was cut.
void printShown(FILE *out, const char *text, size_t len, bool cut) {
    char shown[recordTextShownSize];
    fputs(showRecordText(text, len, cut, shown), out);
}

// A field of the record as the report shows a number: without the leading
// zeros of its whole part.
void printField(FILE *out, const RecordField *f) {
    printShown(out, f->text, f->kept, isCut(f));
}

// A field as written, leading zeros and all: the model's name.
void printWritten(FILE *out, const RecordField *f) {
    printShown(out, f->written, f->len < fieldKept ? static_cast<size_t>(f->len) : fieldKept,
               f->len > fieldKept);
}

void printCount(FILE *out, unsigned long long n) {
    char count[countTextSize];
    formatCount(n, count);
    fputs(count, out);
}

// What the header tells: the name, type and creator, whether the file is a
// model database (kind is nullptr) or not, the version and the times.
void printHeader(FILE *out, const char *path, const PDBInfo *info, const char *kind) {
    fprintf(out, "%s\n  database name   ", path);
    printShown(out, info->name, strlen(info->name), false);
    fprintf(out, "\n  type, creator   %s, %s", info->type, info->creator);
    fprintf(out, "%s\n  version         %u\n",
            kind == nullptr ? ": a model database for the Orvendel application" : "",
            static_cast<unsigned>(info->version));
    char created[pdbTimeTextSize];
    char modified[pdbTimeTextSize];
    formatPalmTime(info->creationTime, created);
    formatPalmTime(info->modificationTime, modified);
    fprintf(out, "  created         %s\n  modified        %s\n", created, modified);
}

// The end of the report on a database file of another kind.
void printOtherKind(FILE *out, const PDBInfo *info, const char *kind) {
    fprintf(out, "  records         ");
    printCount(out, info->numRecords);
    fprintf(out, "\n  kind            not a model database for the Orvendel application (%s)\n",
            kind);
}

// The record's size against what the handheld holds.
void printRecordSize(FILE *out, const PDBInfo *info) {
    fprintf(out, "  record          ");
    printCount(out, info->recordSize);
    fprintf(out, info->recordSize > pdbMaxRecordSize
                     ? " bytes, more than the handheld holds (at most "
                     : " bytes (the handheld holds at most ");
    printCount(out, pdbMaxRecordSize);
    fprintf(out, ")\n");
}

// The model's name and epoch, the record's first two fields, and the years
// the model is valid for where the epoch is a number.
void printModel(FILE *out, const RecordReading *r) {
    fprintf(out, "  model           ");
    if (r->fields == 0) {
        fprintf(out, "none");
    } else {
        if (r->fields > 1) {
            printWritten(out, &r->name);
        } else {
            fprintf(out, "no name");
        }
        fprintf(out, ", epoch ");
        printField(out, &r->epoch);
    }
    fprintf(out, "\n");
    if (r->fields > 0 && isNumber(&r->epoch.number) && !isCut(&r->epoch)) {
        char epoch[fieldKept + 1];
        memcpy(epoch, r->epoch.text, r->epoch.kept);
        epoch[r->epoch.kept] = '\0';
        printModelYears(out, strtod(epoch, nullptr));
    }
}

// The coefficient sets: how many, the range of their degrees, whether they
// come in order.
void printCoefficients(FILE *out, const RecordReading *r) {
    fprintf(out, "  coefficients    ");
    if (r->sets == 0) {
        fprintf(out, "none\n");
        return;
    }
    bool cutSet = r->lastSetFields < coefficientFields;
    unsigned long long whole = r->sets - (cutSet ? 1 : 0);
    printCount(out, whole);
    fprintf(out, whole == 1 ? " set of six fields" : " sets of six fields");
    if (cutSet) {
        fprintf(out, ", then %d field%s", r->lastSetFields, r->lastSetFields == 1 ? "" : "s");
    }
    if (r->haveDegree) {
        bool one = compareWhole(&r->lowDegree, &r->highDegree) == 0;
        fprintf(out, one ? ", degree " : ", degrees ");
        printWhole(out, &r->lowDegree);
        if (!one) {
            fprintf(out, " to ");
            printWhole(out, &r->highDegree);
        }
    }
    bool inOrder =
        r->check.faults[faultSequence].count == 0 && r->check.faults[faultDegreeOrder].count == 0;
    fprintf(out, inOrder ? ", in order\n" : ", out of order\n");
}

} // namespace

InfoResult reportDatabaseFile(const char *path, bool separate, FILE *out, FILE *err) {
    // Found as a conversion finds its model file: where no file has the name
    // as written, the one whose name differs from it in letter case alone.
    OpenStatus opened = openMissing;
    char matches[1024];
    FILE *file = openModelFile(path, &opened, matches, sizeof matches);
    ShownName shown;
    if (opened == openAmbiguous) {
        showableName(matches);
        fprintf(err, "Error: %s matches more than one file: %s\n", shownName(path, &shown),
                matches);
        return {false, false};
    }
    if (file == nullptr) {
        fprintf(err, "Error: could not read %s\n", shownName(path, &shown));
        return {false, false};
    }
    InfoResult result = reportDatabase(file, path, separate, out, err);
    if (fclose(file) != 0 && result.shown) {
        fprintf(err, "Error: could not read %s\n", shownName(path, &shown));
        result.sound = false;
    }
    return result;
}

InfoResult reportDatabase(FILE *file, const char *path, bool separate, FILE *out, FILE *err) {
    // The file's name as every line of the report shows it.
    ShownName shown;
    path = shownName(path, &shown);
    static RecordReading r; // kept off the stack
    recordStart(&r);
    PDBInfo info;
    PDBStatus status = readDatabase(file, &info, recordRead, &r);
    if (status != pdbDone) {
        reportDatabaseError(err, path, status, &info);
        return {false, false};
    }
    if (separate) {
        fprintf(out, "\n");
    }
    char why[64];
    const char *kind = otherKind(&info, why, sizeof why);
    printHeader(out, path, &info, kind);
    if (kind != nullptr) {
        printOtherKind(out, &info, kind);
        return {false, true};
    }
    recordEnd(&r);
    printRecordSize(out, &info);
    printModel(out, &r);
    printCoefficients(out, &r);
    fprintf(out, "  terminator      %s\n", r.terminated ? "present" : "missing");
    fflush(out);
    return {reportRecordFaults(err, path, &info, &r), true};
}

bool reportDatabaseFiles(char *const *files, int fileCount, FILE *out, FILE *err) {
    bool sound = true;
    bool shown = false;
    for (int i = 0; i < fileCount; i++) {
        ArgumentFiles named;
        if (!expandArgument(files[i], &named)) {
            ShownName name;
            fprintf(err, "Error: could not find %s\n", shownName(files[i], &name));
            sound = false;
        }
        for (const char *path; (path = nextArgumentFile(&named)) != nullptr;) {
            InfoResult result = reportDatabaseFile(path, shown, out, err);
            shown = shown || result.shown;
            sound = sound && result.sound;
        }
    }
    return sound;
}
