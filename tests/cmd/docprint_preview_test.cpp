// The print preview of a drawing with the application's host: the preview command opens the
// sheets showing the drawing, the bar's close ends it and the view's preview state, and the
// direct print writes the sheets as pages of the printer's PDF file.

#include "docprint_support.h"

#include "cmd/app/print_preview_host.h"
#include "cmd/app/view.h"
#include "platform/dialogs.h"
#include "ui/files/print_preview.h"
#include "ui/files/prn_preview_view.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/frame_ids.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QPrinter>
#include <QTemporaryDir>
#include <QProcess>
#include <QStandardPaths>
#include <QToolBar>

namespace tvtest {
namespace {

class PreviewHostTest : public DocPrintTest {
protected:
    void SetUp() override {
        DocPrintTest::SetUp();
        tvprint::installPrintPreviewHost();
    }
    void TearDown() override {
        while (CkPrnPreviewView* v = openPreview()) v->window()->close();
        Zilui_SetPrintPreviewHost(nullptr);
        CZilDoc::s_bPrintPreviewOpen = false;
        DocPrintTest::TearDown();
    }
    static void clickBar(CkPrnPreviewView* preview, int id) {
        auto* bar = preview->findChild<QToolBar*>();
        for (QAction* a : bar->actions())
            if (tvui::GetDlgCtrlID(a) == id) a->trigger();
    }
    static CkPrnPreviewView* openPreview() {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* v = dynamic_cast<CkPrnPreviewView*>(w); v && v->window()->isVisible()) return v;
        return nullptr;
    }
};

TEST_F(PreviewHostTest, ThePreviewCommandShowsTheSheetsAndCloseEndsIt) {
    addLineOn(A, {0, 0}, {100, 50}, 1);
    addLineOn(A, {0, 50}, {100, 0}, 1);
    CZilView* view = A->ckGetFirstView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->OnFilePrintPreview(ID_FILE_PRINT_PREVIEW), 1);
    EXPECT_TRUE(CZilDoc::s_bPrintPreviewOpen);
    CkPrnPreviewView* preview = openPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->window()->windowTitle(), QStringLiteral("印刷プレビュー"));
    EXPECT_EQ(preview->ckLayout().m_nCols * preview->ckLayout().m_nRows, 1);
    spin(20);
    const QImage shot = preview->window()->grab().toImage();
    EXPECT_TRUE(shot.save(artifactPath(QStringLiteral("prnprev_app_preview.png"))));
    // Something of the drawing is on the white sheet.
    const QRect sheet = preview->ckSheetRect(0);
    int dark = 0;
    for (int y = sheet.top() + 10; y < sheet.bottom() - 10; ++y)
        for (int x = sheet.left() + 10; x < sheet.right() - 10; ++x)
            if (qGray(shot.pixel(preview->mapTo(preview->window(), QPoint(x, y)))) < 160) ++dark;
    EXPECT_GT(dark, 50);
    // The bar's close ends the preview and the view's preview state.
    auto* bar = preview->findChild<QToolBar*>();
    ASSERT_NE(bar, nullptr);
    for (QAction* a : bar->actions())
        if (tvui::GetDlgCtrlID(a) == CkPrnPreviewView::ID_PREVIEW_CLOSE) a->trigger();
    spin(20);
    EXPECT_FALSE(CZilDoc::s_bPrintPreviewOpen);
    EXPECT_EQ(openPreview(), nullptr);
}

TEST_F(PreviewHostTest, NothingPrintableOpensNoPreview) {
    CZilView* view = A->ckGetFirstView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->OnFilePrintPreview(ID_FILE_PRINT_PREVIEW), 0);
    EXPECT_FALSE(CZilDoc::s_bPrintPreviewOpen);
    EXPECT_EQ(openPreview(), nullptr);
}

// The pages of a PDF as pdfinfo counts them; -1 without it.
int pdfPageCount(const QString& path) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (tool.isEmpty()) return -1;
    QProcess run;
    run.start(tool, {path});
    if (!run.waitForFinished(30000)) return -1;
    for (const QString& line : QString::fromLocal8Bit(run.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Pages:"))) return line.mid(6).trimmed().toInt();
    return -1;
}

// With printing to a file set in the output settings the file's name is asked for; none
// given closes the preview without printing.
TEST_F(PreviewHostTest, PrintingToAFileAsksForItsName) {
    addLineOn(A, {0, 0}, {100, 50}, 1);
    CZilView* view = A->ckGetFirstView();
    ASSERT_NE(view, nullptr);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("sheets.pdf"));
    const tvprint::PrintDialogProc dialog = tvprint::setPrintDialogProc([](QPrinter&, QWidget*) { return true; });
    int asked = 0;
    for (const bool given : {false, true}) {
        SCOPED_TRACE(given);
        const plat::FileChooseHandler chooser =
            plat::setFileChooseHandler([&](const plat::FileChooseRequest& r) -> std::optional<plat::FileChooseAnswer> {
                ++asked;
                EXPECT_FALSE(r.open);
                if (!given) return std::nullopt;
                return plat::FileChooseAnswer{{pdf}, 0};
            });
        ASSERT_EQ(view->OnFilePrintPreview(ID_FILE_PRINT_PREVIEW), 1);
        CkPrnPreviewView* preview = openPreview();
        ASSERT_NE(preview, nullptr);
        preview->ckLayout().m_bToFile = 1;
        preview->ckChangeGrid(2, 1);
        clickBar(preview, CkPrnPreviewView::ID_PREVIEW_PRINT);
        spin(20);
        plat::setFileChooseHandler(chooser);
        EXPECT_EQ(openPreview(), nullptr);
        EXPECT_FALSE(CZilDoc::s_bPrintPreviewOpen);
        EXPECT_EQ(QFileInfo::exists(pdf), given);
    }
    tvprint::setPrintDialogProc(dialog);
    EXPECT_EQ(asked, 2);
    const int pages = pdfPageCount(pdf);
    if (pages < 0) GTEST_SKIP() << "pdfinfo is not installed";
    EXPECT_EQ(pages, 2);
    // The first sheet as a picture, to look at.
    const QString toppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (toppm.isEmpty()) return;
    QProcess run;
    run.start(toppm, {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-f"),
                      QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
                      dir.filePath(QStringLiteral("page1"))});
    ASSERT_TRUE(run.waitForFinished(30000));
    const QImage page(dir.filePath(QStringLiteral("page1.png")));
    ASSERT_FALSE(page.isNull());
    EXPECT_TRUE(page.save(artifactPath(QStringLiteral("prnprev_app_tofile_page1.png"))));
}

// An origin at the printable area's corner (base type 0) is measured from the paper's corner
// while the preview is open, keeps the printable corner's place when the magnification
// changes, and comes back unchanged when the preview closes without a move.
TEST_F(PreviewHostTest, ThePrintOriginFollowsTheBaseType) {
    addLineOn(A, {0, 0}, {100, 50}, 1);
    CZilView* view = A->ckGetFirstView();
    CZlBase* db = A->ckGetDBase();
    ASSERT_TRUE(view && db);
    tagDVT2D size{0, 0};
    CKDReg2D margins(0, 0, 0, 0);
    ASSERT_EQ(db->ckGetPrnSheetSize(1.0, size, 0, &margins), 1);
    const double dot = 25.4 / 600.0;
    for (const int type : {0, 1}) {
        SCOPED_TRACE(type);
        const tagDVT2D origin{100.0, 200.0};
        db->ckSetPrintOrgVt(&origin);
        db->ckSetPrintBaseType(&type);
        int stored = -1;
        db->ckGetPrintBaseType(&stored);
        ASSERT_EQ(stored, type);
        ASSERT_EQ(view->OnFilePrintPreview(ID_FILE_PRINT_PREVIEW), 1);
        CkPrnPreviewView* preview = openPreview();
        ASSERT_NE(preview, nullptr);
        CkPrnLayout& l = preview->ckLayout();
        const double shiftX = type == 0 ? margins.vmin.x + dot : 0.0, shiftY = type == 0 ? margins.vmin.y + dot : 0.0;
        EXPECT_NEAR(l.m_dOriginX, 100.0 - shiftX / l.m_dScale, 1e-9);
        EXPECT_NEAR(l.m_dOriginY, 200.0 - shiftY / l.m_dScale, 1e-9);
        preview->ckEnterScale(QStringLiteral("200"));
        ASSERT_DOUBLE_EQ(l.m_dScale, 2.0);
        EXPECT_NEAR(l.m_dOriginX, 100.0 - shiftX / 2.0, 1e-9);
        EXPECT_NEAR(l.m_dOriginY, 200.0 - shiftY / 2.0, 1e-9);
        l.m_dOffX = l.m_dOffY = 0.0;
        preview->window()->close();
        spin(5);
        tagDVT2D after{0, 0};
        ASSERT_EQ(db->ckGetPrintOrgVt(&after), 1);
        EXPECT_NEAR(after.x, 100.0, 1e-9);
        EXPECT_NEAR(after.y, 200.0, 1e-9);
        // The magnification is the drawing's print scale now.
        double printScale = 0.0;
        db->ckGetPrintScale(&printScale);
        EXPECT_DOUBLE_EQ(printScale, 0.5);
        const double one = 1.0;
        db->ckSetPrintScale(&one);
    }
}

} // namespace
} // namespace tvtest
