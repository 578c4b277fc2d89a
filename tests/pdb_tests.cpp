// Unit tests of the database file's layout: the header writer, byte for
// byte, and the big-endian stores.
#include "pdb.h"
#include "pdb_front.h"
#include "platform.h"
#include "unit_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string header(const char *name, long long clock) {
    fixedTime = clock;
    readClock = fixedClock;
    FILE *out = scratchFile();
    EXPECT_TRUE(writeHeader(out, name, 12, "data", "OrVd"));
    EXPECT_EQ(ftell(out), 88);
    std::string bytes = readAll(out);
    fclose(out);
    readClock = systemClock;
    return bytes;
}

std::string bytesOf(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) {
        s.push_back(static_cast<char>(v));
    }
    return s;
}

TEST(BigEndian, StoresMostSignificantByteFirst) {
    uint8_t l[4];
    setlong(l, 0x01020304u);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(l), 4), bytesOf({1, 2, 3, 4}));
    setlong(l, 0xFFFFFFFEu);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(l), 4), bytesOf({0xFF, 0xFF, 0xFF, 0xFE}));
    uint8_t s[2];
    setshort(s, 0xABCD);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(s), 2), bytesOf({0xAB, 0xCD}));
}

TEST(Header, EveryByteForModelAbc) {
    // Clock 0 is 1970-01-01, 2082844800 seconds after the handheld's epoch.
    EXPECT_EQ(header("abc", 0), pdbFront(modelFront("abc", 2082844800u)));
}

TEST(Header, TimesAndNames) {
    struct Case {
        const char *name;
        long long clock;
        uint32_t stored;
    } cases[] = {
        {"abc", 1, 2082844801u},
        {"abc", 1766361600, 3849206400u}, // 2025-12-22 00:00:00 UTC
        // The sum is kept modulo 2^32 once it passes 2040-02-06.
        {"abc", 4294967296LL - 2082844800LL, 0u},
        {"abc", 4294967296LL - 2082844800LL + 77, 77u},
        {"", 5, 2082844805u},
        {"ABCDEFGHIJKLMNO", 5, 2082844805u},
        {"sub/abc", 5, 2082844805u},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.clock));
        // Made and changed at that time, never backed up.
        EXPECT_EQ(header(c.name, c.clock), pdbFront(modelFront(c.name, c.stored)));
    }
}

TEST(Header, NameInTheHandheldsCharacterSet) {
    EXPECT_EQ(header("M\xc3\xbcller", 0), pdbFront(modelFront("M\xfcller", 2082844800u)));
    // Names are checked before; one the handheld cannot show is not written.
    FILE *out = scratchFile();
    EXPECT_FALSE(writeHeader(out, "\xd0\x9a\xd0\xb0", 12, "data", "OrVd"));
    EXPECT_EQ(ftell(out), 0);
    fclose(out);
}

TEST(Header, OverlongNameKeepsItsNul) {
    EXPECT_EQ(header("0123456789012345678901234567890123456789", 0),
              pdbFront(modelFront("0123456789012345678901234567890", 2082844800u)));
}

} // namespace
