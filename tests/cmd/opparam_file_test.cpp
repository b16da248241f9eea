// "Command.Val": the text form of the remembered command parameters, and its load at start-up
// and save at exit.

#include "appshell_support.h"

#include "cmd/app/cmd_param_file.h"
#include "platform/codepage.h"
#include "platform/regular_file.h"
#include "ui/settings/profile_customize.h"
#include "ui/settings/profile_id_info.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <random>

namespace {

using tvtest::AppShellTest;
using tvtest::TestApp;

// Initial() is what fills the table with names and IDs. A CkProfileIdInfo that skips it resolves
// no name, which WithoutATableEveryLineIsDropped relies on.
CkProfileIdInfo loadedTable() {
    CkProfileIdInfo table;
    table.Initial();
    return table;
}

// The file's text after one read and one write.
QString roundTrip(const QByteArray& in, const CkProfileIdInfo& table) {
    // The parser runs first and its list goes straight to the formatter with the same table, so a
    // name has to resolve to an ID and that ID back to a name for a line to survive.
    return plat::toUnicode(ckFormatCmdParamText(ckParseCmdParamText(in, table), table));
}

// The count before the first comma decides how many values are written back, not the number of
// values found. "3,1,2" has count 3 and two values, so the third is written as 0. Numbers come out
// with six significant digits and a three-digit exponent, so 1e15 becomes 1e+015. Each written
// line ends in CR LF even if the input line had no line end.
TEST(CmdParamText, LinesReadAndWrittenBack) {
    const CkProfileIdInfo table = loadedTable();
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"ID_LINE=0\r\n", "ID_LINE=0\r\n"},
        {"ID_LINE=3,1,2\r\n", "ID_LINE=3,1,2,0\r\n"},
        {"ID_LINE=1,0.123456789\r\n", "ID_LINE=1,0.123457\r\n"},
        {"ID_LINE=2,1e15,-2.5e-7", "ID_LINE=2,1e+015,-2.5e-007\r\n"},
        // No comma: count 0, whatever follows the "=".
        {"ID_LINE=5\r\n", "ID_LINE=0\r\n"},
        {"ID_LINE\r\n", "ID_LINE=0\r\n"},
        // Unreadable and missing pieces stay 0; a negative count reads nothing.
        {"ID_LINE=3,abc, 7x,\r\n", "ID_LINE=3,0,7,0\r\n"},
        {"ID_LINE=-2,4,5\r\n", "ID_LINE=0\r\n"},
        // Values that are no finite number stay 0.
        {"ID_LINE=4,nan,1e400,-inf,+2.5\r\n", "ID_LINE=4,0,0,0,2.5\r\n"},
        // Names in any case; unknown names and empty lines are dropped on the way back.
        {"id_line=1,4\nNO_SUCH_COMMAND=1,9\r\n\r\nID_LINE_CONTINUE=1,8\r\n",
         "ID_LINE=1,4\r\nID_LINE_CONTINUE=1,8\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(roundTrip(c.in, table), QString::fromLatin1(c.out)) << c.in;
}

TEST(CmdParamText, CountAbove24IsClampedTo24Values) {
    const CkProfileIdInfo table = loadedTable();
    QByteArray line = "ID_LINE=30";
    // Slot i gets the value i + 1, so a shifted or skipped value shows up as a wrong number in the
    // loop below.
    for (int i = 1; i <= 30; ++i) line += "," + QByteArray::number(i);
    const std::vector<CKCmdPrmValue> list = ckParseCmdParamText(line + "\r\n", table);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].m_nCmdID, 1092);
    // The stored count is cut to 24 along with the values. If it stayed 30, a later write would go
    // past the 24 slots.
    EXPECT_EQ(list[0].m_nCount, 24);
    for (int i = 0; i < 24; ++i) EXPECT_EQ(list[0].m_dValues[size_t(i)], i + 1);
    QByteArray expected = "ID_LINE=24";
    for (int i = 1; i <= 24; ++i) expected += "," + QByteArray::number(i);
    EXPECT_EQ(ckFormatCmdParamText(list, table), expected + "\r\n");
}

TEST(CmdParamText, WithoutATableEveryLineIsDropped) {
    const CkProfileIdInfo empty;
    const std::vector<CKCmdPrmValue> list = ckParseCmdParamText("ID_LINE=1,4\r\n", empty);
    // A line with an unknown name still yields an entry, marked with ID -1. It is the formatter
    // that drops it, not the parser.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].m_nCmdID, -1);
    // Formatting uses a loaded table here, so the empty result comes from the ID -1 and not from a
    // missing table.
    EXPECT_TRUE(ckFormatCmdParamText(list, loadedTable()).isEmpty());
    std::vector<CKCmdPrmValue> known(1);
    known[0].m_nCmdID = 1092;
    // The opposite direction: the ID is valid, but the empty table has no name for it, so no line
    // can be written.
    EXPECT_TRUE(ckFormatCmdParamText(known, empty).isEmpty());
}

// Values keep six significant digits at every scale, signs and exponents included.
TEST(CmdParamText, ValuesKeepSixDigitsAtEveryScale) {
    const CkProfileIdInfo table = loadedTable();
    std::mt19937 rng(51);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    for (double scale : {1e-9, 1e-3, 1.0, 1e3, 1e7, 1e15}) {
        std::vector<CKCmdPrmValue> list(1);
        list[0].m_nCmdID = 1092;
        list[0].m_nCount = 24;
        // Odd slots are negative and the magnitudes lie between 1 and 10 times the scale, so both
        // signs are tried at each scale.
        for (int i = 0; i < 24; ++i) list[0].m_dValues[size_t(i)] = (i % 2 ? -1 : 1) * mantissa(rng) * scale;
        // A zero has a tolerance of 0 in the check below, so it must come back exactly.
        list[0].m_dValues[23] = 0.0;
        const std::vector<CKCmdPrmValue> back = ckParseCmdParamText(ckFormatCmdParamText(list, table), table);
        ASSERT_EQ(back.size(), 1u);
        ASSERT_EQ(back[0].m_nCount, 24);
        for (int i = 0; i < 24; ++i) {
            const double v = list[0].m_dValues[size_t(i)];
            // Six significant digits leave an error of at most half a unit in the sixth digit.
            // That is 5e-6 relative for a leading 1 and less for larger leading digits: 1.2345649
            // is written as 1.23456, off by 4.9e-6 where about 6.2e-6 is allowed.
            EXPECT_NEAR(back[0].m_dValues[size_t(i)], v, std::fabs(v) * 5e-6) << scale << " " << i;
        }
    }
}

QString cmdValPath() { return QDir(Zilui_GetStylePath()).filePath(QStringLiteral("Command.Val")); }

// The QFile closes when it goes out of scope, so the bytes are on disk before the application
// starts. A failed ASSERT_TRUE leaves only this helper, not the calling test.
void writeRaw(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray readRaw(const QString& path) {
    QByteArray bytes;
    plat::readRegularFile(path, 1 << 20, &bytes);
    return bytes;
}

// -1 means there is no entry for the ID, which keeps it apart from an entry that exists with count
// 0.
int findCount(CZilApp& app, int id) {
    for (const CKCmdPrmValue& v : app.ckGetCmdPrmList())
        if (v.m_nCmdID == id) return v.m_nCount;
    return -1;
}

TEST_F(AppShellTest, CommandValLoadedAtStartAndSavedAtExit) {
    struct Case {
        int sysCmdParam;
        bool loaded;
    } cases[] = {{1, true}, {0, false}};
    for (const Case& c : cases) {
        // The setting has to be in the profile before InitInstance runs, because the start decides
        // there whether the file is loaded.
        CkProfileCustomize().WriteCmdParam(c.sysCmdParam);
        writeRaw(cmdValPath(), "ID_LINE=2,10,0.5\r\nID_FILE_PRINT_SHEETSET=1,3\r\n");
        TestApp app;
        ASSERT_TRUE(app.InitInstance());
        EXPECT_EQ(findCount(app, 1092), c.loaded ? 2 : -1) << c.sysCmdParam;
        // This run's values are added to the list and go into the file too.
        CKCmdPrmValue run;
        run.m_nCmdID = 1091;
        // Setting slot 0 raises the count to 1, which is why the saved line reads
        // ID_LINE_CONTINUE=1,7.
        run.ckSetValue(0, 7.0);
        app.ckGetCmdPrmList().push_back(run);
        app.ckGetMainFrame()->close();
        tvtest::spinEvents();
        app.ExitInstance();
        // The setting governs only the load. With 0 the file is still written at exit, so its old
        // lines are replaced by this run's single entry.
        EXPECT_EQ(readRaw(cmdValPath()), c.loaded ? QByteArray("ID_LINE=2,10,0.5\r\nID_FILE_PRINT_SHEETSET=1,3\r\n"
                                                               "ID_LINE_CONTINUE=1,7\r\n")
                                                  : QByteArray("ID_LINE_CONTINUE=1,7\r\n"))
            << c.sysCmdParam;
        // ExitInstance leaves the list empty, so the second case cannot pick up values from the
        // first.
        EXPECT_TRUE(app.ckGetCmdPrmList().empty());
    }
}

TEST_F(AppShellTest, CommandValWithoutIdTable) {
    // Answer yes: the start ends before the parameters and the file stays as it was; answer
    // no: the start goes on without names and the file is rewritten empty.
    struct Case {
        int answer;
        const char* after;
    } cases[] = {{IDYES, "ID_LINE=1,4\r\n"}, {IDNO, ""}};
    for (const Case& c : cases) {
        writeRaw(cmdValPath(), "ID_LINE=1,4\r\n");
        // The answer is set in advance, since the question comes up while InitInstance is running.
        m_boxes.setAnswer(c.answer);
        TestApp app;
        app.idTableFails = true;
        // The result is not asserted, because answering yes is meant to end the start early. For
        // the same reason the main frame may be missing on the next line.
        app.InitInstance();
        if (app.ckGetMainFrame()) app.ckGetMainFrame()->close();
        tvtest::spinEvents();
        app.ExitInstance();
        EXPECT_EQ(readRaw(cmdValPath()), QByteArray(c.after)) << c.answer;
    }
}

TEST_F(AppShellTest, CommandValThatIsNoRegularFileIsNotRead) {
    // mkpath makes a directory with the file's own name, so the path exists but cannot be read as
    // a regular file.
    ASSERT_TRUE(QDir().mkpath(cmdValPath()));
    TestApp app;
    ASSERT_TRUE(app.InitInstance());
    EXPECT_TRUE(app.ckGetCmdPrmList().empty());
    app.ckGetMainFrame()->close();
    tvtest::spinEvents();
    app.ExitInstance();
    // The save at exit must leave the directory in place too.
    EXPECT_TRUE(QFileInfo(cmdValPath()).isDir());
}

} // namespace
