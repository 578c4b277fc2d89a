// Unit tests of the header writer, the line compaction, the conversion, the
// names of a conversion and the reading of the command line.
#include "block/block.h"
#include "charset.h"
#include "coefficients.h"
#include "conversion.h"
#include "crlf.h"
#include "fixture.h"
#include "info.h"
#include "modelcheck.h"
#include "names.h"
#include "options.h"
#include "pdb.h"
#include "pdb_front.h"
#include "platform.h"
#include "record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// A new empty file open for update (or as mode says), removed when the
// tests end. (The C library's scratchFile() is no use on Windows: test
// programs running side by side get the same names there.)
struct ScratchFiles {
    // The path of each file scratchFile opened or tried to open, in the order of the calls. Tests
    // share the list and take nothing out of it, so a file stays on the disk after its stream is
    // closed and goes when the program ends.
    std::vector<std::string> paths;
    // Runs when static objects are destroyed, after main has returned. By then the tests have
    // closed their streams, which matters on Windows, where a file still open can usually not be
    // removed. The result of remove is not looked at: a path whose fopen failed names no file, and
    // that is no reason to fail the run.
    ~ScratchFiles() {
        for (const std::string &p : paths) {
            remove(p.c_str());
        }
    }
} scratchFiles;

// A path in the folder for temporary files that no other test program
// running beside this one takes.
std::filesystem::path scratchPath(const char *suffix) {
    // Seeded once, at the first call; later calls draw the next numbers of the same sequence, so
    // two paths of one program differ. The standard lets random_device be deterministic, and then
    // two programs would draw alike; the time mixed into the seed parts them where they start in
    // different seconds.
    static std::mt19937_64 random{std::random_device{}() ^
                                  static_cast<unsigned long long>(time(nullptr))};
    // Makes a name and creates nothing: scratchFile opens a file there, ScratchFolder makes a
    // folder of it. The suffix tells the two apart.
    return std::filesystem::temp_directory_path() /
           ("orvmodel-unit-" + std::to_string(random()) + suffix);
}

// The default mode creates the file, or empties it, for writing and reading back, in binary so
// that no C library turns LF into CR LF on the way. The stream belongs to the caller, who closes
// it; the path alone is kept here. With "wb" the stream can be written and not read, which the
// read error test relies on.
FILE *scratchFile(const char *mode = "w+b") {
    std::string path = scratchPath(".tmp").string();
    FILE *f = fopen(path.c_str(), mode);
    // EXPECT and not ASSERT, as an ASSERT can stand only in a function that returns void. A failed
    // open is therefore reported, and a null stream still goes back to the caller.
    EXPECT_NE(f, nullptr) << path;
    scratchFiles.paths.push_back(path);
    return f;
}

// Gives a stream placed at the first of the given bytes, as a model file just opened would be. The
// length comes from the string's size, so NUL bytes in the middle are written like others.
FILE *fileWith(const std::string &bytes) {
    FILE *f = scratchFile();
    EXPECT_NE(f, nullptr);
    EXPECT_EQ(fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    // Needed twice over: reading has to start at byte 0, and the C standard asks for a positioning
    // call or a flush between writing to an update stream and reading from it.
    rewind(f);
    return f;
}

// The time fixedClock gives. That function takes no arguments, so a test hands it the time through
// this variable, and has to set it before the code under test reads the clock.
long long fixedTime;
long long fixedClock() {
    return fixedTime;
}

// Returns what writeHeader puts into an empty file at the given clock, for comparison with the
// front that pdbFront builds. The clock is set before the call and put back after it, so a test
// can call this many times with different times.
std::string header(const char *name, long long clock) {
    fixedTime = clock;
    readClock = fixedClock;
    FILE *out = scratchFile();
    EXPECT_TRUE(writeHeader(out, name, 12, "data", "OrVd"));
    // The file was empty, so position 88 means that exactly 88 bytes were written and that the
    // record, written next to the same stream, would begin right behind the front. The position
    // has to be taken before readAll reads the stream.
    EXPECT_EQ(ftell(out), 88);
    std::string bytes = readAll(out);
    fclose(out);
    // Without this the tests that run later in the same program would go on seeing the fixed time
    // in place of the system's.
    readClock = systemClock;
    return bytes;
}

// Takes ints so that values such as 0xFF can be listed without a cast at each place; the
// conversion to char is made once below. Bytes are pushed one at a time, so a 0 among them does
// not end the string.
std::string bytesOf(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) {
        s.push_back(static_cast<char>(v));
    }
    return s;
}

// The second long and the short have their top bits set, so a sign extended into the wrong byte
// would show: 0xFFFFFFFE has to give FF FF FF FE, and 0xABCD the bytes AB CD.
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

// Compares the whole front at once, so a field in the wrong place or of the wrong size fails as
// surely as a wrong value. The time 2082844800 is 0x7C25B080, hence bytes 36 to 39, and 40 to 43
// again, are 7C 25 B0 80, while the backup time stays zero.
TEST(Header, EveryByteForModelAbc) {
    // Clock 0 is 1970-01-01, 2082844800 seconds after the handheld's epoch.
    EXPECT_EQ(header("abc", 0), pdbFront(modelFront("abc", 2082844800u)));
}

// Runs one front per time and per name. At clock 1766361600 the sum 1766361600 + 2082844800 is
// 3849206400, which still fits 32 bits but no longer a signed 32-bit number. At clock 2212122496
// the sum is exactly 2^32 and 0 is stored; 77 seconds later, 77. The name "sub/abc" goes in as it
// is, slash and all: taking the folder off is not the header writer's work.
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
        // The trace names the case in the failure message, which otherwise shows two strings of 88
        // bytes and nothing of which row gave them.
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.clock));
        // Made and changed at that time, never backed up.
        EXPECT_EQ(header(c.name, c.clock), pdbFront(modelFront(c.name, c.stored)));
    }
}

// The UTF-8 pair C3 BC becomes the single byte FC, so the name field holds six bytes for six
// letters and the zero fill begins one byte earlier than it would for the UTF-8 text.
TEST(Header, NameInTheHandheldsCharacterSet) {
    EXPECT_EQ(header("M\xc3\xbcller", 0), pdbFront(modelFront("M\xfcller", 2082844800u)));
    // Names are checked before; one the handheld cannot show is not written.
    FILE *out = scratchFile();
    // The two Cyrillic letters have no place in Windows-1252. The position of 0 checked next shows
    // that the name is converted before the first byte is written: a refusal leaves no part of a
    // header in the file.
    EXPECT_FALSE(writeHeader(out, "\xd0\x9a\xd0\xb0", 12, "data", "OrVd"));
    EXPECT_EQ(ftell(out), 0);
    fclose(out);
}

// The name has 40 characters and its field 32 bytes. The first 31 characters are kept and the last
// byte of the field stays zero, so whoever reads the name as a C string finds its end inside the
// field.
TEST(Header, OverlongNameKeepsItsNul) {
    EXPECT_EQ(header("0123456789012345678901234567890123456789", 0),
              pdbFront(modelFront("0123456789012345678901234567890", 2082844800u)));
}

// The table shows the rule of the compaction. An indentation is kept as it is, a run of spaces
// after the first token becomes one space, and the LF becomes a space. So "  single   \n" gives "
// single  ": two spaces kept in front, one for the run behind and one for the LF. A line of spaces
// and an LF gives nothing, a tab counts as part of a token, and text without an LF gets no space
// at its end.
TEST(RemoveSpaces, Lines) {
    struct Case {
        const char *line;
        const char *compacted;
    } cases[] = {
        {"  1  0  -123.4       0.0 \n", "  1 0 -123.4 0.0  "},
        {"  1  0  -123.4       0.0\n", "  1 0 -123.4 0.0 "},
        {"  1  0  -123.4       0.0      \n", "  1 0 -123.4 0.0  "},
        {"a\tb  c\n", "a\tb c "},
        {"1 0 1.0\n", "1 0 1.0 "},
        {"\n", ""},
        {"     \n", ""},
        {"  single\n", "  single "},
        {"single\n", "single "},
        {"  single   \n", "  single  "},
        {"no line end", "no line end"},
        {"", ""},
    };
    for (const Case &c : cases) {
        // removeSpaces works in place, so the literal is copied into a buffer of its own. strcpy
        // checks no room: a line added to the table has to fit lineCapacity characters and its
        // NUL.
        char buff[lineCapacity + 1];
        strcpy(buff, c.line);
        removeSpaces(buff);
        EXPECT_STREQ(buff, c.compacted) << "line \"" << c.line << '"';
    }
}

// What squeezing must give: each run of spaces as one space.
std::string squeezedPlainly(const std::string &text) {
    // Builds the expected text a character at a time, with no blocks and no edges, so that it can
    // stand as the reference for both squeezing functions.
    std::string out;
    for (char c : text) {
        // A space is dropped when the last character kept is a space as well. The test for an
        // empty result has to come first, since back() of an empty string is undefined; it also
        // keeps the first of a leading run. "a  b " gives "a b ".
        if (c != ' ' || out.empty() || out.back() != ' ') {
            out += c;
        }
    }
    return out;
}

// Squeezes text into another buffer and in place, and checks that nothing
// is written past the room of text.size() characters.
void expectSqueezed(size_t (*squeeze)(const char *, size_t, char *), const std::string &text) {
    const std::string expected = squeezedPlainly(text);
    // Room for the text and sixteen more characters as a guard. The result can be no longer than
    // the text, so a '#' overwritten behind text.size() means a store past the room the function
    // was given.
    std::vector<char> to(text.size() + 16, '#');
    size_t n = squeeze(text.data(), text.size(), to.data());
    EXPECT_EQ(std::string(to.data(), n), expected) << "text \"" << text << '"';
    // Looks at the guard alone. The characters between the result's end and text.size() may hold
    // anything, which leaves a form free to store a whole block there and count just part of it.
    EXPECT_EQ(std::string(to.begin() + static_cast<long>(text.size()), to.end()),
              std::string(16, '#'));
    // The same buffer as source and target. The result then grows over the text still to be read,
    // so a form that stores characters ahead of the ones it has loaded would spoil its own input;
    // that shows here and not in the run above.
    std::vector<char> inPlace(text.begin(), text.end());
    n = squeeze(inPlace.data(), inPlace.size(), inPlace.data());
    EXPECT_EQ(std::string(inPlace.data(), n), expected) << "in place, text \"" << text << '"';
}

TEST(SqueezeSpaces, BothFormsAgreeWithThePlainReading) {
    // Runs of spaces across the edges of sixteen-character blocks, and
    // every length up to a few blocks of random text.
    const std::vector<std::string> texts = {
        "",
        " ",
        "    ",
        "a",
        "a b",
        "a  b ",
        std::string(15, 'x') + "  y",
        std::string(15, 'x') + " " + std::string(16, ' ') + "y",
        std::string(16, 'x') + "  " + std::string(14, 'y') + "   ",
        std::string(40, ' '),
        "1  0  -123.4       0.0       1.2       0.0",
        "a\tb  c\x1a\xff  \x80  ",
    };
    // A fixed seed makes the same texts in each run, since the standard prescribes the sequence of
    // mt19937, and a failure can be repeated.
    std::mt19937 random(17);
    std::vector<std::string> all = texts;
    // 80 lengths of 20 texts each, with the twelve fixed ones 1612 texts, each squeezed by both
    // functions, into another buffer and in place.
    for (size_t len = 0; len < 80; len++) {
        for (int k = 0; k < 20; k++) {
            std::string text;
            for (size_t i = 0; i < len; i++) {
                // Picks a space about thirteen times in sixteen (three quarters outright and a
                // quarter of the rest), and a tab, 'a' or 'b' once in sixteen each. Runs of spaces
                // are thus long and end at changing places, which is where a form that works in
                // blocks has to carry its state over an edge.
                text += " \tab"[random() % 4 == 0 ? random() % 4 : 0];
            }
            all.push_back(text);
        }
    }
    for (const std::string &text : all) {
        expectSqueezed(squeezeSpaces, text);
        expectSqueezed(squeezeSpacesByByte, text);
    }
}

// The classes and marks of the len characters at text, as squeeze.h
// defines them, one character at a time: bit i % 64 of word i / 64 of
// each, the bits past len clear.
void marksByDefinition(const char *text, size_t len, BlockClasses *c) {
    memset(c, 0, sizeof *c);
    auto isDigit = [](char ch) { return ch >= '0' && ch <= '9'; };
    bool indent = true;        // all spaces since the line began
    bool pointInField = false; // a '.' before, in this field
    for (size_t i = 0; i < len; i++) {
        const char ch = text[i];
        const char before = i > 0 ? text[i - 1] : '\n';
        const bool field = ch != ' ' && ch != '\n';
        const bool start = field && (before == ' ' || before == '\n');
        indent = ch == ' ' && (before == '\n' || indent);
        pointInField = start ? false : pointInField;
        const bool odd = (field && !isDigit(ch) && ch != '.' && ch != '-') ||
                         (ch == '-' && !start) || (before == '-' && i > 0 && !isDigit(ch)) ||
                         (ch == '.' && (!isDigit(before) || pointInField));
        pointInField |= ch == '.';
        const bool kept = ch != ' ' || before != ' ' || indent;
        const bool bits[] = {ch == ' ', ch == '\n', isDigit(ch), ch == '.',
                             ch == '-', kept,       start,       ch == '.' || ch == '-',
                             odd};
        uint64_t *const words[] = {c->space, c->lineEnd,    c->digit,        c->dot, c->minus,
                                   c->kept,  c->fieldStart, c->pointOrMinus, c->odd};
        for (size_t a = 0; a < std::size(words); a++) {
            words[a][i / 64] |= uint64_t(bits[a]) << (i % 64);
        }
    }
}

// The nine words of classes and marks of c, in the order of BlockClasses.
std::vector<const uint64_t *> classesOf(const BlockClasses &c) {
    return {c.space, c.lineEnd,    c.digit,        c.dot, c.minus,
            c.kept,  c.fieldStart, c.pointOrMinus, c.odd};
}

// The form of the block reading in use when it is made, in use again when
// it goes, whatever a test asked for meanwhile.
struct FormKept {
    BlockPath used = blockPathUsed();
    ~FormKept() { useBlockPath(used); }
};

TEST(BlockReading, EveryFormClassesAndMarksAsThePlainOne) {
    // Windows of every length up to a whole one, of model file characters
    // with runs of spaces, lone signs, dots and now and then any byte, at
    // every place of the words and of the vector forms' sets of words, and
    // windows of fields longer than a word, their dots far apart: the plain
    // form's classes and marks are those of their definitions, and each
    // form the processor runs gives the plain form's, and finds the plain
    // form's first CR, Ctrl-Z or NUL.
    const FormKept kept;
    std::mt19937 random(23);
    const char alphabet[] = "      0123456789.-\n";
    static BlockClasses plain;
    static BlockClasses other;
    static BlockClasses defined;
    std::vector<char> text(classWindow);
    for (int k = 0; k < 480; k++) {
        const size_t len = k < 200 ? 1 + size_t(k) * 7 % 700 : 1 + random() % classWindow;
        for (size_t i = 0; i < len; i++) {
            unsigned r = random() % 200;
            if (k >= 400) {
                text[i] = r == 0 ? ' ' : r < 3 ? '.' : r == 3 ? '\n' : char('0' + r % 10);
                continue;
            }
            text[i] = r == 0   ? static_cast<char>(random() % 256)
                      : r < 20 ? '-'
                      : r < 50 ? ' '
                               : alphabet[random() % (sizeof alphabet - 1)];
        }
        // The window's bytes alone too, where the sanitizers see a read
        // past them, and followed by a letter and CRs, at which a search
        // that looks past them stops (a CR just past them would give len
        // as well); text holds other bytes past them.
        const std::vector<char> exact(text.begin(), text.begin() + long(len));
        std::vector<char> beforeCrs = exact;
        beforeCrs.push_back('x');
        beforeCrs.resize(len + 64, '\r');
        useBlockPath(blockPlain);
        classifyBlock(text.data(), len, &plain);
        const size_t firstPlain = firstTextModeByte(text.data(), len);
        const auto special = [](char ch) { return ch == '\r' || ch == '\x1A' || ch == '\0'; };
        ASSERT_EQ(firstPlain,
                  size_t(std::find_if(exact.begin(), exact.end(), special) - exact.begin()));
        const size_t words = (len + 63) / 64;
        marksByDefinition(text.data(), len, &defined);
        const uint64_t lastBits = ~0ull >> (63 - (len - 1) % 64);
        for (size_t a = 0; a < classesOf(plain).size(); a++) {
            for (size_t w = 0; w < words; w++) {
                const uint64_t mask = w + 1 == words ? lastBits : ~0ull;
                ASSERT_EQ(classesOf(plain)[a][w] & mask, classesOf(defined)[a][w])
                    << "the plain form's class " << a << ", word " << w << ", length " << len;
            }
        }
        for (BlockPath path : {blockSse2, blockSsse3, blockAvx2, blockAvx512}) {
            if (!blockPathRuns(path)) {
                continue;
            }
            SCOPED_TRACE("form " + std::to_string(path) + ", length " + std::to_string(len));
            useBlockPath(path);
            for (const char *from : {static_cast<const char *>(text.data()), exact.data()}) {
                memset(&other, 0xA5, sizeof other);
                classifyBlock(from, len, &other);
                const std::vector<const uint64_t *> want = classesOf(plain);
                const std::vector<const uint64_t *> got = classesOf(other);
                for (size_t a = 0; a < want.size(); a++) {
                    for (size_t w = 0; w <= words; w++) {
                        ASSERT_EQ(got[a][w], want[a][w]) << "class " << a << ", word " << w;
                    }
                }
                EXPECT_EQ(firstTextModeByte(from, len), firstPlain);
            }
            EXPECT_EQ(firstTextModeByte(beforeCrs.data(), len), firstPlain);
        }
    }
}

// A processor's features named by the words of names, as the run-time
// support names them.
ProcessorFeatures featuresNamed(const std::string &names) {
    const std::string words = " " + names + " ";
    auto has = [&words](const char *name) {
        return words.find(std::string(" ") + name + " ") != std::string::npos;
    };
    ProcessorFeatures f;
    f.sse2 = has("sse2");
    f.ssse3 = has("ssse3");
    f.avx2 = has("avx2");
    f.avx512f = has("avx512f");
    f.avx512bw = has("avx512bw");
    f.avx512vbmi2 = has("avx512vbmi2");
    f.popcnt = has("popcnt");
    f.bmi = has("bmi");
    f.bmi2 = has("bmi2");
    return f;
}

TEST(BlockReading, FormChosenByTheProcessorsFeatures) {
    // The choice made from a record of a processor's features, not from
    // this one's: a form only where the processor has every instruction
    // set its code takes (those of the slower forms too), the fastest of
    // them, and of those up to a form the tests ask for, the fastest that
    // runs, never one that does not.
    const std::string bits = " popcnt bmi bmi2";
    const std::string avx512 = "sse2 ssse3 avx2 avx512f avx512bw avx512vbmi2";
    const std::vector<BlockPath> toSsse3 = {blockPlain, blockSse2, blockSsse3};
    const std::vector<BlockPath> toAvx2 = {blockPlain, blockSse2, blockSsse3, blockAvx2};
    struct Row {
        const char *what;
        std::string features;
        std::vector<BlockPath> runs;
        BlockPath form;
    } rows[] = {
        {.what = "no vector instructions",
         .features = "",
         .runs = {blockPlain},
         .form = blockPlain},
        {.what = "SSE2", .features = "sse2", .runs = {blockPlain, blockSse2}, .form = blockSse2},
        {.what = "SSE2 and SSSE3", .features = "sse2 ssse3", .runs = toSsse3, .form = blockSsse3},
        {.what = "SSSE3 without SSE2",
         .features = "ssse3",
         .runs = {blockPlain},
         .form = blockPlain},
        {.what = "AVX2 and the bit instructions",
         .features = "sse2 ssse3 avx2" + bits,
         .runs = toAvx2,
         .form = blockAvx2},
        {.what = "AVX2 without BMI1",
         .features = "sse2 ssse3 avx2 popcnt bmi2",
         .runs = toSsse3,
         .form = blockSsse3},
        {.what = "AVX2 without BMI2",
         .features = "sse2 ssse3 avx2 popcnt bmi",
         .runs = toSsse3,
         .form = blockSsse3},
        {.what = "AVX2 without the bit count",
         .features = "sse2 ssse3 avx2 bmi bmi2",
         .runs = toSsse3,
         .form = blockSsse3},
        {.what = "the bit instructions without AVX2",
         .features = "sse2 ssse3" + bits,
         .runs = toSsse3,
         .form = blockSsse3},
        {.what = "AVX-512 with VBMI2",
         .features = avx512 + bits,
         .runs = {blockPlain, blockSse2, blockSsse3, blockAvx2, blockAvx512},
         .form = blockAvx512},
        {.what = "AVX-512 without VBMI2",
         .features = "sse2 ssse3 avx2 avx512f avx512bw" + bits,
         .runs = toAvx2,
         .form = blockAvx2},
        {.what = "AVX-512 without its byte instructions",
         .features = "sse2 ssse3 avx2 avx512f avx512vbmi2" + bits,
         .runs = toAvx2,
         .form = blockAvx2},
        {.what = "AVX-512 without its foundation",
         .features = "sse2 ssse3 avx2 avx512bw avx512vbmi2" + bits,
         .runs = toAvx2,
         .form = blockAvx2},
        {.what = "AVX-512 without BMI1",
         .features = avx512 + " popcnt bmi2",
         .runs = toSsse3,
         .form = blockSsse3},
        {.what = "AVX-512 without AVX2",
         .features = "sse2 ssse3 avx512f avx512bw avx512vbmi2" + bits,
         .runs = toSsse3,
         .form = blockSsse3},
    };
    const BlockPath forms[] = {blockPlain, blockSse2, blockSsse3, blockAvx2, blockAvx512};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const ProcessorFeatures features = featuresNamed(row.features);
        EXPECT_EQ(blockPathFor(features, blockAvx512), row.form);
        for (BlockPath path : forms) {
            const bool runs = std::find(row.runs.begin(), row.runs.end(), path) != row.runs.end();
            EXPECT_EQ(blockPathRunsOn(path, features), runs) << "form " << path;
            // The fastest of the row's forms up to this one.
            BlockPath upTo = blockPlain;
            for (BlockPath r : row.runs) {
                upTo = r <= path ? std::max(upTo, r) : upTo;
            }
            EXPECT_EQ(blockPathFor(features, path), upTo) << "up to form " << path;
        }
    }
    // The program's own choice is made so from this processor's features,
    // and a form the tests ask for that it does not run is not taken.
    const BlockPath used = blockPathUsed();
    EXPECT_EQ(used, blockPathFor(processorFeatures(), blockAvx512));
    for (BlockPath path : forms) {
        useBlockPath(path);
        EXPECT_TRUE(blockPathRuns(blockPathUsed())) << "asked for form " << path;
        EXPECT_LE(blockPathUsed(), path) << "asked for form " << path;
        EXPECT_EQ(blockPathUsed() == path, blockPathRuns(path)) << "asked for form " << path;
    }
    useBlockPath(used);
}

// What one conversion gave, taken from the streams before they are closed, so that the ways of
// reading can be compared after their files are gone.
struct Converted {
    TextEncoding encoding;
    // Holds the status, the line number, the record's size and whether a terminator was met; the
    // tests compare these one by one, so a failure says which of them differs.
    ConvertResult result;
    std::string record;
    std::string warnings; // of the model check, as the program prints them
};

// A reader of its own for each case, its buffer filled with bytes that no
// case holds, so that nothing left from an earlier case can stand in for a
// byte not read.
std::unique_ptr<TextFile> newReader(FILE *in, size_t chunk) {
    // Put on the heap, as the struct holds its read buffer. The stream is merely lent to it: each
    // test closes that itself, after its last read.
    std::unique_ptr<TextFile> text(new TextFile);
    // Goes before textOpen, which has to set each field that is read later. One it left out would
    // hold 0xA5 bytes here and not a zero that happens to work.
    memset(text.get(), 0xA5, sizeof *text);
    textOpen(text.get(), in, chunk);
    return text;
}

// The model converted with the check, chunk bytes read at a time, by the
// reading of a line at a time or by the block reading's form in use.
Converted convertOnce(const std::string &model, size_t chunk, bool byLine) {
    // Three streams for one run: the model, the record with no header before it, and the text of
    // the warnings. A position or size in the record's stream therefore counts from the record's
    // first byte.
    FILE *in = fileWith(model);
    FILE *out = scratchFile();
    FILE *err = scratchFile();
    std::unique_ptr<TextFile> text = newReader(in, chunk);
    Converted c;
    // Has to come before the conversion. It reads the first block, steps over a UTF-8 mark and
    // settles from that block whether a CR ends a line; the reading goes on from there.
    c.encoding = textByteOrderMark(text.get());
    ModelCheck check;
    checkStart(&check);
    // Both ways take the same reader, output and check, so what differs between two results can
    // come only from how the lines were read.
    c.result = byLine ? convertByLine(text.get(), out, &check) : convert(text.get(), out, &check);
    c.record = readAll(out);
    // The report is made after the conversion, whatever its status, with a fixed file name that
    // the expected texts begin with.
    reportModelCheck(&check, "m.cof", err);
    // The check's own answer has to agree with what was printed: faults found exactly where the
    // report wrote something. The position is taken before readAll, while it still stands where
    // the report ended.
    EXPECT_EQ(checkFoundFaults(&check), ftell(err) > 0);
    c.warnings = readAll(err);
    fclose(in);
    fclose(out);
    fclose(err);
    return c;
}

// Indexed by the value of a BlockPath, so the order here has to follow that of the enumeration; a
// form added there needs its name at the same place, or the index runs past the end.
const char *const blockPathNames[] = {"plain", "SSE2", "SSSE3", "AVX2", "AVX-512"};

// The model converted by every form of the block reading that this
// processor runs, the plain one first, each checked against the reading of
// a line at a time: the same record, status, line number and warnings.
// Returns what the form the program uses gave.
Converted convertEveryWay(const std::string &model, size_t chunk) {
    // The reading of a line at a time is the reference. If all forms of the block reading shared
    // one mistake, comparing them with each other would not show it, and comparing them with this
    // does.
    Converted byLine = convertOnce(model, chunk, true);
    const BlockPath used = blockPathUsed();
    // Starts as the reference, so there is a result to return even if the form in use were not
    // among those run. It is replaced below when the loop reaches that form.
    Converted got = byLine;
    for (BlockPath path : {blockPlain, blockSse2, blockSsse3, blockAvx2, blockAvx512}) {
        if (!blockPathRuns(path)) {
            // The processor decides how many forms are compared; the names in the trace tell which
            // one failed.
            continue;
        }
        SCOPED_TRACE(std::string("the block reading's form ") + blockPathNames[path]);
        useBlockPath(path);
        Converted c = convertOnce(model, chunk, false);
        EXPECT_EQ(c.result.status, byLine.result.status);
        // Line numbers have to agree for refused files too. A block reading that notices a fault
        // late, at the end of a window, still has to name the line the fault stands on.
        EXPECT_EQ(c.result.line, byLine.result.line);
        EXPECT_EQ(c.result.recordSize, byLine.result.recordSize);
        EXPECT_EQ(c.result.terminated, byLine.result.terminated);
        EXPECT_EQ(c.record, byLine.record);
        EXPECT_EQ(c.warnings, byLine.warnings);
        if (path == used) {
            got = c;
        }
    }
    // Undoes the switching before the result is returned, so a caller that loops over chunks finds
    // the same form in use each time.
    useBlockPath(used);
    return got;
}

// For models without a byte order mark. A case whose first bytes were taken for one fails here,
// before its record is compared.
Converted runConvert(const std::string &model, size_t chunk) {
    Converted c = convertEveryWay(model, chunk);
    EXPECT_EQ(c.encoding, textPlain);
    return c;
}

// Joins the text the given number of times with nothing between; for 0 times it gives an empty
// string. The tests use it to make files longer than one read.
std::string repeated(const std::string &text, int times) {
    std::string out;
    for (int i = 0; i < times; i++) {
        out += text;
    }
    return out;
}

// One model and what its conversion has to give. The strings may hold control characters, and the
// field what goes into the trace of a failure.
struct ConvertCase {
    const char *what;
    std::string model;
    std::string record;
    // False where the input ends before a line that begins with '9'. That is no refusal: the
    // record is still written and the status is still convertDone.
    bool terminated;
    unsigned long long lines; // lines read
};

// Built at the first call and kept until the program ends, so the reference stays good and the
// loop over chunks does not build the long models again.
const std::vector<ConvertCase> &wellFormedCases() {
    // How a record is put together: the header gives its indentation, its number and the token
    // after it, or its first token alone if it begins with no number; dates are dropped.
    // Coefficient lines follow compacted, and the terminator ends the record as it was written. So
    // "10.5 M\n1\r 0\n999\n" gives "10.5 M", a space because the first line has no indentation, "1
    // 0 " without the CR, and "999\n". With no coefficient line the terminator meets the header
    // directly, as in "10.5 M9\n".
    static const std::vector<ConvertCase> cases = {
        {.what = "worked example",
         .model = workedModel(),
         .record = workedRecord(),
         .terminated = true,
         .lines = 5},
        {.what = "CR LF line ends",
         .model = withCrLf(workedModel()),
         .record = workedRecord(),
         .terminated = true,
         .lines = 5},
        {.what = "lone CR inside a line",
         .model = "10.5 M\n1\r 0\n999\n",
         .record = "10.5 M 1 0 999\n",
         .terminated = true,
         .lines = 3},
        {.what = "Ctrl-Z ends the input",
         .model = "10.5 M\n1 0\n\x1A 2 0\n999\n",
         .record = "10.5 M 1 0 ",
         .terminated = false,
         .lines = 2},
        {.what = "Ctrl-Z inside a line",
         .model = "10.5 M\n1 0\x1A 2 0\n999\n",
         .record = "10.5 M 1 0 ",
         .terminated = false,
         .lines = 2},
        {.what = "Ctrl-Z after the terminator",
         .model = "10.5 M\n1 0\n999\n\x1A",
         .record = "10.5 M 1 0 999\n",
         .terminated = true,
         .lines = 3},
        {.what = "tab is a token character",
         .model = "10.5 M\na\tb  c\n9\n",
         .record = "10.5 M a\tb c 9\n",
         .terminated = true,
         .lines = 3},
        {.what = "header without a number",
         .model = "MODEL-X 10.5 01/01/05\n 1 0\n9\n",
         .record = "MODEL-X 1 0 9\n",
         .terminated = true,
         .lines = 3},
        // The first coefficient line stands apart from the model's name; the
        // lines after it are joined as they are.
        {.what = "coefficient line without indentation",
         .model = "10.5 MODEL-X\n1 0 1.0\n9\n",
         .record = "10.5 MODEL-X 1 0 1.0 9\n",
         .terminated = true,
         .lines = 3},
        {.what = "coefficient lines without indentation after blank lines",
         .model = "10.5 MODEL-X\n\n  \n1 0 1.0\n1 1 2.0\n 2 0\n9\n",
         .record = "10.5 MODEL-X 1 0 1.0 1 1 2.0  2 0 9\n",
         .terminated = true,
         .lines = 7},
        {.what = "an indented first coefficient line, an unindented second",
         .model = "10.5 MODEL-X\n 1 0 1.0\n1 1 2.0\n9\n",
         .record = "10.5 MODEL-X 1 0 1.0 1 1 2.0 9\n",
         .terminated = true,
         .lines = 4},
        {.what = "an unindented first coefficient line without LF",
         .model = "10.5 M\n1 0",
         .record = "10.5 M 1 0 ",
         .terminated = false,
         .lines = 2},
        {.what = "a header without a second token, an unindented line",
         .model = "  10.5\n1 0\n9\n",
         .record = "  10.5 1 0 9\n",
         .terminated = true,
         .lines = 3},
        {.what = "the terminator right after the header",
         .model = "10.5 M\n\n9\n",
         .record = "10.5 M9\n",
         .terminated = true,
         .lines = 3},
        {.what = "indented 9 is a coefficient line",
         .model = "10.5 M\n 9  0 1.0\n9 anything\nnot read\n",
         .record = "10.5 M 9 0 1.0 9 anything\n",
         .terminated = true,
         .lines = 3},
        {.what = "terminator without LF",
         .model = "10.5 M\n 1 0\n999",
         .record = "10.5 M 1 0 999",
         .terminated = true,
         .lines = 3},
        {.what = "terminator with CR LF",
         .model = "10.5 M\r\n 1 0\r\n999\r\n",
         .record = "10.5 M 1 0 999\n",
         .terminated = true,
         .lines = 3},
        // At chunk 7 the first read ends in the header's CR, whose LF follows:
        // the lines end in LF, and the lone CR goes.
        {.what = "a lone CR in a CR LF file",
         .model = "10.5 M\r\n 1\r 0\r\n999\r\n",
         .record = "10.5 M 1 0 999\n",
         .terminated = true,
         .lines = 3},
        {.what = "no terminator",
         .model = "10.5 M\n 1 0\n 2 0\n",
         .record = "10.5 M 1 0  2 0 ",
         .terminated = false,
         .lines = 3},
        {.what = "no terminator, last line without LF",
         .model = "10.5 M\n 1 0\n 2 0",
         .record = "10.5 M 1 0  2 0 ",
         .terminated = false,
         .lines = 3},
        {.what = "header line alone",
         .model = "10.5 M 01/01/05\n",
         .record = "10.5 M",
         .terminated = false,
         .lines = 1},
        {.what = "header line alone without LF",
         .model = "10.5 M 01/01/05",
         .record = "10.5 M",
         .terminated = false,
         .lines = 1},
        {.what = "blank lines contribute nothing",
         .model = "10.5 M\n\n   \n 1 0\n9\n",
         .record = "10.5 M 1 0 9\n",
         .terminated = true,
         .lines = 5},
        {.what = "single-token line",
         .model = "10.5 M\n  abc\n9\n",
         .record = "10.5 M  abc 9\n",
         .terminated = true,
         .lines = 3},
        {.what = "header without a second token",
         .model = "  10.5\n 1 0\n9\n",
         .record = "  10.5 1 0 9\n",
         .terminated = true,
         .lines = 3},
        {.what = "header without a second token, trailing spaces",
         .model = "  10.5   \n9\n",
         .record = "  10.59\n",
         .terminated = true,
         .lines = 2},
        {.what = "header of one word",
         .model = "MODEL\n9\n",
         .record = "MODEL9\n",
         .terminated = true,
         .lines = 2},
        {.what = "header number runs into its token",
         .model = "10.5abc def\n9\n",
         .record = "10.5abc9\n",
         .terminated = true,
         .lines = 2},
        {.what = "line of 83 characters",
         .model = "1 M\n" + std::string(82, 'x') + " \n9\n",
         .record = "1 M " + std::string(82, 'x') + "  9\n",
         .terminated = true,
         .lines = 3},
        {.what = "terminator of 83 characters",
         .model = "1 M\n" + std::string(83, '9') + "\n",
         .record = "1 M" + std::string(83, '9') + "\n",
         .terminated = true,
         .lines = 2},
        {.what = "last line of 83 characters without LF",
         .model = "1 M\n " + std::string(82, 'x'),
         .record = "1 M " + std::string(82, 'x') + " ",
         .terminated = false,
         .lines = 2},
        {.what = "terminator of 83 characters without LF",
         .model = "1 M\n" + std::string(83, '9'),
         .record = "1 M" + std::string(83, '9'),
         .terminated = true,
         .lines = 2},
        {.what = "header of 83 characters without LF",
         .model = "1 " + std::string(81, 'x'),
         .record = "1 " + std::string(81, 'x'),
         .terminated = false,
         .lines = 1},
        {.what = "last line of spaces without LF, no terminator",
         .model = "10.5 M\n 1 0\n   ",
         .record = "10.5 M 1 0 ",
         .terminated = false,
         .lines = 3},
        {.what = "last line of 83 spaces without LF",
         .model = "10.5 M\n 1 0\n" + std::string(83, ' '),
         .record = "10.5 M 1 0 ",
         .terminated = false,
         .lines = 3},
        {.what = "header, then a last line of spaces without LF",
         .model = "10.5 M\n     ",
         .record = "10.5 M",
         .terminated = false,
         .lines = 2},
        {.what = "blank lines before the header",
         .model = "\n   \n\r\n 10.5 M 01/01/05\n 1 0\n9\n",
         .record = " 10.5 M 1 0 9\n",
         .terminated = true,
         .lines = 6},
        {.what = "a CR as the last byte",
         .model = "10.5 M\n 1 0\n999\r",
         .record = "10.5 M 1 0 999",
         .terminated = true,
         .lines = 3},
        // 4 + 9 + 780 * 84 + 3 bytes: the CR is the last byte of the file and
        // of the first read.
        {.what = "a CR as the last byte of the first read",
         .model = "1 M\n" + std::string(8, ' ') + "\n" +
                  repeated(std::string(82, 'x') + " \n", 780) + "99\r",
         .record = "1 M " + repeated(std::string(82, 'x') + "  ", 780) + "99",
         .terminated = true,
         .lines = 783},
    };
    return cases;
}

// Runs the whole table at four read sizes and through each way of reading. Where a case fails at a
// small chunk alone, the fault lies in what is carried from one read to the next and not in the
// rule the case shows.
TEST(Convert, WellFormedAndOddLines) {
    // Small chunks put CRs, Ctrl-Zs and line ends on the edges of a read.
    for (size_t chunk : {textBufferSize, size_t(1), size_t(2), size_t(7)}) {
        for (const ConvertCase &c : wellFormedCases()) {
            SCOPED_TRACE(std::string(c.what) + ", chunk " + std::to_string(chunk));
            Converted got = runConvert(c.model, chunk);
            EXPECT_EQ(got.result.status, convertDone);
            EXPECT_EQ(got.record, c.record);
            // The size is counted by the conversion as it writes, apart from the bytes found in
            // the file; the two have to agree.
            EXPECT_EQ(got.result.recordSize, c.record.size());
            EXPECT_EQ(got.result.terminated, c.terminated);
            // Counts lines read, blank ones included, up to and with the terminator. Lines behind
            // the terminator are not counted: in the case with "not read" the count stays at 3.
            EXPECT_EQ(got.result.line, c.lines);
        }
    }
}

TEST(Convert, RefusedModelFiles) {
    struct Case {
        const char *what;
        // The strings with a NUL are made with their length given, as a literal alone would end at
        // the NUL: "1 M\n 1 \0 0\n9\n" is 4 + 7 + 2, thus 13 bytes.
        std::string model;
        ConvertStatus status;
        unsigned long long line;
    } cases[] = {
        {"empty file", "", convertEmpty, 1},
        {"only a Ctrl-Z", "\x1A rest", convertEmpty, 1},
        {"line of 84 characters", "1 M\n 1 0\n" + std::string(84, 'x') + "\n9\n",
         convertLineTooLong, 3},
        {"last line of 84 characters without LF", "1 M\n" + std::string(84, 'x'),
         convertLineTooLong, 2},
        {"long header line", std::string(200, ' ') + "1 M\n9\n", convertLineTooLong, 1},
        {"long terminator line", "1 M\n" + std::string(90, '9') + "\n", convertLineTooLong, 2},
        {"NUL byte in a line", std::string("1 M\n 1 \0 0\n9\n", 13), convertNulByte, 2},
        {"NUL byte in the header", std::string("1\0 M\n9\n", 7), convertNulByte, 1},
        {"NUL byte beside a CR", std::string("1 M\r\n 1 0\r\n 2 \r\0 0\r\n9\n", 22), convertNulByte,
         3},
        {"NUL byte in the terminator line", std::string("1 M\n 1 0\n9\0\n", 12), convertNulByte, 3},
        {"nothing but blank lines", "\n  \n\r\n", convertEmpty, 3},
    };
    for (size_t chunk : {textBufferSize, size_t(1), size_t(2), size_t(7)}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", chunk " + std::to_string(chunk));
            // What a refused conversion wrote before it stopped has no expected text here;
            // convertEveryWay still holds the forms to the same bytes.
            Converted got = runConvert(c.model, chunk);
            EXPECT_EQ(got.result.status, c.status);
            EXPECT_EQ(got.result.line, c.line);
        }
    }
}

// The counterpart of the table above for files whose lines end in CR. What decides is the first
// read, so the choice of chunk is part of each case: too short a chunk, or one that takes in an
// LF, would have the same file read by the other rule.
TEST(Convert, LinesEndingInCr) {
    // A model file whose first read holds CRs and no LF: each CR ends a
    // line, a CR LF too, for the whole file. Each case runs at the full
    // block and with the first read ending at each byte from just past its
    // first CR to just before its first LF, so that a CR LF is split
    // across two reads.
    const std::string longLines = repeated("  1  0  -29404.5  0.0  6.7  0.0\r", 2200);
    // Each CR line of 32 bytes gives its numbers with single spaces, its indentation of two, and a
    // space for the CR. The 2200 lines are 70400 bytes, more than a first read of 65536, so the LF
    // that follows them in the case below comes too late to change how the lines end.
    const std::string longRecord = repeated("  1 0 -29404.5 0.0 6.7 0.0 ", 2200);
    struct Case {
        const char *what;
        std::string model;
        ConvertStatus status;
        std::string record;
        bool terminated;
        unsigned long long lines;
    } cases[] = {
        {.what = "the worked example",
         .model = withCr(workedModel()),
         .status = convertDone,
         .record = workedRecord(),
         .terminated = true,
         .lines = 5},
        {.what = "a CR LF among them",
         .model = "10.5 M\r 1 0\r\n 2 0\r9\r",
         .status = convertDone,
         .record = "10.5 M 1 0  2 0 9\n",
         .terminated = true,
         .lines = 4},
        {.what = "an LF among them",
         .model = "10.5 M\r 1 0\r 2 0\n9\r",
         .status = convertDone,
         .record = "10.5 M 1 0  2 0 9\n",
         .terminated = true,
         .lines = 4},
        {.what = "CRs alone are blank lines",
         .model = "10.5 M\r\r\r 1 0\r\r9\r",
         .status = convertDone,
         .record = "10.5 M 1 0 9\n",
         .terminated = true,
         .lines = 6},
        {.what = "a terminator without line end",
         .model = "10.5 M\r 1 0\r999",
         .status = convertDone,
         .record = "10.5 M 1 0 999",
         .terminated = true,
         .lines = 3},
        {.what = "a Ctrl-Z ends the input",
         .model = "10.5 M\r 1 0\r\x1A 2 0\r9\r",
         .status = convertDone,
         .record = "10.5 M 1 0 ",
         .terminated = false,
         .lines = 2},
        {.what = "an LF past the first read",
         .model = "2025.0 M\r" + longLines + "  1  1\r\n9\r",
         .status = convertDone,
         .record = "2025.0 M" + longRecord + "  1 1 9\n",
         .terminated = true,
         .lines = 2203},
        {.what = "a line of 84 characters",
         .model = "1 M\r 1 0\r" + std::string(84, 'x') + "\r9\r",
         .status = convertLineTooLong,
         .record = "",
         .terminated = false,
         .lines = 3},
        {.what = "a NUL byte",
         .model = std::string("1 M\r 1 \0 0\r9\r", 12),
         .status = convertNulByte,
         .record = "",
         .terminated = false,
         .lines = 2},
    };
    for (const Case &c : cases) {
        std::vector<size_t> chunks;
        // The place of the first LF bounds the chunks. npos means there is none, and then the file
        // can also be read in full blocks.
        size_t lf = c.model.find('\n');
        // The full block is used only where it would hold no LF. For a short file with one, such
        // as "10.5 M\r 1 0\r\n 2 0\r9\r", the first read would see that LF and the lone CRs would
        // be dropped.
        if (lf == std::string::npos || lf >= textBufferSize) {
            chunks.push_back(textBufferSize);
        }
        // The largest chunk ends just before the first LF; without an LF it ends with the file.
        // npos is no smaller than the size, so one comparison serves both.
        size_t last = lf < c.model.size() ? lf : c.model.size();
        // The first read has to hold the first CR and a byte after it, since a CR at its very end
        // might be half of a CR LF; hence the index plus 2. In "10.5 M\r 1 0\r\n" the CR is byte 6
        // and the LF byte 12, so the chunks run from 8 to 12. At 12 the read ends in the second
        // CR, and its LF opens the next block. Chunks stop below 64 to keep the long model's runs
        // few.
        for (size_t chunk = c.model.find('\r') + 2; chunk <= last && chunk < 64; chunk++) {
            chunks.push_back(chunk < 4 ? 4 : chunk);
        }
        for (size_t chunk : chunks) {
            SCOPED_TRACE(std::string(c.what) + ", chunk " + std::to_string(chunk));
            Converted got = runConvert(c.model, chunk);
            EXPECT_EQ(got.result.status, c.status);
            EXPECT_EQ(got.result.line, c.lines);
            // A refused model has an empty record in the table because none is expected, not
            // because nothing was written; so the record is left out of the comparison.
            if (c.status == convertDone) {
                EXPECT_EQ(got.record, c.record);
                EXPECT_EQ(got.result.terminated, c.terminated);
            }
        }
    }
}

// No expected text is written down here: the reading of a line at a time is the measure, as the
// tables above have already held it to known records. Good models and refused ones are mixed, so a
// refusal has to come with the same line number at each block size.
TEST(Convert, BlockReadingAtEveryBlockSize) {
    // Short model files read in blocks of every size from one byte to the
    // whole file, so that a block's edge falls at every position: inside a
    // line, a run of spaces, an indentation, a CR LF, before a terminator.
    // convertEveryWay compares every form of the block reading with the
    // reading of a line at a time.
    const std::string model = "    2025.0            TEST            11/13/2024\n"
                              "  1  0  -29404.5       0.0        6.7        0.0\n"
                              "  1  1   -1450.7    4652.9        7.7      -25.1\n";
    // Beside the usual layout in its three line ends, the models hold the places where block
    // reading is most easily wrong: lines out of the usual layout, a line with a long gap, a line
    // of 84 spaces, a NUL, a Ctrl-Z inside a line, and files that end without an LF or without a
    // terminator. The one with the NUL is given its length, 37 bytes.
    const std::string models[] = {
        model + "9\n",
        withCrLf(model) + "999\r\n",
        withCr(model) + "9\r",
        "10.5 M\n  1  0 a   b  \n\n     \n 1 1 x\n   \n\n2 0\n 9 0\n9\n",
        model + "  2  1 1.5.5 0 1 2\n  2 -2 1 2 3 4 5\n9",
        model + "  2  0 1 2 3 4\r\n  2  1" + std::string(70, ' ') + "2 3 4 5\n9\n",
        model + std::string(84, ' ') + "\n9\n",
        std::string("10.5 M\n  1  0 1 2 3 4\n  1 \0 1 2 3 4\n9\n", 37),
        "10.5 M\n  1  0 1 2 3 4\n  1  1 1\x1A 2 3 4\n9\n",
        model + "  2  1 1 2 3 4",
    };
    for (const std::string &m : models) {
        // One more than the size is included, so that the whole file also arrives in a read that
        // comes back short.
        for (size_t chunk = 1; chunk <= m.size() + 1; chunk++) {
            SCOPED_TRACE("model \"" + m + "\", chunk " + std::to_string(chunk));
            convertEveryWay(m, chunk);
        }
    }
}

// The short models leave the wider vector forms few full windows to work on; these give them many.
// The seed is fixed, so the twelve models are the same in each run.
TEST(Convert, LongModelsEveryWay) {
    // Model files of many windows, so that the block reading's words of
    // classes are marked eight at a time where the processor can, and runs
    // of spaces, indentations, fields and their dots and signs cross the
    // edges of its words and of its groups of words. Lines in the usual
    // layout, in order and out of it, mixed with lines of spaces, digits,
    // dots and minus signs, now and then another character, and blank
    // lines; convertEveryWay compares every form with the reading of a line
    // at a time, read whole and in odd blocks.
    std::mt19937 random(11);
    const char alphabet[] = "    0123456789.-";
    for (int model = 0; model < 12; model++) {
        std::string m = "    2025.0            TEST            11/13/2024\n";
        // The degree and the order of the next coefficient line in the regular sequence, beginning
        // with degree 1, order 0.
        int n = 1;
        int order = 0;
        // A line that begins with '9' would be the terminator.
        auto add = [&m](std::string line) { m += (line[0] == '9' ? " " + line.substr(1) : line); };
        while (m.size() < 40000) {
            char line[96];
            // Of eight draws, one gives a line of the usual layout with random degree and order,
            // three give the next line in sequence, two give loose fields, one gives spaces and
            // characters mixed, and one gives a blank line. Most models thus hold faults of
            // several kinds, and their warnings are compared along with the record.
            unsigned kind = random() % 8;
            if (kind < 4) {
                // In the order of degrees and orders, or at random.
                int degree = kind == 0 ? int(random() % 120) : n;
                // Runs from -5 to 124, so negative orders and orders above their degree both
                // occur.
                int at = kind == 0 ? int(random() % 130) - 5 : order;
                // The first two widths are drawn from 1 to 4. A narrow one leaves no space before
                // its number, so degree and order can run together and the line has five fields in
                // place of six. The widest line takes 54 characters, well inside the buffer.
                snprintf(line, sizeof line, "%*d%*d%12.1f%11.1f%11.1f%11.1f\n",
                         int(1 + random() % 4), degree, int(1 + random() % 4), at,
                         double(random() % 600000) / 10 - 30000, double(random() % 2000) / 10,
                         -double(random() % 999) / 10, double(random() % 100) / 10);
                add(line);
                // The place moves on after a random line too, so such a line stands where a
                // regular one would have been. At degree 1 the orders go 0, 1 and back to 0, and
                // the wrap raises the degree to 2.
                order = order < n ? order + 1 : 0;
                n = order == 0 ? n + 1 : n;
            } else if (kind < 6) {
                // Six fields or so, of digits with dots and signs here and
                // there, in runs of spaces of any length.
                std::string text(random() % 30, ' ');
                // Five to seven fields of one to nine characters, so lines with too few, enough
                // and too many fields all occur. With the gaps such a line can reach 140
                // characters, which is why it is cut below.
                for (unsigned field = 0, fields = 5 + random() % 3; field < fields; field++) {
                    for (unsigned k = 0, len = 1 + random() % 9; k < len; k++) {
                        // Of 64 draws one is any character from 32 up, three are a dot and three a
                        // minus sign; the rest are digits. Starting at 32 keeps CR, LF, Ctrl-Z and
                        // NUL out: they would end the input or have it refused, and the rest of
                        // the model would go unread.
                        unsigned r = random() % 64;
                        text += r == 0  ? static_cast<char>(32 + random() % 224)
                                : r < 4 ? '.'
                                : r < 7 ? '-'
                                        : static_cast<char>('0' + random() % 10);
                    }
                    // Gaps after every second field reach twelve spaces, the others three, so that
                    // fields come at all distances from one another.
                    text += std::string(1 + random() % (field % 2 ? 12 : 3), ' ');
                }
                // Cut so that the line and its LF come to lineCapacity characters at the most. A
                // longer line would have the model refused there and leave the lines behind it
                // unread.
                add(text.substr(0, lineCapacity - 1) + "\n");
            } else if (kind < 7) {
                std::string text(1 + random() % 70, ' ');
                // A length from that of the indentation to 83, the longest a line may be. The
                // indentation itself is at most 70, so the remainder is never taken of zero.
                size_t len = text.size() + random() % (84 - text.size());
                while (text.size() < len) {
                    text += random() % 64 == 0 ? static_cast<char>(32 + random() % 224)
                                               : alphabet[random() % (sizeof alphabet - 1)];
                }
                add(text + "\n");
            } else {
                // A line of nothing but up to 79 spaces. It adds nothing to the record but counts
                // as a line, so a form that skips it without counting would name wrong lines in
                // the warnings.
                add(std::string(random() % 80, ' ') + "\n");
            }
        }
        m += std::string(48, '9') + "\n";
        // The full block, and two odd sizes that are no multiple of 64, so the edges of the reads
        // drift against the words of the classification.
        for (size_t chunk : {textBufferSize, size_t(4093), size_t(511)}) {
            SCOPED_TRACE("model " + std::to_string(model) + ", chunk " + std::to_string(chunk));
            convertEveryWay(m, chunk);
            // The CR LF copy is longer by one byte a line, which moves each edge to another place
            // in the text and adds the dropping of CRs.
            convertEveryWay(withCrLf(m), chunk);
        }
    }
}

// The three bytes act in different ways, so all paths of the reader are taken: a NUL has the model
// refused, a Ctrl-Z ends the input where it stands, and a single CR is dropped because the first
// read also holds LFs.
TEST(Convert, BytesOfTextModeAnywhereInABlock) {
    // A NUL, a Ctrl-Z or a CR at many places of a block of a few KB, far
    // from its ends too, where the reader's vector forms look at sixty-four
    // characters a step: every form against the reading of a line at a time.
    std::string clean = "    2025.0            TEST            11/13/2024\n";
    // Sixty lines of 52 bytes. Orders run from 0 to 7 for each degree from 1 on, so the first
    // degrees get orders above them and the model has warnings to compare besides its record.
    for (int i = 0; i < 60; i++) {
        char line[96];
        snprintf(line, sizeof line, "%3d%3d%12.1f%11.1f%11.1f%11.1f\n", 1 + i / 8, i % 8,
                 -29404.5 + i, 4500.25 - i, 6.5, -0.5);
        clean += line;
    }
    clean += std::string(48, '9') + "\n";
    for (char byte : {'\0', '\x1A', '\r'}) {
        // Steps of 29 pass over the places within a block of 64 unevenly. From the last place of
        // such a block the step is 1, so that the first place of the next is tried as well and
        // both sides of an edge are met.
        for (size_t at = 100; at < clean.size(); at += at % 64 == 63 ? 1 : 29) {
            SCOPED_TRACE("byte " + std::to_string(int(byte)) + " at " + std::to_string(at));
            // The byte is put in and nothing is taken away, so what follows moves by one. With the
            // full block the file of about 3 KB arrives in one read, and the forms rather than the
            // reads meet the byte.
            convertEveryWay(clean.substr(0, at) + byte + clean.substr(at), textBufferSize);
        }
    }
}

// A model of 1,500 lines that are each one fault of the same kind, the
// line indented by 0 to indents - 1 spaces in turn so that the fault
// falls on every place of the block reading's words and of its sets of
// four and eight words, read in blocks of several sizes so that windows
// end anywhere: every line is warned of, as warning says.
void expectEveryLineWarned(const std::string &line, size_t indents, const std::string &warning) {
    std::string m = "    2025.0            TEST            11/13/2024\n";
    m += "  1  0 -29404.5 0.0 6.7 0.0\n";
    for (size_t k = 0; k < 1500; k++) {
        m += std::string(k % indents, ' ') + line;
    }
    m += std::string(48, '9') + "\n";
    for (size_t chunk : {textBufferSize, size_t(4093), size_t(1021), size_t(509)}) {
        SCOPED_TRACE("chunk " + std::to_string(chunk));
        Converted c = convertEveryWay(m, chunk);
        EXPECT_NE(c.warnings.find(warning + " (1500 lines in all)"), std::string::npos)
            << c.warnings;
    }
}

TEST(Convert, LoneSignsAtEveryPlaceOfAWord) {
    // Lines whose last field is a '-' alone, odd only at the LF after it,
    // the LF then now and then first in the next word: each line is one
    // more field that is not a number.
    expectEveryLineWarned("  1  0 1.5 2.5 3 -\n", 46, "field 6 is not a number");
}

TEST(Convert, SecondPointsAtEveryPlaceOfAWord) {
    // Lines of the faster reading but for a second '.' in a field, which
    // the carry of the first finds, the two of them now and then in two
    // words, or in two of the vector forms' sets of words.
    expectEveryLineWarned("  1  0 1.5 2.5 3.000000000.5 4\n", 34, "field 5 is not a number");
}

// A failed read and the end of a file both bring no bytes. Taken for the end, the failure would
// give a shortened model as if it were whole; the conversion has to tell them apart and name the
// line it was reading.
TEST(Convert, ReadErrorAfterTheFirstBlock) {
    // The stream fails once the first block is read: the reader is left
    // with one open for writing only, whose reads fail (in the C libraries
    // that report them: glibc's does, Wine's msvcrt finds no data). The
    // model is not read as one that ends there.
    std::string lines = repeated("  1  0  -29404.5  0.0  6.7  0.0\n", 3000);
    struct Case {
        const char *what;
        std::string model;
        size_t chunk;
        unsigned long long line; // the line being read when the read failed
    } cases[] = {
        {"inside a coefficient line", "2025.0 M\n" + lines + "9\n", textBufferSize, 2049},
        {"inside the header", "2025.0 M\n 1 0\n9\n", 4, 1},
        {"at a line's start, the terminator's", "2025.0 M\n 1 0\n9\n", 14, 3},
        {"in a file whose lines end in CR", "2025.0 M\r 1 0\r9\r", 14, 3},
    };
    // Tries out the C library before relying on it: the cases mean something only if reading a
    // write-only stream sets the error indicator. Where it does not, the test is skipped and not
    // failed.
    FILE *probe = scratchFile("wb");
    char byte = 0;
    bool readsFail = fread(&byte, 1, 1, probe) == 0 && ferror(probe) != 0;
    fclose(probe);
    if (!readsFail) {
        GTEST_SKIP() << "a read of a stream open for writing does not fail here";
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FILE *in = fileWith(c.model);
        FILE *bad = scratchFile("wb");
        FILE *out = scratchFile();
        std::unique_ptr<TextFile> text = newReader(in, c.chunk);
        // This call is what reads the first block. It has to come before the stream is exchanged,
        // or there would be no good data in the reader and the failure would come at once.
        EXPECT_EQ(textByteOrderMark(text.get()), textPlain);
        // From here on the next block is asked of a stream that cannot be read, while the bytes
        // already in the buffer are still delivered. Both streams stay open until the conversion
        // is over.
        text->stream = bad;
        ModelCheck check;
        checkStart(&check);
        ConvertResult result = convert(text.get(), out, &check);
        EXPECT_EQ(result.status, convertReadError);
        EXPECT_EQ(result.line, c.line);
        // In three of the cases the terminator lies in the part not read, and in the first far
        // behind it; none of them may be reported as ended properly.
        EXPECT_FALSE(result.terminated);
        fclose(in);
        fclose(bad);
        fclose(out);
    }
}

// On Linux each write to this device fails as if the disk were full. The header writer and the
// conversion both have to pass that on, since otherwise a cut database file would count as
// written.
TEST(Convert, WriteFailuresAreReported) {
    FILE *full = fopen("/dev/full", "wb");
    if (full == nullptr) {
        GTEST_SKIP() << "no /dev/full here";
    }
    // With a buffer the small writes would succeed in memory and fail at some later flush, after
    // the functions had returned. The C library wants this call before any other use of the
    // stream.
    setvbuf(full, nullptr, _IONBF, 0); // every write reaches the device
    EXPECT_FALSE(writeHeader(full, "abc", 12, "data", "OrVd"));
    FILE *in = fileWith(workedModel());
    std::unique_ptr<TextFile> text = newReader(in, textBufferSize);
    // Called without a check, which is optional here; the writing and its failure are the same
    // either way.
    EXPECT_EQ(convert(text.get(), full).status, convertWriteError);
    fclose(in);
    fclose(full);
}

// The end is set when a read runs into it and not when the last byte has been handed out. So a
// last line with its LF leaves it clear, and the reader has to ask once more to learn that nothing
// follows.
TEST(TextFile, EndIndicatorHasTheStandardMeaning) {
    char buff[16];
    FILE *in = fileWith("ab\ncd");
    std::unique_ptr<TextFile> text = newReader(in, textBufferSize);
    // The count includes the LF and not the NUL behind it.
    EXPECT_EQ(textReadLine(text.get(), buff, sizeof buff), 3u);
    EXPECT_FALSE(textEof(text.get())); // a line ending in LF leaves it clear
    EXPECT_EQ(textReadLine(text.get(), buff, sizeof buff), 2u);
    EXPECT_STREQ(buff, "cd");
    EXPECT_TRUE(textEof(text.get())); // set by the read that delivered the last line
    // A length of 0 is the sign that there is no further line; the error indicator, still clear,
    // tells the end from a failure.
    EXPECT_EQ(textReadLine(text.get(), buff, sizeof buff), 0u);
    EXPECT_FALSE(textError(text.get()));
    fclose(in);

    in = fileWith("abcdef\n");
    // Reads of three bytes: the line of seven characters is spread over three of them, and the
    // limit of the first call falls on the edge between two.
    text = newReader(in, 3);
    // Room for four takes three characters and the NUL. The rest of the line stays in the reader
    // and comes with the next call, so a caller can see from the missing LF that a line was cut.
    EXPECT_EQ(textReadLine(text.get(), buff, 4), 3u); // bounded like fgets
    EXPECT_STREQ(buff, "abc");
    EXPECT_EQ(textReadLine(text.get(), buff, sizeof buff), 4u);
    EXPECT_STREQ(buff, "def\n");
    EXPECT_FALSE(textEof(text.get()));
    fclose(in);
}

// Both functions that deliver lines run over the same table, so they have to agree on what ends a
// line, which bytes are dropped and when the input is over.
TEST(TextFile, ReadsAfterTheEndFindNothing) {
    // The lines each reading delivers, then nothing however often it is
    // asked again: no byte left in the buffer from an earlier read, or after
    // a Ctrl-Z, is taken for data. A model file (its byte order mark looked
    // at first) has the line ends its first block chooses; a stream read as
    // the line typed is keeps its CRs dropped.
    struct Case {
        const char *what;
        std::string bytes;
        size_t chunk;
        // What is delivered, with an LF for whichever line end was met. A last line without one
        // has none here either, and empty reads are left out of the list.
        std::vector<std::string> lines;
        // Set where the byte order mark is looked at first. Then a first block with a CR and no LF
        // makes each CR a line end: "ab\rcd\r" gives two lines. Left false, the same bytes give
        // the one line "abcd". A CR that is the last byte of the first block does not decide, as
        // its LF may be the next byte.
        bool modelFile = false;
    } cases[] = {
        {.what = "a last line with its LF",
         .bytes = "ab\n",
         .chunk = textBufferSize,
         .lines = {"ab\n"}},
        {.what = "a last line without LF", .bytes = "ab", .chunk = 1, .lines = {"ab"}},
        {.what = "a Ctrl-Z after a CR, a line end behind it",
         .bytes = "a\rb\x1aXYZ\n",
         .chunk = textBufferSize,
         .lines = {"ab"}},
        // The second read is "b\nz\r"; the first left an LF just past its CR.
        {.what = "a CR at the very end of a read, a stale LF after it",
         .bytes = "1234\n\nb\nz\r",
         .chunk = 6,
         .lines = {"1234\n", "\n", "b\n", "z"}},
        {.what = "CRs and no LF",
         .bytes = "ab\rcd\r",
         .chunk = textBufferSize,
         .lines = {"ab\n", "cd\n"},
         .modelFile = true},
        {.what = "CRs, the last line without",
         .bytes = "ab\rcd",
         .chunk = textBufferSize,
         .lines = {"ab\n", "cd"},
         .modelFile = true},
        {.what = "a CR LF after the first block is one line end",
         .bytes = "ab\rcd\r\nef\r",
         .chunk = 4,
         .lines = {"ab\n", "cd\n", "ef\n"},
         .modelFile = true},
        {.what = "an LF after the first block",
         .bytes = "ab\rcd\nef",
         .chunk = 5,
         .lines = {"ab\n", "cd\n", "ef"},
         .modelFile = true},
        {.what = "a CR LF split between two blocks",
         .bytes = "ab\rc\r\nd\r",
         .chunk = 5,
         .lines = {"ab\n", "c\n", "d\n"},
         .modelFile = true},
        {.what = "a block of the LF alone",
         .bytes = "a\rb\r\nc\r",
         .chunk = 1,
         .lines = {"a\n", "b\n", "c\n"},
         .modelFile = true},
        {.what = "CRs alone",
         .bytes = "a\r\r\rb",
         .chunk = textBufferSize,
         .lines = {"a\n", "\n", "\n", "b"},
         .modelFile = true},
        {.what = "a byte order mark, then CRs",
         .bytes = "\xEF\xBB\xBF"
                  "ab\rcd\r",
         .chunk = textBufferSize,
         .lines = {"ab\n", "cd\n"},
         .modelFile = true},
        {.what = "a Ctrl-Z ends CR lines",
         .bytes = "ab\rc\x1A"
                  "d\r",
         .chunk = textBufferSize,
         .lines = {"ab\n", "c"},
         .modelFile = true},
        {.what = "a NUL in a CR line",
         .bytes = std::string("a\0\rb\r", 5),
         .chunk = textBufferSize,
         .lines = {std::string("a\0\n", 3), "b\n"},
         .modelFile = true},
        // Lines that end in LF keep their lone CRs dropped.
        {.what = "an LF in the first block",
         .bytes = "ab\rcd\n",
         .chunk = textBufferSize,
         .lines = {"abcd\n"},
         .modelFile = true},
        {.what = "a CR LF in the first block",
         .bytes = "ab\r\ncd\re\r\n",
         .chunk = textBufferSize,
         .lines = {"ab\n", "cde\n"},
         .modelFile = true},
        // A CR that ends the first block may have its LF next.
        {.what = "a CR only at the first block's end",
         .bytes = "abc\r\nd\re\r\n",
         .chunk = 4,
         .lines = {"abc\n", "de\n"},
         .modelFile = true},
        {.what = "the first CR past the first block",
         .bytes = "abcdef\rgh\r",
         .chunk = 4,
         .lines = {"abcdefgh"},
         .modelFile = true},
        {.what = "no line end",
         .bytes = "abc",
         .chunk = textBufferSize,
         .lines = {"abc"},
         .modelFile = true},
        {.what = "the line typed", .bytes = "ab\rcd\r", .chunk = 1, .lines = {"abcd"}},
    };
    for (const Case &c : cases) {
        for (bool copied : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (copied ? ", textReadLine" : ", textNextLine"));
            FILE *in = fileWith(c.bytes);
            std::unique_ptr<TextFile> text = newReader(in, c.chunk);
            if (c.modelFile) {
                // Called for what it does to the reader. Its answer differs between the cases, as
                // one of them has a UTF-8 mark, so no more is asked here than that the text is not
                // taken for UTF-16.
                EXPECT_NE(textByteOrderMark(text.get()), textUtf16);
            }
            char buff[16];
            std::vector<std::string> lines;
            // Eight reads, while no case has more than four lines: at least four reads come after
            // the end and have to find nothing. Stopping at the first empty read would miss bytes
            // that turn up later.
            for (int read = 0; read < 8; read++) {
                size_t len = 0;
                // Points at the copy when textReadLine fills it; textNextLine returns a place of
                // its own choosing instead.
                const char *line = buff;
                if (copied) {
                    len = textReadLine(text.get(), buff, sizeof buff);
                } else {
                    line = textNextLine(text.get(), buff, sizeof buff, &len);
                }
                if (len > 0) {
                    // Copied at once and by length: the place may not outlast the next read, and
                    // one of the cases has a NUL inside its line.
                    lines.push_back(std::string(line, len));
                }
            }
            EXPECT_EQ(lines, c.lines);
            // Still set after all the reads behind the end. A NUL or a Ctrl-Z in the data is no
            // read error, so the error indicator stays clear in each case.
            EXPECT_TRUE(textEof(text.get()));
            EXPECT_FALSE(textError(text.get()));
            fclose(in);
        }
    }
}

// The marks overlap: FF FE begins both UTF-16 and UTF-32 in little-endian order, and the next two
// bytes decide. FF FE 00 00 is UTF-32, FF FE 00 01 is UTF-16 text beginning with U+0100. Bytes
// that begin like a mark and are none stay part of the text.
TEST(TextFile, ByteOrderMarks) {
    struct Case {
        const char *what;
        std::string bytes;
        TextEncoding encoding;
        // Empty for UTF-16 and UTF-32, where no line is read. For a UTF-8 mark the line begins
        // behind it; for part of a mark it begins with those very bytes.
        std::string firstLine; // as read after the mark was looked at
        bool eofAfter;
    } cases[] = {
        {.what = "UTF-8 mark",
         .bytes = "\xEF\xBB\xBF"
                  "10.5 M\n9\n",
         .encoding = textUtf8Bom,
         .firstLine = "10.5 M\n",
         .eofAfter = false},
        {.what = "UTF-8 mark, CR LF",
         .bytes = "\xEF\xBB\xBF"
                  "10.5 M\r\n9\r\n",
         .encoding = textUtf8Bom,
         .firstLine = "10.5 M\n",
         .eofAfter = false},
        {.what = "UTF-8 mark alone",
         .bytes = "\xEF\xBB\xBF",
         .encoding = textUtf8Bom,
         .firstLine = "",
         .eofAfter = true},
        {.what = "UTF-8 mark, a line without LF",
         .bytes = "\xEF\xBB\xBF"
                  "ab",
         .encoding = textUtf8Bom,
         .firstLine = "ab",
         .eofAfter = true},
        {.what = "the mark's bytes later are text",
         .bytes = "a\xEF\xBB\xBF\n",
         .encoding = textPlain,
         .firstLine = "a\xEF\xBB\xBF\n",
         .eofAfter = false},
        {.what = "part of a mark",
         .bytes = "\xEF\xBB"
                  "a\n",
         .encoding = textPlain,
         .firstLine = "\xEF\xBB"
                      "a\n",
         .eofAfter = false},
        {.what = "UTF-16 little-endian",
         .bytes = std::string("\xFF\xFE"
                              "1\0",
                              4),
         .encoding = textUtf16,
         .firstLine = "",
         .eofAfter = false},
        {.what = "UTF-16 big-endian",
         .bytes = std::string("\xFE\xFF\0"
                              "1",
                              4),
         .encoding = textUtf16,
         .firstLine = "",
         .eofAfter = false},
        {.what = "UTF-32 little-endian",
         .bytes = std::string("\xFF\xFE\0\0"
                              "1\0\0\0",
                              8),
         .encoding = textUtf32,
         .firstLine = "",
         .eofAfter = false},
        {.what = "UTF-32 big-endian",
         .bytes = std::string("\0\0\xFE\xFF"
                              "\0\0\0"
                              "1",
                              8),
         .encoding = textUtf32,
         .firstLine = "",
         .eofAfter = false},
        {.what = "UTF-32 little-endian mark alone",
         .bytes = std::string("\xFF\xFE\0\0", 4),
         .encoding = textUtf32,
         .firstLine = "",
         .eofAfter = false},
        {.what = "UTF-16 little-endian, a character U+0100",
         .bytes = std::string("\xFF\xFE\0\x01", 4),
         .encoding = textUtf16,
         .firstLine = "",
         .eofAfter = false},
        {.what = "part of a UTF-32 big-endian mark",
         .bytes = std::string("\0\0\xFE", 3),
         .encoding = textPlain,
         .firstLine = std::string("\0\0\xFE", 3),
         .eofAfter = true},
        {.what = "one byte",
         .bytes = "9",
         .encoding = textPlain,
         .firstLine = "9",
         .eofAfter = true},
        {.what = "an empty file",
         .bytes = "",
         .encoding = textPlain,
         .firstLine = "",
         .eofAfter = true},
    };
    // With chunks of one or two bytes a mark does not arrive in one read, so it has to be gathered
    // over several before it can be judged, and the bytes gathered have to be given back if it is
    // none.
    for (size_t chunk : {textBufferSize, size_t(1), size_t(2)}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", chunk " + std::to_string(chunk));
            FILE *in = fileWith(c.bytes);
            std::unique_ptr<TextFile> text = newReader(in, chunk);
            EXPECT_EQ(textByteOrderMark(text.get()), c.encoding);
            if (c.encoding != textUtf16 && c.encoding != textUtf32) {
                char buff[32];
                size_t len = textReadLine(text.get(), buff, sizeof buff);
                // Made from the length, as the case with part of a UTF-32 mark begins with two NUL
                // bytes.
                EXPECT_EQ(std::string(buff, len), c.firstLine);
                // Tells whether the first line also was the last one and had no LF: "9" alone sets
                // the indicator, "10.5 M\n" with a line behind it does not.
                EXPECT_EQ(textEof(text.get()), c.eofAfter);
            }
            fclose(in);
        }
    }
}

TEST(Names, FromUtf16) {
    struct Case {
        const char *what;
        std::u16string units;
        size_t bytes; // of the UTF-16 taken; 0: too few to tell
        std::string utf8;
    } cases[] = {
        {.what = "ASCII", .units = u"a", .bytes = 2, .utf8 = "a"},
        {.what = "a NUL",
         .units = std::u16string(1, u'\0'),
         .bytes = 2,
         .utf8 = std::string(1, '\0')},
        {.what = "two bytes of UTF-8", .units = u"\u00FC", .bytes = 2, .utf8 = "\xC3\xBC"},
        {.what = "a unit with a Ctrl-Z byte", .units = u"\u041A", .bytes = 2, .utf8 = "\xD0\x9A"},
        {.what = "three bytes of UTF-8", .units = u"\u20AC", .bytes = 2, .utf8 = "\xE2\x82\xAC"},
        {.what = "the last of the plane", .units = u"\uFFFF", .bytes = 2, .utf8 = "\xEF\xBF\xBF"},
        {.what = "a surrogate pair",
         .units = u"\U0001F600",
         .bytes = 4,
         .utf8 = "\xF0\x9F\x98\x80"},
        {.what = "the last character",
         .units = u"\U0010FFFF",
         .bytes = 4,
         .utf8 = "\xF4\x8F\xBF\xBF"},
        {.what = "a high surrogate, its low one still to come",
         .units = {char16_t(0xD83D)},
         .bytes = 0,
         .utf8 = ""},
        {.what = "a high surrogate before a character",
         .units = {char16_t(0xD83D), u'a'},
         .bytes = 2,
         .utf8 = replacementCharacter},
        {.what = "a low surrogate alone",
         .units = {char16_t(0xDE00), u'a'},
         .bytes = 2,
         .utf8 = replacementCharacter},
    };
    for (bool bigEndian : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (bigEndian ? ", big-endian" : ", little-endian"));
            std::string in = utf16Bytes(c.units, bigEndian);
            char out[4];
            size_t len = 0;
            size_t used = utf16Decode(reinterpret_cast<const unsigned char *>(in.data()), in.size(),
                                      bigEndian, out, &len);
            EXPECT_EQ(used, c.bytes);
            if (used > 0) {
                EXPECT_EQ(std::string(out, len), c.utf8);
            }
            // One byte is too few to tell anything.
            EXPECT_EQ(utf16Decode(reinterpret_cast<const unsigned char *>(in.data()), 1, bigEndian,
                                  out, &len),
                      0u);
        }
    }
}

TEST(TextFile, MarksOfAStreamReadAsItComes) {
    // The line typed and the places of --field -: a UTF-8 mark passed over,
    // UTF-16 with its mark read as the text it is, each read taking from
    // the stream no byte past the first line when it is read a byte at a
    // time; every line read as the text in UTF-8 would be, at every
    // chunk, a character cut by a read's end included. What is no mark is
    // read as it is.
    const std::u16string text16 = u"M\u00FCller \u20AC\U0001F600\u041A\r\n2\n";
    const std::string text8 = "M\xC3\xBCller \xE2\x82\xAC\xF0\x9F\x98\x80\xD0\x9A\r\n2\n";
    std::u16string many16;
    std::string many8;
    for (int i = 0; i < 9000; i++) {
        many16 += u"12.5 -3.25 \u00FC\u20AC\U0001F600 " + std::u16string(i % 7, u'x') + u"\r\n";
        many8 +=
            "12.5 -3.25 \xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80 " + std::string(i % 7, 'x') + "\r\n";
    }
    // Three bytes of UTF-8 for two of UTF-16: the most the decoded text
    // outgrows its bytes.
    std::u16string euros16;
    std::string euros8;
    for (int i = 0; i < 30000; i++) {
        euros16 += i % 20 == 19 ? u"\n" : u"\u20AC";
        euros8 += i % 20 == 19 ? "\n" : "\xE2\x82\xAC";
    }
    struct Case {
        const char *what;
        std::string bytes;
        TextEncoding encoding;
        std::string text;    // what the lines are, CRs dropped
        size_t firstLineEnd; // bytes of the stream up to the first line's end
    } cases[] = {
        {.what = "a UTF-8 mark, as Notepad saves",
         .bytes = "\xEF\xBB\xBF" + text8,
         .encoding = textUtf8Bom,
         .text = text8,
         .firstLineEnd = 3 + text8.find('\n') + 1},
        {.what = "UTF-16 little-endian, as PowerShell's echo writes",
         .bytes = "\xFF\xFE" + utf16Bytes(text16, false),
         .encoding = textUtf16,
         .text = text8,
         .firstLineEnd = 2 + 2 * (text16.find(u'\n') + 1)},
        {.what = "UTF-16 big-endian",
         .bytes = "\xFE\xFF" + utf16Bytes(text16, true),
         .encoding = textUtf16,
         .text = text8,
         .firstLineEnd = 2 + 2 * (text16.find(u'\n') + 1)},
        {.what = "many lines of UTF-16, over several blocks",
         .bytes = "\xFF\xFE" + utf16Bytes(many16, false),
         .encoding = textUtf16,
         .text = many8,
         .firstLineEnd = 2 + 2 * (many16.find(u'\n') + 1)},
        {.what = "UTF-16 of three-byte characters, over several blocks",
         .bytes = "\xFE\xFF" + utf16Bytes(euros16, true),
         .encoding = textUtf16,
         .text = euros8,
         .firstLineEnd = 2 + 2 * 20},
        {.what = "UTF-16 without a mark is read as it is",
         .bytes = utf16Bytes(u"ab\n", false),
         .encoding = textPlain,
         .text = std::string("a\0b\0\n\0", 6),
         .firstLineEnd = 5},
        {.what = "a surrogate cut by the end, an odd byte",
         .bytes = "\xFF\xFE" + utf16Bytes(u"a\n", false) + "\x3D\xD8\x7A",
         .encoding = textUtf16,
         .text = std::string("a\n") + replacementCharacter + replacementCharacter,
         .firstLineEnd = 6},
        {.what = "a last byte alone",
         .bytes = "\xFE\xFF" + utf16Bytes(u"a", true) + std::string(1, '\0'),
         .encoding = textUtf16,
         .text = std::string("a") + replacementCharacter,
         .firstLineEnd = 5},
        {.what = "the UTF-16 mark alone",
         .bytes = "\xFE\xFF",
         .encoding = textUtf16,
         .text = "",
         .firstLineEnd = 2},
        {.what = "part of a UTF-8 mark, then a line end",
         .bytes = "\xEF\xBB\nab\n",
         .encoding = textPlain,
         .text = "\xEF\xBB\nab\n",
         .firstLineEnd = 3},
        {.what = "a line end after a mark's first byte",
         .bytes = "\xFF\nab\n",
         .encoding = textPlain,
         .text = "\xFF\nab\n",
         .firstLineEnd = 2},
        {.what = "the mark's bytes later are text",
         .bytes = "a\xFF\xFE\n",
         .encoding = textPlain,
         .text = "a\xFF\xFE\n",
         .firstLineEnd = 4},
        {.what = "a mark's first byte alone",
         .bytes = "\xEF",
         .encoding = textPlain,
         .text = "\xEF",
         .firstLineEnd = 1},
        {.what = "nothing", .bytes = "", .encoding = textPlain, .text = "", .firstLineEnd = 0},
    };
    for (size_t chunk : {size_t(1), size_t(3), size_t(4096), textBufferSize}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", chunk " + std::to_string(chunk));
            FILE *in = fileWith(c.bytes);
            std::unique_ptr<TextFile> reader = newReader(in, chunk);
            EXPECT_EQ(textStreamMark(reader.get()), c.encoding);
            std::string lines;
            char buff[64];
            for (size_t len; (len = textReadLine(reader.get(), buff, sizeof buff)) > 0;) {
                if (chunk == 1 && lines.empty()) {
                    EXPECT_EQ(ftell(in), static_cast<long>(c.firstLineEnd))
                        << "taken past its line";
                }
                lines.append(buff, len);
            }
            std::string expected = c.text;
            expected.erase(std::remove(expected.begin(), expected.end(), '\r'), expected.end());
            EXPECT_EQ(lines, expected);
            EXPECT_TRUE(textEof(reader.get()));
            EXPECT_FALSE(textError(reader.get()));
            fclose(in);
        }
    }
}

// The warnings the check gives for a model file, as the program prints them.
std::string warningsFor(const std::string &model, size_t chunk = textBufferSize) {
    Converted c = convertEveryWay(model, chunk);
    // Faults the check finds are warnings and do not stop the conversion. A model that is refused
    // has no place in these tables, and this shows it if one gets in.
    EXPECT_EQ(c.result.status, convertDone);
    return c.warnings;
}

// A model of the given degree with every line in order, as the model
// files lay it out; fields replaced by line number (1 for the first
// coefficient line) where the table says.
std::string modelOfDegree(int degree,
                          const char *header = "    2025.0            TEST            11/13/2024") {
    // The text has no terminator, so a test can leave it out, add one or add two. The header can
    // be given, with further lines in it if need be, as the last of them gets its LF here.
    std::string model = std::string(header) + "\n";
    for (int n = 1; n <= degree; n++) {
        for (int m = 0; m <= n; m++) {
            char line[96];
            // The usual columns. For order 0 the second and fourth of the values are zero. Degree
            // 2 begins with -29404.5 + 2, thus -29402.5, the number that the replaced lines of the
            // tests show.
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
    // Finds the start of line k by stepping over k - 1 line ends; for k = 1 the loop does not run.
    // The line has to be there and end in an LF, as a search that finds nothing gives npos and the
    // 1 added makes it 0 again.
    size_t start = 0;
    for (int i = 1; i < k; i++) {
        start = model.find('\n', start) + 1;
    }
    size_t end = model.find('\n', start) + 1;
    // The new text gets its LF here, so it is given without one. It may hold an LF inside and so
    // put two lines in place of one. With null the line goes together with its LF, and the lines
    // behind it move up by one.
    return model.substr(0, start) + (with != nullptr ? std::string(with) + "\n" : "") +
           model.substr(end);
}

// Ends the models of the check's tests. What makes it a terminator is the '9' at the very start of
// the line; an indented 9 would be read as a coefficient line.
const std::string terminator = "999999999999999999999999999999999999999999999999\n";

// The other half of the fault table: a check that warns too readily fails here. All line ends, a
// byte order mark, blank lines and numbers spaced loosely have to pass without a word.
TEST(ModelCheck, WellFormedModelsGiveNoWarning) {
    // Two terminator lines in a row. The reading ends with the first, so the second is not taken
    // for a coefficient line of one field.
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
    // The terminator is a single character with no LF, so the check has to be closed off by the
    // end of the input and not by a line end.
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

// Checks one line at a time, without a reader or a conversion, so that a difference points to the
// two functions that take a line apart. The value reader is held to the same verdict along the
// way.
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
    // Spaces, digits, dots and minus signs, the characters of which a good coefficient line is
    // made. The array's closing NUL is not among those drawn.
    const char alphabet[] = "  0123456789.-";
    for (int k = 0; k < 20000; k++) {
        // Begins with two whole numbers, so most lines get past their degree and order and the
        // rest of the line is looked at as numbers.
        std::string line = " 12  7 ";
        // Lengths from 16 to 65: from one block of sixteen to just past 64 characters, with both
        // ends included.
        size_t len = 16 + random() % 50;
        while (line.size() < len) {
            // About one character in 32 is any byte, so a line of 50 has one or two of them, and
            // some have none and stay with the faster reading.
            line += random() % 32 == 0 ? static_cast<char>(random() % 256)
                                       : alphabet[random() % (sizeof alphabet - 1)];
        }
        lines.push_back(line);
    }
    for (const std::string &line : lines) {
        ModelCheck fast;
        ModelCheck byByte;
        // Both checks start alike and see this one line, so all that differs afterwards comes from
        // how it was read.
        checkStart(&fast);
        checkStart(&byByte);
        checkCoefficientLine(&fast, line.data(), line.size(), 2);
        checkCoefficientLineByByte(&byByte, line.data(), line.size(), 2);
        // Compares the whole structs and not just the faults: the place the check expects next has
        // to be the same as well, or the two would part on a later line. It stops at the first
        // line that differs.
        ASSERT_EQ(memcmp(&fast, &byByte, sizeof fast), 0) << "line \"" << line << '"';
        // The reading of a set's values takes the lines in which the check
        // finds six fields, whole numbers first, then numbers.
        double values[coefficientFields];
        // A line of spaces holds no fields at all. It is told apart here so that an absence of
        // faults is not taken for six good numbers.
        bool blank = line.find_first_not_of(' ') == std::string::npos;
        // Three counts decide: six fields, none of the first two that is not whole, and none of
        // the others that is not a number. A degree out of its place is no hindrance, as the
        // values can be read all the same.
        bool sixNumbers = fast.faults[faultFieldCount].count == 0 &&
                          fast.faults[faultNotWhole].count == 0 &&
                          fast.faults[faultNotNumber].count == 0 && !blank;
        // The line goes in with its length and not as a C string, as one of the lines above has a
        // NUL in it that has to count as a bad character.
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

// Reading a set either gives all six values or refuses the set. The grammar is that of the check:
// digits with one dot at the most and digits before it, a '-' in front if need be, and no
// exponent, no plus sign and no tab or line end.
TEST(Coefficients, TheSixNumbersOfASet) {
    struct Row {
        const char *what;
        std::string set;
        bool read;
        // A number may have 127 characters: a 1 and 126 zeros is read as 1e126. With "-0." and 125
        // zeros it has 128 and is refused. So is a number of 401 digits, which is too long as well
        // as beyond what a double holds.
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
        // Filled with a value that none of the rows expects, so the comparison below can tell a
        // field that was written from one left alone.
        double values[coefficientFields] = {-1, -1, -1, -1, -1, -1};
        EXPECT_EQ(readCoefficientValues(row.set.data(), row.set.size(), values), row.read);
        for (int k = 0; k < coefficientFields; k++) {
            // For a refused set the -1 has to be there still, in the fields before the bad one
            // too: the function must not hand out the numbers it had read by then.
            EXPECT_EQ(values[k], row.read ? row.values[k] : -1) << "field " << k + 1;
        }
    }
}

TEST(Pattern, MatchesWithoutRegardToCase) {
    // By the rule of the shell's expansion, and by Windows' rule (as its dir
    // matches), where a '?' takes no '.' and stands for none before a '.'
    // or at the end of the name.
    struct Case {
        const char *pattern;
        const char *name;
        bool matches;
        bool matchesOnWindows;
    } cases[] = {
        {"*.cof", "x.cof", true, true},
        {"*.cof", "X.COF", true, true},
        {"*.cof", "a.b.Cof", true, true},
        {"*.cof", ".cof", true, true},
        {"*.cof", "x.cofx", false, false},
        {"*.cof", "x.co", false, false},
        {"*.cof", "xcof", false, false},
        {"?.cof", "ab.cof", false, false},
        {"?.cof", "a.cof", true, true},
        {"?.cof", ".cof", false, true},
        {"a?c", "aXc", true, true},
        {"a?c", "ac", false, false},
        {"a?c", "a.c", true, false},
        {"*?", "", false, true},
        {"?*?", "ab", true, true},
        {"?.cof", "\xC3\xA9.cof", true, true}, // '?' stands for one character, not one byte
        {"M?ller.cof", "M\xC3\xBCller.cof", true, true},
        {"??.cof", "\xE5\x9C\xB0.cof", false, true},
        {"??.cof", "\xE5\x9C\xB0\xE5\x9B\xB3.cof", true, true},
        {"a*b*c", "aXbYbZc", true, true},
        {"a*b*c", "aXbYbZ", false, false},
        {"*", "", true, true},
        {"", "a", false, false},
        {"WMM?.COF", "WMM.COF", false, true},
        {"WMM?.COF", "wmm1.cof", true, true},
        {"WMM?.COF", "WMM12.COF", false, false},
        {"WMM?.COF", "WMM.X.COF", false, false},
        {"WMM??.COF", "WMM.COF", false, true},
        {"WMM??.COF", "WMM1.COF", false, true},
        {"WMM.CO?", "WMM.CO", false, true},
        {"WMM.CO?", "WMM.COF", true, true},
        {"WMM.CO?", "WMM.COFF", false, false},
        {"*?.cof", "x.y.cof", true, true},
        {"*a?b", "xa.ab", false, false},
        {"*a?", "a.xa", false, true},
        // A '.' before a '*', a '?' or the end matches where a name without
        // one ends; a '*' before a '.' takes no name's last '.'.
        {"*.*", "noext", false, true},
        {"*.*", "a.b", true, true},
        {"*.*", ".cof", true, true},
        {"*.", "noext", false, true},
        {"*.", "a.txt", false, false},
        {"*.", "a.b.c", false, false},
        {"noext.*", "noext", false, true},
        {"noext.*", "NoExt.cof", true, true},
        {"noext.*", "noextra", false, false},
        {"abc.", "abc", false, true},
        {"abc.", "abcd", false, false},
        {"*.?", "ab", false, true},
        {"*.?", "a.b", true, true},
        {"*.?", "a.bc", false, false},
        {"*.c*", "a.cof.txt", true, true},
        {"*.cof", "a.cof.cof", true, true},
        {"a.*.cof", "a.cof", false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(matchesPattern(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
        EXPECT_EQ(matchesWindowsPattern(c.pattern, c.name), c.matchesOnWindows)
            << c.pattern << " " << c.name << " on Windows";
    }
}

// True where paths follow the Windows rules (a backslash parts folders).
bool windowsPaths() {
    // Asks the code under test which rules it was built with. Where a backslash parts folders the
    // last part of "a\b" is "b"; elsewhere the backslash is an ordinary character and the whole
    // text is one name.
    return strcmp(baseName("a\\b"), "b") == 0;
}

// On Windows a colon in a path may name a stream of a file and not a file of its own. The colon
// behind a drive letter is the exception, and just at the front of the path, after a "\\?\" too:
// "C:WMM.COF" is a file, while "1:WMM.COF" and "sub\C:WMM.COF" are streams.
TEST(Paths, StreamNamesOnWindows) {
    struct Case {
        const char *path;
        bool stream; // on Windows; never elsewhere
    } cases[] = {
        {"WMM.COF", false},
        {"C:WMM.COF", false},
        {"C:\\models\\WMM.COF", false},
        {"c:/models/WMM.COF", false},
        {"\\\\?\\C:\\models\\WMM.COF", false},
        {"//?/C:/models/WMM.COF", false},
        {"\\\\server\\share\\WMM.COF", false},
        {"WMM.COF:stream", true},
        {"WMM:x", true},
        {"C:WMM.COF:stream", true},
        {"C:\\models\\WMM.COF:stream:$DATA", true},
        {"\\\\?\\C:\\WMM.COF:x", true},
        {"\\\\?\\UNC\\server\\share\\WMM.COF:x", true},
        {"\\\\server\\share\\WMM.COF:x", true},
        {"1:WMM.COF", true},
        {"sub\\C:WMM.COF", true},
        {":", true},
    };
    for (const Case &c : cases) {
        // Elsewhere a colon is an ordinary character of a file name, so the answer there has to be
        // false for each row.
        EXPECT_EQ(namesFileStream(c.path), c.stream && windowsPaths()) << c.path;
    }
}

TEST(Paths, LongPathsInTheirLongForm) {
    // A full path from 248 characters on (the limit of a folder's path, 12
    // below a file's) goes to the system in its "\\?\" form; a shorter one
    // as it is written, forward slashes and all.
    auto folders = [](const char *start, size_t length) {
        // Makes a path of exactly the given length from folders of one letter. For "C:\" and 6 it
        // gives "C:\a\a".
        std::string path = start;
        while (path.size() < length) {
            // Adds a letter behind a backslash and a backslash behind a letter. The last character
            // is made a letter in any case, so the path does not end in a backslash: for length 7
            // the last folder becomes "aa".
            path += path.size() + 1 == length || path.back() == '\\' ? "a" : "\\";
        }
        return path;
    };
    struct Case {
        std::string path;
        // The long form is "\\?\" and the path with its slashes turned round, since Windows takes
        // such a path as it stands and does not change them. For a path on a server the two
        // leading backslashes are dropped and "\\?\UNC\" put in front. A path that already has the
        // prefix gets no second one.
        std::string name; // on Windows; elsewhere the path as it is
    } cases[] = {
        {folders("C:\\", 247), folders("C:\\", 247)},
        {folders("C:\\", 248), "\\\\?\\" + folders("C:\\", 248)},
        {folders("C:\\", 259), "\\\\?\\" + folders("C:\\", 259)},
        {folders("C:\\", 260), "\\\\?\\" + folders("C:\\", 260)},
        {folders("C:\\", 400), "\\\\?\\" + folders("C:\\", 400)},
        {"C:/short/path.cof", "C:/short/path.cof"},
        {"C:/" + folders("a", 250), "\\\\?\\C:\\" + folders("a", 250)},
        {"\\\\?\\" + folders("C:\\", 247), "\\\\?\\" + folders("C:\\", 247)},
        {"\\\\?\\" + folders("C:\\", 300), "\\\\?\\" + folders("C:\\", 300)},
        {folders("\\\\server\\share\\", 252),
         "\\\\?\\UNC\\" + folders("\\\\server\\share\\", 252).substr(2)},
    };
    for (const Case &c : cases) {
        char name[1024];
        // ASSERT, as the name is not worth comparing when the function says that it did not fit.
        ASSERT_TRUE(systemPathName(c.path.c_str(), name, sizeof name)) << c.path;
        EXPECT_EQ(name, windowsPaths() ? c.name : c.path) << c.path.size() << " characters";
    }
    char small[8];
    // 248 characters cannot fit into eight, with or without the prefix, so the refusal is expected
    // on each system. A name cut short would name another file.
    EXPECT_FALSE(systemPathName(folders("C:\\", 248).c_str(), small, sizeof small));
}

// Names come from the file system or the command line and may hold control characters that a
// terminal would obey. Each such character becomes one '?', a C1 control of two bytes as well; a
// byte that is no part of good UTF-8 gives a '?' of its own. So C2 9B gives one mark and the
// overlong C0 80 two.
TEST(Names, ShownOnATerminal) {
    struct Case {
        const char *name;
        const char *shown;
    } cases[] = {
        {"plain.cof", "plain.cof"},
        {"tab\there\x1f\x7f", "tab?here??"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"\xc2\xa0", "\xc2\xa0"},                  // U+00A0, the first after C1
        {"\xc2\x80\xc2\x9f\xc2\x9b[2J", "???[2J"}, // C1: one '?' each
        {"\xc0\x80 \xc1\xbf", "?? ??"},            // overlong forms
        {"\xe0\x9f\xbf \xf0\x8f\xbf\xbf", "??? ????"},
        {"\xed\xa0\x80", "???"},                  // a surrogate
        {"\xf4\x90\x80\x80 \xf5\x80", "???? ??"}, // past U+10FFFF
        {"\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"}, // U+10FFFF itself
        {"cut \xe2\x82", "cut ??"},               // a sequence the name ends in
        {"\xe2\x82x", "??x"},
        {"\x80\xbf\xff", "???"},
    };
    for (const Case &c : cases) {
        char name[64];
        strcpy(name, c.name);
        // Works in place, which the rule allows: a replacement takes one byte and stands for at
        // least one, so the name can become shorter and not longer.
        showableName(name);
        EXPECT_STREQ(name, c.shown) << c.name;
        // A message's copy follows the same rule, and leaves the name as it was.
        ShownName shown;
        // The name is written again, as showableName has changed it; the test is then of the
        // untouched bytes.
        strcpy(name, c.name);
        EXPECT_STREQ(shownName(name, &shown), c.shown) << c.name;
        EXPECT_STREQ(name, c.name);
    }
    // A name longer than a message shows is cut, a character whole.
    struct Long {
        // Names about as long as the limit, which counts bytes. A character that would pass it is
        // left out whole, so one byte less than the limit and a letter of two bytes gives the
        // first part and "...". A control character counts as the one '?' it becomes, which is why
        // the first of the two LFs in the last row still fits. A name of exactly the limit gets no
        // dots.
        std::string name;
        std::string shown;
    } longOnes[] = {
        {std::string(shownNameMax, 'a'), std::string(shownNameMax, 'a')},
        {std::string(shownNameMax + 1, 'a'), std::string(shownNameMax, 'a') + "..."},
        {std::string(shownNameMax - 1, 'a') + "\xc3\xa9",
         std::string(shownNameMax - 1, 'a') + "..."},
        {"\x1b" + std::string(shownNameMax - 2, 'a') + "\xe2\x82\xac",
         "?" + std::string(shownNameMax - 2, 'a') + "..."},
        {std::string(shownNameMax - 1, 'a') + "\n\n", std::string(shownNameMax - 1, 'a') + "?..."},
    };
    for (const Long &c : longOnes) {
        ShownName shown;
        EXPECT_EQ(shownName(c.name.c_str(), &shown), c.shown) << c.name.size();
    }
}

// The conversion either finishes or stops at the first character it cannot write, and then tells
// why: a character Windows-1252 lacks, or bytes that are no UTF-8. The five places 81, 8D, 8F, 90
// and 9D have no character, so U+0081 and its like are lacking and not copied through.
TEST(Names, InWindows1252) {
    struct Case {
        const char *what;
        std::string text;
        CharsetStatus status;
        // Stops before the fault. With a letter and a mark that do not join, the letter is written
        // and the mark is the fault: "q" and U+0301 give "q" and 301. With a second mark the first
        // has already joined: the result is E9, and again 301 is lacking.
        std::string bytes;         // what is written before the end or the fault
        unsigned long lacking = 0; // the character Windows-1252 lacks, where one is
    } cases[] = {
        {.what = "ASCII, controls included",
         .text = "WMM-2025 \x01\x7f",
         .status = charsetDone,
         .bytes = "WMM-2025 \x01\x7f"},
        {.what = "every character at 0x80 to 0x9F",
         .text =
             "\xe2\x82\xac\xe2\x80\x9a\xc6\x92\xe2\x80\x9e\xe2\x80\xa6\xe2\x80\xa0\xe2\x80\xa1\xcb"
             "\x86"
             "\xe2\x80\xb0\xc5\xa0\xe2\x80\xb9\xc5\x92\xc5\xbd\xe2\x80\x98\xe2\x80\x99\xe2\x80\x9c"
             "\xe2\x80\x9d\xe2\x80\xa2\xe2\x80\x93\xe2\x80\x94\xcb\x9c\xe2\x84\xa2\xc5\xa1\xe2\x80"
             "\xba"
             "\xc5\x93\xc5\xbe\xc5\xb8",
         .status = charsetDone,
         .bytes =
             "\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8a\x8b\x8c\x8e\x91\x92\x93\x94\x95\x96\x97\x98"
             "\x99\x9a\x9b\x9c\x9e\x9f"},
        {.what = "U+00A0 to U+00FF",
         .text = "\xc2\xa0\xc3\x84\xc3\xbf",
         .status = charsetDone,
         .bytes = "\xa0\xc4\xff"},
        {.what = "U+0081, at a place without a character",
         .text = "a\xc2\x81",
         .status = charsetLacking,
         .bytes = "a",
         .lacking = 0x81},
        {.what = "U+008D",
         .text = "\xc2\x8d",
         .status = charsetLacking,
         .bytes = "",
         .lacking = 0x8D},
        {.what = "U+008F",
         .text = "\xc2\x8f",
         .status = charsetLacking,
         .bytes = "",
         .lacking = 0x8F},
        {.what = "U+0090",
         .text = "\xc2\x90",
         .status = charsetLacking,
         .bytes = "",
         .lacking = 0x90},
        {.what = "U+009D",
         .text = "\xc2\x9d",
         .status = charsetLacking,
         .bytes = "",
         .lacking = 0x9D},
        {.what = "U+0080, whose place holds the euro sign",
         .text = "\xc2\x80",
         .status = charsetLacking,
         .bytes = "",
         .lacking = 0x80},
        {.what = "U+0100",
         .text = "\xc4\x80",
         .status = charsetLacking,
         .bytes = "",
         .lacking = 0x100},
        {.what = "Cyrillic",
         .text = "\xd0\x9a\xd0\xb0\xd1\x80\xd1\x82\xd0\xb0",
         .status = charsetLacking,
         .bytes = "",
         .lacking = 0x41A},
        {.what = "Japanese",
         .text = "x\xe8\xa1\xa8\xe7\xa4\xba",
         .status = charsetLacking,
         .bytes = "x",
         .lacking = 0x8868},
        {.what = "Latin-1 bytes", .text = "M\xfcller", .status = charsetNotUtf8, .bytes = "M"},
        {.what = "a sequence cut short", .text = "ab\xc3", .status = charsetNotUtf8, .bytes = "ab"},
        {.what = "nothing", .text = "", .status = charsetDone, .bytes = ""},
        // Decomposed letters, as macOS writes file names: each letter and
        // combining mark that make a letter of Windows-1252 are that letter.
        {.what = "every decomposed letter of Windows-1252",
         .text = "S\xcc\x8c"
                 "Z\xcc\x8c"
                 "s\xcc\x8c"
                 "z\xcc\x8c"
                 "Y\xcc\x88"
                 "A\xcc\x80"
                 "A\xcc\x81"
                 "A\xcc\x82"
                 "A\xcc\x83"
                 "A\xcc\x88"
                 "A\xcc\x8a"
                 "C\xcc\xa7"
                 "E\xcc\x80"
                 "E\xcc\x81"
                 "E\xcc\x82"
                 "E\xcc\x88"
                 "I\xcc\x80"
                 "I\xcc\x81"
                 "I\xcc\x82"
                 "I\xcc\x88"
                 "N\xcc\x83"
                 "O\xcc\x80"
                 "O\xcc\x81"
                 "O\xcc\x82"
                 "O\xcc\x83"
                 "O\xcc\x88"
                 "U\xcc\x80"
                 "U\xcc\x81"
                 "U\xcc\x82"
                 "U\xcc\x88"
                 "Y\xcc\x81"
                 "a\xcc\x80"
                 "a\xcc\x81"
                 "a\xcc\x82"
                 "a\xcc\x83"
                 "a\xcc\x88"
                 "a\xcc\x8a"
                 "c\xcc\xa7"
                 "e\xcc\x80"
                 "e\xcc\x81"
                 "e\xcc\x82"
                 "e\xcc\x88"
                 "i\xcc\x80"
                 "i\xcc\x81"
                 "i\xcc\x82"
                 "i\xcc\x88"
                 "n\xcc\x83"
                 "o\xcc\x80"
                 "o\xcc\x81"
                 "o\xcc\x82"
                 "o\xcc\x83"
                 "o\xcc\x88"
                 "u\xcc\x80"
                 "u\xcc\x81"
                 "u\xcc\x82"
                 "u\xcc\x88"
                 "y\xcc\x81"
                 "y\xcc\x88",
         .status = charsetDone,
         .bytes = "\x8a\x8e\x9a\x9e\x9f\xc0\xc1\xc2\xc3\xc4\xc5\xc7\xc8\xc9\xca\xcb\xcc\xcd\xce\xcf"
                  "\xd1\xd2\xd3\xd4\xd5\xd6\xd9\xda\xdb\xdc\xdd\xe0\xe1\xe2\xe3\xe4\xe5\xe7\xe8\xe9"
                  "\xea\xeb\xec\xed\xee\xef\xf1\xf2\xf3\xf4\xf5\xf6\xf9\xfa\xfb\xfc\xfd\xff"},
        {.what = "a letter, a mark and a letter",
         .text = "Cafe\xcc\x81s",
         .status = charsetDone,
         .bytes = "Caf\xe9s"},
        {.what = "a mark after a letter with no accented form of it",
         .text = "q\xcc\x81",
         .status = charsetLacking,
         .bytes = "q",
         .lacking = 0x301},
        {.what = "a mark after a letter beyond ASCII",
         .text = "\xc3\xa6\xcc\x81",
         .status = charsetLacking,
         .bytes = "\xe6",
         .lacking = 0x301},
        {.what = "a second mark",
         .text = "e\xcc\x81\xcc\x81",
         .status = charsetLacking,
         .bytes = "\xe9",
         .lacking = 0x301},
        {.what = "a mark alone",
         .text = "\xcc\x88",
         .status = charsetLacking,
         .bytes = "",
         .lacking = 0x308},
        {.what = "a mark Windows-1252 has no letter for",
         .text = "a\xcc\x8c",
         .status = charsetLacking,
         .bytes = "a",
         .lacking = 0x30C},
        {.what = "a mark cut short", .text = "e\xcc", .status = charsetNotUtf8, .bytes = "e"},
    };
    for (const Case &c : cases) {
        char out[64];
        // Filled with a letter so that a missing NUL shows: the string made from the buffer below
        // would run on into the 'x' behind the result. The longest row gives 58 bytes, so all fit
        // with their NUL.
        memset(out, 'x', sizeof out);
        // A length no row has, so the test fails if the function leaves it unset on one of its
        // ways out.
        size_t len = 99;
        unsigned long lacking = 0;
        EXPECT_EQ(toWindows1252(c.text.data(), c.text.size(), out, sizeof out, &len, &lacking),
                  c.status)
            << c.what;
        // Set for the one status that has such a character. For the others it has to be left at
        // the 0 given here, bytes that are no UTF-8 included.
        EXPECT_EQ(lacking, c.status == charsetLacking ? c.lacking : 0) << c.what;
        EXPECT_EQ(std::string(out), c.bytes) << c.what;
        EXPECT_EQ(len, c.bytes.size()) << c.what;
    }
    // Cut short where the room ends, its length told all the same.
    char small[4];
    // The text is six characters in seven bytes and the room four. Three characters and the NUL go
    // in, and the length still tells 6, so a caller can see by comparing it with the room that the
    // text was cut.
    size_t len = 0;
    EXPECT_EQ(toWindows1252("\xc3\xa4"
                            "bcdef",
                            7, small, sizeof small, &len),
              charsetDone);
    EXPECT_STREQ(small, "\xe4"
                        "bc");
    EXPECT_EQ(len, 6u);
    // Characters, however many bytes each takes.
    EXPECT_EQ(characterCount("M\xc3\xbcller \xe2\x82\xac\xf0\x9f\x98\x80"), 9u);
    // Bytes that belong to no good character count as one each, so a broken name still gets a
    // length that can be held against a limit.
    EXPECT_EQ(characterCount("\xff\xc3"), 2u);
}

// A folder of the test's own, the current folder while it lives, removed
// with all it holds when it goes.
struct ScratchFolder {
    // Taken before the constructor's body changes the current folder; it is the way back for the
    // destructor.
    std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::path dir = scratchPath(".d");

    // Changes the current folder of the whole program, so the tests can use plain names such as
    // "s.cof" and the database file lands here too. Two of these alive at once would have to go in
    // the reverse order of their making.
    ScratchFolder() {
        std::filesystem::create_directory(dir);
        std::filesystem::current_path(dir);
    }
    // Leaves the folder first: Windows does not remove one that is a program's current folder. The
    // form of remove_all with an error code is used because an exception leaving a destructor
    // would end the program; a folder that could not be removed stays behind.
    ~ScratchFolder() {
        std::filesystem::current_path(before);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    // A copy would remove the same folder a second time and change back at the wrong moment, so
    // there is none.
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;
};

// Files by name and their bytes.
using Files = std::vector<std::pair<std::string, std::string>>;

// Written in binary, as the models hold CRs, Ctrl-Zs and other bytes that have to arrive
// unchanged. The result of fclose is checked too, since a buffered write may fail as late as that.
void writeFiles(const Files &files) {
    for (const auto &f : files) {
        FILE *out = fopen(f.first.c_str(), "wb");
        // Leaves this function and not the test that called it. The failure is noted all the same,
        // and the comparisons that follow then run on a folder that lacks a file.
        ASSERT_NE(out, nullptr) << f.first;
        EXPECT_EQ(fwrite(f.second.data(), 1, f.second.size(), out), f.second.size());
        EXPECT_EQ(fclose(out), 0);
    }
}

// Every file of the current folder and its bytes, in name order.
Files filesHere() {
    Files files;
    // Reads the folder as it is, so a temporary file left behind by a conversion shows up as an
    // entry nobody expects.
    for (const auto &entry : std::filesystem::directory_iterator(".")) {
        std::string name = entry.path().filename().string();
        FILE *in = fopen(name.c_str(), "rb");
        EXPECT_NE(in, nullptr) << name;
        // The EXPECT above does not stop the function, so the stream has to be tested before it is
        // read and closed.
        if (in != nullptr) {
            files.emplace_back(name, readAll(in));
            fclose(in);
        }
    }
    // A directory is listed in no particular order. Sorting makes the list comparable with the
    // expected one, which is sorted in the same way.
    std::sort(files.begin(), files.end());
    return files;
}

// What a stream written by the test holds.
std::string streamText(FILE *stream) {
    // Takes the stream over: it is closed here, so a caller may use it once and no more.
    std::string text = readAll(stream);
    fclose(stream);
    return text;
}

// Goes through the whole conversion of named files: making the names, the refusals, reading,
// writing and the notes kept over a run. What counts is the state of the folder: a refused model
// has to leave an earlier database file byte for byte as it was.
TEST(Conversion, OneModelFileWholeOrNotAtAll) {
    // Each case is one run: its model files named on the command line in
    // turn (or one line typed at the prompt), noted as the front end notes
    // them. Afterwards the folder holds exactly the files of after: an
    // earlier database file a refusal leaves unchanged, no temporary file.
    fixedTime = 1766361600; // 2025-12-22 00:00:00 UTC
    // The creation time is part of the database file. With a fixed clock the expected file can be
    // written down to the last byte.
    readClock = fixedClock;
    // The expected database file: the front built from the model's name and the fixed time, and
    // the record behind it.
    auto database = [](const char *name, const std::string &record) {
        return pdbFront(modelFront(name, handheldTime(fixedTime))) + record;
    };
    const std::string simpleModel = "10.5 M\n 1 0 1.0 2.0 3.0 4.0\n 1 1 1.0 2.0 3.0 4.0\n9\n";
    const std::string simpleRecord = "10.5 M 1 0 1.0 2.0 3.0 4.0  1 1 1.0 2.0 3.0 4.0 9\n";
    const std::string utf16("\xFF\xFE"
                            "2\0"
                            "0\0"
                            "\n\0",
                            8);
    struct Case {
        const char *what;
        Files before;
        // A typed line is one run of one file, so nothing is noted for it. Arguments are noted,
        // and with them come the two refusals that look at other files of the run.
        NamedBy namedBy;
        std::vector<std::string> names;
        std::vector<bool> written; // what each conversion returned
        // All the messages of the run in one text, warnings and errors, in the order of the names.
        // An empty text is checked as well: a conversion without a fault has to be silent.
        std::string err;
        Files after;
    } cases[] = {
        {.what = "a model file written whole",
         .before = {{"s.cof", simpleModel}},
         .namedBy = namedByArgument,
         .names = {"s.cof"},
         .written = {true},
         .err = "",
         .after = {{"s.cof", simpleModel}, {"s.pdb", database("s", simpleRecord)}}},
        {.what = "a name typed at the prompt replaces an earlier database file",
         .before = {{"s.cof", simpleModel}, {"s.pdb", "old"}},
         .namedBy = namedByTypedLine,
         .names = {"s"},
         .written = {true},
         .err = "",
         .after = {{"s.cof", simpleModel}, {"s.pdb", database("s", simpleRecord)}}},
        {.what = "the worked example, with what the handheld would misread of it",
         .before = {{"worked.cof", workedModel()}},
         .namedBy = namedByArgument,
         .names = {"worked.cof"},
         .written = {true},
         .err =
             "Warning: worked.cof line 4: degree 10, order 0 where degree 2, order 0 belongs\n"
             "Warning: worked.cof line 5: the terminator comes after degree 10, order 0; degree 10 "
             "runs to order 10\n",
         .after = {{"worked.cof", workedModel()},
                   {"worked.pdb", database("worked", workedRecord())}}},
        {.what = "a model without a terminator line",
         .before = {{"m.cof", "10.5 M\n 1 0 1.0 2.0 3.0\n"}},
         .namedBy = namedByArgument,
         .names = {"m.cof"},
         .written = {true},
         .err = "Warning: m.cof line 2: the line holds 5 fields, not 6\n"
                "Warning: m.cof has no terminator line\n",
         .after = {{"m.cof", "10.5 M\n 1 0 1.0 2.0 3.0\n"},
                   {"m.pdb", database("m", "10.5 M 1 0 1.0 2.0 3.0 ")}}},
        {.what = "an empty model file beside an earlier database file",
         .before = {{"e.cof", ""}, {"e.pdb", "old"}},
         .namedBy = namedByArgument,
         .names = {"e.cof"},
         .written = {false},
         .err = "Error: e.cof is empty\n",
         .after = {{"e.cof", ""}, {"e.pdb", "old"}}},
        {.what = "a UTF-16 model file beside an earlier database file",
         .before = {{"u.cof", utf16}, {"u.pdb", "old"}},
         .namedBy = namedByArgument,
         .names = {"u.cof"},
         .written = {false},
         .err = "Error: u.cof is UTF-16 text; save it as ANSI or UTF-8 text\n",
         .after = {{"u.cof", utf16}, {"u.pdb", "old"}}},
        {.what = "the database file is the model file",
         .before = {{"WMM.pdb", simpleModel}},
         .namedBy = namedByArgument,
         .names = {"WMM.pdb"},
         .written = {false},
         .err = "Error: the database file WMM.pdb would overwrite the model file\n",
         .after = {{"WMM.pdb", simpleModel}}},
        {.what = "the database file is another model file of the run",
         .before = {{"x.cof", simpleModel}, {"x.pdb", "9\n"}},
         .namedBy = namedByArgument,
         .names = {"x.cof", "x.pdb"},
         .written = {false, false},
         .err = "Error: the database file x.pdb would overwrite the model file x.pdb\n"
                "Error: the database file x.pdb would overwrite the model file\n",
         .after = {{"x.cof", simpleModel}, {"x.pdb", "9\n"}}},
        {.what = "the database file was written before in the run",
         .before = {{"WMM.2025.COF", simpleModel}, {"WMM.2020.COF", workedModel()}},
         .namedBy = namedByArgument,
         .names = {"WMM.2025.COF", "WMM.2020.COF"},
         .written = {true, false},
         .err =
             "Error: WMM.2020.COF would replace WMM.pdb, written from WMM.2025.COF in this run\n",
         .after = {{"WMM.2020.COF", workedModel()},
                   {"WMM.2025.COF", simpleModel},
                   {"WMM.pdb", database("WMM", simpleRecord)}}},
        // Where two refusals apply, the first in their order is said.
        {.what = "a model name too long of a model file not there",
         .before = {},
         .namedBy = namedByArgument,
         .names = {"abcdefghijklmnop.cof"},
         .written = {false},
         .err = "Error: the model name of abcdefghijklmnop.cof is longer than 15 characters\n",
         .after = {}},
        {.what = "a database file written before, of a model file not there",
         .before = {{"WMM.2025.COF", simpleModel}},
         .namedBy = namedByArgument,
         .names = {"WMM.2025.COF", "WMM.2020.COF"},
         .written = {true, false},
         .err =
             "Error: WMM.2020.COF would replace WMM.pdb, written from WMM.2025.COF in this run\n",
         .after = {{"WMM.2025.COF", simpleModel}, {"WMM.pdb", database("WMM", simpleRecord)}}},
        {.what = "an empty model name of a UTF-16 model file",
         .before = {{".cof", utf16}},
         .namedBy = namedByArgument,
         .names = {".cof"},
         .written = {false},
         .err = "Error: the model name of .cof is empty\n",
         .after = {{".cof", utf16}}},
        {.what = "a UTF-16 model file that is its own database file",
         .before = {{"u.pdb", utf16}},
         .namedBy = namedByArgument,
         .names = {"u.pdb"},
         .written = {false},
         .err = "Error: the database file u.pdb would overwrite the model file\n",
         .after = {{"u.pdb", utf16}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so the files of one cannot stand in for those of the next.
        // It is gone at the end of each round.
        ScratchFolder folder;
        writeFiles(c.before);
        std::vector<char *> args;
        for (const std::string &name : c.names) {
            // The list is made like main's argv, whose strings are not const. The pointers lead
            // into the strings of the table, which outlast the run.
            args.push_back(const_cast<char *>(name.c_str()));
        }
        NotedFiles written = {nullptr, 0, 0};
        NotedFiles models = {nullptr, 0, 0};
        // Null for both means that no notes are kept, as for a name typed at the prompt.
        RunNotes notes = {nullptr, nullptr};
        if (c.namedBy == namedByArgument) {
            // All the arguments are noted before the first is converted. Only so can "x.cof" be
            // refused because its database file x.pdb is an argument that comes later; found out
            // afterwards, that model would already be overwritten.
            ASSERT_TRUE(noteModelFiles(args.data(), static_cast<int>(args.size()), &models));
            notes = {&written, &models};
        }
        FILE *err = scratchFile();
        std::vector<bool> got;
        for (const std::string &name : c.names) {
            ModelFiles files;
            // The names made are left in files, which noteWritten needs after a success. One
            // ModelFiles is made anew for each name, so nothing of an earlier one can be taken for
            // it.
            bool placed = convertModelFile(name.c_str(), c.namedBy, &notes, &files, err);
            got.push_back(placed);
            if (placed) {
                // Noted before the next name is converted, so that a second model with the same
                // database file is refused and told which file it was written from: WMM.2025.COF
                // and WMM.2020.COF both make WMM.pdb.
                EXPECT_TRUE(noteWritten(&files, &written));
                // Follows a conversion that returned true, and comes after the noting, so the file
                // is in the list before interruptions are released. A refused conversion needs no
                // such call from here.
                releaseInterruptions();
            }
        }
        // Ends what the two lists hold. It comes after the last conversion, which still looks at
        // them through notes.
        forgetNoted(&written);
        forgetNoted(&models);
        EXPECT_EQ(got, c.written);
        EXPECT_EQ(streamText(err), c.err);
        Files after = c.after;
        // The table lists its files in the order that reads best; the folder's list is sorted by
        // name, so this one has to be too.
        std::sort(after.begin(), after.end());
        EXPECT_EQ(filesHere(), after);
    }
    // Back to the system's clock for the tests that follow.
    readClock = systemClock;
}

// The kinds of warning a conversion's model check and --info's report of
// the database file it wrote say, named alike: the epoch, the header's
// fields, the coefficients (a line's or a set's fault: the places differ,
// and a line that moves the record's fields shows as faults of later
// sets), no coefficient at all, the terminator joined to the header, lost
// to an early one, read with fields before it or not read, missing, the
// record's size.
std::set<std::string> warningKinds(const std::string &warnings) {
    const std::pair<const char *, const char *> kinds[] = {
        {"does not begin with a number", "epoch"},
        {"gives the record", "header fields"},
        {"no coefficient line comes before", "none"},
        {"no coefficient set comes before", "none"},
        {"joins the terminator line", "joined"},
        {"so it ends the record", "early"},
        {"reads all but the last as coefficients", "terminator fields"},
        {"finds no terminator", "terminator unread"},
        {"has no terminator line", "no terminator"},
        {"ends without a terminator line", "no terminator"},
        {"bytes long", "size"},
        {"NUL byte", "NUL"},
    };
    std::set<std::string> found;
    for (size_t at = 0; at < warnings.size();) {
        size_t end = warnings.find('\n', at);
        std::string line = warnings.substr(at, end - at);
        at = end == std::string::npos ? warnings.size() : end + 1;
        const char *kind = "coefficients";
        for (const auto &k : kinds) {
            if (line.find(k.first) != std::string::npos) {
                kind = k.second;
                break;
            }
        }
        found.insert(kind);
    }
    return found;
}

// Every model file among the fixtures and the fuzzer's seeds, and hostile
// ones: the name and the bytes.
Files modelsToHold() {
    const std::string wmm = fixture("WMM2020.COF");
    std::string flat; // the published layout, each line's indentation removed
    for (size_t at = 0; at < wmm.size();) {
        size_t end = wmm.find('\n', at);
        end = end == std::string::npos ? wmm.size() : end + 1;
        std::string line = wmm.substr(at, end - at);
        flat += line.substr(std::min(line.find_first_not_of(' '), line.size()));
        at = end;
    }
    const std::string body = wmm.substr(wmm.find('\n') + 1);
    const std::string set = " 1 0 1 2 3 4\n 1 1 5 6 7 8\n";
    Files models = {
        {"published", wmm},
        {"published, CR LF", withCrLf(wmm)},
        {"published, unindented", flat},
        {"the epoch alone for a header", "2020.0\n" + body},
        {"no number first in the header", "WMM-2020 2020.0 12/10/2019\n" + body},
        {"the header's number runs into the name", "2020.0WMM 12/10/2019\n" + body},
        {"a tab before the header's number", "\t 2020.0 WMM\n" + body},
        {"a terminator right after the header", "2020.0 M\n\n9999\n"},
        {"a terminator right after the epoch alone", "  2020.0  \n9999\n"},
        {"a minus for a header, the terminator after it", "-\n9\n"},
        {"a terminator of two fields right after the header", "2020.0 M\n9 999\n"},
        {"a terminator of two fields", "2020.0 M\n" + set + "99 999\n"},
        {"a terminator whose last field is none", "2020.0 M\n" + set + "999 x\n"},
        {"two fields, spaces, no line end", "2020.0 M\n" + set + "99 999   "},
        {"seven fields, spaces, no line end", "2020.0 M\n" + set + "9 1 2 3 4 5 999   "},
        {"a terminator of spaces, no line end, after five fields", "2020.0 M\n 1 0 1 2 3\n999   "},
        {"a terminator between two degrees, lines after it",
         "2020.0 M\n" + set + "9999\n 2 0 1 2 3 4\n 2 1 1 2 3 4\n 2 2 1 2 3 4\n9999\n"},
        {"seven fields, then five: whole sets", "2020.0 M\n 1 0 1 2 3 4 1\n 1 5 6 7 8\n9999\n"},
        {"no terminator", "2020.0 M\n" + set},
        {"no terminator, a last line of seven fields ending in 9",
         "2020.0 M\n 1 0 1 2 3 4\n 1 1 5 6 7 8 9\n"},
        {"a degree 9 line in the middle, unindented", "2020.0 M\n" + set + "9 0 1 2 3 4\n"},
        {"a record too long",
         [] {
             std::string m = "2020.0 BIG\n";
             for (int n = 1; n <= 70; n++) {
                 for (int k = 0; k <= n; k++) {
                     m += " " + std::to_string(n) + " " + std::to_string(k) +
                          " -29404.5 4652.5 6.7 -25.1\n";
                 }
             }
             return m + "99999\n";
         }()},
        {"worked.cof", workedModel()},
    };
    const std::filesystem::path seeds =
        std::filesystem::path(ORVMODEL_FIXTURES) / "../../fuzz/seeds";
    std::vector<std::filesystem::path> names;
    for (const auto &entry : std::filesystem::directory_iterator(seeds)) {
        names.push_back(entry.path());
    }
    EXPECT_FALSE(names.empty()) << seeds.string();
    std::sort(names.begin(), names.end());
    for (const auto &path : names) {
        FILE *in = fopen(path.string().c_str(), "rb");
        EXPECT_NE(in, nullptr) << path.string();
        if (in != nullptr) {
            models.emplace_back("seed " + path.filename().string(), readAll(in));
            fclose(in);
        }
    }
    return models;
}

TEST(Conversion, WarnsOfWhatInfoFindsInTheRecord) {
    // Each model converted as the program converts it, its database file
    // then reported on by --info: the model check, reading the lines, warns
    // of every kind of fault that --info, reading the record as the handheld
    // does, finds. The check says more by design where the lines are at
    // fault and the record is read right all the same: a line of other than
    // six fields whose fields still make whole sets, coefficient lines lost
    // after a terminator between two degrees (the record does not hold
    // them), a terminator line whose fields before its last make whole sets.
    int converted = 0;
    for (const auto &model : modelsToHold()) {
        SCOPED_TRACE(model.first);
        ScratchFolder folder;
        writeFiles({{"m.cof", model.second}});
        RunNotes notes = {nullptr, nullptr};
        ModelFiles files;
        FILE *convertErr = scratchFile();
        if (!convertModelFile("m.cof", namedByArgument, &notes, &files, convertErr)) {
            fclose(convertErr); // refused: nothing written, nothing to read back
            continue;
        }
        releaseInterruptions();
        converted++;
        const std::string checkSaid = streamText(convertErr);
        FILE *out = scratchFile();
        FILE *infoErr = scratchFile();
        InfoResult info = reportDatabaseFile("m.pdb", false, out, infoErr);
        fclose(out);
        const std::string infoSaid = streamText(infoErr);
        SCOPED_TRACE("the conversion:\n" + checkSaid + "--info:\n" + infoSaid);
        const std::set<std::string> c = warningKinds(checkSaid);
        const std::set<std::string> i = warningKinds(infoSaid);
        auto has = [](const std::set<std::string> &kinds, std::initializer_list<const char *> any) {
            for (const char *k : any) {
                if (kinds.count(k) > 0) {
                    return true;
                }
            }
            return false;
        };
        EXPECT_EQ(info.sound, i.empty());
        EXPECT_TRUE(!c.empty() || i.empty()) << "--info finds a fault the check does not";
        // The epoch, unless the record joins the terminator to it.
        if (!has(c, {"joined"})) {
            EXPECT_EQ(has(c, {"epoch"}), has(i, {"epoch"}));
        }
        EXPECT_EQ(has(c, {"size"}), has(i, {"size"}));
        EXPECT_FALSE(has(i, {"NUL"}));
        EXPECT_TRUE(
            !has(i, {"coefficients"}) ||
            has(c, {"coefficients", "header fields", "terminator fields", "terminator unread"}));
        EXPECT_TRUE(!has(c, {"header fields"}) ||
                    has(i, {"coefficients", "no terminator", "none"}));
        EXPECT_TRUE(!has(c, {"joined"}) || has(i, {"no terminator", "none"}));
        EXPECT_TRUE(!has(i, {"none"}) || has(c, {"none"}));
        // Where the record's fields keep step with the lines, the
        // terminator the handheld finds is the one the check finds.
        if (!has(c, {"coefficients", "header fields"})) {
            EXPECT_TRUE(!has(i, {"no terminator"}) ||
                        has(c, {"no terminator", "terminator unread", "joined"}));
            EXPECT_TRUE(!has(c, {"no terminator", "terminator unread"}) ||
                        has(i, {"no terminator"}));
        }
    }
    EXPECT_GE(converted, 30);
}

TEST(Names, OfATypedLineAndOfAnArgument) {
    enum Where { everywhere, posixOnly, windowsOnly };
    const std::string cutName = repeated("\xc3\xa9", 2100); // cut inside a character
    struct Case {
        const char *what;
        NamedBy namedBy;
        std::string name;
        std::string modelFile; // the names made, where err is empty
        std::string modelName;
        std::string pdbFile;
        std::string err; // the refusal
        Where where;
    } cases[] = {
        {.what = "a typed name without '.'",
         .namedBy = namedByTypedLine,
         .name = "wmm",
         .modelFile = "wmm.cof",
         .modelName = "wmm",
         .pdbFile = "wmm.pdb",
         .err = "",
         .where = everywhere},
        {.what = "a typed name with two dots",
         .namedBy = namedByTypedLine,
         .name = "WMM.2025.COF",
         .modelFile = "WMM.2025.COF",
         .modelName = "WMM",
         .pdbFile = "WMM.pdb",
         .err = "",
         .where = everywhere},
        {.what = "the typed model name reaches up to the first '.', in a folder too",
         .namedBy = namedByTypedLine,
         .name = "v1.2/wmm",
         .modelFile = "v1.2/wmm",
         .modelName = "v1",
         .pdbFile = "v1.pdb",
         .err = "",
         .where = everywhere},
        {.what = "a typed name beginning with '.'",
         .namedBy = namedByTypedLine,
         .name = ".cof",
         .modelFile = ".cof",
         .modelName = "",
         .pdbFile = ".pdb",
         .err = "",
         .where = everywhere},
        {.what = "a typed line with spaces around a model file that lacks them",
         .namedBy = namedByTypedLine,
         .name = "  there ",
         .modelFile = "there.cof",
         .modelName = "there",
         .pdbFile = "there.pdb",
         .err = "",
         .where = everywhere},
        // The handheld shows a space and a '~', the ends of the printable
        // characters, as any other.
        {.what = "a space inside a typed name",
         .namedBy = namedByTypedLine,
         .name = "my model.cof",
         .modelFile = "my model.cof",
         .modelName = "my model",
         .pdbFile = "my model.pdb",
         .err = "",
         .where = everywhere},
        {.what = "a '~' in a name",
         .namedBy = namedByArgument,
         .name = "wmm~2025.cof",
         .modelFile = "wmm~2025.cof",
         .modelName = "wmm~2025",
         .pdbFile = "wmm~2025.pdb",
         .err = "",
         .where = everywhere},
        {.what = "spaces around a model file that is not there stay",
         .namedBy = namedByTypedLine,
         .name = " gone",
         .modelFile = " gone.cof",
         .modelName = " gone",
         .pdbFile = " gone.pdb",
         .err = "",
         .where = everywhere},
        {.what = "a typed line of 20 characters is a path",
         .namedBy = namedByTypedLine,
         .name = "models/v1.2/wmm.2025",
         .modelFile = "models/v1.2/wmm.2025",
         .modelName = "wmm",
         .pdbFile = "models/v1.2/wmm.pdb",
         .err = "",
         .where = everywhere},
        {.what = "an absolute path typed",
         .namedBy = namedByTypedLine,
         .name = "/data/WMM.COF",
         .modelFile = "/data/WMM.COF",
         .modelName = "WMM",
         .pdbFile = "/data/WMM.pdb",
         .err = "",
         .where = posixOnly},
        {.what = "a path quoted as the shell quotes",
         .namedBy = namedByTypedLine,
         .name = "'my models/WMM.COF'",
         .modelFile = "my models/WMM.COF",
         .modelName = "WMM",
         .pdbFile = "my models/WMM.pdb",
         .err = "",
         .where = posixOnly},
        {.what = "a dragged path with a backslash before each character the shell reads",
         .namedBy = namedByTypedLine,
         .name = "/data/it\\'s\\(1\\)\\&\\!\\$\\[x\\].COF ",
         .modelFile = "/data/it's(1)&!$[x].COF",
         .modelName = "it's(1)&!$[x]",
         .pdbFile = "/data/it's(1)&!$[x].pdb",
         .err = "",
         .where = posixOnly},
        {.what = "a short one with backslashes is a path too",
         .namedBy = namedByTypedLine,
         .name = "v1.2/m\\(1\\)",
         .modelFile = "v1.2/m(1).cof",
         .modelName = "m(1)",
         .pdbFile = "v1.2/m(1).pdb",
         .err = "",
         .where = posixOnly},
        {.what = "a backslash before a letter quotes nothing: it is a character of the name",
         .namedBy = namedByTypedLine,
         .name = "sub\\abc",
         .modelFile = "sub\\abc.cof",
         .modelName = "sub\\abc",
         .pdbFile = "sub\\abc.pdb",
         .err = "",
         .where = posixOnly},
        {.what = "a backslash that ends the line quotes nothing",
         .namedBy = namedByTypedLine,
         .name = "v1.2/m\\",
         .modelFile = "v1.2/m\\",
         .modelName = "v1",
         .pdbFile = "v1.pdb",
         .err = "",
         .where = posixOnly},
        {.what = "a '~' without '/' is no home folder",
         .namedBy = namedByTypedLine,
         .name = "~v1.2/W",
         .modelFile = "~v1.2/W",
         .modelName = "~v1",
         .pdbFile = "~v1.pdb",
         .err = "",
         .where = posixOnly},
        {.what = "nor is a quoted '~/'",
         .namedBy = namedByTypedLine,
         .name = "'~/v1.2/W'",
         .modelFile = "~/v1.2/W.cof",
         .modelName = "W",
         .pdbFile = "~/v1.2/W.pdb",
         .err = "",
         .where = posixOnly},
        {.what = "an absolute path typed",
         .namedBy = namedByTypedLine,
         .name = "C:\\data\\WMM.COF",
         .modelFile = "C:\\data\\WMM.COF",
         .modelName = "WMM",
         .pdbFile = "C:\\data\\WMM.pdb",
         .err = "",
         .where = windowsOnly},
        {.what = "a path in double quotes",
         .namedBy = namedByTypedLine,
         .name = "\"my models\\WMM.COF\"",
         .modelFile = "my models\\WMM.COF",
         .modelName = "WMM",
         .pdbFile = "my models\\WMM.pdb",
         .err = "",
         .where = windowsOnly},
        {.what = "a typed name without '.' of 16 characters",
         .namedBy = namedByTypedLine,
         .name = "abcdefghijklmnop",
         .modelFile = "",
         .modelName = "",
         .pdbFile = "",
         .err = "Error: a name without '.' is longer than 15 characters\n",
         .where = everywhere},
        {.what = "a typed model name of 16 characters",
         .namedBy = namedByTypedLine,
         .name = "abcdefghijklmnop.x",
         .modelFile = "",
         .modelName = "",
         .pdbFile = "",
         .err = "Error: the model name is longer than 15 characters\n",
         .where = everywhere},
        {.what = "an argument without '.'",
         .namedBy = namedByArgument,
         .name = "wmm",
         .modelFile = "wmm.cof",
         .modelName = "wmm",
         .pdbFile = "wmm.pdb",
         .err = "",
         .where = everywhere},
        {.what = "an argument in a folder, the database file beside it",
         .namedBy = namedByArgument,
         .name = "v1.2/WMM.2025.COF",
         .modelFile = "v1.2/WMM.2025.COF",
         .modelName = "WMM",
         .pdbFile = "v1.2/WMM.pdb",
         .err = "",
         .where = everywhere},
        {.what = "a folder's '.' does not count",
         .namedBy = namedByArgument,
         .name = "v1.2/wmm",
         .modelFile = "v1.2/wmm.cof",
         .modelName = "wmm",
         .pdbFile = "v1.2/wmm.pdb",
         .err = "",
         .where = everywhere},
        {.what = "an argument beginning with '.'",
         .namedBy = namedByArgument,
         .name = "sub/.cof",
         .modelFile = "sub/.cof",
         .modelName = "",
         .pdbFile = "sub/.pdb",
         .err = "",
         .where = everywhere},
        {.what = "a model name of 15 characters of Windows-1252",
         .namedBy = namedByArgument,
         .name = repeated("\xc3\xa9", 15) + ".cof",
         .modelFile = repeated("\xc3\xa9", 15) + ".cof",
         .modelName = repeated("\xc3\xa9", 15),
         .pdbFile = repeated("\xc3\xa9", 15) + ".pdb",
         .err = "",
         .where = everywhere},
        {.what = "a model name of 16 characters",
         .namedBy = namedByArgument,
         .name = "abcdefghijklmnop.cof",
         .modelFile = "",
         .modelName = "",
         .pdbFile = "",
         .err = "Error: the model name of abcdefghijklmnop.cof is longer than 15 characters\n",
         .where = everywhere},
        {.what = "a model name that is not UTF-8 text",
         .namedBy = namedByArgument,
         .name = "x\xff.cof",
         .modelFile = "",
         .modelName = "",
         .pdbFile = "",
         .err = "Error: the model name x? is not UTF-8 text\n",
         .where = posixOnly},
        {.what = "a last part longer than any path, cut inside a character",
         .namedBy = namedByArgument,
         .name = cutName,
         .modelFile = "",
         .modelName = "",
         .pdbFile = "",
         .err = "Error: the model name of " + repeated("\xc3\xa9", 2048) +
                "... is longer than 15 characters\n",
         .where = everywhere},
        {.what = "a path of 4,076 characters",
         .namedBy = namedByArgument,
         .name = repeated("d/", 2033) + "abcdefgh.c",
         .modelFile = "",
         .modelName = "",
         .pdbFile = "",
         .err = "Error: the path " + repeated("d/", 2033) +
                "abcdefgh.c is longer than 4074 characters\n",
         .where = everywhere},
    };
    ScratchFolder folder;
    writeFiles({{"there.cof", "9\n"}});
    for (const Case &c : cases) {
        if ((c.where == posixOnly && windowsPaths()) ||
            (c.where == windowsOnly && !windowsPaths())) {
            continue;
        }
        SCOPED_TRACE(c.what);
        ModelFiles files;
        FILE *err = scratchFile();
        bool made = c.namedBy == namedByArgument
                        ? namesFromArgument(c.name.c_str(), &files, err)
                        : namesFromTypedLine(c.name.c_str(), c.name.size(), &files, err);
        EXPECT_EQ(streamText(err), c.err);
        ASSERT_EQ(made, c.err.empty());
        if (made) {
            EXPECT_EQ(files.modelFileName, c.modelFile);
            EXPECT_EQ(files.posModelName, c.modelName);
            EXPECT_EQ(files.pdbFileName, c.pdbFile);
        }
    }
}

TEST(Names, MatchesListedAsFarAsTheyFit) {
    if (windowsPaths()) {
        GTEST_SKIP() << "names there match without regard to case: no two do";
    }
    // Every room from none to the whole list: as many whole names as fit
    // with ", ..." after them (or "..." alone, cut to the room), else all.
    ScratchFolder folder;
    const std::vector<std::string> names = {"AB.cof", "Ab.cof", "aB.cof", "ab.cof"};
    Files files;
    for (const std::string &name : names) {
        files.emplace_back(name, "9\n");
    }
    writeFiles(files);
    std::string all = names[0];
    for (size_t i = 1; i < names.size(); i++) {
        all += ", " + names[i];
    }
    for (size_t room = 1; room <= all.size() + 2; room++) {
        SCOPED_TRACE(std::to_string(room) + " bytes");
        std::string expected = all.size() < room ? all : std::string("...").substr(0, room - 1);
        std::string shown;
        for (size_t i = 0; i < names.size() && all.size() >= room; i++) {
            shown += (i > 0 ? ", " : "") + names[i];
            if (shown.size() + 5 < room) {
                expected = shown + ", ...";
            }
        }
        std::vector<char> matches(room + 8, '#');
        OpenStatus opened = openDone;
        FILE *file = openModelFile("AB.COF", &opened, matches.data(), room);
        EXPECT_EQ(file, nullptr);
        EXPECT_EQ(opened, openAmbiguous);
        EXPECT_EQ(std::string(matches.data()), expected);
        EXPECT_EQ(std::string(matches.data() + room, 8), std::string(8, '#')) << "written past";
    }
}

// The value the test's own option --level took: the reading of a value in
// each of its forms is shown on a table with one more row, an option of a
// long and a short name that sets nothing of the program's.
const char *levelTaken;
void takeLevel(Request *, const char *value) {
    // Keeps the pointer and copies nothing. The value lies in the strings of the case being run,
    // so it can be looked at until that round ends; the loop resets it before the next one.
    levelTaken = value;
}

// Arguments are read from left to right, and the first that asks for the help or the version, or
// that is wrong, settles the action. So "-h --bogus" gives the help and "--bogus -h" the error.
// Files and settings met before that point are kept, those behind it are not: with "-V -h -x"
// neither the help nor the error comes up.
TEST(CommandLine, ReadByTheTable) {
    // A copy of the program's own rows with one more, so that its options keep working beside the
    // test's; the case of "--level 1 --info=x" needs both.
    std::vector<Option> withLevel(programOptions, programOptions + programOptionCount);
    // The row has the long name, the short name, whether a value follows, and the function that
    // takes it. The action and the files come out as with the program's own options.
    withLevel.push_back({"--level", "-l", true, takeLevel});
#ifdef _WIN32
    // Settled when the test is built, for the row of "/?", which is the help on Windows and a path
    // elsewhere.
    const bool windows = true;
#else
    const bool windows = false;
#endif
    enum Table { program, levelTable };
    struct Case {
        const char *what;
        Table table;
        std::vector<std::string> args; // after the program's name
        Action action;
        // An unknown option is named as it was written, with its value: "--bogus=1". A known one
        // with a value too many is named without it: "--info=x.pdb" gives "--info".
        const char *badOption; // nullptr: none
        bool info;
        std::vector<std::string> files;
        // The last value taken, if the option came more than once: "-l -h --level -- a" leaves
        // "--". It also shows that a value is the next argument whatever it looks like, so the -h
        // is not the help there. An empty value is a value and differs from none.
        const char *level; // the value --level (--field) took; nullptr: none
    } cases[] = {
        {.what = "nothing: the dialogue",
         .table = program,
         .args = {},
         .action = actionConvert,
         .badOption = nullptr,
         .info = false,
         .files = {},
         .level = nullptr},
        {.what = "files",
         .table = program,
         .args = {"a.cof", "b"},
         .action = actionConvert,
         .badOption = nullptr,
         .info = false,
         .files = {"a.cof", "b"},
         .level = nullptr},
        {.what = "--info",
         .table = program,
         .args = {"--info", "x.pdb"},
         .action = actionConvert,
         .badOption = nullptr,
         .info = true,
         .files = {"x.pdb"},
         .level = nullptr},
        {.what = "-i after a file",
         .table = program,
         .args = {"x", "-i", "y"},
         .action = actionConvert,
         .badOption = nullptr,
         .info = true,
         .files = {"x", "y"},
         .level = nullptr},
        {.what = "-- makes every later argument a file",
         .table = program,
         .args = {"a", "--", "-i", "--help", "-", "--"},
         .action = actionConvert,
         .badOption = nullptr,
         .info = false,
         .files = {"a", "-i", "--help", "-", "--"},
         .level = nullptr},
        {.what = "--help",
         .table = program,
         .args = {"a.cof", "--help"},
         .action = actionHelp,
         .badOption = nullptr,
         .info = false,
         .files = {"a.cof"},
         .level = nullptr},
        {.what = "-h",
         .table = program,
         .args = {"-h"},
         .action = actionHelp,
         .badOption = nullptr,
         .info = false,
         .files = {},
         .level = nullptr},
        {.what = "--version",
         .table = program,
         .args = {"--version"},
         .action = actionVersion,
         .badOption = nullptr,
         .info = false,
         .files = {},
         .level = nullptr},
        {.what = "-V",
         .table = program,
         .args = {"-i", "-V"},
         .action = actionVersion,
         .badOption = nullptr,
         .info = true,
         .files = {},
         .level = nullptr},
        {.what = "/?: the help on Windows, a file elsewhere",
         .table = program,
         .args = {"/?"},
         .action = windows ? actionHelp : actionConvert,
         .badOption = nullptr,
         .info = false,
         .files = windows ? std::vector<std::string>{} : std::vector<std::string>{"/?"},
         .level = nullptr},
        {.what = "the help decides before an unknown option",
         .table = program,
         .args = {"-h", "--bogus"},
         .action = actionHelp,
         .badOption = nullptr,
         .info = false,
         .files = {},
         .level = nullptr},
        {.what = "an unknown option decides before the help",
         .table = program,
         .args = {"--bogus", "-h"},
         .action = actionUnknownOption,
         .badOption = "--bogus",
         .info = false,
         .files = {},
         .level = nullptr},
        {.what = "the version decides before the help",
         .table = program,
         .args = {"-V", "-h", "-x"},
         .action = actionVersion,
         .badOption = nullptr,
         .info = false,
         .files = {},
         .level = nullptr},
        {.what = "-x",
         .table = program,
         .args = {"a", "-x"},
         .action = actionUnknownOption,
         .badOption = "-x",
         .info = false,
         .files = {"a"},
         .level = nullptr},
        {.what = "a lone -",
         .table = program,
         .args = {"-"},
         .action = actionUnknownOption,
         .badOption = "-",
         .info = false,
         .files = {},
         .level = nullptr},
        {.what = "a long name is not shortened",
         .table = program,
         .args = {"--inf"},
         .action = actionUnknownOption,
         .badOption = "--inf",
         .info = false,
         .files = {},
         .level = nullptr},
        {.what = "nor written in capitals",
         .table = program,
         .args = {"--Info"},
         .action = actionUnknownOption,
         .badOption = "--Info",
         .info = false,
         .files = {},
         .level = nullptr},
        {.what = "short options are not joined",
         .table = program,
         .args = {"-iV"},
         .action = actionUnknownOption,
         .badOption = "-iV",
         .info = false,
         .files = {},
         .level = nullptr},
        {.what = "an unknown option with a value, as written",
         .table = program,
         .args = {"--bogus=1"},
         .action = actionUnknownOption,
         .badOption = "--bogus=1",
         .info = false,
         .files = {},
         .level = nullptr},
        {.what = "a value for --info",
         .table = program,
         .args = {"--info=x.pdb"},
         .action = actionExtraValue,
         .badOption = "--info",
         .info = false,
         .files = {},
         .level = nullptr},
        {.what = "an empty value for --help",
         .table = program,
         .args = {"--help="},
         .action = actionExtraValue,
         .badOption = "--help",
         .info = false,
         .files = {},
         .level = nullptr},
        {.what = "--field and --date take values",
         .table = program,
         .args = {"--field", "43.5N,93.25W", "--date=2027.5", "a.cof"},
         .action = actionConvert,
         .badOption = nullptr,
         .info = false,
         .files = {"a.cof"},
         .level = "43.5N,93.25W"},
        {.what = "-F-: the places from standard input",
         .table = program,
         .args = {"-F-", "a"},
         .action = actionConvert,
         .badOption = nullptr,
         .info = false,
         .files = {"a"},
         .level = "-"},
        {.what = "-F takes the next argument, a lone - too",
         .table = program,
         .args = {"-F", "-", "a"},
         .action = actionConvert,
         .badOption = nullptr,
         .info = false,
         .files = {"a"},
         .level = "-"},
        {.what = "--field without its value",
         .table = program,
         .args = {"a", "--field"},
         .action = actionMissingValue,
         .badOption = "--field",
         .info = false,
         .files = {"a"},
         .level = nullptr},
        {.what = "--name=VALUE",
         .table = levelTable,
         .args = {"--level=3", "a"},
         .action = actionConvert,
         .badOption = nullptr,
         .info = false,
         .files = {"a"},
         .level = "3"},
        {.what = "--name VALUE",
         .table = levelTable,
         .args = {"a", "--level", "3"},
         .action = actionConvert,
         .badOption = nullptr,
         .info = false,
         .files = {"a"},
         .level = "3"},
        {.what = "-n VALUE",
         .table = levelTable,
         .args = {"-l", "3", "a"},
         .action = actionConvert,
         .badOption = nullptr,
         .info = false,
         .files = {"a"},
         .level = "3"},
        {.what = "-nVALUE",
         .table = levelTable,
         .args = {"-l3"},
         .action = actionConvert,
         .badOption = nullptr,
         .info = false,
         .files = {},
         .level = "3"},
        {.what = "a value holding '='",
         .table = levelTable,
         .args = {"--level=a=b"},
         .action = actionConvert,
         .badOption = nullptr,
         .info = false,
         .files = {},
         .level = "a=b"},
        {.what = "an empty value",
         .table = levelTable,
         .args = {"--level="},
         .action = actionConvert,
         .badOption = nullptr,
         .info = false,
         .files = {},
         .level = ""},
        {.what = "the next argument is the value, whatever it is",
         .table = levelTable,
         .args = {"-l", "-h", "--level", "--", "a"},
         .action = actionConvert,
         .badOption = nullptr,
         .info = false,
         .files = {"a"},
         .level = "--"},
        {.what = "a missing value",
         .table = levelTable,
         .args = {"a", "--level"},
         .action = actionMissingValue,
         .badOption = "--level",
         .info = false,
         .files = {"a"},
         .level = nullptr},
        {.what = "a missing value for -l",
         .table = levelTable,
         .args = {"-l"},
         .action = actionMissingValue,
         .badOption = "-l",
         .info = false,
         .files = {},
         .level = nullptr},
        {.what = "the help decides before a missing value",
         .table = levelTable,
         .args = {"--help", "--level"},
         .action = actionHelp,
         .badOption = nullptr,
         .info = false,
         .files = {},
         .level = nullptr},
        {.what = "an extra value after a value",
         .table = levelTable,
         .args = {"--level", "1", "--info=x"},
         .action = actionExtraValue,
         .badOption = "--info",
         .info = false,
         .files = {},
         .level = "1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A copy of the arguments that can be written to, with the program's name in front, as
        // main would get it.
        std::vector<std::string> args = {"orvmodel"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::vector<char *> argv;
        for (std::string &arg : args) {
            // Points into the strings of args, which must not grow or change from here on. The
            // loop takes references: a copy of each string would be gone by the next step.
            argv.push_back(arg.data());
        }
        // Closes the list like main's argv. It is not counted in the number handed over, which is
        // the size of args.
        argv.push_back(nullptr);
        // The value of the case before points into strings that no longer exist, and a case
        // without the option has to find null here.
        levelTaken = nullptr;
        Request request;
        // A number no case expects. It shows that the reading sets the count itself, for an empty
        // command line too.
        request.fileCount = 99;
        if (c.table == program) {
            readCommandLine(static_cast<int>(args.size()), argv.data(), programOptions,
                            programOptionCount, &request);
        } else {
            readCommandLine(static_cast<int>(args.size()), argv.data(), withLevel.data(),
                            withLevel.size(), &request);
        }
        EXPECT_EQ(request.action, c.action);
        // EXPECT_STREQ takes null as equal to null alone, so a case without a bad option fails if
        // any text is given, an empty one included.
        EXPECT_STREQ(request.badOption, c.badOption);
        EXPECT_EQ(request.info, c.info);
        // The program's own option with a value: the place --field took.
        EXPECT_STREQ(c.table == program ? request.field : levelTaken, c.level);
        // The files are not copied to a list of their own: they are moved to the front of argv,
        // behind the program's name. "x -i y" leaves x and y at places 1 and 2 with a count of 2.
        // It is asserted, as the next comparison reads that many entries from there.
        ASSERT_EQ(request.files, argv.data() + 1);
        EXPECT_EQ(std::vector<std::string>(request.files, request.files + request.fileCount),
                  c.files);
    }
}

// The window waits when the program is alone in its console and its input comes from that console.
// Then the window would close with the program and the messages with it. With a second process the
// console outlives the program, and with redirected input there is no key to wait for. A count of
// 0 means no console, whatever the second value says.
TEST(ConsoleWindow, WaitsOnlyInAConsoleOfItsOwn) {
    struct Case {
        unsigned long processCount;
        bool inputIsConsole;
        bool waits;
    } cases[] = {
        {1, true, true},   // started from Explorer
        {2, true, false},  // started from a command prompt, which shares the console
        {1, false, false}, // its own console, but input redirected
        {0, false, false}, // no console at all
        {0, true, false},
    };
    for (const Case &c : cases) {
        // The function gets both facts as arguments and asks the system for nothing, so the rule
        // can be tested on each platform and without a console.
        EXPECT_EQ(consoleWindowIsOwn(c.processCount, c.inputIsConsole), c.waits)
            << c.processCount << " processes, input is console: " << c.inputIsConsole;
    }
}

TEST(Clock, CivilDateOfEveryDayAcrossEras) {
    // Days named by their dates, then every day of a thousand years either
    // side of 1970 against a calendar kept a day at a time: the eras of 400
    // years the computation counts in, their last days (a leap day each,
    // 2000-02-29, 1600-02-29, 0000-02-29) and the days before the year 1.
    struct Case {
        long long days;
        long long year;
        int month;
        int day;
    } cases[] = {
        {.days = 0, .year = 1970, .month = 1, .day = 1},
        {.days = -1, .year = 1969, .month = 12, .day = 31},
        {.days = 11016, .year = 2000, .month = 2, .day = 29},
        {.days = 11017, .year = 2000, .month = 3, .day = 1},
        {.days = -25508, .year = 1900, .month = 3, .day = 1},
        {.days = -135081, .year = 1600, .month = 2, .day = 29},
        {.days = -719468, .year = 0, .month = 3, .day = 1},
        {.days = -719469, .year = 0, .month = 2, .day = 29},
        {.days = -719529, .year = -1, .month = 12, .day = 31},
        {.days = 47541, .year = 2100, .month = 3, .day = 1},
    };
    for (const Case &c : cases) {
        long long year = 0;
        int month = 0;
        int day = 0;
        civilDate(c.days, &year, &month, &day);
        EXPECT_EQ(std::vector<long long>({year, month, day}),
                  std::vector<long long>({c.year, c.month, c.day}))
            << c.days << " days";
    }
    auto monthLength = [](long long y, int m) {
        static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
        return m == 2 && leap ? 29 : lengths[m - 1];
    };
    const long long span = 1000 * 366;
    for (int step : {1, -1}) {
        long long y = 1970;
        int m = 1;
        int d = 1;
        for (long long days = 0; days * step <= span; days += step) {
            long long year = 0;
            int month = 0;
            int day = 0;
            civilDate(days, &year, &month, &day);
            if (year != y || month != m || day != d) {
                ADD_FAILURE() << days << " days: " << year << "-" << month << "-" << day << ", not "
                              << y << "-" << m << "-" << d;
                break;
            }
            if (step > 0 && ++d > monthLength(y, m)) {
                d = 1;
                m = m == 12 ? 1 : m + 1;
                y += m == 1 ? 1 : 0;
            } else if (step < 0 && --d == 0) {
                m = m == 1 ? 12 : m - 1;
                y -= m == 12 ? 1 : 0;
                d = monthLength(y, m);
            }
        }
    }
}

} // namespace
