#include "db/core/def.h"

#include "db/core/head.h"
#include "db/core/head_io.h"
#include "platform/codepage.h"
#include "platform/file.h"

#include <algorithm>
#include <cstring>
#include <iterator>

const ZlHatPat CZlDef::sm_tyHatPats[24] = {
    {1, 0, 2, u"シングル タイプ１"}, {1, 1, 2, u"シングル タイプ２"}, {1, 2, 2, u"シングル 任意"},
    {2, 0, 4, u"クロス タイプ１"},   {2, 1, 4, u"クロス タイプ２"},   {2, 2, 4, u"クロス 任意"},
    {3, 0, 3, u"ダブル"},            {3, 2, 3, u"ダブル 任意"},       {14, 0, 3, u"コンクリート"},
    {14, 2, 3, u"コンクリート 任意"}, {4, 0, 0, u"粗い砂"},            {5, 0, 0, u"細い砂"},
    {6, 0, 0, u"粗いコンクリート"},   {7, 0, 0, u"細いコンクリート"},   {8, 0, 2, u"地面"},
    {8, 2, 2, u"地面 任意"},          {9, 0, 0, u"木目"},              {10, 0, 3, u"円柱"},
    {10, 2, 3, u"円柱 任意"},         {11, 0, 0, u"水"},               {12, 0, 5, u"イモメジ"},
    {12, 2, 5, u"イモメジ 任意"},     {13, 0, 5, u"ウマメジ"},         {13, 2, 5, u"ウマメジ 任意"},
};

int CZlDef::sm_iHatPatrnIndex = 0;
ZlDefFillSingle CZlDef::sm_zlFillSgl;
ZlDefFillCross CZlDef::sm_zlFillCrs;
ZlDefFillDouble CZlDef::sm_zlFilldbl;
ZlDefFillTriple CZlDef::sm_zlFillTrpl;
ZlDefFillEarth CZlDef::sm_zlFillerh;
ZlDefFillCylinder CZlDef::sm_zlFillcldr;
ZlDefFillStkBrick CZlDef::sm_zlFillsBrk;
ZlDefFillRunBrick CZlDef::sm_zlFillrBrk;
int CZlDef::sm_bInitDefFill = 0;

CZlDef::CZlDef() {
    // The tolerance set of a drawing starts from these values (a set of its own has none).
    m_toler.m_mcColor.setIndex(2);
    m_toler.m_byPen = 2;
    m_toler.m_dVal[0] = 7.0;
    m_toler.m_dVal[1] = 2.0;
    m_toler.m_dVal[2] = 0.0;
    m_toler.m_byV1 = 1;
    m_toler.m_byV2 = 1;
    m_toler.m_dV3 = 5.0;
    m_toler.m_byV4 = 3;
    m_toler.m_dV5 = 3.0;
    m_toler.m_byV6 = 1;
    m_toler.m_mcColor2.setIndex(1);
    m_toler.m_dwV = 0;
    m_toler.m_byE[0] = 1;
    m_toler.m_byE[1] = 1;
}

const ZlHatPat& CZlDef::pat(int i) {
    static const ZlHatPat kNone{0, 0, 0, {}};
    if (i < 0) i = sm_iHatPatrnIndex;
    return (i >= 0 && i < 24) ? sm_tyHatPats[i] : kNone;
}

void CZlDef::ckSetDefHole(BYTE kind, const MCOLOR& colour, double value) {
    m_hole.m_byKind = kind;
    m_hole.m_mcColor = colour;
    m_hole.m_dV = value;
}

void CZlDef::ckSetDefCommaFlag(WORD& flag, int v) {
    flag = WORD(flag & ~(F_COMMA1 | F_COMMA2));
    if (v == 1) flag |= F_COMMA1;
    else if (v == 2) flag |= F_COMMA2;
}

int CZlDef::ckGetFillPatData(int i, int* type, double* values) {
    const ZlHatPat& p = pat(i);
    if (type) *type = p.m_iType;
    if (!values) return p.m_iCn;
    return ckGetFillPatData_ByPatType(p.m_iType, p.m_iSubType == 2 ? 1 : 0, p.m_iSubType, values);
}

int CZlDef::ckGetFillPatData_ByPatType(int type, int editable, int sub, double* values) {
    const int set = sub == 1 ? 1 : 0;
    auto put = [values](const double* v, int n) {
        if (values) std::memcpy(values, v, sizeof(double) * std::size_t(n));
        return n;
    };
    switch (type) {
    case 1: {
        const ZlDefFillSgl& s = (editable ? sm_zlFillSgl : m_fillSgl).m_set[set];
        const double v[2] = {s.m_dAngle, s.m_dPitch};
        return put(v, 2);
    }
    case 2: {
        const ZlDefFillCrs& s = (editable ? sm_zlFillCrs : m_fillCrs).m_set[set];
        const double v[4] = {s.m_dAngle1, s.m_dAngle2, s.m_dPitch1, s.m_dPitch2};
        return put(v, 4);
    }
    case 3: return put((editable ? sm_zlFilldbl : m_fillDbl).m_dVal, 3);
    case 8: return put((editable ? sm_zlFillerh : m_fillEarth).m_dVal, 2);
    case 10: return put((editable ? sm_zlFillcldr : m_fillCyl).m_dVal, 3);
    case 12: return put((editable ? sm_zlFillsBrk : m_fillsBrk).m_dVal, 5);
    case 13: return put((editable ? sm_zlFillrBrk : m_fillrBrk).m_dVal, 5);
    case 14: return put((editable ? sm_zlFillTrpl : m_fillTrpl).m_dVal, 3);
    default: return 0;
    }
}

void CZlDef::ckInitStDefFill() {
    if (sm_bInitDefFill) return;
    sm_zlFillSgl.m_set[0] = m_fillSgl.m_set[0];
    sm_zlFillCrs.m_set[0] = m_fillCrs.m_set[0];
    sm_zlFilldbl = m_fillDbl;
    sm_zlFillTrpl = m_fillTrpl;
    sm_zlFillerh = m_fillEarth;
    sm_zlFillcldr = m_fillCyl;
    sm_zlFillsBrk = m_fillsBrk;
    sm_zlFillrBrk = m_fillrBrk;
    sm_bInitDefFill = 1;
}

void CZlDef::ckCopyEntTxEx2Old(ZlDefEntTx* old) const {
    if (!old) return;
    for (int i = 0; i < 5; ++i) {
        const char16_t* t = m_entTx.m_szTx[i];
        const QByteArray b = plat::fromUnicode(QStringView(t, std::find(t, t + 65, u'\0') - t));
        qsizetype n = b.size();
        if (n > 7) {
            // At most 8 bytes; 7 when the eighth byte would start a double-byte character.
            n = 8;
            for (qsizetype k = 0; k < 8;) {
                if (plat::isDbcsLeadByte(uint8_t(b[k]))) {
                    if (k == 7) n = 7;
                    k += 2;
                } else {
                    ++k;
                }
            }
        }
        std::memset(old->m_szTx[i], 0, sizeof old->m_szTx[i]);
        std::memcpy(old->m_szTx[i], b.constData(), std::size_t(n));
    }
}

void CZlDef::ckCopyEntTxOld2Ex(const ZlDefEntTx* old) {
    if (!old) return;
    m_entTx = ZlDefEntTxExW();
    for (int i = 0; i < 5; ++i) {
        const QString t = plat::toUnicode(QByteArrayView(old->m_szTx[i], qstrnlen(old->m_szTx[i], 9)));
        const qsizetype n = std::min<qsizetype>(t.size(), 64);
        std::memcpy(m_entTx.m_szTx[i], t.utf16(), sizeof(char16_t) * std::size_t(n));
    }
}

void CZlDef::s_ckResetStatics() {
    sm_iHatPatrnIndex = 0;
    sm_zlFillSgl = ZlDefFillSingle();
    sm_zlFillCrs = ZlDefFillCross();
    sm_zlFilldbl = ZlDefFillDouble();
    sm_zlFillTrpl = ZlDefFillTriple();
    sm_zlFillerh = ZlDefFillEarth();
    sm_zlFillcldr = ZlDefFillCylinder();
    sm_zlFillsBrk = ZlDefFillStkBrick();
    sm_zlFillrBrk = ZlDefFillRunBrick();
    sm_bInitDefFill = 0;
}

// ---- drawing files ----

namespace {

using namespace zlhead;

// Fixed text sizes of the forms below revision 20.
constexpr UINT kEntTxBytes = 65;
constexpr UINT kCdiffBytes = 256;
constexpr UINT kDimValBytes = 255;
constexpr UINT kPntrTxBytes = 9;
constexpr int kValueMaxOld = 11;   // value text below revision 16
constexpr int kValueMax = 254;

// A u32 of a set: whole from revision 17, its low byte below.
void putCutU32(CZlHeadOut& o, DWORD v, int rev) {
    if (rev >= 17) o.u32(v);
    else o.u8(BYTE(v));
}
DWORD getCutU32(CZlHeadIn& in, int rev) { return rev >= 17 ? in.u32() : in.u8(); }

void putDoubles(CZlHeadOut& o, const double* v, int n) {
    for (int i = 0; i < n; ++i) o.f64(v[i]);
}
void getDoubles(CZlHeadIn& in, double* v, int n) {
    for (int i = 0; i < n; ++i) v[i] = in.f64();
}
// The same where a value that is not finite keeps the one the record holds.
void getDoublesOr(CZlHeadIn& in, double* v, int n) {
    for (int i = 0; i < n; ++i) v[i] = in.f64Or(v[i]);
}

// The parts-list font values: six doubles, the u32 and two bytes.
void putPListFont(CZlHeadOut& o, const ZlDefPListFont& f, int rev) {
    putDoubles(o, f.m_dVal, 6);
    putCutU32(o, f.m_dwV, rev);
    o.u8(f.m_byE[0]);
    o.u8(f.m_byE[1]);
}
void getPListFont(CZlHeadIn& in, ZlDefPListFont& f, int rev) {
    getDoubles(in, f.m_dVal, 6);
    f.m_dwV = getCutU32(in, rev);
    f.m_byE[0] = in.u8();
    f.m_byE[1] = in.u8();
}

// A zero-terminated UTF-16 field of cap units, as code page 932 bytes of n.
void putSjisUnits(CZlHeadOut& o, const char16_t* field, int cap, UINT n) {
    putSjisField(o, unitsText(field, cap), n);
}
// n bytes of code page 932 into a UTF-16 field of cap units.
void getSjisUnits(CZlHeadIn& in, char16_t* field, int cap, UINT n) {
    QByteArray b(qsizetype(n), '\0');
    in.raw(b.data(), n);
    putUnits(field, cap, sjisFieldText(b.constData(), n, cap - 1));
}

// Placement kinds of texts are 1-9; anything else reads as the centre.
BYTE checkedKind(BYTE k) { return (k >= 1 && k <= 9) ? k : 5; }

} // namespace

void CZlDef::ckWrite(plat::CFile* file, int rev) const {
    CZlHeadOut o;
    o.u16(m_wFlag);
    o.colour(m_mcColor, rev);
    o.u8(m_byLType);
    o.u8(m_byPen);

    // Text set: bytes 0-56 (its last byte goes to sub-section 10).
    o.u8(m_text.m_byKind);
    putDoubles(o, m_text.m_dVal, 6);
    o.u8(m_text.m_byV1);
    o.u8(m_text.m_byV2);
    putCutU32(o, m_text.m_dwV, rev);
    o.u8(m_text.m_byE[0]);
    o.u8(m_text.m_byE[1]);

    // Dimension-text set: byte 0, colour, bytes 7-52.
    o.u8(m_dimTx.m_byPen);
    o.colour(m_dimTx.m_mcColor, rev);
    putDoubles(o, m_dimTx.m_dVal, 5);
    putCutU32(o, m_dimTx.m_dwV, rev);
    o.u8(m_dimTx.m_byE[0]);
    o.u8(m_dimTx.m_byE[1]);

    // Dimension set: colour, bytes 6-73, the value text, bytes 329-337.
    o.colour(m_dim.m_mcColor, rev);
    o.u8(m_dim.m_byPen);
    putDoubles(o, m_dim.m_dVal, 6);
    o.u8(m_dim.m_byV1);
    o.u8(m_dim.m_byV2);
    o.f64(m_dim.m_dV3);
    o.u8(m_dim.m_byV4);
    o.f64(m_dim.m_dV5);
    const int len = int(qstrnlen(m_dim.m_szValue, sizeof m_dim.m_szValue - 1));
    const int keep = sjisCut(m_dim.m_szValue, len, rev < 16 ? kValueMaxOld : kValueMax);
    o.u16(WORD(keep));
    o.raw(m_dim.m_szValue, UINT(keep));
    o.u8(m_dim.m_byV6);
    o.f64(m_dim.m_dV7);

    // Entity texts.
    if (rev >= 20) {
        for (const auto& t : m_entTx.m_szTx) o.units(t, 65);
    } else if (rev >= 14) {
        for (const auto& t : m_entTx.m_szTx) putSjisUnits(o, t, 65, kEntTxBytes);
    } else {
        ZlDefEntTx old;
        ckCopyEntTxEx2Old(&old);
        o.raw(old.m_szTx, sizeof old.m_szTx);
    }
    // C-difference set.
    putDoubles(o, m_cdiff.m_dVal, 3);
    if (rev >= 20) {
        for (const auto& t : m_cdiff.m_szTx) o.units(t, 256);
    } else if (rev >= 17) {
        for (const auto& t : m_cdiff.m_szTx) putSjisUnits(o, t, 256, kCdiffBytes);
    }
    // Dimension value texts.
    if (rev >= 20) {
        for (const auto& col : m_dimValTx.m_szTx)
            for (const auto& t : col) o.units(t, 255);
    } else if (rev == 19) {
        for (const auto& col : m_dimValTx.m_szTx)
            for (const auto& t : col) putSjisUnits(o, t, 255, kDimValBytes);
    }

    // Pointer set: byte 0, both colours, bytes 13-76.
    o.u8(m_pointer.m_byPenPtr);
    o.colour(m_pointer.m_mcColorPtr, rev);
    o.colour(m_pointer.m_mcColorTx, rev);
    o.u8(m_pointer.m_byPenTx);
    putDoubles(o, m_pointer.m_dVal, 5);
    putCutU32(o, m_pointer.m_dwV, rev);
    o.u8(m_pointer.m_byV1);
    o.u8(m_pointer.m_byV2);
    o.f64(m_pointer.m_dV3);
    o.u8(m_pointer.m_byV4);
    o.f64(m_pointer.m_dV5);
    if (rev >= 9) {
        o.f64(m_pointerEx.m_dV);
        o.u8(m_pointerEx.m_byV);
    }

    o.u8(m_hole.m_byKind);
    o.colour(m_hole.m_mcColor, rev);
    if (rev >= 16) o.f64(m_hole.m_dV);

    for (int set = 0; set < 2; ++set) {
        const ZlDefFillSgl& s = m_fillSgl.m_set[set];
        o.f64(s.m_dAngle);
        o.f64(s.m_dPitch);
        const ZlDefFillCrs& c = m_fillCrs.m_set[set];
        o.f64(c.m_dAngle1);
        o.f64(c.m_dPitch1);
        o.f64(c.m_dAngle2);
        o.f64(c.m_dPitch2);
    }

    o.u8(m_symTx.m_byKind);
    putDoubles(o, m_symTx.m_dVal, 4);
    putDoubles(o, m_ti.m_dAngle, 2);
    o.u8(m_cline.m_byColorC);
    o.f64(m_cline.m_dV);

    o.u8(m_plist.m_byV);
    for (const ZlDefPListCPL& g : m_plist.m_cpl) {
        o.colour(g.m_mcColor, rev);
        o.u8(g.m_byPen);
        o.u8(g.m_byLType);
    }
    o.colour(m_plist.m_mcColor4, rev);
    o.u8(m_plist.m_byPen4);
    o.colour(m_plist.m_mcColor5, rev);
    o.u8(m_plist.m_byV1);
    o.u8(m_plist.m_byV2);
    o.u8(m_plist.m_byV3);
    for (const ZlDefPListFont& f : m_plist.m_font) putPListFont(o, f, rev);
    o.u8(m_byPntInf);
    o.writeSec(file, SEC_DEF);

    // The last bytes of three sets, and the hatch sets that came later.
    o.u8(m_text.m_byE[2]);
    o.u8(m_symTx.m_byE);
    o.u8(m_dimTx.m_byE[2]);
    o.u8(BYTE(m_symTx.m_dwV));
    putDoubles(o, m_fillDbl.m_dVal, 3);
    putDoubles(o, m_fillEarth.m_dVal, 2);
    putDoubles(o, m_fillCyl.m_dVal, 3);
    putDoubles(o, m_fillsBrk.m_dVal, 5);
    putDoubles(o, m_fillrBrk.m_dVal, 5);
    o.u8(m_byOleInf);
    o.writeSec(file, SEC_DEFEX);

    putDoubles(o, m_fillTrpl.m_dVal, 3);
    o.writeSec(file, SEC_DEFFILL);

    const ZlDefPntrEx2W& p = m_pntrEx2;
    o.raw(p.m_byLead, sizeof p.m_byLead);
    if (rev >= 20) {
        for (const auto& t : p.m_szTx) o.units(t, 9);
    } else {
        for (const auto& t : p.m_szTx) putSjisUnits(o, t, 9, kPntrTxBytes);
    }
    putDoubles(o, p.m_dVal, 3);
    o.u8(p.m_byV1);
    o.u8(p.m_byV2);
    if (rev >= 20) o.raw(p.m_byRes, sizeof p.m_byRes);
    else o.zeros(sizeof p.m_byRes);
    o.f64(p.m_dV);
    if (rev >= 20) o.raw(p.m_byRest, sizeof p.m_byRest);
    else o.zeros(sizeof p.m_byRest);
    o.writeSec(file, SEC_DEFPNTR2);

    const ZlDefToler& t = m_toler;
    o.colour(t.m_mcColor, rev);
    o.u8(t.m_byPen);
    o.f64(t.m_dVal[0]);
    o.f64(t.m_dVal[1]);
    o.u8(t.m_byV1);
    o.u8(t.m_byV2);
    o.f64(t.m_dV3);
    o.u8(t.m_byV4);
    o.f64(t.m_dV5);
    o.u8(t.m_byV6);
    o.colour(t.m_mcColor2, rev);
    putCutU32(o, t.m_dwV, rev);
    o.u8(t.m_byE[0]);
    o.u8(t.m_byE[1]);
    o.f64(t.m_dVal[2]);
    o.writeSec(file, SEC_DEFTOLER);

    const tagTvDefDimEx& d = m_dimEx;
    o.u8(d.m_byRHLine);
    o.raw(d.m_byRes1, sizeof d.m_byRes1);
    o.u16(d.m_wV);
    o.u8(d.m_byV);
    o.raw(d.m_byRes2, sizeof d.m_byRes2);
    o.f64(d.m_dV);
    o.raw(d.m_byRest, sizeof d.m_byRest);
    o.writeSec(file, SEC_DEFDIMEX);

    o.f64(m_textEx.m_dV);
    o.raw(m_textEx.m_byRest, sizeof m_textEx.m_byRest);
    o.writeSec(file, SEC_DEFTEXTEX);
}

int CZlDef::ckRead(plat::CFile* file, CZlHead* head, int rev) {
    if (!head) return 0;
    plat::CMemFile sec;
    const int r5 = head->ckLoadSec(file, SEC_DEF, sec);
    if (r5 < 0) return 0;
    if (r5 == 0) return 1;
    CZlHeadIn in(&sec);
    m_wFlag = in.u16();
    in.colour(m_mcColor, rev);
    m_byLType = in.u8();
    m_byPen = in.u8();

    m_text.m_byKind = in.u8();
    getDoublesOr(in, m_text.m_dVal, 6);
    m_text.m_byV1 = in.u8();
    m_text.m_byV2 = in.u8();
    m_text.m_dwV = getCutU32(in, rev);
    m_text.m_byE[0] = in.u8();
    m_text.m_byE[1] = in.u8();

    m_dimTx.m_byPen = in.u8();
    in.colour(m_dimTx.m_mcColor, rev);
    getDoublesOr(in, m_dimTx.m_dVal, 5);
    m_dimTx.m_dwV = getCutU32(in, rev);
    m_dimTx.m_byE[0] = in.u8();
    m_dimTx.m_byE[1] = in.u8();

    in.colour(m_dim.m_mcColor, rev);
    m_dim.m_byPen = in.u8();
    getDoublesOr(in, m_dim.m_dVal, 6);
    m_dim.m_byV1 = in.u8();
    m_dim.m_byV2 = in.u8();
    m_dim.m_dV3 = in.f64Or(m_dim.m_dV3);
    m_dim.m_byV4 = in.u8();
    m_dim.m_dV5 = in.f64Or(m_dim.m_dV5);
    const WORD n = in.u16();
    if (!in.ok() || n > (rev < 16 ? kValueMaxOld : kValueMax)) return 0;
    std::memset(m_dim.m_szValue, 0, sizeof m_dim.m_szValue);
    in.raw(m_dim.m_szValue, n);
    m_dim.m_byV6 = in.u8();
    m_dim.m_dV7 = in.f64Or(m_dim.m_dV7);

    if (rev >= 20) {
        for (auto& t : m_entTx.m_szTx) in.units(t, 65);
    } else if (rev >= 14) {
        for (auto& t : m_entTx.m_szTx) getSjisUnits(in, t, 65, kEntTxBytes);
    } else {
        ZlDefEntTx old;
        in.raw(old.m_szTx, sizeof old.m_szTx);
        if (in.ok()) ckCopyEntTxOld2Ex(&old);
    }
    getDoublesOr(in, m_cdiff.m_dVal, 3);
    if (rev >= 20) {
        for (auto& t : m_cdiff.m_szTx) in.units(t, 256);
    } else if (rev >= 17) {
        for (auto& t : m_cdiff.m_szTx) getSjisUnits(in, t, 256, kCdiffBytes);
    } else {
        for (auto& t : m_cdiff.m_szTx) t[0] = 0;
    }
    if (rev >= 20) {
        for (auto& col : m_dimValTx.m_szTx)
            for (auto& t : col) in.units(t, 255);
    } else if (rev == 19) {
        for (auto& col : m_dimValTx.m_szTx)
            for (auto& t : col) getSjisUnits(in, t, 255, kDimValBytes);
    }
    if (rev >= 20) {
        // Units read whole keep their terminators.
        for (auto& t : m_entTx.m_szTx) t[64] = 0;
        for (auto& t : m_cdiff.m_szTx) t[255] = 0;
        for (auto& col : m_dimValTx.m_szTx)
            for (auto& t : col) t[254] = 0;
    }

    m_pointer.m_byPenPtr = in.u8();
    in.colour(m_pointer.m_mcColorPtr, rev);
    in.colour(m_pointer.m_mcColorTx, rev);
    m_pointer.m_byPenTx = in.u8();
    getDoublesOr(in, m_pointer.m_dVal, 5);
    m_pointer.m_dwV = getCutU32(in, rev);
    m_pointer.m_byV1 = in.u8();
    m_pointer.m_byV2 = in.u8();
    m_pointer.m_dV3 = in.f64Or(m_pointer.m_dV3);
    m_pointer.m_byV4 = in.u8();
    m_pointer.m_dV5 = in.f64Or(m_pointer.m_dV5);
    if (rev >= 9) {
        m_pointerEx.m_dV = in.f64Or(m_pointerEx.m_dV);
        m_pointerEx.m_byV = in.u8();
    } else {
        m_pointerEx.m_dV = m_pointer.m_dV5;
        m_pointerEx.m_byV = 0;
    }

    m_hole.m_byKind = in.u8();
    in.colour(m_hole.m_mcColor, rev);
    if (rev >= 16) m_hole.m_dV = in.f64Or(m_hole.m_dV);

    for (int set = 0; set < 2; ++set) {
        ZlDefFillSgl& s = m_fillSgl.m_set[set];
        s.m_dAngle = in.f64Or(s.m_dAngle);
        s.m_dPitch = in.f64Or(s.m_dPitch);
        ZlDefFillCrs& c = m_fillCrs.m_set[set];
        c.m_dAngle1 = in.f64Or(c.m_dAngle1);
        c.m_dPitch1 = in.f64Or(c.m_dPitch1);
        c.m_dAngle2 = in.f64Or(c.m_dAngle2);
        c.m_dPitch2 = in.f64Or(c.m_dPitch2);
    }

    m_symTx.m_byKind = in.u8();
    getDoublesOr(in, m_symTx.m_dVal, 4);
    getDoublesOr(in, m_ti.m_dAngle, 2);
    m_cline.m_byColorC = in.u8();
    m_cline.m_dV = in.f64Or(m_cline.m_dV);

    m_plist.m_byV = in.u8();
    for (ZlDefPListCPL& g : m_plist.m_cpl) {
        in.colour(g.m_mcColor, rev);
        g.m_byPen = in.u8();
        g.m_byLType = in.u8();
    }
    in.colour(m_plist.m_mcColor4, rev);
    m_plist.m_byPen4 = in.u8();
    in.colour(m_plist.m_mcColor5, rev);
    m_plist.m_byV1 = in.u8();
    m_plist.m_byV2 = in.u8();
    m_plist.m_byV3 = in.u8();
    for (ZlDefPListFont& f : m_plist.m_font) getPListFont(in, f, rev);
    m_byPntInf = in.u8();
    if (!in.ok()) return 0;
    m_text.m_byKind = checkedKind(m_text.m_byKind);
    m_symTx.m_byKind = checkedKind(m_symTx.m_byKind);

    plat::CMemFile s;
    int r = head->ckLoadSec(file, SEC_DEFEX, s);
    if (r < 0) return 0;
    if (r > 0) {
        CZlHeadIn i10(&s);
        m_text.m_byE[2] = i10.u8();
        m_symTx.m_byE = i10.u8();
        m_dimTx.m_byE[2] = i10.u8();
        m_symTx.m_dwV = i10.u8();
        getDoublesOr(i10, m_fillDbl.m_dVal, 3);
        getDoublesOr(i10, m_fillEarth.m_dVal, 2);
        getDoublesOr(i10, m_fillCyl.m_dVal, 3);
        getDoublesOr(i10, m_fillsBrk.m_dVal, 5);
        getDoublesOr(i10, m_fillrBrk.m_dVal, 5);
        m_byOleInf = i10.u8();
        if (!i10.ok()) return 0;
    }

    r = head->ckLoadSec(file, SEC_DEFFILL, s);
    if (r < 0) return 0;
    if (r > 0) {
        CZlHeadIn i18(&s);
        getDoublesOr(i18, m_fillTrpl.m_dVal, 3);
        if (!i18.ok()) return 0;
    }

    r = head->ckLoadSec(file, SEC_DEFPNTR2, s);
    if (r < 0) return 0;
    ZlDefPntrEx2W& p = m_pntrEx2;
    if (r == 0) {
        std::memset(p.m_byLead, 0, sizeof p.m_byLead);
        p.m_byLead[1] = 1;
        for (auto& t : p.m_szTx) std::fill(std::begin(t), std::end(t), u'\0');
        std::fill(std::begin(p.m_dVal), std::end(p.m_dVal), 0.0);
        p.m_byV1 = p.m_byV2 = 0;
        std::memset(p.m_byRes, 0, sizeof p.m_byRes);
        p.m_dV = 0.0;
        std::memset(p.m_byRest, 0, sizeof p.m_byRest);
    } else {
        CZlHeadIn i21(&s);
        i21.raw(p.m_byLead, sizeof p.m_byLead);
        if (rev >= 20) {
            for (auto& t : p.m_szTx) i21.units(t, 9);
            for (auto& t : p.m_szTx) t[8] = 0;
        } else {
            for (auto& t : p.m_szTx) getSjisUnits(i21, t, 9, kPntrTxBytes);
        }
        getDoublesOr(i21, p.m_dVal, 3);
        p.m_byV1 = i21.u8();
        p.m_byV2 = i21.u8();
        i21.raw(p.m_byRes, sizeof p.m_byRes);
        p.m_dV = i21.f64Or(p.m_dV);
        i21.raw(p.m_byRest, sizeof p.m_byRest);
        if (!i21.ok()) return 0;
        if (rev < 17) {
            p.m_byV1 = 0;
            p.m_dV = 1.0;
        }
    }

    r = head->ckLoadSec(file, SEC_DEFTOLER, s);
    if (r < 0) return 0;
    if (r > 0) {
        const uint64_t len = s.GetLength();
        CZlHeadIn i22(&s);
        ZlDefToler& t = m_toler;
        i22.colour(t.m_mcColor, rev);
        t.m_byPen = i22.u8();
        t.m_dVal[0] = i22.f64Or(t.m_dVal[0]);
        t.m_dVal[1] = i22.f64Or(t.m_dVal[1]);
        t.m_byV1 = i22.u8();
        t.m_byV2 = i22.u8();
        t.m_dV3 = i22.f64Or(t.m_dV3);
        t.m_byV4 = i22.u8();
        t.m_dV5 = i22.f64Or(t.m_dV5);
        if (len > 45) {
            t.m_byV6 = i22.u8();
            i22.colour(t.m_mcColor2, rev);
            t.m_dwV = getCutU32(i22, rev);
            t.m_byE[0] = i22.u8();
            t.m_byE[1] = i22.u8();
        }
        if (len > 62) t.m_dVal[2] = i22.f64Or(t.m_dVal[2]);
        if (!i22.ok()) return 0;
    }

    r = head->ckLoadSec(file, SEC_DEFDIMEX, s);
    if (r < 0) return 0;
    tagTvDefDimEx& d = m_dimEx;
    if (r == 0) {
        d.m_byRHLine = 1;
        std::memset(d.m_byRes1, 0, sizeof d.m_byRes1);
        d.m_wV = 0;
        d.m_byV = 0;
        std::memset(d.m_byRes2, 0, sizeof d.m_byRes2);
        d.m_dV = 0.0;
        std::memset(d.m_byRest, 0, sizeof d.m_byRest);
    } else {
        CZlHeadIn i23(&s);
        d.m_byRHLine = i23.u8();
        i23.raw(d.m_byRes1, sizeof d.m_byRes1);
        d.m_wV = i23.u16();
        d.m_byV = i23.u8();
        i23.raw(d.m_byRes2, sizeof d.m_byRes2);
        d.m_dV = i23.f64Or(d.m_dV);
        i23.raw(d.m_byRest, sizeof d.m_byRest);
        if (!i23.ok()) return 0;
    }

    r = head->ckLoadSec(file, SEC_DEFTEXTEX, s);
    if (r < 0) return 0;
    if (r == 0) {
        m_textEx.m_dV = 1.0;
        std::memset(m_textEx.m_byRest, 0, sizeof m_textEx.m_byRest);
    } else {
        CZlHeadIn i26(&s);
        m_textEx.m_dV = i26.f64Or(m_textEx.m_dV);
        i26.raw(m_textEx.m_byRest, sizeof m_textEx.m_byRest);
        if (!i26.ok()) return 0;
    }
    return 1;
}

int CZlDef::ckReadOldV(plat::CFile* file, CZlHead*) {
    CZlHeadIn in(file);
    in.skip(1);
    const BYTE flags = in.u8();
    in.skip(1);
    double text[4];
    getDoubles(in, text, 4);
    const double slant = in.f64();
    const double angle = in.f64();
    const BYTE v1 = BYTE(in.u16());
    const BYTE v2 = BYTE(in.u16());
    const BYTE kind = in.u8();
    double dim[3];
    getDoubles(in, dim, 3);
    const double dimV3 = in.f64();
    const double dim5 = in.f64();
    const double dim6 = in.f64();
    const BYTE dimV1 = in.u8();
    const BYTE dimV2 = in.u8();
    const double dimV5 = in.f64();
    const double dim4 = in.f64();
    const BYTE dimV6 = in.u8();
    double dtx[5];
    dtx[0] = in.f64();
    dtx[1] = in.f64();
    dtx[3] = in.f64();
    dtx[2] = in.f64();
    dtx[4] = in.f64() * kDeg;
    QByteArray value;
    if (!readOldFraction(in, value)) return 0;
    const BYTE dimV4 = in.u8();
    in.skip(1);
    const BYTE dimColour = in.u8();
    const BYTE dimPen = in.u8();
    const double ptrLast = in.f64();
    const WORD dtxColour = in.u16();
    const BYTE dtxPen = in.u8();
    const BYTE holeKind = in.u8();
    const double hatchAngle1 = in.f64();
    const double hatchPitch1 = in.f64();
    const double hatchAngle2 = in.f64();
    const double hatchPitch2 = in.f64();
    in.skip(1 + 8 * 4);
    const double ti1 = in.f64();
    const double ti2 = in.f64();
    in.skip(5);
    if (!in.ok()) return 0;

    WORD f = m_wFlag;
    ckSetDefArcType(f, flags & 0x80);
    ckSetDefDimDir(f, flags & 0x20);
    ckSetDefZeroDisp(f, !(flags & 0x10));
    ckSetDefCommaFlag(f, 0);
    m_wFlag = f;

    std::copy(text, text + 4, m_text.m_dVal);
    m_text.m_dVal[4] = slant * kDeg;
    m_text.m_dVal[5] = angle * kDeg;
    m_text.m_byV1 = v1;
    m_text.m_byV2 = v2;
    m_text.m_byKind = checkedKind(kind);

    std::copy(dim, dim + 3, m_dim.m_dVal);
    m_dim.m_dV3 = dimV3;
    m_dim.m_dV7 = dimV3;
    m_dim.m_dVal[4] = dim5;
    m_dim.m_dVal[5] = dim6 * kDeg;
    m_dim.m_byV1 = dimV1;
    m_dim.m_byV2 = dimV2;
    m_dim.m_dV5 = dimV5;
    m_dim.m_dVal[3] = dim4;
    m_dim.m_byV6 = dimV6 == 2 ? 3 : dimV6 == 3 ? 4 : dimV6;
    std::copy(dtx, dtx + 5, m_dimTx.m_dVal);
    std::copy(dtx, dtx + 5, m_pointer.m_dVal);

    const int keep = sjisCut(value.constData(), int(value.size()), kValueMax);
    std::memset(m_dim.m_szValue, 0, sizeof m_dim.m_szValue);
    std::memcpy(m_dim.m_szValue, value.constData(), size_t(keep));

    m_dim.m_byV4 = dimV4;
    m_pointer.m_byV4 = dimV4;
    m_pointer.m_dV3 = m_dim.m_dV7;
    m_dim.m_mcColor.setIndexCvt(oldColourCode(dimColour));
    m_pointer.m_mcColorPtr = m_dim.m_mcColor;
    m_dim.m_byPen = BYTE(dimPen + 1);
    m_pointer.m_byPenPtr = m_dim.m_byPen;
    m_pointer.m_dV5 = ptrLast;
    m_dimTx.m_mcColor.setIndexCvt(oldColourCode(dtxColour & 0xF));
    m_pointer.m_mcColorTx = m_dimTx.m_mcColor;
    m_dimTx.m_byPen = BYTE(dtxPen + 1);
    m_pointer.m_byPenTx = m_dimTx.m_byPen;
    m_hole.m_byKind = BYTE(holeKind + 1);
    m_hole.m_mcColor.setIndex(1);

    m_fillSgl.m_set[0] = {hatchAngle1 * kDeg, hatchPitch1};
    m_fillCrs.m_set[0] = {hatchAngle1 * kDeg, hatchPitch1, -hatchAngle1 * kDeg, hatchPitch1};
    m_fillSgl.m_set[1] = {hatchAngle2 * kDeg, hatchPitch2};
    m_fillCrs.m_set[1] = {hatchAngle2 * kDeg, hatchPitch2, -hatchAngle2 * kDeg, hatchPitch2};
    m_ti.m_dAngle[0] = ti1 * kDeg;
    m_ti.m_dAngle[1] = ti2 * kDeg;
    return 1;
}

int CZlDef::ckSeekOldV(plat::CFile* file) {
    try {
        CZlHeadIn in(file);
        in.skip(163);
        for (int i = 0; i < 2 && in.ok(); ++i) in.skip(in.u16());
        in.skip(102);
        return in.ok() ? 1 : 0;
    } catch (const plat::CException&) {
        return 0;
    }
}
