// Symbol member runs, pop-in and pop-off, member marking and the pack-to-end reordering, with
// their undoable steps.

#include "db/core/ent_attr.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/int_array.h"
#include "db/edit/ops/del_support.h"
#include "db/edit/ops/transform_util.h"
#include "db/edit/undo/cmd_symb.h"

#include <algorithm>
#include <vector>

namespace {

// Keeps symbols and their members together. Members are the symbolized entities that follow their
// symbol in the group's array, and two marks on each entity carry the state: the m_bySymb byte and
// the POPIN flag. Helpers set or clear these marks, split lists by them or reorder the array,
// while the ckCmd forms check their input and run a helper inside one recorded step. After marks
// or positions change ckReBuildGrpCnAr has to run; some helpers call it, others leave it to their
// caller so that several changes can share one call.
constexpr int kMemberSymbType = 27;
constexpr int kMemberBlockType = 99;

bool isSymbolEnt(const CZlEnt* e) { return e && const_cast<CZlEnt*>(e)->ckType() == kMemberSymbType; }

// n strictly ascending indexes of the group.
bool sortedInGroup(CZlEntGrp& g, int n, const int* list) {
    // An empty list passes, even with a null pointer, so callers that need an entry test n
    // themselves.
    return n >= 0 && (n == 0 || list) && zledit::inRange(n, list, g.ckGetEntCn()) && zledit::isAscending(n, list);
}

// The first listed entry to change: a leading symbol is skipped.
int firstMember(CZlEntGrp& g, int n, const int* list) {
    // On a symbol m_bySymb holds its mode. Starting at 1 keeps the marking loops from overwriting
    // it with 0 or 1.
    return (n > 0 && isSymbolEnt(g.ckGetEntAt(list[0]))) ? 1 : 0;
}

// One step of a member record: begin with data, the change when it began, end.
template <class Change>
int memberStep(CZlEntGrp& g, USHORT type, int child, void* data, Change change) {
    // The change reports no result: once begun, the step is closed as done. Callers therefore have
    // to check everything that could fail beforehand.
    if (!g.ckOnCmdBegin(type, child, data)) {
        g.ckOnCmdEnd(0, data);
        return 0;
    }
    change();
    g.ckOnCmdEnd(1, nullptr);
    return 1;
}

} // namespace

// ---------------------------------------------------------------- member runs

int CZlEntGrp::s_ckGetSymbMemberOneCn(int first, int count, CZlEnt* const* ents) {
    // Walks from first to the next symbol, the first entity that is not symbolized, a null entry
    // or the end. With members at 5 and 6 and another symbol at 7, first 5 gives 2. A first at or
    // past count gives 0.
    if (first < 0 || !ents) return 0;
    int i = first;
    while (i < count && ents[i] && ents[i]->ckIsSymbolized() && !isSymbolEnt(ents[i])) ++i;
    return i > first ? i - first : 0;
}

// A null list means the indexes 0 to n - 1. Symbols without members add no entry, so starts and
// lengths stay parallel but can be shorter than the number of symbols. Symbols at 0 and 4 with
// members 1 to 3 give starts {1}, lengths {3} and the total 3.
int CZlEntGrp::s_ckGetSymbMemberAr(int count, CZlEnt* const* ents, int n, const int* list, CKIntAr& starts,
                                   CKIntAr& lengths) {
    starts.ckEmpty();
    lengths.ckEmpty();
    int total = 0;
    for (int k = 0; k < n; ++k) {
        const int s = list ? list[k] : k;
        // Bad indexes and entities that are no symbols are skipped, not treated as an error.
        if (s < 0 || s >= count || !isSymbolEnt(ents[s])) continue;
        const int len = s_ckGetSymbMemberOneCn(s + 1, count, ents);
        if (len <= 0) continue;
        starts.kInc(s + 1);
        lengths.kInc(len);
        total += len;
    }
    return total;
}

// ---------------------------------------------------------------- pop-in and marking

void CZlEntGrp::_ckPopInSymbMember(int n, const int* list, int select) {
    // Sets flag and byte together but does not rebuild; that is left to the caller.
    for (int k = firstMember(*this, n, list); k < n; ++k) {
        CZlEnt* e = ckGetEntAt(list[k]);
        if (!e) continue;
        e->m_wFlag |= _CZlEntAttr::POPIN;
        e->m_bySymb = 1;
        if (select) e->_ckSelOn();
    }
}

void CZlEntGrp::_ckPopOffSymbMember(int n, const int* list, int release, int deselect) {
    for (int k = firstMember(*this, n, list); k < n; ++k) {
        CZlEnt* e = ckGetEntAt(list[k]);
        if (!e) continue;
        e->m_wFlag &= WORD(~_CZlEntAttr::POPIN);
        // Without release the entity keeps its symbol byte and is merely no longer popped in; with
        // release it loses both marks.
        if (release) e->m_bySymb = 0;
        if (deselect) e->_ckSelOff();
    }
}

// Works on pointers and does not skip a leading symbol, so a symbol in the array would have its
// mode overwritten with 1.
void CZlEntGrp::s_ckPopIn(int n, CZlEnt* const* ents, int select) {
    for (int k = 0; k < n; ++k) {
        if (!ents[k]) continue;
        ents[k]->m_wFlag |= _CZlEntAttr::POPIN;
        ents[k]->m_bySymb = 1;
        if (select) ents[k]->_ckSelOn();
    }
}

// Marks the whole list without setting the flag or skipping a leading symbol. The rebuild is left
// to the caller, while the undo below does its own.
void CZlEntGrp::_ckDynaSymb(int n, const int* list) {
    for (int k = 0; k < n; ++k)
        if (CZlEnt* e = ckGetEntAt(list[k])) e->m_bySymb = 1;
}

// Writes 0 rather than an earlier value, so it restores only entities whose byte was 0 before the
// marking.
void CZlEntGrp::_ckDynaSymbUndo(int n, const int* list) {
    for (int k = 0; k < n; ++k)
        if (CZlEnt* e = ckGetEntAt(list[k])) e->m_bySymb = 0;
    ckReBuildGrpCnAr(1);
}

// ---------------------------------------------------------------- pack to end

int CZlEntGrp::ckPackToEnd(int n, const int* sorted) {
    const int count = ckGetEntCn();
    // Ascending indexes that start at count - n can only be the last n, so the list is already at
    // the end: with 6 entities and two entries, a first entry of 4 means 4, 5.
    if (n <= 0 || n >= count || !sortedInGroup(*this, n, sorted) || sorted[0] == count - n) return 0;
    std::vector<int> order;
    order.reserve(size_t(count));
    // order[i] is the old index of the entity that comes to i. With 6 entities and the list 1, 3
    // it becomes 0, 2, 4, 5, 1, 3, so both parts keep their inner order.
    for (int i = 0, k = 0; i < count; ++i) {
        if (k < n && sorted[k] == i) ++k;
        else order.push_back(i);
    }
    order.insert(order.end(), sorted, sorted + n);
    zledit::applyOrder(*this, order);
    ckReBuildGrpCnAr(1);
    return 1;
}

int CZlEntGrp::ckPackToEndUndo(int n, const int* sorted) {
    // Takes the indexes the entities had before packing, not their present places at the end.
    const int count = ckGetEntCn();
    if (n <= 0 || n > count || !sortedInGroup(*this, n, sorted)) return 0;
    // order[i]: the entity now at i comes from order[i]; the last n go back to their indexes.
    std::vector<int> order(size_t(count), -1);
    for (int k = 0; k < n; ++k) order[size_t(sorted[k])] = count - n + k;
    // The free places take the front entities in turn. For the list 1, 3 of 6 the order becomes 0,
    // 4, 1, 5, 2, 3, which reverses the packing example above.
    for (int i = 0, from = 0; i < count; ++i)
        if (order[size_t(i)] < 0) order[size_t(i)] = from++;
    zledit::applyOrder(*this, order);
    ckReBuildGrpCnAr(1);
    return 1;
}

// Moves other entities forward by swapping them with popped-in ones that lie below them; both
// lists must come in ascending. With others 2, 3, 5 and popped 4 the block is to end below 2 + 3 =
// 5, so 5 and 4 swap and give others 2, 3, 4 and popped 5. The first entry, the symbol, is not
// moved.
void CZlEntGrp::_ckPackSortSymb(CKIntAr& others, CKIntAr& popped) {
    const int c = others.ckGetCn();
    if (c < 2 || popped.ckGetCn() < 1) return;
    const int a = others[0];
    std::vector<CZlEnt*>& ar = theEntAr();
    int p = popped.ckGetCn() - 1;
    bool swapped = false;
    for (int k = c - 1; k >= 1 && p >= 0; --k) {
        const int o = others[k];
        // Going down from the highest, the first entry inside the block ends the loop, as the rest
        // lie lower still.
        if (o < a + c) break;
        while (p >= 0 && popped[p] > o) --p; // popped-in entities above it stay
        if (p < 0) break;
        // Array slots and list entries are swapped together, so each list goes on naming the same
        // entities.
        std::swap(ar[size_t(o)], ar[size_t(popped[p])]);
        std::swap(others[k], popped[p]);
        swapped = true;
        --p;
    }
    if (!swapped) return;
    // The swaps can leave the lists out of order, and callers rely on ascending indexes.
    others.ckSortINC();
    popped.ckSortINC();
    ckReBuildGrpCnAr(1);
}

// ---------------------------------------------------------------- splits of a list

void CZlEntGrp::_ckChxModeSymbPre(int n, const int* list, CKIntAr& popped, CKIntAr& others) {
    popped.ckEmpty();
    others.ckEmpty();
    // Null entities drop out, and both results keep the order of the input, so a sorted list
    // splits into two sorted ones.
    for (int k = 0; k < n; ++k) {
        CZlEnt* e = ckGetEntAt(list[k]);
        if (!e) continue;
        if (e->m_wFlag & _CZlEntAttr::POPIN) popped.kInc(list[k]);
        else others.kInc(list[k]);
    }
}

void CZlEntGrp::_ckMoveSymbPre(int n, const int* list, CKIntAr& popped, CKIntAr& others) {
    _ckChxModeSymbPre(n, list, popped, others);
    for (int k = 0; k < popped.ckGetCn(); ++k) ckGetEntAt(popped[k])->_ckSelOff();
}

void CZlEntGrp::_ckCopySymbPre(int n, const int* list, CKIntAr& out) {
    // The output is emptied before the input is read, so list must not point into out.
    out.ckEmpty();
    for (int k = 0; k < n; ++k) {
        CZlEnt* e = ckGetEntAt(list[k]);
        if (e && !(e->m_wFlag & _CZlEntAttr::POPIN)) out.kInc(list[k]);
    }
}

CZlEnt* CZlEntGrp::_ckGetSelZlSymb(int* index) {
    if (index) *index = -1;
    // Searches in the order of the selection, which need not be that of the indexes. Without a hit
    // the index stays -1.
    for (int k = 0; k < ckGetSelCn(); ++k) {
        const int i = int(theSelCnAr().GetAt(k));
        CZlEnt* e = ckGetEntAt(i);
        if (!isSymbolEnt(e)) continue;
        if (index) *index = i;
        return e;
    }
    return nullptr;
}

CZlEnt* CZlEntGrp::_ckGetSelZlSymbBlock(int* index) {
    if (index) *index = -1;
    for (int k = 0; k < ckGetSelCn(); ++k) {
        const int i = int(theSelCnAr().GetAt(k));
        CZlEnt* e = ckGetEntAt(i);
        // Same search as above, but the first block or symbol wins, whichever was selected
        // earlier.
        if (!e || (e->ckType() != kMemberSymbType && e->ckType() != kMemberBlockType)) continue;
        if (index) *index = i;
        return e;
    }
    return nullptr;
}

// ---------------------------------------------------------------- undoable member steps

int CZlEntGrp::ckCmdPackToEnd(const CKIntAr* list, int child) {
    CKIntAr sorted;
    const std::vector<int> v = zledit::resolveList(this, list);
    sorted.kCopy(int(v.size()), v.data());
    const int n = sorted.ckGetCn();
    const int count = ckGetEntCn();
    // Repeats the tests of ckPackToEnd so that no step is opened when the order would not change.
    if (n <= 0 || n >= count || !sortedInGroup(*this, n, sorted.ckGetData()) || sorted[0] == count - n) return 0;
    CKCmdSymbListParam param{&sorted, nullptr, nullptr};
    return memberStep(*this, CKCmdPackToEnd::kType, child, &param, [&] { ckPackToEnd(n, sorted.ckGetData()); });
}

int CZlEntGrp::ckCmdPopInSymb(const CKIntAr& list, int select, int rebuild, int child) {
    if (list.ckGetCn() < 1 || !zledit::validList(*this, list.ckGetCn(), list.ckGetData())) return 0;
    // The step's data takes pointers, so the two values are copied into locals that outlive the
    // call to memberStep.
    int32_t a = select, r = rebuild;
    CKCmdSymbListParam param{&list, &a, &r};
    return memberStep(*this, kCmdPopInSymb, child, &param, [&] {
        _ckPopInSymbMember(list.ckGetCn(), list.ckGetData(), 0);
        if (rebuild) ckReBuildGrpCnAr(1);
    });
}

int CZlEntGrp::ckCmdPopOffSymb(const CKIntAr& list, int release, int rebuild, int child) {
    if (list.ckGetCn() < 1 || !zledit::validList(*this, list.ckGetCn(), list.ckGetData())) return 0;
    int32_t a = release, r = rebuild;
    CKCmdSymbListParam param{&list, &a, &r};
    return memberStep(*this, kCmdPopOffSymb, child, &param, [&] {
        _ckPopOffSymbMember(list.ckGetCn(), list.ckGetData(), release, 0);
        // A rebuild of 0 is for chains of steps: ckCmdChxModeSymb passes it when a following
        // pop-in does the rebuild for both.
        if (rebuild) ckReBuildGrpCnAr(1);
    });
}

int CZlEntGrp::ckCmdDynSymb(const CKIntAr& list, int child) {
    if (list.ckGetCn() < 1 || !zledit::validList(*this, list.ckGetCn(), list.ckGetData())) return 0;
    CKCmdSymbListParam param{&list, nullptr, nullptr};
    return memberStep(*this, CKCmdDynSymb::kType, child, &param, [&] {
        _ckDynaSymb(list.ckGetCn(), list.ckGetData());
        // Follows in the same step because _ckDynaSymb only sets the bytes.
        ckReBuildGrpCnAr(1);
    });
}
