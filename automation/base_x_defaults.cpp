// The facade's defaults, layers, paper scale, stacks and style files. None of these members is
// undoable or marks the document modified; every setter checks all its arguments before it
// stores any of them.

#include "automation/base_x_parts.h"
#include "automation/base_x_util.h"
#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/core/head_io.h"
#include "db/core/env.h"
#include "db/core/num_util.h"
#include "db/core/pic_info.h"
#include "db/text/font_table.h"
#include "ui/settings/numeric_entry.h"
#include "ui/settings/profile_env.h"
#include "ui/settings/profile_init.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace bx;
using plat::PArgs;
using plat::PDispatch;
using plat::PHResult;
using plat::PKind;
using plat::PVariant;
using plat::pMethod;

namespace {

constexpr double kBig = 1e15;

bool bxIn(double v, double lo, double hi) { return v >= lo && v <= hi; } // false for NaN

CZlDef* bxDef(PDispatch& d) {
    CZlBase* db = self(d).GetZlBase();
    return db ? db->thisDef() : nullptr;
}

// ---- character sizes: height, width, Y increment, X increment, slant ----

enum class BxSpec { Text, DimText, Pointer, PlistTitle, PlistValue };

double* bxSpec(CZlDef* def, BxSpec which) {
    switch (which) {
    case BxSpec::Text: return def->ckGetDefText()->m_dVal;
    case BxSpec::DimText: return def->ckGetDefDimTx()->m_dVal;
    case BxSpec::Pointer: return def->ckGetDefPointer()->m_dVal;
    case BxSpec::PlistTitle: return def->ckGetDefPList()->m_font[0].m_dVal;
    case BxSpec::PlistValue: return def->ckGetDefPList()->m_font[1].m_dVal;
    }
    return nullptr;
}

template <BxSpec W, bool Round>
PHResult bxGetCspec(PDispatch& d, PArgs a, PVariant&) {
    CZlDef* def = bxDef(d);
    if (!def) return plat::P_E_FAIL;
    const double* v = bxSpec(def, W);
    *a[0].pR8 = v[0];
    *a[1].pR8 = v[1];
    *a[2].pR8 = v[3];
    *a[3].pR8 = v[2];
    *a[4].pR8 = Round ? bxDegOut(v[4]) : v[4] * kDegPerRad;
    return plat::P_S_OK;
}

template <BxSpec W>
PHResult bxSetCspec(PDispatch& d, PArgs a, PVariant& r) {
    CZlDef* def = bxDef(d);
    const double h = a[0].r8, w = a[1].r8, yinc = a[2].r8, xinc = a[3].r8, slant = a[4].r8;
    if (!def || !bxIn(h, 1e-6, kBig) || !bxIn(w, 1e-6, kBig) || !bxIn(yinc, 0, kBig) || !bxIn(xinc, 0, kBig) ||
        !bxIn(slant, 45, 135))
        return retShort(r, 0);
    double* v = bxSpec(def, W);
    v[0] = h;
    v[1] = w;
    v[2] = xinc;
    v[3] = yinc;
    v[4] = slant * kRadPerDeg;
    return retShort(r, 1);
}

PHResult bxGetDefSTCspec(PDispatch& d, PArgs a, PVariant&) {
    CZlDef* def = bxDef(d);
    if (!def) return plat::P_E_FAIL;
    const ZlDefSymTx& s = *def->ckGetDefSymTx();
    *a[0].pR8 = s.m_dVal[0];
    *a[1].pR8 = s.m_dVal[1];
    *a[2].pR8 = bxDegOut(s.m_dVal[2]);
    return plat::P_S_OK;
}

PHResult bxSetDefSTCspec(PDispatch& d, PArgs a, PVariant& r) {
    CZlDef* def = bxDef(d);
    if (!def || !bxIn(a[0].r8, 1e-6, kBig) || !bxIn(a[1].r8, 1e-6, kBig) || !bxIn(a[2].r8, 45, 135))
        return retShort(r, 0);
    ZlDefSymTx& s = *def->ckGetDefSymTx();
    s.m_dVal[0] = a[0].r8;
    s.m_dVal[1] = a[1].r8;
    s.m_dVal[2] = a[2].r8 * kRadPerDeg;
    return retShort(r, 1);
}

// ---- justification and direction ----

PHResult bxGetDefJust(PDispatch& d, PArgs, PVariant& r) {
    CZlDef* def = bxDef(d);
    return retShort(r, def ? def->ckGetDefText()->m_byKind : 0);
}

PHResult bxSetDefJust(PDispatch& d, PArgs a, PVariant& r) {
    CZlDef* def = bxDef(d);
    const int j = a[0].i2;
    if (!def || j < 1 || j > 9) return retShort(r, 0);
    const int previous = def->ckGetDefText()->m_byKind;
    def->ckGetDefText()->m_byKind = BYTE(j);
    def->ckGetDefSymTx()->m_byKind = BYTE(j);
    return retShort(r, previous);
}

PHResult bxGetDefSTRota(PDispatch& d, PArgs, PVariant& r) {
    CZlDef* def = bxDef(d);
    return retDouble(r, def ? bxDegOut(def->ckGetDefText()->m_dVal[5]) : 0.0);
}

PHResult bxSetDefSTRota(PDispatch& d, PArgs a, PVariant& r) {
    CZlDef* def = bxDef(d);
    if (!def || !bxIn(a[0].r8, -360, 360)) return retShort(r, 0);
    def->ckGetDefText()->m_dVal[5] = a[0].r8 * kRadPerDeg;
    def->ckGetDefSymTx()->m_dVal[3] = a[0].r8 * kRadPerDeg;
    return retShort(r, 1);
}

// ---- fonts ----

DWORD* bxFont(CZlDef* def, BxSpec which) {
    switch (which) {
    case BxSpec::Text: return &def->ckGetDefText()->m_dwV;
    case BxSpec::DimText: return &def->ckGetDefDimTx()->m_dwV;
    case BxSpec::Pointer: return &def->ckGetDefPointer()->m_dwV;
    case BxSpec::PlistTitle: return &def->ckGetDefPList()->m_font[0].m_dwV;
    case BxSpec::PlistValue: return &def->ckGetDefPList()->m_font[1].m_dwV;
    }
    return nullptr;
}

template <BxSpec W>
PHResult bxGetFont(PDispatch& d, PArgs, PVariant& r) {
    CZlBase* db = self(d).GetZlBase();
    if (!db) return retString(r, QString());
    return retString(r, db->theZlFont().ckGetFontName(int(*bxFont(db->thisDef(), W))));
}

template <BxSpec W>
PHResult bxSetFont(PDispatch& d, PArgs a, PVariant& r) {
    CZlBase* db = self(d).GetZlBase();
    if (!db || a[0].str.isEmpty()) return retShort(r, 0);
    const int index = db->ckFindFont(a[0].str);
    if (index < 0) return retShort(r, 0);
    *bxFont(db->thisDef(), W) = DWORD(index);
    return retShort(r, 1);
}

// ---- dimensions ----

PHResult bxGetDefDspec(PDispatch& d, PArgs a, PVariant&) {
    CZlDef* def = bxDef(d);
    if (!def) return plat::P_E_FAIL;
    const tagTvDefDIM& m = *def->ckGetDefDim();
    *a[0].pR8 = m.m_dVal[0];
    *a[1].pR8 = m.m_dVal[1];
    *a[2].pR8 = m.m_dVal[2];
    *a[3].pR8 = m.m_dVal[3];
    *a[4].pR8 = m.m_dV3;
    *a[5].pI2 = m.m_byV4;
    *a[6].pI2 = int16_t(def->ckGetDefCommaFlag());
    *a[7].pI2 = int16_t(def->ckIsDefZeroDisp());
    *a[8].pI2 = m.m_byV1;
    return plat::P_S_OK;
}

PHResult bxSetDefDspec(PDispatch& d, PArgs a, PVariant& r) {
    CZlDef* def = bxDef(d);
    const int tmtp = a[5].i2, comma = a[6].i2, dplce = a[8].i2;
    if (!def || !bxIn(a[0].r8, -1000, 1000) || !bxIn(a[1].r8, 0, kBig) || !bxIn(a[2].r8, 0, kBig) ||
        !bxIn(a[3].r8, 0, kBig) || !bxIn(a[4].r8, 0, kBig) || tmtp < 0 || tmtp > 4 || comma < 0 || comma > 2 ||
        dplce < 0 || dplce > 6)
        return retShort(r, 0);
    tagTvDefDIM& m = *def->ckGetDefDim();
    m.m_dVal[0] = a[0].r8;
    m.m_dVal[1] = a[1].r8;
    m.m_dVal[2] = a[2].r8;
    m.m_dVal[3] = a[3].r8;
    m.m_dV3 = a[4].r8;
    m.m_byV4 = BYTE(tmtp);
    def->ckSetDefCommaFlag(comma);
    def->ckSetDefZeroDisp(a[7].i2 != 0 ? 1 : 0);
    m.m_byV1 = BYTE(dplce);
    return retShort(r, 1);
}

PHResult bxGetDefDLspec(PDispatch& d, PArgs a, PVariant&) {
    CZlDef* def = bxDef(d);
    if (!def) return plat::P_E_FAIL;
    const tagTvDefDIM& m = *def->ckGetDefDim();
    static constexpr int16_t kOut[] = {0, 1, 1, 2, 3};
    *a[0].pR8 = m.m_dV7;
    *a[1].pI2 = m.m_byV6 <= 4 ? kOut[m.m_byV6] : 0;
    return plat::P_S_OK;
}

PHResult bxSetDefDLspec(PDispatch& d, PArgs a, PVariant& r) {
    CZlDef* def = bxDef(d);
    const int type = a[1].i2;
    if (!def || !bxIn(a[0].r8, 0, kBig) || type < 0 || type > 3) return retShort(r, 0);
    static constexpr BYTE kIn[] = {0, 1, 3, 4};
    def->ckGetDefDim()->m_dV7 = a[0].r8;
    def->ckGetDefDim()->m_byV6 = kIn[type];
    return retShort(r, 1);
}

PHResult bxGetDefDimScale(PDispatch& d, PArgs, PVariant& r) {
    CZlDef* def = bxDef(d);
    return retDouble(r, def ? def->ckGetDefDim()->m_dV5 : 0.0);
}

PHResult bxGetDefDimScaleStr(PDispatch& d, PArgs, PVariant& r) {
    CZlDef* def = bxDef(d);
    if (!def) return retString(r, QString());
    const tagTvDefDIM& m = *def->ckGetDefDim();
    return retString(r, zlhead::sjisFieldText(m.m_szValue, UINT(sizeof m.m_szValue), int(sizeof m.m_szValue)));
}

// Stores the scale and its text (code page 932, cut to what the record holds).
void bxStoreScale(CZlDef* def, double x, const QByteArray& text) {
    tagTvDefDIM& m = *def->ckGetDefDim();
    m.m_dV5 = x;
    const int n = std::min<int>(int(text.size()), int(sizeof m.m_szValue) - 1);
    std::memcpy(m.m_szValue, text.constData(), size_t(n));
    m.m_szValue[n] = '\0';
}

PHResult bxSetDefDimScale(PDispatch& d, PArgs a, PVariant& r) {
    CZlDef* def = bxDef(d);
    const double x = a[0].r8;
    if (!def || !bxIn(x, 0.001, 10000)) return retShort(r, 0);
    QByteArray text = tfDouble2Fraction(x);
    if (text.size() > 11)
        text = x < 1 ? QString::asprintf("1/%g", 1.0 / x).toLatin1() : QString::asprintf("%g/1", x).toLatin1();
    bxStoreScale(def, x, text);
    return retShort(r, 1);
}

PHResult bxSetDefDimScaleStr(PDispatch& d, PArgs a, PVariant& r) {
    CZlDef* def = bxDef(d);
    if (!def) return retShort(r, 0);
    const std::u16string text = a[0].str.toStdU16String();
    double x = 0.0;
    if (text.empty() || !strtoans(text.c_str(), &x) || !bxIn(x, 0.001, 10000)) return retShort(r, 0);
    // A text longer than the record is refused rather than cut into another value.
    const QByteArray narrow = tvui::cp932Cut(a[0].str, CkProfileInitValue::kScaleTextBytes + 1);
    if (narrow.size() > CkProfileInitValue::kScaleTextBytes) return retShort(r, 0);
    bxStoreScale(def, x, narrow);
    return retShort(r, 1);
}

// ---- parts lists ----

enum class BxLine { Frame, Ruler, Bound, Title, Value };

struct BxStyle {
    BYTE* pen;
    MCOLOR* colour;
    BYTE* ltype; // null for the texts
};

BxStyle bxStyle(CZlDef* def, BxLine which) {
    ZlDefPList& p = *def->ckGetDefPList();
    switch (which) {
    case BxLine::Frame: return {&p.framePen(), &p.frameColour(), &p.frameLType()};
    case BxLine::Ruler: return {&p.rulePen(), &p.ruleColour(), &p.ruleLType()};
    case BxLine::Bound: return {&p.boundPen(), &p.boundColour(), &p.boundLType()};
    case BxLine::Title: return {&p.titlePen(), &p.titleColour(), nullptr};
    case BxLine::Value: return {&p.valuePen(), &p.valueColour(), nullptr};
    }
    return {};
}

template <BxLine W>
PHResult bxGetStyle(PDispatch& d, PArgs a, PVariant&) {
    CZlDef* def = bxDef(d);
    if (!def) return plat::P_E_FAIL;
    const BxStyle s = bxStyle(def, W);
    *a[0].pI2 = *s.pen;
    *a[1].pI2 = s.colour->Index(0);
    if (s.ltype) *a[2].pI2 = *s.ltype;
    return plat::P_S_OK;
}

template <BxLine W>
PHResult bxSetStyle(PDispatch& d, PArgs a, PVariant& r) {
    CZlDef* def = bxDef(d);
    const int pen = a[0].i2, colour = a[1].i2;
    if (!def || pen < 1 || pen > 8 || colour < 1 || colour > 263) return retShort(r, 0);
    const BxStyle s = bxStyle(def, W);
    if (s.ltype && (a[2].i2 < 1 || a[2].i2 > 16)) return retShort(r, 0);
    *s.pen = BYTE(pen);
    s.colour->setIndex(colour);
    if (s.ltype) *s.ltype = BYTE(a[2].i2);
    return retShort(r, 1);
}

PHResult bxGetPlistJust(PDispatch& d, PArgs, PVariant& r) {
    CZlDef* def = bxDef(d);
    return retShort(r, def ? def->ckGetDefPList()->placement() : 0);
}
PHResult bxSetPlistJust(PDispatch& d, PArgs a, PVariant& r) {
    CZlDef* def = bxDef(d);
    if (!def) return retShort(r, 0);
    BYTE& just = def->ckGetDefPList()->placement();
    const int previous = just;
    if (a[0].i2 >= 1 && a[0].i2 <= 9) just = BYTE(a[0].i2);
    return retShort(r, previous);
}
PHResult bxGetPlistTitleDir(PDispatch& d, PArgs, PVariant& r) {
    CZlDef* def = bxDef(d);
    return retShort(r, def ? def->ckGetDefPList()->titleBottom() : 0);
}
PHResult bxSetPlistTitleDir(PDispatch& d, PArgs a, PVariant& r) {
    CZlDef* def = bxDef(d);
    if (!def) return retShort(r, 0);
    BYTE& dir = def->ckGetDefPList()->titleBottom();
    const int previous = dir;
    if (a[0].i2 == 0 || a[0].i2 == 1) dir = BYTE(a[0].i2);
    return retShort(r, previous);
}

template <int Bit>
PHResult bxGetDispFg(PDispatch& d, PArgs, PVariant& r) {
    CZlDef* def = bxDef(d);
    return retShort(r, def ? (def->ckGetDefPList()->display() >> Bit) & 1 : 0);
}
template <int Bit>
PHResult bxSetDispFg(PDispatch& d, PArgs a, PVariant& r) {
    CZlDef* def = bxDef(d);
    if (!def) return retShort(r, 0);
    BYTE& flags = def->ckGetDefPList()->display();
    const int previous = (flags >> Bit) & 1;
    flags = a[0].i2 ? BYTE(flags | (1 << Bit)) : BYTE(flags & ~(1 << Bit));
    return retShort(r, previous);
}

// ---- layers ----

CZlLayer* bxLayerOf(PDispatch& d, int n) {
    CZlBase* db = self(d).GetZlBase();
    return db && n >= 1 && n <= 255 ? db->ckGetCZlPicInfo()->ckGetLayer(n) : nullptr;
}

PHResult bxGetLayerCom(PDispatch& d, PArgs a, PVariant& r) {
    const CZlLayer* layer = bxLayerOf(d, a[0].i2);
    if (!layer) return retShort(r, 0);
    *a[1].pStr = QString::fromUtf16(layer->m_szName, int(std::char_traits<char16_t>::length(layer->m_szName)));
    return retShort(r, 1);
}

PHResult bxSetLayerCom(PDispatch& d, PArgs a, PVariant& r) {
    CZlLayer* layer = bxLayerOf(d, a[0].i2);
    if (!layer) return retShort(r, 0);
    QString text = a[1].str.left(CZlLayer::kNameMax);
    if (!text.isEmpty() && text.back().isHighSurrogate()) text.chop(1); // no half character
    std::memset(layer->m_szName, 0, sizeof layer->m_szName);
    std::memcpy(layer->m_szName, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    return retShort(r, 1);
}

PHResult bxGetLayerDisp(PDispatch& d, PArgs a, PVariant& r) {
    const CZlLayer* layer = bxLayerOf(d, a[0].i2);
    if (!layer) return retShort(r, -1);
    return retShort(r, (layer->m_byStatus & CZlLayer::ST_HIDDEN) ? 0 : 1);
}

PHResult bxSetLayerDisp(PDispatch& d, PArgs a, PVariant& r) {
    const CZlLayer* layer = bxLayerOf(d, a[0].i2);
    if (!layer) return retShort(r, -1);
    CZlBase* db = self(d).GetZlBase();
    const int previous = (layer->m_byStatus & CZlLayer::ST_HIDDEN) ? 0 : 1;
    db->ckGetCZlPicInfo()->ckSetLayerDisp(a[0].i2 - 1, a[1].i2 != 0 ? 1 : 0);
    db->ckSetFilterDisp();
    return retShort(r, previous);
}

PHResult bxGetLayerStat(PDispatch& d, PArgs a, PVariant& r) {
    const CZlLayer* layer = bxLayerOf(d, a[0].i2);
    CZlEntGrp* grp = self(d).thisEntGrp();
    if (!layer || !grp) return retShort(r, 0);
    grp->ckReSetLayerStatus();
    return retShort(r, layer->m_byUsed ? 1 : 0);
}

// ---- paper scale and switch ----

CZlEnv* bxEnv(PDispatch& d) {
    CZlBase* db = self(d).GetZlBase();
    return db ? db->ckGetCZlEnv() : nullptr;
}

PHResult bxGetEnvPscale(PDispatch& d, PArgs, PVariant& r) {
    CZlEnv* env = bxEnv(d);
    if (!env) return retDouble(r, 0.0);
    double scale = 0.0;
    env->ckGetPScale(&scale, nullptr);
    return retDouble(r, scale != 0.0 ? 1.0 / scale : 0.0);
}

PHResult bxSetEnvPscale(PDispatch& d, PArgs a, PVariant& r) {
    CZlEnv* env = bxEnv(d);
    if (!env || !bxIn(a[0].r8, 1e-6, kBig)) return retShort(r, 0);
    return retShort(r, env->ckSetPScaleEx(1.0 / a[0].r8) < 0 ? 0 : 1);
}

PHResult bxGetDefZen(PDispatch& d, PArgs, PVariant& r) {
    CZlEnv* env = bxEnv(d);
    return retShort(r, env ? env->kGetEnvAntDosCv() : 0);
}

PHResult bxSetDefZen(PDispatch& d, PArgs a, PVariant& r) {
    CZlEnv* env = bxEnv(d);
    if (!env || (a[0].i2 != 0 && a[0].i2 != 1)) return retShort(r, 0);
    env->kSetEnvAntDosCv(a[0].i2);
    return retShort(r, 1);
}

// ---- stacks and style files ----

PHResult bxPushDefStat(PDispatch& d, PArgs, PVariant& r) {
    CZlBase* db = self(d).GetZlBase();
    if (!db) return retShort(r, 0);
    db->ckPushDef();
    return retShort(r, 1);
}
PHResult bxPushEnvStat(PDispatch& d, PArgs, PVariant& r) {
    CZlBase* db = self(d).GetZlBase();
    if (!db) return retShort(r, 0);
    db->ckPushEnv();
    return retShort(r, 1);
}
PHResult bxPopDefStat(PDispatch& d, PArgs, PVariant& r) {
    CZlBase* db = self(d).GetZlBase();
    if (!db || !db->ckPopDef()) return retShort(r, 0);
    CTvBaseX::s_ckNotifyDefChanged(true);
    return retShort(r, 1);
}
PHResult bxPopEnvStat(PDispatch& d, PArgs, PVariant& r) {
    CZlBase* db = self(d).GetZlBase();
    if (!db || !db->ckPopEnv()) return retShort(r, 0);
    CTvBaseX::s_ckNotifyDefChanged(true);
    return retShort(r, 1);
}

PHResult bxReadDefStyleFile(PDispatch& d, PArgs a, PVariant& r) {
    CZlBase* db = self(d).GetZlBase();
    if (!db || a[0].str.isEmpty()) return retShort(r, 0);
    CkProfileInitValue profile(db);
    if (!profile.ReadData(db->thisDef(), a[0].str, -1)) return retShort(r, 0);
    CTvBaseX::s_ckNotifyDefChanged(true);
    return retShort(r, 1);
}
PHResult bxWriteDefStyleFile(PDispatch& d, PArgs a, PVariant& r) {
    CZlBase* db = self(d).GetZlBase();
    if (!db || a[0].str.isEmpty()) return retShort(r, 0);
    CkProfileInitValue profile(db);
    return retShort(r, profile.WriteData(db->thisDef(), a[0].str, -1) ? 1 : 0);
}
PHResult bxReadEnvStyleFile(PDispatch& d, PArgs a, PVariant& r) {
    CZlEnv* env = bxEnv(d);
    if (!env || a[0].str.isEmpty()) return retShort(r, 0);
    CkProfileEnvValue profile;
    return retShort(r, profile.ReadData(env, a[0].str) ? 1 : 0);
}
PHResult bxWriteEnvStyleFile(PDispatch& d, PArgs a, PVariant& r) {
    CZlEnv* env = bxEnv(d);
    if (!env || a[0].str.isEmpty()) return retShort(r, 0);
    CkProfileEnvValue profile;
    return retShort(r, profile.WriteData(env, a[0].str) ? 1 : 0);
}


} // namespace

std::span<const plat::PMember> bxDefaultsMembers() {
    static constexpr plat::PMember kMembers[] = {
        pMethod("GetDefDCspec", PKind::Void, {kOutD, kOutD, kOutD, kOutD, kOutD}, bxGetCspec<BxSpec::DimText, true>),
        pMethod("SetDefDCspec", PKind::Short, {kD, kD, kD, kD, kD}, bxSetCspec<BxSpec::DimText>),
        pMethod("GetDefDLspec", PKind::Void, {kOutD, kOutS}, bxGetDefDLspec),
        pMethod("SetDefDLspec", PKind::Short, {kD, kS}, bxSetDefDLspec),
        pMethod("GetDefDspec", PKind::Void, {kOutD, kOutD, kOutD, kOutD, kOutD, kOutS, kOutS, kOutS, kOutS},
                bxGetDefDspec),
        pMethod("SetDefDspec", PKind::Short, {kD, kD, kD, kD, kD, kS, kS, kS, kS}, bxSetDefDspec),
        pMethod("GetLayerCom", PKind::Short, {kS, kOutT}, bxGetLayerCom),
        pMethod("SetLayerCom", PKind::Short, {kS, kT}, bxSetLayerCom),
        pMethod("GetLayerDisp", PKind::Short, {kS}, bxGetLayerDisp),
        pMethod("SetLayerDisp", PKind::Short, {kS, kS}, bxSetLayerDisp),
        pMethod("GetLayerStat", PKind::Short, {kS}, bxGetLayerStat),
        pMethod("GetEnvPscale", PKind::Double, {}, bxGetEnvPscale),
        pMethod("SetEnvPscale", PKind::Short, {kD}, bxSetEnvPscale),
        pMethod("GetDefPCspec", PKind::Void, {kOutD, kOutD, kOutD, kOutD, kOutD}, bxGetCspec<BxSpec::Pointer, true>),
        pMethod("SetDefPCspec", PKind::Short, {kD, kD, kD, kD, kD}, bxSetCspec<BxSpec::Pointer>),
        pMethod("GetDefSTCspec", PKind::Void, {kOutD, kOutD, kOutD}, bxGetDefSTCspec),
        pMethod("SetDefSTCspec", PKind::Short, {kD, kD, kD}, bxSetDefSTCspec),
        pMethod("GetDefTCspec", PKind::Void, {kOutD, kOutD, kOutD, kOutD, kOutD}, bxGetCspec<BxSpec::Text, true>),
        pMethod("SetDefTCspec", PKind::Short, {kD, kD, kD, kD, kD}, bxSetCspec<BxSpec::Text>),
        pMethod("SetDefJust", PKind::Short, {kS}, bxSetDefJust),
        pMethod("SetDefDFont", PKind::Short, {kT}, bxSetFont<BxSpec::DimText>),
        pMethod("SetDefPFont", PKind::Short, {kT}, bxSetFont<BxSpec::Pointer>),
        pMethod("SetDefTFont", PKind::Short, {kT}, bxSetFont<BxSpec::Text>),
        pMethod("SetDefSTRota", PKind::Short, {kD}, bxSetDefSTRota),
        pMethod("PushDefStat", PKind::Short, {}, bxPushDefStat),
        pMethod("PopDefStat", PKind::Short, {}, bxPopDefStat),
        pMethod("PushEnvStat", PKind::Short, {}, bxPushEnvStat),
        pMethod("PopEnvStat", PKind::Short, {}, bxPopEnvStat),
        pMethod("ReadDefStyleFile", PKind::Short, {kT}, bxReadDefStyleFile),
        pMethod("WriteDefStyleFile", PKind::Short, {kT}, bxWriteDefStyleFile),
        pMethod("ReadEnvStyleFile", PKind::Short, {kT}, bxReadEnvStyleFile),
        pMethod("WriteEnvStyleFile", PKind::Short, {kT}, bxWriteEnvStyleFile),
        pMethod("GetDefJust", PKind::Short, {}, bxGetDefJust),
        pMethod("GetDefDFont", PKind::String, {}, bxGetFont<BxSpec::DimText>),
        pMethod("GetDefPFont", PKind::String, {}, bxGetFont<BxSpec::Pointer>),
        pMethod("GetDefTFont", PKind::String, {}, bxGetFont<BxSpec::Text>),
        pMethod("GetDefSTRota", PKind::Double, {}, bxGetDefSTRota),
        pMethod("GetDefPlistCspec", PKind::Void, {kOutD, kOutD, kOutD, kOutD, kOutD},
                bxGetCspec<BxSpec::PlistValue, false>),
        pMethod("GetDefPlistTCspec", PKind::Void, {kOutD, kOutD, kOutD, kOutD, kOutD},
                bxGetCspec<BxSpec::PlistTitle, false>),
        pMethod("SetDefPlistCspec", PKind::Short, {kD, kD, kD, kD, kD}, bxSetCspec<BxSpec::PlistValue>),
        pMethod("SetDefPlistTCspec", PKind::Short, {kD, kD, kD, kD, kD}, bxSetCspec<BxSpec::PlistTitle>),
        pMethod("GetDefPlistFont", PKind::String, {}, bxGetFont<BxSpec::PlistValue>),
        pMethod("SetDefPlistFont", PKind::Short, {kT}, bxSetFont<BxSpec::PlistValue>),
        pMethod("GetDefPlistTFont", PKind::String, {}, bxGetFont<BxSpec::PlistTitle>),
        pMethod("SetDefPlistTFont", PKind::Short, {kT}, bxSetFont<BxSpec::PlistTitle>),
        pMethod("GetDefPlistFrameStyle", PKind::Void, {kOutS, kOutS, kOutS}, bxGetStyle<BxLine::Frame>),
        pMethod("SetDefPlistFrameStyle", PKind::Short, {kS, kS, kS}, bxSetStyle<BxLine::Frame>),
        pMethod("GetDefPlistRulerStyle", PKind::Void, {kOutS, kOutS, kOutS}, bxGetStyle<BxLine::Ruler>),
        pMethod("SetDefPlistRulerStyle", PKind::Short, {kS, kS, kS}, bxSetStyle<BxLine::Ruler>),
        pMethod("GetDefPlistBoundStyle", PKind::Void, {kOutS, kOutS, kOutS}, bxGetStyle<BxLine::Bound>),
        pMethod("SetDefPlistBoundStyle", PKind::Short, {kS, kS, kS}, bxSetStyle<BxLine::Bound>),
        pMethod("GetDefPlistTitleStyle", PKind::Void, {kOutS, kOutS}, bxGetStyle<BxLine::Title>),
        pMethod("SetDefPlistTitleStyle", PKind::Short, {kS, kS}, bxSetStyle<BxLine::Title>),
        pMethod("GetDefPlistValueStyle", PKind::Void, {kOutS, kOutS}, bxGetStyle<BxLine::Value>),
        pMethod("SetDefPlistValueStyle", PKind::Short, {kS, kS}, bxSetStyle<BxLine::Value>),
        pMethod("GetDefPlistJust", PKind::Short, {}, bxGetPlistJust),
        pMethod("SetDefPlistJust", PKind::Short, {kS}, bxSetPlistJust),
        pMethod("GetDefPlistTitleDir", PKind::Short, {}, bxGetPlistTitleDir),
        pMethod("SetDefPlistTitleDir", PKind::Short, {kS}, bxSetPlistTitleDir),
        pMethod("GetDefPlistTitleDispFg", PKind::Short, {}, bxGetDispFg<0>),
        pMethod("SetDefPlistTitleDispFg", PKind::Short, {kS}, bxSetDispFg<0>),
        pMethod("GetDefPlistValueDispFg", PKind::Short, {}, bxGetDispFg<1>),
        pMethod("SetDefPlistValueDispFg", PKind::Short, {kS}, bxSetDispFg<1>),
        pMethod("GetDefPlistFrameDispFg", PKind::Short, {}, bxGetDispFg<2>),
        pMethod("SetDefPlistFrameDispFg", PKind::Short, {kS}, bxSetDispFg<2>),
        pMethod("GetDefPlistRulerDispFg", PKind::Short, {}, bxGetDispFg<3>),
        pMethod("SetDefPlistRulerDispFg", PKind::Short, {kS}, bxSetDispFg<3>),
        pMethod("GetDefPlistBoundDispFg", PKind::Short, {}, bxGetDispFg<4>),
        pMethod("SetDefPlistBoundDispFg", PKind::Short, {kS}, bxSetDispFg<4>),
        pMethod("GetDefZen", PKind::Short, {}, bxGetDefZen),
        pMethod("SetDefZen", PKind::Short, {kS}, bxSetDefZen),
        pMethod("GetDefDimScale", PKind::Double, {}, bxGetDefDimScale),
        pMethod("SetDefDimScale", PKind::Short, {kD}, bxSetDefDimScale),
        pMethod("GetDefDimScaleStr", PKind::String, {}, bxGetDefDimScaleStr),
        pMethod("SetDefDimScaleStr", PKind::Short, {kT}, bxSetDefDimScaleStr),
    };
    return kMembers;
}
