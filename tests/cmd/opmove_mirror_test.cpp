// The mirror commands (1033-1035, 1048, 1049, 1053-1055) and the two-point fit (1032, 1052,
// 1202, 1212) started from the main frame, driven by clicks in the drawing windows and by the
// option bar, checked on the drawing against closed forms and on undo.

#include "opmove_support.h"

#include "cmd/ops/core/op_select.h"
#include "cmd/ops/edit/op_free.h"
#include "cmd/ops/edit/op_mirror.h"
#include "db/special/symb.h"
#include "tests/support/test_env.h"

#include <QImage>

#include <cmath>
#include <random>

namespace mirrortest {

using movetest::MoveTest;

// The default tolerance is absolute and suits coordinates of ordinary size; tests with large
// coordinates pass their own, because rounding grows with the numbers.
void expectMirPoint(const tagDVT2D& got, const tagDVT2D& want, const char* what, double tol = 1e-9) {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
}

QString mirPrompt(CKOperate* op) {
    QString text;
    op->ckGetStepMessage(text);
    return text;
}

// Mirrors p about the line through a and b without using the command, so the command's result has
// an independent value to meet. t is the position of the perpendicular's foot along the axis, and
// the image is twice the foot minus p. For p (3,2) and the axis (0,0)-(1,1), t is 5/2, the foot
// (2.5,2.5) and the image (2,3). a and b must differ, or the division is 0/0.
tagDVT2D reflect(const tagDVT2D& p, const tagDVT2D& a, const tagDVT2D& b) {
    const double dx = b.x - a.x, dy = b.y - a.y, t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
    return {2.0 * (a.x + t * dx) - p.x, 2.0 * (a.y + t * dy) - p.y};
}

class MirrorTest : public MoveTest {
protected:
    // Two selected lines, (1,1)-(3,2) and (-2,0)-(-2,4), and an unselected vertical line x = 20.
    void SetUp() override {
        MoveTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so the derived one
        // has to stop by itself before it touches the drawing.
        if (HasFatalFailure()) return;
        // Added first, so these are entities 0 and 1; the tests read them and select them again by
        // these indexes.
        addSelectedLines({{{1, 1}, {3, 2}}, {{-2, 0}, {-2, 4}}});
        axis = addLine({20, -5}, {20, 5});
    }
    int axis = -1;
};

TEST_F(MirrorTest, AxesOfEveryForm) {
    // a and b are two points of the expected axis and need not be the clicks: for 1048 and 1049
    // the single click at (20,1) picks the unselected line, and the axis is that line, x = 20.
    struct Case {
        UINT id;
        std::vector<tagDVT2D> clicks;
        tagDVT2D a, b; // the axis
        bool copy;
        const char16_t* first; // prompt before the first click
    };
    // The ids come in pairs of a copy and a move about the same axis. With 1033 the axis is y = 5,
    // so (1,1) goes to (1,9); with 1034 it is x = 5, so (1,1) goes to (9,1).
    const Case cases[] = {
        {1033, {{0, 5}}, {0, 5}, {1, 5}, true, u"対称基準点を指定して下さい"},
        {1053, {{0, 5}}, {0, 5}, {1, 5}, false, u"対称基準点を指定して下さい"},
        {1034, {{5, 0}}, {5, 0}, {5, 1}, true, u"対称基準点を指定して下さい"},
        {1054, {{5, 0}}, {5, 0}, {5, 1}, false, u"対称基準点を指定して下さい"},
        {1035, {{0, 0}, {1, 1}}, {0, 0}, {1, 1}, true, u"対称ｺﾋﾟｰ軸(１点目)を指定して下さい"},
        {1055, {{0, 0}, {1, 1}}, {0, 0}, {1, 1}, false, u"対称移動軸(１点目)を指定して下さい"},
        {1048, {{20, 1}}, {20, 0}, {20, 1}, true, u"対称軸の直線を指定してください"},
        {1049, {{20, 1}}, {20, 0}, {20, 1}, false, u"対称軸の直線を指定してください"},
    };
    const tagDVT2D orig[2][2] = {{{1, 1}, {3, 2}}, {{-2, 0}, {-2, 4}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Fresh selection of the two lines, the copies of the last case dropped by undo.
        group()->ckExSelectAll(0, 0, 0, 0);
        group()->ckIncSel(0);
        group()->ckIncSel(1);
        auto* op = run<CKOpMirror>(c.id);
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(mirPrompt(op), QString::fromUtf16(c.first));
        // Both are taken anew in each round, after the command has started, so that only the
        // effect of the clicks is measured.
        const int steps = undoSteps(), count = entityCount();
        for (const tagDVT2D& p : c.clicks) clickAt(p);
        EXPECT_EQ(undoSteps(), steps + 1) << "one undo step";
        EXPECT_EQ(op->ckGetPoint(), 0) << "ready for the next axis";
        EXPECT_EQ(current(), op);
        // Copies are appended behind the existing entities, while a move changes the lines where
        // they are. With three entities in the drawing the copies are 3 and 4, and a move is read
        // at 0 and 1.
        const int first = c.copy ? count : 0;
        EXPECT_EQ(entityCount(), c.copy ? count + 2 : count);
        for (int i = 0; i < 2; ++i) {
            expectMirPoint(lineAt(first + i)->vs(), reflect(orig[i][0], c.a, c.b), "mirrored start");
            expectMirPoint(lineAt(first + i)->ve(), reflect(orig[i][1], c.a, c.b), "mirrored end");
        }
        if (c.copy) expectMirPoint(lineAt(0)->vs(), orig[0][0], "the original stays");
        EXPECT_TRUE(doc->IsModified());
        // The undo is also what lets the next case start from the coordinates in orig; without it
        // a move would leave the lines mirrored for the following round.
        keyClick(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(entityCount(), count);
        expectMirPoint(lineAt(0)->vs(), orig[0][0], "undone");
        expectMirPoint(lineAt(1)->ve(), orig[1][1], "undone");
    }
}

TEST_F(MirrorTest, ClicksWithoutAnAxisChangeNothing) {
    // 1048 off any line; 1035 twice on one point; 1035 (copy) and 1055 (move) with an axis
    // shorter than 1e-6 on both axes.
    auto* op = run<CKOpMirror>(1048);
    ASSERT_NE(op, nullptr);
    // Taken once and compared after all three commands, so a change made by an earlier one would
    // show in the later checks too.
    const int steps = undoSteps(), count = entityCount();
    clickAt({50, 50});
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(op->ckGetPoint(), 0);
    for (UINT id : {1035u, 1055u}) {
        SCOPED_TRACE(id);
        op = run<CKOpMirror>(id);
        ASSERT_NE(op, nullptr);
        clickAt({4, 4});
        clickAt({4, 4});
        // One point stays placed: the repeated click neither finishes the axis nor drops the first
        // point, and the prompt goes on asking for the second.
        EXPECT_EQ(op->ckGetPoint(), 1) << "a second click on the first point waits";
        EXPECT_EQ(mirPrompt(op).contains(QStringLiteral("２点目")), true);
        const tagDVT2D tiny{4 + 1e-7, 4};
        // The point is handed over as a coordinate instead of a click, so the difference of 1e-7
        // in x does not depend on the resolution of the view.
        op->ckOnOpecmdInc(5, &tiny);
        EXPECT_EQ(undoSteps(), steps) << "an axis of 1e-7 mirrors nothing";
        EXPECT_EQ(entityCount(), count);
        expectMirPoint(lineAt(0)->vs(), {1, 1}, "unchanged");
    }
}

TEST_F(MirrorTest, TypedAngleMirrorsThroughTheFirstPoint) {
    auto* op = run<CKOpMirror>(1035);
    ASSERT_NE(op, nullptr);
    ASSERT_NE(ctrl(174), nullptr);
    clickAt({0, 2});
    // From (0,2) to (3,5) is 3 along both axes, hence the 45 degrees expected next.
    moveTo({3, 5});
    EXPECT_NEAR(op->m_dAxisAngle, 45.0, 1e-9) << "the angle follows the pointer";
    const int count = entityCount();
    // Enter in the angle field takes the place of the second click. At 90 degrees the axis through
    // (0,2) is x = 0, so (1,1) goes to (-1,1) and (-2,4) to (2,4).
    ASSERT_TRUE(typeBar(174, QStringLiteral("90")));
    EXPECT_TRUE(op->m_bAngleFix);
    ASSERT_EQ(entityCount(), count + 2) << "mirrored at once";
    expectMirPoint(lineAt(count)->vs(), {-1, 1}, "about x = 0");
    expectMirPoint(lineAt(count + 1)->ve(), {2, 4}, "about x = 0");
}

// Random axes and lines at scales from 1e-3 to 1e7, also nearly parallel to the line.
TEST_F(MirrorTest, RandomAxesMatchTheReflection) {
    // The fixed seed repeats the same sequence in each run, so a failure can be reproduced.
    std::mt19937 rng(139);
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        std::uniform_real_distribution<double> u(-scale, scale);
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(scale);
            // Lines of earlier rounds stay in the drawing; clearing the selection leaves the new
            // line as the only one the command moves.
            group()->ckExSelectAll(0, 0, 0, 0);
            const tagDVT2D p{u(rng), u(rng)}, q{u(rng), u(rng)};
            const int line = addLine(p, q);
            group()->ckIncSel(line);
            auto* op = run<CKOpMirror>(1055, false);
            ASSERT_NE(op, nullptr);
            tagDVT2D a{u(rng), u(rng)};
            // The last axis nearly along the line itself.
            tagDVT2D b = k == 3 ? tagDVT2D{p.x + (q.x - p.x) * 1.5, p.y + (q.y - p.y) * 1.5 + scale * 1e-9}
                                : tagDVT2D{u(rng), u(rng)};
            // The axis starts on the line's own start, which must therefore stay in place. Its
            // other point lies half a length beyond q and is raised by 1e-9 of the scale, so q
            // moves by less than 2e-9 of the scale, where cancellation would hurt most.
            if (k == 3) a = p;
            op->ckOnOpecmdInc(5, &a);
            op->ckOnOpecmdInc(5, &b);
            // Grows with the coordinates but never falls below 8e-9: scales 1e-3 and 1 use 8e-9,
            // 1e3 uses 8e-6 and 1e7 uses 0.08.
            const double tol = 1e-9 * std::max(1.0, scale) * 8;
            expectMirPoint(lineAt(line)->vs(), reflect(p, a, b), "start", tol);
            expectMirPoint(lineAt(line)->ve(), reflect(q, a, b), "end", tol);
        }
    }
}

// Only the first axis point is clicked; the pointer supplies the second, so what is examined is
// the preview and not a finished edit.
TEST_F(MirrorTest, PreviewShowsTheAxisAndTheMirroredFrame) {
    setScale(8.0, {2, 2});
    auto* op = run<CKOpMirror>(1035);
    ASSERT_NE(op, nullptr);
    clickAt({6, 0});
    moveTo({6, 5});
    // repaint draws at once, without waiting for the event loop, so the screen image read below
    // already holds the preview.
    view->repaint();
    const QImage shot = view->grab().toImage();
    EXPECT_TRUE(shot.save(tvtest::artifactPath(QStringLiteral("opmirror_preview.png"))));
    CKDReg2D region;
    ASSERT_TRUE(op->ckGetOpeReg2D(region));
    // The selection's frame (-2,0)-(3,4) mirrored about x = 6 reaches x = 14.
    EXPECT_NEAR(region.vmax.x, 14.0, 1e-9);
    // The region has to span the original frame as well as its image; it may reach further left,
    // hence no exact value.
    EXPECT_LE(region.vmin.x, -2.0);
    const QImage& screen = view->ckGetScreenImage();
    // (10,-6) lies below both frames, which start at y = 0, and away from the axis x = 6, so it
    // gives the plain background.
    const QColor bg = screen.pixelColor(toView({10, -6}));
    int marked = 0;
    for (double y = 0.5; y <= 3.5; y += 0.5)
        if (screen.pixelColor(toView({14, y})) != bg) ++marked;
    // Seven points are sampled, y from 0.5 to 3.5 in steps of 0.5; up to two may miss the edge.
    EXPECT_GE(marked, 5) << "the mirrored frame's far edge is drawn";
}

class FitTest : public MoveTest {
protected:
    // One selected line (0,0)-(10,0) and another (0,0)-(0,2).
    void SetUp() override {
        MoveTest::SetUp();
        if (HasFatalFailure()) return;
        addSelectedLines({{{0, 0}, {10, 0}}, {{0, 0}, {0, 2}}});
    }
    // Takes the drawing as an argument for the test with two of them open. The result is null when
    // entity i is not a line.
    CZlLine* lineIn(CZilDoc* d, int i) const { return dynamic_cast<CZlLine*>(d->thisEntGrp()->ckGetEntAt(i)); }
};

TEST_F(FitTest, ReferenceAxisLandsOnTheTarget) {
    // Traced for the second line's end (0,2): turned by 90 degrees it is (-2,0), moved by (5,5) it
    // is (3,5). The flip about x = 0 leaves that point alone but sends (10,0) to (-10,0), which
    // ends at (5,-5) instead of (5,15).
    struct Case {
        UINT id;
        int mirror;
        tagDVT2D s0, e0, s1, e1; // the two lines afterwards
    };
    // Reference (0,0)-(10,0) onto (5,5)-(5,15): moved by (5,5) and turned by 90 degrees about
    // (5,5); with mirror mode 1 flipped about x = 0 first.
    const Case cases[] = {{1052, 0, {5, 5}, {5, 15}, {5, 5}, {3, 5}},
                          {1052, 1, {5, 5}, {5, -5}, {5, 5}, {3, 5}},
                          {1032, 0, {5, 5}, {5, 15}, {5, 5}, {3, 5}}};
    for (const Case& c : cases) {
        // 1052 occurs twice, so the mirror mode is added as a last digit: 10520, 10521 and 10320.
        SCOPED_TRACE(c.id * 10 + c.mirror);
        auto* op = run<CKOpFree>(c.id);
        ASSERT_NE(op, nullptr);
        op->m_nMirror = c.mirror;
        const int steps = undoSteps(), count = entityCount();
        const char16_t* prompts[] = {u"移動点１点目を指定して下さい", u"移動点２点目を指定して下さい",
                                     u"目的点１点目を指定して下さい", u"目的点２点目を指定して下さい"};
        const tagDVT2D clicks[] = {{0, 0}, {10, 0}, {5, 5}, {5, 15}};
        for (int i = 0; i < 4; ++i) {
            // Read before the click, so prompts[i] belongs to the state with i points placed.
            EXPECT_EQ(mirPrompt(op), QString::fromUtf16(prompts[i]));
            clickAt(clicks[i]);
        }
        EXPECT_EQ(undoSteps(), steps + 1);
        EXPECT_EQ(op->ckGetPoint(), 0) << "again from the first reference point";
        // 1032 leaves the originals and appends its copies at count; 1052 changes entities 0 and 1
        // themselves.
        const int first = c.id == 1032 ? count : 0;
        expectMirPoint(lineAt(first)->vs(), c.s0, "first line");
        expectMirPoint(lineAt(first)->ve(), c.e0, "first line");
        expectMirPoint(lineAt(first + 1)->vs(), c.s1, "second line");
        expectMirPoint(lineAt(first + 1)->ve(), c.e1, "second line");
        keyClick(Qt::Key_Z, Qt::ControlModifier);
        expectMirPoint(lineAt(0)->ve(), {10, 0}, "undone");
        EXPECT_EQ(entityCount(), count);
        group()->ckExSelectAll(0, 0, 0, 0);
        group()->ckIncSel(0);
        group()->ckIncSel(1);
    }
}

TEST_F(FitTest, FixedAngleAndRepeatedPoints) {
    auto* op = run<CKOpFree>(1052);
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(typeBar(174, QStringLiteral("30")));
    EXPECT_TRUE(CKOpFree::s_bFitAngleFix);
    clickAt({0, 0});
    clickAt({0, 0});
    EXPECT_EQ(op->ckGetPoint(), 1) << "the second reference point may not repeat the first";
    // Accepted as the second reference point, which makes the reference length 10.
    clickAt({10, 0});
    clickAt({2, 3});
    EXPECT_EQ(op->ckGetPoint(), 3);
    // The pointer anywhere: the target axis is pinned to 30 degrees and the reference length.
    clickAt({40, -7});
    const double a = 30.0 * 0.017453292519943295;
    expectMirPoint(lineAt(0)->vs(), {2, 3}, "on the target's first point");
    // With the length 10 and 30 degrees the end is about (10.66, 8), although the last click was
    // at (40,-7).
    expectMirPoint(lineAt(0)->ve(), {2 + 10 * std::cos(a), 3 + 10 * std::sin(a)}, "turned by 30");
    // A new command resets the shared angle.
    op = run<CKOpFree>(1032);
    ASSERT_NE(op, nullptr);
    EXPECT_FALSE(CKOpFree::s_bFitAngleFix);
}

TEST_F(FitTest, TargetInASecondDrawing) {
    openSecond();
    ASSERT_FALSE(HasFatalFailure());
    useWindow(viewA);
    auto* a = run<CKOpFree>(1052);
    ASSERT_NE(a, nullptr);
    // Starting the command in A has given B a CKOpFree of its own; the two together carry out one
    // fit.
    auto* b = dynamic_cast<CKOpFree*>(docB->ckGetOperate());
    ASSERT_NE(b, nullptr);
    clickAt({0, 0});
    clickAt({10, 0});
    ASSERT_EQ(a->ckGetPoint(), 2);
    EXPECT_EQ(a->ckGetSourceState(), 1);
    useWindow(viewB);
    EXPECT_EQ(mirPrompt(b), QStringLiteral("目的点１点目を指定して下さい"));
    clickAt({5, 5});
    EXPECT_TRUE(a->m_bSuspended) << "the source waits while B takes the target";
    // The point queries: the reference axis from A's command, the target point from B's.
    tagDVT2D axis[2] = {{-1, -1}, {-1, -1}}, target{-1, -1};
    // The arrays are filled with -1 beforehand, so the expected values can only come from the
    // queries.
    b->ckInputPointAt(9, axis);
    expectMirPoint(axis[0], {0, 0}, "reference start");
    expectMirPoint(axis[1], {10, 0}, "reference end");
    b->ckInputPointAt(10, &target);
    expectMirPoint(target, {5, 5}, "target point");
    EXPECT_EQ(b->ckGetPoint(), 3) << "a query places nothing";
    // The fourth point completes the fit with the same numbers as the single-drawing case. B was
    // empty, so the two lines arrive there as 0 and 1.
    clickAt({5, 15});
    EXPECT_FALSE(a->m_bSuspended);
    ASSERT_EQ(docB->thisEntGrp()->ckGetEntCn(), 2);
    expectMirPoint(lineIn(docB, 0)->vs(), {5, 5}, "moved into B");
    expectMirPoint(lineIn(docB, 0)->ve(), {5, 15}, "turned in B");
    expectMirPoint(lineIn(docB, 1)->ve(), {3, 5}, "turned in B");
    EXPECT_EQ(docA->thisEntGrp()->ckGetEntCn(), 0) << "moved out of A";
    EXPECT_TRUE(docA->IsModified());
    EXPECT_TRUE(docB->IsModified());
}

TEST_F(FitTest, EveryRunOfASymbolFitPreviewsTheSameFrame) {
    auto* s = new CZlSymb();
    s->m_vtIns = {50, 50};
    s->m_bySymb = 1;
    // Begin and end enclose both additions. The symbol and its line share m_bySymb 1 and become
    // entities 2 and 3, behind the fixture's two lines.
    base()->ckOnCmdBegin(1, 0, nullptr);
    group()->ckInc(s, 1, 0, nullptr);
    auto* m = new CZlLine(_CZlEntAttr(), {50, 50}, {60, 50});
    m->m_bySymb = 1;
    group()->ckInc(m, 1, 0, nullptr);
    base()->ckOnCmdEnd(1, nullptr);
    std::vector<CKDReg2D> frames;
    // The underscore keeps the counter from hiding the fixture's run, which is called inside the
    // loop.
    for (int run_ = 0; run_ < 2; ++run_) {
        group()->ckExSelectAll(0, 0, 0, 0);
        group()->ckIncSel(2, 3);
        auto* op = run<CKOpFree>(1212);
        ASSERT_NE(op, nullptr);
        clickAt({50, 50});
        // Taken between the two reference clicks, before the axis is known, as the base for the
        // shift checked below.
        const CKDReg2D before = op->m_regFrame;
        clickAt({60, 50});
        moveTo({70, 70});
        view->repaint();
        CKDReg2D region;
        ASSERT_TRUE(op->ckGetOpeReg2D(region));
        frames.push_back(op->m_regFrame);
        // The frame took the reference axis (10, 0) once.
        expectMirPoint(op->m_regFrame.vmin, {before.vmin.x + 10, before.vmin.y}, "shifted by the axis");
        // No target point is ever clicked, so the entities stay where they are and the second
        // round starts from the same drawing; a frame shifted twice would show in the comparison
        // after the loop.
        clickAt({80, 80}, Qt::RightButton);
        clickAt({80, 80}, Qt::RightButton);
        clickAt({80, 80}, Qt::RightButton);
        spin(10);
    }
    ASSERT_EQ(frames.size(), 2u);
    expectMirPoint(frames[1].vmin, frames[0].vmin, "same frame");
    expectMirPoint(frames[1].vmax, frames[0].vmax, "same frame");
}

} // namespace mirrortest
