// The dimension modify command on radius, diameter and chamfer dimensions: the leader point
// turned about the centre after a value drag, the snaps of the first leader point, the moved
// leader point, and the switch between the plain and the hole forms.

#include "cmd/ops/edit/op_sel_dim.h"

#include "cmd/app/doc.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/int_array.h"
#include "db/draw/kdc.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/geom/construct_util.h"
#include "db/text/dim.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr USHORT kRdStepParent = 74;
constexpr LPARAM kRdHintRegion = 0x10000004;
constexpr int kRdTypeRadius = 15, kRdTypeJogged = 16, kRdTypeDiameter = 17, kRdTypeChamfer = 18;
constexpr double kRdTol = 1e-6;

using construct::add;
using construct::dot;
using construct::len;
using construct::sub;

tagDVT2D rdMul(const tagDVT2D& a, double f) { return {a.x * f, a.y * f}; }

CZlDim* rdDim(CZlEnt* e) { return e ? dynamic_cast<CZlDim*>(e) : nullptr; }

bool rdRadial(CZlDim* d) {
    return d && (d->ckType() == kRdTypeRadius || d->ckType() == kRdTypeDiameter) && d->_ckDimbdrPts();
}

// Radius, jogged, diameter and chamfer dimensions: their first leader point goes onto a
// leader line.
bool rdLeadered(CZlDim* d) {
    if (!d || !d->_ckDimbdrPts()) return false;
    const int type = d->ckType();
    return type == kRdTypeRadius || type == kRdTypeJogged || type == kRdTypeDiameter || type == kRdTypeChamfer;
}

// The leader line a-b: centre to arc for a radius, first to second end for a diameter, the
// mark to the knee for a chamfer dimension.
bool rdLeaderLine(CZlDim* d, tagDVT2D* a, tagDVT2D* b) {
    const tagDVT2D* p = d ? d->_ckDimbdrPts() : nullptr;
    if (!p) return false;
    if (d->ckType() == kRdTypeDiameter) {
        *a = p[1];
        *b = sub(rdMul(p[0], 2.0), p[1]);
    } else if (d->ckType() == kRdTypeChamfer) {
        *a = p[2];
        *b = p[3];
    } else {
        *a = p[0];
        *b = p[1];
    }
    return true;
}

// The parameter of p's foot on a-b (0 at a, 1 at b); 0 for a point line.
double rdParam(const tagDVT2D& a, const tagDVT2D& b, const tagDVT2D& p) {
    const tagDVT2D d = sub(b, a);
    const double l2 = dot(d, d);
    return l2 > 0 ? dot(sub(p, a), d) / l2 : 0.0;
}

tagDVT2D rdTurnAbout(const tagDVT2D& p, const tagDVT2D& c, double cs, double sn) {
    const tagDVT2D d = sub(p, c);
    return {c.x + d.x * cs - d.y * sn, c.y + d.x * sn + d.y * cs};
}


void rdRebuild(CZlEntGrp* g, CZlDim* d) {
    d->ckChxEntPnt(g, d->_ckDimbdrPts(), 1, nullptr);
    d->ckCalReg2D(nullptr, g);
}


// The text of d's leader from the moved leader point p as a placed leader has it: the text line
// along the leader direction (for the hole radii 19 and 23 that of the leader segment from the
// mark to p), the offsets and the side from it.
void rdLeaderText(CZlBase* base, CZlDim* d, const tagDVT2D& p) {
    tagDVT2D* ld = d->_ckDimbdrLeaderDir();
    const tagDVT2D* q = d->_ckDimbdrPts();
    if (!ld || !q) return;
    const int k = d->m_dimAttr.m_byKind;
    const tagDVT2D seg = sub(p, q[1]);
    if ((k == 19 || k == 23) && len(seg) > kRdTol) *ld = rdMul(seg, 1.0 / len(seg));
    if (len(*ld) < kRdTol) return;
    const int mode = CZlDim::s_ckCalRefOffset_LlinFree(base, *ld, p, p, &d->m_strAttr.m_font, nullptr);
    d->m_dimAttr.m_byLeaderMode = BYTE(mode);
}

// The first arc on the circle of d (-1 none).
int rdSameArc(CZlEntGrp* g, CZlDim* d) {
    if (!g || !d) return -1;
    CKIntAr idx;
    if (g->ckSelObjSameDimCR_ArcCnt(d, nullptr, nullptr, &idx, 0, 1, 0) < 1 || idx.ckGetCn() < 1) return -1;
    return idx[0];
}

} // namespace

// ---- snaps and the turn ----

BOOL CKOpSelDim::ckSnapRadLeaderPoint(CZlDim* d, bool form, tagDVT2D* pt) {
    tagDVT2D a, b;
    if (!pt || !rdLeaderLine(d, &a, &b)) return TRUE;
    const int k = d->m_dimAttr.m_byKind;
    const double t = rdParam(a, b, *pt);
    const tagDVT2D foot = add(a, rdMul(sub(b, a), t));
    if (form) {
        if (k == 13 && (t <= 0.0 || t >= 1.0)) *pt = foot;
        else if (k == 16 || k == 22) *pt = b;
        return TRUE;
    }
    // A plain diameter's leader leaves beyond one of its ends, never inside the circle.
    if (k == 13 && t > 0.0 && t < 1.0) return FALSE;
    if ((k == 14 || k == 21) && t < 0.0) return FALSE;
    if (k == 16 || k == 22) {
        *pt = b;
        return TRUE;
    }
    if (seldim::in(k, {10, 11, 12, 20}) && t < 1.0) return FALSE;
    *pt = foot;
    return TRUE;
}

BOOL CKOpSelDim::ckTurnRadTowards(CZlEntGrp* g, CZlDim* d, const tagDVT2D& point, int arcIndex) {
    if (!rdRadial(d)) return FALSE;
    tagDVT2D* p = d->_ckDimbdrPts();
    const tagDVT2D c = p[0];
    const tagDVT2D to = sub(point, c);
    const double l = len(to);
    const double r = len(sub(p[1], c));
    const int k = d->m_dimAttr.m_byKind;
    // The point that ends up towards the click: the first point, a hole diameter's leader end.
    tagDVT2D ref = sub(p[1], c);
    if (d->ckType() == kRdTypeDiameter && (k == 16 || k == 22) && len(sub(p[3], c)) > kRdTol) ref = sub(p[3], c);
    if (l < kRdTol || len(ref) < kRdTol) return FALSE;
    const double rho = std::atan2(to.y, to.x) - std::atan2(ref.y, ref.x);
    const double cs = std::cos(rho), sn = std::sin(rho);
    p[1] = rdTurnAbout(p[1], c, cs, sn);
    p[3] = rdTurnAbout(p[3], c, cs, sn);
    p[2] = point;
    // A plain diameter's line runs from the far end through the centre to a value outside.
    if (d->ckType() == kRdTypeDiameter && k == 13 && l >= r - kRdTol && dot(to, sub(p[1], c)) > 0.0)
        p[1] = sub(rdMul(c, 2.0), p[1]);
    d->_ckReCalcRDHLine(g, arcIndex);
    ckNormalizeDim(g, d);
    rdRebuild(g, d);
    return TRUE;
}

// ---- kinds 3 and 16 ----

BOOL CKOpSelDim::ckIsRadPlace() const {
    if (m_nEditStep == 0 || !m_pWork) return FALSE;
    if (m_nEditKind == 16) return TRUE;
    return (m_nEditKind == 3 || m_nEditKind == 5) && rdLeadered(m_pWork.get());
}

BOOL CKOpSelDim::ckOnRadStep(const tagDVT2D& point) {
    CZlEntGrp* g = ckThisEntGrp();
    if (!g || !m_pWork) return TRUE;
    if (m_nEditKind == 16) return formSwitchStep(point);
    if (m_nEditKind == 5) return leaderMoveStep(point);
    const int t = placeTarget();
    CZlDim* src = t >= 0 ? rdDim(g->ckGetEntAt(t)) : nullptr;
    if (!src) return TRUE;
    if (m_nLeaderOrigin == 0 && rdRadial(src)) {
        // Started by a drag: the click is the new place of the value.
        m_pWork.reset(rdDim(src->ckDupZlEnt(g)));
        if (!m_pWork || !ckTurnRadTowards(g, m_pWork.get(), point, rdSameArc(g, src))) return TRUE;
        commitRadTurn();
        return TRUE;
    }
    if (m_nEditStep == 1) {
        tagDVT2D p = point;
        if (!ckSnapRadLeaderPoint(m_pWork.get(), false, &p)) return TRUE;
        reflectChangedLeader(m_pWork.get(), p);
        if (tagDVT2D* v = m_pWork->ckGetVtVal()) *v = p;
        m_vtStep[0] = p;
        m_nEditStep = 2;
        ckShowStatus();
        return TRUE;
    }
    // The text line turns about the bend to the nearest right angle, as the preview showed it.
    updatePlaceWork(seldim::rightAngleAbout(m_vtStep[0], point));
    commitPlace();
    return TRUE;
}

void CKOpSelDim::reflectChangedLeader(CZlDim* w, const tagDVT2D& bend) {
    tagDVT2D a, b;
    if (!w || w->ckType() != kRdTypeDiameter || w->m_dimAttr.m_byKind != 13 || !rdLeaderLine(w, &a, &b)) return;
    // The leader leaves a plain diameter beyond its first end: a bend beyond the second end
    // swaps the ends and the side.
    if (rdParam(a, b, bend) < 0.5) return;
    tagDVT2D* p = w->_ckDimbdrPts();
    p[1] = sub(rdMul(p[0], 2.0), p[1]);
    BYTE& mode = w->m_dimAttr.m_byLeaderMode;
    if (mode == 2 || mode == 3) mode = BYTE(5 - mode);
}

BOOL CKOpSelDim::commitRadTurn() {
    CZlEntGrp* g = ckThisEntGrp();
    const int t = placeTarget();
    if (!g || t < 0 || !m_pWork || !m_pDoc) return FALSE;
    CKDReg2D region;
    region.kPreReg();
    for (int i = 0; i < g->ckGetSelCn(); ++i)
        seldim::growReg(region, g->ckGetEntAt(int(g->theSelCnAr().GetAt(i))));
    std::unique_ptr<CZlDim> copy(rdDim(m_pWork->ckDupZlEnt(g)));
    if (!copy) return FALSE;
    rdRebuild(g, copy.get());
    CKStepAttempt attempt(m_pBase);
    if (!g->ckCmdParent(kRdStepParent) || !g->ckCmdChxCZlEnt(t, copy.get(), 1, 1, 1)) {
        attempt.ckRollback();
        return FALSE;
    }
    copy.release();
    // Every selected value at its normal position, in the same step.
    if (!ckReplaceNormalised(ckSelIndexes(), 1, region)) {
        attempt.ckRollback();
        return FALSE;
    }
    m_pDoc->SetModifiedFlag(1);
    m_pDoc->czUpdateDraw(nullptr, kRdHintRegion, region.kIsValid() ? &region : nullptr);
    m_pCacheAttr = nullptr;
    endPlace(3);
    return TRUE;
}

BOOL CKOpSelDim::leaderMoveStep(const tagDVT2D& point) {
    tagDVT2D* v = m_pWork ? m_pWork->ckGetVtVal() : nullptr;
    if (!v) return TRUE;
    if (m_nEditStep == 1) {
        // The step starts from the leader point, whichever point was clicked.
        m_vtStep[0] = *v;
        m_nEditStep = 2;
        ckShowStatus();
        return TRUE;
    }
    if (!leaderMoveFollow(point)) return TRUE;
    commitPlace();
    return TRUE;
}

BOOL CKOpSelDim::leaderMoveFollow(const tagDVT2D& point) {
    CZlEntGrp* g = ckThisEntGrp();
    const int t = placeTarget();
    CZlDim* src = g && t >= 0 ? rdDim(g->ckGetEntAt(t)) : nullptr;
    if (!src) return FALSE;
    // The step started at the leader point, so the cursor is the moved leader point; it goes
    // onto the leader line by the kind's rule.
    tagDVT2D p = point;
    std::unique_ptr<CZlDim> w(rdDim(src->ckDupZlEnt(g)));
    if (!w || !ckSnapRadLeaderPoint(w.get(), false, &p)) return FALSE;
    reflectChangedLeader(w.get(), p);
    *w->ckGetVtVal() = p;
    rdLeaderText(m_pBase, w.get(), p);
    rdRebuild(g, w.get());
    m_pWork = std::move(w);
    return TRUE;
}

BOOL CKOpSelDim::ckOnRadMove(UINT flags) {
    if (!ckIsRadPlace()) return FALSE;
    CZlEntGrp* g = ckThisEntGrp();
    if (m_nEditKind == 5) {
        if (m_nEditStep != 2) return FALSE;
        CKOperate::ckOnMovePoint(flags);
        leaderMoveFollow(m_vtInput);
        ckUpdateOpeDraw(nullptr);
        return TRUE;
    }
    if (m_nEditKind == 3) {
        // The two-step leader follows the cursor in the placement code.
        if (m_nLeaderOrigin != 0 || !rdRadial(m_pWork.get())) return FALSE;
        CKOperate::ckOnMovePoint(flags);
        const int t = placeTarget();
        CZlDim* src = g && t >= 0 ? rdDim(g->ckGetEntAt(t)) : nullptr;
        if (!src) return TRUE;
        std::unique_ptr<CZlDim> w(rdDim(src->ckDupZlEnt(g)));
        if (w && ckTurnRadTowards(g, w.get(), m_vtInput, rdSameArc(g, src))) m_pWork = std::move(w);
        ckUpdateOpeDraw(nullptr);
        return TRUE;
    }
    CKOperate::ckOnMovePoint(flags);
    if (m_nLeaderOrigin == 0 || m_nEditStep == 2) formFollow(m_vtInput);
    ckUpdateOpeDraw(nullptr);
    return TRUE;
}

BOOL CKOpSelDim::ckDrawRadOpe(CKDC& dc) {
    if (!ckIsRadPlace()) return FALSE;
    if (m_nEditKind == 16) {
        // The text draw takes a font of the global table; a copy keeps the work copy's own.
        CZlEntGrp* g = ckThisEntGrp();
        std::unique_ptr<CZlDim> shown(rdDim(m_pWork->ckDupZlEnt(g)));
        if (!shown) return TRUE;
        shown->m_strAttr.m_font.ckGlobalizeFont(m_pBase);
        shown->czDrawAsOpTx(&dc);
        m_pWork->m_reg = shown->m_reg;
        return TRUE;
    }
    if (m_nEditKind == 5 || m_nLeaderOrigin != 0 || !rdRadial(m_pWork.get())) return FALSE;
    m_pWork->czDrawAsOpTxOrg(&dc);
    return TRUE;
}

// ---- the form switch ----

void CKOpSelDim::startFormSwitch() {
    CZlEntGrp* g = ckThisEntGrp();
    CZlDim* w = m_pWork.get();
    m_pFormWork = w;
    m_pFormBase.reset();
    m_nSameArc = -1;
    if (!g || !w) return;
    ckNormalizeDim(g, w);
    w->m_dimAttr.m_byLeaderMode = 0;
    const int k = w->m_dimAttr.m_byKind;
    const bool hole = m_nRadiusForm == 1;
    int kind = k, code = 0;
    if (k == 10 || k == 11 || k == 19 || k == 23) {
        kind = hole ? 23 : 10;
        code = hole ? 2 : 0;
    } else if (k == 13) {
        kind = hole ? 22 : 13;
    } else if (k == 16 || k == 22) {
        kind = hole ? 22 : 13;
    }
    w->m_dimAttr.m_byKind = BYTE(kind);
    w->m_dimAttr.m_byLeaderMode = BYTE(code);
    w->ckMakeDimText(g);
    w->ckCalReg2D(nullptr, g);
    const int t = placeTarget();
    m_nSameArc = rdSameArc(g, t >= 0 ? rdDim(g->ckGetEntAt(t)) : nullptr);
    m_pFormBase.reset(rdDim(w->ckDupZlEnt(g)));
}

void CKOpSelDim::formFollow(const tagDVT2D& cursor) {
    CZlEntGrp* g = ckThisEntGrp();
    if (!g || !m_pFormBase) return;
    std::unique_ptr<CZlDim> fresh(rdDim(m_pFormBase->ckDupZlEnt(g)));
    if (!fresh) return;
    m_pWork = std::move(fresh);
    CZlDim* w = m_pWork.get();
    tagDVT2D* p = w->_ckDimbdrPts();
    if (!rdRadial(w) || !p) return;
    const bool turn = m_nLeaderOrigin == 0;
    const int k = w->m_dimAttr.m_byKind;
    const tagDVT2D c = p[0];
    const tagDVT2D to = sub(cursor, c);
    const double l = len(to), r = len(sub(p[1], c));
    if (l < kRdTol || r < kRdTol) return;
    if (turn) {
        const tagDVT2D u = rdMul(to, 1.0 / l);
        if (w->ckType() == kRdTypeDiameter) {
            // The leader end on the cursor's side: the first end of a plain diameter (its
            // line then runs from the far end when the value stands outside), else the second.
            const tagDVT2D near = add(c, rdMul(u, r)), far = sub(c, rdMul(u, r));
            if (k == 13) {
                p[1] = l >= r - kRdTol ? far : near;
            } else {
                p[1] = far;
                p[3] = near;
            }
            if (tagDVT2D* ld = w->_ckDimbdrLeaderDir()) *ld = rdMul(sub(seldim::rightAngleAbout({0.0, 0.0}, to), {0.0, 0.0}), 1.0 / l);
        } else {
            const tagDVT2D m = sub(p[1], c);
            const double rho = std::atan2(to.y, to.x) - std::atan2(m.y, m.x);
            const double cs = std::cos(rho), sn = std::sin(rho);
            p[1] = rdTurnAbout(p[1], c, cs, sn);
            p[3] = rdTurnAbout(p[3], c, cs, sn);
        }
        p[2] = cursor;
    }
    tagDVT2D a, b;
    rdLeaderLine(w, &a, &b);
    const double lead = len(sub(b, a)), from = len(sub(cursor, a));
    bool reversed = w->m_dimAttr.kmDimA_dir() != 0;
    if ((k == 22 || k == 23) && from < lead - kRdTol) reversed = true;
    if (w->ckType() == kRdTypeRadius) {
        if (dot(sub(cursor, a), sub(b, a)) > 0.0) reversed = true;
        if (k != 22 && k != 23) w->m_dimAttr.m_byKind = BYTE(from <= lead ? 10 : 11);
    }
    w->m_dimAttr.ckSetDimA_SideDir(reversed ? 1 : 0);
    if (turn) {
        w->_ckReCalcRDHLine(g, m_nSameArc);
        rdRebuild(g, w);
        return;
    }
    if (m_nEditStep != 2) {
        rdRebuild(g, w);
        return;
    }
    // The text line turns about the bend to the nearest right angle.
    m_nEditKind = 3;
    updatePlaceWork(seldim::rightAngleAbout(m_vtStep[0], cursor));
    m_nEditKind = 16;
}

BOOL CKOpSelDim::formSwitchStep(const tagDVT2D& point) {
    CZlEntGrp* g = ckThisEntGrp();
    if (!g || !m_pWork) return TRUE;
    if (!m_pFormBase) startFormSwitch();
    if (!m_pFormBase) return TRUE;
    if (m_nLeaderOrigin != 0 && m_nEditStep == 1) {
        tagDVT2D p = point;
        ckSnapRadLeaderPoint(m_pFormBase.get(), true, &p);
        reflectChangedLeader(m_pFormBase.get(), p);
        if (tagDVT2D* v = m_pFormBase->ckGetVtVal()) *v = p;
        m_vtStep[0] = p;
        m_nEditStep = 2;
        formFollow(point);
        ckShowStatus();
        return TRUE;
    }
    formFollow(point);
    // The hole forms are stored as kinds 16 and 19.
    CZlDim* w = m_pWork.get();
    if (w->m_dimAttr.m_byKind == 22) w->m_dimAttr.m_byKind = 16;
    if (w->m_dimAttr.m_byKind == 23) w->m_dimAttr.m_byKind = 19;
    const int t = placeTarget();
    if (t < 0 || !m_pDoc) return TRUE;
    CKDReg2D region;
    region.kPreReg();
    for (int i = 0; i < g->ckGetSelCn(); ++i)
        seldim::growReg(region, g->ckGetEntAt(int(g->theSelCnAr().GetAt(i))));
    std::unique_ptr<CZlDim> copy(rdDim(w->ckDupZlEnt(g)));
    if (!copy) return TRUE;
    copy->ckMakeDimText(g);
    copy->ckCalReg2D(nullptr, g);
    CKStepAttempt attempt(m_pBase);
    const int chained = m_nLeaderOrigin == 0 ? 1 : 0;
    if ((chained && !g->ckCmdParent(kRdStepParent)) || !g->ckCmdChxCZlEnt(t, copy.get(), 1, 1, chained)) {
        attempt.ckRollback();
        return TRUE;
    }
    copy.release();
    // Every selected value at its normal position, in the same step.
    if (!ckReplaceNormalised(ckSelIndexes(), 1, region)) {
        attempt.ckRollback();
        return TRUE;
    }
    m_pDoc->SetModifiedFlag(1);
    m_pDoc->czUpdateDraw(nullptr, kRdHintRegion, region.kIsValid() ? &region : nullptr);
    m_pDoc->ckChangePropSheet(0, 1);
    m_pCacheAttr = nullptr;
    m_pFormBase.reset();
    endPlace(16);
    return TRUE;
}
