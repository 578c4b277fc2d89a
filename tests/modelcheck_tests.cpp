// Unit tests of the model check: the faults of the coefficient layout and
// their warnings, and its readings of a line and of a window held to each
// other.
#include "coefficients.h"
#include "crlf.h"
#include "modelcheck.h"
#include "record.h"
#include "unit_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// The warnings the check gives for a model file, as the program prints them.
std::string warningsFor(const std::string &model, size_t chunk = textBufferSize) {
    Converted c = convertEveryWay(model, chunk);
    EXPECT_EQ(c.result.status, convertDone);
    return c.warnings;
}

// A model of the given degree with every line in order, as the model
// files lay it out; fields replaced by line number (1 for the first
// coefficient line) where the table says.
std::string modelOfDegree(int degree,
                          const char *header = "    2025.0            TEST            11/13/2024") {
    std::string model = std::string(header) + "\n";
    for (int n = 1; n <= degree; n++) {
        for (int m = 0; m <= n; m++) {
            char line[96];
            snprintf(line, sizeof line, "%3d%3d%12.1f%11.1f%11.1f%11.1f\n", n, m, -29404.5 + n,
                     m == 0 ? 0.0 : 4500.25 - m, 6.5, m == 0 ? 0.0 : -0.5);
            model += line;
        }
    }
    return model;
}

// The model with line k (counting the header as 1) replaced, or removed
// when with is null.
std::string withLine(const std::string &model, int k, const char *with) {
    size_t start = 0;
    for (int i = 1; i < k; i++) {
        start = model.find('\n', start) + 1;
    }
    size_t end = model.find('\n', start) + 1;
    return model.substr(0, start) + (with != nullptr ? std::string(with) + "\n" : "") +
           model.substr(end);
}

TEST(ModelCheck, WellFormedModelsGiveNoWarning) {
    const std::string clean = modelOfDegree(12) + terminator + terminator;
    for (size_t chunk : {textBufferSize, size_t(7)}) {
        EXPECT_EQ(warningsFor(clean, chunk), "");
        EXPECT_EQ(warningsFor(withCrLf(clean), chunk), "") << "CR LF";
        EXPECT_EQ(warningsFor("\xEF\xBB\xBF" + withCrLf(clean), chunk), "") << "byte order mark";
    }
    // Blank lines, a last terminator without LF, lines after it not looked at.
    std::string loose =
        modelOfDegree(2, "2025.0 LOOSE 11/13/2024\n\n   ") + "999\nnot a line of the model\n";
    EXPECT_EQ(warningsFor(loose), "");
    EXPECT_EQ(warningsFor(modelOfDegree(1) + "9"), "");
    // Numbers as the model files write them, spaced any way.
    EXPECT_EQ(warningsFor("2025.0 M\n1 0 -29404.5 0 12 0.0\n 1   1 7 -0.0 123456789.5 1\n9\n"), "");
}

TEST(ModelCheck, EachFaultItsFirstLineAndCount) {
    const std::string model = modelOfDegree(3); // lines 2 to 10: (1,0) ... (3,3)
    const std::string end = terminator;
    const std::string w = "Warning: m.cof line ";
    const std::string noName =
        "the header line gives the record no model name: the handheld takes the next field for it, "
        "and reads every coefficient set one field off\n";
    const std::string joined = "the record joins the terminator line's first field to the header's "
                               "last field: the handheld reads the two as one\n";
    struct Case {
        const char *what;
        std::string model;
        std::string warnings;
    } cases[] = {
        // The record keeps the first field of such a header alone.
        {"header without a number", withLine(model, 1, "WMM-2025 2025.0 11/13/2024") + end,
         w + "1: the header line does not begin with a number (the model's epoch)\n" + w +
             "1: " + noName},
        {"a faulty header after blank lines", "\n  \n" + withLine(model, 1, "WMM 2025.0") + end,
         w + "3: the header line does not begin with a number (the model's epoch)\n" + w +
             "3: " + noName},
        {"a line of five numbers", withLine(model, 4, "  2  0 -29402.5 0.0 6.5") + end,
         w + "4: the line holds 5 fields, not 6\n"},
        {"two lines of seven",
         withLine(withLine(model, 3, "  1  1 1 2 3 4 5"), 6, "  2  2 1 2 3 4 5") + end,
         w + "3: the line holds 7 fields, not 6 (2 lines in all)\n"},
        {"a tab joins two numbers", withLine(model, 5, "  2  1 -29402.5\t4499.25 6.5 -0.5") + end,
         w + "5: the line holds 5 fields, not 6\n" + w + "5: field 3 is not a number\n"},
        {"a word for a number", withLine(model, 6, "  2  2 -29402.5 4498.25 six -0.5") + end,
         w + "6: field 5 is not a number\n"},
        {"two bad fields: the first is named", withLine(model, 6, "  2  2 -29402.5 g h -0.5") + end,
         w + "6: field 4 is not a number\n"},
        {"a seventh field that is a word",
         withLine(model, 6, "  2  2 -29402.5 4498.25 6.5 -0.5 seven") + end,
         w + "6: the line holds 7 fields, not 6\n"},
        {"a line of one word", withLine(model, 4, "  word") + end,
         w + "4: the line holds 1 field, not 6\n" + w + "4: field 1 is not a whole number\n"},
        {"a line of one number", withLine(model, 4, "  2") + end,
         w + "4: the line holds 1 field, not 6\n"},
        {"a last character of no number, on a line of the faster reading",
         withLine(model, 4, "  2  0  -29402.5       0.0        6.5        0.0+") + end,
         w + "4: field 6 is not a number\n"},
        // A window of lines of the faster reading that holds one odd
        // character: the '-' of a last field of its own is odd at the LF.
        {"a last field that is a sign alone", withLine(model, 4, "  2  0 -29402.5 0.0 6.5 -") + end,
         w + "4: field 6 is not a number\n"},
        {"the same beside another odd line in the window",
         withLine(withLine(model, 4, "  2  0 -29402.5 0.0 6.5 -"), 7, "  3  0 1 2 3 4-") + end,
         w + "4: field 6 is not a number (2 lines in all)\n"},
        {"the same on the last line before the terminator",
         withLine(model, 10, "  3  3 -29401.5 4497.25 6.5 -") + end,
         w + "10: field 6 is not a number\n"},
        // The first line the block reading takes, its odd character first.
        {"an odd first character of a window",
         withLine(model, 3, "x  1 -29402.5 0.0 6.5 0.0") + end,
         w + "3: field 1 is not a whole number\n"},
        {"junk after the degree", withLine(model, 4, "  2x  0 -29402.5 0.0 6.5 0.0") + end,
         w + "4: field 1 is not a whole number\n"},
        {"a degree and a coefficient that are no numbers, on one line",
         withLine(model, 4, "  2.  0 -29402.5 0.0 6,5 0.0") + end,
         w + "4: field 1 is not a whole number\n" + w + "4: field 5 is not a number\n"},
        {"an order and a coefficient that are no numbers, on two lines",
         withLine(withLine(model, 7, "  3  0 1 2 3 4-"), 4, "  2  O -29402.5 0.0 6.5 0.0") + end,
         w + "4: field 2 is not a whole number\n" + w + "7: field 6 is not a number\n"},
        {"numbers not as the model files write them",
         withLine(withLine(withLine(model, 2, "  1  0 1.2.3 0 0 0"), 3, "  1  1 1 - 0 0"), 4,
                  "  2  0 .5 1e3 0 0") +
             end,
         w + "2: field 3 is not a number (3 lines in all)\n"},
        {"a degree that is a minus alone",
         withLine(model, 4, "  -  0  -29402.5       0.0        6.5        0.0") + end,
         w + "4: field 1 is not a whole number\n"},
        {"an order that is a minus alone",
         withLine(model, 3, "  1  -  -29402.5    4499.25        6.5       -0.5") + end,
         w + "3: field 2 is not a whole number\n"},
        // ':' follows '9' in ASCII.
        {"a degree of a ':'",
         withLine(model, 4, "  :  0  -29402.5       0.0        6.5        0.0") + end,
         w + "4: field 1 is not a whole number\n"},
        {"an order ending in ':'",
         withLine(model, 3, "  1  1:  -29402.5    4499.25        6.5       -0.5") + end,
         w + "3: field 2 is not a whole number\n"},
        {"a coefficient with a ':'",
         withLine(model, 3, "  1  1  -29402.5    4499.25        6:5       -0.5") + end,
         w + "3: field 5 is not a number\n"},
        {"a degree that is not a whole number", withLine(model, 7, "  3.0  0 1 2 3 4") + end,
         w + "7: field 1 is not a whole number\n"},
        // Read as 2, the line would also be out of its place.
        {"degree 2.5 where degree 1, order 0 belongs", withLine(model, 2, "  2.5  0 1 2 3 4") + end,
         w + "2: field 1 is not a whole number\n"},
        {"an order above its degree", withLine(model, 3, "  1  2 1 2 3 4") + end,
         w + "3: degree 1, order 2 is no coefficient: orders run from 0 to the degree, degrees "
             "from 1\n"},
        {"degree 0", withLine(model, 2, "  0  0 1 2 3 4") + end,
         w + "2: degree 0, order 0 is no coefficient: orders run from 0 to the degree, degrees "
             "from 1\n"},
        {"a negative order", withLine(model, 3, "  1 -1 1 2 3 4") + end,
         w + "3: degree 1, order -1 is no coefficient: orders run from 0 to the degree, degrees "
             "from 1\n"},
        // The same on lines of the faster readings, and degrees and orders
        // of more digits than they take.
        {"a negative order, on a line of the faster reading",
         withLine(model, 3, "  1 -1 -29403.5 4499.25 6.5 -0.5") + end,
         w + "3: degree 1, order -1 is no coefficient: orders run from 0 to the degree, degrees "
             "from 1\n"},
        {"a negative degree, on a line of the faster reading",
         withLine(model, 2, " -1  0 -29403.5 0.0 6.5 0.0") + end,
         w + "2: degree -1, order 0 is no coefficient: orders run from 0 to the degree, degrees "
             "from 1\n"},
        {"an order of minus zero", withLine(model, 2, "  1 -0 -29403.5 0.0 6.5 0.0") + end, ""},
        {"an order of four digits", withLine(model, 10, "  3 1234 -29401.5 4497.25 6.5 -0.5") + end,
         w + "10: degree 3, order 1234 is no coefficient: orders run from 0 to the degree, "
             "degrees from 1\n"},
        {"an order of five digits",
         withLine(model, 10, "  3 12345 -29401.5 4497.25 6.5 -0.5") + end,
         w + "10: degree 3, order 12345 is no coefficient: orders run from 0 to the degree, "
             "degrees from 1\n"},
        {"a degree of five digits", withLine(model, 10, "12345  3 -29401.5 4497.25 6.5 -0.5") + end,
         w + "10: degree 12345, order 3 where degree 3, order 3 belongs\n" + w +
             "11: the terminator comes after degree 12345, order 3; degree 12345 runs to order "
             "12345\n"},
        {"a degree of four digits", withLine(model, 10, "1234  3 -29401.5 4497.25 6.5 -0.5") + end,
         w + "10: degree 1234, order 3 where degree 3, order 3 belongs\n" + w +
             "11: the terminator comes after degree 1234, order 3; degree 1234 runs to order "
             "1234\n"},
        // Degrees and orders too long to hold are shown as written, up to 20
        // characters; such a line counts as the one expected there.
        {"a degree too long to hold", withLine(model, 3, "  12345678901234567890  1 1 2 3 4") + end,
         w + "3: degree 12345678901234567890, order 1 where degree 1, order 1 belongs\n"},
        {"a degree too long to show whole",
         withLine(model, 3, "  -0012345678901234567890  1 1 2 3 4") + end,
         w + "3: degree -0012345678901234567..., order 1 is no coefficient: orders run from 0 to "
             "the degree, degrees from 1\n"},
        {"an order too long to hold, above its degree",
         withLine(model, 3, "  1  10000000000000 1 2 3 4") + end,
         w + "3: degree 1, order 10000000000000 is no coefficient: orders run from 0 to the "
             "degree, degrees from 1\n"},
        {"a degree and an order too long to hold, the order above",
         withLine(model, 3, "  99999999999999999998 099999999999999999999 1 2 3 4") + end,
         w + "3: degree 99999999999999999998, order 09999999999999999999... is no coefficient: "
             "orders run from 0 to the degree, degrees from 1\n"},
        {"a degree and an order too long to hold, the degree above",
         withLine(model, 3, "  99999999999999999999 099999999999999999998 1 2 3 4") + end,
         w + "3: degree 99999999999999999999, order 09999999999999999999... where degree 1, order "
             "1 belongs\n"},
        {"a degree and an order alike, both too long to hold",
         withLine(model, 3, "  99999999999999999999 0099999999999999999999 1 2 3 4") + end,
         w + "3: degree 99999999999999999999, order 00999999999999999999... where degree 1, order "
             "1 belongs\n"},
        {"an order of minus zero written longer than a degree too long to hold",
         withLine(model, 3, "  1000000000000 -00000000000000 1 2 3 4") + end,
         w + "3: degree 1000000000000, order 0 where degree 1, order 1 belongs\n"},
        {"leading zeros",
         withLine(model, 3, "  0000000000000000001 00000000000000000000001 1 2 3 4") + end, ""},
        {"degrees too long to hold, in their order",
         "2025.0 M\n  999999999999 999999999999 1 2 3 4\n 1000000000000 0 1 2 3 4\n"
         " 01000000000000 1 1 2 3 4\n 1000000000001 0 1 2 3 4\n9\n",
         w +
             "2: degree 999999999999, order 999999999999 where degree 1, order 0 belongs (2 "
             "lines in all)\n" +
             w +
             "6: the terminator comes after degree 1000000000000, order 2; degree 1000000000000 "
             "runs to order 1000000000000\n"},
        {"a missing line", withLine(model, 5, nullptr) + end,
         w + "5: degree 2, order 2 where degree 2, order 1 belongs\n"},
        {"a repeated line", withLine(model, 4, "  1  1 1 2 3 4\n  2  0 1 2 3 4") + end,
         w + "4: degree 1, order 1 where degree 2, order 0 belongs\n"},
        {"a line out of place", withLine(model, 8, "  3  2 1 2 3 4") + end,
         w + "8: degree 3, order 2 where degree 3, order 1 belongs (2 lines in all)\n"},
        {"the last degree stops short", withLine(model, 10, nullptr) + end,
         w + "10: the terminator comes after degree 3, order 2; degree 3 runs to order 3\n"},
        {"no coefficient line", "2025.0 M 11/13/2024\n" + end,
         w + "2: no coefficient line comes before the terminator\n" + w + "2: " + joined},
        {"blank lines alone before the terminator", "2025.0 M 11/13/2024\n\n   \n" + end,
         w + "4: no coefficient line comes before the terminator\n" + w + "4: " + joined},
        {"several kinds, in the order of their first lines",
         withLine(withLine(model, 9, "  3  2 1 2 3"), 4, "  2  0 x 2 3 4") + end,
         w + "4: field 3 is not a number\n" + w + "9: the line holds 5 fields, not 6\n"},
        // What the handheld reads of the header's part of the record and of
        // the terminator line, which the record takes as they are.
        {"a header of the epoch alone", withLine(model, 1, "    2025.0") + end, w + "1: " + noName},
        {"a header whose number runs into the name",
         withLine(model, 1, "2025.0WMM 11/13/2024") + end,
         w + "1: the header line does not begin with a number (the model's epoch)\n" + w +
             "1: " + noName},
        {"a tab before the header's number: three fields",
         withLine(model, 1, "\t 2025.0 WMM") + end,
         w + "1: the header line does not begin with a number (the model's epoch)\n" + w +
             "1: the header line gives the record 3 fields, not 2 (the model's epoch and name): "
             "the "
             "handheld reads the last 1 as coefficients\n"},
        {"an unindented line of degree 9 ends the record, coefficient lines after it",
         withLine(model, 4, "9 0 1 2 3 4") + end,
         w +
             "4: the line begins with '9', so it ends the record, but coefficient lines follow: "
             "line 5 and the lines after it are lost\n" +
             w +
             "4: the terminator line holds 6 fields: the handheld reads them as coefficients "
             "and finds no terminator\n"},
        {"a terminator in the middle, blank lines after it", withLine(model, 5, "999\n\n   ") + end,
         w + "5: the terminator comes after degree 2, order 0; degree 2 runs to order 2\n" + w +
             "5: the line begins with '9', so it ends the record, but coefficient lines follow: "
             "line 8 and the lines after it are lost\n"},
        {"a terminator followed by one that ends a field early: nothing is lost",
         model + "9999\n 9999 1 2 3 4\n", ""},
        {"a terminator followed by a line that cannot be read: the look ends there",
         model + "9999\n" + std::string(" 4 0 1 2\0 3 4\n", 14), ""},
        {"a terminator line of two fields", model + "99 999\n",
         w + "11: the terminator line holds 2 fields: the handheld reads all but the last as "
             "coefficients\n"},
        {"a terminator line whose last field is no terminator", model + "999 x\n",
         w + "11: the terminator line holds 2 fields: the handheld reads them as coefficients and "
             "finds no terminator\n"},
        {"two fields and spaces without a line end: the last stands inside a set",
         model + "99 999   ",
         w + "11: the terminator line holds 2 fields: the handheld reads them as coefficients and "
             "finds no terminator\n"},
        {"seven fields and spaces without a line end: the last stands where a set begins",
         model + "9 1 2 3 4 5 999   ",
         w + "11: the terminator line holds 7 fields: the handheld reads all but the last as "
             "coefficients\n"},
        {"the terminator right after a header of the epoch alone", "2025.0\n" + end,
         w + "1: " + noName + w + "2: no coefficient line comes before the terminator\n" + w +
             "2: " + joined},
        {"the worked example", workedModel(),
         w + "4: degree 10, order 0 where degree 2, order 0 belongs\n" + w +
             "5: the terminator comes after degree 10, order 0; degree 10 runs to order 10\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(warningsFor(c.model), c.warnings);
        EXPECT_EQ(warningsFor(withCrLf(c.model), 7), c.warnings) << "CR LF";
        EXPECT_EQ(warningsFor(withCr(c.model)), c.warnings) << "CR";
    }
}

TEST(ModelCheck, BothReadingsOfALineAgree) {
    // The reading sixteen characters at a time against the one a character
    // at a time, on lines around its edges: 16 and 64 characters, signs and
    // dots in every place, long degrees.
    std::vector<std::string> lines = {
        "  1  0  -29404.5       0.0        6.7        0.0",
        "1 0 1 2 3 4     ",
        std::string(40, ' ') + "12 3 4.5 -6 7. 8",
        "  1  0 -2 -3.5 -.5 4",
        "  1  0 -2 -3.5 5.- 4",
        "  1  0 -2 -3.5 5-5 4",
        "  1  0 -2 -3.5 1.2.3 4        ",
        " -1  0 -2 -3.5 1.2 4          ",
        "  1 -0 -2 -3.5 1.2 4          ",
        "1234  0 -2 -3.5 1.2 4         ",
        "  1  0. -2 -3.5 1.2 4         ",
        "  1  0 -2 -3.5 1.2 4 5        ",
        "  1  0 -2 -3.5 1.2\t4         ",
        " 99 99 1 2 3 4" + std::string(50, ' '),
        " 99 99 1 2 3 4" + std::string(51, ' '),
        "  1  0 -2 -3.5 1.2" + std::string(45, ' ') + "-",
        "  1  0 -2 -3.5 1.2" + std::string(44, ' ') + "-",
        "  1  0 -2 -3.5 1.2" + std::string(43, ' ') + "-",
        // A last character of none of the four classes, at each edge.
        "1 0 1 2 3 4    x",
        "  1  0 -2 -3.5 1.2 4+",
        "  1  0 -2 -3.5 1.2" + std::string(44, ' ') + "\x80",
        "  1  0 -2 -3.5 1.2" + std::string(44, ' ') + "9" + std::string(1, '\0'),
        "  1  0 -2 -3.5 1.2 4" + std::string(42, ' ') + "/",
    };
    // Lines mostly of the four classes, which the faster reading takes,
    // with now and then any character at all.
    std::mt19937 random(5);
    const char alphabet[] = "  0123456789.-";
    for (int k = 0; k < 20000; k++) {
        std::string line = " 12  7 ";
        size_t len = 16 + random() % 50;
        while (line.size() < len) {
            line += random() % 32 == 0 ? static_cast<char>(random() % 256)
                                       : alphabet[random() % (sizeof alphabet - 1)];
        }
        lines.push_back(line);
    }
    for (const std::string &line : lines) {
        ModelCheck fast;
        ModelCheck byByte;
        checkStart(&fast);
        checkStart(&byByte);
        checkCoefficientLine(&fast, line.data(), line.size(), 2);
        checkCoefficientLineByByte(&byByte, line.data(), line.size(), 2);
        ASSERT_EQ(memcmp(&fast, &byByte, sizeof fast), 0) << "line \"" << line << '"';
        // The reading of a set's values takes the lines in which the check
        // finds six fields, whole numbers first, then numbers.
        double values[coefficientFields];
        bool blank = line.find_first_not_of(' ') == std::string::npos;
        bool sixNumbers = fast.faults[faultFieldCount].count == 0 &&
                          fast.faults[faultNotWhole].count == 0 &&
                          fast.faults[faultNotNumber].count == 0 && !blank;
        ASSERT_EQ(readCoefficientValues(line.data(), line.size(), values), sixNumbers)
            << "line \"" << line << '"';
    }
}

TEST(ModelCheck, AWindowsOneOddCharacterAtEveryPlaceOfAWord) {
    // The one odd character of a window of lines of the faster readings on
    // its last line, before the terminator, the lines before it so
    // indented that it falls on every place of a word: a '-' alone, odd at
    // the LF, the window's last character; one of no number; a second '.'.
    const std::string w = "Warning: m.cof line ";
    struct Row {
        const char *what;
        const char *last;
        std::string warning;
    } rows[] = {
        {.what = "a last field that is a sign alone",
         .last = "  3  3 -29401.5 4497.25 6.5 -",
         .warning = w + "10: field 6 is not a number\n"},
        {.what = "a last character of no number",
         .last = "  3  3 -29401.5 4497.25 6.5 0.5+",
         .warning = w + "10: field 6 is not a number\n"},
        {.what = "a second '.' in the last field",
         .last = "  3  3 -29401.5 4497.25 6.5 0.5.5",
         .warning = w + "10: field 6 is not a number\n"},
    };
    for (const Row &row : rows) {
        for (size_t shift = 0; shift < 64; shift++) {
            SCOPED_TRACE(std::string(row.what) + ", shifted by " + std::to_string(shift));
            // Lines 2 to 7 take up to 12 spaces each, as a line of 63
            // characters the faster readings still take.
            std::string model = withLine(modelOfDegree(3), 10, row.last);
            size_t at = model.find('\n') + 1;
            for (size_t left = shift; left > 0; at = model.find('\n', at) + 1) {
                const size_t spaces = std::min(left, size_t(12));
                model.insert(at, spaces, ' ');
                left -= spaces;
            }
            EXPECT_EQ(warningsFor(model + terminator), row.warning);
        }
    }
}

// The model check of the lines, each with its LF, one a character at a
// time, the first line being line 2.
ModelCheck checkedByByte(const std::vector<std::string> &lines) {
    ModelCheck check;
    checkStart(&check);
    for (size_t i = 0; i < lines.size(); i++) {
        const std::string line = lines[i] + "\n";
        checkCoefficientLineByByte(&check, line.data(), line.size(), 2 + i);
    }
    return check;
}

TEST(ModelCheck, TheFasterReadingsTakeTheCommonLines) {
    // Lines of six numbers as the model files write them, of every length
    // the faster readings take (16 to 63 characters, the LF aside), their
    // degree and order of one to three digits, spaced every way: each is
    // taken by the reading of a line sixteen characters at a time (where
    // the processor has SSE2), with its LF and without, and by every
    // form's reading of a window, with an odd character in the window and
    // without, and each is found as the reading a character at a time
    // finds it.
#if defined(__SSE2__)
    const bool bySixteen = true;
#else
    const bool bySixteen = false;
#endif
    std::vector<std::string> lines = {
        "  1  0  -29404.5       0.0        6.7        0.0",
        "123 123 -1.5 2.5 -3.5 4.5",
        "1 0 1 2 3 4     ",
        " 12  7 1 2 3 4" + std::string(49, ' '),
    };
    const std::vector<std::string> narrow = {"1", "0", "1.5", "-2.5", "3", "4"};
    const std::vector<std::string> wide = {"123", "99", "-29404.5", "4652.9", "-0.5", "25.1"};
    for (size_t len = 16; len <= 63; len++) {
        // The spaces past one between fields in the indentation, after the
        // order, or after the last field.
        for (size_t layout = 0; layout < 3; layout++) {
            const std::vector<std::string> &fields = layout == 1 ? wide : narrow;
            std::string line;
            size_t afterOrder = 0;
            for (size_t f = 0; f < fields.size(); f++) {
                line += (f > 0 ? " " : "") + fields[f];
                afterOrder = f == 1 ? line.size() : afterOrder;
            }
            if (line.size() <= len) {
                const size_t at = layout == 0 ? 0 : layout == 1 ? afterOrder : line.size();
                lines.push_back(line.insert(at, len - line.size(), ' '));
            }
        }
    }
    for (const std::string &line : lines) {
        SCOPED_TRACE("line \"" + line + '"');
        const ModelCheck byByte = checkedByByte({line});
        for (const std::string &read : {line, line + "\n"}) {
            ModelCheck check;
            checkStart(&check);
            EXPECT_EQ(checkCoefficientLine(&check, read.data(), read.size(), 2), bySixteen);
            EXPECT_EQ(memcmp(&check, &byByte, sizeof check), 0);
        }
    }
    // One window of all of them, then the same with an odd line at its end.
    static BlockClasses classes;
    const FormKept kept;
    for (const char *odd : {"", "  1  0 1 2 3 4x"}) {
        std::vector<std::string> window = lines;
        if (*odd != '\0') {
            window.push_back(odd);
        }
        std::string text;
        std::vector<uint16_t> ends;
        for (const std::string &line : window) {
            text += line + "\n";
            ends.push_back(static_cast<uint16_t>(text.size()));
        }
        ASSERT_LE(text.size(), classWindow);
        const ModelCheck byByte = checkedByByte(window);
        for (BlockPath path : {blockPlain, blockSse2, blockSsse3, blockAvx2, blockAvx512}) {
            if (!blockPathRuns(path)) {
                continue;
            }
            SCOPED_TRACE(std::string("the block reading's form ") + blockPathNames[path] +
                         (*odd != '\0' ? ", an odd line last" : ""));
            useBlockPath(path);
            classifyBlock(text.data(), text.size(), &classes);
            ModelCheck check;
            checkStart(&check);
            EXPECT_EQ(checkWindowLinesCounted(&check, text.data(), &classes, 0, ends.data(),
                                              ends.size(), 2),
                      window.size() - lines.size());
            EXPECT_EQ(memcmp(&check, &byByte, sizeof check), 0);
        }
    }
}

} // namespace
