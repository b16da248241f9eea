// The influence-point change command 1338 through the view and its option bar: a parametric
// dimension picked, points added by a window or released, the change committed as one undo
// step that undo and redo take back and put again; ending without a selection changes nothing.

#include "paramexe_support.h"

#include "cmd/app/doc.h"
#include "cmd/ops/param/op_chx_param_pt.h"

#include <QComboBox>
#include <QAbstractItemView>

namespace paramexetest {
namespace {

class ExePoints : public ParamExeTest {
protected:
    CKOpChxParamPt* startPoints() {
        m_op = run<CKOpChxParamPt>(CKOpChxParamPt::kCmdId);
        spin(50);
        return m_op;
    }
    // The bar as the command defines it now, its controls' states updated.
    void rebar() {
        if (bar && current() == m_op) {
            bar->ckSetItemDef(m_op->ckGetSelRBarDef(), m_op->ckGetRBarDef(), 1);
            m_op->ckUpdateRBar(0, 0);
            spin(0);
        }
    }
    void press(int id) {
        rebar();
        QWidget* w = ctrl(id);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isEnabled()) << id;
        clickBar(id);
    }
    // The entities holding points of the parameter, in index order.
    std::vector<int> holders(CZlParamEnt* p) {
        CZlExPppTblAr ar;
        group()->ckGetParamPnts(p->ckGetID(), ar);
        std::vector<int> out;
        CZlExPppTbl::s_ckGetEntAr(ar, out);
        group()->ckEmptyParamPntsAr(ar);
        return out;
    }
    // A window by its two corners clicked over the points, then the selection ended and
    // confirmed with the bar.
    void windowAndConfirm(const tagDVT2D& a, const tagDVT2D& b) {
        clickAt(a);
        clickAt(b);
        press(CKOpChxParamPt::kBarEndSel);
        press(CKOpChxParamPt::kBarConfirm);
        spin(0);
    }
    bool chooseMode(int mode) {
        rebar();
        auto* combo = qobject_cast<QComboBox*>(ctrl(CKOpChxParamPt::kBarMode));
        if (!combo) return false;
        combo->showPopup();
        QAbstractItemView* list = combo->view();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(combo->model()->index(mode, 0)).center());
        spin(0);
        return combo->currentIndex() == mode;
    }

    CKOpChxParamPt* m_op = nullptr;
};

TEST_F(ExePoints, AddedPointsAreOneUndoStep) {
    CZlParaml* p = addParam(0, QStringLiteral("L1"), 1);
    const int other = addLine({0, 30}, {10, 30});
    ASSERT_NE(startPoints(), nullptr);
    EXPECT_EQ(m_op->ckGetStepMessageID(), 10842u);
    clickAt({5, 2});
    ASSERT_EQ(m_op->ckGetPoint(), 1);
    EXPECT_EQ(m_op->ckGetStepMessageID(), 10767u);
    EXPECT_FALSE(group()->theExPppTblAr().empty()) << "the dimension's points are highlighted";
    const int steps = undoSteps();
    doc->SetModifiedFlag(FALSE);
    windowAndConfirm({9, 28}, {11, 32});
    EXPECT_EQ(m_op->ckGetPoint(), 0);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(undoSteps(), steps + 1);
    const std::vector<int> now = holders(p);
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(now.back(), other);
    // Undo puts the old points back, redo the new ones.
    doc->ckOnEditUndo(nullptr);
    auto* dim = dynamic_cast<CZlParamEnt*>(entity(1));
    ASSERT_NE(dim, nullptr);
    EXPECT_EQ(holders(dim).size(), 1u);
    doc->ckOnEditRedo(nullptr, nullptr);
    dim = dynamic_cast<CZlParamEnt*>(entity(1));
    ASSERT_NE(dim, nullptr);
    EXPECT_EQ(holders(dim).size(), 2u);
}

TEST_F(ExePoints, ReleasingAllLeavesNoneAndNothingSelectedChangesNothing) {
    CZlParaml* p = addParam(0, QStringLiteral("L1"), 1);
    ASSERT_NE(startPoints(), nullptr);
    // Ending at once: nothing changes and nothing is marked modified.
    clickAt({5, 2});
    ASSERT_EQ(m_op->ckGetPoint(), 1);
    const int steps = undoSteps();
    doc->SetModifiedFlag(FALSE);
    press(CKOpChxParamPt::kBarConfirm);
    EXPECT_EQ(m_op->ckGetPoint(), 0);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(holders(p).size(), 1u);
    // "影響点解除" over the end of the line, confirmed: no influence points left.
    clickAt({5, 2});
    ASSERT_EQ(m_op->ckGetPoint(), 1);
    ASSERT_TRUE(chooseMode(2));
    windowAndConfirm({9, -1}, {11, 1});
    EXPECT_TRUE(holders(p).empty());
    EXPECT_EQ(undoSteps(), steps + 1);
}

} // namespace
} // namespace paramexetest

namespace paramexetest {
namespace {

// In step 1 a plain click on an entity takes that entity's points (a click on a parametric
// dimension is a window corner instead); the picked dimension is highlighted under the pointer
// while the pick waits.
TEST_F(ExePoints, AClickOnAnEntityAddsItsPoints) {
    CZlParaml* p = addParam(0, QStringLiteral("L1"), 1);
    const int other = addLine({0, 30}, {10, 30});
    const int dimIndex = 1;
    ASSERT_NE(startPoints(), nullptr);
    moveTo({5, 2});
    EXPECT_EQ(m_op->m_navi.m_uNaviEnt, 256u);
    EXPECT_EQ(m_op->m_navi.m_iSnapEnt[0], dimIndex);
    clickAt({5, 2});
    ASSERT_EQ(m_op->ckGetPoint(), 1);
    // The parametric dimension is a corner.
    clickAt({5, 2});
    EXPECT_EQ(m_op->m_nSelPoint, 1);
    m_op->ckBackStep(1);
    ASSERT_EQ(m_op->ckGetPoint(), 1) << "the pending corner went first";
    EXPECT_EQ(m_op->m_nSelPoint, 0);
    clickAt({5, 30});
    EXPECT_EQ(m_op->m_nSelPoint, 0);
    press(CKOpChxParamPt::kBarConfirm);
    EXPECT_EQ(m_op->ckGetPoint(), 0);
    const std::vector<int> now = holders(p);
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(now.back(), other);
}

} // namespace
} // namespace paramexetest
