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

#endif
