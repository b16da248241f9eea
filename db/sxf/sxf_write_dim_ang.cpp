// SXF features of the angle dimension, and the arc-length dimension as primitives.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/geom/projection.h"
#include "db/geom/vec_angle.h"
#include "db/sxf/sxf_feature.h"
#include "db/sxf/sxf_write_ann.h"
#include "db/text/dima.h"
#include "db/text/dimk.h"
#include "db/text/text_measure.h"

#include <cmath>

namespace {

double distAng(const tagDVT2D& a, const tagDVT2D& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The counter-clockwise angle at c from the direction of x to that of y (radians).
double ccwAng(const tagDVT2D& c, const tagDVT2D& x, const tagDVT2D& y) { return _kGet2dAngleOf3P(&c, &x, &y); }

// The angle of q at c from the x axis, in written degrees.
double degAng(const tagDVT2D& c, const tagDVT2D& q) {
    const tagDVT2D ref{c.x + 1.0, c.y};
    return sxffeat::degrees(ccwAng(c, ref, q));
}

// The tail at tip towards to, of length len.
int tailAng(const sxfann::Head& h, const tagDVT2D& tip, const tagDVT2D& to, double len, const tagDVT2D& origin) {
    tagDVT2D u{};
    _kGet2dDirOf2P(&to, &tip, &u);
    return sxfann::writeSegment(h, tip, {tip.x + len * u.x, tip.y + len * u.y}, origin);
}

// The extension line as written: the stored one when shown and of some length, else the stub
// at the arc end from the measured point.
void shownOrStubAng(bool shown, const tagDVT2D& start, const tagDVT2D& end, const tagDVT2D& measured,
                    const tagDVT2D& arcEnd, tagDVT2D* out) {
    out[0] = start;
    out[1] = end;
    if (!shown || distAng(start, end) <= 1e-6) _kGetSXFStubAtPnt(out, measured, arcEnd);
}

} // namespace

int CZlDima::ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin) {
    const tagDVT2D o = *origin;
    CZlBase* base = grp->thisDbBase();
    const double s = sxfann::sheetScale(*grp);
    const tagDVT2D* p = m_dima.pts;
    const tagDVT2D &m = p[0], &a1 = p[3], &a2 = p[4];
    const sxfann::Head h = sxfann::headOf(*grp, *this);
    sxf::AngularDimRec r{};
    sxfann::putHead(r, h);
    const double radius = distAng(m, a1);
    r.center_x = m.x - o.x;
    r.center_y = m.y - o.y;
    r.radius = radius;
    const int lm = m_dimAttr.m_byLeaderMode;
    if (lm == 4 || lm == 5) {
        // The arc taken on to the text beyond one of its ends.
        tagDVT2D t1{}, t2{};
        _kGetPrjVt_Circ(&m_textBox[0], &m, radius, &t1);
        _kGetPrjVt_Circ(&m_textBox[1], &m, radius, &t2);
        const double l1 = radius * ccwAng(m, a2, t1), l2 = radius * ccwAng(m, t1, a1);
        if (l2 > l1) {
            r.angle0 = degAng(m, a1);
            r.angle1 = degAng(m, radius * ccwAng(m, a2, t2) < l1 ? t1 : t2);
        } else {
            r.angle1 = degAng(m, a2);
            r.angle0 = degAng(m, radius * ccwAng(m, t2, a1) < l2 ? t1 : t2);
        }
    } else {
        r.angle0 = degAng(m, a1);
        r.angle1 = degAng(m, a2);
    }
    tagDVT2D e1[2], e2[2];
    shownOrStubAng(m_dimAttr.kmDimA_sw1() != 0, p[5], p[7], p[1], a1, e1);
    shownOrStubAng(m_dimAttr.kmDimA_sw2() != 0, p[6], p[8], p[2], a2, e2);
    r.ext1 = sxfann::extLine(p[1], e1, o);
    r.ext2 = sxfann::extLine(p[2], e2, o);
    const bool inside = m_dimAttr.kmDimA_dir() != 0;
    r.arr1 = sxfann::dimArrow(m_dimAttr.m_byTermStart, m_dima.termLengthStart, s, inside, a1, o);
    r.arr2 = sxfann::dimArrow(m_dimAttr.m_byTermEnd, m_dima.termLengthEnd, s, inside, a2, o);
    r.text = sxfann::dimTextBlock(*grp, *this, o);
    if (!sxfann::putFeature("ANGULAR_DIMENSION", &r)) return 0;
    if (!inside) {
        tyTEXTVOL vol;
        ckGetDimTextVol(grp, &vol, 0);
        tagDVT2D g0, g1, d0, d1;
        ckGetDimentionVt(base->ckGetCZlEnv()->kGetEnvDimMode_sstd(), vol.m_dWidth, vol.m_dHeight, s, &g0, &g1, &d0,
                         &d1);
        const double len = m_dima.shaftLength * s;
        if (!tailAng(h, a1, d0, len, o) || !tailAng(h, a2, d1, len, o)) return 0;
    }
    if (lm == 2 || lm == 3) return sxfann::writeTextLeader(h, p[9], p[10], m_dima.leaderDir, r.text.width, o);
    return 1;
}

int CZlDimk::ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin) {
    const tagDVT2D o = *origin;
    CZlBase* base = grp->thisDbBase();
    const double s = sxfann::sheetScale(*grp);
    tagDVT2D* p = m_dima.pts;
    const tagDVT2D a1 = p[3], a2 = p[4];
    const sxfann::Head h = sxfann::headOf(*grp, *this);
    const int mode = base->ckGetCZlEnv()->kGetEnvDimMode_sstd();
    tyTEXTVOL vol;
    ckGetDimTextVol(grp, &vol, 0);

    // The dimension arc's centre and radius: concentric, or a copy of the measured arc moved
    // towards the centre when the text point lies inside it.
    const double r0 = distAng(p[0], p[1]), rl = distAng(p[0], p[9]);
    tagDVT2D z = p[0];
    double radius = distAng(p[0], a1);
    if (rl < r0) {
        if (m_dimAttr.kmDimA_atype()) {
            radius = rl;
        } else {
            tagDVT2D u{};
            _kGet2dDirOf2P(&p[0], &p[9], &u);
            z = {p[9].x + r0 * u.x, p[9].y + r0 * u.y};
            radius = r0;
        }
    }
    tagDVT2D g0, g1, d0, d1;
    const tagDVT2D keep = p[0];
    p[0] = z;
    ckGetDimentionVt(mode, vol.m_dWidth, vol.m_dHeight, s, &g0, &g1, &d0, &d1);
    p[0] = keep;

    const int lm = m_dimAttr.m_byLeaderMode;
    const bool closed = distAng(a1, a2) <= 1e-6;
    auto arcTo = [&](const tagDVT2D& from, const tagDVT2D& to, double rad) {
        return sxfann::writeArc(h, z, rad, 0, sxffeat::degrees(_kGetAngleLine2P(z, from)),
                                sxffeat::degrees(_kGetAngleLine2P(z, to)), o);
    };
    if (mode != 0 && lm <= 1) {
        // The arc split by the text's gap, as drawn: the parts of some length.
        if ((g0.x - a1.x) * (g0.x - a1.x) + (g0.y - a1.y) * (g0.y - a1.y) > 1e-12 && !arcTo(a1, g0, radius)) return 0;
        if ((g1.x - a2.x) * (g1.x - a2.x) + (g1.y - a2.y) * (g1.y - a2.y) > 1e-12 && !arcTo(g1, a2, radius)) return 0;
    } else if (closed) {
        if (!sxfann::writeCircle(h, z, radius, o)) return 0;
    } else if (!arcTo(a1, a2, radius)) {
        return 0;
    }

    // Line modes 4 and 5: the arc carried on to the text beyond one end.
    int extended = 0;
    if ((lm == 4 || lm == 5) && !closed) {
        const double rr = distAng(z, a1);
        const tagDVT2D& k = p[10];
        const double l1 = distAng(a1, k) <= 1e-6 ? 0.0 : rr * ccwAng(z, k, a1);
        const double l2 = distAng(a2, k) <= 1e-6 ? 0.0 : rr * ccwAng(z, a2, k);
        tagDVT2D t{};
        _kGetPrjVt_Circ(&m_textBox[m_strAttr.m_font.m_byPlace == 7 ? 0 : 1], &z, rr, &t);
        if (l2 > l1) {
            extended = 1;
            if (!arcTo(t, a1, rr)) return 0;
        } else {
            extended = 2;
            if (!arcTo(a2, t, rr)) return 0;
        }
    }
    if (!m_dimAttr.kmDimA_dir()) {
        const double len = m_dima.shaftLength * s;
        if (extended != 1 && !tailAng(h, a1, d0, len, o)) return 0;
        if (extended != 2 && !tailAng(h, a2, d1, len, o)) return 0;
    }
    if (m_dimAttr.kmDimA_sw1() && distAng(p[5], p[7]) > 1e-6 && !sxfann::writeSegment(h, p[5], p[7], o)) return 0;
    if (m_dimAttr.kmDimA_sw2() && distAng(p[6], p[8]) > 1e-6 && !sxfann::writeSegment(h, p[6], p[8], o)) return 0;
    if (!sxfann::writeTermMark(h, m_dimAttr.m_byTermStart, a1, d0, m_dima.termLengthStart * s, o) ||
        !sxfann::writeTermMark(h, m_dimAttr.m_byTermEnd, a2, d1, m_dima.termLengthEnd * s, o))
        return 0;
    const sxf::DimText text = sxfann::dimTextBlock(*grp, *this, o);
    if (!sxfann::writeText(h, grp->_ckGetSXFColorCode(m_mcColor2), text)) return 0;
    if (lm == 2 || lm == 3) return sxfann::writeTextLeader(h, p[9], p[10], m_dima.leaderDir, text.width, o);
    return 1;
}
