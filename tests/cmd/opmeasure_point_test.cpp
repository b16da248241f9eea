// The angle, distance and coordinate measuring commands through clicks on the drawing window
// and their option bars: results, value texts, the full-width switch, the text history.

#include "opmeasure_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/cmd_table.h"
#include "cmd/app/menu_keys_res.h"

#include <QAction>
#include <QMenu>

#include <cmath>
#include <memory>
#include <random>

namespace {

using measuretest::MeasureTest;

constexpr double kDeg = 57.29577951308232;

class MeasurePointTest : public MeasureTest {};

} // namespace

// The two-point angle is counter-clockwise from the X axis in [0, 360): a point straight to
// the right gives 0, never 360; the three-point angle goes counter-clockwise from the first
// measuring point, so swapping the two gives the rest of the turn.
TEST_F(MeasurePointTest, AnglesOfTwoAndThreePointsAtEveryScale) {
    CKUi::sm_nDecS = 3;
    env()->kSetUnitAngle(0);
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        setScale(100.0 / s);
        auto* op = startCmd<CKOpCalAngle>(1341);
        ASSERT_NE(op, nullptr);
        ASSERT_TRUE(clickBar(51));
        ASSERT_EQ(op->m_nAngleMode, 0);
        const struct {
            tagDVT2D to;
            const char* shown;
        } twoPoint[] = {{{-s, 0}, "180"}, {{0, -s}, "270"}, {{s, 0}, "0"}, {{s, s}, "45"}, {{0, 0}, "0"}};
        for (const auto& c : twoPoint) {
            clickAt({0, 0});
            EXPECT_EQ(op->ckGetPoint(), 1);
            EXPECT_TRUE(barText(32).isEmpty()) << "the first point drops the last result";
            clickAt(c.to);
            EXPECT_EQ(op->ckGetPoint(), 0);
            EXPECT_EQ(barText(32), QString::fromLatin1(c.shown));
        }
        ASSERT_TRUE(clickBar(52));
        ASSERT_EQ(op->m_nAngleMode, 1);
        const struct {
            tagDVT2D first, second;
            double angle;
        } threePoint[] = {{{s, 0}, {0, s}, 90}, {{0, s}, {s, 0}, 270}, {{s, 0}, {-s, -s}, 225}};
        for (const auto& c : threePoint) {
            clickAt({0, 0});
            clickAt(c.first);
            EXPECT_EQ(op->ckGetPoint(), 2);
            clickAt(c.second);
            EXPECT_EQ(op->ckGetPoint(), 0);
            EXPECT_NEAR(op->m_dAngle, c.angle, 1e-9);
        }
        // A first measuring point on the centre is ignored (coincident points in the two-point
    // mode measure 0).
        clickAt({0, 0});
        clickAt({0, 0});
        EXPECT_EQ(op->ckGetPoint(), 1);
        ASSERT_TRUE(clickBar(51));
    }
}

// Random two-point angles against the direction of the points at several scales and near a
// full turn, where the result must stay below 360.
TEST_F(MeasurePointTest, RandomTwoPointAnglesStayInOneTurn) {
    std::mt19937 rng(102);
    std::uniform_int_distribution<int> px(-200, 200);
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        setScale(100.0 / s);
        auto* op = startCmd<CKOpCalAngle>(1341);
        ASSERT_NE(op, nullptr);
        for (int i = 0; i < 20; ++i) {
            const QPoint a(300 + px(rng), 300 + px(rng));
            // Every fifth pair lies a pixel below the horizontal: an angle just under 360.
            const QPoint b = i % 5 == 0 ? a + QPoint(200, 1) : QPoint(300 + px(rng), 300 + px(rng));
            if (a == b) continue;
            clickAtPixel(a);
            clickAtPixel(b);
            const tagDVT2D p = toDrawing(a), q = toDrawing(b);
            double expected = std::atan2(q.y - p.y, q.x - p.x) * kDeg;
            if (expected < 0) expected += 360.0;
            ASSERT_TRUE(op->m_bHasResult);
            EXPECT_NEAR(op->m_dAngle, expected, 1e-7);
            EXPECT_GE(op->m_dAngle, 0.0);
            EXPECT_LT(op->m_dAngle, 360.0);
        }
    }
}

// Degrees, minutes and seconds with the drawing's angle unit: seconds that round up to 60
// carry into the minutes and the degrees; the full-width form uses the degree signs.
TEST_F(MeasurePointTest, DegreesMinutesSecondsCarry) {
    auto* op = startCmd<CKOpCalAngle>(1341);
    ASSERT_NE(op, nullptr);
    env()->kSetUnitAngle(1);
    CKUi::sm_nDecA = 2;
    const struct {
        double angle;
        BOOL full;
        QString shown;
    } cases[] = {{29.9999999, 0, QStringLiteral("30:0:0")},
                 {10.5, 0, QStringLiteral("10:30:0")},
                 {59.9999999, 1, QStringLiteral(u"６０°０′０″")},
                 {0.25, 0, QStringLiteral("0:15:0")}};
    for (const auto& c : cases) {
        op->m_dAngle = c.angle;
        op->m_bHasResult = 1;
        op->m_bFullWidth = c.full;
        EXPECT_EQ(op->ckAngleText(), c.shown) << c.angle;
    }
    env()->kSetUnitAngle(0);
}

// Switching the angle mode or the measuring direction drops the point entered so far.
TEST_F(MeasurePointTest, ModeAndDirectionChangesDropThePoints) {
    auto* angle = startCmd<CKOpCalAngle>(1341);
    ASSERT_NE(angle, nullptr);
    clickAt({0, 0});
    ASSERT_EQ(angle->ckGetPoint(), 1);
    ASSERT_TRUE(clickBar(52));
    EXPECT_EQ(angle->ckGetPoint(), 0);
    EXPECT_EQ(angle->ckGetStepMessageID(), 10710u);
    clickAt({0, 0});
    clickAt({10, 0});
    ASSERT_EQ(angle->ckGetPoint(), 2);
    ASSERT_TRUE(clickBar(51));
    EXPECT_EQ(angle->ckGetPoint(), 0);
    EXPECT_EQ(angle->ckGetStepMessageID(), 10708u);

    auto* dist = startCmd<CKOpCalDistance>(1346);
    ASSERT_NE(dist, nullptr);
    ASSERT_TRUE(pickBar(41, 2));
    clickAt({0, 0});
    ASSERT_EQ(dist->ckGetPoint(), 1);
    ASSERT_TRUE(pickBar(41, 0));
    EXPECT_EQ(dist->ckGetPoint(), 0);
    EXPECT_EQ(dist->m_nDirection, 0);
}

// Distances by direction, their component text, the full-width switch and the labelled stack
// texts; a second point on the first is ignored.
TEST_F(MeasurePointTest, DistanceByDirectionAndItsStackTexts) {
    CKUi::sm_nDecS = 3;
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        setScale(100.0 / s);
        auto* op = startCmd<CKOpCalDistance>(1346);
        ASSERT_NE(op, nullptr);
        const double f = op->ckGetUnitScale();
        const struct {
            int direction;
            double dist, dx, dy;
        } cases[] = {{0, 3, 3, 0}, {1, 4, 0, 4}, {2, 5, 3, 4}};
        for (const auto& c : cases) {
            ASSERT_TRUE(pickBar(41, c.direction));
            clickAt({-s, -2 * s});
            clickAt({-s, -2 * s});
            EXPECT_EQ(op->ckGetPoint(), 1) << "a second point on the first is ignored";
            clickAt({2 * s, 2 * s});
            EXPECT_EQ(op->ckGetPoint(), 0);
            EXPECT_NEAR(op->m_dDist, c.dist * s, c.dist * s * 1e-12);
            EXPECT_EQ(barText(31), calmeasure::valueText(c.dist * s / f));
            EXPECT_EQ(barText(32), QStringLiteral("X=") + calmeasure::valueText(c.dx * s / f) + QStringLiteral(" , Y=") +
                                       calmeasure::valueText(c.dy * s / f));
        }
    }
    auto* op = dynamic_cast<CKOpCalDistance*>(current());
    ASSERT_NE(op, nullptr);
    setScale(10.0);
    ASSERT_TRUE(pickBar(41, 2));
    clickAt({0, 0});
    clickAt({3, 4});
    const double f = op->ckGetUnitScale();
    updateBar();
    ASSERT_TRUE(barEnabled(51));
    ASSERT_TRUE(clickBar(51));
    EXPECT_EQ(stackTop(), QStringLiteral(u"距離 = ") + calmeasure::valueText(5 / f));
    ASSERT_TRUE(clickBar(25));
    EXPECT_TRUE(op->m_bFullWidth);
    QString full;
    muStr2FullWidth(calmeasure::valueText(5 / f), full);
    EXPECT_EQ(barText(31), full);
    ASSERT_TRUE(clickBar(52));
    EXPECT_TRUE(stackTop().startsWith(QStringLiteral(u"方向距離　Ｘ＝"))) << stackTop().toStdString();
    ASSERT_TRUE(clickBar(25));
}

// The coordinate command keeps at most 100 points: the 101st empties the list first. The bar
// shows the last point; the stack text joins its two values.
TEST_F(MeasurePointTest, CoordinatesKeepAHundredPoints) {
    CKUi::sm_nDecS = 3;
    setScale(1.0);
    auto* op = startCmd<CKOpCalPoint>(1345);
    ASSERT_NE(op, nullptr);
    const double f = op->ckGetUnitScale();
    for (int i = 0; i < 100; ++i) clickAt({double(i % 50) * 4 - 100, double(i / 50) * 4});
    EXPECT_EQ(op->m_vtsPoints.size(), 100u);
    clickAt({12, -20});
    ASSERT_EQ(op->m_vtsPoints.size(), 1u);
    EXPECT_EQ(barText(31), calmeasure::valueText(12 / f));
    EXPECT_EQ(barText(32), calmeasure::valueText(-20 / f));
    updateBar();
    ASSERT_TRUE(clickBar(51));
    EXPECT_EQ(stackTop(), QStringLiteral(u"座標: ") + calmeasure::valueText(12 / f) + QStringLiteral(",") +
                              calmeasure::valueText(-20 / f));
    ASSERT_TRUE(pickBar(41, 2));
    EXPECT_EQ(op->m_nShowMode, 2);
}

// Before any result the stack buttons are disabled and a stack request adds nothing.
TEST_F(MeasurePointTest, StackRequestWithoutResultAddsNothing) {
    // Length and area are offered only while the drawing has entities.
    addLine({0, 0}, {10, 0});
    struct Row {
        UINT id;
        int button;
        std::vector<int> indexes;
    } rows[] = {{1341, 53, {102}}, {1346, 51, {102, 103}}, {1345, 51, {102}}, {1343, 51, {102}}, {1344, 51, {102}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        runCommand(r.id);
        CKOperate* op = current();
        ASSERT_NE(op, nullptr);
        ASSERT_EQ(op->ckGetCmdID(), int(r.id));
        bindBar();
        updateBar();
        EXPECT_FALSE(barEnabled(r.button));
        for (int index : r.indexes) op->ckSetCmdValue(index, 0, 0);
        EXPECT_EQ(stackSize(), 0);
    }
}

// Every measuring command and the calculator start from their rows and share the measuring
// popup menu, whose entries switch between them.
TEST_F(MeasurePointTest, RowsStartTheCommandsAndShareTheirMenu) {
    addLine({0, 0}, {10, 0});
    for (UINT id : {1341u, 1342u, 1343u, 1344u, 1345u, 1346u, 1561u}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(ckCmdStartsSomething(id));
        runCommand(id);
        CKOperate* op = current();
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->ckGetPopupMenuID(), 451u);
        EXPECT_EQ(op->ckGetCmdNameID(), 10026u);
        QString name;
        op->ckGetCmdName(name);
        EXPECT_EQ(name, QStringLiteral(u"計算"));
        EXPECT_TRUE(op->ckIsDbUndoFree() || id == 1346u || id == 1561u);
        runCommand(ID_TOOL_DEFAULT);
    }
    std::unique_ptr<QMenu> menu(ckLoadMenu(IDR_OPE_CALC, FALSE));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    QMenu* popup = menu->actions().front()->menu();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->title(), QStringLiteral(u"計算(&G)"));
    std::vector<int> ids;
    for (QAction* a : popup->actions()) ids.push_back(tvui::GetDlgCtrlID(a));
    EXPECT_EQ(ids, (std::vector<int>{1341, 1346, 1343, 1344, 1345, 1561}));
}
