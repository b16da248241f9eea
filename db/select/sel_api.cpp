// The selection interface of an entity group for scripts and operations: selecting by
// position, range, attribute and type, the wrappers of the group selections with the
// selection filter, the search filter built item by item, and the search of entities by an
// attribute template without selecting.

#include "db/select/sel_support.h"

#include "db/core/ent_attr_map.h"
#include "db/core/pic_info.h"
#include "db/core/view_base.h"
#include "db/geom/mvar.h"
#include "db/select/filter.h"
#include "db/select/pick_state.h"
#include "db/select/pickers.h"
#include "db/special/ref_ent.h"
#include "db/special/symb.h"

#include <utility>

using namespace zlsel;

namespace {

// An entity on a locked or background layer is left alone by every operation here.
bool apiLayerLocked(CZlEntGrp* grp, const CZlEnt* e) {
    CZlBase* base = grp->thisDbBase();
    // Without a base there is no layer table to ask, so the entity counts as unlocked; a layer
    // that is not found counts the same way.
    if (!base) return false;
    const CZlLayer* l = base->ckGetCZlPicInfo()->ckGetLayer(e->m_wLayer);
    return l && l->isLocked();
}

// The construction-line switch as a pick mode: 0 any, 1 none, 2 only.
int apiClineMode(BYTE sw) { return sw == 0 ? 0 : (sw == 1 ? 1 : 2); }

// The kind group codes of the search and the further type codes each matches (0 ends a row).
struct ApiKindGroup {
    int code;
    // Shorter rows are filled up with zeros, which the lookup skips, so 0 cannot be listed as a
    // type and a row holds at most seven.
    int types[7];
};

// A row leaves out its own code, because s_ckIsFindType compares type and code before it looks
// here. Code 36, for example, accepts types 1, 3 and 4 from the row and type 36 by equality.
constexpr ApiKindGroup kApiKindGroups[] = {
    {9, {58}},          {11, {54}},          {25, {49}},       {34, {3, 4}},
    {35, {5, 6}},       {36, {1, 3, 4}},     {37, {1, 3}},     {38, {3, 5}},
    {39, {1, 4, 5}},    {40, {1, 4}},        {42, {21, 22, 23, 24, 56, 57}},
    {43, {10, 54}},     {47, {44, 45, 70}},  {50, {3, 4, 7}},  {51, {1, 3, 4, 7}},
    {52, {1, 3, 7}},    {63, {60, 61}},      {64, {60, 61, 62}},
};

} // namespace

// Tries equality first, then the range behind code 41, then the table. Type 15 matches 41 by the
// range, type 22 matches 42 by its row, and a code in neither place matches only itself.
int CZlEntGrp::s_ckIsFindType(int type, int code) {
    if (type == code) return 1;
    if (code == 41) return type >= 12 && type <= 20 ? 1 : 0;
    for (const ApiKindGroup& g : kApiKindGroups)
        if (g.code == code) {
            for (int t : g.types)
                if (t != 0 && t == type) return 1;
            // Each code has a single row, so a miss in it is final.
            return 0;
        }
    return 0;
}

// ---------------------------------------------------------------- by position

int CZlEntGrp::ckSelOnEnt(int pos) {
    CZlEnt* e = ckGetEntAt(pos);
    // An entity already selected answers 0 and does not reach _ckIncSelCnAr a second time;
    // ckSelOnBetween counts on this result to tell newly selected entities.
    if (!e || isSel(e) || apiLayerLocked(this, e)) return 0;
    e->_ckSelOn();
    _ckIncSelCnAr(e, pos);
    return 1;
}

int CZlEntGrp::ckSelOffEnt(int pos) {
    CZlEnt* e = ckGetEntAt(pos);
    if (!e || !isSel(e)) return 0;
    e->_ckSelOff();
    // Deselecting has no step for a single entity like the one used when selecting, so the
    // selection array is rebuilt. The layer is not tested here: an entity on a locked layer can
    // still be deselected.
    ckReBuildGrpCnAr(1);
    return 1;
}

void CZlEntGrp::ckSelOnAll() {
    // The array must be empty first, since the loop enters every unlocked entity, including those
    // that were selected before the call.
    m_selCnAr.ckEmptySel();
    const int n = ckGetEntCn();
    for (int i = 0; i < n; ++i) {
        CZlEnt* e = std::as_const(m_entAr)[size_t(i)];
        if (apiLayerLocked(this, e)) continue;
        e->_ckSelOn();
        _ckIncSelCnAr(e, i);
    }
}

// Clears the flag on every entity whatever its layer, and so also reaches entities on layers
// locked after they were selected.
void CZlEntGrp::ckSelOffAll() {
    m_selCnAr.ckEmptySel();
    for (CZlEnt* e : m_entAr)
        e->_ckSelOff();
    ckReBuildGrpCnAr(1);
}

int CZlEntGrp::ckSelOnArray(int n, const int* list, int deselectFirst) {
    // Runs before the arguments are checked, so an empty or null list with deselectFirst set still
    // clears the selection, although the call answers 0.
    if (deselectFirst) ckSelOffAll();
    if (n <= 0 || !list) return 0;
    bool all = true, any = false;
    for (int k = 0; k < n; ++k) {
        CZlEnt* e = ckGetEntAt(list[k]);
        // A position without an entity makes the final answer 0 but does not stop the walk: the
        // other entries of the list are still selected. An entity on a locked layer is passed over
        // without this effect.
        if (!e) {
            all = false;
            continue;
        }
        if (apiLayerLocked(this, e)) continue;
        e->_ckSelOn();
        if (isSel(e)) any = true;
    }
    // One rebuild after the loop replaces the entry per entity, so a position listed twice merely
    // sets the same flag again.
    ckReBuildGrpCnAr(1);
    return all && any ? 1 : 0;
}

int CZlEntGrp::ckSelOnBetween(int first, int last, int deselectFirst) {
    if (deselectFirst) ckSelOffAll();
    // Both ends are included, and a range reaching outside the group is refused whole, not
    // clipped: with 10 entities 0 to 9 is accepted, while 5 to 10 selects nothing.
    if (first < 0 || last >= ckGetEntCn() || last < first) return 0;
    int done = 0;
    for (int i = first; i <= last; ++i)
        done += ckSelOnEnt(i);
    // Counts only entities that changed, so a range that was already fully selected answers 0
    // unless deselectFirst cleared it.
    return done > 0 ? 1 : 0;
}

int CZlEntGrp::ckSelOffBetween(int first, int last) {
    if (first < 0 || last >= ckGetEntCn() || last < first) return 0;
    for (int i = first; i <= last; ++i)
        std::as_const(m_entAr)[size_t(i)]->_ckSelOff();
    ckReBuildGrpCnAr(1);
    // A valid range answers 1 even if nothing in it was selected, unlike ckSelOnBetween.
    return 1;
}

int CZlEntGrp::ckSelOnSymbMember(int pos) {
    CZlEnt* e = ckGetEntAt(pos);
    if (!e || !isSymb(e)) return 0;
    // The walk starts at pos + 1, behind the symbol entity itself, and is bounded by the entity
    // count.
    _ckSelSymbMember(pos + 1, ckGetEntCn(), m_entAr.data(), 1, nullptr, 0);
    ckReBuildGrpCnAr(1);
    return 1;
}

// ---------------------------------------------------------------- construction-line switch

BYTE CZlEntGrp::ckSetSelConstSw(BYTE sw) {
    _CZlFilterECPLLG* f = theFilterSel();
    if (!f) return 0;
    const BYTE old = f->m_byCLine;
    f->m_byCLine = sw;
    // The previous switch is returned so that a caller can put it back; 0 also stands for a
    // missing filter and reads as "any".
    return old;
}

BYTE CZlEntGrp::ckGetSelConstSw() {
    _CZlFilterECPLLG* f = theFilterSel();
    return f ? f->m_byCLine : 0;
}

// ---------------------------------------------------------------- by attribute

namespace {

// Empties the selection, then selects every entity off locked layers that passes the
// construction-line switch (unless ignored) and the test; the number selected.
template <class Test>
int apiSelWhere(CZlEntGrp* grp, bool useClineSw, Test test) {
    // The old selection is dropped even when nothing passes the test afterwards, so these
    // selections replace and never add.
    grp->ckSelOffAll();
    const int mode = useClineSw ? apiClineMode(grp->ckGetSelConstSw()) : 0;
    int cn = 0;
    const int n = grp->ckGetEntCn();
    for (int i = 0; i < n; ++i) {
        CZlEnt* e = grp->ckGetEntAt(i);
        if (apiLayerLocked(grp, e) || !clineModeOk(e, mode) || !test(e)) continue;
        e->_ckSelOn();
        // Each hit is entered as it is found, so no rebuild is needed after the loop.
        grp->_ckIncSelCnAr(e, i);
        ++cn;
    }
    return cn;
}

// Asks whether the entity's kind has an attribute at all. Callers test this before comparing the
// field, so that a value sitting in a field its kind does not use cannot produce a match.
bool apiHasClass(CZlEnt* e, int cls) { return (_CZlFilterECPLLG::_ckIsEntChkType(e->ckType()) & cls) != 0; }

} // namespace

int CZlEntGrp::coSelColor(const MCOLOR& colour, int byRgb) {
    if (ckGetEntCn() == 0) return 0;
    apiSelWhere(this, true, [&](CZlEnt* e) {
        if (!apiHasClass(e, _CZlFilterECPLLG::CHK_COLOR)) return false;
        // Only the first colour is compared, either by its Rgb(1) value or by its Index(0) value;
        // a second colour plays no part.
        return byRgb ? e->m_mcColor1.Rgb(1) == colour.Rgb(1) : e->m_mcColor1.Index(0) == colour.Index(0);
    });
    return ckGetSelCn() > 0 ? 1 : 0;
}

int CZlEntGrp::ckSelColor(short colour) {
    // A colour out of range returns before the selection is touched; ckSelLType and ckSelPen do
    // the same, whereas ckSelGroup and ckSelLayer clear the selection before checking their
    // argument.
    if (ckGetEntCn() == 0 || colour < 1 || colour > MCOLOR::kMaxIndex) return 0;
    return coSelColor(MCOLOR(colour), 0);
}

int CZlEntGrp::ckSelEntId(long long id) {
    if (ckGetEntCn() == 0) return 0;
    ckSelOffAll();
    if (id < 0) return 0;
    // The construction-line switch is ignored, since an id names one particular entity; a locked
    // layer still excludes it.
    return apiSelWhere(this, false, [&](CZlEnt* e) { return (long long)e->m_dwID == id; }) > 0 ? 1 : 0;
}

int CZlEntGrp::ckSelGroup(short group) {
    if (ckGetEntCn() == 0) return 0;
    ckSelOffAll();
    if (group < 1 || group > CZlPicInfo::kGroupCn) return 0;
    // Group n is bit n - 1, so group 1 tests 0x0001 and group 3 tests 0x0004. An entity can carry
    // several bits, hence the mask test instead of an equality.
    const WORD bit = WORD(1u << (group - 1));
    return apiSelWhere(this, true, [&](CZlEnt* e) { return (e->m_wGroup & bit) != 0; }) > 0 ? 1 : 0;
}

int CZlEntGrp::ckSelLayer(short layer) {
    if (ckGetEntCn() == 0) return 0;
    ckSelOffAll();
    if (layer < 1 || layer > CZlPicInfo::kLayerCn) return 0;
    if (CZlBase* base = thisDbBase()) {
        const CZlLayer* l = base->ckGetCZlPicInfo()->ckGetLayer(layer);
        // The selection has been cleared by now, so asking for a locked layer leaves nothing
        // selected.
        if (l && l->isLocked()) return 0;
    }
    return apiSelWhere(this, true, [&](CZlEnt* e) { return e->m_wLayer == layer; }) > 0 ? 1 : 0;
}

int CZlEntGrp::ckSelLType(BYTE ltype) {
    if (ckGetEntCn() == 0 || ltype < 1 || ltype > _CZlFilterECPLLG::kLTypeCn) return 0;
    apiSelWhere(this, true, [&](CZlEnt* e) {
        return apiHasClass(e, _CZlFilterECPLLG::CHK_LTYPE) && e->m_byLType == ltype;
    });
    return ckGetSelCn() > 0 ? 1 : 0;
}

int CZlEntGrp::ckSelPen(BYTE pen) {
    if (ckGetEntCn() == 0 || pen < 1 || pen > _CZlFilterECPLLG::kPenCn) return 0;
    apiSelWhere(this, true,
                [&](CZlEnt* e) { return apiHasClass(e, _CZlFilterECPLLG::CHK_PEN) && e->m_byPen1 == pen; });
    return ckGetSelCn() > 0 ? 1 : 0;
}

int CZlEntGrp::ckSelEntType(int code) {
    if (ckGetEntCn() == 0) return 0;
    // The code may be a kind group: 34 selects types 3 and 4 as well as type 34 itself.
    apiSelWhere(this, true, [&](CZlEnt* e) { return s_ckIsFindType(e->ckType(), code) != 0; });
    return ckGetSelCn() > 0 ? 1 : 0;
}

// ---------------------------------------------------------------- through the filters

int CZlEntGrp::ckSelectAll(short symbMode) {
    // The summary words of the filter are brought up to date before the selection reads them; the
    // other filtered selections below start the same way.
    ckSetFilterSel();
    return ckSelectAll(1, apiClineMode(ckGetSelConstSw()), 0, 1, symbMode, 1);
}

int CZlEntGrp::ckDeselectAll(short symbMode) {
    ckSetFilterSel();
    return ckSelectAll(0, apiClineMode(ckGetSelConstSw()), 0, 1, symbMode, 1);
}

namespace {

// Accepts any two opposite corners: (5, 1) and (2, 8) give the rectangle from (2, 1) to (5, 8).
CKDReg2D apiRect(const tagDVT2D& a, const tagDVT2D& b) {
    return CKDReg2D(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

} // namespace

int CZlEntGrp::ckSelectRect(const tagDVT2D& a, const tagDVT2D& b, short symbMode) {
    ckSetFilterSel();
    CKDReg2D r = apiRect(a, b);
    // The leading argument runs the opposite way to ckSelectAll: here 0 selects and 1 deselects.
    return ckSelectRect(0, &r, 0, 0, apiClineMode(ckGetSelConstSw()), symbMode, 0, nullptr);
}

int CZlEntGrp::ckDeselectRect(const tagDVT2D& a, const tagDVT2D& b, short symbMode) {
    ckSetFilterSel();
    CKDReg2D r = apiRect(a, b);
    return ckSelectRect(1, &r, 0, 0, apiClineMode(ckGetSelConstSw()), symbMode, 0, nullptr);
}

int CZlEntGrp::ckSelectPoint(const tagDVT2D& p, double tolr, short symbMode) {
    ckSetFilterSel();
    CKDC* dc = nullptr;
    if (CZilViewBase* view = CZilViewBase::_ckGetActiveViewBase()) dc = &view->theKDC();
    // Written as a negation so that a NaN takes the default too, along with zero and negative
    // values.
    if (!(tolr > 0.0)) {
        const double sx = dc ? std::fabs(dc->m_dScaleX) : 0.0;
        // The default is 8 divided by the view's horizontal scale, so a scale of 4 gives 2.0. With
        // no active view or a zero scale it is 1.0, which also avoids the division by zero.
        tolr = sx > 0.0 ? 8.0 / sx : 1.0;
    }
    // ckSelectObj takes no tolerance argument, so it has to be set here, before the call.
    _kPreSelect(thisDbBase(), tolr, dc);
    CKDReg2D region;
    region.kPreReg();
    CZlEnt* ent = nullptr;
    int index = -1;
    return ckSelectObj(0, &p, &region, &ent, &index, 0, 0, apiClineMode(ckGetSelConstSw()), symbMode, 0, nullptr,
                       nullptr);
}

int CZlEntGrp::ckGetSelRect(tagDVT2D* mn, tagDVT2D* mx) {
    CKDReg2D r;
    r.kPreReg();
    // Without a selection region both outputs keep their old contents; either pointer may be null.
    if (!ckGetSelReg2D(&r)) return 0;
    if (mn) *mn = r.vmin;
    if (mx) *mx = r.vmax;
    return 1;
}

// ---------------------------------------------------------------- search filter

int CZlEntGrp::ckSetSFilterColor(WORD colour) {
    _CZlFilterECPLLG* f = theFilterSel();
    // The leading :: picks the free function; without it the name would resolve to this member,
    // which takes no filter.
    return f ? ::ckSetSFilterColor(*f, colour) : 0;
}

int CZlEntGrp::ckSetSFilterEntType(int code) {
    _CZlFilterECPLLG* f = theFilterSel();
    return f ? ::ckSetSFilterEntType(*f, code) : 0;
}

int CZlEntGrp::ckSetSFilterGroup(short group) {
    _CZlFilterECPLLG* f = theFilterSel();
    // The sign is tested before the cast, because -1 as a WORD would become 65535 and set every
    // group bit.
    return f && group >= 0 ? ::ckSetSFilterGroup(*f, WORD(group)) : 0;
}

int CZlEntGrp::ckSetSFilterLayer(short layer) {
    _CZlFilterECPLLG* f = theFilterSel();
    return f ? ::ckSetSFilterLayer(*f, layer) : 0;
}

int CZlEntGrp::ckSetSFilterLType(BYTE ltype) {
    _CZlFilterECPLLG* f = theFilterSel();
    return f ? ::ckSetSFilterLType(*f, ltype) : 0;
}

int CZlEntGrp::ckSetSFilterPen(BYTE pen) {
    _CZlFilterECPLLG* f = theFilterSel();
    return f ? ::ckSetSFilterPen(*f, pen) : 0;
}

int CZlEntGrp::ckSetSFilterProp(const char16_t* name, const char16_t* value) {
    // Through the drawing's validated list: an item added to a list not yet taken for this
    // drawing would be dropped when the selections take it.
    _CZlFilterProp* p = ckGetFilterPropSel();
    return p ? p->ckAddSFilterProp(name, value) : 0;
}

void CZlEntGrp::ckClearSFilter() {
    if (_CZlFilterECPLLG* f = theFilterSel()) f->ckInit(0);
    if (_CZlFilterProp* p = theFilterSelProp()) p->ckEmpty();
    // The summary words are caches of the records.
    ckSetFilterSel();
}

// ---------------------------------------------------------------- search by template

int CZlEntGrp::_ckIsFindAble(CZlEnt* e, const _CZlEntAttr& t, const _CZlEntAttrMAP& m, int type, int clineMode) {
    // All conditions must hold together. Type 0 accepts any kind, and an attribute counts only
    // when its map byte has the checked bit; a checked attribute that the entity's kind lacks
    // rejects the entity.
    if (!e) return 0;
    if (type != 0 && !s_ckIsFindType(e->ckType(), type)) return 0;
    if (clineMode == 1 ? isCLine(e) : (clineMode != 0 && !isCLine(e))) return 0;
    auto checked = [&](int b) { return (m.m_by[b] & ZLMAP_CHECKED) != 0; };
    using F = _CZlFilterECPLLG;
    if (checked(_CZlEntAttrMAP::COLOR1) && !(apiHasClass(e, F::CHK_COLOR) && e->m_mcColor1 == t.m_mcColor1))
        return 0;
    // CHK_SECOND covers the second colour and the second pen alike.
    if (checked(_CZlEntAttrMAP::COLOR2) && !(apiHasClass(e, F::CHK_SECOND) && e->m_mcColor2 == t.m_mcColor2))
        return 0;
    if (checked(_CZlEntAttrMAP::LTYPE) && !(apiHasClass(e, F::CHK_LTYPE) && e->m_byLType == t.m_byLType)) return 0;
    if (checked(_CZlEntAttrMAP::PEN1) && !(apiHasClass(e, F::CHK_PEN) && e->m_byPen1 == t.m_byPen1)) return 0;
    if (checked(_CZlEntAttrMAP::PEN2) && !(apiHasClass(e, F::CHK_SECOND) && e->m_byPen2 == t.m_byPen2)) return 0;
    if (checked(_CZlEntAttrMAP::LAYER) && e->m_wLayer != t.m_wLayer) return 0;
    // The group has no map byte here: a non-zero mask is itself the condition, and one shared bit
    // is enough. A template of 0x0005 accepts an entity with 0x0004.
    if (t.m_wGroup != 0 && (e->m_wGroup & t.m_wGroup) == 0) return 0;
    return 1;
}

namespace {

// The construction-line mode of a search from its map and template.
int apiFindClineMode(const _CZlEntAttr& t, const _CZlEntAttrMAP& m) {
    if (!(m.m_by[_CZlEntAttrMAP::CLINE] & ZLMAP_CHECKED)) return 0;
    // When checked, the template's flag chooses between construction lines only (2) and none (1).
    return (t.m_wFlag & _CZlEntAttr::CLINE) ? 2 : 1;
}

// What an area search measures of an entity: a symbol its insertion point, a file reference
// the corners of its frame, anything else its extent.
bool apiAreaMeasure(CZlEntGrp* grp, CZlEnt* e, CKDReg2D& r) {
    const int type = e->ckType();
    if (type == kTypeSymb) {
        const tagDVT2D& p = static_cast<CZlSymb*>(e)->m_vtIns;
        // A rectangle of zero size, so a symbol lies in an area exactly when its insertion point
        // does, however far its members reach.
        r = CKDReg2D(p.x, p.y, p.x, p.y);
        return true;
    }
    if (CZlRefEnt* ref = CZlRefEnt::s_ckCast(e)) {
        // The region is reset first, since kExpand only grows what is already there.
        r.kPreReg();
        for (const tagDVT2D& c : ref->m_vtFrame) r.kExpand(c);
        return true;
    }
    return entReg(e, grp, r);
}

} // namespace

int CZlEntGrp::ckFindEntAll(CKUIntArray& out, const _CZlEntAttr& t, const _CZlEntAttrMAP& m, int type) {
    out.RemoveAll();
    const int mode = apiFindClineMode(t, m);
    const int n = ckGetEntCn();
    for (int i = 0; i < n; ++i) {
        CZlEnt* e = std::as_const(m_entAr)[size_t(i)];
        // The results are positions in ascending order, not entity ids, and the selection stays
        // untouched.
        if (!apiLayerLocked(this, e) && _ckIsFindAble(e, t, m, type, mode)) out.Add(UINT(i));
    }
    return out.GetSize();
}

int CZlEntGrp::ckFindEntArea(CKUIntArray& out, const _CZlEntAttr& t, const _CZlEntAttrMAP& m, int type,
                             const tagDVT2D& a, const tagDVT2D& b) {
    out.RemoveAll();
    const CKDReg2D area = apiRect(a, b);
    const int mode = apiFindClineMode(t, m);
    const int n = ckGetEntCn();
    // Whatever is measured lies within the entity's extent: the index narrows the walk.
    std::vector<int> buf;
    const std::vector<int>* cands = candidates(*this, area, 0.0, buf);
    // A null candidate list means the index cannot narrow the search, and all entities are walked,
    // with k itself as the position.
    const int cn = cands ? int(cands->size()) : n;
    for (int k = 0; k < cn; ++k) {
        const int i = cands ? (*cands)[size_t(k)] : k;
        // Drops a candidate position at or beyond the current entity count before it is used to
        // index the array.
        if (i >= n) continue;
        CZlEnt* e = std::as_const(m_entAr)[size_t(i)];
        if (apiLayerLocked(this, e) || !_ckIsFindAble(e, t, m, type, mode)) continue;
        CKDReg2D r;
        if (!apiAreaMeasure(this, e, r)) continue;
        // The measured region must lie wholly inside, with the borders included; an entity that
        // merely crosses the area is not found.
        if (r.vmin.x >= area.vmin.x && r.vmin.y >= area.vmin.y && r.vmax.x <= area.vmax.x && r.vmax.y <= area.vmax.y)
            out.Add(UINT(i));
    }
    return out.GetSize();
}

int CZlEntGrp::ckFindEntPoint(int* outPos, const _CZlEntAttr& t, const _CZlEntAttrMAP& m, int type,
                              const tagDVT2D& p) {
    const int mode = apiFindClineMode(t, m);
    double best = _CKMVar::sm_dMAX;
    CZlEnt* chosen = nullptr;
    int chosenAt = -1;
    const int n = ckGetEntCn();
    std::vector<int> buf;
    // The tolerance is the pick state's current one, as the caller passes none; a pick made
    // earlier may have set it.
    const std::vector<int>* cands = pickCandidates(*this, &p, _kGetSelectTolr(), buf);
    const int cn = cands ? int(cands->size()) : n;
    for (int k = 0; k < cn; ++k) {
        const int i = cands ? (*cands)[size_t(k)] : k;
        if (i >= n) continue;
        CZlEnt* e = std::as_const(m_entAr)[size_t(i)];
        if (apiLayerLocked(this, e) || !_ckIsFindAble(e, t, m, type, mode)) continue;
        int part = 0;
        double d = 0.0;
        // Each entity gets a fresh copy of the point, as ckSelect takes a pointer it could write
        // through.
        tagDVT2D q = p;
        if (!e->ckSelect(&q, &part, &d)) continue;
        // Only a distance smaller by more than 1e-10 wins outright; anything closer than that is
        // treated as a tie below.
        if (d < best - 1e-10) {
            best = d;
        } else if (std::fabs(d - best) <= 1e-10 && chosen) {
            // On a tie a symbol beats an entity that is not one, and an ordinary entity beats a
            // construction line; otherwise the one found earlier stays. The best distance is left
            // as it was, so a run of ties cannot shift it.
            const bool better = (!isSymb(chosen) && isSymb(e)) || (isCLine(chosen) && !isCLine(e));
            if (!better) continue;
        } else {
            continue;
        }
        chosen = e;
        chosenAt = i;
    }
    if (!chosen) return 0;
    // The output is written only on a hit; after an answer of 0 it still holds the caller's value.
    if (outPos) *outPos = chosenAt;
    return 1;
}

int CZlEntGrp::cxGetNearestPointExist(const tagDVT2D* p, tagDVT2D* out, int* outIndex, double* dist) {
    // Passes on all entities of the group; unlike the searches above, no layer, type or template
    // test is made here.
    return _ckGetNearestPointExist(ckGetEntData(), ckGetEntCn(), nullptr, p, out, outIndex, dist, nullptr);
}
