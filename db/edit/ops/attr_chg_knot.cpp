// Knot and control-point moves of the entity group.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/grp_path.h"
#include "db/core/entity.h"
#include "db/core/int_array.h"
#include "db/edit/ops/attr_chg.h"
#include "db/edit/ops/transform_util.h"
#include "db/edit/undo/cmd_knot.h"
#include "db/core/nurbs.h"
#include "db/geom/ptrk_grp.h"
#include "db/geom/vt2d.h"
#include "db/geom/scan_crs.h"
#include "db/select/nav_state.h"

#include <cmath>
#include <vector>

namespace {

// The listed indexes, or the first n of the selection when list is null; empty when the
// list is bad.
std::vector<int> resolve(CZlEntGrp& g, int n, const int* list) {
    std::vector<int> out;
    if (n < 1) return out;
    if (list) {
        if (zledit::validList(g, n, list)) out.assign(list, list + n);
        return out;
    }
    if (n > g.ckGetSelCn()) return out;
    for (int i = 0; i < n; ++i) out.push_back(int(g.theSelCnAr().GetAt(i)));
    return out;
}

// The entity has knot (control point) number k.
bool knotInRange(CZlEnt* e, int k) {
    tagDVT2D p;
    return zledit::knotOf(e, k, p);
}
bool ctrlInRange(CZlEnt* e, int k) {
    tagDVT2D p;
    return zledit::ctrlOf(e, k, p);
}

// The numbered points of the pairs lie within 1e-6 of the first one's: the record keeps only
// that one as the old position, so pairs apart could not be put back.
bool sharePoint(CZlEntGrp& g, const std::vector<int>& list, const int* nums,
                bool (*pointOf)(CZlEnt*, int, tagDVT2D&)) {
    tagDVT2D first, p;
    if (list.empty() || !pointOf(g.ckGetEntAt(list[0]), nums[0], first)) return false;
    for (size_t k = 1; k < list.size(); ++k)
        if (!pointOf(g.ckGetEntAt(list[k]), nums[k], p) || std::hypot(p.x - first.x, p.y - first.y) > 1e-6)
            return false;
    return true;
}

} // namespace

bool zledit::knotOf(CZlEnt* e, int k, tagDVT2D& out) {
    int n = 0;
    const tagDVT2D* v = e->ckGetMovKnots(&n);
    if (!v || n < 1) {
        n = 0;
        v = e->ckGetKnotVt(&n);
    }
    if (!v || k < 0 || k >= n) return false;
    out = v[k];
    return true;
}

bool zledit::ctrlOf(CZlEnt* e, int k, tagDVT2D& out) {
    CKVt2DMNAr pts;
    const int n = e->czGetCtrlVt(pts);
    if (k < 0 || k >= n || k >= pts.GetSize()) return false;
    out = {pts[k].x, pts[k].y};
    return true;
}

int CZlEntGrp::ckChxKnotVt(int n, const int* list, const int* knotIdx, const tagDVT2D* pt) {
    if (!knotIdx || !pt || !zledit::finite(*pt)) return 0;
    const std::vector<int> l = resolve(*this, n, list);
    if (l.empty()) return 0;
    for (size_t k = 0; k < l.size(); ++k)
        if (!knotInRange(ckGetEntAt(l[k]), knotIdx[k])) return 0;
    int changed = 0;
    for (size_t k = 0; k < l.size(); ++k) {
        CZlEnt* e = ckGetEntAt(l[k]);
        tagDVT2D p = *pt;
        if (e->ckChxKnotVt(knotIdx[k], &p, this)) {
            e->ckCalReg2D(nullptr, this);
            changed = 1;
        }
    }
    if (changed) ckReGetReg2D(nullptr, 0);
    return changed;
}

int CZlEntGrp::ckCmdChxKnotVt(int n, const int* list, const int* knotIdx, const tagDVT2D* pt, int child) {
    if (!knotIdx || !pt || !zledit::finite(*pt)) return 0;
    const std::vector<int> l = resolve(*this, n, list);
    if (l.empty()) return 0;
    for (size_t k = 0; k < l.size(); ++k)
        if (!knotInRange(ckGetEntAt(l[k]), knotIdx[k])) return 0;
    if (!sharePoint(*this, l, knotIdx, zledit::knotOf)) return 0;
    int32_t count = int32_t(l.size());
    CKKnotMoveParam data{&count, l.data(), knotIdx, pt};
    if (!ckOnCmdBegin(CKKnotMove::kType, child, &data)) {
        ckOnCmdEnd(0, &data);
        return 0;
    }
    const int ok = ckChxKnotVt(count, l.data(), knotIdx, pt);
    ckOnCmdEnd(ok, &data);
    return ok;
}

int CZlEntGrp::ckChxCtrlVt(int n, const int* list, const int* ctrlIdx, const tagDVT2D* pt, DWORD mode) {
    if (!ctrlIdx || !pt || !zledit::finite(*pt)) return 0;
    const std::vector<int> l = resolve(*this, n, list);
    if (l.empty()) return 0;
    int changed = 0;
    for (size_t k = 0; k < l.size(); ++k) {
        CZlEnt* e = ckGetEntAt(l[k]);
        // An entity without that control point is left alone.
        if (!ctrlInRange(e, ctrlIdx[k])) continue;
        tagDVT2D p = *pt;
        if (e->czSetCtrlVt(*this, p, ctrlIdx[k], mode)) {
            e->ckCalReg2D(nullptr, this);
            changed = 1;
        }
    }
    if (changed) ckReGetReg2D(nullptr, 0);
    return changed;
}

int CZlEntGrp::ckCmdChxCtrlVt(int n, const int* list, const int* ctrlIdx, const tagDVT2D* pt, DWORD mode,
                              int child) {
    if (!ctrlIdx || !pt || !zledit::finite(*pt)) return 0;
    const std::vector<int> l = resolve(*this, n, list);
    if (l.empty()) return 0;
    // Entities without that control point are neither moved nor recorded.
    std::vector<int> ents, ctrls;
    for (size_t k = 0; k < l.size(); ++k)
        if (ctrlInRange(ckGetEntAt(l[k]), ctrlIdx[k])) {
            ents.push_back(l[k]);
            ctrls.push_back(ctrlIdx[k]);
        }
    if (ents.empty() || !sharePoint(*this, ents, ctrls.data(), zledit::ctrlOf)) return 0;
    int32_t count = int32_t(ents.size());
    CKCtrlVtMoveParam data{&count, ents.data(), ctrls.data(), pt, mode};
    if (!ckOnCmdBegin(CKCtrlVtMove::kType, child, &data)) {
        ckOnCmdEnd(0, &data);
        return 0;
    }
    const int ok = ckChxCtrlVt(count, ents.data(), ctrls.data(), pt, mode);
    ckOnCmdEnd(ok, &data);
    return ok;
}

int CZlEntGrp::ckCmdChxKnotVt_Nurb(int n, const int* list, const int* ctrlIdx, const tagDVT2D* pts, int child) {
    if (n != 1 || !list || !ctrlIdx || !pts || !zledit::finite(*pts)) return 0;
    CZlEnt* e = ckGetEntAt(list[0]);
    if (!e || e->ckType() != 58 || !ctrlInRange(e, ctrlIdx[0])) return 0;
    const int victim = list[0] + ctrlIdx[0];
    if (!ckGetEntAt(victim)) return 0;
    // The clip track from the control point goes into the free path-track group, which the
    // free clip cuts by; it is emptied again afterwards.
    auto* nurbs = dynamic_cast<CZlNurbs*>(e);
    CKVt2Ds at;
    at.ckInc(pts, 1);
    CZlPtrk track;
    if (!nurbs || !nurbs->_coGetCLipSegTm(ctrlIdx[0], at, track)) return 0;
    track.m_ent = _CkENT(this, list[0]);
    if (!thisPtrkGrpFree()) ckSetPtrkGrpFree(new CZlPtrkGrp(thisDbBase()));
    CZlPtrkGrp* free = thisPtrkGrpFree();
    free->ckEmpty();
    free->ckInc(track, nullptr);
    // Recorded when the entity was split into its pieces (the count grows).
    const int before = ckGetEntCn();
    const int clipped = ckCmdClipFree(0, child) && ckGetEntCn() != before;
    free->ckEmpty();
    if (!clipped) return 0;
    CKIntAr del;
    del.kInc(victim);
    return ckCmdDel(&del, 0, nullptr, 1);
}

namespace {

// Runs move (group, n, entity indexes, knot or control numbers, child) for each element in its
// own group; the steps after the first recorded one are children.
template <class Move>
int eachElement(CZlBase* base, const CoGrpEntKtAr& knots, int child, Move move) {
    int any = 0;
    for (int i = 0; i < knots.GetSize(); ++i) {
        const _CoGrpEntKt& el = knots[i];
        if (!el.m_pcGrp || el.m_entAr.GetSize() != el.m_kntAr.GetSize()) continue;
        std::vector<int> ents, nums;
        for (int k = 0; k < el.m_entAr.GetSize(); ++k) {
            ents.push_back(int(el.m_entAr[k]));
            nums.push_back(int(el.m_kntAr[k]));
        }
        _CGrpEdStack edit(base, el.m_pcGrp);
        if (base && base->thisEntGrp() != el.m_pcGrp) continue;
        if (move(*el.m_pcGrp, int(ents.size()), ents.data(), nums.data(), any ? 1 : child)) any = 1;
    }
    return any;
}

} // namespace

int CZlEntGrp::coCmdChxKnotVt(const CoGrpEntKtAr& knots, const tagDVT2D* pt, int child) {
    return eachElement(thisDbBase(), knots, child, [pt](CZlEntGrp& g, int n, const int* e, const int* k, int c) {
        return g.ckCmdChxKnotVt(n, e, k, pt, c);
    });
}

int CZlEntGrp::coCmdChxKnotVt_Nurbs(const CoGrpEntKtAr& knots, const tagDVT2D* pt, int child) {
    return eachElement(thisDbBase(), knots, child, [pt](CZlEntGrp& g, int n, const int* e, const int* k, int c) {
        return g.ckCmdChxKnotVt_Nurb(n, e, k, pt, c);
    });
}
