// The mould dimension command (1248 and its direction sub-commands 1481-1483) started from the
// command table and the main frame, driven by clicks, Shift+F keys, right clicks and its option
// bar in the drawing window; checked on the ordinate dimensions it makes, with undo and redo.

#include "opcurve_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "cmd/ops/dim/op_dim_dimo.h"
#include "db/core/base.h"
#include "db/core/env.h"
#include "db/core/ent_grp.h"
#include "db/edit/undo/undo_test_hook.h"
#include "db/text/dimo.h"
#include "tests/support/test_env.h"
#include "ui/kit/frame_ids.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <cmath>

namespace {

class DimMouldTest : public curvetest::CurveTest {
protected:
    void SetUp() override {
        CurveTest::SetUp();
        if (HasFatalFailure()) return;
        setScale(10.0, {18, 12});
    }
    CKOpDimDimo* startMould() { return startRow<CKOpDimDimo>(ID_DIM_MOLD); }
    // A sub-command through the main frame, as the menu sends it; the command it starts.
    CKOpDimDimo* startSub(UINT id) {
        if (bar) {
            bar->m_pOperate = nullptr;
            delete bar.data();
        }
        command(id);
        auto* op = dynamic_cast<CKOpDimDimo*>(current());
        if (op) showBar(op);
        return op;
    }
    CZlDimo* dimoAt(int i) const { return dynamic_cast<CZlDimo*>(entity(i)); }
    // The drawing point a click at p really gives (the nearest pixel).
    tagDVT2D at(const tagDVT2D& p) const { return toDrawing(toView(p)); }
};

bool mouldNear(const tagDVT2D& p, const tagDVT2D& q, double tol) {
    return std::fabs(p.x - q.x) <= tol && std::fabs(p.y - q.y) <= tol;
}

// "水平方向" (sub-command 1481): each value measures x from the origin and the feet of a run
// lie on the horizontal line through the first display position, at every scale.
TEST_F(DimMouldTest, HorizontalRunOnOneLine) {
    for (double s : {1.0, 1e-3, 1e7}) {
        SCOPED_TRACE(s);
        setScale(10.0 / s, {18 * s, 12 * s});
        const int before = entityCount();
        CKOpDimDimo* op = startSub(ID_DIM_MOLD_H);
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->ckGetCmdID(), int(ID_DIM_MOLD));
        EXPECT_EQ(op->m_nDirIndex, 0);
        EXPECT_EQ(op->m_nDirMode, CKOpDim::DIR_HORZ);
        ASSERT_TRUE(pickFromButton(63, 0)); // no zero dimension
        EXPECT_EQ(op->m_bZeroDim, 0);
        QString prompt0;
        EXPECT_EQ(op->ckGetStepMessageID(), 10771u);
        op->ckGetStepMessage(prompt0);
        EXPECT_EQ(prompt0, QStringLiteral(u"起点を指定して下さい"));
        const tagDVT2D o = at({0, 0});
        clickAt(o);
        ASSERT_EQ(op->ckGetPoint(), 2);
        EXPECT_EQ(op->ckGetStepMessageID(), 10719u);
        const tagDVT2D m1 = at({10 * s, 3 * s});
        clickAt(m1);
        ASSERT_EQ(op->ckGetPoint(), 3);
        EXPECT_EQ(op->ckGetStepMessageID(), 10704u);
        const tagDVT2D show = at({10 * s, 20 * s});
        clickAt(show);
        ASSERT_EQ(op->ckGetPoint(), 4);
        EXPECT_EQ(op->ckGetStepMessageID(), 10721u);
        QString prompt;
        op->ckGetStepMessage(prompt);
        EXPECT_EQ(prompt, QStringLiteral(u"参照点を指定して下さい"));
        clickAt({12 * s, 25 * s});
        ASSERT_EQ(entityCount(), before + 1);
        EXPECT_EQ(op->ckGetPoint(), 3);
        EXPECT_EQ(op->ckGetStepMessageID(), 10719u);
        const tagDVT2D m2 = at({25 * s, -4 * s}), m3 = at({37 * s, 8 * s});
        for (const tagDVT2D& m : {m2, m3}) {
            clickAt(m);
            ASSERT_EQ(op->ckGetPoint(), 4);
            EXPECT_EQ(op->ckGetStepMessageID(), 10853u);
            clickAt({m.x + 2 * s, 28 * s});
        }
        ASSERT_EQ(entityCount(), before + 3);
        EXPECT_EQ(op->ckGetChainCount(), 3);
        const tagDVT2D measured[3] = {m1, m2, m3};
        const double tol = 1e-9 * s;
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            CZlDimo* d = dimoAt(before + i);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->m_dimAttr.m_byKind, 7);
            const tagDVT2D* p = d->m_dimo.pts;
            EXPECT_TRUE(mouldNear(p[0], o, tol));
            EXPECT_TRUE(mouldNear(p[1], measured[i], tol));
            EXPECT_NEAR(d->ckGetDimnAutoValue(0), std::fabs(measured[i].x - o.x), tol);
            // The foot and the end of the extension on the value line.
            EXPECT_NEAR(p[3].y, show.y, tol);
            EXPECT_NEAR(p[4].y, show.y, tol);
            EXPECT_NEAR(p[3].x, measured[i].x, tol);
            EXPECT_TRUE(mouldNear(p[2], {o.x, show.y}, tol));
        }
        // One undo per dimension; the run goes on from the one left.
        command(ID_EDIT_UNDO);
        EXPECT_EQ(entityCount(), before + 2);
        EXPECT_EQ(op->ckGetChainCount(), 2);
        command(ID_EDIT_REDO);
        EXPECT_EQ(entityCount(), before + 3);
        EXPECT_EQ(op->ckGetChainCount(), 3);
        if (s == 1.0) {
            setScale(12.0, {20, 22});
            view->repaint();
            spin(20);
            const QImage image = view->grab().toImage();
            ASSERT_FALSE(image.isNull());
            EXPECT_TRUE(image.save(tvtest::artifactPath(QStringLiteral("opdim_mould_run.png")), "PNG"));
            setScale(10.0 / s, {18 * s, 12 * s});
        }
        // A right click while the run waits ends it: back at the origin step.
        clickAt({30 * s, 5 * s}, Qt::RightButton);
        EXPECT_EQ(op->ckGetPoint(), 0);
        EXPECT_EQ(op->ckGetChainCount(), 0);
        EXPECT_EQ(entityCount(), before + 3);
        EXPECT_EQ(op->ckGetStepMessageID(), 10771u);
    }
}

// The other sub-commands set vertical and parallel measuring, also while the command runs.
TEST_F(DimMouldTest, SubCommandsSetTheDirection) {
    CKOpDimDimo* op = startSub(ID_DIM_MOLD_V);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->m_nDirIndex, 1);
    EXPECT_EQ(op->m_nDirMode, CKOpDim::DIR_VERT);
    clickAt({0, 0});
    clickAt({5, 12});
    clickAt({20, 12});
    clickAt({22, 14});
    ASSERT_EQ(entityCount(), 1);
    EXPECT_NEAR(dimoAt(0)->ckGetDimnAutoValue(0), 12.0, 1e-9);
    op = startSub(ID_DIM_MOLD_F);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->m_nDirIndex, 2);
    EXPECT_EQ(op->m_nDirMode, CKOpDim::DIR_POINTS);
    op = startSub(ID_DIM_MOLD_H);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->m_nDirIndex, 0);
}

// With the zero dimension on and "任意位置" the zero dimension is made when the reference
// point is given, before the value is placed, and counts in the run; undoing lowers the count.
TEST_F(DimMouldTest, ZeroDimensionBeforeFreeValue) {
    CKOpDimDimo* op = startMould();
    ASSERT_NE(op, nullptr);
    // Without a remembered packet: parallel to the points, zero dimension on.
    EXPECT_EQ(op->m_nDirIndex, 2);
    EXPECT_EQ(op->m_bZeroDim, 1);
    EXPECT_EQ(op->m_nValueShift, 0);
    ASSERT_TRUE(pickFromButton(61, 0));
    EXPECT_EQ(op->m_nDirIndex, 0);
    keyClick(Qt::Key_F3, Qt::ShiftModifier);
    ASSERT_EQ(op->m_nValuePosMode, CKOpDim::VP_FREE);
    clickAt({0, 0});
    clickAt({10, 3});
    clickAt({10, 20});
    ASSERT_EQ(op->ckGetPoint(), 4);
    EXPECT_EQ(entityCount(), 0);
    clickAt({12, 25});
    ASSERT_EQ(entityCount(), 1);
    EXPECT_EQ(op->ckGetChainCount(), 1);
    EXPECT_EQ(op->ckGetPoint(), 5 + CKOpDim::PS_VALUE);
    CZlDimo* zero = dimoAt(0);
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->m_dimAttr.m_byKind, 7);
    EXPECT_NEAR(zero->ckGetDimnAutoValue(0), 0.0, 1e-9);
    EXPECT_TRUE(mouldNear(zero->m_dimo.pts[0], {0, 0}, 1e-9));
    EXPECT_TRUE(mouldNear(zero->m_dimo.pts[1], {0, 0}, 1e-9));
    EXPECT_TRUE(mouldNear(zero->m_dimo.pts[3], {0, 20}, 1e-9));
    // The value goes where it is clicked.
    moveTo({15, 27});
    clickAt({15, 27});
    ASSERT_EQ(entityCount(), 2);
    EXPECT_EQ(op->ckGetChainCount(), 2);
    EXPECT_EQ(op->ckGetPoint(), 3);
    CZlDimo* d = dimoAt(1);
    ASSERT_NE(d, nullptr);
    EXPECT_NEAR(d->ckGetDimnAutoValue(0), 10.0, 1e-9);
    EXPECT_EQ(d->m_dimAttr.m_byLeaderMode, 1);
    const double scale = base()->ckGetCZlEnv()->m_dPScale;
    const tagDVT2D& v = d->m_dimo.pts[8];
    EXPECT_NEAR(v.x + d->m_strAttr.m_font.m_dRefOffX * scale, 15.0, 1e-9);
    EXPECT_NEAR(v.y + d->m_strAttr.m_font.m_dRefOffY * scale, 27.0, 1e-9);
    // The zero dimension and the first value are two undo steps.
    command(ID_EDIT_UNDO);
    EXPECT_EQ(entityCount(), 1);
    EXPECT_EQ(op->ckGetChainCount(), 1);
    EXPECT_TRUE(op->ckIsFirstOfRun());
    command(ID_EDIT_UNDO);
    EXPECT_EQ(entityCount(), 0);
    EXPECT_EQ(op->ckGetChainCount(), 0);
    command(ID_EDIT_REDO);
    EXPECT_EQ(op->ckGetChainCount(), 1);
    EXPECT_TRUE(op->ckIsFirstOfRun());
}

// Without "任意位置" the zero dimension goes in with the first value, as two undo steps.
TEST_F(DimMouldTest, ZeroDimensionWithFirstValue) {
    CKOpDimDimo* op = startMould();
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(pickFromButton(61, 1)); // vertical
    clickAt({0, 0});
    clickAt({4, 10});
    clickAt({20, 10});
    clickAt({22, 12});
    ASSERT_EQ(entityCount(), 2);
    EXPECT_EQ(op->ckGetChainCount(), 2);
    EXPECT_NEAR(dimoAt(0)->ckGetDimnAutoValue(0), 0.0, 1e-9);
    EXPECT_NEAR(dimoAt(1)->ckGetDimnAutoValue(0), 10.0, 1e-9);
    EXPECT_TRUE(dimoAt(1)->ckIsAlignAble(dimoAt(0)));
    command(ID_EDIT_UNDO);
    EXPECT_EQ(entityCount(), 1);
    command(ID_EDIT_UNDO);
    EXPECT_EQ(entityCount(), 0);
}

// A first value whose step cannot be recorded adds nothing, its zero dimension neither, and
// leaves the history as it was; the command waits at the reference point and the same click
// then makes both. A later value that fails keeps the run's count.
TEST_F(DimMouldTest, FailedCreationKeepsTheRun) {
    CKOpDimDimo* op = startMould();
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(pickFromButton(61, 1)); // vertical
    ASSERT_EQ(op->m_bZeroDim, 1);
    const int cmds = base()->ckGetCmdCn();
    clickAt({0, 0});
    clickAt({4, 10});
    clickAt({20, 10});
    ASSERT_EQ(op->ckGetPoint(), 4);
    ckFailUndoBeginsForTests(1);
    clickAt({22, 12});
    EXPECT_EQ(entityCount(), 0);
    EXPECT_EQ(base()->ckGetCmdCn(), cmds);
    EXPECT_EQ(op->ckGetPoint(), 4);
    EXPECT_EQ(op->ckGetChainCount(), 0);
    EXPECT_TRUE(op->ckIsFirstOfRun());
    clickAt({22, 12});
    ASSERT_EQ(entityCount(), 2);
    EXPECT_EQ(base()->ckGetCmdCn(), cmds + 2);
    EXPECT_EQ(op->ckGetChainCount(), 2);
    EXPECT_NEAR(dimoAt(0)->ckGetDimnAutoValue(0), 0.0, 1e-9);
    EXPECT_NEAR(dimoAt(1)->ckGetDimnAutoValue(0), 10.0, 1e-9);
    ASSERT_EQ(op->ckGetPoint(), 3);
    clickAt({6, 15});
    ASSERT_EQ(op->ckGetPoint(), 4);
    ckFailUndoBeginsForTests(1);
    clickAt({22, 16});
    EXPECT_EQ(entityCount(), 2);
    EXPECT_EQ(base()->ckGetCmdCn(), cmds + 2);
    EXPECT_EQ(op->ckGetPoint(), 4);
    EXPECT_EQ(op->ckGetChainCount(), 2);
    clickAt({22, 16});
    ASSERT_EQ(entityCount(), 3);
    EXPECT_EQ(op->ckGetChainCount(), 3);
    EXPECT_NEAR(dimoAt(2)->ckGetDimnAutoValue(0), 15.0, 1e-9);
}

// "自動シフト": a value closer than the clearance to its neighbour is moved sideways to the
// clearance beyond it; a value far enough away stays on its extension line. "手動シフト":
// the value moves to the side of the reference point by its distance.
TEST_F(DimMouldTest, ValueShifts) {
    CKOpDimDimo* op = startMould();
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(pickFromButton(61, 0));
    ASSERT_TRUE(pickFromButton(63, 0));
    ASSERT_TRUE(pickFromButton(62, 2));
    EXPECT_EQ(op->m_nValueShift, CKOpDimDimo::SHIFT_AUTO);
    const CZlEnv* env = base()->ckGetCZlEnv();
    const _CZlFont& f = op->m_dimo.m_strAttr.m_font;
    double c = f.m_dHeight + f.m_dLinePitch;
    if (env->kGetEnvDimMode_ordd() == 0) c += env->m_dDimTxtOff;
    c *= env->m_dPScale;
    ASSERT_GT(c, 0.2);
    clickAt({0, 0});
    clickAt({5, 2});
    clickAt({5, 20});
    clickAt({6, 24});
    ASSERT_EQ(entityCount(), 1);
    const tagDVT2D close = at({5 + c / 2, 2});
    clickAt(close);
    clickAt({close.x, 24});
    ASSERT_EQ(entityCount(), 2);
    const tagDVT2D far = at({5 + 4 * c, 2});
    clickAt(far);
    clickAt({far.x, 24});
    ASSERT_EQ(entityCount(), 3);
    CZlDimo* first = dimoAt(0);
    CZlDimo* second = dimoAt(1);
    CZlDimo* third = dimoAt(2);
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(first->m_dimo.shiftHeight, 0.0);
    EXPECT_GT(std::fabs(second->m_dimo.shiftHeight), 0.0);
    // Moved to the clearance beyond the first value, on the far side from the origin.
    EXPECT_NEAR(second->m_dimo.pts[8].x, first->m_dimo.pts[8].x + c, 1e-9);
    EXPECT_EQ(third->m_dimo.shiftHeight, 0.0);
    EXPECT_NEAR(third->m_dimo.pts[8].x, far.x, 1e-9);

    // Manual: the reference point 3 to the right of the extension line.
    clickAt({30, 5}, Qt::RightButton);
    ASSERT_EQ(op->ckGetPoint(), 0);
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    ASSERT_TRUE(pickFromButton(62, 1));
    EXPECT_EQ(op->m_nValueShift, CKOpDimDimo::SHIFT_MANUAL);
    clickAt({0, 0});
    clickAt({10, 2});
    clickAt({10, 20});
    clickAt({13, 24});
    ASSERT_EQ(entityCount(), 4);
    CZlDimo* manual = dimoAt(3);
    ASSERT_NE(manual, nullptr);
    EXPECT_NEAR(manual->m_dimo.shiftHeight * env->m_dPScale, 3.0, 1e-9);
    EXPECT_NEAR(manual->m_dimo.pts[8].x, 13.0, 1e-9);
    // Shown at the measured point itself (no extension line): the side is taken across the
    // measuring line, the value moves the same way.
    clickAt({30, 5}, Qt::RightButton);
    ASSERT_EQ(op->ckGetPoint(), 0);
    clickAt({0, 0});
    clickAt({10, 20});
    clickAt({10, 20});
    clickAt({7, 24});
    ASSERT_EQ(entityCount(), 5);
    CZlDimo* onPoint = dimoAt(4);
    ASSERT_NE(onPoint, nullptr);
    EXPECT_NEAR(onPoint->ckGetDimnAutoValue(0), 10.0, 1e-9);
    EXPECT_NEAR(onPoint->m_dimo.pts[8].x, 7.0, 1e-9);
}

// "基準に平行": a picked line first; the extension lines run parallel to it and the value is
// the distance across it.
TEST_F(DimMouldTest, ReferenceLineMode) {
    addLine({0, 0}, {10, 10});
    CKOpDimDimo* op = startMould();
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(pickFromButton(63, 0));
    ASSERT_TRUE(pickFromButton(61, 3));
    EXPECT_TRUE(op->ckIsRefMode());
    EXPECT_EQ(op->ckGetStepMessageID(), 10711u);
    EXPECT_EQ(op->ckGetPmodeFlags(), 2u);
    // Nothing to pick: the step stays.
    clickAt({20, -5});
    EXPECT_EQ(op->ckGetPoint(), 0);
    clickAt({5, 5});
    ASSERT_EQ(op->ckGetPoint(), 1);
    EXPECT_EQ(op->ckGetStepMessageID(), 10771u);
    // Back to the pick and forward again.
    clickAt({5, 5}, Qt::RightButton);
    EXPECT_EQ(op->ckGetPoint(), 0);
    clickAt({5, 5});
    ASSERT_EQ(op->ckGetPoint(), 1);
    clickAt({0, 10});
    ASSERT_EQ(op->ckGetPoint(), 2);
    clickAt({10, 0});
    ASSERT_EQ(op->ckGetPoint(), 3);
    clickAt({20, 10});
    clickAt({21, 12});
    ASSERT_EQ(entityCount(), 2);
    CZlDimo* d = dimoAt(1);
    ASSERT_NE(d, nullptr);
    EXPECT_NEAR(d->ckGetDimnAutoValue(0), 10.0 * std::sqrt(2.0), 1e-9);
    EXPECT_TRUE(mouldNear(d->m_dimo.pts[3], {20, 10}, 1e-9));
    // The extension line is parallel to the line picked.
    const tagDVT2D e{d->m_dimo.pts[4].x - d->m_dimo.pts[5].x, d->m_dimo.pts[4].y - d->m_dimo.pts[5].y};
    EXPECT_NEAR(e.x, e.y, 1e-9);
}

// A first measured point that is not apart from the origin along the measuring direction is
// ignored.
TEST_F(DimMouldTest, MeasuredPointOnTheOriginLineIgnored) {
    CKOpDimDimo* op = startMould();
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(pickFromButton(61, 0));
    clickAt({3, 3});
    clickAt({3, 15});
    EXPECT_EQ(op->ckGetPoint(), 2);
    clickAt({3, 3});
    EXPECT_EQ(op->ckGetPoint(), 2);
    clickAt({9, 15});
    EXPECT_EQ(op->ckGetPoint(), 3);
    // Back from the display position to the measured point, then to the origin.
    clickAt({9, 20}, Qt::RightButton);
    EXPECT_EQ(op->ckGetPoint(), 2);
    clickAt({9, 20}, Qt::RightButton);
    EXPECT_EQ(op->ckGetPoint(), 0);
}

} // namespace
