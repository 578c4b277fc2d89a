// The model of --field read from one file: a model file found and read as
// a conversion reads it, or a database file read as --info reads it. What
// the file's model check finds is said first, and what fails, on the stream
// the reading is given.
#ifndef ORVMODEL_FIELDFILE_H
#define ORVMODEL_FIELDFILE_H

#include "field.h"

#include <cstdio>

// True when path names a database file: its name ends in ".pdb", in any
// letter case.
bool isDatabaseName(const char *path);

// Reads the model of the file at path into model: a database file (a name
// ending in ".pdb") as --info reads it, its record field by field as the
// handheld reads it, its warnings as --info says them; any other a model
// file, found and read as a conversion reads it, its model check's
// warnings as a conversion says them. True when the coefficients could be
// read; else one "Error: " line on err says why.
bool readFieldFile(const char *path, FieldModel *model, FILE *err);

#endif
