// The trace command's tolerances follow the figure: at every scale an entity picked next to
// the start point but not through it gives no piece, and a piece from the start along the
// entity through it covers just the traced part.

#include "opoffset_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/ops/draw/op_in_trace.h"

namespace offsettest {

namespace {

class TraceScaleTest : public GeomTest {
protected:
    CKOpInTrace* startTraceCmd() { return startRow<CKOpInTrace>(ID_TRACE); }
};

} // namespace

TEST_F(TraceScaleTest, PieceOnlyAlongAnEntityThroughTheStart) {
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        setScale(100.0 / s, {0, 2 * s});
        const int before = entityCount();
        addLineOf({-30 * s, 2 * s}, {30 * s, 2 * s});
        // Half a unit above: a millimetre's fraction at the smallest scale.
        addLineOf({-30 * s, 2.5 * s}, {30 * s, 2.5 * s});
        CKOpInTrace* op = startTraceCmd();
        ASSERT_NE(op, nullptr);
        clickAt({-2 * s, 2 * s});
        clickAt({0, 2.5 * s});
        clickAt({1.5 * s, 2.5 * s});
        EXPECT_EQ(group()->ckExGetSelCnFree(), 0) << "the upper line does not pass through the start";
        // The line through the start gives the piece.
        clickAt({0, 2 * s});
        clickAt({1.5 * s, 2 * s});
        ASSERT_EQ(group()->ckExGetSelCnFree(), 1);
        op->ckSetCmdValue(101, 0, 0);
        ASSERT_EQ(entityCount(), before + 3);
        const tagDVT2D* v = lineEnds(before + 2);
        ASSERT_NE(v, nullptr);
        EXPECT_NEAR(v[0].x, -2 * s, 1e-9 * s);
        EXPECT_NEAR(v[1].x, 1.5 * s, 1e-9 * s);
        EXPECT_NEAR(v[0].y, 2 * s, 1e-9 * s);
        command(ID_TOOL_DEFAULT);
        base()->ckOnCmdBegin(1, 0, nullptr);
        CKDReg2D reg;
        group()->ckDec(3, &reg);
        base()->ckOnCmdEnd(1, nullptr);
    }
}

} // namespace offsettest
