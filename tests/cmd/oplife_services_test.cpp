// Services the base gives its commands: the command under the pointer, the selection's region
// and the option bar's finish button.

#include "oplife_support.h"

#include <QCursor>

using namespace oplifetest;

namespace {

// A command whose finish button is enabled when asked and which counts its uses.
class FinishOp : public LifeOp {
public:
    int finished = 0;
    BOOL enableFinish = 0;
    void ckOnInputTermpoint(int arg) override {
        EXPECT_EQ(arg, 0);
        ++finished;
    }
    BOOL ckIsEnableTermpoint() override { return enableFinish; }
};

} // namespace

TEST_F(OpLifeTest, CommandUnderThePointerIsTheViewsOrThisOne) {
    CZilView* view = C->ckGetActiveView();
    ASSERT_NE(view, nullptr);
    LifeOp* a = start(A, new LifeOp);
    LifeOp* c = start(C, new LifeOp);
    QCursor::setPos(view->mapToGlobal(view->rect().center()));
    if (QCursor::pos() != view->mapToGlobal(view->rect().center())) GTEST_SKIP() << "no pointer placement";
    EXPECT_EQ(a->ckGetOpUnderCursor(), c);
    // Away from every drawing view: the asking command itself.
    QCursor::setPos(m_frame->mapToGlobal(QPoint(-500, -500)));
    EXPECT_EQ(a->ckGetOpUnderCursor(), a);
}

TEST_F(OpLifeTest, SelectionRegionOverAllViewsOrTheGroup) {
    LifeOp* op = start(C, new LifeOp);
    for (const double s : {1e-3, 1.0, 1e7}) {
        C->thisEntGrp()->ckSelectAll(0, 0, 0, 0, 0, 1);
        addSelectedLine(C, s);
        for (const int all : {0, 1}) {
            CKDReg2D reg{0.0, 0.0, 0.0, 0.0};
            ASSERT_TRUE(op->ckGetSelReg2D(&reg, all)) << s << " " << all;
            EXPECT_NEAR(reg.vmin.x, 0.0, 1e-9 * s) << s << " " << all;
            EXPECT_NEAR(reg.vmax.x, s, 1e-9 * s) << s << " " << all;
            EXPECT_NEAR(reg.vmax.y, s, 1e-9 * s) << s << " " << all;
        }
    }
    C->thisEntGrp()->ckSelectAll(0, 0, 0, 0, 0, 1);
    CKDReg2D reg{0.0, 0.0, 0.0, 0.0};
    EXPECT_FALSE(op->ckGetSelReg2D(&reg, 1));
    EXPECT_FALSE(op->ckGetSelReg2D(nullptr, 0));
}

TEST_F(OpLifeTest, FinishButtonEndsTheInputWhileEnabled) {
    auto* op = new FinishOp;
    start(C, op);
    for (const BOOL enabled : {0, 1}) {
        op->enableFinish = enabled;
        CCmdUI ui;
        op->OnUpdateBarExec(&ui);
        EXPECT_EQ(ui.m_bEnabled, enabled);
    }
    op->OnBarExec();
    EXPECT_EQ(op->finished, 1);
}
