// Ordinate dimensions: the point computation with span, gap and shift line, the cell shift of
// the value text, the ordinate modes, the origin dimension, moving the dimension line, the
// split, the grip, the transforms and the feature points, at several scales.

#include "tests/db/text_dimrad_support.h"

#include "db/core/sub_ent.h"
#include "db/geom/sub_marks.h"
#include "db/geom/scan_crs.h"
#include "db/text/dim_geo.h"
#include "db/text/dimo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>

namespace dimo_tests {

using namespace dimradtest;
using dimgeo::add;
using dimgeo::dist;
using dimgeo::mul;
using dimgeo::sub;

class DimoTest : public dimltest::DimlTest {
protected:
    // The ordinate of p1 from the origin p0 along x, with the base line at height y: gap 1,
    // overshoot 2, mark 3, one decimal; the span's reference point 10 units beyond the line.
    std::unique_ptr<CZlDimo> dim(const tagDVT2D& p0, const tagDVT2D& p1, double y, double span = 0.0,
                                 double shiftL = 0.0, double shiftH = 0.0) {
        auto d = std::make_unique<CZlDimo>();
        commonAttrs(*d, 7);
        d->m_dimAttr.ckSetDimA_UnitDisp(0);
        d->m_dimAttr.m_byDecimals = 1;
        d->m_dimAttr.m_byTermStart = 0; // mould digits
        d->m_dimAttr.m_byTermEnd = 1;
        d->m_strAttr.m_font.m_vtDir = {0, 1};
        _CZlDimo& r = d->m_dimo;
        r.dimDistance = 1;
        r.overshoot = 2;
        r.termLength = 3;
        r.span = span;
        r.shiftLength = shiftL;
        r.shiftHeight = shiftH;
        tagDVT2D* p = r.pts;
        p[0] = p0;
        p[1] = p1;
        p[2] = {p0.x, y};
        p[3] = {p1.x, y};
        const double side = y >= p1.y ? 1.0 : -1.0;
        p[7] = {p1.x, y + side * 10 * std::max(1.0, std::fabs(y - p1.y))};
        d->ckChxEntPnt(root(), nullptr, 1, nullptr);
        d->ckCalReg2D(nullptr, root());
        return d;
    }
    static std::vector<const CZlSubEnt*> pieces(CZlDim& d, UINT flags) { return piecesWith(d, flags); }
    static tagDVT2D unit(const tagDVT2D& v) { return dimgeo::dimUnit(v); }
};

// Points: P4 on the dimension line (P3 with span 0, else the span towards the reference
// point), P5 the gap from P1 towards P4, P6 the shift line and its jog, P8 the overshoot and
// the cell shift beyond P6; random placements at every scale.
TEST_F(DimoTest, PointsFollowSpanGapAndShift) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> U(-1.0, 1.0);
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        for (int k = 0; k < 20; ++k) {
            SCOPED_TRACE(std::to_string(s) + " #" + std::to_string(k));
            const tagDVT2D p0{U(rng) * s, U(rng) * s};
            const tagDVT2D p1{U(rng) * s, U(rng) * s};
            const double y = p1.y + (k % 2 ? 1 : -1) * (0.2 + std::fabs(U(rng))) * s;
            const double span = (k % 3) * 0.1 * s, sl = (k % 4 == 0) ? 0.0 : 0.05 * s;
            const double sh = (k % 5 == 0) ? 0.0 : U(rng) * 0.05 * s;
            auto d = dim(p0, p1, y, span, sl, sh);
            const tagDVT2D* p = d->m_dimo.pts;
            const double tol = 1e-9 * s + 1e-9;
            const double side = y >= p1.y ? 1.0 : -1.0;
            EXPECT_TRUE(near(p[4], {p[3].x, p[3].y + side * span}, tol)) << "span towards the reference point";
            EXPECT_NEAR(dist(p[5], p[1]), std::min(1.0, dist(p[4], p[1])), tol);
            // Along the extension, or towards P7 when the gap swallows it.
            const tagDVT2D u{0.0, side};
            // The jog is turned to the reading side: (h, 0) along a vertical extension.
            EXPECT_TRUE(near(p[6], add(add(p[4], mul(u, sl)), {sh, 0.0}), tol));
            const tagDVT2D a = add(p[6], mul(u, 2.0));
            EXPECT_NEAR(std::fabs(p[8].x - a.x), 0.0, tol);
            EXPECT_NEAR(std::fabs(d->ckGetDimnAutoValue(0) - std::fabs(p1.x - p0.x)), 0.0, tol);
        }
    }
}

// The rows of the ordinate table: span 0 gives P4 = P3; no shift gives P6 = P4; "12.5" with
// four mould digits shifts the text two cells beyond P6 + overshoot; mode 0 runs the line on
// under the text, modes 1 and 2 end it at P8.
TEST_F(DimoTest, OrdinateTable) {
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        env()->kSetEnvDimMode_ordd(1);
        auto d = dim({0, 0}, {12.5, 5}, 20);
        const tagDVT2D* p = d->m_dimo.pts;
        EXPECT_TRUE(near(p[4], p[3], 0.0));
        EXPECT_TRUE(near(p[6], p[4], 0.0));
        EXPECT_EQ(d->m_strAttr.m_str, QStringLiteral("12.5"));
        EXPECT_EQ(d->m_strAttr.m_font.m_byPlace, 2);
        EXPECT_TRUE(near(p[8], {12.5, 22}, 1e-12)) << "no mould digits: no shift";
        d->m_dimAttr.m_byTermStart = 4;
        d->ckChxEntPnt(root(), nullptr, 1, nullptr);
        const _CZlFont& f = d->m_strAttr.m_font;
        const double cell = f.m_dWidth / 2 + f.m_dCharPitch;
        EXPECT_TRUE(near(p[8], {12.5, 22 + 2 * cell}, 1e-12)) << "two cells";
        // Scaled copies: the same at every size (plot scale 1).
        auto big = dim({0, 0}, {12.5 * s, 5 * s}, 20 * s);
        EXPECT_TRUE(near(big->m_dimo.pts[8], {12.5 * s, 20 * s + 2}, 1e-9 * s));

        for (int mode : {0, 1, 2}) {
            env()->kSetEnvDimMode_ordd(mode);
            d->ckChxEntPnt(root(), nullptr, 1, nullptr);
            d->ckCalReg2D(nullptr, root());
            ASSERT_TRUE(d->m_pDrawFig);
            const auto line = pieces(*d, CZlDimo::FIG_LINE);
            ASSERT_EQ(line.size(), 1u);
            const tagDVT2D end = d->m_legs[3];
            if (mode == 0) {
                tyTEXTVOL vol;
                d->ckGetDimTextVol(root(), &vol, 1);
                ASSERT_GT(vol.m_dWidth, 0.0);
                EXPECT_TRUE(near(end, add(p[8], {0.0, vol.m_dWidth}), 1e-9)) << "on under the text";
                EXPECT_EQ(d->m_strAttr.m_font.m_byPlace, 1) << "left-bottom on the line";
            } else {
                EXPECT_TRUE(near(end, p[8], 0.0)) << mode;
                EXPECT_EQ(d->m_strAttr.m_font.m_byPlace, 2);
            }
            EXPECT_EQ(pieces(*d, CZlDimo::FIG_TERM).size(), mode == 2 ? 1u : 0u);
            EXPECT_EQ(pieces(*d, CZlDimo::FIG_BASE).size(), mode == 2 ? 1u : 0u);
        }
    }
}

// A text to the left of its extension (code 8) lines its decimal point up by the digits after
// it, scaled by the decimal ratio; without a point by the cell formula.
TEST_F(DimoTest, CellShiftOfRightAlignedTexts) {
    const double cw = 3.5, cs = 1.0;
    const tagDVT2D u{-1, 0}, a{10, 0};
    struct Case {
        int cells, point, code;
        double k;
    };
    const double r = 0.5; // decimal ratio without a drawing
    const Case cases[] = {
        {2, 1, 2, 2 * (cw / 2 + cs)},
        {0, 1, 2, 0.0},
        {-3, 0, 2, 0.0},
        {2, 1, 8, r * 2 * (cw / 2 + cs)},
        {2, 0, 8, cs + cw / 4 + r * (2 * (cw / 2 + cs) - (cs + cw / 2 + cs))},
    };
    for (const Case& c : cases) {
        const tagDVT2D got = CZlDimo::s_ckCalDimoExtend(nullptr, u, a, c.cells, cw, cs, c.point, c.code);
        EXPECT_TRUE(near(got, {10 - c.k, 0}, 1e-12)) << c.cells << " " << c.point << " " << c.code;
    }
}

// The origin dimension reports terminal kind 3 whatever is stored and draws a circle at P6 in
// mode 2; another dimension draws its stored kind.
TEST_F(DimoTest, OriginDimension) {
    env()->kSetEnvDimMode_ordd(2);
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        auto o = dim({s, 0}, {s, s}, 2 * s);
        EXPECT_EQ(o->ckIsOrigin(), 1);
        CZlDimExAttr attr;
        o->ckGetCZlDimExAttr(&base, &attr);
        EXPECT_EQ(attr.m_byTermStart, 3);
        EXPECT_EQ(o->m_dimAttr.m_byTermEnd, 1) << "the stored kind stays";
        auto term = pieces(*o, CZlDimo::FIG_TERM);
        ASSERT_EQ(term.size(), 1u);
        EXPECT_EQ(static_cast<const CKZlSubTerm*>(term[0])->m_term.m_nKind, 3);

        auto d = dim({0, 0}, {s, s}, 2 * s);
        EXPECT_EQ(d->ckIsOrigin(), 0);
        d->ckGetCZlDimExAttr(&base, &attr);
        EXPECT_EQ(attr.m_byTermStart, 1);
        term = pieces(*d, CZlDimo::FIG_TERM);
        ASSERT_EQ(term.size(), 1u);
        EXPECT_EQ(static_cast<const CKZlSubTerm*>(term[0])->m_term.m_nKind, 1);
    }
}

// An extension of zero length takes its direction from P7; with P7 on the line through P3
// the computation stops after P4 and P5 and keeps P6, P8 and the placement.
TEST_F(DimoTest, ZeroLengthExtension) {
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        auto d = dim({0, 0}, {s, s}, 2 * s);
        tagDVT2D* p = d->m_dimo.pts;
        // The measured point on the base line: P4 = P5 = P1.
        p[1] = p[3];
        p[7] = {p[3].x, p[3].y - 5 * s};
        ASSERT_EQ(d->ckCalDimoVts(root(), p), 1);
        EXPECT_TRUE(near(p[5], p[4], 0.0));
        EXPECT_LT(p[8].y, p[3].y) << "towards P7";
        const tagDVT2D old6 = p[6], old8 = p[8];
        const BYTE place = d->m_strAttr.m_font.m_byPlace;
        p[7] = {p[3].x + 5 * s, p[3].y};
        EXPECT_EQ(d->ckCalDimoVts(root(), p), 0);
        EXPECT_TRUE(near(p[4], p[3], 0.0));
        EXPECT_TRUE(near(p[5], p[1], 0.0));
        EXPECT_TRUE(near(p[6], old6, 0.0));
        EXPECT_TRUE(near(p[8], old8, 0.0));
        EXPECT_EQ(d->m_strAttr.m_font.m_byPlace, place);
    }
}

// Moving the dimension line takes the base line with it: the value stays, P4 lands on the
// foot of the pick on the extension.
TEST_F(DimoTest, MoveDimensionLineKeepsTheValue) {
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        auto d = dim({0, 0}, {3 * s, s}, 2 * s, 0.5 * s);
        const double v = d->ckGetDimnAutoValue(0);
        tagDVT2D g{7 * s, 5 * s};
        ASSERT_EQ(d->ckMoveDimLine(root(), &g, 0), 1);
        const tagDVT2D* p = d->m_dimo.pts;
        EXPECT_NEAR(d->ckGetDimnAutoValue(0), v, 1e-9 * s);
        EXPECT_NEAR(p[4].x, 3 * s, 1e-9 * s);
        EXPECT_NEAR(p[4].y, 5 * s, 1e-9 * s);
        EXPECT_NEAR(p[2].y, p[3].y, 1e-9 * s) << "the base line keeps its direction";
    }
}

// Feature, grip-point and drawing points; the grip sits on the first leader leg longer than
// 1e-6.
TEST_F(DimoTest, FeatureAndGripPoints) {
    auto d = dim({0, 0}, {10, 5}, 20, 0.0, 4.0);
    const tagDVT2D* p = d->m_dimo.pts;
    tagDVT2D f[8];
    ASSERT_EQ(d->ckGetFeatureVts(f), 8);
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(near(f[i], p[i], 0.0)) << i;
    EXPECT_TRUE(near(f[7], p[8], 0.0));
    int n = 0, flag = 9;
    EXPECT_EQ(d->ckGetPaFeatureVts(&n, nullptr, &flag), p);
    EXPECT_EQ(n, 7);
    EXPECT_EQ(flag, 0);
    tagDVT2D ex[8];
    int count = 0;
    d->ckGetDrawExVts(ex, &count, 1);
    ASSERT_EQ(count, 6);
    const tagDVT2D want[6] = {p[1], p[2], p[3], p[4], p[6], p[8]};
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(near(ex[i], want[i], 0.0)) << i;
    d->ckGetDrawExVts(ex, &count, 0);
    EXPECT_EQ(count, 8);

    struct Case {
        const char* what;
        double gap, shift;
        tagDVT2D grip;
    };
    // Leader vertices: P5, P4 (= P3 = (10, 20)), P6, the end of the text line.
    const Case cases[] = {
        {"first leg", 1.0, 4.0, {10, 13}},
        {"no gap room: second leg", 16.0, 4.0, {10, 22}},
        {"third leg", 16.0, 0.0, {10, 20 + 1.0}},
    };
    env()->kSetEnvDimMode_ordd(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto e = dim({0, 0}, {10, 5}, 20, 0.0, c.shift);
        e->m_dimo.dimDistance = c.gap;
        e->ckChxEntPnt(root(), nullptr, 1, nullptr);
        e->ckCalReg2D(nullptr, root());
        CKVt2DMNAr grips;
        ASSERT_EQ(e->czGetCtrlVt(grips), 1);
        EXPECT_TRUE(near({grips[0].x, grips[0].y}, c.grip, 1e-9));
        tagDVT2D to{grips[0].x + 1, grips[0].y + 2};
        EXPECT_EQ(e->czSetCtrlVt(*root(), to, 0, 0), 1);
        EXPECT_TRUE(near(e->m_dimo.pts[1], {11, 7}, 1e-9)) << "the grip moves the dimension";
    }
}

// Splitting off a dimension of another point from the same origin; none on the own
// extension line.
TEST_F(DimoTest, Split) {
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        auto d = dim({0, 0}, {3 * s, s}, 2 * s);
        d->m_dimAttr.ckSetDimA_bflag(1);
        d->m_dimo.breakValue = 5;
        tagDVT2D on{3 * s, -4 * s};
        EXPECT_EQ(d->ckSplitDim(root(), &on, 0, nullptr, 0, 0), nullptr);
        tagDVT2D pt{5 * s, -s};
        std::unique_ptr<CZlDimo> n(static_cast<CZlDimo*>(d->ckSplitDim(root(), &pt, 1, nullptr, 0, 0)));
        ASSERT_TRUE(n);
        EXPECT_TRUE(near(n->m_dimo.pts[1], pt, 0.0));
        EXPECT_TRUE(near(n->m_dimo.pts[3], {5 * s, 2 * s}, 1e-9 * s));
        EXPECT_TRUE(near(n->m_dimo.pts[0], d->m_dimo.pts[0], 0.0));
        EXPECT_EQ(n->m_dimAttr.kmDimA_bflag(), 0);
        EXPECT_EQ(n->m_dimo.breakValue, 0.0);
        EXPECT_NEAR(n->ckGetDimnAutoValue(0), 5 * s, 1e-9 * s);
    }
}

// Transforms come back; the shift line keeps its side through a rotation; the record image
// of both revisions round-trips.
TEST_F(DimoTest, TransformsAndRecords) {
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        auto d = dim({0, 0}, {3 * s, s}, 2 * s, 0.0, 0.5 * s, 0.25 * s);
        const _CZlDimo before = d->m_dimo;
        const tagDVT2D c{0.3 * s, -0.7 * s};
        d->ckRotate(&c, std::sin(0.7), std::cos(0.7), root());
        d->ckRotate(&c, std::sin(-0.7), std::cos(-0.7), root());
        d->ckMirror(&c, std::sin(0.3), std::cos(0.3), root());
        d->ckMirror(&c, std::sin(0.3), std::cos(0.3), root());
        d->ckScale(&c, 3.0, root());
        d->ckScale(&c, 1.0 / 3.0, root());
        d->ckMove(s, -s);
        d->ckMove(-s, s);
        for (int i = 0; i < _CZlDimo::kPtCn; ++i) EXPECT_TRUE(near(d->m_dimo.pts[i], before.pts[i], 1e-9 * s)) << i;
        EXPECT_EQ(d->m_dimo.shiftHeight, before.shiftHeight);
        d->cvAnnScale(root(), 2.0);
        EXPECT_EQ(d->m_dimo.shiftLength, 2 * before.shiftLength);
        EXPECT_EQ(d->m_dimo.breakValue, before.breakValue);

        std::unique_ptr<CZlDimo> copy(static_cast<CZlDimo*>(d->ckDup(root())));
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->ckType(), 14);
        BYTE a[_CZlDimo::kImageSize], b[_CZlDimo::kImageSize];
        d->m_dimo.coToImage(a);
        copy->m_dimo.coToImage(b);
        EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
        _CZlDimo old;
        old.coFromImage(a, _CZlDimo::kImageSizeOld);
        EXPECT_EQ(old.termLength, 0.0);
        EXPECT_EQ(old.breakValue, d->m_dimo.breakValue);
    }
}

// Attribute exchange: the mould digits live in the first terminal byte, the mode-2 terminal
// in the second.
TEST_F(DimoTest, Attributes) {
    auto d = dim({0, 0}, {10, 5}, 20);
    CZlDimExAttr attr;
    d->ckGetCZlDimExAttr(&base, &attr);
    attr.m_byMouldDigits = 5;
    attr.m_byTermStart = 2;
    attr.m_dShiftLineLength = 7;
    attr.m_dShiftLineHeight = -2;
    attr.m_dTermLength = 4;
    d->ckPutCZlDimExAttr(&attr);
    EXPECT_EQ(d->m_dimAttr.m_byTermStart, 5);
    EXPECT_EQ(d->m_dimAttr.m_byTermEnd, 2);
    EXPECT_EQ(d->m_dimo.shiftLength, 7);
    EXPECT_EQ(d->m_dimo.shiftHeight, -2);
    _CZlDimExMap map;
    d->ckGetCZlDimExMap(&map, 1);
    EXPECT_EQ(d->ckIsSameCZlDimExAttr(&attr, &map), 1);
    attr.m_byTermStart = 4;
    EXPECT_EQ(d->ckIsSameCZlDimExAttr(&attr, &map), map.ckIsOn(13) ? 0 : 1);
    attr.m_byMouldDigits = 2;
    attr.m_dSpacingDelta = 3;
    d->ckChxCZlDimExAttr(root(), &attr, &map);
    if (map.ckIsOn(26)) {
        EXPECT_EQ(d->m_dimAttr.m_byTermStart, 2);
    }
    if (map.ckIsOn(13)) {
        EXPECT_EQ(d->m_dimAttr.m_byTermEnd, 4);
    }
    if (map.ckIsOn(2)) {
        EXPECT_EQ(d->m_dimo.span, 3.0);
    }
}

} // namespace dimo_tests
