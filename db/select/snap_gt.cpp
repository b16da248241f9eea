// Snaps onto the tolerancing entities of one group: a point on a tolerance leader segment or a
// frame's link line (optionally along a line from a base point), and a corner of a frame.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/geom/line_cross.h"
#include "db/geom/mvar.h"
#include "db/geom/projection.h"
#include "db/select/snap_scope.h"
#include "db/special/toler.h"

#include <utility>

namespace {

// The snap scope at p with the region switch on while it is set up: the search tolerance is
// the pick tolerance times the region size factor, never the whole view. Also the snap filter
// mode. Everything is put back when the scope ends.
class GtSnapScope {
public:
    GtSnapScope(CZlEntGrp* g, const tagDVT2D& p)
        : m_filter(g->theFilter()), m_saved(std::exchange(_CKMVar::sm_bPmodeRegSw, 1)), m_scope(p) {
        _CKMVar::sm_bPmodeRegSw = m_saved;
    }

private:
    _COFilterModeStack m_filter;
    int m_saved;
    _COSnapTolrStack m_scope;
};

// The crossing of the line through b and p with the segment s; 0 when parallel or outside.
int gtCrossOnSeg(const tagDVT2D& b, const tagDVT2D& p, const tagDVT2D* seg, tagDVT2D* out) {
    const tagDVT2D bp[2] = {b, p};
    tagDVT2D x;
    if (!_kGetCrossVtP2LnLn(&x, bp, seg, 0) || !_kIsVtBetween2P(seg, &x)) return 0;
    *out = x;
    return 1;
}

} // namespace

int CZlEntGrp::coSnapTolLnEndP(const tagDVT2D* p, const tagDVT2D* b, tagDVT2D* out, int* index) {
    if (!p || !out) return 0;
    GtSnapScope scope(this, *p);
    *out = *p;
    if (ckGetTolerCn() == 0) return 0;
    const double t2 = CZlBase::sm_dTolrp2;
    double best = _CKMVar::sm_dMAX;
    int bestIdx = -1, bestPart = 0;
    for (int i = 0; i < ckGetEntCn(); ++i) {
        CZlEnt* e = ckGetEntAt(i);
        if (!e || (e->ckType() != 60 && e->ckType() != 61) || !_coIsEnSnapEnt(e, 0)) continue;
        int part = 0;
        double d = 0.0;
        if (!e->ckSelect(p, &part, &d)) continue;
        const int kind = part / 16777216;
        if (kind != CZlTolLn::PK_LEADER && kind != CZlTolLn::PK_LINK) continue;
        if (d <= t2 && d < best) {
            best = d;
            bestIdx = i;
            bestPart = part;
        }
    }
    if (bestIdx < 0) return 0;
    auto* ln = dynamic_cast<CZlTolLn*>(ckGetEntAt(bestIdx));
    if (!ln) return 0;
    tagDVT2D seg[2];
    tagDVT2D x;
    int r = 0;
    if (bestPart / 16777216 == CZlTolLn::PK_LINK) {
        auto* frame = dynamic_cast<CZlToler*>(ln);
        if (!frame || !frame->coGetFrameLinkLn(thisDbBase(), seg)) return 0;
        if (!b) {
            _kGetPrjVt_Line(p, &seg[0], &seg[1], &x, nullptr);
            r = 2;
        } else {
            double u = 0.0;
            _kGetPrjVt_Line(b, &seg[0], &seg[1], &x, &u);
            if (u >= 0.0 && u <= 1.0)
                r = 2;
            else
                r = gtCrossOnSeg(*b, *p, seg, &x);
        }
    } else {
        const int k = bestPart % 16777216;
        const CKVt2Ds& pts = ln->m_pts;
        if (k < 0 || k + 1 >= pts.ckGetCn()) return 0;
        seg[0] = pts.GetAt(k);
        seg[1] = pts.GetAt(k + 1);
        if (!b) {
            _kGetPrjVt_Line(p, &seg[0], &seg[1], &x, nullptr);
            r = 1;
        } else {
            r = gtCrossOnSeg(*b, *p, seg, &x);
        }
    }
    if (r == 0) return 0;
    *out = x;
    if (index) *index = bestIdx;
    return r;
}

int CZlEntGrp::coSnapGtFrameP(int choice, const tagDVT2D* p, tagDVT2D* out, int* index) {
    if (!p || !out) return -1;
    GtSnapScope scope(this, *p);
    *out = *p;
    const double t2 = CZlBase::sm_dTolrp2;
    double best = _CKMVar::sm_dMAX;
    int bestIdx = -1, bestK = -1;
    tagDVT2D bestPt = *p;
    CZlBase* db = thisDbBase();
    for (int i = 0; i < ckGetEntCn(); ++i) {
        CZlEnt* e = ckGetEntAt(i);
        if (!e || e->ckType() != 60 || !_coIsEnSnapEnt(e, 0)) continue;
        auto* frame = dynamic_cast<CZlToler*>(e);
        CKVt2Ds poly;
        if (!frame || frame->coGetFramePolygon(db, poly) < 4) continue;
        int k = -1;
        double d = 0.0;
        for (int c = 0; c < 4; ++c) {
            const double dc = zlsnap::dist2(*p, poly.GetAt(c));
            if (k < 0 || dc < d) {
                k = c;
                d = dc;
            }
        }
        if ((choice == 6 && k > 1) || (choice == 4 && k < 2)) continue;
        if (d <= t2 && d < best) {
            best = d;
            bestIdx = i;
            bestK = k;
            bestPt = poly.GetAt(k);
        }
    }
    if (bestIdx < 0) return -1;
    *out = bestPt;
    if (index) *index = bestIdx;
    return bestK;
}
