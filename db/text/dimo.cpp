/*
 * Lays out, draws and edits a dimension whose leader is a polyline: from a gap beside the measured
 * point, over a jog, to the value text. New points enter through ckChxEntPnt, where ckCalDimoVts
 * derives points 4, 5, 6 and 8 from points 1, 2, 3 and 7, and ckMakeDimText then places the text.
 * The sizes in m_dimo are paper lengths and are multiplied by the plot scale before they meet the
 * points. ckCalcDrawFig turns the points into pieces and leaves the leader corners in m_legs,
 * which czGetCtrlVt reads later. Transforms change the points directly and then call coInvalidate.
 */
#include "db/text/dimo.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/geom/point_transform.h"
#include "db/geom/scan_crs.h"
#include "db/geom/sub_grp.h"
#include "db/text/dim_env.h"
#include "db/text/dim_geo.h"
#include "db/text/dim_image.h"
#include "db/text/dims.h"
#include "db/text/text_measure.h"

#include <algorithm>
#include <cmath>
#include <memory>

using namespace dimgeo;

namespace {

CZlBase* dimoBase(CZlEntGrp* grp) {
    return grp ? grp->thisDbBase() : nullptr;
}

// Mode 0, also used without a base, runs the leader on along the value text. Modes 1 and 2 end it
// at the text point with the text in line, and mode 2 adds a base line and a terminal mark.
int dimoOrdinateMode(CZlBase* base) {
    return base ? base->ckGetCZlEnv()->kGetEnvDimMode_ordd() : 0;
}

// The private layout codes of value texts.
bool isDimoControlCode(QChar c) {
    // These codes are stripped before the characters of a value are counted, otherwise each would
    // take up a digit cell.
    return c.unicode() >= 0xE080 && c.unicode() <= 0xE0FF;
}

} // namespace

// ---------------------------------------------------------------- record image

void _CZlDimo::coToImage(BYTE* out, int size) const {
    // The field order is the record format, so coFromImage has to read in this same order.
    // termLength comes last because the shorter layout ends at breakValue.
    dimimage::Writer w(out);
    w.pts(pts, kPtCn).d(dimDistance).d(span).d(overshoot).d(shiftLength).d(shiftHeight).d(breakValue);
    if (size >= kImageSize) w.d(termLength);
}

void _CZlDimo::coFromImage(const BYTE* in, int size) {
    dimimage::Reader r(in);
    r.pts(pts, kPtCn).d(dimDistance).d(span).d(overshoot).d(shiftLength).d(shiftHeight).d(breakValue);
    // A shorter record carries no terminal length; the reset keeps a value from an earlier load
    // from surviving.
    termLength = 0.0;
    if (size >= kImageSize) r.d(termLength);
}

// ---------------------------------------------------------------- construction

CZlDimo::CZlDimo() = default;

// The base copy covers neither m_dimo nor m_legs, so a member added to the class has to be added
// here and in the assignment.
CZlDimo::CZlDimo(const CZlDimo& o) : CZlDim(o), m_dimo(o.m_dimo) {
    std::copy(o.m_legs, o.m_legs + 4, m_legs);
}

CZlDimo& CZlDimo::operator=(const CZlDimo& o) {
    if (this == &o) return *this;
    CZlDim::operator=(o);
    m_dimo = o.m_dimo;
    std::copy(o.m_legs, o.m_legs + 4, m_legs);
    return *this;
}

CZlDimo::~CZlDimo() = default;

int CZlDimo::ckType() {
    return 14;
}

CKObjZil* CZlDimo::ckDup(CZlEntGrp*) {
    return ckDupDim(*this);
}

// Any value up to the tolerance counts, including a negative one. Terminal kind 3 is then forced
// in the figure and in the attributes.
int CZlDimo::ckIsOrigin() {
    return ckGetDimnAutoValue(0) <= kDimTol ? 1 : 0;
}

// ---------------------------------------------------------------- re-computation

int CZlDimo::ckChxEntPnt(CZlEntGrp* grp, tagDVT2D* q, int keep, tagDVT2D*) {
    // The new points q need at least nine entries. Null means re-computing from the own array, and
    // that forces keep, so the text direction is renewed as well.
    tagDVT2D* p = m_dimo.pts;
    if (!q) {
        q = p;
        keep = 1;
    }
    bool turned = false;
    // Has to run before the copy below, which overwrites the old base line. It holds when the old
    // points 0 and 1 had equal offsets to 2 and 3 and the new base line is not parallel to the old
    // one: (10, 0) against (10, 1) gives a cross product of size 10.
    if (!keep && same(sub(p[2], p[0]), sub(p[3], p[1])) &&
        std::fabs(cross(sub(q[3], q[2]), sub(p[3], p[2]))) >= kDimTol)
        turned = true;
    // Point 6 is left out because ckCalDimoVts derives it.
    if (q != p) {
        std::copy(q, q + 6, p);
        p[7] = q[7];
        p[8] = q[8];
    }
    ckCalDimoVts(grp, p);
    if (keep || turned) {
        // The text runs at right angles to the base line, or from point 1 to 3 when the base
        // points coincide. The signs are chosen so that it reads rightwards, or upwards when
        // vertical: a base line of (3, 4) gives the normal (-4, 3), which becomes (0.8, -0.6).
        const tagDVT2D b = sub(p[3], p[2]);
        const tagDVT2D d = len(b) >= kDimTol ? tagDVT2D{-b.y, b.x} : sub(p[3], p[1]);
        const double l = len(d);
        if (l >= kDimTol) {
            const double t = std::fabs(d.x) / l < kDimTol ? std::fabs(d.y) : (d.x < 0 ? -d.y : d.y);
            m_strAttr.m_font.m_vtDir = {std::fabs(d.x) / l, t / l};
        }
    }
    ckMakeDimText(grp);
    return 1;
}

// The sign rule is the one of CZlDims; the kind and the previous span are ignored.
void CZlDimo::ckCalDimlSpan(int, int mode, tagDVT2D* p, const tagDVT2D* r, double* b, double* sn, double* cs,
                            const double*) {
    CZlDims::s_ckHalfSpanSign(mode, p, *r, b, sn, cs);
}

// Returns 0 when no leader direction can be found; points 6 and 8 and the font then keep their old
// values, though 4 and 5 are already set.
int CZlDimo::ckCalDimoVts(CZlEntGrp* grp, tagDVT2D* p) {
    CZlBase* base = dimoBase(grp);
    const double s = dimenv::plotScale(base);
    const double g = m_dimo.dimDistance * s, l = m_dimo.shiftLength * s, h = m_dimo.shiftHeight * s;
    double b = m_dimo.span * s;
    const tagDVT2D dir = m_strAttr.m_font.m_vtDir;
    const tagDVT2D n{-dir.y, dir.x};
    p[4] = p[3];
    if (std::fabs(b) > kDimTol) {
        // Coincident base points give no direction for the span, so point 3 is put one unit along
        // the normal of the text direction for the sign test and restored before the offset is
        // applied.
        const tagDVT2D keep3 = p[3];
        if (same(p[2], p[3])) p[3] = add(p[2], n);
        const int mode = std::fabs(p[3].x - p[2].x) < kDimTol ? 0 : std::fabs(p[3].y - p[2].y) < kDimTol ? 1 : 2;
        double sn = 0.0, cs = 1.0;
        ckCalDimlSpan(7, mode, p, &p[7], &b, &sn, &cs, nullptr);
        p[3] = keep3;
        // The offset is at right angles to the base line. For an oblique line at 30 degrees and b
        // = 10 it is (-5, 8.66).
        if (mode == 0) p[4].x = p[3].x + b;
        else if (mode == 1) p[4].y = p[3].y + b;
        else p[4] = add(p[3], mul({-sn, cs}, b));
    }
    // The gap starts at the measured point. With a gap of 3 and point 4 at distance 10, the leader
    // starts 3 away from point 1; at distance 2 the gap swallows the first leg and point 5 falls
    // on point 4.
    const double e = dist(p[4], p[1]);
    if (e < kDimTol || g < kDimTol) p[5] = p[1];
    else if (e < g) p[5] = p[4];
    else p[5] = dimTowards(p[1], p[4], g);
    tagDVT2D u = sub(p[4], p[5]);
    // Without a first leg the direction comes from the side on which reference point 7 lies, seen
    // from the base line through point 3. A reference point on that line leaves no direction.
    if (len(u) < kDimTol) {
        u = sub(p[7], foot(p[7], p[3], add(p[3], n)));
        if (len(u) < kDimTol) return 0;
    }
    u = dimUnit(u);
    tagDVT2D j{0.0, 0.0};
    // A positive height shifts upwards whichever way the leader runs, and to the right for a
    // vertical leader. For u = (-1, 0) and h = 2 the shift is (0, 2). _ckMovDimoSftH relies on
    // this sign rule.
    if (std::fabs(h) >= kDimTol) {
        if (std::fabs(u.x) < kDimTol) j = {h, 0.0};
        else if (u.x > 0) j = mul({-u.y, u.x}, h);
        else j = mul({u.y, -u.x}, h);
    }
    p[6] = add(add(p[4], mul(u, l)), j);
    double x = 0.0, y = 0.0;
    const int code = ckCalDimoTextPoint(grp, p, u, &x, &y);
    // Any other leader mode keeps its stored offset here; ckMakeDimText corrects it for mode 1.
    if (m_dimAttr.m_byLeaderMode == 0) {
        _CZlFont& f = m_strAttr.m_font;
        f.m_byPlace = BYTE(code);
        f.m_dRefOffX = x;
        f.m_dRefOffY = y;
    }
    return 1;
}

// Moves a along u by the room of the missing digits, half a character width plus the pitch for
// each. With cw = 4, cs = 1 and 3 cells this is 9. Code 8 applies the decimal ratio: at 50
// percent, 4.5 when the value has a point, and 2 + 0.5 * (9 - 4) = 4.5 when it has none.
tagDVT2D CZlDimo::s_ckCalDimoExtend(CZlBase* base, const tagDVT2D& u, const tagDVT2D& a, int cells, double cw,
                                    double cs, int point, int code) {
    double k = cells > 0 ? (cw / 2 + cs) * cells : 0.0;
    if (code == 8) {
        const ZlEnvTextRatio ratio = base ? base->ckGetEnvTextRatio() : kZlTextRatioNoBase;
        const double r = zlRatioDecimal(ratio) / 100.0;
        k = point ? r * k : cs + cw / 4 + r * (k - (cs + cw / 2 + cs));
    }
    return add(a, mul(u, k));
}

// Sets p[8] and returns the placement code; x and y may be null. Digits are counted from the
// decimal point so that values of different length line up on it.
int CZlDimo::ckCalDimoTextPoint(CZlEntGrp* grp, tagDVT2D* p, const tagDVT2D& u, double* x, double* y) {
    CZlBase* base = dimoBase(grp);
    const double s = dimenv::plotScale(base);
    // Code 2 is for a leader running right or straight up, code 8 for one running left or straight
    // down.
    int code = std::fabs(u.x) < kDimTol ? (u.y > 0 ? 2 : 8) : (u.x >= 0 ? 2 : 8);
    QString v;
    ckCalDimnValueStr(grp, &v, 0);
    v.removeIf(isDimoControlCode);
    const int length = int(v.size());
    int i = int(v.indexOf(u'.'));
    // A value may be written with the full-width full stop instead of the ordinary one.
    if (i < 0) i = int(v.indexOf(QChar(0xFF0E)));
    const int point = i >= 0 ? 1 : 0;
    if (i < 0) i = length;
    // Code 2 counts the missing integer digits, code 8 the missing decimals. "12.5" with 5 mould
    // digits gives 5 - 2 = 3 cells; with 3 decimals it gives 3 + 2 - 4 + 1 = 2. "12" has no point
    // and gives 3 + 2 - 2 + 1 = 4, the point taking a cell too.
    const int cells = code == 2 ? ckMouldDigits() - i : m_dimAttr.m_byDecimals + i - length + 1;
    const tagDVT2D w = dimUnit(u, {0.0, 0.0}, 0.0);
    const tagDVT2D a = add(p[6], mul(w, m_dimo.overshoot * s));
    const _CZlFont& f = m_strAttr.m_font;
    // Full-width digits take cells of twice the width.
    const bool full = base && base->ckGetCZlEnv()->kGetEnvAntDosCv();
    const double cw = f.m_dWidth * s * (full ? 2.0 : 1.0), cs = f.m_dCharPitch * s;
    // Has to come before the code is changed below, since the extension tests for code 8.
    p[8] = s_ckCalDimoExtend(base, w, a, cells, cw, cs, point, code);
    tagDVT2D o = w;
    // In mode 0 the text goes beside the line. The two normals are opposite so that the side stays
    // the same: u = (1, 0) and u = (-1, 0) both give (0, 1).
    if (dimoOrdinateMode(base) == 0) {
        if (code == 2) {
            code = 1;
            o = {-u.y, u.x};
        } else {
            code = 7;
            o = {u.y, -u.x};
        }
    }
    const double t = dimenv::textOffset(base);
    if (x) *x = std::fabs(t * o.x) * o.x;
    if (y) *y = std::fabs(t * o.y) * o.y;
    return code;
}

// End of the last leader leg. In mode 0 it lies the text width w beyond point 8, so the line runs
// along the whole value.
tagDVT2D CZlDimo::ckGetDimentionVt(int mode, double w) {
    const tagDVT2D* p = m_dimo.pts;
    if (mode == 1 || mode == 2) return p[8];
    constexpr double tol = 0.00001;
    tagDVT2D d = sub(p[8], p[6]);
    // Points 6 and 8 coincide when there is neither overshoot nor digit room, so the direction has
    // to come from the other points.
    if (same(p[6], p[8], tol)) {
        const tagDVT2D dir = m_strAttr.m_font.m_vtDir;
        const tagDVT2D n{-dir.y, dir.x};
        if (same(p[1], p[3], tol)) {
            d = sub(p[7], foot(p[7], p[3], add(p[3], n)));
        } else {
            // The factor 100 only supplies a second point on the line and does not affect the
            // foot.
            const tagDVT2D k = same(p[4], p[1], tol) ? foot(p[1], p[8], add(p[8], mul(n, 100.0))) : p[4];
            d = dimUnit(sub(k, p[1]), {0.0, 0.0}, 0.0);
        }
    }
    const double l = len(d);
    // Guards the division below when no direction was found.
    if (l < 1e-200) return p[8];
    return add(p[8], mul(d, w / l));
}

void CZlDimo::ckMakeDimText(CZlEntGrp* grp) {
    tagDVT2D* p = m_dimo.pts;
    const double s = dimenv::plotScale(dimoBase(grp));
    ckCalDimnValueStr(grp, nullptr, 0);
    // Has to be saved first, because ckCalDimoTextPoint overwrites point 8.
    const tagDVT2D old = p[8];
    tagDVT2D u = sub(p[4], p[5]);
    if (same(p[4], p[5])) {
        const tagDVT2D dir = m_strAttr.m_font.m_vtDir;
        u = sub(p[7], foot(p[7], p[3], add(p[3], {-dir.y, dir.x})));
    }
    double x = 0.0, y = 0.0;
    _CZlFont& f = m_strAttr.m_font;
    f.m_byPlace = BYTE(ckCalDimoTextPoint(grp, p, u, &x, &y));
    // Moved text gets the shift of point 8 added to its offset, in paper lengths: if point 8 goes
    // from x = 100 to 110 at scale 10, the offset loses 1.
    if (m_dimAttr.m_byLeaderMode == 1) {
        f.m_dRefOffX += (old.x - p[8].x) / s;
        f.m_dRefOffY += (old.y - p[8].y) / s;
    } else {
        f.m_dRefOffX = x;
        f.m_dRefOffY = y;
    }
}

// ---------------------------------------------------------------- figure and region

CZlSubGrp* CZlDimo::ckCalcDrawFig(CZlEntGrp* grp) {
    // Returns null when no piece was stacked. The index i advances only after a successful stack,
    // so the pieces stay numbered without holes.
    CZlBase* base = dimoBase(grp);
    const double s = dimenv::plotScale(base);
    const int mode = dimoOrdinateMode(base);
    const tagDVT2D* p = m_dimo.pts;
    tyTEXTVOL vol;
    ckGetDimTextVol(grp, &vol, 1);
    m_legs[0] = p[5];
    m_legs[1] = p[4];
    m_legs[2] = p[6];
    // Needs the measured text width, so the text volume is taken before the legs are set.
    m_legs[3] = ckGetDimentionVt(mode, vol.m_dWidth);
    auto fig = std::make_unique<CZlSubGrp>();
    USHORT i = 0;
    if (fig->ckStackPolyline(i, 4, m_legs, 1, FIG_LINE)) ++i;
    if (mode == 2) {
        const tagDVT2D dir = m_strAttr.m_font.m_vtDir;
        const tagDVT2D n{-dir.y, dir.x};
        // Foot of point 6 on the line through point 0 along the text direction; the base line is
        // drawn from there to point 6.
        const tagDVT2D f = foot(p[6], p[0], add(p[0], mul(dir, dist(p[6], p[0]))));
        if (fig->ckStackLine(i, f, p[6], FIG_BASE)) ++i;
        const double t = m_dimo.termLength * s;
        int kind = m_dimAttr.m_byTermEnd;
        tagDVT2D toward;
        if (ckIsOrigin()) {
            kind = 3;
            toward = add(f, n);
        } else {
            // The mark points back to the foot when the base line runs the same way as from point
            // 2 to 3, otherwise outwards. With the foot at (0, 0), point 6 at (0, 50) and t = 3,
            // the outward target is (0, 53).
            const tagDVT2D a = dimUnit(sub(p[3], p[2]), {0.0, 0.0}, 0.0);
            const tagDVT2D b = dimUnit(sub(p[6], f), {0.0, 0.0}, 0.0);
            toward = same(a, b) ? f : add(p[6], mul(b, t));
        }
        if (fig->ckStackTermMark(i, kind, p[6], toward, t, FIG_TERM)) ++i;
    }
    if (i == 0) return nullptr;
    fig->ckSetSizeEx(i);
    return fig.release();
}

void CZlDimo::ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) {
    _ckCalReg2DRad(reg, grp, {0.0, 0.0}, 0, m_dimo.pts, 2, false);
}

int CZlDimo::ckGetReg2D(CKDReg2D* reg) {
    // Hands out the stored region as it is, without re-computing it after a change.
    if (reg) *reg = m_reg;
    return 1;
}

// The base line moves with the dimension line, so the measured value stays.
int CZlDimo::ckMoveDimLine(CZlEntGrp* grp, tagDVT2D* g, int) {
    if (!g) return 0;
    tagDVT2D* p = m_dimo.pts;
    // Only the part of the drag along the line through points 1 and 8 counts. With point 4 at (30,
    // 0) on a horizontal line, a drag to (40, 7) moves the points by (10, 0). Points 0, 1 and 7
    // stay.
    const tagDVT2D f = foot(*g, p[1], p[8]);
    const tagDVT2D d = sub(f, p[4]);
    for (int k : {2, 3, 4, 6, 8})
        p[k] = add(p[k], d);
    ckChxEntPnt(grp, p, 1, nullptr);
    ckCalReg2D(nullptr, grp);
    return 1;
}

// Gives the jog height the sign that fits the points after a rotation or mirror; the size stays.
// Without it a leader turned by 180 degrees would get its jog on the wrong side at the next
// ckCalDimoVts.
void CZlDimo::_ckMovDimoSftH() {
    const tagDVT2D* p = m_dimo.pts;
    double& h = m_dimo.shiftHeight;
    const tagDVT2D a = same(p[0], p[1]) ? add(p[1], {-(p[6].y - p[1].y), p[6].x - p[1].x}) : p[0];
    const tagDVT2D b = same(p[1], p[4]) ? add(p[1], sub(p[6], p[8])) : p[1];
    // The step from a to its foot on the line through b and point 4 is the normal of the leader,
    // from which its slope follows.
    const tagDVT2D f = foot(a, b, p[4]);
    const double dx = f.x - a.x, dy = f.y - a.y;
    auto sgn = [](double v) { return std::fabs(v) < kDimTol ? 0.0 : (v > 0 ? 1.0 : -1.0); };
    const double q = std::fabs(dy) < 1e-12 ? std::fabs(dx) : sgn(-dy) * dx;
    auto bySign = [&](double v) {
        // With point 6 level with point 3 there is no side to tell, so the old sign stays.
        const double sg = sgn(v);
        if (sg != 0.0) h = std::fabs(h) * sg;
    };
    // A vertical leader compares x, a horizontal one y. An oblique one compares point 6 with the
    // line through point 3: a normal of (-3, 4) gives slope 0.75, so with point 3 at (0, 0) and
    // point 6 at (4, 5) the line is at 3 and the height is positive.
    if (std::fabs(dy) < kDimTol) bySign(p[6].x - p[3].x);
    else if (std::fabs(q) < kDimTol) bySign(p[6].y - p[3].y);
    else h = p[6].y < p[3].y + q * (p[6].x - p[3].x) / std::fabs(dy) ? -std::fabs(h) : std::fabs(h);
}

tagDVT2D* CZlDimo::ckGetVtVal() {
    // Points into the object's own array, so a write through it moves the text point.
    return &m_dimo.pts[8];
}

double CZlDimo::ckGetDimBreak() {
    return _ckLinKind() > 7 ? 0.0 : m_dimo.breakValue;
}

void CZlDimo::ckSetDimBreak(double value, int on) {
    m_dimo.breakValue = value;
    m_dimAttr.ckSetDimA_bflag(on);
}

double CZlDimo::ckGetDimSpan() {
    return m_dimo.span;
}

CZlDim* CZlDimo::ckSplitDim(CZlEntGrp* grp, tagDVT2D* pt, int update, CKDReg2D* reg, int, int) {
    if (!pt) return nullptr;
    const tagDVT2D* p = m_dimo.pts;
    const tagDVT2D along = sub(p[8], p[6]);
    // A point on the leader line through point 1 would only repeat this dimension, so no copy is
    // made. Without a last leg, only point 1 itself is refused.
    if (len(along) >= kDimTol ? dist(*pt, foot(*pt, p[1], add(p[1], along))) < kDimTol : same(*pt, p[1]))
        return nullptr;
    auto* d = static_cast<CZlDimo*>(ckDup(grp));
    tagDVT2D* q = d->m_dimo.pts;
    q[1] = *pt;
    q[3] = same(p[2], p[3]) ? foot(*pt, p[2], add(p[2], m_strAttr.m_font.m_vtDir)) : foot(*pt, p[2], p[3]);
    d->_ckClearSplitCopy(grp ? grp->thisDbBase() : nullptr, &d->m_dimo.breakValue, false);
    d->ckClearValPost(0);
    if (update) d->ckUpdateEnt(reg, grp);
    return d;
}

// ---------------------------------------------------------------- attributes

void CZlDimo::ckGetCZlDimExAttr(CZlBase* base, CZlDimExAttr* attr) {
    CZlDim::ckGetCZlDimExAttr(base, attr);
    attr->m_byMouldDigits = m_dimAttr.m_byTermStart;
    attr->m_dDimDistance = m_dimo.dimDistance;
    attr->m_dSpacing = m_dimo.span;
    attr->m_dOvershoot = m_dimo.overshoot;
    attr->m_dShiftLineLength = m_dimo.shiftLength;
    attr->m_dShiftLineHeight = m_dimo.shiftHeight;
    attr->m_dBreakValue = m_dimo.breakValue;
    attr->m_dTermLength = m_dimo.termLength;
    attr->m_byTermStart = ckIsOrigin() ? 3 : m_dimAttr.m_byTermEnd;
}

// Reverse of ckGetCZlDimExAttr with the same crossed terminal bytes; it too has to follow the base
// call.
void CZlDimo::ckPutCZlDimExAttr(const CZlDimExAttr* attr) {
    if (!attr) return;
    CZlDim::ckPutCZlDimExAttr(attr);
    m_dimAttr.m_byTermStart = attr->m_byMouldDigits;
    m_dimo.dimDistance = attr->m_dDimDistance;
    m_dimo.span = attr->m_dSpacing;
    m_dimo.overshoot = attr->m_dOvershoot;
    m_dimo.shiftLength = attr->m_dShiftLineLength;
    m_dimo.shiftHeight = attr->m_dShiftLineHeight;
    m_dimo.breakValue = attr->m_dBreakValue;
    m_dimo.termLength = attr->m_dTermLength;
    m_dimAttr.m_byTermEnd = ckIsOrigin() ? 3 : attr->m_byTermStart;
}

int CZlDimo::ckIsSameCZlDimExAttr(const CZlDimExAttr* attr, const _CZlDimExMap* caller) {
    if (!attr) return 0;
    _CZlDimExMap map;
    _ckMergeOwnMap(caller, &map);
    // The terminal bytes mean other things here; they are compared below.
    _CZlDimExMap baseMap = map;
    baseMap.m_by[13] &= BYTE(~1);
    baseMap.m_by[14] &= BYTE(~1);
    if (!CZlDim::ckIsSameCZlDimExAttr(attr, &baseMap)) return 0;
    // Each entry pairs a map byte with its comparison. A spacing delta matches only at 0, since
    // applying any other would change the span. Sizes are compared exactly, without tolerance.
    const struct {
        int byte;
        bool same;
    } checks[] = {
        {26, attr->m_byMouldDigits == m_dimAttr.m_byTermStart},
        {0, attr->m_dDimDistance == m_dimo.dimDistance},
        {1, attr->m_dSpacing == m_dimo.span},
        {2, attr->m_dSpacingDelta == 0.0},
        {3, attr->m_dOvershoot == m_dimo.overshoot},
        {5, attr->m_dShiftLineLength == m_dimo.shiftLength},
        {6, attr->m_dShiftLineHeight == m_dimo.shiftHeight},
        {7, attr->m_dTermLength == m_dimo.termLength},
        {27, (attr->m_byFixedText != 0) == (m_dimAttr.kmDimA_textFlag() != 0)},
        {13, attr->m_byTermStart == m_dimAttr.m_byTermEnd},
    };
    for (const auto& c : checks)
        if (map.ckIsOn(c.byte) && !c.same) return 0;
    return 1;
}

int CZlDimo::ckChxCZlDimExAttr(CZlEntGrp* grp, const CZlDimExAttr* attr, const _CZlDimExMap* caller) {
    if (!attr) return 0;
    _CZlDimExMap map;
    _ckMergeOwnMap(caller, &map);
    // The base would write the first terminal byte, which holds the mould digits here.
    const BYTE digits = m_dimAttr.m_byTermStart, term = m_dimAttr.m_byTermEnd;
    CZlDim::ckChxCZlDimExAttr(grp, attr, &map);
    m_dimAttr.m_byTermStart = digits;
    m_dimAttr.m_byTermEnd = term;
    if (map.ckIsOn(26)) m_dimAttr.m_byTermStart = attr->m_byMouldDigits;
    if (map.ckIsOn(0)) m_dimo.dimDistance = attr->m_dDimDistance;
    // The absolute spacing comes before the delta: 20 with a delta of 5 gives 25, while a delta
    // alone adds to the present span.
    if (map.ckIsOn(1)) m_dimo.span = attr->m_dSpacing;
    if (map.ckIsOn(2)) m_dimo.span += attr->m_dSpacingDelta;
    if (map.ckIsOn(3)) m_dimo.overshoot = attr->m_dOvershoot;
    if (map.ckIsOn(5)) m_dimo.shiftLength = attr->m_dShiftLineLength;
    if (map.ckIsOn(6)) m_dimo.shiftHeight = attr->m_dShiftLineHeight;
    if (map.ckIsOn(13)) m_dimAttr.m_byTermEnd = ckIsOrigin() ? 3 : attr->m_byTermStart;
    if (map.ckIsOn(7)) m_dimo.termLength = attr->m_dTermLength;
    coInvalidate();
    return 1;
}

// ---------------------------------------------------------------- points

int CZlDimo::ckGetFeatureVts(tagDVT2D* out) {
    // Point 7 is left out, so out[7] is point 8. A null array asks for the count only.
    if (out) {
        std::copy(m_dimo.pts, m_dimo.pts + 7, out);
        out[7] = m_dimo.pts[8];
    }
    return 8;
}

tagDVT2D* CZlDimo::ckGetPaFeatureVts(int* n, BYTE**, int* flag) {
    if (n) *n = 7;
    if (flag) *flag = 0;
    // Gives direct access to the own array; the count of 7 stops short of the reference and text
    // points.
    return m_dimo.pts;
}

int CZlDimo::ckGetDrawExVts(tagDVT2D* out, int* count, BYTE mode) {
    const tagDVT2D* p = m_dimo.pts;
    // Bit 0 asks for the short list: points 1 to 4, 6 and 8.
    const bool few = mode & 1;
    if (count) *count = few ? 6 : 8;
    if (out) {
        if (few) {
            std::copy(p + 1, p + 5, out);
            out[4] = p[6];
            out[5] = p[8];
        } else {
            std::copy(p, p + 7, out);
            out[7] = p[8];
        }
    }
    return 1;
}

int CZlDimo::czGetCtrlVt(CKVt2DMNAr& out) {
    if (!coIsValid()) ckCalReg2D(nullptr, nullptr);
    // Takes the middle of the first leg longer than the tolerance, starting at the measured point.
    // A leg swallowed by the gap or a missing jog is passed over, and the base answers when no leg
    // is left.
    for (int k = 0; k < 3; ++k) {
        if (dist(m_legs[k], m_legs[k + 1]) > kDimTol) {
            const tagDVT2D m = mid(m_legs[k], m_legs[k + 1]);
            out.SetSize(0);
            out.Add({m.x, m.y, 2, 0});
            return out.GetSize();
        }
    }
    return CZlDim::czGetCtrlVt(out);
}

// ---------------------------------------------------------------- transforms

void CZlDimo::ckMove(double dx, double dy) {
    _kMoveVt2Ds(_CZlDimo::kPtCn, m_dimo.pts, dx, dy);
    coInvalidate();
}

void CZlDimo::ckScale(const tagDVT2D* c, double f, CZlEntGrp* grp) {
    // The callback scales the points alone; the paper sizes in m_dimo are not touched by it.
    _ckScaleKeepingValue(grp, [&] {
        _kScaleVt2Ds(_CZlDimo::kPtCn, m_dimo.pts, c, f);
        coInvalidate();
    });
}

void CZlDimo::ckRotate(const tagDVT2D* c, double sn, double cs, CZlEntGrp*) {
    _kRotateVt2Ds(_CZlDimo::kPtCn, m_dimo.pts, c, sn, cs);
    // Reads the turned points, so it has to follow the rotation.
    _ckMovDimoSftH();
    _CZlFont& f = m_strAttr.m_font;
    f.ckRotateDimFont(sn, cs);
    if (m_dimAttr.m_byLeaderMode == 1) {
        // The offset of moved text turns as a vector: (3, 0) turned by 90 degrees becomes (0, 3).
        // Both parts are read first because each result needs both.
        const double x = f.m_dRefOffX, y = f.m_dRefOffY;
        f.m_dRefOffX = x * cs - y * sn;
        f.m_dRefOffY = x * sn + y * cs;
    }
    coInvalidate();
}

void CZlDimo::_ckMirror(double y) {
    _kMirrorVt2Ds(_CZlDimo::kPtCn, m_dimo.pts, y);
    coInvalidate();
}

void CZlDimo::ckMirror(const tagDVT2D* c, double sn, double cs, CZlEntGrp*) {
    _kMirrorVT2Ds(_CZlDimo::kPtCn, m_dimo.pts, c, sn, cs);
    _ckMovDimoSftH();
    // Runs while the font still has its direction from before the mirror.
    if (m_dimAttr.m_byLeaderMode == 1) _ckMirrorDimFontLfText(sn, cs);
    m_strAttr.m_font.ckMirrorDimFont(sn, cs);
    coInvalidate();
}

void CZlDimo::cvAnnScale(CZlEntGrp*, double f) {
    m_strAttr.m_font.ckAntScale_CZlFont(f);
    _ckMdfAnnScale(f);
    coInvalidate();
}

// Scales the text offset and the six paper sizes; the points and the break value stay.
void CZlDimo::_ckMdfAnnScale(double f) {
    _CZlFont& font = m_strAttr.m_font;
    font.m_dRefOffX *= f;
    font.m_dRefOffY *= f;
    for (double* v : {&m_dimo.dimDistance, &m_dimo.overshoot, &m_dimo.span, &m_dimo.shiftLength,
                      &m_dimo.shiftHeight, &m_dimo.termLength})
        *v *= f;
}

// ---------------------------------------------------------------- text alignment

int CZlDimo::ckIsAlignAble(CZlDimo* other) {
    if (!other) return 0;
    const tagDVT2D* p = m_dimo.pts;
    const tagDVT2D* q = other->m_dimo.pts;
    return same(p[0], q[0]) && same(p[2], q[2]) && same(p[7], q[7]) ? 1 : 0;
}

// Direction of the first leg. When the gap has swallowed it, the direction runs to point 7 from
// the foot of point 1 on the base line, or from point 3 if the base points coincide. Returns 0 and
// leaves dir alone when that fails too.
int CZlDimo::_ckGetDimoDir(tagDVT2D* dir) {
    const tagDVT2D* p = m_dimo.pts;
    tagDVT2D v = sub(p[4], p[5]);
    if (len(v) < kDimTol) v = sub(p[7], same(p[2], p[3]) ? p[3] : foot(p[1], p[2], p[3]));
    if (len(v) < kDimTol) return 0;
    if (dir) *dir = dimUnit(v);
    return 1;
}
