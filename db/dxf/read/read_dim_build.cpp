// Rebuilding DIMENSION records as the drawing's own dimensions: linear, ordinate, angular
// (two lines, three points), diameter and radius. The geometry comes from the record's
// definition points; a record whose points do not make the kind's figure is left to the
// dimension's block (the callers' 0).
#include "db/dxf/read/cnv_dxf.h"
#include "db/dxf/read/read_util.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/dxf/bridge/br_read.h"
#include "db/dxf/records/dxf_records.h"
#include "db/text/atext.h"
#include "db/text/dima.h"
#include "db/text/dimd.h"
#include "db/text/diml.h"
#include "db/text/dimo.h"
#include "db/text/dimr.h"
#include "db/text/dims.h"
#include "db/text/text_measure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

namespace {

constexpr double kRdimZero = 1e-6;      // lengths and components below count as zero
constexpr double kRdimSamePt = 0.00001; // point equality per coordinate
// Also the length by which angle origins are nudged off a point. rdimAway still accepts a step of
// exactly this size, since it refuses smaller ones alone.
constexpr double kRdimOnePt = 0.0001;   // definition points closer than this are one point
constexpr double kRdimAngTol = 0.01;    // angle comparisons in degrees
constexpr double kRdimTwoPi = 2.0 * std::numbers::pi;
constexpr double kRdimDeg = 180.0 / std::numbers::pi;
// The environment flag that keeps an angle's text direction on reading.
constexpr DWORD kRdimEnvKeepTextDir = 0x20;

tagDVT2D rdimPt(const Pos3D_t& p) {
    return tagDVT2D{p.x, p.y};
}
tagDVT2D rdimSub(const tagDVT2D& a, const tagDVT2D& b) {
    return tagDVT2D{a.x - b.x, a.y - b.y};
}
tagDVT2D rdimAdd(const tagDVT2D& a, const tagDVT2D& b) {
    return tagDVT2D{a.x + b.x, a.y + b.y};
}
tagDVT2D rdimMul(const tagDVT2D& a, double f) {
    return tagDVT2D{a.x * f, a.y * f};
}
tagDVT2D rdimMid(const tagDVT2D& a, const tagDVT2D& b) {
    return tagDVT2D{(a.x + b.x) / 2.0, (a.y + b.y) / 2.0};
}
double rdimLen(const tagDVT2D& v) {
    return std::hypot(v.x, v.y);
}
double rdimDist(const tagDVT2D& a, const tagDVT2D& b) {
    return rdimLen(rdimSub(a, b));
}
double rdimCross(const tagDVT2D& a, const tagDVT2D& b) {
    return a.x * b.y - a.y * b.x;
}
double rdimDot(const tagDVT2D& a, const tagDVT2D& b) {
    return a.x * b.x + a.y * b.y;
}
bool rdimSame(const tagDVT2D& a, const tagDVT2D& b, double tol = kRdimSamePt) {
    return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol;
}
bool rdimFinite(const tagDVT2D& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}
// p moved away from q by d (towards q for a negative d); p itself for a d or a distance
// below 0.0001.
tagDVT2D rdimAway(const tagDVT2D& p, const tagDVT2D& q, double d) {
    // With p at (10,0), q at (0,0) and d = 2, the distance is 10 and the result (12,0). Coinciding
    // points have no direction, and the test below also keeps the division from meeting a zero
    // distance.
    const double l = rdimDist(p, q);
    if (std::fabs(d) < kRdimOnePt || l < kRdimOnePt) return p;
    return rdimAdd(p, rdimMul(rdimSub(p, q), d / l));
}
// p moved towards q by d.
tagDVT2D rdimTowards(const tagDVT2D& p, const tagDVT2D& q, double d) {
    // The step is not limited to the distance between the points, so a d longer than that carries
    // the result past q.
    return rdimAway(p, q, -d);
}
// Direction angle of p seen from c in [0, 2 pi) (within 1e-6 of 2 pi: 0).
double rdimDirAngle(const tagDVT2D& c, const tagDVT2D& p) {
    // A point equal to the centre gives 0, as atan2 does for two zeros, so callers that need a
    // real direction have to rule that case out first.
    double a = std::atan2(p.y - c.y, p.x - c.x);
    if (a < 0.0) a += kRdimTwoPi;
    if (a >= kRdimTwoPi - kRdimZero) a = 0.0;
    return a;
}
// Counter-clockwise angle at c from p to q in (0, 2 pi]; equal directions give 2 pi.
double rdimAngleAt(const tagDVT2D& c, const tagDVT2D& p, const tagDVT2D& q) {
    // From 350 to 10 degrees the difference is -340 and becomes 20. Equal directions count as a
    // full turn, not as nothing, which is how _coConvertDxfInDima recognises an angle it cannot
    // use.
    double a = rdimDirAngle(c, q) - rdimDirAngle(c, p);
    if (a < 0.0) a += kRdimTwoPi;
    if (a < kRdimZero || a > kRdimTwoPi - kRdimZero) a = kRdimTwoPi;
    return a;
}
// An angle in degrees brought into [0, 360), within 0.01 of 360 taken as 0.
double rdimDeg360(double x) {
    // The double remainder brings negative input into range: -90 becomes 270, and 720 becomes 0.
    double b = std::fmod(std::fmod(x, 360.0) + 360.0, 360.0);
    if (b > 360.0 - kRdimAngTol) b = 0.0;
    return b;
}
// Crossing of the lines a + s u and b + t v; false when parallel.
bool rdimCrossLines(const tagDVT2D& a, const tagDVT2D& u, const tagDVT2D& b, const tagDVT2D& v,
                    tagDVT2D* out) {
    // Divided by both lengths this is the sine of the angle between the lines, so the parallel
    // test below does not depend on how long u and v are. A direction of nearly zero length counts
    // as parallel.
    const double den = rdimCross(u, v);
    const double lu = rdimLen(u), lv = rdimLen(v);
    if (lu < kRdimZero || lv < kRdimZero || std::fabs(den) <= kRdimZero * lu * lv) return false;
    // For a = (0,0), u = (1,0), b = (3,-2), v = (0,1) the divisor is 1 and s is 3, so the lines
    // cross at (3,0).
    const double s = rdimCross(rdimSub(b, a), v) / den;
    *out = rdimAdd(a, rdimMul(u, s));
    return rdimFinite(*out);
}
// Foot of p on the line through a along u (u not zero).
tagDVT2D rdimFoot(const tagDVT2D& p, const tagDVT2D& a, const tagDVT2D& u) {
    // For p = (3,4), a = (0,0), u = (2,0) the factor is 6/4 = 1.5 and the foot (3,0). A zero u
    // would divide by zero, so callers check their two points for distance beforehand.
    return rdimAdd(a, rdimMul(u, rdimDot(rdimSub(p, a), u) / rdimDot(u, u)));
}

// The paper scale of the group's drawing (1 without a drawing).
double rdimPaperScale(CCnvDXF& cnv) {
    // The group, its drawing and the environment may each be absent. The result is positive and
    // finite in every case, because callers divide by it.
    CZlBase* base = cnv.m_pEntGrp ? cnv.m_pEntGrp->thisDbBase() : nullptr;
    const CZlEnv* env = base ? base->ckGetCZlEnv() : nullptr;
    double ps = 1.0;
    if (env) env->ckGetPScale(&ps, nullptr);
    return ps > 0.0 && std::isfinite(ps) ? ps : 1.0;
}

// A style length of the record: absent, -1 or not finite gives none.
bool rdimLen(const std::optional<double>& slot, double* out) {
    // On false the output stays untouched, so callers can preset a default and ignore the result.
    // This overload shares its name with the vector length above; the argument types tell them
    // apart.
    if (!slot || *slot == -1.0 || !std::isfinite(*slot)) return false;
    *out = *slot;
    return true;
}
bool rdimInt(const std::optional<int>& slot, int* out, bool minusOneCounts = false) {
    // minusOneCounts lets -1 through as a real value; the ordinate zero suppression asks for this,
    // and its bit tests then see all bits set.
    if (!slot || (*slot == -1 && !minusOneCounts)) return false;
    *out = *slot;
    return true;
}

// The dimension the rebuild works on, deleted on every path unless handed over.
template <class T> struct RdimOwned {
    T* d = nullptr;
    ~RdimOwned() {
        if (d) d->ckDel();
    }
    T* release() {
        T* r = d;
        d = nullptr;
        return r;
    }
};

// A new dimension of the class for the record: the drawing's defaults, the record's
// attributes, colours and pens, the shared initialisation and the kind (none when negative).
template <class T>
T& rdimStart(CCnvDXF& c, RdimOwned<T>& own, int type, const CDXFDimensionMember_t& rec, int column,
             int kind) {
    // The new entity goes into own first, so every later return of the caller deletes it. T, type
    // and column have to agree, because the shared initialisation casts the dimension to the class
    // that belongs to the column. The kind comes last and so has the final word over the defaults.
    own.d = static_cast<T*>(dxfNewEntity(c, type, rec));
    c._coSetDxfDimnEntiAttribute(*own.d, rec);
    c._coInitConvertDxfInDim(*own.d, rec, column);
    if (kind >= 0) own.d->m_dimAttr.m_byKind = BYTE(kind);
    return *own.d;
}

// Sizes of one rebuild: the style factor k = DIMSCALE / paper scale and the paper scale.
struct RdimScale {
    double k = 1.0;
    double ps = 1.0;
};

RdimScale rdimScaleOf(CCnvDXF& cnv, const CDXFDimensionMember_t& rec) {
    RdimScale s;
    // Style lengths are stored in paper units and multiplied by the paper scale again when points
    // are laid out. With DIMSCALE 50 and paper scale 100, k is 0.5: an arrow of 3 is stored as 1.5
    // and drawn as 150, which is 3 times 50. A missing, zero or negative DIMSCALE counts as 1.
    s.ps = rdimPaperScale(cnv);
    double scale = 1.0;
    if (!rdimLen(rec.m_pScale, &scale) || scale <= 0.0) scale = 1.0;
    s.k = scale / s.ps;
    return s;
}

// The low byte of a style switch, 255 when the record has none.
int rdimStyleByte(const std::optional<int>& v) {
    // A stored -1 also becomes 255 through the mask and so reads as absent.
    return v ? (*v & 0xFF) : 255;
}

// The low seven bits of the type code without flag 32 (64: ordinate X; 128: user text).
int rdimKind(const CDXFDimensionMember_t& rec) {
    // Flag 64 survives: 129 gives 1, but 198 gives 70.
    return rec.m_nType & ~(32 | 128);
}

} // namespace

// ---------------------------------------------------------------- shared initialisation

int CCnvDXF::_coInitConvertDxfInDim(CZlDim& dim, const CDXFDimensionMember_t& rec, int column) {
    // Fills what all kinds take from the style: zero suppression, font, decimals, terminals,
    // extension-line switches and lengths. Values the record lacks mostly leave what the new
    // entity already holds. The later steps build on this, above all on the zero text offset and
    // the text flag set here.
    const RdimScale sc = rdimScaleOf(*this, rec);
    CZlDimAttr& a = dim.m_dimAttr;
    _CZlFont& f = dim.m_strAttr.m_font;
    int v = 0;
    if (column == kDxfDimAngular) {
        // DIMAZIN 2 and 3 suppress trailing zeros, while 1 concerns leading zeros alone and is
        // left out.
        if (rdimInt(rec.m_pAngZeroSupp, &v) && v > 1) a.ckSetDimA_zomit(1);
    } else if (rdimInt(rec.m_pZeroSupp, &v, column == kDxfDimOrdinate)) {
        // DIMZIN carries bit 4 for leading and bit 8 for trailing zeros; either one sets the
        // switch. A 12 and an 8 therefore give the same result.
        a.ckSetDimA_zomit((v & 4) || (v & 8));
    }
    // DIMLUNIT 6 is the Windows desktop format with grouped digits. The text step may replace this
    // mark by the grouping it found in the drawn text.
    if (rdimInt(rec.m_pLinUnit, &v)) a.m_byGroupMark = v == 6 ? 1 : 0;
    // Starts as not automatic; _coSetDxfDimnValueText clears the flag once the record proves to
    // have no text override.
    a.ckSetDimA_textFlag(1);
    f.m_vtDir = tagDVT2D{1.0, 0.0};
    f.m_dSlant = std::numbers::pi / 2;
    // The offsets must start at zero, because the text routines take a non-zero offset as the sign
    // that the file moved the text.
    f.m_dRefOffX = f.m_dRefOffY = 0.0;
    double h = 0.0;
    // Comes before the widths, which are multiples of the height. A missing or non-positive height
    // keeps the entity's own.
    if (rdimLen(rec.m_pTextHeight, &h) && h > 0.0) f.m_dHeight = h;
    CDXFTabStyleMember_t style;
    if (!rec.m_strTextStyle.isEmpty() && brReadDxfTableStyleData(rec.m_strTextStyle, style)) {
        int number = 0;
        _coCDxfGetFontNumber(style.m_strFont, &number);
        f.m_iFont = number;
        // Height 2.5 with factor 0.8 gives width 2.0 and pitches of 0.34. A zero or negative
        // factor counts as 1, and without a readable text style the width is 0.63 of the height.
        f.m_dWidth = f.m_dHeight * (style.m_dWidthFactor > kRdimZero ? style.m_dWidthFactor : 1.0);
    } else {
        f.m_iFont = 0;
        f.m_dWidth = f.m_dHeight * 0.63;
    }
    f.m_dCharPitch = f.m_dLinePitch = f.m_dWidth * 0.17;

    // Decimal places.
    int dec = -1;
    // Angles in degrees, minutes and seconds (unit 1) take 6 places. Otherwise DIMADEC decides,
    // and its -1 or absence falls through to DIMDEC, because rdimInt reports -1 as no value.
    if (column == kDxfDimAngular) {
        int unit = 0, adec = 0;
        if (rdimInt(rec.m_pAngUnit, &unit) && unit == 1)
            dec = 6;
        else if (rdimInt(rec.m_pAngDec, &adec))
            dec = adec;
        else
            rdimInt(rec.m_pDec, &dec);
    } else {
        rdimInt(rec.m_pDec, &dec);
    }
    // Without DIMDEC the header's default stands until the value text is read.
    if (dec < 0 && !rec.m_pDec) dec = int(m_nDefDecPlaces);
    // More than 6 places are cut to 6. A negative count that is left, as from a stored DIMDEC of
    // -1, keeps the entity's own setting.
    if (dec >= 0) a.m_byDecimals = BYTE(std::min(dec, 6));

    if (column != kDxfDimOrdinate) {
        a.ckSetDimA_SideDir(1);
        // Terminal types from the terminal block names.
        const bool sep = rec.m_pSepArrows && *rec.m_pSepArrows != 0;
        // A radius has a single terminal that matters, so with separate arrows the first non-empty
        // one of the two names serves both ends.
        if (column == kDxfDimRadius) {
            const QString& name =
                sep ? (!rec.m_strBlk1.isEmpty() ? rec.m_strBlk1 : rec.m_strBlk2) : rec.m_strBlk;
            a.m_byTermStart = a.m_byTermEnd = _coGetDxfInTrmType(name);
        } else {
            a.m_byTermStart = _coGetDxfInTrmType(sep ? rec.m_strBlk1 : rec.m_strBlk);
            a.m_byTermEnd = _coGetDxfInTrmType(sep ? rec.m_strBlk2 : rec.m_strBlk);
        }
    } else {
        a.m_byTermStart = 1;
    }
    if (column == kDxfDimLinear || column == kDxfDimAngular) {
        // DIMSE1 and DIMSE2 say suppress while these switches say draw, hence the negation. The
        // point steps may still turn a switch off when its extension line has no length.
        a.ckSetDimA_sw1(!(rec.m_pSupp1 && *rec.m_pSupp1 != 0));
        a.ckSetDimA_sw2(!(rec.m_pSupp2 && *rec.m_pSupp2 != 0));
        a.m_byLeaderMode = 0;
        f.m_byPlace = 4;
    } else if (column == kDxfDimDiameter || column == kDxfDimRadius) {
        // Carries the flag for user-placed text to _coConvertDxfInDimnDiam and
        // _coConvertDxfInDimnRadi, which read it to pick the measured end or the kind. It is set
        // anew later from the text offset.
        a.m_byLeaderMode = (rec.m_nType & 128) ? 1 : 0;
        f.m_byPlace = 1;
    } else {
        f.m_byPlace = 1;
    }

    // Lengths of the style.
    double exo = 0.0, exe = 0.0, asz = 0.0;
    // Remembering which lengths were present keeps an absent one from overwriting the entity's
    // default with the zero these variables start from.
    const bool hasExo = rdimLen(rec.m_pExtOffset, &exo), hasExe = rdimLen(rec.m_pExtExt, &exe);
    const bool hasAsz = rdimLen(rec.m_pArrowSize, &asz);
    exo *= sc.k, exe *= sc.k, asz *= sc.k;
    // Gap and overshoot of the extension lines, and the terminal sizes, of a point record.
    const auto gaps = [&](auto& r) {
        if (hasExo) r.dimDistance = exo;
        if (hasExe) r.overshoot = exe;
    };
    const auto twoSided = [&](auto& r) {
        gaps(r);
        if (hasAsz) r.termLengthStart = r.termLengthEnd = r.leaderTermLength = asz;
    };
    const auto radial = [&](auto& r) {
        gaps(r);
        if (hasAsz) r.termLength = asz;
    };
    switch (column) {
    case kDxfDimLinear: {
        _CZlDiml& r = static_cast<CZlDiml&>(dim).m_diml;
        twoSided(r);
        r.span = 0.0;
        r.slantAngle = 30.0;
        r.breakValue = 0.0;
        break;
    }
    case kDxfDimAngular:
        twoSided(static_cast<CZlDima&>(dim).m_dima);
        static_cast<CZlDima&>(dim).m_dima.spacing = 0.0;
        break;
    case kDxfDimDiameter:
        radial(static_cast<CZlDimd&>(dim).m_dimd);
        break;
    case kDxfDimRadius:
        radial(static_cast<CZlDimr&>(dim).m_dimr);
        break;
    default: {
        _CZlDimo& r = static_cast<CZlDimo&>(dim).m_dimo;
        if (hasExo) r.dimDistance = exo;
        if (hasAsz) r.termLength = 2.0 * asz;
        r.shiftLength = 0.0;
        break;
    }
    }
    return 1;
}

// The value text of a rebuilt dimension: the text step's value text, or the one the record's
// override and DIMPOST give; the dimension scale from DIMLFAC; flag 0x40 when the text is
// not the automatic one. A dimension whose text step left no value text shows none.
void CCnvDXF::_coSetDxfDimnValueText(CZlDim& dim, const CDXFDimensionMember_t& rec, int scaled) {
    // Texts inside a block definition stop after the attribute reset, so flag and scale stay as
    // the initialisation left them. Otherwise the flag is cleared when the record has no override
    // and raised again if the drawn text differs from the automatic one; with an override it keeps
    // its initial 1.
    _coResetDimTxtAttr(dim.m_strAttr, rec);
    if (m_bInBlockDef) return;
    QString& text = dim.m_strAttr.m_str;
    if (text.isEmpty()) {
        dim.m_dimAttr.ckSetDimA_textFlag(1);
        return;
    }
    const bool override = !rec.m_strText.isEmpty();
    if (!override) _coAnzDimPostText(&text, rec);
    if (!override) {
        dim.m_dimAttr.ckSetDimA_textFlag(0);
        if (scaled) {
            double u = 1.0;
            if (rec.m_pLinFactor && std::isfinite(*rec.m_pLinFactor) && *rec.m_pLinFactor != 0.0) {
                const double lf = *rec.m_pLinFactor;
                // A negative DIMLFAC applies in paper space alone: -2 gives factor 1 in model
                // space and 2 in paper space, while +2 gives 2 in both. Zero or a missing factor
                // gives 1.
                u = lf < 0.0 && rec.m_nSpace == 0 ? 1.0 : std::fabs(lf);
            }
            // Set ahead of the comparison below, so that the automatic text is compared on the
            // dimension's final scale.
            dim.ckSetDimScale(m_pEntGrp, u, 1);
        }
    }
    if (!dim.ckIsSameAutoValueStr(m_pEntGrp, text, nullptr, nullptr, nullptr, 0))
        dim.m_dimAttr.ckSetDimA_textFlag(1);
}

// Adds a copy of the finished dimension to the group.
int CCnvDXF::_coAddDxfRebuiltDim(CZlDim& dim) {
    // The text is made first so the copy carries it. The group gets the copy, and the caller's own
    // dimension is still deleted by its RdimOwned. A failed copy returns 0, which sends the record
    // to its block form.
    dim.ckMakeDimText(m_pEntGrp);
    auto* copy = static_cast<CZlDim*>(dim.ckDup(m_pEntGrp));
    if (!copy) return 0;
    dxfAddEntity(*this, copy);
    return 1;
}

// ---------------------------------------------------------------- linear

int CCnvDXF::_coConvertDxfInDimnLine(CDXFDimensionMember_t& rec) {
    // Serves rotated and aligned records as well as unknown kinds, each with its own switch. It
    // settles the direction of the dimension line and of the extension lines, finds the two feet,
    // then leaves the point layout and the text to _coConvertDxfInDimlPoint and
    // _coConvertDxfInDiml.
    RdimOwned<CZlDiml> own;
    CZlDiml& d = rdimStart(*this, own, 12, rec, kDxfDimLinear, -1);
    const _CZlDxfInPrmStrs& in = m_prms.m_in;
    const int kind = rdimKind(rec);
    const int sw = kind == 0 ? in.m_nInHvaCnv : kind == 1 ? in.m_nInHeikouCnv : in.m_nInNotDefCnv;
    if (sw != 0) return 0;

    const tagDVT2D o1 = rdimPt(rec.m_posDef13), o2 = rdimPt(rec.m_posDef14), def = rdimPt(rec.m_posDef);
    if (!rdimFinite(o1) || !rdimFinite(o2) || !rdimFinite(def) || !std::isfinite(rec.m_dAngle) ||
        !std::isfinite(rec.m_dRotation))
        return 0;
    // Angles.
    if (m_nAcadVer < 1009) rec.m_dAngle = 90.0;
    // The angle between dimension line and extension lines; 90 means they are perpendicular.
    double b = rdimDeg360(rec.m_dAngle);
    rec.m_dAngle = b;
    double theta = 0.0;
    // An aligned dimension takes its direction from the two origins and ignores the record's
    // rotation. Origins closer than 0.01 in both coordinates have no usable direction and count as
    // horizontal.
    if (kind == 1) {
        const tagDVT2D v = rdimSub(o2, o1);
        if (std::fabs(v.x) < kRdimAngTol && std::fabs(v.y) < kRdimAngTol)
            theta = 0.0;
        else if (std::fabs(v.x) < 1e-200)
            theta = v.y > 0.0 ? 90.0 : 270.0;
        else
            theta = rdimDeg360(std::atan2(v.y, v.x) * kRdimDeg);
        // An aligned record without an oblique angle holds 0, which would make the extension lines
        // parallel to the dimension line; 90 gives the ordinary perpendicular form.
        if (b == 180.0 || b == 0.0) b = 90.0;
        rec.m_dAngle = b;
    } else {
        theta = rdimDeg360(rec.m_dRotation);
    }
    rec.m_dRotation = theta;
    // The kind after an aligned dimension's oblique 0 or 180 became 90.
    const bool slanted = !(std::fabs(b - 90.0) < kRdimAngTol || std::fabs(b - 270.0) < kRdimAngTol);
    d.m_dimAttr.m_byKind = slanted ? 6 : 0;
    const double th = theta / kRdimDeg, ph = (theta + b) / kRdimDeg;
    // Extension lines parallel to the dimension line never meet it, so there are no feet and the
    // record goes to its block.
    if (std::fabs(std::sin(b / kRdimDeg)) <= kRdimZero) return 0;
    const tagDVT2D u{std::cos(th), std::sin(th)}, w{std::cos(ph), std::sin(ph)};
    tagDVT2D f1, f2;
    // Each foot is the origin carried along the extension direction onto the line through the
    // definition point. With direction 0, angle 90, origins (0,0) and (10,3) and definition point
    // (10,8), the feet are (0,8) and (10,8).
    if (!rdimCrossLines(def, u, o1, w, &f1) || !rdimCrossLines(def, u, o2, w, &f2)) return 0;
    if (slanted) {
        // Brings the angle to the range from -90 up to 90, since a line and its reverse are the
        // same slant: 120 and 300 both become -60, and 45 stays.
        double a = rec.m_dAngle;
        if (a >= 90.0 && a < 270.0)
            a -= 180.0;
        else if (a >= 270.0)
            a -= 360.0;
        rec.m_dAngle = a;
    } else {
        rec.m_dAngle = 90.0;
    }
    if (kind != 1) rec.m_dAngle = 0.0;
    // Feet that fall together would measure zero and give the dimension line no direction.
    if (rdimDist(f1, f2) < kRdimZero) return 0;
    // In this mode one parameter sets both ends, replacing the types that the initialisation
    // derived from the block names.
    if (in.m_nInDimStyleSw == 2) {
        static const unsigned char kCodes[4] = {1, 3, 2, 0};
        const int t = in.m_nInAcadTmType;
        d.m_dimAttr.m_byTermStart = d.m_dimAttr.m_byTermEnd = t >= 0 && t < 4 ? kCodes[t] : 1;
    }
    double value = 0.0;
    _coConvertDxfInDimlPoint(&d, &value, rec, f1, f2);
    return _coConvertDxfInDiml(&d, value, rec) ? 1 : 0;
}

void CCnvDXF::_coConvertDxfInDimlPoint(CZlDiml* dim, double* value, const CDXFDimensionMember_t& rec,
                                       const tagDVT2D& f1, const tagDVT2D& f2) {
    // Lays out the points: 0 and 1 origins, 2 and 3 feet, 4 and 5 ends of the dimension line, 6
    // and 7 starts and 8 and 9 ends of the extension lines, 10 the middle, 12 the file's text
    // point. They are computed in file coordinates and converted together at the end, and the
    // value is measured on the converted points.
    _CZlDiml& r = dim->m_diml;
    CZlDimAttr& a = dim->m_dimAttr;
    const double s = rdimPaperScale(*this);
    const tagDVT2D o1 = rdimPt(rec.m_posDef13), o2 = rdimPt(rec.m_posDef14);
    // An origin that already lies on the dimension line needs no extension line.
    if (rdimDist(o1, f1) < kRdimZero) a.ckSetDimA_sw1(0);
    if (rdimDist(o2, f2) < kRdimZero) a.ckSetDimA_sw2(0);
    tagDVT2D p[_CZlDiml::kPtCn] = {};
    p[0] = o1;
    p[1] = o2;
    p[2] = p[4] = f1;
    p[3] = p[5] = f2;
    // With origin (0,0), foot (0,8), gap 1, overshoot 2 and paper scale 1, the extension line runs
    // from (0,1) to (0,10).
    p[6] = rdimTowards(o1, f1, r.dimDistance * s);
    p[7] = rdimTowards(o2, f2, r.dimDistance * s);
    p[8] = rdimAway(f1, o1, r.overshoot * s);
    p[9] = rdimAway(f2, o2, r.overshoot * s);
    p[10] = rdimMid(f1, f2);
    p[11] = tagDVT2D{0.0, 0.0};
    p[12] = rdimPt(rec.m_posTextMid);
    // Slant of the extension lines.
    if (a.m_byKind == 0) {
        r.slantAngle = 0.0;
    } else if (std::fabs(rec.m_dAngle - 90.0) < kRdimZero) {
        a.m_byKind = 0;
        r.slantAngle = 0.0;
    } else if (!rdimSame(o1, f1) && !rdimSame(f1, f2)) {
        // Perpendicular lines give S = 90 on one side of the dimension line and 270 on the other,
        // and both come out as slant 0. For extension lines rising at 60 degrees to a horizontal
        // dimension line, the angle at the foot is 120, S is 60 and the slant -30 degrees, stored
        // in radians.
        double S = std::numbers::pi - rdimAngleAt(f1, o1, f2);
        S = std::fmod(std::fmod(S, kRdimTwoPi) + kRdimTwoPi, kRdimTwoPi) * kRdimDeg;
        r.slantAngle = (S > 180.0 ? S - 270.0 : S - 90.0) / kRdimDeg;
    } else {
        r.slantAngle = 0.0;
    }
    _coSetDxfConvertVector(r.pts, p, _CZlDiml::kPtCn);
    r.pts[4] = r.pts[2];
    r.pts[5] = r.pts[3];
    // Stays zero when the extension line has no length; otherwise it becomes the unit vector from
    // its start to its end.
    r.extDir = tagDVT2D{0.0, 0.0};
    if (const double l = rdimDist(r.pts[8], r.pts[6]); l > 0.0)
        r.extDir = rdimMul(rdimSub(r.pts[8], r.pts[6]), 1.0 / l);
    *value = CZlDim::s_ckGetDimnAutoValue(a.m_byKind, r.pts, 0);
}

namespace {

// Height (a) and length (b) of the value text a copy of the dimension shows for the value, in
// drawing units; false without a group or a copy.
bool rdimTextSize(CCnvDXF& cnv, CZlDim& dim, double value, double s, double* a, double* b) {
    *a = *b = 0.0;
    if (!cnv.m_pEntGrp) return false;
    // The value is written into a copy, so measuring leaves the text of the real dimension alone;
    // the copy is deleted on return. Both sizes are zero on failure, and a size that is not finite
    // also becomes zero.
    RdimOwned<CZlDim> copy;
    copy.d = dynamic_cast<CZlDim*>(dim.ckDup(cnv.m_pEntGrp));
    if (!copy.d) return false;
    CZlDimExAttr ex;
    copy.d->ckGetCZlDimExAttr(cnv.m_pEntGrp->thisDbBase(), &ex);
    QString text = copy.d->m_strAttr.m_str;
    copy.d->ckDimValueToText(cnv.m_pEntGrp, value, text, &ex, 1.0 / s);
    copy.d->m_strAttr.m_str = text;
    tyTEXTVOL vol;
    copy.d->ckGetDimTextVol(cnv.m_pEntGrp, &vol, 0);
    *a = std::isfinite(vol.m_dHeight) ? vol.m_dHeight : 0.0;
    *b = std::isfinite(vol.m_dWidth) ? vol.m_dWidth : 0.0;
    return true;
}

// T re-anchored from the text anchor code from to the code to along the reading direction
// dir (a text of height a and length b); T itself when the move gives no displacement.
tagDVT2D rdimReanchor(const tagDVT2D& T, const tagDVT2D& dir, double a, double b, BYTE from, BYTE to) {
    // The displacement runs along the reading direction and across it, so it is turned by dir: for
    // dir (0,1) a move of (2,1) shifts T by (-1,2). dir should be a unit vector, as its length
    // scales the move.
    double d[2] = {0.0, 0.0};
    if (!CCnvDXF::_coMoveTextAnchor(d, a, b, from, to, 0)) return T;
    return tagDVT2D{T.x + d[0] * dir.x - d[1] * dir.y, T.y + d[0] * dir.y + d[1] * dir.x};
}

// u equals the unit normal of the text offset o (with bothSides, or its opposite) within 1e-6
// per component; the normal of an offset shorter than 1e-6 is (1, 0) with bothSides, else
// there is none.
bool rdimAlongOffsetNormal(const tagDVT2D& u, const tagDVT2D& o, bool bothSides) {
    // Tells whether the text was shifted straight off the dimension line, in which case it did not
    // move along it. For u = (1,0) the offset (0,3) has normal (1,0) and matches; (0,-3) has
    // (-1,0) and matches with bothSides alone.
    const double lo = rdimLen(o);
    if (!bothSides && lo < kRdimZero) return false;
    const tagDVT2D n = lo < kRdimZero ? tagDVT2D{1.0, 0.0} : tagDVT2D{o.y / lo, -o.x / lo};
    return rdimSame(u, n, kRdimZero) || (bothSides && rdimSame(u, rdimMul(n, -1.0), kRdimZero));
}

// A half dimension from the finished linear one: its attributes, value text and the one
// side of the measured span (origin 2) mirrored about the middle of the origins.
CZlDims* rdimHalfOf(CCnvDXF& cnv, CZlDiml& l) {
    // The caller owns the result. With origins (0,0) and (10,0) and feet (0,5) and (10,5), the
    // half runs from (5,5) to (10,5) and measures twice 5, so it still shows 10. Gap, overshoot,
    // terminal and extension switch come from the second side.
    auto* h = new CZlDims();
    static_cast<_CZlEntAttr&>(*h) = static_cast<const _CZlEntAttr&>(l);
    h->m_dimAttr = l.m_dimAttr;
    h->m_strAttr = l.m_strAttr;
    std::memcpy(h->m_szScale, l.m_szScale, sizeof h->m_szScale);
    const _CZlDiml& r = l.m_diml;
    _CZlDims& d = h->m_dims;
    CZlDimAttr& a = h->m_dimAttr;
    _CZlFont& f = h->m_strAttr.m_font;
    // A text at its standard place is pinned with a zero offset instead; other modes keep the
    // offset they have.
    if (a.m_byLeaderMode == 0) {
        a.m_byLeaderMode = 1;
        f.m_dRefOffX = f.m_dRefOffY = 0.0;
    }
    a.m_byKind = 5;
    a.m_byTermStart = l.m_dimAttr.m_byTermEnd;
    a.ckSetDimA_sw1(l.m_dimAttr.kmDimA_sw2());
    const tagDVT2D* p = r.pts;
    d.pts[0] = rdimMid(p[0], p[1]);
    d.pts[1] = p[1];
    // The foot of the middle: the entity measures twice the distance from it to foot 2.
    d.pts[2] = rdimMid(p[2], p[3]);
    d.pts[3] = d.pts[4] = p[3];
    d.pts[5] = p[7];
    d.pts[6] = p[9];
    d.pts[7] = rdimAway(p[3], p[1], rdimDist(p[7], p[9]));
    d.pts[8] = rdimMid(p[4], p[5]);
    d.dimDistance = r.dimDistance;
    d.span = r.span;
    d.overshoot = r.overshoot;
    d.termLength = r.termLengthEnd;
    d.breakValue = r.breakValue;
    d.shaftLength = r.shaftLength;
    h->ckChxEntPnt(cnv.m_pEntGrp, nullptr, 1, nullptr);
    return h;
}

// The coordinate a text reads along: 0 (x) unless the direction's x is below 1e-6, then 1
// (y); -1 for no direction.
int rdimReadingAxis(const tagDVT2D& dir) {
    // x is tested first, so a slanted reading direction counts as horizontal, and just an upright
    // one as vertical.
    return std::fabs(dir.x) >= kRdimZero ? 0 : std::fabs(dir.y) >= kRdimZero ? 1 : -1;
}

// The record asks for a half dimension: first extension line and first terminal suppressed,
// the first half of the dimension line suppressed.
bool rdimIsHalf(const CDXFDimensionMember_t& rec) {
    // Each switch has to be exactly 1 here, unlike the extension-line switches above, where a
    // non-zero value is enough.
    const auto on = [](const std::optional<int>& v) { return v && *v == 1; };
    return on(rec.m_pSupp1) && on(rec.m_pSepArrows) && on(rec.m_pSuppDim1) &&
           rec.m_strBlk1.compare(QStringLiteral("_NONE"), Qt::CaseInsensitive) == 0;
}

} // namespace

// Runs the text part in a fixed order: the text step supplies text and offset,
// _coConvertDxfInDimlTextAttr settles anchor and direction, DIMTMOVE decides about leaders, and
// the value text comes last before placement. A 0 from the text step sends the record to its
// block.
int CCnvDXF::_coConvertDxfInDiml(CZlDiml* dim, double value, CDXFDimensionMember_t& rec) {
    _CZlDiml& r = dim->m_diml;
    _CZlFont& f = dim->m_strAttr.m_font;
    CZlDimAttr& at = dim->m_dimAttr;
    tagDVT2D* p = r.pts;
    const tagDVT2D mid = rdimMid(p[2], p[3]);
    if (!_coDxfDimTextStep(dim, rec, &mid, value)) return 0;
    const tagDVT2D dv = rdimSub(p[3], p[2]);
    // Turns the direction so that x is not negative: a line along (-4,3) gives (4,-3).
    f.m_vtDir = tagDVT2D{std::fabs(dv.x), dv.x >= 0.0 ? dv.y : -dv.y};
    r.leaderTermLength = r.termLengthStart;
    _coConvertDxfInDimlTextAttr(dim, value, rec);

    // Where the file moved the text to, by DIMTMOVE.
    const double s = rdimPaperScale(*this);
    // DIMTMOVE 0 keeps text and dimension line together, 1 adds a leader, 2 moves the text freely;
    // 255 here means the record has none.
    const int move = rdimStyleByte(rec.m_pTextMove);
    // Read after the text attributes are settled, because that step may replace the offset by the
    // standard one.
    const tagDVT2D off{f.m_dRefOffX, f.m_dRefOffY};
    const double lu = rdimDist(p[4], p[5]);
    const tagDVT2D u = lu > 0.0 ? rdimMul(rdimSub(p[5], p[4]), 1.0 / lu) : tagDVT2D{1.0, 0.0};
    const auto setOff = [&](const tagDVT2D& o) {
        f.m_dRefOffX = o.x;
        f.m_dRefOffY = o.y;
    };
    // Horizontal (0) or vertical (1) reading; -1 for none.
    const int axis = rdimReadingAxis(f.m_vtDir);
    const auto co = [axis](const tagDVT2D& q) { return axis == 0 ? q.x : q.y; };
    if (move == 255 || rdimAlongOffsetNormal(u, off, true)) {
        p[12] = p[10];
    } else if (move == 2) {
        // The text moved without a leader stays where the text step put it, at the file's text
        // point (measured from point 10, as the entity places it).
        at.m_byLeaderMode = 1;
        p[12] = p[10];
    } else if (move == 1) {
        if (axis >= 0) {
            // Compares the text position from the text step with the file's text point along the
            // reading axis. The sign picks the leader's direction together with the mode and
            // anchor that belong to it, so the three must change together.
            const double d = co(off) * s + co(p[10]) - co(p[12]);
            at.m_byLeaderMode = d >= 0.0 ? 2 : 3;
            f.m_byPlace = d >= 0.0 ? 1 : 7;
            r.leaderDir = axis == 0 ? tagDVT2D{d >= 0.0 ? 1.0 : -1.0, 0.0} : tagDVT2D{0.0, d >= 0.0 ? 1.0 : -1.0};
        }
        // Offsets are kept in paper units, hence the division by the paper scale. A text the user
        // did not place is lowered by half its height.
        tagDVT2D o = rdimMul(rdimSub(p[12], p[10]), 1.0 / s);
        if (!(rec.m_nType & 128)) o.y -= f.m_dHeight / 2.0;
        setOff(o);
    } else if (axis >= 0) {
        double a = 0.0, b = 0.0;
        rdimTextSize(*this, *dim, value, s, &a, &b);
        int side = 1;
        // Asks whether the text point lies outside the span. For ends at 0 and 10 and a text point
        // at 14, the distance to the middle is 9, more than 5; the end at 10 is nearer, so side
        // becomes 4, and since 14 is past that end the anchor is 1.
        if (std::fabs(co(p[10]) - co(p[12])) > lu / 2.0) {
            const bool nearer5 = std::fabs(co(p[12]) - co(p[5])) < std::fabs(co(p[12]) - co(p[4]));
            side = nearer5 ? 4 : 5;
            // Past the end's coordinate the text starts at its anchor, before it the text ends there.
            f.m_byPlace = co(p[12]) > co(nearer5 ? p[5] : p[4]) ? 1 : 7;
        } else {
            p[12] = p[10];
        }
        at.m_byLeaderMode = BYTE(side);
        if (side == 4 || side == 5) {
            const tagDVT2D& from = side == 5 ? p[4] : p[5];
            // Pulls the text point back towards the end of the dimension line by 0.39 of the text
            // length before the offset is measured from that end. With the end at (10,0), the text
            // at (14,0) and length 5, the point becomes 12.05 and the offset 2.05 at paper scale
            // 1.
            const double al = std::atan2(p[12].y - from.y, p[12].x - from.x);
            p[12] = rdimSub(p[12], rdimMul(tagDVT2D{std::cos(al), std::sin(al)}, b * 0.5 * 0.78));
            setOff(rdimMul(rdimSub(p[12], from), 1.0 / s));
        } else {
            // Here the text point was set to the middle, so the offset is practically zero and the
            // standard placement below takes over.
            setOff(rdimMul(rdimSub(p[12], rdimMid(p[4], p[5])), 1.0 / s));
        }
    }
    // Has to precede the text measurement below, which depends on the final text.
    _coSetDxfDimnValueText(*dim, rec, 1);
    if (std::fabs(f.m_dRefOffX) <= kRdimZero && std::fabs(f.m_dRefOffY) <= kRdimZero) {
        at.m_byLeaderMode = 0;
        tyTEXTVOL vol;
        dim->ckGetDimTextVol(m_pEntGrp, &vol, 1);
        dim->ckCalDimLnTextRefOffset(m_pEntGrp ? m_pEntGrp->thisDbBase() : nullptr, p, vol.m_dWidth, nullptr,
                                     nullptr);
    }
    // Decided at the very end, since the half copies the finished points and text. The whole
    // dimension is then not added.
    if (rdimIsHalf(rec)) {
        RdimOwned<CZlDims> half;
        half.d = rdimHalfOf(*this, *dim);
        return _coAddDxfRebuiltDim(*half.d);
    }
    return _coAddDxfRebuiltDim(*dim);
}

// Settles leader mode, reading direction, anchor and offset. A text that was not moved gets the
// standard anchor and offset; a moved one keeps its place while its anchor code is changed to the
// standard one.
int CCnvDXF::_coConvertDxfInDimlTextAttr(CZlDiml* dim, double value, const CDXFDimensionMember_t& rec) {
    _CZlDiml& r = dim->m_diml;
    _CZlFont& f = dim->m_strAttr.m_font;
    const double s = rdimPaperScale(*this);
    // Without texts in its block, a text the file put at its own place keeps that place.
    if ((rec.m_nType & 128) && m_aDimText.empty()) {
        // Both points are already in drawing coordinates; the difference is divided by the paper
        // scale because offsets are paper lengths.
        f.m_dRefOffX = (r.pts[12].x - r.pts[10].x) / s;
        f.m_dRefOffY = (r.pts[12].y - r.pts[10].y) / s;
    }
    const bool moved = std::fabs(f.m_dRefOffX) > kRdimZero || std::fabs(f.m_dRefOffY) > kRdimZero;
    dim->m_dimAttr.m_byLeaderMode = moved ? 1 : 0;
    tagDVT2D dir;
    _coGetReadingDir(&dir, f.m_vtDir);
    f.m_vtDir = dir;
    // The standard anchor and offset, from a copy placed as the entity places a text that
    // stands at its standard position.
    double a = 0.0, b = 0.0, sx = 0.0, sy = 0.0;
    BYTE code = f.m_byPlace;
    if (m_pEntGrp) {
        RdimOwned<CZlDiml> copy;
        copy.d = dynamic_cast<CZlDiml*>(dim->ckDup(m_pEntGrp));
        if (copy.d) {
            rdimTextSize(*this, *copy.d, value, s, &a, &b);
            // The copy is set to the standard mode so that it yields the standard position, while
            // the real dimension keeps its own mode. Without a group the anchor stays and the
            // standard offset is zero.
            copy.d->m_dimAttr.m_byLeaderMode = 0;
            code = BYTE(copy.d->ckCalDimLnTextRefOffset(m_pEntGrp->thisDbBase(), copy.d->m_diml.pts, b, &sx, &sy));
        }
    }
    if (!moved) {
        f.m_byPlace = code;
        f.m_dRefOffX = sx;
        f.m_dRefOffY = sy;
    } else if (code != f.m_byPlace) {
        // The offset refers to the anchor, so a new anchor code alone would make the text jump.
        // The position is worked out in drawing units, moved to the new anchor and turned back
        // into an offset.
        const tagDVT2D T = rdimAdd(r.pts[10], rdimMul(tagDVT2D{f.m_dRefOffX, f.m_dRefOffY}, s));
        const tagDVT2D M = rdimReanchor(T, dir, a, b, f.m_byPlace, code);
        f.m_dRefOffX = (M.x - r.pts[10].x) / s;
        f.m_dRefOffY = (M.y - r.pts[10].y) / s;
        f.m_byPlace = code;
    }
    return 1;
}

// ---------------------------------------------------------------- ordinate

int CCnvDXF::_coConvertDxfInDimnBase(CDXFDimensionMember_t& rec) {
    // Tested before a dimension is created, so the early returns have nothing to free.
    if (m_prms.m_in.m_nInKijyunCnv != 0) return 0;
    const tagDVT2D F = rdimPt(rec.m_posDef13), L = rdimPt(rec.m_posDef14), O = rdimPt(rec.m_posDef);
    if (!rdimFinite(F) || !rdimFinite(L) || !rdimFinite(O)) return 0;
    // A leader end on the feature point leaves no leader to lay out, and the record goes to its
    // block.
    if (rdimSame(F, L, kRdimOnePt)) return 0;
    RdimOwned<CZlDimo> own;
    CZlDimo& d = rdimStart(*this, own, 14, rec, kDxfDimOrdinate, 7);
    double value = 0.0;
    if (!_coConvertDxfInDimoPoint(&d, &value, rec)) return 0;
    return _coConvertDxfInDimo(&d, value, rec) ? 1 : 0;
}

// Builds the elbow and the base point, checks that the figure is usable, converts the points and
// expresses the leader end as two shifts from the elbow. Returns 0 when the shape or the value
// cannot be used.
int CCnvDXF::_coConvertDxfInDimoPoint(CZlDimo* dim, double* value, const CDXFDimensionMember_t& rec) {
    _CZlDimo& r = dim->m_dimo;
    const double s = rdimPaperScale(*this);
    const tagDVT2D F = rdimPt(rec.m_posDef13), L = rdimPt(rec.m_posDef14), O = rdimPt(rec.m_posDef);
    // A Y ordinate measures along y: its base line is vertical, half way from F to L.
    tagDVT2D p[4];
    p[0] = O;
    p[1] = F;
    if (!(rec.m_nType & 64)) {
        // Without flag 64 this is a Y ordinate. For origin (0,0), feature (10,4) and leader end
        // (30,6), m is 20; points 2 and 3 are (20,0) and (20,4), and the distance between them is
        // the ordinate 4.
        const double m = F.x + (L.x - F.x) * 0.5;
        p[2] = tagDVT2D{m, O.y};
        p[3] = tagDVT2D{m, F.y};
    } else {
        const double m = F.y + (L.y - F.y) * 0.5;
        p[2] = tagDVT2D{O.x, m};
        p[3] = tagDVT2D{F.x, m};
    }
    // Legs: the origin's leg and the feature's leg must be parallel, or meet at a right angle.
    if (!rdimSame(p[0], p[2]) || !rdimSame(p[1], p[3])) {
        // An origin leg without length has no direction to compare, so the angle at the elbow is
        // tested instead; 270 degrees is the same right angle seen from the other side. If just
        // the feature leg is empty, nothing further is required.
        if (rdimSame(p[0], p[2])) {
            if (rdimSame(p[3], p[1]) || rdimSame(p[3], p[2])) return 0;
            const double a = rdimAngleAt(p[3], p[1], p[2]);
            if (std::fabs(a - std::numbers::pi / 2) > kRdimZero &&
                std::fabs(a - 1.5 * std::numbers::pi) > kRdimZero)
                return 0;
        } else if (!rdimSame(p[1], p[3])) {
            const tagDVT2D a = rdimSub(p[2], p[0]), b = rdimSub(p[3], p[1]);
            if (std::fabs(rdimCross(a, b)) > kRdimZero * rdimLen(a) * rdimLen(b)) return 0;
        }
    }
    _coSetDxfConvertVector(r.pts, p, 4);
    tagDVT2D lq;
    _coSetDxfConvertVector(&lq, &L, 1);
    r.pts[7] = lq;
    // The leader runs on from the elbow (point 3) along the extension and jogs sideways to
    // the leader end, as the entity lays it out.
    tagDVT2D u = rdimSub(r.pts[3], r.pts[1]);
    if (rdimLen(u) < kRdimZero) {
        const tagDVT2D b = rdimSub(r.pts[3], r.pts[2]);
        u = rdimLen(b) >= kRdimZero ? tagDVT2D{-b.y, b.x} : rdimSub(lq, r.pts[3]);
    }
    const double lu = rdimLen(u);
    if (lu < kRdimZero) return 0;
    u = rdimMul(u, 1.0 / lu);
    // The sideways normal points upwards for either direction of u, and to the right when u is
    // vertical, so the sign of the shift height means the same for both directions.
    const tagDVT2D n = std::fabs(u.x) < 1e-6 ? tagDVT2D{1.0, 0.0}
                       : u.x > 0             ? tagDVT2D{-u.y, u.x}
                                             : tagDVT2D{u.y, -u.x};
    const tagDVT2D e = rdimSub(lq, r.pts[3]);
    r.span = 0.0;
    // Splits the way from elbow to leader end into a part along the leader and one across it. For
    // elbow (20,4), end (30,6) and u = (1,0) these are 10 and 2, divided by the paper scale.
    r.shiftLength = rdimDot(e, u) / s;
    r.shiftHeight = rdimDot(e, n) / s;
    *value = CZlDim::s_ckGetDimnAutoValue(7, r.pts, 0);
    return std::isfinite(*value) ? 1 : 0;
}

// The text belongs at the leader end, so the text step gets that point, and the offset it may have
// left is cleared afterwards.
int CCnvDXF::_coConvertDxfInDimo(CZlDimo* dim, double value, CDXFDimensionMember_t& rec) {
    _CZlDimo& r = dim->m_dimo;
    const tagDVT2D textPt = r.pts[7];
    if (!_coDxfDimTextStep(dim, rec, &textPt, value)) return 0;
    _CZlFont& f = dim->m_strAttr.m_font;
    f.m_dRefOffX = f.m_dRefOffY = 0.0;
    dim->m_dimAttr.m_byLeaderMode = 0;
    _coConvertDxfInDimoExtendPoint(dim, value);
    _coSetDxfDimnValueText(*dim, rec, 1);
    return _coAddDxfRebuiltDim(*dim);
}

int CCnvDXF::_coConvertDxfInDimoExtendPoint(CZlDimo* dim, double) {
    _CZlDimo& r = dim->m_dimo;
    // The text reads along the leader.
    const tagDVT2D b = rdimSub(r.pts[3], r.pts[2]);
    // The base line is perpendicular to the leader, so its normal is the reading direction. With
    // an empty base line the direction from the feature to the leader end serves instead.
    const tagDVT2D dir = rdimLen(b) > kRdimZero ? tagDVT2D{-b.y, b.x} : rdimSub(r.pts[7], r.pts[1]);
    tagDVT2D rd;
    _coGetReadingDir(&rd, dir);
    dim->m_strAttr.m_font.m_vtDir = rd;
    r.pts[8] = r.pts[7];
    dim->ckChxEntPnt(m_pEntGrp, nullptr, 1, nullptr);
    return 1;
}

// ---------------------------------------------------------------- angular

namespace {

// One end of an arm: its point on the circle and the line it lies on.
struct RdimArm {
    tagDVT2D e;
    // Index of the arm's line in the caller's array; the crossings get sorted later, and this is
    // how each finds its own line again.
    int line;
};

// The extension-line origin of an arm end e on the line l1-l2 about the vertex v.
tagDVT2D rdimArmOrigin(const tagDVT2D& e, const tagDVT2D& l1, const tagDVT2D& l2, const tagDVT2D& v) {
    // An arc end within the drawn line, or on one of its ends, needs just a tiny extension line.
    // Otherwise the nearer line end is the origin, unless the vertex lies in between. For v =
    // (0,0) and e = (10,0), a line from 2 to 6 gives (6,0), and one from -6 to -2 gives
    // (0.0001,0).
    tagDVT2D o;
    if (rdimDot(rdimSub(l1, e), rdimSub(l2, e)) < kRdimZero) {
        o = rdimTowards(e, v, kRdimOnePt);
    } else {
        const tagDVT2D& l = rdimDist(l1, e) <= rdimDist(l2, e) ? l1 : l2;
        if (rdimDot(rdimSub(l, e), rdimSub(v, e)) >= 0.0 && rdimDist(v, e) <= rdimDist(l, e))
            o = rdimTowards(v, e, kRdimOnePt);
        else
            o = l;
    }
    // An origin on the vertex would leave the arm without a direction, so it is nudged towards the
    // arc end.
    if (rdimSame(o, v)) o = rdimTowards(v, e, kRdimOnePt);
    return o;
}

// Crossings of the line a-b with the circle about c of radius r; their number.
int rdimLineCircle(const tagDVT2D& a, const tagDVT2D& b, const tagDVT2D& c, double r, tagDVT2D out[2]) {
    // Takes the foot of the centre and half the chord to both sides. For radius 5 about (0,0) and
    // the line y = 3 the foot is (0,3) and the points are (-4,3) and (4,3). A line that barely
    // misses counts as touching and gives the same point twice; the result is 0 or 2.
    const tagDVT2D d = rdimSub(b, a);
    const double dd = rdimDot(d, d);
    if (dd <= 0.0) return 0;
    const tagDVT2D f = rdimFoot(c, a, d);
    const double h2 = r * r - rdimDot(rdimSub(f, c), rdimSub(f, c));
    if (h2 < -kRdimZero * std::max(1.0, r * r)) return 0;
    const double t = std::sqrt(std::max(0.0, h2) / dd);
    out[0] = rdimSub(f, rdimMul(d, t));
    out[1] = rdimAdd(f, rdimMul(d, t));
    return 2;
}

} // namespace

// One line runs through points 13 and 14, the other through the definition point and point 15;
// point 16 lies on the dimension arc. The lines cross at the vertex, and the arc point tells which
// of the four sectors is measured.
int CCnvDXF::_coConvertDxfInDimn2pAng(CDXFDimensionMember_t& rec) {
    RdimOwned<CZlDima> own;
    CZlDima& d = rdimStart(*this, own, 13, rec, kDxfDimAngular, 8);
    // Returning after the dimension was created is harmless, because own deletes it.
    if (m_prms.m_in.m_nIn2pAngLogic != 0) return 0;
    tagDVT2D L[2][2] = {{rdimPt(rec.m_posDef13), rdimPt(rec.m_posDef14)},
                        {rdimPt(rec.m_posDef), rdimPt(rec.m_posDef15)}};
    const tagDVT2D arc = rdimPt(rec.m_posDef16);
    for (auto& l : L)
        for (auto& q : l)
            if (!rdimFinite(q)) return 0;
    if (!rdimFinite(arc)) return 0;
    for (auto& l : L) {
        if (rdimDist(l[0], l[1]) >= kRdimZero) continue;
        if (rdimDist(l[0], arc) < kRdimZero) return 0;
        // A line given by one point twice is replaced by the perpendicular bisector between that
        // point and the arc point. A vertex on it is equally far from both, so the point ends up
        // on the dimension arc. For (0,0) and arc point (10,0) the line passes through (5,0) and
        // (5,-5).
        const tagDVT2D m = rdimMid(l[0], arc);
        const tagDVT2D t = rdimSub(l[0], m);
        l[0] = m;
        l[1] = rdimAdd(m, tagDVT2D{-t.y, t.x});
    }
    tagDVT2D v;
    if (!rdimCrossLines(L[0][0], rdimSub(L[0][1], L[0][0]), L[1][0], rdimSub(L[1][1], L[1][0]), &v)) return 0;
    const double r = rdimDist(v, arc);
    if (r < kRdimZero) return 0;
    std::array<RdimArm, 4> pts;
    for (int i = 0; i < 2; ++i) {
        tagDVT2D c[2];
        if (rdimLineCircle(L[i][0], L[i][1], v, r, c) != 2) return 0;
        pts[2 * i] = {c[0], i};
        pts[2 * i + 1] = {c[1], i};
    }
    // Sorted by direction, neighbouring crossings bound the sectors. With arms at 0, 60, 180 and
    // 240 degrees, an arc point at 30 lies between the first two and measures 60 degrees; one at
    // 300 lies past the last, so the sector wraps from 240 to 0 and measures 120.
    std::stable_sort(pts.begin(), pts.end(), [&](const RdimArm& a, const RdimArm& b) {
        return rdimDirAngle(v, a.e) < rdimDirAngle(v, b.e);
    });
    const double x = rdimDirAngle(v, arc);
    int i = 0;
    // The comparison is strict, so an arc point exactly on an arm belongs to the sector that
    // begins there.
    while (i < 4 && !(rdimDirAngle(v, pts[i].e) > x))
        ++i;
    const RdimArm& a1 = pts[i == 0 ? 3 : i - 1];
    const RdimArm& a2 = pts[i == 4 ? 0 : i];
    tagDVT2D p[5];
    p[0] = v;
    p[3] = a1.e;
    p[4] = a2.e;
    p[1] = rdimArmOrigin(a1.e, L[a1.line][0], L[a1.line][1], v);
    p[2] = rdimArmOrigin(a2.e, L[a2.line][0], L[a2.line][1], v);
    double value = 0.0;
    _coConvertDxfInDimaPoints(&d, &value, rec, p);
    return _coConvertDxfInDima(&d, value, rec);
}

// Point 15 is the vertex, 13 and 14 are the origins, and the definition point gives the radius of
// the arc. A radius of zero puts both arc ends on the vertex and is caught by the test for
// coinciding ends.
int CCnvDXF::_coConvertDxfInDimn3pAng(CDXFDimensionMember_t& rec) {
    RdimOwned<CZlDima> own;
    CZlDima& d = rdimStart(*this, own, 13, rec, kDxfDimAngular, 8);
    if (m_prms.m_in.m_nIn3pAngCnv != 0) return 0;
    const tagDVT2D v = rdimPt(rec.m_posDef15), o1 = rdimPt(rec.m_posDef13), o2 = rdimPt(rec.m_posDef14);
    const tagDVT2D loc = rdimPt(rec.m_posDef);
    if (!rdimFinite(v) || !rdimFinite(o1) || !rdimFinite(o2) || !rdimFinite(loc)) return 0;
    if (rdimSame(o1, v, kRdimZero) || rdimSame(o2, v, kRdimZero)) return 0;
    const double r = rdimDist(v, loc);
    tagDVT2D p[5];
    p[0] = v;
    // Scales the way from vertex to origin to the radius: with the vertex at (0,0), origin (2,0)
    // and radius 10 the arc end is (10,0). The division needs the test above that no origin lies
    // on the vertex.
    p[3] = rdimAdd(v, rdimMul(rdimSub(o1, v), r / rdimDist(o1, v)));
    p[4] = rdimAdd(v, rdimMul(rdimSub(o2, v), r / rdimDist(o2, v)));
    // Coinciding arc ends leave no angle to measure: the dimension stays its block.
    if (rdimDist(p[3], p[4]) < kRdimZero) return 0;
    // An origin very near the vertex, yet past the stricter test above, is replaced by a point
    // just inside the arc end.
    p[1] = rdimSame(o1, v) ? rdimTowards(p[3], v, kRdimOnePt) : o1;
    p[2] = rdimSame(o2, v) ? rdimTowards(p[4], v, kRdimOnePt) : o2;
    double value = 0.0;
    _coConvertDxfInDimaPoints(&d, &value, rec, p);
    return _coConvertDxfInDima(&d, value, rec);
}

// Completes the layout shared by both angular kinds. The caller supplies vertex, origins and arc
// ends as points 0 to 4; here follow the extension lines (5 to 8), the middle of the arc (9) and
// the file's text point (10). The value is measured after conversion.
void CCnvDXF::_coConvertDxfInDimaPoints(CZlDima* dim, double* value, const CDXFDimensionMember_t& rec,
                                        const tagDVT2D* p5) {
    _CZlDima& r = dim->m_dima;
    CZlDimAttr& a = dim->m_dimAttr;
    tagDVT2D p[_CZlDima::kPtCn] = {};
    std::copy(p5, p5 + 5, p);
    const double s = rdimPaperScale(*this);
    if (rdimDist(p[3], p[1]) < kRdimZero) a.ckSetDimA_sw1(0);
    if (rdimDist(p[4], p[2]) < kRdimZero) a.ckSetDimA_sw2(0);
    p[5] = rdimTowards(p[1], p[3], r.dimDistance * s);
    p[6] = rdimTowards(p[2], p[4], r.dimDistance * s);
    p[7] = rdimAway(p[3], p[1], r.overshoot * s);
    p[8] = rdimAway(p[4], p[2], r.overshoot * s);
    // Half the counter-clockwise angle is added to the first arm, so the middle lies on the
    // measured side: arms at 350 and 10 degrees give half = 10 and a middle at 0, not at 180.
    const double half = rdimAngleAt(p[0], p[3], p[4]) / 2.0;
    const double a0 = rdimDirAngle(p[0], p[3]) + half, rr = rdimDist(p[0], p[3]);
    p[9] = rdimAdd(p[0], tagDVT2D{rr * std::cos(a0), rr * std::sin(a0)});
    p[10] = rdimPt(rec.m_posTextMid);
    _coSetDxfConvertVector(r.pts, p, _CZlDima::kPtCn);
    *value = CZlDim::s_ckGetDimnAutoValue(8, r.pts, 0);
    dim->m_strAttr.m_font.m_vtDir = rdimSub(r.pts[4], r.pts[3]);
}

int CCnvDXF::_coConvertDxfInDima(CZlDima* dim, double value, CDXFDimensionMember_t& rec) {
    _CZlDima& r = dim->m_dima;
    _CZlFont& f = dim->m_strAttr.m_font;
    CZlDimAttr& at = dim->m_dimAttr;
    tagDVT2D* p = r.pts;
    const double a = rdimAngleAt(p[0], p[3], p[4]);
    // rdimAngleAt reports equal directions as a full turn, so this refuses an angle whose arms
    // coincide.
    if (a >= kRdimTwoPi || !std::isfinite(value)) return 0;
    const tagDVT2D textPt = p[9];
    if (!_coDxfDimTextStep(dim, rec, &textPt, value)) return 0;
    r.leaderTermLength = r.termLengthStart;
    _coConvertDxfInDimaTextAttr(dim, value, rec);

    // Where the file moved the text to, by DIMTMOVE.
    const double s = rdimPaperScale(*this);
    // Without DIMTMOVE the placement from the text attributes stands.
    if (rec.m_pTextMove) {
        const int move = *rec.m_pTextMove;
        const double le = rdimDist(p[3], p[4]);
        const tagDVT2D u = le > 0.0 ? rdimMul(rdimSub(p[3], p[4]), 1.0 / le) : tagDVT2D{1.0, 0.0};
        // One-sided, unlike the linear case: a text shifted to the other side of the chord, or one
        // without an offset, is not taken as standing straight off it.
        if (rdimAlongOffsetNormal(u, tagDVT2D{f.m_dRefOffX, f.m_dRefOffY}, false)) {
            p[10] = p[9];
        } else if (move == 1) {
            const int axis = rdimReadingAxis(f.m_vtDir);
            if (axis >= 0) {
                // Here the file's text point is compared with the middle of the arc. A text to the
                // right or above gets mode 2, anchor 1 and a positive leader direction; otherwise
                // the opposite set.
                const double d = axis == 0 ? p[10].x - p[9].x : p[10].y - p[9].y;
                at.m_byLeaderMode = d > 0.0 ? 2 : 3;
                f.m_byPlace = d > 0.0 ? 1 : 7;
                const double sg = d > 0.0 ? 1.0 : -1.0;
                r.leaderDir = axis == 0 ? tagDVT2D{sg, 0.0} : tagDVT2D{0.0, sg};
            }
            f.m_dRefOffX = (p[10].x - p[9].x) / s;
            f.m_dRefOffY = (p[10].y - p[9].y) / s;
        } else {
            p[10] = p[9];
            at.m_byLeaderMode = 1;
            // With a value other than 1 or 2 the text goes back to its standard place: the zero
            // offset set here triggers the standard placement below, and the text reads along the
            // chord, turned so that x is not negative.
            if (move != 2) {
                f.m_dRefOffX = f.m_dRefOffY = 0.0;
                f.m_vtDir = u.x < 0.0 ? rdimMul(u, -1.0) : u;
            }
        }
    }
    // The zero keeps DIMLFAC out, as a length factor has no meaning for an angle.
    _coSetDxfDimnValueText(*dim, rec, 0);
    if (std::fabs(f.m_dRefOffX) <= kRdimZero && std::fabs(f.m_dRefOffY) <= kRdimZero) {
        at.m_byLeaderMode = 0;
        double ox = 0.0, oy = 0.0;
        f.m_byPlace = BYTE(dim->_ckCalDimaStdTextRefOffset(m_pEntGrp ? m_pEntGrp->thisDbBase() : nullptr, &ox, &oy, p));
        f.m_dRefOffX = ox;
        f.m_dRefOffY = oy;
    }
    dim->ckChxEntPnt(m_pEntGrp, p, 1, nullptr);
    return _coAddDxfRebuiltDim(*dim);
}

// The angular counterpart of the linear text routine. The reading direction is found from the text
// position before the anchor changes, because the change of anchor is a move along that direction.
int CCnvDXF::_coConvertDxfInDimaTextAttr(CZlDima* dim, double value, const CDXFDimensionMember_t& rec) {
    _CZlDima& r = dim->m_dima;
    _CZlFont& f = dim->m_strAttr.m_font;
    const double s = rdimPaperScale(*this);
    tagDVT2D* p = r.pts;
    // Without texts in its block, a text the file put at its own place keeps that place.
    if ((rec.m_nType & 128) && m_aDimText.empty()) {
        f.m_dRefOffX = (p[10].x - p[9].x) / s;
        f.m_dRefOffY = (p[10].y - p[9].y) / s;
    }
    const bool moved = std::fabs(f.m_dRefOffX) > kRdimZero || std::fabs(f.m_dRefOffY) > kRdimZero;
    dim->m_dimAttr.m_byLeaderMode = moved ? 1 : 0;
    CZlBase* base = m_pEntGrp ? m_pEntGrp->thisDbBase() : nullptr;
    double sx = 0.0, sy = 0.0;
    const BYTE code = BYTE(dim->_ckCalDimaStdTextRefOffset(base, &sx, &sy, p));
    tagDVT2D T = rdimAdd(p[9], rdimMul(tagDVT2D{f.m_dRefOffX, f.m_dRefOffY}, s));
    const CZlEnv* env = base ? base->ckGetCZlEnv() : nullptr;
    if (!env || !(env->m_dwFlag & kRdimEnvKeepTextDir)) {
        // The text stands across the ray from the vertex, along the tangent: vertex (0,0) and text
        // (0,10) give (-10,0), which is then turned to a readable direction. A text on the vertex
        // itself follows the chord.
        const tagDVT2D v = rdimSub(T, p[0]);
        tagDVT2D dir;
        _coGetReadingDir(&dir, rdimLen(v) < kRdimZero ? rdimSub(p[3], p[4]) : tagDVT2D{-v.y, v.x});
        f.m_vtDir = dir;
    }
    if (code != f.m_byPlace) {
        double a = 0.0, b = 0.0;
        if (rdimTextSize(*this, *dim, value, s, &a, &b)) T = rdimReanchor(T, f.m_vtDir, a, b, f.m_byPlace, code);
        f.m_dRefOffX = (T.x - p[9].x) / s;
        f.m_dRefOffY = (T.y - p[9].y) / s;
        f.m_byPlace = code;
    }
    // Comes last so that an unmoved text ends at the standard offset, whatever the change of
    // anchor did to it.
    if (!moved) {
        f.m_dRefOffX = sx;
        f.m_dRefOffY = sy;
    }
    return 1;
}

// ---------------------------------------------------------------- diameter and radius

int CCnvDXF::_coConvertDxfInDimnDiam(CDXFDimensionMember_t& rec) {
    RdimOwned<CZlDimd> own;
    CZlDimd& d = rdimStart(*this, own, 17, rec, kDxfDimDiameter, -1);
    if (m_prms.m_in.m_nInDiaCnv != 0) return 0;
    const tagDVT2D a = rdimPt(rec.m_posDef), b = rdimPt(rec.m_posDef15), q = rdimPt(rec.m_posTextMid);
    if (!rdimFinite(a) || !rdimFinite(b) || !rdimFinite(q)) return 0;
    if (rdimSame(a, b, kRdimOnePt)) return 0;
    const tagDVT2D M = rdimMid(a, b);
    tagDVT2D F = a;
    const tagDVT2D T = rdimFoot(q, a, rdimSub(b, a));
    // Picks the end farther from the text unless the user placed the text; then the definition
    // point stays. For ends (0,0) and (10,0), a text at 2 gives (10,0) and one at 12 gives (0,0).
    if (d.m_dimAttr.m_byLeaderMode != 1 && rdimDist(b, T) >= rdimDist(a, T)) F = b;
    d.m_dimAttr.m_byKind = 13;
    double value = 0.0;
    _coConvertDxfInDimRadPoints(&d, &value, M, F, T, rec);
    return _coConvertDxfInDimRad(&d, value, rec);
}

int CCnvDXF::_coConvertDxfInDimnRadi(CDXFDimensionMember_t& rec) {
    RdimOwned<CZlDimr> own;
    CZlDimr& d = rdimStart(*this, own, 15, rec, kDxfDimRadius, 11);
    if (m_prms.m_in.m_nInRadiusCnv != 0) return 0;
    const tagDVT2D M = rdimPt(rec.m_posDef), F = rdimPt(rec.m_posDef15), q = rdimPt(rec.m_posTextMid);
    if (!rdimFinite(M) || !rdimFinite(F) || !rdimFinite(q) || !std::isfinite(rec.m_dLeaderLen)) return 0;
    if (rdimSame(M, F, kRdimOnePt)) return 0;
    const tagDVT2D T = rdimFoot(q, M, rdimSub(F, M));
    // Kind 11 is chosen when a user-placed text lies on the far side of the centre. Without one, a
    // negative leader length decides: for radius 5, length -8 and 8 from F to the text, the mean 8
    // exceeds the radius and gives 11.
    int kind = 10;
    if (d.m_dimAttr.m_byLeaderMode == 1) {
        const tagDVT2D u = rdimSub(F, M);
        if (rdimDot(rdimSub(T, M), u) / rdimDot(u, u) < 0.0) kind = 11;
    } else if (rec.m_dLeaderLen < 0.0) {
        if (rdimDist(F, M) < (std::fabs(rec.m_dLeaderLen) + rdimDist(F, T)) / 2.0) kind = 11;
    }
    d.m_dimAttr.m_byKind = BYTE(kind);
    // The flag for user-placed text has done its work and must not be taken for a leader mode in
    // the steps that follow.
    d.m_dimAttr.m_byLeaderMode = 0;
    double value = 0.0;
    _coConvertDxfInDimRadPoints(&d, &value, M, F, T, rec);
    return _coConvertDxfInDimRad(&d, value, rec);
}

// Stores centre, arrow point and text foot, the last one twice, through the point array that the
// diameter and radius classes share. The auxiliary points follow from the converted ones, and the
// extension-line switches are turned off.
void CCnvDXF::_coConvertDxfInDimRadPoints(CZlDim* dim, double* value, const tagDVT2D& M, const tagDVT2D& F,
                                          const tagDVT2D& T, const CDXFDimensionMember_t&) {
    tagDVT2D* pts = dim->_ckDimbdrPts();
    const tagDVT2D in[4] = {M, F, T, T};
    _coSetDxfConvertVector(pts, in, 4);
    int kind = dim->m_dimAttr.m_byKind;
    if (auto* d = dynamic_cast<CZlDimd*>(dim)) {
        d->m_dimd.auxPt[0] = pts[1];
        // The opposite end of the diameter, mirrored at the centre: centre (5,0) and F (10,0) give
        // (0,0).
        d->m_dimd.auxPt[1] = tagDVT2D{2 * pts[0].x - pts[1].x, 2 * pts[0].y - pts[1].y};
        d->m_dimAttr.ckSetDimA_sw1(0);
        d->m_dimAttr.ckSetDimA_sw2(0);
        kind = 13;
    } else if (auto* r = dynamic_cast<CZlDimr*>(dim)) {
        r->m_dimr.auxPt = pts[1];
        r->m_dimAttr.ckSetDimA_sw1(0);
        if (kind == 12) kind = 10;
    }
    *value = CZlDim::s_ckGetDimnAutoValue(kind, pts, 0);
}

// Finishes both radial kinds. After the text step it maps the style's fit and placement settings
// to a kind, leader mode, anchor and offset, working on local copies of F and T that are written
// back afterwards. Combinations not listed keep what the earlier steps gave.
int CCnvDXF::_coConvertDxfInDimRad(CZlDim* dim, double value, CDXFDimensionMember_t& rec) {
    tagDVT2D* p = dim->_ckDimbdrPts();
    tagDVT2D* leader = dim->_ckDimbdrLeaderDir();
    if (!p || !leader || !std::isfinite(value)) return 0;
    const bool diameter = dynamic_cast<CZlDimd*>(dim) != nullptr;
    const tagDVT2D M = p[0];
    tagDVT2D F = p[1], T = p[2];
    _CZlFont& f = dim->m_strAttr.m_font;
    CZlDimAttr& at = dim->m_dimAttr;
    if (rdimDist(T, M) > rdimDist(F, M))
        f.m_byPlace = 4;
    else if (T.x > F.x)
        f.m_byPlace = 1;
    else {
        // For a text no farther out than the circle, directions beyond 90 and up to 270 degrees
        // take anchor 7: 180 gives 7, and exactly 90 gives 1.
        const double a = rdimDirAngle(M, T);
        f.m_byPlace = a > std::numbers::pi / 2 && a <= 1.5 * std::numbers::pi ? 7 : 1;
    }
    if (!_coDxfDimTextStep(dim, rec, &T, value)) return 0;
    f.m_vtDir = rdimSub(F, M);
    if (diameter) at.m_byKind = 13;
    // A text the file put at its own place keeps that place.
    const double s = rdimPaperScale(*this);
    tagDVT2D Q;
    // The stored points are already converted, so the file's text point has to be converted too
    // before it can be compared with them.
    _coSetDxfConvertVector(&Q, &rec.m_posTextMid, 1);
    if ((rec.m_nType & 128) && m_aDimText.empty()) {
        f.m_dRefOffX = (Q.x - T.x) / s;
        f.m_dRefOffY = (Q.y - T.y) / s;
    }
    _coConvertDxfInDimRadTextAttr(dim);

    // The style's fit and placement settings as the drawing's kinds.
    const int tih = rdimStyleByte(rec.m_pTextInside), move = rdimStyleByte(rec.m_pTextMove);
    const int toh = rdimStyleByte(rec.m_pTextOutside), upt = rdimStyleByte(rec.m_pUserPos);
    const int tofl = rdimStyleByte(rec.m_pForceLine), fit = rdimStyleByte(rec.m_pFit);
    // r is not zero, since both callers refuse a centre and arrow point that coincide; the
    // division for u below relies on this.
    const double r = rdimDist(F, M), E = diameter ? static_cast<CZlDimd*>(dim)->m_dimd.dimDistance
                                                  : static_cast<CZlDimr*>(dim)->m_dimr.dimDistance;
    CZlBase* base = m_pEntGrp ? m_pEntGrp->thisDbBase() : nullptr;
    const CZlEnv* env = base ? base->ckGetCZlEnv() : nullptr;
    const double D = env ? env->m_dDimTxtOff : 0.0;
    const tagDVT2D off{f.m_dRefOffX, f.m_dRefOffY};
    const double lo = rdimLen(off);
    const tagDVT2D u = rdimMul(rdimSub(F, M), 1.0 / r);
    const tagDVT2D n = lo > 0.0 ? tagDVT2D{off.y / lo, -off.x / lo} : tagDVT2D{0.0, 0.0};
    // No offset, or one square to the dimension line on either side, counts as a text standing
    // along the line.
    const bool alongU = lo <= 0.0 || rdimSame(u, n, kRdimZero) || rdimSame(u, rdimMul(n, -1.0), kRdimZero);
    const auto setOff = [&](double x, double y) {
        f.m_dRefOffX = x;
        f.m_dRefOffY = y;
    };
    const auto mirror = [&] { F = tagDVT2D{2 * M.x - F.x, 2 * M.y - F.y}; };
    // Horizontal (1), vertical (2) or no (0) reading direction.
    const int axis = std::fabs(f.m_vtDir.x) > 0.0 ? 1 : std::fabs(f.m_vtDir.y) > 0.0 ? 2 : 0;
    // Reads T and F as they are at the time of the call, so it matters whether a branch asks
    // before or after it mirrors F or moves T.
    const auto signedD = [&] { return axis == 1 ? T.x - F.x : T.y - F.y; };
    // The leader block: the text foot where the text's line meets the dimension line.
    const auto leaderBlock = [&](bool withLeader) {
        // With centre (0,0), F = (3,4) and a horizontal text at (9,8), the text's line meets the
        // dimension line at (6,8). That is 3 to the right of F, so the mode is 2, the anchor 1 and
        // the leader points right. Parallel lines leave T where it is.
        if (axis == 0) return 0.0;
        tagDVT2D cross;
        const tagDVT2D along = axis == 1 ? tagDVT2D{1.0, 0.0} : tagDVT2D{0.0, 1.0};
        if (rdimCrossLines(Q, along, M, rdimSub(F, M), &cross)) T = cross;
        p[3] = T;
        const double d = signedD();
        at.m_byLeaderMode = d > 0 ? 2 : 3;
        f.m_byPlace = d > 0 ? 1 : 7;
        if (withLeader) {
            *leader = rdimMul(along, d > 0 ? 1.0 : -1.0);
            f.m_vtDir = along;
        }
        return d;
    };
    const auto pullInside = [&](bool setFlag) {
        // Brings a text foot beyond the centre to 0.9 r from F. For centre (0,0), F = (10,0) and T
        // = (-5,0), the distance 15 is cut to 9 and T becomes (1,0).
        const double dT = rdimDist(T, M);
        if (dT < r && rdimDist(T, F) > r) {
            T = rdimAdd(F, rdimMul(rdimSub(T, F), 0.9 * r / rdimDist(T, F)));
            if (setFlag) at.ckSetDimA_SideDir(1);
        }
    };
    if (diameter) {
        const bool all = tih != 255 && move != 255 && toh != 255 && upt != 255 && tofl != 255 && fit != 255;
        // Both distances are fixed before F or T moves, and the branches below compare these first
        // values even after a mirror.
        const double dT = rdimDist(T, M), dF = rdimDist(T, F);
        if (all && lo > 0.0 && !rdimSame(u, n, kRdimZero)) {
            const auto firstOffsets = [&] {
                leaderBlock(true);
                if (axis == 1) {
                    // The foot goes down by E and the text up by E + D, so the text ends D above
                    // the former foot. An upright text does the same sideways.
                    setOff(0.0, E + D);
                    T.y -= E * s;
                } else if (axis == 2) {
                    setOff(-E - D, 0.0);
                    T.x += E * s;
                } else {
                    setOff(0.0, 0.0);
                }
            };
            const auto kind16 = [&] {
                at.m_byKind = 16;
                // With the text nearer to the centre than to F, the arrow point changes to the
                // opposite end and the side flag is cleared.
                if (dF <= dT) {
                    at.ckSetDimA_SideDir(1);
                } else {
                    mirror();
                    at.ckSetDimA_SideDir(0);
                }
            };
            // The first matching branch wins, so order matters: the branch for forced-off lines
            // without a fit test is reached just for a fit other than 3, as the one before it
            // takes that value.
            if (tih == 0 && move == 0 && toh == 0 && upt == 0 && tofl != 0 && fit == 2) {
                at.m_byKind = 13;
                if (dT <= r) {
                    at.m_byLeaderMode = 0;
                    // A zero offset hands the text to the standard placement at the end of this
                    // method.
                    setOff(0.0, 0.0);
                } else {
                    firstOffsets();
                }
            } else if (tih == 0 && move == 0 && toh == 0 && upt != 0 && tofl != 0 && fit == 3) {
                at.m_byKind = 13;
                at.m_byLeaderMode = 0;
            } else if (tih == 0 && move == 0 && toh != 0 && upt != 0 && fit == 3) {
                firstOffsets();
                if (tofl == 0) kind16();
            } else if (tih == 0 && move == 0 && toh != 0 && upt != 0 && tofl == 0) {
                kind16();
            } else if (tih == 0 && move == 2 && toh == 0 && upt != 0 && tofl != 0 && fit == 2) {
                at.m_byKind = 13;
                at.m_byLeaderMode = 1;
                // The text stays where it is while its reference moves to the centre: with T =
                // (12,0), centre (5,0), paper scale 1 and offset (0,3), the offset becomes (7,3).
                setOff(f.m_dRefOffX + (T.x - M.x) / s, f.m_dRefOffY + (T.y - M.y) / s);
                T = p[3] = M;
            } else if (tih == 0 && (move == 1 || move > 2) && toh == 0 && upt != 0 && fit == 3) {
                if (tofl == 0) {
                    at.m_byKind = 22;
                    // Taken before the mirror below, so the side refers to the original arrow
                    // point.
                    const double d = signedD();
                    if (axis == 0) {
                        setOff(0.0, 0.0);
                    } else {
                        at.m_byLeaderMode = d > 0 ? 2 : 3;
                        f.m_byPlace = d > 0 ? 1 : 7;
                        setOff(axis == 1 ? 0.0 : -E, axis == 1 ? E : 0.0);
                    }
                    *leader = rdimMul(rdimSub(T, M), 1.0 / std::max(dT, kRdimZero));
                    if (dF > dT) {
                        mirror();
                        at.ckSetDimA_SideDir(0);
                    }
                    // Runs after the mirror, so the distance is measured from the new F.
                    pullInside(true);
                } else {
                    at.m_byKind = 13;
                    at.m_byLeaderMode = 0;
                    if (axis != 0) f.m_byPlace = signedD() > 0 ? 1 : 7;
                    setOff(0.0, 0.0);
                }
            } else if (tih != 0 && move == 0 && toh == 0 && upt != 0 && tofl != 0 && fit == 3) {
                at.m_byKind = 16;
                const double d = signedD();
                if (axis == 0) {
                    setOff(0.0, 0.0);
                } else {
                    // The leader runs back against the side on which the foot lies, hence the
                    // reversed signs compared with leaderBlock.
                    at.m_byLeaderMode = d >= 0 ? 3 : 2;
                    f.m_byPlace = d > 0 ? 1 : 7;
                    const tagDVT2D along = axis == 1 ? tagDVT2D{1.0, 0.0} : tagDVT2D{0.0, 1.0};
                    *leader = rdimMul(along, d >= 0 ? -1.0 : 1.0);
                    f.m_vtDir = along;
                    setOff(axis == 1 ? 0.0 : -E, axis == 1 ? E : 0.0);
                }
                if (dF > dT) mirror();
                pullInside(false);
            } else if (tih != 0 && move == 1 && toh != 0 && upt != 0 && tofl == 0 && fit == 3) {
                at.m_byKind = 16;
                leaderBlock(true);
                setOff(axis == 2 ? -E : 0.0, axis == 1 ? E : 0.0);
                if (dF > dT) {
                    mirror();
                    at.ckSetDimA_SideDir(0);
                }
            }
        }
    } else {
        const double dT = rdimDist(T, M);
        // DIMATFIT is not required here, as no radius branch depends on it.
        const bool all = tih != 255 && move != 255 && toh != 255 && upt != 255 && tofl != 255;
        const auto sideCode = [&] {
            if (axis != 0) f.m_byPlace = signedD() > 0 ? 1 : 7;
        };
        // With an incomplete style just the anchor is set; the zero offset leaves the rest to the
        // standard placement below.
        if (!all) {
            if (dT <= r)
                f.m_byPlace = 4;
            else
                sideCode();
            setOff(0.0, 0.0);
        } else if (move != 2 && alongU) {
            // A text along the line gives kind 11 inside the circle, 10 outside it on the ray from
            // the centre through F, and 23 elsewhere, with a leader from F towards the text.
            if (dT <= r) {
                at.m_byKind = 11;
                f.m_byPlace = 4;
            } else if (rdimSame(rdimMul(rdimSub(M, T), 1.0 / dT), rdimMul(rdimSub(M, F), 1.0 / r),
                                kRdimZero)) {
                at.m_byKind = 10;
            } else {
                at.m_byKind = 23;
                sideCode();
                *leader = rdimMul(rdimSub(T, F), 1.0 / std::max(rdimDist(T, F), kRdimZero));
            }
            setOff(0.0, 0.0);
        } else if (upt != 0) {
            if (tih != 0 && move != 2 && toh == 0 && tofl != 0) {
                at.m_byKind = 19;
                leaderBlock(true);
                setOff(0.0, 0.0);
            } else if (tih == 0 && move == 2 && toh == 0 && tofl != 0) {
                at.m_byKind = 11;
                at.m_byLeaderMode = 1;
                f.m_byPlace = 4;
            } else if (tih == 0 && move != 2 && toh == 0 && tofl != 0) {
                at.m_byKind = 10;
                at.m_byLeaderMode = 0;
                setOff(0.0, 0.0);
            } else if (tih == 0 && move != 2 && toh == 0 && tofl == 0) {
                at.m_byKind = 23;
                // Takes foot, mode and anchor but not the horizontal leader, since the leader is
                // set to run along the radius just below.
                leaderBlock(false);
                setOff(0.0, 0.0);
                *leader = u;
                at.ckSetDimA_SideDir(0);
            } else if (tih == 0 && move != 2 && toh != 0 && tofl != 0) {
                at.m_byKind = 10;
                leaderBlock(true);
                setOff(0.0, 0.0);
            } else if (tih == 0 && move != 2 && toh != 0 && tofl == 0) {
                at.m_byKind = 19;
                leaderBlock(true);
                setOff(0.0, 0.0);
                at.ckSetDimA_SideDir(0);
            }
        }
    }
    // Written back before the second text pass, which reads the points through the dimension and
    // not through these copies.
    p[1] = F;
    p[2] = T;
    if (diameter) {
        auto& dd = static_cast<CZlDimd*>(dim)->m_dimd;
        // Computed anew because a branch may have moved F to the opposite end.
        dd.auxPt[0] = F;
        dd.auxPt[1] = tagDVT2D{2 * M.x - F.x, 2 * M.y - F.y};
        // The placement once more, keeping the text's mode and offset.
        const BYTE mode = at.m_byLeaderMode;
        // The second pass would take a standard offset stored by the first for a moved text and
        // set mode 1. Restoring both leaves its reading direction as the change that counts.
        const tagDVT2D kept{f.m_dRefOffX, f.m_dRefOffY};
        _coConvertDxfInDimRadTextAttr(dim);
        at.m_byLeaderMode = mode;
        setOff(kept.x, kept.y);
    } else {
        static_cast<CZlDimr*>(dim)->m_dimr.auxPt = F;
    }
    _coSetDxfDimnValueText(*dim, rec, 1);
    const int P = at.m_byLeaderMode;
    // A radius with a leader mode of 2 or 3 keeps its zero offset, as its text sits at the foot; a
    // diameter goes to the standard placement whatever its mode.
    if (std::fabs(f.m_dRefOffX) <= kRdimZero && std::fabs(f.m_dRefOffY) <= kRdimZero &&
        (diameter || P <= 1)) {
        at.m_byLeaderMode = 0;
        double ox = 0.0, oy = 0.0;
        f.m_byPlace = BYTE(dim->_ckCalDimrStdTextRefOffset(base, &ox, &oy, p));
        setOff(ox, oy);
    }
    dim->ckChxEntPnt(m_pEntGrp, nullptr, 1, nullptr);
    return _coAddDxfRebuiltDim(*dim);
}

// Mode 1 stands for a text with an offset. Without one the standard anchor and offset are stored
// but the mode stays 0, so a second call would see that offset and report a moved text.
void CCnvDXF::_coConvertDxfInDimRadTextAttr(CZlDim* dim) {
    _CZlFont& f = dim->m_strAttr.m_font;
    dim->m_dimAttr.m_byLeaderMode =
        std::fabs(f.m_dRefOffX) > kRdimZero || std::fabs(f.m_dRefOffY) > kRdimZero ? 1 : 0;
    tagDVT2D dir;
    _coGetReadingDir(&dir, f.m_vtDir);
    f.m_vtDir = dir;
    if (dim->m_dimAttr.m_byLeaderMode == 0) {
        CZlBase* base = m_pEntGrp ? m_pEntGrp->thisDbBase() : nullptr;
        double ox = 0.0, oy = 0.0;
        f.m_byPlace = BYTE(dim->_ckCalDimrStdTextRefOffset(base, &ox, &oy, dim->_ckDimbdrPts()));
        f.m_dRefOffX = ox;
        f.m_dRefOffY = oy;
    }
}

// The text step of a rebuild: the texts of the dimension's block become its value text or
// stay beside it; the value's digit grouping is taken. 1 to go on.
int CCnvDXF::_coDxfDimTextStep(CZlDim* dim, CDXFDimensionMember_t& rec, const tagDVT2D* textPt,
                               double value) {
    if (!std::isfinite(value)) return 0;
    if (!_coConvertDxfInDimnText(dim, rec, textPt, value)) return 0;
    // A grouping found in the drawn text outranks the one from DIMLUNIT; zero means none was found
    // and leaves the mark alone.
    if (m_nDimDigitGroup != 0) dim->m_dimAttr.m_byGroupMark = BYTE(m_nDimDigitGroup);
    return 1;
}
