// A symbol and its members as a block, for the writers of older revisions and the readers
// that turn symbols back into blocks.

#include "db/core/ent_grp.h"
#include "db/special/block.h"
#include "db/special/symb.h"

#include <memory>

// Turns a symbol and the entities that follow it in a group into one block. ckDup2Block checks the
// position and creates the block, _ckCopy2Block settles how many members there are, _ckCopy2BlockH
// fills the head from the symbol, and s_ckCopy2BlockM duplicates the members into the block's own
// group. The source entities stay as they are, and a failed step yields 0 or null.
int CZlSymb::_ckCopy2BlockH(CZlBlock* blk) {
    if (!blk) return 0;
    // Attributes, flags, properties and parameter table; symbol-member mark 0.
    _ckDup_CZlEnt(blk, BYTE(1 | 2 | 4));
    blk->m_wFlag &= WORD(~_CZlEntAttr::SELECTED);
    if (!_ckCopy_CZlSymb(*blk)) return 0;
    blk->coSetBlkFrom(_CTvBlock::IndexFromOf(27));
    blk->coSetBlkSymb(1);
    const int index = _CTvSymb::s_ckSymbModeToIndex(m_bySymb);
    blk->coSetBlkMode(index == 2 ? DWORD(_CTvBlock::BLK_DOWN) : index == 0 ? DWORD(_CTvBlock::BLK_UP) : 0);
    return 1;
}

int CZlSymb::s_ckCopy2BlockM(CZlBlock* blk, int index, int count, const std::vector<CZlEnt*>& ents) {
    if (!blk || !blk->thisGrp()) return 0;
    for (int k = 1; k <= count && index + k < int(ents.size()); ++k) {
        CZlEnt* e = ents[size_t(index + k)];
        if (!e) continue;
        // Holds the duplicate until ckInc takes it over, so an early exit cannot leak it.
        std::unique_ptr<CZlEnt, CKObjZilDel> copy(static_cast<CZlEnt*>(e->ckDup(blk->thisGrp())));
        if (!copy) return 0;
        copy->m_wFlag &= WORD(~_CZlEntAttr::SELECTED);
        copy->m_bySymb = 0;
        blk->thisGrp()->ckInc(copy.release(), 1, 0, nullptr);
    }
    return 1;
}

int CZlSymb::_ckCopy2Block(CZlBlock* blk, CZlEntGrp* src, int index, int count) {
    if (!blk || !src) return 0;
    const auto& ents = src->theEntAr();
    if (count <= 0) {
        // The members: the entities after the symbol that carry the member mark.
        count = 0;
        for (size_t i = size_t(index) + 1; i < ents.size() && ents[i] && ents[i]->m_bySymb == 1; ++i)
            ++count;
    }
    // The symbol itself is counted, so a symbol without members gives 1 and 0 is left to mean
    // failure.
    return _ckCopy2BlockH(blk) && s_ckCopy2BlockM(blk, index, count, ents) ? count + 1 : 0;
}

CZlBlock* CZlSymb::ckDup2Block(CZlEntGrp* parent, CZlEntGrp* src, int index, int* memberCn, int dimMode) {
    if (memberCn) *memberCn = 0;
    // Members are found by their place after the symbol, so index must be the position of this
    // very symbol in src.
    if (!src || index < 0 || index >= src->ckGetEntCn() || src->ckGetEntAt(index) != this) return nullptr;
    std::unique_ptr<CZlEnt, CKObjZilDel> owned(new CZlBlock(parent));
    auto* blk = static_cast<CZlBlock*>(owned.get());
    const int n = _ckCopy2Block(blk, src, index, memberCn && *memberCn > 0 ? *memberCn : 0);
    if (!n) return nullptr;
    if (memberCn) *memberCn = n - 1;
    blk->coSetBlkDimMode(dimMode);
    // Runs last, once the members are in the block.
    blk->ckCalReg2D(nullptr, parent);
    return static_cast<CZlBlock*>(owned.release());
}
