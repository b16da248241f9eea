// The autosave list and its manager: sub-folder rotation, backups of documents under kinds,
// restoring, the clean-ups and the working-file names.

#include "tests/ui/autosave_support.h"

#include "platform/ini.h"
#include "ui/settings/profile_autosave.h"
#include "ui/settings/profile_customize.h"
#include "ui/settings/ui_paths.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

using astest::FakeDoc;
using astest::FakeTemplate;
using tvtest::SettingsTest;

const QString kSection = QStringLiteral("AutoSave");

class AutoSaveTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        // More than a check: this call also loads the current autosave sub-folder, which is empty
        // after a reset until the style path has been asked for.
        ASSERT_FALSE(Zilui_GetStylePath().isEmpty());
    }
    QString listFile() const { return Zilui_GetStylePath() + QStringLiteral("ZilAsv.ini"); }
    QString lastSave() const {
        // The marker keeps a missing entry apart from one stored as empty text.
        return plat::iniReadString(listFile(), kSection, QStringLiteral("LastSave")).value_or(QStringLiteral("<none>"));
    }
    // The "AS*.SVW" files of a folder.
    static QStringList workingFiles(const QString& folder) {
        // QDir matches name filters without regard to case unless told otherwise, so a lower-case
        // working file would be counted too.
        return QDir(folder).entryList({QStringLiteral("AS*.SVW")}, QDir::Files);
    }
    // Lists pairs directly in the file.
    void listPairs(const std::vector<std::pair<QString, QString>>& pairs) {
        // A key is the kind digit followed by the document's path, or by "?" and the title of an
        // untitled one: "0/a.tvg", "9?無題1".
        QStringList keys, files;
        for (const auto& [k, f] : pairs) {
            keys << k;
            files << f;
        }
        ASSERT_EQ(CkProfileAutoSave().WriteList(keys, files), 1);
    }
    // A working file made directly in the current autosave folder.
    QString makeWorking(const QString& name) {
        // The autosave path ends with a slash, so the name is appended directly. The file gets
        // content, unlike the empty file that reserves a new name.
        const QString path = Zilui_GetAutoSvPath() + name;
        EXPECT_TRUE(tvtest::writeBytes(path, "old"));
        return path;
    }
};

TEST_F(AutoSaveTest, SubFolderRotation) {
    struct Case {
        const char* stored; // null: no "LastSave"
        int flag;
        const char* result;
        const char* after;
    };
    // The names go round 01, 02, 03, 01. A missing or empty entry counts as 01 and steps to 02, an
    // unknown number such as 07 stays as it is, and a text of another form gives 00. With flag 1
    // the next name is returned but not stored, so after still shows 01.
    const Case cases[] = {
        {nullptr, 0, "_ZilAsv_Temp02", "_ZilAsv_Temp02"},
        {"_ZilAsv_Temp02", 0, "_ZilAsv_Temp03", "_ZilAsv_Temp03"},
        {"_ZilAsv_Temp03", 0, "_ZilAsv_Temp01", "_ZilAsv_Temp01"},
        {"_ZilAsv_Temp01", 1, "_ZilAsv_Temp02", "_ZilAsv_Temp01"},
        {"_ZilAsv_Temp07", 0, "_ZilAsv_Temp07", "_ZilAsv_Temp07"},
        {"", 0, "_ZilAsv_Temp02", "_ZilAsv_Temp02"},
        {"x", 0, "_ZilAsv_Temp00", "_ZilAsv_Temp00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(missing)");
        CkProfileAutoSave p;
        // Clears what the case before stored; without this the null case would read an old name.
        p.DelAll();
        if (c.stored) p.WriteLastSave(QString::fromUtf8(c.stored));
        else EXPECT_EQ(p.ReadLastSave(), QStringLiteral("_ZilAsv_Temp01"));
        EXPECT_EQ(p.IncLastSave(c.flag), QString::fromUtf8(c.result));
        EXPECT_EQ(p.ReadLastSave(), QString::fromUtf8(c.after));
    }
}

TEST_F(AutoSaveTest, ListFileReadWrite) {
    CkProfileAutoSave p;
    p.WriteLastSave(u"_ZilAsv_Temp03");
    // Three keys but only two files: the third key has no partner and is left out.
    ASSERT_EQ(p.WriteList({"0/a.tvg", "9?無題1", "1/c.tvg"}, {"/x/AS1.SVW", "/x/AS2.SVW"}), 1);
    // The shorter list gives the count; "LastSave" survives the rewrite.
    EXPECT_EQ(plat::iniReadString(listFile(), kSection, QStringLiteral("Count")), QStringLiteral("2"));
    EXPECT_EQ(p.ReadLastSave(), QStringLiteral("_ZilAsv_Temp03"));

    // A pair with an empty member is skipped.
    plat::iniWriteString(listFile(), kSection, QStringLiteral("Count"), QStringLiteral("3"));
    // Pairs are numbered from 0, so this is the third; its key is empty while its file name is
    // not.
    plat::iniWriteString(listFile(), kSection, QStringLiteral("OrgName2"), QString());
    plat::iniWriteString(listFile(), kSection, QStringLiteral("TmpName2"), QStringLiteral("/x/AS3.SVW"));
    // The old content has to be replaced by ReadList, not added to.
    QStringList keys{"stale"}, files;
    EXPECT_EQ(p.ReadList(keys, files), 2);
    EXPECT_EQ(keys, QStringList({"0/a.tvg", "9?無題1"}));
    EXPECT_EQ(files, QStringList({"/x/AS1.SVW", "/x/AS2.SVW"}));

    EXPECT_EQ(p.AddItem({}, u"/x/AS9.SVW"), 0);
    EXPECT_EQ(p.AddItem(u"2/d.tvg", u"/x/AS4.SVW"), 1);
    // The list now holds AS1, AS2 and AS4. This removes AS1, the three calls after it change
    // nothing, and DelItem(0) then takes AS2, which leaves only the AS4 pair.
    EXPECT_EQ(p.DelItem(u"/X/as1.svw"), 1); // without regard to case
    EXPECT_EQ(p.DelItem(u"/x/none.SVW"), 0);
    EXPECT_EQ(p.DelItem(QStringView()), 0);
    EXPECT_EQ(p.DelItem(5), 0);
    EXPECT_EQ(p.DelItem(0), 1);
    p.ReadList(keys, files);
    EXPECT_EQ(keys, QStringList({"2/d.tvg"}));
    EXPECT_EQ(p.ReadLastSave(), QStringLiteral("_ZilAsv_Temp03"));

    // Takes LastSave away along with the pairs, so the next read gives the default 01 again.
    p.DelAll();
    EXPECT_EQ(p.ReadList(keys, files), 0);
    EXPECT_EQ(p.ReadLastSave(), QStringLiteral("_ZilAsv_Temp01"));
}

TEST_F(AutoSaveTest, HostileCountReadsOnlyWhatIsThere) {
    listPairs({{"0/a.tvg", "/x/AS1.SVW"}});
    // The count claims a billion pairs where one is stored. Reading has to be bounded by the
    // entries present, and the time limit below would catch a loop over the claimed count.
    plat::iniWriteString(listFile(), kSection, QStringLiteral("Count"), QStringLiteral("1000000000"));
    QElapsedTimer t;
    t.start();
    QStringList keys, files;
    EXPECT_EQ(CkProfileAutoSave().ReadList(keys, files), 1);
    EXPECT_LT(t.elapsed(), 5000);
}

TEST_F(AutoSaveTest, WorkingNamesAreMadeExclusivelyInTheAutosaveFolder) {
    const QString folder = Zilui_GetAutoSvPath();
    ASSERT_FALSE(folder.isEmpty());
    // Asking for the path does not make the folder; it comes into being with the first working
    // name.
    ASSERT_FALSE(QFileInfo::exists(folder));
    QStringList names;
    for (int i = 0; i < 50; ++i)
        names << CqnAutoSaveMan::GetTmpName();
    names.removeDuplicates();
    ASSERT_EQ(names.size(), 50);
    // Four upper-case hexadecimal digits between AS and the extension.
    const QRegularExpression pattern(QStringLiteral("^AS[0-9A-F]{4}\\.SVW$"));
    for (const QString& n : names) {
        const QFileInfo fi(n);
        EXPECT_EQ(fi.absolutePath() + QLatin1Char('/'), folder);
        EXPECT_TRUE(pattern.match(fi.fileName()).hasMatch()) << n.toStdString();
        // The name is held by an empty file of the user's own.
        EXPECT_TRUE(fi.isFile());
        // The empty file is what reserves the name: a later call finds it taken and has to choose
        // another.
        EXPECT_EQ(fi.size(), 0);
        EXPECT_EQ(QFile::permissions(n) & (QFileDevice::ReadOther | QFileDevice::WriteOther), QFileDevice::Permissions());
    }
    EXPECT_EQ(CqnAutoSaveMan::GetTmpNameMask(), folder + QStringLiteral("AS*.SVW"));
}

TEST_F(AutoSaveTest, BackupListsTheDocumentAndKeepsItsState) {
    for (BOOL modified : {FALSE, TRUE}) {
        SCOPED_TRACE(modified);
        FakeDoc doc(home() + QStringLiteral("/d/a.tvg"));
        doc.modified = modified;
        doc.content = modified ? "changed" : "same";
        CqnAutoSaveMan man;
        // Both passes use the same path, so the entry of the first pass has to go for the count of
        // 1 to hold; -1 stands for all kinds.
        man.DeleteAll(-1);
        ASSERT_EQ(man.BackupDocument(doc, 0, 0), 1);
        // Saved as modified, the document then keeps its own state.
        ASSERT_EQ(doc.savedTo.size(), 1u);
        // The flag is TRUE during the save even for an unmodified document, and the document's own
        // flag is back afterwards.
        EXPECT_EQ(doc.savedModified[0], TRUE);
        EXPECT_EQ(doc.clears, 1);
        EXPECT_EQ(doc.IsModified(), modified);
        EXPECT_EQ(man.GetCount(), 1);
        // The leading 0 is the kind, followed directly by the path.
        EXPECT_EQ(man.keys().at(0), QStringLiteral("0") + doc.path);
        EXPECT_EQ(man.files().at(0), doc.savedTo[0]);
        EXPECT_EQ(tvtest::readBytes(doc.savedTo[0]), doc.content);
        EXPECT_EQ(QFileInfo(doc.savedTo[0]).absolutePath() + QLatin1Char('/'), Zilui_GetAutoSvPath());
        // The list file holds the same.
        EXPECT_EQ(CqnAutoSaveMan().keys(), man.keys());
    }
}

TEST_F(AutoSaveTest, KindsOfOneDocumentShareTheirPlace) {
    // The second document makes the order visible: without it, moving the entry to the end could
    // not be told from leaving it in place.
    FakeDoc other(home() + QStringLiteral("/d/other.tvg"));
    FakeDoc doc(home() + QStringLiteral("/d/a.tvg"));
    CqnAutoSaveMan man;
    ASSERT_EQ(man.BackupDocument(doc, 0, 0), 1);
    ASSERT_EQ(man.BackupDocument(other, 0, 0), 1);
    const QString file = man.files().at(0);

    // The next kind-0 backup reuses the entry.
    ASSERT_EQ(man.BackupDocument(doc, 0, 0), 1);
    EXPECT_EQ(man.GetCount(), 2);
    EXPECT_EQ(man.keys().at(0), QStringLiteral("0") + doc.path);
    EXPECT_EQ(doc.savedTo.back(), file);

    // A kind-9 backup moves it to the end under kind 9, in the same file.
    ASSERT_EQ(man.BackupDocument(doc, 0, 9), 1);
    EXPECT_EQ(man.keys(), QStringList({QStringLiteral("0") + other.path, QStringLiteral("9") + doc.path}));
    EXPECT_EQ(man.files().at(1), file);
    EXPECT_EQ(CqnAutoSaveMan().keys(), man.keys());
    EXPECT_EQ(man.GetKindCount(9), 1);
    EXPECT_EQ(man.GetKindCount(0), 1);
    // -1 counts the entries of every kind, here one of kind 0 and one of kind 9.
    EXPECT_EQ(man.GetKindCount(-1), 2);
    // Index 2 is just past the two entries, which gives -1 and not a kind.
    EXPECT_EQ(man.GetKind(2), -1);

    // A later kind-0 backup keeps the kind-9 entry where it is; a kind outside 0-9 counts as 0.
    ASSERT_EQ(man.BackupDocument(doc, 0, 0), 1);
    ASSERT_EQ(man.BackupDocument(doc, 0, 12), 1);
    EXPECT_EQ(man.keys().at(1), QStringLiteral("9") + doc.path);
    // Six backups were made, five of them of doc, yet there are only two working files: each
    // document keeps writing to its own.
    EXPECT_EQ(workingFiles(Zilui_GetAutoSvPath()).size(), 2);
}

TEST_F(AutoSaveTest, UntitledDocumentKeyIgnoresTheUpdateMark) {
    // The mark is cut off together with the space before it, and only at the end of the title.
    // Without that, a document would get a second entry as soon as it was modified.
    FakeDoc marked(QString(), QStringLiteral("無題1 [更新]"));
    FakeDoc plain(QString(), QStringLiteral("無題1"));
    EXPECT_EQ(CqnAutoSaveMan::DocumentKey(marked), QStringLiteral("?無題1"));
    EXPECT_EQ(CqnAutoSaveMan::DocumentKey(plain), QStringLiteral("?無題1"));
    // A mark anywhere else is part of the title.
    EXPECT_EQ(CqnAutoSaveMan::DocumentKey(FakeDoc(QString(), QStringLiteral(" [更新]x"))), QStringLiteral("? [更新]x"));

    CqnAutoSaveMan man;
    marked.modified = TRUE;
    ASSERT_EQ(man.BackupDocument(marked, 0, 0), 1);
    ASSERT_EQ(man.BackupDocument(plain, 0, 0), 1);
    EXPECT_EQ(man.keys(), QStringList({QStringLiteral("0?無題1")}));
    EXPECT_EQ(marked.savedTo.back(), plain.savedTo.back());
}

TEST_F(AutoSaveTest, NewSetMovesToTheNextEmptiedSubFolder) {
    // Starts at the last name of the round, so the next set has to wrap to 01.
    CkProfileAutoSave().WriteLastSave(u"_ZilAsv_Temp03");
    ziluiResetForTests();
    // The reset leaves the sub-folder empty, and asking for the style path loads it from the list
    // file; the order of these lines matters.
    ASSERT_EQ(Zilui_GetAutoSvSubPath(), QString());
    Zilui_GetStylePath();
    ASSERT_EQ(Zilui_GetAutoSvSubPath(), QStringLiteral("_ZilAsv_Temp03"));
    // The sub-folders lie side by side. cleanPath drops the closing slash, so it is put back for
    // the names appended below.
    const QString next = QDir::cleanPath(Zilui_GetAutoSvPath() + QStringLiteral("../_ZilAsv_Temp01")) + QLatin1Char('/');
    const QString stale = QDir::cleanPath(next + QStringLiteral("ASDEAD.SVW"));
    // Not a working file by its name: starting a new set empties the whole sub-folder, whereas
    // DeleteAll takes only files that match the working-file pattern.
    const QString other = QDir::cleanPath(next + QStringLiteral("note.txt"));
    ASSERT_TRUE(tvtest::writeBytes(stale, "x"));
    ASSERT_TRUE(tvtest::writeBytes(other, "x"));

    FakeDoc doc(home() + QStringLiteral("/d/a.tvg"));
    CqnAutoSaveMan man;
    // The 1 asks for a new set: the next sub-folder is emptied, recorded as LastSave and made
    // current, and the backup is written there.
    ASSERT_EQ(man.BackupDocument(doc, 1, 0), 1);
    EXPECT_EQ(lastSave(), QStringLiteral("_ZilAsv_Temp01"));
    EXPECT_EQ(Zilui_GetAutoSvSubPath(), QStringLiteral("_ZilAsv_Temp01"));
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_FALSE(QFileInfo::exists(other));
    EXPECT_EQ(QFileInfo(doc.savedTo[0]).absolutePath(), QDir::cleanPath(next));
    EXPECT_EQ(tvtest::readBytes(doc.savedTo[0]), QByteArray("drawing"));

    // Without a new set the current sub-folder is used.
    FakeDoc second(home() + QStringLiteral("/d/b.tvg"));
    ASSERT_EQ(man.BackupDocument(second, 0, 0), 1);
    EXPECT_EQ(lastSave(), QStringLiteral("_ZilAsv_Temp01"));
    EXPECT_EQ(QFileInfo(second.savedTo[0]).absolutePath(), QDir::cleanPath(next));
    // The first backup is still there because nothing was rotated or emptied for the second.
    EXPECT_TRUE(QFileInfo::exists(doc.savedTo[0]));
}

TEST_F(AutoSaveTest, FailingSaveLeavesNoWorkingFile) {
    FakeDoc doc(home() + QStringLiteral("/d/a.tvg"));
    // The working file already exists, empty, when the save fails, so the backup has to delete it;
    // otherwise it would stay in the folder without an entry.
    doc.failSave = true;
    CqnAutoSaveMan man;
    EXPECT_EQ(man.BackupDocument(doc, 0, 0), 0);
    ASSERT_EQ(doc.savedTo.size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(doc.savedTo[0]));
    EXPECT_TRUE(workingFiles(Zilui_GetAutoSvPath()).isEmpty());
    EXPECT_EQ(man.GetCount(), 0);
    // The save ran with the flag set, so a failure too has to put the document's own state back.
    EXPECT_EQ(doc.IsModified(), FALSE);
}

TEST_F(AutoSaveTest, NoWorkingNameWritesNothing) {
    // An autosave folder below a plain file cannot be made.
    ASSERT_TRUE(tvtest::writeBytes(home() + QStringLiteral("/blocker"), "x"));
    CkProfileCustomize().WriteSysAutoSvDir(home() + QStringLiteral("/blocker/autosave"));
    // Drops the cached folders so that the blocked setting is read; the call after it loads them
    // again, before the list file is recorded for comparison.
    ziluiResetForTests();
    Zilui_GetStylePath();
    const QByteArray listBefore = tvtest::readBytes(listFile());

    // A new set must not move on when no name can be made: neither the list file nor the current
    // sub-folder may change in either case.
    for (int newSet : {0, 1}) {
        SCOPED_TRACE(newSet);
        tvtest::MessageBoxRecorder boxes;
        FakeDoc doc(home() + QStringLiteral("/d/a.tvg"));
        doc.modified = TRUE;
        CqnAutoSaveMan man;
        EXPECT_EQ(man.BackupDocument(doc, newSet, 0), 0);
        EXPECT_TRUE(doc.savedTo.empty());
        EXPECT_EQ(doc.IsModified(), TRUE);
        ASSERT_EQ(boxes.requests().size(), 1u);
        // The error code follows the colon, so only the fixed start of the text is compared.
        EXPECT_TRUE(boxes.requests()[0].text.startsWith(QStringLiteral("テンポラリファイルの取得に失敗しました。エラーコード:")));
        EXPECT_EQ(boxes.requests()[0].type & MB_ICONMASK, MB_ICONERROR);
        EXPECT_EQ(tvtest::readBytes(listFile()), listBefore);
        EXPECT_EQ(Zilui_GetAutoSvSubPath(), QStringLiteral("_ZilAsv_Temp01"));
    }
    tvtest::MessageBoxRecorder boxes;
    // Filled beforehand to show that a failure empties the name and does not leave the old one.
    QString out = QStringLiteral("x");
    EXPECT_EQ(CqnAutoSaveMan().GetTmpFileName(out, home() + QStringLiteral("/d/a.tvg"), 0, 0), 0);
    EXPECT_EQ(out, QString());
}

TEST_F(AutoSaveTest, DeleteAllRemovesTheSectionAndEveryWorkingFile) {
    CkProfileAutoSave().WriteLastSave(u"_ZilAsv_Temp02");
    ziluiResetForTests();
    Zilui_GetStylePath();
    const QString a = makeWorking(QStringLiteral("AS0001.SVW"));
    const QString b = makeWorking(QStringLiteral("AS0002.SVW"));
    // Lower case and not listed: the clean-up has to find it by pattern in the folder, whatever
    // its case.
    const QString stray = makeWorking(QStringLiteral("as0003.svw"));
    const QString keepOther = makeWorking(QStringLiteral("keep.tvg"));
    // A folder whose name fits the pattern; only files may be removed, so it has to survive both
    // calls.
    ASSERT_TRUE(QDir().mkpath(Zilui_GetAutoSvPath() + QStringLiteral("AS0004.SVW")));
    listPairs({{"0/a.tvg", a}, {"9/b.tvg", b}});

    // One kind: its files go, the other kind's stay listed and on disk; unlisted ones go.
    CqnAutoSaveMan man;
    man.DeleteAll(0);
    EXPECT_EQ(CqnAutoSaveMan().keys(), QStringList({"9/b.tvg"}));
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_TRUE(QFileInfo::exists(b));
    EXPECT_FALSE(QFileInfo::exists(stray));
    // Deleting one kind keeps the section and the rotation state; only -1 removes them, after
    // which LastSave reads as 01.
    EXPECT_EQ(lastSave(), QStringLiteral("_ZilAsv_Temp02"));

    man.DeleteAll(-1);
    EXPECT_FALSE(QFileInfo::exists(b));
    EXPECT_TRUE(QFileInfo::exists(keepOther));
    EXPECT_TRUE(QFileInfo(Zilui_GetAutoSvPath() + QStringLiteral("AS0004.SVW")).isDir());
    EXPECT_FALSE(plat::iniSectionNames(listFile()).contains(kSection, Qt::CaseInsensitive));
    EXPECT_EQ(CkProfileAutoSave().ReadLastSave(), QStringLiteral("_ZilAsv_Temp01"));
    EXPECT_EQ(man.GetCount(), 0);
}

TEST_F(AutoSaveTest, CheckBackupDocsCleansOneKind) {
    const QString a0 = makeWorking(QStringLiteral("AS0001.SVW"));
    const QString b0 = makeWorking(QStringLiteral("AS0002.SVW"));
    const QString c9 = makeWorking(QStringLiteral("AS0003.SVW"));
    const QString d1 = makeWorking(QStringLiteral("AS0004.SVW"));
    const QString e0 = makeWorking(QStringLiteral("AS0005.SVW"));
    // Covers three kinds and both forms of key, so that each case can show exactly which entries a
    // kind and an open document protect.
    const std::vector<std::pair<QString, QString>> list = {
        {"0/a.tvg", a0}, {"0?無題2", b0}, {"9/c.tvg", c9}, {"1/d.tvg", d1}, {"0/e.tvg", e0}};

    struct Case {
        const char* name;
        int kind;
        bool openE;
        QStringList kept;
    };
    // The kind limits the clean-up and an open document is spared. With kind 0 and nothing open,
    // a, 無題2 and e go; with -1 everything goes but e.
    const Case cases[] = {
        {"kind 0, nothing open", 0, false, {"9/c.tvg", "1/d.tvg"}},
        {"kind 0, e open", 0, true, {"0/e.tvg", "9/c.tvg", "1/d.tvg"}},
        {"any kind, e open", -1, true, {"0/e.tvg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case deletes some of the files, so all five are written again before the list is
        // restored.
        for (const auto& [k, f] : list)
            ASSERT_TRUE(tvtest::writeBytes(f, "old"));
        listPairs(list);
        // Its path is what follows the kind digit in the key "0/e.tvg", which is how the entry and
        // the open document are matched.
        FakeDoc e(QStringLiteral("/e.tvg"));
        // A null pointer among the open documents has to be passed over, not followed.
        std::vector<CqnAutoSaveDocument*> open{nullptr};
        if (c.openE) open.push_back(&e);
        CqnAutoSaveMan man;
        EXPECT_EQ(man.CheckBackupDocs(open, c.kind), 1);
        EXPECT_EQ(man.keys(), c.kept);
        EXPECT_EQ(CqnAutoSaveMan().keys(), c.kept);
        // List and disk have to agree: a file exists exactly when its entry was kept.
        for (int i = 0; i < int(list.size()); ++i)
            EXPECT_EQ(QFileInfo::exists(list[i].second), c.kept.contains(list[i].first)) << list[i].first.toStdString();
    }
}

TEST_F(AutoSaveTest, GetTmpFileNameHandsOutAListedCopyWhileItIsNewer) {
    const QString doc = home() + QStringLiteral("/d/a.tvg");
    ASSERT_TRUE(tvtest::writeBytes(doc, "doc"));
    const QString copy = makeWorking(QStringLiteral("AS0001.SVW"));
    listPairs({{QStringLiteral("2") + doc, copy}});
    auto setTime = [](const QString& f, const QDateTime& t) {
        QFile file(f);
        // ReadWrite leaves the content alone, whereas WriteOnly would empty the file; setFileTime
        // needs the file open.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(t, QFileDevice::FileModificationTime));
    };
    const QDateTime now = QDateTime::currentDateTime();
    setTime(doc, now);
    // A full minute apart, so that a coarse file time cannot blur which one is newer.
    setTime(copy, now.addSecs(60));

    QString out;
    // The result is 1 when out is a listed copy and 0 when it is a fresh name, so 0 alone does not
    // mean failure.
    EXPECT_EQ(CqnAutoSaveMan().GetTmpFileName(out, doc, 2, 1), 1);
    EXPECT_EQ(out, copy);
    // Another kind is not this backup: a fresh name.
    EXPECT_EQ(CqnAutoSaveMan().GetTmpFileName(out, doc, 0, 0), 0);
    EXPECT_NE(out, copy);
    EXPECT_TRUE(QFileInfo(out).isFile());

    // Older than the document: deleted, a fresh name, and dropped from the stored list at once
    // (a stale entry read back later would shadow the new working file).
    setTime(copy, now.addSecs(-60));
    // With 0 as the last argument the ages are not compared, and the older copy is still handed
    // out. The call with 1 below rejects and deletes it.
    EXPECT_EQ(CqnAutoSaveMan().GetTmpFileName(out, doc, 2, 0), 1);
    CqnAutoSaveMan man;
    EXPECT_EQ(man.GetTmpFileName(out, doc, 2, 1), 0);
    EXPECT_NE(out, copy);
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_EQ(man.GetCount(), 0);
    // A new manager reads the list file, so this proves that the entry is gone there and not just
    // in man.
    EXPECT_EQ(CqnAutoSaveMan().GetCount(), 0);
}

TEST_F(AutoSaveTest, RestoreDocument) {
    const QString copy = makeWorking(QStringLiteral("AS0001.SVW"));
    ASSERT_TRUE(tvtest::writeBytes(copy, "saved drawing"));
    // Both entries name the same file, so either can be restored with the same content; they
    // differ in kind and in having a path or a title.
    listPairs({{"0/d/a.tvg", copy}, {"9?無題7", copy}});

    FakeTemplate tmpl;
    CqnAutoSaveMan man;
    // A missing template, an index past the end and a negative index are refused before any
    // document is made.
    EXPECT_EQ(man.RestoreDocument(nullptr, 0, 1), 0);
    EXPECT_EQ(man.RestoreDocument(&tmpl, 2, 1), 0);
    EXPECT_EQ(man.RestoreDocument(&tmpl, -1, 1), 0);
    EXPECT_TRUE(tmpl.docs.empty());

    // A path key with keepPath: the document takes the path, not added to recent files.
    ASSERT_EQ(man.RestoreDocument(&tmpl, 0, 1), 1);
    FakeDoc& withPath = *tmpl.docs.back();
    EXPECT_EQ(withPath.content, QByteArray("saved drawing"));
    EXPECT_EQ(withPath.path, QStringLiteral("/d/a.tvg"));
    EXPECT_EQ(withPath.addedToRecent, FALSE);
    EXPECT_EQ(withPath.modified, FALSE);
    EXPECT_EQ(withPath.shown, 1);
    EXPECT_EQ(CqnAutoSaveMan().keys().at(0), QStringLiteral("0/d/a.tvg"));

    // Without keepPath the document stays untitled: the key takes its new title.
    ASSERT_EQ(man.RestoreDocument(&tmpl, 0, 0), 1);
    EXPECT_EQ(tmpl.docs.back()->path, QString());
    // The restored document is the second one of this template and has a new title; the kind digit
    // stays while the rest of the key is rewritten, so that later backups find the entry.
    EXPECT_EQ(CqnAutoSaveMan().keys().at(0), QStringLiteral("0?無題2"));
    // keepPath has no effect here: the key holds a title and no path, so the document stays
    // untitled and the key takes the title 無題3.
    ASSERT_EQ(man.RestoreDocument(&tmpl, 1, 1), 1);
    EXPECT_EQ(CqnAutoSaveMan().keys().at(1), QStringLiteral("9?無題3"));

    // A failed load gives the document back.
    tmpl.failLoad = true;
    // The document is made before the load is tried, so a failure has to hand exactly that one
    // back to the template.
    EXPECT_EQ(man.RestoreDocument(&tmpl, 0, 1), 0);
    ASSERT_EQ(tmpl.removed.size(), 1u);
    EXPECT_EQ(tmpl.removed[0], tmpl.docs.back().get());
}

TEST_F(AutoSaveTest, BackupFileNameRegistersAnExistingFileOnce) {
    const QString file = makeWorking(QStringLiteral("AS0001.SVW"));
    const QString folder = Zilui_GetAutoSvPath() + QStringLiteral("sub");
    ASSERT_TRUE(QDir().mkpath(folder));
    CqnAutoSaveMan man;
    // Each of these is refused without an entry: no document name, no file name, a file that does
    // not exist, and a folder.
    EXPECT_EQ(man.BackupFileName(QString(), file, 0), 0);
    EXPECT_EQ(man.BackupFileName(QStringLiteral("/d/x.dxf"), QString(), 0), 0);
    EXPECT_EQ(man.BackupFileName(QStringLiteral("/d/x.dxf"), file + QStringLiteral("x"), 0), 0);
    EXPECT_EQ(man.BackupFileName(QStringLiteral("/d/x.dxf"), folder, 0), 0);
    EXPECT_EQ(man.GetCount(), 0);
    // Kind 12 is out of range and counts as 0. The second call reports success too, but the
    // document is already listed, so its kind 3 is not taken over.
    EXPECT_EQ(man.BackupFileName(QStringLiteral("/d/x.dxf"), file, 12), 1);
    EXPECT_EQ(man.BackupFileName(QStringLiteral("/d/x.dxf"), file, 3), 1);
    EXPECT_EQ(man.keys(), QStringList({"0/d/x.dxf"}));
    EXPECT_EQ(CqnAutoSaveMan().keys(), QStringList({"0/d/x.dxf"}));
}

TEST_F(AutoSaveTest, DropsBackupsOfClosedDocuments) {
    const QString cur = makeWorking(QStringLiteral("AS0001.SVW"));
    // This file lies in the neighbouring sub-folder, not the current one, and that is what
    // protects its entry below although b.tvg is not open.
    const QString inNext = QDir::cleanPath(Zilui_GetAutoSvPath() + QStringLiteral("../_ZilAsv_Temp02/AS0002.SVW"));
    ASSERT_TRUE(tvtest::writeBytes(inNext, "x"));
    const QString nine = makeWorking(QStringLiteral("AS0003.SVW"));
    const QString open0 = makeWorking(QStringLiteral("AS0004.SVW"));
    listPairs({{"0/a.tvg", cur}, {"0/b.tvg", inNext}, {"9/c.tvg", nine}, {"0/o.tvg", open0}});
    FakeDoc open(QStringLiteral("/o.tvg"));

    CqnAutoSaveMan man;
    // Only a goes: b has its file in another sub-folder, c is of another kind and o is open.
    man.DelInActiveDocument({&open}, 0);
    EXPECT_EQ(man.keys(), QStringList({"0/b.tvg", "9/c.tvg", "0/o.tvg"}));
    EXPECT_TRUE(QFileInfo::exists(cur)); // the file stays for the next clean-up
    // With every kind included c goes as well; b is still protected by its folder.
    man.DelInActiveDocument({&open}, -1);
    EXPECT_EQ(CqnAutoSaveMan().keys(), QStringList({"0/b.tvg", "0/o.tvg"}));

    // The open document's backups of one kind go with their files.
    man.DelThisDocument(&open, 9);
    EXPECT_EQ(man.GetCount(), 2);
    man.DelThisDocument(nullptr, 0);
    // An out-of-range kind matches nothing here, whereas a backup would count it as 0; otherwise
    // this call would delete the entry of kind 0.
    man.DelThisDocument(&open, 10);
    EXPECT_EQ(man.GetCount(), 2);
    man.DelThisDocument(&open, 0);
    EXPECT_EQ(CqnAutoSaveMan().keys(), QStringList({"0/b.tvg"}));
    // Here the working file goes with its entry, whereas DelInActiveDocument only drops the entry.
    EXPECT_FALSE(QFileInfo::exists(open0));
}

TEST_F(AutoSaveTest, StartUpTakesTheCurrentSubFolderFromTheList) {
    CkProfileAutoSave().WriteLastSave(u"_ZilAsv_Temp03");
    // Forgets the sub-folder held in memory, so that the name found after the start-up can only
    // come from the list file.
    ziluiResetForTests();
    ASSERT_EQ(Zilui_Init(), 1);
    EXPECT_EQ(Zilui_GetAutoSvSubPath(), QStringLiteral("_ZilAsv_Temp03"));
    EXPECT_TRUE(Zilui_GetAutoSvPath().endsWith(QStringLiteral("/_ZilAsv_Temp03/")));
}

} // namespace
