/*
 * Keeps the index-based bookkeeping of an entity group consistent when entities are deleted,
 * inserted, split or reordered. Index lists are brought to ascending order without repeats,
 * because the touch list updates search and walk them in that order. Symbol member runs are found
 * through the symbol bytes, so their starts and lengths have to be recorded before those bytes are
 * cleared. Dimension chains live in one join byte per dimension, which repairDimChain rewrites
 * while the deleted dimension is still in the group.
 */
#include "db/edit/ops/del_support.h"

#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/int_array.h"
#include "db/geom/reg2d.h"
#include "db/text/dim.h"

#include <algorithm>
#include <cmath>

namespace zledit {

// ---------------------------------------------------------------- index lists

std::vector<int> resolveList(CZlEntGrp* grp, const CKIntAr* list) {
    std::vector<int> out;
    // A list that is given but empty yields an empty result; only a null pointer falls back to the
    // selection.
    if (list) {
        const int n = list->ckGetCn();
        if (n > 0) out.assign(list->ckGetData(), list->ckGetData() + n);
    } else {
        const int n = grp->ckGetSelCn();
        const UINT* sel = grp->ckGetSelData();
        for (int i = 0; i < n && sel; ++i) out.push_back(int(sel[i]));
    }
    // Sorting has to come first, since std::unique drops only adjacent repeats: {5, 2, 5} becomes
    // {2, 5, 5} and then {2, 5}.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

bool inRange(int n, const int* list, int count) {
    for (int i = 0; i < n; ++i)
        if (list[i] < 0 || list[i] >= count) return false;
    return true;
}

bool inRange(const std::vector<int>& list, int count) { return inRange(int(list.size()), list.data(), count); }

std::vector<int> run(int first, int n) {
    std::vector<int> out;
    for (int k = 0; k < n; ++k) out.push_back(first + k);
    return out;
}

bool isAscending(int n, const int* list) {
    for (int i = 1; i < n; ++i)
        if (list[i] <= list[i - 1]) return false;
    return true;
}

void applyOrder(CZlEntGrp& g, const std::vector<int>& order) {
    // The order must be a permutation of all current indexes, since each slot is filled only
    // through it. With order {2, 0, 1} the entity at 2 moves to 0, and newIndex becomes {1, 2, 0},
    // the inverse map from former to new index.
    std::vector<CZlEnt*>& ar = g.theEntAr();
    std::vector<CZlEnt*> moved(ar.size());
    std::vector<int> newIndex(ar.size());
    for (size_t i = 0; i < order.size(); ++i) {
        moved[i] = ar[size_t(order[i])];
        newIndex[size_t(order[i])] = int(i);
    }
    ar.swap(moved);
    // Selection entries are rewritten in place, so the record keeps its sequence and may no longer
    // be ascending.
    CKSelCnAr& sel = g.theSelCnAr();
    for (int i = 0; i < sel.GetSize(); ++i)
        sel.ElementAt(i) = UINT(newIndex[sel.GetAt(i)]);
    for (int32_t& t : g.theTouchAr())
        if (t >= 0 && t < int(newIndex.size())) t = newIndex[size_t(t)];
}

// ---------------------------------------------------------------- touch list

void touchRemoved(CZlEntGrp* grp, int n, const int* sorted) {
    std::vector<int32_t>& touch = grp->theTouchAr();
    if (touch.empty() || n <= 0) return;
    std::vector<int32_t> kept;
    kept.reserve(touch.size());
    for (int32_t t : touch) {
        // The offset of the lower bound is the number of removed indexes below t, which is how far
        // t moves down. Removing {1, 4} from the touch list {0, 1, 5} leaves {0, 3}.
        const int* at = std::lower_bound(sorted, sorted + n, t);
        if (at != sorted + n && *at == t) continue;
        kept.push_back(t - int32_t(at - sorted));
    }
    touch.swap(kept);
}

void touchInserted(CZlEntGrp* grp, int n, const int* sortedFinal) {
    std::vector<int32_t>& touch = grp->theTouchAr();
    if (touch.empty() || n <= 0) return;
    // An entry at old index t moves to the t-th free final slot: t plus the number of
    // inserted indexes at or below its new place.
    for (int32_t& t : touch) {
        int moved = t;
        // The comparison uses the already raised value, which is why the inserted indexes must be
        // ascending. For {1, 2, 5}, old index 1 ends at 3, while old index 3 passes 4 and 5 and
        // ends at 6.
        for (int k = 0; k < n && sortedFinal[k] <= moved; ++k) ++moved;
        t = moved;
    }
}

void touchCut(CZlEntGrp* grp, int first) {
    std::erase_if(grp->theTouchAr(), [first](int32_t t) { return t >= first; });
}

// ---------------------------------------------------------------- symbol member runs

int symbMemberRunLength(CZlEntGrp* grp, int first) {
    return first >= 0 ? CZlEntGrp::s_ckGetSymbMemberOneCn(first, grp->ckGetEntCn(), grp->ckGetEntData()) : 0;
}

int symbMemberLists(CZlEntGrp* grp, int n, const int* list, std::vector<int>& starts, std::vector<int>& lengths,
                    std::vector<int>& popped) {
    starts.clear();
    lengths.clear();
    popped.clear();
    if (grp->ckGetSymbCn() == 0) return 0;
    int total = 0;
    for (int k = 0; k < n; ++k) {
        // Symbols without members leave no entry, so starts and lengths match each other by
        // position but not the input list. A symbol listed twice would be counted twice.
        CZlEnt* e = grp->ckGetEntAt(list[k]);
        if (!e || e->ckType() != 27) continue;
        const int first = list[k] + 1;
        const int len = symbMemberRunLength(grp, first);
        if (len <= 0) continue;
        starts.push_back(first);
        lengths.push_back(len);
        for (int i = first; i < first + len; ++i)
            if (grp->ckGetEntAt(i)->m_wFlag & _CZlEntAttr::POPIN) popped.push_back(i);
        total += len;
    }
    return total;
}

int disableSymbMembers(CZlEntGrp* grp, int first, CKDReg2D* region) {
    // The length is taken before the loop, because clearing the symbol bytes destroys the very run
    // that is being measured.
    const int len = symbMemberRunLength(grp, first);
    if (region) region->kPreReg();
    for (int i = first; i < first + len; ++i) {
        CZlEnt* e = grp->ckGetEntAt(i);
        e->m_wFlag &= WORD(~_CZlEntAttr::POPIN);
        e->m_bySymb = 0;
        CKDReg2D r;
        r.kPreReg();
        if (region && e->coGetReg2D(&r, grp)) region->kExpand(r);
    }
    return len;
}

// Only the symbol byte comes back here; the pop-in bits that disableSymbMembers cleared stay
// clear. The starts and lengths are those symbMemberLists recorded before the release.
void enableSymbMembers(CZlEntGrp* grp, int k, const int* starts, const int* lengths) {
    for (int j = 0; j < k; ++j)
        for (int i = starts[j]; i < starts[j] + lengths[j]; ++i)
            if (CZlEnt* e = grp->ckGetEntAt(i)) e->m_bySymb = 1;
}

void popInSymbMembers(CZlEntGrp* grp, int n, const int* list, int select) { grp->_ckPopInSymbMember(n, list, select); }

// ---------------------------------------------------------------- joined dimension chains

namespace {

// A linear or half dimension: the kinds that take part in joined chains.
CZlDim* chainDimOf(CZlEnt* e) {
    if (!e || (e->ckType() != 12 && e->ckType() != 20)) return nullptr;
    return dynamic_cast<CZlDim*>(e);
}

bool isChainDim(CZlEnt* e) { return chainDimOf(e) != nullptr; }

// Marks the dimension for a new layout of its lines (the sw1 bit of its flag byte; not for the
// running kinds 3 and 4) and recomputes its extent into region.
void refreshDim(CZlEntGrp* grp, CZlEnt* e, CKDReg2D* region) {
    if (CZlDim* d = chainDimOf(e); d && !d->m_dimAttr.kmIsRunDim()) d->m_dimAttr.ckSetDimA_sw1(1);
    CKDReg2D r;
    r.kPreReg();
    e->ckCalReg2D(&r, grp);
    if (region) region->kExpand(r);
}

} // namespace

// The result holds one pair per chain, not one per listed dimension: listing 5 and 6 of a chain
// 4..7 gives the single pair 4 and 7. The list must be ascending, or chains can be missed.
int dimJoinTerminals(CZlEntGrp* grp, int n, const int* list, std::vector<int>& firsts, std::vector<int>& lasts) {
    CKIntAr tops, ends;
    CZlEntGrp::s_ckGetDimJoinTerminalAr(grp->ckGetEntData(), grp->ckGetEntCn(), n, list, tops, ends);
    firsts.assign(tops.ckGetData(), tops.ckGetData() + tops.ckGetCn());
    lasts.assign(ends.ckGetData(), ends.ckGetData() + ends.ckGetCn());
    return int(firsts.size());
}

int dimJoinMark(CZlEnt* ent) { return CZlDim::s_ckGetDimJoinByte(ent); }

int dimSw1(CZlEnt* ent) {
    CZlDim* d = chainDimOf(ent);
    return d ? d->m_dimAttr.kmDimA_sw1() : 0;
}

void setDimJoinMark(CZlEnt* ent, int mark) {
    if (CZlDim* d = chainDimOf(ent)) d->m_dimAttr.m_byChain = BYTE(mark);
}

void setDimSw1(CZlEnt* ent, int on) {
    if (CZlDim* d = chainDimOf(ent)) d->m_dimAttr.ckSetDimA_sw1(on);
}

void repairDimChain(CZlEntGrp* grp, int i, int first, int last, CKDReg2D* region) {
    // The chain bounds and neighbours are read by index, so this has to run before the entity
    // leaves the group.
    CZlEnt* del = grp->ckGetEntAt(i);
    if (!isChainDim(del)) return;
    const int j = dimJoinMark(del);
    setDimJoinMark(del, 0);
    CZlEnt* next = (i < last) ? grp->ckGetEntAt(i + 1) : nullptr;
    // The head is going, so its successor takes over as head, or becomes unjoined when nothing
    // follows it. In a chain 4..6, deleting 4 gives 5 the mark 2; in a chain 4..5 it gives 5 the
    // mark 0.
    if (j == 2) {
        if (next && isChainDim(next)) {
            setDimJoinMark(next, (i + 1 < last) ? 2 : 0);
            refreshDim(grp, next, region);
        }
        return;
    }
    // The nearest joined dimension before i within the chain.
    int before = -1;
    // Marks that are already 0 are stepped over, so the search may go further back than i - 1.
    for (int b = i - 1; b >= first; --b)
        if (dimJoinMark(grp->ckGetEntAt(b)) != 0) {
            before = b;
            break;
        }
    // A layer start hands its mark to a directly following serial member. When it was the last of
    // the chain and only the head remains before it, the head stops being joined.
    if (j == 3) {
        if (i == last) {
            if (before >= 0 && dimJoinMark(grp->ckGetEntAt(before)) == 2) setDimJoinMark(grp->ckGetEntAt(before), 0);
        } else if (next && dimJoinMark(next) == 1) {
            setDimJoinMark(next, 3);
            refreshDim(grp, next, region);
        }
        return;
    }
    if (before < 0 && first < i) before = first;
    if (before >= 0 && dimJoinMark(grp->ckGetEntAt(before)) == 2) {
        bool layerFollows = false;
        for (int b = i + 1; b < last; ++b)
            if (dimJoinMark(grp->ckGetEntAt(b)) == 3) layerFollows = true;
        if (i == last || !layerFollows) setDimJoinMark(grp->ckGetEntAt(before), 0);
    }
    // Deleting a serial member leaves a gap, so the part behind it starts over. With marks 2, 1,
    // 1, 1, 1 on 4..8, deleting 6 makes 7 a new head because 8 still follows it with mark 1;
    // without such a follower 7 would become unjoined.
    if (i < last && next && dimJoinMark(next) == 1) {
        refreshDim(grp, next, region);
        CZlEnt* after = (i + 1 < last) ? grp->ckGetEntAt(i + 2) : nullptr;
        setDimJoinMark(next, (after && dimJoinMark(after) == 1) ? 2 : 0);
    }
}

namespace {

// A coordinate dimension, or null.
CZlDim* coordDimOf(CZlEnt* e) {
    if (!e || e->ckType() != 71) return nullptr;
    return dynamic_cast<CZlDim*>(e);
}

// The origin point of a coordinate dimension (its point 0), or null.
const tagDVT2D* originPointOf(CZlDim* d) {
    int n = 0;
    const tagDVT2D* pts = d->ckGetPaFeatureVts(&n, nullptr, nullptr);
    return pts && n > 0 ? pts : nullptr;
}

} // namespace

bool isOrdinateOrigin(CZlEntGrp* grp, int index, int* dependents) {
    if (dependents) *dependents = 0;
    CZlDim* origin = coordDimOf(grp->ckGetEntAt(index));
    if (!origin || origin->m_dimAttr.m_byKind != 24) return false;
    const tagDVT2D* o = originPointOf(origin);
    if (!o) return true;
    // The point is held by value, so later queries on other dimensions cannot alter what they are
    // compared with.
    const tagDVT2D at = *o;
    int n = 0;
    // Dependents must follow the origin without interruption. If 4 and 5 share the origin at 3 but
    // 6 is another kind of entity, the count is 2 even if 7 would match again.
    for (int i = index + 1; i < grp->ckGetEntCn(); ++i) {
        CZlDim* d = coordDimOf(grp->ckGetEntAt(i));
        if (!d || d->m_dimAttr.m_byKind == 24) break;
        const tagDVT2D* p = originPointOf(d);
        if (!p || std::hypot(p->x - at.x, p->y - at.y) > 1e-6) break;
        ++n;
    }
    if (dependents) *dependents = n;
    return true;
}

} // namespace zledit
