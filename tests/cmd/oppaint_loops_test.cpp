// The paint command's traced-loop and entity-part loop methods through clicks at scales from
// 1e-3 to 1e7, and the bar's push-button captions written and read through the value exchange.

#include "oppaint_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/ops/core/rbar_exchange.h"


namespace {

using painttest::PaintTest;

class LoopMethodTest : public PaintTest {
protected:
    // The paint command with the loop method of value 110 + method.
    CKOpInPaint* startPaint(int method) {
        auto* op = startRow<CKOpInPaint>(ID_HATCH_PAINT);
        if (op) op->ckSetCmdValue(110 + method, 0.0, 0);
        return op;
    }
    // Ends the selection; the paint made, checked to cover the square (x, y) of side s with
    // pieces pieces in one chain.
    void expectSquarePaint(CKOpInPaint* op, int before, double x, double y, double s, int pieces) {
        op->ckOnInputTermpoint(0);
        ASSERT_EQ(entityCount(), before + 1);
        CZlPaint* paint = paintAt(before);
        ASSERT_NE(paint, nullptr);
        EXPECT_EQ(paint->theSubGrp().ckGetCn(), pieces);
        EXPECT_EQ(paint->ckGetChainCn(), 1);
        CKDReg2D reg;
        paint->ckGetReg2D(&reg);
        EXPECT_NEAR(reg.vmin.x, x, s * 1e-9);
        EXPECT_NEAR(reg.vmin.y, y, s * 1e-9);
        EXPECT_NEAR(reg.vmax.x, x + s, s * 1e-9);
        EXPECT_NEAR(reg.vmax.y, y + s, s * 1e-9);
    }
    // Clears the drawing as one step of its own, out of the way of the next scale.
    void clearDrawing() {
        command(ID_TOOL_DEFAULT);
        base()->ckOnCmdBegin(1, 0, nullptr);
        CKDReg2D reg;
        group()->ckDec(entityCount(), &reg);
        base()->ckOnCmdEnd(1, nullptr);
    }
};

} // namespace

// A square traced corner to corner (start, line, end, then line and end from there) closes
// only at its start and becomes one paint of four pieces; one undo removes it.
TEST_F(LoopMethodTest, TracedLoopClosesAtItsStartAtEveryScale) {
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        const tagDVT2D o{-2 * s, 5 * s};
        setScale(300.0 / s, {o.x + s / 2, o.y + s / 2});
        addSquare(o.x, o.y, s);
        const int before = entityCount();
        CKOpInPaint* op = startPaint(CKOpInLoopArea::LOOP_TRACE);
        ASSERT_NE(op, nullptr);
        ASSERT_EQ(op->ckGetSelMethod(), 8);
        const tagDVT2D corners[4] = {{o.x, o.y}, {o.x + s, o.y}, {o.x + s, o.y + s}, {o.x, o.y + s}};
        clickAt(corners[0]);
        for (int k = 0; k < 4; ++k) {
            const tagDVT2D& a = corners[k];
            const tagDVT2D& b = corners[(k + 1) % 4];
            EXPECT_EQ(loopCount(), 0) << "open after " << k << " pieces";
            clickAt({(a.x + b.x) / 2, (a.y + b.y) / 2});
            clickAt(b);
        }
        ASSERT_EQ(loopCount(), 1);
        expectSquarePaint(op, before, o.x, o.y, s, 4);
        if (HasFatalFailure()) return;
        undo();
        EXPECT_EQ(entityCount(), before);
        clearDrawing();
    }
}

// Lines crossing as a "#": the entity-part method takes each line between its neighbouring
// crossings; four parts close the inner square, which becomes one paint of four pieces.
TEST_F(LoopMethodTest, EntityPartsBetweenCrossingsCloseTheInnerSquare) {
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        const tagDVT2D o{3 * s, -4 * s};
        setScale(150.0 / s, {o.x + s / 2, o.y + s / 2});
        for (double f : {0.0, 1.0}) {
            addLine({o.x - s, o.y + f * s}, {o.x + 2 * s, o.y + f * s});
            addLine({o.x + f * s, o.y - s}, {o.x + f * s, o.y + 2 * s});
        }
        const int before = entityCount();
        CKOpInPaint* op = startPaint(CKOpInLoopArea::LOOP_PART);
        ASSERT_NE(op, nullptr);
        ASSERT_EQ(op->ckGetSelMethod(), 13);
        const tagDVT2D sides[4] = {
            {o.x + 0.4 * s, o.y}, {o.x + s, o.y + 0.3 * s}, {o.x + 0.6 * s, o.y + s}, {o.x, o.y + 0.7 * s}};
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(loopCount(), 0) << k;
            clickAt(sides[k]);
        }
        ASSERT_EQ(loopCount(), 1);
        expectSquarePaint(op, before, o.x, o.y, s, 4);
        if (HasFatalFailure()) return;
        clearDrawing();
    }
}

// The hatching bar's pattern button: its caption written and read through the exchange.
TEST_F(LoopMethodTest, ButtonCaptionsGoThroughTheExchange) {
    auto* op = startRow<CKOpInFill>(ID_HATCH_FILL);
    ASSERT_NE(op, nullptr);
    QString caption = QStringLiteral("模様 ABC");
    ASSERT_TRUE(ckExText(op, 0, 7, caption));
    EXPECT_EQ(buttonText(7), caption);
    QString read;
    ASSERT_TRUE(ckExText(op, 1, 7, read));
    EXPECT_EQ(read, caption);
    // The next exchange writes the current pattern's name.
    op->ckUpdateRBar(0, 0);
    spin(0);
    EXPECT_EQ(buttonText(7), QString::fromUtf16(CZlDef::s_ckGetFillPatName(-1)));
}
