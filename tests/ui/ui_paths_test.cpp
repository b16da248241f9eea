// Path getters and setters, data folders, file age and copy, the folder dialog and dates.

#include "tests/ui/settings_test_env.h"

#include "tests/support/child_process.h"
#include "ui/settings/profile_customize.h"
#include "ui/settings/ui_file_ops.h"

#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

using tvtest::readBytes;
using tvtest::SettingsTest;
using tvtest::writeBytes;

class PathsTest : public SettingsTest {};

// The root, program and bin paths carry their own trailing slash, so callers append a file name
// directly, as the help file expectation does with the root.
TEST_F(PathsTest, RootProgramAndHelp) {
    const QString root = tvtest::builtDataDir() + QLatin1Char('/');
    EXPECT_EQ(Zilui_GetRootPath(), root);
    EXPECT_EQ(Zilui_GetHelpFileName(), root + QStringLiteral("Help/TvaneSP.Chm"));
    EXPECT_EQ(Zilui_GetProgramPath(), home() + QStringLiteral("/config/tvane-lt/Program/"));
    EXPECT_TRUE(Zilui_GetBinPath().endsWith(QLatin1Char('/')));
}

// The first getter call has to come before Zilui_Init, because the empty result is only expected
// while the library has not been started.
TEST_F(PathsTest, AutosavePathBeforeAndAfterTheStart) {
    EXPECT_EQ(Zilui_GetAutoSvPath(), QString()); // no folder yet, and it does not start the library
    Zilui_Init();
    const QString data = home() + QStringLiteral("/data/tvane-lt/");
    Zilui_SetAutoSvSubPath(QStringLiteral("_ZilAsv_Temp02"));
    EXPECT_EQ(Zilui_GetAutoSvPath(), data + QStringLiteral("_ZilAsv_Temp02/"));
    // An empty sub path is ignored: the getter still returns the name set two steps earlier, so
    // callers cannot clear it this way.
    Zilui_SetAutoSvSubPath(QString());
    EXPECT_EQ(Zilui_GetAutoSvSubPath(), QStringLiteral("_ZilAsv_Temp02"));
}

// The setters work before the library starts, but the start replaces the environment file. That is
// why the definition and attribute getters return the values just set while the environment getter
// returns the one from the style folder.
TEST_F(PathsTest, SettingFilesInUse) {
    Zilui_SetEnvFile(QStringLiteral("/e.En13"));
    Zilui_SetDefFileCurr(QStringLiteral("/d.De13"));
    Zilui_SetAttrFileCurr(QStringLiteral("/a.pd13"));
    EXPECT_EQ(Zilui_GetDefFileCurr(), QStringLiteral("/d.De13"));
    EXPECT_EQ(Zilui_GetAttrFileCurr(), QStringLiteral("/a.pd13"));
    // The getter starts the library, which picks the program's files.
    EXPECT_EQ(Zilui_GetEnvFile(), Zilui_GetStylePath() + QStringLiteral("TvaneLT.En13"));
    // The environment file is set a second time because the start overwrote the first value. The
    // four getters are then compared as one joined string, so a wrong value in one of them fails
    // the check.
    Zilui_SetEnvFile(QStringLiteral("/e.En13"));
    Zilui_SetLinStyFile(QStringLiteral("/l.St13"));
    Zilui_SetLayerFile(QStringLiteral("/y.Lc13"));
    Zilui_SetDefFile(QStringLiteral("/d.De13"));
    EXPECT_EQ(Zilui_GetEnvFile() + Zilui_GetLinStyFile() + Zilui_GetLayerFile() + Zilui_GetDefFile(),
              QStringLiteral("/e.En13/l.St13/y.Lc13/d.De13"));
    Zilui_SetOpenOmit(1);
    Zilui_SetCnvLog(1);
    EXPECT_EQ(Zilui_GetOpenOmit() + Zilui_GetCnvLog(), 2);
    // A fresh profile object reads the switch back, which shows that the setter stored it in the
    // profile and did not just keep it in memory.
    EXPECT_EQ(CkProfileCustomize().ReadText(u"ZilSys", u"OpenOmit"), QStringLiteral("1"));
}

TEST_F(PathsTest, DataFolders) {
    const QString install = home() + QStringLiteral("/install");
    QDir().mkpath(install);
    // The install folder is overridden for as long as this object lives, so it must stay in scope
    // for the whole test.
    tvtest::ScopedInstallDir dir(install);
    const QString root = install + QLatin1Char('/');
    // No folder stored and no "Sample" folder: the root; other numbers follow folder 1.
    EXPECT_EQ(Zilui_GetDataPath(1), root);
    EXPECT_EQ(Zilui_GetDataPath(3), root);
    QDir().mkpath(install + QStringLiteral("/Sample"));
    // The same call gave the root before the folder was made, so the fallback has to be looked up
    // again on each call and not remembered.
    EXPECT_EQ(Zilui_GetDataPath(3), root + QStringLiteral("Sample/"));

    Zilui_SetDataPath(2, QStringLiteral("/drawings"), QStringLiteral("図面"), QStringLiteral("/img.bmp"));
    QString folder, name, image;
    Zilui_GetDataPath(2, folder, name, image);
    EXPECT_EQ(folder, QStringLiteral("/drawings/"));
    EXPECT_EQ(name, QStringLiteral("図面"));
    EXPECT_EQ(image, QStringLiteral("/img.bmp"));
    // Folder 4 was not set, so it takes the path of folder 1, a default name built from its number
    // and an empty image.
    Zilui_GetDataPath(4, folder, name, image);
    EXPECT_EQ(folder, root + QStringLiteral("Sample/"));
    EXPECT_EQ(name, QStringLiteral("ﾌｫﾙﾀﾞ4"));
    EXPECT_EQ(image, QString());
    Zilui_SetDataPath(2, QString(), QString(), QString());
    // The default "absent" tells a missing key from an empty one: storing an empty folder name
    // must leave the key present with an empty value.
    EXPECT_EQ(CkProfileCustomize().ReadText(u"ZilSys", u"SysDataDirName2", u"absent"), QString());
}

// Sets a file's modification time in 100 ns units since 1601.
bool setFileTime(const QString& path, uint64_t ticks) {
    // The constant is the distance from 1601 to 1970 in 100 ns units. Smaller tick values would
    // wrap around in the unsigned subtraction, so only times from 1970 on can be set.
    const uint64_t unix100 = ticks - 116444736000000000ULL;
    struct timespec times[2];
    times[0].tv_sec = time_t(unix100 / 10000000);
    // The remainder is at most 9999999 ticks, which gives 999999900 ns and stays below the one
    // second limit of tv_nsec.
    times[0].tv_nsec = long(unix100 % 10000000) * 100;
    times[1] = times[0];
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// The sign carries the answer: positive when the first file is newer, negative when the second is,
// 0 for equal times. A missing file counts as the older one.
TEST_F(PathsTest, CheckFileWhichNew) {
    const QString a = home() + QStringLiteral("/a"), b = home() + QStringLiteral("/b");
    ASSERT_TRUE(writeBytes(a, "a") && writeBytes(b, "b"));
    EXPECT_EQ(Zilui_CheckFileWhichNew(home() + QStringLiteral("/none"), b), -1);
    EXPECT_EQ(Zilui_CheckFileWhichNew(a, home() + QStringLiteral("/none")), 1);

    // Two times within one high word of the file time, 299 s apart: the low words differ
    // by more than the int range, and the answer must still say which file is newer.
    const uint64_t base = ((116444736000000000ULL + 17000000000000000ULL) >> 32) << 32;
    // Shifting right and left cleared the low 32 bits of base, so both offsets stay within one
    // high word. The low words differ by 2990000000, more than the 2147483647 an int can hold, so
    // a plain int difference would turn the sign round.
    ASSERT_TRUE(setFileTime(a, base + 3000000000ULL));
    ASSERT_TRUE(setFileTime(b, base + 10000000ULL));
    EXPECT_GT(Zilui_CheckFileWhichNew(a, b), 0);
    EXPECT_LT(Zilui_CheckFileWhichNew(b, a), 0);
    ASSERT_TRUE(setFileTime(b, base + 3000000000ULL));
    EXPECT_EQ(Zilui_CheckFileWhichNew(a, b), 0);
    // Here the older file a has the larger low word, 3000000000 against 0, so the high words must
    // be compared first.
    ASSERT_TRUE(setFileTime(b, base + (10ULL << 32)));
    EXPECT_LT(Zilui_CheckFileWhichNew(a, b), 0);
}

// Three results are told apart: -1 for a missing source, without a message, 1 for a finished copy,
// and 0 for a failed write, which shows one message box.
TEST_F(PathsTest, CopyFileProgress) {
    tvtest::MessageBoxRecorder boxes;
    const QString src = home() + QStringLiteral("/src.ini"), dst = home() + QStringLiteral("/dst.ini");
    EXPECT_EQ(Zilui_CopyFileProgress(home() + QStringLiteral("/none"), dst), -1);
    ASSERT_TRUE(writeBytes(src, "new") && writeBytes(dst, "old content"));
    EXPECT_EQ(Zilui_CopyFileProgress(src, dst), 1);
    // The new content is shorter than the old, so a copy that did not truncate the target would
    // leave a tail behind.
    EXPECT_EQ(readBytes(dst), QByteArray("new"));
    EXPECT_TRUE(boxes.requests().empty());
    const QString missing = home() + QStringLiteral("/no/such/folder/x");
    EXPECT_EQ(Zilui_CopyFileProgress(src, missing), 0);
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(boxes.requests()[0].type, MB_OK | MB_ICONINFORMATION);
    // In the program's language, naming the file.
    EXPECT_EQ(boxes.requests()[0].text,
              missing + QStringLiteral("\nにファイルを保存できません。\n\nフォルダーまたはファイルがありません。"));
}

TEST_F(PathsTest, AFailedCopyKeepsTheOldFileAndGivesTheReason) {
    const QString src = home() + QStringLiteral("/big.tvg"), dst = home() + QStringLiteral("/target.tvg");
    const QString fifo = home() + QStringLiteral("/pipe");
    // The source is twice the 4096 byte limit, so writing it must fail, while the old target of
    // 3000 bytes fits and can be compared whole afterwards.
    ASSERT_TRUE(writeBytes(src, QByteArray(8192, 'n')) && writeBytes(dst, QByteArray(3000, 'o')));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Past a 4 KiB limit: 0 with the file and the system's reason, the old file whole. A pipe as
    // the source is refused at once instead of hanging the copy.
    const int result = tvtest::runUnderFileSizeLimit(4096, [&] {
        // The numbers returned from here on tell which check failed; 0 means that all passed, and
        // the result is tested outside the limited run.
        tvtest::MessageBoxRecorder boxes;
        if (Zilui_CopyFileProgress(src, dst) != 0) return 1;
        if (boxes.requests().size() != 1 ||
            boxes.requests()[0].text != dst + QStringLiteral("\nにファイルを保存できません。\n\nファイルが大きすぎます。"))
            return 2;
        if (Zilui_CopyFileProgress(fifo, dst) != 0) return 3;
        return 0;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(readBytes(dst), QByteArray(3000, 'o'));
    // Hidden files are listed too, so a temporary file left beside the target with "target" in its
    // name fails the test.
    EXPECT_EQ(QDir(home()).entryList({QStringLiteral("*target*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("target.tvg")});
}

TEST_F(PathsTest, FolderBrowseDialog) {
    {
        tvtest::ScopedFolderAnswer answer(QStringLiteral("/chosen/folder/"));
        EXPECT_EQ(Zilui_FolderBrowseDialog(nullptr, QStringLiteral("フォルダ"), QStringLiteral("/start")),
                  QStringLiteral("/chosen/folder"));
        ASSERT_EQ(answer.requests().size(), 1u);
        EXPECT_EQ(answer.requests()[0].title, QStringLiteral("フォルダ"));
        EXPECT_EQ(answer.requests()[0].initialFolder, QStringLiteral("/start"));
    }
    {
        // A null answer stands for a cancelled dialog, which the caller sees as an empty path.
        tvtest::ScopedFolderAnswer cancel{QString()};
        EXPECT_EQ(Zilui_FolderBrowseDialog(nullptr, QString(), QString()), QString());
    }
    // The start-up installs the GUI chooser; without a widget application it cancels.
    Zilui_Init();
    EXPECT_TRUE(plat::hasFolderBrowseHandler());
    EXPECT_EQ(Zilui_FolderBrowseDialog(nullptr, QStringLiteral("t"), QString()), QString());
    // The handler set by the start would outlive this test, so an empty one takes its place.
    plat::setFolderBrowseHandler({});
}

// The number is (year - 1900) * 10000 + month * 100 + day: 2013-05-01 gives 1130000 + 500 + 1 =
// 1130501. From 2000 on it has seven digits, so numbers still sort by date across the century.
TEST(DateNumber, Examples) {
    EXPECT_EQ(tvui::dateNumber(QDate(2013, 5, 1)), 1130501);
    EXPECT_EQ(tvui::dateNumber(QDate(1999, 12, 31)), 991231);
    EXPECT_EQ(tvui::dateNumber(QDate(2000, 1, 1)), 1000101);
    EXPECT_EQ(GetCurrentDate(), tvui::dateNumber(QDate::currentDate()));
}

} // namespace
