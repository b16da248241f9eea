#include "db/core/def.h"

#include "platform/codepage.h"

#include <algorithm>
#include <cstring>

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
