// Length and area of what is selected: the selected entities with the path tracks of the
// trace and loop selections. Without loop tracks the area is that of the closed shapes among
// the selected curves, put into loop tracks the way the loop search would and measured by the
// same computation.

#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/geom/area_moment.h"
#include "db/geom/ptrk_grp.h"
#include "db/geom/reg2d.h"
#include "db/geom/sub_grp.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace {

// Line, circle, arc, oval, elliptic arc and NURBS curve: the kinds that bound an area.
bool selmIsAreaCurve(CZlEnt* e) {
    const int type = e->ckType();
    return type == 1 || (type >= 3 && type <= 6) || type == 58;
}

// Ends of two open curves closer than this meet: the loop tolerance, narrowed for tiny shapes
// so that their own ends stay apart.
double selmJoinTolerance(const std::vector<tagDVT2D>& ends) {
    CKDReg2D box;
    box.kPreReg();
    box.kExpand(int(ends.size()), ends.data());
    const double size = std::max(box.vmax.x - box.vmin.x, box.vmax.y - box.vmin.y);
    return std::clamp(size * 1e-6, 1e-12, 1e-3);
}

int selmRoot(std::vector<int>& parent, int i) {
    while (parent[size_t(i)] != i) {
        parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
        i = parent[size_t(i)];
    }
    return i;
}

// The area of the loops with its centroid, moments and extent; 0, the outputs untouched, when
// the loops enclose nothing.
double selmAreaOfLoops(CZlPtrkGrp& loops, tagDVT2D* centroid, double* ix, double* iy, CKDReg2D* extent) {
    if (loops.ckGetLoopCn() == 0) return 0.0;
    std::vector<tyAREAMOM> coll;
    double o1 = 0.0, o2 = 0.0, o3 = 0.0, o4 = 0.0;
    CKDReg2D reg(0.0, 0.0, 0.0, 0.0);
    const double area = loops.ckCalArea(o1, o2, o3, o4, &reg, coll);
    if (!(area > 0.0) || !std::isfinite(area)) return 0.0;
    tagDVT2D c{0.0, 0.0}, m{0.0, 0.0};
    CZlSubGrp::s_ckCombineAreaMom(coll, area, c, m);
    if (extent) *extent = reg;
    if (centroid) *centroid = c;
    if (ix) *ix = m.x;
    if (iy) *iy = m.y;
    return area;
}

// The closed shapes among the selected curves of grp as loops: each closed curve on its own,
// and each set of open curves whose ends pair up into one ring (every junction joins exactly
// two ends), in ring order. Curves that branch or stay open take no part.
void selmSelectionLoops(CZlEntGrp& grp, CZlPtrkGrp& loops) {
    std::vector<int> open;
    std::vector<tagDVT2D> ends;
    for (int k = 0; k < grp.ckGetSelCn(); ++k) {
        const int i = grp.ckGetSelAt(k);
        CZlEnt* e = grp.ckGetEntAt(i);
        if (!e || !selmIsAreaCurve(e)) continue;
        const tagDVT2D* term = e->ckGetTermVt();
        if (!term) {
            CZlPtrk t;
            t.ckInitClosed(_CkENT(&grp, i));
            loops.ckIncLoop(t, nullptr);
            continue;
        }
        if (!std::isfinite(term[0].x) || !std::isfinite(term[0].y) || !std::isfinite(term[1].x) ||
            !std::isfinite(term[1].y))
            continue;
        open.push_back(i);
        ends.push_back(term[0]);
        ends.push_back(term[1]);
    }
    if (open.empty()) return;
    // Ends within the tolerance are one junction: a sweep in x joins them.
    const double tol = selmJoinTolerance(ends);
    const int n = int(ends.size());
    std::vector<int> byX(static_cast<size_t>(n)), junction(static_cast<size_t>(n));
    std::iota(byX.begin(), byX.end(), 0);
    std::iota(junction.begin(), junction.end(), 0);
    std::sort(byX.begin(), byX.end(), [&](int a, int b) { return ends[size_t(a)].x < ends[size_t(b)].x; });
    for (int a = 0; a < n; ++a) {
        const tagDVT2D& p = ends[size_t(byX[size_t(a)])];
        for (int b = a + 1; b < n && ends[size_t(byX[size_t(b)])].x - p.x <= tol; ++b) {
            const tagDVT2D& q = ends[size_t(byX[size_t(b)])];
            if (std::fabs(q.y - p.y) > tol) continue;
            const int ra = selmRoot(junction, byX[size_t(a)]), rb = selmRoot(junction, byX[size_t(b)]);
            if (ra != rb) junction[size_t(std::max(ra, rb))] = std::min(ra, rb);
        }
    }
    std::vector<int> node(static_cast<size_t>(n)), degree(static_cast<size_t>(n), 0);
    for (int j = 0; j < n; ++j) {
        node[size_t(j)] = selmRoot(junction, j);
        ++degree[size_t(node[size_t(j)])];
    }
    // Curves linked through junctions form one set; a ring when every junction has two ends.
    std::vector<int> part(open.size());
    std::iota(part.begin(), part.end(), 0);
    std::vector<int> firstAt(size_t(n), -1);
    for (int c = 0; c < int(open.size()); ++c)
        for (int s = 0; s < 2; ++s) {
            int& f = firstAt[size_t(node[size_t(2 * c + s)])];
            if (f < 0)
                f = c;
            else {
                const int ra = selmRoot(part, f), rb = selmRoot(part, c);
                if (ra != rb) part[size_t(std::max(ra, rb))] = std::min(ra, rb);
            }
        }
    std::vector<char> ring(open.size(), 1);
    for (int c = 0; c < int(open.size()); ++c)
        for (int s = 0; s < 2; ++s)
            if (degree[size_t(node[size_t(2 * c + s)])] != 2) ring[size_t(selmRoot(part, c))] = 0;
    // The other end at each junction.
    std::vector<int> mate(size_t(n), -1);
    {
        std::vector<int> seen(size_t(n), -1);
        for (int j = 0; j < n; ++j) {
            int& s = seen[size_t(node[size_t(j)])];
            if (s < 0)
                s = j;
            else {
                mate[size_t(j)] = s;
                mate[size_t(s)] = j;
            }
        }
    }
    std::vector<char> done(open.size(), 0);
    for (int c0 = 0; c0 < int(open.size()); ++c0) {
        if (done[size_t(c0)] || !ring[size_t(selmRoot(part, c0))]) continue;
        CZlPtrkGrp one(loops.thisBase());
        int c = c0, from = 0; // enter curve c at its end `from`
        while (!done[size_t(c)]) {
            done[size_t(c)] = 1;
            // The pieces meet exactly, at the first end of each junction: an end of another
            // curve cuts this one there.
            const int e0 = 2 * c + from, e1 = 2 * c + 1 - from;
            const tagDVT2D pts[2] = {ends[size_t(node[size_t(e0)])], ends[size_t(node[size_t(e1)])]};
            CZlPtrk t;
            t.ckCreateEx(_CkENT(&grp, open[size_t(c)]), 0, pts);
            t.SetInverse(from == 1);
            if (node[size_t(e0)] != e0) t.m_byAttr0 |= _CZlSegk::E_CUT;
            if (node[size_t(e1)] != e1) t.m_byAttr1 |= _CZlSegk::E_CUT;
            one.ckInc(t, nullptr);
            const int next = mate[size_t(2 * c + 1 - from)];
            if (next < 0) break;
            c = next / 2;
            from = next % 2;
        }
        loops.ckIncLoop(one, 0);
    }
}

} // namespace

double CZlEntGrp::ckExCalLength() {
    double sum = ckCalLengthSel();
    if (CZlPtrkGrp* free = thisPtrkGrpFree()) sum += free->ckCalLength();
    return sum;
}

double CZlEntGrp::ckCalArea(tagDVT2D* centroid, double* ix, double* iy, CKDReg2D* extent) {
    if (centroid) *centroid = {0.0, 0.0};
    if (ix) *ix = 0.0;
    if (iy) *iy = 0.0;
    if (extent) *extent = CKDReg2D(0.0, 0.0, 0.0, 0.0);
    if (CZlPtrkGrp* loops = thisPtrkGrpLoop(); loops && loops->ckGetLoopCn() > 0)
        return selmAreaOfLoops(*loops, centroid, ix, iy, extent);
    CZlPtrkGrp loops(thisDbBase());
    selmSelectionLoops(*this, loops);
    return selmAreaOfLoops(loops, centroid, ix, iy, extent);
}
