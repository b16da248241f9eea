// Symbols moved and copied with their members. A symbol in mode above leaves the pieces it hid
// at its old place as ordinary entities and trims the figure afresh at its new place: the
// pieces inside become its popped-in members. Other symbols run the plain move or copy on the
// selection with their members.

#include "db/core/base.h"
#include "db/core/ent_attr.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/int_array.h"
#include "db/edit/ops/del_support.h"
#include "db/edit/ops/symb_support.h"
#include "db/edit/ops/transform_util.h"
#include "db/edit/undo/cmd_symb.h"
#include "db/select/sel_support.h"
#include "db/special/symb.h"

#include <algorithm>
#include <vector>

namespace {

// Value of m_bySymb that sends a move or copy down the symbol path of this file. A symbol with
// another value goes through the plain ckCmdMove or ckCmdCopyMov.
constexpr BYTE kModeAbove = 3;

// Selects the members of every selected symbol; whether any was added.
bool selectSymbolMembers(CZlEntGrp& g) {
    // The selected indices are taken once, before members are added, so the loop does not visit
    // entities it has just selected itself.
    CKIntAr sel;
    if (g.ckSortGetSelAr(sel) < 1) return false;
    const int n = g.ckGetEntCn();
    int added = 0;
    for (int k = 0; k < sel.ckGetCn(); ++k) {
        const int i = sel.ckGetAt(k);
        CZlEnt* e = g.ckGetEntAt(i);
        if (!e || !zlsel::isSymb(e)) continue;
        // Membership is positional: the run behind a symbol ends at the first empty slot, entity
        // that is not symbolized, or further symbol. With a symbol at 4, symbolized entities at 5
        // and 6 and a plain one at 7, the loop selects 5 and 6 and stops at 7.
        for (int j = i + 1; j < n; ++j) {
            CZlEnt* m = g.ckGetEntAt(j);
            if (!m || !m->ckIsSymbolized() || zlsel::isSymb(m)) break;
            // Members selected already are not counted, so a second call on the same selection
            // returns false.
            if (!zlsel::isSel(m) && m->ckSelOn()) ++added;
        }
    }
    // Selection flags were changed on the entities directly, so the group's counts have to be
    // rebuilt before anyone reads them.
    if (added) g.ckReBuildGrpCnAr(1);
    return added > 0;
}

// The caller's list, or the sorted selection, in out; false when it is empty or names an
// entity outside the group.
bool symbListOf(CZlEntGrp& g, const CKIntAr* list, CKIntAr& out) {
    const std::vector<int> v = zledit::resolveList(&g, list);
    // out is filled even when the check below fails, so callers must not use it after a false
    // result.
    out.kCopy(int(v.size()), v.data());
    return !v.empty() && zledit::validList(g, out.ckGetCn(), out.ckGetData());
}

} // namespace

// ---------------------------------------------------------------- trims by a symbol's border

namespace {

// Trims with the border of the symbol at index symb over region; nothing when it is none.
int trimBySymbol(CZlEntGrp& g, int symb, const CKDReg2D& region, CKIntAr& crossed, std::vector<CZlEnt*>& outside,
                 std::vector<CZlEnt*>& inside) {
    // An empty slot also yields null from the cast, so both that and an ordinary entity leave the
    // three output lists untouched.
    auto* s = dynamic_cast<CZlSymb*>(g.ckGetEntAt(symb));
    if (!s) return 0;
    if (s->m_border.hasPieces()) s->ckCalReg2D(nullptr, &g);
    return s->m_border._ckGetTrimAr(&g, region, crossed, outside, inside);
}

// Trims with the border of the first listed entity over the others' symbol-trim extent (into
// region as well when given).
int trimByFirst(CZlEntGrp& g, int n, const int* list, CKIntAr& crossed, std::vector<CZlEnt*>& outside,
                std::vector<CZlEnt*>& inside, CKDReg2D* region) {
    // list[0] is read below, so an empty list has to leave here.
    if (n < 1) return 0;
    CKDReg2D r;
    r.kPreReg();
    g.ckGetReg2DSymbTrim(n, list, &r, 0);
    // The extent is merged, not assigned: symbAboveStep has already put the old place into region,
    // which ends up covering both places. An r that received nothing is kept out of it.
    if (region && r.kIsValid()) region->kExpand(r);
    // By convention the symbol stands first in the list. With another entity there, nothing is
    // trimmed.
    return trimBySymbol(g, list[0], r, crossed, outside, inside);
}

} // namespace

void zlsymb::trimCopies(CZlEntGrp& g, int first, CKIntAr& crossed, std::vector<CZlEnt*>& outside,
                        std::vector<CZlEnt*>& inside) {
    // first is the entity count from before the copy. When nothing was appended there is no entity
    // at that index.
    if (g.ckGetEntCn() <= first) return;
    CKDReg2D r;
    r.kPreReg();
    // This form takes a first and a last index, both included: with 10 entities before and 3
    // copies, 10 to 12.
    g.ckGetReg2DSymbTrim(first, g.ckGetEntCn() - 1, &r, 0);
    trimBySymbol(g, first, r, crossed, outside, inside);
}

int CZlEntGrp::_ckTrimPopInSymb(const CKIntAr& list, CKIntAr& crossed, std::vector<CZlEnt*>& outside,
                                std::vector<CZlEnt*>& inside) {
    // The entities are trimmed where they stand, so no changed region is reported.
    return trimByFirst(*this, list.ckGetCn(), list.ckGetData(), crossed, outside, inside, nullptr);
}

int CZlEntGrp::_ckMoveSymb(const CKIntAr& popped, const CKIntAr& others, double dx, double dy, CKIntAr& crossed,
                           std::vector<CZlEnt*>& outside, std::vector<CZlEnt*>& inside, CKDReg2D* region) {
    // The members leave the symbol before it moves. They are not in others, so they stay at the
    // old place as ordinary entities.
    _ckPopOffSymbMember(popped.ckGetCn(), popped.ckGetData(), 1, 0);
    ckReBuildGrpCnAr(1);
    ckMove(others.ckGetCn(), others.ckGetData(), dx, dy);
    // Trimming has to follow the move, as the border must cut at the new place. The pieces are
    // handed back in the lists, and _ckSymbTrimFollowUp puts them into the drawing.
    trimByFirst(*this, others.ckGetCn(), others.ckGetData(), crossed, outside, inside, region);
    return 1;
}

int CZlEntGrp::_ckRotateSymb(const CKIntAr& popped, const CKIntAr& others, const tagDVT2D& base, double sin,
                             double cos, CKIntAr& crossed, std::vector<CZlEnt*>& outside,
                             std::vector<CZlEnt*>& inside, CKDReg2D* region, const tagDVT2D* move) {
    _ckPopOffSymbMember(popped.ckGetCn(), popped.ckGetData(), 1, 0);
    ckReBuildGrpCnAr(1);
    // Same order as in _ckMoveSymb: pop off, transform, trim. A null move turns the symbol without
    // shifting it.
    ckRotate(others.ckGetCn(), others.ckGetData(), &base, sin, cos, move);
    trimByFirst(*this, others.ckGetCn(), others.ckGetData(), crossed, outside, inside, region);
    return 1;
}

namespace {

// Pops the members back in after an undo, selected when the symbol (first of others) is.
void popBackIn(CZlEntGrp& g, int np, const int* popped, int no, const int* others) {
    // An empty others list gives no symbol, and the members then come back unselected.
    CZlEnt* symb = no > 0 ? g.ckGetEntAt(others[0]) : nullptr;
    g._ckPopInSymbMember(np, popped, symb && zlsel::isSel(symb) ? 1 : 0);
    g.ckReBuildGrpCnAr(1);
}

} // namespace

int CZlEntGrp::_ckMoveSymbUndo(int np, const int* popped, int no, const int* others, double dx, double dy) {
    // Reverses _ckMoveSymb from the end: the symbol returns first, then the members, which never
    // moved, are popped in again. The indices are those of the original step, so the follow-up
    // deletions and additions must have been undone before this runs.
    ckMove(no, others, -dx, -dy);
    popBackIn(*this, np, popped, no, others);
    return 1;
}

int CZlEntGrp::_ckMoveSymbRedo(int np, const int* popped, int no, const int* others, double dx, double dy) {
    // Redo repeats the pop-off and the move but does not trim, because the cut pieces belong to
    // the follow-up steps recorded after this one.
    _ckPopOffSymbMember(np, popped, 1, 1);
    ckMove(no, others, dx, dy);
    ckReBuildGrpCnAr(1);
    return 1;
}

int CZlEntGrp::_ckRotateSymbUndo(int np, const int* popped, int no, const int* others, const tagDVT2D& base,
                                 double sin, double cos, const tagDVT2D& move) {
    // The forward edit turned about base and then shifted, so the centre now lies at base + move.
    // With base (10,0), move (5,0) and a quarter turn, (12,0) went to (10,2) and then (15,2).
    // Turning back about (15,0) gives (17,0), and the shift below restores (12,0).
    const tagDVT2D moved{base.x + move.x, base.y + move.y};
    ckRotate(no, others, &moved, -sin, cos, nullptr);
    ckMove(no, others, -move.x, -move.y);
    popBackIn(*this, np, popped, no, others);
    return 1;
}

int CZlEntGrp::_ckRotateSymbRedo(int np, const int* popped, int no, const int* others, const tagDVT2D& base,
                                 double sin, double cos, const tagDVT2D& move) {
    _ckPopOffSymbMember(np, popped, 1, 1);
    // The shift is passed even when it is zero, since the record holds a value and not an optional
    // pointer.
    ckRotate(no, others, &base, sin, cos, &move);
    ckReBuildGrpCnAr(1);
    return 1;
}

// ---------------------------------------------------------------- follow-up steps

void CZlEntGrp::_ckSymbTrimFollowUp(CKIntAr& crossed, std::vector<CZlEnt*>& outside, std::vector<CZlEnt*>& inside,
                                    int selectInside) {
    // Deletion comes first because crossed holds indices, which later insertions and packing could
    // renumber. outside and inside hold pointers and do not depend on the numbering.
    if (crossed.ckGetCn() > 0) {
        crossed.ckSortINC();
        ckCmdDel(&crossed, 0, nullptr, 1);
    }
    if (!outside.empty()) ckCmdInc(outside, 1, 0, 0, 1);
    // Runs even when nothing was cut, and before the inside pieces are added: members are
    // recognised as the run directly behind their symbol, so outside pieces must not come between.
    ckCmdPackToEnd(nullptr, 1);
    if (!inside.empty()) {
        // The pieces are marked as popped in before they enter the group, so the insertion already
        // records them as members.
        s_ckPopIn(int(inside.size()), inside.data(), selectInside);
        ckCmdInc(inside, 1, 0, selectInside, 1);
    }
}

void CZlEntGrp::_ckSymbCopyFollowUp(CKIntAr& crossed, std::vector<CZlEnt*>& outside, std::vector<CZlEnt*>& inside) {
    // Unlike after a move, the inside pieces go in first: the copies were appended last, so the
    // pieces join the run behind the symbol copy. The outside pieces follow at the end, where they
    // cannot break that run, and no packing is needed.
    if (!inside.empty()) {
        s_ckPopIn(int(inside.size()), inside.data(), 0);
        ckCmdInc(inside, 1, 0, 0, 1);
    }
    if (crossed.ckGetCn() > 0) {
        crossed.ckSortINC();
        ckCmdDel(&crossed, 0, nullptr, 1);
    }
    if (!outside.empty()) ckCmdInc(outside, 1, 0, 0, 1);
}

// ---------------------------------------------------------------- undoable edits

int CZlEntGrp::ckCmdMoveSymb(const tagDVT2D& move, CKDReg2D* region, int child, const CKIntAr* list) {
    // An empty list means nothing to do, whereas null means the selection. region is left as it
    // was in the first case.
    if (list && list->ckGetCn() < 1) return 0;
    // A caller's list is taken as given, so it must name the members itself.
    if (!list) selectSymbolMembers(*this);
    CZlEnt* symb = _ckGetSelZlSymb(nullptr);
    if (!symb || symb->m_bySymb != kModeAbove)
        return zlsymb::withSelRegion(*this, region, [&] { return ckCmdMove(move, child, list); });
    // The plain path above makes this check inside ckCmdMove.
    if (!zledit::finite(move)) return 0;
    CKCmdSymbMoveParam param;
    param.move = move;
    // The lambda captures nothing, so that it converts to a function pointer. What it needs
    // travels in param, whose lists are set by symbAboveStep before the call.
    return zlsymb::symbAboveStep(*this, CKCmdMoveSymb::kType, child, list, region, param, 1,
                                 [](CZlEntGrp& g, const CKCmdSymbMoveParam& p, CKIntAr& crossed,
                                    std::vector<CZlEnt*>& outside, std::vector<CZlEnt*>& inside, CKDReg2D* reg) {
                                     return g._ckMoveSymb(*p.popped, *p.others, p.move.x, p.move.y, crossed, outside,
                                                          inside, reg);
                                 });
}

int zlsymb::symbAboveStep(CZlEntGrp& g, USHORT type, int child, const CKIntAr* list, CKDReg2D* region,
                          CKCmdSymbMoveParam& param, int selectInside,
                          int (*act)(CZlEntGrp&, const CKCmdSymbMoveParam&, CKIntAr&, std::vector<CZlEnt*>&,
                                     std::vector<CZlEnt*>&, CKDReg2D*)) {
    CKIntAr all, popped, others;
    if (!symbListOf(g, list, all)) return 0;
    g._ckMoveSymbPre(all.ckGetCn(), all.ckGetData(), popped, others);
    CKDReg2D local;
    CKDReg2D* reg = region ? region : &local;
    // Earlier contents of the caller's region are dropped here, but a call that fails on the list
    // above leaves them in place.
    reg->kPreReg();
    CKDReg2D before;
    before.kPreReg();
    // The old extent must be measured before act changes the entities.
    if (g.ckGetReg2D(all.ckGetCn(), all.ckGetData(), &before)) reg->kExpand(before);
    // Both lists are locals, so param's pointers are valid only until this function returns.
    param.others = &others;
    param.popped = &popped;
    if (!g.ckOnCmdBegin(type, child, &param)) {
        g.ckOnCmdEnd(0, &param);
        return 0;
    }
    CKIntAr crossed;
    std::vector<CZlEnt*> outside, inside;
    act(g, param, crossed, outside, inside, reg);
    // The step is closed before the follow-up, whose deletions and insertions run as commands of
    // their own.
    g.ckOnCmdEnd(1, nullptr);
    g._ckSymbTrimFollowUp(crossed, outside, inside, selectInside);
    return 1;
}

int CZlEntGrp::ckCmdTrimPopInSymb(const CKIntAr& list, int child) {
    if (list.ckGetCn() < 1 || !zledit::validList(*this, list.ckGetCn(), list.ckGetData())) return 0;
    if (!ckOnCmdBegin(kCmdTrimPopInSymb, child, nullptr)) {
        ckOnCmdEnd(0, nullptr);
        return 0;
    }
    CKIntAr crossed;
    std::vector<CZlEnt*> outside, inside;
    _ckTrimPopInSymb(list, crossed, outside, inside);
    ckOnCmdEnd(1, nullptr);
    _ckSymbTrimFollowUp(crossed, outside, inside, 0);
    return 1;
}

int CZlEntGrp::_ckCopyMovSymb(const CKIntAr& list, const tagDVT2D& move, CKIntAr& crossed,
                              std::vector<CZlEnt*>& outside, std::vector<CZlEnt*>& inside) {
    // Copies are appended, so the count before copying is the index of the first one.
    const int first = ckGetEntCn();
    if (!_ckCopyMov_(list.ckGetCn(), list.ckGetData(), move.x, move.y)) return 0;
    zlsymb::trimCopies(*this, first, crossed, outside, inside);
    return 1;
}

int CZlEntGrp::_ckCopyRotSymb(const CKIntAr& list, const tagDVT2D& base, double sin, double cos,
                              const tagDVT2D* move, CKIntAr& crossed, std::vector<CZlEnt*>& outside,
                              std::vector<CZlEnt*>& inside) {
    const int first = ckGetEntCn();
    // A failed copy leaves before the trim, with the output lists unchanged.
    if (!_ckCopyRot_(list.ckGetCn(), list.ckGetData(), &base, sin, cos, move)) return 0;
    zlsymb::trimCopies(*this, first, crossed, outside, inside);
    return 1;
}

int CZlEntGrp::ckCmdCopyMovSymb(const CKIntAr& list, const tagDVT2D& move, int child) {
    if (!zledit::finite(move) || list.ckGetCn() < 1 || !zledit::validList(*this, list.ckGetCn(), list.ckGetData()))
        return 0;
    CKCmdCopyMovSymbParam param;
    param.move = move;
    param.list = &list;
    if (!ckOnCmdBegin(CKCmdCopyMovSymb::kType, child, &param)) {
        ckOnCmdEnd(0, &param);
        return 0;
    }
    CKIntAr crossed;
    std::vector<CZlEnt*> outside, inside;
    // If the copy fails the lists stay empty and the follow-up does nothing. The result still
    // tells that the step began.
    _ckCopyMovSymb(list, move, crossed, outside, inside);
    ckOnCmdEnd(1, nullptr);
    _ckSymbCopyFollowUp(crossed, outside, inside);
    return 1;
}

int CZlEntGrp::ckCmdCopyMovSymb(const tagDVT2D& move, int child) {
    // Comes before the mode check, so a plain copy takes the members along too.
    selectSymbolMembers(*this);
    CZlEnt* symb = _ckGetSelZlSymb(nullptr);
    if (!symb || symb->m_bySymb != kModeAbove) return ckCmdCopyMov(move, child);
    CKIntAr all, list;
    if (!symbListOf(*this, nullptr, all)) return 0;
    _ckCopySymbPre(all.ckGetCn(), all.ckGetData(), list);
    return ckCmdCopyMovSymb(list, move, child);
}

// ---------------------------------------------------------------- edit list of a move or copy between drawings

int CZlBase::ckIsSymbEditAbleSatellite(const CKIntAr& sorted, CKIntAr* members, int move) {
    // Emptied first, so a result of 0 never leaves old indices in it.
    if (members) members->ckEmpty();
    CZlEntGrp* g = thisEntGrp();
    if (!g || sorted.ckGetCn() < 1 || !zledit::validList(*g, sorted.ckGetCn(), sorted.ckGetData())) return 0;
    const int n = g->ckGetEntCn();
    CZlEnt** ents = g->ckGetEntData();
    // Without an output list the call only asks: the member flags are put back afterwards.
    std::vector<WORD> flags;
    if (!members)
        for (int i = 0; i < n; ++i) flags.push_back(ents[i]->m_wFlag);
    CKIntAr out;
    const int k = sorted.ckGetCn();
    for (int j = 0; j < k; ++j) {
        const int i = sorted[j];
        CZlEnt* e = ents[i];
        if (zlsel::isSymb(e)) {
            // Selecting and then unselecting the run tells how much of it was selected before:
            // changed counts members newly switched on, d those switched off. For a symbol at 4
            // with members 5 to 7, the input 4,5,6,7 gives 0 and 3, and all four are taken. The
            // input 4,5,9 gives 2 and 3, so the symbol is left out.
            const int changed = g->_ckSelSymbMember(i + 1, n, ents, 1, nullptr, 0);
            const int d = g->_ckSelSymbMember(i + 1, n, ents, 0, nullptr, 0);
            if (changed == 0) {
                out.kInc(i);
                for (int m = 0; m < d && j + 1 < k; ++m) out.kInc(sorted[++j]);
            } else {
                // Skips the members that were in the input, d - changed of them, so they are not
                // taken without their symbol. In the second example that is index 5, and the loop
                // goes on with 9.
                j += std::max(0, d - changed);
            }
            continue;
        }
        // A member met apart from its symbol may be copied but not moved.
        if (move && e->ckIsSymbolized()) continue;
        out.kInc(i);
    }
    if (!members) {
        for (int i = 0; i < n; ++i) ents[i]->m_wFlag = flags[size_t(i)];
    } else {
        // Here the changed flags stay, so the counts must follow them. The asking call has
        // restored the flags and needs no rebuild.
        g->ckReBuildGrpCnAr(1);
        *members = out;
    }
    return out.ckGetCn() > 0 ? 1 : 0;
}

// 0 also when the members were selected already, not just when there are none.
int CZlEntGrp::ckSelSymbMembers() { return selectSymbolMembers(*this) ? 1 : 0; }
