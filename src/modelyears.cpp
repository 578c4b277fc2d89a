// The years a model is made for; see modelyears.h.
#include "modelyears.h"

#include <cstdlib>
#include <cstring>

void formatBeside(double v, int places, double limit, char *text) {
    // Past 20 places a double's figures are its binary digits' noise.
    const int placesMost = 20;
    v += 0.0; // a zero shown without a sign
    for (;; places++) {
        snprintf(text, figureTextSize, "%.*f", places, v);
        double read = strtod(text, nullptr);
        if (places >= placesMost ||
            ((read < limit) == (v < limit) && (read > limit) == (v > limit))) {
            return;
        }
    }
}

void yearsOfModel(double epoch, ModelYears *years) {
    years->start = epoch + 0.0;
    formatBeside(years->start, 1, years->start, years->startText);
    // Five years on, to as many places: the sum of the decimals, which
    // start + 5 rounds to (it differs from it in the last bits at most).
    const char *point = strchr(years->startText, '.');
    int places = point != nullptr ? static_cast<int>(strlen(point + 1)) : 0;
    snprintf(years->endText, sizeof years->endText, "%.*f", places, years->start + modelYears);
    years->end = strtod(years->endText, nullptr);
}

void printModelYears(FILE *out, double epoch) {
    static ModelYears years; // some 700 bytes: kept off the stack
    yearsOfModel(epoch, &years);
    fprintf(out, "  valid           %s to %s\n", years.startText, years.endText);
}
