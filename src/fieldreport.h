// What --field prints: the report of one place, the line of each of many
// places, and the warnings of a place. Knows nothing of files or the
// console beyond the streams it is given.
#ifndef ORVMODEL_FIELDREPORT_H
#define ORVMODEL_FIELDREPORT_H

#include "field.h"
#include "modelyears.h"

#include <cstdio>

// The heights a model is made for, in km.
const double modelHeightMin = -1.0;
const double modelHeightMax = 850.0;
// The publisher's zones around the magnetic poles: where the horizontal
// intensity is under the first, a compass is unreliable; under the second,
// to be used with caution.
const double compassUnreliable = 2000.0;
const double compassCaution = 6000.0;

// The report of one place, as --info prints: a line naming the file, then
// the model's name, epoch and years, the place, and one figure a line,
// label first, each with its change a year.
void printFieldReport(FILE *out, const char *path, const FieldModel *model, const FieldPlace *place,
                      const FieldValues *values);

// A figure of one of many places, a column of its line: its name, its unit,
// its decimal places, and how it is had from the place and the field there.
struct FieldColumn {
    const char *name;
    const char *unit;
    int places;
    // The unit of the last place shown: a figure that rounds to 0 there is
    // printed as 0, never -0; 0 for a figure printed as it is (the year).
    double zeroBelow;
    double (*value)(const FieldPlace *place, const FieldValues *values);
};
// The columns in their order: latitude, longitude, height, decimal year, D,
// I, H, X, Y, Z, F, then the seven changes a year in that order; angles to
// 0.0001 degree, intensities to 0.01 nT.
const size_t fieldColumnCount = 18;
extern const FieldColumn fieldColumns[fieldColumnCount];

// One line of the columns for one of many places, single spaces between.
void printFieldLine(FILE *out, const FieldPlace *place, const FieldValues *values);

// The warnings of a place, on err: a date outside the model's years, a
// height outside its heights, a horizontal intensity in the zones where a
// compass is unreliable or to be used with caution. where begins each
// ("WMM.COF", "WMM.COF line 3"). True when there was one.
bool warnField(FILE *err, const char *where, const FieldModel *model, const FieldPlace *place,
               const FieldValues *values);

#endif
