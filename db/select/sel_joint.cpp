// The joint picker: two entities whose ends meet at a corner near a point.

#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/int_array.h"

#include <vector>

namespace {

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
    const int firstEnd = dist2SelJoint(knots[n - 1], *pt) < dist2SelJoint(knots[0], *pt) ? 1 : 0;
    const tagDVT2D joint = knots[firstEnd ? n - 1 : 0];
    CKIntAr joined;
    if (!_ckGetAllJointObjs(&joint, firstIdx, ckGetEntData(), cand.ckGetCn(), cand.ckGetData(), joined)) return 0;
    if (unique && joined.ckGetCn() > 1) return 0;
    std::vector<CZlEnt*> ents;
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
    if (end2) *end2 = dist2SelJoint(t[1], joint) < dist2SelJoint(t[0], joint) ? 1 : 0;
    return 1;
}
