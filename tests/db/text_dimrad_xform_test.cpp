// Transforms of half, radius, diameter, angle and arc-length dimensions: turning there and
// back and mirroring twice give the points back at any scale; scaling refreshes a value text
// that showed the measurement; annotation scaling scales the lengths.

#include "tests/db/drawdb_support.h"
#include "tests/db/text_dimrad_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

namespace dimrad_xform_tests {

using namespace dimradtest;
using drawdbtest::DrawDb;

// Shared fixture: builds one dimension of each class at a chosen scale and reads its feature
// points back, so that a test can compare the state before and after a transform.
class DimRadXform : public DrawDb {
protected:
    void SetUp() override {
        DrawDb::SetUp();
        // The environment must be set before each() runs, because the makers compute the figure as
        // soon as they build a dimension.
        base.ckGetCZlEnv()->kSetEnvDimMode_sstd(0);
        base.ckGetCZlEnv()->m_dDimTxtOff = 1.0;
    }
    // One dimension of each class at scale s.
    std::vector<std::unique_ptr<CZlDim>> each(double s) {
        // The order is fixed: the tests below pick dimensions by index and cast them without a
        // check. The makers return raw pointers, which the vector then owns.
        std::vector<std::unique_ptr<CZlDim>> out;
        auto p = [s](double x, double y) { return tagDVT2D{x * s, y * s}; };
        // The direction {1, 0} stays unscaled while the span is scaled by hand; arrow and gap
        // lengths keep the makers' fixed sizes at every s.
        out.emplace_back(makeDims(root(), p(0, 0), p(20, 0), p(0, 0), {1, 0}, 8 * s, p(20, 8)));
        out.emplace_back(makeDimr(root(), p(1, 1), p(11, 1), p(21, 1)));
        out.emplace_back(makeDimd(root(), p(1, 1), p(11, 1), p(3, 1)));
        out.emplace_back(makeDima(root(), p(0, 0), p(30, 0), p(0, 30), p(20, 0)));
        out.emplace_back(makeDima<CZlDimk>(root(), p(0, 0), p(10, 0), p(-10, 0), p(0, 20), 15));
        return out;
    }
    static std::vector<tagDVT2D> points(CZlDim& d) {
        // The call fills a buffer of 16 points and returns how many it used, so a class with more
        // feature points needs a larger buffer here.
        std::vector<tagDVT2D> v(16);
        v.resize(size_t(d.ckGetFeatureVts(v.data())));
        return v;
    }
};

TEST_F(DimRadXform, TurnAndMirrorRoundTrips) {
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        for (auto& d : each(s)) {
            const std::vector<tagDVT2D> before = points(*d);
            const tagDVT2D c{3 * s, -2 * s};
            const double a = 0.7;
            d->ckRotate(&c, std::sin(a), std::cos(a), root());
            // The sine comes before the cosine; the negated angle about the same c undoes the
            // turn.
            d->ckRotate(&c, std::sin(-a), std::cos(-a), root());
            std::vector<tagDVT2D> after = points(*d);
            // The tolerance grows with the figure: 1e-12 at s = 1e-3, 0.01 at s = 1e7.
            for (size_t i = 0; i < 7 && i < before.size(); ++i)
                EXPECT_TRUE(near(after[i], before[i], 1e-9 * s)) << d->ckType() << " " << s << " " << i;
            // A reflection is its own inverse, so the second call repeats the same arguments.
            d->ckMirror(&c, std::sin(a), std::cos(a), root());
            d->ckMirror(&c, std::sin(a), std::cos(a), root());
            after = points(*d);
            for (size_t i = 0; i < 7 && i < before.size(); ++i)
                EXPECT_TRUE(near(after[i], before[i], 1e-9 * s)) << d->ckType() << " " << s << " " << i;
            d->ckMove(5 * s, -7 * s);
            after = points(*d);
            EXPECT_TRUE(near(after[0], {before[0].x + 5 * s, before[0].y - 7 * s}, 1e-9 * s));
        }
    }
}

// Scaling by 2 doubles the value the text shows, when it showed the measurement.
TEST_F(DimRadXform, ScaleRefreshesTheValueText) {
    // From each(1.0): the half dimension shows twice its 20, the radius is 11 - 1 = 10 and the
    // diameter twice that. An angle does not change with scale.
    struct Row {
        size_t which;
        QString before, after;
    } rows[] = {
        {0, "40", "80"},
        {1, "R10", "R20"},
        {2, QString::fromUtf16(u"\u03C620"), QString::fromUtf16(u"\u03C640")},
        {3, QString::fromUtf16(u"90\u00B0"), QString::fromUtf16(u"90\u00B0")},
    };
    auto dims = each(1.0);
    const tagDVT2D c{0, 0};
    for (const Row& r : rows) {
        CZlDim& d = *dims[r.which];
        // With a null string pointer the text goes to m_strAttr.m_str; the later call receives it
        // in s.
        d.ckCalDimnValueStr(root(), nullptr, 0);
        EXPECT_EQ(d.m_strAttr.m_str, r.before) << r.which;
        d.ckScale(&c, 2.0, root());
        QString s;
        d.ckCalDimnValueStr(root(), &s, 0);
        EXPECT_EQ(s, r.after) << r.which;
    }
}

// Annotation scaling multiplies the record's lengths.
TEST_F(DimRadXform, AnnotationScaleScalesLengths) {
    auto dims = each(1.0);
    for (auto& d : dims)
        d->cvAnnScale(root(), 2.0);
    // The makers set 3, 2, 2 and 1 for these lengths and each() a span of 8; doubling is exact in
    // floating point, so plain equality holds.
    EXPECT_EQ(static_cast<CZlDims&>(*dims[0]).m_dims.termLength, 6);
    EXPECT_EQ(static_cast<CZlDims&>(*dims[0]).m_dims.span, 16);
    EXPECT_EQ(static_cast<CZlDimr&>(*dims[1]).m_dimr.shaftLength, 4);
    EXPECT_EQ(static_cast<CZlDimd&>(*dims[2]).m_dimd.overshoot, 4);
    EXPECT_EQ(static_cast<CZlDima&>(*dims[3]).m_dima.termLengthEnd, 6);
    EXPECT_EQ(static_cast<CZlDimk&>(*dims[4]).m_dima.dimDistance, 2);
}

} // namespace dimrad_xform_tests
