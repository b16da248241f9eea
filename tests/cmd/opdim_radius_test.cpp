// The radius, diameter and chamfer dimension commands (1251, 1254, 1261) started from their
// command table rows and driven by clicks, presses, drags, releases and Shift+F keys in the
// drawing window, checked on the created dimensions (kind, points, value) and with undo.

#include "rbar_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "cmd/ops/dim/op_dim_cut.h"
#include "cmd/ops/dim/op_dim_radius.h"
#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/def.h"
#include "db/core/env.h"
#include "db/core/ent_grp.h"
#include "db/core/hole.h"
#include "db/core/line.h"
#include "db/edit/undo/undo_test_hook.h"
#include "db/special/block.h"
#include "db/text/dimb.h"
#include "db/text/dimc.h"
#include "db/text/dimd.h"
#include "db/text/dimr.h"
#include "platform/dialogs.h"
#include "tests/support/test_env.h"
#include "ui/dialogs/sty_dim_dialog.h"
#include "ui/kit/frame_ids.h"

#include <QImage>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

bool radNear(const tagDVT2D& p, const tagDVT2D& q, double tol = 1e-9) {
    return std::fabs(p.x - q.x) <= tol && std::fabs(p.y - q.y) <= tol;
}

class DimRadiusTest : public rbartest::CommandBarTest {
protected:
    void SetUp() override {
        CommandBarTest::SetUp();
        if (HasFatalFailure()) return;
        setScale(20.0);
    }
    template <class Op> Op* startRow(UINT id) {
        EXPECT_TRUE(doc->ckNewOpCommand(id, doc, 0));
        spin(0);
        return dynamic_cast<Op*>(current());
    }
    // Adds entities as one undoable step; the index of the first.
    int add(std::initializer_list<CZlEnt*> ents) {
        const int first = entityCount();
        base()->ckOnCmdBegin(1, 0, nullptr);
        for (CZlEnt* e : ents) group()->ckInc(e, 1, 0, nullptr);
        base()->ckOnCmdEnd(1, nullptr);
        return first;
    }
    static CZlCirc* circle(const tagDVT2D& c, double r) { return new CZlCirc(c, r); }
    static CZlHole* hole(const tagDVT2D& c, double r) {
        auto* h = new CZlHole();
        h->vc = c;
        h->r = r;
        return h;
    }
    // A counter-clockwise arc from a0 to a1 degrees.
    static CZlArc* arc(const tagDVT2D& c, double r, double a0, double a1) {
        constexpr double k = 0.017453292519943295;
        auto* a = new CZlArc();
        a->vt[0] = c;
        a->vt[1] = {c.x + r * std::cos(a0 * k), c.y + r * std::sin(a0 * k)};
        a->vt[2] = {c.x + r * std::cos(a1 * k), c.y + r * std::sin(a1 * k)};
        a->r = r;
        a->dir = 1;
        return a;
    }
    static CZlLine* line(const tagDVT2D& a, const tagDVT2D& b) { return new CZlLine(_CZlEntAttr(), a, b); }
    CZlDim* dimAt(int i) const { return dynamic_cast<CZlDim*>(entity(i)); }
    int kindAt(int i) const { return dimAt(i) ? dimAt(i)->m_dimAttr.m_byKind : -1; }
    void undo() { command(ID_EDIT_UNDO); }
    void redo() { command(ID_EDIT_REDO); }
    // Press and release at one point, the press and the release as two events.
    void pressRelease(const tagDVT2D& p) {
        moveTo(p);
        pressAt(p);
        releaseAt(p);
    }
};

// ---- radius ----

// Pick, dimension line, then a press and release at the display step: kind 10 on the picked
// circle with the mark where the dimension line crosses it, one undo step; the command is back
// at its pick. The pointer move onto the circle may be refused by the platform: the command
// takes the point anyway. The cursor's side of the centre chooses the kind.
TEST_F(DimRadiusTest, RadiusByClicksAndDisplaySide) {
    add({circle({0, 0}, 5)});
    struct Case {
        tagDVT2D display;
        int kind;
    } cases[] = {{{6, 8}, 10}, {{1.5, 2}, 10}, {{-3, -4}, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto* op = startRow<CKOpDimRadius>(1251);
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->ckGetModeNameID(), 10225u);
        EXPECT_EQ(op->ckGetStepMessageID(), 10723u);
        const int before = entityCount();
        clickAt({5, 0});
        ASSERT_EQ(op->ckGetPoint(), 2);
        EXPECT_EQ(op->ckGetStepMessageID(), 10836u);
        clickAt({6, 8});
        ASSERT_EQ(op->ckGetPoint(), 3);
        EXPECT_TRUE(radNear(op->m_vtQ, {3, 4}));
        moveTo(c.display);
        pressAt(c.display);
        // Pressed: the release or the next move decides.
        EXPECT_EQ(op->ckGetPoint(), CKOpDimRadius::kStepPress);
        EXPECT_EQ(entityCount(), before);
        releaseAt(c.display);
        ASSERT_EQ(entityCount(), before + 1);
        auto* d = dynamic_cast<CZlDimr*>(entity(before));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->m_dimAttr.m_byKind, c.kind);
        EXPECT_TRUE(radNear(d->m_dimr.pts[0], {0, 0}));
        EXPECT_TRUE(radNear(d->m_dimr.pts[1], {3, 4}));
        EXPECT_NEAR(d->ckGetDimnAutoValue(0), 5.0, 1e-9);
        EXPECT_EQ(op->ckGetPoint(), 0);
        undo();
        EXPECT_EQ(entityCount(), before);
        redo();
        EXPECT_EQ(entityCount(), before + 1);
        undo();
    }
}

// Two circles and a hole under the pick point ask for the target first (step 1); the circle
// clicked then is dimensioned, the hole is no target of the radius command.
TEST_F(DimRadiusTest, SeveralCirclesAskForTheTarget) {
    add({circle({0, 0}, 5), circle({10, 0}, 5), hole({5, 2}, 2)});
    auto* op = startRow<CKOpDimRadius>(1251);
    ASSERT_NE(op, nullptr);
    clickAt({5, 0});
    ASSERT_EQ(op->ckGetPoint(), 1);
    EXPECT_EQ(op->ckGetStepMessageID(), 10929u);
    // A click on none of them stays, and so does a click on the hole.
    clickAt({20, 15});
    EXPECT_EQ(op->ckGetPoint(), 1);
    clickAt({5, 4});
    EXPECT_EQ(op->ckGetPoint(), 1);
    EXPECT_EQ(op->m_pPicked, nullptr);
    clickAt({10, 5});
    ASSERT_EQ(op->ckGetPoint(), 2);
    EXPECT_TRUE(radNear(op->m_vtZ, {10, 0}));
    clickAt({10, 9});
    clickAt({10, 7});
    ASSERT_EQ(entityCount(), 4);
    auto* d = dynamic_cast<CZlDimr*>(entity(3));
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(radNear(d->m_dimr.pts[0], {10, 0}));
    EXPECT_TRUE(radNear(d->m_dimr.pts[1], {10, 5}));
}

// The radius command refuses a hole and creates nothing for a cursor on the centre; the
// diameter command takes the hole.
TEST_F(DimRadiusTest, HoleRefusedAndCentreCreatesNothing) {
    add({hole({0, 0}, 2), circle({12, 0}, 4)});
    auto* op = startRow<CKOpDimRadius>(1251);
    ASSERT_NE(op, nullptr);
    clickAt({2, 0});
    EXPECT_EQ(op->ckGetPoint(), 0);
    EXPECT_EQ(op->m_pPicked, nullptr);
    // The dimension line on the centre has no direction: the step stays.
    clickAt({16, 0});
    ASSERT_EQ(op->ckGetPoint(), 2);
    clickAt({12, 0});
    EXPECT_EQ(op->ckGetPoint(), 2);
    EXPECT_EQ(entityCount(), 2);

    auto* dia = startRow<CKOpDimRadius>(1254);
    ASSERT_NE(dia, nullptr);
    EXPECT_EQ(dia->ckGetStepMessageID(), 10725u);
    clickAt({2, 0});
    ASSERT_EQ(dia->ckGetPoint(), 3);
    // At the display step a diameter follows the cursor through the centre: on the centre it
    // fails and nothing is made.
    pressRelease({0, 0});
    EXPECT_EQ(entityCount(), 2);
    EXPECT_EQ(dia->ckGetPoint(), 3);
    pressRelease({0, 3});
    ASSERT_EQ(entityCount(), 3);
    auto* d = dynamic_cast<CZlDimd*>(entity(2));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->m_dimAttr.m_byKind, 13);
    EXPECT_NEAR(d->ckGetDimnAutoValue(0), 4.0, 1e-9);
}

// A diameter on a circle goes straight to the display step; its line runs through the centre
// between Q and the opposite point.
TEST_F(DimRadiusTest, DiameterStraightToDisplayThroughCentre) {
    for (double s : {1e-3, 1.0, 1e3}) {
        SCOPED_TRACE(s);
        setScale(20.0 / s);
        const int first = add({circle({0, 0}, 5 * s)});
        auto* op = startRow<CKOpDimRadius>(1254);
        ASSERT_NE(op, nullptr);
        clickAt({5 * s, 0});
        ASSERT_EQ(op->ckGetPoint(), 3);
        EXPECT_EQ(op->ckGetStepMessageID(), 10704u);
        pressRelease({6 * s, 8 * s});
        ASSERT_EQ(entityCount(), first + 2);
        auto* d = dynamic_cast<CZlDimd*>(entity(first + 1));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->m_dimAttr.m_byKind, 13);
        EXPECT_TRUE(radNear(d->m_dimd.pts[0], {0, 0}, 1e-9 * s));
        EXPECT_TRUE(radNear(d->m_dimd.pts[1], {3 * s, 4 * s}, 1e-9 * s));
        EXPECT_TRUE(radNear(op->m_vtF, {-3 * s, -4 * s}, 1e-9 * s));
        EXPECT_NEAR(d->ckGetDimnAutoValue(0), 10.0 * s, 1e-9 * s);
        undo();
        undo();
        EXPECT_EQ(entityCount(), first);
    }
}

// Pressing at the display step and dragging off the circle by more than the value box's
// smaller side makes the hole style: kind 19 for a radius, 16 for a diameter.
TEST_F(DimRadiusTest, DragAtDisplayMakesHoleStyle) {
    add({circle({0, 0}, 5)});
    struct Case {
        UINT id;
        int kind;
    } cases[] = {{1251, 19}, {1254, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto* op = startRow<CKOpDimRadius>(c.id);
        ASSERT_NE(op, nullptr);
        const int before = entityCount();
        clickAt({5, 0});
        if (c.id == 1251) clickAt({6, 8});
        ASSERT_EQ(op->ckGetPoint(), 3);
        const double thr = op->ckDragThreshold();
        ASSERT_GT(thr, 0.0);
        ASSERT_LT(thr, 6.0);
        dragTo({3.3, 4.4}, {9, 12}, 6);
        ASSERT_EQ(entityCount(), before + 1);
        EXPECT_EQ(kindAt(before), c.kind);
        EXPECT_NEAR(dimAt(before)->ckGetDimnAutoValue(0), c.id == 1251 ? 5.0 : 10.0, 1e-9);
        EXPECT_EQ(op->ckGetPoint(), 0);
        // The next dimension is plain again.
        EXPECT_FALSE(op->ckIsHoleStyle());
        undo();
        EXPECT_EQ(entityCount(), before);
    }
}

// The hole-style radius and diameter: the value on the leader is lifted off it by the
// drawing's text gap; a picture of both.
TEST_F(DimRadiusTest, PictureOfTheHoleStyle) {
    add({circle({0, 0}, 5), circle({16, 0}, 4)});
    const double gap = 1.0;
    base()->ckGetCZlEnv()->m_dDimTxtOff = gap;
    for (UINT id : {1251u, 1254u}) {
        auto* op = startRow<CKOpDimRadius>(id);
        ASSERT_NE(op, nullptr);
        const tagDVT2D c = id == 1251 ? tagDVT2D{0, 0} : tagDVT2D{16, 0};
        const double r = id == 1251 ? 5 : 4;
        clickAt({c.x + r, c.y});
        if (id == 1251) clickAt({c.x + 0.6 * r * 1.2, c.y + 0.8 * r * 1.2});
        const tagDVT2D from{c.x + 0.6 * r, c.y + 0.8 * r};
        dragTo(from, {from.x + 4, from.y + 5}, 6);
    }
    ASSERT_EQ(entityCount(), 4);
    EXPECT_EQ(kindAt(2), 19);
    EXPECT_EQ(kindAt(3), 16);
    // The value stands on the leader, lifted off it by the text gap.
    for (int i : {2, 3}) {
        SCOPED_TRACE(i);
        const _CZlFont& f = dimAt(i)->m_strAttr.m_font;
        EXPECT_EQ(dimAt(i)->m_dimAttr.m_byLeaderMode, 2);
        EXPECT_NEAR(f.m_dRefOffX, 0.0, 1e-12);
        EXPECT_NEAR(f.m_dRefOffY, gap, 1e-12);
    }
    setScale(16.0, {8, 4});
    view->repaint();
    spin(20);
    const QImage image = view->grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(tvtest::artifactPath(QStringLiteral("opdim_radius_hole.png")), "PNG"));
    base()->ckGetCZlEnv()->m_dDimTxtOff = 0.0;
}

// Shift+F4 chooses the free leader: the display click hands over to the leader steps, whose
// direction click makes a leader kind (23).
TEST_F(DimRadiusTest, FreeLeaderByShiftF4) {
    add({circle({0, 0}, 5)});
    auto* op = startRow<CKOpDimRadius>(1251);
    ASSERT_NE(op, nullptr);
    clickAt({5, 0});
    clickAt({6, 8});
    keyClick(Qt::Key_F4, Qt::ShiftModifier);
    spin(20);
    ASSERT_EQ(op->m_nValuePosMode, CKOpDim::VP_FREELEADER);
    // Inside the circle the click is ignored.
    pressRelease({1, 1});
    EXPECT_EQ(op->ckGetPoint(), 3);
    pressRelease({6, 8});
    EXPECT_GE(op->ckGetPoint(), CKOpDimRadius::kSteps);
    EXPECT_EQ(entityCount(), 1);
    clickAt({7, 9});
    clickAt({10, 9});
    clickAt({14, 9.5});
    ASSERT_EQ(entityCount(), 2);
    EXPECT_EQ(kindAt(1), 23);
    EXPECT_EQ(op->ckGetPoint(), 0);
}

// A radius on an arc placed outside the arc's span gets the auxiliary arc from the nearer arc
// end when the defaults ask for it, and none when they do not.
TEST_F(DimRadiusTest, AuxiliaryArcOutsideTheSpan) {
    add({arc({0, 0}, 5, 0, 90)});
    for (int on : {1, 0}) {
        SCOPED_TRACE(on);
        base()->thisDef()->ckGetDefDimEx()->m_byRHLine = BYTE(on);
        auto* op = startRow<CKOpDimRadius>(1251);
        ASSERT_NE(op, nullptr);
        const int before = entityCount();
        clickAt({3.5355339, 3.5355339});
        ASSERT_EQ(op->ckGetPoint(), 2);
        clickAt({-10, -2});
        ASSERT_EQ(op->ckGetPoint(), 3);
        moveTo({-12, -2.4});
        EXPECT_EQ(op->m_aAuxOn[0], 1);
        EXPECT_TRUE(radNear(op->m_aAuxFrom[0], {0, 5}, 1e-9));
        if (on) {
            setScale(20.0);
            view->repaint();
            spin(20);
            EXPECT_TRUE(view->grab().toImage().save(tvtest::artifactPath(QStringLiteral("opdim_radius_aux.png")), "PNG"));
        }
        pressRelease({-12, -2.4});
        ASSERT_EQ(entityCount(), before + 1);
        auto* d = dynamic_cast<CZlDimr*>(entity(before));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->m_dimAttr.kmDimA_sw1(), on);
        if (on) {
            EXPECT_TRUE(radNear(d->m_dimr.auxPt, {0, 5}, 1e-9));
        }
        // Inside the span no auxiliary arc.
        auto* again = startRow<CKOpDimRadius>(1251);
        clickAt({3.5355339, 3.5355339});
        clickAt({8, 6});
        EXPECT_EQ(again->m_aAuxOn[0], 0);
        clickAt({0, 0}, Qt::RightButton);
        clickAt({0, 0}, Qt::RightButton);
    }
}

// The jogged shape: pick, dimension line, jog start, bend and end make a large-arc dimension
// of kind 12 (20 for a diameter).
TEST_F(DimRadiusTest, JoggedShape) {
    add({circle({0, 0}, 50)});
    setScale(4.0);
    struct Case {
        UINT id;
        int kind;
        double value;
    } cases[] = {{1251, 12, 50}, {1254, 20, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto* op = startRow<CKOpDimRadius>(c.id);
        ASSERT_NE(op, nullptr);
        op->ckSetCmdValue(137, 0.0, 0);
        ASSERT_EQ(op->m_nShape, 1);
        ASSERT_NE(dynamic_cast<CZlDimb*>(op->ckGetWorkDim()), nullptr);
        const int before = entityCount();
        clickAt({50, 0});
        ASSERT_EQ(op->ckGetPoint(), 2);
        clickAt({30, 40});
        ASSERT_EQ(op->ckGetPoint(), 3);
        clickAt({15, 20});
        ASSERT_EQ(op->ckGetPoint(), 4);
        EXPECT_EQ(op->ckGetStepMessageID(), 10734u);
        clickAt({10, 5});
        ASSERT_EQ(op->ckGetPoint(), 5);
        clickAt({0, 5});
        ASSERT_EQ(entityCount(), before + 1);
        auto* d = dynamic_cast<CZlDimb*>(entity(before));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->m_dimAttr.m_byKind, c.kind);
        EXPECT_TRUE(radNear(d->m_dimb.pts[1], {30, 40}));
        EXPECT_TRUE(radNear(d->m_dimb.pts[2], {15, 20}));
        EXPECT_TRUE(radNear(d->m_dimb.pts[3], {10, 5}));
        EXPECT_TRUE(radNear(d->m_dimb.pts[4], {0, 5}));
        EXPECT_NEAR(d->ckGetDimnAutoValue(0), c.value, 1e-9);
        op->ckSetCmdValue(136, 0.0, 0);
    }
}

// The style dialog of the radius command offers the auxiliary-arc item (20) only for a picked
// arc.
TEST_F(DimRadiusTest, StyleDialogAuxItemForArcsOnly) {
    add({arc({0, 0}, 5, 0, 90), circle({12, 0}, 4)});
    int shown = 0;
    BYTE item20 = 0;
    plat::ModalDialogHandler previous = plat::setModalDialogHandler([&](const plat::ModalDialogRequest& r) {
        auto* d = dynamic_cast<CPdlgStyDim*>(r.dialog);
        if (!d) return IDCANCEL;
        ++shown;
        item20 = d->m_pDimExMap->m_by[20];
        return IDCANCEL;
    });
    struct Case {
        tagDVT2D pick;
        bool arc;
    } cases[] = {{{3.5355339, 3.5355339}, true}, {{16, 0}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arc);
        auto* op = startRow<CKOpDimRadius>(1251);
        ASSERT_NE(op, nullptr);
        clickAt(c.pick);
        ASSERT_EQ(op->ckGetPoint(), 2);
        _CZlDimExMap fresh;
        fresh.ckInit_CZlDim(op->ckWorkKind(), 0);
        shown = 0;
        op->ckSetCmdValue(102, 0.0, 0);
        ASSERT_EQ(shown, 1);
        if (c.arc) {
            EXPECT_EQ(item20, fresh.m_by[20]);
        } else {
            EXPECT_TRUE(item20 & _CZlDimExMap::NA);
        }
    }
    plat::setModalDialogHandler(std::move(previous));
}

// Right clicks go back: the display step to the dimension line, that to the pick (the picked
// circle dropped).
TEST_F(DimRadiusTest, BackSteps) {
    add({circle({0, 0}, 5)});
    auto* op = startRow<CKOpDimRadius>(1251);
    ASSERT_NE(op, nullptr);
    clickAt({5, 0});
    clickAt({6, 8});
    ASSERT_EQ(op->ckGetPoint(), 3);
    clickAt({6, 8}, Qt::RightButton);
    EXPECT_EQ(op->ckGetPoint(), 2);
    clickAt({6, 8}, Qt::RightButton);
    EXPECT_EQ(op->ckGetPoint(), 0);
    EXPECT_EQ(op->m_pPicked, nullptr);
    EXPECT_EQ(entityCount(), 1);
}

// "多段表示" "OFF" chosen in the bar is carried by the created radius dimension.
TEST_F(DimRadiusTest, MultiLevelOptionGoesIntoTheDimension) {
    add({circle({0, 0}, 5)});
    for (int number : {161, 160}) {
        SCOPED_TRACE(number);
        auto* op = startRow<CKOpDimRadius>(1251);
        ASSERT_NE(op, nullptr);
        op->ckSetCmdValue(number, 0.0, 0);
        const int before = entityCount();
        clickAt({5, 0});
        clickAt({6, 8});
        pressRelease({6, 8});
        ASSERT_EQ(entityCount(), before + 1);
        EXPECT_EQ(dimAt(before)->m_dimAttr.m_dwEx & CZlDimAttr::FX_MLA, number == 161 ? CZlDimAttr::FX_MLA : 0u);
    }
}

// A creation that cannot record its undo step adds nothing and leaves the history as it was;
// the command stays where the click was, with its circle and value position, and the same
// click then creates: at the display step, and at the direction click of a free leader.
TEST_F(DimRadiusTest, FailedCreationKeepsTheStep) {
    add({circle({0, 0}, 5)});
    auto* op = startRow<CKOpDimRadius>(1251);
    ASSERT_NE(op, nullptr);
    const int cmds = base()->ckGetCmdCn();
    clickAt({5, 0});
    clickAt({6, 8});
    ASSERT_EQ(op->ckGetPoint(), 3);
    ckFailUndoBeginsForTests(1);
    pressRelease({6, 8});
    EXPECT_EQ(entityCount(), 1);
    EXPECT_EQ(base()->ckGetCmdCn(), cmds);
    EXPECT_EQ(op->ckGetPoint(), 3);
    EXPECT_NE(op->m_pPicked, nullptr);
    pressRelease({6, 8});
    ASSERT_EQ(entityCount(), 2);
    EXPECT_EQ(kindAt(1), 10);
    EXPECT_EQ(base()->ckGetCmdCn(), cmds + 1);
    EXPECT_EQ(op->ckGetPoint(), 0);

    clickAt({5, 0});
    clickAt({6, 8});
    keyClick(Qt::Key_F4, Qt::ShiftModifier);
    spin(20);
    pressRelease({6, 8});
    clickAt({7, 9});
    clickAt({10, 9});
    const int leaderStep = op->ckGetPoint();
    ASSERT_EQ(leaderStep, CKOpDimRadius::kSteps + CKOpDim::PS_LEADDIR);
    ckFailUndoBeginsForTests(1);
    clickAt({14, 9.5});
    EXPECT_EQ(entityCount(), 2);
    EXPECT_EQ(base()->ckGetCmdCn(), cmds + 1);
    EXPECT_EQ(op->ckGetPoint(), leaderStep);
    EXPECT_EQ(op->m_nValuePosMode, CKOpDim::VP_FREELEADER);
    clickAt({14, 9.5});
    ASSERT_EQ(entityCount(), 3);
    EXPECT_EQ(kindAt(2), 23);
    EXPECT_EQ(op->ckGetPoint(), 0);
    EXPECT_EQ(op->m_nValuePosMode, CKOpDim::VP_NORMAL);
    undo();
    EXPECT_EQ(entityCount(), 2);
}

// ---- chamfer ----

// The edge (0,0)-(3,3) measures 3; pressing and releasing at the display point places the
// value there; one undo step.
TEST_F(DimRadiusTest, ChamferMeasuresTheLeg) {
    for (double s : {1e-3, 1.0, 1e3}) {
        SCOPED_TRACE(s);
        setScale(20.0 / s);
        const int first = add({line({0, 0}, {3 * s, 3 * s})});
        auto* op = startRow<CKOpDimCut>(1261);
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->ckGetModeNameID(), 10229u);
        EXPECT_EQ(op->ckGetStepMessageID(), 10711u);
        clickAt({1.5 * s, 1.5 * s});
        ASSERT_EQ(op->ckGetPoint(), 1);
        EXPECT_NEAR(op->ckGetMeasuredValue(), 3.0 * s, 1e-9 * s);
        clickAt({2 * s, 1 * s});
        ASSERT_EQ(op->ckGetPoint(), 2);
        EXPECT_EQ(op->ckGetStepMessageID(), 10704u);
        moveTo({4 * s, -1 * s});
        pressAt({4 * s, -1 * s});
        EXPECT_EQ(op->ckGetPoint(), CKOpDimCut::kStepPress);
        releaseAt({4 * s, -1 * s});
        ASSERT_EQ(entityCount(), first + 2);
        auto* d = dynamic_cast<CZlDimc*>(entity(first + 1));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->m_dimAttr.m_byKind, 14);
        EXPECT_NEAR(d->ckGetDimnAutoValue(0), 3.0 * s, 1e-9 * s);
        EXPECT_TRUE(radNear(d->m_dimc.pts[0], {0, 0}, 1e-9 * s));
        EXPECT_TRUE(radNear(d->m_dimc.pts[1], {3 * s, 3 * s}, 1e-9 * s));
        // The display point lies on the normal through the middle, where the press was.
        EXPECT_TRUE(radNear(d->m_dimc.pts[3], {4 * s, -1 * s}, 1e-9 * s));
        EXPECT_TRUE(radNear(d->m_dimc.pts[2], {1.5 * s, 1.5 * s}, 1e-9 * s));
        EXPECT_EQ(op->ckGetPoint(), 0);
        undo();
        EXPECT_EQ(entityCount(), first + 1);
        undo();
    }
}

// A dimension-line point whose projection falls outside the edge starts the leader at the
// nearer end of the edge, the mark on the extended edge.
TEST_F(DimRadiusTest, ChamferOutsideTheEdge) {
    add({line({0, 0}, {3, 3})});
    auto* op = startRow<CKOpDimCut>(1261);
    ASSERT_NE(op, nullptr);
    clickAt({1.5, 1.5});
    clickAt({5, 4});
    ASSERT_EQ(op->ckGetPoint(), 2);
    EXPECT_TRUE(radNear(op->m_vtLeadStart, {3, 3}));
    EXPECT_TRUE(radNear(op->m_vtLeadFoot, {4.5, 4.5}));
    moveTo({7, 2});
    EXPECT_EQ(op->m_nExtSide, 1);
    pressRelease({7, 2});
    ASSERT_EQ(entityCount(), 2);
    auto* d = dynamic_cast<CZlDimc*>(entity(1));
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(radNear(d->m_dimc.extBase, {3, 3}));
    EXPECT_TRUE(radNear(d->m_dimc.pts[2], {4.5, 4.5}));
    EXPECT_TRUE(radNear(d->m_dimc.pts[3], {7, 2}));
    EXPECT_NEAR(d->ckGetDimnAutoValue(0), 3.0, 1e-9);
}

// Dragging from the display point farther than the value box's smaller side makes a free
// leader whose bend is the display point; the direction click creates it.
TEST_F(DimRadiusTest, ChamferDragMakesFreeLeader) {
    add({line({0, 0}, {3, 3})});
    auto* op = startRow<CKOpDimCut>(1261);
    ASSERT_NE(op, nullptr);
    clickAt({1.5, 1.5});
    clickAt({2, 1});
    const double thr = op->ckDragThreshold();
    ASSERT_GT(thr, 0.0);
    dragTo({4, -1}, {4 + thr + 3, -1}, 4);
    EXPECT_EQ(entityCount(), 1);
    EXPECT_EQ(op->ckGetPoint(), int(CKOpDimCut::kSteps) + int(CKOpDim::PS_LEADDIR));
    EXPECT_TRUE(radNear(op->m_vtBend, {4, -1}));
    clickAt({9, -1.5});
    ASSERT_EQ(entityCount(), 2);
    auto* d = dynamic_cast<CZlDimc*>(entity(1));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->m_dimAttr.m_byLeaderMode, 2);
    EXPECT_TRUE(radNear(d->m_dimc.leaderDir, {1, 0}));
    EXPECT_EQ(op->ckGetPoint(), 0);
}

// "深さと角度" makes kind 21.
TEST_F(DimRadiusTest, ChamferDepthAndAngleKind) {
    add({line({0, 0}, {3, 3})});
    auto* op = startRow<CKOpDimCut>(1261);
    ASSERT_NE(op, nullptr);
    op->ckSetCmdValue(139, 0.0, 0);
    ASSERT_EQ(op->m_nMeasureTarget, 1);
    clickAt({1.5, 1.5});
    clickAt({2, 1});
    pressRelease({4, -1});
    ASSERT_EQ(entityCount(), 2);
    EXPECT_EQ(kindAt(1), 21);
    op->ckSetCmdValue(138, 0.0, 0);
}

// A chamfer dimension that cannot be added leaves the drawing and its history as they were;
// the command waits at the display step, inside the block it entered, and creates on the next
// press and release.
TEST_F(DimRadiusTest, ChamferFailedCreationKeepsTheStep) {
    auto* blk = new CZlBlock(group());
    blk->thisGrp()->ckInc(line({10, 0}, {13, 3}), 1, 0, nullptr);
    blk->m_wLayer = 1;
    add({blk, line({0, 0}, {3, 3})});
    CZlEntGrp* root = group();
    auto* op = startRow<CKOpDimCut>(1261);
    ASSERT_NE(op, nullptr);
    const int cmds = base()->ckGetCmdCn();
    struct Case {
        tagDVT2D edge, line, show;
        bool inBlock;
    } cases[] = {{{1.5, 1.5}, {2, 1}, {4, -1}, false}, {{11.5, 1.5}, {12, 1}, {14, -1}, true}};
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inBlock);
        clickAt(c.edge);
        clickAt(c.line);
        ASSERT_EQ(op->ckGetPoint(), 2);
        ckFailUndoBeginsForTests(1);
        pressRelease(c.show);
        EXPECT_EQ(op->ckGetPoint(), 2);
        EXPECT_EQ(root->ckGetEntCn(), 2 + made);
        EXPECT_EQ(blk->thisGrp()->ckGetEntCn(), 1);
        EXPECT_EQ(base()->ckGetCmdCn(), cmds + made);
        EXPECT_EQ(op->m_bBlockEntered, c.inBlock ? 1 : 0);
        pressRelease(c.show);
        ++made;
        EXPECT_EQ(op->ckGetPoint(), 0);
        EXPECT_EQ(base()->thisEntGrp(), root);
        EXPECT_EQ(base()->ckGetCmdCn(), cmds + made);
    }
    EXPECT_EQ(entityCount(), 3);
    EXPECT_EQ(blk->thisGrp()->ckGetEntCn(), 2);
    EXPECT_EQ(kindAt(2), 14);
}

// An edge inside a block is picked by entering the block; after the dimension, and after
// backing to the first step, the command is at the drawing's top level again.
TEST_F(DimRadiusTest, ChamferEdgeInsideBlock) {
    auto* blk = new CZlBlock(group());
    blk->thisGrp()->ckInc(line({10, 0}, {13, 3}), 1, 0, nullptr);
    blk->m_wLayer = 1;
    add({blk});
    CZlEntGrp* root = group();
    auto* op = startRow<CKOpDimCut>(1261);
    ASSERT_NE(op, nullptr);
    clickAt({11.5, 1.5});
    ASSERT_EQ(op->ckGetPoint(), 1);
    EXPECT_EQ(op->m_bBlockEntered, 1);
    EXPECT_EQ(base()->thisEntGrp(), blk->thisGrp());
    clickAt({11.5, 1.5}, Qt::RightButton);
    EXPECT_EQ(op->ckGetPoint(), 0);
    EXPECT_EQ(op->m_bBlockEntered, 0);
    EXPECT_EQ(base()->thisEntGrp(), root);

    clickAt({11.5, 1.5});
    clickAt({12, 1});
    pressRelease({14, -1});
    EXPECT_EQ(op->ckGetPoint(), 0);
    EXPECT_EQ(op->m_bBlockEntered, 0);
    EXPECT_EQ(base()->thisEntGrp(), root);
    ASSERT_EQ(blk->thisGrp()->ckGetEntCn(), 2);
    auto* d = dynamic_cast<CZlDimc*>(blk->thisGrp()->ckGetEntAt(1));
    ASSERT_NE(d, nullptr);
    EXPECT_NEAR(d->ckGetDimnAutoValue(0), 3.0, 1e-9);
}

// A picture of a radius, a diameter and a chamfer dimension.
TEST_F(DimRadiusTest, PictureOfTheKinds) {
    add({circle({-8, 0}, 5), circle({6, 0}, 3), line({13, -3}, {16, 0})});
    auto* r = startRow<CKOpDimRadius>(1251);
    ASSERT_NE(r, nullptr);
    clickAt({-3, 0});
    clickAt({-2, 8});
    pressRelease({-3.5, 5.5});
    auto* d = startRow<CKOpDimRadius>(1254);
    ASSERT_NE(d, nullptr);
    clickAt({9, 0});
    pressRelease({8, 4.5});
    auto* c = startRow<CKOpDimCut>(1261);
    ASSERT_NE(c, nullptr);
    clickAt({14.5, -1.5});
    clickAt({15, -2});
    pressRelease({18, -5});
    ASSERT_EQ(entityCount(), 6);
    setScale(14.0, {4, 2});
    view->repaint();
    spin(20);
    const QImage image = view->grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(tvtest::artifactPath(QStringLiteral("opdim_radius_kinds.png")), "PNG"));
}

} // namespace
