// Joining touching lines, circles and arcs, ovals and elliptic arcs of the selection into
// fewer entities; members of different symbols are never joined.

#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/int_array.h"
#include "db/geom/join2.h"

#include <algorithm>
#include <vector>

namespace {

// 0 lines, 1 circles and arcs, 2 ovals and elliptic arcs; -1 for anything else.
int mergeClassOf(CZlEnt* e) {
    switch (e->ckType()) {
    case 1: return 0;
    case 3:
    case 4: return 1;
    case 5:
    case 6: return 2;
    default: return -1;
    }
}

// The end of the member run that holds index (the last member before the next symbol or
// non-member).
int memberRunEndMerge(const CZlEntGrp& g, int index) {
    int i = index;
    while (i + 1 < g.ckGetEntCn()) {
        CZlEnt* e = g.ckGetEntAt(i + 1);
        if (!e->ckIsSymbolized() || e->ckType() == 27) break;
        ++i;
    }
    return i;
}

void deselectAllMerge(CZlEntGrp& g) {
    for (CZlEnt* e : g.theEntAr())
        e->_ckSelOff();
    g.ckReBuildGrpCnAr(1);
}

} // namespace

// Lists 0 to 2 take loose entities and lists 3 to 5 symbol members, in the class order of
// mergeClassOf: a member arc, class 1, lands in list 4. The result is 1 as soon as one list holds
// two entries, since a join needs a pair of the same class.
int CZlEntGrp::_ckFilteMerge(CKIntAr lists[6]) {
    for (int k = 0; k < 6; ++k)
        lists[k].ckEmpty();
    if (ckGetSelCn() < 2) return 0;
    CKIntAr sel;
    ckSortGetSelAr(sel);
    for (int k = 0; k < sel.ckGetCn(); ++k) {
        CZlEnt* e = ckGetEntAt(sel[k]);
        if (!e || e->ckIsCLine()) continue;
        const int c = mergeClassOf(e);
        if (c >= 0) lists[c + (e->ckIsSymbolized() ? 3 : 0)].kInc(sel[k]);
    }
    for (int k = 0; k < 6; ++k)
        if (lists[k].ckGetCn() >= 2) return 1;
    return 0;
}

int CZlEntGrp::ckIsEnableMerge() {
    CKIntAr lists[6];
    return _ckFilteMerge(lists);
}

// Counts the entries from first onward that lie in one member run. With sorted {4, 6, 12} and a
// run ending at 8, first 0 gives 2, and the caller then starts again at 12.
int CZlEntGrp::_ckGetMergeSyCn(int first, int n, const int* sorted) {
    if (first < 0 || first >= n) return 0;
    const int end = memberRunEndMerge(*this, sorted[first]);
    int k = first + 1;
    while (k < n && sorted[k] <= end)
        ++k;
    return k - first;
}

int CZlEntGrp::_ckMergeOne(int* keyFound, int key, CZlEnt* ent, int pos, int n, const int* list, BYTE* marks,
                           CZlEnt** result, CKIntAr& deleted, int attrFlag) {
    *keyFound = -1;
    *result = nullptr;
    // cur grows with each join while ent stays the original, so attributes are compared with ent
    // throughout.
    CZlEnt* cur = ent;
    CZlEnt* made = nullptr;
    for (int j = pos; j < n; ++j) {
        if (marks[j]) continue;
        CZlEnt* cand = ckGetEntAt(list[j]);
        if (attrFlag && !ent->_ckIsAttrMergeAble(cand)) continue;
        CZlEnt* joined = nullptr;
        if (!ckJoin2Ent(cur, cand, &joined) || !joined) continue;
        // An intermediate result is held only by this loop, so it is freed once a larger one
        // replaces it; ent and cand are group entities and are not freed here.
        if (made) made->ckDel();
        made = joined;
        cur = joined;
        // marks goes by list position, not entity index. A marked entry is skipped by the
        // restarted walk and by the outer loop of _ckMerge.
        marks[j] = 1;
        if (list[j] == key)
            *keyFound = key;
        else
            deleted.kInc(list[j]);
        // Something joined: the walk starts again.
        j = pos - 1;
    }
    if (!made) return 0;
    CZlEnt* source = *keyFound >= 0 ? ckGetEntAt(key) : ent;
    // made takes over the properties of the key if it was absorbed, else of ent, but keeps its own
    // id whatever the copy writes.
    const DWORD id = made->m_dwID;
    source->_ckDup_CZlEnt(made, 1);
    made->m_dwID = id;
    made->_ckSelOff();
    *result = made;
    return 1;
}

// made and replaced grow in step: made[k] takes the place of entity replaced[k]. For list {2, 5,
// 9} with key 5 and all three joining, replaced gets 5 while deleted gets 9 and 2.
int CZlEntGrp::_ckMerge(int key, int n, const int* list, std::vector<CZlEnt*>& made, CKIntAr& replaced,
                        CKIntAr& deleted, int attrFlag) {
    std::vector<BYTE> marks(size_t(std::max(n, 0)), 0);
    int any = 0;
    for (int i = 0; i + 1 < n; ++i) {
        if (marks[size_t(i)]) continue;
        marks[size_t(i)] = 1;
        int found = -1;
        CZlEnt* res = nullptr;
        if (!_ckMergeOne(&found, key, ckGetEntAt(list[i]), i + 1, n, list, marks.data(), &res, deleted, attrFlag))
            continue;
        if (found >= 0 && list[i] != key) {
            // The key keeps its place: the entry's own entity goes.
            replaced.kInc(key);
            deleted.kInc(list[i]);
        } else {
            replaced.kInc(list[i]);
        }
        made.push_back(res);
        any = 1;
    }
    return any;
}

int CZlEntGrp::_ckMergeSy(int key, const CKIntAr& members, std::vector<CZlEnt*>& made, CKIntAr& replaced,
                          CKIntAr& deleted, int attrFlag) {
    const int n = members.ckGetCn();
    const int* data = members.ckGetData();
    int any = 0;
    for (int pos = 0; pos < n;) {
        // A run of one member has no partner and is stepped over; the floor of 1 keeps pos
        // advancing.
        const int c = std::max(1, _ckGetMergeSyCn(pos, n, data));
        if (c >= 2) any |= _ckMerge(key, c, data + pos, made, replaced, deleted, attrFlag);
        pos += c;
    }
    return any;
}

int CZlEntGrp::ckMerge(int key, int total, CKIntAr lists[6], std::vector<CZlEnt*>& made, CKIntAr& replaced,
                       CKIntAr& deleted, int attrFlag) {
    replaced.ckEmpty();
    deleted.ckEmpty();
    // Each result uses up at least two entries, so 7 entries give at most 3 results.
    made.reserve(size_t(std::max(total / 2, 0)));
    int any = 0;
    for (int k = 0; k < 3; ++k)
        if (lists[k].ckGetCn() >= 2)
            any |= _ckMerge(key, lists[k].ckGetCn(), lists[k].ckGetData(), made, replaced, deleted, attrFlag);
    for (int k = 3; k < 6; ++k) {
        if (lists[k].ckGetCn() < 2) continue;
        // _ckGetMergeSyCn stops at the first index beyond the run, so the members must ascend.
        lists[k].ckSortINC();
        any |= _ckMergeSy(key, lists[k], made, replaced, deleted, attrFlag);
    }
    deleted.ckSortINC();
    return any;
}

int CZlEntGrp::ckCmdMerge(int child, int attrFlag) {
    // The key, which is the first selected entity, and the lists are read before the deselection
    // clears the state they come from.
    const int key = ckGetSelCn() > 0 ? ckGetSelAt(0) : -1;
    CKIntAr lists[6];
    if (!_ckFilteMerge(lists)) {
        deselectAllMerge(*this);
        return 0;
    }
    int total = 0;
    for (int k = 0; k < 6; ++k)
        total += lists[k].ckGetCn();
    deselectAllMerge(*this);
    std::vector<CZlEnt*> made;
    CKIntAr replaced;
    CKIntAr deleted;
    if (!ckMerge(key, total, lists, made, replaced, deleted, attrFlag)) return 0;
    // If the replacement fails, the new entities are still held here and have to be freed.
    if (!ckCmdChxCZlEnts(replaced, made.data(), 1, 0, child)) {
        CZlEnt::s_ckEmptyPtrAr(made);
        return 0;
    }
    // Replacement comes before deletion because both lists hold indices taken before the command,
    // which a deletion could shift.
    if (deleted.ckGetCn() > 0) ckCmdDel(&deleted, 0, nullptr, 1);
    ckReBuildGrpCnAr(1);
    return 1;
}
