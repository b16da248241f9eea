/*
 * Keeps what a pick or snap has found and answers which entities, figures and extent the
 * navigation highlight covers. The snap slots hold entity indices with their groups, and bit
 * masks, the snap kind and the pick mode decide which slots count. Highlight sources are tried in
 * a fixed order: knot list, navigation entity, referenced entities, then snapped entities with
 * auxiliary figures. Indices are turned into entities through the group at the time of use, so an
 * entity that is gone shows up as null and is passed over.
 */
#include "db/select/nav_state.h"

#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/sub_ent.h"
#include "db/geom/mvar.h"
#include "db/geom/sub_grp.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------- knot records

void _CoGrpEntKt::coSet(CZlEntGrp* grp, const CKIntAr& ents, const CKIntAr& knots) {
    m_pcGrp = grp;
    m_entAr.coMake(ents);
    m_kntAr.coMake(knots);
}

void _CoGrpEntKt::coSet(CZlEntGrp* grp, int ent, int knot) {
    m_pcGrp = grp;
    m_entAr.RemoveAll();
    m_kntAr.RemoveAll();
    m_entAr.Add(UINT(ent));
    m_kntAr.Add(UINT(knot));
}

void CoGrpEntKtAr::coInc(CZlEntGrp* grp, const CKIntAr& ents, const CKIntAr& knots) {
    _CoGrpEntKt k;
    k.coSet(grp, ents, knots);
    Add(k);
}

void CoGrpEntKtAr::coInc(CZlEntGrp* grp, int ent, int knot) {
    _CoGrpEntKt k;
    k.coSet(grp, ent, knot);
    Add(k);
}

// Starts from the preset region and grows it by each entity found, so on a return of 0 out holds
// just that preset. Records without a group are skipped.
int CoGrpEntKtAr::_coGetReg2D(CKDReg2D* out) const {
    out->kPreReg();
    int got = 0;
    for (int i = 0; i < GetSize(); ++i) {
        const _CoGrpEntKt& k = GetAt(i);
        if (!k.m_pcGrp) continue;
        for (int j = 0; j < k.m_entAr.GetSize(); ++j) {
            CZlEnt* e = k.m_pcGrp->ckGetNaviEntAt(int(k.m_entAr[j]));
            CKDReg2D r;
            r.kPreReg();
            if (e && e->coGetReg2D(&r, k.m_pcGrp)) {
                out->kExpand(r);
                got = 1;
            }
        }
    }
    return got;
}

// ---------------------------------------------------------------- near list

_CKIdAr::_CKIdAr() { SetSize(0, 104); }

// Keeps the nearest entries, at most m_nCap of them; a cap below 1 means no limit. A full list
// takes only a distance strictly below its last one, so a tie returns -1. With cap 4 and distances
// 1, 2, 2, 5, adding 2 drops the 5 and returns position 3, behind the equal entries.
int _CKIdAr::coInc(int ent, double d) {
    if (m_nCap >= 1 && GetSize() >= m_nCap) {
        if (!(d < GetAt(GetSize() - 1).m_d)) return -1;
        RemoveAt(GetSize() - 1);
    }
    // The first entry farther than d: found by halving while the entries are in order.
    const _CKId* first = GetData();
    // With a null data pointer both ends are null, the range is empty and the position comes out
    // as 0.
    const _CKId* last = first ? first + GetSize() : nullptr;
    const auto farther = [d](const _CKId& e) { return e.m_d > d; };
    const _CKId* at = m_bUnordered ? std::find_if(first, last, farther)
                                   : std::partition_point(first, last, [&](const _CKId& e) { return !farther(e); });
    const int pos = int(at - first);
    // A NaN distance compares false with everything and lands at the end. Halving needs ordered
    // entries, so from here on the search goes through them one by one.
    if (std::isnan(d)) m_bUnordered = true;
    InsertAt(pos, _CKId{ent, d});
    return pos;
}

// ---------------------------------------------------------------- group index lists

void CoGrpIdx::coSet(CZlEntGrp* grp, const CKIntAr& list) {
    m_pcGrp = grp;
    coMake(list);
}

// Carries over the indices in the list's near-to-far order; the distances are dropped.
void CoGrpIdx::coSet(CZlEntGrp* grp, const _CKIdAr& list) {
    CKIntAr tmp;
    for (int i = 0; i < list.GetSize(); ++i) tmp.kInc(list[i].m_iEnt);
    coSet(grp, tmp);
}

CoGrpIdxAr::CoGrpIdxAr(int valid, int groupCn) {
    // Fewer than two groups leave the array marked invalid, whatever valid says.
    if (groupCn < 2) {
        m_bValid = 0;
        return;
    }
    setMaxSize(groupCn, -1);
    m_bValid = valid;
}

void CoGrpIdxAr::coInc(CZlEntGrp* grp, const CKIntAr& list) {
    CoGrpIdx g;
    g.coSet(grp, list);
    Add(g);
}

void CoGrpIdxAr::coInc(CZlEntGrp* grp, const _CKIdAr& list) {
    CoGrpIdx g;
    g.coSet(grp, list);
    Add(g);
}

// ---------------------------------------------------------------- snap result

_CZdSnap::_CZdSnap() { m_ktAr.SetSize(0, 16); }

CZlEnt* _CZdSnap::coGetSSEnt0() const {
    return (m_nPickCn > 0 && m_pcGrpSnap[0]) ? m_pcGrpSnap[0]->ckGetNaviEntAt(m_iSnapEnt[0]) : nullptr;
}

CZlEnt* _CZdSnap::coGetSSEnt1() const {
    return (m_nPickCn > 0 && m_pcGrpSnap[1]) ? m_pcGrpSnap[1]->ckGetNaviEntAt(m_iSnapEnt[1]) : nullptr;
}

// Slots 0 and 1 each have their own group, slots 2 to 4 share m_pcGrp. Unlike coGetSSEnt0 and
// coGetSSEnt1, this does not ask for a pick count above 0.
CZlEnt* _CZdSnap::thisSnapEnt(int slot) const {
    if (slot < 0 || slot > 4) return nullptr;
    CZlEntGrp* g = slot < 2 ? m_pcGrpSnap[slot] : m_pcGrp;
    return g ? g->ckGetNaviEntAt(m_iSnapEnt[slot]) : nullptr;
}

// ---------------------------------------------------------------- navigation state

namespace {
constexpr UINT kNaviEntBits = 0xF00;
constexpr UINT kGuideBits = 0x3F0;
} // namespace

_CZtNavi::_CZtNavi() : m_dAngPitch(_CKMVar::sm_dSnapAngPitch) {}

// Bit 1 of flags keeps the pick count, and the snap kind too as long as there is a pick. The
// referenced list is only let go of here, not freed, and its count is reset along with the
// pointer.
void _CZtNavi::czEmptyNavi(UINT flags) {
    if (!(flags & 1)) {
        m_nPickCn = 0;
        m_iSnapKind = 0;
    } else if (m_nPickCn == 0) {
        m_iSnapKind = 0;
    }
    m_uGuide = 0;
    m_uNaviEnt = 0;
    m_nRefEnt = 0;
    m_piRefEnt = nullptr;
    coClearEntKnts();
}

// Yields nothing while a referenced list is set, which lets callers go on to that list. A null
// group means the caller's own group is to be used.
int _CZtNavi::czGetNaviEnts(int* index, CZlEntGrp** grp) const {
    if (!(m_uNaviEnt & kNaviEntBits) || m_piRefEnt) return 0;
    if (index) *index = m_iSnapEnt[0];
    if (grp) *grp = (m_uNaviEnt & 0x800) ? m_pcGrpSnap[0] : nullptr;
    return 1;
}

int* _CZtNavi::czGetNaviEntsRef(int* count) const {
    if (!(m_uNaviEnt & kNaviEntBits)) return nullptr;
    if (count) *count = m_nRefEnt;
    return m_piRefEnt;
}

// Fills at most two entries, so both arrays need room for two. The groups are preset even when 0
// is returned.
int _CZtNavi::czGetSnapEnts(int* indexes, CZlEntGrp** grps) const {
    grps[0] = grps[1] = m_pcGrp;
    if ((m_uNaviEnt & kNaviEntBits) || m_iPmode == 0) return 0;
    int n = 0;
    if (m_uNaviEnt == 4 || m_uNaviEnt == 8) indexes[n++] = m_iSnapEnt[2];
    const int k = m_iSnapKind;
    // Without guide bits the snap kind decides, and its entities overwrite the slot 2 entry made
    // above.
    if (!(m_uGuide & kGuideBits)) {
        if (k == 5 || k == 6 || k == 12) {
            indexes[0] = m_iSnapEnt[0];
            grps[0] = m_pcGrpSnap[0];
            indexes[1] = m_iSnapEnt[1];
            grps[1] = m_pcGrpSnap[1];
            return m_iSnapEnt[0] == m_iSnapEnt[1] ? 1 : 2;
        }
        if (k == 2 || k == 4 || k == 7 || k == 10 || k == 11 || k == 13) {
            indexes[0] = m_iSnapEnt[0];
            grps[0] = m_pcGrpSnap[0];
            return 1;
        }
        return n;
    }
    if (k == 4) {
        indexes[0] = m_iSnapEnt[0];
        grps[0] = m_pcGrpSnap[0];
        n = 1;
    }
    // Guides fill the places still free, in this order. With kind 4 and guide bits 0x30, slot 0
    // comes first, slot 3 second, and slot 4 finds no room.
    const std::pair<UINT, int> guides[] = {{0x10, 3}, {0x20, 4}, {0x80, 1}};
    for (const auto& [bit, slot] : guides) {
        if (n >= 2) break;
        if (m_uGuide & bit) indexes[n++] = m_iSnapEnt[slot];
    }
    return n;
}

int _CZtNavi::czIsAutoClassic() const { return (_CKMVar::sm_bAutoOld && m_iPmode == 1) ? 1 : 0; }

void _CZtNavi::ckSetTouchMax(int n) {
    // New entries are added at the back, so trimming from the front drops the oldest: 5 entries
    // with n = 3 lose the first 2. A limit of 0 or less keeps the list but stops further
    // recording.
    if (n > 0 && m_pTouchAr && int(m_pTouchAr->size()) > n)
        m_pTouchAr->erase(m_pTouchAr->begin(), m_pTouchAr->end() - n);
    m_nTouchMax = n;
}

void _CZtNavi::ckAddTouchEnt(int index) {
    if (m_nTouchMax <= 0 || !m_pTouchAr) return;
    std::vector<int32_t>& t = *m_pTouchAr;
    // An index already listed keeps its place; touching it again does not make it newer.
    if (std::find(t.begin(), t.end(), index) != t.end()) return;
    if (int(t.size()) >= m_nTouchMax) t.erase(t.begin());
    t.push_back(index);
}

namespace {
// Leaves out unchanged when it returns false.
bool growByEnt(CZlEntGrp* g, int index, CKDReg2D* out) {
    CZlEnt* e = g ? g->ckGetNaviEntAt(index) : nullptr;
    CKDReg2D r;
    r.kPreReg();
    if (!e || !e->coGetReg2D(&r, g)) return false;
    out->kExpand(r);
    return true;
}
} // namespace

int _CZtNavi::czGetSnapAuxFig(const tagDVT2D& p, CZlSubGrp& fig) const {
    const auto append = [&](CZlEnt* e) {
        CZlSubEnt* piece = e ? e->coGetAuxSubEnt(&p) : nullptr;
        // The piece belongs to this code until ckSetEx accepts it, so a refused one is deleted
        // here.
        if (piece && !fig.ckSetEx(USHORT(fig.ckGetCn()), piece)) delete piece;
    };
    if ((m_iSnapKind == 12 || m_iSnapKind == 5) && m_pcGrpSnap[0] && m_pcGrpSnap[1]) {
        append(thisSnapEnt(0));
        append(thisSnapEnt(1));
    }
    if ((m_uGuide & 0x80) && m_pcGrpSnap[1]) append(thisSnapEnt(1));
    tagDVT2D pts[3];
    int n = 0;
    // With both guide bits the line runs through three points with its corner at p; with one bit
    // it is a single segment from p.
    if ((m_uGuide & 0x30) == 0x30) {
        pts[n++] = m_vtSameX;
        pts[n++] = p;
        pts[n++] = m_vtSameY;
    } else if (m_uGuide & 0x30) {
        pts[n++] = p;
        pts[n++] = (m_uGuide & 0x10) ? m_vtSameX : m_vtSameY;
    }
    if (n) fig.ckStackPolyline(USHORT(fig.ckGetCn()), n, pts, 1, 0);
    return fig.ckGetCn();
}

// Follows the same order of sources as czDrawNavi; the two must stay in step, or the extent no
// longer matches what is drawn.
int _CZtNavi::czGetNaviReg2D(CZlEntGrp* g, CKDReg2D* out) const {
    out->kPreReg();
    if (czIsAutoClassic()) return 0;
    if (m_ktAr.GetSize() > 0) return _czGetNaviReg2D_EntKnt(out);
    int index = -2;
    CZlEntGrp* eg = nullptr;
    if (czGetNaviEnts(&index, &eg)) return growByEnt(eg ? eg : g, index, out) ? 1 : 0;
    if (m_piRefEnt) {
        bool got = false;
        // The call stands before || got so that it runs for the remaining entities too; the other
        // way round, growing would stop after the first success.
        for (int i = 0; i < m_nRefEnt; ++i) got = growByEnt(g, m_piRefEnt[i], out) || got;
        return got ? 1 : 0;
    }
    bool got = false;
    int idx[2] = {-2, -2};
    CZlEntGrp* grps[2] = {nullptr, nullptr};
    int n = czGetSnapEnts(idx, grps);
    if (!grps[0]) n = 0;
    for (int i = 0; i < n; ++i) got = growByEnt(grps[i], idx[i], out) || got;
    CZlSubGrp fig;
    if (czGetSnapAuxFig(m_vtNavi, fig) > 0) {
        CKDReg2D r;
        fig.ckCalReg2D(&r);
        // A region whose minimum exceeds its maximum is empty and must neither grow out nor count
        // as a result.
        if (r.vmin.x <= r.vmax.x && r.vmin.y <= r.vmax.y) {
            out->kExpand(r);
            got = true;
        }
    }
    return got ? 1 : 0;
}
