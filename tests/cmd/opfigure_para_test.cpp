// The parallel-line command (1098) through clicks and the option bar, checked in the database
// with undo; and the offset lines on their own at several scales.

#include "opfigure_support.h"

#include "cmd/ops/draw/op_in_line_para.h"

#include <cmath>
#include <random>

namespace {

using figuretest::FigureTest;
using figuretest::Segment;
using figuretest::dist;

// Expected when a click would add the 100th vertex of an open line or the 99th of a closed one.
constexpr UINT kMsgTooMany = 3043;

// Fixture for the command driven as a user would drive it: clicks and bar entries go in, and the
// lines are then read back from the database by index.
class ParaTest : public FigureTest {
protected:
    void SetUp() override {
        FigureTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so the failure is
        // checked here before the drawing is touched.
        if (HasFatalFailure()) return;
        setScale(10.0, {10.0, 5.0});
        answerBoxes(IDOK);
    }
    CKOpInLinePara* startPara() { return startRow<CKOpInLinePara>(1098); }
    void clickAll(const std::vector<tagDVT2D>& points) {
        for (const tagDVT2D& p : points) clickAt(p);
    }
    // Ends the input with the bar's end button.
    bool finish() {
        // The update refreshes the end button's enabled state after the latest clicks; without it
        // the click could meet a button still disabled from an earlier step.
        tvui::SendMessage(bar, WM_IDLEUPDATECMDUI, 1, 0);
        return clickBar(23);
    }
    bool endEnabled() {
        tvui::SendMessage(bar, WM_IDLEUPDATECMDUI, 1, 0);
        QWidget* w = ctrl(23);
        // A missing button reads as disabled, so a false result does not show by itself that the
        // button exists.
        return w && w->isEnabled();
    }
    // Expects the lines from index first to be these segments.
    void expectLines(int first, const std::vector<Segment>& want) {
        const std::vector<Segment> got = linesFrom(first);
        // A wrong count stops the comparison before got is indexed past its end. The assertion
        // leaves only this helper, and the calling test goes on.
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(got[i].a.x, want[i].a.x, 1e-9);
            EXPECT_NEAR(got[i].a.y, want[i].a.y, 1e-9);
            EXPECT_NEAR(got[i].b.x, want[i].b.x, 1e-9);
            EXPECT_NEAR(got[i].b.y, want[i].b.y, 1e-9);
        }
    }
};

TEST_F(ParaTest, RowMakesTheCommandWithItsTextsBarAndEndMenu) {
    auto* op = startPara();
    ASSERT_NE(op, nullptr);
    QString name, mode;
    op->ckGetCmdName(name);
    op->ckGetModeName(mode);
    EXPECT_EQ(name, QStringLiteral("直線"));
    EXPECT_EQ(mode, QStringLiteral("平行線"));
    EXPECT_EQ(op->ckGetEndMenuID(), 412u);
    EXPECT_DOUBLE_EQ(op->m_dAngle, 45.0);
    for (int id : {60, 51, 52, 53, 54, 150, 151, 167, 46, 174, 23}) EXPECT_NE(ctrl(id), nullptr) << id;
    // The texts are compared as numbers, so the bar's formatting of 10 and 5 does not matter.
    EXPECT_EQ(barText(150).toDouble(), 10.0);
    EXPECT_EQ(barText(151).toDouble(), 5.0);
    const struct {
        tagDVT2D click;
        const char16_t* prompt;
    } steps[] = {{{0, 0}, u"通過点を指定して下さい"}, {{20, 0}, u"通過点を指定､又は終了して下さい"},
                 {{20, 10}, u"通過点を指定､又は終了して下さい"}};
    // The prompt is read once before any click, then after each one; ending is first offered after
    // the second click, when a segment exists.
    EXPECT_EQ(prompt(op), QStringLiteral("始点を指定して下さい"));
    for (const auto& s : steps) {
        clickAt(s.click);
        EXPECT_EQ(prompt(op), QString::fromUtf16(s.prompt));
    }
    EXPECT_EQ(entityCount(), 0);
}

// The width is the offset to the left of the drawing direction, and the right side gets the total
// minus that width. For width 3 of 10 the path (0,0), (20,0), (20,10) turns at (17,3) on the left
// and at (27,-7) on the right. Lines are written left side first, then right, then the caps, start
// cap before end cap.
TEST_F(ParaTest, WidthsAndOptionsAtTheEnd) {
    const std::vector<tagDVT2D> L = {{0, 0}, {20, 0}, {20, 10}};
    const struct {
        const char* what;
        QString total, width;
        std::vector<int> toggles; // value commands: 110 end caps, 111 centre line
        std::vector<Segment> lines;
    } cases[] = {
        {"defaults: 5 to each side, mitred",
         "",
         "",
         {},
         {{{0, 5}, {15, 5}}, {{15, 5}, {15, 10}}, {{0, -5}, {25, -5}}, {{25, -5}, {25, 10}}}},
        {"width 3 of 10: 3 left and 7 right",
         "10",
         "3",
         {},
         {{{0, 3}, {17, 3}}, {{17, 3}, {17, 10}}, {{0, -7}, {27, -7}}, {{27, -7}, {27, 10}}}},
        {"width 0 with the centre line: line 1 on the base",
         "",
         "0",
         {111},
         {{{0, 0}, {20, 0}}, {{20, 0}, {20, 10}}, {{0, 0}, {20, 0}}, {{20, 0}, {20, 10}}, {{0, -10}, {30, -10}},
          {{30, -10}, {30, 10}}}},
        {"end caps",
         "",
         "",
         {110},
         {{{0, 5}, {15, 5}}, {{15, 5}, {15, 10}}, {{0, -5}, {25, -5}}, {{25, -5}, {25, 10}}, {{0, 5}, {0, -5}},
          {{15, 10}, {25, 10}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = entityCount();
        auto* op = startPara();
        ASSERT_NE(op, nullptr);
        // An empty string leaves the bar's value alone, so such a case relies on the defaults put
        // back at the end of the previous one.
        if (!c.total.isEmpty()) {
            ASSERT_TRUE(typeBar(150, c.total));
        }
        if (!c.width.isEmpty()) {
            ASSERT_TRUE(typeBar(151, c.width));
        }
        // The value passed is 0, yet the option is switched on: the command number alone flips it.
        // An option left on would therefore be switched off by the next case that uses it.
        for (int v : c.toggles) op->ckSetCmdValue(v, 0, 0);
        clickAll(L);
        // Clicks only collect vertices; the database stays unchanged until the input is ended.
        EXPECT_EQ(entityCount(), before);
        ASSERT_TRUE(finish());
        expectLines(before, c.lines);
        EXPECT_EQ(op->ckGetPoint(), 0);
        EXPECT_EQ(op->m_nVertex, 0);
        // A single undo takes back all the lines of the figure, six of them in the cases with caps
        // or a centre line.
        undo();
        EXPECT_EQ(entityCount(), before);
        // Option values left as they were for the next case.
        op->m_dWidth = 5;
        op->m_dTotalWidth = 10;
        op->m_bCenterLine = op->m_bEndCaps = 0;
        op->ckLoadCmdParam(1, 0);
    }
}

TEST_F(ParaTest, ClosedTriangleIsMitredAllRoundWithoutCaps) {
    auto* op = startPara();
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(clickBar(54));
    EXPECT_TRUE(op->m_bClosed);
    // Caps are switched on deliberately: the six lines expected below are three sides for each of
    // two offsets, which leaves no room for a cap.
    op->ckSetCmdValue(110, 0, 0);
    EXPECT_TRUE(op->m_bEndCaps);
    clickAll({{0, 0}, {30, 0}});
    // One segment is not enough for a closed figure.
    EXPECT_FALSE(endEnabled());
    clickAt({0, 30});
    // The third vertex gives two drawn segments, and the closing side from (0,30) back to (0,0) is
    // added by the command.
    EXPECT_TRUE(endEnabled());
    ASSERT_TRUE(finish());
    ASSERT_EQ(entityCount(), 6);
    const std::vector<Segment> lines = linesFrom(0);
    // Each offset line is a closed triangle whose sides lie 5 from the clicked ones.
    const std::vector<Segment> base = {{{0, 0}, {30, 0}}, {{30, 0}, {0, 30}}, {{0, 30}, {0, 0}}};
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        const std::vector<Segment> tri(lines.begin() + 3 * side, lines.begin() + 3 * side + 3);
        chainCorners(tri, 1e-9);
        for (size_t i = 0; i < 3; ++i) {
            const Segment& b = base[i];
            const double L = dist(b.a, b.b);
            for (const tagDVT2D& p : {tri[i].a, tri[i].b}) {
                // The cross product divided by the base length is the distance from the base line,
                // positive to the left of its direction. For the first side it reduces to p.y,
                // which is 5 on the inner triangle and -5 on the outer.
                const double signedDist = ((b.b.x - b.a.x) * (p.y - b.a.y) - (b.b.y - b.a.y) * (p.x - b.a.x)) / L;
                EXPECT_NEAR(signedDist, side == 0 ? 5.0 : -5.0, 1e-9);
            }
        }
    }
    undo();
    EXPECT_EQ(entityCount(), 0);
}

TEST_F(ParaTest, CollinearVerticesShareOneOffsetPoint) {
    auto* op = startPara();
    ASSERT_NE(op, nullptr);
    clickAll({{0, 0}, {10, 0}, {25, 0}});
    ASSERT_TRUE(finish());
    // The offset segments on one side are parallel and have no single crossing, so they meet at
    // the offset of the middle vertex, (10,5) or (10,-5). They stay two separate lines and are not
    // merged into one.
    expectLines(0, {{{0, 5}, {10, 5}}, {{10, 5}, {25, 5}}, {{0, -5}, {10, -5}}, {{10, -5}, {25, -5}}});
}

TEST_F(ParaTest, RefusedVertices) {
    auto* op = startPara();
    ASSERT_NE(op, nullptr);
    clickAll({{0, 0}, {20, 0}});
    ASSERT_EQ(op->m_nVertex, 2);
    // Back along the last segment, and onto the last vertex: nothing, no message.
    clickAt({5, 0});
    clickAt({20, 0});
    // A refused click must leave the count alone, or the offset lines would get a zero-length
    // segment or one that doubles back.
    EXPECT_EQ(op->m_nVertex, 2);
    EXPECT_TRUE(boxes().empty());
    // Straight on is a vertex.
    clickAt({30, 0});
    // This click is collinear as well, so the refusal depends on the direction along the line and
    // not on collinearity alone.
    EXPECT_EQ(op->m_nVertex, 3);
}

TEST_F(ParaTest, TheHundredthOpenVertexShowsTheMessage) {
    auto* op = startPara();
    ASSERT_NE(op, nullptr);
    // The zigzag keeps x growing by 0.5, so no segment runs back exactly along the one before it
    // and each click counts.
    for (int i = 0; i < 99; ++i) clickAt({-30.0 + 0.5 * i, (i % 2) ? 4.0 : 0.0});
    ASSERT_EQ(op->m_nVertex, 99);
    EXPECT_TRUE(boxes().empty());
    clickAt({30, 10});
    EXPECT_EQ(op->m_nVertex, 99);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].messageId, kMsgTooMany);
    // The refused click does not spoil the input: the 99 vertices still make 98 segments, each
    // giving a left and a right line.
    ASSERT_TRUE(finish());
    EXPECT_EQ(entityCount(), 2 * 98);
}

TEST_F(ParaTest, ClosedStopsAtNinetyEightVertices) {
    auto* op = startPara();
    ASSERT_NE(op, nullptr);
    // Closing is chosen before the first click, so the lower limit of 98 holds during the whole
    // input.
    ASSERT_TRUE(clickBar(54));
    for (int i = 0; i < 98; ++i) clickAt({-30.0 + 0.5 * i, (i % 2) ? 4.0 : 0.0});
    ASSERT_EQ(op->m_nVertex, 98);
    clickAt({30, 10});
    EXPECT_EQ(op->m_nVertex, 98);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].messageId, kMsgTooMany);
}

TEST_F(ParaTest, BackSteps) {
    auto* op = startPara();
    ASSERT_NE(op, nullptr);
    clickAll({{0, 0}, {20, 0}, {20, 10}});
    ASSERT_EQ(op->m_nVertex, 3);
    // Three vertices leave two.
    clickAt({0, 0}, Qt::RightButton);
    // A right click removes one vertex and stays in the segment step.
    EXPECT_EQ(op->m_nVertex, 2);
    EXPECT_EQ(op->ckGetPoint(), 1);
    // Two return to the first segment, its rubber end at the former second vertex.
    clickAt({0, 0}, Qt::RightButton);
    // The count falls from 2 to 0, not to 1, because a lone first segment is held in m_pvtPoint
    // and not counted as vertices. Both its ends are checked below.
    EXPECT_EQ(op->m_nVertex, 0);
    EXPECT_EQ(op->m_nOffset, 2);
    EXPECT_EQ(op->ckGetPoint(), 1);
    EXPECT_EQ(op->m_pvtPoint[0].x, 0);
    EXPECT_EQ(op->m_pvtPoint[1].x, 20);
    EXPECT_EQ(op->m_pvtPoint[1].y, 0);
    // Then the command goes back to its start, and leaves.
    clickAt({0, 0}, Qt::RightButton);
    EXPECT_EQ(op->ckGetPoint(), 0);
    EXPECT_EQ(entityCount(), 0);
}

TEST_F(ParaTest, AfterABackStepTheLengthIsMeasuredFromTheLastVertex) {
    auto* op = startPara();
    ASSERT_NE(op, nullptr);
    clickAll({{0, 0}, {20, 0}, {20, 10}});
    clickAt({0, 0}, Qt::RightButton);
    ASSERT_EQ(op->m_nVertex, 2);
    // The typed 5 fixes the length of the next segment, and the pointer then gives only its
    // direction.
    ASSERT_TRUE(typeBar(167, "5"));
    ASSERT_TRUE(op->m_bLengthFix);
    // The preview runs from the last vertex (20, 0).
    moveTo({20, -20});
    // Index 2 is the slot just after the two kept vertices and holds the preview. The pointer is
    // 20 below (20,0) and the fixed length cuts that to 5, giving (20,-5); measured from the
    // removed vertex (20,10) it would be (20,5).
    EXPECT_NEAR(op->m_aVertex[2].x, 20, 1e-9);
    EXPECT_NEAR(op->m_aVertex[2].y, -5, 1e-9);
    clickAt({20, -20});
    // The click turns the previewed slot into a counted vertex, with the same coordinates as the
    // preview.
    ASSERT_EQ(op->m_nVertex, 3);
    EXPECT_NEAR(op->m_aVertex[2].x, 20, 1e-9);
    EXPECT_NEAR(op->m_aVertex[2].y, -5, 1e-9);
}

TEST_F(ParaTest, EndFromTheEndMenuCommand) {
    auto* op = startPara();
    ASSERT_NE(op, nullptr);
    clickAll({{0, 0}, {20, 0}});
    // The menu command ends the input as the bar's button does, and the command stays ready for
    // the next line.
    command(1914);
    EXPECT_EQ(entityCount(), 2);
    // Undo during the input leaves the vertices.
    clickAll({{0, 10}, {20, 10}});
    undo();
    // The undo removes the two finished lines from the database, while the two vertices of the
    // line in progress belong to the command and survive.
    EXPECT_EQ(entityCount(), 0);
    EXPECT_EQ(op->m_nVertex, 2);
}

// ---- the offset lines alone ----

// Random polylines at every scale: each offset segment parallel to its base segment at the
// offset, consecutive ones meeting at the corners.
TEST(ParaOffsets, ParallelAndJoinedAtEveryScale) {
    // The fixed seed repeats the same polylines on each run, so a failure can be traced by its k.
    std::mt19937 rng(1098);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE(scale);
        for (int k = 0; k < 200; ++k) {
            // The lengths cycle from 2 to 7 points, which includes the single segment without a
            // corner.
            const int n = 2 + k % 6;
            std::vector<tagDVT2D> pts;
            for (int i = 0; i < n; ++i) pts.push_back({unit(rng) * scale, unit(rng) * scale});
            bool sharp = false;
            for (int i = 0; i + 2 < n; ++i) {
                // Skip near reversals and near-straight corners: the mitre runs off or is ill-conditioned.
                const tagDVT2D u{pts[i + 1].x - pts[i].x, pts[i + 1].y - pts[i].y};
                const tagDVT2D v{pts[i + 2].x - pts[i + 1].x, pts[i + 2].y - pts[i + 1].y};
                // This is the cosine of the turn between neighbouring segments: 1 is straight on
                // and -1 a full reversal. The limits drop turns above about 154 degrees and below
                // about 2.6 degrees. A zero-length segment would give a NaN that passes both
                // comparisons; the length check below catches it.
                const double c = (u.x * v.x + u.y * v.y) / std::hypot(u.x, u.y) / std::hypot(v.x, v.y);
                if (c < -0.9 || c > 0.999) sharp = true;
            }
            bool shortSeg = false;
            for (int i = 0; i + 1 < n; ++i) shortSeg |= dist(pts[i], pts[i + 1]) < 0.05 * scale;
            if (sharp || shortSeg) continue;
            // The offset may have either sign, so both sides of the line are covered.
            const double off = unit(rng) * 0.1 * scale;
            std::vector<tagDVT2D> out(static_cast<size_t>(n));
            kMakeOffsetLine(out.data(), pts.data(), n, off, false);
            // The tolerance grows with the coordinates, since rounding errors do too; a fixed 1e-9
            // would be out of reach at 1e7.
            const double tol = 1e-9 * scale;
            for (int i = 0; i + 1 < n; ++i) {
                const tagDVT2D& a = pts[i];
                const tagDVT2D& b = pts[i + 1];
                const double L = dist(a, b);
                // An inner output point is tested against the segment before it and the one after
                // it. Lying at the offset from both is what makes it the mitred corner, so no
                // separate test of the join is needed.
                for (const tagDVT2D& p : {out[size_t(i)], out[size_t(i) + 1]}) {
                    const double sd = ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / L;
                    EXPECT_NEAR(sd, off, tol) << k << " " << i;
                }
            }
        }
    }
}

TEST(ParaOffsets, NearDegenerateCorners) {
    // Collinear: the shared offset point; a nearly straight corner at a large scale stays near it.
    for (double scale : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(scale);
        const tagDVT2D straight[] = {{0, 0}, {scale, 0}, {3 * scale, 0}};
        tagDVT2D out[3];
        kMakeOffsetLine(out, straight, 3, 0.5 * scale, false);
        EXPECT_NEAR(out[1].x, scale, 1e-12 * scale);
        EXPECT_NEAR(out[1].y, 0.5 * scale, 1e-12 * scale);
        const tagDVT2D bent[] = {{0, 0}, {scale, 0}, {3 * scale, 1e-9 * scale}};
        // The last point rises by only 1e-9 of the scale, so the two offset lines are almost
        // parallel and their crossing is sensitive to rounding. The wider 1e-6 tolerance allows
        // for that but still catches a corner that runs far off.
        kMakeOffsetLine(out, bent, 3, 0.5 * scale, false);
        EXPECT_NEAR(out[1].x, scale, 1e-6 * scale);
        EXPECT_NEAR(out[1].y, 0.5 * scale, 1e-6 * scale);
    }
    // Parallel segments that double back: the start of the later offset segment.
    const tagDVT2D back[] = {{0, 0}, {10, 0}, {0, 0}};
    tagDVT2D out[3];
    kMakeOffsetLine(out, back, 3, 2, false);
    // The later segment runs from (10,0) towards (0,0), so its left side is below the line and its
    // offset starts at (10,-2); the earlier segment's offset would end at (10,2).
    EXPECT_NEAR(out[1].x, 10, 1e-12);
    EXPECT_NEAR(out[1].y, -2, 1e-12);
    // The crossing of two lines, and shared ends of parallel ones.
    const tagDVT2D a[] = {{0, 0}, {10, 0}}, b[] = {{5, -5}, {5, 5}}, c[] = {{10, 0}, {20, 0}}, d[] = {{10, 0}, {5, 0}};
    tagDVT2D x;
    ASSERT_TRUE(kIntersectLines(a, b, &x));
    EXPECT_NEAR(x.x, 5, 1e-12);
    EXPECT_NEAR(x.y, 0, 1e-12);
    // Lines a and c are parallel but continue in the same direction from a common end, and that
    // end is returned unchanged, hence the exact comparison.
    ASSERT_TRUE(kIntersectLines(a, c, &x));
    EXPECT_EQ(x.x, 10);
    // Line d also starts at a's end but runs back over it, so it counts as having no crossing.
    EXPECT_FALSE(kIntersectLines(a, d, &x));
    // The middle point is the corner: 0, 10, 20 keeps its direction, while 0, 10, 5 turns back.
    EXPECT_TRUE(kIsNotReversed({20, 0}, {10, 0}, {0, 0}));
    EXPECT_FALSE(kIsNotReversed({5, 0}, {10, 0}, {0, 0}));
}

} // namespace
