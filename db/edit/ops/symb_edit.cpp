// The symbol forms of the rotation, the arrays and the delete, and the mode change of a
// symbol. A symbol in mode above re-trims the figure where it lands; other symbols run the
// plain edit on the selection with their members (as the symbol move does).

#include "db/core/ent_attr.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/int_array.h"
#include "db/edit/ops/del_support.h"
#include "db/edit/ops/symb_support.h"
#include "db/edit/ops/transform_util.h"
#include "db/edit/undo/cmd_symb.h"

#include <algorithm>
#include <vector>

namespace {

// Rotates, copies, arrays and deletes a selection led by a symbol, and switches the symbol's mode,
// which is held in its m_bySymb byte. The geometry commands look at that byte first: any mode but
// above goes to the plain command, while above is recorded as a step of its own with popped-in
// members kept apart from the other entities. The arrays open with an empty marker step and repeat
// the symbol copy as child steps. The mode change writes the byte in one step and then adds
// pop-off, pop-in or trim steps as children.
constexpr BYTE kSymbAbove = 3;
constexpr BYTE kSymbNormal = 1;
constexpr BYTE kSymbBelow = 5;

// The sorted selection; false when it is empty.
bool sortedSelection(CZlEntGrp& g, CKIntAr& out) { return g.ckSortGetSelAr(out) > 0; }

// The first selected entity's state byte is that of a symbol in mode above.
bool firstSelIsAbove(CZlEntGrp& g, CKIntAr& sorted) {
    // The sorted list is an output too; the array commands build their copy list from it.
    if (!sortedSelection(g, sorted)) return false;
    // Members follow their symbol in the group, so after sorting the symbol comes before them. The
    // type is tested along with the byte because members use m_bySymb as well.
    CZlEnt* e = g.ckGetEntAt(sorted[0]);
    return e && e->ckType() == 27 && e->m_bySymb == kSymbAbove;
}

// The sorted selection without its popped-in members.
bool copyListOfSelection(CZlEntGrp& g, CKIntAr& out) {
    CKIntAr sorted;
    if (!sortedSelection(g, sorted)) return false;
    // _ckCopySymbPre empties the list first, so the same list can be refilled between copies. The
    // result is false when the selection holds nothing but popped-in members.
    g._ckCopySymbPre(sorted.ckGetCn(), sorted.ckGetData(), out);
    return out.ckGetCn() > 0;
}

// An empty step of a marker code, committed at once.
bool markerStep(CZlEntGrp& g, USHORT type, int child) {
    // The step carries no data; it gives the child steps that follow something to belong to.
    if (!g.ckOnCmdBegin(type, child, nullptr)) {
        g.ckOnCmdEnd(0, nullptr);
        return false;
    }
    g.ckOnCmdEnd(1, nullptr);
    return true;
}

} // namespace

// ---------------------------------------------------------------- rotation and turned copies

int CZlEntGrp::ckCmdCopyRotSymb(const tagDVT2D& base, double sin, double cos, int child, const tagDVT2D* move) {
    // Selects the members first so that they go along with the symbol. Without a selected symbol
    // the plain copy runs too.
    ckSelSymbMembers();
    CZlEnt* symb = _ckGetSelZlSymb(nullptr);
    if (!symb || symb->m_bySymb != kSymbAbove) return ckCmdCopyRot(base, sin, cos, child, move, nullptr);
    CKIntAr list;
    if (!copyListOfSelection(*this, list)) return 0;
    return ckCmdCopyRotSymb(list, base, sin, cos, child, move);
}

int CZlEntGrp::ckCmdCopyRotSymb(const CKIntAr& list, const tagDVT2D& base, double sin, double cos, int child,
                                const tagDVT2D* move) {
    // Everything is checked before the step is opened, so a refused call leaves no step behind.
    if (!zledit::finite(base) || !zledit::unitTurn(sin, cos) || (move && !zledit::finite(*move)) ||
        list.ckGetCn() < 1 || !zledit::validList(*this, list.ckGetCn(), list.ckGetData()))
        return 0;
    // Done before param is filled, so that the recorded turn and the one used for the copy are the
    // same numbers.
    zledit::exactQuarterTurn(sin, cos);
    CKCmdCopyRotSymbParam param;
    param.base = base;
    // A missing move becomes (0, 0), so the address of param.move can be passed on without a case
    // for null.
    param.move = move ? *move : tagDVT2D{0.0, 0.0};
    param.sin = sin;
    param.cos = cos;
    param.list = &list;
    if (!ckOnCmdBegin(CKCmdCopyRotSymb::kType, child, &param)) {
        ckOnCmdEnd(0, &param);
        return 0;
    }
    CKIntAr crossed;
    std::vector<CZlEnt*> outside, inside;
    _ckCopyRotSymb(list, base, sin, cos, &param.move, crossed, outside, inside);
    ckOnCmdEnd(1, nullptr);
    // _ckCopyRotSymb fills the three lists and the follow-up uses them, but only once the copy's
    // own step is closed.
    _ckSymbCopyFollowUp(crossed, outside, inside);
    return 1;
}

int CZlEntGrp::ckCmdRotateSymb(const tagDVT2D& base, double sin, double cos, CKDReg2D* region, int child,
                               const tagDVT2D* move, const CKIntAr* list) {
    // An empty list is refused, whereas a null list means the selection, whose members are then
    // added.
    if (list && list->ckGetCn() < 1) return 0;
    if (!list) ckSelSymbMembers();
    // The symbol is looked up in the selection even when a list is given, so the list alone does
    // not decide which form runs.
    CZlEnt* symb = _ckGetSelZlSymb(nullptr);
    if (!symb || symb->m_bySymb != kSymbAbove)
        return zlsymb::withSelRegion(*this, region, [&] { return ckCmdRotate(base, sin, cos, child, move, list); });
    if (!zledit::finite(base) || !zledit::unitTurn(sin, cos) || (move && !zledit::finite(*move))) return 0;
    zledit::exactQuarterTurn(sin, cos);
    CKCmdSymbMoveParam param;
    param.base = base;
    param.move = move ? *move : tagDVT2D{0.0, 0.0};
    param.sin = sin;
    param.cos = cos;
    // popped and others are not set here although the callback dereferences them; they have to be
    // in place by the time symbAboveStep calls it.
    return zlsymb::symbAboveStep(*this, CKCmdRotateSymb::kType, child, list, region, param, 0,
                                 [](CZlEntGrp& g, const CKCmdSymbMoveParam& p, CKIntAr& crossed,
                                    std::vector<CZlEnt*>& outside, std::vector<CZlEnt*>& inside, CKDReg2D* reg) {
                                     return g._ckRotateSymb(*p.popped, *p.others, p.base, p.sin, p.cos, crossed,
                                                            outside, inside, reg, &p.move);
                                 });
}

// ---------------------------------------------------------------- arrays

int CZlEntGrp::ckCmdCopyMovArraySymb(int number, const tagDVT2D& step, int child) {
    ckSelSymbMembers();
    CKIntAr sorted;
    if (!firstSelIsAbove(*this, sorted)) return ckCmdCopyMovArray(number, step, child, nullptr);
    if (number < 1 || !zledit::finite(step)) return 0;
    CKIntAr list;
    _ckCopySymbPre(sorted.ckGetCn(), sorted.ckGetData(), list);
    if (list.ckGetCn() < 1 || !markerStep(*this, kCmdCopyMovArraySymb, child)) return 0;
    // Makes number copies besides the original. A step of (10, 0) and number 3 pass the offsets
    // (10, 0), (20, 0) and (30, 0). The list is read again from the selection before each further
    // copy; if nothing is left to copy the loop ends, and the copies made so far stand.
    for (int i = 1; i <= number; ++i) {
        ckCmdCopyMovSymb(list, tagDVT2D{i * step.x, i * step.y}, 1);
        if (i < number && !copyListOfSelection(*this, list)) break;
    }
    return 1;
}

int CZlEntGrp::ckCmdCopyArraySymbRect(int columns, int rows, const tagDVT2D& step, int child) {
    ckSelSymbMembers();
    CKIntAr sorted;
    if (!firstSelIsAbove(*this, sorted)) return ckCmdCopyArrayRect(columns, rows, step, child, nullptr);
    // One column and one row would hold just the original, so there is nothing to copy.
    if (columns < 1 || rows < 1 || (columns == 1 && rows == 1) || !zledit::finite(step)) return 0;
    CKIntAr list;
    _ckCopySymbPre(sorted.ckGetCn(), sorted.ckGetData(), list);
    if (list.ckGetCn() < 1 || !markerStep(*this, kCmdCopyArraySymbRect, child)) return 0;
    // The original fills cell (0, 0), so 3 columns and 2 rows need 5 copies. The product is formed
    // in long long because two large int counts could overflow.
    const long long passes = (long long)columns * rows - 1;
    long long pass = 0;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            if (i == 0 && j == 0) continue;
            ckCmdCopyMovSymb(list, tagDVT2D{i * step.x, j * step.y}, 1);
            // The pass count spares the reread after the last copy, where no further list is
            // needed.
            if (++pass < passes && !copyListOfSelection(*this, list)) return 1;
        }
    return 1;
}

// ---------------------------------------------------------------- delete

int CZlEntGrp::ckDelSymb(int n, const int* sorted, int np, const int* popped, CKDReg2D* region) {
    const int count = ckGetEntCn();
    // The indexes to delete must be strictly ascending, while the popped ones only have to pass
    // validList. Both lists are checked before anything changes.
    if (n < 1 || !zledit::inRange(n, sorted, count) || !zledit::isAscending(n, sorted) ||
        !zledit::validList(*this, np, popped))
        return 0;
    CKDReg2D released;
    released.kPreReg();
    if (np > 0) ckGetReg2D(np, popped, &released);
    // The popped-in members are not deleted but released: their flag and symbol byte are cleared.
    // This has to come before ckDel, because a delete shifts the indexes they are listed by.
    _ckPopOffSymbMember(np, popped, 1, 0);
    CKDReg2D reg;
    if (!ckDel(n, sorted, 0, nullptr, nullptr, &reg)) return 0;
    ckReBuildGrpCnAr(1);
    ckReGetReg2D(nullptr, 0);
    if (region) {
        // The region is written only on success, and joins the deleted area with that of the
        // released members as far as each is valid.
        region->kPreReg();
        if (reg.kIsValid()) region->kExpand(reg);
        if (released.kIsValid()) region->kExpand(released);
    }
    return 1;
}

int CZlEntGrp::ckCmdDelSymb(const CKIntAr& others, const CKIntAr& popped, int child) {
    const int n = others.ckGetCn();
    // Repeats the checks of ckDelSymb so that no step is opened for lists it would refuse.
    if (n < 1 || !zledit::inRange(n, others.ckGetData(), ckGetEntCn()) ||
        !zledit::isAscending(n, others.ckGetData()) ||
        !zledit::validList(*this, popped.ckGetCn(), popped.ckGetData()))
        return 0;
    CKCmdSymbDelParam param{&others, &popped};
    if (!ckOnCmdBegin(CKCmdDelSymb::kType, child, &param)) {
        ckOnCmdEnd(0, &param);
        return 0;
    }
    ckDelSymb(n, others.ckGetData(), popped.ckGetCn(), popped.ckGetData(), nullptr);
    ckOnCmdEnd(1, nullptr);
    return 1;
}

int CZlEntGrp::ckCmdDelSymb(CKDReg2D* region, int child, const CKIntAr* list) {
    std::vector<int> v = zledit::resolveList(this, list);
    if (v.empty() || !zledit::inRange(v, ckGetEntCn())) return 0;
    // Measured before the delete, while the entities still exist, and from the list as given,
    // before the member run is added.
    if (region) {
        region->kPreReg();
        ckGetReg2D(int(v.size()), v.data(), region);
    }
    CZlEnt* first = ckGetEntAt(v[0]);
    if (first->ckType() != 27) return 0;
    // A symbol in another mode has no released pieces to care for, so the plain delete takes the
    // list as it is.
    if (first->m_bySymb != kSymbAbove) {
        CKIntAr l;
        l.kCopy(int(v.size()), v.data());
        return ckCmdDel(&l, 0, region, child);
    }
    // The whole member run goes with the symbol: its popped-in pieces are released, the
    // other members deleted.
    const int run = s_ckGetSymbMemberOneCn(v[0] + 1, ckGetEntCn(), ckGetEntData());
    // With the list 4, 6 and a run of 3 behind the symbol at 4, the entries 5, 6, 7 are added;
    // sorting and removing duplicates give 4, 5, 6, 7, strictly ascending as the recorded delete
    // demands.
    for (int i = v[0] + 1; i <= v[0] + run; ++i) v.push_back(i);
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    CKIntAr popped, others;
    // This split also deselects the popped-in members, which outlive the delete.
    _ckMoveSymbPre(int(v.size()), v.data(), popped, others);
    return ckCmdDelSymb(others, popped, child);
}

// ---------------------------------------------------------------- mode

int CZlEntGrp::ckCmdChxModeSymb(int mode, int child) {
    if (mode != kSymbNormal && mode != kSymbAbove && mode != kSymbBelow) return 0;
    CKIntAr list;
    if (!sortedSelection(*this, list)) return 0;
    CZlEnt* symb = ckGetEntAt(list[0]);
    // The lowest selected entity must be the symbol, and asking for the mode it already has opens
    // no step.
    if (!symb || symb->ckType() != 27 || symb->m_bySymb == mode) return 0;
    const BYTE old = symb->m_bySymb;
    CKIntAr popped, others;
    // Splits by the flags as they are now, before the steps below change them.
    _ckChxModeSymbPre(list.ckGetCn(), list.ckGetData(), popped, others);
    CKCmdSymbModeParam param;
    param.index = list[0];
    param.modes[0] = old;
    param.modes[1] = BYTE(mode);
    if (!ckOnCmdBegin(CKCmdModeSymbX::kType, child, &param)) {
        ckOnCmdEnd(0, &param);
        return 0;
    }
    symb->m_bySymb = BYTE(mode);
    ckOnCmdEnd(1, nullptr);
    // From here on each change is a child step behind the closed mode step. Leaving above releases
    // the popped-in pieces, and the remaining branches depend on the old and the new mode.
    if (old == kSymbAbove) {
        if (popped.ckGetCn() > 0) {
            // Needed only when a popped-in entity lies in front of the last other one; the call
            // rewrites both lists, so the indexes are used only after it.
            if (popped[0] < others[others.ckGetCn() - 1]) _ckPackSortSymb(others, popped);
            for (int k = 0; k < popped.ckGetCn(); ++k) ckGetEntAt(popped[k])->_ckSelOff();
            // Asks for a rebuild only when the pop-in below will not run, as that step rebuilds
            // itself. The two conditions are exact opposites here, because the new mode cannot be
            // above.
            ckCmdPopOffSymb(popped, 1, mode == kSymbNormal || others.ckGetCn() < 2, 1);
        }
        // More than one entry is required since the first is the symbol, which the pop-in skips.
        if (mode == kSymbBelow && others.ckGetCn() > 1) ckCmdPopInSymb(others, 0, 1, 1);
    } else if (old == kSymbBelow) {
        // Without release, so the members keep their symbol byte and only lose the flag. The
        // rebuild is asked for only when no trim step follows.
        ckCmdPopOffSymb(list, 0, mode == kSymbNormal, 1);
        if (mode == kSymbAbove) ckCmdTrimPopInSymb(list, 1);
    } else if (mode == kSymbAbove) {
        ckCmdTrimPopInSymb(list, 1);
    } else if (list.ckGetCn() > 1) {
        ckCmdPopInSymb(list, 0, 1, 1);
    }
    return 1;
}
