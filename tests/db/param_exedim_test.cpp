// Executing parameters on dimensions: the linear, radius and angle dimensions follow their
// points, keep their lines where the rule says and re-measure; typed texts stay.

#include "tests/db/dim_kinds_support.h"
#include "tests/db/param_support.h"

#include "db/core/line.h"
#include "db/special/param_exe.h"
#include "db/special/param_order.h"
#include "db/text/dima.h"
#include "db/text/diml.h"
#include "db/text/dimr.h"
#include "db/text/dimz.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace paramtest;

namespace {

class ParamExeDim : public ExeFixture {};

void near2(const tagDVT2D& p, double x, double y, double tol) {
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
}

} // namespace

// A horizontal kind-0 dimension whose only listed point is point 0 (left of point 1) under
// a horizontal length moving it further left: the even points move, the line keeps its height
// and the value grows. Under a vertical length only point 0 moves.
TEST_F(ParamExeDim, LinearFollowsItsPoints) {
    for (double s : {1e-3, 1.0, 1e4, 1e7}) {
        SCOPED_TRACE(s);
        db = std::make_unique<CZlBase>();
        const double tol = 1e-9 * s;
        CZlDiml* d = dimltest::makeDiml(&g(), {0, 0}, {10 * s, 0}, {0, 5 * s});
        add(d);
        auto* h = makeLength({10 * s, -20 * s}, {0, -20 * s}, s, "H", 1, 0);
        add(h);
        bind(d, h, {607});
        const double before = d->ckGetDimnAutoValue(0);
        const double y2 = d->m_diml.pts[2].y;
        ASSERT_EQ(run(h, 12 * s), 1);
        near2(d->m_diml.pts[0], -2 * s, 0, tol);
        EXPECT_NEAR(d->m_diml.pts[2].x, -2 * s, tol);
        EXPECT_NEAR(d->m_diml.pts[2].y, y2, tol);
        near2(d->m_diml.pts[1], 10 * s, 0, tol);
        EXPECT_NEAR(d->ckGetDimnAutoValue(0), before + 2 * s, tol);
        EXPECT_EQ(g().theRmEntAr().GetSize(), 0);

        CZlDiml* e = dimltest::makeDiml(&g(), {0, 0}, {10 * s, 0}, {0, 5 * s});
        add(e);
        auto* v = makeLength({30 * s, 0}, {30 * s, 10 * s}, s, "V", 2, 0);
        add(v);
        bind(e, v, {607});
        const tagDVT2D line2 = e->m_diml.pts[2], line3 = e->m_diml.pts[3];
        ASSERT_EQ(run(v, 12 * s), 1);
        near2(e->m_diml.pts[0], 0, 2 * s, tol);
        near2(e->m_diml.pts[2], line2.x, line2.y, tol);
        near2(e->m_diml.pts[3], line3.x, line3.y, tol);
    }
}

// A typed value text is kept; an automatic one shows the new measure.
TEST_F(ParamExeDim, TypedTextIsKept) {
    CZlDiml* typed = dimltest::makeDiml(&g(), {0, 0}, {10, 0}, {0, 5});
    typed->m_strAttr.m_str = QStringLiteral("TYPED");
    typed->m_dimAttr.ckSetDimA_textFlag(1);
    CZlDiml* autoText = dimltest::makeDiml(&g(), {0, 20}, {10, 20}, {0, 25});
    add(typed), add(autoText);
    const QString oldAuto = autoText->m_strAttr.m_str;
    auto* h = makeLength({0, -20}, {10, -20}, 1, "H", 1, 0);
    add(h);
    bind(typed, h, {608});
    bind(autoText, h, {608});
    ASSERT_EQ(run(h, 14), 1);
    EXPECT_EQ(typed->m_strAttr.m_str, "TYPED");
    EXPECT_NEAR(autoText->ckGetDimnAutoValue(0), 14, 1e-9);
    EXPECT_NE(autoText->m_strAttr.m_str, oldAuto);
    EXPECT_TRUE(autoText->m_strAttr.m_str.contains(QStringLiteral("14"))) << autoText->m_strAttr.m_str.toStdString();
}

// A radius dimension under its radius parameter 10 -> 15; a point listed past the
// dimension's points (a damaged file) is passed over.
TEST_F(ParamExeDim, RadiusDimensionScales) {
    CZlDimr* d = dimradtest::makeDimr(&g(), {0, 0}, {10, 0}, {5, 2}, 10, {14, 3});
    add(d);
    auto* r = makeRadius({0, 0}, 10, "R", 1);
    add(r);
    bind(d, r, {607, 608, 609, 610, 700});
    ASSERT_EQ(run(r, 15, 10), 1);
    near2(d->m_dimr.pts[0], 0, 0, 1e-9);
    near2(d->m_dimr.pts[1], 15, 0, 1e-9);
    EXPECT_NEAR(d->ckGetDimnAutoValue(0), 15, 1e-9);
}

// An angle dimension whose vertex is the angle parameter's vertex re-lays its arc; one
// elsewhere with only a side listed does not change.
TEST_F(ParamExeDim, AngleDimensionTurnsItsSide) {
    constexpr double pi = 3.14159265358979323846;
    CZlDima* d = dimradtest::makeDima(&g(), {0, 0}, {10, 0}, {0, 10}, {7, 7}, 8);
    CZlDima* far = dimradtest::makeDima(&g(), {50, 0}, {60, 0}, {50, 10}, {57, 7}, 8);
    add(d), add(far);
    auto* a = makeAngle({0, 0}, 0, pi / 2, 10, "A", 1, 8);
    add(a);
    bind(d, a, {609});
    bind(far, a, {609});
    const tagDVT2D farP2 = far->m_dima.pts[2];
    ASSERT_EQ(run(a, 120), 1);
    near2(d->m_dima.pts[2], 10 * std::cos(2 * pi / 3), 10 * std::sin(2 * pi / 3), 1e-9);
    EXPECT_NEAR(d->ckGetDimnAutoValue(0), 120, 1e-6);
    near2(far->m_dima.pts[2], farP2.x, farP2.y, 0.0);
}

// An origin coordinate dimension moved by a parameter takes the coordinate dimensions that
// follow it and share its origin; one measured from elsewhere stays.
TEST_F(ParamExeDim, CoordinateOriginsFollow) {
    for (double s : {1e-3, 1.0, 1e4}) {
        SCOPED_TRACE(s);
        db = std::make_unique<CZlBase>();
        const tagDVT2D o{10 * s, 0};
        auto* org = static_cast<CZlDimz*>(tvtest::dimKindAt(&g(), 22, s, o));
        auto* x = static_cast<CZlDimz*>(tvtest::dimKindAt(&g(), 23, s, o));
        auto* y = static_cast<CZlDimz*>(tvtest::dimKindAt(&g(), 24, s, o));
        auto* other = static_cast<CZlDimz*>(tvtest::dimKindAt(&g(), 23, s, {-5 * s, 0}));
        add(org), add(x), add(y), add(other);
        auto* h = makeLength({0, -20 * s}, {10 * s, -20 * s}, s, "H", 1, 0);
        add(h);
        bind(org, h, {607});
        ASSERT_EQ(run(h, 12 * s, -1.0, true), 1);
        const double tol = 1e-9 * s;
        near2(org->m_pts[0], 12 * s, 0, tol);
        near2(x->m_pts[0], 12 * s, 0, tol);
        near2(y->m_pts[0], 12 * s, 0, tol);
        near2(other->m_pts[0], -5 * s, 0, tol);
        EXPECT_EQ(g().theDimzOrgEntAr().ckGetCn(), 0);
    }
}

// Every dimension class and kind with all its feature points bound to a one-sided length
// parameter moves as a whole by the parameter's move, at every scale.
TEST_F(ParamExeDim, EveryKindTranslatesWhenAllPointsMove) {
    for (double s : {1e-3, 1.0, 1e4}) {
        for (int i = 0; i < tvtest::kDimKinds; ++i) {
            SCOPED_TRACE(std::to_string(s) + " kind " + std::to_string(i));
            db = std::make_unique<CZlBase>();
            CZlDim* d = tvtest::dimKindAt(&g(), i, s, {3 * s, 2 * s});
            add(d);
            auto* h = makeLength({0, -90 * s}, {10 * s, -90 * s}, s, "H", 1, 0);
            add(h);
            int n = 0;
            const tagDVT2D* f = d->ckGetPaFeatureVts(&n, nullptr, nullptr);
            std::vector<tagDVT2D> before(f, f + n);
            CZlPppTbl t;
            for (int k = 0; k < n; ++k) t.ckExInc({0, WORD(607 + k), h->ckGetID()});
            d->ckIncParamPnts(t);
            g().ckClearFailArray();
            ASSERT_EQ(run(h, 13 * s), 1);
            EXPECT_EQ(g().theRmEntAr().GetSize(), 0);
            f = d->ckGetPaFeatureVts(&n, nullptr, nullptr);
            ASSERT_EQ(n, int(before.size()));
            for (int k = 0; k < n; ++k) {
                SCOPED_TRACE(k);
                near2(f[k], before[size_t(k)].x + 3 * s, before[size_t(k)].y, 1e-9 * s);
            }
        }
    }
}
