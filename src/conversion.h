// The conversion of one model file into its database file, whole or not at
// all: its names, every refusal in one order, the write, and what the
// model's check found. It prints on the stream it is given, err, and
// nothing on standard output: the closing messages are the caller's.
#ifndef ORVMODEL_CONVERSION_H
#define ORVMODEL_CONVERSION_H

#include "names.h"
#include "record.h"
#include "textfile.h"

#include <cstdio>

// How the model file of a conversion is named.
enum NamedBy {
    namedByArgument,  // a file named on the command line
    namedByMatch,     // a file a pattern on the command line matched, by its whole name
    namedByTypedLine, // the line typed at the prompt, its line end gone and no NUL in it
};

// What a run has noted that a conversion of it must not write over: the
// database files it has written so far and the model files it was given.
// Either may be nullptr, where there are none (the dialogue's one model
// file).
struct RunNotes {
    const NotedFiles *written;
    const NotedFiles *models;
};

// Converts the model file that name names into its database file, its
// names put in files. Every refusal is made before anything is written, the
// first that applies alone said (conversion.cpp gives their order). True
// when the database file is in place and on the disk, its warnings said:
// an interruption is then held (replaceFile) until the caller has said what
// was written and calls releaseInterruptions.
bool convertModelFile(const char *name, NamedBy namedBy, const RunNotes *notes, ModelFiles *files,
                      FILE *err);

#endif
