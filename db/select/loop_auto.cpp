// The automatic search for the closed loop around a picked point: the ray to the right of
// the point, the junctions ahead on each entity, a depth-first walk that turns left first, the
// closing and inside tests, and the islands inside a found loop.

#include "db/select/loop_auto.h"

#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/clip_seg.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/int_array.h"
#include "db/core/line.h"
#include "db/geom/curve_cross.h"
#include "db/geom/distance.h"
#include "db/geom/ptrk_grp.h"
#include "db/geom/scan_crs.h"
#include "db/geom/sub_grp.h"
#include "db/geom/vt2d.h"
#include "db/select/filter.h"
#include "db/select/pick_state.h"
#include "db/select/snap_scope.h"
#include "platform/input_pending.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zlloop {
bool s_bSelLoopAutoCancel = false;
bool s_bSelLoopAutoPrune = true;
}

using zlloop::s_bSelLoopAutoCancel;

namespace {

// Pick tolerance of the search and same-junction distance: 0.001 for figures of ordinary
// size, a thousandth of the size of the entities the search starts on for smaller ones (set for
// each search by LoopTolrScope). The same point lies within it, open space keeps ten times it.
thread_local double s_loopTolr = 0.001;
double loopSame2() { return s_loopTolr * s_loopTolr; }
double openClear() { return 10 * s_loopTolr; }
constexpr double kLoopDistEq = 1e-5;     // equal parameter distances
constexpr double kLoopKnotEq2 = 1e-10;   // squared distance of equal knots

bool loopSamePt(const tagDVT2D& a, const tagDVT2D& b, double tol) { return _kCheckEqual1Px1P(&a, &b, tol) != 0; }

tagDVT2D loopUnit(tagDVT2D d) {
    const double l = std::hypot(d.x, d.y);
    return l > 0 ? tagDVT2D{d.x / l, d.y / l} : d;
}

tagDVT2D loopTangentAt(CZlEnt* e, const tagDVT2D& p, bool negate) {
    tagDVT2D d{1.0, 0.0};
    e->ckGetTangentDir(&p, &d);
    d = loopUnit(d);
    return negate ? tagDVT2D{-d.x, -d.y} : d;
}

// 1 for an arc, an elliptic arc or an open NURBS curve: parameter distances there can wrap.
bool loopWrapsParam(CZlEnt* e) {
    const int t = e->ckType();
    return t == 4 || t == 6 || (t == 58 && !e->coIsCloseGeo());
}

bool isSelLoopType(int t) { return t == 1 || t == 3 || t == 4 || t == 5 || t == 6 || t == 7 || t == 58; }

// Whether a poll saw Escape or a mouse button: every level of the search then returns.
bool loopPollCancel() {
    if (!s_bSelLoopAutoCancel && plat::isCancelInputPending()) s_bSelLoopAutoCancel = true;
    return s_bSelLoopAutoCancel;
}

// Holds the drawing's filter mode at 2 for its lifetime.
class LoopFilterMode2 {
public:
    explicit LoopFilterMode2(CZlBase* base) : m_stack(base ? base->thisFilter() : nullptr, 2) {}

private:
    _COFilterModeStack m_stack;
};

} // namespace

// ------------------------------------------------------------------ knot lists

namespace {

uint64_t pairKey(int a, int b) {
    const uint32_t lo = uint32_t(std::min(a, b)), hi = uint32_t(std::max(a, b));
    return (uint64_t(lo) << 32) | hi;
}

} // namespace

void CKTraceKnotAr::coIncSorted(const _CKTraceKnot& k, int island) {
    auto group = [island](const _CKTraceKnot& a) { return island ? (a.angle > 0 ? 0 : 1) : (a.angle < 0 ? 0 : 1); };
    // Whether a comes strictly before b.
    auto before = [&](const _CKTraceKnot& a, const _CKTraceKnot& b) {
        const int ga = group(a), gb = group(b);
        if (ga != gb) return ga < gb;
        if (std::fabs(a.dist - b.dist) >= kLoopDistEq) return ga == 0 ? a.dist < b.dist : a.dist > b.dist;
        return island ? a.angle > b.angle : a.angle < b.angle;
    };
    auto it = begin();
    while (it != end() && !before(k, *it)) ++it;
    if (it != end()) {
        m_index.clear();
        m_indexed = 0;
    }
    insert(it, k);
}

int CKTraceKnotAr::coFindKnot(const _CKTraceKnot& k) const {
    if (m_indexed > size()) {
        m_index.clear();
        m_indexed = 0;
    }
    for (; m_indexed < size(); ++m_indexed) {
        // A knot the index already holds with the same ends, directions and point answers every
        // question the same way: only the first is indexed.
        const _CKTraceKnot& v = (*this)[m_indexed];
        const uint64_t key = pairKey(v.from, v.to);
        auto [lo, hi] = m_index.equal_range(key);
        bool dup = false;
        for (auto it = lo; it != hi && !dup; ++it) {
            const _CKTraceKnot& w = (*this)[size_t(it->second)];
            dup = w.from == v.from && w.to == v.to && w.dir == v.dir && w.fromDir == v.fromDir && w.pt.x == v.pt.x &&
                  w.pt.y == v.pt.y;
        }
        if (!dup) m_index.emplace(key, int(m_indexed));
    }
    auto [lo, hi] = m_index.equal_range(pairKey(k.from, k.to));
    int found = -1;
    for (auto it = lo; it != hi; ++it) {
        const _CKTraceKnot& v = (*this)[size_t(it->second)];
        if (kDistance2Dp2(&v.pt, &k.pt) >= kLoopKnotEq2) continue;
        const bool same = v.from == k.from && v.to == k.to && v.dir == k.dir;
        const bool reverse = v.from == k.to && v.to == k.from && v.fromDir == k.dir;
        if ((same || reverse) && (found < 0 || it->second < found)) found = it->second;
    }
    return found;
}

// ------------------------------------------------------------------ entity array

int COkEntAr::coFindOf(const _CkENT& ref) const {
    for (size_t i = 0; i < size(); ++i) {
        const _CkENT& e = (*this)[i];
        if (ref.idx == -1 ? e.idx == -1 : (e.grp == ref.grp && e.idx == ref.idx)) return int(i);
    }
    return -1;
}

int COkEntAr::coIncUni(const _CkENT& ref) {
    if (coFindOf(ref) >= 0) return 0;
    push_back(ref);
    return 1;
}

namespace {

bool loopEntReg(CZlEnt* e, CZlEntGrp* g, CKDReg2D& r) {
    r.kPreReg();
    return e && e->coGetReg2D(&r, g) && r.vmin.x <= r.vmax.x && r.vmin.y <= r.vmax.y;
}

bool loopRegWithin(const CKDReg2D& inner, const CKDReg2D& outer) {
    return inner.vmin.x >= outer.vmin.x && inner.vmin.y >= outer.vmin.y && inner.vmax.x <= outer.vmax.x &&
           inner.vmax.y <= outer.vmax.y;
}

} // namespace

int COkEntAr::coGetEntArRegInside(COkEntAr& out, const CKDReg2D& reg) const {
    for (const _CkENT& ref : *this) {
        CKDReg2D r;
        if (loopEntReg(ref.thisEnt(), ref.grp, r) && loopRegWithin(r, reg)) out.push_back(ref);
    }
    return int(out.size());
}

int COkEntAr::coGetEntArForInLoop(COkEntAr& out, const CKDReg2D& reg, const CZlPtrkGrp& loops) const {
    for (const _CkENT& ref : *this) {
        CKDReg2D r;
        if (loops.isEntOf(ref)) continue;
        if (loopEntReg(ref.thisEnt(), ref.grp, r) && loopRegWithin(r, reg)) out.push_back(ref);
    }
    return int(out.size());
}

void COkEntAr::coPrepare() {
    if (m_ents.size() == size()) return;
    m_ents.assign(size(), nullptr);
    m_regs.assign(size(), CKDReg2D{});
    m_all.kPreReg();
    for (size_t i = 0; i < size(); ++i) {
        const _CkENT& ref = (*this)[i];
        CZlEnt* e = ref.thisEnt();
        if (!loopEntReg(e, ref.grp, m_regs[i])) e = nullptr;
        m_ents[i] = e;
        if (e) m_all.kExpand(m_regs[i]);
    }
    // A grid over the extent of all with cells about as wide as an element's extent (so that
    // each element lies in a few cells), at most one cell per element.
    double span = 0.0;
    size_t counted = 0;
    for (size_t i = 0; i < size(); ++i)
        if (m_ents[i]) span += std::max(m_regs[i].dx(), m_regs[i].dy()), ++counted;
    int cells = std::clamp(int(std::sqrt(double(size()))), 1, 256);
    if (counted > 0 && m_all.vmin.x <= m_all.vmax.x) {
        const double mean = span / double(counted), wide = std::max(m_all.dx(), m_all.dy());
        if (mean > 0 && wide / mean < cells) cells = std::max(int(wide / mean), 1);
    }
    m_nGrid = cells;
    m_cellStart.assign(size_t(m_nGrid) * size_t(m_nGrid) + 1, 0);
    m_cellItems.clear();
    m_seen.assign(size(), 0);
    m_stamp = 0;
    m_cross.clear();
    if (m_all.vmin.x > m_all.vmax.x) return;
    m_cellW = std::max(m_all.dx() / m_nGrid, 1e-300);
    m_cellH = std::max(m_all.dy() / m_nGrid, 1e-300);
    auto cx = [&](double x) { return std::clamp(int((x - m_all.vmin.x) / m_cellW), 0, m_nGrid - 1); };
    auto cy = [&](double y) { return std::clamp(int((y - m_all.vmin.y) / m_cellH), 0, m_nGrid - 1); };
    // Counted first, then filled: one array for all cells.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < size(); ++i) {
            if (!m_ents[i]) continue;
            const CKDReg2D& r = m_regs[i];
            for (int y = cy(r.vmin.y); y <= cy(r.vmax.y); ++y)
                for (int x = cx(r.vmin.x); x <= cx(r.vmax.x); ++x) {
                    const size_t c = size_t(y) * size_t(m_nGrid) + size_t(x);
                    if (pass == 0) ++m_cellStart[c + 1];
                    else m_cellItems[size_t(m_cellStart[c]++)] = int(i);
                }
        }
        if (pass == 0) {
            for (size_t c = 1; c < m_cellStart.size(); ++c) m_cellStart[c] += m_cellStart[c - 1];
            m_cellItems.resize(size_t(m_cellStart.back()));
        } else {
            // Each start went on to the next cell's: shifted back.
            for (size_t c = m_cellStart.size() - 1; c > 0; --c) m_cellStart[c] = m_cellStart[c - 1];
            m_cellStart[0] = 0;
        }
    }
}

void COkEntAr::coNearOf(const CKDReg2D& reg, std::vector<int>& out) {
    coPrepare();
    out.clear();
    if (m_nGrid == 0 || m_all.vmin.x > m_all.vmax.x) return;
    if (++m_stamp == 0) {
        std::fill(m_seen.begin(), m_seen.end(), 0u);
        m_stamp = 1;
    }
    auto cx = [&](double x) { return std::clamp(int(std::floor((x - m_all.vmin.x) / m_cellW)), 0, m_nGrid - 1); };
    auto cy = [&](double y) { return std::clamp(int(std::floor((y - m_all.vmin.y) / m_cellH)), 0, m_nGrid - 1); };
    if (reg.vmax.x < m_all.vmin.x || reg.vmin.x > m_all.vmax.x || reg.vmax.y < m_all.vmin.y || reg.vmin.y > m_all.vmax.y)
        return;
    for (int x = cx(reg.vmin.x); x <= cx(reg.vmax.x); ++x)
        for (int y = cy(reg.vmin.y); y <= cy(reg.vmax.y); ++y)
            for (size_t c = size_t(y) * size_t(m_nGrid) + size_t(x), k = size_t(m_cellStart[c]);
                 k < size_t(m_cellStart[c + 1]); ++k) {
                const int i = m_cellItems[k];
                if (m_seen[size_t(i)] == m_stamp) continue;
                m_seen[size_t(i)] = m_stamp;
                if (reg.kIsOverlap(m_regs[size_t(i)])) out.push_back(i);
            }
    std::sort(out.begin(), out.end());
}

CZlEnt* COkEntAr::coEntAt(int pos) {
    coPrepare();
    return pos >= 0 && size_t(pos) < m_ents.size() ? m_ents[size_t(pos)] : nullptr;
}

const std::vector<tagDVT2D>& COkEntAr::coCrossOf(int a, int b) {
    auto [it, fresh] = m_cross.try_emplace(pairKey(a, b));
    if (fresh) {
        CKVt2Ds crs;
        _kCalcCrossVts(m_ents[size_t(std::min(a, b))], m_ents[size_t(std::max(a, b))], crs, 1);
        for (int i = 0; i < crs.GetSize(); ++i) it->second.push_back(crs[i]);
    }
    return it->second;
}

bool COkEntAr::coMaySurround(const tagDVT2D& pt) { return coMaySurround(pt, -1); }

namespace {

// Whether the extents r and q, each widened by the junction tolerance twice, are linked (either
// one widened overlaps the other).
bool loopLinked(const CKDReg2D& r, const CKDReg2D& q) {
    CKDReg2D a = r, b = q;
    a.kExpand(2 * s_loopTolr);
    b.kExpand(2 * s_loopTolr);
    return a.kIsOverlap(q) || b.kIsOverlap(r);
}

} // namespace

bool COkEntAr::coMaySurround(const tagDVT2D& pt, int pos) {
    if (!zlloop::s_bSelLoopAutoPrune) return true;
    coPrepare();
    const double t = s_loopTolr;
    bool left = false, up = false, down = false;
    auto see = [&](size_t i) {
        const CKDReg2D& r = m_regs[i];
        const bool spansY = r.vmin.y <= pt.y + t && r.vmax.y >= pt.y - t;
        const bool spansX = r.vmin.x <= pt.x + t && r.vmax.x >= pt.x - t;
        left = left || (spansY && r.vmin.x <= pt.x + t);
        up = up || (spansX && r.vmax.y >= pt.y - t);
        down = down || (spansX && r.vmin.y <= pt.y + t);
        return left && up && down;
    };
    if (pos < 0) {
        for (size_t i = 0; i < size(); ++i)
            if (m_ents[i] && see(i)) return true;
        return false;
    }
    if (size_t(pos) >= size() || !m_ents[size_t(pos)]) return false;
    // The answers of the linked set are shared: kept per point for the other starts.
    if (m_reach.size() != size() || m_reachPt.x != pt.x || m_reachPt.y != pt.y) {
        m_reach.assign(size(), 0);
        m_reachPt = pt;
    }
    if (m_reach[size_t(pos)] != 0) return m_reach[size_t(pos)] > 0;
    // Grows the linked set outward from pos through the cells, until its extents reach round pt
    // or it holds no more elements.
    std::vector<int> queue{pos}, near;
    m_reach[size_t(pos)] = 2;
    int8_t answer = 0;
    for (size_t head = 0; head < queue.size() && answer == 0; ++head) {
        const size_t i = size_t(queue[head]);
        if (see(i)) {
            answer = 1;
            break;
        }
        CKDReg2D wide = m_regs[i];
        wide.kExpand(4 * t);
        coNearOf(wide, near);
        for (int j : near) {
            const int8_t known = m_reach[size_t(j)];
            if (known == 2 || !loopLinked(m_regs[i], m_regs[size_t(j)])) continue;
            if (known != 0) {
                answer = known;
                break;
            }
            m_reach[size_t(j)] = 2;
            queue.push_back(j);
        }
    }
    if (answer == 0) answer = -1;
    for (int i : queue) m_reach[size_t(i)] = answer;
    return answer > 0;
}

// ------------------------------------------------------------------ open space

namespace {

constexpr int kOpenCells = 512;                // cells along the longer side of the grid
constexpr int kOpenLocal = 64;                 // and of a finer grid over 5 x 5 of its cells
constexpr int kOpenWindow = 24;                // cells each side of the point in the first window

// The geometry of one element for the open-space proof: a segment, a circular arc (a circle
// sweeps a full turn) or, for the other kinds, its extent.
struct OpenShape {
    enum Kind { Box, Seg, Arc } kind = Box;
    tagDVT2D a{0.0, 0.0}, b{0.0, 0.0}; // segment ends; arc centre in a
    double r = 0.0, a0 = 0.0, a1 = 0.0; // arc radius and sweep, counter-clockwise
    double slack = 0.0;                 // how far the element may stray from this shape
    CKDReg2D box;
};

OpenShape openShapeOf(CZlEnt* e, const CKDReg2D& reg) {
    OpenShape s;
    s.box = reg;
    const int type = e->ckType();
    if (type == 1) {
        if (auto* l = dynamic_cast<CZlLine*>(e)) {
            s.kind = OpenShape::Seg;
            s.a = l->vt[0];
            s.b = l->vt[1];
            return s;
        }
    } else if (type == 3) {
        if (auto* c = dynamic_cast<CZlCirc*>(e); c && std::isfinite(c->r)) {
            s.kind = OpenShape::Arc;
            s.a = c->vc;
            s.r = std::fabs(c->r);
            s.a0 = 0.0;
            s.a1 = 2 * M_PI;
            return s;
        }
    } else if (type == 4) {
        if (auto* c = dynamic_cast<CZlArc*>(e); c && std::isfinite(c->r)) {
            s.kind = OpenShape::Arc;
            s.a = c->vt[0];
            s.r = std::fabs(c->r);
            c->_ckGetTermAngle(&s.a0, &s.a1, 1);
            // The end points need not lie on the radius.
            for (int i = 1; i < 3; ++i)
                s.slack = std::max(s.slack, std::fabs(std::hypot(c->vt[i].x - s.a.x, c->vt[i].y - s.a.y) - s.r));
            return s;
        }
    }
    // Anything else stays within its extent (widened against rounding of the extent).
    s.slack = 1e-6 * (reg.dx() + reg.dy());
    return s;
}

// The distance from p to the shape less its slack (a lower bound of the element's distance).
double openDistance(const OpenShape& s, const tagDVT2D& p) {
    double d = 0.0;
    if (s.kind == OpenShape::Seg) {
        // The foot of the perpendicular held within the segment.
        const double ex = s.b.x - s.a.x, ey = s.b.y - s.a.y, e = ex * ex + ey * ey;
        const double t = e > 0 ? std::clamp(((p.x - s.a.x) * ex + (p.y - s.a.y) * ey) / e, 0.0, 1.0) : 0.0;
        d = std::hypot(p.x - (s.a.x + t * ex), p.y - (s.a.y + t * ey));
    } else if (s.kind == OpenShape::Arc) {
        const double ang = std::atan2(p.y - s.a.y, p.x - s.a.x);
        const double off = std::fmod(std::fmod(ang - s.a0, 2 * M_PI) + 2 * M_PI, 2 * M_PI);
        if (off <= s.a1 - s.a0) {
            d = std::fabs(std::hypot(p.x - s.a.x, p.y - s.a.y) - s.r);
        } else {
            d = 1e300;
            for (double t : {s.a0, s.a1})
                d = std::min(d, std::hypot(p.x - (s.a.x + s.r * std::cos(t)), p.y - (s.a.y + s.r * std::sin(t))));
        }
    } else {
        const double dx = std::max({s.box.vmin.x - p.x, 0.0, p.x - s.box.vmax.x});
        const double dy = std::max({s.box.vmin.y - p.y, 0.0, p.y - s.box.vmax.y});
        d = std::hypot(dx, dy);
    }
    return d - s.slack;
}

// How many pieces the shape is cut into so that each one's box stays no thicker than h: a
// segment by the shorter side of its box, an arc by its length.
double openPieceCount(const OpenShape& s, double h) {
    double n = 1.0;
    if (s.kind == OpenShape::Seg) n = std::ceil(std::min(std::fabs(s.b.x - s.a.x), std::fabs(s.b.y - s.a.y)) / h);
    else if (s.kind == OpenShape::Arc) n = std::ceil(s.r * (s.a1 - s.a0) / h);
    return std::clamp(n, 1.0, 1e6);
}

// The point at the fraction u of the shape's length (segments and arcs).
tagDVT2D openPointAt(const OpenShape& s, double u) {
    if (s.kind == OpenShape::Seg)
        return u >= 1 ? s.b : tagDVT2D{s.a.x + u * (s.b.x - s.a.x), s.a.y + u * (s.b.y - s.a.y)};
    const double t = s.a0 + u * (s.a1 - s.a0);
    return {s.a.x + s.r * std::cos(t), s.a.y + s.r * std::sin(t)};
}

// How far a piece of the shape a fraction du long may stray from the box of its ends: its slack
// and, for an arc, its sagitta (its diameter beyond a half turn).
double openStray(const OpenShape& s, double du) {
    if (s.kind != OpenShape::Arc) return s.slack;
    const double step = du * (s.a1 - s.a0);
    return s.slack + (step > M_PI ? 2 * s.r : s.r * (1 - std::cos(step / 2)) + 1e-12 * s.r);
}

CKDReg2D openBox(const tagDVT2D& p, const tagDVT2D& q, double widen) {
    CKDReg2D r;
    r.vmin = {std::min(p.x, q.x) - widen, std::min(p.y, q.y) - widen};
    r.vmax = {std::max(p.x, q.x) + widen, std::max(p.y, q.y) + widen};
    return r;
}

// Hands out boxes holding the pieces of the shape no thicker than h (an extent whole).
template <class F>
void openPieces(const OpenShape& s, double h, F&& out) {
    if (s.kind == OpenShape::Box) {
        out(openBox(s.box.vmin, s.box.vmax, s.slack));
        return;
    }
    const int n = int(openPieceCount(s, h));
    const double stray = openStray(s, 1.0 / n);
    tagDVT2D p = openPointAt(s, 0.0);
    for (int i = 1; i <= n; ++i) {
        const tagDVT2D q = openPointAt(s, double(i) / n);
        out(openBox(p, q, stray));
        p = q;
    }
}

// The same for the pieces between the fractions u0 and u1 (ends p and q) whose boxes meet win,
// halving the pieces that meet it until they are no thicker than h.
template <class F>
void openPiecesIn(const OpenShape& s, double u0, double u1, const tagDVT2D& p, const tagDVT2D& q, const CKDReg2D& win,
                  double h, F&& out) {
    const CKDReg2D r = s.kind == OpenShape::Box ? openBox(s.box.vmin, s.box.vmax, s.slack) : openBox(p, q, openStray(s, u1 - u0));
    if (!r.kIsOverlapEx(win)) return;
    const bool thin = s.kind == OpenShape::Box ||
                      (s.kind == OpenShape::Seg ? std::min(std::fabs(q.x - p.x), std::fabs(q.y - p.y)) <= h
                                                : s.r * (u1 - u0) * (s.a1 - s.a0) <= h) ||
                      u1 - u0 < 1e-12;
    if (thin) {
        out(r);
        return;
    }
    const double um = (u0 + u1) / 2;
    const tagDVT2D m = openPointAt(s, um);
    openPiecesIn(s, u0, um, p, m, win, h, out);
    openPiecesIn(s, um, u1, m, q, win, h, out);
}

// Square cells of side h from (x0, y0): 0 clear, 1 within the clearance of an element (every
// cell a piece's widened box meets), 2 reached.
struct OpenGrid {
    double x0 = 0.0, y0 = 0.0, h = 1.0;
    double inv = 1.0;
    int nx = 0, ny = 0;
    std::vector<uint8_t> cells;

    OpenGrid(double x, double y, double side, int w, int hgt)
        : x0(x), y0(y), h(side), inv(1.0 / side), nx(w), ny(hgt), cells(size_t(w) * size_t(hgt), 0) {}
    // Held to the grid before the conversion: far points overflow an int.
    int col(double x) const { return int(std::clamp(std::floor((x - x0) * inv), 0.0, double(nx - 1))); }
    int row(double y) const { return int(std::clamp(std::floor((y - y0) * inv), 0.0, double(ny - 1))); }
    uint8_t& at(int x, int y) { return cells[size_t(y) * size_t(nx) + size_t(x)]; }
    CKDReg2D box() const {
        CKDReg2D r;
        r.vmin = {x0, y0};
        r.vmax = {x0 + nx * h, y0 + ny * h};
        return r;
    }
    void block(const CKDReg2D& r, double widen) {
        if (r.vmax.x + widen < x0 || r.vmax.y + widen < y0 || r.vmin.x - widen > x0 + nx * h ||
            r.vmin.y - widen > y0 + ny * h)
            return;
        const int c0 = col(r.vmin.x - widen), c1 = col(r.vmax.x + widen);
        for (int y = row(r.vmin.y - widen); y <= row(r.vmax.y + widen); ++y)
            std::fill_n(cells.begin() + ptrdiff_t(size_t(y) * size_t(nx) + size_t(c0)), c1 - c0 + 1, uint8_t(1));
    }
    // Marks the clear cells that meet the disc of radius room around p reached, into stack.
    void seedDisc(const tagDVT2D& p, double room, std::vector<int>& stack) {
        for (int y = row(p.y - room); y <= row(p.y + room); ++y)
            for (int x = col(p.x - room); x <= col(p.x + room); ++x) {
                const double dx = std::max({x0 + x * h - p.x, 0.0, p.x - (x0 + (x + 1) * h)});
                const double dy = std::max({y0 + y * h - p.y, 0.0, p.y - (y0 + (y + 1) * h)});
                if (at(x, y) || dx * dx + dy * dy >= room * room) continue;
                at(x, y) = 2;
                stack.push_back(y * nx + x);
            }
    }
    // Floods from stack over clear cells sharing a side; each reached cell goes to reached,
    // which ends the flood by answering true.
    template <class F>
    bool flood(std::vector<int>& stack, F&& reached) {
        while (!stack.empty()) {
            const int k = stack.back();
            stack.pop_back();
            const int x = k % nx, y = k / nx;
            if (reached(x, y)) return true;
            if (x > 0 && cells[size_t(k - 1)] == 0) cells[size_t(k - 1)] = 2, stack.push_back(k - 1);
            if (x + 1 < nx && cells[size_t(k + 1)] == 0) cells[size_t(k + 1)] = 2, stack.push_back(k + 1);
            if (y > 0 && cells[size_t(k - nx)] == 0) cells[size_t(k - nx)] = 2, stack.push_back(k - nx);
            if (y + 1 < ny && cells[size_t(k + nx)] == 0) cells[size_t(k + nx)] = 2, stack.push_back(k + nx);
        }
        return false;
    }
};

} // namespace

namespace {

// Blocks the cells of grid within the clearance widen of the pieces of shapes that meet it.
void openBlockWithin(const std::vector<OpenShape>& shapes, OpenGrid& grid, double widen) {
    CKDReg2D win = grid.box();
    win.kExpand(widen);
    for (const OpenShape& s : shapes)
        if (s.box.kIsOverlapEx(win, s.slack + s.r))
            openPiecesIn(s, 0.0, 1.0, openPointAt(s, 0.0), openPointAt(s, 1.0), win, grid.h,
                         [&](const CKDReg2D& r) { grid.block(r, widen); });
}

// Seeds into stack the clear cells of grid that pt reaches: those meeting its free disc of
// radius room or, when there are none, those that finer grids over the cells around pt lead to.
void openSeed(const std::vector<OpenShape>& shapes, OpenGrid& grid, const tagDVT2D& pt, double room, double widen,
              std::vector<int>& stack, int depth) {
    grid.seedDisc(pt, room, stack);
    if (!stack.empty() || depth == 0) return;
    const int cx = grid.col(pt.x), cy = grid.row(pt.y);
    const int c0 = std::max(cx - 2, 0), c1 = std::min(cx + 2, grid.nx - 1);
    const int r0 = std::max(cy - 2, 0), r1 = std::min(cy + 2, grid.ny - 1);
    const double span = std::max(c1 - c0 + 1, r1 - r0 + 1) * grid.h;
    const double hf = std::max(room / 2, span / kOpenLocal);
    if (hf > grid.h / 4) return;
    OpenGrid local(grid.x0 + c0 * grid.h, grid.y0 + r0 * grid.h, hf, int(std::ceil((c1 - c0 + 1) * grid.h / hf)),
                   int(std::ceil((r1 - r0 + 1) * grid.h / hf)));
    openBlockWithin(shapes, local, widen);
    std::vector<int> fine;
    openSeed(shapes, local, pt, room, widen, fine, depth - 1);
    // Every clear cell of grid that a reached cell of the finer one meets joins the flood.
    local.flood(fine, [&](int x, int y) {
        const double lx = local.x0 + x * hf, ly = local.y0 + y * hf;
        for (int gy = grid.row(ly); gy <= grid.row(ly + hf); ++gy)
            for (int gx = grid.col(lx); gx <= grid.col(lx + hf); ++gx)
                if (grid.at(gx, gy) == 0) {
                    grid.at(gx, gy) = 2;
                    stack.push_back(gy * grid.nx + gx);
                }
        return false;
    });
}

} // namespace

int COkEntAr::coReachesOpen(const tagDVT2D& pt) {
    if (!zlloop::s_bSelLoopAutoPrune) return -1;
    coPrepare();
    if (m_all.vmin.x > m_all.vmax.x || !std::isfinite(pt.x) || !std::isfinite(pt.y)) return -1;
    std::vector<OpenShape> shapes;
    shapes.reserve(size());
    double nearest = 1e300;
    for (size_t i = 0; i < size(); ++i) {
        if (!m_ents[i]) continue;
        shapes.push_back(openShapeOf(m_ents[i], m_regs[i]));
        nearest = std::min(nearest, openDistance(shapes.back(), pt));
    }
    const double w = m_all.dx() + 2 * openClear(), hgt = m_all.dy() + 2 * openClear();
    const double h = std::max(w, hgt) / kOpenCells;
    if (!(h > 0) || !std::isfinite(h)) return -1;
    // The clearance, with room for the rounding of coordinates this large.
    const double mag = std::max({std::fabs(m_all.vmin.x), std::fabs(m_all.vmax.x), std::fabs(m_all.vmin.y),
                                 std::fabs(m_all.vmax.y), std::max(w, hgt)});
    const double widen = openClear() + 1e-12 * mag;
    // Within the clearance of an element nothing can be told; the disc of radius room around pt
    // is clear of every element by the clearance.
    const double room = nearest - widen;
    if (!(room > 0)) return -1;
    // Two clear cells beyond the clearance on every side: the outer ring touches open space.
    OpenGrid grid(m_all.vmin.x - openClear() - 2 * h, m_all.vmin.y - openClear() - 2 * h, h, int(std::ceil(w / h)) + 4,
                  int(std::ceil(hgt / h)) + 4);
    if (!grid.box().kIsInSide(pt, 0.0)) return 1;
    // First a window of the grid's cells around pt with the elements meeting it only: when the
    // flood there keeps off the window's border, the clear cells around pt are enclosed.
    {
        const int cx = grid.col(pt.x), cy = grid.row(pt.y);
        const int c0 = std::max(cx - kOpenWindow, 0), c1 = std::min(cx + kOpenWindow, grid.nx - 1);
        const int r0 = std::max(cy - kOpenWindow, 0), r1 = std::min(cy + kOpenWindow, grid.ny - 1);
        OpenGrid local(grid.x0 + c0 * h, grid.y0 + r0 * h, h, c1 - c0 + 1, r1 - r0 + 1);
        openBlockWithin(shapes, local, widen);
        std::vector<int> stack;
        openSeed(shapes, local, pt, room, widen, stack, 16);
        // No clear cell there to start from: nothing can be told.
        if (stack.empty()) return -1;
        const bool border = local.flood(
            stack, [&](int x, int y) { return x == 0 || y == 0 || x == local.nx - 1 || y == local.ny - 1; });
        if (!border) return 0;
    }
    for (const OpenShape& s : shapes) openPieces(s, h, [&](const CKDReg2D& r) { grid.block(r, widen); });
    std::vector<int> stack;
    openSeed(shapes, grid, pt, room, widen, stack, 16);
    if (stack.empty()) return -1;
    const bool open = grid.flood(stack, [&](int x, int y) { return x == 0 || y == 0 || x == grid.nx - 1 || y == grid.ny - 1; });
    return open ? 1 : 0;
}

// ------------------------------------------------------------------ search steps

int COkEntAr::_coGetCrossAr(const tagDVT2D& pt, CKVt2DMNAr& out) {
    coPrepare();
    for (size_t i = 0; i < size(); ++i) {
        CZlEnt* e = m_ents[i];
        const CKDReg2D& r = m_regs[i];
        if (!e || !(r.vmax.x > pt.x && r.vmin.y < pt.y && pt.y < r.vmax.y)) continue;
        CKVt2DMNAr crs;
        if (e->ckCalCrossVt(pt.y, crs) <= 0) continue;
        std::vector<tagDVT2DMN> ahead;
        for (int k = 0; k < crs.GetSize(); ++k)
            if (crs[k].x > pt.x) ahead.push_back(crs[k]);
        if (ahead.empty()) continue;
        std::stable_sort(ahead.begin(), ahead.end(), [](const tagDVT2DMN& a, const tagDVT2DMN& b) { return a.x < b.x; });
        out.ckSortIncForLoopAutoSt(int(i), int(ahead.size()), ahead.data());
    }
    return out.GetSize() > 0 ? 1 : 0;
}

int COkEntAr::_coSelLoopAuto(const tagDVT2D& pt, const CKVt2DMNAr& crs, CZlPtrkGrp& found, CKDReg2D* reg) {
    // When the point reaches open space no start can succeed.
    if (coReachesOpen(pt) == 1) return 0;
    for (int i = 0; i < crs.GetSize(); ++i) {
        // A start whose linked entities cannot surround the point cannot close around it.
        if (!coMaySurround(pt, crs[i].m)) continue;
        if (_coSelLoopAutoOne(pt, crs[i], found, 0)) {
            found.ckCalReg2D(reg);
            return 1;
        }
        found.ckEmpty();
        if (s_bSelLoopAutoCancel) break;
    }
    return 0;
}

int COkEntAr::_coSelLoopAutoOne(const tagDVT2D& pt, const tagDVT2DMN& crs, CZlPtrkGrp& found, int island) {
    CZlEnt* a = coEntAt(crs.m);
    if (!a) return 0;
    _CKTraceKnot s;
    s.from = -1;
    s.to = crs.m;
    s.fromDir = 0;
    s.dir = crs.n == 1 ? 1 : 0;
    s.startBits = 1;
    s.pt = {crs.x, crs.y};
    s.t = a->ckGetT(&s.pt);
    CKTraceKnotAr cands, visited;
    if (a->coIsCloseGeo()) {
        _CKTraceKnot full = s;
        full.from = s.to;
        full.dist = a->ckGetDeltaT() + s.t;
        full.angle = 0.0;
        cands.coIncSorted(full, 0);
    }
    _coGetTraceKnotAr(s, cands, visited, island);
    if (cands.empty()) return 0;
    return _coSelLoopAutoOneRep(pt, s, cands, found, visited, island) == 1 ? 1 : 0;
}

int COkEntAr::_coSelLoopAutoOneRep(const tagDVT2D& pt, const _CKTraceKnot& start, CKTraceKnotAr& cands,
                                   CZlPtrkGrp& found, CKTraceKnotAr& visited, int island) {
    if (s_bSelLoopAutoCancel) return 0;
    const int c = found.ckGetCn();
    int result = 0;
    for (size_t i = 0; i < cands.size(); ++i) {
        if (loopPollCancel()) return 0;
        const _CKTraceKnot q = cands[i];
        if (visited.coFindKnot(q) >= 0) continue;
        if (const int w = _coSelLoopWholeTurn(pt, q, found, island)) {
            if (w == 1) return 1;
            continue;
        }
        const int fin = _coSelLoopIncTraceKnotChkFin(pt, start, q, found, island);
        if (fin == 1) return 1;
        if (fin == -2) break;
        if (fin == -1) {
            result = -1;
            break;
        }
        CKTraceKnotAr next;
        if (_coGetTraceKnotAr(q, next, visited, island) == 0) continue;
        found.coIncTraceKnotH(q.dir, q.startBits, &q.pt, (*this)[size_t(q.to)]);
        const int r = _coSelLoopAutoOneRep(pt, start, next, found, visited, island);
        if (r == 1) return 1;
        found.ckSetCn(c);
        if (s_bSelLoopAutoCancel) return 0;
        if (r == -1) break;
    }
    visited.insert(visited.end(), cands.begin(), cands.end());
    found.ckSetCn(c);
    return result;
}

int COkEntAr::_coGetTraceKnotAr(const _CKTraceKnot& k, CKTraceKnotAr& cands, const CKTraceKnotAr& visited,
                                int island) {
    coPrepare();
    CZlEnt* a = coEntAt(k.to);
    if (!a) return int(cands.size());
    const tagDVT2D* term = a->ckGetTermVt();
    tagDVT2D ends[2] = {{0.0, 0.0}, {0.0, 0.0}};
    CKDReg2D travelled = m_regs[size_t(k.to)];
    if (term) {
        ends[0] = k.dir ? term[1] : term[0];
        ends[1] = k.dir ? term[0] : term[1];
        const tagDVT2D pair[2] = {term[0], term[1]};
        if (!_kCheckEqual1Px2P(&k.pt, pair, s_loopTolr)) {
            _CZlSegk seg;
            seg.Set(k.dir, _CZlSegk::E_CUT, &k.pt, 0, nullptr);
            seg.m_ent = (*this)[size_t(k.to)];
            travelled.kPreReg();
            a->ckGetSegReg2D(seg, &travelled);
        }
    }
    travelled.kExpand(s_loopTolr);
    std::vector<int> near;
    coNearOf(travelled, near);
    for (int i : near) {
        if (i == k.to || !m_ents[size_t(i)]) continue;
        _coGetCrossKnots(cands, visited, k, term ? ends : nullptr, a, i, m_ents[size_t(i)], island);
    }
    return int(cands.size());
}

void COkEntAr::_coGetCrossKnots(CKTraceKnotAr& cands, const CKTraceKnotAr& visited, const _CKTraceKnot& k,
                                const tagDVT2D* ends, CZlEnt* a, int posB, CZlEnt* b, int island) {
    // The crossings of one kind: 0 exact, 1 A's destination end on B, 2 B's ends on A.
    auto crossingsOf = [&](int kind, std::vector<tagDVT2D>& out) {
        out.clear();
        if (kind == 0) {
            out = coCrossOf(k.to, posB);
            if (out.size() == 2 && kDistance2Dp2(&out[0], &out[1]) < 1e-12) out.pop_back();
        } else if (kind == 1) {
            int part = 0;
            double d = 0.0;
            if (ends && b->ckSelect(&ends[1], &part, &d)) out.push_back(ends[1]);
        } else if (const tagDVT2D* bt = b->ckGetTermVt()) {
            const tagDVT2D pair[2] = {bt[0], bt[1]};
            for (const tagDVT2D& p : pair) {
                int part = 0;
                double d = 0.0;
                if (a->ckSelect(&p, &part, &d)) out.push_back(p);
            }
        }
    };
    const bool wraps = ends && loopWrapsParam(a);
    const double toEnd = wraps ? a->ckGetDT(k.dir, k.t, &ends[1]) : 0.0;
    std::vector<tagDVT2D> pts;
    std::vector<tagDVT2D> kept; // sized from the crossings, however many a pair has
    std::vector<double> dists;
    bool wholeTurn = false;
    for (int kind = 0; kind < 3 && kept.empty(); ++kind) {
        crossingsOf(kind, pts);
        for (const tagDVT2D& p : pts) {
            if (loopSamePt(p, k.pt, s_loopTolr)) {
                wholeTurn = wholeTurn || (!ends && k.from >= 0);
                continue;
            }
            const double d = a->ckGetDT(k.dir, k.t, &p);
            if (!(d > 0)) continue;
            if (wraps && kDistance2Dp2(&p, &ends[1]) >= loopSame2() && d > toEnd - s_loopTolr) continue;
            kept.push_back(p);
            dists.push_back(d);
        }
    }
    if (wholeTurn) {
        // On a closed entity the junction it was entered at lies a whole turn ahead: going on
        // past every other junction is the way round the entity alone.
        kept.push_back(k.pt);
        dists.push_back(a->ckGetDeltaT());
    }
    const tagDVT2D* bt = b->ckGetTermVt();
    tagDVT2D prev{0.0, 0.0};
    bool prevContact = false;
    for (size_t i = 0; i < kept.size(); ++i) {
        const tagDVT2D p = kept[i];
        if (prevContact && kDistance2Dp2(&p, &prev) < 1e-12) continue;
        const tagDVT2D ta = loopTangentAt(a, p, k.dir != 0);
        const tagDVT2D tb = loopTangentAt(b, p, false);
        const bool lines = a->ckType() == 1 && b->ckType() == 1;
        const bool contact = !lines && 1.0 - std::fabs(ta.x * tb.x + ta.y * tb.y) < 1e-6;
        prev = p;
        prevContact = contact;
        _CKTraceKnot n;
        n.from = k.to;
        n.to = posB;
        n.fromDir = k.dir;
        n.pt = p;
        n.t = b->ckGetT(&p);
        n.dist = dists[i];
        auto add = [&](uint8_t dir, uint8_t bits) {
            n.dir = dir;
            n.startBits = bits;
            if (visited.coFindKnot(n) >= 0) return;
            const tagDVT2D tt = dir ? tagDVT2D{-tb.x, -tb.y} : tb;
            n.angle = _kGetJoinTangentDir(contact ? 1 : 0, &p, dir, k.dir, s_loopTolr, &ta, a, b, &tt);
            cands.coIncSorted(n, island);
        };
        if (bt && loopSamePt(p, bt[0], s_loopTolr)) {
            add(0, 0);
        } else if (bt && loopSamePt(p, bt[1], s_loopTolr)) {
            add(1, 0);
        } else {
            add(0, 1);
            add(1, 1);
        }
    }
}

int COkEntAr::_coSelLoopWholeTurn(const tagDVT2D& pt, const _CKTraceKnot& q, CZlPtrkGrp& found, int island) {
    if (q.from < 0 || found.ckGetCn() < 1) return 0;
    CZlEnt* a = coEntAt(q.from);
    const CZlPtrk& last = found.ckGetAt(found.ckGetCn() - 1);
    if (!a || a->ckGetTermVt() || kDistance2Dp2(&q.pt, &last.m_vt0) >= loopSame2()) return 0;
    // Only the path's first track may go a whole turn: the entity alone is the loop then.
    if (found.ckGetCn() > 1) return -1;
    const bool inside = _kIsInsideClosedEnt(a, &pt) != 0;
    if (island ? inside : !inside) return -1;
    found.ckSetCn(0);
    found.coIncTraceKnotC((*this)[size_t(q.from)]);
    return 1;
}

int COkEntAr::_coSelLoopIncTraceKnotChkFin(const tagDVT2D& pt, const _CKTraceKnot& start, const _CKTraceKnot& q,
                                           CZlPtrkGrp& found, int island) {
    if (found.ckGetCn() > 0) {
        const int r = found._coPreChkSelLoopAutoClose(q.pt);
        if (r == -1) return -1;
        if (q.from < 0 || !found.coIncTraceKnotT((*this)[size_t(q.from)], &q.pt)) return -2;
        if (r != 1) return 0;
        const int in = found._ckPostChkSelLoopAutoInside(pt);
        return island ? -in : in;
    }
    if (q.to != start.to || kDistance2Dp2(&q.pt, &start.pt) >= loopSame2()) return 0;
    const bool inside = _kIsInsideClosedEnt(coEntAt(start.to), &pt) != 0;
    if (island ? inside : !inside) return -1;
    found.coIncTraceKnotC((*this)[size_t(start.to)]);
    return 1;
}

namespace {

// 1 when the middle of every track of g lies inside the outline (one chain of n pieces).
bool loopTracksInside(CZlPtrkGrp& g, const CZlSubGrp& outline, int32_t n) {
    for (int i = 0; i < g.ckGetCn(); ++i) {
        tagDVT2D mid{0.0, 0.0};
        if (!g.ckGetAt(i).ckGetSegMiddleVt(&mid)) return false;
        if (!outline._ckIsInSide(mid, 1, &n, 0.0)) return false;
    }
    return true;
}

} // namespace

int COkEntAr::_coSelLoopInLoop(const tagDVT2D& pt, CZlPtrkGrp& found, const CKDReg2D& reg) {
    COkEntAr cands;
    if (coGetEntArForInLoop(cands, reg, found) == 0) return 0;
    CZlSubGrp outer;
    if (!found.ckGetCZlSubGrp(&outer)) return 0;
    const int32_t outerCn = int32_t(found.ckGetCn());
    s_bSelLoopAutoCancel = false;
    CZlPtrkGrp islands(found.thisBase());
    CZlSubGrp islandCurve;
    COkEntAr used;
    for (int i = 0; i < int(cands.size()); ++i) {
        if (loopPollCancel()) return 0;
        const _CkENT& ref = cands[size_t(i)];
        if (used.coFindOf(ref) >= 0 || islands.isEntOf(ref)) continue;
        CZlEnt* e = cands.coEntAt(i);
        if (!e) continue;
        CKDReg2D r;
        if (!loopEntReg(e, ref.grp, r) || !(r.vmax.y > r.vmin.y)) continue;
        CKVt2DMNAr crs;
        e->ckCalCrossVt((r.vmin.y + r.vmax.y) / 2, crs);
        int first = -1;
        for (int k = 0; k < crs.GetSize() && first < 0; ++k)
            if (crs[k].n == 1 || crs[k].n == -1) first = k;
        if (first < 0) continue;
        tagDVT2DMN c = crs[first];
        const tagDVT2D p{c.x, c.y};
        if (!outer._ckIsInSide(p, 1, &outerCn, 0.0)) continue;
        if (islands.ckGetLoopCn() > 0) {
            std::vector<int32_t> counts(islands.m_loopCn.begin(), islands.m_loopCn.end());
            if (islandCurve.ckGetCn() > 0 && islandCurve._ckIsInSide(p, int(counts.size()), counts.data(), 0.0)) continue;
        }
        c.m = i;
        CZlPtrkGrp one(found.thisBase());
        if (!cands._coSelLoopAutoOne(pt, c, one, 1)) continue;
        if (!loopTracksInside(one, outer, outerCn)) continue;
        islands.coIncInLoopOneWithRemove(one, islandCurve, used);
    }
    if (islands.ckGetLoopCn() == 0) return 0;
    found.coIncLoops(islands, 0);
    return islands.ckGetLoopCn();
}

// ------------------------------------------------------------------ gathering and entry points

int CZlEntGrp::_ckGet_kEntAr_ForSelLoop(COkEntAr& out, int optA, int optB) {
    const int n = ckGetEntCn();
    if (n <= 0) return int(out.size());
    CKIntAr valid;
    ckValidForSelClip(theEntAr().data(), n, nullptr, valid, 1, optA, optB);
    for (int i = 0; i < valid.ckGetCn(); ++i) {
        const int idx = valid.ckGetAt(i);
        CZlEnt* e = ckGetEntAt(idx);
        if (e && isSelLoopType(e->ckType())) out.push_back(_CkENT(this, idx));
    }
    return int(out.size());
}

int CZlEntGrp::_coGet_kEntAr_ForSelLoop(COkEntAr& out, int optA, int optB, int groupOption) {
    if (ckGetEntCn() <= 0) return 0;
    CZlBase* base = thisDbBase();
    std::vector<CZlEntGrp*> others;
    if (base) {
        zlsnap::SelFilterOff selOff(base->thisFilter());
        base->coGetAllOtherGrp(this, others, groupOption);
    }
    LoopFilterMode2 mode(base);
    _ckGet_kEntAr_ForSelLoop(out, optA, optB);
    for (CZlEntGrp* g : others)
        if (g && g != this) g->_ckGet_kEntAr_ForSelLoop(out, optA, optB);
    return int(out.size());
}

namespace {

// The search's tolerance: the ordinary 0.001 unless the entity of the nearest crossing ahead
// of the point is smaller than a unit, then a thousandth of its size (no less than coordinates
// this large resolve).
double loopTolrFor(COkEntAr& ents, const CKVt2DMNAr& crs) {
    int nearest = -1;
    for (int i = 0; i < crs.GetSize(); ++i)
        if (nearest < 0 || crs[i].x < crs[nearest].x) nearest = i;
    CZlEnt* e = nearest >= 0 ? ents.coEntAt(crs[nearest].m) : nullptr;
    CKDReg2D r;
    r.kPreReg();
    if (!e || !e->ckGetReg2D(&r) || !r.kIsValid()) return 0.001;
    const double size = std::max(r.dx(), r.dy());
    if (!(size > 0.0)) return 0.001;
    const double far = std::max({std::fabs(r.vmin.x), std::fabs(r.vmin.y), std::fabs(r.vmax.x), std::fabs(r.vmax.y)});
    return std::max(std::min(0.001, size * 1e-3), far * 1e-12);
}

// Sets the search's tolerance for its lifetime.
class LoopTolrScope {
public:
    explicit LoopTolrScope(double tol) : m_saved(s_loopTolr) { s_loopTolr = tol; }
    ~LoopTolrScope() { s_loopTolr = m_saved; }
    LoopTolrScope(const LoopTolrScope&) = delete;
    LoopTolrScope& operator=(const LoopTolrScope&) = delete;

private:
    double m_saved;
};

// Runs the search over ents from pt into found; 1 with its extent in reg. tol receives the
// tolerance it used.
int runLoopSearch(CZlBase* base, COkEntAr& ents, const tagDVT2D& pt, CZlPtrkGrp& found, CKDReg2D* reg,
                  double* tol = nullptr) {
    CKVt2DMNAr crs;
    if (!ents._coGetCrossAr(pt, crs)) return 0;
    LoopTolrScope scope(loopTolrFor(ents, crs));
    if (tol) *tol = s_loopTolr;
    if (!ents.coMaySurround(pt)) return 0;
    s_bSelLoopAutoCancel = false;
    _CTraceScope trace(base, s_loopTolr);
    return ents._coSelLoopAuto(pt, crs, found, reg);
}

// Adds or removes the found loop in loops (the plain result step of the search).
int applyFoundLoop(CZlPtrkGrp& loops, CZlPtrkGrp& found, const CKDReg2D& reg, CKDReg2D* region, int removeMode,
               int toggle) {
    const int k = loops.ckMatchLoop(found);
    if (k < 0) {
        if (removeMode && !toggle) return 0;
        found.m_reg = reg;
        if (region) *region = reg;
        loops.ckIncLoop(found, 1);
        return 1;
    }
    if (!removeMode && !toggle) return 0;
    loops.ckRemoveLoop(k, 1, region);
    return 1;
}

// Gathers the entities of g and of the drawing's other groups and searches from pt.
int searchAllGroups(CZlEntGrp& g, const tagDVT2D& pt, int optA, int optB, int groupOption, COkEntAr& ents,
                    CZlPtrkGrp& found, CKDReg2D& reg, double* tol = nullptr) {
    reg.kPreReg();
    if (g._coGet_kEntAr_ForSelLoop(ents, optA, optB, groupOption) == 0) return 0;
    return runLoopSearch(g.thisDbBase(), ents, pt, found, &reg, tol);
}

} // namespace

int CZlEntGrp::ckSelLoopAuto(int removeMode, const tagDVT2D* pt, CZlPtrkGrp* loops, CKDReg2D* region, int,
                             int toggle, int optA, int optB) {
    if (!pt || !loops || !region) return 0;
    CZlBase* base = thisDbBase();
    LoopFilterMode2 mode(base);
    plat::InputPeekScope peek;
    COkEntAr ents;
    const int n = ckGetEntCn();
    if (n <= 0) return 0;
    CKIntAr valid;
    ckValidForSelClip(theEntAr().data(), n, nullptr, valid, 1, optA, optB);
    for (int i = 0; i < valid.ckGetCn(); ++i) ents.push_back(_CkENT(this, valid.ckGetAt(i)));
    CZlPtrkGrp found(base);
    CKDReg2D reg;
    reg.kPreReg();
    if (!runLoopSearch(base, ents, *pt, found, &reg)) return 0;
    return applyFoundLoop(*loops, found, reg, region, removeMode, toggle);
}

int CZlEntGrp::coSelLoopAuto(int removeMode, const tagDVT2D* pt, CZlPtrkGrp* loops, CKDReg2D* region, int,
                             int toggle, int optA, int optB, int groupOption) {
    if (!pt || !loops || !region) return 0;
    CZlBase* base = thisDbBase();
    plat::InputPeekScope peek;
    COkEntAr ents;
    CZlPtrkGrp found(base);
    CKDReg2D reg;
    if (!searchAllGroups(*this, *pt, optA, optB, groupOption, ents, found, reg)) return 0;
    return applyFoundLoop(*loops, found, reg, region, removeMode, toggle);
}

int CZlEntGrp::coSelLoopAutoEx(int removeMode, const tagDVT2D* pt, CZlPtrkGrp* loops, CKDReg2D* region, int,
                               int toggle, int optA, int optB, int groupOption) {
    if (!pt || !loops || !region) return 0;
    CZlBase* base = thisDbBase();
    plat::InputPeekScope peek;
    COkEntAr ents;
    CZlPtrkGrp found(base);
    CKDReg2D reg;
    double tol = s_loopTolr;
    if (!searchAllGroups(*this, *pt, optA, optB, groupOption, ents, found, reg, &tol)) return 0;
    found.m_loopCn.assign(1, UINT(found.ckGetCn()));
    {
        LoopTolrScope scope(tol);
        _CTraceScope trace(base, s_loopTolr);
        ents._coSelLoopInLoop(*pt, found, reg);
    }
    std::vector<int> matches;
    if (loops->coMatchLoops(found, matches)) {
        if (!removeMode && !toggle) return 0;
        loops->coRemoveLoops(matches, 1, region);
        return 1;
    }
    if (removeMode && !toggle) return 0;
    found.m_reg = reg;
    *region = reg;
    loops->coIncLoops(found, 1);
    return 1;
}
