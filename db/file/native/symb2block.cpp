// Symbols read from a file turned into blocks, and blocks made from symbols separated again.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/geom/mvar.h"
#include "db/special/block.h"
#include "db/special/symb.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace {

// Replaces a symbol and the marked entities that follow it in a group's array with one block, and
// takes blocks apart again into their members. The index forms handle one entity; the From forms
// walk the array from a position on, collect the result in a second array and swap it in at the
// end. Entities are handed over by pointer, and a nested block's parent group is reset when its
// holder changes. After a read, conversion runs first and separation second, since separation
// works on blocks.
constexpr int kSymb2BlockType = 27;
// In a symbol m_bySymb holds its mode; in the entities behind it a nonzero value marks them as
// members.
constexpr BYTE kSymbModeBelow = 5;

CZlSymb* asSymb(CZlEnt* ent) {
    return ent && ent->ckType() == kSymb2BlockType ? static_cast<CZlSymb*>(ent) : nullptr;
}

// A block with the symbol's header: attributes, properties and parameter points, symbol data
// and outline; made from a symbol, with the mode bits of the symbol's mode.
CZlBlock* blockFromSymbHeader(CZlSymb* symb, CZlEntGrp* grp) {
    auto* blk = new CZlBlock(grp);
    static_cast<_CZlEntAttr&>(*blk) = *symb;
    symb->_ckDupPropParam(blk, CZlEnt::OPT_PROP | CZlEnt::OPT_PPP);
    if (!symb->_ckCopy_CZlSymb(*blk)) static_cast<_CTvSymb&>(*blk) = *symb;
    // Has to be 0, or coGetSymbMemberOneCn would count the block as a member of a symbol in front
    // of it. The mode set below is therefore read from the symbol.
    blk->m_bySymb = 0;
    blk->coSetBlkFrom(_CTvBlock::IndexFromOf(kSymb2BlockType));
    blk->coSetBlkSymb(1);
    blk->coSetBlkModeI(_CTvSymb::s_ckSymbModeToIndex(symb->m_bySymb));
    return blk;
}

// The symbol and its n members become a block: members popped in (unless the mode is below)
// stay outside, in front of it; both go to out. The symbol is not deleted here.
void convertSymbRun(CZlEntGrp& grp, CZlSymb* symb, CZlEnt* const* members, int n, std::vector<CZlEnt*>& out) {
    const bool below = symb->m_bySymb == kSymbModeBelow;
    CZlBlock* blk = blockFromSymbHeader(symb, &grp);
    CZlEntGrp* inner = blk->thisGrp();
    inner->theEntAr().reserve(size_t(n));
    int outside = 0;
    for (int k = 0; k < n; ++k) {
        CZlEnt* m = members[k];
        if (CZlBlock* nested = CZlBlock::s_ckAsBlock(m)) {
            if (nested->thisGrp()) nested->thisGrp()->coSetGrpPa(inner);
            nested->coInvalidate();
        }
        m->m_bySymb = 0;
        m->_ckSelOff();
        // Read before the bit is cleared, as it decides where the member goes. For members a, b
        // (popped in) and c, out gains b and then a block holding a and c; in mode 5 the block
        // holds all three.
        const bool popIn = (m->m_wFlag & _CZlEntAttr::POPIN) != 0;
        m->m_wFlag &= WORD(~_CZlEntAttr::POPIN);
        if (popIn && !below) {
            out.push_back(m);
            ++outside;
        } else {
            inner->theEntAr().push_back(m);
        }
    }
    if (blk->coIsBlockUp() && outside == 0) blk->coSetBlkMode(0);
    inner->ckReBuildGrpCnAr(0);
    blk->coInvalidate();
    blk->ckCalReg2D(nullptr, &grp);
    if (grp.thisDbBase()) blk->ckSetID(grp.ckGetNewEntID());
    out.push_back(blk);
}

} // namespace

// Counts the run behind the symbol at index, which ends at a null entry, another symbol or an
// entity whose mark is 0. A negative index gives 0. popIn may be null.
int CZlEntGrp::coGetSymbMemberOneCn(int index, int* popIn) {
    int n = 0, pop = 0;
    for (size_t i = size_t(index) + 1; index >= 0 && i < m_entAr.size(); ++i) {
        CZlEnt* e = m_entAr[i];
        if (!e || e->ckType() == kSymb2BlockType || !e->m_bySymb) break;
        ++n;
        if (e->m_wFlag & _CZlEntAttr::POPIN) ++pop;
    }
    if (popIn) *popIn = pop;
    return n;
}

// Indexes come out ascending; whatever the list held before is dropped.
int CZlEntGrp::coGetIArOfEntType(int type, CKIntAr& list) {
    list.ckEmpty();
    for (size_t i = 0; i < m_entAr.size(); ++i)
        if (m_entAr[i] && m_entAr[i]->ckType() == type) list.kInc(int(i));
    return list.ckGetCn();
}

// The result is 0 both when no symbol stands at index and when the symbol has no members, but in
// the second case it has still been deleted and taken out of the array.
int CZlEntGrp::_coConvSymb2Block(int index) {
    CZlSymb* symb = asSymb(ckGetEntAt(index));
    if (!symb) return 0;
    const int n = coGetSymbMemberOneCn(index, nullptr);
    std::vector<CZlEnt*> made;
    // Has to come before the erase, because the member pointers are read straight from m_entAr,
    // and before ckDel, because the block's header is copied from the symbol.
    if (n > 0) convertSymbRun(*this, symb, m_entAr.data() + index + 1, n, made);
    m_entAr.erase(m_entAr.begin() + index, m_entAr.begin() + index + 1 + n);
    m_entAr.insert(m_entAr.begin() + index, made.begin(), made.end());
    symb->ckDel();
    m_touchAr.clear();
    ckReBuildGrpCnAr(1);
    return n > 0 ? 1 : 0;
}

int CZlEntGrp::coConvSymb2Block() { return coConvSymb2BlockFrom(0); }

// Returns the number of symbols met, including those without members, which vanish with no block
// in their place.
int CZlEntGrp::coConvSymb2BlockFrom(int first) {
    const size_t from = size_t(std::max(first, 0));
    int met = 0;
    for (size_t i = from; i < m_entAr.size(); ++i)
        if (asSymb(m_entAr[i])) ++met;
    // This also catches a start beyond the end of the array, for which the iterator range below
    // would be invalid.
    if (met == 0) return 0;
    // One pass: each symbol's members run up to the next symbol, so converting the symbols in
    // order gives what converting them from the last one back would.
    std::vector<CZlEnt*> out(m_entAr.begin(), m_entAr.begin() + std::ptrdiff_t(from));
    out.reserve(m_entAr.size());
    for (size_t i = from; i < m_entAr.size();) {
        CZlSymb* symb = asSymb(m_entAr[i]);
        if (!symb) {
            out.push_back(m_entAr[i++]);
            continue;
        }
        const int n = coGetSymbMemberOneCn(int(i), nullptr);
        if (n > 0) convertSymbRun(*this, symb, m_entAr.data() + i + 1, n, out);
        symb->ckDel();
        i += size_t(1 + n);
    }
    m_entAr.swap(out);
    m_touchAr.clear();
    ckReBuildGrpCnAr(1);
    return met;
}

// Expects the members to be out of the block's own array already, as takeSeparatedMembers leaves
// them. The block is deleted here; rebuilding the counts is left to the caller.
int CZlEntGrp::_coSepBlockShift(int index, std::vector<CZlEnt*>& members) {
    CZlBlock* blk = CZlBlock::s_ckAsBlock(ckGetEntAt(index));
    if (!blk) return 0;
    for (CZlEnt* m : members)
        if (CZlBlock* nested = CZlBlock::s_ckAsBlock(m); nested && nested->thisGrp())
            nested->thisGrp()->coSetGrpPa(this);
    m_entAr.erase(m_entAr.begin() + index);
    m_entAr.insert(m_entAr.begin() + index, members.begin(), members.end());
    blk->ckDel();
    return int(members.size());
}

namespace {

// The members of a separated block, its own blocks separated first; empty (the block kept)
// when it holds nothing.
std::vector<CZlEnt*> takeSeparatedMembers(CZlBlock* blk) {
    std::vector<CZlEnt*> members;
    CZlEntGrp* inner = blk->thisGrp();
    if (!inner) return members;
    // Nested blocks are opened first, so the swap below takes a list that is already flattened and
    // leaves the inner array empty.
    inner->coSepBlockSymb();
    members.swap(inner->theEntAr());
    inner->ckReBuildGrpCnAr(0);
    return members;
}

} // namespace

int CZlEntGrp::_coSepBlockSymbRep(int index) {
    CZlBlock* blk = CZlBlock::s_ckAsBlock(ckGetEntAt(index));
    if (!blk) return 0;
    std::vector<CZlEnt*> members = takeSeparatedMembers(blk);
    if (members.empty()) return 0;
    const int n = _coSepBlockShift(index, members);
    ckReBuildGrpCnAr(1);
    return n;
}

int CZlEntGrp::coSepBlockSymb() { return coSepBlockSymbFrom(0); }

int CZlEntGrp::coSepBlockSymbFrom(int first) {
    const bool root = coIsEntGrpRt();
    const size_t from = size_t(std::max(first, 0));
    // The root group gives up only blocks whose origin value is 1; in a group that is not the root
    // every block qualifies.
    const auto separable = [root](const CZlBlock* blk) { return blk && (!root || blk->coGetBlkFrom() == 1); };
    bool any = false;
    for (size_t i = from; i < m_entAr.size() && !any; ++i)
        any = separable(CZlBlock::s_ckAsBlock(m_entAr[i]));
    if (!any) return 0;
    bool separated = false;
    std::vector<CZlEnt*> out(m_entAr.begin(), m_entAr.begin() + std::ptrdiff_t(from));
    out.reserve(m_entAr.size());
    for (size_t i = from; i < m_entAr.size(); ++i) {
        CZlEnt* e = m_entAr[i];
        CZlBlock* blk = CZlBlock::s_ckAsBlock(e);
        if (!separable(blk)) {
            out.push_back(e);
            continue;
        }
        std::vector<CZlEnt*> members = takeSeparatedMembers(blk);
        // A block that holds nothing stays where it is. When this is true of all candidates, the
        // swap puts the same entities back and the result is 0.
        if (members.empty()) {
            out.push_back(e);
            continue;
        }
        for (CZlEnt* m : members) {
            // Blocks still among the members must name this group as their parent, since the group
            // they came from no longer holds them.
            if (CZlBlock* nested = CZlBlock::s_ckAsBlock(m); nested && nested->thisGrp())
                nested->thisGrp()->coSetGrpPa(this);
            out.push_back(m);
        }
        blk->ckDel();
        separated = true;
    }
    m_entAr.swap(out);
    if (!separated) return 0;
    m_touchAr.clear();
    ckReBuildGrpCnAr(1);
    if (CZlBase* db = thisDbBase()) db->m_dwSepFlags |= 1;
    return 1;
}

void CZlEntGrp::coConvSymbAfterRead() { coConvSymbAfterRead(0); }

// Entities before index first are left as they are. With sm_bNotConvSymb2Block set neither step
// runs, whatever m_bSepBlock says.
void CZlEntGrp::coConvSymbAfterRead(int first) {
    if (_CKMVar::sm_bNotConvSymb2Block) return;
    coConvSymb2BlockFrom(first);
    if (CZlBase* db = thisDbBase(); db && db->m_bSepBlock) coSepBlockSymbFrom(first);
}
