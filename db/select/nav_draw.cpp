// Drawing of the navigation highlight: the knot list's entities, the navigation entity, the
// referenced entities, or the snapped entities with the guide lines through the navigated
// point.

#include "db/select/nav_state.h"

#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/draw/dc.h"
#include "db/draw/gdi.h"
#include "db/draw/kdc.h"
#include "db/geom/mvar.h"

namespace {

// Draws one entity of the group (index -1: its temporary entity); true when there is one.
bool drawEnt(CKDC& dc, CZlEntGrp* g, int index) {
    CZlEnt* e = g ? g->ckGetNaviEntAt(index) : nullptr;
    if (!e) return false;
    CZlEntGrp* const old = dc.thisEntGrp();
    dc.coSetEntGrp(g);
    e->czDraw(dc);
    dc.coSetEntGrp(old);
    return true;
}

} // namespace

void _CZtNavi::czDrawNavi(CKDC& dc, CZlEntGrp* g) {
    if (czIsAutoClassic()) return;
    const bool record = _CKMVar::sm_bNaviLimit != 0;
    if (m_ktAr.GetSize() > 0) {
        for (int i = 0; i < m_ktAr.GetSize(); ++i) {
            const _CoGrpEntKt& k = m_ktAr.GetAt(i);
            for (int j = 0; j < k.m_entAr.GetSize(); ++j) drawEnt(dc, k.m_pcGrp, int(k.m_entAr[j]));
        }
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
    // The guide lines through the navigated point, in copy mode with the navigation pen.
    if (!(m_uGuide & 0x30)) return;
    tagDVT2D pts[3];
    int cn = 0;
    if (m_uGuide & 0x10) pts[cn++] = m_vtSameX;
    pts[cn++] = m_vtNavi;
    if (m_uGuide & 0x20) pts[cn++] = m_vtSameY;
    CPen* pen = CKDC::sm_ckUI.m_pcPenNaviDot.get();
    dc.kDrawOpPolyLine(cn, pts, R2_COPYPEN, pen ? pen : CDC::stockPen(BLACK_PEN));
}
