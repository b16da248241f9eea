// Datum geometry: the triangle, the offset line, the box with its placement and the label's
// alignment with the leader.

#include "db/special/datum.h"

#include "db/core/base.h"
#include "db/draw/kdc.h"
#include "db/text/text_measure.h"

#include <cmath>

// ---------------------------------------------------------------- triangle and offset line

int _CTvDatumL::_coGalFirstVt(const tagDVT2D& p0, const tagDVT2D& p1, double height, tagDVT2D* apex,
                              tagDVT2D* dir) {
    // The direction runs from p1 towards the feature point p0, and the apex lies height back from
    // p0. For p0 (0,0), p1 (0,10) and height 3 the direction is (0,-1) and the apex (0,3).
    const double dx = p0.x - p1.x, dy = p0.y - p1.y;
    const double len = std::hypot(dx, dy);
    // Written as a negated comparison so that a NaN length is refused too. The outputs are then
    // left unset.
    if (!(len >= 1e-6)) return 0;
    const tagDVT2D d{dx / len, dy / len};
    if (dir) *dir = d;
    if (apex) *apex = {p0.x - height * d.x, p0.y - height * d.y};
    return 1;
}

int _CTvDatumL::_coGetTermPolygon(int kind, const tagDVT2D& p0, const tagDVT2D& p1, double height, tagDVT2D* out) {
    tagDVT2D a, d;
    if (!out || !_coGalFirstVt(p0, p1, height, &a, &d)) return 0;
    // Half the base width. Bit 1 makes it equal to the height, giving a right angle at the apex;
    // otherwise the factor is tan 30 degrees, giving an equilateral triangle. Height 3 yields
    // 1.732, so base and sides are both 3.464.
    const double w = (kind & 1) ? height : height * 0.5773502691896257;
    const tagDVT2D nrm{d.y, -d.x};
    out[0] = a;
    out[1] = {p0.x + w * nrm.x, p0.y + w * nrm.y};
    out[2] = {p0.x - w * nrm.x, p0.y - w * nrm.y};
    out[3] = a;
    return 4;
}

void _CTvDatumL::_coDrawDatumTerm(CKDC* dc, int kind, const tagDVT2D& p0, const tagDVT2D& p1, double height) {
    tagDVT2D poly[4];
    const int n = _coGetTermPolygon(kind, p0, p1, height, poly);
    if (!dc || n < 2) return;
    // Bit 2 of the kind selects a filled triangle, independently of bit 1, which sets the shape.
    if (kind & 2) {
        const int counts[1] = {n};
        dc->_ckDrawPolyPolygon(poly, counts, n, 1, 1);
        dc->ckExportDrawPolyline(n, poly, 1);
    } else {
        dc->ckDrawPolyline(n, poly);
        dc->ckExportDrawPolyline(n, poly, 0);
    }
}

int _CTvDatumL::_coGetOffLineDir(tagDVT2D* out) const {
    const int n = m_pts.ckGetCn();
    // The output gets an upward direction even on failure, so the return value must be checked to
    // know whether a real one exists.
    if (out) *out = {0.0, 1.0};
    if (!coHasOffLine() || n < 2) return 0;
    const tagDVT2D a = m_pts.GetAt(n - 2), b = m_pts.GetAt(n - 1);
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    if (!(len >= 1e-200)) return 0;
    if (out) *out = {(b.x - a.x) / len, (b.y - a.y) / len};
    return 1;
}

int _CTvDatumL::_coGetLinkVt(double s, const tagDVT2D& dir, tagDVT2D* out) const {
    const int n = m_pts.ckGetCn();
    if (n < 2 || !out) return 0;
    const tagDVT2D& e = m_pts.GetAt(n - 1);
    const double l = m_dLink * s;
    *out = {e.x + l * dir.x, e.y + l * dir.y};
    return 1;
}

int _CTvDatumL::_coGetOffLine(double s, const tagDVT2D& dir, tagDVT2D* out) const {
    if (!out || !_coGetLinkVt(s, dir, &out[1])) return 0;
    // Starting at the second-last point makes one straight line of the last segment and the link,
    // as both share the same direction.
    out[0] = m_pts.GetAt(m_pts.ckGetCn() - 2);
    return 1;
}

int _CTvDatumL::_coCalReg2D(double s, CKDReg2D& reg) const {
    const int n = m_pts.ckGetCn();
    if (n < 1) return 0;
    reg.kPreReg();
    reg.kExpand(n, m_pts.ckGetVts());
    tagDVT2D tri[4];
    if (n >= 2 && _coGetTermPolygon(m_byTermKind, m_pts.GetAt(0), m_pts.GetAt(1), m_dTermSize * s, tri))
        reg.kExpand(3, tri);
    tagDVT2D h[2];
    if (coHasHLine() && _coCalLineH(s, h)) reg.kExpand(2, h);
    return 1;
}

// ---------------------------------------------------------------- box and label

int CZlDatum::coGetBoxRefType(const tagDVT2D& D) const {
    const tagDVT2D& u = m_font.m_vtDir;
    // f is the share of the direction along the label, e the share across it. For a label along
    // (1,0), direction (0,1) gives 4, (0,-1) gives 6, (1,0) gives 2 and (-1,0) gives 8. An exact
    // diagonal counts as along.
    const double f = D.x * u.x + D.y * u.y;
    const double e = u.x * D.y - u.y * D.x;
    if (std::fabs(f) < std::fabs(e)) return e > 0.0 ? 4 : 6;
    return f < 0.0 ? 8 : 2;
}

int CZlDatum::coGetBoxRefType() const {
    tagDVT2D D;
    return _coGetOffLineDir(&D) ? coGetBoxRefType(D) : 0;
}

int CZlDatum::coGetDatumBox(CZlBase* db, tagDVT2D* corners, double* pad) {
    tagDVT2D D;
    if (!_coGetOffLineDir(&D)) return 0;
    const int c = coGetBoxRefType(D);
    _CZlFont F = m_font;
    // The copied font is scaled and the same factor sizes the box, so text and frame stay in
    // proportion. Without a drawing the factor is 1.
    const double s = db ? db->ckScaleFont(&F) : 1.0;
    const double b = s * m_dBoxSize, m = s * m_dBoxMargin;
    double width = b, p = m;
    if (!m_strLabel.isEmpty()) {
        const double t = _kGtTextWidth(db, m_strLabel, F);
        // A short label gets a square box and is centred; otherwise the box widens by a margin on
        // each side. With size 7 and margin 1, text width 3 gives width 7 and pad 2, while text
        // width 7 gives width 9 and pad 1.
        if (t < b) {
            p = (b - t) / 2.0;
        } else {
            width = t + 2.0 * m;
        }
    }
    tagDVT2D K;
    if (!_coGetLinkVt(s, D, &K)) return 0;
    if (corners) {
        tyTEXTVOL vol;
        vol.m_dWidth = width;
        vol.m_dHeight = b;
        _kGetTextBox(corners, &K, F.m_vtDir.x, F.m_vtDir.y, &vol, c);
    }
    if (pad) *pad = p;
    return c;
}

int CZlDatum::coGetOffLine(double s, tagDVT2D* out) const {
    tagDVT2D D;
    if (!_coGetOffLineDir(&D)) return 0;
    return _coGetOffLine(s, D, out);
}

void CZlDatum::_coMatchBox2Dimr() {
    tagDVT2D D;
    if (!coIsBoxDimr() || !_coGetOffLineDir(&D)) return;
    // Either quarter turn is perpendicular to the leader; the sign of D.y picks the one whose x is
    // not negative. Direction (0,1) gives a label along (1,0), and (1,0) gives (0,1).
    m_font.m_vtDir = D.y > 0.0 ? tagDVT2D{D.y, -D.x} : tagDVT2D{-D.y, D.x};
}

// ---------------------------------------------------------------- box drag

int CZlDatum::s_ohGetCrossEx(const tagDVT2D& p1, const tagDVT2D& d1, const tagDVT2D& p2, const tagDVT2D& d2,
                             tagDVT2D* out, double* t1, double* t2) {
    // The cross product is zero for parallel lines and also for a zero direction, so coinciding
    // leader points end here. t1 and t2 are true distances when the directions have unit length.
    const double c = d1.x * d2.y - d1.y * d2.x;
    if (!(std::fabs(c) >= 1e-6)) return 0;
    const double u = ((p2.x - p1.x) * d2.y - (p2.y - p1.y) * d2.x) / c;
    const tagDVT2D x{p1.x + u * d1.x, p1.y + u * d1.y};
    if (out) *out = x;
    if (t1) *t1 = (x.x - p1.x) * d1.x + (x.y - p1.y) * d1.y;
    if (t2) *t2 = (x.x - p2.x) * d2.x + (x.y - p2.y) * d2.y;
    return 1;
}

namespace {

// Unit direction from a to b; (0, 0) when they coincide.
tagDVT2D datumUnitDir(const tagDVT2D& a, const tagDVT2D& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = std::hypot(dx, dy);
    if (!(len > 0.0)) return {0.0, 0.0};
    return {dx / len, dy / len};
}

} // namespace

int CZlDatum::_coSnapGtMove(CZlBase* db, int placement, double dx, double dy, int corner,
                            const tagDVT2D& target) {
    const int n = m_pts.ckGetCn();
    if (n < 2) return 0;
    tagDVT2D dp;
    // dp points from the box end back along the last segment, opposite to the arrival. Placement 2
    // means arriving along (1,0), hence (-1,0). These are drawing axes; for a turned label the
    // final check decides.
    switch (placement) {
    case 2:
        dp = {-1.0, 0.0};
        break;
    case 4:
        dp = {0.0, -1.0};
        break;
    case 6:
        dp = {0.0, 1.0};
        break;
    case 8:
        dp = {1.0, 0.0};
        break;
    default:
        return 0;
    }
    // Serves both to undo a failed attempt and as a stable source: p keeps pointing at the old
    // points while m_pts is rewritten.
    const CKVt2Ds backup = m_pts;
    const tagDVT2D* p = backup.ckGetVts();
    const tagDVT2D P{p[n - 1].x + dx, p[n - 1].y + dy};
    const double h = m_dTermSize * s_plotScale(db);
    tagDVT2D X;
    double ahead = 0.0, along = 0.0;
    int done = 0;
    if (n == 2) {
        const tagDVT2D g = datumUnitDir(p[0], p[1]);
        // The bend X must lie at least 0.001 behind P and no nearer to p[0] than the triangle's
        // height. Moving (0,0)-(0,10) by (5,0) for placement 2 gives P (5,10), X (0,10), and the
        // leader (0,0), (0,10), (5,10).
        if (s_ohGetCrossEx(P, dp, p[0], g, &X, &ahead, &along) && ahead >= 0.001 && along >= h) {
            const tagDVT2D pts[3] = {p[0], X, P};
            m_pts.ckSetData(3, pts);
            done = 1;
        }
    } else {
        // Only the last bend slides, along the line of the segment before it, so earlier points
        // stay put.
        const tagDVT2D g = datumUnitDir(p[n - 3], p[n - 2]);
        if (s_ohGetCrossEx(P, dp, p[n - 3], g, &X, &ahead, &along) && ahead >= 0.001) {
            if (along >= h) {
                m_pts.ckSet(n - 2, X);
                m_pts.ckSet(n - 1, P);
                // With four or more points this segment does not carry the triangle, so it may be
                // shorter than h. If X falls on p[n - 3], that bend is dropped and the leader
                // loses a point.
                done = 1;
            } else if (n >= 4) {
                if (std::fabs(along) <= 1e-6) {
                    m_pts.ckSet(n - 2, P);
                    m_pts.ckDec();
                } else {
                    m_pts.ckSet(n - 2, X);
                    m_pts.ckSet(n - 1, P);
                }
                done = 1;
            }
        }
    }
    if (!done) {
        // When no direct bend works, a 0.001 stub at P gives the required arrival and the leader
        // reaches it sideways. Moving (0,0)-(0,10) by (5,0) for placement 4 gives (0,0),
        // (0,9.999), (5,9.999), (5,10).
        const tagDVT2D Q{P.x + 0.001 * dp.x, P.y + 0.001 * dp.y};
        const tagDVT2D across{-dp.y, dp.x};
        // Searches from the last segment back, so as much of the old route as possible survives.
        // Parallel segments are passed over, and the first must leave room for the triangle.
        for (int i = n - 2; i >= 0 && !done; --i) {
            const tagDVT2D g = datumUnitDir(p[i], p[i + 1]);
            if (!s_ohGetCrossEx(Q, across, p[i], g, &X, nullptr, &along)) continue;
            if (i == 0 && along < h) continue;
            m_pts._ckSetCn(i + 1);
            m_pts.ckInc(&X, 1);
            const double qx = X.x - Q.x, qy = X.y - Q.y;
            // Q is left out when X already coincides with it, to avoid a zero-length segment.
            if (qx * qx + qy * qy >= 1e-12) m_pts.ckInc(&Q, 1);
            m_pts.ckInc(&P, 1);
            done = 1;
        }
        // No point has been changed at this stage, so there is nothing to restore.
        if (!done) return 0;
    }
    tagDVT2D box[4];
    // The new route counts only if the box, recalculated from it, has the wanted placement and its
    // corner lies within 0.0001 of the target. Otherwise the saved points return and the extent
    // stays as it was.
    if (corner >= 0 && corner < 4 && coGetDatumBox(db, box, nullptr) == placement &&
        std::hypot(box[corner].x - target.x, box[corner].y - target.y) <= 0.0001) {
        coInvalidate();
        return 1;
    }
    m_pts = backup;
    return 0;
}
