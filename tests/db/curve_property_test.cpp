// Properties of the primitive curves on random input: transforms keep lengths (scaling
// scales them), mirroring twice restores, offsets that would leave a radius below the
// tolerance fail and change nothing, and coordinates of 10^7 mm behave like small ones.
// Also the drawing of the curves through the drawing surface.

#include "tests/db/curve_support.h"

#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/draw/record_dc.h"
#include "db/geom/mvar.h"
#include "db/geom/scan_crs.h"
#include "db/geom/trans.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using curvetest::kPi;
using curvetest::near;
using curvetest::nearReg;
using curvetest::P;

namespace {

class Rand {
public:
    explicit Rand(unsigned seed) : m_rng(seed) {}
    double u(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(m_rng); }
    tagDVT2D pt(double span) { return P(u(-span, span), u(-span, span)); }

private:
    std::mt19937 m_rng;
};

CZlLine randLine(Rand& r, tagDVT2D at = P(0, 0)) {
    const tagDVT2D a = r.pt(100), b = r.pt(100);
    return CZlLine({}, P(at.x + a.x, at.y + a.y), P(at.x + b.x, at.y + b.y));
}

CZlArc randArc(Rand& r, int dir, tagDVT2D at = P(0, 0)) {
    CZlArc a;
    const tagDVT2D c = r.pt(100);
    curvetest::setArc(a, P(at.x + c.x, at.y + c.y), r.u(0.1, 50), r.u(0, 2 * kPi), r.u(0, 2 * kPi), dir);
    return a;
}

// A random transform of one kind: 0 move, 1 rotate, 2 mirror about a random line, 3 scale.
CKTrans randTrans(Rand& r, int kind) {
    CKTrans t;
    const double a = r.u(-kPi, kPi);
    if (kind == 0) t.ckInitAsMove(r.u(-500, 500), r.u(-500, 500));
    if (kind == 1) t.ckInitAsRotate(r.pt(200), std::sin(a), std::cos(a));
    if (kind == 2) t.ckInitAsMirror(r.pt(200), std::sin(a), std::cos(a));
    if (kind == 3) t.ckInitAsScale(r.pt(200), r.u(0.1, 10));
    return t;
}

bool sameArc(const _CZlArc& a, const _CZlArc& b, double tol) {
    return a.dir == b.dir && std::fabs(a.r - b.r) <= tol && near(a.vt[0], b.vt[0], tol) &&
           near(a.vt[1], b.vt[1], tol) && near(a.vt[2], b.vt[2], tol);
}

} // namespace

TEST(CurveProperty, TransformsKeepLengths) {
    Rand r(21);
    for (int i = 0; i < 400; ++i) {
        const int kind = i % 4;
        const CKTrans t = randTrans(r, kind);
        const double f = kind == 3 ? t.m_dScale : 1.0;
        CZlLine l = randLine(r);
        CZlArc a = randArc(r, i % 2);
        CZlCirc c(r.pt(100), r.u(0.1, 50));
        const double ll = l.ckCalLength(), la = a.ckCalLength(), lc = c.ckCalLength();
        l.ckTrans(t, nullptr);
        a.ckTrans(t, nullptr);
        c.ckTrans(t, nullptr);
        EXPECT_NEAR(l.ckCalLength(), ll * f, 1e-9 * (1 + ll * f)) << "round " << i;
        EXPECT_NEAR(a.ckCalLength(), la * f, 1e-8 * (1 + la * f)) << "round " << i;
        EXPECT_NEAR(c.ckCalLength(), lc * f, 1e-9 * (1 + lc * f)) << "round " << i;
        // The arc's cached extent follows the transform: it holds the moved end points.
        CKDReg2D reg;
        a.coGetReg2D(&reg, nullptr);
        EXPECT_EQ(reg.kIsInSide(a.vs(), 1e-9) & reg.kIsInSide(a.ve(), 1e-9), 1) << "round " << i;
    }
}

TEST(CurveProperty, MirroringTwiceRestores) {
    Rand r(22);
    for (int i = 0; i < 300; ++i) {
        const double ang = r.u(-kPi, kPi);
        const tagDVT2D base = r.pt(300);
        const double s = std::sin(ang), co = std::cos(ang);
        CZlLine l = randLine(r);
        const CZlLine l0 = l;
        CZlArc a = randArc(r, i % 2);
        const CZlArc a0 = a;
        CZlHole h;
        h.vc = r.pt(100);
        h.r = r.u(0.1, 10);
        h.m_dAngle = r.u(0, 2 * kPi);
        const CZlHole h0 = h;
        for (int k = 0; k < 2; ++k) {
            l.ckMirror(&base, s, co, nullptr);
            a.ckMirror(&base, s, co, nullptr);
            h.ckMirror(&base, s, co, nullptr);
        }
        EXPECT_TRUE(near(l.vs(), l0.vs(), 1e-9) && near(l.ve(), l0.ve(), 1e-9)) << "round " << i;
        EXPECT_TRUE(sameArc(a, a0, 1e-9)) << "round " << i;
        EXPECT_TRUE(near(h.vc, h0.vc, 1e-9)) << "round " << i;
        // The cross is the same modulo a half turn.
        const double turns = (h.m_dAngle - h0.m_dAngle) / kPi;
        EXPECT_NEAR(turns, std::round(turns), 1e-9) << "round " << i;
        // Once mirrored, a point of the arc is mirrored onto the mirrored arc.
        CZlArc m = a0;
        m.ckMirror(&base, s, co, nullptr);
        tagDVT2D mid;
        a0._CZlArc::ckGetMiddleVts(&mid);
        CKTrans t;
        t.ckInitAsMirror(base, s, co);
        t.ckTransVt(mid);
        EXPECT_EQ(m.ckIsInSide(&mid, 1e-9), 1) << "round " << i;
    }
}

TEST(CurveProperty, OffsetBelowTheToleranceFailsAndChangesNothing) {
    Rand r(23);
    for (int i = 0; i < 300; ++i) {
        CZlArc a = randArc(r, i % 2);
        const CZlArc a0 = a;
        // The side that moves towards the centre.
        const int inward = a.dir == 1 ? -1 : 1;
        const double d = a.r - r.u(0, 1e-6) * 0.999;
        EXPECT_EQ(a._CZlArc::ckOffset(inward, d), 0) << "round " << i;
        EXPECT_EQ(std::memcmp(a.vt, a0.vt, kZlArcRecSize), 0) << "round " << i;
        EXPECT_EQ(a._CZlArc::ckOffset(inward, a.r + r.u(0, 100)), 0);
        EXPECT_EQ(std::memcmp(a.vt, a0.vt, kZlArcRecSize), 0) << "round " << i;
        // A sound offset keeps the end points on the new circle and on their rays.
        const double grow = r.u(0, 50);
        ASSERT_EQ(a._CZlArc::ckOffset(-inward, grow), 1);
        EXPECT_NEAR(a.r, a0.r + grow, 1e-9);
        EXPECT_NEAR(std::hypot(a.vs().x - a.vc().x, a.vs().y - a.vc().y), a.r, 1e-9);

        CZlCirc c(r.pt(100), r.u(0.1, 50));
        const double r0 = c.r;
        EXPECT_EQ(c._CZlCirc::ckOffset(-1, r0 - 0.5e-6), 0);
        EXPECT_EQ(c.r, r0);
    }
}

TEST(CurveProperty, FarCoordinatesBehaveLikeSmallOnes) {
    // Several kilometres away (10^7 mm) the same shapes give the same results, moved.
    Rand r(24);
    const tagDVT2D far = P(1.0e7, -1.0e7);
    for (int i = 0; i < 200; ++i) {
        CZlArc small = randArc(r, i % 2);
        CZlArc big = small;
        big.ckMove(far.x, far.y);
        CKDReg2D rs, rb;
        small._CZlArc::ckCalReg2D(&rs);
        big._CZlArc::ckCalReg2D(&rb);
        rs.ckMove(far.x, far.y);
        EXPECT_TRUE(nearReg(rs, rb, 1e-6)) << "arc " << i;
        EXPECT_NEAR(small.ckCalLength(), big.ckCalLength(), 1e-6 * (1 + small.ckCalLength()));

        // Scan lines through the arc at the same relative heights.
        for (double f : {-0.9, -0.3, 0.0, 0.5, 0.99}) {
            const double dy = f * small.r;
            tagDVT2DMN cs[2], cb[2];
            const int ns = small.ckCalCrossVt(small.vc().y + dy, cs);
            const int nb = big.ckCalCrossVt(big.vc().y + dy, cb);
            ASSERT_EQ(ns, nb) << "arc " << i << " f " << f;
            for (int k = 0; k < ns; ++k) {
                EXPECT_NEAR(cs[k].x + far.x, cb[k].x, 1e-6);
                EXPECT_EQ(cs[k].n, cb[k].n);
            }
        }
        // Offsets and their refusal do not depend on the place.
        CZlArc bo = big;
        CZlArc so = small;
        EXPECT_EQ(so._CZlArc::ckOffset(1, 2.5), bo._CZlArc::ckOffset(1, 2.5));
        EXPECT_NEAR(so.vs().x + far.x, bo.vs().x, 1e-6);
        EXPECT_NEAR(so.vs().y + far.y, bo.vs().y, 1e-6);
    }
    // A 10 km line: its length, crossing and projection at full precision.
    CZlLine l({}, P(-5.0e6, 3.0e6), P(5.0e6, 3.0e6 + 1));
    EXPECT_NEAR(l.ckCalLength(), std::hypot(1.0e7, 1.0), 1e-6);
    tagDVT2DMN c;
    ASSERT_EQ(l.ckCalCrossVt(3.0e6 + 0.5, &c), 1);
    EXPECT_NEAR(c.x, 0, 1e-6);
    // Hole extents far away.
    CZlHole h;
    h.vc = P(2.5e7, 1.5e7);
    h.r = 3;
    h.m_dExtLen = 1;
    CKDReg2D reg;
    h.ckGetReg2D(&reg);
    EXPECT_TRUE(nearReg(reg, CKDReg2D(2.5e7 - 4, 1.5e7 - 4, 2.5e7 + 4, 1.5e7 + 4), 0));
}

namespace {

// A drawing surface over a recording device of 800 x 600 pixels at 4 pixels per millimetre,
// world origin in the middle.
class CurveDraw : public ::testing::Test {
protected:
    void SetUp() override {
        _CKMVar::_ckInitConsts();
        CKUi::_ckResetStatics();
        CKDC::sm_ckUI.kInit(0);
        dc.kInit(400, 300, 4, -4);
        dc.kOnViewDraw(nullptr, &rec, CRect(0, 0, 800, 600), CRect(0, 0, 800, 600));
    }
    void TearDown() override { CKUi::_ckResetStatics(); }
    const std::vector<CDrawRecord>& recs() const { return rec.records(); }
    CRecordDC rec{800, 600};
    CKDC dc;
};

} // namespace

TEST_F(CurveDraw, CurvesDrawThroughTheSurface) {
    CZlLine l({}, P(0, 0), P(10, 5));
    EXPECT_EQ(l.ckDraw(&dc), 1);
    ASSERT_EQ(recs().size(), 1u);
    EXPECT_EQ(recs()[0].kind, CDrawRecord::LINE);
    EXPECT_EQ(recs()[0].pts[0], CPoint(400, 300));
    EXPECT_EQ(recs()[0].pts[1], CPoint(440, 280));
    rec.clear();

    CZlCirc c(P(0, 0), 10);
    EXPECT_EQ(c.ckDraw(&dc), 1);
    ASSERT_EQ(recs().size(), 1u);
    EXPECT_EQ(recs()[0].pts.front(), CPoint(440, 300));
    rec.clear();

    CZlArc a;
    curvetest::setArc(a, P(0, 0), 10, 0, kPi / 2, 1);
    EXPECT_EQ(a.ckDraw(&dc), 1);
    ASSERT_EQ(recs().size(), 1u);
    EXPECT_EQ(recs()[0].pts.front(), CPoint(440, 300));
    EXPECT_EQ(recs()[0].pts.back(), CPoint(400, 260));
    rec.clear();

    EXPECT_EQ(l._CZlLine::ckDraw(nullptr), 0);
}

TEST_F(CurveDraw, HoleDrawsItsCircle) {
    CZlHole h;
    h.r = 10;
    EXPECT_EQ(h.ckDraw(&dc), 1);
    ASSERT_GE(recs().size(), 1u);
    EXPECT_EQ(recs()[0].pts.front(), CPoint(440, 300));
    EXPECT_EQ(h.m_byLType, 0); // the line type is restored
}
