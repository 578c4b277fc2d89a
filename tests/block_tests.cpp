// Unit tests of the block reading: the squeeze of runs of spaces, the
// classes and marks of a block in every form against their definitions,
// and the form chosen by the processor's features.
#include "block/block.h"
#include "unit_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// What squeezing must give: each run of spaces as one space.
std::string squeezedPlainly(const std::string &text) {
    std::string out;
    for (char c : text) {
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
    std::vector<char> to(text.size() + 16, '#');
    size_t n = squeeze(text.data(), text.size(), to.data());
    EXPECT_EQ(std::string(to.data(), n), expected) << "text \"" << text << '"';
    EXPECT_EQ(std::string(to.begin() + static_cast<long>(text.size()), to.end()),
              std::string(16, '#'));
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
    std::mt19937 random(17);
    std::vector<std::string> all = texts;
    for (size_t len = 0; len < 80; len++) {
        for (int k = 0; k < 20; k++) {
            std::string text;
            for (size_t i = 0; i < len; i++) {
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

// The classes and marks of the len characters at text, as block/block.h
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

} // namespace
