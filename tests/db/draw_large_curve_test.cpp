// Circles, arcs and ellipses far larger than the view: only the part inside the view is
// approximated, with chords that follow the curve to within a pixel wherever it is seen.

#include "db/draw/painter_dc.h"
#include "db/draw/record_dc.h"
#include "draw_test_support.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <sstream>
#include <vector>

namespace {

using drawtest::DrawEnv;
using RecordKind = CDrawRecord::Kind;


// An ellipse in world millimetres: centre, radii, first axis angle; for an arc the parameter
// range t0..t1 (counter-clockwise) and whether it is drawn clockwise from t1 to t0 instead.
struct Curve {
    enum Shape { CIRCLE, ARC, OVAL, EARC } shape;
    tagDVT2D c;
    double a;
    double b;
    double angle;
    double t0 = 0;
    double t1 = 0;
    bool clockwise = false;

    tagDVT2D at(double t) const {
        const double x = a * std::cos(t), y = b * std::sin(t);
        return {c.x + x * std::cos(angle) - y * std::sin(angle), c.y + x * std::sin(angle) + y * std::cos(angle)};
    }
    bool isArc() const { return shape == ARC || shape == EARC; }
};

// A view of 800 x 600 pixels whose centre (400, 300) shows the world origin at s pixels per
// millimetre.
class LargeCurves : public DrawEnv {
protected:
    void view(double s) {
        scale = s;
        rec.clear();
        dc.kInit(400, 300, s, -s);
        dc.kOnViewDraw(nullptr, &rec, CRect(0, 0, 800, 600), CRect(0, 0, 800, 600));
    }
    void draw(const Curve& k) {
        const tagDVT2D s = k.at(k.clockwise ? k.t1 : k.t0), e = k.at(k.clockwise ? k.t0 : k.t1);
        const int dir = k.clockwise ? 0 : 1;
        switch (k.shape) {
        case Curve::CIRCLE: dc.ckDrawCircle(k.c, k.a); break;
        case Curve::ARC: dc.ckDrawArc(k.c, s, e, k.a, dir); break;
        case Curve::OVAL: dc.ckDrawOval(k.c, k.a, k.b, k.angle); break;
        case Curve::EARC: dc.ckDrawEarc(k.c, s, e, k.a, k.b, k.angle, dir); break;
        }
    }
    // The device point of a world point, as the surface maps it.
    tagDVT2D device(const tagDVT2D& p) const { return {400 + scale * p.x, 300 - scale * p.y}; }
    // Distance in pixels of a device point from the curve (to first order, which is exact
    // enough this close to a curve of this size), and the point's parameter on it.
    double distance(const Curve& k, double x, double y, double* param = nullptr) const {
        const tagDVT2D c = device(k.c);
        const double A = scale * k.a, B = scale * k.b;
        // Into the curve's own frame; the device y axis points down.
        const double dx = x - c.x, dy = -(y - c.y);
        const double u = dx * std::cos(k.angle) + dy * std::sin(k.angle);
        const double v = -dx * std::sin(k.angle) + dy * std::cos(k.angle);
        if (param) *param = std::atan2(v * A, u * B);
        const double f = (u / A) * (u / A) + (v / B) * (v / B) - 1;
        const double g = 2 * std::hypot(u / (A * A), v / (B * B));
        return std::abs(f) / g;
    }
    const std::vector<CDrawRecord>& recs() const { return rec.records(); }

    double scale = 1;
    CRecordDC rec{800, 600};
    CKDC dc;
};

// Distance of point p from the segment a-b.
double segmentDistance(double px, double py, const CPoint& a, const CPoint& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    const double f = len2 > 0 ? std::clamp(((px - a.x) * dx + (py - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(a.x + f * dx - px, a.y + f * dy - py);
}

// Whether parameter t lies on the counter-clockwise range t0..t1, give or take tol.
bool onRange(double t, double t0, double t1, double tol) {
    const double span = std::fmod(t1 - t0 + 4 * std::numbers::pi, 2 * std::numbers::pi);
    const double off = std::fmod(t - t0 + 4 * std::numbers::pi, 2 * std::numbers::pi);
    return off <= span + tol || off >= 2 * std::numbers::pi - tol;
}

TEST_F(LargeCurves, TheSeenPartFollowsTheCurveWithinAPixel) {
    // Each curve passes through the view's centre at parameter t; radii from 1.5e3 to 1e7
    // pixels, drawings from 1e-3 to 1e7 mm.
    std::mt19937 rng(20240613);
    std::uniform_real_distribution<double> anyAngle(-std::numbers::pi, std::numbers::pi);
    std::vector<double> params = {0, 33.3 * std::numbers::pi / 180, 90.25 * std::numbers::pi / 180, 90.5 * std::numbers::pi / 180, std::numbers::pi, 271 * std::numbers::pi / 180};
    for (int i = 0; i < 4; ++i) params.push_back(anyAngle(rng));
    int cases = 0;
    for (double devRadius : {1.5e3, 1e4, 1e5, 1e6, 1e7}) {
        for (double radius : {1e-3, 1.0, 1e3, 1e7}) {
            view(devRadius / radius);
            for (Curve::Shape shape : {Curve::CIRCLE, Curve::ARC, Curve::OVAL, Curve::EARC}) {
                for (double t : params) {
                    for (bool clockwise : {false, true}) {
                        if (!(shape == Curve::ARC || shape == Curve::EARC) && clockwise) continue;
                        Curve k{shape, {0, 0}, radius, radius, 0};
                        if (shape == Curve::OVAL || shape == Curve::EARC) {
                            k.b = 0.6 * radius;
                            k.angle = 0.3;
                        }
                        // Arcs: half of them end inside the view (60 px either side of its
                        // centre), the others reach far beyond it.
                        const bool endsInside = cases % 2 == 1;
                        const double half = endsInside ? 60.0 / devRadius : 0.3;
                        k.t0 = t - half;
                        k.t1 = t + half;
                        k.clockwise = clockwise;
                        const tagDVT2D p = k.at(t);
                        k.c = {-p.x, -p.y}; // the parameter t at the world origin
                        rec.clear();
                        draw(k);
                        ++cases;
                        std::ostringstream what;
                        what << "shape " << shape << " device radius " << devRadius << " radius " << radius
                             << " t " << t << (clockwise ? " cw" : "");
                        size_t points = 0;
                        double nearCentre = HUGE_VAL;
                        for (const CDrawRecord& r : recs()) {
                            ASSERT_EQ(r.kind, RecordKind::POLYLINE) << what.str();
                            points += r.pts.size();
                            for (size_t j = 0; j < r.pts.size(); ++j) {
                                const CPoint q = r.pts[j];
                                double param = 0;
                                // Rounded vertices lie within half a pixel diagonal.
                                EXPECT_LE(distance(k, q.x, q.y, &param), 0.75) << what.str() << " vertex " << j;
                                if (k.isArc()) {
                                    EXPECT_TRUE(onRange(param, k.t0, k.t1, 1.5 / (devRadius * 0.6)))
                                        << what.str() << " vertex " << j;
                                }
                                if (j == 0) continue;
                                // Chords: within half a pixel, plus the rounding of their ends.
                                const CPoint o = r.pts[j - 1];
                                for (double f : {0.25, 0.5, 0.75}) {
                                    const double x = o.x + f * (q.x - o.x), y = o.y + f * (q.y - o.y);
                                    EXPECT_LE(distance(k, x, y), 1.25) << what.str() << " chord " << j;
                                }
                                nearCentre = std::min(nearCentre, segmentDistance(400, 300, o, q));
                            }
                        }
                        // The curve is seen where it is, at bounded cost.
                        EXPECT_LE(nearCentre, 1.25) << what.str();
                        EXPECT_LE(points, 120u) << what.str();
                        // An arc that ends inside the view runs from its start to its end.
                        if (k.isArc() && endsInside && !recs().empty()) {
                            const tagDVT2D s = device(k.at(clockwise ? k.t1 : k.t0));
                            const tagDVT2D e = device(k.at(clockwise ? k.t0 : k.t1));
                            EXPECT_LE(std::hypot(recs().front().pts.front().x - s.x, recs().front().pts.front().y - s.y),
                                      0.75)
                                << what.str();
                            EXPECT_LE(std::hypot(recs().back().pts.back().x - e.x, recs().back().pts.back().y - e.y), 0.75)
                                << what.str();
                        }
                        if (HasFailure()) return;
                    }
                }
            }
        }
    }
}

TEST_F(LargeCurves, UnseenOrDegenerateCurves) {
    // Wholly beside the view, and wholly around it (the view inside the curve), at radii from
    // just above the cut to 1e7 pixels: nothing.
    view(1.0);
    for (double r : {1100.0, 1e4, 1e7}) {
        rec.clear();
        dc.ckDrawCircle({-r - 2000, 0}, r);
        dc.ckDrawOval({0, r + 2000}, r, r / 2, 0.2);
        dc.ckDrawEarc({0, r + 2000}, {r, r + 2000}, {-r, r + 2000}, r, r / 2, 0, 0);
        dc.ckDrawCircle({0, 0}, r);
        dc.ckDrawArc({0, 0}, {r, 0}, {0, r}, r, 1);
        dc.ckDrawOval({3, -2}, r, 0.7 * r, 1.0);
        EXPECT_TRUE(recs().empty()) << r;
    }
    // Radii that are not numbers draw nothing.
    rec.clear();
    dc.ckDrawCircle({0, 0}, HUGE_VAL);
    dc.ckDrawOval({0, 0}, NAN, 5000, 0);
    dc.ckDrawArc({0, 0}, {HUGE_VAL, 0}, {0, HUGE_VAL}, HUGE_VAL, 1);
    dc.ckDrawArc({0, 0}, {NAN, 0}, {0, 10}, 10, 1);
    EXPECT_TRUE(recs().empty());
    // An oval 1e7 pixels long and 4 high through the view: two rows 2 pixels either side of
    // its axis, at bounded cost.
    rec.clear();
    dc.ckDrawOval({0, 0}, 1e7, 2, 0);
    size_t points = 0;
    for (const CDrawRecord& q : recs()) {
        points += q.pts.size();
        for (const CPoint& p : q.pts) EXPECT_TRUE(p.y == 298 || p.y == 302) << p.x << "," << p.y;
    }
    EXPECT_GE(recs().size(), 2u);
    EXPECT_LE(points, 40u);
    // Touching the view's top edge from inside: drawn there.
    for (double r : {1100.0, 1e5, 1e7}) {
        rec.clear();
        dc.ckDrawCircle({0, 300 - r}, r);
        ASSERT_FALSE(recs().empty()) << r;
        double top = HUGE_VAL;
        for (const CDrawRecord& q : recs())
            for (size_t j = 1; j < q.pts.size(); ++j) top = std::min(top, segmentDistance(400, 0, q.pts[j - 1], q.pts[j]));
        EXPECT_LE(top, 1.0) << r;
    }
}

TEST_F(LargeCurves, OrdinaryCurvesAreDrawnWhole) {
    // Up to 1024 pixels of radius nothing changes: the whole curve at the device's step.
    view(4.0);
    for (double r : {0.1, 25.0, 256.0}) {
        for (const tagDVT2D& c : {tagDVT2D{0, 0}, tagDVT2D{150, 40}, tagDVT2D{-300, -200}}) {
            rec.clear();
            dc.ckDrawCircle(c, r);
            dc.ckDrawArc(c, {c.x + r, c.y}, {c.x, c.y - r}, r, 1);
            dc.ckDrawOval(c, r, r / 3, 0.4);
            const std::vector<CDrawRecord> cut = recs();
            rec.clear();
            dc._ckDrawCircle(c, r);
            dc._ckDrawArc(c, {c.x + r, c.y}, {c.x, c.y - r}, r, 1);
            dc._ckDrawOval(c, r, r / 3, 0.4);
            ASSERT_EQ(cut.size(), recs().size()) << r;
            for (size_t i = 0; i < cut.size(); ++i) EXPECT_EQ(cut[i].pts, recs()[i].pts) << r << " " << i;
        }
    }
}

TEST_F(LargeCurves, HugeCircleAtHighZoomKeepsItsPlace) {
    // A circle of 100 m at 100 px/mm seen at 90.25 and 90.5 degrees, drawn into an image kept
    // as draw_large_circle.png: the curve runs through the view's centre.
    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(0xFFFFFFFF);
    CImageDC idc(&image);
    dc.kInit(400, 300, 100, -100);
    dc.kOnViewDraw(nullptr, &idc, CRect(0, 0, 800, 600), CRect(0, 0, 800, 600));
    const double r = 100000;
    for (double deg : {90.25, 90.5}) {
        const double t = deg * std::numbers::pi / 180;
        dc._coSelectDrawPen(deg == 90.25 ? 0x0000FF : 0xFF0000, 0, 0);
        dc.ckDrawCircle({-r * std::cos(t), -r * std::sin(t) + (deg == 90.25 ? 1 : -1)}, r);
    }
    drawtest::keepImage(image, "draw_large_circle.png");
    // Each passes 1 mm (100 px) above or below the centre: rows 200 and 400 at column 400.
    const auto paintedNear = [&](int x, int y) {
        for (int j = y - 1; j <= y + 1; ++j)
            if (image.pixel(x, j) != 0xFFFFFFFF) return true;
        return false;
    };
    EXPECT_TRUE(paintedNear(400, 200));
    EXPECT_TRUE(paintedNear(400, 400));
    EXPECT_FALSE(paintedNear(400, 300));
}

} // namespace
