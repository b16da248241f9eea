// The text-entry history: adding, the 20-entry limit, multi-line texts, the file round trip
// and files too large for the string-list reader.

#include "tests/ui/settings_test_env.h"

#include "db/core/str_field.h"
#include "platform/file_lock.h"
#include "ui/settings/profile_work_memo.h"
#include "ui/settings/stack_txt.h"

namespace {

using tvtest::readBytes;
using tvtest::utf16File;
using tvtest::writeBytes;

// Tests the text-entry history, a process-wide list with the newest text first that muStackTxt
// changes in memory and that muSaveStackTxt and muLoadStackTxt move to and from StackTxt.ini.
// Because the list outlives each test, the fixture clears it before and after. The tests cover
// adding, the exact bytes of the file, loading odd or very large files, and changes made while
// another holder has the lock.
class StackTxtTest : public tvtest::SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        muClearStackTxt();
    }
    void TearDown() override {
        muClearStackTxt();
        SettingsTest::TearDown();
    }
    QString file() const { return Zilui_GetStylePath() + QStringLiteral("StackTxt.ini"); }
};

TEST_F(StackTxtTest, AddingKeepsTheNewestTwentyWithoutDuplicates) {
    EXPECT_EQ(muStackTxt(QStringLiteral("A"), 1), 1);
    EXPECT_EQ(muStackTxt(QStringLiteral("B"), 1), 1);
    // Adding a text again moves it to the front, so the order becomes A, B and not A, B, A.
    EXPECT_EQ(muStackTxt(QStringLiteral("A"), 1), 1);
    EXPECT_EQ(theStackTxt(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(muStackTxt(QString(), 1), 0);
    EXPECT_EQ(muStackTxt(QStringLiteral("a"), 1), 1); // compared with case
    EXPECT_EQ(theStackTxt().size(), 3);
    muClearStackTxt();
    // One more than the limit, so "text 1", the oldest, falls out.
    for (int i = 1; i <= 21; ++i)
        muStackTxt(QStringLiteral("text %1").arg(i), 1);
    ASSERT_EQ(theStackTxt().size(), 20);
    EXPECT_EQ(theStackTxt().first(), QStringLiteral("text 21"));
    EXPECT_EQ(theStackTxt().last(), QStringLiteral("text 2"));
}

TEST_F(StackTxtTest, MultiLineTextIsOneLineOfTheFile) {
    muStackTxt(QStringLiteral("first\r\nsecond"), 1);
    // With 0 as the last argument the line break stays in the list; with 1 it becomes U+E084.
    muStackTxt(QStringLiteral("kept\r\nas is"), 0);
    EXPECT_EQ(theStackTxt()[1], QStringLiteral("first\uE084second"));
    // Starts again without the raw line break, which the file would hold as two lines.
    muClearStackTxt();
    muStackTxt(QStringLiteral("first\r\nsecond"), 1);
    muStackTxt(QStringLiteral("三行目"), 1);
    ASSERT_EQ(muSaveStackTxt(), 1);
    // One text per line, newest first, and the last line has its line end too.
    EXPECT_EQ(readBytes(file()), utf16File(QStringLiteral("三行目\r\nfirst\uE084second\r\n")));
    muClearStackTxt();
    EXPECT_EQ(muLoadStackTxt(), 1);
    EXPECT_EQ(theStackTxt(), (QStringList{QStringLiteral("三行目"), QStringLiteral("first\uE084second")}));
}

TEST_F(StackTxtTest, ClearedHistorySavesOnlyTheMark) {
    muStackTxt(QStringLiteral("x"), 1);
    muClearStackTxt();
    ASSERT_EQ(muSaveStackTxt(), 1);
    // An empty history still writes a file of two bytes, the UTF-16 mark.
    EXPECT_EQ(readBytes(file()), QByteArray("\xFF\xFE", 2));
    EXPECT_FALSE(QFile::exists(file() + QStringLiteral(".new")));
}

TEST_F(StackTxtTest, LoadResults) {
    struct Case {
        const char* what;
        QByteArray bytes; // empty: no file
        int result;
        qsizetype entries;
    };
    QString thirty;
    for (int i = 1; i <= 30; ++i)
        thirty += QStringLiteral("e%1\r\n").arg(i);
    const Case cases[] = {
        {"no file", QByteArray(), 0, 0},
        {"no byte-order mark", QByteArray("abc\r\n"), 0, 0},
        {"thirty short lines keep the first twenty", utf16File(thirty), 1, 20},
        {"empty lines are skipped", utf16File(QStringLiteral("\r\na\r\n\r\nb")), 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without the file of the one before.
        QFile::remove(file());
        if (!c.bytes.isEmpty()) {
            ASSERT_TRUE(writeBytes(file(), c.bytes));
        }
        // A leftover entry shows that loading replaces the list, even when it fails.
        theStackTxt() = QStringList{QStringLiteral("stale")};
        EXPECT_EQ(muLoadStackTxt(), c.result);
        EXPECT_EQ(theStackTxt().size(), c.entries);
    }
}

// Twenty long texts make a file larger than the string-list reader takes: the history keeps
// its newest twenty instead of loading as nothing and being saved back empty.
TEST_F(StackTxtTest, LargeFileKeepsItsNewestTwenty) {
    for (const int lines : {20, 40}) {
        SCOPED_TRACE(lines);
        QString text;
        // Each line is about 2600 characters, or 5200 bytes, so twenty make over 100000 bytes.
        for (int i = 1; i <= lines; ++i)
            text += QStringLiteral("%1 ").arg(i) + QString(2600, QChar(u'長')) + QStringLiteral("\r\n");
        const QByteArray bytes = utf16File(text);
        // Keeps the test meaningful: if the reader's limit grew past this size, the large-file
        // path would no longer be reached.
        ASSERT_GT(bytes.size(), kMuStrArrayFileMax);
        ASSERT_TRUE(writeBytes(file(), bytes));
        EXPECT_EQ(muLoadStackTxt(), 1);
        ASSERT_EQ(theStackTxt().size(), 20);
        EXPECT_TRUE(theStackTxt().first().startsWith(QStringLiteral("1 長")));
        EXPECT_TRUE(theStackTxt().last().startsWith(QStringLiteral("20 長")));
        // "20 " and 2600 characters make 2603, so the long line wasn't cut.
        EXPECT_EQ(theStackTxt().last().size(), 2603);
        // The saved file is large as well, so the history must survive a second load.
        ASSERT_EQ(muSaveStackTxt(), 1);
        muClearStackTxt();
        EXPECT_EQ(muLoadStackTxt(), 1);
        EXPECT_EQ(theStackTxt().size(), 20);
    }
    // One long line without a line end is an entry when the whole file was looked at, and
    // nothing when it goes on past what is looked at.
    ASSERT_TRUE(writeBytes(file(), utf16File(QString(1024 * 1024, QLatin1Char('x')))));
    EXPECT_EQ(muLoadStackTxt(), 1);
    EXPECT_EQ(theStackTxt().size(), 1);
    ASSERT_TRUE(writeBytes(file(), utf16File(QString(3 * 1024 * 1024, QLatin1Char('x')))));
    EXPECT_EQ(muLoadStackTxt(), 1);
    EXPECT_TRUE(theStackTxt().isEmpty());
}

TEST_F(StackTxtTest, FolderInPlaceOfTheFileIsNoHistory) {
    // A folder in place of the file is no history.
    QDir().mkpath(file());
    theStackTxt() = QStringList{QStringLiteral("x")};
    EXPECT_EQ(muLoadStackTxt(), 0);
    EXPECT_TRUE(theStackTxt().isEmpty());
    EXPECT_EQ(muSaveStackTxt(), 0);
    EXPECT_TRUE(QFileInfo(file()).isDir());
}

} // namespace

namespace {

// While another instance changes a list, a change here fails plainly and loses nothing.
TEST_F(StackTxtTest, ListChangesWaitForOtherInstances) {
    // The destructor resets the timeout even when a failing ASSERT leaves the test early.
    struct ShortWait {
        ShortWait() { plat::setStoreLockTimeoutForTests(50); }
        ~ShortWait() { plat::setStoreLockTimeoutForTests(0); }
    } wait;
    const QString memo = Zilui_GetStylePath() + QStringLiteral("ZilWork.ini");
    ASSERT_EQ(CkProfileWorkMemo::AddInTextString(QStringLiteral("first"), 1), 1);
    muStackTxt(QStringLiteral("kept"), 1);
    ASSERT_EQ(muSaveStackTxt(), 1);
    {
        // The text lists have a lock of their own, named after the memo file plus ".texts".
        // Holding it here plays the part of the other instance.
        plat::FileLock held(plat::lockPathOf(memo + QStringLiteral(".texts")), 0, 0600);
        ASSERT_TRUE(held.locked());
        EXPECT_EQ(CkProfileWorkMemo::AddInTextString(QStringLiteral("second"), 1), 0);
        plat::FileLock heldHistory(plat::lockPathOf(file()), 0, 0600);
        ASSERT_TRUE(heldHistory.locked());
        muStackTxt(QStringLiteral("lost"), 1);
        // The save fails, but "lost" stays in the list in memory; only the file is unchanged.
        EXPECT_EQ(muSaveStackTxt(), 0);
    }
    QStringList list;
    CkProfileWorkMemo().ReadInTextList(list);
    EXPECT_EQ(list, QStringList{QStringLiteral("first")});
    EXPECT_EQ(readBytes(file()), utf16File(QStringLiteral("kept\r\n")));
    // Both locks ended with the block above, so the same calls now succeed.
    EXPECT_EQ(CkProfileWorkMemo::AddInTextString(QStringLiteral("second"), 1), 1);
    EXPECT_EQ(muSaveStackTxt(), 1);
}

} // namespace
