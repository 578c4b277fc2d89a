// The check of a model file's coefficient layout: what the handheld, which
// reads the record's fields separated by spaces, would misread. After the
// header line (the model's epoch, its name and a date) come six fields a
// line (the coefficient set of coefficients.h: degree n, order m, the
// coefficients g and h and their yearly changes), for every degree and
// order up to the model's degree, in order: (1,0), (1,1), (2,0), (2,1),
// (2,2) and so on. The check only looks: what is written is the
// conversion's business alone. Its rules (modelcheck.cpp) record what they
// find; the warnings that tell it are printed apart (modelwarnings.cpp).
#ifndef ORVMODEL_MODELCHECK_H
#define ORVMODEL_MODELCHECK_H

#include "block/block.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

enum ModelFault {
    faultHeader,         // the header line does not begin with a number
    faultHeaderFields,   // the record keeps not two fields of the header line, epoch and name
    faultFieldCount,     // a coefficient line without exactly six fields
    faultNotWhole,       // a degree or order (field 1 or 2) that is not a whole number
    faultNotNumber,      // a coefficient (fields 3 to 6) that is not a number
    faultDegreeOrder,    // an order above its degree, or a degree below 1
    faultSequence,       // a line out of the order of degrees and orders
    faultShortDegree,    // the terminator comes before the last degree's last order
    faultNoCoefficients, // the terminator comes before any coefficient line
    // What the handheld reads otherwise than the model file's lines show,
    // at the terminator line:
    faultJoinedTerminator, // its first field runs on from the header's last in the record
    faultEarlyTerminator,  // a coefficient line follows it, lost to the record
    faultTerminatorFields, // it holds more than one field, and its last ends the record
    faultTerminatorUnread, // it holds more than one field, and its last is no terminator
    modelFaultKinds,
};

// A degree or order too long to hold is shown as the line writes it, its
// first this many characters and "..." when it is longer.
const size_t writtenNumberMax = 20;

// The first line with a fault of one kind, what it showed, and how many
// lines have it.
struct FaultTally {
    unsigned long long line;
    unsigned long long count;
    // faultFieldCount, faultHeaderFields, faultTerminatorFields and
    // faultTerminatorUnread: the fields the line (or the record's part of
    // it) holds; faultNotWhole and faultNotNumber: the first field at fault,
    // counted from 1; faultEarlyTerminator: the coefficient line after it.
    long long number;
    // faultDegreeOrder and faultSequence: the line's degree and order;
    // faultShortDegree: the last degree and order before the terminator.
    long long degree;
    long long order;
    // faultSequence: the degree and order that belonged there.
    long long expectedDegree;
    long long expectedOrder;
    // The degree and order as written, where they are too long to hold;
    // else empty.
    char written[2][writtenNumberMax + sizeof "..."];
};

struct ModelCheck {
    FaultTally faults[modelFaultKinds];
    long long degree; // the degree and order the next line should have
    long long order;
};

void checkStart(ModelCheck *check);
// The header line, len characters at line (an LF at the end is no field),
// and the part of it the record keeps (headerPartLength, coefficients.h).
void checkHeaderLine(ModelCheck *check, const char *line, size_t len, unsigned long long lineNo);
// A line between the header and the terminator; blank lines hold nothing.
// Returns whether the faster reading of the common lines took it, which
// the check's speed rests on (the same check either way).
bool checkCoefficientLine(ModelCheck *check, const char *line, size_t len,
                          unsigned long long lineNo);
// checkCoefficientLine of count lines of a window that a block reading
// classified (text and c, block/block.h), none blank: the first from position
// at, each up to and including its LF at the position before ends[i]; the
// first is line lineNo. The fields of each line are read from the classes.
void checkWindowLines(ModelCheck *check, const char *text, const BlockClasses *c, size_t at,
                      const uint16_t *ends, size_t count, unsigned long long lineNo);
// The same, returning how many of the lines its faster reading did not
// take: the measure of where that reading takes lines.
size_t checkWindowLinesCounted(ModelCheck *check, const char *text, const BlockClasses *c,
                               size_t at, const uint16_t *ends, size_t count,
                               unsigned long long lineNo);
// The same, one character at a time: what checkCoefficientLine does with a
// line its faster reading does not take, and the measure of that reading.
void checkCoefficientLineByByte(ModelCheck *check, const char *line, size_t len,
                                unsigned long long lineNo);
// The terminator has come: the last set of a record, or a model file's
// terminator line (below).
void checkTerminator(ModelCheck *check, unsigned long long lineNo);
// A model file's terminator line, len characters at line, which the record
// takes as it is: checkTerminator, and what the handheld reads of it there.
void checkTerminatorLine(ModelCheck *check, const char *line, size_t len,
                         unsigned long long lineNo);
// The first line after the terminator line terminatorNo that is not blank,
// len characters at line, number lineNo: a coefficient line there is lost to
// the record.
void checkAfterTerminator(ModelCheck *check, const char *line, size_t len,
                          unsigned long long lineNo, unsigned long long terminatorNo);
// True when some line has a fault.
bool checkFoundFaults(const ModelCheck *check);
// Where the faults stand: the lines of a model file, or the coefficient sets
// of a record read back (the line numbers given to the check are then the
// sets' positions, counted from 1).
enum CheckPlace { placeLine, placeSet };
// The warnings, printed by modelwarnings.cpp.
// One "Warning: NAME line N: ..." line on err for each kind of fault found,
// in the order of their first lines; for sets, "Warning: NAME: coefficient
// set N: ...", the places and counts of sets written as formatCount writes
// them.
void reportModelCheck(const ModelCheck *check, const char *name, FILE *err,
                      CheckPlace place = placeLine);

// A count as the reports of database files write it, its thousands
// separated by commas (65,535), in out, which has room for countTextSize
// characters.
const size_t countTextSize = 28;
void formatCount(unsigned long long n, char *out);

#endif
