// Making blocks out of selected entities and breaking blocks back into their members.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/int_array.h"
#include "db/edit/ops/del_support.h"
#include "db/special/block.h"
#include "db/special/ref_ent.h"
#include "db/special/symb.h"
#include "db/text/dim.h"

#include <QFileInfo>

#include <vector>

namespace {

// Builds a block by duplicating selected entities into its member group and then replacing the
// originals, and separates blocks by duplicating their members back into the drawing. A merge
// first reduces the sorted selection to the entities to merge and those to delete, then treats a
// lone symbol, a lone file reference and a plain collection differently. In both directions the
// duplicates are made before a step is recorded, after which the originals are deleted and the new
// entities added. Duplicates that no group has taken yet must be deleted on every failure.
constexpr int kTypeSymbMer = 27;
constexpr int kTypeBlockMer = 99;

// Parent step codes of the merge and the separation.
constexpr USHORT kCodeMerBlock = 83;
constexpr USHORT kCodeSepBlock = 84;

bool isParamMer(int type) { return type == 44 || type == 45 || type == 70; }

// A duplicate for grp as a member of a block: unselected, no longer a symbol member nor
// popped in. Null when the entity cannot be copied.
CZlEnt* memberDupMer(CZlEnt* e, CZlEntGrp* grp, bool keepSymbByte) {
    CZlEnt* d = e->ckDupZlEnt(grp);
    if (!d) return nullptr;
    d->_ckSelOff();
    // Members of a symbol being dissolved pass false and become plain entities; contents of
    // references and directly merged entities pass true and keep their marks.
    if (!keepSymbByte) {
        d->m_bySymb = 0;
        d->m_wFlag &= WORD(~_CZlEntAttr::POPIN);
    }
    return d;
}

// Appends the made entities to grp; on a missing one deletes them all and gives false.
bool addAllMer(CZlEntGrp* grp, std::vector<CZlEnt*>& made) {
    // The list is searched for a missing entity before the first one is added, so grp receives
    // either all of them or none. The vector ends up empty both ways, leaving the caller nothing
    // to release.
    for (CZlEnt* e : made)
        if (!e) {
            for (CZlEnt* x : made)
                if (x) x->ckDel();
            made.clear();
            return false;
        }
    for (CZlEnt* e : made)
        grp->ckInc(e, 1, 0, nullptr);
    made.clear();
    return true;
}

// The symbol at index of src with its member run into block: the symbol's placement, name
// and outline, members as plain entities of the member group, origin kind 1.
bool symbIntoBlockMer(CZlEntGrp& src, int index, CZlBlock& block, int runLength) {
    auto* sym = dynamic_cast<CZlSymb*>(src.ckGetEntAt(index));
    CZlEntGrp* members = block.thisGrp();
    if (!sym || !members || !sym->_ckCopy_CZlSymb(block)) return false;
    std::vector<CZlEnt*> made;
    // The members follow their symbol directly: index 10 with a run length of 3 duplicates the
    // entities 11, 12 and 13. On failure the block may already carry the symbol's data, so both
    // callers delete it.
    for (int i = index + 1; i <= index + runLength; ++i)
        made.push_back(memberDupMer(src.ckGetEntAt(i), members, false));
    if (!addAllMer(members, made)) return false;
    block.coSetBlkFrom(1);
    members->ckReBuildGrpCnAr(0);
    block.coInvalidate();
    return true;
}

// A file reference's loaded contents into block with the reference's placement; origin kind
// of its type, named after the referenced file.
bool refIntoBlockMer(CZlRefEnt& ref, CZlBlock& block, int dimMode) {
    CZlEntGrp* members = block.thisGrp();
    CZlEntGrp* loaded = ref.thisGrp();
    if (!members || !loaded) return false;
    std::vector<CZlEnt*> made;
    for (int i = 0; i < loaded->ckGetEntCn(); ++i)
        made.push_back(memberDupMer(loaded->ckGetEntAt(i), members, true));
    if (!addAllMer(members, made)) return false;
    // The contents were duplicated without being transformed, so the block has to take over the
    // reference's insertion point, angle and scale to show them in the same place.
    block.m_vtIns = ref.m_vtIns;
    block.m_dAngle = ref.m_dAngle;
    block.m_dScale = ref.m_dScale;
    // Only the last suffix is dropped: a file plan.a.dat gives the name plan.a.
    block.m_strName = QFileInfo(ref.theZlPathRef()).completeBaseName();
    block.coSetBlkFrom(_CTvBlock::IndexFromOf(ref.ckType()));
    block.coSetBlkDimMode(dimMode);
    members->ckReBuildGrpCnAr(0);
    block.coInvalidate();
    return true;
}

// A new block of grp standing for the entity at index of src (a symbol with its members or a
// reference); null when it cannot be made.
CZlBlock* entToBlockMer(CZlEntGrp& src, int index, CZlEntGrp* grp, int dimMode) {
    CZlEnt* e = src.ckGetEntAt(index);
    auto* block = new CZlBlock(grp);
    static_cast<_CZlEntAttr&>(*block) = static_cast<const _CZlEntAttr&>(*e);
    // The attribute copy also brought the source's id and selection state, which the new block
    // must not share.
    block->m_dwID = 0;
    block->_ckSelOff();
    bool ok;
    if (CZlRefEnt* ref = CZlRefEnt::s_ckCast(e))
        ok = refIntoBlockMer(*ref, *block, dimMode);
    else
        ok = symbIntoBlockMer(src, index, *block, zledit::symbMemberRunLength(&src, index + 1));
    if (!ok) {
        block->ckDel();
        return nullptr;
    }
    // The reference path has set this mode already, but the symbol path has not.
    block->coSetBlkDimMode(dimMode);
    return block;
}

// Members of the block with those of nested blocks in place of the nested blocks.
int memberCnExMer(const CZlBlock& b) {
    CZlEntGrp* g = b.thisGrp();
    int n = 0;
    for (int i = 0; g && i < g->ckGetEntCn(); ++i) {
        const CZlBlock* inner = CZlBlock::s_ckAsBlock(g->ckGetEntAt(i));
        // A nested block counts as its contents and not as itself: two lines and an inner block of
        // three members make 5, and an empty inner block adds 0.
        n += inner ? memberCnExMer(*inner) : 1;
    }
    return n;
}

} // namespace

// The list must be ascending, because runEnd skips members by comparing indices. With a symbol at
// 5, its members at 6 and 7 and a plain line at 9, all selected, merge gets 5 and 9 while del gets
// 5, 6, 7 and 9.
int CZlEntGrp::_coGetMerBlockAbleAr(int n, const int* list, CKIntAr& merge, CKIntAr& del) {
    merge.ckEmpty();
    del.ckEmpty();
    int runEnd = -1; // members up to here went with their symbol
    for (int k = 0; k < n; ++k) {
        const int i = list[k];
        CZlEnt* e = ckGetEntAt(i);
        if (!e || i <= runEnd) continue;
        if (e->ckType() == kTypeSymbMer) {
            merge.kInc(i);
            del.kInc(i);
            const int len = zledit::symbMemberRunLength(this, i + 1);
            for (int m = i + 1; m <= i + len; ++m)
                del.kInc(m);
            runEnd = i + len;
        } else if (e->m_bySymb == 0) {
            // A symbol member whose symbol is not in the list reaches neither array, so it is not
            // merged and stays in the drawing.
            merge.kInc(i);
            del.kInc(i);
        }
    }
    return merge.ckGetCn();
}

// Gives 0 for nothing to merge, 1 for a collection, 2 for a lone symbol and 3 or 4 for a lone
// reference, which ckCmdMerBlock then casts to CZlRefEnt. Callers pass the merge array, in which a
// symbol with its members is one entry. Several symbols are kind 1 and become nested blocks.
int CZlEntGrp::_coDetectMerBlockKind(int n, const int* list) {
    if (n < 1 || !list) return 0;
    if (n > 1) return 1;
    CZlEnt* e = ckGetEntAt(list[0]);
    if (!e) return 0;
    switch (e->ckType()) {
    case kTypeSymbMer: return 2;
    case 28: return 3;
    case 29: return 4;
    default: return 1;
    }
}

int CZlEntGrp::coSDetectMerBlockKind() {
    CKIntAr sel;
    ckSortGetSelAr(sel);
    CKIntAr merge;
    CKIntAr del;
    _coGetMerBlockAbleAr(sel.ckGetCn(), sel.ckGetData(), merge, del);
    return _coDetectMerBlockKind(merge.ckGetCn(), merge.ckGetData());
}

int CZlEntGrp::ckIsEnableMerBlockSel() {
    const int sel = ckGetSelCn();
    if (sel < 1) return 0;
    // A lone block would only be wrapped into another block.
    if (sel == 1 && ckGetSelBlockCn() == 1) return 0;
    int count = 0;
    for (int k = 0; k < sel; ++k) {
        CZlEnt* e = ckGetEntAt(ckGetSelAt(k));
        if (!e) continue;
        const int type = e->ckType();
        if (isParamMer(type)) continue;
        if (CZlRefEnt* ref = CZlRefEnt::s_ckCast(e)) {
            if (ref->coIsAbleBlock()) ++count;
            continue;
        }
        // Members of a symbol do not count by themselves; the symbol counts for them.
        if (e->m_bySymb != 0 && type != kTypeSymbMer) continue;
        ++count;
    }
    // A block selected along with nothing but skipped entities is the same case as a lone block.
    if (count == 1 && ckGetSelBlockCn() == 1) return 0;
    return count > 0 ? 1 : 0;
}

// Records nothing and leaves the originals in place. Symbols and references become nested blocks,
// other entities are duplicated as they are.
int CZlEntGrp::ckMerBlock(CZlBlock* block, int dimMode, int n, const int* list) {
    CZlEntGrp* members = block ? block->thisGrp() : nullptr;
    if (!members || n < 0 || (n > 0 && !list)) return 0;
    std::vector<CZlEnt*> made;
    for (int k = 0; k < n; ++k) {
        CZlEnt* e = ckGetEntAt(list[k]);
        if (!e) {
            // The null makes addAllMer fail, which deletes the duplicates made so far.
            made.push_back(nullptr);
            break;
        }
        if (e->ckType() == kTypeSymbMer || CZlRefEnt::s_ckCast(e))
            made.push_back(entToBlockMer(*this, list[k], members, dimMode));
        else
            made.push_back(memberDupMer(e, members, true));
    }
    if (!addAllMer(members, made)) {
        // After a failure the member group is empty, whatever it held before; the block itself
        // stays with the caller.
        members->ckEmpty();
        members->ckReBuildGrpCnAr(0);
        return 0;
    }
    members->ckReBuildGrpCnAr(0);
    block->coInvalidate();
    return 1;
}

// Takes charge of the block: it is deleted here when its contents cannot be made, the step is
// refused or the originals cannot be deleted, so the caller must not use it after a 0.
int CZlEntGrp::ckCmdMerBlock(CZlBlock* block, int dimMode, int packLayers, int child) {
    if (!block) return 0;
    CKIntAr sel;
    ckSortGetSelAr(sel);
    CKIntAr merge;
    CKIntAr del;
    _coGetMerBlockAbleAr(sel.ckGetCn(), sel.ckGetData(), merge, del);
    const int kind = _coDetectMerBlockKind(merge.ckGetCn(), merge.ckGetData());
    // The block's contents are made before anything is recorded: a failure changes nothing.
    const WORD flags = block->m_wFlag;
    // The kinds from 2 up copy the source's attributes over the block, so the caller's flags,
    // layer and name are saved first.
    const WORD layer = block->m_wLayer;
    const QString name = block->m_strName;
    bool ok = kind != 0;
    if (ok && kind == 2) {
        CZlEnt* sym = ckGetEntAt(merge[0]);
        static_cast<_CZlEntAttr&>(*block) = static_cast<const _CZlEntAttr&>(*sym);
        block->m_dwID = 0;
        // For a lone symbol del holds the symbol followed by its members, so its count less one is
        // the run length: 5, 6 and 7 give 2.
        ok = symbIntoBlockMer(*this, merge[0], *block, del.ckGetCn() - 1);
        block->m_bySymb = 0;
    } else if (ok && kind >= 3) {
        CZlRefEnt* ref = CZlRefEnt::s_ckCast(ckGetEntAt(merge[0]));
        static_cast<_CZlEntAttr&>(*block) = static_cast<const _CZlEntAttr&>(*ref);
        block->m_dwID = 0;
        ok = ref && refIntoBlockMer(*ref, *block, dimMode);
    } else if (ok) {
        ok = ckMerBlock(block, dimMode, merge.ckGetCn(), merge.ckGetData()) != 0;
    }
    if (ok && kind >= 2) {
        block->m_wFlag = flags;
        block->m_wLayer = layer;
        // Without a name from the caller, the one taken from the symbol or the file remains.
        if (!name.isEmpty()) block->m_strName = name;
    }
    if (!ok || !ckOnCmdBegin(kCodeMerBlock, child, nullptr)) {
        block->ckDel();
        return 0;
    }
    // The parent step holds no change itself; the deletion and the addition below are recorded as
    // steps of their own.
    ckOnCmdEnd(1, nullptr);
    if (packLayers) block->coPackLayer();
    // The merged entities must go before the block comes: a delete that cannot be recorded
    // leaves the drawing as it was.
    if (!ckCmdDel(&del, 0, nullptr, 1)) {
        block->ckDel();
        return 0;
    }
    block->coSetBlkDimMode(dimMode);
    block->_ckSelOn();
    if (!ckCmdInc(block, 1, 1)) return 0;
    ckReBuildGrpCnAr(1);
    return 1;
}

int CZlEntGrp::ckIsEnableSepBlockSel() { return ckGetSelBlockCn() > 0 ? 1 : 0; }

int CZlEntGrp::_ckGetIArBlcok(int n, const int* list, CKIntAr& blocks, int* memberTotal, int nested) {
    blocks.ckEmpty();
    int total = 0;
    for (int k = 0; k < n && list; ++k) {
        CZlBlock* b = CZlBlock::s_ckAsBlock(ckGetEntAt(list[k]));
        if (!b) continue;
        blocks.kInc(list[k]);
        // The total is only a size hint for the caller; with nested set it counts the contents of
        // inner blocks.
        total += nested ? memberCnExMer(*b) : b->coGetEntCn();
    }
    if (memberTotal) *memberTotal = total;
    return blocks.ckGetCn();
}

int CZlEntGrp::_coGetSepBlockDimScaleX(CZlBlock* block, double* factor) {
    *factor = 1.0;
    if (!block || !block->coIsBlkDimFix()) return 0;
    const double own = coGetScaleR();
    // A zero group scale would divide by zero, and equal scales need no change, so both leave the
    // factor at 1.0. A block scale of 50 in a group with scale 100 gives 0.5.
    if (own == 0.0 || block->m_dScale == own) return 0;
    *factor = block->m_dScale / own;
    return 1;
}

int CZlEntGrp::_ckSepBlock(CZlBlock* block, std::vector<CZlEnt*>& out, int nested) {
    CZlEntGrp* members = block ? block->thisGrp() : nullptr;
    if (!members) return 0;
    double factor = 1.0;
    // The factor is worked out anew at each level, so dimensions of an inner block follow that
    // block's own scale and fix.
    const bool rescale = _coGetSepBlockDimScaleX(block, &factor) != 0;
    const size_t start = out.size();
    bool ok = true;
    for (int i = 0; ok && i < members->ckGetEntCn(); ++i) {
        CZlEnt* m = members->ckGetEntAt(i);
        CZlBlock* inner = nested ? CZlBlock::s_ckAsBlock(m) : nullptr;
        if (inner) {
            // An empty inner block also gives 0, as nothing came out of it, so its member count
            // has to tell that case from a failure.
            ok = _ckSepBlock(inner, out, nested) != 0 || inner->coGetEntCn() == 0;
            continue;
        }
        CZlEnt* d = m->ckDupZlEnt(this);
        if (!d) {
            ok = false;
            break;
        }
        d->_ckSelOff();
        if (rescale)
            if (auto* dim = dynamic_cast<CZlDim*>(d)) dim->coBlockSepChxScale(this, factor);
        out.push_back(d);
    }
    if (!ok) {
        // Only the entries from start on were made by this call; those before it belong to the
        // caller or an outer level and are left alone.
        for (size_t k = start; k < out.size(); ++k)
            out[k]->ckDel();
        out.resize(start);
        return 0;
    }
    // The 0 for an empty block looks like a failure, which is why the callers also ask for its
    // member count.
    return out.size() > start ? 1 : 0;
}

// All or nothing over the list: when one block with members fails, the pieces of the blocks before
// it are deleted too.
int CZlEntGrp::_ckSepBlock(int n, const int* list, std::vector<CZlEnt*>& out, int nested) {
    const size_t start = out.size();
    for (int k = 0; k < n && list; ++k) {
        CZlBlock* b = CZlBlock::s_ckAsBlock(ckGetEntAt(list[k]));
        if (!b) continue;
        if (!_ckSepBlock(b, out, nested) && b->coGetEntCn() > 0) {
            for (size_t j = start; j < out.size(); ++j)
                out[j]->ckDel();
            out.resize(start);
            return 0;
        }
    }
    return out.size() > start ? 1 : 0;
}

int CZlEntGrp::ckCmdSepBlock(int child, int nested) {
    CKIntAr sel;
    ckSortGetSelAr(sel);
    CKIntAr blocks;
    int total = 0;
    if (_ckGetIArBlcok(sel.ckGetCn(), sel.ckGetData(), blocks, &total, nested) < 1) return 0;
    std::vector<CZlEnt*> made;
    made.reserve(size_t(total));
    // Separated first: when nothing comes out, nothing is recorded.
    if (!_ckSepBlock(blocks.ckGetCn(), blocks.ckGetData(), made, nested)) return 0;
    if (!ckOnCmdBegin(kCodeSepBlock, child, nullptr)) {
        // Until ckCmdInc takes them the duplicates belong to this function, so both early returns
        // below have to release them.
        CZlEnt::s_ckEmptyPtrAr(made);
        return 0;
    }
    ckOnCmdEnd(1, nullptr);
    // The list holds indices from before the change, so the blocks are deleted before new entities
    // enter the group.
    if (!ckCmdDel(&blocks, 0, nullptr, 1)) {
        CZlEnt::s_ckEmptyPtrAr(made);
        return 0;
    }
    const int ok = ckCmdInc(made, 0, 0, 1, 1);
    ckReBuildGrpCnAr(1);
    return ok;
}
