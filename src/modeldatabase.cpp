// A database file judged as a model database; see modeldatabase.h.
#include "modeldatabase.h"

#include "charset.h"
#include "modelcheck.h"

#include <cstring>

// Why a database file is not one for the handheld application, or nullptr.
const char *otherKind(const PDBInfo *info, char *why, size_t size) {
    bool type = strcmp(info->type, pdbModelType) == 0;
    bool creator = strcmp(info->creator, pdbModelCreator) == 0;
    if (!type || !creator) {
        return !type && !creator ? "another type and creator"
               : !type           ? "another type"
                                 : "another creator";
    }
    if (info->resource) {
        return "a resource database";
    }
    if (info->numRecords != 1) {
        char count[countTextSize];
        formatCount(info->numRecords, count);
        snprintf(why, size, info->numRecords == 0 ? "no record" : "%s records, not one", count);
        return why;
    }
    return nullptr;
}

// What the handheld would misread, on err: the NUL bytes first, which the
// report shows as '?', then in the order of the record. True when nothing.
bool reportRecordFaults(FILE *err, const char *path, const PDBInfo *info, const RecordReading *r) {
    bool sound = true;
    if (r->nuls > 0) {
        char at[countTextSize];
        formatCount(r->firstNul, at);
        fprintf(err,
                "Warning: %s: the record holds a NUL byte at byte %s; the handheld stops "
                "reading a field there",
                path, at);
        if (r->nuls > 1) {
            char count[countTextSize];
            formatCount(r->nuls, count);
            fprintf(err, " (%s NUL bytes in all)", count);
        }
        fprintf(err, "\n");
        sound = false;
    }
    if (!isNumber(&r->epoch.number)) {
        fprintf(err, "Warning: %s: the record does not begin with a number (the model's epoch)\n",
                path);
        sound = false;
    }
    reportModelCheck(&r->check, path, err, placeSet);
    sound = sound && !checkFoundFaults(&r->check);
    if (!r->terminated) {
        fprintf(err, "Warning: %s: the record ends without a terminator line\n", path);
        sound = false;
    }
    if (info->recordSize > pdbMaxRecordSize) {
        char size[countTextSize];
        char most[countTextSize];
        formatCount(info->recordSize, size);
        formatCount(pdbMaxRecordSize, most);
        fprintf(err, "Warning: %s: the record is %s bytes long; the handheld holds at most %s\n",
                path, size, most);
        sound = false;
    }
    return sound;
}

void reportDatabaseError(FILE *err, const char *path, PDBStatus status, const PDBInfo *info) {
    switch (status) {
    case pdbNotDatabase:
        fprintf(err, "Error: %s is %snot a Palm database file\n", path,
                info->fileSize == 0 ? "empty: " : "");
        break;
    case pdbCutShort:
        fprintf(err,
                "Error: %s is cut short: it ends inside the database header (%llu of %lu bytes)\n",
                path, info->fileSize, static_cast<unsigned long>(sizeof(PDBHeader)));
        break;
    case pdbListCut:
        fprintf(err, "Error: %s: the record list runs past the end of the file\n", path);
        break;
    case pdbListOutside:
        fprintf(err, "Error: %s: the record list points outside the file\n", path);
        break;
    case pdbRecordTooBig:
        fprintf(err,
                "Error: %s: a record is larger than the file (the record list is out of order)\n",
                path);
        break;
    case pdbReadFailed:
    // Never reached: only a failure is reported. It stands here so that the
    // switch names every status, and a new one left out is a warning.
    case pdbDone:
        fprintf(err, "Error: could not read %s\n", path);
        break;
    }
}
