// The command's figure on the screen: the exclusive-or rubber band drawn straight into the
// view (drawing it twice removes it), the overlay the view paints over the drawing with the
// navigation, the capture that keeps an inverting figure through the view's repaints, and the
// redraw requests for entities.

#include "cmd/ops/core/operate.h"

#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "db/core/ent_grp.h"
#include "db/core/hints.h"
#include "db/draw/kdc.h"
#include "db/geom/mvar.h"
#include "db/geom/reg2d.h"

namespace {

// Overlay of a region repainted at once, entity region, entity region at once.
constexpr LPARAM kHintEntReg = 3;
constexpr LPARAM kHintRegNow = 0x10000004;
constexpr LPARAM kHintEntRegNow = 0x10000006;
// Draw bits of a hint-region set.
constexpr DWORD kHintDrawBits = 7;

} // namespace

// ---- exclusive-or model ----

void CKOperate::ckDrawRubber(int arg) {
    if (!m_pView) return;
    if (m_pView->ckDrawOnClientDC([&](CKDC& dc) { ckDrawOpe(dc, arg); })) m_uState |= OPST_RUBBER;
}

BOOL CKOperate::ckEraseRubber() {
    if (ckIsOverlayMode()) return ckClearOpeDraw(nullptr);
    if (!(m_uState & OPST_RUBBER)) return 0;
    ckDrawRubber(0);
    m_uState &= ~unsigned(OPST_RUBBER);
    return 1;
}

void CKOperate::ckDrawRubberDC(CKDC& dc) {
    // Only a band on the screen is put back: a paint of part of the window must not leave
    // half a band that the next toggle would turn inside out.
    if (!m_pDoc || !m_pBase || !(m_uState & OPST_RUBBER)) return;
    ckDrawOpe(dc, 1);
    m_uState |= OPST_RUBBER;
}

BOOL CKOperate::ckDrawOpe(CKDC& dc, int arg) {
    (void)dc;
    (void)arg;
    return 1;
}

BOOL CKOperate::ckIsRubberDone(int arg) {
    (void)arg;
    return 0;
}

// ---- overlay model ----

void CKOperate::ckOnDrawOpeDC(CKDC& dc, CZilView* view) {
    if (view != m_pView) return;
    if (!ckIsOverlayMode()) {
        ckDrawRubberDC(dc);
        return;
    }
    const int old = dc.ckSetDrawAsOp(1);
    ckDrawNavi(dc);
    ckOnDrawOpe(dc);
    dc._ckSetDrawAsOp(old);
}

void CKOperate::ckDrawNavi(CKDC& dc) {
    if (!ckIsDispNavi()) return;
    const int old = dc.ckSetDrawAsNavi(1);
    m_navi.czDrawNavi(dc, ckThisEntGrp());
    dc._ckSetDrawAsNavi(old);
}

void CKOperate::ckOnDrawOpe(CKDC& dc) { (void)dc; }

BOOL CKOperate::ckGetOpeReg2D(CKDReg2D& region) {
    (void)region;
    return 0;
}

BOOL CKOperate::ckGetNaviReg2D(CKDReg2D& region) {
    if (!ckIsDispNavi()) return 0;
    return m_navi.czGetNaviReg2D(ckThisEntGrp(), &region) ? 1 : 0;
}

BOOL CKOperate::ckIsDispNavi() { return (_CKMVar::sm_bNavi && _CKMVar::sm_bDispNavEnt) ? 1 : 0; }

void CKOperate::ckEmptyNavi(UINT flags) { m_navi.czEmptyNavi(flags); }

void CKOperate::ckAddOpeRegs(_CZlHintRegs& regs, UINT flags) {
    if (!(flags & 0x1)) {
        CKDReg2D reg{0.0, 0.0, 0.0, 0.0};
        if (ckGetOpeReg2D(reg)) regs.ckAddRegDraw(reg);
    }
    if (m_pView && m_pDoc && m_pDoc->ckIsValidView(m_pView)) {
        CKDReg2D navi{0.0, 0.0, 0.0, 0.0};
        if (ckGetNaviReg2D(navi)) regs.ckAddRegNavi(navi);
    }
}

void CKOperate::ckUpdateOpeDraw(_CZlHintRegs* regs) {
    if (!m_pDoc) return;
    // A view that still owes the screen a copy of its picture repaints the whole overlay.
    if (m_pView && m_pView->_ckIsDelayedOffToDC()) regs = nullptr;
    else if (regs && !(regs->m_dwFlag & kHintDrawBits)) return;
    m_pDoc->czUpdateOpeDraw(m_pView, regs);
}

BOOL CKOperate::ckClearOpeDraw(_CZlHintRegs* regs) {
    if (!m_pView || !m_pDoc || !m_pDoc->ckIsValidView(m_pView)) return 0;
    m_pDoc->czClearOpeDraw(m_pView, regs);
    return 1;
}

void CKOperate::ckUpdateDbOpDraw(_CZlHintRegs* regs) {
    if (!m_pDoc) return;
    CZilView* view = (m_pView && m_pDoc->ckIsValidView(m_pView)) ? m_pView : nullptr;
    m_pDoc->czUpdateDbOpDraw(view, regs);
}

void CKOperate::ckRedrawOpe(int flags) {
    if (ckIsDragDraw()) return;
    if (!m_pView || !m_pDoc || !m_pDoc->ckIsValidView(m_pView)) return;
    _CZlHintRegs regs;
    ckAddOpeRegs(regs, 0);
    ckEmptyNavi(UINT(flags));
    ckClearOpeDraw(&regs);
    ckClearCapture(nullptr);
}

CZilView* CKOperate::ckOnEditUndoRedoRegs(_CZlHintRegs& regs) {
    CKDReg2D reg{0.0, 0.0, 0.0, 0.0};
    if (ckGetOpeReg2D(reg)) regs.ckAddRegDraw(reg);
    if (!m_pView || !m_pDoc || !m_pDoc->ckIsValidView(m_pView)) {
        ckEmptyNavi(0);
        return nullptr;
    }
    CKDReg2D navi{0.0, 0.0, 0.0, 0.0};
    if (ckGetNaviReg2D(navi)) regs.ckAddRegNavi(navi);
    ckEmptyNavi(0);
    return m_pView;
}

// ---- capture ----

void CKOperate::ckDrawCapture(CZilView* view) {
    if (CZilView* v = view ? view : m_pView.data()) v->czDrawCapture(nullptr);
}

void CKOperate::ckClearCapture(CZilView* view) {
    if (!(m_uState & OPST_CAPTURED)) return;
    CZilView* v = view ? view : m_pView.data();
    if (!v) return;
    // A command taken out of its document (being ended) takes its figure off itself: the
    // document's way reaches only its current command.
    if (m_pDoc && m_pDoc->ckGetOperate() != this && m_pDoc->ckIsValidView(v))
        v->ckDrawOnClientDC([&](CKDC& dc) { ckOnDrawCaptureClear(dc); });
    else
        v->czDrawCaptureClear(nullptr);
}

void CKOperate::ckOnDrawCapture(CKDC& dc) {
    (void)dc;
    m_uState |= OPST_CAPTURED;
}

BOOL CKOperate::ckTestClearCaptureFlag(BOOL clear) {
    const BOOL set = (m_uState & OPST_SKIPCAPTURE) ? 1 : 0;
    if (set && clear) m_uState &= ~unsigned(OPST_SKIPCAPTURE);
    return set;
}

void CKOperate::ckOnDrawCaptureClear(CKDC& dc) {
    if (m_uState & OPST_SKIPCAPTURE) return;
    if (m_uState & OPST_CAPTURED) {
        ckOnDrawCapture(dc);
        m_uState &= ~unsigned(OPST_CAPTURED);
    }
}

// ---- redraw requests for entities ----

void CKOperate::ckUpdateDrawHint3(CZlEnt* ent) {
    if (m_pDoc && m_pView) m_pDoc->czUpdateDraw(m_pView, kHintEntReg, ent);
}

void CKOperate::ckUpdateDrawHint4(const CKDReg2D* region) {
    if (m_pDoc) m_pDoc->czUpdateDraw(m_pView, kHintRegNow, const_cast<CKDReg2D*>(region));
}

void CKOperate::ckUpdateDrawHint6(CZlEnt* ent) {
    if (m_pDoc) m_pDoc->czUpdateDraw(m_pView, kHintEntRegNow, ent);
}

void CKOperate::ckUpdateViewsHint16(int first, int last, int flag) {
    if (!m_pDoc) return;
    _CZlHintIdx request = _CZlHintIdx::ckRange(ckThisEntGrp(), first, last, flag);
    m_pDoc->UpdateAllViews(nullptr, ZLHINT_ENTRANGE, &request);
}
