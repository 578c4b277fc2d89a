// The years a model is made for, as the reports print them and the warnings
// hold a date to them, and the figure printed beside a limit that they and
// the warnings share.
#ifndef ORVMODEL_MODELYEARS_H
#define ORVMODEL_MODELYEARS_H

#include <cstddef>
#include <cstdio>

// The years a model is made for: its epoch to five years after it.
const double modelYears = 5.0;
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

#endif
