// The area selections take the cheap extent tests first and rebuild the selection record in
// the same walk; they must give exactly what the plain walks give. The plain walks are kept
// here as the reference; random drawings (symbols with members, construction lines, markups,
// blanked and deleted entities, hidden layers, a selection record out of step with the flags)
// at sizes from 1e-3 to 1e7, with windows, segments and polygons that touch the entities'
// extents and points, are selected both ways and every flag, record and counter compared.

#include "db/core/ent_grp_db.h"
#include "db/core/nurbs.h"
#include "db/core/pic_info.h"
#include "db/geom/polygon.h"
#include "db/core/num_util.h"
#include "db/select/ent_box_index.h"
#include "db/select/sel_support.h"
#include "db/select/snap_scope.h"
#include "db/special/symb.h"
#include "select_support.h"

#include <QRandomGenerator>
#include <QString>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <utility>

namespace {

using namespace seltest;
using namespace zlsel;

// ---------------------------------------------------------------- the plain walks

namespace ref {

bool segmentMeetsReg(const tagDVT2D* s, const CKDReg2D& r) {
    CKDReg2D sr;
    CKDReg2D::kGetReg2D(s[0], s[1], &sr);
    if (!r.kIsOverlapEx(sr)) return false;
    const double a = s[1].y - s[0].y, b = s[0].x - s[1].x;
    const double c = -(a * s[0].x + b * s[0].y);
    const auto f = [&](double x, double y) { return a * x + b * y + c; };
    const double v0 = f(r.vmin.x, r.vmin.y);
    return v0 * f(r.vmax.x, r.vmin.y) <= 0.0 || v0 * f(r.vmax.x, r.vmax.y) <= 0.0 ||
           v0 * f(r.vmin.x, r.vmax.y) <= 0.0;
}

bool crossedBy(CZlEnt* e, CZlEntGrp* grp, const tagDVT2D* seg, int clineMode, int symbMode, CKDReg2D& r) {
    if (!clineModeOk(e, clineMode) || symbExcluded(e, symbMode) || !filtersPass(grp->thisDbBase(), e)) return false;
    return entReg(e, grp, r) && segmentMeetsReg(seg, r) && e->ckSelectCross(seg);
}

class TempSelFilter {
public:
    explicit TempSelFilter(CZlBase* base) : m_base(base) {
        if (!base || base->m_bFilterSelOn) return;
        m_active = true;
        m_saved = base->theFilterSel();
        _CZlFilterECPLLG clear;
        clear.ckInit(0);
        clear.m_bySymbSub = 0;
        clear.m_wGroup = 0;
        base->theFilterSel() = clear;
        base->m_bFilterSelOn = 1;
    }
    ~TempSelFilter() {
        if (!m_active) return;
        m_base->theFilterSel() = m_saved;
        m_base->m_bFilterSelOn = 0;
    }

private:
    CZlBase* m_base;
    bool m_active = false;
    _CZlFilterECPLLG m_saved;
};

bool testReg(CZlEnt* e, CZlEntGrp* grp, CKDReg2D& r) {
    if (isSymb(e)) {
        r.kInit(static_cast<_CZlSymb*>(static_cast<CZlSymb*>(e))->m_vtIns);
        return true;
    }
    return entReg(e, grp, r);
}

bool applyModes(CZlEnt* e, int deselect, int toggle) {
    if (!isSel(e)) {
        if (deselect && !toggle) return false;
        e->_ckSelOn();
        return isSel(e);
    }
    if (!(deselect || toggle)) return false;
    e->_ckSelOff();
    return true;
}

void rebuildKeepFirst(CZlEntGrp* g) {
    CKSelCnAr& rec = g->theSelCnAr();
    const int n = g->ckGetEntCn();
    const int first = rec.GetSize() > 0 ? int(rec.GetAt(0)) : -1;
    rec.ckEmptySel();
    if (first >= 0 && first < n && isSel(g->ckGetEntAt(first))) g->_ckIncSelCnAr(g->ckGetEntAt(first), first);
    for (int i = 0; i < n; ++i)
        if (i != first && isSel(g->ckGetEntAt(i))) g->_ckIncSelCnAr(g->ckGetEntAt(i), i);
}

int selectCross(CZlEntGrp* g, int deselect, const tagDVT2D* seg, int toggle, int clineMode, int symbMode,
                int backupKind, CKDReg2D* region, const int* filter) {
    if (region) region->kPreReg();
    CZlBase* base = g->thisDbBase();
    if (base) base->ckSetFilterPropSel();
    CZlEnt** ents = g->ckGetEntData();
    const int n = g->ckGetEntCn();
    bool changed = false;
    for (int i = 0; i < n; ++i) {
        CZlEnt* e = ents[i];
        if (!listed(filter, i) || !g->ckExIsEnableDispEnt(e, 2)) continue;
        if (isMarkup(e) || isBlanked(e) || isDeleted(e)) continue;
        CKDReg2D r;
        if (!crossedBy(e, g, seg, clineMode, symbMode, r)) continue;
        if (isSymb(e)) {
            int mc = 0;
            CKDReg2D sr;
            if (g->_ckSelectSymb(deselect, toggle, i, symbMode, n, ents, &sr, &mc)) {
                changed = true;
                if (region && sr.kIsValid()) region->kExpand(sr);
            }
            i += mc;
            continue;
        }
        if (!applyModes(e, deselect, toggle)) continue;
        changed = true;
        if (region) region->kExpand(r);
    }
    if (!changed) return 0;
    if (backupKind) g->ckBackupSel(backupKind, nullptr);
    rebuildKeepFirst(g);
    return 1;
}

int collectCross(CZlEntGrp* g, CKIntAr& out, const tagDVT2D* seg, int clineMode, int symbMode, int includeBlocks) {
    out.ckSetCn(0);
    CZlBase* base = g->thisDbBase();
    if (base) base->ckSetFilterPropSel();
    CZlEnt** ents = g->ckGetEntData();
    const int n = g->ckGetEntCn();
    bool symbChanged = false;
    for (int i = 0; i < n; ++i) {
        CZlEnt* e = ents[i];
        if (!includeBlocks && e->ckType() == kTypeBlock) continue;
        if (!g->ckExIsEnableDispEnt(e, 2) || isMarkup(e) || isBlanked(e)) continue;
        CKDReg2D r;
        if (!crossedBy(e, g, seg, clineMode, symbMode, r)) continue;
        if (isSymb(e)) {
            int mc = 0;
            if (g->_ckSelectSymb(0, 0, i, symbMode, n, ents, nullptr, &mc)) {
                out.kInc(i);
                symbChanged = true;
            }
            i += mc;
            continue;
        }
        out.kInc(i);
    }
    if (symbChanged) rebuildKeepFirst(g);
    return out.ckGetCn() > 0 ? 1 : 0;
}

int selectRect(CZlEntGrp* g, int deselect, CKDReg2D* rect, int outside, int toggle, int clineMode, int symbMode,
               int backupKind, const int* filter) {
    CZlBase* base = g->thisDbBase();
    if (base) base->ckSetFilterPropSel();
    TempSelFilter clear(base);
    CZlEnt** ents = g->ckGetEntData();
    const int n = g->ckGetEntCn();
    CKDReg2D symbReg;
    symbReg.kPreReg();
    bool changed = false, met = false;
    for (int i = 0; i < n; ++i) {
        CZlEnt* e = ents[i];
        if (!listed(filter, i) || isMarkup(e) || isBlanked(e) || isDeleted(e)) continue;
        if (!g->ckExIsEnableDispEnt(e, 2) || !clineModeOk(e, clineMode) || symbExcluded(e, symbMode)) continue;
        if (!filtersPass(base, e) || !e->coIsSelPossible()) continue;
        CKDReg2D tr;
        if (!testReg(e, g, tr)) continue;
        const bool inside = rect->kIsInSide(&tr, 0.0) != 0;
        if (inside == (outside != 0)) continue;
        if (isSymb(e)) {
            int mc = 0;
            CKDReg2D sr;
            if (g->_ckSelectSymb(deselect, toggle, i, symbMode == 3 ? 0 : symbMode, n, ents, &sr, &mc)) {
                if (sr.kIsValid()) symbReg.kExpand(sr);
                met = true;
            }
            i += mc;
            continue;
        }
        const bool before = changed;
        if (!applyModes(e, deselect, toggle)) continue;
        changed = true;
        if (symbMode == 3 && before) {
            int j = i - 1;
            while (j >= 0 && !isSymb(ents[j]))
                --j;
            if (j >= 0 && !isSel(ents[j])) {
                int mc = 0;
                CKDReg2D sr;
                if (g->_ckSelectSymb(deselect, toggle, j, 0, n, ents, &sr, &mc) && sr.kIsValid())
                    symbReg.kExpand(sr);
                i += mc;
            }
        }
    }
    if (!changed && !met) return 0;
    if (backupKind) g->ckBackupSel(backupKind, nullptr);
    rebuildKeepFirst(g);
    if (met && symbReg.kIsValid()) rect->kExpand(symbReg);
    return 1;
}

int selectPolygon(CZlEntGrp* g, int np, const tagDVT2D* poly, int deselect, CKDReg2D* region, int outside,
                  int toggle, int clineMode, int backupKind, const int* filter) {
    if (np < 3 || !poly) return 0;
    std::vector<tagDVT2D> loop(poly, poly + np);
    if (loop.back().x != loop.front().x || loop.back().y != loop.front().y) loop.push_back(loop.front());
    CZlBase* base = g->thisDbBase();
    if (base) base->ckSetFilterPropSel();
    if (region) region->kPreReg();
    TempSelFilter clear(base);
    CZlEnt** ents = g->ckGetEntData();
    const int n = g->ckGetEntCn();
    CKDReg2D symbReg;
    symbReg.kPreReg();
    bool changed = false;
    std::vector<tagDVT2D> pts;
    for (int i = 0; i < n; ++i) {
        CZlEnt* e = ents[i];
        if (!listed(filter, i) || isMarkup(e) || isBlanked(e) || isDeleted(e)) continue;
        if (!g->ckExIsEnableDispEnt(e, 2) || !clineModeOk(e, clineMode)) continue;
        if (!filtersPass(base, e) || !e->coIsSelPossible()) continue;
        CKDReg2D tr;
        if (!testReg(e, g, tr)) continue;
        pts.clear();
        if (isSymb(e)) {
            pts.push_back(tr.vmin);
        } else {
            const int fn = e->ckGetFeatureVts(nullptr);
            if (fn > 0) {
                std::vector<tagDVT2D> all(size_t(fn) + 8);
                const int got = e->ckGetFeatureVts(all.data());
                for (int k = 0; k < std::min(fn, got > 0 ? got : fn); ++k)
                    if (tr.kIsInSide(all[size_t(k)], 1e-9)) pts.push_back(all[size_t(k)]);
            }
        }
        if (pts.empty()) continue;
        const bool inside = _kIsVtInsidePolygonEx(int(loop.size()), loop.data(), int(pts.size()), pts.data()) != 0;
        if (inside == (outside != 0)) continue;
        if (isSymb(e)) {
            int mc = 0;
            CKDReg2D sr;
            if (g->_ckSelectSymb(deselect, toggle, i, 0, n, ents, &sr, &mc)) {
                changed = true;
                if (sr.kIsValid()) symbReg.kExpand(sr);
            }
            i += mc;
            continue;
        }
        if (!applyModes(e, deselect, toggle)) continue;
        changed = true;
        CKDReg2D r;
        if (region && entReg(e, g, r)) region->kExpand(r);
    }
    if (region && symbReg.kIsValid()) region->kExpand(symbReg);
    if (changed && backupKind) g->ckBackupSel(backupKind, nullptr);
    g->ckReBuildGrpCnAr(1);
    return changed ? 1 : 0;
}

} // namespace ref

// ---------------------------------------------------------------- random drawings

// Builds the same drawing twice from a seed: entities within [0, 100] * size + offset.
class Twin {
public:
    Twin(quint32 seed, double size, double offset) : m_size(size), m_off(offset) {
        for (CZlBase* b : {&a, &b})
            build(*b, seed);
    }
    CZlBase a{1}, b{1};

    tagDVT2D at(QRandomGenerator& rng) const {
        return {m_off + rng.generateDouble() * 100.0 * m_size, m_off + rng.generateDouble() * 100.0 * m_size};
    }
    double size() const { return m_size; }

private:
    void build(CZlBase& db, quint32 seed) {
        QRandomGenerator rng(seed);
        db.ckGetCZlPicInfo()->ckGetLayer(3)->m_byStatus |= CZlLayer::ST_HIDDEN;
        // Symbol members go with their symbols: by the selection filter's switch alone (the
        // crossings read it), or with a filter in force that passes everything.
        if (seed % 3 != 0) {
            db.theFilterSel().ckInit(seed % 3 == 2 ? 1 : 0);
            db.theFilterSel().m_bySymbSub = 1;
            db.theFilterSel().ckDetectSelcFilter();
            db.m_bFilterSelOn = seed % 3 == 2 ? 1 : 0;
        }
        CZlEntGrp* g = db.thisEntGrpRoot();
        const int n = 150 + int(rng.bounded(150));
        for (int i = 0; i < n; ++i) {
            const tagDVT2D p = at(rng);
            const double r = (rng.bounded(10) == 0 ? 0.0 : rng.generateDouble() * 8.0) * m_size;
            const double a0 = rng.generateDouble() * 6.283185307179586, a1 = a0 + 0.2 + rng.generateDouble() * 5.0;
            CZlEnt* e = nullptr;
            switch (rng.bounded(8)) {
            case 0:
            case 1: e = line(p, {p.x + r * std::cos(a0), p.y + r * std::sin(a0)}); break;
            case 2: e = circle(p, r); break;
            case 3: e = arc(p, r, a0, a1); break;
            case 4: e = point(p); break;
            case 5: e = oval(p, r + m_size, (r + m_size) / 3, a0); break;
            case 6: e = earc(p, r + m_size, (r + m_size) / 2, a0, 0.3, 2.5); break;
            default: {
                // A symbol with up to three members after it.
                auto* s = new CZlSymb();
                static_cast<_CZlEntAttr&>(*s) = attr();
                s->m_vtIns = p;
                e = s;
                break;
            }
            }
            if (rng.bounded(12) == 0) e->m_wFlag |= _CZlEntAttr::CLINE;
            if (rng.bounded(30) == 0) e->m_wFlag |= _CZlEntAttr::MARKUP;
            if (rng.bounded(30) == 0) e->m_wFlag |= _CZlEntAttr::BLANKED;
            if (rng.bounded(30) == 0) e->m_wFlag |= 0x0020;
            if (rng.bounded(15) == 0) e->m_wLayer = 3;
            g->ckInc(e, 1, 0, nullptr);
            if (isSymb(e)) {
                const int members = int(rng.bounded(4));
                for (int k = 0; k < members; ++k) {
                    const tagDVT2D q = at(rng);
                    CZlLine* m = line(q, {q.x + 3 * m_size, q.y + m_size});
                    m->m_bySymb = 1;
                    g->ckInc(m, 1, 0, nullptr);
                }
            }
        }
        // Some selected through the record, some by the flag alone (out of step with it).
        for (int i = 0; i < g->ckGetEntCn(); ++i) {
            if (rng.bounded(8) == 0) g->ckIncSel(i);
            else if (rng.bounded(40) == 0) g->ckGetEntAt(i)->m_wFlag |= _CZlEntAttr::SELECTED;
        }
    }
    double m_size, m_off;
};

std::string stateOf(CZlEntGrp* g) {
    std::string s;
    for (int i = 0; i < g->ckGetEntCn(); ++i) s += std::to_string(g->ckGetEntAt(i)->m_wFlag) + ",";
    s += "|";
    for (int k = 0; k < g->ckGetSelCn(); ++k) s += std::to_string(g->ckGetSelAt(k)) + ",";
    s += "|";
    for (int k = 0; k < CZlGrpCn::SLOT_CN; ++k)
        s += std::to_string(g->theEntCn().kGetSlot(k)) + ":" + std::to_string(g->theSelCnAr().theCn().kGetSlot(k)) + ",";
    s += "|" + std::to_string(g->ckOnUpdateSelStepBack()) + std::to_string(g->ckOnUpdateSelRestore());
    return s;
}

// The members' selection flags.
std::vector<char> selFlags(CZlEntGrp* g) {
    std::vector<char> f(size_t(g->ckGetEntCn()));
    for (int i = 0; i < g->ckGetEntCn(); ++i) f[size_t(i)] = (g->ckGetEntAt(i)->m_wFlag & _CZlEntAttr::SELECTED) != 0;
    return f;
}

// The members a window selection told it selected (from the flags before) are exactly those
// whose flags it set, and it cleared none.
void expectToldSelected(const std::vector<char>& before, CZlEntGrp* g, const std::vector<int>& told) {
    const std::vector<char> after = selFlags(g);
    ASSERT_EQ(before.size(), after.size());
    std::vector<int> set;
    for (size_t i = 0; i < after.size(); ++i) {
        ASSERT_FALSE(before[i] && !after[i]) << "member " << i << " unselected";
        if (after[i] && !before[i]) set.push_back(int(i));
    }
    EXPECT_EQ(told, set);
}

std::string regOf(const CKDReg2D& r) {
    return std::to_string(r.vmin.x) + " " + std::to_string(r.vmin.y) + " " + std::to_string(r.vmax.x) + " " +
           std::to_string(r.vmax.y);
}

// A coordinate taken from an entity of the drawing: a corner of its extent or one of its
// feature points, so that windows, segments and polygons touch them exactly.
tagDVT2D touching(CZlEntGrp* g, QRandomGenerator& rng) {
    CZlEnt* e = g->ckGetEntAt(int(rng.bounded(g->ckGetEntCn())));
    CKDReg2D r;
    r.kPreReg();
    e->coGetReg2D(&r, g);
    if (rng.bounded(2) == 0) return rng.bounded(2) ? r.vmin : r.vmax;
    tagDVT2D f[64];
    const int n = e->ckGetFeatureVts(nullptr);
    if (n <= 0 || n > 56 || e->ckGetFeatureVts(f) <= 0) return r.vmin;
    return f[rng.bounded(quint32(n))];
}

// One random window, crossing, segment collection or fence, the same on both drawings: the
// program's way on a, the plain walk on b; results, flags, record and counters must agree.
void compareRandomSelection(Twin& t, QRandomGenerator& rng, double size) {
    CZlEntGrp* ga = t.a.thisEntGrpRoot();
    CZlEntGrp* gb = t.b.thisEntGrpRoot();
    // A point anywhere or one an entity touches.
    const auto pt = [&] { return rng.bounded(3) == 0 ? touching(ga, rng) : t.at(rng); };
    const int deselect = rng.bounded(4) == 0, toggle = rng.bounded(4) == 0;
    const int clineMode = int(rng.bounded(3)), symbMode = int(rng.bounded(4));
    const int backup = int(rng.bounded(3));
    std::vector<int> filterList;
    if (rng.bounded(6) == 0) {
        filterList.push_back(0);
        for (int k = 0; k < 20; ++k) filterList.push_back(int(rng.bounded(ga->ckGetEntCn())));
        filterList[0] = int(filterList.size()) - 1;
    }
    const int* filter = filterList.empty() ? nullptr : filterList.data();
    int ra = 0, rb = 0;
    std::string extraA, extraB;
    switch (rng.bounded(4)) {
    case 0: {
        tagDVT2D p = pt(), q = pt();
        if (rng.bounded(4) == 0) q = p;
        CKDReg2D wa(std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y));
        CKDReg2D wb = wa;
        const int outside = rng.bounded(3) == 0;
        _kPreSelect(&t.a, 0.1 * size, nullptr);
        const std::vector<char> flags = selFlags(ga);
        std::vector<int> told{-1};
        ra = ga->ckSelectRect(deselect, &wa, outside, toggle, clineMode, symbMode, backup, filter, &told);
        // Only a selection that can only add tells what it selected.
        if (deselect || toggle || outside || filter || !ra) EXPECT_TRUE(told.empty());
        else if (!told.empty()) expectToldSelected(flags, ga, told);
        _kPreSelect(&t.b, 0.1 * size, nullptr);
        rb = ref::selectRect(gb, deselect, &wb, outside, toggle, clineMode, symbMode, backup, filter);
        extraA = regOf(wa);
        extraB = regOf(wb);
        break;
    }
    case 1:
    case 2: {
        tagDVT2D seg[2] = {pt(), pt()};
        if (rng.bounded(5) == 0) seg[1] = {seg[0].x, seg[1].y};
        if (rng.bounded(2)) {
            CKDReg2D qa, qb;
            _kPreSelect(&t.a, 0.1 * size, nullptr);
            ra = ga->ckSelectCross(deselect, seg, toggle, clineMode, symbMode, backup, &qa, filter);
            _kPreSelect(&t.b, 0.1 * size, nullptr);
            rb = ref::selectCross(gb, deselect, seg, toggle, clineMode, symbMode, backup, &qb, filter);
            if (ra) extraA = regOf(qa);
            if (rb) extraB = regOf(qb);
        } else {
            CKIntAr oa, ob;
            const int blocks = int(rng.bounded(2));
            ra = ga->ckSelectCross(oa, seg, clineMode, symbMode, blocks);
            rb = ref::collectCross(gb, ob, seg, clineMode, symbMode, blocks);
            for (int k = 0; k < oa.ckGetCn(); ++k) extraA += std::to_string(oa[k]) + ",";
            for (int k = 0; k < ob.ckGetCn(); ++k) extraB += std::to_string(ob[k]) + ",";
        }
        break;
    }
    default: {
        std::vector<tagDVT2D> poly;
        const int np = 3 + int(rng.bounded(10));
        const tagDVT2D c = pt();
        const double rad = (1.0 + rng.generateDouble() * 30.0) * size;
        for (int k = 0; k < np; ++k) {
            const double a = k * 6.283185307179586 / np, rr = rad * (0.4 + rng.generateDouble());
            poly.push_back(rng.bounded(6) == 0 ? touching(ga, rng)
                                               : tagDVT2D{c.x + rr * std::cos(a), c.y + rr * std::sin(a)});
        }
        const int outside = rng.bounded(3) == 0;
        CKDReg2D qa, qb;
        ra = ga->_ckSelectPolygonVts(np, poly.data(), deselect, &qa, outside, toggle, clineMode, backup,
                                     filter);
        rb = ref::selectPolygon(gb, np, poly.data(), deselect, &qb, outside, toggle, clineMode, backup,
                                filter);
        extraA = regOf(qa);
        extraB = regOf(qb);
        break;
    }
    }
    ASSERT_EQ(ra, rb);
    ASSERT_EQ(extraA, extraB);
    ASSERT_EQ(stateOf(ga), stateOf(gb));
}

TEST(SelectFastPath, AreaSelectionsGiveExactlyThePlainWalksResults) {
    struct Scale {
        double size, offset;
    };
    const Scale scales[] = {{1e-3, 0}, {1, 0}, {1e3, 0}, {1, 1e7}, {1e-3, 1e5}, {1e5, 1e7}};
    int checks = 0;
    for (const Scale& sc : scales) {
        for (quint32 seed = 1; seed <= 6; ++seed) {
            Twin t(seed * 7919 + quint32(sc.size * 3), sc.size, sc.offset);
            CZlEntGrp* ga = t.a.thisEntGrpRoot();
            CZlEntGrp* gb = t.b.thisEntGrpRoot();
            QRandomGenerator rng(seed);
            for (int step = 0; step < 120; ++step) {
                SCOPED_TRACE(testing::Message() << "size " << sc.size << " offset " << sc.offset << " seed " << seed
                                                << " step " << step);
                compareRandomSelection(t, rng, sc.size);
                if (HasFatalFailure()) return;
                ++checks;
                // Now and then everything is cleared, on both.
                if (rng.bounded(10) == 0) {
                    ga->ckExSelectAll(0, 0, 0, 0);
                    gb->ckExSelectAll(0, 0, 0, 0);
                }
            }
        }
    }
    _kPreSelect(nullptr, 0.0, nullptr);
    EXPECT_EQ(checks, 6 * 6 * 120);
}

TEST(SelectFastPath, FencesWithNearlyFlatEdgesReachBeyondTheirExtent) {
    // The inside test takes an edge 1e-8 beyond its ends: with a rise of 1.5e-8 over 100 its
    // scan line at y = -5e-9 crosses at x = -33 and at y = -1e-8 at x = -66.7, so points left
    // of the polygon's extent count inside. Both ways must agree on points there, and on points
    // just beyond that reach.
    const std::vector<tagDVT2D> fences[] = {
        {{0, 0}, {100, 1.5e-8}, {100, 50}, {0, 50}},
        {{0, 0}, {100, -1.5e-8}, {100, -50}, {0, -50}},
        {{1e7, 1e7}, {1e7 + 100, 1e7 + 2e-8}, {1e7 + 100, 1e7 + 50}, {1e7, 1e7 + 50}},
        {{0, 0}, {1e-3, 0}, {1e-3, 0}},
        {{5, 5}, {5, 5}, {5, 5}},
    };
    for (const auto& fence : fences) {
        CZlBase a(1), b(1);
        for (CZlBase* db : {&a, &b}) {
            const tagDVT2D o = fence[0];
            for (double x : {-300.0, -120.0, -99.0, -67.0, -66.6, -66.0, -50.0, -33.0, -20.0, -1e-3, 0.0, 5e-4, 1.0,
                             50.0, 100.0, 150.0, 166.6, 167.0, 199.0, 201.0})
                for (double y : {-1e-8, -5e-9, -1e-9, 0.0, 5e-9, 1e-8, 2e-8, 25.0})
                    db->thisEntGrpRoot()->ckInc(point({o.x + x, o.y + y}), 1, 0, nullptr);
        }
        for (int outside : {0, 1}) {
            CKDReg2D qa, qb;
            const int ra = a.thisEntGrpRoot()->_ckSelectPolygonVts(int(fence.size()), fence.data(), 0, &qa, outside, 0,
                                                                   0, 0, nullptr);
            const int rb = ref::selectPolygon(b.thisEntGrpRoot(), int(fence.size()), fence.data(), 0, &qb, outside, 0,
                                              0, 0, nullptr);
            EXPECT_EQ(ra, rb);
            EXPECT_EQ(regOf(qa), regOf(qb));
            EXPECT_EQ(stateOf(a.thisEntGrpRoot()), stateOf(b.thisEntGrpRoot()));
        }
    }
}

// ---------------------------------------------------------------- the spatial index

// The index serves groups of any size for the lifetime.
struct SmallIndexes {
    int saved = EntBoxIndex::s_minCount;
    SmallIndexes() { EntBoxIndex::s_minCount = 1; }
    ~SmallIndexes() {
        EntBoxIndex::s_minCount = saved;
        _oSetRegCent(0);
        _kPreSelect(nullptr, 0.0, nullptr);
    }
    SmallIndexes(const SmallIndexes&) = delete;
    SmallIndexes& operator=(const SmallIndexes&) = delete;
};

// One random edit, the same on every drawing for the same seed: undoable transforms,
// deletions and additions, undo and redo, and changes made in place outside the undo record
// (a transform, a knot, a member replaced by a new entity that may take its address, an
// insertion that moves the later members, the region-centre switch).
void randomEdit(CZlBase& db, quint32 seed, const Twin& t) {
    QRandomGenerator rng(seed);
    CZlEntGrp* g = db.thisEntGrpRoot();
    const int n = g->ckGetEntCn();
    if (n == 0) return;
    const double s = t.size();
    std::set<int> picked;
    for (int k = 0, m = 1 + int(rng.bounded(6)); k < m; ++k) picked.insert(int(rng.bounded(n)));
    CKIntAr list;
    for (int i : picked) list.kInc(i);
    const tagDVT2D base = t.at(rng);
    const tagDVT2D d{(rng.generateDouble() - 0.5) * 60 * s, (rng.generateDouble() - 0.5) * 60 * s};
    CZlEnt* one = g->ckGetEntAt(int(rng.bounded(n)));
    USHORT type = 0;
    switch (rng.bounded(13)) {
    case 0: g->ckCmdMove(d, 0, &list); break;
    case 1: {
        const double a = rng.generateDouble() * 6.283185307179586;
        g->ckCmdRotate(base, std::sin(a), std::cos(a), 0, nullptr, &list);
        break;
    }
    case 2: g->ckCmdScale(base, 0.2 + rng.generateDouble() * 3.0, 0, &list); break;
    case 3: {
        const tagDVT2D axis[2] = {base, t.at(rng)};
        g->ckCmdMirror(axis, 0, &list);
        break;
    }
    case 4: db.ckOnEditUndo(type); break;
    case 5: db.ckOnEditRedo(type); break;
    case 6: g->ckCmdDel(&list, 0, nullptr, 0); break;
    case 7: {
        CZlEnt* e = rng.bounded(2) ? static_cast<CZlEnt*>(line(base, {base.x + d.x, base.y + d.y}))
                                   : static_cast<CZlEnt*>(arc(base, 5 * s, 0.3, 2.0));
        g->ckCmdInc(e, 1, 0);
        break;
    }
    case 8:
        one->ckMove(d.x, d.y);
        if (rng.bounded(2)) one->ckCalReg2D(nullptr, g);
        break;
    case 9: {
        tagDVT2D p = t.at(rng);
        one->ckChxKnotVt(int(rng.bounded(2)), &p, g);
        break;
    }
    case 10: {
        const int i = int(rng.bounded(n));
        CZlEnt* old = g->ckGetEntAt(i);
        if (isSymb(old)) break;
        const BYTE symb = old->m_bySymb;
        old->ckDel();
        CZlEnt* e = line(base, {base.x + d.x, base.y + d.y});
        e->m_bySymb = symb;
        g->theEntAr()[size_t(i)] = e;
        g->ckReBuildGrpCnAr(1);
        break;
    }
    case 11: g->ckInsert(int(rng.bounded(n + 1)), circle(base, rng.generateDouble() * 5 * s), 1); break;
    default: _oSetRegCent(int(rng.bounded(2))); break;
    }
}

TEST(SelectFastPath, IndexedSelectionsFollowEditsUndosAndRedos) {
    SmallIndexes small;
    const long served = EntBoxIndex::s_served;
    struct Scale {
        double size, offset;
    };
    const Scale scales[] = {{1e-3, 0}, {1, 0}, {1e3, 0}, {1, 1e7}, {1e5, 1e7}};
    for (const Scale& sc : scales) {
        for (quint32 seed = 1; seed <= 4; ++seed) {
            Twin t(seed * 104729 + quint32(sc.size * 7), sc.size, sc.offset);
            QRandomGenerator rng(seed + 17);
            for (int step = 0; step < 150; ++step) {
                SCOPED_TRACE(testing::Message() << "size " << sc.size << " offset " << sc.offset << " seed " << seed
                                                << " step " << step);
                if (rng.bounded(2) == 0) {
                    const quint32 edit = rng.generate();
                    randomEdit(t.a, edit, t);
                    randomEdit(t.b, edit, t);
                    ASSERT_EQ(stateOf(t.a.thisEntGrpRoot()), stateOf(t.b.thisEntGrpRoot()));
                }
                compareRandomSelection(t, rng, sc.size);
                if (HasFatalFailure()) return;
            }
        }
    }
    // The index answered a good share of the queries.
    EXPECT_GT(EntBoxIndex::s_served - served, 300);
}

// Window selections that only add (the index then finds every member inside, however many,
// and the record grows without a walk that counts them all), over large windows whose edges
// lie on extents and feature points, from selections made through the record, by flags alone
// and by a pick whose entry stays first: the same as the plain walk, including edits between.
// The members such a selection tells it selected are exactly those whose flags it set.
TEST(SelectFastPath, GrowingWindowSelectionsGiveThePlainWalksResults) {
    SmallIndexes small;
    const long served = EntBoxIndex::s_served;
    struct Scale {
        double size, offset;
    };
    const Scale scales[] = {{1e-3, 0}, {1, 0}, {1e3, 0}, {1, 1e7}, {1e-3, 1e5}, {1e5, 1e7}};
    int grown = 0, toldCount = 0;
    for (const Scale& sc : scales) {
        for (quint32 seed = 1; seed <= 4; ++seed) {
            Twin t(seed * 15485863u + quint32(sc.size * 11), sc.size, sc.offset);
            CZlEntGrp* ga = t.a.thisEntGrpRoot();
            CZlEntGrp* gb = t.b.thisEntGrpRoot();
            QRandomGenerator rng(seed + 29);
            for (int step = 0; step < 80; ++step) {
                SCOPED_TRACE(testing::Message() << "size " << sc.size << " offset " << sc.offset << " seed " << seed
                                                << " step " << step);
                switch (rng.bounded(8)) {
                case 0: // cleared
                    ga->ckExSelectAll(0, 0, 0, 0);
                    gb->ckExSelectAll(0, 0, 0, 0);
                    break;
                case 1: { // one member through the record, at the end of it
                    const int i = int(rng.bounded(ga->ckGetEntCn()));
                    ga->ckIncSel(i);
                    gb->ckIncSel(i);
                    break;
                }
                case 2: { // one member by its flag alone
                    const int i = int(rng.bounded(ga->ckGetEntCn()));
                    ga->ckGetEntAt(i)->m_wFlag |= _CZlEntAttr::SELECTED;
                    gb->ckGetEntAt(i)->m_wFlag |= _CZlEntAttr::SELECTED;
                    break;
                }
                case 3: {
                    const quint32 edit = rng.generate();
                    randomEdit(t.a, edit, t);
                    randomEdit(t.b, edit, t);
                    break;
                }
                default: break;
                }
                // A third, half or all of the drawing, or an extent, with edges on extents.
                tagDVT2D p = rng.bounded(2) ? touching(ga, rng) : t.at(rng);
                tagDVT2D q = rng.bounded(2) ? touching(ga, rng) : t.at(rng);
                switch (rng.bounded(4)) {
                case 0: q = {p.x + (rng.bounded(2) ? 33.4 : 50.0) * sc.size, sc.offset + 100.0 * sc.size}; break;
                case 1:
                    p = {sc.offset - sc.size, sc.offset - sc.size};
                    q = {sc.offset + 101.0 * sc.size, sc.offset + 101.0 * sc.size};
                    break;
                case 2: {
                    CZlEnt* e = ga->ckGetEntAt(int(rng.bounded(ga->ckGetEntCn())));
                    CKDReg2D r;
                    r.kPreReg();
                    if (e->coGetReg2D(&r, ga)) {
                        p = r.vmin;
                        q = r.vmax;
                    }
                    break;
                }
                default: break;
                }
                CKDReg2D wa(std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y));
                CKDReg2D wb = wa;
                const int clineMode = int(rng.bounded(3)), symbMode = int(rng.bounded(3));
                const int backup = int(rng.bounded(3));
                _kPreSelect(&t.a, 0.1 * sc.size, nullptr);
                const std::vector<char> flags = selFlags(ga);
                std::vector<int> told;
                const int ra = ga->ckSelectRect(0, &wa, 0, 0, clineMode, symbMode, backup, nullptr, &told);
                if (!told.empty()) {
                    expectToldSelected(flags, ga, told);
                    ++toldCount;
                }
                _kPreSelect(&t.b, 0.1 * sc.size, nullptr);
                const int rb = ref::selectRect(gb, 0, &wb, 0, 0, clineMode, symbMode, backup, nullptr);
                ASSERT_EQ(ra, rb);
                ASSERT_EQ(regOf(wa), regOf(wb));
                ASSERT_EQ(stateOf(ga), stateOf(gb));
                grown += ra;
            }
        }
    }
    EXPECT_GT(grown, 200);
    EXPECT_GT(toldCount, 100);
    EXPECT_GT(EntBoxIndex::s_served - served, 600);
}

// Select-all lists the selection in its own walk: the record must be the one made from the
// flags afterwards (the entry first before it stays first while selected, the rest in index
// order) with its counters, from selections made through the record in any order and by
// flags alone, with symbols and their members, filters, hidden layers and markups.
TEST(SelectFastPath, SelectAllRecordIsTheOneTheFlagsGive) {
    int kept = 0;
    for (quint32 seed = 1; seed <= 12; ++seed) {
        Twin t(seed * 104729u, 1.0, 0.0);
        CZlEntGrp* g = t.a.thisEntGrpRoot();
        QRandomGenerator rng(seed + 71);
        for (int step = 0; step < 12; ++step) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " step " << step);
            g->ckExSelectAll(0, 0, 0, 0);
            const int n = g->ckGetEntCn();
            const int picks = int(rng.bounded(4));
            for (int k = 0; k < picks; ++k) g->ckIncSel(int(rng.bounded(quint32(n))));
            if (rng.bounded(2)) g->ckGetEntAt(int(rng.bounded(quint32(n))))->m_wFlag |= _CZlEntAttr::SELECTED;
            const int before = g->ckGetSelCn();
            const int first = before > 0 ? g->ckGetSelAt(0) : -1;
            const int clineMode = int(rng.bounded(3)), symbMode = int(rng.bounded(4));
            const int useFilters = int(rng.bounded(2)), skipMarkups = int(rng.bounded(2));
            const int changed = g->ckSelectAll(1, clineMode, int(rng.bounded(3)), useFilters, symbMode, skipMarkups);
            std::vector<int> want;
            CZlGrpCn counted;
            if (first >= 0 && isSel(g->ckGetEntAt(first))) want.push_back(first);
            for (int i = 0; i < n; ++i) {
                if (!isSel(g->ckGetEntAt(i))) continue;
                if (i != first) want.push_back(i);
                zlgrp::countInto(counted, g->ckGetEntAt(i), 1);
            }
            std::vector<int> got;
            for (int k = 0; k < g->ckGetSelCn(); ++k) got.push_back(g->ckGetSelAt(k));
            ASSERT_EQ(got, want);
            ASSERT_TRUE(g->theSelCnAr().theCn() == counted);
            EXPECT_EQ(changed, g->ckGetSelCn() != before ? 1 : 0);
            kept += want.size() > 1 && want.front() == first && first > want[1];
        }
    }
    EXPECT_GT(kept, 10) << "a first entry kept ahead of lower ones";
}

// The members the index tells lie inside a window are exactly the indexed members other than
// points whose extent (region centres on) lies inside it and has a size: windows whose edges
// lie on extents, and so on the boxes of the index's leaves, over the whole drawing or parts
// of it, with members changed since the build kept aside.
TEST(SelectFastPath, IndexInsideListIsEveryMemberInsideTheWindow) {
    SmallIndexes small;
    struct Scale {
        double size, offset;
    };
    const Scale scales[] = {{1e-3, 0}, {1, 0}, {1e3, 1e7}, {1e5, 0}};
    int held = 0;
    for (const Scale& sc : scales) {
        for (quint32 seed = 1; seed <= 4; ++seed) {
            Twin t(seed * 7727u + quint32(sc.size), sc.size, sc.offset);
            CZlEntGrp* g = t.a.thisEntGrpRoot();
            QRandomGenerator rng(seed + 5);
            for (int step = 0; step < 60; ++step) {
                SCOPED_TRACE(testing::Message() << "size " << sc.size << " seed " << seed << " step " << step);
                if (rng.bounded(8) == 0) randomEdit(t.a, rng.generate(), t);
                tagDVT2D p = touching(g, rng), q = rng.bounded(3) ? touching(g, rng) : t.at(rng);
                if (rng.bounded(6) == 0) {
                    p = {sc.offset - sc.size, sc.offset - sc.size};
                    q = {sc.offset + 101.0 * sc.size, sc.offset + 101.0 * sc.size};
                }
                CKDReg2D win(std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y));
                // Edges just short of the extents they were taken from (within the reach of
                // point marks, which widens the search).
                if (rng.bounded(3) == 0)
                    win = CKDReg2D(win.vmin.x + 1e-6 * sc.size, win.vmin.y + 1e-6 * sc.size,
                                   win.vmax.x - 1e-6 * sc.size, win.vmax.y - 1e-6 * sc.size);
                std::vector<int> out, inside;
                bool served = false;
                for (int k = 0; k < 3 && !served; ++k)
                    served = EntBoxIndex::of(*g).query(*g, win, 0.0, out, 1.0, &inside);
                if (!served) continue;
                std::vector<int> want;
                const int saved = _oSetRegCent(1);
                for (int i = 0; i < g->ckGetEntCn(); ++i) {
                    CZlEnt* e = g->ckGetEntAt(i);
                    const std::type_info& type = typeid(*e);
                    if (type != typeid(CZlLine) && type != typeid(CZlCirc) && type != typeid(CZlArc) &&
                        type != typeid(CZlOval) && type != typeid(CZlEarc))
                        continue;
                    CKDReg2D r;
                    r.kPreReg();
                    if (!e->coGetReg2D(&r, g) || !(r.vmin.x < r.vmax.x || r.vmin.y < r.vmax.y)) continue;
                    if (win.vmin.x <= r.vmin.x && r.vmax.x <= win.vmax.x && win.vmin.y <= r.vmin.y &&
                        r.vmax.y <= win.vmax.y)
                        want.push_back(i);
                }
                _oSetRegCent(saved);
                ASSERT_EQ(inside, want);
                held += int(want.size());
            }
        }
    }
    EXPECT_GT(held, 1000);
}

// The members meeting a region as the index finds them and as the walk over all does.
// The extents kept of the entries as well: the index's own measures stand for the entities'.
std::string clipBothWays(CZlEntGrp* g, const CKDReg2D& box, int disp) {
    CKIntAr fast, plain;
    std::vector<CKDReg2D> fastExt, plainExt;
    int rf = 0, rp = 0;
    {
        const RegClipExtents keep(fastExt);
        rf = g->ckRegClip(g->ckGetEntData(), g->ckGetEntCn(), nullptr, fast, &box, disp, 0);
    }
    EntBoxIndex::s_off = true;
    {
        const RegClipExtents keep(plainExt);
        rp = g->ckRegClip(g->ckGetEntData(), g->ckGetEntCn(), nullptr, plain, &box, disp, 0);
    }
    EntBoxIndex::s_off = false;
    std::string a = std::to_string(rf) + ":", b = std::to_string(rp) + ":";
    for (int k = 0; k < fast.ckGetCn(); ++k) a += std::to_string(fast[k]) + ",";
    for (int k = 0; k < plain.ckGetCn(); ++k) b += std::to_string(plain[k]) + ",";
    EXPECT_EQ(a, b) << "box " << regOf(box);
    // Bit for bit.
    const auto exact = [](const std::vector<CKDReg2D>& ext) {
        std::string s;
        for (const CKDReg2D& r : ext)
            s += QString::asprintf("%a %a %a %a;", r.vmin.x, r.vmin.y, r.vmax.x, r.vmax.y).toStdString();
        return s;
    };
    const std::string ea = exact(fastExt), eb = exact(plainExt);
    EXPECT_EQ(ea, eb) << "box " << regOf(box);
    return a;
}

// Groups of many thousand members (the index reads its result over several words of words in
// use), with boxes from a point to the whole drawing: the clip gives what the plain walk gives,
// and the extents it keeps are those of its entries.
TEST(SelectFastPath, RegionClipsOverManyMembersAsThePlainWalk) {
    SmallIndexes small;
    const long served = EntBoxIndex::s_served;
    int withExtents = 0;
    for (const double size : {1e-3, 1.0, 1e7}) {
        CZlBase db(1);
        CZlEntGrp* g = db.thisEntGrpRoot();
        QRandomGenerator rng(quint32(size * 7) + 29);
        const auto at = [&] { return tagDVT2D{rng.generateDouble() * 1000.0 * size, rng.generateDouble() * 1000.0 * size}; };
        for (int i = 0; i < 9000; ++i) {
            const tagDVT2D p = at();
            const double r = (rng.bounded(10) == 0 ? 0.0 : rng.generateDouble() * 6.0) * size;
            switch (rng.bounded(3)) {
            case 0: g->ckInc(line(p, {p.x + r, p.y - r / 2}), 1, 0, nullptr); break;
            case 1: g->ckInc(circle(p, r), 1, 0, nullptr); break;
            default: g->ckInc(point(p), 1, 0, nullptr); break;
            }
        }
        for (int step = 0; step < 80; ++step) {
            SCOPED_TRACE(testing::Message() << "size " << size << " step " << step);
            const tagDVT2D p = at();
            const double half = size * std::pow(10.0, double(rng.bounded(5)) - 1.0);
            const CKDReg2D box(p.x - half, p.y - half, p.x + half, p.y + half);
            clipBothWays(g, box, 0);
            std::vector<CKDReg2D> kept;
            CKIntAr out;
            {
                const RegClipExtents keep(kept);
                g->ckRegClip(g->ckGetEntData(), g->ckGetEntCn(), nullptr, out, &box, 0, 0);
            }
            // A box over the whole group keeps every member untested, without extents.
            if (kept.empty() && out.ckGetCn() == g->ckGetEntCn()) continue;
            ASSERT_EQ(kept.size(), size_t(out.ckGetCn()));
            withExtents += out.ckGetCn() > 0;
            const int saved = _oSetRegCent(1);
            for (int k = 0; k < out.ckGetCn(); ++k) {
                CKDReg2D r;
                ASSERT_TRUE(entReg(g->ckGetEntAt(out[k]), g, r));
                EXPECT_TRUE(r.vmin.x == kept[size_t(k)].vmin.x && r.vmin.y == kept[size_t(k)].vmin.y &&
                            r.vmax.x == kept[size_t(k)].vmax.x && r.vmax.y == kept[size_t(k)].vmax.y);
            }
            _oSetRegCent(saved);
            if (HasFailure()) return;
        }
    }
    EXPECT_GT(EntBoxIndex::s_served - served, 150);
    EXPECT_GT(withExtents, 80);
}

TEST(SelectFastPath, IndexedRegionClipsFollowEdits) {
    SmallIndexes small;
    const long served = EntBoxIndex::s_served;
    for (double size : {1e-3, 1.0, 1e4}) {
        for (double offset : {0.0, 1e7}) {
            Twin t(quint32(size * 11 + offset / 1e6) + 5, size, offset);
            CZlEntGrp* g = t.a.thisEntGrpRoot();
            QRandomGenerator rng(quint32(size * 13) + 3);
            for (int step = 0; step < 200; ++step) {
                SCOPED_TRACE(testing::Message() << "size " << size << " offset " << offset << " step " << step);
                if (rng.bounded(3) == 0) randomEdit(t.a, rng.generate(), t);
                // Boxes from random corners, from the entities' own extents (touching them on
                // an edge), degenerate to a point, and beside the drawing.
                tagDVT2D p = rng.bounded(2) ? touching(g, rng) : t.at(rng);
                tagDVT2D q = rng.bounded(2) ? touching(g, rng) : t.at(rng);
                if (rng.bounded(5) == 0) q = p;
                if (rng.bounded(8) == 0) q = {p.x + 1e9 * size, p.y + 1e9 * size};
                const CKDReg2D box(std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y));
                clipBothWays(g, box, int(rng.bounded(2)));
                if (HasFailure()) return;
            }
        }
    }
    // The index answered a good share of the queries.
    EXPECT_GT(EntBoxIndex::s_served - served, 150);
}

// A clip for a snap at p within t keeps members of the plain clip only, each with the extent
// the plain clip measures, bit for bit (the index takes them from the entries it walks; points,
// whose marks widen theirs while a surface is registered, and members always offered are
// measured), after edits too.
TEST(SelectFastPath, NearRegionClipsKeepTheExtentsThePlainClipMeasures) {
    SmallIndexes small;
    struct RegSurface {
        CKDC dc;
        ~RegSurface() { CKDC::sm_pcRegKDC = nullptr; }
    } surface;
    const long served = EntBoxIndex::s_served;
    int kept = 0;
    const auto bits = [](const CKDReg2D& r) {
        return QString::asprintf("%a %a %a %a", r.vmin.x, r.vmin.y, r.vmax.x, r.vmax.y).toStdString();
    };
    for (double size : {1e-3, 1.0, 1e7}) {
        for (double offset : {0.0, 1e7}) {
            Twin tw(quint32(size * 5 + offset / 1e6) + 41, size, offset);
            CZlEntGrp* g = tw.a.thisEntGrpRoot();
            QRandomGenerator rng(quint32(size * 17) + 9);
            for (int step = 0; step < 150; ++step) {
                SCOPED_TRACE(testing::Message() << "size " << size << " offset " << offset << " step " << step);
                if (rng.bounded(3) == 0) randomEdit(tw.a, rng.generate(), tw);
                // Point marks of half the size in some runs of steps.
                surface.dc.kInit(0, 0, 4.0 / size, -4.0 / size);
                CKDC::sm_pcRegKDC = (step / 25) % 2 ? &surface.dc : nullptr;
                const tagDVT2D p = rng.bounded(2) ? touching(g, rng) : tw.at(rng);
                const double t = size * std::pow(10.0, double(rng.bounded(4)) - 2.0);
                const CKDReg2D box(p.x - t, p.y - t, p.x + t, p.y + t);
                CKIntAr near, plain;
                std::vector<CKDReg2D> nearExt, plainExt;
                {
                    const RegClipNear around(p, t);
                    const RegClipExtents keep(nearExt);
                    g->ckRegClip(g->ckGetEntData(), g->ckGetEntCn(), nullptr, near, &box, 0, 0);
                }
                EntBoxIndex::s_off = true;
                {
                    const RegClipExtents keep(plainExt);
                    g->ckRegClip(g->ckGetEntData(), g->ckGetEntCn(), nullptr, plain, &box, 0, 0);
                }
                EntBoxIndex::s_off = false;
                ASSERT_EQ(nearExt.size(), size_t(near.ckGetCn()));
                ASSERT_EQ(plainExt.size(), size_t(plain.ckGetCn()));
                int at = 0;
                for (int k = 0; k < near.ckGetCn(); ++k) {
                    while (at < plain.ckGetCn() && plain[at] < near[k]) ++at;
                    ASSERT_TRUE(at < plain.ckGetCn() && plain[at] == near[k]) << "member " << near[k];
                    EXPECT_EQ(bits(nearExt[size_t(k)]), bits(plainExt[size_t(at)])) << "member " << near[k];
                }
                kept += near.ckGetCn();
                if (HasFailure()) return;
            }
        }
    }
    EXPECT_GT(EntBoxIndex::s_served - served, 300);
    EXPECT_GT(kept, 1000);
}

TEST(SelectFastPath, IndexKeepsCoincidentAndZeroSizeExtents) {
    SmallIndexes small;
    const long served = EntBoxIndex::s_served;
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(testing::Message() << "size " << s);
        // Many members on one point, zero-length lines and a zero circle among them, and
        // lines leaving the point along the axes.
        const tagDVT2D p{3 * s, 5 * s};
        CZlBase a(1), b(1);
        for (CZlBase* db : {&a, &b})
            for (int i = 0; i < 600; ++i) {
                CZlEnt* e = i % 4 == 0   ? static_cast<CZlEnt*>(line(p, p))
                            : i % 4 == 1 ? static_cast<CZlEnt*>(circle(p, 0.0))
                            : i % 4 == 2 ? static_cast<CZlEnt*>(line(p, {p.x + s, p.y}))
                                         : static_cast<CZlEnt*>(line(p, {p.x, p.y - s}));
                db->thisEntGrpRoot()->ckInc(e, 1, 0, nullptr);
            }
        const double u = std::nextafter(p.x, 1e300) - p.x;
        const CKDReg2D boxes[] = {
            {p.x, p.y, p.x, p.y},                     // the point itself
            {p.x - s, p.y - s, p.x, p.y},             // touching it from below left
            {p.x, p.y, p.x + s, p.y + s},             // from above right
            {p.x + u, p.y, p.x + s, p.y + s},         // just beside it
            {p.x - s, p.y - 2 * s, p.x + 2 * s, p.y}, // holding everything
            {p.x + s, p.y - s, p.x + 2 * s, p.y},     // touching the far end of the x lines
        };
        for (const CKDReg2D& box : boxes) {
            clipBothWays(a.thisEntGrpRoot(), box, 0);
            for (int sel = 0; sel < 3; ++sel) {
                CKDReg2D wa = box, wb = box;
                const tagDVT2D seg[2] = {box.vmin, box.vmax};
                int ra = 0, rb = 0;
                CKDReg2D qa(0, 0, 0, 0), qb(0, 0, 0, 0);
                const auto run = [&](CZlBase& db, CKDReg2D& w, CKDReg2D& q) {
                    CZlEntGrp* g = db.thisEntGrpRoot();
                    if (sel == 0) return g->ckSelectRect(0, &w, 0, 1, 0, 0, 1, nullptr);
                    if (sel == 1) return g->ckSelectCross(0, seg, 1, 0, 0, 1, &q, nullptr);
                    const tagDVT2D tri[3] = {box.vmin, {box.vmax.x, box.vmin.y}, box.vmax};
                    return g->_ckSelectPolygonVts(3, tri, 0, &q, 0, 1, 0, 1, nullptr);
                };
                _kPreSelect(&a, 0.1 * s, nullptr);
                ra = run(a, wa, qa);
                EntBoxIndex::s_off = true;
                _kPreSelect(&b, 0.1 * s, nullptr);
                rb = run(b, wb, qb);
                EntBoxIndex::s_off = false;
                EXPECT_EQ(ra, rb) << "box " << regOf(box) << " way " << sel;
                EXPECT_EQ(regOf(qa) + regOf(wa), regOf(qb) + regOf(wb));
                EXPECT_EQ(stateOf(a.thisEntGrpRoot()), stateOf(b.thisEntGrpRoot())) << "box " << regOf(box);
            }
        }
    }
    // The index answered a good share of the queries.
    EXPECT_GT(EntBoxIndex::s_served - served, 10);
}

TEST(SelectFastPath, IndexSeesMembersChangedInPlace) {
    SmallIndexes small;
    // Each row changes member 7 (a line from (500, 1) to (501, 2)) or member 8 (an arc about
    // (50, 50)) so that it reaches the box around (500.5, 500), far from everything else.
    struct Row {
        const char* what;
        int index;
        std::function<void(CZlEntGrp*, CZlEnt*)> edit;
    };
    const tagDVT2D far{500.5, 500};
    const Row rows[] = {
        {"moved by its transform alone", 7, [&](CZlEntGrp*, CZlEnt* e) { e->ckMove(0, 499); }},
        {"rotated", 7, [&](CZlEntGrp* g, CZlEnt* e) {
             const tagDVT2D c{500.5, 250.75};
             e->ckRotate(&c, 0.0, -1.0, g);
         }},
        {"scaled", 7, [&](CZlEntGrp* g, CZlEnt* e) { e->ckScale(&far, 0.01, g); }},
        {"mirrored", 7, [&](CZlEntGrp*, CZlEnt* e) { e->_ckMirror(250.75); }},
        {"a knot moved", 7, [&](CZlEntGrp* g, CZlEnt* e) {
             tagDVT2D p = far;
             e->ckChxKnotVt(1, &p, g);
         }},
        {"its fields written, then its extent recalculated", 7, [&](CZlEntGrp* g, CZlEnt* e) {
             static_cast<CZlLine*>(e)->vt[1] = far;
             e->ckCalReg2D(nullptr, g);
         }},
        {"assigned another line", 7, [&](CZlEntGrp*, CZlEnt* e) {
             CZlLine other(attr(), far, {far.x + 1, far.y});
             *static_cast<CZlLine*>(e) = other;
         }},
        {"replaced by a new line at the same place in the array", 7, [&](CZlEntGrp* g, CZlEnt* e) {
             e->ckDel();
             g->theEntAr()[7] = line(far, {far.x + 1, far.y + 1});
         }},
        {"an arc moved", 8, [&](CZlEntGrp*, CZlEnt* e) { e->ckMove(450, 450); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CZlBase db(1);
        CZlEntGrp* g = db.thisEntGrpRoot();
        QRandomGenerator rng(9);
        for (int i = 0; i < 600; ++i) {
            const tagDVT2D p{rng.generateDouble() * 100, rng.generateDouble() * 100};
            CZlEnt* e = i == 7 ? static_cast<CZlEnt*>(line({500, 1}, {501, 2}))
                        : i == 8 ? static_cast<CZlEnt*>(arc({50, 50}, 10, 0.2, 1.2))
                                 : static_cast<CZlEnt*>(line(p, {p.x + 1, p.y}));
            g->ckInc(e, 1, 0, nullptr);
        }
        const CKDReg2D box(far.x - 20, far.y - 20, far.x + 20, far.y + 20);
        // The index is built (on the second query of an unchanged group) and current before
        // the change, and answers after it.
        EXPECT_EQ(clipBothWays(g, box, 0), "0:");
        EXPECT_EQ(clipBothWays(g, box, 0), "0:");
        row.edit(g, g->ckGetEntAt(row.index));
        const long served = EntBoxIndex::s_served;
        EXPECT_EQ(clipBothWays(g, box, 0), "1:" + std::to_string(row.index) + ",");
        EXPECT_EQ(EntBoxIndex::s_served, served + 1);
    }
    // The region clip takes an arc's extent out to its centre (the region-centre switch),
    // whatever the switch stood at when the index was built.
    CZlBase db(1);
    CZlEntGrp* g = db.thisEntGrpRoot();
    for (int i = 0; i < 600; ++i) g->ckInc(arc({0, 0}, 100.0 + i, 0.2, 0.4), 1, 0, nullptr);
    std::string all = "1:";
    for (int i = 0; i < 600; ++i) all += std::to_string(i) + ",";
    for (int on : {0, 1}) {
        _oSetRegCent(on);
        g->ckGetEntAt(0)->ckMove(0, 0);
        EXPECT_EQ(clipBothWays(g, CKDReg2D(-1, -1, 1, 1), 0), all) << "switch " << on;
    }
}

// Between two queries the index looks again only at the members the geometry journal names;
// when other objects were touched meanwhile, when many members moved (more touches than the
// journal holds) or when an entity was freed, it must still find every moved member.
TEST(SelectFastPath, IndexFollowsTheMembersTouchedAmongOtherObjects) {
    SmallIndexes small;
    const long served = EntBoxIndex::s_served;
    for (double s : {1e-3, 1.0, 1e7}) {
        for (int moves : {1, 40, 5000}) {
            for (bool freeOne : {false, true}) {
                SCOPED_TRACE(testing::Message() << "size " << s << " moves " << moves << " free " << freeOne);
                CZlBase db(1);
                CZlEntGrp* g = db.thisEntGrpRoot();
                QRandomGenerator rng(quint32(moves * 7 + (freeOne ? 1 : 0)));
                const auto at = [&] { return tagDVT2D{rng.generateDouble() * 100 * s, rng.generateDouble() * 100 * s}; };
                for (int i = 0; i < 700; ++i) {
                    const tagDVT2D p = at();
                    g->ckInc(i % 3 == 0   ? static_cast<CZlEnt*>(line(p, {p.x + s, p.y}))
                             : i % 3 == 1 ? static_cast<CZlEnt*>(arc(p, s, 0.3, 2.0))
                                          : static_cast<CZlEnt*>(circle(p, 0.5 * s)),
                             1, 0, nullptr);
                }
                const CKDReg2D far(300 * s, 300 * s, 310 * s, 310 * s);
                EXPECT_EQ(clipBothWays(g, far, 0), "0:");
                EXPECT_EQ(clipBothWays(g, far, 0), "0:");
                // Objects outside the group touched between the members' moves.
                CZlLine loose(attr(), {0, 0}, {s, s});
                std::set<int> moved;
                for (int k = 0; k < moves; ++k) {
                    loose.ckMove(s, 0);
                    const int i = int(rng.bounded(700));
                    if ((k % 5 == 0 || moves < 5) && !moved.count(i)) {
                        g->ckGetEntAt(i)->ckMove(305 * s, 305 * s);
                        moved.insert(i);
                    } else {
                        g->ckGetEntAt(i)->ckMove(0, 0);
                    }
                }
                if (freeOne) delete new CZlLine(attr(), {0, 0}, {s, 0});
                // Every moved member is found beside the far box, and nothing else.
                std::string want = "1:";
                for (int i : moved) want += std::to_string(i) + ",";
                EXPECT_EQ(clipBothWays(g, CKDReg2D(250 * s, 250 * s, 1000 * s, 1000 * s), 0), want);
                for (int q = 0; q < 20; ++q) {
                    const tagDVT2D a = at(), b = at();
                    clipBothWays(g, CKDReg2D(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)), 0);
                }
                if (HasFailure()) return;
            }
        }
    }
    EXPECT_GT(EntBoxIndex::s_served - served, 100);
}

TEST(SelectFastPath, IndexStandsAsideWhileMostMembersAreNotIndexed) {
    SmallIndexes small;
    CZlBase db(1);
    CZlEntGrp* g = db.thisEntGrpRoot();
    QRandomGenerator rng(21);
    const auto at = [&] { return tagDVT2D{rng.generateDouble() * 100, rng.generateDouble() * 100}; };
    for (int i = 0; i < 600; ++i) {
        auto* symb = new CZlSymb();
        static_cast<_CZlEntAttr&>(*symb) = attr();
        symb->m_vtIns = at();
        g->ckInc(symb, 1, 0, nullptr);
    }
    for (int i = 0; i < 100; ++i) {
        const tagDVT2D p = at();
        g->ckInc(line(p, {p.x + 2, p.y + 1}), 1, 0, nullptr);
    }
    const auto clips = [&] {
        for (int k = 0; k < 20; ++k) {
            const tagDVT2D p = at();
            clipBothWays(g, CKDReg2D(p.x, p.y, p.x + 10, p.y + 10), 0);
        }
    };
    long served = EntBoxIndex::s_served;
    clips();
    EXPECT_EQ(EntBoxIndex::s_served, served);
    // Once lines are most of the group the index serves again.
    for (int i = 0; i < 2000; ++i) {
        const tagDVT2D p = at();
        g->ckInc(line(p, {p.x + 2, p.y + 1}), 1, 0, nullptr);
    }
    served = EntBoxIndex::s_served;
    clips();
    EXPECT_GT(EntBoxIndex::s_served, served + 15);
}

// What the point pickers find at p: the nearest rule both ways, the list of hits and the
// interactive pick (which changes the selection).
std::string pointPicks(CZlEntGrp* g, const tagDVT2D& p, int deselect) {
    std::string out;
    CZlEnt* e = nullptr;
    int idx = -1, part = -1;
    double d = -1;
    for (int includeSel : {0, 1}) {
        int r = g->_ckSelObj(&p, &e, &idx, includeSel, 0, nullptr, &part, &d, nullptr, 1);
        out += std::to_string(r) + ":" + std::to_string(idx) + "/" + std::to_string(part) + "/" + std::to_string(d) + " ";
        r = g->_ckSelObjReverse(&p, &e, &idx, includeSel, 0, nullptr, &part, &d, nullptr, 1, includeSel);
        out += std::to_string(r) + ":" + std::to_string(idx) + "/" + std::to_string(part) + "/" + std::to_string(d) + " ";
    }
    // The hover pick of the commands, either selection state.
    for (int both : {0, 1}) {
        idx = -1;
        const int r = g->ckNaviSelectObj(0, &p, &idx, both, 0, 0, nullptr, 1);
        out += "navi " + std::to_string(r) + ":" + std::to_string(idx) + " ";
    }
    std::vector<CZlEnt*> ents;
    CKIntAr found;
    out += std::to_string(g->_ckSelObjCnt(&p, ents, found, 1, 0)) + ":";
    for (int k = 0; k < found.ckGetCn(); ++k) out += std::to_string(found[k]) + ",";
    CKDReg2D region;
    CKIntAr changed;
    idx = -1;
    const int r = g->ckSelectObj(deselect, &p, &region, &e, &idx, 0, deselect, 0, 0, 1, &changed, nullptr);
    out += " pick " + std::to_string(r) + ":" + std::to_string(idx) + " " + (r ? regOf(region) : std::string());
    for (int k = 0; k < changed.ckGetCn(); ++k) out += "," + std::to_string(changed[k]);
    return out;
}

TEST(SelectFastPath, PointPicksGiveThePlainWalksResults) {
    SmallIndexes small;
    const long served = EntBoxIndex::s_served;
    struct Scale {
        double size, offset;
    };
    const Scale scales[] = {{1e-3, 0}, {1, 0}, {1e3, 0}, {1, 1e7}, {1e5, 1e7}};
    for (const Scale& sc : scales) {
        for (quint32 seed = 1; seed <= 3; ++seed) {
            Twin t(seed * 7727 + quint32(sc.size * 5), sc.size, sc.offset);
            QRandomGenerator rng(seed + 41);
            // A drawing surface whose point marks reach about a tenth of the drawing's unit
            // size, and another ten times finer: the pick follows the marks' size as it changes.
            CKDC coarse, fine;
            coarse.kInit(0, 0, 20.0 / sc.size, -20.0 / sc.size);
            fine.kInit(0, 0, 200.0 / sc.size, -200.0 / sc.size);
            for (int step = 0; step < 120; ++step) {
                SCOPED_TRACE(testing::Message() << "size " << sc.size << " offset " << sc.offset << " seed " << seed
                                                << " step " << step);
                if (rng.bounded(3) == 0) {
                    const quint32 edit = rng.generate();
                    randomEdit(t.a, edit, t);
                    randomEdit(t.b, edit, t);
                }
                CZlEntGrp* ga = t.a.thisEntGrpRoot();
                const int way = int(rng.bounded(3));
                tagDVT2D p = way == 0 ? touching(ga, rng) : t.at(rng);
                if (way == 2 && ga->ckGetEntCn() > 0) {
                    BYTE kind = 0;
                    if (const tagDVT2D* v = ga->ckGetEntAt(int(rng.bounded(ga->ckGetEntCn())))->_ckGetAnyVt(&kind))
                        p = *v;
                }
                const double tol = (rng.bounded(4) == 0 ? 0.0 : rng.generateDouble() * 3.0) * sc.size;
                const int surface = int(rng.bounded(3));
                CKDC::s_ckBeginGetReg2DView(surface == 0 ? nullptr : surface == 1 ? &coarse : &fine);
                const int deselect = int(rng.bounded(2));
                _kPreSelect(&t.a, tol, nullptr);
                const std::string fast = pointPicks(ga, p, deselect);
                EntBoxIndex::s_off = true;
                _kPreSelect(&t.b, tol, nullptr);
                const std::string plain = pointPicks(t.b.thisEntGrpRoot(), p, deselect);
                EntBoxIndex::s_off = false;
                CKDC::s_ckEndGetReg2DView();
                ASSERT_EQ(fast, plain) << "at " << p.x << " " << p.y << " tolerance " << tol;
                ASSERT_EQ(stateOf(ga), stateOf(t.b.thisEntGrpRoot()));
            }
        }
    }
    // The index answered a good share of the picks.
    EXPECT_GT(EntBoxIndex::s_served - served, 1000);
}

// Clusters of hits whose distances from the pick tie within the nearest rule's tolerance or
// just miss it (concentric circles and arcs, tangent lines, points on the circle, radii apart
// by 0 to 1e-3 of the drawing's size) in random order: the pick passes over candidates by
// their distance from the index alone, and must still take the entity the rule takes.
TEST(SelectFastPath, PicksAmongTiedHitsGiveThePlainWalksResults) {
    SmallIndexes small;
    struct Scale {
        double size, offset;
    };
    const Scale scales[] = {{1e-3, 0}, {1, 0}, {1e3, 0}, {1, 1e7}, {1e5, 1e7}};
    for (const Scale& sc : scales) {
        for (quint32 seed = 1; seed <= 3; ++seed) {
            CZlBase fastDb{1}, plainDb{1};
            const auto centreOf = [&](QRandomGenerator& rng) {
                return tagDVT2D{sc.offset + rng.generateDouble() * 100 * sc.size,
                                sc.offset + rng.generateDouble() * 100 * sc.size};
            };
            std::vector<std::pair<tagDVT2D, double>> rings;
            for (CZlBase* db : {&fastDb, &plainDb}) {
                QRandomGenerator rng(seed * 131 + quint32(sc.size));
                rings.clear();
                CZlEntGrp* g = db->thisEntGrpRoot();
                for (int c = 0; c < 10; ++c) {
                    const tagDVT2D o = centreOf(rng);
                    const double r = (1 + rng.generateDouble() * 4) * sc.size;
                    rings.emplace_back(o, r);
                    for (int k = 0; k < 14; ++k) {
                        // 0, or a difference from 1e-3 down to about 1e-15 of the size.
                        const double dr = rng.bounded(4) == 0 ? 0.0
                                                              : std::ldexp(rng.generateDouble(), -10 - int(rng.bounded(40))) *
                                                                    sc.size;
                        const double a = rng.generateDouble() * 6.283185307179586;
                        const tagDVT2D on{o.x + (r + dr) * std::cos(a), o.y + (r + dr) * std::sin(a)};
                        const tagDVT2D along{-std::sin(a) * sc.size, std::cos(a) * sc.size};
                        CZlEnt* e = nullptr;
                        switch (rng.bounded(4)) {
                        case 0: e = circle(o, r + dr); break;
                        case 1: e = arc(o, r + dr, a - 1.0, a + 1.0 + rng.generateDouble()); break;
                        case 2: e = line({on.x - along.x, on.y - along.y}, {on.x + along.x, on.y + along.y}); break;
                        default: e = point(on); break;
                        }
                        g->ckInc(e, 1, 0, nullptr);
                    }
                }
            }
            QRandomGenerator rng(seed + 977);
            for (int step = 0; step < 150; ++step) {
                const auto& [o, r] = rings[rng.bounded(quint32(rings.size()))];
                const double a = rng.generateDouble() * 6.283185307179586;
                const double off = (rng.generateDouble() - 0.5) * std::ldexp(1.0, -int(rng.bounded(40))) * sc.size;
                const tagDVT2D p{o.x + (r + off) * std::cos(a), o.y + (r + off) * std::sin(a)};
                const double tol = (0.05 + rng.generateDouble()) * sc.size;
                SCOPED_TRACE(testing::Message() << "size " << sc.size << " offset " << sc.offset << " seed " << seed
                                                << " step " << step);
                _kPreSelect(&fastDb, tol, nullptr);
                const std::string fast = pointPicks(fastDb.thisEntGrpRoot(), p, 0);
                EntBoxIndex::s_off = true;
                _kPreSelect(&plainDb, tol, nullptr);
                const std::string plain = pointPicks(plainDb.thisEntGrpRoot(), p, 0);
                EntBoxIndex::s_off = false;
                ASSERT_EQ(fast, plain) << "at " << p.x << " " << p.y << " tolerance " << tol;
            }
        }
    }
}

} // namespace

// A snap at p within t takes from a member only its hits and its feature, middle and crossing
// points, which lie on its curve or at its centre: the near query may leave out a member only
// when its hit test at t fails and all its feature and middle points lie farther than t. Random
// drawings at sizes 1e-3 to 1e7 (also far from the origin), members whose curve, end, centre
// or position lies at t from p (a hair nearer, at, or a hair farther), zero lengths and radii,
// and lines whose ends were exchanged within their box after the index was built (its curve
// changes, its box does not).
TEST(SelectFastPath, NearQueryLeavesOutOnlyMembersWithNothingWithinReach) {
    SmallIndexes small;
    const long served = EntBoxIndex::s_served;
    int leftOut = 0;
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        for (double o : {0.0, 1e7}) {
            SCOPED_TRACE(testing::Message() << "size " << s << " offset " << o);
            CZlBase db(1);
            CZlEntGrp* g = db.thisEntGrpRoot();
            QRandomGenerator rng(quint32(17 + s));
            const auto at = [&](double x, double y) { return tagDVT2D{o + x * s, o + y * s}; };
            const tagDVT2D p = at(50, 50);
            const double t = 2.0 * s;
            for (int i = 0; i < 600; ++i) {
                const tagDVT2D c = at(30 + rng.generateDouble() * 40, 30 + rng.generateDouble() * 40);
                const double r = (rng.bounded(10) == 0 ? 0.0 : rng.generateDouble() * 6.0) * s;
                const double a0 = rng.generateDouble() * 6.283185307179586, a1 = a0 + 0.3 + rng.generateDouble() * 5;
                switch (rng.bounded(6)) {
                case 0:
                case 1: g->ckInc(line(c, {c.x + r * std::cos(a0), c.y + r * std::sin(a0)}), 1, 0, nullptr); break;
                case 2: g->ckInc(circle(c, r), 1, 0, nullptr); break;
                case 3: g->ckInc(arc(c, r + 0.5 * s, a0, a1), 1, 0, nullptr); break;
                case 4: g->ckInc(point(c), 1, 0, nullptr); break;
                default: g->ckInc(oval(c, r + s, 0.5 * (r + s), a0), 1, 0, nullptr); break;
                }
            }
            // At the edge of reach, each in its own direction from p.
            int dir = 0;
            for (double hair : {-1e-12, 0.0, 1e-12, 1e-6}) {
                const double d = t * (1.0 + hair);
                const auto toward = [&](double dist) {
                    const double a = 0.37 * ++dir;
                    return std::pair(tagDVT2D{p.x + dist * std::cos(a), p.y + dist * std::sin(a)},
                                     tagDVT2D{std::cos(a), std::sin(a)});
                };
                auto [c, u] = toward(d); // a large circle's centre
                g->ckInc(circle(c, 5 * t), 1, 0, nullptr);
                std::tie(c, u) = toward(d); // an end of a line pointing away
                g->ckInc(line(c, {c.x + 3 * t * u.x, c.y + 3 * t * u.y}), 1, 0, nullptr);
                std::tie(c, u) = toward(d); // a line touching the circle of reach
                g->ckInc(line({c.x - 4 * t * u.y, c.y + 4 * t * u.x}, {c.x + 4 * t * u.y, c.y - 4 * t * u.x}), 1, 0,
                         nullptr);
                std::tie(c, u) = toward(d); // an arc's end, its circle bending away
                g->ckInc(arc({c.x + 3 * t * u.x, c.y + 3 * t * u.y}, 3 * t, std::atan2(-u.y, -u.x) - 0.2,
                             std::atan2(-u.y, -u.x)),
                         1, 0, nullptr);
                std::tie(c, u) = toward(d); // a point, a zero-length line, a circle of no radius
                g->ckInc(point(c), 1, 0, nullptr);
                std::tie(c, u) = toward(d);
                g->ckInc(line(c, c), 1, 0, nullptr);
                std::tie(c, u) = toward(d);
                g->ckInc(circle(c, 0.0), 1, 0, nullptr);
                g->ckInc(circle(p, d), 1, 0, nullptr); // a circle around p
            }
            // Diagonals of boxes with a corner near p, drawn along the far diagonal first.
            std::vector<int> swapped;
            for (int k = 0; k < 4; ++k) {
                const double lo = -0.5 * t + 0.3 * k * t, hi = 8 * t;
                swapped.push_back(g->ckGetEntCn());
                g->ckInc(line({p.x + lo, p.y + hi}, {p.x + hi, p.y + lo}), 1, 0, nullptr);
            }
            EntBoxIndex& index = EntBoxIndex::of(*g);
            const CKDReg2D box(p.x - t, p.y - t, p.x + t, p.y + t);
            std::vector<int> near, all;
            for (int pass = 0; pass < 3; ++pass) {
                if (pass == 2)
                    for (int i : swapped) {
                        auto* l = static_cast<CZlLine*>(g->ckGetEntAt(i));
                        std::swap(l->vt[0].y, l->vt[1].y);
                        static_cast<CZlEnt*>(l)->ckCalReg2D(nullptr, g);
                    }
                // (the first query finds no index, the second builds it)
                const bool answered = index.queryNear(*g, box, p, t, near);
                ASSERT_EQ(answered, pass > 0);
            }
            ASSERT_TRUE(index.query(*g, box, 0.0, all));
            ASSERT_TRUE(std::includes(all.begin(), all.end(), near.begin(), near.end()));
            for (int i : swapped) EXPECT_TRUE(std::binary_search(near.begin(), near.end(), i)) << "member " << i;
            _kPreSelect(&db, t, nullptr);
            const int leftBefore = leftOut;
            for (int i = 0; i < g->ckGetEntCn(); ++i) {
                if (std::binary_search(near.begin(), near.end(), i)) continue;
                CZlEnt* e = g->ckGetEntAt(i);
                CKDReg2D r;
                if (!entReg(e, g, r) || !r.kIsOverlap(box)) continue;
                ++leftOut;
                SCOPED_TRACE(testing::Message() << "member " << i << " type " << e->ckType());
                EXPECT_EQ(hitOf(e, p).hit, 0);
                std::vector<tagDVT2D> pts(size_t(std::max(0, e->ckGetFeatureVts(nullptr))) + 8);
                const int nf = e->ckGetFeatureVts(pts.data());
                const int nm = e->ckGetMiddleVts(pts.data() + nf);
                for (int k = 0; k < nf + nm; ++k)
                    EXPECT_GT(zlsnap::dist2(p, pts[size_t(k)]), t * t) << "point " << k;
            }
            EXPECT_GT(leftOut, leftBefore);
            _kPreSelect(nullptr, 0.0, nullptr);
        }
    }
    // The index answered every near query after its build.
    EXPECT_GT(leftOut, 60);
    EXPECT_EQ(EntBoxIndex::s_served - served, 4 * 2 * 3);
}
