// What the reading of a model file's lines comes to, whether a conversion
// writes them into a record or --field fills its model from them: how it
// ended, the line it ended on, and the limit of a line.
#ifndef ORVMODEL_CONVERTRESULT_H
#define ORVMODEL_CONVERTRESULT_H

#include <cstddef>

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

#endif
