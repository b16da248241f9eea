// The selection state of the entity group: adding and removing, the backup with step back
// and restore, select-next cycling, selection masks and the members of symbols.

#include "db/select/sel_support.h"

#include "db/geom/ptrk_grp.h"

using namespace zlsel;

// Rebuilds the index list m_selCnAr from the entities' selection flags. The entry that stood first
// stays first if it is still selected, and the rest follow in ascending index order. With the list
// 7, 2, 9 and entity 2 now off, the result is 7, 9.
void CZlEntGrp::selRebuildKeepFirst() {
    const int n = ckGetEntCn();
    const int first = m_selCnAr.GetSize() > 0 ? int(m_selCnAr.GetAt(0)) : -1;
    m_selCnAr.ckEmptySel();
    if (first >= 0 && first < n && isSel(m_entAr[size_t(first)])) _ckIncSelCnAr(m_entAr[size_t(first)], first);
    // The kept first index is passed over here, or it would be listed twice.
    for (int i = 0; i < n; ++i)
        if (i != first && isSel(m_entAr[size_t(i)])) _ckIncSelCnAr(m_entAr[size_t(i)], i);
}

// ---------------------------------------------------------------- adding and removing

void CZlEntGrp::ckIncSel(int index) {
    CZlEnt* e = ckGetEntAt(index);
    if (!e || isSel(e)) return;
    // The flag is read again after switching it on, so the index enters the list only when the
    // entity really ended up selected.
    e->_ckSelOn();
    if (isSel(e)) _ckIncSelCnAr(e, index);
}

void CZlEntGrp::ckIncSel(int first, int last) {
    // Both ends are included, and a last below first selects nothing.
    for (int i = first; i <= last; ++i)
        ckIncSel(i);
}

void CZlEntGrp::ckIncSelEx(int n, const int* list) {
    if (n <= 0 || !list) return;
    // A negative entry v stands for index -1 - v, so -1 means 0 and -5 means 4.
    for (int k = 0; k < n; ++k)
        ckIncSel(list[k] < 0 ? -1 - list[k] : list[k]);
}

// Deselects the last n entries of the list, working back from its end. The position is taken anew
// on each pass because every removal shortens the list.
void CZlEntGrp::ckDecSel(int n) {
    for (int k = 0; k < n && m_selCnAr.GetSize() > 0; ++k) {
        const int pos = m_selCnAr.GetSize() - 1;
        CZlEnt* e = ckGetEntAt(int(m_selCnAr.GetAt(pos)));
        // An index without an entity has no flag to clear, so its entry alone is dropped; it still
        // counts as one of the n.
        if (!e) {
            m_selCnAr.RemoveAt(pos);
            continue;
        }
        e->_ckSelOff();
        _ckDecSelCnAr(e, pos);
    }
}

void CZlEntGrp::ckDecSelEx(int n, const int* list) {
    if (n <= 0 || !list) return;
    for (int k = 0; k < n; ++k)
        if (CZlEnt* e = ckGetEntAt(list[k] < 0 ? -1 - list[k] : list[k])) e->_ckSelOff();
    // The flags are cleared first and the list is rebuilt once, which spares a search per entity
    // but puts all entries after the first in ascending order.
    selRebuildKeepFirst();
}

// Deselects one entity given by pointer. The flag goes off even when the list does not hold the
// entity, but the answer is 1 only when an entry was taken out.
int CZlEntGrp::_ckSelDecObj(CZlEnt* ent) {
    const auto it = std::find(m_entAr.begin(), m_entAr.end(), ent);
    if (!ent || it == m_entAr.end()) return 0;
    const int pos = m_selCnAr.ckFind(int(it - m_entAr.begin()));
    ent->_ckSelOff();
    if (pos < 0) return 0;
    _ckDecSelCnAr(ent, pos);
    return 1;
}

// Changes flags only. Without rebuild the list no longer matches them, and the caller has to bring
// it into step. Entries are taken as plain indexes here, without the negative form ckIncSelEx
// accepts.
void CZlEntGrp::_ckSelOn(int n, const int* list, int rebuild) {
    if (!list) return;
    for (int k = 0; k < n; ++k)
        if (CZlEnt* e = ckGetEntAt(list[k])) e->_ckSelOn();
    if (rebuild) ckReBuildGrpCnAr(1);
}

void CZlEntGrp::_ckSelOff(int n, const int* list, int rebuild) {
    if (!list) return;
    for (int k = 0; k < n; ++k)
        if (CZlEnt* e = ckGetEntAt(list[k])) e->_ckSelOff();
    if (rebuild) ckReBuildGrpCnAr(1);
}

// Collects the indexes still listed whose flag has gone off. It lives on the difference between
// list and flags, so it must run before the list is rebuilt.
void CZlEntGrp::_ckGetChxSelOffArray(CKIntAr& out) {
    for (int k = 0; k < m_selCnAr.GetSize(); ++k) {
        const int i = int(m_selCnAr.GetAt(k));
        CZlEnt* e = ckGetEntAt(i);
        if (e && !isSel(e)) out.kInc(i);
    }
}

void CZlEntGrp::_ckGetChxSelOnArray(CKIntAr& out) {
    const bool stepBack = ckOnUpdateSelStepBack() != 0;
    for (int k = 0; k < m_selCnAr.GetSize(); ++k) {
        const int i = int(m_selCnAr.GetAt(k));
        CZlEnt* e = ckGetEntAt(i);
        // While a step back is possible, entities marked in the backup are left out, which leaves
        // those selected since.
        if (e && isSel(e) && !(stepBack && isBackedUp(e))) out.kInc(i);
    }
}

// ---------------------------------------------------------------- backup

int CZlEntGrp::ckBackupSel(int kind, int* list) {
    const int cn = m_selCnAr.GetSize();
    // The count doubles as the sign that a backup exists: both update queries need it above 0.
    m_selWork1 = cn;
    if (cn == 0) {
        m_selWork2 = -1;
        m_selPick.backupKind = 0;
        return 0;
    }
    m_selPick.backupKind = kind;
    // The first index is remembered apart, because the marks on the entities cannot tell the order
    // of selection.
    m_selWork2 = int(m_selCnAr.GetAt(0));
    // Marks of an earlier backup must go first, or a restore would bring back the union of both.
    for (CZlEnt* e : m_entAr)
        e->m_wFlag &= WORD(~_CZlEntAttr::SELBACKUP);
    const int n = ckGetEntCn();
    for (int k = 0; k < cn; ++k) {
        // A given list must hold at least as many entries as the selection has, since the loop
        // runs by the selection's count.
        const int i = list ? list[k] : int(m_selCnAr.GetAt(k));
        if (i >= 0 && i < n) m_entAr[size_t(i)]->m_wFlag |= _CZlEntAttr::SELBACKUP;
    }
    return 1;
}

void CZlEntGrp::_ckClearBackupSel() {
    m_selWork1 = 0;
    m_selWork2 = -1;
    m_selPick.backupKind = 0;
}

// Kind 1 serves step back and kind 2 restore, so one backup never enables both.
int CZlEntGrp::ckOnUpdateSelStepBack() { return m_selPick.backupKind == 1 && m_selWork1 > 0 ? 1 : 0; }
int CZlEntGrp::ckOnUpdateSelRestore() { return m_selPick.backupKind == 2 && m_selWork1 > 0 ? 1 : 0; }

// Without a backup the selection becomes the entities still carrying the backup mark.
int CZlEntGrp::_ckRestoreSel(int symbMode) {
    bool changed = false;
    for (CZlEnt* e : m_entAr) {
        // The mark is used up here, whether or not the entity may be selected again.
        if (isBackedUp(e)) {
            e->m_wFlag &= WORD(~_CZlEntAttr::SELBACKUP);
            if (!isBlanked(e) && !symbExcluded(e, symbMode) && !isSel(e)) {
                e->m_wFlag |= _CZlEntAttr::SELECTED;
                changed = true;
            }
        } else if (isSel(e)) {
            e->m_wFlag &= WORD(~_CZlEntAttr::SELECTED);
            changed = true;
        }
    }
    if (changed) {
        const int n = ckGetEntCn();
        int first = m_selWork2;
        // The remembered first entity leads the list only if it exists and is selected now;
        // otherwise the list is simply ascending.
        if (first < 0 || first >= n || !isSel(m_entAr[size_t(first)])) first = -1;
        m_selCnAr.ckEmptySel();
        if (first >= 0) _ckIncSelCnAr(m_entAr[size_t(first)], first);
        for (int i = 0; i < n; ++i)
            if (i != first && isSel(m_entAr[size_t(i)])) _ckIncSelCnAr(m_entAr[size_t(i)], i);
    }
    _ckClearBackupSel();
    return 1;
}

int CZlEntGrp::ckOnSelStepBack() {
    ckEmptySelNextAr();
    return _ckRestoreSel(0);
}

int CZlEntGrp::ckOnSelRestore(int symbolMode) {
    ckEmptySelNextAr();
    return _ckRestoreSel(symbolMode);
}

// ---------------------------------------------------------------- select-next

void CZlEntGrp::ckEmptySelNextAr() { m_selWork3 = -1; }

// The candidates may still be in m_selWorkIdx1 after cycling has ended, so a negative m_selWork3
// has to hide them.
int CZlEntGrp::ckGetSelNextCount() { return m_selWork3 < 0 ? 0 : m_selWorkIdx1.ckGetCn(); }

int CZlEntGrp::ckGetSelNextAt() {
    if (m_selWork3 < 0) return -1;
    for (int k = 0; k < m_selWorkIdx1.ckGetCn(); ++k)
        if (m_selWorkIdx1[k] == m_selWork3) return k;
    return -1;
}

int CZlEntGrp::ckIsAbleSelNext() { return m_selWork3 >= 0 && m_selWorkIdx1.ckGetCn() > 1 ? 1 : 0; }

// Puts the flags back to the state before the pick: the backed-up entities while a step back is
// possible, otherwise none. The list is not touched, so the caller must rebuild it.
void CZlEntGrp::_ckRestoreSelForNext() {
    const bool stepBack = ckOnUpdateSelStepBack() != 0;
    for (CZlEnt* e : m_entAr) {
        if (stepBack && isBackedUp(e)) e->_ckSelOn();
        else if (isSel(e)) e->_ckSelOff();
    }
}

// Moves the pick on to the next candidate: the current one loses its mask, the flags return to
// their state before the pick, and the pick's mode is applied to the next one.
int CZlEntGrp::ckSelectNext(int* outIndex) {
    const int pos = ckGetSelNextAt();
    if (pos < 0) return 0;
    const int cur = m_selWork3;
    const int n = ckGetEntCn();
    if (cur < n) ckClearSelMaskBit(m_entAr[size_t(cur)], cur);
    // The step wraps round: with 3 candidates, position 2 is followed by (2 + 1) % 3 = 0.
    const int next = m_selWorkIdx1[(pos + 1) % m_selWorkIdx1.ckGetCn()];
    if (next < 0 || next >= n) return 0;
    _ckRestoreSelForNext();

    CZlEnt* e = m_entAr[size_t(next)];
    const _CKSelPickMem& m = m_selPick;
    // This must be read after the flags were put back, since the direction depends on the state
    // before the pick.
    const bool select = !isSel(e);
    // Selecting is refused in pure deselect mode, and deselecting when neither deselect nor toggle
    // is set. Cycling then ends, and the list is rebuilt because the flags have already changed.
    if (select ? (m.deselect && !m.toggle) : !(m.deselect || m.toggle)) {
        m_selWork3 = -1;
        selRebuildKeepFirst();
        return 0;
    }
    int result = 1;
    const bool members = isSymb(e) && ckIsEnableSelcSymbMember();
    const bool memberChange = members && _ckSelSymbMemberPre(next + 1, n, m_entAr.data(), select ? 1 : 0);
    // With a symbol mode set the symbol's own flag stays as it is and only its members change.
    if (members && m.symbMode != 0) {
        if (!memberChange) {
            m_selWork3 = -1;
            selRebuildKeepFirst();
            return 0;
        }
    } else if (select) {
        e->_ckSelOn();
    } else {
        e->_ckSelOff();
    }
    if (memberChange) {
        const int cn = _ckSelSymbMember(next + 1, n, m_entAr.data(), select ? 1 : 0, nullptr, 0);
        // The count decides, because _ckSelSymbMemberPre does not pass over markup and blanked
        // members as _ckSelSymbMember does.
        if (m.symbMode != 0) result = cn > 0 ? 1 : 0;
    }
    selRebuildKeepFirst();
    m_selWork3 = next;
    if (outIndex) *outIndex = next;
    return result;
}

int CZlEntGrp::ckSelectNextAt(int position, int* outIndex) {
    const int cn = m_selWorkIdx1.ckGetCn();
    if (m_selWork3 < 0 || position < 0 || position >= cn) return 0;
    if (m_selWorkIdx1[position] == m_selWork3) {
        if (outIndex) *outIndex = m_selWork3;
        return 1;
    }
    // ckSelectNext will clear the mask of the predecessor set below, so the entity really being
    // left is cleared here.
    if (CZlEnt* e = ckGetEntAt(m_selWork3)) ckClearSelMaskBit(e, m_selWork3);
    // Steps to the candidate before the wanted one and lets ckSelectNext advance. For position 0
    // of 4 that is 3, and (3 + 1) % 4 gives 0.
    m_selWork3 = m_selWorkIdx1[position == 0 ? cn - 1 : position - 1];
    return ckSelectNext(outIndex);
}

// ---------------------------------------------------------------- masks

int CZlEntGrp::ckSetSelMaskBit(CZlEnt* ent, int index) {
    m_selWorkIdx2.kInc(index);
    if (ent) ent->m_wFlag |= _CZlEntAttr::SELMASK;
    return 1;
}

int CZlEntGrp::ckClearSelMaskBit(CZlEnt* ent, int index) {
    if (!m_selWorkIdx2.kIsThere(index)) return 0;
    CKIntAr kept;
    // Every occurrence of the index is dropped, as ckSetSelMaskBit appends without looking for
    // duplicates.
    for (int k = 0; k < m_selWorkIdx2.ckGetCn(); ++k)
        if (m_selWorkIdx2[k] != index) kept.kInc(m_selWorkIdx2[k]);
    m_selWorkIdx2 = kept;
    if (ent) ent->m_wFlag &= WORD(~_CZlEntAttr::SELMASK);
    return 1;
}

int CZlEntGrp::ckClearAllSelMaskBit(int keepSelected) {
    if (m_selWorkIdx2.ckGetCn() == 0) return 0;
    for (int k = 0; k < m_selWorkIdx2.ckGetCn(); ++k) {
        CZlEnt* e = ckGetEntAt(m_selWorkIdx2[k]);
        // With keepSelected a selected entity keeps its mask flag, though its index leaves the
        // list like the others.
        if (e && !(keepSelected && isSel(e))) e->m_wFlag &= WORD(~_CZlEntAttr::SELMASK);
    }
    m_selWorkIdx2.ckEmpty();
    return 1;
}

// ---------------------------------------------------------------- symbol members

int CZlEntGrp::_ckSelSymbMemberPre(int first, int count, CZlEnt** ents, int select) {
    CZlBase* base = m_pBase;
    const bool filterOn = base && base->m_bFilterSelOn;
    for (int i = first; i < count; ++i) {
        CZlEnt* e = ents[i];
        // Members stand directly behind their symbol, so the run ends at the first entity that is
        // no member or is itself a symbol.
        if (!e->ckIsSymbolized() || isSymb(e)) break;
        if (filterOn && !base->ckIsEnableSelcEnt(e)) continue;
        if (select ? !isSel(e) : isSel(e)) return 1;
    }
    return 0;
}

int CZlEntGrp::_ckSelSymbMember(int first, int count, CZlEnt** ents, int select, CKDReg2D* region, int trial) {
    CZlBase* base = m_pBase;
    const bool filterOn = base && base->m_bFilterSelOn;
    if (region) region->kPreReg();
    int changed = 0;
    for (int i = first; i < count; ++i) {
        CZlEnt* e = ents[i];
        if (!e->ckIsSymbolized() || isSymb(e)) break;
        if (isMarkup(e) || isBlanked(e)) continue;
        if (filterOn && !base->ckIsEnableSelcEnt(e)) continue;
        if (!(select ? e->ckSelOn() : e->ckSelOff())) continue;
        ++changed;
        CKDReg2D r;
        if (region && entReg(e, this, r)) region->kExpand(r);
        // A trial undoes each change once it is counted and measured, so the caller learns the
        // number and extent with the selection unchanged.
        if (trial) {
            if (select) e->ckSelOff();
            else e->ckSelOn();
        }
    }
    return changed;
}

int CZlEntGrp::_ckSelectObj_IsChxSelSymb(int select, int count, CZlEnt** ents, int symbIndex) {
    if (!ckIsEnableSelcSymbMember()) return 0;
    return _ckSelSymbMemberPre(symbIndex + 1, count, ents, select);
}

int CZlEntGrp::_ckSelectSymb(int deselect, int toggle, int symbIndex, int symbMode, int count, CZlEnt** ents,
                             CKDReg2D* region, int* memberCn) {
    if (memberCn) *memberCn = 0;
    if (symbIndex < 0 || symbIndex >= count) return 0;
    CZlEnt* e = ents[symbIndex];
    const bool select = !isSel(e);
    // The same rule as in ckSelectNext; leaving here does not touch region.
    if (select ? (deselect && !toggle) : !(deselect || toggle)) return 0;
    if (region) region->kPreReg();
    bool change = false;
    if (ckIsEnableSelcSymbMember()) {
        if (memberCn) *memberCn = symbMemberCn(ents, count, symbIndex);
        change = _ckSelSymbMemberPre(symbIndex + 1, count, ents, select ? 1 : 0) != 0;
    }
    if (symbMode != 0 && !change) return 0;
    CZlBase* base = m_pBase;
    if (!change && base && base->m_bFilterSelOn && ckIsEnableSelcSymbMember()) return 0;
    if (symbMode == 0) {
        CKDReg2D r;
        if (region && entReg(e, this, r)) region->kExpand(r);
        if (select) e->_ckSelOn();
        else e->_ckSelOff();
    }
    if (change) {
        CKDReg2D r;
        // The members are measured into a region of their own, because _ckSelSymbMember resets the
        // one it is given and would lose the symbol's extent.
        _ckSelSymbMember(symbIndex + 1, count, ents, select ? 1 : 0, &r, 0);
        if (region && r.kIsValid()) region->kExpand(r);
    }
    return 1;
}

// ---------------------------------------------------------------- loops, free tracks, symbols

int CZlEntGrp::ckExGetSelCnLoop() {
    const CZlPtrkGrp* loop = thisPtrkGrpLoop();
    return loop ? int(loop->m_loopCn.size()) : 0;
}

int CZlEntGrp::ckExGetSelCnFree() {
    const CZlPtrkGrp* free = thisPtrkGrpFree();
    return free ? free->ckGetCn() : 0;
}

// Exactly one symbol with all its members, as one run of indexes.
int CZlEntGrp::ckIsSymbEditAble() {
    const CZlGrpCn& cn = m_selCnAr.theCn();
    if (cn.kGetSymbCn() != 1) return 0;
    const int size = m_selCnAr.GetSize();
    if (size != cn.kGetSymbolizedCn()) return 0; // the symbol and its members
    int lo = 0, hi = 0;
    // Indexes without a gap span exactly their count: 4 to 9 needs 6 entries.
    if (!m_selCnAr.coGetMinMax(lo, hi) || hi - lo + 1 != size) return 0;
    const int n = ckGetEntCn();
    if (!isSymb(m_entAr[size_t(lo)])) return 0;
    if (hi + 1 < n) {
        CZlEnt* after = m_entAr[size_t(hi + 1)];
        // A further member behind the run belongs to the same symbol but is not selected, so the
        // symbol is incomplete.
        if (after->ckIsSymbolized() && !isSymb(after)) return 0;
    }
    return 1;
}
