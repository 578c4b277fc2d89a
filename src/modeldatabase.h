// A database file read and judged as a model database for the handheld
// application, as --info and --field both read one: why it could not be
// read, whether it is of the kind, and what the handheld would misread in
// its record. Each message goes to the stream it is given, err.
#ifndef ORVMODEL_MODELDATABASE_H
#define ORVMODEL_MODELDATABASE_H

#include "pdb.h"
#include "recordreader.h"

#include <cstddef>
#include <cstdio>

// Why the database file path could not be read, as status and info tell,
// on err: one "Error: " line.
void reportDatabaseError(FILE *err, const char *path, PDBStatus status, const PDBInfo *info);

// Whether the database file at path is a model database for the handheld
// application: nullptr when it is, else why not ("another type", "no
// record", ...), in why (of size) where it is a count.
const char *otherKind(const PDBInfo *info, char *why, size_t size);

// What the handheld would misread in the record r read of the database file
// at path, on err, one warning a line: the NUL bytes first, then in the
// order of the record. True when there is nothing.
bool reportRecordFaults(FILE *err, const char *path, const PDBInfo *info, const RecordReading *r);

#endif
