// The dimension modify command's value placement: the direct value drag onto the symmetric
// outline, the Ctrl drag along the line, the arbitrary leader on a diameter and on a linear
// dimension with the value-edit flag, the normal position, and the mould alignment's
// messages.

#include "selmod_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/ops/edit/op_sel_dim.h"
#include "db/core/env.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/text/dim.h"
#include "db/text/dim_env.h"
#include "db/text/diml.h"
#include "tests/db/dim_kinds_support.h"
#include "tests/db/dimchain_support.h"
#include "tests/db/text_diml_support.h"
#include "tests/support/test_env.h"

#include <QImage>

#include <cmath>
#include <initializer_list>
#include <string>

using selmodtest::SelModTest;

namespace {

class SelDimPlaceTest : public SelModTest {
protected:
    void SetUp() override {
        SelModTest::SetUp();
        if (HasFatalFailure()) return;
        _CKMVar::_ckInitConsts();
        // Values a few millimetres high stay wider than the pick tolerance.
        setScale(4.0, {20, 5});
    }
    int addDim(const tagDVT2D& a, const tagDVT2D& b, const tagDVT2D& at, int kind = 0) {
        return add(dimltest::makeDiml(group(), a, b, at, kind));
    }
    int addKind(int i, double s, const tagDVT2D& c) { return add(tvtest::dimKindAt(group(), i, s, c)); }
    CZlDim* dim(int i) const { return dynamic_cast<CZlDim*>(entity(i)); }
    CKOpSelDim* dimOp() const { return dynamic_cast<CKOpSelDim*>(current()); }
    // The centre of the value text box of dimension i.
    tagDVT2D valueCentre(int i) const {
        tagDVT2D box[4];
        const tagDVT2D at = *dim(i)->ckGetVtVal();
        dim(i)->ckCalDimTextBox(group(), &at, 0, box);
        return {(box[0].x + box[1].x + box[2].x + box[3].x) / 4, (box[0].y + box[1].y + box[2].y + box[3].y) / 4};
    }
    // A press on from, moves in steps to to, the release there.
    void dragValue(const tagDVT2D& from, const tagDVT2D& to, Qt::KeyboardModifiers m = {}) {
        pressAt(from, Qt::LeftButton, m);
        for (int k = 1; k <= 4; ++k)
            moveTo({from.x + (to.x - from.x) * k / 4, from.y + (to.y - from.y) * k / 4}, m);
        releaseAt(to, Qt::LeftButton, m);
        spin(0);
    }
    // Exactly the entities listed selected, then the member made.
    CKOpSelDim* selectOnly(std::initializer_list<int> list) {
        if (!sel()) startSelect();
        doc->ckClearSel(0, 2, 0);
        for (int i : list) group()->ckIncSel(i);
        doc->OnChxSelOperate();
        spin(20);
        return dimOp();
    }
    void undo() {
        doc->OnCmdMsg(ID_EDIT_UNDO, CN_COMMAND, nullptr);
        spin(0);
    }
};

} // namespace

// With the standard mode allowing it, the value dragged onto its symmetric outline starts
// kind 7; the click after the release moves the value below the line. With two selected both
// move in one undo step, which takes both back.
TEST_F(SelDimPlaceTest, ValueDragOntoSymmetricOutlineMovesAllSelected) {
    dimenv::setModeStd(base(), 3);
    for (int count : {1, 2}) {
        SCOPED_TRACE(count);
        const double y0 = count == 1 ? 0.0 : -30.0;
        const int a = addDim({0, y0}, {40, y0}, {0, y0 + 10});
        const int b = count == 2 ? addDim({50, y0}, {90, y0}, {50, y0 + 10}) : -1;
        auto* op = count == 1 ? dynamic_cast<CKOpSelDim*>(selectWindow({-10, -20}, {45, 20})) : selectOnly({a, b});
        ASSERT_NE(op, nullptr);
        ASSERT_EQ(group()->ckGetSelCn(), count);
        const tagDVT2D c = valueCentre(a);
        const tagDVT2D line = dynamic_cast<CZlDiml*>(dim(a))->m_diml.pts[10];
        const tagDVT2D sym{2 * line.x - c.x, 2 * line.y - c.y};
        ASSERT_GT(c.y, line.y);
        const tagDVT2D cb = b >= 0 ? valueCentre(b) : tagDVT2D{};
        const int steps = undoSteps();
        dragValue(c, sym);
        EXPECT_EQ(op->ckGetEditKind(), 7);
        EXPECT_EQ(undoSteps(), steps);
        clickAt({20, y0 - 12});
        spin(20);
        EXPECT_EQ(undoSteps(), steps + 1);
        EXPECT_TRUE(screenMatchesRedraw());
        const tagDVT2D moved = valueCentre(a);
        EXPECT_NEAR(moved.x, sym.x, 1e-6);
        EXPECT_NEAR(moved.y, sym.y, 1e-6);
        EXPECT_EQ(dim(a)->m_dimAttr.m_byLeaderMode, 1);
        if (b >= 0) {
            const tagDVT2D lb = dynamic_cast<CZlDiml*>(dim(b))->m_diml.pts[10];
            EXPECT_NEAR(valueCentre(b).y, 2 * lb.y - cb.y, 1e-6);
        }
        if (count == 1) {
            setScale(12.0, {20, 5});
            spin(20);
            QWidget* w = view->window();
            const QImage image = w->grab().toImage();
            EXPECT_TRUE(image.save(tvtest::artifactPath(QStringLiteral("seldim_place_symmetric.png")), "PNG"));
            setScale(4.0, {20, 5});
            spin(20);
        }
        if (CKOpSelDim* now = dimOp()) { EXPECT_EQ(now->ckGetEditKind(), 0); }
        undo();
        EXPECT_EQ(undoSteps(), steps);
        EXPECT_NEAR(valueCentre(a).y, c.y, 1e-6);
        if (b >= 0) { EXPECT_NEAR(valueCentre(b).y, cb.y, 1e-6); }
    }
}

// A drag taken back by the back step leaves nothing pending: the next drag starts afresh and
// its click confirms it.
TEST_F(SelDimPlaceTest, BackStepAfterADragLeavesNothingPending) {
    dimenv::setModeStd(base(), 3);
    const int a = addDim({0, 0}, {40, 0}, {0, 10});
    auto* op = dynamic_cast<CKOpSelDim*>(selectWindow({-10, -20}, {45, 20}));
    ASSERT_NE(op, nullptr);
    const tagDVT2D c = valueCentre(a);
    const tagDVT2D sym{c.x, 20.0 - c.y};
    dragValue(c, sym);
    ASSERT_EQ(op->ckGetEditKind(), 7);
    op->ckBackStep(1);
    EXPECT_EQ(op->ckGetEditKind(), 0);
    EXPECT_EQ(op->ckGetDragPart(), 0);
    const int steps = undoSteps();
    dragValue(c, sym);
    EXPECT_EQ(op->ckGetEditKind(), 7);
    clickAt({20, -12});
    spin(20);
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_NEAR(valueCentre(a).y, sym.y, 1e-6);
}

// Without the mode the symmetric outline is no candidate: the same drag is a free move
// (kind 1).
TEST_F(SelDimPlaceTest, SymmetricOutlineNeedsTheStandardMode) {
    dimenv::setModeStd(base(), 0);
    const int a = addDim({0, 0}, {40, 0}, {0, 10});
    auto* op = dynamic_cast<CKOpSelDim*>(selectWindow({-10, -30}, {50, 30}));
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(CKOpSelDim::ckIsSymEnable(base(), dim(a)), 0);
    const tagDVT2D c = valueCentre(a);
    dragValue(c, {c.x, -c.y});
    EXPECT_EQ(op->ckGetEditKind(), 1);
}

// A Ctrl drag keeps the value at its distance from the line and makes the placement arbitrary.
TEST_F(SelDimPlaceTest, CtrlDragKeepsTheValueOnItsLine) {
    const int a = addDim({0, 0}, {40, 0}, {0, 10});
    auto* op = dynamic_cast<CKOpSelDim*>(selectWindow({-10, -30}, {50, 30}));
    ASSERT_NE(op, nullptr);
    const tagDVT2D c = valueCentre(a);
    const int steps = undoSteps();
    dragValue(c, {c.x + 15, c.y + 12}, Qt::ControlModifier);
    EXPECT_EQ(op->ckGetEditKind(), 1);
    clickAt({20, -20});
    spin(20);
    EXPECT_EQ(undoSteps(), steps + 1);
    const tagDVT2D moved = valueCentre(a);
    EXPECT_NEAR(moved.y, c.y, 1e-6);
    EXPECT_NEAR(moved.x, c.x + 15, 0.5);
    EXPECT_EQ(dim(a)->m_dimAttr.m_byLeaderMode, 1);
}

// Kind 3 on a diameter of kind 13: a first point strictly between the line ends is refused
// (the step stays, nothing changes); one beyond an end is taken.
TEST_F(SelDimPlaceTest, DiameterLeaderInsideTheCircleIsRefused) {
    const int d = addKind(11, 1.0, {0, 0});
    ASSERT_EQ(dim(d)->m_dimAttr.m_byKind, 13);
    auto* op = dynamic_cast<CKOpSelDim*>(selectWindow({-20, -20}, {30, 20}));
    ASSERT_NE(op, nullptr);
    ASSERT_EQ(group()->ckGetSelCn(), 1);
    ASSERT_TRUE(op->ckIsEnable(3));
    doc->OnCmdMsg(ID_EDDIM_BASE + 3, CN_COMMAND, nullptr);
    spin(0);
    ASSERT_EQ(op->ckGetEditKind(), 3);
    const int steps = undoSteps();
    for (const tagDVT2D p : {tagDVT2D{3, 0.5}, tagDVT2D{-6, -0.5}}) {
        clickAt(p);
        spin(0);
        EXPECT_EQ(op->ckGetStep(), 1) << p.x;
    }
    EXPECT_EQ(undoSteps(), steps);
    clickAt({16, 0});
        spin(0);
    EXPECT_EQ(op->ckGetStep(), 2);
    clickAt({24, 8});
        spin(0);
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_GE(dim(d)->m_dimAttr.m_byLeaderMode, 2);
}

// With the value-edit flag a finished arbitrary leader starts kind 3 again on the same
// dimension; without it the command returns to the selection.
TEST_F(SelDimPlaceTest, ValueEditFlagRestartsTheLeaderEdit) {
    const int a = addDim({0, 0}, {40, 0}, {0, 10});
    addDim({0, 40}, {40, 40}, {0, 50});
    for (int flag : {1, 0}) {
        SCOPED_TRACE(flag);
        auto* op = flag ? dynamic_cast<CKOpSelDim*>(selectWindow({-10, -30}, {50, 20})) : selectOnly({a});
        ASSERT_NE(op, nullptr);
        ASSERT_EQ(group()->ckGetSelCn(), 1);
        doc->OnCmdMsg(ID_EDDIM_BASE + 3, CN_COMMAND, nullptr);
        spin(0);
        ASSERT_EQ(op->ckGetEditKind(), 3);
        op->ckSetValueEditFlag(flag);
        const int steps = undoSteps();
        clickAt({30, 20});
        spin(0);
        EXPECT_EQ(op->ckGetStep(), 2);
        clickAt({45, 25});
        spin(20);
        EXPECT_EQ(undoSteps(), steps + 1);
        EXPECT_GE(dim(a)->m_dimAttr.m_byLeaderMode, 2);
        EXPECT_EQ(op->ckGetEditKind(), flag ? 3 : 0);
        EXPECT_EQ(op->ckGetStep(), flag ? 1 : 0);
        op->ckSetValueEditFlag(0);
        op->ckBackStep(1);
    }
}

// Kind 2 puts every selected value back at its normal position in one step.
TEST_F(SelDimPlaceTest, NormalPositionForAllSelected) {
    const int a = addDim({0, 0}, {40, 0}, {0, 10});
    const int b = addDim({0, 40}, {40, 40}, {0, 50});
    const tagDVT2D ca = valueCentre(a), cb = valueCentre(b);
    for (int i : {a, b}) {
        dim(i)->m_strAttr.m_font.m_dRefOffX += 7;
        dim(i)->m_dimAttr.m_byLeaderMode = 1;
        dim(i)->ckMakeDimText(group());
        dim(i)->ckCalReg2D(nullptr, group());
    }
    ASSERT_GT(std::fabs(valueCentre(a).x - ca.x), 1.0);
    auto* op = dynamic_cast<CKOpSelDim*>(selectWindow({-10, -30}, {50, 70}));
    ASSERT_NE(op, nullptr);
    ASSERT_EQ(group()->ckGetSelCn(), 2);
    const int steps = undoSteps();
    doc->OnCmdMsg(ID_EDDIM_BASE + 2, CN_COMMAND, nullptr);
    spin(0);
    ASSERT_EQ(op->ckGetEditKind(), 2);
    clickAt({20, -20});
    spin(20);
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_NEAR(valueCentre(a).x, ca.x, 1e-6);
    EXPECT_NEAR(valueCentre(b).x, cb.x, 1e-6);
    EXPECT_EQ(dim(a)->m_dimAttr.m_byLeaderMode, 0);
}

// Mould alignment asks first; No does nothing, Yes with a single ordinate dimension shows
// that there is nothing to align, and the drawing and history stay as they were.
TEST_F(SelDimPlaceTest, MouldAlignmentWithOneDimensionSaysNothingToAlign) {
    const int o = addKind(20, 1.0, {0, 0});
    ASSERT_EQ(dim(o)->m_dimAttr.m_byKind, 7);
    auto* op = dynamic_cast<CKOpSelDim*>(selectWindow({-10, -20}, {30, 70}));
    ASSERT_NE(op, nullptr);
    ASSERT_EQ(group()->ckGetSelCn(), 1);
    const int steps = undoSteps();
    for (int answer : {IDNO, IDYES}) {
        const size_t before = boxes().size();
        answerBoxes(answer);
        op->ckSetCmdValue(130, 0, 0);
        ASSERT_EQ(op->ckGetEditKind(), 6);
        clickAt({50, 40});
        spin(0);
        ASSERT_GT(boxes().size(), before);
        EXPECT_EQ(boxes()[before].messageId, 3131u);
        if (answer == IDNO) {
            EXPECT_EQ(boxes().size(), before + 1);
            op->ckBackStep(1);
        } else {
            ASSERT_EQ(boxes().size(), before + 2);
            EXPECT_EQ(boxes()[before + 1].messageId, 3132u);
            EXPECT_EQ(boxes()[before + 1].text, QStringLiteral("整列する金型寸法がありません。"));
            EXPECT_EQ(op->ckGetEditKind(), 0);
        }
        EXPECT_EQ(undoSteps(), steps);
    }
}

// The parallel leader: a click on the line snaps to the nearer end and the value goes beyond
// it; dragging the value onto the square at the first end starts it too, and the click after
// the release places it there.
TEST_F(SelDimPlaceTest, ParallelLeaderByClickAndByDrag) {
    const int a = addDim({0, 0}, {40, 0}, {0, 10});
    auto* op = dynamic_cast<CKOpSelDim*>(selectWindow({-10, -30}, {50, 30}));
    ASSERT_NE(op, nullptr);
    const tagDVT2D c = valueCentre(a);
    const int steps = undoSteps();
    doc->OnCmdMsg(ID_EDDIM_PARPLIN, CN_COMMAND, nullptr);
    spin(0);
    ASSERT_EQ(op->ckGetEditKind(), 4);
    clickAt({33, 10});
    spin(20);
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_TRUE(dim(a)->m_dimAttr.ckIsDlfParl());
    EXPECT_GT(valueCentre(a).x, 40.0);
    EXPECT_EQ(op->ckGetEditKind(), 0);
    undo();
    EXPECT_NEAR(valueCentre(a).x, c.x, 1e-6);

    op = selectOnly({a});
    ASSERT_NE(op, nullptr);
    dragValue(c, {0.2, 10.2});
    EXPECT_EQ(op->ckGetEditKind(), 4);
    EXPECT_EQ(undoSteps(), steps);
    clickAt({20, -20});
    spin(20);
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_TRUE(dim(a)->m_dimAttr.ckIsDlfParl());
    EXPECT_LT(valueCentre(a).x, 0.0);
}

// A value with a free leader moves with it (kind 5) by the offset of the two clicks.
TEST_F(SelDimPlaceTest, ValueWithLeaderMovesByTheClicks) {
    const int a = addDim({0, 0}, {40, 0}, {0, 10});
    auto* op = dynamic_cast<CKOpSelDim*>(selectWindow({-10, -30}, {50, 30}));
    ASSERT_NE(op, nullptr);
    doc->OnCmdMsg(ID_EDDIM_ANYLIN, CN_COMMAND, nullptr);
    spin(0);
    clickAt({30, 20});
    clickAt({45, 25});
    spin(20);
    ASSERT_TRUE(dim(a)->m_dimAttr.ckIsDlfFree());
    ASSERT_TRUE(op->ckIsEnable(5));
    const tagDVT2D before = valueCentre(a);
    const int steps = undoSteps();
    ASSERT_TRUE(op->ckStartEdit(5));
    clickAt({45, 25});
    clickAt({50, 35});
    spin(20);
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_NEAR(valueCentre(a).x, before.x + 5, 0.5);
    EXPECT_NEAR(valueCentre(a).y, before.y + 10, 0.5);
}

// Pressing the dimension line of a selected dimension and leaving it starts the line move
// (kind 12); pressing a terminal mark and leaving it starts the reversal (kind 11).
TEST_F(SelDimPlaceTest, LineAndMarkDragsStartTheirEdits) {
    const int a = addDim({0, 0}, {40, 0}, {0, 10});
    auto* op = dynamic_cast<CKOpSelDim*>(selectWindow({-10, -30}, {50, 30}));
    ASSERT_NE(op, nullptr);
    pressAt({12, 10});
    spin(0);
    EXPECT_EQ(op->ckGetDragPart(), 3);
    moveTo({12, 10.1});
    EXPECT_EQ(op->ckGetEditKind(), 0);
    moveTo({12, 16});
    moveTo({12, 18});
    EXPECT_EQ(op->ckGetEditKind(), 12);
    releaseAt({12, 18});
    spin(0);
    EXPECT_EQ(op->ckGetDragPart(), 0);
    op->ckBackStep(1);
    EXPECT_EQ(op->ckGetEditKind(), 0);

    op = selectOnly({a});
    ASSERT_NE(op, nullptr);
    pressAt({40.2, 10});
    spin(0);
    EXPECT_EQ(op->ckGetDragPart(), 2);
    moveTo({40.3, 10.1});
    EXPECT_EQ(op->ckGetEditKind(), 0);
    moveTo({50, 10});
    moveTo({55, 10});
    EXPECT_EQ(op->ckGetEditKind(), 11);
    releaseAt({55, 10});
    spin(0);
    op->ckBackStep(1);
    EXPECT_EQ(op->ckGetEditKind(), 0);
}

// Two ordinate dimensions that can be aligned: Yes aligns them in one undo step and drops the
// selection; undo takes the whole alignment back.
TEST_F(SelDimPlaceTest, MouldAlignmentAlignsInOneStep) {
    const int o1 = add(dimchaintest::makeChainDimo(group(), 0.0));
    const int o2 = add(dimchaintest::makeChainDimo(group(), 1.0));
    add(dimchaintest::makeChainDimo(group(), 2.0));
    auto* op = selectOnly({o1});
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(op->ckIsEnable(6));
    // The points, spans and shifts of every dimension (the selection flags left out).
    const auto shot = [this] {
        std::string s = dimchaintest::chainShot(*group());
        for (size_t at; (at = s.find(" sel ")) != std::string::npos;) s.erase(at, 6);
        return s;
    };
    const std::string before = shot();
    const int steps = undoSteps();
    answerBoxes(IDYES);
    op->ckSetCmdValue(130, 0, 0);
    ASSERT_EQ(op->ckGetEditKind(), 6);
    clickAt({50, 40});
    spin(20);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].messageId, 3131u);
    EXPECT_GT(undoSteps(), steps);
    EXPECT_EQ(group()->ckGetSelCn(), 0);
    EXPECT_NE(shot(), before);
    (void)o2;
    undo();
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(shot(), before);
}

// The hole form chosen on the bar turns a plain diameter into a hole diameter (kind 16) with
// its leader, in one undo step that undo takes back whole.
TEST_F(SelDimPlaceTest, FormSwitchBetweenPlainAndHoleDiameter) {
    const int d = addKind(11, 1.0, {0, 0});
    ASSERT_EQ(dim(d)->m_dimAttr.m_byKind, 13);
    auto* op = dynamic_cast<CKOpSelDim*>(selectWindow({-20, -20}, {30, 20}));
    ASSERT_NE(op, nullptr);
    ASSERT_EQ(group()->ckGetSelCn(), 1);
    const int steps = undoSteps();
    // Started as from the page: the bend, then the text line.
    op->ckSetLeaderMode(2);
    op->ckSetCmdValue(136, 0, 0);
    ASSERT_EQ(op->ckGetEditKind(), 16);
    clickAt({16, 0});
        spin(0);
    EXPECT_EQ(op->ckGetStep(), 2);
    clickAt({24, 1});
        spin(0);
    EXPECT_GT(undoSteps(), steps);
    EXPECT_EQ(dim(d)->m_dimAttr.m_byKind, 16);
    EXPECT_TRUE(dim(d)->m_dimAttr.ckIsDlfFree());
    EXPECT_EQ(op->ckGetEditKind(), 0);
    undo();
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(dim(d)->m_dimAttr.m_byKind, 13);
}
