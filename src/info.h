// The report of --info: what a database file holds, its record read as the
// handheld reads it.
#ifndef ORVMODEL_INFO_H
#define ORVMODEL_INFO_H

#include "pdb.h"
#include "recordreader.h"

#include <cstdio>

struct InfoResult {
    bool sound; // a model database for the handheld application, no fault found
    bool shown; // something was printed on out
};

// Reads the database file at path and prints what it holds on out, one field
// a line, the label first, after a blank line when separate; what the
// handheld would misread, and why the file could not be read, go to err.
InfoResult reportDatabaseFile(const char *path, bool separate, FILE *out, FILE *err);
// The same for the database file open on file, named path in the report.
InfoResult reportDatabase(FILE *file, const char *path, bool separate, FILE *out, FILE *err);

// Reports on each database file named in turn (on Windows, each file a
// pattern among them matches), a blank line between; one that fails does
// not stop the rest. True when every one is a sound model database.
bool reportDatabaseFiles(char *const *files, int fileCount, FILE *out, FILE *err);

#endif
