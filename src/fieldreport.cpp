// What --field prints; see fieldreport.h.
#include "fieldreport.h"

#include "charset.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// A longitude of -180 to 360 as it is shown, -180 to 180.
double shownLongitude(double longitude) {
    // Just values above 180 are turned back: 266.75 becomes -93.25 and 360 becomes 0, while 180
    // itself stays 180 and so is shown as east.
    return longitude > 180.0 ? longitude - 360.0 : longitude;
}

// 0 where a figure rounds to it: "-0.00" is shown as "0.00". Exactly the
// figures that printf rounds to 0: for the units here (0.1 to 0.0001) the
// double unit / 2 is the one nearest half the unit and lies above it.
double unsigned0(double v, double unit) {
    // With unit 0.01, -0.004 becomes 0.0 and -0.006 is kept, to print as -0.01. A unit of 0 lets
    // every value through unchanged, since no magnitude is below 0.
    return std::fabs(v) < unit / 2 ? 0.0 : v;
}

// An empty change, not a null one, asks for the short form without padding after the value. The
// widths are minimums, so a longer label or value is printed whole and pushes the rest to the
// right.
void printLine(FILE *out, const char *label, const char *value, const char *change) {
    if (change[0] == '\0') {
        fprintf(out, "  %-16s%s\n", label, value);
    } else {
        fprintf(out, "  %-16s%-16s%s\n", label, value, change);
    }
}

// Both figures go through unsigned0 before the text is made, because %+.1f keeps the sign of a
// tiny negative: a change of -0.04 is printed as +0.0, not -0.0.
void printIntensity(FILE *out, const char *label, double v, double dv) {
    char value[40];
    char change[48];
    snprintf(value, sizeof value, "%.1f nT", unsigned0(v, 0.1));
    snprintf(change, sizeof change, "%+.1f nT a year", unsigned0(dv, 0.1));
    printLine(out, label, value, change);
}

} // namespace

void printFieldReport(FILE *out, const char *path, const FieldModel *model, const FieldPlace *place,
                      const FieldValues *v) {
    char name[recordTextShownSize];
    char epoch[recordTextShownSize];
    showRecordText(model->name.text, model->name.len, model->name.cut, name);
    showRecordText(model->epochText.text, model->epochText.len, model->epochText.cut, epoch);
    fprintf(out, "%s\n  model           %s, epoch %s\n", path, name, epoch);
    printModelYears(out, model->epoch);
    // A place that rounds to 0 is north or east of it, as 0 is.
    double lat = unsigned0(place->latitude, 0.0001);
    // The longitude is turned first and zeroed second. 359.99999 becomes -0.00001 and then 0,
    // shown as 0.0000 E; in the other order it would come out as 0.0000 W.
    double lon = unsigned0(shownLongitude(place->longitude), 0.0001);
    // The letter carries the sign and the number its size: a latitude of -43.5 is shown as 43.5000
    // S.
    fprintf(out, "  place           %.4f %c, %.4f %c, %.3f km, %.4f\n", std::fabs(lat),
            lat < 0 ? 'S' : 'N', std::fabs(lon), lon < 0 ? 'W' : 'E',
            unsigned0(place->height, 0.001), place->year);
    char value[40];
    char change[48];
    // Zeroed at the two places shown, so that the exact test against 0 below also catches -0.004,
    // which would otherwise read 0.00 W.
    double d = unsigned0(v->d, 0.01);
    // No E or W for a declination of 0.
    snprintf(value, sizeof value, d == 0 ? "%.2f" : d < 0 ? "%.2f W" : "%.2f E", std::fabs(d));
    snprintf(change, sizeof change, "%+.2f degrees a year", unsigned0(v->dd, 0.01));
    printLine(out, "declination", value, change);
    snprintf(value, sizeof value, "%.2f degrees", unsigned0(v->i, 0.01));
    snprintf(change, sizeof change, "%+.2f degrees a year", unsigned0(v->di, 0.01));
    printLine(out, "inclination", value, change);
    printIntensity(out, "horizontal", v->h, v->dh);
    printIntensity(out, "north", v->x, v->dx);
    printIntensity(out, "east", v->y, v->dy);
    printIntensity(out, "down", v->z, v->dz);
    printIntensity(out, "total", v->f, v->df);
    // A report without a grid variation leaves the whole line out; one with it has no yearly
    // change to show, hence the empty last argument.
    if (v->hasGridVariation) {
        snprintf(value, sizeof value, "%.2f degrees", unsigned0(v->gridVariation, 0.01));
        printLine(out, "grid variation", value, "");
    }
}

// Each figure rounding to 0 printed as 0, never -0, as the report of one
// place prints it.
const FieldColumn fieldColumns[fieldColumnCount] = {
    {"latitude", "degrees", 4, 0.0001,
     [](const FieldPlace *p, const FieldValues *) { return p->latitude; }},
    {"longitude", "degrees", 4, 0.0001,
     [](const FieldPlace *p, const FieldValues *) { return shownLongitude(p->longitude); }},
    {"height", "km", 3, 0.001, [](const FieldPlace *p, const FieldValues *) { return p->height; }},
    {"year", "year", 4, 0.0, [](const FieldPlace *p, const FieldValues *) { return p->year; }},
    {"declination", "degrees", 4, 0.0001,
     [](const FieldPlace *, const FieldValues *v) { return v->d; }},
    {"inclination", "degrees", 4, 0.0001,
     [](const FieldPlace *, const FieldValues *v) { return v->i; }},
    {"horizontal", "nT", 2, 0.01, [](const FieldPlace *, const FieldValues *v) { return v->h; }},
    {"north", "nT", 2, 0.01, [](const FieldPlace *, const FieldValues *v) { return v->x; }},
    {"east", "nT", 2, 0.01, [](const FieldPlace *, const FieldValues *v) { return v->y; }},
    {"down", "nT", 2, 0.01, [](const FieldPlace *, const FieldValues *v) { return v->z; }},
    {"total", "nT", 2, 0.01, [](const FieldPlace *, const FieldValues *v) { return v->f; }},
    {"declination change", "degrees a year", 4, 0.0001,
     [](const FieldPlace *, const FieldValues *v) { return v->dd; }},
    {"inclination change", "degrees a year", 4, 0.0001,
     [](const FieldPlace *, const FieldValues *v) { return v->di; }},
    {"horizontal change", "nT a year", 2, 0.01,
     [](const FieldPlace *, const FieldValues *v) { return v->dh; }},
    {"north change", "nT a year", 2, 0.01,
     [](const FieldPlace *, const FieldValues *v) { return v->dx; }},
    {"east change", "nT a year", 2, 0.01,
     [](const FieldPlace *, const FieldValues *v) { return v->dy; }},
    {"down change", "nT a year", 2, 0.01,
     [](const FieldPlace *, const FieldValues *v) { return v->dz; }},
    {"total change", "nT a year", 2, 0.01,
     [](const FieldPlace *, const FieldValues *v) { return v->df; }},
};

void printFieldLine(FILE *out, const FieldPlace *p, const FieldValues *v) {
    // The line's format, made once of the columns' places, so that a line is
    // one call of fprintf, as fast as with the format written out.
    static char format[fieldColumnCount * sizeof " %.99f" + 2];
    // Static storage starts as zeros, so an empty first character means that the format is not
    // made yet. Later calls reuse it, which relies on the columns being constant.
    if (format[0] == '\0') {
        size_t len = 0;
        for (size_t i = 0; i < fieldColumnCount; i++) {
            // Places of 4, 4, 3 begin the format as "%.4f %.4f %.3f". The buffer has room for
            // two-digit places in every column, so len stays within it.
            len += static_cast<size_t>(snprintf(format + len, sizeof format - len,
                                                i == 0 ? "%%.%df" : " %%.%df",
                                                fieldColumns[i].places));
        }
        snprintf(format + len, sizeof format - len, "\n");
    }
    double f[fieldColumnCount];
    for (size_t i = 0; i < fieldColumnCount; i++) {
        const FieldColumn *c = &fieldColumns[i];
        // zeroBelow has to match the column's places: with 5 places and a unit still at 0.0001, a
        // figure of 0.00004 would be printed as 0.
        f[i] = unsigned0(c->value(p, v), c->zeroBelow);
    }
    // The arguments below are listed by hand, and fprintf reads one for each column in the format.
    // A new column needs its row in the table, the count, this check and another argument changed
    // together; a count raised without a row leaves a null value function to be called above.
    static_assert(fieldColumnCount == 18, "a figure passed for each column");
    fprintf(out, format, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11],
            f[12], f[13], f[14], f[15], f[16], f[17]);
}

// The three checks are independent, so one place can give up to three lines, and none of them
// stops the field from being printed. The static buffers are overwritten on each call and figure
// again by each check, so each message is written before the next check starts.
bool warnField(FILE *err, const char *where, const FieldModel *model, const FieldPlace *place,
               const FieldValues *values) {
    bool warned = false;
    static ModelYears years; // with the figure, some 1 KB: kept off the stack
    static char figure[figureTextSize];
    yearsOfModel(model->epoch, &years);
    // Both ends count as valid. With an end of 2030.0, the date 2030-01-01 gives no warning, while
    // 2030-01-02, about 2030.0027, does.
    if (place->year < years.start || place->year > years.end) {
        char name[recordTextShownSize];
        showRecordText(model->name.text, model->name.len, model->name.cut, name);
        // The bound passed is the one that was crossed. Plain rounding to two places would turn
        // 2030.0027 into 2030.00, the bound itself.
        formatBeside(place->year, 2, place->year < years.start ? years.start : years.end, figure);
        fprintf(err, "Warning: %s: %s is valid from %s to %s; %s is outside it\n", where, name,
                years.startText, years.endText, figure);
        warned = true;
    }
    // readPlace accepts heights down to -10 km, so one from there up to -1 km is still computed,
    // with this warning.
    if (place->height < modelHeightMin || place->height > modelHeightMax) {
        formatBeside(place->height, 3,
                     place->height < modelHeightMin ? modelHeightMin : modelHeightMax, figure);
        // The limits are written out in this text and do not follow modelHeightMin and
        // modelHeightMax when those change.
        fprintf(err, "Warning: %s: the height %s km is outside the model's -1 km to 850 km\n",
                where, figure);
        warned = true;
    }
    // The stronger warning replaces the milder one: 1,500 nT gives just the unreliable line.
    // Exactly 2,000 nT falls under caution, and exactly 6,000 nT gives no warning.
    if (values->h < compassCaution) {
        bool unreliable = values->h < compassUnreliable;
        formatBeside(values->h, 1, unreliable ? compassUnreliable : compassCaution, figure);
        // Both formats take where and then figure, so the one argument list serves either; their
        // limits too are plain text beside the constants.
        fprintf(err,
                unreliable ? "Warning: %s: the horizontal intensity is %s nT, under 2,000 nT: a "
                             "compass is unreliable here\n"
                           : "Warning: %s: the horizontal intensity is %s nT, under 6,000 nT: use "
                             "a compass with caution here\n",
                where, figure);
        warned = true;
    }
    return warned;
}
