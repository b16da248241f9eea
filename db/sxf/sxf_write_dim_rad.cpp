// SXF features of the radius, diameter and large-arc radius dimensions.

#include "db/core/ent_grp.h"
#include "db/geom/vec_angle.h"
#include "db/sxf/sxf_write_ann.h"
#include "db/text/dimb.h"
#include "db/text/dimd.h"
#include "db/text/dimr.h"

#include <cmath>

namespace {

// Writes radius and diameter dimensions as one feature record each, with loose segments or a
// polyline for what the record's single straight line cannot hold. In the first two writers the
// text block comes first, because its width decides how far the line runs. Line modes 0 and 1 put
// that width into the dimension line, while modes 2 and 3 leave it to leaderByModeRad after the
// feature, so both places have to agree on the modes. The large-arc writer ignores the line mode
// and ends with its jog.
tagDVT2D addRad(const tagDVT2D& a, const tagDVT2D& b) { return {a.x + b.x, a.y + b.y}; }
tagDVT2D mulRad(const tagDVT2D& a, double f) { return {a.x * f, a.y * f}; }
double distRad(const tagDVT2D& a, const tagDVT2D& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// m + len times the unit vector from m towards p ((1, 0) when they coincide).
tagDVT2D towardsRad(const tagDVT2D& m, const tagDVT2D& p, double len) {
    tagDVT2D u{};
    _kGet2dDirOf2P(&p, &m, &u);
    return addRad(m, mulRad(u, len));
}

// After the feature: line modes 0 and 1 are done, 2 and 3 add the line under the text from
// the leader end e along the leader direction, higher modes answer 0.
int leaderByModeRad(const sxfann::Head& h, int mode, const tagDVT2D& e, const tagDVT2D& dir, double w,
                    const tagDVT2D& origin) {
    if (mode <= 1) return 1;
    if (mode > 3) return 0;
    // Only the angle of dir is used, so it need not have unit length.
    const double phi = _kGetAngleLine2P(tagDVT2D{0.0, 0.0}, dir);
    return sxfann::writeSegment(h, e, {e.x + w * std::cos(phi), e.y + w * std::sin(phi)}, origin);
}

} // namespace

int CZlDimr::ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin) {
    const tagDVT2D o = *origin;
    const double s = sxfann::sheetScale(*grp);
    const tagDVT2D* p = m_dimr.pts;
    const tagDVT2D &m = p[0], &t = p[1], &e = p[3];
    const sxfann::Head h = sxfann::headOf(*grp, *this);
    sxf::RadiusDimRec r{};
    sxfann::putHead(r, h);
    r.text = sxfann::dimTextBlock(*grp, *this, o);
    const double w = r.text.width;
    const int lm = m_dimAttr.m_byLeaderMode;
    // Zero for the higher modes, or the text width would be counted here and again in the leader
    // line.
    const double w0 = lm <= 1 ? w : 0.0;
    const bool inside = m_dimAttr.kmDimA_dir() != 0;
    if (inside) {
        // When e is farther from the terminal than the centre is, the line from centre to terminal
        // does not reach the text, so a separate segment goes before the feature. For m = (0, 0),
        // t = (10, 0), e = (-5, 0) and w0 = 4 it runs from (0, 0) to (-9, 0).
        if (distRad(t, e) > distRad(t, m) && !sxfann::writeSegment(h, m, towardsRad(m, e, distRad(m, e) + w0), o))
            return 0;
        sxfann::putDimLine(r, m, t, o);
    } else {
        // A text inside the arc leaves the line as drawn: the overrun past the terminal.
        const double len = distRad(m, p[2]) < distRad(m, t) ? distRad(m, t) + m_dimr.shaftLength * s
                                                            : distRad(m, p[2]) + w0;
        sxfann::putDimLine(r, m, towardsRad(m, t, len), o);
    }
    r.arr = sxfann::dimArrow(m_dimAttr.m_byTermStart, m_dimr.termLength, s, inside, t, o);
    if (!sxfann::putFeature("RADIUS_DIMENSION", &r)) return 0;
    return leaderByModeRad(h, lm, e, m_dimr.leaderDir, w, o);
}

int CZlDimd::ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin) {
    const tagDVT2D o = *origin;
    const double s = sxfann::sheetScale(*grp);
    const tagDVT2D* p = m_dimd.pts;
    const tagDVT2D &m = p[0], &t1 = p[1], &v = p[2], &e = p[3];
    const sxfann::Head h = sxfann::headOf(*grp, *this);
    sxf::DiameterDimRec r{};
    sxfann::putHead(r, h);
    r.text = sxfann::dimTextBlock(*grp, *this, o);
    const double w = r.text.width;
    const int lm = m_dimAttr.m_byLeaderMode;
    const bool inside = m_dimAttr.kmDimA_dir() != 0;
    // The second terminal is the first mirrored through the centre; it is not read from the stored
    // points.
    const tagDVT2D t2{2 * m.x - t1.x, 2 * m.y - t1.y};
    const double left = std::min(t1.x, t2.x), right = std::max(t1.x, t2.x);
    const double bottom = std::min(t1.y, t2.y), top = std::max(t1.y, t2.y);
    tagDVT2D a = t1, b = t2;
    if (!inside) {
        // Only one end is calculated and the other mirrored, so both overruns are equal.
        a = towardsRad(m, t1, distRad(m, t1) + m_dimd.shaftLength * s);
        b = {2 * m.x - a.x, 2 * m.y - a.y};
    }
    if (v.x < left + 1e-6 || v.x > right - 1e-6 || v.y < bottom + 1e-6 || v.y > top - 1e-6) {
        // The end nearer to v (b on a tie) is replaced by a point beyond e. With m = (0, 0), t1 =
        // (3, 4), v = e = (6, 8), w = 5 and mode 0, the distance is 10 + 5 = 15 and a becomes (9,
        // 12).
        const tagDVT2D q = towardsRad(m, e, distRad(m, e) + (lm <= 1 ? w : 0.0));
        (distRad(b, v) > distRad(a, v) ? a : b) = q;
    }
    sxfann::putDimLine(r, a, b, o);
    const int kind = m_dimAttr.m_byTermStart;
    r.arr1 = sxfann::dimArrow(kind, m_dimd.termLength, s, inside, t1, o);
    // The end terminal setting only switches the second arrow on; its kind and length are those of
    // the first. When off, an entry of kind 0 is put at b, the line end after the changes above.
    r.arr2 = m_dimAttr.m_byTermEnd != 0 ? sxfann::tableArrow(kind, m_dimd.termLength, s, inside, t2, o)
                                        : sxfann::dimArrow(0, 0.0, s, inside, b, o);
    if (!sxfann::putFeature("DIAMETER_DIMENSION", &r)) return 0;
    return leaderByModeRad(h, lm, e, m_dimd.leaderDir, w, o);
}

int CZlDimb::ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin) {
    const tagDVT2D o = *origin;
    const double s = sxfann::sheetScale(*grp);
    const tagDVT2D* p = m_dimb.pts;
    const sxfann::Head h = sxfann::headOf(*grp, *this);
    sxf::RadiusDimRec r{};
    sxfann::putHead(r, h);
    // The line starts at p[2] and stops at p[3] when p[2] coincides with p[0], else it runs on to
    // p[1]. The arrow is at p[1] in both cases.
    sxfann::putDimLine(r, p[2], distRad(p[2], p[0]) <= 1e-6 ? p[3] : p[1], o);
    r.arr = sxfann::tableArrow(m_dimAttr.m_byTermStart, m_dimb.termLength, s, m_dimAttr.kmDimA_dir() != 0, p[1], o);
    r.text = sxfann::dimTextBlock(*grp, *this, o);
    if (!sxfann::putFeature("RADIUS_DIMENSION", &r)) return 0;
    const tagDVT2D jog[3] = {p[2], p[3], p[4]};
    return sxfann::writePolyline(h, jog, 3, o);
}
