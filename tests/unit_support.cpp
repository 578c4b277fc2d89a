// What the unit tests of the routines share (unit_support.h).
#include "unit_support.h"

#include "modelcheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <random>

namespace {

// A new empty file open for update (or as mode says), removed when the
// tests end. (The C library's scratchFile() is no use on Windows: test
// programs running side by side get the same names there.)
struct ScratchFiles {
    std::vector<std::string> paths;
    ~ScratchFiles() {
        for (const std::string &p : paths) {
            remove(p.c_str());
        }
    }
} scratchFiles;
} // namespace

// A path in the folder for temporary files that no other test program
// running beside this one takes.
std::filesystem::path scratchPath(const char *suffix) {
    static std::mt19937_64 random{std::random_device{}() ^
                                  static_cast<unsigned long long>(time(nullptr))};
    return std::filesystem::temp_directory_path() /
           ("orvmodel-unit-" + std::to_string(random()) + suffix);
}

FILE *scratchFile(const char *mode) {
    std::string path = scratchPath(".tmp").string();
    FILE *f = fopen(path.c_str(), mode);
    EXPECT_NE(f, nullptr) << path;
    scratchFiles.paths.push_back(path);
    return f;
}

FILE *fileWith(const std::string &bytes) {
    FILE *f = scratchFile();
    EXPECT_NE(f, nullptr);
    EXPECT_EQ(fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    rewind(f);
    return f;
}

long long fixedTime;

long long fixedClock() {
    return fixedTime;
}

// A reader of its own for each case, its buffer filled with bytes that no
// case holds, so that nothing left from an earlier case can stand in for a
// byte not read.
std::unique_ptr<TextFile> newReader(FILE *in, size_t chunk) {
    std::unique_ptr<TextFile> text(new TextFile);
    memset(text.get(), 0xA5, sizeof *text);
    textOpen(text.get(), in, chunk);
    return text;
}

// The model converted with the check, chunk bytes read at a time, by the
// reading of a line at a time or by the block reading's form in use.
Converted convertOnce(const std::string &model, size_t chunk, bool byLine) {
    FILE *in = fileWith(model);
    FILE *out = scratchFile();
    FILE *err = scratchFile();
    std::unique_ptr<TextFile> text = newReader(in, chunk);
    Converted c;
    c.encoding = textByteOrderMark(text.get());
    ModelCheck check;
    checkStart(&check);
    c.result = byLine ? convertByLine(text.get(), out, &check) : convert(text.get(), out, &check);
    c.record = readAll(out);
    reportModelCheck(&check, "m.cof", err);
    EXPECT_EQ(checkFoundFaults(&check), ftell(err) > 0);
    c.warnings = readAll(err);
    fclose(in);
    fclose(out);
    fclose(err);
    return c;
}

const char *const blockPathNames[] = {"plain", "SSE2", "SSSE3", "AVX2", "AVX-512"};

// The model converted by every form of the block reading that this
// processor runs, the plain one first, each checked against the reading of
// a line at a time: the same record, status, line number and warnings.
// Returns what the form the program uses gave.
Converted convertEveryWay(const std::string &model, size_t chunk) {
    Converted byLine = convertOnce(model, chunk, true);
    const BlockPath used = blockPathUsed();
    Converted got = byLine;
    for (BlockPath path : {blockPlain, blockSse2, blockSsse3, blockAvx2, blockAvx512}) {
        if (!blockPathRuns(path)) {
            continue;
        }
        SCOPED_TRACE(std::string("the block reading's form ") + blockPathNames[path]);
        useBlockPath(path);
        Converted c = convertOnce(model, chunk, false);
        EXPECT_EQ(c.result.status, byLine.result.status);
        EXPECT_EQ(c.result.line, byLine.result.line);
        EXPECT_EQ(c.result.recordSize, byLine.result.recordSize);
        EXPECT_EQ(c.result.terminated, byLine.result.terminated);
        EXPECT_EQ(c.record, byLine.record);
        EXPECT_EQ(c.warnings, byLine.warnings);
        if (path == used) {
            got = c;
        }
    }
    useBlockPath(used);
    return got;
}

std::string repeated(const std::string &text, int times) {
    std::string out;
    for (int i = 0; i < times; i++) {
        out += text;
    }
    return out;
}

// True where paths follow the Windows rules (a backslash parts folders).
bool windowsPaths() {
    return strcmp(baseName("a\\b"), "b") == 0;
}

void writeFiles(const Files &files) {
    for (const auto &f : files) {
        FILE *out = fopen(f.first.c_str(), "wb");
        ASSERT_NE(out, nullptr) << f.first;
        EXPECT_EQ(fwrite(f.second.data(), 1, f.second.size(), out), f.second.size());
        EXPECT_EQ(fclose(out), 0);
    }
}

// Every file of the current folder and its bytes, in name order.
Files filesHere() {
    Files files;
    for (const auto &entry : std::filesystem::directory_iterator(".")) {
        std::string name = entry.path().filename().string();
        FILE *in = fopen(name.c_str(), "rb");
        EXPECT_NE(in, nullptr) << name;
        if (in != nullptr) {
            files.emplace_back(name, readAll(in));
            fclose(in);
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// What a stream written by the test holds.
std::string streamText(FILE *stream) {
    std::string text = readAll(stream);
    fclose(stream);
    return text;
}
