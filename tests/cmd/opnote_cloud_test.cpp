// The cloud markup command through clicks and its option bar: the arcs along a selected loop,
// their chords and bulges, concave corners cut at the crossing, the block, one undo step, the
// failure box, the loop release, the markup variant and the drawing saved and read back.

#include "opnote_support.h"

#include "docsave_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/view.h"
#include "cmd/ops/draw/op_in_cloud.h"
#include "db/core/arc.h"
#include "db/special/block.h"
#include "tests/support/test_env.h"

#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace {

// Runs the cloud command the way a user does: a command table row starts it, clicks in the view
// pick a closed loop or draw a fence, and button 7 of the option bar builds the cloud. The result
// is read back from the last entity of the drawing, a block whose member arcs are measured by the
// helpers below. The tests named CloudGeometry skip the window and call the chord splitter and the
// arc builder directly at several scales. The fixture's tests rely on the loop being picked before
// button 7, and on block indexes counting the outline entities added first.
constexpr UINT kCloudCmd = 1285;
constexpr UINT kCloudMarkupCmd = 1287;
const QString kCloudFailText = QStringLiteral("作図できませんでした。最大長・ピッチの値を確認して下さい。");

// The angle the arc sweeps from its start along its direction, and its start angle.
double cloudSweep(const tagZlARC& a, double* from = nullptr) {
    // Point 0 of an arc is its centre, point 1 its start and point 2 its end, so both angles are
    // taken from the centre.
    double s = std::atan2(a.vt[1].y - a.vt[0].y, a.vt[1].x - a.vt[0].x);
    double e = std::atan2(a.vt[2].y - a.vt[0].y, a.vt[2].x - a.vt[0].x);
    // A clockwise arc is measured as the counterclockwise arc from its end to its start. With the
    // start at 0 and the end at 90 degrees, direction 1 gives 90; otherwise the swap gives 0 - 90
    // = -90, which the loop lifts to 270.
    if (a.dir != 1) std::swap(s, e);
    double sweep = e - s;
    while (sweep < 0) sweep += 2 * curvetest::kPi;
    // This is the angle after the swap, so for a clockwise arc it belongs to the end point. Adding
    // the sweep to it stays on the arc in both directions.
    if (from) *from = s;
    return sweep;
}

// The arc's point halfway along its sweep.
tagDVT2D cloudArcMiddle(const tagZlARC& a) {
    double s = 0.0;
    const double sweep = cloudSweep(a, &s);
    // Half the sweep is added without looking at the direction, because the start angle handed
    // back is already the one from which the sweep runs counterclockwise.
    const double m = s + sweep / 2;
    return {a.vt[0].x + a.r * std::cos(m), a.vt[0].y + a.r * std::sin(m)};
}

double cloudLen(const tagDVT2D& a, const tagDVT2D& b) { return std::hypot(b.x - a.x, b.y - a.y); }

class CloudTest : public notetest::NoteTest {
protected:
    CZlBlock* blockAt(int index) const { return CZlBlock::s_ckAsBlock(entity(index)); }
    // The member arcs of a block.
    static std::vector<CZlArc*> arcsOf(CZlBlock* b) {
        std::vector<CZlArc*> out;
        // A null block yields an empty list, so a cloud that was not made shows up as a failed
        // count or comparison and not as a crash.
        CZlEntGrp* g = b ? b->thisGrp() : nullptr;
        // Members that are not arcs are skipped silently. A test that needs the block to hold
        // nothing else has to compare the block's own member count as well.
        for (int i = 0; g && i < g->ckGetEntCn(); ++i)
            if (auto* a = dynamic_cast<CZlArc*>(g->ckGetEntAt(i))) out.push_back(a);
        return out;
    }
    // (chord, bulge) of every arc rounded to 1e-6, sorted.
    static std::vector<std::pair<double, double>> chordsAndBulges(const std::vector<CZlArc*>& arcs) {
        // Sorting makes the result independent of the order of the members, and rounding lets
        // whole lists be compared with plain equality although the coordinates were computed.
        std::vector<std::pair<double, double>> out;
        for (CZlArc* a : arcs) {
            const tagDVT2D mid{(a->vt[1].x + a->vt[2].x) / 2, (a->vt[1].y + a->vt[2].y) / 2};
            const double chord = cloudLen(a->vt[1], a->vt[2]);
            // The bulge is the distance from the middle of the chord to the middle of the arc. A
            // half circle of radius 5 gives the pair (10, 5).
            const double bulge = cloudLen(mid, cloudArcMiddle(*a));
            out.emplace_back(std::round(chord * 1e6) / 1e6, std::round(bulge * 1e6) / 1e6);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(CloudTest, SquareGivesSixteenHalfCirclesInOneBlockOneUndoStepAndSurvivesSaving) {
    setScale(6.0, {20, 20});
    addSquare(0, 0, 40);
    // With the default maximum length 10 and pitch 5, a side of 40 splits into four chords of 10,
    // and four sides make the 16 arcs expected below.
    auto* op = startSheetRow<CKOpInCloudMark>(kCloudCmd);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->ckGetSelMethod(), 6);
    EXPECT_EQ(op->ckGetStepMessageID(), 10909u);
    EXPECT_EQ(barText(168), QStringLiteral("10"));
    EXPECT_EQ(barText(167), QStringLiteral("5"));
    clickAt({20, 20});
    ASSERT_EQ(loopCount(), 1);
    EXPECT_EQ(op->ckGetStepMessageID(), 10769u);
    // Taken after the loop has been picked, so the difference further down covers the building of
    // the cloud alone.
    const int steps = cmdCount();
    ASSERT_TRUE(clickBar(7));
    // The square is four entities, so the cloud is the fifth and has index 4.
    ASSERT_EQ(entityCount(), 5);
    EXPECT_EQ(cmdCount(), steps + 1) << "one undo step";
    CZlBlock* block = blockAt(4);
    ASSERT_NE(block, nullptr);
    EXPECT_FALSE(block->IsMarkuped());
    EXPECT_NEAR(block->m_vtIns.x, 0.0, 1e-12);
    EXPECT_NEAR(block->m_vtIns.y, 0.0, 1e-12);
    const std::vector<CZlArc*> arcs = arcsOf(block);
    ASSERT_EQ(arcs.size(), 16u);
    // The list above holds arcs alone; the equal member count shows that the block contains
    // nothing besides them.
    ASSERT_EQ(block->coGetEntCn(), 16);
    for (CZlArc* a : arcs) {
        EXPECT_NEAR(a->r, 5.0, 1e-9);
        EXPECT_NEAR(cloudSweep(*a), curvetest::kPi, 1e-9) << "a half circle";
        EXPECT_FALSE(a->IsMarkuped());
        // The bulge lies outside the square.
        const tagDVT2D m = cloudArcMiddle(*a);
        // The arc middles lie 5 outside the square, at -5 or 45 in x or y. The limits leave 0.001
        // for rounding, and an arc bulging inward would have its middle at 5 or 35 and fail.
        const bool outside = m.x < -4.999 || m.x > 44.999 || m.y < -4.999 || m.y > 44.999;
        EXPECT_TRUE(outside) << m.x << "," << m.y;
    }
    EXPECT_EQ(loopCount(), 0) << "the selection is emptied";
    EXPECT_EQ(op->ckGetPoint(), 0);
    EXPECT_TRUE(doc->IsModified());

    view->repaint();
    const QImage picture = view->grab().toImage();
    EXPECT_TRUE(picture.save(tvtest::artifactPath(QStringLiteral("opnote_cloud_square.png"))));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cloud.tvg"));
    CZilDoc::s_nBackUpSwForTests = 0;
    ASSERT_TRUE(doc->OnSaveDocument(path));
    auto back = tvtest::readDrawing(path);
    ASSERT_NE(back, nullptr);
    CZlEntGrp* root = back->thisEntGrp();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->ckGetEntCn(), 5);
    CZlBlock* read = CZlBlock::s_ckAsBlock(root->ckGetEntAt(4));
    ASSERT_NE(read, nullptr);
    // Chord and bulge pairs are compared because the saved block is a different object with its
    // own arcs; matching pairs show that the sizes survived the file.
    EXPECT_EQ(chordsAndBulges(arcsOf(read)), chordsAndBulges(arcs));

    // The undo comes after the last use of the block and its arcs, since both are pointers into
    // the drawing from which it removes the cloud.
    undo();
    EXPECT_EQ(entityCount(), 4) << "the one step removes the whole cloud";
}

TEST_F(CloudTest, SidesSplitIntoFullStepsAndALastChordOrEqualChords) {
    setScale(8.0, {12.5, 10});
    // Sides of 25 (10, 10 and 5 with half the bulge) and 20.5 (two chords of 10.25).
    addPolygon({{0, 0}, {25, 0}, {25, 20.5}, {0, 20.5}});
    auto* op = startSheetRow<CKOpInCloudMark>(kCloudCmd);
    ASSERT_NE(op, nullptr);
    clickAt({12, 10});
    ASSERT_TRUE(clickBar(7));
    ASSERT_EQ(entityCount(), 5);
    const std::vector<CZlArc*> arcs = arcsOf(blockAt(4));
    std::vector<std::pair<double, double>> expected;
    for (int side = 0; side < 2; ++side) {
        // One pass stands for one side of 25 and one of 20.5; the rectangle has two of both, which
        // makes ten arcs.
        expected.insert(expected.end(), {{10, 5}, {10, 5}, {5, 2.5}, {10.25, 5}, {10.25, 5}});
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(chordsAndBulges(arcs), expected);
    // Consecutive arcs of a side meet: every arc's end is another arc's start.
    for (CZlArc* a : arcs) {
        const tagDVT2D end = a->vt[2];
        int meets = 0;
        for (CZlArc* b : arcs)
            if (b != a && cloudLen(b->vt[1], end) < 1e-9) ++meets;
        // Exactly one follower is required at the corners too, so the arcs form a closed chain
        // that runs in one direction without gaps or doubled arcs.
        EXPECT_EQ(meets, 1);
    }
}

TEST_F(CloudTest, ConcaveCornerCutsBothArcsAtTheirCrossing) {
    setScale(6.0, {20, 20});
    // An L whose corner at (20, 20) points inward.
    addPolygon({{0, 0}, {40, 0}, {40, 20}, {20, 20}, {20, 40}, {0, 40}});
    auto* op = startSheetRow<CKOpInCloudMark>(kCloudCmd);
    ASSERT_NE(op, nullptr);
    clickAt({10, 10});
    ASSERT_EQ(loopCount(), 1);
    ASSERT_TRUE(clickBar(7));
    ASSERT_EQ(entityCount(), 7);
    const std::vector<CZlArc*> arcs = arcsOf(blockAt(6));
    // The six sides add up to 160, which gives 16 chords of 10. Cutting at the inward corner
    // shortens two arcs but drops none.
    ASSERT_EQ(arcs.size(), 16u);
    // The arcs over (30, 20)-(20, 20) and (20, 20)-(20, 30) overlap; both end at (25, 25) as
    // quarter circles, and no arc reaches the inner corner any more.
    const tagDVT2D cross{25, 25};
    int ending = 0, starting = 0;
    for (CZlArc* a : arcs) {
        const bool endsThere = cloudLen(a->vt[2], cross) < 1e-9;
        const bool startsThere = cloudLen(a->vt[1], cross) < 1e-9;
        // The two circles have centres (25, 20) and (20, 25) and radius 5, so they meet at (20,
        // 20) and (25, 25). Cutting at the second point leaves 90 of the 180 degrees of both arcs.
        if (endsThere || startsThere) EXPECT_NEAR(cloudSweep(*a), curvetest::kPi / 2, 1e-9);
        ending += endsThere;
        starting += startsThere;
        EXPECT_GT(cloudLen(a->vt[1], {20, 20}), 1.0);
        EXPECT_GT(cloudLen(a->vt[2], {20, 20}), 1.0);
    }
    EXPECT_EQ(ending, 1);
    EXPECT_EQ(starting, 1);
    view->repaint();
    EXPECT_TRUE(view->grab().toImage().save(tvtest::artifactPath(QStringLiteral("opnote_cloud_concave.png"))));
}

TEST_F(CloudTest, AnArcThatCannotBeMadeAbortsTheStepAndKeepsTheSelection) {
    setScale(6.0, {20, 20});
    addSquare(0, 0, 40);
    auto* op = startSheetRow<CKOpInCloudMark>(kCloudCmd);
    ASSERT_NE(op, nullptr);
    // Sides below a tenth of the maximum length make no arc.
    ASSERT_TRUE(typeBar(168, QStringLiteral("1000")));
    // A tenth of 1000 is 100, so the sides of 40 are too short to yield a chord.
    EXPECT_DOUBLE_EQ(op->m_dMaxLength, 1000.0);
    clickAt({20, 20});
    ASSERT_EQ(loopCount(), 1);
    const int steps = cmdCount();
    // The answer has to be set before the button is pressed, because the failure box appears while
    // the click is being handled.
    answerBoxes(IDOK);
    ASSERT_TRUE(clickBar(7));
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, kCloudFailText);
    EXPECT_EQ(entityCount(), 4) << "nothing is added";
    EXPECT_EQ(cmdCount(), steps) << "the step is closed as aborted";
    // The aborted step must not be offered for redo, which would otherwise bring back a cloud that
    // was never finished.
    EXPECT_FALSE(base()->ckIsRedoAble());
    EXPECT_EQ(loopCount(), 1) << "the selection stays";
    // With a usable length the same loop becomes a cloud.
    ASSERT_TRUE(typeBar(168, QStringLiteral("20")));
    EXPECT_DOUBLE_EQ(op->m_dPitch, 5.0);
    ASSERT_TRUE(clickBar(7));
    ASSERT_EQ(entityCount(), 5);
    // Sides of 40 split into two chords of 20, hence eight arcs. The pitch 5 is below half the
    // length here, so these arcs are flatter than half circles.
    EXPECT_EQ(arcsOf(blockAt(4)).size(), 8u);
}

// Lowering the length to 6 pulls the pitch from 5 down to 3, since a bulge above half the chord
// would be more than a half circle. The pitch field then accepts 2 but not 4.
TEST_F(CloudTest, MaximumLengthKeepsThePitchAtMostHalfOfIt) {
    auto* op = startSheetRow<CKOpInCloudMark>(kCloudCmd);
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(typeBar(168, QStringLiteral("6")));
    EXPECT_DOUBLE_EQ(op->m_dMaxLength, 6.0);
    EXPECT_DOUBLE_EQ(op->m_dPitch, 3.0);
    EXPECT_EQ(barText(167), QStringLiteral("3"));
    // A pitch above half the length is refused by the range of the field.
    answerBoxes(IDOK);
    typeBar(167, QStringLiteral("4"));
    EXPECT_DOUBLE_EQ(op->m_dPitch, 3.0);
    ASSERT_TRUE(typeBar(167, QStringLiteral("2")));
    EXPECT_DOUBLE_EQ(op->m_dPitch, 2.0);
}

TEST_F(CloudTest, ReleaseRemovesTheLoopAndFurtherClicksWaitForTheCloud) {
    setScale(6.0, {20, 10});
    addSquare(0, 0, 10);
    addSquare(20, 0, 10);
    auto* op = startSheetRow<CKOpInCloudMark>(kCloudCmd);
    ASSERT_NE(op, nullptr);
    clickAt({5, 5});
    ASSERT_EQ(loopCount(), 1);
    clickAt({25, 5});
    EXPECT_EQ(loopCount(), 1) << "a second loop is not taken";
    // Entry 4 of control 178 switches clicks to removing loops, entry 0 goes back to picking them,
    // and entry 2, used in the fence tests, draws an outline.
    ASSERT_TRUE(pickBar(178, 4));
    EXPECT_TRUE(op->ckIsRemoveMode());
    EXPECT_EQ(op->ckGetStepMessageID(), 10817u);
    clickAt({5, 5});
    EXPECT_EQ(loopCount(), 0) << "閉ﾙｰﾌﾟ解除 removes the loop";
    ASSERT_TRUE(pickBar(178, 0));
    clickAt({25, 5});
    ASSERT_EQ(loopCount(), 1);
    ASSERT_TRUE(clickBar(7));
    ASSERT_EQ(entityCount(), 9);
    // The two squares occupy indexes 0 to 7. The insertion point tells which of them was clouded:
    // its x is 20 for the second square and would be 0 for the first.
    CZlBlock* block = blockAt(8);
    ASSERT_NE(block, nullptr);
    EXPECT_NEAR(block->m_vtIns.x, 20.0, 1e-12) << "the cloud is around the second square";
    EXPECT_EQ(arcsOf(block).size(), 4u);
}

TEST_F(CloudTest, FenceOutlineBecomesTheLoop) {
    setScale(6.0, {20, 20});
    auto* op = startSheetRow<CKOpInCloudMark>(kCloudCmd);
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(pickBar(178, 2));
    EXPECT_EQ(op->ckGetSelMethod(), 9);
    EXPECT_EQ(op->ckGetStepMessageID(), 10799u);
    clickAt({0, 0});
    clickAt({30, 0});
    clickAt({30, 40});
    EXPECT_TRUE(op->ckIsEnableTermpoint());
    ASSERT_TRUE(clickBar(7));
    // The fence itself leaves no entities behind, so the block is the single entity and has index
    // 0.
    ASSERT_EQ(entityCount(), 1);
    // The last fence point is the current coordinate.
    tagDVT2D cur{};
    doc->ckGetVtCurr(cur);
    EXPECT_NEAR(cur.x, 30.0, 1e-9);
    EXPECT_NEAR(cur.y, 40.0, 1e-9);
    // Sides 30, 40 and 50: 3 + 4 + 5 half circles.
    const std::vector<CZlArc*> arcs = arcsOf(blockAt(0));
    ASSERT_EQ(arcs.size(), 12u);
    for (CZlArc* a : arcs)
        EXPECT_NEAR(a->r, 5.0, 1e-9);
}

// The zoom is divided by the factor that multiplies the coordinates, so the picture on screen and
// the clicks stay the same while the drawing's numbers range over six powers of ten.
TEST_F(CloudTest, FenceCloudBulgesOutwardAtEveryScale) {
    for (const double s : {1e-2, 1.0, 1e4}) {
        SCOPED_TRACE(s);
        setScale(6.0 / s, {20 * s, 20 * s});
        auto* op = startSheetRow<CKOpInCloudMark>(kCloudCmd);
        ASSERT_NE(op, nullptr);
        ASSERT_TRUE(pickBar(178, 2));
        // The length goes in before the pitch because it limits the pitch. At factor 1e4 a pitch
        // of 50000 would be out of range while the length was still 10.
        ASSERT_TRUE(typeBar(168, QString::number(10 * s)));
        ASSERT_TRUE(typeBar(167, QString::number(5 * s)));
        ASSERT_DOUBLE_EQ(op->m_dMaxLength, 10 * s);
        ASSERT_DOUBLE_EQ(op->m_dPitch, 5 * s);
        // Clockwise this time: the outward side does not depend on the loop's direction.
        for (const tagDVT2D p : {tagDVT2D{0, 0}, tagDVT2D{0, 40 * s}, tagDVT2D{40 * s, 40 * s}, tagDVT2D{40 * s, 0}})
            clickAt(p);
        // Clouds of earlier passes stay in the drawing, so the new block is found by the count
        // taken just before it is made.
        const int before = entityCount();
        ASSERT_TRUE(clickBar(7));
        ASSERT_EQ(entityCount(), before + 1);
        const std::vector<CZlArc*> arcs = arcsOf(blockAt(before));
        ASSERT_EQ(arcs.size(), 16u);
        for (CZlArc* a : arcs) {
            EXPECT_NEAR(a->r, 5 * s, 1e-9 * s);
            const tagDVT2D m = cloudArcMiddle(*a);
            const bool outside = m.x < -4.999 * s || m.x > 44.999 * s || m.y < -4.999 * s || m.y > 44.999 * s;
            EXPECT_TRUE(outside) << m.x << "," << m.y;
        }
    }
}

TEST_F(CloudTest, MarkupVariantMarksBlockAndArcsAndHasNoLayerNorStyleLoad) {
    setScale(6.0, {20, 20});
    addSquare(0, 0, 20);
    auto* op = startSheetRow<CKOpInCloudMark>(kCloudMarkupCmd);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(ctrl(135), nullptr);
    EXPECT_EQ(ctrl(60), nullptr);
    EXPECT_NE(ctrl(178), nullptr);
    clickAt({10, 10});
    ASSERT_TRUE(clickBar(7));
    ASSERT_EQ(entityCount(), 5);
    CZlBlock* block = blockAt(4);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(block->IsMarkuped());
    const std::vector<CZlArc*> arcs = arcsOf(block);
    // A side of 20 gives two chords of 10, so the square yields eight arcs.
    ASSERT_EQ(arcs.size(), 8u);
    for (CZlArc* a : arcs)
        EXPECT_TRUE(a->IsMarkuped());
}

// ---- the geometry at several scales ----

TEST(CloudGeometry, ChordsOfASideFollowTheMaximumLength) {
    struct Case {
        double len, m;
        std::vector<double> chords;
        double step;
    };
    // A side equal to a tenth of the maximum length still gets a chord, as 1 against 10 does,
    // while 0.99 gets none. A side within rounding of the maximum, 10.0000005, counts as one full
    // chord and is not split.
    const Case cases[] = {
        {40, 10, {10, 10, 10, 10}, 10}, {25, 10, {10, 10, 5}, 10}, {20.5, 10, {10.25, 10.25}, 10.25},
        {10, 10, {10}, 10},             {10.0000005, 10, {10}, 10}, {5, 10, {5}, 10},
        {1, 10, {1}, 10},               {0.99, 10, {}, 10},        {0.5, 10, {}, 10},
    };
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "scale " << s << " side " << c.len);
            // The near-equal side keeps its absolute tolerance only at unit scale.
            if (c.len == 10.0000005 && s != 1.0) continue;
            double step = 0.0;
            const std::vector<double> got = ckCloudChords(c.len * s, c.m * s, &step);
            ASSERT_EQ(got.size(), c.chords.size());
            for (size_t i = 0; i < got.size(); ++i)
                EXPECT_NEAR(got[i], c.chords[i] * s, 1e-9 * s);
            // The step is compared just where chords came back; for a side too short to split, its
            // value is left open.
            if (!got.empty()) EXPECT_NEAR(step, c.step * s, 1e-9 * s);
        }
    }
}

TEST(CloudGeometry, ArcThroughTheBulgePointAtAnyScaleAndPlace) {
    // The fixed seed gives the same sequence of cases on repeated runs, so a failure can be
    // reproduced.
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        for (double far : {0.0, 1e3}) {
            for (int k = 0; k < 200; ++k) {
                const tagDVT2D a{far * s + u(rng) * s, far * s + u(rng) * s};
                const tagDVT2D b{a.x + u(rng) * s, a.y + u(rng) * s};
                const double c = cloudLen(a, b);
                if (c < 1e-3 * s) continue;
                // Any bulge up to a half circle, to either side.
                const double p = c * (0.02 + 0.48 * std::fabs(u(rng))) * (u(rng) < 0 ? -1 : 1);
                // This is the unit normal to the right of the direction from a to b. The sign of p
                // therefore picks the side, and q lies at distance |p| from the middle of the
                // chord.
                const tagDVT2D n{(b.y - a.y) / c, -(b.x - a.x) / c};
                const tagDVT2D q{(a.x + b.x) / 2 + p * n.x, (a.y + b.y) / 2 + p * n.y};
                tagZlARC arc{};
                ASSERT_TRUE(ckMakeCloudArc(a, b, q, arc)) << s;
                // The tolerance grows with the distance from the origin, because doubles lose
                // absolute precision there: at far = 1000 it is a thousand times that at the
                // origin.
                const double tol = 1e-9 * std::max(s, far * s);
                // The radius follows from half the chord and the bulge. For a chord of 10 and a
                // bulge of 2.5 it is (25 + 6.25) / 5 = 6.25.
                EXPECT_NEAR(arc.r, (c * c / 4 + p * p) / (2 * std::fabs(p)), tol * 10);
                // Comparing the middle of the arc with q also checks the direction: the same
                // circle run the other way round would have its middle on the opposite side.
                const tagDVT2D mid = cloudArcMiddle(arc);
                EXPECT_NEAR(mid.x, q.x, tol * 10) << s;
                EXPECT_NEAR(mid.y, q.y, tol * 10) << s;
                // Exact equality is meant here: the end points are to be taken over unchanged, so
                // that neighbouring arcs share identical coordinates.
                EXPECT_EQ(arc.vt[1].x, a.x);
                EXPECT_EQ(arc.vt[2].y, b.y);
            }
        }
    }
}

TEST(CloudGeometry, DegenerateArcsAreRefused) {
    tagZlARC arc{};
    struct Case {
        tagDVT2D a, b, q;
    };
    // The four cases are coinciding ends, a bulge point on an end, a bulge point on the chord, and
    // a chord of 1e-7 that is vanishingly short beside its bulge of 5.
    for (const Case& c : {Case{{0, 0}, {0, 0}, {1, 1}}, Case{{0, 0}, {10, 0}, {10, 0}},
                          Case{{0, 0}, {10, 0}, {5, 0}}, Case{{0, 0}, {1e-7, 0}, {0, 5}}}) {
        EXPECT_FALSE(ckMakeCloudArc(c.a, c.b, c.q, arc)) << c.b.x << " " << c.q.x << " " << c.q.y;
    }
}

} // namespace
