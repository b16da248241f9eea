// Picking by a point: the nearest rule and its variants, and the interactive pick.

#include "db/geom/mvar.h"
#include "db/select/pick_state.h"
#include "db/select/sel_support.h"

#include <utility>
#include <vector>

using namespace zlsel;

namespace {

// Finds the entity under a point. Each picker gets candidate positions from a search around the
// point, or scans the whole group when there is no candidate list, rejects entities by cheap state
// and filter checks, runs the entity's own hit test and offers the hit to a running best. The
// variants differ in walking order, tie rules, block descent and whether all hits are listed. The
// interactive pick goes on to flip the selected flag of the winner, handle symbol members and
// bring the selection list into line, while the hover pick only reports an index.
constexpr double kTieTolr = 1e-10;

// Keeps the nearest candidate: nearer by more than the tie tolerance wins; within it the
// smaller extent (with the area rule), then a real entity over a construction line.
struct Nearest {
    // Both start at huge values so that the first real hit wins on distance alone.
    double dist = _CKMVar::sm_dMAX;
    double area = _CKMVar::sm_dMAX * _CKMVar::sm_dMAX;
    CZlEnt* ent = nullptr;
    int index = -1;
    int part = 0;
    // When off, equally near hits keep the one offered first, except that a real entity still
    // displaces a construction line.
    bool areaRule = true;

    // Distances here are squared. With dist 4 and area 100 kept, an offer at 4 + 5e-11 with area
    // 20 is a tie and wins by its smaller extent. In a tie dist stays at 4, so a chain of near
    // ties cannot drift away from the nearest hit.
    void offer(CZlEnt* e, CZlEntGrp* grp, int i, double d, int p) {
        if (d > dist + kTieTolr) return;
        CKDReg2D r;
        // An entity without an extent counts as area 0 and so wins a tie against one with a
        // positive area.
        const double a = entReg(e, grp, r) ? r.kCalArea() : 0.0;
        if (d < dist - kTieTolr) {
            take(e, i, p);
            dist = d;
            area = a;
        } else if (areaRule && a < area) {
            take(e, i, p);
            area = a;
        } else if (ent && isCLine(ent) && !isCLine(e)) {
            take(e, i, p);
        }
    }
    void take(CZlEnt* e, int i, int p) {
        ent = e;
        index = i;
        part = p;
    }
};

// The checks of the point pickers before the selected test and the hit test.
struct Admit {
    // grp and base must stay the first two members, in this order: the pickers initialise them by
    // position in braces and set the rest by name.
    CZlEntGrp* grp;
    CZlBase* base;
    const int* filter = nullptr;
    int clineMode = 0;
    bool skipMarkups = true;
    bool skipBlanked = true;
    bool skipDeleted = true;
    bool hiddenCLines = false; // construction lines of the group are hidden
    bool includeSel = true;
    // Lets a block through without passing the filters, so that nearestDeep can reach its members,
    // which are then filtered one by one.
    bool blocksExempt = false;

    // When null, the reach check is skipped.
    const tagDVT2D* pt = nullptr;

    bool operator()(CZlEnt* e, int i) const {
        // The reach check runs first, which drops far entities before the other tests are spent on
        // them.
        if (pt && outOfReach(e, grp, *pt, _kGetSelectTolr())) return false;
        if (!listed(filter, i)) return false;
        if (skipMarkups && isMarkup(e)) return false;
        if (skipBlanked && isBlanked(e)) return false;
        if (skipDeleted && isDeleted(e)) return false;
        if (hiddenCLines && isCLine(e)) return false;
        if (!grp->ckExIsEnableDispEnt(e, 2)) return false;
        if (!clineModeOk(e, clineMode)) return false;
        if (!(blocksExempt && e->ckType() == kTypeBlock) && !filtersPass(base, e)) return false;
        if (!includeSel && isSel(e)) return false;
        return true;
    }
};

// Each output is optional. The index is whatever the caller offered: a group position, a list
// position, or -1 for the extra entity.
void writeResult(const Nearest& nb, CZlEnt** outEnt, int* outIndex, int* part, double* dist) {
    if (outEnt) *outEnt = nb.ent;
    if (outIndex) *outIndex = nb.index;
    if (part) *part = nb.part;
    if (dist) *dist = nb.dist;
}

// Runs visit(i) for each candidate position below n in ascending order (every position
// without candidates).
template <class Visit> void eachPickAt(const std::vector<int>* cands, int n, Visit visit) {
    if (!cands) {
        for (int i = 0; i < n; ++i)
            visit(i);
        return;
    }
    // The order is that of the list itself, as nothing is sorted here; positions at or beyond n
    // are dropped.
    for (int i : *cands)
        if (i < n) visit(i);
}

} // namespace

// Nearest pick in ascending order. Outputs are written only on a hit, and blanked entities take
// part when m_bShowBlanked is on.
int CZlEntGrp::_ckSelObj(const tagDVT2D* pt, CZlEnt** outEnt, int* outIndex, int includeSel, int clineMode,
                         const int* filter, int* part, double* dist, CZlEnt* extra, int skipMarkups) {
    Admit admit{this, m_pBase};
    admit.pt = pt;
    admit.filter = filter;
    admit.clineMode = clineMode;
    admit.skipMarkups = skipMarkups != 0;
    admit.skipBlanked = !m_bShowBlanked;
    admit.hiddenCLines = !coIsVisGrpCLine();
    admit.includeSel = includeSel != 0;
    Nearest nb;
    int p = 0;
    double d = 0.0;
    // The extra entity bypasses the admission checks and carries index -1, since it has no
    // position in the group. Being offered first, it is what the group's entities must beat.
    if (extra && extra->ckSelect(pt, &p, &d)) nb.offer(extra, this, -1, d, p);
    std::vector<int> buf;
    std::vector<double> low;
    const std::vector<int>* cands = pickHitCandidates(*this, pt, _kGetSelectTolr(), buf, &low);
    if (!cands) {
        eachPickAt(cands, ckGetEntCn(), [&](int i) {
            CZlEnt* e = std::as_const(m_entAr)[size_t(i)];
            if (!admit(e, i)) return;
            // Reset for each entity, so that the part number of an earlier hit cannot carry over
            // to one whose hit test sets none.
            p = 0;
            if (e->ckSelect(pt, &p, &d)) nb.offer(e, this, i, d, p);
        });
    } else {
        const int n = ckGetEntCn();
        // Walked by index because low runs parallel to the candidates.
        for (size_t k = 0; k < cands->size(); ++k) {
            const int i = (*cands)[k];
            if (i >= n) continue;
            // A hit no nearer than this would be passed over by the nearest kept so far.
            if (low[k] >= 0.0 && low[k] * low[k] > nb.dist + kTieTolr) continue;
            CZlEnt* e = std::as_const(m_entAr)[size_t(i)];
            if (!admit(e, i)) continue;
            p = 0;
            if (e->ckSelect(pt, &p, &d)) nb.offer(e, this, i, d, p);
        }
    }
    if (!nb.ent) return 0;
    writeResult(nb, outEnt, outIndex, part, dist);
    return 1;
}

// Same rule as _ckSelObj but walked from the end, so among equal hits the later position wins: for
// two coincident entities of equal extent at 2 and 7 this gives 7, the forward pick 2. Blanked
// entities are not rejected by the admission checks here.
int CZlEntGrp::_ckSelObjReverse(const tagDVT2D* pt, CZlEnt** outEnt, int* outIndex, int includeSel, int clineMode,
                                const int* filter, int* part, double* dist, CZlEnt* extra, int skipMarkups,
                                int areaRule) {
    Admit admit{this, m_pBase};
    admit.pt = pt;
    admit.filter = filter;
    admit.clineMode = clineMode;
    admit.skipMarkups = skipMarkups != 0;
    admit.skipBlanked = false;
    admit.hiddenCLines = !coIsVisGrpCLine();
    admit.includeSel = includeSel != 0;
    Nearest nb;
    nb.areaRule = areaRule != 0;
    int p = 0;
    double d = 0.0;
    std::vector<int> buf;
    const std::vector<int>* cands = pickCandidates(*this, pt, _kGetSelectTolr(), buf);
    const int n = ckGetEntCn();
    for (int k = (cands ? int(cands->size()) : n) - 1; k >= 0; --k) {
        const int i = cands ? (*cands)[size_t(k)] : k;
        if (i >= n) continue;
        CZlEnt* e = std::as_const(m_entAr)[size_t(i)];
        if (!admit(e, i)) continue;
        p = 0;
        if (e->ckSelect(pt, &p, &d)) nb.offer(e, this, i, d, p);
    }
    // Offered last, so here the extra entity has to beat the group's best hit, the reverse of
    // _ckSelObj.
    if (extra && extra->ckSelect(pt, &p, &d)) nb.offer(extra, this, -1, d, p);
    if (!nb.ent) return 0;
    writeResult(nb, outEnt, outIndex, part, dist);
    return 1;
}

// Lists every admitted hit, with entities and group positions in step. The return value is the
// place of the nearest within those lists, not a group position. It is 0 both for the first entry
// and for no hit, so the caller must look at the list size to tell them apart.
int CZlEntGrp::_ckSelObjCnt(const tagDVT2D* pt, std::vector<CZlEnt*>& outEnts, CKIntAr& outIndexes, int includeSel,
                            int clineMode) {
    outEnts.clear();
    outIndexes.ckSetCn(0);
    Admit admit{this, m_pBase};
    admit.pt = pt;
    admit.clineMode = clineMode;
    admit.includeSel = includeSel != 0;
    Nearest nb;
    std::vector<int> buf;
    eachPickAt(pickHitCandidates(*this, pt, _kGetSelectTolr(), buf), ckGetEntCn(), [&](int i) {
        CZlEnt* e = std::as_const(m_entAr)[size_t(i)];
        if (!admit(e, i)) return;
        int p = 0;
        double d = 0.0;
        if (!e->ckSelect(pt, &p, &d)) return;
        const int pos = int(outEnts.size());
        outEnts.push_back(e);
        outIndexes.kInc(i);
        // pos is offered in place of i because the result has to index outEnts.
        nb.offer(e, this, pos, d, p);
    });
    return nb.ent ? nb.index : 0;
}

// Picks among entities handed in by the caller, so only null, markup and blanked ones are dropped
// and no filter is applied. The reported index is taken from indexes when given, else it is the
// place in ents.
int CZlEntGrp::_ckSelObjFromValid(const tagDVT2D* pt, CZlEnt** ents, int n, const int* indexes, CZlEnt** outEnt,
                                  int* outIndex) {
    if (!ents) return 0;
    Nearest nb;
    for (int k = 0; k < n; ++k) {
        CZlEnt* e = ents[k];
        if (!e || isMarkup(e) || isBlanked(e)) continue;
        int p = 0;
        double d = 0.0;
        if (e->ckSelect(pt, &p, &d)) nb.offer(e, this, indexes ? indexes[k] : k, d, p);
    }
    if (!nb.ent) return 0;
    writeResult(nb, outEnt, outIndex, nullptr, nullptr);
    return 1;
}

// Ranks by squared distance to the projected point, with no pick tolerance: however far away,
// something is found if any entity yields a projection. The comparison is strict, so the first of
// two equal ones stays. pt is read unchecked and must not be null; dist receives the squared
// value.
int CZlEntGrp::_ckGetNearestObj(const tagDVT2D* pt, CZlEnt** ents, int n, const int* indexes, CZlEnt** outEnt,
                                int* outIndex, double* dist) {
    if (!ents) return 0;
    double best = _CKMVar::sm_dMAX;
    int found = -1;
    for (int k = 0; k < n; ++k) {
        if (!ents[k]) continue;
        tagDVT2D q;
        if (!ents[k]->ckGetNearPrjVt(pt, &q)) continue;
        const double d = (q.x - pt->x) * (q.x - pt->x) + (q.y - pt->y) * (q.y - pt->y);
        if (d < best) {
            best = d;
            found = k;
        }
    }
    if (found < 0) return 0;
    if (outEnt) *outEnt = ents[found];
    if (outIndex) *outIndex = indexes ? indexes[found] : found;
    if (dist) *dist = best;
    return 1;
}

namespace {

// The nearest rule descending into blocks; hits are appended to list when given.
void nearestDeep(CZlEntGrp* grp, const tagDVT2D* pt, int includeSel, int clineMode, bool hiddenCheck, Nearest& nb,
                 std::vector<CZlEnt*>* list) {
    Admit admit{grp, grp->thisDbBase()};
    admit.pt = pt;
    admit.clineMode = clineMode;
    admit.includeSel = includeSel != 0;
    // The caller decides whether hidden construction lines are left out; the listing variant
    // admits them.
    admit.hiddenCLines = hiddenCheck && !grp->coIsVisGrpCLine();
    admit.blocksExempt = true;
    const int n = grp->ckGetEntCn();
    for (int i = 0; i < n; ++i) {
        CZlEnt* e = grp->ckGetEntAt(i);
        if (!admit(e, i)) continue;
        int p = 0;
        double d = 0.0;
        if (!e->ckSelect(pt, &p, &d)) continue;
        if (e->ckType() == kTypeBlock) {
            // A block that is hit is never a result itself; only its members can be, and a block
            // without a member group yields nothing. The point is passed down unchanged.
            if (CZlEntGrp* members = CZlEntGrp::s_coGetMemberGrp(e)) {
                // The members compete among themselves first, in a holder of their own, so one
                // block puts forward at most one entity.
                Nearest inner;
                nearestDeep(members, pt, includeSel, clineMode, hiddenCheck, inner, list);
                // The extent is read against the member group, while the index stays that of the
                // block at this level, since a member's position means nothing to the outer group.
                if (inner.ent && !list) nb.offer(inner.ent, members, i, inner.dist, inner.part);
            }
            continue;
        }
        if (list) list->push_back(e);
        nb.offer(e, grp, list ? int(list->size()) - 1 : i, d, p);
    }
}

} // namespace

// The entity returned may sit inside nested blocks, so it need not belong to this group.
int CZlEntGrp::_ckGetObjNearest(const tagDVT2D* pt, CZlEnt** outEnt, int includeSel, int clineMode, double* dist) {
    Nearest nb;
    nearestDeep(this, pt, includeSel, clineMode, true, nb, nullptr);
    if (!nb.ent) return 0;
    if (outEnt) *outEnt = nb.ent;
    if (dist) *dist = nb.dist;
    return 1;
}

int CZlEntGrp::_ckGetObjNearestCnt(const tagDVT2D* pt, std::vector<CZlEnt*>& outEnts, int includeSel, int clineMode) {
    outEnts.clear();
    Nearest nb;
    nearestDeep(this, pt, includeSel, clineMode, false, nb, &outEnts);
    return nb.ent ? nb.index : 0;
}

// ---------------------------------------------------------------- the interactive pick

int CZlEntGrp::ckSelectObj(int deselect, const tagDVT2D* pt, CKDReg2D* region, CZlEnt** outEnt, int* outIndex, int,
                           int toggle, int clineMode, int symbMode, int backupKind, CKIntAr* changed,
                           const int* filter) {
    // The work state is reset before any return, so after a failed pick m_selWork3 is -1.
    m_selWork3 = -1;
    m_selWorkIdx1.ckSetCn(0);
    m_selPick.deselect = deselect;
    m_selPick.toggle = toggle;
    m_selPick.symbMode = symbMode;
    CZlBase* base = m_pBase;
    // The property filter has to be set up before filtersPass is asked in the loop below.
    if (base) base->ckSetFilterPropSel();
    const bool membersGo = ckIsEnableSelcSymbMember() != 0;
    CZlEnt** ents = m_entAr.data();
    const int n = ckGetEntCn();
    const double t = _kGetSelectTolr();

    Nearest nb;
    std::vector<int> buf;
    eachPickAt(pickCandidates(*this, pt, t, buf), n, [&](int i) {
        CZlEnt* e = ents[i];
        if (outOfReach(e, this, *pt, t)) return;
        if (!listed(filter, i) || isMarkup(e) || isBlanked(e) || isDeleted(e)) return;
        if (!ckExIsEnableDispEnt(e, 2) || !clineModeOk(e, clineMode) || symbExcluded(e, symbMode)) return;
        if (!filtersPass(base, e)) return;
        const bool sel = isSel(e);
        // Without toggle only entities whose state can change compete: unselected ones when
        // selecting, selected ones when deselecting. Toggle admits both, so the nearest hit
        // decides the direction.
        if (!sel && deselect && !toggle) return;
        if (sel && !deselect && !toggle) return;
        if (isSymb(e)) {
            if (base && base->m_bFilterSelOn && membersGo && !_ckSelSymbMemberPre(i + 1, n, ents, sel ? 0 : 1))
                return;
            if ((symbMode == 1 || symbMode == 2) && !_ckSelectObj_IsChxSelSymb(sel ? 0 : 1, n, ents, i)) return;
        }
        if (isMasked(e)) return;
        int p = 0;
        double d = 0.0;
        if (!e->ckSelect(pt, &p, &d)) return;
        // Every hit is recorded, not just the winner; the count later decides how the selection
        // list is updated.
        m_selWorkIdx1.kInc(i);
        nb.offer(e, this, i, d, p);
    });
    if (!nb.ent) return 0;

    CZlEnt* e = nb.ent;
    const int idx = nb.index;
    const bool wasSel = isSel(e);
    if (wasSel) {
        if (!deselect && !toggle) return 0;
        e->_ckSelOff();
    } else {
        if (deselect && !toggle) return 0;
        e->_ckSelOn();
        // maskNext works once: the next entity selected gets its mask bit and the request is
        // cleared.
        if (m_selPick.maskNext) {
            ckSetSelMaskBit(e, idx);
            m_selPick.maskNext = 0;
        }
    }

    int result = 1;
    bool memberChange = false;
    if (region) region->kPreReg();
    CKDReg2D r;
    if (isSymb(e) && membersGo) {
        memberChange = _ckSelSymbMemberPre(idx + 1, n, ents, wasSel ? 0 : 1) != 0;
        // In these modes the pick is aimed at the members, so the flip made above on the symbol
        // itself is undone. If no member would change either, nothing is left to do.
        if (symbMode == 1 || symbMode == 2) {
            if (wasSel) e->_ckSelOn();
            else e->_ckSelOff();
            if (!memberChange) return 0;
            result = 1;
        } else if (region && entReg(e, this, r)) {
            region->kExpand(r);
        }
    } else if (region && entReg(e, this, r)) {
        region->kExpand(r);
    }

    // The backup comes after the picked entity's flag was flipped but before the members and the
    // selection list change.
    if (backupKind) ckBackupSel(backupKind, nullptr);

    int hitCn = m_selWorkIdx1.ckGetCn();
    if (memberChange) {
        // Changed members add to the hit count, which steers a pick with members to the full
        // rebuild below.
        hitCn += _ckSelSymbMember(idx + 1, n, ents, wasSel ? 0 : 1, &r, 0);
        if (region && r.kIsValid()) region->kExpand(r);
    }
    if (changed) {
        changed->ckSetCn(0);
        // The entities going off are gathered while the list is still the old one; those coming on
        // are added after it has been updated.
        _ckGetChxSelOffArray(*changed);
    }
    // With several hits, or when something was or may have been switched off, the list is rebuilt;
    // a single fresh selection is just appended.
    if (hitCn > 1 || deselect || wasSel) {
        selRebuildKeepFirst();
    } else if (isSel(e)) {
        if (m_selCnAr.GetSize() > 0) {
            CZlEnt* first = ckGetEntAt(int(m_selCnAr.GetAt(0)));
            // A first entry that is gone or no longer selected shows the list is out of date, so
            // it is emptied before the append.
            if (!first || !isSel(first)) m_selCnAr.ckEmptySel();
        }
        _ckIncSelCnAr(e, idx);
    }
    m_selWork3 = idx;
    if (outEnt) *outEnt = e;
    if (outIndex) *outIndex = idx;
    if (changed) _ckGetChxSelOnArray(*changed);
    return result;
}

// ---------------------------------------------------------------- the hover pick

int CZlEntGrp::ckNaviSelectObj(int selMode, const tagDVT2D* pt, int* outIndex, int both, int clineMode,
                               int symbMode, const int* list, int skipMarkups) {
    // Tells what a click would hit without touching flags or the selection list. outIndex is
    // written only on success.
    if (!pt) return 0;
    CZlBase* base = m_pBase;
    if (base) base->ckSetFilterPropSel();
    CZlEnt** ents = m_entAr.data();
    const int n = ckGetEntCn();
    const double t = _kGetSelectTolr();
    Nearest nb;
    std::vector<int> buf;
    eachPickAt(pickHitCandidates(*this, pt, t, buf), n, [&](int i) {
        CZlEnt* e = ents[i];
        if (outOfReach(e, this, *pt, t) || !listed(list, i)) return;
        if (skipMarkups && isMarkup(e)) return;
        if (!ckExIsEnableDispEnt(e, 2)) return;
        // Mode 1 refuses construction lines, any other non-zero mode accepts nothing else, and 0
        // takes both.
        if (clineMode == 1 ? isCLine(e) : (clineMode != 0 && !isCLine(e))) return;
        if (symbMode && symbExcluded(e, symbMode)) return;
        if (!filtersPass(base, e)) return;
        const bool sel = isSel(e);
        // selMode names the state wanted: non-zero looks for selected entities, zero for
        // unselected ones, and both lifts the restriction.
        if (!sel && selMode && !both) return;
        if (sel && !selMode && !both) return;
        int p = 0;
        double d = 0.0;
        if (!e->ckSelect(pt, &p, &d) || isMasked(e)) return;
        // The symbol member check is left until after the hit test, so it runs only for symbols
        // under the point.
        if (symbMode && isSymb(e) && !_ckSelectObj_IsChxSelSymb(sel ? 0 : 1, n, ents, i)) return;
        nb.offer(e, this, i, d, p);
    });
    if (!nb.ent) return 0;
    if (!both && isSel(nb.ent) != (selMode != 0)) return 0;
    if (outIndex) *outIndex = nb.index;
    return 1;
}
