// The line command (1091, 1092) started from its command table rows, driven by clicks in the
// drawing window and by typing into its option bar, checked in the drawing database; and the
// two constraints on their own at several scales.

#include "rbar_support.h"

#include "cmd/app/cmd_ids.h"
#include "ui/kit/frame_ids.h"
#include "cmd/app/doc.h"
#include "cmd/app/main_frame.h"
#include "cmd/app/menu_keys_res.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "cmd/ops/draw/op_in_line.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/geom/mvar.h"
#include "tests/support/test_env.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QMenu>
#include <QTest>

#include <cmath>
#include <random>
#include <numbers>

namespace {


// The angle comes from atan2, so it lies between -180 and 180 degrees and the same direction can
// appear as 180 or -180. Callers compare such angles through std::remainder or a cosine, not by
// plain subtraction.
double degreesOf(const tagDVT2D& a, const tagDVT2D& b) { return std::atan2(b.y - a.y, b.x - a.x) * 180.0 / std::numbers::pi; }
double lengthOf(const tagDVT2D& a, const tagDVT2D& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Runs the line command with or without its option bar. startLine starts the command from its row
// id and can attach a bar, showTables fills that bar, and lineAt reads a result back as a line,
// giving null when the entity is of another type.
class LineTest : public rbartest::CommandBarTest {
protected:
    // The command of the row, with its option bar in pane 6.
    CKOpInLine* startLine(UINT id, bool withBar = true) {
        // The bar of the command before goes first (its command ends now).
        if (bar) {
            // The old bar is cut loose from its command before it is deleted, so nothing that runs
            // during the delete can reach the command through m_pOperate.
            bar->m_pOperate = nullptr;
            delete bar.data();
        }
        // This is EXPECT and not ASSERT because a fatal assertion can't be used in a function that
        // returns a value. A failed start comes back as null instead, so each caller checks the
        // result before using it.
        EXPECT_TRUE(doc->ckNewOpCommand(id, doc, 0));
        spin(0);
        auto* op = dynamic_cast<CKOpInLine*>(current());
        if (op && withBar) {
            makeBar();
            bar->m_pOperate = op;
            commandBar() = bar;
            showTables(op);
        }
        return op;
    }
    void showTables(CKOpInLine* op) {
        // The item table has to be in place before ckUpdateRBar puts values into its controls. A
        // test that switches the command's mode calls this again, so that the bar is built from
        // the definitions the command returns at that moment.
        bar->ckSetItemDef(op->ckGetSelRBarDef(), op->ckGetRBarDef(), 1);
        op->ckUpdateRBar(0, 0);
        spin(0);
    }
    CZlLine* lineAt(int i) const { return dynamic_cast<CZlLine*>(entity(i)); }
};

// ---- the constraints alone ----

TEST(LineConstraints, LengthAndAngleAtEveryScale) {
    // The fixed seed makes the generator repeat the same sequence, so a failure can be reproduced.
    std::mt19937 rng(51);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE(scale);
        for (int k = 0; k < 200; ++k) {
            const tagDVT2D base{unit(rng) * scale, unit(rng) * scale};
            const tagDVT2D p{base.x + unit(rng) * scale, base.y + unit(rng) * scale};
            const double d = lengthOf(base, p);
            // Points this close to the base have no usable direction; DegenerateCases covers them
            // with exact expectations.
            if (d < 1e-6) continue;
            // Length: on the ray through p, at exactly the length.
            tagDVT2D q = p;
            // unit gives -1 to 1, so the factor runs from 0 to 1 and the length from 1e-6 to just
            // over scale. The small addition keeps the length from being zero.
            const double L = (0.5 + 0.5 * unit(rng)) * scale + 1e-6;
            kConstrainLength(L, &q, base);
            EXPECT_NEAR(lengthOf(base, q), L, 1e-9 * (L + scale));
            // The cosine is the same for 180 and -180, so no wrap has to be handled. It is a loose
            // check near zero: 1e-9 here allows about 4.5e-5 radians, or 0.0026 degrees.
            EXPECT_NEAR(std::cos((degreesOf(base, q) - degreesOf(base, p)) * std::numbers::pi / 180.0), 1.0, 1e-9);
            // Step angle: the nearest multiple; the foot of the pointer on that direction.
            for (double step : {15.0, 45.0, 90.0}) {
                tagDVT2D s = p;
                // With 0 as the first argument the point drops perpendicularly onto the chosen
                // direction, which the dot product below verifies. With 1 it is turned onto that
                // direction and keeps its distance d from the base.
                kConstrainAngle(0, step, 1, nullptr, &s, base);
                const double a = degreesOf(base, s);
                EXPECT_NEAR(std::remainder(a, step), 0.0, 1e-6);
                // The nearest multiple is at most half a step away: for step 45 a pointer at 30
                // degrees goes to 45, which is 15 off and within 22.5. The remainder by 360 keeps
                // 179 and -180 one degree apart.
                EXPECT_LE(std::fabs(std::remainder(a - degreesOf(base, p), 360.0)), step / 2 + 1e-6);
                // p - foot is perpendicular to the direction.
                const double dot = (p.x - s.x) * (s.x - base.x) + (p.y - s.y) * (s.y - base.y);
                // The dot product is a product of two lengths, so its tolerance grows with d
                // squared; a fixed one could not serve scales from 1e-3 to 1e7.
                EXPECT_NEAR(dot, 0.0, 1e-6 * d * d);
                tagDVT2D kept = p;
                kConstrainAngle(1, step, 1, nullptr, &kept, base);
                EXPECT_NEAR(lengthOf(base, kept), d, 1e-9 * (d + scale));
            }
        }
    }
}

TEST(LineConstraints, DegenerateCases) {
    struct Case {
        tagDVT2D p, base;
        double length;
        tagDVT2D want;
    };
    // A point on its base goes along +x; a point within 1e-6 counts as on it.
    const Case lengths[] = {{{5, 5}, {5, 5}, 10, {15, 5}},
                            {{5 + 5e-7, 5}, {5, 5}, 2, {7, 5}},
                            {{1e7, -1e7}, {1e7, -1e7}, 1e-3, {1e7 + 1e-3, -1e7}},
                            {{0, 3}, {0, 0}, 4, {0, 4}}};
    // In the second row the offset of 5e-7 is ignored, so the result is x = 7 and not a point
    // along the tiny vector. The last row is the ordinary case: (0, 3) moves along its own ray to
    // (0, 4).
    for (const Case& c : lengths) {
        tagDVT2D q = c.p;
        kConstrainLength(c.length, &q, c.base);
        EXPECT_DOUBLE_EQ(q.x, c.want.x);
        EXPECT_DOUBLE_EQ(q.y, c.want.y);
    }
    // On the base: the direction is reported as given and the point stays.
    tagDVT2D p{2, 2};
    // The starting value of -1 differs from the expected 30, so the check proves that the angle
    // was really written.
    double out = -1;
    kConstrainAngle(0, 30, 1, &out, &p, {2, 2});
    EXPECT_EQ(out, 30.0);
    EXPECT_EQ(p.x, 2.0);
    // Step 0 is a step of 180: horizontal either way; exact halves round away from zero.
    const struct {
        double phi, step;
        double want;
    } steps[] = {{89, 0, 0}, {91, 0, 180}, {-91, 0, -180}, {22.5, 45, 45}, {-22.5, 45, -45}, {30, 45, 45},
                 {-30, 45, -45}, {20, 45, 0}};
    // The quotient is rounded: 22.5 / 45 = 0.5 goes to 1 and gives 45, while 20 / 45 = 0.44 goes
    // to 0. With step 180, 91 / 180 = 0.506 gives 180 and -91 gives -180, so the sign of the
    // pointer's side is kept.
    for (const auto& s : steps) {
        tagDVT2D q{std::cos(s.phi * std::numbers::pi / 180), std::sin(s.phi * std::numbers::pi / 180)};
        double theta = 0;
        kConstrainAngle(0, s.step, 1, &theta, &q, {0, 0});
        EXPECT_NEAR(theta, s.want, 1e-9) << s.phi;
    }
}

// ---- the command through clicks ----

TEST_F(LineTest, RowsMakeTheCommandWithItsTablesAndMenus) {
    // Both defaults are set before the command starts, because the bar is expected to show them
    // from the beginning. The list indexes are one lower: line type 3 is index 2 and pen 4 is
    // index 3.
    base()->thisDef()->ckSetDefLType(3);
    base()->thisDef()->ckSetDefPen(4);
    CKOpInLine* single = startLine(1092);
    ASSERT_NE(single, nullptr);
    // The two-part buttons show the work line's attributes (their own list indexes).
    EXPECT_EQ(tvui::SendMessage(ctrl(98), CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(tvui::SendMessage(ctrl(99), CB_GETCURSEL, 0, 0), 3);
    EXPECT_FALSE(single->ckIsContinuous());
    for (int id : {91, 99, 98, 97, 135, 60, 51, 167, 46, 174}) EXPECT_NE(ctrl(id), nullptr) << id;
    EXPECT_EQ(ctrl(25), nullptr);
    QString name;
    single->ckGetCmdName(name);
    EXPECT_EQ(name, QStringLiteral("直線"));
    QString prompt;
    single->ckGetStepMessage(prompt);
    EXPECT_EQ(prompt, QStringLiteral("始点を指定して下さい"));

    // Starting the second command ends the first, so single must not be used from here on. Control
    // 25, absent in the single command, has to be there for the continuous one.
    CKOpInLine* run = startLine(1091);
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(run->ckIsContinuous());
    EXPECT_NE(ctrl(25), nullptr);

    std::unique_ptr<QMenu> popup(ckLoadMenu(run->ckGetPopupMenuID(), FALSE));
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->actions().size(), 1);
    QMenu* sub = popup->actions()[0]->menu();
    ASSERT_NE(sub, nullptr);
    // Separators are recorded as 0, so the comparison checks the grouping of the menu as well as
    // the order of its commands.
    std::vector<int> ids;
    for (QAction* a : sub->actions()) ids.push_back(a->isSeparator() ? 0 : tvui::GetDlgCtrlID(a));
    EXPECT_EQ(ids, (std::vector<int>{1091, 1092, 0, 1096, 0, 1097, 0, 1098}));
    std::unique_ptr<QMenu> end(ckLoadMenu(run->ckGetEndMenuID(), FALSE));
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(tvui::GetDlgCtrlID(end->actions()[0]->menu()->actions()[0]), 1907);
}

TEST_F(LineTest, FixedAnglesAndLengthsThroughClicks) {
    struct Case {
        const char* what;
        int mode;           // 0 step, 1 specified
        double angle;       // -1: not fixed
        double length;      // 0: not fixed
        double pointer;     // direction of the click, degrees
        double wantAngle;   // NaN: the pointer's own
        double wantLength;  // 0: not checked
        Qt::KeyboardModifiers keys;
    };
    // NaN marks rows where the line should follow the pointer. It is unequal even to itself, so
    // the code below has to test it with std::isnan.
    const double nan = std::nan("");
    const Case cases[] = {
        {"step 45 at 30", 0, 45, 0, 30, 45, 0, {}},
        {"step 45 at -30", 0, 45, 0, -30, -45, 0, {}},
        {"step 45 at 20", 0, 45, 0, 20, 0, 0, {}},
        {"step 0 stays horizontal", 0, 0, 0, 70, 0, 0, {}},
        {"step 0 behind", 0, 0, 0, 120, 180, 0, {}},
        {"specified 30 behind", 1, 30, 0, 200, -150, 0, {}},
        {"both fixed", 1, 60, 30, -100, 60, 30, {}},
        {"both fixed elsewhere", 1, 60, 30, 10, 60, 30, {}},
        {"length only", 0, -1, 25, 33, nan, 25, {}},
        {"ctrl drops the angle", 0, 45, 20, 10, nan, 20, Qt::ControlModifier},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKOpInLine* op = startLine(1092, false);
        ASSERT_NE(op, nullptr);
        op->m_nAngleMode = c.mode;
        // A row with angle -1 turns the angle constraint off and passes 0. In the same way length
        // 0 turns the length constraint off and passes 100, a number that must then have no effect
        // on the line.
        op->ckSetAngleFix(c.angle >= 0, c.angle >= 0 ? c.angle : 0);
        op->ckSetLengthFix(c.length > 0, c.length > 0 ? c.length : 100);
        const int before = entityCount();
        const tagDVT2D start{-20, 10};
        clickAt(start);
        ASSERT_EQ(op->ckGetPoint(), 1);
        const double r = 40;
        // The click is 40 units from the start in the row's direction. For "specified 30 behind"
        // the pointer at 200 degrees is 170 away from 30, so its foot is at 40 * cos 170 = -39.4
        // along that direction, and the line points to -150.
        const tagDVT2D to{start.x + r * std::cos(c.pointer * std::numbers::pi / 180), start.y + r * std::sin(c.pointer * std::numbers::pi / 180)};
        clickAt(to, Qt::LeftButton, c.keys);
        ASSERT_EQ(entityCount(), before + 1);
        const CZlLine* line = lineAt(before);
        ASSERT_NE(line, nullptr);
        EXPECT_NEAR(line->vs().x, start.x, 1e-9);
        EXPECT_NEAR(line->vs().y, start.y, 1e-9);
        const double got = degreesOf(line->vs(), line->ve());
        const double want = std::isnan(c.wantAngle) ? c.pointer : c.wantAngle;
        // A free angle comes from a click that lands on a whole pixel, so 1.5 degrees are allowed.
        // A constrained angle is computed and has to match to 1e-9 whatever pixel was hit.
        EXPECT_NEAR(std::remainder(got - want, 360.0), 0.0, std::isnan(c.wantAngle) ? 1.5 : 1e-9);
        if (c.wantLength > 0) {
            EXPECT_NEAR(lengthOf(line->vs(), line->ve()), c.wantLength, 1e-9);
        }
        // Single mode starts over.
        EXPECT_EQ(op->ckGetPoint(), 0);
    }
}

TEST_F(LineTest, FixedLengthWithThePointerOnTheStart) {
    CKOpInLine* op = startLine(1092, false);
    ASSERT_NE(op, nullptr);
    op->ckSetLengthFix(1, 12.5);
    // Both clicks fall on the same point, so there is no direction to follow and the length goes
    // along +x: 4 + 12.5 = 16.5, with y unchanged.
    clickAt({4, -6});
    clickAt({4, -6});
    ASSERT_EQ(entityCount(), 1);
    EXPECT_DOUBLE_EQ(lineAt(0)->ve().x, 16.5);
    EXPECT_DOUBLE_EQ(lineAt(0)->ve().y, -6.0);
}

TEST_F(LineTest, TooShortMakesNothing) {
    CKOpInLine* op = startLine(1092, false);
    ASSERT_NE(op, nullptr);
    // 4000 pixels per unit: two pixels are 0.0005.
    setScale(4000.0, {1e3, 1e3});
    const QPoint at = toView({1e3, 1e3});
    clickAtPixel(at);
    clickAtPixel(at + QPoint(2, 0));
    EXPECT_EQ(entityCount(), 0);
    // The refused click leaves the command in step 1 with its start point, so the next click still
    // measures from the first pixel and can complete the line.
    EXPECT_EQ(op->ckGetPoint(), 1);
    // Twenty pixels (0.005) make a line.
    clickAtPixel(at + QPoint(20, 0));
    EXPECT_EQ(entityCount(), 1);
}

TEST_F(LineTest, UndoAndRedoWalkTheRun) {
    CKOpInLine* op = startLine(1091, false);
    ASSERT_NE(op, nullptr);
    const tagDVT2D pts[] = {{-40, -20}, {0, -20}, {10, 30}, {50, 30}};
    for (const tagDVT2D& p : pts) clickAt(p);
    ASSERT_EQ(entityCount(), 3);
    ASSERT_EQ(op->ckGetPoint(), 1);
    auto start = [&] { return op->m_pvtPoint[0]; };
    EXPECT_DOUBLE_EQ(start().x, 50);
    // Four clicks made three lines, and the run now starts at pts[3]. Undo takes back one line and
    // moves the start to that line's own start: with k = 2 two lines remain and the start is
    // pts[2], with k = 0 it is the first click.
    for (int k = 2; k >= 0; --k) {
        command(ID_EDIT_UNDO);
        EXPECT_EQ(entityCount(), k);
        EXPECT_DOUBLE_EQ(start().x, pts[k].x) << k;
        EXPECT_DOUBLE_EQ(start().y, pts[k].y) << k;
    }
    for (int k = 1; k <= 3; ++k) {
        command(ID_EDIT_REDO);
        EXPECT_EQ(entityCount(), k);
        EXPECT_DOUBLE_EQ(start().x, pts[k].x) << k;
        EXPECT_DOUBLE_EQ(start().y, pts[k].y) << k;
    }
    // The run goes on from there.
    clickAt({50, 60});
    EXPECT_EQ(entityCount(), 4);
    // The new line begins at y = 30, the y of pts[3], which shows that redo restored the start
    // point together with the lines.
    EXPECT_DOUBLE_EQ(lineAt(3)->vs().y, 30);
}

TEST_F(LineTest, TangentEndsAndPerpendiculars) {
    CKOpInLine* op = startLine(1091, false);
    ASSERT_NE(op, nullptr);
    // A circle of radius 20 about (40, 0).
    base()->ckOnCmdBegin(1, 0, nullptr);
    // The circle is added between its own begin and end calls, outside the line command's clicks,
    // to serve as a reference for the tangents.
    group()->ckInc(new CZlCirc({40, 0}, 20), 1, 0, nullptr);
    base()->ckOnCmdEnd(1, nullptr);
    ASSERT_EQ(entityCount(), 1);
    clickAt({-40, 0});
    // Shift on the circle's top: the end touches the circle.
    clickAt({40, 20}, Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_EQ(entityCount(), 2);
    const CZlLine* first = lineAt(1);
    const tagDVT2D t = first->ve();
    EXPECT_NEAR(lengthOf({40, 0}, t), 20, 1e-9);
    // A tangent is perpendicular to the radius at the touching point, so this product is zero. The
    // end is not the clicked top of the circle: from (-40, 0), 80 away from the centre, it lies at
    // x = 40 - 400 / 80 = 35 and y about 19.36.
    EXPECT_NEAR((t.x - 40) * (t.x - first->vs().x) + t.y * (t.y - first->vs().y), 0.0, 1e-6);
    // The next line starts tangent to the same circle.
    EXPECT_EQ(op->m_bStartTangent, 1);
    // The start was left open on the circle and is settled only by this click. The line leaves the
    // circle where it is tangent towards (40, 80), and the flag is cleared once the line exists.
    clickAt({40, 80});
    ASSERT_EQ(entityCount(), 3);
    const CZlLine* second = lineAt(2);
    EXPECT_NEAR(lengthOf({40, 0}, second->vs()), 20, 1e-9);
    const double dot = (second->vs().x - 40) * (second->ve().x - second->vs().x) + second->vs().y * (second->ve().y - second->vs().y);
    EXPECT_NEAR(dot, 0.0, 1e-6);
    EXPECT_EQ(op->m_bStartTangent, 0);

    // Perpendicular to a line: the foot from the start; from a start on the line nothing.
    CKOpInLine* single = startLine(1092, false);
    ASSERT_NE(single, nullptr);
    const int ref = addLine({-100, -50}, {100, -50});
    clickAt({10, -20});
    clickAt({60, -50}, Qt::LeftButton, Qt::ShiftModifier);
    // ref is the index of the reference line, so the new line is ref + 1 and the count ref + 2.
    // Its end is the foot of (10, -20) on y = -50, which is (10, -50), although the click was at x
    // = 60.
    ASSERT_EQ(entityCount(), ref + 2);
    EXPECT_NEAR(lineAt(ref + 1)->ve().x, 10, 1e-9);
    EXPECT_NEAR(lineAt(ref + 1)->ve().y, -50, 1e-9);
    clickAt({-30, -50});
    clickAt({60, -50}, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(entityCount(), ref + 2);
    // From (-30, -50) the foot is the start itself, which would give a line without length.
    // Nothing is made, and the command keeps waiting for an end point.
    EXPECT_EQ(single->ckGetPoint(), 1);
}

TEST_F(LineTest, RightClickEndsTheRunThenTheCommand) {
    CKOpInLine* op = startLine(1091, false);
    ASSERT_NE(op, nullptr);
    clickAt({0, 0});
    clickAt({30, 0});
    ASSERT_EQ(op->ckGetPoint(), 1);
    EXPECT_TRUE(op->ckIsEnableTermpoint());
    clickAt({30, 10}, Qt::RightButton);
    spin(0);
    ASSERT_EQ(current(), op);
    EXPECT_EQ(op->ckGetPoint(), 0);
    EXPECT_EQ(entityCount(), 1);
    clickAt({30, 10}, Qt::RightButton);
    spin(20);
    // op may already be destroyed by now, so its address is compared and nothing is read through
    // it.
    EXPECT_NE(dynamic_cast<CKOpInLine*>(current()), op);
}

TEST_F(LineTest, RelativeInputTypedThroughTheBar) {
    CKOpInLine* op = startLine(1091);
    ASSERT_NE(op, nullptr);
    auto* relative = ctrl(25);
    ASSERT_NE(relative, nullptr);
    QTest::mouseClick(relative, Qt::LeftButton, {}, QPoint(5, relative->height() / 2));
    spin(0);
    ASSERT_EQ(op->m_bRelative, 1);
    EXPECT_EQ(op->m_bAngleFix, 1);
    EXPECT_EQ(op->m_dAngle, 90.0);
    // Relative mode has just changed the command's state, so the bar is filled again before
    // anything is typed into it.
    showTables(op);
    // Typing a distance before any click only sets the start.
    moveTo({10, 10});
    ASSERT_TRUE(typeBar(167, QStringLiteral("50")));
    EXPECT_EQ(entityCount(), 0);
    ASSERT_EQ(op->ckGetPoint(), 1);
    EXPECT_DOUBLE_EQ(op->m_pvtPoint[0].x, 10);
    // A click in step 1 does nothing; a typed distance ends the line towards the pointer.
    clickAt({40, 15});
    EXPECT_EQ(entityCount(), 0);
    // From the start (10, 10) this pointer lies at about 9.5 degrees, which the 90-degree step
    // takes to 0. The typed 50 therefore ends the line at (60, 10).
    moveTo({40, 15});
    ASSERT_TRUE(typeBar(167, QStringLiteral("50")));
    ASSERT_EQ(entityCount(), 1);
    EXPECT_DOUBLE_EQ(lineAt(0)->ve().x, 60);
    EXPECT_DOUBLE_EQ(lineAt(0)->ve().y, 10);
    // Seen from (60, 10) the pointer is at about -99.5 degrees and goes to -90, so the typed 30
    // ends at (60, -20).
    moveTo({55, -20});
    ASSERT_TRUE(typeBar(167, QStringLiteral("30")));
    ASSERT_EQ(entityCount(), 2);
    EXPECT_DOUBLE_EQ(lineAt(1)->ve().x, 60);
    EXPECT_DOUBLE_EQ(lineAt(1)->ve().y, -20);
}

TEST_F(LineTest, ConstrainedLinesShown) {
    CKOpInLine* op = startLine(1091, false);
    ASSERT_NE(op, nullptr);
    op->ckSetAngleFix(1, 30);
    op->ckSetLengthFix(1, 40);
    tagDVT2D at{-60, -40};
    clickAt(at);
    const tagDVT2D pointers[] = {{0, -40}, {20, 20}, {-40, 40}, {-80, 0}, {-20, -60}};
    for (const tagDVT2D& p : pointers) clickAt(p);
    EXPECT_EQ(entityCount(), 5);
    for (int i = 0; i < entityCount(); ++i) {
        EXPECT_NEAR(lengthOf(lineAt(i)->vs(), lineAt(i)->ve()), 40, 1e-9);
        // The remainder accepts a multiple of 30 in either sense of rotation. It shows that the
        // constraint held, not which multiple the pointer selected.
        EXPECT_NEAR(std::remainder(degreesOf(lineAt(i)->vs(), lineAt(i)->ve()), 30.0), 0.0, 1e-9);
    }
    // The run is still open, so this move leaves a rubber band to be drawn beside the finished
    // lines. The picture is saved for viewing and not compared with anything.
    moveTo({10, -30});
    view->repaint();
    const QImage picture = view->grab().toImage();
    EXPECT_TRUE(picture.save(tvtest::artifactPath(QStringLiteral("opline_constrained.png"))));
}

} // namespace
