#pragma once
// Checks shared by the selection operations of the entity group.

#include "db/core/base.h"
#include "db/core/ent_attr.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/prop.h"
#include "db/select/ent_box_index.h"
#include "db/special/block.h"

#include <cmath>
#include <vector>

namespace zlsel {

constexpr int kTypeSymb = 27;
constexpr int kTypeBlock = 99;

inline bool isMarkup(const CZlEnt* e) { return (e->m_wFlag & _CZlEntAttr::MARKUP) != 0; }
inline bool isBlanked(const CZlEnt* e) { return (e->m_wFlag & _CZlEntAttr::BLANKED) != 0; }
inline bool isMasked(const CZlEnt* e) { return (e->m_wFlag & _CZlEntAttr::SELMASK) != 0; }
inline bool isBackedUp(const CZlEnt* e) { return (e->m_wFlag & _CZlEntAttr::SELBACKUP) != 0; }
inline bool isSel(const CZlEnt* e) { return (e->m_wFlag & _CZlEntAttr::SELECTED) != 0; }
inline bool isCLine(const CZlEnt* e) { return (e->m_wFlag & _CZlEntAttr::CLINE) != 0; }
// The delete mark, flag bit 5.
inline bool isDeleted(const CZlEnt* e) { return (e->m_wFlag & 0x0020) != 0; }
inline bool isSymb(CZlEnt* e) { return e->ckType() == kTypeSymb; }

// Construction-line mode: 0 any, 1 no construction lines, 2 only construction lines.
inline bool clineModeOk(CZlEnt* e, int mode) {
    if (mode == 1) return !isCLine(e);
    if (mode == 2) return isCLine(e);
    return true;
}

// A block made from a symbol.
inline bool isBlockFromSymb(CZlEnt* e) {
    if (e->ckType() != kTypeBlock) return false;
    const CZlBlock* b = CZlBlock::s_ckAsBlock(e);
    return b && b->coGetBlkFrom() == 1;
}

// The symbol-mode exclusion rule.
inline bool symbExcluded(CZlEnt* e, int mode) {
    if (mode == 0) return false;
    const int t = e->ckType();
    if (mode == 1)
        return t == 27 || e->ckIsSymbolized() || t == 44 || t == 45 || t == 53 || t == 70 || t == 28 || t == 29 ||
               t == 48;
    if (mode == 3) return !isBlockFromSymb(e);
    return t == 28 || t == 29 || t == 48;
}

// Whether the index list (count, then indexes) admits the index; a null list admits all.
inline bool listed(const int* filter, int index) {
    if (!filter) return true;
    for (int k = 1; k <= filter[0]; ++k)
        if (filter[k] == index) return true;
    return false;
}

// The property and selection filters of the drawing while they are in force.
inline bool filtersPass(CZlBase* base, CZlEnt* e) {
    if (!base) return true;
    if (base->m_bFilterPropOn && (!e->m_pProp || !base->ckIsEnableSelcProp(e->m_pProp.get()))) return false;
    if (base->m_bFilterSelOn && !base->ckIsEnableSelcEnt(e)) return false;
    return true;
}

// Number of members after the symbol at index: entities carrying the symbol byte, up to the
// first without it or the next symbol.
inline int symbMemberCn(CZlEnt* const* ents, int count, int index) {
    int n = 0;
    for (int i = index + 1; i < count; ++i) {
        if (!ents[i]->ckIsSymbolized() || isSymb(ents[i])) break;
        ++n;
    }
    return n;
}

// The cached extent of an entity.
inline bool entReg(CZlEnt* e, CZlEntGrp* grp, CKDReg2D& r) {
    r.kPreReg();
    return e->coGetReg2D(&r, grp) != 0;
}

// Asks for the first lines of an entity ahead of its use (a candidate of a large group lies
// anywhere in memory).
inline void prefetchEnt(const CZlEnt* e) {
    if (!e) return;
    __builtin_prefetch(e);
    __builtin_prefetch(reinterpret_cast<const char*>(e) + 64);
}

// Primitive curves (types 1 to 7) are never hit outside their extent widened by t: the
// pickers pass over them before the costlier checks.
inline bool outOfReach(CZlEnt* e, CZlEntGrp* grp, const tagDVT2D& p, double t) {
    const int type = e->ckType();
    if (type < 1 || type > 7) return false;
    CKDReg2D r;
    return entReg(e, grp, r) && !r.kIsInSide(p, t);
}

// While one is alive, the next CZlEntGrp::ckRegClip keeps in boxes the extent it tested of each
// entity it keeps, in the order of its output; boxes stays empty when it keeps entities without
// testing them (a region over the whole group).
class RegClipExtents {
public:
    explicit RegClipExtents(std::vector<CKDReg2D>& boxes) : m_saved(s_sink) {
        boxes.clear();
        s_sink = &boxes;
    }
    ~RegClipExtents() { s_sink = m_saved; }
    RegClipExtents(const RegClipExtents&) = delete;
    RegClipExtents& operator=(const RegClipExtents&) = delete;
    // The sink for the clip starting now (taken once).
    static std::vector<CKDReg2D>* take() {
        std::vector<CKDReg2D>* sink = s_sink;
        s_sink = nullptr;
        return sink;
    }

private:
    static std::vector<CKDReg2D>* s_sink;
    std::vector<CKDReg2D>* m_saved;
};

// While one is alive, the next CZlEntGrp::ckRegClip that the group's index answers leaves out
// besides the members that EntBoxIndex::queryNear leaves out for p and t: for a snap at p
// within t, which takes nothing from them. low (when given) receives the bounds the query gives
// of each member the clip keeps, in the order of its output; it stays empty when the index does
// not answer.
class RegClipNear {
public:
    RegClipNear(const tagDVT2D& p, double t, std::vector<EntBoxIndex::NearLow>* low = nullptr)
        : m_p(p), m_t(t), m_low(low), m_saved(s_near) {
        if (m_low) m_low->clear();
        s_near = this;
    }
    ~RegClipNear() { s_near = m_saved; }
    RegClipNear(const RegClipNear&) = delete;
    RegClipNear& operator=(const RegClipNear&) = delete;
    // The one for the clip starting now (taken once).
    static const RegClipNear* take() {
        const RegClipNear* n = s_near;
        s_near = nullptr;
        return n;
    }
    const tagDVT2D& at() const { return m_p; }
    double reach() const { return m_t; }
    std::vector<EntBoxIndex::NearLow>* low() const { return m_low; }

private:
    static const RegClipNear* s_near;
    tagDVT2D m_p;
    double m_t;
    std::vector<EntBoxIndex::NearLow>* m_low;
    const RegClipNear* m_saved;
};

// The positions a pass over the group must visit: those of the members whose extent may meet
// the region widened by slack, or null when every member is to be visited.
// (share: as EntBoxIndex::query takes it).
inline const std::vector<int>* candidates(CZlEntGrp& grp, const CKDReg2D& region, double slack,
                                          std::vector<int>& buf, double share = 0.25) {
    return EntBoxIndex::of(grp).query(grp, region, slack, buf, share) ? &buf : nullptr;
}

// The positions a pick at p within t must visit (outOfReach holds for every other indexed
// member), or null when every member is to be visited.
inline double pickSlack(const tagDVT2D& p, double t) {
    return t * (1.0 + 1e-9) + 1e-9 * (1.0 + std::fabs(p.x) + std::fabs(p.y));
}
inline const std::vector<int>* pickCandidates(CZlEntGrp& grp, const tagDVT2D* p, double t, std::vector<int>& buf) {
    if (!p) return nullptr;
    return candidates(grp, CKDReg2D(p->x, p->y, p->x, p->y), pickSlack(*p, t), buf);
}

// As pickCandidates, without the indexed lines, circles and arcs whose hit test at t fails for
// their distance from p alone: for the pickers that visit hits only.
// low (when given) as EntBoxIndex::queryPick gives it.
inline const std::vector<int>* pickHitCandidates(CZlEntGrp& grp, const tagDVT2D* p, double t,
                                                 std::vector<int>& buf, std::vector<double>* low = nullptr) {
    if (!p) return nullptr;
    return EntBoxIndex::of(grp).queryPick(grp, *p, t, pickSlack(*p, t), buf, low) ? &buf : nullptr;
}

} // namespace zlsel
