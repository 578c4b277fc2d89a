// The field's model filled from what the handheld reads: the record's
// fields, separated by spaces, the model's epoch and name, then sets of six
// (degree, order, g, h and their yearly changes), the terminator last. A
// model file gives its fields line by line, the header's first two and the
// coefficient lines' up to the terminator line, which is what its record
// holds; a database file's record gives them as its bytes. Either way the
// same fields fill the same model.
#ifndef ORVMODEL_FIELDSOURCE_H
#define ORVMODEL_FIELDSOURCE_H

#include "field.h"
#include "modelcheck.h"
#include "record.h"
#include "textfile.h"

#include <cstddef>
#include <cstdio>

// Why a model's coefficients cannot be read into the field's model.
enum FillStatus {
    fillDone,
    fillNoEpoch,        // no first field, or one that is not a number
    fillNotWhole,       // a degree or order that is not a whole number
    fillNotNumber,      // a coefficient that is not a number
    fillDegreeOutside,  // a degree outside 1 to fieldDegreeMax
    fillOrderOutside,   // an order outside 0 to its degree
    fillSetCut,         // the last set has fewer than six fields
    fillNoCoefficients, // no set at all
};

// Characters of a field read; a longer one is no number the model holds.
const size_t fillFieldMax = 40;

struct FieldFill {
    FieldModel *model;
    ModelCheck *check; // fed each set as a line of its own, or nullptr
    FillStatus status;
    unsigned long long fields;
    unsigned long long sets;
    unsigned long long place;      // where the set being read began
    unsigned long long faultPlace; // where the set at fault began
    int setCount;                  // fields of the set being read
    int fault;                     // the field at fault, counted from 1 in its set
    long long number;              // the degree or order at fault
    char set[6][fillFieldMax + 1];
    size_t setLen[6];
    char text[fillFieldMax + 1]; // the field being read from bytes
    size_t textLen;
};

// Starts filling model (emptied here); check, when given, is fed the sets of
// a record read as bytes.
void fillStart(FieldFill *fill, FieldModel *model, ModelCheck *check);
// One field of len characters, in the set that begins at place (a line, or
// the set's number in a record). After a fault the fields are still counted
// in their sets, and handed to the check, so that it sees the whole record;
// the first fault is the one kept.
void fillField(FieldFill *fill, const char *text, size_t len, unsigned long long place);
// Bytes of a record, fields separated by spaces and LFs; a RecordSink.
void fillBytes(void *fill, const char *bytes, size_t len);
// The end: the last field, a lone one beginning with '9', is the terminator.
// fillDone when the model is whole.
FillStatus fillEnd(FieldFill *fill);
// "coefficient set 3: the degree 200 is outside 1 to 133" and the like: what
// is wrong, after the place, in why (of whySize).
void describeFill(const FieldFill *fill, char *why, size_t whySize);

// Reads the model file at text (a byte order mark passed over) as a
// conversion reads it, feeding check with its lines and fill with its
// fields. A status other than convertDone is why the file could not be read
// (never convertWriteError).
ConvertResult fillFromModelFile(TextFile *text, FieldFill *fill, ModelCheck *check);

#endif
