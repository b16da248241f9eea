// The scale commands (1042, 1060 by a factor; 1043, 1044, 1061, 1062 by two lengths) started from
// their rows, driven by clicks and the bar; the scaled drawing and its undo.

#include "opxform_support.h"

#include "cmd/ops/edit/op_scale.h"
#include "ui/kit/frame_ids.h"

using xformtest::Seg;

namespace {

// Scales a short diagonal line about clicked base points and compares both ends with coordinates
// worked out by hand, each end p going to c + f * (p - c). The factor f is typed into the bar, or
// is the target length divided by the reference length, each of them typed or measured with two
// clicks. After scaling, a command is back at its first step, so the next click is a new base
// point.
class ScaleTest : public xformtest::XformTest {};

// Neither end lies on the origin, so scaling about {0, 0} shows in both ends and both coordinates.
const Seg kDiag{{1, 1}, {2, 2}};

TEST_F(ScaleTest, RowsMakeTheirCommandsWithNamesAndBars) {
    const struct {
        UINT id;
        const char* cls;
        int copy;
        const char16_t* mode;
        const char16_t* prompt;
        // Controls the bar must hold: 52 for a copying row or 51 for a moving one, then 34 for a
        // factor, or 167 and 168 for the two lengths.
        std::vector<int> ids;
    } rows[] = {{1042, "CKOpScale", 1, u"倍率拡縮C", u"基準点を指定して下さい", {52, 34}},
                {1060, "CKOpScale", 0, u"倍率拡縮M", u"基準点を指定して下さい", {51, 34}},
                {1043, "CKOpScale2PLen", 1, u"2点と長さ拡縮C", u"基準点を指定して下さい", {52, 167, 168}},
                {1044, "CKOpScale2PLen", 1, u"2点と長さ拡縮C", u"基準点を指定して下さい", {52, 167, 168}},
                {1061, "CKOpScale2PLen", 0, u"2点と長さ拡縮M", u"基準点を指定して下さい", {51, 167, 168}},
                {1062, "CKOpScale2PLen", 0, u"2点と長さ拡縮C", u"基準点を指定して下さい", {51, 167, 168}}};
    addSelected({kDiag});
    for (const auto& r : rows) {
        SCOPED_TRACE(r.id);
        auto* op = runRow<CKOpMove>(r.id);
        ASSERT_NE(op, nullptr);
        EXPECT_STREQ(op->ckClassName(), r.cls);
        EXPECT_EQ(op->m_bCopy, r.copy);
        QString mode, prompt;
        op->ckGetModeName(mode);
        op->ckGetStepMessage(prompt);
        EXPECT_EQ(mode, QString::fromUtf16(r.mode));
        EXPECT_EQ(prompt, QString::fromUtf16(r.prompt));
        for (int id : r.ids) EXPECT_NE(ctrl(id), nullptr) << id;
    }
}

TEST_F(ScaleTest, FactorAboutEveryClickAsOneUndoStep) {
    const int line = addSelected({kDiag})[0];
    auto* op = run<CKOpScale>(1060);
    ASSERT_NE(op, nullptr);
    // Typed before the first click, since each click scales at once with the factor held then.
    ASSERT_TRUE(typeBar(34, QStringLiteral("2")));
    EXPECT_EQ(op->m_dFactor, 2.0);
    const int steps = undoSteps();
    clickAt({0, 0});
    EXPECT_EQ(undoSteps(), steps + 1);
    expectLine(line, {2, 2}, {4, 4});
    EXPECT_EQ(op->ckGetPoint(), 0);
    // Every click scales once more, about itself.
    clickAt({4, 4});
    // About {4, 4} by 2, the end {2, 2} goes to 4 + 2 * (2 - 4) = 0 in both coordinates, while the
    // end on the base point stays.
    expectLine(line, {0, 0}, {4, 4});
    EXPECT_EQ(undoSteps(), steps + 2);
    command(ID_EDIT_UNDO);
    expectLine(line, {2, 2}, {4, 4});
    command(ID_EDIT_UNDO);
    expectLine(line, kDiag.a, kDiag.b);
    // After two undos a single redo brings back the first scaling only.
    command(ID_EDIT_REDO);
    expectLine(line, {2, 2}, {4, 4});
}

TEST_F(ScaleTest, CopyLeavesTheSelectionAndAddsTheScaledCopy) {
    const int line = addSelected({kDiag})[0];
    auto* op = run<CKOpScale>(1042);
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(typeBar(34, QStringLiteral("0.5")));
    clickAt({0, 0});
    ASSERT_EQ(entityCount(), line + 2);
    expectLine(line, kDiag.a, kDiag.b);
    expectLine(line + 1, {0.5, 0.5}, {1, 1});
    // Copying does not enlarge the selection.
    EXPECT_EQ(selCount(), 1);
    command(ID_EDIT_UNDO);
    EXPECT_EQ(entityCount(), line + 1);
}

// No valid factor is typed, so the case relies on the command starting with 2. The closing click
// shows that the refused texts left that factor in use.
TEST_F(ScaleTest, BadFactorsAreRefusedByTheBar) {
    const int line = addSelected({kDiag})[0];
    auto* op = run<CKOpScale>(1060);
    ASSERT_NE(op, nullptr);
    for (const char* text : {"0", "1e16", "-2"}) {
        SCOPED_TRACE(text);
        closeMessages();
        ASSERT_TRUE(typeBar(34, QString::fromLatin1(text)));
        EXPECT_EQ(op->m_dFactor, 2.0);
    }
    clickAt({0, 0});
    expectLine(line, {2, 2}, {4, 4});
}

TEST_F(ScaleTest, TwoMeasuredLengthsGiveTheFactor) {
    const int line = addSelected({kDiag})[0];
    auto* op = run<CKOpScale2PLen>(1061);
    ASSERT_NE(op, nullptr);
    // With both flags at 0 the two lengths are measured, which makes five clicks: the base point,
    // then two points for each length.
    op->m_bRefFix = op->m_bTargetFix = 0;
    const int steps = undoSteps();
    const tagDVT2D clicks[] = {{0, 0}, {0, 0}, {10, 0}, {0, 0}, {25, 0}};
    const char16_t* prompts[] = {u"基準点を指定して下さい", u"基準長測定点1点目を指定して下さい",
                                 u"基準長測定点2点目を指定して下さい", u"目的長測定点1点目を指定して下さい",
                                 u"目的長測定点2点目を指定して下さい"};
    for (int i = 0; i < 5; ++i) {
        QString prompt;
        op->ckGetStepMessage(prompt);
        EXPECT_EQ(prompt, QString::fromUtf16(prompts[i])) << i;
        clickAt(clicks[i]);
    }
    EXPECT_EQ(undoSteps(), steps + 1);
    // The reference is 10 long and the target 25, so the factor is 2.5.
    expectLine(line, {2.5, 2.5}, {5, 5});
    EXPECT_EQ(op->ckGetPoint(), 0);
    command(ID_EDIT_UNDO);
    expectLine(line, kDiag.a, kDiag.b);
}

// A second point on top of the first gives length 0, which as a reference would be a division by
// zero and as a target would collapse the line. The step and its first point are kept, so {3, 7}
// still measures 4 from {3, 3}.
TEST_F(ScaleTest, ZeroMeasuredLengthsKeepWaiting) {
    const int line = addSelected({kDiag})[0];
    auto* op = run<CKOpScale2PLen>(1061);
    ASSERT_NE(op, nullptr);
    op->m_bRefFix = op->m_bTargetFix = 0;
    clickAt({0, 0});
    clickAt({3, 3});
    clickAt({3, 3});
    EXPECT_EQ(op->ckGetPoint(), 2);
    clickAt({3, 7});
    ASSERT_EQ(op->ckGetPoint(), 3);
    clickAt({-2, 0});
    clickAt({-2, 0});
    EXPECT_EQ(op->ckGetPoint(), 4);
    expectLine(line, kDiag.a, kDiag.b);
    clickAt({-2, 2});
    // 2 / 4: half size about (0, 0).
    expectLine(line, {0.5, 0.5}, {1, 1});
}

// Typing sets both fix flags, so the measuring steps fall away and the base click scales by 5 /
// 10. About {2, 2} the end {1, 1} goes to 2 + 0.5 * (1 - 2) = 1.5.
TEST_F(ScaleTest, TypedLengthsMakeOneClickScale) {
    const int line = addSelected({kDiag})[0];
    auto* op = run<CKOpScale2PLen>(1043);
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(typeBar(167, QStringLiteral("10")));
    ASSERT_TRUE(typeBar(168, QStringLiteral("5")));
    EXPECT_EQ(op->m_bRefFix, 1);
    EXPECT_EQ(op->m_bTargetFix, 1);
    const int steps = undoSteps();
    clickAt({2, 2});
    EXPECT_EQ(undoSteps(), steps + 1);
    ASSERT_EQ(entityCount(), line + 2);
    expectLine(line, kDiag.a, kDiag.b);
    expectLine(line + 1, {1.5, 1.5}, {2, 2});
    // The reference is measured again next time; the target stays typed.
    EXPECT_EQ(op->m_bRefFix, 0);
    EXPECT_EQ(op->m_bTargetFix, 1);
    EXPECT_EQ(op->ckGetPoint(), 0);
}

} // namespace
