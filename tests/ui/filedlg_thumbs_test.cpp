// The thumbnail list of the drawing-file window: its sort rules with their ties, the offered
// file types, the selection mode, the attributes read once, and the hand-over of the chosen
// file to the window.

#include "tests/ui/filedlg_support.h"

#include "res/zil_res.h"
#include "ui/files/file_dialog.h"
#include "ui/files/file_img_dialog.h"
#include "ui/kit/dir_tree.h"
#include "ui/kit/drv_combo.h"

#include <QComboBox>
#include <QDir>
#include <QTest>

namespace {

using fdtest::Boxes;
using fdtest::Dialogs;

// Exercises the thumbnail list in two ways: its static sorting and type filter on plain data, and
// the open dialog on real drawings whose attributes carry chosen dates. A handler acts as the
// user, changing the sort order, the drive or the selection, and copies the entry names after each
// step, so that the checks can follow once the dialog is gone. The last test starts from the file
// window and follows the chosen thumbnail back into its path name. Dates are numbers of the form
// (year - 1900) * 10000 + month * 100 + day, which sort correctly as plain integers.
class ThumbsTest : public fdtest::FileDialogFixture {
protected:
    QString drawing(const QString& name, int updated, int created, int padding = 0) {
        return putDrawing(name, 20, [&](CZlBase& b) {
            b.theZlFileAtt().m_iUpdated = updated;
            b.theZlFileAtt().m_iCreated = created;
            for (int i = 0; i < padding; ++i) {
                // A named string, because utf16() points into its buffer and the pointer has to
                // stay valid during the call.
                const QString n = QStringLiteral("p%1").arg(i);
                b.theZlProp().ckAddItem(reinterpret_cast<const char16_t*>(n.utf16()), u"x");
            }
        });
    }
    // Keeps the order of the entries, so one comparison shows both their sorting and what was left
    // out.
    static QStringList names(const std::vector<CKFileImgEntry>& entries) {
        QStringList out;
        for (const CKFileImgEntry& e : entries) out << e.name;
        return out;
    }
};

TEST_F(ThumbsTest, SortRulesAndTheirTies) {
    // Two-digit years: 13 is 2013, later than 99 (1999).
    std::vector<CKFileImgEntry> base = {
        {QStringLiteral("b.tvg"), 1, 100, 990101, 990101, true}, {QStringLiteral("A.tvg"), 2, 100, 1130101, 990101, true},
        {QStringLiteral("c.tvg"), 3, 50, 1130101, 1130101, true}, {QStringLiteral("d.tvg"), 4, 10, 0, 0, false}};
    struct Case {
        int key, descending;
        QStringList expected;
    };
    // Sizes reverse completely with the direction, ties included. Dates do not: by update date A
    // stays before c both ways, and by creation date b stays before A both ways, so descending is
    // no mere reversal of ascending.
    const Case cases[] = {
        {0, 0, {"A.tvg", "b.tvg", "c.tvg", "d.tvg"}},
        {0, 1, {"d.tvg", "c.tvg", "b.tvg", "A.tvg"}},
        // Equal sizes: names the other way.
        {1, 0, {"d.tvg", "c.tvg", "b.tvg", "A.tvg"}},
        {1, 1, {"A.tvg", "b.tvg", "c.tvg", "d.tvg"}},
        // Equal update dates: names ascending; a file without attributes is left out.
        {2, 0, {"b.tvg", "A.tvg", "c.tvg"}},
        {2, 1, {"A.tvg", "c.tvg", "b.tvg"}},
        // Equal creation dates: names descending.
        {3, 0, {"b.tvg", "A.tvg", "c.tvg"}},
        {3, 1, {"c.tvg", "b.tvg", "A.tvg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " descending " << c.descending);
        // ckSort works in place and drops entries for the date keys, so sorting base itself would
        // lose d.tvg for later cases.
        std::vector<CKFileImgEntry> entries = base;
        CKFileImgDialog::ckSort(entries, c.key, c.descending);
        EXPECT_EQ(names(entries), c.expected);
    }
}

TEST_F(ThumbsTest, CadTypesAreNotOffered) {
    EXPECT_EQ(CKFileImgDialog::ckOfferedTypes(_ZilGetFileType(2)), std::vector<int>{0});
    // The offered types keep their places in the full list instead of being renumbered, hence the
    // gap between 0 and 4.
    EXPECT_EQ(CKFileImgDialog::ckOfferedTypes(_ZilGetFileType(0)), (std::vector<int>{0, 4, 5}));
}

TEST_F(ThumbsTest, TheFolderIsReadOnceAndSortedAgainFromWhatWasRead) {
    drawing(QStringLiteral("old.tvg"), 990101, 990101);
    drawing(QStringLiteral("new.tvg"), 1130101, 1130101);
    drawing(QStringLiteral("mid.tvg"), 1050101, 1050101);
    // Lies in the same folder but must not show up among the entries.
    put(QStringLiteral("plan.dxf"), QByteArray("0\nSECTION\n"));
    Dialogs dialogs;
    QStringList byDate, afterRemoval;
    bool single = false;
    dialogs.on<CKFileImgDialog>([&](CKFileImgDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("イメージリスト"));
        single = d.ckList()->selectionMode() == QAbstractItemView::SingleSelection;
        auto* sort = qobject_cast<QComboBox*>(d.GetDlgItem(CKFileImgDialog::IDC_SORT));
        sort->setFocus();
        // Two steps down reach the update date. The expected order old, mid, new differs from the
        // name order mid, new, old, so a sort that did not happen would be noticed.
        QTest::keyClick(sort, Qt::Key_Down);
        QTest::keyClick(sort, Qt::Key_Down);
        byDate = names(d.ckEntries());
        // The files go; sorting again needs none of them.
        for (const char* n : {"old.tvg", "new.tvg", "mid.tvg"}) QFile::remove(m_dir.filePath(QString::fromLatin1(n)));
        // Clicks the indicator itself. No two dates are equal here, so the result is the exact
        // reverse.
        QTest::mouseClick(d.GetDlgItem(CKFileImgDialog::IDC_DESCENDING), Qt::LeftButton, {}, QPoint(6, 6));
        afterRemoval = names(d.ckEntries());
        // OK with nothing selected keeps the list.
        QTest::mouseClick(d.GetDlgItem(IDOK), Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
        return int(IDCANCEL);
    });
    CKFileImgDialog dlg;
    dlg.m_strFolder = m_dir.path();
    dlg.m_strFilter = _ZilGetFileType(2);
    dlg.m_nFilterIndex = 2; // DXF: not offered, the native type is taken
    dlg.DoModal();
    EXPECT_TRUE(single);
    EXPECT_EQ(byDate, (QStringList{"old.tvg", "mid.tvg", "new.tvg"}));
    EXPECT_EQ(afterRemoval, (QStringList{"new.tvg", "mid.tvg", "old.tvg"}));
}

// The drives are the mounted volumes: choosing another one lists the drawings of its root; a
// root that cannot be shown gives 2106 with it and the folder stays.
TEST_F(ThumbsTest, AnotherDriveListsItsRoot) {
    drawing(QStringLiteral("a.tvg"), 1130101, 1130101);
    // Plays the second drive. putDrawing writes only to the test folder, so the files here are
    // written by hand.
    QTemporaryDir stick;
    ASSERT_TRUE(stick.isValid());
    for (const char* n : {"b.tvg", "c.tvg"}) {
        // Closed at the end of each pass, so the contents are on disk before the dialog reads
        // them.
        QFile f(stick.filePath(QString::fromLatin1(n)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        CZlBase db(1);
        f.write(tvtest::nativeBytes(db, 20));
    }
    // Never created, so this drive has no root to show.
    const QString gone = m_dir.filePath(QStringLiteral("no-medium"));
    // The source is shared by the whole program and its lambda refers to locals of this test, so
    // the previous one must be put back before they go.
    const KDriveSource previous = tvui::setDriveSource(
        {[&] {
             return std::vector<KDriveVolume>{{m_dir.path(), QStringLiteral("DATA"), QNDRV_FIXED},
                                              {stick.path(), QString(), QNDRV_REMOVABLE},
                                              {gone, QString(), QNDRV_REMOVABLE}};
         },
         [](const QString&) { return true; }});
    Boxes boxes;
    Dialogs dialogs;
    // Neither start value is an expected index, so a handler that never ran would fail the checks.
    int firstDrive = -2, afterGone = -2;
    QStringList first, onStick, afterGoneNames;
    QString listed;
    dialogs.on<CKFileImgDialog>([&](CKFileImgDialog& d) {
        auto* drive = qobject_cast<CqnDrvComboBox*>(d.GetDlgItem(CKFileImgDialog::IDC_DRIVE));
        // ASSERT cannot be used in a lambda that returns a value, so the check is followed by an
        // explicit return.
        EXPECT_NE(drive, nullptr);
        if (!drive) return int(IDCANCEL);
        firstDrive = drive->GetCurrentDrv();
        first = names(d.ckEntries());
        drive->setFocus();
        QTest::keyClick(drive, Qt::Key_Down);
        // Lets posted events run, so that the entries read next belong to the new drive.
        QApplication::processEvents();
        onStick = names(d.ckEntries());
        if (auto* dirs = dynamic_cast<CqnDirListBox*>(d.GetDlgItem(CKFileImgDialog::IDC_FOLDER))) dirs->GetDir(listed);
        // Moves on to the missing drive, which is refused.
        QTest::keyClick(drive, Qt::Key_Down);
        QApplication::processEvents();
        afterGone = drive->GetCurrentDrv();
        afterGoneNames = names(d.ckEntries());
        return int(IDCANCEL);
    });
    CKFileImgDialog dlg;
    dlg.m_strFolder = m_dir.path();
    dlg.m_strFilter = _ZilGetFileType(2);
    dlg.DoModal();
    // Comes before the checks, since a failing ASSERT would leave the test and skip it.
    tvui::setDriveSource(previous);
    EXPECT_EQ(firstDrive, 0);
    EXPECT_EQ(first, QStringList{"a.tvg"});
    EXPECT_EQ(onStick, (QStringList{"b.tvg", "c.tvg"}));
    EXPECT_EQ(QDir::cleanPath(listed), QDir::cleanPath(stick.path()));
    EXPECT_EQ(boxes.ids, std::vector<UINT>{2106});
    ASSERT_FALSE(boxes.texts.empty());
    EXPECT_TRUE(boxes.texts[0].contains(gone));
    // The choice falls back to the stick, the last drive that could be shown, and not to the first
    // one; its list stays too.
    EXPECT_EQ(afterGone, 1);
    EXPECT_EQ(afterGoneNames, onStick);
}

TEST_F(ThumbsTest, AChosenThumbnailOpensFromTheFileWindow) {
    const QString a = drawing(QStringLiteral("a.tvg"), 1130101, 1130101);
    drawing(QStringLiteral("b.tvg"), 1130101, 1130101);
    Dialogs dialogs;
    dialogs.on<CKFileDialogCore>([&](CKFileDialogCore& core) {
        // Returns after the thumbnail dialog has been answered. The chosen file has then ended the
        // window with IDOK, which the IDCANCEL below does not undo.
        QTest::mouseClick(core.GetDlgItem(CKFileDialogCore::IDC_IMGLIST), Qt::LeftButton);
        return int(IDCANCEL);
    });
    dialogs.on<CKFileImgDialog>([&](CKFileImgDialog& d) {
        EXPECT_EQ(d.ckList()->count(), 2);
        // OK takes the selected item; with none selected the list would stay open.
        d.ckList()->item(0)->setSelected(true);
        keepPicture(d, QStringLiteral("filedlg_thumbs.png"));
        return int(IDOK);
    });
    CKFileDialog dlg(1, u"*.tvg", QString(), 0x1000 | 0x4 | 0x2, _ZilGetFileType(2));
    dlg.SetPathType(0);
    // Tells the window where to start, so it has to be written before DoModal.
    rememberFolder(u"DataPath");
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetPathName(), a);
}

} // namespace
