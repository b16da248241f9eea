// Drawing of the navigation highlight: the knot list's entities, the navigation entity, the
// referenced entities, or the snapped entities with their auxiliary figures at the navigated
// point.

#include "db/select/nav_state.h"

#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/draw/dc.h"
#include "db/draw/gdi.h"
#include "db/draw/kdc.h"
#include "db/geom/mvar.h"
#include "db/geom/sub_grp.h"
#include "db/text/atext.h"

#include <memory>

namespace {

// Draws one entity of the group (index -1: its temporary entity); true when there is one. A
// dimension is drawn through a copy laid out afresh in the group, leaving its own figure as it
// is; a text also gets the box around it.
bool drawEnt(CKDC& dc, CZlEntGrp* g, int index) {
    CZlEnt* e = g ? g->ckGetNaviEntAt(index) : nullptr;
    if (!e) return false;
    CZlEntGrp* const old = dc.thisEntGrp();
    dc.coSetEntGrp(g);
    if (e->ckIsDimEnt()) {
        std::unique_ptr<CZlEnt> copy(static_cast<CZlEnt*>(e->ckDup(g)));
        if (copy) {
            copy->ckCalReg2D(nullptr, g);
            copy->czDraw(dc);
        }
    } else {
        e->czDraw(dc);
    }
    if (e->ckType() == 10) dc._ckDrawBox(static_cast<CZlAText*>(e)->m_vtBox);
    dc.coSetEntGrp(old);
    return true;
}

} // namespace

void CoGrpEntKtAr::_czDraw(CKDC& dc) const {
    for (int i = 0; i < GetSize(); ++i) {
        const _CoGrpEntKt& k = GetAt(i);
        for (int j = 0; j < k.m_entAr.GetSize(); ++j) drawEnt(dc, k.m_pcGrp, int(k.m_entAr[j]));
    }
}

void _CZtNavi::czDrawNavi(CKDC& dc, CZlEntGrp* g) {
    if (czIsAutoClassic()) return;
    const bool record = _CKMVar::sm_bNaviLimit != 0;
    if (m_ktAr.GetSize() > 0) {
        m_ktAr._czDraw(dc);
        return;
    }
    int index = -2;
    CZlEntGrp* eg = nullptr;
    if (czGetNaviEnts(&index, &eg)) {
        CZlEntGrp* grp = eg ? eg : g;
        if (drawEnt(dc, grp, index) && record && grp == g && index >= 0) ckAddTouchEnt(index);
        return;
    }
    if (m_piRefEnt) {
        for (int i = 0; i < m_nRefEnt; ++i) drawEnt(dc, g, m_piRefEnt[i]);
        return;
    }
    int idx[2] = {-2, -2};
    CZlEntGrp* grps[2] = {nullptr, nullptr};
    int n = czGetSnapEnts(idx, grps);
    if (!grps[0]) n = 0;
    for (int i = 0; i < n; ++i)
        if (drawEnt(dc, grps[i], idx[i]) && record && grps[i] == g && idx[i] >= 0) ckAddTouchEnt(idx[i]);
    // The auxiliary figures at the navigated point, in copy mode with the navigation pen.
    CZlSubGrp fig;
    CDC* cdc = dc.thisDC();
    if (!cdc || czGetSnapAuxFig(m_vtNavi, fig) == 0) return;
    CPen* pen = CKDC::sm_ckUI.m_pcPenNaviDot.get();
    CPen* const oldPen = cdc->SelectObject(pen ? pen : CDC::stockPen(BLACK_PEN));
    const int oldRop = cdc->SetROP2(R2_COPYPEN);
    fig.ckDraw(&dc);
    cdc->SetROP2(oldRop);
    if (oldPen) cdc->SelectObject(oldPen);
}
