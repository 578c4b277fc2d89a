// The front end of --field: the place and the date read, each model file or
// model database named read in turn, the field computed and printed on
// standard output; the errors and warnings go to standard error.
#ifndef ORVMODEL_FIELDMAIN_H
#define ORVMODEL_FIELDMAIN_H

#include "options.h"

// --field: the field of each file's model at the place and date asked for,
// or with "-" at the places read from standard input. Bad input is said
// and nothing is computed.
ExitStatus fieldOfFiles(const Request *request);

#endif
