#include "db/core/view_base.h"

#include "db/core/base.h"
#include "db/core/doc_base.h"
#include "db/core/ent_grp.h"
#include "db/core/hints.h"
#include "db/draw/dc.h"
#include "db/draw/painter_dc.h"

#include <utility>

namespace {
// The frame layer's answer to "which view is active" (UI thread only).
CZilViewBase::ActiveViewHook& activeViewHook() {
    static CZilViewBase::ActiveViewHook hook;
    return hook;
}
} // namespace

CZilViewBase::CZilViewBase() = default;

CZilViewBase::~CZilViewBase() {
    if (m_pDocument) m_pDocument->RemoveView(this);
}

void CZilViewBase::kDPtoLP(CPoint& p) const {
    if (m_pWindow) m_pWindow->ckDPtoLP(&p, 1);
}

void CZilViewBase::kDPtoLP(CRect& r) const {
    if (!m_pWindow) return;
    POINT pts[2] = {{r.left, r.top}, {r.right, r.bottom}};
    m_pWindow->ckDPtoLP(pts, 2);
    r.SetRect(pts[0].x, pts[0].y, pts[1].x, pts[1].y);
}

void CZilViewBase::ckRedraw() {
    if (m_pWindow) m_pWindow->ckInvalidateRect(nullptr, 1);
}

void CZilViewBase::OnUpdate(CZilViewBase*, LPARAM hint, void* object) {
    switch (zlHintKind(hint)) {
    case ZLHINT_ALL:
        ckRedraw();
        return;
    case ZLHINT_REGION:
        if (!m_pWindow) return;
        if (object) {
            CRect r;
            m_kdc.kMMtoIDC(*static_cast<const CKDReg2D*>(object), r);
            r.NormalizeRect();
            // The device rectangle holds its right and bottom edges.
            r.InflateRect(1, 1);
            r &= m_pWindow->ckGetClientRect();
            if (!r.IsRectEmpty()) m_pWindow->ckInvalidateRect(&r, 0);
            return;
        }
        break;
    case ZLHINT_ENTRANGE:
    case ZLHINT_ENTLIST:
        if (object) {
            const auto& request = *static_cast<const _CZlHintIdx*>(object);
            if (zlHintKind(hint) == ZLHINT_ENTLIST)
                ckDrawEntsIntoPicture(request.m_pGrp, request.m_nCn, 0, request.m_pIdx, nullptr);
            else
                ckDrawEntsIntoPicture(request.m_pGrp, request.m_iFirst, request.m_iLast, nullptr, nullptr);
            if (request.m_iFlag) return;
        }
        break;
    default:
        break;
    }
    if (m_pWindow) m_pWindow->ckInvalidateRect(nullptr, 0);
}

int CZilViewBase::ckDrawEntsIntoPicture(CZlEntGrp* grp, int a, int b, const int* list, CKDReg2D* out,
                                        zldraw::SelPrints* rec) {
    if (!grp || !m_kdc.m_pcBitmap) return 0;
    CImageDC mem(&m_kdc.m_pcBitmap->image());
    mem.setSelPrints(rec);
    zldraw::SelPrints* const oldRec = std::exchange(m_kdc.m_pcSelRec, rec);
    CDC* const oldDC = m_kdc.m_pcDC;
    CDC* const oldWndDC = m_kdc.m_pcWndDC;
    CZlEntGrp* const oldGrp = m_kdc.thisEntGrp();
    CZlBase* const oldBase = m_kdc.thisDbBase();
    CKDC* const oldReg = CKDC::sm_pcKDC;
    const CRect client = m_kdc.m_rcBitmap;
    mem.painter().setClipRect(QRect(client.left, client.top, client.Width(), client.Height()));
    m_kdc.kOnViewDraw(this, &mem, client, client);
    m_kdc.coSetEntGrp(grp);
    if (!oldBase) m_kdc.coSetDbBase(grp->thisDbBase());
    CKDC::sm_pcKDC = &m_kdc;
    m_kdc.kBeginDraw();
    if (list) grp->ckExDrawEnts(m_kdc, a, const_cast<int*>(list));
    else grp->ckExDrawEnts(m_kdc, a, b);
    m_kdc.kEndDraw();
    if (out) {
        if (list) grp->ckGetReg2D(a, list, out);
        else grp->ckGetReg2D(a, b, out);
    }
    CKDC::sm_pcKDC = oldReg;
    m_kdc.coSetEntGrp(oldGrp);
    m_kdc.coSetDbBase(oldBase);
    m_kdc.m_pcDC = oldDC;
    m_kdc.m_pcWndDC = oldWndDC;
    m_kdc.m_pcSelRec = oldRec;
    return 1;
}

void CZilViewBase::BeginModalState() {
    if (m_pWindow) m_pWindow->ckEnableWindow(0);
}

void CZilViewBase::EndModalState() {
    if (m_pWindow) m_pWindow->ckEnableWindow(1);
}

CZilViewBase* CZilViewBase::_ckGetActiveViewBase() {
    const ActiveViewHook& hook = activeViewHook();
    return hook ? hook() : nullptr;
}

CZilViewBase::ActiveViewHook CZilViewBase::ckSetActiveViewHook(ActiveViewHook hook) {
    return std::exchange(activeViewHook(), std::move(hook));
}

double _kGetClineHalfLen(CZlBase* base) {
    CZilViewBase* view = CZilViewBase::_ckGetActiveViewBase();
    if (!view) return 1.0;
    if (!base && view->GetDocument()) base = view->GetDocument()->thisDbBase();
    const double factor = base ? base->thisDef()->ckGetDefCline()->m_dV : ZlDefCline{}.m_dV;
    const CZilViewWindow* window = view->thisWindow();
    const LONG width = window ? window->ckGetClientRect().Width() : view->theKDC().m_rcClient.Width();
    const double sx = view->theKDC().m_dScaleX;
    if (sx == 0.0) return 1.0;
    return (width / sx) * factor * 0.5;
}
