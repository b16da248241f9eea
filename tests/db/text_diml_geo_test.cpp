// Geometry of the linear dimension: base points, span sign, extension lines, text point,
// reference offsets, moving the line, transforms with leaders, attributes and feature points.

#include "db/text/dim_env.h"
#include "tests/db/text_diml_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

using namespace dimltest;

namespace {

using Owned = std::unique_ptr<CZlDiml, CKObjZilDel>;

class DimlGeo : public DimlTest {
protected:
    Owned make(const tagDVT2D& a, const tagDVT2D& b, const tagDVT2D& at, int kind = 0, double span = 0.0,
               const tagDVT2D* dir = nullptr) {
        return Owned(makeDiml(root(), a, b, at, kind, span, dir));
    }
};

// The pipeline at several scales: horizontal, vertical and oblique measured pairs, the line
// above or below; P2-P5, extension lines and the text point follow the rules.
TEST_F(DimlGeo, PointsAtEveryScale) {
    for (double k : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE(k);
        const double tol = 1e-9 * std::max(1.0, k);
        // Paper lengths follow the plot scale k.
        env()->ckSetPScaleEx(k);
        // Horizontal pair, line above through y = 20k.
        const tagDVT2D x{1, 0};
        Owned h = make({0, 0}, {100 * k, 5 * k}, {50 * k, 20 * k}, 0, 0.0, &x);
        const tagDVT2D* p = h->m_diml.pts;
        EXPECT_TRUE(near(p[2], {0, 20 * k}, tol));
        EXPECT_TRUE(near(p[3], {100 * k, 20 * k}, tol));
        EXPECT_TRUE(near(p[4], p[2], tol) && near(p[5], p[3], tol));
        // Extension lines start 1 from the measured points and run 2 beyond the line.
        EXPECT_TRUE(near(p[6], {0, k}, tol));
        EXPECT_TRUE(near(p[7], {100 * k, 6 * k}, tol));
        EXPECT_TRUE(near(p[8], {0, 22 * k}, tol));
        EXPECT_TRUE(near(p[9], {100 * k, 22 * k}, tol));
        EXPECT_TRUE(near(p[10], {50 * k, 20 * k}, tol));
        EXPECT_TRUE(near(p[11], p[10], tol) && near(p[12], p[10], tol));
        EXPECT_TRUE(near(h->m_diml.extDir, {0, 1}, 1e-12));

        // Vertical base line: the feet keep the measured y.
        Owned v = make({0, 0}, {0, 50 * k}, {-30 * k, 10 * k});
        EXPECT_TRUE(near(v->m_diml.pts[2], {-30 * k, 0}, tol));
        EXPECT_TRUE(near(v->m_diml.pts[3], {-30 * k, 50 * k}, tol));

        // Oblique: the feet on the line through the position along a-b.
        Owned o = make({0, 0}, {30 * k, 40 * k}, {-40 * k, 30 * k});
        const tagDVT2D* q = o->m_diml.pts;
        EXPECT_TRUE(near(q[2], {-40 * k, 30 * k}, tol));
        EXPECT_TRUE(near(q[3], {-10 * k, 70 * k}, tol));
        // A text along the line, readable.
        EXPECT_NEAR(o->m_strAttr.m_font.m_vtDir.x, 0.6, 1e-12);
        EXPECT_NEAR(o->m_strAttr.m_font.m_vtDir.y, 0.8, 1e-12);
    }
}

// A measured point on the dimension line gets an extension of the overshoot along the
// up-normal (both on the line) or a copy of the other one; a gap larger than the distance
// starts the extension at the line.
TEST_F(DimlGeo, DegenerateExtensions) {
    // Both measured points on the line.
    Owned both = make({0, 0}, {100, 0}, {50, 0});
    EXPECT_TRUE(near(both->m_diml.pts[8], {0, 2}));
    EXPECT_TRUE(near(both->m_diml.pts[9], {100, 2}));
    // The second point on the line: its extension copies the first one.
    const tagDVT2D x{1, 0};
    Owned second = make({0, -10}, {100, 0}, {50, 0}, 0, 0.0, &x);
    EXPECT_TRUE(near(second->m_diml.pts[9], {100, 2}));
    EXPECT_TRUE(near(second->m_diml.pts[8], {0, 2}));
    // Gap 1 larger than the distance 0.5: the extension starts at the dimension line.
    Owned gap = make({0, 0}, {100, 0}, {50, 0.5});
    EXPECT_TRUE(near(gap->m_diml.pts[6], gap->m_diml.pts[4]));
    EXPECT_TRUE(near(gap->m_diml.pts[8], {0, 2.5}));
    // Equal gap and distance: the point at the gap, which is the line itself.
    Owned equal = make({0, 0}, {100, 0}, {50, 1});
    EXPECT_TRUE(near(equal->m_diml.pts[6], {0, 1}));
}

// The span's side follows the reference point: below a horizontal base line negative, on
// it positive; the same on vertical and oblique lines.
TEST_F(DimlGeo, SpanSignFollowsTheReferencePoint) {
    struct Case {
        tagDVT2D b, r;
        double sign;
    } cases[] = {
        {{100, 0}, {50, -5}, -1},   // horizontal, below
        {{100, 0}, {50, 0}, 1},     // on the line counts as above
        {{100, 0}, {50, 5}, 1},     // above
        {{0, 100}, {-5, 50}, -1},   // vertical, left
        {{0, 100}, {5, 50}, 1},     // vertical, right
        {{100, 100}, {60, 40}, -1}, // oblique, below
        {{100, 100}, {40, 60}, 1},  // oblique, above
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r.x << "," << c.r.y);
        auto d = Owned(new CZlDiml());
        d->m_dimAttr.m_byKind = 0;
        tagDVT2D p[13] = {};
        p[0] = {0, 0};
        p[1] = c.b;
        p[2] = p[0];
        p[3] = p[1];
        const double span = 10.0;
        d->ckCalDimlSpanPoint(&base, 0, p, c.r, span, nullptr);
        const tagDVT2D mv{p[4].x - p[2].x, p[4].y - p[2].y};
        // The line moved 10 towards the reference point's side.
        EXPECT_NEAR(std::hypot(mv.x, mv.y), 10.0, 1e-12);
        const double side = (c.b.x - 0) * (c.r.y - 0) - (c.b.y - 0) * (c.r.x - 0);
        const double moved = c.b.x * mv.y - c.b.y * mv.x;
        if (c.sign > 0 && side == 0) EXPECT_GE(mv.x + mv.y, 0);
        else EXPECT_GT(moved * side, 0);
        // The stored span is not touched by the computation.
        EXPECT_EQ(span, 10.0);
    }
    // With a previous span: the span keeps the side of the previous one's reference rule.
    auto d = Owned(new CZlDiml());
    tagDVT2D p[13] = {};
    p[1] = {100, 0};
    p[3] = {100, 0};
    double b = 5, sn = 0, cs = 1;
    const double prev = -3;
    const tagDVT2D r{50, 4};
    d->ckCalDimlSpan(0, 1, p, &r, &b, &sn, &cs, &prev);
    EXPECT_EQ(b, -5); // (R.y - P2.y) x prev < 0 negates
}

// The reference offset: a text as long as the base line (within 1e-8) fits; a longer one
// moves out to the extension ends; text mode 3 on a horizontal line is placed as mode 0 and
// written horizontally, on an oblique line centred (code 5).
TEST_F(DimlGeo, TextReferenceOffsetByModeAndFit) {
    Owned d = make({0, 0}, {100, 0}, {50, 20});
    const tagDVT2D* p = d->m_diml.pts;
    double x = 0, y = 0;
    struct Case {
        int mode;
        double w;
        int code;
        tagDVT2D off;
    } cases[] = {
        {0, 100.0, 4, {0, 1}},         // exactly as long: fits, offset t up
        {0, 100.0 + 5e-9, 4, {0, 1}},  // within 1e-8 still fits
        {0, 100.1, 4, {0, 3}},         // outside: to the extension ends (2 above) plus t
        {1, 50.0, 5, {0, 0}},          // centred in the break
        {2, 50.0, 5, {0, 0}},
        {3, 50.0, 4, {0, 1}},          // horizontal line: as mode 0
        {2, 120.0, 5, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " w " << c.w);
        env()->kSetEnvDimMode_sstd(c.mode);
        EXPECT_EQ(d->ckCalDimLnTextRefOffset(&base, p, c.w, &x, &y), c.code);
        EXPECT_NEAR(x, c.off.x, 1e-12);
        EXPECT_NEAR(y, c.off.y, 1e-12);
        EXPECT_EQ(d->m_strAttr.m_font.m_byPlace, c.code);
    }
    // Mode 3: horizontal text on any line; on an oblique line centred.
    env()->kSetEnvDimMode_sstd(3);
    Owned o = make({0, 0}, {60, 80}, {-40, 30});
    EXPECT_TRUE(near(o->m_strAttr.m_font.m_vtDir, {1, 0}));
    EXPECT_EQ(o->ckCalDimLnTextRefOffset(&base, o->m_diml.pts, 10.0, &x, &y), 5);
    // Plot scale 1/50: offsets are stored as paper lengths.
    env()->kSetEnvDimMode_sstd(0);
    env()->ckSetPScaleEx(50.0);
    Owned big = make({0, 0}, {5000, 0}, {2500, 1000});
    EXPECT_EQ(big->ckCalDimLnTextRefOffset(&base, big->m_diml.pts, 100.0, &x, &y), 4);
    EXPECT_NEAR(y, 1.0, 1e-12);
}

// Run kinds: the text sits at the line's end (code 7 or 1) or along the extension line.
TEST_F(DimlGeo, RunTextOffset) {
    Owned d = make({0, 0}, {100, 0}, {50, 20}, 3);
    d->m_dimAttr.m_byTermEnd = 1;
    const tagDVT2D* p = d->m_diml.pts;
    EXPECT_TRUE(near(p[10], p[5]));
    double x = 0, y = 0;
    const int code = d->ckCalDimLnTextRefOffset(&base, p, 20.0, &x, &y);
    // l = 3 cos 10, a = 3.5: back from P5 by l + a / 2, and t up.
    EXPECT_EQ(code, 7);
    EXPECT_NEAR(x, -(3 * std::cos(std::numbers::pi / 18) + 1.75), 1e-9);
    EXPECT_NEAR(y, 1.0, 1e-12);
    env()->kSetEnvDimMode_srun(1);
    EXPECT_EQ(d->ckCalDimLnTextRefOffset(&base, p, 20.0, &x, &y), 2);
    EXPECT_NEAR(y, 2.0 + 1.0, 1e-12); // P9 - P5 plus t along the extension
}

// Moving the dimension line: through a point on the same side keeps the span's sign,
// across the measured points flips it; a line without length is refused.
TEST_F(DimlGeo, MoveDimLineFlipsSpanAcrossTheMeasuredPoints) {
    Owned d = make({0, 0}, {100, 0}, {50, 20}, 0, 5.0);
    const double y0 = d->m_diml.pts[4].y;
    tagDVT2D g{40, 30};
    ASSERT_EQ(d->ckMoveDimLine(root(), &g, 0), 1);
    EXPECT_GT(d->m_diml.span, 0);
    EXPECT_GT(d->m_diml.pts[4].y, y0);
    g = {40, -30};
    ASSERT_EQ(d->ckMoveDimLine(root(), &g, 0), 1);
    EXPECT_LT(d->m_diml.span, 0);
    EXPECT_LT(d->m_diml.pts[4].y, 0);
    Owned zero = make({0, 0}, {0, 0}, {0, 10});
    EXPECT_EQ(zero->ckMoveDimLine(root(), &g, 0), 0);
}

// Free leaders: rotation keeps the text readable; a horizontal mirror turns code 7 into 1
// and leader mode 3 into 2.
TEST_F(DimlGeo, LeaderTextsStayReadableUnderTransforms) {
    for (double deg : {0.0, 90.0, 135.0, 180.0, 270.0, 300.0}) {
        SCOPED_TRACE(deg);
        Owned d = make({0, 0}, {100, 0}, {50, 20});
        d->m_diml.pts[12] = {70, 40};
        d->ckCalRefOffset_LlinFree(&base, {1, 0});
        ASSERT_EQ(d->m_dimAttr.m_byLeaderMode, 2);
        const double a = deg * std::numbers::pi / 180;
        const tagDVT2D c{0, 0};
        d->ckRotate(&c, std::sin(a), std::cos(a), root());
        EXPECT_GE(d->m_strAttr.m_font.m_vtDir.x, 0.0);
        EXPECT_NEAR(std::hypot(d->m_strAttr.m_font.m_vtDir.x, d->m_strAttr.m_font.m_vtDir.y), 1.0, 1e-12);
    }
    Owned m = make({0, 0}, {100, 0}, {50, 20});
    m->m_diml.pts[12] = {30, 40};
    m->ckCalRefOffset_LlinFree(&base, {-1, 0});
    ASSERT_EQ(m->m_dimAttr.m_byLeaderMode, 3);
    ASSERT_EQ(m->m_strAttr.m_font.m_byPlace, 7);
    m->_ckMirror(0.0);
    EXPECT_EQ(m->m_dimAttr.m_byLeaderMode, 2);
    EXPECT_EQ(m->m_strAttr.m_font.m_byPlace, 1);
    EXPECT_TRUE(near(m->m_diml.pts[0], {0, 0}));
    EXPECT_TRUE(near(m->m_diml.pts[2], {0, -20}));
}

// Spacing changes: the same value keeps no previous span; a new value on the other side
// flips the position point of kinds 0-2.
TEST_F(DimlGeo, SpacingChangeAndPreviousSpan) {
    Owned d = make({0, 0}, {100, 0}, {50, 20}, 0, 5.0);
    CZlDimExAttr attr;
    d->ckGetCZlDimExAttr(&base, &attr);
    EXPECT_EQ(attr.m_dSpacing, 5.0);
    EXPECT_EQ(attr.m_dDimDistance, 1.0);
    _CZlDimExMap map;
    std::fill(std::begin(map.m_by), std::end(map.m_by), BYTE(0));
    map.m_by[1] = 1;
    attr.m_dSpacing = 5.0 + 1e-11;
    d->m_prevSpan = std::make_unique<double>(2.0);
    d->ckChxCZlDimExAttr(root(), &attr, &map);
    EXPECT_EQ(d->m_prevSpan, nullptr);
    EXPECT_EQ(d->m_diml.span, 5.0);

    attr.m_dSpacing = -5.0;
    const tagDVT2D p11 = d->m_diml.pts[11];
    d->ckChxCZlDimExAttr(root(), &attr, &map);
    ASSERT_NE(d->m_prevSpan, nullptr);
    EXPECT_EQ(*d->m_prevSpan, 5.0);
    EXPECT_EQ(d->m_diml.span, -5.0);
    // P11 went to the other side of the base line.
    EXPECT_LT((d->m_diml.pts[11].y - d->m_diml.pts[2].y) * (p11.y - d->m_diml.pts[2].y), 0);
    // One re-computation consumes it.
    d->ckChxEntPnt(root(), nullptr, 1, nullptr);
    EXPECT_EQ(d->m_prevSpan, nullptr);
}

// Attributes in and out: sizes of the record, both mark and shaft lengths from one value.
TEST_F(DimlGeo, AttributeRecordRoundTrip) {
    Owned d = make({0, 0}, {100, 0}, {50, 20});
    CZlDimExAttr a;
    d->ckGetCZlDimExAttr(&base, &a);
    a.m_dTermLength = 4.5;
    a.m_dShaftLength = 7.0;
    a.m_dOvershoot = 2.5;
    d->ckPutCZlDimExAttr(&a);
    EXPECT_EQ(d->m_diml.termLengthStart, 4.5);
    EXPECT_EQ(d->m_diml.termLengthEnd, 4.5);
    EXPECT_EQ(d->m_diml.shaftLength, 7.0);
    EXPECT_EQ(d->m_diml.shaftLength2, 7.0);
    _CZlDimExMap map;
    std::fill(std::begin(map.m_by), std::end(map.m_by), BYTE(0));
    map.m_by[3] = 1;
    EXPECT_EQ(d->ckIsSameCZlDimExAttr(&a, &map), 1);
    a.m_dOvershoot = 3.0;
    EXPECT_EQ(d->ckIsSameCZlDimExAttr(&a, &map), 0);
    map.m_by[3] = 0x40 | 1; // not applicable: not compared
    EXPECT_EQ(d->ckIsSameCZlDimExAttr(&a, &map), 1);
}

// Chain positions, tier lowering, breaks and feature points.
TEST_F(DimlGeo, ChainAndPoints) {
    Owned run = make({0, 0}, {100, 0}, {50, 20}, 3);
    run->_ckRePutCZlDimAttr(1, 1, 4.0);
    EXPECT_EQ(run->m_dimAttr.m_byKind, 4);
    EXPECT_EQ(run->m_dimAttr.m_byTermStart, 0);
    EXPECT_EQ(run->m_dimAttr.m_byChain, 1);
    EXPECT_EQ(run->m_dimAttr.kmDimA_dir(), 1);
    EXPECT_EQ(run->m_diml.span, 4.0);

    Owned d = make({0, 0}, {100, 0}, {50, 20}, 2, -6.0);
    d->m_dimAttr.m_byTierNo = 3;
    d->ckDecDimLay(2, 2.0);
    EXPECT_EQ(d->m_dimAttr.m_byTierNo, 1);
    EXPECT_EQ(d->m_diml.span, -2.0);
    ASSERT_NE(d->m_prevSpan, nullptr);
    EXPECT_EQ(*d->m_prevSpan, -6.0);

    d->ckSetDimBreak(3.0, 1);
    EXPECT_EQ(d->ckGetDimBreak(), 3.0);
    d->m_dimAttr.m_byKind = 8;
    EXPECT_EQ(d->ckGetDimBreak(), 0.0);
    d->m_dimAttr.m_byKind = 2;

    tagDVT2D f[12];
    EXPECT_EQ(d->ckGetFeatureVts(f), 12);
    EXPECT_TRUE(near(f[11], d->m_diml.pts[12]));
    EXPECT_TRUE(near(run->ckGetFeatureVts(f) == 12 ? f[11] : f[0], run->m_diml.pts[11]));
    int n = 0;
    BYTE* kinds = nullptr;
    d->ckGetPaFeatureVts(&n, &kinds, nullptr);
    EXPECT_EQ(n, 10);
    EXPECT_EQ(kinds[10], 0xFF);
    EXPECT_EQ(kinds[9], 0);
    run->ckGetPaFeatureVts(&n, nullptr, nullptr);
    EXPECT_EQ(n, 12);
    int cnt = 0;
    tagDVT2D ex[12];
    d->ckGetDrawExVts(ex, &cnt, 1);
    EXPECT_EQ(cnt, 10);
    EXPECT_TRUE(near(ex[6], d->m_diml.pts[8]));
    EXPECT_TRUE(near(ex[9], d->m_diml.pts[12]));
}

// The record image is 320 bytes and round-trips field by field.
TEST_F(DimlGeo, RecordImageRoundTrip) {
    Owned d = make({1, 2}, {103, 7}, {50, 20}, 6, 3.25);
    d->m_diml.leaderDir = {0.6, 0.8};
    d->m_diml.slantAngle = 0.1;
    d->m_diml.breakValue = 2.5;
    d->m_diml.shaftLength = 1.5;
    d->m_diml.shaftLength2 = 1.75;
    BYTE img[_CZlDiml::kImageSize];
    d->m_diml.coToImage(img);
    _CZlDiml back;
    back.coFromImage(img);
    EXPECT_EQ(std::memcmp(&back, &d->m_diml, sizeof back), 0);
    static_assert(sizeof(_CZlDiml) == _CZlDiml::kImageSize);
    double first = 0;
    std::memcpy(&first, img, 8);
    EXPECT_EQ(first, 1.0);
    double last = 0;
    std::memcpy(&last, img + 312, 8);
    EXPECT_EQ(last, 1.75);
}

// Slanted dimensions move their line along the slanted extension lines.
TEST_F(DimlGeo, SlantedKeepsItsSlant) {
    Owned d = make({0, 0}, {100, 0}, {50, 20}, 6);
    d->m_diml.slantAngle = 0.2;
    d->ckChxEntPnt(root(), nullptr, 1, nullptr);
    const tagDVT2D* p = d->m_diml.pts;
    // The extension line from P0 leans by the slant.
    const double lean = std::atan2(-(p[8].x - p[6].x), p[8].y - p[6].y);
    EXPECT_NEAR(lean, 0.2, 1e-9);
    EXPECT_TRUE(near(p[10], {(p[4].x + p[5].x) / 2, (p[4].y + p[5].y) / 2}));
}

// The placement statics.
TEST_F(DimlGeo, PlacementStatics) {
    // Measuring helpers.
    tagDVT2D u{9, 9};
    _kDimLnCalMeasureDir(0, {5, 0}, {5, 3}, &u);
    EXPECT_TRUE(near(u, {-1, 0}));
    _kDimLnCalMeasureDir(2, {1, 1}, {1, 1}, &u);
    EXPECT_TRUE(near(u, {1, 0}));
    EXPECT_EQ(_kDimLnCalMeasureDist(5, {0, 0}, {3, 4}, {1, 0}), 0.0);
    EXPECT_EQ(_kDimLnCalMeasureDist(3, {0, 0}, {3, 4}, {1, 0}), 5.0);
    EXPECT_EQ(_kDimLnCalMeasureDist(2, {0, 0}, {3, 4}, {0.6, 0.8}), 5.0);
    tagDVT2D f1, f2;
    _kDimLnCalVtNt01(1, {2, 3}, {7, 9}, {0, 0}, &f1, &f2, {0, 0});
    EXPECT_TRUE(near(f1, {0, 3}) && near(f2, {0, 9}));

    // Terminal-mark extents: nothing for kind 0 or a degenerate direction.
    CKDReg2D r;
    r.kInit({0, 0});
    CZlDim::ckExpandReg2D_TermMark(&r, 0, {10, 0}, {0, 0}, 5);
    CZlDim::ckExpandReg2D_TermMark(&r, 1, {10, 0}, {10, 0}, 5);
    EXPECT_TRUE(near(r.vmax, {0, 0}));
    CZlDim::ckExpandReg2D_TermMark(&r, 3, {10, 0}, {0, 0}, 6);
    EXPECT_TRUE(near(r.vmax, {11, 1}));
    CKDReg2D arrow;
    arrow.kInit({20, 0});
    CZlDim::ckExpandReg2D_TermMark(&arrow, 1, {20, 0}, {0, 0}, 5);
    EXPECT_NEAR(arrow.vmax.y, 5 * std::sin(std::numbers::pi / 18), 1e-12);
    EXPECT_NEAR(arrow.vmin.x, 20 - 5 * std::cos(std::numbers::pi / 18), 1e-12);

    // Offsets turn with a box: a quarter turn.
    double x = 2, y = 0;
    BYTE code = 4;
    const tagDVT2D oldBox[2] = {{0, 0}, {10, 0}}, newBox[2] = {{0, 0}, {0, 10}};
    CZlDim::s_ckCalDimnLlinOffset(0, &x, &y, &code, oldBox, newBox, {1, 0});
    EXPECT_NEAR(x, 0, 1e-12);
    EXPECT_NEAR(y, 2, 1e-12);
    EXPECT_EQ(code, 1);
    x = 2, y = 0, code = 4;
    CZlDim::s_ckCalDimnLlinOffset(0, &x, &y, &code, oldBox, oldBox, {1, 0});
    EXPECT_EQ(code, 4);

    // Parallel leader foot.
    tagDVT2D ft, dir;
    int c = 0;
    EXPECT_EQ(CZlDim::s_ckCalLlinParlVt({0, 0}, {10, 0}, {8, 5}, &ft, &dir, &c), 1);
    EXPECT_TRUE(near(ft, {8, 0}));
    EXPECT_EQ(c, 4);
    EXPECT_EQ(CZlDim::s_ckCalLlinParlVt({0, 0}, {10, 0}, {-3, 5}, &ft, &dir, &c), 0);
    EXPECT_EQ(c, 5);
    EXPECT_TRUE(near(dir, {-1, 0}));
}

// Leader ends: kinds without a leader return 0 and leave out alone; the free leader of a
// linear dimension starts at P10 moved by the offset.
TEST_F(DimlGeo, LeaderEndPoint) {
    Owned d = make({0, 0}, {100, 0}, {50, 20});
    tagDVT2D out{7, 7};
    int mode = 0;
    d->m_dimAttr.m_byKind = 24;
    EXPECT_EQ(d->ckGetDimnLlin(&base, d->m_diml.pts, &out, &mode, 0), 0);
    EXPECT_TRUE(near(out, {7, 7}));
    d->m_dimAttr.m_byKind = 0;
    EXPECT_EQ(d->ckGetDimnLlin(&base, d->m_diml.pts, &out, &mode, 0), 1);
    EXPECT_TRUE(near(out, d->m_diml.pts[10]));
    // Outside terminals: never with a leader unless forced.
    d->m_dimAttr.m_byLeaderMode = 2;
    EXPECT_EQ(CZlDim::s_ckIsNeedOutTerm(&base, d.get(), 1.0, 0), 0);
}

// Terminal side and outside terminals: the automatic switch, the room the marks and text
// need, and a text wider than a short dimension.
TEST_F(DimlGeo, TerminalSide) {
    Owned d = make({0, 0}, {100, 0}, {50, 20});
    const tagDVT2D* p = d->m_diml.pts;
    base.thisDef()->ckGetDefDimEx()->m_byRes1[0] = 0;
    EXPECT_EQ(d->ckCalDimLnSideDir(&base, p, 10, 3.5), 0);
    EXPECT_EQ(d->m_dimAttr.kmDimA_dir(), 0);
    base.thisDef()->ckGetDefDimEx()->m_byRes1[0] = 1;
    EXPECT_EQ(d->ckCalDimLnSideDir(&base, p, 10, 3.5), 1);
    EXPECT_EQ(d->m_dimAttr.kmDimA_dir(), 1);
    // Room: two arrows 3 cos 10 and the text; 95 does not fit into 100.
    EXPECT_EQ(d->ckCalDimLnSideDir(&base, p, 95, 3.5), 0);
    EXPECT_EQ(d->ckCalDimLnSideDir(&base, p, 100 - 6 * std::cos(std::numbers::pi / 18), 3.5), 1);

    // Outside terminals: the text box wider than the line less twice an arrow.
    Owned s = make({0, 0}, {8, 0}, {4, 20});
    s->m_textBox[0] = {0, 0};
    s->m_textBox[1] = {3, 0};
    EXPECT_EQ(CZlDim::s_ckIsNeedOutTerm(&base, s.get(), 1.0, 0), 1);
    s->m_textBox[1] = {1, 0};
    EXPECT_EQ(CZlDim::s_ckIsNeedOutTerm(&base, s.get(), 1.0, 0), 0);
    s->m_dimAttr.m_byTermStart = 2; // slash: 3 x 1.414
    EXPECT_EQ(CZlDim::s_ckIsNeedOutTerm(&base, s.get(), 1.0, 0), 1);
}

// Points of each kind: extension-line bases and text directions.
TEST_F(DimlGeo, PointsByKind) {
    tagDVT2D p[14];
    for (int i = 0; i < 14; ++i)
        p[i] = {double(i), 0};
    struct Case {
        int kind, first, second, from, to;
    } cases[] = {{0, 2, 3, 2, 3},   {3, 11, 3, 2, 3}, {5, 2, 3, 2, 3},  {7, 2, 3, -1, -1}, {9, -1, -1, 3, 4},
                 {13, 0, 1, 1, 0},  {14, -1, -1, 3, 2}, {24, -1, -1, 1, 2}, {17, -1, -1, -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        tagDVT2D a{-1, -1}, b{-1, -1};
        CZlDim::s_ckGetDimVtIts(c.kind, p, &a, &b);
        EXPECT_EQ(a.x, c.first);
        EXPECT_EQ(b.x, c.second);
        a = b = {-1, -1};
        EXPECT_EQ(CZlDim::s_ckGetTextDirVts(c.kind, p, &a, &b), c.from >= 0 ? 1 : 0);
        EXPECT_EQ(a.x, c.from);
        EXPECT_EQ(b.x, c.to);
    }
}

// The text direction of a parallel leader follows the line even in the horizontal text
// modes, and the drawing's mode is put back exactly.
TEST_F(DimlGeo, ParallelLeaderTextRunsAlongTheLine) {
    Owned d = make({0, 0}, {60, 80}, {-40, 30});
    env()->kSetEnvDimMode_sstd(2);
    d->m_dimAttr.m_byLeaderMode = 4;
    EXPECT_EQ(d->ckSetTextDir(&base, d->m_diml.pts), 1);
    EXPECT_TRUE(near(d->m_strAttr.m_font.m_vtDir, {0.6, 0.8}, 1e-12));
    EXPECT_EQ(env()->kGetEnvDimMode_sstd(), 2);
    d->m_dimAttr.m_byLeaderMode = 0;
    d->ckSetTextDir(&base, d->m_diml.pts);
    EXPECT_TRUE(near(d->m_strAttr.m_font.m_vtDir, {1, 0}, 1e-12));
    d->m_dimAttr.m_byLeaderMode = 6;
    EXPECT_EQ(d->ckSetTextDir(&base, d->m_diml.pts), 0);

    // A parallel leader picked over the line near P5: the leader point at P5, the leader
    // starting one mark length on; picked beyond the line: at the foot.
    struct Case {
        tagDVT2D pick, p12, start, off;
    } cases[] = {{{80, 25}, {100, 20}, {103, 20}, {3, 1}}, {{130, 25}, {130, 20}, {130, 20}, {30, 1}}};
    for (const Case& c : cases) {
        Owned h = make({0, 0}, {100, 0}, {50, 20});
        tagDVT2D start;
        h->ckCalRefOffset_LlinParl(&base, c.pick, &start);
        EXPECT_EQ(h->m_dimAttr.m_byLeaderMode, 4);
        EXPECT_TRUE(near(h->m_diml.pts[12], c.p12));
        EXPECT_TRUE(near(start, c.start));
        EXPECT_EQ(h->m_strAttr.m_font.m_byPlace, 1);
        EXPECT_NEAR(h->m_strAttr.m_font.m_dRefOffX, c.off.x, 1e-12);
        EXPECT_NEAR(h->m_strAttr.m_font.m_dRefOffY, c.off.y, 1e-12);
    }
}

// Scaling refreshes an automatic value text and keeps a fixed one; moving keeps the text.
TEST_F(DimlGeo, ScaleRefreshesTheValueText) {
    Owned d = make({0, 0}, {100, 0}, {50, 20});
    ASSERT_EQ(d->m_strAttr.m_str, QStringLiteral("100"));
    const tagDVT2D c{0, 0};
    d->ckScale(&c, 2.0, root());
    EXPECT_EQ(d->m_strAttr.m_str, QStringLiteral("200"));
    EXPECT_TRUE(near(d->m_diml.pts[5], {200, 40}));
    // The record's paper lengths are not scaled.
    EXPECT_EQ(d->m_diml.overshoot, 2.0);
    d->ckMove(5, 5);
    EXPECT_EQ(d->m_strAttr.m_str, QStringLiteral("200"));

    Owned f = make({0, 0}, {100, 0}, {50, 20});
    f->m_dimAttr.ckSetDimA_textFlag(1);
    f->m_strAttr.m_str = QStringLiteral("L=100");
    f->ckScale(&c, 2.0, root());
    EXPECT_EQ(f->m_strAttr.m_str, QStringLiteral("L=100"));
}

// The linear dimension's line serves the selection of dimensions by direction.
TEST_F(DimlGeo, SelectionByDirection) {
    CZlDiml* d = makeDiml(root(), {0, 0}, {100, 0}, {50, 20});
    root()->ckInc(d, 1, 0, nullptr);
    const tagDVT2D pick{30, 20};
    CZlEnt* got = nullptr;
    int idx = -1;
    const double horizontal = 0.0, vertical = std::numbers::pi / 2;
    EXPECT_NE(root()->ckSelDimOnly(&pick, &got, &idx, 1, 0, 1, 0, &horizontal), 0);
    EXPECT_EQ(got, d);
    got = nullptr;
    EXPECT_EQ(root()->ckSelDimOnly(&pick, &got, &idx, 1, 0, 1, 0, &vertical), 0);
    EXPECT_EQ(got, nullptr);
}

} // namespace
