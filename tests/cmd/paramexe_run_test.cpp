// The parametric execution command 1335 started through the main frame: one execution step per
// run that one undo takes back, the keep-dimensions option, skipped records, a partial range,
// parameters without influence points, renames and moves, and a failing drawing.

#include "paramexe_support.h"

#include "cmd/app/doc.h"
#include "db/edit/undo/undo_test_hook.h"

#include <QTimer>

namespace paramexetest {
namespace {

using Exe = ParamExeTest;

TEST_F(Exe, FullRunIsOneUndoStepAndEndsTheCommand) {
    // The same run at three drawing sizes, with tolerances that scale along. At 1e-3 the lines are
    // 0.01 long and become 0.012, 0.014 and 0.016, which a fixed tolerance in the geometry could
    // swallow.
    for (const double s : {1e-3, 1.0, 1e6}) {
        SCOPED_TRACE(s);
        clearDrawing();
        addParam(0, QStringLiteral("L1"), 1, s);
        addParam(10 * s, QStringLiteral("L2"), 2, s);
        addParam(20 * s, QStringLiteral("L3"), 3, s);
        CKOpParamExe* op = startExe();
        ASSERT_NE(op, nullptr);
        ASSERT_EQ(op->m_params.size(), 3u);
        EXPECT_EQ(op->m_nFirst, 1);
        EXPECT_EQ(op->m_nLast, 3);
        const int steps = undoSteps();
        for (int i = 0; i < 3; ++i) op->m_params[size_t(i)].m_dNewVal = (12 + 2 * i) * s;
        EXPECT_EQ(op->ckExecute(), 1);
        spin(20);
        // A full run ends the command, so from here op is only compared as an address and must not
        // be used to reach its members.
        EXPECT_NE(dynamic_cast<CKOpParamExe*>(current()), op);
        EXPECT_NEAR(endX(0), 12 * s, 1e-9 * s);
        EXPECT_NEAR(endX(1), 14 * s, 1e-9 * s);
        EXPECT_NEAR(endX(2), 16 * s, 1e-9 * s);
        // Without the keep-dimensions option an executed parameter is taken out of the drawing, so
        // none of the three is left.
        EXPECT_EQ(paramCount(), 0);
        // Asks only for more steps than before; that the run counts as one follows from the single
        // undo below coming back to the same number.
        EXPECT_GT(undoSteps(), steps);
        // One undo restores the geometry and the parameters.
        doc->ckOnEditUndo(nullptr);
        EXPECT_EQ(undoSteps(), steps);
        EXPECT_EQ(paramCount(), 3);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(endX(i), 10 * s, 1e-9 * s);
    }
}

TEST_F(Exe, KeptDimensionsFollowTheChange) {
    addParam(0, QStringLiteral("L1"), 1);
    CKOpParamExe* op = startExe();
    ASSERT_NE(op, nullptr);
    op->m_bKeepDims = 1;
    op->m_params[0].m_dNewVal = 15;
    EXPECT_EQ(op->ckExecute(), 1);
    // The dimension survives the run and, read again from the drawing, measures the new 15;
    // without the option the count would be 0.
    EXPECT_EQ(paramCount(), 1);
    CKParamExeAr now;
    group()->ckGetCKParamExeAr(now);
    ASSERT_EQ(now.size(), 1u);
    EXPECT_NEAR(now[0].m_dCurVal, 15, 1e-9);
    EXPECT_NEAR(endX(0), 15, 1e-9);
}

TEST_F(Exe, SkippedRecordsAndParametersWithoutPointsStay) {
    addParam(0, QStringLiteral("L1"), 1);
    addParam(10, QStringLiteral("L2"), 2);
    addParam(20, QStringLiteral("L3"), 3, 1.0, false);
    CKOpParamExe* op = startExe();
    ASSERT_NE(op, nullptr);
    for (_CKParamExe& r : op->m_params) r.m_dNewVal = 13;
    // Indexed like m_params from 0, a nonzero entry skipping the record: here L2. L3 has no entry
    // and stays for another reason, its missing influence points.
    op->m_aSkip = {0, 1};
    EXPECT_EQ(op->ckExecute(), 1);
    EXPECT_NEAR(endX(0), 13, 1e-9);
    EXPECT_NEAR(endX(1), 10, 1e-9);
    EXPECT_NEAR(endX(2), 10, 1e-9);
    // The skipped parameter and the one without influence points keep their definitions.
    CKParamExeAr now;
    group()->ckGetCKParamExeAr(now);
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(now[0].ckGetName(), QStringLiteral("L2"));
    EXPECT_EQ(now[1].ckGetName(), QStringLiteral("L3"));
}

TEST_F(Exe, NothingToExecuteLeavesNoStep) {
    addParam(0, QStringLiteral("L1"), 1, 1.0, false);
    CKOpParamExe* op = startExe();
    ASSERT_NE(op, nullptr);
    const int steps = undoSteps();
    op->m_params[0].m_dNewVal = 13;
    // The answer is 1 although no line moved, and no empty step is left in the history. A 0 is
    // what a failed drawing gives, as in AFailingDrawingShowsNothingChanged.
    EXPECT_EQ(op->ckExecute(), 1);
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(paramCount(), 1);
}

TEST_F(Exe, MiddleRangeExecutesOneRecordAndTheCommandStays) {
    addParam(0, QStringLiteral("L1"), 1);
    addParam(10, QStringLiteral("L2"), 2);
    addParam(20, QStringLiteral("L3"), 3);
    CKOpParamExe* op = startExe();
    ASSERT_NE(op, nullptr);
    for (_CKParamExe& r : op->m_params) r.m_dNewVal = 17;
    // The range counts from 1 and includes both ends, so 2 to 2 runs m_params[1] alone.
    op->m_nFirst = op->m_nLast = 2;
    EXPECT_EQ(op->ckExecute(), 1);
    spin(20);
    EXPECT_EQ(current(), op);
    EXPECT_NEAR(endX(0), 10, 1e-9);
    EXPECT_NEAR(endX(1), 17, 1e-9);
    EXPECT_NEAR(endX(2), 10, 1e-9);
    // The executed record leaves the list and the range is set anew over the two that remain, 1 to
    // 2. Since records are left, the command stays current.
    EXPECT_EQ(names(*op), (std::vector<QString>{QStringLiteral("L1"), QStringLiteral("L3")}));
    EXPECT_EQ(op->m_nFirst, 1);
    EXPECT_EQ(op->m_nLast, 2);
}

TEST_F(Exe, AFailingDrawingShowsNothingChanged) {
    // The parent step cannot begin, or the first execution step cannot: 0, and the drawing and
    // its history are as before.
    for (const int failing : {1, 2}) {
        SCOPED_TRACE(failing);
        clearDrawing();
        addParam(0, QStringLiteral("L1"), 1);
        addParam(10, QStringLiteral("L2"), 2);
        CKOpParamExe* op = startExe();
        ASSERT_NE(op, nullptr);
        for (_CKParamExe& r : op->m_params) r.m_dNewVal = 13;
        const int steps = undoSteps();
        // Armed only after the drawing is made and the command started, so that the failing begin
        // falls inside ckExecute(): the first one for 1, the second for 2.
        ckFailUndoBeginsForTests(failing);
        EXPECT_EQ(op->ckExecute(), 0);
        ckFailUndoBeginsForTests(0);
        EXPECT_EQ(undoSteps(), steps);
        EXPECT_EQ(paramCount(), 2);
        EXPECT_NEAR(endX(0), 10, 1e-9);
        EXPECT_NEAR(endX(1), 10, 1e-9);
        // What was taken back after the failure must not be offered as a redo, which would bring
        // half a run into the drawing.
        EXPECT_FALSE(base()->ckIsRedoAble());
    }
}

TEST_F(Exe, RenameAndMoveAreOneStepEach) {
    addParam(0, QStringLiteral("A"), 1);
    addParam(10, QStringLiteral("B"), 2);
    addParam(20, QStringLiteral("C"), 3);
    CKOpParamExe* op = startExe();
    ASSERT_NE(op, nullptr);
    const int steps = undoSteps();
    // Index 1 already has this name, and setting the same text again records nothing.
    op->ckSetParamName(1, QStringLiteral("B"));
    EXPECT_EQ(undoSteps(), steps);
    op->ckSetParamName(1, QStringLiteral("B=A*2"));
    EXPECT_EQ(undoSteps(), steps + 1);
    CKParamExeAr now;
    group()->ckGetCKParamExeAr(now);
    EXPECT_EQ(now[1].ckGetName(), QStringLiteral("B=A*2"));
    // The variables follow the new text: A, then C; B is computed.
    ASSERT_EQ(op->ckVars().size(), 3u);
    EXPECT_EQ(op->ckVars()[0].ckGetName(), QStringLiteral("A"));
    EXPECT_EQ(op->ckVars()[1].ckGetName(), QStringLiteral("C"));

    // Takes the record at index 0 and puts it at index 2, the others moving up. Called on the
    // command itself, the move is recorded at once, with no Apply.
    op->ckMoveParam(0, 2);
    EXPECT_EQ(names(*op), (std::vector<QString>{QStringLiteral("B=A*2"), QStringLiteral("C"), QStringLiteral("A")}));
    EXPECT_EQ(undoSteps(), steps + 2);
    // The numbers follow the new places, counted from 1, so A goes from 1 to 3.
    for (size_t i = 0; i < op->m_params.size(); ++i) EXPECT_EQ(op->m_params[i].m_nParam, int(i) + 1);
    USHORT type = 0;
    // Undone through the base and not the document, because this call hands back the type of the
    // step, which shows that the move was the last one recorded.
    ASSERT_TRUE(base()->ckOnEditUndo(type));
    EXPECT_EQ(type, CKOpParamExe::kOrderStep);
    group()->ckGetCKParamExeAr(now);
    EXPECT_EQ(now[0].ckGetName(), QStringLiteral("A"));
}

} // namespace
} // namespace paramexetest

namespace paramexetest {
namespace {

TEST_F(Exe, AutomationWithAValueFileAndNoWindowAnswersAtOnce) {
    addParam(0, QStringLiteral("L1"), 1);
    bool timedOut = false;
    // Keeps a call that waits for input from hanging the test: after 10 seconds the timer, fired
    // from the waiting event loop, sends an escape and sets timedOut. The lambda holds timedOut by
    // reference, so the flag is declared before the timer and outlives it.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        timedOut = true;
        doc->ckOnEscape();
    });
    guard.start(10000);
    const int status = doc->XOpExecParamEx(OPAUTO_STARTED, QStringLiteral("/nonexistent/values.txt"), 0);
    guard.stop();
    EXPECT_FALSE(timedOut);
    // The value file does not exist, so the call has to come back with 0 by itself, leaving the
    // parameter and its line as they were.
    EXPECT_EQ(status, 0);
    spin(20);
    // The command went back to the default; nothing was executed.
    EXPECT_EQ(dynamic_cast<CKOpParamExe*>(current()), nullptr);
    EXPECT_EQ(paramCount(), 1);
    EXPECT_NEAR(endX(0), 10, 1e-9);
}

} // namespace
} // namespace paramexetest
