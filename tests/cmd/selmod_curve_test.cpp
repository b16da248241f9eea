// The circle, arc, ellipse and hole members: made from the selection in the view, their caches
// as the pages read them, their bars, the applies as one undo step (none when nothing
// changes), and the replacement of an arc by its circle.

#include "selmod_support.h"

#include "cmd/app/cmd_table.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "cmd/ops/edit/op_sel_curve.h"
#include "cmd/ops/edit/op_sel_point.h"
#include "db/core/env.h"
#include "db/core/hole.h"
#include "db/core/line.h"
#include "db/core/oval.h"
#include "db/core/point.h"
#include "platform/msgbox.h"
#include "tests/support/test_env.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/win_msg.h"
#include "cmd/ops/bars/rbar_items.h"
#include "ui/kit/ctrl_id.h"

#include <limits>

using selmodtest::kPi;
using selmodtest::SelModTest;

namespace {

double radiusOf(CZlEnt* e) {
    if (auto* a = dynamic_cast<CZlArc*>(e)) return a->r;
    if (auto* c = dynamic_cast<CZlCirc*>(e)) return c->r;
    return -1.0;
}

} // namespace

// The member follows the kind of the whole selection; the same kind keeps the running one.
TEST_F(SelModTest, SelectionKindChoosesTheMember) {
    // Each row's entities around its own origin o.
    using Adder = std::function<void(tagDVT2D)>;
    struct Row {
        const char* what;
        Adder add;
        const char* cls;
        int count;
    } rows[] = {
        {"arcs", [this](tagDVT2D o) { addArc(o, 10, 0, 1); addArc({o.x + 5, o.y + 5}, 8, 2, 3); }, "CKOpSelArc", 2},
        {"arc and circle", [this](tagDVT2D o) { addArc(o, 10, 0, 1); addCircle({o.x + 5, o.y + 5}, 8); }, "CKOpSelCirc", 2},
        {"line and circle",
         [this](tagDVT2D o) { addLine({o.x - 10, o.y - 10}, {o.x + 10, o.y + 10}); addCircle(o, 8); },
         "CKOpSelect", 2},
        {"hole and ellipse",
         [this](tagDVT2D o) {
             auto* h = new CZlHole;
             h->vc = o;
             h->r = 5;
             add(h);
             add(new CZlOval({o.x + 10, o.y}, 6, 3, 0.5));
         },
         "CKOpSelect", 2},
        {"ellipses",
         [this](tagDVT2D o) { add(new CZlOval(o, 6, 3, 0)); add(new CZlOval({o.x + 10, o.y}, 6, 3, 1)); },
         "CKOpSelOval", 2},
        {"points", [this](tagDVT2D o) { add(new CZlPoint(o, 1)); add(new CZlPoint({o.x + 5, o.y + 5}, 2)); },
         "CKOpSelPoint", 2},
    };
    double x = 0.0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        resetSelection();
        const tagDVT2D o{x, 0.0};
        x += 100.0;
        setScale(4.0, o);
        r.add(o);
        CKOperate* op = selectWindow({o.x - 30, o.y - 30}, {o.x + 30, o.y + 30});
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(group()->ckGetSelCn(), r.count);
        EXPECT_STREQ(op->ckClassName(), r.cls);
        EXPECT_EQ(op->ckGetCmdID(), int(ID_SELECT));
        // The same selection again: the member stays.
        doc->OnChxSelOperate();
        spin(0);
        EXPECT_EQ(current(), op);
    }
}

// Radii equal within 1e-6 show no mixed mark; a new radius changes every selected circle in one
// step, and the radius all have already records nothing; undo and redo follow. Several scales.
TEST_F(SelModTest, CircleRadiusCacheAndApplyAtScales) {
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE(s);
        resetSelection();
        const tagDVT2D o{100 * s, 100 * s};
        setScale(4.0 / s, o);
        const int a = addCircle(o, 10 * s);
        const int b = addCircle({o.x + 5 * s, o.y}, 10 * s + 5e-7);
        auto* op = dynamic_cast<CKOpSelCirc*>(selectWindow({o.x - 30 * s, o.y - 30 * s}, {o.x + 30 * s, o.y + 30 * s}));
        ASSERT_NE(op, nullptr);
        double* r = op->ckGetSelCircR(1);
        ASSERT_NE(r, nullptr);
        EXPECT_NEAR(*r, 10 * s, 1e-6);
        EXPECT_EQ(g_byCircR & 0x80, 0);
        // 10 and 10.1: mixed.
        static_cast<CZlCirc*>(entity(b))->r = 10.1 * s;
        op->ckGetSelCircR(1);
        EXPECT_EQ(g_byCircR & 0x80, 0x80);

        const int steps = undoSteps();
        doc->SetModifiedFlag(0);
        *op->ckGetSelCircR(0) = 12 * s;
        g_byCircR |= 0x01;
        EXPECT_TRUE(op->ckApplySelAttr(0));
        EXPECT_EQ(undoSteps(), steps + 1);
        EXPECT_TRUE(modified());
        EXPECT_DOUBLE_EQ(radiusOf(entity(a)), 12 * s);
        EXPECT_DOUBLE_EQ(radiusOf(entity(b)), 12 * s);
        // The same radius again: no step, not modified.
        doc->SetModifiedFlag(0);
        *op->ckGetSelCircR(1) = 12 * s + 5e-7;
        EXPECT_FALSE(op->ckApplySelAttr(0));
        EXPECT_EQ(undoSteps(), steps + 1);
        EXPECT_FALSE(modified());
        doc->ckOnEditUndo(nullptr);
        spin(0);
        EXPECT_DOUBLE_EQ(radiusOf(entity(a)), 10 * s);
        EXPECT_DOUBLE_EQ(radiusOf(entity(b)), 10.1 * s);
    }
}

// The radius typed into the bar (as a diameter with radius kind 1) goes to every circle.
TEST_F(SelModTest, CircleBarTakesRadiusOrDiameter) {
    addCircle({0, 0}, 10);
    addCircle({40, 0}, 10);
    auto* op = dynamic_cast<CKOpSelCirc*>(selectWindow({-20, -20}, {60, 20}));
    ASSERT_NE(op, nullptr);
    showBar();
    ASSERT_NE(barCtrl(164), nullptr);
    ASSERT_TRUE(typeInBar(164, QStringLiteral("7")));
    spin(0);
    EXPECT_DOUBLE_EQ(radiusOf(entity(0)), 7.0);
    EXPECT_DOUBLE_EQ(radiusOf(entity(1)), 7.0);
    op->ckSetCmdValue(121, 0, 0);
    spin(0);
    EXPECT_EQ(op->m_nRadiusKind, 1);
    EXPECT_EQ(op->ckGetCmdParamKey(), 1902);
    const int steps = undoSteps();
    ASSERT_TRUE(typeInBar(164, QStringLiteral("10")));
    spin(0);
    // One step when the value is confirmed, not one per key.
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_DOUBLE_EQ(radiusOf(entity(0)), 5.0);
    EXPECT_DOUBLE_EQ(radiusOf(entity(1)), 5.0);
}

// Choosing the radius kind by value asks the property sheet to focus the radius control once
// the waiting events ran (the control becomes its window's focus; the sheet may hold the
// active window).
TEST_F(SelModTest, RadiusKindFocusesItsControlThroughTheSheet) {
    addCircle({0, 0}, 10);
    addCircle({40, 0}, 10);
    auto* op = dynamic_cast<CKOpSelCirc*>(selectWindow({-20, -20}, {60, 20}));
    ASSERT_NE(op, nullptr);
    doc->ckChangePropSheet(1, 0);
    spin(0);
    ASSERT_NE(op->ckGetPropSheet(), nullptr);
    showBar();
    for (const int value : {121, 120}) {
        QWidget* radius = barCtrl(164);
        ASSERT_NE(radius, nullptr) << value;
        view->setFocus();
        spin(0);
        ASSERT_NE(radius->window()->focusWidget(), radius) << value;
        op->ckSetCmdValue(value, 0, 0);
        EXPECT_NE(radius->window()->focusWidget(), radius) << "posted, not sent: " << value;
        spin(20);
        EXPECT_EQ(radius->window()->focusWidget(), radius) << value;
    }
}

// The arc's bar values: a start angle stored as -30 degrees shows 330; the length bound is the
// smallest full circumference; a new radius is one step of type 60.
TEST_F(SelModTest, ArcValuesBoundAndApply) {
    addArc({0, 0}, 5, -30 * kPi / 180, 60 * kPi / 180);
    addArc({30, 0}, 10, -30 * kPi / 180, 90 * kPi / 180);
    auto* op = dynamic_cast<CKOpSelArc*>(selectWindow({-20, -20}, {50, 20}));
    ASSERT_NE(op, nullptr);
    const CKOpSelArc::BarValues v = op->ckGetBarValues(1);
    EXPECT_NEAR(v.start, 330.0, 1e-9);
    EXPECT_NEAR(v.bound, 2 * kPi * 5, 1e-9);
    EXPECT_EQ(op->ckGetArcFlags()[0] & 0x80, 0x80);
    EXPECT_EQ(op->ckGetArcFlags()[1] & 0x80, 0);
    const int steps = undoSteps();
    double* d = op->ckGetSelArcAttr(0);
    d[0] = 12;
    op->ckGetArcFlags()[0] |= 0x01;
    EXPECT_TRUE(op->ckApplySelAttr(0));
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_DOUBLE_EQ(radiusOf(entity(0)), 12.0);
    EXPECT_DOUBLE_EQ(radiusOf(entity(1)), 12.0);
    // Remembered values live under 1899 + kind.
    EXPECT_EQ(op->ckGetCmdParamKey(), 1903);
    // Third kind 2: the length control is bounded by the smallest full circumference.
    op->ckSetCmdValue(125, 0, 0);
    EXPECT_EQ(op->m_nThirdKind, 2);
    showBar();
    QWidget* length = barCtrl(167);
    ASSERT_NE(length, nullptr);
    double lo = 0, hi = 0;
    ASSERT_TRUE(ckbar::range(length, &lo, &hi));
    EXPECT_NEAR(hi, 2 * kPi * 12, 1e-6);
    EXPECT_EQ(barCtrl(175), nullptr);
}

// The arc becomes its full circle in one undo step; with duplicates the question comes once
// and No changes nothing; a failed addition takes the step back and keeps the arc.
TEST_F(SelModTest, ArcToCircleIsAllOrNothing) {
    const int arc = addArc({0, 0}, 10, 0, kPi / 2);
    addCircle({0, 0}, 10);
    addArc({0, 0}, 10 + 5e-7, kPi, 1.5 * kPi);
    auto* op = dynamic_cast<CKOpSelArc*>(clickSelect({10 * std::cos(kPi / 4), 10 * std::sin(kPi / 4)}));
    ASSERT_NE(op, nullptr);
    ASSERT_EQ(group()->ckGetSelCn(), 1);
    const int count = entityCount(), steps = undoSteps();
    answerBoxes(IDNO);
    EXPECT_FALSE(op->OnBarArcToCircle());
    EXPECT_EQ(boxes().size(), 1u);
    EXPECT_EQ(entityCount(), count);
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_NE(dynamic_cast<CZlArc*>(entity(arc)), nullptr);

    // A forced failure of the addition: the arc stays, nothing is recorded.
    struct FailingArc : CKOpSelArc {
        int ckAddReplacement(CZlCirc* circle) override {
            delete circle;
            return 0;
        }
    };
    const CKOpMaker previous = ckRegisterOpMaker("CKOpSelArc", [](const std::vector<int>&) -> CKOperate* {
        return new FailingArc;
    });
    resetSelection();
    auto* failing = dynamic_cast<FailingArc*>(clickSelect({10 * std::cos(kPi / 4), 10 * std::sin(kPi / 4)}));
    ASSERT_NE(failing, nullptr);
    answerBoxes(IDYES);
    EXPECT_FALSE(failing->OnBarArcToCircle());
    EXPECT_EQ(entityCount(), count);
    EXPECT_EQ(undoSteps(), steps);
    ASSERT_NE(dynamic_cast<CZlArc*>(entity(arc)), nullptr);
    EXPECT_DOUBLE_EQ(radiusOf(entity(arc)), 10.0);
    // Nothing of the attempt can be redone: the arc is not deleted again.
    EXPECT_FALSE(base()->ckIsRedoAble());
    doc->ckOnEditRedo(nullptr, nullptr);
    spin(0);
    EXPECT_EQ(entityCount(), count);
    EXPECT_EQ(undoSteps(), steps);
    ASSERT_NE(dynamic_cast<CZlArc*>(entity(arc)), nullptr);
    ckRegisterOpMaker("CKOpSelArc", previous);

    resetSelection();
    op = dynamic_cast<CKOpSelArc*>(clickSelect({10 * std::cos(kPi / 4), 10 * std::sin(kPi / 4)}));
    ASSERT_NE(op, nullptr);
    const size_t asked = boxes().size();
    EXPECT_TRUE(op->OnBarArcToCircle());
    EXPECT_EQ(boxes().size(), asked + 1);
    EXPECT_GT(undoSteps(), steps);
    EXPECT_EQ(entityCount(), count);
    int circles = 0;
    for (int i = 0; i < entityCount(); ++i) circles += entity(i)->ckType() == 3 ? 1 : 0;
    EXPECT_EQ(circles, 2);
    doc->ckOnEditUndo(nullptr);
    spin(0);
    circles = 0;
    for (int i = 0; i < entityCount(); ++i) circles += entity(i)->ckType() == 3 ? 1 : 0;
    view->grab().save(tvtest::artifactPath(QStringLiteral("selmod_arc_to_circle.png")));
    // One undo takes the whole replacement back.
    EXPECT_EQ(circles, 1);
    EXPECT_EQ(entityCount(), count);
    EXPECT_EQ(undoSteps(), steps);
    // A redo makes the whole replacement again.
    doc->ckOnEditRedo(nullptr, nullptr);
    spin(0);
    circles = 0;
    for (int i = 0; i < entityCount(); ++i) circles += entity(i)->ckType() == 3 ? 1 : 0;
    EXPECT_EQ(circles, 2);
    EXPECT_EQ(entityCount(), count);
}

// Equal first radii with different rotations: combo 164 plain, 175 mixed; a new angle changes
// only the angles.
TEST_F(SelModTest, EllipseAngleAloneChanges) {
    add(new CZlOval({0, 0}, 6, 3, 0.2));
    add(new CZlOval({20, 0}, 6, 4, 0.7));
    auto* op = dynamic_cast<CKOpSelOval*>(selectWindow({-10, -10}, {30, 10}));
    ASSERT_NE(op, nullptr);
    double* v = op->ckGetSelOval2RA(1);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(g_byOval2RA[0] & 0x80, 0);
    EXPECT_EQ(g_byOval2RA[1] & 0x80, 0x80);
    EXPECT_EQ(g_byOval2RA[2] & 0x80, 0x80);
    showBar();
    QWidget* c164 = barCtrl(164);
    QWidget* c175 = barCtrl(175);
    ASSERT_TRUE(c164 && c175);
    EXPECT_FALSE(ckbar::isUndef(c164));
    EXPECT_TRUE(ckbar::isUndef(c175));
    ASSERT_TRUE(typeInBar(175, QStringLiteral("45")));
    spin(0);
    for (int i : {0, 1}) {
        auto* o = dynamic_cast<CZlOval*>(entity(i));
        ASSERT_NE(o, nullptr);
        EXPECT_NEAR(o->angle, kPi / 4, 1e-9) << i;
    }
    EXPECT_DOUBLE_EQ(dynamic_cast<CZlOval*>(entity(0))->b, 3.0);
    EXPECT_DOUBLE_EQ(dynamic_cast<CZlOval*>(entity(1))->b, 4.0);
}

// A diameter of 10 stores radius 5; an overhang of 0 is taken.
TEST_F(SelModTest, HoleDiameterAndOverhang) {
    for (double x : {0.0, 30.0}) {
        auto* h = new CZlHole;
        h->vc = {x, 0};
        h->r = 4;
        add(h);
    }
    auto* op = dynamic_cast<CKOpSelHole*>(selectWindow({-10, -10}, {40, 10}));
    ASSERT_NE(op, nullptr);
    showBar();
    ASSERT_TRUE(typeInBar(166, QStringLiteral("10")));
    spin(0);
    for (int i : {0, 1}) EXPECT_DOUBLE_EQ(radiusOf(entity(i)), 5.0) << i;
    ASSERT_TRUE(typeInBar(168, QStringLiteral("0")));
    spin(0);
    double* v = op->ckGetSelHoleAttr(1);
    ASSERT_NE(v, nullptr);
    EXPECT_DOUBLE_EQ(v[2], 0.0);
    // The centre lines' pen from the bar: every hole, one step.
    QWidget* pens = barCtrl(108);
    ASSERT_NE(pens, nullptr);
    const int steps = undoSteps();
    tvui::SendMessage(pens, CB_SETCURSEL, 3, 0);
    op->OnCmdMsg(108, 1, nullptr);
    spin(0);
    EXPECT_EQ(undoSteps(), steps + 1);
    for (int i : {0, 1}) EXPECT_EQ(int(entity(i)->m_byPen2), 4) << i;
}

// The entity-bar switch swaps the member's bar and the selection bar; the paint member keeps
// the selection bar.
TEST_F(SelModTest, EntityBarSwitch) {
    addCircle({0, 0}, 10);
    auto* op = dynamic_cast<CKOpSelCirc*>(clickSelect({10, 0}));
    ASSERT_NE(op, nullptr);
    const CKRBarItemDef* member = op->ckGetRBarDef();
    CKOpSelK::s_nBarPage = 0;
    const CKRBarItemDef* plain = op->ckGetRBarDef();
    EXPECT_NE(member, plain);
    EXPECT_EQ(plain, op->CKOpSelect::ckGetRBarDef());
    CKOpSelPaint paint;
    for (int page : {0, 1}) {
        CKOpSelK::s_nBarPage = page;
        EXPECT_EQ(paint.ckGetRBarDef(), paint.CKOpSelect::ckGetRBarDef());
    }
}

// Button 51 on one selected circle or arc: each click adds a concentric circle through the
// clicked point as one undo step and the sub-mode stays; a typed radius adds one too; the
// back step ends the sub-mode. Several scales.
TEST_F(SelModTest, ConcentricCirclesByClicks) {
    for (double s : {1e-3, 1.0, 1e5}) {
        SCOPED_TRACE(s);
        resetSelection();
        const tagDVT2D o{100 * s, 100 * s};
        setScale(4.0 / s, o);
        const bool arc = s > 1.0;
        if (arc)
            addArc(o, 10 * s, 0, kPi / 2);
        else
            addCircle(o, 10 * s);
        const double a = kPi / 4;
        auto* op = dynamic_cast<CKOpSelCurve*>(clickSelect({o.x + 10 * s * std::cos(a), o.y + 10 * s * std::sin(a)}));
        ASSERT_NE(op, nullptr);
        ASSERT_EQ(group()->ckGetSelCn(), 1);
        op->ckSetCmdValue(130, 0, 0);
        ASSERT_EQ(op->ckGetSubMode(), 1);
        const int count = entityCount(), steps = undoSteps();
        clickAt({o.x + 20 * s, o.y});
        spin(20);
        ASSERT_EQ(current(), op);
        EXPECT_EQ(op->ckGetSubMode(), 1);
        ASSERT_EQ(entityCount(), count + 1);
        EXPECT_EQ(undoSteps(), steps + 1);
        auto* c = dynamic_cast<CZlCirc*>(entity(count));
        ASSERT_NE(c, nullptr);
        EXPECT_NEAR(c->r, 20 * s, 0.5 * s);
        EXPECT_NEAR(c->vc.x, o.x, 1e-9 * s);
        EXPECT_NEAR(c->vc.y, o.y, 1e-9 * s);
        moveTo({o.x, o.y - 30 * s});
        spin(20);
        if (s == 1.0) view->grab().save(tvtest::artifactPath(QStringLiteral("selmod_concentric.png")));
        clickAt({o.x, o.y - 30 * s});
        spin(20);
        ASSERT_EQ(entityCount(), count + 2);
        EXPECT_NEAR(radiusOf(entity(count + 1)), 30 * s, 0.5 * s);
        // A click on the centre adds nothing.
        clickAt(o);
        spin(20);
        EXPECT_EQ(entityCount(), count + 2);
        op->ckBackStep(1);
        EXPECT_EQ(op->ckGetSubMode(), 0);
        doc->ckOnEditUndo(nullptr);
        EXPECT_EQ(entityCount(), count + 1);
    }
}

// Button 52: radius, start and end clicks add a concentric arc counter-clockwise as one undo
// step; an end on the start (zero length) is ignored; the back step takes one point back.
TEST_F(SelModTest, ConcentricArcByThreeClicks) {
    for (double s : {1e-2, 1.0, 1e4}) {
        SCOPED_TRACE(s);
        resetSelection();
        const tagDVT2D o{100 * s, 100 * s};
        setScale(4.0 / s, o);
        addCircle(o, 10 * s);
        auto* op = dynamic_cast<CKOpSelCirc*>(clickSelect({o.x + 10 * s, o.y}));
        ASSERT_NE(op, nullptr);
        op->ckSetCmdValue(131, 0, 0);
        ASSERT_EQ(op->ckGetSubMode(), 2);
        const int count = entityCount(), steps = undoSteps();
        clickAt({o.x + 20 * s, o.y});
        EXPECT_EQ(op->ckGetArcStep(), 1);
        clickAt({o.x + 40 * s, o.y});
        EXPECT_EQ(op->ckGetArcStep(), 2);
        // Zero length: ignored.
        clickAt({o.x + 30 * s, o.y});
        EXPECT_EQ(op->ckGetArcStep(), 2);
        EXPECT_EQ(entityCount(), count);
        // Back one point and take the start again.
        op->ckBackStep(1);
        EXPECT_EQ(op->ckGetArcStep(), 1);
        clickAt({o.x + 25 * s, o.y});
        moveTo({o.x, o.y + 30 * s});
        spin(20);
        if (s == 1.0) view->grab().save(tvtest::artifactPath(QStringLiteral("selmod_concentric_arc.png")));
        clickAt({o.x, o.y + 30 * s});
        spin(20);
        ASSERT_EQ(current(), op);
        ASSERT_EQ(entityCount(), count + 1);
        EXPECT_EQ(undoSteps(), steps + 1);
        auto* a = dynamic_cast<CZlArc*>(entity(count));
        ASSERT_NE(a, nullptr);
        EXPECT_NEAR(a->r, 20 * s, 0.5 * s);
        EXPECT_NEAR(a->vs().x, o.x + a->r, 1e-9 * s + 1e-12);
        EXPECT_NEAR(a->ve().y, o.y + a->r, 1e-9 * s + 1e-12);
        EXPECT_NEAR(a->ckCalLength(), kPi / 2 * a->r, 1e-6 * s);
        EXPECT_EQ(op->ckGetArcStep(), 0);
        op->ckBackStep(1);
        EXPECT_EQ(op->ckGetSubMode(), 0);
    }
}

// Sub-mode 2 from the bar: a typed radius, start angle and end angle add the arc.
TEST_F(SelModTest, ConcentricArcByTypedValues) {
    addCircle({0, 0}, 10);
    auto* op = dynamic_cast<CKOpSelCirc*>(clickSelect({10, 0}));
    ASSERT_NE(op, nullptr);
    op->ckSetCmdValue(131, 0, 0);
    ASSERT_EQ(op->ckGetSubMode(), 2);
    showBar();
    const int count = entityCount();
    ASSERT_TRUE(typeInBar(164, QStringLiteral("20")));
    EXPECT_EQ(op->ckGetArcStep(), 1);
    ASSERT_TRUE(typeInBar(174, QStringLiteral("30")));
    EXPECT_EQ(op->ckGetArcStep(), 2);
    ASSERT_TRUE(typeInBar(175, QStringLiteral("120")));
    ASSERT_EQ(entityCount(), count + 1);
    auto* a = dynamic_cast<CZlArc*>(entity(count));
    ASSERT_NE(a, nullptr);
    EXPECT_NEAR(a->r, 20.0, 1e-9);
    EXPECT_NEAR(a->vs().x, 20 * std::cos(kPi / 6), 1e-9);
    EXPECT_NEAR(a->ve().x, 20 * std::cos(2 * kPi / 3), 1e-9);
    EXPECT_NEAR(a->ckCalLength(), 20 * kPi / 2, 1e-9);
    // The selected circle keeps its radius.
    EXPECT_DOUBLE_EQ(radiusOf(entity(0)), 10.0);
}

// In the concentric sub-modes a click snaps as every point input (the existing-point mode takes
// a line's end, Alt takes the pointer), and the cursor is the point cursor, 7015 after the
// arc's first point. Several scales.
TEST_F(SelModTest, SubModePointsSnapWithPointCursors) {
    for (double s : {1e-3, 1.0, 1e5}) {
        SCOPED_TRACE(s);
        resetSelection();
        const tagDVT2D o{100 * s, 100 * s};
        setScale(4.0 / s, o);
        addCircle(o, 10 * s);
        const tagDVT2D end{o.x + 30 * s, o.y + 5 * s};
        addLine(end, {o.x + 60 * s, o.y + 5 * s});
        const tagDVT2D near{end.x + 0.5 * s, end.y + 0.5 * s};
        const double exact = std::hypot(30 * s, 5 * s);
        auto* op = dynamic_cast<CKOpSelCurve*>(clickSelect({o.x + 10 * s, o.y}));
        ASSERT_NE(op, nullptr);
        op->ckSetCmdValue(130, 0, 0);
        ASSERT_EQ(op->ckGetSubMode(), 1);
        _CKMVar::sm_iPmode = 0;
        moveTo({o.x + 20 * s, o.y - 20 * s});
        EXPECT_EQ(view->ckGetCursorID(), 7013u);
        _CKMVar::sm_iPmode = 2;
        moveTo(near);
        EXPECT_EQ(view->ckGetCursorID(), 7019u);
        const int count = entityCount();
        clickAt(near);
        ASSERT_EQ(entityCount(), count + 1);
        EXPECT_NEAR(radiusOf(entity(count)), exact, 1e-9 * s);
        clickAt(near, Qt::LeftButton, Qt::AltModifier);
        ASSERT_EQ(entityCount(), count + 2);
        EXPECT_NEAR(radiusOf(entity(count + 1)), std::hypot(30.5 * s, 5.5 * s), 0.3 * s);

        op->ckBackStep(1);
        op->ckSetCmdValue(131, 0, 0);
        ASSERT_EQ(op->ckGetSubMode(), 2);
        _CKMVar::sm_iPmode = 0;
        moveTo({o.x + 20 * s, o.y - 20 * s});
        EXPECT_EQ(view->ckGetCursorID(), 7013u);
        _CKMVar::sm_iPmode = 2;
        clickAt(near);
        EXPECT_EQ(op->ckGetArcStep(), 1);
        _CKMVar::sm_iPmode = 0;
        moveTo({o.x - 20 * s, o.y - 20 * s});
        EXPECT_EQ(view->ckGetCursorID(), 7015u);
        clickAt({o.x + 40 * s, o.y});
        clickAt({o.x, o.y + 40 * s});
        ASSERT_EQ(entityCount(), count + 3);
        auto* a = dynamic_cast<CZlArc*>(entity(count + 2));
        ASSERT_NE(a, nullptr);
        EXPECT_NEAR(a->r, exact, 1e-9 * s);
        if (s == 1.0) {
            spin(20);
            view->grab().save(tvtest::artifactPath(QStringLiteral("selmod_snap_concentric.png")));
        }
        op->ckBackStep(1);
        EXPECT_EQ(op->ckGetSubMode(), 0);
    }
}

namespace {
double barNumber(QWidget* w) {
    QString text;
    if (auto* combo = qobject_cast<QComboBox*>(w))
        text = combo->currentText();
    else if (auto* edit = qobject_cast<QLineEdit*>(w))
        text = edit->text();
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? v : std::numeric_limits<double>::quiet_NaN();
}
} // namespace

// While a sub-mode runs the bar shows the radius, start and end under the pointer and enables
// only the controls of the current step; the circle's bar state is 1 in sub-mode 2.
TEST_F(SelModTest, SubModeBarFollowsPointerAndStep) {
    addCircle({0, 0}, 10);
    auto* op = dynamic_cast<CKOpSelCirc*>(clickSelect({10, 0}));
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->ckGetSelBarState(), 0);
    op->ckSetCmdValue(131, 0, 0);
    ASSERT_EQ(op->ckGetSubMode(), 2);
    EXPECT_EQ(op->ckGetSelBarState(), 1);
    CKOpSelK::s_nBarPage = 0;
    EXPECT_EQ(op->ckGetSelBarState(), op->CKOpSelect::ckGetSelBarState());
    CKOpSelK::s_nBarPage = 1;
    showBar();
    ASSERT_NE(barCtrl(164), nullptr);
    ASSERT_NE(barCtrl(174), nullptr);
    ASSERT_NE(barCtrl(175), nullptr);
    struct Step {
        tagDVT2D move;
        int id;
        double shown;
        bool e164, e174;
    } const steps[] = {
        {{0, 25}, 164, 25.0, true, true},
        {{-20, 0}, 174, 180.0, false, true},
        {{0, -30}, 175, 270.0, false, false},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.id);
        moveTo(st.move);
        spin(0);
        EXPECT_NEAR(barNumber(barCtrl(st.id)), st.shown, 1e-6);
        tvui::SendMessage(selmodtest::g_selmodBar.data(), WM_IDLEUPDATECMDUI, 0, 0);
        EXPECT_EQ(barCtrl(164)->isEnabled(), st.e164);
        EXPECT_EQ(barCtrl(174)->isEnabled(), st.e174);
        EXPECT_TRUE(barCtrl(175)->isEnabled());
        clickAt(st.move);
    }
    EXPECT_EQ(op->ckGetArcStep(), 0);
    op->ckBackStep(1);
    EXPECT_EQ(op->ckGetSelBarState(), 0);

    // The arc command in sub-mode 1: only the radius.
    selmodtest::g_selmodBar->m_pOperate = nullptr;
    resetSelection();
    addArc({100, 0}, 10, 0, kPi / 2);
    auto* arc = dynamic_cast<CKOpSelArc*>(clickSelect({100 + 10 * std::cos(kPi / 4), 10 * std::sin(kPi / 4)}));
    ASSERT_NE(arc, nullptr);
    ASSERT_EQ(group()->ckGetSelCn(), 1);
    showBar();
    tvui::SendMessage(selmodtest::g_selmodBar.data(), WM_IDLEUPDATECMDUI, 0, 0);
    for (int id : {164, 174, 175}) EXPECT_TRUE(barCtrl(id)->isEnabled()) << id;
    arc->ckSetCmdValue(130, 0, 0);
    ASSERT_EQ(arc->ckGetSubMode(), 1);
    spin(20);
    showBar();
    moveTo({100, 33});
    spin(0);
    EXPECT_NEAR(barNumber(barCtrl(164)), 33.0, 1e-6);
    tvui::SendMessage(selmodtest::g_selmodBar.data(), WM_IDLEUPDATECMDUI, 0, 0);
    EXPECT_TRUE(barCtrl(164)->isEnabled());
    EXPECT_FALSE(barCtrl(174)->isEnabled());
    EXPECT_FALSE(barCtrl(175)->isEnabled());
}

// In a sub-mode the bar's pen field edits the circle about to be added and records nothing;
// back in sub-mode 0 it edits the selection as one undo step.
TEST_F(SelModTest, SubModeAttributeFieldsEditTheAddedCircle) {
    CZlEnv* env = base()->ckGetCZlEnv();
    env->kGetLStyleArray().clear();
    CZlEnvLStyle s0, s1;
    s0.m_strName = "a";
    s0.m_mcColor.setIndex(2);
    s0.m_byPen = 2;
    s0.m_byLType = 1;
    s1.m_strName = "b";
    s1.m_mcColor.setIndex(4);
    s1.m_byPen = 3;
    s1.m_byLType = 2;
    env->kGetLStyleArray() = {s0, s1};
    const int first = addCircle({0, 0}, 10);
    entity(first)->m_byLType = 1;
    entity(first)->m_byPen1 = 2;
    entity(first)->m_mcColor1.setIndex(2);
    auto* op = dynamic_cast<CKOpSelCirc*>(clickSelect({10, 0}));
    ASSERT_NE(op, nullptr);
    op->ckSetCmdValue(130, 0, 0);
    ASSERT_EQ(op->ckGetSubMode(), 1);
    spin(20);
    auto& bar = selmodtest::g_selmodBar;
    const auto buildBar = [&] {
        if (bar) {
            bar->m_pOperate = nullptr;
            delete bar.data();
        }
        CKRBarItemDef pen;
        pen.code = 133;
        pen.width = 54;
        CKRBarItemDef style;
        style.code = 138;
        style.width = 60;
        static CKRBarItemDef row[3];
        row[0] = pen;
        row[1] = style;
        row[2] = CKRBarItemDef();
        CorRubberBar::ckResetCharUnit(8);
        CkExMDIFrameWnd::ShowPane(frame, 6, 1);
        bar = new CorRubberBar(0);
        bar->m_pDoc = doc;
        bar->m_pOperate = op;
        bar->ckCreateIn(dynamic_cast<CkExMFCToolBar*>(CkExMDIFrameWnd::GetPane(frame, 6)));
        bar->ckSetItemDef(nullptr, row, TRUE);
        bar->ckShowInPane(TRUE);
        spin(0);
        op->ckUpdateRBar(0, 0);
        spin(0);
    };
    const auto choose = [&](int id, int index) {
        auto* c = qobject_cast<QComboBox*>(tvui::GetDlgItem(bar.data(), id));
        if (!c || index >= c->count()) return false;
        c->setCurrentIndex(index);
        emit c->activated(index);
        spin(0);
        return true;
    };
    buildBar();
    const int steps = undoSteps(), count = entityCount();
    ASSERT_TRUE(choose(133, 4));
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(int(entity(first)->m_byLType), 1);
    clickAt({0, 20});
    ASSERT_EQ(entityCount(), count + 1);
    EXPECT_EQ(int(entity(count)->m_byLType), 5);
    EXPECT_EQ(undoSteps(), steps + 1);
    // The line style too: the next circle takes it, the selected one keeps its own.
    ASSERT_TRUE(choose(138, 1));
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(int(entity(first)->m_byPen1), 2);
    clickAt({0, 30});
    ASSERT_EQ(entityCount(), count + 2);
    EXPECT_EQ(int(entity(count + 1)->m_byLType), 2);
    EXPECT_EQ(int(entity(count + 1)->m_byPen1), 3);
    EXPECT_EQ(entity(count + 1)->m_mcColor1.m_wIndex, 4);

    op->ckBackStep(1);
    ASSERT_EQ(op->ckGetSubMode(), 0);
    spin(20);
    buildBar();
    ASSERT_TRUE(choose(133, 2));
    EXPECT_EQ(undoSteps(), steps + 3);
    EXPECT_EQ(int(entity(first)->m_byLType), 3);
    EXPECT_EQ(entity(first)->m_mcColor1.m_wIndex, 2);
    EXPECT_EQ(int(entity(count)->m_byLType), 5);
}
