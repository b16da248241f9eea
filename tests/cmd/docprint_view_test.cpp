// The view's print commands (the preview opened, or printed at once for print direct, at the
// drawing's print scale), their enabling, print setup, and one sheet of a print job put on a
// PDF printer at the job record's offsets, region and scale.

#include "docprint_support.h"

#include "cmd/app/view.h"
#include "db/draw/painter_dc.h"
#include "db/draw/record_dc.h"
#include "tests/db/export_support.h"
#include "ui/files/print_preview.h"
#include "ui/kit/frame_ids.h"

#include <QImage>
#include <QPdfWriter>

#include <cmath>

namespace tvtest {
namespace {

class ViewPrint : public DocPrintTest {
protected:
    void SetUp() override {
        DocPrintTest::SetUp();
        m_prev = Zilui_SetPrintPreviewHandlerForTests([this](const PrintPreviewRequest& r) {
            requests.push_back(r);
            return previewAnswer;
        });
    }
    void TearDown() override {
        Zilui_SetPrintPreviewHandlerForTests(std::move(m_prev));
        CZilDoc::s_bPrintPreviewOpen = false;
        DocPrintTest::TearDown();
    }
    // Whether a drawing of the path is open.
    bool isOpen(const QString& path) const {
        for (int i = 0; i < m_app->ckGetDocCn(); ++i)
            if (m_app->ckGetDocument(i)->GetPathName() == path) return true;
        return false;
    }
    std::vector<PrintPreviewRequest> requests;
    int previewAnswer = 1;

private:
    PrintPreviewHandler m_prev;
};

TEST_F(ViewPrint, PrintAndPreviewOpenThePreviewPrintDirectDoesNot) {
    addLineOn(A, {0, 0}, {100, 50}, 1);
    CZilView* view = A->ckGetFirstView();
    ASSERT_NE(view, nullptr);
    envOf(A).ckSetPScaleEx(4.0);
    struct Case {
        UINT id;
        int direct;
    };
    for (const Case c : {Case{ID_FILE_PRINT, 0}, Case{ID_FILE_PRINT_DIRECT, 1}, Case{ID_FILE_PRINT_PREVIEW, 0}}) {
        SCOPED_TRACE(c.id);
        requests.clear();
        m_frame->ckSetPrintState(0);
        CZilDoc::s_bPrintPreviewOpen = false;
        ASSERT_TRUE(view->OnCmdMsg(c.id, 0, nullptr));
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].view, view);
        EXPECT_EQ(requests[0].direct, c.direct);
        EXPECT_DOUBLE_EQ(requests[0].scale, 0.25) << "1 / the plot scale without a sheet";
        EXPECT_EQ(m_frame->ckGetPrintState(), c.direct ? 0 : 1);
        EXPECT_EQ(CZilDoc::s_bPrintPreviewOpen, !c.direct);
    }
    // With the sheet shown, its print scale counts; the drawing's paper goes to the printer.
    CZlBase* base = A->ckGetDBase();
    const tagDVT2D org{0, 0};
    base->ckSetPrintOrgVt(&org);
    base->_ckPrnSheetDispOn(1);
    const double ps = 2.0;
    base->ckSetPrintScale(&ps);
    A->m_nPaperSize = 8;
    A->m_nPaperOrient = 2;
    requests.clear();
    view->OnFilePrintPreview(ID_FILE_PRINT_PREVIEW);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_DOUBLE_EQ(requests[0].scale, 0.5);
    EXPECT_EQ(tvprint::selectedPaperSize(), 8);
    // A preview that cannot open leaves the print state off.
    view->OnEndPrintPreview();
    EXPECT_EQ(m_frame->ckGetPrintState(), 0);
    previewAnswer = 0;
    EXPECT_EQ(view->OnFilePrintPreview(ID_FILE_PRINT), 0);
    EXPECT_EQ(m_frame->ckGetPrintState(), 0);
    // Without a preview the print dialog is asked instead; cancelled, nothing is printed.
    Zilui_SetPrintPreviewHandlerForTests({});
    int dialogs = 0;
    const tvprint::PrintDialogProc kept = tvprint::setPrintDialogProc([&](QPrinter&, QWidget*) {
        ++dialogs;
        return false;
    });
    EXPECT_EQ(view->OnFilePrintPreview(ID_FILE_PRINT_PREVIEW), 0);
    EXPECT_EQ(dialogs, 1);
    tvprint::setPrintDialogProc(kept);
}

TEST_F(ViewPrint, PreviewIsEnabledForSomethingPrintableWhenNotLocked) {
    CZilView* view = A->ckGetFirstView();
    ASSERT_NE(view, nullptr);
    auto enabled = [&] {
        CCmdUI ui(nullptr, ID_FILE_PRINT_PREVIEW);
        view->OnUpdateFilePrintPreview(&ui);
        return ui.m_bEnabled != 0;
    };
    EXPECT_FALSE(enabled()) << "an empty drawing";
    addLineOn(A, {0, 0}, {100, 50}, 1);
    EXPECT_TRUE(enabled());
    A->m_bCmdLock = 1;
    EXPECT_FALSE(enabled());
    A->m_bCmdLock = 0;
}

TEST_F(ViewPrint, PrintSetupWritesThePaperAndTakesTheAnswer) {
    CZilView* view = A->ckGetFirstView();
    ASSERT_NE(view, nullptr);
    A->m_nPaperSize = 8;
    A->m_nPaperOrient = 2;
    // The headless setup answers with the request it got: the drawing's paper.
    const plat::PrintSetupHandler kept = plat::setPrintSetupHandler(plat::defaultPrintSetupAnswer);
    EXPECT_EQ(view->OnCmdMsg(ID_FILE_PRINT_SETUP, 0, nullptr), TRUE);
    EXPECT_EQ(A->m_nPaperSize, 8);
    EXPECT_EQ(A->m_nPaperOrient, 2);
    plat::setPrintSetupHandler(kept);
}

// One sheet on a PDF printer: the window's top-left corner lands at the record's offsets and
// the drawing at its scale.
TEST_F(ViewPrint, OnPrintPutsTheWindowAtTheRecordsOffsets) {
    addLineOn(A, {0, 0}, {100, 0}, 1);
    addLineOn(A, {100, 0}, {100, 50}, 1);
    addLineOn(A, {100, 50}, {0, 50}, 1);
    addLineOn(A, {0, 50}, {0, 0}, 1);
    CZilView* view = A->ckGetFirstView();
    ASSERT_NE(view, nullptr);
    struct Case {
        double left, top, scale;
    };
    for (const Case c : {Case{30, 40, 1.0}, Case{10, 20, 0.5}, Case{0.5, 0.5, 1.5}}) {
        SCOPED_TRACE(testing::Message() << c.left << ", " << c.top << " at " << c.scale);
        const QString pdf = file("sheet.pdf");
        {
            QPdfWriter writer(pdf);
            writer.setPageSize(QPageSize(QPageSize::A4));
            writer.setPageMargins(QMarginsF(0, 0, 0, 0));
            writer.setResolution(600);
            CPainterDC dc(&writer, CPainterDC::deviceInfoOf(&writer, true, DT_RASPRINTER));
            CKPrintUsrInfo job;
            job.m_dLeft = c.left;
            job.m_dTop = c.top;
            job.m_regWindow = CKDReg2D(0, 0, 100, 50);
            job.m_dScale = c.scale;
            job.m_dDotPerMM = 600 / 25.4;
            CPrintInfo info;
            info.m_pUserData = &job;
            EXPECT_TRUE(view->OnPreparePrinting(&info));
            view->OnPrint(&dc, &info);
            EXPECT_EQ(view->_ckIsPaintSuspended(), 0);
        }
        const QImage page = exporttest::renderPdf(pdf, m_dir.path(), 100);
        if (page.isNull()) GTEST_SKIP() << "pdftoppm missing";
        if (c.left == 30) page.save(artifactPath("docprint_onprint_page.png"));
        // The inked box of the rectangle, in pixels at 100 dpi.
        int minX = page.width(), minY = page.height(), maxX = -1, maxY = -1;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if ((page.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                    minX = std::min(minX, x);
                    minY = std::min(minY, y);
                    maxX = std::max(maxX, x);
                    maxY = std::max(maxY, y);
                }
        const double px = 100 / 25.4;
        EXPECT_NEAR(minX, c.left * px, 2.0);
        EXPECT_NEAR(minY, c.top * px, 2.0);
        EXPECT_NEAR(maxX, (c.left + 100 * c.scale) * px, 2.0);
        EXPECT_NEAR(maxY, (c.top + 50 * c.scale) * px, 2.0);
    }
}

// The shell's print: the drawing opened, printed directly on its first view, and closed; the
// print-to printer is only asked for (no such printer here) and the settings stay.
TEST_F(ViewPrint, ShellPrintOpensPrintsDirectlyAndCloses) {
    addLineOn(A, {0, 0}, {100, 50}, 1);
    const QString path = file("shell.tvg");
    ASSERT_TRUE(A->OnSaveDocument(path));
    A->ckShareReleaseFile();
    tvprint::setSelectedPaper(9, 1);
    for (const QString& command : {QStringLiteral("[print(\"%1\")]"), QStringLiteral("[printto(\"%1\",\"nowhere\")]")}) {
        SCOPED_TRACE(command.toStdString());
        requests.clear();
        const int docs = m_app->ckGetDocCn();
        EXPECT_TRUE(m_app->OnDDECommand(command.arg(path)));
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].direct, 1);
        EXPECT_NE(requests[0].view, nullptr);
        spin(50);
        EXPECT_FALSE(isOpen(path)) << "the printed drawing is closed";
        EXPECT_LE(m_app->ckGetDocCn(), docs);
        EXPECT_EQ(tvprint::selectedPaperSize(), 9);
        EXPECT_TRUE(tvprint::selectedPrinterName().isEmpty());
    }
    // Nothing printed (the preview cannot print yet): the command fails, the drawing closes.
    previewAnswer = 0;
    const int docs = m_app->ckGetDocCn();
    EXPECT_FALSE(m_app->OnDDECommand(QStringLiteral("[print(\"%1\")]").arg(path)));
    spin(50);
    EXPECT_FALSE(isOpen(path));
    EXPECT_LE(m_app->ckGetDocCn(), docs);
    EXPECT_FALSE(m_app->OnDDECommand(QStringLiteral("[print(\"%1\")]").arg(file("missing.tvg"))));
}

TEST_F(ViewPrint, OnPrintWithoutAJobPrintsNothing) {
    CZilView* view = A->ckGetFirstView();
    ASSERT_NE(view, nullptr);
    CRecordDC dc(100, 100);
    CPrintInfo info;
    view->OnPrint(&dc, &info);
    EXPECT_TRUE(dc.records().empty());
    view->OnPrint(nullptr, nullptr);
    EXPECT_EQ(view->_ckIsPaintSuspended(), 0);
}

} // namespace
} // namespace tvtest
