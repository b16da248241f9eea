/*
 * Opens the print preview of a view, or prints the view at once without showing it.
 * Zilui_OnFilePrintPreview asks the installed host for region and paper, fills the preview's
 * layout, and connects drawing, printing, settings and closing to the host through callbacks.
 * Direct printing takes the same path with the window left hidden, so both ways end in the same
 * closing step. A test handler, when set, takes over the whole request before the host is looked
 * at.
 */
#include "ui/files/print_preview.h"

#include "db/draw/kui.h"
#include "res/zil_res.h"
#include "ui/files/prn_layout.h"
#include "ui/files/prn_preview_view.h"
#include "ui/kit/kit_wnd.h"
#include "ui/settings/profile_work_memo.h"

#include <QApplication>
#include <QCloseEvent>
#include <QImage>
#include <QPointer>
#include <QVBoxLayout>

#include <utility>

namespace {

PrintPreviewHandler& previewHandler() {
    static PrintPreviewHandler h;
    return h;
}

// Returns a reference to the pointer so that the setter can assign through it; null means no host.
CPrnPreviewHost*& previewHost() {
    static CPrnPreviewHost* host = nullptr;
    return host;
}

// The preview's window: closing it in any way runs the closing step once.
class PreviewWindow : public QWidget {
public:
    // The window deletes itself on closing, and the preview goes with it as its child.
    explicit PreviewWindow(QWidget* owner) : QWidget(owner, Qt::Window) { setAttribute(Qt::WA_DeleteOnClose); }
    std::function<void()> onClose;

protected:
    void closeEvent(QCloseEvent* event) override {
        // The callback is emptied before it runs, so a second close event finds nothing to call.
        // It runs ahead of the base handler because it still reads the preview's layout.
        if (std::function<void()> f = std::exchange(onClose, {})) f();
        QWidget::closeEvent(event);
    }
};

// The print options of the work memo become the print switches; pen numbers exclude pen
// widths (both on: all three off) and black and white.
void readPrintOptions(CPrnPreviewHost* host, CZilViewBase* view) {
    CkProfileWorkMemo memo;
    CKUi::sm_bFixPenColor = memo.GetPrtOpt_PenCol();
    CKUi::sm_iBlackWhite = memo.GetPrtOpt_BlackWhite();
    CKUi::sm_bGrayScale = memo.GetPrtOpt_GrayScale();
    CKUi::sm_bRasterOut = memo.GetPrtOpt_RasterOut();
    int plotPen = memo.GetPrtOpt_PenWidth();
    // With pen colour on and pen width off, the colour switch stays 1 while black and white and
    // the plot pen become 0. With pen colour off, the other values pass through unchanged. Grey
    // scale and raster output are not affected either way.
    if (CKUi::sm_bFixPenColor) {
        if (plotPen) CKUi::sm_bFixPenColor = 0;
        CKUi::sm_iBlackWhite = 0;
        plotPen = 0;
    }
    host->ckSetPlotPen(view, plotPen);
}

} // namespace

void Zilui_SetPrintPreviewHost(CPrnPreviewHost* host) { previewHost() = host; }

int Zilui_OnFilePrintPreview(CZilViewBase* view, double scale, int, int direct, UINT helpId) {
    if (const PrintPreviewHandler& h = previewHandler()) return h(PrintPreviewRequest{view, scale, direct, helpId});
    CPrnPreviewHost* host = previewHost();
    if (!view || !host) return 0;
    CKDReg2D region;
    int selOnly = 0;
    double ox = 0.0, oy = 0.0;
    // The region and the paper are checked before the window is created, so a failure returns 0
    // with nothing to close.
    if (!host->ckRegion(view, region, selOnly, ox, oy)) return 0;
    CPrnPaperMetrics paper;
    QString printer;
    int paperCode = 0, orient = 1;
    // Without a printer's paper nothing can be laid out: no preview opens and 0 tells the view
    // so (it marks no preview as open).
    if (!host->ckPaper(paper, printer, paperCode, orient) || !paper.valid()) return 0;
    auto* window = new PreviewWindow(tvui::mainWindow());
    window->setWindowTitle(QStringLiteral("印刷プレビュー"));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* preview = new CkPrnPreviewView(window);
    layout->addWidget(preview);
    CkPrnLayout& l = preview->ckLayout();
    l.ckTakePaper(paper);
    l.m_region = region;
    // The scale must be positive because the origin shift below divides by it.
    l.m_dScale = scale > 0.0 ? scale : 1.0;
    l.m_dOriginX = ox;
    l.m_dOriginY = oy;
    double shiftX = 0.0, shiftY = 0.0;
    if (host->ckPrintableBase(view, shiftX, shiftY)) {
        // The preview measures from the paper's corner.
        l.m_bPrintableBase = true;
        l.m_dBaseShiftX = shiftX;
        l.m_dBaseShiftY = shiftY;
        // The shift is in paper millimetres and the origin in drawing units, hence the division: 5
        // mm at scale 0.5 moves the origin by 10 units.
        l.m_dOriginX -= shiftX / l.m_dScale;
        l.m_dOriginY -= shiftY / l.m_dScale;
    }
    readPrintOptions(host, view);
    l.RecalcLayout(-1, 0);
    preview->ckSetSheetRenderer([host, view](QImage& image, const CKPrintUsrInfo& info) {
        CKPrintUsrInfo share = info;
        host->ckDrawSheet(view, image, share);
    });
    // The callbacks hold plain pointers, so host and view must outlive the window. The layout is
    // read at closing time, so a scale changed in the preview is the one handed back.
    window->onClose = [host, view, preview] {
        double x = 0.0, y = 0.0;
        preview->ckLayout().ckStoredOrigin(0.0, x, y);
        host->ckSetPrintScale(view, preview->ckLayout().m_dScale);
        host->ckClosed(view, x, y);
    };
    const auto close = [window] { window->close(); };
    if (direct) {
        // Laid out as the preview shows it when it opens.
        l.RecalcLayout(2, 1);
        const int printed = host->ckPrint(view, l, selOnly, 1);
        // Closing runs the step above even though the window was never shown. Both a failure (0)
        // and a missing output file (-1) are then reported as 0.
        close();
        return printed > 0 ? 1 : 0;
    }
    preview->ckSetCloseHandler(close);
    // A result of 0, cancelled or failed, leaves the preview open so that the user can try again.
    preview->ckSetPrintHandler([host, view, preview, selOnly, close] {
        // Printed, or the output file not given: the preview closes.
        if (host->ckPrint(view, preview->ckLayout(), selOnly, 0) != 0) close();
    });
    preview->ckSetSettingsHandler([host, preview, printer, paperCode, orient] {
        preview->ckRunSettings(
            [host](CPrnPaperMetrics& p) {
                QString name;
                int code = 0, o = 1;
                // Just the paper measurements are passed on; name, code and orientation are
                // received into locals and dropped.
                return host->ckPaper(p, name, code, o);
            },
            printer, paperCode, orient, preview->ckLayout().m_bToFile);
    });
    preview->ckSetHelpId(helpId);
    window->resize(1000, 760);
    window->show();
    preview->ckRelayout(2, 1);
    return 1;
}

bool Zilui_HasPrintPreview() { return bool(previewHandler()) || previewHost() != nullptr; }

// Hands back the previous handler so that a test can put it back when it is done.
PrintPreviewHandler Zilui_SetPrintPreviewHandlerForTests(PrintPreviewHandler handler) {
    PrintPreviewHandler old = std::move(previewHandler());
    previewHandler() = std::move(handler);
    return old;
}
