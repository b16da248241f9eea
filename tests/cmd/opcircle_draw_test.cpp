// The circle (1102, 1108) and arc (1122, 1128) commands started from their command table rows,
// driven by clicks in the drawing window and by typing into their option bar, checked in the
// drawing database with undo; the constructions on their own at several scales; the style load
// through the file chooser hook.

#include "rbar_support.h"

#include "cmd/app/doc.h"
#include "cmd/app/main_frame.h"
#include "cmd/app/menu_keys_res.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "cmd/ops/draw/op_in_circle.h"
#include "cmd/ops/draw/op_in_line.h"
#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/geom/mvar.h"
#include "platform/dialogs.h"
#include "tests/support/test_env.h"
#include "ui/files/sty_file_dialog.h"
#include "ui/kit/frame_ids.h"
#include "ui/kit/kit_res.h"
#include "ui/settings/profile_init.h"
#include "ui/settings/profile_work_memo.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <random>
#include <numbers>

namespace {


double dist(const tagDVT2D& a, const tagDVT2D& b) { return std::hypot(a.x - b.x, a.y - b.y); }

class CircleTest : public rbartest::CommandBarTest {
protected:
    void SetUp() override {
        CommandBarTest::SetUp();
        if (HasFatalFailure()) return;
        setScale(20.0);
    }
    void TearDown() override {
        CommandBarTest::TearDown();
    }
    // The command of the row, with its option bar in pane 6.
    template <class Op = CKOpInCircle>
    Op* startRow(UINT id) {
        if (bar) {
            bar->m_pOperate = nullptr;
            delete bar.data();
        }
        EXPECT_TRUE(doc->ckNewOpCommand(id, doc, 0));
        spin(0);
        auto* op = dynamic_cast<Op*>(current());
        if (op) {
            makeBar();
            bar->m_pOperate = op;
            commandBar() = bar;
            showTables(op);
        }
        return op;
    }
    void showTables(CKOperate* op) {
        bar->ckSetItemDef(op->ckGetSelRBarDef(), op->ckGetRBarDef(), 1);
        op->ckUpdateRBar(0, 0);
        spin(0);
    }
    CZlCirc* circAt(int i) const { return dynamic_cast<CZlCirc*>(entity(i)); }
    CZlArc* arcAt(int i) const { return dynamic_cast<CZlArc*>(entity(i)); }
    // The last entity is a circle about centre of radius r; undo removes it (one step).
    void expectCircleAndUndo(const tagDVT2D& centre, double r, int before) {
        ASSERT_EQ(entityCount(), before + 1);
        const CZlCirc* c = circAt(before);
        ASSERT_NE(c, nullptr);
        EXPECT_NEAR(c->vc.x, centre.x, 1e-9);
        EXPECT_NEAR(c->vc.y, centre.y, 1e-9);
        EXPECT_NEAR(c->r, r, 1e-9);
        command(ID_EDIT_UNDO);
        EXPECT_EQ(entityCount(), before);
    }
};

// ---- the constructions alone ----

TEST(CircleConstructions, PointConstructionsAtEveryScale) {
    std::mt19937 rng(66);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE(scale);
        for (int k = 0; k < 200; ++k) {
            const tagDVT2D c{unit(rng) * scale, unit(rng) * scale};
            const double r = (0.1 + std::fabs(unit(rng))) * scale;
            auto on = [&](double a) { return tagDVT2D{c.x + r * std::cos(a), c.y + r * std::sin(a)}; };
            const double a0 = unit(rng) * std::numbers::pi, a1 = a0 + 0.3 + std::fabs(unit(rng)) * 2, a2 = a1 + 0.3 + std::fabs(unit(rng));
            const tagDVT2D A = on(a0), B = on(a1), C = on(a2);
            const double tol = 1e-7 * (scale + r);
            CZlCirc out;
            ASSERT_TRUE(kCircleBy3Points(A, B, C, out));
            EXPECT_NEAR(out.vc.x, c.x, tol);
            EXPECT_NEAR(out.vc.y, c.y, tol);
            EXPECT_NEAR(out.r, r, tol);
            // Radius through two points: the centre to the left of A to B.
            ASSERT_TRUE(kCircleByRadius2Points(r, A, B, out));
            EXPECT_NEAR(dist(out.vc, A), r, tol);
            EXPECT_NEAR(dist(out.vc, B), r, tol);
            const double side = (B.x - A.x) * (out.vc.y - A.y) - (B.y - A.y) * (out.vc.x - A.x);
            EXPECT_GE(side, -tol * scale);
            // The diameter and the centre-point circles.
            ASSERT_TRUE(kCircleByDiameter(A, on(a0 + std::numbers::pi), out));
            EXPECT_NEAR(out.r, r, tol);
            ASSERT_TRUE(kCircleByCentrePoint(c, C, out));
            EXPECT_NEAR(out.r, r, tol);
        }
    }
}

TEST(CircleConstructions, DegenerateInputsFail) {
    CZlCirc out;
    out.vc = {7, 7};
    out.r = 3;
    struct Case {
        const char* what;
        int made;
    };
    const Case cases[] = {
        {"collinear", kCircleBy3Points({0, 0}, {1, 0}, {2, 0}, out)},
        {"coincident neighbours", kCircleBy3Points({0, 0}, {0, 5e-7}, {2, 3}, out)},
        {"zero radius", kCircleByCentreRadius(5e-7, {0, 0}, out)},
        {"point on the centre", kCircleByCentrePoint({1, 1}, {1, 1 + 1e-7}, out)},
        {"diameter of one point", kCircleByDiameter({4, 4}, {4, 4}, out)},
        {"chord longer than the diameter", kCircleByRadius2Points(5, {0, 0}, {12, 0}, out)},
        {"radius through one point", kCircleByRadius2Points(5, {0, 0}, {0, 0}, out)},
        {"no tangent entity", kCircleByCentreTangent({0, 0}, {1, 1}, nullptr, out, nullptr)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.made, 0) << c.what;
    // A failed construction leaves the circle as it was.
    EXPECT_EQ(out.vc.x, 7.0);
    EXPECT_EQ(out.r, 3.0);
    // Tangency: a chord of exactly the diameter gives the midpoint.
    ASSERT_TRUE(kCircleByRadius2Points(5, {0, 0}, {10, 0}, out));
    EXPECT_NEAR(out.vc.x, 5, 1e-12);
    EXPECT_NEAR(out.vc.y, 0, 1e-12);
}

TEST(CircleConstructions, TangentWrappersOnLinesAtEveryScale) {
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE(s);
        CZlLine bottom, left, right;
        bottom.vs() = {-10 * s, 0};
        bottom.ve() = {10 * s, 0};
        left.vs() = {-4 * s, -10 * s};
        left.ve() = {-4 * s, 10 * s};
        right.vs() = {4 * s, -10 * s};
        right.ve() = {4 * s, 10 * s};
        const double tol = 1e-6 * s;
        CZlCirc out;
        tagDVT2D touch{0, 0};
        // Centre (0, 3s) touching the bottom line: radius 3s, touching at (0, 0).
        ASSERT_TRUE(kCircleByCentreTangent({0, 3 * s}, {s, 0}, &bottom, out, &touch));
        EXPECT_NEAR(out.r, 3 * s, tol);
        EXPECT_NEAR(touch.x, 0, tol);
        // Radius 2s in the corner of the left and bottom lines: centre (-2s, 2s).
        ASSERT_TRUE(kCircleByRadius2Tangents(2 * s, {-4 * s, s}, {-3 * s, 0}, &left, &bottom, out));
        EXPECT_NEAR(out.vc.x, -2 * s, tol);
        EXPECT_NEAR(out.vc.y, 2 * s, tol);
        EXPECT_NEAR(out.r, 2 * s, tol);
        // Three lines: the circle touching all three, radius 4s, centre (0, 4s).
        ASSERT_TRUE(kCircleBy3Tangents({-4 * s, 3 * s}, {0, 0}, {4 * s, 3 * s}, &left, &bottom, &right, out));
        EXPECT_NEAR(out.vc.x, 0, tol);
        EXPECT_NEAR(out.vc.y, 4 * s, tol);
        EXPECT_NEAR(out.r, 4 * s, tol);
        // Through (±2s, 4s) touching the bottom line.
        ASSERT_TRUE(kCircleBy2PointsTangent({-2 * s, 4 * s}, {2 * s, 4 * s}, {0, 0}, &bottom, out));
        EXPECT_NEAR(out.r, out.vc.y, tol);
        EXPECT_NEAR(dist(out.vc, {2 * s, 4 * s}), out.r, tol);
        // Radius 2s through (0, 3s) touching the bottom line.
        ASSERT_TRUE(kCircleByRadiusTangentPoint(2 * s, {0, 0}, {0, 3 * s}, &bottom, out));
        EXPECT_NEAR(out.vc.y, 2 * s, tol);
        EXPECT_NEAR(dist(out.vc, {0, 3 * s}), 2 * s, tol);
        // Zero radius never reaches the construction.
        EXPECT_FALSE(kCircleByRadius2Tangents(0, {-4 * s, s}, {-3 * s, 0}, &left, &bottom, out));
    }
}

TEST(CircleConstructions, ArcEndsByDirection) {
    CZlArc arc;
    arc.vc() = {1, 1};
    arc.r = 2;
    const tagDVT2D dirs[2] = {{1, 5}, {-9, 1}};
    ASSERT_TRUE(kSetArcEndsByDir(arc, dirs));
    EXPECT_NEAR(arc.vs().x, 1, 1e-12);
    EXPECT_NEAR(arc.vs().y, 3, 1e-12);
    EXPECT_NEAR(arc.ve().x, -1, 1e-12);
    // A direction from the centre itself, or the end in the start's direction, fails.
    const tagDVT2D atCentre[2] = {{1, 1}, {3, 1}};
    EXPECT_FALSE(kSetArcEndsByDir(arc, atCentre));
    const tagDVT2D same[2] = {{1, 5}, {1, 9}};
    EXPECT_FALSE(kSetArcEndsByDir(arc, same));
}

// ---- the rows, the bar and the menus ----

TEST_F(CircleTest, RowsMakeTheCommandsWithTheirBarsAndMenus) {
    struct Row {
        UINT id;
        bool arc, compass;
        const char16_t* name;
        const char16_t* prompt;
        UINT endCmd;
    };
    const Row rows[] = {{1102, false, true, u"円", u"中心点を指定して下さい", 1922},
                        {1108, false, false, u"円", u"円周上の任意点を指定して下さい", 1922},
                        {1122, true, true, u"円弧", u"中心点を指定して下さい", 1923},
                        {1128, true, false, u"円弧", u"円周上の任意点を指定して下さい", 1923}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        CKOpInCircle* op = startRow(r.id);
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(dynamic_cast<CKOpInArc*>(op) != nullptr, r.arc);
        EXPECT_EQ(op->ckIsCompass() != 0, r.compass);
        QString name, prompt;
        op->ckGetCmdName(name);
        op->ckGetStepMessage(prompt);
        EXPECT_EQ(name, QString::fromUtf16(r.name));
        EXPECT_EQ(prompt, QString::fromUtf16(r.prompt));
        for (int id : {91, 99, 98, 97, 135, 60, 51, 46, 164}) EXPECT_NE(ctrl(id), nullptr) << id;
        EXPECT_EQ(ctrl(7) != nullptr, r.compass);
        EXPECT_EQ(ctrl(23) != nullptr, !r.compass);
        std::unique_ptr<QMenu> popup(ckLoadMenu(op->ckGetPopupMenuID(), FALSE));
        ASSERT_NE(popup, nullptr);
        std::vector<int> ids;
        for (QAction* a : popup->actions()[0]->menu()->actions()) ids.push_back(tvui::GetDlgCtrlID(a));
        EXPECT_EQ(ids, r.arc ? (std::vector<int>{1122, 1128}) : (std::vector<int>{1102, 1108}));
        std::unique_ptr<QMenu> end(ckLoadMenu(op->ckGetEndMenuID(), FALSE));
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(UINT(tvui::GetDlgCtrlID(end->actions()[0]->menu()->actions()[0])), r.endCmd);
    }
    // The end commands' strings.
    QString tip;
    ASSERT_TRUE(tvui::LoadResString(1922, tip));
    EXPECT_TRUE(tip.endsWith(QStringLiteral("\n終了/円")));
    ASSERT_TRUE(tvui::LoadResString(1923, tip));
    EXPECT_TRUE(tip.endsWith(QStringLiteral("\n終了/円弧")));
}

// ---- the circle table ----

TEST_F(CircleTest, CompassCircleShowsTheRadiusWhileMoving) {
    CKOpInCircle* op = startRow(1102);
    ASSERT_NE(op, nullptr);
    clickAt({0, 0});
    ASSERT_EQ(op->ckGetPoint(), 1);
    moveTo({3, 4});
    double shown = 0;
    ASSERT_TRUE(ckExLength2(op, 1, 164, shown));
    EXPECT_NEAR(shown, 5, 1e-9);
    EXPECT_TRUE(op->m_bPreviewOK);
    clickAt({3, 4});
    EXPECT_EQ(op->ckGetPoint(), 0);
    expectCircleAndUndo({0, 0}, 5, 0);
}

TEST_F(CircleTest, RulerCircleTable) {
    struct Case {
        const char* what;
        const char* lock;           // typed into the radius box before the clicks, or null
        std::vector<tagDVT2D> clicks;
        bool finish;                // "終了" after the clicks
        bool made;
        tagDVT2D centre;
        double r;
        int stepAfter;              // the step when nothing was made
    };
    const Case cases[] = {
        {"three points", nullptr, {{0, 0}, {2, 0}, {1, 1}}, false, true, {1, 0}, 1, 0},
        {"collinear third ignored", nullptr, {{0, 0}, {2, 0}, {4, 0}}, false, false, {}, 0, 2},
        {"locked 5, chord 6", "5", {{0, 0}, {6, 0}}, false, true, {3, 4}, 5, 0},
        {"locked 5, chord 12 ignored", "5", {{0, 0}, {12, 0}}, false, false, {}, 0, 1},
        {"finish on two points", nullptr, {{0, 0}, {4, 0}}, true, true, {2, 0}, 2, 0},
        {"second point on the first ignored", nullptr, {{1, 1}, {1, 1}}, false, false, {}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKOpInCircle* op = startRow(1108);
        ASSERT_NE(op, nullptr);
        if (c.lock) {
            ASSERT_TRUE(typeBar(164, QString::fromLatin1(c.lock)));
            EXPECT_EQ(op->m_bRadiusLock, 1);
        }
        for (const tagDVT2D& p : c.clicks) clickAt(p);
        if (c.finish) {
            showTables(op);
            ASSERT_TRUE(op->ckIsEnableTermpoint());
            ASSERT_TRUE(clickBar(23));
        }
        if (c.made) {
            EXPECT_EQ(op->ckGetPoint(), 0);
            expectCircleAndUndo(c.centre, c.r, 0);
            // The ruler keeps its lock.
            if (c.lock) {
                EXPECT_EQ(op->m_bRadiusLock, 1);
            }
        } else {
            EXPECT_EQ(entityCount(), 0);
            EXPECT_EQ(op->ckGetPoint(), c.stepAfter);
        }
    }
    // The compass ignores a second point on the centre too.
    CKOpInCircle* compass = startRow(1102);
    ASSERT_NE(compass, nullptr);
    clickAt({2, 2});
    clickAt({2, 2});
    EXPECT_EQ(entityCount(), 0);
    EXPECT_EQ(compass->ckGetPoint(), 1);
}

TEST_F(CircleTest, TangentInputsAndTheirHighlight) {
    const int line = addLine({-15, 4}, {15, 4});
    // Ruler: a point, Shift on the line, "終了": the diameter to the foot (0, 4).
    CKOpInCircle* ruler = startRow(1108);
    ASSERT_NE(ruler, nullptr);
    clickAt({0, 0});
    clickAt({1, 4}, Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_EQ(ruler->ckGetPoint(), 2);
    EXPECT_EQ(ruler->m_aKind[1], CKOpInCircle::KIND_TANGENT);
    EXPECT_NE(ruler->m_pTanCopy1, nullptr);
    showTables(ruler);
    ASSERT_TRUE(clickBar(23));
    expectCircleAndUndo({0, 2}, 2, line + 1);
    EXPECT_EQ(ruler->m_pTanCopy1, nullptr);

    // Backing out a tangent input drops its highlight; the entity must be picked again.
    clickAt({1, 4}, Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_EQ(ruler->ckGetPoint(), 1);
    EXPECT_NE(ruler->m_pTanCopy0, nullptr);
    EXPECT_EQ(ruler->ckGetUndoMode(), 1);
    clickAt({5, -5}, Qt::RightButton);
    spin(0);
    EXPECT_EQ(ruler->ckGetPoint(), 0);
    EXPECT_EQ(ruler->m_pTanCopy0, nullptr);
    EXPECT_EQ(ruler->m_navi.m_pcTanEnt[0], nullptr);
    EXPECT_EQ(ruler->m_aKind[0], CKOpInCircle::KIND_POINT);
    EXPECT_EQ(ruler->ckGetUndoMode(), 0);

    // Compass: Shift held over the line previews the touching circle; released before the
    // click, the click is a point.
    CKOpInCircle* compass = startRow(1102);
    ASSERT_NE(compass, nullptr);
    clickAt({0, 0});
    moveTo({3, 4}, Qt::ShiftModifier);
    EXPECT_EQ(compass->ckGetPmodeFlags(), 2u);
    EXPECT_TRUE(compass->m_bPreviewOK);
    EXPECT_NEAR(compass->m_circ.r, 4, 1e-9);
    clickAt({3, 4});
    expectCircleAndUndo({0, 0}, 5, line + 1);
    // With Shift at the click it touches the line.
    clickAt({0, 0});
    clickAt({3, 4}, Qt::LeftButton, Qt::ShiftModifier);
    expectCircleAndUndo({0, 0}, 4, line + 1);
    // Shift over nothing: no entity, the click is ignored.
    clickAt({0, 0});
    clickAt({3, -6}, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(entityCount(), line + 1);
    EXPECT_EQ(compass->ckGetPoint(), 1);
}

TEST_F(CircleTest, TypedRadiusLockAndRepeat) {
    // 20 before the first click: the lock, one circle at the centre click, then unlocked.
    CKOpInCircle* op = startRow(1102);
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(typeBar(164, QStringLiteral("20")));
    EXPECT_EQ(op->m_bRadiusLock, 1);
    EXPECT_EQ(op->ckGetInputCount(), 1);
    clickAt({1, 2});
    ASSERT_EQ(entityCount(), 1);
    EXPECT_NEAR(circAt(0)->r, 20, 1e-9);
    EXPECT_EQ(op->m_bRadiusLock, 0);
    EXPECT_EQ(op->ckGetPoint(), 0);
    // The next click is a centre again.
    clickAt({0, 0});
    EXPECT_EQ(entityCount(), 1);
    EXPECT_EQ(op->ckGetPoint(), 1);

    // With repeat, every centre click makes a circle of 20.
    op = startRow(1102);
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(clickBar(7));
    ASSERT_EQ(op->m_bRepeat, 1);
    ASSERT_TRUE(typeBar(164, QStringLiteral("20")));
    EXPECT_EQ(op->m_nRepeatFrom, 1);
    const int before = entityCount();
    for (const tagDVT2D& p : {tagDVT2D{-5, 0}, tagDVT2D{5, 0}, tagDVT2D{0, 5}}) clickAt(p);
    ASSERT_EQ(entityCount(), before + 3);
    for (int i = before; i < before + 3; ++i) EXPECT_NEAR(circAt(i)->r, 20, 1e-9);
    EXPECT_EQ(op->m_bRadiusLock, 1);
    // Each circle is its own undo step.
    command(ID_EDIT_UNDO);
    EXPECT_EQ(entityCount(), before + 2);

    // Repeat begun by a click: concentric circles about the first centre.
    op = startRow(1102);
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(clickBar(7));
    const int first = entityCount();
    clickAt({2, 1});
    clickAt({5, 1});
    clickAt({2, 8});
    ASSERT_EQ(entityCount(), first + 2);
    for (int i = first; i < first + 2; ++i) {
        EXPECT_NEAR(circAt(i)->vc.x, 2, 1e-9);
        EXPECT_NEAR(circAt(i)->vc.y, 1, 1e-9);
    }
    EXPECT_NEAR(circAt(first)->r, 3, 1e-9);
    EXPECT_NEAR(circAt(first + 1)->r, 7, 1e-9);
    EXPECT_EQ(op->ckGetPoint(), 1);
    // Repeat off: back to step 0 after the next circle.
    ASSERT_TRUE(clickBar(7));
    clickAt({2, 5});
    EXPECT_EQ(entityCount(), first + 3);
    EXPECT_EQ(op->ckGetPoint(), 0);
}

TEST_F(CircleTest, DiameterDisplayAndTypedValues) {
    CKOpInCircle* op = startRow(1102);
    ASSERT_NE(op, nullptr);
    op->ckSetCmdValue(101, 0, 0);
    ASSERT_EQ(op->m_bDiameter, 1);
    showTables(op);
    ASSERT_NE(ctrl(166), nullptr);
    EXPECT_EQ(ctrl(164), nullptr);
    ASSERT_TRUE(typeBar(166, QStringLiteral("10")));
    EXPECT_EQ(op->m_bRadiusLock, 1);
    EXPECT_NEAR(op->m_dRadius, 5, 1e-12);
    clickAt({3, 3});
    expectCircleAndUndo({3, 3}, 5, 0);
    // Unlocked, the diameter box follows the pointer with twice the radius.
    clickAt({0, 0});
    moveTo({0, 6});
    double radius = 0;
    ASSERT_TRUE(ckExDiameter(op, 1, 166, radius));
    EXPECT_NEAR(radius, 6, 1e-9);
    // A typed value after the centre makes the circle at once.
    ASSERT_TRUE(typeBar(166, QStringLiteral("8")));
    expectCircleAndUndo({0, 0}, 4, 0);
}

TEST_F(CircleTest, RadiusTypedWhileItCannotBeLocked) {
    // Compass with tangent input on: the lock is refused and the value is a radius input of
    // step 1: the circle of that radius about the centre.
    CKOpInCircle* op = startRow(1102);
    ASSERT_NE(op, nullptr);
    clickAt({1, 1});
    ASSERT_TRUE(clickBar(51));
    ASSERT_EQ(op->m_bTangentMode, 1);
    EXPECT_FALSE(op->ckMayLockNow());
    ASSERT_TRUE(typeBar(164, QStringLiteral("7")));
    EXPECT_EQ(op->m_bRadiusLock, 0);
    expectCircleAndUndo({1, 1}, 7, 0);
    EXPECT_EQ(op->m_aKind[1], CKOpInCircle::KIND_POINT);
    EXPECT_EQ(op->ckGetPoint(), 0);
    ASSERT_TRUE(clickBar(51));

    // Where no construction takes a radius (after a diameter end) the value changes nothing.
    CKOpInCircle* ruler = startRow(1108);
    ASSERT_NE(ruler, nullptr);
    clickAt({0, 0});
    ruler->m_aKind[0] = CKOpInCircle::KIND_DIAMETER;
    ASSERT_FALSE(ruler->ckIsRadiusLockAllowed());
    const double kept = ruler->m_dRadius;
    ASSERT_TRUE(typeBar(164, QStringLiteral("9")));
    EXPECT_EQ(entityCount(), 0);
    EXPECT_EQ(ruler->ckGetPoint(), 1);
    EXPECT_EQ(ruler->m_aKind[1], CKOpInCircle::KIND_POINT);
    EXPECT_EQ(ruler->m_dRadius, kept);
    EXPECT_EQ(ruler->m_bRadiusLock, 0);
}

TEST_F(CircleTest, PacketValuesAreClamped) {
    CKOpInCircle* op = startRow(1108);
    ASSERT_NE(op, nullptr);
    CKCmdPack pack(CKCmdPack::kLoad, 0, 1108);
    pack.m_pValues->ckSetValue(0, 1);
    pack.m_pValues->ckSetValue(1, 1);
    pack.m_pValues->ckSetValue(2, 7);
    pack.m_pValues->ckSetValue(3, -3);
    op->ckOnCmdParam(&pack);
    EXPECT_EQ(op->m_bRadiusLock, 1);
    EXPECT_EQ(op->m_bRepeat, 0) << "the ruler never repeats";
    EXPECT_EQ(op->m_bDiameter, 0);
    EXPECT_EQ(op->m_dRadius, 100.0);
    EXPECT_EQ(op->m_circ.r, 100.0);
}

// ---- the arc table ----

TEST_F(CircleTest, ArcTable) {
    CKOpInArc* op = startRow<CKOpInArc>(1122);
    ASSERT_NE(op, nullptr);
    clickAt({0, 0});
    clickAt({10, 0});
    ASSERT_EQ(op->ckGetPoint(), 2);
    EXPECT_TRUE(op->ckIsArcPhase());
    EXPECT_EQ(op->m_nArcPhase, 0);
    EXPECT_EQ(group()->thisEntTmp(), &op->m_circ);
    EXPECT_EQ(entityCount(), 0);
    QString prompt;
    op->ckGetStepMessage(prompt);
    EXPECT_EQ(prompt, QStringLiteral("弧の開始点を入力して下さい"));
    showTables(op);
    ASSERT_NE(ctrl(174), nullptr);
    clickAt({0, 5});
    ASSERT_EQ(op->ckGetPoint(), 3);
    moveTo({-3, 0});
    EXPECT_NEAR(op->m_dArcLength, 15.708, 1e-3);
    double end = 0;
    ASSERT_TRUE(ckExAngle(op, 1, 175, end));
    EXPECT_NEAR(end, 180, 1e-9);
    clickAt({-3, 0});
    ASSERT_EQ(entityCount(), 1);
    CZlArc* arc = arcAt(0);
    ASSERT_NE(arc, nullptr);
    EXPECT_NEAR(arc->r, 10, 1e-9);
    EXPECT_NEAR(arc->vs().x, 0, 1e-9);
    EXPECT_NEAR(arc->vs().y, 10, 1e-9);
    EXPECT_NEAR(arc->ve().x, -10, 1e-9);
    EXPECT_NEAR(arc->ve().y, 0, 1e-9);
    EXPECT_EQ(arc->dir, 1);
    EXPECT_NEAR(arc->ckCalLength(), 15.70796, 1e-4);
    EXPECT_EQ(group()->thisEntTmp(), nullptr);
    EXPECT_EQ(op->ckGetPoint(), 0);
    command(ID_EDIT_UNDO);
    EXPECT_EQ(entityCount(), 0);

    // The end at (0, -1): 90 to 270 counter-clockwise.
    for (const tagDVT2D& p : {tagDVT2D{0, 0}, tagDVT2D{10, 0}, tagDVT2D{0, 5}, tagDVT2D{0, -1}}) clickAt(p);
    ASSERT_EQ(entityCount(), 1);
    EXPECT_NEAR(arcAt(0)->ve().y, -10, 1e-9);
    EXPECT_NEAR(arcAt(0)->ckCalLength(), 10 * std::numbers::pi, 1e-9);
    // An end in the start's direction is ignored.
    for (const tagDVT2D& p : {tagDVT2D{0, 0}, tagDVT2D{10, 0}, tagDVT2D{0, 5}, tagDVT2D{0, 8}}) clickAt(p);
    EXPECT_EQ(entityCount(), 1);
    EXPECT_EQ(op->ckGetPoint(), 3);

    // The ruler arc: two points and "終了" give the circle on the diameter, then the ends.
    CKOpInArc* ruler = startRow<CKOpInArc>(1128);
    ASSERT_NE(ruler, nullptr);
    clickAt({0, 0});
    clickAt({4, 0});
    ASSERT_TRUE(clickBar(23));
    ASSERT_TRUE(ruler->ckIsArcPhase());
    EXPECT_EQ(ruler->m_aKind[0], CKOpInCircle::KIND_DIAMETER);
    EXPECT_NEAR(ruler->m_circ.vc.x, 2, 1e-9);
    EXPECT_NEAR(ruler->m_circ.r, 2, 1e-9);
    clickAt({4, 0});
    clickAt({2, 2});
    ASSERT_EQ(entityCount(), 2);
    EXPECT_NEAR(arcAt(1)->vs().x, 4, 1e-9);
    EXPECT_NEAR(arcAt(1)->ve().y, 2, 1e-9);
    EXPECT_EQ(ruler->m_aKind[0], CKOpInCircle::KIND_POINT);
    EXPECT_EQ(ruler->ckGetPoint(), 0);
}

TEST_F(CircleTest, ArcValuesTypedAndShown) {
    CKOpInArc* op = startRow<CKOpInArc>(1122);
    ASSERT_NE(op, nullptr);
    clickAt({0, 0});
    clickAt({10, 0});
    showTables(op);
    ASSERT_NE(ctrl(174), nullptr);
    ASSERT_NE(ctrl(175), nullptr);
    // The start and end boxes cannot be locked.
    for (int id : {174, 175}) {
        BOOL on = 1;
        ckExCheck(op, 0, id, on);
        op->OnCmdMsg(UINT(id), CN_COMMAND, nullptr);
        BOOL now = 1;
        ckExCheck(op, 1, id, now);
        EXPECT_FALSE(now) << id;
    }
    // A start angle of 0 typed: the start point (cx + r, cy), the focus on 175.
    ASSERT_TRUE(typeBar(174, QStringLiteral("0")));
    ASSERT_EQ(op->ckGetPoint(), 3);
    EXPECT_NEAR(op->m_arc.vs().x, 10, 1e-9);
    EXPECT_NEAR(op->m_arc.vs().y, 0, 1e-9);
    EXPECT_TRUE(ctrl(175)->hasFocus() || ctrl(175)->isAncestorOf(QApplication::focusWidget()));
    // Right click: back to the start step; a second leaves the arc phase.
    clickAt({5, 5}, Qt::RightButton);
    spin(0);
    EXPECT_EQ(op->ckGetPoint(), 2);
    EXPECT_EQ(group()->thisEntTmp(), &op->m_circ);
    clickAt({5, 5}, Qt::RightButton);
    spin(0);
    EXPECT_EQ(op->ckGetPoint(), 1);
    EXPECT_EQ(op->m_nArcPhase, -1);
    EXPECT_EQ(group()->thisEntTmp(), nullptr);
    EXPECT_FALSE(op->ckIsArcPhase());

    // End mode 1: start 300, the pointer at 30 degrees shows 90.
    clickAt({10, 0});
    op->ckSetCmdValue(111, 0, 0);
    ASSERT_EQ(op->m_nEndMode, 1);
    showTables(op);
    ASSERT_TRUE(typeBar(174, QStringLiteral("300")));
    ASSERT_EQ(op->ckGetPoint(), 3);
    const tagDVT2D at30{10 * std::cos(std::numbers::pi / 6), 10 * std::sin(std::numbers::pi / 6)};
    moveTo(at30);
    // The pointer lands on a pixel: the opening is its angle from 300.
    const tagDVT2D landed = toDrawing(toView(at30));
    double shown = 0;
    ASSERT_TRUE(ckExAngle(op, 1, 175, shown));
    EXPECT_NEAR(shown, std::atan2(landed.y, landed.x) * 180 / std::numbers::pi + 60, 1e-3);
    EXPECT_NEAR(shown, 90, 0.1);
    clickAt({5, 5}, Qt::RightButton);
    spin(0);

    // End mode 2: an arc length of 31.415926535 on radius 10 ends 180 degrees on.
    op->ckSetCmdValue(112, 0, 0);
    ASSERT_EQ(op->m_nEndMode, 2);
    showTables(op);
    ASSERT_NE(ctrl(167), nullptr);
    ASSERT_TRUE(typeBar(174, QStringLiteral("45")));
    ASSERT_EQ(op->ckGetPoint(), 3);
    showTables(op);
    const int before = entityCount();
    ASSERT_TRUE(typeBar(167, QStringLiteral("31.415926535")));
    ASSERT_EQ(entityCount(), before + 1);
    const CZlArc* arc = arcAt(before);
    ASSERT_NE(arc, nullptr);
    const double a0 = std::atan2(arc->vs().y, arc->vs().x) * 180 / std::numbers::pi;
    const double a1 = std::atan2(arc->ve().y, arc->ve().x) * 180 / std::numbers::pi;
    EXPECT_NEAR(a0, 45, 1e-6);
    EXPECT_NEAR(std::remainder(a1 - a0 - 180, 360), 0, 1e-4);
}

// ---- the style load ----

class CircleChosenFile {
public:
    explicit CircleChosenFile(QString path) : m_path(std::move(path)) {
        m_previous = plat::setFileChooseHandler([this](const plat::FileChooseRequest& r) {
            requests.push_back(r);
            return std::optional<plat::FileChooseAnswer>(plat::FileChooseAnswer{{m_path}, 0});
        });
    }
    ~CircleChosenFile() { plat::setFileChooseHandler(std::move(m_previous)); }
    std::vector<plat::FileChooseRequest> requests;

private:
    QString m_path;
    plat::FileChooseHandler m_previous;
};

TEST_F(CircleTest, StyleLoadSetsTheAttributeAndRemembersTheFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A file of all items whose general attributes differ from the drawing's.
    CZlDef def(*base()->thisDef());
    def.ckSetDefColor(MCOLOR(5));
    def.ckSetDefPen(6);
    def.ckSetDefLType(4);
    def.ckSetDefColorC(19);
    def.ckSetDefRCMode(1);
    const QString file = QDir(dir.path()).filePath(QStringLiteral("mine.De13"));
    {
        CkProfileInitValue writer(base());
        ASSERT_TRUE(writer.WriteData(&def, file, 0));
    }
    CKOpInCircle* op = startRow(1102);
    ASSERT_NE(op, nullptr);
    op->m_circ.m_wFlag |= _CZlEntAttr::CLINE;
    {
        CircleChosenFile chooser(file);
        ASSERT_TRUE(clickBar(60));
        ASSERT_EQ(chooser.requests.size(), 1u);
        EXPECT_TRUE(chooser.requests[0].open);
        EXPECT_EQ(chooser.requests[0].title, QStringLiteral("全項目初期値設定ﾌｧｲﾙの読込み"));
        // The dialog's "text|pattern|" pairs as the chooser's filters, and its extension.
        ASSERT_FALSE(chooser.requests[0].filters.isEmpty());
        EXPECT_TRUE(chooser.requests[0].filters[0].contains(QStringLiteral("(*.de13)"), Qt::CaseInsensitive))
            << chooser.requests[0].filters[0].toStdString();
        EXPECT_EQ(chooser.requests[0].defaultSuffix.compare(QStringLiteral("de13"), Qt::CaseInsensitive), 0);
    }
    EXPECT_EQ(op->m_circ.m_mcColor1, MCOLOR(5));
    EXPECT_EQ(op->m_circ.m_byPen1, 6);
    EXPECT_EQ(op->m_circ.m_byLType, 4);
    EXPECT_EQ(op->m_circ.m_byColorC, 19);
    EXPECT_EQ(op->m_circ.m_wFlag & _CZlEntAttr::CLINE, 0);
    {
        CkProfileWorkMemo memo;
        EXPECT_EQ(memo.GetLastStylePath(1102), QDir(dir.path()).absolutePath());
        EXPECT_EQ(memo.GetLastStylePath(1108), QString());
    }
    // The next circle carries them.
    clickAt({0, 0});
    clickAt({2, 0});
    ASSERT_EQ(entityCount(), 1);
    EXPECT_EQ(circAt(0)->m_byPen1, 6);

    // An unreadable choice changes nothing: the failure message, the attribute as it was.
    answerBoxes(IDOK);
    const QString missing = QDir(dir.path()).filePath(QStringLiteral("gone.De13"));
    op->m_circ.m_byPen1 = 2;
    {
        CircleChosenFile chooser(missing);
        op->ckSetCmdValue(50, 0, 0);
        ASSERT_EQ(chooser.requests.size(), 1u);
        // The dialog starts in the folder remembered for the command.
        EXPECT_TRUE(chooser.requests[0].initialPath.startsWith(QDir(dir.path()).absolutePath()))
            << chooser.requests[0].initialPath.toStdString();
    }
    EXPECT_EQ(op->m_circ.m_byPen1, 2);
    ASSERT_FALSE(boxes().empty());
    // A file of no initial-value kind is not read: nothing changes and nothing is remembered.
    const QString other = QDir(dir.path()).filePath(QStringLiteral("sub/notes.txt"));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("sub")));
    {
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[x]\n");
    }
    {
        CircleChosenFile chooser(other);
        ASSERT_TRUE(clickBar(60));
        EXPECT_EQ(chooser.requests.size(), 1u);
    }
    EXPECT_EQ(op->m_circ.m_byPen1, 2);
    {
        CkProfileWorkMemo memo;
        EXPECT_EQ(memo.GetLastStylePath(1102), QDir(dir.path()).absolutePath());
    }
    // The arc command's style goes to its arc.
    CKOpInArc* arc = startRow<CKOpInArc>(1122);
    ASSERT_NE(arc, nullptr);
    {
        CircleChosenFile chooser(file);
        ASSERT_TRUE(clickBar(60));
    }
    EXPECT_EQ(arc->m_arc.m_byPen1, 6);
    // The line command shares the load.
    ASSERT_TRUE(doc->ckNewOpCommand(1092, doc, 0));
    spin(0);
    auto* line = dynamic_cast<CKOpInLine*>(current());
    ASSERT_NE(line, nullptr);
    {
        CircleChosenFile chooser(file);
        line->ckSetCmdValue(50, 0, 0);
        EXPECT_EQ(chooser.requests.size(), 1u);
    }
    EXPECT_EQ(line->m_line.m_byLType, 4);
}

// ---- a picture ----

TEST_F(CircleTest, CirclesArcsAndAPreviewShown) {
    CKOpInCircle* op = startRow(1108);
    ASSERT_NE(op, nullptr);
    for (const tagDVT2D& p : {tagDVT2D{-12, 0}, tagDVT2D{-8, 4}, tagDVT2D{-4, 0}}) clickAt(p);
    CKOpInArc* arc = startRow<CKOpInArc>(1122);
    ASSERT_NE(arc, nullptr);
    for (const tagDVT2D& p : {tagDVT2D{6, 4}, tagDVT2D{10, 4}, tagDVT2D{10, 4}, tagDVT2D{6, 8}}) clickAt(p);
    for (const tagDVT2D& p : {tagDVT2D{6, -6}, tagDVT2D{9, -6}, tagDVT2D{6, -2}, tagDVT2D{3, -6}}) clickAt(p);
    EXPECT_EQ(entityCount(), 3);
    CKOpInCircle* compass = startRow(1102);
    ASSERT_NE(compass, nullptr);
    clickAt({-2, -8});
    moveTo({3, -5});
    view->repaint();
    const QImage picture = view->grab().toImage();
    EXPECT_TRUE(picture.save(tvtest::artifactPath(QStringLiteral("opcircle_preview.png"))));
}

} // namespace
