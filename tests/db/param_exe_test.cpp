// Executing parameters: the context's transforms, every figure class under every parameter
// kind, failures and their one delete, and undo of a batch of parameters.

#include "tests/db/param_support.h"

#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/core/earc.h"
#include "db/core/fill.h"
#include "db/core/hole.h"
#include "db/core/line.h"
#include "db/core/oval.h"
#include "db/core/paint.h"
#include "db/core/spline.h"
#include "db/geom/nurbs.h"
#include "db/geom/mvar.h"
#include "db/geom/sub_grp.h"
#include "db/special/param_exe.h"
#include "db/special/param_order.h"
#include "db/special/block.h"
#include "db/special/rsym.h"
#include "db/special/symb.h"
#include "db/text/ltext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace paramtest;

namespace {

constexpr double kExePi = 3.14159265358979323846;

class ParamExe : public ExeFixture {};

void expectPt(const tagDVT2D& p, double x, double y, double tol = 1e-9) {
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
}

CZlLine* ln(double x0, double y0, double x1, double y1) {
    return new CZlLine({}, {x0, y0}, {x1, y1});
}

} // namespace

// The transforms of every kind, at several scales: one-sided and symmetric lengths, the
// length from a dimension pointing to negative x, radius scaling, the angle turns.
TEST(ParamExeInfo, TransformsByKind) {
    for (double s : {1e-3, 1.0, 1e4, 1e7}) {
        SCOPED_TRACE(s);
        const double tol = 1e-9 * s;
        // Symmetric length 10 s -> 12 s about its middle.
        Own<CZlParaml> l(makeLength({0, 0}, {10 * s, 0}, s, "L", 1, 1));
        _CKParamExe rec;
        rec.ckSet(0, l.get());
        rec.m_dNewVal = 12 * s;
        _CKParamExeInfo info;
        l->ckGetParamExeInfo(nullptr, rec, info, 1);
        ASSERT_TRUE(info.m_iValid);
        EXPECT_TRUE(info.ckIsParamCENT());
        tagDVT2D p{10 * s, 3 * s};
        info.ckGetDesVT(p, &p);
        expectPt(p, 11 * s, 3 * s, tol);
        p = {0, -s};
        info.ckGetDesVT(p, &p);
        expectPt(p, -s, -s, tol);
        p = {5 * s, 7 * s};
        info.ckGetDesVT(p, &p);
        expectPt(p, 5 * s, 7 * s, tol);
        // The multiplier turns a one-sided change the other way.
        l->m_wKind = 0;
        l->ckGetParamExeInfo(nullptr, rec, info, -1);
        expectPt(info.m_move, -2 * s, 0, tol);
        // Taken from a dimension measured towards negative x: growing moves to positive x.
        Own<CZlParaml> neg(makeLength({10 * s, 0}, {0, 0}, s, "N", 1, 2));
        rec.ckSet(0, neg.get());
        rec.m_dNewVal = 12 * s;
        neg->ckGetParamExeInfo(nullptr, rec, info, 1);
        expectPt(info.m_move, 2 * s, 0, tol);
        // No change is not valid.
        rec.m_dNewVal = 10 * s;
        neg->ckGetParamExeInfo(nullptr, rec, info, 1);
        EXPECT_FALSE(info.m_iValid);
        // Radius 10 -> 15: a point at 4 from the centre goes to 6.
        Own<CZlParamr> r(makeRadius({s, s}, 10 * s, "R", 1));
        rec.ckSet(0, r.get());
        rec.m_dNewVal = 15 * s;
        r->ckGetParamExeInfo(nullptr, rec, info, 1);
        ASSERT_TRUE(info.m_iValid);
        p = {5 * s, s};
        info.ckGetDesVT(p, &p);
        expectPt(p, 7 * s, s, tol);
        double v = 0;
        ASSERT_TRUE(info.ckGetDesREAL(2 * s, &v));
        EXPECT_NEAR(v, 3 * s, tol);
        // A current radius of 0, and a new one below 1e-6, are refused.
        rec.m_dCurVal = 0.0;
        r->ckGetParamExeInfo(nullptr, rec, info, 1);
        EXPECT_FALSE(info.m_iValid);
        EXPECT_TRUE(std::isfinite(info.m_dRatio));
        rec.m_dCurVal = 10 * s;
        rec.m_dNewVal = 1e-7;
        r->ckGetParamExeInfo(nullptr, rec, info, 1);
        EXPECT_FALSE(info.m_iValid);
    }
    // Angles 0..90 -> 120 degrees: kind 8 turns by +30, kind 9 by -30, kind 12 by +-15 by side.
    for (USHORT kind : {USHORT(8), USHORT(9), USHORT(12)}) {
        SCOPED_TRACE(kind);
        Own<CZlParamA> a(makeAngle({0, 0}, 0, kExePi / 2, 10, "A", 1, kind));
        _CKParamExe rec;
        rec.ckSet(0, a.get());
        rec.m_dNewVal = 120;
        _CKParamExeInfo info;
        a->ckGetParamExeInfo(nullptr, rec, info, 1);
        ASSERT_TRUE(info.m_iValid);
        tagDVT2D p{10, 0}, q{0, 10}, on{5, 5};
        info.ckGetDesVT(p, &p);
        info.ckGetDesVT(q, &q);
        const double t = kind == 8 ? kExePi / 6 : kind == 9 ? -kExePi / 6 : 0.0;
        if (kind == 12) {
            expectPt(p, 10 * std::cos(-kExePi / 12), 10 * std::sin(-kExePi / 12));
            expectPt(q, 10 * std::cos(kExePi / 2 + kExePi / 12), 10 * std::sin(kExePi / 2 + kExePi / 12));
            info.ckGetDesVT(on, &on);
            expectPt(on, 5, 5);
        } else {
            expectPt(p, 10 * std::cos(t), 10 * std::sin(t));
        }
    }
}

// One-sided length 10 -> 12 along x on every figure class.
TEST_F(ParamExe, LengthMovesFigures) {
    auto* p = makeLength({0, 0}, {10, 0}, 3, "L", 1, 0);
    add(p);
    auto* line = ln(10, 0, 10, 5);
    auto* half = ln(10, 0, 20, 0);
    auto* circ = new CZlCirc({10, 0}, 2);
    auto* arc = new CZlArc();
    arc->vc() = {10, 0}, arc->vs() = {12, 0}, arc->ve() = {10, 2}, arc->r = 2, arc->dir = 1;
    auto* hole = new CZlHole();
    hole->vc = {10, 0}, hole->r = 1;
    auto* oval = new CZlOval();
    oval->vc = {10, 0}, oval->a = 3, oval->b = 1;
    auto* earc = new CZlEarc();
    earc->vc() = {10, 0}, earc->vs() = {13, 0}, earc->ve() = {10, 1}, earc->a = 3, earc->b = 1, earc->dir = 1;
    auto* lt = new CZlLtext();
    lt->m_vtTip = {10, 0}, lt->m_vtKnee = {15, 5}, lt->m_vtEnd = {20, 5};
    for (CZlEnt* e : std::initializer_list<CZlEnt*>{line, half, circ, arc, hole, oval, earc, lt}) add(e);
    bind(line, p, {607, 608});
    bind(half, p, {607});
    bind(circ, p, {608});
    bind(arc, p, {607, 608, 609});
    bind(hole, p, {607});
    bind(oval, p, {607});
    bind(earc, p, {607, 608, 609});
    bind(lt, p, {608});
    const double shelf = lt->m_vtEnd.x - lt->m_vtKnee.x;
    ASSERT_EQ(run(p, 12), 1);
    expectPt(line->vs(), 12, 0);
    expectPt(line->ve(), 12, 5);
    expectPt(half->vs(), 12, 0);
    expectPt(half->ve(), 20, 0);
    expectPt(circ->vc, 12, 0);
    EXPECT_DOUBLE_EQ(circ->r, 2);
    expectPt(arc->vc(), 12, 0);
    expectPt(arc->ve(), 12, 2);
    expectPt(hole->vc, 12, 0);
    expectPt(oval->vc, 12, 0);
    expectPt(earc->vs(), 15, 0);
    // The leader text's second point drags its third.
    expectPt(lt->m_vtTip, 10, 0);
    expectPt(lt->m_vtKnee, 17, 5);
    EXPECT_NEAR(lt->m_vtEnd.x - lt->m_vtKnee.x, shelf, 1e-9);
    EXPECT_NEAR(lt->m_vtEnd.y, 5, 1e-9);
    // The parameter itself takes its new measure.
    EXPECT_NEAR(p->ckVGet_MrDist(), 12, 1e-9);
    EXPECT_EQ(g().theRmEntAr().GetSize(), 0);
}

// Symmetric length: an arc keeps radius and sweep; points level with the base stay.
TEST_F(ParamExe, SymmetricLengthAtEveryScale) {
    for (double s : {1e-3, 1.0, 1e4, 1e7}) {
        SCOPED_TRACE(s);
        db = std::make_unique<CZlBase>();
        auto* p = makeLength({0, 0}, {10 * s, 0}, s, "L", 1, 1);
        add(p);
        auto* line = ln(0, 0, 10 * s, 0);
        auto* arc = new CZlArc();
        arc->vc() = {10 * s, 0}, arc->vs() = {12 * s, 0}, arc->ve() = {10 * s, 2 * s}, arc->r = 2 * s, arc->dir = 1;
        auto* mid = ln(5 * s, 0, 5 * s, 4 * s);
        add(line), add(arc), add(mid);
        bind(line, p, {607, 608});
        bind(arc, p, {607, 608, 609});
        bind(mid, p, {607, 608});
        ASSERT_EQ(run(p, 12 * s), 1);
        const double tol = 1e-9 * s;
        expectPt(line->vs(), -s, 0, tol);
        expectPt(line->ve(), 11 * s, 0, tol);
        expectPt(arc->vc(), 11 * s, 0, tol);
        expectPt(arc->vs(), 13 * s, 0, tol);
        expectPt(arc->ve(), 11 * s, 2 * s, tol);
        EXPECT_NEAR(arc->r, 2 * s, tol);
        expectPt(mid->vs(), 5 * s, 0, tol);
        expectPt(p->m_vt[3], -s, 0, tol);
        expectPt(p->m_vt[4], 11 * s, 0, tol);
    }
}

// Radius 10 -> 15 on its circle (the reference figure), an arc, and a line end at 4 from the
// centre; the parameter follows its circle.
TEST_F(ParamExe, RadiusScalesAboutTheCentre) {
    auto* p = makeRadius({0, 0}, 10, "R", 1);
    add(p);
    auto* c = new CZlCirc({0, 0}, 10);
    auto* arc = new CZlArc();
    arc->vc() = {0, 0}, arc->vs() = {4, 0}, arc->ve() = {0, 4}, arc->r = 4, arc->dir = 1;
    auto* l = ln(4, 0, 4, -20);
    add(c), add(arc), add(l);
    bind(c, p, {607});
    bind(arc, p, {607, 608, 609});
    bind(l, p, {607});
    ASSERT_EQ(run(p, 15, 10), 1);
    EXPECT_NEAR(c->r, 15, 1e-9);
    EXPECT_NEAR(arc->r, 6, 1e-9);
    expectPt(arc->vs(), 6, 0);
    expectPt(l->vs(), 6, 0);
    expectPt(l->ve(), 4, -20);
    EXPECT_NEAR(p->ckVGet_MrDist(), 15, 1e-9);
}

// A radius parameter whose current value is 0 is refused: nothing moves, nothing is NaN.
TEST_F(ParamExe, ZeroRadiusIsRefused) {
    auto* p = makeRadius({0, 0}, 10, "R", 1);
    add(p);
    auto* l = ln(4, 0, 4, -20);
    add(l);
    bind(l, p, {607});
    ASSERT_EQ(run(p, 15, 0.0), 1);
    expectPt(l->vs(), 4, 0, 0.0);
    expectPt(p->m_vt[1], 6, 8, 0.0);
}

// A fillet of radius 10 between the x and y axes becomes one of radius 5.
TEST_F(ParamExe, FilletRemakesTheCorner) {
    auto* p = makeRadius({10, 10}, 10, "F", 1, 5);
    add(p);
    auto* l1 = ln(10, 0, 30, 0);
    auto* l2 = ln(0, 10, 0, 30);
    auto* arc = new CZlArc();
    arc->vc() = {10, 10}, arc->vs() = {10, 0}, arc->ve() = {0, 10}, arc->r = 10, arc->dir = 0;
    add(l1), add(l2), add(arc);
    bind(l1, p, {609});
    bind(l2, p, {611});
    bind(arc, p, {607, 608, 609});
    ASSERT_EQ(run(p, 5, 10), 1);
    expectPt(l1->vs(), 5, 0, 1e-6);
    expectPt(l1->ve(), 30, 0);
    expectPt(l2->vs(), 0, 5, 1e-6);
    expectPt(arc->vc(), 5, 5, 1e-6);
    EXPECT_NEAR(arc->r, 5, 1e-9);
    expectPt(arc->vs(), 5, 0, 1e-6);
    expectPt(arc->ve(), 0, 5, 1e-6);
    // Without its two lines a fillet is not run.
    CZlExPppTblAr ar;
    ar.push_back(std::make_unique<CZlExPppTbl>());
    _CKParamExeInfo info;
    _CKParamExe rec;
    rec.ckSet(0, p);
    info.m_pGrp = &g();
    info.m_base = {5, 5};
    EXPECT_EQ(info._ckCheckParamrFillet(ar), 0);
}

// Angle kinds on lines and arcs: an arc whose centre is not the vertex and of which only the
// start is listed does not change; one with all three points turns.
TEST_F(ParamExe, AngleTurnsPoints) {
    auto* p = makeAngle({0, 0}, 0, kExePi / 2, 10, "A", 1, 8);
    add(p);
    auto* l = ln(0, 0, 0, 10);
    auto* only = new CZlArc();
    only->vc() = {0, 5}, only->vs() = {1, 5}, only->ve() = {0, 6}, only->r = 1, only->dir = 1;
    auto* all = new CZlArc();
    all->vc() = {0, 5}, all->vs() = {1, 5}, all->ve() = {0, 6}, all->r = 1, all->dir = 1;
    add(l), add(only), add(all);
    bind(l, p, {608});
    bind(only, p, {608});
    bind(all, p, {607, 608, 609});
    ASSERT_EQ(run(p, 120), 1);
    expectPt(l->ve(), -10 * std::sin(kExePi / 6), 10 * std::cos(kExePi / 6));
    expectPt(only->vs(), 1, 5, 0.0);
    expectPt(all->vc(), -5 * std::sin(kExePi / 6), 5 * std::cos(kExePi / 6));
    EXPECT_NEAR(p->ckVGet_MrDist(), 120, 1e-9);
}

// Entities that answer 0 are deleted in one undoable delete; -1 leaves the entity unchanged.
TEST_F(ParamExe, FailuresAreDeletedOnceAndDegenerateOnesKept) {
    auto* p = makeLength({0, 0}, {10, 0}, 3, "L", 1, 0);
    add(p);
    auto* collapse = ln(12, 0, 10, 0);   // its end moves onto its start
    auto* small = new CZlCirc({10, 0}, 1); // survives a length change
    auto* other = makeLength({12, 5}, {10, 5}, 1, "M", 2, 0);
    add(collapse), add(small), add(other);
    bind(collapse, p, {608});
    bind(small, p, {607});
    bind(other, p, {610}); // point 4 of the other parameter onto its point 3
    g().ckClearFailArray();
    ASSERT_EQ(run(p, 12, -1.0, true), 1);
    ASSERT_EQ(g().theRmEntAr().GetSize(), 1);
    EXPECT_EQ(int(g().theRmEntAr()[0]), indexOf(collapse));
    expectPt(other->m_vt[4], 10, 5, 0.0); // -1: unchanged
    const int before = g().ckGetEntCn();
    EXPECT_EQ(g().ckRemoveFailEnt(1), 1);
    EXPECT_EQ(g().ckGetEntCn(), before - 1);
    EXPECT_EQ(g().theRmEntAr().GetSize(), 0);
    EXPECT_EQ(g().ckRemoveFailEnt(1), 0);
    USHORT type = 0;
    ASSERT_TRUE(db->ckOnEditUndo(type));
    EXPECT_EQ(g().ckGetEntCn(), before);
}

// Dissolving applies the change for the last time and removes the parameter's points; the
// parametric entity stays as it was (the caller deletes it).
TEST_F(ParamExe, DissolveRemovesPoints) {
    auto* p = makeLength({0, 0}, {10, 0}, 3, "L", 1, 0);
    add(p);
    auto* l = ln(10, 0, 10, 5);
    add(l);
    bind(l, p, {607});
    _CKParamExe rec;
    rec.ckSet(0, p);
    rec.m_dNewVal = 20;
    CZlExPppTblAr ar;
    g().ckGetParamPnts(p->ckGetID(), ar);
    ASSERT_EQ(g().ckExecuteParam(rec, ar, 1, 1, g().theRmEntAr()), 1);
    expectPt(l->vs(), 20, 0);
    EXPECT_EQ(l->m_pPppTbl, nullptr);
    EXPECT_NEAR(p->ckVGet_MrDist(), 10, 0.0);
}

// A fill whose short outline line collapses loses that piece and survives; points of other
// parameters after it move down one piece. A fill whose outline would close on nothing fails.
TEST_F(ParamExe, FillLosesACollapsedPiece) {
    auto* p = makeLength({20, 0}, {20, 10}, 3, "V", 1, 0);
    add(p);
    auto* keep = makeLength({-10, 0}, {-10, 10}, 3, "W", 2, 0);
    add(keep);
    auto* f = new CZlFill();
    CZlSubGrp& sg = f->theSubGrp();
    const tagDVT2D v[] = {{0, 0}, {10, 0}, {10, 2}, {10, 10}, {0, 10}, {0, 0}};
    sg.ckInit(5);
    for (int i = 0; i < 5; ++i) sg.ckStackLine(USHORT(i), v[i], v[i + 1], 0);
    add(f);
    // Lower right corner up by 2: piece 2 (10,0)-(10,2) collapses.
    CZlPppTbl t;
    t.ckExInc({1, 608, p->ckGetID()});
    t.ckExInc({2, 607, p->ckGetID()});
    t.ckExInc({4, 607, keep->ckGetID()});
    f->ckIncParamPnts(t);
    ASSERT_EQ(run(p, 12), 1);
    EXPECT_EQ(g().theRmEntAr().GetSize(), 0);
    ASSERT_EQ(f->theSubGrp().ckGetCn(), 4);
    EXPECT_EQ(f->m_pPppTbl->ckGetItemI(2)->m_wFlag, 3);
    // A collapsing piece that leaves no area: the fill fails unchanged.
    auto* q = makeLength({30, 0}, {30, 10}, 3, "Z", 3, 0);
    add(q);
    auto* thin = new CZlFill();
    thin->theSubGrp().ckInit(3);
    const tagDVT2D w[] = {{0, 0}, {10, 0}, {10, 1}, {0, 0}};
    for (int i = 0; i < 3; ++i) thin->theSubGrp().ckStackLine(USHORT(i), w[i], w[i + 1], 0);
    add(thin);
    CZlPppTbl u;
    u.ckExInc({2, 608, q->ckGetID()});
    u.ckExInc({3, 607, q->ckGetID()});
    thin->ckIncParamPnts(u);
    g().ckClearFailArray();
    ASSERT_EQ(run(q, 9), 1);
    ASSERT_EQ(g().theRmEntAr().GetSize(), 1);
    EXPECT_EQ(int(g().theRmEntAr()[0]), indexOf(thin));
    EXPECT_EQ(thin->theSubGrp().ckGetCn(), 3);
    expectPt(static_cast<tagZlLINE*>(dynamic_cast<_CZlLine*>(thin->theSubGrp().ckGetObj(1)))->vt[1], 10, 1, 0.0);
}

// Undo of a batch of three parameters under one parent step restores the drawing exactly,
// redo brings the executed state back.
TEST_F(ParamExe, BatchUndoRedoRestoresTheDrawing) {
    auto* a = makeLength({0, 0}, {10, 0}, 3, "A", 1, 0);
    auto* b = makeRadius({30, 0}, 5, "B", 2);
    auto* c = makeAngle({50, 0}, 0, kExePi / 2, 10, "C", 3, 8);
    add(a), add(b), add(c);
    auto* l = ln(10, 0, 10, 5);
    auto* circ = new CZlCirc({30, 0}, 5);
    auto* arm = ln(50, 0, 50, 10);
    auto* gone = ln(14, 0, 10, 0);
    add(l), add(circ), add(arm), add(gone);
    bind(l, a, {607});
    bind(gone, a, {608});
    bind(circ, b, {607});
    bind(arm, c, {608});
    auto shot = [&] {
        std::vector<QByteArray> r;
        for (int i = 0; i < g().ckGetEntCn(); ++i) r.push_back(recordOf(*g().ckGetEntAt(i), 20));
        return r;
    };
    const std::vector<QByteArray> before = shot();
    g().ckClearFailArray();
    ASSERT_TRUE(g().ckCmdParent(77));
    ASSERT_EQ(run(a, 14, -1.0, true), 1);
    ASSERT_EQ(run(b, 7, 5, true), 1);
    ASSERT_EQ(run(c, 60, -1.0, true), 1);
    ASSERT_EQ(g().ckRemoveFailEnt(1), 1);
    const std::vector<QByteArray> after = shot();
    ASSERT_NE(before, after);
    EXPECT_EQ(int(after.size()), int(before.size()) - 1);
    for (int round = 0; round < 2; ++round) {
        USHORT type = 0;
        ASSERT_TRUE(db->ckOnEditUndo(type));
        EXPECT_EQ(shot(), before);
        ASSERT_TRUE(db->ckOnEditRedo(type));
        EXPECT_EQ(shot(), after);
    }
}

// A curve that can go back to its spline is rebuilt through its moved through point; an
// edited one moves the control points around the through point (p - 1 .. p + 1 for point 1).
TEST(ParamExeNurbs, ThroughPointsAndControlPoints) {
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        Own<CZlParaml> l(makeLength({0, 0}, {10 * s, 0}, s, "L", 1, 0));
        _CKParamExe rec;
        rec.ckSet(0, l.get());
        rec.m_dNewVal = 12 * s;
        _CKParamExeInfo info;
        l->ckGetParamExeInfo(nullptr, rec, info, 1);
        const tagDVT2D q[3] = {{0, 0}, {10 * s, 10 * s}, {20 * s, 0}};
        CZlSpline sp;
        sp.ckSetPoints(3, q, false);
        _CZlNurbs a;
        a._ckMSpline2Nurbs(sp);
        _CZlPpp it{0, 608, l->ckGetID()};
        ASSERT_EQ(a.ckExecuteParam(info, 1, &it), 1);
        int n = 0;
        const tagDVT2D* t = a._ckGetThroughPoint(n);
        ASSERT_EQ(n, 3);
        expectPt(t[1], 12 * s, 10 * s, 1e-9 * s);
        expectPt(t[0], 0, 0, 0.0);
        tagDVT2D mid;
        double t0, t1;
        const int k = a.ckGetPatchFirst(t0, t1);
        a.ckCalVt(t1, k, &mid);
        expectPt(mid, 12 * s, 10 * s, 1e-6 * s);

        _CZlNurbs b;
        b._ckMSpline2Nurbs(sp);
        b._setModified();
        const std::vector<tagDVT2D> ctrl = b.m_ctrl;
        ASSERT_EQ(b.ckExecuteParam(info, 1, &it), 1);
        for (int c = 0; c < int(ctrl.size()); ++c) {
            const double dx = (c >= 2 && c <= 4) ? 2 * s : 0.0;
            expectPt(b.m_ctrl[size_t(c)], ctrl[size_t(c)].x + dx, ctrl[size_t(c)].y, 1e-9 * s);
        }
        // A code past the through points (a damaged file) moves nothing.
        _CZlPpp bad{0, 700, l->ckGetID()};
        const std::vector<tagDVT2D> kept = b.m_ctrl;
        ASSERT_EQ(b.ckExecuteParam(info, 1, &bad), 1);
        for (size_t c = 0; c < kept.size(); ++c) expectPt(b.m_ctrl[c], kept[c].x, kept[c].y, 0.0);
    }
}

// Symbols, references and blocks move their insertion points; a symbol's outline pieces
// follow their own points; a block listing only member points is left as it is (-1), not
// deleted; a paint's outline follows like a fill's.
TEST_F(ParamExe, SymbolsReferencesBlocksAndPaints) {
    auto* p = makeLength({0, 0}, {10, 0}, 3, "L", 1, 0);
    add(p);
    auto* sy = new CZlSymb();
    sy->m_vtIns = {10, 0};
    sy->m_border.theSubGrp().ckInit(1);
    sy->m_border.theSubGrp().ckStackLine(0, {10, 0}, {10, 5}, 0);
    auto* ref = new CZlRsym(&g());
    ref->m_vtIns = {10, 0};
    for (int k = 0; k < 4; ++k) ref->m_vtFrame[k] = {10.0 + k, 1.0};
    auto* own = new CZlBlock(&g());
    own->m_vtIns = {10, 0};
    auto* members = new CZlBlock(&g());
    members->m_vtIns = {10, 0};
    auto* paint = new CZlPaint();
    const tagDVT2D v[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    paint->theSubGrp().ckInit(4);
    for (int i = 0; i < 4; ++i) paint->theSubGrp().ckStackLine(USHORT(i), v[i], v[i + 1], 0);
    for (CZlEnt* e : std::initializer_list<CZlEnt*>{sy, ref, own, members, paint}) add(e);
    CZlPppTbl t;
    t.ckExInc({0, 607, p->ckGetID()});
    t.ckExInc({1, 607, p->ckGetID()});
    sy->ckIncParamPnts(t);
    bind(ref, p, {607});
    bind(own, p, {607});
    bind(members, p, {607}, 1);
    CZlPppTbl u;
    u.ckExInc({1, 608, p->ckGetID()});
    u.ckExInc({2, 607, p->ckGetID()});
    u.ckExInc({2, 608, p->ckGetID()});
    u.ckExInc({3, 607, p->ckGetID()});
    paint->ckIncParamPnts(u);
    g().ckClearFailArray();
    ASSERT_EQ(run(p, 12), 1);
    EXPECT_EQ(g().theRmEntAr().GetSize(), 0);
    expectPt(sy->m_vtIns, 12, 0);
    auto* piece = dynamic_cast<_CZlLine*>(sy->m_border.theSubGrp().ckGetObj(0));
    ASSERT_NE(piece, nullptr);
    expectPt(piece->vs(), 12, 0);
    expectPt(piece->ve(), 10, 5);
    expectPt(ref->m_vtIns, 12, 0);
    expectPt(ref->m_vtFrame[3], 15, 1);
    expectPt(own->m_vtIns, 12, 0);
    expectPt(members->m_vtIns, 10, 0, 0.0);
    auto* right = dynamic_cast<_CZlLine*>(paint->theSubGrp().ckGetObj(1));
    ASSERT_NE(right, nullptr);
    expectPt(right->vs(), 12, 0);
    expectPt(right->ve(), 12, 10);
}

// The measured-change form: a parametric entity the caller holds (not in the group) moves
// picked points; its failures are deleted by the same call, and the held entity is not
// changed.
TEST_F(ParamExe, MeasuredChangeWithAHeldParameter) {
    Own<CZlParaml> held(makeLength({0, 0}, {10, 0}, 3, "M", 0, 0));
    auto* keep = ln(10, 0, 10, 5);
    auto* gone = ln(8, 0, 10, 0);
    add(keep), add(gone);
    CZlExPppTblAr ar;
    CZlPppTbl a, b;
    a.ckExInc({0, 607, 0});
    b.ckExInc({0, 608, 0});
    CZlExPppTbl::s_ckInc(ar, indexOf(keep), a);
    CZlExPppTbl::s_ckInc(ar, indexOf(gone), b);
    _CKParamExe rec;
    rec.ckSet(-1, held.get());
    rec.m_dNewVal = 12;
    // mul -1 turns the change the other way: +2 becomes -2.
    ASSERT_EQ(g().ckCmdExecuteMrParam(held.get(), rec, ar, -1, 0), 1);
    expectPt(keep->vs(), 8, 0);
    EXPECT_EQ(g().ckGetEntCn(), 1);
    EXPECT_EQ(g().ckGetEntAt(0), keep);
    EXPECT_NEAR(held->ckVGet_MrDist(), 10, 0.0);
    EXPECT_EQ(g().theRmEntAr().GetSize(), 0);
}
