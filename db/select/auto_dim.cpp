// Automatic-dimension points: the characteristic points of the displayed members in a region
// (line ends, centres, radius pairs, hole extremes, symbol bases, point entities, crossings and
// fillet corners), merged into the group's point list.

#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/hole.h"
#include "db/core/line.h"
#include "db/core/point.h"
#include "db/geom/curve_cross.h"
#include "db/geom/line_cross.h"
#include "db/geom/pt_cells.h"
#include "db/geom/vt2d.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace zlautodim {

constexpr double kAutoDimTol = 1e-6;
constexpr int kAdLineType = 1, kAdPointType = 2, kAdCircType = 3, kAdArcType = 4, kAdHoleType = 7, kAdBlockType = 99;

using EntList = std::vector<CZlEnt*>;

// Equal as the point lists compare: both coordinate differences strictly below kAutoDimTol.
inline bool sameAdPt(const tagDVT2D& a, const tagDVT2D& b) {
    return std::fabs(a.x - b.x) < kAutoDimTol && std::fabs(a.y - b.y) < kAutoDimTol;
}

inline bool inside(const CKDReg2D& r, const tagDVT2D& p) { return r.kIsInSide(p, 0.0) != 0; }

// The work list of a search. Adding compares with every listed point within kAutoDimTol, as
// CKVt2Ds::ckExInc does, but finds the candidates through cells.
class WorkVts {
public:
    explicit WorkVts(CKVt2Ds& out) : m_out(out) { m_out.SetSize(0); }

    // Room for about n points.
    void reserve(int n) {
        m_out.SetMaxSize(n, 4096);
        m_cells.reserve(size_t(n));
    }
    // Adds p unless a listed point equals it; 1 when added.
    int inc(const tagDVT2D& p) {
        if (find(p) >= 0) return 0;
        push(p);
        return 1;
    }
    // Adds the pair unless the list holds it as two consecutive points (first matches); 2 when
    // added.
    int incPair(const tagDVT2D& p1, const tagDVT2D& p2) {
        const int i1 = find(p1), i2 = find(p2);
        if (i1 >= 0 && i2 >= 0 && i2 == i1 + 1) return 0;
        push(p1);
        push(p2);
        return 2;
    }

private:
    // Index of the first listed point equal to p, or -1.
    int find(const tagDVT2D& p) const { return m_cells.find(p, m_out.GetData()); }
    void push(const tagDVT2D& p) {
        const int i = m_out.ckGetCn();
        m_out.Add(p);
        m_cells.add(i, p);
    }

    CKVt2Ds& m_out;
    CKPtCells m_cells{kAutoDimTol};
};

template <class T> T* as(CZlEnt* e) { return dynamic_cast<T*>(e); }

// Radius mode: the centre and the point at 45 degrees on the circle (both inside), as a pair
// or one by one.
int radiusPair(WorkVts& w, const CKDReg2D& r, const tagDVT2D& c, const tagDVT2D& onCircle, int mask) {
    if (!inside(r, c) || !inside(r, onCircle)) return 0;
    if (mask & 0x100) return w.incPair(c, onCircle);
    return w.inc(c) + w.inc(onCircle);
}

tagDVT2D at45(const tagDVT2D& c, double rad) {
    const double d = rad / std::sqrt(2.0);
    return {c.x + d, c.y + d};
}

// True when the angle is a multiple of a quarter turn.
bool quarterTurn(double a) {
    const double q = M_PI / 2;
    double m = std::fmod(std::fabs(a), q);
    if (m > q / 2) m = q - m;
    return m < 1e-8;
}

// The two lines of an arc's fillet: for each listed line in order, the foot of the
// perpendicular from the centre must coincide with an end of the line and with the arc's
// start (the start line) or end (the end line); a later match replaces an earlier one until
// both are known. Only lines with an end near an arc end can match; cand holds their
// positions, ascending.
int findFillet2Ln(const tagDVT2D& c, const tagDVT2D& vs, const tagDVT2D& ve, const EntList& lines,
                  const std::vector<int>& cand, int out[2]) {
    int s = -1, e = -1;
    for (int k : cand) {
        auto* ln = as<CZlLine>(lines[size_t(k)]);
        if (!ln) continue;
        tagDVT2D foot{};
        ln->ckGetNearPrjVt(&c, &foot);
        if (!sameAdPt(foot, ln->vt[0]) && !sameAdPt(foot, ln->vt[1])) continue;
        if (sameAdPt(foot, vs)) s = k;
        if (sameAdPt(foot, ve)) e = k;
        if (s >= 0 && e >= 0) {
            out[0] = s;
            out[1] = e;
            return 1;
        }
    }
    return 0;
}

// Line ends sorted by x for the fillet search's look-up of lines with an end near a point.
class LineEnds {
public:
    explicit LineEnds(const EntList& lines) {
        for (size_t k = 0; k < lines.size(); ++k) {
            auto* ln = as<CZlLine>(lines[k]);
            if (!ln) continue;
            for (const tagDVT2D& p : ln->vt)
                if (std::isfinite(p.x) && std::isfinite(p.y)) m_ends.push_back({p.x, p.y, int(k)});
        }
        std::sort(m_ends.begin(), m_ends.end(), [](const End& a, const End& b) { return a.x < b.x; });
    }
    // Appends the lines with an end within 2 kAutoDimTol of p on both axes.
    void near(const tagDVT2D& p, std::vector<int>& out) const {
        const double d = 2 * kAutoDimTol;
        auto lo = std::lower_bound(m_ends.begin(), m_ends.end(), p.x - d,
                                   [](const End& e, double x) { return e.x < x; });
        for (auto it = lo; it != m_ends.end() && it->x <= p.x + d; ++it)
            if (std::fabs(it->y - p.y) <= d) out.push_back(it->k);
    }

private:
    struct End {
        double x, y;
        int k;
    };
    std::vector<End> m_ends;
};

// The pairs (i < j, ascending) of candidates whose extents, each widened by the crossing
// solvers' reach beyond a curve's ends, meet: a superset of the pairs that can cross.
std::vector<std::pair<int, int>> meetingPairs(const EntList& ents, CZlEntGrp* grp) {
    struct Box {
        double x0, y0, x1, y1;
        int i;
    };
    std::vector<Box> boxes;
    boxes.reserve(ents.size());
    constexpr double inf = HUGE_VAL;
    for (size_t i = 0; i < ents.size(); ++i) {
        CKDReg2D r;
        r.kPreReg();
        Box b{-inf, -inf, inf, inf, int(i)};
        if (ents[i]->coGetReg2D(&r, grp) && std::isfinite(r.vmin.x) && std::isfinite(r.vmin.y) &&
            std::isfinite(r.vmax.x) && std::isfinite(r.vmax.y) && r.vmin.x <= r.vmax.x && r.vmin.y <= r.vmax.y) {
            const double mag = std::max({std::fabs(r.vmin.x), std::fabs(r.vmin.y), std::fabs(r.vmax.x),
                                         std::fabs(r.vmax.y)});
            const double grow = 1e-5 * (r.dx() + r.dy()) + 1e-9 * (1.0 + mag);
            b = {r.vmin.x - grow, r.vmin.y - grow, r.vmax.x + grow, r.vmax.y + grow, int(i)};
        }
        boxes.push_back(b);
    }
    std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.x0 < b.x0; });
    std::vector<std::pair<int, int>> pairs;
    for (size_t a = 0; a < boxes.size(); ++a) {
        const Box& A = boxes[a];
        for (size_t b = a + 1; b < boxes.size() && boxes[b].x0 <= A.x1; ++b) {
            const Box& B = boxes[b];
            if (B.y0 > A.y1 || A.y0 > B.y1) continue;
            pairs.emplace_back(std::min(A.i, B.i), std::max(A.i, B.i));
        }
    }
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

int lineExist(WorkVts& w, const EntList& lines, const CKDReg2D& r, int horizontal, BYTE skipParallel) {
    int n = 0;
    for (CZlEnt* e : lines) {
        auto* ln = as<CZlLine>(e);
        if (!ln) continue;
        const tagDVT2D& a = ln->vt[0];
        const tagDVT2D& b = ln->vt[1];
        if (skipParallel && std::fabs(horizontal ? a.x - b.x : a.y - b.y) < kAutoDimTol) continue;
        if (inside(r, a)) n += w.inc(a);
        if (inside(r, b)) n += w.inc(b);
    }
    return n;
}

int circExist(WorkVts& w, const EntList& circs, const CKDReg2D& r, int mask) {
    int n = 0;
    for (CZlEnt* e : circs) {
        auto* c = as<CZlCirc>(e);
        if (!c || e->ckType() != kAdCircType) continue;
        if (mask & 0x80) n += radiusPair(w, r, c->vc, at45(c->vc, c->r), mask);
        else if (inside(r, c->vc)) n += w.inc(c->vc);
    }
    return n;
}

int arcExist(WorkVts& w, const EntList& arcs, const CKDReg2D& r, int mask) {
    int n = 0;
    for (CZlEnt* e : arcs) {
        auto* a = as<CZlArc>(e);
        if (!a) continue;
        if (mask & 0x80) {
            tagDVT2D mid[4];
            if (a->ckGetMiddleVts(mid) == 1) n += radiusPair(w, r, a->vc(), mid[0], mask);
            continue;
        }
        if ((mask & 0x40) && inside(r, a->vc())) n += w.inc(a->vc());
        if (mask & 0x02) {
            if (inside(r, a->vs())) n += w.inc(a->vs());
            if (inside(r, a->ve())) n += w.inc(a->ve());
        }
    }
    return n;
}

int holeExist(WorkVts& w, const EntList& holes, const CKDReg2D& r, int horizontal, int mask) {
    int n = 0;
    for (CZlEnt* e : holes) {
        auto* h = as<CZlHole>(e);
        if (!h) continue;
        const tagDVT2D& c = h->vc;
        if (mask & 0x80) {
            n += radiusPair(w, r, c, at45(c, h->r), mask);
        } else if (quarterTurn(h->m_dAngle)) {
            const double len = h->ckGetCrossLen();
            const tagDVT2D p1 = horizontal ? tagDVT2D{c.x - len, c.y} : tagDVT2D{c.x, c.y - len};
            const tagDVT2D p2 = horizontal ? tagDVT2D{c.x + len, c.y} : tagDVT2D{c.x, c.y + len};
            if (inside(r, p1)) n += w.inc(p1);
            if (inside(r, p2)) n += w.inc(p2);
        } else if (inside(r, c)) {
            n += w.inc(c);
        }
    }
    return n;
}

// The base point of a symbol (block) entity; 0 when it reports none.
int basePoint(CZlEnt* e, tagDVT2D& out) {
    int n = 0;
    const tagDVT2D* p = e->ckGetPaFeatureVts(&n, nullptr, nullptr);
    if (!p || n < 1) return 0;
    out = p[0];
    return 1;
}

int symbExist(WorkVts& w, const EntList& symbs, const CKDReg2D& r) {
    int n = 0;
    tagDVT2D p{};
    for (CZlEnt* e : symbs)
        if (basePoint(e, p) && inside(r, p)) n += w.inc(p);
    return n;
}

int pointExist(WorkVts& w, const EntList& points, const CKDReg2D& r) {
    int n = 0;
    for (CZlEnt* e : points) {
        auto* p = as<CZlPoint>(e);
        if (p && inside(r, p->vt)) n += w.inc(p->vt);
    }
    return n;
}

// Crossings of the candidate pairs that the flag takes: 1 line-line, 4 line-curve (either
// order), 2 curve-curve and curve-line with the curve first.
int cross(WorkVts& w, const EntList& ents, const std::vector<std::pair<int, int>>& pairs, const CKDReg2D& r,
          int flag) {
    int n = 0;
    tagDVT2D pts[100];
    for (const auto& [i, j] : pairs) {
        const bool aLine = ents[size_t(i)]->ckType() == kAdLineType;
        if (aLine ? !(flag == 1 || flag == 4) : !(flag == 2 || flag == 4)) continue;
        const bool bLine = ents[size_t(j)]->ckType() == kAdLineType;
        if (bLine) {
            if ((flag == 1 && !aLine) || (flag == 4 && aLine)) continue;
        } else if (flag == 1 || (flag == 2 && aLine) || (flag == 4 && !aLine)) {
            continue;
        }
        const int k = _kCalcCrossVts(ents[size_t(i)], ents[size_t(j)], pts, 1);
        for (int m = 0; m < k && m < 100; ++m)
            if (inside(r, pts[m])) n += w.inc(pts[m]);
    }
    return n;
}

// The corner an arc rounds: the crossing of the infinite lines of its two fillet lines.
int exCalFilletCrVt(CZlArc* arc, const EntList& lines, const LineEnds& ends, tagDVT2D& out) {
    if (sameAdPt(arc->vs(), arc->ve())) return 0;
    std::vector<int> cand;
    ends.near(arc->vs(), cand);
    ends.near(arc->ve(), cand);
    std::sort(cand.begin(), cand.end());
    cand.erase(std::unique(cand.begin(), cand.end()), cand.end());
    int k[2];
    if (!findFillet2Ln(arc->vc(), arc->vs(), arc->ve(), lines, cand, k)) return 0;
    auto* l1 = as<CZlLine>(lines[size_t(k[0])]);
    auto* l2 = as<CZlLine>(lines[size_t(k[1])]);
    return _kGetCrossVtP2LnLn(&out, l1->vt, l2->vt, 0) == 1 ? 1 : 0;
}

int filletCorners(WorkVts& w, const EntList& arcs, const EntList& lines, const CKDReg2D& r) {
    if (arcs.empty() || lines.size() < 2) return 0;
    const LineEnds ends(lines);
    int n = 0;
    for (CZlEnt* e : arcs) {
        auto* a = as<CZlArc>(e);
        tagDVT2D p{};
        if (a && exCalFilletCrVt(a, lines, ends, p) && inside(r, p)) n += w.inc(p);
    }
    return n;
}

} // namespace zlautodim

int CZlEntGrp::ckClipAutoDim(int clipMask, BYTE lineSwitch, const CKDReg2D* region, std::vector<CZlEnt*>& cross,
                             std::vector<CZlEnt*>& lines, std::vector<CZlEnt*>& circs, std::vector<CZlEnt*>& arcs,
                             std::vector<CZlEnt*>& holes, std::vector<CZlEnt*>& symbs,
                             std::vector<CZlEnt*>& points) {
    using namespace zlautodim;
    for (EntList* l : {&cross, &lines, &circs, &arcs, &holes, &symbs, &points}) l->clear();
    if (!region) return 0;
    const int n = ckGetEntCn();
    for (int i = 0; i < n; ++i) {
        CZlEnt* e = ckGetEntAt(i);
        if (!e || !ckIsEnableDispEnt(e, -1)) continue;
        const int type = e->ckType();
        if (type != kAdLineType && type != kAdPointType && type != kAdCircType && type != kAdArcType && type != kAdHoleType &&
            type != kAdBlockType)
            continue;
        CKDReg2D r;
        r.kPreReg();
        if (!e->coGetReg2D(&r, this) || !r.kIsOverlapEx(*region)) continue;
        switch (type) {
        case kAdLineType:
            cross.push_back(e);
            if ((clipMask & 0x01) || lineSwitch) lines.push_back(e);
            break;
        case kAdPointType:
            if (clipMask & 0x04) points.push_back(e);
            break;
        case kAdCircType:
            cross.push_back(e);
            if (clipMask & 0x20) circs.push_back(e);
            break;
        case kAdArcType:
            cross.push_back(e);
            if (clipMask & (0x02 | 0x40)) arcs.push_back(e);
            break;
        case kAdHoleType:
            if (clipMask & 0x10) holes.push_back(e);
            break;
        default: {
            tagDVT2D p{};
            if ((clipMask & 0x08) && basePoint(e, p) && inside(*region, p)) symbs.push_back(e);
            break;
        }
        }
    }
    return int(cross.size() + points.size() + symbs.size() + holes.size());
}

int CZlEntGrp::ckSelAutoDimVts(int remove, int horizontal, int mask, int crossMask, int skipParallel,
                               CKDReg2D* box, int toggle, int) {
    using namespace zlautodim;
    if ((mask == 0 && crossMask == 0) || !box) return 0;
    CKVt2Ds found;
    WorkVts work(found);
    EntList cands, lines, circs, arcs, holes, symbs, points;
    if (mask != 0) {
        if (!ckClipAutoDim(mask, 0, box, cands, lines, circs, arcs, holes, symbs, points)) return 0;
        work.reserve(int(2 * (cands.size() + holes.size() + symbs.size() + points.size())));
        if (mask & 0x01) lineExist(work, lines, *box, horizontal, BYTE(skipParallel));
        circExist(work, circs, *box, mask);
        arcExist(work, arcs, *box, mask);
        holeExist(work, holes, *box, horizontal, mask);
        symbExist(work, symbs, *box);
        pointExist(work, points, *box);
    }
    if (crossMask != 0) {
        int clip = 0;
        if (crossMask & (1 | 4 | 8)) clip |= 0x01;
        if (crossMask & (2 | 4)) clip |= 0x60;
        if (crossMask & 8) clip |= 0x40;
        // No candidates for crossings: the points found above are still merged.
        if (ckClipAutoDim(clip, 0, box, cands, lines, circs, arcs, holes, symbs, points)) {
            const auto pairs = meetingPairs(cands, this);
            if (crossMask & 1) cross(work, cands, pairs, *box, 1);
            if (crossMask & 4) cross(work, cands, pairs, *box, 4);
            if (crossMask & 2) cross(work, cands, pairs, *box, 2);
            if (crossMask & 8) filletCorners(work, arcs, lines, *box);
        }
    }
    if (found.ckGetCn() == 0) return 0;
    theAutoDimVtAr().ckExAppend(remove, toggle, found, kAutoDimTol);
    return 1;
}

const tagDVT2D* CZlEntGrp::ckGetAutoDimVts(int* n) {
    const int cn = theAutoDimVtAr().ckGetCn();
    if (n) *n = cn;
    return cn > 0 ? theAutoDimVtAr().ckGetVts() : nullptr;
}
