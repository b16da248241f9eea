// Oval entity: exact extents against dense sampling, transforms and their angle rules,
// feature points, scan-line crossings, inside and hit tests, offsets, clones and duplicates.

#include "tests/db/ellipse_support.h"

#include "db/geom/mvar.h"
#include "db/geom/scan_crs.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

using elltest::ellPt;
using elltest::kPi;
using elltest::near;
using elltest::nearReg;
using elltest::P;

namespace {

CKDReg2D calReg(const _CZlOval& o) {
    CKDReg2D reg;
    o.ckCalReg2D(&reg);
    return reg;
}

CKDReg2D sampledReg(tagDVT2D c, double a, double b, double phi, double t0, double t1, int steps = 20000) {
    CKDReg2D reg;
    reg.kPreReg();
    for (int i = 0; i <= steps; ++i)
        reg.kExpand(ellPt(c, a, b, phi, t0 + (t1 - t0) * i / steps));
    return reg;
}

} // namespace

TEST(EllipseOval, ExtentIsExact) {
    const CKDReg2D r1 = calReg(CZlOval(P(1, 2), 5, 2, 0.3));
    EXPECT_TRUE(nearReg(r1, CKDReg2D(1 - 4.8131, 2 - 2.4154, 1 + 4.8131, 2 + 2.4154), 5e-5));
    EXPECT_TRUE(nearReg(calReg(CZlOval(P(0, 0), 5, 2, kPi / 2)), CKDReg2D(-2, -5, 2, 5), 1e-12));
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> rad(0.01, 300), ang(-7, 7), pos(-1000, 1000);
    for (int i = 0; i < 500; ++i) {
        const double a = rad(rng), b = rad(rng), phi = ang(rng);
        const tagDVT2D c = P(pos(rng), pos(rng));
        const CKDReg2D exact = calReg(CZlOval(c, a, b, phi));
        const CKDReg2D sampled = sampledReg(c, a, b, phi, 0, 2 * kPi);
        // Sampling finds the extremes to within the chord sagitta.
        EXPECT_TRUE(nearReg(exact, sampled, 1e-6 * std::max(a, b) + 1e-9)) << i;
        EXPECT_LE(exact.vmin.x, sampled.vmin.x + 1e-9);
        EXPECT_GE(exact.vmax.y, sampled.vmax.y - 1e-9);
    }
}

TEST(EllipseOval, CacheFollowsTransforms) {
    CZlOval o(P(0, 0), 4, 1, 0);
    o.ckCalReg2D(nullptr, nullptr);
    EXPECT_TRUE(o.coIsValid());
    CKDReg2D reg;
    o.coGetReg2D(&reg, nullptr);
    EXPECT_TRUE(nearReg(reg, CKDReg2D(-4, -1, 4, 1)));
    o.ckRotate(&(o.vc), 1.0, 0.0, nullptr); // a quarter turn about its centre
    EXPECT_FALSE(o.coIsValid());
    o.coGetReg2D(&reg, nullptr);
    EXPECT_TRUE(nearReg(reg, CKDReg2D(-1, -4, 1, 4), 1e-12));
    o.ckMove(10, 20);
    o.coGetReg2D(&reg, nullptr);
    EXPECT_TRUE(nearReg(reg, CKDReg2D(9, 16, 11, 24), 1e-12));
    const tagDVT2D base = P(10, 0);
    o.ckScale(&base, 2, nullptr);
    EXPECT_TRUE(near(o.vc, P(10, 40)));
    EXPECT_EQ(o.a, 8.0);
    EXPECT_EQ(o.b, 2.0);
}

TEST(EllipseOval, AngleRules) {
    CZlOval o(P(1, 1), 3, 2, 0);
    o._ckMirror(0);
    EXPECT_EQ(o.angle, 2 * kPi);
    EXPECT_TRUE(near(o.vc, P(1, -1)));
    const tagDVT2D base = P(0, 0);
    CZlOval r(P(1, 0), 3, 2, 0.1);
    r.ckRotate(&base, std::sin(-0.5), std::cos(-0.5), nullptr);
    EXPECT_NEAR(r.angle, 0.1 - 0.5 + 2 * kPi, 1e-12);
    EXPECT_TRUE(near(r.vc, P(std::cos(-0.5), std::sin(-0.5)), 1e-12));
    // Mirroring about a general line maps the ellipse onto its mirror image.
    CZlOval m(P(2, 3), 5, 1, 0.4);
    const tagDVT2D on = ellPt(P(2, 3), 5, 1, 0.4, 1.1);
    m.ckMirror(&base, std::sin(0.7), std::cos(0.7), nullptr); // the line through the origin at 0.7
    const double s = std::sin(1.4), c = std::cos(1.4);
    const tagDVT2D img = P(c * on.x + s * on.y, s * on.x - c * on.y);
    tagDVT2D foot;
    ASSERT_TRUE(m.ckGetNearPrjVt(&img, &foot));
    EXPECT_TRUE(near(foot, img, 1e-9));
}

TEST(EllipseOval, FeaturePoints) {
    CZlOval o(P(1, 2), 4, 3, kPi / 2);
    tagDVT2D f[5];
    EXPECT_EQ(o.ckGetFeatureVts(nullptr), 5);
    EXPECT_EQ(o.ckGetFeatureVts(f), 5);
    EXPECT_TRUE(near(f[0], P(1, 2)));
    EXPECT_TRUE(near(f[1], P(1, 6), 1e-12));
    EXPECT_TRUE(near(f[2], P(-2, 2), 1e-12));
    EXPECT_TRUE(near(f[3], P(1, -2), 1e-12));
    EXPECT_TRUE(near(f[4], P(4, 2), 1e-12));
    BYTE closed = 0;
    EXPECT_TRUE(near(*o._ckGetAnyVt(&closed), P(1, 6), 1e-12));
    EXPECT_EQ(closed, 1);
    int n = 0, flag = 9;
    BYTE* kinds = reinterpret_cast<BYTE*>(1);
    const tagDVT2D* pa = o.ckGetPaFeatureVts(&n, &kinds, &flag);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(kinds, nullptr);
    EXPECT_TRUE(near(pa[4], P(4, 2), 1e-12));
    tagDVT2D al[1];
    EXPECT_EQ(o.czGetAlignXVts(al), 1);
    EXPECT_TRUE(near(al[0], P(1, 2)));
    EXPECT_EQ(o.czGetAlignYVts(nullptr), 1);
    int cnt = 0;
    EXPECT_EQ(o.ckGetDrawExVts(f, &cnt, 0), 1);
    EXPECT_EQ(cnt, 5);
    tagDVT2D mid[4];
    EXPECT_EQ(o._ckGetSegMiddleVt(mid), 4);
    EXPECT_TRUE(near(mid[0], P(1, 6), 1e-12));
    EXPECT_EQ(o.ckGetMiddleVts(mid), 0); // ovals have no middle points
    EXPECT_EQ(o.coIsCloseGeo(), 1);
    EXPECT_EQ(o.ckIsToArcAble(), 1);
    EXPECT_EQ(o.ckGetDeltaT(), 2 * kPi);
    EXPECT_EQ(o.ckType(), 5);
}

TEST(EllipseOval, TangentsAndProjection) {
    const double a = 6, b = 2, phi = 0.8;
    CZlOval o(P(3, 4), a, b, phi);
    for (double t = 0.1; t < 6.3; t += 0.7) {
        const tagDVT2D p = ellPt(P(3, 4), a, b, phi, t);
        tagDVT2D d;
        ASSERT_EQ(o.ckGetTangentDir(&p, &d), 1);
        // The derivative of the parameter form, normalised.
        const double dx = -a * std::sin(t), dy = b * std::cos(t);
        const tagDVT2D dd =
            P(dx * std::cos(phi) - dy * std::sin(phi), dx * std::sin(phi) + dy * std::cos(phi));
        const double len = std::hypot(dd.x, dd.y);
        EXPECT_TRUE(near(d, P(dd.x / len, dd.y / len), 1e-12));
        // A point off the curve along its normal projects back to the curve point: the
        // projection is the nearest point, not the point on the ray through the centre.
        const tagDVT2D nrm = P(dd.y / len, -dd.x / len);
        for (double off : {0.5, -0.1, 3.0}) {
            const tagDVT2D q = P(p.x + off * nrm.x, p.y + off * nrm.y);
            tagDVT2D prj;
            EXPECT_EQ(o.ckGetNearPrjVt(&q, &prj), 1);
            EXPECT_TRUE(near(prj, p, 1e-9)) << t << " " << off;
        }
    }
    const tagDVT2D c = P(3, 4);
    tagDVT2D d;
    EXPECT_EQ(o.ckGetTangentDir(&c, &d), 0);
}

TEST(EllipseOval, ScanLineCrossings) {
    CZlOval o(P(0, 0), 5, 3, 0);
    tagDVT2DMN out[2];
    ASSERT_EQ(o.ckCalCrossVt(3.0, out), 1); // through the top
    EXPECT_EQ(out[0].n, 2);
    EXPECT_NEAR(out[0].x, 0, 1e-9);
    EXPECT_EQ(o.ckCalCrossVt(3.5, out), 0);
    ASSERT_EQ(o.ckCalCrossVt(0.0, out), 2);
    EXPECT_TRUE(near(P(out[0].x, out[0].y), P(-5, 0), 1e-12));
    EXPECT_EQ(out[0].n, 1);
    EXPECT_TRUE(near(P(out[1].x, out[1].y), P(5, 0), 1e-12));
    EXPECT_EQ(out[1].n, -1);
    // Turned: the smaller x first whatever the solver's order.
    std::mt19937 rng(8);
    std::uniform_real_distribution<double> ang(0, 2 * kPi), h(-4.9, 4.9);
    for (int i = 0; i < 200; ++i) {
        CZlOval r(P(1, -2), 5, 3, ang(rng));
        const double y = -2 + h(rng) * 0.6;
        const int n = r.ckCalCrossVt(y, out);
        ASSERT_EQ(n, 2);
        EXPECT_LT(out[0].x, out[1].x);
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(out[k].y, y);
            const tagDVT2D p = P(out[k].x, y);
            EXPECT_TRUE(r.ckIsInSide(&p, 1e-9));
            EXPECT_FALSE(r.ckIsInSide(&p, -1e-7));
        }
    }
}

// Scan lines of small ovals and elliptic arcs: nothing above the top, a touch at it, two
// crossings below; an elliptic arc's end counts within a band that follows its size.
TEST(EllipseOval, ScanLinesOfSmallEllipses) {
    CZlOval o(P(0, 0), 0.001, 0.0005, 0);
    tagDVT2DMN out[2];
    EXPECT_EQ(o.ckCalCrossVt(0.0011, out), 0);
    EXPECT_EQ(o.ckCalCrossVt(0.0006, out), 0);
    EXPECT_EQ(o.ckCalCrossVt(0.0005 + 1e-9, out), 0);
    ASSERT_EQ(o.ckCalCrossVt(0.0005, out), 1);
    EXPECT_EQ(out[0].n, 2);
    ASSERT_EQ(o.ckCalCrossVt(0.0004, out), 2);
    EXPECT_NEAR(out[0].x, -0.0006, 1e-15);
    EXPECT_NEAR(out[1].x, 0.0006, 1e-15);
    // An upper half arc of a small ellipse, ends at (+-a, 0): a scan line 1e-4 b below them
    // crosses the full ellipse near the ends but not the arc.
    CZlEarc e;
    elltest::setEarc(e, P(0, 0), 0.001, 0.0005, 0, 0, kPi, 1);
    EXPECT_EQ(e.ckCalCrossVt(-0.0005 * 1e-2, out), 0);
    EXPECT_EQ(e.ckCalCrossVt(0.0005 * 1e-2, out), 2);
}

TEST(EllipseOval, InsideAndHitTests) {
    CZlOval o(P(0, 0), 4, 2, kPi / 2); // first axis along y
    const tagDVT2D in = P(1.9, 0), out = P(0, 4.1), nearTop = P(0, 4.05);
    EXPECT_EQ(o.ckIsInSide(&in, 0), 1);
    EXPECT_EQ(o.ckIsInSide(&out, 0), 0);
    EXPECT_EQ(o.ckIsInSide(&out, 0.2), 1);
    const CKDReg2D box(-1, -1, 1, 1), wide(-1, -1, 3, 1);
    EXPECT_EQ(o.ckIsInSide(&box, 0), 1);
    EXPECT_EQ(o.ckIsInSide(&wide, 0), 0);
    double d2 = -1;
    EXPECT_EQ(o.ckSelectTolr(&nearTop, 0.1, &d2), 1);
    EXPECT_NEAR(d2, 0.05 * 0.05, 1e-12);
    EXPECT_EQ(o.ckSelectTolr(&in, 0.05, &d2), 0);
    EXPECT_EQ(o.ckSelectTolr(&out, 0.05, &d2), 0);
    const tagDVT2D c = P(0, 0);
    EXPECT_EQ(o.ckSelectTolr(&c, 1, &d2), 0);
    EXPECT_EQ(d2, 4.0); // the smaller radius squared at the centre
}

TEST(EllipseOval, OffsetChangesRadiiOrNothing) {
    CZlOval o(P(0, 0), 5, 2, 0.3);
    EXPECT_EQ(o.ckOffset(-1, 2), 0); // b would be 0
    EXPECT_EQ(o.a, 5.0);
    EXPECT_EQ(o.b, 2.0);
    EXPECT_EQ(o.ckOffset(-1, 1), 1);
    EXPECT_EQ(o.a, 4.0);
    EXPECT_EQ(o.b, 1.0);
    EXPECT_EQ(o.ckOffset(0, 1.5), 1);
    EXPECT_EQ(o.a, 5.5);
    EXPECT_EQ(o.ckOffset(1, std::nan("")), 0);
    EXPECT_EQ(o.a, 5.5);
}

TEST(EllipseOval, CloneAndDuplicate) {
    CZlOval a(P(1, 2), 3, 4, 0.5), b(P(1, 2), 3, 4, 0.5), c(P(1, 2), 4, 3, 0.5);
    EXPECT_EQ(a.ckIsCloneZlEnt(&b, 2), 1);
    EXPECT_EQ(a.ckIsCloneZlEnt(&c, 2), 0);
    EXPECT_EQ(a.ckIsCloneZlEnt(&c, 0), 1);
    a.ckCalReg2D(nullptr, nullptr);
    std::unique_ptr<CKObjZil, CKObjZilDel> dup(a.ckDup(nullptr));
    auto* d = dynamic_cast<CZlOval*>(dup.get());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->ckIsCloneZlEnt(&a, 3), 1);
    EXPECT_TRUE(d->coIsValid());
    EXPECT_TRUE(nearReg(d->m_reg, a.m_reg, 0));
    std::unique_ptr<CZlEnt, CKObjZilDel> made(CZlEnt::ckCreate(5, nullptr));
    ASSERT_NE(dynamic_cast<CZlOval*>(made.get()), nullptr);
}
