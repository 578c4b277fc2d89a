// Unit tests of the conversion of one model file, in a folder of its own:
// whole or not at all, and its warnings against those of --info.
#include "conversion.h"
#include "crlf.h"
#include "fixture.h"
#include "info.h"
#include "names.h"
#include "pdb_front.h"
#include "platform.h"
#include "unit_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

TEST(Conversion, OneModelFileWholeOrNotAtAll) {
    // Each case is one run: its model files named on the command line in
    // turn (or one line typed at the prompt), noted as the front end notes
    // them. Afterwards the folder holds exactly the files of after: an
    // earlier database file a refusal leaves unchanged, no temporary file.
    fixedTime = 1766361600; // 2025-12-22 00:00:00 UTC
    readClock = fixedClock;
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
        NamedBy namedBy;
        std::vector<std::string> names;
        std::vector<bool> written; // what each conversion returned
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
        ScratchFolder folder;
        writeFiles(c.before);
        std::vector<char *> args;
        for (const std::string &name : c.names) {
            args.push_back(const_cast<char *>(name.c_str()));
        }
        NotedFiles written = {nullptr, 0, 0};
        NotedFiles models = {nullptr, 0, 0};
        RunNotes notes = {nullptr, nullptr};
        if (c.namedBy == namedByArgument) {
            ASSERT_TRUE(noteModelFiles(args.data(), static_cast<int>(args.size()), &models));
            notes = {&written, &models};
        }
        FILE *err = scratchFile();
        std::vector<bool> got;
        for (const std::string &name : c.names) {
            ModelFiles files;
            bool placed = convertModelFile(name.c_str(), c.namedBy, &notes, &files, err);
            got.push_back(placed);
            if (placed) {
                EXPECT_TRUE(noteWritten(&files, &written));
                releaseInterruptions();
            }
        }
        forgetNoted(&written);
        forgetNoted(&models);
        EXPECT_EQ(got, c.written);
        EXPECT_EQ(streamText(err), c.err);
        Files after = c.after;
        std::sort(after.begin(), after.end());
        EXPECT_EQ(filesHere(), after);
    }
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

} // namespace
