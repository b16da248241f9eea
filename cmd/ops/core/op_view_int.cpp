/*
 * Implements two view commands that confine the cursor while they are active. The scroll command
 * switches this on and off with successive presses, while the zoom command gathers two corners and
 * then zooms a view to their rectangle. In both, m_nPoint tells whether a first press is pending,
 * and ckRelease frees the cursor on stepping back and on destruction. The zoom command also relies
 * on ckRestart having noted the active document and view, since ckOnStep compares the clicked view
 * with them.
 */
#include "cmd/ops/core/op_view_int.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "db/draw/gdi.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"

#include <algorithm>
#include <cstdlib>

namespace {

const CKOpMakerRegistration kRegViewIntScroll("CKOpScroll",
                                              [](const std::vector<int>&) -> CKOperate* { return new CKOpScroll; });
const CKOpMakerRegistration kRegViewIntZoom("CKOpZoom",
                                            [](const std::vector<int>&) -> CKOperate* { return new CKOpZoom; });

// Neither command snaps: mode 0 without options.
void viewIntFreePmode(int* mode, unsigned* autoOpt, unsigned* extra) {
    // Each pointer may be null when the caller does not want that value.
    if (mode) *mode = 0;
    if (autoOpt) *autoOpt = 0;
    if (extra) *extra = 0;
}

} // namespace

// ---- scroll ----

CKOpScroll::~CKOpScroll() { ckRelease(); }

void CKOpScroll::ckRelease() {
    if (CZilView* v = ckGetView()) v->kClipCursor(0, 0);
}

int CKOpScroll::ckBackStep(int n) {
    ckRelease();
    const int result = CKOperate::ckBackStep(n);
    // The count is read after the base class has stepped back; with no point left, -1 is returned
    // in place of its result.
    return m_nPoint > 0 ? result : -1;
}

void CKOpScroll::ckGetPmode(UINT flags, int* mode, unsigned* autoOpt, unsigned* extra) {
    (void)flags;
    viewIntFreePmode(mode, autoOpt, extra);
}

BOOL CKOpScroll::ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) {
    (void)flags;
    (void)x;
    (void)y;
    CZilView* v = view ? view : ckGetView();
    if (!v || !ckIsReady()) return 0;
    if (!m_pView) m_pView = v;
    if (m_nPoint > 0) {
        v->kClipCursor(0, 0);
        m_nPoint = 0;
    } else {
        v->kClipCursor(1, 1);
        m_nPoint = 1;
    }
    ckSetCursor(ckGetCursorID());
    ckShowStatus();
    return 1;
}

// ---- zoom ----

CKOpZoom::~CKOpZoom() { ckRelease(); }

void CKOpZoom::ckRelease() {
    if (CZilView* v = ckGetView()) v->kClipCursor(0, 0);
}

BOOL CKOpZoom::ckRestart(int flag) {
    m_pZoomDoc = CZilDoc::s_ckGetActiveDocument();
    m_pZoomView = CZilView::s_ckGetActiveView();
    return CKOpInterupt::ckRestart(flag);
}

void CKOpZoom::ckGetPmode(UINT flags, int* mode, unsigned* autoOpt, unsigned* extra) {
    (void)flags;
    viewIntFreePmode(mode, autoOpt, extra);
}

int CKOpZoom::ckOnStep() {
    CZilView* own = ckGetView();
    if (!own || !m_pvtPoint || !m_pDoc) return m_nPoint;
    if (m_nPoint == 0) {
        m_pvtPoint[0] = m_vtInput;
        own->kClipCursor(1, 0);
        m_nPoint = 1;
        // Both corners start equal, so the second never holds a value from an earlier rectangle.
        m_pvtPoint[1] = m_pvtPoint[0];
        return CKOpInterupt::ckOnStep();
    }
    m_pvtPoint[1] = m_vtInput;
    // The view that was active at restart is zoomed when the click came from another view
    // of the same document; it takes the clicked view's display first.
    CZilView* target = m_pDoc->ckGetActiveView();
    if (m_pDoc == m_pZoomDoc && m_pZoomView && own != m_pZoomView) {
        target = m_pZoomView;
        target->kCopyViewInfo(own);
    }
    if (!target) target = own;
    CPoint a, b;
    // The corners are kept in drawing coordinates and converted only now, after any copied display
    // is in place, because pixels depend on it.
    target->kMMtoIDC(m_pvtPoint[0], a);
    target->kMMtoIDC(m_pvtPoint[1], b);
    const int left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    const int top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
    // Corners at pixels 10 and 11 differ by 1 and are refused. The count stays 1, so the second
    // corner can be clicked again.
    if (right - left < 2 || bottom - top < 2) return m_nPoint;
    m_nPoint = 0;
    ckRelease();
    const bool other = target != own;
    target->kZoomRect(left, top, right, bottom, UINT(m_nCmdID == int(ID_ZOOM_RECT_OUT) ? ID_ZOOM_RECT_OUT
                                                                                         : ID_ZOOM_RECT_IN),
                      other ? 0 : 1);
    if (other) {
        target->ckRedraw();
        own->ckRedraw();
        target->activateWindow();
    }
    CKOpInterupt::ckOnStep();
    return m_nPoint;
}

int CKOpZoom::ckBackStep(int n) {
    if (m_nPoint > 0) {
        // This comes before the base class steps back, while m_nPoint still meets the condition
        // under which ckOnDrawCapture draws the rectangle.
        ckClearCapture(nullptr);
        ckRelease();
    }
    return CKOpInterupt::ckBackStep(n);
}

void CKOpZoom::ckOnDrawCapture(CKDC& dc) {
    if (m_nPoint > 0 && m_pvtPoint)
        dc.kDrawOpRect(m_pvtPoint[0], m_vtMouse, CKUi::sm_rgbFrg ? R2_XORPEN : R2_NOTXORPEN,
                       CKDC::sm_ckUI.m_pcPenOpeDot.get());
    CKOpInterupt::ckOnDrawCapture(dc);
}
