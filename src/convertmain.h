// The conversion's front end: the model files of the command line converted
// in turn, and the closing messages of each database file written, on
// standard output; the errors and warnings go to standard error.
#ifndef ORVMODEL_CONVERTMAIN_H
#define ORVMODEL_CONVERTMAIN_H

#include "conversion.h"
#include "names.h"
#include "options.h"

// Converts one model file, which says its warnings or its one error, and
// says what was written: the closing messages. True when the database file
// was written and the messages could be; *written tells the first alone.
bool convertAndTell(const char *name, NamedBy namedBy, const RunNotes *notes, ModelFiles *files,
                    bool *written);

// Converts each model file named in turn; one that fails does not stop the
// rest.
ExitStatus convertNamedFiles(char *const *files, int fileCount);

#endif
