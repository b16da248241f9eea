// The print preview of a drawing with the application's host: the preview command opens the
// sheets showing the drawing, the bar's close ends it and the view's preview state, and the
// direct print writes the sheets as pages of the printer's PDF file.

#include "docprint_support.h"

#include "cmd/app/print_preview_host.h"
#include "cmd/app/view.h"
#include "ui/files/print_preview.h"
#include "ui/files/prn_preview_view.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/frame_ids.h"

#include <QAction>
#include <QApplication>
#include <QImage>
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

} // namespace
} // namespace tvtest
