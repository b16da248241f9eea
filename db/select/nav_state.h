#pragma once
// Records carried between the snaps and the interactive operations: the snap result, the
// navigation state built on it, knot lists, per-group index lists and the bounded list of
// near entities that the candidate searches collect into.

#include "db/core/int_array.h"
#include "db/geom/dvt2d.h"
#include "db/geom/karray.h"
#include "db/geom/reg2d.h"

#include <cstdint>
#include <vector>

class CKDC;
class CZlEnt;
class CZlEntGrp;
class CZlSubGrp;

// One knot record: a group, entity indexes and knot indexes of those entities.
class _CoGrpEntKt {
public:
    void coSet(CZlEntGrp* grp, const CKIntAr& ents, const CKIntAr& knots);
    void coSet(CZlEntGrp* grp, int ent, int knot);

    CZlEntGrp* m_pcGrp = nullptr;
    CKUIntArray m_entAr;
    CKUIntArray m_kntAr;
};

// Growable array of knot records.
class CoGrpEntKtAr : public TKArray<_CoGrpEntKt> {
public:
    void coInc(CZlEntGrp* grp, const CKIntAr& ents, const CKIntAr& knots);
    void coInc(CZlEntGrp* grp, int ent, int knot);
    // Union of the listed entities' extents; 0 when the array is empty or nothing has one.
    int _coGetReg2D(CKDReg2D* out) const;
    // Draws every listed entity (nav_draw.cpp).
    void _czDraw(CKDC& dc) const;
};

// One entry of the near-entity list.
struct _CKId {
    int m_iEnt = 0;
    double m_d = 0.0;
};

// The near-entity list: entries in ascending order of squared distance, at most m_nCap
// entries (no bound when below 1).
class _CKIdAr : public TKArray<_CKId> {
public:
    _CKIdAr();
    // Inserts after the entries of equal distance; when full, refuses (-1) a distance not
    // strictly below the largest, otherwise drops the largest. Returns the position.
    int coInc(int ent, double d);

    int m_nCap = 100;

private:
    // A distance that is not a number was taken: the entries may be out of order since.
    bool m_bUnordered = false;
};

// The entity indexes found near the cursor in one group.
class CoGrpIdx : public CKUIntArray {
public:
    void coSet(CZlEntGrp* grp, const CKIntAr& list);
    void coSet(CZlEntGrp* grp, const _CKIdAr& list);

    CZlEntGrp* m_pcGrp = nullptr;
};

// Per-group index lists; invalid when fewer than two groups can take part.
class CoGrpIdxAr : public TKArray<CoGrpIdx> {
public:
    CoGrpIdxAr() = default;
    CoGrpIdxAr(int valid, int groupCn);
    void coInc(CZlEntGrp* grp, const CKIntAr& list);
    void coInc(CZlEntGrp* grp, const _CKIdAr& list);
    int IsValid() const { return m_bValid; }

    int m_bValid = 0;
};

// The snap result.
class _CZdSnap {
public:
    _CZdSnap();
    _CZdSnap(const _CZdSnap&) = delete;
    _CZdSnap& operator=(const _CZdSnap&) = delete;

    void coClearEntTans() { m_pcTanEnt[0] = m_pcTanEnt[1] = nullptr; }
    void coClearEntKnts() { m_ktAr.RemoveAll(); }
    // The chosen elements of a two-element intersection (null until one is picked).
    CZlEnt* coGetSSEnt0() const;
    CZlEnt* coGetSSEnt1() const;
    // The entity of a slot: 0 and 1 in their own groups, 2 to 4 in the navigating group.
    CZlEnt* thisSnapEnt(int slot) const;

    CZlEntGrp* m_pcGrp = nullptr;
    CZlEntGrp* m_pcGrpSnap[2] = {nullptr, nullptr};
    int m_iSnapEnt[5] = {-2, -2, -2, -2, -2}; // -2 names nothing
    CZlEnt* m_pcTanEnt[2] = {nullptr, nullptr};
    int m_nPickCn = 0;
    CoGrpEntKtAr m_ktAr;
};

// The navigation state of one interactive operation.
class _CZtNavi : public _CZdSnap {
public:
    _CZtNavi();

    // Clears the last navigation; bit 0 of flags keeps a held first pick.
    void czEmptyNavi(UINT flags);
    // The navigation entity designated by the operation (group null: the caller's).
    int czGetNaviEnts(int* index, CZlEntGrp** grp) const;
    int* czGetNaviEntsRef(int* count) const;
    // The entities to highlight for the last snap; their count (0 to 2).
    int czGetSnapEnts(int* indexes, CZlEntGrp** grps) const;
    int czIsAutoClassic() const;
    void czSetNaviEntsRef(int count, int* indexes) {
        m_nRefEnt = count;
        m_piRefEnt = indexes;
    }

    // The auxiliary figures of the last snap at the navigated point p, appended to fig: the
    // pieces of the two elements of a crossing towards p, the piece of the extended line, then
    // the same-X / same-Y guide as one polyline. Elements without a piece add none. The number
    // of pieces of fig.
    int czGetSnapAuxFig(const tagDVT2D& p, CZlSubGrp& fig) const;
    // The region the highlight covers in group g (0 when none, or in the classic automatic
    // mode); the region of the knot list's entities.
    int czGetNaviReg2D(CZlEntGrp* g, CKDReg2D* out) const;
    // Draws what czGetNaviReg2D covers (nav_draw.cpp).
    void czDrawNavi(CKDC& dc, CZlEntGrp* g);
    int _czGetNaviReg2D_EntKnt(CKDReg2D* out) const { return m_ktAr._coGetReg2D(out); }

    // The touched-entity list (owned by the edited group) and its bound.
    void ckSetTouchEntAr(std::vector<int32_t>* list) { m_pTouchAr = list; }
    int ckGetTouchCn() const { return m_pTouchAr ? int(m_pTouchAr->size()) : 0; }
    void ckSetTouchMax(int n);
    void ckAddTouchEnt(int index);

    int m_uMouseFlags = 0;
    int m_iPmode = 0;
    UINT m_uGuideOpt = 0;
    UINT m_uNaviReq = 0;
    int m_iSnapKind = 0;
    UINT m_uGuide = 0;
    UINT m_uNaviEnt = 0;
    tagDVT2D m_vtNavi{0.0, 0.0};
    tagDVT2D m_vtSameX{0.0, 0.0};
    tagDVT2D m_vtSameY{0.0, 0.0};
    tagDVT2D m_vtFixed{0.0, 0.0};
    int m_nRefEnt = 0;
    int* m_piRefEnt = nullptr;
    int m_bDual = 0;
    // The operation's own navigation length of the last move (0: none, the Ctrl lock applies).
    int m_nNaviLen = 0;
    int m_bOwnPitch = 0;
    double m_dAngPitch = 0.0;
    std::vector<int32_t>* m_pTouchAr = nullptr;
    int m_nTouchMax = 0;
};
