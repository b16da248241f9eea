/*
 * Rebuilds, draws, edits and transforms a linear dimension whose state is a point array plus paper
 * lengths and directions. Edits change points or attributes first; ckChxEntPnt then derives the
 * dimension line, extension lines and text, and ckCalReg2D builds the figure through ckCalcDrawFig
 * and from it the region. The old span is shared through m_prevSpan: a span change leaves it there
 * and the next ckChxEntPnt uses it once and drops it. Leader mode, text placement and leader
 * direction depend on each other, so the transforms update them together with the points.
 */
#include "db/text/diml.h"
#include "db/text/dim_text_scope.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/geom/mvar.h"
#include "db/geom/point_transform.h"
#include "db/geom/sub_grp.h"
#include "db/text/dim_env.h"
#include "db/text/dim_geo.h"
#include "db/text/text_measure.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace dimgeo;

namespace {

CZlBase* dimlBase(CZlEntGrp* grp) {
    return grp ? grp->thisDbBase() : nullptr;
}

// Kinds 3 and 4 stand apart throughout: they take their display mode from modeRun, leave P2 and P3
// in place when the line is moved, and use P11 as a point of their own.
bool dimlRun(int k) {
    return k == 3 || k == 4;
}

// The dimlReadable form of a leader direction: x not negative, y following the side.
tagDVT2D dimlReadable(const tagDVT2D& d) {
    // Turns a leftward direction by half a turn, so (-0.6, 0.8) becomes (0.6, -0.8). A vertical
    // one is made to point up: (0, -1) becomes (0, 1).
    if (std::fabs(d.x) < kDimTol) return {std::fabs(d.x), std::fabs(d.y)};
    return {std::fabs(d.x), d.x > 0 ? d.y : -d.y};
}

// The exact comparison suits its use: a zero vector is the fallback passed to dimUnit and stands
// for "no direction".
bool dimlZero(const tagDVT2D& v) {
    return v.x == 0.0 && v.y == 0.0;
}

} // namespace

// ---------------------------------------------------------------- record image

void _CZlDiml::coToImage(BYTE* out) const {
    // The caller provides 16 bytes per point plus 14 more doubles (two directions and ten
    // lengths). memcpy lets the buffer have any alignment.
    BYTE* p = out;
    auto put = [&p](double v) {
        std::memcpy(p, &v, 8);
        p += 8;
    };
    for (const tagDVT2D& v : pts)
        put(v.x), put(v.y);
    put(leaderDir.x), put(leaderDir.y), put(extDir.x), put(extDir.y);
    // The sequence is the record layout; coFromImage has to read the same values in the same
    // order.
    for (double v : {dimDistance, span, overshoot, termLengthStart, termLengthEnd, leaderTermLength, slantAngle,
                     breakValue, shaftLength, shaftLength2})
        put(v);
}

void _CZlDiml::coFromImage(const BYTE* in) {
    const BYTE* p = in;
    auto get = [&p](double& v) {
        std::memcpy(&v, p, 8);
        p += 8;
    };
    for (tagDVT2D& v : pts)
        get(v.x), get(v.y);
    get(leaderDir.x), get(leaderDir.y), get(extDir.x), get(extDir.y);
    for (double* v : {&dimDistance, &span, &overshoot, &termLengthStart, &termLengthEnd, &leaderTermLength,
                      &slantAngle, &breakValue, &shaftLength, &shaftLength2})
        get(*v);
}

// ---------------------------------------------------------------- construction

CZlDiml::CZlDiml() = default;

CZlDiml::CZlDiml(const CZlDiml& o) : CZlDim(o), m_diml(o.m_diml) {
    // The pending old span is owned by its object, so the copy gets its own value and both can use
    // theirs up independently.
    if (o.m_prevSpan) m_prevSpan = std::make_unique<double>(*o.m_prevSpan);
}

CZlDiml& CZlDiml::operator=(const CZlDiml& o) {
    if (this == &o) return *this;
    CZlDim::operator=(o);
    m_diml = o.m_diml;
    // A source without a pending span also clears the one held here.
    m_prevSpan.reset(o.m_prevSpan ? new double(*o.m_prevSpan) : nullptr);
    return *this;
}

CZlDiml::~CZlDiml() = default;

int CZlDiml::ckType() {
    return 12;
}

CKObjZil* CZlDiml::ckDup(CZlEntGrp*) {
    return ckDupDim(*this);
}

// ---------------------------------------------------------------- re-computation

int CZlDiml::ckChxEntPnt(CZlEntGrp* grp, tagDVT2D* q, int keep, tagDVT2D*) {
    // Without q the stored points are recomputed. With q and keep, the direction is taken from q
    // as it stands. With q and no keep, q is compared with the stored points to find out which end
    // was dragged, so p must still hold the old values until those comparisons are done.
    CZlBase* base = dimlBase(grp);
    tagDVT2D* p = m_diml.pts;
    // A stored kind 44 is a kind 0 (the figure rewrites it).
    const int kind = _ckLinKind();
    const tagDVT2D* b = q ? q : p;
    const bool other = q && q != p;
    // The ends from before the change are needed further down to turn the text offset of modes 4
    // and 5.
    const tagDVT2D old4 = p[4], old5 = p[5];

    tagDVT2D d;
    bool angle = false;
    if (q && !keep) {
        if (kind == 6) {
            d = sub(q[3], q[2]);
            angle = true;
        } else if (same(sub(p[2], p[0]), sub(p[3], p[1]))) {
            const tagDVT2D dq = sub(q[3], q[2]);
            const tagDVT2D dp = sub(p[3], p[2]);
            // A parallel new direction keeps the stored one and leaves the text angle alone; angle
            // is set when the direction may really have turned.
            if (std::fabs(cross(dq, dp)) < kDimTol) {
                d = dp;
            } else {
                d = dq;
                angle = true;
            }
        } else {
            d = sub(p[3], p[2]);
        }
    } else {
        d = sub(b[3], b[2]);
        angle = true;
    }
    // The steps up to the extension lines work with the slant taken out; it is put back once they
    // are done.
    if (kind == 6) s_ckCalSsltPnts(p, -m_diml.slantAngle);
    if (other) std::copy(q, q + 4, p);

    tagDVT2D r;
    if (!q || keep) {
        // r is the point that locates the dimension line: P11 for kind 2, P5 for the others.
        r = kind == 2 ? b[11] : b[5];
    } else {
        r = q[5];
        // A moved P4 takes over from P5, but a moved P5 wins if both moved. The comparisons come
        // before the assignments, which would otherwise hide the change.
        if (!same(p[4], q[4])) r = q[4];
        p[4] = q[4];
        if (!same(p[5], q[5])) r = q[5];
        p[5] = q[5];
        if (dimlRun(kind) && !same(p[11], q[11])) p[11] = q[11];
        if (kind == 2) {
            p[11] = q[11];
            r = q[11];
        }
    }
    s_ckCalDimlBasePoint(p, d, p[2]);
    ckCalDimlSpanPoint(base, kind, p, r, m_diml.span, m_prevSpan.get());
    // Used once: if it stayed, the next recomputation would see the same span change again.
    m_prevSpan.reset();
    ckCalDimLnVts(base, p);
    if (kind == 6) {
        s_ckCalSsltPnts(p, m_diml.slantAngle);
        // Kind 6 has its text angle worked out after the slant is back, from the final P2 and P3.
        ckCalDimTextAngle(base, p[2], p[3], nullptr);
    } else if (angle) {
        ckCalDimTextAngle(base, p[2], p[3], nullptr);
    }
    const int lm = m_dimAttr.m_byLeaderMode;
    // Has to come before ckMakeDimText, so that the text is laid out from the turned offset.
    if (other && (lm == 4 || lm == 5)) turnParlOffset(old4, old5);
    ckMakeDimText(grp);
    // Zero when P6 and P8 coincide and the extension line has no direction.
    m_diml.extDir = dimUnit(sub(p[8], p[6]), {0.0, 0.0});
    return 1;
}

// The arguments are the ends from before a change; P4 and P5 must already hold the new ones.
// Offset, placement and text direction are passed for updating as a set.
void CZlDiml::turnParlOffset(const tagDVT2D& old4, const tagDVT2D& old5) {
    const tagDVT2D oldPair[2] = {old4, old5};
    const tagDVT2D newPair[2] = {m_diml.pts[4], m_diml.pts[5]};
    _CZlFont& f = m_strAttr.m_font;
    s_ckCalDimnLlinOffset(m_dimAttr.m_byLeaderMode, &f.m_dRefOffX, &f.m_dRefOffY, &f.m_byPlace, oldPair, newPair,
                          f.m_vtDir);
}

int CZlDiml::ckMoveDimLine(CZlEntGrp* grp, tagDVT2D* g, int) {
    tagDVT2D* p = m_diml.pts;
    // A dimension line without length has no normal to move along.
    if (!g || dist(p[4], p[5]) < kDimTol) return 0;
    const int kind = _ckLinKind();
    const tagDVT2D u = dimUnit(sub(p[5], p[4]));
    const tagDVT2D m = mid(p[4], p[5]);
    // o is the signed distance of the pick from the line, positive to the left of P4 to P5. With
    // P4 (0,0), P5 (10,0) and the pick (3,4), o is 4 and the shift is (0,4).
    double o = u.x * (g->y - m.y) - u.y * (g->x - m.x);
    // The shift is later turned by the slant, which shortens its normal part by the cosine. For o
    // 4 and a slant of 60 degrees the shift becomes 8, whose normal part after turning is 4 again.
    if (kind == 6 && std::fabs(o) > kDimTol) o /= std::cos(m_diml.slantAngle);
    const tagDVT2D mv = mul({-u.y, u.x}, o);
    const tagDVT2D old4 = p[4], old5 = p[5];
    for (int i : {4, 5, 10, 12})
        p[i] = add(p[i], mv);
    if (!dimlRun(kind)) {
        p[2] = add(p[2], mv);
        p[3] = add(p[3], mv);
    }
    if (kind == 6) {
        const double sn = std::sin(m_diml.slantAngle), cs = std::cos(m_diml.slantAngle);
        // The moved ends turn about their old positions, so that they travel along the slanted
        // extension lines.
        _kRotateVt2D(p[4], &p[4], old4, sn, cs);
        _kRotateVt2D(p[2], &p[2], old4, sn, cs);
        _kRotateVt2D(p[5], &p[5], old5, sn, cs);
        _kRotateVt2D(p[3], &p[3], old5, sn, cs);
    }
    const tagDVT2D c = mid(p[0], p[1]);
    const tagDVT2D before = dimUnit(sub(m, c), {0.0, 0.0});
    const tagDVT2D after = dimUnit(sub(mid(p[4], p[5]), c), {0.0, 0.0});
    // The sign of span tells the side of the line. If the direction from the middle of P0 and P1
    // to the line goes from (0,1) to (0,-1), the line has crossed over and span changes sign with
    // it.
    if (std::fabs(m_diml.span) > kDimTol && len(sub(before, after)) > kDimTol) m_diml.span = -m_diml.span;
    // Passing the object's own points with keep set rebuilds from what was just moved, without a
    // search for dragged ends.
    ckChxEntPnt(grp, p, 1, nullptr);
    ckCalReg2D(nullptr, grp);
    return 1;
}

void CZlDiml::ckMakeDimText(CZlEntGrp* grp) {
    CZlBase* base = dimlBase(grp);
    tagDVT2D* p = m_diml.pts;
    tyTEXTVOL vol;
    ckGetDimTextVol(grp, &vol, 1);
    const double w = vol.m_dWidth;
    _CZlFont& f = m_strAttr.m_font;
    const int lm = m_dimAttr.m_byLeaderMode;
    if (lm == 0) {
        ckCalDimLnTextRefOffset(base, p, w, nullptr, nullptr);
    } else if (lm == 1) {
        // Mode 1 has a text offset of its own. The standard placement still runs, under mode 0,
        // for its other results, and then the two offsets are put back.
        const double x = f.m_dRefOffX, y = f.m_dRefOffY;
        m_dimAttr.m_byLeaderMode = 0;
        ckCalDimLnTextRefOffset(base, p, w, nullptr, nullptr);
        m_dimAttr.m_byLeaderMode = 1;
        f.m_dRefOffX = x;
        f.m_dRefOffY = y;
    }
    int mode = m_dimAttr.m_byLeaderMode;
    tagDVT2D end = p[12];
    // P12 is replaced only when the call reports an end, whereas mode is written back either way.
    if (ckGetDimnLlin(base, p, &end, &mode, m_diml.termLengthStart)) p[12] = end;
    m_dimAttr.m_byLeaderMode = BYTE(mode);
    ckSetTextDir(base, p);
}

// ---------------------------------------------------------------- figure and region

void CZlDiml::ckGetDimentionVt(int m, const tagDVT2D& mm, double a, double w, double h, double s, tagDVT2D* e0,
                               tagDVT2D* e1) const {
    // e0 and e1 are where the pieces drawn from P4 and P5 stop at the text. Both start out at the
    // middle, and ckCalcDrawFig takes equal results as an unbroken line.
    const tagDVT2D* p = m_diml.pts;
    const tagDVT2D ea = p[4], eb = p[5];
    const double o = s * m_diml.shaftLength;
    const int kind = _ckLinKind();
    *e0 = *e1 = mm;
    if (dimlRun(kind) && m == 0) {
        // The single piece runs back from P5 far enough for the text, the mark and one character
        // width: 12 + 3 + 2 puts e0 17 from P5 towards P4.
        const double back = w + s_ckTermExtent(m_dimAttr.m_byTermEnd, s * m_diml.termLengthEnd) + a;
        *e0 = add(eb, mul(dimUnit(sub(ea, eb)), back));
        return;
    }
    s_ckDimLineGap(m, m_dimAttr.kmDimA_dir() != 0, ea, eb, mm, w, h, s, o, e0, e1);
}

CZlSubGrp* CZlDiml::ckCalcDrawFig(CZlEntGrp* grp) {
    CZlBase* base = dimlBase(grp);
    const double s = dimenv::plotScale(base);
    tagDVT2D* p = m_diml.pts;
    int m = 0;
    if (m_dimAttr.m_byKind == 44) {
        // The rewrite makes this one figure come out in mode 0; the next one follows the
        // environment's setting. Kind is read again below for that reason.
        m_dimAttr.m_byKind = 0;
    } else {
        m = dimlRun(_ckLinKind()) ? dimenv::modeRun(base) : dimenv::modeStd(base);
    }
    const int kind = _ckLinKind();
    const bool run = dimlRun(kind);
    const int lm = m_dimAttr.m_byLeaderMode;
    const tagDVT2D mm = mid(p[4], p[5]);
    if (!run && (m == 2 || m == 3) && lm <= 1) m_strAttr.m_font.m_vtDir = {1.0, 0.0};
    const bool horizontal = std::fabs(p[3].y - p[2].y) < kDimTol;

    auto fig = std::make_unique<CZlSubGrp>();
    USHORT i = 0;
    auto line = [&](const tagDVT2D& a, const tagDVT2D& b, UINT flags) {
        // The index advances only when an element was really added, so the numbers stay gapless
        // and i ends as the element count.
        if (fig->ckStackLine(i, a, b, flags)) ++i;
    };
    auto mark = [&](int k, const tagDVT2D& tip, const tagDVT2D& from, double size) {
        if (fig->ckStackTermMark(i, k, tip, from, size, 0)) ++i;
    };

    if (m_dimAttr.kmDimA_sw1() && (!run || m != 0)) line(p[6], p[8], FIG_EXT);
    tyTEXTVOL vol;
    ckGetDimTextVol(grp, &vol, 1);
    const double w = vol.m_dWidth, h = vol.m_dHeight;
    const double a = s * m_strAttr.m_font.m_dWidth;
    tagDVT2D e0, e1;
    ckGetDimentionVt(m, mm, a, w, h, s, &e0, &e1);
    const bool inside = m_dimAttr.kmDimA_dir() != 0;
    if (run && m == 0) {
        line(e0, p[5], 0);
    } else if (run) {
        line(p[4], p[5], FIG_LINE);
    } else if (same(e0, e1)) {
        line(p[4], p[5], FIG_LINE);
    } else {
        if (lm >= 2) line(p[4], p[5], FIG_LINE);
        // In mode 5 the leader line starts at P4 and in mode 4 at P5, so the piece at that end is
        // left out.
        if (lm != 5) line(p[4], e0, FIG_PART);
        if (lm != 4) line(p[5], e1, FIG_PART);
        if (!inside && lm != 5) {
            tagDVT2D i0, i1;
            // ckGetDimentionVt reads the mark direction from the attributes, so it is switched to
            // inside for this call. Setting it back to outside is right because this branch is
            // entered only with outside marks.
            m_dimAttr.kmDimA_SetInsideDir();
            ckGetDimentionVt(m, mm, a, w, h, s, &i0, &i1);
            m_dimAttr.kmDimA_SetOutsideDir();
            line(p[4], i0, FIG_INNER);
            line(p[5], i1, FIG_INNER);
        }
    }
    if (m_dimAttr.kmDimA_sw2()) line(p[7], p[9], FIG_EXT);
    // An undivided line is also drawn between outside marks in mode 0, and for a horizontal line
    // in mode 3. The other modes add it when the text is wider than the span it sits on, for
    // example text 12 over a distance of 8.
    if ((!inside && m == 0 && lm < 2) || (m == 3 && horizontal)) {
        line(p[4], p[5], FIG_LINE);
    } else if (!run && lm <= 1 && (m == 1 || ((m == 2 || m == 3) && horizontal)) && dist(p[3], p[2]) < w) {
        line(p[4], p[5], FIG_LINE);
    }
    if (lm == 4 || lm == 5) {
        const tagDVT2D q = lm == 4 ? p[5] : p[4];
        const tagDVT2D dq = sub(p[12], q);
        // With P12 on the line's end the text would start under the mark, so the leader grows by
        // the mark's length.
        const double extra = dot(dq, dq) < 1e-12 ? s * m_diml.termLengthStart : 0.0;
        const tagDVT2D x = add(p[12], mul(dimUnit(sub(p[12], p[10]), {0.0, 0.0}), w + extra));
        line(q, x, FIG_INNER);
    } else if (lm == 2 || lm == 3) {
        const double phi = std::atan2(m_diml.leaderDir.y, m_diml.leaderDir.x);
        // The last segment is the shoulder that carries the text, as long as the text is wide:
        // from P12 (5,5) along (1,0) with width 12 it ends at (17,5).
        tagDVT2D poly[3] = {p[10], p[12], add(p[12], mul({std::cos(phi), std::sin(phi)}, w))};
        if (fig->ckStackPolyline(i, 3, poly, 1, FIG_LEADER)) ++i;
        mark(m_dimAttr.m_byLeaderTerm, p[10], p[12], s * m_diml.leaderTermLength);
    }
    // A mark points away from its second point. Inside marks use the middle; outside marks use the
    // middle mirrored in the end. For ends at 0 and 10 the middle 5 becomes -5 and 15.
    const tagDVT2D f0 = (inside || run) ? mm : sub(mul(p[4], 2.0), mm);
    const tagDVT2D f1 = (inside || run) ? mm : sub(mul(p[5], 2.0), mm);
    if (!(run && m == 0)) mark(m_dimAttr.m_byTermStart, p[4], f0, s * m_diml.termLengthStart);
    mark(m_dimAttr.m_byTermEnd, p[5], f1, s * m_diml.termLengthEnd);
    // No figure is a valid result; ckCalReg2D then uses the text box alone. Otherwise ownership
    // passes to the caller.
    if (i == 0) return nullptr;
    fig->ckSetSizeEx(i);
    return fig.release();
}

void CZlDiml::ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) {
    CZlBase* base = dimlBase(grp);
    const int kind = _ckLinKind();
    int lm = m_dimAttr.m_byLeaderMode;
    _CZlFont& f = m_strAttr.m_font;
    const int ms = dimenv::modeStd(base);
    if (!dimlRun(kind) && (ms == 2 || ms == 3) && lm <= 1) f.m_vtDir = {1.0, 0.0};
    // The stored direction decides the mode here: rightward or straight up gives mode 2 with
    // placement 1, the rest mode 3 with placement 7. So (-0.6, 0.8) gives mode 3 and text along
    // (0.6, -0.8).
    if ((lm == 2 || lm == 3) && !dimlZero(m_diml.leaderDir)) {
        const tagDVT2D d = m_diml.leaderDir;
        const bool right = std::fabs(d.x) >= kDimTol ? d.x >= 0 : d.y >= 0;
        f.m_byPlace = right ? 1 : 7;
        m_dimAttr.m_byLeaderMode = BYTE(right ? 2 : 3);
        lm = m_dimAttr.m_byLeaderMode;
        f.m_vtDir = dimlReadable(d);
    }
    m_pDrawFig.reset();
    if (base && base->ckIsNeedUpdateEnt()) {
        // The recomputation may set the text direction anew, so the one derived from the leader is
        // put back afterwards.
        const tagDVT2D dir = f.m_vtDir;
        ckChxEntPnt(grp, nullptr, 1, nullptr);
        if (lm == 2 || lm == 3) f.m_vtDir = dir;
    }
    {
        // The braces end the text scope as soon as the figure and the text box are done.
        const CZlDimTextScope once(this);
        m_pDrawFig.reset(ckCalcDrawFig(grp));
        ckCalDimTextBox(grp, ckGetVtVal(), 0, nullptr);
    }
    const tagDVT2D* p = m_diml.pts;
    if (m_pDrawFig) {
        m_pDrawFig->ckCalReg2D(&m_reg);
        m_reg.kExpand(4, m_textBox);
        // The measured points count towards the region although the extension lines may be
        // switched off or start at a gap from them.
        m_reg.kExpand(p[0]);
        m_reg.kExpand(p[1]);
        if (dimlRun(kind)) m_reg.kExpand(p[11]);
    } else {
        m_reg.kInit(m_textBox[0]);
        m_reg.kExpand(4, m_textBox);
    }
    if (reg) *reg = m_reg;
    _coValidate();
}

int CZlDiml::ckGetReg2D(CKDReg2D* reg) {
    if (reg) *reg = m_reg;
    return 1;
}

tagDVT2D* CZlDiml::ckGetVtVal() {
    const int lm = m_dimAttr.m_byLeaderMode;
    // Points into the live record, so writing through it moves the dimension. Mode 5 has its text
    // based at P4, mode 4 at P5, the rest at P10.
    return &m_diml.pts[lm == 5 ? 4 : lm == 4 ? 5 : 10];
}

int CZlDiml::ckGetHPDir(tagDVT2D* out) {
    const int lm = m_dimAttr.m_byLeaderMode;
    if (lm <= 1) {
        if (out) *out = {0.0, 0.0};
        return 0;
    }
    if (out) {
        *out = !dimlZero(m_diml.leaderDir) ? m_diml.leaderDir
                                          : dimUnit(sub(m_diml.pts[12], m_diml.pts[10]), {0.0, 0.0});
    }
    return 1;
}

double CZlDiml::ckGetDimBreak() {
    return _ckLinKind() > 7 ? 0.0 : m_diml.breakValue;
}

void CZlDiml::ckSetDimBreak(double value, int on) {
    m_diml.breakValue = value;
    m_dimAttr.ckSetDimA_bflag(on);
}

double CZlDiml::ckGetDimSpan() {
    return m_diml.span;
}

void CZlDiml::ckDecDimLay(int n, double step) {
    m_dimAttr.m_byTierNo = BYTE(m_dimAttr.m_byTierNo - n);
    const double a = m_diml.span;
    // Saved before span changes, since ckChxEntPnt needs the old value next to the new one.
    m_prevSpan = std::make_unique<double>(a);
    // Both branches step towards zero and possibly past it: with n 1 and step 7, 20 becomes 13,
    // -20 becomes -13 and 5 becomes -2.
    if (a >= 0) m_diml.span -= n * step;
    else m_diml.span += n * step;
    const double c = m_diml.span;
    // A line that crosses its base line takes its reference point to the new side.
    const bool crossed = a * c < 0 || (std::fabs(a) < kDimTol && c < 0) || (a < 0 && std::fabs(c) < kDimTol);
    if (crossed && _ckLinKind() <= 2) {
        tagDVT2D* p = m_diml.pts;
        const tagDVT2D f = foot(p[11], p[2], p[3]);
        // Puts P11 one unit beyond its foot on the other side: with P2 and P3 on y = 0, (3,9)
        // becomes (3,-1).
        p[11] = sub(f, dimUnit(sub(p[11], f)));
    }
}

// ---------------------------------------------------------------- attributes

void CZlDiml::ckGetCZlDimExAttr(CZlBase* base, CZlDimExAttr* attr) {
    CZlDim::ckGetCZlDimExAttr(base, attr);
    attr->m_dDimDistance = m_diml.dimDistance;
    attr->m_dSpacing = m_diml.span;
    attr->m_dOvershoot = m_diml.overshoot;
    // The attribute set has one mark length and one shaft length. The start values stand for both
    // ends here, and ckPutCZlDimExAttr writes one value to both.
    attr->m_dTermLength = m_diml.termLengthStart;
    attr->m_dLeaderTermLength = m_diml.leaderTermLength;
    attr->m_dSlantAngle = m_diml.slantAngle;
    attr->m_dBreakValue = m_diml.breakValue;
    attr->m_dShaftLength = m_diml.shaftLength;
}

void CZlDiml::ckPutCZlDimExAttr(const CZlDimExAttr* attr) {
    CZlDim::ckPutCZlDimExAttr(attr);
    m_diml.dimDistance = attr->m_dDimDistance;
    m_diml.span = attr->m_dSpacing;
    m_diml.overshoot = attr->m_dOvershoot;
    m_diml.termLengthStart = m_diml.termLengthEnd = attr->m_dTermLength;
    m_diml.leaderTermLength = attr->m_dLeaderTermLength;
    m_diml.slantAngle = attr->m_dSlantAngle;
    m_diml.breakValue = attr->m_dBreakValue;
    m_diml.shaftLength = m_diml.shaftLength2 = attr->m_dShaftLength;
}

int CZlDiml::ckIsSameCZlDimExAttr(const CZlDimExAttr* attr, const _CZlDimExMap* callerMap) {
    _CZlDimExMap map;
    // The caller's map can add items to the object's own map but cannot remove them.
    ckGetCZlDimExMap(&map, 1);
    for (int i = 0; i < _CZlDimExMap::SIZE; ++i)
        map.m_by[i] = BYTE(map.m_by[i] | callerMap->m_by[i]);
    if (!CZlDim::ckIsSameCZlDimExAttr(attr, &map)) return 0;
    // A difference counts only if its map byte is on. Lengths are compared exactly. Byte 2 is a
    // relative change and so equals the present state only at 0.0, and byte 27 compares truth
    // values, not raw bytes.
    const struct {
        int byte;
        bool same;
    } checks[] = {
        {0, attr->m_dDimDistance == m_diml.dimDistance},
        {1, attr->m_dSpacing == m_diml.span},
        {2, attr->m_dSpacingDelta == 0.0},
        {3, attr->m_dOvershoot == m_diml.overshoot},
        {7, attr->m_dTermLength == m_diml.termLengthStart},
        {8, attr->m_dLeaderTermLength == m_diml.leaderTermLength},
        {4, attr->m_dSlantAngle == m_diml.slantAngle},
        {10, attr->m_dShaftLength == m_diml.shaftLength},
        {27, (attr->m_byFixedText != 0) == (m_dimAttr.kmDimA_textFlag() != 0)},
    };
    for (const auto& c : checks)
        if (map.ckIsOn(c.byte) && !c.same) return 0;
    return 1;
}

int CZlDiml::ckChxCZlDimExAttr(CZlEntGrp* grp, const CZlDimExAttr* attr, const _CZlDimExMap* callerMap) {
    _CZlDimExMap map;
    ckGetCZlDimExMap(&map, 1);
    for (int i = 0; i < _CZlDimExMap::SIZE; ++i)
        map.m_by[i] = BYTE(map.m_by[i] | callerMap->m_by[i]);
    CZlDim::ckChxCZlDimExAttr(grp, attr, &map);
    if (map.ckIsOn(0)) m_diml.dimDistance = attr->m_dDimDistance;
    bool flip = false;
    // The absolute value goes first and the relative one builds on it: span 10 with spacing 15 and
    // delta 3 ends at 18.
    for (int byte : {1, 2}) {
        if (!map.ckIsOn(byte)) continue;
        const double a = m_diml.span;
        const double c = byte == 1 ? attr->m_dSpacing : a + attr->m_dSpacingDelta;
        if (std::fabs(c - a) < 1e-10) {
            m_prevSpan.reset();
            map.m_by[byte] = BYTE(map.m_by[byte] & ~1);
            continue;
        }
        m_prevSpan = std::make_unique<double>(a);
        m_diml.span = c;
        if (a * c < 0 || (a < 0 && std::fabs(c) < kDimTol)) {
            flip = true;
        } else if (std::fabs(a) < kDimTol && c < 0) {
            // A set reverse flag already accounts for the step from zero to negative, so it is
            // cleared and P11 stays. In the last branch it is cleared too, but P11 changes sides.
            if (m_dimAttr.kmDimAEx_IsSpanReverse()) m_dimAttr.ckSetDimAEx_SpanReverse(0);
            else flip = true;
        } else if (m_dimAttr.kmDimAEx_IsSpanReverse()) {
            m_dimAttr.ckSetDimAEx_SpanReverse(0);
            flip = true;
        }
    }
    tagDVT2D* p = m_diml.pts;
    if (flip && _ckLinKind() <= 2) {
        const tagDVT2D f = foot(p[11], p[2], p[3]);
        p[11] = sub(f, dimUnit(sub(p[11], f)));
    }
    if (map.ckIsOn(3)) m_diml.overshoot = attr->m_dOvershoot;
    if (map.ckIsOn(7)) m_diml.termLengthStart = m_diml.termLengthEnd = attr->m_dTermLength;
    if (map.ckIsOn(8)) m_diml.leaderTermLength = attr->m_dLeaderTermLength;
    if (map.ckIsOn(4)) {
        // The old angle takes the slant out of the points, so this has to run before slantAngle is
        // overwritten.
        if (_ckLinKind() == 6) s_ckCalSsltPnts(p, -m_diml.slantAngle);
        m_diml.slantAngle = attr->m_dSlantAngle;
        if (_ckLinKind() == 6) s_ckCalSsltPnts(p, m_diml.slantAngle);
    }
    if (map.ckIsOn(10)) m_diml.shaftLength = m_diml.shaftLength2 = attr->m_dShaftLength;
    if (map.ckIsOn(28)) m_dimAttr.m_byChain = attr->m_byChain;
    // The line and text are not laid out again here; a changed span waits with its old value in
    // m_prevSpan for ckChxEntPnt.
    coInvalidate();
    return 1;
}

void CZlDiml::_ckRePutCZlDimAttr(int tier, int flag, double value) {
    const int kind = _ckLinKind();
    // Only kind 6 has slanted points, so a leftover angle is removed for the rest.
    if (kind != 6) m_diml.slantAngle = 0.0;
    m_diml.span = value;
    if (kind == 2) {
        // Kind 2 gets chain 1 with the flag set, otherwise 2 for tier 1 and 3 for the other tiers.
        m_dimAttr.m_byChain = BYTE(flag ? 1 : tier == 1 ? 2 : 3);
        m_dimAttr.m_byTierNo = BYTE(tier);
    } else if (dimlRun(kind)) {
        m_dimAttr.kmDimA_SetInsideDir();
        // The flag decides between the two kinds: 4 has no start mark, 3 keeps the one it has.
        if (flag) {
            m_dimAttr.m_byKind = 4;
            m_dimAttr.m_byTermStart = 0;
            m_dimAttr.m_byChain = 1;
        } else {
            m_dimAttr.m_byKind = 3;
            m_dimAttr.m_byChain = 2;
        }
    } else if (kind == 1 || kind == 6) {
        m_dimAttr.m_byChain = BYTE(flag ? 1 : 2);
    }
}

// ---------------------------------------------------------------- points

int CZlDiml::ckGetFeatureVts(tagDVT2D* out) {
    // out needs room for 12 points. A null out still returns the count.
    if (out) {
        const tagDVT2D* p = m_diml.pts;
        std::copy(p, p + 11, out);
        out[11] = dimlRun(_ckLinKind()) ? p[11] : p[12];
    }
    return 12;
}

tagDVT2D* CZlDiml::ckGetPaFeatureVts(int* n, BYTE** kinds, int* flag) {
    // One table serves all objects, so callers must treat it as read-only. Its entry for P10 lies
    // within the count of 12 for kinds 3 and 4, but outside the count of 10.
    static BYTE table[_CZlDiml::kPtCn] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0};
    if (n) *n = dimlRun(_ckLinKind()) ? 12 : 10;
    if (kinds) *kinds = table;
    if (flag) *flag = 0;
    return m_diml.pts;
}

int CZlDiml::ckGetDrawExVts(tagDVT2D* out, int* count, BYTE mode) {
    const tagDVT2D* p = m_diml.pts;
    if (!(mode & 1)) {
        if (count) *count = 12;
        ckGetFeatureVts(out);
        return 1;
    }
    // With bit 0 set, P6 and P7, the starts of the extension lines, are left out.
    if (count) *count = 10;
    if (out) {
        std::copy(p, p + 6, out);
        out[6] = p[8];
        out[7] = p[9];
        out[8] = p[10];
        out[9] = dimlRun(_ckLinKind()) ? p[11] : p[12];
    }
    return 1;
}

// ---------------------------------------------------------------- transforms

void CZlDiml::ckMove(double dx, double dy) {
    // Directions and text offsets are relative and need no change in a move.
    _kMoveVt2Ds(_CZlDiml::kPtCn, m_diml.pts, dx, dy);
    coInvalidate();
}

void CZlDiml::ckScale(const tagDVT2D* c, double f, CZlEntGrp* grp) {
    const bool refresh = !m_dimAttr.kmDimA_textFlag();
    // The automatic value has to be read before the points change, so that the text showing it can
    // be recognised and renewed afterwards. Fixed text skips this.
    const double before = refresh ? coGetDimnAutoValue(grp, 0, 0) : 0.0;
    // The copy keeps the base still even if c points to one of the points rewritten below. Paper
    // lengths are not scaled: with base (1,1) and factor 2, (4,1) goes to (7,1).
    const tagDVT2D o = *c;
    for (tagDVT2D& q : m_diml.pts)
        q = {o.x + f * (q.x - o.x), o.y + f * (q.y - o.y)};
    ckCalReg2D(nullptr, grp);
    if (!refresh) return;
    const QString text = ckChxSameAutoValueStr(grp, m_strAttr.m_str, before, 0);
    // An empty result means there is nothing to put in, and the old string stays.
    if (!text.isEmpty()) m_strAttr.m_str = text;
    ckReSetValPost(grp, 0);
}

// Runs work and the region rebuild with the environment's text offset at zero, then restores it.
// The dimension is told of both changes, with the values swapped the second time. work has to
// return normally, because the restoring steps simply follow it.
template <class F> void CZlDiml::textKeepingTransform(CZlEntGrp* grp, F&& work) {
    CZlBase* base = dimlBase(grp);
    if (base) base->ckUpdateEntBegin();
    const double t = dimenv::textOffset(base);
    ckOnEnvTextOffsetChx(t, 0.0);
    dimenv::setTextOffset(base, 0.0);
    work();
    coInvalidate();
    ckCalReg2D(nullptr, grp);
    dimenv::setTextOffset(base, t);
    ckOnEnvTextOffsetChx(0.0, t);
    if (base) base->ckUpdateEntEnd();
}

void CZlDiml::ckRotate(const tagDVT2D* c, double sn, double cs, CZlEntGrp* grp) {
    const tagDVT2D o = *c;
    textKeepingTransform(grp, [&] {
        tagDVT2D* p = m_diml.pts;
        const tagDVT2D old4 = p[4], old5 = p[5];
        _kRotateVt2Ds(_CZlDiml::kPtCn, p, &o, sn, cs);
        _CZlFont& f = m_strAttr.m_font;
        const double s = dimenv::plotScale(dimlBase(grp));
        switch (m_dimAttr.m_byLeaderMode) {
        case 1: {
            // The offset is a vector and turns with the dimension: at 90 degrees (3,1) becomes
            // (-1,3).
            const tagDVT2D r{f.m_dRefOffX * cs - f.m_dRefOffY * sn, f.m_dRefOffX * sn + f.m_dRefOffY * cs};
            f.m_dRefOffX = r.x;
            f.m_dRefOffY = r.y;
            break;
        }
        case 2:
        case 3: {
            const tagDVT2D d = m_diml.leaderDir;
            m_diml.leaderDir = dimUnit({d.x * cs - d.y * sn, d.x * sn + d.y * cs}, {0.0, 0.0});
            if (!dimlZero(m_diml.leaderDir)) f.m_vtDir = dimUnit(dimlReadable(m_diml.leaderDir));
            // Offsets are kept in paper units, hence the division by the plot scale: 500 at scale
            // 100 is stored as 5.
            f.m_dRefOffX = (p[12].x - p[10].x) / s;
            f.m_dRefOffY = (p[12].y - p[10].y) / s;
            break;
        }
        case 4:
        case 5: {
            turnParlOffset(old4, old5);
            // The offset is measured from the end nearer to P12, and it replaces the one
            // turnParlOffset has just computed; placement and text direction stay as set there.
            const tagDVT2D q = dist(p[12], p[5]) < dist(p[12], p[4]) ? p[5] : p[4];
            f.m_dRefOffX = (p[12].x - q.x) / s;
            f.m_dRefOffY = (p[12].y - q.y) / s;
            break;
        }
        default:
            break;
        }
    });
}

void CZlDiml::_ckMirror(double y) {
    tagDVT2D* p = m_diml.pts;
    const tagDVT2D old4 = p[4], old5 = p[5];
    _kMirrorVt2Ds(_CZlDiml::kPtCn, p, y);
    _CZlFont& f = m_strAttr.m_font;
    const int lm = m_dimAttr.m_byLeaderMode;
    if (lm == 4 || lm == 5) {
        turnParlOffset(old4, old5);
    } else if (lm >= 1 && lm <= 3) {
        // Mirroring in a horizontal line reverses y alone, for the direction and the offset alike.
        m_diml.leaderDir.y = -m_diml.leaderDir.y;
        if (!dimlZero(m_diml.leaderDir)) f.m_vtDir = dimUnit(dimlReadable(m_diml.leaderDir));
        f.m_dRefOffY = -f.m_dRefOffY;
        // Swaps the outer placement rows, 7 to 1 and 2 to 8, and leaves 4 to 6. The else matters
        // here and in the mode swap below: two separate tests would undo the first change.
        if (f.m_byPlace >= 7 && f.m_byPlace <= 9) f.m_byPlace = BYTE(f.m_byPlace - 6);
        else if (f.m_byPlace >= 1 && f.m_byPlace <= 3) f.m_byPlace = BYTE(f.m_byPlace + 6);
        if (lm == 2) m_dimAttr.m_byLeaderMode = 3;
        else if (lm == 3) m_dimAttr.m_byLeaderMode = 2;
    }
    coInvalidate();
}

void CZlDiml::ckMirror(const tagDVT2D* c, double sn, double cs, CZlEntGrp* grp) {
    const tagDVT2D o = *c;
    textKeepingTransform(grp, [&] {
        tagDVT2D* p = m_diml.pts;
        const tagDVT2D old4 = p[4], old5 = p[5];
        _kMirrorVT2Ds(_CZlDiml::kPtCn, p, &o, sn, cs);
        _CZlFont& f = m_strAttr.m_font;
        const double s = dimenv::plotScale(dimlBase(grp));
        switch (m_dimAttr.m_byLeaderMode) {
        case 1:
            _ckMirrorDimFontLfText(sn, cs);
            break;
        case 2:
        case 3:
            _kMirrorDir(&m_diml.leaderDir, sn, cs);
            if (!dimlZero(m_diml.leaderDir)) f.m_vtDir = dimUnit(dimlReadable(m_diml.leaderDir));
            _ckMirrorDimFontLfText(sn, cs);
            _ckMirrorDimFontLfFree(sn, cs);
            f.m_dRefOffX = (p[12].x - p[10].x) / s;
            f.m_dRefOffY = (p[12].y - p[10].y) / s;
            break;
        case 4:
        case 5:
            turnParlOffset(old4, old5);
            break;
        default:
            break;
        }
        // A reflection reverses the slant. It belongs inside the work, since the region rebuild
        // that follows may recompute the points with this angle.
        if (_ckLinKind() == 6) m_diml.slantAngle = -m_diml.slantAngle;
    });
}

void CZlDiml::cvAnnScale(CZlEntGrp* grp, double f) {
    _CZlFont& font = m_strAttr.m_font;
    // The font is scaled first, so that the standard offset below is computed for the new text
    // size.
    font.ckAntScale_CZlFont(f);
    // The standard offset: computed with leader mode 0, the stored values put back.
    const double rx = font.m_dRefOffX, ry = font.m_dRefOffY;
    const BYTE code = font.m_byPlace, lm = m_dimAttr.m_byLeaderMode;
    m_dimAttr.m_byLeaderMode = 0;
    tyTEXTVOL vol;
    ckGetDimTextVol(grp, &vol, 1);
    tagDVT2D a{0.0, 0.0};
    ckCalDimLnTextRefOffset(dimlBase(grp), m_diml.pts, vol.m_dWidth, &a.x, &a.y);
    m_dimAttr.m_byLeaderMode = lm;
    font.m_byPlace = code;
    if (lm >= 2 && lm <= 5) {
        const tagDVT2D d = m_diml.leaderDir;
        a = {-a.x * dimlReadable(d).y, a.y * std::fabs(d.x)};
    }
    // Only the part beyond the standard offset is scaled: with a standard of 2, a stored 5 and
    // factor 3, the result is 2 + 3 * 3 = 11.
    font.m_dRefOffX = a.x + (rx - a.x) * f;
    font.m_dRefOffY = a.y + (ry - a.y) * f;
    // These lengths follow the annotation scale; the points and the slant angle keep their values.
    for (double* v : {&m_diml.dimDistance, &m_diml.span, &m_diml.overshoot, &m_diml.leaderTermLength,
                      &m_diml.termLengthStart, &m_diml.termLengthEnd, &m_diml.shaftLength, &m_diml.shaftLength2})
        *v *= f;
    coInvalidate();
}

// ---------------------------------------------------------------- leaders

void CZlDiml::ckCalRefOffset_LlinFree(CZlBase* base, const tagDVT2D& dir) {
    BYTE code = 1;
    const int mode = s_ckCalRefOffset_LlinFree(base, dir, m_diml.pts[12], m_diml.pts[10], &m_strAttr.m_font, &code);
    m_dimAttr.m_byLeaderMode = BYTE(mode);
    // A zero direction is stored as zero, and ckGetHPDir then falls back to P10 and P12.
    m_diml.leaderDir = dimUnit(dir, {0.0, 0.0});
}

void CZlDiml::ckCalRefOffset_LlinParl(CZlBase* base, const tagDVT2D& c, tagDVT2D* start) {
    tagDVT2D* p = m_diml.pts;
    const double s = dimenv::plotScale(base), t = dimenv::textOffset(base);
    tagDVT2D ft, dir;
    int code = 4;
    const int on = s_ckCalLlinParlVt(p[4], p[5], c, &ft, &dir, &code);
    // The same pairing as in ckGetVtVal: code 5 belongs to P4, code 4 to P5.
    const tagDVT2D q = code == 5 ? p[4] : p[5];
    tagDVT2D u;
    // Here the text sits at the line's end and moves out by the mark length; otherwise it starts
    // at the point found for c.
    if (on) {
        p[12] = q;
        u = mul(dir, m_diml.termLengthStart * s);
        if (start) *start = add(q, u);
    } else {
        p[12] = ft;
        if (start) *start = ft;
        u = sub(ft, q);
    }
    // The text side: the up-normal of the direction (placement 7 when it had to be turned).
    const bool turned = std::fabs(dir.x) < kDimTol ? dir.y < 0 : dir.x < 0;
    const tagDVT2D n = upNormal(dir);
    _CZlFont& f = m_strAttr.m_font;
    f.m_byPlace = turned ? 7 : 1;
    m_dimAttr.m_byLeaderMode = BYTE(code);
    // The way along the line is brought back to paper units and the text offset is added sideways:
    // u (500,0), s 100, t 1 and n (0,1) give (5,1).
    f.m_dRefOffX = u.x / s + t * n.x;
    f.m_dRefOffY = u.y / s + t * n.y;
}
