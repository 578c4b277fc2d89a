// Unit tests of the platform layer: wildcards and the matches listed,
// paths, the console window and the clock.
#include "platform.h"
#include "unit_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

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
        EXPECT_EQ(namesFileStream(c.path), c.stream && windowsPaths()) << c.path;
    }
}

TEST(Paths, LongPathsInTheirLongForm) {
    // A full path from 248 characters on (the limit of a folder's path, 12
    // below a file's) goes to the system in its "\\?\" form; a shorter one
    // as it is written, forward slashes and all.
    auto folders = [](const char *start, size_t length) {
        std::string path = start;
        while (path.size() < length) {
            path += path.size() + 1 == length || path.back() == '\\' ? "a" : "\\";
        }
        return path;
    };
    struct Case {
        std::string path;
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
        ASSERT_TRUE(systemPathName(c.path.c_str(), name, sizeof name)) << c.path;
        EXPECT_EQ(name, windowsPaths() ? c.name : c.path) << c.path.size() << " characters";
    }
    char small[8];
    EXPECT_FALSE(systemPathName(folders("C:\\", 248).c_str(), small, sizeof small));
}

TEST(Pattern, MatchesListedAsFarAsTheyFit) {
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
