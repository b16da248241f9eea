// Coordinate dimensions: the hidden origin, the value formats, the origin figure and its two
// texts, the standard text offsets, turning the leader, transforms, attributes and the hit
// test of both text boxes, at several scales.

#include "tests/db/text_dimrad_support.h"

#include "db/select/pick_state.h"
#include "db/text/dim_geo.h"
#include "db/text/dimz.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

namespace dimz_value_tests {

using namespace dimradtest;

class DimzValueTest : public dimltest::DimlTest {
protected:
    // A coordinate dimension of p1 from p0 with its text at p2: mark 3, overshoot 2, mark
    // height 2, two decimals, dimension line on.
    std::unique_ptr<CZlDimz> dim(int kind, const tagDVT2D& p0, const tagDVT2D& p1, const tagDVT2D& p2,
                                 int format = 0, bool origin = true) {
        auto d = std::make_unique<CZlDimz>();
        commonAttrs(*d, kind);
        d->m_dimAttr.ckSetDimA_UnitDisp(0);
        d->m_dimAttr.m_byDecimals = 2;
        d->m_dimAttr.ckSetDimA_sw1(1);
        d->m_dimAttr.ckSetDimA_sw2(origin ? 1 : 0);
        d->m_dimAttr.m_byLeaderTerm = BYTE(format);
        d->m_dimAttr.m_byTermEnd = 1;
        d->m_termLength = 3;
        d->m_overshoot = 2;
        d->m_markHeight = 2;
        d->m_pts[0] = p0;
        d->m_pts[1] = p1;
        d->m_pts[2] = p2;
        d->m_pts[3] = p2;
        if (kind == 24) {
            d->m_strAttr.m_str = QStringLiteral("X");
            d->m_yText = QStringLiteral("Y");
        }
        d->ckChxEntPnt(root(), nullptr, 1, nullptr);
        d->ckCalReg2D(nullptr, root());
        return d;
    }
};

// The hidden origin (kind 24, second switch off): no points, not selectable, no figure, no
// text; shown, it has all of them. Moving its line does nothing.
TEST_F(DimzValueTest, HiddenOrigin) {
    for (bool shown : {false, true}) {
        SCOPED_TRACE(shown);
        auto d = dim(24, {5, 5}, {0, 0}, {5, 5}, 0, shown);
        tagDVT2D pts[4];
        EXPECT_EQ(d->ckGetFeatureVts(pts), shown ? 4 : 0);
        int count = -1;
        EXPECT_EQ(d->ckGetDrawExVts(pts, &count, 0), shown ? 1 : 0);
        EXPECT_EQ(count, shown ? 3 : 0);
        EXPECT_EQ(d->coIsSelPossible() != 0, shown);
        EXPECT_EQ(d->m_pDrawFig != nullptr, shown);
        EXPECT_EQ(d->ckDimDisplayText(root(), 0).isEmpty(), !shown);
        const tagDVT2D at{5, 5};
        EXPECT_EQ(d->ckSelect(&at, nullptr, nullptr) != 0, shown);
        const tagDVT2D before[4] = {d->m_pts[0], d->m_pts[1], d->m_pts[2], d->m_pts[3]};
        tagDVT2D g{9, 9};
        EXPECT_EQ(d->ckMoveDimLine(root(), &g, 0), 0);
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(near(d->m_pts[i], before[i], 0.0)) << i;
    }
}

// The joined texts of every value format, half and full width, with and without end marks.
TEST_F(DimzValueTest, ValueFormats) {
    const QString x = QStringLiteral("12.50"), y = QStringLiteral("3.25");
    struct Case {
        int format;
        bool full;
        const char16_t* want;
    };
    const Case cases[] = {
        {0, false, u"X=12.50\r\nY=3.25"},
        {1, false, u"X 12.50\r\nY 3.25"},
        {2, false, u"X=12.50 Y=3.25"},
        {3, false, u"X 12.50 Y 3.25"},
        {4, false, u"(12.50, 3.25)"},
        {5, false, u"12.50,3.25"},
        {6, false, u"12.50\r\n3.25"},
        {0, true, u"\uFF38\uFF1D12.50\r\n\uFF39\uFF1D3.25"},
        {1, true, u"\uFF38 12.50\r\n\uFF39 3.25"},
        {2, true, u"\uFF38\uFF1D12.50\u3000\uFF39\uFF1D3.25"},
        {4, true, u"\uFF0812.50, 3.25\uFF09"},
        {5, true, u"12.50\uFF0C3.25"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CZlDimz::s_ckFormatDimzText(c.format, c.full, x, y, false), QString::fromUtf16(c.want))
            << c.format << " " << c.full;
    EXPECT_EQ(CZlDimz::s_ckFormatDimzText(4, false, x, y, true),
              QStringLiteral("(12.50\uE08C, 3.25\uE08C)"));

    // Kind 25 shows both values; kind 26 one.
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        auto d = dim(25, {s, s}, {13.5 * s, 4.25 * s}, {20 * s, 10 * s}, 4);
        const QString want = QStringLiteral("(") + d->ckGetDimnAutoValueStr(root(), 0) + QStringLiteral(", ") +
                             d->ckGetDimnAutoValueStr(root(), 1) + QStringLiteral(")");
        EXPECT_EQ(d->ckCalDimzValueStr(root(), 0), want);
        EXPECT_EQ(d->m_yText, d->ckGetDimnAutoValueStr(root(), 1));
        // Kind 26 shows its own label alone.
        auto one = dim(26, {s, s}, {13.5 * s, 4.25 * s}, {20 * s, 10 * s}, 4);
        one->m_strAttr.m_str = QStringLiteral("P1");
        EXPECT_EQ(one->ckCalDimzValueStr(root(), 1), QStringLiteral("P1"));
    }
}

// The origin's figure: two axis arrows 3.5 marks long from the corners M away from p0, two
// circles, and its texts beside the arrows; the second text box can be picked.
TEST_F(DimzValueTest, OriginFigureAndTexts) {
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        auto d = dim(24, {s, 2 * s}, {0, 0}, {s, 2 * s});
        ASSERT_TRUE(d->m_pDrawFig);
        EXPECT_EQ(d->m_pDrawFig->ckGetCn(), 10);
        tagDVT2D t1, t2;
        ASSERT_EQ(d->ckGetDimzOrgTextVt(&base, &t1, &t2, nullptr), 1);
        EXPECT_TRUE(near(t1, {s + 10.5, 2 * s - 2}, 1e-9 * s));
        EXPECT_TRUE(near(t2, {s - 2, 2 * s + 10.5}, 1e-9 * s));
        EXPECT_EQ(d->m_strAttr.m_font.m_byPlace, 4);
        // Both boxes lie in the region, and a pick in the second one hits part 0.
        for (const tagDVT2D* box : {d->m_textBox, d->m_yTextBox})
            for (int k = 0; k < 4; ++k) EXPECT_TRUE(d->m_reg.kIsInSide(box[k], 1e-9 * s)) << k;
        const tagDVT2D in = dimgeo::mid(d->m_yTextBox[0], d->m_yTextBox[2]);
        int part = -1;
        double dist = -1;
        EXPECT_EQ(d->ckSelect(&in, &part, &dist), 1);
        EXPECT_EQ(part, 0);
        auto other = dim(25, {0, 0}, {s, s}, {2 * s, 2 * s});
        EXPECT_EQ(other->ckGetDimzOrgTextVt(&base, &t1, &t2, nullptr), 0);
    }
}

// Standard offsets of kind 26 by the direction from p1 to the text.
TEST_F(DimzValueTest, StandardOffsetOfOneValue) {
    struct Case {
        tagDVT2D text;
        int code;
        tagDVT2D off;
    };
    const Case cases[] = {
        {{10, 0}, 2, {1, 0}},  {{-10, 0}, 8, {-1, 0}}, {{0, 10}, 4, {0, 1}}, {{0, -10}, 6, {0, -1}},
        {{-1, -1}, 6, {0, -1}}, {{-1, 1}, 4, {0, 1}},  {{1, -1}, 6, {0, -1}}, {{1, 1}, 4, {0, 1}},
    };
    for (double s : {1e-3, 1.0, 1e7}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(s) + " " + std::to_string(c.code));
            auto d = dim(26, {0, 0}, {s, s}, {s + c.text.x * s, s + c.text.y * s});
            const _CZlFont& f = d->m_strAttr.m_font;
            EXPECT_EQ(f.m_byPlace, c.code);
            EXPECT_TRUE(near({f.m_dRefOffX, f.m_dRefOffY}, c.off, 1e-12));
            EXPECT_TRUE(near(f.m_vtDir, {1, 0}, 0.0));
        }
    }
}

// Turning the leader about p1 towards a point keeps its length; transforms come back.
TEST_F(DimzValueTest, MoveLineAndTransforms) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> U(-1.0, 1.0);
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        for (int k = 0; k < 10; ++k) {
            SCOPED_TRACE(std::to_string(s) + " #" + std::to_string(k));
            const int kind = 25 + k % 2;
            auto d = dim(kind, {U(rng) * s, U(rng) * s}, {U(rng) * s, U(rng) * s}, {U(rng) * s, U(rng) * s});
            const tagDVT2D p1 = d->m_pts[1];
            const double r2 = dimgeo::dist(d->m_pts[2], p1), r3 = dimgeo::dist(d->m_pts[3], p1);
            tagDVT2D g{U(rng) * s, U(rng) * s};
            ASSERT_EQ(d->ckMoveDimLine(root(), &g, 0), 1);
            EXPECT_NEAR(dimgeo::dist(d->m_pts[2], p1), r2, 1e-9 * s);
            if (r3 > 1e-6 * s) {
                EXPECT_NEAR(dimgeo::dist(d->m_pts[3], p1), r3, 1e-9 * s);
                const tagDVT2D a = dimgeo::dimUnit(dimgeo::sub(d->m_pts[3], p1));
                const tagDVT2D b = dimgeo::dimUnit(dimgeo::sub(g, p1));
                EXPECT_TRUE(near(a, b, 1e-6)) << "towards the pick";
            }
            const tagDVT2D before[4] = {d->m_pts[0], d->m_pts[1], d->m_pts[2], d->m_pts[3]};
            const tagDVT2D c{0.3 * s, -0.7 * s};
            d->ckRotate(&c, std::sin(0.7), std::cos(0.7), root());
            d->ckRotate(&c, std::sin(-0.7), std::cos(-0.7), root());
            d->ckMirror(&c, std::sin(0.3), std::cos(0.3), root());
            d->ckMirror(&c, std::sin(0.3), std::cos(0.3), root());
            d->_ckMirror(0.25 * s);
            d->_ckMirror(0.25 * s);
            d->ckScale(&c, 3.0, root());
            d->ckScale(&c, 1.0 / 3.0, root());
            d->ckMove(s, -s);
            d->ckMove(-s, s);
            for (int i = 0; i < 4; ++i) EXPECT_TRUE(near(d->m_pts[i], before[i], 1e-9 * s)) << i;
        }
    }
}

// A scaled kind 25 rewrites both values; a fixed text keeps them.
TEST_F(DimzValueTest, ScalingRewritesBothValues) {
    for (bool fixed : {false, true}) {
        SCOPED_TRACE(fixed);
        auto d = dim(25, {0, 0}, {10, 20}, {30, 30}, 4);
        d->ckCalDimzValueStr(root(), 0);
        const QString x = d->m_strAttr.m_str, y = d->m_yText;
        d->m_dimAttr.ckSetDimA_textFlag(fixed ? 1 : 0);
        const tagDVT2D c{0, 0};
        d->ckScale(&c, 2.0, root());
        if (fixed) {
            EXPECT_EQ(d->m_strAttr.m_str, x);
            EXPECT_EQ(d->m_yText, y);
        } else {
            EXPECT_EQ(d->m_strAttr.m_str, QStringLiteral("20.00"));
            EXPECT_EQ(d->m_yText, QStringLiteral("40.00"));
        }
    }
}

// A turned kind 25 rewrites both values (a quarter turn about the origin: X 10, Y 20 become
// X -20, Y 10); a fixed text keeps them.
TEST_F(DimzValueTest, TurningRewritesBothValues) {
    for (bool fixed : {false, true}) {
        SCOPED_TRACE(fixed);
        auto d = dim(25, {0, 0}, {10, 20}, {30, 30}, 4);
        d->ckCalDimzValueStr(root(), 0);
        const QString x = d->m_strAttr.m_str, y = d->m_yText;
        d->m_dimAttr.ckSetDimA_textFlag(fixed ? 1 : 0);
        const tagDVT2D c{0, 0};
        d->ckRotate(&c, 1.0, 0.0, root());
        if (fixed) {
            EXPECT_EQ(d->m_strAttr.m_str, x);
            EXPECT_EQ(d->m_yText, y);
        } else {
            EXPECT_EQ(d->m_strAttr.m_str, QStringLiteral("-20.00"));
            EXPECT_EQ(d->m_yText, QStringLiteral("10.00"));
        }
    }
}

// The second value positions stand apart: selector 1 needs both Y positions and ignores the
// value text's.
TEST_F(DimzValueTest, SecondValuePositions) {
    auto d = dim(25, {0, 0}, {10, 20}, {30, 30});
    d->ckSetValPost(0, 0, 0);
    EXPECT_EQ(d->ckIsValidValPost(0), 1);
    EXPECT_EQ(d->ckIsValidValPost(1), 0);
    d->ckSetValPost(2, -1, 1);
    EXPECT_EQ(d->ckIsValidValPos(1), 0);
    d->ckSetValPost(200, 300, 1);
    EXPECT_EQ(d->ckIsValidValPost(1), 1) << "no length check for the Y text";
    d->ckClearValPost(1);
    EXPECT_EQ(d->ckGetValPostTop(1), -1);
    EXPECT_EQ(d->ckGetValPostTop(0), 0);
}

// The point buffers are each dimension's own: one's stays valid after another's call.
TEST_F(DimzValueTest, FeaturePointStorageIsPerObject) {
    auto a = dim(25, {0, 0}, {1, 2}, {3, 4});
    auto b = dim(24, {5, 6}, {7, 8}, {5, 6});
    int n = 0, flag = 0;
    BYTE* kinds = nullptr;
    const tagDVT2D* pa = a->ckGetPaFeatureVts(&n, &kinds, &flag);
    const BYTE* ka = kinds;
    const tagDVT2D* pb = b->ckGetPaFeatureVts(&n, &kinds, &flag);
    EXPECT_NE(pa, pb);
    EXPECT_EQ(n, 4);
    EXPECT_TRUE(near(pa[1], {1, 2}, 0.0));
    EXPECT_EQ(std::vector<BYTE>(ka, ka + 4), (std::vector<BYTE>{255, 0, 0, 0}));
    EXPECT_EQ(std::vector<BYTE>(kinds, kinds + 4), (std::vector<BYTE>{0, 0, 0, 0}));
}

// Attribute exchange through the reused bytes: the dimension-line byte's low bits switch the
// line, its top bit hides the origin; the origin has no format or mark to change.
TEST_F(DimzValueTest, Attributes) {
    auto o = dim(24, {0, 0}, {0, 0}, {0, 0}, 3);
    {
        CZlDimExAttr attr;
        o->ckGetCZlDimExAttr(&base, &attr);
        attr.m_byCoordFormat = 5;
        _CZlDimExMap map;
        map.m_by[32] = 1;
        o->ckChxCZlDimExAttr(root(), &attr, &map);
        EXPECT_EQ(o->ckValueFormat(), 3);
    }
    auto d = dim(25, {0, 0}, {1, 1}, {2, 2}, 3);
    CZlDimExAttr attr;
    d->ckGetCZlDimExAttr(&base, &attr);
    EXPECT_EQ(attr.m_byCoordFormat, 3);
    EXPECT_EQ(attr.m_byCoordMark, 1);
    EXPECT_EQ(attr.m_byCoordDimLine, 1);
    EXPECT_EQ(attr.m_dCoordMarkHeight, 2.0);
    _CZlDimExMap map;
    for (int b : {31, 32, 33, 34}) map.m_by[b] = 1;
    attr.m_byCoordDimLine = 0x80;
    attr.m_byCoordFormat = 5;
    attr.m_byCoordMark = 2;
    attr.m_dCoordMarkHeight = 4;
    EXPECT_EQ(d->ckIsSameCZlDimExAttr(&attr, &map), 0);
    d->ckChxCZlDimExAttr(root(), &attr, &map);
    EXPECT_EQ(d->m_dimAttr.kmDimA_sw1(), 0);
    EXPECT_EQ(d->m_dimAttr.kmDimA_sw2(), 0);
    EXPECT_EQ(d->ckValueFormat(), 5);
    EXPECT_EQ(d->ckMarkKind(), 2);
    EXPECT_EQ(d->m_markHeight, 4.0);
    attr.m_byCoordDimLine = 0;
    EXPECT_EQ(d->ckIsSameCZlDimExAttr(&attr, &map), 1);
    attr.m_byCoordDimLine = 1;
    d->ckChxCZlDimExAttr(root(), &attr, &map);
    EXPECT_EQ(d->m_dimAttr.kmDimA_sw1(), 1);
    EXPECT_EQ(d->m_dimAttr.kmDimA_sw2(), 1);
}

} // namespace dimz_value_tests
