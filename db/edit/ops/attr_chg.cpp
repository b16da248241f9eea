// Attribute changes of the entity group: query, collector, action and undoable edit.

#include "db/core/base.h"
#include "db/core/ent_attr.h"
#include "db/core/ent_attr_map.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/int_array.h"
#include "db/core/pic_info.h"
#include "db/edit/ops/attr_chg.h"
#include "db/edit/ops/transform_util.h"
#include "db/edit/undo/cmd_attr.h"
#include "db/geom/mvar.h"
#include "db/special/plist.h"

#include <cstring>

namespace {

using zledit::kindMap;

bool checked(const _CZlEntAttrMAP& map, int i) {
    return (map.m_by[i] & ZLMAP_CHECKED) && !(map.m_by[i] & ZLMAP_NA);
}

// The attributes the entity shows: a parts list's line type is that of its frame lines.
_CZlEntAttr shownAttr(CZlEnt* e) {
    _CZlEntAttr a = *e;
    if (const CZlPlist* pl = CZlPlist::s_ckAsPlist(e)) pl->ckGet_CZlEntAttrFrameLn(&a);
    return a;
}

// Whether merging b after a changes nothing: every field the merge reads is the same.
bool sameMergedFields(const _CZlEntAttr& a, const _CZlEntAttr& b) {
    return ((a.m_wFlag ^ b.m_wFlag) & _CZlEntAttr::CLINE) == 0 && a.m_mcColor1 == b.m_mcColor1 &&
           a.m_mcColor2 == b.m_mcColor2 && a.m_byColorC == b.m_byColorC && a.m_byLType == b.m_byLType &&
           a.m_byPen1 == b.m_byPen1 && a.m_byPen2 == b.m_byPen2 && a.m_wGroup == b.m_wGroup &&
           a.m_wLayer == b.m_wLayer;
}

// Layer n (1-255) is shown: with one layer shown only the current layer, else when its
// hidden bit is clear.
bool layerShown(CZlPicInfo& pic, int n) {
    if (pic.m_bOneLayerDisp) return n == pic.ckGetCurLayer();
    const CZlLayer* l = pic.ckGetLayer(n);
    return !l || !(l->m_byStatus & CZlLayer::ST_HIDDEN);
}

} // namespace

const CKIntAr& zledit::listOrSelection(CZlEntGrp& g, const CKIntAr* list, CKIntAr& holder) {
    if (list) return *list;
    holder.ckEmpty();
    for (int i = 0; i < g.ckGetSelCn(); ++i)
        holder.kInc(int(g.theSelCnAr().GetAt(i)));
    return holder;
}

bool zledit::listOfKind(CZlEntGrp& g, int n, const int* list, bool (*kind)(CZlEnt*)) {
    if (n < 1 || !list || !zledit::validList(g, n, list)) return false;
    for (int k = 0; k < n; ++k)
        if (!kind(g.ckGetEntAt(list[k]))) return false;
    return true;
}

int CZlEntGrp::ckGetSelEntAttr(_CZlEntAttr* attr, _CZlEntAttrMAP* map) {
    const int n = ckGetSelCn();
    if (n < 1 || !attr) return n < 1 ? 0 : n;
    CZlEnt* first = ckGetEntAt(int(theSelCnAr().GetAt(0)));
    if (!first) return 0;
    if (n == 1) {
        *attr = shownAttr(first);
        if (map) map->ckInitEnt(first->ckType(), 1);
        return n;
    }
    if (!map) return n;
    map->ckInitEnt(first->ckType(), 1);
    if (m_pBase) attr->ckLoadDefAttr(m_pBase, 2);
    // Every applicable attribute takes the first entity's value.
    _CZlEntAttrMAP take = *map;
    _kOrMap(_CZlEntAttrMAP::SIZE, take.m_by, ZLMAP_CHECKED);
    attr->ckChx_CZlEntAttr(shownAttr(first), take);
    // The entities lie apart in memory: each is fetched a few turns ahead of its merge.
    // Its type and attributes may straddle two cache lines.
    constexpr int kAhead = 24;
    _CZlEntAttrMAP kindMapOf;
    int mapType = -1;
    // The member merged last: one of its kind with the same attributes merges to nothing.
    const CZlEnt* last = nullptr;
    for (int i = 1; i < n; ++i) {
        if (i + kAhead < n)
            if (CZlEnt* later = ckGetEntAt(int(theSelCnAr().GetAt(i + kAhead)))) {
                __builtin_prefetch(later);
                const _CZlEntAttr* attrPart = later;
                __builtin_prefetch(reinterpret_cast<const char*>(attrPart) + sizeof(_CZlEntAttr) - 1);
            }
        CZlEnt* e = ckGetEntAt(int(theSelCnAr().GetAt(i)));
        if (!e) continue;
        // The kind's map is made once for a run of members of one kind; only a parts list
        // shows other attributes than its own.
        const int type = e->ckType();
        if (last && type == mapType && type != 46 && sameMergedFields(*last, *e)) continue;
        if (type != mapType) {
            kindMapOf = _CZlEntAttrMAP();
            kindMapOf.ckInitEnt(type, 1);
            mapType = type;
        }
        const bool merged = type == 46 ? map->ckMergeMap(*attr, kindMapOf, shownAttr(e))
                                       : map->ckMergeMap(*attr, kindMapOf, static_cast<const _CZlEntAttr&>(*e));
        if (!merged) break;
        last = e;
    }
    return n;
}

int CZlEntGrp::ckGetSelEntIA_ChxCZlEntAttr(CKIntAr& out, const _CZlEntAttr& attr, const _CZlEntAttrMAP& map,
                                           const CKIntAr* list) {
    return zledit::collect(*this, out, list,
                           [&](CZlEnt* e) { return !shownAttr(e).ckIsSame_CZlEntAttr(attr, kindMap(e, map)); });
}

int CZlEntGrp::ckChxCZlEntAttr(int n, const int* list, const _CZlEntAttr& attr, const _CZlEntAttrMAP& map) {
    if (n < 0 || (n > 0 && !list) || !zledit::validList(*this, n, list)) return 0;
    for (int k = 0; k < n; ++k) {
        CZlEnt* e = ckGetEntAt(list[k]);
        const _CZlEntAttrMAP m = kindMap(e, map);
        e->ckChx_CZlEntAttr(attr, m);
        // A parts list's frame lines take a changed line type too.
        if (CZlPlist* pl = CZlPlist::s_ckAsPlist(e); pl && checked(m, _CZlEntAttrMAP::LTYPE))
            pl->m_byFrameLType = attr.m_byLType;
        e->coInvalidate();
    }
    ckReBuildGrpCnAr(1);
    if (checked(map, _CZlEntAttrMAP::GROUP)) ckUpdateTvGroupStatus();
    // A layer, group, blank or construction-line change can show or hide entities.
    ckReGetReg2D(nullptr, 0);
    if (checked(map, _CZlEntAttrMAP::SELBACKUP)) _ckRecountBackupSel();
    return 1;
}

int CZlEntGrp::ckCmdChxEntAttr(const _CZlEntAttr& attr, const _CZlEntAttrMAP& map, int child, const CKIntAr* list) {
    if (!map.ckIsAnyChecked()) return 0;
    CKIntAr changed;
    if (ckGetSelEntIA_ChxCZlEntAttr(changed, attr, map, list) < 1) return 0;
    bool showLayer = false;
    const int layer = attr.m_wLayer;
    if (checked(map, _CZlEntAttrMAP::LAYER) && m_pBase) {
        bool allOn = true;
        for (int k = 0; k < changed.ckGetCn() && allOn; ++k)
            allOn = ckGetEntAt(changed.ckGetAt(k))->m_wLayer == layer;
        showLayer = !allOn && !layerShown(*m_pBase->ckGetCZlPicInfo(), layer);
    }
    CKCmdEntAttrParam data{&attr, &map, &changed};
    if (!ckOnCmdBegin(CKCmdEntAttrX::kType, child, &data)) {
        ckOnCmdEnd(0, &data);
        return 0;
    }
    const int ok = ckChxCZlEntAttr(changed.ckGetCn(), changed.ckGetData(), attr, map);
    ckOnCmdEnd(ok, &data);
    if (ok && showLayer && layer >= 1 && layer <= CZlPicInfo::kLayerCn)
        m_pBase->ckGetCZlPicInfo()->ckSetLayerDisp(layer - 1, 1);
    return ok;
}

int CZlEntGrp::ckIsSameLayer(int layer) {
    for (int i = 0; i < ckGetSelCn(); ++i) {
        CZlEnt* e = ckGetEntAt(int(theSelCnAr().GetAt(i)));
        if (e && e->m_wLayer != layer) return 0;
    }
    return 1;
}

void CZlEntGrp::ckUpdateTvGroupStatus() {
    if (!m_pBase) return;
    WORD used = 0;
    for (CZlEnt* e : m_entAr)
        used |= e->m_wGroup;
    CZlPicInfo* pic = m_pBase->ckGetCZlPicInfo();
    for (int i = 0; i < CZlPicInfo::kGroupCn; ++i)
        pic->m_byGroupUsed[i] = (used >> i) & 1;
}
