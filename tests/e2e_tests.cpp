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
#include <csignal>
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
    // In C++20 a u8string holds char8_t and does not convert to std::string by itself, so the
    // characters are copied one by one. The bytes stay as they are: the two bytes C3 BC of one
    // letter arrive as the same two chars.
    return std::string(name.begin(), name.end());
}
// Going through u8string tells the path constructor that the bytes are UTF-8. Built from a plain
// std::string, the path would be read in the system's narrow encoding, which on Windows can be a
// code page in which the same bytes are other letters. checkAfter relies on the round trip through
// this function and utf8.
fs::path fromUtf8(const std::string &name) {
    return fs::path(std::u8string(name.begin(), name.end()));
}

// Set once by main, before the tests run, and made absolute there, because the runs are started in
// folders other than the one the tests were started in. It stays empty when no program is named,
// which runProgram reports as a failure with the usage line.
std::string programPath;
// The program with its fault seam (ORVMODEL_FAULT), built beside it.
std::string faultsProgramPath;

// Returns the raw bytes, line ends included; the text streams go through normalised afterwards. A
// file that cannot be opened and an empty file both give "", so a caller that must tell them apart
// passes exists, as checkAfter does. The others compare with contents that are not empty, where a
// missing file shows as a mismatch.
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

// The binary mode keeps LF, CR LF and Ctrl-Z bytes as the case spells them on Windows too. An
// ASSERT that fails here returns from this function alone: the test is marked as failed, but its
// caller goes on. The ASSERT macros need a function that returns nothing, which is why this one
// does.
void writeFile(const std::string &path, const std::string &bytes) {
    FILE *f = openFile(path, "wb");
    ASSERT_NE(f, nullptr) << path;
    ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    // Buffered bytes may reach the disk only at the close, so a write that fails late shows here
    // and not in the count fwrite returned.
    ASSERT_EQ(fclose(f), 0);
}

// symlink_status looks at the entry itself, so a link that leads nowhere still exists. An entry
// that cannot be examined for another reason gets a type other than not_found and counts as
// existing too. A check that a file was not made therefore fails rather than passes in doubt.
bool exists(const std::string &path) {
    std::error_code error;
    return fs::symlink_status(fsPath(path), error).type() != fs::file_type::not_found;
}

// A fresh folder for one run, and one around it for the program's input
// and output.
struct Scratch {
    // The folder the program runs in, below io. Since standard input, output, error, the trace and
    // a copy of the program lie in io itself, a listing of dir holds nothing but what the test set
    // up and what the program left there.
    std::string dir;
    std::string io;
    // The name joins the time, a serial number and the attempt. The serial is shared by all
    // Scratch objects of the process, so two tests within one second get different names, and it
    // also grows with each attempt: attempts 0 and 1 of a first object use the serials 0 and 1.
    Scratch() {
        static unsigned serial = 0;
        fs::path base = fs::temp_directory_path();
        std::error_code error;
        for (int attempt = 0; attempt < 1000; attempt++) {
            std::string name = "orvmodel-e2e-" + std::to_string(time(nullptr)) + "-" +
                               std::to_string(serial++) + "-" + std::to_string(attempt);
            // create_directory returns true only when it made the folder itself; one that is there
            // already gives false without an error. A folder of another test process is therefore
            // never shared, and the next name is tried instead.
            if (fs::create_directory(base / name, error)) {
                io = utf8((base / name).u8string());
                break;
            }
        }
        // A constructor cannot use the ASSERT macros, as they return from the function, so the
        // failure is added without leaving.
        if (io.empty()) {
            ADD_FAILURE() << "could not make a scratch folder in " << base.string();
        }
        dir = io + "/run";
        fs::create_directory(fsPath(dir), error);
    }
    // Runs on every way out of a test's scope, also where an ASSERT returns early, so failed tests
    // do not fill the temporary folder. A tree that cannot be removed is a failure of the test,
    // since a destructor has no result to return.
    ~Scratch() {
        if (!removeTree(io)) {
            ADD_FAILURE() << "could not remove " << io;
        }
    }
    // A plain join, so a name may lead into subfolders ("sub/abc.cof") or be "." for the folder
    // itself, as modeOf uses it to set the permissions of the folder the program runs in.
    std::string path(const std::string &name) const { return dir + "/" + name; }
};

// What one run left to compare, apart from its files. runProgram fills it; the tests that send
// standard output to a device or a closed pipe, or that feed a FIFO, start the program themselves
// and fill in what checkDatabase needs, which is the two times.
struct Outcome {
    std::string out;
    std::string err;
    // The exit status, or -1 for a run that was ended by a signal or could not be started; tests
    // of interrupted runs compare with -1 for that reason.
    int status;
    // The database file is stamped at a moment between these two readings, which the test cannot
    // know to the second. Both are therefore handed on with the file to be checked, and a run that
    // crosses from one second to the next still passes.
    long long startTime; // the clock before and after the run
    long long endTime;
    long long inputTaken; // bytes taken from standard input, -1 when unknown
};

// A text stream's bytes with CR LF line ends made LF.
std::string normalised(const std::string &text) {
    // On POSIX the program's text must come out with plain LF, so nothing is taken away there and
    // a stray CR shows as a difference.
    if (!onWindows) {
        return text;
    }
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        // Drops a CR only when an LF follows directly. Of "a\r\r\nb" the first CR stays, because a
        // CR follows it, and the second goes: the result is "a\r\nb". A CR that is the last byte
        // stays as well, since the bounds test fails before the next byte is looked at.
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
    // A trace alone also selects the program with the fault seam, because only that one writes it:
    // the first row of FailingCalls sets no fault and still has its calls traced. Both strings
    // empty means the program as it is shipped to users.
    const std::string &program =
        launch.fault.empty() && launch.trace.empty() ? programPath : faultsProgramPath;
    // A copy is needed only when the user really changes. Where the tests do not run as root, an
    // unprivileged run is a run by the tests' own user, who can reach the build folder already.
    if (!launch.unprivileged || !runningAsRoot()) {
        return program;
    }
    // The copy goes beside dir and not into it, so it does not appear among the entries that the
    // tests compare before and after a run.
    std::string copy = scratch.io + "/" + fs::path(program).filename().string();
    std::error_code error;
    fs::copy_file(program, copy, fs::copy_options::overwrite_existing, error);
    EXPECT_FALSE(error) << "could not copy the program to " << copy;
    // Read and execute for everyone, write for the owner alone. The same bits are given to the
    // folder scratch.io below, where the execute bit is the right to pass through to what lies in
    // it: without it the other user could reach neither the copy nor the folder of the run. The
    // folder of the run keeps its own bits, which each case sets through modeOf.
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
    // The path of one run: the input goes into a file, the process runs to its end with output and
    // error going into files of their own, and these are read back only then. Several runs may
    // share one Scratch, each overwriting the three files of the run before.
    Outcome run;
    // EXPECT and not ASSERT, since this function returns a value. The run is still tried and fails
    // again below, with the same cause.
    EXPECT_FALSE(programPath.empty()) << "usage: e2e_tests PROGRAM [gtest options]";
    std::string inPath = scratch.io + "/stdin";
    std::string outPath = scratch.io + "/stdout";
    std::string errPath = scratch.io + "/stderr";
    writeFile(inPath, input);
    // An empty inPath stands for a run without any standard input; the file written above is then
    // simply not named. launch is this function's own copy, so the change does not reach a Launch
    // that a test uses for several runs in turn.
    launch.inPath = noInput ? "" : inPath;
    run.startTime = static_cast<long long>(time(nullptr));
    // Set before the start, so that a run that never began cannot pass for one that ended with
    // status 0.
    run.status = -1;
    run.inputTaken = -1;
    EXPECT_TRUE(runProcess(programFor(scratch, launch), scratch.dir, launch, outPath, errPath,
                           &run.status, &run.inputTaken))
        << "could not run " << programPath;
    // Read after the process has ended, so that the interval from startTime on covers the moment
    // at which the program took its own time.
    run.endTime = static_cast<long long>(time(nullptr));
    run.out = normalised(readFile(outPath));
    run.err = normalised(readFile(errPath));
    return run;
}

// Every entry below dir, as paths relative to it.
std::set<std::string> entriesBelow(const std::string &dir) {
    // As a set the names are sorted and compare as a whole, so the order in which the folder is
    // read does not matter and a failure prints both lists. A folder that cannot be listed is a
    // failure of its own and would otherwise look like an empty one.
    std::vector<std::string> names;
    EXPECT_TRUE(listTree(dir, &names)) << dir << " could not be listed";
    return std::set<std::string>(names.begin(), names.end());
}

// Every entry below dir with its type, links not followed.
std::map<std::string, fs::file_type> typesBelow(const std::string &dir) {
    // Names alone would not show that a FIFO or a link had been replaced by a regular file of the
    // same name; the type beside the name does. DatabaseFileThatIsNoRegularFile compares two of
    // these maps.
    std::map<std::string, fs::file_type> types;
    for (const std::string &name : entriesBelow(dir)) {
        std::error_code error;
        types[name] = fs::symlink_status(dir + "/" + name, error).type();
    }
    return types;
}

// The first output of every run that converts, typed or named on the command line. Runs that end
// in a usage error, and those of --version, --help, --info and --field, are expected without it.
const std::string title = "Create Model DataBase for Palm OS Orvendel Application\n"
                          "For Versions 1.3 and greater.\n";
// The dialogue's output is put together in runCase as banner, listing, prompt and tail. Runs with
// arguments have the title alone, so the heading of the list is added here.
const std::string banner = title + "Available Model Files:\n";
// Ends without a line end, since the user types on the same line. Input that comes from a file is
// not echoed, so whatever the program prints next follows the prompt directly.
const std::string prompt = "Enter the name of the GeoMagnetic Model File\n"
                           "Model Name case is same as File Name: [.cof]: ";
// Takes the place of the whole listing when nothing can be listed. That does not end the run: a
// name with another extension or in another folder can still be typed.
const std::string noFiles = "No model files found in the current directory!\n";

// The two arguments can differ in more than the extension: for a path the model is its last part
// alone, while pdb is the path as the user gave it, as in "wmm" and "folders/v1.2/wmm.pdb". The
// line end it begins with finishes the prompt's line in the dialogue, and leaves an empty line
// before each message in a run with arguments.
std::string closing(const std::string &model, const std::string &pdb) {
    return "\n" + model + " model is now ready to be loaded into your Palm OS.\n" +
           "Use your Palm Desktop to install " + pdb + ".\n";
}

// The record expected of wmmModel, whether that has LF, CR LF or CR line ends or a byte order
// mark: all of these must give the same bytes. It holds a single line end, at its very end, after
// the terminator; see simpleRecord for how lines become a record.
const std::string wmmRecord =
    "    2025.0 WMM-TEST  1 0 -29000.5 0.0 11.0 0.0   1 1 -1500.2 4600.7 9.5 "
    "-20.5   2 0 -2500.6 0.0 -11.5 0.0   2 1 2900.1 -3100.6 -5.5 -27.5 "
    "  2 2 1600.3 -800.1 -8.5 -12.5 "
    "999999999999999999999999999999999999999999999999\n";

// Checks the database file's 88-byte front and returns its record.
std::string checkDatabase(const std::string &db, const std::string &name, const Outcome &run) {
    // The front carries the database name and times, the rest is the record. Only the record comes
    // back, so that the caller can compare it as text and a difference is shown as text.
    return checkedRecord(db, name, run.startTime, run.endTime);
}

// One file system entry made before a run.
struct Entry {
    // The setup of a case is a list of these, made in the order given. The order carries meaning:
    // an entry of the kind mode changes one made before it, and a folder's own bits have to come
    // last, or later files could not be made in it.
    enum Kind {
        file,
        readOnlyFile,
        directory,
        fifo,
        symlink,
        attributes,
        socket,
        mode,
        held,       // a file held open, shared with no other program
        heldShared, // a file held open, letting others read, write and delete it
    } kind;
    // Relative to the run's folder. DatabaseFileLinks gives its paths a first character of its own
    // for two different folders and replaces it before the entry is made.
    std::string path;
    std::string content;            // a file's bytes, or a link's target
    unsigned windowsAttributes = 0; // for attributes: a file given these
    unsigned permissions = 0;       // for mode: an entry made before given these bits
};

// A file expected after the run: a database file with its name inside the
// header and its record; or, when name is null, nothing at all or (with
// kept) a file holding exactly record.
struct Expected {
    // Beside checking one file, an entry with a name also permits that file to be new after the
    // run. An entry without a name permits nothing: with kept it asks for unchanged bytes, without
    // it for no file at all.
    std::string path;
    const char *name;
    std::string record;
    // Looked at before name is, so a kept file needs no name and is compared whole, front
    // included, and not as a database file.
    bool kept = false;
};

// Where a case can run: some entries exist on one system only.
enum Where { everywhere, posixOnly, windowsOnly };

// One run of the dialogue. The members are set by name in the tables, and where and args are left
// out where the usual values do; a case without a line end in its input also tests the end of
// input.
struct Case {
    const char *what;
    std::vector<Entry> setup;
    std::string input;
    std::string listing; // what displayCofFiles prints
    // For a refused input this is empty: the error goes to standard error, and the prompt is the
    // last thing on standard output.
    std::string tail;    // standard output after the prompt
    std::string err;
    int status;
    std::vector<Expected> after;
    Where where = everywhere;
    std::vector<std::string> args = {}; // arguments that still leave the dialogue
};

// A run with arguments: no listing, no prompt, standard input left unread.
struct ArgCase {
    // One run with arguments. out is the whole of standard output here, with the title where the
    // run converts, since options such as --info print something else altogether.
    const char *what;
    std::vector<Entry> setup;
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status;
    std::vector<Expected> after;
    Where where = everywhere;
    // Needed for permission checks: root passes nearly all of them, so a refusal could not be seen
    // if the tests run as root.
    bool unprivileged = false; // run as Launch::unprivileged says
    // Standard input, all of which the run reads; nullptr: "typed\n", of
    // which it reads nothing.
    const char *input = nullptr;
    // Without it the text is taken as a C string. UTF-16 text such as "4", "\0", "3", "\0" would
    // end after its first byte, and the run would be given "4" alone.
    size_t inputSize = 0; // its bytes where it holds a NUL; 0: up to its first
};

// Makes the entry e at the path p.
void makeEntry(const std::string &p, const Entry &e) {
    // Each ASSERT leaves this function only, and the run then goes on with an incomplete setup;
    // the failure already recorded names the path that could not be made.
    std::error_code error;
    switch (e.kind) {
    case Entry::file:
        writeFile(p, e.content);
        break;
    case Entry::readOnlyFile:
        writeFile(p, e.content);
        // With the option remove only the three write bits are cleared, and whatever else the new
        // file was given stays, so it remains readable.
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
        // content is the link's target, stored as it is and not checked. It may therefore name
        // nothing ("nowhere"), the link itself, or a file that is made later.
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
        // Makes nothing: the bits are set on an entry that is already there, and they replace all
        // of its earlier bits, so the result does not depend on the umask the tests run under.
        fs::permissions(p, static_cast<fs::perms>(e.permissions), error);
        ASSERT_FALSE(error) << p;
        break;
    case Entry::held: // until releaseHeldFiles, once the program has run
    case Entry::heldShared:
        writeFile(p, e.content);
        ASSERT_TRUE(holdFile(p, e.kind == Entry::heldShared)) << p;
        break;
    }
}

// Goes through the list in order and does not sort it, so a folder has to stand before the files
// in it and a mode after the entry it belongs to.
void makeEntries(const Scratch &scratch, const std::vector<Entry> &setup) {
    for (const Entry &e : setup) {
        makeEntry(scratch.path(e.path), e);
    }
}

// A case meant for the other system is passed over without a word, since many cases share one TEST
// and GTEST_SKIP would mark the whole of it. With everywhere both conditions are false, so the
// result is true on either system.
bool runsHere(Where where) {
    return !((where == posixOnly && onWindows) || (where == windowsOnly && !onWindows));
}

// Checks the files after a run: those expected, and no other file left
// behind by the program than the database files it was to write.
void checkAfter(const Scratch &scratch, const std::set<std::string> &before,
                const std::vector<Expected> &after, const Outcome &run) {
    // Two questions in turn: whether each expected file is as described, and below whether
    // anything else is there. The second is the one that finds a temporary file left behind, under
    // whatever name.
    for (const Expected &e : after) {
        bool found = false;
        std::string db = readFile(scratch.path(e.path), &found);
        // This test has to come before the one for a null name. Kept files are listed with a null
        // name, so the other order would demand that they do not exist.
        if (e.kept) {
            EXPECT_TRUE(found) << e.path << " is missing";
            EXPECT_EQ(db, e.record) << e.path << " was changed";
            continue;
        }
        // exists is asked, not found: a file that cannot be opened, or a link that leads nowhere,
        // looks missing to readFile, yet it would be something the program had left there.
        if (e.name == nullptr) {
            EXPECT_FALSE(exists(scratch.path(e.path))) << e.path << " should not exist";
            continue;
        }
        // A missing file is reported as missing; without the test below, its empty content would
        // go to the header check as well and add failures that say nothing new.
        EXPECT_TRUE(found) << e.path << " is missing";
        if (found) {
            EXPECT_EQ(checkDatabase(db, e.name, run), e.record) << e.path;
        }
    }
    for (const std::string &name : entriesBelow(scratch.dir)) {
        bool written = false;
        for (const Expected &e : after) {
            // The expected path goes through a path object to get '/' between its parts on either
            // system, the form the listing is compared in. Only entries with a name count as
            // written, so a file that is listed as absent or kept does not excuse a new one.
            written |= e.name != nullptr && utf8(fromUtf8(e.path).generic_u8string()) == name;
        }
        // A new name is accepted only from the list of expected files. A file of the setup that
        // disappears is not noticed here, so one that must survive a run has to be listed in after
        // as kept.
        EXPECT_TRUE(before.count(name) == 1 || written) << "left behind: " << name;
    }
}

// One dialogue run from setup to checks, in a folder of its own, so cases cannot see each other's
// files. The checks are EXPECTs: one run can show a difference in its output, its status and its
// files at once.
void runCase(const Case &c) {
    if (!runsHere(c.where)) {
        return;
    }
    SCOPED_TRACE(c.what);
    Scratch scratch;
    makeEntries(scratch, c.setup);
    // Taken after the setup and before the run: everything listed here was there without the
    // program's help.
    std::set<std::string> before = entriesBelow(scratch.dir);
    Launch launch;
    launch.args = c.args;
    Outcome run = runProgram(scratch, c.input, launch);
    // Must follow the run, since the held files are what the run has to meet, and must come before
    // the checks: on Windows a file held open and shared with no one could neither be read by
    // checkAfter nor removed with the scratch folder.
    releaseHeldFiles();
    // The whole of standard output is compared, so an extra line anywhere, or a closing message
    // after a refusal, fails the case.
    EXPECT_EQ(run.out, banner + c.listing + prompt + c.tail);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, c.status);
    // The typed line is taken whole, and nothing past it: in UTF-16
    // little-endian its line end is LF and a zero byte.
    size_t lf = c.input.find('\n');
    // The two-character string needs its length given, as its second character is a zero byte that
    // would end a literal. lf is moved on to that zero byte, so that lf + 1 counts it too: for FF
    // FE 61 00 0A 00 the LF is at 4, lf becomes 5, and 6 bytes are to be taken.
    if (c.input.compare(0, 2, "\xFF\xFE") == 0) {
        lf = c.input.find(std::string("\n\0", 2));
        lf += lf != std::string::npos ? 1 : 0;
    }
    // Holds for every case with a line end in its input, not just the ones about long lines. For
    // "abc\r\n" the LF is at index 4 and 5 bytes must be gone. Where the count is unknown (-1)
    // nothing is checked.
    if (run.inputTaken >= 0 && lf != std::string::npos) {
        EXPECT_EQ(run.inputTaken, static_cast<long long>(lf + 1));
    }
    // Of a line that never ends, no more than the longest line and a
    // megabyte past it.
    if (run.inputTaken >= 0 && lf == std::string::npos) {
        // The bound is 1,052,737 bytes. The line of two megabytes without an end has 2,097,152, so
        // a program that read on to the end of its input would fail here; a short input such as
        // "abc" passes by its size.
        EXPECT_LE(run.inputTaken, 4097 + 1024 * 1024 + 64);
    }
    checkAfter(scratch, before, c.after, run);
}

// The same course as runCase for a run with arguments. Beside output, error and status it checks
// that standard input was left alone, or, where the case gives an input, read to its end.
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
    // The three forms of input: none given, given with its size, given as a C string. The middle
    // one makes all of them a std::string. "typed\n" is there so that a program that read its
    // input without being asked to would take something and be caught below.
    const std::string input = c.input == nullptr ? "typed\n"
                              : c.inputSize > 0  ? std::string(c.input, c.inputSize)
                                                 : c.input;
    Outcome run = runProgram(scratch, input, launch);
    releaseHeldFiles();
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, c.status);
    // A case that gives an input expects all of it to be read, also when some of its lines are
    // refused: a bad line must not end the reading.
    if (run.inputTaken >= 0 && c.input == nullptr) {
        EXPECT_EQ(run.inputTaken, 0) << "standard input was read";
    } else if (run.inputTaken >= 0) {
        EXPECT_EQ(run.inputTaken, static_cast<long long>(input.size()));
    }
    checkAfter(scratch, before, c.after, run);
}

// Shorthand for the commonest entry; the attributes and permission bits keep their zeros, which
// the kind file does not look at.
Entry file(const std::string &path, const std::string &content) {
    return {Entry::file, path, content};
}
Entry dir(const std::string &path) {
    return {Entry::directory, path, ""};
}
// The permission bits of an entry made before ("." for the folder the
// program runs in).
Entry modeOf(const std::string &path, unsigned bits) {
    // The bits are octal in the callers, as in modeOf("m.cof", 0644); the empty text and the 0
    // fill the members that this kind does not use.
    return {Entry::mode, path, "", 0, bits};
}

// Why a database file that is read-only is not replaced, and what to do.
const std::string readOnly = "it is read-only; make it writable or delete it, then try again";
// Why a database file that another program holds open is not replaced.
const std::string heldOpen = "it is in use by another program (the install tool may hold it); "
                             "close that program, then try again";

// The smallest model without a warning: degree 1 complete with its orders 0 and 1, six fields to a
// line, indented lines and a terminator. Tests about names, folders and files use it, so that
// their expected error text holds nothing about the model itself.
const std::string simpleModel =
    "2025.0 SMALL 01/01/25\n  1  0  -1.5  0.0  0.1  0.0\n  1  1  2.5  -3.5  0.0  0.1\n9999\n";
// How simpleModel becomes its record: of the header the epoch and the name stay, and the date
// goes. Each run of spaces between fields becomes one, while a line's two leading spaces stay. The
// end of a coefficient line becomes a space, hence the three spaces before "1 1"; the header's end
// adds none, hence two before "1 0". The terminator keeps its line end.
const std::string simpleRecord = "2025.0 SMALL  1 0 -1.5 0.0 0.1 0.0   1 1 2.5 -3.5 0.0 0.1 9999\n";

// Two sets of rules meet here. A plain typed line of up to 19 characters ends the model name at
// the first '.' anywhere in it: "v1.2/m.cof" gives v1.pdb. A longer or quoted line is a path, and
// only its last part counts: "folders/v1.2/wmm.cof", 20 characters, gives folders/v1.2/wmm.pdb.
// Entries without a name check that the other rule's file was not made.
TEST(Dialogue, NamesAndFiles) {
    // The name inside the database file can differ from the file's name: the handheld's character
    // set has one byte for a letter that takes two or three in UTF-8, so "M\xc3\xbcller" is stored
    // as "M\xfcller". The limit of 15 counts characters and not bytes, which the name of 45 bytes
    // shows. Letter case follows what was typed, not what the folder holds.
    const Case cases[] = {
        {.what = "a name without '.' gets .cof; the worked example's faults are only warned of",
         .setup = {file("abc.cof", workedModel())},
         .input = "abc\n",
         .listing = "\tabc.cof\n",
         .tail = closing("abc", "abc.pdb"),
         .err = "Warning: abc.cof line 4: degree 10, order 0 where degree 2, order 0 belongs\n"
                "Warning: abc.cof line 5: the terminator comes after degree 10, order 0; degree 10 "
                "runs "
                "to order 10\n",
         .status = 0,
         .after = {{"abc.pdb", "abc", workedRecord()}}},
        {.what = "letter case stays as typed",
         .setup = {file("ABC.COF", wmmModel)},
         .input = "ABC.COF\n",
         .listing = "\tABC.COF\n",
         .tail = closing("ABC", "ABC.pdb"),
         .err = "",
         .status = 0,
         .after = {{"ABC.pdb", "ABC", wmmRecord}}},
        {.what = "another extension",
         .setup = {file("abc.txt", simpleModel)},
         .input = "abc.txt\n",
         .listing = noFiles,
         .tail = closing("abc", "abc.pdb"),
         .err = "",
         .status = 0,
         .after = {{"abc.pdb", "abc", simpleRecord}}},
        {.what = "the name ends at its first '.'",
         .setup = {file("a.b.cof", simpleModel)},
         .input = "a.b.cof\n",
         .listing = "\ta.b.cof\n",
         .tail = closing("a", "a.pdb"),
         .err = "",
         .status = 0,
         .after = {{"a.pdb", "a", simpleRecord}}},
        {.what = "a name with a directory part",
         .setup = {dir("sub"), file("sub/abc.cof", simpleModel)},
         .input = "sub/abc\n",
         .listing = noFiles,
         .tail = closing("sub/abc", "sub/abc.pdb"),
         .err = "",
         .status = 0,
         .after = {{"sub/abc.pdb", "sub/abc", simpleRecord}}},
        {.what = "a name with a backslash",
         .setup = {dir("sub"), file("sub/abc.cof", simpleModel)},
         .input = "sub\\abc\n",
         .listing = noFiles,
         .tail = closing("sub\\abc", "sub\\abc.pdb"),
         .err = "",
         .status = 0,
         .after = {{"sub/abc.pdb", "sub\\abc", simpleRecord}},
         .where = windowsOnly},
        {.what = "a ':' is a character of names",
         .setup = {file("a:b.cof", simpleModel)},
         .input = "a:b\n",
         .listing = "\ta:b.cof\n",
         .tail = closing("a:b", "a:b.pdb"),
         .err = "",
         .status = 0,
         .after = {{"a:b.pdb", "a:b", simpleRecord}},
         .where = posixOnly},
        {.what = "a read-only model file",
         .setup = {{Entry::readOnlyFile, "ro.cof", simpleModel}},
         .input = "ro\n",
         .listing = "\tro.cof\n",
         .tail = closing("ro", "ro.pdb"),
         .err = "",
         .status = 0,
         .after = {{"ro.pdb", "ro", simpleRecord}}},
        {.what = "a '.' inside the directory part counts",
         .setup = {dir("v1.2"), file("v1.2/m.cof", simpleModel)},
         .input = "v1.2/m.cof\n",
         .listing = noFiles,
         .tail = closing("v1", "v1.pdb"),
         .err = "",
         .status = 0,
         .after = {{"v1.pdb", "v1", simpleRecord}}},
        {.what = "a name beginning with '.' gives an empty model name",
         .setup = {file(".cof", simpleModel)},
         .input = ".cof\n",
         .listing = noFiles,
         .tail = "",
         .err = "Error: the model name of .cof is empty\n",
         .status = 1,
         .after = {{".pdb", nullptr, ""}}},
        {.what = "-- alone still asks",
         .setup = {file("abc.cof", simpleModel)},
         .input = "abc\n",
         .listing = "\tabc.cof\n",
         .tail = closing("abc", "abc.pdb"),
         .err = "",
         .status = 0,
         .after = {{"abc.pdb", "abc", simpleRecord}},
         .where = everywhere,
         .args = {"--"}},
        {.what = "a longer name that begins alike is no match",
         .setup = {file("WMM.COF", wmmModel), file("WMM.COF.bak", simpleModel)},
         .input = "wmm\n",
         .listing = "\tWMM.COF\n",
         .tail = closing("wmm", "wmm.pdb"),
         .err = "",
         .status = 0,
         .after = {{"wmm.pdb", "wmm", wmmRecord}}},
        {.what = "a name in the handheld's character set",
         .setup = {file("M\xc3\xbcller.cof", simpleModel)},
         .input = "M\xc3\xbcller\n",
         .listing = "\tM\xc3\xbcller.cof\n",
         .tail = closing("M\xc3\xbcller", "M\xc3\xbcller.pdb"),
         .err = "",
         .status = 0,
         .after = {{"M\xc3\xbcller.pdb", "M\xfcller", simpleRecord}}},
        {.what =
             "fifteen characters of Windows-1252, three bytes each in UTF-8 and one in the file",
         .setup = {file("\xe2\x82\xac\xe2\x80\x9a\xe2\x80\x9e\xe2\x80\xa6\xe2\x80\xa0\xe2\x80\xa1"
                        "\xe2\x80\xb0\xe2\x80\xb9\xe2\x80\x98\xe2\x80\x99\xe2\x80\x9c\xe2\x80\x94"
                        "\xe2\x80\xa2\xe2\x80\x93\xe2\x84\xa2.cof",
                        simpleModel)},
         .input =
             "\xe2\x82\xac\xe2\x80\x9a\xe2\x80\x9e\xe2\x80\xa6\xe2\x80\xa0\xe2\x80\xa1\xe2\x80\xb0"
             "\xe2\x80\xb9\xe2\x80\x98\xe2\x80\x99\xe2\x80\x9c\xe2\x80\x94\xe2\x80\xa2\xe2\x80\x93"
             "\xe2\x84\xa2\n",
         .listing =
             "\t\xe2\x82\xac\xe2\x80\x9a\xe2\x80\x9e\xe2\x80\xa6\xe2\x80\xa0\xe2\x80\xa1\xe2\x80"
             "\xb0"
             "\xe2\x80\xb9\xe2\x80\x98\xe2\x80\x99\xe2\x80\x9c\xe2\x80\x94\xe2\x80\xa2\xe2\x80\x93"
             "\xe2\x84\xa2.cof\n",
         .tail = closing(
             "\xe2\x82\xac\xe2\x80\x9a\xe2\x80\x9e\xe2\x80\xa6\xe2\x80\xa0\xe2\x80\xa1\xe2\x80\xb0"
             "\xe2\x80\xb9\xe2\x80\x98\xe2\x80\x99\xe2\x80\x9c\xe2\x80\x94\xe2\x80\xa2\xe2\x80"
             "\x93\xe2\x84\xa2",
             "\xe2\x82\xac\xe2\x80\x9a\xe2\x80\x9e\xe2\x80\xa6\xe2\x80\xa0\xe2\x80\xa1\xe2\x80\xb0"
             "\xe2\x80\xb9\xe2\x80\x98\xe2\x80\x99\xe2\x80\x9c\xe2\x80\x94\xe2\x80\xa2\xe2\x80"
             "\x93\xe2\x84\xa2.pdb"),
         .err = "",
         .status = 0,
         .after = {{"\xe2\x82\xac\xe2\x80\x9a\xe2\x80\x9e\xe2\x80\xa6\xe2\x80\xa0\xe2\x80\xa1\xe2"
                    "\x80\xb0"
                    "\xe2\x80\xb9\xe2\x80\x98\xe2\x80\x99\xe2\x80\x9c\xe2\x80\x94\xe2\x80\xa2\xe2"
                    "\x80\x93"
                    "\xe2\x84\xa2.pdb",
                    "\x80\x82\x84\x85\x86\x87\x89\x8b\x91\x92\x93\x97\x95\x96\x99", simpleRecord}},
         // Not on Windows: the test program's narrow file names do not carry
         // all of these characters there.
         .where = posixOnly},
        {.what = "a typed line over 19 characters is a path",
         .setup = {dir("folders"), dir("folders/v1.2"), file("folders/v1.2/WMM.COF", wmmModel)},
         .input = "folders/v1.2/wmm.cof\n",
         .listing = noFiles,
         .tail = closing("wmm", "folders/v1.2/wmm.pdb"),
         .err = "",
         .status = 0,
         .after = {{"folders/v1.2/wmm.pdb", "wmm", wmmRecord}, {"folders.pdb", nullptr, ""}}},
        {.what = "a typed path in quotes, spaces around them",
         .setup = {file("my model.cof", simpleModel)},
         .input = "  \"my model\" \r\n",
         .listing = "\tmy model.cof\n",
         .tail = closing("my model", "my model.pdb"),
         .err = "",
         .status = 0,
         .after = {{"my model.pdb", "my model", simpleRecord}}},
        {.what = "a short path in quotes takes the rules of the command line",
         .setup = {dir("v1.2"), file("v1.2/m.cof", simpleModel)},
         .input = "\"v1.2/m\"\n",
         .listing = noFiles,
         .tail = closing("m", "v1.2/m.pdb"),
         .err = "",
         .status = 0,
         .after = {{"v1.2/m.pdb", "m", simpleRecord}, {"v1.pdb", nullptr, ""}}},
        {.what = "a typed line in single quotes, a space after it, is read as the shell reads it",
         .setup = {file("my model.cof", simpleModel)},
         .input = "'my model.cof' \n",
         .listing = "\tmy model.cof\n",
         .tail = closing("my model", "my model.pdb"),
         .err = "",
         .status = 0,
         .after = {{"my model.pdb", "my model", simpleRecord}},
         .where = posixOnly},
        {.what = "a space after a backslash is part of the name, the space after it is not",
         .setup = {file("my model.cof", simpleModel)},
         .input = "my\\ model \n",
         .listing = "\tmy model.cof\n",
         .tail = closing("my model", "my model.pdb"),
         .err = "",
         .status = 0,
         .after = {{"my model.pdb", "my model", simpleRecord}},
         .where = posixOnly},
        {.what = "the shell's quotes joined: a quote inside single quotes, a backslash in double "
                 "quotes",
         .setup = {file("it's.cof", simpleModel), file("a\\b.cof", wmmModel)},
         .input = "'it'\\''s'\n",
         .listing = "\ta\\b.cof\n\tit's.cof\n",
         .tail = closing("it's", "it's.pdb"),
         .err = "",
         .status = 0,
         .after = {{"it's.pdb", "it's", simpleRecord}},
         .where = posixOnly},
        {.what = "in double quotes a backslash stays before a letter",
         .setup = {file("a\\b.cof", wmmModel)},
         .input = "\"a\\b\"\n",
         .listing = "\ta\\b.cof\n",
         .tail = closing("a\\b", "a\\b.pdb"),
         .err = "",
         .status = 0,
         .after = {{"a\\b.pdb", "a\\b", wmmRecord}},
         .where = posixOnly},
        {.what = "a backslash in single quotes, a quote after a backslash in double quotes",
         .setup = {file("a\\\"b\"c.cof", simpleModel)},
         .input = "'a\\\"b'\"\\\"c\"\n",
         .listing = "\ta\\\"b\"c.cof\n",
         .tail = closing("a\\\"b\"c", "a\\\"b\"c.pdb"),
         .err = "",
         .status = 0,
         .after = {{"a\\\"b\"c.pdb", "a\\\"b\"c", simpleRecord}},
         .where = posixOnly},
        {.what = "a quote left open after a backslash is no quoting either",
         .setup = {file("\"ab\\.cof", simpleModel)},
         .input = "\"ab\\\n",
         .listing = "\t\"ab\\.cof\n",
         .tail = closing("\"ab\\", "\"ab\\.pdb"),
         .err = "",
         .status = 0,
         .after = {{"\"ab\\.pdb", "\"ab\\", simpleRecord}},
         .where = posixOnly},
        {.what = "a quote left open is no quoting: the line keeps the dialogue's rules",
         .setup = {file("'abc.cof", simpleModel)},
         .input = "'abc\n",
         .listing = "\t'abc.cof\n",
         .tail = closing("'abc", "'abc.pdb"),
         .err = "",
         .status = 0,
         .after = {{"'abc.pdb", "'abc", simpleRecord}},
         .where = posixOnly},
        {.what = "a backslash and a space are a folder and a name on Windows",
         .setup = {dir("my"), file("my/ model.cof", simpleModel)},
         .input = "my\\ model\n",
         .listing = noFiles,
         .tail = closing("my\\ model", "my\\ model.pdb"),
         .err = "",
         .status = 0,
         .after = {{"my/ model.pdb", "my\\ model", simpleRecord}},
         .where = windowsOnly},
        {.what =
             "a typed line of 19 characters keeps the dialogue's rules, its '.' in the folder too",
         .setup = {dir("v1.2"), file("v1.2/abcdefghij.cof", simpleModel)},
         .input = "v1.2/abcdefghij.cof\n",
         .listing = noFiles,
         .tail = closing("v1", "v1.pdb"),
         .err = "",
         .status = 0,
         .after = {{"v1.pdb", "v1", simpleRecord}, {"v1.2/abcdefghij.pdb", nullptr, ""}}},
        {.what = "a letter and a combining mark are the one letter of Windows-1252 they make",
         .setup = {file("Cafe\xcc\x81 S\xcc\x8cy\xcc\x88.cof", simpleModel)},
         .input = "Cafe\xcc\x81 S\xcc\x8cy\xcc\x88\n",
         .listing = "\tCafe\xcc\x81 S\xcc\x8cy\xcc\x88.cof\n",
         .tail = closing("Cafe\xcc\x81 S\xcc\x8cy\xcc\x88", "Cafe\xcc\x81 S\xcc\x8cy\xcc\x88.pdb"),
         .err = "",
         .status = 0,
         .after = {{"Cafe\xcc\x81 S\xcc\x8cy\xcc\x88.pdb", "Caf\xe9 \x8a\xff", simpleRecord}}},
        {.what = "the letters Z and z, found and listed as one letter",
         .setup = {file("zZ.COF", wmmModel), file("_.cof", simpleModel)},
         .input = "Zz\n",
         .listing = "\tzZ.COF\n\t_.cof\n",
         .tail = closing("Zz", "Zz.pdb"),
         .err = "",
         .status = 0,
         .after = {{"Zz.pdb", "Zz", wmmRecord}}},
        {.what = "CR LF typed",
         .setup = {file("abc.cof", simpleModel)},
         .input = "abc\r\n",
         .listing = "\tabc.cof\n",
         .tail = closing("abc", "abc.pdb"),
         .err = "",
         .status = 0,
         .after = {{"abc.pdb", "abc", simpleRecord}}},
        {.what = "last line without a line end",
         .setup = {file("abc.cof", simpleModel)},
         .input = "abc",
         .listing = "\tabc.cof\n",
         .tail = closing("abc", "abc.pdb"),
         .err = "",
         .status = 0,
         .after = {{"abc.pdb", "abc", simpleRecord}}},
        {.what = "spaces typed are part of the name",
         .setup = {file(" abc.cof", simpleModel)},
         .input = " abc\n",
         .listing = "\t abc.cof\n",
         .tail = closing(" abc", " abc.pdb"),
         .err = "",
         .status = 0,
         .after = {{" abc.pdb", " abc", simpleRecord}}},
        {.what = "a space typed after a name that has none",
         .setup = {file("sample.cof", simpleModel)},
         .input = "sample \n",
         .listing = "\tsample.cof\n",
         .tail = closing("sample", "sample.pdb"),
         .err = "",
         .status = 0,
         .after = {{"sample.pdb", "sample", simpleRecord}, {"sample .pdb", nullptr, ""}}},
        {.what = "spaces around a name found in another letter case, the name fitting only without "
                 "them",
         .setup = {file("ABCDEFGHIJKLMNO.COF", wmmModel)},
         .input = "  abcdefghijklmno \n",
         .listing = "\tABCDEFGHIJKLMNO.COF\n",
         .tail = closing("abcdefghijklmno", "abcdefghijklmno.pdb"),
         .err = "",
         .status = 0,
         .after = {{"abcdefghijklmno.pdb", "abcdefghijklmno", wmmRecord}}},
        {.what = "a name with its spaces wins over the name without them",
         .setup = {file(" abc.cof", simpleModel), file("abc.cof", wmmModel)},
         .input = " abc\n",
         .listing = "\t abc.cof\n\tabc.cof\n",
         .tail = closing(" abc", " abc.pdb"),
         .err = "",
         .status = 0,
         .after = {{" abc.pdb", " abc", simpleRecord}, {"abc.pdb", nullptr, ""}}},
        {.what = "an existing database file is overwritten",
         .setup = {file("abc.cof", simpleModel), file("abc.pdb", std::string(500, 'o'))},
         .input = "abc\n",
         .listing = "\tabc.cof\n",
         .tail = closing("abc", "abc.pdb"),
         .err = "",
         .status = 0,
         .after = {{"abc.pdb", "abc", simpleRecord}}},
        {.what = "the longest names",
         .setup = {file("abcdefghijklmno.cof", simpleModel),
                   file("ABCDEFGHIJKLMNO.c", simpleModel)},
         .input = "abcdefghijklmno\n",
         .listing = "\tabcdefghijklmno.cof\n",
         .tail = closing("abcdefghijklmno", "abcdefghijklmno.pdb"),
         .err = "",
         .status = 0,
         .after = {{"abcdefghijklmno.pdb", "abcdefghijklmno", simpleRecord}}},
        {.what = "a published name typed without its extension",
         .setup = {file("WMM.COF", wmmModel)},
         .input = "WMM\n",
         .listing = "\tWMM.COF\n",
         .tail = closing("WMM", "WMM.pdb"),
         .err = "",
         .status = 0,
         .after = {{"WMM.pdb", "WMM", wmmRecord}}},
        {.what = "a published name typed in lower case",
         .setup = {file("WMM.COF", wmmModel)},
         .input = "wmm\n",
         .listing = "\tWMM.COF\n",
         .tail = closing("wmm", "wmm.pdb"),
         .err = "",
         .status = 0,
         .after = {{"wmm.pdb", "wmm", wmmRecord}}},
        {.what = "a published name typed with its extension in lower case",
         .setup = {dir("sub"), file("sub/WMM.COF", wmmModel)},
         .input = "sub/wmm.cof\n",
         .listing = noFiles,
         .tail = closing("sub/wmm", "sub/wmm.pdb"),
         .err = "",
         .status = 0,
         .after = {{"sub/wmm.pdb", "sub/wmm", wmmRecord}}},
        {.what = "an exact match wins over one in another letter case",
         .setup = {file("WMM.COF", simpleModel), file("wmm.cof", wmmModel)},
         .input = "wmm\n",
         .listing = "\tWMM.COF\n\twmm.cof\n",
         .tail = closing("wmm", "wmm.pdb"),
         .err = "",
         .status = 0,
         .after = {{"wmm.pdb", "wmm", wmmRecord}},
         .where = posixOnly},
        {.what = "a Ctrl-Z ends the typed line",
         .setup = {file("abc.cof", simpleModel)},
         .input = "abc\x1a",
         .listing = "\tabc.cof\n",
         .tail = closing("abc", "abc.pdb"),
         .err = "",
         .status = 0,
         .after = {{"abc.pdb", "abc", simpleRecord}}},
        {.what = "a model file with a UTF-8 byte order mark",
         .setup = {file("bom.cof", "\xEF\xBB\xBF" + std::string(wmmModel))},
         .input = "bom\n",
         .listing = "\tbom.cof\n",
         .tail = closing("bom", "bom.pdb"),
         .err = "",
         .status = 0,
         .after = {{"bom.pdb", "bom", wmmRecord}}},
        {.what = "a byte order mark and CR LF line ends",
         .setup = {file("bom.cof", "\xEF\xBB\xBF" + withCrLf(wmmModel))},
         .input = "bom\n",
         .listing = "\tbom.cof\n",
         .tail = closing("bom", "bom.pdb"),
         .err = "",
         .status = 0,
         .after = {{"bom.pdb", "bom", wmmRecord}}},
        {.what = "a model file whose lines end in CR",
         .setup = {file("mac.cof", withCr(wmmModel))},
         .input = "mac\n",
         .listing = "\tmac.cof\n",
         .tail = closing("mac", "mac.pdb"),
         .err = "",
         .status = 0,
         .after = {{"mac.pdb", "mac", wmmRecord}}},
        {.what = "a typed line of 19 characters",
         .setup = {file("ABCDEFGHIJKLMNO.cof", simpleModel)},
         .input = "ABCDEFGHIJKLMNO.cof\n",
         .listing = "\tABCDEFGHIJKLMNO.cof\n",
         .tail = closing("ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNO.pdb"),
         .err = "",
         .status = 0,
         .after = {{"ABCDEFGHIJKLMNO.pdb", "ABCDEFGHIJKLMNO", simpleRecord}}},
    };
    // Each case has its own scratch folder, so the order of the rows does not matter and the same
    // names can be used again.
    for (const Case &c : cases) {
        // An ASSERT that fails within a case returns from the function that holds it, so the cases
        // after it still run.
        runCase(c);
    }
}

// What the list before the prompt shows: plain files with the extension in any letter case, sorted
// without regard to case, with unprintable characters replaced. Each case also types a name, since
// the run has to go on to its normal end after the list.
TEST(Dialogue, Listing) {
    // More names than the listing first makes room for.
    std::vector<Entry> many;
    // The expected text grows from its front while the files are made, because the loop counts
    // downwards: the file made last stands first.
    std::string manyListed;
    // The files are made in the reverse of their order in the list. A program that showed them in
    // the order the folder gives them would be likely to fail here.
    for (int i = 69; i >= 0; i--) {
        // Adding 100 and dropping the first digit pads to two digits: 7 gives "107", then "07",
        // then m07.cof. Without the padding m10 would sort before m7 and the order of the names
        // would not be that of the numbers.
        std::string name = "m" + std::to_string(100 + i).substr(1) + ".cof";
        many.push_back(file(name, simpleModel));
        manyListed = "\t" + name + "\n" + manyListed;
    }
    // The '?' stands for one character where the bytes are UTF-8 and for one byte where they are
    // not: the control character C2 9B shows as a single '?', while ED A0 80, which UTF-8 does not
    // allow, shows as three. x.cof comes before X2.COF because case is set aside and '.' sorts
    // before '2'.
    const Case cases[] = {
        {.what = "70 model files",
         .setup = many,
         .input = "m07\n",
         .listing = manyListed,
         .tail = closing("m07", "m07.pdb"),
         .err = "",
         .status = 0,
         .after = {{"m07.pdb", "m07", simpleRecord}}},
        {.what = "only plain files, in name order, any letter case",
         .setup = {file("x.cof", simpleModel),
                   dir("d.cof"),
                   file(".h.cof", simpleModel),
                   file("X2.COF", simpleModel),
                   {Entry::readOnlyFile, "r.cof", simpleModel},
                   file("notes.txt", ""),
                   file("x.cofx", ""),
                   file("x.coffee", "")},
         .input = "x\n",
         .listing = "\tr.cof\n\tx.cof\n\tX2.COF\n",
         .tail = closing("x", "x.pdb"),
         .err = "",
         .status = 0,
         .after = {{"x.pdb", "x", simpleRecord}}},
        {.what = "nothing to list",
         .setup = {dir("d.cof"), file("m.txt", simpleModel)},
         .input = "m.txt\n",
         .listing = noFiles,
         .tail = closing("m", "m.pdb"),
         .err = "",
         .status = 0,
         .after = {{"m.pdb", "m", simpleRecord}}},
        {.what = "FIFOs and dangling links are left out, links to files listed",
         .setup = {file("x.cof", simpleModel),
                   {Entry::fifo, "f.cof", ""},
                   {Entry::symlink, "dangling.cof", "nowhere"},
                   {Entry::symlink, "k.cof", "x.cof"}},
         .input = "k\n",
         .listing = "\tk.cof\n\tx.cof\n",
         .tail = closing("k", "k.pdb"),
         .err = "",
         .status = 0,
         .after = {{"k.pdb", "k", simpleRecord}},
         .where = posixOnly},
        {.what = "control characters and bytes outside UTF-8 in names are shown as '?'",
         .setup = {file("\x1b[31mred.cof", simpleModel), file("fake\n\tgood.cof", simpleModel),
                   file("del\x7f.cof", simpleModel), file("caf\xc3\xa9.cof", simpleModel),
                   file("unit\x1f.cof", simpleModel), file("c1\xc2\x9b.cof", simpleModel),
                   file("bad\xff\xc3.cof", simpleModel), file("sur\xed\xa0\x80.cof", simpleModel)},
         .input = "caf\xc3\xa9\n",
         .listing = "\t?[31mred.cof\n\tbad??.cof\n\tc1?.cof\n\tcaf\xc3\xa9.cof\n\tdel?.cof\n"
                    "\tfake??good.cof\n\tsur???.cof\n\tunit?.cof\n",
         .tail = closing("caf\xc3\xa9", "caf\xc3\xa9.pdb"),
         .err = "",
         .status = 0,
         .after = {{"caf\xc3\xa9.pdb", "caf\xe9", simpleRecord}},
         .where = posixOnly},
        {.what = "names beyond ASCII are listed as they are, in UTF-8",
         .setup = {file("x.cof", simpleModel),
                   file("\xD0\x9A\xD0\xB0\xD1\x80\xD1\x82\xD0\xB0.cof", ""),
                   file("M\xC3\xBCller.cof", ""), file("\xE5\x9C\xB0\xE5\x9B\xB3.cof", "")},
         .input = "x\n",
         .listing = "\tM\xC3\xBCller.cof\n\tx.cof\n\t\xD0\x9A\xD0\xB0\xD1\x80\xD1\x82\xD0\xB0.cof\n"
                    "\t\xE5\x9C\xB0\xE5\x9B\xB3.cof\n",
         .tail = closing("x", "x.pdb"),
         .err = "",
         .status = 0,
         .after = {{"x.pdb", "x", simpleRecord}}},
        {.what = "hidden and system files are left out, files without the archive bit listed",
         .setup = {file("x.cof", simpleModel),
                   {Entry::attributes, "hid.cof", simpleModel, 0x02},
                   {Entry::attributes, "sys.cof", simpleModel, 0x04},
                   {Entry::attributes, "both.cof", simpleModel, 0x06},
                   {Entry::attributes, "plain.cof", simpleModel, 0x80},
                   {Entry::attributes, "ro.cof", simpleModel, 0x01}},
         .input = "hid\n",
         .listing = "\tplain.cof\n\tro.cof\n\tx.cof\n",
         .tail = closing("hid", "hid.pdb"),
         .err = "",
         .status = 0,
         .after = {{"hid.pdb", "hid", simpleRecord}},
         .where = windowsOnly},
    };
    for (const Case &c : cases) {
        runCase(c);
    }
}

// Lines that end in an error and status 1, with no database file made and an earlier one
// unchanged. A few rows succeed: they mark where a refusal begins, as a name that merely starts
// with a single quote does beside a path put in single quotes.
TEST(Dialogue, RefusedInput) {
    const std::string failed = ""; // nothing follows the prompt on standard output
    // A hundred names that differ in letter case alone: the error lists as
    // many as fit in about 1 KB, in name order.
    std::vector<Entry> variants = {dir("sub")};
    // The bare names, as the error lists them; the same files stand in variants with their folder
    // in front, as the setup needs them.
    std::vector<std::string> names;
    // Seven letters allow 128 spellings, so the numbers 0 to 99, read as bits, give a hundred
    // different names. The extension stays in small letters, so the typed "abcdefg.COF" equals
    // none of them and all hundred match it only without regard to case.
    for (int i = 0; i < 100; i++) {
        std::string name = "abcdefg.cof";
        for (int bit = 0; bit < 7; bit++) {
            if ((i >> bit & 1) != 0) {
                // Subtracting the distance between small and capital letters makes a capital of
                // the letter whose bit is set. For i = 5, binary 101, these are the first and the
                // third: "AbCdefg.cof".
                name[static_cast<size_t>(bit)] -= 'a' - 'A';
            }
        }
        names.push_back(name);
        variants.push_back(file("sub/" + name, simpleModel));
    }
    // Sorted by bytes, capitals first, as the error is expected to list them. The first is
    // "ABCDEFg.cof", from i = 63; the name all in capitals would need 127 and is not made.
    std::sort(names.begin(), names.end());
    // A typed line of 4,096 characters, the program's limit.
    std::string longestLine = "abcdefgh";
    // Eight characters and steps of two reach 4096 exactly, after 2,044 steps. The line is just
    // short enough to be taken whole and, at more than 4074 characters, too long as a path, so the
    // error must speak of the path and not of the line.
    while (longestLine.size() < 4096) {
        longestLine = "d/" + longestLine;
    }
    // Seventy-eight names are expected: the first takes 11 characters and each further one 13 with
    // its comma and space, together 11 + 77 * 13 = 1,012. One more would make 1,025 and pass 1 KB.
    // The dots stand for the other 22.
    std::string listed = "Error: sub/abcdefg.COF matches more than one file: " + names[0];
    for (size_t i = 1; i < 78; i++) {
        listed += ", " + names[i];
    }
    listed += ", ...\n";
    // A name of 16 characters is refused in three wordings, which show the way it was read.
    // "abcdefghijklmnop" has no '.', "abcdefghijklmnop.x" has one but stays within 19 characters,
    // and with ".cof" the line has 20 characters and is a path, which the message then quotes.
    const Case cases[] = {
        {.what = "a name beginning with '.' in a folder part",
         .setup = {file("WMM.COF", wmmModel)},
         .input = "./WMM.COF\n",
         .listing = "\tWMM.COF\n",
         .tail = failed,
         .err = "Error: the model name of ./WMM.COF is empty\n",
         .status = 1,
         .after = {{".pdb", nullptr, ""}}},
        {.what = "an empty line beside a file named .cof",
         .setup = {file(".cof", simpleModel)},
         .input = "\n",
         .listing = noFiles,
         .tail = failed,
         .err = "Error: the model name of .cof is empty\n",
         .status = 1,
         .after = {{".pdb", nullptr, ""}}},
        {.what = "an escape sequence typed is shown as '?'",
         .setup = {},
         .input = "x.\x1b[2J\n",
         .listing = noFiles,
         .tail = failed,
         .err = "Error: could not find x.?[2J\n",
         .status = 1,
         .after = {}},
        {.what = "names that match are shown as the listing shows them",
         .setup = {file("w.\x1b[1m", simpleModel), file("W.\x1b[1M", simpleModel)},
         .input = "w.\x1b[1M\n",
         .listing = noFiles,
         .tail = failed,
         .err = "Error: w.?[1M matches more than one file: W.?[1M, w.?[1m\n",
         .status = 1,
         .after = {{"w.pdb", nullptr, ""}},
         .where = posixOnly},
        {.what = "the neighbours of Z and z are no letters",
         .setup = {file("a{.cof", simpleModel)},
         .input = "a[\n",
         .listing = "\ta{.cof\n",
         .tail = failed,
         .err = "Error: could not find a[.cof\n",
         .status = 1,
         .after = {{"a[.pdb", nullptr, ""}}},
        {.what = "the neighbours of A and a are no letters",
         .setup = {file("a`.cof", simpleModel)},
         .input = "a@\n",
         .listing = "\ta`.cof\n",
         .tail = failed,
         .err = "Error: could not find a@.cof\n",
         .status = 1,
         .after = {{"a@.pdb", nullptr, ""}}},
        {.what = "a name that cannot be opened beside one in another letter case",
         .setup = {file("WMM.COF", wmmModel), {Entry::symlink, "wmm.cof", "wmm.cof"}},
         .input = "wmm\n",
         .listing = "\tWMM.COF\n",
         .tail = failed,
         .err = "Error: could not open wmm.cof: its symbolic links loop or run too deep\n",
         .status = 1,
         .after = {{"wmm.pdb", nullptr, ""}},
         .where = posixOnly},
        {.what = "more names in other letter cases than the error can list",
         .setup = variants,
         .input = "sub/abcdefg.COF\n",
         .listing = noFiles,
         .tail = failed,
         .err = listed,
         .status = 1,
         .after = {{"sub/abcdefg.pdb", nullptr, ""}},
         .where = posixOnly},
        {.what = "a file of the two bytes FF FE",
         .setup = {file("u.cof", "\xFF\xFE")},
         .input = "u\n",
         .listing = "\tu.cof\n",
         .tail = failed,
         .err = "Error: u.cof is UTF-16 text; save it as ANSI or UTF-8 text\n",
         .status = 1,
         .after = {{"u.pdb", nullptr, ""}}},
        {.what = "a model file that is not there",
         .setup = {},
         .input = "nothere\n",
         .listing = noFiles,
         .tail = failed,
         .err = "Error: could not find nothere.cof\n",
         .status = 1,
         .after = {{"nothere.pdb", nullptr, ""}}},
        {.what = "an empty line",
         .setup = {},
         .input = "\n",
         .listing = noFiles,
         .tail = failed,
         .err = "Error: could not find .cof\n",
         .status = 1,
         .after = {{".pdb", nullptr, ""}}},
        {.what = "a path through a plain file",
         .setup = {file("f", "")},
         .input = "f/abc\n",
         .listing = noFiles,
         .tail = failed,
         .err = "Error: could not find f/abc.cof\n",
         .status = 1,
         .after = {}},
        {.what = "a typed line of 20 characters is a path, its model name still at most 15",
         .setup = {file("ABCDEFGHIJKLMNOP.cof", simpleModel)},
         .input = "ABCDEFGHIJKLMNOP.cof\n",
         .listing = "\tABCDEFGHIJKLMNOP.cof\n",
         .tail = failed,
         .err = "Error: the model name of ABCDEFGHIJKLMNOP.cof is longer than 15 characters\n",
         .status = 1,
         .after = {{"ABCDEFGHIJKLMNOP.pdb", nullptr, ""}}},
        {.what = "a line as long as the longest path is taken whole, and refused as a path",
         .setup = {},
         .input = longestLine + "\n",
         .listing = noFiles,
         .tail = failed,
         .err = "Error: the path " + longestLine + " is longer than 4074 characters\n",
         .status = 1,
         .after = {}},
        {.what = "a line longer than any path, taken up to its line end and no further",
         .setup = {},
         .input = std::string(5000, 'a') + "\nabc\n",
         .listing = noFiles,
         .tail = failed,
         .err = "Error: the line typed is longer than 4096 characters\n",
         .status = 1,
         .after = {}},
        // One byte is read at a time: under Wine, two megabytes would take long.
        {.what = "a line that never ends, taken no further than a megabyte",
         .setup = {},
         .input = std::string(2 * 1024 * 1024, '\0'),
         .listing = noFiles,
         .tail = failed,
         .err = "Error: the line typed is longer than 4096 characters\n",
         .status = 1,
         .after = {},
         .where = posixOnly},
        {.what = "a model name with a character that Windows-1252 lacks",
         .setup = {file("\xd0\x9a\xd0\xb0\xd1\x80\xd1\x82\xd0\xb0.cof", simpleModel)},
         .input = "\xd0\x9a\xd0\xb0\xd1\x80\xd1\x82\xd0\xb0\n",
         .listing = "\t\xd0\x9a\xd0\xb0\xd1\x80\xd1\x82\xd0\xb0.cof\n",
         .tail = failed,
         .err = "Error: the model name \xd0\x9a\xd0\xb0\xd1\x80\xd1\x82\xd0\xb0 has a character "
                "outside "
                "Windows-1252, the handheld's character set (U+041A); rename the file\n",
         .status = 1,
         .after = {{"\xd0\x9a\xd0\xb0\xd1\x80\xd1\x82\xd0\xb0.pdb", nullptr, ""}}},
        {.what = "a combining mark after a letter Windows-1252 has no accented form of",
         .setup = {},
         .input = "q\xcc\x81\n",
         .listing = noFiles,
         .tail = failed,
         .err =
             "Error: the model name q\xcc\x81 has a character outside Windows-1252, the handheld's "
             "character set (U+0301); rename the file\n",
         .status = 1,
         .after = {}},
        {.what = "a model name holding DEL",
         .setup = {},
         .input = "del\x7f\n",
         .listing = noFiles,
         .tail = failed,
         .err = "Error: the model name del? holds a control character\n",
         .status = 1,
         .after = {}},
        {.what = "a model name holding 0x1F",
         .setup = {},
         .input = "unit\x1f\n",
         .listing = noFiles,
         .tail = failed,
         .err = "Error: the model name unit? holds a control character\n",
         .status = 1,
         .after = {}},
        {.what = "spaces around a name found neither with them nor without them",
         .setup = {},
         .input = " nothere \n",
         .listing = noFiles,
         .tail = failed,
         .err = "Error: could not find  nothere .cof\n",
         .status = 1,
         .after = {}},
        {.what = "single quotes are part of the name on Windows",
         .setup = {file("my model.cof", simpleModel)},
         .input = "'my model'\n",
         .listing = "\tmy model.cof\n",
         .tail = failed,
         .err = "Error: could not find 'my model'.cof\n",
         .status = 1,
         .after = {{"my model.pdb", nullptr, ""}},
         .where = windowsOnly},
        {.what = "a backslash at the line's end is no quoting",
         .setup = {},
         .input = "my\\ model\\\n",
         .listing = noFiles,
         .tail = failed,
         .err = "Error: could not find my\\ model\\.cof\n",
         .status = 1,
         .after = {},
         .where = posixOnly},
        {.what = "two quoted words are no path: the line is taken as it is",
         .setup = {file("a.cof", simpleModel), file("b.cof", simpleModel)},
         .input = "'a.cof' 'b.cof'\n",
         .listing = "\ta.cof\n\tb.cof\n",
         .tail = failed,
         .err = "Error: could not find 'a.cof' 'b.cof'\n",
         .status = 1,
         .after = {{"a.pdb", nullptr, ""}, {"'a.pdb", nullptr, ""}},
         .where = posixOnly},
        {.what = "a model name that is not UTF-8",
         .setup = {file("M\xfcller.cof", simpleModel)},
         .input = "M\xfcller\n",
         .listing = "\tM?ller.cof\n",
         .tail = failed,
         .err = "Error: the model name M?ller is not UTF-8 text\n",
         .status = 1,
         .after = {{"M\xfcller.pdb", nullptr, ""}},
         .where = posixOnly},
        {.what = "a model name whose last part is empty",
         .setup = {dir("a"), file("a/x.cof", simpleModel)},
         .input = "a/../a/x.cof\n",
         .listing = noFiles,
         .tail = failed,
         .err = "Error: the model name of a/../a/x.cof is empty\n",
         .status = 1,
         .after = {{"a/.pdb", nullptr, ""}}},
        {.what = "sixteen characters of Windows-1252",
         .setup = {},
         .input = "\xc3\x84\xc3\x96\xc3\x9c\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f\xc3\xa9\xc3\xa8\xc3\xaa"
                  "\xc3\xab"
                  "\xc3\xa0\xc3\xa1\xc3\xa2\xc3\xa3\xc3\xa5\n",
         .listing = noFiles,
         .tail = failed,
         .err = "Error: a name without '.' is longer than 15 characters\n",
         .status = 1,
         .after = {}},
        {.what = "a name without '.' of 16 characters",
         .setup = {file("abcdefghijklmnop.cof", simpleModel)},
         .input = "abcdefghijklmnop\n",
         .listing = "\tabcdefghijklmnop.cof\n",
         .tail = failed,
         .err = "Error: a name without '.' is longer than 15 characters\n",
         .status = 1,
         .after = {{"abcdefghijklmnop.pdb", nullptr, ""}}},
        {.what = "a model name of 16 characters",
         .setup = {file("abcdefghijklmnop.x", simpleModel)},
         .input = "abcdefghijklmnop.x\n",
         .listing = noFiles,
         .tail = failed,
         .err = "Error: the model name is longer than 15 characters\n",
         .status = 1,
         .after = {{"abcdefghijklmnop.pdb", nullptr, ""}}},
        {.what = "a NUL byte typed",
         .setup = {file("ab.cof", simpleModel)},
         .input = std::string("ab\0c\n", 5),
         .listing = "\tab.cof\n",
         .tail = failed,
         .err = "Error: the name typed contains a NUL byte\n",
         .status = 1,
         .after = {{"ab.pdb", nullptr, ""}}},
        {.what = "the database file would be the model file",
         .setup = {file("abc.pdb", simpleModel)},
         .input = "abc.pdb\n",
         .listing = noFiles,
         .tail = failed,
         .err = "Error: the database file abc.pdb would overwrite the model file\n",
         .status = 1,
         .after = {{"abc.pdb", nullptr, simpleModel, true}}},
        {.what = "a name that matches several files in other letter cases",
         .setup = {file("WMM.COF", simpleModel), file("wmm.cof", simpleModel)},
         .input = "Wmm\n",
         .listing = "\tWMM.COF\n\twmm.cof\n",
         .tail = failed,
         .err = "Error: Wmm.cof matches more than one file: WMM.COF, wmm.cof\n",
         .status = 1,
         .after = {{"Wmm.pdb", nullptr, ""}},
         .where = posixOnly},
        {.what = "an accented name typed finds its file",
         .setup = {file("M\xC3\xBCller.cof", "")},
         .input = "M\xC3\xBCller\n",
         .listing = "\tM\xC3\xBCller.cof\n",
         .tail = failed,
         .err = "Error: M\xC3\xBCller.cof is empty\n",
         .status = 1,
         .after = {{"M\xC3\xBCller.pdb", nullptr, ""}}},
        {.what = "a device is not read: aux",
         .setup = {},
         .input = "aux\n",
         .listing = noFiles,
         .tail = failed,
         .err = "Error: could not find aux.cof\n",
         .status = 1,
         .after = {},
         .where = windowsOnly},
        {.what = "a device is not read, nor waited on: com1",
         .setup = {},
         .input = "COM1\n",
         .listing = noFiles,
         .tail = failed,
         .err = "Error: could not find COM1.cof\n",
         .status = 1,
         .after = {},
         .where = windowsOnly},
        {.what = "a stream inside the model file is no name for the database file",
         .setup = {file("WMM.COF", wmmModel)},
         .input = "WMM.COF:stream\n",
         .listing = "\tWMM.COF\n",
         .tail = failed,
         .err = "Error: WMM.COF:stream holds a ':' past its drive, which names a stream inside a "
                "file\n",
         .status = 1,
         .after = {{"WMM.COF", nullptr, wmmModel, true}, {"WMM.pdb", nullptr, ""}},
         .where = windowsOnly},
        {.what = "a path whose double quote is not closed: the quote is at fault, not a stream",
         .setup = {file("WMM.COF", wmmModel)},
         .input = "\"C:\\WMM.COF\n",
         .listing = "\tWMM.COF\n",
         .tail = failed,
         .err = "Error: the line typed begins with a double quote but does not end with one\n",
         .status = 1,
         .after = {{"WMM.pdb", nullptr, ""}},
         .where = windowsOnly},
        {.what = "a path in single quotes: the quotes are at fault, not a stream",
         .setup = {file("WMM.COF", wmmModel)},
         .input = " 'C:\\WMM.COF' \n",
         .listing = "\tWMM.COF\n",
         .tail = failed,
         .err = "Error: the line typed begins with a single quote, which quotes no path on "
                "Windows; type the path in double quotes or without them\n",
         .status = 1,
         .after = {{"WMM.pdb", nullptr, ""}},
         .where = windowsOnly},
        {.what = "a name that begins with a single quote is a name",
         .setup = {file("'s.cof", simpleModel)},
         .input = "'s\n",
         .listing = "\t's.cof\n",
         .tail = closing("'s", "'s.pdb"),
         .err = "",
         .status = 0,
         .after = {{"'s.pdb", "'s", simpleRecord}}},
        // Wine makes M_LL~XLA.COF the short name of M\xC3\xBCller.cof.
        {.what = "a model file typed by its short name is named after its long name",
         .setup = {file("M\xC3\xBCller.cof", simpleModel)},
         .input = "M_LL~XLA.COF\n",
         .listing = "\tM\xC3\xBCller.cof\n",
         .tail = closing("M\xC3\xBCller", "M\xC3\xBCller.pdb"),
         .err = "",
         .status = 0,
         .after = {{"M\xC3\xBCller.pdb", "M\xFCller", simpleRecord}},
         .where = windowsOnly},
        {.what = "a read-only database file is kept",
         .setup = {file("m.cof", simpleModel),
                   {Entry::attributes, "m.pdb", "an earlier database", 0x01}},
         .input = "m\n",
         .listing = "\tm.cof\n",
         .tail = failed,
         .err = "Error: could not create m.pdb: " + readOnly + "\n",
         .status = 1,
         .after = {{"m.pdb", nullptr, "an earlier database", true}},
         .where = windowsOnly},
        {.what = "a model file held open by another program is there: not found is not said",
         .setup = {{Entry::held, "m.cof", simpleModel}},
         .input = "m\n",
         .listing = "\tm.cof\n",
         .tail = failed,
         .err = "Error: could not open m.cof: it is in use by another program; close it there, "
                "then try "
                "again\n",
         .status = 1,
         .after = {{"m.pdb", nullptr, ""}},
         .where = windowsOnly},
        {.what = "a database file held open by another program is kept",
         .setup = {file("m.cof", simpleModel), {Entry::held, "m.pdb", "an earlier database"}},
         .input = "m\n",
         .listing = "\tm.cof\n",
         .tail = failed,
         .err = "Error: could not create m.pdb: " + heldOpen + "\n",
         .status = 1,
         .after = {{"m.pdb", nullptr, "an earlier database", true}},
         .where = windowsOnly},
        {.what = "a database file held open by a program that lets it be deleted is in use, not "
                 "in a folder that may not be written",
         .setup = {file("m.cof", simpleModel), {Entry::heldShared, "m.pdb", "an earlier database"}},
         .input = "m\n",
         .listing = "\tm.cof\n",
         .tail = failed,
         .err = "Error: could not create m.pdb: " + heldOpen + "\n",
         .status = 1,
         .after = {{"m.pdb", nullptr, "an earlier database", true}},
         .where = windowsOnly},
        {.what = "a folder is never the model file, whatever its letter case",
         .setup = {dir("ABC.COF")},
         .input = "abc\n",
         .listing = noFiles,
         .tail = failed,
         .err = "Error: could not find abc.cof\n",
         .status = 1,
         .after = {{"abc.pdb", nullptr, ""}}},
        {.what = "UTF-16 little-endian text",
         .setup = {file("u.cof", std::string("\xFF\xFE"
                                             "2\0"
                                             "0\0"
                                             "\n\0",
                                             8))},
         .input = "u\n",
         .listing = "\tu.cof\n",
         .tail = failed,
         .err = "Error: u.cof is UTF-16 text; save it as ANSI or UTF-8 text\n",
         .status = 1,
         .after = {{"u.pdb", nullptr, ""}}},
        {.what = "UTF-16 big-endian text beside an earlier database file",
         .setup = {file("u.cof", std::string("\xFE\xFF"
                                             "\0"
                                             "2\0"
                                             "0\0"
                                             "\n",
                                             8)),
                   file("u.pdb", "old")},
         .input = "u\n",
         .listing = "\tu.cof\n",
         .tail = failed,
         .err = "Error: u.cof is UTF-16 text; save it as ANSI or UTF-8 text\n",
         .status = 1,
         .after = {{"u.pdb", nullptr, "old", true}}},
        {.what = "UTF-32 little-endian text",
         .setup = {file("u.cof", std::string("\xFF\xFE\0\0"
                                             "2\0\0\0"
                                             "\n\0\0\0",
                                             12))},
         .input = "u\n",
         .listing = "\tu.cof\n",
         .tail = failed,
         .err = "Error: u.cof is UTF-32 text; save it as ANSI or UTF-8 text\n",
         .status = 1,
         .after = {{"u.pdb", nullptr, ""}}},
        {.what = "UTF-32 big-endian text beside an earlier database file",
         .setup = {file("u.cof", std::string("\0\0\xFE\xFF"
                                             "\0\0\0"
                                             "2\0\0\0"
                                             "\n",
                                             12)),
                   file("u.pdb", "old")},
         .input = "u\n",
         .listing = "\tu.cof\n",
         .tail = failed,
         .err = "Error: u.cof is UTF-32 text; save it as ANSI or UTF-8 text\n",
         .status = 1,
         .after = {{"u.pdb", nullptr, "old", true}}},
        {.what = "a faulty model file beside an earlier database file",
         .setup = {file("m.cof", "2025.0 M\n 1 0\n" + std::string(90, '1') + "\n999\n"),
                   file("m.pdb", "an earlier database")},
         .input = "m\n",
         .listing = "\tm.cof\n",
         .tail = failed,
         .err = "Error: m.cof line 3 is longer than 83 characters\n",
         .status = 1,
         .after = {{"m.pdb", nullptr, "an earlier database", true}}},
        {.what = "the database file name is taken by a directory",
         .setup = {file("m.cof", simpleModel), dir("m.pdb")},
         .input = "m\n",
         .listing = "\tm.cof\n",
         .tail = failed,
         .err = "Error: could not create m.pdb: a folder has that name; rename or move the folder, "
                "then "
                "try again\n",
         .status = 1,
         .after = {{"m.cof", nullptr, simpleModel, true}}},
    };
    // Among the rows run here are model files in UTF-16 and UTF-32. The mark FF FE 00 00 begins
    // with the mark FF FE, so the longer one has to be recognised first for the message to name
    // the right encoding, and the two bytes FF FE alone already count as UTF-16.
    for (const Case &c : cases) {
        runCase(c);
    }
}

// Text in UTF-16 with its mark, from its units, little-endian (as
// PowerShell 5's echo writes a file, and Notepad saves "Unicode") or
// big-endian.
std::string utf16Text(const std::u16string &units, bool bigEndian) {
    // utf16Bytes gives the units without a mark, as the cases of unmarked text use it; the mark
    // has to be in the same byte order as the units after it. Neither mark holds a zero byte, so
    // both can be plain literals.
    return (bigEndian ? "\xFE\xFF" : "\xFF\xFE") + utf16Bytes(units, bigEndian);
}

// The text after the first line ("more") is there for the check of the bytes taken in runCase:
// reading past the name's line would show in the count. An input file is read byte by byte by
// rules that depend on its first bytes, so the three marks and the unmarked form each have a row.
TEST(Dialogue, TypedLineWithAMark) {
    // An answer file saved by Notepad or written by PowerShell: its mark
    // is no part of the name, and UTF-16 is read as the text it is; taken
    // up to the end of its line and no further. Without a mark UTF-16 is
    // not guessed at: its zero bytes are NUL bytes.
    const std::string mueller = "M\xc3\xbcller";
    // The count for the little-endian row: a mark of 2 bytes, then 8 units up to and with the LF,
    // makes 18 bytes. The LF is at index 16 with its zero byte at 17, so the program must stop
    // between that zero and the "m" of "more".
    const Case cases[] = {
        {.what = "a UTF-8 mark and CR LF, as Notepad saves UTF-8",
         .setup = {file("sample.cof", simpleModel)},
         .input = "\xEF\xBB\xBFsample\r\nmore\r\n",
         .listing = "\tsample.cof\n",
         .tail = closing("sample", "sample.pdb"),
         .err = "",
         .status = 0,
         .after = {{"sample.pdb", "sample", simpleRecord}}},
        {.what = "UTF-16 little-endian, as PowerShell's echo writes it",
         .setup = {file(mueller + ".cof", simpleModel)},
         .input = utf16Text(u"M\u00FCller\r\nmore\r\n", false),
         .listing = "\t" + mueller + ".cof\n",
         .tail = closing(mueller, mueller + ".pdb"),
         .err = "",
         .status = 0,
         .after = {{mueller + ".pdb", "M\xfcller", simpleRecord}}},
        {.what = "UTF-16 big-endian, a line without its end",
         .setup = {file("sample.cof", simpleModel)},
         .input = utf16Text(u"sample", true),
         .listing = "\tsample.cof\n",
         .tail = closing("sample", "sample.pdb"),
         .err = "",
         .status = 0,
         .after = {{"sample.pdb", "sample", simpleRecord}}},
        {.what = "UTF-16 little-endian whose bytes hold a Ctrl-Z's (U+041A is 1A 04)",
         .setup = {},
         .input = utf16Text(u"\u041A\u0430\u0440\u0442\u0430\r\n", false),
         .listing = noFiles,
         .tail = "",
         .err = "Error: the model name \xD0\x9A\xD0\xB0\xD1\x80\xD1\x82\xD0\xB0 has a character "
                "outside Windows-1252, the handheld's character set (U+041A); rename the file\n",
         .status = 1,
         .after = {}},
        {.what = "UTF-16 without a mark",
         .setup = {file("sample.cof", simpleModel)},
         .input = utf16Bytes(u"sample\r\n", false),
         .listing = "\tsample.cof\n",
         .tail = "",
         .err = "Error: the name typed contains a NUL byte\n",
         .status = 1,
         .after = {{"sample.pdb", nullptr, ""}}},
        {.what = "a UTF-16 mark alone",
         .setup = {file("sample.cof", simpleModel)},
         .input = "\xFF\xFE",
         .listing = "\tsample.cof\n",
         .tail = "",
         .err = "Error: no model file name was typed\n",
         .status = 1,
         .after = {{"sample.pdb", nullptr, ""}}},
    };
    // In the row with U+041A the byte 1A is half of a character. Byte text ends its line at that
    // value, so the expected error, which shows the whole name, proves that the units were joined
    // before the end of the line was looked for.
    for (const Case &c : cases) {
        runCase(c);
    }
}

// An empty input and no input at all must come to the same end: the prompt is printed, then an
// error, and status 1. Nothing is converted, although an empty line would go on to look for
// ".cof".
TEST(Dialogue, EndOfInputAtThePrompt) {
    for (bool noInput : {false, true}) {
        Scratch scratch;
        Outcome run = runProgram(scratch, "", {}, noInput);
        EXPECT_EQ(run.out, banner + noFiles + prompt);
        EXPECT_EQ(run.err, "Error: no model file name was typed\n");
        EXPECT_EQ(run.status, 1);
    }
}

// Most of what is out of order in a model is only warned of: the record is written as the lines
// give it and the status is 0. Refused with status 1 are an empty file, a line over the limit, a
// NUL byte and a folder in place of a file, which the last rows hold.
TEST(Dialogue, ModelFilesOutsideTheFormat) {
    std::string big = "2025.0 BIG 01/01/25\n";
    for (int i = 0; i < 2500; i++) {
        big += "  1  0    -29380.2        0.0        5.8        0.0\n";
    }
    std::string bigRecord = "2025.0 BIG";
    // A line becomes 27 bytes: two spaces, 24 characters of fields with single spaces between
    // them, and one space for its line end. The record is thus 10 + 2500 * 27 + 4 = 67,514 bytes
    // with its terminator, past the 65,535 the warning names.
    for (int i = 0; i < 2500; i++) {
        bigRecord += "  1 0 -29380.2 0.0 5.8 0.0 ";
    }
    // 11 + 2426 * 27 + 22 bytes of record: as large as the handheld holds.
    std::string edge = "2025.0 EDGE 01/01/25\n";
    std::string edgeRecord = "2025.0 EDGE";
    // The lines make 2426 * 27 = 65,502 bytes; with the 11 of the header that is 65,513. One line
    // more would pass the limit, so what is missing is filled by the terminator.
    for (int i = 0; i < 2426; i++) {
        edge += "  1  0    -29380.2        0.0        5.8        0.0\n";
        edgeRecord += "  1 0 -29380.2 0.0 5.8 0.0 ";
    }
    // The terminator takes up the last 22 bytes: 21 digits and the line end. Any length does for a
    // terminator here, which makes it the one part of the record that can be stretched byte by
    // byte.
    edge += std::string(21, '9') + "\n";
    edgeRecord += std::string(21, '9') + "\n";
    // Checks the test's own arithmetic. If the lines above changed, the case below would still
    // pass but no longer stand at the limit, where a warning about the size must not yet come.
    EXPECT_EQ(edgeRecord.size(), 65535u);
    const std::string failed = "";
    // A tab does not separate fields: in the row with "2.5\t-3.5" the line counts 5 fields and its
    // third is no number. A warning of one kind is given once, with its first line and the number
    // of lines in all, so that row's two bad lines of each kind give one warning each.
    const Case cases[] = {
        {.what = "no terminator line",
         .setup = {file("m.cof", "2025.0 M\n 1 0 1.5 0 0 0\n 1 1 2.5 0 0 0\n")},
         .input = "m\n",
         .listing = "\tm.cof\n",
         .tail = closing("m", "m.pdb"),
         .err = "Warning: m.cof has no terminator line\n",
         .status = 0,
         .after = {{"m.pdb", "m", "2025.0 M 1 0 1.5 0 0 0  1 1 2.5 0 0 0 "}}},
        {.what = "a record too large for the handheld",
         .setup = {file("big.cof", big + "999\n")},
         .input = "big\n",
         .listing = "\tbig.cof\n",
         .tail = closing("big", "big.pdb"),
         .err = "Warning: big.cof line 3: degree 1, order 0 where degree 1, order 1 belongs (2499 "
                "lines "
                "in all)\n"
                "Warning: big.cof line 2502: the terminator comes after degree 1, order 0; degree "
                "1 runs "
                "to order 1\n"
                "Warning: the record is " +
                std::to_string(bigRecord.size() + 4) +
                " bytes long; the handheld holds at most 65535\n",
         .status = 0,
         .after = {{"big.pdb", "big", bigRecord + "999\n"}}},
        {.what = "a record of exactly 65,535 bytes",
         .setup = {file("edge.cof", edge)},
         .input = "edge\n",
         .listing = "\tedge.cof\n",
         .tail = closing("edge", "edge.pdb"),
         .err =
             "Warning: edge.cof line 3: degree 1, order 0 where degree 1, order 1 belongs (2425 "
             "lines "
             "in all)\n"
             "Warning: edge.cof line 2428: the terminator comes after degree 1, order 0; degree 1 "
             "runs to order 1\n",
         .status = 0,
         .after = {{"edge.pdb", "edge", edgeRecord}}},
        {.what = "a model with faults is written as it is, with its warnings",
         .setup = {file("f.cof",
                        "2025.0 F 01/01/25\n  1  0  -1.5  0.0  0.1\n  1  1  2.5\t-3.5  0.0  0.1\n"
                        "  2  1  x  0  0  0\n9999\n")},
         .input = "f\n",
         .listing = "\tf.cof\n",
         .tail = closing("f", "f.pdb"),
         .err = "Warning: f.cof line 2: the line holds 5 fields, not 6 (2 lines in all)\n"
                "Warning: f.cof line 3: field 3 is not a number (2 lines in all)\n"
                "Warning: f.cof line 4: degree 2, order 1 where degree 2, order 0 belongs\n"
                "Warning: f.cof line 5: the terminator comes after degree 2, order 1; degree 2 "
                "runs to "
                "order 2\n",
         .status = 0,
         .after = {{"f.pdb", "f",
                    "2025.0 F  1 0 -1.5 0.0 0.1   1 1 2.5\t-3.5 0.0 0.1   2 1 x 0 0 0 9999\n"}}},
        {.what = "both kinds of bad field, and a degree too long to hold",
         .setup = {file("f.cof",
                        "2025.0 F 01/01/25\n  1  x  -1.5  0.0  0.1  0.0\n"
                        "  1  1  2.5  -3.5  zero  0.1\n  123456789012345678901234  0  1 2 3 4\n"
                        "9999\n")},
         .input = "f\n",
         .listing = "\tf.cof\n",
         .tail = closing("f", "f.pdb"),
         .err = "Warning: f.cof line 2: field 2 is not a whole number\n"
                "Warning: f.cof line 3: field 5 is not a number\n"
                "Warning: f.cof line 4: degree 12345678901234567890..., order 0 where degree 2, "
                "order 0 "
                "belongs\n"
                "Warning: f.cof line 5: the terminator comes after degree 2, order 0; degree 2 "
                "runs to "
                "order 2\n",
         .status = 0,
         .after = {{"f.pdb", "f",
                    "2025.0 F  1 x -1.5 0.0 0.1 0.0   1 1 2.5 -3.5 zero 0.1 "
                    "  123456789012345678901234 0 1 2 3 4 9999\n"}}},
        {.what = "coefficient lines without indentation: the first stands apart from the name",
         .setup = {file("flat.cof",
                        "2025.0 FLAT 01/01/25\n\n1 0 -1.5 0.0 0.1 0.0\n1 1 2.5 -3.5 0.0 0.1\n"
                        "9999\n")},
         .input = "flat\n",
         .listing = "\tflat.cof\n",
         .tail = closing("flat", "flat.pdb"),
         .err = "",
         .status = 0,
         .after = {{"flat.pdb", "flat",
                    "2025.0 FLAT 1 0 -1.5 0.0 0.1 0.0 1 1 2.5 -3.5 0.0 0.1 9999\n"}}},
        // Coefficient lines without indentation: the first of degree 9
        // ends the record, and is read as coefficients.
        {.what = "an unindented line of degree 9 ends the record, the lines after it lost",
         .setup = {file("flat.cof", "2025.0 FLAT 01/01/25\n1 0 -1.5 0.0 0.1 0.0\n"
                                    "1 1 2.5 -3.5 0.0 0.1\n9 0 -1.5 0.0 0.1 0.0\n"
                                    "9 1 2.5 -3.5 0.0 0.1\n9999\n")},
         .input = "flat\n",
         .listing = "\tflat.cof\n",
         .tail = closing("flat", "flat.pdb"),
         .err = "Warning: flat.cof line 4: the line begins with '9', so it ends the record, but "
                "coefficient lines follow: line 5 and the lines after it are lost\n"
                "Warning: flat.cof line 4: the terminator line holds 6 fields: the handheld reads "
                "them as coefficients and finds no terminator\n",
         .status = 0,
         .after = {{"flat.pdb", "flat",
                    "2025.0 FLAT 1 0 -1.5 0.0 0.1 0.0 1 1 2.5 -3.5 0.0 0.1 9 0 -1.5 0.0 0.1 "
                    "0.0\n"}}},
        {.what = "a header of the epoch alone: the first coefficient is the model's name",
         .setup = {file("e.cof", "  2025.0\n  1  0  -1.5  0.0  0.1  0.0\n9999\n")},
         .input = "e\n",
         .listing = "\te.cof\n",
         .tail = closing("e", "e.pdb"),
         .err = "Warning: e.cof line 1: the header line gives the record no model name: the "
                "handheld takes the next field for it, and reads every coefficient set one field "
                "off\n"
                "Warning: e.cof line 3: the terminator comes after degree 1, order 0; degree 1 "
                "runs to order 1\n",
         .status = 0,
         .after = {{"e.pdb", "e", "  2025.0  1 0 -1.5 0.0 0.1 0.0 9999\n"}}},
        {.what = "no coefficient line before the terminator",
         .setup = {file("n.cof", "2025.0 NONE 01/01/25\n\n9999\n")},
         .input = "n\n",
         .listing = "\tn.cof\n",
         .tail = closing("n", "n.pdb"),
         .err = "Warning: n.cof line 3: no coefficient line comes before the terminator\n"
                "Warning: n.cof line 3: the record joins the terminator line's first field to the "
                "header's last field: the handheld reads the two as one\n",
         .status = 0,
         .after = {{"n.pdb", "n", "2025.0 NONE9999\n"}}},
        {.what = "an empty model file",
         .setup = {file("e.cof", "")},
         .input = "e\n",
         .listing = "\te.cof\n",
         .tail = failed,
         .err = "Error: e.cof is empty\n",
         .status = 1,
         .after = {{"e.pdb", nullptr, ""}}},
        {.what = "a blank line, then blanks without a line end",
         .setup = {file("e.cof", "\n   ")},
         .input = "e\n",
         .listing = "\te.cof\n",
         .tail = failed,
         .err = "Error: e.cof is empty\n",
         .status = 1,
         .after = {{"e.pdb", nullptr, ""}}},
        {.what = "a line too long",
         .setup = {file("l.cof", "2025.0 L\n 1 0\n" + std::string(84, '1') + "\n999\n")},
         .input = "l\n",
         .listing = "\tl.cof\n",
         .tail = failed,
         .err = "Error: l.cof line 3 is longer than 83 characters\n",
         .status = 1,
         .after = {{"l.pdb", nullptr, ""}}},
        {.what = "a NUL byte",
         .setup = {file("n.cof", std::string("2025.0 N\n 1 \0 0\n999\n", 21))},
         .input = "n\n",
         .listing = "\tn.cof\n",
         .tail = failed,
         .err = "Error: n.cof line 2 contains a NUL byte\n",
         .status = 1,
         .after = {{"n.pdb", nullptr, ""}}},
        {.what = "a directory typed as the model file",
         .setup = {dir("d.cof")},
         .input = "d.cof\n",
         .listing = noFiles,
         .tail = failed,
         .err = "Error: could not read d.cof\n",
         .status = 1,
         .after = {{"d.pdb", nullptr, ""}},
         .where = posixOnly},
        {.what = "a directory typed as the model file",
         .setup = {dir("d.cof")},
         .input = "d.cof\n",
         .listing = noFiles,
         .tail = failed,
         .err = "Error: could not find d.cof\n",
         .status = 1,
         .after = {{"d.pdb", nullptr, ""}},
         .where = windowsOnly},
    };
    // The two rows for a folder typed as the model file differ by system: on POSIX a folder can be
    // opened but not read, on Windows it is not found as a file.
    for (const Case &c : cases) {
        runCase(c);
    }
}

// An earlier database file stands in the folder in every run here, since the promise tested is
// that a failed write leaves it as it was. The new file therefore has to be written under another
// name first and may take the old one's place only when whole.
TEST(Dialogue, DiskFullWhileWriting) {
    if (onWindows) {
        GTEST_SKIP() << "no file size limit to set here";
    }
    // No file can grow past the limit: the disk fills in the record's first
    // block, in the middle of the record, or in its last block. Standard
    // output stays below every limit; the record is some 67,000 bytes.
    // SIGXFSZ keeps its default: the program itself must not die of it.
    std::string model = "2025.0 FULL 01/01/25\n";
    // The same 27 bytes a line as in the tests of large models: 11 + 2500 * 27 + 4 = 67,515 bytes
    // of record, and with the front of 88 a file of 67,603. A limit of 67,000 thus stops it some
    // 600 bytes before its end.
    for (int i = 0; i < 2500; i++) {
        model += "  1  0    -29380.2        0.0        5.8        0.0\n";
    }
    model += "999\n";
    for (long limit : {400L, 4096L, 67000L}) {
        SCOPED_TRACE("files limited to " + std::to_string(limit) + " bytes");
        Scratch scratch;
        writeFile(scratch.path("full.cof"), model);
        writeFile(scratch.path("full.pdb"), "the database of an earlier run");
        // Includes full.pdb from the earlier run, so that equality after the run shows both that
        // nothing was added and that this file is still there.
        std::set<std::string> before = entriesBelow(scratch.dir);
        Launch launch;
        launch.fileSizeLimit = limit;
        Outcome run = runProgram(scratch, "full\n", launch);
        // The list and the prompt but no closing message: the program may not say the model is
        // ready before the write has succeeded.
        EXPECT_EQ(run.out, banner + "\tfull.cof\n" + prompt);
        EXPECT_EQ(run.err, "Error: could not write full.pdb\n");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(entriesBelow(scratch.dir), before) << "a file was left behind";
        // Compared by content as well as by name, since a file cut short or emptied would have the
        // same name.
        EXPECT_EQ(readFile(scratch.path("full.pdb")), "the database of an earlier run");
        EXPECT_EQ(readFile(scratch.path("full.cof")), model);
    }
    // A limit below the 88-byte front: the header itself fails, before the
    // model is read (an empty one is not seen to be empty). Standard output
    // goes where no limit holds, the error stays below it.
    for (auto limited : {std::make_pair(40L, "full"), std::make_pair(87L, "e")}) {
        // The limit of 87 is one byte short of the front, and 40 lies inside the database header.
        // The run with 87 has an empty model file: an error about emptiness would show that the
        // model was read before the front was written.
        SCOPED_TRACE("files limited to " + std::to_string(limited.first) + " bytes");
        std::string name = limited.second;
        Scratch scratch;
        writeFile(scratch.path(name + ".cof"), name == "e" ? "" : model);
        writeFile(scratch.path(name + ".pdb"), "the database of an earlier run");
        // runProgram is of no use here, as it sends standard output to a file, which would meet
        // the same limit as the database file. The input file is therefore written by hand and the
        // process started directly with /dev/null as output.
        writeFile(scratch.io + "/stdin", name + "\n");
        std::set<std::string> before = entriesBelow(scratch.dir);
        Launch launch;
        launch.inPath = scratch.io + "/stdin";
        launch.fileSizeLimit = limited.first;
        int status = -1;
        long long taken = -1;
        ASSERT_TRUE(runProcess(programPath, scratch.dir, launch, "/dev/null", scratch.io + "/err",
                               &status, &taken));
        // This error is at most 32 bytes long with its line end, so the file that receives it
        // stays below even the limit of 40.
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
        // The empty model is the quickest way to a refusal; its message is the one expected below.
        writeFile(scratch.path("m.cof"), good ? simpleModel : "");
        ASSERT_TRUE(fs::create_directory(scratch.path("store")));
        writeFile(scratch.path("store/real.pdb"), "the database of an earlier run");
        // The target is relative and is resolved from the folder that holds the link, here the
        // run's own folder. DatabaseFileLinks has the case in which the two differ.
        ASSERT_TRUE(makeSymlink("store/real.pdb", scratch.path("m.pdb")));
        std::set<std::string> before = entriesBelow(scratch.dir);
        Outcome run = runProgram(scratch, "m\n");
        EXPECT_EQ(run.status, good ? 0 : 1);
        EXPECT_EQ(run.err, good ? "" : "Error: m.cof is empty\n");
        EXPECT_TRUE(fs::is_symlink(scratch.path("m.pdb")));
        // The link must also keep its text as it was written, not a resolved or absolute form of
        // it.
        EXPECT_EQ(fs::read_symlink(scratch.path("m.pdb")).string(), "store/real.pdb");
        EXPECT_EQ(entriesBelow(scratch.dir), before) << "a file was left behind";
        std::string db = readFile(scratch.path("store/real.pdb"));
        if (good) {
            // The database name is "m", from the file the user named, although the bytes end up in
            // a file called real.pdb.
            EXPECT_EQ(checkDatabase(db, "m", run), simpleRecord);
        } else {
            EXPECT_EQ(db, "the database of an earlier run");
        }
    }
}

// Reading a line with an ordinary buffer would take up to a whole block from the pipe, and the
// start of the model would be lost with it. The expected record can come out only if the program
// stops right after the line end of "in".
TEST(Dialogue, ModelFileReadFromStandardInput) {
    if (onWindows) {
        GTEST_SKIP() << "no /dev/stdin here";
    }
    // The model follows the typed line on the same pipe: not one byte of it
    // may be taken with the line.
    // Degrees 1 to 20 in order: 230 lines, some 12 KB.
    std::string model = "2025.0 LONG 01/01/25\n";
    std::string record = "2025.0 LONG";
    // Every degree n has the orders 0 to n, so the model is complete and in order and no warning
    // is expected: 2 + 3 + ... + 21 = 230 lines.
    for (int n = 1; n <= 20; n++) {
        for (int m = 0; m <= n; m++) {
            char line[80];
            // A width of three gives two spaces before a degree of one digit and one before a
            // degree of two. The line has 52 characters with its line end, well within the buffer.
            snprintf(line, sizeof line, "%3d%3d    -29380.2        0.0        5.8        0.0\n", n,
                     m);
            model += line;
            // Repeats in the record what the width above gives: the leading spaces of the line
            // stay, the spaces between its fields shrink to one, and the line end becomes the last
            // space.
            record += std::string(n < 10 ? "  " : " ") + std::to_string(n) + " " +
                      std::to_string(m) + " -29380.2 0.0 5.8 0.0 ";
        }
    }
    model += "999\n";
    record += "999\n";
    Scratch scratch;
    // The model file is a link to the program's own standard input, so opening in.cof goes on with
    // the stream from which the name was just read.
    ASSERT_TRUE(makeSymlink("/dev/stdin", scratch.path("in.cof")));
    Launch launch;
    // A pipe and not a file: what has been taken from a pipe cannot be put back, while in a file
    // the position could still be moved back to the line's end.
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
    // written lists the models whose database files must be there after the run although its
    // status is 1. The runs of --version and --help write none, and their error has no second half
    // about lost messages.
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
    // Both kinds of failure go through the same rows. Writing into a pipe without a reader raises
    // SIGPIPE by default, which would end the program; the expected status and error show that it
    // goes on instead.
    for (bool closedPipe : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (closedPipe ? ", a closed pipe" : ", /dev/full"));
            Scratch scratch;
            for (const char *name : {"a", "b", "c"}) {
                writeFile(scratch.path(name + std::string(".cof")), simpleModel);
            }
            // Written for every row, though only the dialogue has a use for it; the rows with
            // arguments leave it unread.
            writeFile(scratch.io + "/stdin", "a\n");
            Launch launch;
            launch.inPath = scratch.io + "/stdin";
            launch.args = c.args;
            launch.outputClosed = closedPipe;
            // Filled in by hand because runProgram would send standard output to an ordinary file.
            // checkDatabase needs the two times, and the end is set after the run.
            Outcome run = {.out = "",
                           .err = "",
                           .status = -1,
                           .startTime = static_cast<long long>(time(nullptr)),
                           .endTime = 0,
                           .inputTaken = -1};
            ASSERT_TRUE(runProcess(programPath, scratch.dir, launch, "/dev/full",
                                   scratch.io + "/err", &run.status, &run.inputTaken));
            run.endTime = static_cast<long long>(time(nullptr));
            // Status 1 although the files are in place: whoever reads only the status learns that
            // something was lost, and the error says what.
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(readFile(scratch.io + "/err"), c.err);
            // All three model files stand in the folder in each run, so in the dialogue, where
            // only "a" is typed, b.pdb and c.pdb must be absent. The comparison with the whole
            // listing covers that.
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

// Only the beginning of the help, which the test for --help compares literally; for the rest it
// looks for a heading, so the help can be reworded without changing the tests.
const std::string usageStart =
    "Usage: orvmodel\n"
    "       orvmodel [--] FILE...\n"
    "       orvmodel --info [--] FILE.pdb...\n"
    "       orvmodel --field LAT,LON[,HEIGHT] [--date DATE] [--] FILE...\n"
    "       orvmodel --field - [--date DATE] [--] FILE\n";

// Rules of the command line: the model name comes from the last part of the path alone, up to its
// first '.', whatever the length of the argument. One file that fails does not stop those after
// it, and the status is then 1. Errors and messages go to different streams, so each is expected
// in order within its own.
TEST(CommandLine, ModelFilesNamed) {
    std::string longPath;
    // Steps of two characters stop at exactly 4090, and the six of "ab.cof" make 4096. The folders
    // d need not exist, since the length is refused before anything is opened.
    while (longPath.size() < 4090) {
        longPath += "d/";
    }
    longPath += "ab.cof";
    // Five folders of 50 characters: past the 260 of Windows' own limit.
    std::vector<Entry> deepFolders;
    std::string deep;
    // Each turn adds one level and lists it, because create_directory makes a single level at a
    // time and needs the one above it. Five names and four separators make 254 characters, and
    // "/WMM.COF" brings the path to 262.
    for (char c : {'a', 'b', 'c', 'd', 'e'}) {
        deep += (deep.empty() ? "" : "/") + std::string(50, c);
        deepFolders.push_back(dir(deep));
    }
    std::vector<Entry> deepSetup = deepFolders;
    deepSetup.push_back(file(deep + "/WMM.COF", wmmModel));
    // Only the model name has to fit the handheld's character set. The folder's name does not go
    // into the database file, so letters that Windows-1252 lacks are accepted in it, while the
    // same letters in a file name are refused in the rows further down.
    const std::string cyrillic = "\xD0\x97\xD0\xB0\xD0\xB3\xD1\x80\xD1\x83\xD0\xB7\xD0\xBA\xD0\xB8";
    const ArgCase cases[] = {
        {.what = "a folder named in Cyrillic",
         .setup = {dir(cyrillic), file(cyrillic + "/WMM.COF", wmmModel)},
         .args = {cyrillic + "/WMM.COF"},
         .out = title + closing("WMM", cyrillic + "/WMM.pdb"),
         .err = "",
         .status = 0,
         .after = {{cyrillic + "/WMM.pdb", "WMM", wmmRecord}}},
        {.what = "names with spaces",
         .setup = {dir("my models"), file("my models/new WMM.COF", wmmModel)},
         .args = {"my models/new WMM.COF"},
         .out = title + closing("new WMM", "my models/new WMM.pdb"),
         .err = "",
         .status = 0,
         .after = {{"my models/new WMM.pdb", "new WMM", wmmRecord}}},
        {.what = "a path of more than 260 characters",
         .setup = deepSetup,
         .args = {deep + "/WMM.COF"},
         .out = title + closing("WMM", deep + "/WMM.pdb"),
         .err = "",
         .status = 0,
         .after = {{deep + "/WMM.pdb", "WMM", wmmRecord}}},
        {.what = "a wildcard names the plain files it matches, in the listing's order",
         .setup = {file("WMM.COF", wmmModel),
                   file("b.Cof", simpleModel),
                   file("a.cof", simpleModel),
                   file("x.txt", simpleModel),
                   dir("d.cof"),
                   {Entry::attributes, "h.cof", "", 0x02}},
         .args = {"*.COF"},
         .out = title + closing("a", "a.pdb") + closing("b", "b.pdb") + closing("WMM", "WMM.pdb"),
         .err = "",
         .status = 0,
         .after = {{"a.pdb", "a", simpleRecord},
                   {"b.pdb", "b", simpleRecord},
                   {"WMM.pdb", "WMM", wmmRecord},
                   {"h.pdb", nullptr, ""},
                   {"d.pdb", nullptr, ""}},
         .where = windowsOnly},
        {.what = "a wildcard in a folder, and one that matches nothing",
         .setup = {dir("sub"), file("sub/WMM.COF", wmmModel), file("a.cof", simpleModel),
                   file("M\xC3\xBCller.cof", "")},
         .args = {"*.xyz", "sub\\w?m.cof", "M?ller.cof", "a.cof"},
         .out = title + closing("WMM", "sub\\WMM.pdb") + closing("a", "a.pdb"),
         .err = "Error: could not find *.xyz\nError: M\xC3\xBCller.cof is empty\n",
         .status = 1,
         .after = {{"sub/WMM.pdb", "WMM", wmmRecord}, {"a.pdb", "a", simpleRecord}},
         .where = windowsOnly},
        {.what = "a '?' stands for no character before a '.' or at the end, as dir matches",
         .setup = {file("WMM.COF", wmmModel), file("WMM1.COF", simpleModel),
                   file("WMM12.COF", simpleModel), file("WMM.X.COF", simpleModel),
                   file("ab.co", simpleModel)},
         .args = {"WMM?.COF", "ab.co?"},
         .out = title + closing("WMM", "WMM.pdb") + closing("WMM1", "WMM1.pdb") +
                closing("ab", "ab.pdb"),
         .err = "",
         .status = 0,
         .after = {{"WMM.pdb", "WMM", wmmRecord},
                   {"WMM1.pdb", "WMM1", simpleRecord},
                   {"ab.pdb", "ab", simpleRecord},
                   {"WMM12.pdb", nullptr, ""}},
         .where = windowsOnly},
        {.what = "*.* matches a name without a '.', as dir matches: the file of its whole name",
         .setup = {file("noext", simpleModel), file("a.cof", wmmModel)},
         .args = {"*.*"},
         .out = title + closing("a", "a.pdb") + closing("noext", "noext.pdb"),
         .err = "",
         .status = 0,
         .after = {{"a.pdb", "a", wmmRecord}, {"noext.pdb", "noext", simpleRecord}},
         .where = windowsOnly},
        {.what = "noext.* and *. match a name without a '.', and *. no other",
         .setup = {file("noext", simpleModel), file("other", wmmModel), file("x.cof", simpleModel)},
         .args = {"noext.*", "*."},
         .out = title + closing("noext", "noext.pdb") + closing("other", "other.pdb"),
         .err = "Error: noext would replace noext.pdb, written from noext in this run\n",
         .status = 1,
         .after = {{"noext.pdb", "noext", simpleRecord},
                   {"other.pdb", "other", wmmRecord},
                   {"x.pdb", nullptr, ""}},
         .where = windowsOnly},
        {.what = "a stream inside a model file is refused, with a drive or without",
         .setup = {file("WMM.COF", wmmModel)},
         .args = {"WMM.COF:stream", "C:WMM:x", "\\\\?\\C:\\WMM.COF:x"},
         .out = title,
         .err = "Error: WMM.COF:stream holds a ':' past its drive, which names a stream inside a "
                "file\n"
                "Error: C:WMM:x holds a ':' past its drive, which names a stream inside a file\n"
                "Error: \\\\?\\C:\\WMM.COF:x holds a ':' past its drive, which names a stream "
                "inside a "
                "file\n",
         .status = 1,
         .after = {{"WMM.COF", nullptr, wmmModel, true}, {"WMM.pdb", nullptr, ""}},
         .where = windowsOnly},
        {.what = "the shell expands wildcards: the program takes a name as it is",
         .setup = {file("WMM.COF", wmmModel)},
         .args = {"*.COF"},
         .out = title,
         .err = "Error: could not find *.COF\n",
         .status = 1,
         .after = {{"WMM.pdb", nullptr, ""}},
         .where = posixOnly},
        {.what = "devices are not read",
         .setup = {dir("sub")},
         .args = {"aux", "sub/nul.txt", "lpt1.cof"},
         .out = title,
         .err = "Error: could not find aux.cof\nError: could not find sub/nul.txt\n"
                "Error: could not find lpt1.cof\n",
         .status = 1,
         .after = {},
         .where = windowsOnly},
        {.what = "one model file",
         .setup = {file("WMM.COF", wmmModel)},
         .args = {"WMM.COF"},
         .out = title + closing("WMM", "WMM.pdb"),
         .err = "",
         .status = 0,
         .after = {{"WMM.pdb", "WMM", wmmRecord}}},
        {.what = "several, one failing",
         .setup = {file("a.cof", simpleModel), file("b.cof", wmmModel), file("e.cof", "")},
         .args = {"a.cof", "nothere", "e.cof", "b"},
         .out = title + closing("a", "a.pdb") + closing("b", "b.pdb"),
         .err = "Error: could not find nothere.cof\nError: e.cof is empty\n",
         .status = 1,
         .after = {{"a.pdb", "a", simpleRecord},
                   {"b.pdb", "b", wmmRecord},
                   {"e.pdb", nullptr, ""}}},
        {.what = "a path through a dotted folder",
         .setup = {dir("v1.2"), file("v1.2/WMM.COF", wmmModel)},
         .args = {"v1.2/WMM.COF"},
         .out = title + closing("WMM", "v1.2/WMM.pdb"),
         .err = "",
         .status = 0,
         .after = {{"v1.2/WMM.pdb", "WMM", wmmRecord}, {"v1.pdb", nullptr, ""}}},
        {.what = "a base name without '.' gets .cof, found in any letter case",
         .setup = {dir("v1.2"), file("v1.2/WMM.COF", wmmModel)},
         .args = {"v1.2/wmm"},
         .out = title + closing("wmm", "v1.2/wmm.pdb"),
         .err = "",
         .status = 0,
         .after = {{"v1.2/wmm.pdb", "wmm", wmmRecord}}},
        {.what = "the model name ends at the base name's first '.'",
         .setup = {file("a.b.cof", simpleModel)},
         .args = {"a.b.cof"},
         .out = title + closing("a", "a.pdb"),
         .err = "",
         .status = 0,
         .after = {{"a.pdb", "a", simpleRecord}}},
        {.what = "a model name over 15 characters",
         .setup = {file("abcdefghijklmnop.cof", simpleModel)},
         .args = {"abcdefghijklmnop.cof"},
         .out = title,
         .err = "Error: the model name of abcdefghijklmnop.cof is longer than 15 characters\n",
         .status = 1,
         .after = {{"abcdefghijklmnop.pdb", nullptr, ""}}},
        {.what = "-- ends the options",
         .setup = {file("-x.cof", simpleModel)},
         .args = {"--", "-x.cof"},
         .out = title + closing("-x", "-x.pdb"),
         .err = "",
         .status = 0,
         .after = {{"-x.pdb", "-x", simpleRecord}}},
        {.what = "a -- after the first is a model file",
         .setup = {file("a.cof", simpleModel)},
         .args = {"--", "a.cof", "--"},
         .out = title + closing("a", "a.pdb"),
         .err = "Error: could not find --.cof\n",
         .status = 1,
         .after = {{"a.pdb", "a", simpleRecord}}},
        {.what = "a model name of 15 characters",
         .setup = {file("abcdefghijklmno.cof", simpleModel)},
         .args = {"abcdefghijklmno.cof"},
         .out = title + closing("abcdefghijklmno", "abcdefghijklmno.pdb"),
         .err = "",
         .status = 0,
         .after = {{"abcdefghijklmno.pdb", "abcdefghijklmno", simpleRecord}}},
        {.what = "an empty model name",
         .setup = {file(".cof", simpleModel), file("a.cof", simpleModel)},
         .args = {".cof", "a"},
         .out = title + closing("a", "a.pdb"),
         .err = "Error: the model name of .cof is empty\n",
         .status = 1,
         .after = {{".pdb", nullptr, ""}, {"a.pdb", "a", simpleRecord}}},
        {.what = "a model name in the handheld's character set",
         .setup = {file("M\xc3\xbcller.cof", simpleModel)},
         .args = {"M\xc3\xbcller.cof"},
         .out = title + closing("M\xc3\xbcller", "M\xc3\xbcller.pdb"),
         .err = "",
         .status = 0,
         .after = {{"M\xc3\xbcller.pdb", "M\xfcller", simpleRecord}}},
        {.what = "model names with characters that Windows-1252 lacks",
         .setup = {file("\xd0\x9a\xd0\xb0\xd1\x80\xd1\x82\xd0\xb0.cof", simpleModel),
                   file("\xe8\xa1\xa8\xe7\xa4\xba.cof", simpleModel), file("a.cof", simpleModel)},
         .args = {"\xd0\x9a\xd0\xb0\xd1\x80\xd1\x82\xd0\xb0.cof", "\xe8\xa1\xa8\xe7\xa4\xba.cof",
                  "a.cof"},
         .out = title + closing("a", "a.pdb"),
         .err = "Error: the model name \xd0\x9a\xd0\xb0\xd1\x80\xd1\x82\xd0\xb0 has a character "
                "outside "
                "Windows-1252, the handheld's character set (U+041A); rename the file\n"
                "Error: the model name \xe8\xa1\xa8\xe7\xa4\xba has a character outside "
                "Windows-1252, the "
                "handheld's character set (U+8868); rename the file\n",
         .status = 1,
         .after = {{"\xd0\x9a\xd0\xb0\xd1\x80\xd1\x82\xd0\xb0.pdb", nullptr, ""},
                   {"\xe8\xa1\xa8\xe7\xa4\xba.pdb", nullptr, ""},
                   {"a.pdb", "a", simpleRecord}}},
        {.what = "two files with one model name",
         .setup = {file("WMM.2025.COF", wmmModel), file("WMM.2020.COF", simpleModel)},
         .args = {"WMM.2025.COF", "WMM.2020.COF"},
         .out = title + closing("WMM", "WMM.pdb"),
         .err =
             "Error: WMM.2020.COF would replace WMM.pdb, written from WMM.2025.COF in this run\n",
         .status = 1,
         .after = {{"WMM.pdb", "WMM", wmmRecord}}},
        {.what = "two files with one database file by another path",
         .setup = {file("WMM.2025.COF", wmmModel), file("WMM.2020.COF", simpleModel)},
         .args = {"WMM.2025.COF", "./WMM.2020.COF"},
         .out = title + closing("WMM", "WMM.pdb"),
         .err = "Error: ./WMM.2020.COF would replace ./WMM.pdb, written from WMM.2025.COF in this "
                "run\n",
         .status = 1,
         .after = {{"WMM.pdb", "WMM", wmmRecord}}},
        {.what = "a model name holding a line end",
         .setup = {file("x\ny.cof", simpleModel)},
         .args = {"x\ny.cof"},
         .out = title,
         .err = "Error: the model name x?y holds a control character\n",
         .status = 1,
         .after = {{"x\ny.pdb", nullptr, ""}},
         .where = posixOnly},
        // A path in a message shows control characters and bytes outside
        // UTF-8 as '?', as the listing does: a file name cannot clear the
        // screen, recolour it or fake a line of the program's own.
        {.what = "paths holding escape sequences are shown with '?' in every message",
         .setup = {file("w.\x1b[2J.cof", "2025.0 M\n 1 0 1.5 0 0\n 1 1 2.5 0 0 0\n9\n"),
                   dir("d\x1b]0;t\x07"),
                   file("d\x1b]0;t\x07/v.cof", "2025.0 M\n 1 0 1.5 0 0 0\n 1 1 2.5 0 0 0\n"),
                   file("e.\x1b[31m\xff.cof", "")},
         .args = {"w.\x1b[2J.cof", "d\x1b]0;t\x07/v.cof", "e.\x1b[31m\xff.cof",
                  "n.\x1b[1A\xc2\x9b.cof"},
         .out = title + closing("w", "w.pdb") + closing("v", "d?]0;t?/v.pdb"),
         .err = "Warning: w.?[2J.cof line 2: the line holds 5 fields, not 6\n"
                "Warning: d?]0;t?/v.cof has no terminator line\n"
                "Error: e.?[31m?.cof is empty\n"
                "Error: could not find n.?[1A?.cof\n",
         .status = 1,
         .after = {{"w.pdb", "w", "2025.0 M 1 0 1.5 0 0  1 1 2.5 0 0 0 9\n"},
                   {"d\x1b]0;t\x07/v.pdb", "v", "2025.0 M 1 0 1.5 0 0 0  1 1 2.5 0 0 0 "},
                   {"e.pdb", nullptr, ""}},
         .where = posixOnly},
        {.what = "paths holding line ends cannot fake a line of their own",
         .setup = {file("x.\nError: y.cof", ""), dir("f\n"), file("f\n/z.cof", simpleModel)},
         .args = {"x.\nError: y.cof", "f\n/z.cof", "f\n/..\nq.cof", "a.\r\n.cof"},
         .out = title + closing("z", "f?/z.pdb"),
         .err = "Error: x.?Error: y.cof is empty\n"
                "Error: could not find f?/..?q.cof\n"
                "Error: could not find a.??.cof\n",
         .status = 1,
         .after = {{"x.pdb", nullptr, ""}, {"f\n/z.pdb", "z", simpleRecord}},
         .where = posixOnly},
        {.what = "a database file that is a link to another model file of the run",
         .setup = {file("x.cof", simpleModel),
                   file("y.cof", wmmModel),
                   {Entry::symlink, "x.pdb", "y.cof"}},
         .args = {"x.cof", "y.cof"},
         .out = title + closing("y", "y.pdb"),
         .err = "Error: the database file x.pdb would overwrite the model file y.cof\n",
         .status = 1,
         .after = {{"y.cof", nullptr, wmmModel, true}, {"y.pdb", "y", wmmRecord}},
         .where = posixOnly},
        {.what = "a database file that is a link to a model file named in another letter case",
         .setup = {file("a.cof", simpleModel),
                   file("b.cof", wmmModel),
                   {Entry::symlink, "b.pdb", "a.cof"}},
         .args = {"A", "b.cof"},
         .out = title + closing("A", "A.pdb"),
         .err = "Error: the database file b.pdb would overwrite the model file A.cof\n",
         .status = 1,
         .after = {{"a.cof", nullptr, simpleModel, true}, {"A.pdb", "A", simpleRecord}},
         .where = posixOnly},
        {.what = "a model file named in another letter case after the one whose database file "
                 "links to it",
         .setup = {file("a.cof", simpleModel),
                   file("b.cof", wmmModel),
                   {Entry::symlink, "b.pdb", "a.cof"}},
         .args = {"b.cof", "A"},
         .out = title + closing("A", "A.pdb"),
         .err = "Error: the database file b.pdb would overwrite the model file A.cof\n",
         .status = 1,
         .after = {{"a.cof", nullptr, simpleModel, true}, {"A.pdb", "A", simpleRecord}},
         .where = posixOnly},
        {.what = "a model file named in another letter case is the database file of another",
         .setup = {file("b.cof", wmmModel), file("b.pdb", simpleModel)},
         .args = {"b.cof", "B.PDB"},
         .out = title,
         .err = "Error: the database file b.pdb would overwrite the model file B.PDB\n"
                "Error: the database file B.pdb would overwrite the model file\n",
         .status = 1,
         .after = {{"b.pdb", nullptr, simpleModel, true}},
         .where = windowsOnly},
        // Wine makes M_LL~XLA.COF and M_LL~P50.PDB the short names of M\xC3\xBCller.cof
        // and M\xC3\xBCller.pdb.
        {.what = "a short name names the database after the long name",
         .setup = {file("M\xC3\xBCller.cof", simpleModel)},
         .args = {"M_LL~XLA.COF"},
         .out = title + closing("M\xC3\xBCller", "M\xC3\xBCller.pdb"),
         .err = "",
         .status = 0,
         .after = {{"M\xC3\xBCller.pdb", "M\xFCller", simpleRecord}},
         .where = windowsOnly},
        {.what = "a model file named by its short name is the database file of another",
         .setup = {file("M\xC3\xBCller.cof", wmmModel), file("M\xC3\xBCller.pdb", simpleModel)},
         .args = {"M\xC3\xBCller.cof", "M_LL~P50.PDB"},
         .out = title,
         .err = "Error: the database file M\xC3\xBCller.pdb would overwrite the model file "
                "M_LL~P50.PDB\n"
                "Error: the database file M\xC3\xBCller.pdb would overwrite the model file\n",
         .status = 1,
         .after = {{"M\xC3\xBCller.pdb", nullptr, simpleModel, true}},
         .where = windowsOnly},
        {.what = "a database file whose links loop",
         .setup = {file("m.cof", simpleModel), {Entry::symlink, "m.pdb", "m.pdb"}},
         .args = {"m.cof"},
         .out = title,
         .err = "Error: could not create m.pdb: its symbolic links loop or run too deep\n",
         .status = 1,
         .after = {},
         .where = posixOnly},
        {.what = "a database file that is a link to its own model file",
         .setup = {file("WMM.cof", wmmModel), {Entry::symlink, "WMM.pdb", "WMM.cof"}},
         .args = {"WMM.cof"},
         .out = title,
         .err = "Error: the database file WMM.pdb would overwrite the model file\n",
         .status = 1,
         .after = {{"WMM.cof", nullptr, wmmModel, true}},
         .where = posixOnly},
        {.what = "a database file that is a link to one written before in the run",
         .setup = {file("WMM.cof", wmmModel),
                   file("other.cof", simpleModel),
                   {Entry::symlink, "other.pdb", "WMM.pdb"}},
         .args = {"WMM.cof", "other.cof"},
         .out = title + closing("WMM", "WMM.pdb"),
         .err = "Error: other.cof would replace other.pdb, written from WMM.cof in this run\n",
         .status = 1,
         .after = {{"WMM.pdb", "WMM", wmmRecord}},
         .where = posixOnly},
        {.what = "one model name after a file that was not written",
         .setup = {file("WMM.2025.COF", ""), file("WMM.2020.COF", simpleModel)},
         .args = {"WMM.2025.COF", "WMM.2020.COF"},
         .out = title + closing("WMM", "WMM.pdb"),
         .err = "Error: WMM.2025.COF is empty\n",
         .status = 1,
         .after = {{"WMM.pdb", "WMM", simpleRecord}}},
        {.what = "model names in two letter cases: two database files where case tells files apart",
         .setup = {file("WMM.COF", wmmModel)},
         .args = {"wmm", "WMM.COF"},
         .out = title + closing("wmm", "wmm.pdb") + closing("WMM", "WMM.pdb"),
         .err = "",
         .status = 0,
         .after = {{"wmm.pdb", "wmm", wmmRecord}, {"WMM.pdb", "WMM", wmmRecord}},
         .where = posixOnly},
        {.what = "model names in two letter cases: one database file where case does not",
         .setup = {file("WMM.COF", wmmModel)},
         .args = {"wmm", "WMM.COF"},
         .out = title + closing("wmm", "wmm.pdb"),
         .err = "Error: WMM.COF would replace WMM.pdb, written from wmm.cof in this run\n",
         .status = 1,
         .after = {{"wmm.pdb", "wmm", wmmRecord}},
         .where = windowsOnly},
        {.what = "an argument of 4,096 characters",
         .setup = {},
         .args = {longPath},
         .out = title,
         .err = "Error: the path " + longPath + " is longer than 4074 characters\n",
         .status = 1,
         .after = {}},
        {.what = "a folder's name longer than the file system takes: the model file is not opened",
         .setup = {},
         .args = {std::string(300, 'f') + "/m.cof"},
         .out = title,
         .err = "Error: could not open " + std::string(300, 'f') + "/m.cof: its path is too long\n",
         .status = 1,
         .after = {},
         .where = posixOnly},
        {.what = "the database file would be the model file itself",
         .setup = {file("WMM.pdb", wmmModel)},
         .args = {"WMM.pdb"},
         .out = title,
         .err = "Error: the database file WMM.pdb would overwrite the model file\n",
         .status = 1,
         .after = {{"WMM.pdb", nullptr, wmmModel, true}}},
        {.what = "a backslash separates folders",
         .setup = {dir("v1.2"), file("v1.2/WMM.COF", wmmModel)},
         .args = {"v1.2\\wmm"},
         .out = title + closing("wmm", "v1.2\\wmm.pdb"),
         .err = "",
         .status = 0,
         .after = {{"v1.2/wmm.pdb", "wmm", wmmRecord}},
         .where = windowsOnly},
    };
    // The rows with two or more files follow what a run remembers: which files it has written, and
    // which model files it was given. A database file may replace neither, whether it is reached
    // by the same path, another path, a link, another letter case or a short name; one that was
    // not written because of an error blocks nothing.
    for (const ArgCase &c : cases) {
        runArgCase(c);
    }
}

// Options are looked at before any file is touched, wherever they stand: "a.cof -V" prints the
// version and makes no a.pdb. What settles the run is the first such option, so an unknown option
// before --help gives the error and not the help.
TEST(CommandLine, Options) {
    // The second line of every usage error. Such errors end with status 2 and an empty standard
    // output, which tells them apart from a conversion that failed, with its title and status 1.
    const std::string tryHelp = "Try 'orvmodel --help'.\n";
    const ArgCase cases[] = {
        {.what = "--version",
         .setup = {},
         .args = {"--version"},
         .out = "orvmodel " ORVMODEL_VERSION "\n",
         .err = "",
         .status = 0,
         .after = {}},
        {.what = "-V",
         .setup = {file("a.cof", simpleModel)},
         .args = {"a.cof", "-V"},
         .out = "orvmodel " ORVMODEL_VERSION "\n",
         .err = "",
         .status = 0,
         .after = {{"a.pdb", nullptr, ""}}},
        {.what = "an unknown option",
         .setup = {},
         .args = {"-x"},
         .out = "",
         .err = "Error: unknown option -x\n" + tryHelp,
         .status = 2,
         .after = {}},
        {.what = "an unknown long option converts nothing",
         .setup = {file("a.cof", simpleModel)},
         .args = {"a.cof", "--bogus"},
         .out = "",
         .err = "Error: unknown option --bogus\n" + tryHelp,
         .status = 2,
         .after = {{"a.pdb", nullptr, ""}}},
        {.what = "a lone -",
         .setup = {},
         .args = {"-"},
         .out = "",
         .err = "Error: unknown option -\n" + tryHelp,
         .status = 2,
         .after = {}},
        {.what = "a value for an option that takes none converts nothing",
         .setup = {file("a.cof", simpleModel)},
         .args = {"a.cof", "--info=a.cof"},
         .out = "",
         .err = "Error: option --info takes no value\n" + tryHelp,
         .status = 2,
         .after = {{"a.pdb", nullptr, ""}}},
        {.what = "an unknown option is shown as names are",
         .setup = {},
         .args = {"-\x1b[2J"},
         .out = "",
         .err = "Error: unknown option -?[2J\n" + tryHelp,
         .status = 2,
         .after = {}},
        {.what = "an unknown option before --help decides the run: no help",
         .setup = {file("a.cof", simpleModel)},
         .args = {"--bogus", "--help", "a.cof"},
         .out = "",
         .err = "Error: unknown option --bogus\n" + tryHelp,
         .status = 2,
         .after = {{"a.pdb", nullptr, ""}}},
    };
    for (const ArgCase &c : cases) {
        runArgCase(c);
    }
    // The help: on standard output, with both forms; nothing is converted.
    std::vector<std::vector<std::string>> helps = {{"--help"}, {"-h", "a.cof"}};
    // The customary way to ask for help on Windows. Elsewhere a leading '/' begins an ordinary
    // path, so the row would not fit there.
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
        // The comparison is of the output's first characters only. If the output is shorter,
        // substr gives what there is, and the failure shows it in full.
        EXPECT_EQ(run.out.substr(0, usageStart.size()), usageStart);
        EXPECT_NE(run.out.find("Exit status"), std::string::npos);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 0);
        // The row "-h a.cof" names a model file as well, so this shows that a request for help
        // keeps the run from converting.
        EXPECT_FALSE(exists(scratch.path("a.pdb")));
    }
}

// What --info shows of a database file the program wrote; the times as the
// system's own clock functions show the header's.
std::string infoReport(const std::string &path, const std::string &db, const std::string &name,
                       const std::string &model, const std::string &coefficients) {
    // Builds the report from the database file's own bytes, so the expected times and size follow
    // the file of this run. The caller gives what the record says, since working that out here
    // would repeat the program's own reading of it.
    std::string times[2];
    // The header holds the two times one after the other, four bytes each: 36 + 4 * 0 = 36 for
    // created and 36 + 4 * 1 = 40 for modified.
    for (int i = 0; i < 2; i++) {
        // The handheld counts seconds from an epoch of its own, so that offset is taken away to
        // get the system's count. The subtraction is done in a signed 64-bit type, so it would not
        // wrap for a time before the system's epoch.
        time_t t = static_cast<time_t>(static_cast<long long>(readBigEndian(db, 36 + 4 * i)) -
                                       handheldEpoch);
        char text[32];
        // gmtime keeps the result free of the time zone the tests run in. The text has 23
        // characters, so the array has room for it and its terminating zero.
        strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", gmtime(&t));
        times[i] = text;
    }
    // The size of the record is what follows the 88 bytes of the front. db must be at least that
    // long, or the unsigned difference would wrap; the test checks the files' records before it
    // builds reports from them.
    return path + "\n  database name   " + name +
           "\n  type, creator   data, OrVd: a model database for the Orvendel application\n"
           "  version         12\n  created         " +
           times[0] + "\n  modified        " + times[1] + "\n  record          " +
           std::to_string(db.size() - 88) + " bytes (the handheld holds at most 65,535)\n" +
           "  model           " + model + "\n  coefficients    " + coefficients +
           "\n  terminator      present\n";
}

// The files examined are made by the program itself in a first run, so this also shows that --info
// can read what a conversion writes. The worked example among them is written with warnings.
TEST(CommandLine, InfoOnDatabaseFiles) {
    Scratch scratch;
    writeFile(scratch.path("WMM.COF"), wmmModel);
    writeFile(scratch.path("crlf.COF"), withCrLf(wmmModel));
    writeFile(scratch.path("abc.cof"), workedModel());
    Launch write;
    write.args = {"WMM.COF", "crlf.COF", "abc.cof"};
    // An ASSERT, because everything below reads the three files this run makes. The status is 0
    // although abc.cof is out of order: a conversion only warns of that.
    ASSERT_EQ(runProgram(scratch, "", write).status, 0);
    const std::string wmm = readFile(scratch.path("WMM.pdb"));
    const std::string crlf = readFile(scratch.path("crlf.pdb"));
    const std::string worked = readFile(scratch.path("abc.pdb"));
    // substr throws when it starts past the end. For a file shorter than the front the start is
    // moved to 0, and the test fails with a comparison that shows the bytes rather than with an
    // exception.
    ASSERT_EQ(wmm.substr(wmm.size() < 88 ? 0 : 88), wmmRecord);
    ASSERT_EQ(crlf.substr(crlf.size() < 88 ? 0 : 88), wmmRecord);
    ASSERT_EQ(worked.substr(worked.size() < 88 ? 0 : 88), workedRecord());
    // Degree 1 has two orders and degree 2 has three, which makes the five sets. The years below
    // are the epoch and five years on, 2025.0 to 2030.0 and 10.5 to 15.5.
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
    // The same two findings the conversion gives for this model, but placed by coefficient set,
    // since a record has no lines to count.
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
    // Both the file from LF text and the one from CR LF text are reported alike but for path,
    // name, and times: their records were found equal above.
    EXPECT_EQ(run.out, wmmReport + "\n" + crlfReport + "\n" + workedReport);
    EXPECT_EQ(run.err, workedWarnings);
    // The files could all be read, yet the warnings about abc.pdb make the status 1. A conversion
    // of the same model ends with 0.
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
    // The record's entry follows the 78 bytes of the header, and its first four bytes, 78 to 81,
    // are the offset, highest byte first. At 80 the value 7F counts 7F00 hexadecimal, over 32,000,
    // while the file has a few hundred bytes.
    pastTheEnd[80] = '\x7F'; // the record's offset, far past the end
    // Bytes 76 and 77 of the header hold the number of records, here 65,535. At eight bytes an
    // entry the list would take more than 500,000 bytes, and only 22 follow, so the list itself
    // runs out before any offset can be used.
    std::string listOfMany = wmm.substr(0, 76) + "\xFF\xFF" + std::string(22, ' ');
    writeFile(scratch.path("empty.pdb"), "");
    // Ends inside the header, so the error can say how far it got: 50 of 78 bytes.
    writeFile(scratch.path("h50.pdb"), wmm.substr(0, 50));
    writeFile(scratch.path("past.pdb"), pastTheEnd);
    writeFile(scratch.path("many.pdb"), listOfMany);
    ASSERT_TRUE(fs::create_directory(scratch.path("sub")));
    // Names that Windows does not allow, or which would be a single file there because it does not
    // tell letter case apart.
    if (!onWindows) {
        writeFile(scratch.path("Two.pdb"), wmm);
        writeFile(scratch.path("TWO.pdb"), wmm);
        writeFile(scratch.path("a\x1b[2J.pdb"), worked);
        writeFile(scratch.path("fake\n  version.pdb"), "");
    }
    // Only what differs from row to row; all rows share the folder made above, which --info must
    // not change.
    struct Row {
        const char *what;
        std::vector<std::string> args;
        std::string out;
        std::string err;
        int status;
        Where where = everywhere;
    };
    // Each row's out and err are whole streams, so where a report stands between two errors shows
    // only in its blank lines. In the row "wmm.PDB" the report's first line is the path as typed,
    // while the database name WMM is read from the header.
    const Row rows[] = {
        {.what = "the short option",
         .args = {"-i", "WMM.pdb"},
         .out = wmmReport,
         .err = "",
         .status = 0},
        {.what = "files of every fault",
         .args = {"--info", "empty.pdb", "h50.pdb", "WMM.COF", "past.pdb", "many.pdb", "sub",
                  "WMM.pdb", "none.pdb"},
         .out = wmmReport,
         .err = "Error: empty.pdb is empty: not a Palm database file\n"
                "Error: h50.pdb is cut short: it ends inside the database header (50 of 78 bytes)\n"
                "Error: WMM.COF is not a Palm database file\n"
                "Error: past.pdb: the record list points outside the file\n"
                "Error: many.pdb: the record list runs past the end of the file\n"
                "Error: could not read sub\n"
                "Error: could not read none.pdb\n",
         .status = 1},
        {.what = "a name found without regard to letter case",
         .args = {"--info", "wmm.PDB"},
         .out = infoReport("wmm.PDB", wmm, "WMM",
                           "WMM-TEST, epoch 2025.0\n  valid           2025.0 to 2030.0",
                           wmmCoefficients),
         .err = "",
         .status = 0},
        {.what = "a name that matches several files in other letter cases",
         .args = {"--info", "two.pdb", "WMM.pdb"},
         .out = wmmReport,
         .err = "Error: two.pdb matches more than one file: TWO.pdb, Two.pdb\n",
         .status = 1,
         .where = posixOnly},
        {.what = "a missing file between two: the blank line stays",
         .args = {"--info", "WMM.pdb", "none.pdb", "crlf.pdb"},
         .out = wmmReport + "\n" + crlfReport,
         .err = "Error: could not read none.pdb\n",
         .status = 1},
        {.what = "a file at fault before a sound one",
         .args = {"--info", "abc.pdb", "WMM.pdb"},
         .out = workedReport + "\n" + wmmReport,
         .err = workedWarnings,
         .status = 1},
        {.what = "a file no database before a sound one",
         .args = {"--info", "empty.pdb", "WMM.pdb"},
         .out = wmmReport,
         .err = "Error: empty.pdb is empty: not a Palm database file\n",
         .status = 1},
        // Paths shown as the listing shows names: an escape sequence or a
        // line end in a file's name cannot clear the screen or fake a line
        // of the report.
        {.what = "names holding an escape sequence or a line end",
         .args = {"--info", "a\x1b[2J.pdb", "fake\n  version.pdb", "none\x1b[1A\xff.pdb"},
         .out = infoReport("a?[2J.pdb", worked, "abc",
                           "MODEL-X, epoch 10.5\n  valid           10.5 to 15.5",
                           "3 sets of six fields, degrees 1 to 10, out of order"),
         .err = "Warning: a?[2J.pdb: coefficient set 3: degree 10, order 0 where degree 2, order 0 "
                "belongs\n"
                "Warning: a?[2J.pdb: coefficient set 3: the terminator comes after degree 10, "
                "order 0; "
                "degree 10 runs to order 10\n"
                "Error: fake?  version.pdb is empty: not a Palm database file\n"
                "Error: could not read none?[1A?.pdb\n",
         .status = 1,
         .where = posixOnly},
        // Options: -- ends them; a run without a file is a usage error.
        {.what = "a file after --",
         .args = {"--info", "--", "-x.pdb"},
         .out = "",
         .err = "Error: could not read -x.pdb\n",
         .status = 1},
        {.what = "no file",
         .args = {"--info"},
         .out = "",
         .err = "Error: --info needs a database file\nTry 'orvmodel --help'.\n",
         .status = 2},
    };
    // Taken anew, because the damaged files and the folder were added after the first listing.
    before = entriesBelow(scratch.dir);
    for (const Row &row : rows) {
        if (!runsHere(row.where)) {
            continue;
        }
        SCOPED_TRACE(row.what);
        // Replaces the whole list of arguments, so nothing of the row before is left in the Launch
        // shared by all rows.
        info.args = row.args;
        run = runProgram(scratch, "", info);
        EXPECT_EQ(run.out, row.out);
        EXPECT_EQ(run.err, row.err);
        EXPECT_EQ(run.status, row.status);
        EXPECT_EQ(entriesBelow(scratch.dir), before);
    }
}

// The folder's name has a '.', so a rule that looked at the whole path would cut the name inside
// "j.doe". The path comes back in the closing message exactly as it was handed over.
TEST(CommandLine, FullWindowsPath) {
    if (!onWindows) {
        GTEST_SKIP() << "a Windows path";
    }
    // As Explorer hands over a dropped file: its full path, drive and all.
    Scratch scratch;
    ASSERT_TRUE(fs::create_directory(scratch.path("j.doe")));
    writeFile(scratch.path("j.doe/WMM.COF"), wmmModel);
    // make_preferred turns every '/' into a backslash, which is how Explorer writes paths; the
    // scratch folder's own path mixes the two.
    std::string folder = fs::absolute(scratch.path("j.doe")).make_preferred().string();
    // Makes sure that there is a drive letter to test. A path without one would pass below and
    // show nothing about a ':' in second place.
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
        // The temporary folder's own path is often long on Windows, so its drive's root is taken
        // instead. On other systems /tmp is used directly, whatever the environment names as the
        // temporary folder.
        fs::path top = onWindows ? fs::temp_directory_path().root_path() : fs::path("/tmp/");
        std::random_device seed;
        std::error_code error;
        // Ends with the first folder made. path stays empty until then, and an existing folder
        // makes create_directory return false, so a name taken by another process costs an attempt
        // and no more.
        for (int attempt = 0; attempt < 100 && path.empty(); attempt++) {
            std::string name = "o";
            // Turns one random number into four digits of base 36, lowest first: each turn takes
            // the remainder and divides the rest. With the "o" in front the name has five
            // characters, which makes "/tmp/" and the name and a separator 11 in all.
            for (unsigned bits = seed(), i = 0; i < 4; i++, bits /= 36) {
                name += "0123456789abcdefghijklmnopqrstuvwxyz"[bits % 36];
            }
            if (fs::create_directory(top / name, error)) {
                path = utf8((top / name).u8string()) + (onWindows ? "\\" : "/");
            }
        }
        // The constructor cannot leave by an ASSERT, so the test that uses the folder asserts that
        // path is not empty.
        if (path.empty()) {
            ADD_FAILURE() << "could not make a folder in " << top.string();
        }
    }
    ~TopFolder() {
        // path ends with a separator for the sake of the tests, which join names to it; it is cut
        // off for removeTree. With an empty path nothing was made and nothing may be removed.
        if (!path.empty() && !removeTree(path.substr(0, path.size() - 1))) {
            ADD_FAILURE() << "could not remove " << path;
        }
    }
};

// Each row types one spelling of a full path and expects the same outcome as for that path on the
// command line. The model and its name are given apart, because the closing message shows the name
// alone beside the path of the database file.
TEST(Dialogue, PathDraggedIntoTheWindow) {
    // A file dragged into the window types its full path: in double quotes
    // where it holds a space (Windows), in single quotes or with backslashes
    // before its spaces (terminals on Linux and macOS), perhaps with a space
    // after it, or as it is. It is taken as a file named on the command line
    // would be, however short: the '.' in a folder's name does not end the
    // model name, and the database file is written beside the model file.
    Scratch scratch;
    // The name has both a '.' and a space: the '.' would end the model name under the dialogue's
    // rules, and the space is what makes a system quote or escape a dropped path.
    ASSERT_TRUE(fs::create_directory(scratch.path("j. doe")));
    writeFile(scratch.path("j. doe/WMM.COF"), wmmModel);
    const std::string sep = onWindows ? "\\" : "/";
    std::string folder = fs::absolute(scratch.path("j. doe")).make_preferred().string() + sep;
    std::string escaped = folder;
    // Puts a backslash before the space of "j. doe", as a terminal would type it. The folder was
    // made with that name above, so the search finds it.
    escaped.replace(escaped.find(". "), 2, ".\\ ");
    TopFolder top;
    ASSERT_FALSE(top.path.empty());
    ASSERT_TRUE(fs::create_directory(top.path + "v1.2"));
    writeFile(top.path + "v1.2/W.COF", simpleModel);
    // The same folder with '/' throughout, which Windows accepts as well. Elsewhere nothing
    // changes, and the row that uses it is for Windows alone.
    std::string slashed = top.path;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    writeFile(top.path + "my w.cof", simpleModel);
    if (!onWindows) {
        // Parentheses and an ampersand mean something to a shell, so a terminal types each with a
        // backslash before it. The row for this file expects all three backslashes to be taken
        // away again.
        writeFile(top.path + "m(1)&.cof", simpleModel);
    }
    // The drive of both folders, as "c:" (Windows).
    const std::string drive = {static_cast<char>(tolower(top.path[0])), ':'};
    // typed goes to the program as it stands, with a line end added. model is the path after
    // quotes, backslashes and "~" have been resolved, which the message is expected to show in
    // full.
    struct Row {
        std::string typed;
        std::string model; // the model file's path, up to its name's first '.', in full
        std::string name;
        Where where;
        std::string disk = ""; // the database file's path for the tests, where not model's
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
        {"~/m\\(1\\)\\& ", top.path + "m(1)&", "m(1)&", posixOnly},
        {slashed + "v1.2/W", slashed + "v1.2/W", "W", windowsOnly},
        {"\\\\?\\" + top.path + "v1.2\\W", "\\\\?\\" + top.path + "v1.2\\W", "W", windowsOnly},
        // From the drive's root, and on the drive from its current folder,
        // the program's (Windows; Wine takes a leading '/' for the root of
        // its own system's files).
        {top.path.substr(2) + "v1.2\\W", top.path.substr(2) + "v1.2\\W", "W", windowsOnly,
         top.path + "v1.2\\W.pdb"},
        {drive + "j. doe\\WMM.COF", drive + "j. doe\\WMM", "WMM", windowsOnly, folder + "WMM.pdb"},
    };
    // Two listings, because a name cut at the wrong '.' would put its file in the top folder
    // (v1.pdb beside v1.2) and not in the scratch folder.
    std::set<std::string> before = entriesBelow(scratch.dir);
    std::set<std::string> topBefore = entriesBelow(top.path);
    for (const Row &row : rows) {
        if (!runsHere(row.where)) {
            continue;
        }
        SCOPED_TRACE(row.typed);
        // A short row proves something only while its line has at most 19 characters; past that it
        // would be read as a path for its length alone. The longest is the one with "\\\\?\\" on
        // Windows: 4, then 9 for a folder such as "C:\\oabcd\\", then 6 for "v1.2\\W", exactly 19.
        // Rows with the long scratch folder are left out.
        if (row.model.find("j. doe") == std::string::npos || !row.disk.empty()) {
            ASSERT_LE(row.typed.size(), 19u) << "the dialogue's rules would not apply";
        }
        Launch launch;
        // What "~" stands for in the typed lines. The separator at the end is cut off, since the
        // rows write their own after the "~".
        launch.home = top.path.substr(0, top.path.size() - 1);
        Outcome run = runProgram(scratch, row.typed + "\n", launch);
        // The scratch folder itself holds only a subfolder, so the list is empty in every row and
        // the file is found by its path alone.
        EXPECT_EQ(run.out, banner + noFiles + prompt + closing(row.name, row.model + ".pdb"));
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 0);
        // The file on the disk, read through the tests' own full paths.
        std::string db = row.disk.empty() ? row.model + ".pdb" : row.disk;
        // Takes off the four characters of the prefix, so that the file is read by an ordinary
        // path: the test then does not depend on how its own library treats the prefixed form.
        if (db.compare(0, 4, "\\\\?\\") == 0) {
            db.erase(0, 4);
        }
        // The files called WMM hold the larger model and the others the small one, so the record
        // also shows that the right file was opened.
        EXPECT_EQ(checkDatabase(readFile(db), row.name, run),
                  row.name == "WMM" ? wmmRecord : simpleRecord);
        // Removed before the listings are compared. The file at the expected path is then out of
        // the way, equality means that no other was made, and the next row starts without an
        // earlier database file.
        EXPECT_TRUE(fs::remove(fsPath(db)));
        EXPECT_EQ(entriesBelow(scratch.dir), before) << "a file was written elsewhere";
        EXPECT_EQ(entriesBelow(top.path), topBefore) << "a file was written elsewhere";
    }
}

// Two things that a conversion must not disturb: the bytes of the model file, and the usual
// permissions. The database file first exists under a temporary name, and the mode it was given
// then would stay with it after the rename.
TEST(Dialogue, ModelFileIsLeftAsItWas) {
    Scratch scratch;
    writeFile(scratch.path("abc.cof"), wmmModel);
    Outcome run = runProgram(scratch, "abc\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(readFile(scratch.path("abc.cof")), wmmModel);
    // The database file has the permissions of any file newly created.
    writeFile(scratch.path("new.txt"), "");
    // Compared with a file the test makes at that moment and not with a fixed number, as the umask
    // decides what is usual.
    EXPECT_EQ(fs::status(scratch.path("abc.pdb")).permissions(),
              fs::status(scratch.path("new.txt")).permissions());
}

// A refusal can come from the old file's mode, from its folder or from the model file, and each
// has its own message. The order of the entries matters: the folder's bits come last, since the
// tests' own user could not make files in a folder set to 0555.
TEST(CommandLine, PermissionsOfTheUser) {
    // Run as the user nobody where the tests run as root, where every
    // permission check passes; else as the user itself. Each names m.cof;
    // one that fails prints its error alone.
    auto row = [](const char *what, std::vector<Entry> setup, const std::string &err,
                  std::vector<Expected> after) {
        // Output and status follow from err: where it is empty the run succeeds with its closing
        // message, else it prints the title alone and ends with 1. A row then needs only what
        // differs.
        ArgCase c = {.what = what,
                     .setup = std::move(setup),
                     .args = {"m.cof"},
                     .out = err.empty() ? title + closing("m", "m.pdb") : title,
                     .err = err,
                     .status = err.empty() ? 0 : 1,
                     .after = std::move(after),
                     .where = posixOnly,
                     .unprivileged = true};
        return c;
    };
    const Entry model = file("m.cof", simpleModel);
    // Set in so many words, because the umask of a root shell may leave new files unreadable for
    // others, and the run would then fail at the model file and not at what the row is about.
    const Entry readable = modeOf("m.cof", 0644);
    const Entry earlier = file("m.pdb", "an earlier database");
    // Every refusal is expected to leave this file with its old bytes, which is why the earlier
    // content is no valid database.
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
    // Rows 2 and 3 show that the folder decides, not the old file: m.pdb with 0666 could be
    // written in place, but a replacement by rename needs the right to make and remove entries,
    // which 0555 does not give.
    for (const ArgCase &c : cases) {
        runArgCase(c);
    }
    // A file no one may write is refused whoever runs the program, root too.
    ArgCase asThemselves =
        row("a database file that no one may write is refused to the tests' own user",
            {model, readable, earlier, modeOf("m.pdb", 0444), modeOf(".", 0777)},
            "Error: could not create m.pdb: " + readOnly + "\n", {kept});
    // Turns off the change of user. If the tests run as root, no access check would stop the
    // program, so the refusal has to come from a look at the mode itself.
    asThemselves.unprivileged = false;
    runArgCase(asThemselves);
    // In a folder of mode 1777, as /tmp, only the owner of a file may
    // replace it, whatever its permissions: said so, not as the folder's
    // fault. Only root can give nobody another user's file.
    if (runningAsRoot()) {
        runArgCase(row("a database file of another user in a folder of mode 1777",
                       {model, readable, earlier, modeOf("m.pdb", 0666), modeOf(".", 01777)},
                       "Error: could not create m.pdb: it belongs to another user, and its folder "
                       "lets only its owner replace it; copy the model file to a folder of your "
                       "own and convert it there\n",
                       {kept}));
    }
}

// A replacement by rename brings a new file with a mode, owner and group of its own, so what the
// old one had must be copied on purpose. Writing into the old file would have kept it all, but
// could leave it half written.
TEST(CommandLine, ReplacedFileKeepsItsPermissions) {
    if (onWindows) {
        GTEST_SKIP() << "no permission bits here";
    }
    // The mode of the file replaced; its group where the user may set it
    // (root may set any; nobody no group but its own, which is no failure).
    struct Row {
        const char *what;
        unsigned mode;
        // Where it is set, the group is one that the program's user does not belong to, so that
        // the last row can tell a group that was copied from one that was not.
        long group; // -1: as the file is made
        bool unprivileged;
        bool groupKept;
    };
    const Row rows[] = {
        {.what = "0600 stays 0600",
         .mode = 0600,
         .group = -1,
         .unprivileged = false,
         .groupKept = true},
        {.what = "0640 of another group stays so",
         .mode = 0640,
         .group = 4242,
         .unprivileged = false,
         .groupKept = true},
        {.what = "nobody keeps the mode but not a group it is no member of",
         .mode = 0660,
         .group = 4242,
         .unprivileged = true,
         .groupKept = false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        if (row.group >= 0 && !runningAsRoot()) {
            continue; // only root gives a file any group
        }
        Scratch scratch;
        writeFile(scratch.path("m.cof"), simpleModel);
        writeFile(scratch.path("m.pdb"), "an earlier database");
        // Given after the file is written, and exactly, so the umask has no part in the comparison
        // at the end.
        fs::permissions(scratch.path("m.pdb"), static_cast<fs::perms>(row.mode));
        fs::permissions(scratch.path("m.cof"), static_cast<fs::perms>(0644));
        // Everyone may write in the folder, so that the run as another user can make its temporary
        // file and rename it there; the row is then about the file's mode and group alone.
        fs::permissions(scratch.dir, fs::perms::all);
        if (row.group >= 0) {
            // For the unprivileged run the old file is given to the user the program runs as. Its
            // replacement is made by that user, so the owner is the same before and after, as
            // checked below.
            ASSERT_TRUE(setOwner(scratch.path("m.pdb"), row.unprivileged ? 65534 : -1, row.group));
        }
        long uid = -1;
        long gid = -1;
        // Read after the change above and before the run. The tests compare with what the file
        // really had and not with the numbers of the row, since -1 leaves them as they were.
        ASSERT_TRUE(getOwner(scratch.path("m.pdb"), &uid, &gid));
        Launch launch;
        launch.args = {"m.cof"};
        launch.unprivileged = row.unprivileged;
        Outcome run = runProgram(scratch, "", launch);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(checkDatabase(readFile(scratch.path("m.pdb")), "m", run), simpleRecord);
        // Holds for all rows, also for the one whose group could not be kept: failing to set the
        // group must not cost the mode.
        EXPECT_EQ(static_cast<unsigned>(fs::status(scratch.path("m.pdb")).permissions()), row.mode);
        long newUid = -1;
        long newGid = -1;
        ASSERT_TRUE(getOwner(scratch.path("m.pdb"), &newUid, &newGid));
        EXPECT_EQ(newUid, uid);
        if (row.groupKept) {
            EXPECT_EQ(newGid, gid);
        } else {
            // The group really was out of the user's reach. If it came out the same, the row would
            // not have tested the case it describes, in which the run still succeeds without a
            // word.
            EXPECT_NE(newGid, gid);
        }
    }
}

// The counterpart on Windows of the test of permission bits: a file that takes another's place
// comes with fresh attributes, so hidden and system have to be carried over.
TEST(CommandLine, ReplacedFileKeepsItsAttributes) {
    if (!onWindows) {
        GTEST_SKIP() << "no file attributes here";
    }
    // A hidden or a system database file stays one; a plain one stays plain.
    const unsigned hidden = 0x02;
    const unsigned system = 0x04;
    // All four combinations of the two bits; 0x80, which is set alone on a file without other
    // attributes, stands for neither. It shows that no bit is added to a file that had none.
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
        // Only the two bits are compared. Others, such as the archive bit, may well change when a
        // file is written anew and say nothing about what was carried over.
        EXPECT_EQ(now & (hidden | system), attributes & (hidden | system));
    }
}

// Renaming a file over a FIFO, a socket or a device would destroy it, and opening a FIFO for
// writing could wait for ever. The program is expected to look at the type first, through any
// link, and to refuse before it makes a temporary file.
TEST(CommandLine, DatabaseFileThatIsNoRegularFile) {
    if (onWindows) {
        GTEST_SKIP() << "no FIFOs, sockets or links here";
    }
    // As root a device of the scratch folder's own stands for /dev/null,
    // which the fault would replace.
    const bool ownDevice = runningAsRoot();
    // Relative in the first case, so that the link leads to the device made inside the run's
    // folder.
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
        // The types are taken along with the names, as a FIFO replaced by a regular file would
        // keep its name.
        std::map<std::string, fs::file_type> before = typesBelow(scratch.dir);
        std::string outPath = scratch.io + "/stdout";
        if (row.stdoutToDevice) {
            // The device for standard output is made in io and not in the run's folder, so it is
            // apart from the one that a row's link may lead to and is not part of the listing.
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
        // No row may hang here: the run has to end by itself, though nobody reads from the FIFO.
        ASSERT_TRUE(waitProcess(&running, &status, &endSignal, &taken));
        EXPECT_EQ(readFile(scratch.io + "/stderr"),
                  "Error: the database file m.pdb is not a regular file\n");
        EXPECT_EQ(status, 1);
        EXPECT_EQ(typesBelow(scratch.dir), before) << "an entry was made or replaced";
        // Only an ordinary file gives back what was written to it; a null device would read as
        // empty.
        if (!row.stdoutToDevice) {
            EXPECT_EQ(readFile(outPath), title);
        }
        // Looks at the entry after the run: a program that had replaced its own standard output by
        // a database file would leave a regular file in the device's place.
        EXPECT_EQ(fs::symlink_status(outPath).type(),
                  row.stdoutToDevice ? fs::file_type::character : fs::file_type::regular);
    }
}

// A folder of its own on another file system than the scratch folder's,
// where there is one.
struct OtherScratch {
    // Stays empty where no such folder could be made. Nothing fails then; the rows that need it
    // are passed over by the test.
    std::string dir;
    OtherScratch() {
        static unsigned serial = 0;
        std::error_code error;
        // /dev/shm is held in memory on Linux and is thereby a file system apart from the disk.
        // Systems without it take the early way out.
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
        // An empty dir means that nothing was made, so there is nothing to remove.
        if (!dir.empty() && !removeTree(dir)) {
            ADD_FAILURE() << "could not remove " << dir;
        }
    }
};

// A rename works only within one file system, and a link is resolved from the folder that holds
// it. The rows cover both: the temporary file has to be made beside the file the links lead to,
// not beside the link or in the current folder.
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
    // The first row puts a real.pdb in the current folder as well. Resolving "real.pdb" from there
    // and not from sub would write that one, and its unchanged content is checked below.
    const Row rows[] = {
        {.what = "a relative link in another folder leads from that folder",
         .setup = {dir("@/sub"),
                   file("@/sub/m.cof", simpleModel),
                   file("@/sub/real.pdb", "earlier"),
                   file("@/real.pdb", "not this one"),
                   {Entry::symlink, "@/sub/m.pdb", "real.pdb"}},
         .args = {"sub/m.cof"},
         .pdb = "sub/m.pdb",
         .written = "@/sub/real.pdb"},
        {.what = "an absolute target",
         .setup = {model,
                   dir("@/store"),
                   file("@/store/real.pdb", "earlier"),
                   {Entry::symlink, "@/m.pdb", "@/store/real.pdb"}},
         .args = {"m.cof"},
         .pdb = "m.pdb",
         .written = "@/store/real.pdb"},
        {.what = "an absolute target of a link in another folder",
         .setup = {dir("@/sub"),
                   file("@/sub/m.cof", simpleModel),
                   dir("@/store"),
                   file("@/store/real.pdb", "earlier"),
                   {Entry::symlink, "@/sub/m.pdb", "@/store/real.pdb"}},
         .args = {"sub/m.cof"},
         .pdb = "sub/m.pdb",
         .written = "@/store/real.pdb"},
        {.what = "a chain of three links",
         .setup = {model,
                   dir("@/sub"),
                   dir("@/store"),
                   file("@/store/real.pdb", "earlier"),
                   {Entry::symlink, "@/m.pdb", "a.lnk"},
                   {Entry::symlink, "@/a.lnk", "sub/b.lnk"},
                   {Entry::symlink, "@/sub/b.lnk", "../store/real.pdb"}},
         .args = {"m.cof"},
         .pdb = "m.pdb",
         .written = "@/store/real.pdb"},
        {.what = "a target on another file system",
         .setup = {model, file("%/real.pdb", "earlier"), {Entry::symlink, "@/m.pdb", "%/real.pdb"}},
         .args = {"m.cof"},
         .pdb = "m.pdb",
         .written = "%/real.pdb"},
        {.what = "a model file on another file system than the current folder",
         .setup = {file("%/real.cof", simpleModel), {Entry::symlink, "@/m.cof", "%/real.cof"}},
         .args = {"m.cof"},
         .pdb = "m.pdb",
         .written = "@/m.pdb"},
        {.what = "a model file named on another file system",
         .setup = {file("%/m.cof", simpleModel)},
         .args = {"%/m.cof"},
         .pdb = "%/m.pdb",
         .written = "%/m.pdb"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Scratch scratch;
        OtherScratch other;
        bool elsewhere = row.written[0] == '%';
        for (const Entry &e : row.setup) {
            // A '%' at the start of any path or target, or of the file to be written, means the
            // row needs the second file system. content may be empty: its character 0 is then the
            // terminating zero, which equals nothing here.
            elsewhere |= e.path[0] == '%' || e.content[0] == '%';
        }
        if (elsewhere && other.dir.empty()) {
            continue; // no /dev/shm here
        }
        // Only a first character is replaced: "@/m.pdb" becomes the scratch folder's path followed
        // by "/m.pdb", while "real.pdb" or "../store/real.pdb" stay relative, as those rows
        // intend.
        auto place = [&](std::string text) {
            if (!text.empty() && (text[0] == '@' || text[0] == '%')) {
                text = (text[0] == '@' ? scratch.dir : other.dir) + text.substr(1);
            }
            return text;
        };
        // e is a copy, so the row keeps its marks and the same table can be expanded again for the
        // checks after the run.
        for (Entry e : row.setup) {
            // Only a link's content is a path. A file's content is data and is left alone whatever
            // it begins with.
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
                // Compared with the expanded target, so a link that was replaced, or rewritten in
                // a resolved form, is noticed. The file that was written is left out below, since
                // it has been checked as a database.
                EXPECT_EQ(fs::read_symlink(p).string(), place(e.content)) << p;
            } else if (e.kind == Entry::file && p != written) {
                EXPECT_EQ(readFile(p), e.content) << p;
            }
        }
        // Left behind: anything new but the file written.
        for (const auto &folder :
             {std::make_pair(scratch.dir, before), std::make_pair(other.dir, otherBefore)}) {
            for (const std::string &name : entriesBelow(folder.first)) {
                // The written file need not have been there before, as in the row that makes
                // %/m.pdb, so it is allowed for beside the names of the earlier listing.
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
    // Looks every 10 milliseconds for at least ten seconds in all. The name has random or changing
    // parts, so it is recognised by its beginning; 88 bytes mean that the front is in the file and
    // the conversion is under way.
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
    // No file appeared in time. The callers test for the empty name, so this becomes a failure of
    // theirs and not an endless wait.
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
    // The process must be started first. Opening a FIFO for writing blocks until someone opens it
    // for reading, so in the other order the test would wait for a program that was never started.
    if (!startProcess(program, scratch.dir, launch, scratch.io + "/stdout", scratch.io + "/stderr",
                      running)) {
        return nullptr;
    }
    // Opening the FIFO waits for the program to open it.
    FILE *feed = fopen(scratch.path("m.cof").c_str(), "wb");
    // Without a buffer of its own the stream passes every byte on at once. Otherwise the last part
    // would stay in the test's memory while the feed is held open, and the program would not get
    // far enough to make its temporary file.
    if (feed != nullptr && (setvbuf(feed, nullptr, _IONBF, 0) != 0 ||
                            fwrite(model.data(), 1, model.size(), feed) != model.size())) {
        fclose(feed);
        feed = nullptr;
    }
    return feed;
}

// The signal arrives while a temporary file exists, which is the moment that matters. The program
// has to remove it, leave the earlier database alone and still end by the signal, so that a shell
// sees an interrupted program.
TEST(CommandLine, InterruptedRun) {
    if (interruptions().empty()) {
        GTEST_SKIP() << "no signals here";
    }
    const std::string model = slowModel();
    struct Row {
        Interruption interruption;
        bool ignored; // ignored when the run starts, as under nohup
    };
    // One row for each signal, and one more for a signal that is ignored from the start: a run
    // under nohup must go on, so the program may not install its handler over an ignored signal.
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
        // 0 is no signal and stands for a run that ignores none.
        launch.ignoredSignal = row.ignored ? row.interruption.signal : 0;
        Running running;
        Outcome run;
        run.startTime = static_cast<long long>(time(nullptr));
        FILE *feed = startFedRun(scratch, programPath, launch, model, &running);
        ASSERT_NE(feed, nullptr);
        // Waiting for the file before the signal is sent makes sure that there is something to
        // clean up; a signal at an earlier moment would pass without testing that.
        EXPECT_FALSE(waitForTempFile(scratch).empty()) << "no temporary file was made";
        ASSERT_TRUE(signalProcess(running, row.interruption.signal));
        // The feed is still open, so an ignored signal leaves the program waiting for input. The
        // terminator and the close give it the end of the model.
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
            // The whole record is some 52,000 bytes, so its two ends are compared: the header with
            // the start of the first line, 17 characters, and the terminator.
            EXPECT_EQ(record.substr(0, 17), "2025.0 SLOW  1 0 ");
            EXPECT_EQ(record.substr(record.size() < 4 ? 0 : record.size() - 4), "999\n");
            EXPECT_EQ(entriesBelow(scratch.dir), before) << "a file was left behind";
            continue;
        }
        // Closed only after the process has ended. The program was thus stopped by the signal and
        // not by reaching the end of its input.
        EXPECT_EQ(fclose(feed), 0);
        // Ending by the signal itself and not by an exit status is what the caller of a program
        // relies on; status keeps its -1, and no message is printed.
        EXPECT_EQ(endSignal, row.interruption.signal);
        EXPECT_EQ(status, -1);
        EXPECT_EQ(err, "");
        EXPECT_EQ(entriesBelow(scratch.dir), before) << "the temporary file was left behind";
        EXPECT_EQ(readFile(scratch.path("m.pdb")), "the database of an earlier run");
    }
}

// Shows the one way in which a temporary file may stay: when the system refuses to remove it. The
// error then names the file, so that the user can delete it.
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
    // The program, perhaps run by another user, must first be able to make its temporary file
    // here.
    fs::permissions(scratch.dir, fs::perms::all);
    Launch launch;
    launch.args = {"m.cof"};
    launch.unprivileged = true;
    Running running;
    const std::string model = slowModel();
    // programFor and not programPath, since the other user may not be able to reach the build
    // folder. It has to be called after launch.unprivileged is set, as that decides whether a copy
    // is made.
    FILE *feed = startFedRun(scratch, programFor(scratch, launch), launch, model, &running);
    ASSERT_NE(feed, nullptr);
    std::string temp = waitForTempFile(scratch);
    EXPECT_FALSE(temp.empty()) << "no temporary file was made";
    // Removing a file changes the folder, not the file, so taking away the folder's write
    // permission is enough. It may happen only after the temporary file was seen, or none could be
    // made.
    fs::permissions(scratch.dir, static_cast<fs::perms>(0555));
    // Five bytes counted by hand, as the literal holds a zero byte in the middle; it makes the
    // model unacceptable only after the temporary file is there.
    EXPECT_EQ(fwrite("  1\0\n", 1, 5, feed), 5u);
    EXPECT_EQ(fclose(feed), 0);
    int status = 0;
    int endSignal = 0;
    long long taken = 0;
    ASSERT_TRUE(waitProcess(&running, &status, &endSignal, &taken));
    // Given back as soon as the run is over, so that the listing below works and the scratch
    // folder can be removed.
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
// took its place) says so; no temporary file is left in any case. On
// POSIX the seam's trace shows the calls that put the file on the disk, in
// their order: the file's flush before the rename, the folder's flush
// after it, the folder closed, and only then an interruption let through.
TEST(CommandLine, FailingCalls) {
    // The seam is in a second build of the program, so the test is skipped where that is not given
    // on the command line.
    if (faultsProgramPath.empty()) {
        GTEST_SKIP() << "no program with the fault seam";
    }
    // Ended as Ctrl-C ends a program: by SIGINT, or with STATUS_CONTROL_C_EXIT.
    const int interrupted = onWindows ? static_cast<int>(0xC000013Au) : -1;
    struct Row {
        const char *what;
        // Names from the seam, as the rows use them: a name alone fails each time, ":1" the first
        // time only, and ":0" never. Several can be joined by commas.
        const char *fault;
        std::string out; // standard output, of which the end of a run by a signal loses
                         // what it buffered
        std::string err;
        int status;
        // The point at which a failure stops being harmless: after the rename the new file is in
        // place, and an error that comes later cannot bring the old one back. The row "syncFolder"
        // is the one with an error and a replaced file.
        bool replaced;     // the earlier database file was replaced
        // Shows how far the run came. A trace that ends at "fsync file" stopped before the rename,
        // and an empty one before the file was complete.
        std::string trace; // the calls traced (POSIX)
        std::string model = simpleModel;
        bool readOnly = false; // the earlier database file's mode is 0444
        bool raced = false;    // another program's file of a temporary name stays as it was
        Where where = everywhere;
    };
    const std::string written = title + closing("m", "m.pdb");
    // The full order of a good run. The file is flushed before the rename, so that the new name
    // never stands for data that is not on the disk; the folder is flushed after it, since the
    // rename is a change to the folder.
    const std::string whole = "fsync file\nrename\nfsync folder\nclose folder\nrelease\n";
    const std::string couldNotWrite = "Error: could not write m.pdb\n";
    // A record of more than one 64 KiB block.
    std::string longModel = "2025.0 LONG 01/01/25\n";
    // 100,000 bytes of text make 11 bytes and 27 for each of the 1,923 lines, which is still less
    // than 64 KiB of record.
    while (longModel.size() < 100000) {
        longModel += "  1  0    -29380.2        0.0        5.8        0.0\n";
    }
    longModel += "999\n";
    const std::string noTempName =
        "Error: could not create m.pdb: no name for its temporary file was free beside it; remove "
        "the .orvmodel-*.tmp files there, then try again\n";
    // Rows that fail before the rename expect the title alone on standard output. In those ended
    // by a signal while writing, even the title is missing on POSIX, because it was still in the
    // program's buffer.
    const Row rows[] = {
        {.what = "nothing fails: each flush, the folder closed, then interruptions let through",
         .fault = "",
         .out = written,
         .err = "",
         .status = 0,
         .replaced = true,
         .trace = whole},
        {.what = "the flush before the rename",
         .fault = "syncFile",
         .out = title,
         .err = couldNotWrite,
         .status = 1,
         .replaced = false,
         .trace = "fsync file\n"},
        {.what = "the close of the temporary file",
         .fault = "closeFile",
         .out = title,
         .err = couldNotWrite,
         .status = 1,
         .replaced = false,
         .trace = "fsync file\n"},
        {.what = "the permissions of the old file",
         .fault = "copyPermissions",
         .out = title,
         .err = "Error: could not create m.pdb: the old file's permissions could not be given to "
                "the new "
                "one\n",
         .status = 1,
         .replaced = false,
         .trace = ""},
        {.what = "a temporary name already taken: another is taken",
         .fault = "tempNameTaken:1",
         .out = written,
         .err = "",
         .status = 0,
         .replaced = true,
         .trace = whole},
        {.what = "a temporary name another program takes first: its file is left alone",
         .fault = "tempNameRace:1",
         .out = written,
         .err = "",
         .status = 0,
         .replaced = true,
         .trace = whole,
         .raced = true,
         .where = posixOnly},
        {.what = "every temporary name taken",
         .fault = "tempNameTaken",
         .out = title,
         .err = noTempName,
         .status = 1,
         .replaced = false,
         .trace = ""},
        {.what = "the write of the record-list entry",
         .fault = "writeEntry",
         .out = title,
         .err = couldNotWrite,
         .status = 1,
         .replaced = false,
         .trace = ""},
        {.what = "the write of the record's first full block",
         .fault = "writeRecord:1",
         .out = title,
         .err = couldNotWrite,
         .status = 1,
         .replaced = false,
         .trace = "",
         .model = longModel},
        {.what = "a folder that cannot be opened, though it may be read: nothing is replaced",
         .fault = "openFolder",
         .out = title,
         .err = couldNotWrite,
         .status = 1,
         .replaced = false,
         .trace = "fsync file\n",
         .where = posixOnly},
        {.what = "a database file that may not be replaced: the folder is closed",
         .fault = "",
         .out = title,
         .err = "Error: could not create m.pdb: " + readOnly + "\n",
         .status = 1,
         .replaced = false,
         .trace = "fsync file\nclose folder\n",
         .readOnly = true,
         .where = posixOnly},
        {.what = "the folder's flush after the rename: the file is in place",
         .fault = "syncFolder",
         .out = title,
         .err = couldNotWrite,
         .status = 1,
         .replaced = true,
         .trace = whole},
        {.what = "a folder its file system cannot flush: nothing more to be done",
         .fault = "folderUnsyncable",
         .out = written,
         .err = "",
         .status = 0,
         .replaced = true,
         .trace = whole},
        {.what = "faults named in a list: the folder's flush never, every temporary name",
         .fault = "syncFolder:0,tempNameTaken",
         .out = title,
         .err = noTempName,
         .status = 1,
         .replaced = false,
         .trace = ""},
        {.what = "an interruption while the file is written removes it",
         .fault = "interruptWriting",
         .out = onWindows ? title : "",
         .err = "",
         .status = interrupted,
         .replaced = false,
         .trace = ""},
        {.what = "an interruption once the file is in place waits for the closing messages",
         .fault = "interruptReplaced",
         .out = written,
         .err = "",
         .status = interrupted,
         .replaced = true,
         .trace = whole},
        {.what = "so does SIGABRT that another program sends then",
         .fault = "abortReplaced",
         .out = written,
         .err = "",
         .status = -1,
         .replaced = true,
         .trace = whole,
         .where = posixOnly},
    };
    for (const Row &row : rows) {
        if (!runsHere(row.where)) {
            continue;
        }
        SCOPED_TRACE(row.what);
        Scratch scratch;
        writeFile(scratch.path("m.cof"), row.model);
        writeFile(scratch.path("m.pdb"), "an earlier database");
        if (row.readOnly) {
            // The file stays readable, so its content can be compared after the run, but no one
            // may write it.
            fs::permissions(scratch.path("m.pdb"), static_cast<fs::perms>(0444));
        }
        std::set<std::string> before = entriesBelow(scratch.dir);
        Launch launch;
        launch.args = {"m.cof"};
        launch.fault = row.fault;
        // In io, so it does not count as a file left behind. Naming a trace also makes programFor
        // choose the build with the seam, which the rows without a fault depend on.
        launch.trace = onWindows ? "" : scratch.io + "/trace";
        Outcome run = runProgram(scratch, "", launch);
        EXPECT_EQ(run.out, row.out);
        EXPECT_EQ(run.err, row.err);
        EXPECT_EQ(run.status, row.status);
        if (!onWindows) {
            // A trace that was never written reads as empty and so equals the expectation of the
            // rows in which no traced call is reached.
            EXPECT_EQ(readFile(scratch.io + "/trace"), row.trace);
        }
        std::set<std::string> after = entriesBelow(scratch.dir);
        size_t racedFiles = 0;
        for (const std::string &name : after) {
            // insert does two things: it tells whether the name is new, and it adds the name to
            // the earlier listing, so the comparison below accepts this one file and no other.
            // Without raced, the first condition stops the line, and a temporary name counts as
            // left behind.
            if (row.raced && name.rfind(".orvmodel-", 0) == 0 && before.insert(name).second) {
                EXPECT_EQ(readFile(scratch.path(name)), "another program's file\n");
                racedFiles++;
            }
        }
        EXPECT_EQ(racedFiles, row.raced ? 1u : 0u);
        EXPECT_EQ(after, before) << "a file was left behind";
        std::string db = readFile(scratch.path("m.pdb"));
        if (row.replaced) {
            // The rows that replace the file use the small model; the long one is used only where
            // the write fails.
            EXPECT_EQ(checkDatabase(db, "m", run), simpleRecord);
        } else {
            EXPECT_EQ(db, "an earlier database");
        }
    }
}

// The opposite of the interrupted runs: after a crash the program does not clean up, because code
// that runs then works on memory in an unknown state. The earlier database is still whole, as the
// rename had not been reached.
TEST(CommandLine, OwnFault) {
    if (onWindows || faultsProgramPath.empty()) {
        GTEST_SKIP() << "no signals or no program with the fault seam here";
    }
    // A fault of the program's own (a write through a null pointer as the
    // file is flushed) ends it at once by its signal, with its core where
    // the system writes one, touching nothing: its memory can no longer be
    // trusted, so the temporary file stays, as after kill -9.
    Scratch scratch;
    writeFile(scratch.path("m.cof"), simpleModel);
    writeFile(scratch.path("m.pdb"), "an earlier database");
    Launch launch;
    launch.args = {"m.cof"};
    launch.fault = "crashWriting";
    // Asks for core files to be allowed in this run, as many systems have them turned off by a
    // limit.
    launch.coreDumps = true;
    Running running;
    ASSERT_TRUE(startProcess(faultsProgramPath, scratch.dir, launch, scratch.io + "/stdout",
                             scratch.io + "/stderr", &running));
    int status = 0;
    int endSignal = 0;
    long long taken = 0;
    ASSERT_TRUE(waitProcess(&running, &status, &endSignal, &taken));
    EXPECT_EQ(endSignal, SIGSEGV);
    // A program built with AddressSanitizer turns core files off.
    if (readFile(faultsProgramPath).find("__asan_init") == std::string::npos) {
        EXPECT_TRUE(running.coreDumped);
    }
    EXPECT_EQ(readFile(scratch.path("m.pdb")), "an earlier database");
    size_t temporary = 0;
    for (const std::string &name : entriesBelow(scratch.dir)) {
        temporary += name.rfind(".orvmodel-", 0) == 0 ? 1 : 0;
        // Where the system writes a core file into the current folder it may be called "core" or
        // have more after that, so the beginning of the name decides.
        EXPECT_TRUE(name == "m.cof" || name == "m.pdb" || name.rfind(".orvmodel-", 0) == 0 ||
                    name.rfind("core", 0) == 0)
            << "left behind: " << name;
    }
    // Exactly one: the file the run was writing when it crashed, and no second one from a later
    // attempt.
    EXPECT_EQ(temporary, 1u);
}

// A folder part of exactly n characters, through a folder d of the
// scratch folder: "d/../" and "./" over and over.
std::string folderOf(size_t n) {
    // Two lengths of piece, 5 and 2, reach the exact number. For n = 4073 four "./" (8 characters)
    // leave 4,065, which is 813 times "d/../"; for 4074 two of them leave 4,070, or 814 times. n
    // must have room for the short pieces, of which at most four are needed.
    std::string folder;
    while ((n - folder.size()) % 5 != 0) {
        folder += "./";
    }
    while (folder.size() < n) {
        folder += "d/../";
    }
    // The folder named is the current one, however long the text, so the file is reached although
    // no deep tree exists.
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
        // The path passes through d and back out again each time, so d has to exist although
        // nothing is ever put in it.
        ASSERT_TRUE(fs::create_directory(scratch.path("d")));
        writeFile(scratch.path("m.cof"), simpleModel);
        // One character for the name itself, so the folder part carries all the rest. The name has
        // no '.', and the program finds m.cof by adding the extension.
        std::string arg = folderOf(length - 1) + "m";
        ASSERT_EQ(arg.size(), length);
        Launch launch;
        launch.args = {arg};
        Outcome run = runProgram(scratch, "", launch);
        if (length == 4074) {
            // The long folder part comes back in the message unshortened: the program shows the
            // path as it was given, not a tidied form.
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
        // The refused run may leave nothing at all, not even a temporary file; the other one
        // leaves its database file beside what was there.
        std::set<std::string> left = {"d", "m.cof"};
        if (length == 4074) {
            left.insert("m.pdb");
        }
        EXPECT_EQ(entriesBelow(scratch.dir), left) << "a file was left behind";
    }
}

// The three standard streams already count against the limit, so at most 13 files could stay open.
// Twenty refused ones that were not closed would use these up before good.cof is reached.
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
        // The length is given because the last byte is a zero: the mark and one character, four
        // bytes in all. The refusal comes after the file is opened, which is the path on which a
        // close could be missed.
        writeFile(scratch.path(name), std::string("\xFF\xFE\x32\x00", 4));
        launch.args.push_back(name);
        err += "Error: " + name + " is UTF-16 text; save it as ANSI or UTF-8 text\n";
    }
    writeFile(scratch.path("good.cof"), simpleModel);
    launch.args.push_back("good.cof");
    Outcome run = runProgram(scratch, "", launch);
    EXPECT_EQ(run.out, title + closing("good", "good.pdb"));
    EXPECT_EQ(run.err, err);
    // Twenty errors and one success give status 1: a single failure is enough.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(checkDatabase(readFile(scratch.path("good.pdb")), "good", run), simpleRecord);
}

// The warning a weak horizontal field brings, shared by the tables below. where is the file's name
// for a place on the command line and "standard input line N" for one that was read; h is given as
// text, since the expected rounding is part of the comparison.
std::string weakField(const std::string &where, const std::string &h) {
    return "Warning: " + where + ": the horizontal intensity is " + h +
           " nT, under 2,000 nT: a compass is unreliable here\n";
}

// Runs of --field: one place gives a report in words, places from standard input give one line of
// figures each. runArgCase checks the folder after every run as well, so no case may write a
// database file.
TEST(Field, PlacesDatesAndFiles) {
    const std::string wmm2020 = fixture("WMM2020.COF");
    // The database file the program writes of it.
    Scratch written;
    writeFile(written.path("WMM.COF"), wmm2020);
    // The fourth field is no number. A conversion only warns of that and writes the record, but
    // the field cannot be computed from it; the same model is therefore tested as a model file and
    // as a database file.
    const std::string badModel = "2025.0 BAD 01/01/25\n  1  0  -30000  x  0.1  0.0\n9999\n";
    writeFile(written.path("bad.cof"), badModel);
    Launch convertIt;
    convertIt.args = {"WMM.COF", "bad.cof"};
    // Status 0 although bad.cof has faults. The two database files are read into memory here, and
    // the cases write them into their own folders.
    ASSERT_EQ(runProgram(written, "", convertIt).status, 0);
    const std::string wmmPdb = readFile(written.path("WMM.pdb"));
    const std::string badPdb = readFile(written.path("bad.pdb"));
    // The first line has 306 characters and cannot be read whole; the second is a normal place.
    // Its figures in the expected output show that the rest of the long line was not taken for a
    // place of its own.
    const std::string longLine = "0 0 0 " + std::string(300, '1') + "\n0 180 0\n";
    const std::string tryHelp = "Try 'orvmodel --help'.\n";
    const std::vector<std::string> at80 = {"--field", "80,-96,48", "--date", "2020.0"};
    // Adds the files, or further options, to a common beginning. a is a copy, so at80 stays as it
    // is for the next case.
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
    // The columns are latitude, longitude, height and date, then declination, inclination,
    // horizontal, north, east, down and total, then the yearly change of each of the seven. In the
    // first two lines only the direction turns: north and east go from 1754.47 and 275.68 to
    // -275.68 and 1754.47, with 1775.99 for both. The date 2022-07-02 becomes 2022 + 182/365 =
    // 2022.4986.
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
    // Only the two places at the north pole are below the limit, with 1776.0 nT; at the south pole
    // it is 16,818. The line numbers are those of the input, in which comments and empty lines
    // count too.
    const std::string poleWarnings =
        weakField("standard input line 1", "1776.0") + weakField("standard input line 2", "1776.0");
    // Places as Notepad and PowerShell save them: their marks, a comment in
    // Russian (U+041A is the bytes 1A 04 in UTF-16, a Ctrl-Z's and a
    // character's), the place of README.md's example with a date, and the
    // date line.
    const std::u16string places16 =
        u"# \u041A\u0430\u0440\u0442\u0430\r\n43.5 -93.25 0 2024-06-01\r\n0 180\r\n";
    const std::string utf8Places = "\xEF\xBB\xBF# \xD0\x9A\xD0\xB0\xD1\x80\xD1\x82\xD0\xB0\r\n"
                                   "43.5 -93.25 0 2024-06-01\r\n0 180\r\n";
    // Kept in named strings because the cases hold bare pointers into them: a temporary would be
    // gone before the run that reads it.
    const std::string utf16LePlaces = utf16Text(places16, false);
    const std::string utf16BePlaces = utf16Text(places16, true);
    // With no mark the zero bytes are just bytes, shown as '?' in the error. The size has to go
    // with the pointer, or the text would end after its first character.
    const std::string unmarkedPlaces = utf16Bytes(u"43.5 0\r\n", false);
    // The first line is the place with a date of its own: June 1 is day 153 of a leap year, so
    // 2024 + 152/366 = 2024.4153. The second has none, takes the 2022.5 of --date and equals a
    // line of poleLines, which is cut out from its first characters up to its line end.
    const std::string markedLines =
        "43.5000 -93.2500 0.000 2024.4153 0.0011 69.8683 18536.81 18536.81 0.36 50567.56 "
        "53858.07 -0.0622 -0.0721 27.98 27.98 -20.12 -120.64 -103.64\n" +
        poleLines.substr(poleLines.find("0.0000 180.0000"),
                         poleLines.find('\n', poleLines.find("0.0000 180.0000")) + 1 -
                             poleLines.find("0.0000 180.0000"));
    // A model out of order: the model check's warning, then the figures.
    const std::string swapped =
        "2025.0 SMALL 01/01/25\n  1  1  2.5  -3.5  0.0  0.1\n  1  0  -30000  0.0  0.1  0.0\n9999\n";
    // Three levels of trouble: a warning leaves the status at 0 and the figures are still printed;
    // a file or a place that fails gives status 1, and the others are still computed; an argument
    // that cannot be understood gives status 2 before a file is opened, as the row with the
    // missing none.cof shows by not naming it.
    const ArgCase cases[] = {
        {.what = "the published place, from the model file",
         .setup = {file("WMM.COF", wmm2020)},
         .args = args(at80, {"WMM.COF"}),
         .out = wmm2020Report("WMM.COF"),
         .err = weakField("WMM.COF", "1910.8"),
         .status = 0,
         .after = {{"WMM.pdb", nullptr, ""}}},
        {.what = "the same from the database file the program wrote of it, and both in turn",
         .setup = {file("wmm.cof", wmm2020), file("WMM.pdb", wmmPdb)},
         .args = args(at80, {"WMM.pdb", "-F80,96W,48", "wmm.COF"}),
         .out = wmm2020Report("WMM.pdb") + "\n" + wmm2020Report("wmm.COF"),
         .err = weakField("WMM.pdb", "1910.8") + weakField("wmm.COF", "1910.8"),
         .status = 0,
         .after = {}},
        {.what = "suffixes, a height, a date of the calendar outside the model's years",
         .setup = {file("WMM.COF", wmm2020)},
         .args = {"-F", "43.5N,93.25W,0.3", "--date=2027-01-01", "WMM.COF"},
         .out = "WMM.COF\n"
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
         .err =
             "Warning: WMM.COF: WMM-2020 is valid from 2020.0 to 2025.0; 2027.00 is outside it\n",
         .status = 0,
         .after = {}},
        {.what = "many places from standard input: the poles and the date line",
         .setup = {file("WMM.pdb", wmmPdb)},
         .args = {"--field", "-", "--date", "2022.5", "WMM.pdb"},
         .out = poleLines,
         .err = poleWarnings,
         .status = 0,
         .after = {},
         .where = everywhere,
         .unprivileged = false,
         .input = poles},
        {.what = "a database file named in capitals is read as one",
         .setup = {file("WMM.PDB", wmmPdb)},
         .args = args(at80, {"WMM.PDB"}),
         .out = wmm2020Report("WMM.PDB"),
         .err = weakField("WMM.PDB", "1910.8"),
         .status = 0,
         .after = {}},
        {.what = "a place that rounds to 0 is printed 0, not -0",
         .setup = {file("WMM.COF", wmm2020)},
         .args = {"--field", "-", "--date", "2022.5", "WMM.COF"},
         .out = "0.0000 0.0000 0.000 2022.5000 -4.2610 -30.2206 27600.57 27524.28 -2050.73 "
                "-16077.20 31941.63 0.1631 -0.0436 -10.71 -4.85 79.14 -21.90 1.77\n",
         .err = "",
         .status = 0,
         .after = {},
         .where = everywhere,
         .unprivileged = false,
         .input = "-0.00001 -0.00001 -0.0001\n"},
        {.what = "a line of places that cannot be read is said with its number; the others go on",
         .setup = {file("WMM.COF", wmm2020)},
         .args = {"--date", "2022.5", "-F-", "WMM.COF"},
         .out = poleLines.substr(poleLines.find("0.0000 180.0000")),
         .err = "Error: standard input line 1: the latitude 95 is outside -90 to 90\n"
                "Error: standard input line 2: the date 2023-02-29 is no day of the calendar\n"
                "Error: standard input line 3: a place is LAT LON [HEIGHT [DATE]]\n",
         .status = 1,
         .after = {},
         .where = everywhere,
         .unprivileged = false,
         .input = "95 0\n0 0 0 2023-02-29\n0,180\n0 180 0\r\n0 -180"},
        {.what = "the model check's warning first, then the figures",
         .setup = {file("swapped.cof", swapped)},
         .args = {"--field=0,0", "--date", "2025.5", "swapped.cof"},
         .out = "swapped.cof\n"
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
         .err = "Warning: swapped.cof line 2: degree 1, order 1 where degree 1, order 0 belongs (2 "
                "lines "
                "in all)\n"
                "Warning: swapped.cof line 4: the terminator comes after degree 1, order 0; degree "
                "1 runs "
                "to order 1\n",
         .status = 0,
         .after = {}},
        {.what = "the model check's warnings, then the error that stops the reading",
         .setup = {file("stop.cof",
                        std::string("2025.0 STOP 01/01/25\n  1  1  2.5  -3.5  0.0  0.1\n"
                                    "  1  0  -30000 \0 0.1  0.0\n9999\n",
                                    80))},
         .args = args(at80, {"stop.cof"}),
         .out = "",
         .err = "Warning: stop.cof line 2: degree 1, order 1 where degree 1, order 0 belongs\n"
                "Error: stop.cof line 3 contains a NUL byte\n",
         .status = 1,
         .after = {}},
        {.what = "the same from a database file: the set at fault",
         .setup = {file("bad.pdb", badPdb)},
         .args = args(at80, {"bad.pdb"}),
         .out = "",
         .err =
             "Warning: bad.pdb: coefficient set 1: field 4 is not a number\n"
             "Warning: bad.pdb: coefficient set 1: the terminator comes after degree 1, order 0; "
             "degree 1 runs to order 1\n"
             "Error: bad.pdb: coefficient set 1: the field cannot be computed: field 4 is not a "
             "number\n",
         .status = 1,
         .after = {}},
        {.what = "places in UTF-16 without a mark are not guessed at",
         .setup = {file("WMM.COF", wmm2020)},
         .args = {"--field", "-", "--date", "2022.5", "WMM.COF"},
         .out = "",
         .err = "Error: standard input line 1: the latitude 4?3?.?5? is not a number of degrees\n"
                "Error: standard input line 2: a place is LAT LON [HEIGHT [DATE]]\n",
         .status = 1,
         .after = {},
         .where = everywhere,
         .unprivileged = false,
         .input = unmarkedPlaces.c_str(),
         .inputSize = unmarkedPlaces.size()},
        {.what = "a line of places too long to read, passed over whole",
         .setup = {file("WMM.COF", wmm2020)},
         .args = {"-F", "-", "--date", "2022.5", "WMM.COF"},
         .out = poleLines.substr(poleLines.find("0.0000 180.0000"),
                                 poleLines.find('\n', poleLines.find("0.0000 180.0000")) + 1 -
                                     poleLines.find("0.0000 180.0000")),
         .err = "Error: standard input line 1: the line is longer than 254 characters\n",
         .status = 1,
         .after = {},
         .where = everywhere,
         .unprivileged = false,
         .input = longLine.c_str()},
        {.what =
             "coefficients that cannot be read: an error and no figures; the next file is shown",
         .setup = {file("bad.cof", badModel), file("nothing.cof", "2025.0 NONE 01/01/25\n9999\n"),
                   file("WMM.COF", wmm2020)},
         .args = args(at80, {"bad.cof", "nothing.cof", "WMM.COF"}),
         .out = wmm2020Report("WMM.COF"),
         .err =
             "Warning: bad.cof line 2: field 4 is not a number\n"
             "Warning: bad.cof line 3: the terminator comes after degree 1, order 0; degree 1 runs "
             "to order 1\n"
             "Error: bad.cof line 2: the field cannot be computed: field 4 is not a number\n"
             "Warning: nothing.cof line 2: no coefficient line comes before the terminator\n"
             "Warning: nothing.cof line 2: the record joins the terminator line's first field to "
             "the header's last field: the handheld reads the two as one\n"
             "Error: nothing.cof: the field cannot be computed: no coefficients\n" +
             weakField("WMM.COF", "1910.8"),
         .status = 1,
         .after = {}},
        {.what = "a database file that is no model database, a UTF-16 model, a file not there",
         .setup = {file("doc.pdb", wmmPdb.substr(0, 60) + "TEXtREAd" + wmmPdb.substr(68)),
                   file("utf16.cof", "\xFF\xFE"
                                     "2\0"
                                     "0\0")},
         .args = args(at80, {"doc.pdb", "utf16.cof", "none.cof"}),
         .out = "",
         .err = "Error: doc.pdb is not a model database for the Orvendel application\n"
                "Error: utf16.cof is UTF-16 text; save it as ANSI or UTF-8 text\n"
                "Error: could not find none.cof\n",
         .status = 1,
         .after = {}},
        {.what = "a file name with a control character is shown safe",
         .setup = {file("a\x1b[2J.cof", wmm2020)},
         .args = args(at80, {"a\x1b[2J.cof"}),
         .out = wmm2020Report("a?[2J.cof"),
         .err = weakField("a?[2J.cof", "1910.8"),
         .status = 0,
         .after = {},
         .where = posixOnly},
        {.what = "a latitude past 90",
         .setup = {file("WMM.COF", wmm2020)},
         .args = {"--field", "90.5,0", "WMM.COF"},
         .out = "",
         .err = "Error: --field: the latitude 90.5 is outside -90 to 90\n" + tryHelp,
         .status = 2,
         .after = {}},
        {.what = "a longitude past 360",
         .setup = {file("WMM.COF", wmm2020)},
         .args = {"-F", "0,361", "WMM.COF"},
         .out = "",
         .err = "Error: --field: the longitude 361 is outside -180 to 360\n" + tryHelp,
         .status = 2,
         .after = {}},
        {.what = "a word",
         .setup = {file("WMM.COF", wmm2020)},
         .args = {"-F", "here", "WMM.COF"},
         .out = "",
         .err = "Error: --field: the place here is not LAT,LON[,HEIGHT]\n" + tryHelp,
         .status = 2,
         .after = {}},
        {.what = "a height below -10 km",
         .setup = {file("WMM.COF", wmm2020)},
         .args = {"-F", "0,0,-10.5", "WMM.COF"},
         .out = "",
         .err = "Error: --field: the height -10.5 km is below -10 km\n" + tryHelp,
         .status = 2,
         .after = {}},
        {.what = "a date that is no date: nothing is read or computed",
         .setup = {},
         .args = {"-F", "0,0", "--date", "2025-02-30", "none.cof"},
         .out = "",
         .err = "Error: --date: the date 2025-02-30 is no day of the calendar\n" + tryHelp,
         .status = 2,
         .after = {}},
        {.what = "--field without a file",
         .setup = {},
         .args = {"-F", "0,0"},
         .out = "",
         .err = "Error: --field needs a model file or a database file\n" + tryHelp,
         .status = 2,
         .after = {}},
        {.what = "--field - with two files",
         .setup = {},
         .args = {"-F", "-", "a.cof", "b.cof"},
         .out = "",
         .err = "Error: --field - takes one model file: standard input is read once\n" + tryHelp,
         .status = 2,
         .after = {}},
        {.what = "--field with --info",
         .setup = {},
         .args = {"-i", "-F", "0,0", "a.pdb"},
         .out = "",
         .err = "Error: --field and --info cannot be used together\n" + tryHelp,
         .status = 2,
         .after = {}},
        {.what = "--date alone converts nothing",
         .setup = {file("a.cof", simpleModel)},
         .args = {"--date", "2025.5", "a.cof"},
         .out = "",
         .err = "Error: --date is the date of --field\n" + tryHelp,
         .status = 2,
         .after = {{"a.pdb", nullptr, ""}}},
        {.what = "--field without its value",
         .setup = {},
         .args = {"a.cof", "--field"},
         .out = "",
         .err = "Error: option --field needs a value\n" + tryHelp,
         .status = 2,
         .after = {}},
    };
    // Where a case has no input of its own, runArgCase also makes sure that standard input is not
    // read: only "--field -" may do that.
    for (const ArgCase &c : cases) {
        runArgCase(c);
    }
    // The strings are held by reference and are the constants above, which outlive this table. The
    // three must give the same output, though they differ in every byte of their encoding.
    const struct {
        const char *what;
        const std::string &input;
    } marked[] = {
        {"places after a UTF-8 mark, CR LF line ends", utf8Places},
        {"places in UTF-16 little-endian", utf16LePlaces},
        {"places in UTF-16 big-endian", utf16BePlaces},
    };
    for (const auto &m : marked) {
        // The size is passed for each, as the two UTF-16 texts hold zero bytes. For the same
        // reason the expected count of bytes read in runArgCase is the whole text and not its part
        // up to the first zero.
        runArgCase({.what = m.what,
                    .setup = {file("WMM.COF", wmm2020)},
                    .args = {"--field", "-", "--date", "2022.5", "WMM.COF"},
                    .out = markedLines,
                    .err = "",
                    .status = 0,
                    .after = {},
                    .where = everywhere,
                    .unprivileged = false,
                    .input = m.input.c_str(),
                    .inputSize = m.input.size()});
    }
}

// A program that ignored failed writes would read endless input for nothing, and one that took a
// read error for the end of input would report success. Each row limits how much input may be
// consumed as well as naming the error.
TEST(Field, StandardStreamsThatFail) {
    if (onWindows) {
        GTEST_SKIP() << "no /dev/full, closed pipe or folder as input here";
    }
    // Output that fails ends the run with one error and status 1; with
    // "--field -" it ends the reading too, at the first block of a long
    // input ("yes '1 2' | orvmodel --field - WMM.COF | head -1" would
    // otherwise read for ever). Input that cannot be read is said, not taken
    // for its end.
    const std::string wmm2020 = fixture("WMM2020.COF");
    Scratch written;
    writeFile(written.path("WMM.COF"), wmm2020);
    Launch convertIt;
    convertIt.args = {"WMM.COF"};
    // Needed for the rows that read a database file; the result is kept in memory and written into
    // each row's own folder.
    ASSERT_EQ(runProgram(written, "", convertIt).status, 0);
    const std::string wmmPdb = readFile(written.path("WMM.pdb"));
    std::string manyPlaces;
    // Four bytes a line make 1,000,000 bytes, many times the 131,072 that the first row allows, so
    // reading on to the end cannot pass unnoticed.
    for (int i = 0; i < 250000; i++) {
        manyPlaces += "1 2\n";
    }
    const std::string lost = "Error: could not write to standard output\n";
    const std::string unread = "Error: could not read standard input\n";
    // Each row whose output fails runs into /dev/full and into a pipe its
    // reader has closed; the others write to a file.
    struct Case {
        const char *what;
        std::vector<std::string> args;
        const std::string *input; // nullptr: a folder
        bool outputFails;
        std::string out;
        std::string err;
        // Two blocks of 64 KiB for many places, so that one block may be read ahead before the
        // failure is seen. 0 for the runs that have no business with standard input, which are
        // still given a long one to catch them.
        long long mostTaken; // of standard input, in bytes
    } cases[] = {
        {.what = "many places",
         .args = {"--field", "-", "--date", "2022.5", "WMM.COF"},
         .input = &manyPlaces,
         .outputFails = true,
         .out = "",
         .err = lost,
         .mostTaken = 2 * 65536},
        {.what = "one place, two files",
         .args = {"--field", "0,0", "--date", "2022.5", "WMM.COF", "WMM.pdb"},
         .input = &manyPlaces,
         .outputFails = true,
         .out = "",
         .err = lost,
         .mostTaken = 0},
        {.what = "the report of --info",
         .args = {"--info", "WMM.pdb"},
         .input = &manyPlaces,
         .outputFails = true,
         .out = "",
         .err = lost,
         .mostTaken = 0},
        {.what = "places from a folder",
         .args = {"--field", "-", "--date", "2022.5", "WMM.COF"},
         .input = nullptr,
         .outputFails = false,
         .out = "",
         .err = unread,
         .mostTaken = 0},
        {.what = "the typed line from a folder",
         .args = {},
         .input = nullptr,
         .outputFails = false,
         .out = banner + "\tWMM.COF\n" + prompt,
         .err = unread,
         .mostTaken = 0},
    };
    for (const Case &c : cases) {
        // A row whose output fails runs twice, first into /dev/full and then into the closed pipe;
        // a row about input runs once.
        for (int output = 0; output < (c.outputFails ? 2 : 1); output++) {
            bool closedPipe = c.outputFails && output == 1;
            SCOPED_TRACE(std::string(c.what) + (!c.outputFails ? ""
                                                : closedPipe   ? ", a closed pipe"
                                                               : ", /dev/full"));
            Scratch scratch;
            writeFile(scratch.path("WMM.COF"), wmm2020);
            writeFile(scratch.path("WMM.pdb"), wmmPdb);
            Launch launch;
            launch.args = c.args;
            if (c.input != nullptr) {
                writeFile(scratch.io + "/stdin", *c.input);
                launch.inPath = scratch.io + "/stdin";
            } else {
                launch.inPath = scratch.io;
            }
            launch.outputClosed = closedPipe;
            const std::string outPath = c.outputFails ? "/dev/full" : scratch.io + "/out";
            int status = -1;
            long long taken = -1;
            ASSERT_TRUE(runProcess(programPath, scratch.dir, launch, outPath, scratch.io + "/err",
                                   &status, &taken));
            EXPECT_EQ(status, 1);
            EXPECT_EQ(readFile(scratch.io + "/err"), c.err);
            if (!c.outputFails) {
                // Only a file can be read back. /dev/full would give endless zeros and must not be
                // read here.
                EXPECT_EQ(readFile(outPath), c.out);
            }
            // A count that is unknown is -1 and passes this test, as it does elsewhere.
            EXPECT_LE(taken, c.mostTaken) << "standard input read on";
            EXPECT_EQ(entriesBelow(scratch.dir), (std::set<std::string>{"WMM.COF", "WMM.pdb"}));
        }
    }
}

// The lines of a report that show the model: its name and epoch, and its
// years.
std::string modelLines(const std::string &report) {
    // Each search starts where the one before ended. A label that is missing gives npos, a search
    // from npos finds nothing, and so any missing part ends in npos at the last step and in an
    // empty text, which no row expects.
    size_t model = report.find("  model           ");
    size_t valid = report.find("  valid           ", model);
    size_t end = report.find('\n', valid);
    return end == std::string::npos ? "" : report.substr(model, end + 1 - model);
}

// Three ways to the same two lines. What they show passes through a model file or a database
// record, so a difference would mean that one of them cut, rounded or converted the name or the
// epoch in its own way.
TEST(Field, ModelShownAsInfoShowsIt) {
    // --info of the database file, --field of it and --field of its model
    // file show the model alike: the name as the handheld shows it
    // (Windows-1252, a control character as '?', cut after 32 characters,
    // "..." marking the cut), the epoch as a number is written, the years
    // to the places the epoch needs; and a date outside them is shown with
    // the places that put it outside.
    const std::string sets =
        "\n  1  0  -30000  0.0  0.1  0.0\n  1  1  -1500  4600  9.5  -20\n9999\n";
    // Forty-six different characters, so that a cut at the wrong place shows in the last letter;
    // the expected texts take the first 32.
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrst";
    // header is the first line of the model without its line end, which sets brings along. shown
    // is expected from all three runs, warning only from the two of --field.
    struct Row {
        const char *what;
        std::string header;
        std::string date;
        std::string shown;
        std::string warning; // of the date, after "M.cof: " or "M.pdb: "
    } rows[] = {
        {.what = "an epoch of two places; a name of Windows-1252 with a control character",
         .header = "2020.25 W\xE9M\x01x 01/01/20",
         .date = "2020.23",
         .shown = "  model           W\xC3\xA9M?x, epoch 2020.25\n"
                  "  valid           2020.25 to 2025.25\n",
         .warning = "W\xC3\xA9M?x is valid from 2020.25 to 2025.25; 2020.23 is outside it"},
        {.what = "a name of 46 characters; a day just past the years",
         .header = "2020.0 " + letters,
         .date = "2025-01-02",
         .shown = "  model           " + letters.substr(0, 32) + "..., epoch 2020.0\n" +
                  "  valid           2020.0 to 2025.0\n",
         .warning =
             letters.substr(0, 32) + "... is valid from 2020.0 to 2025.0; 2025.003 is outside it"},
        {.what = "a name of 32 characters, whole; a day just before the years",
         .header = "2020 " + letters.substr(0, 32),
         .date = "2019-12-31",
         .shown = "  model           " + letters.substr(0, 32) + ", epoch 2020\n" +
                  "  valid           2020.0 to 2025.0\n",
         .warning =
             letters.substr(0, 32) + " is valid from 2020.0 to 2025.0; 2019.997 is outside it"},
        {.what = "leading zeros: the name keeps them, the epoch's whole part does not",
         .header = "-02020.5 007",
         .date = "2020.5",
         .shown = "  model           007, epoch -2020.5\n  valid           -2020.5 to -2015.5\n",
         .warning = "007 is valid from -2020.5 to -2015.5; 2020.50 is outside it"},
        {.what = "five years on past 2048, to the epoch's places",
         .header = "2043.0001 M",
         .date = "2048.00011",
         .shown =
             "  model           M, epoch 2043.0001\n  valid           2043.0001 to 2048.0001\n",
         .warning = "M is valid from 2043.0001 to 2048.0001; 2048.00011 is outside it"},
    };
    // The warning uses as many places as it takes to see that the date is outside. 2025-01-02 is
    // 2025 + 1/365 = 2025.0027: with two places it would read 2025.00, inside the range, so
    // 2025.003 is shown. In the same way 2019-12-31 is 2019.997 and not 2020.00.
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        Scratch scratch;
        writeFile(scratch.path("M.cof"), r.header + sets);
        Launch convertIt;
        convertIt.args = {"M.cof"};
        // The conversion makes M.pdb, which the runs below read; without it they would fail for
        // another reason, so the test stops here.
        ASSERT_EQ(runProgram(scratch, "", convertIt).status, 0);
        Launch info;
        info.args = {"--info", "M.pdb"};
        // Only the two lines about the model are compared. The rest of this report, such as times
        // and sizes, belongs to the database file and has no counterpart in a report of --field.
        EXPECT_EQ(modelLines(runProgram(scratch, "", info).out), r.shown);
        for (const char *file : {"M.cof", "M.pdb"}) {
            Launch field;
            field.args = {"--field", "0,0", "--date", r.date, file};
            Outcome run = runProgram(scratch, "", field);
            EXPECT_EQ(modelLines(run.out), r.shown) << file;
            // Takes the first line of the error output. If it has no line end, find gives npos and
            // the whole text is compared. The file's own name stands in the warning, so it differs
            // between the two runs.
            EXPECT_EQ(run.err.substr(0, run.err.find('\n')),
                      "Warning: " + std::string(file) + ": " + r.warning);
            // A date outside the model's years is warned of, and the field is computed all the
            // same, so the status stays 0.
            EXPECT_EQ(run.status, 0);
        }
    }
}

} // namespace

int main(int argc, char **argv) {
    // Must come first: it takes the options of the test library out of argv, so that what is left
    // at 1 and 2 are the programs, wherever the options stood.
    testing::InitGoogleTest(&argc, argv);
    if (argc >= 2) {
        // Made absolute while the current folder is still the one the path was given for; the
        // programs are run in scratch folders, from which a relative path would lead elsewhere.
        programPath = fs::absolute(argv[1]).string();
    }
    if (argc >= 3) {
        // The second program is optional. Without it the string stays empty, and the tests of
        // failing calls and of the program's own crash are skipped.
        faultsProgramPath = fs::absolute(argv[2]).string();
    }
    return RUN_ALL_TESTS();
}
