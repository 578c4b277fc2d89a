// Unit tests of the six numbers of a coefficient set.
#include "coefficients.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A set is taken whole or refused whole: exactly six numbers parted by spaces, the first two
// whole. The limit on a number is its length as well as its value: 1 and 126 zeros, 127
// characters, is read as 1e126, while "-0." and 125 zeros, 128 characters, is refused although it
// is just zero.
TEST(Coefficients, TheSixNumbersOfASet) {
    struct Row {
        const char *what;
        std::string set;
        bool read;
        double values[coefficientFields];
    } rows[] = {
        {"a published line",
         "  1  0  -29404.5       0.0        6.7        0.0",
         true,
         {1, 0, -29404.5, 0, 6.7, 0}},
        {"a set of a record",
         "2 1 -2499.6 -3014.2 -11.0 -28.8",
         true,
         {2, 1, -2499.6, -3014.2, -11, -28.8}},
        {"leading zeros, minus zero, a '.' without decimals",
         "  0012 -000 7. -0.0 123456789.5 0.125    ",
         true,
         {12, 0, 7, 0, 123456789.5, 0.125}},
        {"a degree too long to hold",
         "12345678901234567890 1 1 2 3 4",
         true,
         {12345678901234567890.0, 1, 1, 2, 3, 4}},
        {"five fields", "  2  0 -29402.5 0.0 6.5", false, {}},
        {"seven fields", "  1  1 1 2 3 4 5", false, {}},
        {"a degree that is no whole number", "  2.5  0 1 2 3 4", false, {}},
        {"an order that is no whole number", "  2  0. 1 2 3 4", false, {}},
        {"numbers not as the model files write them", "  1  0 1e3 .5 +1 4", false, {}},
        {"a tab between two numbers", "  2  1 -29402.5\t4499.25 6.5 -0.5", false, {}},
        {"a line end", "  1  0 1 2 3 4\n", false, {}},
        {"a number of 127 characters",
         "1 0 1" + std::string(126, '0') + " 2 3 4",
         true,
         {1, 0, 1e126, 2, 3, 4}},
        {"a number of 128 characters", "1 0 -0." + std::string(125, '0') + " 2 3 4", false, {}},
        {"a number beyond a double's range", "1 0 1" + std::string(400, '0') + " 2 3 4", false, {}},
        {"nothing", "   ", false, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // No accepted row expects a -1, so a field left unwritten shows. A refused row must leave
        // all six at -1, even where its first five fields were good.
        double values[coefficientFields] = {-1, -1, -1, -1, -1, -1};
        EXPECT_EQ(readCoefficientValues(row.set.data(), row.set.size(), values), row.read);
        for (int k = 0; k < coefficientFields; k++) {
            // The comparison is exact, not within a tolerance, but -0.0 equals 0, so the sign of a
            // zero isn't checked.
            EXPECT_EQ(values[k], row.read ? row.values[k] : -1) << "field " << k + 1;
        }
    }
}

} // namespace
