#include "db/select/ent_box_index.h"

#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/core/earc.h"
#include "db/core/ent_grp.h"
#include "db/core/geo_stamp.h"
#include "db/core/line.h"
#include "db/core/num_util.h"
#include "db/core/oval.h"
#include "db/core/point.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <typeinfo>
#include <unordered_map>
#include <utility>

namespace zlsel {

bool EntBoxIndex::s_off = false;

namespace {

// The indexes by group. A group that goes drops its own; one made at the same address finds
// none, or one that its checks against the group's members bring up to date. Never
// destroyed: groups of static drawings go after the statics of this file.
struct Indexes {
    std::mutex lock;
    std::unordered_map<const CZlEntGrp*, std::unique_ptr<EntBoxIndex>> map;
};
Indexes& indexes() {
    static Indexes* all = new Indexes;
    return *all;
}

} // namespace

EntBoxIndex& EntBoxIndex::of(CZlEntGrp& grp) {
    Indexes& all = indexes();
    const std::lock_guard<std::mutex> lock(all.lock);
    std::unique_ptr<EntBoxIndex>& p = all.map[&grp];
    if (!p) p = std::make_unique<EntBoxIndex>();
    return *p;
}

void EntBoxIndex::forget(const CZlEntGrp* grp) {
    Indexes& all = indexes();
    std::unique_ptr<EntBoxIndex> gone;
    const std::lock_guard<std::mutex> lock(all.lock);
    const auto it = all.map.find(grp);
    if (it == all.map.end()) return;
    gone = std::move(it->second);
    all.map.erase(it);
}

int EntBoxIndex::s_minCount = 512;
long EntBoxIndex::s_served = 0;

namespace {

constexpr int kFan = 16;

// Region-centre mode on for the lifetime.
struct RegCentOn {
    int saved;
    RegCentOn() : saved(_oSetRegCent(1)) {}
    ~RegCentOn() { _oSetRegCent(saved); }
    RegCentOn(const RegCentOn&) = delete;
    RegCentOn& operator=(const RegCentOn&) = delete;
};

// Distance along the Hilbert curve of the cell (x, y) of a 65536 x 65536 grid.
uint64_t hilbert(uint32_t x, uint32_t y) {
    constexpr uint32_t n = 1u << 16;
    uint64_t d = 0;
    for (uint32_t s = n / 2; s > 0; s /= 2) {
        const uint32_t rx = (x & s) ? 1 : 0, ry = (y & s) ? 1 : 0;
        d += uint64_t(s) * s * ((3 * rx) ^ ry);
        if (ry == 0) {
            if (rx == 1) {
                x = n - 1 - x;
                y = n - 1 - y;
            }
            std::swap(x, y);
        }
    }
    return d;
}

} // namespace

uint8_t EntBoxIndex::measure(CZlEnt* e, CZlEntGrp& grp, Box& b) const {
    if (!e) return kAlways;
    const std::type_info& t = typeid(*e);
    if (t == typeid(CZlPoint)) {
        const tagDVT2D v = static_cast<CZlPoint*>(e)->vt;
        b = {v.x, v.y, v.x, v.y};
        return std::isfinite(v.x) && std::isfinite(v.y) ? kAside : kAlways;
    }
    if (t != typeid(CZlLine) && t != typeid(CZlCirc) && t != typeid(CZlArc) && t != typeid(CZlOval) &&
        t != typeid(CZlEarc))
        return kAlways;
    CKDReg2D r;
    r.kPreReg();
    if (!e->coGetReg2D(&r, &grp)) return kAlways;
    b = {r.vmin.x, r.vmin.y, r.vmax.x, r.vmax.y};
    if (!(std::isfinite(b.x0) && std::isfinite(b.y0) && std::isfinite(b.x1) && std::isfinite(b.y1)))
        return kAlways;
    if (!(b.x0 <= b.x1 && b.y0 <= b.y1)) return kAlways;
    return kAside;
}

void EntBoxIndex::setSlot(int i, CZlEnt* e, CZlEntGrp& grp) {
    m_ents[size_t(i)] = e;
    m_unsorted.push_back(i);
    Box b{};
    const uint8_t kind = measure(e, grp, b);
    uint8_t& k = m_kind[size_t(i)];
    if (k == kTree) leaveTree(size_t(i));
    if (kind == kAlways) {
        k = kAlways;
        m_curveKind[size_t(i)] = kNoCurve;
        return;
    }
    m_box[size_t(i)] = b;
    takeCurve(size_t(i), e);
    if (k != kAside) {
        k = kAside;
        m_aside.push_back(i);
    }
}

void EntBoxIndex::takeCurve(size_t i, CZlEnt* e) {
    uint8_t kind = kNoCurve;
    Curve c{};
    const std::type_info& t = typeid(*e);
    if (t == typeid(CZlLine)) {
        const auto* l = static_cast<const CZlLine*>(e);
        c = {l->vt[0], l->vt[1]};
        kind = kSegment;
    } else if (t == typeid(CZlCirc)) {
        const auto* k = static_cast<const CZlCirc*>(e);
        c = {k->vc, {k->r, k->r}};
        kind = kRing;
    } else if (t == typeid(CZlArc)) {
        // An arc is hit near its circle or near an end: the ends' distances from the centre
        // widen the ring.
        const auto* k = static_cast<const CZlArc*>(e);
        const tagDVT2D o = k->vt[0];
        const double r1 = std::hypot(k->vt[1].x - o.x, k->vt[1].y - o.y);
        const double r2 = std::hypot(k->vt[2].x - o.x, k->vt[2].y - o.y);
        c = {o, {std::min({k->r, r1, r2}), std::max({k->r, r1, r2})}};
        kind = kRing;
    } else if (t == typeid(CZlPoint)) {
        c = {static_cast<const CZlPoint*>(e)->vt, {0.0, 0.0}};
        kind = kRing;
    }
    if (!(std::isfinite(c.a.x) && std::isfinite(c.a.y) && std::isfinite(c.b.x) && std::isfinite(c.b.y)))
        kind = kNoCurve;
    m_curve[i] = c;
    m_curveKind[i] = kind;
    if (i < m_leafOf.size() && m_leafOf[i] >= 0) {
        m_leafCurve[size_t(m_leafOf[i])] = c;
        m_leafCurveKind[size_t(m_leafOf[i])] = kind;
    }
}

double EntBoxIndex::curveLow(const Curve& c, uint8_t kind, const tagDVT2D& p, bool centre) {
    if (kind == kNoCurve) return -1.0;
    return lessRounding(c, p, curveDistance(c.a, c.b, kind == kRing, p, centre));
}

double EntBoxIndex::lessRounding(const Curve& c, const tagDVT2D& p, double d) {
    return lessRoom(d, roundingRoom(c, p));
}

inline void EntBoxIndex::fetchAhead(const CZlEntGrp& grp, size_t k) const {
    // The caller reads the member's slot in the group's array, then the member: both lie
    // anywhere in memory, their fetches overlap with the rest of the walk.
    __builtin_prefetch(grp.ckGetEntData() + m_order[k]);
    const char* e = reinterpret_cast<const char*>(m_leafEnt[k]);
    __builtin_prefetch(e);
    __builtin_prefetch(e + 64);
}

inline bool EntBoxIndex::reaches(const Curve& c, uint8_t kind, const tagDVT2D& p, double t, bool low) {
    if (kind == kNoCurve) {
        m_keptLow = {-1.0, -1.0};
        return true;
    }
    const CurveDistances d = curveDistances(c.a, c.b, kind == kRing, p);
    // Within t before the rounding room is taken off, so within it after (t is not negative).
    const bool within = d.centre * (1.0 - 1e-9) <= t;
    if (within && !low) return true;
    const double room = roundingRoom(c, p);
    const double centre = lessRoom(d.centre, room);
    if (!within && centre > t) return false;
    // A point is hit by its mark: its position bounds only its own (its curve's is not told).
    if (low) m_keptLow = {kind == kRing && c.b.y == 0.0 ? -1.0 : lessRoom(d.curve, room), centre};
    return true;
}

bool EntBoxIndex::queryPick(CZlEntGrp& grp, const tagDVT2D& p, double t, double slack, std::vector<int>& out,
                            std::vector<double>* low) {
    if (low) low->clear();
    // The curves of the tree's entries are read in its order, beside their boxes; each kept
    // one's bound is kept beside it. A caller that takes the bounds reads a candidate's member
    // only when its bound may beat the nearest hit so far, so the members are fetched ahead
    // only for one that does not.
    const bool reach = t >= 0.0 && std::isfinite(t);
    const auto keep = [&](const Curve& c, uint8_t kind) {
        if (!reach && !low) return true;
        const double d = curveLow(c, kind, p);
        if (reach && d > t) return false;
        m_keptLow = {d, -1.0};
        return true;
    };
    const auto keepLeaf = [&](size_t k) {
        if (!keep(m_leafCurve[k], m_leafCurveKind[k])) return false;
        if (!low) fetchAhead(grp, k);
        return true;
    };
    const auto keepAt = [&](size_t i) { return keep(m_curve[i], m_curveKind[i]); };
    if (!walk(grp, CKDReg2D(p.x, p.y, p.x, p.y), slack, out, 0.25, nullptr, nullptr, low ? &m_pickLow : nullptr,
              keepLeaf, keepAt))
        return false;
    if (low) {
        low->reserve(m_pickLow.size());
        for (const NearLow& l : m_pickLow) low->push_back(l.curve);
    }
    return true;
}

bool EntBoxIndex::queryNear(CZlEntGrp& grp, const CKDReg2D& box, const tagDVT2D& p, double t,
                            std::vector<int>& out, std::vector<CKDReg2D>* extents, std::vector<NearLow>* low) {
    if (!(t >= 0.0 && std::isfinite(t))) {
        if (!query(grp, box, 0.0, out, 0.25, nullptr, extents)) return false;
        if (low) low->assign(out.size(), NearLow{-1.0, -1.0});
        return true;
    }
    const bool lows = low != nullptr;
    const auto keepLeaf = [&](size_t k) {
        if (!reaches(m_leafCurve[k], m_leafCurveKind[k], p, t, lows)) return false;
        fetchAhead(grp, k);
        return true;
    };
    const auto keepAt = [&](size_t i) { return reaches(m_curve[i], m_curveKind[i], p, t, lows); };
    return walk(grp, box, 0.0, out, 0.25, nullptr, extents, low, keepLeaf, keepAt);
}

namespace {
// A member as the geometry journal names it.
const void* touchedAs(const CZlEnt* e) { return e ? static_cast<const void*>(static_cast<const CKObjZil*>(e)) : nullptr; }
} // namespace

void EntBoxIndex::sortMembers() {
    m_byObj.clear();
    m_byObj.reserve(m_ents.size());
    for (size_t i = 0; i < m_ents.size(); ++i)
        if (m_ents[i]) m_byObj.emplace_back(touchedAs(m_ents[i]), int32_t(i));
    std::sort(m_byObj.begin(), m_byObj.end());
    m_unsorted.clear();
}

void EntBoxIndex::positionsOf(const void* obj, std::vector<int32_t>& out) const {
    auto it = std::lower_bound(m_byObj.begin(), m_byObj.end(), std::make_pair(obj, int32_t(-1)));
    for (; it != m_byObj.end() && it->first == obj; ++it)
        if (touchedAs(m_ents[size_t(it->second)]) == obj) out.push_back(it->second);
    for (int32_t i : m_unsorted)
        if (touchedAs(m_ents[size_t(i)]) == obj) out.push_back(i);
}

bool EntBoxIndex::remeasure(size_t i, CZlEntGrp& grp) {
    uint8_t& k = m_kind[i];
    if (k == kAlways) return false;
    Box b{};
    if (measure(m_ents[i], grp, b) == kAlways) {
        if (k == kTree) leaveTree(i);
        k = kAlways;
        m_curveKind[i] = kNoCurve;
        return true;
    }
    // A curve may change within the same box (a line's ends swapped across it).
    takeCurve(i, m_ents[i]);
    Box& cur = m_box[i];
    if (b.x0 == cur.x0 && b.y0 == cur.y0 && b.x1 == cur.x1 && b.y1 == cur.y1) return false;
    cur = b;
    if (k == kTree) {
        leaveTree(i);
        k = kAside;
        m_aside.push_back(int32_t(i));
    }
    return false;
}

void EntBoxIndex::leaveTree(size_t i) {
    if (i < m_leafOf.size() && m_leafOf[i] >= 0) m_leafLive[size_t(m_leafOf[i])] = 0;
}

void EntBoxIndex::rebuild(CZlEntGrp& grp) {
    const int n = grp.ckGetEntCn();
    CZlEnt* const* ents = std::as_const(grp).ckGetEntData();
    // Room for members added later, so that adding one does not move every box.
    const size_t room = size_t(n) + size_t(n) / 8 + 64;
    m_ents.reserve(room);
    m_kind.reserve(room);
    m_box.reserve(room);
    m_curve.reserve(room);
    m_curveKind.reserve(room);
    m_ents.assign(ents, ents + n);
    m_kind.assign(size_t(n), kAlways);
    m_box.assign(size_t(n), Box{0, 0, 0, 0});
    m_curve.assign(size_t(n), Curve{});
    m_curveKind.assign(size_t(n), kNoCurve);
    m_leafOf.assign(size_t(n), -1);
    m_aside.clear();
    m_order.clear();
    m_leafBox.clear();
    m_leafCurve.clear();
    m_leafCurveKind.clear();
    m_leafEnt.clear();
    m_nodes.clear();
    m_levelStart.clear();
    double ex0 = HUGE_VAL, ey0 = HUGE_VAL, ex1 = -HUGE_VAL, ey1 = -HUGE_VAL;
    {
        RegCentOn on;
        for (int i = 0; i < n; ++i) {
            Box b{};
            if (measure(ents[i], grp, b) == kAlways) continue;
            m_kind[size_t(i)] = kTree;
            m_box[size_t(i)] = b;
            takeCurve(size_t(i), ents[i]);
            const double cx = 0.5 * b.x0 + 0.5 * b.x1, cy = 0.5 * b.y0 + 0.5 * b.y1;
            ex0 = std::min(ex0, cx);
            ey0 = std::min(ey0, cy);
            ex1 = std::max(ex1, cx);
            ey1 = std::max(ey1, cy);
        }
    }
    m_always.clear();
    for (int i = 0; i < n; ++i)
        if (m_kind[size_t(i)] == kAlways) m_always.push_back(i);

    // Leaf entries in the order of their centres along a Hilbert curve.
    std::vector<std::pair<uint64_t, int32_t>> keys;
    keys.reserve(size_t(n) - m_always.size());
    const double sx = ex1 > ex0 ? 65535.0 / (ex1 - ex0) : 0.0, sy = ey1 > ey0 ? 65535.0 / (ey1 - ey0) : 0.0;
    for (int i = 0; i < n; ++i) {
        if (m_kind[size_t(i)] != kTree) continue;
        const Box& b = m_box[size_t(i)];
        const double cx = 0.5 * b.x0 + 0.5 * b.x1, cy = 0.5 * b.y0 + 0.5 * b.y1;
        const auto q = [](double v) { return uint32_t(std::clamp(v, 0.0, 65535.0)); };
        keys.emplace_back(hilbert(q((cx - ex0) * sx), q((cy - ey0) * sy)), i);
    }
    std::sort(keys.begin(), keys.end());
    m_order.reserve(keys.size());
    m_leafBox.reserve(keys.size());
    m_leafCurve.reserve(keys.size());
    m_leafCurveKind.reserve(keys.size());
    m_leafEnt.reserve(keys.size());
    for (const auto& [key, i] : keys) {
        m_leafOf[size_t(i)] = int32_t(m_order.size());
        m_order.push_back(i);
        m_leafBox.push_back(m_box[size_t(i)]);
        m_leafCurve.push_back(m_curve[size_t(i)]);
        m_leafCurveKind.push_back(m_curveKind[size_t(i)]);
        m_leafEnt.push_back(ents[i]);
    }
    m_leafLive.assign(m_order.size(), 1);

    // Levels bottom up: each node covers up to kFan entries of the level below.
    const auto unite = [](Box& a, const Box& b) {
        a.x0 = std::min(a.x0, b.x0);
        a.y0 = std::min(a.y0, b.y0);
        a.x1 = std::max(a.x1, b.x1);
        a.y1 = std::max(a.y1, b.y1);
    };
    int below = int(m_order.size());
    int belowStart = -1; // -1: the leaf entries
    while (below > 0) {
        const int start = int(m_nodes.size());
        m_levelStart.push_back(start);
        for (int f = 0; f < below; f += kFan) {
            Node node{};
            node.first = f;
            node.count = std::min(kFan, below - f);
            node.box = belowStart < 0 ? m_leafBox[size_t(f)] : m_nodes[size_t(belowStart + f)].box;
            for (int c = 1; c < node.count; ++c)
                unite(node.box,
                      belowStart < 0 ? m_leafBox[size_t(f + c)] : m_nodes[size_t(belowStart + f + c)].box);
            node.solid = belowStart < 0;
            for (int c = 0; c < node.count && node.solid; ++c) {
                const Box& b = m_leafBox[size_t(f + c)];
                node.solid = b.x0 < b.x1 || b.y0 < b.y1;
            }
            m_nodes.push_back(node);
        }
        const int made = int(m_nodes.size()) - start;
        belowStart = start;
        if (made == 1) break;
        below = made;
    }
    m_points = std::any_of(m_ents.begin(), m_ents.end(),
                           [](CZlEnt* e) { return e && typeid(*e) == typeid(CZlPoint); });
    sortMembers();
    m_built = true;
    m_fewIndexed = m_always.size() > size_t(n) / 4;
    m_stamp = zlgeo::geoStamp();
    m_seen = {ents, grp.ckGetEntArChanges()};
}

void EntBoxIndex::drop(CZlEntGrp& grp) {
    m_built = false;
    m_wait = {zlgeo::geoStamp(), grp.ckGetEntCn(), std::as_const(grp).ckGetEntData()};
}

void EntBoxIndex::sync(CZlEntGrp& grp) {
    const int n = grp.ckGetEntCn();
    if (n < s_minCount || n <= 0) {
        if (m_built) *this = EntBoxIndex();
        return;
    }
    CZlEnt* const* ents = std::as_const(grp).ckGetEntData();
    const uint64_t changes = grp.ckGetEntArChanges();
    if (!m_built) {
        // Built once the group stands still from one query to the next: a caller that edits
        // between its queries keeps walking the group.
        if (m_wait.stamp == zlgeo::geoStamp() && m_wait.count == n && m_wait.ents == ents) rebuild(grp);
        else drop(grp);
        return;
    }
    if (size_t(n) < m_ents.size()) {
        drop(grp);
        return;
    }
    const size_t old = m_ents.size();
    const unsigned long long stamp = zlgeo::geoStamp();
    // The array unwritten since the last look is the same; else its members are compared.
    const bool same = size_t(n) == old && ((changes == m_seen.changes && ents == m_seen.ents) ||
                                           std::memcmp(ents, m_ents.data(), old * sizeof(CZlEnt*)) == 0);
    m_seen = {ents, changes};
    if (same && stamp == m_stamp) return;
    bool alwaysMoved = false;
    {
        RegCentOn on;
        if (!same) {
            // Members replaced in place or added at the end are measured and kept aside.
            size_t changed = size_t(n) - old;
            for (size_t i = 0; i < old && changed <= size_t(n) / 8; ++i)
                changed += ents[i] != m_ents[i];
            if (changed > size_t(n) / 8) {
                drop(grp);
                return;
            }
            m_ents.resize(size_t(n), nullptr);
            m_box.resize(size_t(n), Box{0, 0, 0, 0});
            m_kind.resize(size_t(n), kAlways);
            m_curve.resize(size_t(n), Curve{});
            m_curveKind.resize(size_t(n), kNoCurve);
            m_leafOf.resize(size_t(n), -1);
            for (size_t i = 0; i < size_t(n); ++i) {
                if (i < old && ents[i] == m_ents[i]) continue;
                const uint8_t was = i < old ? m_kind[i] : uint8_t(0xFF);
                if (i >= old) m_kind[i] = 0xFF;
                setSlot(int(i), ents[i], grp);
                m_points = m_points || (ents[i] && typeid(*ents[i]) == typeid(CZlPoint));
                alwaysMoved = alwaysMoved || (was == kAlways) != (m_kind[i] == kAlways);
            }
        }
        if (stamp != m_stamp) {
            // Some geometry may have changed: the members touched since are measured again, or
            // every indexed one when the journal cannot tell which.
            std::vector<const CKObjZil*> touched;
            if (zlgeo::geoTouchedSince(m_stamp, touched)) {
                std::sort(touched.begin(), touched.end());
                touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
                std::vector<int32_t> at;
                for (const CKObjZil* obj : touched) positionsOf(obj, at);
                for (int32_t i : at) alwaysMoved = remeasure(size_t(i), grp) || alwaysMoved;
            } else {
                for (size_t i = 0; i < size_t(n); ++i) alwaysMoved = remeasure(i, grp) || alwaysMoved;
            }
        }
    }
    if (m_aside.size() > size_t(n) / 16 + 64) {
        drop(grp);
        return;
    }
    if (m_unsorted.size() > 4096) sortMembers();
    if (alwaysMoved) {
        m_always.clear();
        for (int i = 0; i < n; ++i)
            if (m_kind[size_t(i)] == kAlways) m_always.push_back(i);
    }
    m_stamp = zlgeo::geoStamp();
}

bool EntBoxIndex::query(CZlEntGrp& grp, const CKDReg2D& box, double slack, std::vector<int>& out, double share,
                        std::vector<int>* inside, std::vector<CKDReg2D>* extents) {
    const auto all = [](size_t) { return true; };
    return walk(grp, box, slack, out, share, inside, extents, nullptr, all, all);
}

void EntBoxIndex::putByPosition(std::vector<int>& out, std::vector<CKDReg2D>* extents, std::vector<NearLow>* low) {
    const size_t found = m_marked.size();
    out.reserve(found);
    if (low) low->reserve(found);
    if (extents) extents->reserve(found);
    const auto put = [&](size_t j) {
        const int32_t i = m_marked[j];
        out.push_back(i);
        if (low) low->push_back(m_markedLow[j]);
        if (!extents) return;
        // A leaf entry's extent is its box as built (the same while it is live); a point's (a ring
        // of no size may be one) is measured by the caller.
        const int32_t from = m_markedFrom[j];
        const bool leaf = from >= 0;
        const uint8_t kind = leaf ? m_leafCurveKind[size_t(from)] : m_curveKind[size_t(i)];
        const Curve& c = leaf ? m_leafCurve[size_t(from)] : m_curve[size_t(i)];
        CKDReg2D r;
        if ((!leaf && m_kind[size_t(i)] != kAside) || (kind == kRing && c.b.y == 0.0)) {
            r.kPreReg();
        } else {
            const Box& b = leaf ? m_leafBox[size_t(from)] : m_box[size_t(i)];
            r = CKDReg2D(b.x0, b.y0, b.x1, b.y1);
        }
        extents->push_back(r);
    };
    // The words of m_found in use in ascending order, and in each its positions ascending.
    int32_t inWord[64];
    for (size_t u = 0; u < m_foundWords.size(); ++u)
        for (uint64_t used = m_foundWords[u]; used != 0; used &= used - 1) {
            const size_t w = u * 64 + size_t(__builtin_ctzll(used));
            int m = 0;
            for (int32_t j = m_wordHead[w]; j >= 0; j = m_markedNext[size_t(j)]) inWord[m++] = j;
            const auto before = [&](int32_t a, int32_t b) { return m_marked[size_t(a)] < m_marked[size_t(b)]; };
            if (m > 1) std::sort(inWord, inWord + m, before);
            for (int k = 0; k < m; ++k) put(size_t(inWord[k]));
        }
}

template <class KeepLeaf, class KeepAt>
bool EntBoxIndex::walk(CZlEntGrp& grp, const CKDReg2D& box, double slack, std::vector<int>& out, double share,
                       std::vector<int>* inside, std::vector<CKDReg2D>* extents, std::vector<NearLow>* low,
                       const KeepLeaf& keepLeaf, const KeepAt& keepAt) {
    out.clear();
    if (inside) inside->clear();
    if (extents) extents->clear();
    if (low) low->clear();
    if (s_off) return false;
    Box q{box.vmin.x - slack, box.vmin.y - slack, box.vmax.x + slack, box.vmax.y + slack};
    if (!(std::isfinite(q.x0) && std::isfinite(q.y0) && std::isfinite(q.x1) && std::isfinite(q.y1)))
        return false;
    if (m_built && m_fewIndexed) {
        // Most members are offered anyway: the walk serves until the group's size moves a lot.
        const int n = grp.ckGetEntCn(), was = int(m_ents.size());
        if (4 * std::abs(n - was) <= was) return false;
        drop(grp);
    }
    sync(grp);
    if (!m_built) return false;
    if (m_points) {
        const double reach = CZlPoint::ckGetMarkReach() * (1.0 + 1e-9);
        q = {q.x0 - reach, q.y0 - reach, q.x1 + reach, q.y1 + reach};
    }
    const size_t limit = share >= 1.0 ? m_ents.size() : size_t(double(m_ents.size()) * std::max(0.0, share));
    if (m_always.size() > m_ents.size() / 4 || m_always.size() > limit) return false;
    const auto meets = [&q](const Box& b) {
        return b.x1 >= q.x0 && b.x0 <= q.x1 && b.y1 >= q.y0 && b.y0 <= q.y1;
    };
    const auto within = [&q](const Box& b) { return q.x0 <= b.x0 && b.x1 <= q.x1 && q.y0 <= b.y0 && b.y1 <= q.y1; };
    // A box taken with the region-centre switch on holds the extent either way; a point's
    // holds only its position (a box of no size is passed over here).
    const Box w{box.vmin.x, box.vmin.y, box.vmax.x, box.vmax.y};
    const auto holds = [&w](const Box& b) {
        return w.x0 <= b.x0 && b.x1 <= w.x1 && w.y0 <= b.y0 && b.y1 <= w.y1 && (b.x0 < b.x1 || b.y0 < b.y1);
    };
    if (inside) m_within.assign((m_ents.size() + 63) / 64, 0);
    const auto markInside = [&](int32_t i) { m_within[size_t(i) >> 6] |= uint64_t(1) << (i & 63); };
    // The positions found are marked in a bit set, read out in ascending order at the end; the
    // set is all clear between queries, so a query clears only what it marked.
    const size_t words = (m_ents.size() + 63) / 64;
    if (m_found.size() < words) m_found.resize(words, 0);
    const size_t usedWords = (words + 63) / 64;
    if (m_foundWords.size() < usedWords) m_foundWords.resize(usedWords, 0);
    m_marked.clear();
    m_markedFrom.clear();
    m_markedLow.clear();
    // With extents or bounds, the found of each word are chained for putByPosition.
    const bool chained = extents || low;
    if (chained && m_wordHead.size() < words) m_wordHead.resize(words);
    m_markedNext.clear();
    struct Clear {
        EntBoxIndex& index;
        ~Clear() {
            for (const int32_t i : index.m_marked) {
                index.m_found[size_t(i) >> 6] = 0;
                index.m_foundWords[size_t(i) >> 12] = 0;
            }
        }
    } clear{*this};
    size_t found = 0;
    // from: the leaf entry that found position i, or -1 for one outside the tree.
    const auto mark = [&](int32_t i, int32_t from) {
        uint64_t& w = m_found[size_t(i) >> 6];
        const uint64_t bit = uint64_t(1) << (i & 63);
        if (w & bit) return;
        if (chained) {
            int32_t& head = m_wordHead[size_t(i) >> 6];
            m_markedNext.push_back(w == 0 ? -1 : head);
            head = int32_t(m_marked.size());
        }
        if (w == 0) m_foundWords[size_t(i) >> 12] |= uint64_t(1) << ((i >> 6) & 63);
        w |= bit;
        ++found;
        m_marked.push_back(i);
        if (extents) m_markedFrom.push_back(from);
        if (low) m_markedLow.push_back(m_keptLow);
    };
    const auto markLeaf = [&](size_t k) { mark(m_order[k], int32_t(k)); };
    for (int32_t i : m_always)
        if (keepAt(size_t(i))) mark(i, -1);
    for (int32_t i : m_aside)
        if (m_kind[size_t(i)] == kAside && meets(m_box[size_t(i)]) && keepAt(size_t(i))) {
            mark(i, -1);
            if (inside && holds(m_box[size_t(i)])) markInside(i);
        }
    if (!m_nodes.empty()) {
        // (level, node) pairs; the root is the last node of the top level.
        std::vector<std::pair<int, int>>& stack = m_stack;
        stack.clear();
        const int top = int(m_levelStart.size()) - 1;
        stack.emplace_back(top, int(m_nodes.size()) - 1);
        while (!stack.empty()) {
            const auto [level, at] = stack.back();
            stack.pop_back();
            const Node& node = m_nodes[size_t(at)];
            if (!meets(node.box)) continue;
            if (level == 0) {
                // Entries of a node wholly inside meet the region without a test each; those
                // of a node inside the box itself with no entry of no size lie inside it.
                const bool all = within(node.box);
                if (inside && node.solid && holds(node.box)) {
                    for (int c = 0; c < node.count; ++c) {
                        const size_t k = size_t(node.first + c);
                        if (!m_leafLive[k] || !keepLeaf(k)) continue;
                        markLeaf(k);
                        markInside(m_order[k]);
                    }
                    if (found > limit) return false;
                    continue;
                }
                for (int c = 0; c < node.count; ++c) {
                    const size_t k = size_t(node.first + c);
                    if (!(all || meets(m_leafBox[k])) || !m_leafLive[k] || !keepLeaf(k)) continue;
                    markLeaf(k);
                    if (inside && holds(m_leafBox[k])) markInside(m_order[k]);
                }
                if (found > limit) return false;
            } else {
                const int below = m_levelStart[size_t(level - 1)];
                for (int c = node.count - 1; c >= 0; --c)
                    stack.emplace_back(level - 1, below + node.first + c);
            }
        }
    }
    if (found > limit) return false;
    out.reserve(found);
    if (extents || low) {
        putByPosition(out, extents, low);
    } else if (found * 16 < usedWords) {
        // Few: sorted, rather than the words in use looked for.
        out.assign(m_marked.begin(), m_marked.end());
        std::sort(out.begin(), out.end());
    } else {
        // Only the words in use are read: the group's size does not add to a query's cost.
        for (size_t u = 0; u < usedWords; ++u)
            for (uint64_t used = m_foundWords[u]; used != 0; used &= used - 1) {
                const size_t w = u * 64 + size_t(__builtin_ctzll(used));
                for (uint64_t bits = m_found[w]; bits != 0; bits &= bits - 1)
                    out.push_back(int(w * 64 + size_t(__builtin_ctzll(bits))));
            }
    }
    if (inside)
        for (size_t k = 0; k < words; ++k)
            for (uint64_t bits = m_within[k]; bits != 0; bits &= bits - 1)
                inside->push_back(int(k * 64 + size_t(__builtin_ctzll(bits))));
    ++s_served;
    return true;
}

} // namespace zlsel
