// The length parameter input 1331 through the view and its option bar: measuring with the
// direction, the variable text and order with their messages, the new parametric length as one
// undo step, an influence window and Escape committing its points.

#include "paramexe_support.h"

#include "cmd/app/doc.h"
#include "cmd/ops/param/op_in_param.h"
#include "db/core/circ.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

namespace paramexetest {
namespace {

class ExeInput : public ParamExeTest {
protected:
    CKOpInParamNm* startInput() {
        m_op = run<CKOpInParamNm>(1331);
        spin(20);
        return m_op;
    }
    void rebar() {
        if (bar && current() == m_op) {
            bar->ckSetItemDef(m_op->ckGetSelRBarDef(), m_op->ckGetRBarDef(), 1);
            m_op->ckUpdateRBar(0, 0);
            spin(0);
        }
    }
    bool type(int id, const QString& text) {
        rebar();
        if (auto* e = qobject_cast<QLineEdit*>(ctrl(id))) e->clear();
        return typeBar(id, text);
    }
    void press(int id) {
        rebar();
        QWidget* w = ctrl(id);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isEnabled()) << id;
        clickBar(id);
    }
    bool choose(int id, int index) {
        rebar();
        auto* combo = qobject_cast<QComboBox*>(ctrl(id));
        if (!combo) return false;
        combo->showPopup();
        QAbstractItemView* list = combo->view();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(combo->model()->index(index, 0)).center());
        spin(0);
        return combo->currentIndex() == index;
    }
    std::vector<UINT> messageIds() const {
        std::vector<UINT> out;
        for (const auto& r : boxes()) out.push_back(r.messageId);
        return out;
    }

    CKOpInParamNm* m_op = nullptr;
};

TEST_F(ExeInput, AHorizontalSecondPointAboveTheFirstIsRefused) {
    ASSERT_NE(startInput(), nullptr);
    ASSERT_TRUE(choose(CKOpInParamNm::kBarDir, 0));
    EXPECT_EQ(m_op->m_nDir, 0);
    clickAt({0, 0});
    ASSERT_EQ(m_op->ckGetPoint(), 1);
    clickAt({0, 5});
    EXPECT_EQ(m_op->ckGetPoint(), 1);
    clickAt({8, 5});
    EXPECT_EQ(m_op->ckGetPoint(), 2);
}

TEST_F(ExeInput, ALengthParameterWithItsInfluenceWindow) {
    const int line = addLine({0, 0}, {10, 0});
    ASSERT_NE(startInput(), nullptr);
    // The order count + 2 is refused; texts of 41 characters or that do not parse too.
    ASSERT_TRUE(type(CKOpInParamNm::kBarOrder, QStringLiteral("2")));
    EXPECT_EQ(messageIds().back(), 3006u);
    ASSERT_TRUE(type(CKOpInParamNm::kBarText, QString(41, u'N')));
    EXPECT_EQ(messageIds().back(), 3008u);
    ASSERT_TRUE(type(CKOpInParamNm::kBarText, QStringLiteral("W=(L")));
    EXPECT_EQ(messageIds().back(), 3009u);
    clickAt({0, 0});
    clickAt({10, 0});
    clickAt({5, 3});
    EXPECT_EQ(m_op->ckGetPoint(), 3);
    EXPECT_EQ(m_op->ckGetStepMessageID(), 10863u);
    EXPECT_EQ(paramCount(), 0);
    const int steps = undoSteps();
    ASSERT_TRUE(type(CKOpInParamNm::kBarText, QStringLiteral("L1")));
    EXPECT_EQ(paramCount(), 1);
    EXPECT_EQ(undoSteps(), steps + 1);
    ASSERT_TRUE(m_op->ckInInfluence());
    CKParamExeAr now;
    group()->ckGetCKParamExeAr(now);
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0].ckGetName(), QStringLiteral("L1"));
    EXPECT_NEAR(now[0].m_dCurVal, 10, 1e-9);
    // A window over the line's end, ended; Escape commits the points to the new parameter.
    clickAt({9, -1});
    clickAt({11, 1});
    press(CKOpInParamNm::kBarEndSel);
    auto* dim = dynamic_cast<CZlParamEnt*>(entity(now[0].m_iEnt));
    ASSERT_NE(dim, nullptr);
    EXPECT_EQ(dim->m_regTbl.ckGetCn(), 1);
    EXPECT_FALSE(group()->theExPppTblAr().empty());
    dropBar(); // the test's bar goes with the command
    keyClick(Qt::Key_Escape);
    spin(20);
    CZlExPppTblAr points;
    ASSERT_TRUE(group()->ckGetParamPnts(DWORD(dim->ckGetID()), points));
    std::vector<int> holders;
    CZlExPppTbl::s_ckGetEntAr(points, holders);
    group()->ckEmptyParamPntsAr(points);
    EXPECT_EQ(holders, std::vector<int>{line});
}

} // namespace
} // namespace paramexetest

namespace paramexetest {
namespace {

class ExeInputR : public ExeInput {
protected:
    CKOpInParamR* startR(UINT id) {
        m_r = run<CKOpInParamR>(id);
        spin(20);
        m_op = m_r;
        return m_r;
    }
    CKOpInParamR* m_r = nullptr;
};

TEST_F(ExeInputR, ARadiusParameterOnACircleAndNoFilletOnAFullCircle) {
    auto* c = new CZlCirc({20, 20}, 5);
    group()->ckInc(c, 1, 0, nullptr);
    // 1334 on a full circle does nothing.
    ASSERT_NE(startR(1334), nullptr);
    EXPECT_EQ(m_r->ckGetStepMessageID(), 10724u);
    clickAt({25, 20});
    EXPECT_EQ(m_r->ckGetPoint(), 0);
    dropBar();
    keyClick(Qt::Key_Escape);
    spin(20);
    // 1333: the circle picked, the text typed: a radius parameter of 5 at once.
    ASSERT_NE(startR(1333), nullptr);
    EXPECT_EQ(m_r->ckGetStepMessageID(), 10725u);
    clickAt({25, 20});
    ASSERT_EQ(m_r->ckGetPoint(), 1);
    const int steps = undoSteps();
    ASSERT_TRUE(type(CKOpInParamNm::kBarText, QStringLiteral("R1")));
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_TRUE(m_r->ckInInfluence());
    CKParamExeAr now;
    group()->ckGetCKParamExeAr(now);
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0].m_wKind, 4);
    EXPECT_NEAR(now[0].m_dCurVal, 5, 1e-9);
    // Ending without a region leaves the parameter without influence points.
    press(CKOpInParamNm::kBarConfirm);
    EXPECT_EQ(m_r->ckGetPoint(), 0);
    EXPECT_EQ(paramCount(), 1);
}

} // namespace
} // namespace paramexetest
