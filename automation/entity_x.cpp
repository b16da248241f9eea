/*
 * Gives automation callers named members that read and change one entity of a drawing base. The
 * member table binds each name to a free function, which looks the entity up again on every call,
 * because it may have been deleted or replaced since the object was bound. Many functions answer
 * -1 when the entity is gone, 0 when its kind or the arguments do not fit and 1 when done, with
 * values going out through by-reference arguments. Angles are held in radians and cross in
 * degrees. Setters for fonts, leaders and dimensions update the entity first and then the group's
 * region.
 */
#include "automation/entity_x.h"

#include "automation/ent_attr_x.h"
#include "automation/prop_ar_x.h"
#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/earc.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/fill.h"
#include "db/core/filter_state.h"
#include "db/core/hole.h"
#include "db/core/num_util.h"
#include "db/core/nurbs.h"
#include "db/core/oval.h"
#include "db/core/pic_info.h"
#include "db/core/point.h"
#include "db/core/prop.h"
#include "db/core/spline.h"
#include "db/special/block.h"
#include "db/special/ref_ent.h"
#include "db/text/dim.h"
#include "db/text/dim_attr.h"
#include "db/text/font.h"
#include "db/text/font_table.h"
#include "db/text/ptr_attr.h"
#include "db/text/text_string.h"
#include "ui/settings/numeric_entry.h"

#include <QString>

#include <algorithm>
#include <iterator>
#include <vector>

using plat::PArgs;
using plat::PDispatch;
using plat::PDispRef;
using plat::PHResult;
using plat::PKind;
using namespace plat::pk;
using plat::PVariant;

CxEntity::CxEntity() = default;

// Binds a new object to the entity at index. If the bind fails, the object is given up through
// Release, not delete, and the caller gets null.
CxEntity* CxEntity::s_ckCreateRefObj(CZlBase* db, int index) {
    auto* obj = new CxEntity;
    if (!obj->_ckInitRefEnt(db, index)) {
        obj->Release();
        return nullptr;
    }
    return obj;
}

// Records the entity in three ways, by pointer, index and id, which _ckIsEntSafe later compares
// with the base. The members are written only after all checks have passed, so a failed call
// leaves the object as it was.
BOOL CxEntity::_ckInitRefEnt(CZlBase* db, int index) {
    if (!db || index < 0)
        return FALSE;
    CZlEnt* ent = db->ckGetEntAt(index);
    if (!ent)
        return FALSE;
    m_base.reset(db);
    m_pEnt = ent;
    m_nIndex = index;
    m_nEntId = ent->ckGetID();
    return TRUE;
}

// Tells whether the bound entity is still the one recorded. The stored pointer is only compared
// here, not followed, since the entity behind it may be gone.
BOOL CxEntity::_ckIsEntSafe() const {
    CZlBase* db = m_base.get();
    if (!m_pEnt || !db)
        return FALSE;
    // Index -2 marks a binding without a place in the base: the pointer is accepted with no
    // lookup, so whoever sets -2 must keep the entity alive. Other negative indexes are refused
    // below.
    if (m_nIndex == -2)
        return TRUE;
    if (m_nIndex < 0)
        return FALSE;
    CZlEnt* at = db->ckGetEntAt(m_nIndex);
    // The pointer is compared first. As m_pEnt is not null here, a match also means that at is not
    // null, so ckGetID can be called on it. The id catches a new entity that was allocated at the
    // old address and sits at the same index.
    return at == m_pEnt && at->ckGetID() == m_nEntId;
}

// The way the member functions reach the entity. The pointer holds for the current call only and
// must be fetched again after anything that may delete entities, such as an open dialog.
CZlEnt* CxEntity::ckSafeEnt() const { return _ckIsEntSafe() ? m_pEnt : nullptr; }

// Null when the object has no base.
CZlEntGrp* CxEntity::thisEntGrp() const {
    CZlBase* db = m_base.get();
    return db ? db->thisEntGrp() : nullptr;
}

namespace {

// 180 divided by pi: a stored angle of 1.5707963 goes out as 90.
constexpr double kXeDegPerRad = 57.29577951308232;

// The cast is unchecked. It holds because s_info attaches the member table, and with it these
// functions, to CxEntity.
CZlEnt* xeEnt(PDispatch& self) { return static_cast<CxEntity&>(self).ckSafeEnt(); }

// Shared exit of the members that answer a short. The cast keeps the low 16 bits, so v has to lie
// within -32768 to 32767. The call itself reports success even when v is a -1 or 0 answer.
PHResult xeShort(PVariant& r, int v) {
    r = PVariant::fromShort(int16_t(v));
    return plat::P_S_OK;
}

// The characters belong to the variant's own string, so the pointer is good only while that
// variant lives unchanged.
const char16_t* xeText(const PVariant& v) { return reinterpret_cast<const char16_t*>(v.str.utf16()); }

// ---- attributes

enum class XeAttr { Color, Color2, ColorEx, Color2Ex, LType, Pen, Pen2, Const, Layer };

// The attribute-class bit an entity kind must carry for the attribute (0: every kind).
constexpr int xeCategory(XeAttr a) {
    // Color and ColorEx are two numberings of the same stored colour and so share a bit. The
    // second colour and the second pen go together under CHK_SECOND. Const and Layer fall to the
    // default and apply to every kind.
    switch (a) {
    case XeAttr::Color:
    case XeAttr::ColorEx: return _CZlFilterECPLLG::CHK_COLOR;
    case XeAttr::Color2:
    case XeAttr::Color2Ex:
    case XeAttr::Pen2: return _CZlFilterECPLLG::CHK_SECOND;
    case XeAttr::LType: return _CZlFilterECPLLG::CHK_LTYPE;
    case XeAttr::Pen: return _CZlFilterECPLLG::CHK_PEN;
    default: return 0;
    }
}

// Category 0 passes without asking for the kind's bits; otherwise the kind must have the
// attribute's bit in its mask.
bool xeCarries(CZlEnt* e, XeAttr a) {
    const int cat = xeCategory(a);
    return cat == 0 || (_CZlFilterECPLLG::_ckIsEntChkType(e->ckType()) & cat) != 0;
}

// Getter for one attribute, chosen at compile time. It answers -1 without an entity and 0 when the
// kind does not carry the attribute, so 0 does not have to be a stored value.
template <XeAttr A>
PHResult xeGetAttr(PDispatch& self, PArgs, PVariant& r) {
    CZlEnt* e = xeEnt(self);
    if (!e)
        return xeShort(r, -1);
    if (!xeCarries(e, A))
        return xeShort(r, 0);
    switch (A) {
    case XeAttr::Color: return xeShort(r, xaGetColor16(e->m_mcColor1));
    case XeAttr::Color2: return xeShort(r, xaGetColor16(e->m_mcColor2));
    case XeAttr::ColorEx: return xeShort(r, xaGetColorEx(e->m_mcColor1));
    case XeAttr::Color2Ex: return xeShort(r, xaGetColorEx(e->m_mcColor2));
    case XeAttr::LType: return xeShort(r, e->m_byLType);
    case XeAttr::Pen: return xeShort(r, e->m_byPen1);
    case XeAttr::Pen2: return xeShort(r, e->m_byPen2);
    // Reads one flag bit as a two-way number: 2 with CLINE set, 1 without. The setter takes the
    // same two numbers.
    case XeAttr::Const: return xeShort(r, (e->m_wFlag & _CZlEntAttr::CLINE) ? 2 : 1);
    case XeAttr::Layer: return xeShort(r, e->m_wLayer);
    }
    return xeShort(r, 0);
}

// Setter for one attribute. It returns success even when the entity is gone, the kind lacks the
// attribute or the value is out of range; the value is then dropped, and a caller can notice this
// only by reading the property back.
template <XeAttr A>
PHResult xePutAttr(PDispatch& self, const PVariant& value) {
    CZlEnt* e = xeEnt(self);
    if (!e || !xeCarries(e, A))
        return plat::P_S_OK;
    const int v = value.i2;
    switch (A) {
    case XeAttr::Color: xaSetColor16(e->m_mcColor1, v); break;
    case XeAttr::Color2: xaSetColor16(e->m_mcColor2, v); break;
    case XeAttr::ColorEx: xaSetColorEx(e->m_mcColor1, v); break;
    case XeAttr::Color2Ex: xaSetColorEx(e->m_mcColor2, v); break;
    case XeAttr::LType:
        // Line types run from 1 to 16. The test comes before the cast to BYTE, so 257 is ignored
        // and not stored as 1.
        if (v >= 1 && v <= 16)
            e->m_byLType = BYTE(v);
        break;
    case XeAttr::Pen:
    case XeAttr::Pen2:
        // Both pens take 1 to 8 and share this branch; A decides which field is written.
        if (v >= 1 && v <= 8)
            (A == XeAttr::Pen ? e->m_byPen1 : e->m_byPen2) = BYTE(v);
        break;
    case XeAttr::Const:
        // Only the CLINE bit changes and the other flags stay. Numbers other than 1 and 2 do
        // nothing.
        if (v == 1)
            e->m_wFlag = WORD(e->m_wFlag & ~_CZlEntAttr::CLINE);
        else if (v == 2)
            e->m_wFlag = WORD(e->m_wFlag | _CZlEntAttr::CLINE);
        break;
    case XeAttr::Layer: {
        CZlBase* db = static_cast<CxEntity&>(self).ckGetBase();
        // The range test comes first, so the layer table is asked only for 1 to 255 and only when
        // there is a base.
        CZlLayer* layer = (v >= 1 && v <= 255 && db) ? db->ckGetCZlPicInfo()->ckGetLayer(v) : nullptr;
        // An entity cannot be moved onto a locked layer; the request is dropped and the entity
        // keeps its layer.
        if (!layer || layer->isLocked())
            break;
        e->m_wLayer = WORD(v);
        // Runs after m_wLayer is written, so that the group works out its layer status with the
        // entity already on its new layer.
        if (CZlEntGrp* grp = db->thisEntGrp())
            grp->ckReSetLayerStatus();
        break;
    }
    }
    return plat::P_S_OK;
}

// Builds the table row from one enum value, so that a property's getter and setter cannot end up
// on different attributes.
template <XeAttr A>
constexpr plat::PMember xeAttrProp(const char* name) {
    return plat::pGetPut(name, PKind::Short, xeGetAttr<A>, xePutAttr<A>);
}

// A long, unlike most answers here, since ids are not limited to 16 bits; -1 without an entity.
PHResult xeId(PDispatch& self, PArgs, PVariant& r) {
    CZlEnt* e = xeEnt(self);
    r = PVariant::fromLong(e ? int32_t(e->ckGetID()) : -1);
    return plat::P_S_OK;
}

// A missing entity reads as kind 0 here, not -1.
PHResult xeEntType(PDispatch& self, PArgs, PVariant& r) {
    CZlEnt* e = xeEnt(self);
    return xeShort(r, e ? e->ckType() : 0);
}

// ---- points

// The feature points; false when there are none.
std::vector<tagDVT2D> xeFeatureVts(CZlEnt* e) {
    // Two passes: called with null, ckGetFeatureVts gives just the count, which sizes the buffer
    // for the second call.
    const int n = e->ckGetFeatureVts(nullptr);
    std::vector<tagDVT2D> pts(size_t(n > 0 ? n : 0));
    // The second call's own count decides the final length, so points it did not deliver are cut
    // off. The max with 0 keeps a negative answer from turning into a huge size_t.
    if (n > 0)
        pts.resize(size_t(std::max(0, e->ckGetFeatureVts(pts.data()))));
    return pts;
}

// Needs only the counting pass. A caller uses it to size the array for GetPoints, with two doubles
// for each point.
PHResult xeGetPointsCn(PDispatch& self, PArgs, PVariant& r) {
    CZlEnt* e = xeEnt(self);
    return xeShort(r, e ? e->ckGetFeatureVts(nullptr) : -1);
}

// Fills the caller's array of doubles with x and y in turn and answers the number of points.
// Anything but a by-reference array of doubles is refused with -1 before the points are collected;
// an entity without points gives 0 and leaves the array alone.
PHResult xeGetPoints(PDispatch& self, PArgs a, PVariant& r) {
    CZlEnt* e = xeEnt(self);
    if (!e || a[0].vt != plat::PVt::ArrayR8ByRef)
        return xeShort(r, -1);
    const std::vector<tagDVT2D> pts = xeFeatureVts(e);
    if (pts.empty())
        return xeShort(r, 0);
    // The size is counted in doubles: 3 points need 6, with x at 0, 2, 4 and y at 1, 3, 5.
    double* out = plat::pPointArg(a[0], pts.size() * 2);
    if (!out)
        return xeShort(r, -1);
    for (size_t i = 0; i < pts.size(); ++i) {
        out[2 * i] = pts[i].x;
        out[2 * i + 1] = pts[i].y;
    }
    return xeShort(r, int(pts.size()));
}

// The index is zero-based and comes back as the answer, so 0 means success for the first point.
// Every failure, a bad index included, is -1.
PHResult xeGetPointAt(PDispatch& self, PArgs a, PVariant& r) {
    CZlEnt* e = xeEnt(self);
    double* out = plat::pPointArg(a[1], 2);
    if (!e || !out)
        return xeShort(r, -1);
    const std::vector<tagDVT2D> pts = xeFeatureVts(e);
    const int i = a[0].i2;
    // The sign is tested before the cast to size_t, which would turn -1 into a very large index.
    if (i < 0 || size_t(i) >= pts.size())
        return xeShort(r, -1);
    out[0] = pts[size_t(i)].x;
    out[1] = pts[size_t(i)].y;
    return xeShort(r, i);
}

// An entity that is gone counts as not selected; no error value is given.
PHResult xeIsSelected(PDispatch& self, PArgs, PVariant& r) {
    CZlEnt* e = xeEnt(self);
    r = PVariant::fromBool(e && e->ckIsSelected());
    return plat::P_S_OK;
}

// Answers 0 for an entity that has no string. The text is converted to its code form before it
// goes out, and the caller's string is written only on success.
PHResult xeGetString(PDispatch& self, PArgs a, PVariant& r) {
    CZlEnt* e = xeEnt(self);
    if (!e)
        return xeShort(r, -1);
    const QString* text = e->cvGetStr();
    if (!text)
        return xeShort(r, 0);
    QString code;
    _CZlStr::ckTextToCodeU(*text, code, 1, 0, 0);
    *a[0].pStr = code;
    return xeShort(r, 1);
}

// ---- property items

PHResult xeAddPropItem(PDispatch& self, PArgs a, PVariant& r) {
    CZlEnt* e = xeEnt(self);
    if (!e)
        return xeShort(r, -1);
    // The list is created on first use. The flag remembers this, so that a refused item does not
    // leave an empty list on an entity that had none.
    const bool created = !e->m_pProp;
    if (created)
        e->m_pProp = std::make_unique<CZlProp>();
    if (e->m_pProp->ckAddItem(xeText(a[0]), xeText(a[1])))
        return xeShort(r, 1);
    if (created)
        e->ckEmptyProp();
    return xeShort(r, 0);
}

PHResult xeDelPropItem(PDispatch& self, PArgs a, PVariant& r) {
    CZlEnt* e = xeEnt(self);
    if (!e)
        return xeShort(r, -1);
    // An entity without a list and an item that is not found both give 0.
    return xeShort(r, e->m_pProp && e->m_pProp->ckDelItem(xeText(a[0])) ? 1 : 0);
}

PHResult xeGetPropCount(PDispatch& self, PArgs, PVariant& r) {
    CZlEnt* e = xeEnt(self);
    if (!e)
        return xeShort(r, -1);
    return xeShort(r, e->m_pProp ? e->m_pProp->ckGetCn() : 0);
}

// The name and value go through local strings, so the caller's arguments stay untouched when the
// item does not exist.
PHResult xeGetPropItem(PDispatch& self, PArgs a, PVariant& r) {
    CZlEnt* e = xeEnt(self);
    if (!e)
        return xeShort(r, -1);
    QString name, value;
    if (!e->m_pProp || !e->m_pProp->ckGetItem(a[0].i2, name, value))
        return xeShort(r, 0);
    *a[1].pStr = name;
    *a[2].pStr = value;
    return xeShort(r, 1);
}

PHResult xeInsPropItem(PDispatch& self, PArgs a, PVariant& r) {
    CZlEnt* e = xeEnt(self);
    if (!e)
        return xeShort(r, -1);
    // A negative position is refused before a list is created, so there is nothing to undo.
    if (a[0].i2 < 0)
        return xeShort(r, 0);
    const bool created = !e->m_pProp;
    if (created)
        e->m_pProp = std::make_unique<CZlProp>();
    if (e->m_pProp->ckInsItem(a[0].i2, xeText(a[1]), xeText(a[2])))
        return xeShort(r, 1);
    // Same undo as in xeAddPropItem: only a list made by this call is removed, never one that was
    // there before.
    if (created)
        e->ckEmptyProp();
    return xeShort(r, 0);
}

// Replaces the name and value at an index. No list is created here, since without one there is
// nothing to change.
PHResult xeChxPropItem(PDispatch& self, PArgs a, PVariant& r) {
    CZlEnt* e = xeEnt(self);
    if (!e)
        return xeShort(r, -1);
    return xeShort(r, e->m_pProp && e->m_pProp->ckChxItem(a[0].i2, xeText(a[1]), xeText(a[2])) ? 1 : 0);
}

PHResult xeChxPropName(PDispatch& self, PArgs a, PVariant& r) {
    CZlEnt* e = xeEnt(self);
    if (!e)
        return xeShort(r, -1);
    return xeShort(r, e->m_pProp && e->m_pProp->ckChxName(xeText(a[0]), xeText(a[1])) ? 1 : 0);
}

// Replaces the entity's whole list by that of a CxPropAr object.
PHResult xeSetPropArray(PDispatch& self, PArgs a, PVariant& r) {
    CZlEnt* e = xeEnt(self);
    if (!e)
        return xeShort(r, -1);
    // The kind is checked by name because the static_cast below does no checking of its own. A
    // null object gives 0 as well, and the old list is kept.
    if (!a[0].obj || !a[0].obj->ckIsKindOf("CxPropAr"))
        return xeShort(r, 0);
    e->ckEmptyProp();
    // The entity gets a duplicate, so later changes to the caller's object do not reach it.
    e->m_pProp = static_cast<CxPropAr*>(a[0].obj.get())->thisProp().ckDup();
    return xeShort(r, 1);
}

PHResult xeDlgPropEdit(PDispatch& self, PArgs, PVariant& r) {
    CZlEnt* e = xeEnt(self);
    if (!e)
        return xeShort(r, -1);
    // The dialog edits a copy (an empty list when the entity has none): while it is open other
    // calls may delete the entity. After OK the entity, still there, takes the result; emptied,
    // it has no list.
    CZlProp work;
    if (e->m_pProp)
        e->m_pProp->_ckDup(work);
    if (!xdPropEditDialog(work))
        return xeShort(r, 0);
    // Repeats the full index and id check. If the entity was deleted or moved to another index
    // while the dialog was open, the edited list is dropped and the answer is 0.
    if (xeEnt(self) != e)
        return xeShort(r, 0);
    if (work.ckGetCn() == 0)
        e->ckEmptyProp();
    else
        e->m_pProp = work.ckDup();
    return xeShort(r, 1);
}

// Answers 0 both for an empty list, where no dialog opens, and for a cancelled dialog. The
// caller's two strings are written only after a choice.
PHResult xeDlgPropSelItem(PDispatch& self, PArgs a, PVariant& r) {
    CZlEnt* e = xeEnt(self);
    if (!e)
        return xeShort(r, -1);
    if (!e->m_pProp || e->m_pProp->ckGetCn() == 0)
        return xeShort(r, 0);
    // The dialog works on a copy: the entity may go while it is open.
    const CZlProp copy = *e->m_pProp;
    QString name, value;
    if (!xdPropSelDialog(copy, name, value))
        return xeShort(r, 0);
    *a[0].pStr = name;
    *a[1].pStr = value;
    return xeShort(r, 1);
}

// Answers 1 even when there was no list to remove.
PHResult xeRemoveAllProp(PDispatch& self, PArgs, PVariant& r) {
    CZlEnt* e = xeEnt(self);
    if (!e)
        return xeShort(r, -1);
    e->ckEmptyProp();
    return xeShort(r, 1);
}

// Always returns an object, so the status goes out through the argument: 1 with an entity, -1
// without. An entity with no list gives 1 and an empty object. The list is a copy, and changes to
// it reach the entity only through SetPropArray.
PHResult xeGetPropArray(PDispatch& self, PArgs a, PVariant& r) {
    CZlEnt* e = xeEnt(self);
    auto* props = new CxPropAr;
    if (e && e->m_pProp)
        e->m_pProp->_ckDup(props->thisProp());
    *a[0].pI2 = int16_t(e ? 1 : -1);
    r = PVariant::fromObject(PDispRef::adopt(props));
    return plat::P_S_OK;
}

// ---- geometry of some kinds

PHResult xeGetPointShape(PDispatch& self, PArgs, PVariant& r) {
    CZlEnt* e = xeEnt(self);
    if (!e)
        return xeShort(r, -1);
    // Kinds other than 2 answer 0, the same number as a point whose shape is 0; EntType tells them
    // apart.
    auto* p = e->ckType() == 2 ? dynamic_cast<CZlPoint*>(e) : nullptr;
    return xeShort(r, p ? p->byShape : 0);
}

PHResult xeGetRadius(PDispatch& self, PArgs a, PVariant& r) {
    CZlEnt* e = xeEnt(self);
    if (!e)
        return xeShort(r, -1);
    const int t = e->ckType();
    // Kind 7, the hole, is read through its CZlCirc part, so it shares the circle's branch. A kind
    // number whose cast fails falls through to 0.
    if (t == 3 || t == 7) {
        if (auto* c = dynamic_cast<CZlCirc*>(e)) {
            *a[0].pR8 = c->r;
            return xeShort(r, 1);
        }
    } else if (t == 4) {
        if (auto* c = dynamic_cast<CZlArc*>(e)) {
            *a[0].pR8 = c->r;
            return xeShort(r, 1);
        }
    }
    return xeShort(r, 0);
}

// Here 0 is a real answer, a flag that is not set, so an entity of another kind gives -1, just
// like a missing one.
PHResult xeGetArcRevFlag(PDispatch& self, PArgs, PVariant& r) {
    CZlEnt* e = xeEnt(self);
    if (!e)
        return xeShort(r, -1);
    if (auto* c = e->ckType() == 4 ? dynamic_cast<CZlArc*>(e) : nullptr)
        return xeShort(r, c->dir ? 1 : 0);
    if (auto* c = e->ckType() == 6 ? dynamic_cast<CZlEarc*>(e) : nullptr)
        return xeShort(r, c->dir ? 1 : 0);
    return xeShort(r, -1);
}

// Serves the full oval (kind 5) and its arc (kind 6). Local variables collect the values, so the
// arguments are written only once a kind has matched.
PHResult xeGetOvalData(PDispatch& self, PArgs a, PVariant& r) {
    CZlEnt* e = xeEnt(self);
    if (!e)
        return xeShort(r, -1);
    double ra = 0, rb = 0, angle = 0;
    if (auto* o = e->ckType() == 5 ? dynamic_cast<CZlOval*>(e) : nullptr) {
        ra = o->a, rb = o->b, angle = o->angle;
    } else if (auto* o = e->ckType() == 6 ? dynamic_cast<CZlEarc*>(e) : nullptr) {
        ra = o->a, rb = o->b, angle = o->angle;
    } else {
        return xeShort(r, 0);
    }
    *a[0].pR8 = ra;
    *a[1].pR8 = rb;
    *a[2].pR8 = angle * kXeDegPerRad;
    return xeShort(r, 1);
}

PHResult xeGetHoleAngle(PDispatch& self, PArgs a, PVariant& r) {
    CZlEnt* e = xeEnt(self);
    if (!e)
        return xeShort(r, -1);
    auto* h = e->ckType() == 7 ? dynamic_cast<CZlHole*>(e) : nullptr;
    if (!h)
        return xeShort(r, 0);
    *a[0].pR8 = h->m_dAngle * kXeDegPerRad;
    return xeShort(r, 1);
}

// A closed flag for two curve kinds: a byte of its own for kind 9, bit 0 of the flag word for kind
// 58. Other kinds give -1, since 0 is a real answer.
PHResult xeGetSplineFlag(PDispatch& self, PArgs, PVariant& r) {
    CZlEnt* e = xeEnt(self);
    if (!e)
        return xeShort(r, -1);
    if (auto* s = e->ckType() == 9 ? dynamic_cast<CZlSpline*>(e) : nullptr)
        return xeShort(r, s->m_byClose);
    if (auto* n = e->ckType() == 58 ? dynamic_cast<CZlNurbs*>(e) : nullptr)
        return xeShort(r, n->m_nurbs.m_wFlag & 1);
    return xeShort(r, -1);
}


// ---- fonts

// The bound entity's font for the font members; null with the member's answer already in r
// (-1 when the object no longer holds an entity, 0 when the entity has no font).
_CZlFont* xeFont(PDispatch& self, PVariant& r) {
    // Callers must return at once on null and leave r alone, as it already holds the answer.
    CZlEnt* e = xeEnt(self);
    _CZlFont* f = e ? e->ckVGet_CZlFont(0) : nullptr;
    if (!f)
        xeShort(r, e ? 0 : -1);
    return f;
}

PHResult xeGetFontSpec(PDispatch& self, PArgs a, PVariant& r) {
    const _CZlFont* f = xeFont(self, r);
    if (!f)
        return plat::P_S_OK;
    *a[0].pR8 = f->m_dHeight;
    *a[1].pR8 = f->m_dWidth;
    *a[2].pR8 = f->m_dLinePitch;
    *a[3].pR8 = f->m_dCharPitch;
    *a[4].pR8 = f->m_dSlant * kXeDegPerRad;
    *a[5].pI2 = f->m_byOldFont;
    return xeShort(r, 1);
}

PHResult xeGetFontSpec2(PDispatch& self, PArgs a, PVariant& r) {
    const _CZlFont* f = xeFont(self, r);
    if (!f)
        return plat::P_S_OK;
    // Angles outside 0 up to but not including 360 are reported as 0 and not wrapped: -90 goes out
    // as 0, not 270.
    double deg = _kGetFontDirAngle(f) * kXeDegPerRad;
    if (deg >= 360.0 || deg < 0.0)
        deg = 0.0;
    *a[0].pR8 = deg;
    *a[1].pR8 = f->m_dRefOffX;
    *a[2].pR8 = f->m_dRefOffY;
    return xeShort(r, 1);
}

PHResult xeGetFontName(PDispatch& self, PArgs a, PVariant& r) {
    const _CZlFont* f = xeFont(self, r);
    if (!f)
        return plat::P_S_OK;
    *a[0].pStr = static_cast<CxEntity&>(self).ckGetBase()->theZlFont().ckGetFontName(f->m_iFont);
    return xeShort(r, 1);
}

// Changes only the font of the entity's text. A name the base cannot find gives 0 and changes
// nothing.
PHResult xeSetFontName(PDispatch& self, PArgs a, PVariant& r) {
    _CZlFont* f = xeFont(self, r);
    if (!f)
        return plat::P_S_OK;
    auto& obj = static_cast<CxEntity&>(self);
    const int index = obj.ckGetBase()->ckFindFont(a[0].str);
    if (index < 0)
        return xeShort(r, 0);
    // The copy starts from the current font, so the fields other than m_iFont carry their present
    // values; the map marks FONT as the field to take over.
    _CZlFont copy = *f;
    copy.m_iFont = index;
    _CZlFontMap map;
    map.m_by[_CZlFontMap::FONT] = 1;
    f->ckChx_CZlFont(&copy, &map);
    CZlEntGrp* grp = obj.thisEntGrp();
    // Another font can change the text's extent. The entity's region is computed before the
    // group's, so that the group does not work with the old one.
    xeEnt(self)->ckCalReg2D(nullptr, grp);
    grp->ckReGetReg2D(nullptr, 0);
    return xeShort(r, 1);
}

// ---- leaders

bool xeIsLeaderKind(CZlEnt* e) {
    // The kinds that may have leader attributes. Each leader member asks this before it reads or
    // writes them.
    switch (e->ckType()) {
    case 21: case 22: case 23: case 24: case 56: case 57: return true;
    default: return false;
    }
}

// The short form gives three of the five leader values. Its third value is m_dSize2, which the
// extended form gives as its fourth.
PHResult xeGetPointerSpec(PDispatch& self, PArgs a, PVariant& r) {
    CZlEnt* e = xeEnt(self);
    if (!e)
        return xeShort(r, -1);
    _CZlPointrerAttr attr;
    if (!xeIsLeaderKind(e) || !_CZlPointrerAttr::s_ckGetCZlPointrerAttr(e, &attr))
        return xeShort(r, 0);
    *a[0].pI2 = attr.m_byTermKind;
    *a[1].pR8 = attr.m_dTermSize;
    *a[2].pR8 = attr.m_dSize2;
    return xeShort(r, 1);
}

// m_dSize3 goes out before m_dSize2. SetPointerSpecEx takes its arguments in this same order, so
// values read here can be passed straight back.
PHResult xeGetPointerSpecEx(PDispatch& self, PArgs a, PVariant& r) {
    CZlEnt* e = xeEnt(self);
    if (!e)
        return xeShort(r, -1);
    _CZlPointrerAttr attr;
    if (!xeIsLeaderKind(e) || !_CZlPointrerAttr::s_ckGetCZlPointrerAttr(e, &attr))
        return xeShort(r, 0);
    *a[0].pI2 = attr.m_byTermKind;
    *a[1].pR8 = attr.m_dTermSize;
    *a[2].pR8 = attr.m_dSize3;
    *a[3].pR8 = attr.m_dSize2;
    *a[4].pI2 = attr.m_byKind2;
    return xeShort(r, 1);
}

// Checks and applies the leader attributes the kind has; 0 for the first value out of range.
int xeSetLeader(CxEntity& obj, CZlEnt* e, int kind, double size, double third, double second, int code) {
    _CZlPointerMap map;
    // Prepares the map for the entity's kind; the loop below relies on the 0x40 marks in it.
    map.ckInitEnt(e->ckType(), 1);
    _CZlPointrerAttr attr;
    // Written so that NaN fails too, as both comparisons are then false.
    auto sizeOk = [](double v) { return v >= 1e-6 && v <= 1e15; };
    struct Field {
        int byte;
        bool ok;
    };
    // The order decides which bad value is met first, but not the result: any failure gives 0.
    const Field fields[] = {{_CZlPointerMap::TERM_SIZE, sizeOk(size)},
                            {_CZlPointerMap::TERM_KIND, kind >= 0 && kind <= 4},
                            {_CZlPointerMap::SIZE2, sizeOk(second)},
                            {_CZlPointerMap::SIZE3, sizeOk(third)},
                            {_CZlPointerMap::KIND2, code >= 0 && code <= 7}};
    for (const Field& f : fields) {
        // A byte with 0x40 marks a value this kind does not have. It is skipped before the range
        // test, so a caller may pass anything for it.
        if (map.m_by[f.byte] & 0x40)
            continue;
        // Nothing has been applied yet, so one bad value, such as a terminator kind of 5, leaves
        // the entity entirely unchanged.
        if (!f.ok)
            return 0;
        map.m_by[f.byte] |= 1;
    }
    attr.m_dTermSize = size;
    attr.m_byTermKind = BYTE(kind);
    attr.m_dSize2 = second;
    attr.m_dSize3 = third;
    attr.m_byKind2 = BYTE(code);
    _CZlPointrerAttr::s_ckChxCZlPointrerAttr(e, attr, map);
    CZlEntGrp* grp = obj.thisEntGrp();
    e->ckCalReg2D(nullptr, grp);
    grp->ckReGetReg2D(nullptr, 0);
    return 1;
}

// The one size in a[2] is used for both SIZE3 and SIZE2, and KIND2 is set to 0, as far as the kind
// has them. Use the extended form to set these separately.
PHResult xeSetPointerSpec(PDispatch& self, PArgs a, PVariant& r) {
    CZlEnt* e = xeEnt(self);
    if (!e)
        return xeShort(r, -1);
    if (!xeIsLeaderKind(e))
        return xeShort(r, 0);
    return xeShort(r, xeSetLeader(static_cast<CxEntity&>(self), e, a[0].i2, a[1].r8, a[2].r8, a[2].r8, 0));
}

PHResult xeSetPointerSpecEx(PDispatch& self, PArgs a, PVariant& r) {
    CZlEnt* e = xeEnt(self);
    if (!e)
        return xeShort(r, -1);
    if (!xeIsLeaderKind(e))
        return xeShort(r, 0);
    // The fourth parameter of xeSetLeader is the third size and the fifth the second size,
    // matching the order in which GetPointerSpecEx gives them.
    return xeShort(r, xeSetLeader(static_cast<CxEntity&>(self), e, a[0].i2, a[1].r8, a[2].r8, a[3].r8, a[4].i2));
}

// ---- dimensions

CZlDim* xeDim(CZlEnt* e) { return e->ckIsDimEnt() ? dynamic_cast<CZlDim*>(e) : nullptr; }

// Reads the terminators at both ends and their length from the extended attributes, which are
// fetched with the help of the base.
PHResult xeGetVedEz(PDispatch& self, PArgs a, PVariant& r) {
    CZlEnt* e = xeEnt(self);
    if (!e)
        return xeShort(r, -1);
    CZlDim* d = xeDim(e);
    if (!d)
        return xeShort(r, 0);
    CZlDimExAttr attr;
    d->ckGetCZlDimExAttr(static_cast<CxEntity&>(self).ckGetBase(), &attr);
    *a[0].pI2 = attr.m_byTermStart;
    *a[1].pI2 = attr.m_byTermEnd;
    *a[2].pR8 = attr.m_dTermLength;
    return xeShort(r, 1);
}

PHResult xeGetDimEtc(PDispatch& self, PArgs a, PVariant& r) {
    CZlEnt* e = xeEnt(self);
    if (!e)
        return xeShort(r, -1);
    CZlDim* d = xeDim(e);
    if (!d)
        return xeShort(r, 0);
    CZlDimExAttr attr;
    d->ckGetCZlDimExAttr(static_cast<CxEntity&>(self).ckGetBase(), &attr);
    *a[0].pI2 = attr.m_byDecimals;
    *a[1].pI2 = attr.m_byZeroOmit;
    return xeShort(r, 1);
}

// Applies the marked extended attributes, updates the dimension and the group's region.
void xeApplyDimEx(CxEntity& obj, CZlDim* d, const CZlDimExAttr& attr, const _CZlDimExMap& map) {
    // The attributes must be in place before ckUpdateEnt rebuilds the dimension, and the group's
    // region comes last because it depends on the result.
    CZlEntGrp* grp = obj.thisEntGrp();
    d->ckChxCZlDimExAttr(grp, &attr, &map);
    d->ckUpdateEnt(nullptr, grp);
    grp->ckReGetReg2D(nullptr, 0);
}

// Byte positions of the extended attributes' change map.
constexpr int kXeMapTermLength = 7, kXeMapTermStart = 13, kXeMapTermEnd = 14, kXeMapDecimals = 23,
              kXeMapZeroOmit = 24;

PHResult xeSetVedEz(PDispatch& self, PArgs a, PVariant& r) {
    CZlEnt* e = xeEnt(self);
    if (!e)
        return xeShort(r, -1);
    CZlDim* d = xeDim(e);
    const int k1 = a[0].i2, k2 = a[1].i2;
    const double size = a[2].r8;
    // The size test is negated as a whole so that NaN is refused as well. All arguments are
    // checked before anything changes.
    if (!d || k1 < 0 || k1 > 4 || k2 < 0 || k2 > 4 || !(size >= 1e-6 && size <= 1e15))
        return xeShort(r, 0);
    CZlDimExAttr attr{};
    _CZlDimExMap map;
    // Every byte is cleared first. A stray mark would make the dimension take over one of the
    // zeroed fields of attr.
    std::fill(std::begin(map.m_by), std::end(map.m_by), BYTE(0));
    attr.m_dTermLength = size;
    attr.m_byTermStart = BYTE(k1);
    attr.m_byTermEnd = BYTE(k2);
    map.m_by[kXeMapTermLength] = map.m_by[kXeMapTermStart] = map.m_by[kXeMapTermEnd] = 1;
    xeApplyDimEx(static_cast<CxEntity&>(self), d, attr, map);
    return xeShort(r, 1);
}

PHResult xeSetDimEtc(PDispatch& self, PArgs a, PVariant& r) {
    CZlEnt* e = xeEnt(self);
    if (!e)
        return xeShort(r, -1);
    CZlDim* d = xeDim(e);
    if (!d || a[0].i2 < 0)
        return xeShort(r, 0);
    CZlDimExAttr attr{};
    _CZlDimExMap map;
    std::fill(std::begin(map.m_by), std::end(map.m_by), BYTE(0));
    // Large numbers are limited before the cast: 300 is stored as 255, where a plain cast would
    // give 44.
    attr.m_byDecimals = BYTE(std::min<int>(a[0].i2, 255));
    // Any nonzero argument counts as on and is stored as 1.
    attr.m_byZeroOmit = a[1].i2 ? 1 : 0;
    map.m_by[kXeMapDecimals] = map.m_by[kXeMapZeroOmit] = 1;
    xeApplyDimEx(static_cast<CxEntity&>(self), d, attr, map);
    return xeShort(r, 1);
}

// Steps shared by the two scale members: a dimension that may take the scale (1 always),
// within 0.001 to 10000. Null when refused.
CZlDim* xeScaleDim(CZlEnt* e, double scale) {
    CZlDim* d = xeDim(e);
    // A scale of exactly 1 is accepted even by a dimension that does not allow a change, so a
    // scale can always be reset.
    if (!d || (scale != 1.0 && !d->ckIsAbleChxDimScale()))
        return nullptr;
    // NaN fails this test too. The lower limit also keeps the callers' 1.0 / scale away from a
    // division by zero.
    if (!(scale >= 0.001 && scale <= 10000.0))
        return nullptr;
    return d;
}

// Passes the scale on as text and then updates the dimension before the group, in the same order
// as xeApplyDimEx.
void xeApplyScale(CxEntity& obj, CZlDim* d, const QByteArray& text) {
    CZlEntGrp* grp = obj.thisEntGrp();
    d->ckChxDimScale(grp, text.constData());
    d->ckUpdateEnt(nullptr, grp);
    grp->ckReGetReg2D(nullptr, 0);
}

PHResult xeSetDimScale(PDispatch& self, PArgs a, PVariant& r) {
    CZlEnt* e = xeEnt(self);
    if (!e)
        return xeShort(r, -1);
    const double scale = a[0].r8;
    CZlDim* d = xeScaleDim(e, scale);
    if (!d)
        return xeShort(r, 0);
    QByteArray text = tfDouble2Fraction(scale);
    // A fraction of more than 11 characters is replaced by a rounded one with 1 on one side.
    // 3.14159265 then becomes 3.14159/1 and 0.3 becomes 1/3.33333; within the allowed range this
    // form has at most 9 characters.
    if (text.size() > 11)
        text = scale < 1.0 ? QByteArray::number(1.0 / scale, 'g', 6).prepend("1/")
                           : QByteArray::number(scale, 'g', 6).append("/1");
    xeApplyScale(static_cast<CxEntity&>(self), d, text);
    if (scale == 1.0)
        d->m_dimAttr.ckSetDimA_textFlag(0);
    return xeShort(r, 1);
}

// Takes the scale as text. Text that strtoans cannot read gives 0, as does a scale that xeScaleDim
// refuses.
PHResult xeSetDimScaleStr(PDispatch& self, PArgs a, PVariant& r) {
    CZlEnt* e = xeEnt(self);
    if (!e)
        return xeShort(r, -1);
    double scale = 0;
    if (!strtoans(reinterpret_cast<const char16_t*>(a[0].str.utf16()), &scale))
        return xeShort(r, 0);
    CZlDim* d = xeScaleDim(e, scale);
    if (!d)
        return xeShort(r, 0);
    if (scale == 1.0)
        d->m_dimAttr.ckSetDimA_textFlag(0);
    // Written as one over a number whatever its size: 0.5 becomes 1/2, and 2 becomes 1/0.5.
    xeApplyScale(static_cast<CxEntity&>(self), d, QByteArray::number(1.0 / scale, 'g', 6).prepend("1/"));
    return xeShort(r, 1);
}

// Answers the number of pattern values. As 0 means a pattern without values, both a missing entity
// and one that is not a fill give -1.
PHResult xeGetFillPattern(PDispatch& self, PArgs a, PVariant& r) {
    CZlEnt* e = xeEnt(self);
    auto* fill = e && e->ckType() == 49 ? dynamic_cast<CZlFill*>(e) : nullptr;
    if (!fill)
        return xeShort(r, -1);
    const int type = fill->ckGetFillType();
    // The pattern size is in bytes and each value is an 8-byte double, so 24 bytes make 3 values.
    const int n = CZlFill::_ckGetPatternSize(type) / 8;
    *a[0].pI2 = int16_t(type - 1);
    // The type, counted from 0, has already been written at this point, so the caller gets it even
    // when there are no values or the array is refused.
    if (n == 0)
        return xeShort(r, 0);
    double* out = plat::pPointArg(a[1], size_t(n));
    if (!out)
        return xeShort(r, -1);
    const double* have = fill->ckGetPatValues();
    const int cn = fill->ckGetPatValueCn();
    // The pattern type sets how many values go out. Those the fill does not hold are written as 0,
    // so the caller's array has no leftovers.
    for (int i = 0; i < n; ++i)
        out[i] = have && i < cn ? have[i] : 0.0;
    // Angles cross in degrees: the first value, the first two for type 2.
    switch (type) {
    // Converts the second value and then falls through on purpose to convert the first.
    case 2: out[1] *= kXeDegPerRad; [[fallthrough]];
    case 1: case 3: case 8: case 10: case 12: case 13: case 14: out[0] *= kXeDegPerRad; break;
    default: break;
    }
    return xeShort(r, n);
}

// ---- blocks and file references

PHResult xeGetSymbData(PDispatch& self, PArgs a, PVariant& r) {
    CZlEnt* e = xeEnt(self);
    if (!e)
        return xeShort(r, -1);
    auto* b = e->ckType() == 99 ? dynamic_cast<CZlBlock*>(e) : nullptr;
    if (!b)
        return xeShort(r, 0);
    *a[0].pStr = b->m_strName;
    *a[1].pR8 = b->m_dAngle * kXeDegPerRad;
    *a[2].pR8 = b->m_dScale;
    return xeShort(r, 1);
}

// Kinds 28 and 29 share one class here. The text that goes out is the reference's path.
PHResult xeGetRefEntData(PDispatch& self, PArgs a, PVariant& r) {
    CZlEnt* e = xeEnt(self);
    if (!e)
        return xeShort(r, -1);
    auto* ref = (e->ckType() == 28 || e->ckType() == 29) ? dynamic_cast<CZlRefEnt*>(e) : nullptr;
    if (!ref)
        return xeShort(r, 0);
    *a[0].pStr = ref->theZlPathRef();
    *a[1].pR8 = ref->m_dAngle * kXeDegPerRad;
    *a[2].pR8 = ref->m_dScale;
    return xeShort(r, 1);
}


// Each row names a member, its result kind and its argument kinds. The functions read a[0], a[1]
// and so on without checking count or kind, so a row and its function must change together: the
// kS, kS, kD of SetVedEz matches its reads of a[0].i2, a[1].i2 and a[2].r8.
const plat::PMember kXeMembers[] = {
    plat::pGet("Id", PKind::Long, xeId),
    xeAttrProp<XeAttr::Color>("Color"),
    xeAttrProp<XeAttr::Color2>("Color2"),
    xeAttrProp<XeAttr::ColorEx>("ColorEx"),
    xeAttrProp<XeAttr::Color2Ex>("Color2Ex"),
    xeAttrProp<XeAttr::LType>("LType"),
    xeAttrProp<XeAttr::Pen>("Pen"),
    xeAttrProp<XeAttr::Pen2>("Pen2"),
    xeAttrProp<XeAttr::Const>("Const"),
    xeAttrProp<XeAttr::Layer>("Layer"),
    plat::pGet("EntType", PKind::Short, xeEntType),
    plat::pMethod("GetPointsCn", PKind::Short, {}, xeGetPointsCn),
    plat::pMethod("GetPoints", PKind::Short, {kV}, xeGetPoints),
    plat::pMethod("IsSelected", PKind::Bool, {}, xeIsSelected),
    plat::pMethod("GetString", PKind::Short, {kOutT}, xeGetString),
    plat::pMethod("GetPointAt", PKind::Short, {kS, kV}, xeGetPointAt),
    plat::pMethod("AddPropItem", PKind::Short, {kT, kT}, xeAddPropItem),
    plat::pMethod("DelPropItem", PKind::Short, {kT}, xeDelPropItem),
    plat::pMethod("GetPropCount", PKind::Short, {}, xeGetPropCount),
    plat::pMethod("GetPropItem", PKind::Short, {kS, kOutT, kOutT}, xeGetPropItem),
    plat::pMethod("InsPropItem", PKind::Short, {kS, kT, kT}, xeInsPropItem),
    plat::pMethod("ChxPropItem", PKind::Short, {kS, kT, kT}, xeChxPropItem),
    plat::pMethod("ChxPropName", PKind::Short, {kT, kT}, xeChxPropName),
    plat::pMethod("SetPropArray", PKind::Short, {kO}, xeSetPropArray),
    plat::pMethod("DlgPropEdit", PKind::Short, {}, xeDlgPropEdit),
    plat::pMethod("DlgPropSelItem", PKind::Short, {kOutT, kOutT}, xeDlgPropSelItem),
    plat::pMethod("RemoveAllProp", PKind::Short, {}, xeRemoveAllProp),
    plat::pMethod("GetPropArray", PKind::Object, {kOutS}, xeGetPropArray),
    plat::pMethod("GetFontSpec", PKind::Short, {kOutD, kOutD, kOutD, kOutD, kOutD, kOutS}, xeGetFontSpec),
    plat::pMethod("GetPointShape", PKind::Short, {}, xeGetPointShape),
    plat::pMethod("GetRadius", PKind::Short, {kOutD}, xeGetRadius),
    plat::pMethod("GetArcRevFlag", PKind::Short, {}, xeGetArcRevFlag),
    plat::pMethod("GetPointerSpec", PKind::Short, {kOutS, kOutD, kOutD}, xeGetPointerSpec),
    plat::pMethod("GetFillPattern", PKind::Short, {kOutS, kV}, xeGetFillPattern),
    plat::pMethod("GetSymbData", PKind::Short, {kOutT, kOutD, kOutD}, xeGetSymbData),
    plat::pMethod("GetOvalData", PKind::Short, {kOutD, kOutD, kOutD}, xeGetOvalData),
    plat::pMethod("GetHoleAngle", PKind::Short, {kOutD}, xeGetHoleAngle),
    plat::pMethod("GetSplineFlag", PKind::Short, {}, xeGetSplineFlag),
    plat::pMethod("GetRefEntData", PKind::Short, {kOutT, kOutD, kOutD}, xeGetRefEntData),
    plat::pMethod("GetFontSpec2", PKind::Short, {kOutD, kOutD, kOutD}, xeGetFontSpec2),
    plat::pMethod("GetVedEz", PKind::Short, {kOutS, kOutS, kOutD}, xeGetVedEz),
    plat::pMethod("SetVedEz", PKind::Short, {kS, kS, kD}, xeSetVedEz),
    plat::pMethod("SetPointerSpec", PKind::Short, {kS, kD, kD}, xeSetPointerSpec),
    plat::pMethod("GetFontName", PKind::Short, {kOutT}, xeGetFontName),
    plat::pMethod("SetFontName", PKind::Short, {kT}, xeSetFontName),
    plat::pMethod("SetDimScale", PKind::Short, {kD}, xeSetDimScale),
    plat::pMethod("SetDimScaleStr", PKind::Short, {kT}, xeSetDimScaleStr),
    plat::pMethod("GetDimEtc", PKind::Short, {kOutS, kOutS}, xeGetDimEtc),
    plat::pMethod("SetDimEtc", PKind::Short, {kS, kS}, xeSetDimEtc),
    plat::pMethod("GetPointerSpecEx", PKind::Short, {kOutS, kOutD, kOutD, kOutD, kOutS}, xeGetPointerSpecEx),
    plat::pMethod("SetPointerSpecEx", PKind::Short, {kS, kD, kD, kD, kS}, xeSetPointerSpecEx),
};
// Stops the build when a row is lost or added by accident; an intended change has to update the
// number as well.
static_assert(std::size(kXeMembers) == 51);

} // namespace

// Ties the table to the class; ckClassInfo of an object leads here.
const plat::PClassInfo CxEntity::s_info{"CxEntity", nullptr, kXeMembers};
