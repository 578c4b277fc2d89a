// Unit tests of the model of --field read from one file: a model file and
// the database file made of it read to the same model, the files refused
// with their message, and the model check's warnings said before what
// fails. Each runs in a folder of its own.
#include "field_model.h"
#include "fieldfile.h"
#include "pdb_front.h"
#include "unit_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The model of the file at path, read by readFieldFile, what it said on err
// and whether it could be read.
struct FieldFileRead {
    bool read;
    std::unique_ptr<FieldModel> model;
    std::string err;
};

FieldFileRead readField(const char *path) {
    FieldFileRead got;
    got.model = emptyFieldModel(0);
    FILE *err = scratchFile();
    got.read = readFieldFile(path, got.model.get(), err);
    got.err = streamText(err);
    return got;
}

TEST(FieldFile, AModelFileAndItsDatabaseReadToTheSameModel) {
    // The worked example's model file and its record in a database file made
    // apart from the program's writer: the same model, the one the tests'
    // own reading of the model file gives.
    ScratchFolder folder;
    writeFiles({{"worked.cof", workedModel()},
                {"worked.pdb", pdbFront(modelFront("worked", 0)) + workedRecord()},
                {"WMM.COF", wmmModel}});
    FieldFileRead model = readField("worked.cof");
    FieldFileRead database = readField("worked.pdb");
    ASSERT_TRUE(model.read) << model.err;
    ASSERT_TRUE(database.read) << database.err;
    EXPECT_TRUE(sameModel(*model.model, *database.model));
    std::unique_ptr<FieldModel> ours = readFieldModel(workedModel());
    ASSERT_NE(ours, nullptr);
    EXPECT_TRUE(sameModel(*model.model, *ours));
    EXPECT_EQ(textOf(model.model->epochText), textOf(database.model->epochText));

    // A well-formed model says nothing.
    FieldFileRead wmm = readField("WMM.COF");
    ASSERT_TRUE(wmm.read) << wmm.err;
    EXPECT_EQ(wmm.err, "");
    ours = readFieldModel(wmmModel);
    ASSERT_NE(ours, nullptr);
    EXPECT_TRUE(sameModel(*wmm.model, *ours));
    EXPECT_EQ(textOf(wmm.model->name), "WMM-TEST");
}

TEST(FieldFile, RefusedWithTheirMessage) {
    ScratchFolder folder;
    writeFiles({{"doc.pdb", pdbFront([] {
                                PdbFront front = modelFront("doc", 0);
                                front.type = "TEXt";
                                front.creator = "REAd";
                                return front;
                            }()) +
                                workedRecord()},
                {"short.pdb", pdbFront(modelFront("short", 0)).substr(0, 40)},
                {"utf16.cof", std::string("\xFF\xFE"
                                          "2\0"
                                          "0\0",
                                          6)}});
    struct Case {
        const char *path;
        std::string err;
    } cases[] = {
        {"none.cof", "Error: could not find none.cof\n"},
        {"none.pdb", "Error: could not find none.pdb\n"},
        {"doc.pdb", "Error: doc.pdb is not a model database for the Orvendel application\n"},
        {"utf16.cof", "Error: utf16.cof is UTF-16 text; save it as ANSI or UTF-8 text\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        FieldFileRead got = readField(c.path);
        EXPECT_FALSE(got.read);
        EXPECT_EQ(got.err, c.err);
    }
    // A database file cut inside its header: refused, in one error line.
    FieldFileRead cut = readField("short.pdb");
    EXPECT_FALSE(cut.read);
    EXPECT_EQ(cut.err.rfind("Error: short.pdb", 0), 0u) << cut.err;
    EXPECT_EQ(cut.err.find('\n'), cut.err.size() - 1) << cut.err;
}

TEST(FieldFile, TheModelChecksWarningsSaidFirst) {
    // What the lines read so far would give the handheld, then what stops
    // the field: the warnings of the model check come before the error.
    ScratchFolder folder;
    writeFiles({{"bad.cof", "2025.0 F 01/01/25\n"
                            "  1  0  -1.5  0.0  0.1\n"
                            "  1  1  2.5  -3.5  0.0  0.1\n"
                            "  2  0  x  0  0  0\n"
                            "9999\n"},
                {"open.cof", "2025.0 F 01/01/25\n"
                             "  1  0  -1.5  0.0  0.1  0.0\n"
                             "  1  1  2.5  -3.5  0.0  0.1\n"}});
    // The handheld reads the fields as they come, line ends or not: line
    // 2's five fields take the 1 of line 3, whose next field, the order of
    // the set, is 2.5.
    FieldFileRead bad = readField("bad.cof");
    EXPECT_FALSE(bad.read);
    EXPECT_EQ(bad.err, "Warning: bad.cof line 2: the line holds 5 fields, not 6\n"
                       "Warning: bad.cof line 4: field 3 is not a number\n"
                       "Warning: bad.cof line 5: the terminator comes after degree 2, order 0; "
                       "degree 2 runs to order 2\n"
                       "Error: bad.cof line 3: the field cannot be computed: the order is not a "
                       "whole number\n");
    // A model without a terminator gives its field, after the warning.
    FieldFileRead open = readField("open.cof");
    EXPECT_TRUE(open.read);
    EXPECT_EQ(open.err, "Warning: open.cof has no terminator line\n");
    EXPECT_EQ(open.model->degree, 1);
}

} // namespace
