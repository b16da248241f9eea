// Dimension edits of the entity group: extended attributes, own scale, break, value texts,
// terminal reversal, dimension-line move, coordinate origins and the unit base; queries,
// collectors, actions and their undoable forms.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/ent_grp_db.h"
#include "db/core/entity.h"
#include "db/core/env.h"
#include "db/core/int_array.h"
#include "db/edit/ops/attr_chg.h"
#include "db/edit/ops/transform_util.h"
#include "db/edit/undo/cmd_dim.h"
#include "db/geom/reg2d.h"
#include "db/text/dim.h"
#include "db/text/dim_attr.h"
#include "db/text/dimz.h"
#include "db/text/font.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Reads and changes the dimensions of an entity group. The plain actions check that the list holds
// dimensions, alter them one by one and, on request, recompute regions. The undoable forms repeat
// that check, put pointers to their arguments into a CKCmdDimParam and pass the plain action to
// zledit::recordStep as a callback. The selection commands first gather their lists, then open
// parent step 74, run the undoable forms as children and refresh regions afterwards. Attributes
// cross between dialog and entity through a side swap that depends on the dimension's direction,
// so reading, comparing and writing must all apply it.
CZlDim* asDimEdit(CZlEnt* e) { return e ? dynamic_cast<CZlDim*>(e) : nullptr; }

bool isDimEdit(CZlEnt* e) { return asDimEdit(e) != nullptr; }

// n > 0 valid indexes of dimensions.
bool dimListEdit(CZlEntGrp& g, int n, const int* list) { return zledit::listOfKind(g, n, list, &isDimEdit); }

// The map of the dimension's kind with the adjustments of the dialog: kind 7 offers its
// first terminal (and the terminal length) only for a measured value and with the
// environment's switches 7 and 30; kind 4 its first extension line only with switch 6.
void kindMapEdit(CZlEntGrp& g, CZlDim* d, _CZlDimExMap& map) {
    d->ckGetCZlDimExMap(&map, 1);
    CZlBase* base = g.thisDbBase();
    // Without a base the switches read as 0, so kind 7 loses entries 13 and 7 and kind 4 loses
    // entry 20.
    const DWORD env = base ? base->ckGetCZlEnv()->m_dwFlag : 0;
    const int kind = d->m_dimAttr.m_byKind;
    if (kind == 7) {
        if (d->ckGetDimnAutoValue(0) <= 1e-6) map.m_by[13] |= _CZlDimExMap::NA;
        // Both switches are needed: with only one of them set, entries 13 and 7 are still blocked.
        // The bit is OR-ed in, so whatever else the entries hold stays.
        if (!((env & (1u << 7)) && (env & (1u << 30)))) {
            map.m_by[13] |= _CZlDimExMap::NA;
            map.m_by[7] |= _CZlDimExMap::NA;
        }
    }
    if (kind == 4 && !(env & (1u << 6))) map.m_by[20] = _CZlDimExMap::NA;
}

// Attributes and map as they apply to a dimension of direction code dir.
void sidesEdit(int dir, CZlDimExAttr* attr, _CZlDimExMap* map) {
    // Only odd codes swap: of the values ckGetSelDimDirection returns, 1 and 3 do, while 0, 2 and
    // 240 do not. Callers may pass null for either pointer to swap just the other one.
    if (dir & 1) _CZlDimExMap::s_ckSwapSides(attr, map);
}

bool sameScaleText(const char* a, const char* b) {
    // Only the first kScaleTextBytes - 1 characters count, so texts that differ beyond them are
    // taken as the same scale.
    return std::strncmp(a, b, CZlDimExAttr::kScaleTextBytes - 1) == 0;
}

// The selected dimensions of the sorted selection.
CKIntAr sortedSelDims(CZlEntGrp& g) {
    CKIntAr sel, out;
    g.ckSortGetSelAr(sel);
    // Filtering keeps the sorted order, which the undoable forms receive unchanged. The result is
    // empty when no dimension is selected.
    for (int k = 0; k < sel.ckGetCn(); ++k)
        if (isDimEdit(g.ckGetEntAt(sel.ckGetAt(k)))) out.kInc(sel.ckGetAt(k));
    return out;
}

// Sorted union of the lists, without repeats.
CKIntAr joinedEdit(std::initializer_list<const CKIntAr*> lists) {
    std::vector<int> all;
    for (const CKIntAr* l : lists)
        for (int k = 0; k < l->ckGetCn(); ++k) all.push_back(l->ckGetAt(k));
    // The sort has to come first because std::unique drops only neighbouring repeats. Lists {2, 5}
    // and {5, 1} give 1, 2, 5, so an entity touched by two changes is refreshed once.
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    CKIntAr out;
    out.kCopy(int(all.size()), all.data());
    return out;
}

} // namespace

// ---- queries ----

int CZlEntGrp::ckGetSelDimDirection(CZlEnt* e) {
    // Classifies the main direction of the dimension from two of its feature points: 0 for +x, 1
    // for -x, 2 for -y, 3 for +y, and 240 for type 14. A 0 also stands for "no direction": not a
    // dimension, a type outside 12 to 20 such as 71, or too few points.
    CZlDim* d = asDimEdit(e);
    if (!d) return 0;
    const int type = d->ckType();
    if (type == 14) return 240;
    if (type < 12 || type > 20) return 0;
    int n = 0;
    const tagDVT2D* p = d->ckGetPaFeatureVts(&n, nullptr, nullptr);
    // Type 12 reads points 2 and 3 below, so it needs four points where the other types need two.
    if (!p || n < 2 || (type == 12 && n < 4)) return 0;
    // The vector runs from a to b. By default that is point 1 to point 0; type 12 uses 2 to 3 and
    // type 18 uses 0 to 1. Exchanging the ends would flip the code between odd and even, and with
    // it the side swap in sidesEdit.
    tagDVT2D a = p[1], b = p[0];
    if (type == 12) {
        a = p[2];
        b = p[3];
    } else if (type == 18) {
        a = p[0];
        b = p[1];
    }
    const double dx = b.x - a.x, dy = b.y - a.y;
    // A tie counts as horizontal, as the test is strict: (2, -5) gives 2, (-3, 3) gives 1, and two
    // coinciding points give 0.
    if (std::fabs(dy) > std::fabs(dx)) return dy > 0.0 ? 3 : 2;
    return dx < 0.0 ? 1 : 0;
}

int CZlEntGrp::ckIsAllEntDim(int n, const int* list) { return dimListEdit(*this, n, list) ? 1 : 0; }

// Fills attr from the first selected dimension and, when a map is asked for, merges the others
// into that map. The return value is the size of the whole selection, other entities included, not
// the number of dimensions. Without a map the remaining dimensions are not looked at, so textDiff
// becomes 0 and the low half of dir stays 0.
int CZlEntGrp::ckGetSelDimExAttr(CZlDimExAttr* attr, _CZlDimExMap* map, int* dir, int* textDiff) {
    const int n = ckGetSelCn();
    if (n < 1 || !attr) return 0;
    std::vector<CZlDim*> dims;
    for (int i = 0; i < n; ++i)
        if (CZlDim* d = asDimEdit(ckGetEntAt(int(theSelCnAr().GetAt(i))))) dims.push_back(d);
    if (dims.empty()) return 0;
    // The first in the order of the selection array, which is not sorted here, supplies the
    // attributes the others are compared with.
    CZlDim* first = dims.front();
    first->ckGetCZlDimExAttr(thisDbBase(), attr);
    const int d1 = ckGetSelDimDirection(first);
    sidesEdit(d1, attr, nullptr);
    // The high half holds the first dimension's code: 3 becomes 0x30, while 240 is already in
    // place as 0xF0.
    const int high = d1 >= 16 ? (d1 & 0xF0) : ((d1 << 4) & 0xF0);
    int low = 0, diff = 0;
    if (map) {
        kindMapEdit(*this, first, *map);
        sidesEdit(d1, nullptr, map);
        // A single dimension repeats its code in the low half, so code 3 yields 0x33. With
        // several, the low half is the largest code among the others: first 1, then 0 and 3, gives
        // 0x13.
        if (dims.size() == 1) low = d1 & 0x0F;
        for (size_t k = 1; k < dims.size(); ++k) {
            CZlDim* d = dims[k];
            _CZlDimExMap m;
            kindMapEdit(*this, d, m);
            CZlDimExAttr a;
            d->ckGetCZlDimExAttr(thisDbBase(), &a);
            const int dk = ckGetSelDimDirection(d);
            // Attributes and map of this dimension are swapped by its own direction before the
            // merge, as the first one's were by d1. Otherwise dimensions of opposite direction
            // would be compared with their sides crossed.
            sidesEdit(dk, &a, &m);
            map->ckMergeMap(*attr, m, a);
            if (d->m_strAttr.m_str != first->m_strAttr.m_str) diff = 0x80;
            low = std::max(low, dk & 0x0F);
        }
    }
    if (dir) *dir = high | low;
    if (textDiff) *textDiff = diff;
    return n;
}

// ---- collectors ----

int CZlEntGrp::ckGetSelEntIA_ChxCZlDimScale(CKIntAr& out, const char* scale) {
    // The comma expression empties the output before returning 0, so a null scale leaves no old
    // indexes in the list.
    if (!scale) return out.ckEmpty(), 0;
    return zledit::collect(*this, out, nullptr, [&](CZlEnt* e) {
        CZlDim* d = asDimEdit(e);
        return d && d->ckIsAbleChxDimScale() && !sameScaleText(d->m_szScale, scale);
    });
}

int CZlEntGrp::ckGetSelEntIA_ChxCZlDimBreak(CKIntAr& out, double length) {
    return zledit::collect(*this, out, nullptr, [&](CZlEnt* e) {
        CZlDim* d = asDimEdit(e);
        // The negated comparison also collects a dimension when the difference is NaN, since any
        // comparison with NaN is false.
        return d && d->m_dimAttr.ckIsDimBreakableKind() && !(std::fabs(d->ckGetDimBreak() - length) < 1e-6);
    });
}

int CZlEntGrp::ckGetSelEntIA_ChxCZlDimAttr(CKIntAr& out, const CZlDimExAttr& attr, const _CZlDimExMap& map) {
    return zledit::collect(*this, out, nullptr, [&](CZlEnt* e) {
        CZlDim* d = asDimEdit(e);
        if (!d) return false;
        // Fresh copies for each dimension: the swap alters its arguments, and the next dimension
        // may have another direction and needs the caller's values again.
        CZlDimExAttr a = attr;
        _CZlDimExMap m = map;
        sidesEdit(ckGetSelDimDirection(d), &a, &m);
        return !d->ckIsSameCZlDimExAttr(&a, &m);
    });
}

// ---- actions ----

int CZlEntGrp::ckChxCZlDimBreak(int n, const int* list, double length, int update) {
    // A list that fails the check returns 0 before anything has changed. The counter object lives
    // until the method returns, so the region updates at the end still run under it.
    if (!dimListEdit(*this, n, list)) return 0;
    zledit::TransCounter refresh(thisDbBase(), true);
    for (int k = 0; k < n; ++k) {
        CZlDim* d = asDimEdit(ckGetEntAt(list[k]));
        // The state taken here belongs to the old break and is handed back after the new one is
        // set; the two calls must stay on either side of the change.
        const CZlDim::DimRegen r = d->ckPreRegenValue(this);
        // The flag compares with exactly 0.0: a length of zero turns the break off, and any other
        // value, however small, turns it on.
        d->ckSetDimBreak(length, length != 0.0 ? 1 : 0);
        d->ckPostRegenValue(this, r);
        d->coInvalidate();
        if (update) d->ckCalReg2D(nullptr, this);
    }
    // The group region is recomputed once after the loop, when the entities' own regions are up to
    // date, instead of once per dimension.
    if (update) ckReGetReg2D(nullptr, 0);
    return 1;
}

int CZlEntGrp::ckChxCZlDimScale(int n, const int* list, const char* scale, int update) {
    if (!scale || !dimListEdit(*this, n, list)) return 0;
    zledit::TransCounter refresh(thisDbBase(), true);
    for (int k = 0; k < n; ++k) {
        CZlDim* d = asDimEdit(ckGetEntAt(list[k]));
        d->ckChxDimScale(this, scale);
        if (update) d->ckCalReg2D(nullptr, this);
    }
    if (update) ckReGetReg2D(nullptr, 0);
    return 1;
}

int CZlEntGrp::_ckChxCZlDimAttr(int n, const int* list, const CZlDimExAttr& attr, const _CZlDimExMap& map,
                                int update) {
    if (!dimListEdit(*this, n, list)) return 0;
    // Only map entries 23 and 25 ask for the value state to be saved before the change. For other
    // changes ckPostRegenValue still runs, but on a default DimRegen.
    const bool regen = map.ckIsOn(23) || map.ckIsOn(25);
    for (int k = 0; k < n; ++k) {
        CZlDim* d = asDimEdit(ckGetEntAt(list[k]));
        CZlDimExAttr a = attr;
        _CZlDimExMap m = map;
        // The direction is read before the attributes change, so the swap matches the one used
        // when they were collected.
        sidesEdit(ckGetSelDimDirection(d), &a, &m);
        const CZlDim::DimRegen r = regen ? d->ckPreRegenValue(this) : CZlDim::DimRegen{};
        d->ckChxCZlDimExAttr(this, &a, &m);
        d->ckPostRegenValue(this, r);
        if (update) d->ckUpdateEnt(nullptr, this);
    }
    if (update) ckReGetReg2D(nullptr, 0);
    return 1;
}

int CZlEntGrp::ckChxCZlDimStr(int n, const int* list, const QString& text, int update, const QString* second) {
    if (!dimListEdit(*this, n, list)) return 0;
    zledit::TransCounter refresh(thisDbBase(), true);
    for (int k = 0; k < n; ++k) {
        CZlDim* d = asDimEdit(ckGetEntAt(list[k]));
        // Dimensions of kind 24 keep their texts. They are skipped without failing the call, which
        // returns 1 even if no text was changed.
        if (d->m_dimAttr.m_byKind == 24) continue;
        d->ckChxDimValueStr(text, this, 0);
        // Only coordinate dimensions have a second text.
        if (second && d->ckType() == 71) d->ckChxDimValueStr(*second, this, 1);
        if (update) d->ckCalReg2D(nullptr, this);
    }
    if (update) ckReGetReg2D(nullptr, 0);
    return 1;
}

int CZlEntGrp::_ckChxDimTermRevserse(int n, const int* list, int update) {
    if (!dimListEdit(*this, n, list)) return 0;
    for (int k = 0; k < n; ++k) {
        CZlDim* d = asDimEdit(ckGetEntAt(list[k]));
        if (!d->ckIsAbleTermReverse()) continue;
        // The flag is toggled, not set, so a second run on the same dimension restores it.
        // Dimensions that cannot be reversed are passed over and the call still returns 1.
        d->m_dimAttr.m_byFlags ^= CZlDimAttr::F_DIR;
        d->coInvalidate();
        if (update) d->ckUpdateEnt(nullptr, this);
    }
    if (update) ckReGetReg2D(nullptr, 0);
    return 1;
}

int CZlEntGrp::_ckCmdChxDimzOrg(int n, const int* list, const tagDVT2D& oldPt, const tagDVT2D& newPt,
                                CKDReg2D* region) {
    if (!dimListEdit(*this, n, list)) return 0;
    for (int k = 0; k < n; ++k) {
        auto* d = dynamic_cast<CZlDimz*>(ckGetEntAt(list[k]));
        // Only coordinate dimensions whose first point lies within 1e-6 of the old origin follow
        // it. The others in the list stay as they are, and the result is 1 even when none matched.
        if (!d || std::hypot(d->m_pts[0].x - oldPt.x, d->m_pts[0].y - oldPt.y) > 1e-6) continue;
        d->m_pts[0] = newPt;
        d->coInvalidate();
        CKDReg2D r;
        r.kPreReg();
        d->ckUpdateEnt(&r, this);
        // The caller's region is only grown, never reset, so it must be prepared beforehand. The
        // group region is not recomputed here either.
        if (region) region->kExpand(r);
    }
    return 1;
}

// ---- undoable forms ----

int CZlEntGrp::_ckCmdChxCZlDimBreak(int n, const int* list, double length, int update, int child) {
    // Checking before recordStep keeps a refused list from producing a step. The data holds
    // pointers to this call's arguments, and the action captures them by reference, so both are
    // valid only until the call returns.
    if (!dimListEdit(*this, n, list)) return 0;
    CKCmdDimParam data{n, list};
    data.length = &length;
    return zledit::recordStep(*this, CKCmdDimBreakX::kType, child, &data,
                              [&] { return ckChxCZlDimBreak(n, list, length, update); });
}

int CZlEntGrp::_ckCmdChxCZlDimScale(int n, const int* list, const char* scale, int update, int child) {
    if (!scale || !dimListEdit(*this, n, list)) return 0;
    CKCmdDimParam data{n, list};
    data.scale = scale;
    return zledit::recordStep(*this, CKCmdDimScaleX::kType, child, &data,
                              [&] { return ckChxCZlDimScale(n, list, scale, update); });
}

int CZlEntGrp::_ckCmdChxCZlDimAttr(int n, const int* list, const CZlDimExAttr& attr, const _CZlDimExMap& map,
                                   int update, int child) {
    if (!dimListEdit(*this, n, list)) return 0;
    CKCmdDimParam data{n, list};
    data.attr = &attr;
    data.map = &map;
    return zledit::recordStep(*this, CKCmdDimAttrX::kType, child, &data,
                              [&] { return _ckChxCZlDimAttr(n, list, attr, map, update); });
}

int CZlEntGrp::ckCmdChxCZlDimStr(const CKIntAr* list, const QString& text, int update, int child,
                                 const QString* second) {
    // A null list means the selected dimensions. Either way the indexes are copied, so the array
    // handed on stays alive through the step.
    const CKIntAr l = list ? *list : sortedSelDims(*this);
    if (l.ckGetCn() < 1 || !l.ckGetData()) return 0;
    return ckCmdChxCZlDimStr(l.ckGetCn(), l.ckGetData(), text, update, child, second);
}

int CZlEntGrp::ckCmdChxCZlDimStr(int n, const int* list, const QString& text, int update, int child,
                                 const QString* second) {
    if (!dimListEdit(*this, n, list)) return 0;
    // The data names only the dimensions; the new texts reach the action through the lambda and
    // are not part of it.
    CKCmdDimParam data{n, list};
    return zledit::recordStep(*this, CKCmdDimStrX::kType, child, &data,
                              [&] { return ckChxCZlDimStr(n, list, text, update, second); });
}

int CZlEntGrp::_ckCmdChxDimTermReverse(int n, const int* list, int update, int child) {
    if (!dimListEdit(*this, n, list)) return 0;
    CKCmdDimParam data{n, list};
    return zledit::recordStep(*this, CKCmdDimTermReverse::kType, child, &data,
                              [&] { return _ckChxDimTermRevserse(n, list, update); });
}

int CZlEntGrp::ckCmdChxDimzOrg(const CKIntAr& list, const tagDVT2D& oldPt, const tagDVT2D& newPt,
                               CKDReg2D* region, int child) {
    const int n = list.ckGetCn();
    if (!dimListEdit(*this, n, list.ckGetData())) return 0;
    CKCmdDimParam data{n, list.ckGetData()};
    data.p1 = &oldPt;
    data.p2 = &newPt;
    return zledit::recordStep(*this, CKCmdDimzOrgChx::kType, child, &data,
                              [&] { return _ckCmdChxDimzOrg(n, list.ckGetData(), oldPt, newPt, region); });
}

int CZlEntGrp::_ckCmdMoveDimLine(int n, const int* list, const tagDVT2D& p1, const tagDVT2D& p2, int update,
                                 int child, int mode) {
    if (!dimListEdit(*this, n, list)) return 0;
    CKCmdDimParam data{n, list};
    data.p1 = &p1;
    data.p2 = &p2;
    data.mode = &mode;
    return zledit::recordStep(*this, CKCmdDimMoveLine::kType, child, &data, [&] {
        // Only the first listed dimension is moved, although the whole list is checked. p1 goes
        // into the step data alone, while the move gets a local copy of p2 because it takes a
        // pointer.
        CZlDim* d = asDimEdit(ckGetEntAt(list[0]));
        tagDVT2D pt = p2;
        const int ok = d->ckMoveDimLine(this, &pt, mode);
        if (ok && update) {
            d->ckUpdateEnt(nullptr, this);
            ckReGetReg2D(nullptr, 0);
        }
        return ok;
    });
}

namespace {

// The end of the steps over the sorted selection: its regions recomputed into region, the
// group region and the counters.
void finishSelStepEdit(CZlEntGrp& g, const CKIntAr& sel, CKDReg2D* region) {
    // Entities come first, then the group region that encloses them, then the counters.
    g.ckUpdateEnts(sel.ckGetCn(), sel.ckGetData(), region);
    g.ckReGetReg2D(nullptr, 0);
    g.ckReBuildGrpCnAr(1);
}

} // namespace

int CZlEntGrp::ckCmdChxDimTermReverse(CKDReg2D* region) {
    const CKIntAr sel = sortedSelDims(*this);
    if (sel.ckGetCn() < 1) return 0;
    if (!ckCmdParent(74)) return 0;
    // Update is 0 because finishSelStepEdit refreshes the whole selection afterwards; child is 1
    // so that the change joins the parent step just opened.
    _ckCmdChxDimTermReverse(sel.ckGetCn(), sel.ckGetData(), 0, 1);
    finishSelStepEdit(*this, sel, region);
    return 1;
}

int CZlEntGrp::ckCmdMoveDimLine(CKDReg2D* region, const tagDVT2D& p1, const tagDVT2D& p2, int, int mode) {
    const CKIntAr sel = sortedSelDims(*this);
    // The line of one dimension only: nothing is recorded for more.
    if (sel.ckGetCn() != 1) return 0;
    if (!ckCmdParent(74)) return 0;
    const int ok = _ckCmdMoveDimLine(1, sel.ckGetData(), p1, p2, 0, 1, mode);
    // Runs even when the move failed, so the caller's region is filled in both cases; the result
    // still tells whether the line moved.
    finishSelStepEdit(*this, sel, region);
    return ok ? 1 : 0;
}

int CZlEntGrp::ckCmdChxCZlDimValue(const QString* text, int withBreak, double length, int, const QString* second) {
    CKIntAr breaks;
    // A break that would alter no dimension is dropped here. If there is no text either, the call
    // ends before a parent step is opened, so no empty step remains.
    if (withBreak && ckGetSelEntIA_ChxCZlDimBreak(breaks, length) < 1) withBreak = 0;
    const CKIntAr sel = sortedSelDims(*this);
    if (!text && !withBreak) return 0;
    if (text && sel.ckGetCn() < 1 && !withBreak) return 0;
    if (!ckCmdParent(74)) return 0;
    // When a text change follows, it does the refresh, so the break step skips its own; a break
    // alone has to update by itself.
    if (withBreak) _ckCmdChxCZlDimBreak(breaks.ckGetCn(), breaks.ckGetData(), length, text ? 0 : 1, 1);
    if (text && sel.ckGetCn() > 0) ckCmdChxCZlDimStr(&sel, *text, 1, 1, second);
    return 1;
}

int CZlEntGrp::ckCmdChxCZlDimAttr(const _CZlFont& font, const _CZlFontMap& fontMap, const CZlDimExAttr& attr,
                                  const _CZlDimExMap& map, CKDReg2D* region, int) {
    CKIntAr breaks, scales, fonts, attrs;
    // All four lists are collected before the first change, against the unchanged dimensions.
    // Break and scale count only if map entries 9 and 11 are on. If the lists are all empty, the
    // call returns before opening a step.
    if (map.ckIsOn(9)) ckGetSelEntIA_ChxCZlDimBreak(breaks, attr.m_dBreakValue);
    if (map.ckIsOn(11)) ckGetSelEntIA_ChxCZlDimScale(scales, attr.m_szScale);
    ckGetSelEntIA_ChxCZlFont(nullptr, fonts, font, fontMap, 0);
    ckGetSelEntIA_ChxCZlDimAttr(attrs, attr, map);
    if (breaks.ckGetCn() + scales.ckGetCn() + fonts.ckGetCn() + attrs.ckGetCn() < 1) return 0;
    if (!ckCmdParent(74)) return 0;
    if (breaks.ckGetCn() > 0)
        _ckCmdChxCZlDimBreak(breaks.ckGetCn(), breaks.ckGetData(), attr.m_dBreakValue, 0, 1);
    if (scales.ckGetCn() > 0) _ckCmdChxCZlDimScale(scales.ckGetCn(), scales.ckGetData(), attr.m_szScale, 0, 1);
    if (fonts.ckGetCn() > 0) ckCmdChxCZlFont(&fonts, font, fontMap, 0, 1, 0);
    if (attrs.ckGetCn() > 0) _ckCmdChxCZlDimAttr(attrs.ckGetCn(), attrs.ckGetData(), attr, map, 0, 1);
    const CKIntAr all = joinedEdit({&breaks, &scales, &fonts, &attrs});
    // Changed attributes need the full entity update; break, scale and font changes alone only
    // need new regions. The steps above ran with update 0, so this is where the caller's region
    // gets its content.
    if (attrs.ckGetCn() > 0)
        ckUpdateEnts(all.ckGetCn(), all.ckGetData(), region);
    else
        ckCalReg2D(all.ckGetCn(), all.ckGetData(), region);
    ckReGetReg2D(nullptr, 0);
    ckReBuildGrpCnAr(1);
    return 1;
}

// ---- unit base ----

int CZlEntGrp::ckReCalcDimNewUnitBase(double unitBase, int first) {
    // A group without dimensions of its own must still be walked if it has blocks, since their
    // members may hold dimensions.
    if (ckGetDimCn() < 1 && theEntCn().kGetBlockCn() < 1) return 0;
    const int n = ckGetEntCn();
    for (int i = std::max(first, 0); i < n; ++i) {
        CZlEnt* e = ckGetEntAt(i);
        if (!e) continue;
        if (e->ckType() == 99) {
            // A block's members are recalculated from index 0, because first applies only to this
            // group's own entities.
            if (CZlEntGrp* member = zlgrp::memberGrp(e)) member->ckReCalcDimNewUnitBase(unitBase, 0);
        } else if (CZlDim* d = asDimEdit(e)) {
            // Only dimensions that report a change are invalidated. Regions are not recomputed
            // here.
            if (d->ckReCalcNewUnitBase(this, unitBase)) d->coInvalidate();
        }
    }
    return 1;
}
