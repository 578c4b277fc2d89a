// What --field prints: the report of one place, the line of each of many
// places, and the warnings of a place. Knows nothing of files or the
// console beyond the streams it is given.
#ifndef ORVMODEL_FIELDREPORT_H
#define ORVMODEL_FIELDREPORT_H

#include "field.h"

#include <cstdio>

// The years a model is made for: its epoch to five years after it.
const double modelYears = 5.0;
// The heights it is made for, in km.
const double modelHeightMin = -1.0;
const double modelHeightMax = 850.0;
// The publisher's zones around the magnetic poles: where the horizontal
// intensity is under the first, a compass is unreliable; under the second,
// to be used with caution.
const double compassUnreliable = 2000.0;
const double compassCaution = 6000.0;

// Room for a figure printed by the reports: any finite double to 20 places.
const size_t figureTextSize = 340;

// Prints v in text (of figureTextSize) with the fewest decimal places,
// places at least, that put what is printed, read back, where v stands
// against limit: below it, above it, or on it (v itself). A figure beside
// the limit of a warning so never rounds onto it or past it.
void formatBeside(double v, int places, double limit, char *text);

// The years a model is made for, its epoch to five years after it, as the
// reports show them and the warnings hold a date to them: the start with
// the fewest decimal places, one at least, that read back as the epoch;
// the end with as many, read back from what is printed.
struct ModelYears {
    double start;
    double end;
    char startText[figureTextSize];
    char endText[figureTextSize];
};
void yearsOfModel(double epoch, ModelYears *years);

// "  valid           2020.0 to 2025.0": the years the model is made for, as
// --info and --field print them, on out.
void printModelYears(FILE *out, double epoch);

// The report of one place, as --info prints: a line naming the file, then
// the model's name, epoch and years, the place, and one figure a line,
// label first, each with its change a year.
void printFieldReport(FILE *out, const char *path, const FieldModel *model, const FieldPlace *place,
                      const FieldValues *values);

// One line of fixed columns for one of many places: latitude, longitude,
// height, decimal year, D, I, H, X, Y, Z, F, then the seven changes a year in
// that order; angles to 0.0001 degree, intensities to 0.01 nT, single spaces.
void printFieldLine(FILE *out, const FieldPlace *place, const FieldValues *values);

// The warnings of a place, on err: a date outside the model's years, a
// height outside its heights, a horizontal intensity in the zones where a
// compass is unreliable or to be used with caution. where begins each
// ("WMM.COF", "WMM.COF line 3"). True when there was one.
bool warnField(FILE *err, const char *where, const FieldModel *model, const FieldPlace *place,
               const FieldValues *values);

#endif
