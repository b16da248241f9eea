// The point commands (1161 free, 1162 on an element) through clicks and the option bar, checked
// in the database with undo; and the two divisions on their own at several scales.

#include "opfigure_support.h"

#include "cmd/app/menu_keys_res.h"
#include "cmd/ops/draw/op_in_point.h"
#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/ent_grp.h"

#include <QAction>
#include <QMenu>

#include <cmath>
#include <memory>
#include <random>

namespace {

using figuretest::FigureTest;
using figuretest::dist;
using curvetest::kPi;

// Id looked up by unsuitableBoxes among the recorded message boxes, so that a box with another id
// does not pass for the refusal the tests expect.
constexpr UINT kMsgUnsuitable = 3137;

// atan2 gives -180 to 180, so a clearly negative angle gets 360 added: a point straight below c
// gives -90 and comes back as 270. Angles within 1e-9 of zero become 0.0; without that, a rounding
// error of -1e-15 would turn into almost 360 and miss an expected 0.
double pointDegrees(const tagDVT2D& c, const tagDVT2D& p) {
    const double d = std::atan2(p.y - c.y, p.x - c.x) * 180 / kPi;
    return d < -1e-9 ? d + 360 : std::fabs(d) < 1e-9 ? 0.0 : d;
}

// Fixture for the click tests. A test adds its elements with the add helpers, starts a command
// with startPoints, clicks, and then compares the entities added since a count taken beforehand.
class PointTest : public FigureTest {
protected:
    // A fatal failure in the base SetUp returns from that function alone, so it is asked for here
    // before the view is touched. Boxes are answered with OK because the refusal cases bring one
    // up.
    void SetUp() override {
        FigureTest::SetUp();
        if (HasFatalFailure()) return;
        setScale(20.0);
        answerBoxes(IDOK);
    }
    // Adds an entity as one undoable step; its index.
    int addEnt(CZlEnt* ent) {
        // The begin and end calls must enclose the insertion, since they are what makes it a step
        // of its own for undo.
        base()->ckOnCmdBegin(1, 0, nullptr);
        group()->ckInc(ent, 1, 0, nullptr);
        base()->ckOnCmdEnd(1, nullptr);
        // Takes the new entity to be the last one in the group, so the index is the count less
        // one.
        return entityCount() - 1;
    }
    int addCircle(const tagDVT2D& c, double r) { return addEnt(new CZlCirc(c, r)); }
    // Angles are in degrees. With dir 1 the arc runs counter-clockwise from fromDeg to toDeg, with
    // dir 0 clockwise, so (0, 90, 1) and (90, 0, 0) describe the same quarter.
    int addArc(const tagDVT2D& c, double r, double fromDeg, double toDeg, int dir) {
        auto* arc = new CZlArc();
        arc->vc() = c;
        arc->r = r;
        const auto at = [&](double deg) {
            return tagDVT2D{c.x + r * std::cos(deg * kPi / 180), c.y + r * std::sin(deg * kPi / 180)};
        };
        arc->vs() = at(fromDeg);
        arc->ve() = at(toDeg);
        arc->dir = dir;
        return addEnt(arc);
    }
    // The command of the row with a count, a pitch and a place mode set through the bar.
    CKOpInPoint* startPoints(UINT id, int count, double pitch, int placeMode) {
        auto* op = startRow<CKOpInPoint>(id);
        // The ASSERT macros need a function returning void, so a failed start is reported as null
        // and the callers assert on it. The checks below are EXPECTs for the same reason.
        if (!op) return nullptr;
        // Count and pitch are both typed, even when one is 0: a count above 0 with pitch 0 divides
        // by number, and count 0 with a pitch above 0 divides by distance.
        EXPECT_TRUE(typeBar(31, QString::number(count)));
        EXPECT_TRUE(typeBar(167, QString::number(pitch)));
        // The place mode from the button's menu (value commands 116 and 117 in one test).
        if (placeMode == 1 && id == 1161) {
            op->ckSetCmdValue(117, 0, 0);
            spin(0);
        } else {
            EXPECT_TRUE(pickFromButton(61, placeMode));
        }
        // Confirms that the typed and picked values reached the command. Otherwise a bar that
        // drops its input would show up later as wrong point positions.
        EXPECT_EQ(op->m_nDivision, count);
        EXPECT_EQ(op->m_dPitch, pitch);
        EXPECT_EQ(op->m_nPlaceMode, placeMode);
        return op;
    }
    // The number covers the boxes recorded so far, not those of one case, so a test reads it
    // before and after its clicks and compares the two.
    size_t unsuitableBoxes() const {
        size_t n = 0;
        for (const auto& b : boxes()) n += b.messageId == kMsgUnsuitable;
        return n;
    }
};

std::vector<int> pointPopupIds() {
    // The unique_ptr deletes the loaded menu on every return path, so the ids are copied into the
    // vector before it goes.
    std::unique_ptr<QMenu> menu(ckLoadMenu(474, FALSE));
    std::vector<int> ids;
    // The resource must hold exactly one top entry with a submenu. With any other shape the list
    // comes back empty and the comparison in the test fails, instead of a null menu being
    // followed.
    if (!menu || menu->actions().size() != 1 || !menu->actions()[0]->menu()) return ids;
    for (QAction* a : menu->actions()[0]->menu()->actions()) ids.push_back(tvui::GetDlgCtrlID(a));
    return ids;
}

TEST_F(PointTest, RowsMakeTheCommandsWithTheirTextsBarsAndMenu) {
    // The two rows differ in the starting count as well: the free command begins with 0, which
    // leaves it placing single points, and the element command with 2, enough for one point in the
    // middle of a line.
    const struct {
        UINT id;
        int onElement;
        const char16_t* mode;
        const char16_t* firstPrompt;
        int count;
    } rows[] = {{1161, 0, u"任意点", u"点位置を指定して下さい", 0},
                {1162, 1, u"要素上点", u"分割の対象要素を指定して下さい", 2}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.id);
        auto* op = startRow<CKOpInPoint>(r.id);
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->m_bOnElement, r.onElement);
        QString name, mode;
        op->ckGetCmdName(name);
        op->ckGetModeName(mode);
        EXPECT_EQ(name, QStringLiteral("点"));
        EXPECT_EQ(mode, QString::fromUtf16(r.mode));
        EXPECT_EQ(prompt(op), QString::fromUtf16(r.firstPrompt));
        EXPECT_EQ(op->m_nDivision, r.count);
        EXPECT_EQ(op->ckGetPopupMenuID(), 474u);
        // Compared as truth values because the function need not return exactly 1: enabled for the
        // free command, disabled for the one on an element.
        EXPECT_EQ(op->ckIsPmodeEnabled() != 0, !r.onElement);
        for (int id : {91, 97, 135, 61, 42, 31, 167}) EXPECT_NE(ctrl(id), nullptr) << id;
    }
    EXPECT_EQ(pointPopupIds(), (std::vector<int>{1161, 1162}));
}

TEST_F(PointTest, SinglePointsWithTheChosenShape) {
    auto* op = startRow<CKOpInPoint>(1161);
    ASSERT_NE(op, nullptr);
    // Count and pitch have not been typed here, so the command is in its single point form, where
    // one click places one point and no end point is asked for.
    ASSERT_TRUE(op->ckIsSinglePoint());
    // The shape combo of the bar, by keys.
    auto* shapes = qobject_cast<QComboBox*>(ctrl(42));
    ASSERT_NE(shapes, nullptr);
    ASSERT_EQ(shapes->count(), 3);
    EXPECT_EQ(shapes->itemText(1), QStringLiteral("□"));
    shapes->setFocus();
    QTest::keyClick(shapes, Qt::Key_Down);
    QTest::keyClick(shapes, Qt::Key_Down);
    spin(0);
    // Two Down keys reach the last of the three items, index 2, and the command then holds 3: the
    // stored shape is the index plus one.
    EXPECT_EQ(op->m_point.byShape, 3);
    clickAt({1, 2});
    clickAt({3, -4});
    ASSERT_EQ(entityCount(), 2);
    const std::vector<tagDVT2D> pts = pointsFrom(0);
    EXPECT_EQ(pts[0].x, 1);
    EXPECT_EQ(pts[1].y, -4);
    EXPECT_EQ(dynamic_cast<CZlPoint*>(entity(1))->byShape, 3);
    // Each point is one undo step.
    undo();
    // Two points were placed by two clicks, so one undo must leave the first of them.
    EXPECT_EQ(entityCount(), 1);
}

TEST_F(PointTest, FreeDivisionsBetweenTwoClicks) {
    // A count of 4 over length 8 gives parts of 2, hence five points with the ends and three
    // between. Pitch 3 over 10 gives three whole pitches; with place mode 0 one more point follows
    // at 12, past the end, while mode 1 stops at 9. Pitch 2.5 makes four whole parts, so mode 1
    // gives three points and none at 10.
    const struct {
        const char* what;
        int count;
        double pitch;
        int placeMode;
        tagDVT2D end;
        std::vector<double> xs;
    } cases[] = {
        {"count 4, both ends", 4, 0, 0, {8, 0}, {0, 2, 4, 6, 8}},
        {"count 4, between", 4, 0, 1, {8, 0}, {2, 4, 6}},
        {"pitch 3 over 10, from the start on", 0, 3, 0, {10, 0}, {0, 3, 6, 9, 12}},
        {"pitch 3 over 10, between", 0, 3, 1, {10, 0}, {3, 6, 9}},
        {"pitch 2.5 over 10 fits: no extra part", 0, 2.5, 1, {10, 0}, {2.5, 5, 7.5}},
        {"count 1 with both ends", 1, 0, 0, {8, 0}, {0, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Read anew in each round, so that pointsFrom returns just the points of this case.
        const int before = entityCount();
        auto* op = startPoints(1161, c.count, c.pitch, c.placeMode);
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(prompt(op), QStringLiteral("始点を指定して下さい"));
        clickAt({0, 0});
        EXPECT_EQ(prompt(op), QStringLiteral("終点を指定して下さい"));
        clickAt(c.end);
        const std::vector<tagDVT2D> pts = pointsFrom(before);
        // Must be fatal: the loop below indexes the expected list by the number of points found.
        ASSERT_EQ(pts.size(), c.xs.size());
        for (size_t i = 0; i < pts.size(); ++i) {
            EXPECT_NEAR(pts[i].x, c.xs[i], 1e-9) << i;
            EXPECT_NEAR(pts[i].y, 0, 1e-9) << i;
        }
        EXPECT_EQ(op->ckGetPoint(), 0);
        // All points of the placement are one undo step.
        undo();
        EXPECT_EQ(entityCount(), before);
    }
}

TEST_F(PointTest, FreeSecondClickOnTheFirstIsIgnored) {
    auto* op = startPoints(1161, 4, 0, 0);
    ASSERT_NE(op, nullptr);
    clickAt({2, 2});
    // The input point is set directly and the step run by hand, because clicks go through view
    // pixels and are too coarse for an offset of 5e-7. The command has to treat that distance as
    // no distance and stay waiting for the end point, without a box.
    op->m_vtInput = {2 + 5e-7, 2};
    op->ckOnStep();
    EXPECT_EQ(op->ckGetPoint(), 1);
    EXPECT_EQ(entityCount(), 0);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(PointTest, UnsuitableCountAndPitchShowTheMessageAndPlaceNothing) {
    const int line = addLine({0, 0}, {10, 0});
    // The refused click is not used up. After a whole element the command is back at step 0,
    // between two points on an element it still waits at step 2, and free at step 1, so the last
    // point can be given again with another count. In the last case pitch 0.001 over a length of 8
    // would make 8000 parts.
    const struct {
        const char* what;
        UINT id;
        int count;
        double pitch;
        int placeMode;
        std::vector<tagDVT2D> clicks;
        int stepAfter;
    } cases[] = {
        {"count 1 on a line", 1162, 1, 0, 0, {{5, 0}}, 0},
        {"count 1 between two points", 1162, 1, 0, 1, {{5, 0}, {1, 0}, {9, 0}}, 2},
        {"count and pitch 0 on a line", 1162, 0, 0, 0, {{5, 0}}, 0},
        {"free, between, count 1", 1161, 1, 0, 1, {{0, 3}, {8, 3}}, 1},
        {"a pitch giving more points than a count may", 1161, 0, 0.001, 0, {{0, 3}, {8, 3}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t shown = unsuitableBoxes();
        auto* op = startPoints(c.id, c.count, c.pitch, c.placeMode);
        ASSERT_NE(op, nullptr);
        for (const tagDVT2D& p : c.clicks) clickAt(p);
        EXPECT_EQ(unsuitableBoxes(), shown + 1);
        // The line was the last entity added, so its index plus one is the whole count, and a
        // higher number would mean that points were placed.
        EXPECT_EQ(entityCount(), line + 1);
        EXPECT_EQ(op->ckGetPoint(), c.stepAfter);
    }
}

TEST_F(PointTest, WholeElements) {
    setScale(10.0);
    addLine({0, 0}, {10, 0});
    addCircle({0, 5}, 4);
    addArc({20, 0}, 5, 0, 90, 1);
    addArc({-20, 0}, 5, 90, 0, 0); // clockwise: the same quarter from the other end
    // An open element cut in n parts gets n - 1 points: the line of 10 with count 5 has them 2
    // apart, and the quarter arc with count 3 every 30 degrees. A closed circle gets n points, the
    // first in the direction of a second click: with count 3 from 90 they lie at 90, 210 and 330.
    // The clockwise arc gives the same order as the other one, by rising angle.
    const struct {
        const char* what;
        int count;
        std::vector<tagDVT2D> clicks;
        tagDVT2D centre;
        std::vector<double> expected; // x on the line, else degrees about the centre
    } cases[] = {
        {"line of length 10, count 5", 5, {{6, 0}}, {0, 0}, {2, 4, 6, 8}},
        {"circle from angle 0, count 4", 4, {{0, 1}, {7, 5}}, {0, 5}, {0, 90, 180, 270}},
        {"circle from angle 90, count 3", 3, {{4, 5}, {0, 12}}, {0, 5}, {90, 210, 330}},
        {"counter-clockwise arc, count 3", 3, {{25, 0}}, {20, 0}, {30, 60}},
        {"clockwise arc, count 3", 3, {{-15, 0}}, {-20, 0}, {30, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = entityCount();
        auto* op = startPoints(1162, c.count, 0, 0);
        ASSERT_NE(op, nullptr);
        for (size_t k = 0; k < c.clicks.size(); ++k) {
            clickAt(c.clicks[k]);
            // Just the circle cases have a second click, which sets the starting angle. Until it
            // comes nothing may be placed.
            if (k + 1 < c.clicks.size()) {
                EXPECT_EQ(entityCount(), before);
                EXPECT_EQ(op->ckGetPoint(), 1);
                EXPECT_EQ(prompt(op), QStringLiteral("始点を指定して下さい"));
            }
        }
        const std::vector<tagDVT2D> pts = pointsFrom(before);
        ASSERT_EQ(pts.size(), c.expected.size());
        for (size_t i = 0; i < pts.size(); ++i) {
            // The first letter of the case text decides how points are compared: l means a line
            // and its x values, anything else degrees about the centre. Rewording a text can
            // therefore change what is tested.
            if (c.what[0] == 'l')
                EXPECT_NEAR(pts[i].x, c.expected[i], 1e-9) << i;
            else
                EXPECT_NEAR(pointDegrees(c.centre, pts[i]), c.expected[i], 1e-9) << i;
        }
        EXPECT_EQ(op->ckGetPoint(), 0);
        // The element is no longer selected.
        EXPECT_EQ(group()->ckGetSelCn(), 0);
        undo();
        EXPECT_EQ(entityCount(), before);
    }
}

TEST_F(PointTest, BetweenTwoPointsOnElements) {
    setScale(10.0);
    addCircle({0, 0}, 5);
    addLine({-10, -8}, {10, -8});
    addArc({20, 0}, 5, 0, 180, 1);
    // The clicked points may lie off the element: (-6, -7) counts as x -6 on the line at y -8, and
    // (9, 0) as angle 0 on the circle of radius 5. A circle is followed counter-clockwise from the
    // first point to the second, so 90 to 0 is a sweep of 270 and count 3 gives 180 and 270. The
    // same point twice gives the full turn, four points including the start.
    const struct {
        const char* what;
        int count;
        std::vector<tagDVT2D> clicks; // the element, then the two points
        tagDVT2D centre;
        std::vector<double> expected;
    } cases[] = {
        {"circle 0 to 90, count 3", 3, {{-5, 0}, {9, 0}, {0, 8}}, {0, 0}, {30, 60}},
        {"circle 90 back to 0 goes round", 3, {{-5, 0}, {0, 8}, {9, 0}}, {0, 0}, {180, 270}},
        {"circle, the same point twice: the full turn", 4, {{-5, 0}, {0, 8}, {0, 8}}, {0, 0}, {90, 180, 270, 0}},
        {"line from x -6 to 6, count 4", 4, {{0, -8}, {-6, -7}, {6, -9}}, {0, 0}, {-3, 0, 3}},
        {"arc 45 to 135, count 3", 3, {{20, 5}, {25, 5}, {15, 5}}, {20, 0}, {75, 105}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // This test does not undo, so points of earlier rounds remain in the database and the
        // starting count differs in each round.
        const int before = entityCount();
        auto* op = startPoints(1162, c.count, 0, 1);
        ASSERT_NE(op, nullptr);
        clickAt(c.clicks[0]);
        ASSERT_EQ(op->ckGetPoint(), 1);
        // From the first click until the points are placed the command holds the element and keeps
        // it selected; after placing, the pointer has to be null again.
        EXPECT_NE(op->m_pPickEnt, nullptr);
        EXPECT_EQ(group()->ckGetSelCn(), 1);
        clickAt(c.clicks[1]);
        ASSERT_EQ(op->ckGetPoint(), 2);
        EXPECT_EQ(prompt(op), QStringLiteral("終点を指定して下さい"));
        clickAt(c.clicks[2]);
        const std::vector<tagDVT2D> pts = pointsFrom(before);
        ASSERT_EQ(pts.size(), c.expected.size());
        for (size_t i = 0; i < pts.size(); ++i) {
            if (c.what[0] == 'l')
                EXPECT_NEAR(pts[i].x, c.expected[i], 1e-9) << i;
            else
                EXPECT_NEAR(pointDegrees(c.centre, pts[i]), c.expected[i], 1e-9) << i;
        }
        EXPECT_EQ(op->ckGetPoint(), 0);
        EXPECT_EQ(op->m_pPickEnt, nullptr);
    }
}

TEST_F(PointTest, ArcPointsOutsideOrAgainstTheArcAreRefused) {
    addArc({0, 0}, 5, 0, 90, 1);
    auto* op = startPoints(1162, 2, 0, 1);
    ASSERT_NE(op, nullptr);
    // A click at 45 degrees on the arc, its middle, picks the element. The later clicks give just
    // the two limits of the division.
    clickAt({5 * std::cos(kPi / 4), 5 * std::sin(kPi / 4)});
    ASSERT_EQ(op->ckGetPoint(), 1);
    // Below the arc: outside it.
    clickAt({4, -4});
    EXPECT_EQ(op->ckGetPoint(), 1);
    clickAt({0, 9});
    // The angle 90 is the very end of the arc and is still accepted as the first point.
    ASSERT_EQ(op->ckGetPoint(), 2);
    // Counter-clockwise from 90 to 0 would leave the arc.
    clickAt({9, 0});
    EXPECT_EQ(op->ckGetPoint(), 2);
    EXPECT_EQ(entityCount(), 1);
    // A point refused for its position is passed over silently, unlike an unsuitable count, which
    // shows a box.
    EXPECT_TRUE(boxes().empty());
    // A back step from step 1 drops the element.
    clickAt({0, 0}, Qt::RightButton);
    // The first right click went from step 2 to step 1; this second one goes to step 0, where no
    // element may be held any longer.
    clickAt({0, 0}, Qt::RightButton);
    EXPECT_EQ(op->ckGetPoint(), 0);
    EXPECT_EQ(op->m_pPickEnt, nullptr);
}

TEST_F(PointTest, UndoWhileAnElementIsKeptSelectsItAgain) {
    const int circle = addCircle({0, 0}, 5);
    auto* op = startPoints(1162, 2, 0, 1);
    ASSERT_NE(op, nullptr);
    clickAt({5, 0});
    clickAt({0, 8});
    clickAt({-8, 0});
    // The sweep from 90 to 180 degrees with count 2 has one point in it, at 135, so the database
    // holds the circle and that point.
    ASSERT_EQ(entityCount(), circle + 2);
    // Keep the circle again, then undo the points placed before.
    clickAt({5, 0});
    ASSERT_EQ(op->ckGetPoint(), 1);
    // The selection is cleared by hand first, so that finding the circle selected after the undo
    // shows that it was selected anew and not just left alone.
    doc->ckClearSel(0, 0, 0);
    undo();
    EXPECT_EQ(entityCount(), circle + 1);
    // Checked by index and not by pointer: the remembered index must still be that of the circle,
    // and the entity found there now must be the selected one.
    EXPECT_EQ(op->m_nPickIndex, circle);
    EXPECT_TRUE(group()->ckGetEntAt(circle)->ckIsSelected());
    EXPECT_EQ(op->ckGetPoint(), 1);
}

TEST_F(PointTest, CountZeroWithAnInputGivenReturnsToTheStart) {
    auto* op = startPoints(1161, 3, 0, 0);
    ASSERT_NE(op, nullptr);
    clickAt({0, 0});
    ASSERT_EQ(op->ckGetPoint(), 1);
    // With count and pitch both 0 the command places single points, which have no start and end.
    // The start point already given is dropped and the prompt for a single position comes back.
    ASSERT_TRUE(typeBar(31, "0"));
    EXPECT_EQ(op->ckGetPoint(), 0);
    EXPECT_EQ(prompt(op), QStringLiteral("点位置を指定して下さい"));
}

// ---- the divisions alone ----

TEST(PointDivisions, EvenSpacingAtEveryScale) {
    // The fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937 rng(1161);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> counts(1, 40);
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE(scale);
        for (int k = 0; k < 100; ++k) {
            const tagDVT2D a{unit(rng) * scale, unit(rng) * scale};
            const tagDVT2D b{a.x + unit(rng) * scale, a.y + unit(rng) * scale};
            const double d = dist(a, b);
            // Skips pairs that nearly coincide, since the tolerances below are partly relative to
            // d and would shrink to nothing with it.
            if (d < 1e-3 * scale) continue;
            const int n = counts(rng);
            // By count: n - 1 points between, at d / n apart.
            const PointDivision by = kDividePointsOnSegment(a, b, n, 0.0, false);
            // The count may be drawn as 1, which leaves no point between the ends and has to be
            // refused.
            ASSERT_EQ(by.ok, n >= 2);
            if (by.ok) {
                ASSERT_EQ(by.points.size(), size_t(n - 1));
                for (size_t i = 0; i < by.points.size(); ++i)
                    EXPECT_NEAR(dist(a, by.points[i]), d * double(i + 1) / n, 1e-12 * scale + 1e-9 * d);
            }
            // By pitch with both ends: the first on a, then every pitch, the last at or past b.
            const double p = d / (0.5 + counts(rng));
            // Count 0 selects the pitch. As p is d over a whole number plus a half, the pitch does
            // not fit evenly: with 3.5 pitches the points lie at 0 to 4 pitches, the last about
            // 1.14 d from a.
            const PointDivision pitched = kDividePointsOnSegment(a, b, 0, p, true);
            ASSERT_TRUE(pitched.ok);
            EXPECT_NEAR(dist(a, pitched.points.front()), 0.0, 1e-12 * scale);
            // The last lies at the end or at most one pitch past it (within the allowance).
            EXPECT_GE(dist(a, pitched.points.back()) + 1e-9 * d, d);
            EXPECT_LT(dist(a, pitched.points.back()), d + p);
            for (size_t i = 1; i < pitched.points.size(); ++i)
                EXPECT_NEAR(dist(pitched.points[i - 1], pitched.points[i]), p, 1e-9 * d);
            // On a circle by count: all on it, the full turn in equal angles.
            const PointDivision round = kDividePointsOnCircle(a, b, b, n + 1, 0.0, true);
            // The same point as start and end means a full turn here because the last argument is
            // true. The count n + 1 is at least 2.
            ASSERT_TRUE(round.ok);
            ASSERT_EQ(round.points.size(), size_t(n + 1));
            for (size_t i = 0; i < round.points.size(); ++i) {
                EXPECT_NEAR(dist(a, round.points[i]), d, 1e-9 * d);
                // The index wraps, so the gap from the last point back to the first is measured
                // too. Neighbours are a chord apart, 2 d sin(pi / parts); with 4 parts that is
                // about 1.414 d.
                const tagDVT2D& next = round.points[(i + 1) % round.points.size()];
                EXPECT_NEAR(dist(round.points[i], next), 2 * d * std::sin(kPi / (n + 1)), 1e-9 * d);
            }
        }
    }
}

TEST(PointDivisions, NearDegenerate) {
    // A segment of zero length, a pitch longer than the segment, a radius of zero.
    EXPECT_FALSE(kDividePointsOnSegment({1, 1}, {1, 1}, 4, 0.0, true).ok);
    // No pitch of 5 fits into a length of 1, so there is nothing to place between the ends. With
    // the ends included there are two points, at 0 and 5.
    const PointDivision longPitch = kDividePointsOnSegment({0, 0}, {1, 0}, 0, 5.0, false);
    EXPECT_FALSE(longPitch.ok);
    const PointDivision longPitchEnds = kDividePointsOnSegment({0, 0}, {1, 0}, 0, 5.0, true);
    ASSERT_TRUE(longPitchEnds.ok);
    EXPECT_EQ(longPitchEnds.points.size(), 2u);
    EXPECT_FALSE(kDividePointsOnCircle({0, 0}, {0, 0}, {1, 0}, 4, 0.0, true).ok);
    // An open sweep from the same point on an arc is empty, not a full turn.
    EXPECT_FALSE(kDividePointsOnCircle({0, 0}, {1, 0}, {1, 0}, 4, 0.0, false).ok);
    // More parts than a count may have.
    EXPECT_FALSE(kDividePointsOnSegment({0, 0}, {1e7, 0}, 0, 1e-6, true).ok);
    // The circumference of about 6.3e7 at a pitch of 1e-6 would make some 6.3e13 parts, so the
    // result has to be a refusal and not a list.
    EXPECT_FALSE(kDividePointsOnCircle({0, 0}, {1e7, 0}, {1e7, 0}, 0, 1e-6, true).ok);
    // A length just short of a whole number of pitches: the allowance takes the last pitch,
    // no further point is added past the end.
    const PointDivision shortOfWhole = kDividePointsOnSegment({0, 0}, {9.999997, 0}, 0, 2.5, true);
    ASSERT_TRUE(shortOfWhole.ok);
    // 9.999997 / 2.5 is 3.9999988, taken as 4 pitches, hence five points. They keep the pitch
    // given, so the last one lies at 10 and not at the end passed in.
    ASSERT_EQ(shortOfWhole.points.size(), 5u);
    EXPECT_NEAR(shortOfWhole.points.back().x, 10.0, 1e-12);
}

} // namespace
