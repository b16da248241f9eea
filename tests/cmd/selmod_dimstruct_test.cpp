// The structure and dimension-line edits of the dimension modify command driven in the view:
// interrupts, the dimension-line move over several dimensions and on a shared arc, the
// dimension-line mode's handles, reversal, decomposition and the layered delete.

#include "selmod_support.h"

#include "cmd/app/status_bar.h"

#include "cmd/ops/edit/op_sel_dim.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/text/dim.h"
#include "db/text/diml.h"
#include "tests/db/dim_kinds_support.h"
#include "tests/db/text_diml_support.h"
#include "tests/db/text_dimrad_support.h"
#include "tests/support/test_env.h"

#include <cmath>

using selmodtest::SelModTest;

namespace {

class SelDimStructTest : public SelModTest {
protected:
    void SetUp() override {
        SelModTest::SetUp();
        if (HasFatalFailure()) return;
        _CKMVar::_ckInitConsts();
    }
    int addDim(const tagDVT2D& a, const tagDVT2D& b, const tagDVT2D& at, int kind = 0) {
        return add(dimltest::makeDiml(group(), a, b, at, kind));
    }
    CZlDim* dim(int i) const { return dynamic_cast<CZlDim*>(entity(i)); }
    CKOpSelDim* selectOnly(std::initializer_list<int> list) {
        if (!sel()) startSelect();
        doc->ckClearSel(0, 2, 0);
        for (int i : list) group()->ckIncSel(i);
        doc->OnChxSelOperate();
        spin(20);
        return dynamic_cast<CKOpSelDim*>(current());
    }
    void undo() {
        doc->OnCmdMsg(ID_EDIT_UNDO, CN_COMMAND, nullptr);
        spin(0);
    }
    int dimCount() const {
        int n = 0;
        for (int i = 0; i < entityCount(); ++i)
            if (dim(i)) ++n;
        return n;
    }
};

} // namespace

// Interrupts and the layered delete: a kind-0 dimension is split serially even with the parallel switch (both
// pieces keep the line), a kind-5 dimension receives a layered one even with the serial
// switch; the layered delete takes a split piece out again. Each is one undo step and the
// command goes back to the selection. A point the
// database cannot use shows 3053 and keeps the interrupt waiting with nothing changed.
TEST_F(SelDimStructTest, InterruptDirectionByKindAndRefusedPoint) {
    answerBoxes(IDOK);
    const int d0 = addDim({0, 0}, {40, 0}, {0, 10});
    auto* op = dynamic_cast<CKOpSelDim*>(selectWindow({-10, -10}, {50, 30}));
    ASSERT_NE(op, nullptr);
    const double y = dim(d0)->ckGetDimSpan();
    const int steps = undoSteps();
    op->ckSetCmdValue(101, 0, 0); // the parallel switch
    ASSERT_EQ(op->ckGetEditKind(), 8);
    EXPECT_EQ(op->ckGetInterruptDir(), 1);
    clickAt({15, 10});
    EXPECT_EQ(entityCount(), 2);
    EXPECT_GT(undoSteps(), steps);
    EXPECT_TRUE(boxes().empty());
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(dim(i), nullptr);
        EXPECT_NEAR(dim(i)->ckGetDimSpan(), y, 1e-9) << i; // serial: same line
    }
    EXPECT_NEAR(dim(0)->ckGetDimnAutoValue(0) + dim(1)->ckGetDimnAutoValue(0), 40.0, 1e-9);
    {
        setScale(12.0, {20, 5});
        spin(20);
        const QImage image = view->grab().toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(tvtest::artifactPath(QStringLiteral("seldim_interrupt_serial.png")), "PNG"));
    }
    setScale(2.0);

    // The layered delete takes the second piece out again in one step.
    int piece = -1;
    for (int i = 0; i < 2; ++i)
        if (CZlDim::s_ckGetDimJoinByte(entity(i)) != 0) piece = i;
    ASSERT_GE(piece, 0);
    op = selectOnly({piece});
    ASSERT_NE(op, nullptr);
    const int stepsD = undoSteps();
    ASSERT_TRUE(op->ckIsEnable(9));
    op->ckSetCmdValue(103, 0, 0);
    ASSERT_EQ(op->ckGetEditKind(), 9);
    clickAt({100, 100});
    EXPECT_EQ(entityCount(), 1);
    EXPECT_GT(undoSteps(), stepsD);
    // The end of the edit was posted: the selection command or a new member runs.
    if (auto* now = dynamic_cast<CKOpSelDim*>(current())) { EXPECT_EQ(now->ckGetEditKind(), 0); }
    undo();
    EXPECT_EQ(undoSteps(), stepsD);
    EXPECT_EQ(entityCount(), 2);
    undo();
    EXPECT_EQ(entityCount(), 1);
    EXPECT_EQ(undoSteps(), steps);

    // A point before the first end: refused, 3053, still waiting, nothing recorded.
    op = selectOnly({0});
    ASSERT_NE(op, nullptr);
    op->ckSetCmdValue(102, 0, 0);
    ASSERT_EQ(op->ckGetEditKind(), 8);
    clickAt({-20, 10});
    EXPECT_EQ(entityCount(), 1);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, QStringLiteral("割込み位置が適切ではない為、寸法を\n割込むことが出来ません。"));
    EXPECT_EQ(op->ckGetEditKind(), 8);
    EXPECT_EQ(op->ckGetStep(), 1);
    EXPECT_EQ(entityCount(), 1);
    EXPECT_EQ(undoSteps(), steps);

    // A half dimension of kind 5 with the serial switch: a parallel layer.
    resetSelection();
    const int h = add(tvtest::dimKindAt(group(), 14, 4.0, {0, 100}));
    ASSERT_EQ(dim(h)->m_dimAttr.m_byKind, 5);
    op = selectOnly({h});
    ASSERT_NE(op, nullptr);
    op->ckSetCmdValue(102, 0, 0);
    ASSERT_EQ(op->ckGetInterruptDir(), 0);
    const int before = entityCount();
    const int stepsH = undoSteps();
    const double hs = dim(h)->ckGetDimSpan();
    clickAt({20, 100 - 16});
    ASSERT_EQ(entityCount(), before + 1);
    EXPECT_GT(undoSteps(), stepsH);
    bool other = false;
    for (int i = h; i < entityCount(); ++i)
        if (dim(i) && std::fabs(dim(i)->ckGetDimSpan() - hs) > 1e-6) other = true;
    EXPECT_TRUE(other); // a layer on another line

    undo();
    EXPECT_EQ(undoSteps(), stepsH);
    EXPECT_EQ(entityCount(), before);
}

// Kind 12 with three linear dimensions selected: the cursor's offset from the target's base
// line becomes its span and the same amount goes to the others, in one undo step.
// The line of one of three selected linear dimensions dragged in the view, then the confirming
// click: all three lines move by the same amount in one undo step.
TEST_F(SelDimStructTest, DraggedLineOfOneOfThreeMovesAllThree) {
    addDim({0, 0}, {40, 0}, {0, 10});
    addDim({0, 30}, {30, 30}, {0, 38});
    addDim({60, 0}, {90, 0}, {60, 6});
    auto* op = dynamic_cast<CKOpSelDim*>(selectWindow({-10, -10}, {100, 50}));
    ASSERT_NE(op, nullptr);
    ASSERT_EQ(group()->ckGetSelCn(), 3);
    const double s[3] = {dim(0)->ckGetDimSpan(), dim(1)->ckGetDimSpan(), dim(2)->ckGetDimSpan()};
    const int steps = undoSteps();
    pressAt({12, 10});
    spin(0);
    for (const tagDVT2D p : {tagDVT2D{12, 10.1}, tagDVT2D{12, 16}, tagDVT2D{12, 20}}) moveTo(p);
    ASSERT_EQ(op->ckGetEditKind(), 12);
    releaseAt({12, 20});
    spin(0);
    clickAt({12, 20});
    spin(0);
    EXPECT_TRUE(screenMatchesRedraw());
    // The status bar drops the move's prompt.
    if (auto* bar = dynamic_cast<CorStatusBar*>(doc->ckGetStatusBar())) {
        QString prompt;
        op->ckGetStatusMessage(prompt);
        EXPECT_EQ(op->ckGetEditKind(), 0);
        EXPECT_TRUE(bar->GetPaneText(CorStatusBar::kPaneMsg).endsWith(prompt.isEmpty() ? QStringLiteral(" ") : prompt));
        EXPECT_FALSE(bar->GetPaneText(CorStatusBar::kPaneMsg).contains(QStringLiteral("表示位置")));
    } else {
        ADD_FAILURE() << "no status bar";
    }
    const double a = dim(0)->ckGetDimSpan() - s[0];
    EXPECT_GT(std::fabs(a), 1.0);
    EXPECT_NEAR(dynamic_cast<CZlDiml*>(dim(0))->m_diml.pts[4].y, 20.0, 1e-6);
    EXPECT_NEAR(dim(1)->ckGetDimSpan(), s[1] + a, 1e-9);
    EXPECT_NEAR(dim(2)->ckGetDimSpan(), s[2] + a, 1e-9);
    undo();
    EXPECT_EQ(undoSteps(), steps);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(dim(i)->ckGetDimSpan(), s[i], 1e-9) << i;
}

TEST_F(SelDimStructTest, LineMoveOfThreeLinearInOneStep) {
    addDim({0, 0}, {40, 0}, {0, 10});
    addDim({0, 30}, {30, 30}, {0, 38});
    addDim({60, 0}, {90, 0}, {60, 6});
    auto* op = dynamic_cast<CKOpSelDim*>(selectWindow({-10, -10}, {100, 50}));
    ASSERT_NE(op, nullptr);
    ASSERT_EQ(group()->ckGetSelCn(), 3);
    const double s[3] = {dim(0)->ckGetDimSpan(), dim(1)->ckGetDimSpan(), dim(2)->ckGetDimSpan()};
    const int steps = undoSteps();
    op->ckSetEditEntIndex(0);
    ASSERT_TRUE(op->ckStartEdit(12));
    moveTo({20, 25});
    // The offset from the base line (the line of the base points).
    const double baseY = dynamic_cast<CZlDiml*>(dim(0))->m_diml.pts[2].y;
    EXPECT_NEAR(op->ckGetPitch(), 25.0 - baseY, 1e-6);
    EXPECT_EQ(op->ckGetWorkDupCount(), 3);
    {
        setScale(8.0, {45, 20});
        moveTo({20, 25});
        const QImage image = view->grab().toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(tvtest::artifactPath(QStringLiteral("seldim_linemove_preview.png")), "PNG"));
    }
    clickAt({20, 25});
    EXPECT_EQ(op->ckGetWorkDupCount(), 0);
    const double a = dim(0)->ckGetDimSpan() - s[0];
    EXPECT_GT(std::fabs(a), 1.0);
    EXPECT_NEAR(dynamic_cast<CZlDiml*>(dim(0))->m_diml.pts[4].y, 25.0, 1e-6);
    EXPECT_NEAR(dim(1)->ckGetDimSpan(), s[1] + a, 1e-9);
    EXPECT_NEAR(dim(2)->ckGetDimSpan(), s[2] + a, 1e-9);
    EXPECT_GT(undoSteps(), steps);
    EXPECT_EQ(op->ckGetEditKind(), 0);
    undo();
    EXPECT_EQ(undoSteps(), steps);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(dim(i)->ckGetDimSpan(), s[i], 1e-9) << i;

    // A click on the line where it already is changes nothing and records nothing.
    op = selectOnly({0});
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(op->ckStartEdit(12));
    clickAt({20, 10});
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(op->ckGetEditKind(), 12);
}

// A radius dimension whose circle point lies on three arcs of its circle asks for the arc
// at the first click (step 2, its prompt); a click on nothing keeps asking; a click on one
// arc moves the line in one step.
TEST_F(SelDimStructTest, RadiusOnSharedArcAsksForTheArc) {
    addArc({0, 0}, 10, -0.5, 1.0);
    addArc({0, 0}, 10, -1.0, 0.5);
    addArc({0, 0}, 10, -0.2, 2.5);
    const int r = add(dimradtest::makeDimr(group(), {0, 0}, {10, 0}, {5, 2}, 10));
    auto* op = selectOnly({r});
    ASSERT_NE(op, nullptr);
    ASSERT_EQ(dim(r)->ckType(), 15);
    ASSERT_EQ(group()->ckSelObjSameDimCR_ArcCnt(dim(r), nullptr, nullptr, nullptr, 0, 1, 0), 3);
    const int steps = undoSteps();
    ASSERT_TRUE(op->ckStartEdit(12));
    const tagDVT2D to{10 * std::cos(0.3), 10 * std::sin(0.3)};
    clickAt({to.x * 0.5, to.y * 0.5});
    EXPECT_EQ(op->ckGetEditKind(), 12);
    EXPECT_EQ(op->ckGetStep(), 2);
    EXPECT_EQ(op->ckGetStepMessageID(), 10724u);
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(op->ckArcCandidateAt({10, 0}), -1); // on all three
    const int third = 2;
    moveTo({10 * std::cos(2.0), 10 * std::sin(2.0)});
    EXPECT_EQ(op->ckArcCandidateAt({10 * std::cos(2.0), 10 * std::sin(2.0)}), third);
    clickAt({40, 40});
    EXPECT_EQ(op->ckGetStep(), 2);
    EXPECT_EQ(undoSteps(), steps);
    // Only the third arc passes through angle 2.0.
    clickAt({10 * std::cos(2.0), 10 * std::sin(2.0)});
    EXPECT_GT(undoSteps(), steps);
    EXPECT_EQ(op->ckGetEditKind(), 0);
    undo();
    EXPECT_EQ(undoSteps(), steps);
}

// The dimension-line mode (option 109): a click inside the value box starts kind 19, a
// click on the first handle kind 12; a back step returns to the mode, another to the
// selection; starting another kind turns the mode off.
TEST_F(SelDimStructTest, LineModeHandlesStartKinds) {
    const int d = addDim({0, 0}, {40, 0}, {0, 10});
    auto* op = dynamic_cast<CKOpSelDim*>(selectWindow({-10, -10}, {50, 30}));
    ASSERT_NE(op, nullptr);
    op->ckSetCmdValue(109, 0, 0);
    ASSERT_EQ(op->ckGetEditKind(), 17);
    ASSERT_TRUE(op->ckBuildLineHandles());
    const tagDVT2D value = *dim(d)->ckGetVtVal();
    tagDVT2D box[4];
    dim(d)->ckCalDimTextBox(group(), &value, 0, box);
    const tagDVT2D inside{(box[0].x + box[2].x) / 2, (box[0].y + box[2].y) / 2};
    EXPECT_EQ(op->ckLineHandleAt(inside), 2);
    moveTo(inside);
    EXPECT_EQ(op->ckGetLineHandleHot(), 2);
    clickAt(inside);
    EXPECT_EQ(op->ckGetEditKind(), 19);
    op->ckBackStep(1);
    EXPECT_EQ(op->ckGetEditKind(), 17);
    const tagDVT2D onLine{3, dynamic_cast<CZlDiml*>(dim(d))->m_diml.pts[4].y};
    EXPECT_EQ(op->ckLineHandleAt(onLine), 0);
    clickAt(onLine);
    EXPECT_EQ(op->ckGetEditKind(), 12);
    // The line moves and the mode stays.
    const int steps = undoSteps();
    clickAt({20, 20});
    EXPECT_GT(undoSteps(), steps);
    EXPECT_EQ(op->ckGetEditKind(), 17);
    EXPECT_EQ(op->ckLineHandleAt({200, 200}), -1);
    op->ckStartEdit(13);
    EXPECT_EQ(op->ckGetEditKind(), 13);
    op->ckSetCmdValue(109, 0, 0);
    EXPECT_EQ(op->ckGetEditKind(), 17);
    op->ckStartEdit(13);
    op->ckBackStep(1);
    EXPECT_EQ(op->ckGetEditKind(), 0);
}

// Reversal of two selected dimensions and decomposition, each one undo step at the
// confirming click.
TEST_F(SelDimStructTest, ReverseAndDecomposeInOneStep) {
    addDim({0, 0}, {40, 0}, {0, 10});
    addDim({0, 30}, {30, 30}, {0, 38});
    auto* op = dynamic_cast<CKOpSelDim*>(selectWindow({-10, -10}, {50, 50}));
    ASSERT_NE(op, nullptr);
    const int dir0 = dim(0)->m_dimAttr.m_byFlags & CZlDimAttr::F_DIR;
    const int steps = undoSteps();
    ASSERT_TRUE(op->ckStartEdit(11));
    clickAt({100, 100});
    EXPECT_NE(dim(0)->m_dimAttr.m_byFlags & CZlDimAttr::F_DIR, dir0);
    EXPECT_NE(dim(1)->m_dimAttr.m_byFlags & CZlDimAttr::F_DIR, dir0);
    EXPECT_GT(undoSteps(), steps);
    EXPECT_EQ(op->ckGetEditKind(), 0);
    undo();
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(dim(0)->m_dimAttr.m_byFlags & CZlDimAttr::F_DIR, dir0);

    op = selectOnly({0, 1});
    ASSERT_NE(op, nullptr);
    op->ckSetCmdValue(104, 0, 0);
    ASSERT_EQ(op->ckGetEditKind(), 13);
    clickAt({100, 100});
    EXPECT_EQ(dimCount(), 0);
    EXPECT_GT(entityCount(), 2);
    EXPECT_GT(undoSteps(), steps);
    undo();
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(dimCount(), 2);
    EXPECT_EQ(entityCount(), 2);
}

// The ordinate offsets: kind 18 stores the cursor's distance across the extension as the
// shift height, kind 19 the distance along it as the overshoot, each in one step, and the
// command returns to the dimension-line mode; a click giving the current value records
// nothing.
TEST_F(SelDimStructTest, OrdinateOffsetsStoreTheCursorDistance) {
    const int o = add(tvtest::dimKindAt(group(), 21, 1.0, {0, 0}));
    ASSERT_EQ(dim(o)->ckType(), 14);
    auto* op = selectOnly({o});
    ASSERT_NE(op, nullptr);
    op->ckSetCmdValue(109, 0, 0);
    ASSERT_EQ(op->ckGetEditKind(), 17);
    CZlDimExAttr before;
    dim(o)->ckGetCZlDimExAttr(base(), &before);
    const int steps = undoSteps();
    for (const int kind : {18, 19}) {
        SCOPED_TRACE(kind);
        ASSERT_TRUE(op->ckStartEdit(kind));
        const tagDVT2D p{20.5, 45};
        moveTo(p);
        const double v = op->ckOrdOffsetAt(kind, p);
        EXPECT_GT(std::fabs(v), 1.0);
        clickAt(p);
        CZlDimExAttr now;
        dim(o)->ckGetCZlDimExAttr(base(), &now);
        EXPECT_NEAR(kind == 18 ? now.m_dShiftLineHeight : now.m_dOvershoot, v, 1e-6);
        EXPECT_EQ(op->ckGetEditKind(), 17);
        const int after = undoSteps();
        EXPECT_GT(after, steps);
        ASSERT_TRUE(op->ckStartEdit(kind));
        clickAt(p);
        EXPECT_EQ(undoSteps(), after);
    }
    undo();
    undo();
    EXPECT_EQ(undoSteps(), steps);
    CZlDimExAttr back;
    dim(o)->ckGetCZlDimExAttr(base(), &back);
    EXPECT_NEAR(back.m_dShiftLineHeight, before.m_dShiftLineHeight, 1e-9);
    EXPECT_NEAR(back.m_dOvershoot, before.m_dOvershoot, 1e-9);
}

// A kind-2 dimension follows the insert switches: parallel gives a layer on another line,
// serial a split on the same line.
TEST_F(SelDimStructTest, InterruptOfKindTwoFollowsTheSwitch) {
    for (const int option : {101, 102}) {
        SCOPED_TRACE(option);
        resetSelection();
        const int first = entityCount();
        const int d = addDim({0, 0}, {40, 0}, {0, 10}, 2);
        ASSERT_EQ(dim(d)->m_dimAttr.m_byKind, 2);
        const double s = dim(d)->ckGetDimSpan();
        auto* op = selectOnly({d});
        ASSERT_NE(op, nullptr);
        op->ckSetCmdValue(option, 0, 0);
        ASSERT_EQ(op->ckGetEditKind(), 8);
        clickAt({15, 10});
        ASSERT_EQ(entityCount(), first + 2);
        bool layered = false;
        for (int i = first; i < entityCount(); ++i)
            if (std::fabs(dim(i)->ckGetDimSpan() - s) > 1e-6) layered = true;
        EXPECT_EQ(layered, option == 101);
    }
}

// A line move the dimension refuses (a radius line through its own centre) leaves no step
// behind, not even an empty parent, and keeps the kind waiting.
TEST_F(SelDimStructTest, RefusedLineMoveLeavesNoStep) {
    const int r = add(dimradtest::makeDimr(group(), {0, 0}, {10, 0}, {5, 2}, 10));
    auto* op = selectOnly({r});
    ASSERT_NE(op, nullptr);
    const int steps = undoSteps();
    ASSERT_TRUE(op->ckStartEdit(12));
    clickAt({0, 0});
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(op->ckGetEditKind(), 12);
    EXPECT_EQ(op->ckGetStep(), 1);
    // The next point is taken.
    clickAt({0, 10});
    EXPECT_GT(undoSteps(), steps);
    EXPECT_EQ(op->ckGetEditKind(), 0);
}
