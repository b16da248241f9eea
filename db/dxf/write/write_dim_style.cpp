// The dimension style of a written dimension or leader: the default style changed by the
// entity, looked up among the styles already written by the key of the compared fields, and
// written as a further "DIMSTYEX_%d" style when none matches.
#include "db/dxf/read/cnv_dxf.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/dxf/bridge/br_write.h"
#include "db/dxf/records/dxf_records.h"
#include "db/special/datum.h"
#include "db/special/tol_ln.h"
#include "db/special/toler.h"
#include "db/text/dim.h"
#include "db/text/dimd.h"
#include "db/text/dimr.h"
#include "db/text/baln.h"
#include "db/text/llin.h"
#include "db/text/ltext.h"
#include "db/text/txt2dbl.h"

#include <QDataStream>
#include <QIODevice>

#include <cmath>

namespace {

// Terminal blocks by terminal kind 0-4.
const char* const kDimTermBlock[5] = {"_NONE", "_OPEN30", "_OBLIQUE", "_SMALL", "_DOTSMALL"};

// A kind outside 0-4 falls back to entry 0, "_NONE", so a value read from an entity can't index
// past the table. The blocks named here are written by _coCDxfDimTerm2DXF, and the spellings must
// match those.
QString dimTermBlock(int kind) {
    return QString::fromLatin1(kDimTermBlock[kind >= 0 && kind <= 4 ? kind : 0]);
}

// Datum terminal blocks by datum terminal kind 0-3.
const char* const kDatumTermBlock[4] = {"_DATUMBLANK", "DATUMBLANK2", "_DATUMFILLED", "DATUMFILLED2"};

// The same guard for datum kinds, with "_DATUMBLANK" as the fallback. The order of the table has
// to follow the kind numbers used by _coCDxfDimTermDatum, where 2 and 3 are the filled triangles.
QString datumTermBlock(int kind) {
    return QString::fromLatin1(kDatumTermBlock[kind >= 0 && kind <= 3 ? kind : 0]);
}

// Accepts the ASCII digits and the full-width digits U+FF10 to U+FF19, since the stored text may
// use either form.
bool dimTolDigit(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= 0xFF10 && u <= 0xFF19);
}

double dstyDist(const tagDVT2D& a, const tagDVT2D& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Direction from one point to the other with length 1: from (1,1) to (4,5) the distance is 5 and
// the result (0.6, 0.8). Coincident points give (0,0) instead of a division by zero.
tagDVT2D dstyUnit(const tagDVT2D& from, const tagDVT2D& to) {
    const double d = dstyDist(from, to);
    return d > 0.0 ? tagDVT2D{(to.x - from.x) / d, (to.y - from.y) / d} : tagDVT2D{0.0, 0.0};
}

// The value, tolerance, prefix and suffix of a dimension's stored text.
struct DimTextSplit {
    // While this is false the range below is meaningless, and the caller derives no tolerance,
    // prefix or suffix.
    bool found = false;
    int start = 0, end = -1;   // the value, both inclusive
    bool tolerance = false;    // a tolerance started after the value
    int tolEnd = -1;           // last character of the last tolerance number taken
    double tp = 0.0, tm = 0.0; // DIMTP and VEDEZ
};

// Scans the stored text after the value for the tolerance numbers.
void dimScanTolerance(const QString& text, const CKTxt2DblAnz& anz, DimTextSplit& s) {
    const int n = int(text.size());
    int markAt = -1;        // position of the last raised-part mark
    int space = 0;          // the sign character was a blank
    bool pmPending = false; // a "±" with no digit or degree sign after it yet
    int numStart = -1;
    bool negative = false, plusMinus = false;
    // The scan starts right behind the value and ends at the first tolerance digit or at a
    // character that can't belong to a tolerance. For "50+0.2" the value ends at index 1, the sign
    // is found at 2 and numStart becomes 3.
    for (int i = s.end + 1; i < n; ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        // These private-use codes are layout marks inside the text and are stepped over. Skipping
        // them leaves pmPending as it is, so a "±" still counts when a mark stands between it and
        // its number.
        if (u >= 0xE082 && u <= 0xE090 && u != 0xE08D) {
            if (u == 0xE082) markAt = i;
            continue;
        }
        // A digit directly behind the raised-part mark opens a tolerance without a sign. Any other
        // digit reached here is passed over and cancels a pending "±", because that sign then
        // belonged to something else.
        if (dimTolDigit(c)) {
            if (markAt >= 0 && markAt == i - 1) {
                s.tolerance = true;
                numStart = i;
                negative = false;
                plusMinus = pmPending;
                break;
            }
            pmPending = false;
            continue;
        }
        if (u == 0x00B0) {
            pmPending = false;
            continue;
        }
        // Blanks count as signs, both the ASCII and the ideographic one, so a number set off by a
        // space is taken as a tolerance too. A character outside this list ends the scan, which
        // keeps later text out of it.
        const bool sign =
            u == u'+' || u == u'-' || u == 0xFF0B || u == 0xFF0D || u == 0x00B1 || u == u' ' || u == 0x3000;
        if (!sign) break;
        // Overwritten at every sign character, so it describes the last one before the number. It
        // decides below whether a zero stays a plain zero.
        space = (u == u' ' || u == 0x3000) ? 1 : 0;
        if (i + 1 < n && dimTolDigit(text[i + 1])) {
            s.tolerance = true;
            numStart = i + 1;
            negative = u == u'-' || u == 0xFF0D;
            plusMinus = u == 0x00B1 || pmPending;
            break;
        }
        if (u == 0x00B1) pmPending = true;
    }
    if (numStart < 0) return;
    const int count = anz.ckGetCount();
    int k = -1;
    // The parser has already split the whole text into numbers. The one wanted is found by its
    // start position, so the digits are not converted a second time here.
    for (int j = 0; j < count && k < 0; ++j)
        if (anz.ckGetStPos(j) == numStart) k = j;
    // A number read together with its sign starts at the sign.
    for (int j = 0; j < count && k < 0; ++j)
        if (anz.ckGetStPos(j) == numStart - 1) k = j;
    if (k < 0) return;
    const double v = anz.ckGetDblData(k);
    int last = k;
    // A lone minus tolerance goes into tp as a negative number, whichever sign the parser
    // returned: "50-0.1" gives -0.1. A signed zero becomes -1e-10, so it still differs from the
    // 0.0 of a dimension without tolerance. That matters for the style key, which holds DIMTP but
    // not DIMTOL.
    if (negative && !plusMinus) {
        s.tp = (std::fabs(v) < 1e-6 && space == 0) ? -1e-10 : (v > 0.0 ? -v : v);
    } else {
        // The upper value gets the same treatment with +1e-10. After a blank the zero is kept as
        // it is.
        s.tp = (v < 1e-6 && space == 0) ? 1e-10 : v;
        if (!negative) {
            // Several parser entries can share one start position, so the search moves on until
            // the position changes. Otherwise the upper number could be taken again as the lower
            // one.
            int next = k + 1;
            while (next < count && anz.ckGetStPos(next) == anz.ckGetStPos(k))
                ++next;
            if (next < count && anz.ckGetKousa(next)) {
                const double w = anz.ckGetDblData(next);
                s.tm = (std::fabs(w) < 1e-6 && space == 0) ? -1e-10 : w;
                last = next;
            }
        }
        // With "±" the lower value repeats the last number taken. "50±0.1" has no second number,
        // so last is still k and both tp and tm become 0.1.
        if (plusMinus) {
            const double w = anz.ckGetDblData(last);
            s.tm = std::fabs(w) < 1e-6 ? -1e-10 : w;
        }
    }
    // The suffix starts behind this position, which keeps the tolerance digits out of DIMPOST.
    s.tolEnd = anz.ckGetEdPos(last);
}

// Adding +0.0 turns -0.0 into +0.0. The two compare equal but have different bits, and without
// this they would give different keys for the same style.
void keyReal(QDataStream& out, double v) {
    out << (v + 0.0);
}

} // namespace

// Writes the fields in the order in which _coCDxfCompareDimStyle tests them, so a field added to
// one belongs in the other as well. DIMTOL, DIMATFIT, DIMTAD and DIMSD1 are not part of the key:
// two entities that differ in nothing else share one style.
QByteArray CCnvDXF::_coCDxfDimStyleKey(const CDXFTabDimStyleMember_t& r) {
    QByteArray key;
    key.reserve(512);
    QDataStream out(&key, QIODevice::WriteOnly);
    keyReal(out, r.m_dDIMASZ);
    keyReal(out, r.m_dDIMEXE);
    keyReal(out, r.m_dDIMEXO);
    keyReal(out, r.m_dDIMGAP);
    out << r.m_nDIMDEC << r.m_nDIMADEC << r.m_nDIMZIN << r.m_nDIMAZIN << r.m_nDIMLUNIT << r.m_nDIMCLRD
        << r.m_nDIMCLRE << r.m_nDIMLWD << r.m_nDIMLWE << r.m_nDIMCLRT << r.m_nDIMSAH << r.m_strDIMLDRBLK;
    // DIMSAH selects which arrow fields count. It is already in the key at this point, so the two
    // layouts can't be mistaken for each other, and leftovers in the unused arrow fields don't
    // cause a further style.
    if (r.m_nDIMSAH)
        out << r.m_strDIMBLK1 << r.m_strDIMBLK2 << r.m_strArrow3 << r.m_strArrow4;
    else
        out << r.m_strDIMBLK << r.m_strArrow2;
    out << r.m_nDIMSE1 << r.m_nDIMSE2;
    keyReal(out, r.m_dDIMDLI);
    keyReal(out, r.m_dDIMTXT);
    out << r.m_strDIMTXSTY;
    keyReal(out, r.m_dDIMLFAC);
    keyReal(out, r.m_dDIMTP);
    keyReal(out, r.m_dDIMTM);
    out << r.m_strDIMPOST << r.m_nDIMTIH << r.m_nDIMTMOVE << r.m_nDIMTOH << r.m_nDIMUPT << r.m_nDIMTOFL;
    keyReal(out, r.m_dDIMSCALE);
    return key;
}

// Returns 1 for a match and 0 otherwise; it is not an ordering. Reals are compared exactly,
// without a tolerance, as in the byte key.
int CCnvDXF::_coCDxfCompareDimStyle(const CDXFTabDimStyleMember_t& a, const CDXFTabDimStyleMember_t& b) {
    if (a.m_dDIMASZ != b.m_dDIMASZ || a.m_dDIMEXE != b.m_dDIMEXE || a.m_dDIMEXO != b.m_dDIMEXO ||
        a.m_dDIMGAP != b.m_dDIMGAP || a.m_nDIMDEC != b.m_nDIMDEC || a.m_nDIMADEC != b.m_nDIMADEC ||
        a.m_nDIMZIN != b.m_nDIMZIN || a.m_nDIMAZIN != b.m_nDIMAZIN || a.m_nDIMLUNIT != b.m_nDIMLUNIT ||
        a.m_nDIMCLRD != b.m_nDIMCLRD || a.m_nDIMCLRE != b.m_nDIMCLRE || a.m_nDIMLWD != b.m_nDIMLWD ||
        a.m_nDIMLWE != b.m_nDIMLWE || a.m_nDIMCLRT != b.m_nDIMCLRT || a.m_nDIMSAH != b.m_nDIMSAH ||
        a.m_strDIMLDRBLK != b.m_strDIMLDRBLK)
        return 0;
    // Testing a alone is enough, because a differing DIMSAH has already returned 0.
    if (a.m_nDIMSAH) {
        if (a.m_strDIMBLK1 != b.m_strDIMBLK1 || a.m_strDIMBLK2 != b.m_strDIMBLK2 ||
            a.m_strArrow3 != b.m_strArrow3 || a.m_strArrow4 != b.m_strArrow4)
            return 0;
    } else if (a.m_strDIMBLK != b.m_strDIMBLK || a.m_strArrow2 != b.m_strArrow2) {
        return 0;
    }
    return a.m_nDIMSE1 == b.m_nDIMSE1 && a.m_nDIMSE2 == b.m_nDIMSE2 && a.m_dDIMDLI == b.m_dDIMDLI &&
                   a.m_dDIMTXT == b.m_dDIMTXT && a.m_strDIMTXSTY == b.m_strDIMTXSTY &&
                   a.m_dDIMLFAC == b.m_dDIMLFAC && a.m_dDIMTP == b.m_dDIMTP && a.m_dDIMTM == b.m_dDIMTM &&
                   a.m_strDIMPOST == b.m_strDIMPOST && a.m_nDIMTIH == b.m_nDIMTIH &&
                   a.m_nDIMTMOVE == b.m_nDIMTMOVE && a.m_nDIMTOH == b.m_nDIMTOH &&
                   a.m_nDIMUPT == b.m_nDIMUPT && a.m_nDIMTOFL == b.m_nDIMTOFL &&
                   a.m_dDIMSCALE == b.m_dDIMSCALE
               ? 1
               : 0;
}

// Copies the cached default style, overwrites what the entity sets, and then looks the result up
// by key or writes it. Each failure ends in "STANDARD", so the caller gets a name in any case. The
// text argument may be null; for radius and diameter dimensions it can be cleared, when DIMPOST
// carries the wording instead. Terminal kinds out of range are also reset in the entity itself.
QString CCnvDXF::_coCDxfGetDimStyle(CZlEnt* ent, QString* text) {
    const QString standard = QStringLiteral("STANDARD");
    if (!ent || !m_pEntGrp) return standard;
    const int type = ent->ckType();
    auto* dim = ent->ckIsDimEnt() ? dynamic_cast<CZlDim*>(ent) : nullptr;
    auto* llin = type == 21 ? dynamic_cast<CZlLlin*>(ent) : nullptr;
    auto* ltext = type == 22 ? dynamic_cast<CZlLtext*>(ent) : nullptr;
    auto* baln = type == 23 || type == 56 ? dynamic_cast<CZlBaln*>(ent) : nullptr;
    auto* tolln = ent->ckIsGtEnt() ? dynamic_cast<CZlTolLn*>(ent) : nullptr;
    auto* datum = ent->ckIsGtEnt() && type == 62 ? dynamic_cast<CZlDatum*>(ent) : nullptr;
    // Cast from tolln, so a non-null toler implies a non-null tolln. The branches below rely on
    // this.
    auto* toler = type == 60 ? dynamic_cast<CZlToler*>(tolln) : nullptr;
    if (!dim && !llin && !ltext && !baln && !tolln && !datum) return standard;
    CZlBase* base = m_pEntGrp->thisDbBase();
    CZlEnv* env = base ? base->ckGetCZlEnv() : nullptr;
    if (!env) return standard;
    double ps = 1.0;
    env->ckGetPScale(&ps, nullptr);
    // The default style, built once per write and paper scale.
    if (!m_pDimStyleDef || m_dDimStyleDefScale != ps) {
        // Built in a local object and moved into the member at the end. If it can't be filled, the
        // previous default and its key stay as they were. The key has to be taken before the move.
        auto def = std::make_unique<CDXFTabDimStyleMember_t>();
        if (!_coCDxfGetZlDefDimParam(def.get())) return standard;
        m_keyDimStyleDef = _coCDxfDimStyleKey(*def);
        m_pDimStyleDef = std::move(def);
        m_dDimStyleDefScale = ps;
    }
    CDXFTabDimStyleMember_t r = *m_pDimStyleDef;
    // A sliced copy of the entity's attributes, so the frame colour and pen can be replaced below
    // without changing the entity.
    _CZlEntAttr attr = *ent;
    // Reads attr by reference at the time of the call. Changes to attr must therefore come before
    // the colours are asked for. Selector 1 is used for the lines and 2 for the text.
    auto colorOf = [&](int selector) {
        CDXFAttr_t rec;
        _coCDxf_CZlEntAttr2Dxf(&attr, &rec, selector);
        return rec.m_nColor;
    };
    if (tolln || datum) {
        // Tolerance frames draw their leader in the frame's colour and pen.
        if (toler) {
            attr.m_mcColor1 = toler->m_mcFrame;
            attr.m_byPen1 = toler->m_byFramePen;
        }
        r.m_nDIMCLRD = r.m_nDIMCLRE = colorOf(1);
        if (toler || datum) r.m_nDIMCLRT = colorOf(2);
        if (toler) r.m_dDIMTXT = toler->_CMaTolerD::m_font.m_dHeight;
        // With DIMSAH at 0 the shared DIMBLK and m_strArrow2 apply, and these are the fields that
        // the key takes.
        r.m_nDIMSAH = 0;
        // tolln is not null here when datum is null, since one of the two opened this branch. A
        // datum is tested first because its kinds index a different table.
        const QString blk = datum ? datumTermBlock(datum->m_byTermKind) : dimTermBlock(tolln->m_byTermKind);
        r.m_dDIMASZ = datum ? datum->m_dTermSize : tolln->m_dTermSize;
        r.m_strDIMBLK = blk;
        r.m_strDIMLDRBLK = _coCDxfGetBlockHndl(blk);
        if (!datum) r.m_strArrow2 = r.m_strDIMLDRBLK;
        const int version = m_prms.m_out.m_nOutDataType;
        // For output types 2 and 3 a tolerance frame or datum uses the text style of the entity. A
        // plain tolerance leader, and any other output type, gets "DIMSTANDARD".
        r.m_strDIMTXSTY = (toler || datum) && (version == 2 || version == 3)
                              ? _coCDxfGetTextStyleHndl(_coCDxfGetTextStyleName(ent, nullptr))
                              : _coCDxfGetTextStyleHndl(QStringLiteral("DIMSTANDARD"));
    } else if (llin || ltext || baln) {
        const BYTE termKind = llin ? llin->m_byTermKind : ltext ? ltext->m_byTermKind : baln->m_byTermKind;
        const QString blk = dimTermBlock(termKind);
        r.m_dDIMASZ = llin ? llin->m_dTermSize : ltext ? ltext->m_dTermSize : baln->m_dTermSize;
        // A CZlLlin keeps the default text colour, which saves a separate style for a colour that
        // differs in nothing but its text.
        if (!llin) r.m_nDIMCLRT = colorOf(2);
        r.m_nDIMCLRD = r.m_nDIMCLRE = colorOf(1);
        r.m_nDIMSAH = 0;
        r.m_strDIMBLK = blk;
        r.m_strDIMLDRBLK = _coCDxfGetBlockHndl(blk);
    } else {
        const int kind = dim->m_dimAttr.ckGetDimKind();
        CZlDimExAttr ex;
        dim->ckGetCZlDimExAttr(base, &ex);
        r.m_dDIMASZ = ex.m_dTermLength;
        r.m_dDIMEXE = ex.m_dOvershoot;
        r.m_dDIMEXO = ex.m_dDimDistance;
        r.m_dDIMGAP = env->m_dDimTxtOff;
        // For these kinds the gap grows by the overshoot when the first edge of the text box is
        // longer than the distance between the first two feature points. With a text 12 long
        // between points 10 apart, a gap of 1 and an overshoot of 2, DIMGAP becomes 3.
        if (kind == 0 || kind == 1 || kind == 2 || kind == 6) {
            const tagDVT2D* fp = nullptr;
            int nfp = 0;
            fp = dim->ckGetPaFeatureVts(&nfp, nullptr, nullptr);
            if (fp && nfp >= 2 && dstyDist(dim->m_textBox[0], dim->m_textBox[1]) > dstyDist(fp[0], fp[1]))
                r.m_dDIMGAP += ex.m_dOvershoot;
        }
        const bool dms = (env->m_dwFlag & CZlEnv::F_UNITANG) != 0;
        const bool zomit = dim->m_dimAttr.kmDimA_zomit() != 0;
        // Kinds 8 and 9 take the angular precision and zero fields, the others the linear ones.
        // The pair not set keeps the default, so it doesn't split styles. The values 2 and 8
        // suppress trailing zeros in their respective fields.
        if (kind == 8 || kind == 9) {
            r.m_nDIMADEC = dms ? 4 : dim->m_dimAttr.m_byDecimals;
            r.m_nDIMAZIN = zomit ? 2 : 0;
        } else {
            r.m_nDIMDEC = dim->m_dimAttr.m_byDecimals;
            r.m_nDIMZIN = zomit ? 8 : 1;
        }
        // Unit codes from 4 up select engineering units (3) whatever the group mark is. Below
        // that, a group mark gives 6, the system's number format, and no mark gives plain decimal,
        // 2.
        r.m_nDIMLUNIT = env->kGetUnitLenth() >= 4 ? 3 : dim->m_dimAttr.m_byGroupMark != 0 ? 6 : 2;
        r.m_nDIMCLRD = r.m_nDIMCLRE = colorOf(1);
        r.m_nDIMLWD = r.m_nDIMLWE = _coCDxfGetDxfPenWeight(dim->m_byPen1);
        r.m_nDIMCLRT = colorOf(2);
        r.m_nDIMSAH = 1;
        // This changes the entity, not just the record: a kind above 4 is stored back as 0, which
        // dimTermBlock maps to "_NONE".
        if (dim->m_dimAttr.m_byTermStart > 4) dim->m_dimAttr.m_byTermStart = 0;
        if (dim->m_dimAttr.m_byTermEnd > 4) dim->m_dimAttr.m_byTermEnd = 0;
        const int t1 = dim->m_dimAttr.m_byTermStart;
        // Types 15 and 17 use the start mark at both ends; their own end mark is ignored.
        const int t2 = (type == 15 || type == 17) ? t1 : dim->m_dimAttr.m_byTermEnd;
        r.m_strDIMBLK1 = dimTermBlock(t1);
        r.m_strDIMBLK2 = dimTermBlock(t2);
        r.m_strArrow3 = _coCDxfGetBlockHndl(r.m_strDIMBLK1);
        r.m_strArrow4 = _coCDxfGetBlockHndl(r.m_strDIMBLK2);
        // DIMSE1 and DIMSE2 suppress an extension line, so a set flag in the entity becomes 0
        // here.
        r.m_nDIMSE1 = (dim->m_dimAttr.m_byFlags & CZlDimAttr::F_SW1) ? 0 : 1;
        r.m_nDIMSE2 = (dim->m_dimAttr.m_byFlags & CZlDimAttr::F_SW2) ? 0 : 1;
        r.m_dDIMDLI = dim->ckGetDimSpan();
        const _CZlFont& font = dim->m_strAttr.m_font;
        r.m_dDIMTXT = font.m_dHeight * 0.896;
        const int version = m_prms.m_out.m_nOutDataType;
        // A stroke font stays with "DIMSTANDARD" even for output types 2 and 3.
        const bool stroke = font.ckIsStrokeFont(base) != 0;
        r.m_strDIMTXSTY = (version == 2 || version == 3) && !stroke
                              ? _coCDxfGetTextStyleHndl(_coCDxfGetTextStyleName(dim, nullptr))
                              : _coCDxfGetTextStyleHndl(QStringLiteral("DIMSTANDARD"));
        const bool userText = dim->m_dimAttr.kmDimA_textFlag() != 0;
        const double own = dim->ckGetDimScale();
        // DIMLFAC multiplies the measured length. With m_dScale2 at 1.0 and an own scale of 2.0 it
        // becomes 0.5. A text typed by the user is not measured, so the default factor stays.
        if (!userText && (m_dScale2 != 1.0 || own != 1.0)) r.m_dDIMLFAC = m_dScale2 / own;
        r.m_dDIMTP = r.m_dDIMTM = 0.0;
        r.m_nDIMTDEC = dim->m_dimAttr.m_byDecimals;
        r.m_dDIMTFAC = env->m_byCDiff / 100.0;

        // The value text.
        const QString& stored = dim->m_strAttr.m_str;
        DimTextSplit s;
        // The value is located in the stored text in one of two ways. An angle in degrees, minutes
        // and seconds is searched for as a plain substring; for the rest ckIsSameAutoValueStr
        // reports the range.
        if (!(kind == 8 || kind == 9) || !dms) {
            int st = 0, en = -1;
            if (dim->ckIsSameAutoValueStr(m_pEntGrp, stored, &st, &en, nullptr, 0)) {
                s.found = true;
                s.start = st;
                s.end = en;
            }
        } else {
            const QString autoText = dim->ckGetDimnAutoValueStr(m_pEntGrp, 0);
            // An empty search string would match at position 0, so it is turned into "not found"
            // first.
            const int at = autoText.isEmpty() ? -1 : int(stored.indexOf(autoText));
            if (at >= 0) {
                s.found = true;
                s.start = at;
                s.end = at + int(autoText.size()) - 1;
            }
        }
        if (s.found && !userText) {
            const int opts = (dim->m_dimAttr.ckIsDimAngle() ? CKTxt2DblAnz::F_ANGLE : 0) |
                             (dim->m_dimAttr.m_byGroupMark == 2 ? CKTxt2DblAnz::F_SPACEGROUP : 0);
            // The analyser gets the whole stored text, not the part behind the value, so its
            // positions can be compared directly with the indexes of the scan.
            const CKTxt2DblAnz anz(stored, opts);
            if (anz.ckGetCount() > 0) dimScanTolerance(stored, anz, s);
            if (s.tolerance) {
                r.m_nDIMTOL = 1;
                r.m_dDIMTP = s.tp;
                r.m_dDIMTM = s.tm;
            }
        }
        QString prefix, suffix;
        // "R50+0.1" has its value at 1-2 and its tolerance ending at 6, which leaves the prefix
        // "R" and an empty suffix. Without a tolerance the suffix begins right behind the value.
        if (s.found) {
            prefix = stored.left(s.start);
            suffix = stored.mid((s.tolEnd >= 0 ? s.tolEnd : s.end) + 1);
        }
        r.m_strDIMPOST.clear();
        const bool radius = kind == 10 || kind == 11 || kind == 12 || kind == 19 || kind == 23;
        const bool diameter = kind == 13 || kind == 16 || kind == 20 || kind == 22;
        // "<>" stands for the measured value in DIMPOST. If the prefix already has its R or φ,
        // DIMPOST takes it over and the text is cleared just when m_nOutTextDimSw is 1. Without
        // the symbol the text is cleared in both settings, and DIMPOST stays empty if that switch
        // is 1 and there is nothing around the value. Other kinds leave the text alone.
        if ((radius || diameter) && !userText && s.found) {
            const QString comp = prefix + QStringLiteral("<>") + suffix;
            const bool off = m_prms.m_out.m_nOutTextDimSw == 1;
            const bool symbol = radius ? (prefix.contains(QLatin1Char('R')) || prefix.contains(QChar(0xFF32)))
                                       : prefix.contains(QChar(0x03C6));
            if (symbol) {
                r.m_strDIMPOST = comp;
                if (off && text) text->clear();
            } else {
                if (!(off && prefix.isEmpty() && suffix.isEmpty())) r.m_strDIMPOST = comp;
                if (text) text->clear();
            }
        }

        // Placement.
        const int place = dim->m_dimAttr.m_byLeaderMode;
        const tagDVT2D off{dim->m_strAttr.m_font.m_dRefOffX, dim->m_strAttr.m_font.m_dRefOffY};
        const tagDVT2D* bp = dim->_ckDimbdrPts();
        if (type == 12 || type == 20) {
            r.m_nDIMTMOVE = place == 1 ? 2 : (place == 0 || place == 4 || place == 5) ? 0 : 1;
        } else if (type == 13) {
            int nfp = 0;
            const tagDVT2D* fp = dim->ckGetPaFeatureVts(&nfp, nullptr, nullptr);
            const tagDVT2D* vt = dim->ckGetVtVal();
            // The text point is compared with the arc around fp[0] through fp[3]. With fp[0] at
            // (0,0), fp[3] at (10,0) and the text at (6,8), both distances are 10, so the text
            // lies on the arc and DIMTMOVE is 0. Off the arc it is 2, which lets the text stand
            // free.
            if (place == 1 && fp && nfp >= 4 && vt) {
                const tagDVT2D tp{vt->x + off.x * ps, vt->y + off.y * ps};
                r.m_nDIMTMOVE = std::fabs(dstyDist(tp, fp[0]) - dstyDist(fp[3], fp[0])) < 1e-6 ? 0 : 2;
            } else {
                r.m_nDIMTMOVE = place == 0 ? 0 : 1;
            }
        } else if (type == 15 || type == 17) {
            r.m_nDIMTMOVE = 0;
            if (place == 1 && (std::fabs(off.x) > 1e-6 || std::fabs(off.y) > 1e-6)) {
                r.m_nDIMTMOVE = 2;
            } else if (bp && (kind == 19 || kind == 16 || kind == 22)) {
                // True when bp[3] lies on the ray from bp[1] to bp[0] and nearer than bp[0]. With
                // bp[1] at (0,0), bp[0] at (10,0) and bp[3] at (4,0) both unit vectors are (1,0)
                // and 4 is less than 10.
                const tagDVT2D uqm = dstyUnit(bp[1], bp[0]), uqe = dstyUnit(bp[1], bp[3]);
                if (std::fabs(uqm.x - uqe.x) < 1e-6 && std::fabs(uqm.y - uqe.y) < 1e-6 &&
                    dstyDist(bp[3], bp[1]) < dstyDist(bp[0], bp[1])) {
                    if (kind == 19)
                        r.m_nDIMTIH = 1, r.m_nDIMTMOVE = 1;
                    else if (kind == 16)
                        r.m_nDIMTIH = 1;
                    else
                        r.m_nDIMTIH = 0, r.m_nDIMTMOVE = 1;
                }
            }
        } else {
            r.m_nDIMTMOVE = 0;
        }
        // The first side is switched off and its mark moves to the second side. The copies to
        // DIMBLK2 and m_strArrow4 must come before the first side is set to "_NONE", or the mark
        // would be lost.
        if (type == 20) {
            r.m_nDIMSE1 = 1;
            r.m_nDIMSAH = 1;
            r.m_strDIMBLK2 = r.m_strDIMBLK1;
            r.m_strArrow4 = r.m_strArrow3;
            r.m_strDIMBLK1 = QStringLiteral("_NONE");
            r.m_strArrow3 = _coCDxfGetBlockHndl(r.m_strDIMBLK1);
            r.m_nDIMSD1 = 1;
            const int mode = int((env->m_dwFlag >> 4) & 3);
            r.m_nDIMTIH = mode >= 2 ? 1 : 0;
            r.m_nDIMTAD = (mode == 0 || mode == 3) ? 1 : 0;
        }
        // Runs after the placement part, so values set here win over those set there, as with
        // DIMTIH for kinds 16 and 19.
        if ((type == 15 || type == 17) && bp) {
            r.m_nDIMTOH = 0;
            r.m_nDIMTOFL = 1;
            r.m_nDIMUPT = 1;
            const double rr = dstyDist(bp[0], bp[1]);
            const tagDVT2D* vt = dim->ckGetVtVal();
            // Without a text point d equals rr, so the tests for a text closer than rr fail and
            // the plain settings stay.
            const double d = vt ? dstyDist(bp[0], *vt) : rr;
            if (place == 1) {
                if (kind == 13) r.m_nDIMATFIT = 2;
            } else if (kind == 10) {
                if (d < rr) {
                    auto* dr = dynamic_cast<CZlDimr*>(dim);
                    tagDVT2D a{}, b{};
                    r.m_nDIMTOH = dr && dr->_ckCalcAuxLineVts(&a, &b, ps) == 0 ? 1 : 0;
                    r.m_nDIMTOFL = 255;
                } else if (place == 2 || place == 3) {
                    r.m_nDIMTOH = 1;
                }
            } else if (kind == 13) {
                if (place == 2 || place == 3) r.m_nDIMTOH = 1;
                if (d < rr) r.m_nDIMATFIT = 2, r.m_nDIMUPT = 0;
            } else if (kind == 16) {
                r.m_nDIMTOH = 1;
                r.m_nDIMTOFL = 0;
                auto* dd = dynamic_cast<CZlDimd*>(dim);
                if (dd && dd->ckGetHoleDir() > 1)
                    r.m_nDIMTIH = 1, r.m_nDIMTOH = 0, r.m_nDIMTOFL = 1, r.m_nDIMATFIT = 3;
            } else if (kind == 19) {
                r.m_nDIMTOH = 1;
                r.m_nDIMTOFL = 0;
                auto* dr = dynamic_cast<CZlDimr*>(dim);
                if (dr && dr->ckGetHoleDir() == 2) r.m_nDIMTIH = 1, r.m_nDIMTOH = 0;
            } else if (kind == 22) {
                r.m_nDIMTOFL = 0;
                auto* dd = dynamic_cast<CZlDimd*>(dim);
                if (dd && dd->ckGetHoleDir() > 1)
                    r.m_nDIMTIH = 0, r.m_nDIMTOH = 0, r.m_nDIMTOFL = 0, r.m_nDIMATFIT = 3;
            } else if (kind == 23) {
                r.m_nDIMTOH = 0;
                r.m_nDIMTOFL = 0;
            }
        }
    }

    // The name: the default, a style written before, or a new one.
    const QByteArray key = _coCDxfDimStyleKey(r);
    // Nothing is written for an entity that equals the default, because "STANDARD" is written
    // separately by _coCDxfZlDefDim2DimStyle.
    if (key == m_keyDimStyleDef) return standard;
    if (auto it = m_hashDimStyleOut.constFind(key); it != m_hashDimStyleOut.constEnd())
        return m_aDimStyleOut[size_t(*it)]->m_strName;
    // Numbering starts at 1 and follows the count of styles stored. A failed write stores nothing,
    // so its number is used again by the next new style.
    r.m_strName = QStringLiteral("DIMSTYEX_%1").arg(m_aDimStyleOut.size() + 1);
    if (!brWriteDxfTableDimStyleData(m_hDb, m_hOwner, r)) return standard;
    m_aDimStyleOut.push_back(std::make_unique<CDXFTabDimStyleMember_t>(r));
    // The hash holds positions in m_aDimStyleOut, so entries there must not be removed or
    // reordered while the hash is in use.
    m_hashDimStyleOut.insert(key, int(m_aDimStyleOut.size() - 1));
    brAppendRecord(m_hDb, m_hOwner);
    return r.m_strName;
}
