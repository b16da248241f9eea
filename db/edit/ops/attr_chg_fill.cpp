// Extended fill attributes and parts lists of the entity group: query, collector, action and
// undoable edit.

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_attr_map.h"
#include "db/core/ent_grp.h"
#include "db/core/fill.h"
#include "db/core/fill_attr.h"
#include "db/core/int_array.h"
#include "db/edit/ops/attr_chg.h"
#include "db/edit/ops/transform_util.h"
#include "db/edit/undo/cmd_fill.h"
#include "db/special/plist.h"
#include "db/special/plist_map.h"

#include <vector>

namespace {

// A true result is what lets later code dereference s_ckAsFill without testing for null again. The
// test goes as a function pointer to selectedOf and listOfKind.
bool isFill(CZlEnt* e) { return CZlFill::s_ckAsFill(e) != nullptr; }
bool isPlist(CZlEnt* e) { return CZlPlist::s_ckAsPlist(e) != nullptr; }

// The selected entities of a kind, in selection order.
std::vector<int> selectedOf(CZlEntGrp& g, bool (*kind)(CZlEnt*)) {
    std::vector<int> out;
    for (int i = 0; i < g.ckGetSelCn(); ++i) {
        // The selection array holds indexes into the group, not pointers, and those same indexes
        // are returned so that callers can hand them back to ckGetEntAt.
        const int at = int(g.theSelCnAr().GetAt(i));
        if (CZlEnt* e = g.ckGetEntAt(at); e && kind(e)) out.push_back(at);
    }
    return out;
}

// The entity map of parts lists with map ORed in.
_CZlEntAttrMAP plistEntMap(const _CZlEntAttrMAP& map) {
    // The map is built in a local copy, so the caller's map stays as it is. A flag set by either
    // the kind 46 defaults or the caller survives the OR.
    _CZlEntAttrMAP m;
    m.ckInitEnt(46, 1);
    _kOrMap(_CZlEntAttrMAP::SIZE, m.m_by, map.m_by);
    return m;
}

} // namespace

// ---- extended fill attributes ----

int CZlEntGrp::ckGetSelFillExAttr(_CZlFillExAttr* attr, _CZlFillExMap* map) {
    // Everything is gathered in the locals a and m and copied out only at the end, so a return of
    // 0 leaves the caller's two records unchanged.
    if (!attr || !map) return 0;
    const std::vector<int> fills = selectedOf(*this, &isFill);
    if (fills.empty()) return 0;
    const CZlFill* first = CZlFill::s_ckAsFill(ckGetEntAt(fills[0]));
    _CZlFillExAttr a;
    _CZlFillExMap m;
    if (!first->ckGetCZlFillExAttr(&a) || !first->ckGetCZlFillExMap(&m, 1)) return 0;
    // The type flag is overwritten after the first fill's map is read, because it describes the
    // whole selection: 0x00 when all selected fills share one type, 0x80 when they do not.
    m.m_by[_CZlFillExMap::TYPE] =
        CZlFill::s_ckIsSameFillType(ckGetEntData(), int(fills.size()), fills.data()) ? 0x00 : 0x80;
    // Starts at 1 because fills[0] already supplied a and m. Each later fill is merged against a,
    // the values that are finally returned.
    for (size_t k = 1; k < fills.size(); ++k) {
        const CZlFill* f = CZlFill::s_ckAsFill(ckGetEntAt(fills[k]));
        _CZlFillExAttr fa;
        _CZlFillExMap fm;
        // One fill that cannot deliver its attributes or map ends the whole query with 0; it is
        // not skipped.
        if (!f->ckGetCZlFillExAttr(&fa) || !f->ckGetCZlFillExMap(&fm, 1)) return 0;
        m.ckMergeMap(a, fm, fa);
    }
    *attr = a;
    *map = m;
    return int(fills.size());
}

int CZlEntGrp::ckGetSelEntIA_ChxFillExAttr(CKIntAr& out, const _CZlFillExAttr& attr, const _CZlFillExMap& map) {
    // The null list makes the collector walk the selection. isFill has to stand first in the
    // condition, since s_ckAsFill gives null for other kinds.
    return zledit::collect(*this, out, nullptr, [&](CZlEnt* e) {
        return isFill(e) && !CZlFill::s_ckAsFill(e)->ckIsSameFillExAttr(attr, map);
    });
}

int CZlEntGrp::ckChxFillExAttr(int n, const int* list, const _CZlFillExAttr& attr, const _CZlFillExMap& map) {
    // The whole list is checked before the first write, so a list with one wrong entry changes
    // nothing.
    if (!zledit::listOfKind(*this, n, list, &isFill)) return 0;
    int changed = 0;
    for (int k = 0; k < n; ++k) {
        CZlFill* f = CZlFill::s_ckAsFill(ckGetEntAt(list[k]));
        if (f->ckChxFillExAttr(attr, map)) {
            changed = 1;
            f->coInvalidate();
        }
    }
    // Extents are recalculated for the whole list as soon as one fill changed. With no change the
    // result is 0, which the undoable edit passes on to ckOnCmdEnd.
    if (changed) ckCalReg2D(n, list, nullptr);
    return changed;
}

int CZlEntGrp::ckCmdChxCZlFillExAttr(const CKIntAr* list, const _CZlFillExAttr& attr, const _CZlFillExMap& map,
                                     int child) {
    CKIntAr changed;
    if (list) {
        // A caller's list names fills of this group; only those that would change are kept.
        if (!zledit::listOfKind(*this, list->ckGetCn(), list->ckGetData(), &isFill)) return 0;
        for (int k = 0; k < list->ckGetCn(); ++k)
            if (!CZlFill::s_ckAsFill(ckGetEntAt(list->ckGetAt(k)))->ckIsSameFillExAttr(attr, map))
                changed.kInc(list->ckGetAt(k));
    } else {
        ckGetSelEntIA_ChxFillExAttr(changed, attr, map);
    }
    // Returning here, before ckOnCmdBegin, keeps an edit that would change nothing from starting
    // an undo step.
    if (changed.ckGetCn() < 1) return 0;
    // The parameter block holds addresses only, so attr, map and changed must stay alive and in
    // place until ckOnCmdEnd has run.
    CKCmdFillExAttrParam data{&attr, &map, &changed};
    // A refused begin is still paired with an end, called with 0.
    if (!ckOnCmdBegin(CKCmdFillExAttrX::kType, child, &data)) {
        ckOnCmdEnd(0, &data);
        return 0;
    }
    const int ok = ckChxFillExAttr(changed.ckGetCn(), changed.ckGetData(), attr, map);
    ckOnCmdEnd(ok, &data);
    return ok;
}

int CZlEntGrp::ckGetSelFillExAttr_OnPatternTpChx(int type, _CZlFillExAttr* attr, _CZlFillExMap* map) {
    if (!attr || !map || !m_pBase || !m_pBase->thisDef()) return 0;
    // Compares the new type with the old one still held in attr. A new type without editable pass
    // gives 0x40; going from a non-editable to an editable type gives 0x01; between two editable
    // types the flag keeps its value.
    if (!CZlFill::s_ckIsPassVtEditable(type))
        map->m_by[_CZlFillExMap::PASS] = 0x40;
    else if (!CZlFill::s_ckIsPassVtEditable(attr->m_nType))
        map->m_by[_CZlFillExMap::PASS] = 0x01;
    // Must come after the pass test above, which reads the old type from this field.
    attr->m_nType = type;
    map->m_by[_CZlFillExMap::TYPE] = 0x01;
    int n = m_pBase->thisDef()->ckGetFillPatData_ByPatType(type, 1, 0, attr->m_dVal);
    // A count outside 0 to kMaxVal is treated as no values, which bounds both m_nValCn and the
    // flag loop below.
    if (n < 0 || n > _CZlFillExAttr::kMaxVal) n = 0;
    attr->m_nValCn = n;
    // Only the flags of the n delivered values are set; flags from VAL0 + n upward keep what they
    // held.
    for (int i = 0; i < n; ++i)
        map->m_by[_CZlFillExMap::VAL0 + i] = 0x01;
    return 1;
}

// ---- parts lists ----

int CZlEntGrp::ckGetSelEntPList(CZlPlist* plist, CZlPlistMap* map) {
    if (!plist || !map) return 0;
    const std::vector<int> plists = selectedOf(*this, &isPlist);
    if (plists.empty()) return 0;
    CZlPlistMap m;
    m.ckInit(int(plists.size()));
    // The caller's record takes every field of the first parts list.
    _CZlEntAttrMAP allEnt;
    _kSetMap(_CZlEntAttrMAP::SIZE, allEnt.m_by, 0x01);
    CZlPlistMap all;
    for (int i = 0; i < CZlPlistMap::SIZE; ++i)
        all.at(i) = 0x01;
    // From here on plist holds the first parts list and serves as the reference for the merges
    // below. The caller's map is written only after the last merge.
    if (!plist->_ckChxPlist(*CZlPlist::s_ckAsPlist(ckGetEntAt(plists[0])), allEnt, all)) return 0;
    for (size_t k = 1; k < plists.size(); ++k) {
        CZlPlistMap next;
        next.ckInit(1);
        m.ckMergeMap(*plist, next, *CZlPlist::s_ckAsPlist(ckGetEntAt(plists[k])));
    }
    *map = m;
    return int(plists.size());
}

int CZlEntGrp::ckGetSelEntIA_ChxPList(CKIntAr& out, const CZlPlist& plist, const _CZlEntAttrMAP& entMap,
                                      const CZlPlistMap& plistMap) {
    // The action widens its map in the same way, so collector and action judge a parts list by the
    // same fields.
    const _CZlEntAttrMAP m = plistEntMap(entMap);
    return zledit::collect(*this, out, nullptr, [&](CZlEnt* e) {
        return isPlist(e) && !CZlPlist::s_ckAsPlist(e)->ckIsSame_CZlEnt(plist, m, plistMap);
    });
}

int CZlEntGrp::ckChxPlist(int n, const int* list, const CZlPlist& plist, const _CZlEntAttrMAP& entMap,
                          const CZlPlistMap& plistMap) {
    if (!zledit::listOfKind(*this, n, list, &isPlist)) return 0;
    const _CZlEntAttrMAP m = plistEntMap(entMap);
    int changed = 0;
    for (int k = 0; k < n; ++k) {
        CZlPlist* pl = CZlPlist::s_ckAsPlist(ckGetEntAt(list[k]));
        if (pl->_ckChxPlist(plist, m, plistMap)) {
            changed = 1;
            pl->coInvalidate();
        }
    }
    // Without a change the extents and the group's arrays still hold, so the rebuilding below is
    // skipped.
    if (!changed) return 0;
    ckCalReg2D(n, list, nullptr);
    // The entity attributes may change layers, construction lines and the selection.
    ckReBuildGrpCnAr(1);
    ckReGetReg2D(nullptr, 0);
    return 1;
}
