// The interoperability test's helper around the field (tests/field_interop.sh):
//
//   field_tool points MODEL        the field of the model file MODEL at each
//                                  "YEAR LAT LON HEIGHT_KM" line of standard
//                                  input: D I H X Y Z F and their changes
//   field_tool geographiclib MODEL DIR NAME
//                                  writes the model as DIR/NAME.wmm and
//                                  DIR/NAME.wmm.cof, the other calculator's
//                                  model files
//   field_tool random DEGREE SEED  writes a model file of that degree, its
//                                  coefficients drawn at random
#include "field.h"
#include "field_model.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>

namespace {

// Appends the file's bytes to text unchanged, since "rb" does no line-end translation. On false,
// text may already hold the part read before the failure.
bool readText(const char *path, std::string *text) {
    FILE *f = fopen(path, "rb");
    if (f == nullptr) {
        return false;
    }
    char block[4096];
    size_t n;
    while ((n = fread(block, 1, sizeof block, f)) > 0) {
        text->append(block, n);
    }
    // The error flag has to be asked for before fclose, after which the stream no longer exists.
    // The close still happens when reading failed.
    bool good = !ferror(f);
    return fclose(f) == 0 && good;
}

// Prints one line for each input line, in input order, so the two can be paired by position. The
// first line without four numbers ends the run with 1, and the lines before it have already been
// printed.
int points(const FieldModel &model) {
    char line[256];
    while (fgets(line, sizeof line, stdin) != nullptr) {
        FieldPlace place;
        if (sscanf(line, "%lf %lf %lf %lf", &place.year, &place.latitude, &place.longitude,
                   &place.height) != 4) {
            fprintf(stderr, "Error: not a place: %s", line);
            return 1;
        }
        FieldValues v;
        if (!computeField(&model, &place, &v)) {
            fprintf(stderr, "Error: the model's degree is out of range\n");
            return 1;
        }
        // The order is D I H X Y Z F and then the changes likewise, not the order of the record's
        // members. Angles get ten decimals and intensities eight.
        printf("%.10f %.10f %.8f %.8f %.8f %.8f %.8f %.10f %.10f %.8f %.8f %.8f %.8f %.8f\n", v.d,
               v.i, v.h, v.x, v.y, v.z, v.f, v.dd, v.di, v.dh, v.dx, v.dy, v.dz, v.df);
    }
    // Output is buffered, so a failed write may show only when it is flushed; the exit status
    // carries that to the caller.
    return ferror(stdin) || fflush(stdout) != 0 ? 1 : 0;
}

// Shifts take the value apart low byte first, so the file is little endian on any host: 12 is
// written as 0C 00 00 00. The cast to unsigned keeps the shifts well defined for negative values.
bool putInt32(FILE *f, int32_t value) {
    uint32_t u = static_cast<uint32_t>(value);
    unsigned char bytes[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                              static_cast<unsigned char>(u >> 16),
                              static_cast<unsigned char>(u >> 24)};
    return fwrite(bytes, 1, 4, f) == 4;
}

// Copies the double's bits into an integer with memcpy, which breaks no aliasing rule, then writes
// them low byte first: 1.0 ends in the bytes F0 3F.
bool putDouble(FILE *f, double value) {
    uint64_t u;
    memcpy(&u, &value, sizeof u);
    unsigned char bytes[8];
    for (int i = 0; i < 8; i++) {
        bytes[i] = static_cast<unsigned char>(u >> (8 * i));
    }
    return fwrite(bytes, 1, 8, f) == 8;
}

// One set of coefficients in the other calculator's order: N and M, the
// cosine coefficients order by order, each from degree m (from 0 at order
// 0) to N, then the sine coefficients likewise from order 1.
bool putSet(FILE *f, const FieldModel &model, bool change) {
    const int top = model.degree;
    bool good = putInt32(f, top) && putInt32(f, top);
    // The first pass writes cosine coefficients, the second sine ones, which start at order 1. For
    // degree 2 that is (0,0) (1,0) (2,0) (1,1) (2,1) (2,2), then (1,1) (2,1) (2,2): nine doubles.
    for (int sine = 0; sine < 2; sine++) {
        for (int m = sine; m <= top; m++) {
            for (int n = m; n <= top; n++) {
                // The model holds no set of degree 0, so the place for (0,0) is filled with 0 and
                // fieldIndex is not asked about it.
                const FieldCoefficient *c = n > 0 ? &model.coefficients[fieldIndex(n, m)] : nullptr;
                double value = 0;
                if (c != nullptr) {
                    value = sine ? (change ? c->hdot : c->h) : (change ? c->gdot : c->g);
                }
                // The write stands left of the && so that it is still made after an earlier
                // failure; good, once false, stays false.
                good = putDouble(f, value) && good;
            }
        }
    }
    return good;
}

int geographiclib(const FieldModel &model, const std::string &dir, const std::string &name) {
    const char id[] = "ORVTEST1"; // eight characters
    std::string path = dir + "/" + name + ".wmm";
    FILE *f = fopen(path.c_str(), "wb");
    if (f == nullptr) {
        fprintf(stderr, "Error: could not create %s\n", path.c_str());
        return 1;
    }
    fprintf(f,
            "WMMF-1\nName %s\nRadius 6371200\nNumModels 1\nEpoch %.1f\nDeltaEpoch 5\n"
            "MinTime %.1f\nMaxTime %.1f\nMinHeight -10000\nMaxHeight 1000000\n"
            "Normalization Schmidt\nByteOrder Little\nType Linear\nID %s\n",
            name.c_str(), model.epoch, model.epoch, model.epoch + 5, id);
    if (ferror(f) != 0 || fclose(f) != 0) {
        fprintf(stderr, "Error: could not write %s\n", path.c_str());
        return 1;
    }
    path += ".cof";
    f = fopen(path.c_str(), "wb");
    if (f == nullptr) {
        fprintf(stderr, "Error: could not create %s\n", path.c_str());
        return 1;
    }
    // The id has to equal the header's ID line; the array's closing NUL is left out. The field's
    // set comes first, its yearly changes second.
    bool good = fwrite(id, 1, 8, f) == 8 && putSet(f, model, false) && putSet(f, model, true);
    // fclose comes first in the condition so that the file is closed even when a write failed.
    if (fclose(f) != 0 || !good) {
        fprintf(stderr, "Error: could not write %s\n", path.c_str());
        return 1;
    }
    return 0;
}

int randomModel(int degree, unsigned long long seed) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> unit(-1, 1);
    printf("    2020.0            RANDOM-%d      12/24/2026\n", degree);
    for (int n = 1; n <= degree; n++) {
        for (int m = 0; m <= n; m++) {
            // The draws are made in the order g, h, gdot, hdot, and order 0 takes two instead of
            // four. Changing that order changes the model a seed gives. Sizes fall with degree: g
            // stays within 30000 at degree 1 and within 3000 at degree 10.
            double g = unit(random) * 30000 / n, h = m > 0 ? unit(random) * 30000 / n : 0;
            double gdot = unit(random) * 20 / n, hdot = m > 0 ? unit(random) * 20 / n : 0;
            printf("%4d%4d%12.4f%12.4f%11.4f%11.4f\n", n, m, g, h, gdot, hdot);
        }
    }
    // readFieldModel stops at a line that begins with six nines, so these lines end the
    // coefficients.
    printf("%s\n%s\n", std::string(48, '9').c_str(), std::string(48, '9').c_str());
    return fflush(stdout) != 0 ? 1 : 0;
}

} // namespace

int main(int argc, char **argv) {
    // This command is matched before a model is read, because its second argument is a degree and
    // not a path. A wrong command line exits with 2, a failure in the work with 1.
    if (argc == 4 && strcmp(argv[1], "random") == 0) {
        return randomModel(atoi(argv[2]), strtoull(argv[3], nullptr, 10));
    }
    if (argc < 3) {
        fprintf(stderr, "usage: field_tool points MODEL | geographiclib MODEL DIR NAME | "
                        "random DEGREE SEED\n");
        return 2;
    }
    std::string text;
    std::unique_ptr<FieldModel> model;
    if (!readText(argv[2], &text) || (model = readFieldModel(text)) == nullptr) {
        fprintf(stderr, "Error: could not read the model %s\n", argv[2]);
        return 1;
    }
    if (argc == 3 && strcmp(argv[1], "points") == 0) {
        return points(*model);
    }
    if (argc == 5 && strcmp(argv[1], "geographiclib") == 0) {
        return geographiclib(*model, argv[3], argv[4]);
    }
    fprintf(stderr, "Error: unknown command %s\n", argv[1]);
    return 2;
}
