/*
 * Holds a set of entity attributes together with a check map that tells which of them count, and
 * offers both as properties. A put tests the value, stores it and sets the field's check bit; a
 * value out of range clears the bit instead. A get looks at the bit first and gives 0 for an
 * unchecked field. The colour helpers convert between stored colours and two numberings, so two
 * properties can show one stored colour.
 */
#include "automation/ent_attr_x.h"

using plat::PArgs;
using plat::PDispatch;
using plat::PHResult;
using plat::PKind;
using plat::PVariant;

int xaGetColor16(const MCOLOR& c) {
    // A direct colour reads as the nearest of the sixteen whatever its palette index.
    if (!c.isIndexColor()) {
        // The call needs a place for the distance, which is not used afterwards.
        int dist = 0;
        return zlNearColor(c.m_dwRgb & 0xFFFFFF, dist);
    }
    const int v = c.Index(1);
    return v >= 1 && v <= 16 ? v : 1;
}

// A refused value leaves c untouched; xaPut relies on the false result to uncheck the field.
bool xaSetColor16(MCOLOR& c, int v) {
    if (v < 1 || v > MCOLOR::kMaxIndex)
        return false;
    c.setIndexCvt(v);
    return true;
}

int xaGetColorEx(const MCOLOR& c) {
    const int p = c.m_wIndex;
    // Index 256 reads as 9 and 263 as 16, 1 to 8 stay, and 9 reads as 25, which leaves 9-16 free
    // for the indexes from 256 up.
    return p >= 256 ? p - 247 : p <= 8 ? p : p + 16;
}

bool xaSetColorEx(MCOLOR& c, int v) {
    if (v < 1 || v > 279)
        return false;
    // The reverse of xaGetColorEx, except that some numbers share an index: 17 is stored as 1 and
    // reads back as 1, and 272 is stored as 256 and reads back as 9.
    c.setIndex(v <= 8 ? v : v <= 16 ? v + 247 : v - 16);
    return true;
}

// Group 1 gives 1, group 3 gives 4 and group 10 gives 512; other numbers give 0, which is no group
// bit.
int xaGroupNoToBit(int n) { return n >= 1 && n <= 10 ? 1 << (n - 1) : 0; }

namespace {

// The attribute fields, by check-map byte.
enum class XaField { Const, Color, Color2, ColorEx, Color2Ex, Pen, Pen2, LType, Group, Layer };

// Color and ColorEx share one map byte, as do Color2 and Color2Ex. A refused put through one
// numbering therefore unchecks the other as well.
constexpr int xaMapByte(XaField f) {
    switch (f) {
    case XaField::Const: return _CZlEntAttrMAP::CLINE;
    case XaField::Color:
    case XaField::ColorEx: return _CZlEntAttrMAP::COLOR1;
    case XaField::Color2:
    case XaField::Color2Ex: return _CZlEntAttrMAP::COLOR2;
    case XaField::Pen: return _CZlEntAttrMAP::PEN1;
    case XaField::Pen2: return _CZlEntAttrMAP::PEN2;
    case XaField::LType: return _CZlEntAttrMAP::LTYPE;
    case XaField::Group: return _CZlEntAttrMAP::GROUP;
    case XaField::Layer: return _CZlEntAttrMAP::LAYER;
    }
    return 0;
}

template <XaField F>
PHResult xaGet(PDispatch& self, PArgs, PVariant& r) {
    auto& obj = static_cast<CxEntAttr&>(self);
    const _CZlEntAttr& a = obj.thisAttr();
    int v = 0;
    if (obj.thisMap().m_by[xaMapByte(F)] & ZLMAP_CHECKED) {
        switch (F) {
        // A checked field gives 1 or 2, so 0 remains free to mean unchecked.
        case XaField::Const: v = (a.m_wFlag & _CZlEntAttr::CLINE) ? 2 : 1; break;
        case XaField::Color: v = xaGetColor16(a.m_mcColor1); break;
        case XaField::Color2: v = xaGetColor16(a.m_mcColor2); break;
        case XaField::ColorEx: v = xaGetColorEx(a.m_mcColor1); break;
        case XaField::Color2Ex: v = xaGetColorEx(a.m_mcColor2); break;
        case XaField::Pen: v = a.m_byPen1; break;
        case XaField::Pen2: v = a.m_byPen2; break;
        case XaField::LType: v = a.m_byLType; break;
        case XaField::Group: v = a.m_wGroup; break;
        case XaField::Layer: v = a.m_wLayer; break;
        }
    }
    r = PVariant::fromShort(int16_t(v));
    return plat::P_S_OK;
}

// A refused value still returns P_S_OK; its effect is the cleared check bit. Putting 0 into Pen
// thus unsets it, while m_byPen1 keeps its former value.
template <XaField F>
PHResult xaPut(PDispatch& self, const PVariant& value) {
    auto& obj = static_cast<CxEntAttr&>(self);
    _CZlEntAttr& a = obj.thisAttr();
    const int v = value.i2;
    bool ok = false;
    switch (F) {
    case XaField::Const:
        ok = v == 1 || v == 2;
        if (ok)
            a.m_wFlag = WORD(v == 2 ? a.m_wFlag | _CZlEntAttr::CLINE : a.m_wFlag & ~_CZlEntAttr::CLINE);
        break;
    case XaField::Color: ok = xaSetColor16(a.m_mcColor1, v); break;
    case XaField::Color2: ok = xaSetColor16(a.m_mcColor2, v); break;
    case XaField::ColorEx: ok = xaSetColorEx(a.m_mcColor1, v); break;
    case XaField::Color2Ex: ok = xaSetColorEx(a.m_mcColor2, v); break;
    case XaField::Pen:
    case XaField::Pen2:
        ok = v >= 1 && v <= 8;
        if (ok)
            (F == XaField::Pen ? a.m_byPen1 : a.m_byPen2) = BYTE(v);
        break;
    case XaField::LType:
        ok = v >= 1 && v <= 16;
        if (ok)
            a.m_byLType = BYTE(v);
        break;
    case XaField::Group:
        // Groups 1-10 only: bits beyond them (1024 and above, or a negative word) unset it.
        ok = v >= 0 && v < 1024;
        if (ok)
            a.m_wGroup = WORD(v);
        break;
    case XaField::Layer:
        ok = v >= 1 && v <= 255;
        if (ok)
            a.m_wLayer = WORD(v);
        break;
    }
    BYTE& bit = obj.thisMap().m_by[xaMapByte(F)];
    // Changes the check bit alone and keeps the other bits of the map byte.
    bit = BYTE(ok ? bit | ZLMAP_CHECKED : bit & ~ZLMAP_CHECKED);
    return plat::P_S_OK;
}

PHResult xaGetColorC(PDispatch&, PArgs, PVariant& r) {
    r = PVariant::fromShort(0);
    return plat::P_S_OK;
}

PHResult xaPutColorC(PDispatch&, const PVariant&) { return plat::P_S_OK; }

PHResult xaGroupNoToBitCall(PDispatch&, PArgs a, PVariant& r) {
    r = PVariant::fromShort(int16_t(xaGroupNoToBit(a[0].i2)));
    return plat::P_S_OK;
}

// Takes getter and setter from the same field, so a row cannot pair two different ones.
template <XaField F>
constexpr plat::PMember xaProp(const char* name) {
    return plat::pGetPut(name, PKind::Short, xaGet<F>, xaPut<F>);
}

const plat::PMember kXaMembers[] = {
    xaProp<XaField::Color>("Color"),
    xaProp<XaField::Color2>("Color2"),
    xaProp<XaField::ColorEx>("ColorEx"),
    xaProp<XaField::Color2Ex>("Color2Ex"),
    plat::pGetPut("ColorC", PKind::Short, xaGetColorC, xaPutColorC),
    xaProp<XaField::Pen>("Pen"),
    xaProp<XaField::Pen2>("Pen2"),
    xaProp<XaField::LType>("LType"),
    xaProp<XaField::Group>("Group"),
    xaProp<XaField::Layer>("Layer"),
    xaProp<XaField::Const>("Const"),
    plat::pMethod("GroupNoToBit", PKind::Short, {{PKind::Short}}, xaGroupNoToBitCall),
};

} // namespace

// The handlers cast to CxEntAttr without a check, so this table fits objects of that class and
// those derived from it.
const plat::PClassInfo CxEntAttr::s_info{"CxEntAttr", nullptr, kXaMembers};

CxEntAttr::CxEntAttr() = default;
