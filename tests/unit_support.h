// What the unit tests of the routines share: scratch files and folders
// of their own, a clock that stands still, the model converted by every
// form of the block reading, the files of a folder.
#ifndef ORVMODEL_TESTS_UNIT_SUPPORT_H
#define ORVMODEL_TESTS_UNIT_SUPPORT_H

#include "block/block.h"
#include "fixture.h"
#include "platform.h"
#include "record.h"
#include "textfile.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// A path in the folder for temporary files that no other test program
// running beside this one takes.
std::filesystem::path scratchPath(const char *suffix);

// A new empty file open for update (or as mode says), removed when the
// tests end.
FILE *scratchFile(const char *mode = "w+b");

// A scratch file holding bytes, read from its start.
FILE *fileWith(const std::string &bytes);

// The time fixedClock gives, for readClock.
extern long long fixedTime;
long long fixedClock();

// text, times over.
std::string repeated(const std::string &text, int times);

// True where paths follow the Windows rules (a backslash parts folders).
bool windowsPaths();

// The form of the block reading in use when it is made, in use again when
// it goes, whatever a test asked for meanwhile.
struct FormKept {
    BlockPath used = blockPathUsed();
    ~FormKept() { useBlockPath(used); }
};

struct Converted {
    TextEncoding encoding;
    ConvertResult result;
    std::string record;
    std::string warnings; // of the model check, as the program prints them
};

// A reader of its own for each case, its buffer filled with bytes that no
// case holds.
std::unique_ptr<TextFile> newReader(FILE *in, size_t chunk);

// The names of the forms of the block reading, by BlockPath.
extern const char *const blockPathNames[5];

// The model converted by every form of the block reading that this
// processor runs, each checked against the reading of a line at a time;
// what the form the program uses gave.
Converted convertEveryWay(const std::string &model, size_t chunk);

const std::string terminator = "999999999999999999999999999999999999999999999999\n";

// A folder of the test's own, the current folder while it lives, removed
// with all it holds when it goes.
struct ScratchFolder {
    std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::path dir = scratchPath(".d");

    ScratchFolder() {
        std::filesystem::create_directory(dir);
        std::filesystem::current_path(dir);
    }
    ~ScratchFolder() {
        std::filesystem::current_path(before);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;
};

// Files by name and their bytes.
using Files = std::vector<std::pair<std::string, std::string>>;

// Writes each file of files in the current folder.
void writeFiles(const Files &files);

// Every file of the current folder and its bytes, in name order.
Files filesHere();

// What a stream written by the test holds; closes it.
std::string streamText(FILE *stream);

#endif
