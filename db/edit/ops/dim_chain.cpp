// Joined and layered dimension chains of the entity group: the chain queries, the previous
// dimension of a layer, splitting a dimension, inserting into a layered chain and the span of
// joined dimensions.

#include "db/edit/ops/dim_chain.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/int_array.h"
#include "db/edit/ops/attr_chg.h"
#include "db/edit/ops/del_support.h"
#include "db/edit/undo/cmd_dim_chain.h"
#include "db/text/dim.h"
#include "db/text/dim_geo.h"
#include "db/text/diml.h"

#include <algorithm>
#include <vector>

using namespace dimgeo;

namespace zledit {

CZlDim* dimAt(CZlEntGrp* grp, int index) {
    CZlEnt* e = grp ? grp->ckGetEntAt(index) : nullptr;
    return e && e->ckIsDimEnt() ? dynamic_cast<CZlDim*>(e) : nullptr;
}

bool dimLineDir(CZlEnt* ent, tagDVT2D* dir) {
    // Only type 12 has the two points used here; for other entities dir stays unwritten.
    auto* d = ent && ent->ckType() == 12 ? dynamic_cast<CZlDiml*>(ent) : nullptr;
    if (!d) return false;
    *dir = dimUnit(sub(d->m_diml.pts[3], d->m_diml.pts[2]), {0.0, 0.0});
    return true;
}

void updateDimChains(CZlEntGrp* grp, int n, const int* list, CKDReg2D* region) {
    CZlEnt* const* ents = grp->ckGetEntData();
    const int count = grp->ckGetEntCn();
    std::vector<int> tops;
    for (int k = 0; k < n; ++k) {
        const int i = list[k];
        const int top = CZlDim::s_ckGetDimJoinTop(ents, i, 0);
        // Chains are recognised by their top, so several listed members of one chain cause a
        // single update.
        if (std::find(tops.begin(), tops.end(), top) != tops.end()) continue;
        tops.push_back(top);
        // For an unjoined dimension the range ends just before it. If it is its own top, the range
        // is empty and the chain update is skipped.
        const int end = CZlDim::s_ckGetDimJoinByte(ents[i]) == 0 ? i - 1 : CZlDim::s_ckGetDimJoinEnd(ents, i, count);
        if (end < top) continue;
        CKDReg2D r;
        r.kPreReg();
        const std::vector<int> members = run(top, end - top + 1);
        grp->ckUpdateEnts(int(members.size()), members.data(), &r);
        if (region) region->kExpand(r);
    }
}

} // namespace zledit

namespace {

bool isChainKind(CZlEnt* e) { return e && (e->ckType() == 12 || e->ckType() == 20); }

// Linear and half dimensions of the group (selected ones unless all).
int chainKindCount(CZlEntGrp& g, int all) {
    int n = 0;
    for (int i = 0; i < g.ckGetEntCn(); ++i) {
        CZlEnt* e = g.ckGetEntAt(i);
        if (isChainKind(e) && (all || e->ckIsSelected())) ++n;
    }
    return n;
}

// Distance of q from its foot on the line a-b.
double offLine(const tagDVT2D& q, const tagDVT2D& a, const tagDVT2D& b) { return dist(q, foot(q, a, b)); }

} // namespace

// ---------------------------------------------------------------- queries

int CZlEntGrp::ckGetDimJoinTopLay(int index, int lowest, int withLayStart) {
    // An index outside the group is returned unchanged, so callers cannot tell it from a dimension
    // that is its own layer top.
    if (index < 0 || index >= ckGetEntCn()) return index;
    return CZlDim::s_ckGetDimJoinTopLay(ckGetEntData(), index, std::max(lowest, 0), withLayStart);
}

int CZlEntGrp::ckGetDimJoinEndLay(int index) {
    if (index < 0 || index >= ckGetEntCn()) return index;
    return CZlDim::s_ckGetDimJoinEndLay(ckGetEntData(), index, ckGetEntCn());
}

// A null list stands for the indexes 0..n-1. The all flag only decides whether the query runs:
// when it is 0, some linear or half dimension must be selected, but the reported dimensions need
// not be selected themselves.
int CZlEntGrp::ckGetDimJoinAr(int n, const int* list, int all, CKIntAr& out) {
    out.ckEmpty();
    if (chainKindCount(*this, all) == 0) return 0;
    for (int k = 0; k < n; ++k) {
        const int i = list ? list[k] : k;
        if (CZlDim::s_ckGetDimJoinByte(ckGetEntAt(i)) != 0) out.kInc(i);
    }
    return out.ckGetCn();
}

int CZlEntGrp::s_ckGetDimJoinTerminalAr(CZlEnt* const* ents, int count, int n, const int* list, CKIntAr& tops,
                                         CKIntAr& ends) {
    tops.ckEmpty();
    ends.ckEmpty();
    int end = -1;
    for (int k = 0; k < n; ++k) {
        const int i = list ? list[k] : k;
        // Skipping everything up to the last found end reports each chain once, but depends on an
        // ascending list. For chains 2..5 and 8..9, the list {3, 4, 9} gives tops {2, 8} and ends
        // {5, 9}; in the order {9, 3} the first chain would be lost.
        if (i < 0 || i >= count || i <= end || CZlDim::s_ckGetDimJoinByte(ents[i]) == 0) continue;
        const int top = CZlDim::s_ckGetDimJoinTop(ents, i, 0);
        end = std::max(CZlDim::s_ckGetDimJoinEnd(ents, top, count), i);
        tops.kInc(top);
        ends.kInc(end);
    }
    return tops.ckGetCn();
}

int CZlEntGrp::ckGetDimJoinTerminalAr(int n, const int* list, int all, CKIntAr& tops, CKIntAr& ends) {
    tops.ckEmpty();
    ends.ckEmpty();
    if (chainKindCount(*this, all) == 0) return 0;
    // Without a list, n is cut to the entity count; with one, n is the list's own length and must
    // not be reduced.
    return s_ckGetDimJoinTerminalAr(ckGetEntData(), ckGetEntCn(), std::min(n, list ? n : ckGetEntCn()), list, tops,
                                    ends);
}

CZlEnt* CZlEntGrp::ckGetLastDimJ(int* index, int lowest) {
    // The scan runs from the end, so the most recently placed joined dimension wins. When none is
    // found, index is not written.
    for (int i = ckGetEntCn() - 1; i >= std::max(lowest, 0); --i) {
        CZlDim* d = zledit::dimAt(this, i);
        if (d && d->m_dimAttr.m_byChain != 0) {
            if (index) *index = i;
            return d;
        }
    }
    return nullptr;
}

// Walks back over the unbroken run of linear dimensions at the end of the group, no further than
// the nearest chain head. Without a pick point the first hit from the end is returned; with one,
// the hit whose lines pass closest to it. The result is -1 when nothing fits.
int CZlEntGrp::ckFindPreviusSameLayDiml(const tagDVT2D& org, int layer, const tagDVT2D* pick) {
    int best = -1;
    double bestDist = 0.0;
    for (int i = ckGetEntCn() - 1; i >= 0; --i) {
        auto* d = dynamic_cast<CZlDiml*>(ckGetEntAt(i));
        if (!d || d->ckType() != 12) break;
        const bool head = d->m_dimAttr.m_byChain == 2;
        // The head serves as a fallback whatever its origin and layer. Once a pick has found a
        // candidate, the head must match like the others to replace it.
        if (head && (!pick || best < 0)) return i;
        const tagDVT2D* p = d->m_diml.pts;
        if (same(p[11], org) && d->m_dimAttr.m_byTierNo == layer) {
            if (!pick) return i;
            // The pick is measured to both lines, taken as infinite, and the nearer one counts. On
            // a tie the strict comparison below keeps the dimension with the higher index.
            const double off = std::min(offLine(*pick, p[6], p[8]), offLine(*pick, p[7], p[9]));
            if (best < 0 || off < bestDist) {
                best = i;
                bestDist = off;
            }
        }
        if (head) break;
    }
    return best;
}

int CZlEntGrp::s_ckGetEnableInsertDimStatus(CZlEnt* dim) {
    auto* d = dim && dim->ckIsDimEnt() ? dynamic_cast<CZlDim*>(dim) : nullptr;
    return d ? int(d->m_dimAttr.ckGetEnableInsDimStatus()) : 0;
}

int CZlEntGrp::ckGetEnableInsertDimStatus(int index) {
    CZlEnt* e = nullptr;
    // An index of -1 means the selected entity, which must then be the only one.
    if (index == -1) {
        if (ckGetSelCn() != 1) return 0;
        e = ckGetEntAt(int(ckGetSelData()[0]));
    } else {
        e = ckGetEntAt(index);
    }
    if (!e || (e->ckType() != 12 && e->ckType() != 14 && e->ckType() != 20)) return 0;
    return s_ckGetEnableInsertDimStatus(e);
}

// ---------------------------------------------------------------- split and insertion

int CZlEntGrp::ckCmdSplitDim(int index, const tagDVT2D& pt, CKDReg2D* region, int child) {
    CZlDim* d = zledit::dimAt(this, index);
    if (!d) return 0;
    tagDVT2D p = pt;
    // An ordinate dimension is not replaced: the new one is inserted at index, in front of it. If
    // the insertion fails the group has not taken the new dimension, so it is deleted here.
    if (d->ckType() == 14) {
        CKDReg2D made;
        made.kPreReg();
        CZlDim* n = d->ckSplitDim(this, &p, 1, &made, 1, 0);
        if (!n) return 0;
        n->_ckSelOff();
        CZlEnt* ents[1] = {n};
        const int ok = ckCmdInsert(index, 1, ents, child, region, 0, nullptr);
        if (!ok) n->ckDel();
        else if (region) region->kExpand(made);
        return ok;
    }
    if (d->ckType() != 12) return 0;
    CZlEnt* next = ckGetEntAt(index + 1);
    // Only a following linear dimension with mark 1 continues the serial run. Marks 0, 2 and 3
    // each end it, since 3 begins another layer.
    const bool chainEnd = !next || next->ckType() != 12 || CZlDim::s_ckGetDimJoinByte(next) != 1;
    const int status = d->_ckGetSplitStatus(pt, chainEnd ? 1 : 0, nullptr);
    // Status 3 is refused here, whereas ckCmdInsLayDim gives it a place of its own.
    if (status == 0 || status == 3) return 0;
    d->ckClearValPost(0);
    // The split is carried out on a duplicate, so the original stays in the group until ckCmdSplit
    // exchanges it for the pair.
    auto* k = static_cast<CZlDim*>(d->ckDup(this));
    if (!k) return 0;
    CKDReg2D local;
    local.kPreReg();
    CZlDim* n = k->ckSplitDim(this, &p, 1, &local, status, 0);
    if (!n) {
        k->ckDel();
        return 0;
    }
    // Status 1 puts the new part in front of the shortened copy, other statuses behind it. Either
    // way the first of the pair is deselected and the second keeps its selection state.
    CZlEnt* pair[2] = {n, k};
    if (status == 1) {
        n->_ckSelOff();
    } else {
        k->_ckSelOff();
        pair[0] = k;
        pair[1] = n;
    }
    const int ok = ckCmdSplit(index, 2, pair, child);
    if (ok && region) region->kExpand(local);
    return ok;
}

int CZlEntGrp::ckCmdInsLayDim(const tagDVT2D& pt, int index, double spacing, CKDReg2D* region, int child) {
    CZlDim* d = zledit::dimAt(this, index);
    if (!d || !isChainKind(d)) return 0;
    CZlEnt* const* ents = ckGetEntData();
    const int count = ckGetEntCn();
    CZlEnt* next = ckGetEntAt(index + 1);
    const int nextJoin = CZlDim::s_ckGetDimJoinByte(next);
    // Unlike in ckCmdSplitDim, mark 3 does not end the chain here, because a layered chain runs on
    // into the next layer.
    const bool chainEnd = !next || !isChainKind(next) || nextJoin == 0 || nextJoin == 2;
    const int status = d->_ckGetSplitStatus(pt, chainEnd ? 1 : 0, nullptr);
    if (status == 0) return 0;
    const int top = CZlDim::s_ckGetDimJoinTopLay(ents, index, 0, 0);
    const int end = CZlDim::s_ckGetDimJoinEndLayContinued(ents, index, count);
    int at = -1;
    if (status == 3) {
        // Past the serial run from the top: the new dimension goes after it.
        int w = top;
        // Neighbours are serial when point 1 of one equals point 0 of the next exactly, without a
        // tolerance.
        while (w + 1 < count && isChainKind(ents[w + 1])) {
            const tagDVT2D a = static_cast<CZlDim*>(ents[w])->ckGetPaFeatureVts(nullptr, nullptr, nullptr)[1];
            const tagDVT2D b = static_cast<CZlDim*>(ents[w + 1])->ckGetPaFeatureVts(nullptr, nullptr, nullptr)[0];
            if (a.x != b.x || a.y != b.y) break;
            ++w;
        }
        // Within the serial run only its top is accepted. With top 4 and w 6, index 5 or 6 is
        // refused, while 4 places the new dimension at 7.
        if (index > top && index <= w) return 0;
        at = w + 1;
    }
    auto* topDim = static_cast<CZlDim*>(ents[top]);
    const bool chainStart = isChainKind(topDim) && topDim->m_dimAttr.m_byChain == 2;
    CKDReg2D local;
    local.kPreReg();
    tagDVT2D p = pt;
    CZlDim* q = topDim->ckInsertLayDim(this, &p, status == 1 ? 1 : 0, &local);
    if (!q) return 0;
    q->ckClearValPost(0);
    // Each updated entity adds its extent to local, which reaches the caller's region only once
    // the insertion has succeeded.
    auto widen = [&](CZlEnt* e) {
        CKDReg2D r;
        r.kPreReg();
        e->ckUpdateEnt(&r, this);
        local.kExpand(r);
    };
    if (status == 2 || status == 3) {
        // The selection moves to the new dimension before the insertion is tried, so the former
        // state is kept for the failure path.
        const bool wasSelected = d->ckIsSelected() != 0;
        q->m_dimAttr.m_byChain = 3;
        d->_ckSelOff();
        q->_ckSelOn();
        q->ckDecDimLay(-1, spacing);
        // Status 2 appends the new layer behind the last one, so no existing dimension has to
        // move.
        int pos = end + 1;
        int qChild = child;
        if (status == 2) {
            widen(q);
            widen(topDim);
        } else {
            CKDReg2D lowered;
            lowered.kPreReg();
            // The layers from at to end make room before the insertion, while their indexes still
            // hold. With at 6 and end 9, entities 6..9 are shifted and the new dimension then goes
            // in at 6. If anything moved, the insertion follows as a child of that step.
            const int moved = ckCmdDecDimLay(-1, spacing, at, end, &lowered, child, nullptr);
            local.kExpand(lowered);
            widen(q);
            pos = at;
            qChild = moved || child ? 1 : 0;
        }
        CZlEnt* ins[1] = {q};
        int deselected = index;
        const int ok = ckCmdInsert(pos, 1, ins, qChild, nullptr, 0, &deselected);
        // The group did not take the new dimension, so it is deleted, the old selection is
        // restored and the group's counts are rebuilt.
        if (!ok) {
            q->ckDel();
            if (wasSelected) d->_ckSelOn();
            ckReBuildGrpCnAr(1);
        }
        if (region) region->kExpand(local);
        return ok;
    }
    // The new dimension takes the head mark before it is inserted ahead of the old head, so the
    // chain begins with mark 2 again.
    if (chainStart) q->m_dimAttr.m_byChain = 2;
    q->_ckSelOff();
    CZlEnt* ins[1] = {q};
    if (!ckCmdInsert(top, 1, ins, child, nullptr, 0, nullptr)) {
        q->ckDel();
        return 0;
    }
    if (chainStart) {
        // The former head now starts the next layer.
        auto* former = static_cast<CZlDim*>(ckGetEntAt(top + 1));
        // The mark is changed on a duplicate that is exchanged through a command, so the change is
        // recorded like the insertion. The former head is fetched anew because the insertion moved
        // it up by one; a rejected duplicate is deleted.
        auto* marked = static_cast<CZlDim*>(former->ckDup(this));
        marked->m_dimAttr.m_byChain = 3;
        if (!ckCmdChxCZlEnt(top + 1, marked, former->ckIsSelected(), 0, 1)) marked->ckDel();
    }
    CKDReg2D lowered;
    lowered.kPreReg();
    // The insertion at top raised the old layers by one index: with top 4 and end 9 they now
    // occupy 5..10. The outcome only decides whether the region grows; the insertion already
    // counts as success.
    if (ckCmdDecDimLay(-1, spacing, top + 1, end + 1, &lowered, 1, nullptr)) local.kExpand(lowered);
    if (region) region->kExpand(local);
    return 1;
}

int CZlEntGrp::ckCmdInsDim(const tagDVT2D& pt, int index, double spacing, CKDReg2D* region, int child,
                           int layered) {
    if (index == -1 && !ckGetFirstSelEnt(&index)) return 0;
    return layered ? ckCmdInsLayDim(pt, index, spacing, region, child) : ckCmdSplitDim(index, pt, region, 0);
}

// ---------------------------------------------------------------- span of joined dimensions

int CZlEntGrp::_ckChxDimSpanEx(int n, const int* list, const double* spans, int update) {
    if (n < 1 || !list || !spans || !zledit::validList(*this, n, list)) return 0;
    // All entries are checked before the first change, so one entity that is not a dimension
    // leaves the others untouched.
    for (int k = 0; k < n; ++k)
        if (!zledit::dimAt(this, list[k])) return 0;
    CZlDim* first = zledit::dimAt(this, list[0]);
    CZlDimExAttr attr;
    first->ckGetCZlDimExAttr(thisDbBase(), &attr);
    _CZlDimExMap map;
    first->ckGetCZlDimExMap(&map, 1);
    // Bit 0 is cleared throughout the map and set again in entry 1 alone. The attributes come from
    // the first dimension, so without this its other values would be marked for the whole list
    // too.
    for (BYTE& b : map.m_by) b = BYTE(b & ~1);
    map.m_by[1] = BYTE(map.m_by[1] | 1);
    for (int k = 0; k < n; ++k) {
        CZlDim* d = zledit::dimAt(this, list[k]);
        attr.m_dSpacing = spans[k];
        d->ckChxCZlDimExAttr(this, &attr, &map);
        if (update) d->ckUpdateEnt(nullptr, this);
    }
    // Chains are updated after all spans are set, because one chain may hold several listed
    // dimensions and its layout depends on each of them. This happens even when update is 0.
    zledit::updateDimChains(this, n, list, nullptr);
    if (update) ckReGetReg2D(nullptr, 0);
    return 1;
}

int CZlEntGrp::_ckCmdChxDimSpanEx(int n, const int* list, const double* spans, int update, int child) {
    // The list is checked before the step is recorded, since the parameter only points at the
    // caller's arrays, which must stay alive during the call.
    if (n < 1 || !list || !spans || !zledit::validList(*this, n, list)) return 0;
    CKCmdDimSpanExParam param{n, list, spans};
    return zledit::recordStep(*this, CKCmdDimSpanEx::kType, child, &param,
                              [&] { return _ckChxDimSpanEx(n, list, spans, update); });
}
