// The length parameter input 1331 through the view and its option bar: measuring with the
// direction, the variable text and order with their messages, the new parametric length as one
// undo step, an influence window and Escape committing its points.

#include "paramexe_support.h"

#include "cmd/app/doc.h"
#include "cmd/app/menu_keys_res.h"
#include "cmd/ops/param/op_in_param.h"
#include "db/core/circ.h"
#include "ui/frame/cmd_pack.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/kit_wnd.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>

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

namespace paramexetest {
namespace {

// Free direction with Control held: the dimension line runs along the axis on which the pointer
// is farther from the first point, and the clicked point itself is not pulled onto the axis;
// without Control it runs along the measured points. At several sizes.
TEST_F(ExeInput, ControlInFreeDirectionMeasuresAlongTheFartherAxis) {
    struct Case {
        double s;
        tagDVT2D display; // in units of s
        bool ctrl;
        int axis; // 0 horizontal, 1 vertical, 2 the distance
    };
    for (const Case c : {Case{1, {30, 5}, true, 0}, Case{1, {2, 20}, true, 1}, Case{1, {30, 5}, false, 2},
                         Case{1, {20, 20}, true, 2}, Case{1, {20, -20}, true, 2},
                         Case{1e-3, {30, 5}, true, 0}, Case{1e7, {2, 20}, true, 1}}) {
        SCOPED_TRACE(testing::Message() << c.s << " " << c.display.x << "," << c.display.y << " ctrl " << c.ctrl);
        clearDrawing();
        const double s = c.s;
        setScale(4.0 / s, {10 * s, 5 * s});
        ASSERT_NE(startInput(), nullptr);
        ASSERT_EQ(m_op->m_nDir, 2);
        const Qt::KeyboardModifiers mods = c.ctrl ? Qt::ControlModifier : Qt::NoModifier;
        clickAt({0, 0});
        clickAt({10 * s, 3 * s}, Qt::LeftButton, mods);
        ASSERT_EQ(m_op->ckGetPoint(), 2);
        const tagDVT2D p0 = m_op->m_pvtPoint[0], p1 = m_op->m_pvtPoint[1];
        EXPECT_NEAR(p1.y, 3 * s, 0.5 * s) << "the point stays where it was clicked";
        clickAt({c.display.x * s, c.display.y * s}, Qt::LeftButton, mods);
        ASSERT_EQ(m_op->ckGetPoint(), 3);
        EXPECT_EQ(m_op->ckEffDir(), c.axis);
        ASSERT_TRUE(type(CKOpInParamNm::kBarText, QStringLiteral("L1")));
        auto* made = dynamic_cast<CZlParaml*>(entity(m_op->m_iNew));
        ASSERT_NE(made, nullptr);
        const tagDVT2D a = made->m_vt[1], b = made->m_vt[2];
        // The dimension line's direction against the axis (cross product of unit vectors).
        const tagDVT2D axis = c.axis == 0 ? tagDVT2D{1, 0} : c.axis == 1 ? tagDVT2D{0, 1} : tagDVT2D{p1.x - p0.x, p1.y - p0.y};
        const double len = std::hypot(b.x - a.x, b.y - a.y), alen = std::hypot(axis.x, axis.y);
        ASSERT_GT(len, 0.5 * s);
        EXPECT_NEAR(((b.x - a.x) * axis.y - (b.y - a.y) * axis.x) / (len * alen), 0.0, 1e-9);
        EXPECT_NEAR(len, c.axis == 0 ? std::fabs(p1.x - p0.x) : c.axis == 1 ? std::fabs(p1.y - p0.y) : alen, 1e-9 * s);
        keyClick(Qt::Key_Escape);
        spin(20);
    }
}

// The influence step's entity pick: with the entity selection switch on (or Shift held) a plain
// click on an entity takes that entity's points and registers its extent as a region; a click
// on a parametric dimension, or any click with the switch off, is a fence corner.
TEST_F(ExeInput, APlainClickWithTheEntitySwitchTakesThatEntitysPoints) {
    const int first = addLine({0, 0}, {10, 0});
    const int second = addLine({0, 20}, {10, 20});
    ASSERT_NE(startInput(), nullptr);
    clickAt({0, 0});
    clickAt({10, 0});
    clickAt({5, 3});
    ASSERT_TRUE(type(CKOpInParamNm::kBarText, QStringLiteral("L1")));
    ASSERT_TRUE(m_op->ckInInfluence());
    auto* dim = dynamic_cast<CZlParamEnt*>(entity(m_op->m_iNew));
    ASSERT_NE(dim, nullptr);
    const auto holders = [&] {
        std::vector<int> out;
        CZlExPppTbl::s_ckGetEntAr(group()->theExPppTblAr(), out);
        return out;
    };
    // Switch off: a corner of a window.
    clickAt({5, 20});
    EXPECT_EQ(m_op->m_nSelPoint, 1);
    m_op->ckBackStep(1);
    ASSERT_EQ(m_op->m_nSelPoint, 0);
    // Switch on: the line's points, its extent as a closed rectangle.
    press(CKOpInParamNm::kBarEntSel);
    ASSERT_TRUE(m_op->m_bEntSel);
    clickAt({5, 20});
    EXPECT_EQ(m_op->m_nSelPoint, 0);
    EXPECT_EQ(holders(), std::vector<int>{second});
    ASSERT_EQ(dim->m_regTbl.ckGetCn(), 1);
    EXPECT_EQ(dim->m_regTbl.ckGetReg(0)->ckGetCn(), 5);
    // The parametric dimension is not picked: the click is a corner.
    clickAt({5, 3});
    EXPECT_EQ(m_op->m_nSelPoint, 1);
    m_op->ckBackStep(1);
    // Switch off again, Shift held: the first line.
    press(CKOpInParamNm::kBarEntSel);
    ASSERT_FALSE(m_op->m_bEntSel);
    moveTo({5, 0});
    pressAt({5, 0}, Qt::LeftButton, Qt::ShiftModifier);
    releaseAt({5, 0}, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(m_op->m_nSelPoint, 0);
    std::vector<int> both{first, second};
    std::vector<int> now = holders();
    std::sort(now.begin(), now.end());
    EXPECT_EQ(now, both);
    EXPECT_EQ(dim->m_regTbl.ckGetCn(), 2);
    dropBar();
    keyClick(Qt::Key_Escape);
    spin(20);
    CZlExPppTblAr points;
    ASSERT_TRUE(group()->ckGetParamPnts(DWORD(dim->ckGetID()), points));
    std::vector<int> kept;
    CZlExPppTbl::s_ckGetEntAr(points, kept);
    group()->ckEmptyParamPntsAr(points);
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, both);
}

} // namespace
} // namespace paramexetest

namespace paramexetest {
namespace {

// What a menu value's item shows: enabled, and marked.
struct ItemState {
    bool enabled;
    bool marked;
    bool operator==(const ItemState&) const = default;
};
ItemState itemState(CKOperate* op, int index) {
    QAction action;
    CCmdUI ui(&action, UINT(index));
    op->ckUpdateCmdUI(index, &ui);
    return {ui.m_bEnabled != 0, action.isChecked()};
}

// The menu values of the length parameter input and its end menus: the direction before the
// second point, the influence mode and the entity switch in the influence step, and the end
// commands 1910 (end the region) and 1911 (confirm and finish) through the main frame.
TEST_F(ExeInput, MenuValuesAndTheEndCommands) {
    const int line = addLine({0, 0}, {10, 0});
    ASSERT_NE(startInput(), nullptr);
    EXPECT_EQ(m_op->ckGetEndMenuID(), 0u);
    EXPECT_EQ(itemState(m_op, 112), (ItemState{true, true}));
    EXPECT_EQ(itemState(m_op, 116), (ItemState{false, false}));
    m_op->ckSetCmdValue(110, 0, 0);
    EXPECT_EQ(m_op->m_nDir, 0);
    EXPECT_EQ(itemState(m_op, 110), (ItemState{true, true}));
    m_op->ckSetCmdValue(0, 2, 1);
    EXPECT_EQ(m_op->m_nDir, 2);
    m_op->ckSetCmdValue(116, 0, 0);
    EXPECT_EQ(m_op->m_nInfMode, 0) << "no influence step yet";
    clickAt({0, 0});
    clickAt({10, 0});
    EXPECT_EQ(itemState(m_op, 111).enabled, false) << "the direction is fixed after the second point";
    clickAt({5, 3});
    ASSERT_TRUE(type(CKOpInParamNm::kBarText, QStringLiteral("L1")));
    ASSERT_TRUE(m_op->ckInInfluence());
    EXPECT_EQ(m_op->ckGetEndMenuID(), 408u);
    clickAt({9, -1});
    clickAt({11, 1});
    EXPECT_EQ(m_op->ckGetEndMenuID(), 407u);
    EXPECT_EQ(itemState(m_op, 101).enabled, true);
    EXPECT_EQ(itemState(m_op, 102).enabled, false);
    tvui::SendMessage(frame, WM_COMMAND, 1910, 0);
    spin(0);
    EXPECT_EQ(m_op->m_nSelPoint, 0);
    EXPECT_FALSE(group()->theExPppTblAr().empty());
    EXPECT_EQ(m_op->ckGetEndMenuID(), 408u);
    m_op->ckSetCmdValue(117, 0, 0);
    EXPECT_EQ(m_op->m_nInfMode, 2);
    EXPECT_EQ(itemState(m_op, 117), (ItemState{true, true}));
    m_op->ckSetCmdValue(1, 0, 1);
    EXPECT_EQ(m_op->m_nInfMode, 0);
    m_op->ckSetCmdValue(120, 0, 0);
    EXPECT_TRUE(m_op->m_bEntSel);
    EXPECT_EQ(itemState(m_op, 120), (ItemState{true, true}));
    auto* dim = dynamic_cast<CZlParamEnt*>(entity(m_op->m_iNew));
    ASSERT_NE(dim, nullptr);
    tvui::SendMessage(frame, WM_COMMAND, 1911, 0);
    spin(0);
    EXPECT_EQ(m_op->ckGetPoint(), 0) << "the cycle is finished";
    CZlExPppTblAr points;
    ASSERT_TRUE(group()->ckGetParamPnts(DWORD(dim->ckGetID()), points));
    std::vector<int> holders;
    CZlExPppTbl::s_ckGetEntAr(points, holders);
    group()->ckEmptyParamPntsAr(points);
    EXPECT_EQ(holders, std::vector<int>{line});

    // The menus: the measured changes' popup and the three end menus with their commands.
    const std::pair<UINT, std::vector<int>> menus[] = {
        {463, {1321, 1322, 1323, 1324, 1325, 1326, 1327}}, {406, {1912}}, {407, {1910}}, {408, {1911}}};
    for (const auto& [id, items] : menus) {
        SCOPED_TRACE(id);
        std::unique_ptr<QMenu> menu(ckLoadMenu(id, FALSE));
        ASSERT_NE(menu, nullptr);
        std::vector<int> shown;
        for (QAction* a : menu->actions())
            if (a->menu())
                for (QAction* b : a->menu()->actions()) shown.push_back(tvui::GetDlgCtrlID(b));
        EXPECT_EQ(shown, items);
    }
}

} // namespace
} // namespace paramexetest

namespace paramexetest {
namespace {

// Shift is the entity selection's key in the parameter commands: pressing it changes no
// drawing setting.
TEST_F(ExeInput, ShiftChangesNoSetting) {
    for (UINT id : {1331u, 1321u, 1333u}) {
        SCOPED_TRACE(id);
        ASSERT_NE(run<CKOperate>(id), nullptr);
        spin(20);
        const int drag = _CKMVar::sm_bDragDraw;
        keyPress(Qt::Key_Shift);
        keyRelease(Qt::Key_Shift);
        spin(0);
        EXPECT_EQ(_CKMVar::sm_bDragDraw, drag);
        keyClick(Qt::Key_Escape);
        spin(20);
    }
}

} // namespace
} // namespace paramexetest

namespace paramexetest {
namespace {

// The remembered options by command: 1331 the direction, the influence mode and the entity
// switch; 1333 the influence mode and the entity switch; 1334 none.
TEST_F(ExeInput, EachCommandRemembersItsOwnOptions) {
    struct Case {
        UINT id;
        std::vector<double> stored;
    };
    for (const Case& c : {Case{1331, {1, 2, 1}}, Case{1333, {2, 1}}, Case{1334, {}}}) {
        SCOPED_TRACE(c.id);
        auto* op = run<CKOpInParamNm>(c.id);
        ASSERT_NE(op, nullptr);
        op->m_nDir = 1;
        op->m_nInfMode = 2;
        op->m_bEntSel = 1;
        CKCmdPack pack(CKCmdPack::kStore, -1, int(c.id));
        op->ckOnCmdParam(&pack);
        std::vector<double> stored;
        for (int i = 0; i < pack.m_pValues->m_nCount; ++i) stored.push_back(pack.m_pValues->m_dValues[size_t(i)]);
        EXPECT_EQ(stored, c.stored);
        keyClick(Qt::Key_Escape);
        spin(20);
    }
}

} // namespace
} // namespace paramexetest
