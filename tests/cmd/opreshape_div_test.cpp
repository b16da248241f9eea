// The divide command (1311): a line split at a point, ready for the next line at the same
// point; a circle in four from the click's projection; the refusal of ellipses for equal
// parts; the remembered number of parts kept to its range.

#include "opreshape_support.h"

#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/edit/op_ent_div.h"
#include "db/core/arc.h"

namespace {

using reshapetest::ReshapeTest;
using reshapetest::kPi;
using reshapetest::near;

TEST_F(ReshapeTest, DivideLineAtAPointStaysReadyForTheNext) {
    addLine({0, 0}, {10, 0});
    addLine({0, 2}, {10, 2});
    auto* op = startRow<CKOpEntDiv>(ID_DIVIDE_ENT);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->m_nMethod, 0);
    clickAt({4, 0});
    ASSERT_EQ(op->ckGetPoint(), 1);
    const int steps = undoSteps();
    clickAt({7, 0});
    EXPECT_EQ(entityCount(), 3);
    EXPECT_GE(findLine({0, 0}, {4, 0}), 0);
    EXPECT_GE(findLine({4, 0}, {10, 0}), 0);
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(op->ckGetPoint(), 1);
    // The next line is divided at the same point's projection.
    clickAt({8, 2});
    EXPECT_EQ(entityCount(), 4);
    EXPECT_GE(findLine({0, 2}, {4, 2}), 0);
    EXPECT_GE(findLine({4, 2}, {10, 2}), 0);
    undo();
    undo();
    EXPECT_EQ(entityCount(), 2);
    EXPECT_GE(findLine({0, 0}, {10, 0}), 0);
}

TEST_F(ReshapeTest, DivideCircleInEqualPartsFromTheClick) {
    addCircle({5, 5}, 3.0);
    auto* op = startRow<CKOpEntDiv>(ID_DIVIDE_ENT);
    ASSERT_NE(op, nullptr);
    // The menus' option code of "等間隔で分割".
    op->ckSetCmdValue(112, 0.0, 0);
    EXPECT_EQ(op->m_nMethod, 2);
    EXPECT_EQ(qobject_cast<QComboBox*>(ctrl(41))->currentIndex(), 2);
    ASSERT_TRUE(typeBar(31, QStringLiteral("4")));
    EXPECT_EQ(op->m_nParts, 4);
    const double t = 30.0 * kPi / 180.0;
    const tagDVT2D click{5 + 3.05 * std::cos(t), 5 + 3.05 * std::sin(t)};
    clickAt(click);
    // The click as the view delivered it (whole pixels), projected onto the circle.
    const tagDVT2D in = op->m_vtInput;
    const double d = std::hypot(in.x - 5, in.y - 5);
    const tagDVT2D foot{5 + 3 * (in.x - 5) / d, 5 + 3 * (in.y - 5) / d};
    EXPECT_NEAR(std::atan2(in.y - 5, in.x - 5), t, 0.02);
    ASSERT_EQ(entityCount(), 4);
    double total = 0.0;
    int startsAtFoot = 0;
    for (int i = 0; i < 4; ++i) {
        CZlArc* a = arcAt(i);
        ASSERT_NE(a, nullptr) << i;
        EXPECT_TRUE(near(a->vc(), {5, 5}));
        EXPECT_NEAR(a->r, 3.0, 1e-9);
        EXPECT_NEAR(a->ckCalLength(), 2 * kPi * 3 / 4, 1e-9);
        total += a->ckCalLength();
        startsAtFoot += near(a->vs(), foot, 1e-6) || near(a->ve(), foot, 1e-6);
    }
    EXPECT_NEAR(total, 2 * kPi * 3, 1e-9);
    keepViewPng("reshape_divide_circle.png");
    EXPECT_EQ(startsAtFoot, 2);
    EXPECT_EQ(op->ckGetPoint(), 0);
}

TEST_F(ReshapeTest, DivideByAnEntityOfTheTargetKind) {
    addCircle({5, 5}, 2.0);
    const int cutter = addLine({4, -2}, {4, 9});
    addLine({0, 0}, {10, 0});
    auto* op = startRow<CKOpEntDiv>(ID_DIVIDE_ENT);
    ASSERT_NE(op, nullptr);
    // "要素で" and "直線" through the menus' option codes.
    op->ckSetCmdValue(111, 0.0, 0);
    op->ckSetCmdValue(116, 0.0, 0);
    ASSERT_EQ(op->m_nMethod, 1);
    ASSERT_EQ(op->m_nTarget, 1);
    // A circle is no dividing entity of lines.
    clickAt({5, 7});
    EXPECT_EQ(op->ckGetPoint(), 0);
    clickAt({4, 5.5});
    ASSERT_EQ(op->ckGetPoint(), 1);
    EXPECT_EQ(op->m_pDivEnt, entity(cutter));
    clickAt({8, 0});
    EXPECT_EQ(entityCount(), 4);
    EXPECT_GE(findLine({0, 0}, {4, 0}), 0);
    EXPECT_GE(findLine({4, 0}, {10, 0}), 0);
    // Nor is the circle divided, though the cutter crosses it.
    clickAt({5, 3});
    EXPECT_EQ(entityCount(), 4);
    EXPECT_EQ(op->ckGetPoint(), 1);
}

TEST_F(ReshapeTest, DivideRefusesEllipsesForEqualParts) {
    auto* op = startRow<CKOpEntDiv>(ID_DIVIDE_ENT);
    ASSERT_NE(op, nullptr);
    op->ckSetCmdValue(116, 0.0, 0);
    EXPECT_EQ(op->m_nTarget, 1);
    // Equal parts take every kind again.
    op->ckSetCmdValue(112, 0.0, 0);
    EXPECT_EQ(op->m_nTarget, 0);
    answerBoxes(IDOK);
    op->ckSetCmdValue(118, 0.0, 0);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, QStringLiteral("等分割では楕円／楕円弧を指定できません。"));
    EXPECT_EQ(op->m_nTarget, 0);
    EXPECT_EQ(qobject_cast<QComboBox*>(ctrl(42))->currentIndex(), 0);
}

TEST_F(ReshapeTest, DivideRememberedPartsOutsideTheirRangeBecomeTwo) {
    auto* op = startRow<CKOpEntDiv>(ID_DIVIDE_ENT);
    ASSERT_NE(op, nullptr);
    for (int parts : {1, 2, 7, 32767, 40000, -3}) {
        CKCmdPack pack(CKCmdPack::kLoad, -1, ID_DIVIDE_ENT);
        pack.m_pValues->ckSetValue(2, parts);
        op->ckOnCmdParam(&pack);
        EXPECT_EQ(op->m_nParts, parts >= 2 && parts <= 32767 ? parts : 2) << parts;
    }
}

} // namespace
