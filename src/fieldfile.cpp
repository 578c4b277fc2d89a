// The model of --field read from one file; see fieldfile.h.
#include "fieldfile.h"

#include "charset.h"
#include "fieldsource.h"
#include "modelcheck.h"
#include "modeldatabase.h"
#include "modelfile.h"
#include "pdb.h"
#include "recordreader.h"
#include "textfile.h"

#include <cstring>

namespace {

// The record read twice as its bytes come: as --info reads it, for what
// the handheld would misread, and into the field's model.
struct RecordReadings {
    RecordReading *record;
    FieldFill *fill;
};

void readRecordTwice(void *context, const char *bytes, size_t len) {
    RecordReadings *readings = static_cast<RecordReadings *>(context);
    recordRead(readings->record, bytes, len);
    fillBytes(readings->fill, bytes, len);
}

// The database file open on file, named path as a message shows it: false,
// said, when it cannot be read or is no model database for the handheld
// application.
bool fillFromDatabase(FILE *file, const char *path, FieldFill *fill, FILE *err) {
    static RecordReading record; // kept off the stack
    recordStart(&record);
    RecordReadings readings = {&record, fill};
    PDBInfo info;
    PDBStatus status = readDatabase(file, &info, readRecordTwice, &readings);
    bool closed = fclose(file) == 0;
    if (status != pdbDone || !closed) {
        reportDatabaseError(err, path, closed ? status : pdbReadFailed, &info);
        return false;
    }
    char why[64];
    if (otherKind(&info, why, sizeof why) != nullptr) {
        fprintf(err, "Error: %s is not a model database for the Orvendel application\n", path);
        return false;
    }
    recordEnd(&record);
    reportRecordFaults(err, path, &info, &record);
    return true;
}

// The model file open on file, named path and shown as name: false, said,
// when it cannot be read.
bool fillFromModel(FILE *file, const char *path, const char *name, FieldFill *fill, FILE *err) {
    static TextFile text; // 64 KiB: kept off the stack
    static ModelCheck check;
    if (!startModelText(&text, file, path, err)) {
        return false;
    }
    checkStart(&check);
    ConvertResult result = fillFromModelFile(&text, fill, &check);
    if (fclose(file) != 0 && result.status == convertDone) {
        result.status = convertReadError;
    }
    // What the lines read so far would give the handheld, before what
    // stopped the reading.
    reportModelCheck(&check, name, err);
    if (result.status != convertDone) {
        reportConvertFailure(&result, path, path, err);
        return false;
    }
    if (!result.terminated) {
        fprintf(err, "Warning: %s has no terminator line\n", name);
    }
    return true;
}

} // namespace

bool isDatabaseName(const char *path) {
    size_t len = strlen(path);
    const char *ext = ".pdb";
    if (len < 4) {
        return false;
    }
    for (size_t i = 0; i < 4; i++) {
        char c = path[len - 4 + i];
        if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != ext[i]) {
            return false;
        }
    }
    return true;
}

bool readFieldFile(const char *path, FieldModel *model, FILE *err) {
    static FieldFill fill;
    FILE *file = findModelFile(path, err);
    if (file == nullptr) {
        return false;
    }
    fillStart(&fill, model);
    ShownName shown;
    const char *name = shownName(path, &shown);
    bool database = isDatabaseName(path);
    if (!(database ? fillFromDatabase(file, name, &fill, err)
                   : fillFromModel(file, path, name, &fill, err))) {
        return false;
    }
    if (fillEnd(&fill) == fillDone) {
        return true;
    }
    char why[96];
    describeFill(&fill, why, sizeof why);
    if (fill.status == fillNoEpoch || fill.status == fillNoCoefficients) {
        fprintf(err, "Error: %s: the field cannot be computed: %s\n", name, why);
    } else if (database) {
        char at[countTextSize];
        formatCount(fill.faultPlace, at);
        fprintf(err, "Error: %s: coefficient set %s: the field cannot be computed: %s\n", name, at,
                why);
    } else {
        fprintf(err, "Error: %s line %llu: the field cannot be computed: %s\n", name,
                fill.faultPlace, why);
    }
    return false;
}
