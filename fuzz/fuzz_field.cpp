// libFuzzer target: arbitrary bytes as what --field reads: the whole input
// as a place "LAT,LON[,HEIGHT]" and as a date, each of its lines as a line of
// many places, and the whole as a record to fill the field's model from.
// Checks that what is read stands inside its bounds, that what is refused is
// said in printable text, that a model filled is one the field can be
// computed of, and that the figures of every place read are finite.
#include "field.h"
#include "fieldinput.h"
#include "fieldsource.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

void require(bool holds, const char *what) {
    if (!holds) {
        fprintf(stderr, "fuzz_field: %s\n", what);
        abort();
    }
}

void requireShowable(const char *why) {
    size_t len = strlen(why);
    require(len > 0 && len < inputWhySize, "an empty or overlong reason");
    for (size_t i = 0; i < len; i++) {
        unsigned char c = static_cast<unsigned char>(why[i]);
        require(c >= 0x20 && c < 0x7F, "a reason that is not printable ASCII");
    }
}

void requirePlace(const FieldPlace *place) {
    require(place->latitude >= -90 && place->latitude <= 90, "a latitude out of bounds");
    require(place->longitude >= -180 && place->longitude <= 360, "a longitude out of bounds");
    require(std::isfinite(place->height) && place->height >= placeHeightMin,
            "a height out of bounds");
}

void requireFinite(const FieldModel *model, const FieldPlace *place) {
    FieldValues v;
    require(computeField(model, place, &v), "a model the field is not computed of");
    const double figures[] = {v.x,  v.y,  v.z,  v.h,  v.f,
                              v.i,  v.d,  v.dx, v.dy, v.dz,
                              v.dh, v.df, v.di, v.dd, v.gridVariation};
    for (double f : figures) {
        require(std::isfinite(f), "a figure that is not finite");
    }
}

// A small model of degree 2 for the places read.
const FieldModel *smallModel() {
    static std::unique_ptr<FieldModel> model;
    if (model == nullptr) {
        model.reset(new FieldModel());
        model->degree = 2;
        model->epoch = 2020.0;
        model->coefficients[fieldIndex(1, 0)] = {-29404.5, 0, 6.7, 0};
        model->coefficients[fieldIndex(1, 1)] = {-1450.7, 4652.9, 7.7, -25.1};
        model->coefficients[fieldIndex(2, 0)] = {-2500.0, 0, -11.5, 0};
        model->coefficients[fieldIndex(2, 1)] = {2982.0, -2991.6, -7.1, -30.2};
        model->coefficients[fieldIndex(2, 2)] = {1676.8, -734.8, -2.2, -23.9};
    }
    return model.get();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const char *bytes = reinterpret_cast<const char *>(data);
    std::string text(bytes, size);
    char why[inputWhySize];

    // The whole input as the value of --field and of --date (up to its
    // first NUL, as an argument is).
    FieldPlace place = {0, 0, 0, 2022.5};
    if (readPlace(text.c_str(), &place, why)) {
        requirePlace(&place);
        requireFinite(smallModel(), &place);
    } else {
        requireShowable(why);
    }
    double year = 0;
    if (readDate(text.c_str(), &year, why)) {
        require(year >= 1.0 && year < 10000.0, "a year out of bounds");
    } else {
        requireShowable(why);
    }

    // Each line as a line of many places.
    for (size_t at = 0; at < size;) {
        const char *lf = static_cast<const char *>(memchr(bytes + at, '\n', size - at));
        size_t len = lf != nullptr ? static_cast<size_t>(lf - (bytes + at)) + 1 : size - at;
        PlaceLine read = readPlaceLine(bytes + at, len, 2022.5, &place, why);
        if (read == placeLineRead) {
            requirePlace(&place);
            require(place.year >= 1.0 && place.year < 10000.0, "a line's year out of bounds");
            requireFinite(smallModel(), &place);
        } else if (read == placeLineBad) {
            requireShowable(why);
        }
        at += len;
    }

    // The whole input as a record, in two pieces: a model filled is one the
    // field is computed of, and the same whatever the pieces.
    static FieldModel model;
    static FieldModel again;
    static FieldFill fill;
    fillStart(&fill, &model);
    fillBytes(&fill, bytes, size);
    FillStatus status = fillEnd(&fill);
    fillStart(&fill, &again);
    fillBytes(&fill, bytes, size / 2);
    fillBytes(&fill, bytes + size / 2, size - size / 2);
    require(fillEnd(&fill) == status, "a record read in pieces reads otherwise");
    if (status == fillDone) {
        require(model.degree >= 1 && model.degree <= fieldDegreeMax, "a degree out of bounds");
        require(memcmp(&model, &again, sizeof model) == 0, "a model that depends on the pieces");
        FieldPlace here = {45, 10, 0, model.epoch + 1};
        if (std::isfinite(here.year) && std::fabs(model.epoch) < 1e6) {
            FieldValues v;
            require(computeField(&model, &here, &v), "a filled model the field is not computed of");
        }
    }
    return 0;
}
