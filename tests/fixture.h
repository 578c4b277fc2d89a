// What the tests share: the files in tests/fixtures, which the unit tests,
// the end-to-end tests, the interoperability test and the fuzzer read alike,
// a well-formed model, and the bytes of a stream. ORVMODEL_FIXTURES is
// that folder's absolute path; a Windows test program under Wine reaches it
// on the drive that holds the build.
#ifndef ORVMODEL_TESTS_FIXTURE_H
#define ORVMODEL_TESTS_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

// Every byte of the stream f, read from its start.
inline std::string readAll(FILE *f) {
    std::string bytes;
    rewind(f);
    char block[4096];
    size_t n;
    while ((n = fread(block, 1, sizeof block, f)) > 0) {
        bytes.append(block, n);
    }
    if (ferror(f)) {
        ADD_FAILURE() << "a read failed";
    }
    return bytes;
}

// The bytes of the fixture file named name; a failure when it cannot be read.
inline std::string fixture(const std::string &name) {
    std::string path = std::string(ORVMODEL_FIXTURES) + "/" + name;
    FILE *f = fopen(path.c_str(), "rb");
    if (f == nullptr) {
        ADD_FAILURE() << "could not open " << path;
        return "";
    }
    std::string bytes = readAll(f);
    fclose(f);
    return bytes;
}

// The worked example: a model file whose coefficients skip from degree 1 to
// degree 10 and whose terminator stands twice, and the record it makes.
inline const std::string &workedModel() {
    static const std::string bytes = fixture("worked.cof");
    return bytes;
}
inline const std::string &workedRecord() {
    static const std::string bytes = fixture("worked.record");
    return bytes;
}

// A whole, well-formed model of degree 2 in the published layout.
const std::string wmmModel = "    2025.0            WMM-TEST        11/13/2024\n"
                             "  1  0  -29000.5       0.0       11.0        0.0\n"
                             "  1  1   -1500.2    4600.7        9.5      -20.5\n"
                             "  2  0   -2500.6       0.0      -11.5        0.0\n"
                             "  2  1    2900.1   -3100.6       -5.5      -27.5\n"
                             "  2  2    1600.3    -800.1       -8.5      -12.5\n"
                             "999999999999999999999999999999999999999999999999\n"
                             "999999999999999999999999999999999999999999999999\n";

// Text in UTF-16 without a mark, from its units, little-endian or
// big-endian.
inline std::string utf16Bytes(const std::u16string &units, bool bigEndian) {
    std::string bytes;
    for (char16_t u : units) {
        char high = static_cast<char>(u >> 8);
        char low = static_cast<char>(u & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

// The report of --field of the World Magnetic Model 2020 (WMM2020.COF) read
// from path, at one of its published test places: 80 N, 96 W, 48 km, 2020.0.
inline std::string wmm2020Report(const std::string &path) {
    return path + "\n"
                  "  model           WMM-2020, epoch 2020.0\n"
                  "  valid           2020.0 to 2025.0\n"
                  "  place           80.0000 N, 96.0000 W, 48.000 km, 2020.0000\n"
                  "  declination     37.40 W         +1.95 degrees a year\n"
                  "  inclination     88.03 degrees   -0.04 degrees a year\n"
                  "  horizontal      1910.8 nT       +41.6 nT a year\n"
                  "  north           1518.0 nT       +72.5 nT a year\n"
                  "  east            -1160.5 nT      +26.3 nT a year\n"
                  "  down            55671.9 nT      -11.3 nT a year\n"
                  "  total           55704.7 nT      -9.8 nT a year\n"
                  "  grid variation  58.60 degrees\n";
}

#endif
