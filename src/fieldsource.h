// The field's model filled from what the handheld reads: the record's
// fields, separated by spaces, the model's epoch and name, then sets of six
// (degree, order, g, h and their yearly changes), the terminator last. A
// model file gives its fields line by line, the header's first two and the
// coefficient lines' up to the terminator line, which is what its record
// holds; a database file's record gives them as its bytes. Either way the
// same fields fill the same model, each set's numbers read as the model
// check's reading of a set reads them (readCoefficientValues).
#ifndef ORVMODEL_FIELDSOURCE_H
#define ORVMODEL_FIELDSOURCE_H

#include "coefficients.h"
#include "convertresult.h"
#include "field.h"
#include "modelcheck.h"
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

// Characters of a degree or order at fault shown; a longer one ends in "...".
const size_t fillShownMax = 20;

struct FieldFill {
    FieldModel *model;
    FillStatus status;
    unsigned long long fields;
    unsigned long long sets;
    unsigned long long place;      // where the set being read began
    unsigned long long faultPlace; // where the set at fault began
    int setCount;                  // fields of the set being read
    int fault;                     // the field at fault, counted from 1 in its set
    char shown[fillShownMax + 4];  // the degree or order at fault, as written
    // The set being read, its fields joined by single spaces; a field longer
    // than any number is kept as its first valueTextMax + 1 characters.
    char set[coefficientFields * (valueTextMax + 2)];
    size_t setLen;
    char text[valueTextMax + 1]; // the field being read from bytes
    size_t textLen;
};

// Starts filling model, emptied here.
void fillStart(FieldFill *fill, FieldModel *model);
// One field of len characters, in the set that begins at place (a line, or
// the set's number in a record). After a fault the fields are still taken
// in their sets; the first fault is the one kept.
void fillField(FieldFill *fill, const char *text, size_t len, unsigned long long place);
// Bytes of a record, fields separated by spaces and LFs; a RecordSink.
void fillBytes(void *fill, const char *bytes, size_t len);
// The end: the last field, a lone one beginning with '9', is the terminator.
// fillDone when the model is whole.
FillStatus fillEnd(FieldFill *fill);
// What is wrong, after the place ("field 4 is not a number", "the degree
// 200 is outside 1 to 133"), in why (of whySize).
void describeFill(const FieldFill *fill, char *why, size_t whySize);

// Reads the model file at text (a byte order mark passed over) as a
// conversion reads it, feeding check with its lines and fill with its
// fields. A status other than convertDone is why the file could not be read
// (never convertWriteError); terminated tells whether it had a terminator
// line.
ConvertResult fillFromModelFile(TextFile *text, FieldFill *fill, ModelCheck *check);

#endif
