// Deleting, inserting and splitting entities of a group: the plain actions (used by the
// undo records too) and their undoable edits.

#include "db/core/ent_grp.h"

#include "db/core/ent_grp_db.h"
#include "db/core/entity.h"
#include "db/core/base.h"
#include "db/core/int_array.h"
#include "db/edit/ops/attr_chg.h"
#include "db/edit/ops/del_support.h"
#include "db/edit/ops/dim_chain.h"
#include "db/edit/undo/cmd_dim_chain.h"
#include "db/edit/undo/cmd_struct.h"
#include "db/text/dim_attr.h"
#include "db/text/diml.h"

#include <algorithm>
#include <cmath>

namespace {

// Temporary mark of the attribute flag word, free for edits.
constexpr WORD kTmpMark = 0x0020;

} // namespace

// ---------------------------------------------------------------- plain actions

int CZlEntGrp::ckDel(int n, const int* sorted, int termCn, const int* termFirst, const int* termLast,
                     CKDReg2D* region) {
    // Deletes in two passes. The first marks and handles the side effects while the entities still
    // stand at their old indexes, which the symbol and chain helpers are given; the second closes
    // the gaps. It returns the number deleted, so 0 means either a refused or an empty list.
    const int count = int(m_entAr.size());
    if (n < 0 || n > count || (n > 0 && !sorted) || !zledit::inRange(n, sorted, count)) return 0;
    // Taken before anything is removed, to tell at the end whether parameters were among the
    // deleted entities.
    const int paramsBefore = ckGetParamCn();
    // Clears the mark on the whole group first; a bit left over from another edit would delete an
    // entity that is not listed.
    for (CZlEnt* e : m_entAr) e->m_wFlag &= WORD(~kTmpMark);
    for (int k = 0; k < n; ++k) m_entAr[size_t(sorted[k])]->m_wFlag |= kTmpMark;
    // The caller's region is reset here, so whatever it held before the call is lost. Callers that
    // collect several steps must pass a separate one.
    if (region) region->kPreReg();
    const bool chains = termCn > 0 && termFirst && termLast;
    int chain = 0;
    CKDReg2D r;
    for (int i = 0; i < count; ++i) {
        CZlEnt* e = m_entAr[size_t(i)];
        if (!(e->m_wFlag & kTmpMark)) continue;
        if (region && cachedReg(e, r)) region->kExpand(r);
        if (e->ckType() == 27) {
            // The members of a type 27 entity are looked for from the next index on, which is
            // valid only while nothing has been moved.
            CKDReg2D released;
            if (zledit::disableSymbMembers(this, i + 1, &released) > 0 && region) region->kExpand(released);
        } else if (chains && (e->ckType() == 12 || e->ckType() == 20) && zledit::dimJoinMark(e) != 0) {
            // Both i and the ranges ascend, so the search resumes at the last range hit. With
            // ranges 2-5 and 9-12, index 10 moves on to the second, and later indexes start there.
            // The hit range is tried again because several deleted dimensions can share a chain.
            for (int c = chain; c < termCn; ++c)
                if (termFirst[c] <= i && i <= termLast[c]) {
                    chain = c;
                    zledit::repairDimChain(this, i, termFirst[c], termLast[c], region);
                    break;
                }
        }
    }
    // Survivors slide down in order. The write position never passes the read position, so no
    // unread pointer is overwritten: deleting 1 and 2 from A B C D leaves A D.
    size_t out = 0;
    for (size_t i = 0; i < size_t(count); ++i) {
        CZlEnt* e = m_entAr[i];
        if (e->m_wFlag & kTmpMark) {
            e->ckDel();
            continue;
        }
        m_entAr[out++] = e;
    }
    m_entAr.resize(out);
    // The indexes passed are those from before the delete, although the array has already shrunk.
    zledit::touchRemoved(this, n, sorted);
    ckReBuildGrpCnAr(1);
    ckReGetReg2D(nullptr, 0);
    // The parameters left are numbered 1..n again.
    CKDReg2D renumbered;
    // The parameter count is read again only after the counters have been rebuilt. Renumbering
    // runs just when it changed, and can alter entities outside the deleted ones, hence the extra
    // region.
    if (paramsBefore != ckGetParamCn() && ckReOrderParams(&renumbered) && region) region->kExpand(renumbered);
    return n;
}

int CZlEntGrp::_ckDoInsert(int index, CZlEnt* ent, int recalc) {
    return _ckDoInsertSorted(1, &index, &ent, recalc);
}

int CZlEntGrp::_ckDoInsertSorted(int n, const int* indexes, CZlEnt* const* ents, int recalc) {
    // The indexes are final positions in the grown array and must ascend. Putting X and Y at 1 and
    // 3 into A B C gives A X B Y C. The counters are not rebuilt here; _ckEndInsert does that once
    // afterwards.
    if (n <= 0) return 1;
    if (!indexes || !ents || !zledit::isAscending(n, indexes)) return 0;
    const size_t total = m_entAr.size() + size_t(n);
    // As the indexes ascend, checking the first and the last covers those between.
    if (indexes[0] < 0 || size_t(indexes[n - 1]) >= total) return 0;
    // Null entities are refused before the array grows, so a failed call leaves the group as it
    // was.
    for (int k = 0; k < n; ++k)
        if (!ents[k]) return 0;
    // One pass from the end: every entity moves once.
    m_entAr.resize(total);
    // src starts just past the old entities. Filling from the end keeps src at or below dst, so an
    // old entity is moved before its slot is reused.
    size_t src = total - size_t(n);
    int k = n - 1;
    for (size_t dst = total; dst-- > 0;) {
        if (k >= 0 && size_t(indexes[k]) == dst) m_entAr[dst] = ents[k--];
        else m_entAr[dst] = m_entAr[--src];
    }
    zledit::touchInserted(this, n, indexes);
    for (int j = 0; j < n; ++j) {
        CZlEnt* e = ents[j];
        CKDReg2D r;
        r.kPreReg();
        if (recalc) e->ckCalReg2D(&r, this);
        else e->coGetReg2D(&r, this);
        // The group region is only extended by the new entity, which spares a pass over the whole
        // group for each insert.
        growGroupReg(e, r);
    }
    return 1;
}

int CZlEntGrp::_ckEndInsert(int n, const int* indexes, CKDReg2D* region) {
    // Closes a run of _ckDoInsert or _ckDoInsertSorted calls: counters first, then the region of
    // the inserted entities, then the parameters. The region is reset here, so it reports only the
    // listed entities and what the parameter step adds.
    ckReBuildGrpCnAr(1);
    if (region) {
        region->kPreReg();
        if (n > 0 && indexes) ckGetReg2D(n, indexes, region);
    }
    _ckEndInsertParams(n, indexes, region);
    return 1;
}

int CZlEntGrp::_ckInsert(int index, int n, CZlEnt* const* ents, int update, int keepId, CKDReg2D* region) {
    // An index equal to the size appends. All checks come before updateBegin, so no early return
    // can leave it without its updateEnd.
    if (index < 0 || index > int(m_entAr.size()) || n < 0 || (n > 0 && !ents)) return 0;
    for (int k = 0; k < n; ++k)
        if (!ents[k]) return 0;
    // Dimensions re-derive their measured points while their regions are recomputed here.
    zlgrp::updateBegin(m_pBase);
    m_entAr.insert(m_entAr.begin() + index, ents, ents + n);
    const std::vector<int> at = zledit::run(index, n);
    zledit::touchInserted(this, n, at.data());
    for (int k = 0; k < n; ++k) {
        CZlEnt* e = ents[k];
        // Without keepId the entities get new identifiers and are noted as touched. With it both
        // are skipped, and a caller that needs the touch mark must add it, as ckCmdSplit does.
        if (!keepId) {
            e->ckSetID(ckGetNewEntID());
            ckAddTouchEnt(index + k);
        }
        CKDReg2D r;
        r.kPreReg();
        e->ckCalReg2D(&r, this);
        // Only grown, unlike in ckDel, so the caller prepares the region.
        if (region) region->kExpand(r);
    }
    zlgrp::updateEnd(m_pBase);
    if (update) {
        ckReGetReg2D(nullptr, 0);
        ckReBuildGrpCnAr(1);
    }
    return 1;
}

int CZlEntGrp::_ckRemove(int first, int n, int update) {
    const int count = int(m_entAr.size());
    if (first < 0 || n < 0 || first + n > count) return 0;
    // The objects are deleted while their pointers are still in the array; the erase then drops
    // the slots. The range is first to first + n - 1.
    for (int i = first; i < first + n; ++i) m_entAr[size_t(i)]->ckDel();
    m_entAr.erase(m_entAr.begin() + first, m_entAr.begin() + first + n);
    const std::vector<int> gone = zledit::run(first, n);
    zledit::touchRemoved(this, n, gone.data());
    if (update) {
        ckReGetReg2D(nullptr, 0);
        ckReBuildGrpCnAr(1);
    }
    return 1;
}

int CZlEntGrp::ckChxCZlEnt(int index, CZlEnt* ent, int update) {
    CZlEnt* old = ckGetEntAt(index);
    if (!old || !ent) return 0;
    // The new entity takes over the old one's identifier, so references by identifier still find
    // the entity at this place. On success the group keeps ent and the old entity is deleted; on a
    // 0 return ent stays with the caller.
    ent->ckSetID(old->ckGetID());
    m_entAr[size_t(index)] = ent;
    CKDReg2D r;
    r.kPreReg();
    ent->ckCalReg2D(&r, this);
    old->ckDel();
    if (update) {
        ckReBuildGrpCnAr(1);
        ckReGetReg2D(nullptr, 0);
    }
    return 1;
}

int CZlEntGrp::ckSplit(int index, int n, CZlEnt* const* pieces, int keepId) {
    if (!ckGetEntAt(index) || n < 1 || !pieces) return 0;
    for (int k = 0; k < n; ++k)
        if (!pieces[k]) return 0;
    // The first piece takes the entity's place and the rest follow it: index 4 with three pieces
    // fills 4, 5 and 6. Update is 0 because either the insert or the two calls below refresh the
    // group.
    ckChxCZlEnt(index, pieces[0], 0);
    if (n >= 2) return _ckInsert(index + 1, n - 1, pieces + 1, 1, keepId, nullptr);
    ckReGetReg2D(nullptr, 0);
    ckReBuildGrpCnAr(1);
    return 1;
}

int CZlEntGrp::ckSplitUndo(int index, CZlEnt* ent, int n) {
    // Reverses ckSplit: ent replaces the first piece and takes its identifier, and the n - 1
    // pieces behind it are removed. The range check makes sure they all exist before anything is
    // changed.
    if (!ent || n < 1 || !ckGetEntAt(index) || index + n > ckGetEntCn()) return 0;
    ckChxCZlEnt(index, ent, 0);
    if (n >= 2) return _ckRemove(index + 1, n - 1, 1);
    ckReGetReg2D(nullptr, 0);
    ckReBuildGrpCnAr(1);
    return 1;
}

// ---------------------------------------------------------------- undoable edits

int CZlEntGrp::ckCmdParent(USHORT type) {
    // Begins and at once ends a step without any change of its own. Steps that follow with child
    // set to 1 are grouped under it. A 0 means it was refused, and callers then stop before
    // changing anything.
    const int ok = ckOnCmdBegin(type, 0, nullptr);
    if (ok) ckOnCmdEnd(1, nullptr);
    return ok;
}

int CZlEntGrp::ckCmdDel(CKIntAr* list, int join, CKDReg2D* region, int child) {
    // A null list stands for the selection, so the call fails only when that is empty too.
    if (!list && ckGetSelCn() == 0) return 0;
    std::vector<int> del = zledit::resolveList(this, list);
    if (!zledit::inRange(del, ckGetEntCn())) return 0;
    // Ordinate origins stay unless every coordinate dimension that depends on them goes too;
    // origins keeps their indexes after the delete.
    std::vector<int> origins;
    CKDReg2D held;
    held.kPreReg();
    if (!del.empty() && ckGetDimCn() > 0) {
        std::vector<int> kept, protectedAt;
        for (size_t k = 0; k < del.size(); ++k) {
            int dependents = 0;
            bool protect = false;
            // An origin's dependents are the entities right behind it, so they must be the next
            // entries of del. With an origin at 4 and two dependents, del {4, 5, 6} lets it go,
            // while {4, 5} or {4, 6} protects it. This relies on del being ascending and free of
            // repeats.
            if (zledit::isOrdinateOrigin(this, del[k], &dependents))
                for (int d = 1; d <= dependents && !protect; ++d)
                    protect = k + size_t(d) >= del.size() || del[k + size_t(d)] != del[k] + d;
            (protect ? protectedAt : kept).push_back(del[k]);
        }
        CKDReg2D r;
        for (int idx : protectedAt) {
            if (cachedReg(ckGetEntAt(idx), r)) held.kExpand(r);
            // "kept" holds the indexes that remain in the delete list. Each one below the origin
            // shifts it down by one: with 1 and 3 deleted, an origin at 6 is found at 4
            // afterwards.
            origins.push_back(idx - int(std::lower_bound(kept.begin(), kept.end(), idx) - kept.begin()));
        }
        del.swap(kept);
    }
    std::vector<int> firsts, lasts;
    bool gather = true;
    if (join && !del.empty()) {
        // Deleting out of a chain leaves the join bytes to the caller, unless the dimension
        // heads a chain that continues beyond it.
        CZlEnt* e = ckGetEntAt(del[0]);
        if (e && e->ckIsDimEnt())
            gather = zledit::dimJoinMark(e) == 2 &&
                     CZlDim::s_ckGetDimJoinEndLayContinued(ckGetEntData(), del[0], ckGetEntCn()) > del[0];
    }
    if (gather) zledit::dimJoinTerminals(this, int(del.size()), del.data(), firsts, lasts);
    int deleted = 0;
    if (!del.empty()) {
        CKIntAr l, f, t;
        l.kCopy(int(del.size()), del.data());
        f.kCopy(int(firsts.size()), firsts.data());
        t.kCopy(int(lasts.size()), lasts.data());
        CKCmdDelParam param{&l, firsts.empty() ? nullptr : &f, lasts.empty() ? nullptr : &t};
        // The step begins before ckDel, while the listed entities still exist and can be recorded.
        const int began = ckOnCmdBegin(21, child, &param);
        if (began)
            deleted = ckDel(int(del.size()), del.data(), int(firsts.size()), firsts.data(), lasts.data(), region);
        // The end is also called when the beginning was refused, then with 0. The return that
        // follows keeps the origins unchanged in that case.
        ckOnCmdEnd(began && deleted ? 1 : 0, &param);
        if (!began) return 0;
    }
    if (!origins.empty()) {
        // The protected origins lose both origin flags: a dimension attribute change with only
        // the origin state chosen, under a parent step when nothing else was deleted.
        if (!deleted && !child) ckCmdParent(74);
        CZlDimExAttr attr;
        attr.ckLoadDef(24, thisDbBase());
        attr.m_byKind = 24;
        attr.m_byCoordDimLine = 128;
        _CZlDimExMap map;
        map.m_by[31] = 1;
        // Runs after the delete because origins holds the shifted indexes. It is a child step: of
        // the delete if there was one, otherwise of the caller's step or the parent opened above.
        _ckCmdChxCZlDimAttr(int(origins.size()), origins.data(), attr, map, 1, 1);
        CKDReg2D r;
        // held already has the origins' old regions; adding the new ones makes the redraw area
        // cover both states.
        for (int idx : origins)
            if (cachedReg(ckGetEntAt(idx), r)) held.kExpand(r);
        if (region) {
            // ckDel resets the region itself; when nothing was deleted that has not happened, and
            // it must be done before growing.
            if (!deleted) region->kPreReg();
            region->kExpand(held);
        }
        for (CZlEnt* e : m_entAr) e->_ckSelOff();
        ckReBuildGrpCnAr(1);
    }
    return 1;
}

int CZlEntGrp::ckCmdSplit(int index, int n, CZlEnt** pieces, int child) {
    // The pieces belong to this method from the call on. Each refusal deletes them, so the caller
    // must not use or free them after a 0. Null entries, or a null array, are tolerated here.
    auto dropPieces = [&] {
        for (int k = 0; k < n && pieces; ++k)
            if (pieces[k]) pieces[k]->ckDel();
    };
    CZlEnt* ent = ckGetEntAt(index);
    bool ok = ent && n >= 1 && pieces;
    for (int k = 0; ok && k < n; ++k) ok = pieces[k] != nullptr;
    if (!ok) {
        dropPieces();
        return 0;
    }
    // The pieces carry their final identifiers into the record, so that redo gives them the
    // same ones: the first takes the entity's, the others new ones.
    pieces[0]->ckSetID(ent->ckGetID());
    for (int k = 1; k < n; ++k) pieces[k]->ckSetID(ckGetNewEntID());
    CKCmdSplitParam param{index, n, pieces};
    if (!ckOnCmdBegin(24, child, &param)) {
        dropPieces();
        return 0;
    }
    // keepId is 1 so that the identifiers already recorded are not replaced. That path leaves out
    // the touch marks, so the loop below adds them for the new pieces.
    ckSplit(index, n, pieces, 1);
    for (int k = 1; k < n; ++k) ckAddTouchEnt(index + k);
    ckOnCmdEnd(1, &param);
    return 1;
}

int CZlEntGrp::ckCmdInsert(int index, int n, CZlEnt** ents, int child, CKDReg2D* region, int interrupt,
                           int* position) {
    if (index < 0 || index > ckGetEntCn() || n < 1 || !ents) return 0;
    for (int k = 0; k < n; ++k)
        if (!ents[k]) return 0;
    // Stored as position + 1 so that 0 can mean none: position 0 becomes 1.
    const int desel = position ? *position + 1 : 0;
    if (position && (*position < 0 || *position >= ckGetEntCn())) return 0;
    CKCmdInsertParam param{index, n, desel};
    // On a refusal the entities are not deleted here and stay with the caller, unlike the pieces
    // of ckCmdSplit.
    if (!ckOnCmdBegin(interrupt ? 3 : 2, child, &param)) return 0;
    for (int k = 0; k < n; ++k) {
        CKDReg2D r;
        r.kPreReg();
        // Inserting at index + k, one after another, keeps the entities in the order given.
        ckInsert(index + k, ents[k], 1);
        if (region && cachedReg(ents[k], r)) region->kExpand(r);
    }
    const std::vector<int> at = zledit::run(index, n);
    zledit::touchInserted(this, n, at.data());
    ckOnCmdEnd(1, &param);
    return 1;
}

// ---------------------------------------------------------------- dimensions of joined chains

int CZlEntGrp::ckDecDimLay(int layers, double step, int first, int last, CKDReg2D* region, const tagDVT2D* dir) {
    CKDReg2D local;
    CKDReg2D& reg = region ? *region : local;
    reg.kPreReg();
    // A range that runs past the end is cut here, while the undoable form refuses it.
    last = std::min(last, ckGetEntCn() - 1);
    if (first < 0 || first > last) return 0;
    // The regions before the change are added first and those after it in the loop, so the result
    // covers both the old and the new places.
    ckGetReg2D(first, last, &reg);
    for (int i = first; i <= last; ++i) {
        CZlDim* d = zledit::dimAt(this, i);
        if (!d) continue;
        tagDVT2D own{0.0, 0.0};
        // Skips dimensions whose line direction differs from dir by 1e-6 or more in either
        // component; an opposite direction counts as different. Dimensions without a line
        // direction are not filtered out.
        if (dir && zledit::dimLineDir(d, &own) && (std::fabs(own.x - dir->x) >= 1e-6 || std::fabs(own.y - dir->y) >= 1e-6))
            continue;
        d->ckDecDimLay(layers, step);
        CKDReg2D r;
        r.kPreReg();
        d->ckUpdateEnt(&r, this);
        reg.kExpand(r);
    }
    return 1;
}

int CZlEntGrp::ckCmdDecDimLay(int layers, double step, int first, int last, CKDReg2D* region, int child,
                              const tagDVT2D* dir) {
    if (first < 0 || first > last || last >= ckGetEntCn()) return 0;
    CKCmdDecDimLayParam param{first, last, layers, step, dir};
    return zledit::recordStep(*this, CKCmdDecDimLay::kType, child, &param,
                              [&] { return ckDecDimLay(layers, step, first, last, region, dir); });
}

CZlEnt* CZlEntGrp::ckMergeDim(int index, CKDReg2D* region) {
    auto* d = dynamic_cast<CZlDiml*>(ckGetEntAt(index));
    auto* next = dynamic_cast<CZlDiml*>(ckGetEntAt(index + 1));
    if (!d || !next) return nullptr;
    // Works on a duplicate, so both dimensions in the group stay as they are. The result is not in
    // the group: the caller has to insert or delete it. The merged dimension takes its text from
    // the second one.
    auto* m = static_cast<CZlDiml*>(d->ckDup(this));
    if (!m) return nullptr;
    m->ckMergeDim(*next);
    m->m_strAttr.m_str = next->m_strAttr.m_str;
    m->ckClearValPost(0);
    m->_ckTakeDefScaleText(thisDbBase());
    CKDReg2D r;
    r.kPreReg();
    m->ckUpdateEnt(&r, this);
    if (region) region->kExpand(r);
    return m;
}

int CZlEntGrp::ckCmdMergeDim(int index, CKDReg2D* region, int child) {
    CZlEnt* m = ckMergeDim(index, region);
    if (!m) return 0;
    // The merged dimension replaces the first, and the second is then deleted as a child step, so
    // one undo covers both. If the replacement is refused, the merged entity still belongs to this
    // method and must be deleted.
    if (!ckCmdChxCZlEnt(index, m, 0, 0, child)) {
        m->ckDel();
        return 0;
    }
    CKIntAr next;
    next.kInc(index + 1);
    // Join is set: the merge has already settled the chain here, and ckCmdDel repairs it only if
    // the deleted dimension heads one that continues.
    return ckCmdDel(&next, 1, nullptr, 1);
}

int CZlEntGrp::ckCmdDelDim(int index, double step, CKDReg2D* region, int child, int& mode) {
    if (index == -1 && !ckGetFirstSelEnt(&index)) return 0;
    CZlDim* d = zledit::dimAt(this, index);
    if (!d || (d->ckType() != 12 && d->ckType() != 20)) return 0;
    CKDReg2D local;
    CKDReg2D& reg = region ? *region : local;
    CZlEnt* const* ents = ckGetEntData();
    const int count = ckGetEntCn();
    // top and last bound the dimension's own layer, and their positions choose the edit. In a
    // layer from 4 to 7, index 7 is deleted and index 5 is merged with 6; a dimension alone in its
    // layer has top equal to last.
    const int top = CZlDim::s_ckGetDimJoinTopLay(ents, index, 0, 0);
    const int last = CZlDim::s_ckGetDimJoinEndLay(ents, index, count);
    CKDReg2D chain;
    chain.kPreReg();
    ckGetReg2D(top, last, &chain);
    CKIntAr one;
    one.kInc(index);
    // Each step reports into a region of its own; the caller's grows by all of them.
    CKDReg2D changed;
    // A separate region is needed because ckDel resets the one it is given, which would wipe out
    // what reg has gathered.
    changed.kPreReg();
    int ok = 0;
    if (last > top && index == last) {
        // mode is both request and answer: -1 accepts whichever case applies, any other value must
        // match it or the call returns 0 before a change. The case used is written back: 0 for the
        // end of a layer, 1 for a merge, 2 for a layer of one.
        if (mode != 0 && mode != -1) return 0;
        mode = 0;
        ok = ckCmdDel(&one, 1, &changed, child);
    } else if (last > top) {
        if (mode != 1 && mode != -1) return 0;
        mode = 1;
        ok = ckCmdMergeDim(index, &changed, child);
    } else {
        if (mode != 2 && mode != -1) return 0;
        mode = 2;
        const int cont = CZlDim::s_ckGetDimJoinEndLayContinued(ents, index, count);
        int delChild = child;
        if (cont > index) {
            // The step between the layers: from a dimension one layer below on the same side
            // of the chain head's span, else the caller's.
            double between = step;
            const int head = CZlDim::s_ckGetDimJoinTop(ents, index, 0);
            if (CZlDim* h = zledit::dimAt(this, head)) {
                const double s0 = h->ckGetDimSpan(), sd = d->ckGetDimSpan();
                for (int w = head; w < index; ++w) {
                    CZlDim* e = zledit::dimAt(this, w);
                    if (!e || e->m_dimAttr.m_byTierNo + 1 != d->m_dimAttr.m_byTierNo) continue;
                    const double se = e->ckGetDimSpan();
                    // Spans are compared with the head's to tell the sides apart, and the first
                    // match one tier below wins. With head 10, this one 26 and the lower one 18,
                    // the step is 8; with 10, -6 and 2 it is also 8.
                    if (sd >= s0 ? se >= s0 : se < s0) {
                        between = sd >= s0 ? sd - se : std::fabs(sd - se);
                        break;
                    }
                }
            }
            tagDVT2D dir{0.0, 0.0};
            const bool withDir = zledit::dimLineDir(d, &dir);
            CKDReg2D lowered;
            lowered.kPreReg();
            // Lowering comes before the delete, while index + 1 to cont still name the dimensions
            // behind this one. Once it is recorded, the delete becomes its child, so both are
            // undone together.
            if (ckCmdDecDimLay(1, between, index + 1, cont, &lowered, child, withDir ? &dir : nullptr)) {
                reg.kExpand(lowered);
                delChild = 1;
            }
        }
        ok = ckCmdDel(&one, 1, &changed, delChild);
    }
    reg.kExpand(changed);
    reg.kExpand(chain);
    return ok;
}

int CZlEntGrp::ckIsEnableDelDim() {
    int found = -1;
    for (int k = 0; k < ckGetSelCn(); ++k) {
        const int i = int(ckGetSelData()[k]);
        if (!zledit::dimAt(this, i)) continue;
        // A second dimension in the selection rules the command out; other selected entities are
        // ignored. The one found must also carry a join byte, so a dimension outside a chain gives
        // 0.
        if (found >= 0) return 0;
        found = i;
    }
    CZlEnt* e = ckGetEntAt(found);
    return e && (e->ckType() == 12 || e->ckType() == 20) && CZlDim::s_ckGetDimJoinByte(e) != 0 ? 1 : 0;
}
