/*
 * Runs a command that takes two line picks, finds the crossing of the two lines and moves one end
 * of each onto it. ckOnStep drives it through m_nPoint: 0 waits for the first line, 1 for the
 * second, and a finished pair restarts the command. The first line is held as entity, group and
 * index together, so restart, reset and stepping back drop the three at once. The overlay shows
 * that line while the second pick is awaited.
 */
#include "cmd/ops/edit/op_trim_cross.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/line.h"
#include "db/geom/curve_cross.h"
#include "db/geom/reg2d.h"
#include "db/geom/vec_calc_ent.h"
#include "db/select/nav_state.h"

#include <cmath>
#include <vector>

namespace {

const CKOpMakerRegistration kRegTrimCross("CKOpTrimCross", [](const std::vector<int>&) -> CKOperate* {
    return new CKOpTrimCross();
});

double trimDot(const tagDVT2D& a, const tagDVT2D& b) { return a.x * b.x + a.y * b.y; }
tagDVT2D trimSub(const tagDVT2D& a, const tagDVT2D& b) { return {a.x - b.x, a.y - b.y}; }

} // namespace

CKOpTrimCross::CKOpTrimCross() { ckSetOverlayMode(1); }

BOOL CKOpTrimCross::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                                 unsigned autoFlags) {
    (void)pointMax;
    return CKOperate::ckInitialize(doc, srcDoc, base, cmdId, 3, autoFlags);
}

void CKOpTrimCross::dropFirst() {
    m_pFirst = nullptr;
    m_pFirstGrp = nullptr;
    m_nFirst = -1;
}

BOOL CKOpTrimCross::ckRestart(int flag) {
    dropFirst();
    m_nPoint = 0;
    return CKOperate::ckRestart(flag);
}

BOOL CKOpTrimCross::ckReset(BOOL restart) {
    dropFirst();
    return CKOperate::ckReset(restart);
}

// The overlay is redrawn before the line is dropped, because drawing and region both read
// m_pFirst.
int CKOpTrimCross::ckBackStep(int n) {
    if (m_nPoint == 1) {
        ckRedrawOpe(0);
        dropFirst();
    }
    return CKOperate::ckBackStep(n);
}

// Accepts type 1 entities only, which is what lets ckOnStep cast the result to CZlLine. grp and
// index are written only on success.
CZlEnt* CKOpTrimCross::lineAt(const tagDVT2D& p, CZlEntGrp** grp, int* index) {
    CZlEntGrp* own = ckThisEntGrp();
    if (!own) return nullptr;
    if (CZilView* v = ckGetView()) ckPreparePick(v);
    _CZdSnap r;
    CZlEnt* ent = nullptr;
    if (!own->coNavObjLine(&p, r, &ent, 0) || !ent || ent->ckType() != 1) return nullptr;
    *grp = r.m_pcGrpSnap[0] ? r.m_pcGrpSnap[0] : own;
    *index = r.m_iSnapEnt[0];
    return ent;
}

// The line already chosen does not count as a hit, since ckOnStep refuses it as the second pick.
void CKOpTrimCross::ckClearNaviState() {
    CZlEntGrp* own = ckThisEntGrp();
    CZlEnt* ent = nullptr;
    if (own && own->coNavObjLine(&m_vtInput, m_navi, &ent, 0) && ent && ent != m_pFirst) {
        m_navi.m_uNaviEnt = 2304;
        return;
    }
    m_navi.m_uNaviEnt = 0;
}

// For the line (0,0)-(10,0) with the crossing at (4,0), the end vectors oppose each other (product
// -24), so the pick decides: (7,0) moves end 1. With the crossing at (12,0) the product is
// positive and the nearer end 1 moves, whatever the pick.
int CKOpTrimCross::ckEndToMove(const tagDVT2D& p0, const tagDVT2D& p1, const tagDVT2D& pick, const tagDVT2D& x) {
    const tagDVT2D b = trimSub(pick, x), d = trimSub(p0, x), f = trimSub(p1, x);
    // The side tests compare products of lengths: for lines shorter than 1 the tolerance
    // shrinks with the square of the length, so that small drawings keep their sides.
    const double len2 = trimDot(trimSub(p1, p0), trimSub(p1, p0));
    // A length of 0.01 gives 1e-10; from length 1 upwards it stays 1e-6.
    const double tol = 1e-6 * (len2 < 1.0 ? len2 : 1.0);
    // A line that already ends at the crossing keeps that end there (moving the other one would
    // shrink the line to nothing).
    if (trimDot(f, f) <= 1e-12 * len2) return 1;
    if (trimDot(d, d) <= 1e-12 * len2) return 0;
    if (trimDot(d, f) <= tol) return trimDot(b, d) <= tol ? 1 : 0;
    return std::hypot(f.x, f.y) <= std::hypot(d.x, d.y) ? 1 : 0;
}

int CKOpTrimCross::ckOnStep() {
    const tagDVT2D pick = m_vtInput;
    ckSetCurPoint(pick);
    CZlEntGrp* grp = nullptr;
    int index = -1;
    CZlEnt* line = lineAt(pick, &grp, &index);
    if (m_nPoint <= 0) {
        if (!line) return m_nPoint;
        m_pFirst = line;
        m_pFirstGrp = grp;
        m_nFirst = index;
        m_avtPick[0] = pick;
        m_nPoint = 1;
        return CKOperate::ckOnStep();
    }
    if (!line || line == m_pFirst || !m_pFirst) return m_nPoint;
    m_avtPick[1] = pick;
    tagDVT2D cross[100];
    // Without a crossing the step does not advance, so the first line stays chosen and another
    // second line can be picked.
    if (_kCalcCrossVts(m_pFirst, line, cross, 0) <= 0) return m_nPoint;
    const tagDVT2D x = cross[0];
    // One knot move per line (their ends lie apart), the second joined to the first.
    CoGrpEntKtAr knots[2];
    CZlEnt* lines[2] = {m_pFirst, line};
    CZlEntGrp* grps[2] = {m_pFirstGrp, grp};
    const int idx[2] = {m_nFirst, index};
    CKDReg2D region;
    region.kPreReg();
    for (int k = 0; k < 2; ++k) {
        const tagDVT2D* v = static_cast<CZlLine*>(lines[k])->vt;
        tagDVT2D foot = m_avtPick[k];
        double d = 0.0;
        // The pick may lie beside the line; its foot on the line is what ckEndToMove compares.
        kVecCalcDistNear(lines[k], &m_avtPick[k], &m_avtPick[k], &foot, &d);
        knots[k].coInc(grps[k], idx[k], ckEndToMove(v[0], v[1], foot, x));
        // The extent before the move is collected here and the one after it below, so the redraw
        // covers both the old and the new position.
        CKDReg2D r;
        if (knots[k]._coGetReg2D(&r)) region.kExpand(r);
    }
    CZlEntGrp* own = ckThisEntGrp();
    int moved = own->coCmdChxKnotVt(knots[0], &x, 0);
    // The second move joins the first only if that one took place; otherwise it would attach to an
    // earlier, unrelated undo step.
    moved = own->coCmdChxKnotVt(knots[1], &x, moved ? 1 : 0) || moved;
    if (moved) {
        ckSetModifiedFlag(1);
        ckSetCurPoint(x);
        for (const CoGrpEntKtAr& kt : knots) {
            CKDReg2D after;
            if (kt._coGetReg2D(&after)) region.kExpand(after);
        }
    }
    ckRedrawOpe(0);
    dropFirst();
    ckUpdateDrawHint4(&region);
    ckRestart(0);
    return m_nPoint;
}

void CKOpTrimCross::ckOnDrawOpe(CKDC& dc) {
    if (m_nPoint == 1 && m_pFirst) m_pFirst->czDraw(dc);
    CKOperate::ckOnDrawOpe(dc);
}

// Must cover what ckOnDrawOpe draws in the same state, here the first line.
BOOL CKOpTrimCross::ckGetOpeReg2D(CKDReg2D& region) {
    if (m_nPoint != 1 || !m_pFirst) return CKOperate::ckGetOpeReg2D(region);
    CKDReg2D r;
    if (!m_pFirst->coGetReg2D(&r, m_pFirstGrp)) return 0;
    region = r;
    return 1;
}
