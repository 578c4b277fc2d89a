// Opening a model file and starting to read it, as a conversion and --field
// both do, and what is said when its reading fails. Each message goes to
// the stream it is given, err.
#ifndef ORVMODEL_MODELFILE_H
#define ORVMODEL_MODELFILE_H

#include "convertresult.h"
#include "textfile.h"

#include <cstdio>

// Opens the model file name names as a conversion finds it (where no file
// has the name as written, the one whose name differs in letter case
// alone), or says on err why it cannot: not found, several such files, or
// the system refused it.
FILE *findModelFile(const char *name, FILE *err);
// Starts reading the model file open on inFile, named name, through model:
// past a UTF-8 byte order mark; UTF-16 and UTF-32 text is refused on err,
// and inFile closed.
bool startModelText(TextFile *model, FILE *inFile, const char *name, FILE *err);

// Why the reading of a model file, or the write of its database file,
// failed (result's status, never convertDone), on err: one "Error: " line.
void reportConvertFailure(const ConvertResult *result, const char *modelFileName,
                          const char *pdbFileName, FILE *err);

#endif
