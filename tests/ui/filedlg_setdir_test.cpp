// The data-folder settings reached from the drawing-file dialog: names cut to 14 characters,
// the picture test and default picture, Cancel without checks, and the folders stored on OK.

#include "tests/ui/filedlg_support.h"

#include "res/zil_res.h"
#include "ui/files/file_dialog.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/kit_res.h"
#include "ui/settings/ui_paths.h"
#include "ui/sheets/dlg_set_dir.h"
#include "ui/sheets/pag_sys_customize.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

namespace {

using fdtest::Boxes;
using fdtest::Dialogs;

// Checks the data-folder settings at rising depth: the static picture functions, a single page
// without its dialog, the whole settings dialog, and the button in the file window that opens it.
// Typed values pass a page's checks when a field loses the focus, when the tab changes or on OK,
// and are stored once the dialog ends with IDOK. Results are read back through Zilui_GetDataPath,
// which numbers the folders from 1, while GetPage and the tabs count from 0.
class SetDirTest : public fdtest::FileDialogFixture {
protected:
    // A small valid BMP file.
    QString putBmp(const QString& name) {
        // Twice as wide as high, so that fitting it into the 32 by 32 button shows whether the
        // proportions are kept.
        QImage image(8, 4, QImage::Format_RGB888);
        image.fill(Qt::red);
        const QString p = m_dir.filePath(name);
        // The format is named outright, so the suffix of the file name has no say in what is
        // written.
        EXPECT_TRUE(image.save(p, "BMP"));
        return p;
    }
};

TEST_F(SetDirTest, PictureFileTest) {
    // The capital suffix has to match "bmp", so the comparison ignores case.
    const QString bmp = putBmp(QStringLiteral("pic.BMP"));
    const QString txt = put(QStringLiteral("pic.txt"), QByteArray("x"));
    const QString noExt = put(QStringLiteral("pic"), QByteArray("x"));
    struct Case {
        QString path;
        int result;
        UINT message;
    };
    // A path that is no existing file gives 2101, a wrong or absent suffix 2110. The folder itself
    // has no bmp suffix either and still gives 2101, so existence is tested first.
    const Case cases[] = {{bmp, 1, 0}, {txt, 0, 2110}, {noExt, 0, 2110},
                          {m_dir.filePath(QStringLiteral("gone.bmp")), 0, 2101}, {m_dir.path(), 0, 2101}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        Boxes boxes;
        EXPECT_EQ(CPagSysCustomize::IsFileNameOK(c.path, QStringLiteral("bmp")), c.result);
        // Exact lists: a good picture raises no box, a bad one raises a single box.
        EXPECT_EQ(boxes.ids, c.message ? std::vector<UINT>{c.message} : std::vector<UINT>{});
    }
}

TEST_F(SetDirTest, NamesAreCutToFourteenAndTheFoldersStoredOnOk) {
    const QString bmp = putBmp(QStringLiteral("folder.bmp"));
    Boxes boxes;
    Dialogs dialogs;
    QString afterCut;
    bool stayed = false;
    dialogs.on<CDlgSetDir>([&](CDlgSetDir& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("フォルダ設定"));
        EXPECT_EQ(d.ckTabs()->tabText(1), QStringLiteral("フォルダ２"));
        d.activateWindow();
        // Focus changes reach the fields only in an active window; without this the Tab below
        // would not set off the check.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        CPagSetDir* page = d.GetPage(0);
        page->m_pName->setFocus();
        page->m_pName->selectAll();
        QTest::keyClicks(page->m_pName, QStringLiteral("ABCDEFGHIJKLMNO"));  // 15
        // Leaving the field runs the length check: of the 15 letters the last, O, is dropped and
        // 2165 is shown.
        QTest::keyClick(page->m_pName, Qt::Key_Tab);
        afterCut = page->m_pName->text();
        page->m_pName->selectAll();
        // Japanese comes through the input method, not as keys.
        page->m_pName->insert(QStringLiteral("フォルダの名前は十四文字"));  // 12
        page->m_pFolder->setFocus();
        page->m_pFolder->selectAll();
        QTest::keyClicks(page->m_pFolder, m_dir.path() + QLatin1Char('/'));
        page->m_pPicture->setFocus();
        QTest::keyClicks(page->m_pPicture, bmp);
        QTest::keyClick(page->m_pPicture, Qt::Key_Tab);
        keepPicture(d, QStringLiteral("filedlg_setdir.png"));
        stayed = d.isVisible();
        return int(IDOK);
    });
    CDlgSetDir dlg(QStringLiteral("フォルダ設定"));
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(afterCut, QStringLiteral("ABCDEFGHIJKLMN"));
    // Has to stop the test here, as front() on an empty vector is undefined.
    ASSERT_FALSE(boxes.ids.empty());
    EXPECT_EQ(boxes.ids.front(), 2165u);
    EXPECT_TRUE(boxes.texts.front().contains(QStringLiteral("14")));
    QString folder, name, image;
    Zilui_GetDataPath(1, folder, name, image);
    EXPECT_EQ(name, QStringLiteral("フォルダの名前は十四文字"));
    // The folder was typed with a closing slash, so both sides are cleaned before they are
    // compared.
    EXPECT_EQ(QDir::cleanPath(folder), QDir::cleanPath(m_dir.path()));
    EXPECT_EQ(image, bmp);
}

TEST_F(SetDirTest, FourteenCharactersPassWithoutAMessage) {
    Boxes boxes;
    CPagSetDir page(1);
    page.ckLoad();
    // Set after ckLoad, which fills the fields and would overwrite it. Fourteen is the longest
    // name that passes.
    page.m_pName->setText(QStringLiteral("ABCDEFGHIJKLMN"));
    EXPECT_EQ(page.ckCheck(), 1);
    EXPECT_TRUE(boxes.ids.empty());
}

TEST_F(SetDirTest, AnEmptyOrBrokenPictureShowsTheDefaultPicture) {
    const QImage def = tvui::LoadResBitmap(26140);
    // If the resource did not load, the comparisons below would only match one null image with
    // another.
    ASSERT_FALSE(def.isNull());
    EXPECT_EQ(def.size(), QSize(32, 32));
    // Starts with the BMP signature, so it is refused for what follows and not for its first
    // bytes.
    const QString broken = put(QStringLiteral("broken.bmp"), QByteArray("BMnot a bitmap"));
    EXPECT_EQ(CPagSetDir::ckFolderPicture(QString()), def);
    EXPECT_EQ(CPagSetDir::ckFolderPicture(broken), def);
    const QString bmp = putBmp(QStringLiteral("wide.bmp"));
    // The 8 by 4 picture is enlarged four times, to 32 by 16, and not stretched to the full
    // square.
    const QImage fitted = CPagSetDir::ckFolderPicture(bmp);
    EXPECT_EQ(fitted.width(), 32);
    EXPECT_EQ(fitted.height(), 16);
    // The page: clearing the path brings the default back.
    Boxes boxes;
    CPagSetDir page(1);
    page.m_strPicture = bmp;
    page.ckLoad();
    EXPECT_EQ(page.ckButtonPicture().size(), QSize(32, 16));
    // Clearing changes only the field; ckCheck then reads it and renews the button picture. An
    // empty path passes without a message, unlike a path to a missing file.
    page.m_pPicture->clear();
    EXPECT_EQ(page.ckCheck(), 1);
    EXPECT_EQ(page.ckButtonPicture(), def);
    EXPECT_TRUE(boxes.ids.empty());
}

TEST_F(SetDirTest, FocusToCancelSkipsTheChecksAndStoresNothing) {
    // Known values to compare with afterwards; the empty picture shows whether the typed path
    // leaked into the settings.
    Zilui_SetDataPath(1, m_dir.path() + QLatin1Char('/'), QStringLiteral("KEEP"), QString());
    Boxes boxes;
    Dialogs dialogs;
    dialogs.on<CDlgSetDir>([&](CDlgSetDir& d) {
        d.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        CPagSetDir* page = d.GetPage(0);
        page->m_pPicture->setFocus();
        // No such file exists, so any check of this field would raise a message.
        QTest::keyClicks(page->m_pPicture, m_dir.filePath(QStringLiteral("nothing.bmp")));
        // The focus goes to Cancel first, as a click on it does.
        d.GetDlgItem(IDCANCEL)->setFocus();
        QTest::mouseClick(d.GetDlgItem(IDCANCEL), Qt::LeftButton);
        return int(IDCANCEL);
    });
    CDlgSetDir dlg(QStringLiteral("フォルダ設定"));
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(boxes.ids.empty());
    QString folder, name, image;
    Zilui_GetDataPath(1, folder, name, image);
    EXPECT_EQ(name, QStringLiteral("KEEP"));
    EXPECT_TRUE(image.isEmpty());
}

TEST_F(SetDirTest, ABadPictureIsRestoredAndKeepsThePage) {
    const QString bmp = putBmp(QStringLiteral("good.bmp"));
    Zilui_SetDataPath(1, m_dir.path() + QLatin1Char('/'), QStringLiteral("ONE"), bmp);
    const QString txt = put(QStringLiteral("bad.txt"), QByteArray("x"));
    Boxes boxes;
    Dialogs dialogs;
    QString restored;
    int tab = -1;
    dialogs.on<CDlgSetDir>([&](CDlgSetDir& d) {
        CPagSetDir* page = d.GetPage(0);
        // Set without focus, so no focus loss can check it and the tab change has to.
        page->m_pPicture->setText(txt);
        // The failed check puts the stored path back and returns to tab 0, all before this call
        // ends.
        d.ckTabs()->setCurrentIndex(2);
        tab = d.ckTabs()->currentIndex();
        restored = page->m_pPicture->text();
        return int(IDOK);
    });
    CDlgSetDir dlg(QStringLiteral("フォルダ設定"));
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(tab, 0);
    EXPECT_EQ(restored, bmp);
    // One message in all: by the time of OK the field holds the restored picture, which passes.
    EXPECT_EQ(boxes.ids, std::vector<UINT>{2110});
}

TEST_F(SetDirTest, TheFileDialogsFolderSettingsButtonRereadsTheFolders) {
    Dialogs dialogs;
    QString before, after;
    dialogs.on<CKFileDialogCore>([&](CKFileDialogCore& core) {
        before = qobject_cast<QLabel*>(core.GetDlgItem(CKFileDialogCore::IDC_DIRNAME1 + 2))->text();
        // Returns only after the settings dialog has been answered, so the label is read again in
        // the same open window.
        QTest::mouseClick(core.GetDlgItem(CKFileDialogCore::IDC_SETDIR), Qt::LeftButton);
        after = qobject_cast<QLabel*>(core.GetDlgItem(CKFileDialogCore::IDC_DIRNAME1 + 2))->text();
        return int(IDCANCEL);
    });
    dialogs.on<CDlgSetDir>([&](CDlgSetDir& d) {
        d.ckTabs()->setCurrentIndex(2);
        // Index 2 is the third page and belongs to the label at IDC_DIRNAME1 + 2.
        CPagSetDir* page = d.GetPage(2);
        page->m_pName->setText(QStringLiteral("図面置場"));
        return int(IDOK);
    });
    CKFileDialog dlg(1, u"*.tvg", QString(), 0x1000 | 0x4 | 0x2, _ZilGetFileType(0));
    dlg.DoModal();
    // The name an untouched third folder shows in the fresh settings.
    EXPECT_EQ(before, QStringLiteral("ﾌｫﾙﾀﾞ3"));
    EXPECT_EQ(after, QStringLiteral("図面置場"));
}

} // namespace
