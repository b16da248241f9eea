#include "cmd/pages/sheet_frame.h"

#include <QWidget>

CKSheetFrame::CKSheetFrame(CZilDoc* doc) : m_pDoc(doc) {}

CKSheetFrame::~CKSheetFrame() = default;

BOOL CKSheetFrame::ckCreate(QWidget*, QWidget*) {
    // The sheet's window and pages come with the property pages.
    return FALSE;
}

void CKSheetFrame::ckChangeOpe(CZilDoc* doc, CKOperate* op, int) {
    m_pDoc = doc;
    m_pOpe = op;
}

void CKSheetFrame::ckDetachOpe(CKOperate* op) {
    if (op != nullptr && op == m_pOpe) m_pOpe = nullptr;
}

void CKSheetFrame::ckShow(int state) {
    if (state == 0) {
        hide();
        repaint();
        return;
    }
    const bool wasHidden = !isVisible();
    show();
    if (wasHidden) tvui::SendMessage(this, kSheetMessage, kSheetRefresh, 0);
}

void CKSheetFrame::ckShowBars(int state) { m_nBarsState = state; }

void CKSheetFrame::ckApplyAll() {
    // No pages yet: nothing to apply.
}

BOOL CKSheetFrame::ckIsVisible() const { return isVisible() ? TRUE : FALSE; }

void CKSheetFrame::ckSetActivePage(int page) {
    if (page >= 0) m_nActivePage = page;
}

LRESULT CKSheetFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kSheetMessage) return 0;
    return CKMiniFrameWnd::WindowProc(message, wParam, lParam);
}
