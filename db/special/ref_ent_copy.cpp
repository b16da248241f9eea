// A file reference copied into a block: the reference's attributes, properties and placement,
// its resolved path as the block's name and copies of the entities of the referenced file.
#include "db/core/ent_grp.h"
#include "db/special/block.h"
#include "db/special/ref_ent.h"
#include "db/special/symb.h"

#include <memory>
#include <vector>

int CZlRefEnt::_ckCopy2Block(CZlBlock* block, int dimMode) {
    if (!block || !block->thisGrp()) return 0;
    _ckDup_CZlEnt(block, OPT_PROP);
    block->m_vtIns = m_vtIns;
    block->m_dAngle = m_dAngle;
    block->m_dScale = m_dScale;
    QString path;
    coGetPathRef(thisDbBase(), path);
    block->m_strName = path;
    const int type = ckType();
    block->coSetBlkSymb(type == 28 ? 1 : 0);
    block->coSetBlkFrom(_CTvBlock::IndexFromOf(type));
    block->coSetBlkDimMode(dimMode);
    // The contents as the file holds them now; what was loaded stays when it cannot be read.
    coUpdateRef(1);
    CZlEntGrp* from = thisGrp();
    if (!from || from->ckGetEntCn() == 0) {
        block->coSetNoRefFile(1);
        return 1;
    }
    block->coSetNoRefFile(0);
    // Every copy is made before the block changes: one that fails leaves it without members.
    CZlEntGrp* to = block->thisGrp();
    std::vector<CZlEnt*> copies;
    copies.reserve(size_t(from->ckGetEntCn()));
    for (int i = 0; i < from->ckGetEntCn(); ++i) {
        CZlEnt* e = from->ckGetEntAt(i);
        if (!e) continue;
        const int t = e->ckType();
        if (t == 44 || t == 45 || t == 70) continue; // parameter entities stay with the file
        CZlEnt* copy = nullptr;
        if (auto* sym = t == 27 ? dynamic_cast<CZlSymb*>(e) : nullptr) {
            int members = 0;
            copy = sym->ckDup2Block(to, from, i, &members, dimMode);
            i += members;
        } else if (auto* ref = (t == 28 || t == 29) ? dynamic_cast<CZlRefEnt*>(e) : nullptr) {
            copy = ref->ckDup2Block(to, dimMode);
        } else {
            copy = static_cast<CZlEnt*>(e->ckDup(to));
        }
        if (!copy) {
            CZlEnt::s_ckEmptyPtrAr(copies);
            return 0;
        }
        copy->_ckSelOff();
        copies.push_back(copy);
    }
    for (CZlEnt* copy : copies)
        to->ckInc(copy, 1, 0, nullptr);
    return 1;
}

CZlBlock* CZlRefEnt::ckDup2Block(CZlEntGrp* grp, int dimMode) {
    // Files that refer to each other in a ring end the copy instead of looping.
    static thread_local int depth = 0;
    if (depth >= 32) return nullptr;
    ++depth;
    struct Leave {
        ~Leave() { --depth; }
    } leave;
    std::unique_ptr<CZlEnt, CKObjZilDel> owned(new CZlBlock(grp));
    auto* blk = static_cast<CZlBlock*>(owned.get());
    if (!_ckCopy2Block(blk, dimMode)) return nullptr;
    blk->m_wFlag &= WORD(~_CZlEntAttr::SELECTED);
    blk->ckCalReg2D(nullptr, grp);
    return static_cast<CZlBlock*>(owned.release());
}
