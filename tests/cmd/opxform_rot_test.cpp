// The rotation commands (1036, 1037, 1056, 1057, 1203, 1213, 1038, 1058, 1039, 1059) started
// from their rows and driven by clicks in the drawing window and typing into their bar; the
// rotation read back from the drawing, with its undo. The angle helpers on their own at several
// scales.

#include "opxform_support.h"

#include "cmd/app/cmd_table.h"
#include "cmd/ops/edit/op_array.h"
#include "cmd/ops/edit/op_rot.h"
#include "db/special/symb.h"
#include "ui/kit/frame_ids.h"

#include <random>

using xformtest::Seg;

namespace {

// Each case adds and selects a line, starts a rotation command by its id and lets clicks or typed
// angles advance the step that ckGetPoint reports. The result is checked against expectTurned,
// which works out the turned ends with its own sine and cosine. Copies are appended behind the
// existing entities, so a copy is found at the count read before the click. Undo counts are read
// after the lines are added, because each added line is an undo step itself.
constexpr double kPi = 3.14159265358979323846;

class RotTest : public xformtest::XformTest {};

// Both ends lie off the origin, so a turn about {0, 0} moves both: 90 degrees gives {0, 10} to {0,
// 20}.
const Seg kBar{{10, 0}, {20, 0}};

// ---- the angle helpers ----

TEST(RotAngles, DirectionsAndThreePointAnglesAtEveryScale) {
    // The fixed seed makes a failing sample come back on the next run.
    std::mt19937 rng(104);
    // Directions stop at 359 because kRotDirDegrees is compared below without wrapping: a
    // direction a hair under 360 could read back near 0 and miss by a whole turn.
    std::uniform_real_distribution<double> unit(-1.0, 1.0), turn(0.0, 359.0);
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE(scale);
        for (int k = 0; k < 200; ++k) {
            // Each radius is at least 0.1 * scale, which keeps p and q off the centre, where a
            // direction would be undefined.
            const tagDVT2D c{unit(rng) * scale, unit(rng) * scale};
            const double a = turn(rng), b = turn(rng), r1 = (0.1 + std::fabs(unit(rng))) * scale,
                         r2 = (0.1 + std::fabs(unit(rng))) * scale;
            const tagDVT2D p{c.x + r1 * std::cos(a * kPi / 180), c.y + r1 * std::sin(a * kPi / 180)};
            const tagDVT2D q{c.x + r2 * std::cos(b * kPi / 180), c.y + r2 * std::sin(b * kPi / 180)};
            EXPECT_NEAR(kRotDirDegrees(c, p), a, 1e-6);
            // Adding 360 keeps the dividend positive, since fmod takes the sign of its dividend:
            // from 350 to 20 gives 30, from 20 to 350 gives 690 and so 330.
            const double want = std::fmod(b - a + 360.0, 360.0);
            const double got = kRotAngleOf3P(c, p, q);
            EXPECT_GE(got, 0.0);
            EXPECT_LT(got, 360.0);
            // Folds a whole turn away, so that 359.9999999 against a wanted 0 counts as an error
            // of 1e-7 and not of nearly 360.
            EXPECT_NEAR(std::remainder(got - want, 360.0), 0.0, 1e-6);
        }
    }
    // Degenerate: a point on the centre gives 0; equal directions 0; opposite 180.
    const struct {
        tagDVT2D c, p, q;
        double want;
    } cases[] = {{{0, 0}, {0, 0}, {0, 10}, 0},   {{5, 5}, {15, 5}, {5, 5}, 0},      {{0, 0}, {10, 0}, {20, 0}, 0},
                 {{0, 0}, {10, 0}, {-3, 0}, 180}, {{1e7, 1e7}, {1e7 + 1e-3, 1e7}, {1e7, 1e7 + 1e-3}, 90}};
    // In the last row 1e7 + 1e-3 is rounded to the spacing of doubles at that size, about 2e-9.
    // Each offset lies along one axis, so the rounding changes its length but not its direction,
    // and 90 still holds.
    for (const auto& c : cases) EXPECT_NEAR(kRotAngleOf3P(c.c, c.p, c.q), c.want, 1e-6);
    EXPECT_EQ(kRotDirDegrees({3, 3}, {3, 3}), 0.0);
}

// ---- the rows ----

TEST_F(RotTest, RowsMakeTheirCommandsWithNamesPromptsAndBars) {
    const struct {
        UINT id;
        const char* cls;
        int copy, symbol;
        const char16_t* mode;
        int button;
    } rows[] = {{1036, "CKOpRot", 1, 0, u"回転C", 52},         {1037, "CKOpRot", 1, 0, u"回転C", 52},
                {1056, "CKOpRot", 0, 0, u"回転M", 51},         {1057, "CKOpRot", 0, 0, u"回転M", 51},
                {1203, "CKOpRot", 1, 1, u"回転C", 52},         {1213, "CKOpRot", 0, 1, u"回転M", 51},
                {1038, "CKOpRot2A", 1, 0, u"絶対角回転C", 52}, {1058, "CKOpRot2A", 0, 0, u"絶対角回転M", 51},
                {1039, "CKOpRot2PA", 1, 0, u"相対角回転C", 52}, {1059, "CKOpRot2PA", 0, 0, u"相対角回転M", 51}};
    addSelected({kBar});
    for (const auto& r : rows) {
        SCOPED_TRACE(r.id);
        // The cast to CKOpMove reads the copy and symbol flags the same way for all three classes;
        // the class name check then tells which one the row built.
        auto* op = runRow<CKOpMove>(r.id);
        ASSERT_NE(op, nullptr);
        EXPECT_STREQ(op->ckClassName(), r.cls);
        EXPECT_EQ(op->m_bCopy, r.copy);
        EXPECT_EQ(op->m_bSymbol, r.symbol);
        QString mode;
        op->ckGetModeName(mode);
        EXPECT_EQ(mode, QString::fromUtf16(r.mode));
        QString prompt;
        op->ckGetStepMessage(prompt);
        // The string_view compares the characters; == on two const char pointers would compare
        // addresses.
        EXPECT_EQ(prompt, QString::fromUtf16(std::string_view(r.cls) == "CKOpRot" ? u"回転中心点を指定して下さい"
                                                                                : u"中心点を指定して下さい"));
        EXPECT_NE(ctrl(r.button), nullptr);
        // Buttons 51 and 52 exclude each other: a copying row shows 52, a moving row 51.
        EXPECT_EQ(ctrl(r.button == 51 ? 52 : 51), nullptr);
        EXPECT_NE(ctrl(174), nullptr);
        EXPECT_EQ(ctrl(175) != nullptr, std::string_view(r.cls) == "CKOpRot2A");
        EXPECT_EQ(selCount(), 1);
    }
}

// ---- CKOpRot ----

TEST_F(RotTest, CentreAndDirectionRotateByTheDirection) {
    // dir is the clicked point and deg the turn it must give about {0, 0}: {10, -10} lies at -45
    // degrees. A click on the centre itself turns by 0 and is still expected to record an undo
    // step.
    const struct {
        UINT id;
        tagDVT2D dir;
        double deg;
    } cases[] = {{1056, {0, 10}, 90}, {1056, {-10, 0}, 180}, {1056, {0, 0}, 0}, {1057, {10, -10}, -45},
                 {1036, {0, 10}, 90}, {1037, {-5, 5}, 135}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        command(ID_TOOL_DEFAULT);
        // Lines of earlier cases stay in the drawing, so each case works on the index of its own
        // line. The count of line + 2 for a copy holds only if no earlier line is still selected.
        const int line = addSelected({kBar})[0];
        auto* op = run<CKOpRot>(c.id);
        ASSERT_NE(op, nullptr);
        // Read before the centre click, so the + 1 below also shows that picking the centre
        // records nothing.
        const int steps = undoSteps();
        clickAt({0, 0});
        ASSERT_EQ(op->ckGetPoint(), 1);
        QString prompt;
        op->ckGetStepMessage(prompt);
        EXPECT_EQ(prompt, QStringLiteral("回転角度を指定して下さい"));
        clickAt(c.dir);
        EXPECT_EQ(undoSteps(), steps + 1);
        if (op->m_bCopy) {
            ASSERT_EQ(entityCount(), line + 2);
            expectLine(line, kBar.a, kBar.b);
            expectTurned(line + 1, kBar, {0, 0}, c.deg);
        } else {
            ASSERT_EQ(entityCount(), line + 1);
            expectTurned(line, kBar, {0, 0}, c.deg);
        }
        // The step stays: the next click turns again about the same centre.
        EXPECT_EQ(op->ckGetPoint(), 1);
        // One undo ends in the same state for both kinds: the copy is gone, or the moved line is
        // turned back.
        command(ID_EDIT_UNDO);
        EXPECT_EQ(entityCount(), line + 1);
        expectLine(line, kBar.a, kBar.b);
    }
}

TEST_F(RotTest, TypedAngleRotatesAtOnceThenTheClickDirectionAgain) {
    const int line = addSelected({kBar})[0];
    auto* op = run<CKOpRot>(1056);
    ASSERT_NE(op, nullptr);
    clickAt({0, 0});
    moveTo({0, 10});
    // The direction to the pointer is shown in the bar.
    EXPECT_NEAR(barText(174).toDouble(), 90.0, 1e-9);
    const int steps = undoSteps();
    ASSERT_TRUE(typeBar(174, QStringLiteral("30")));
    EXPECT_EQ(undoSteps(), steps + 1);
    expectTurned(line, kBar, {0, 0}, 30);
    // An angle typed at the direction step is spent on that one turn. Typed before the centre is
    // picked, it sets this flag instead.
    EXPECT_EQ(op->m_bAngleFix, 0);
    // The next click turns by its direction again: 90 more.
    clickAt({0, 10});
    expectTurned(line, kBar, {0, 0}, 120);
    EXPECT_EQ(undoSteps(), steps + 2);
    command(ID_EDIT_UNDO);
    command(ID_EDIT_UNDO);
    expectLine(line, kBar.a, kBar.b);
}

// With the angle fixed, the centre click itself rotates. About {10, 10} by -90 the bar goes from
// {10, 0}, {20, 0} to {0, 10}, {0, 0}.
TEST_F(RotTest, FixedAngleBeforeTheCentreRotatesWithOneClick) {
    const int line = addSelected({kBar})[0];
    auto* op = run<CKOpRot>(1056);
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(typeBar(174, QStringLiteral("-90")));
    EXPECT_EQ(op->m_bAngleFix, 1);
    clickAt({10, 10});
    expectTurned(line, kBar, {10, 10}, -90);
    EXPECT_EQ(op->ckGetPoint(), 1);
}

// The reference {10, 10} lies at 45 degrees and the target {-10, 10} at 135, so the line turns by
// 90. The 15 typed afterwards turns it further about the same centre, to 105.
TEST_F(RotTest, ThreePointFormTurnsFromReferenceToTarget) {
    const int line = addSelected({kBar})[0];
    auto* op = startWithBar(new CKOpRot(0, 0, 0), 1056);
    ASSERT_TRUE(op->ckInitialize(doc, doc, base(), 1056, 0, 0));
    op->ckRestart(0);
    clickAt({0, 0});
    QString prompt;
    op->ckGetStepMessage(prompt);
    EXPECT_EQ(prompt, QStringLiteral("回転移動点を指定して下さい"));
    clickAt({10, 10});
    ASSERT_EQ(op->ckGetPoint(), 2);
    clickAt({-10, 10});
    expectTurned(line, kBar, {0, 0}, 90);
    // A typed angle applies at the target step.
    ASSERT_TRUE(typeBar(174, QStringLiteral("15")));
    expectTurned(line, kBar, {0, 0}, 105);
}

// The centre is picked first because an accepted angle would then rotate at once; an unchanged
// line and undo count therefore prove the refusal.
TEST_F(RotTest, BadAnglesAreRefusedByTheBar) {
    const int line = addSelected({kBar})[0];
    auto* op = run<CKOpRot>(1056);
    ASSERT_NE(op, nullptr);
    clickAt({0, 0});
    const int steps = undoSteps();
    for (const char* text : {"400", "-361", "abc"}) {
        SCOPED_TRACE(text);
        closeMessages();
        // typeBar returns true for refused text too, so its result says nothing about whether the
        // angle was taken.
        ASSERT_TRUE(typeBar(174, QString::fromLatin1(text)));
        EXPECT_EQ(undoSteps(), steps);
        EXPECT_EQ(op->m_bAngleFix, 0);
        expectLine(line, kBar.a, kBar.b);
    }
}

TEST_F(RotTest, RightClickBacksToTheCentreThenEndsClearingTheSelection) {
    addSelected({kBar});
    auto* op = run<CKOpRot>(1056);
    ASSERT_NE(op, nullptr);
    clickAt({0, 0});
    ASSERT_EQ(op->ckGetPoint(), 1);
    clickAt({0, 0}, Qt::RightButton);
    EXPECT_EQ(current(), op);
    EXPECT_EQ(op->ckGetPoint(), 0);
    clickAt({0, 0}, Qt::RightButton);
    spin(0);
    // The ended command may already be destroyed, so op serves only as an address to compare and
    // is not dereferenced.
    EXPECT_NE(dynamic_cast<CKOpRot*>(current()), op);
    EXPECT_EQ(selCount(), 0);
}

// ---- CKOpRot2A and CKOpRot2PA ----

TEST_F(RotTest, AbsoluteAnglesTypedRotateByTheirDifference) {
    const int line = addSelected({kBar})[0];
    auto* op = run<CKOpRot2A>(1058);
    ASSERT_NE(op, nullptr);
    clickAt({5, 5});
    ASSERT_EQ(op->ckGetPoint(), 1);
    const int steps = undoSteps();
    ASSERT_TRUE(typeBar(174, QStringLiteral("10")));
    ASSERT_EQ(op->ckGetPoint(), 2);
    ASSERT_TRUE(typeBar(175, QStringLiteral("40")));
    EXPECT_EQ(undoSteps(), steps + 1);
    expectTurned(line, kBar, {5, 5}, 30);
    EXPECT_EQ(op->ckGetPoint(), 0);

    // Clicked axes: from the direction of (1) to that of (2), about the centre.
    const int copyLine = addSelected({kBar})[0];
    (void)copyLine;
    // Only the line turned above is to be copied. With the new line selected as well, the copy
    // would add two entities and miss the before + 1 check.
    doc->ckExClearSel(0, 0, 0);
    group()->ckIncSel(line);
    auto* copy = run<CKOpRot2A>(1038);
    ASSERT_NE(copy, nullptr);
    copy->m_bRefFix = copy->m_bTargetFix = 0;
    const int before = entityCount();
    clickAt({0, 0});
    clickAt({10, 0});
    clickAt({0, -10});
    ASSERT_EQ(entityCount(), before + 1);
    // The source is already turned by 30 degrees, so the expected copy is worked out from its
    // present ends and not from kBar. The clicked axes lie at 0 and -90 degrees.
    const CZlLine* src = lineAt(line);
    ASSERT_NE(src, nullptr);
    expectTurned(before, {src->vs(), src->ve()}, {0, 0}, -90);
}

TEST_F(RotTest, ThreePointsPlusAnAddedAngle) {
    const int line = addSelected({kBar})[0];
    auto* op = run<CKOpRot2PA>(1059);
    ASSERT_NE(op, nullptr);
    // With this flag at 0 the command stops at step 3 and waits for the added angle. Typing 15
    // supplies it, and it is kept for the next round.
    op->m_bAngleSet = 0;
    clickAt({0, 0});
    clickAt({10, 0});
    clickAt({0, 10});
    ASSERT_EQ(op->ckGetPoint(), 3);
    QString prompt;
    op->ckGetStepMessage(prompt);
    EXPECT_EQ(prompt, QStringLiteral("回転角を指定して下さい"));
    // A click without an entered angle does nothing.
    const int steps = undoSteps();
    clickAt({30, 30});
    EXPECT_EQ(undoSteps(), steps);
    ASSERT_TRUE(typeBar(174, QStringLiteral("15")));
    EXPECT_EQ(undoSteps(), steps + 1);
    expectTurned(line, kBar, {0, 0}, 105);
    EXPECT_EQ(op->ckGetPoint(), 0);
    // With the angle entered the third point rotates at once.
    clickAt({0, 0});
    clickAt({0, 10});
    clickAt({-10, 0});
    // The second round measures from 90 to 180 degrees and adds the kept 15, so another 105 comes
    // on top of the first.
    expectTurned(line, kBar, {0, 0}, 105 + 105);
    command(ID_EDIT_UNDO);
    command(ID_EDIT_UNDO);
    expectLine(line, kBar.a, kBar.b);
}

// ---- symbols with their members ----

// A symbol at (50, 50) with two members, the symbol alone selected; its index.
int addSymbol(xformtest::XformTest&, CZlBase* db, CZlEntGrp* grp) {
    auto* s = new CZlSymb();
    s->m_vtIns = {50, 50};
    s->m_bySymb = 1;
    db->ckOnCmdBegin(1, 0, nullptr);
    grp->ckInc(s, 1, 0, nullptr);
    for (int k = 0; k < 2; ++k) {
        auto* m = new CZlLine(_CZlEntAttr(), {50, 50.0 + k}, {60, 50.0 + k});
        m->m_bySymb = 1;
        grp->ckInc(m, 1, 0, nullptr);
    }
    db->ckOnCmdEnd(1, nullptr);
    // The symbol goes in first and its two members follow, so it sits three from the end: with one
    // earlier line the count is 4 and the index 1. Callers rely on the members being at index + 1
    // and + 2.
    const int index = grp->ckGetEntCn() - 3;
    grp->ckIncSel(index);
    return index;
}

TEST_F(RotTest, SymbolCommandsTakeTheMembersAlong) {
    // An unselected line at index 0 that must not move with the symbol.
    addLine({0, 0}, {5, 0});
    const int symb = addSymbol(*this, base(), group());
    auto* rot = runRow<CKOpRot>(1213);
    ASSERT_NE(rot, nullptr);
    EXPECT_EQ(rot->ckIsSymbolMode(), 1);
    clickAt({50, 50});
    clickAt({50, 60});
    expectTurned(symb + 1, {{50, 50}, {60, 50}}, {50, 50}, 90);
    expectTurned(symb + 2, {{50, 51}, {60, 51}}, {50, 50}, 90);
    expectLine(0, {0, 0}, {5, 0});
    command(ID_EDIT_UNDO);
    expectLine(symb + 1, {50, 50}, {60, 50});

    // A rotated copy, then a grid of copies: each copy is a symbol with its two members.
    auto* copy = runRow<CKOpRot>(1203);
    ASSERT_NE(copy, nullptr);
    const int before = entityCount();
    clickAt({50, 50});
    clickAt({40, 50});
    ASSERT_EQ(entityCount(), before + 3);
    expectTurned(before + 1, {{50, 50}, {60, 50}}, {50, 50}, 180);
    auto* grid = runRow<CKOpMovArray>(1204);
    ASSERT_NE(grid, nullptr);
    // Starts from a default pattern so that only the column count and pitch are set here. Three
    // columns include the original's place, which leaves two copies to add.
    grid->m_pattern = CKArrayPattern{};
    grid->m_pattern.columns = 3;
    grid->m_pattern.pitchX = 100;
    const int start = entityCount();
    const int sel = selCount();
    clickAt({0, 30});
    ASSERT_EQ(entityCount(), start + 2 * sel);
    // Copies are appended in blocks of sel entities with the symbol leading each block, so the
    // second one starts at start + sel.
    for (int k = 0; k < 2; ++k) EXPECT_TRUE(dynamic_cast<CZlSymb*>(entity(start + k * sel)) != nullptr) << k;
}

} // namespace
