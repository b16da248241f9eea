// The per-run temporary folder with real instances (child processes of this program, see
// tempdir_main.cpp): emptied on the first start and the last end only, an instance that was
// killed does not hold it, and undo scratch names are unique and made exclusively.

#include "db/core/temp_folder.h"
#include "platform/paths.h"
#include "tests/support/child_process.h"
#include "tests/support/test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One running instance of the program.
class Instance : public tvtest::ChildProcess {
public:
    Instance() : ChildProcess(QStringLiteral("--tempdir-child")) {}
    // Starts the instance; true when the start succeeded.
    bool start() { return ask(QStringLiteral("start")) == QStringLiteral("start 1"); }
};

QString tempFolder() { return plat::userDataDir() + QStringLiteral("/TVaneCelest/Temp"); }

// Names in the folder that do not begin with a dot, and the instances' lock files.
QStringList plainEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
}
QStringList runLocks(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral(".run-*")}, QDir::Files | QDir::Hidden);
}

int modeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

bool makeFile(const QString& path, const QByteArray& content = {}) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

TEST(TempFolder, FirstStartAndLastEndEmptyIt) {
    tvtest::ScopedTempHome home;
    const QString dir = tempFolder();
    ASSERT_TRUE(QDir().mkpath(dir));
    ASSERT_TRUE(makeFile(dir + "/old.tmp"));
    ASSERT_TRUE(makeFile(dir + "/.keep"));

    Instance a;
    ASSERT_TRUE(a.start());
    EXPECT_EQ(plainEntries(dir), QStringList());
    EXPECT_TRUE(QFileInfo::exists(dir + "/.keep"));
    EXPECT_EQ(modeOf(dir), 0700);
    EXPECT_EQ(modeOf(QFileInfo(dir).path()), 0700);
    ASSERT_EQ(a.ask("touch a.tmp"), "touched");

    Instance b;
    ASSERT_TRUE(b.start());
    ASSERT_EQ(b.ask("touch b.tmp"), "touched");
    EXPECT_EQ(plainEntries(dir), (QStringList{"a.tmp", "b.tmp"}));
    EXPECT_EQ(a.ask("end"), "end");
    EXPECT_EQ(plainEntries(dir), (QStringList{"a.tmp", "b.tmp"}));
    EXPECT_EQ(b.ask("end"), "end");
    EXPECT_EQ(plainEntries(dir), QStringList());
    EXPECT_TRUE(QFileInfo::exists(dir + "/.keep"));
    EXPECT_EQ(runLocks(dir), QStringList());
}

TEST(TempFolder, KilledInstanceDoesNotKeepItFromEmptying) {
    tvtest::ScopedTempHome home;
    const QString dir = tempFolder();
    {
        Instance a, b;
        ASSERT_TRUE(a.start() && b.start());
        ASSERT_EQ(a.ask("touch a.tmp"), "touched");
        a.kill();
        ASSERT_EQ(b.ask("touch b.tmp"), "touched");
        EXPECT_EQ(b.ask("end"), "end");
        EXPECT_EQ(plainEntries(dir), QStringList());
        EXPECT_EQ(runLocks(dir), QStringList());
    }
    {
        // The first start after the only instance was killed empties the folder too.
        Instance a;
        ASSERT_TRUE(a.start());
        ASSERT_EQ(a.ask("touch left.tmp"), "touched");
        a.kill();
        Instance c;
        ASSERT_TRUE(c.start());
        EXPECT_EQ(plainEntries(dir), QStringList());
        EXPECT_EQ(runLocks(dir).size(), 1);
        EXPECT_EQ(c.ask("end"), "end");
    }
}

TEST(TempFolder, UndoNamesOfTwoInstancesAreUniqueFiles) {
    tvtest::ScopedTempHome home;
    const QString dir = tempFolder();
    Instance a, b;
    ASSERT_TRUE(a.start() && b.start());
    constexpr int kEach = 300;
    a.send(QStringLiteral("undo %1").arg(kEach));
    b.send(QStringLiteral("undo %1").arg(kEach));
    std::set<QString> names;
    const QRegularExpression form(QStringLiteral("^u[a-z][a-z0-9]{6}$"));
    for (Instance* inst : {&a, &b}) {
        for (int i = 0; i < kEach; ++i) {
            const QString l = inst->line();
            ASSERT_TRUE(l.startsWith("undo /")) << l.toStdString();
            const QString name = l.mid(5);
            const QFileInfo fi(name);
            EXPECT_EQ(fi.absolutePath(), dir);
            EXPECT_TRUE(form.match(fi.fileName()).hasMatch()) << fi.fileName().toStdString();
            EXPECT_TRUE(fi.isFile() && !fi.isSymLink());
            EXPECT_EQ(fi.size(), 0);
            EXPECT_EQ(modeOf(name), 0600);
            names.insert(name);
        }
        EXPECT_EQ(inst->line(), "done");
    }
    EXPECT_EQ(names.size(), size_t(2 * kEach));
    EXPECT_EQ(a.ask("end"), "end");
    EXPECT_EQ(b.ask("end"), "end");
    EXPECT_EQ(plainEntries(dir), QStringList());
}

QString fixedSuffix() { return QStringLiteral("000000"); }

TEST(TempFolder, TakenUndoNamesGoOnWithTheNextLetterAndAreNeverReused) {
    tvtest::ScopedTempHome home;
    ASSERT_EQ(_oOnIlvakAppStart(), 1);
    const QString dir = tempFolder();
    ASSERT_EQ(_oMakeFullTempName("a.tmp"), dir + "/a.tmp");
    // A link planted at the first name must neither be followed nor taken over.
    const QString victim = home.path() + "/victim";
    ASSERT_TRUE(makeFile(victim, "keep"));
    ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(dir + "/ua000000").constData()), 0);

    const auto old = tvtemp::setUndoSuffixSourceForTests(&fixedSuffix);
    for (char letter = 'b'; letter <= 'z'; ++letter)
        EXPECT_EQ(_oMakeUndoFileName(), dir + "/u" + QLatin1Char(letter) + "000000");
    // Every letter taken: no name.
    EXPECT_EQ(_oMakeUndoFileName(), QString());
    tvtemp::setUndoSuffixSourceForTests(old);

    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::ReadOnly));
    EXPECT_EQ(v.readAll(), "keep");
    EXPECT_TRUE(QFileInfo(dir + "/ua000000").isSymLink());
    // Random names again, each a new file.
    const QString n1 = _oMakeUndoFileName(), n2 = _oMakeUndoFileName();
    EXPECT_FALSE(n1.isEmpty());
    EXPECT_NE(n1, n2);
    EXPECT_TRUE(QFileInfo(n2).isFile());
    _oOnIlvakAppEnd();
    EXPECT_EQ(plainEntries(dir), QStringList());
    EXPECT_TRUE(QFileInfo::exists(victim));
}

TEST(TempFolder, EmptyingRemovesFilesAndLinksOnly) {
    tvtest::ScopedTempHome home;
    ASSERT_EQ(_oOnIlvakAppStart(), 1);
    const QString dir = tempFolder();
    const QString outside = home.path() + "/outside.txt";
    ASSERT_TRUE(makeFile(outside, "x"));
    ASSERT_TRUE(makeFile(dir + "/f1"));
    ASSERT_TRUE(makeFile(dir + "/.hidden"));
    ASSERT_TRUE(QDir().mkpath(dir + "/sub"));
    ASSERT_TRUE(makeFile(dir + "/sub/inner"));
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(dir + "/link").constData()), 0);

    EXPECT_EQ(_oDeleteFilesOfDir(home.path() + "/no-such-folder"), 0);
    EXPECT_TRUE(QFileInfo::exists(dir + "/f1"));
    EXPECT_EQ(_oDeleteFilesOfDir(dir), 1);
    EXPECT_EQ(plainEntries(dir), QStringList{"sub"});
    EXPECT_TRUE(QFileInfo::exists(dir + "/sub/inner"));
    EXPECT_TRUE(QFileInfo::exists(dir + "/.hidden"));
    EXPECT_TRUE(QFileInfo::exists(outside));
    _oOnIlvakAppEnd();
}

TEST(TempFolder, UnusableFolderFallsBackToThePrivateTemporaryFolder) {
    tvtest::ScopedTempHome home;
    // The data folder cannot be made: a file stands where a folder on its path should be.
    ASSERT_TRUE(makeFile(home.path() + "/blocker"));
    setenv("XDG_DATA_HOME", QFile::encodeName(home.path() + "/blocker/data").constData(), 1);
    EXPECT_EQ(_oOnIlvakAppStart(), 0);
    const QString priv = plat::privateTempDir();
    ASSERT_FALSE(priv.isEmpty());
    EXPECT_TRUE(priv.startsWith(home.path()));
    EXPECT_EQ(_oMakeFullTempName("a.tmp"), priv + "/a.tmp");
    const QString undo = _oMakeUndoFileName();
    EXPECT_EQ(QFileInfo(undo).absolutePath(), priv);
    EXPECT_TRUE(QFileInfo(undo).isFile());
    // That folder is not the per-run one: it is never emptied.
    EXPECT_EQ(_oDeleteFilesOfDir(priv), 0);
    _oOnIlvakAppEnd();
    EXPECT_TRUE(QFileInfo(undo).isFile());
}

TEST(TempFolder, FolderMustBeOwnRealFolder) {
    tvtest::ScopedTempHome home;
    const QString celest = plat::userDataDir() + "/TVaneCelest";
    // A folder open to others is closed.
    ASSERT_TRUE(QDir().mkpath(celest + "/Temp"));
    ASSERT_EQ(::chmod(QFile::encodeName(celest + "/Temp").constData(), 0777), 0);
    ASSERT_EQ(_oOnIlvakAppStart(), 1);
    EXPECT_EQ(modeOf(celest + "/Temp"), 0700);
    _oOnIlvakAppEnd();

    // A link in its place is refused, and what it points at is left alone.
    const QString elsewhere = home.path() + "/elsewhere";
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(makeFile(elsewhere + "/precious"));
    ASSERT_TRUE(QDir(celest + "/Temp").removeRecursively());
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(celest + "/Temp").constData()), 0);
    EXPECT_EQ(_oOnIlvakAppStart(), 0);
    EXPECT_TRUE(QFileInfo::exists(elsewhere + "/precious"));
    EXPECT_EQ(_oMakeFullTempName("x"), plat::privateTempDir() + "/x");

    // A file in its place: no folder either.
    ASSERT_TRUE(QFile::remove(celest + "/Temp"));
    ASSERT_TRUE(makeFile(celest + "/Temp"));
    EXPECT_EQ(_oOnIlvakAppStart(), 0);
}

} // namespace
