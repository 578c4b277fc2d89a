// The record of a database file, made from a model file: the model file's
// tokens as one compact run of text. Each line keeps its indentation, runs
// of spaces shrink to one, line ends go, the header line (the first that is
// not blank) is cut after its second token, and the terminator line (the
// first after the header that begins with '9') ends the record as read.
#ifndef ORVMODEL_RECORD_H
#define ORVMODEL_RECORD_H

#include "convertresult.h"
#include "modelcheck.h"
#include "textfile.h"

#include <cstddef>
#include <cstdio>

// Compacts a line that ends in an LF in place: its indentation, then each
// token followed by one space, no line end. An empty or blank line becomes "".
void removeSpaces(char *line);
// Writes the record text of the model file read from inFile to outFile.
// With a check, also checks the model's lines as they go by; the record is
// the same either way. The lines that stand whole in the reader's buffer
// are read in windows of many lines (block/block.h), each window's characters
// classified once. Its record block is static (kept off the stack), so one
// conversion runs at a time.
ConvertResult convert(TextFile *inFile, FILE *outFile, ModelCheck *check = nullptr);
// The same, every line read on its own: the reading the block reading must
// match in everything (record, status, line numbers, warnings).
ConvertResult convertByLine(TextFile *inFile, FILE *outFile, ModelCheck *check = nullptr);
// After a model file's terminator line, line lineNo, the check looks on to
// the next line that is not blank (checkAfterTerminator): a coefficient line
// there is lost to the record. Nothing more is read; a line that cannot be
// read ends the look, and changes nothing of the conversion. convert and
// convertByLine do so when they are given a check.
void checkPastTerminator(TextFile *inFile, ModelCheck *check, unsigned long long lineNo);

#endif
