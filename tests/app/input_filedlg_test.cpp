// The drawing-file dialog, the picture attributes and the print preview reached from the main
// window's menus as a person does: the name typed into the dialog opens the drawing, the
// picture-attribute item shows the browsing variant, and the print preview's "設定(&S)" opens
// the output settings.

#include "tests/app/input_support.h"

#include "cmd/app/print_preview_host.h"
#include "cmd/app/status_bar.h"
#include "ui/files/file_dialog.h"
#include "ui/files/file_dialog_core.h"
#include "ui/files/prn_opt_dialog.h"
#include "ui/files/prn_preview_view.h"
#include "ui/files/print_preview.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/frame_ids.h"
#include "ui/settings/profile_work_memo.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>

namespace tvtest {
namespace {

// Runs dialogs without a person: SetUp routes each modal dialog request to a handler that picks
// its answer by the dialog's C++ type and records what it saw in the fixture's fields. A test sets
// typed or onSettings first, triggers a menu item or toolbar button, spins the event loop until
// the effect shows, then checks the recorded fields, the application's documents or the status
// bar. File dialogs go through onFileDialog, print settings through onSettings or a default that
// cancels, and other dialogs are answered with IDOK.
class FileDlgInput : public InputTest {
protected:
    // The base set-up runs first so that the handlers installed here replace the earlier ones.
    void SetUp() override {
        InputTest::SetUp();
        // The window answers itself: no chooser stands in for it.
        plat::setFileChooseHandler({});
        plat::setModalDialogHandler([this](const plat::ModalDialogRequest& r) {
            dialogs.push_back(r.templateId);
            if (auto* core = dynamic_cast<CKFileDialogCore*>(r.dialog)) return onFileDialog(*core);
            if (auto* opt = dynamic_cast<CDlgSetPrnOpt*>(r.dialog)) {
                // A test's own callback takes over completely: with onSettings set, neither the
                // title nor the picture is recorded.
                if (onSettings) return onSettings(*opt);
                settingsTitle = opt->windowTitle();
                opt->adjustSize();
                opt->grab().toImage().save(artifactPath(QStringLiteral("input_prnprev_settings.png")));
                return int(IDCANCEL);
            }
            return int(IDOK);
        });
    }
    // The preview host is process-wide state that some tests install, so it is cleared before the
    // base class tears the application down.
    void TearDown() override {
        Zilui_SetPrintPreviewHost(nullptr);
        InputTest::TearDown();
    }
    // Counts the dialog before taking its picture, so the first one is saved as
    // input_filedlg_1.png. With no typed name, or no name field, it answers IDCANCEL. Otherwise
    // the name goes in as key events and IDOK is returned.
    int onFileDialog(CKFileDialogCore& core) {
        ++fileDialogs;
        pictMode = core.ckOwner()->ckPictAttrMode();
        core.grab().toImage().save(artifactPath(QStringLiteral("input_filedlg_%1.png").arg(fileDialogs)));
        if (typed.isEmpty()) return int(IDCANCEL);
        auto* box = core.ckFrame()->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!box) return int(IDCANCEL);
        box->setFocus();
        box->clear();
        QTest::keyClicks(box, typed);
        return int(IDOK);
    }
    // Searches all widgets, since the preview has a top-level window of its own. The visibility
    // test keeps a closed preview that is not yet deleted from counting as shown.
    static CkPrnPreviewView* shownPreview() {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* v = dynamic_cast<CkPrnPreviewView*>(w); v && v->window()->isVisible()) return v;
        return nullptr;
    }
    // The ASSERT leaves only this helper, not the calling test, so a missing toolbar is recorded
    // as a failure while the test goes on.
    static void clickBarItem(CkPrnPreviewView* preview, int id) {
        auto* bar = preview->findChild<QToolBar*>();
        ASSERT_NE(bar, nullptr);
        for (QAction* a : bar->actions())
            if (tvui::GetDlgCtrlID(a) == id) QTest::mouseClick(bar->widgetForAction(a), Qt::LeftButton);
    }

    // Empty means that the file dialog is cancelled.
    QString typed;
    int fileDialogs = 0;
    // Stays -1 until a file dialog has appeared, which tells "never asked" from a real mode value.
    int pictMode = -1;
    QString settingsTitle;
    std::function<int(CDlgSetPrnOpt&)> onSettings;
};

#ifdef TVAN_SAMPLE_DRAWING
TEST_F(FileDlgInput, OpenFromTheMenuTakesTheTypedName) {
    QTemporaryDir dir;
    const QString drawing = dir.filePath(QStringLiteral("plate.tvg"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TVAN_SAMPLE_DRAWING), drawing));
    // Points the remembered data folder at the temporary directory, with a closing slash, so that
    // the bare name typed below can refer to the copy there.
    CkProfileWorkMemo().WriteText(u"LastPath", u"DataPath", dir.path() + QLatin1Char('/'));
    typed = QStringLiteral("plate.tvg");
    ASSERT_TRUE(clickMenu(ID_FILE_OPEN));
    tvtest::spinUntil([&] { return activeDoc() != nullptr; }, 10000);
    EXPECT_EQ(fileDialogs, 1);
    ASSERT_NE(activeDoc(), nullptr);
    // Compared as QFileInfo, so it is the file's location that counts rather than the spelling of
    // the path string.
    EXPECT_EQ(QFileInfo(activeDoc()->GetPathName()), QFileInfo(drawing));
}

TEST_F(FileDlgInput, PrintPreviewFromTheMenuAndItsSettings) {
    tvprint::installPrintPreviewHost();
    ASSERT_NE(openSample(), nullptr);
    ASSERT_TRUE(clickMenu(ID_FILE_PRINT_PREVIEW));
    tvtest::spinUntil([&] { return shownPreview(); }, 10000);
    CkPrnPreviewView* preview = shownPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(CZilDoc::s_bPrintPreviewOpen);
    spin();
    preview->window()->grab().toImage().save(artifactPath(QStringLiteral("input_prnprev.png")));
    // onSettings is empty here, so the handler notes the title, saves a picture and cancels,
    // leaving the layout as it was.
    clickBarItem(preview, CkPrnPreviewView::ID_DIVSET);
    EXPECT_EQ(settingsTitle, QStringLiteral("出力設定"));
    clickBarItem(preview, CkPrnPreviewView::ID_PREVIEW_CLOSE);
    spin();
    EXPECT_EQ(shownPreview(), nullptr);
    EXPECT_FALSE(CZilDoc::s_bPrintPreviewOpen);
}

// The preview tells the status bar how many sheets it shows, which one is shown large, and
// where on the paper the cursor is; closing it brings the idle message back.
TEST_F(FileDlgInput, PreviewPagesAndPaperPositionOnTheStatusBar) {
    tvprint::installPrintPreviewHost();
    ASSERT_NE(openSample(), nullptr);
    auto* status = dynamic_cast<CorStatusBar*>(frame()->GetStatusBar());
    ASSERT_NE(status, nullptr);
    ASSERT_TRUE(clickMenu(ID_FILE_PRINT_PREVIEW));
    tvtest::spinUntil([&] { return shownPreview(); }, 10000);
    CkPrnPreviewView* preview = shownPreview();
    ASSERT_NE(preview, nullptr);
    spin();
    const int sheets = preview->ckLayout().m_nCols * preview->ckLayout().m_nRows;
    EXPECT_TRUE(status->GetPaneText(CorStatusBar::kPaneMsg).endsWith(QStringLiteral("%1 ﾍﾟｰｼﾞ").arg(sheets)))
        << status->GetPaneText(CorStatusBar::kPaneMsg).toStdString();
    // Divided over 3 x 2 sheets in the output settings, then one shown large.
    onSettings = [](CDlgSetPrnOpt& d) {
        QTest::mouseClick(d.GetDlgItem(CDlgSetPrnOpt::IDC_DIV), Qt::LeftButton, {}, QPoint(6, 6));
        for (const auto& [id, text] : {std::pair{CDlgSetPrnOpt::IDC_COLS, "3"}, std::pair{CDlgSetPrnOpt::IDC_ROWS, "2"}}) {
            auto* e = qobject_cast<QLineEdit*>(d.GetDlgItem(id));
            if (!e) return int(IDCANCEL);
            // Selecting the old text first makes the typed digit replace it instead of being added
            // to it.
            e->selectAll();
            QTest::keyClicks(e, QString::fromLatin1(text));
        }
        QTest::mouseClick(d.GetDlgItem(IDOK), Qt::LeftButton);
        // A dialog still visible after the click on OK did not accept the values. Reporting
        // IDCANCEL then lets the sheet count check below fail.
        return d.isVisible() ? int(IDCANCEL) : int(IDOK);
    };
    clickBarItem(preview, CkPrnPreviewView::ID_DIVSET);
    // The callback has to go before any later settings dialog, which would otherwise be divided
    // again.
    onSettings = {};
    const int divided = preview->ckLayout().m_nCols * preview->ckLayout().m_nRows;
    // 3 columns by 2 rows give 6 sheets, the total expected in the "2/6" message below.
    ASSERT_EQ(divided, 6);
    clickBarItem(preview, CkPrnPreviewView::ID_NUMPAGE);
    clickBarItem(preview, CkPrnPreviewView::ID_NEXT);
    EXPECT_TRUE(status->GetPaneText(CorStatusBar::kPaneMsg).endsWith(QStringLiteral("ﾍﾟｰｼﾞ 2/%1").arg(divided)))
        << status->GetPaneText(CorStatusBar::kPaneMsg).toStdString();
    spin();
    preview->window()->grab().toImage().save(artifactPath(QStringLiteral("input_prnprev_zoomed.png")));
    // The cursor in the middle of the sheet: half the paper's width and height.
    const QRect sheet = preview->ckSheetRect(1);
    ASSERT_FALSE(sheet.isEmpty());
    QPointF expect;
    ASSERT_TRUE(preview->ckScreenToPaper(sheet.center(), expect));
    // Moved over the preview's own window (the main window lies under it).
    QTest::mouseMove(preview->window()->windowHandle(), preview->mapTo(preview->window(), sheet.center()));
    spin();
    const CPrnPaperMetrics& paper = preview->ckLayout().m_paper;
    // The pane holds text, so it is read back as a number. The tolerance absorbs pixel rounding:
    // on paper 210 wide, 103 to 107 passes.
    EXPECT_NEAR(status->GetPaneText(CorStatusBar::kPaneX).toDouble(), paper.paperW / 2, 2.0);
    EXPECT_NEAR(status->GetPaneText(CorStatusBar::kPaneY).toDouble(), paper.paperH / 2, 2.0);
    EXPECT_NEAR(expect.x(), paper.paperW / 2, 2.0);
    clickBarItem(preview, CkPrnPreviewView::ID_PREVIEW_CLOSE);
    spin();
    EXPECT_EQ(shownPreview(), nullptr);
    EXPECT_TRUE(status->GetPaneText(CorStatusBar::kPaneMsg).endsWith(QStringLiteral("レディ")))
        << status->GetPaneText(CorStatusBar::kPaneMsg).toStdString();
}

// The shell's print of the sample: opened, printed through the preview without showing it
// (here, without a printer, into a PDF file beside the drawing) and closed.
TEST_F(FileDlgInput, ShellPrintOfTheSamplePrintsItsPages) {
    // With a printer installed the output would not go to the PDF file that the checks below read.
    if (!QPrinterInfo::availablePrinterNames().isEmpty()) GTEST_SKIP() << "a printer is installed";
    tvprint::installPrintPreviewHost();
    QTemporaryDir dir;
    const QString drawing = dir.filePath(QStringLiteral("plate.tvg"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TVAN_SAMPLE_DRAWING), drawing));
    const int docs = m_app->ckGetDocCn();
    EXPECT_TRUE(m_app->ckShellPrint(drawing, QString()));
    spin();
    // Fewer documents than before is accepted too; what must not happen is that the printed
    // drawing stays open.
    EXPECT_LE(m_app->ckGetDocCn(), docs);
    EXPECT_EQ(shownPreview(), nullptr);
    const QString pdf = dir.filePath(QStringLiteral("plate.pdf"));
    // QFileInfo gives size 0 for a file that does not exist, so this covers both a missing and an
    // empty PDF. The message lists what the folder holds instead.
    ASSERT_TRUE(QFileInfo(pdf).size() > 0) << QDir(dir.path()).entryList().join(QLatin1Char(' ')).toStdString();
    const QString info = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    const QString toppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (info.isEmpty() || toppm.isEmpty()) GTEST_SKIP() << "no pdfinfo or pdftoppm";
    QProcess run;
    run.start(info, {pdf});
    ASSERT_TRUE(run.waitForFinished(30000));
    // The word boundary after the 1 keeps counts such as 10 or 12 from matching.
    EXPECT_TRUE(QString::fromLocal8Bit(run.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b"))));
    // -singlefile drops the page number from the output name, so the picture is exactly page.png.
    // At 40 dots per inch an A4 page is only about 331 x 468 pixels, which keeps the pixel loop
    // short.
    run.start(toppm, {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-singlefile"), pdf,
                      dir.filePath(QStringLiteral("page"))});
    ASSERT_TRUE(run.waitForFinished(30000));
    const QImage page(dir.filePath(QStringLiteral("page.png")));
    ASSERT_FALSE(page.isNull());
    page.save(artifactPath(QStringLiteral("input_shell_print_page.png")));
    // The drawing as the preview shows it: about the middle of the page.
    int ink = 0;
    // Starts as a null rectangle; united() with it returns the other one, so the first dark pixel
    // sets the box.
    QRect box;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 200) {
                ++ink;
                box = box.united(QRect(x, y, 1, 1));
            }
    EXPECT_GT(ink, 50) << "the page is blank";
    // The centre of the dark pixels' bounding box may be off by 5% of the page size, about 16
    // pixels on a page 331 wide.
    EXPECT_NEAR(box.center().x(), page.width() / 2.0, page.width() * 0.05);
    EXPECT_NEAR(box.center().y(), page.height() / 2.0, page.height() * 0.05);
}

// The item is on no menu of the bar: a customised button or key sends its command.
TEST_F(FileDlgInput, PictureAttributesFromItsCommand) {
    ASSERT_NE(openSample(), nullptr);
    bool clicked = false;
    for (QToolBar* bar : frame()->findChildren<QToolBar*>())
        for (QAction* a : bar->actions())
            if (!clicked && tvui::GetDlgCtrlID(a) == 2001 && bar->isVisible() && bar->widgetForAction(a)) {
                QTest::mouseClick(bar->widgetForAction(a), Qt::LeftButton);
                clicked = true;
            }
    // Without a visible button for it, the command goes straight to the frame, so the test does
    // not depend on the toolbar set-up.
    if (!clicked) frame()->OnCommand(2001, 0, nullptr);
    tvtest::spinUntil([&] { return fileDialogs != 0; }, 10000);
    EXPECT_EQ(fileDialogs, 1);
    // typed is empty in this test, so the dialog was cancelled after its mode had been noted.
    EXPECT_EQ(pictMode, 1);
}
#endif

} // namespace
} // namespace tvtest
