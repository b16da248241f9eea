// The length dimension commands (1241 length, 1245 progressive, 1246 one arrow) started from
// their command table rows and driven by clicks, Shift+F keys and right clicks in the drawing
// window, checked on the drawing's entities with undo; the direction rules on their own at
// several scales.

#include "opdim_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "cmd/ops/dim/op_dim_ln.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/special/block.h"
#include "db/core/def.h"
#include "db/core/env.h"
#include "db/core/ent_grp.h"
#include "db/text/diml.h"
#include "db/text/dims.h"
#include "db/text/font_global.h"
#include "db/text/font_table.h"
#include "tests/support/test_env.h"
#include "ui/kit/frame_ids.h"

#include <QCursor>
#include <QImage>
#include <QTest>

#include <cmath>

namespace {

using opdimtest::nearPt;

class DimLengthTest : public opdimtest::DimCommandTest {
protected:
    void SetUp() override {
        DimCommandTest::SetUp();
        if (HasFatalFailure()) return;
        setScale(20.0);
    }
    void undo() { command(ID_EDIT_UNDO); }
};

// ---- geometry rules ----

// Direction modes of the foot point; mode 2 keeps an axis when the other difference is below
// 1e-6, at every scale.
TEST(DimDirRules, FootPointByModeAtEveryScale) {
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE(s);
        const tagDVT2D p1{0.0, 0.0};
        const tagDVT2D line[2] = {{0.0, 0.0}, {s, s}};
        struct Case {
            tagDVT2D p2;
            int mode;
            tagDVT2D want;
        } cases[] = {
            {{10 * s, 3 * s}, 0, {10 * s, 0}},
            {{10 * s, 3 * s}, 1, {0, 3 * s}},
            {{10 * s, 3 * s}, 2, {10 * s, 3 * s}},
            // Parallel to the reference (1, 1): p1 projected on the line through p2 along it;
            // perpendicular: along (1, -1).
            {{10 * s, 0}, 3, {5 * s, -5 * s}},
            {{10 * s, 0}, 4, {5 * s, 5 * s}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.mode);
            const tagDVT2D got = kDimDirPoint(p1, c.p2, c.mode, line);
            EXPECT_TRUE(nearPt(got, c.want, 1e-9 * s)) << got.x << "," << got.y;
        }
        // Modes 3 and 4 without a line keep p2.
        EXPECT_TRUE(nearPt(kDimDirPoint(p1, {s, 2 * s}, 3, nullptr), {s, 2 * s}, 0.0));
    }
    // The absolute 1e-6 rule of mode 2.
    EXPECT_TRUE(nearPt(kDimDirPoint({0, 0}, {10, 0.0000005}, 2, nullptr), {10, 0}, 0.0));
    EXPECT_TRUE(nearPt(kDimDirPoint({0, 0}, {10, 0.5}, 2, nullptr), {10, 0.5}, 0.0));
    EXPECT_TRUE(nearPt(kDimDirPoint({0, 0}, {0.0000005, 10}, 2, nullptr), {0, 10}, 0.0));
    // Coincident points stay.
    EXPECT_TRUE(nearPt(kDimDirPoint({1, 1}, {1, 1}, 2, nullptr), {1, 1}, 0.0));
}

// The leader direction turns to the nearest multiple of 90 degrees keeping the distance; a
// point closer than 1e-6 stays.
TEST(DimDirRules, SnapDirectionToRightAngles) {
    constexpr double kRad = 0.017453292519943295;
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE(s);
        const tagDVT2D b{3 * s, -2 * s};
        struct Case {
            double deg;
            tagDVT2D dir;
        } cases[] = {{30, {1, 0}}, {60, {0, 1}}, {135.0001, {-1, 0}}, {-44.9, {1, 0}}, {-46, {0, -1}}, {180, {-1, 0}}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.deg);
            const double r = 7 * s;
            const tagDVT2D p{b.x + r * std::cos(c.deg * kRad), b.y + r * std::sin(c.deg * kRad)};
            const tagDVT2D got = CKOpDim::ckSnapDirection(b, p, 90.0);
            EXPECT_TRUE(nearPt(got, {b.x + r * c.dir.x, b.y + r * c.dir.y}, 1e-9 * s));
        }
        const tagDVT2D close{b.x + 5e-7, b.y + 5e-7};
        EXPECT_TRUE(nearPt(CKOpDim::ckSnapDirection(b, close, 90.0), close, 0.0));
    }
}

// ---- the length command through the view ----

// Three clicks make one kind-2 linear dimension of value 10 as one undo step; undoing it
// returns the run to its second point.
TEST_F(DimLengthTest, ThreeClicksAddOneDimensionAsOneStep) {
    CKOpDimLn* op = startRow(1241);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->ckGetModeNameID(), 10217u);
    const int before = entityCount();
    clickAt({0, 0});
    clickAt({10, 0});
    EXPECT_EQ(op->ckGetPoint(), 5); // the dimension-line step
    clickAt({5, 5});
    ASSERT_EQ(entityCount(), before + 1);
    CZlDiml* d = dimlAt(before);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->m_dimAttr.m_byKind, 2);
    EXPECT_NEAR(d->ckGetDimnAutoValue(0), 10.0, 1e-9);
    EXPECT_TRUE(nearPt(d->m_diml.pts[4], {0, 5}, 1e-9));
    EXPECT_TRUE(nearPt(d->m_diml.pts[5], {10, 5}, 1e-9));
    // The run waits for the next second point.
    EXPECT_EQ(op->ckGetPoint(), 3);
    EXPECT_EQ(op->ckGetChainCount(), 1);
    undo();
    EXPECT_EQ(entityCount(), before);
    EXPECT_EQ(op->ckGetPoint(), 2);
    EXPECT_EQ(op->ckGetChainCount(), 0);
    // A new second point makes the dimension again.
    clickAt({0, 8});
    clickAt({-4, 4});
    ASSERT_EQ(entityCount(), before + 1);
    EXPECT_NEAR(dimlAt(before)->ckGetDimnAutoValue(0), 8.0, 1e-9);
}

// A second point equal to the first along the direction is ignored.
TEST_F(DimLengthTest, SecondPointOnTheFirstIsIgnored) {
    CKOpDimLn* op = startRow(1241);
    ASSERT_NE(op, nullptr);
    clickAt({2, 2});
    EXPECT_EQ(op->ckGetPoint(), 2);
    clickAt({2, 2});
    EXPECT_EQ(op->ckGetPoint(), 2);
    EXPECT_EQ(entityCount(), 0);
}

// Shift+F3 chooses the free value position; from the value step a right click goes back to
// the step it came from, and Shift+F4 is not claimed by the progressive command.
TEST_F(DimLengthTest, ValuePositionKeysAndBackStep) {
    CKOpDimLn* op = startRow(1241);
    ASSERT_NE(op, nullptr);
    clickAt({0, 0});
    keyClick(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(op->m_nValuePosMode, CKOpDim::VP_FREE);
    clickAt({10, 0});
    EXPECT_EQ(op->ckGetPoint(), 5);
    clickAt({5, 5});
    EXPECT_EQ(op->ckGetPoint(), 6); // the value step
    EXPECT_EQ(entityCount(), 0);
    clickAt({5, 5}, Qt::RightButton);
    EXPECT_EQ(op->ckGetPoint(), 5);
    clickAt({5, 6});
    clickAt({8, 9});
    EXPECT_EQ(entityCount(), 1);
    EXPECT_EQ(op->m_nValuePosMode, CKOpDim::VP_NORMAL);

    CKOpDimLn* prog = startRow(1245);
    ASSERT_NE(prog, nullptr);
    EXPECT_TRUE(prog->ckIsNeedExecKeyProc(114, 1));   // Shift+F3
    EXPECT_FALSE(prog->ckIsNeedExecKeyProc(115, 1));  // Shift+F4
}

// With the free leader (Shift+F4) the leader direction turns to the nearest right angle
// about the bend point: 30 degrees above gives the horizontal, 60 degrees the vertical, at the
// distance of the click.
TEST_F(DimLengthTest, FreeLeaderDirectionTurnsToRightAngles) {
    constexpr double kRad = 0.017453292519943295;
    struct Case {
        double deg;
        tagDVT2D dir;
    } cases[] = {{30, {1, 0}}, {60, {0, 1}}, {150, {-1, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deg);
        CKOpDimLn* op = startRow(1241);
        ASSERT_NE(op, nullptr);
        const int before = entityCount();
        clickAt({0, 0});
        keyClick(Qt::Key_F4, Qt::ShiftModifier);
        spin(20);
        ASSERT_EQ(op->m_nValuePosMode, CKOpDim::VP_FREELEADER);
        clickAt({10, 0});
        clickAt({5, 5});
        ASSERT_EQ(op->ckGetPoint(), 4 + 3); // the bend point
        clickAt({12, 8});
        ASSERT_EQ(op->ckGetPoint(), 4 + 4); // the leader direction
        const tagDVT2D bend = op->m_vtBend;
        const tagDVT2D at = toDrawing(toView({bend.x + 4 * std::cos(c.deg * kRad), bend.y + 4 * std::sin(c.deg * kRad)}));
        clickAt(at);
        ASSERT_EQ(entityCount(), before + 1);
        const double r = std::hypot(at.x - bend.x, at.y - bend.y);
        EXPECT_TRUE(nearPt(op->m_vtLeadEnd, {bend.x + r * c.dir.x, bend.y + r * c.dir.y}, 1e-9));
        EXPECT_EQ(op->m_nValuePosMode, CKOpDim::VP_NORMAL);
    }
}

// A continuous run continues from the previous second point: a click for the next point and
// one to confirm make the next dimension on the same line.
TEST_F(DimLengthTest, ContinuousRunSharesTheDimensionLine) {
    setScale(10.0, {10, 0});
    CKOpDimLn* op = startRow(1241);
    ASSERT_NE(op, nullptr);
    clickAt({0, 0});
    clickAt({10, 0});
    clickAt({5, 5});
    ASSERT_EQ(entityCount(), 1);
    clickAt({25, 0});
    EXPECT_EQ(op->ckGetPoint(), 4 + 7); // confirmation
    clickAt({20, 6});
    ASSERT_EQ(entityCount(), 2);
    CZlDiml* d = dimlAt(1);
    ASSERT_NE(d, nullptr);
    EXPECT_NEAR(d->ckGetDimnAutoValue(0), 15.0, 1e-9);
    EXPECT_TRUE(nearPt(d->m_diml.pts[0], {10, 0}, 1e-9));
    EXPECT_TRUE(nearPt(d->m_diml.pts[4], {10, 5}, 1e-9));
    EXPECT_TRUE(nearPt(d->m_diml.pts[5], {25, 5}, 1e-9));
    // Undo inside the run takes the second one back and the run continues from the first.
    undo();
    EXPECT_EQ(entityCount(), 1);
    EXPECT_EQ(op->ckGetPoint(), 3);
    EXPECT_EQ(op->ckGetChainCount(), 1);

    // Keep a picture of a run of three.
    clickAt({25, 0});
    clickAt({20, 6});
    clickAt({32, 0});
    clickAt({30, 6});
    ASSERT_EQ(entityCount(), 3);
    setScale(16.0, {16, 3});
    view->repaint();
    spin(20);
    const QImage image = view->grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(tvtest::artifactPath(QStringLiteral("opdim_length_run.png")), "PNG"));
}

// Adjacent series dimensions too short for their terminators take the joined terminal kind at
// the shared end, both in one undo step.
TEST_F(DimLengthTest, ShortSeriesDimensionsJoinTheirTerminals) {
    BYTE normal = 0, joined = 0;
    CKOpDimLn* op = startShortJoinedRun(&normal, &joined);
    ASSERT_NE(op, nullptr);
    ASSERT_EQ(entityCount(), 1);
    EXPECT_EQ(dimlAt(0)->m_dimAttr.m_byTermEnd, normal);
    clickAt({1.0, 0});
    clickAt({0.75, 3});
    ASSERT_EQ(entityCount(), 2);
    EXPECT_EQ(dimlAt(0)->m_dimAttr.m_byTermEnd, joined);
    EXPECT_EQ(dimlAt(1)->m_dimAttr.m_byTermStart, joined);
    EXPECT_EQ(dimlAt(1)->m_dimAttr.m_byTermEnd, normal);
    undo();
    ASSERT_EQ(entityCount(), 1);
    EXPECT_EQ(dimlAt(0)->m_dimAttr.m_byTermEnd, normal);
    EXPECT_EQ(op->ckGetChainCount(), 1);
}

// The joined ends are the shared ones whichever way the run goes: the attribute change
// exchanges the items of dimensions running backwards, so the hand-over must match it.
TEST_F(DimLengthTest, JoinedTerminalsAtTheSharedEndInEveryDirection) {
    struct Case {
        const char* name;
        tagDVT2D step;
        tagDVT2D side;
    };
    const Case cases[] = {
        {"right", {0.5, 0}, {0, 3}},
        {"left", {-0.5, 0}, {0, 3}},
        {"up", {0, 0.5}, {3, 0}},
        {"down", {0, -0.5}, {3, 0}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double ox = 6.0 * n;
        base()->thisDef()->ckGetDefDimEx()->m_byRes1[1] = 1;
        CKOpDimLn* op = startRow(1241);
        ASSERT_NE(op, nullptr);
        const BYTE normal = op->m_dimExAttr.m_byTermStart;
        op->m_dimExAttr.m_byNarrowTerm = BYTE(normal == 3 ? 1 : 3);
        const BYTE joined = op->m_dimExAttr.m_byNarrowTerm;
        auto at = [&](double k, double s) {
            return tagDVT2D{ox + c.step.x * k + c.side.x * s, c.step.y * k + c.side.y * s};
        };
        clickAt(at(0, 0));
        clickAt(at(1, 0));
        clickAt(at(0.5, 1));
        clickAt(at(2, 0));
        clickAt(at(1.5, 1));
        ASSERT_EQ(entityCount(), 2 * (n + 1));
        EXPECT_EQ(dimlAt(2 * n)->m_dimAttr.m_byTermStart, normal);
        EXPECT_EQ(dimlAt(2 * n)->m_dimAttr.m_byTermEnd, joined);
        EXPECT_EQ(dimlAt(2 * n + 1)->m_dimAttr.m_byTermStart, joined);
        EXPECT_EQ(dimlAt(2 * n + 1)->m_dimAttr.m_byTermEnd, normal);
        doc->ckCmdToolDefault();
        spin(0);
        ++n;
    }
}

// A run going on before its first dimension meets that one, not the last: the first
// dimension's start and the new dimension's start take the joined kind in one undo step.
TEST_F(DimLengthTest, JoinedTerminalsBeforeTheRunsFirstDimension) {
    BYTE normal = 0, joined = 0;
    CKOpDimLn* op = startShortJoinedRun(&normal, &joined);
    ASSERT_NE(op, nullptr);
    clickAt({1.0, 0});
    clickAt({0.75, 3});
    ASSERT_EQ(entityCount(), 2);
    const int cmds = base()->ckGetCmdCn();
    clickAt({-0.5, 0});
    clickAt({-0.25, 3});
    ASSERT_EQ(entityCount(), 3);
    EXPECT_EQ(base()->ckGetCmdCn(), cmds + 2);
    CZlDiml* left = dimlAt(2);
    ASSERT_NE(left, nullptr);
    EXPECT_TRUE(nearPt(left->m_diml.pts[0], {0, 0}, 1e-9));
    EXPECT_TRUE(nearPt(left->m_diml.pts[4], {0, 3}, 1e-9));
    EXPECT_EQ(left->m_dimAttr.m_byTermStart, joined);
    EXPECT_EQ(left->m_dimAttr.m_byTermEnd, normal);
    EXPECT_EQ(dimlAt(0)->m_dimAttr.m_byTermStart, joined);
    EXPECT_EQ(dimlAt(0)->m_dimAttr.m_byTermEnd, joined);
    // The middle one is left alone.
    EXPECT_EQ(dimlAt(1)->m_dimAttr.m_byTermEnd, normal);
    undo();
    ASSERT_EQ(entityCount(), 2);
    EXPECT_EQ(dimlAt(0)->m_dimAttr.m_byTermStart, normal);
    EXPECT_EQ(dimlAt(0)->m_dimAttr.m_byTermEnd, joined);
}

// "多段表示" chosen in the bar goes into the created dimensions ("OFF" sets the flag word's
// value 2), whatever the drawing's defaults say.
TEST_F(DimLengthTest, MultiLevelOptionGoesIntoTheDimension) {
    setScale(10.0, {10, 0});
    CKOpDimLn* op = startRow(1241);
    ASSERT_NE(op, nullptr);
    op->ckSetCmdValue(161, 0.0, 0);
    ASSERT_EQ(op->m_nMultiLevel, 1);
    firstDimension();
    ASSERT_EQ(entityCount(), 1);
    EXPECT_EQ(dimlAt(0)->m_dimAttr.m_dwEx & CZlDimAttr::FX_MLA, CZlDimAttr::FX_MLA);
    op->ckSetCmdValue(160, 0.0, 0);
    clickAt({25, 0});
    clickAt({20, 6});
    ASSERT_EQ(entityCount(), 2);
    EXPECT_EQ(dimlAt(1)->m_dimAttr.m_dwEx & CZlDimAttr::FX_MLA, 0u);
}

// Redo inside a run puts the undone dimension back and the run continues after it.
TEST_F(DimLengthTest, RedoInsideARunContinuesAfterTheDimension) {
    setScale(10.0, {10, 0});
    CKOpDimLn* op = startRow(1241);
    ASSERT_NE(op, nullptr);
    clickAt({0, 0});
    clickAt({10, 0});
    clickAt({5, 5});
    clickAt({25, 0});
    clickAt({20, 6});
    ASSERT_EQ(entityCount(), 2);
    undo();
    ASSERT_EQ(entityCount(), 1);
    command(ID_EDIT_REDO);
    ASSERT_EQ(entityCount(), 2);
    EXPECT_EQ(op->ckGetPoint(), 3);
    EXPECT_EQ(op->ckGetChainCount(), 2);
    // The next dimension starts at the redone one's second point.
    clickAt({30, 0});
    clickAt({28, 6});
    ASSERT_EQ(entityCount(), 3);
    EXPECT_TRUE(nearPt(dimlAt(2)->m_diml.pts[0], {25, 0}, 1e-9));
    EXPECT_NEAR(dimlAt(2)->ckGetDimnAutoValue(0), 5.0, 1e-9);
}

// With the direction parallel to a reference, the first click must hit a line; the
// dimension then measures along that line's direction.
TEST_F(DimLengthTest, ReferenceLineDirection) {
    addLine({-5, -5}, {5, 5});
    CKOpDimLn* op = startRow(1241);
    ASSERT_NE(op, nullptr);
    op->m_nDirIndex = 4;
    EXPECT_EQ(op->ckGetStepMessageID(), 10711u);
    clickAt({8, -8});
    EXPECT_EQ(op->ckGetPoint(), 0);
    clickAt({1, 1});
    EXPECT_EQ(op->ckGetPoint(), 1);
    EXPECT_EQ(op->ckGetStepMessageID(), 10726u);
    clickAt({10, 0});
    clickAt({20, 0});
    clickAt({12, 6});
    ASSERT_EQ(entityCount(), 2);
    CZlDiml* d = dimlAt(1);
    ASSERT_NE(d, nullptr);
    // (10, 0) to (20, 0) along (1, 1): 10 / sqrt 2.
    EXPECT_NEAR(d->ckGetDimnAutoValue(0), 10.0 / std::sqrt(2.0), 1e-9);
}

// An oblique dimension takes its slant from the cursor; the next one of the run keeps its
// measured points on the first measured line.
TEST_F(DimLengthTest, ObliqueRunStaysOnTheMeasuredLine) {
    CKOpDimLn* op = startRow(1247);
    ASSERT_NE(op, nullptr);
    clickAt({0, 0});
    clickAt({10, 0});
    clickAt({5, 5});
    EXPECT_EQ(op->ckGetPoint(), 4 + 8); // the slant step
    clickAt({8, 6});
    ASSERT_EQ(entityCount(), 1);
    CZlDiml* d = dimlAt(0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->m_dimAttr.m_byKind, 6);
    EXPECT_NEAR(d->ckGetDimnAutoValue(0), 10.0, 1e-9);
    // The cursor direction to M2 (2, -6) less 90 degrees, folded: atan(1/3).
    EXPECT_NEAR(op->m_dSlantAngle, std::atan(1.0 / 3.0) * 57.29577951308232, 1e-6);
    EXPECT_EQ(op->ckGetPoint(), 3);
    clickAt({16, 4});
    clickAt({14, 8});
    ASSERT_EQ(entityCount(), 2);
    EXPECT_NEAR(dimlAt(1)->m_diml.pts[1].y, 0.0, 1e-9);
    EXPECT_TRUE(nearPt(dimlAt(1)->m_diml.pts[0], {10, 0}, 1e-9));
    // Undoing a later one: the run goes on from the one before it, on the measured line, in
    // its joined chain.
    setScale(10.0, {15, 3});
    clickAt({24, 3});
    clickAt({22, 8});
    ASSERT_EQ(entityCount(), 3);
    const tagDVT2D end1 = dimlAt(1)->m_diml.pts[1];
    undo();
    ASSERT_EQ(entityCount(), 2);
    EXPECT_EQ(op->ckGetPoint(), 3);
    EXPECT_TRUE(nearPt(op->m_vtM1, end1, 1e-9));
    EXPECT_NEAR(op->m_vtM2.y, 0.0, 1e-9);
    EXPECT_EQ(op->m_nLevelCount, 2);
    clickAt({24, 3});
    clickAt({22, 8});
    ASSERT_EQ(entityCount(), 3);
    EXPECT_TRUE(nearPt(dimlAt(2)->m_diml.pts[0], end1, 1e-9));
    EXPECT_NEAR(dimlAt(2)->m_diml.pts[1].y, 0.0, 1e-9);
    EXPECT_EQ(dimlAt(2)->m_dimAttr.m_byChain, 1);
}

// Dragging a line beyond the judge length measures the line; dragging on the left of a circle
// measures its vertical diameter with the diameter mark, through the centre when the line is
// placed inside the circle.
TEST_F(DimLengthTest, DraggedLineAndCircleAreMeasured) {
    addLine({0, 0}, {6, 0});
    CKOpDimLn* op = startRow(1241);
    ASSERT_NE(op, nullptr);
    dragTo({2, 0}, {2, -3}, 6);
    EXPECT_EQ(op->ckGetPoint(), 5);
    clickAt({3, 4});
    ASSERT_EQ(entityCount(), 2);
    CZlDiml* d = dimlAt(1);
    ASSERT_NE(d, nullptr);
    EXPECT_NEAR(d->ckGetDimnAutoValue(0), 6.0, 1e-9);
    EXPECT_TRUE(nearPt(d->m_diml.pts[0], {0, 0}, 1e-9));
    EXPECT_EQ(op->ckGetPoint(), 0); // a drag does not chain

    auto* circle = new CZlCirc();
    circle->vc = {-10, 0};
    circle->r = 4;
    ASSERT_TRUE(group()->ckCmdInc(circle, 1, 0));
    const int before = entityCount();
    dragTo({-14, 0}, {-17, 1}, 6);
    EXPECT_EQ(op->ckGetPoint(), 5);
    clickAt({-9, 1});
    ASSERT_EQ(entityCount(), before + 1);
    d = dimlAt(before);
    ASSERT_NE(d, nullptr);
    EXPECT_NEAR(d->ckGetDimnAutoValue(0), 8.0, 1e-9);
    EXPECT_NEAR(d->m_diml.pts[4].x, -10.0, 1e-9);
    EXPECT_NEAR(d->m_diml.pts[5].x, -10.0, 1e-9);
    EXPECT_TRUE(d->m_strAttr.m_str.startsWith(QStringLiteral("φ"))) << d->m_strAttr.m_str.toStdString();
}

// With the drawing's reference-point mode the spacing is locked: a reference point is asked
// for first and the dimension line lies one spacing times the paper scale beyond it, on the
// side of the dimension-line click.
TEST_F(DimLengthTest, ReferencePointPlacesTheLineOneSpacingOut) {
    base()->ckGetCZlEnv()->kSetEnvDimMode_RefPoint(1);
    CKOpDimLn* op = startRow(1241);
    ASSERT_NE(op, nullptr);
    EXPECT_TRUE(op->m_bSpacingLock);
    const double out = op->m_dSpacing * base()->ckGetCZlEnv()->m_dPScale;
    clickAt({0, 0});
    clickAt({10, 0});
    EXPECT_EQ(op->ckGetPoint(), 4);
    EXPECT_EQ(op->ckGetStepMessageID(), 10701u);
    clickAt({5, 3});
    EXPECT_EQ(op->ckGetPoint(), 5);
    EXPECT_EQ(op->ckGetStepMessageID(), 10837u);
    clickAt({5, 4});
    ASSERT_EQ(entityCount(), 1);
    CZlDiml* d = dimlAt(0);
    EXPECT_NEAR(d->m_diml.pts[2].y, 3.0, 1e-9);
    EXPECT_NEAR(d->m_diml.pts[4].y, 3.0 + out, 1e-9);
    EXPECT_NEAR(d->ckGetDimnAutoValue(0), 10.0, 1e-9);
}

// Locking the spacing at the dimension-line step asks for the reference point; unlocking it
// there places the line without one again.
TEST_F(DimLengthTest, SpacingLockChangeMovesBetweenReferenceAndLineSteps) {
    CKOpDimLn* op = startRow(1241);
    ASSERT_NE(op, nullptr);
    clickAt({0, 0});
    clickAt({10, 0});
    ASSERT_EQ(op->ckGetPoint(), 5);
    op->m_bSpacingLock = 1;
    op->ckOnSpacingLockChanged();
    EXPECT_EQ(op->ckGetPoint(), 4);
    op->m_bSpacingLock = 0;
    op->ckOnSpacingLockChanged();
    EXPECT_EQ(op->ckGetPoint(), 5);
    clickAt({5, -4});
    ASSERT_EQ(entityCount(), 1);
    EXPECT_NEAR(dimlAt(0)->m_diml.pts[4].y, -4.0, 1e-9);
}

// Releasing Shift switches the automatic direction recognition off and on again; Ctrl at the
// value step keeps the value on its line whatever the height of the click.
TEST_F(DimLengthTest, ShiftTogglesRecognitionAndCtrlSnapsTheValue) {
    CKOpDimLn* op = startRow(1241);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->m_bFixedDir, 0);
    keyClick(Qt::Key_Shift);
    spin(20);
    EXPECT_EQ(op->m_bFixedDir, 1);
    keyClick(Qt::Key_Shift);
    spin(20);
    EXPECT_EQ(op->m_bFixedDir, 0);

    double offsets[2] = {0.0, 0.0};
    const double heights[2] = {7.0, 11.0};
    for (int k = 0; k < 2; ++k) {
        clickAt({0, 0});
        keyClick(Qt::Key_F3, Qt::ShiftModifier);
        spin(20);
        clickAt({10, 0});
        clickAt({5, 5});
        ASSERT_EQ(op->ckGetPoint(), 6);
        moveTo({7, heights[k]}, Qt::ControlModifier);
        clickAt({7, heights[k]}, Qt::LeftButton, Qt::ControlModifier);
        ASSERT_EQ(entityCount(), k + 1);
        offsets[k] = op->m_vtValue.y;
        EXPECT_NEAR(op->m_vtValue.x, 7.0, 1e-9);
        // A right click ends the run: the next one starts over.
        clickAt({0, 0}, Qt::RightButton);
        spin(20);
        ASSERT_EQ(op->ckGetPoint(), 0);
    }
    EXPECT_NEAR(offsets[0], offsets[1], 1e-9);
    EXPECT_LT(offsets[0], 7.0);
}

// The pointer moves to a drawing point where the platform lets it.
TEST_F(DimLengthTest, PointerMovesToADrawingPoint) {
    CKOpDimLn* op = startRow(1241);
    ASSERT_NE(op, nullptr);
    if (op->ckMoveCursorTo({3, 4})) EXPECT_EQ(QCursor::pos(), view->mapToGlobal(toView({3, 4})));
    // Far outside any view the pointer is left where it is.
    EXPECT_FALSE(op->ckMoveCursorTo({1e300, 0}));
}

// The next-level command of a run starts the next dimension at the end of the last one nearer
// to the pointer, one spacing times the paper scale further out.
TEST_F(DimLengthTest, NextLevelStacksFromTheNearerEnd) {
    CKOpDimLn* op = startRow(1241);
    ASSERT_NE(op, nullptr);
    const double out = op->m_dSpacing * base()->ckGetCZlEnv()->m_dPScale;
    EXPECT_FALSE(op->ckIsEnableDimLay());
    clickAt({0, 0});
    clickAt({10, 0});
    clickAt({5, 5});
    ASSERT_EQ(entityCount(), 1);
    EXPECT_TRUE(op->ckIsEnableDimLay());
    moveTo({1, 1});
    command(ID_INPUT_DIMLAY_FIRST);
    clickAt({20, 0});
    clickAt({15, 2});
    ASSERT_EQ(entityCount(), 2);
    CZlDiml* d = dimlAt(1);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(nearPt(d->m_diml.pts[0], {0, 0}, 1e-9));
    EXPECT_NEAR(d->ckGetDimnAutoValue(0), 20.0, 1e-9);
    EXPECT_NEAR(d->m_diml.pts[4].y, 5.0 + out, 1e-9);
    EXPECT_EQ(d->m_dimAttr.m_byTierNo, 2);
    setScale(16.0, {10, 8});
    view->repaint();
    spin(20);
    EXPECT_TRUE(view->grab().toImage().save(tvtest::artifactPath(QStringLiteral("opdim_next_level.png")), "PNG"));
}

// Picking for the dimension commands enters a block under the point when nothing suitable
// lies outside it, and leaves back to the drawing's group; a circle outside blocks is picked
// without entering; a miss picks nothing and enters nothing.
TEST_F(DimLengthTest, PickInsideBlocksEntersAndLeaves) {
    auto* loose = new CZlCirc();
    loose->vc = {-10, 0};
    loose->r = 2;
    auto* inner = new CZlCirc();
    inner->vc = {10, 0};
    inner->r = 3;
    base()->ckOnCmdBegin(1, 0, nullptr);
    group()->ckInc(loose, 1, 0, nullptr);
    auto* blk = new CZlBlock(group());
    blk->thisGrp()->ckInc(inner, 1, 0, nullptr);
    blk->m_wLayer = 1;
    group()->ckInc(blk, 1, 0, nullptr);
    base()->ckOnCmdEnd(1, nullptr);
    CZlEntGrp* root = group();
    CKOpDimLn* op = startRow(1241);
    ASSERT_NE(op, nullptr);
    moveTo({0, 0});
    int index = -1;
    EXPECT_EQ(op->ckPickInBlock({-8, 0}, 1, nullptr, &index), loose);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(op->m_bBlockEntered, 0);
    EXPECT_EQ(op->ckPickInBlock({0, 7}, 1, nullptr, &index), nullptr);
    EXPECT_EQ(op->m_bBlockEntered, 0);
    EXPECT_EQ(base()->thisEntGrp(), root);
    CZlEnt* got = op->ckPickInBlock({13, 0}, 1, nullptr, &index);
    EXPECT_EQ(got, inner);
    EXPECT_EQ(op->m_bBlockEntered, 1);
    EXPECT_EQ(base()->thisEntGrp(), blk->thisGrp());
    op->ckLeaveBlockEdit();
    EXPECT_EQ(op->m_bBlockEntered, 0);
    EXPECT_EQ(base()->thisEntGrp(), root);
}

// A progressive run makes kind 3 first (zero-dimension start terminal) and kind 4 after it.
TEST_F(DimLengthTest, ProgressiveRunKinds) {
    CKOpDimLn* op = startRow(1245);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->ckGetModeNameID(), 10221u);
    clickAt({0, 0});
    clickAt({10, 0});
    clickAt({5, 5});
    ASSERT_EQ(entityCount(), 1);
    clickAt({20, 0});
    clickAt({15, 5});
    ASSERT_EQ(entityCount(), 2);
    ASSERT_NE(dimlAt(0), nullptr);
    ASSERT_NE(dimlAt(1), nullptr);
    EXPECT_EQ(dimlAt(0)->m_dimAttr.m_byKind, 3);
    EXPECT_EQ(dimlAt(0)->m_dimAttr.m_byTermStart, 3);
    EXPECT_EQ(dimlAt(1)->m_dimAttr.m_byKind, 4);
}

// One-arrow dimensions ask for the level direction first and then stack one spacing times
// the paper scale further out.
TEST_F(DimLengthTest, OneArrowRunStacks) {
    CKOpDimLn* op = startRow(1246);
    ASSERT_NE(op, nullptr);
    const double spacing = op->m_dSpacing;
    const double scale = base()->ckGetCZlEnv()->m_dPScale;
    clickAt({0, 0});
    clickAt({10, 0});
    clickAt({5, 5});
    EXPECT_EQ(op->ckGetPoint(), 4 + 6); // level direction
    clickAt({5, 8});
    ASSERT_EQ(entityCount(), 1);
    CZlDims* first = dimsAt(0);
    ASSERT_NE(first, nullptr);
    clickAt({20, 0});
    clickAt({15, 12});
    ASSERT_EQ(entityCount(), 2);
    CZlDims* second = dimsAt(1);
    ASSERT_NE(second, nullptr);
    // The dimension lines lie one spacing apart (the terminal point P4 lies on the line).
    EXPECT_NEAR(std::fabs(second->m_dims.pts[4].y - first->m_dims.pts[4].y), spacing * scale, 1e-6);
    // Both measure from the run's first point.
    EXPECT_TRUE(nearPt(second->m_dims.pts[0], {0, 0}, 1e-9));
    // A third one, undone: the next one takes its level again.
    clickAt({18, 0});
    clickAt({15, 14});
    ASSERT_EQ(entityCount(), 3);
    const double third = dimsAt(2)->m_dims.pts[4].y;
    EXPECT_NEAR(third - second->m_dims.pts[4].y, spacing * scale, 1e-6);
    undo();
    ASSERT_EQ(entityCount(), 2);
    EXPECT_EQ(op->ckGetPoint(), 3);
    EXPECT_EQ(op->ckGetChainCount(), 2);
    clickAt({16, 0});
    clickAt({15, 14});
    ASSERT_EQ(entityCount(), 3);
    EXPECT_NEAR(dimsAt(2)->m_dims.pts[4].y, third, 1e-6);
}

} // namespace

// The preview draws the work dimension many times before the click: the dimension made keeps
// the face of the drawing's default, also when that face sits at another index in the global
// font table.
TEST_F(DimLengthTest, PreviewedDimensionKeepsTheDefaultFace) {
    CZlFont* local = _kGetZlBaseFont(base());
    CZlFont* global = kGlobalGetFont();
    ASSERT_NE(local, nullptr);
    ASSERT_NE(global, nullptr);
    QString face;
    int li = -1;
    for (int i = 1; i < global->ckGetAllFontCn() && li < 0; ++i) {
        const QString name = global->ckGetFontName(i);
        if (name.isEmpty() || local->ckFindFont(name) >= 0 || local->ckGetAllFontCn() == i) continue;
        face = name;
        li = local->ckAddFont(name, global->ckIsStrokeFont(i) ? 0 : 1);
    }
    if (li < 0) {
        face = QStringLiteral("DimPreviewFace");
        global->ckAddFont(face, 1);
        li = local->ckAddFont(face, 1);
    }
    ASSERT_GT(li, 0);
    ASSERT_NE(kGlobalGetFontID(face), li);
    base()->thisDef()->m_dimTx.m_dwV = DWORD(li);
    const int fonts = local->ckGetAllFontCn();

    ASSERT_NE(startRow(1241), nullptr);
    const int before = entityCount();
    clickAt({0, 0});
    clickAt({10, 0});
    for (const tagDVT2D p : {tagDVT2D{5, 2}, tagDVT2D{5, 3}, tagDVT2D{5, 4}}) {
        moveTo(p);
        spin(20);
    }
    clickAt({5, 5});
    ASSERT_EQ(entityCount(), before + 1);
    CZlDiml* d = dimlAt(before);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->m_strAttr.m_font.m_iFont, li);
    EXPECT_EQ(local->ckGetFontName(d->m_strAttr.m_font.m_iFont), face);
    EXPECT_EQ(local->ckGetAllFontCn(), fonts);
}
