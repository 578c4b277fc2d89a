// The record of a database file read as the handheld reads it: fields
// separated by spaces (a run of them is one separator), the model's epoch
// and name, then coefficient sets of six fields up to the terminator, the
// record's last line. Each set goes through the model check as a model
// file's line would; what the reading finds is kept for the report of
// --info, which prints it.
#ifndef ORVMODEL_RECORDREADER_H
#define ORVMODEL_RECORDREADER_H

#include "coefficients.h"
#include "modelcheck.h"

#include <cstddef>

// Characters of a field kept; a longer one is known by its first ones and
// by what kind of number it is, which is all the model check reads of it.
const size_t fieldKept = 32;

struct RecordField {
    NumberReading number;
    char text[fieldKept + 2]; // the first characters, and room for a mark
    char written[fieldKept];  // the first characters as written, for a report
    size_t kept;
    unsigned long long len;
    unsigned long long dropped; // leading zeros of a whole number, not kept
};

struct RecordReading {
    ModelCheck check;
    unsigned long long fields;
    RecordField field; // the field being read
    RecordField last;  // the field read last, read as a field once another follows
    bool lfWaits;      // an LF was read last: the record's end, or a character
    bool spaceAtEnd;   // a space was read last
    RecordField epoch; // the first field
    RecordField name;  // the second
    char set[coefficientFields * (fieldKept + 3)];
    size_t setLen;
    int setCount;            // fields of the set being read
    unsigned long long sets; // sets begun
    int lastSetFields;       // fields of the last set
    RecordField lowDegree;   // of the sets whose degree is a whole number
    RecordField highDegree;
    bool haveDegree;
    bool terminated;
    unsigned long long bytes;    // of the record, read so far
    unsigned long long nuls;     // NUL bytes among them
    unsigned long long firstNul; // where the first stands, counted from 1
};

void recordStart(RecordReading *r);
// The next len bytes of the record; context is the RecordReading (the
// reader of database files hands the record on so, block by block).
void recordRead(void *context, const char *bytes, size_t len);
// The record's end: its last field read, the terminator found or not.
void recordEnd(RecordReading *r);

// True when the field holds more characters than are kept.
bool isCut(const RecordField *f);
// Compares two whole fields as the numbers they write: below 0 when a is
// the smaller, 0 when they are equal (or differ only past the characters
// kept).
int compareWhole(const RecordField *a, const RecordField *b);

#endif
