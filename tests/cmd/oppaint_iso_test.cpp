// The projection-view command: the projection engine (angles, points, circles, arcs and the
// refused angles) and the command through clicks: fences and reference points stored with the
// drawing, the base line, the target view and the projections added as one undo step.

#include "oppaint_support.h"

#include "docsave_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/view.h"
#include "cmd/ops/draw/op_isometric.h"
#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/core/def.h"
#include "db/core/earc.h"
#include "db/core/line.h"
#include "db/core/oval.h"
#include "db/core/pic_info.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <random>

namespace {

using painttest::PaintTest;

constexpr double kIsoTestPi = 3.14159265358979323846;
constexpr double kIsoTestDeg = kIsoTestPi / 180.0;

// The ellipse's implicit value at p: 1 on the curve.
double isoOvalLevel(const CZlOval& o, const tagDVT2D& p) {
    const double dx = p.x - o.vc.x, dy = p.y - o.vc.y;
    const double u = dx * std::cos(o.angle) + dy * std::sin(o.angle);
    const double v = -dx * std::sin(o.angle) + dy * std::cos(o.angle);
    return (u * u) / (o.a * o.a) + (v * v) / (o.b * o.b);
}

TEST(IsoProjection, AnglesGiveTheAxonometricRotation) {
    struct Case {
        double t1, t2;
        bool ok;
        double alphaDeg, betaDeg;
    };
    const Case cases[] = {
        {30, 30, true, 35.264389682754654, 45.0}, // isometric
        {45, 45, true, 90.0, 45.0},               // the sum of 90° is allowed
        {15, 15, true, 15.542268223377151, 45.0},
        {50, 50, false, 0, 0},
        {60, 31, false, 0, 0},
        {90, 10, false, 0, 0},
        {10, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t1);
        SCOPED_TRACE(c.t2);
        CKIsoProj p;
        EXPECT_EQ(p.ckSetAngles(c.t1 * kIsoTestDeg, c.t2 * kIsoTestDeg) != 0, c.ok);
        if (!c.ok) {
            EXPECT_EQ(p.ckGetAlpha(), 0.0) << "a refused pair changes nothing";
            continue;
        }
        EXPECT_NEAR(p.ckGetAlpha() / kIsoTestDeg, c.alphaDeg, 1e-3);
        EXPECT_NEAR(p.ckGetBeta() / kIsoTestDeg, c.betaDeg, 1e-9);
        EXPECT_TRUE(std::isfinite(p.ckModelToView(1, 1, 1).x));
    }
}

TEST(IsoProjection, IsometricCubeMatchesTheTextbookConstants) {
    CKIsoProj p;
    ASSERT_TRUE(p.ckSetAngles(30 * kIsoTestDeg, 30 * kIsoTestDeg));
    p.m_vtOrigin[3] = {100, 50};
    // Every axis is shortened to √(2/3) and the X and Z axes lie 30° off the horizontal.
    const double k = std::sqrt(2.0 / 3.0);
    const tagDVT2D o = p.ckModelToView(0, 0, 0);
    EXPECT_NEAR(o.x, 100, 1e-12);
    EXPECT_NEAR(o.y, 50, 1e-12);
    const tagDVT2D x = p.ckModelToView(1, 0, 0), y = p.ckModelToView(0, 1, 0), z = p.ckModelToView(0, 0, 1);
    EXPECT_NEAR(std::hypot(x.x - o.x, x.y - o.y), k, 1e-12);
    EXPECT_NEAR(std::hypot(y.x - o.x, y.y - o.y), k, 1e-12);
    EXPECT_NEAR(std::hypot(z.x - o.x, z.y - o.y), k, 1e-12);
    EXPECT_NEAR(std::atan2(x.y - o.y, x.x - o.x) / kIsoTestDeg, -30.0, 1e-9);
    EXPECT_NEAR(std::atan2(z.y - o.y, z.x - o.x) / kIsoTestDeg, 30.0, 1e-9);
    EXPECT_NEAR(y.x - o.x, 0.0, 1e-12);
    // The cube's far corner: the hexagon's top vertex straight above the near one.
    const tagDVT2D far = p.ckModelToView(1, 1, 1);
    EXPECT_NEAR(far.x, 100 + 2 * std::cos(30 * kIsoTestDeg) * k, 1e-12);
    EXPECT_NEAR(far.y, 50 + k, 1e-12);
}

// A circle of the side view on the face x = const (kind front → side with a vertical base
// line) and of the top view, at scales 1e-3 to 1e7: every projected point of the circle lies
// on the fitted ellipse.
TEST(IsoProjection, CirclesBecomeTheEllipsesTheirPointsLieOn) {
    std::mt19937 rng(1175);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (double s : {1e-3, 1.0, 40.0, 1e4, 1e7}) {
        for (int kind = 0; kind < 6; ++kind) {
            SCOPED_TRACE(s);
            SCOPED_TRACE(kind);
            CKIsoProj p;
            ASSERT_TRUE(p.ckSetAngles(30 * kIsoTestDeg, 20 * kIsoTestDeg));
            for (tagDVT2D& o : p.m_vtOrigin) o = {u(rng) * s, u(rng) * s};
            // A base line of one step along an axis, slightly inclined.
            const tagDVT2D a{u(rng) * s, u(rng) * s};
            p.ckSetBase(kind, a, {a.x + 0.3 * s, a.y + 0.2 * s});
            CZlCirc circ({u(rng) * s, u(rng) * s}, s * (0.1 + std::fabs(u(rng))));
            int skipped = 1;
            std::unique_ptr<CZlEnt> out(p.ckProjectEnt(&circ, &skipped));
            ASSERT_NE(out, nullptr);
            EXPECT_EQ(skipped, 0);
            auto* oval = dynamic_cast<CZlOval*>(out.get());
            ASSERT_NE(oval, nullptr);
            EXPECT_GE(oval->a, oval->b);
            for (int i = 0; i < 12; ++i) {
                const double t = i * kIsoTestPi / 6;
                const tagDVT2D q = p.ckProject({circ.vc.x + circ.r * std::cos(t), circ.vc.y + circ.r * std::sin(t)});
                EXPECT_NEAR(isoOvalLevel(*oval, q), 1.0, 1e-9) << i;
            }
        }
    }
}

TEST(IsoProjection, ArcsBecomeEllipticArcsOrWholeEllipses) {
    CKIsoProj p;
    ASSERT_TRUE(p.ckSetAngles(30 * kIsoTestDeg, 30 * kIsoTestDeg));
    p.ckSetBase(CKIsoProj::FRONT_SIDE, {0, 0}, {0, 10});
    struct Case {
        double a0, a1;
        int dir;
        bool whole;
    };
    for (const Case c : {Case{0, 90, 1, false}, Case{30, 300, 0, false}, Case{0, 360, 1, true}}) {
        SCOPED_TRACE(c.a1);
        CZlArc arc;
        arc.vc() = {5, 5};
        arc.r = 3;
        arc.vs() = {5 + 3 * std::cos(c.a0 * kIsoTestDeg), 5 + 3 * std::sin(c.a0 * kIsoTestDeg)};
        arc.ve() = {5 + 3 * std::cos(c.a1 * kIsoTestDeg), 5 + 3 * std::sin(c.a1 * kIsoTestDeg)};
        arc.dir = c.dir;
        int skipped = 0;
        std::unique_ptr<CZlEnt> out(p.ckProjectEnt(&arc, &skipped));
        ASSERT_NE(out, nullptr);
        if (c.whole) {
            EXPECT_NE(dynamic_cast<CZlOval*>(out.get()), nullptr) << "ends that coincide give the ellipse";
            continue;
        }
        auto* earc = dynamic_cast<CZlEarc*>(out.get());
        ASSERT_NE(earc, nullptr);
        CZlOval whole(earc->vc(), earc->a, earc->b, earc->angle);
        EXPECT_NEAR(isoOvalLevel(whole, earc->vs()), 1.0, 1e-9);
        EXPECT_NEAR(isoOvalLevel(whole, earc->ve()), 1.0, 1e-9);
        const tagDVT2D ps = p.ckProject(arc.vs());
        EXPECT_NEAR(earc->vs().x, ps.x, 1e-12);
        // The side view seen from the projection keeps the sense of rotation.
        EXPECT_EQ(earc->dir, c.dir);
    }
}

TEST(IsoProjection, SkippedKindsAndEdgeOnCurves) {
    CKIsoProj p;
    ASSERT_TRUE(p.ckSetAngles(30 * kIsoTestDeg, 30 * kIsoTestDeg));
    // A face of slope dX/dY = 1 is seen edge-on in the isometric view (sin β / tan α = 1).
    p.ckSetBase(CKIsoProj::FRONT_SIDE, {0, 0}, {10, 10});
    CZlCirc circ({5, 5}, 2);
    int skipped = 1;
    EXPECT_EQ(p.ckProjectEnt(&circ, &skipped), nullptr);
    EXPECT_EQ(skipped, 0) << "a flat ellipse cannot be made";
    CZlLine line;
    line.vs() = {0, 0};
    line.ve() = {1, 1};
    std::unique_ptr<CZlEnt> out(p.ckProjectEnt(&line, &skipped));
    EXPECT_NE(out, nullptr) << "lines are always drawn";
    CZlPaint paint;
    EXPECT_EQ(p.ckProjectEnt(&paint, &skipped), nullptr);
    EXPECT_EQ(skipped, 1);
}

TEST(IsoProjection, TypedViewSettingsKeepTheirBytes) {
    CZlTI ti;
    EXPECT_EQ(ti.ckGetRefMask(), 0);
    ti.ckSetRefVt(1, {-12.5, 1e7});
    ti.ckSetRefVt(3, {0.001, -3});
    EXPECT_EQ(ti.ckGetRefMask(), 0b1010);
    EXPECT_EQ(ti.ckGetRefVt(1).x, -12.5);
    EXPECT_EQ(ti.ckGetRefVt(1).y, 1e7);
    EXPECT_EQ(ti.ckGetRefVt(3).x, 0.001);
    // Little-endian doubles at 16 bytes per view: byte 7 of -12.5 is 0xC0.
    EXPECT_EQ(ti.m_byBlock[16 + 7], 0xC0);
    ti.ckClearRefVt(1);
    EXPECT_EQ(ti.ckGetRefMask(), 0b1000);
    EXPECT_EQ(ti.ckGetRefVt(1).x, 0.0);
    EXPECT_EQ(ti.ckGetRefVt(9).x, 0.0) << "a view out of range reads (0, 0)";
    ti.ckSetRefVt(-1, {1, 1});
    EXPECT_EQ(ti.ckGetRefMask(), 0b1000);
    const tagDVT2D pts[3] = {{0, 0}, {5, 0}, {5, 5}};
    ti.ckSetFence(2, 3, pts);
    EXPECT_EQ(ti.ckGetFence(2).ckGetCn(), 3);
    ti.ckSetFence(2, 2, pts);
    EXPECT_EQ(ti.ckGetFence(2).ckGetCn(), 2) << "replaced, not appended";
    ti.ckSetFence(3, 3, pts);
    EXPECT_EQ(ti.ckGetFence(3).ckGetCn(), 0);
}

// ---- the command ----

class IsoTest : public PaintTest {
protected:
    void SetUp() override {
        PaintTest::SetUp();
        if (HasFatalFailure()) return;
        setScale(4.0, {50, 40});
        angles()->m_dAngle[0] = angles()->m_dAngle[1] = 30 * kIsoTestDeg;
    }
    ZlDefTI* angles() { return base()->thisDef()->ckGetDefTI(); }
    CZlTI& ti() { return base()->ckGetCZlPicInfo()->m_ti; }
    CKOpIsometric* startIso() { return startRow<CKOpIsometric>(1175); }
    // Fences: front (0,0)-(30,30), side (40,0)-(70,30), top (0,40)-(30,70); reference points
    // at their lower left corners and the projection's at (80, 60).
    void setUpViews(CKOpIsometric* op) {
        const tagDVT2D fences[3][2] = {{{-1, -1}, {31, 31}}, {{39, -1}, {71, 31}}, {{-1, 39}, {31, 71}}};
        const tagDVT2D refs[4] = {{0, 0}, {40, 0}, {0, 40}, {90, 70}};
        for (int v = 0; v < 3; ++v) {
            ASSERT_EQ(op->ckGetPoint(), 2 * v);
            clickAt(fences[v][0]);
            clickAt(fences[v][1]);
            ASSERT_TRUE(op->ckIsEnableTermpoint());
            ASSERT_TRUE(clickBar(8));
            ASSERT_EQ(op->ckGetPoint(), 2 * v + 1);
            clickAt(refs[v]);
        }
        ASSERT_EQ(op->ckGetPoint(), 6);
        EXPECT_EQ(op->ckGetStepMessageID(), 11004u);
        clickAt(refs[3]);
        EXPECT_FALSE(op->m_bSetMode) << "the creation mode follows";
        // The document shows the bar of the new mode.
        showBar(op);
    }
    // A circle of radius 6 in the middle of the front square (one undo step).
    void addFrontCircle() {
        CZlCirc c({15, 15}, 6);
        c.ckLoadDefAttr(base(), 0xffff);
        base()->ckOnCmdBegin(1, 0, nullptr);
        group()->ckInc(static_cast<CZlEnt*>(c.ckDup(group())), 1, 0, nullptr);
        base()->ckOnCmdEnd(1, nullptr);
    }
    // A cube of side 20: front, side and top squares.
    void drawCube() {
        addSquare(5, 5, 20);  // front
        addSquare(45, 5, 20); // side
        addSquare(5, 45, 20); // top
    }
};

TEST_F(IsoTest, SettingModeStoresFencesAndReferencePointsWithTheDrawing) {
    auto* op = startIso();
    ASSERT_NE(op, nullptr);
    EXPECT_TRUE(op->m_bSetMode) << "no projection reference point yet";
    EXPECT_EQ(op->ckGetStepMessageID(), 11012u);
    clickAt({-1, -1});
    EXPECT_FALSE(op->ckIsEnableTermpoint()) << "a fence cannot end with one point";
    op->ckBackStep(1);
    ASSERT_NO_FATAL_FAILURE(setUpViews(op));
    EXPECT_EQ(ti().ckGetRefMask(), 0xF);
    EXPECT_EQ(ti().ckGetRefVt(1).x, 40.0);
    EXPECT_EQ(ti().ckGetRefVt(3).y, 70.0);
    ASSERT_EQ(ti().ckGetFence(2).ckGetCn(), 2);
    EXPECT_EQ(ti().ckGetFence(2).ckGetVts()[1].y, 71.0);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("views.tvg"));
    CZilDoc::s_nBackUpSwForTests = 0;
    ASSERT_TRUE(doc->OnSaveDocument(path));
    auto back = tvtest::readDrawing(path);
    ASSERT_NE(back, nullptr);
    const CZlTI& read = back->ckGetCZlPicInfo()->m_ti;
    EXPECT_EQ(read.ckGetRefMask(), 0xF);
    for (int v = 0; v < 4; ++v) {
        EXPECT_EQ(read.ckGetRefVt(v).x, ti().ckGetRefVt(v).x) << v;
        EXPECT_EQ(read.ckGetRefVt(v).y, ti().ckGetRefVt(v).y) << v;
    }
    for (int v = 0; v < 3; ++v) {
        ASSERT_EQ(read.ckGetFence(v).ckGetCn(), 2) << v;
        EXPECT_EQ(read.ckGetFence(v).ckGetVts()[0].x, ti().ckGetFence(v).ckGetVts()[0].x) << v;
    }
    // A new start with the projection point set begins in the creation mode.
    auto* again = startIso();
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->m_bSetMode);
    EXPECT_EQ(again->ckGetStepMessageID(), 11015u);
}

TEST_F(IsoTest, CircleOfTheFrontFaceBecomesAnEllipseInOneUndoStep) {
    drawCube();
    addFrontCircle();
    auto* op = startIso();
    ASSERT_NE(op, nullptr);
    ASSERT_NO_FATAL_FAILURE(setUpViews(op));
    const int before = entityCount();
    // The side square's left edge (x = 45) is vertical: base side → target front.
    clickAt({45, 15});
    ASSERT_EQ(op->ckGetPoint(), 1);
    EXPECT_EQ(op->m_nTargetView, 0);
    EXPECT_EQ(op->ckGetStepMessageID(), 11009u);
    ASSERT_GE(op->m_pCandidates.size(), 2u);
    EXPECT_EQ(op->m_pCandidates[0], 5) << "four lines and the circle inside the front fence";
    // Window over the front view's entities.
    dragTo({2, 2}, {28, 28});
    ASSERT_EQ(group()->ckGetSelCn(), 5);
    ASSERT_TRUE(clickBar(8));
    ASSERT_EQ(entityCount(), before + 5);
    int ovals = 0, lines = 0;
    for (int i = before; i < entityCount(); ++i) {
        if (auto* o = dynamic_cast<CZlOval*>(entity(i))) {
            ++ovals;
            // The front face lies at Z = 5 (the side view's base line 5 right of its reference
            // point); the circle's centre (15, 15) is the model point (15, 15, 5).
            CKIsoProj p;
            p.ckSetAngles(30 * kIsoTestDeg, 30 * kIsoTestDeg);
            p.m_vtOrigin[3] = {90, 70};
            const tagDVT2D want = p.ckModelToView(15, 15, 5);
            EXPECT_NEAR(o->vc.x, want.x, 1e-9);
            EXPECT_NEAR(o->vc.y, want.y, 1e-9);
            EXPECT_NEAR(o->a, 6.0, 1e-9) << "the major axis keeps the radius";
            EXPECT_NEAR(o->b / o->a, std::sqrt(1.0 / 3.0), 1e-9) << "the isometric ratio of a circle";
        } else if (dynamic_cast<CZlLine*>(entity(i))) {
            ++lines;
        }
    }
    EXPECT_EQ(ovals, 1);
    EXPECT_EQ(lines, 4);
    EXPECT_EQ(op->ckGetPoint(), 0);
    EXPECT_EQ(group()->ckGetSelCn(), 0);
    undo();
    EXPECT_EQ(entityCount(), before) << "one undo step";
}

TEST_F(IsoTest, AnglesAboveNinetyDegreesAreRefusedWithNothingAdded) {
    drawCube();
    auto* op = startIso();
    ASSERT_NE(op, nullptr);
    ASSERT_NO_FATAL_FAILURE(setUpViews(op));
    clickAt({45, 15});
    ASSERT_EQ(op->ckGetPoint(), 1);
    dragTo({2, 2}, {28, 28});
    ASSERT_EQ(group()->ckGetSelCn(), 4);
    // A drawing read from a file may carry any angles.
    angles()->m_dAngle[0] = angles()->m_dAngle[1] = 50 * kIsoTestDeg;
    const int before = entityCount();
    const size_t shown = boxes().size();
    answerBoxes(IDOK);
    ASSERT_TRUE(clickBar(8));
    EXPECT_EQ(entityCount(), before);
    ASSERT_EQ(boxes().size(), shown + 1);
    EXPECT_EQ(boxes().back().text, QStringLiteral("左投影角と右投影角の和は90度以下にしてください！"));
    for (int i = 0; i < entityCount(); ++i) {
        CKDReg2D r;
        entity(i)->ckGetReg2D(&r);
        EXPECT_TRUE(std::isfinite(r.vmin.x) && std::isfinite(r.vmax.y)) << i;
    }
}

TEST_F(IsoTest, InclinedBaseLineAsksForTheTargetView) {
    drawCube();
    addLine({5, 5}, {25, 25}); // a diagonal of the front square
    auto* op = startIso();
    ASSERT_NE(op, nullptr);
    ASSERT_NO_FATAL_FAILURE(setUpViews(op));
    clickAt({15, 15});
    ASSERT_EQ(op->ckGetPoint(), 10);
    EXPECT_EQ(op->ckGetStepMessageID(), 11016u);
    clickAt({80, 20}); // outside every fence
    EXPECT_EQ(op->ckGetPoint(), 10);
    clickAt({15, 55}); // the top view
    EXPECT_EQ(op->ckGetPoint(), 1);
    EXPECT_EQ(op->m_nTargetView, 2);
    EXPECT_EQ(op->m_proj.ckGetKind(), CKIsoProj::FRONT_TOP);
}

TEST_F(IsoTest, TargetViewWithoutAFenceIsNamed) {
    addSquare(5, 5, 20);
    auto* op = startIso();
    ASSERT_NE(op, nullptr);
    // The front fence and reference points only; the side and top fences are skipped.
    clickAt({-1, -1});
    clickAt({31, 31});
    ASSERT_TRUE(clickBar(8));
    clickAt({0, 0});
    for (int k = 0; k < 4; ++k) op->ckOnInputSkipPoint(0); // side fence, side point, top fence, top point
    ASSERT_EQ(op->ckGetPoint(), 6);
    clickAt({90, 70});
    ASSERT_FALSE(op->m_bSetMode);
    showBar(op);
    answerBoxes(IDOK);
    const size_t shown = boxes().size();
    clickAt({5, 15}); // vertical line of the front view: target side
    EXPECT_EQ(op->ckGetPoint(), 0) << "the step stays";
    ASSERT_EQ(boxes().size(), shown + 1);
    EXPECT_EQ(boxes().back().text, QStringLiteral("側面図のフェンスが指定されていません"));
}

TEST_F(IsoTest, CubeWithACirclePicture) {
    drawCube();
    addFrontCircle();
    auto* op = startIso();
    ASSERT_NE(op, nullptr);
    ASSERT_NO_FATAL_FAILURE(setUpViews(op));
    struct Face {
        tagDVT2D base;
        tagDVT2D from, to;
    };
    // Front face (base: the side's left edge), side face (base: the front's right edge), top
    // face (base: the front's top edge).
    for (const Face f : {Face{{45, 15}, {2, 2}, {28, 28}}, Face{{25, 15}, {42, 2}, {68, 28}},
                         Face{{15, 25}, {2, 42}, {28, 68}}}) {
        clickAt(f.base);
        ASSERT_EQ(op->ckGetPoint(), 1);
        dragTo(f.from, f.to);
        ASSERT_TRUE(clickBar(8));
        ASSERT_EQ(op->ckGetPoint(), 0);
    }
    setScale(4.0, {60, 60});
    view->repaint();
    const QImage picture = view->grab().toImage();
    EXPECT_TRUE(picture.save(tvtest::artifactPath(QStringLiteral("oppaint_iso_cube.png"))));
}

} // namespace
