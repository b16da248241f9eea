#include "ui/files/print_preview.h"

#include "res/zil_res.h"
#include "ui/files/prn_layout.h"
#include "ui/files/prn_preview_view.h"
#include "ui/kit/kit_wnd.h"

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

CPrnPreviewHost*& previewHost() {
    static CPrnPreviewHost* host = nullptr;
    return host;
}

// The preview's window: closing it in any way runs the closing step once.
class PreviewWindow : public QWidget {
public:
    explicit PreviewWindow(QWidget* owner) : QWidget(owner, Qt::Window) { setAttribute(Qt::WA_DeleteOnClose); }
    std::function<void()> onClose;

protected:
    void closeEvent(QCloseEvent* event) override {
        if (std::function<void()> f = std::exchange(onClose, {})) f();
        QWidget::closeEvent(event);
    }
};

} // namespace

void Zilui_SetPrintPreviewHost(CPrnPreviewHost* host) { previewHost() = host; }

int Zilui_OnFilePrintPreview(CZilViewBase* view, double scale, int, int direct, UINT helpId) {
    if (const PrintPreviewHandler& h = previewHandler()) return h(PrintPreviewRequest{view, scale, direct, helpId});
    CPrnPreviewHost* host = previewHost();
    if (!view || !host) return 0;
    CKDReg2D region;
    int selOnly = 0;
    double ox = 0.0, oy = 0.0;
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
    l.m_dOriginX = ox;
    l.m_dOriginY = oy;
    l.m_dScale = scale > 0.0 ? scale : 1.0;
    l.RecalcLayout(-1, 0);
    preview->ckSetSheetRenderer([host, view](QImage& image, const CKPrintUsrInfo& info) {
        CKPrintUsrInfo share = info;
        host->ckDrawSheet(view, image, share);
    });
    window->onClose = [host, view, preview] {
        double x = preview->ckLayout().m_dOriginX, y = preview->ckLayout().m_dOriginY;
        preview->ckLayout().ckClosingOrigin(0.0, x, y);
        host->ckClosed(view, x, y);
    };
    const auto close = [window] { window->close(); };
    if (direct) {
        const int printed = host->ckPrint(view, l, selOnly, 1);
        close();
        return printed;
    }
    preview->ckSetCloseHandler(close);
    preview->ckSetPrintHandler([host, view, preview, selOnly, close] {
        if (host->ckPrint(view, preview->ckLayout(), selOnly, 0)) close();
    });
    preview->ckSetSettingsHandler([host, preview, printer, paperCode, orient] {
        preview->ckRunSettings(
            [host](CPrnPaperMetrics& p) {
                QString name;
                int code = 0, o = 1;
                return host->ckPaper(p, name, code, o);
            },
            printer, paperCode, orient, 0);
    });
    (void)helpId;
    window->resize(1000, 760);
    window->show();
    preview->ckRelayout(2, 1);
    return 1;
}

bool Zilui_HasPrintPreview() { return bool(previewHandler()) || previewHost() != nullptr; }

PrintPreviewHandler Zilui_SetPrintPreviewHandlerForTests(PrintPreviewHandler handler) {
    PrintPreviewHandler old = std::move(previewHandler());
    previewHandler() = std::move(handler);
    return old;
}
