// End-to-end tests: the built program runs in a scratch folder with typed
// input on standard input; its output, exit status and the files it leaves
// are compared exactly. The same cases run against the Linux and the
// Windows program; a case that needs what only one system has says so.
//
// Usage: e2e_tests PROGRAM [FAULTS_PROGRAM] [gtest options]
#include "crlf.h"
#include "fixture.h"
#include "harness.h"
#include "pdb_front.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A name in UTF-8 as the tests keep every name, from the form the file
// system library gives, and back.
std::string utf8(const std::u8string &name) {
    return std::string(name.begin(), name.end());
}
fs::path fromUtf8(const std::string &name) {
    return fs::path(std::u8string(name.begin(), name.end()));
}

std::string programPath;
// The program with its fault seam (ORVMODEL_FAULT), built beside it.
std::string faultsProgramPath;

std::string readFile(const std::string &path, bool *exists = nullptr) {
    FILE *f = openFile(path, "rb");
    if (exists != nullptr) {
        *exists = f != nullptr;
    }
    if (f == nullptr) {
        return "";
    }
    std::string bytes = readAll(f);
    fclose(f);
    return bytes;
}

void writeFile(const std::string &path, const std::string &bytes) {
    FILE *f = openFile(path, "wb");
    ASSERT_NE(f, nullptr) << path;
    ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    ASSERT_EQ(fclose(f), 0);
}

bool exists(const std::string &path) {
    std::error_code error;
    return fs::symlink_status(fsPath(path), error).type() != fs::file_type::not_found;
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
                io = utf8((base / name).u8string());
                break;
            }
        }
        if (io.empty()) {
            ADD_FAILURE() << "could not make a scratch folder in " << base.string();
        }
        dir = io + "/run";
        fs::create_directory(fsPath(dir), error);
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

// The program as launch runs it: the one with the fault seam where launch
// sets a fault. Where another user runs it, a copy in the scratch folder,
// which that user can reach wherever the build is.
std::string programFor(const Scratch &scratch, const Launch &launch) {
    const std::string &program = launch.fault.empty() ? programPath : faultsProgramPath;
    if (!launch.unprivileged || !runningAsRoot()) {
        return program;
    }
    std::string copy = scratch.io + "/" + fs::path(program).filename().string();
    std::error_code error;
    fs::copy_file(program, copy, fs::copy_options::overwrite_existing, error);
    EXPECT_FALSE(error) << "could not copy the program to " << copy;
    const fs::perms reachable = fs::perms::owner_all | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec;
    fs::permissions(copy, reachable, error);
    fs::permissions(scratch.io, reachable, error);
    return copy;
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
    EXPECT_TRUE(runProcess(programFor(scratch, launch), scratch.dir, launch, outPath, errPath,
                           &run.status, &run.inputTaken))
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
    fs::path root = fsPath(dir);
    for (auto it = fs::recursive_directory_iterator(root, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        names.insert(utf8(it->path().lexically_relative(root).generic_u8string()));
    }
    return names;
}

// Every entry below dir with its type, links not followed.
std::map<std::string, fs::file_type> typesBelow(const std::string &dir) {
    std::map<std::string, fs::file_type> types;
    for (const std::string &name : entriesBelow(dir)) {
        std::error_code error;
        types[name] = fs::symlink_status(dir + "/" + name, error).type();
    }
    return types;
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

const std::string wmmRecord =
    "    2025.0 WMM-TEST  1 0 -29000.5 0.0 11.0 0.0   1 1 -1500.2 4600.7 9.5 "
    "-20.5   2 0 -2500.6 0.0 -11.5 0.0   2 1 2900.1 -3100.6 -5.5 -27.5 "
    "  2 2 1600.3 -800.1 -8.5 -12.5 "
    "999999999999999999999999999999999999999999999999\n";

// Checks the database file's 88-byte front and returns its record.
std::string checkDatabase(const std::string &db, const std::string &name, const Outcome &run) {
    return checkedRecord(db, name, run.startTime, run.endTime);
}

// One file system entry made before a run.
struct Entry {
    enum Kind { file, readOnlyFile, directory, fifo, symlink, attributes, socket, mode, held } kind;
    std::string path;
    std::string content;            // a file's bytes, or a link's target
    unsigned windowsAttributes = 0; // for attributes: a file given these
    unsigned permissions = 0;       // for mode: an entry made before given these bits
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
    std::vector<std::string> args = {}; // arguments that still leave the dialogue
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
    bool unprivileged = false; // run as Launch::unprivileged says
    // Standard input, all of which the run reads; nullptr: "typed\n", of
    // which it reads nothing.
    const char *input = nullptr;
};

// Makes the entry e at the path p.
void makeEntry(const std::string &p, const Entry &e) {
    std::error_code error;
    switch (e.kind) {
    case Entry::file:
        writeFile(p, e.content);
        break;
    case Entry::readOnlyFile:
        writeFile(p, e.content);
        fs::permissions(fsPath(p),
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove, error);
        ASSERT_FALSE(error) << p;
        break;
    case Entry::directory:
        ASSERT_TRUE(fs::create_directory(fsPath(p), error)) << p;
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
    case Entry::socket:
        ASSERT_TRUE(makeSocket(p)) << p;
        break;
    case Entry::mode:
        fs::permissions(p, static_cast<fs::perms>(e.permissions), error);
        ASSERT_FALSE(error) << p;
        break;
    case Entry::held: // until releaseHeldFiles, once the program has run
        writeFile(p, e.content);
        ASSERT_TRUE(holdFile(p)) << p;
        break;
    }
}

void makeEntries(const Scratch &scratch, const std::vector<Entry> &setup) {
    for (const Entry &e : setup) {
        makeEntry(scratch.path(e.path), e);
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
            written |= e.name != nullptr && utf8(fromUtf8(e.path).generic_u8string()) == name;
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
    Launch launch;
    launch.args = c.args;
    Outcome run = runProgram(scratch, c.input, launch);
    releaseHeldFiles();
    EXPECT_EQ(run.out, banner + c.listing + prompt + c.tail);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, c.status);
    // The typed line is taken whole, and nothing past it.
    size_t lf = c.input.find('\n');
    if (run.inputTaken >= 0 && lf != std::string::npos) {
        EXPECT_EQ(run.inputTaken, static_cast<long long>(lf + 1));
    }
    // Of a line that never ends, no more than the longest line and a
    // megabyte past it.
    if (run.inputTaken >= 0 && lf == std::string::npos) {
        EXPECT_LE(run.inputTaken, 4097 + 1024 * 1024 + 64);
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
    launch.unprivileged = c.unprivileged;
    const std::string input = c.input != nullptr ? c.input : "typed\n";
    Outcome run = runProgram(scratch, input, launch);
    releaseHeldFiles();
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, c.status);
    if (run.inputTaken >= 0 && c.input == nullptr) {
        EXPECT_EQ(run.inputTaken, 0) << "standard input was read";
    } else if (run.inputTaken >= 0) {
        EXPECT_EQ(run.inputTaken, static_cast<long long>(input.size()));
    }
    checkAfter(scratch, before, c.after, run);
}

Entry file(const std::string &path, const std::string &content) {
    return {Entry::file, path, content};
}
Entry dir(const std::string &path) {
    return {Entry::directory, path, ""};
}
// The permission bits of an entry made before ("." for the folder the
// program runs in).
Entry modeOf(const std::string &path, unsigned bits) {
    return {Entry::mode, path, "", 0, bits};
}

// Why a database file that is read-only is not replaced, and what to do.
const std::string readOnly = "it is read-only; make it writable or delete it, then try again";

const std::string simpleModel =
    "2025.0 SMALL 01/01/25\n  1  0  -1.5  0.0  0.1  0.0\n  1  1  2.5  -3.5  0.0  0.1\n9999\n";
const std::string simpleRecord = "2025.0 SMALL  1 0 -1.5 0.0 0.1 0.0   1 1 2.5 -3.5 0.0 0.1 9999\n";

TEST(Dialogue, NamesAndFiles) {
    const Case cases[] = {
        {"a name without '.' gets .cof; the worked example's faults are only warned of",
         {file("abc.cof", workedModel())},
         "abc\n",
         "\tabc.cof\n",
         closing("abc", "abc.pdb"),
         "Warning: abc.cof line 4: degree 10, order 0 where degree 2, order 0 belongs\n"
         "Warning: abc.cof line 5: the terminator comes after degree 10, order 0; degree 10 runs "
         "to order 10\n",
         0,
         {{"abc.pdb", "abc", workedRecord()}}},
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
        {"a ':' is a character of names",
         {file("a:b.cof", simpleModel)},
         "a:b\n",
         "\ta:b.cof\n",
         closing("a:b", "a:b.pdb"),
         "",
         0,
         {{"a:b.pdb", "a:b", simpleRecord}},
         posixOnly},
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
        {"a name beginning with '.' gives an empty model name",
         {file(".cof", simpleModel)},
         ".cof\n",
         noFiles,
         "",
         "Error: the model name of .cof is empty\n",
         1,
         {{".pdb", nullptr, ""}}},
        {"-- alone still asks",
         {file("abc.cof", simpleModel)},
         "abc\n",
         "\tabc.cof\n",
         closing("abc", "abc.pdb"),
         "",
         0,
         {{"abc.pdb", "abc", simpleRecord}},
         everywhere,
         {"--"}},
        {"a longer name that begins alike is no match",
         {file("WMM.COF", wmmModel), file("WMM.COF.bak", simpleModel)},
         "wmm\n",
         "\tWMM.COF\n",
         closing("wmm", "wmm.pdb"),
         "",
         0,
         {{"wmm.pdb", "wmm", wmmRecord}}},
        {"a name in the handheld's character set",
         {file("M\xc3\xbcller.cof", simpleModel)},
         "M\xc3\xbcller\n",
         "\tM\xc3\xbcller.cof\n",
         closing("M\xc3\xbcller", "M\xc3\xbcller.pdb"),
         "",
         0,
         {{"M\xc3\xbcller.pdb", "M\xfcller", simpleRecord}}},
        {"fifteen characters of Windows-1252, three bytes each in UTF-8 and one in the file",
         {file("\xe2\x82\xac\xe2\x80\x9a\xe2\x80\x9e\xe2\x80\xa6\xe2\x80\xa0\xe2\x80\xa1"
               "\xe2\x80\xb0\xe2\x80\xb9\xe2\x80\x98\xe2\x80\x99\xe2\x80\x9c\xe2\x80\x94"
               "\xe2\x80\xa2\xe2\x80\x93\xe2\x84\xa2.cof",
               simpleModel)},
         "\xe2\x82\xac\xe2\x80\x9a\xe2\x80\x9e\xe2\x80\xa6\xe2\x80\xa0\xe2\x80\xa1\xe2\x80\xb0"
         "\xe2\x80\xb9\xe2\x80\x98\xe2\x80\x99\xe2\x80\x9c\xe2\x80\x94\xe2\x80\xa2\xe2\x80\x93"
         "\xe2\x84\xa2\n",
         "\t\xe2\x82\xac\xe2\x80\x9a\xe2\x80\x9e\xe2\x80\xa6\xe2\x80\xa0\xe2\x80\xa1\xe2\x80\xb0"
         "\xe2\x80\xb9\xe2\x80\x98\xe2\x80\x99\xe2\x80\x9c\xe2\x80\x94\xe2\x80\xa2\xe2\x80\x93"
         "\xe2\x84\xa2.cof\n",
         closing(
             "\xe2\x82\xac\xe2\x80\x9a\xe2\x80\x9e\xe2\x80\xa6\xe2\x80\xa0\xe2\x80\xa1\xe2\x80\xb0"
             "\xe2\x80\xb9\xe2\x80\x98\xe2\x80\x99\xe2\x80\x9c\xe2\x80\x94\xe2\x80\xa2\xe2\x80"
             "\x93\xe2\x84\xa2",
             "\xe2\x82\xac\xe2\x80\x9a\xe2\x80\x9e\xe2\x80\xa6\xe2\x80\xa0\xe2\x80\xa1\xe2\x80\xb0"
             "\xe2\x80\xb9\xe2\x80\x98\xe2\x80\x99\xe2\x80\x9c\xe2\x80\x94\xe2\x80\xa2\xe2\x80"
             "\x93\xe2\x84\xa2.pdb"),
         "",
         0,
         {{"\xe2\x82\xac\xe2\x80\x9a\xe2\x80\x9e\xe2\x80\xa6\xe2\x80\xa0\xe2\x80\xa1\xe2\x80\xb0"
           "\xe2\x80\xb9\xe2\x80\x98\xe2\x80\x99\xe2\x80\x9c\xe2\x80\x94\xe2\x80\xa2\xe2\x80\x93"
           "\xe2\x84\xa2.pdb",
           "\x80\x82\x84\x85\x86\x87\x89\x8b\x91\x92\x93\x97\x95\x96\x99", simpleRecord}},
         // Not on Windows: the test program's narrow file names do not carry
         // all of these characters there.
         posixOnly},
        {"a typed line over 19 characters is a path",
         {dir("folders"), dir("folders/v1.2"), file("folders/v1.2/WMM.COF", wmmModel)},
         "folders/v1.2/wmm.cof\n",
         noFiles,
         closing("wmm", "folders/v1.2/wmm.pdb"),
         "",
         0,
         {{"folders/v1.2/wmm.pdb", "wmm", wmmRecord}, {"folders.pdb", nullptr, ""}}},
        {"a typed path in quotes, spaces around them",
         {file("my model.cof", simpleModel)},
         "  \"my model\" \r\n",
         "\tmy model.cof\n",
         closing("my model", "my model.pdb"),
         "",
         0,
         {{"my model.pdb", "my model", simpleRecord}}},
        {"a short path in quotes takes the rules of the command line",
         {dir("v1.2"), file("v1.2/m.cof", simpleModel)},
         "\"v1.2/m\"\n",
         noFiles,
         closing("m", "v1.2/m.pdb"),
         "",
         0,
         {{"v1.2/m.pdb", "m", simpleRecord}, {"v1.pdb", nullptr, ""}}},
        {"a typed line in single quotes, a space after it, is read as the shell reads it",
         {file("my model.cof", simpleModel)},
         "'my model.cof' \n",
         "\tmy model.cof\n",
         closing("my model", "my model.pdb"),
         "",
         0,
         {{"my model.pdb", "my model", simpleRecord}},
         posixOnly},
        {"a space after a backslash is part of the name, the space after it is not",
         {file("my model.cof", simpleModel)},
         "my\\ model \n",
         "\tmy model.cof\n",
         closing("my model", "my model.pdb"),
         "",
         0,
         {{"my model.pdb", "my model", simpleRecord}},
         posixOnly},
        {"the shell's quotes joined: a quote inside single quotes, a backslash in double quotes",
         {file("it's.cof", simpleModel), file("a\\b.cof", wmmModel)},
         "'it'\\''s'\n",
         "\ta\\b.cof\n\tit's.cof\n",
         closing("it's", "it's.pdb"),
         "",
         0,
         {{"it's.pdb", "it's", simpleRecord}},
         posixOnly},
        {"in double quotes a backslash stays before a letter",
         {file("a\\b.cof", wmmModel)},
         "\"a\\b\"\n",
         "\ta\\b.cof\n",
         closing("a\\b", "a\\b.pdb"),
         "",
         0,
         {{"a\\b.pdb", "a\\b", wmmRecord}},
         posixOnly},
        {"a backslash in single quotes, a quote after a backslash in double quotes",
         {file("a\\\"b\"c.cof", simpleModel)},
         "'a\\\"b'\"\\\"c\"\n",
         "\ta\\\"b\"c.cof\n",
         closing("a\\\"b\"c", "a\\\"b\"c.pdb"),
         "",
         0,
         {{"a\\\"b\"c.pdb", "a\\\"b\"c", simpleRecord}},
         posixOnly},
        {"a quote left open after a backslash is no quoting either",
         {file("\"ab\\.cof", simpleModel)},
         "\"ab\\\n",
         "\t\"ab\\.cof\n",
         closing("\"ab\\", "\"ab\\.pdb"),
         "",
         0,
         {{"\"ab\\.pdb", "\"ab\\", simpleRecord}},
         posixOnly},
        {"a quote left open is no quoting: the line keeps the dialogue's rules",
         {file("'abc.cof", simpleModel)},
         "'abc\n",
         "\t'abc.cof\n",
         closing("'abc", "'abc.pdb"),
         "",
         0,
         {{"'abc.pdb", "'abc", simpleRecord}},
         posixOnly},
        {"a backslash and a space are a folder and a name on Windows",
         {dir("my"), file("my/ model.cof", simpleModel)},
         "my\\ model\n",
         noFiles,
         closing("my\\ model", "my\\ model.pdb"),
         "",
         0,
         {{"my/ model.pdb", "my\\ model", simpleRecord}},
         windowsOnly},
        {"a typed line of 19 characters keeps the dialogue's rules, its '.' in the folder too",
         {dir("v1.2"), file("v1.2/abcdefghij.cof", simpleModel)},
         "v1.2/abcdefghij.cof\n",
         noFiles,
         closing("v1", "v1.pdb"),
         "",
         0,
         {{"v1.pdb", "v1", simpleRecord}, {"v1.2/abcdefghij.pdb", nullptr, ""}}},
        {"a letter and a combining mark are the one letter of Windows-1252 they make",
         {file("Cafe\xcc\x81 S\xcc\x8cy\xcc\x88.cof", simpleModel)},
         "Cafe\xcc\x81 S\xcc\x8cy\xcc\x88\n",
         "\tCafe\xcc\x81 S\xcc\x8cy\xcc\x88.cof\n",
         closing("Cafe\xcc\x81 S\xcc\x8cy\xcc\x88", "Cafe\xcc\x81 S\xcc\x8cy\xcc\x88.pdb"),
         "",
         0,
         {{"Cafe\xcc\x81 S\xcc\x8cy\xcc\x88.pdb", "Caf\xe9 \x8a\xff", simpleRecord}}},
        {"the letters Z and z, found and listed as one letter",
         {file("zZ.COF", wmmModel), file("_.cof", simpleModel)},
         "Zz\n",
         "\tzZ.COF\n\t_.cof\n",
         closing("Zz", "Zz.pdb"),
         "",
         0,
         {{"Zz.pdb", "Zz", wmmRecord}}},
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
        {"a space typed after a name that has none",
         {file("sample.cof", simpleModel)},
         "sample \n",
         "\tsample.cof\n",
         closing("sample", "sample.pdb"),
         "",
         0,
         {{"sample.pdb", "sample", simpleRecord}, {"sample .pdb", nullptr, ""}}},
        {"spaces around a name found in another letter case, the name fitting only without them",
         {file("ABCDEFGHIJKLMNO.COF", wmmModel)},
         "  abcdefghijklmno \n",
         "\tABCDEFGHIJKLMNO.COF\n",
         closing("abcdefghijklmno", "abcdefghijklmno.pdb"),
         "",
         0,
         {{"abcdefghijklmno.pdb", "abcdefghijklmno", wmmRecord}}},
        {"a name with its spaces wins over the name without them",
         {file(" abc.cof", simpleModel), file("abc.cof", wmmModel)},
         " abc\n",
         "\t abc.cof\n\tabc.cof\n",
         closing(" abc", " abc.pdb"),
         "",
         0,
         {{" abc.pdb", " abc", simpleRecord}, {"abc.pdb", nullptr, ""}}},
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
        {"a model file whose lines end in CR",
         {file("mac.cof", withCr(wmmModel))},
         "mac\n",
         "\tmac.cof\n",
         closing("mac", "mac.pdb"),
         "",
         0,
         {{"mac.pdb", "mac", wmmRecord}}},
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
    // More names than the listing first makes room for.
    std::vector<Entry> many;
    std::string manyListed;
    for (int i = 69; i >= 0; i--) {
        std::string name = "m" + std::to_string(100 + i).substr(1) + ".cof";
        many.push_back(file(name, simpleModel));
        manyListed = "\t" + name + "\n" + manyListed;
    }
    const Case cases[] = {
        {"70 model files",
         many,
         "m07\n",
         manyListed,
         closing("m07", "m07.pdb"),
         "",
         0,
         {{"m07.pdb", "m07", simpleRecord}}},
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
        {"control characters and bytes outside UTF-8 in names are shown as '?'",
         {file("\x1b[31mred.cof", simpleModel), file("fake\n\tgood.cof", simpleModel),
          file("del\x7f.cof", simpleModel), file("caf\xc3\xa9.cof", simpleModel),
          file("unit\x1f.cof", simpleModel), file("c1\xc2\x9b.cof", simpleModel),
          file("bad\xff\xc3.cof", simpleModel), file("sur\xed\xa0\x80.cof", simpleModel)},
         "caf\xc3\xa9\n",
         "\t?[31mred.cof\n\tbad??.cof\n\tc1?.cof\n\tcaf\xc3\xa9.cof\n\tdel?.cof\n"
         "\tfake??good.cof\n\tsur???.cof\n\tunit?.cof\n",
         closing("caf\xc3\xa9", "caf\xc3\xa9.pdb"),
         "",
         0,
         {{"caf\xc3\xa9.pdb", "caf\xe9", simpleRecord}},
         posixOnly},
        {"names beyond ASCII are listed as they are, in UTF-8",
         {file("x.cof", simpleModel), file("\xD0\x9A\xD0\xB0\xD1\x80\xD1\x82\xD0\xB0.cof", ""),
          file("M\xC3\xBCller.cof", ""), file("\xE5\x9C\xB0\xE5\x9B\xB3.cof", "")},
         "x\n",
         "\tM\xC3\xBCller.cof\n\tx.cof\n\t\xD0\x9A\xD0\xB0\xD1\x80\xD1\x82\xD0\xB0.cof\n"
         "\t\xE5\x9C\xB0\xE5\x9B\xB3.cof\n",
         closing("x", "x.pdb"),
         "",
         0,
         {{"x.pdb", "x", simpleRecord}}},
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
    // A hundred names that differ in letter case alone: the error lists as
    // many as fit in about 1 KB, in name order.
    std::vector<Entry> variants = {dir("sub")};
    std::vector<std::string> names;
    for (int i = 0; i < 100; i++) {
        std::string name = "abcdefg.cof";
        for (int bit = 0; bit < 7; bit++) {
            if ((i >> bit & 1) != 0) {
                name[static_cast<size_t>(bit)] -= 'a' - 'A';
            }
        }
        names.push_back(name);
        variants.push_back(file("sub/" + name, simpleModel));
    }
    std::sort(names.begin(), names.end());
    std::string listed = "Error: sub/abcdefg.COF matches more than one file: " + names[0];
    for (size_t i = 1; i < 78; i++) {
        listed += ", " + names[i];
    }
    listed += ", ...\n";
    const Case cases[] = {
        {"a name beginning with '.' in a folder part",
         {file("WMM.COF", wmmModel)},
         "./WMM.COF\n",
         "\tWMM.COF\n",
         failed,
         "Error: the model name of ./WMM.COF is empty\n",
         1,
         {{".pdb", nullptr, ""}}},
        {"an empty line beside a file named .cof",
         {file(".cof", simpleModel)},
         "\n",
         noFiles,
         failed,
         "Error: the model name of .cof is empty\n",
         1,
         {{".pdb", nullptr, ""}}},
        {"an escape sequence typed is shown as '?'",
         {},
         "x.\x1b[2J\n",
         noFiles,
         failed,
         "Error: could not find x.?[2J\n",
         1,
         {}},
        {"names that match are shown as the listing shows them",
         {file("w.\x1b[1m", simpleModel), file("W.\x1b[1M", simpleModel)},
         "w.\x1b[1M\n",
         noFiles,
         failed,
         "Error: w.?[1M matches more than one file: W.?[1M, w.?[1m\n",
         1,
         {{"w.pdb", nullptr, ""}},
         posixOnly},
        {"the neighbours of Z and z are no letters",
         {file("a{.cof", simpleModel)},
         "a[\n",
         "\ta{.cof\n",
         failed,
         "Error: could not find a[.cof\n",
         1,
         {{"a[.pdb", nullptr, ""}}},
        {"the neighbours of A and a are no letters",
         {file("a`.cof", simpleModel)},
         "a@\n",
         "\ta`.cof\n",
         failed,
         "Error: could not find a@.cof\n",
         1,
         {{"a@.pdb", nullptr, ""}}},
        {"a name that cannot be opened beside one in another letter case",
         {file("WMM.COF", wmmModel), {Entry::symlink, "wmm.cof", "wmm.cof"}},
         "wmm\n",
         "\tWMM.COF\n",
         failed,
         "Error: could not open wmm.cof: its symbolic links loop or run too deep\n",
         1,
         {{"wmm.pdb", nullptr, ""}},
         posixOnly},
        {"more names in other letter cases than the error can list",
         variants,
         "sub/abcdefg.COF\n",
         noFiles,
         failed,
         listed,
         1,
         {{"sub/abcdefg.pdb", nullptr, ""}},
         posixOnly},
        {"a file of the two bytes FF FE",
         {file("u.cof", "\xFF\xFE")},
         "u\n",
         "\tu.cof\n",
         failed,
         "Error: u.cof is UTF-16 text; save it as ANSI or UTF-8 text\n",
         1,
         {{"u.pdb", nullptr, ""}}},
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
        {"a typed line of 20 characters is a path, its model name still at most 15",
         {file("ABCDEFGHIJKLMNOP.cof", simpleModel)},
         "ABCDEFGHIJKLMNOP.cof\n",
         "\tABCDEFGHIJKLMNOP.cof\n",
         failed,
         "Error: the model name of ABCDEFGHIJKLMNOP.cof is longer than 15 characters\n",
         1,
         {{"ABCDEFGHIJKLMNOP.pdb", nullptr, ""}}},
        {"a line longer than any path, taken up to its line end and no further",
         {},
         std::string(5000, 'a') + "\nabc\n",
         noFiles,
         failed,
         "Error: the line typed is longer than 4096 characters\n",
         1,
         {}},
        // One byte is read at a time: under Wine, two megabytes would take long.
        {"a line that never ends, taken no further than a megabyte",
         {},
         std::string(2 * 1024 * 1024, '\0'),
         noFiles,
         failed,
         "Error: the line typed is longer than 4096 characters\n",
         1,
         {},
         posixOnly},
        {"a model name with a character that Windows-1252 lacks",
         {file("\xd0\x9a\xd0\xb0\xd1\x80\xd1\x82\xd0\xb0.cof", simpleModel)},
         "\xd0\x9a\xd0\xb0\xd1\x80\xd1\x82\xd0\xb0\n",
         "\t\xd0\x9a\xd0\xb0\xd1\x80\xd1\x82\xd0\xb0.cof\n",
         failed,
         "Error: the model name \xd0\x9a\xd0\xb0\xd1\x80\xd1\x82\xd0\xb0 has a character outside "
         "Windows-1252, the handheld's character set (U+041A); rename the file\n",
         1,
         {{"\xd0\x9a\xd0\xb0\xd1\x80\xd1\x82\xd0\xb0.pdb", nullptr, ""}}},
        {"a combining mark after a letter Windows-1252 has no accented form of",
         {},
         "q\xcc\x81\n",
         noFiles,
         failed,
         "Error: the model name q\xcc\x81 has a character outside Windows-1252, the handheld's "
         "character set (U+0301); rename the file\n",
         1,
         {}},
        {"a model name holding DEL",
         {},
         "del\x7f\n",
         noFiles,
         failed,
         "Error: the model name del? holds a control character\n",
         1,
         {}},
        {"a model name holding 0x1F",
         {},
         "unit\x1f\n",
         noFiles,
         failed,
         "Error: the model name unit? holds a control character\n",
         1,
         {}},
        {"spaces around a name found neither with them nor without them",
         {},
         " nothere \n",
         noFiles,
         failed,
         "Error: could not find  nothere .cof\n",
         1,
         {}},
        {"single quotes are part of the name on Windows",
         {file("my model.cof", simpleModel)},
         "'my model'\n",
         "\tmy model.cof\n",
         failed,
         "Error: could not find 'my model'.cof\n",
         1,
         {{"my model.pdb", nullptr, ""}},
         windowsOnly},
        {"a backslash at the line's end is no quoting",
         {},
         "my\\ model\\\n",
         noFiles,
         failed,
         "Error: could not find my\\ model\\.cof\n",
         1,
         {},
         posixOnly},
        {"two quoted words are no path: the line is taken as it is",
         {file("a.cof", simpleModel), file("b.cof", simpleModel)},
         "'a.cof' 'b.cof'\n",
         "\ta.cof\n\tb.cof\n",
         failed,
         "Error: could not find 'a.cof' 'b.cof'\n",
         1,
         {{"a.pdb", nullptr, ""}, {"'a.pdb", nullptr, ""}},
         posixOnly},
        {"a model name that is not UTF-8",
         {file("M\xfcller.cof", simpleModel)},
         "M\xfcller\n",
         "\tM?ller.cof\n",
         failed,
         "Error: the model name M?ller is not UTF-8 text\n",
         1,
         {{"M\xfcller.pdb", nullptr, ""}},
         posixOnly},
        {"a model name whose last part is empty",
         {dir("a"), file("a/x.cof", simpleModel)},
         "a/../a/x.cof\n",
         noFiles,
         failed,
         "Error: the model name of a/../a/x.cof is empty\n",
         1,
         {{"a/.pdb", nullptr, ""}}},
        {"sixteen characters of Windows-1252",
         {},
         "\xc3\x84\xc3\x96\xc3\x9c\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f\xc3\xa9\xc3\xa8\xc3\xaa\xc3\xab"
         "\xc3\xa0\xc3\xa1\xc3\xa2\xc3\xa3\xc3\xa5\n",
         noFiles,
         failed,
         "Error: a name without '.' is longer than 15 characters\n",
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
        {"an accented name typed finds its file",
         {file("M\xC3\xBCller.cof", "")},
         "M\xC3\xBCller\n",
         "\tM\xC3\xBCller.cof\n",
         failed,
         "Error: M\xC3\xBCller.cof is empty\n",
         1,
         {{"M\xC3\xBCller.pdb", nullptr, ""}}},
        {"a device is not read: aux",
         {},
         "aux\n",
         noFiles,
         failed,
         "Error: could not find aux.cof\n",
         1,
         {},
         windowsOnly},
        {"a device is not read, nor waited on: com1",
         {},
         "COM1\n",
         noFiles,
         failed,
         "Error: could not find COM1.cof\n",
         1,
         {},
         windowsOnly},
        {"a stream inside the model file is no name for the database file",
         {file("WMM.COF", wmmModel)},
         "WMM.COF:stream\n",
         "\tWMM.COF\n",
         failed,
         "Error: WMM.COF:stream holds a ':' past its drive, which names a stream inside a file\n",
         1,
         {{"WMM.COF", nullptr, wmmModel, true}, {"WMM.pdb", nullptr, ""}},
         windowsOnly},
        {"a read-only database file is kept",
         {file("m.cof", simpleModel), {Entry::attributes, "m.pdb", "an earlier database", 0x01}},
         "m\n",
         "\tm.cof\n",
         failed,
         "Error: could not create m.pdb: " + readOnly + "\n",
         1,
         {{"m.pdb", nullptr, "an earlier database", true}},
         windowsOnly},
        {"a model file held open by another program is there: not found is not said",
         {{Entry::held, "m.cof", simpleModel}},
         "m\n",
         "\tm.cof\n",
         failed,
         "Error: could not open m.cof: it is in use by another program; close it there, then try "
         "again\n",
         1,
         {{"m.pdb", nullptr, ""}},
         windowsOnly},
        {"a database file held open by another program is kept",
         {file("m.cof", simpleModel), {Entry::held, "m.pdb", "an earlier database"}},
         "m\n",
         "\tm.cof\n",
         failed,
         "Error: could not create m.pdb: it is in use by another program (the install tool may "
         "hold it); close that program, then try again\n",
         1,
         {{"m.pdb", nullptr, "an earlier database", true}},
         windowsOnly},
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
        {"UTF-32 little-endian text",
         {file("u.cof", std::string("\xFF\xFE\0\0"
                                    "2\0\0\0"
                                    "\n\0\0\0",
                                    12))},
         "u\n",
         "\tu.cof\n",
         failed,
         "Error: u.cof is UTF-32 text; save it as ANSI or UTF-8 text\n",
         1,
         {{"u.pdb", nullptr, ""}}},
        {"UTF-32 big-endian text beside an earlier database file",
         {file("u.cof", std::string("\0\0\xFE\xFF"
                                    "\0\0\0"
                                    "2\0\0\0"
                                    "\n",
                                    12)),
          file("u.pdb", "old")},
         "u\n",
         "\tu.cof\n",
         failed,
         "Error: u.cof is UTF-32 text; save it as ANSI or UTF-8 text\n",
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
         "Error: could not create m.pdb: a folder has that name; rename or move the folder, then "
         "try again\n",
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
        {"both kinds of bad field, and a degree too long to hold",
         {file("f.cof", "2025.0 F 01/01/25\n  1  x  -1.5  0.0  0.1  0.0\n"
                        "  1  1  2.5  -3.5  zero  0.1\n  123456789012345678901234  0  1 2 3 4\n"
                        "9999\n")},
         "f\n",
         "\tf.cof\n",
         closing("f", "f.pdb"),
         "Warning: f.cof line 2: field 2 is not a whole number\n"
         "Warning: f.cof line 3: field 5 is not a number\n"
         "Warning: f.cof line 4: degree 12345678901234567890..., order 0 where degree 2, order 0 "
         "belongs\n"
         "Warning: f.cof line 5: the terminator comes after degree 2, order 0; degree 2 runs to "
         "order 2\n",
         0,
         {{"f.pdb", "f",
           "2025.0 F  1 x -1.5 0.0 0.1 0.0   1 1 2.5 -3.5 zero 0.1 "
           "  123456789012345678901234 0 1 2 3 4 9999\n"}}},
        {"coefficient lines without indentation: the first stands apart from the name",
         {file("flat.cof", "2025.0 FLAT 01/01/25\n\n1 0 -1.5 0.0 0.1 0.0\n1 1 2.5 -3.5 0.0 0.1\n"
                           "9999\n")},
         "flat\n",
         "\tflat.cof\n",
         closing("flat", "flat.pdb"),
         "",
         0,
         {{"flat.pdb", "flat", "2025.0 FLAT 1 0 -1.5 0.0 0.1 0.0 1 1 2.5 -3.5 0.0 0.1 9999\n"}}},
        {"no coefficient line before the terminator",
         {file("n.cof", "2025.0 NONE 01/01/25\n\n9999\n")},
         "n\n",
         "\tn.cof\n",
         closing("n", "n.pdb"),
         "Warning: n.cof line 3: no coefficient line comes before the terminator\n",
         0,
         {{"n.pdb", "n", "2025.0 NONE9999\n"}}},
        {"an empty model file",
         {file("e.cof", "")},
         "e\n",
         "\te.cof\n",
         failed,
         "Error: e.cof is empty\n",
         1,
         {{"e.pdb", nullptr, ""}}},
        {"a blank line, then blanks without a line end",
         {file("e.cof", "\n   ")},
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
    // A limit below the 88-byte front: the header itself fails, before the
    // model is read (an empty one is not seen to be empty). Standard output
    // goes where no limit holds, the error stays below it.
    for (auto limited : {std::make_pair(40L, "full"), std::make_pair(87L, "e")}) {
        SCOPED_TRACE("files limited to " + std::to_string(limited.first) + " bytes");
        std::string name = limited.second;
        Scratch scratch;
        writeFile(scratch.path(name + ".cof"), name == "e" ? "" : model);
        writeFile(scratch.path(name + ".pdb"), "the database of an earlier run");
        writeFile(scratch.io + "/stdin", name + "\n");
        std::set<std::string> before = entriesBelow(scratch.dir);
        Launch launch;
        launch.inPath = scratch.io + "/stdin";
        launch.fileSizeLimit = limited.first;
        int status = -1;
        long long taken = -1;
        ASSERT_TRUE(runProcess(programPath, scratch.dir, launch, "/dev/null", scratch.io + "/err",
                               &status, &taken));
        EXPECT_EQ(readFile(scratch.io + "/err"), "Error: could not write " + name + ".pdb\n");
        EXPECT_EQ(status, 1);
        EXPECT_EQ(entriesBelow(scratch.dir), before) << "a file was left behind";
        EXPECT_EQ(readFile(scratch.path(name + ".pdb")), "the database of an earlier run");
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

TEST(Dialogue, StandardOutputLost) {
    if (onWindows) {
        GTEST_SKIP() << "no /dev/full or closed pipe here";
    }
    // A full disk, or a pipe closed early ("orvmodel *.cof | head -n 3"):
    // each database file is whole and in place before its closing messages
    // are lost, so it stays; the error says so once, and the files that
    // follow are still converted.
    const std::string lost = "Error: could not write to standard output; a.pdb was written, "
                             "but its messages were lost\n";
    struct Case {
        const char *what;
        std::vector<std::string> args;
        std::string err;
        std::vector<std::string> written;
    } cases[] = {
        {"the dialogue", {}, lost, {"a"}},
        {"three files", {"a.cof", "b.cof", "c.cof"}, lost, {"a", "b", "c"}},
        {"--version", {"--version"}, "Error: could not write to standard output\n", {}},
        {"--help", {"--help"}, "Error: could not write to standard output\n", {}},
    };
    for (bool closedPipe : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (closedPipe ? ", a closed pipe" : ", /dev/full"));
            Scratch scratch;
            for (const char *name : {"a", "b", "c"}) {
                writeFile(scratch.path(name + std::string(".cof")), simpleModel);
            }
            writeFile(scratch.io + "/stdin", "a\n");
            Launch launch;
            launch.inPath = scratch.io + "/stdin";
            launch.args = c.args;
            launch.outputClosed = closedPipe;
            Outcome run = {"", "", -1, static_cast<long long>(time(nullptr)), 0, -1};
            ASSERT_TRUE(runProcess(programPath, scratch.dir, launch, "/dev/full",
                                   scratch.io + "/err", &run.status, &run.inputTaken));
            run.endTime = static_cast<long long>(time(nullptr));
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(readFile(scratch.io + "/err"), c.err);
            std::set<std::string> expected = {"a.cof", "b.cof", "c.cof"};
            for (const std::string &name : c.written) {
                expected.insert(name + ".pdb");
                EXPECT_EQ(checkDatabase(readFile(scratch.path(name + ".pdb")), name, run),
                          simpleRecord);
            }
            EXPECT_EQ(entriesBelow(scratch.dir), expected);
        }
    }
}

const std::string usageStart =
    "Usage: orvmodel\n"
    "       orvmodel [--] FILE...\n"
    "       orvmodel --info [--] FILE.pdb...\n"
    "       orvmodel --field LAT,LON[,HEIGHT] [--date DATE] [--] FILE...\n"
    "       orvmodel --field - [--date DATE] [--] FILE\n";

TEST(CommandLine, ModelFilesNamed) {
    std::string longPath;
    while (longPath.size() < 4090) {
        longPath += "d/";
    }
    longPath += "ab.cof";
    // Five folders of 50 characters: past the 260 of Windows' own limit.
    std::vector<Entry> deepFolders;
    std::string deep;
    for (char c : {'a', 'b', 'c', 'd', 'e'}) {
        deep += (deep.empty() ? "" : "/") + std::string(50, c);
        deepFolders.push_back(dir(deep));
    }
    std::vector<Entry> deepSetup = deepFolders;
    deepSetup.push_back(file(deep + "/WMM.COF", wmmModel));
    const std::string cyrillic = "\xD0\x97\xD0\xB0\xD0\xB3\xD1\x80\xD1\x83\xD0\xB7\xD0\xBA\xD0\xB8";
    const ArgCase cases[] = {
        {"a folder named in Cyrillic",
         {dir(cyrillic), file(cyrillic + "/WMM.COF", wmmModel)},
         {cyrillic + "/WMM.COF"},
         title + closing("WMM", cyrillic + "/WMM.pdb"),
         "",
         0,
         {{cyrillic + "/WMM.pdb", "WMM", wmmRecord}}},
        {"names with spaces",
         {dir("my models"), file("my models/new WMM.COF", wmmModel)},
         {"my models/new WMM.COF"},
         title + closing("new WMM", "my models/new WMM.pdb"),
         "",
         0,
         {{"my models/new WMM.pdb", "new WMM", wmmRecord}}},
        {"a path of more than 260 characters",
         deepSetup,
         {deep + "/WMM.COF"},
         title + closing("WMM", deep + "/WMM.pdb"),
         "",
         0,
         {{deep + "/WMM.pdb", "WMM", wmmRecord}}},
        {"a wildcard names the plain files it matches, in the listing's order",
         {file("WMM.COF", wmmModel),
          file("b.Cof", simpleModel),
          file("a.cof", simpleModel),
          file("x.txt", simpleModel),
          dir("d.cof"),
          {Entry::attributes, "h.cof", "", 0x02}},
         {"*.COF"},
         title + closing("a", "a.pdb") + closing("b", "b.pdb") + closing("WMM", "WMM.pdb"),
         "",
         0,
         {{"a.pdb", "a", simpleRecord},
          {"b.pdb", "b", simpleRecord},
          {"WMM.pdb", "WMM", wmmRecord},
          {"h.pdb", nullptr, ""},
          {"d.pdb", nullptr, ""}},
         windowsOnly},
        {"a wildcard in a folder, and one that matches nothing",
         {dir("sub"), file("sub/WMM.COF", wmmModel), file("a.cof", simpleModel),
          file("M\xC3\xBCller.cof", "")},
         {"*.xyz", "sub\\w?m.cof", "M?ller.cof", "a.cof"},
         title + closing("WMM", "sub\\WMM.pdb") + closing("a", "a.pdb"),
         "Error: could not find *.xyz\nError: M\xC3\xBCller.cof is empty\n",
         1,
         {{"sub/WMM.pdb", "WMM", wmmRecord}, {"a.pdb", "a", simpleRecord}},
         windowsOnly},
        {"a '?' stands for no character before a '.' or at the end, as dir matches",
         {file("WMM.COF", wmmModel), file("WMM1.COF", simpleModel), file("WMM12.COF", simpleModel),
          file("WMM.X.COF", simpleModel), file("ab.co", simpleModel)},
         {"WMM?.COF", "ab.co?"},
         title + closing("WMM", "WMM.pdb") + closing("WMM1", "WMM1.pdb") + closing("ab", "ab.pdb"),
         "",
         0,
         {{"WMM.pdb", "WMM", wmmRecord},
          {"WMM1.pdb", "WMM1", simpleRecord},
          {"ab.pdb", "ab", simpleRecord},
          {"WMM12.pdb", nullptr, ""}},
         windowsOnly},
        {"a stream inside a model file is refused, with a drive or without",
         {file("WMM.COF", wmmModel)},
         {"WMM.COF:stream", "C:WMM:x", "\\\\?\\C:\\WMM.COF:x"},
         title,
         "Error: WMM.COF:stream holds a ':' past its drive, which names a stream inside a file\n"
         "Error: C:WMM:x holds a ':' past its drive, which names a stream inside a file\n"
         "Error: \\\\?\\C:\\WMM.COF:x holds a ':' past its drive, which names a stream inside a "
         "file\n",
         1,
         {{"WMM.COF", nullptr, wmmModel, true}, {"WMM.pdb", nullptr, ""}},
         windowsOnly},
        {"the shell expands wildcards: the program takes a name as it is",
         {file("WMM.COF", wmmModel)},
         {"*.COF"},
         title,
         "Error: could not find *.COF\n",
         1,
         {{"WMM.pdb", nullptr, ""}},
         posixOnly},
        {"devices are not read",
         {dir("sub")},
         {"aux", "sub/nul.txt", "lpt1.cof"},
         title,
         "Error: could not find aux.cof\nError: could not find sub/nul.txt\n"
         "Error: could not find lpt1.cof\n",
         1,
         {},
         windowsOnly},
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
        {"a -- after the first is a model file",
         {file("a.cof", simpleModel)},
         {"--", "a.cof", "--"},
         title + closing("a", "a.pdb"),
         "Error: could not find --.cof\n",
         1,
         {{"a.pdb", "a", simpleRecord}}},
        {"a model name of 15 characters",
         {file("abcdefghijklmno.cof", simpleModel)},
         {"abcdefghijklmno.cof"},
         title + closing("abcdefghijklmno", "abcdefghijklmno.pdb"),
         "",
         0,
         {{"abcdefghijklmno.pdb", "abcdefghijklmno", simpleRecord}}},
        {"an empty model name",
         {file(".cof", simpleModel), file("a.cof", simpleModel)},
         {".cof", "a"},
         title + closing("a", "a.pdb"),
         "Error: the model name of .cof is empty\n",
         1,
         {{".pdb", nullptr, ""}, {"a.pdb", "a", simpleRecord}}},
        {"a model name in the handheld's character set",
         {file("M\xc3\xbcller.cof", simpleModel)},
         {"M\xc3\xbcller.cof"},
         title + closing("M\xc3\xbcller", "M\xc3\xbcller.pdb"),
         "",
         0,
         {{"M\xc3\xbcller.pdb", "M\xfcller", simpleRecord}}},
        {"model names with characters that Windows-1252 lacks",
         {file("\xd0\x9a\xd0\xb0\xd1\x80\xd1\x82\xd0\xb0.cof", simpleModel),
          file("\xe8\xa1\xa8\xe7\xa4\xba.cof", simpleModel), file("a.cof", simpleModel)},
         {"\xd0\x9a\xd0\xb0\xd1\x80\xd1\x82\xd0\xb0.cof", "\xe8\xa1\xa8\xe7\xa4\xba.cof", "a.cof"},
         title + closing("a", "a.pdb"),
         "Error: the model name \xd0\x9a\xd0\xb0\xd1\x80\xd1\x82\xd0\xb0 has a character outside "
         "Windows-1252, the handheld's character set (U+041A); rename the file\n"
         "Error: the model name \xe8\xa1\xa8\xe7\xa4\xba has a character outside Windows-1252, the "
         "handheld's character set (U+8868); rename the file\n",
         1,
         {{"\xd0\x9a\xd0\xb0\xd1\x80\xd1\x82\xd0\xb0.pdb", nullptr, ""},
          {"\xe8\xa1\xa8\xe7\xa4\xba.pdb", nullptr, ""},
          {"a.pdb", "a", simpleRecord}}},
        {"two files with one model name",
         {file("WMM.2025.COF", wmmModel), file("WMM.2020.COF", simpleModel)},
         {"WMM.2025.COF", "WMM.2020.COF"},
         title + closing("WMM", "WMM.pdb"),
         "Error: WMM.2020.COF would replace WMM.pdb, written from WMM.2025.COF in this run\n",
         1,
         {{"WMM.pdb", "WMM", wmmRecord}}},
        {"two files with one database file by another path",
         {file("WMM.2025.COF", wmmModel), file("WMM.2020.COF", simpleModel)},
         {"WMM.2025.COF", "./WMM.2020.COF"},
         title + closing("WMM", "WMM.pdb"),
         "Error: ./WMM.2020.COF would replace ./WMM.pdb, written from WMM.2025.COF in this run\n",
         1,
         {{"WMM.pdb", "WMM", wmmRecord}}},
        {"a model name holding a line end",
         {file("x\ny.cof", simpleModel)},
         {"x\ny.cof"},
         title,
         "Error: the model name x?y holds a control character\n",
         1,
         {{"x\ny.pdb", nullptr, ""}},
         posixOnly},
        // A path in a message shows control characters and bytes outside
        // UTF-8 as '?', as the listing does: a file name cannot clear the
        // screen, recolour it or fake a line of the program's own.
        {"paths holding escape sequences are shown with '?' in every message",
         {file("w.\x1b[2J.cof", "2025.0 M\n 1 0 1.5 0 0\n 1 1 2.5 0 0 0\n9\n"),
          dir("d\x1b]0;t\x07"),
          file("d\x1b]0;t\x07/v.cof", "2025.0 M\n 1 0 1.5 0 0 0\n 1 1 2.5 0 0 0\n"),
          file("e.\x1b[31m\xff.cof", "")},
         {"w.\x1b[2J.cof", "d\x1b]0;t\x07/v.cof", "e.\x1b[31m\xff.cof", "n.\x1b[1A\xc2\x9b.cof"},
         title + closing("w", "w.pdb") + closing("v", "d?]0;t?/v.pdb"),
         "Warning: w.?[2J.cof line 2: the line holds 5 fields, not 6\n"
         "Warning: d?]0;t?/v.cof has no terminator line\n"
         "Error: e.?[31m?.cof is empty\n"
         "Error: could not find n.?[1A?.cof\n",
         1,
         {{"w.pdb", "w", "2025.0 M 1 0 1.5 0 0  1 1 2.5 0 0 0 9\n"},
          {"d\x1b]0;t\x07/v.pdb", "v", "2025.0 M 1 0 1.5 0 0 0  1 1 2.5 0 0 0 "},
          {"e.pdb", nullptr, ""}},
         posixOnly},
        {"paths holding line ends cannot fake a line of their own",
         {file("x.\nError: y.cof", ""), dir("f\n"), file("f\n/z.cof", simpleModel)},
         {"x.\nError: y.cof", "f\n/z.cof", "f\n/..\nq.cof", "a.\r\n.cof"},
         title + closing("z", "f?/z.pdb"),
         "Error: x.?Error: y.cof is empty\n"
         "Error: could not find f?/..?q.cof\n"
         "Error: could not find a.??.cof\n",
         1,
         {{"x.pdb", nullptr, ""}, {"f\n/z.pdb", "z", simpleRecord}},
         posixOnly},
        {"a database file that is a link to another model file of the run",
         {file("x.cof", simpleModel), file("y.cof", wmmModel), {Entry::symlink, "x.pdb", "y.cof"}},
         {"x.cof", "y.cof"},
         title + closing("y", "y.pdb"),
         "Error: the database file x.pdb would overwrite the model file y.cof\n",
         1,
         {{"y.cof", nullptr, wmmModel, true}, {"y.pdb", "y", wmmRecord}},
         posixOnly},
        {"a database file that is a link to a model file named in another letter case",
         {file("a.cof", simpleModel), file("b.cof", wmmModel), {Entry::symlink, "b.pdb", "a.cof"}},
         {"A", "b.cof"},
         title + closing("A", "A.pdb"),
         "Error: the database file b.pdb would overwrite the model file A.cof\n",
         1,
         {{"a.cof", nullptr, simpleModel, true}, {"A.pdb", "A", simpleRecord}},
         posixOnly},
        {"a model file named in another letter case after the one whose database file links to it",
         {file("a.cof", simpleModel), file("b.cof", wmmModel), {Entry::symlink, "b.pdb", "a.cof"}},
         {"b.cof", "A"},
         title + closing("A", "A.pdb"),
         "Error: the database file b.pdb would overwrite the model file A.cof\n",
         1,
         {{"a.cof", nullptr, simpleModel, true}, {"A.pdb", "A", simpleRecord}},
         posixOnly},
        {"a model file named in another letter case is the database file of another",
         {file("b.cof", wmmModel), file("b.pdb", simpleModel)},
         {"b.cof", "B.PDB"},
         title,
         "Error: the database file b.pdb would overwrite the model file B.PDB\n"
         "Error: the database file B.pdb would overwrite the model file\n",
         1,
         {{"b.pdb", nullptr, simpleModel, true}},
         windowsOnly},
        // Wine makes M_LL~XLA.COF and M_LL~P50.PDB the short names of M\xC3\xBCller.cof
        // and M\xC3\xBCller.pdb.
        {"a short name names the database after the long name",
         {file("M\xC3\xBCller.cof", simpleModel)},
         {"M_LL~XLA.COF"},
         title + closing("M\xC3\xBCller", "M\xC3\xBCller.pdb"),
         "",
         0,
         {{"M\xC3\xBCller.pdb", "M\xFCller", simpleRecord}},
         windowsOnly},
        {"a model file named by its short name is the database file of another",
         {file("M\xC3\xBCller.cof", wmmModel), file("M\xC3\xBCller.pdb", simpleModel)},
         {"M\xC3\xBCller.cof", "M_LL~P50.PDB"},
         title,
         "Error: the database file M\xC3\xBCller.pdb would overwrite the model file M_LL~P50.PDB\n"
         "Error: the database file M\xC3\xBCller.pdb would overwrite the model file\n",
         1,
         {{"M\xC3\xBCller.pdb", nullptr, simpleModel, true}},
         windowsOnly},
        {"a database file whose links loop",
         {file("m.cof", simpleModel), {Entry::symlink, "m.pdb", "m.pdb"}},
         {"m.cof"},
         title,
         "Error: could not create m.pdb: its symbolic links loop or run too deep\n",
         1,
         {},
         posixOnly},
        {"a database file that is a link to its own model file",
         {file("WMM.cof", wmmModel), {Entry::symlink, "WMM.pdb", "WMM.cof"}},
         {"WMM.cof"},
         title,
         "Error: the database file WMM.pdb would overwrite the model file\n",
         1,
         {{"WMM.cof", nullptr, wmmModel, true}},
         posixOnly},
        {"a database file that is a link to one written before in the run",
         {file("WMM.cof", wmmModel),
          file("other.cof", simpleModel),
          {Entry::symlink, "other.pdb", "WMM.pdb"}},
         {"WMM.cof", "other.cof"},
         title + closing("WMM", "WMM.pdb"),
         "Error: other.cof would replace other.pdb, written from WMM.cof in this run\n",
         1,
         {{"WMM.pdb", "WMM", wmmRecord}},
         posixOnly},
        {"one model name after a file that was not written",
         {file("WMM.2025.COF", ""), file("WMM.2020.COF", simpleModel)},
         {"WMM.2025.COF", "WMM.2020.COF"},
         title + closing("WMM", "WMM.pdb"),
         "Error: WMM.2025.COF is empty\n",
         1,
         {{"WMM.pdb", "WMM", simpleRecord}}},
        {"model names in two letter cases: two database files where case tells files apart",
         {file("WMM.COF", wmmModel)},
         {"wmm", "WMM.COF"},
         title + closing("wmm", "wmm.pdb") + closing("WMM", "WMM.pdb"),
         "",
         0,
         {{"wmm.pdb", "wmm", wmmRecord}, {"WMM.pdb", "WMM", wmmRecord}},
         posixOnly},
        {"model names in two letter cases: one database file where case does not",
         {file("WMM.COF", wmmModel)},
         {"wmm", "WMM.COF"},
         title + closing("wmm", "wmm.pdb"),
         "Error: WMM.COF would replace WMM.pdb, written from wmm.cof in this run\n",
         1,
         {{"wmm.pdb", "wmm", wmmRecord}},
         windowsOnly},
        {"an argument of 4,096 characters",
         {},
         {longPath},
         title,
         "Error: the path " + longPath + " is longer than 4074 characters\n",
         1,
         {}},
        {"the database file would be the model file itself",
         {file("WMM.pdb", wmmModel)},
         {"WMM.pdb"},
         title,
         "Error: the database file WMM.pdb would overwrite the model file\n",
         1,
         {{"WMM.pdb", nullptr, wmmModel, true}}},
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
        {"a value for an option that takes none converts nothing",
         {file("a.cof", simpleModel)},
         {"a.cof", "--info=a.cof"},
         "",
         "Error: option --info takes no value\n" + tryHelp,
         2,
         {{"a.pdb", nullptr, ""}}},
        {"an unknown option is shown as names are",
         {},
         {"-\x1b[2J"},
         "",
         "Error: unknown option -?[2J\n" + tryHelp,
         2,
         {}},
        {"an unknown option before --help decides the run: no help",
         {file("a.cof", simpleModel)},
         {"--bogus", "--help", "a.cof"},
         "",
         "Error: unknown option --bogus\n" + tryHelp,
         2,
         {{"a.pdb", nullptr, ""}}},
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
        time_t t = static_cast<time_t>(static_cast<long long>(readBigEndian(db, 36 + 4 * i)) -
                                       handheldEpoch);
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
    writeFile(scratch.path("abc.cof"), workedModel());
    Launch write;
    write.args = {"WMM.COF", "crlf.COF", "abc.cof"};
    ASSERT_EQ(runProgram(scratch, "", write).status, 0);
    const std::string wmm = readFile(scratch.path("WMM.pdb"));
    const std::string crlf = readFile(scratch.path("crlf.pdb"));
    const std::string worked = readFile(scratch.path("abc.pdb"));
    ASSERT_EQ(wmm.substr(wmm.size() < 88 ? 0 : 88), wmmRecord);
    ASSERT_EQ(crlf.substr(crlf.size() < 88 ? 0 : 88), wmmRecord);
    ASSERT_EQ(worked.substr(worked.size() < 88 ? 0 : 88), workedRecord());
    const std::string wmmCoefficients = "5 sets of six fields, degrees 1 to 2, in order";
    const std::string wmmReport =
        infoReport("WMM.pdb", wmm, "WMM",
                   "WMM-TEST, epoch 2025.0\n  valid           2025.0 to 2030.0", wmmCoefficients);
    const std::string crlfReport =
        infoReport("crlf.pdb", crlf, "crlf",
                   "WMM-TEST, epoch 2025.0\n  valid           2025.0 to 2030.0", wmmCoefficients);
    const std::string workedReport =
        infoReport("abc.pdb", worked, "abc", "MODEL-X, epoch 10.5\n  valid           10.5 to 15.5",
                   "3 sets of six fields, degrees 1 to 10, out of order");
    const std::string workedWarnings =
        "Warning: abc.pdb: coefficient set 3: degree 10, order 0 where degree 2, order 0 belongs\n"
        "Warning: abc.pdb: coefficient set 3: the terminator comes after degree 10, order 0; "
        "degree 10 runs to order 10\n";

    // Files of the program: each in turn, a blank line between; nothing is
    // written and standard input is not read.
    std::set<std::string> before = entriesBelow(scratch.dir);
    Launch info;
    info.args = {"--info", "WMM.pdb", "crlf.pdb", "abc.pdb"};
    Outcome run = runProgram(scratch, "typed\n", info);
    EXPECT_EQ(run.out, wmmReport + "\n" + crlfReport + "\n" + workedReport);
    EXPECT_EQ(run.err, workedWarnings);
    EXPECT_EQ(run.status, 1);
    if (run.inputTaken >= 0) {
        EXPECT_EQ(run.inputTaken, 0) << "standard input was read";
    }
    EXPECT_EQ(entriesBelow(scratch.dir), before);
    EXPECT_EQ(readFile(scratch.path("WMM.pdb")), wmm);

    // Files that are no database file: one error line each, and the others
    // are still read. A file is found as a model file is; the blank line
    // between reports follows the last one shown; one file at fault makes
    // the status 1 wherever it stands.
    std::string pastTheEnd = wmm;
    pastTheEnd[80] = '\x7F'; // the record's offset, far past the end
    std::string listOfMany = wmm.substr(0, 76) + "\xFF\xFF" + std::string(22, ' ');
    writeFile(scratch.path("empty.pdb"), "");
    writeFile(scratch.path("h50.pdb"), wmm.substr(0, 50));
    writeFile(scratch.path("past.pdb"), pastTheEnd);
    writeFile(scratch.path("many.pdb"), listOfMany);
    ASSERT_TRUE(fs::create_directory(scratch.path("sub")));
    if (!onWindows) {
        writeFile(scratch.path("Two.pdb"), wmm);
        writeFile(scratch.path("TWO.pdb"), wmm);
        writeFile(scratch.path("a\x1b[2J.pdb"), worked);
        writeFile(scratch.path("fake\n  version.pdb"), "");
    }
    struct Row {
        const char *what;
        std::vector<std::string> args;
        std::string out;
        std::string err;
        int status;
        Where where = everywhere;
    };
    const Row rows[] = {
        {"the short option", {"-i", "WMM.pdb"}, wmmReport, "", 0},
        {"files of every fault",
         {"--info", "empty.pdb", "h50.pdb", "WMM.COF", "past.pdb", "many.pdb", "sub", "WMM.pdb",
          "none.pdb"},
         wmmReport,
         "Error: empty.pdb is empty: not a Palm database file\n"
         "Error: h50.pdb is cut short: it ends inside the database header (50 of 78 bytes)\n"
         "Error: WMM.COF is not a Palm database file\n"
         "Error: past.pdb: the record list points outside the file\n"
         "Error: many.pdb: the record list runs past the end of the file\n"
         "Error: could not read sub\n"
         "Error: could not read none.pdb\n",
         1},
        {"a name found without regard to letter case",
         {"--info", "wmm.PDB"},
         infoReport("wmm.PDB", wmm, "WMM",
                    "WMM-TEST, epoch 2025.0\n  valid           2025.0 to 2030.0", wmmCoefficients),
         "",
         0},
        {"a name that matches several files in other letter cases",
         {"--info", "two.pdb", "WMM.pdb"},
         wmmReport,
         "Error: two.pdb matches more than one file: TWO.pdb, Two.pdb\n",
         1,
         posixOnly},
        {"a missing file between two: the blank line stays",
         {"--info", "WMM.pdb", "none.pdb", "crlf.pdb"},
         wmmReport + "\n" + crlfReport,
         "Error: could not read none.pdb\n",
         1},
        {"a file at fault before a sound one",
         {"--info", "abc.pdb", "WMM.pdb"},
         workedReport + "\n" + wmmReport,
         workedWarnings,
         1},
        {"a file no database before a sound one",
         {"--info", "empty.pdb", "WMM.pdb"},
         wmmReport,
         "Error: empty.pdb is empty: not a Palm database file\n",
         1},
        // Paths shown as the listing shows names: an escape sequence or a
        // line end in a file's name cannot clear the screen or fake a line
        // of the report.
        {"names holding an escape sequence or a line end",
         {"--info", "a\x1b[2J.pdb", "fake\n  version.pdb", "none\x1b[1A\xff.pdb"},
         infoReport("a?[2J.pdb", worked, "abc",
                    "MODEL-X, epoch 10.5\n  valid           10.5 to 15.5",
                    "3 sets of six fields, degrees 1 to 10, out of order"),
         "Warning: a?[2J.pdb: coefficient set 3: degree 10, order 0 where degree 2, order 0 "
         "belongs\n"
         "Warning: a?[2J.pdb: coefficient set 3: the terminator comes after degree 10, order 0; "
         "degree 10 runs to order 10\n"
         "Error: fake?  version.pdb is empty: not a Palm database file\n"
         "Error: could not read none?[1A?.pdb\n",
         1,
         posixOnly},
        // Options: -- ends them; a run without a file is a usage error.
        {"a file after --", {"--info", "--", "-x.pdb"}, "", "Error: could not read -x.pdb\n", 1},
        {"no file",
         {"--info"},
         "",
         "Error: --info needs a database file\nTry 'orvmodel --help'.\n",
         2},
    };
    before = entriesBelow(scratch.dir);
    for (const Row &row : rows) {
        if (!runsHere(row.where)) {
            continue;
        }
        SCOPED_TRACE(row.what);
        info.args = row.args;
        run = runProgram(scratch, "", info);
        EXPECT_EQ(run.out, row.out);
        EXPECT_EQ(run.err, row.err);
        EXPECT_EQ(run.status, row.status);
        EXPECT_EQ(entriesBelow(scratch.dir), before);
    }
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

// A folder of a short name at the top of the file system (on Windows, of
// the temporary folder's drive), so that paths in it fit in the 19
// characters of the dialogue's own rules; removed with all it holds.
struct TopFolder {
    std::string path; // with a folder separator at its end
    TopFolder() {
        fs::path top = onWindows ? fs::temp_directory_path().root_path() : fs::path("/tmp/");
        std::random_device seed;
        std::error_code error;
        for (int attempt = 0; attempt < 100 && path.empty(); attempt++) {
            std::string name = "o";
            for (unsigned bits = seed(), i = 0; i < 4; i++, bits /= 36) {
                name += "0123456789abcdefghijklmnopqrstuvwxyz"[bits % 36];
            }
            if (fs::create_directory(top / name, error)) {
                path = utf8((top / name).u8string()) + (onWindows ? "\\" : "/");
            }
        }
        if (path.empty()) {
            ADD_FAILURE() << "could not make a folder in " << top.string();
        }
    }
    ~TopFolder() {
        if (!path.empty() && !removeTree(path.substr(0, path.size() - 1))) {
            ADD_FAILURE() << "could not remove " << path;
        }
    }
};

TEST(Dialogue, PathDraggedIntoTheWindow) {
    // A file dragged into the window types its full path: in double quotes
    // where it holds a space (Windows), in single quotes or with backslashes
    // before its spaces (terminals on Linux and macOS), perhaps with a space
    // after it, or as it is. It is taken as a file named on the command line
    // would be, however short: the '.' in a folder's name does not end the
    // model name, and the database file is written beside the model file.
    Scratch scratch;
    ASSERT_TRUE(fs::create_directory(scratch.path("j. doe")));
    writeFile(scratch.path("j. doe/WMM.COF"), wmmModel);
    const std::string sep = onWindows ? "\\" : "/";
    std::string folder = fs::absolute(scratch.path("j. doe")).make_preferred().string() + sep;
    std::string escaped = folder;
    escaped.replace(escaped.find(". "), 2, ".\\ ");
    TopFolder top;
    ASSERT_FALSE(top.path.empty());
    ASSERT_TRUE(fs::create_directory(top.path + "v1.2"));
    writeFile(top.path + "v1.2/W.COF", simpleModel);
    std::string slashed = top.path;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    writeFile(top.path + "my w.cof", simpleModel);
    struct Row {
        std::string typed;
        std::string model; // the model file's path, up to its name's first '.', in full
        std::string name;
        Where where;
    } rows[] = {
        {"\"" + folder + "WMM.COF\"", folder + "WMM", "WMM", everywhere},
        {" \"" + folder + "WMM.COF\" \r", folder + "WMM", "WMM", everywhere},
        {folder + "WMM.COF", folder + "WMM", "WMM", everywhere},
        {"'" + folder + "WMM.COF' ", folder + "WMM", "WMM", posixOnly},
        {escaped + "WMM.COF ", folder + "WMM", "WMM", posixOnly},
        // Short paths: the dialogue's rules would write v1.pdb beside v1.2.
        {top.path + "v1.2" + sep + "W", top.path + "v1.2" + sep + "W", "W", everywhere},
        {top.path + "v1.2" + sep + "W ", top.path + "v1.2" + sep + "W", "W", everywhere},
        {"~/v1.2/W", top.path + "v1.2/W", "W", posixOnly},
        {"~/my\\ w", top.path + "my w", "my w", posixOnly},
        {slashed + "v1.2/W", slashed + "v1.2/W", "W", windowsOnly},
        {"\\\\?\\" + top.path + "v1.2\\W", "\\\\?\\" + top.path + "v1.2\\W", "W", windowsOnly},
    };
    std::set<std::string> before = entriesBelow(scratch.dir);
    std::set<std::string> topBefore = entriesBelow(top.path);
    for (const Row &row : rows) {
        if (!runsHere(row.where)) {
            continue;
        }
        SCOPED_TRACE(row.typed);
        if (row.model.find("j. doe") == std::string::npos) {
            ASSERT_LE(row.typed.size(), 19u) << "the dialogue's rules would not apply";
        }
        Launch launch;
        launch.home = top.path.substr(0, top.path.size() - 1);
        Outcome run = runProgram(scratch, row.typed + "\n", launch);
        EXPECT_EQ(run.out, banner + noFiles + prompt + closing(row.name, row.model + ".pdb"));
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 0);
        // The file on the disk, read through the tests' own full paths.
        std::string db = row.model + ".pdb";
        if (db.compare(0, 4, "\\\\?\\") == 0) {
            db.erase(0, 4);
        }
        EXPECT_EQ(checkDatabase(readFile(db), row.name, run),
                  row.name == "WMM" ? wmmRecord : simpleRecord);
        EXPECT_TRUE(fs::remove(fsPath(db)));
        EXPECT_EQ(entriesBelow(scratch.dir), before) << "a file was written elsewhere";
        EXPECT_EQ(entriesBelow(top.path), topBefore) << "a file was written elsewhere";
    }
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

TEST(CommandLine, PermissionsOfTheUser) {
    // Run as the user nobody where the tests run as root, where every
    // permission check passes; else as the user itself. Each names m.cof;
    // one that fails prints its error alone.
    auto row = [](const char *what, std::vector<Entry> setup, const std::string &err,
                  std::vector<Expected> after) {
        ArgCase c = {what,
                     std::move(setup),
                     {"m.cof"},
                     err.empty() ? title + closing("m", "m.pdb") : title,
                     err,
                     err.empty() ? 0 : 1,
                     std::move(after),
                     posixOnly,
                     true};
        return c;
    };
    const Entry model = file("m.cof", simpleModel);
    const Entry readable = modeOf("m.cof", 0644);
    const Entry earlier = file("m.pdb", "an earlier database");
    const Expected kept = {"m.pdb", nullptr, "an earlier database", true};
    const std::string refused = "Error: could not create m.pdb: permission denied for its folder; "
                                "copy the model file to a folder you may write to and convert it "
                                "there\n";
    const ArgCase cases[] = {
        row("a database file that may not be written is refused",
            {model, readable, earlier, modeOf("m.pdb", 0444), modeOf(".", 0777)},
            "Error: could not create m.pdb: " + readOnly + "\n", {kept}),
        row("a folder that may not be written refuses a new database file",
            {model, readable, modeOf(".", 0555)}, refused, {{"m.pdb", nullptr, ""}}),
        row("a folder that may not be written refuses one even where the old one may be written",
            {model, readable, earlier, modeOf("m.pdb", 0666), modeOf(".", 0555)}, refused, {kept}),
        row("a model file that may not be read is there: not found is not said",
            {model, modeOf("m.cof", 0), modeOf(".", 0777)},
            "Error: could not open m.cof: permission denied\n", {{"m.pdb", nullptr, ""}}),
        row("where everything may be written, the database file is",
            {model, readable, earlier, modeOf("m.pdb", 0666), modeOf(".", 0777)}, "",
            {{"m.pdb", "m", simpleRecord}}),
        row("a folder that may be written but not read: replaced, though not flushed",
            {model, readable, earlier, modeOf("m.pdb", 0666), modeOf(".", 0333)}, "",
            {{"m.pdb", "m", simpleRecord}}),
    };
    for (const ArgCase &c : cases) {
        runArgCase(c);
    }
}

TEST(CommandLine, ReplacedFileKeepsItsPermissions) {
    if (onWindows) {
        GTEST_SKIP() << "no permission bits here";
    }
    // The mode of the file replaced; its group where the user may set it
    // (root may set any; nobody no group but its own, which is no failure).
    struct Row {
        const char *what;
        unsigned mode;
        long group; // -1: as the file is made
        bool unprivileged;
        bool groupKept;
    };
    const Row rows[] = {
        {"0600 stays 0600", 0600, -1, false, true},
        {"0640 of another group stays so", 0640, 4242, false, true},
        {"nobody keeps the mode but not a group it is no member of", 0660, 4242, true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        if (row.group >= 0 && !runningAsRoot()) {
            continue; // only root gives a file any group
        }
        Scratch scratch;
        writeFile(scratch.path("m.cof"), simpleModel);
        writeFile(scratch.path("m.pdb"), "an earlier database");
        fs::permissions(scratch.path("m.pdb"), static_cast<fs::perms>(row.mode));
        fs::permissions(scratch.path("m.cof"), static_cast<fs::perms>(0644));
        fs::permissions(scratch.dir, fs::perms::all);
        if (row.group >= 0) {
            ASSERT_TRUE(setOwner(scratch.path("m.pdb"), row.unprivileged ? 65534 : -1, row.group));
        }
        long uid = -1;
        long gid = -1;
        ASSERT_TRUE(getOwner(scratch.path("m.pdb"), &uid, &gid));
        Launch launch;
        launch.args = {"m.cof"};
        launch.unprivileged = row.unprivileged;
        Outcome run = runProgram(scratch, "", launch);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(checkDatabase(readFile(scratch.path("m.pdb")), "m", run), simpleRecord);
        EXPECT_EQ(static_cast<unsigned>(fs::status(scratch.path("m.pdb")).permissions()), row.mode);
        long newUid = -1;
        long newGid = -1;
        ASSERT_TRUE(getOwner(scratch.path("m.pdb"), &newUid, &newGid));
        EXPECT_EQ(newUid, uid);
        if (row.groupKept) {
            EXPECT_EQ(newGid, gid);
        } else {
            EXPECT_NE(newGid, gid);
        }
    }
}

TEST(CommandLine, ReplacedFileKeepsItsAttributes) {
    if (!onWindows) {
        GTEST_SKIP() << "no file attributes here";
    }
    // A hidden or a system database file stays one; a plain one stays plain.
    const unsigned hidden = 0x02;
    const unsigned system = 0x04;
    for (unsigned attributes : {hidden, system, hidden | system, 0x80u}) {
        SCOPED_TRACE("attributes " + std::to_string(attributes));
        Scratch scratch;
        writeFile(scratch.path("m.cof"), simpleModel);
        makeEntry(scratch.path("m.pdb"), {Entry::attributes, "m.pdb", "earlier", attributes});
        Launch launch;
        launch.args = {"m.cof"};
        Outcome run = runProgram(scratch, "", launch);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(checkDatabase(readFile(scratch.path("m.pdb")), "m", run), simpleRecord);
        unsigned now = 0;
        ASSERT_TRUE(getAttributes(scratch.path("m.pdb"), &now));
        EXPECT_EQ(now & (hidden | system), attributes & (hidden | system));
    }
}

TEST(CommandLine, DatabaseFileThatIsNoRegularFile) {
    if (onWindows) {
        GTEST_SKIP() << "no FIFOs, sockets or links here";
    }
    // As root a device of the scratch folder's own stands for /dev/null,
    // which the fault would replace.
    const bool ownDevice = runningAsRoot();
    const std::string device = ownDevice ? "null" : "/dev/null";
    struct Row {
        const char *what;
        std::vector<Entry> setup;
        bool stdoutToDevice; // standard output the device, not a file
    };
    const Row rows[] = {
        {"a FIFO", {{Entry::fifo, "m.pdb", ""}}, false},
        {"a link to a FIFO", {{Entry::fifo, "f", ""}, {Entry::symlink, "m.pdb", "f"}}, false},
        {"a link to a socket", {{Entry::socket, "s", ""}, {Entry::symlink, "m.pdb", "s"}}, false},
        {"a link to a device", {{Entry::symlink, "m.pdb", device}}, false},
        {"a link to standard output, a device", {{Entry::symlink, "m.pdb", "/dev/stdout"}}, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Scratch scratch;
        writeFile(scratch.path("m.cof"), simpleModel);
        if (ownDevice) {
            ASSERT_TRUE(makeNullDevice(scratch.path("null")));
        }
        makeEntries(scratch, row.setup);
        std::map<std::string, fs::file_type> before = typesBelow(scratch.dir);
        std::string outPath = scratch.io + "/stdout";
        if (row.stdoutToDevice) {
            outPath = ownDevice ? scratch.io + "/null" : "/dev/null";
            if (ownDevice) {
                ASSERT_TRUE(makeNullDevice(outPath));
            }
        }
        Launch launch;
        launch.args = {"m.cof"};
        Running running;
        int status = -1;
        int endSignal = -1;
        long long taken = -1;
        ASSERT_TRUE(startProcess(programPath, scratch.dir, launch, outPath, scratch.io + "/stderr",
                                 &running));
        ASSERT_TRUE(waitProcess(&running, &status, &endSignal, &taken));
        EXPECT_EQ(readFile(scratch.io + "/stderr"),
                  "Error: the database file m.pdb is not a regular file\n");
        EXPECT_EQ(status, 1);
        EXPECT_EQ(typesBelow(scratch.dir), before) << "an entry was made or replaced";
        if (!row.stdoutToDevice) {
            EXPECT_EQ(readFile(outPath), title);
        }
        EXPECT_EQ(fs::symlink_status(outPath).type(),
                  row.stdoutToDevice ? fs::file_type::character : fs::file_type::regular);
    }
}

// A folder of its own on another file system than the scratch folder's,
// where there is one.
struct OtherScratch {
    std::string dir;
    OtherScratch() {
        static unsigned serial = 0;
        std::error_code error;
        if (!fs::is_directory("/dev/shm", error)) {
            return;
        }
        std::string name = "/dev/shm/orvmodel-e2e-" + std::to_string(time(nullptr)) + "-" +
                           std::to_string(serial++);
        if (fs::create_directory(name, error)) {
            dir = name;
        }
    }
    ~OtherScratch() {
        if (!dir.empty() && !removeTree(dir)) {
            ADD_FAILURE() << "could not remove " << dir;
        }
    }
};

TEST(CommandLine, DatabaseFileLinks) {
    if (onWindows) {
        GTEST_SKIP() << "no symbolic links here";
    }
    // In paths and link targets, "@" stands for the scratch folder and "%"
    // for a folder on another file system. The file written is the one the
    // links lead to; every link and every other file stays as it was, and
    // no file is left behind in either folder.
    struct Row {
        const char *what;
        std::vector<Entry> setup;
        std::vector<std::string> args;
        std::string pdb;     // the database file as the closing message names it
        std::string written; // the file written
    };
    const Entry model = file("@/m.cof", simpleModel);
    const Row rows[] = {
        {"a relative link in another folder leads from that folder",
         {dir("@/sub"),
          file("@/sub/m.cof", simpleModel),
          file("@/sub/real.pdb", "earlier"),
          file("@/real.pdb", "not this one"),
          {Entry::symlink, "@/sub/m.pdb", "real.pdb"}},
         {"sub/m.cof"},
         "sub/m.pdb",
         "@/sub/real.pdb"},
        {"an absolute target",
         {model,
          dir("@/store"),
          file("@/store/real.pdb", "earlier"),
          {Entry::symlink, "@/m.pdb", "@/store/real.pdb"}},
         {"m.cof"},
         "m.pdb",
         "@/store/real.pdb"},
        {"an absolute target of a link in another folder",
         {dir("@/sub"),
          file("@/sub/m.cof", simpleModel),
          dir("@/store"),
          file("@/store/real.pdb", "earlier"),
          {Entry::symlink, "@/sub/m.pdb", "@/store/real.pdb"}},
         {"sub/m.cof"},
         "sub/m.pdb",
         "@/store/real.pdb"},
        {"a chain of three links",
         {model,
          dir("@/sub"),
          dir("@/store"),
          file("@/store/real.pdb", "earlier"),
          {Entry::symlink, "@/m.pdb", "a.lnk"},
          {Entry::symlink, "@/a.lnk", "sub/b.lnk"},
          {Entry::symlink, "@/sub/b.lnk", "../store/real.pdb"}},
         {"m.cof"},
         "m.pdb",
         "@/store/real.pdb"},
        {"a target on another file system",
         {model, file("%/real.pdb", "earlier"), {Entry::symlink, "@/m.pdb", "%/real.pdb"}},
         {"m.cof"},
         "m.pdb",
         "%/real.pdb"},
        {"a model file on another file system than the current folder",
         {file("%/real.cof", simpleModel), {Entry::symlink, "@/m.cof", "%/real.cof"}},
         {"m.cof"},
         "m.pdb",
         "@/m.pdb"},
        {"a model file named on another file system",
         {file("%/m.cof", simpleModel)},
         {"%/m.cof"},
         "%/m.pdb",
         "%/m.pdb"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Scratch scratch;
        OtherScratch other;
        bool elsewhere = row.written[0] == '%';
        for (const Entry &e : row.setup) {
            elsewhere |= e.path[0] == '%' || e.content[0] == '%';
        }
        if (elsewhere && other.dir.empty()) {
            continue; // no /dev/shm here
        }
        auto place = [&](std::string text) {
            if (!text.empty() && (text[0] == '@' || text[0] == '%')) {
                text = (text[0] == '@' ? scratch.dir : other.dir) + text.substr(1);
            }
            return text;
        };
        for (Entry e : row.setup) {
            e.content = e.kind == Entry::symlink ? place(e.content) : e.content;
            makeEntry(place(e.path), e);
        }
        std::set<std::string> before = entriesBelow(scratch.dir);
        std::set<std::string> otherBefore = entriesBelow(other.dir);
        Launch launch;
        for (const std::string &arg : row.args) {
            launch.args.push_back(place(arg));
        }
        Outcome run = runProgram(scratch, "", launch);
        EXPECT_EQ(run.out, title + closing("m", place(row.pdb)));
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 0);
        std::string written = place(row.written);
        EXPECT_EQ(checkDatabase(readFile(written), "m", run), simpleRecord);
        for (const Entry &e : row.setup) {
            std::string p = place(e.path);
            if (e.kind == Entry::symlink) {
                EXPECT_EQ(fs::read_symlink(p).string(), place(e.content)) << p;
            } else if (e.kind == Entry::file && p != written) {
                EXPECT_EQ(readFile(p), e.content) << p;
            }
        }
        // Left behind: anything new but the file written.
        for (const auto &folder :
             {std::make_pair(scratch.dir, before), std::make_pair(other.dir, otherBefore)}) {
            for (const std::string &name : entriesBelow(folder.first)) {
                EXPECT_TRUE(folder.second.count(name) == 1 || folder.first + "/" + name == written)
                    << "left behind: " << folder.first << "/" << name;
            }
        }
    }
}

// The model file is a FIFO that the test feeds and holds open: the program
// waits for more in the middle of the conversion, its temporary file made.
// Returns the temporary file's name once its header is written.
std::string waitForTempFile(const Scratch &scratch) {
    for (int wait = 0; wait < 1000; wait++) {
        for (const std::string &name : entriesBelow(scratch.dir)) {
            std::error_code error;
            if (name.rfind(".orvmodel-", 0) == 0 &&
                fs::file_size(scratch.path(name), error) >= 88) {
                return name;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "";
}

// More than the reader's 64 KiB block, so that the first one is converted,
// and no terminator: the program waits for the rest.
std::string slowModel() {
    std::string model = "2025.0 SLOW 01/01/25\n";
    while (model.size() < 100000) {
        model += "  1  0    -29380.2        0.0        5.8        0.0\n";
    }
    return model;
}

// Starts program on the FIFO m.cof of scratch and feeds it model, holding
// it open. The feed, or nullptr when that fails.
FILE *startFedRun(const Scratch &scratch, const std::string &program, const Launch &launch,
                  const std::string &model, Running *running) {
    if (!startProcess(program, scratch.dir, launch, scratch.io + "/stdout", scratch.io + "/stderr",
                      running)) {
        return nullptr;
    }
    // Opening the FIFO waits for the program to open it.
    FILE *feed = fopen(scratch.path("m.cof").c_str(), "wb");
    if (feed != nullptr && (setvbuf(feed, nullptr, _IONBF, 0) != 0 ||
                            fwrite(model.data(), 1, model.size(), feed) != model.size())) {
        fclose(feed);
        feed = nullptr;
    }
    return feed;
}

TEST(CommandLine, InterruptedRun) {
    if (interruptions().empty()) {
        GTEST_SKIP() << "no signals here";
    }
    const std::string model = slowModel();
    struct Row {
        Interruption interruption;
        bool ignored; // ignored when the run starts, as under nohup
    };
    std::vector<Row> rows;
    for (const Interruption &interruption : interruptions()) {
        rows.push_back({interruption, false});
    }
    rows.push_back({interruptions().front(), true});
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.interruption.name) + (row.ignored ? " ignored" : ""));
        Scratch scratch;
        ASSERT_TRUE(makeFifo(scratch.path("m.cof")));
        writeFile(scratch.path("m.pdb"), "the database of an earlier run");
        std::set<std::string> before = entriesBelow(scratch.dir);
        Launch launch;
        launch.args = {"m.cof"};
        launch.ignoredSignal = row.ignored ? row.interruption.signal : 0;
        Running running;
        Outcome run;
        run.startTime = static_cast<long long>(time(nullptr));
        FILE *feed = startFedRun(scratch, programPath, launch, model, &running);
        ASSERT_NE(feed, nullptr);
        EXPECT_FALSE(waitForTempFile(scratch).empty()) << "no temporary file was made";
        ASSERT_TRUE(signalProcess(running, row.interruption.signal));
        if (row.ignored) {
            // The rest of the model: the run goes on to its end.
            EXPECT_EQ(fwrite("999\n", 1, 4, feed), 4u);
            EXPECT_EQ(fclose(feed), 0);
        }
        int status = 0;
        int endSignal = 0;
        long long taken = 0;
        ASSERT_TRUE(waitProcess(&running, &status, &endSignal, &taken));
        run.endTime = static_cast<long long>(time(nullptr));
        std::string err = readFile(scratch.io + "/stderr");
        if (row.ignored) {
            EXPECT_EQ(endSignal, 0);
            EXPECT_EQ(status, 0);
            EXPECT_EQ(readFile(scratch.io + "/stdout"), title + closing("m", "m.pdb"));
            EXPECT_EQ(err, "Warning: m.cof line 3: degree 1, order 0 where degree 1, order 1 "
                           "belongs (1922 lines in all)\n"
                           "Warning: m.cof line 1925: the terminator comes after degree 1, "
                           "order 0; degree 1 runs to order 1\n");
            std::string record = checkDatabase(readFile(scratch.path("m.pdb")), "m", run);
            EXPECT_EQ(record.substr(0, 17), "2025.0 SLOW  1 0 ");
            EXPECT_EQ(record.substr(record.size() < 4 ? 0 : record.size() - 4), "999\n");
            EXPECT_EQ(entriesBelow(scratch.dir), before) << "a file was left behind";
            continue;
        }
        EXPECT_EQ(fclose(feed), 0);
        EXPECT_EQ(endSignal, row.interruption.signal);
        EXPECT_EQ(status, -1);
        EXPECT_EQ(err, "");
        EXPECT_EQ(entriesBelow(scratch.dir), before) << "the temporary file was left behind";
        EXPECT_EQ(readFile(scratch.path("m.pdb")), "the database of an earlier run");
    }
}

TEST(CommandLine, TemporaryFileThatCannotBeRemoved) {
    if (interruptions().empty()) {
        GTEST_SKIP() << "no FIFOs here";
    }
    // The folder may no longer be written once the temporary file is made
    // (by nobody where the tests run as root); then the model file turns out
    // to hold a NUL byte. The temporary file stays and is named.
    Scratch scratch;
    ASSERT_TRUE(makeFifo(scratch.path("m.cof")));
    writeFile(scratch.path("m.pdb"), "the database of an earlier run");
    fs::permissions(scratch.dir, fs::perms::all);
    Launch launch;
    launch.args = {"m.cof"};
    launch.unprivileged = true;
    Running running;
    const std::string model = slowModel();
    FILE *feed = startFedRun(scratch, programFor(scratch, launch), launch, model, &running);
    ASSERT_NE(feed, nullptr);
    std::string temp = waitForTempFile(scratch);
    EXPECT_FALSE(temp.empty()) << "no temporary file was made";
    fs::permissions(scratch.dir, static_cast<fs::perms>(0555));
    EXPECT_EQ(fwrite("  1\0\n", 1, 5, feed), 5u);
    EXPECT_EQ(fclose(feed), 0);
    int status = 0;
    int endSignal = 0;
    long long taken = 0;
    ASSERT_TRUE(waitProcess(&running, &status, &endSignal, &taken));
    fs::permissions(scratch.dir, fs::perms::all);
    const long long nulLine = std::count(model.begin(), model.end(), '\n') + 1;
    EXPECT_EQ(readFile(scratch.io + "/stderr"),
              "Error: m.cof line " + std::to_string(nulLine) + " contains a NUL byte\n" +
                  "Error: could not remove the incomplete " + temp + "\n");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(entriesBelow(scratch.dir), std::set<std::string>({"m.cof", "m.pdb", temp}));
    EXPECT_EQ(readFile(scratch.path("m.pdb")), "the database of an earlier run");
}

// Calls that fail, made to fail by the program's fault seam: the run fails
// with one line and changes nothing, or (where the database file already
// took its place) says so; no temporary file is left in any case.
TEST(CommandLine, FailingCalls) {
    if (faultsProgramPath.empty()) {
        GTEST_SKIP() << "no program with the fault seam";
    }
    // Ended as Ctrl-C ends a program: by SIGINT, or with STATUS_CONTROL_C_EXIT.
    const int interrupted = onWindows ? static_cast<int>(0xC000013Au) : -1;
    struct Row {
        const char *what;
        const char *fault;
        std::string out; // standard output, of which the end of a run by a signal loses
                         // what it buffered
        std::string err;
        int status;
        bool replaced; // the earlier database file was replaced
    };
    const std::string written = title + closing("m", "m.pdb");
    const Row rows[] = {
        {"the flush before the rename", "syncFile", title, "Error: could not write m.pdb\n", 1,
         false},
        {"the close of the temporary file", "closeFile", title, "Error: could not write m.pdb\n", 1,
         false},
        {"the permissions of the old file", "copyPermissions", title,
         "Error: could not create m.pdb: the old file's permissions could not be given to the new "
         "one\n",
         1, false},
        {"a temporary name already taken: another is taken", "tempNameTaken:1", written, "", 0,
         true},
        {"every temporary name taken", "tempNameTaken", title,
         "Error: could not create m.pdb: no name for its temporary file was free beside it; remove "
         "the .orvmodel-*.tmp files there, then try again\n",
         1, false},
        {"the folder's flush after the rename: the file is in place", "syncFolder", title,
         "Error: could not write m.pdb\n", 1, true},
        {"an interruption while the file is written removes it", "interruptWriting",
         onWindows ? title : "", "", interrupted, false},
        {"an interruption once the file is in place waits for the closing messages",
         "interruptReplaced", written, "", interrupted, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Scratch scratch;
        writeFile(scratch.path("m.cof"), simpleModel);
        writeFile(scratch.path("m.pdb"), "an earlier database");
        std::set<std::string> before = entriesBelow(scratch.dir);
        Launch launch;
        launch.args = {"m.cof"};
        launch.fault = row.fault;
        Outcome run = runProgram(scratch, "", launch);
        EXPECT_EQ(run.out, row.out);
        EXPECT_EQ(run.err, row.err);
        EXPECT_EQ(run.status, row.status);
        EXPECT_EQ(entriesBelow(scratch.dir), before) << "a file was left behind";
        std::string db = readFile(scratch.path("m.pdb"));
        if (row.replaced) {
            EXPECT_EQ(checkDatabase(db, "m", run), simpleRecord);
        } else {
            EXPECT_EQ(db, "an earlier database");
        }
    }
}

// A folder part of exactly n characters, through a folder d of the
// scratch folder: "d/../" and "./" over and over.
std::string folderOf(size_t n) {
    std::string folder;
    while ((n - folder.size()) % 5 != 0) {
        folder += "./";
    }
    while (folder.size() < n) {
        folder += "d/../";
    }
    return folder;
}

TEST(CommandLine, LongestPath) {
    if (onWindows) {
        GTEST_SKIP() << "a shorter limit of the system's own here";
    }
    // The longest path accepted: its temporary file, 21 characters longer
    // where the last part is a single character, fits the system's limit
    // of 4,095 exactly. One character more is refused.
    for (size_t length : {4074u, 4075u}) {
        SCOPED_TRACE(std::to_string(length) + " characters");
        Scratch scratch;
        ASSERT_TRUE(fs::create_directory(scratch.path("d")));
        writeFile(scratch.path("m.cof"), simpleModel);
        std::string arg = folderOf(length - 1) + "m";
        ASSERT_EQ(arg.size(), length);
        Launch launch;
        launch.args = {arg};
        Outcome run = runProgram(scratch, "", launch);
        if (length == 4074) {
            EXPECT_EQ(run.out, title + closing("m", folderOf(length - 1) + "m.pdb"));
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(checkDatabase(readFile(scratch.path("m.pdb")), "m", run), simpleRecord);
        } else {
            EXPECT_EQ(run.out, title);
            EXPECT_EQ(run.err, "Error: the path " + arg + " is longer than 4074 characters\n");
            EXPECT_EQ(run.status, 1);
            EXPECT_FALSE(exists(scratch.path("m.pdb")));
        }
        std::set<std::string> left = {"d", "m.cof"};
        if (length == 4074) {
            left.insert("m.pdb");
        }
        EXPECT_EQ(entriesBelow(scratch.dir), left) << "a file was left behind";
    }
}

TEST(CommandLine, FewFilesOpen) {
    if (onWindows) {
        GTEST_SKIP() << "no limit of open files to set here";
    }
    // Every refused model file is closed: twenty of them under a limit of
    // sixteen open files, then one that is written.
    Scratch scratch;
    Launch launch;
    launch.openFilesLimit = 16;
    std::string err;
    for (int i = 1; i <= 20; i++) {
        std::string name = "u" + std::to_string(i) + ".cof";
        writeFile(scratch.path(name), std::string("\xFF\xFE\x32\x00", 4));
        launch.args.push_back(name);
        err += "Error: " + name + " is UTF-16 text; save it as ANSI or UTF-8 text\n";
    }
    writeFile(scratch.path("good.cof"), simpleModel);
    launch.args.push_back("good.cof");
    Outcome run = runProgram(scratch, "", launch);
    EXPECT_EQ(run.out, title + closing("good", "good.pdb"));
    EXPECT_EQ(run.err, err);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(checkDatabase(readFile(scratch.path("good.pdb")), "good", run), simpleRecord);
}

std::string weakField(const std::string &where, const std::string &h) {
    return "Warning: " + where + ": the horizontal intensity is " + h +
           " nT, under 2,000 nT: a compass is unreliable here\n";
}

TEST(Field, PlacesDatesAndFiles) {
    const std::string wmm2020 = fixture("WMM2020.COF");
    // The database file the program writes of it.
    Scratch written;
    writeFile(written.path("WMM.COF"), wmm2020);
    const std::string badModel = "2025.0 BAD 01/01/25\n  1  0  -30000  x  0.1  0.0\n9999\n";
    writeFile(written.path("bad.cof"), badModel);
    Launch convertIt;
    convertIt.args = {"WMM.COF", "bad.cof"};
    ASSERT_EQ(runProgram(written, "", convertIt).status, 0);
    const std::string wmmPdb = readFile(written.path("WMM.pdb"));
    const std::string badPdb = readFile(written.path("bad.pdb"));
    const std::string longLine = "0 0 0 " + std::string(300, '1') + "\n0 180 0\n";
    const std::string tryHelp = "Try 'orvmodel --help'.\n";
    const std::vector<std::string> at80 = {"--field", "80,-96,48", "--date", "2020.0"};
    auto args = [](std::vector<std::string> a, const std::vector<std::string> &more) {
        a.insert(a.end(), more.begin(), more.end());
        return a;
    };
    // The poles, at several longitudes, and the date line, as lines of many
    // places: at a pole the declination turns with the meridian, the grid
    // variation (D - longitude in the north, D + longitude in the south)
    // stays.
    const char *poles = "90 0\n90 90 0 2022.5\n# the south pole\n\n-90 0\n-90 -180 0 2022-07-02\n"
                        "0 180 0\n0 -180\n";
    const std::string poleLines =
        "90.0000 0.0000 0.000 2022.5000 8.9298 88.2087 1775.99 1754.47 275.68 56788.86 "
        "56816.63 2.1677 0.0186 -17.65 -27.87 63.64 24.44 23.88\n"
        "90.0000 90.0000 0.000 2022.5000 98.9298 88.2087 1775.99 -275.68 1754.47 56788.86 "
        "56816.63 2.1677 0.0186 -17.65 -63.64 -27.87 24.44 23.88\n"
        "-90.0000 0.0000 0.000 2022.5000 -31.0984 -72.0307 16818.41 14401.29 -8686.88 "
        "-51856.38 54515.53 -0.1437 0.0357 14.10 -9.71 -43.40 66.74 -59.13\n"
        "-90.0000 -180.0000 0.000 2022.4986 148.9018 -72.0308 16818.39 -14401.30 8686.82 "
        "-51856.47 54515.61 -0.1437 0.0357 14.10 9.71 43.40 66.74 -59.13\n"
        "0.0000 180.0000 0.000 2022.5000 9.9166 -5.1941 33980.68 33472.99 5851.95 -3088.94 "
        "34120.79 0.0791 -0.0236 -3.65 -11.68 45.59 -13.79 -2.39\n"
        "0.0000 -180.0000 0.000 2022.5000 9.9166 -5.1941 33980.68 33472.99 5851.95 -3088.94 "
        "34120.79 0.0791 -0.0236 -3.65 -11.68 45.59 -13.79 -2.39\n";
    const std::string poleWarnings =
        weakField("standard input line 1", "1776.0") + weakField("standard input line 2", "1776.0");
    // A model out of order: the model check's warning, then the figures.
    const std::string swapped =
        "2025.0 SMALL 01/01/25\n  1  1  2.5  -3.5  0.0  0.1\n  1  0  -30000  0.0  0.1  0.0\n9999\n";
    const ArgCase cases[] = {
        {"the published place, from the model file",
         {file("WMM.COF", wmm2020)},
         args(at80, {"WMM.COF"}),
         wmm2020Report("WMM.COF"),
         weakField("WMM.COF", "1910.8"),
         0,
         {{"WMM.pdb", nullptr, ""}}},
        {"the same from the database file the program wrote of it, and both in turn",
         {file("wmm.cof", wmm2020), file("WMM.pdb", wmmPdb)},
         args(at80, {"WMM.pdb", "-F80,96W,48", "wmm.COF"}),
         wmm2020Report("WMM.pdb") + "\n" + wmm2020Report("wmm.COF"),
         weakField("WMM.pdb", "1910.8") + weakField("wmm.COF", "1910.8"),
         0,
         {}},
        {"suffixes, a height, a date of the calendar outside the model's years",
         {file("WMM.COF", wmm2020)},
         {"-F", "43.5N,93.25W,0.3", "--date=2027-01-01", "WMM.COF"},
         "WMM.COF\n"
         "  model           WMM-2020, epoch 2020.0\n"
         "  valid           2020.0 to 2025.0\n"
         "  place           43.5000 N, 93.2500 W, 0.300 km, 2027.0000\n"
         "  declination     0.16 W          -0.06 degrees a year\n"
         "  inclination     69.68 degrees   -0.07 degrees a year\n"
         "  horizontal      18606.5 nT      +28.0 nT a year\n"
         "  north           18606.4 nT      +28.0 nT a year\n"
         "  east            -51.7 nT        -20.1 nT a year\n"
         "  down            50247.9 nT      -120.6 nT a year\n"
         "  total           53582.3 nT      -103.4 nT a year\n",
         "Warning: WMM.COF: WMM-2020 is valid from 2020.0 to 2025.0; 2027.00 is outside it\n",
         0,
         {}},
        {"many places from standard input: the poles and the date line",
         {file("WMM.pdb", wmmPdb)},
         {"--field", "-", "--date", "2022.5", "WMM.pdb"},
         poleLines,
         poleWarnings,
         0,
         {},
         everywhere,
         false,
         poles},
        {"a line of places that cannot be read is said with its number; the others go on",
         {file("WMM.COF", wmm2020)},
         {"--date", "2022.5", "-F-", "WMM.COF"},
         poleLines.substr(poleLines.find("0.0000 180.0000")),
         "Error: standard input line 1: the latitude 95 is outside -90 to 90\n"
         "Error: standard input line 2: the date 2023-02-29 is no day of the calendar\n"
         "Error: standard input line 3: a place is LAT LON [HEIGHT [DATE]]\n",
         1,
         {},
         everywhere,
         false,
         "95 0\n0 0 0 2023-02-29\n0,180\n0 180 0\r\n0 -180"},
        {"the model check's warning first, then the figures",
         {file("swapped.cof", swapped)},
         {"--field=0,0", "--date", "2025.5", "swapped.cof"},
         "swapped.cof\n"
         "  model           SMALL, epoch 2025.0\n"
         "  valid           2025.0 to 2030.0\n"
         "  place           0.0000 N, 0.0000 E, 0.000 km, 2025.5000\n"
         "  declination     0.01 E          +0.00 degrees a year\n"
         "  inclination     -0.01 degrees   +0.00 degrees a year\n"
         "  horizontal      29902.2 nT      -0.1 nT a year\n"
         "  north           29902.2 nT      -0.1 nT a year\n"
         "  east            3.4 nT          -0.1 nT a year\n"
         "  down            -5.0 nT         +0.0 nT a year\n"
         "  total           29902.2 nT      -0.1 nT a year\n",
         "Warning: swapped.cof line 2: degree 1, order 1 where degree 1, order 0 belongs (2 lines "
         "in all)\n"
         "Warning: swapped.cof line 4: the terminator comes after degree 1, order 0; degree 1 runs "
         "to order 1\n",
         0,
         {}},
        {"the same from a database file: the set at fault",
         {file("bad.pdb", badPdb)},
         args(at80, {"bad.pdb"}),
         "",
         "Warning: bad.pdb: coefficient set 1: field 4 is not a number\n"
         "Warning: bad.pdb: coefficient set 1: the terminator comes after degree 1, order 0; "
         "degree 1 runs to order 1\n"
         "Error: bad.pdb: coefficient set 1: the field cannot be computed: field 4 is not a "
         "number\n",
         1,
         {}},
        {"a line of places too long to read, passed over whole",
         {file("WMM.COF", wmm2020)},
         {"-F", "-", "--date", "2022.5", "WMM.COF"},
         poleLines.substr(poleLines.find("0.0000 180.0000"),
                          poleLines.find('\n', poleLines.find("0.0000 180.0000")) + 1 -
                              poleLines.find("0.0000 180.0000")),
         "Error: standard input line 1: the line is longer than 254 characters\n",
         1,
         {},
         everywhere,
         false,
         longLine.c_str()},
        {"coefficients that cannot be read: an error and no figures; the next file is shown",
         {file("bad.cof", badModel), file("nothing.cof", "2025.0 NONE 01/01/25\n9999\n"),
          file("WMM.COF", wmm2020)},
         args(at80, {"bad.cof", "nothing.cof", "WMM.COF"}),
         wmm2020Report("WMM.COF"),
         "Warning: bad.cof line 2: field 4 is not a number\n"
         "Warning: bad.cof line 3: the terminator comes after degree 1, order 0; degree 1 runs "
         "to order 1\n"
         "Error: bad.cof line 2: the field cannot be computed: field 4 is not a number\n"
         "Warning: nothing.cof line 2: no coefficient line comes before the terminator\n"
         "Error: nothing.cof: the field cannot be computed: no coefficients\n" +
             weakField("WMM.COF", "1910.8"),
         1,
         {}},
        {"a database file that is no model database, a UTF-16 model, a file not there",
         {file("doc.pdb", wmmPdb.substr(0, 60) + "TEXtREAd" + wmmPdb.substr(68)),
          file("utf16.cof", "\xFF\xFE"
                            "2\0"
                            "0\0")},
         args(at80, {"doc.pdb", "utf16.cof", "none.cof"}),
         "",
         "Error: doc.pdb is not a model database for the Orvendel application\n"
         "Error: utf16.cof is UTF-16 text; save it as ANSI or UTF-8 text\n"
         "Error: could not find none.cof\n",
         1,
         {}},
        {"a file name with a control character is shown safe",
         {file("a\x1b[2J.cof", wmm2020)},
         args(at80, {"a\x1b[2J.cof"}),
         wmm2020Report("a?[2J.cof"),
         weakField("a?[2J.cof", "1910.8"),
         0,
         {},
         posixOnly},
        {"a latitude past 90",
         {file("WMM.COF", wmm2020)},
         {"--field", "90.5,0", "WMM.COF"},
         "",
         "Error: --field: the latitude 90.5 is outside -90 to 90\n" + tryHelp,
         2,
         {}},
        {"a longitude past 360",
         {file("WMM.COF", wmm2020)},
         {"-F", "0,361", "WMM.COF"},
         "",
         "Error: --field: the longitude 361 is outside -180 to 360\n" + tryHelp,
         2,
         {}},
        {"a word",
         {file("WMM.COF", wmm2020)},
         {"-F", "here", "WMM.COF"},
         "",
         "Error: --field: the place here is not LAT,LON[,HEIGHT]\n" + tryHelp,
         2,
         {}},
        {"a height below -10 km",
         {file("WMM.COF", wmm2020)},
         {"-F", "0,0,-10.5", "WMM.COF"},
         "",
         "Error: --field: the height -10.5 km is below -10 km\n" + tryHelp,
         2,
         {}},
        {"a date that is no date: nothing is read or computed",
         {},
         {"-F", "0,0", "--date", "2025-02-30", "none.cof"},
         "",
         "Error: --date: the date 2025-02-30 is no day of the calendar\n" + tryHelp,
         2,
         {}},
        {"--field without a file",
         {},
         {"-F", "0,0"},
         "",
         "Error: --field needs a model file or a database file\n" + tryHelp,
         2,
         {}},
        {"--field - with two files",
         {},
         {"-F", "-", "a.cof", "b.cof"},
         "",
         "Error: --field - takes one model file: standard input is read once\n" + tryHelp,
         2,
         {}},
        {"--field with --info",
         {},
         {"-i", "-F", "0,0", "a.pdb"},
         "",
         "Error: --field and --info cannot be used together\n" + tryHelp,
         2,
         {}},
        {"--date alone converts nothing",
         {file("a.cof", simpleModel)},
         {"--date", "2025.5", "a.cof"},
         "",
         "Error: --date is the date of --field\n" + tryHelp,
         2,
         {{"a.pdb", nullptr, ""}}},
        {"--field without its value",
         {},
         {"a.cof", "--field"},
         "",
         "Error: option --field needs a value\n" + tryHelp,
         2,
         {}},
    };
    for (const ArgCase &c : cases) {
        runArgCase(c);
    }
}

} // namespace

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc >= 2) {
        programPath = fs::absolute(argv[1]).string();
    }
    if (argc >= 3) {
        faultsProgramPath = fs::absolute(argv[2]).string();
    }
    return RUN_ALL_TESTS();
}
