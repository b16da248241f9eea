/*
 * Gives the tolerancing entities their common behaviour: neutral answers for parts a kind lacks,
 * and the collecting of all attributes into one record. ckGetGtAttr copies the entity attributes,
 * has ckGetGtBttr ask the four virtual part getters, then fetches both fonts. A derived kind thus
 * takes part by overriding its getters.
 */
#include "db/special/gt_ent.h"

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/draw/kdc.h"
#include "db/select/pick_state.h"
#include "db/special/gt_attr.h"
#include "db/special/toler_data.h"

CZlGtEnt::CZlGtEnt() = default;
CZlGtEnt::~CZlGtEnt() = default;

CZlBase* CZlGtEnt::s_dcBase(CKDC* dc) {
    CZlBase* base = dc ? dc->thisDbBase() : nullptr;
    return base ? base : _kGetSelectCZlBase();
}

CZlBase* CZlGtEnt::s_baseOf(CZlEntGrp* grp) {
    CZlBase* base = grp ? grp->thisDbBase() : nullptr;
    return base ? base : _kGetSelectCZlBase();
}

// The preset 1.0 is the answer when there is no drawing.
double CZlGtEnt::s_plotScale(CZlBase* base) {
    double s = 1.0;
    if (base) base->ckGetCZlEnv()->ckGetPScale(&s, nullptr);
    return s;
}

namespace {

// No such part: a given map marks every field not applicable.
template <class Map>
int noPart(Map* map) {
    // This overwrites the whole byte, so check bits the caller had set are lost.
    if (map) map->ckSetAll(ZLMAP_NA);
    return 0;
}

} // namespace

int CZlGtEnt::ckGetGtL(_CMaGtL*, _CMmGtL* map) { return noPart(map); }
int CZlGtEnt::ckGetGtK(_CMaGtK*, _CMmGtK* map) { return noPart(map); }
int CZlGtEnt::ckGetGtH(_CMaGtH*, _CMmGtH* map) { return noPart(map); }
int CZlGtEnt::ckGetGtC(_CMaGtC*, _CMmGtC* map) { return noPart(map); }
int CZlGtEnt::ckChxGtL(const _CMaGtL&, const _CMmGtL*) { return 0; }
int CZlGtEnt::ckChxGtK(const _CMaGtK&, const _CMmGtK*) { return 0; }
int CZlGtEnt::ckChxGtH(const _CMaGtH&, const _CMmGtH*) { return 0; }
int CZlGtEnt::ckChxGtC(const _CMaGtC&, const _CMmGtC*) { return 0; }

int CZlGtEnt::coGetPens(BYTE* out) {
    if (out) {
        out[0] = m_byPen1;
        out[1] = m_byPen2;
    }
    // The count is returned without a buffer too, so a caller can ask for the size first.
    return 2;
}

// ckDup2Block and _coGetDiv2EntArCnExMax are with the writers for older revisions
// (db/file/records/older_gt.cpp).

int CZlGtEnt::s_ckChkGtLine(int n, const tagDVT2D* pts) { return _kChkGtLine(n, pts); }

void CZlGtEnt::ckGetGtBttr(_CMaGtBttr* attr, _CMmGtBttr* map) {
    // Without a record the map is not touched either. The getters' results are dropped: a missing
    // part leaves its fields in the record as they were, and only the map tells.
    if (!attr) return;
    ckGetGtL(&attr->m_l, map ? &map->m_l : nullptr);
    ckGetGtK(&attr->m_k, map ? &map->m_k : nullptr);
    ckGetGtH(&attr->m_h, map ? &map->m_h : nullptr);
    ckGetGtC(&attr->m_c, map ? &map->m_c : nullptr);
}

int CZlGtEnt::ckGetGtAttr(_CMaGtAttr* attr, _CMmGtAttr* map) {
    if (!attr) return 0;
    // Copies just the attribute base of the entity, not the entity itself.
    attr->m_attr = static_cast<const _CZlEntAttr&>(*this);
    if (map) map->m_attr.ckInitEnt(ckType(), 1);
    ckGetGtBttr(&attr->m_bttr, map ? &map->m_bttr : nullptr);
    _CZlFont* fonts[2] = {&attr->m_font1, &attr->m_font2};
    _CZlFontMap* maps[2] = {map ? &map->m_font1 : nullptr, map ? &map->m_font2 : nullptr};
    for (int slot = 0; slot < 2; ++slot) {
        if (const _CZlFont* f = ckVGet_CZlFont(slot)) {
            *fonts[slot] = *f;
            if (maps[slot]) maps[slot]->ckInitEnt(ckType(), 1);
        } else if (maps[slot]) {
            // The record's font keeps its previous content here, so readers have to consult the
            // map.
            _kSetMap(_CZlFontMap::SIZE, maps[slot]->m_by, ZLMAP_NA);
        }
    }
    return 1;
}

void CZlGtEnt::s_ckLoadGtEntAttr(_CZlEntAttr& a, CZlDef* def) {
    if (!def) return;
    const ZlDefPointer* ptr = def->ckGetDefPointer();
    // Bit 0 is set or cleared explicitly, so an old state cannot linger; the other flag bits stay.
    if (def->ckGetDefRCmode() == 2)
        a.m_wFlag |= 1;
    else
        a.m_wFlag &= USHORT(~1u);
    a.m_mcColor1 = ptr->m_mcColorPtr;
    a.m_mcColor2 = ptr->m_mcColorTx;
    a.m_byPen1 = ptr->m_byPenPtr;
    a.m_byPen2 = ptr->m_byPenTx;
    a.m_byColorC = def->ckGetDefCline()->m_byColorC;
}
