// The offset command (1174) through its rows, bars and clicks: the chain picked by automatic
// trace, the side click, pointed distances quantized by the step on both sides of the chain,
// both sides at a typed distance, base-fixed and base-moving series, the step change, the typed
// distance used once, an offset that adds nothing, step 0, the remembered selection method and
// the quantization itself at several scales.

#include "opoffset_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/view.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/edit/op_in_offset.h"
#include "db/geom/ptrk_grp.h"
#include "tests/support/test_env.h"

#include <QImage>

#include <random>

namespace offsettest {

namespace {

// A chain of size s: a line from (-3s, 0) to (0, 0), a quarter arc of radius s about (0, s)
// from (0, 0) to (s, s) and a line up from (s, s) to (s, 3s); the pointer side "below" the
// first line is the arc's outside.
struct Chain {
    int lineA, arc, lineB;
};

class OffsetTest : public GeomTest {
protected:
    Chain chain(double s) {
        Chain c{};
        c.lineA = addLineOf({-3 * s, 0}, {0, 0});
        c.arc = addArc({0, s}, s, -90, 0, 1);
        c.lineB = addLineOf({s, s}, {s, 3 * s});
        return c;
    }
    // Starts the command, picks the chain by automatic trace at the first line and ends the
    // selection: the command waits for the side.
    CKOpInOffset* selectChain(double s) {
        auto* op = startRow<CKOpInOffset>(ID_OFFSET);
        if (!op) return nullptr;
        EXPECT_EQ(op->ckGetSelMethod(), 4);
        clickAt({-1.5 * s, 0});
        EXPECT_EQ(group()->ckExGetSelCnFree(), 3);
        EXPECT_TRUE(op->ckIsEnableTermpoint());
        EXPECT_TRUE(clickBar(23));
        EXPECT_EQ(op->m_nPoint, 1);
        showBar(op);
        return op;
    }
    // A click of the side or distance step: the document switches the property sheet, whose
    // bar the test builds again in its pane.
    void clickStep(const tagDVT2D& p) {
        clickAt(p);
        showBar(current());
    }
    bool typeStep(int id, const QString& text) {
        const bool typed = typeBar(id, text);
        showBar(current());
        return typed;
    }
    // The radius of the arc among the three entities from first (0 without one).
    double arcRadiusFrom(int first) const {
        for (int i = first; i < first + 3 && i < entityCount(); ++i)
            if (const CZlArc* a = arcAt(i)) return a->r;
        return 0.0;
    }
    // The three entities from first are the chain offset by d to the arc's outside (negative:
    // its inside), at size s, in any order.
    void expectOffsetChain(int first, double s, double d) {
        SCOPED_TRACE(testing::Message() << "offset " << d << " at size " << s);
        ASSERT_GE(entityCount(), first + 3);
        const double tol = 1e-9 * std::max(1.0, s);
        int lines = 0, arcs = 0;
        for (int i = first; i < first + 3; ++i) {
            if (const CZlArc* a = arcAt(i)) {
                ++arcs;
                EXPECT_NEAR(a->r, s + d, tol);
                EXPECT_NEAR(a->vc().x, 0, tol);
                EXPECT_NEAR(a->vc().y, s, tol);
                continue;
            }
            const tagDVT2D* v = lineEnds(i);
            ASSERT_NE(v, nullptr) << i;
            ++lines;
            if (std::fabs(v[0].y - v[1].y) < tol) {
                EXPECT_NEAR(v[0].y, -d, tol) << i;
                EXPECT_NEAR(std::min(v[0].x, v[1].x), -3 * s, tol) << i;
            } else {
                EXPECT_NEAR(v[0].x, s + d, tol) << i;
                EXPECT_NEAR(v[1].x, s + d, tol) << i;
                EXPECT_NEAR(std::max(v[0].y, v[1].y), 3 * s, tol) << i;
            }
        }
        EXPECT_EQ(lines, 2);
        EXPECT_EQ(arcs, 1);
    }
};

} // namespace

// The quantization: the nearest multiple of the step, never below one step; a step of 0 or
// less leaves the distance as it is.
TEST(OffsetQuantize, Table) {
    struct Case {
        double dist, step, expected;
    };
    const Case cases[] = {{0.04, 0.1, 0.1},  {0.26, 0.1, 0.3},    {0.0, 0.1, 0.1},   {0.15, 0.1, 0.2},
                          {0.149, 0.1, 0.1}, {7.0, 2.5, 7.5},     {0.3, 0.0, 0.3},   {0.3, -1.0, 0.3},
                          {5.0, 1e-3, 5.0},  {1e7, 3.0, 9999999}, {0.04, 1e15, 1e15}};
    for (const Case& c : cases)
        EXPECT_NEAR(ckQuantizeOffsetDist(c.dist, c.step), c.expected, 1e-12 * std::max(1.0, c.expected))
            << c.dist << " by " << c.step;
}

// At every scale: a whole number of steps, at least one, within half a step of the distance.
TEST(OffsetQuantize, PropertyAtScales) {
    std::mt19937 rng(94);
    for (double scale : {1e-3, 1e-1, 1.0, 1e3, 1e7}) {
        std::uniform_real_distribution<double> dist(0.0, 50.0 * scale), step(0.01 * scale, 3.0 * scale);
        for (int k = 0; k < 300; ++k) {
            const double d = dist(rng), s = step(rng);
            const double q = ckQuantizeOffsetDist(d, s);
            SCOPED_TRACE(testing::Message() << d << " by " << s);
            const double n = q / s;
            EXPECT_NEAR(n, std::round(n), 1e-9);
            EXPECT_GE(q, s * (1 - 1e-12));
            if (d >= s) {
                EXPECT_LE(std::fabs(q - d), s / 2 * (1 + 1e-9));
            }
        }
        // Near the degenerate end: a distance of zero or far below one step gives one step.
        EXPECT_DOUBLE_EQ(ckQuantizeOffsetDist(0.0, scale), scale);
        EXPECT_DOUBLE_EQ(ckQuantizeOffsetDist(scale * 1e-9, scale), scale);
    }
}

// Pointed distances with step 0.1: 0.04 gives 0.1, 0.26 gives 0.3; pointing on the other side
// gives a negative distance and the other side. Each click is one undo step.
TEST_F(OffsetTest, PointedDistanceQuantizedOnBothSides) {
    chain(0.5);
    CKOpInOffset* op = selectChain(0.5);
    ASSERT_NE(op, nullptr);
    QString name, prompt;
    op->ckGetCmdName(name);
    EXPECT_EQ(name, QStringLiteral("オフセット"));
    EXPECT_TRUE(hasId(menuIds(op->ckGetPopupMenuID()), 1174));
    op->ckGetStepMessage(prompt);
    EXPECT_EQ(prompt, QStringLiteral("ｵﾌｾｯﾄ方向を指定して下さい"));
    ASSERT_TRUE(typeStep(31, "0.1"));
    EXPECT_DOUBLE_EQ(op->m_dStep, 0.1);
    clickStep({-0.75, -0.5});
    ASSERT_EQ(op->m_nPoint, 2);
    EXPECT_NE(op->m_nSide, 0);
    op->ckGetStepMessage(prompt);
    EXPECT_EQ(prompt, QStringLiteral("ｵﾌｾｯﾄ量を入力して下さい"));
    const int steps = undoSteps();
    struct Click {
        double y, dist;
    };
    int first = entityCount();
    for (const Click c : {Click{-0.04, 0.1}, Click{-0.26, 0.3}, Click{0.26, -0.3}}) {
        clickStep({-0.75, c.y});
        EXPECT_NEAR(op->m_dDist, c.dist, 1e-12);
        EXPECT_NEAR(barText(167).toDouble(), c.dist, 1e-9);
        expectOffsetChain(first, 0.5, c.dist);
        first = entityCount();
    }
    EXPECT_EQ(undoSteps(), steps + 3);
    EXPECT_TRUE(modified());
    // The command stays at the distance step; one undo takes the last offset back.
    EXPECT_EQ(op->m_nPoint, 2);
    undo();
    EXPECT_EQ(entityCount(), first - 3);
    EXPECT_EQ(current(), op);

    const QImage picture = view->grab().toImage();
    EXPECT_TRUE(picture.save(tvtest::artifactPath(QStringLiteral("opoffset_offset.png"))));
}

// The same clicks at sizes from 1e-2 to 1e7 (the automatic trace works with fixed tolerances that
// a chain of 1e-3 falls within): the pointed distance is quantized by a step of a tenth of the
// size and the offset lies where it says.
TEST_F(OffsetTest, PointedDistanceAtScales) {
    for (double s : {1e-2, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE(s);
        setScale(50.0 / s, {0, s});
        const int before = entityCount();
        chain(s);
        CKOpInOffset* op = startRow<CKOpInOffset>(ID_OFFSET);
        ASSERT_NE(op, nullptr);
        clickAt({-1.5 * s, 0});
        ASSERT_EQ(group()->ckExGetSelCnFree(), 3);
        ASSERT_TRUE(clickBar(23));
        op->m_dStep = s / 10;
        clickAt({-1.5 * s, -s});
        ASSERT_EQ(op->m_nPoint, 2);
        clickAt({-1.5 * s, -0.26 * s});
        EXPECT_NEAR(op->m_dDist, 0.3 * s, 1e-9 * s);
        expectOffsetChain(before + 3, s, 0.3 * s);
        clickAt({-1.5 * s, -0.02 * s});
        EXPECT_NEAR(op->m_dDist, 0.1 * s, 1e-9 * s);
        command(ID_TOOL_DEFAULT);
        // Out of the way of the next size's chain, which meets this one at the origin.
        base()->ckOnCmdBegin(1, 0, nullptr);
        CKDReg2D reg;
        group()->ckDec(entityCount() - before, &reg);
        base()->ckOnCmdEnd(1, nullptr);
    }
}

// Both sides with a typed 5: one click on the button, the value typed, and the chain is offset
// by +5 and -5 in one undo step.
TEST_F(OffsetTest, BothSidesAtATypedDistanceInOneStep) {
    setScale(5.0, {0, 10});
    chain(10);
    CKOpInOffset* op = selectChain(10);
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(clickBar(51));
    EXPECT_EQ(op->m_nSide, 2);
    EXPECT_EQ(op->m_nPoint, 2);
    const int steps = undoSteps();
    const int first = entityCount();
    ASSERT_TRUE(typeStep(167, "5"));
    ASSERT_EQ(entityCount(), first + 6);
    EXPECT_EQ(undoSteps(), steps + 1);
    const double d = arcRadiusFrom(first) > 10 ? 5 : -5;
    expectOffsetChain(first, 10, d);
    expectOffsetChain(first + 3, 10, -d);
    // The typed distance went with that offset.
    EXPECT_FALSE(op->m_bDistFixed);
    undo();
    EXPECT_EQ(entityCount(), first);
    // Base-moving turns both sides off; no side was clicked, so the side step comes back, and
    // the both-sides button is off while the base moves.
    // Value 126 chooses "基準移動" through the combo, as the menu does.
    op->ckSetCmdValue(126, 0, 0);
    EXPECT_EQ(op->m_nBaseMode, 1);
    EXPECT_NE(op->m_nSide, 2);
    EXPECT_EQ(op->m_nPoint, 1);
    EXPECT_FALSE(valueUI(103).m_bEnabled);
}

// Typed distances in a series: base-fixed offsets the selected chain each time, base-moving
// the curves added last, so that the series steps outwards.
TEST_F(OffsetTest, BaseFixedSeriesOffsetsTheSelectedChain) {
    chain(0.5);
    CKOpInOffset* op = selectChain(0.5);
    ASSERT_NE(op, nullptr);
    clickStep({-0.75, -0.5});
    ASSERT_EQ(op->m_nPoint, 2);
    const int first = entityCount();
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(typeStep(167, "0.2"));
        expectOffsetChain(first + 3 * k, 0.5, 0.2);
    }
    // The chain is still the selected one: a pointed click measures from it.
    const CZlPtrkGrp* free = group()->thisPtrkGrpFree();
    ASSERT_NE(free, nullptr);
    EXPECT_EQ(free->ckGetCn(), 3);
    clickStep({-0.75, -0.9});
    EXPECT_NEAR(op->m_dDist, 0.9, 1e-12);
    expectOffsetChain(first + 9, 0.5, 0.9);
}

TEST_F(OffsetTest, BaseMovingSeriesStepsOutwards) {
    chain(0.5);
    CKOpInOffset* op = selectChain(0.5);
    ASSERT_NE(op, nullptr);
    op->ckSetCmdValue(126, 0, 0);
    EXPECT_EQ(op->m_nBaseMode, 1);
    EXPECT_EQ(barText(43), QStringLiteral("基準移動"));
    clickStep({-0.75, -0.5});
    ASSERT_EQ(op->m_nPoint, 2);
    const int first = entityCount();
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(typeStep(167, "0.2"));
        expectOffsetChain(first + 3 * k, 0.5, 0.2 * (k + 1));
    }
    // The chain is now the curves added last; a pointed click measures from them.
    const CZlPtrkGrp* free = group()->thisPtrkGrpFree();
    ASSERT_NE(free, nullptr);
    ASSERT_EQ(free->ckGetCn(), 3);
    EXPECT_GE(free->ckGetAt(0).m_ent.idx, entityCount() - 3);
    clickStep({-0.75, -0.9});
    EXPECT_NEAR(op->m_dDist, 0.3, 1e-12);
    expectOffsetChain(first + 9, 0.5, 0.9);
    // Undo inside the command takes the last offset back.
    undo();
    EXPECT_EQ(entityCount(), first + 9);
}

// A changed step re-quantizes a pointed distance, not a typed one; a typed distance is used by
// the next click and is then no longer fixed; step 0 keeps the pointed distance as it is.
TEST_F(OffsetTest, StepChangeTypedOnceAndStepZero) {
    chain(0.5);
    CKOpInOffset* op = selectChain(0.5);
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(typeStep(31, "0.1"));
    clickStep({-0.75, -0.5});
    ASSERT_EQ(op->m_nPoint, 2);
    moveTo({-0.75, -0.26});
    EXPECT_NEAR(op->m_dDist, 0.3, 1e-12);
    ASSERT_TRUE(typeStep(31, "0.2"));
    EXPECT_NEAR(op->m_dDist, 0.4, 1e-12);
    EXPECT_NEAR(barText(167).toDouble(), 0.4, 1e-9);

    // Back to the side step; a distance typed there is fixed and survives a step change.
    command(ID_EDIT_STEPBACK);
    showBar(op);
    ASSERT_EQ(op->m_nPoint, 1);
    const int before = entityCount();
    ASSERT_TRUE(typeStep(167, "0.7"));
    EXPECT_TRUE(op->m_bDistFixed);
    EXPECT_EQ(entityCount(), before);
    ASSERT_TRUE(typeStep(31, "0.5"));
    EXPECT_NEAR(op->m_dDist, 0.7, 1e-12);
    // The side click makes the offset at once with it, and the mark goes.
    clickStep({-0.75, -0.5});
    expectOffsetChain(before, 0.5, 0.7);
    EXPECT_FALSE(op->m_bDistFixed);
    // The next click points again (step 0.5: 0.26 becomes 0.5).
    clickStep({-0.75, -0.26});
    EXPECT_NEAR(op->m_dDist, 0.5, 1e-12);
    expectOffsetChain(before + 3, 0.5, 0.5);

    ASSERT_TRUE(typeStep(31, "0"));
    EXPECT_EQ(op->m_dStep, 0.0);
    clickStep({-0.75, -0.23});
    EXPECT_NEAR(op->m_dDist, 0.23, 1e-9);
    expectOffsetChain(before + 6, 0.5, 0.23);
    clickStep({-0.75, -0.01});
    EXPECT_NEAR(op->m_dDist, 0.01, 1e-9);
}

// An offset that adds nothing (the arc would turn inside out) records no undo step and leaves
// the document unmodified; the command stays at the distance step.
TEST_F(OffsetTest, OffsetThatAddsNothingRecordsNothing) {
    chain(0.5);
    CKOpInOffset* op = selectChain(0.5);
    ASSERT_NE(op, nullptr);
    clickStep({-0.75, 0.1});
    ASSERT_EQ(op->m_nPoint, 2);
    clearModified();
    const int steps = undoSteps();
    const int count = entityCount();
    ASSERT_TRUE(typeStep(167, "2"));
    EXPECT_EQ(entityCount(), count);
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_FALSE(modified());
    EXPECT_EQ(op->m_nPoint, 2);
    // Pointed on the same side, near the chain, it works.
    clickStep({-0.75, 0.2});
    expectOffsetChain(count, 0.5, -0.2);
    EXPECT_EQ(undoSteps(), steps + 1);
}

// The remembered selection method: a damaged value (negative, or beyond the four that select)
// starts at automatic trace, and the document's selection kind follows it.
TEST_F(OffsetTest, RememberedSelectionMethodIsChecked) {
    struct Case {
        double stored;
        int expected;
    };
    for (const Case c :
         {Case{-3, 0}, Case{-1, 0}, Case{7, 0}, Case{4, 0}, Case{2, 2}, Case{3, 3}, Case{1, 1}}) {
        SCOPED_TRACE(c.stored);
        CKCmdPack store(CKCmdPack::kStore, -1, int(ID_OFFSET));
        store.m_pValues->ckSetValue(0, c.stored);
        store.m_pValues->ckSetValue(1, 0);
        store.m_pValues->ckSetValue(2, 5.0);
        store.m_pValues->ckSetValue(3, 0.1);
        ASSERT_TRUE(doc->ckCommandParam(ID_OFFSET, &store));
        doc->m_nSelKind = 9;
        auto* op = startRow<CKOpInOffset>(ID_OFFSET);
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->m_nSelModeIndex, c.expected);
        EXPECT_EQ(doc->m_nSelKind, c.expected);
        EXPECT_EQ(barText(178).isEmpty(), false);
        command(ID_TOOL_DEFAULT);
    }
}

// The selection bar: "終了" and value 101 only with a linkable chain; the prompts follow.
TEST_F(OffsetTest, EndOfSelectionNeedsALinkableChain) {
    chain(0.5);
    auto* op = startRow<CKOpInOffset>(ID_OFFSET);
    ASSERT_NE(op, nullptr);
    QString prompt;
    op->ckGetStepMessage(prompt);
    EXPECT_EQ(prompt, QStringLiteral("要素を指定して下さい"));
    EXPECT_FALSE(op->ckIsEnableTermpoint());
    EXPECT_FALSE(valueUI(101).m_bEnabled);
    EXPECT_FALSE(endEnabled());
    clickAt({-1.5 * 0.5, 0});
    op->ckGetStepMessage(prompt);
    EXPECT_EQ(prompt, QStringLiteral("要素を指定､又は終了して下さい"));
    EXPECT_TRUE(valueUI(101).m_bEnabled);
    EXPECT_TRUE(endEnabled());
    op->ckSetCmdValue(101, 0, 0);
    EXPECT_EQ(op->m_nPoint, 1);
    EXPECT_EQ(op->m_nPhase, 1);
    // The right click goes back to the selection, which starts again.
    command(ID_EDIT_STEPBACK);
    EXPECT_EQ(op->m_nPoint, 0);
    EXPECT_EQ(op->m_nPhase, 0);
    EXPECT_EQ(group()->ckExGetSelCnFree(), 0);
}

} // namespace offsettest

namespace offsettest {

// The automation outline request: the method comes from the request's mode (1-4; others keep
// the remembered one), the bar is the selection bar without its closing gap, and the end of
// the selection stops there with the chain selected and nothing added.
TEST_F(OffsetTest, AutomationOutlineRequestStopsAfterTheSelection) {
    chain(0.5);
    struct Case {
        unsigned mode;
        int method;
    };
    for (const Case c : {Case{2, 1}, Case{4, 3}, Case{9, 3}, Case{1, 0}}) {
        SCOPED_TRACE(c.mode);
        ASSERT_TRUE(doc->ckNewOpCommand(ID_OFFSET, doc, OPAUTO_KEEPSEL | c.mode));
        spin(0);
        auto* op = dynamic_cast<CKOpInOffset*>(current());
        ASSERT_NE(op, nullptr);
        EXPECT_TRUE(op->ckIsAutoRun());
        EXPECT_EQ(op->m_nSelModeIndex, c.method);
        const CKRBarItemDef* def = op->ckGetRBarDef();
        int last = 0;
        while (def[last + 1].code != 0)
            ++last;
        EXPECT_EQ(def[last].code, 23);
        command(ID_TOOL_DEFAULT);
    }
    ASSERT_TRUE(doc->ckNewOpCommand(ID_OFFSET, doc, OPAUTO_KEEPSEL | 1u));
    spin(0);
    auto* op = dynamic_cast<CKOpInOffset*>(current());
    ASSERT_NE(op, nullptr);
    showBar(op);
    clickAt({-0.75, 0});
    const int count = entityCount();
    ASSERT_TRUE(clickBar(23));
    EXPECT_EQ(op->m_nPoint, 0);
    EXPECT_EQ(op->m_nPhase, 0);
    EXPECT_EQ(group()->ckExGetSelCnFree(), 3);
    EXPECT_EQ(entityCount(), count);
}

} // namespace offsettest
