// The IGES file of the 3D export, byte for byte against files written by hand (lines ended by
// CR LF, the global section broken at column 72, the terminate counts), and the export dialog
// through command 1564: the modeller program looked up and started with an argument list, the
// output in the private temporary folder, Cancel and a second 実行 during the export.

#include "op_fixture.h"

#include "cmd/app/app.h"
#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "cmd/pages/iges_writer.h"
#include "cmd/pages/zorp_solid_dialog.h"
#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/text/ltext.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "tests/support/test_env.h"
#include "ui/kit/win_msg.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <random>

namespace {

// Checks the writer on its own first and then through the running program. The writer tests feed
// entities through one helper into a file in a fresh folder and compare its bytes, or read its
// numbers back. The dialog tests send the menu command to a real frame, with the dialog's static
// clock and starter hooks and the modal dialog handler replaced, so a run needs no user and starts
// no process unless a test removes the starter. The fixed clock keeps the time stamp in the global
// section the same on every run.
const QDateTime kClock(QDate(2026, 1, 2), QTime(3, 4, 5));

// Fills with blanks on the right up to n bytes. A text already that long comes back whole, not
// cut, because a QByteArray of zero or negative size is empty.
QByteArray pad(QByteArray s, int n) {
    return s + QByteArray(n - s.size(), ' ');
}

// A file of hand-made lines: each padded to 72 columns, the sequence field, CR LF.
QByteArray lines(const std::vector<std::pair<QByteArray, QByteArray>>& rows) {
    // The sequence field is 8 bytes, as in "S      1", so a row is 72 + 8 columns and, with CR LF,
    // 82 bytes.
    QByteArray out;
    for (const auto& [text, seq] : rows)
        out += pad(text, 72) + seq + "\r\n";
    return out;
}

// Colour 0 and line type 1 are set explicitly because the hand-written directory rows depend on
// them. The caller owns the line.
std::unique_ptr<CZlLine> line(double x1, double y1, double x2, double y2) {
    auto l = std::make_unique<CZlLine>(_CZlEntAttr(), tagDVT2D{x1, y1}, tagDVT2D{x2, y2});
    l->m_mcColor1 = MCOLOR(0);
    l->m_byLType = 1;
    return l;
}

// Writes the entities with the fixed clock into dir; the file's bytes.
QByteArray writeAll(const QString& dir, const std::vector<CZlEnt*>& ents, const QByteArray& name,
                    int* result) {
    // The real path differs on every run, so the name written into the global section is passed
    // separately. The expected bytes can then hold a constant such as "/t/x.zig".
    const QString out = QDir(dir).filePath(QStringLiteral("t.zig"));
    CKIgesWriter w(out, out + QStringLiteral("__WK__"), name, kClock);
    *result = w.ckWrite(
        int(ents.size()), [&](int i) { return ents[size_t(i)]; }, nullptr);
    QFile f(out);
    // A file that was not made reads as empty bytes, so callers check the result code first to
    // tell a refused export from wrong content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(IgesFile, LineByteForByte) {
    QTemporaryDir dir;
    auto l = line(0, 0, 100, 50);
    // The expected rows hold colour 0. Checking the mapping first tells a changed entity colour
    // apart from a writer that formats the row wrongly.
    ASSERT_EQ(kIgesColor(l->iColor1(1)), 0);
    int result = -1;
    const QByteArray got = writeAll(dir.path(), {l.get()}, "/t/x.zig", &result);
    ASSERT_EQ(result, CKIgesWriter::kOk);
    // The first global row fills its 72 columns exactly, ending on a comma, so the second begins
    // with a new value. The prefixes count bytes: 8H for "/t/x.zig", 13H for "260102.030405". In
    // the parameter row the data takes 64 columns and the next 8 hold the number of the entity's
    // first directory row. The last row repeats the row count of each section: 1, 2, 2 and 1.
    const QByteArray want = lines({
        {"", "S      1"},
        {"1H,,1H;,7Hunknown,8H/t/x.zig,7Hunknown,7Hunknown,32,8,24,8,56,7Hunknown,", "G      1"},
        {"1.0,2,2HMM,1,.01,13H260102.030405,1.D-005,10000,,,8,7,;", "G      2"},
        {"     110       1       0       1       1       0       0       000000000", "D      1"},
        {"     110       0       0       1       0                               0", "D      2"},
        {pad("110,0.,0.,0.,100.,50.,0.;", 64) + "       1", "P      1"},
        {"S      1G      2D      2P      1", "T      1"},
    });
    EXPECT_EQ(got, want);
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("t.zig__WK__"))))
        << "the work file goes";
}

TEST(IgesFile, CircleAndClockwiseArc) {
    QTemporaryDir dir;
    auto c = std::make_unique<CZlCirc>();
    c->vc = {5, 5};
    c->r = 10;
    c->m_mcColor1 = MCOLOR(0);
    c->m_byLType = 1;
    auto a = std::make_unique<CZlArc>();
    a->vc() = {0, 0};
    a->vs() = {10, 0};
    a->ve() = {0, 10};
    a->r = 10;
    // Direction 0 is the clockwise case: from (10,0) to (0,10) the long way round. The file's arcs
    // run counterclockwise, so the writer has to swap the ends.
    a->dir = 0;
    a->m_mcColor1 = MCOLOR(0);
    a->m_byLType = 1;
    // The text stands between the two written entities to show that a skipped one uses up no
    // directory or parameter number: the arc still gets directory row 3 and parameter row 2.
    auto text = std::make_unique<CZlLtext>();
    int result = -1;
    const QByteArray got = writeAll(dir.path(), {c.get(), text.get(), a.get()}, "/t/x.zig", &result);
    ASSERT_EQ(result, CKIgesWriter::kOk);
    const QList<QByteArray> rows = got.split('\n');
    // One start row, two global, four directory, two parameter and one terminate row, plus the
    // empty piece that split leaves after the last LF.
    ASSERT_EQ(rows.size(), 1 + 2 + 4 + 2 + 1 + 1);
    EXPECT_EQ(rows[3], "     100       1       0       1       1       0       0       000000000D      1\r");
    EXPECT_EQ(rows[5], "     100       2       0       1       1       0       0       000000000D      3\r");
    // A circle is written as an arc whose start and end are the same point, the centre less the
    // radius in x: 5 - 10 = -5, at y 5.
    EXPECT_EQ(rows[7], pad("100,0.,5.,5.,-5.,5.,-5.,5.;", 64) + "       1P      1\r");
    EXPECT_EQ(rows[8], pad("100,0.,0.,0.,0.,10.,10.,0.;", 64) + "       3P      2\r")
        << "clockwise: end point first";
    EXPECT_EQ(rows[9], pad("S      1G      2D      4P      2", 72) + "T      1\r");
    // Only entities of other kinds: nothing, and no file.
    const QString out = QDir(dir.path()).filePath(QStringLiteral("none.zig"));
    // The callback returns the text as the only entity. The result must be kNothing, not an error,
    // since the dialog tests expect separate messages for the two cases.
    CKIgesWriter w(out, out + QStringLiteral("__WK__"), "/n", kClock);
    CZlEnt* only = text.get();
    EXPECT_EQ(w.ckWrite(
                  1, [&](int) { return only; }, nullptr),
              CKIgesWriter::kNothing);
    EXPECT_FALSE(QFile::exists(out));
}

TEST(IgesFile, GlobalSectionKeepsEveryByteOfLongAndJapanesePaths) {
    // The first path is 5 + 120 + 9 = 134 bytes, longer than a row. The second has 20 characters
    // but 32 bytes in UTF-8, so a count of characters would give 20H where 32H is needed.
    const QByteArray paths[] = {"/tmp/" + QByteArray(120, 'a') + "/temp.zig",
                                QStringLiteral(u"/tmp/図面フォルダ/temp.zig").toUtf8()};
    for (const QByteArray& path : paths) {
        int n = 0;
        const QByteArray g = CKIgesWriter::ckGlobalSection(path, kClock, &n);
        QByteArray text;
        const QList<QByteArray> rows = g.split('\n');
        for (int i = 0; i < n; ++i) {
            const QByteArray& r = rows[i];
            // 80 columns and the CR; split has taken the LF away.
            ASSERT_EQ(r.size(), 81) << i;
            EXPECT_EQ(r.mid(72), QByteArray("G") + QByteArray::number(i + 1).rightJustified(7, ' ') + "\r");
            // Joining the 72 data columns without trimming rebuilds the running text. A row broken
            // early and filled with blanks would leave a gap inside the name, and the search below
            // would fail.
            text += r.left(72);
        }
        EXPECT_GT(n, 2) << "the name continues on the next line";
        const QByteArray holl = QByteArray::number(path.size()) + "H" + path + ",";
        EXPECT_TRUE(text.contains(holl)) << "the count is the bytes";
    }
}

TEST(IgesFile, NumbersAndMaps) {
    // Whole numbers keep their point, fractions are rounded to eight decimals, and negative zero
    // or a tiny negative value loses its sign, so "-0." is never expected.
    const struct {
        double v;
        const char* text;
    } cases[] = {{12.5, "12.5"},
                 {100, "100."},
                 {0, "0."},
                 {-0.0, "0."},
                 {-1e-12, "0."},
                 {-5, "-5."},
                 {0.123456789, "0.12345679"},
                 {1e7 + 0.25, "10000000.25"},
                 {1e-3, "0.001"}};
    for (const auto& c : cases)
        EXPECT_EQ(kIgesNumber(c.v), QByteArray(c.text)) << c.v;
    // Colours 4 and 5 change places, the others from 1 to 8 stay as they are, and a number outside
    // that range, such as 9, becomes 0.
    const int colors[][2] = {{1, 1}, {2, 2}, {3, 3}, {4, 5}, {5, 4}, {6, 6}, {7, 7}, {8, 8}, {0, 0}, {9, 0}};
    for (const auto& c : colors)
        EXPECT_EQ(kIgesColor(c[0]), c[1]) << c[0];
    // Several line types share one font, for example 2 and 6 both give 2. Types outside 1 to 8
    // fall back to font 1.
    const int fonts[][2] = {{1, 1}, {2, 2}, {6, 2}, {3, 5}, {4, 4}, {7, 4}, {5, 3}, {8, 3}, {0, 1}, {9, 1}};
    for (const auto& f : fonts)
        EXPECT_EQ(kIgesLineFont(f[0]), f[1]) << f[0];
}

// Random lines at several scales: every line is 80 columns, the numbers read back.
TEST(IgesFile, RandomLinesAtScalesRoundTrip) {
    QTemporaryDir dir;
    // The constant seed repeats the same lines on every run, so a failure can be reproduced.
    std::mt19937 rng(11);
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        std::uniform_real_distribution<double> u(-scale, scale);
        std::vector<std::unique_ptr<CZlLine>> owned;
        std::vector<CZlEnt*> ents;
        for (int i = 0; i < 50; ++i) {
            const double x = u(rng), y = u(rng);
            // Every fifth line has equal end points. Such a line of no length must still be
            // written, or the record count below would be short.
            owned.push_back(line(x, y, i % 5 == 0 ? x : u(rng), i % 5 == 0 ? y : u(rng)));
            ents.push_back(owned.back().get());
        }
        int result = -1;
        const QByteArray got = writeAll(dir.path(), ents, "/t", &result);
        ASSERT_EQ(result, CKIgesWriter::kOk);
        QByteArray params;
        for (const QByteArray& r : got.split('\n'))
            if (!r.isEmpty()) {
                ASSERT_EQ(r.size(), 81) << scale;
                // Only the first 64 columns are data; the directory number behind them would
                // otherwise run into the values. Rows are joined before splitting, so a record may
                // span more than one row.
                if (r[72] == 'P') params += r.left(64);
            }
        const QList<QByteArray> records = params.simplified().replace(" ", "").split(';');
        // Fifty records each end in a semicolon, so split gives one more, empty piece.
        ASSERT_EQ(records.size(), 51);
        for (int i = 0; i < 50; ++i) {
            const QList<QByteArray> v = records[i].split(',');
            ASSERT_EQ(v.size(), 7);
            auto* l = static_cast<CZlLine*>(ents[size_t(i)]);
            // Eight decimals round by at most 5e-9, which 1e-8 covers. The second term allows for
            // the precision of a double at large values: at scale 1e7 the limit becomes 2e-8.
            EXPECT_NEAR(v[1].toDouble(), l->vs().x, 1e-8 + 1e-15 * scale);
            EXPECT_NEAR(v[5].toDouble(), l->ve().y, 1e-8 + 1e-15 * scale);
        }
    }
}

// ---------------------------------------------------------------- the dialog

class ZorpTest : public optest::OpFixture {
protected:
    void SetUp() override {
        // The modeller is installed before the program starts: its menu has the 3D command.
        m_program = install(true);
        OpFixture::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // hooks would be set on a fixture that is half built.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(ckGetZilApp() && ckGetZilApp()->ckIs3DExportAvailable());
        CDlgZorpSolid::s_clock = [] { return kClock; };
        // Records the call and reports success, so the export runs to its end without a process.
        CDlgZorpSolid::s_starter = [this](const QString& program, const QStringList& args) {
            starts.push_back({program, args});
            if (onStart) onStart();
            return true;
        };
        // Answers in place of the user: the export dialog gets IDOK, any other dialog IDCANCEL.
        // The pointer is kept so that a clock hook can press its buttons while the export runs.
        m_previous = plat::setModalDialogHandler([this](const plat::ModalDialogRequest& r) -> int {
            auto* d = dynamic_cast<CDlgZorpSolid*>(r.dialog);
            if (!d) return IDCANCEL;
            dialog = d;
            if (!grabbed)
                grabbed = d->grab().save(tvtest::artifactPath(QStringLiteral("zorp_solid_dialog.png")));
            if (selected)
                if (auto* b = qobject_cast<QAbstractButton*>(d->GetDlgItem(CDlgZorpSolid::IDC_SELECTED)))
                    b->click();
            return IDOK;
        });
    }
    // The hooks are static and capture this fixture, so they must be cleared before it goes, or a
    // later test would call into a destroyed object.
    void TearDown() override {
        plat::setModalDialogHandler(std::move(m_previous));
        CDlgZorpSolid::s_clock = nullptr;
        CDlgZorpSolid::s_starter = nullptr;
        OpFixture::TearDown();
    }
    // The modeller's folder with a program of that name (executable or not).
    QString install(bool executable) {
        const QString folder = m_dir.path();
        QFile f(QDir(folder).filePath(QStringLiteral("PrzmRun")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The script writes its argument count and its first argument, one per line, to a file
        // named after itself with ".args" added. A path split at a blank would show as a count
        // above 1.
        f.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$0.args\"\n");
        f.close();
        // Permissions are set on every call, so installing again with false takes the execute
        // right away from a program that had it.
        f.setPermissions(executable ? QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                    : QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        plat::RegKey k;
        EXPECT_TRUE(k.create(plat::RegRoot::CurrentUser,
                             QStringLiteral("Software\\VorneFieldServices\\Prism Works")));
        EXPECT_TRUE(k.setString(QStringLiteral("INSTALL"), folder));
        return f.fileName();
    }
    void addLine(double x1, double y1, double x2, double y2) {
        // release() hands the line over to the group; the test must not delete it.
        group()->ckInc(line(x1, y1, x2, y2).release(), 1, 0, nullptr);
    }
    void run3D() {
        tvui::SendMessage(frame, WM_COMMAND, ID_ZORP_SOLID, 0);
        spin(0);
    }
    QStringList messages() const {
        QStringList out;
        for (const auto& r : boxes())
            out << r.text;
        return out;
    }

    // Removes only the registry value. The program file stays, so this tests a folder that can't
    // be looked up, not a missing program.
    void uninstall() {
        plat::RegKey k;
        ASSERT_TRUE(
            k.open(plat::RegRoot::CurrentUser, QStringLiteral("Software\\VorneFieldServices\\Prism Works")));
        k.deleteValue(QStringLiteral("INSTALL"));
    }

    QTemporaryDir m_dir;
    QString m_program;
    std::vector<std::pair<QString, QStringList>> starts;
    std::function<void()> onStart;
    CDlgZorpSolid* dialog = nullptr;
    bool selected = false;
    bool grabbed = false;

private:
    plat::ModalDialogHandler m_previous;
};

TEST_F(ZorpTest, ExportStartsTheModellerWithTheFileAsItsOneArgument) {
    const QString program = m_program;
    addLine(0, 0, 100, 50);
    run3D();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].first, program);
    const QString out = CDlgZorpSolid::ckOutputPath();
    EXPECT_EQ(starts[0].second, QStringList{out});
    EXPECT_EQ(QFileInfo(out).absolutePath(), QFileInfo(plat::privateTempDir()).absoluteFilePath())
        << "the private temporary folder";
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray got = f.readAll();
    EXPECT_TRUE(got.contains(pad("110,0.,0.,0.,100.,50.,0.;", 64) + "       1P      1\r\n"));
    EXPECT_FALSE(QFile::exists(out + QStringLiteral("__WK__")));
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(ZorpTest, ARealProgramGetsThePathAsItsSingleArgument) {
    const QString program = m_program;
    // With no starter hook the dialog starts the installed script as a real process.
    CDlgZorpSolid::s_starter = nullptr;
    addLine(0, 0, 10, 0);
    run3D();
    const QString args = program + QStringLiteral(".args");
    // The process runs on its own, so the test waits up to five seconds. The size is checked too,
    // because the shell creates the file before printf fills it.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(args) && QFileInfo(args).size() > 0, 5000);
    QFile f(args);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("1\n") + CDlgZorpSolid::ckOutputPath() + u'\n');
}

TEST_F(ZorpTest, WithoutAnExecutableModellerNothingIsWrittenOrStarted) {
    addLine(0, 0, 10, 0);
    const QString out = CDlgZorpSolid::ckOutputPath();
    // The output path is the same for each export, so a file left by an earlier one would make the
    // check below fail wrongly.
    QFile::remove(out);
    // First the folder is not registered, then it is registered again but its program lacks the
    // execute right. Both must end in the same message.
    for (bool present : {false, true}) {
        if (present)
            install(false);
        else
            uninstall();
        run3D();
        EXPECT_TRUE(starts.empty());
        ASSERT_FALSE(messages().isEmpty());
        EXPECT_TRUE(messages().back().startsWith(QStringLiteral(u"実行環境が正しくありません。")));
        EXPECT_FALSE(QFile::exists(out));
    }
}

TEST_F(ZorpTest, OnlyOtherEntitiesOrNothingSelected) {
    group()->ckInc(new CZlLtext(), 1, 0, nullptr);
    run3D();
    EXPECT_EQ(messages().back(), QStringLiteral(u"解析可能な要素が存在しません。"));
    addLine(0, 0, 10, 0);
    // A line that can be exported is now in the drawing but not selected, so this failure comes
    // from the selection and has its own message.
    selected = true;
    run3D();
    EXPECT_EQ(messages().back(), QStringLiteral(u"ファイル編集中にエラーが発生しました。"));
    EXPECT_TRUE(starts.empty());
}

TEST_F(ZorpTest, SecondPressIsIgnoredAndCancelKeepsTheEarlierFile) {
    addLine(0, 0, 10, 0);
    run3D();
    ASSERT_EQ(starts.size(), 1u);
    const QString out = CDlgZorpSolid::ckOutputPath();
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray earlier = f.readAll();
    f.close();
    // A press of 実行 while the export runs does nothing.
    CDlgZorpSolid::s_clock = [this] {
        if (dialog) {
            EXPECT_EQ(dialog->ckGetState(), 1);
            dialog->OnOK();
        }
        return kClock;
    };
    // The clock always gives the same time, so this extra line is what makes the second file
    // differ from the first.
    addLine(0, 0, 20, 0);
    run3D();
    EXPECT_EQ(starts.size(), 2u) << "one start for one export";
    // Cancel during the pass: no start, the earlier file stays.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray second = f.readAll();
    f.close();
    CDlgZorpSolid::s_clock = [this] {
        if (dialog) dialog->OnCancel();
        return kClock;
    };
    addLine(0, 0, 30, 0);
    run3D();
    EXPECT_EQ(starts.size(), 2u);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), second);
    // Shows that the second export did replace the file. Without it, the comparison above could
    // pass with a file that is never rewritten.
    EXPECT_NE(second, earlier);
}

} // namespace
