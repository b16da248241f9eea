#include "cmd/app/view.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "cmd/ops/core/operate.h"
#include "db/core/entity.h"
#include "db/core/hints.h"
#include "db/draw/painter_dc.h"
#include "ui/kit/kit_wnd.h"

#include <QEvent>
#include <QFont>
#include <QObject>
#include <QResizeEvent>
#include <QScrollBar>


COLORREF CZilView::sm_rgbBack = RGB(255, 255, 255);

namespace {
// Widening of a drawing region's device rectangle and of the tip rectangle (kind 7).
constexpr int kRegionMargin = 8;
constexpr int kTipMargin = 2;
// Pens and marks of entities drawn into the picture reach this far past their extent.
constexpr int kDrawnMargin = 16;

// Takes the view's focus-out events: the view shows no focus, and the widget's default
// repaints the whole window each time a bar takes the focus back.
class QuietFocusOut : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        return watched == parent() && event->type() == QEvent::FocusOut;
    }
};
} // namespace

CZilView::CZilView() : CKWnd(this) {
    ckSetWindow(this);
    // The paint covers the whole area it is given: no background erase.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    installEventFilter(new QuietFocusOut(this));
    setMouseTracking(true);
    setMinimumSize(16, 16);
    ckCreateScrollBars();
    buildCmdMap();
    ckTrackLive(this, true);
}

CZilView::~CZilView() {
    ckTrackLive(this, false);
    ckSetWindow(nullptr);
}

CZilDoc* CZilView::GetDocument() const { return dynamic_cast<CZilDoc*>(CZilViewBase::GetDocument()); }

// ---- the window of the view base ----

CRect CZilView::ckGetClientRect() const {
    CRect r;
    kGetClientRect(&r);
    return r;
}

void CZilView::kGetClientRect(CRect* rect) const {
    if (!rect) return;
    int w = width();
    int h = height();
    if (m_pVScroll && m_pVScroll->isVisibleTo(this)) w -= m_pVScroll->width();
    if (m_pHScroll && m_pHScroll->isVisibleTo(this)) h -= m_pHScroll->height();
    rect->SetRect(0, 0, std::max(w, 0), std::max(h, 0));
}

void CZilView::ckInvalidateRect(const CRect* rect, int erase) {
    (void)erase; // the paint covers what it is given
    const CRect client = ckGetClientRect();
    QRect r(client.left, client.top, client.Width(), client.Height());
    if (rect) r &= QRect(rect->left, rect->top, rect->Width(), rect->Height());
    if (r.isEmpty()) return;
    // Unless the mode keeps the database picture, it goes out of date where it is invalidated:
    // a later paint over a current part only copies it.
    if (!(m_iNotUpdate & 1) || m_bForceRedraw) m_rgnPicture -= r;
    m_rgnInvalid += r;
    update(r);
}

void CZilView::UpdateWindow() {
    if (m_rgnInvalid.isEmpty() || !isVisible()) return;
    repaint(m_rgnInvalid);
}

void CZilView::ckEnableWindow(int enable) { setEnabled(enable != 0); }

void CZilView::OnPrepareDC(CDC* dc) {
    // The device contexts of the view map one pixel to one unit with both origins 0.
    (void)dc;
}

int CZilView::_ckIsActiveView() const { return CZilViewBase::_ckGetActiveViewBase() == this ? 1 : 0; }

// ---- the hint word ----

int CZilView::_ckIsNotUpdateDbDraw() {
    if (m_bForceRedraw) {
        m_bForceRedraw = 0;
        return 0;
    }
    return (m_iNotUpdate & 1) ? 1 : 0;
}

void CZilView::invalidateRegion(const CKDReg2D* reg, int widen) {
    if (!reg) {
        ckInvalidateRect(nullptr, 0);
        return;
    }
    CRect r;
    theKDC().kMMtoIDC(*reg, r);
    r.NormalizeRect();
    r.InflateRect(widen, widen);
    r.IntersectRect(r, ckGetClientRect());
    if (!r.IsRectEmpty()) ckInvalidateRect(&r, 0);
}

void CZilView::OnUpdate(CZilViewBase* sender, LPARAM hint, void* object) {
    const int kind = zlHintKind(hint);
    if (hint & ZLHINT_SELONLY) {
        hint &= ~LPARAM(ZLHINT_SELONLY);
        if ((kind == 1 || kind == 4) &&
            ckPaintSelectionGrowth(static_cast<const CKDReg2D*>(object), kRegionMargin)) {
            if (kind == 1 || (hint & ZLHINT_NOW)) UpdateWindow();
            return;
        }
    }
    int mode = int((hint >> 16) & 0xF);
    // The mode only holds for a picture that was current at the last paint, and only as far
    // as every request waiting for the same paint agrees (a region of changed entities still
    // waiting must not be kept out of the picture by a later overlay request).
    if (m_bInvalidDB) mode = 0;
    else if (!m_rgnInvalid.isEmpty()) mode &= m_iNotUpdate;
    const bool now = (hint & ZLHINT_NOW) != 0;
    if (kind != 7 && kind != ZLHINT_ENTRANGE && kind != ZLHINT_ENTLIST) m_bPictureExtended = 0;

    switch (kind) {
    case 0:
        m_iNotUpdate = 0;
        m_bForceRedraw = 1;
        ckInvalidateRect(nullptr, 0);
        return;
    case 1:
    case 4:
        m_iNotUpdate = mode;
        invalidateRegion(static_cast<const CKDReg2D*>(object), kRegionMargin);
        if (kind == 1 || now) UpdateWindow();
        return;
    case 2:
    case 5: {
        m_iNotUpdate = mode;
        const auto* rc = static_cast<const RECT*>(object);
        if (rc) {
            CRect r(*rc);
            ckInvalidateRect(&r, 0);
        } else {
            ckInvalidateRect(nullptr, 0);
        }
        if (kind == 2 || now) UpdateWindow();
        return;
    }
    case 3:
    case 6: {
        m_iNotUpdate = mode;
        auto* ent = static_cast<CZlEnt*>(object);
        if (!ent) {
            ckInvalidateRect(nullptr, 0);
            return;
        }
        CKDReg2D reg;
        CKDC* const old = CKDC::sm_pcKDC;
        CKDC::sm_pcKDC = &theKDC();
        const int has = ent->ckGetReg2D(&reg);
        CKDC::sm_pcKDC = old;
        if (has) invalidateRegion(&reg, kRegionMargin);
        if (kind == 3 || now) UpdateWindow();
        return;
    }
    case 7: {
        // Right after entities were drawn into a current picture the overlay's area needs no
        // render: the picture holds them. Erasing the overlay changes nothing in the database
        // either: where the picture is current it is shown as it is (a change of the database
        // put its own area out of date).
        if ((m_bPictureExtended || (mode & 2)) && !m_bInvalidDB) mode |= 1;
        m_iNotUpdate = mode;
        const auto* regs = static_cast<const _CZlHintRegs*>(object);
        if (!regs || m_bDelayedOffToDC) {
            ckInvalidateRect(nullptr, 0);
        } else {
            CKDReg2D reg;
            CRect tip;
            const int got = regs->ckGetHintReg(reg, tip, sender == this ? 7 : 0);
            CRect r;
            if (got & 3) {
                theKDC().kMMtoIDC(reg, r);
                r.NormalizeRect();
                r.InflateRect(kRegionMargin, kRegionMargin);
            }
            if (got & 4) {
                CRect t = tip;
                t.NormalizeRect();
                t.InflateRect(kTipMargin, kTipMargin);
                r.UnionRect(r, t);
            }
            r.IntersectRect(r, ckGetClientRect());
            if (!r.IsRectEmpty()) ckInvalidateRect(&r, 0);
        }
        if (now) UpdateWindow();
        return;
    }
    case ZLHINT_ENTRANGE:
    case ZLHINT_ENTLIST: {
        const auto* request = static_cast<const _CZlHintIdx*>(object);
        if (!request) break;
        CKDReg2D drawnReg;
        drawnReg.kPreReg();
        const int drawn = kind == ZLHINT_ENTLIST
                              ? ckOnDrawEnts(request->m_pGrp, request->m_nCn, request->m_pIdx, &drawnReg)
                              : ckOnDrawEnts(request->m_pGrp, request->m_iFirst, request->m_iLast, &drawnReg);
        m_bPictureExtended = 0;
        if (!drawn) break;
        // The picture holds the entities now; a picture still waiting to be rendered again
        // stays so.
        const bool current = !m_bInvalidDB && (m_rgnInvalid.isEmpty() || (m_iNotUpdate & 1));
        if (current) m_iNotUpdate = 1;
        if (request->m_iFlag) {
            m_bDelayedOffToDC = 1;
        } else if (current && drawnReg.vmin.x <= drawnReg.vmax.x && drawnReg.vmin.y <= drawnReg.vmax.y) {
            // Only where the entities went: the window composes its overlay over the picture
            // there as any paint does, the rest of it stays as it is.
            CRect r;
            theKDC().kMMtoIDC(drawnReg, r);
            r.NormalizeRect();
            r.InflateRect(kDrawnMargin, kDrawnMargin);
            r.IntersectRect(r, ckGetClientRect());
            if (!r.IsRectEmpty()) {
                ckInvalidateRect(&r, 0);
                UpdateWindow();
            }
            // The overlay requests that follow the drawing while this input is handled (the
            // command's figure cleared) leave the picture as it is.
            if (!m_bPictureExtended)
                QMetaObject::invokeMethod(this, [this] { m_bPictureExtended = 0; }, Qt::QueuedConnection);
            m_bPictureExtended = 1;
        } else {
            czCopyDbDcToDC(nullptr);
        }
        return;
    }
    default:
        break;
    }
    // Kinds 8-15, 18 and above, and entity requests without entities.
    m_iNotUpdate = mode;
    ckInvalidateRect(nullptr, 0);
}

void CZilView::ckRedraw() {
    czInvalidDBDraw();
    ckInvalidateRect(nullptr, 1);
}

void CZilView::czInvalidDBDraw() {
    m_bInvalidDB = 1;
    m_bPictureExtended = 0;
    m_iNotUpdate = 0;
    m_bDelayedOffToDC = 0;
}

void CZilView::ckFreeOfflineBMP() { theKDC().ckDeleteBitmapOffDevice(); }

// ---- commands ----

void CZilView::OnViewRedraw() {
    CZilDoc* doc = GetDocument();
    if (doc) doc->czEmptyNavi(1);
    ckInvalidateRect(nullptr, 1);
    ckRefreshZoomOp();
}

void CZilView::ckRefreshZoomOp() {
    CZilDoc* doc = GetDocument();
    CKOperate* op = doc ? doc->ckGetOperate() : nullptr;
    if (!op) return;
    const int id = op->ckGetCmdID();
    if (id == ID_ZOOM_RECT_IN || id == ID_ZOOM_RECT_OUT) op->ckRestart(0);
}

void CZilView::buildCmdMap() {
    m_cmdMap.OnCommand(ID_VIEW_REDRAW, [this] { OnViewRedraw(); });
    ckAddZoomCommands(m_cmdMap);
    ckAddEditCommands(m_cmdMap);
    ckAddPrintCommands(m_cmdMap);
    ckAddClipCommands(m_cmdMap);
}

BOOL CZilView::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (m_cmdMap.Dispatch(id, code, cmdUI)) return TRUE;
    return CKWnd::OnCmdMsg(id, code, cmdUI);
}

// ---- window set-up ----

void CZilView::resizeEvent(QResizeEvent* event) {
    m_iNotUpdate = 0;
    m_bDelayedOffToDC = 0;
    m_bInvalidDB = 1;
    QWidget::resizeEvent(event);
    ckLayoutScrollBars();
    const CRect client = ckGetClientRect();
    const bool outer = !m_bInResize;
    m_bInResize = true;
    if (GetDocument() && client.Width() > 0 && client.Height() > 0) kSetScrollOnSize(client.Width(), client.Height());
    if (outer) m_bInResize = false;
}

