// Selection by a segment, a rectangle and a polygon, select-all, the symbol checks and the
// selection masks of the entity group.

#include "db/select/sel_support.h"

#include "db/core/grp_cn.h"

#include "db/core/ent_grp_db.h"
#include "db/geom/mvar.h"
#include "db/geom/polygon.h"
#include "db/geom/ptrk_grp.h"
#include "db/geom/sub_grp.h"
#include "db/select/ent_box_index.h"
#include "db/special/symb.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <vector>

using namespace zlsel;

namespace {

// The pre-test of a segment: the line through it passes through or touches an extent that
// overlaps the segment's.
class SegmentTest {
public:
    explicit SegmentTest(const tagDVT2D* s) : m_a(s[1].y - s[0].y), m_b(s[0].x - s[1].x) {
        CKDReg2D::kGetReg2D(s[0], s[1], &m_box);
        m_c = -(m_a * s[0].x + m_b * s[0].y);
    }
    bool meets(const CKDReg2D& r) const {
        if (r.vmax.x < m_box.vmin.x || r.vmin.x > m_box.vmax.x || r.vmax.y < m_box.vmin.y || r.vmin.y > m_box.vmax.y)
            return false;
        const double v0 = f(r.vmin.x, r.vmin.y);
        return v0 * f(r.vmax.x, r.vmin.y) <= 0.0 || v0 * f(r.vmax.x, r.vmax.y) <= 0.0 ||
               v0 * f(r.vmin.x, r.vmax.y) <= 0.0;
    }

private:
    double f(double x, double y) const { return m_a * x + m_b * y + m_c; }
    double m_a, m_b, m_c = 0.0;
    CKDReg2D m_box;
};

// The extent and the segment pre-test, which settle most entities, then the mode and filter
// checks and the entity's own crossing test of the selections by a segment; r receives the
// entity's extent.
bool crossedBy(CZlEnt* e, CZlEntGrp* grp, const tagDVT2D* seg, const SegmentTest& pre, int clineMode, int symbMode,
               CKDReg2D& r) {
    if (!entReg(e, grp, r) || !pre.meets(r)) return false;
    if (!grp->ckExIsEnableDispEnt(e, 2)) return false;
    if (!clineModeOk(e, clineMode) || symbExcluded(e, symbMode) || !filtersPass(grp->thisDbBase(), e)) return false;
    return e->ckSelectCross(seg) != 0;
}

// An all-clear selection filter in force for the lifetime, when none is in force.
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
    TempSelFilter(const TempSelFilter&) = delete;
    TempSelFilter& operator=(const TempSelFilter&) = delete;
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

// Sets the drawing's selection-filter-in-force flag for the lifetime.
class FilterOnFlag {
public:
    FilterOnFlag(CZlBase* base, int on) : m_base(base) {
        if (!base) return;
        m_saved = base->m_bFilterSelOn;
        base->m_bFilterSelOn = on ? 1 : 0;
    }
    FilterOnFlag(const FilterOnFlag&) = delete;
    FilterOnFlag& operator=(const FilterOnFlag&) = delete;
    ~FilterOnFlag() {
        if (m_base) m_base->m_bFilterSelOn = m_saved;
    }

private:
    CZlBase* m_base;
    int32_t m_saved = 0;
};

// The insertion point of a symbol or block.
bool insertionPoint(CZlEnt* e, tagDVT2D& out) {
    if (const auto* s = dynamic_cast<const _CZlSymb*>(e)) {
        out = s->m_vtIns;
        return true;
    }
    return false;
}

// The extent an area selection tests: a symbol's insertion point, a block's box, else the
// stored extent.
bool testReg(CZlEnt* e, CZlEntGrp* grp, CKDReg2D& r) {
    const int type = e->ckType();
    tagDVT2D ins;
    if (type == kTypeSymb && insertionPoint(e, ins)) {
        r.kInit(ins);
        return true;
    }
    if (type == kTypeBlock)
        if (CZlBlock* b = CZlBlock::s_ckAsBlock(e)) return b->coGetBoxReg2D(&r, nullptr) != 0;
    if ((type == 28 || type == 29) && zlgrp::refFrameReg(e, r)) return true;
    return entReg(e, grp, r);
}

// How far the inside test of a closed polygon (_kIsVtInsidePolygon) reaches: its scan lines
// take edges up to 1e-8 beyond their ends in y (edges flatter than that are left out), so a
// crossing lies at most 1e-8 * |dx| / |dy| beyond its edge's x range, and a point counts
// inside within 1e-8 of a crossing. The reach is the polygon's extent widened by the largest
// such overshoot, with room for rounding; no point of an extent beyond it is inside.
class PolygonReach {
public:
    explicit PolygonReach(const std::vector<tagDVT2D>& loop) {
        CKDReg2D box;
        box.kPreReg();
        box.kExpand(int(loop.size()), loop.data());
        const double size = std::max(box.dx(), box.dy());
        const double far = std::max({std::fabs(box.vmin.x), std::fabs(box.vmax.x), std::fabs(box.vmin.y),
                                     std::fabs(box.vmax.y)});
        const double slack = 1e-6 * (far + size) + 1e-6;
        constexpr double kScanEnds = 1e-8;
        double over = 0.0;
        for (size_t i = 0; i + 1 < loop.size(); ++i) {
            const double dy = std::fabs(loop[i + 1].y - loop[i].y);
            if (dy < kScanEnds) continue;
            over = std::max(over, std::min(box.dx(), kScanEnds * std::fabs(loop[i + 1].x - loop[i].x) / dy));
        }
        over *= 1.0 + 1e-6;
        m_reach = CKDReg2D(box.vmin.x - over - slack, box.vmin.y - slack, box.vmax.x + over + slack,
                           box.vmax.y + slack);
        m_valid = std::isfinite(m_reach.vmin.x) && std::isfinite(m_reach.vmin.y) && std::isfinite(m_reach.vmax.x) &&
                  std::isfinite(m_reach.vmax.y);
    }
    // The reach, when it could be told.
    bool valid() const { return m_valid; }
    const CKDReg2D& reach() const { return m_reach; }
    // The extent, widened as the feature points are taken from it, lies wholly beyond.
    bool beyond(const CKDReg2D& r) const {
        if (!m_valid) return false;
        const double t = 2e-9;
        return r.vmax.x + t < m_reach.vmin.x || r.vmin.x - t > m_reach.vmax.x || r.vmax.y + t < m_reach.vmin.y ||
               r.vmin.y - t > m_reach.vmax.y;
    }

private:
    CKDReg2D m_reach;
    bool m_valid = false;
};

// Runs step(i) for every candidate position below n in order, skipping those a step moved
// past (over a symbol's members); with no candidates, for every position. With ents (the
// group's array), the entities a few candidates ahead are fetched while a step runs.
template <class Step>
void walkAt(const std::vector<int>* cands, int n, Step step, CZlEnt* const* ents = nullptr) {
    if (!cands) {
        for (int i = 0; i < n; ++i)
            step(i);
        return;
    }
    constexpr size_t kAhead = 8;
    const std::vector<int>& c = *cands;
    int next = 0;
    for (size_t k = 0; k < c.size(); ++k) {
        if (ents && k + kAhead < c.size() && c[k + kAhead] >= 0 && c[k + kAhead] < n)
            __builtin_prefetch(ents[c[k + kAhead]]);
        if (c[k] < next || c[k] >= n) continue;
        int i = c[k];
        step(i);
        next = i + 1;
    }
}

// What a selection pass notes of each entity once it has dealt with it, in index order: the
// selected ones and, when asked, the counters. The selection record (and the counters) are
// then rebuilt without a second walk over the group. A pass over candidate positions
// notes nothing: the record and the counters are then taken by one walk at the end.
class PassNotes {
public:
    PassNotes(CZlEntGrp& grp, bool count, const std::vector<int>* cands = nullptr)
        : m_grp(grp), m_ents(grp.ckGetEntData()), m_n(grp.ckGetEntCn()), m_count(count), m_cands(cands) {
        m_cn.ckEmpty();
    }
    // Runs step(i) for every index (or candidate) in order (a step may move i on over a
    // symbol's members; candidates it passed are skipped) and notes the entities it passed as
    // they stand after it.
    template <class Step>
    void walk(Step step) {
        if (m_cands) {
            m_whole = false;
            walkAt(m_cands, m_n, step, m_ents);
            return;
        }
        for (int i = 0; i < m_n; ++i) {
            const int from = i;
            step(i);
            note(from, i);
        }
    }
    // Notes the entities from .. to as they stand now.
    void note(int from, int to) {
        for (int k = from; k <= to && k < m_n; ++k) {
            if (isSel(m_ents[k])) m_sel.push_back(k);
            if (m_count) zlgrp::countInto(m_cn, m_ents[k], 1);
        }
    }
    // An entity noted before has changed since: the selection is rebuilt by a walk.
    void spoil() { m_whole = false; }
    // Whether the pass visits candidate positions only.
    bool byCandidates() const { return m_cands != nullptr; }
    // The selection record as rebuildSelection makes it after a pass over candidates that only
    // selected the members at added (ascending; addedCn counts them), without counting every
    // selected member again: a walk over the flags finds the selected members, and when they
    // are the record's entries and the added ones, the counters are the entries' counted
    // afresh and the added ones'. False (nothing changed) when they are not.
    bool growSelection(const std::vector<int>& added, const CZlGrpCn& addedCn) {
        CKSelCnAr& rec = m_grp.theSelCnAr();
        const int cn = rec.GetSize();
        const UINT* old = rec.GetData();
        for (int k = 0; k < cn; ++k)
            if (old[k] >= UINT(m_n) || !isSel(m_ents[old[k]])) return false;
        const int first = cn > 0 ? int(old[0]) : -1;
        std::vector<UINT> list;
        list.reserve(size_t(cn) + added.size());
        if (first >= 0) list.push_back(UINT(first));
        size_t selected = 0;
        for (int i = 0; i < m_n; ++i) {
            if (i + 16 < m_n) __builtin_prefetch(m_ents[i + 16]);
            if (!isSel(m_ents[i])) continue;
            ++selected;
            if (i != first) list.push_back(UINT(i));
        }
        // Entries repeated, or selected members out of the record, make the counts differ.
        if (selected != size_t(cn) + added.size()) return false;
        CZlGrpCn cnt;
        for (int k = 0; k < cn; ++k) zlgrp::countInto(cnt, m_ents[old[k]], 1);
        for (int slot = 0; slot < CZlGrpCn::SLOT_CN; ++slot) cnt.kAddSlot(slot, addedCn.kGetSlot(slot));
        rec.SetSize(int(list.size()));
        std::copy(list.begin(), list.end(), rec.GetData());
        rec.theCn() = cnt;
        return true;
    }
    // The counters as a recount gives them.
    const CZlGrpCn& counters() {
        settle();
        return m_cn;
    }
    // The selection record rebuilt as selRebuildKeepFirst does: the first entry stays first
    // while it is selected, the others follow in index order.
    void rebuildSelection() {
        settle();
        CKSelCnAr& rec = m_grp.theSelCnAr();
        const int first = rec.GetSize() > 0 ? int(rec.GetAt(0)) : -1;
        rec.ckEmptySel();
        if (first >= 0 && first < m_n && isSel(m_ents[first])) m_grp._ckIncSelCnAr(m_ents[first], first);
        for (int i : m_sel)
            if (i != first) m_grp._ckIncSelCnAr(m_ents[i], i);
    }

private:
    // Takes the selected entities (and the counters of a pass that noted none) by a walk when
    // the notes do not hold them.
    void settle() {
        if (m_whole) return;
        m_whole = true;
        m_sel.clear();
        const bool count = m_count && m_cands;
        for (int i = 0; i < m_n; ++i) {
            CZlEnt* e = m_ents[i];
            if (isSel(e)) m_sel.push_back(i);
            if (count) zlgrp::countInto(m_cn, e, 1);
        }
    }

    CZlEntGrp& m_grp;
    CZlEnt** m_ents;
    int m_n;
    bool m_count;
    const std::vector<int>* m_cands;
    bool m_whole = true;
    std::vector<int> m_sel;
    CZlGrpCn m_cn;
};

// Selects (or deselects) an ordinary entity by the two modes; true when it changed.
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

} // namespace

// ---------------------------------------------------------------- by a segment

int CZlEntGrp::ckSelectCross(int deselect, const tagDVT2D* seg, int toggle, int clineMode, int symbMode,
                             int backupKind, CKDReg2D* region, const int* filter) {
    if (region) region->kPreReg();
    CZlBase* base = m_pBase;
    if (base) base->ckSetFilterPropSel();
    CZlEnt** ents = m_entAr.data();
    const int n = ckGetEntCn();
    const SegmentTest pre(seg);
    CKDReg2D segBox;
    CKDReg2D::kGetReg2D(seg[0], seg[1], &segBox);
    std::vector<int> buf;
    PassNotes notes(*this, false, filter ? nullptr : candidates(*this, segBox, 0.0, buf));
    bool changed = false;
    notes.walk([&](int& i) {
        CZlEnt* e = ents[i];
        if (!listed(filter, i) || isMarkup(e) || isBlanked(e) || isDeleted(e)) return;
        CKDReg2D r;
        if (!crossedBy(e, this, seg, pre, clineMode, symbMode, r)) return;
        if (isSymb(e)) {
            int mc = 0;
            CKDReg2D sr;
            if (_ckSelectSymb(deselect, toggle, i, symbMode, n, ents, &sr, &mc)) {
                changed = true;
                if (region && sr.kIsValid()) region->kExpand(sr);
            }
            i += mc;
            return;
        }
        if (!applyModes(e, deselect, toggle)) return;
        changed = true;
        if (region) region->kExpand(r);
    });
    if (!changed) return 0;
    if (backupKind) ckBackupSel(backupKind, nullptr);
    notes.rebuildSelection();
    return 1;
}

int CZlEntGrp::ckSelectCross(CKIntAr& out, const tagDVT2D* seg, int clineMode, int symbMode, int includeBlocks) {
    out.ckSetCn(0);
    CZlBase* base = m_pBase;
    if (base) base->ckSetFilterPropSel();
    CZlEnt** ents = m_entAr.data();
    const int n = ckGetEntCn();
    const SegmentTest pre(seg);
    CKDReg2D segBox;
    CKDReg2D::kGetReg2D(seg[0], seg[1], &segBox);
    std::vector<int> buf;
    bool symbChanged = false;
    walkAt(candidates(*this, segBox, 0.0, buf), n, [&](int& i) {
        CZlEnt* e = ents[i];
        if (isMarkup(e) || isBlanked(e)) return;
        CKDReg2D r;
        if (!crossedBy(e, this, seg, pre, clineMode, symbMode, r)) return;
        if (!includeBlocks && e->ckType() == kTypeBlock) return;
        if (isSymb(e)) {
            int mc = 0;
            if (_ckSelectSymb(0, 0, i, symbMode, n, ents, nullptr, &mc)) {
                out.kInc(i);
                symbChanged = true;
            }
            i += mc;
            return;
        }
        out.kInc(i);
    });
    // Symbols selected on the way keep the selection record in step with the flags.
    if (symbChanged) selRebuildKeepFirst();
    return out.ckGetCn() > 0 ? 1 : 0;
}

// ---------------------------------------------------------------- by a rectangle

int CZlEntGrp::ckSelFindSymb(tagDVT2D* pt, int selected, int clineMode) {
    const int n = ckGetEntCn();
    for (int i = 0; i < n; ++i) {
        CZlEnt* e = m_entAr[size_t(i)];
        if (!isBlockFromSymb(e) || isMarkup(e) || isBlanked(e)) continue;
        if ((selected != 0) != isSel(e)) continue;
        int p = 0;
        double d = 0.0;
        if (!e->ckSelect(pt, &p, &d)) continue;
        if (!clineModeOk(e, clineMode) || !ckExIsEnableDispEnt(e, 2)) return 0;
        tagDVT2D ins;
        if (insertionPoint(e, ins)) *pt = ins;
        return 1;
    }
    return 0;
}

int CZlEntGrp::ckSelectRect(int deselect, CKDReg2D* rect, int outside, int toggle, int clineMode, int symbMode,
                            int backupKind, const int* filter, std::vector<int>* grown) {
    m_selWork3 = -1;
    if (grown) grown->clear();
    CZlBase* base = m_pBase;
    if (base) base->ckSetFilterPropSel();
    TempSelFilter clear(base);
    CZlEnt** ents = m_entAr.data();
    const int n = ckGetEntCn();
    CKDReg2D symbReg;
    symbReg.kPreReg();
    const CKDReg2D win = *rect;
    std::vector<int> buf;
    // A selection that can only add members outside symbols visits the members the index
    // finds however many they are, and adds them to the selection record without a walk.
    // Members the index knows to lie inside the window need no extent of their own.
    const bool onlyAdds = !deselect && !toggle && !outside && !filter && symbMode != 3;
    std::vector<int> inside;
    const std::vector<int>* cands = nullptr;
    if (onlyAdds) {
        if (EntBoxIndex::of(*this).query(*this, win, 0.0, buf, 1.0, &inside)) cands = &buf;
    } else if (!filter && !outside) {
        cands = candidates(*this, win, 0.0, buf);
    }
    PassNotes notes(*this, false, cands);
    bool grows = onlyAdds && cands;
    std::vector<int> added;
    CZlGrpCn addedCn;
    size_t nextInside = 0;
    bool changed = false, met = false;
    // The display state read once for the walk (as ckExIsEnableDispEnt reads it each time).
    const zlgrp::DispTest shown(m_pBase, m_bShowBlanked != 0);
    notes.walk([&](int& i) {
        CZlEnt* e = ents[i];
        if (!listed(filter, i) || isMarkup(e) || isBlanked(e) || isDeleted(e)) return;
        // The extent first: it settles most entities before the costlier checks.
        while (nextInside < inside.size() && inside[nextInside] < i) ++nextInside;
        bool in = nextInside < inside.size() && inside[nextInside] == i;
        if (!in) {
            CKDReg2D tr;
            if (!testReg(e, this, tr)) return;
            in = win.vmin.x <= tr.vmin.x && tr.vmax.x <= win.vmax.x && win.vmin.y <= tr.vmin.y &&
                 tr.vmax.y <= win.vmax.y;
        }
        if (in == (outside != 0)) return;
        if (!shown(e, 2) || !clineModeOk(e, clineMode) || symbExcluded(e, symbMode)) return;
        if (!filtersPass(base, e) || !e->coIsSelPossible()) return;
        const int type = e->ckType();
        if (type == 28 || type == 29 || type == kTypeBlock) {
            CKDReg2D full;
            if (entReg(e, this, full)) symbReg.kExpand(full);
            met = true;
        }
        if (type == kTypeSymb) {
            int mc = 0;
            CKDReg2D sr;
            if (_ckSelectSymb(deselect, toggle, i, symbMode == 3 ? 0 : symbMode, n, ents, &sr, &mc)) {
                if (sr.kIsValid()) symbReg.kExpand(sr);
                met = true;
                grows = false;
            }
            i += mc;
            return;
        }
        const bool before = changed;
        if (!applyModes(e, deselect, toggle)) return;
        changed = true;
        if (grows) {
            added.push_back(i);
            zlgrp::countInto(addedCn, e, 1);
        }
        if (symbMode == 3 && before) {
            int j = i - 1;
            while (j >= 0 && !isSymb(ents[j]))
                --j;
            if (j >= 0 && !isSel(ents[j])) {
                int mc = 0;
                CKDReg2D sr;
                if (_ckSelectSymb(deselect, toggle, j, 0, n, ents, &sr, &mc) && sr.kIsValid())
                    symbReg.kExpand(sr);
                notes.spoil();
                i += mc;
            }
        }
    });
    if (!changed && !met) return 0;
    if (backupKind) ckBackupSel(backupKind, nullptr);
    if (!grows || !notes.growSelection(added, addedCn)) notes.rebuildSelection();
    if (met && symbReg.kIsValid()) rect->kExpand(symbReg);
    if (grown && grows) grown->swap(added);
    return 1;
}

// ---------------------------------------------------------------- by a polygon

namespace {

// The fence loop of ckSelectPolygon while it runs: the polygon selection then asks the loop's
// composite curve whether the points lie inside, and the polygon it is given is only the
// curve's extent (its reach).
struct FenceLoop {
    CZlSubGrp* curve;
    int nChains;
    const int32_t* counts;
};
const FenceLoop* g_fenceLoop = nullptr;

class FenceScope {
public:
    explicit FenceScope(const FenceLoop& f) { g_fenceLoop = &f; }
    FenceScope(const FenceScope&) = delete;
    FenceScope& operator=(const FenceScope&) = delete;
    ~FenceScope() { g_fenceLoop = nullptr; }
};

} // namespace

int CZlEntGrp::ckSelectPolygon(int deselect, CKDReg2D* region, int outside, int toggle, int clineMode, int backupKind,
                               const int* filter) {
    CZlPtrkGrp* loop = thisPtrkGrpLoop();
    if (!loop || loop->ckGetCn() == 0) return 0;
    CZlSubGrp curve;
    if (!loop->ckGetCZlSubGrp(&curve)) return 0;
    // The tracks of each closed loop form one chain; without loop counts all form one.
    std::vector<int32_t> counts(loop->m_loopCn.begin(), loop->m_loopCn.end());
    long long sum = 0;
    for (int32_t c : counts) sum += c;
    if (counts.empty() || sum != curve.ckGetCn()) counts.assign(1, curve.ckGetCn());
    CKDReg2D box;
    curve.ckCalReg2D(&box);
    if (!(box.vmin.x <= box.vmax.x && box.vmin.y <= box.vmax.y)) return 0;
    const tagDVT2D corners[4] = {box.vmin, {box.vmax.x, box.vmin.y}, box.vmax, {box.vmin.x, box.vmax.y}};
    const FenceLoop fence{&curve, int(counts.size()), counts.data()};
    FenceScope scope(fence);
    return _ckSelectPolygonVts(4, corners, deselect, region, outside, toggle, clineMode, backupKind, filter);
}

int CZlEntGrp::_ckSelectPolygonVts(int np, const tagDVT2D* poly, int deselect, CKDReg2D* region, int outside,
                                   int toggle, int clineMode, int backupKind, const int* filter) {
    if (np < 3 || !poly) return 0;
    // The inside test takes the polygon closed by repeating its first point.
    std::vector<tagDVT2D> loop(poly, poly + np);
    if (loop.back().x != loop.front().x || loop.back().y != loop.front().y) loop.push_back(loop.front());
    CZlBase* base = m_pBase;
    if (base) base->ckSetFilterPropSel();
    if (region) region->kPreReg();
    TempSelFilter clear(base);
    CZlEnt** ents = m_entAr.data();
    const int n = ckGetEntCn();
    CKDReg2D symbReg;
    symbReg.kPreReg();
    bool changed = false;
    const PolygonReach reach(loop);
    std::vector<tagDVT2D> pts, all;
    // The counters and the selection record are rebuilt at the end, from what the pass notes.
    // Without the outside switch only members whose extent meets the reach can change.
    std::vector<int> buf;
    const CKDReg2D& rb = reach.reach();
    const double far =
        std::max({std::fabs(rb.vmin.x), std::fabs(rb.vmin.y), std::fabs(rb.vmax.x), std::fabs(rb.vmax.y)});
    PassNotes notes(*this, true,
                    (filter || outside || !reach.valid()) ? nullptr : candidates(*this, rb, 1e-8 + 1e-12 * far, buf));
    notes.walk([&](int& i) {
        CZlEnt* e = ents[i];
        if (!listed(filter, i) || isMarkup(e) || isBlanked(e) || isDeleted(e)) return;
        // The extent first: a test extent beyond the polygon's reach holds no point inside it.
        CKDReg2D tr;
        if (!testReg(e, this, tr)) return;
        const bool beyond = reach.beyond(tr);
        if (beyond && !outside) return;
        if (!ckExIsEnableDispEnt(e, 2) || !clineModeOk(e, clineMode)) return;
        if (!filtersPass(base, e) || !e->coIsSelPossible()) return;
        pts.clear();
        tagDVT2D ins;
        const int type = e->ckType();
        if (type == kTypeSymb && insertionPoint(e, ins)) {
            pts.push_back(ins);
        } else if (type == 28 || type == 29) {
            pts.resize(4);
            tr.kGetVt4(pts.data());
        } else {
            const int fn = e->ckGetFeatureVts(nullptr);
            if (fn > 0) {
                all.assign(size_t(fn) + 8, tagDVT2D{0.0, 0.0});
                const int got = e->ckGetFeatureVts(all.data());
                for (int k = 0; k < std::min(fn, got > 0 ? got : fn); ++k)
                    if (tr.kIsInSide(all[size_t(k)], 1e-9)) pts.push_back(all[size_t(k)]);
            }
        }
        if (pts.empty()) return;
        const bool inside =
            !beyond &&
            (g_fenceLoop ? g_fenceLoop->curve->_ckIsInSide(int(pts.size()), pts.data(), g_fenceLoop->nChains,
                                                           g_fenceLoop->counts, 0.0) != 0
                         : _kIsVtInsidePolygonEx(int(loop.size()), loop.data(), int(pts.size()), pts.data()) != 0);
        if (inside == (outside != 0)) return;
        if (type == kTypeSymb) {
            int mc = 0;
            CKDReg2D sr;
            if (_ckSelectSymb(deselect, toggle, i, 0, n, ents, &sr, &mc)) {
                changed = true;
                if (sr.kIsValid()) symbReg.kExpand(sr);
            }
            i += mc;
            return;
        }
        if (!applyModes(e, deselect, toggle)) return;
        changed = true;
        CKDReg2D r;
        if (region && entReg(e, this, r)) region->kExpand(r);
    });
    if (region && symbReg.kIsValid()) region->kExpand(symbReg);
    if (changed && backupKind) ckBackupSel(backupKind, nullptr);
    // As ckReBuildGrpCnAr(1).
    theEntCn() = notes.counters();
    notes.rebuildSelection();
    return changed ? 1 : 0;
}

// ---------------------------------------------------------------- everything

int CZlEntGrp::ckSelectAll(int select, int clineMode, int backupKind, int useFilters, int symbMode,
                           int skipMarkups) {
    m_selWork3 = -1;
    const int n = ckGetEntCn();
    if (n == 0) return 0;
    const int before = m_selCnAr.GetSize();
    // An existing restore backup stays while the process-wide restore switch is on.
    if (backupKind && !(backupKind == 2 && ckOnUpdateSelRestore() && _CKMVar::sm_nMode_SelRestore))
        ckBackupSel(backupKind, nullptr);
    CZlBase* base = m_pBase;
    if (useFilters && base) {
        base->ckSetFilterPropSel();
        base->ckSetFilterSel();
    }
    const auto filtered = [&](CZlEnt* e) { return useFilters && !filtersPass(base, e); };
    CZlEnt** ents = m_entAr.data();
    const int passMode = symbMode == 3 ? 0 : symbMode;
    if (select) {
        // The display state stands for the whole walk (a symbol's filter switch is put back).
        const zlgrp::DispTest shown(m_pBase, m_bShowBlanked != 0);
        // The selected members are listed and counted as the walk leaves them, in index order:
        // the record is then made without a second walk.
        std::vector<UINT> listed;
        listed.reserve(size_t(n));
        CZlGrpCn counted;
        const auto visit = [&](int& i) {
            CZlEnt* e = ents[i];
            if (skipMarkups && isMarkup(e)) return;
            if (!shown(e, 2) || !clineModeOk(e, clineMode) || symbExcluded(e, symbMode)) return;
            if (filtered(e) || !e->coIsSelPossible()) return;
            if (isSymb(e)) {
                int mc = 0;
                {
                    FilterOnFlag flag(base, useFilters);
                    _ckSelectSymb(0, 0, i, passMode, n, ents, nullptr, &mc);
                }
                i += mc;
                return;
            }
            e->_ckSelOn();
        };
        constexpr int kAhead = 16;
        for (int i = 0; i < n; ++i) {
            if (i + kAhead < n) __builtin_prefetch(ents[i + kAhead]);
            const int from = i;
            visit(i);
            for (int k = from; k <= i && k < n; ++k) {
                if (!isSel(ents[k])) continue;
                listed.push_back(UINT(k));
                zlgrp::countInto(counted, ents[k], 1);
            }
        }
        // As selRebuildKeepFirst: the first entry stays first while it is selected.
        const int first = before > 0 && m_selCnAr.GetSize() > 0 ? int(m_selCnAr.GetAt(0)) : -1;
        if (first >= 0 && first < n && isSel(ents[first])) {
            const auto at = std::lower_bound(listed.begin(), listed.end(), UINT(first));
            std::rotate(listed.begin(), at, at + 1);
        }
        m_selCnAr.SetSize(int(listed.size()));
        std::copy(listed.begin(), listed.end(), m_selCnAr.GetData());
        m_selCnAr.theCn() = counted;
        return m_selCnAr.GetSize() != before ? 1 : 0;
    } else {
        if (before == 0) return 0;
        for (int i = 0; i < n; ++i) {
            CZlEnt* e = ents[i];
            if (!clineModeOk(e, clineMode) || (symbMode == 3 && !isSymb(e)) || filtered(e)) continue;
            if (isSymb(e)) {
                int mc = 0;
                int res = 0;
                {
                    FilterOnFlag flag(base, useFilters);
                    res = _ckSelectSymb(1, 0, i, passMode, n, ents, nullptr, &mc);
                }
                if (!(res == 0 && mc != 0)) e->_ckSelOff();
                i += mc;
                continue;
            }
            e->_ckSelOff();
        }
    }
    m_selCnAr.ckEmptySel();
    for (int i = 0; i < n; ++i)
        if (isSel(ents[i])) _ckIncSelCnAr(ents[i], i);
    return m_selCnAr.GetSize() != before ? 1 : 0;
}

// ---------------------------------------------------------------- symbol checks

int CZlEntGrp::ckIsSymbOpeEditAble(int selectMembers) {
    if (ckIsSymbEditAble()) return 1;
    const int n = ckGetEntCn();
    int symb = -1;
    for (int k = 0; k < m_selCnAr.GetSize() && symb < 0; ++k) {
        const int i = int(m_selCnAr.GetAt(k));
        if (i >= 0 && i < n && isSymb(m_entAr[size_t(i)])) symb = i;
    }
    if (symb < 0) return 0;
    if (selectMembers && _ckSelSymbMember(symb + 1, n, m_entAr.data(), 1, nullptr, 0) > 0) ckReBuildGrpCnAr(1);
    return 1;
}

namespace {

// Symbols, their references and OLE objects, which cannot go into a registered symbol.
int symbolLikeCn(const CZlGrpCn& c) { return c.kGetSymbCn() + c.kGetRefEntCn() + c.kGetCn(48); }

// What a dynamic symbol cannot hold.
int dynaForbiddenCn(const CZlGrpCn& c) {
    return c.kGetSymbolizedCn() + c.kGetCn(48) + c.kGetParamCn() + c.kGetRefEntCn() + c.kGetSymbCn();
}

} // namespace

int CZlEntGrp::ckIsEnableRegSymb() {
    const int n = ckGetEntCn();
    return n > 0 && n > symbolLikeCn(m_entCn) ? 1 : 0;
}

int CZlEntGrp::ckIsEnableRegSymbSel() {
    const int n = m_selCnAr.GetSize();
    return n > 0 && n > symbolLikeCn(m_selCnAr.theCn()) ? 1 : 0;
}

int CZlEntGrp::ckIsEnableDynaRegSymb() {
    const int n = ckGetEntCn();
    return n > 0 && n > dynaForbiddenCn(m_entCn) - m_entCn.kGetDynSymbSubCn() ? 1 : 0;
}

int CZlEntGrp::ckIsEnableDynaRegSymbSel() {
    const int n = m_selCnAr.GetSize();
    return n > 0 && n > dynaForbiddenCn(m_selCnAr.theCn()) ? 1 : 0;
}

// ---------------------------------------------------------------- masks

namespace {

bool isParamTypeSelArea(int t) { return t == 44 || t == 45 || t == 53 || t == 70; }

} // namespace

// Deselects the selected entities the predicate strips and recounts everything; true when
// any was stripped.
template <class Strip>
static bool stripSelection(CZlEntGrp& grp, CKDReg2D* region, Strip strip) {
    grp.theSelCnAr().ckEmptySel();
    grp.theEntCn().ckEmpty();
    if (region) region->kPreReg();
    bool any = false;
    const int n = grp.ckGetEntCn();
    for (int i = 0; i < n; ++i) {
        CZlEnt* e = grp.ckGetEntAt(i);
        if (isSel(e) && strip(e)) {
            e->_ckSelOff();
            any = true;
            CKDReg2D r;
            if (region && entReg(e, &grp, r)) region->kExpand(r);
        }
        grp._ckIncGrpCnAr(e, i, 1);
    }
    return any;
}

int CZlEntGrp::_ckSelSymbMaskDyna(CKDReg2D* region) {
    const CZlGrpCn& c = m_selCnAr.theCn();
    if (c.kGetSymbCn() + c.kGetRefEntCn() + c.kGetParamCn() + c.kGetCn(48) + c.kGetSymbolizedCn() == 0) return 0;
    stripSelection(*this, region, [](CZlEnt* e) {
        const int t = e->ckType();
        return t == 27 || e->ckIsSymbolized() || t == 28 || t == 29 || isParamTypeSelArea(t) || t == 48;
    });
    return 1;
}

int CZlEntGrp::_ckSelSymbMaskFile(CKDReg2D* region) {
    const CZlGrpCn& c = m_selCnAr.theCn();
    if (c.kGetSymbCn() + c.kGetRefEntCn() + c.kGetCn(48) == 0) return 0;
    stripSelection(*this, region, [](CZlEnt* e) {
        const int t = e->ckType();
        return t == 27 || t == 28 || t == 29 || t == 48;
    });
    return 1;
}

// References stay: whether one can become a block member comes with the references.
int CZlEntGrp::_ckSelMaskBlock(CKDReg2D* region) {
    const CZlGrpCn& c = m_selCnAr.theCn();
    if (c.kGetParamCn() + c.kGetRefEntCn() + c.kGetSymbolizedCn() == 0) return 0;
    return stripSelection(*this, region,
                          [](CZlEnt* e) {
                              return isParamTypeSelArea(e->ckType()) || (e->ckIsSymbolized() && !isSymb(e));
                          })
               ? 1
               : 0;
}

int CZlEntGrp::_ckSelMaskOrderAble(CKDReg2D* region) {
    return stripSelection(*this, region, [](CZlEnt* e) { return isCLine(e) || !e->coIsOrderAble(); }) ? 1 : 0;
}

// ---------------------------------------------------------------- print extent

int CZlBase::ckGetSelReg2D_Print(CKDReg2D* out) {
    CZlEntGrp* grp = thisEntGrp();
    if (!out || !grp) return 0;
    out->kPreReg();
    const double a = zlgrp::printAngle(this);
    const tagDVT2D org = zlgrp::printOrigin(this);
    const double sn = std::sin(-a), cs = std::cos(-a);
    int any = 0;
    for (int k = 0; k < grp->ckGetSelCn(); ++k) {
        CZlEnt* e = grp->ckGetEntAt(grp->ckGetSelAt(k));
        if (!e || isCLine(e) || !CZlEnt::s_ckIsPrintAbleEnt(e->ckType())) continue;
        CKDReg2D r;
        const int type = e->ckType();
        const bool have = (type == 28 || type == 29 || type == kTypeBlock) ? zlgrp::printReg(e, org, sn, cs, r)
                                                                           : entReg(e, grp, r);
        if (!have) continue;
        out->kExpand(r);
        any = 1;
    }
    return any;
}
