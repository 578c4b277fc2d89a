// The routines of orvmodel, which turns a geomagnetic model file (".cof")
// into a one-record Palm OS database file (".pdb").
#ifndef ORVMODEL_H
#define ORVMODEL_H

#include "modelcheck.h"
#include "platform.h"

#include <cstdint>
#include <cstdio>

// Characters of a model file line, its LF included.
const size_t lineCapacity = 84;

enum ConvertStatus {
    convertDone,
    convertEmpty,       // the model file holds no line
    convertLineTooLong, // a line of more than lineCapacity - 1 characters before its LF
    convertNulByte,     // a NUL byte in a line
    convertReadError,
    convertWriteError,
};

struct ConvertResult {
    ConvertStatus status;
    unsigned long long line;       // the number of the line read last
    unsigned long long recordSize; // bytes of record text written
    bool terminated;               // the model file had a terminator line
};

// Lists the model files of the current directory on standard output.
void displayCofFiles();
// Stores value at l, most significant byte first.
void setlong(uint8_t *l, uint32_t value);
// Stores value at s, most significant byte first.
void setshort(uint8_t *s, uint16_t value);
// Writes the 88-byte front of the database file, the database named
// posModelName (UTF-8) in the handheld's character set, Windows-1252.
// False when a write failed, or when posModelName holds a character that
// Windows-1252 lacks or is not UTF-8 (names are checked before).
bool writeHeader(FILE *fd, const char *posModelName, int16_t version, const char *dbType,
                 const char *creatorID);
// Compacts a line that ends in an LF in place: its indentation, then each
// token followed by one space, no line end. An empty or blank line becomes "".
void removeSpaces(char *line);
// Writes the record text of the model file read from inFile to outFile.
// With a check, also checks the model's lines as they go by; the record is
// the same either way.
ConvertResult convert(TextFile *inFile, FILE *outFile, ModelCheck *check = nullptr);

#endif
