// The trace command (1173): pieces traced along a line and an arc become new entities with the
// bar's attributes in one undo step; a piece ending part-way covers only that part; "終了",
// value 101 and the end command need a piece; the real/virtual and user filter settings are
// the document's.

#include "opoffset_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/ops/draw/op_in_trace.h"

namespace offsettest {

namespace {

class TraceTest : public GeomTest {
protected:
    CKOpInTrace* startTrace() { return startRow<CKOpInTrace>(ID_TRACE); }
    // One piece: start, the entity at pick, end.
    void trace(const tagDVT2D& from, const tagDVT2D& pick, const tagDVT2D& to) {
        clickAt(from);
        clickAt(pick);
        clickAt(to);
    }
    void next(const tagDVT2D& pick, const tagDVT2D& to) {
        clickAt(pick);
        clickAt(to);
    }
};

} // namespace

// A line traced from part-way to its end, then an arc from that end: "終了" adds one line over
// the traced part of the line and one arc over the arc, with the bar's attributes, in one undo
// step; one undo removes both. The trace then starts again.
TEST_F(TraceTest, LineThenArcBecomeNewEntitiesInOneStep) {
    const int line = addLineOf({-1.5, 0}, {0, 0});
    const int arc = addArc({0, 0.5}, 0.5, -90, 0, 1);
    CKOpInTrace* op = startTrace();
    ASSERT_NE(op, nullptr);
    QString text;
    op->ckGetCmdName(text);
    EXPECT_EQ(text, QStringLiteral("トレース"));
    op->ckGetStepMessage(text);
    EXPECT_EQ(text, QStringLiteral("始点を指定して下さい"));
    EXPECT_TRUE(hasId(menuIds(op->ckGetPopupMenuID()), 1173));
    EXPECT_EQ(menuIds(op->ckGetEndMenuID()), (std::vector<int>{1902}));
    // The bar's colour becomes the new entities' colour.
    ASSERT_TRUE(pickFromButton(91, 4));
    const MCOLOR colour = op->m_attr.m_mcColor1;
    EXPECT_FALSE(colour == entity(line)->m_mcColor1);

    clickAt({-1.0, 0});
    op->ckGetStepMessage(text);
    EXPECT_EQ(text, QStringLiteral("ﾄﾚｰｽ要素を指定して下さい"));
    clickAt({-0.5, 0});
    op->ckGetStepMessage(text);
    EXPECT_EQ(text, QStringLiteral("終点を指定して下さい"));
    clickAt({0, 0});
    EXPECT_EQ(group()->ckExGetSelCnFree(), 1);
    next({0.35, 0.15}, {0.5, 0.5});
    ASSERT_EQ(group()->ckExGetSelCnFree(), 2);

    const int steps = undoSteps();
    clearModified();
    ASSERT_TRUE(clickBar(23));
    ASSERT_EQ(entityCount(), 4);
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_TRUE(modified());
    const tagDVT2D* v = lineEnds(2);
    ASSERT_NE(v, nullptr);
    EXPECT_NEAR(v[0].x, -1.0, 1e-9);
    EXPECT_NEAR(v[1].x, 0.0, 1e-9);
    EXPECT_NEAR(v[0].y, 0.0, 1e-9);
    const CZlArc* a = arcAt(3);
    ASSERT_NE(a, nullptr);
    EXPECT_NEAR(a->r, 0.5, 1e-9);
    EXPECT_NEAR(a->vc().y, 0.5, 1e-9);
    for (int i : {2, 3}) {
        EXPECT_TRUE(entity(i)->m_mcColor1 == colour) << i;
        EXPECT_TRUE(static_cast<const _CZlEntAttr&>(*entity(i)).ckIsClone(op->m_attr)) << i;
    }
    // The pieces went with the trace, which starts again.
    EXPECT_EQ(group()->ckExGetSelCnFree(), 0);
    EXPECT_EQ(op->m_nSelPoint, 0);
    EXPECT_EQ(current(), op);
    undo();
    EXPECT_EQ(entityCount(), 2);
    (void)arc;
}

// A piece ending part-way along a line covers only that part, at sizes from 1e-3 to 1e7.
TEST_F(TraceTest, PieceEndingPartWayAtScales) {
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        setScale(100.0 / s, {0, 0});
        const int before = entityCount();
        addLineOf({-30 * s, 2 * s}, {30 * s, 2 * s});
        CKOpInTrace* op = startTrace();
        ASSERT_NE(op, nullptr);
        trace({-2 * s, 2 * s}, {0, 2 * s}, {1.5 * s, 2 * s});
        op->ckSetCmdValue(101, 0, 0);
        ASSERT_EQ(entityCount(), before + 2);
        const tagDVT2D* v = lineEnds(before + 1);
        ASSERT_NE(v, nullptr);
        EXPECT_NEAR(v[0].x, -2 * s, 1e-9 * s);
        EXPECT_NEAR(v[1].x, 1.5 * s, 1e-9 * s);
        EXPECT_NEAR(v[1].y, 2 * s, 1e-9 * s);
        command(ID_TOOL_DEFAULT);
        // Out of the way of the next size's picks.
        base()->ckOnCmdBegin(1, 0, nullptr);
        CKDReg2D reg;
        group()->ckDec(2, &reg);
        base()->ckOnCmdEnd(1, nullptr);
    }
}

// With no piece "終了", value 101 and the document's end command are disabled, and ending adds
// nothing and keeps no undo step; a right click at the start leaves the command.
TEST_F(TraceTest, EndNeedsAPiece) {
    addLineOf({-1.5, 0}, {0, 0});
    CKOpInTrace* op = startTrace();
    ASSERT_NE(op, nullptr);
    EXPECT_FALSE(endEnabled());
    EXPECT_FALSE(valueUI(101).m_bEnabled);
    QWidget* end = ctrl(23);
    ASSERT_NE(end, nullptr);
    op->ckUpdateRBar(0, 0);
    spin(0);
    const int steps = undoSteps();
    endInput();
    op->ckSetCmdValue(101, 0, 0);
    EXPECT_EQ(entityCount(), 1);
    EXPECT_EQ(undoSteps(), steps);
    // A start point alone is no piece yet.
    clickAt({-1, 0});
    EXPECT_FALSE(endEnabled());
    clickAt({-0.5, 0});
    clickAt({-0.2, 0});
    EXPECT_TRUE(endEnabled());
    EXPECT_TRUE(valueUI(101).m_bEnabled);
}

// The real/virtual filter and the user filter switch are the document's: changed in the trace
// (combo 181 on the filter page, values 117-119 even without the combo, value 102) they are
// what the select command uses.
TEST_F(TraceTest, FilterSettingsAreTheDocuments) {
    CKOpInTrace* op = startTrace();
    ASSERT_NE(op, nullptr);
    doc->m_nSelRealVirtual = 0;
    // Page 0 has no combo: the value sets the document's setting directly.
    ASSERT_EQ(ctrl(181), nullptr);
    op->ckSetCmdValue(118, 0, 0);
    EXPECT_EQ(doc->m_nSelRealVirtual, 1);
    EXPECT_EQ(valueUI(118).check, 1);
    op->ckSetCmdValue(117, 0, 0);
    EXPECT_EQ(doc->m_nSelRealVirtual, 0);
    // The filter page: the combo writes the document's setting.
    ASSERT_TRUE(clickBar(6));
    EXPECT_EQ(op->m_nPhase, 1);
    showBar(op);
    ASSERT_NE(ctrl(181), nullptr);
    op->ckSetCmdValue(119, 0, 0);
    EXPECT_EQ(barText(181), QStringLiteral("仮"));
    EXPECT_EQ(doc->m_nSelRealVirtual, 2);
    EXPECT_EQ(op->ckGetRealVirtualFilter(), 2);
    // Value 102 toggles the user filter switch of the document.
    const int was = doc->m_bSelFilter;
    op->ckSetCmdValue(102, 0, 0);
    EXPECT_NE(doc->m_bSelFilter, was);
    op->ckSetCmdValue(102, 0, 0);
    EXPECT_EQ(doc->m_bSelFilter, was);

    auto* sel = startRow<CKOpSelect>(ID_SELECT);
    ASSERT_NE(sel, nullptr);
    EXPECT_EQ(sel->ckGetRealVirtualFilter(), 2);
}

} // namespace offsettest
