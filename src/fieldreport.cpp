// What --field prints; see fieldreport.h.
#include "fieldreport.h"

#include <cmath>
#include <cstring>

namespace {

// A longitude of -180 to 360 as it is shown, -180 to 180.
double shownLongitude(double longitude) {
    // 270 becomes -90, which the report prints as 90 W; 180 itself is not above the limit and
    // stays 180 E.
    return longitude > 180.0 ? longitude - 360.0 : longitude;
}

// 0 where a figure rounds to it: "-0.00" is shown as "0.00".
double unsigned0(double v, double unit) {
    // unit is the last place the caller prints: with 0.01, -0.004 becomes 0, while -0.006 is kept
    // and prints as -0.01.
    return std::fabs(v) < unit / 2 ? 0.0 : v;
}

// An empty change selects the form without a third column, so the value is not padded with
// trailing spaces.
void printLine(FILE *out, const char *label, const char *value, const char *change) {
    if (change[0] == '\0') {
        fprintf(out, "  %-16s%s\n", label, value);
    } else {
        fprintf(out, "  %-16s%-16s%s\n", label, value, change);
    }
}

// Both figures are cleared of a negative zero at the 0.1 they are printed to, so a tiny negative
// change reads "+0.0".
void printIntensity(FILE *out, const char *label, double v, double dv) {
    char value[40];
    char change[48];
    snprintf(value, sizeof value, "%.1f nT", unsigned0(v, 0.1));
    snprintf(change, sizeof change, "%+.1f nT a year", unsigned0(dv, 0.1));
    printLine(out, label, value, change);
}

} // namespace

// size counts the NUL and must be at least 1, as the NUL is written even when no character fits. A
// longer name is cut, and bytes outside printable ASCII become '?', so a control character in a
// model's name does not reach the output.
void showModelName(const FieldModel *model, char *shown, size_t size) {
    size_t n = 0;
    for (; model->name[n] != '\0' && n + 1 < size; n++) {
        unsigned char c = static_cast<unsigned char>(model->name[n]);
        shown[n] = c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    }
    shown[n] = '\0';
}

void printModelYears(FILE *out, double epoch) {
    fprintf(out, "  valid           %.1f to %.1f\n", epoch, epoch + modelYears);
}

void printFieldReport(FILE *out, const char *path, const FieldModel *model, const FieldPlace *place,
                      const FieldValues *v) {
    char name[fieldNameMax + 1];
    showModelName(model, name, sizeof name);
    fprintf(out, "%s\n  model           %s, epoch %.1f\n", path, name, model->epoch);
    printModelYears(out, model->epoch);
    // Wrapped before the letter is chosen, since E or W comes from the sign of the wrapped value.
    double lon = shownLongitude(place->longitude);
    fprintf(out, "  place           %.4f %c, %.4f %c, %.3f km, %.4f\n", std::fabs(place->latitude),
            place->latitude < 0 ? 'S' : 'N', std::fabs(lon), lon < 0 ? 'W' : 'E',
            unsigned0(place->height, 0.001), place->year);
    char value[40];
    char change[48];
    // Rounded before the letter is picked: -0.004 prints as "0.00" with no letter, -1.5 as "1.50
    // W". The letter carries the sign, hence the fabs below; the yearly change keeps its own sign,
    // plus being eastward.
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
    // gridVariation is 0 where there is no grid, so the flag, not the value, decides whether the
    // line appears.
    if (v->hasGridVariation) {
        snprintf(value, sizeof value, "%.2f degrees", unsigned0(v->gridVariation, 0.01));
        printLine(out, "grid variation", value, "");
    }
}

// Eighteen figures separated by single spaces, signs in place of letters. The yearly changes
// follow in the same order as the seven values they belong to, so the format and the arguments
// must be changed together.
void printFieldLine(FILE *out, const FieldPlace *p, const FieldValues *v) {
    fprintf(out,
            "%.4f %.4f %.3f %.4f %.4f %.4f %.2f %.2f %.2f %.2f %.2f %.4f %.4f %.2f %.2f %.2f "
            "%.2f %.2f\n",
            p->latitude, shownLongitude(p->longitude), p->height, p->year, v->d, v->i, v->h, v->x,
            v->y, v->z, v->f, v->dd, v->di, v->dh, v->dx, v->dy, v->dz, v->df);
}

// The year, the height and the horizontal intensity are checked independently, so one place can
// draw up to three warnings; true when there was at least one.
bool warnField(FILE *err, const char *where, const FieldModel *model, const FieldPlace *place,
               const FieldValues *values) {
    bool warned = false;
    double end = model->epoch + modelYears;
    // Both ends count as valid: a year equal to the epoch or to end draws no warning.
    if (place->year < model->epoch || place->year > end) {
        char name[fieldNameMax + 1];
        showModelName(model, name, sizeof name);
        fprintf(err, "Warning: %s: %s is valid from %.1f to %.1f; %.2f is outside it\n", where,
                name, model->epoch, end, place->year);
        warned = true;
    }
    // The message spells out the limits as text, so it must change along with the constants; the
    // same holds for the compass limits below.
    if (place->height < modelHeightMin || place->height > modelHeightMax) {
        fprintf(err, "Warning: %s: the height %.3f km is outside the model's -1 km to 850 km\n",
                where, place->height);
        warned = true;
    }
    // The lower limit is tested first, as a value under it is under the other too: 1,500 nT gives
    // only the "unreliable" warning, 4,000 nT only the "caution" one.
    if (values->h < compassUnreliable) {
        fprintf(err,
                "Warning: %s: the horizontal intensity is %.1f nT, under 2,000 nT: a compass "
                "is unreliable here\n",
                where, values->h);
        warned = true;
    } else if (values->h < compassCaution) {
        fprintf(err,
                "Warning: %s: the horizontal intensity is %.1f nT, under 6,000 nT: use a "
                "compass with caution here\n",
                where, values->h);
        warned = true;
    }
    return warned;
}
