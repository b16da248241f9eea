// The record engine's load pass: forms of DXF, the record store, implied entries, texts.

#include "tests/outside/morrit_fixture.h"
#include "tests/support/ezdxf.h"

#include <gtest/gtest.h>

#include <QDir>

#include <atomic>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <chrono>
#include <thread>

using namespace morrit;
using namespace morrit_test;

namespace {

// A small AC1015 drawing with every store feature the readers rely on.
Groups drawing(const char* version = "AC1015") {
    Groups g;
    section(g, "HEADER",
            {{9, "$ACADVER"}, {1, version}, {9, "$DWGCODEPAGE"}, {3, "ANSI_1252"},
             {9, "$EXTMIN"}, {10, "-1.5"}, {20, "2.25"}, {30, "0"},
             {9, "$LTSCALE"}, {40, "2.5"}, {9, "$CECOLOR"}, {62, "3"}, {9, "$HANDSEED"}, {5, "FF"}});
    section(g, "TABLES",
            {{0, "TABLE"}, {2, "LAYER"}, {5, "2"}, {330, "0"}, {100, "AcDbSymbolTable"}, {70, "1"},
             {0, "LAYER"}, {5, "10"}, {330, "2"}, {100, "AcDbSymbolTableRecord"}, {100, "AcDbLayerTableRecord"},
             {2, "Walls"}, {70, "0"}, {62, "5"}, {6, "DASHED"}, {370, "25"},
             {0, "ENDTAB"},
             {0, "TABLE"}, {2, "STYLE"}, {5, "3"}, {70, "1"},
             {0, "STYLE"}, {5, "11"}, {102, "{ACAD_XDICTIONARY"}, {360, "99"}, {102, "}"}, {330, "3"},
             {2, "Txt"}, {70, "0"}, {40, "0"}, {41, "0.8"}, {3, "txt.shx"}, {4, "bigfont.shx"},
             {1001, "ACAD"}, {1000, "MS Gothic"}, {1071, "34"},
             {0, "ENDTAB"},
             {0, "TABLE"}, {2, "DIMSTYLE"}, {5, "4"}, {70, "1"},
             {0, "DIMSTYLE"}, {105, "12"}, {2, "Iso"}, {70, "0"}, {40, "1.0"}, {340, "11"},
             {0, "ENDTAB"},
             {0, "TABLE"}, {2, "BLOCK_RECORD"}, {5, "5"}, {70, "1"},
             {0, "BLOCK_RECORD"}, {5, "1F"}, {2, "Door"},
             {0, "ENDTAB"}});
    section(g, "BLOCKS",
            {{0, "BLOCK"}, {5, "20"}, {330, "1F"}, {8, "0"}, {2, "Door"}, {70, "0"},
             {10, "1"}, {20, "2"}, {30, "0"}, {3, "Door"}, {1, ""},
             {0, "LINE"}, {5, "21"}, {330, "1F"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"},
             {11, "1"}, {21, "0"}, {31, "0"},
             {0, "ENDBLK"}, {5, "22"}, {330, "1F"}, {8, "0"}});
    section(g, "ENTITIES",
            {{0, "LINE"}, {5, "30"}, {330, "1E"}, {100, "AcDbEntity"}, {8, "Walls"}, {62, "1"},
             {100, "AcDbLine"}, {10, "1.25"}, {20, "-2"}, {30, "0"}, {11, "3"}, {21, "4"}, {31, "0"},
             {1001, "APP"}, {1000, "tag"}, {1040, "0.5"}, {1070, "7"}, {1005, "1F"},
             {0, "LWPOLYLINE"}, {5, "31"}, {8, "0"}, {90, "2"}, {70, "1"},
             {10, "0"}, {20, "0"}, {42, "0.5"}, {10, "1"}, {20, "0"},
             {0, "INSERT"}, {5, "32"}, {8, "0"}, {66, "1"}, {2, "door"}, {10, "5"}, {20, "6"}, {30, "0"},
             {41, "2"}, {42, "2"}, {50, "30"},
             {0, "ATTRIB"}, {5, "33"}, {8, "0"}, {10, "5"}, {20, "6"}, {30, "0"}, {40, "1"},
             {1, "val"}, {2, "TAG"},
             {0, "SEQEND"}, {5, "34"}, {8, "0"},
             {0, "POLYLINE"}, {5, "35"}, {8, "0"}, {66, "1"}, {10, "0"}, {20, "0"}, {30, "0"}, {70, "0"},
             {0, "VERTEX"}, {5, "36"}, {8, "0"}, {10, "1"}, {20, "1"}, {30, "0"}, {70, "0"},
             {0, "VERTEX"}, {5, "37"}, {8, "0"}, {10, "2"}, {20, "1"}, {30, "0"}, {70, "16"},
             {0, "SEQEND"}, {5, "38"}, {8, "0"},
             {0, "ACAD_PROXY_ENTITY"}, {5, "39"}, {8, "0"}, {310, "00FF10"}});
    g.push_back({0, "EOF"});
    return g;
}

class EngineFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    Loaded load(const std::string& bytes, const char* name = "t.dxf", const QString& options = QString(),
                const std::string& layout = std::string()) {
        EXPECT_TRUE(writeFile(path(name), bytes));
        return loadThroughEngine(path(name), options, layout);
    }
};

class EveryForm : public EngineFile, public ::testing::WithParamInterface<Form> {};

} // namespace

TEST(MorritFormats, TableAndLayoutQuery) {
    struct Row {
        const char* version;
        int code;
        int layoutsDoNotApply;
    };
    const Row rows[] = {{"AC1006", 1, 1}, {"AC1009", 3, 1}, {"AC1012", 4, 0}, {"AC1014", 5, 0},
                        {"AC1015", 6, 0}, {"AC1018", 7, 0}, {"AC1021", 8, 0}, {"AC1024", 11, 0},
                        {"AC1027", 12, 0}, {"AC1032", 13, 0}};
    for (const Row& r : rows) {
        EXPECT_EQ(formatFromVersion(r.version), r.code) << r.version;
        EXPECT_EQ(versionOfFormat(r.code), r.version);
        EXPECT_EQ(engQueryFormat(r.code, 6), r.layoutsDoNotApply) << r.version;
    }
    for (int odd : {-1, 0, 2, 9, 10, 14})
        EXPECT_EQ(engQueryFormat(odd, 6), 1) << odd;
    for (const char* bad : {"AC1004", "AC1033", "ac1015", ""})
        EXPECT_EQ(formatFromVersion(bad), -1) << bad;
}

TEST_P(EveryForm, StoreHoldsWhatTheReadersAskFor) {
    const Loaded l = load(render(drawing(), GetParam()));
    ASSERT_EQ(l.format, kFmtAC1015);
    ASSERT_TRUE(l.status.finished);
    ASSERT_FALSE(l.status.stopped);
    ASSERT_EQ(l.status.result, kLoadOk);
    const Space* sp = engGetRoot().space(1);
    ASSERT_NE(sp, nullptr);
    EXPECT_EQ(engGetRoot().space(2), nullptr);

    // Header by name (any case) and group.
    EXPECT_EQ(engGetHeaderVar(1, "$acadver", 1).value().text, engMakeText(1, "AC1015"));
    EXPECT_DOUBLE_EQ(engGetHeaderVar(1, "$EXTMIN", 10).value().real, -1.5);
    EXPECT_DOUBLE_EQ(engGetHeaderVar(1, "$EXTMIN", 20).value().real, 2.25);
    EXPECT_DOUBLE_EQ(engGetHeaderVar(1, "$LTSCALE", 40).value().real, 2.5);
    EXPECT_EQ(engGetHeaderVar(1, "$CECOLOR", 62).value().integer, 3);
    EXPECT_EQ(engGetHeaderVar(1, "$HANDSEED", 5).value().integer, 0xFF);
    EXPECT_FALSE(engGetHeaderVar(1, "$LTSCALE", 70));
    EXPECT_FALSE(engGetHeaderVar(1, "$NOSUCH", 70));

    // Tables by name ignoring ASCII case, and by handle.
    const Record layer = engFindTableRecord(1, kTabLayer, "wALLS");
    ASSERT_TRUE(layer);
    EXPECT_EQ(text(engGetItemText(layer, 2)), "Walls");
    EXPECT_EQ(engGetItemInt(layer, 62), 5);
    EXPECT_EQ(engGetItemInt(layer, 370), 25);
    EXPECT_EQ(text(engGetItemText(layer, 6)), "DASHED");
    EXPECT_FALSE(engFindTableRecord(1, kTabStyle, "Walls"));
    const Record style = engGetTableRecord(1, kTabStyle, "11");
    ASSERT_TRUE(style);
    EXPECT_EQ(style, engFindTableRecordEx(1, kTabStyle, "TXT"));
    EXPECT_DOUBLE_EQ(engGetItemReal(style, 41), 0.8);
    EXPECT_FALSE(engGetTableRecord(1, kTabBlockRecord, "11")); // a handle of another table
    const Record dimstyle = engFindTableRecord(1, kTabDimstyle, "iso");
    ASSERT_TRUE(dimstyle);
    EXPECT_EQ(dimstyle.handle(), 0x12u);
    EXPECT_EQ(text(engGetItemText(dimstyle, 340)), "11"); // handles answer their hex text
    EXPECT_EQ(engGetTableRecord(1, kTabDimstyle, "12"), dimstyle);
    const Record br = engGetTableRecord(1, kTabBlockRecord, "1f");
    ASSERT_TRUE(br);
    EXPECT_EQ(br, engFindTableRecord(1, kTabBlockRecord, "DOOR"));

    // Extended data follows the record's own groups; application groups and markers are gone.
    const std::vector<Item> fonts = engGetItemList(style, 1000);
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_EQ(text(fonts[0].text), "MS Gothic");
    EXPECT_EQ(engGetItemInt(style, 1071), 34);
    EXPECT_TRUE(engGetItemList(style, 360).empty());
    EXPECT_TRUE(engGetItemList(style, 102).empty());

    // Model space in file order, with the kinds the walk dispatches on.
    const RecordList& ms = sp->modelSpace;
    EXPECT_EQ(kinds(ms), (std::vector<std::string>{"LINE", "LWPOLYLINE", "INSERT", "ATTRIB", "SEQEND",
                                                   "POLYLINE", "VERTEX", "VERTEX", "SEQEND",
                                                   "ACAD_PROXY_ENTITY"}));
    const int expectKinds[] = {kLine, kLwpolyline, kInsert, kAttrib, kSeqend, kPolyline,
                               kVertex, kVertex, kSeqend, kKindOther};
    for (size_t i = 0; i < ms.count(); ++i) EXPECT_EQ(ms.kindAt(i), expectKinds[i]) << i;
    EXPECT_EQ(ms.kindAt(ms.count()), kNoRecord);
    EXPECT_FALSE(ms.at(ms.count()));

    const Record line = ms.at(0);
    EXPECT_EQ(line.handle(), 0x30u);
    EXPECT_EQ(text(engGetItemText(line, 8)), "Walls");
    EXPECT_EQ(engGetItemInt(line, 62), 1);
    EXPECT_DOUBLE_EQ(engGetItemReal(line, 10), 1.25);
    EXPECT_DOUBLE_EQ(engGetItemReal(line, 21), 4.0);
    EXPECT_EQ(engGetItemInt(line, 370, -3), -3);
    EXPECT_TRUE(engGetItemList(line, 330).empty()); // the owner is the list
    EXPECT_TRUE(engGetItemList(line, 100).empty());
    ASSERT_LT(line.xdataStart(), line.itemCount());
    EXPECT_EQ(line.item(line.xdataStart()).code, 1001);
    EXPECT_EQ(text(engGetItemText(line, 1000)), "tag");
    EXPECT_DOUBLE_EQ(engGetItemReal(line, 1040), 0.5);
    EXPECT_EQ(engGetItemInt(line, 1070), 7);
    EXPECT_EQ(engGetItemInt(line, 1005), 0x1F);

    const Record lw = ms.at(1);
    const std::vector<Item> xs = engGetItemList(lw, 10);
    ASSERT_EQ(xs.size(), 2u);
    EXPECT_DOUBLE_EQ(xs[1].real, 1.0);
    EXPECT_EQ(engGetItemList(lw, 42).size(), 1u);
    EXPECT_EQ(text(engGetItemText(ms.at(2), 2)), "door");
    EXPECT_EQ(engGetItemInt(ms.at(7), 70), 16);
    EXPECT_EQ(text(engGetItemText(ms.at(9), 310)), "00FF10");

    // Blocks: the BLOCK record first, then its entities; found in any case.
    ASSERT_EQ(sp->blocks.size(), 1u);
    const BlockEntry& door = sp->blocks[0];
    EXPECT_EQ(text(door.name), "Door");
    EXPECT_EQ(door.recordHandle, 0x1Fu);
    EXPECT_EQ(kinds(door.records), (std::vector<std::string>{"BLOCK", "LINE"}));
    EXPECT_EQ(door.records.kindAt(0), kBlock);
    EXPECT_EQ(door.block, door.records.at(0));
    EXPECT_DOUBLE_EQ(engGetItemReal(door.block, 20), 2.0);
}

INSTANTIATE_TEST_SUITE_P(Forms, EveryForm,
                         ::testing::Values(Form::AsciiLf, Form::AsciiCrLf, Form::AsciiPadded, Form::Binary2),
                         [](const auto& info) {
                             std::string n = formName(info.param);
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

TEST_F(EngineFile, BinaryR12WithEscapedCodes) {
    Groups g;
    section(g, "HEADER", header("AC1009"));
    section(g, "ENTITIES",
            {{0, "LINE"}, {8, "0"}, {10, "1"}, {20, "2"}, {11, "3"}, {21, "4"},
             {1001, "APP"}, {1040, "2.5"}, {1070, "-3"}, {1071, "70000"}});
    g.push_back({0, "EOF"});
    const Loaded l = load(render(g, Form::Binary1));
    ASSERT_EQ(l.format, kFmtAC1009);
    ASSERT_EQ(l.status.result, kLoadOk);
    const Record line = engGetRoot().space(1)->modelSpace.at(0);
    EXPECT_DOUBLE_EQ(engGetItemReal(line, 21), 4.0);
    EXPECT_DOUBLE_EQ(engGetItemReal(line, 1040), 2.5);
    EXPECT_EQ(engGetItemInt(line, 1070), -3);
    EXPECT_EQ(engGetItemInt(line, 1071), 70000);
}

// Group 5 of a DIMSTYLE record is the arrow block's name (R12 and later), in every other
// record a handle; a DIMSTYLE's handle is group 105.
TEST_F(EngineFile, DimStyleGroupFiveIsTheArrowBlock) {
    for (const char* version : {"AC1009", "AC1015"}) {
        Groups g;
        section(g, "HEADER", header(version));
        section(g, "TABLES",
                {{0, "TABLE"}, {2, "DIMSTYLE"}, {70, "2"},
                 {0, "DIMSTYLE"}, {105, "1A"}, {2, "Arrows"}, {70, "0"}, {5, "_OPEN30"}, {6, "DOT"}, {7, "1C"},
                 {0, "DIMSTYLE"}, {2, "Plain"}, {70, "0"}, {5, "ABC"},
                 {0, "ENDTAB"}});
        section(g, "ENTITIES", {{0, "LINE"}, {5, "2B"}, {8, "0"}, {10, "1"}, {20, "2"}, {11, "3"}, {21, "4"}});
        g.push_back({0, "EOF"});
        for (Form form : {Form::AsciiLf, Form::Binary1}) {
            SCOPED_TRACE(std::string(version) + " " + formName(form));
            const Loaded l = load(render(g, form));
            ASSERT_EQ(l.status.result, kLoadOk);
            const Record arrows = engFindTableRecord(1, kTabDimstyle, "ARROWS");
            ASSERT_TRUE(arrows);
            EXPECT_EQ(text(engGetItemText(arrows, 5)), "_OPEN30");
            EXPECT_EQ(text(engGetItemText(arrows, 7)), "1C");
            EXPECT_EQ(arrows.handle(), 0x1Au);
            // A block name that reads as hexadecimal is still a name, and no handle.
            const Record plain = engFindTableRecord(1, kTabDimstyle, "PLAIN");
            ASSERT_TRUE(plain);
            EXPECT_EQ(text(engGetItemText(plain, 5)), "ABC");
            EXPECT_EQ(plain.handle(), 0u);
            const Record line = engGetRoot().space(1)->modelSpace.at(0);
            EXPECT_EQ(line.handle(), 0x2Bu);
        }
    }
}

// The group index of a record answers every group as the lookups on the record do: first
// items, values as reals and integers (a real read as an integer, an integer as a real, texts and
// handles as the default), repeated groups, extended data and a DIMSTYLE's text group 5.
TEST_F(EngineFile, GroupIndexAnswersAsTheRecord) {
    Groups g = drawing();
    // A record whose groups repeat, hold reals where integers are read and integers past 16 bits.
    Groups extra{{0, "LINE"}, {5, "40"}, {8, "0"}, {62, "1"}, {10, "2"}, {10, "3"}, {20, "-0"}, {40, "1e20"},
                 {90, "70000"}, {370, "-2"}, {210, "0"}, {220, "0"}, {230, "-1"}, {1001, "APP"}, {1040, "9"},
                 {1071, "12"}};
    g.insert(g.end() - 2, extra.begin(), extra.end());
    const Loaded l = load(render(g, Form::AsciiLf));
    ASSERT_EQ(l.status.result, kLoadOk);
    const Space* sp = engGetRoot().space(1);
    ASSERT_NE(sp, nullptr);
    std::vector<Record> records;
    for (size_t i = 0; i < sp->modelSpace.count(); ++i) records.push_back(sp->modelSpace.at(i));
    for (int kind = 1; kind < 12; ++kind)
        for (size_t i = 0; i < engGetTableCount(1, kind); ++i) records.push_back(engGetTableRecordAt(1, kind, i));
    ASSERT_GT(records.size(), 10u);
    const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (const Record& r : records) {
        SCOPED_TRACE(std::string(r.typeName()));
        const GroupIndex index(r);
        ASSERT_EQ(index.xdataStart(), r.xdataStart());
        for (int group = -2; group < 1100; ++group) {
            size_t at = r.itemCount();
            for (size_t i = 0; i < r.itemCount(); ++i)
                if (r.item(i).code == group) {
                    at = i;
                    break;
                }
            ASSERT_EQ(index.position(group), at) << group;
            const std::optional<Item> got = index.first(group);
            ASSERT_EQ(got.has_value(), at < r.itemCount()) << group;
            if (got) {
                const Item it = r.item(at);
                EXPECT_EQ(got->code, it.code);
                EXPECT_EQ(got->type, it.type) << group;
                EXPECT_TRUE(same(got->real, it.real));
                EXPECT_EQ(got->integer, it.integer);
                EXPECT_EQ(got->text, it.text);
            }
            for (double def : {0.0, 1.0, -7.5}) {
                EXPECT_TRUE(same(engItemReal(got, def), engGetItemReal(r, group, def))) << group;
                EXPECT_EQ(engItemInt(got, int64_t(def)), engGetItemInt(r, group, int64_t(def))) << group;
            }
        }
    }
}

TEST_F(EngineFile, EntitiesOnlyFileGetsTheImpliedEntries) {
    Groups g;
    section(g, "ENTITIES", {{0, "CIRCLE"}, {8, "Holes"}, {10, "0"}, {20, "0"}, {40, "2"}});
    for (bool withEof : {false, true}) {
        Groups gg = g;
        if (withEof) gg.push_back({0, "EOF"});
        const Loaded l = load(render(gg, Form::AsciiCrLf));
        ASSERT_EQ(l.format, kFmtAC1009);
        ASSERT_EQ(l.status.result, kLoadOk);
        EXPECT_EQ(engGetRoot().space(1)->modelSpace.count(), 1u);
        EXPECT_TRUE(engGetRoot().space(1)->blocks.empty());
        for (const char* lt : {"BYLAYER", "byblock", "Continuous"})
            EXPECT_TRUE(engFindTableRecord(1, kTabLtype, lt)) << lt;
        const Record layer0 = engFindTableRecord(1, kTabLayer, "0");
        ASSERT_TRUE(layer0);
        EXPECT_EQ(engGetItemInt(layer0, 62), 7);
        EXPECT_EQ(engGetTableCount(1, kTabLayer), 1u);
        EXPECT_EQ(engGetTableRecordAt(1, kTabLayer, 0), layer0);
        EXPECT_FALSE(engGetTableRecordAt(1, kTabLayer, 1));
        EXPECT_TRUE(engFindTableRecord(1, kTabStyle, "standard"));
        EXPECT_TRUE(engFindTableRecord(1, kTabDimstyle, "STANDARD"));
        EXPECT_EQ(text(engGetHeaderVar(1, "$ACADVER", 1)->text), "AC1009");
        EXPECT_EQ(text(engGetHeaderVar(1, "$CLAYER", 8)->text), "0");
        EXPECT_EQ(text(engGetHeaderVar(1, "$DWGCODEPAGE", 3)->text), "ANSI_932");
    }
}

TEST_F(EngineFile, FileEntriesWinOverImpliedOnes) {
    Groups g;
    section(g, "HEADER", {{9, "$ACADVER"}, {1, "AC1009"}, {9, "$CLAYER"}, {8, "Top"}});
    section(g, "TABLES", {{0, "TABLE"}, {2, "LAYER"}, {70, "1"},
                          {0, "LAYER"}, {2, "0"}, {70, "0"}, {62, "-4"}, {6, "CONTINUOUS"},
                          {0, "ENDTAB"}});
    section(g, "BLOCKS", {{0, "BLOCK"}, {8, "0"}, {2, "Bolt"}, {70, "0"}, {10, "0"}, {20, "0"},
                          {0, "ENDBLK"}});
    const Loaded l = load(render(g, Form::AsciiLf));
    ASSERT_EQ(l.status.result, kLoadOk);
    EXPECT_EQ(engGetTableCount(1, kTabLayer), 1u);
    EXPECT_EQ(engGetItemInt(engFindTableRecord(1, kTabLayer, "0"), 62), -4);
    EXPECT_EQ(text(engGetHeaderVar(1, "$CLAYER", 8)->text), "Top");
    // A block record is supplied for a block of a file that has none.
    EXPECT_TRUE(engFindTableRecord(1, kTabBlockRecord, "BOLT"));
    EXPECT_EQ(engGetRoot().space(1)->blocks.at(0).records.count(), 1u);
}

TEST_F(EngineFile, TextsBecomeCodePage932) {
    struct Row {
        const char* version;
        const char* codePage; // $DWGCODEPAGE or none
        const char* option;   // DWGCDPG_R14 or none
        std::string raw;
        std::string expect;
    };
    const std::string nihon = "\x93\xfa\x96\x7b";  // 日本 in code page 932
    const Row rows[] = {
        {"AC1015", "ANSI_932", nullptr, nihon, nihon},
        {"AC1015", nullptr, nullptr, nihon, nihon},
        {"AC1015", "dos932", nullptr, nihon, nihon},
        {"AC1015", nullptr, "ANSI_1252", "\xC4x", "\\U+00C4x"},
        {"AC1015", "ANSI_1252", nullptr, "A\xC4\xE9", "A\\U+00C4\\U+00E9"},
        {"AC1015", "ANSI_1252", nullptr, "\xA5", "\\U+00A5"}, // not the 0x5C look-alike
        {"AC1015", "dos850", nullptr, "\x8E", "\\U+00C4"},
        {"AC1015", "ANSI_1251", nullptr, "\xC0", "\x84\x40"}, // Cyrillic A is in code page 932
        {"AC1015", "NO_SUCH_PAGE", "ANSI_1252", "\xC4", "\\U+00C4"},
        {"AC1021", "ANSI_1252", nullptr, "\xE6\x97\xA5\xE6\x9C\xAC", nihon},
        {"AC1021", nullptr, nullptr, "\xEF\xBD\xB1", "\xB1"},            // halfwidth katakana
        {"AC1032", nullptr, nullptr, "caf\xC3\xA9", "caf\\U+00E9"},
        {"AC1032", nullptr, nullptr, "\xF0\x9F\x98\x80", "\\U+D83D\\U+DE00"},
        {"AC1032", nullptr, nullptr, "a\xFF" "b", "a\\U+FFFDb"},
        {"AC1032", nullptr, nullptr, "\\U+00E9 kept", "\\U+00E9 kept"},
    };
    int n = 0;
    for (const Row& r : rows) {
        Groups g;
        section(g, "HEADER", header(r.version, r.codePage));
        section(g, "TABLES", {{0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, r.raw}, {70, "0"}, {0, "ENDTAB"}});
        section(g, "ENTITIES", {{0, "TEXT"}, {8, r.raw}, {1, r.raw}, {10, "0"}, {20, "0"}, {40, "1"}});
        QString options;
        if (r.option) {
            options = path("dxfcv.chg");
            ASSERT_TRUE(writeOptions(options, {{"DWGCDPG_R14", std::string(" ") + r.option}}));
        }
        for (Form f : {Form::AsciiCrLf, Form::Binary2}) {
            const std::string name = "cp" + std::to_string(n++) + ".dxf";
            const Loaded l = load(render(g, f), name.c_str(), options);
            ASSERT_EQ(l.status.result, kLoadOk) << r.version << " " << formName(f);
            const Record t = engGetRoot().space(1)->modelSpace.at(0);
            EXPECT_EQ(text(engGetItemText(t, 1)), r.expect) << r.version << " " << (r.codePage ? r.codePage : "-");
            EXPECT_EQ(text(engGetItemText(t, 8)), r.expect);
            EXPECT_TRUE(engFindTableRecord(1, kTabLayer, r.expect)) << r.expect;
        }
    }
}

TEST_F(EngineFile, OptionFileActsOnHatchesSplinesAndVersions) {
    // A square hatch with one pattern family, a solid triangle hatch, a clamped spline and an
    // LWPOLYLINE.
    Groups ents{
        {0, "HATCH"}, {5, "40"}, {8, "H"}, {62, "4"}, {10, "0"}, {20, "0"}, {30, "0"},
        {210, "0"}, {220, "0"}, {230, "1"}, {2, "USER"}, {70, "0"}, {71, "0"}, {91, "1"},
        {92, "3"}, {72, "0"}, {73, "1"}, {93, "4"},
        {10, "0"}, {20, "0"}, {10, "10"}, {20, "0"}, {10, "10"}, {20, "10"}, {10, "0"}, {20, "10"},
        {97, "0"}, {75, "0"}, {76, "1"}, {52, "0"}, {41, "1"}, {77, "0"}, {78, "1"},
        {53, "0"}, {43, "0"}, {44, "0.5"}, {45, "0"}, {46, "1"}, {79, "0"}, {98, "0"},
        {0, "HATCH"}, {5, "41"}, {8, "S"}, {10, "0"}, {20, "0"}, {30, "0"}, {2, "SOLID"},
        {70, "1"}, {71, "0"}, {91, "1"}, {92, "1"}, {93, "3"},
        {72, "1"}, {10, "0"}, {20, "0"}, {11, "4"}, {21, "0"},
        {72, "1"}, {10, "4"}, {20, "0"}, {11, "0"}, {21, "4"},
        {72, "1"}, {10, "0"}, {20, "4"}, {11, "0"}, {21, "0"},
        {97, "0"}, {75, "0"}, {76, "1"}, {98, "0"},
        {0, "SPLINE"}, {8, "0"}, {70, "8"}, {71, "2"}, {72, "6"}, {73, "3"}, {74, "0"},
        {40, "0"}, {40, "0"}, {40, "0"}, {40, "1"}, {40, "1"}, {40, "1"},
        {10, "0"}, {20, "0"}, {30, "0"}, {10, "1"}, {20, "2"}, {30, "0"}, {10, "2"}, {20, "0"}, {30, "0"},
        {0, "LWPOLYLINE"}, {8, "0"}, {90, "2"}, {70, "0"}, {43, "0.5"},
        {10, "0"}, {20, "0"}, {10, "1"}, {20, "1"}, {42, "1"}};
    Groups g;
    section(g, "HEADER", header("AC1015"));
    section(g, "ENTITIES", ents);
    const std::string bytes = render(g, Form::AsciiCrLf);
    const QString options = path("dxfcv.chg");

    struct Row {
        std::vector<std::pair<std::string, std::string>> options;
        std::vector<std::string> expect; // kinds in order, runs of LINE/SOLID folded to one
        int result;
    };
    const Row rows[] = {
        {{}, {"HATCH", "HATCH", "SPLINE", "LWPOLYLINE"}, kLoadOk},
        {{{"HATCH_IGNORE_MODE", "0"}}, {"HATCH", "HATCH", "SPLINE", "LWPOLYLINE"}, kLoadOk},
        {{{"HATCH_IGNORE_MODE", "1"}}, {"SPLINE", "LWPOLYLINE"}, kLoadOk},
        {{{"HATCH_IGNORE_MODE", "2"}}, {"LINE", "LWPOLYLINE", "SOLID", "LINE", "SPLINE", "LWPOLYLINE"}, kLoadOk},
        {{{"SPLINE_DECOMP", "1"}}, {"HATCH", "HATCH", "LWPOLYLINE", "LWPOLYLINE"}, kLoadOk},
        {{{"SPLINE_DECOMP", "0"}}, {"HATCH", "HATCH", "SPLINE", "LWPOLYLINE"}, kLoadOk},
        {{{"CNV_VER", "3"}, {"VER_DOWN", "1"}},
         {"HATCH", "HATCH", "SPLINE", "POLYLINE", "VERTEX", "SEQEND"}, kLoadOk},
        {{{"CNV_VER", "3"}, {"VER_DOWN", "4"}}, {"HATCH", "HATCH", "SPLINE", "LWPOLYLINE"}, kLoadOk},
        {{{"ORG_VER", "6"}, {"CNV_VER", "6"}}, {"HATCH", "HATCH", "SPLINE", "LWPOLYLINE"}, kLoadOk},
        {{{"ORG_VER", "13"}}, {}, kLoadOptionFile},
    };
    for (const Row& r : rows) {
        ASSERT_TRUE(writeOptions(options, r.options));
        const Loaded l = load(bytes, "opt.dxf", options);
        ASSERT_EQ(l.status.result, r.result) << (r.options.empty() ? "" : r.options[0].first);
        if (r.result != kLoadOk) {
            EXPECT_EQ(engGetRoot().space(1), nullptr);
            continue;
        }
        std::vector<std::string> folded;
        for (const std::string& k : kinds(engGetRoot().space(1)->modelSpace))
            if (folded.empty() || folded.back() != k || (k != "LINE" && k != "SOLID" && k != "VERTEX"))
                folded.push_back(k);
        EXPECT_EQ(folded, r.expect) << (r.options.empty() ? "" : r.options[0].first);
    }

    // The exploded hatches in detail: ten pattern lines y = 0.5 .. 9.5 across the square,
    // its boundary, and a solid triangle of area 8 with the hatch's header.
    ASSERT_TRUE(writeOptions(options, {{"HATCH_IGNORE_MODE", "2"}}));
    ASSERT_EQ(load(bytes, "opt.dxf", options).status.result, kLoadOk);
    const RecordList& ms = engGetRoot().space(1)->modelSpace;
    int lines = 0, triangleEdges = 0;
    double solidArea = 0;
    for (size_t i = 0; i < ms.count(); ++i) {
        const Record r = ms.at(i);
        if (r.kind() == kLine && text(engGetItemText(r, 8)) == "S") {
            ++triangleEdges;
        } else if (r.kind() == kLine) {
            ++lines;
            EXPECT_EQ(engGetItemInt(r, 62), 4);
            EXPECT_NEAR(engGetItemReal(r, 10), 0.0, 1e-12);
            EXPECT_NEAR(engGetItemReal(r, 11), 10.0, 1e-12);
            const double y = engGetItemReal(r, 20);
            EXPECT_NEAR(y - std::floor(y), 0.5, 1e-12);
            EXPECT_DOUBLE_EQ(engGetItemReal(r, 21), y);
        } else if (r.kind() == kSolid) {
            EXPECT_EQ(text(engGetItemText(r, 8)), "S");
            const double y0 = engGetItemReal(r, 20), y1 = engGetItemReal(r, 22);
            const double w0 = engGetItemReal(r, 11) - engGetItemReal(r, 10);
            const double w1 = engGetItemReal(r, 13) - engGetItemReal(r, 12);
            solidArea += (w0 + w1) / 2 * (y1 - y0);
        }
    }
    EXPECT_EQ(lines, 10);
    EXPECT_EQ(triangleEdges, 3);
    EXPECT_NEAR(solidArea, 8.0, 1e-9);

    // The decomposed spline runs from the first to the last control point.
    ASSERT_TRUE(writeOptions(options, {{"SPLINE_DECOMP", "1"}}));
    ASSERT_EQ(load(bytes, "opt.dxf", options).status.result, kLoadOk);
    const Record poly = engGetRoot().space(1)->modelSpace.at(2);
    const std::vector<Item> px = engGetItemList(poly, 10), py = engGetItemList(poly, 20);
    ASSERT_GE(px.size(), 3u);
    EXPECT_EQ(engGetItemInt(poly, 90), int64_t(px.size()));
    EXPECT_NEAR(px.front().real, 0.0, 1e-12);
    EXPECT_NEAR(px.back().real, 2.0, 1e-12);
    EXPECT_NEAR(py[px.size() / 2].real, 1.0, 1e-9); // the quadratic's apex

    // Down-converted polyline: widths and bulge kept on the vertices.
    ASSERT_TRUE(writeOptions(options, {{"CNV_VER", "3"}, {"VER_DOWN", "1"}}));
    ASSERT_EQ(load(bytes, "opt.dxf", options).status.result, kLoadOk);
    const RecordList& dl = engGetRoot().space(1)->modelSpace;
    const Record v0 = dl.at(dl.count() - 3);
    ASSERT_EQ(v0.kind(), kVertex);
    EXPECT_DOUBLE_EQ(engGetItemReal(v0, 40), 0.5);
    EXPECT_DOUBLE_EQ(engGetItemReal(v0, 42), 0.0);
    EXPECT_DOUBLE_EQ(engGetItemReal(dl.at(dl.count() - 2), 42), 1.0);
}

TEST_F(EngineFile, SelectedLayoutBecomesTheModelSpace) {
    Groups g;
    section(g, "HEADER", header("AC1015"));
    section(g, "TABLES", {{0, "TABLE"}, {2, "BLOCK_RECORD"},
                          {0, "BLOCK_RECORD"}, {5, "1F"}, {2, "*Model_Space"},
                          {0, "BLOCK_RECORD"}, {5, "1B"}, {2, "*Paper_Space"},
                          {0, "BLOCK_RECORD"}, {5, "50"}, {2, "*Paper_Space0"},
                          {0, "ENDTAB"}});
    section(g, "BLOCKS", {{0, "BLOCK"}, {330, "1F"}, {2, "*Model_Space"}, {0, "ENDBLK"},
                          {0, "BLOCK"}, {330, "1B"}, {2, "*Paper_Space"}, {0, "ENDBLK"},
                          {0, "BLOCK"}, {330, "50"}, {2, "*Paper_Space0"},
                          {0, "CIRCLE"}, {67, "1"}, {10, "0"}, {20, "0"}, {40, "1"},
                          {0, "ARC"}, {67, "1"}, {10, "0"}, {20, "0"}, {40, "1"}, {50, "0"}, {51, "90"},
                          {0, "ENDBLK"}});
    section(g, "ENTITIES", {{0, "LINE"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"},
                            {0, "TEXT"}, {67, "1"}, {10, "0"}, {20, "0"}, {40, "1"}, {1, "p"}});
    section(g, "OBJECTS", {{0, "LAYOUT"}, {5, "60"}, {330, "1A"}, {100, "AcDbPlotSettings"}, {1, ""},
                           {100, "AcDbLayout"}, {1, "Layout1"}, {71, "1"}, {330, "1B"},
                           {0, "LAYOUT"}, {5, "61"}, {330, "1A"}, {100, "AcDbLayout"}, {1, "Sheet 2"},
                           {71, "2"}, {330, "50"}});
    const std::string bytes = render(g, Form::AsciiLf);
    const QString options = path("dxfcv.chg");
    struct Row {
        bool spaceCnv;
        const char* combine;
        const char* layout;
        std::vector<std::string> expect;
    };
    const Row rows[] = {
        {false, nullptr, "Layout1", {"LINE", "TEXT"}},
        {true, "-1", "", {"LINE", "TEXT"}},
        {true, "-1", "layout1", {"TEXT"}},
        {true, "-1", "SHEET 2", {"CIRCLE", "ARC"}},
        {true, "1", "Sheet 2", {"LINE", "CIRCLE", "ARC"}},
        {true, "-1", "Missing", {"LINE", "TEXT"}},
    };
    for (const Row& r : rows) {
        std::vector<std::pair<std::string, std::string>> kv;
        if (r.spaceCnv) kv = {{"SPACE_CNV", " 2"}, {"SPACE_COMBINE", r.combine}};
        ASSERT_TRUE(writeOptions(options, kv));
        const Loaded l = load(bytes, "layout.dxf", options, r.layout);
        ASSERT_EQ(l.status.result, kLoadOk);
        EXPECT_EQ(kinds(engGetRoot().space(1)->modelSpace), r.expect) << r.layout;
        EXPECT_EQ(engGetRoot().space(1)->blocks.size(), 3u);
    }
    // The layout is for the next load only.
    ASSERT_TRUE(writeOptions(options, {{"SPACE_CNV", "2"}}));
    engSelectLayout(1, "Sheet 2");
    engLoadFile("", path("layout.dxf"), options);
    engLoadFile("", path("layout.dxf"), options);
    EXPECT_EQ(kinds(engGetRoot().space(1)->modelSpace), (std::vector<std::string>{"LINE", "TEXT"}));
}

// Layouts as another writer lays them out: the active one in ENTITIES (paper flag), the others
// in blocks *Paper_Space0, *Paper_Space1 ... named through the layout's block record.
TEST_F(EngineFile, LayoutsOfAnOutsideWriterBecomeTheModelSpace) {
    if (tvtest::ezdxfPython().isEmpty()) GTEST_SKIP() << "python3 ezdxf not available";
    const QString file = path("outside.dxf");
    QString error;
    ASSERT_TRUE(tvtest::writeLayoutsDxf(file, {QStringLiteral("LA"), QStringLiteral("LB"), QStringLiteral("LC")}, &error))
        << error.toStdString();
    const QString options = path("dxfcv.chg");
    ASSERT_TRUE(writeOptions(options, {{"SPACE_CNV", "2"}, {"SPACE_COMBINE", "-1"}}));
    struct Row {
        const char* layout;
        std::vector<std::string> expect;
    };
    const Row rows[] = {{"", {"CIRCLE", "LINE"}},
                        {"LA", {"LINE"}},
                        {"LB", {"LINE", "LINE"}},
                        {"lc", {"LINE", "LINE", "LINE"}}};
    for (const Row& r : rows) {
        const Loaded l = loadThroughEngine(file, options, r.layout);
        ASSERT_EQ(l.status.result, kLoadOk) << r.layout;
        const RecordList& model = engGetRoot().space(1)->modelSpace;
        EXPECT_EQ(kinds(model), r.expect) << r.layout;
        // A layout converted into the model space: no record keeps its paper-space flag.
        if (*r.layout == '\0') continue;
        for (size_t i = 0; i < model.count(); ++i)
            for (size_t k = 0; k < model.at(i).itemCount(); ++k)
                if (model.at(i).item(k).code == 67) {
                    EXPECT_EQ(model.at(i).item(k).integer, 0) << r.layout;
                }
    }
}

TEST_F(EngineFile, InterruptFlagStopsThePass) {
    Groups g;
    section(g, "HEADER", header("AC1015"));
    Groups ents;
    for (int i = 0; i < 20000; ++i)
        ents.insert(ents.end(), {{0, "LINE"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}});
    section(g, "ENTITIES", ents);
    ASSERT_TRUE(writeFile(path("big.dxf"), render(g, Form::AsciiLf)));
    std::atomic<int> flag{0};
    engSetInterruptFlag(&flag);
    Status s;
    ASSERT_EQ(loadThroughEngine(path("big.dxf")).status.result, kLoadOk);
    EXPECT_EQ(engGetRoot().space(1)->modelSpace.count(), 20000u);

    flag = 1;
    EXPECT_EQ(engLoadFile("", path("big.dxf"), ""), 0);
    engPollStatus(&s);
    EXPECT_TRUE(s.finished);
    EXPECT_TRUE(s.stopped);
    EXPECT_EQ(s.result, kLoadStopped);
    EXPECT_EQ(engGetRoot().space(1), nullptr);
    EXPECT_EQ(engAnalyseFile("", path("big.dxf"), ""), 0);
    engPollStatus(&s);
    EXPECT_TRUE(s.stopped);

    flag = 0;
    ASSERT_EQ(loadThroughEngine(path("big.dxf")).status.result, kLoadOk);
    engPollStatus(&s);
    EXPECT_FALSE(s.stopped);
    engSetInterruptFlag(nullptr);
}

TEST_F(EngineFile, DwgThatIsNoDrawingFailsThePasses) {
    // Before AC1012, not a DWG at all, empty: refused whether or not a converter is installed.
    struct Row {
        const char* name;
        std::string bytes;
    };
    const Row rows[] = {
        {"r12.DWG", std::string("AC1009") + std::string(200, '\0')},
        {"r10.dwg", std::string("AC1006") + std::string(200, '\0')},
        {"text.dwg", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n"},
        {"empty.dwg", ""},
    };
    for (const Row& r : rows) {
        ASSERT_TRUE(writeFile(path(r.name), r.bytes));
        const Loaded l = loadThroughEngine(path(r.name));
        EXPECT_EQ(l.format, kFmtUnknown) << r.name;
        EXPECT_TRUE(l.status.finished);
        EXPECT_EQ(l.status.result, kLoadDwgFailed) << r.name;
        EXPECT_EQ(engGetRoot().space(1), nullptr);
    }
    // A damaged R2000 DWG never loads, whatever the converter makes of it.
    ASSERT_TRUE(writeFile(path("r2000.dwg"), std::string("AC1015") + std::string(200, '\0')));
    const Loaded l = loadThroughEngine(path("r2000.dwg"));
    EXPECT_TRUE(l.status.finished);
    EXPECT_NE(l.status.result, kLoadOk);
}

TEST_F(EngineFile, PassesNeedASourceAndOnlyReadRegularFiles) {
    EXPECT_NE(engAnalyseFile("", "", ""), 0);
    EXPECT_NE(engLoadFile("", "", ""), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.dxf"));
    for (const char* name : {"folder.dxf", "missing.dxf"}) {
        const Loaded l = loadThroughEngine(path(name));
        EXPECT_EQ(l.format, kFmtUnknown) << name;
        EXPECT_EQ(l.status.result, kLoadOpenFailed) << name;
    }
    const QByteArray fifo = QFile::encodeName(path("pipe.dxf"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    const Loaded l = loadThroughEngine(path("pipe.dxf")); // must not block
    EXPECT_EQ(l.status.result, kLoadOpenFailed);
    // A file over the size cap is refused before anything is read.
    ASSERT_TRUE(writeFile(path("small.dxf"), render(drawing(), Form::AsciiLf)));
    Tokenizer tk;
    LoadResult why = kLoadOk;
    EXPECT_FALSE(tk.openFile(path("small.dxf"), 100, &why));
    EXPECT_EQ(why, kLoadOpenFailed);
    Tokenizer ok;
    EXPECT_TRUE(ok.openFile(path("small.dxf"), 1 << 20, &why));
}

TEST_F(EngineFile, LogIsWrittenOnlyWhenAsked) {
    ASSERT_TRUE(writeFile(path("d.dxf"), render(drawing(), Form::AsciiLf)));
    engAnalyseFile(path("analyze.log"), path("d.dxf"), "");
    engLoadFile("", path("d.dxf"), "");
    EXPECT_TRUE(QFile::exists(path("analyze.log")));
    EXPECT_FALSE(QFile::exists(path("dxfread.log")));
    engLoadFile(path("dxfread.log"), path("d.dxf"), "");
    QFile log(path("dxfread.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("result: 0"));
}

TEST(MorritOptions, KeysAndValuesAsTheBridgeWritesThem) {
    Options o;
    parseOptions("CMD_ALL\r\n ---------------\r\nVER_DOWN\r\n 4\r\nVER_CNV\r\n 1\r\nORG_VER\r\n 6\r\n"
                 "CNV_VER\r\n 6\r\nDWGCDPG_R14\r\n ANSI_1252\r\nRTH_PATH\r\nC:\\style\\\r\n"
                 "SPACE_CNV\r\n 2\r\nSPACE_COMBINE\r\n-1\r\nSPLINE_DECOMP\r\n 1\r\n"
                 "POLYLINE_CNV\r\n102\r\nHATCH_IGNORE_MODE\r\n2\r\n",
                 &o);
    EXPECT_EQ(o.orgVer, 6);
    EXPECT_EQ(o.cnvVer, 6);
    EXPECT_EQ(o.verDown, 4);
    EXPECT_EQ(o.dwgCodePage, "ANSI_1252");
    EXPECT_EQ(o.spaceCnv, 2);
    EXPECT_EQ(o.spaceCombine, -1);
    EXPECT_EQ(o.splineDecomp, 1);
    EXPECT_EQ(o.polylineCnv, 102);
    EXPECT_EQ(o.hatchIgnoreMode, 2);

    // Values that are no numbers leave the defaults; a key without its value line is ignored;
    // LF-only files read the same.
    Options d;
    parseOptions("ORG_VER\nsix\nHATCH_IGNORE_MODE\n 2x\nDWGCDPG_R14\n\nSPACE_CNV", &d);
    EXPECT_EQ(d.orgVer, -1);
    EXPECT_EQ(d.hatchIgnoreMode, 0);
    EXPECT_EQ(d.dwgCodePage, "ANSI_932");
    EXPECT_EQ(d.spaceCnv, 0);

    // A missing or non-regular option file leaves the defaults.
    QTemporaryDir dir;
    Options m;
    EXPECT_FALSE(loadOptions(dir.filePath("none.chg"), &m));
    EXPECT_FALSE(loadOptions(dir.path(), &m));
    EXPECT_EQ(m.hatchIgnoreMode, 0);
}

namespace {

// Groups of a LINE with a handle, a layer, a colour and its points.
void addLine(Groups& g, int i) {
    char handle[16];
    std::snprintf(handle, sizeof handle, "%X", 0x100 + i);
    g.insert(g.end(), {{0, "LINE"}, {5, handle}, {8, i % 3 ? "L1" : "0"}, {62, std::to_string(i % 7)},
                       {10, std::to_string(i * 0.5)}, {20, std::to_string(-i * 1e-3)}, {30, "0"},
                       {11, std::to_string(i * 7e5)}, {21, "2.5"}, {31, "0"}});
}

// A drawing of `lines` lines with a polyline after every hundredth, and sections after ENTITIES.
std::string runsDrawing(int lines, const Groups& after = {}) {
    Groups g;
    section(g, "HEADER", header("AC1015"));
    section(g, "TABLES", {{0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "L1"}, {70, "0"}, {62, "3"}, {0, "ENDTAB"}});
    Groups ents;
    for (int i = 0; i < lines; ++i) {
        addLine(ents, i);
        if (i % 100 == 99)
            ents.insert(ents.end(), {{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {0, "VERTEX"}, {10, "0"}, {20, "0"},
                                     {0, "VERTEX"}, {10, "1"}, {20, "1"}, {0, "SEQEND"}});
    }
    section(g, "ENTITIES", ents);
    g.insert(g.end(), after.begin(), after.end());
    g.push_back({0, "EOF"});
    return render(g, Form::AsciiCrLf);
}

// A sink that keeps the type names of each run it is given.
class KeptRuns : public ModelSink {
public:
    int stopAt = -1; // the run it refuses
    bool begun = false;
    size_t tablesAtBegin = 0;
    std::vector<std::vector<std::string>> runs;
    bool begin(int64_t) override {
        begun = true;
        tablesAtBegin = engGetTableCount(1, kTabLayer);
        return stopAt != 0;
    }
    bool records() override {
        runs.push_back(kinds(engGetRoot().space(1)->modelSpace));
        return int(runs.size()) != stopAt;
    }
};

} // namespace

// A sink takes the model space in runs that end after a line of the file, in the order of the
// file; the runs together are the model space a load without a sink keeps.
TEST_F(EngineFile, ModelSinkTakesTheModelSpaceInRuns) {
    const std::string bytes = runsDrawing(20000, [] {
        Groups objects;
        section(objects, "OBJECTS", {{0, "DICTIONARY"}, {5, "C"}});
        return objects;
    }());
    ASSERT_EQ(load(bytes).status.result, kLoadOk);
    const std::vector<std::string> whole = kinds(engGetRoot().space(1)->modelSpace);
    ASSERT_EQ(whole.size(), 20000u + 200u * 4u);

    KeptRuns sink;
    engSetModelSink(&sink);
    ASSERT_EQ(load(bytes).status.result, kLoadOk);
    EXPECT_TRUE(sink.begun);
    // The tables, with the implied entries, are there when the sink begins.
    EXPECT_EQ(sink.tablesAtBegin, engGetTableCount(1, kTabLayer));
    ASSERT_GE(sink.runs.size(), 4u);
    std::vector<std::string> joined;
    for (size_t r = 0; r < sink.runs.size(); ++r) {
        if (r + 1 < sink.runs.size()) {
            EXPECT_GE(sink.runs[r].size(), 4096u);
            EXPECT_EQ(sink.runs[r].back(), "LINE");
        }
        joined.insert(joined.end(), sink.runs[r].begin(), sink.runs[r].end());
    }
    EXPECT_EQ(joined, whole);
    EXPECT_EQ(engGetRoot().space(1)->modelSpace.count(), 0u);
    // The sink is for one pass only.
    const size_t runs = sink.runs.size();
    ASSERT_EQ(load(bytes).status.result, kLoadOk);
    EXPECT_EQ(engGetRoot().space(1)->modelSpace.count(), whole.size());
    EXPECT_EQ(sink.runs.size(), runs);

    // A sink that refuses stops the load, at its beginning or at a run.
    for (const int stop : {0, 2}) {
        KeptRuns refusing;
        refusing.stopAt = stop;
        engSetModelSink(&refusing);
        Loaded l = load(bytes);
        EXPECT_EQ(l.status.result, kLoadSinkStopped) << stop;
        EXPECT_FALSE(l.status.stopped);
        EXPECT_EQ(engGetRoot().space(1), nullptr);
        EXPECT_EQ(refusing.runs.size(), size_t(stop));
    }
}

// A file whose later sections could change what a sink saw is loaded whole: the sink is never
// asked, and the model space is kept.
TEST_F(EngineFile, LaterSectionsKeepTheWholeLoad) {
    struct Row {
        const char* name; // of the section after ENTITIES
        bool whole;
    };
    const Row rows[] = {{"TABLES", true}, {"tables", true}, {"Blocks", true}, {"HEADER", true},
                        {"ENTITIES", true}, {"OBJECTS", false}, {"THUMBNAILIMAGE", false}};
    for (const Row& r : rows) {
        Groups after;
        section(after, r.name, {});
        const std::string bytes = runsDrawing(5000, after);
        KeptRuns sink;
        engSetModelSink(&sink);
        ASSERT_EQ(load(bytes).status.result, kLoadOk) << r.name;
        EXPECT_EQ(sink.begun, !r.whole) << r.name;
        EXPECT_EQ(engGetRoot().space(1)->modelSpace.count(), r.whole ? 5000u + 50u * 4u : 0u) << r.name;
        engSetModelSink(nullptr);
    }
    // Binary files and a selected layout are loaded whole too.
    Groups g;
    section(g, "HEADER", header("AC1015"));
    Groups ents;
    for (int i = 0; i < 100; ++i) addLine(ents, i);
    section(g, "ENTITIES", ents);
    g.push_back({0, "EOF"});
    KeptRuns sink;
    engSetModelSink(&sink);
    ASSERT_EQ(load(render(g, Form::Binary1)).status.result, kLoadOk);
    EXPECT_FALSE(sink.begun);
    EXPECT_EQ(engGetRoot().space(1)->modelSpace.count(), 100u);
    ASSERT_TRUE(writeOptions(path("layout.chg"), {{"SPACE_CNV", "2"}}));
    engSetModelSink(&sink);
    ASSERT_EQ(load(render(g, Form::AsciiLf), "t.dxf", path("layout.chg"), "Layout1").status.result, kLoadOk);
    EXPECT_FALSE(sink.begun);
    engSetModelSink(nullptr);
}

// The pipe gives the groups the tokenizer gives, in every form, up to the same end: a whole
// stream, one cut inside a group, or one with a bad group code, real or integer half-way; whether the worker
// fills the batches ahead (the reader filling those it finds missing) or only the reader does.
TEST(MorritPipe, GivesTheTokenizersGroups) {
    Groups g;
    section(g, "HEADER", header("AC1015"));
    Groups ents;
    for (int i = 0; ents.size() < 800000; ++i) {
        addLine(ents, i);
        ents.insert(ents.end(), {{0, "TEXT"}, {1, i % 2 ? "a text" : ""}, {370, "-2"}, {1001, "APP"},
                                 {1000, std::string(size_t(i % 90), 'x')}, {1071, std::to_string(i * 1000)}});
    }
    section(g, "ENTITIES", ents);
    g.push_back({0, "EOF"});
    enum class Damage { None, Cut, BadCode, BadReal, BadInt };
    for (const Form form : {Form::AsciiLf, Form::AsciiCrLf, Form::Binary1, Form::Binary2}) {
        std::string whole = render(g, form);
        ASSERT_GE(int64_t(whole.size()), TokenPipe::kWorkerBytes) << formName(form);
        const bool ascii = form == Form::AsciiLf || form == Form::AsciiCrLf;
        for (const Damage damage : {Damage::None, Damage::Cut, Damage::BadCode, Damage::BadReal, Damage::BadInt}) {
            if (damage != Damage::None && damage != Damage::Cut && !ascii) continue;
            std::string bytes = whole;
            if (damage == Damage::Cut) {
                // Cut inside the last group: after its code, or inside its text.
                bytes.resize(whole.size() - (form == Form::AsciiLf ? 4 : form == Form::AsciiCrLf ? 5 : 2));
            } else if (damage == Damage::BadCode) {
                // The code line of a record half-way through the stream.
                const std::string nl = form == Form::AsciiCrLf ? "\r\n" : "\n";
                const size_t at = bytes.find(nl + "0" + nl + "TEXT", bytes.size() / 2);
                ASSERT_NE(at, std::string::npos);
                bytes[at + nl.size()] = 'x';
            } else if (damage != Damage::None) {
                // The value of a record's real (a point) or integer (a weight) half-way through.
                const std::string nl = form == Form::AsciiCrLf ? "\r\n" : "\n";
                const std::string code = nl + (damage == Damage::BadReal ? "10" : "370") + nl;
                const size_t at = bytes.find(code, bytes.size() / 2);
                ASSERT_NE(at, std::string::npos);
                bytes[at + code.size()] = 'x';
            }
            // The reader as fast as it can be, pausing now and then (the worker runs ahead and
            // the reader catches up), or filling every batch itself.
            struct Reading {
                TokenPipe::Ahead ahead;
                bool pauses;
            };
            for (const Reading reading : {Reading{TokenPipe::Ahead::Worker, false}, Reading{TokenPipe::Ahead::Worker, true},
                                          Reading{TokenPipe::Ahead::Reader, false}}) {
                const TokenPipe::Ahead ahead = reading.ahead;
                SCOPED_TRACE(std::string(formName(form)) + " damage " + std::to_string(int(damage)) + " ahead " +
                             std::to_string(int(ahead)) + " pauses " + std::to_string(reading.pauses));
                Tokenizer direct, piped;
                direct.openMemory(bytes.data(), bytes.size());
                piped.openMemory(bytes.data(), bytes.size());
                TokenPipe pipe(piped, ahead);
                Token a, b;
                size_t n = 0, differ = 0;
                Tokenizer::Next na, nb;
                for (;;) {
                    na = direct.next(a);
                    nb = pipe.next(b);
                    if (na != nb || na != Tokenizer::Next::Token) break;
                    ++n;
                    if (reading.pauses && n % 50000 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(3));
                    bool same = a.code == b.code && a.type == b.type && a.binaryChunk == b.binaryChunk;
                    if (a.type == ItemType::Real) same = same && std::memcmp(&a.real, &b.real, sizeof a.real) == 0;
                    if (a.type == ItemType::Int || a.type == ItemType::Handle) same = same && a.integer == b.integer;
                    if (a.type == ItemType::Text || a.type == ItemType::Handle) same = same && a.text == b.text;
                    if (!same) ++differ;
                }
                EXPECT_EQ(na, nb);
                EXPECT_EQ(na, damage == Damage::None ? Tokenizer::Next::End : Tokenizer::Next::Error);
                EXPECT_EQ(direct.error(), pipe.error());
                EXPECT_EQ(direct.binary(), pipe.binary());
                EXPECT_EQ(differ, 0u);
                if (damage != Damage::None && damage != Damage::Cut) {
                    EXPECT_EQ(pipe.error(), damage == Damage::BadCode ? "bad group code"
                                            : damage == Damage::BadReal ? "bad real value"
                                                                        : "bad integer value");
                    EXPECT_LT(n, g.size() * 3 / 4);
                    EXPECT_GT(n, g.size() / 4);
                } else {
                    EXPECT_GE(n, g.size() - 10);
                }
                // The end stays the end.
                EXPECT_EQ(pipe.next(b), nb);
            }
        }
    }
}

// Reads bytes through a pipe with little address space left: 0 when the reader got the groups
// before the batch that ran out, each as the tokenizer gives it, then std::bad_alloc, and again
// on the next call.
int readWithLittleMemory(const std::string& bytes, TokenPipe::Ahead ahead, int groups) {
    const auto addressSpace = [] {
        std::FILE* f = std::fopen("/proc/self/status", "r");
        if (!f) return int64_t(0);
        char line[256];
        int64_t kb = 0;
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "VmSize:", 7) == 0) kb = std::atoll(line + 7);
        std::fclose(f);
        return kb * 1024;
    };
    // Large blocks are mapped on their own, each counted against the limit, and a worker takes
    // its memory from the same heap (else the allocator would serve them from memory it already
    // holds or reserved); free memory the earlier tests left at the top of the heap goes back.
    ::mallopt(M_ARENA_MAX, 1);
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    ::malloc_trim(0);
    // The limit comes before the pipe, whose worker starts filling at once: room for the
    // worker's stack besides.
    rlimit stack{};
    ::getrlimit(RLIMIT_STACK, &stack);
    const int64_t stackRoom =
        stack.rlim_cur != RLIM_INFINITY && stack.rlim_cur < (rlim_t(64) << 20) ? int64_t(stack.rlim_cur) : int64_t(8) << 20;
    rlimit old{};
    ::getrlimit(RLIMIT_AS, &old);
    rlimit tight = old;
    tight.rlim_cur = rlim_t(addressSpace() + (int64_t(4) << 20) + stackRoom + (int64_t(1) << 20));
    ::setrlimit(RLIMIT_AS, &tight);
    Tokenizer tk, direct;
    tk.openMemory(bytes.data(), bytes.size());
    direct.openMemory(bytes.data(), bytes.size());
    TokenPipe pipe(tk, ahead);
    Token t, d;
    int given = 0, thrown = 0, differ = 0;
    try {
        // Every group given is whole: none from the batch that ran out half made.
        while (pipe.next(t) == Tokenizer::Next::Token) {
            ++given;
            if (direct.next(d) != Tokenizer::Next::Token || d.code != t.code || d.type != t.type ||
                (d.type == ItemType::Text && d.text != t.text))
                ++differ;
        }
    } catch (const std::bad_alloc&) {
        ++thrown;
    }
    try {
        pipe.next(t);
    } catch (const std::bad_alloc&) {
        ++thrown;
    }
    ::setrlimit(RLIMIT_AS, &old);
    std::fprintf(stderr, "given %d of %d, thrown %d, differ %d\n", given, groups, thrown, differ);
    return thrown == 2 && given >= 2 && given < groups && differ == 0 ? 0 : 1;
}

// Memory running out while a batch is filled, by the worker or by the reader, reaches the reader.
TEST(MorritPipe, MemoryRunningOutReachesTheReader) {
    // Texts near the longest line: the batch holding them grows its room for texts past what
    // the allocator would find free on its heap.
    Groups g;
    Groups ents;
    for (int i = 0; i < 40; ++i) ents.insert(ents.end(), {{0, "TEXT"}, {1, std::string(900000, char('a' + i))}});
    section(g, "ENTITIES", ents);
    const std::string bytes = render(g, Form::AsciiLf);
    ASSERT_GE(int64_t(bytes.size()), TokenPipe::kWorkerBytes);
    for (const TokenPipe::Ahead ahead : {TokenPipe::Ahead::Worker, TokenPipe::Ahead::Reader})
        EXPECT_EXIT(std::exit((readWithLittleMemory(bytes, ahead, int(g.size())))), ::testing::ExitedWithCode(0), "")
            << int(ahead);
}

// The groups of a record read from a large stream (read ahead in batches, number groups taken
// straight from them) are stored as from a small one read group by group: numbers inside an
// application group left out, numbers of the extended data kept, reals to the bit at every scale.
// Texts that records repeat are matched against the last ones read: each record keeps its own
// text when many share their first eight bytes, differ only in length, outnumber the texts kept,
// are too long to be kept or are empty, in any order.
TEST_F(EngineFile, RepeatedTextsKeepTheirOwnBytes) {
    std::vector<std::string> names = {"ABCDEFGH", "ABCDEFGHI", "ABCDEFGHIJ", "ABCDEFGHJ", "A", "AA", "B", "",
                                      std::string(64, 'q'), std::string(65, 'q'), std::string(65, 'q') + "r"};
    for (int i = 0; i < 40; ++i) names.push_back("LAYERNAME_" + std::to_string(i));
    Groups ents;
    std::vector<std::string> expect;
    for (size_t i = 0; i < 3000; ++i) {
        // Runs of one name, strides through all of them, and jumps back to recent ones.
        const size_t pick = i < 1000 ? (i / 3) % names.size() : i < 2000 ? (i * 7) % names.size() : (i * i) % 5;
        ents.insert(ents.end(), {{0, "LINE"}, {8, names[pick]}, {6, names[(pick + 1) % names.size()]},
                                 {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}});
        expect.push_back(names[pick]);
    }
    Groups g;
    section(g, "HEADER", header("AC1015"));
    section(g, "ENTITIES", ents);
    g.push_back({0, "EOF"});
    for (const Form form : {Form::AsciiLf, Form::Binary2}) {
        SCOPED_TRACE(formName(form));
        ASSERT_EQ(load(render(g, form)).status.result, kLoadOk);
        const Space* sp = engGetRoot().space(1);
        ASSERT_NE(sp, nullptr);
        ASSERT_EQ(sp->modelSpace.count(), expect.size());
        size_t wrong = 0;
        for (size_t i = 0; i < expect.size(); ++i) {
            const Record r = sp->modelSpace.at(i);
            const size_t pick = size_t(std::find(names.begin(), names.end(), expect[i]) - names.begin());
            if (text(engGetItemText(r, 8)) != expect[i] ||
                text(engGetItemText(r, 6)) != names[(pick + 1) % names.size()])
                ++wrong;
        }
        EXPECT_EQ(wrong, 0u);
    }
}

TEST_F(EngineFile, LargeStreamRecordsStoredAsSmallOnes) {
    const auto drawing = [](int lines) {
        Groups g;
        section(g, "HEADER", header("AC1015"));
        Groups ents;
        const double scales[] = {1e-3, 1.0, 1e3, 1e7};
        for (int i = 0; i < lines; ++i) {
            char hex[16], x[32], y[32];
            std::snprintf(hex, sizeof hex, "%X", 0x100 + i);
            const double s = scales[i % 4];
            std::snprintf(x, sizeof x, "%.17g", s * (i % 97) / 7.0);
            std::snprintf(y, sizeof y, "%.17g", -s * (i % 89) / 3.0);
            ents.insert(ents.end(), {{0, "LINE"}, {5, hex}, {102, "{ACAD_REACTORS"}, {330, "1F"}, {62, "3"},
                                     {40, "9.5"}, {102, "}"}, {100, "AcDbEntity"}, {8, "L1"}, {62, "1"},
                                     {10, x}, {20, y}, {30, i % 5 ? "0" : "-0"}, {11, y}, {21, x}, {31, "1e-300"},
                                     {1001, "APP"}, {1040, "0.5"}, {1070, "7"}, {10, x}});
        }
        section(g, "ENTITIES", ents);
        g.push_back({0, "EOF"});
        return render(g, Form::AsciiLf);
    };
    const auto itemsOf = [](size_t records) {
        std::vector<std::vector<std::pair<int, uint64_t>>> out;
        const Space* sp = engGetRoot().space(1);
        if (!sp) return out;
        for (size_t r = 0; r < records && r < sp->modelSpace.count(); ++r) {
            const Record rec = sp->modelSpace.at(r);
            out.emplace_back();
            for (size_t i = 0; i < rec.itemCount(); ++i) {
                const Item it = rec.item(i);
                uint64_t v = uint64_t(it.integer);
                if (it.type == ItemType::Real) std::memcpy(&v, &it.real, sizeof v);
                if (it.type == ItemType::Text) v = it.text;
                out.back().emplace_back(it.code, v);
            }
        }
        return out;
    };
    const int few = 40;
    const std::string small = drawing(few);
    ASSERT_LT(int64_t(small.size()), TokenPipe::kWorkerBytes);
    ASSERT_EQ(load(small, "small.dxf").status.result, kLoadOk);
    const auto expected = itemsOf(few);
    ASSERT_EQ(expected.size(), size_t(few));
    // Handle, layer, colour 1, the two points, then the extended data.
    EXPECT_EQ(expected[0].size(), 13u);
    EXPECT_EQ(expected[0][2], std::make_pair(62, uint64_t(1)));
    const std::string large = drawing(40000);
    ASSERT_GE(int64_t(large.size()), TokenPipe::kWorkerBytes);
    ASSERT_EQ(load(large, "large.dxf").status.result, kLoadOk);
    EXPECT_EQ(engGetRoot().space(1)->modelSpace.count(), 40000u);
    EXPECT_EQ(itemsOf(few), expected);
}

// A pipe dropped after a few groups stops its worker, which may be waiting to hand more over.
TEST(MorritPipe, DroppedEarlyStopsItsWorker) {
    Groups g;
    Groups ents;
    for (int i = 0; i < 60000; ++i) addLine(ents, i);
    section(g, "ENTITIES", ents);
    const std::string bytes = render(g, Form::AsciiLf);
    ASSERT_GE(int64_t(bytes.size()), TokenPipe::kWorkerBytes);
    for (const int read : {0, 1, 50000}) {
        Tokenizer tk;
        tk.openMemory(bytes.data(), bytes.size());
        TokenPipe pipe(tk);
        Token t;
        for (int i = 0; i < read; ++i) ASSERT_EQ(pipe.next(t), Tokenizer::Next::Token);
    }
}

// The look for later sections: a line SECTION with a name two lines on, wherever it falls in
// the windows the file is read through; what it cannot tell counts as a section.
TEST_F(EngineFile, SectionAheadFindsLaterSections) {
    const std::string lead = "  0\nSECTION\n  2\nENTITIES\n";
    struct Row {
        std::string tail;
        bool found;
    };
    const Row rows[] = {
        {"  0\nSECTION\n  2\nTABLES\n  0\nENDSEC\n", true},
        {"  0\r\nSECTION\r\n  2\r\nblocks\r\n", true},
        {"  0\nSECTION\n  2\nOBJECTS\n  0\nENDSEC\n  0\nEOF\n", false},
        {"  0\nSECTION\n  2\nHEADER", true},  // the last line without its end
        {"  0\nSECTION\n  2\n", false},        // no name: the load fails on it
        {"  1\nSECTIONS\n  2\nTABLES\n", false},
        {"  1\n SECTION\n  2\nTABLES\n", false},
    };
    // Padding puts the tail before, across and after the first window's end (1 MiB).
    const size_t window = size_t(1) << 20;
    for (const Row& r : rows) {
        for (const size_t at : {size_t(100), window - 40, window - 12, window - 5, window, window + 3}) {
            std::string bytes = lead;
            while (bytes.size() + 12 < at) bytes += "999\nxxxxxxx\n";
            bytes.resize(at, 'x');
            bytes.back() = '\n';
            bytes += r.tail;
            ASSERT_TRUE(writeFile(path("ahead.dxf"), bytes));
            Tokenizer tk;
            ASSERT_TRUE(tk.openFile(path("ahead.dxf"), kMaxFileBytes));
            EXPECT_EQ(tk.sectionAhead(int64_t(lead.size()), {"HEADER", "TABLES", "BLOCKS", "ENTITIES"}), r.found)
                << r.tail << " at " << at;
        }
    }
    // The pipe looks at the groups it read ahead and then at the file after them.
    for (const bool later : {false, true}) {
        Groups g;
        Groups ents;
        for (int i = 0; i < 60000; ++i) addLine(ents, i);
        section(g, "ENTITIES", ents);
        if (later) section(g, "TABLES", {});
        ASSERT_TRUE(writeFile(path("ahead.dxf"), render(g, Form::AsciiLf)));
        Tokenizer tk;
        ASSERT_TRUE(tk.openFile(path("ahead.dxf"), kMaxFileBytes));
        TokenPipe pipe(tk);
        Token t;
        for (int i = 0; i < 2; ++i) ASSERT_EQ(pipe.next(t), Tokenizer::Next::Token);
        EXPECT_EQ(pipe.sectionAhead({"TABLES"}), later);
        for (int i = 0; i < 500000; ++i) ASSERT_EQ(pipe.next(t), Tokenizer::Next::Token);
        EXPECT_EQ(pipe.sectionAhead({"TABLES"}), later);
    }
}
