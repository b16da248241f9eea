// The measured-length change 1321 through the view and its option bar: the measured value
// refused as the change, the change executed on a window's points as one undo step, the same
// change on a second region, and undo highlighting the executed points again; 1325 and 1326
// taking the distance from a picked linear dimension.

#include "paramexe_support.h"

#include "cmd/app/doc.h"
#include "cmd/ops/param/op_mr_param.h"
#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/draw/kui.h"
#include "db/geom/mvar.h"
#include "tests/db/text_diml_support.h"
#include "tests/db/text_dimrad_support.h"
#include "tests/support/test_env.h"
#include "ui/kit/qn_message_box.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScreen>

namespace paramexetest {
namespace {

class ExeChange : public ParamExeTest {
protected:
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
    // A window by its corners around p, ended, then executed.
    void windowAndRun(const tagDVT2D& p) {
        clickAt({p.x - 1, p.y - 1});
        clickAt({p.x + 1, p.y + 1});
        press(CKOpInParamNm::kBarEndSel);
        press(CKOpInParamNm::kBarConfirm);
    }
    CKOpMrParamL* m_op = nullptr;
};

TEST_F(ExeChange, AChangeMovesTheRegionsPointsAndUndoHighlightsThemAgain) {
    addLine({0, 0}, {10, 0});
    addLine({0, 20}, {10, 20});
    m_op = run<CKOpMrParamL>(1321);
    ASSERT_NE(m_op, nullptr);
    spin(20);
    EXPECT_EQ(m_op->ckGetStepMessageID(), 10706u);
    clickAt({0, 0});
    clickAt({10, 0});
    clickAt({5, 3});
    ASSERT_EQ(m_op->ckGetPoint(), 3);
    EXPECT_EQ(m_op->ckGetStepMessageID(), 10861u);
    EXPECT_NEAR(m_op->ckMeasured(), 10, 1e-9);
    // The measured value itself is no change.
    ASSERT_TRUE(type(CKOpMrParamL::kBarValue, QStringLiteral("10")));
    EXPECT_EQ(boxes().back().messageId, 3056u);
    EXPECT_EQ(m_op->ckGetPoint(), 3);
    ASSERT_TRUE(type(CKOpMrParamL::kBarValue, QStringLiteral("14")));
    ASSERT_TRUE(m_op->ckInInfluence());
    const int steps = undoSteps();
    windowAndRun({10, 0});
    EXPECT_NEAR(endX(0), 14, 1e-9);
    EXPECT_NEAR(endX(1), 10, 1e-9);
    EXPECT_TRUE(group()->theExPppTblAr().empty());
    EXPECT_EQ(paramCount(), 0) << "no parameter is stored";
    // A second region gets the same change.
    windowAndRun({10, 20});
    EXPECT_NEAR(endX(1), 14, 1e-9);
    EXPECT_TRUE(m_op->ckInInfluence());
    // Undo takes the second change back and highlights its points again.
    m_op->ckOnEditUndo();
    EXPECT_NEAR(endX(1), 10, 1e-9);
    EXPECT_NEAR(endX(0), 14, 1e-9);
    EXPECT_FALSE(group()->theExPppTblAr().empty());
    m_op->ckOnEditUndo();
    EXPECT_NEAR(endX(0), 10, 1e-9);
    EXPECT_EQ(undoSteps(), steps);
}

TEST_F(ExeChange, AnExistingDimensionGivesTheDistance) {
    addLine({0, 0}, {10, 0});
    addLine({0, 20}, {10, 20});
    group()->ckInc(dimltest::makeDiml(group(), {0, 0}, {10, 0}, {0, -5}), 1, 0, nullptr);
    m_op = run<CKOpMrParamL>(1325);
    ASSERT_NE(m_op, nullptr) << "the command stays";
    spin(20);
    EXPECT_EQ(m_op->ckGetModeNameID(), 10237u);
    EXPECT_EQ(m_op->ckGetStepMessageID(), 10738u);
    EXPECT_EQ(m_op->ckGetPmodeFlags(), 2u);
    rebar();
    EXPECT_EQ(ctrl(CKOpInParamNm::kBarDir), nullptr) << "no measuring direction";
    // A click beside every dimension picks nothing.
    clickAt({5, 30});
    EXPECT_EQ(m_op->ckGetPoint(), 0);
    clickAt({5, -5});
    ASSERT_EQ(m_op->ckGetPoint(), 1);
    EXPECT_GE(m_op->m_iDim, 0);
    EXPECT_EQ(m_op->ckGetStepMessageID(), 10861u);
    EXPECT_NEAR(m_op->ckMeasured(), 10, 1e-9);
    ASSERT_TRUE(type(CKOpMrParamL::kBarValue, QStringLiteral("10")));
    EXPECT_EQ(boxes().back().messageId, 3056u);
    ASSERT_TRUE(type(CKOpMrParamL::kBarValue, QStringLiteral("14")));
    ASSERT_TRUE(m_op->ckInInfluence());
    const int steps = undoSteps();
    clickAt({9, 19});
    clickAt({11, 21});
    press(CKOpInParamNm::kBarEndSel);
    press(CKOpInParamNm::kBarConfirm);
    EXPECT_NEAR(endX(1), 14, 1e-9);
    EXPECT_NEAR(endX(0), 10, 1e-9);
    EXPECT_EQ(paramCount(), 0);
    m_op->ckOnEditUndo();
    EXPECT_NEAR(endX(1), 10, 1e-9);
    EXPECT_EQ(undoSteps(), steps);
    // Backing out of the influence step returns to the pick.
    m_op->ckBackStep(1);
    EXPECT_EQ(m_op->ckGetPoint(), 0);
    EXPECT_EQ(m_op->m_iDim, -1);
}

TEST_F(ExeChange, AnExistingDimensionSplitsFromTheBasePoint) {
    addLine({0, 20}, {10, 20});
    group()->ckInc(dimltest::makeDiml(group(), {0, 0}, {10, 0}, {0, -5}), 1, 0, nullptr);
    m_op = run<CKOpMrParamL>(1326);
    ASSERT_NE(m_op, nullptr);
    spin(20);
    EXPECT_EQ(m_op->ckGetModeNameID(), 10238u);
    clickAt({5, -5});
    ASSERT_EQ(m_op->ckGetPoint(), 1);
    EXPECT_EQ(m_op->ckGetStepMessageID(), 10716u);
    clickAt({5, 20});
    ASSERT_EQ(m_op->ckGetPoint(), 2);
    EXPECT_EQ(m_op->ckGetStepMessageID(), 10861u);
    ASSERT_TRUE(type(CKOpMrParamL::kBarValue, QStringLiteral("14")));
    ASSERT_TRUE(m_op->ckInInfluence());
    clickAt({-1, 19});
    clickAt({11, 21});
    press(CKOpInParamNm::kBarEndSel);
    press(CKOpInParamNm::kBarConfirm);
    // Both ends move apart from the base point by half the change each.
    EXPECT_NEAR(endX(0), 12, 1e-9);
    auto* line = dynamic_cast<CZlLine*>(entity(0));
    ASSERT_NE(line, nullptr);
    EXPECT_NEAR(line->vs().x, -2, 1e-9);
}

} // namespace
} // namespace paramexetest

namespace paramexetest {
namespace {

class ExeChangeR : public ExeChange {
protected:
    CKOpMrParamR* startR(UINT id) {
        m_r = run<CKOpMrParamR>(id);
        spin(20);
        return m_r;
    }
    void rebarR() {
        if (bar && current() == m_r) {
            bar->ckSetItemDef(m_r->ckGetSelRBarDef(), m_r->ckGetRBarDef(), 1);
            m_r->ckUpdateRBar(0, 0);
            spin(0);
        }
    }
    bool typeR(const QString& text) {
        rebarR();
        if (auto* e = qobject_cast<QLineEdit*>(ctrl(CKOpMrParamR::kBarValue))) e->clear();
        return typeBar(CKOpMrParamR::kBarValue, text);
    }
    void pressR(int id) {
        rebarR();
        QWidget* w = ctrl(id);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isEnabled()) << id;
        clickBar(id);
    }
    CKOpMrParamR* m_r = nullptr;
};

TEST_F(ExeChangeR, ACircleRadiusChangeRefusesZero) {
    auto* c = new CZlCirc({20, 20}, 5);
    group()->ckInc(c, 1, 0, nullptr);
    ASSERT_NE(startR(1323), nullptr);
    EXPECT_EQ(m_r->ckGetStepMessageID(), 10725u);
    clickAt({20, 25});
    ASSERT_EQ(m_r->ckGetPoint(), 1);
    EXPECT_NEAR(m_r->ckMeasured(), 5, 1e-9);
    ASSERT_TRUE(typeR(QStringLiteral("5")));
    EXPECT_EQ(boxes().back().messageId, 3056u);
    // Command 9 (change value 0) is refused for a circle: nothing changes.
    const int steps = undoSteps();
    m_r->ckSetCmdValue(CKOpMrParamR::kCmdZero, 0, 0);
    EXPECT_EQ(boxes().back().messageId, 3059u);
    EXPECT_EQ(undoSteps(), steps);
    ASSERT_TRUE(typeR(QStringLiteral("7")));
    ASSERT_TRUE(m_r->ckInInfluence());
    clickAt({13, 13});
    clickAt({27, 27});
    pressR(CKOpInParamNm::kBarEndSel);
    EXPECT_FALSE(group()->theExPppTblAr().empty());
    EXPECT_FALSE(m_r->ckIsUndoEnabled()) << "no undo while points are highlighted";
    pressR(CKOpInParamNm::kBarConfirm);
    auto* now = dynamic_cast<CZlCirc*>(entity(0));
    ASSERT_NE(now, nullptr);
    EXPECT_NEAR(now->r, 7, 1e-9);
    EXPECT_GT(undoSteps(), steps);
    EXPECT_EQ(paramCount(), 0);
}

TEST_F(ExeChangeR, AFilletRadiusExecutesAtOnce) {
    addLine({0, 2}, {0, 10});
    addLine({2, 0}, {10, 0});
    auto* arc = paramtest::makeArc({2, 2}, 2, M_PI, 1.5 * M_PI);
    group()->ckInc(arc, 1, 0, nullptr);
    ASSERT_NE(startR(1324), nullptr);
    EXPECT_EQ(m_r->ckGetStepMessageID(), 10724u);
    clickAt({2 - std::sqrt(2.0), 2 - std::sqrt(2.0)});
    ASSERT_EQ(m_r->ckGetPoint(), 1);
    EXPECT_NEAR(m_r->ckMeasured(), 2, 1e-9);
    ASSERT_TRUE(typeR(QStringLiteral("1")));
    EXPECT_EQ(m_r->ckGetPoint(), 0) << "back to the pick";
    for (int i = 0; i < entityCount(); ++i)
        if (auto* a = dynamic_cast<CZlArc*>(entity(i))) EXPECT_NEAR(a->r, 1, 1e-9);
}

} // namespace
} // namespace paramexetest

namespace paramexetest {
namespace {

// 1327 on a radius or a diameter dimension of a circle, at several sizes: the pick takes the
// dimension's radius, a window over the circle and the change make the circle that radius, and
// undo gives the old one back. A linear dimension is not picked and nothing under the pointer
// but a radius or diameter dimension is highlighted.
TEST_F(ExeChangeR, ARadiusOrDiameterDimensionGivesTheRadius) {
    struct Case {
        bool diameter;
        double s;
    };
    for (const Case c : {Case{false, 1.0}, Case{true, 1.0}, Case{false, 1e-3}, Case{true, 1e7}}) {
        SCOPED_TRACE(testing::Message() << (c.diameter ? "diameter " : "radius ") << c.s);
        clearDrawing();
        const double s = c.s;
        const tagDVT2D centre{20 * s, 20 * s};
        group()->ckInc(new CZlCirc(centre, 5 * s), 1, 0, nullptr);
        const tagDVT2D mark{centre.x + 5 * s, centre.y};
        CZlDim* dim = c.diameter ? static_cast<CZlDim*>(dimradtest::makeDimd(group(), centre, mark, {centre.x + 8 * s, centre.y}))
                                 : static_cast<CZlDim*>(dimradtest::makeDimr(group(), centre, mark, {centre.x + 8 * s, centre.y}));
        group()->ckInc(dim, 1, 0, nullptr);
        const int dimIndex = entityCount() - 1;
        group()->ckInc(dimltest::makeDiml(group(), {0, 0}, {10 * s, 0}, {0, -5 * s}), 1, 0, nullptr);
        setScale(4.0 / s, centre);
        ASSERT_NE(startR(1327), nullptr) << "the command stays";
        EXPECT_EQ(m_r->ckGetModeNameID(), 10239u);
        EXPECT_EQ(m_r->ckGetStepMessageID(), 10739u);
        // The linear dimension is neither highlighted nor picked.
        moveTo({5 * s, -5 * s});
        EXPECT_EQ(m_r->m_navi.m_uNaviEnt, 0u);
        clickAt({5 * s, -5 * s});
        EXPECT_EQ(m_r->ckGetPoint(), 0);
        // On the dimension line: half way along the radius, beyond the mark of the diameter.
        const tagDVT2D onDim{centre.x + (c.diameter ? 7 : 2.5) * s, centre.y};
        moveTo(onDim);
        EXPECT_EQ(m_r->m_navi.m_uNaviEnt, 256u);
        EXPECT_EQ(m_r->m_navi.m_iSnapEnt[0], dimIndex);
        clickAt(onDim);
        ASSERT_EQ(m_r->ckGetPoint(), 1);
        EXPECT_EQ(m_r->m_iDim, dimIndex);
        EXPECT_EQ(m_r->ckGetStepMessageID(), 10861u);
        EXPECT_NEAR(m_r->ckMeasured(), 5 * s, 1e-9 * s);
        EXPECT_NEAR(m_r->m_dChange, 5 * s, 1e-9 * s);
        // Command 9 (a zero radius) is refused.
        const int steps = undoSteps();
        m_r->ckSetCmdValue(CKOpMrParamR::kCmdZero, 0, 0);
        EXPECT_EQ(boxes().back().messageId, 3059u);
        EXPECT_EQ(undoSteps(), steps);
        ASSERT_TRUE(typeR(QString::number(7 * s, 'g', 12)));
        ASSERT_TRUE(m_r->ckInInfluence());
        clickAt({centre.x - 6 * s, centre.y - 6 * s});
        clickAt({centre.x + 6 * s, centre.y + 6 * s});
        pressR(CKOpInParamNm::kBarEndSel);
        pressR(CKOpInParamNm::kBarConfirm);
        auto* circle = dynamic_cast<CZlCirc*>(entity(0));
        ASSERT_NE(circle, nullptr);
        EXPECT_NEAR(circle->r, 7 * s, 1e-9 * s);
        EXPECT_GT(undoSteps(), steps);
        EXPECT_EQ(paramCount(), 0) << "no parameter is stored";
        m_r->ckOnEditUndo();
        EXPECT_NEAR(dynamic_cast<CZlCirc*>(entity(0))->r, 5 * s, 1e-9 * s);
        // Backing out returns to the pick and lets the dimension go.
        m_r->ckBackStep(1);
        EXPECT_EQ(m_r->ckGetPoint(), 0);
        EXPECT_EQ(m_r->m_iDim, -1);
        keyClick(Qt::Key_Escape);
        spin(20);
    }
}

// The hover of the pick step of each radius command: the entity the pick would take is
// highlighted, anything else is not; a fillet is an arc between two lines that touch its ends.
TEST_F(ExeChangeR, TheHoverHighlightsWhatThePickTakes) {
    addLine({0, 2}, {0, 10});
    addLine({2, 0}, {10, 0});
    group()->ckInc(paramtest::makeArc({2, 2}, 2, M_PI, 1.5 * M_PI), 1, 0, nullptr); // 2: a fillet
    group()->ckInc(paramtest::makeArc({40, 2}, 2, M_PI, 1.5 * M_PI), 1, 0, nullptr); // 3: a lone arc
    group()->ckInc(new CZlCirc({20, 20}, 5), 1, 0, nullptr);                          // 4
    addLine({58, 2}, {58, 10}); // touches the next arc at its start only
    group()->ckInc(paramtest::makeArc({60, 2}, 2, M_PI, 1.5 * M_PI), 1, 0, nullptr); // 6
    const double d = 2 - std::sqrt(2.0);
    struct Case {
        UINT id;
        tagDVT2D at;
        int index; // -1: nothing highlighted
    };
    for (const Case c : {Case{1323, {20, 25}, 4}, Case{1323, {d, d}, 2}, Case{1323, {5, 5}, -1},
                         Case{1324, {d, d}, 2}, Case{1324, {40 - std::sqrt(2.0), d}, -1}, Case{1324, {20, 25}, -1},
                         Case{1333, {20, 15}, 4}, Case{1334, {d, d}, 2}, Case{1334, {40 - std::sqrt(2.0), d}, -1},
                         Case{1334, {60 - std::sqrt(2.0), d}, -1}, Case{1323, {60 - std::sqrt(2.0), d}, 6}}) {
        SCOPED_TRACE(testing::Message() << c.id << " at " << c.at.x << "," << c.at.y);
        auto* op = run<CKOpInParamR>(c.id);
        ASSERT_NE(op, nullptr);
        spin(20);
        moveTo(c.at);
        if (c.index < 0) {
            EXPECT_EQ(op->m_navi.m_uNaviEnt, 0u);
        } else {
            EXPECT_EQ(op->m_navi.m_uNaviEnt, 256u);
            EXPECT_EQ(op->m_navi.m_iSnapEnt[0], c.index);
        }
        keyClick(Qt::Key_Escape);
        spin(20);
    }
}

} // namespace
} // namespace paramexetest

namespace paramexetest {
namespace {

// What the view shows on the screen, incremental paints and overlays included.
QImage shownView(CZilView* v) {
    const QPixmap whole = v->screen()->grabWindow(v->window()->winId());
    return whole.copy(QRect(v->mapTo(v->window(), QPoint(0, 0)), v->size())).toImage();
}

// Pixels of the navigation's colour.
int naviPixels(const QImage& img) {
    const QRgb navi = qRgb(GetRValue(CKUi::sm_rgbNavEnt), GetGValue(CKUi::sm_rgbNavEnt), GetBValue(CKUi::sm_rgbNavEnt));
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == (navi & 0xFFFFFF);
    return n;
}

// 1325 and 1326 highlight the linear dimension under the pointer while they wait for the pick;
// moving off it takes the highlight away, so that the screen shows what a fresh paint shows.
TEST_F(ExeChange, TheDimensionUnderThePointerIsHighlightedWhilePicking) {
    const int savedNavi = _CKMVar::sm_bNavi, savedEnt = _CKMVar::sm_bDispNavEnt;
    _CKMVar::sm_bNavi = _CKMVar::sm_bDispNavEnt = 1;
    addLine({0, 0}, {30, 0});
    group()->ckInc(dimltest::makeDiml(group(), {0, 0}, {10, 0}, {0, -5}), 1, 0, nullptr);
    const int dimIndex = entityCount() - 1;
    view->repaint();
    for (UINT id : {1325u, 1326u}) {
        SCOPED_TRACE(id);
        m_op = run<CKOpMrParamL>(id);
        ASSERT_NE(m_op, nullptr);
        spin(20);
        moveTo({5, 20});
        spin(20);
        const QImage before = shownView(view);
        EXPECT_EQ(m_op->m_navi.m_uNaviEnt, 0u);
        moveTo({25, 0});
        EXPECT_EQ(m_op->m_navi.m_uNaviEnt, 0u) << "a line is not a dimension";
        moveTo({5, -5});
        spin(20);
        EXPECT_EQ(m_op->m_navi.m_uNaviEnt, 256u);
        EXPECT_EQ(m_op->m_navi.m_iSnapEnt[0], dimIndex);
        const QImage hover = shownView(view);
        hover.save(tvtest::artifactPath(QStringLiteral("paramexe_change_hover_%1.png").arg(id)));
        EXPECT_EQ(naviPixels(before), 0);
        EXPECT_GT(naviPixels(hover), 20) << "the dimension is drawn highlighted";
        // Off the dimension: no highlight, and nothing of it left on the screen.
        moveTo({5, 20});
        spin(20);
        EXPECT_EQ(m_op->m_navi.m_uNaviEnt, 0u);
        const QImage after = shownView(view);
        const QImage fresh = view->grab().toImage();
        EXPECT_EQ(naviPixels(after), 0);
        EXPECT_EQ(after.convertToFormat(fresh.format()), fresh);
        // After the pick the step takes no hover, and the highlight is gone.
        clickAt({5, -5});
        ASSERT_EQ(m_op->ckGetPoint(), 1);
        moveTo({5, -5.5});
        spin(20);
        const QImage picked = shownView(view);
        EXPECT_EQ(naviPixels(picked), 0);
        EXPECT_EQ(picked.convertToFormat(fresh.format()), view->grab().toImage());
        keyClick(Qt::Key_Escape);
        spin(20);
    }
    _CKMVar::sm_bNavi = savedNavi;
    _CKMVar::sm_bDispNavEnt = savedEnt;
}

} // namespace
} // namespace paramexetest

namespace paramexetest {
namespace {

// The measured change's end menus and menu values: 407 while a window is open, 406 with points
// highlighted; the reverse change direction from its menu value, executed by command 1912
// through the main frame, moves the points the other way; Escape in the influence step
// drops the highlight without executing.
TEST_F(ExeChange, TheReverseDirectionFromTheMenuAndTheExecuteCommand) {
    addLine({0, 0}, {10, 0});
    m_op = run<CKOpMrParamL>(1321);
    ASSERT_NE(m_op, nullptr);
    spin(20);
    clickAt({0, 0});
    clickAt({10, 0});
    clickAt({5, 3});
    ASSERT_TRUE(type(CKOpMrParamL::kBarValue, QStringLiteral("14")));
    ASSERT_TRUE(m_op->ckInInfluence());
    EXPECT_EQ(m_op->ckGetEndMenuID(), 0u);
    EXPECT_EQ(m_op->ckGetStepMessageID(), 10705u);
    clickAt({9, -1});
    clickAt({11, 1});
    EXPECT_EQ(m_op->ckGetEndMenuID(), 407u);
    EXPECT_EQ(m_op->ckGetStepMessageID(), 10858u);
    spin(20);
    EXPECT_EQ(QApplication::focusWidget(), ctrl(CKOpInParamNm::kBarEndSel)) << "the window can be ended";
    tvui::SendMessage(frame, WM_COMMAND, 1910, 0);
    spin(0);
    EXPECT_EQ(m_op->ckGetEndMenuID(), 406u);
    EXPECT_EQ(m_op->ckGetStepMessageID(), 10768u);
    m_op->ckSetCmdValue(114, 0, 0);
    EXPECT_EQ(m_op->m_nChxDir, 1);
    tvui::SendMessage(frame, WM_COMMAND, 1912, 0);
    spin(0);
    EXPECT_NEAR(endX(0), 6, 1e-9) << "10 - (14 - 10)";
    // A second region, then Escape: nothing is executed and nothing stays highlighted.
    clickAt({-1, -1});
    clickAt({1, 1});
    tvui::SendMessage(frame, WM_COMMAND, 1910, 0);
    spin(0);
    ASSERT_FALSE(group()->theExPppTblAr().empty());
    clickAt({20, 20});
    spin(20);
    EXPECT_EQ(QApplication::focusWidget(), ctrl(CKOpInParamNm::kBarConfirm)) << "points wait for the execution";
    m_op->ckBackStep(1);
    const int steps = undoSteps();
    dropBar();
    keyClick(Qt::Key_Escape);
    spin(20);
    EXPECT_TRUE(group()->theExPppTblAr().empty());
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_NEAR(endX(0), 6, 1e-9);
}

} // namespace
} // namespace paramexetest

namespace paramexetest {
namespace {

// From the value step on the measured length and the measured radius show as a dimension in
// the selection colours with the measured value ("R" before a radius); Escape leaves nothing
// of it on the screen.
TEST_F(ExeChangeR, TheMeasuredValueShowsAsAWorkDimension) {
    addLine({0, 0}, {10, 0});
    group()->ckInc(new CZlCirc({20, 20}, 5), 1, 0, nullptr);
    view->repaint();
    auto* len = run<CKOpMrParamL>(1321);
    ASSERT_NE(len, nullptr);
    spin(20);
    clickAt({0, 0});
    clickAt({10, 0});
    clickAt({5, 3});
    EXPECT_EQ(len->m_pWork->m_strAttr.m_str, QStringLiteral("10"));
    moveTo({5, 4});
    spin(20);
    const QImage measured = shownView(view);
    measured.save(tvtest::artifactPath(QStringLiteral("paramexe_change_work_length.png")));
    keyClick(Qt::Key_Escape);
    spin(20);
    const QImage left = shownView(view);
    EXPECT_EQ(left.convertToFormat(QImage::Format_RGB32), view->grab().toImage().convertToFormat(QImage::Format_RGB32)) << "nothing of the preview is left";
    ASSERT_NE(startR(1323), nullptr);
    clickAt({20, 25});
    ASSERT_EQ(m_r->ckGetPoint(), 1);
    EXPECT_EQ(m_r->m_pWork->m_strAttr.m_str, QStringLiteral("R5"));
    moveTo({21, 26});
    spin(20);
    shownView(view).save(tvtest::artifactPath(QStringLiteral("paramexe_change_work_radius.png")));
    keyClick(Qt::Key_Escape);
    spin(20);
}

} // namespace
} // namespace paramexetest

namespace paramexetest {
namespace {

// While Control forces a direction in free mode the measuring-direction box shows it; the
// chosen direction stays free.
TEST_F(ExeChange, TheDirectionBoxShowsTheDirectionControlForces) {
    m_op = run<CKOpMrParamL>(1321);
    ASSERT_NE(m_op, nullptr);
    spin(20);
    auto* box = qobject_cast<QComboBox*>(ctrl(CKOpInParamNm::kBarDir));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentIndex(), 2);
    clickAt({0, 0});
    moveTo({10, 3}, Qt::ControlModifier);
    EXPECT_EQ(box->currentIndex(), 0);
    moveTo({3, 10}, Qt::ControlModifier);
    EXPECT_EQ(box->currentIndex(), 1);
    moveTo({3, 9});
    EXPECT_EQ(box->currentIndex(), 2);
    EXPECT_EQ(m_op->m_nDir, 2);
}

} // namespace
} // namespace paramexetest

namespace paramexetest {
namespace {

// Hostile change values typed into the radius change: each is refused with a note beside the
// box, the command stays in its value step, and nothing is changed.
TEST_F(ExeChangeR, HostileChangeValuesChangeNothing) {
    group()->ckInc(new CZlCirc({20, 20}, 5), 1, 0, nullptr);
    ASSERT_NE(startR(1323), nullptr);
    clickAt({20, 25});
    ASSERT_EQ(m_r->ckGetPoint(), 1);
    const int steps = undoSteps();
    for (const QString& text : {QStringLiteral("1e400"), QStringLiteral("1/0"), QStringLiteral("(((1"),
                                QStringLiteral("nosuch(2)"), QStringLiteral("-3"), QString(5000, u'(') + QStringLiteral("1")}) {
        SCOPED_TRACE(text.left(20).toStdString());
        ASSERT_TRUE(typeR(text));
        EXPECT_EQ(m_r->ckGetPoint(), 1);
        // The refusal's note beside the box.
        int notes = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* note = dynamic_cast<CqnMessageBox*>(w); note && note->isVisible()) {
                ++notes;
                note->DestroyWindow();
            }
        EXPECT_EQ(notes, 1) << "the value is refused with a note";
        EXPECT_NEAR(m_r->m_dChange, 5, 1e-9);
        EXPECT_EQ(undoSteps(), steps);
    }
    EXPECT_NEAR(dynamic_cast<CZlCirc*>(entity(0))->r, 5, 1e-9);
}

} // namespace
} // namespace paramexetest
