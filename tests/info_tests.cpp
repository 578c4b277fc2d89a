// Unit tests of the reader of database files and of the report of --info.
#include "crlf.h"
#include "fixture.h"
#include "info.h"
#include "pdb.h"
#include "pdb_front.h"
#include "platform.h"
#include "record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A scratch file's path, removed when the test ends.
struct ScratchPath {
    std::string path;
    ScratchPath() {
        // One generator serves the whole run, so paths alive at the same time, as in
        // programDatabase, draw different numbers. The time is mixed into the seed for systems
        // whose random_device repeats its values.
        static std::mt19937_64 random{std::random_device{}() ^
                                      static_cast<unsigned long long>(time(nullptr))};
        path = (fs::temp_directory_path() / ("orvmodel-info-" + std::to_string(random()) + ".pdb"))
                   .string();
    }
    // A failure is ignored, as when no file was made. Windows does not remove a file that is still
    // open, so callers close their streams before the path goes out of scope.
    ~ScratchPath() { remove(path.c_str()); }
    // The file, new and empty, open for update.
    FILE *open() {
        // The mode "w+b" both writes and reads, so one stream can be filled and then read back;
        // binary mode keeps LF and CR LF as they are.
        FILE *f = fopen(path.c_str(), "w+b");
        EXPECT_NE(f, nullptr) << path;
        return f;
    }
};

// Returns void because the ASSERT macros need it; they leave only this function, so the caller
// goes on after a failure.
void writeAll(const std::string &path, const std::string &bytes) {
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    ASSERT_EQ(fclose(f), 0);
}

// 2026-12-22 05:39:12 UTC.
long long fixedClock() {
    return 1797917952LL;
}

// The database file the program writes of model, at the fixed time.
std::string programDatabase(const std::string &name, const std::string &model) {
    // readClock is a hook outside this function and stays replaced until systemClock is put back
    // below, so nothing in between may return early. The checks here are EXPECT, which carry on;
    // ASSERT would return, and cannot stand in a function with a result.
    readClock = fixedClock;
    ScratchPath outPath;
    ScratchPath inPath;
    FILE *out = outPath.open();
    FILE *in = inPath.open();
    EXPECT_TRUE(out != nullptr && in != nullptr);
    fwrite(model.data(), 1, model.size(), in);
    // A stream open for update needs a repositioning between writing and reading; this one also
    // puts the reader at the first byte.
    rewind(in);
    // Static, so each call reopens the same object; calls must not overlap.
    static TextFile text;
    textOpen(&text, in, textBufferSize);
    // Version 12, the type and the creator given here are what modelKind expects to see in the
    // report.
    EXPECT_TRUE(writeHeader(out, name.c_str(), 12, "data", "OrVd"));
    EXPECT_EQ(convert(&text, out).status, convertDone);
    std::string bytes = readAll(out);
    fclose(in);
    fclose(out);
    readClock = systemClock;
    return bytes;
}

// The number as four bytes, high byte first, the order a Palm database uses: 40 gives 00 00 00 28.
std::string u32(uint32_t v) {
    std::string s;
    appendBigEndian(&s, v, 4);
    return s;
}

std::string u16(uint16_t v) {
    std::string s;
    appendBigEndian(&s, v, 2);
    return s;
}

// A database file of any kind, its header from the tests' own front: its records
// follow the record list and two zero bytes, unless offsets says where
// the list points.
std::string palmFile(const std::string &name, const char *typeCreator, uint16_t attributes,
                     const std::vector<std::string> &records, std::vector<uint32_t> offsets = {}) {
    PdbFront front;
    front.name = name;
    front.attributes = attributes;
    front.version = 1;
    // Seconds from the start of 1904. Less the 2082844800 up to 1970 this is 917155200 in Unix
    // time, 1999-01-24 05:20:00 UTC, which the test of other kinds of database expects.
    front.creationTime = 3000000000u;
    front.modificationTime = 3000000000u;
    // typeCreator must hold eight characters: four of type, then four of creator.
    front.type = std::string(typeCreator, 4);
    front.creator = std::string(typeCreator + 4, 4);
    front.records = static_cast<uint16_t>(records.size());
    std::string f = pdbFront(front).substr(0, 78); // the header, without its one entry
    // The first record's place: 78 bytes of header, eight for each list entry, two zero bytes. Two
    // records give 78 + 16 + 2 = 96.
    uint32_t at = static_cast<uint32_t>(78 + 8 * records.size() + 2);
    for (size_t i = 0; i < records.size(); i++) {
        // An entry is the offset and four zero bytes. offsets replaces only as many entries as it
        // has, and at moves on by the real sizes either way, so {97, 96} alters the list and
        // leaves the data where it was.
        f += u32(i < offsets.size() ? offsets[i] : at) + std::string(4, '\0');
        at += static_cast<uint32_t>(records[i].size());
    }
    f += std::string(2, '\0');
    for (const std::string &r : records) {
        f += r;
    }
    return f;
}

struct Report {
    std::string out;
    std::string err;
    InfoResult result;
};

// Writes the bytes to a scratch file, runs the report on it with two more scratch files as its
// output and error streams, and reads those back before closing them.
Report reportOf(const std::string &bytes, const char *shownName = "M.pdb") {
    ScratchPath file;
    writeAll(file.path, bytes);
    // The report names the file as it was named: here by a short name.
    ScratchPath outPath;
    ScratchPath errPath;
    FILE *out = outPath.open();
    FILE *err = errPath.open();
    Report r;
    r.result = reportDatabaseFile(file.path.c_str(), false, out, err);
    r.out = readAll(out);
    r.err = readAll(err);
    fclose(out);
    fclose(err);
    // Replaces each occurrence, searching from the start every time; this ends only because
    // shownName does not contain the scratch path.
    auto rename = [&](std::string &text) {
        for (size_t at; (at = text.find(file.path)) != std::string::npos;) {
            text.replace(at, file.path.size(), shownName);
        }
    };
    rename(r.out);
    rename(r.err);
    return r;
}

// A model of the published layout up to degree, in order.
std::string modelOfDegree(int degree, bool terminated) {
    std::string m = "    2020.0            BIG        12/10/2019\n";
    // Degree n has the orders 0 to n, so n + 1 lines. Up to degree N that makes N(N + 3) / 2 sets:
    // 1,952 for 61 and 2,555 for 70, the counts the reports below show.
    for (int n = 1; n <= degree; n++) {
        for (int k = 0; k <= n; k++) {
            char line[80];
            // The 6.7 with a space after it is what modelOfRecordSize searches for, so the two
            // must change together.
            snprintf(line, sizeof line, "%3d%3d  -29404.5    4652.5      6.7     -25.1\n", n, k);
            m += line;
        }
    }
    return terminated ? m + "99999\n" : m;
}

// A model of the published layout whose record, as the program writes it,
// is size bytes long: coefficients of degree 61 and below, some of them
// written with more digits.
std::string modelOfRecordSize(size_t size) {
    std::string m = modelOfDegree(61, true);
    // 88 bytes stand before the record in a file with one record: 78 of header, one list entry of
    // 8 and two zero bytes.
    size_t record = programDatabase("BIG", m).size() - 88;
    // The model can only grow: were it already longer than size, this check would fail and the
    // loop would not run.
    EXPECT_LE(record, size);
    for (size_t at = 0; record < size;) {
        // Each coefficient line holds "6.7 " once. Zeros go in after the 7, so 6.7 becomes 6.700
        // and keeps its value, while each zero counts as one more byte of the record.
        at = m.find("6.7 ", at);
        EXPECT_NE(at, std::string::npos);
        // At most 30 zeros go into one field, and the last field changed takes what is left, so
        // the size is met exactly. With 95 bytes to go, four fields take 30, 30, 30 and 5.
        size_t more = size - record < 30 ? size - record : 30;
        m.insert(at + 3, more, '0');
        record += more;
        at += 3 + more;
    }
    return m;
}

// The part of the report shared by the databases programDatabase makes: type and creator, the
// version given to writeHeader, and both times from fixedClock.
const std::string modelKind = "  type, creator   data, OrVd: a model database for the Orvendel "
                              "application\n  version         12\n"
                              "  created         2026-12-22 05:39:12 UTC\n"
                              "  modified        2026-12-22 05:39:12 UTC\n";

std::string front(const std::string &name) {
    return "M.pdb\n  database name   " + name + "\n" + modelKind;
}

// Compares both outputs in full for databases made by the program's own writer. A model that draws
// a warning is still shown, but is not sound.
TEST(Info, DatabaseFilesTheProgramWrites) {
    struct Row {
        const char *what;
        std::string db;
        std::string out;
        std::string err;
        bool sound;
    };
    // The record size is taken from the file itself, less the 88 bytes in front, so the expected
    // text is not tied to the length of wmmModel.
    const std::string wmmReport =
        front("WMM") + "  record          " +
        std::to_string(programDatabase("WMM", wmmModel).size() - 88) +
        " bytes (the handheld holds at most 65,535)\n"
        "  model           WMM-TEST, epoch 2025.0\n"
        "  valid           2025.0 to 2030.0\n"
        "  coefficients    5 sets of six fields, degrees 1 to 2, in order\n"
        "  terminator      present\n";
    // The valid years run from the epoch to five years later, as 10.5 to 15.5. In the worked
    // example the third set is degree 10, order 0 where degree 2, order 0 is due. The reader goes
    // on from the set it found, so the terminator then comes before order 10 is reached and a
    // second warning follows.
    const Row rows[] = {
        {.what = "a sound model",
         .db = programDatabase("WMM", wmmModel),
         .out = wmmReport,
         .err = "",
         .sound = true},
        {.what = "the same from CR LF",
         .db = programDatabase("WMM", withCrLf(wmmModel)),
         .out = wmmReport,
         .err = "",
         .sound = true},
        {.what = "an accented name, kept in Windows-1252, shown in UTF-8",
         .db = programDatabase("M\xC3\xBCller", wmmModel),
         .out = front("M\xC3\xBCller") + wmmReport.substr(front("WMM").size()),
         .err = "",
         .sound = true},
        {.what = "the worked example",
         .db = programDatabase("abc", workedModel()),
         .out = front("abc") +
                "  record          94 bytes (the handheld holds at most 65,535)\n"
                "  model           MODEL-X, epoch 10.5\n"
                "  valid           10.5 to 15.5\n"
                "  coefficients    3 sets of six fields, degrees 1 to 10, out of order\n"
                "  terminator      present\n",
         .err = "Warning: M.pdb: coefficient set 3: degree 10, order 0 where degree 2, order 0 "
                "belongs\n"
                "Warning: M.pdb: coefficient set 3: the terminator comes after degree 10, order 0; "
                "degree 10 runs to order 10\n",
         .sound = false},
        {.what = "a record of 65,535 bytes, the most the handheld holds",
         .db = programDatabase("BIG", modelOfRecordSize(65535)),
         .out = front("BIG") +
                "  record          65,535 bytes (the handheld holds at most 65,535)\n"
                "  model           BIG, epoch 2020.0\n"
                "  valid           2020.0 to 2025.0\n"
                "  coefficients    1,952 sets of six fields, degrees 1 to 61, in order\n"
                "  terminator      present\n",
         .err = "",
         .sound = true},
        {.what = "a record over 65,535 bytes",
         .db = programDatabase("BIG", modelOfDegree(70, true)),
         .out = front("BIG") +
                "  record          83,671 bytes, more than the handheld holds (at most "
                "65,535)\n"
                "  model           BIG, epoch 2020.0\n"
                "  valid           2020.0 to 2025.0\n"
                "  coefficients    2,555 sets of six fields, degrees 1 to 70, in order\n"
                "  terminator      present\n",
         .err =
             "Warning: M.pdb: the record is 83,671 bytes long; the handheld holds at most 65,535\n",
         .sound = false},
        {.what = "no terminator",
         .db = programDatabase("BIG", modelOfDegree(1, false)),
         .out = front("BIG") + "  record          78 bytes (the handheld holds at most 65,535)\n"
                               "  model           BIG, epoch 2020.0\n"
                               "  valid           2020.0 to 2025.0\n"
                               "  coefficients    2 sets of six fields, degree 1, in order\n"
                               "  terminator      missing\n",
         .err = "Warning: M.pdb: the record ends without a terminator line\n",
         .sound = false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Report r = reportOf(row.db);
        EXPECT_EQ(r.out, row.out);
        EXPECT_EQ(r.err, row.err);
        EXPECT_EQ(r.result.sound, row.sound);
        // True for the unsound rows as well: warnings do not stop the report.
        EXPECT_TRUE(r.result.shown);
    }
}

// Records the program would not write, read as the handheld reads them.
TEST(Info, RecordsReadAsTheHandheldReadsThem) {
    struct Row {
        const char *what;
        // A std::string because some records hold NUL bytes. Those are built with an explicit
        // length, 40 or 39, since a plain literal would end at its first NUL. That NUL has index 6
        // and is called byte 7 in the warning, which counts from 1.
        std::string record;
        std::string fields; // the model and coefficients lines' values
        std::string err;
    };
    // Far longer than the 32 characters kept of a name, for fields that cannot be held whole.
    const std::string longDigits(200, '7');
    // Degrees 1 to 44, the third field of each set no number, the set of
    // degree 44, order 11 (the 1,001st) missing.
    std::string manySets = "10.5 M ";
    // place numbers the sets from 1. Degrees 1 to 43 fill 43 * 46 / 2 = 989 places, so degree 44,
    // order 0 is the 990th and order 11 the 1,001st. Of 1,034 sets, 1,033 remain.
    for (int n = 1, place = 1; n <= 44; n++) {
        for (int m = 0; m <= n; m++, place++) {
            // place goes on past the gap, so the 1,001st set actually in the record is degree 44,
            // order 12, the one the warning names.
            if (place != 1001) {
                manySets += " " + std::to_string(n) + " " + std::to_string(m) + " x 2 3 4";
            }
        }
    }
    manySets += " 999\n";
    // A warning about sets names the first one it touches and adds a count when there are more:
    // degrees 1234567890123 and 99999999999999 are sets 2 and 4, hence "2 sets in all". A set that
    // can be no coefficient uses up the place that was due: degree -1 as the third set stands for
    // degree 2, order 0, and the terminator is reported as coming after that place. After degree
    // 44, order 12 the reader goes on from that set instead.
    const Row rows[] = {
        {"a short last set", "10.5 M  1 0 1.0 2.0 3.0 4.0  1 1 5.0 6.0 9\n",
         "M, epoch 10.5\n  coefficients    1 set of six fields, then 4 fields, degree 1, in order",
         "Warning: M.pdb: coefficient set 2: the set holds 4 fields, not 6\n"},
        {"an epoch that is no number", "x10.5 M  1 0 1.0 2.0 3.0 4.0  1 1 5.0 6.0 7.0 8.0 999\n",
         "M, epoch x10.5\n  coefficients    2 sets of six fields, degree 1, in order",
         "Warning: M.pdb: the record does not begin with a number (the model's epoch)\n"},
        {"a long number, and a long field that is none",
         "10.5 M  1 0 " + longDigits + ".5 2 3 4  1 1 5 " + longDigits + "x 7 8 999\n",
         "M, epoch 10.5\n  coefficients    2 sets of six fields, degree 1, in order",
         "Warning: M.pdb: coefficient set 2: field 4 is not a number\n"},
        {"a long degree, shown cut", "10.5 M  " + longDigits + " 0 1 2 3 4 999\n",
         "M, epoch 10.5\n  coefficients    1 set of six fields, degree 77777777777777777777..., "
         "out of order",
         "Warning: M.pdb: coefficient set 1: degree 77777777777777777777..., order 0 where degree "
         "1, order 0 belongs\nWarning: M.pdb: coefficient set 1: the terminator comes after degree "
         "1, order 0; degree 1 runs to order 1\n"},
        {"a degree with more leading zeros than the characters kept",
         "10.5 M  1 0 1 2 3 4  " + std::string(40, '0') + "1 1 5 6 7 8 999\n",
         "M, epoch 10.5\n  coefficients    2 sets of six fields, degree 1, in order", ""},
        {"degrees too long to hold, compared as written",
         "10.5 M  1 0 1 2 3 4  1234567890123 0 1 2 3 4  -99999999999999 0 1 2 3 4  "
         "99999999999999 0 1 2 3 4  -5 0 1 2 3 4  999\n",
         "M, epoch 10.5\n  coefficients    5 sets of six fields, degrees -99999999999999 to "
         "99999999999999, out of order",
         "Warning: M.pdb: coefficient set 2: degree 1234567890123, order 0 where degree 1, order 1 "
         "belongs (2 sets in all)\n"
         "Warning: M.pdb: coefficient set 3: degree -99999999999999, order 0 is no coefficient: "
         "orders run from 0 to the degree, degrees from 1 (2 sets in all)\n"},
        {"a minus, forty zeros and 1: degree -1",
         "10.5 M  1 0 1 2 3 4  1 1 1 2 3 4  -" + std::string(40, '0') + "1 0 1 2 3 4  999\n",
         "M, epoch 10.5\n  coefficients    3 sets of six fields, degrees -1 to 1, out of order",
         "Warning: M.pdb: coefficient set 3: degree -1, order 0 is no coefficient: orders run "
         "from 0 to the degree, degrees from 1\n"
         "Warning: M.pdb: coefficient set 3: the terminator comes after degree 2, order 0; "
         "degree 2 runs to order 2\n"},
        {"a name is shown as written, leading zeros and all",
         "10.5 007  1 0 1 2 3 4  1 1 5 6 7 8 999\n",
         "007, epoch 10.5\n  coefficients    2 sets of six fields, degree 1, in order", ""},
        {"an epoch with forty leading zeros",
         std::string(40, '0') + "2025 M  1 0 1 2 3 4  1 1 5 6 7 8 999\n",
         "M, epoch 2025\n  coefficients    2 sets of six fields, degree 1, in order", ""},
        {"a degree with 33 characters before its '.'",
         "10.5 M  " + std::string(33, '1') + ".5 0 1 2 3 4  1 1 5 6 7 8 999\n",
         "M, epoch 10.5\n  coefficients    2 sets of six fields, degree 1, in order",
         "Warning: M.pdb: coefficient set 1: field 1 is not a whole number\n"},
        {"a set of degree 2.5 widens no range", "10.5 M  1 0 1 2 3 4  2.5 1 5 6 7 8 999\n",
         "M, epoch 10.5\n  coefficients    2 sets of six fields, degree 1, in order",
         "Warning: M.pdb: coefficient set 2: field 1 is not a whole number\n"},
        {"an order above its degree", "10.5 M  1 0 1 2 3 4  1 2 5 6 7 8 999\n",
         "M, epoch 10.5\n  coefficients    2 sets of six fields, degree 1, out of order",
         "Warning: M.pdb: coefficient set 2: degree 1, order 2 is no coefficient: orders run from "
         "0 to the degree, degrees from 1\n"},
        {"NUL bytes, shown as '?'", std::string("10.5 M\0X  1 0 1 2\0 3 4  1 1 5 6 7 8 999\n", 40),
         "M?X, epoch 10.5\n  coefficients    2 sets of six fields, degree 1, in order",
         "Warning: M.pdb: the record holds a NUL byte at byte 7; the handheld stops reading a "
         "field there (2 NUL bytes in all)\n"
         "Warning: M.pdb: coefficient set 1: field 4 is not a number\n"},
        {"one NUL byte, said without a count",
         std::string("10.5 M\0X  1 0 1 2 3 4  1 1 5 6 7 8 999\n", 39),
         "M?X, epoch 10.5\n  coefficients    2 sets of six fields, degree 1, in order",
         "Warning: M.pdb: the record holds a NUL byte at byte 7; the handheld stops reading a "
         "field there\n"},
        {"a last set of one field", "10.5 M  1 0 1 2 3 4  5 999\n",
         "M, epoch 10.5\n  coefficients    1 set of six fields, then 1 field, degrees 1 to 5, in "
         "order",
         "Warning: M.pdb: coefficient set 2: the set holds 1 field, not 6\n"},
        {"degree 0 and minus zero are one degree", "10.5 M  0 0 1 2 3 4  -0 0 1 2 3 4 999\n",
         "M, epoch 10.5\n  coefficients    2 sets of six fields, degree 0, out of order",
         "Warning: M.pdb: coefficient set 1: degree 0, order 0 is no coefficient: orders run from "
         "0 to the degree, degrees from 1 (2 sets in all)\n"},
        {"the epoch alone: no name", "2020.0\n", "no name, epoch 2020.0\n  coefficients    none",
         "Warning: M.pdb: the record ends without a terminator line\n"},
        {"a name longer than the characters kept, shown cut",
         "10.5 " + std::string(40, 'N') + "  1 0 1 2 3 4  1 1 5 6 7 8 999\n",
         std::string(32, 'N') +
             "..., epoch 10.5\n  coefficients    2 sets of six fields, degree 1, in order",
         ""},
        {"a name of as many characters as are kept, shown whole",
         "10.5 " + std::string(32, 'N') + "  1 0 1 2 3 4  1 1 5 6 7 8 999\n",
         std::string(32, 'N') +
             ", epoch 10.5\n  coefficients    2 sets of six fields, degree 1, in order",
         ""},
        {"a last set of one field, not a whole number, said once", "10.5 M  1 0 1 2 3 4  x 999\n",
         "M, epoch 10.5\n  coefficients    1 set of six fields, then 1 field, degree 1, in order",
         "Warning: M.pdb: coefficient set 2: the set holds 1 field, not 6\n"
         "Warning: M.pdb: coefficient set 2: field 1 is not a whole number\n"},
        {"the same without a terminator", "10.5 M  1 0 1 2 3 4  x 5",
         "M, epoch 10.5\n  coefficients    1 set of six fields, then 2 fields, degree 1, in order",
         "Warning: M.pdb: coefficient set 2: the set holds 2 fields, not 6\n"
         "Warning: M.pdb: coefficient set 2: field 1 is not a whole number\n"
         "Warning: M.pdb: the record ends without a terminator line\n"},
        {"the byte 0x80, the euro sign in Windows-1252",
         "10.5 M\x80X  1 0 1 2 3 4  1 1 5 6 7 8 999\n",
         "M\xE2\x82\xACX, epoch 10.5\n  coefficients    2 sets of six fields, degree 1, in order",
         ""},
        {"counts of sets past a thousand", manySets,
         "M, epoch 10.5\n  coefficients    1,033 sets of six fields, degrees 1 to 44, out of order",
         "Warning: M.pdb: coefficient set 1: field 3 is not a number (1,033 sets in all)\n"
         "Warning: M.pdb: coefficient set 1,001: degree 44, order 12 where degree 44, order 11 "
         "belongs\n"},
        {"no coefficient set before the terminator", "10.5 M 999\n",
         "M, epoch 10.5\n  coefficients    none",
         "Warning: M.pdb: no coefficient set comes before the terminator\n"},
        {"an LF inside the record is no separator", "10.5 M  1 0 1 2 3\n4 5  1 1 5 6 7 8 999\n",
         "M, epoch 10.5\n  coefficients    2 sets of six fields, degree 1, in order",
         "Warning: M.pdb: coefficient set 1: field 5 is not a number\n"},
        {"a terminator without a line end", "10.5 M  1 0 1 2 3 4  1 1 5 6 7 8 999",
         "M, epoch 10.5\n  coefficients    2 sets of six fields, degree 1, in order", ""},
        {"a terminator with spaces after it", "10.5 M  1 0 1 2 3 4  1 1 5 6 7 8 999   \n",
         "M, epoch 10.5\n  coefficients    2 sets of six fields, degree 1, in order", ""},
        {"a terminator with spaces after it and no line end",
         "10.5 M  1 0 1 2 3 4  1 1 5 6 7 8 999.0   ",
         "M, epoch 10.5\n  coefficients    2 sets of six fields, degree 1, in order", ""},
        {"a last field with a 9 and a space after it", "10.5 M  1 0 1 2 3 4  1 1 5 6 7 9.5 ",
         "M, epoch 10.5\n  coefficients    2 sets of six fields, degree 1, in order",
         "Warning: M.pdb: the record ends without a terminator line\n"},
        {"the terminator glued to the name", "10.5 MODEL-X999\n",
         "MODEL-X999, epoch 10.5\n  coefficients    none",
         "Warning: M.pdb: the record ends without a terminator line\n"},
        {"the epoch and 9999: the model's name, and no terminator", "2025.0 9999",
         "9999, epoch 2025.0\n  coefficients    none",
         "Warning: M.pdb: the record ends without a terminator line\n"},
        {"the same with a line end", "2025.0 9999\n", "9999, epoch 2025.0\n  coefficients    none",
         "Warning: M.pdb: the record ends without a terminator line\n"},
        {"an empty record", "", "none\n  coefficients    none",
         "Warning: M.pdb: the record does not begin with a number (the model's epoch)\n"
         "Warning: M.pdb: the record ends without a terminator line\n"},
    };
    // Some rows differ only in what counts as the terminator: 999.0 with spaces after it ends the
    // record, while 9.5 with a space is the last field's value, MODEL-X999 is one name, and 9999
    // right after the epoch is the model's name.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Report r = reportOf(palmFile("M", "dataOrVd", 8, {row.record}));
        // The years of a model with an epoch are the other rows' business.
        size_t valid = r.out.find("\n  valid           ");
        if (valid != std::string::npos) {
            // Takes out the line with the line feed before it and leaves the one after. The search
            // starts at valid + 1, since at valid it would find that first line feed and erase
            // nothing.
            r.out.erase(valid, r.out.find('\n', valid + 1) - valid);
        }
        size_t model = r.out.find("  model           ");
        size_t terminator = r.out.find("\n  terminator");
        // Without these checks a missing label would go unnoticed: npos + 18 wraps round to 17,
        // and the wrong text would be cut out.
        ASSERT_NE(model, std::string::npos);
        ASSERT_NE(terminator, std::string::npos);
        // 18 is the width of the model label with its spaces. The piece runs on over the
        // coefficients line and stops before the line feed ahead of the terminator line.
        EXPECT_EQ(r.out.substr(model + 18, terminator - model - 18), row.fields);
        EXPECT_EQ(r.err, row.err);
        // In these rows a warning is the one thing that makes the model unsound.
        EXPECT_EQ(r.result.sound, row.err.empty());
    }
}

TEST(Info, YearsOfAnEpochShownWhole) {
    // The years are those of the epoch the record holds, so only of one
    // shown whole.
    struct Row {
        const char *what;
        std::string epoch;
        std::string lines; // the model's, and the years where they are shown
    };
    // 32 characters are kept. "2020." and 27 zeros are 5 + 27 = 32 and fit; with 40 zeros there
    // are 45, so the epoch is cut and the valid line is left out.
    const Row rows[] = {
        {.what = "an epoch of as many characters as are kept",
         .epoch = "2020." + std::string(27, '0'),
         .lines =
             "M, epoch 2020." + std::string(27, '0') + "\n  valid           2020.0 to 2025.0\n"},
        {.what = "an epoch longer: cut, and no years",
         .epoch = "2020." + std::string(40, '0'),
         .lines = "M, epoch 2020." + std::string(27, '0') + "...\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Report r = reportOf(
            palmFile("M", "dataOrVd", 8, {row.epoch + " M  1 0 1 2 3 4  1 1 5 6 7 8 999\n"}));
        size_t model = r.out.find("  model           ");
        // This label is searched for without a line feed before it, so the piece cut out ends in
        // one and takes in the valid line when there is one.
        size_t coefficients = r.out.find("  coefficients");
        ASSERT_NE(model, std::string::npos);
        ASSERT_NE(coefficients, std::string::npos);
        EXPECT_EQ(r.out.substr(model + 18, coefficients - model - 18), row.lines);
        EXPECT_EQ(r.err, "");
    }
}

TEST(Info, DatabaseFilesOfAnotherKind) {
    const std::string head = "M.pdb\n  database name   Doc\n";
    const std::string times = "  version         1\n"
                              "  created         1999-01-24 05:20:00 UTC\n"
                              "  modified        1999-01-24 05:20:00 UTC\n";
    struct Row {
        const char *what;
        std::string db;
        std::string typeLine;
        std::string rest;
    };
    // The first row has two records as well, yet only its type and creator are named as the
    // reason. Where the first of two records is empty, both offsets are 96. The thousand empty
    // records all point to 78 + 8000 + 2 = 8080, which is the file's size: an offset at the very
    // end is accepted.
    const Row rows[] = {
        {"a document database", palmFile("Doc", "TEXtREAd", 0, {"header", "text"}), "TEXt, REAd",
         "  records         2\n  kind            not a model database for the Orvendel "
         "application (another type and creator)\n"},
        {"a type and a creator of a space and a '~', printable",
         palmFile("Doc", "d a~ ~~~", 8, {"10.5 M 9\n"}), "d a~,  ~~~",
         "  records         1\n  kind            not a model database for the Orvendel "
         "application (another type and creator)\n"},
        {"another creator", palmFile("Doc", "dataXXXX", 8, {"10.5 M 9\n"}), "data, XXXX",
         "  records         1\n  kind            not a model database for the Orvendel "
         "application (another creator)\n"},
        {"a resource database", palmFile("Doc", "dataOrVd", 1, {"10.5 M 9\n"}), "data, OrVd",
         "  records         1\n  kind            not a model database for the Orvendel "
         "application (a resource database)\n"},
        {"two records", palmFile("Doc", "dataOrVd", 8, {"10.5 M 9\n", "x"}), "data, OrVd",
         "  records         2\n  kind            not a model database for the Orvendel "
         "application (2 records, not one)\n"},
        {"two records at one offset, the first empty",
         palmFile("Doc", "dataOrVd", 8, {"", "10.5 M 9\n"}), "data, OrVd",
         "  records         2\n  kind            not a model database for the Orvendel "
         "application (2 records, not one)\n"},
        {"a thousand records", palmFile("Doc", "dataOrVd", 8, std::vector<std::string>(1000)),
         "data, OrVd",
         "  records         1,000\n  kind            not a model database for the Orvendel "
         "application (1,000 records, not one)\n"},
        {"no record", palmFile("Doc", "dataOrVd", 8, {}), "data, OrVd",
         "  records         0\n  kind            not a model database for the Orvendel "
         "application (no record)\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Report r = reportOf(row.db);
        EXPECT_EQ(r.out, head + "  type, creator   " + row.typeLine + "\n" + times + row.rest);
        // Another kind of database is no error: the report is printed, nothing goes to the error
        // stream, and only sound is false.
        EXPECT_EQ(r.err, "");
        EXPECT_FALSE(r.result.sound);
    }
}

TEST(Info, FilesThatAreNoDatabase) {
    const std::string sound = programDatabase("WMM", wmmModel);
    // The record count stands at byte 76. 65,535 entries of 8 bytes would take 524,280 bytes, but
    // this file ends after 76 + 2 + 22 = 100.
    std::string listOfMany = sound.substr(0, 76) + u16(65535) + std::string(22, 'x');
    std::string offsetPastEnd = sound;
    // Byte 78 starts the first list entry, and the entry's first four bytes are the offset. An
    // offset equal to the file's size is accepted, as the empty records above show, so one more is
    // the smallest that lies outside.
    offsetPastEnd.replace(78, 4, u32(static_cast<uint32_t>(sound.size() + 1)));
    std::string offsetInHeader = sound;
    // Offset 40 falls inside the 78 bytes of the header.
    offsetInHeader.replace(78, 4, u32(40));
    struct Row {
        const char *what;
        std::string bytes;
        std::string err;
    };
    // The type is bytes 60 to 63, the creator 64 to 67. An unprintable byte there counts before
    // the length does: 66 bytes ending in 0x01 are no database, while 6 bytes, which do not reach
    // the type, are cut short. With {97, 96} both offsets lie inside the 100-byte file, but the
    // first record would end before it starts.
    const Row rows[] = {
        {"an empty file", "", "Error: M.pdb is empty: not a Palm database file\n"},
        {"50 bytes of a header", sound.substr(0, 50),
         "Error: M.pdb is cut short: it ends inside the database header (50 of 78 bytes)\n"},
        {"a model file", wmmModel, "Error: M.pdb is not a Palm database file\n"},
        {"a short text", "10.5 M",
         "Error: M.pdb is cut short: it ends inside the database "
         "header (6 of 78 bytes)\n"},
        {"a type that is no text", sound.substr(0, 60) + std::string("da\1a") + sound.substr(64),
         "Error: M.pdb is not a Palm database file\n"},
        {"a creator that is no text", sound.substr(0, 65) + '\x7F' + sound.substr(66),
         "Error: M.pdb is not a Palm database file\n"},
        {"a header cut short in a creator that is no text",
         sound.substr(0, 64) + std::string("O\x01"), "Error: M.pdb is not a Palm database file\n"},
        {"a list of 65,535 entries in 100 bytes", listOfMany,
         "Error: M.pdb: the record list runs past the end of the file\n"},
        {"an offset past the end", offsetPastEnd,
         "Error: M.pdb: the record list points outside the file\n"},
        {"an offset into the header", offsetInHeader,
         "Error: M.pdb: the record list points outside the file\n"},
        {"records out of order", palmFile("M", "dataOrVd", 8, {"ab", "cd"}, {97, 96}),
         "Error: M.pdb: a record is larger than the file (the record list is out of order)\n"},
    };
    ASSERT_EQ(listOfMany.size(), 100u);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Report r = reportOf(row.bytes);
        // A refused file leaves the output empty, without even the name line, and shown is false.
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, row.err);
        EXPECT_FALSE(r.result.sound);
        EXPECT_FALSE(r.result.shown);
    }
}

TEST(Info, ReaderHandsOnTheRecordAndItsPlace) {
    const std::string record = "10.5 M  1 0 1 2 3 4 9\n";
    // The second record makes the reader take the end of the first from the next list entry;
    // reading on to the end of the file would add "second" to got.
    std::string db = palmFile("M", "dataOrVd", 8, {record, "second"});
    ScratchPath file;
    writeAll(file.path, db);
    FILE *f = fopen(file.path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::string got;
    PDBInfo info;
    // The reader hands the record's bytes to a callback. The lambda captures nothing and reaches
    // got through context; it appends, so the record may come in one piece or several.
    PDBStatus status = readDatabase(
        f, &info,
        [](void *context, const char *bytes, size_t len) {
            static_cast<std::string *>(context)->append(bytes, len);
        },
        &got);
    fclose(f);
    EXPECT_EQ(status, pdbDone);
    EXPECT_EQ(got, record);
    EXPECT_EQ(info.recordOffset, 78u + 16 + 2);
    EXPECT_EQ(info.recordSize, record.size());
    EXPECT_EQ(info.fileSize, db.size());
    // Both records are counted, though only the first is handed on.
    EXPECT_EQ(info.numRecords, 2);
    EXPECT_EQ(info.attributes, 8);
    EXPECT_EQ(info.version, 1);
    EXPECT_STREQ(info.name, "M");
    EXPECT_STREQ(info.type, "data");
    EXPECT_STREQ(info.creator, "OrVd");
    EXPECT_FALSE(info.resource);
}

TEST(Info, TimesFromTheHandheldsEpoch) {
    // The handheld counts unsigned seconds from 1904, and pdbEpochOffset is the distance to 1970.
    // One less is -1 in Unix time, the last second of 1969. The largest value gives 4294967295 -
    // 2082844800 = 2212122495, more than a signed 32-bit number holds. The 2024 row falls on a
    // leap day.
    const struct {
        uint32_t palm;
        const char *text;
    } rows[] = {
        {0, "1904-01-01 00:00:00 UTC"},
        {pdbEpochOffset - 1, "1969-12-31 23:59:59 UTC"},
        {pdbEpochOffset, "1970-01-01 00:00:00 UTC"},
        {pdbEpochOffset + 1709251199u, "2024-02-29 23:59:59 UTC"},
        {pdbEpochOffset + 1797917952u, "2026-12-22 05:39:12 UTC"},
        {0xFFFFFFFFu, "2040-02-06 06:28:15 UTC"},
    };
    for (const auto &row : rows) {
        // Each expected text is 23 characters long, so the buffer must hold at least 24 with the
        // closing NUL.
        char text[pdbTimeTextSize];
        formatPalmTime(row.palm, text);
        EXPECT_STREQ(text, row.text) << row.palm;
    }
}

} // namespace
