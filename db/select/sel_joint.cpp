// The joint picker: two entities whose ends meet at a corner near a point.

#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/int_array.h"
#include "db/geom/distance.h"
#include "db/select/pick_state.h"

#include <vector>

namespace {

// Turns a picked point into either two entities sharing a corner or a set of movable knots lying
// on one spot. The corner pick narrows the group by type, takes the entity nearest the point,
// fixes the corner at that entity's closer end and then looks for a partner there. The knot pick
// finds the nearest knot, then gathers the unmasked entities whose own closest knot coincides with
// it, updating the selection list or the mask bits as it goes.
double dist2SelJoint(const tagDVT2D& a, const tagDVT2D& b) {
    const double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

} // namespace

int CZlEntGrp::ckSelJoint2Objs(const tagDVT2D* pt, CZlEnt** e1, int* i1, int* end1, CZlEnt** e2, int* i2,
                               int* end2, int linesOnly, int unique) {
    if (!pt || ckGetEntCn() < 2) return 0;
    static const int kLines[] = {1}, kLinesArcs[] = {1, 4};
    CKIntAr cand;
    if (!ckTypeClip(ckGetEntData(), ckGetEntCn(), nullptr, cand, linesOnly ? 1 : 2, linesOnly ? kLines : kLinesArcs,
                    1, ckIsFilterDispOn()) ||
        cand.ckGetCn() < 2)
        return 0;
    CZlEnt* first = nullptr;
    int firstIdx = -1;
    if (!_ckGetAllNearObjs(pt, ckGetEntData(), cand.ckGetCn(), cand.ckGetData(), nullptr, &first, &firstIdx,
                           nullptr) ||
        firstIdx < 0)
        return 0;
    int n = 0;
    const tagDVT2D* knots = first->ckGetKnotVt(&n);
    if (!knots || n < 2) return 0;
    // Squared distances are compared, and a tie goes to end 0. With knots (0,0) and (10,0) and the
    // point at (9,1) the values are 82 and 2, so firstEnd is 1 and the joint is (10,0).
    const int firstEnd = dist2SelJoint(knots[n - 1], *pt) < dist2SelJoint(knots[0], *pt) ? 1 : 0;
    const tagDVT2D joint = knots[firstEnd ? n - 1 : 0];
    CKIntAr joined;
    if (!_ckGetAllJointObjs(&joint, firstIdx, ckGetEntData(), cand.ckGetCn(), cand.ckGetData(), joined)) return 0;
    // With unique set, a corner where three or more candidates meet is refused as ambiguous.
    if (unique && joined.ckGetCn() > 1) return 0;
    std::vector<CZlEnt*> ents;
    // ents runs parallel to joined, which lets the nearest search hand back a group index as
    // secondIdx.
    for (int k = 0; k < joined.ckGetCn(); ++k) ents.push_back(ckGetEntAt(joined[k]));
    CZlEnt* second = nullptr;
    int secondIdx = -1;
    if (!_ckGetNearestObj(pt, ents.data(), int(ents.size()), joined.ckGetData(), &second, &secondIdx, nullptr))
        return 0;
    const tagDVT2D* t = second->ckGetTermVt();
    if (!t) return 0;
    if (e1) *e1 = first;
    if (i1) *i1 = firstIdx;
    if (end1) *end1 = firstEnd;
    if (e2) *e2 = second;
    if (i2) *i2 = secondIdx;
    // Measured from the joint rather than from pt, so end2 names the end that lies on the corner.
    if (end2) *end2 = dist2SelJoint(t[1], joint) < dist2SelJoint(t[0], joint) ? 1 : 0;
    return 1;
}

// ---------------------------------------------------------------- the knot picker

int CZlEntGrp::ckSelMovKnots(const tagDVT2D* pt, CKIntAr* outEnts, CKIntAr& outKnots, int select, int mask) {
    const int n = ckGetEntCn();
    if (!pt || n <= 0) return 0;
    CKIntAr candEnts, candKnots;
    int nearEnt = -1, nearKnot = -1;
    if (!_ckGetAllNearMovKnots(pt, ckGetEntData(), n, nullptr, candEnts, candKnots, &nearEnt, &nearKnot,
                               _kGetSelectTolrp2()))
        return 0;
    const int cn = candEnts.ckGetCn();
    // The output lists are first touched here, so a return before this point leaves the caller's
    // former content in them.
    if (outEnts) {
        if (!outEnts->ckAlloc(cn)) return 0;
        outEnts->ckSetCn(0);
    }
    if (!outKnots.ckAlloc(candKnots.ckGetCn())) return 0;
    outKnots.ckSetCn(0);
    CZlEnt* nearE = ckGetEntAt(nearEnt);
    int kn = 0;
    const tagDVT2D* kv = nearE ? nearE->ckGetMovKnots(&kn) : nullptr;
    if (!kv || nearKnot < 0 || nearKnot >= kn) return 0;
    const tagDVT2D knot = kv[nearKnot];
    bool emptied = false; // the selection list was emptied: every selected knot joins it anew
    const auto take = [&](CZlEnt* e, int i, int k) {
        if (outEnts) outEnts->kInc(i);
        if (select) {
            // Once the list has been emptied, even an entity whose selected flag is on must be
            // appended; otherwise only a newly selected one is, which avoids double entries.
            if (emptied || !e->ckIsSelected()) {
                e->_ckSelOn();
                _ckIncSelCnAr(e, i);
            }
        } else if (mask) {
            ckSetSelMaskBit(e, i);
        }
        outKnots.kInc(k);
    };
    int result = 0;
    // An unmasked nearest entity starts a new selection; a masked one leaves the selection list
    // standing.
    if (!(nearE->m_wFlag & _CZlEntAttr::SELMASK)) {
        if (select) {
            m_selCnAr.ckEmptySel();
            emptied = true;
        }
        take(nearE, nearEnt, nearKnot);
        result = 1;
    } else if (mask) {
        ckClearSelMaskBit(nearE, nearEnt);
    }
    for (int c = 0; c < cn; ++c) {
        const int i = candEnts[c], k = candKnots[c];
        if (i == nearEnt) continue;
        CZlEnt* e = ckGetEntAt(i);
        if (!e) continue;
        if (e->m_wFlag & _CZlEntAttr::SELMASK) {
            if (mask) ckSetSelMaskBit(e, i);
            continue;
        }
        int m = 0;
        const tagDVT2D* v = e->ckGetMovKnots(&m);
        // k is the knot of this entity closest to pt, which may still be a different spot within
        // the pick tolerance; only a knot coinciding with the chosen one goes along.
        if (!v || k < 0 || k >= m || !_kCheckEqual1Px1P(&v[k], &knot, 1e-6)) continue;
        take(e, i, k);
        result = 1;
    }
    return result;
}
