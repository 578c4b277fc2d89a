// libFuzzer target: arbitrary bytes as what --field reads: the whole input
// as a place "LAT,LON[,HEIGHT]" and as a date, each of its lines as a line of
// many places, the whole as standard input of "--field -" (its byte order
// mark, UTF-16 after one), and the whole as a record to fill the field's
// model from. Checks that what is read stands inside its bounds, that what
// is refused is said in printable text, that standard input reads as a plain
// reading of the text says, a byte at a time as in blocks, that a model
// filled is one the field can be computed of, and that the figures of every
// place read are finite.
#include "field.h"
#include "fieldinput.h"
#include "fieldsource.h"
#include "textfile.h"

#include <algorithm>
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

// The text of standard input as a plain reading takes it: a UTF-8 mark
// passed over, UTF-16 after its mark decoded unit by unit (a surrogate
// without its other half and a last byte alone each U+FFFD), then every CR
// dropped, and the text ended at its first Ctrl-Z.
std::string plainStreamText(const uint8_t *d, size_t n) {
    std::string text;
    if (n >= 2 && ((d[0] == 0xFF && d[1] == 0xFE) || (d[0] == 0xFE && d[1] == 0xFF))) {
        bool big = d[0] == 0xFE;
        auto unit = [&](size_t i) { return big ? d[i] << 8 | d[i + 1] : d[i + 1] << 8 | d[i]; };
        for (size_t i = 2; i < n;) {
            unsigned long c = i + 1 < n ? static_cast<unsigned long>(unit(i)) : 0xFFFD;
            i += 2;
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && unit(i) >= 0xDC00 && unit(i) <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<unsigned long>(unit(i)) - 0xDC00);
                i += 2;
            } else if (c >= 0xD800 && c <= 0xDFFF) {
                c = 0xFFFD;
            }
            char bytes[5] = {};
            size_t len = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
            static const unsigned char leads[] = {0, 0, 0xC0, 0xE0, 0xF0};
            for (size_t k = len - 1; k > 0; k--, c >>= 6) {
                bytes[k] = static_cast<char>(0x80 | (c & 0x3F));
            }
            bytes[0] = static_cast<char>(leads[len] | c);
            text.append(bytes, len);
        }
    } else {
        size_t start = n >= 3 && d[0] == 0xEF && d[1] == 0xBB && d[2] == 0xBF ? 3 : 0;
        text.assign(reinterpret_cast<const char *>(d) + start, n - start);
    }
    text = text.substr(0, text.find('\x1A'));
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// Every line of standard input as --field - reads it, chunk bytes at a
// time, joined.
std::string streamText(const uint8_t *data, size_t size, size_t chunk) {
    static TextFile text; // 64 KiB: kept off the stack
    FILE *in = fmemopen(const_cast<uint8_t *>(data), size, "rb");
    require(in != nullptr, "fmemopen failed");
    textOpen(&text, in, chunk);
    (void)textStreamMark(&text);
    std::string lines;
    char buff[256];
    for (size_t len; (len = textReadLine(&text, buff, sizeof buff)) > 0;) {
        lines.append(buff, len);
    }
    require(textEof(&text) && !textError(&text), "standard input not read to its end");
    fclose(in);
    return lines;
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

    // The whole input as standard input of --field -.
    if (size > 0) {
        std::string plain = plainStreamText(data, size);
        for (size_t chunk : {size_t(1), size_t(7), textBufferSize}) {
            require(streamText(data, size, chunk) == plain,
                    "standard input read otherwise than its text");
        }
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
