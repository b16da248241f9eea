// Text entities: placing at a point, on a line, between two points, and placing the lines of
// a text file as texts (one undo step).

#include "tests/db/text_entity_support.h"
#include "tests/support/test_math.h"

#include "db/core/ent_grp.h"
#include "db/text/text_measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace texttest;

namespace {

using tvtest::kScales;
// A line break inside a text is two code units, 0x1C then the letter n. The hex escape stops
// before the n because n is not a hex digit.
const QString kBreak = QStringLiteral("\x1Cn");

// A fresh drawing for one test case. The group pointer is taken from the database in its
// initializer, so db has to stay declared before grp.
struct PlaceDrawing {
    CZlBase db{1};
    CZlEntGrp* grp = db.thisEntGrp();
    // The cast is unchecked: index i must hold a CZlAText. Indexes count from 0 in the order the
    // group lists its entities.
    CZlAText* at(int i) const { return static_cast<CZlAText*>(grp->ckGetEntAt(i)); }
};

TEST(TextPlace, OnALineTheTextStandsOnThePickedSide) {
    for (double s : kScales) {
        struct Case {
            tagDVT2D pick;
            // A pick to the left of the line from its first to its second end keeps the line's
            // direction. A pick on the right reverses it, and so does a pick exactly on the line
            // (y = 0).
            tagDVT2D dir;
        } cases[] = {{{5, 3}, {1, 0}}, {{5, -3}, {-1, 0}}, {{5, 0}, {-1, 0}}};
        for (const Case& c : cases) {
            CZlAText t;
            // Mode 1 takes three points: the pick first, then the two ends of the line.
            tagDVT2D pts[3] = {{c.pick.x * s, c.pick.y * s}, {0, 0}, {10 * s, 0}};
            // Modes 0 and 1 need no text measuring here, so they run with a null database.
            ASSERT_EQ(t.ckSetTextPos(nullptr, 1, pts), 1);
            EXPECT_NEAR(t.m_vtRef.x, 5 * s, 1e-12 * s);
            EXPECT_NEAR(t.m_vtRef.y, 0, 1e-12 * s);
            EXPECT_DOUBLE_EQ(t.m_font.m_vtDir.x, c.dir.x) << c.pick.y << " at " << s;
            EXPECT_DOUBLE_EQ(t.m_font.m_vtDir.y, c.dir.y);
        }
    }
    // A slanted line: the foot and a unit direction.
    CZlAText t;
    // The line's unit direction is (0.6, 0.8). The pick (0, 10) projects to 10 x 0.8 = 8 along it,
    // so the foot is (4.8, 6.4). The pick lies on the left, so the direction is kept.
    tagDVT2D pts[3] = {{0, 10}, {0, 0}, {3, 4}};
    ASSERT_EQ(t._ckSetTextPosOnLine(nullptr, 1, pts), 1);
    EXPECT_NEAR(t.m_vtRef.x, 4.8, 1e-12);
    EXPECT_NEAR(t.m_vtRef.y, 6.4, 1e-12);
    EXPECT_NEAR(t.m_font.m_vtDir.x, 0.6, 1e-12);
    EXPECT_NEAR(t.m_font.m_vtDir.y, 0.8, 1e-12);

    tagDVT2D p{7, 8};
    // Mode 0 reads a single point and puts the reference there. Mode numbers outside 0 to 5 are
    // refused with 0.
    EXPECT_EQ(t.ckSetTextPos(nullptr, 0, &p), 1);
    EXPECT_EQ(t.m_vtRef.x, 7);
    EXPECT_EQ(t.ckSetTextPos(nullptr, 6, &p), 0);
    EXPECT_EQ(t.ckSetTextPos(nullptr, -1, &p), 0);
}

// Mode 3 aligns left, 4 right, 5 and 2 centre, each with a placement code to match. The reference
// sits at half the box height, 20 / 2 = 10, in every mode.
TEST(TextPlace, BetweenTwoPointsByMode) {
    // A 40 x 10 text between (0, 0) and (100, 20) at every scale.
    for (double s : kScales) {
        struct Case {
            int mode;
            int code;
            double x;
        } cases[] = {{3, 2, 0}, {4, 8, 100}, {5, 5, 50}, {2, 5, 50}};
        for (const Case& c : cases) {
            PlaceDrawing d;
            CZlAText t;
            t.m_font = strokeFont(10 * s, 10 * s, 2 * s, 7 * s, 1);
            // The text starts out running upwards, so the direction checks below prove that
            // placing in a box turns it back to (1, 0).
            t.m_font.m_vtDir = {0, 1};
            t.m_str = fullWidth(4);
            // The two points are opposite corners in mixed order, neither of them the lower left,
            // so the box has to come from the smaller and larger coordinates.
            tagDVT2D pts[2] = {{100 * s, 0}, {0, 20 * s}};
            ASSERT_EQ(t.ckSetTextPos(&d.db, c.mode, pts), 1) << c.mode;
            EXPECT_EQ(t.m_font.m_byPlace, c.code) << c.mode;
            EXPECT_NEAR(t.m_vtRef.x, c.x * s, 1e-12 * s) << c.mode << " at " << s;
            EXPECT_NEAR(t.m_vtRef.y, 10 * s, 1e-12 * s) << c.mode;
            EXPECT_EQ(t.m_font.m_vtDir.x, 1);
            EXPECT_EQ(t.m_font.m_vtDir.y, 0);
            // One line: the spare height shared by the two gaps.
            EXPECT_NEAR(t.m_font.m_dLinePitch, 5 * s, 1e-12 * s);
            if (c.mode == 2) {
                // Mode 2 spreads the letters over the box. The spare width 100 - 40 = 60 is
                // divided by n + 2, where n is what the measuring call returns for the same text
                // with no character spacing.
                _CZlFont z = strokeFont(10 * s, 10 * s, 0, 0, 1);
                tyTEXTVOL v;
                const int n = d.db._ckGetTextVolume(5, reinterpret_cast<const char16_t*>(t.m_str.utf16()), &z, &v, 0, 1);
                EXPECT_NEAR(t.m_font.m_dCharPitch, 60 * s / (n + 2), 1e-12 * s);
            } else {
                EXPECT_EQ(t.m_font.m_dCharPitch, 2 * s) << "other modes keep the spacing";
            }
        }
    }
}

TEST(TextPlace, BetweenTwoPointsRefusals) {
    PlaceDrawing d;
    CZlAText t;
    t.m_font = strokeFont(10, 10, 2, 7, 1);
    t.m_str = fullWidth(4);
    // Corners only 5e-7 apart count as the same point and give no box.
    tagDVT2D same[2] = {{5, 5}, {5 + 5e-7, 5}};
    EXPECT_EQ(t.ckSetTextPos(&d.db, 3, same), 0);
    // The box is 39 wide and the four letters need 40, so the width alone makes this fail.
    tagDVT2D narrow[2] = {{0, 0}, {39, 20}};
    EXPECT_EQ(t.ckSetTextPos(&d.db, 2, narrow), 0);
    // The line spacing was 7 before, so a refused call can still change the font record.
    EXPECT_EQ(t.m_font.m_dLinePitch, 0);
    EXPECT_EQ(t.m_font.m_dCharPitch, 0) << "mode 2 clears the spacing before it fails";
    // Restored so that the next refusal, in mode 3, can show that this mode leaves the character
    // spacing alone.
    t.m_font.m_dCharPitch = 2;
    // Here the width is ample but the height 9 is less than the letter height 10.
    tagDVT2D low[2] = {{0, 0}, {100, 9}};
    EXPECT_EQ(t.ckSetTextPos(&d.db, 3, low), 0);
    EXPECT_EQ(t.m_font.m_dCharPitch, 2);

    // With a plot scale the stored spacings are paper sizes.
    d.db.ckGetCZlEnv()->ckSetPScaleEx(2.0);
    // At plot scale 2 the 10 high text takes 20 of the 40 in height. Each of the two gaps is 10 in
    // the drawing, which is stored as 10 / 2 = 5.
    tagDVT2D wide[2] = {{0, 0}, {200, 40}};
    ASSERT_EQ(t.ckSetTextPos(&d.db, 5, wide), 1);
    EXPECT_NEAR(t.m_font.m_dLinePitch, 5, 1e-12);
    EXPECT_NEAR(t.m_vtRef.x, 100, 1e-12);
}

TEST(TextPlace, LinesOfAText) {
    struct Case {
        const char* name;
        // Literals with a b after the code unit are split in two, because b is a hex digit and
        // would otherwise become part of the escape.
        QString text;
        int start;
        QString line;
        // Where the following line starts: past both units of the break (2 + 2 = 4 for the first
        // case), or the text's length when no break follows or the start is already beyond the
        // end.
        int next;
    } cases[] = {
        {"first line", QStringLiteral("ab") + kBreak + QStringLiteral("c"), 0, QStringLiteral("ab"), 4},
        {"last line", QStringLiteral("ab") + kBreak + QStringLiteral("c"), 4, QStringLiteral("c"), 5},
        {"a lone code unit stays", QStringLiteral("a\x1C" "b"), 0, QStringLiteral("a\x1C" "b"), 3},
        {"code unit at the end", QStringLiteral("a\x1C"), 0, QStringLiteral("a\x1C"), 2},
        {"empty line", kBreak + kBreak, 2, QString(), 4},
        {"past the end", QStringLiteral("ab"), 5, QString(), 2},
    };
    for (const Case& c : cases) {
        // Filled beforehand so that the cases expecting an empty line prove the output is
        // overwritten.
        QString line = QStringLiteral("junk");
        EXPECT_EQ(CZlAText::_ckGetTextLine(c.text, c.start, line), c.next) << c.name;
        EXPECT_EQ(line, c.line) << c.name;
    }
}

// Three lines along the direction from a point, height 3 and line spacing 1: y = 8, 4, 0.
TEST(TextFile, AlongTheDirectionAtEveryScaleAndOneUndo) {
    for (double s : kScales) {
        PlaceDrawing d;
        // An entity already in the group takes index 0, so the placed lines are 1 to 3 and the
        // undo must leave this one standing.
        d.grp->ckInc(makeText(d.grp, {0, 0}, strokeFont(1, 1), QStringLiteral("A")), 1, 0, nullptr);
        CZlAText pattern;
        pattern.m_font = strokeFont(3 * s, 3 * s, 0, 1 * s);
        // Differs from the layer 1 that makeText sets, so the check below shows the copies take
        // the pattern's layer.
        pattern.m_wLayer = 4;
        const QString text = QStringLiteral("一") + kBreak + QStringLiteral("two") + kBreak + QStringLiteral("三");
        tagDVT2D p{0, 0};
        ASSERT_EQ(pattern.ckSetTextFile(text, &d.db, 0, &p, 1), 1);
        ASSERT_EQ(d.grp->ckGetEntCn(), 4);
        // The last line stands on the point and each earlier one is a step of 3 + 1 = 4 higher.
        const double ys[] = {8, 4, 0};
        const QString lines[] = {QStringLiteral("一"), QStringLiteral("two"), QStringLiteral("三")};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(d.at(1 + i)->m_vtRef.x, 0, 1e-12 * s);
            EXPECT_NEAR(d.at(1 + i)->m_vtRef.y, ys[i] * s, 1e-12 * s) << i << " at " << s;
            EXPECT_EQ(d.at(1 + i)->m_str, lines[i]);
            EXPECT_EQ(d.at(1 + i)->m_wLayer, 4);
            EXPECT_EQ(d.at(1 + i)->coIsValid(), 1);
        }
        EXPECT_EQ(pattern.m_str, QStringLiteral("Reqvr")) << "the recorded template";

        USHORT type = 0;
        ASSERT_EQ(d.db.ckOnEditUndo(type), 1);
        EXPECT_EQ(type, 79);
        EXPECT_EQ(d.grp->ckGetEntCn(), 1) << "one undo removes every placed line";
        ASSERT_EQ(d.db.ckOnEditRedo(type), 1);
        ASSERT_EQ(d.grp->ckGetEntCn(), 4);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(d.at(1 + i)->m_vtRef.y, ys[i] * s, 1e-12 * s) << "redo " << i;
            EXPECT_EQ(d.at(1 + i)->m_str, lines[i]);
        }
        // A redone step must be undoable again, with the same result.
        ASSERT_EQ(d.db.ckOnEditUndo(type), 1);
        EXPECT_EQ(d.grp->ckGetEntCn(), 1);
    }
}

TEST(TextFile, TurnedAndOnALine) {
    PlaceDrawing d;
    CZlAText pattern;
    pattern.m_font = strokeFont(3, 3, 0, 1);
    pattern.m_font.m_vtDir = {0, 1};
    // The text runs upwards, so the step of 4 goes to the left: the last line stays at x = 10 and
    // the first lands at 6.
    tagDVT2D p{10, 0};
    ASSERT_EQ(pattern.ckSetTextFile(QStringLiteral("a") + kBreak + QStringLiteral("b"), &d.db, 0, &p, 0), 1);
    // Lines stack to the left of a text running upwards.
    EXPECT_NEAR(d.at(0)->m_vtRef.x, 6, 1e-12);
    EXPECT_NEAR(d.at(1)->m_vtRef.x, 10, 1e-12);
    EXPECT_EQ(d.at(0)->m_font.m_vtDir.y, 1);

    // On a line: the pattern and every copy take the line's direction.
    CZlAText onLine;
    onLine.m_font = strokeFont(3, 3, 0, 1);
    // The pick is below the line, so the direction becomes (-1, 0) and the lines stack downwards.
    // The last stands on the foot (5, 0), the first 4 below it.
    tagDVT2D pts[3] = {{5, -2}, {0, 0}, {10, 0}};
    ASSERT_EQ(onLine.ckSetTextFile(QStringLiteral("a") + kBreak + QStringLiteral("b"), &d.db, 1, pts, 0), 1);
    // The two lines of the first call are still at 0 and 1, so the new ones are 2 and 3.
    ASSERT_EQ(d.grp->ckGetEntCn(), 4);
    EXPECT_EQ(onLine.m_font.m_vtDir.x, -1);
    EXPECT_EQ(d.at(2)->m_font.m_vtDir.x, -1);
    EXPECT_NEAR(d.at(3)->m_vtRef.x, 5, 1e-12);
    EXPECT_NEAR(d.at(3)->m_vtRef.y, 0, 1e-12);
    EXPECT_NEAR(d.at(2)->m_vtRef.y, -4, 1e-12) << "the step turned with the text";
}

// Kinds 2-5 measure the block line by line: the widest line and the stacked heights decide
// the fit and the alignment, not the lines run together.
TEST(TextFile, BetweenTwoPointsMeasuresLineByLine) {
    // The lines are 40 and 20 wide. Run together they would need 60 and would not fit the 50 wide
    // box below.
    const QString text = fullWidth(4) + kBreak + fullWidth(2);
    struct Case {
        int kind;
        // Both lines start at the left edge of the block, which is as wide as the widest line: 0
        // for left, 50 - 40 = 10 for right, 10 / 2 = 5 for centred. The shorter line is not
        // aligned on its own.
        double x0, x1; // x of the two lines
    } cases[] = {{3, 0, 0}, {4, 10, 10}, {5, 5, 5}};
    for (const Case& c : cases) {
        PlaceDrawing d;
        CZlAText pattern;
        pattern.m_font = strokeFont(10, 10, 0, 3);
        pattern.m_font.m_vtDir = {0, 1};
        tagDVT2D pts[2] = {{50, 0}, {0, 35}};
        ASSERT_EQ(pattern.ckSetTextFile(text, &d.db, c.kind, pts, 1), 1) << c.kind;
        ASSERT_EQ(d.grp->ckGetEntCn(), 2);
        // Pitch (35 - 20) / 3 + 10 = 15: lines at 2 x 15 - 10 = 20 and 5.
        EXPECT_NEAR(d.at(0)->m_vtRef.x, c.x0, 1e-12) << c.kind;
        EXPECT_NEAR(d.at(1)->m_vtRef.x, c.x1, 1e-12) << c.kind;
        EXPECT_NEAR(d.at(0)->m_vtRef.y, 20, 1e-12) << c.kind;
        EXPECT_NEAR(d.at(1)->m_vtRef.y, 5, 1e-12) << c.kind;
        EXPECT_EQ(d.at(0)->m_font.m_vtDir.x, 1);
        EXPECT_EQ(d.at(0)->m_font.m_vtDir.y, 0);
    }
}

TEST(TextFile, SpreadStrokeLinesAndRefusals) {
    PlaceDrawing d;
    CZlAText pattern;
    pattern.m_font = strokeFont(10, 10, 4, 0);
    const QString text = fullWidth(4) + kBreak + fullWidth(3);
    tagDVT2D pts[2] = {{0, 0}, {100, 40}};
    // The last argument 0 places the texts without recording an undo step, which the final undo
    // check relies on.
    ASSERT_EQ(pattern.ckSetTextFile(text, &d.db, 2, pts, 0), 1);
    ASSERT_EQ(d.grp->ckGetEntCn(), 2);
    _CZlFont z = strokeFont(10, 10);
    tyTEXTVOL v;
    // Only the widest line sets the spread. The temporary string lives until the end of this
    // statement, so its buffer is valid during the call.
    const int c = d.db._ckGetTextVolume(5, reinterpret_cast<const char16_t*>(fullWidth(4).utf16()), &z, &v, 0, 1);
    const double spread = 60.0 / (c + 2);
    EXPECT_NEAR(d.at(0)->m_font.m_dCharPitch, spread, 1e-12);
    // The first letter starts one spread in from the left edge of the box.
    EXPECT_NEAR(d.at(0)->m_vtRef.x, spread, 1e-12);
    EXPECT_EQ(pattern.m_font.m_dCharPitch, 4) << "the pattern gets its spacing back";

    // Nothing is added when the kind is unknown or the block does not fit.
    const int before = d.grp->ckGetEntCn();
    // One box is too narrow (39 against 40) and the other too low (19 against two lines of 10),
    // each with room to spare the other way, so both limits are tested separately.
    tagDVT2D small[2] = {{0, 0}, {39, 40}};
    tagDVT2D low[2] = {{0, 0}, {100, 19}};
    EXPECT_EQ(pattern.ckSetTextFile(text, &d.db, 6, pts, 1), 0);
    for (int kind = 2; kind <= 5; ++kind) {
        EXPECT_EQ(pattern.ckSetTextFile(text, &d.db, kind, small, 1), 0) << kind;
        EXPECT_EQ(pattern.ckSetTextFile(text, &d.db, kind, low, 1), 0) << kind;
    }
    EXPECT_EQ(d.grp->ckGetEntCn(), before);
    USHORT type = 0;
    // The refused calls asked for an undo step with their last argument 1, so 0 here shows that a
    // refusal leaves none behind.
    ASSERT_EQ(d.db.ckOnEditUndo(type), 0) << "no step was recorded";
}

} // namespace
