// The facade's selection, search filters, finding and measurement. Every member acts on the
// current group of the attached database through the group's own selection and search
// services; client indexes and colours are checked before anything is touched.

#include "automation/base_x_parts.h"
#include "automation/base_x_util.h"
#include "automation/ent_attr_x.h"
#include "automation/int_ar_x.h"
#include "automation/prop_ar_x.h"
#include "automation/sub_ent_grp_x.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/geom/ptrk_grp.h"
#include "db/geom/reg2d.h"
#include "db/select/pick_state.h"

#include <string>
#include <vector>

using namespace bx;
using plat::PArgs;
using plat::PDispatch;
using plat::PDispRef;
using plat::PHResult;
using plat::PKind;
using plat::PVariant;
using plat::pMethod;

// A named namespace: the facade's files are compiled together, and their helpers stay apart.
namespace bxsel {
namespace {

// The pick tolerance of a point search: wide enough that the nearest entity is found however
// far it is.
constexpr double kFarTolerance = 1e15;

// The pointer is fetched anew on every call and may be null, so the members below test it before
// use.
CZlBase* bxDb(PDispatch& d) { return self(d).GetZlBase(); }
CZlEntGrp* bxGrp(PDispatch& d) { return self(d).thisEntGrp(); }

// Whether i is a position of the group.
bool bxInGroup(const CZlEntGrp& g, long i) { return i >= 0 && i < g.ckGetEntCn(); }

// The object of an argument when it is of class T; null otherwise.
template <class T>
T* bxObj(const PVariant& v) {
    // An argument that holds no object gives a null pointer, and dynamic_cast passes null through.
    // Callers therefore need one null test for both a missing object and an object of another
    // class.
    return dynamic_cast<T*>(v.obj.get());
}

// A short argument as a byte value of the group (line type, pen, switch); -1 outside 0-255.
int bxByte(int16_t v) { return v >= 0 && v <= 255 ? v : -1; }

// Clears mask bit 0 of every entity, as each selection change does first.
void bxClearMask(CZlBase& db) { db.ckClearAllSelMaskBit(0); }

// Reads p[0] and p[1] without a test, so p must point to two doubles. The callers get it from
// pPointArg with a size of 2 and refuse null first.
tagDVT2D bxPt(const double* p) { return {p[0], p[1]}; }
void bxPutPt(double* out, const tagDVT2D& p) {
    out[0] = p.x;
    out[1] = p.y;
}

// ---- selection by index ----

PHResult bxGetSelCount(PDispatch& d, PArgs, PVariant& r) {
    // Zero stands both for an empty selection and for a facade without a database.
    CZlBase* db = bxDb(d);
    return retLong(r, db ? db->ckGetSelCn() : 0);
}

// One body serves the index operations that share this signature; the table at the end picks the
// group's method as a template argument.
template <int (CZlEntGrp::*Op)(int)>
PHResult bxSelByIndex(PDispatch& d, PArgs a, PVariant& r) {
    CZlBase* db = bxDb(d);
    CZlEntGrp* g = bxGrp(d);
    // The position is checked before the mask is cleared, so a refused index leaves the entities
    // as they were. It also makes the narrowing to int below harmless, as the value lies under the
    // entity count.
    if (!db || !g || !bxInGroup(*g, a[0].i4)) return retBool(r, false);
    bxClearMask(*db);
    return retBool(r, (g->*Op)(int(a[0].i4)) != 0);
}

// A range inside the group, first not above last.
bool bxRange(const CZlEntGrp& g, long first, long last) {
    // With 5 entities, 2 to 4 is accepted, while 4 to 2 and 3 to 5 are refused. In an empty group
    // no position passes, so every range is refused.
    return bxInGroup(g, first) && bxInGroup(g, last) && first <= last;
}

PHResult bxSelOnBetween(PDispatch& d, PArgs a, PVariant& r) {
    CZlBase* db = bxDb(d);
    CZlEntGrp* g = bxGrp(d);
    if (!db || !g || !bxRange(*g, a[0].i4, a[1].i4)) return retBool(r, false);
    bxClearMask(*db);
    // The third argument is passed on as exactly 1 or 0, the form the group's int parameter takes.
    return retBool(r, g->ckSelOnBetween(int(a[0].i4), int(a[1].i4), a[2].b ? 1 : 0) != 0);
}

PHResult bxSelOffBetween(PDispatch& d, PArgs a, PVariant& r) {
    CZlBase* db = bxDb(d);
    CZlEntGrp* g = bxGrp(d);
    if (!db || !g || !bxRange(*g, a[0].i4, a[1].i4)) return retBool(r, false);
    bxClearMask(*db);
    return retBool(r, g->ckSelOffBetween(int(a[0].i4), int(a[1].i4)) != 0);
}

// add set: the listed entities join the selection; clear: they replace it.
PHResult bxSelOnArray(PDispatch& d, PArgs a, PVariant& r) {
    CZlBase* db = bxDb(d);
    CZlEntGrp* g = bxGrp(d);
    std::vector<int> list;
    // The index list is checked against the current entity count and copied into a local vector. A
    // refused list returns here, before the mask bits or the selection are touched.
    if (!db || !g || !CXIntAr::s_ckIndexListOf(a[0], g->ckGetEntCn(), list)) return retBool(r, false);
    bxClearMask(*db);
    // The group's last parameter has the opposite sense to add: true is passed as 0 to keep the
    // present selection, false as 1 to replace it.
    return retBool(r, g->ckSelOnArray(int(list.size()), list.data(), a[1].b ? 0 : 1) != 0);
}

PHResult bxSelOffArray(PDispatch& d, PArgs a, PVariant& r) {
    CZlBase* db = bxDb(d);
    CZlEntGrp* g = bxGrp(d);
    std::vector<int> list;
    if (!db || !g || !CXIntAr::s_ckIndexListOf(a[0], g->ckGetEntCn(), list)) return retBool(r, false);
    bxClearMask(*db);
    return retBool(r, g->ckSelOffArray(int(list.size()), list.data()) != 0);
}

// For operations that return nothing. There is no result to carry a failure, so a missing database
// or group is reported through the call status and r is left alone.
template <void (CZlEntGrp::*Op)()>
PHResult bxSelAll(PDispatch& d, PArgs, PVariant&) {
    CZlBase* db = bxDb(d);
    CZlEntGrp* g = bxGrp(d);
    if (!db || !g) return plat::P_E_FAIL;
    bxClearMask(*db);
    (g->*Op)();
    return plat::P_S_OK;
}

PHResult bxIsSelectedAt(PDispatch& d, PArgs a, PVariant& r) {
    CZlEntGrp* g = bxGrp(d);
    if (!g || !bxInGroup(*g, a[0].i4)) return retBool(r, false);
    // The entity pointer is tested as well as the position, so an empty slot reads as not
    // selected.
    CZlEnt* e = g->ckGetEntAt(int(a[0].i4));
    return retBool(r, e && e->ckIsSelected() != 0);
}

PHResult bxGetSelAt(PDispatch& d, PArgs a, PVariant& r) {
    CZlEntGrp* g = bxGrp(d);
    // The argument counts within the selection, not within the group: with 3 entities selected, 0
    // to 2 are valid and 3 gives -1.
    if (!g || a[0].i4 < 0 || a[0].i4 >= g->ckGetSelCn()) return retLong(r, -1);
    return retLong(r, g->ckGetSelAt(int(a[0].i4)));
}

PHResult bxSetSelConstSw(PDispatch& d, PArgs a, PVariant& r) {
    CZlEntGrp* g = bxGrp(d);
    // The argument is cut to its low byte and not refused: 257 arrives as 1 and -1 as 255. The
    // value returned is whatever the group's setter gives back, or 0 without a group.
    return retShort(r, g ? g->ckSetSelConstSw(BYTE(a[0].i2 & 0xFF)) : 0);
}

PHResult bxGetSelConstSw(PDispatch& d, PArgs, PVariant& r) {
    CZlEntGrp* g = bxGrp(d);
    return retShort(r, g ? g->ckGetSelConstSw() : 0);
}

// ---- selection by attribute ----

PHResult bxSelColor(PDispatch& d, PArgs a, PVariant& r) {
    CZlBase* db = bxDb(d);
    CZlEntGrp* g = bxGrp(d);
    // A number outside 1-263 becomes 0, and the test below then returns with the mask bits
    // unchanged.
    const int index = bxColorIn(a[0].i2);
    if (!db || !g || index == 0) return retBool(r, false);
    bxClearMask(*db);
    return retBool(r, g->ckSelColor(short(index)) != 0);
}

// The extended numbering: the mask bit goes before the value is looked at.
PHResult bxSelColorEx(PDispatch& d, PArgs a, PVariant& r) {
    CZlBase* db = bxDb(d);
    CZlEntGrp* g = bxGrp(d);
    if (!db || !g) return retBool(r, false);
    bxClearMask(*db);
    // Examples of the conversion: 8 stays 8, 9 becomes 256, 17 becomes 1 and 280 becomes 0. In the
    // last case the mask bits are already cleared, but the group is not asked to select.
    const int index = bxColorExIn(a[0].i2);
    return retBool(r, index != 0 && g->ckSelColor(short(index)) != 0);
}

PHResult bxSelEntType(PDispatch& d, PArgs a, PVariant& r) {
    CZlBase* db = bxDb(d);
    CZlEntGrp* g = bxGrp(d);
    if (!db || !g) return retBool(r, false);
    bxClearMask(*db);
    // The type number is passed on unchecked; a group result of 0 becomes false.
    return retBool(r, g->ckSelEntType(a[0].i2) != 0);
}

PHResult bxSelEntId(PDispatch& d, PArgs a, PVariant& r) {
    CZlBase* db = bxDb(d);
    CZlEntGrp* g = bxGrp(d);
    if (!db || !g) return retBool(r, false);
    bxClearMask(*db);
    return retBool(r, g->ckSelEntId(a[0].i4) != 0);
}

// Serves the attributes whose group method takes a short, namely group and layer. The value is not
// range-checked here, so refusing it is left to the group.
template <int (CZlEntGrp::*Op)(short)>
PHResult bxSelShort(PDispatch& d, PArgs a, PVariant& r) {
    CZlBase* db = bxDb(d);
    CZlEntGrp* g = bxGrp(d);
    if (!db || !g) return retBool(r, false);
    bxClearMask(*db);
    return retBool(r, (g->*Op)(a[0].i2) != 0);
}

// Line type and pen: a value that is no byte matches nothing (the group refuses 0).
template <int (CZlEntGrp::*Op)(BYTE)>
PHResult bxSelByte(PDispatch& d, PArgs a, PVariant& r) {
    CZlBase* db = bxDb(d);
    CZlEntGrp* g = bxGrp(d);
    if (!db || !g) return retBool(r, false);
    bxClearMask(*db);
    const int v = bxByte(a[0].i2);
    // The sign test must come before the cast: BYTE(-1) would be 255, and an argument that is no
    // byte would then be searched for as a real value.
    return retBool(r, v >= 0 && (g->*Op)(BYTE(v)) != 0);
}

// ---- selection by filter and area ----

PHResult bxSelectAll(PDispatch& d, PArgs a, PVariant& r) {
    CZlBase* db = bxDb(d);
    CZlEntGrp* g = bxGrp(d);
    if (!db || !g) return retBool(r, false);
    bxClearMask(*db);
    return retBool(r, g->ckSelectAll(a[0].i2) != 0);
}

// Leaves mask bit 0 as it is, unlike bxSelectAll, and so needs the group but not the database.
PHResult bxDeselectAll(PDispatch& d, PArgs a, PVariant& r) {
    CZlEntGrp* g = bxGrp(d);
    return retBool(r, g && g->ckDeselectAll(a[0].i2) != 0);
}

PHResult bxSelectRect(PDispatch& d, PArgs a, PVariant& r) {
    CZlBase* db = bxDb(d);
    CZlEntGrp* g = bxGrp(d);
    const double* p1 = plat::pPointArg(a[0], 2);
    const double* p2 = plat::pPointArg(a[1], 2);
    // Both corners must yield two doubles before the mask is cleared. They are handed on in the
    // order given, without sorting them into minimum and maximum.
    if (!db || !g || !p1 || !p2) return retBool(r, false);
    bxClearMask(*db);
    return retBool(r, g->ckSelectRect(bxPt(p1), bxPt(p2), a[2].i2) != 0);
}

PHResult bxDeselectRect(PDispatch& d, PArgs a, PVariant& r) {
    CZlEntGrp* g = bxGrp(d);
    const double* p1 = plat::pPointArg(a[0], 2);
    const double* p2 = plat::pPointArg(a[1], 2);
    if (!g || !p1 || !p2) return retBool(r, false);
    return retBool(r, g->ckDeselectRect(bxPt(p1), bxPt(p2), a[2].i2) != 0);
}

PHResult bxSelectSingle(PDispatch& d, PArgs a, PVariant& r) {
    CZlBase* db = bxDb(d);
    CZlEntGrp* g = bxGrp(d);
    const double* p = plat::pPointArg(a[0], 2);
    if (!db || !g || !p) return retBool(r, false);
    bxClearMask(*db);
    // The double and the short go to the group as they came; the point is the one argument tested
    // here.
    return retBool(r, g->ckSelectPoint(bxPt(p), a[1].r8, a[2].i2) != 0);
}

PHResult bxGetSelRect(PDispatch& d, PArgs a, PVariant& r) {
    CZlEntGrp* g = bxGrp(d);
    double* mn = plat::pPointArg(a[0], 2);
    double* mx = plat::pPointArg(a[1], 2);
    if (!g || !mn || !mx) return retBool(r, false);
    // The group fills local points, and the caller's arrays are written after it reports success.
    // On failure they keep their old contents.
    tagDVT2D lo{0, 0}, hi{0, 0};
    const int ok = g->ckGetSelRect(&lo, &hi);
    if (ok) {
        bxPutPt(mn, lo);
        bxPutPt(mx, hi);
    }
    return retBool(r, ok != 0);
}

// ---- search filters ----

PHResult bxSetSFilterColor(PDispatch& d, PArgs a, PVariant& r) {
    CZlEntGrp* g = bxGrp(d);
    const int index = bxColorIn(a[0].i2);
    // The index test stands before the setter, so a colour number outside the older numbering
    // leaves the present filter as it was. Setting a filter selects nothing, which is why no mask
    // is cleared in this section.
    return retBool(r, g && index != 0 && g->ckSetSFilterColor(WORD(index)) != 0);
}

PHResult bxSetSFilterColorEx(PDispatch& d, PArgs a, PVariant& r) {
    CZlEntGrp* g = bxGrp(d);
    // Uses the same setter as the older numbering, but the numbers mean different colours: 17 is
    // palette index 1 here.
    const int index = bxColorExIn(a[0].i2);
    return retBool(r, g && index != 0 && g->ckSetSFilterColor(WORD(index)) != 0);
}

PHResult bxSetSFilterEntType(PDispatch& d, PArgs a, PVariant& r) {
    CZlEntGrp* g = bxGrp(d);
    return retBool(r, g && g->ckSetSFilterEntType(a[0].i2) != 0);
}

// Serves the filters whose setter takes a short; a missing group gives false without calling it.
template <int (CZlEntGrp::*Op)(short)>
PHResult bxSFilterShort(PDispatch& d, PArgs a, PVariant& r) {
    CZlEntGrp* g = bxGrp(d);
    return retBool(r, g && (g->*Op)(a[0].i2) != 0);
}

template <int (CZlEntGrp::*Op)(BYTE)>
PHResult bxSFilterByte(PDispatch& d, PArgs a, PVariant& r) {
    CZlEntGrp* g = bxGrp(d);
    const int v = bxByte(a[0].i2);
    // The tests run from left to right, so -1 from bxByte is stopped before the cast could turn it
    // into 255.
    return retBool(r, g && v >= 0 && (g->*Op)(BYTE(v)) != 0);
}

PHResult bxSetSFilterProp(PDispatch& d, PArgs a, PVariant& r) {
    CZlEntGrp* g = bxGrp(d);
    if (!g) return retBool(r, false);
    // The converted strings are held in locals because c_str() points into them, and they must
    // live until the group's call has returned.
    const std::u16string name = a[0].str.toStdU16String(), value = a[1].str.toStdU16String();
    return retBool(r, g->ckSetSFilterProp(name.c_str(), value.c_str()) != 0);
}

PHResult bxClearSFilter(PDispatch& d, PArgs, PVariant&) {
    CZlEntGrp* g = bxGrp(d);
    // A void member has no result to show failure, so a missing group is reported by the call
    // status.
    if (!g) return plat::P_E_FAIL;
    g->ckClearSFilter();
    return plat::P_S_OK;
}

// ---- finding ----

PHResult bxFindEntAll(PDispatch& d, PArgs a, PVariant& r) {
    CZlEntGrp* g = bxGrp(d);
    CXIntAr* out = bxObj<CXIntAr>(a[0]);
    const CxEntAttr* attr = bxObj<CxEntAttr>(a[1]);
    // A missing object and one of the wrong class are refused alike with -1, before the caller's
    // array is handed over.
    if (!g || !out || !attr) return retLong(r, -1);
    // The search writes straight into the array object of the caller. The map must go with the
    // attributes: a CxEntAttr field that was unset keeps its old value, and its map byte alone
    // tells that it no longer counts.
    return retLong(r, g->ckFindEntAll(out->thisArray(), attr->thisAttr(), attr->thisMap(), a[2].i2));
}

PHResult bxFindEntArea(PDispatch& d, PArgs a, PVariant& r) {
    CZlEntGrp* g = bxGrp(d);
    CXIntAr* out = bxObj<CXIntAr>(a[0]);
    const CxEntAttr* attr = bxObj<CxEntAttr>(a[1]);
    const double* p1 = plat::pPointArg(a[3], 2);
    const double* p2 = plat::pPointArg(a[4], 2);
    // The corners are arguments 3 and 4, after the short at 2. They are tested together with the
    // objects, so the search is not started with half its input.
    if (!g || !out || !attr || !p1 || !p2) return retLong(r, -1);
    return retLong(r, g->ckFindEntArea(out->thisArray(), attr->thisAttr(), attr->thisMap(), a[2].i2, bxPt(p1),
                                       bxPt(p2)));
}

// The pick state of the process for the life of a search, put back afterwards.
class BxPickScope {
public:
    // The initialisers read the present pick state before the body replaces it; setting the new
    // state first would save the search's own values. The device context is passed back unchanged,
    // so just the database and the tolerance differ during the search.
    BxPickScope(CZlBase* db, double tolr)
        : m_base(_kGetSelectCZlBase()), m_dc(_kGetSelectKDC()), m_tolr(_kGetSelectTolr()) {
        _kPreSelect(db, tolr, m_dc);
    }
    // A copy would put the saved state back a second time, possibly over a state set since.
    BxPickScope(const BxPickScope&) = delete;
    BxPickScope& operator=(const BxPickScope&) = delete;
    // Runs on every way out of the block, an exception included.
    ~BxPickScope() { _kPreSelect(m_base, m_tolr, m_dc); }

private:
    // Borrowed pointers: they are handed back to _kPreSelect and not deleted here, so both objects
    // have to outlive the scope.
    CZlBase* m_base;
    CKDC* m_dc;
    double m_tolr;
};

PHResult bxFindEntPoint(PDispatch& d, PArgs a, PVariant& r) {
    CZlBase* db = bxDb(d);
    CZlEntGrp* g = bxGrp(d);
    const CxEntAttr* attr = bxObj<CxEntAttr>(a[0]);
    const double* p = plat::pPointArg(a[2], 2);
    if (!db || !g || !attr || !p) return retLong(r, 0);
    int found = -1;
    int ok = 0;
    {
        // The inner block ends the scope straight after the search, so the former pick state is
        // back before the result is built.
        BxPickScope scope(db, kFarTolerance);
        ok = g->ckFindEntPoint(&found, attr->thisAttr(), attr->thisMap(), a[1].i2, bxPt(p));
    }
    // The status is tested first, so an index left behind by a failed search is not returned.
    return retLong(r, ok ? found : -1);
}

// ---- property items of the selection ----

PHResult bxSDelPropItem(PDispatch& d, PArgs a, PVariant& r) {
    CZlEntGrp* g = bxGrp(d);
    if (!g) return retShort(r, 0);
    const std::u16string name = a[0].str.toStdU16String();
    const int done = g->ckDelSelProp(name.c_str());
    // The drawing is marked as modified when the group reports a nonzero result; the same value
    // then goes back to the caller.
    if (done) self(d).SetModifiedFlag(1);
    return retShort(r, done);
}

PHResult bxSSetPropArray(PDispatch& d, PArgs a, PVariant& r) {
    CZlEntGrp* g = bxGrp(d);
    const CxPropAr* props = bxObj<CxPropAr>(a[0]);
    // ckSetSelProp gives no result that is looked at, so an empty selection has to be refused
    // here. Otherwise the drawing would be marked as modified with nothing selected to change.
    if (!g || !props || g->ckGetSelCn() == 0) return retShort(r, 0);
    g->ckSetSelProp(&props->thisProp());
    self(d).SetModifiedFlag(1);
    return retShort(r, 1);
}

// ---- measurement ----

PHResult bxGetPointExist(PDispatch& d, PArgs a, PVariant& r) {
    CZlEntGrp* g = bxGrp(d);
    const double* p = plat::pPointArg(a[0], 2);
    double* found = plat::pPointArg(a[1], 2);
    if (!g || !p || !found) return retShort(r, 0);
    // The point is copied before the result is written, so the caller may pass the same array for
    // both arguments.
    const tagDVT2D at = bxPt(p);
    tagDVT2D near{0, 0};
    // The call wants places for an index and a distance too; both are dropped, as this member
    // returns the point alone.
    int index = -1;
    double dist = 0.0;
    if (!g->cxGetNearestPointExist(&at, &near, &index, &dist)) return retShort(r, 0);
    bxPutPt(found, near);
    return retShort(r, 1);
}

PHResult bxCalSLoopArea(PDispatch& d, PArgs a, PVariant& r) {
    CZlEntGrp* g = bxGrp(d);
    double* centroid = plat::pPointArg(a[1], 2);
    double* moments = plat::pPointArg(a[2], 2);
    double* mn = plat::pPointArg(a[3], 2);
    double* mx = plat::pPointArg(a[4], 2);
    // If one of the arrays is unusable the call stops here, with none of the outputs written.
    if (!g || !centroid || !moments || !mn || !mx) return retShort(r, 0);
    tagDVT2D c{0, 0};
    double ix = 0.0, iy = 0.0;
    CKDReg2D extent;
    const double area = g->ckCalArea(&c, &ix, &iy, &extent);
    // Centroid, moments and area are stored before the area is judged, so they are overwritten
    // even when the member returns 0. The extent arrays are written for a positive area only.
    bxPutPt(centroid, c);
    moments[0] = ix;
    moments[1] = iy;
    *a[0].pR8 = area;
    // Written as a negated comparison so that a NaN area is refused too; area <= 0.0 would let it
    // through.
    if (!(area > 0.0)) return retShort(r, 0);
    bxPutPt(mn, extent.vmin);
    bxPutPt(mx, extent.vmax);
    return retShort(r, 1);
}

PHResult bxCalSLength(PDispatch& d, PArgs, PVariant& r) {
    CZlEntGrp* g = bxGrp(d);
    return retDouble(r, g ? g->ckExCalLength() : 0.0);
}

// A new outline of the tracks of one path-track group of the selection (one piece per
// track); ok says whether there were tracks to turn into it. Without a database: no object.
template <bool Loops>
PHResult bxSubEntGrpFrom(PDispatch& d, PArgs a, PVariant& r) {
    *a[0].pI2 = 0;
    CZlEntGrp* g = bxGrp(d);
    // The flag argument was set to 0 above, so this early return already reports that there is no
    // outline.
    if (!g) return ret(r, PVariant::fromObject(PDispRef()));
    auto* out = new CxSubEntGrp;
    // From here on ref holds the new object, and out is just the typed pointer used to fill it.
    PDispRef ref = PDispRef::adopt(out);
    // The choice is fixed at compile time: true takes the loop tracks, false the free ones.
    CZlPtrkGrp* tracks = Loops ? g->thisPtrkGrpLoop() : g->thisPtrkGrpFree();
    // The order matters: null is ruled out before the count is read, and the count before the
    // conversion. A failed conversion may have begun filling the new object, so the else branch
    // empties it; the caller gets an empty outline with the flag at 0.
    if (tracks && tracks->ckGetCn() > 0 && tracks->ckGetCZlSubGrp(&out->thisSubGrp()))
        *a[0].pI2 = 1;
    else
        out->thisSubGrp().ckEmpty();
    return ret(r, PVariant::fromObject(std::move(ref)));
}

} // namespace

// Each row ties a member name to its result kind, argument kinds and handler. The handlers read
// their arguments by position and field without testing count or kind, so a row must agree with
// its handler: SelectSingle lists kV, kD, kS because bxSelectSingle reads a point, then r8, then
// i2.
std::span<const plat::PMember> members() {
    // Static storage is required, since the returned span merely refers to the array and would
    // dangle after the return otherwise.
    static constexpr plat::PMember kMembers[] = {
        pMethod("GetSelCount", PKind::Long, {}, bxGetSelCount),
        pMethod("SelOnEnt", PKind::Bool, {kL}, bxSelByIndex<&CZlEntGrp::ckSelOnEnt>),
        pMethod("SelOffEnt", PKind::Bool, {kL}, bxSelByIndex<&CZlEntGrp::ckSelOffEnt>),
        pMethod("SelOnBetween", PKind::Bool, {kL, kL, kB}, bxSelOnBetween),
        pMethod("SelOffBetween", PKind::Bool, {kL, kL}, bxSelOffBetween),
        pMethod("SelOnArray", PKind::Bool, {kO, kB}, bxSelOnArray),
        pMethod("SelOffArray", PKind::Bool, {kO}, bxSelOffArray),
        pMethod("SelOnSymbMember", PKind::Bool, {kL}, bxSelByIndex<&CZlEntGrp::ckSelOnSymbMember>),
        pMethod("SelOnAll", PKind::Void, {}, bxSelAll<&CZlEntGrp::ckSelOnAll>),
        pMethod("SelOffAll", PKind::Void, {}, bxSelAll<&CZlEntGrp::ckSelOffAll>),
        pMethod("IsSelectedAt", PKind::Bool, {kL}, bxIsSelectedAt),
        pMethod("SetSelConstSw", PKind::Short, {kS}, bxSetSelConstSw),
        pMethod("GetSelConstSw", PKind::Short, {}, bxGetSelConstSw),
        pMethod("SelColor", PKind::Bool, {kS}, bxSelColor),
        pMethod("SelColorEx", PKind::Bool, {kS}, bxSelColorEx),
        pMethod("SelEntType", PKind::Bool, {kS}, bxSelEntType),
        pMethod("SelEntId", PKind::Bool, {kL}, bxSelEntId),
        pMethod("SelGroup", PKind::Bool, {kS}, bxSelShort<&CZlEntGrp::ckSelGroup>),
        pMethod("SelLayer", PKind::Bool, {kS}, bxSelShort<&CZlEntGrp::ckSelLayer>),
        pMethod("SelLType", PKind::Bool, {kS}, bxSelByte<&CZlEntGrp::ckSelLType>),
        pMethod("SelPen", PKind::Bool, {kS}, bxSelByte<&CZlEntGrp::ckSelPen>),
        pMethod("GetSelRect", PKind::Bool, {kV, kV}, bxGetSelRect),
        pMethod("GetSelAt", PKind::Long, {kL}, bxGetSelAt),
        pMethod("SelectAll", PKind::Bool, {kS}, bxSelectAll),
        pMethod("DeselectAll", PKind::Bool, {kS}, bxDeselectAll),
        pMethod("SelectRect", PKind::Bool, {kV, kV, kS}, bxSelectRect),
        pMethod("DeselectRect", PKind::Bool, {kV, kV, kS}, bxDeselectRect),
        pMethod("SelectSingle", PKind::Bool, {kV, kD, kS}, bxSelectSingle),
        pMethod("SetSFilterColor", PKind::Bool, {kS}, bxSetSFilterColor),
        pMethod("SetSFilterColorEx", PKind::Bool, {kS}, bxSetSFilterColorEx),
        pMethod("SetSFilterEntType", PKind::Bool, {kS}, bxSetSFilterEntType),
        pMethod("SetSFilterGroup", PKind::Bool, {kS}, bxSFilterShort<&CZlEntGrp::ckSetSFilterGroup>),
        pMethod("SetSFilterLayer", PKind::Bool, {kS}, bxSFilterShort<&CZlEntGrp::ckSetSFilterLayer>),
        pMethod("SetSFilterLType", PKind::Bool, {kS}, bxSFilterByte<&CZlEntGrp::ckSetSFilterLType>),
        pMethod("SetSFilterPen", PKind::Bool, {kS}, bxSFilterByte<&CZlEntGrp::ckSetSFilterPen>),
        pMethod("SetSFilterProp", PKind::Bool, {kT, kT}, bxSetSFilterProp),
        pMethod("ClearSFilter", PKind::Void, {}, bxClearSFilter),
        pMethod("FindEntAll", PKind::Long, {kO, kO, kS}, bxFindEntAll),
        pMethod("FindEntArea", PKind::Long, {kO, kO, kS, kV, kV}, bxFindEntArea),
        pMethod("FindEntPoint", PKind::Long, {kO, kS, kV}, bxFindEntPoint),
        pMethod("SDelPropItem", PKind::Short, {kT}, bxSDelPropItem),
        pMethod("SSetPropArray", PKind::Short, {kO}, bxSSetPropArray),
        pMethod("GetPointExist", PKind::Short, {kV, kV}, bxGetPointExist),
        pMethod("CalSLoopArea", PKind::Short, {kOutD, kV, kV, kV, kV}, bxCalSLoopArea),
        pMethod("CalSLength", PKind::Double, {}, bxCalSLength),
        pMethod("GetSubEntGrpFromSelLoop", PKind::Object, {kOutS}, bxSubEntGrpFrom<true>),
        pMethod("GetSubEntGrpFromSelOutLine", PKind::Object, {kOutS}, bxSubEntGrpFrom<false>),
    };
    return kMembers;
}

} // namespace bxsel

// Gives the table a distinct global name, while members() stays inside this file's namespace.
std::span<const plat::PMember> bxSelMembers() { return bxsel::members(); }
