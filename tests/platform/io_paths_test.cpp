/*
 * Checks where the per-user folders lie, with which modes they are made, and how Windows paths and
 * wrongly cased names are mapped to real files. The folders follow environment variables, so a
 * test puts a ScopedTempHome in place before it asks for one, then changes variables or files and
 * asks again. Modes are read back from the disk instead of being inferred from a return value. The
 * umask and TVAN_DATA_DIR belong to the whole process, so the tests that change them put them
 * back.
 */
#include "platform/paths.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

using namespace plat;

namespace {
// Builds the expected name apart from the code under test: with /tmp as the temporary folder and
// user id 1000 it is /tmp/tvane-lt-1000.
QString expectedTempDir() {
    return QDir::cleanPath(QDir::tempPath() + "/tvane-lt-" + QString::number(::getuid()));
}
// lstat reports a symlink itself, not its target. If it fails, the zeroed struct yields mode 0,
// which cannot pass for 0700.
mode_t linkModeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
    return st.st_mode;
}
} // namespace

TEST(Paths, UserFoldersFollowTheEnvironmentOnEveryCall) {
    tvtest::ScopedTempHome home;
    EXPECT_EQ(userConfigDir(), home.path() + "/config/tvane-lt");
    EXPECT_EQ(userDataDir(), home.path() + "/data/tvane-lt");
    EXPECT_TRUE(QDir(userConfigDir()).exists());
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(userConfigDir(), home.path() + "/.config/tvane-lt");
    const char* saved = std::getenv("TVAN_DATA_DIR");
    // Copied before setenv, which may invalidate the string getenv returned; afterwards the
    // pointer only tells whether the variable was set.
    const QByteArray keep = saved ? QByteArray(saved) : QByteArray();
    setenv("TVAN_DATA_DIR", "/opt/x/share/tvane-lt", 1);
    EXPECT_EQ(installDataDir(), "/opt/x/share/tvane-lt");
    if (saved)
        setenv("TVAN_DATA_DIR", keep.constData(), 1);
    else
        unsetenv("TVAN_DATA_DIR");
}

// Folders made for the user are closed to others whatever the umask: every level made on the
// way is 0700, levels that exist keep their mode; a path that cannot be made gives nothing.
TEST(Paths, UserFoldersAreMadePrivate) {
    tvtest::ScopedTempHome home;
    // Under this mask a plain mkdir with 0777 would give 0755, so a result of 0700 must come from
    // the code under test.
    const mode_t savedMask = ::umask(022);
    const QString base = home.path() + "/new/deeper";
    setenv("XDG_CONFIG_HOME", QFile::encodeName(base).constData(), 1);
    EXPECT_EQ(userConfigPath(), base + "/tvane-lt");
    EXPECT_EQ(userConfigDir(), base + "/tvane-lt");
    EXPECT_EQ(userDataDir(), home.path() + "/data/tvane-lt");
    ::umask(savedMask);
    for (const QString& made : {home.path() + "/new", base, base + "/tvane-lt", home.path() + "/data/tvane-lt"})
        EXPECT_EQ(linkModeOf(made) & 07777, mode_t(0700)) << made.toStdString();
    EXPECT_EQ(linkModeOf(home.path()) & 07777, mode_t(0700)); // the temporary home itself, untouched

    ASSERT_EQ(::chmod(QFile::encodeName(base).constData(), 0755), 0);
    EXPECT_TRUE(makePrivateDirs(base + "/tvane-lt/Style"));
    EXPECT_EQ(linkModeOf(base) & 07777, mode_t(0755)); // existing levels keep their mode
    EXPECT_EQ(linkModeOf(base + "/tvane-lt/Style") & 07777, mode_t(0700));

    // A file in the way, and a relative path (which would be the current folder's).
    QFile blocker(home.path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A regular file stands where a parent folder is needed, so nothing can be made below it.
    // userConfigDir then returns an empty string, while userConfigPath still names the path.
    setenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/file/config").constData(), 1);
    EXPECT_EQ(userConfigDir(), QString());
    EXPECT_EQ(userConfigPath(), home.path() + "/file/config/tvane-lt");
    // The path exists, but as a file: existing is not enough, it has to be a folder.
    EXPECT_FALSE(makePrivateDirs(home.path() + "/file"));
    EXPECT_FALSE(makePrivateDirs("relative/folder"));
    EXPECT_FALSE(QFileInfo::exists("relative"));
}

TEST(Paths, PrivateTempDirIsOwnerOnly) {
    tvtest::ScopedTempHome home;
    const QString dir = privateTempDir();
    ASSERT_EQ(dir, expectedTempDir());
    EXPECT_EQ(linkModeOf(dir) & 07777, mode_t(0700));
    // The folder is there by now, so its existence must not count as a failure.
    EXPECT_EQ(privateTempDir(), dir); // found again
}

TEST(Paths, PrivateTempDirRefusesUnsafeFolders) {
    tvtest::ScopedTempHome home;
    const QString target = expectedTempDir();
    // A folder others can enter.
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0755), 0);
    EXPECT_TRUE(privateTempDir().isEmpty());
    // A symlink to a folder with the right mode.
    ASSERT_TRUE(QDir(target).removeRecursively());
    const QString elsewhere = home.path() + "/elsewhere";
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_EQ(::chmod(QFile::encodeName(elsewhere).constData(), 0700), 0);
    // The link's target has mode 0700, so a check that followed the link would accept it.
    ASSERT_TRUE(QFile::link(elsewhere, target));
    EXPECT_TRUE(privateTempDir().isEmpty());
    // A plain file in its place.
    ASSERT_TRUE(QFile::remove(target));
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(privateTempDir().isEmpty());
}

TEST(Paths, WindowsPathsAndCaseInsensitiveLookup) {
    EXPECT_EQ(fromWindowsPath("C:\\Data\\a.tvg"), "/Data/a.tvg");
    EXPECT_EQ(fromWindowsPath("sub\\a.tvg"), "sub/a.tvg");
    EXPECT_EQ(fromWindowsPath("/already/unix"), "/already/unix");

    tvtest::ScopedTempHome home;
    ASSERT_TRUE(QDir().mkpath(home.path() + "/Styles/Sub"));
    QFile f(home.path() + "/Styles/Sub/Pen.INI");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(resolveCaseInsensitive(home.path() + "/styles/SUB/pen.ini"),
              home.path() + "/Styles/Sub/Pen.INI");
    EXPECT_EQ(resolveCaseInsensitive(home.path() + "/Styles/Sub/Pen.INI"),
              home.path() + "/Styles/Sub/Pen.INI");
    // "styles" alone would match "Styles", but the last part matches nothing, so the path comes
    // back exactly as given, not half corrected.
    const QString missing = home.path() + "/styles/none.ini";
    EXPECT_EQ(resolveCaseInsensitive(missing), missing);
}
