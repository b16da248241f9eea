#include "ui/files/print_preview.h"

namespace {

PrintPreviewHandler& previewHandler() {
    static PrintPreviewHandler h;
    return h;
}

} // namespace

int Zilui_OnFilePrintPreview(CZilViewBase* view, double scale, int, int direct, UINT helpId) {
    if (const PrintPreviewHandler& h = previewHandler()) return h(PrintPreviewRequest{view, scale, direct, helpId});
    return 0;
}

bool Zilui_HasPrintPreview() { return bool(previewHandler()); }

PrintPreviewHandler Zilui_SetPrintPreviewHandlerForTests(PrintPreviewHandler handler) {
    PrintPreviewHandler old = std::move(previewHandler());
    previewHandler() = std::move(handler);
    return old;
}
