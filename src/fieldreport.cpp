// What --field prints; see fieldreport.h.
#include "fieldreport.h"

#include "charset.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// A longitude of -180 to 360 as it is shown, -180 to 180.
double shownLongitude(double longitude) {
    return longitude > 180.0 ? longitude - 360.0 : longitude;
}

// 0 where a figure rounds to it: "-0.00" is shown as "0.00". Exactly the
// figures that printf rounds to 0: for the units here (0.1 to 0.0001) the
// double unit / 2 is the one nearest half the unit and lies above it.
double unsigned0(double v, double unit) {
    return std::fabs(v) < unit / 2 ? 0.0 : v;
}

void printLine(FILE *out, const char *label, const char *value, const char *change) {
    if (change[0] == '\0') {
        fprintf(out, "  %-16s%s\n", label, value);
    } else {
        fprintf(out, "  %-16s%-16s%s\n", label, value, change);
    }
}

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
    double lon = unsigned0(shownLongitude(place->longitude), 0.0001);
    fprintf(out, "  place           %.4f %c, %.4f %c, %.3f km, %.4f\n", std::fabs(lat),
            lat < 0 ? 'S' : 'N', std::fabs(lon), lon < 0 ? 'W' : 'E',
            unsigned0(place->height, 0.001), place->year);
    char value[40];
    char change[48];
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
    if (v->hasGridVariation) {
        snprintf(value, sizeof value, "%.2f degrees", unsigned0(v->gridVariation, 0.01));
        printLine(out, "grid variation", value, "");
    }
}

void printFieldLine(FILE *out, const FieldPlace *p, const FieldValues *v) {
    // Each figure rounding to 0 printed as 0, never -0, as the report of one
    // place prints it.
    const double angle = 0.0001;
    const double nT = 0.01;
    fprintf(out,
            "%.4f %.4f %.3f %.4f %.4f %.4f %.2f %.2f %.2f %.2f %.2f %.4f %.4f %.2f %.2f %.2f "
            "%.2f %.2f\n",
            unsigned0(p->latitude, angle), unsigned0(shownLongitude(p->longitude), angle),
            unsigned0(p->height, 0.001), p->year, unsigned0(v->d, angle), unsigned0(v->i, angle),
            unsigned0(v->h, nT), unsigned0(v->x, nT), unsigned0(v->y, nT), unsigned0(v->z, nT),
            unsigned0(v->f, nT), unsigned0(v->dd, angle), unsigned0(v->di, angle),
            unsigned0(v->dh, nT), unsigned0(v->dx, nT), unsigned0(v->dy, nT), unsigned0(v->dz, nT),
            unsigned0(v->df, nT));
}

bool warnField(FILE *err, const char *where, const FieldModel *model, const FieldPlace *place,
               const FieldValues *values) {
    bool warned = false;
    static ModelYears years; // with the figure, some 1 KB: kept off the stack
    static char figure[figureTextSize];
    yearsOfModel(model->epoch, &years);
    if (place->year < years.start || place->year > years.end) {
        char name[recordTextShownSize];
        showRecordText(model->name.text, model->name.len, model->name.cut, name);
        formatBeside(place->year, 2, place->year < years.start ? years.start : years.end, figure);
        fprintf(err, "Warning: %s: %s is valid from %s to %s; %s is outside it\n", where, name,
                years.startText, years.endText, figure);
        warned = true;
    }
    if (place->height < modelHeightMin || place->height > modelHeightMax) {
        formatBeside(place->height, 3,
                     place->height < modelHeightMin ? modelHeightMin : modelHeightMax, figure);
        fprintf(err, "Warning: %s: the height %s km is outside the model's -1 km to 850 km\n",
                where, figure);
        warned = true;
    }
    if (values->h < compassCaution) {
        bool unreliable = values->h < compassUnreliable;
        formatBeside(values->h, 1, unreliable ? compassUnreliable : compassCaution, figure);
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
