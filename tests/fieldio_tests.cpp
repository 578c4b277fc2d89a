// Unit tests of what --field reads and prints, and of the field's model
// filled from a model file and from a record: the places, dates and lines of
// many places, the report's figures and the warnings; the World Magnetic
// Model 2020 read from its file and from its record is, to the last bit, the
// model its published test values are checked on (field_tests.cpp).
#include "field.h"
#include "field_model.h"
#include "fieldinput.h"
#include "fieldreport.h"
#include "fieldsource.h"
#include "fixture.h"
#include "record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace {

// A file of the test's own in the temporary folder, removed at the end.
struct ScratchFile {
    // The name is drawn when the object is built, before anything is on disk: open() creates the
    // file, and the destructor takes it away by the same name. A ScratchFile that is never opened
    // still reserves its own path, which fromModelFile uses for the second stream of its failing
    // case.
    std::string path;
    ScratchFile() {
        // The generator is shared by all ScratchFile objects and seeded once from the system, so
        // two files alive in the same function get different numbers, and two test processes
        // running side by side are most unlikely to meet on one name.
        static std::mt19937_64 random{std::random_device{}()};
        path =
            (fs::temp_directory_path() / ("orvmodel-field-" + std::to_string(random()))).string();
    }
    // The result of remove is ignored, as the file may never have been made. The helpers close
    // their streams before the object goes out of scope, which matters on Windows, where a file
    // that is still open is not deleted.
    ~ScratchFile() { remove(path.c_str()); }
    FILE *open() {
        // Mode w+b makes or empties the file and lets one stream be written and then read. The b
        // keeps bytes as they are: in text mode Windows would turn LF into CR LF and upset the
        // tests on line ends and block lengths.
        FILE *f = fopen(path.c_str(), "w+b");
        // EXPECT_NE records the failure but does not leave the function, so a null stream is
        // returned and callers must test for it before they write.
        EXPECT_NE(f, nullptr) << path;
        return f;
    }
};

// What print writes on a stream.
std::string printed(const std::function<void(FILE *)> &print) {
    ScratchFile file;
    FILE *f = file.open();
    if (f == nullptr) {
        // An empty string is also what some tests expect, such as the report with no warning.
        // Those tests still fail here, because open() has already recorded its failure.
        return "";
    }
    // print runs once and before this function returns, so a lambda may also set a variable of its
    // caller, as the Warnings test does with warned.
    print(f);
    std::string text = readAll(f);
    fclose(f);
    return text;
}

// What either route into the field's model leaves behind. fromModelFile sets all the members;
// fromRecord sets model, status and why, and leaves read, line and warnings at their defaults. The
// defaults mean success, so an early return on a file that did not open looks like a filled model
// of degree 0, and it is the recorded failure or the caller's own checks that tell.
struct Filled {
    // The model is on the heap because it is large, and its address stays the same when a Filled
    // is returned by value, which matters because the fill is started with that address. The
    // pointer is not null even after a failed read, so tests may look at the model in that case
    // too.
    std::unique_ptr<FieldModel> model{new FieldModel()};
    FillStatus status = fillDone;
    ConvertStatus read = convertDone;
    unsigned long long line = 0; // of the model file, read last
    std::string why;
    std::string warnings; // of the model check
};

// Call this after fillEnd: a set that is cut short or a model with no coefficients is known only
// once the input has ended. For a fill that went well the text is empty, as the tables below
// expect.
std::string describe(const FieldFill &fill) {
    char why[96];
    describeFill(&fill, why, sizeof why);
    return why;
}

// The model the text of a model file gives, read as --field reads it, in
// blocks of chunk bytes; with failing, from the first block on a stream
// open for writing only, whose reads fail.
Filled fromModelFile(const std::string &text, size_t chunk = textBufferSize, bool failing = false) {
    Filled f;
    ScratchFile file;
    ScratchFile badFile;
    FILE *in = file.open();
    // A stream opened with wb may not be read, so it serves as a source whose reads fail without a
    // damaged disk. Its path belongs to badFile, apart from the good file that supplies the start
    // of the text.
    FILE *bad = failing ? fopen(badFile.path.c_str(), "wb") : nullptr;
    if (in == nullptr || (failing && bad == nullptr)) {
        return f;
    }
    // The text is written and read through one stream. C requires a repositioning call between
    // output and input on the same stream, and rewind also puts the reader back at the first byte.
    fwrite(text.data(), 1, text.size(), in);
    rewind(in);
    // The three are static, so they outlive the call and are shared by all calls of this function.
    // Nothing from an earlier model may leak into the next, hence checkStart, textOpen and
    // fillStart run before each use; the function must not be entered from two threads at once.
    static TextFile reader;
    static FieldFill fill;
    static ModelCheck check;
    checkStart(&check);
    textOpen(&reader, in, chunk);
    // The mark can only stand at the very start, so it is dealt with before any line is taken.
    // Without this step the epoch of a file that begins with the bytes EF BB BF would not start
    // with a digit.
    textByteOrderMark(&reader);
    if (failing) {
        // The stream is swapped only now, after the opening and the look for a byte order mark
        // have used the good file. What is already in the buffer is good text, and the failure
        // comes when the next block is asked for.
        reader.stream = bad;
    }
    fillStart(&fill, f.model.get());
    // One pass over the lines feeds both the fill and the model check. The result speaks of
    // reading the file (its status and last line); whether the coefficients were usable is a
    // separate answer that comes from fillEnd.
    ConvertResult result = fillFromModelFile(&reader, &fill, &check);
    f.read = result.status;
    f.line = result.line;
    // The good stream is closed through its own variable and not through reader.stream, which in
    // the failing case now points to the other one. Both are closed before fillEnd, which needs
    // nothing more from the file.
    fclose(in);
    if (bad != nullptr) {
        fclose(bad);
    }
    // The fill is ended even when the file could not be read to its end. Its status then describes
    // only the part that arrived, so tests should look at read first and at status when read is
    // convertDone.
    f.status = fillEnd(&fill);
    f.why = describe(fill);
    // M is the file name given to the report, so expected warnings begin with "Warning: M"
    // whatever the random name of the scratch file was.
    f.warnings = printed([&](FILE *err) { reportModelCheck(&check, "M", err); });
    return f;
}

// The model a record gives, its bytes handed over in pieces of step.
Filled fromRecord(const std::string &record, size_t step = 7) {
    Filled f;
    static FieldFill fill;
    fillStart(&fill, f.model.get());
    // The last piece is what remains: a record of 20 bytes in steps of 7 arrives as 7, 7 and 6.
    // Fields are thereby cut at arbitrary places, and the fill must join them. An empty record
    // hands over nothing and leaves fillEnd to judge it; a step of 0 would never end.
    for (size_t at = 0; at < record.size(); at += step) {
        fillBytes(&fill, record.data() + at, std::min(step, record.size() - at));
    }
    f.status = fillEnd(&fill);
    f.why = describe(fill);
    return f;
}

// The record the program writes of a model file's text.
std::string recordOf(const std::string &text) {
    // Input and output are two files because convert reads from one stream while it writes to the
    // other. Both are removed at the end, and the record lives on in the returned string.
    ScratchFile inFile;
    ScratchFile outFile;
    FILE *in = inFile.open();
    FILE *out = outFile.open();
    if (in == nullptr || out == nullptr) {
        return "";
    }
    fwrite(text.data(), 1, text.size(), in);
    rewind(in);
    static TextFile reader;
    textOpen(&reader, in, textBufferSize);
    textByteOrderMark(&reader);
    // A failed conversion is recorded, but the function goes on and returns whatever was written,
    // so the tests that use the record may report further failures that follow from this one.
    EXPECT_EQ(convert(&reader, out).status, convertDone);
    std::string record = readAll(out);
    fclose(in);
    fclose(out);
    return record;
}

// South and west become negative, as 93.25W gives -93.25, and a sign together with a letter is
// refused. Bounds belong to the range: 90, 360 and -10 pass while 90.0001, 360.5 and -10.01 do
// not. In messages the field stands as typed, except that the escape byte is shown as a question
// mark and a field of more than 24 characters is cut there and followed by three dots.
TEST(FieldInput, Places) {
    // A row with a null why must be read and is compared by its three numbers; in the others the
    // numbers are not looked at and the whole message must match.
    struct Row {
        const char *text;
        double lat, lon, height; // when read
        const char *why;         // nullptr: read
    } rows[] = {
        {.text = "43.5,-93.25", .lat = 43.5, .lon = -93.25, .height = 0, .why = nullptr},
        {.text = "43.5N,93.25W", .lat = 43.5, .lon = -93.25, .height = 0, .why = nullptr},
        {.text = "43.5s,93.25e,1.5", .lat = -43.5, .lon = 93.25, .height = 1.5, .why = nullptr},
        {.text = "+90,360,-10", .lat = 90, .lon = 360, .height = -10, .why = nullptr},
        {.text = "-90,-180,850", .lat = -90, .lon = -180, .height = 850, .why = nullptr},
        {.text = "0,0,.5", .lat = 0, .lon = 0, .height = 0.5, .why = nullptr},
        {.text = "90.0001,0",
         .lat = 0,
         .lon = 0,
         .height = 0,
         .why = "the latitude 90.0001 is outside -90 to 90"},
        {.text = "91N,0",
         .lat = 0,
         .lon = 0,
         .height = 0,
         .why = "the latitude 91N is outside -90 to 90"},
        {.text = "0,360.5",
         .lat = 0,
         .lon = 0,
         .height = 0,
         .why = "the longitude 360.5 is outside -180 to 360"},
        {.text = "0,180.1W",
         .lat = 0,
         .lon = 0,
         .height = 0,
         .why = "the longitude 180.1W is outside -180 to 360"},
        {.text = "0,0,-10.01",
         .lat = 0,
         .lon = 0,
         .height = 0,
         .why = "the height -10.01 km is below -10 km"},
        {.text = "north,0",
         .lat = 0,
         .lon = 0,
         .height = 0,
         .why = "the latitude north is not a number of degrees"},
        {.text = "-43.5S,0",
         .lat = 0,
         .lon = 0,
         .height = 0,
         .why = "the latitude -43.5S is not a number of degrees"},
        {.text = "43.5E,0",
         .lat = 0,
         .lon = 0,
         .height = 0,
         .why = "the latitude 43.5E is not a number of degrees"},
        {.text = "0,93.25N",
         .lat = 0,
         .lon = 0,
         .height = 0,
         .why = "the longitude 93.25N is not a number of degrees"},
        {.text = "1e1,0",
         .lat = 0,
         .lon = 0,
         .height = 0,
         .why = "the latitude 1e1 is not a number of degrees"},
        {.text = "nan,0",
         .lat = 0,
         .lon = 0,
         .height = 0,
         .why = "the latitude nan is not a number of degrees"},
        {.text = "0x1,0",
         .lat = 0,
         .lon = 0,
         .height = 0,
         .why = "the latitude 0x1 is not a number of degrees"},
        {.text = "1.2.3,0",
         .lat = 0,
         .lon = 0,
         .height = 0,
         .why = "the latitude 1.2.3 is not a number of degrees"},
        {.text = ",0",
         .lat = 0,
         .lon = 0,
         .height = 0,
         .why = "the latitude  is not a number of degrees"},
        {.text = "0,0,high",
         .lat = 0,
         .lon = 0,
         .height = 0,
         .why = "the height high is not a number of kilometres"},
        {.text = "0,0,",
         .lat = 0,
         .lon = 0,
         .height = 0,
         .why = "the height  is not a number of kilometres"},
        {.text = "43.5",
         .lat = 0,
         .lon = 0,
         .height = 0,
         .why = "the place 43.5 is not LAT,LON[,HEIGHT]"},
        {.text = "", .lat = 0, .lon = 0, .height = 0, .why = "the place  is not LAT,LON[,HEIGHT]"},
        {.text = "1,2,3,4",
         .lat = 0,
         .lon = 0,
         .height = 0,
         .why = "the place 1,2,3,4 has more than LAT,LON,HEIGHT"},
        {.text = "0,\x1b[31m",
         .lat = 0,
         .lon = 0,
         .height = 0,
         .why = "the longitude ?[31m is not a number of degrees"},
        {.text = "0,123456789012345678901234567",
         .lat = 0,
         .lon = 0,
         .height = 0,
         .why = "the longitude 123456789012345678901234... is outside -180 to 360"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.text);
        // The sevens are values that no accepted row expects, so a member readPlace left alone
        // would show. For "43.5,-93.25" the height must come out as 0 and not 7: a missing height
        // is written, not skipped.
        FieldPlace place = {7, 7, 7, 7};
        char why[inputWhySize] = "";
        bool read = readPlace(r.text, &place, why);
        EXPECT_EQ(read, r.why == nullptr) << why;
        if (r.why == nullptr) {
            // The numbers are compared exactly. The same decimal stands in the text and in the
            // table, so a correctly rounded reading gives the very double the compiler made of it.
            EXPECT_EQ(place.latitude, r.lat);
            EXPECT_EQ(place.longitude, r.lon);
            EXPECT_EQ(place.height, r.height);
        } else {
            EXPECT_STREQ(why, r.why);
        }
    }
}

// Guards against a reader with a fixed buffer or one that adds up digits with rounding at each
// step: such a reader would cut these fields short, refuse them, or land on a neighbouring double.
TEST(FieldInput, NumbersOfAnyLength) {
    // Leading zeros, a long run of digits and many places are a number all
    // the same, read to the double nearest it; one past the largest double
    // is outside every bound. A sign or a '.' alone is none.
    const std::string halfway = "1.00000000000000011102230246251565404236316680908203125";
    // The string above is exactly 1 + 2^-53, midway between 1 and the next double, 1 + 2^-52. A
    // tie goes to the even one, which is 1, and 800 more zeros change nothing, but a single 1
    // after those zeros lifts it to the upper neighbour. The string here is 1e400, beyond the
    // largest double of about 1.8e308, so it must be refused by range and not as something that is
    // no number.
    const std::string huge = "1" + std::string(400, '0');
    // The what member labels the trace, because the texts themselves run to hundreds of
    // characters. The texts are std::string here so that they can be built from repeated digits:
    // 290 zeros after the point and then a 1 make 1e-291.
    struct Row {
        const char *what;
        std::string text;
        double lat, lon, height; // when read
        std::string why;         // empty: read
    } rows[] = {
        {.what = "64 characters and more",
         .text = "43.5" + std::string(60, '0') + ",-93." + std::string(100, '2') + "5",
         .lat = 43.5,
         .lon = -93.22222222222223,
         .height = 0,
         .why = ""},
        {.what = "leading zeros",
         .text = std::string(70, '0') + "43.5,-" + std::string(70, '0') + ".5,000",
         .lat = 43.5,
         .lon = -0.5,
         .height = 0,
         .why = ""},
        {.what = "halfway between two doubles: the even one",
         .text = halfway + "," + halfway + std::string(800, '0'),
         .lat = 1,
         .lon = 1,
         .height = 0,
         .why = ""},
        {.what = "past it, however far: the one above",
         .text = halfway + std::string(800, '0') + "1,0,0." + std::string(290, '0') + "1",
         .lat = std::nextafter(1.0, 2.0),
         .lon = 0,
         .height = 1e-291,
         .why = ""},
        {.what = "a latitude of 401 digits",
         .text = huge + ",0",
         .lat = 0,
         .lon = 0,
         .height = 0,
         .why = "the latitude 100000000000000000000000... is outside -90 to 90"},
        {.what = "a longitude of 401 digits",
         .text = "0,-" + huge,
         .lat = 0,
         .lon = 0,
         .height = 0,
         .why = "the longitude -10000000000000000000000... is outside -180 to 360"},
        {.what = "a height past the largest double",
         .text = "0,0," + huge,
         .lat = 0,
         .lon = 0,
         .height = 0,
         .why = "the height 100000000000000000000000... km is too great to compute"},
        {.what = "below the least",
         .text = "0,0,-" + huge,
         .lat = 0,
         .lon = 0,
         .height = 0,
         .why = "the height -10000000000000000000000... km is below -10 km"},
        {.what = "a lone '-'",
         .text = "-,0",
         .lat = 0,
         .lon = 0,
         .height = 0,
         .why = "the latitude - is not a number of degrees"},
        {.what = "a lone '+'",
         .text = "0,+",
         .lat = 0,
         .lon = 0,
         .height = 0,
         .why = "the longitude + is not a number of degrees"},
        {.what = "a lone '-' for a height",
         .text = "0,0,-",
         .lat = 0,
         .lon = 0,
         .height = 0,
         .why = "the height - is not a number of kilometres"},
        {.what = "a lone '.'",
         .text = ".,0",
         .lat = 0,
         .lon = 0,
         .height = 0,
         .why = "the latitude . is not a number of degrees"},
        {.what = "a '-' and a '.'",
         .text = "-.S,0",
         .lat = 0,
         .lon = 0,
         .height = 0,
         .why = "the latitude -.S is not a number of degrees"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        FieldPlace place = {7, 7, 7, 7};
        char why[inputWhySize] = "";
        EXPECT_EQ(readPlace(r.text.c_str(), &place, why), r.why.empty()) << why;
        if (r.why.empty()) {
            EXPECT_EQ(place.latitude, r.lat);
            EXPECT_EQ(place.longitude, r.lon);
            EXPECT_EQ(place.height, r.height);
        } else {
            // One side is a std::string, so this compares the characters of the message and not
            // two addresses, unlike two char pointers, for which EXPECT_STREQ is needed.
            EXPECT_EQ(why, r.why);
        }
    }
    // A date, and a line of many places, as long.
    double year = 0;
    char why[inputWhySize] = "";
    // The leading zero makes five digits before the point, yet the year is 2027.5: the limit is on
    // the value and not on the number of digits. The next date is refused because its value is
    // above 9999.
    EXPECT_TRUE(readDate(("02027.5" + std::string(100, '0')).c_str(), &year, why)) << why;
    EXPECT_EQ(year, 2027.5);
    EXPECT_FALSE(readDate(huge.c_str(), &year, why));
    EXPECT_STREQ(why, "the date 100000000000000000000000... is neither YYYY-MM-DD nor a decimal "
                      "year (1 to 9999)");
    EXPECT_FALSE(readDate("-", &year, why));
    EXPECT_STREQ(why, "the date - is neither YYYY-MM-DD nor a decimal year (1 to 9999)");
    // The latitude is 0.5 N after a hundred extra zeros and the longitude 1 W, hence -1. The line
    // carries its own date, so the 2022.5 passed to readPlaceLine must not appear in the place.
    const std::string line = "0" + std::string(100, '0') + ".5N 1." + std::string(100, '0') +
                             "W 2 2020." + std::string(40, '0') + "\n";
    FieldPlace place = {7, 7, 7, 7};
    ASSERT_EQ(readPlaceLine(line.data(), line.size(), 2022.5, &place, why), placeLineRead) << why;
    EXPECT_EQ(place.latitude, 0.5);
    EXPECT_EQ(place.longitude, -1);
    EXPECT_EQ(place.year, 2020);
}

// A calendar date becomes its year plus the days gone since 1 January over the days in that year.
// For 2021-07-02 these are 31 + 28 + 31 + 30 + 31 + 30 + 1 = 182 of 365. The year 2000 has a 29
// February and 1900 has none. Text in the form of four, two and two digits that names no real day
// gets one message, and all other unreadable text gets the other.
TEST(FieldInput, Dates) {
    struct Row {
        const char *text;
        double year; // when read
        const char *why;
    } rows[] = {
        {"2020-01-01", 2020.0, nullptr},
        {"2021-07-02", 2021 + 182 / 365.0, nullptr},
        {"2024-12-31", 2024 + 365 / 366.0, nullptr},
        {"2024-02-29", 2024 + 59 / 366.0, nullptr},
        {"2000-02-29", 2000 + 59 / 366.0, nullptr},
        {"2027.5", 2027.5, nullptr},
        {"2027", 2027, nullptr},
        {"1", 1, nullptr},
        {"2023-02-29", 0, "the date 2023-02-29 is no day of the calendar"},
        {"1900-02-29", 0, "the date 1900-02-29 is no day of the calendar"},
        {"2025-13-01", 0, "the date 2025-13-01 is no day of the calendar"},
        {"2025-00-10", 0, "the date 2025-00-10 is no day of the calendar"},
        {"2025-04-31", 0, "the date 2025-04-31 is no day of the calendar"},
        {"0000-01-01", 0, "the date 0000-01-01 is no day of the calendar"},
        {"2025-1-1", 0, "the date 2025-1-1 is neither YYYY-MM-DD nor a decimal year (1 to 9999)"},
        {"2024-0315", 0, "the date 2024-0315 is neither YYYY-MM-DD nor a decimal year (1 to 9999)"},
        {"2024-03115", 0,
         "the date 2024-03115 is neither YYYY-MM-DD nor a decimal year (1 to 9999)"},
        {"2024.03-15", 0,
         "the date 2024.03-15 is neither YYYY-MM-DD nor a decimal year (1 to 9999)"},
        {"today", 0, "the date today is neither YYYY-MM-DD nor a decimal year (1 to 9999)"},
        {"10000", 0, "the date 10000 is neither YYYY-MM-DD nor a decimal year (1 to 9999)"},
        {"0.5", 0, "the date 0.5 is neither YYYY-MM-DD nor a decimal year (1 to 9999)"},
        {"", 0, "the date  is neither YYYY-MM-DD nor a decimal year (1 to 9999)"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.text);
        // The year starts at -1, which no row expects, so a date that is accepted without being
        // stored is noticed.
        double year = -1;
        char why[inputWhySize] = "";
        EXPECT_EQ(readDate(r.text, &year, why), r.why == nullptr) << why;
        if (r.why == nullptr) {
            // Within a few units in the last place is enough here: the fraction comes from a
            // division and an addition, which may be rounded in another order than in the table.
            EXPECT_DOUBLE_EQ(year, r.year);
        } else {
            EXPECT_STREQ(why, r.why);
        }
    }
    // Today from the clock, in UTC: the day's start and end, a leap day,
    // and a time before 1970.
    EXPECT_DOUBLE_EQ(yearOfClock(0), 1970.0);
    // 1577836800 is the first second of 2020 and 86399 more is the last second of that day. The
    // result is still 2020.0, because the clock's date counts whole days and drops the time.
    EXPECT_DOUBLE_EQ(yearOfClock(1577836800LL + 86399), 2020.0);       // 2020-01-01 23:59:59
    // The 5097600 seconds since the start of 2020 are exactly 59 days, 31 of January and 28 of
    // February, which makes it the leap day.
    EXPECT_DOUBLE_EQ(yearOfClock(1582934400LL), 2020 + 59 / 366.0);    // 2020-02-29
    EXPECT_DOUBLE_EQ(yearOfClock(1797917952LL), 2026 + 355 / 365.0);   // 2026-12-22
    // One second before 1970 belongs to the day before. Integer division that rounds towards zero
    // would give day 0, that is 1 January 1970, so the days must be rounded down for negative
    // times.
    EXPECT_DOUBLE_EQ(yearOfClock(-1), 1969 + 364 / 365.0);             // 1969-12-31
    EXPECT_DOUBLE_EQ(yearOfClock(253402300799LL), 9999 + 364 / 365.0); // 9999-12-31
}

// A line is read as a place, passed over or refused. Blanks and tabs separate fields and commas do
// not, so "43.5,-93.25" is one field and too few. A '#' makes a comment only as the first thing on
// a line. Surplus fields are found before the values are read: in "0 0 # a comment" the fifth
// field, "comment", is named, while in "0 0 #" the '#' is tried as a height.
TEST(FieldInput, LinesOfManyPlaces) {
    // The year in a row whose line has no date is the 2022.5 handed in by the loop. The row dated
    // 2020-07-02 expects 183 of 366 days, one more of each than the same day in 2021, because of
    // the leap day.
    struct Row {
        const char *line;
        PlaceLine read;
        double lat, lon, height, year;
        const char *why;
    } rows[] = {
        {.line = "43.5 -93.25\n",
         .read = placeLineRead,
         .lat = 43.5,
         .lon = -93.25,
         .height = 0,
         .year = 2022.5,
         .why = ""},
        {.line = "  43.5N\t93.25W  2 \r\n",
         .read = placeLineRead,
         .lat = 43.5,
         .lon = -93.25,
         .height = 2,
         .year = 2022.5,
         .why = ""},
        {.line = "-90 0 0 2020-07-02",
         .read = placeLineRead,
         .lat = -90,
         .lon = 0,
         .height = 0,
         .year = 2020 + 183 / 366.0,
         .why = ""},
        {.line = "89 -121 28 2020.0\n",
         .read = placeLineRead,
         .lat = 89,
         .lon = -121,
         .height = 28,
         .year = 2020,
         .why = ""},
        {.line = "\n",
         .read = placeLineEmpty,
         .lat = 0,
         .lon = 0,
         .height = 0,
         .year = 0,
         .why = ""},
        {.line = "   \t \n",
         .read = placeLineEmpty,
         .lat = 0,
         .lon = 0,
         .height = 0,
         .year = 0,
         .why = ""},
        {.line = "", .read = placeLineEmpty, .lat = 0, .lon = 0, .height = 0, .year = 0, .why = ""},
        {.line = "# lat lon\n",
         .read = placeLineEmpty,
         .lat = 0,
         .lon = 0,
         .height = 0,
         .year = 0,
         .why = ""},
        {.line = "  # indented\n",
         .read = placeLineEmpty,
         .lat = 0,
         .lon = 0,
         .height = 0,
         .year = 0,
         .why = ""},
        {.line = "43.5\n",
         .read = placeLineBad,
         .lat = 0,
         .lon = 0,
         .height = 0,
         .year = 0,
         .why = "a place is LAT LON [HEIGHT [DATE]]"},
        {.line = "1 2 3 2020 x\n",
         .read = placeLineBad,
         .lat = 0,
         .lon = 0,
         .height = 0,
         .year = 0,
         .why = "x after LAT LON HEIGHT DATE"},
        {.line = "43.5,-93.25\n",
         .read = placeLineBad,
         .lat = 0,
         .lon = 0,
         .height = 0,
         .year = 0,
         .why = "a place is LAT LON [HEIGHT [DATE]]"},
        {.line = "95 0\n",
         .read = placeLineBad,
         .lat = 0,
         .lon = 0,
         .height = 0,
         .year = 0,
         .why = "the latitude 95 is outside -90 to 90"},
        {.line = "0 0 -11\n",
         .read = placeLineBad,
         .lat = 0,
         .lon = 0,
         .height = 0,
         .year = 0,
         .why = "the height -11 km is below -10 km"},
        {.line = "0 0 0 2021-02-29\n",
         .read = placeLineBad,
         .lat = 0,
         .lon = 0,
         .height = 0,
         .year = 0,
         .why = "the date 2021-02-29 is no day of the calendar"},
        {.line = "0 0 # a comment after a place is no height\n",
         .read = placeLineBad,
         .lat = 0,
         .lon = 0,
         .height = 0,
         .year = 0,
         .why = "comment after LAT LON HEIGHT DATE"},
        {.line = "0 0 #\n",
         .read = placeLineBad,
         .lat = 0,
         .lon = 0,
         .height = 0,
         .year = 0,
         .why = "the height # is not a number of kilometres"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.line);
        FieldPlace place = {7, 7, 7, 7};
        char why[inputWhySize] = "";
        // The length includes the line end where there is one, so the reader must take CR and LF
        // as blanks. The empty string goes in with length 0 and counts as an empty line.
        EXPECT_EQ(readPlaceLine(r.line, strlen(r.line), 2022.5, &place, why), r.read);
        if (r.read == placeLineRead) {
            EXPECT_EQ(place.latitude, r.lat);
            EXPECT_EQ(place.longitude, r.lon);
            EXPECT_EQ(place.height, r.height);
            EXPECT_DOUBLE_EQ(place.year, r.year);
        } else if (r.read == placeLineBad) {
            // Only a refused line has a message to compare. For an empty line the result alone is
            // checked, and nothing is asked of place or why.
            EXPECT_STREQ(why, r.why);
        }
    }
}

// The model is read from the fixture at the first call and kept to the end of the program, so
// references to it stay valid in all the tests below. It goes through the program's own reader,
// while the function of the same name in field_tests.cpp uses the tests' reader; the next test
// shows that the two agree. The status is checked at each call, so every test that uses a badly
// read model fails.
const FieldModel &wmm2020() {
    static const Filled filled = fromModelFile(fixture("WMM2020.COF"));
    EXPECT_EQ(filled.status, fillDone);
    return *filled.model;
}

TEST(FieldSource, PublishedModelFromItsFileAndItsRecord) {
    // The published file as it is, with CR LF line ends and a byte order
    // mark, and the record the program writes of it: the same model, and so
    // the same figures, to the last bit.
    const std::string text = fixture("WMM2020.COF");
    Filled file = fromModelFile(text);
    // A model that was not read ends the test here, since the comparisons that follow would only
    // repeat the same failure in many forms.
    ASSERT_EQ(file.status, fillDone) << file.why;
    EXPECT_EQ(file.read, convertDone);
    EXPECT_EQ(textOf(file.model->name), "WMM-2020");
    // The epoch's text is kept apart from its number, and sameModel does not compare it, so it
    // needs a check of its own.
    EXPECT_EQ(textOf(file.model->epochText), "2020.0");
    EXPECT_EQ(file.model->epoch, 2020.0);
    EXPECT_EQ(file.model->degree, 12);
    // One coefficient of degree 1 and one of the highest set, taken from different columns, would
    // show a reader that had slipped by a field or stored sets in the wrong place.
    EXPECT_EQ(file.model->coefficients[fieldIndex(1, 1)].h, 4652.9);
    EXPECT_EQ(file.model->coefficients[fieldIndex(12, 12)].hdot, -0.1);
    EXPECT_EQ(file.warnings, "");
    // The model the published test values are checked on (field_tests).
    std::unique_ptr<FieldModel> tests = readFieldModel(text);
    // sameModel is about to dereference the pointer, so this must stop the test and not merely
    // record a failure.
    ASSERT_NE(tests, nullptr);
    EXPECT_TRUE(sameModel(*file.model, *tests));
    std::string crlf;
    for (char c : text) {
        // Each LF is replaced by CR LF and other bytes are copied. A reader that left the CR in
        // the last field of a line would fail to read the final coefficient as a number.
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    Filled other = fromModelFile("\xEF\xBB\xBF" + crlf);
    EXPECT_TRUE(sameModel(*file.model, *other.model));
    std::string record = recordOf(text);
    // The same record is handed over byte by byte, so that every longer field is split, then in
    // sevens, whose cuts fall at shifting places in the fields, and in large pieces. The model
    // must not depend on where the cuts fall.
    for (size_t step : {1, 7, 4096}) {
        Filled fromDb = fromRecord(record, step);
        ASSERT_EQ(fromDb.status, fillDone) << fromDb.why;
        EXPECT_TRUE(sameModel(*file.model, *fromDb.model)) << step;
    }
}

// After the epoch and the name, fields are taken six at a time: degree, order, g, h, gdot, hdot.
// Messages number them within their set, so "field 5" is gdot. A single field left over at the end
// is the terminator when it begins with '9'. In "1 0 1 2 9999" the 9999 is taken as the fifth
// field of an unfinished set, so the message says 5 of its six.
TEST(FieldSource, CoefficientsThatCannotBeRead) {
    // Each record as the handheld reads it; a model file of the same fields
    // (header, then the sets a line each) gives the same status, at the line
    // where the set begins.
    struct Row {
        // An empty what continues the case of the row above it. The number rows sit on either side
        // of a limit of 127 characters: "1." with 125 zeros is read, and one zero more makes it no
        // number.
        const char *what;
        std::string record;
        FillStatus status;
        std::string why;
        // The degree of a model is the highest in its sets, not their count: the single set "2 1"
        // gives degree 2, and the sets that were not given keep their zeros.
        int degree; // when read
    } rows[] = {
        {.what = "a model of degree 1",
         .record = "2020.0 D1 1 0 -30000 0 10 0 1 1 -2000 5000 5 -20 9999\n",
         .status = fillDone,
         .why = "",
         .degree = 1},
        {.what = "no terminator",
         .record = "2020.0 D1 1 0 -30000 0 10 0",
         .status = fillDone,
         .why = "",
         .degree = 1},
        {.what = "a gap: the sets left out are 0",
         .record = "2020.0 G 2 1 1 2 3 4 9999\n",
         .status = fillDone,
         .why = "",
         .degree = 2},
        {.what = "a degree of 133",
         .record = "2020.0 BIG 133 133 1 2 3 4 9999\n",
         .status = fillDone,
         .why = "",
         .degree = 133},
        {.what = "nothing",
         .record = "",
         .status = fillNoEpoch,
         .why = "the model's epoch is not a number",
         .degree = 0},
        {.what = "an epoch that is no number",
         .record = "WMM 2020.0 1 0 1 0 0 0 9999\n",
         .status = fillNoEpoch,
         .why = "the model's epoch is not a number",
         .degree = 0},
        {.what = "no coefficients",
         .record = "2020.0 EMPTY 9999\n",
         .status = fillNoCoefficients,
         .why = "no coefficients",
         .degree = 0},
        {.what = "a degree of 134",
         .record = "2020.0 BIG 134 0 1 2 3 4 9999\n",
         .status = fillDegreeOutside,
         .why = "the degree 134 is outside 1 to 133",
         .degree = 0},
        {.what = "a degree too long to hold, shown as written",
         .record = "2020.0 BIG 123456789012345678901234567890 0 1 2 3 4 9999\n",
         .status = fillDegreeOutside,
         .why = "the degree 12345678901234567890... is outside 1 to 133",
         .degree = 0},
        {.what = "numbers as the model files write them: no '+', no exponent",
         .record = "2020.0 F 1 0 +1 2 3 4 9999\n",
         .status = fillNotNumber,
         .why = "field 3 is not a number",
         .degree = 0},
        {.what = "",
         .record = "2020.0 F 1 0 1 2 3 4e1 9999\n",
         .status = fillNotNumber,
         .why = "field 6 is not a number",
         .degree = 0},
        {.what = "an epoch with a '+'",
         .record = "+2020.0 F 1 0 1 2 3 4 9999\n",
         .status = fillNoEpoch,
         .why = "the model's epoch is not a number",
         .degree = 0},
        {.what = "a degree of 0",
         .record = "2020.0 Z 0 0 1 2 3 4 9999\n",
         .status = fillDegreeOutside,
         .why = "the degree 0 is outside 1 to 133",
         .degree = 0},
        {.what = "an order above its degree",
         .record = "2020.0 O 1 2 1 2 3 4 9999\n",
         .status = fillOrderOutside,
         .why = "the order 2 is outside 0 to its degree",
         .degree = 0},
        {.what = "a negative order",
         .record = "2020.0 O 1 -1 1 2 3 4 9999\n",
         .status = fillOrderOutside,
         .why = "the order -1 is outside 0 to its degree",
         .degree = 0},
        {.what = "a degree of 1.0",
         .record = "2020.0 F 1.0 0 1 2 3 4 9999\n",
         .status = fillNotWhole,
         .why = "the degree is not a whole number",
         .degree = 0},
        {.what = "an order that is a word",
         .record = "2020.0 F 1 x 1 2 3 4 9999\n",
         .status = fillNotWhole,
         .why = "the order is not a whole number",
         .degree = 0},
        {.what = "a coefficient that is a word",
         .record = "2020.0 F 1 0 1 2 three 4 9999\n",
         .status = fillNotNumber,
         .why = "field 5 is not a number",
         .degree = 0},
        {.what = "infinity",
         .record = "2020.0 F 1 0 inf 2 3 4 9999\n",
         .status = fillNotNumber,
         .why = "field 3 is not a number",
         .degree = 0},
        {.what = "a number of 127 characters",
         .record = "2020.0 F 1 0 1." + std::string(125, '0') + " 2 3 4 9999\n",
         .status = fillDone,
         .why = "",
         .degree = 1},
        {.what = "one of 128, too long to read",
         .record = "2020.0 F 1 0 1." + std::string(126, '0') + " 2 3 4 9999\n",
         .status = fillNotNumber,
         .why = "field 3 is not a number",
         .degree = 0},
        {.what = "a set cut short",
         .record = "2020.0 C 1 0 1 2 9999\n",
         .status = fillSetCut,
         .why = "the last set has 5 of its six fields",
         .degree = 0},
        {.what = "a last field alone that does not begin with '9' is no terminator",
         .record = "2020.0 C 1 0 1 2 3 4 8999\n",
         .status = fillSetCut,
         .why = "the last set has 1 of its six fields",
         .degree = 0},
        {.what = "an LF separates two fields, as a space does",
         .record = "2020.0 D1\n1 0 -30000 0 10 0\n9999\n",
         .status = fillDone,
         .why = "",
         .degree = 1},
        {.what = "an epoch of 127 characters",
         .record = "2020." + std::string(122, '0') + " E 1 0 1 2 3 4 9999\n",
         .status = fillDone,
         .why = "",
         .degree = 1},
        {.what = "one of 128, too long to read",
         .record = "2020." + std::string(123, '0') + " E 1 0 1 2 3 4 9999\n",
         .status = fillNoEpoch,
         .why = "the model's epoch is not a number",
         .degree = 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        // The record goes in by the default pieces of 7 bytes, so each row also covers fields that
        // are split between two pieces, the long ones many times over.
        Filled f = fromRecord(r.record);
        EXPECT_EQ(f.status, r.status);
        EXPECT_EQ(f.why, r.why);
        if (r.status == fillDone) {
            EXPECT_EQ(f.model->degree, r.degree);
        }
    }
    // A model file: the place at fault is the line where its set begins,
    // and the model check has said what is wrong there first.
    Filled f = fromModelFile("2020.0 F 01/01/20\n 1 0 1 2 3 4\n\n 2 0 1 2 x 4\n9999\n");
    EXPECT_EQ(f.status, fillNotNumber);
    EXPECT_EQ(f.why, "field 5 is not a number");
    EXPECT_NE(f.warnings.find("Warning: M line 4: "), std::string::npos) << f.warnings;
    // A header alone, and blank lines.
    EXPECT_EQ(fromModelFile("\n  \n").read, convertEmpty);
    // Such a file is read without trouble and only the fill objects to it. It differs from the
    // file of blank lines above, where no header was found and reading itself reports
    // convertEmpty.
    EXPECT_EQ(fromModelFile("2020.0 H\n9999\n").status, fillNoCoefficients);
}

TEST(FieldSource, ModelFilesReadAsAConversionReadsThem) {
    // What a conversion refuses is refused, at its line; the header is the
    // first line that is not blank, whatever it begins with, and the
    // terminator the first line after it that begins with '9'.
    const std::string sets = " 1 0 1 2 3 4\n 1 1 5 6 7 8\n";
    struct Row {
        const char *what;
        // The row with a NUL builds its tail from a literal with an explicit length; a std::string
        // made from the bare pointer would end at the NUL and the case would vanish.
        std::string text;
        ConvertStatus read;
        unsigned long long line;
        FillStatus status; // when read
        double epoch;
    } rows[] = {
        {.what = "a NUL byte",
         .text = "2020.0 M\n" + sets + std::string(" 2 0 1\0 2 3 4\n9999\n", 17),
         .read = convertNulByte,
         .line = 4,
         .status = fillDone,
         .epoch = 0},
        {.what = "a line too long",
         .text = "2020.0 M\n" + sets + " 2 0 1 2 3 " + std::string(80, '4') + "\n9999\n",
         .read = convertLineTooLong,
         .line = 4,
         .status = fillDone,
         .epoch = 0},
        {.what = "a header beginning with '9', after blank lines",
         .text = "\n  \n95.0 M\n" + sets + "9999\n",
         .read = convertDone,
         .line = 6,
         .status = fillDone,
         .epoch = 95},
        {.what = "nothing after the terminator read",
         .text = "2020.0 M\n" + sets + "9999\n 2 0 x\n",
         .read = convertDone,
         .line = 4,
         .status = fillDone,
         .epoch = 2020},
        {.what = "a line beginning with a space and 9 is a set",
         .text = "2020.0 M\n" + sets + " 9 0 1 2 3 4\n9999\n",
         .read = convertDone,
         .line = 5,
         .status = fillDone,
         .epoch = 2020},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        Filled f = fromModelFile(r.text);
        EXPECT_EQ(f.read, r.read);
        EXPECT_EQ(f.line, r.line);
        // A file refused by the reader leaves a fill that was stopped part of the way, so the
        // status and epoch of such rows are not compared.
        if (r.read == convertDone) {
            EXPECT_EQ(f.status, r.status) << f.why;
            EXPECT_EQ(f.model->epoch, r.epoch);
        }
    }
    // The line " 9 0 1 2 3 4" must be stored as a set of degree 9. Had it been taken for the
    // terminator because of its first digit, the degree would have stayed 1. The blank first line
    // shows that this holds wherever the header stands.
    EXPECT_EQ(fromModelFile(" \n2020.0 M\n" + sets + " 9 0 1 2 3 4\n9999\n").model->degree, 9);
    // A read that fails is said, however far the file was read (where the
    // C library reports it: glibc's does, Wine's msvcrt finds no data).
    ScratchFile probeFile;
    // The probe does what the failing case relies on: it reads from a stream open for writing and
    // asks whether the library sets the error flag. Where it does not, a failed read cannot be
    // told from the end of the file.
    FILE *probe = fopen(probeFile.path.c_str(), "wb");
    ASSERT_NE(probe, nullptr);
    char byte = 0;
    bool readsFail = fread(&byte, 1, 1, probe) == 0 && ferror(probe) != 0;
    fclose(probe);
    if (!readsFail) {
        // The skip leaves the test at this point, after the table of files has been checked, so a
        // failure found there is still reported.
        GTEST_SKIP() << "a read of a stream open for writing does not fail here";
    }
    // The header takes 9 bytes and each set 13, so a first block of 4 ends inside the epoch, and
    // blocks of 12 and 20 end inside the first set. None reaches the terminator at the end of the
    // 40 bytes, so a further read is needed in each case and its failure must not pass for the end
    // of the model.
    for (size_t chunk : {4, 12, 20}) {
        SCOPED_TRACE(chunk);
        EXPECT_EQ(fromModelFile("2020.0 M\n" + sets + "9999\n", chunk, true).read,
                  convertReadError);
    }
}

// The values start at zero, so if the field could not be computed the failure is recorded and the
// caller prints zeros and not leftovers from the stack.
FieldValues valuesAt(const FieldModel &model, const FieldPlace &place) {
    FieldValues v = {};
    EXPECT_TRUE(computeField(&model, &place, &v));
    return v;
}

TEST(FieldReport, OnePlaceAndManyPlaces) {
    // The published test value at 80 N, 96 W, 48 km: each figure as the
    // tables print it.
    FieldPlace place = {80, -96, 48, 2020.0};
    FieldValues v = valuesAt(wmm2020(), place);
    EXPECT_EQ(printed([&](FILE *out) { printFieldReport(out, "WMM.COF", &wmm2020(), &place, &v); }),
              wmm2020Report("WMM.COF"));
    // After the place and year come the declination and inclination with four decimals, then H, X,
    // Y, Z and F with two, and the yearly changes in the same order. The published 1518.0 for X
    // appears here as 1517.98.
    EXPECT_EQ(printed([&](FILE *out) { printFieldLine(out, &place, &v); }),
              "80.0000 -96.0000 48.000 2020.0000 -37.3989 88.0343 1910.78 1517.98 -1160.53 "
              "55671.94 55704.72 1.9479 -0.0432 41.59 72.50 26.35 -11.26 -9.83\n");
    // East of Greenwich, south, a declination that rounds to 0, a longitude
    // past 180 shown west of Greenwich, and no grid variation below 55.
    FieldPlace south = {-33, 109 + 360 - 360, 51, 2020.0};
    FieldValues sv = valuesAt(wmm2020(), south);
    std::string report =
        printed([&](FILE *out) { printFieldReport(out, "M", &wmm2020(), &south, &sv); });
    EXPECT_NE(report.find("  place           33.0000 S, 109.0000 E, 51.000 km, 2020.0000\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("  declination     5.78 W "), std::string::npos) << report;
    // At 33 degrees south there is no grid variation, and the report leaves the line out
    // altogether instead of printing a 0 that could be taken for a value.
    EXPECT_EQ(report.find("grid variation"), std::string::npos);
    FieldPlace west = {0, 339, 0, 2020.0};
    FieldValues wv = valuesAt(wmm2020(), west);
    // Longitude 339 is shown as 339 - 360 = -21. The first 32 characters cover the place and the
    // year with the blank after it, so this check does not depend on the field's figures.
    EXPECT_EQ(printed([&](FILE *out) { printFieldLine(out, &west, &wv); }).substr(0, 32),
              "0.0000 -21.0000 0.000 2020.0000 ");
    // A copy of real values with two changed. In the report 0.004 degrees rounds to 0.00 at two
    // decimals, and then neither E nor W is printed; the change of -0.004 comes out as +0.00.
    FieldValues zero = sv;
    zero.d = 0.004;
    zero.dd = -0.004;
    report = printed([&](FILE *out) { printFieldReport(out, "M", &wmm2020(), &south, &zero); });
    EXPECT_NE(report.find("  declination     0.00            +0.00 degrees a year\n"),
              std::string::npos)
        << report;
}

TEST(FieldReport, NoNegativeZero) {
    // Figures that round to 0 are printed 0, in the line of many places as
    // in the report of one; one that rounds away from 0 keeps its sign.
    FieldPlace place = {-0.00004, -0.00004, -0.0004, 2020.0};
    FieldValues v = {};
    // Each value is under half a unit of the last decimal it is printed with: 0.004 for two
    // decimals here, 0.00004 for four in the next line, and 0.0004 for the three of the height.
    // Plain printf would give -0.00 for them.
    v.x = v.y = v.z = v.h = v.f = v.dx = v.dy = v.dz = v.dh = v.df = -0.004;
    v.i = v.d = v.di = v.dd = -0.00004;
    EXPECT_EQ(printed([&](FILE *out) { printFieldLine(out, &place, &v); }),
              "0.0000 0.0000 0.000 2020.0000 0.0000 0.0000 0.00 0.00 0.00 0.00 0.00 0.0000 "
              "0.0000 0.00 0.00 0.00 0.00 0.00\n");
    // The hemisphere follows the rounded figure as well: a latitude of -0.00004 is printed as
    // 0.0000 N and not as 0.0000 S.
    std::string report =
        printed([&](FILE *out) { printFieldReport(out, "M", &wmm2020(), &place, &v); });
    EXPECT_NE(report.find("  place           0.0000 N, 0.0000 E, 0.000 km, 2020.0000\n"),
              std::string::npos)
        << report;
    // The double nearest half a unit lies above it: printf rounds it away.
    place = {-0.00005, -0.00005, -0.0005, 2020.0};
    // Only x and d move to half a unit, and they now print as -0.01 and -0.0001. The inclination
    // keeps its -0.00004 from before and must still print as 0.0000 beside them, so the sign is
    // decided figure by figure.
    v.x = -0.005;
    v.d = -0.00005;
    EXPECT_EQ(printed([&](FILE *out) { printFieldLine(out, &place, &v); }).substr(0, 64),
              "-0.0001 -0.0001 -0.001 2020.0000 -0.0001 0.0000 0.00 -0.01 0.00 ");
}

TEST(FieldReport, ModelYears) {
    // The years to the places the epoch needs, one at least; the end five
    // years on to as many, read back from what is printed.
    struct Row {
        // Adding 5 to 2020.123456 in doubles need not give the double nearest 2025.123456, which
        // is why the end is taken from its printed form. At 1e20 neighbouring doubles lie
        // thousands apart, so five years on is the same number, and a negative zero is printed as
        // 0.0.
        double epoch;
        const char *valid;
        double end;
    } rows[] = {
        {.epoch = 2020.0, .valid = "  valid           2020.0 to 2025.0\n", .end = 2025.0},
        {.epoch = 2020.25, .valid = "  valid           2020.25 to 2025.25\n", .end = 2025.25},
        {.epoch = 2020.123456,
         .valid = "  valid           2020.123456 to 2025.123456\n",
         .end = 2025.123456},
        {.epoch = 2043.0001,
         .valid = "  valid           2043.0001 to 2048.0001\n",
         .end = 2048.0001},
        {.epoch = -0.0, .valid = "  valid           0.0 to 5.0\n", .end = 5.0},
        {.epoch = 1e20,
         .valid = "  valid           100000000000000000000.0 to "
                  "100000000000000000000.0\n",
         .end = 1e20},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.valid);
        EXPECT_EQ(printed([&](FILE *out) { printModelYears(out, r.epoch); }), r.valid);
        ModelYears years;
        yearsOfModel(r.epoch, &years);
        // Exact equality is meant: the end that warnings are judged by has to be the very year the
        // user sees printed, or a date equal to it could be called outside.
        EXPECT_EQ(years.end, r.end);
    }
}

// Three checks are made one after another, date, height and intensity, and each may add a line.
// The bounds are inside: 2020.0, 2025.0, -1 km, 850 km and 6000 nT give no warning. Below 2000 nT
// the stronger line replaces the one about caution, while 2000 itself still gets caution.
TEST(FieldReport, Warnings) {
    // Where the usual decimals would round a value onto its bound, more are shown until it is
    // visibly outside. 5999.97 would print as 6000.0 with one decimal and so gets two; 2025 +
    // 1/365 would print as 2025.00 and becomes 2025.003.
    struct Row {
        const char *what;
        FieldPlace place;
        double h; // the horizontal intensity
        std::string err;
    } rows[] = {
        {"none", {0, 0, 0, 2022.5}, 20000, ""},
        {"at the epoch and at its end", {0, 0, -1, 2020.0}, 6000, ""},
        {"five years on", {0, 0, 850, 2025.0}, 6000, ""},
        {"after the model's years",
         {0, 0, 0, 2025.2},
         20000,
         "Warning: W: WMM-2020 is valid from 2020.0 to 2025.0; 2025.20 is outside it\n"},
        {"before them",
         {0, 0, 0, 2019.99},
         20000,
         "Warning: W: WMM-2020 is valid from 2020.0 to 2025.0; 2019.99 is outside it\n"},
        {"too low",
         {0, 0, -1.5, 2021},
         20000,
         "Warning: W: the height -1.500 km is outside the model's -1 km to 850 km\n"},
        {"too high",
         {0, 0, 850.5, 2021},
         20000,
         "Warning: W: the height 850.500 km is outside the model's -1 km to 850 km\n"},
        {"a compass with caution",
         {0, 0, 0, 2021},
         5999.9,
         "Warning: W: the horizontal intensity is 5999.9 nT, under 6,000 nT: use a compass "
         "with caution here\n"},
        {"heights that round to a bound are shown with the places that put them outside",
         {0, 0, -1.0004, 2021},
         20000,
         "Warning: W: the height -1.0004 km is outside the model's -1 km to 850 km\n"},
        {"",
         {0, 0, 850.0004, 2021},
         20000,
         "Warning: W: the height 850.0004 km is outside the model's -1 km to 850 km\n"},
        {"so are intensities",
         {0, 0, 0, 2021},
         5999.97,
         "Warning: W: the horizontal intensity is 5999.97 nT, under 6,000 nT: use a compass "
         "with caution here\n"},
        {"",
         {0, 0, 0, 2021},
         1999.999,
         "Warning: W: the horizontal intensity is 1999.999 nT, under 2,000 nT: a compass is "
         "unreliable here\n"},
        {"at 2,000 nT, with caution",
         {0, 0, 0, 2021},
         2000,
         "Warning: W: the horizontal intensity is 2000.0 nT, under 6,000 nT: use a compass "
         "with caution here\n"},
        {"and dates",
         {0, 0, 0, 2025 + 1 / 365.0},
         20000,
         "Warning: W: WMM-2020 is valid from 2020.0 to 2025.0; 2025.003 is outside it\n"},
        {"",
         {0, 0, 0, 2019 + 364 / 365.0},
         20000,
         "Warning: W: WMM-2020 is valid from 2020.0 to 2025.0; 2019.997 is outside it\n"},
        {"a compass unreliable, a date and a height outside",
         {0, 0, 900, 2031.2},
         1999.9,
         "Warning: W: WMM-2020 is valid from 2020.0 to 2025.0; 2031.20 is outside it\n"
         "Warning: W: the height 900.000 km is outside the model's -1 km to 850 km\n"
         "Warning: W: the horizontal intensity is 1999.9 nT, under 2,000 nT: a compass is "
         "unreliable here\n"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        FieldValues v = {};
        // The intensity is set by hand and the other figures stay 0, so a row can combine any
        // intensity with any place without looking for a spot on Earth that has it.
        v.h = r.h;
        // The return value of warnField is caught in the lambda while its text is collected by
        // printed, and both must agree: true exactly when at least one line was written.
        bool warned = false;
        EXPECT_EQ(
            printed([&](FILE *err) { warned = warnField(err, "W", &wmm2020(), &r.place, &v); }),
            r.err);
        EXPECT_EQ(warned, !r.err.empty());
    }
}

} // namespace
