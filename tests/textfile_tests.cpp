// Unit tests of the text reader: the end of a stream, reads after it, the
// byte order marks, and the marks of a stream read as it comes.
#include "charset.h"
#include "textfile.h"
#include "unit_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks the lines, encoding and end state that the text reader gives for byte strings whose right
// answers are known beforehand. fileWith puts the bytes in a scratch stream, newReader attaches a
// fresh TextFile to it with a chosen chunk, and what is read back is compared with the case. The
// chunk sets where one read of the stream stops and the next begins, so line ends, marks and
// characters can be cut on purpose. Where a mark is looked at, by textByteOrderMark or
// textStreamMark, that comes before the first line is read, since it shapes the lines that follow.
TEST(TextFile, EndIndicatorHasTheStandardMeaning) {
    char buff[16];
    FILE *in = fileWith("ab\ncd");
    // At this chunk the five bytes can come in with one read of the stream, so the end indicator
    // has to follow the lines delivered, not how far the stream has been read.
    std::unique_ptr<TextFile> text = newReader(in, textBufferSize);
    EXPECT_EQ(textReadLine(text.get(), buff, sizeof buff), 3u);
    EXPECT_FALSE(textEof(text.get())); // a line ending in LF leaves it clear
    EXPECT_EQ(textReadLine(text.get(), buff, sizeof buff), 2u);
    EXPECT_STREQ(buff, "cd");
    EXPECT_TRUE(textEof(text.get())); // set by the read that delivered the last line
    // Asking again after the end gives length 0, and the error indicator stays clear: running out
    // of text is not a failure.
    EXPECT_EQ(textReadLine(text.get(), buff, sizeof buff), 0u);
    EXPECT_FALSE(textError(text.get()));
    // The test owns the stream and closes it; the scratch file itself stays until scratchFiles is
    // destroyed at the program's end. The reader still refers to the closed stream, so nothing may
    // be read through it until it is replaced below.
    fclose(in);

    in = fileWith("abcdef\n");
    text = newReader(in, 3);
    // A size of 4 leaves room for three bytes and the closing NUL, so "abcdef\n" is cut after
    // "abc" and the rest waits for the next call.
    EXPECT_EQ(textReadLine(text.get(), buff, 4), 3u); // bounded like fgets
    EXPECT_STREQ(buff, "abc");
    // The four bytes left do not fit in one chunk of 3, so this line has to be joined from two
    // reads of the stream, "def" and then "\n".
    EXPECT_EQ(textReadLine(text.get(), buff, sizeof buff), 4u);
    EXPECT_STREQ(buff, "def\n");
    EXPECT_FALSE(textEof(text.get()));
    fclose(in);
}

TEST(TextFile, ReadsAfterTheEndFindNothing) {
    // The lines each reading delivers, then nothing however often it is
    // asked again: no byte left in the buffer from an earlier read, or after
    // a Ctrl-Z, is taken for data. A model file (its byte order mark looked
    // at first) has the line ends its first block chooses; a stream read as
    // the line typed is keeps its CRs dropped.
    struct Case {
        const char *what;
        std::string bytes;
        // Bytes asked of the stream at a time, which also settles what the first block shows. With
        // 4, "ab\rcd\r\nef\r" begins with the block "ab\rc", whose CR has a byte after it and no
        // LF, so CRs end lines. "abcdef\rgh\r" begins with "abcd", which shows no CR, so the later
        // ones are dropped and one line "abcdefgh" results.
        size_t chunk;
        // The lines as delivered: a CR or CR LF that ends a line shows here as a single "\n", and
        // a last line without a line end has none added.
        std::vector<std::string> lines;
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
        // Both ways of reading must give the same lines, so each case runs twice, with a new
        // stream and reader, as the first run leaves its own at the end.
        for (bool copied : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (copied ? ", textReadLine" : ", textNextLine"));
            FILE *in = fileWith(c.bytes);
            std::unique_ptr<TextFile> text = newReader(in, c.chunk);
            // Looking at the mark is what turns on the choice of line ends, so it must come before
            // the first read. The bytes "ab\rcd\r" give "ab\n" and "cd\n" after this call, but the
            // single line "abcd" without it.
            if (c.modelFile) {
                EXPECT_NE(textByteOrderMark(text.get()), textUtf16);
            }
            char buff[16];
            std::vector<std::string> lines;
            // The count is fixed instead of stopping at the first empty read, so that reads past
            // the end are tried too. The longest case has four lines, which leaves at least four
            // reads that must find nothing; a stray byte from one of them would add a line and
            // fail the comparison.
            for (int read = 0; read < 8; read++) {
                size_t len = 0;
                const char *line = buff;
                if (copied) {
                    len = textReadLine(text.get(), buff, sizeof buff);
                } else {
                    // The line is taken from the returned pointer, which need not be buff, and its
                    // length comes back through len.
                    line = textNextLine(text.get(), buff, sizeof buff, &len);
                }
                if (len > 0) {
                    // Built from pointer and length because a line may hold a NUL: "a\0\n" is
                    // three bytes, and a plain C string would stop after the "a".
                    lines.push_back(std::string(line, len));
                }
            }
            EXPECT_EQ(lines, c.lines);
            // True even for cases whose last line ends in LF, because the extra reads have met the
            // end by now. Directly after such a line it would still be clear.
            EXPECT_TRUE(textEof(text.get()));
            EXPECT_FALSE(textError(text.get()));
            fclose(in);
        }
    }
}

TEST(TextFile, ByteOrderMarks) {
    struct Case {
        const char *what;
        // Literals are split after a hex escape when a hex digit follows, since "\xBF10" would be
        // taken as one long escape. Those holding a NUL are given with their byte count, without
        // which the string would stop at the first NUL; the count must be changed along with the
        // bytes.
        std::string bytes;
        TextEncoding encoding;
        std::string firstLine; // as read after the mark was looked at
        // The end indicator after one read only: set for "ab" without an LF and for a mark with
        // nothing behind it, clear once an LF has ended the line.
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
    // Chunks of 1 and 2 spread a mark over several reads. Four bytes are needed to tell some marks
    // apart: FF FE 00 00 is UTF-32, while FF FE 00 01 is a UTF-16 mark and the character U+0100.
    // The casts give the list a single element type.
    for (size_t chunk : {textBufferSize, size_t(1), size_t(2)}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", chunk " + std::to_string(chunk));
            FILE *in = fileWith(c.bytes);
            std::unique_ptr<TextFile> text = newReader(in, chunk);
            EXPECT_EQ(textByteOrderMark(text.get()), c.encoding);
            // For UTF-16 and UTF-32 only the recognition is tested here; firstLine and eofAfter
            // are not compared in those rows.
            if (c.encoding != textUtf16 && c.encoding != textUtf32) {
                char buff[32];
                size_t len = textReadLine(text.get(), buff, sizeof buff);
                // For a plain file the bytes looked at must come back as text: "\0\0\xFE" begins
                // like a UTF-32 mark but is returned as a line of three bytes, hence the
                // comparison by length.
                EXPECT_EQ(std::string(buff, len), c.firstLine);
                EXPECT_EQ(textEof(text.get()), c.eofAfter);
            }
            fclose(in);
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
    // The same text as text16, character for character, so the two must be changed together.
    // U+041A has the byte 1A in UTF-16, the value of Ctrl-Z, so a search for Ctrl-Z in the
    // undecoded bytes would end the text there. U+1F600 takes two UTF-16 units and four bytes of
    // UTF-8.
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
        // Counts the mark and the line end itself. For text16 the LF is the 13th unit, so 2 + 2 *
        // 13 = 28. Without a mark "ab\n" is read as single bytes, and the line stops at the fifth,
        // the LF, before the zero that follows it.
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
    // At 1 the place in the stream can be checked exactly; 3 is odd, so reads can end inside a
    // two-byte unit; the larger two take many units at once.
    for (size_t chunk : {size_t(1), size_t(3), size_t(4096), textBufferSize}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", chunk " + std::to_string(chunk));
            FILE *in = fileWith(c.bytes);
            std::unique_ptr<TextFile> reader = newReader(in, chunk);
            // The search for a mark may not run past a line end. "\xFF\nab\n" is known to have no
            // mark after two bytes, and taking a third to make sure would fail the position check
            // below at chunk 1.
            EXPECT_EQ(textStreamMark(reader.get()), c.encoding);
            std::string lines;
            char buff[64];
            for (size_t len; (len = textReadLine(reader.get(), buff, sizeof buff)) > 0;) {
                // Only the first read is checked, while lines is still empty. This relies on the
                // first line fitting buff in one piece: the longest, 58 bytes, is within the 63 it
                // can hold.
                if (chunk == 1 && lines.empty()) {
                    EXPECT_EQ(ftell(in), static_cast<long>(c.firstLineEnd))
                        << "taken past its line";
                }
                lines.append(buff, len);
            }
            std::string expected = c.text;
            // The case's text keeps its CRs so that it matches the stream's bytes; the reader
            // drops them, so they are taken out here before comparing.
            expected.erase(std::remove(expected.begin(), expected.end(), '\r'), expected.end());
            EXPECT_EQ(lines, expected);
            // The loop ends on a read of length 0, so the end has been met even where the last
            // line closed with an LF.
            EXPECT_TRUE(textEof(reader.get()));
            EXPECT_FALSE(textError(reader.get()));
            fclose(in);
        }
    }
}

} // namespace
