// Deleting every construction line of a group, also inside its blocks, as one undoable step.

#include "db/core/ent_grp.h"

#include "db/core/base.h"
#include "db/core/ent_grp_db.h"
#include "db/core/entity.h"
#include "db/core/int_array.h"
#include "db/select/sel_support.h"

namespace {

constexpr int kDelCLineBlockType = 99;

bool isDelCLineBlock(CZlEnt* e) { return e && e->ckType() == kDelCLineBlockType && !e->ckIsCLine(); }

} // namespace

// Stops at the first entity that could be deleted. Both selection filters are set up before the
// loop because filtersPass is asked about each candidate. A block counts only when its member
// group holds a deletable line, at whatever depth.
int CZlEntGrp::coIsAbleDelAllCLine(int includeBlocks) {
    CZlBase* base = m_pBase;
    if (base) {
        base->ckSetFilterPropSel();
        base->ckSetFilterSel();
    }
    for (CZlEnt* e : m_entAr) {
        if (!e) continue;
        const bool cline = e->ckIsCLine();
        if (!cline && !(includeBlocks && isDelCLineBlock(e))) continue;
        if (!ckExIsEnableDispEnt(e, 2) || !zlsel::filtersPass(base, e)) continue;
        if (cline) return 1;
        CZlEntGrp* member = s_coGetMemberGrp(e);
        if (member && member->ckGetEntCn() > 0 && member->coIsAbleDelAllCLine(1)) return 1;
    }
    return 0;
}

int CZlEntGrp::coCmdDelAllCLine(int includeBlocks, int& child) {
    CZlBase* base = m_pBase;
    if (includeBlocks && base) {
        // Runs backwards because deleting an emptied block takes entry i out: with five entities,
        // removing index 3 leaves 2, 1 and 0 where they were.
        for (int i = ckGetEntCn() - 1; i >= 0; --i) {
            CZlEnt* e = ckGetEntAt(i);
            if (!isDelCLineBlock(e)) continue;
            CZlEntGrp* member = s_coGetMemberGrp(e);
            if (!member || !member->coIsAbleDelAllCLine(1)) continue;
            // Entered as a block edit would be, so that the steps replay in the member group.
            const CKUIntArray path = base->theGrpIAr();
            CKUIntArray inner = path;
            inner.Add(UINT(i));
            // The edited group and its path are kept so that both can be put back after the nested
            // deletion. With path {2} and i = 5 the member is entered as {2, 5}.
            CZlEntGrp* edited = base->thisEntGrp();
            base->_coChxGrpEd(member, inner);
            member->coCmdDelAllCLine(1, child);
            base->_coChxGrpEd(edited, path);
            e->coInvalidate();
            if (member->ckGetEntCn() == 0) {
                CKIntAr only;
                only.kInc(i);
                // The member was just emptied by its own deletion, so the block's removal is
                // passed as a child of that step.
                ckCmdDel(&only, 0, nullptr, 1);
            } else {
                e->ckCalReg2D(nullptr, this);
                ckReGetReg2D(nullptr, 0);
            }
        }
    }
    ckSelectAll(1, 2, 0, 1, 0, 1);
    // child turns 1 only after a successful deletion, and later deletions receive it by reference.
    // The result stays 0 if nothing was deleted and the caller passed 0.
    if (ckGetSelCLineCn() > 0 && ckCmdDel(nullptr, 0, nullptr, child)) child = 1;
    return child;
}

int CZlBase::coIsAbleDelAllCLineB() {
    CZlEntGrp* root = thisEntGrpRoot();
    return root && root->coIsAbleDelAllCLine(zlgrp::envHideBlockCLines(this) ? 0 : 1);
}

// Refused with 0 while a block is being edited. Blocks are left alone when their construction
// lines are hidden.
int CZlBase::coCmdDelAllCLineB(int child) {
    CZlEntGrp* root = thisEntGrpRoot();
    if (!root || IsBlkEditing()) return 0;
    return root->coCmdDelAllCLine(zlgrp::envHideBlockCLines(this) ? 0 : 1, child);
}
