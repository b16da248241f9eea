// Drawing order of the entity group: the selection in front of or behind an entity, its
// inverse and the undoable edit.

#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/int_array.h"
#include "db/edit/ops/del_support.h"
#include "db/edit/undo/cmd_order.h"

#include <algorithm>
#include <set>
#include <vector>

namespace {

// n ascending indexes inside the group and a target inside it that is not listed.
bool validOrder(CZlEntGrp& g, int target, int n, const int* sorted) {
    const int cn = g.ckGetEntCn();
    if (n < 1 || !sorted || target < 0 || target >= cn) return false;
    for (int k = 0; k < n; ++k) {
        if (sorted[k] < 0 || sorted[k] >= cn || (k > 0 && sorted[k] <= sorted[k - 1])) return false;
        if (sorted[k] == target) return false;
    }
    return true;
}

// Where the moved block starts after the change: directly after (fore) or at (back) the
// target's index once the listed entities are taken out.
int blockStart(int direction, int target, int n, const int* sorted) {
    const int below = int(std::lower_bound(sorted, sorted + n, target) - sorted);
    return target - below + (direction == 1 ? 0 : 1);
}

// The order after moving the listed entities next to the target.
std::vector<int> orderAfter(int cn, int direction, int target, int n, const int* sorted) {
    std::vector<int> rest;
    rest.reserve(size_t(cn));
    for (int i = 0, k = 0; i < cn; ++i) {
        if (k < n && sorted[k] == i)
            ++k;
        else
            rest.push_back(i);
    }
    const int at = blockStart(direction, target, n, sorted);
    rest.insert(rest.begin() + at, sorted, sorted + n);
    return rest;
}

bool isIdentity(const std::vector<int>& order) {
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] != int(i)) return false;
    return true;
}

// First and last index of the symbol run that holds entity i (a symbol and the members that
// follow it); i itself for an entity outside any run.
std::pair<int, int> runOf(CZlEntGrp& g, int i) {
    auto isSymbol = [&](int k) { return g.ckGetEntAt(k)->ckType() == 27; };
    int first = i;
    if (!isSymbol(i)) {
        if (!g.ckGetEntAt(i)->ckIsSymbolized()) return {i, i};
        while (first > 0 && g.ckGetEntAt(first - 1)->ckIsSymbolized() && !isSymbol(first - 1)) --first;
        // A member with no symbol before it stands alone.
        if (--first < 0 || !isSymbol(first)) return {i, i};
    }
    return {first, first + zledit::symbMemberRunLength(&g, first + 1)};
}

// Members belong to the symbol they follow: a listed symbol moves with its members, a listed
// member with its symbol and run, and the block never lands inside a run (in front of a run's
// last member, behind its symbol).
void wholeRuns(CZlEntGrp& g, int direction, int& target, std::vector<int>& list) {
    std::set<int> all;
    for (int i : list) {
        const auto [first, last] = runOf(g, i);
        for (int k = first; k <= last; ++k) all.insert(k);
    }
    list.assign(all.begin(), all.end());
    const auto [first, last] = runOf(g, target);
    target = direction == 1 ? first : last;
}

} // namespace

int CZlEntGrp::ckIsEnableChxOrderSel(int direction, int) {
    int selCn = 0, firstSel = -1, lastSel = -1, firstUnsel = -1, lastUnsel = -1;
    const int unselCn = coGetInfoOrderAble(&selCn, &firstSel, &lastSel, &firstUnsel, &lastUnsel);
    if (selCn == 0 || unselCn == 0) return 0;
    if (unselCn > 1) return 1;
    return direction == 1 ? (firstUnsel < lastSel ? 1 : 0) : (firstSel < firstUnsel ? 1 : 0);
}

int CZlEntGrp::ckForeOrder(int target, int n, const int* sorted) {
    return ckChxOrder(0, target, n, sorted);
}

int CZlEntGrp::ckBackOrder(int target, int n, const int* sorted) {
    return ckChxOrder(1, target, n, sorted);
}

int CZlEntGrp::ckChxOrder(int direction, int target, int n, const int* sorted) {
    if (!validOrder(*this, target, n, sorted)) return 0;
    zledit::applyOrder(*this, orderAfter(ckGetEntCn(), direction, target, n, sorted));
    return 1;
}

int CZlEntGrp::ckChxOrderUndo(int direction, int target, int n, const int* sorted) {
    const int cn = ckGetEntCn();
    if (!validOrder(*this, target, n, sorted)) return 0;
    const int start = blockStart(direction, target, n, sorted);
    if (start < 0 || start + n > cn) return 0;
    // The entities outside the block keep their order around the listed indexes.
    std::vector<int> order(size_t(cn), -1);
    for (int k = 0; k < n; ++k)
        order[size_t(sorted[k])] = start + k;
    int from = 0;
    for (int& o : order) {
        if (o >= 0) continue;
        if (from == start) from += n;
        o = from++;
    }
    zledit::applyOrder(*this, order);
    return 1;
}

int CZlEntGrp::ckCmdChxOrder(int direction, int target, int child) {
    CKIntAr sel;
    ckSortGetSelAr(sel);
    if (!validOrder(*this, target, sel.ckGetCn(), sel.ckGetData())) return 0;
    std::vector<int> runs(sel.ckGetData(), sel.ckGetData() + sel.ckGetCn());
    wholeRuns(*this, direction, target, runs);
    CKIntAr list;
    list.kCopy(int(runs.size()), runs.data());
    const int n = list.ckGetCn();
    if (!validOrder(*this, target, n, list.ckGetData())) return 0;
    // Nothing to record when the selection already stands there.
    if (isIdentity(orderAfter(ckGetEntCn(), direction, target, n, list.ckGetData()))) return 0;
    const int32_t dir = direction;
    const int32_t tgt = target;
    CKCmdOrderParam data{&dir, &tgt, &list};
    if (!ckOnCmdBegin(CKCmdOrderX::kType, child, &data)) {
        ckOnCmdEnd(0, &data);
        return 0;
    }
    const int ok = ckChxOrder(direction, target, n, list.ckGetData());
    if (ok) ckReBuildGrpCnAr(1);
    ckOnCmdEnd(ok, &data);
    return ok;
}
