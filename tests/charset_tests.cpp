// Unit tests of the character sets: UTF-16 to UTF-8, a name shown on a
// terminal, and text in Windows-1252.
#include "charset.h"
#include "fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Each row is laid out in both byte orders and decoded from its first byte by a single call, which
// hands on one character. The return value is the count of bytes taken: the pair D83D DE00 takes
// 4, and a lone D83D before 'a' takes 2, so that the 'a' stays unread for the next call. A D83D at
// the end of the input gives 0, since its other half may still come, whereas DE00 can't begin a
// pair and is replaced at once.
TEST(Charset, FromUtf16) {
    struct Case {
        const char *what;
        // Code units rather than text, because a literal can't name a surrogate as a character:
        // those rows give it by number.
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
    // One table serves both orders, as neither the count of bytes taken nor the UTF-8 handed on
    // depends on the order.
    for (bool bigEndian : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (bigEndian ? ", big-endian" : ", little-endian"));
            std::string in = utf16Bytes(c.units, bigEndian);
            // UTF-8 takes at most four bytes a character, and the length comes back in len, so
            // there is no room for a NUL here and the comparison below doesn't rely on one.
            char out[4];
            size_t len = 0;
            size_t used = utf16Decode(reinterpret_cast<const unsigned char *>(in.data()), in.size(),
                                      bigEndian, out, &len);
            EXPECT_EQ(used, c.bytes);
            // A return of 0 means that no character was handed on, so out and len are not looked
            // at for that row.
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

TEST(Charset, ShownOnATerminal) {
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
        // The name is rewritten in place, which needs no more room than the name had: a '?' stands
        // for one byte or for a two-byte control character, and other characters keep their bytes.
        char name[64];
        strcpy(name, c.name);
        showableName(name);
        EXPECT_STREQ(name, c.shown) << c.name;
        // A message's copy follows the same rule, and leaves the name as it was.
        ShownName shown;
        // The call above has changed name, so the row's own bytes are put back; otherwise
        // shownName would be given text already made showable, and the check that it leaves its
        // input alone would fail.
        strcpy(name, c.name);
        EXPECT_STREQ(shownName(name, &shown), c.shown) << c.name;
        EXPECT_STREQ(name, c.name);
    }
    // A name longer than a message shows is cut, a character whole.
    struct Long {
        // The limit counts bytes of the shown text, and the "..." comes on top of it. With
        // shownNameMax - 1 letters one byte is left, too few for the two of C3 A9, so the
        // character is dropped whole. In the last row the first LF becomes a '?' that fills that
        // byte, and the second LF is what brings the "...".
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
    // The names are built from shownNameMax, so the rows stay at the edge if the limit changes.
    for (const Long &c : longOnes) {
        ShownName shown;
        EXPECT_EQ(shownName(c.name.c_str(), &shown), c.shown) << c.name.size();
    }
}

// The conversion goes through the text until its end or the first fault, and what was converted
// before a fault stays in the output: "x" followed by U+8868 gives "x" and reports 0x8868. A
// combining mark joins the ASCII letter before it where Windows-1252 has the accented letter.
// Where it hasn't, the letter is written alone and the mark is the character reported, so 'q' with
// U+0301 gives "q" and 0x301. A joined letter takes no second mark.
TEST(Charset, InWindows1252) {
    struct Case {
        const char *what;
        std::string text;
        // charsetLacking is for valid UTF-8 that has no place in Windows-1252, charsetNotUtf8 for
        // bytes that are no UTF-8; the latter reports no character.
        CharsetStatus status;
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
        // The longest result, the 58 decomposed letters, fits with its NUL. A longer row needs
        // more room here, or its text would be cut.
        char out[64];
        // The fill is not NUL, so a row with an empty result passes just when the call itself ends
        // the output.
        memset(out, 'x', sizeof out);
        // No row's result is 99 bytes long, so a length left unset shows, also where the
        // conversion stops at a fault.
        size_t len = 99;
        unsigned long lacking = 0;
        EXPECT_EQ(toWindows1252(c.text.data(), c.text.size(), out, sizeof out, &len, &lacking),
                  c.status)
            << c.what;
        EXPECT_EQ(lacking, c.status == charsetLacking ? c.lacking : 0) << c.what;
        // Read up to the NUL, so a row can't expect a NUL among its bytes.
        EXPECT_EQ(std::string(out), c.bytes) << c.what;
        EXPECT_EQ(len, c.bytes.size()) << c.what;
    }
    // Cut short where the room ends, its length told all the same.
    char small[4];
    size_t len = 0;
    // Seven bytes of UTF-8 make six characters. The literal is split because a hex escape runs on
    // over following hex digits and would take in the "bcdef".
    EXPECT_EQ(toWindows1252("\xc3\xa4"
                            "bcdef",
                            7, small, sizeof small, &len),
              charsetDone);
    // Four bytes of room hold three characters and the NUL. Being cut for room still counts as
    // done, so a caller learns of it by comparing the length with the room.
    EXPECT_STREQ(small, "\xe4"
                        "bc");
    EXPECT_EQ(len, 6u);
    // Characters, however many bytes each takes.
    EXPECT_EQ(characterCount("M\xc3\xbcller \xe2\x82\xac\xf0\x9f\x98\x80"), 9u);
    // Bytes that are not valid UTF-8 count one each: FF, and the C3 whose second byte is absent.
    EXPECT_EQ(characterCount("\xff\xc3"), 2u);
}

} // namespace
