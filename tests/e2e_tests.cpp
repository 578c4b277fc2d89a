// End-to-end tests: the built program runs in a scratch folder with typed
// input on standard input; its output, exit status and the files it leaves
// are compared exactly. The same cases run against the Linux and the
// Windows program; a case that needs what only one system has says so.
//
// Usage: e2e_tests PROGRAM [gtest options]
#include "crlf.h"
#include "harness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string programPath;

std::string readFile(const std::string &path, bool *exists = nullptr) {
    std::string bytes;
    FILE *f = fopen(path.c_str(), "rb");
    if (exists != nullptr) {
        *exists = f != nullptr;
    }
    if (f == nullptr) {
        return bytes;
    }
    char block[4096];
    size_t n;
    while ((n = fread(block, 1, sizeof block, f)) > 0) {
        bytes.append(block, n);
    }
    fclose(f);
    return bytes;
}

void writeFile(const std::string &path, const std::string &bytes) {
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    ASSERT_EQ(fclose(f), 0);
}

bool exists(const std::string &path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() != fs::file_type::not_found;
}

// A fresh folder for one run, and one around it for the program's input
// and output.
struct Scratch {
    std::string dir;
    std::string io;
    Scratch() {
        static unsigned serial = 0;
        fs::path base = fs::temp_directory_path();
        std::error_code error;
        for (int attempt = 0; attempt < 1000; attempt++) {
            std::string name = "orvmodel-e2e-" + std::to_string(time(nullptr)) + "-" +
                               std::to_string(serial++) + "-" + std::to_string(attempt);
            if (fs::create_directory(base / name, error)) {
                io = (base / name).string();
                break;
            }
        }
        if (io.empty()) {
            ADD_FAILURE() << "could not make a scratch folder in " << base.string();
        }
        dir = io + "/run";
        fs::create_directory(dir, error);
    }
    ~Scratch() {
        if (!removeTree(io)) {
            ADD_FAILURE() << "could not remove " << io;
        }
    }
    std::string path(const std::string &name) const { return dir + "/" + name; }
};

struct Outcome {
    std::string out;
    std::string err;
    int status;
    long long startTime; // the clock before and after the run
    long long endTime;
    long long inputTaken; // bytes taken from standard input, -1 when unknown
};

// A text stream's bytes with CR LF line ends made LF.
std::string normalised(const std::string &text) {
    if (!onWindows) {
        return text;
    }
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            out += text[i];
        }
    }
    return out;
}

// Runs the program in scratch.dir with input as its standard input (none at
// all when noInput), started as launch says.
Outcome runProgram(const Scratch &scratch, const std::string &input, Launch launch = {},
                   bool noInput = false) {
    Outcome run;
    EXPECT_FALSE(programPath.empty()) << "usage: e2e_tests PROGRAM [gtest options]";
    std::string inPath = scratch.io + "/stdin";
    std::string outPath = scratch.io + "/stdout";
    std::string errPath = scratch.io + "/stderr";
    writeFile(inPath, input);
    launch.inPath = noInput ? "" : inPath;
    run.startTime = static_cast<long long>(time(nullptr));
    run.status = -1;
    run.inputTaken = -1;
    EXPECT_TRUE(runProcess(programPath, scratch.dir, launch, outPath, errPath, &run.status,
                           &run.inputTaken))
        << "could not run " << programPath;
    run.endTime = static_cast<long long>(time(nullptr));
    run.out = normalised(readFile(outPath));
    run.err = normalised(readFile(errPath));
    return run;
}

// Every entry below dir, as paths relative to it.
std::set<std::string> entriesBelow(const std::string &dir) {
    std::set<std::string> names;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(dir, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        names.insert(fs::relative(it->path(), dir, error).generic_string());
    }
    return names;
}

const std::string title = "Create Model DataBase for Palm OS Orvendel Application\n"
                          "For Versions 1.3 and greater.\n";
const std::string banner = title + "Available Model Files:\n";
const std::string prompt = "Enter the name of the GeoMagnetic Model File\n"
                           "Model Name case is same as File Name: [.cof]: ";
const std::string noFiles = "No model files found in the current directory!\n";

std::string closing(const std::string &model, const std::string &pdb) {
    return "\n" + model + " model is now ready to be loaded into your Palm OS.\n" +
           "Use your Palm Desktop to install " + pdb + ".\n";
}

const std::string workedModel = "    10.5      MODEL-X      01/01/05\n"
                                "  1  0  -123.4       0.0       1.2       0.0\n"
                                "  1  1   -12.3     234.5       7.8      -9.1\n"
                                " 10  0     4.5       0.0       0.0       0.0\n"
                                "999\n"
                                "999\n";
const std::string workedRecord =
    "    10.5 MODEL-X  1 0 -123.4 0.0 1.2 0.0   1 1 -12.3 234.5 7.8 -9.1 "
    " 10 0 4.5 0.0 0.0 0.0 999\n";

// A whole, well-formed model of degree 2 in the published layout.
const std::string wmmModel = "    2025.0            WMM-TEST        11/13/2024\n"
                             "  1  0  -29000.5       0.0       11.0        0.0\n"
                             "  1  1   -1500.2    4600.7        9.5      -20.5\n"
                             "  2  0   -2500.6       0.0      -11.5        0.0\n"
                             "  2  1    2900.1   -3100.6       -5.5      -27.5\n"
                             "  2  2    1600.3    -800.1       -8.5      -12.5\n"
                             "999999999999999999999999999999999999999999999999\n"
                             "999999999999999999999999999999999999999999999999\n";
const std::string wmmRecord =
    "    2025.0 WMM-TEST  1 0 -29000.5 0.0 11.0 0.0   1 1 -1500.2 4600.7 9.5 "
    "-20.5   2 0 -2500.6 0.0 -11.5 0.0   2 1 2900.1 -3100.6 -5.5 -27.5 "
    "  2 2 1600.3 -800.1 -8.5 -12.5 "
    "999999999999999999999999999999999999999999999999\n";

uint32_t bigEndian(const std::string &bytes, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; i++) {
        v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return v;
}

// Checks the database file's 88-byte front and returns its record.
std::string checkDatabase(const std::string &db, const std::string &name, const Outcome &run) {
    if (db.size() < 88) {
        ADD_FAILURE() << "database file of " << db.size() << " bytes";
        return "";
    }
    std::string fixed = name + std::string(32 - name.size(), '\0');
    fixed += std::string("\x00\x08\x00\x0C", 4);
    EXPECT_EQ(db.substr(0, 36), fixed);
    uint32_t created = bigEndian(db, 36);
    EXPECT_EQ(bigEndian(db, 40), created);
    const long long epoch = 2082844800LL;
    EXPECT_GE(static_cast<long long>(created), (run.startTime + epoch) % 4294967296LL);
    EXPECT_LE(static_cast<long long>(created), (run.endTime + epoch) % 4294967296LL);
    std::string rest = std::string(16, '\0') + "dataOrVd" + std::string(8, '\0') +
                       std::string("\x00\x01\x00\x00\x00\x58\x00\x00\x00\x00\x00\x00", 12);
    EXPECT_EQ(db.substr(44, 44), rest);
    return db.substr(88);
}

// One file system entry made before a run.
struct Entry {
    enum Kind { file, readOnlyFile, directory, fifo, symlink, attributes } kind;
    std::string path;
    std::string content;            // a file's bytes, or a link's target
    unsigned windowsAttributes = 0; // for attributes: a file given these
};

// A file expected after the run: a database file with its name inside the
// header and its record; or, when name is null, nothing at all or (with
// kept) a file holding exactly record.
struct Expected {
    std::string path;
    const char *name;
    std::string record;
    bool kept = false;
};

// Where a case can run: some entries exist on one system only.
enum Where { everywhere, posixOnly, windowsOnly };

struct Case {
    const char *what;
    std::vector<Entry> setup;
    std::string input;
    std::string listing; // what displayCofFiles prints
    std::string tail;    // standard output after the prompt
    std::string err;
    int status;
    std::vector<Expected> after;
    Where where = everywhere;
};

// A run with arguments: no listing, no prompt, standard input left unread.
struct ArgCase {
    const char *what;
    std::vector<Entry> setup;
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status;
    std::vector<Expected> after;
    Where where = everywhere;
};

void makeEntries(const Scratch &scratch, const std::vector<Entry> &setup) {
    for (const Entry &e : setup) {
        std::string p = scratch.path(e.path);
        std::error_code error;
        switch (e.kind) {
        case Entry::file:
            writeFile(p, e.content);
            break;
        case Entry::readOnlyFile:
            writeFile(p, e.content);
            fs::permissions(
                p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                fs::perm_options::remove, error);
            ASSERT_FALSE(error) << p;
            break;
        case Entry::directory:
            ASSERT_TRUE(fs::create_directory(p, error)) << p;
            break;
        case Entry::fifo:
            ASSERT_TRUE(makeFifo(p)) << p;
            break;
        case Entry::symlink:
            ASSERT_TRUE(makeSymlink(e.content, p)) << p;
            break;
        case Entry::attributes:
            writeFile(p, e.content);
            ASSERT_TRUE(setAttributes(p, e.windowsAttributes)) << p;
            break;
        }
    }
}

bool runsHere(Where where) {
    return !((where == posixOnly && onWindows) || (where == windowsOnly && !onWindows));
}

// Checks the files after a run: those expected, and no other file left
// behind by the program than the database files it was to write.
void checkAfter(const Scratch &scratch, const std::set<std::string> &before,
                const std::vector<Expected> &after, const Outcome &run) {
    for (const Expected &e : after) {
        bool found = false;
        std::string db = readFile(scratch.path(e.path), &found);
        if (e.kept) {
            EXPECT_TRUE(found) << e.path << " is missing";
            EXPECT_EQ(db, e.record) << e.path << " was changed";
            continue;
        }
        if (e.name == nullptr) {
            EXPECT_FALSE(exists(scratch.path(e.path))) << e.path << " should not exist";
            continue;
        }
        EXPECT_TRUE(found) << e.path << " is missing";
        if (found) {
            EXPECT_EQ(checkDatabase(db, e.name, run), e.record) << e.path;
        }
    }
    for (const std::string &name : entriesBelow(scratch.dir)) {
        bool written = false;
        for (const Expected &e : after) {
            written |= e.name != nullptr && fs::path(e.path).generic_string() == name;
        }
        EXPECT_TRUE(before.count(name) == 1 || written) << "left behind: " << name;
    }
}

void runCase(const Case &c) {
    if (!runsHere(c.where)) {
        return;
    }
    SCOPED_TRACE(c.what);
    Scratch scratch;
    makeEntries(scratch, c.setup);
    std::set<std::string> before = entriesBelow(scratch.dir);
    Outcome run = runProgram(scratch, c.input);
    EXPECT_EQ(run.out, banner + c.listing + prompt + c.tail);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, c.status);
    // Nothing past the typed line is taken from standard input.
    size_t lf = c.input.find('\n');
    if (run.inputTaken >= 0 && lf != std::string::npos && lf < 20) {
        EXPECT_EQ(run.inputTaken, static_cast<long long>(lf + 1));
    }
    checkAfter(scratch, before, c.after, run);
}

void runArgCase(const ArgCase &c) {
    if (!runsHere(c.where)) {
        return;
    }
    SCOPED_TRACE(c.what);
    Scratch scratch;
    makeEntries(scratch, c.setup);
    std::set<std::string> before = entriesBelow(scratch.dir);
    Launch launch;
    launch.args = c.args;
    Outcome run = runProgram(scratch, "typed\n", launch);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, c.status);
    if (run.inputTaken >= 0) {
        EXPECT_EQ(run.inputTaken, 0) << "standard input was read";
    }
    checkAfter(scratch, before, c.after, run);
}

Entry file(const std::string &path, const std::string &content) {
    return {Entry::file, path, content};
}
Entry dir(const std::string &path) {
    return {Entry::directory, path, ""};
}

const std::string simpleModel =
    "2025.0 SMALL 01/01/25\n  1  0  -1.5  0.0  0.1  0.0\n  1  1  2.5  -3.5  0.0  0.1\n9999\n";
const std::string simpleRecord = "2025.0 SMALL  1 0 -1.5 0.0 0.1 0.0   1 1 2.5 -3.5 0.0 0.1 9999\n";

TEST(Dialogue, NamesAndFiles) {
    const Case cases[] = {
        {"a name without '.' gets .cof; the worked example's faults are only warned of",
         {file("abc.cof", workedModel)},
         "abc\n",
         "\tabc.cof\n",
         closing("abc", "abc.pdb"),
         "Warning: abc.cof line 4: degree 10, order 0 where degree 2, order 0 belongs\n"
         "Warning: abc.cof line 5: the terminator comes after degree 10, order 0; degree 10 runs "
         "to order 10\n",
         0,
         {{"abc.pdb", "abc", workedRecord}}},
        {"letter case stays as typed",
         {file("ABC.COF", wmmModel)},
         "ABC.COF\n",
         "\tABC.COF\n",
         closing("ABC", "ABC.pdb"),
         "",
         0,
         {{"ABC.pdb", "ABC", wmmRecord}}},
        {"another extension",
         {file("abc.txt", simpleModel)},
         "abc.txt\n",
         noFiles,
         closing("abc", "abc.pdb"),
         "",
         0,
         {{"abc.pdb", "abc", simpleRecord}}},
        {"the name ends at its first '.'",
         {file("a.b.cof", simpleModel)},
         "a.b.cof\n",
         "\ta.b.cof\n",
         closing("a", "a.pdb"),
         "",
         0,
         {{"a.pdb", "a", simpleRecord}}},
        {"a name with a directory part",
         {dir("sub"), file("sub/abc.cof", simpleModel)},
         "sub/abc\n",
         noFiles,
         closing("sub/abc", "sub/abc.pdb"),
         "",
         0,
         {{"sub/abc.pdb", "sub/abc", simpleRecord}}},
        {"a name with a backslash",
         {dir("sub"), file("sub/abc.cof", simpleModel)},
         "sub\\abc\n",
         noFiles,
         closing("sub\\abc", "sub\\abc.pdb"),
         "",
         0,
         {{"sub/abc.pdb", "sub\\abc", simpleRecord}},
         windowsOnly},
        {"a read-only model file",
         {{Entry::readOnlyFile, "ro.cof", simpleModel}},
         "ro\n",
         "\tro.cof\n",
         closing("ro", "ro.pdb"),
         "",
         0,
         {{"ro.pdb", "ro", simpleRecord}}},
        {"a '.' inside the directory part counts",
         {dir("v1.2"), file("v1.2/m.cof", simpleModel)},
         "v1.2/m.cof\n",
         noFiles,
         closing("v1", "v1.pdb"),
         "",
         0,
         {{"v1.pdb", "v1", simpleRecord}}},
        {"a name beginning with '.'",
         {file(".cof", simpleModel)},
         ".cof\n",
         noFiles,
         closing("", ".pdb"),
         "",
         0,
         {{".pdb", "", simpleRecord}}},
        {"CR LF typed",
         {file("abc.cof", simpleModel)},
         "abc\r\n",
         "\tabc.cof\n",
         closing("abc", "abc.pdb"),
         "",
         0,
         {{"abc.pdb", "abc", simpleRecord}}},
        {"last line without a line end",
         {file("abc.cof", simpleModel)},
         "abc",
         "\tabc.cof\n",
         closing("abc", "abc.pdb"),
         "",
         0,
         {{"abc.pdb", "abc", simpleRecord}}},
        {"spaces typed are part of the name",
         {file(" abc.cof", simpleModel)},
         " abc\n",
         "\t abc.cof\n",
         closing(" abc", " abc.pdb"),
         "",
         0,
         {{" abc.pdb", " abc", simpleRecord}}},
        {"an existing database file is overwritten",
         {file("abc.cof", simpleModel), file("abc.pdb", std::string(500, 'o'))},
         "abc\n",
         "\tabc.cof\n",
         closing("abc", "abc.pdb"),
         "",
         0,
         {{"abc.pdb", "abc", simpleRecord}}},
        {"the longest names",
         {file("abcdefghijklmno.cof", simpleModel), file("ABCDEFGHIJKLMNO.c", simpleModel)},
         "abcdefghijklmno\n",
         "\tabcdefghijklmno.cof\n",
         closing("abcdefghijklmno", "abcdefghijklmno.pdb"),
         "",
         0,
         {{"abcdefghijklmno.pdb", "abcdefghijklmno", simpleRecord}}},
        {"a published name typed without its extension",
         {file("WMM.COF", wmmModel)},
         "WMM\n",
         "\tWMM.COF\n",
         closing("WMM", "WMM.pdb"),
         "",
         0,
         {{"WMM.pdb", "WMM", wmmRecord}}},
        {"a published name typed in lower case",
         {file("WMM.COF", wmmModel)},
         "wmm\n",
         "\tWMM.COF\n",
         closing("wmm", "wmm.pdb"),
         "",
         0,
         {{"wmm.pdb", "wmm", wmmRecord}}},
        {"a published name typed with its extension in lower case",
         {dir("sub"), file("sub/WMM.COF", wmmModel)},
         "sub/wmm.cof\n",
         noFiles,
         closing("sub/wmm", "sub/wmm.pdb"),
         "",
         0,
         {{"sub/wmm.pdb", "sub/wmm", wmmRecord}}},
        {"an exact match wins over one in another letter case",
         {file("WMM.COF", simpleModel), file("wmm.cof", wmmModel)},
         "wmm\n",
         "\tWMM.COF\n\twmm.cof\n",
         closing("wmm", "wmm.pdb"),
         "",
         0,
         {{"wmm.pdb", "wmm", wmmRecord}},
         posixOnly},
        {"a Ctrl-Z ends the typed line",
         {file("abc.cof", simpleModel)},
         "abc\x1a",
         "\tabc.cof\n",
         closing("abc", "abc.pdb"),
         "",
         0,
         {{"abc.pdb", "abc", simpleRecord}}},
        {"a model file with a UTF-8 byte order mark",
         {file("bom.cof", "\xEF\xBB\xBF" + std::string(wmmModel))},
         "bom\n",
         "\tbom.cof\n",
         closing("bom", "bom.pdb"),
         "",
         0,
         {{"bom.pdb", "bom", wmmRecord}}},
        {"a byte order mark and CR LF line ends",
         {file("bom.cof", "\xEF\xBB\xBF" + withCrLf(wmmModel))},
         "bom\n",
         "\tbom.cof\n",
         closing("bom", "bom.pdb"),
         "",
         0,
         {{"bom.pdb", "bom", wmmRecord}}},
        {"a typed line of 19 characters",
         {file("ABCDEFGHIJKLMNO.cof", simpleModel)},
         "ABCDEFGHIJKLMNO.cof\n",
         "\tABCDEFGHIJKLMNO.cof\n",
         closing("ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNO.pdb"),
         "",
         0,
         {{"ABCDEFGHIJKLMNO.pdb", "ABCDEFGHIJKLMNO", simpleRecord}}},
    };
    for (const Case &c : cases) {
        runCase(c);
    }
}

TEST(Dialogue, Listing) {
    const Case cases[] = {
        {"only plain files, in name order, any letter case",
         {file("x.cof", simpleModel),
          dir("d.cof"),
          file(".h.cof", simpleModel),
          file("X2.COF", simpleModel),
          {Entry::readOnlyFile, "r.cof", simpleModel},
          file("notes.txt", ""),
          file("x.cofx", ""),
          file("x.coffee", "")},
         "x\n",
         "\tr.cof\n\tx.cof\n\tX2.COF\n",
         closing("x", "x.pdb"),
         "",
         0,
         {{"x.pdb", "x", simpleRecord}}},
        {"nothing to list",
         {dir("d.cof"), file("m.txt", simpleModel)},
         "m.txt\n",
         noFiles,
         closing("m", "m.pdb"),
         "",
         0,
         {{"m.pdb", "m", simpleRecord}}},
        {"FIFOs and dangling links are left out, links to files listed",
         {file("x.cof", simpleModel),
          {Entry::fifo, "f.cof", ""},
          {Entry::symlink, "dangling.cof", "nowhere"},
          {Entry::symlink, "k.cof", "x.cof"}},
         "k\n",
         "\tk.cof\n\tx.cof\n",
         closing("k", "k.pdb"),
         "",
         0,
         {{"k.pdb", "k", simpleRecord}},
         posixOnly},
        {"control characters in names are shown as '?'",
         {file("\x1b[31mred.cof", simpleModel), file("fake\n\tgood.cof", simpleModel),
          file("del\x7f.cof", simpleModel), file("caf\xc3\xa9.cof", simpleModel)},
         "del\x7f\n",
         "\t?[31mred.cof\n\tcaf\xc3\xa9.cof\n\tdel?.cof\n\tfake??good.cof\n",
         closing("del\x7f", "del\x7f.pdb"),
         "",
         0,
         {{"del\x7f.pdb", "del\x7f", simpleRecord}},
         posixOnly},
        {"hidden and system files are left out, files without the archive bit listed",
         {file("x.cof", simpleModel),
          {Entry::attributes, "hid.cof", simpleModel, 0x02},
          {Entry::attributes, "sys.cof", simpleModel, 0x04},
          {Entry::attributes, "both.cof", simpleModel, 0x06},
          {Entry::attributes, "plain.cof", simpleModel, 0x80},
          {Entry::attributes, "ro.cof", simpleModel, 0x01}},
         "hid\n",
         "\tplain.cof\n\tro.cof\n\tx.cof\n",
         closing("hid", "hid.pdb"),
         "",
         0,
         {{"hid.pdb", "hid", simpleRecord}},
         windowsOnly},
    };
    for (const Case &c : cases) {
        runCase(c);
    }
}

TEST(Dialogue, RefusedInput) {
    const std::string failed = ""; // nothing follows the prompt on standard output
    const Case cases[] = {
        {"a model file that is not there",
         {},
         "nothere\n",
         noFiles,
         failed,
         "Error: could not find nothere.cof\n",
         1,
         {{"nothere.pdb", nullptr, ""}}},
        {"an empty line",
         {},
         "\n",
         noFiles,
         failed,
         "Error: could not find .cof\n",
         1,
         {{".pdb", nullptr, ""}}},
        {"a path through a plain file",
         {file("f", "")},
         "f/abc\n",
         noFiles,
         failed,
         "Error: could not find f/abc.cof\n",
         1,
         {}},
        {"a typed line of 20 characters",
         {file("ABCDEFGHIJKLMNOP.cof", simpleModel)},
         "ABCDEFGHIJKLMNOP.cof\n",
         "\tABCDEFGHIJKLMNOP.cof\n",
         failed,
         "Error: the name typed is longer than 19 characters\n",
         1,
         {{"ABCDEFGHIJKLMNOP.pdb", nullptr, ""}}},
        {"a very long line",
         {},
         std::string(5000, 'a') + "\n",
         noFiles,
         failed,
         "Error: the name typed is longer than 19 characters\n",
         1,
         {}},
        {"a name without '.' of 16 characters",
         {file("abcdefghijklmnop.cof", simpleModel)},
         "abcdefghijklmnop\n",
         "\tabcdefghijklmnop.cof\n",
         failed,
         "Error: a name without '.' is longer than 15 characters\n",
         1,
         {{"abcdefghijklmnop.pdb", nullptr, ""}}},
        {"a model name of 16 characters",
         {file("abcdefghijklmnop.x", simpleModel)},
         "abcdefghijklmnop.x\n",
         noFiles,
         failed,
         "Error: the model name is longer than 15 characters\n",
         1,
         {{"abcdefghijklmnop.pdb", nullptr, ""}}},
        {"a NUL byte typed",
         {file("ab.cof", simpleModel)},
         std::string("ab\0c\n", 5),
         "\tab.cof\n",
         failed,
         "Error: the name typed contains a NUL byte\n",
         1,
         {{"ab.pdb", nullptr, ""}}},
        {"the database file would be the model file",
         {file("abc.pdb", simpleModel)},
         "abc.pdb\n",
         noFiles,
         failed,
         "Error: the database file abc.pdb would overwrite the model file\n",
         1,
         {{"abc.pdb", nullptr, simpleModel, true}}},
        {"a name that matches several files in other letter cases",
         {file("WMM.COF", simpleModel), file("wmm.cof", simpleModel)},
         "Wmm\n",
         "\tWMM.COF\n\twmm.cof\n",
         failed,
         "Error: Wmm.cof matches more than one file: WMM.COF, wmm.cof\n",
         1,
         {{"Wmm.pdb", nullptr, ""}},
         posixOnly},
        {"a folder is never the model file, whatever its letter case",
         {dir("ABC.COF")},
         "abc\n",
         noFiles,
         failed,
         "Error: could not find abc.cof\n",
         1,
         {{"abc.pdb", nullptr, ""}}},
        {"UTF-16 little-endian text",
         {file("u.cof", std::string("\xFF\xFE"
                                    "2\0"
                                    "0\0"
                                    "\n\0",
                                    8))},
         "u\n",
         "\tu.cof\n",
         failed,
         "Error: u.cof is UTF-16 text; save it as ANSI or UTF-8 text\n",
         1,
         {{"u.pdb", nullptr, ""}}},
        {"UTF-16 big-endian text beside an earlier database file",
         {file("u.cof", std::string("\xFE\xFF"
                                    "\0"
                                    "2\0"
                                    "0\0"
                                    "\n",
                                    8)),
          file("u.pdb", "old")},
         "u\n",
         "\tu.cof\n",
         failed,
         "Error: u.cof is UTF-16 text; save it as ANSI or UTF-8 text\n",
         1,
         {{"u.pdb", nullptr, "old", true}}},
        {"a faulty model file beside an earlier database file",
         {file("m.cof", "2025.0 M\n 1 0\n" + std::string(90, '1') + "\n999\n"),
          file("m.pdb", "an earlier database")},
         "m\n",
         "\tm.cof\n",
         failed,
         "Error: m.cof line 3 is longer than 83 characters\n",
         1,
         {{"m.pdb", nullptr, "an earlier database", true}}},
        {"the database file name is taken by a directory",
         {file("m.cof", simpleModel), dir("m.pdb")},
         "m\n",
         "\tm.cof\n",
         failed,
         "Error: could not create m.pdb\n",
         1,
         {{"m.cof", nullptr, simpleModel, true}}},
    };
    for (const Case &c : cases) {
        runCase(c);
    }
}

TEST(Dialogue, EndOfInputAtThePrompt) {
    for (bool noInput : {false, true}) {
        Scratch scratch;
        Outcome run = runProgram(scratch, "", {}, noInput);
        EXPECT_EQ(run.out, banner + noFiles + prompt);
        EXPECT_EQ(run.err, "Error: no model file name was typed\n");
        EXPECT_EQ(run.status, 1);
    }
}

TEST(Dialogue, ModelFilesOutsideTheFormat) {
    std::string big = "2025.0 BIG 01/01/25\n";
    for (int i = 0; i < 2500; i++) {
        big += "  1  0    -29380.2        0.0        5.8        0.0\n";
    }
    std::string bigRecord = "2025.0 BIG";
    for (int i = 0; i < 2500; i++) {
        bigRecord += "  1 0 -29380.2 0.0 5.8 0.0 ";
    }
    // 11 + 2426 * 27 + 22 bytes of record: as large as the handheld holds.
    std::string edge = "2025.0 EDGE 01/01/25\n";
    std::string edgeRecord = "2025.0 EDGE";
    for (int i = 0; i < 2426; i++) {
        edge += "  1  0    -29380.2        0.0        5.8        0.0\n";
        edgeRecord += "  1 0 -29380.2 0.0 5.8 0.0 ";
    }
    edge += std::string(21, '9') + "\n";
    edgeRecord += std::string(21, '9') + "\n";
    EXPECT_EQ(edgeRecord.size(), 65535u);
    const std::string failed = "";
    const Case cases[] = {
        {"no terminator line",
         {file("m.cof", "2025.0 M\n 1 0 1.5 0 0 0\n 1 1 2.5 0 0 0\n")},
         "m\n",
         "\tm.cof\n",
         closing("m", "m.pdb"),
         "Warning: m.cof has no terminator line\n",
         0,
         {{"m.pdb", "m", "2025.0 M 1 0 1.5 0 0 0  1 1 2.5 0 0 0 "}}},
        {"a record too large for the handheld",
         {file("big.cof", big + "999\n")},
         "big\n",
         "\tbig.cof\n",
         closing("big", "big.pdb"),
         "Warning: big.cof line 3: degree 1, order 0 where degree 1, order 1 belongs (2499 lines "
         "in all)\n"
         "Warning: big.cof line 2502: the terminator comes after degree 1, order 0; degree 1 runs "
         "to order 1\n"
         "Warning: the record is " +
             std::to_string(bigRecord.size() + 4) +
             " bytes long; the handheld holds at most 65535\n",
         0,
         {{"big.pdb", "big", bigRecord + "999\n"}}},
        {"a record of exactly 65,535 bytes",
         {file("edge.cof", edge)},
         "edge\n",
         "\tedge.cof\n",
         closing("edge", "edge.pdb"),
         "Warning: edge.cof line 3: degree 1, order 0 where degree 1, order 1 belongs (2425 lines "
         "in all)\n"
         "Warning: edge.cof line 2428: the terminator comes after degree 1, order 0; degree 1 "
         "runs to order 1\n",
         0,
         {{"edge.pdb", "edge", edgeRecord}}},
        {"a model with faults is written as it is, with its warnings",
         {file("f.cof", "2025.0 F 01/01/25\n  1  0  -1.5  0.0  0.1\n  1  1  2.5\t-3.5  0.0  0.1\n"
                        "  2  1  x  0  0  0\n9999\n")},
         "f\n",
         "\tf.cof\n",
         closing("f", "f.pdb"),
         "Warning: f.cof line 2: the line holds 5 fields, not 6 (2 lines in all)\n"
         "Warning: f.cof line 3: field 3 is not a number (2 lines in all)\n"
         "Warning: f.cof line 4: degree 2, order 1 where degree 2, order 0 belongs\n"
         "Warning: f.cof line 5: the terminator comes after degree 2, order 1; degree 2 runs to "
         "order 2\n",
         0,
         {{"f.pdb", "f",
           "2025.0 F  1 0 -1.5 0.0 0.1   1 1 2.5\t-3.5 0.0 0.1   2 1 x 0 0 0 9999\n"}}},
        {"an empty model file",
         {file("e.cof", "")},
         "e\n",
         "\te.cof\n",
         failed,
         "Error: e.cof is empty\n",
         1,
         {{"e.pdb", nullptr, ""}}},
        {"a line too long",
         {file("l.cof", "2025.0 L\n 1 0\n" + std::string(84, '1') + "\n999\n")},
         "l\n",
         "\tl.cof\n",
         failed,
         "Error: l.cof line 3 is longer than 83 characters\n",
         1,
         {{"l.pdb", nullptr, ""}}},
        {"a NUL byte",
         {file("n.cof", std::string("2025.0 N\n 1 \0 0\n999\n", 21))},
         "n\n",
         "\tn.cof\n",
         failed,
         "Error: n.cof line 2 contains a NUL byte\n",
         1,
         {{"n.pdb", nullptr, ""}}},
        {"a directory typed as the model file",
         {dir("d.cof")},
         "d.cof\n",
         noFiles,
         failed,
         "Error: could not read d.cof\n",
         1,
         {{"d.pdb", nullptr, ""}},
         posixOnly},
        {"a directory typed as the model file",
         {dir("d.cof")},
         "d.cof\n",
         noFiles,
         failed,
         "Error: could not find d.cof\n",
         1,
         {{"d.pdb", nullptr, ""}},
         windowsOnly},
    };
    for (const Case &c : cases) {
        runCase(c);
    }
}

TEST(Dialogue, DiskFullWhileWriting) {
    if (onWindows) {
        GTEST_SKIP() << "no file size limit to set here";
    }
    // No file can grow past the limit: the disk fills in the record's first
    // block, in the middle of the record, or in its last block. Standard
    // output stays below every limit; the record is some 67,000 bytes.
    // SIGXFSZ keeps its default: the program itself must not die of it.
    std::string model = "2025.0 FULL 01/01/25\n";
    for (int i = 0; i < 2500; i++) {
        model += "  1  0    -29380.2        0.0        5.8        0.0\n";
    }
    model += "999\n";
    for (long limit : {400L, 4096L, 67000L}) {
        SCOPED_TRACE("files limited to " + std::to_string(limit) + " bytes");
        Scratch scratch;
        writeFile(scratch.path("full.cof"), model);
        writeFile(scratch.path("full.pdb"), "the database of an earlier run");
        std::set<std::string> before = entriesBelow(scratch.dir);
        Launch launch;
        launch.fileSizeLimit = limit;
        Outcome run = runProgram(scratch, "full\n", launch);
        EXPECT_EQ(run.out, banner + "\tfull.cof\n" + prompt);
        EXPECT_EQ(run.err, "Error: could not write full.pdb\n");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(entriesBelow(scratch.dir), before) << "a file was left behind";
        EXPECT_EQ(readFile(scratch.path("full.pdb")), "the database of an earlier run");
        EXPECT_EQ(readFile(scratch.path("full.cof")), model);
    }
}

TEST(Dialogue, DatabaseFileThatIsALink) {
    if (onWindows) {
        GTEST_SKIP() << "no symbolic links here";
    }
    // A failed run leaves the file the link points to as it was; a good one
    // writes the database there. The link stays a link.
    for (bool good : {false, true}) {
        SCOPED_TRACE(good ? "a good model file" : "a faulty model file");
        Scratch scratch;
        writeFile(scratch.path("m.cof"), good ? simpleModel : "");
        ASSERT_TRUE(fs::create_directory(scratch.path("store")));
        writeFile(scratch.path("store/real.pdb"), "the database of an earlier run");
        ASSERT_TRUE(makeSymlink("store/real.pdb", scratch.path("m.pdb")));
        std::set<std::string> before = entriesBelow(scratch.dir);
        Outcome run = runProgram(scratch, "m\n");
        EXPECT_EQ(run.status, good ? 0 : 1);
        EXPECT_EQ(run.err, good ? "" : "Error: m.cof is empty\n");
        EXPECT_TRUE(fs::is_symlink(scratch.path("m.pdb")));
        EXPECT_EQ(fs::read_symlink(scratch.path("m.pdb")).string(), "store/real.pdb");
        EXPECT_EQ(entriesBelow(scratch.dir), before) << "a file was left behind";
        std::string db = readFile(scratch.path("store/real.pdb"));
        if (good) {
            EXPECT_EQ(checkDatabase(db, "m", run), simpleRecord);
        } else {
            EXPECT_EQ(db, "the database of an earlier run");
        }
    }
}

TEST(Dialogue, ModelFileReadFromStandardInput) {
    if (onWindows) {
        GTEST_SKIP() << "no /dev/stdin here";
    }
    // The model follows the typed line on the same pipe: not one byte of it
    // may be taken with the line.
    // Degrees 1 to 20 in order: 230 lines, some 12 KB.
    std::string model = "2025.0 LONG 01/01/25\n";
    std::string record = "2025.0 LONG";
    for (int n = 1; n <= 20; n++) {
        for (int m = 0; m <= n; m++) {
            char line[80];
            snprintf(line, sizeof line, "%3d%3d    -29380.2        0.0        5.8        0.0\n", n,
                     m);
            model += line;
            record += std::string(n < 10 ? "  " : " ") + std::to_string(n) + " " +
                      std::to_string(m) + " -29380.2 0.0 5.8 0.0 ";
        }
    }
    model += "999\n";
    record += "999\n";
    Scratch scratch;
    ASSERT_TRUE(makeSymlink("/dev/stdin", scratch.path("in.cof")));
    Launch launch;
    launch.inputThroughPipe = true;
    Outcome run = runProgram(scratch, "in\n" + model, launch);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(checkDatabase(readFile(scratch.path("in.pdb")), "in", run), record);
}

TEST(Dialogue, StandardOutputFull) {
    if (onWindows) {
        GTEST_SKIP() << "no /dev/full here";
    }
    // The database file is whole and in place before the closing messages
    // are lost: it stays, and the error says so.
    Scratch scratch;
    writeFile(scratch.path("abc.cof"), simpleModel);
    writeFile(scratch.io + "/stdin", "abc\n");
    Launch launch;
    launch.inPath = scratch.io + "/stdin";
    Outcome run = {"", "", -1, static_cast<long long>(time(nullptr)), 0, -1};
    ASSERT_TRUE(runProcess(programPath, scratch.dir, launch, "/dev/full", scratch.io + "/err",
                           &run.status, &run.inputTaken));
    run.endTime = static_cast<long long>(time(nullptr));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(readFile(scratch.io + "/err"),
              "Error: could not write to standard output; abc.pdb was written, but its messages "
              "were lost\n");
    EXPECT_EQ(checkDatabase(readFile(scratch.path("abc.pdb")), "abc", run), simpleRecord);
}

const std::string usageStart = "Usage: orvmodel\n       orvmodel [--] FILE...\n";

TEST(CommandLine, ModelFilesNamed) {
    const ArgCase cases[] = {
        {"one model file",
         {file("WMM.COF", wmmModel)},
         {"WMM.COF"},
         title + closing("WMM", "WMM.pdb"),
         "",
         0,
         {{"WMM.pdb", "WMM", wmmRecord}}},
        {"several, one failing",
         {file("a.cof", simpleModel), file("b.cof", wmmModel), file("e.cof", "")},
         {"a.cof", "nothere", "e.cof", "b"},
         title + closing("a", "a.pdb") + closing("b", "b.pdb"),
         "Error: could not find nothere.cof\nError: e.cof is empty\n",
         1,
         {{"a.pdb", "a", simpleRecord}, {"b.pdb", "b", wmmRecord}, {"e.pdb", nullptr, ""}}},
        {"a path through a dotted folder",
         {dir("v1.2"), file("v1.2/WMM.COF", wmmModel)},
         {"v1.2/WMM.COF"},
         title + closing("WMM", "v1.2/WMM.pdb"),
         "",
         0,
         {{"v1.2/WMM.pdb", "WMM", wmmRecord}, {"v1.pdb", nullptr, ""}}},
        {"a base name without '.' gets .cof, found in any letter case",
         {dir("v1.2"), file("v1.2/WMM.COF", wmmModel)},
         {"v1.2/wmm"},
         title + closing("wmm", "v1.2/wmm.pdb"),
         "",
         0,
         {{"v1.2/wmm.pdb", "wmm", wmmRecord}}},
        {"the model name ends at the base name's first '.'",
         {file("a.b.cof", simpleModel)},
         {"a.b.cof"},
         title + closing("a", "a.pdb"),
         "",
         0,
         {{"a.pdb", "a", simpleRecord}}},
        {"a model name over 15 characters",
         {file("abcdefghijklmnop.cof", simpleModel)},
         {"abcdefghijklmnop.cof"},
         title,
         "Error: the model name of abcdefghijklmnop.cof is longer than 15 characters\n",
         1,
         {{"abcdefghijklmnop.pdb", nullptr, ""}}},
        {"-- ends the options",
         {file("-x.cof", simpleModel)},
         {"--", "-x.cof"},
         title + closing("-x", "-x.pdb"),
         "",
         0,
         {{"-x.pdb", "-x", simpleRecord}}},
        {"a backslash separates folders",
         {dir("v1.2"), file("v1.2/WMM.COF", wmmModel)},
         {"v1.2\\wmm"},
         title + closing("wmm", "v1.2\\wmm.pdb"),
         "",
         0,
         {{"v1.2/wmm.pdb", "wmm", wmmRecord}},
         windowsOnly},
    };
    for (const ArgCase &c : cases) {
        runArgCase(c);
    }
}

TEST(CommandLine, Options) {
    const std::string tryHelp = "Try 'orvmodel --help'.\n";
    const ArgCase cases[] = {
        {"--version", {}, {"--version"}, "orvmodel " ORVMODEL_VERSION "\n", "", 0, {}},
        {"-V",
         {file("a.cof", simpleModel)},
         {"a.cof", "-V"},
         "orvmodel " ORVMODEL_VERSION "\n",
         "",
         0,
         {{"a.pdb", nullptr, ""}}},
        {"an unknown option", {}, {"-x"}, "", "Error: unknown option -x\n" + tryHelp, 2, {}},
        {"an unknown long option converts nothing",
         {file("a.cof", simpleModel)},
         {"a.cof", "--bogus"},
         "",
         "Error: unknown option --bogus\n" + tryHelp,
         2,
         {{"a.pdb", nullptr, ""}}},
        {"a lone -", {}, {"-"}, "", "Error: unknown option -\n" + tryHelp, 2, {}},
    };
    for (const ArgCase &c : cases) {
        runArgCase(c);
    }
    // The help: on standard output, with both forms; nothing is converted.
    std::vector<std::vector<std::string>> helps = {{"--help"}, {"-h", "a.cof"}};
    if (onWindows) {
        helps.push_back({"/?"});
    }
    for (const std::vector<std::string> &args : helps) {
        SCOPED_TRACE(args[0]);
        Scratch scratch;
        writeFile(scratch.path("a.cof"), simpleModel);
        Launch launch;
        launch.args = args;
        Outcome run = runProgram(scratch, "", launch);
        EXPECT_EQ(run.out.substr(0, usageStart.size()), usageStart);
        EXPECT_NE(run.out.find("Exit status"), std::string::npos);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 0);
        EXPECT_FALSE(exists(scratch.path("a.pdb")));
    }
}

// What --info shows of a database file the program wrote; the times as the
// system's own clock functions show the header's.
std::string infoReport(const std::string &path, const std::string &db, const std::string &name,
                       const std::string &model, const std::string &coefficients) {
    std::string times[2];
    for (int i = 0; i < 2; i++) {
        time_t t =
            static_cast<time_t>(static_cast<long long>(bigEndian(db, 36 + 4 * i)) - 2082844800LL);
        char text[32];
        strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", gmtime(&t));
        times[i] = text;
    }
    return path + "\n  database name   " + name +
           "\n  type, creator   data, OrVd: a model database for the Orvendel application\n"
           "  version         12\n  created         " +
           times[0] + "\n  modified        " + times[1] + "\n  record          " +
           std::to_string(db.size() - 88) + " bytes (the handheld holds at most 65,535)\n" +
           "  model           " + model + "\n  coefficients    " + coefficients +
           "\n  terminator      present\n";
}

TEST(CommandLine, InfoOnDatabaseFiles) {
    Scratch scratch;
    writeFile(scratch.path("WMM.COF"), wmmModel);
    writeFile(scratch.path("crlf.COF"), withCrLf(wmmModel));
    writeFile(scratch.path("abc.cof"), workedModel);
    Launch write;
    write.args = {"WMM.COF", "crlf.COF", "abc.cof"};
    ASSERT_EQ(runProgram(scratch, "", write).status, 0);
    const std::string wmm = readFile(scratch.path("WMM.pdb"));
    const std::string crlf = readFile(scratch.path("crlf.pdb"));
    const std::string worked = readFile(scratch.path("abc.pdb"));
    ASSERT_EQ(wmm.substr(wmm.size() < 88 ? 0 : 88), wmmRecord);
    ASSERT_EQ(crlf.substr(crlf.size() < 88 ? 0 : 88), wmmRecord);
    ASSERT_EQ(worked.substr(worked.size() < 88 ? 0 : 88), workedRecord);
    const std::string wmmCoefficients = "5 sets of six fields, degrees 1 to 2, in order";
    const std::string wmmReport =
        infoReport("WMM.pdb", wmm, "WMM", "WMM-TEST, epoch 2025.0", wmmCoefficients);

    // Files of the program: each in turn, a blank line between; nothing is
    // written and standard input is not read.
    std::set<std::string> before = entriesBelow(scratch.dir);
    Launch info;
    info.args = {"--info", "WMM.pdb", "crlf.pdb", "abc.pdb"};
    Outcome run = runProgram(scratch, "typed\n", info);
    EXPECT_EQ(run.out,
              wmmReport + "\n" +
                  infoReport("crlf.pdb", crlf, "crlf", "WMM-TEST, epoch 2025.0", wmmCoefficients) +
                  "\n" +
                  infoReport("abc.pdb", worked, "abc", "MODEL-X, epoch 10.5",
                             "3 sets of six fields, degrees 1 to 10, out of order"));
    EXPECT_EQ(run.err, "Warning: abc.pdb: coefficient set 3: degree 10, order 0 where degree 2, "
                       "order 0 belongs\n"
                       "Warning: abc.pdb: coefficient set 3: the terminator comes after degree "
                       "10, order 0; degree 10 runs to order 10\n");
    EXPECT_EQ(run.status, 1);
    if (run.inputTaken >= 0) {
        EXPECT_EQ(run.inputTaken, 0) << "standard input was read";
    }
    EXPECT_EQ(entriesBelow(scratch.dir), before);
    EXPECT_EQ(readFile(scratch.path("WMM.pdb")), wmm);

    info.args = {"-i", "WMM.pdb"};
    run = runProgram(scratch, "", info);
    EXPECT_EQ(run.out, wmmReport);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);

    // Files that are no database file: one error line each, and the others
    // are still read.
    std::string pastTheEnd = wmm;
    pastTheEnd[80] = '\x7F'; // the record's offset, far past the end
    std::string listOfMany = wmm.substr(0, 76) + "\xFF\xFF" + std::string(22, ' ');
    writeFile(scratch.path("empty.pdb"), "");
    writeFile(scratch.path("h50.pdb"), wmm.substr(0, 50));
    writeFile(scratch.path("past.pdb"), pastTheEnd);
    writeFile(scratch.path("many.pdb"), listOfMany);
    ASSERT_TRUE(fs::create_directory(scratch.path("sub")));
    before = entriesBelow(scratch.dir);
    info.args = {"--info",   "empty.pdb", "h50.pdb", "WMM.COF", "past.pdb",
                 "many.pdb", "sub",       "WMM.pdb", "none.pdb"};
    run = runProgram(scratch, "", info);
    EXPECT_EQ(run.out, wmmReport);
    EXPECT_EQ(run.err,
              "Error: empty.pdb is empty: not a Palm database file\n"
              "Error: h50.pdb is cut short: it ends inside the database header (50 of 78 bytes)\n"
              "Error: WMM.COF is not a Palm database file\n"
              "Error: past.pdb: the record list points outside the file\n"
              "Error: many.pdb: the record list runs past the end of the file\n"
              "Error: could not read sub\n"
              "Error: could not read none.pdb\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(entriesBelow(scratch.dir), before);

    // Options: -- ends them; a run without a file is a usage error.
    info.args = {"--info", "--", "-x.pdb"};
    run = runProgram(scratch, "", info);
    EXPECT_EQ(run.err, "Error: could not read -x.pdb\n");
    EXPECT_EQ(run.status, 1);
    info.args = {"--info"};
    run = runProgram(scratch, "", info);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "Error: --info needs a database file\nTry 'orvmodel --help'.\n");
    EXPECT_EQ(run.status, 2);
}

TEST(CommandLine, FullWindowsPath) {
    if (!onWindows) {
        GTEST_SKIP() << "a Windows path";
    }
    // As Explorer hands over a dropped file: its full path, drive and all.
    Scratch scratch;
    ASSERT_TRUE(fs::create_directory(scratch.path("j.doe")));
    writeFile(scratch.path("j.doe/WMM.COF"), wmmModel);
    std::string folder = fs::absolute(scratch.path("j.doe")).make_preferred().string();
    ASSERT_EQ(folder[1], ':');
    Launch launch;
    launch.args = {folder + "\\WMM.COF"};
    Outcome run = runProgram(scratch, "", launch);
    EXPECT_EQ(run.out, title + closing("WMM", folder + "\\WMM.pdb"));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(checkDatabase(readFile(scratch.path("j.doe/WMM.pdb")), "WMM", run), wmmRecord);
}

TEST(Dialogue, ModelFileIsLeftAsItWas) {
    Scratch scratch;
    writeFile(scratch.path("abc.cof"), wmmModel);
    Outcome run = runProgram(scratch, "abc\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(readFile(scratch.path("abc.cof")), wmmModel);
    // The database file has the permissions of any file newly created.
    writeFile(scratch.path("new.txt"), "");
    EXPECT_EQ(fs::status(scratch.path("abc.pdb")).permissions(),
              fs::status(scratch.path("new.txt")).permissions());
}

} // namespace

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc >= 2) {
        programPath = fs::absolute(argv[1]).string();
    }
    return RUN_ALL_TESTS();
}
