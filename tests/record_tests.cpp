// Unit tests of the record: the line compaction and the conversion of
// model files, by the block reading in every form and by the reading of
// a line at a time.
#include "crlf.h"
#include "pdb.h"
#include "record.h"
#include "unit_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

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
        char buff[lineCapacity + 1];
        strcpy(buff, c.line);
        removeSpaces(buff);
        EXPECT_STREQ(buff, c.compacted) << "line \"" << c.line << '"';
    }
}

Converted runConvert(const std::string &model, size_t chunk) {
    Converted c = convertEveryWay(model, chunk);
    EXPECT_EQ(c.encoding, textPlain);
    return c;
}

struct ConvertCase {
    const char *what;
    std::string model;
    std::string record;
    bool terminated;
    unsigned long long lines; // lines read
};

const std::vector<ConvertCase> &wellFormedCases() {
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

TEST(Convert, WellFormedAndOddLines) {
    // Small chunks put CRs, Ctrl-Zs and line ends on the edges of a read.
    for (size_t chunk : {textBufferSize, size_t(1), size_t(2), size_t(7)}) {
        for (const ConvertCase &c : wellFormedCases()) {
            SCOPED_TRACE(std::string(c.what) + ", chunk " + std::to_string(chunk));
            Converted got = runConvert(c.model, chunk);
            EXPECT_EQ(got.result.status, convertDone);
            EXPECT_EQ(got.record, c.record);
            EXPECT_EQ(got.result.recordSize, c.record.size());
            EXPECT_EQ(got.result.terminated, c.terminated);
            EXPECT_EQ(got.result.line, c.lines);
        }
    }
}

TEST(Convert, RefusedModelFiles) {
    struct Case {
        const char *what;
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
            Converted got = runConvert(c.model, chunk);
            EXPECT_EQ(got.result.status, c.status);
            EXPECT_EQ(got.result.line, c.line);
        }
    }
}

TEST(Convert, LinesEndingInCr) {
    // A model file whose first read holds CRs and no LF: each CR ends a
    // line, a CR LF too, for the whole file. Each case runs at the full
    // block and with the first read ending at each byte from just past its
    // first CR to just before its first LF, so that a CR LF is split
    // across two reads.
    const std::string longLines = repeated("  1  0  -29404.5  0.0  6.7  0.0\r", 2200);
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
        size_t lf = c.model.find('\n');
        if (lf == std::string::npos || lf >= textBufferSize) {
            chunks.push_back(textBufferSize);
        }
        size_t last = lf < c.model.size() ? lf : c.model.size();
        for (size_t chunk = c.model.find('\r') + 2; chunk <= last && chunk < 64; chunk++) {
            chunks.push_back(chunk < 4 ? 4 : chunk);
        }
        for (size_t chunk : chunks) {
            SCOPED_TRACE(std::string(c.what) + ", chunk " + std::to_string(chunk));
            Converted got = runConvert(c.model, chunk);
            EXPECT_EQ(got.result.status, c.status);
            EXPECT_EQ(got.result.line, c.lines);
            if (c.status == convertDone) {
                EXPECT_EQ(got.record, c.record);
                EXPECT_EQ(got.result.terminated, c.terminated);
            }
        }
    }
}

TEST(Convert, BlockReadingAtEveryBlockSize) {
    // Short model files read in blocks of every size from one byte to the
    // whole file, so that a block's edge falls at every position: inside a
    // line, a run of spaces, an indentation, a CR LF, before a terminator.
    // convertEveryWay compares every form of the block reading with the
    // reading of a line at a time.
    const std::string model = "    2025.0            TEST            11/13/2024\n"
                              "  1  0  -29404.5       0.0        6.7        0.0\n"
                              "  1  1   -1450.7    4652.9        7.7      -25.1\n";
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
        for (size_t chunk = 1; chunk <= m.size() + 1; chunk++) {
            SCOPED_TRACE("model \"" + m + "\", chunk " + std::to_string(chunk));
            convertEveryWay(m, chunk);
        }
    }
}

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
        int n = 1;
        int order = 0;
        // A line that begins with '9' would be the terminator.
        auto add = [&m](std::string line) { m += (line[0] == '9' ? " " + line.substr(1) : line); };
        while (m.size() < 40000) {
            char line[96];
            unsigned kind = random() % 8;
            if (kind < 4) {
                // In the order of degrees and orders, or at random.
                int degree = kind == 0 ? int(random() % 120) : n;
                int at = kind == 0 ? int(random() % 130) - 5 : order;
                snprintf(line, sizeof line, "%*d%*d%12.1f%11.1f%11.1f%11.1f\n",
                         int(1 + random() % 4), degree, int(1 + random() % 4), at,
                         double(random() % 600000) / 10 - 30000, double(random() % 2000) / 10,
                         -double(random() % 999) / 10, double(random() % 100) / 10);
                add(line);
                order = order < n ? order + 1 : 0;
                n = order == 0 ? n + 1 : n;
            } else if (kind < 6) {
                // Six fields or so, of digits with dots and signs here and
                // there, in runs of spaces of any length.
                std::string text(random() % 30, ' ');
                for (unsigned field = 0, fields = 5 + random() % 3; field < fields; field++) {
                    for (unsigned k = 0, len = 1 + random() % 9; k < len; k++) {
                        unsigned r = random() % 64;
                        text += r == 0  ? static_cast<char>(32 + random() % 224)
                                : r < 4 ? '.'
                                : r < 7 ? '-'
                                        : static_cast<char>('0' + random() % 10);
                    }
                    text += std::string(1 + random() % (field % 2 ? 12 : 3), ' ');
                }
                add(text.substr(0, lineCapacity - 1) + "\n");
            } else if (kind < 7) {
                std::string text(1 + random() % 70, ' ');
                size_t len = text.size() + random() % (84 - text.size());
                while (text.size() < len) {
                    text += random() % 64 == 0 ? static_cast<char>(32 + random() % 224)
                                               : alphabet[random() % (sizeof alphabet - 1)];
                }
                add(text + "\n");
            } else {
                add(std::string(random() % 80, ' ') + "\n");
            }
        }
        m += std::string(48, '9') + "\n";
        for (size_t chunk : {textBufferSize, size_t(4093), size_t(511)}) {
            SCOPED_TRACE("model " + std::to_string(model) + ", chunk " + std::to_string(chunk));
            convertEveryWay(m, chunk);
            convertEveryWay(withCrLf(m), chunk);
        }
    }
}

TEST(Convert, BytesOfTextModeAnywhereInABlock) {
    // A NUL, a Ctrl-Z or a CR at many places of a block of a few KB, far
    // from its ends too, where the reader's vector forms look at sixty-four
    // characters a step: every form against the reading of a line at a time.
    std::string clean = "    2025.0            TEST            11/13/2024\n";
    for (int i = 0; i < 60; i++) {
        char line[96];
        snprintf(line, sizeof line, "%3d%3d%12.1f%11.1f%11.1f%11.1f\n", 1 + i / 8, i % 8,
                 -29404.5 + i, 4500.25 - i, 6.5, -0.5);
        clean += line;
    }
    clean += std::string(48, '9') + "\n";
    for (char byte : {'\0', '\x1A', '\r'}) {
        for (size_t at = 100; at < clean.size(); at += at % 64 == 63 ? 1 : 29) {
            SCOPED_TRACE("byte " + std::to_string(int(byte)) + " at " + std::to_string(at));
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
        EXPECT_EQ(textByteOrderMark(text.get()), textPlain);
        text->stream = bad;
        ModelCheck check;
        checkStart(&check);
        ConvertResult result = convert(text.get(), out, &check);
        EXPECT_EQ(result.status, convertReadError);
        EXPECT_EQ(result.line, c.line);
        EXPECT_FALSE(result.terminated);
        fclose(in);
        fclose(bad);
        fclose(out);
    }
}

TEST(Convert, WriteFailuresAreReported) {
    FILE *full = fopen("/dev/full", "wb");
    if (full == nullptr) {
        GTEST_SKIP() << "no /dev/full here";
    }
    setvbuf(full, nullptr, _IONBF, 0); // every write reaches the device
    EXPECT_FALSE(writeHeader(full, "abc", 12, "data", "OrVd"));
    FILE *in = fileWith(workedModel());
    std::unique_ptr<TextFile> text = newReader(in, textBufferSize);
    EXPECT_EQ(convert(text.get(), full).status, convertWriteError);
    fclose(in);
    fclose(full);
}

} // namespace
