// The read pass of the bridge through the engine: work copy, option file, analyse and load,
// stop requests, layouts, the block index and the text conversions.
#include "db/dxf/bridge/bridge.h"
#include "db/dxf/bridge/kervun.h"
#include "db/geom/mvar.h"

#include "platform/paths.h"
#include "tests/db/dxf_bridge_support.h"
#include "tests/support/test_env.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Drives brReadDxfFile on small drawings written into a temporary home, then checks what the pass
// leaves behind: its return value, the option file, logs, work copies, message boxes and the
// blocks that can be reached. The bridge functions take no handle, so they answer for whatever
// drawing the latest pass left in the process. Tests therefore call read() first and query
// afterwards. The stop flag and the library-mode flag are process-wide statics too, so the fixture
// zeroes them before and after a test. Tests that look at the work copy need log switch 1, because
// the path given to the engine is taken from the analyse log.
class BridgeRead : public ::testing::Test {
protected:
    void SetUp() override {
        _CKMVar::sm_bDxfInterrupt = 0;
        _CKMVar::sm_bUseOpenDirectIF = 0;
        // Both folders must exist before the first write, since opening a QFile creates no
        // directories. A fatal failure here keeps gtest from running the test body.
        ASSERT_TRUE(QDir(m_home.path()).mkpath(QStringLiteral("Style")));
        ASSERT_TRUE(QDir(m_home.path()).mkpath(QStringLiteral("in")));
    }
    void TearDown() override {
        // Runs even when an ASSERT left the test body early, so a flag set by one test cannot stop
        // or divert the next.
        _CKMVar::sm_bDxfInterrupt = 0;
        _CKMVar::sm_bUseOpenDirectIF = 0;
    }
    QString style() const { return m_home.path() + QStringLiteral("/Style"); }
    // Overwrites a file of the same name. A name with a folder part, such as "a.b/drawing", needs
    // that folder made beforehand.
    QString input(const QString& name, const QByteArray& bytes) {
        const QString p = m_home.path() + QStringLiteral("/in/") + name;
        dxftest::writeFile(p, bytes);
        return p;
    }
    // The converter's call: mode bits 0, log switch as given, pass flags 2.
    int read(const QString& source, int logSwitch = 0, int paper = 0, const QString* layout = nullptr,
             const QString& styleFolder = QString()) {
        // An empty styleFolder stands for the fixture's Style folder, so an empty folder cannot be
        // passed on to the bridge through this helper.
        return brReadDxfFile(source, styleFolder.isEmpty() ? style() : styleFolder, QStringLiteral("/nowhere"),
                             0, logSwitch, 1, 2, 0, paper, layout);
    }
    // The source path the engine was given, from the analyse log.
    QString analysedPath() const {
        const QByteArray log = dxftest::readFile(style() + QStringLiteral("/analyze.log"));
        const QByteArray first = log.left(log.indexOf('\n'));
        // The prefix "analyse: " is 9 characters long, hence mid(9). A log that is absent or
        // starts differently gives an empty path.
        return first.startsWith("analyse: ") ? QFile::decodeName(first.mid(9)) : QString();
    }
    QStringList workCopiesLeft() const {
        // QDir::System adds entries that QDir::Files alone leaves out, such as dangling links on
        // Unix, so a leftover of that kind is counted too.
        return QDir(plat::privateTempDir()).entryList({QStringLiteral("INWORK*")}, QDir::Files | QDir::System);
    }

    // gtest constructs a new fixture object for each test, so neither the home nor the recorder is
    // shared between tests.
    tvtest::ScopedTempHome m_home;
    tvtest::MessageBoxRecorder m_boxes;
};

TEST_F(BridgeRead, LoadsASmallR2000FileAndLeavesTheSecondOptionForm) {
    const QString src = input(QStringLiteral("drawing.dxf"), dxftest::smallDxf("AC1015"));
    ASSERT_EQ(read(src), 1);
    EXPECT_EQ(brFormatCode(), morrit::kFmtAC1015);
    EXPECT_EQ(brLayoutsApply(), 1);
    // A null name selects the entities of the drawing: smallDxf writes two LINEs and one INSERT,
    // which makes 3. The LINEs inside the blocks do not count.
    EXPECT_EQ(brSelectBlock(nullptr), 3);
    const QByteArray opt = dxftest::readFile(style() + QStringLiteral("/dxfcv.chg"));
    // The load pass writes its form after the analyse pass, so the file left on disk starts with
    // CMD_ALL. The watcher in StopRequestDuringTheLoadPass depends on this same prefix.
    EXPECT_TRUE(opt.startsWith("CMD_ALL\r\n ---------------\r\nVER_DOWN\r\n 4\r\nVER_CNV\r\n 1\r\nORG_VER\r\n 6\r\n"));
    EXPECT_TRUE(opt.contains("\r\nHATCH_IGNORE_MODE\r\n2\r\n"));
    EXPECT_TRUE(m_boxes.requests().empty());
    // The converter passes log switch 0: no log files.
    EXPECT_FALSE(QFile::exists(style() + QStringLiteral("/analyze.log")));
    EXPECT_FALSE(QFile::exists(style() + QStringLiteral("/dxfread.log")));
}

TEST_F(BridgeRead, LayoutsDoNotApplyToR12AndUnanalysedFiles) {
    const QString r12 = input(QStringLiteral("r12.dxf"), dxftest::smallDxf("AC1009"));
    const QString layout = QStringLiteral("Layout1");
    ASSERT_EQ(read(r12, 0, 1, &layout), 1);
    EXPECT_EQ(brFormatCode(), morrit::kFmtAC1009);
    EXPECT_EQ(brLayoutsApply(), 0);
    // The R12 file keeps its entities although a layout was named.
    EXPECT_EQ(brSelectBlock(nullptr), 3);
    // A pass that never analysed keeps format code 10: no layouts.
    EXPECT_EQ(read(QString()), 0);
    // The failed pass also replaces the R12 code of the pass before it; the format code does not
    // outlive its drawing.
    EXPECT_EQ(brFormatCode(), morrit::kFmtNotAnalysed);
    EXPECT_EQ(brLayoutsApply(), 0);
}

TEST_F(BridgeRead, StyleFolderWithOrWithoutTrailingSeparator) {
    const QString src = input(QStringLiteral("drawing.dxf"), dxftest::smallDxf("AC1015"));
    for (const QString& folder : {style(), style() + QLatin1Char('/')}) {
        SCOPED_TRACE(folder.toStdString());
        // Without this the second round could read the option file left by the first.
        QFile::remove(style() + QStringLiteral("/dxfcv.chg"));
        ASSERT_EQ(read(src, 0, 0, nullptr, folder), 1);
        const auto entries = dxftest::optionEntries(dxftest::readFile(style() + QStringLiteral("/dxfcv.chg")));
        ASSERT_FALSE(entries.empty());
        bool found = false;
        for (const auto& [k, v] : entries) {
            if (k != "RTH_PATH") continue;
            found = true;
            // Both spellings must end in exactly one separator. optionEntries keeps leading
            // blanks, so this also pins that the path line has none, unlike " 4" under VER_DOWN.
            EXPECT_EQ(v, QFile::encodeName(style() + QLatin1Char('/')));
        }
        EXPECT_TRUE(found);
        EXPECT_TRUE(QDir(style()).entryList({QStringLiteral("*dxfcv*")}, QDir::Files).contains(QStringLiteral("dxfcv.chg")));
    }
}

TEST_F(BridgeRead, WorkCopyIsPrivateExclusiveAndRemoved) {
    // Fixed names planted where a careless pass would write: both must stay untouched.
    const QString victim = m_home.path() + QStringLiteral("/victim.txt");
    dxftest::writeFile(victim, "keep");
    const QString priv = plat::privateTempDir();
    ASSERT_FALSE(priv.isEmpty());
    // Writing through a link changes its target, so a pass that opened this fixed name for writing
    // would show up as changed bytes in victim.txt.
    ASSERT_TRUE(QFile::link(victim, priv + QStringLiteral("/INWORK#####.dxf")));
    ASSERT_TRUE(QFile::link(victim, QDir::tempPath() + QStringLiteral("/INWORK#####.dxf")));

    struct Case {
        const char* name;
        // Ending the work copy must share with the source, empty for none. The dot in the folder
        // "a.b" must not count as an extension, and ".DXF" must keep its case.
        const char* ext;
    } cases[] = {{"drawing.dxf", ".dxf"}, {"drawing", ""}, {"a.b/drawing", ""}, {"plan.v2.DXF", ".DXF"}};
    ASSERT_TRUE(QDir(m_home.path()).mkpath(QStringLiteral("in/a.b")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString src = input(QString::fromUtf8(c.name), dxftest::smallDxf("AC1015"));
        // Log switch 1 makes the engine write analyze.log, which analysedPath() needs.
        ASSERT_EQ(read(src, 1), 1);
        const QFileInfo used(analysedPath());
        EXPECT_EQ(used.absolutePath(), QFileInfo(priv).absoluteFilePath());
        EXPECT_TRUE(used.fileName().startsWith(QStringLiteral("INWORK#####")));
        const QString ext = QString::fromUtf8(c.ext);
        if (ext.isEmpty()) EXPECT_FALSE(used.fileName().contains(QLatin1Char('.')));
        else EXPECT_TRUE(used.fileName().endsWith(ext));
        // This also catches reuse of the planted name: exists() follows a link, and victim.txt is
        // there, so the check would fail.
        EXPECT_FALSE(used.exists()) << "work copy left behind";
    }
    EXPECT_EQ(dxftest::readFile(victim), QByteArray("keep"));
    // The planted link is the one entry allowed; a second one would be a copy left by some round.
    EXPECT_EQ(workCopiesLeft(), QStringList{QStringLiteral("INWORK#####.dxf")});
}

TEST_F(BridgeRead, SourceThatCannotBeCopiedIsReadInPlace) {
    // A folder is no regular file: no copy, and the engine refuses it.
    const QString folder = m_home.path() + QStringLiteral("/in/folder.dxf");
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_EQ(read(folder, 1), 0);
    // The log names the folder itself, which shows that the engine was really asked to analyse the
    // source and that the pass did not give up at the failed copy.
    EXPECT_EQ(analysedPath(), folder);
    EXPECT_TRUE(workCopiesLeft().isEmpty());
}

TEST_F(BridgeRead, PathOutsideCodePage932Opens) {
    // é and the emoji have no form in code page 932, while Ω and 図面 do. A path narrowed to that
    // code page on the way would no longer name this file.
    const QString src = input(QStringLiteral("é😀Ω図面.dxf"), dxftest::smallDxf("AC1015"));
    EXPECT_EQ(read(src), 1);
    EXPECT_EQ(brSelectBlock(nullptr), 3);
}

TEST_F(BridgeRead, UnreadableFilesFailThePass) {
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"text.dxf", "this is not a drawing\r\n"},
        {"empty.dxf", ""},
        {"cut.dxf", dxftest::smallDxf("AC1015").left(400)},
        {"r9.dxf", dxftest::smallDxf("AC1004")},
    };
    const QString good = input(QStringLiteral("good.dxf"), dxftest::smallDxf("AC1015"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loads a good drawing before each bad one. Otherwise the checks below would hold simply
        // because the engine had been empty all along.
        ASSERT_EQ(read(good), 1);
        EXPECT_EQ(read(input(QString::fromUtf8(c.name), c.bytes)), 0);
        // The engine dropped the earlier drawing: nothing of it may still be reached.
        EXPECT_EQ(brSelectBlock(nullptr), 0);
        // brFindBlock upper-cases its argument in place, so it needs a modifiable string, made
        // anew in each round.
        QString door = QStringLiteral("Door");
        EXPECT_EQ(brFindBlock(1, door), nullptr);
        EXPECT_EQ(brEngineRoot().space(1), nullptr);
    }
    EXPECT_EQ(read(m_home.path() + QStringLiteral("/in/missing.dxf")), 0);
    // Unreadable input is reported by the return value alone; a stop request, in contrast, also
    // raises a message box.
    EXPECT_TRUE(m_boxes.requests().empty());
}

TEST_F(BridgeRead, StopRequestFailsThePassWithOneMessage) {
    const QString src = input(QStringLiteral("drawing.dxf"), dxftest::smallDxf("AC1015"));
    _CKMVar::sm_bDxfInterrupt = 1;
    EXPECT_EQ(read(src), 0);
    ASSERT_EQ(m_boxes.requests().size(), 1u);
    EXPECT_EQ(m_boxes.requests()[0].text, QStringLiteral("stopEngine() によるプロセス中止"));
    // The low four bits of a message box type hold the button set, so the mask leaves the icon and
    // other flags unchecked.
    EXPECT_EQ(m_boxes.requests()[0].type & 0xF, UINT(MB_OK));
    EXPECT_TRUE(workCopiesLeft().isEmpty());
    // Cleared, the next pass loads.
    _CKMVar::sm_bDxfInterrupt = 0;
    EXPECT_EQ(read(src), 1);
    // The recorder accumulates over the test, so a count still at 1 means the successful pass
    // added no box.
    EXPECT_EQ(m_boxes.requests().size(), 1u);
}

// The stop request arrives while the load pass runs: a watcher sets the flag as soon as the
// option file of the load pass (its second form) is written.
TEST_F(BridgeRead, StopRequestDuringTheLoadPass) {
    QByteArray big = "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1015\r\n  0\r\nENDSEC\r\n"
                     "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";
    const QByteArray line = "  0\r\nLINE\r\n  8\r\n0\r\n 10\r\n1.5\r\n 20\r\n2.5\r\n 30\r\n0\r\n"
                            " 11\r\n3.5\r\n 21\r\n4.5\r\n 31\r\n0\r\n";
    // One LINE record is 75 bytes, so 300000 of them make about 22.5 MB. The size is meant to keep
    // the load running long enough for a watcher that polls every 200 microseconds.
    big.reserve(line.size() * 300000 + 64);
    for (int i = 0; i < 300000; ++i) big += line;
    big += "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
    const QString src = input(QStringLiteral("big.dxf"), big);
    const QString opt = style() + QStringLiteral("/dxfcv.chg");
    // A leftover file starting with CMD_ALL would fire the watcher before the pass had begun.
    QFile::remove(opt);

    std::atomic<bool> done{false}, fired{false};
    std::thread watcher([&] {
        while (!done.load()) {
            // A file that is missing or not yet in its second form just fails the test and is
            // polled again.
            if (dxftest::readFile(opt).startsWith("CMD_ALL")) {
                _CKMVar::sm_bDxfInterrupt = 1;
                fired = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    const int result = read(src);
    // Sampled before the join on purpose. The option file stays on disk, so the watcher may still
    // fire after read() has returned, and a later look could not tell whether the request came in
    // time.
    const bool firedInTime = fired.load();
    done = true;
    // The join must come before any skip or fatal assertion, since destroying a joinable
    // std::thread ends the process.
    watcher.join();
    if (!firedInTime && result == 1) GTEST_SKIP() << "the load finished before the stop request";
    EXPECT_EQ(result, 0);
    ASSERT_EQ(m_boxes.requests().size(), 1u);
    EXPECT_EQ(m_boxes.requests()[0].text, QStringLiteral("stopEngine() によるプロセス中止"));
    EXPECT_EQ(brSelectBlock(nullptr), 0) << "a stopped load leaves no drawing";
    EXPECT_TRUE(workCopiesLeft().isEmpty());
}

TEST_F(BridgeRead, BlocksAreFoundInAnyAsciiCase) {
    ASSERT_EQ(read(input(QStringLiteral("drawing.dxf"), dxftest::smallDxf("AC1015"))), 1);
    struct Case {
        const char16_t* name;
        int records; // BLOCK and entities; 0: not found
    } cases[] = {
        {u"Door", 2}, {u"door", 2}, {u"DOOR", 2}, {u"窓w", 3}, {u"窓W", 3},
        {u"ｄｏｏｒ", 0}, {u"Doo", 0}, {u"", 0},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf16(c.name);
        SCOPED_TRACE(name.toStdString());
        QString key = name;
        const morrit::BlockEntry* e = brFindBlock(1, key);
        EXPECT_EQ(e != nullptr, c.records > 0);
        // The count is the BLOCK record plus its entities, without ENDBLK: "Door" has one LINE and
        // gives 2, "窓w" has two and gives 3. An empty name is a failed lookup here, unlike a null
        // pointer, which selects the entities.
        EXPECT_EQ(brSelectBlock(&name), c.records);
        if (c.records > 0) {
            EXPECT_EQ(brCurrentBlock(), e);
            // The current name keeps the caller's spelling, so selecting "DOOR" reports "DOOR"
            // although the file says "Door".
            EXPECT_EQ(brCurrentBlockName(), name);
            EXPECT_EQ(brGetText(1, e->name).toUpper(), name.toUpper());
        }
    }
    QString door = QStringLiteral("door");
    EXPECT_EQ(brFindBlock(2, door), nullptr) << "only space 1 holds blocks";
    EXPECT_EQ(door, QStringLiteral("DOOR")) << "the name is upper-cased in place";
    // A name that is not found leaves the current block as it was.
    const QString none = QStringLiteral("none");
    EXPECT_EQ(brSelectBlock(&none), 0);
    // "窓W" was the last successful selection in the table; the three misses after it did not
    // disturb it either.
    EXPECT_EQ(brCurrentBlockName(), QStringLiteral("窓W"));
    // A new read pass clears the current block.
    ASSERT_EQ(read(input(QStringLiteral("again.dxf"), dxftest::smallDxf("AC1015"))), 1);
    EXPECT_EQ(brCurrentBlock(), nullptr);
    EXPECT_EQ(brCurrentBlockName(), QStringLiteral("::::::::::"));
}

TEST_F(BridgeRead, TextsCrossInCodePage932) {
    ASSERT_EQ(read(input(QStringLiteral("drawing.dxf"), dxftest::smallDxf("AC1015"))), 1);
    const QString jp = QStringLiteral("日本語ｶﾅ");
    const morrit::TextId id = brMakeText(1, jp);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(brGetText(1, id), jp);
    // Id 0 stands for the empty text in both directions, while a single blank is a real text that
    // must survive the round trip.
    EXPECT_EQ(brMakeText(1, QString()), 0u);
    EXPECT_TRUE(brGetText(1, 0).isEmpty());
    EXPECT_TRUE(brGetText(1, brMakeText(1, QStringLiteral(" "))) == QStringLiteral(" "));

    const morrit::Record layer = brFindTableRecord(1, morrit::kTabLayer, QStringLiteral("壁A"));
    ASSERT_TRUE(layer);
    // The lookup ignored the case of the A, but the record still gives the name as the file spells
    // it. Item 2 is the group code under which smallDxf writes the layer name.
    EXPECT_EQ(brGetText(1, morrit::engGetItemText(layer, 2)), QStringLiteral("壁a"));
    EXPECT_TRUE(brFindTableRecordEx(1, morrit::kTabLayer, QStringLiteral("壁a")));
    EXPECT_FALSE(brFindTableRecord(1, morrit::kTabLayer, QString()));
    EXPECT_FALSE(brFindTableRecord(1, morrit::kTabLayer, QStringLiteral("壁")));

    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    EXPECT_TRUE(brWriteNarrow(buf, QStringLiteral("A日本\u00A5")));
    // 日 becomes 93 FA and 本 becomes 96 7B. The yen sign U+00A5 is written as 5C, the byte that
    // ASCII uses for the backslash.
    EXPECT_EQ(buf.data(), QByteArray("A\x93\xFA\x96\x7B\x5C"));
}

TEST(BridgeText, UpperAsciiTouchesOnlyAToZ) {
    struct Case {
        const char16_t* in;
        const char16_t* out;
        bool changed;
    } cases[] = {
        {u"abc", u"ABC", true},          {u"ABC", u"ABC", false}, {u"", u"", false},
        {u"ｂｌｏｃｋ", u"ｂｌｏｃｋ", false}, {u"äé", u"äé", false},  {u"窓w_1z", u"窓W_1Z", true},
        {u"`{@[", u"`{@[", false},
    };
    // The row "`{@[" holds the ASCII neighbours of a to z and A to Z, so a range check that is off
    // by one shows up there.
    for (const Case& c : cases) {
        QString s = QString::fromUtf16(c.in);
        EXPECT_EQ(brUpperAscii(s), c.changed);
        EXPECT_EQ(s, QString::fromUtf16(c.out));
    }
}

TEST_F(BridgeRead, LibraryModeReadsNothing) {
    ASSERT_EQ(read(input(QStringLiteral("drawing.dxf"), dxftest::smallDxf("AC1015"))), 1);
    const QString door = QStringLiteral("Door");
    ASSERT_EQ(brSelectBlock(&door), 2);
    // With the old option file gone, its reappearance would reveal an engine pass.
    QFile::remove(style() + QStringLiteral("/dxfcv.chg"));
    // The counter is compared with its earlier value, not with zero, because earlier tests in the
    // process may have raised it.
    const int attempts = kervun::loadAttempts();

    _CKMVar::sm_bUseOpenDirectIF = 1;
    EXPECT_EQ(read(input(QStringLiteral("other.dxf"), dxftest::smallDxf("AC1015"))), 0);
    EXPECT_FALSE(QFile::exists(style() + QStringLiteral("/dxfcv.chg"))) << "no engine pass ran";
    // The first drawing is still in the engine at this point, so these zeros come from the mode
    // and not from an empty database.
    EXPECT_EQ(brSelectBlock(nullptr), 0);
    EXPECT_EQ(brSelectBlock(&door), 0);
    QString key = door;
    EXPECT_EQ(brFindBlock(1, key), nullptr);
    EXPECT_FALSE(brFindTableRecord(1, morrit::kTabLayer, QStringLiteral("壁a")));
    EXPECT_EQ(brMakeText(1, QStringLiteral("x")), 0u);
    EXPECT_GT(kervun::loadAttempts(), attempts);

    // The engine's database is still there for engine mode.
    _CKMVar::sm_bUseOpenDirectIF = 0;
    // No read came in between: switching the flag back is enough to reach the first drawing again.
    EXPECT_EQ(brSelectBlock(&door), 2);
    EXPECT_TRUE(brFindTableRecord(1, morrit::kTabLayer, QStringLiteral("壁a")));
}

} // namespace
