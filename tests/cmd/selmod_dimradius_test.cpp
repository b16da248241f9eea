// The dimension modify command on radius and diameter dimensions: a value dropped on the
// leader point and the click that turns the dimension about its centre, the switch between
// the plain and the hole forms, and the snaps of the first leader point.

#include "selmod_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/ops/edit/op_sel_dim.h"
#include "db/edit/undo/cmd.h"
#include "db/edit/undo/cmd_str.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/text/dim.h"
#include "tests/db/dim_kinds_support.h"
#include "tests/db/text_dimrad_support.h"
#include "tests/support/test_env.h"

#include <QImage>

#include <cmath>
#include <initializer_list>
#include <memory>

using selmodtest::SelModTest;

namespace {

double angleOf(const tagDVT2D& from, const tagDVT2D& to) { return std::atan2(to.y - from.y, to.x - from.x); }
using selmodtest::dist;

class SelDimRadiusTest : public SelModTest {
protected:
    void SetUp() override {
        SelModTest::SetUp();
        if (HasFatalFailure()) return;
        _CKMVar::_ckInitConsts();
    }
    CZlDim* dim(int i) const { return dynamic_cast<CZlDim*>(entity(i)); }
    const tagDVT2D* pts(int i) const { return dim(i)->_ckDimbdrPts(); }
    CKOpSelDim* dimOp() const { return dynamic_cast<CKOpSelDim*>(current()); }
    tagDVT2D valueCentre(int i) const {
        tagDVT2D box[4];
        const tagDVT2D at = *dim(i)->ckGetVtVal();
        dim(i)->ckCalDimTextBox(group(), &at, 0, box);
        return {(box[0].x + box[1].x + box[2].x + box[3].x) / 4, (box[0].y + box[1].y + box[2].y + box[3].y) / 4};
    }
    // The value of dimension i pressed, dragged onto its leader point and released there: the
    // drag-started leader (kind 3) then waits for its click.
    void dropValueOnLeaderPoint(int i) {
        const tagDVT2D from = valueCentre(i), to = pts(i)[3];
        pressAt(from);
        for (int k = 1; k <= 4; ++k) moveTo({from.x + (to.x - from.x) * k / 4, from.y + (to.y - from.y) * k / 4});
        releaseAt(to);
        spin(0);
    }
    void undo() {
        doc->OnCmdMsg(ID_EDIT_UNDO, CN_COMMAND, nullptr);
        spin(0);
    }
    void redo() {
        doc->OnCmdMsg(ID_EDIT_REDO, CN_COMMAND, nullptr);
        spin(0);
    }
    void keepWindow(const char* name) {
        const QImage image = view->window()->grab().toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(tvtest::artifactPath(QString::fromLatin1(name)), "PNG"));
    }
};

} // namespace

// A radius value dropped on its leader point, then a click off its line: the dimension turns
// about its centre so that its line points at the click, where its value now stands at the
// normal position; one undo step takes it back, redo repeats it. At small, unit and large
// sizes.
TEST_F(SelDimRadiusTest, DraggedValueTurnsRadiusAboutItsCentre) {
    const double at0[] = {0.0, 1e3, 1e7};
    int row = 0;
    for (const double s : {0.01, 1.0, 1e4}) {
        SCOPED_TRACE(s);
        resetSelection();
        const tagDVT2D c{at0[row++] + 3 * s, -2 * s};
        const int r = add(tvtest::dimKindAt(group(), 7, s, c));
        ASSERT_EQ(dim(r)->m_dimAttr.m_byKind, 10);
        const double radius = 10 * s;
        setScale(20.0, valueCentre(r));
        auto* op = dynamic_cast<CKOpSelDim*>(clickSelect(valueCentre(r)));
        ASSERT_NE(op, nullptr);
        ASSERT_EQ(group()->ckGetSelCn(), 1);
        const tagDVT2D p1 = pts(r)[1];
        const int steps = undoSteps();
        dropValueOnLeaderPoint(r);
        ASSERT_EQ(op->ckGetEditKind(), 3);
        ASSERT_EQ(op->ckGetStep(), 1);
        EXPECT_EQ(op->ckGetLeaderOrigin(), 0);
        EXPECT_EQ(undoSteps(), steps);
        // The click far from the old line, out of the circle.
        const tagDVT2D at{c.x - 0.8 * 1.5 * radius, c.y + 0.6 * 1.5 * radius};
        setScale(100.0 / (1.5 * radius), c);
        moveTo(at);
        ASSERT_NE(op->ckGetWorkDim(), nullptr);
        EXPECT_NEAR(std::cos(angleOf(c, const_cast<CZlDim*>(op->ckGetWorkDim())->_ckDimbdrPts()[1]) - angleOf(c, at)), 1.0,
                    1e-3);
        clickAt(at);
        spin(20);
        const int after = undoSteps();
        EXPECT_GT(after, steps);
        const tagDVT2D* p = pts(r);
        EXPECT_NEAR(dist(p[2], at), 0.0, 1.0 / (100.0 / (1.5 * radius)));
        EXPECT_NEAR(std::sin(angleOf(p[0], p[1]) - angleOf(p[0], p[2])), 0.0, 1e-9);
        EXPECT_GT(std::cos(angleOf(p[0], p[1]) - angleOf(p[0], p[2])), 0.0);
        EXPECT_NEAR(dist(p[0], p[1]), radius, 1e-9 * radius);
        EXPECT_NEAR(dist(p[0], c), 0.0, 1e-12 * radius);
        EXPECT_EQ(dim(r)->m_dimAttr.m_byLeaderMode, 0);
        if (CKOpSelDim* now = dimOp()) {
            EXPECT_EQ(now->ckGetEditKind(), 0);
        }
        if (s == 1.0) {
            // The repaint after the edit leaves what a full redraw shows (no stale line).
            const QImage direct = view->grab().toImage();
            setScale(100.0 / (1.5 * radius), c);
            spin(20);
            EXPECT_TRUE(view->grab().toImage() == direct);
            keepWindow("seldim_radius_turned.png");
        }
        const tagDVT2D turned = p[1];
        undo();
        EXPECT_EQ(undoSteps(), steps);
        EXPECT_NEAR(dist(pts(r)[1], p1), 0.0, 1e-12 * radius);
        redo();
        EXPECT_EQ(undoSteps(), after);
        EXPECT_NEAR(dist(pts(r)[1], turned), 0.0, 1e-12 * radius);
    }
}

// Two radius dimensions selected and the leader started without the page's leader origin: the
// target turns, and the other, whose value stood at an arbitrary place, is back at its normal
// position in the same undo step.
TEST_F(SelDimRadiusTest, TurnNormalisesEverySelectedInOneStep) {
    const int a = add(tvtest::dimKindAt(group(), 7, 1.0, {0, 0}));
    const int b = add(tvtest::dimKindAt(group(), 7, 1.0, {60, 0}));
    dim(a)->m_strAttr.m_font.m_dRefOffX += 6;
    dim(a)->m_dimAttr.m_byLeaderMode = 1;
    dim(a)->ckMakeDimText(group());
    dim(a)->ckCalReg2D(nullptr, group());
    const tagDVT2D movedA = valueCentre(a);
    setScale(6.0, {30, 0});
    auto* op = dynamic_cast<CKOpSelDim*>(selectWindow({-15, -15}, {75, 25}));
    ASSERT_NE(op, nullptr);
    ASSERT_EQ(group()->ckGetSelCn(), 2);
    const tagDVT2D b1 = pts(b)[1];
    const int steps = undoSteps();
    // Several selected never drag a leader; the page starts it on the target.
    op->ckSetEditEntIndex(b);
    ASSERT_TRUE(op->ckStartEdit(3));
    ASSERT_EQ(op->ckGetLeaderOrigin(), 0);
    clickAt({60, -14});
    spin(20);
    EXPECT_GT(undoSteps(), steps);
    EXPECT_NEAR(pts(b)[1].x, 60.0, 1e-9);
    EXPECT_NEAR(pts(b)[1].y, -10.0, 1e-9);
    EXPECT_EQ(dim(a)->m_dimAttr.m_byLeaderMode, 0);
    EXPECT_GT(dist(valueCentre(a), movedA), 3.0);
    EXPECT_NEAR(pts(a)[1].x, 10.0, 1e-12);
    undo();
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(dim(a)->m_dimAttr.m_byLeaderMode, 1);
    EXPECT_NEAR(dist(valueCentre(a), movedA), 0.0, 1e-9);
    EXPECT_NEAR(dist(pts(b)[1], b1), 0.0, 1e-12);
}

// A plain diameter turned by the click: a value outside the circle has the line run from the
// far end through the centre to it (the first point reflected away from the click); a value
// inside keeps the first point towards the click.
TEST_F(SelDimRadiusTest, DiameterTurnPutsTheFirstPointAwayFromAnOutsideValue) {
    struct Case {
        tagDVT2D at;
        bool away;
    } cases[] = {{{-9, 12}, true}, {{3, -4}, false}, {{0.01, 30}, true}};
    double x0 = 0;
    for (Case& k : cases) {
        SCOPED_TRACE(k.at.y);
        resetSelection();
        x0 += 200;
        k.at.x += x0;
        const int d = add(tvtest::dimKindAt(group(), 11, 1.0, {x0, 0}));
        ASSERT_EQ(dim(d)->m_dimAttr.m_byKind, 13);
        setScale(6.0, {x0, 0});
        auto* op = dynamic_cast<CKOpSelDim*>(clickSelect(valueCentre(d)));
        ASSERT_NE(op, nullptr);
        const int steps = undoSteps();
        dropValueOnLeaderPoint(d);
        ASSERT_EQ(op->ckGetEditKind(), 3);
        clickAt(k.at);
        spin(20);
        ASSERT_GT(undoSteps(), steps);
        const tagDVT2D* p = pts(d);
        EXPECT_NEAR(dist(p[0], p[1]), 10.0, 1e-9);
        const double c = std::cos(angleOf(p[0], p[1]) - angleOf(p[0], p[2]));
        EXPECT_NEAR(std::fabs(c), 1.0, 1e-9);
        EXPECT_EQ(c < 0, k.away);
        EXPECT_EQ(dim(d)->m_dimAttr.m_byKind, 13);
    }
}

// The form switch on a radius (leader origin 0, one click): the dimension turns towards the
// click; inside the circle it is a radius from the centre (kind 10), outside one from the arc
// (kind 11), the reversed flag set as the click lies in the leader's direction; the hole form
// is stored as kind 19. Started as from the page (leader origin 2) it takes the bend and the
// text line, and a text line against the leader's direction leaves the flag clear. One undo
// step each.
TEST_F(SelDimRadiusTest, FormSwitchOnRadiusByCursor) {
    struct Case {
        int option, origin;
        std::initializer_list<tagDVT2D> clicks;
        int kind;
        bool reversed;
        double turnedTo; // angle of the line after the edit (degrees)
    } cases[] = {
        {135, 0, {{2.5, 4.33}}, 10, true, 60},
        {135, 0, {{-13.86, 8}}, 11, true, 150},
        {136, 0, {{-13.86, 8}}, 19, true, 150},
        {135, 2, {{-15, 0}, {-20, 0.1}}, 11, false, 0},
    };
    double x0 = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.option * 10 + k.origin);
        resetSelection();
        x0 += 200;
        const int r = add(tvtest::dimKindAt(group(), 7, 1.0, {x0, 0}));
        setScale(6.0, {x0, 0});
        auto* op = dynamic_cast<CKOpSelDim*>(clickSelect(valueCentre(r)));
        ASSERT_NE(op, nullptr);
        ASSERT_EQ(dim(r)->m_dimAttr.kmDimA_dir(), 0);
        const int steps = undoSteps();
        op->ckSetLeaderMode(k.origin);
        op->ckSetCmdValue(k.option, 0, 0);
        ASSERT_EQ(op->ckGetEditKind(), 16);
        int n = 0;
        for (tagDVT2D at : k.clicks) {
            at.x += x0;
            moveTo(at);
            if (++n < int(k.clicks.size())) {
                clickAt(at);
                EXPECT_EQ(op->ckGetStep(), 2);
            }
        }
        const tagDVT2D last{(k.clicks.end() - 1)->x + x0, (k.clicks.end() - 1)->y};
        ASSERT_NE(op->ckGetWorkDim(), nullptr);
        const int previewKind = op->ckGetWorkDim()->m_dimAttr.m_byKind;
        EXPECT_EQ(previewKind == 23 ? 19 : previewKind, k.kind);
        clickAt(last);
        spin(20);
        EXPECT_GT(undoSteps(), steps);
        EXPECT_EQ(dim(r)->m_dimAttr.m_byKind, k.kind);
        EXPECT_EQ(dim(r)->m_dimAttr.kmDimA_dir() != 0, k.reversed);
        const double turned = angleOf(pts(r)[0], pts(r)[1]) * 180 / selmodtest::kPi;
        EXPECT_NEAR(std::cos((turned - k.turnedTo) * selmodtest::kPi / 180), 1.0, 1e-4) << turned;
        if (k.option == 136) keepWindow("seldim_radius_hole_form.png");
        undo();
        EXPECT_EQ(undoSteps(), steps);
        EXPECT_EQ(dim(r)->m_dimAttr.m_byKind, 10);
        EXPECT_EQ(dim(r)->m_dimAttr.kmDimA_dir(), 0);
    }
}

// The leader of kind 3 on a plain diameter started from the document command: a bend beyond
// the first end keeps the ends, one beyond the second end swaps them so that the leader
// leaves beyond the first point; either way the value gets its leader.
TEST_F(SelDimRadiusTest, DiameterLeaderBeyondEitherEnd) {
    double x0 = -1000;
    for (const double bendX : {16.0, -16.0}) {
        SCOPED_TRACE(bendX);
        resetSelection();
        x0 -= 200;
        const int d = add(tvtest::dimKindAt(group(), 11, 1.0, {x0, 0}));
        setScale(6.0, {x0, 0});
        auto* op = dynamic_cast<CKOpSelDim*>(clickSelect(valueCentre(d)));
        ASSERT_NE(op, nullptr);
        doc->OnCmdMsg(ID_EDDIM_BASE + 3, CN_COMMAND, nullptr);
        spin(0);
        ASSERT_EQ(op->ckGetEditKind(), 3);
        const int steps = undoSteps();
        clickAt({x0 + bendX, 0.3});
        EXPECT_EQ(op->ckGetStep(), 2);
        clickAt({x0 + bendX + (bendX > 0 ? 8 : -8), 6});
        spin(20);
        EXPECT_EQ(undoSteps(), steps + 1);
        EXPECT_GE(dim(d)->m_dimAttr.m_byLeaderMode, 2);
        EXPECT_NEAR(pts(d)[1].x - x0, bendX > 0 ? 10.0 : -10.0, 1e-9);
        EXPECT_NEAR(pts(d)[2].x - x0, bendX, 0.5);
    }
}

// The first leader point of kinds 3 and 5 on the leader line, per kind, at several sizes:
// refused inside the measured arc where the kind forbids it, else the foot on the line (hole
// diameters: the second end). The form switch's first point is never refused: a plain
// diameter's goes onto the line beyond an end, a hole diameter's to the second end, others
// stay.
TEST(SelDimRadiusSnap, FirstLeaderPointPerKind) {
    _CKMVar::_ckInitConsts();
    constexpr double kStays = 99; // the point is left where it was
    struct Case {
        int kindIndex; // row of the dimension kinds table
        bool form;
        double t; // along the leader line
        bool taken;
        double expectT; // where it lands
    } cases[] = {
        {7, false, 0.5, false, 0},     {7, false, 1.5, true, 1.5},   {8, false, 0.99, false, 0},
        {8, false, 1.0, true, 1.0},    {9, false, 0.5, true, 0.5},   {10, false, -0.3, true, -0.3},
        {11, false, 0.5, false, 0},    {11, false, -0.2, true, -0.2}, {11, false, 1.2, true, 1.2},
        {12, false, 0.4, true, 1.0},   {13, false, -2.0, true, 1.0}, {11, true, 0.5, true, kStays},
        {11, true, -0.3, true, -0.3},  {11, true, 1.4, true, 1.4},   {12, true, 0.3, true, 1.0},
        {7, true, 0.5, true, kStays},
    };
    for (const double s : {1e-3, 1.0, 1e7}) {
        CZlEntGrp grp;
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << s << " row " << k.kindIndex << " form " << k.form << " t " << k.t);
            std::unique_ptr<CZlDim> d(tvtest::dimKindAt(&grp, k.kindIndex, s, {5 * s, 7 * s}));
            const tagDVT2D* p = d->_ckDimbdrPts();
            ASSERT_NE(p, nullptr);
            const bool diameter = d->ckType() == 17;
            const tagDVT2D a = diameter ? p[1] : p[0];
            const tagDVT2D b = diameter ? tagDVT2D{2 * p[0].x - p[1].x, 2 * p[0].y - p[1].y} : p[1];
            const tagDVT2D n{-(b.y - a.y) * 0.1, (b.x - a.x) * 0.1};
            tagDVT2D at{a.x + (b.x - a.x) * k.t + n.x, a.y + (b.y - a.y) * k.t + n.y};
            const tagDVT2D before = at;
            EXPECT_EQ(CKOpSelDim::ckSnapRadLeaderPoint(d.get(), k.form, &at) != 0, k.taken);
            if (!k.taken || k.expectT == kStays) {
                EXPECT_EQ(at.x, before.x);
                EXPECT_EQ(at.y, before.y);
                continue;
            }
            const double tol = 1e-9 * 10 * s;
            EXPECT_NEAR(at.x, a.x + (b.x - a.x) * k.expectT, tol);
            EXPECT_NEAR(at.y, a.y + (b.y - a.y) * k.expectT, tol);
        }
    }
}

// Kind 5 on a value with a leader: the step starts at the leader point and the next click is
// the new one, refused inside the measured arc where the kind forbids it, else put onto the
// leader line (a diameter's ends swapped when it goes beyond the second end); the value keeps
// its leader and one undo step takes the move back.
TEST_F(SelDimRadiusTest, LeaderPointMovesAlongTheLeaderLine) {
    struct Case {
        int row;
        tagDVT2D bend, text, refused, taken;
        double firstX; // of the first point afterwards
    } cases[] = {
        {7, {15, 0.2}, {20, 5}, {5, 1}, {18, 3}, 10},
        {11, {16, 0.3}, {24, 6}, {3, 1}, {-17, 2}, -10},
    };
    double x0 = 2000;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.row);
        resetSelection();
        x0 += 200;
        const auto at = [&](const tagDVT2D& p) { return tagDVT2D{p.x + x0, p.y}; };
        const int d = add(tvtest::dimKindAt(group(), k.row, 1.0, {x0, 0}));
        setScale(6.0, {x0, 0});
        auto* op = dynamic_cast<CKOpSelDim*>(clickSelect(valueCentre(d)));
        ASSERT_NE(op, nullptr);
        doc->OnCmdMsg(ID_EDDIM_BASE + 3, CN_COMMAND, nullptr);
        spin(0);
        clickAt(at(k.bend));
        clickAt(at(k.text));
        spin(20);
        ASSERT_GE(dim(d)->m_dimAttr.m_byLeaderMode, 2);
        ASSERT_TRUE(op->ckIsEnable(5));
        const tagDVT2D bendWas = pts(d)[2];
        const int steps = undoSteps();
        ASSERT_TRUE(op->ckStartEdit(5));
        ASSERT_EQ(op->ckGetEditKind(), 5);
        clickAt(at({30, 30}));
        EXPECT_EQ(op->ckGetStep(), 2);
        clickAt(at(k.refused));
        EXPECT_EQ(op->ckGetStep(), 2);
        EXPECT_EQ(undoSteps(), steps);
        clickAt(at(k.taken));
        spin(20);
        EXPECT_EQ(undoSteps(), steps + 1);
        EXPECT_NEAR(pts(d)[2].x - x0, k.taken.x, 0.5);
        EXPECT_NEAR(pts(d)[2].y, 0.0, 1e-9);
        EXPECT_NEAR(pts(d)[1].x - x0, k.firstX, 1e-9);
        EXPECT_GE(dim(d)->m_dimAttr.m_byLeaderMode, 2);
        undo();
        EXPECT_NEAR(dist(pts(d)[2], bendWas), 0.0, 1e-9);
    }
}

// The form switch on a plain diameter (leader origin 0, one click): the plain form turns with
// the click, its line running from the far end to a value outside; the hole form puts its
// second end on the cursor's side and is stored as kind 16, reversed when the cursor is
// nearer than the leader's length.
TEST_F(SelDimRadiusTest, FormSwitchOnDiameterByCursor) {
    struct Case {
        int option;
        tagDVT2D click;
        int kind;
        bool firstTowardsClick, reversed;
    } cases[] = {
        {135, {-9, 12}, 13, false, false},
        {135, {3, 4}, 13, true, false},
        {136, {-9, 12}, 16, false, false},
        {136, {3, -4}, 16, false, true},
    };
    double x0 = -5000;
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.option << " " << k.click.x);
        resetSelection();
        x0 -= 200;
        const int d = add(tvtest::dimKindAt(group(), 11, 1.0, {x0, 0}));
        setScale(6.0, {x0, 0});
        auto* op = dynamic_cast<CKOpSelDim*>(clickSelect(valueCentre(d)));
        ASSERT_NE(op, nullptr);
        ASSERT_EQ(op->ckGetLeaderOrigin(), 0);
        const int steps = undoSteps();
        op->ckSetCmdValue(k.option, 0, 0);
        ASSERT_EQ(op->ckGetEditKind(), 16);
        const tagDVT2D at{x0 + k.click.x, k.click.y};
        clickAt(at);
        spin(20);
        EXPECT_GT(undoSteps(), steps);
        const tagDVT2D* p = pts(d);
        EXPECT_EQ(dim(d)->m_dimAttr.m_byKind, k.kind);
        EXPECT_NEAR(dist(p[0], p[1]), 10.0, 1e-9);
        const double c = std::cos(angleOf(p[0], p[1]) - angleOf(p[0], at));
        EXPECT_NEAR(std::fabs(c), 1.0, 1e-3);
        EXPECT_EQ(c > 0, k.firstTowardsClick);
        EXPECT_EQ(dim(d)->m_dimAttr.kmDimA_dir() != 0, k.reversed);
        undo();
        EXPECT_EQ(undoSteps(), steps);
        EXPECT_EQ(dim(d)->m_dimAttr.m_byKind, 13);
        EXPECT_NEAR(pts(d)[1].x - x0, 10.0, 1e-9);
    }
}

namespace {

// Makes every record of the several-entity change fail (a scratch file that cannot take it)
// while it lives.
class FailEntsRecord {
public:
    FailEntsRecord() { s_real = _ckSwapCmdMakerForTests(CKCmdEntsX::kType, none); }
    ~FailEntsRecord() { _ckSwapCmdMakerForTests(CKCmdEntsX::kType, s_real); }
    FailEntsRecord(const FailEntsRecord&) = delete;
    FailEntsRecord& operator=(const FailEntsRecord&) = delete;

private:
    static CKCmd* none(CKCmdTree*, USHORT) { return nullptr; }
    static inline CKCmdMaker s_real = nullptr;
};

} // namespace

// When the normalisation of the selection cannot be recorded, the turned dimension goes back
// too: drawing and history stay as they were and the click can be given again.
TEST_F(SelDimRadiusTest, FailedTurnLeavesDrawingAndHistory) {
    const int r = add(tvtest::dimKindAt(group(), 7, 1.0, {0, 0}));
    setScale(6.0, {0, 0});
    auto* op = dynamic_cast<CKOpSelDim*>(clickSelect(valueCentre(r)));
    ASSERT_NE(op, nullptr);
    const tagDVT2D p1 = pts(r)[1];
    const int steps = undoSteps();
    dropValueOnLeaderPoint(r);
    ASSERT_EQ(op->ckGetEditKind(), 3);
    {
        FailEntsRecord fail;
        clickAt({-12, 9});
        spin(20);
    }
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_NEAR(dist(pts(r)[1], p1), 0.0, 1e-12);
    EXPECT_EQ(op->ckGetEditKind(), 3);
    clickAt({-12, 9});
    spin(20);
    EXPECT_GT(undoSteps(), steps);
    EXPECT_NEAR(std::sin(angleOf(pts(r)[0], pts(r)[1]) - angleOf({0, 0}, {-12, 9})), 0.0, 1e-2);
}
