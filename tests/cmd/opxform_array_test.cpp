// The array commands (1040, 1204, 1565, 1566 rectangular and linear; 1041 rotational) started from
// their rows, their counts and distances typed into the bar, executed by a click or the bar's
// button; the copies and moves read back from the drawing with their undo; the preview at every
// position; the refusal of counts whose copies cannot fit.

#include "opxform_support.h"

#include "cmd/ops/edit/op_array.h"
#include "cmd/app/view.h"
#include "tests/support/test_env.h"
#include "ui/kit/frame_ids.h"

#include <QImage>

#include <cmath>
#include <set>

using xformtest::Seg;

namespace {

class ArrayTest : public xformtest::XformTest {};

// The start lies at the origin, so the start point of a shifted copy is its offset itself. The
// slope makes a turned copy differ from a shifted one.
const Seg kStub{{0, 0}, {4, 2}};

// ---- the pattern ----

TEST(ArrayPattern, OffsetsInDrawingOrderAtEveryScale) {
    // The tolerances below grow with the scale, so the same relative precision is asked of tiny
    // and huge drawings.
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE(scale);
        CKArrayPattern p;
        p.columns = 3;
        p.rows = 2;
        p.pitchX = 10 * scale;
        p.pitchY = -5 * scale;
        const std::vector<tagDVT2D> grid = p.ckOffsets(1);
        // Columns run fastest, then rows, and the original's own position (0, 0) is left out: 3 x
        // 2 positions give 5 offsets. The negative row pitch makes the second row lie at -5.
        const double want[][2] = {{10, 0}, {20, 0}, {0, -5}, {10, -5}, {20, -5}};
        ASSERT_EQ(grid.size(), 5u);
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_NEAR(grid[i].x, want[i][0] * scale, 1e-12 * scale);
            EXPECT_NEAR(grid[i].y, want[i][1] * scale, 1e-12 * scale);
        }
        // With 0 for the copy flag the result is one offset, to the far corner of the grid: (3 -
        // 1) * 10 = 20 across and (2 - 1) * -5 = -5 down.
        const std::vector<tagDVT2D> moved = p.ckOffsets(0);
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_NEAR(moved[0].x, 20 * scale, 1e-12 * scale);
        EXPECT_NEAR(moved[0].y, -5 * scale, 1e-12 * scale);

        // The linear kind reads count, pitch and angle. Columns and rows still hold 3 and 2 from
        // above and must not matter: 4 positions give 3 offsets, where the grid gave 5.
        p.kind = 1;
        p.count = 4;
        p.pitch = 10 * scale;
        for (double angle : {0.0, 90.0, -135.0, 360.0}) {
            p.angle = angle;
            const std::vector<tagDVT2D> row = p.ckOffsets(1);
            ASSERT_EQ(row.size(), 3u);
            for (size_t i = 0; i < 3; ++i) {
                // Offset i lies i + 1 pitches from the original, in the direction of the angle,
                // which is in degrees.
                EXPECT_NEAR(std::hypot(row[i].x, row[i].y), 10 * scale * double(i + 1), 1e-9 * scale);
                EXPECT_NEAR(row[i].x, 10 * scale * double(i + 1) * std::cos(angle * M_PI / 180), 1e-9 * scale);
            }
            // The last offset is worked out separately from the list, so the two have to agree.
            const tagDVT2D last = p.ckLastOffset();
            EXPECT_NEAR(last.x, row[2].x, 1e-9 * scale);
            EXPECT_NEAR(last.y, row[2].y, 1e-9 * scale);
        }
    }
    // A single position makes nothing; the largest counts are counted without overflow.
    CKArrayPattern one;
    EXPECT_EQ(one.ckCopySets(), 0);
    EXPECT_TRUE(one.ckOffsets(1).empty());
    EXPECT_TRUE(one.ckOffsets(0).empty());
    CKArrayPattern huge;
    huge.columns = huge.rows = 65535;
    // The product is 4294836225, beyond a signed 32-bit integer, so the expected value is widened
    // before it multiplies.
    EXPECT_EQ(huge.ckCopySets(), int64_t(65535) * 65535 - 1);
}

// ---- the rows ----

TEST_F(ArrayTest, RowsMakeTheirCommandsWithNamesPromptsAndBars) {
    // Each row gives the command id, the expected class, the copy and symbol flags, the mode name
    // and one button that its bar must hold.
    const struct {
        UINT id;
        const char* cls;
        int copy, symbol;
        const char16_t* mode;
        int button;
    } rows[] = {{1040, "CKOpMovArray", 1, 0, u"配列C", 52},
                {1204, "CKOpMovArray", 1, 1, u"配列ｺﾋﾟｰS", 52},
                {1565, "CKOpMovArray", 0, 0, u"配列M", 51},
                {1566, "CKOpMovArray", 0, 1, u"配列移動S", 52},
                {1041, "CKOpRArray", 1, 0, u"回転による配列C", 52}};
    addSelected({kStub});
    for (const auto& r : rows) {
        SCOPED_TRACE(r.id);
        // The cast goes to the common base CKOpMove because the table mixes two classes; the class
        // name checked next tells which one was made.
        auto* op = runRow<CKOpMove>(r.id);
        ASSERT_NE(op, nullptr);
        EXPECT_STREQ(op->ckClassName(), r.cls);
        EXPECT_EQ(op->m_bCopy, r.copy);
        EXPECT_EQ(op->m_bSymbol, r.symbol);
        EXPECT_EQ(op->ckIsSymbolMode(), r.symbol);
        QString mode, prompt;
        op->ckGetModeName(mode);
        op->ckGetStepMessage(prompt);
        EXPECT_EQ(mode, QString::fromUtf16(r.mode));
        EXPECT_NE(ctrl(r.button), nullptr);
        EXPECT_NE(ctrl(34), nullptr);
        if (r.id == 1041) {
            EXPECT_EQ(prompt, QStringLiteral("個数･角度を確認して、中心点を入力して下さい"));
            EXPECT_NE(ctrl(174), nullptr);
        } else {
            EXPECT_EQ(prompt, QStringLiteral("個数と間隔を確認して、実行を指示して下さい"));
            // As the later tests use them, 41 picks the kind, 35 is the row count, 169 and 170 are
            // the column and row pitch, and 7 executes. Field 34, checked above for both classes,
            // takes the columns or the count.
            for (int id : {41, 35, 169, 170, 7}) EXPECT_NE(ctrl(id), nullptr) << id;
        }
    }
}

TEST_F(ArrayTest, RectangularCopyMakesTheGridLessTheOriginal) {
    const int line = addSelected({kStub})[0];
    auto* op = run<CKOpMovArray>(1040);
    ASSERT_NE(op, nullptr);
    // The rectangular kind has to be chosen before typing, since field 35 is not on the bar of the
    // linear kind.
    ASSERT_TRUE(chooseBar(41, 0));
    ASSERT_TRUE(typeBar(34, QStringLiteral("3")));
    ASSERT_TRUE(typeBar(35, QStringLiteral("2")));
    ASSERT_TRUE(typeBar(169, QStringLiteral("10")));
    ASSERT_TRUE(typeBar(170, QStringLiteral("5")));
    EXPECT_EQ(op->m_pattern.columns, 3);
    EXPECT_EQ(op->m_pattern.rows, 2);
    const int steps = undoSteps();
    // The click only triggers the array. Its position does not enter the result, as the expected
    // offsets below are counted from the original.
    clickAt({50, 50});
    EXPECT_EQ(undoSteps(), steps + 1);
    // `line` is the index of the original, so line + 1 entities existed before. The 3 x 2 grid
    // adds 5 copies, all in one undo step.
    ASSERT_EQ(entityCount(), line + 6);
    expectLine(line, kStub.a, kStub.b);
    // A set leaves the creation order open, yet still catches a doubled position, which would make
    // it smaller than five. The exact comparison works because the expected coordinates are small
    // whole numbers.
    std::set<std::pair<double, double>> got;
    for (int i = line + 1; i < line + 6; ++i) {
        const CZlLine* l = lineAt(i);
        ASSERT_NE(l, nullptr);
        EXPECT_NEAR(l->ve().x - l->vs().x, 4, 1e-9);
        got.insert({l->vs().x, l->vs().y});
    }
    EXPECT_EQ(got, (std::set<std::pair<double, double>>{{10, 0}, {20, 0}, {0, 5}, {10, 5}, {20, 5}}));
    EXPECT_EQ(op->m_bExecuted, 1);
    command(ID_EDIT_UNDO);
    EXPECT_EQ(entityCount(), line + 1);
}

TEST_F(ArrayTest, LinearMoveGoesToTheLastPosition) {
    const int line = addSelected({kStub})[0];
    auto* op = run<CKOpMovArray>(1565);
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(chooseBar(41, 1));
    EXPECT_EQ(op->m_pattern.kind, 1);
    // The bar is rebuilt for the linear kind.
    showBar(op);
    // The angle field takes part only in the linear kind, and the row count is gone with the grid.
    ASSERT_NE(ctrl(174), nullptr);
    EXPECT_EQ(ctrl(35), nullptr);
    QString prompt;
    op->ckGetStepMessage(prompt);
    EXPECT_EQ(prompt, QStringLiteral("個数･間隔･角度を確認して、実行を指示して下さい"));
    // Field 34 now sets the linear count and field 169 the linear pitch. Four positions are three
    // steps of 10 at 90 degrees, so the line rises by 30, from (0, 0)-(4, 2) to (0, 30)-(4, 32).
    ASSERT_TRUE(typeBar(34, QStringLiteral("4")));
    ASSERT_TRUE(typeBar(169, QStringLiteral("10")));
    ASSERT_TRUE(typeBar(174, QStringLiteral("90")));
    const int steps = undoSteps();
    // The bar's execute button runs it.
    ASSERT_TRUE(clickBar(7));
    EXPECT_EQ(undoSteps(), steps + 1);
    // A move changes the line under its own index and adds no entity, so undo is checked by the
    // line's coordinates and not by the count.
    ASSERT_EQ(entityCount(), line + 1);
    expectLine(line, {0, 30}, {4, 32});
    command(ID_EDIT_UNDO);
    expectLine(line, kStub.a, kStub.b);
}

TEST_F(ArrayTest, ClickingTwiceOnOneSpotMakesTwoArrays) {
    const int line = addSelected({kStub})[0];
    auto* op = run<CKOpMovArray>(1040);
    ASSERT_NE(op, nullptr);
    // A fresh pattern drops values left from earlier use. With two columns and everything else at
    // its default, each execution adds exactly one copy.
    op->m_pattern = CKArrayPattern{};
    op->m_pattern.columns = 2;
    clickAt({50, 50});
    EXPECT_EQ(entityCount(), line + 2);
    EXPECT_EQ(op->m_bExecuted, 1);
    // No pointer move comes between the two executions, so m_bExecuted is still 1 at this press;
    // the flag must not block a second array. Only the move further down sets it back to 0.
    pressAt({50, 50});
    releaseAt({50, 50});
    spin(0);
    EXPECT_EQ(entityCount(), line + 3);
    EXPECT_EQ(op->m_bExecuted, 1);
    moveTo({60, 50});
    EXPECT_EQ(op->m_bExecuted, 0);
}

TEST_F(ArrayTest, RotationalArrayAboutTheClick) {
    const int line = addSelected({kStub})[0];
    auto* op = run<CKOpRArray>(1041);
    ASSERT_NE(op, nullptr);
    // A count of 1 is the original alone, so the click adds neither a copy nor an undo step, and
    // the same command goes on to take the next values.
    ASSERT_TRUE(typeBar(34, QStringLiteral("1")));
    const int steps = undoSteps();
    clickAt({0, 0});
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(entityCount(), line + 1);
    ASSERT_TRUE(typeBar(34, QStringLiteral("4")));
    ASSERT_TRUE(typeBar(174, QStringLiteral("90")));
    clickAt({-10, 0});
    EXPECT_EQ(undoSteps(), steps + 1);
    ASSERT_EQ(entityCount(), line + 4);
    // The copies are stored by rising angle: 90, 180 and 270 degrees. The second one, for example,
    // has its start point carried from (0, 0) to (-20, 0) by the half turn about (-10, 0).
    for (int k = 1; k <= 3; ++k) expectTurned(line + k, kStub, {-10, 0}, 90.0 * k);
    command(ID_EDIT_UNDO);
    EXPECT_EQ(entityCount(), line + 1);
}

TEST_F(ArrayTest, BadCountsAreRefusedAndThePreviousValueKept) {
    addSelected({kStub});
    auto* op = run<CKOpMovArray>(1040);
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(chooseBar(41, 0));
    ASSERT_TRUE(typeBar(34, QStringLiteral("3")));
    ASSERT_TRUE(typeBar(35, QStringLiteral("2")));
    // Out of the bar's range.
    for (const char* text : {"0", "65536", "-1"}) {
        SCOPED_TRACE(text);
        closeMessages();
        ASSERT_TRUE(typeBar(34, QString::fromLatin1(text)));
        EXPECT_EQ(op->m_pattern.columns, 3);
    }
    // In range, but 65535 x 65535 copies of the selection cannot be made: refused with a
    // message, the previous value shown again.
    ASSERT_TRUE(typeBar(34, QStringLiteral("65535")));
    // 65535 columns by 2 rows make 131069 copies of one line, which is still accepted; the refusal
    // comes only with the row count typed next.
    EXPECT_EQ(op->m_pattern.columns, 65535);
    closeMessages();
    ASSERT_TRUE(typeBar(35, QStringLiteral("65535")));
    EXPECT_EQ(op->m_pattern.rows, 2);
    EXPECT_EQ(barText(35).toInt(), 2);
    const std::vector<CqnMessageBox*> shown = messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0]->text().contains(QStringLiteral("多すぎる")));
    // In move mode nothing is copied: the same counts move the selection.
    closeMessages();
    // Button 52 switches the running command from copying to moving, where the pattern yields a
    // single offset however large the counts are.
    ASSERT_TRUE(clickBar(52));
    EXPECT_EQ(op->m_bCopy, 0);
    // The counts are written directly, so that the 65535 accepted below differs from the value
    // already held.
    op->m_pattern.columns = op->m_pattern.rows = 3;
    ASSERT_TRUE(typeBar(35, QStringLiteral("65535")));
    EXPECT_EQ(op->m_pattern.rows, 65535);

    // The rotational array refuses as well.
    auto* rot = run<CKOpRArray>(1041);
    ASSERT_NE(rot, nullptr);
    rot->m_nCount = 2;
    closeMessages();
    // This makes 21 selected lines, and 65534 copies of each come to 1376214 new entities, which
    // is accepted. With the 200 lines added further down, 221 lines times 64999 copies is
    // 14364779, which is refused.
    for (int i = 0; i < 20; ++i) addSelected({kStub});
    ASSERT_TRUE(typeBar(34, QStringLiteral("65535")));
    EXPECT_EQ(rot->m_nCount, 65535);
    for (int i = 0; i < 200; ++i) addSelected({kStub});
    // A number other than the stored 65535 is typed, so keeping the old value can be told from
    // taking the new one.
    ASSERT_TRUE(typeBar(34, QStringLiteral("65000")));
    EXPECT_EQ(rot->m_nCount, 65535);
    // Messages were last closed before the accepted entry, so a total of one also shows that this
    // entry raised none.
    EXPECT_EQ(messages().size(), 1u);
}

TEST_F(ArrayTest, AnOversizedPatternIsNeitherPreviewedNorMade) {
    const int line = addSelected({kStub})[0];
    auto* op = run<CKOpMovArray>(1040);
    ASSERT_NE(op, nullptr);
    // Counts as the remembered values may bring them.
    const struct {
        int kind, columns, rows, count;
    } cases[] = {{0, 65535, 65535, 1}, {0, 4000, 4000, 1}, {1, 1, 1, 65535}};
    // 201 selected: 65534 linear copies of them are more than one edit may add.
    for (int i = 0; i < 200; ++i) addSelected({kStub});
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.columns << " x " << c.rows << " x " << c.count);
        // Writing the fields directly goes round the check made when a count is typed, so the
        // preview and the execution must each cope with the size themselves.
        op->m_pattern.kind = c.kind;
        op->m_pattern.columns = c.columns;
        op->m_pattern.rows = c.rows;
        op->m_pattern.count = c.count;
        op->m_pattern.pitchX = op->m_pattern.pitchY = op->m_pattern.pitch = 1e-3;
        closeMessages();
        const int steps = undoSteps(), count = entityCount();
        moveTo({40, 40});
        moveTo({50, 50});
        view->repaint();
        clickAt({50, 50});
        EXPECT_EQ(undoSteps(), steps);
        EXPECT_EQ(entityCount(), count);
        EXPECT_EQ(op->m_bExecuted, 0);
        // The two moves, the repaint and the click together may raise only one message.
        EXPECT_EQ(messages().size(), 1u);
    }
    expectLine(line, kStub.a, kStub.b);
}

// ---- the preview ----

TEST_F(ArrayTest, PreviewDrawsTheSelectionAtEveryPosition) {
    setScale(4.0, {20, 10});
    // Each copy spans 6 across and 3 up. With pitches of 10 and 8 this leaves a gap between
    // neighbours, which the pixel checks below rely on.
    addSelected({{{0, 0}, {6, 0}}, {{0, 0}, {0, 3}}});
    auto* op = run<CKOpMovArray>(1040);
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(chooseBar(41, 0));
    ASSERT_TRUE(typeBar(34, QStringLiteral("4")));
    ASSERT_TRUE(typeBar(35, QStringLiteral("3")));
    ASSERT_TRUE(typeBar(169, QStringLiteral("10")));
    ASSERT_TRUE(typeBar(170, QStringLiteral("8")));
    view->setFocus();
    moveTo({30, -10});
    moveTo({31, -10});
    view->repaint();
    spin(0);
    const QImage shot = view->grab().toImage();
    EXPECT_TRUE(shot.save(tvtest::artifactPath(QStringLiteral("opxform_array_preview.png"))));
    // The background sample lies well outside the pattern, which covers x from 0 to 36 and y from
    // 0 to 19.
    const QColor bg = shot.pixelColor(toView({-20, -20}));
    // A pixel on each previewed copy's horizontal stroke differs from the background; none
    // between two columns.
    auto drawn = [&](const tagDVT2D& p) {
        // One pixel above and below is accepted too, so rounding in the view transform does not
        // miss a thin stroke.
        const QPoint c = toView(p);
        for (int dy = -1; dy <= 1; ++dy)
            if (shot.pixelColor(c + QPoint(0, dy)) != bg) return true;
        return false;
    };
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i) {
            // An offset of 3 is the middle of the 6 long stroke, while 8 falls in the gap between
            // 6 and the next column at 10.
            EXPECT_TRUE(drawn({10.0 * i + 3, 8.0 * j})) << i << "," << j;
            EXPECT_FALSE(drawn({10.0 * i + 8, 8.0 * j})) << i << "," << j;
        }
    // Right after an edit the preview stays hidden until the pointer moves.
    const int before = entityCount();
    clickAt({31, -10});
    // The 4 x 3 grid has 11 positions besides the original, and each receives both selected lines,
    // so 22 entities are added.
    EXPECT_EQ(entityCount(), before + 2 * 11);
    EXPECT_EQ(op->m_bExecuted, 1);
}

} // namespace
