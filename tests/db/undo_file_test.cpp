// Undo scratch files: one per open drawing, gone when the drawing closes, none left by a
// killed instance in the way of the next one; a drawing that cannot have one edits without
// undo and says so.

#include "db/core/temp_folder.h"
#include "db/edit/undo/undo_file.h"
#include "platform/paths.h"
#include "tests/db/undo_support.h"
#include "tests/support/child_process.h"
#include "tests/support/test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tvtest;

namespace {

TEST(UndoFile, EveryDrawingHasItsOwnFileUntilItCloses) {
    auto a = std::make_unique<CZlBase>(1);
    auto b = std::make_unique<CZlBase>(1);
    const QString fa = a->thisCmdTree()->ckGetFileName(), fb = b->thisCmdTree()->ckGetFileName();
    ASSERT_FALSE(fa.isEmpty());
    ASSERT_FALSE(fb.isEmpty());
    EXPECT_NE(fa, fb);
    EXPECT_TRUE(QFileInfo(fa).isFile());
    EXPECT_TRUE(QFileInfo(fb).isFile());
    EXPECT_EQ(a->ckIsNotSuppotUndo(), 0);
    // Steps of one drawing land in its own file only.
    ASSERT_EQ(a->thisEntGrp()->ckCmdInc(new CZlLine(), 1, 0), 1);
    EXPECT_EQ(QFileInfo(fa).size(), 8);
    EXPECT_EQ(QFileInfo(fb).size(), 0);
    a.reset();
    EXPECT_FALSE(QFileInfo::exists(fa));
    EXPECT_TRUE(QFileInfo(fb).isFile());
    b.reset();
    EXPECT_FALSE(QFileInfo::exists(fb));
}

TEST(UndoFile, BufferedScratchFileReadsWhatAPlainFileWouldRead) {
    // Random writes (also past the end and over read-ahead bytes), seeks, reads and flushes
    // against a memory file doing the same.
    QTemporaryDir dir;
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        std::mt19937 g(seed);
        auto disk = std::make_unique<plat::CFile>();
        const QString name = dir.path() + "/f" + QString::number(seed);
        ASSERT_TRUE(disk->Open(name, plat::CFile::modeCreate | plat::CFile::modeReadWrite));
        CKUndoFile f(std::move(disk));
        plat::CMemFile model(1 << 20);
        for (int op = 0; op < 250; ++op) {
            // Sizes around the read-ahead and write chunks as well as small ones.
            const UINT sizes[] = {1, 4, 16, 1000, 70000, 1100000};
            const UINT n = sizes[g() % 6] - UINT(g() % 2);
            const uint64_t at = g() % (model.GetLength() + 5000);
            switch (g() % 4) {
            case 0: {
                std::vector<BYTE> bytes(n);
                const uint32_t salt = g();
                for (UINT i = 0; i < n; ++i) bytes[i] = BYTE((i * 2654435761u + salt) >> 13);
                f.Seek(int64_t(at), plat::CFile::begin);
                model.Seek(int64_t(at), plat::CFile::begin);
                f.Write(bytes.data(), n);
                model.Write(bytes.data(), n);
                break;
            }
            case 1: {
                std::vector<BYTE> a(n), b(n);
                f.Seek(int64_t(at), plat::CFile::begin);
                model.Seek(int64_t(at), plat::CFile::begin);
                const UINT ga = f.Read(a.data(), n), gb = model.Read(b.data(), n);
                ASSERT_EQ(ga, gb) << seed << " " << op;
                ASSERT_TRUE(std::equal(a.begin(), a.begin() + ga, b.begin())) << seed << " " << op;
                break;
            }
            case 2:
                f.Flush();
                break;
            default:
                break;
            }
            ASSERT_EQ(f.GetLength(), model.GetLength()) << seed << " " << op;
            ASSERT_EQ(f.GetPosition(), model.GetPosition()) << seed << " " << op;
        }
        f.Flush();
        EXPECT_EQ(QFileInfo(name).size(), qint64(model.GetLength()));
    }
}

QString fixedSuffix() { return QStringLiteral("qq9qq9"); }

TEST(UndoFile, WithoutAFileTheDrawingEditsWithoutUndoAndSaysSoOnce) {
    // Every name the tree could take is taken.
    const QString folder = QFileInfo(_oMakeFullTempName(QStringLiteral("x"))).path();
    std::vector<QString> taken;
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        taken.push_back(folder + "/u" + QLatin1Char(letter) + fixedSuffix());
        QFile f(taken.back());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const auto old = tvtemp::setUndoSuffixSourceForTests(&fixedSuffix);
    MessageBoxRecorder told;
    {
        CZlBase db(0);
        tvtemp::setUndoSuffixSourceForTests(old);
        EXPECT_EQ(db.thisCmdTree()->ckIsFileReady(), 0);
        EXPECT_TRUE(db.thisCmdTree()->ckGetFileName().isEmpty());
        EXPECT_EQ(db.ckIsNotSuppotUndo(), 1);
        EXPECT_TRUE(told.requests().empty());
        // Edits happen, without undo; the first one tells.
        ASSERT_EQ(db.thisEntGrp()->ckCmdInc(new CZlLine(), 1, 0), 1);
        ASSERT_EQ(told.requests().size(), 1u);
        EXPECT_EQ(told.requests()[0].messageId, 2102u);
        CKIntAr list;
        list.kCopy(1, std::vector<int>{0}.data());
        ASSERT_EQ(db.thisEntGrp()->ckCmdDel(&list, 0, nullptr, 0), 1);
        EXPECT_EQ(db.ckGetEntCn(), 0);
        EXPECT_EQ(told.requests().size(), 1u);
        EXPECT_EQ(db.ckIsUndoAble(), 0);
        USHORT type;
        EXPECT_EQ(db.ckOnEditUndo(type), 0);
    }
    tvtemp::setUndoSuffixSourceForTests(old);
    for (const QString& name : taken) QFile::remove(name);
}

// One running instance of the program (this test program in its child mode).
class Instance : public tvtest::ChildProcess {
public:
    Instance() : ChildProcess(QStringLiteral("--undo-child")) {}
    // The scratch file of a new drawing.
    QString open() {
        const QString a = ask(QStringLiteral("open"));
        return a.startsWith(QStringLiteral("open /")) ? a.mid(5) : QString();
    }
};

TEST(UndoFile, KilledInstanceLeavesNothingInTheWayOfTheNext) {
    ScopedTempHome home;
    const QString dir = plat::userDataDir() + QStringLiteral("/TVaneCelest/Temp");
    QString left;
    {
        Instance a;
        ASSERT_EQ(a.ask("start"), "start 1");
        left = a.open();
        ASSERT_FALSE(left.isEmpty());
        EXPECT_EQ(QFileInfo(left).path(), dir);
        ASSERT_EQ(a.ask("edit"), "edit 1");
        a.kill();
    }
    EXPECT_TRUE(QFileInfo::exists(left));
    {
        Instance b;
        ASSERT_EQ(b.ask("start"), "start 1");
        // The first instance after the killed one empties the folder.
        EXPECT_FALSE(QFileInfo::exists(left));
        const QString f1 = b.open(), f2 = b.open();
        ASSERT_FALSE(f1.isEmpty());
        ASSERT_FALSE(f2.isEmpty());
        EXPECT_NE(f1, f2);
        EXPECT_EQ(b.ask("edit"), "edit 1");
        EXPECT_EQ(b.ask("end"), "end");
        EXPECT_FALSE(QFileInfo::exists(f1));
        EXPECT_FALSE(QFileInfo::exists(f2));
    }
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
}

} // namespace
