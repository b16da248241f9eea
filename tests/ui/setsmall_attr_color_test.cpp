// Attribute files (tokens, limits, extensions and the messages of the read and write steps)
// and the colour profile (user, construction-line and extent colours, the used-colour list,
// plotter pen colours).

#include "tests/ui/settings_test_env.h"

#include "platform/codepage.h"
#include "platform/ini.h"
#include "ui/settings/profile_attr.h"
#include "ui/settings/profile_color.h"
#include "ui/settings/profile_scan.h"

#include <array>
#include <climits>
#include <random>

namespace {

using tvtest::readBytes;
using tvtest::SettingsTest;
using tvtest::utf16File;
using tvtest::writeBytes;

// Fixture for the attribute-file tests. A test builds its input as raw bytes under home() and
// hands the full path to the reader or writer, so the bytes on disk, the extension and the
// encoding are under its control.
class AttrFileTest : public SettingsTest {
protected:
    QString file(const QString& name) const { return home() + QLatin1Char('/') + name; }
};

// Tokens fill names and values in turn. A tab or a line end closes a token, and neither of them
// says which list comes next, so a single extra line end swaps the roles of all that follows.
TEST_F(AttrFileTest, TokensAlternateBetweenNamesAndValues) {
    struct Case {
        const char* what;
        QString text;
        QStringList names, values;
    };
    // Second case traced: a goes to names, b to values, the empty line to names, c to values and d
    // to names. That leaves three names against two values, and the read still returns 1.
    const Case cases[] = {
        {"one pair", QStringLiteral("name\tvalue\r\n"), {QStringLiteral("name")}, {QStringLiteral("value")}},
        {"an empty line is an empty token", QStringLiteral("a\tb\n\nc\td"),
         {QStringLiteral("a"), QString(), QStringLiteral("d")}, {QStringLiteral("b"), QStringLiteral("c")}},
        {"CR, LF and CR LF each end one token", QStringLiteral("a\rb\nc\r\nd"),
         {QStringLiteral("a"), QStringLiteral("c")}, {QStringLiteral("b"), QStringLiteral("d")}},
        {"a value without a line end", QStringLiteral("寸法\t１２"), {QStringLiteral("寸法")}, {QStringLiteral("１２")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeBytes(file(QStringLiteral("a.pd13")), utf16File(c.text)));
        QStringList names, values;
        // The limit of 50 is far above the token counts here, so only the splitting decides the
        // result.
        EXPECT_EQ(CkProfileAttr().ReadAttr(names, values, 50, file(QStringLiteral("a.pd13"))), 1);
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(values, c.values);
    }
}

// ReadAttr returns 1 for a full read, 0 when the file holds more pairs than the limit, -6 for a
// name over 16 or a value over 64 characters, and -1 for a missing file, an empty one or an
// extension it does not accept.
TEST_F(AttrFileTest, ResultsOfLimitsLengthsAndNames) {
    const QString n16(16, QLatin1Char('n')), v64(64, QLatin1Char('v'));
    const QString three = QStringLiteral("a\t1\r\nb\t2\r\nc\t3\r\n");
    struct Case {
        const char* what;
        QString name;
        QByteArray bytes;
        int limit;
        int result;
        // Compared with the number of names only. The name is stored before its value is looked
        // at, so a 65-character value leaves 1 here, while a 17-character name leaves 0.
        qsizetype pairs;
    };
    // In the "exactly the limit" case three pairs are followed by empty tokens only, and these do
    // not count as a pair too many. A fourth pair with text, d and 4, turns the result into 0,
    // with the first three pairs kept.
    const Case cases[] = {
        {"16 and 64 characters fit", QStringLiteral("x.pd13"), utf16File(n16 + QLatin1Char('\t') + v64), 5, 1, 1},
        {"a 17-character name", QStringLiteral("x.pd13"), utf16File(n16 + QStringLiteral("n\tv")), 5, -6, 0},
        {"a 65-character value", QStringLiteral("x.pd13"), utf16File(QStringLiteral("n\t") + v64 + QLatin1Char('v')), 5,
         -6, 1},
        {"exactly the limit", QStringLiteral("x.pd13"), utf16File(three + QStringLiteral("\r\n\t\n")), 3, 1, 3},
        {"one pair over the limit", QStringLiteral("x.pd13"), utf16File(three + QStringLiteral("d\t4")), 3, 0, 3},
        {"older kind in capitals", QStringLiteral("list.PDF"), utf16File(three), 3, 1, 3},
        {"code page 932 without a mark", QStringLiteral("sj.pd13"), plat::fromUnicode(u"部品\t歯車\r\n"), 3, 1, 1},
        {"another extension", QStringLiteral("list.txt"), utf16File(three), 3, -1, 0},
        {"an empty file", QStringLiteral("e.pd13"), QByteArray("\xFF\xFE", 2), 3, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = file(c.name);
        ASSERT_TRUE(writeBytes(path, c.bytes));
        QStringList names, values;
        EXPECT_EQ(CkProfileAttr().ReadAttr(names, values, c.limit, path), c.result);
        EXPECT_EQ(names.size(), c.pairs);
        // The limit caps the list whatever the result is, so a caller with room for that many
        // names can't be overrun.
        EXPECT_LE(names.size(), c.limit);
    }
    QStringList names, values;
    EXPECT_EQ(CkProfileAttr().ReadAttr(names, values, 3, file(QStringLiteral("missing.pd13"))), -1);
}

// Empty names and values survive the round trip because the tab and the CR LF are written for them
// too. Without both, the alternation of the reader would slip by one token.
TEST_F(AttrFileTest, WriteGivesUtf16LinesThatReadBack) {
    const QStringList names{QStringLiteral("図番"), QString(), QStringLiteral("材質")};
    const QStringList values{QStringLiteral("A-001"), QStringLiteral("x"), QString()};
    const QString path = file(QStringLiteral("w.pd13"));
    ASSERT_EQ(CkProfileAttr().WriteAttr(names, values, path), 1);
    EXPECT_EQ(readBytes(path), utf16File(QStringLiteral("図番\tA-001\r\n\tx\r\n材質\t\r\n")));
    QStringList n2, v2;
    EXPECT_EQ(CkProfileAttr().ReadAttr(n2, v2, 10, path), 1);
    EXPECT_EQ(n2, names);
    EXPECT_EQ(v2, values);

    // Two values against three names are refused with -2, the same result as a wrong extension or
    // a folder that does not exist.
    EXPECT_EQ(CkProfileAttr().WriteAttr(names, values.mid(1), path), -2);
    EXPECT_EQ(CkProfileAttr().WriteAttr(names, values, file(QStringLiteral("w.txt"))), -2);
    EXPECT_EQ(CkProfileAttr().WriteAttr(names, values, home() + QStringLiteral("/no/such/dir/w.pd13")), -2);
    // The extension is refused before a file is created, so nothing is left behind.
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("w.txt"))));
}

// ReadChosenFile turns the outcome of a read into a message and a plain 1 or 0. Only the
// over-limit case is a question: OK keeps the pairs that fit, Cancel gives them up.
TEST_F(AttrFileTest, ChosenFileStepsShowTheirMessages) {
    const QString three = QStringLiteral("a\t1\r\nb\t2\r\nc\t3\r\n");
    ASSERT_TRUE(writeBytes(file(QStringLiteral("four.pd13")), utf16File(three + QStringLiteral("d\t4\r\n"))));
    ASSERT_TRUE(writeBytes(file(QStringLiteral("long.pd13")), utf16File(QString(17, QLatin1Char('n')) + QStringLiteral("\tv"))));
    ASSERT_TRUE(writeBytes(file(QStringLiteral("list.txt")), utf16File(three)));
    struct Case {
        const char* what;
        QString name;
        int answer;
        int result;
        UINT message; // 0: none
        qsizetype pairs;
    };
    const Case cases[] = {
        {"more than fits, take them", QStringLiteral("four.pd13"), IDOK, 1, 2142, 3},
        {"more than fits, cancelled", QStringLiteral("four.pd13"), IDCANCEL, 0, 2142, 0},
        {"too long a name", QStringLiteral("long.pd13"), IDOK, 0, 2145, 0},
        {"wrong extension", QStringLiteral("list.txt"), IDOK, 0, 2139, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tvtest::MessageBoxRecorder boxes(c.answer);
        // Both lists start with an old entry. A size of 0 afterwards shows that a failure or a
        // cancel empties them, and a size of 3 that new pairs replace the old ones instead of
        // joining them.
        QStringList names{QStringLiteral("old")}, values{QStringLiteral("old")};
        EXPECT_EQ(CqnAttrValue::ReadChosenFile(names, values, 3, file(c.name)), c.result);
        EXPECT_EQ(names.size(), c.pairs);
        EXPECT_EQ(values.size(), c.pairs);
        ASSERT_EQ(boxes.requests().size(), 1u);
        EXPECT_EQ(boxes.requests()[0].messageId, c.message);
        if (c.message == 2142) {
            // The low four bits of a message box type hold its button set; the mask drops the icon
            // and other flags.
            EXPECT_EQ(boxes.requests()[0].type & 0xF, MB_OKCANCEL);
        }
    }
    tvtest::MessageBoxRecorder boxes;
    // One name against two values can't be paired, so the write fails with message 2140, and both
    // lists come back empty.
    QStringList names{QStringLiteral("a")}, values{QStringLiteral("b"), QStringLiteral("c")};
    EXPECT_EQ(CqnAttrValue::WriteChosenFile(names, values, file(QStringLiteral("w.pd13"))), 0);
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(boxes.requests()[0].messageId, 2140u);
    EXPECT_TRUE(names.isEmpty() && values.isEmpty());
}

// A cancel in the file dialog differs from a failure after a file was chosen: the result is 0 in
// both, but here the lists keep their contents.
TEST_F(AttrFileTest, CancelledDialogsLeaveTheListsAlone) {
    QStringList names{QStringLiteral("n")}, values{QStringLiteral("v")};
    EXPECT_EQ(CqnAttrValue().ReadData(names, values, 5), 0);
    EXPECT_EQ(CqnAttrValue().WriteData(names, values), 0);
    EXPECT_EQ(names, QStringList{QStringLiteral("n")});
    EXPECT_EQ(values, QStringList{QStringLiteral("v")});
}

// ---------------------------------------------------------------- colours

class ColorProfileTest : public SettingsTest {
protected:
    // Path of the colour profile, for writing and reading it behind the back of CkProfileColor. It
    // must be the file that class uses itself; the plotter test compares it with GetProfileName().
    QString colorFile() const { return Zilui_GetStylePath() + QStringLiteral("TvColr.ini"); }
};

// Color1 decides whether a section is read at all. Once it is there, each later entry is taken or
// skipped on its own.
TEST_F(ColorProfileTest, SectionsFillOnlyWhatTheFileHolds) {
    ASSERT_TRUE(writeBytes(colorFile(), utf16File(QStringLiteral("[UserColor]\r\nColor2=1 2 3\r\n"
                                                                 "[CLineColor]\r\nColor1=10 20\r\nColor3=300 0 0\r\n"
                                                                 "[ExtentColor]\r\nColor1=  7   8 9\r\n"))));
    // Every element starts with its own value, so one that was left alone can be told from one
    // that was overwritten.
    COLORREF user[3] = {11, 12, 13}, cline[3] = {21, 22, 23}, extent[2] = {31, 32};
    EXPECT_EQ(CkProfileColor().ReadColor(user, 3, cline, 3, extent, 2), 1);
    // No Color1: the whole user array stays, Color2 notwithstanding.
    EXPECT_EQ(user[0], 11u);
    EXPECT_EQ(user[1], 12u);
    // Missing numbers count as 0; an empty later entry keeps its element; the low byte counts.
    EXPECT_EQ(cline[0], RGB(10, 20, 0));
    EXPECT_EQ(cline[1], 22u);
    // 300 does not fit a colour byte: 300 - 256 = 44 is what remains.
    EXPECT_EQ(cline[2], RGB(44, 0, 0));
    EXPECT_EQ(extent[0], RGB(7, 8, 9));
    EXPECT_EQ(extent[1], 32u);
}

TEST_F(ColorProfileTest, RandomColoursRoundTrip) {
    // A fixed seed gives the same colours on each run. The mask keeps the three colour bytes,
    // since the stored text "red green blue" has no place for a fourth.
    std::mt19937 rng(7);
    COLORREF user[16], cline[4], extent[8];
    for (COLORREF& c : user) c = rng() & 0xFFFFFF;
    for (COLORREF& c : cline) c = rng() & 0xFFFFFF;
    for (COLORREF& c : extent) c = rng() & 0xFFFFFF;
    ASSERT_EQ(CkProfileColor().WriteColor(user, 16, cline, 4, extent, 8), 1);
    EXPECT_EQ(plat::iniReadString(colorFile(), QStringLiteral("UserColor"), QStringLiteral("Color1")).value(),
              QStringLiteral("%1 %2 %3").arg(GetRValue(user[0])).arg(GetGValue(user[0])).arg(GetBValue(user[0])));
    COLORREF u2[16] = {}, c2[4] = {}, e2[8] = {};
    CkProfileColor().ReadColor(u2, 16, c2, 4, e2, 8);
    EXPECT_TRUE(std::equal(user, user + 16, u2));
    EXPECT_TRUE(std::equal(cline, cline + 4, c2));
    EXPECT_TRUE(std::equal(extent, extent + 8, e2));
    // A null array skips its section both ways.
    COLORREF keep[4] = {1, 2, 3, 4};
    CkProfileColor().ReadColor(nullptr, 0, keep, 4, nullptr, 0);
    EXPECT_TRUE(std::equal(cline, cline + 4, keep));
}

// Unlike the ColorN entries, this list holds one decimal number per colour. Reading stops at the
// given maximum, at text that is no number and at a 0, so 255,65280,0,16711680 yields two colours
// and the last one is not reached.
TEST_F(ColorProfileTest, UsedColourList) {
    struct Case {
        const char* stored;
        int max;
        std::vector<COLORREF> read;
    };
    const Case cases[] = {
        {"255,65280,0,16711680", 8, {255, 65280}},
        {"1,2,3", 2, {1, 2}},
        {"5,x,6", 8, {5}},
        {"16777215", 8, {16777215}},
        {"", 8, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_TRUE(plat::iniWriteString(colorFile(), QStringLiteral("ExtentColor"), QStringLiteral("LstColor"),
                                         QString::fromLatin1(c.stored)));
        COLORREF out[8] = {};
        const int n = CkProfileColor().ReadExtColor(out, c.max);
        EXPECT_EQ(std::vector<COLORREF>(out, out + n), c.read);
    }
    // RGB(1, 2, 3) has red in the low byte: 1 + 2 * 256 + 3 * 65536 = 197121, the first number
    // expected below.
    const COLORREF used[3] = {RGB(1, 2, 3), 0xFFFFFF, 42};
    EXPECT_EQ(CkProfileColor().WriteExtColor(used, 3), 1);
    EXPECT_EQ(plat::iniReadString(colorFile(), QStringLiteral("ExtentColor"), QStringLiteral("LstColor")).value(),
              QStringLiteral("197121,16777215,42"));
}

TEST_F(ColorProfileTest, PlotterColoursComeFromTheProgramFolderWithoutCreatingIt) {
    const QString pen = Zilui_GetBinPath() + QStringLiteral("penplot.col");
    // The rest of the test needs the file to be absent, and this folder is the program's own, so a
    // stray file stops the test here.
    ASSERT_FALSE(QFile::exists(pen)) << "the test program's folder holds a pen colour file";
    COLORREF colors[3] = {1, 2, 3};
    CkProfileColor profile;
    EXPECT_EQ(profile.ReadPlotterColor(colors, 3), 0);
    EXPECT_FALSE(QFile::exists(pen));
    EXPECT_EQ(colors[0], 1u);
    // Looking for the plotter file must not leave the profile pointing at it, or later reads and
    // writes of the same object would go to the wrong file.
    EXPECT_EQ(profile.GetProfileName(), colorFile());
    EXPECT_EQ(profile.ReadPlotterColor(colors, 0), 0);
}

// Writing into an existing file without a byte order mark keeps its encoding. A switch to UTF-16
// would show as FF FE at the start, and the Japanese comment line must survive the rewrite.
TEST_F(ColorProfileTest, CodePage932FileStaysCodePage932) {
    QByteArray sjis = plat::fromUnicode(u"; 色の設定\r\n[UserColor]\r\nColor1=1 2 3\r\n");
    ASSERT_TRUE(writeBytes(colorFile(), sjis));
    const COLORREF user[2] = {RGB(4, 5, 6), RGB(7, 8, 9)};
    // Null arrays leave the other two sections out, so only the user colours change.
    CkProfileColor().WriteColor(user, 2, nullptr, 0, nullptr, 0);
    const QByteArray after = readBytes(colorFile());
    EXPECT_FALSE(after.startsWith("\xFF\xFE"));
    EXPECT_TRUE(after.contains(plat::fromUnicode(u"; 色の設定")));
    EXPECT_TRUE(after.contains("Color2=7 8 9"));
}

} // namespace

namespace {

// The number lists of the colour keys, scanned as the C runtime's %d and %u do.
TEST(ProfileScanTest, NumberListsScanAsTheRuntimeDoes) {
    struct Case {
        const char* text;
        char16_t sep;
        int scanned;
        std::array<int, 3> values; // -7: left alone
    };
    // A blank separator matches any run of white space, a tab included. With a comma, blanks are
    // skipped before a number but not before the comma, so "1 ,2" stops after one number while "1,
    // -2" goes on. A lone sign is no number, and values out of range stick at INT_MAX or INT_MIN.
    const Case cases[] = {
        {"10 20 30", u' ', 3, {10, 20, 30}},
        {"  10\t20", u' ', 2, {10, 20, -7}},
        {"10,20,30", u' ', 1, {10, -7, -7}},
        {"1, -2,+3", u',', 3, {1, -2, 3}},
        {"1 ,2", u',', 1, {1, -7, -7}},
        {"-,1", u',', 0, {-7, -7, -7}},
        {"99999999999,-99999999999", u',', 2, {INT_MAX, INT_MIN, -7}},
        {"", u',', 0, {-7, -7, -7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The filler equals the -7 of the table, so the array comparison also proves that elements
        // past the scanned count were not touched.
        std::array<int, 3> out{-7, -7, -7};
        EXPECT_EQ(tvui::scanInts(QString::fromLatin1(c.text), c.sep, out.data(), 3), c.scanned);
        EXPECT_EQ(out, c.values);
    }
    unsigned u = 0;
    EXPECT_TRUE(tvui::scanUnsigned(u" 4294967295", u));
    EXPECT_EQ(u, 4294967295u);
    EXPECT_TRUE(tvui::scanUnsigned(u"99999999999", u));
    EXPECT_EQ(u, 4294967295u);
    // A minus sign is accepted and the value wraps, so -1 becomes 4294967295, whereas a number
    // that is too large is held at that same maximum.
    EXPECT_TRUE(tvui::scanUnsigned(u"-1", u));
    EXPECT_EQ(u, 4294967295u);
    EXPECT_FALSE(tvui::scanUnsigned(u"x1", u));
}

} // namespace
