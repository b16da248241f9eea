// Leader attribute changes of the entity group: query, collector, action and undoable edit,
// and the font and leader change together.

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/int_array.h"
#include "db/edit/ops/attr_chg.h"
#include "db/edit/undo/cmd_leader.h"
#include "db/text/ptr_attr.h"


namespace {

// The drawing's default leader attributes: terminator size and kind, second size, third kind.
void loadDefaults(CZlBase* base, _CZlPointrerAttr& attr) {
    // Without a database or its definition, attr keeps whatever the caller put in it.
    if (!base || !base->thisDef()) return;
    const ZlDefPointer* d = base->thisDef()->ckGetDefPointer();
    attr.m_dTermSize = d->m_dV3;
    attr.m_byTermKind = d->m_byV4;
    attr.m_dSize2 = d->m_dV5;
    attr.m_byKind3 = base->thisDef()->ckGetDefPntrEx2()->m_byV2; // the shape clip
}

// The entity's leader attributes and the map of what it holds (nothing when it reports none).
void entityAttr(CZlEnt* e, _CZlPointrerAttr& attr, _CZlPointerMap& map) {
    map.ckInitEnt(_CZlPointrerAttr::s_ckGetCZlPointrerAttr(e, &attr) ? e->ckType() : 0, 1);
}

} // namespace

// Builds one answer for the whole selection: the first entity sets attr and map, and each later
// one is merged into that map. The result is the number of selected entities, not the number that
// carry leader attributes, so a positive result does not mean a leader was found; the map tells
// that.
int CZlEntGrp::ckGetSelCZlPointrerAttr(_CZlPointrerAttr* attr, _CZlPointerMap* map) {
    const int n = ckGetSelCn();
    if (n < 1 || !attr || !map) return 0;
    // The defaults go in before the first entity is read, so what the entity reports is written
    // over them and not the other way round.
    loadDefaults(m_pBase, *attr);
    entityAttr(ckGetEntAt(int(theSelCnAr().GetAt(0))), *attr, *map);
    for (int i = 1; i < n; ++i) {
        // Both are made anew on each pass, so nothing read from one entity carries over into the
        // next merge.
        _CZlPointrerAttr other;
        _CZlPointerMap otherMap;
        entityAttr(ckGetEntAt(int(theSelCnAr().GetAt(i))), other, otherMap);
        map->ckMergeMap(*attr, otherMap, other);
    }
    return n;
}

// Picks the selected entities that have leader attributes and differ from attr under map. Matching
// entities are appended to out, which is not emptied first, and the result is the total count of
// out.
int CZlEntGrp::ckGetSelEntIA_ChxCZlPointrerAttr(CKIntAr& out, const _CZlPointrerAttr& attr,
                                                const _CZlPointerMap& map) {
    for (int i = 0; i < ckGetSelCn(); ++i) {
        const int idx = int(theSelCnAr().GetAt(i));
        CZlEnt* e = ckGetEntAt(idx);
        if (_CZlPointrerAttr::s_ckHasPointrerAttr(e) && !_CZlPointrerAttr::s_ckIsSameCZlPointrerAttr(e, attr, map))
            out.kInc(idx);
    }
    return out.ckGetCn();
}

// Every listed entity must have leader attributes, or nothing is changed. With update 0 the
// regions stay as they were and the caller has to recalculate them, as ckCmdChxCZlPointrer does.
int CZlEntGrp::ckChxCZlPointrerAttr(int n, const int* list, const _CZlPointrerAttr& attr, const _CZlPointerMap& map,
                                    int update) {
    if (!zledit::listOfKind(*this, n, list, &_CZlPointrerAttr::s_ckHasPointrerAttr)) return 0;
    for (int k = 0; k < n; ++k) {
        CZlEnt* e = ckGetEntAt(list[k]);
        _CZlPointrerAttr::s_ckChxCZlPointrerAttr(e, attr, map);
        e->coInvalidate();
    }
    if (update) {
        ckCalReg2D(n, list, nullptr);
        ckReGetReg2D(nullptr, 0);
    }
    return 1;
}

// A null list means the selected entities that would really change, and 0 comes back without a
// step when there are none. A list from the caller is taken as it stands, including entities that
// already match.
int CZlEntGrp::ckCmdChxCZlPointrerAttr(const CKIntAr* list, const _CZlPointrerAttr& attr, const _CZlPointerMap& map,
                                       int update, int child) {
    // Declared outside the branch because list and the step's data go on pointing at it until the
    // step is closed.
    CKIntAr collected;
    if (!list) {
        if (ckGetSelCn() < 1 || ckGetSelEntIA_ChxCZlPointrerAttr(collected, attr, map) < 1) return 0;
        list = &collected;
    }
    CKCmdPtrAttrParam data{&attr, &map, list};
    // A refused step is still closed, with result 0, and the entities are left untouched.
    if (!ckOnCmdBegin(CKCmdPtrAttrX::kType, child, &data)) {
        ckOnCmdEnd(0, &data);
        return 0;
    }
    const int ok = ckChxCZlPointrerAttr(list->ckGetCn(), list->ckGetData(), attr, map, update);
    ckOnCmdEnd(ok, &data);
    return ok;
}

int CZlEntGrp::ckCmdChxCZlPointrer(const _CZlFont& font, const _CZlFontMap& fontMap, const _CZlPointrerAttr& attr,
                                   const _CZlPointerMap& attrMap, CKDReg2D* region, int) {
    CKIntAr fonts;
    CKIntAr leaders(ckGetSelCn());
    // Both lists are built before either change runs, so the font change cannot affect which
    // leaders are picked.
    ckGetSelEntIA_ChxCZlFont(nullptr, fonts, font, fontMap, 0);
    ckGetSelEntIA_ChxCZlPointrerAttr(leaders, attr, attrMap);
    if (fonts.ckGetCn() < 1 && leaders.ckGetCn() < 1) return 0;
    // Neither part runs when the parent step could not be recorded.
    if (!ckCmdParent(73)) return 0;
    int ok = 0;
    if (fonts.ckGetCn() > 0) ok |= ckCmdChxCZlFont(&fonts, font, fontMap, 1, 1, 0);
    // Runs with update 0 because the regions are recalculated once below, for both parts together.
    if (leaders.ckGetCn() > 0) ok |= ckCmdChxCZlPointrerAttr(&leaders, attr, attrMap, 0, 1);
    // From here leaders also takes in the font entities, so one recalculation covers everything
    // that either part touched.
    leaders.kInc(fonts, 1);
    ckCalReg2D(leaders.ckGetCn(), leaders.ckGetData(), region);
    ckReGetReg2D(nullptr, 0);
    return ok ? 1 : 0;
}
