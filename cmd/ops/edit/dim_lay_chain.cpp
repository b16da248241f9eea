// Chains of layered linear dimensions: candidates, chains, member lists, layer numbers and
// the spans of the equal-pitch edit.

#include "cmd/ops/edit/dim_lay_chain.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/text/dim_attr.h"
#include "db/text/dim_env.h"
#include "db/text/dim_geo.h"
#include "db/text/diml.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

using namespace dimgeo;

namespace {

// p lies on the segment a-b.
bool onSegment(const tagDVT2D& p, const tagDVT2D& a, const tagDVT2D& b) {
    // Works as a distance test in the segment's own frame: t runs along a-b and the cross product
    // gives the distance from its line. For a (0,0) and b (10,0), the point (4,0) gives t 4 and
    // cross 0 and passes, while (4,1) gives cross 1 and fails.
    const double l = dist(a, b);
    // A segment shorter than the tolerance counts as a point, which also keeps the division below
    // away from zero.
    if (l < kDimTol) return same(p, a);
    const tagDVT2D u = mul(sub(b, a), 1.0 / l);
    const double t = dot(sub(p, a), u);
    return t >= -kDimTol && t <= l + kDimTol && std::fabs(cross(u, sub(p, a))) < kDimTol;
}

// A measured point of a coincides with one of b or lies on b's dimension or extension lines.
bool refOnOther(const CKDimLayGeo& a, const CKDimLayGeo& b) {
    // The test runs one way, from a's measured points to b's lines, so s_ckIsConnected calls it in
    // both orders.
    for (const tagDVT2D& p : a.ref) {
        if (same(p, b.ref[0]) || same(p, b.ref[1]) || onSegment(p, b.end[0], b.end[1])) return true;
        for (const auto& e : b.ext)
            if (onSegment(p, e[0], e[1])) return true;
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------- geometry

bool CKDimLayGeo::ckRead(CZlEnt* ent, int index, CKDimLayGeo* out) {
    // The type code is checked before the cast, and a null entity ends here as well.
    auto* d = ent && ent->ckType() == 12 ? dynamic_cast<CZlDiml*>(ent) : nullptr;
    if (!d) return false;
    const tagDVT2D* p = d->m_diml.pts;
    // The direction comes from the line ends P4-P5. When they give none, P2-P3 stand in, and a
    // dimension without either is refused before out is written.
    tagDVT2D u = dimUnit(sub(p[5], p[4]), {0.0, 0.0});
    if (len(u) == 0.0) u = dimUnit(sub(p[3], p[2]), {0.0, 0.0});
    if (len(u) == 0.0) return false;
    out->index = index;
    out->dim = d;
    out->ref[0] = p[0];
    out->ref[1] = p[1];
    out->end[0] = p[4];
    out->end[1] = p[5];
    out->ext[0][0] = p[6];
    out->ext[0][1] = p[8];
    out->ext[1][0] = p[7];
    out->ext[1][1] = p[9];
    out->dir = u;
    out->value = d->ckGetDimnAutoValue(0);
    return true;
}

tagDVT2D CKDimLayGeo::ckOutward() const {
    // The direction turned a quarter left: (1,0) gives (0,1).
    const tagDVT2D n{-dir.y, dir.x};
    for (int i = 0; i < 2; ++i) {
        // The first measured point that is off the line decides the side. With direction (1,0), a
        // measured point at y 0 and a line end at y -5, o is -5 and the result is (0,-1).
        const double o = dot(sub(end[i], ref[i]), n);
        if (std::fabs(o) > kDimTol) return o > 0 ? n : mul(n, -1.0);
    }
    const tagDVT2D up = upNormal(dir);
    return dim && dim->ckGetDimSpan() < 0 ? mul(up, -1.0) : up;
}

// ---------------------------------------------------------------- chain

bool CKDimLayChain::ckHas(int index) const {
    return index == m_nRoot || ckListOf(index) >= 0;
}

int CKDimLayChain::ckListOf(int index) const {
    for (int l = 0; l < 3; ++l)
        if (std::find(m_aMember[l].begin(), m_aMember[l].end(), index) != m_aMember[l].end()) return l;
    return -1;
}

// Returns 0 as well for a member whose layer list is still shorter than its member list, as it is
// before numberList has run.
int CKDimLayChain::ckLayerOf(int index) const {
    for (int l = 0; l < 3; ++l)
        for (size_t k = 0; k < m_aMember[l].size(); ++k)
            if (m_aMember[l][k] == index) return k < m_aLayer[l].size() ? m_aLayer[l][k] : 0;
    return 0;
}

std::vector<int> CKDimLayChain::ckAllMembers() const {
    std::vector<int> all;
    for (const auto& l : m_aMember)
        all.insert(all.end(), l.begin(), l.end());
    return all;
}

// ---------------------------------------------------------------- relations

bool CKDimLayChainSet::s_ckIsBeside(const CKDimLayGeo& a, const CKDimLayGeo& b) {
    // The signed length can have either sign or be near zero, so the range test below orders its
    // bounds with min and max.
    const double l = dot(sub(b.end[1], b.end[0]), b.dir);
    for (const tagDVT2D& p : a.ref) {
        const double t = dot(sub(p, b.end[0]), b.dir);
        if (t >= std::min(0.0, l) - kDimTol && t <= std::max(0.0, l) + kDimTol) return true;
    }
    return false;
}

bool CKDimLayChainSet::s_ckIsConnected(const CKDimLayGeo& a, const CKDimLayGeo& b) {
    // A shared line end connects two dimensions at once, without the projection test that guards
    // the wider comparison below.
    for (const tagDVT2D& p : a.end)
        if (same(p, b.end[0]) || same(p, b.end[1])) return true;
    if (!s_ckIsBeside(a, b) && !s_ckIsBeside(b, a)) return false;
    return refOnOther(a, b) || refOnOther(b, a);
}

// The pointer leads into m_geo, so it holds only until the next ckBuild refills that vector.
const CKDimLayGeo* CKDimLayChainSet::ckGeo(int index) const {
    const auto it = m_pos.find(index);
    return it == m_pos.end() ? nullptr : &m_geo[size_t(it->second)];
}

// An index without stored geometry is connected to nothing.
bool CKDimLayChainSet::connected(int a, int b) const {
    const CKDimLayGeo* ga = ckGeo(a);
    const CKDimLayGeo* gb = ckGeo(b);
    return ga && gb && s_ckIsConnected(*ga, *gb);
}

// ---------------------------------------------------------------- candidates and chains

std::vector<int> CKDimLayChainSet::s_ckGetCandidates(CZlEntGrp* grp, int base) {
    std::vector<int> out;
    CKDimLayGeo b;
    // The base supplies the reference direction even when it is not selected. It enters the result
    // only through the selection loop, and ckBuild fails if it is missing there.
    if (!grp || !CKDimLayGeo::ckRead(grp->ckGetEntAt(base), base, &b)) return out;
    const int n = grp->ckGetSelCn();
    const UINT* sel = grp->ckGetSelData();
    for (int k = 0; k < n; ++k) {
        const int i = int(sel[k]);
        CKDimLayGeo g;
        if (!CKDimLayGeo::ckRead(grp->ckGetEntAt(i), i, &g) || g.dim->_ckLinKind() > 2) continue;
        // Both directions are unit vectors, so comparing components is enough: (1,0) and (-1,0)
        // fail the first test and pass the second.
        const bool parallel =
            std::fabs(g.dir.x - b.dir.x) < kDimTol && std::fabs(g.dir.y - b.dir.y) < kDimTol;
        const bool anti = std::fabs(g.dir.x + b.dir.x) < kDimTol && std::fabs(g.dir.y + b.dir.y) < kDimTol;
        if (parallel || anti) out.push_back(i);
    }
    // The ascending order also settles ties later, because ckBuild sorts by value with a stable
    // sort.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

bool CKDimLayChainSet::ckBuild(CZlEntGrp* grp, int base, const std::vector<int>& candidates) {
    // The previous result is dropped first, so a failed build leaves no chains and no base chain
    // behind.
    m_nBase = base;
    m_nBaseChain = -1;
    m_aChain.clear();
    m_geo.clear();
    m_pos.clear();
    for (int i : candidates) {
        CKDimLayGeo g;
        // One unreadable candidate rejects the whole set, and the geometry gathered so far is
        // cleared with it.
        if (!grp || !CKDimLayGeo::ckRead(grp->ckGetEntAt(i), i, &g)) {
            m_geo.clear();
            m_pos.clear();
            return false;
        }
        // A repeated index keeps its first entry, so m_pos and m_geo stay one to one.
        if (m_pos.count(i)) continue;
        m_pos[i] = int(m_geo.size());
        m_geo.push_back(g);
    }
    if (!m_pos.count(base)) {
        m_geo.clear();
        m_pos.clear();
        return false;
    }

    // Largest measured value first.
    std::vector<int> order;
    for (const CKDimLayGeo& g : m_geo)
        order.push_back(g.index);
    // Chains are started in this order, so the root of a chain measures at least as much as the
    // members that join it.
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return ckGeo(a)->value > ckGeo(b)->value; });

    // Chains: everything connected to a chain's root or members joins it.
    std::unordered_map<int, bool> used;
    for (int start : order) {
        if (used[start]) continue;
        used[start] = true;
        auto chain = std::make_unique<CKDimLayChain>();
        chain->m_nRoot = start;
        // Breadth-first growth: each dimension taken from the queue pulls in its unused
        // neighbours. With values 100, 60 and 40, where 60 touches 100 and 40 touches only 60, the
        // root is 100 and the members are 60, then 40.
        std::deque<int> grow{start};
        while (!grow.empty()) {
            const int q = grow.front();
            grow.pop_front();
            for (int r : order) {
                if (used[r] || !connected(q, r)) continue;
                used[r] = true;
                chain->m_aMember[0].push_back(r);
                grow.push_back(r);
            }
        }
        m_aChain.push_back(std::move(chain));
    }

    // Chains that touch merge into the one whose root measures more.
    auto touches = [this](const CKDimLayChain& a, const CKDimLayChain& b) {
        std::vector<int> ea = a.ckAllMembers(), eb = b.ckAllMembers();
        ea.push_back(a.m_nRoot);
        eb.push_back(b.m_nRoot);
        for (int x : ea)
            for (int y : eb)
                if (connected(x, y)) return true;
        return false;
    };
    // The search starts over after a merge, because the erase shifts the chain positions and the
    // grown chain has new members to compare.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < m_aChain.size() && !merged; ++i)
            for (size_t j = i + 1; j < m_aChain.size() && !merged; ++j) {
                if (!touches(*m_aChain[i], *m_aChain[j])) continue;
                // With equal root values the chain at the lower position survives.
                size_t keep = i, gone = j;
                if (ckGeo(m_aChain[i]->m_nRoot)->value < ckGeo(m_aChain[j]->m_nRoot)->value)
                    std::swap(keep, gone);
                CKDimLayChain& k = *m_aChain[keep];
                // The absorbed root becomes an ordinary member. The erase comes last because the
                // members are copied out of the chain it destroys.
                k.m_aMember[0].push_back(m_aChain[gone]->m_nRoot);
                for (int m : m_aChain[gone]->ckAllMembers())
                    k.m_aMember[0].push_back(m);
                m_aChain.erase(m_aChain.begin() + std::ptrdiff_t(gone));
                merged = true;
            }
    }

    // Lists and layer numbers.
    for (size_t c = 0; c < m_aChain.size(); ++c) {
        CKDimLayChain& chain = *m_aChain[c];
        const CKDimLayGeo& root = *ckGeo(chain.m_nRoot);
        // Only the base's chain is split over the three lists; the others keep their members in
        // list 0.
        if (chain.ckHas(base)) {
            m_nBaseChain = int(c);
            const double l = dot(sub(root.end[1], root.end[0]), root.dir);
            std::vector<int> keep;
            for (int m : chain.m_aMember[0]) {
                const CKDimLayGeo& g = *ckGeo(m);
                // The member's line ends are projected on the root's line, measured from the
                // root's first end.
                const double t0 = dot(sub(g.end[0], root.end[0]), root.dir);
                const double t1 = dot(sub(g.end[1], root.end[0]), root.dir);
                // Members that measure the same as the root or touch it directly stay in list 0
                // wherever they lie. For a root from 0 to 100, an apart member from 120 to 150
                // goes to list 2, one from -30 to -10 to list 1, and one from 80 to 120 stays in
                // list 0.
                const bool apart = std::fabs(g.value - root.value) > kDimTol && !s_ckIsConnected(g, root);
                if (apart && std::max(t0, t1) <= std::min(0.0, l) + kDimTol)
                    chain.m_aMember[1].push_back(m);
                else if (apart && std::min(t0, t1) >= std::max(0.0, l) - kDimTol)
                    chain.m_aMember[2].push_back(m);
                else
                    keep.push_back(m);
            }
            chain.m_aMember[0] = keep;
            // The list holding the base must be list 0, since ckCalcSpans returns that one as the
            // first group. After a swap the list number no longer tells on which side of the root
            // the members lie.
            const int l0 = chain.ckListOf(base);
            if (l0 > 0) std::swap(chain.m_aMember[0], chain.m_aMember[l0]);
        }
        // ckCalcSpans must use the same normal for the same chain, the base's or the root's, or
        // the signs of the layer numbers would point the wrong way.
        const tagDVT2D n = chain.ckHas(base) ? ckGeo(base)->ckOutward() : root.ckOutward();
        for (int l = 0; l < 3; ++l)
            if (!chain.m_aMember[l].empty()) numberList(chain, l, n);
    }
    return m_nBaseChain >= 0;
}

void CKDimLayChainSet::numberList(CKDimLayChain& chain, int list, const tagDVT2D& n) const {
    const CKDimLayGeo& root = *ckGeo(chain.m_nRoot);
    struct Item {
        int index;
        double off, value, x;
    };
    std::vector<Item> items;
    for (int m : chain.m_aMember[list]) {
        const CKDimLayGeo& g = *ckGeo(m);
        // Offsets are measured from the root's line. Near-zero ones become exactly 0, so the sign
        // tests further down skip them and they end up in layer 0.
        double off = dot(sub(g.end[0], root.end[0]), n);
        if (std::fabs(off) < kDimTol) off = 0.0;
        items.push_back({m, off, g.value, g.end[0].x});
    }
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.off < b.off; });
    // Groups of equal offsets; inside one, larger value first, then smaller x.
    std::vector<std::vector<Item>> groups;
    for (const Item& it : items) {
        // Comparing with the group's first item, not its latest, keeps a row of tiny differences
        // from stretching a group beyond the tolerance.
        if (groups.empty() || std::fabs(it.off - groups.back().front().off) >= kDimTol) groups.emplace_back();
        std::vector<Item>& g = groups.back();
        auto before = [](const Item& a, const Item& b) {
            if (std::fabs(a.value - b.value) >= kDimTol) return a.value > b.value;
            return a.x < b.x;
        };
        // The item is inserted by walking back from the end past those it should precede, so the
        // group stays ordered.
        size_t at = g.size();
        while (at > 0 && before(it, g[at - 1]))
            --at;
        g.insert(g.begin() + std::ptrdiff_t(at), it);
    }
    std::unordered_map<int, int> layer;
    // Connected members at one offset share a layer, and unconnected ones take the next number. If
    // A and B are connected and C is not, A and B get 1, C gets 2 and the next offset starts at 3.
    auto numberGroup = [&](const std::vector<Item>& group, int& next, int step) {
        std::vector<int> pending;
        for (const Item& it : group)
            pending.push_back(it.index);
        while (!pending.empty()) {
            std::vector<int> same{pending.front()};
            pending.erase(pending.begin());
            // Passes repeat until nothing joins, because a late addition can connect a member that
            // an earlier pass left out.
            for (bool grew = true; grew;) {
                grew = false;
                for (auto p = pending.begin(); p != pending.end();) {
                    const int cand = *p;
                    const bool joined =
                        std::any_of(same.begin(), same.end(), [&](int s) { return connected(s, cand); });
                    if (joined) {
                        same.push_back(cand);
                        p = pending.erase(p);
                        grew = true;
                    } else {
                        ++p;
                    }
                }
            }
            for (int s : same)
                layer[s] = next;
            next += step;
        }
    };
    // Both directions count away from the root's line, so the negative groups are walked
    // backwards. Single-layer groups at offsets -20, -10, 0 and 10 get -2, -1, 0 and 1.
    int up = 1, down = -1;
    for (const auto& g : groups)
        if (g.front().off > 0) numberGroup(g, up, 1);
    for (auto g = groups.rbegin(); g != groups.rend(); ++g)
        if (g->front().off < 0) numberGroup(*g, down, -1);
    // Rebuilt in member order, because ckLayerOf pairs the two lists by position.
    chain.m_aLayer[list].clear();
    for (int m : chain.m_aMember[list])
        chain.m_aLayer[list].push_back(layer.count(m) ? layer[m] : 0);
}

// ---------------------------------------------------------------- spans

double CKDimLayChainSet::s_ckSpanThrough(CZlEntGrp* grp, CZlDiml* dim, const tagDVT2D& target) {
    if (!grp || !dim) return 0.0;
    const tagDVT2D* p = dim->m_diml.pts;
    // Here P2-P3 come first and the line ends are the fallback, the reverse of ckRead, because the
    // distance below is taken from P2.
    tagDVT2D u = dimUnit(sub(p[3], p[2]), {0.0, 0.0});
    if (len(u) == 0.0) u = dimUnit(sub(p[5], p[4]), {0.0, 0.0});
    if (len(u) == 0.0) return dim->ckGetDimSpan();
    const tagDVT2D nrm{-u.y, u.x};
    CZlBase* base = grp->thisDbBase();
    const double scale = dimenv::plotScale(base);
    // Dividing by the plot scale turns drawing distance into paper distance: 500 at a scale of 50
    // gives 10.
    const double m = std::fabs(dot(sub(target, p[2]), nrm)) / scale;
    if (!std::isfinite(m) || m < kDimTol) return 0.0;
    // Which sign puts the line on the target's side follows the dimension's own rules: both
    // are tried on duplicates, changed as the span change changes the dimension.
    double best = m;
    double bestMiss = std::numeric_limits<double>::infinity();
    for (double s : {m, -m}) {
        auto* dup = dynamic_cast<CZlDiml*>(dim->ckDup(grp));
        if (!dup) continue;
        CZlDimExAttr attr;
        dup->ckGetCZlDimExAttr(base, &attr);
        attr.m_dSpacing = s;
        _CZlDimExMap map;
        dup->ckGetCZlDimExMap(&map, 1);
        // Bit 0 is cleared in every byte and set again in byte 1 alone, so one flag reaches the
        // attribute change.
        for (BYTE& b : map.m_by)
            b = BYTE(b & ~1);
        map.m_by[1] = BYTE(map.m_by[1] | 1);
        dup->ckChxCZlDimExAttr(grp, &attr, &map);
        dup->ckChxEntPnt(grp, nullptr, 1, nullptr);
        // The miss is read after both change calls and before the duplicate is deleted.
        const double miss = std::fabs(dot(sub(dup->m_diml.pts[4], target), nrm));
        dup->ckDel();
        // The strict comparison lets the positive sign win a tie, and if no duplicate could be
        // made the positive distance is returned.
        if (miss < bestMiss) {
            bestMiss = miss;
            best = s;
        }
    }
    return best;
}

CKDimLayChainSet::Spans CKDimLayChainSet::ckCalcSpans(CZlEntGrp* grp, double pitch) const {
    Spans out;
    // Without a successful ckBuild the result is empty.
    if (!grp || m_nBaseChain < 0) return out;
    const double x = pitch * dimenv::plotScale(grp->thisDbBase());
    for (size_t c = 0; c < m_aChain.size(); ++c) {
        const CKDimLayChain& chain = *m_aChain[c];
        if (int(c) == m_nBaseChain) {
            const CKDimLayGeo& b = *ckGeo(m_nBase);
            const tagDVT2D n = b.ckOutward();
            const int lb = chain.ckLayerOf(m_nBase);
            auto place = [&](int index, std::vector<int>& idx, std::vector<double>& spans) {
                const CKDimLayGeo& g = *ckGeo(index);
                // The target lies a whole number of pitches from the base's line. With the base in
                // layer 2, a member in layer -1, pitch 10 and scale 50, the shift is -3 times 500,
                // or -1500 along n.
                const tagDVT2D t = add(b.end[0], mul(n, (chain.ckLayerOf(index) - lb) * x));
                idx.push_back(index);
                // The base keeps its present span, so the other lines are arranged around it.
                spans.push_back(index == m_nBase ? g.dim->ckGetDimSpan() : s_ckSpanThrough(grp, g.dim, t));
            };
            place(chain.m_nRoot, out.firstIdx, out.firstSpan);
            for (int m : chain.m_aMember[0])
                place(m, out.firstIdx, out.firstSpan);
            for (int l = 1; l < 3; ++l)
                for (int m : chain.m_aMember[l])
                    place(m, out.restIdx, out.restSpan);
            continue;
        }
        // Another chain: from its outermost member inwards.
        int outer = chain.m_nRoot, top = 0;
        for (int m : chain.ckAllMembers())
            if (chain.ckLayerOf(m) > top) {
                top = chain.ckLayerOf(m);
                outer = m;
            }
        const CKDimLayGeo& o = *ckGeo(outer);
        const tagDVT2D n = ckGeo(chain.m_nRoot)->ckOutward();
        std::vector<int> all = chain.ckAllMembers();
        all.insert(all.begin(), chain.m_nRoot);
        for (int m : all) {
            // The outermost line is the fixed reference here and gets no entry in the result.
            if (m == outer) continue;
            // The factor is zero or negative, so targets lie on the outer line or inwards: with
            // top 3, the root's goes three pitches in.
            const tagDVT2D t = add(o.end[0], mul(n, (chain.ckLayerOf(m) - top) * x));
            out.restIdx.push_back(m);
            out.restSpan.push_back(s_ckSpanThrough(grp, ckGeo(m)->dim, t));
        }
    }
    return out;
}
