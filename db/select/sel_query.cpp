// Selection queries of the entity group (extent, order, kinds) and the joint and knot searches.

#include "db/core/ent_grp_db.h"
#include "db/geom/mvar.h"
#include "db/select/sel_support.h"

#include <cmath>

using namespace zlsel;

namespace {

// Answers questions about the current selection and searches entities for shared ends and nearby
// knots. The selection queries walk the list of selected positions, except the ordering query,
// which scans the whole group and reads the flags. The searches fill caller-owned arrays with
// positions, emptying them first, and report by 0 or 1 whether anything was found. Their optional
// list holds positions into the entity array; without it the first n entities are taken.
constexpr double kEqualTolr = 0.000001;

// Each axis is tested alone, so the region is a square: points 0.0000008 apart in both x and y
// match although their distance is about 0.0000011.
bool samePointSelQuery(const tagDVT2D& a, const tagDVT2D& b) {
    return std::fabs(a.x - b.x) <= kEqualTolr && std::fabs(a.y - b.y) <= kEqualTolr;
}

int entryAt(const int* list, int i) { return list ? list[i] : i; }

} // namespace

// Returns 1 for a non-empty selection even if no entity had an extent; out is then left as kPreReg
// set it.
int CZlEntGrp::ckGetSelReg2D(CKDReg2D* out) {
    if (!out) return 0;
    out->kPreReg();
    const int n = ckGetSelCn();
    for (int k = 0; k < n; ++k) {
        CZlEnt* e = ckGetEntAt(ckGetSelAt(k));
        CKDReg2D r;
        if (e && entReg(e, this, r)) out->kExpand(r);
    }
    return n > 0 ? 1 : 0;
}

// Unlike ckGetSelReg2D this returns 1 only if an entity really added an extent. Construction lines
// and kinds that cannot be printed are left out.
int CZlEntGrp::ckGetSelReg2D_Print(CKDReg2D* out) {
    if (!out) return 0;
    out->kPreReg();
    const double a = zlgrp::printAngle(m_pBase);
    const tagDVT2D org = zlgrp::printOrigin(m_pBase);
    // The angle is negated to turn back by the print rotation; only blocks use these values,
    // through printReg.
    const double sn = std::sin(-a), cs = std::cos(-a);
    int any = 0;
    for (int k = 0; k < ckGetSelCn(); ++k) {
        CZlEnt* e = ckGetEntAt(ckGetSelAt(k));
        if (!e || isCLine(e) || !CZlEnt::s_ckIsPrintAbleEnt(e->ckType())) continue;
        CKDReg2D r;
        const bool have = e->ckType() == kTypeBlock ? zlgrp::printReg(e, org, sn, cs, r) : entReg(e, this, r);
        if (!have) continue;
        out->kExpand(r);
        any = 1;
    }
    return any;
}

// Gives the positions in ascending group order; the selection list keeps its own order.
int CZlEntGrp::ckSortGetSelAr(CKIntAr& out) {
    const int n = ckGetSelCn();
    out.ckSetCn(0);
    if (n == 0) return 0;
    for (int k = 0; k < n; ++k) out.kInc(ckGetSelAt(k));
    out.ckSortINC();
    return 1;
}

CZlEnt* CZlEntGrp::coGetEntSelAt(int position) {
    if (position < 0 || position >= ckGetSelCn()) return nullptr;
    return ckGetEntAt(ckGetSelAt(position));
}

int CZlEntGrp::ckIsArcAble() {
    if (ckGetSelCn() == 0) return 0;
    const CZlGrpCn& c = m_selCnAr.theCn();
    // Types sharing a counter may be added twice, which does no harm as only a sum above zero
    // matters.
    return c.kGetCn(5) + c.kGetCn(6) + c.kGetCn(9) + c.kGetCn(58) > 0 ? 1 : 0;
}

int CZlEntGrp::coGetSelBlkCnOf(int* detailCn) {
    // With no block selected the return comes before detailCn is written.
    if (m_selCnAr.theCn().kGetBlockCn() == 0) return 0;
    int fromSymb = 0, detail = 0;
    for (int k = 0; k < ckGetSelCn(); ++k) {
        CZlEnt* e = ckGetEntAt(ckGetSelAt(k));
        const CZlBlock* b = e ? CZlBlock::s_ckAsBlock(e) : nullptr;
        if (!b) continue;
        // The two counts are independent: one block can raise both.
        if (b->coGetBlkFrom() == 1) ++fromSymb;
        if (b->coIsBlkDetail()) ++detail;
    }
    if (detailCn) *detailCn = detail;
    return fromSymb;
}

// For orderable entities selected, unselected, selected at 0, 1, 2 it gives selCn 2, first and
// last selected 0 and 2, both unselected positions 1, and returns 1. A position output is left
// untouched when no entity of its kind exists.
int CZlEntGrp::coGetInfoOrderAble(int* selCn, int* firstSel, int* lastSel, int* firstUnsel, int* lastUnsel) {
    int nSel = 0, nUnsel = 0;
    for (int i = 0; i < ckGetEntCn(); ++i) {
        CZlEnt* e = m_entAr[size_t(i)];
        if (!e || !e->coIsOrderAble() || isCLine(e)) continue;
        if (isSel(e)) {
            // The increment stands left of the && so that counting goes on even when firstSel is
            // null.
            if (nSel++ == 0 && firstSel) *firstSel = i;
            if (lastSel) *lastSel = i;
        } else {
            if (nUnsel++ == 0 && firstUnsel) *firstUnsel = i;
            if (lastUnsel) *lastUnsel = i;
        }
    }
    if (selCn) *selCn = nSel;
    return nUnsel;
}

// ---------------------------------------------------------------- joints and knots

int CZlEntGrp::_ckGetAllJointObjs(const tagDVT2D* pt, int excluded, CZlEnt** ents, int n, const int* list,
                                  CKIntAr& out) {
    out.ckSetCn(0);
    // Room for n entries is enough, as each entity is added at most once even if both its ends
    // match.
    if (!pt || !ents || n <= 0 || !out.ckAlloc(n)) return 0;
    out.ckSetCn(0);
    for (int i = 0; i < n; ++i) {
        const int k = entryAt(list, i);
        CZlEnt* e = ents[k];
        if (!e || k == excluded) continue;
        const tagDVT2D* t = e->ckGetTermVt();
        if (t && (samePointSelQuery(t[0], *pt) || samePointSelQuery(t[1], *pt))) out.kInc(k);
    }
    return out.ckGetCn() > 0 ? 1 : 0;
}

int CZlEntGrp::_ckGetAllJointObjsEx(const tagDVT2D* pt, int excluded, int n, const int* list, CKIntAr& out) {
    out.ckSetCn(0);
    // Accepts the coded form this search puts out, so a result can be passed straight back as the
    // one to exclude: -6 becomes 5.
    if (excluded < 0) excluded = -1 - excluded;
    const int cn = ckGetEntCn();
    // Without a list the loop index is the group position, so n may not exceed the entity count.
    if (!pt || n <= 0 || (!list && n > cn) || !out.ckAlloc(n)) return 0;
    out.ckSetCn(0);
    for (int i = 0; i < n; ++i) {
        const int k = entryAt(list, i);
        CZlEnt* e = ckGetEntAt(k);
        if (!e || k == excluded) continue;
        const tagDVT2D* t = e->ckGetTermVt();
        if (!t) continue;
        // The sign tells which end matched: k for end 0, -1 - k for end 1, so position 5 gives 5
        // or -6. The offset keeps position 0 distinguishable. If both ends match, end 0 is
        // reported.
        if (samePointSelQuery(t[0], *pt))
            out.kInc(k);
        else if (samePointSelQuery(t[1], *pt))
            out.kInc(-1 - k);
    }
    return out.ckGetCn() > 0 ? 1 : 0;
}

int CZlEntGrp::_ckGetAllNearMovKnots(const tagDVT2D* pt, CZlEnt** ents, int n, const int* list,
                                     CKIntAr& outEnts, CKIntAr& outKnots, int* bestEnt, int* bestKnot,
                                     double limit2) {
    outEnts.ckSetCn(0);
    outKnots.ckSetCn(0);
    static constexpr int kMovTypes[] = {1, 2, 9, 58, 10, 11, 54, 21, 22, 23, 24, 56, 57, 60, 61, 62};
    const CZlGrpCn& c = theEntCn();
    int kinds = 0;
    for (int t : kMovTypes) {
        // Types sharing a counter (splines and NURBS, both text codes) are counted once.
        if ((t == 58 && CZlGrpCn::s_slotOf(58) == CZlGrpCn::s_slotOf(9)) ||
            (t == 11 && CZlGrpCn::s_slotOf(11) == CZlGrpCn::s_slotOf(54)))
            continue;
        kinds += c.kGetCn(t);
    }
    // If the group holds none of the kinds with movable knots, the scan is saved altogether.
    if (!pt || !ents || kinds == 0 || n <= 0) return 0;
    const int room = std::min(kinds, n) + 1;
    if (!outEnts.ckAlloc(room) || !outKnots.ckAlloc(room)) return 0;
    outEnts.ckSetCn(0);
    outKnots.ckSetCn(0);
    const bool clinesHidden = !coIsVisGrpCLine();
    double best = _CKMVar::sm_dMAX;
    int bestE = -1, bestK = -1;
    for (int i = 0; i < n; ++i) {
        const int k = entryAt(list, i);
        CZlEnt* e = ents[k];
        if (!e || (clinesHidden && isCLine(e)) || !ckExIsEnableDispEnt(e, 2)) continue;
        int cnt = 0;
        const tagDVT2D* v = e->ckGetMovKnots(&cnt);
        if (!v || cnt <= 0) continue;
        // Each entity contributes one entry, its knot closest to pt, so outEnts and outKnots stay
        // in step.
        double d = _CKMVar::sm_dMAX;
        int near = -1;
        for (int j = 0; j < cnt; ++j) {
            const double dj = (v[j].x - pt->x) * (v[j].x - pt->x) + (v[j].y - pt->y) * (v[j].y - pt->y);
            if (dj < d) {
                d = dj;
                near = j;
            }
        }
        // limit2 is a squared distance and exclusive: with 25, a knot offset by (3,4) is just
        // refused.
        if (!(d < limit2)) continue;
        outEnts.kInc(k);
        outKnots.kInc(near);
        // Strict comparison, so of equally near entities the first one visited stays the best.
        if (d < best) {
            best = d;
            bestE = k;
            bestK = near;
        }
    }
    if (outEnts.ckGetCn() == 0) return 0;
    if (bestEnt) *bestEnt = bestE;
    if (bestKnot) *bestKnot = bestK;
    return 1;
}
