// The files in tests/fixtures, which the unit tests, the end-to-end tests,
// the interoperability test and the fuzzer read alike. ORVMODEL_FIXTURES is
// that folder's absolute path; a Windows test program under Wine reaches it
// on the drive that holds the build.
#ifndef ORVMODEL_TESTS_FIXTURE_H
#define ORVMODEL_TESTS_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

// The bytes of the fixture file named name; a failure when it cannot be read.
inline std::string fixture(const std::string &name) {
    std::string path = std::string(ORVMODEL_FIXTURES) + "/" + name;
    std::string bytes;
    FILE *f = fopen(path.c_str(), "rb");
    if (f == nullptr) {
        ADD_FAILURE() << "could not open " << path;
        return bytes;
    }
    char block[4096];
    size_t n;
    while ((n = fread(block, 1, sizeof block, f)) > 0) {
        bytes.append(block, n);
    }
    if (ferror(f)) {
        ADD_FAILURE() << "could not read " << path;
    }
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

#endif
