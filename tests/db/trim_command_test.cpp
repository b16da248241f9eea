// The offset, trim-to-point, trim-to-entity and part-erase commands, each one undo step that
// undoes and redoes exactly.

#include "db/core/ppp_tbl.h"
#include "db/core/prop.h"
#include "db/core/sub_ent.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/geom/sub_pieces.h"
#include "db/select/pick_state.h"
#include "tests/db/trim_support.h"
#include "tests/db/undo_support.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

using namespace trimtest;

namespace trimcmd {

struct CommandDrawing {
    CZlBase db{1};
    // Initialised from db, so it has to stay declared after it.
    CZlEntGrp* g = db.thisEntGrp();
    tvtest::GroupState state() { return tvtest::stateOf(g); }
    // Runs the command; it must give want and, when it changed the drawing, undo back to the
    // state before and redo to the state after, as one step.
    void expectOneStep(const std::function<int()>& cmd, int want) {
        // Records and step count are both taken before the run, so that a refused command is
        // caught if it leaves either a change or an empty undo step behind.
        const tvtest::GroupState before = state();
        const int steps = db.ckGetCmdCn();
        // A failed ASSERT leaves this helper but not the test that called it, so the caller's own
        // checks still run.
        ASSERT_EQ(cmd(), want);
        if (!want) {
            EXPECT_EQ(state(), before);
            EXPECT_EQ(db.ckGetCmdCn(), steps);
            return;
        }
        const tvtest::GroupState after = state();
        USHORT t = 0;
        // A single undo has to reach the earlier records; a command that recorded two steps would
        // stop half way and fail here.
        ASSERT_EQ(db.ckOnEditUndo(t), 1);
        EXPECT_EQ(state().records, before.records) << tvtest::firstDifference(state(), before);
        // The redo is a check and also puts the command's result back, which callers go on to
        // examine.
        ASSERT_EQ(db.ckOnEditRedo(t), 1);
        EXPECT_EQ(state().records, after.records) << tvtest::firstDifference(state(), after);
        EXPECT_EQ(tvtest::consistencyFault(g), "");
    }
    // Null when entity i is not a line.
    CZlLine* lineAt(int i) { return dynamic_cast<CZlLine*>(g->ckGetEntAt(i)); }
};

// The pieces of a composite curve from the segments a-b-c-...
CZlSubGrp* polyline(std::initializer_list<tagDVT2D> pts) {
    // The caller owns the group. Repeating the first point at the end of the list closes the
    // chain: five points give the four sides of a rectangle.
    auto* c = new CZlSubGrp;
    const std::vector<tagDVT2D> v(pts);
    // Written as i + 1 < size because size - 1 would wrap round for an empty list, which here
    // simply gives no pieces.
    for (size_t i = 0; i + 1 < v.size(); ++i)
        c->ckStackLine(USHORT(i), v[i], v[i + 1], 0);
    return c;
}

// Joins the extents of the entities from index first to the end of the group. If there are none,
// the result is just what kPreReg sets up.
CKDReg2D extentFrom(CZlEntGrp* g, int first) {
    CKDReg2D r;
    r.kPreReg();
    for (int i = first; i < g->ckGetEntCn(); ++i) {
        CKDReg2D e;
        e.kPreReg();
        g->ckGetEntAt(i)->coGetReg2D(&e, g);
        r.kExpand(e);
    }
    return r;
}

// The chain runs counter-clockwise, so flip 0 offsets to the right of travel and grows the
// rectangle, while flip 1 shrinks it.
TEST(TrimCommand, OffsetOfARectangle) {
    for (double s : {1e-3, 1.0, 1e4, 1e7}) {
        SCOPED_TRACE(s);
        for (int flip : {0, 1}) {
            CommandDrawing d;
            // The command is handed a plain pointer; the group stays owned by the test.
            std::unique_ptr<CZlSubGrp> c(
                polyline({P(0, 0), P(20 * s, 0), P(20 * s, 10 * s), P(0, 10 * s), P(0, 0)}));
            const double dist = 2 * s;
            d.expectOneStep([&] { return d.g->ckCmdPutOffset(c.get(), flip, 1, &dist, 0); }, 1);
            ASSERT_EQ(d.g->ckGetEntCn(), 4);
            const CKDReg2D r = extentFrom(d.g, 0);
            // The lower left corner moves by this much on both axes and the upper right one by the
            // opposite. With s = 1, flip 0 gives (-2, -2) to (22, 12) and flip 1 gives (2, 2) to
            // (18, 8).
            const double in = flip ? 2 * s : -2 * s;
            EXPECT_NEAR(r.vmin.x, in, 1e-9 * s);
            EXPECT_NEAR(r.vmin.y, in, 1e-9 * s);
            EXPECT_NEAR(r.vmax.x, 20 * s - in, 1e-9 * s);
            EXPECT_NEAR(r.vmax.y, 10 * s - in, 1e-9 * s);
            // The corners meet: each line ends where the next begins.
            for (int i = 0; i < 4; ++i)
                EXPECT_TRUE(near(d.lineAt(i)->ve(), d.lineAt((i + 1) % 4)->vs(), 1e-9 * s)) << i;
        }
    }
}

TEST(TrimCommand, OffsetOfALineAndAnArc) {
    CommandDrawing d;
    CZlSubGrp c;
    c.ckStackLine(0, P(0, 0), P(10, 0), 0);
    // The distance from the centre (15, 5) to the joint (10, 0), so that the arc starts exactly
    // where the line ends.
    const double r = std::sqrt(50.0);
    c.ckStackArc(1, P(15, 5), P(10, 0), P(15 + r, 5), r, 0); // counter-clockwise, 45 degrees to the line
    const double dist = 1;
    d.expectOneStep([&] { return d.g->ckCmdPutOffset(&c, 0, 1, &dist, 0); }, 1);
    ASSERT_EQ(d.g->ckGetEntCn(), 2);
    // The offset line (y = -1) and the grown circle cross nearest to the offset arc's start.
    const double R = r + 1;
    // The centre lies 6 above the offset line, hence the 36. With R about 8.07 the crossings are
    // at x = 9.60 and 20.40; the offset arc starts near (9.29, -0.71), so the smaller x is the
    // right one.
    const double x = 15 - std::sqrt(R * R - 36);
    auto* l = d.lineAt(0);
    auto* a = dynamic_cast<CZlArc*>(d.g->ckGetEntAt(1));
    ASSERT_TRUE(l && a);
    // Line and arc are both cut back to the shared crossing, so the line ends at 9.60 and not at
    // 10.
    EXPECT_TRUE(near(l->ve(), P(x, -1), 1e-9));
    EXPECT_TRUE(near(a->vs(), P(x, -1), 1e-9));
    EXPECT_NEAR(a->r, R, 1e-12);
    // A piece running against the chain is reversed.
    CZlSubGrp back;
    back.ckStackLine(0, P(0, 0), P(10, 0), 0);
    // Drawn towards the joint: its end, not its start, touches the first line at (10, 0).
    back.ckStackLine(1, P(10, 10), P(10, 0), 0);
    EXPECT_EQ(back.ckLinkPreForOffset(), 1);
    // After linking, the start of the second piece is the joint. Tolerance 0 asks for the
    // coordinates to be carried over unchanged.
    EXPECT_TRUE(near(*CZlSubGrp::s_ckGetSubTermVt(back.ckGetObj(1), 0), P(10, 0), 0));
}

TEST(TrimCommand, OffsetOfACircleStopsAtTheFirstFailure) {
    CommandDrawing d;
    CZlSubGrp c;
    c.ckStackCircle(0, P(5, 5), 3, 0);
    // With flip 1 the circle shrinks, and each distance counts from the original radius 3: 3 - 1 =
    // 2, 3 - 2 = 1, and 3 - 4 is below zero. The command still reports 1 and keeps the two circles
    // made before the failure.
    const double dists[3] = {1, 2, 4};
    d.expectOneStep([&] { return d.g->ckCmdPutOffset(&c, 1, 3, dists, 0); }, 1);
    ASSERT_EQ(d.g->ckGetEntCn(), 2);
    EXPECT_NEAR(dynamic_cast<CZlCirc*>(d.g->ckGetEntAt(0))->r, 2, 1e-12);
    EXPECT_NEAR(dynamic_cast<CZlCirc*>(d.g->ckGetEntAt(1))->r, 1, 1e-12);
    // Only failures: nothing recorded.
    const double big = 5;
    // 3 - 5 is negative at the first distance, so the two circles already in the drawing must stay
    // as they are.
    d.expectOneStep([&] { return d.g->ckCmdPutOffset(&c, 1, 1, &big, 0); }, 0);
}

TEST(TrimCommand, CurvesThatCannotBeOffset) {
    CommandDrawing d;
    const double dist = 1;
    // An elliptic arc, a circle among other pieces, a broken chain, no distance.
    CZlSubGrp e;
    // Kind 6 is expected to be an elliptic arc, which the cast below confirms. It is then set to a
    // quarter of an ellipse with half axes 2 and 1, from (2, 0) to (0, 1).
    e.ckSetEx(0, CZlSubEnt::ckCreate(6));
    auto* ea = dynamic_cast<_CZlEarc*>(e.ckGetObj(0));
    ASSERT_NE(ea, nullptr);
    ea->vc() = P(0, 0);
    ea->a = 2;
    ea->b = 1;
    ea->vs() = P(2, 0);
    ea->ve() = P(0, 1);
    ea->dir = 1;
    d.expectOneStep([&] { return d.g->ckCmdPutOffset(&e, 0, 1, &dist, 0); }, 0);
    CZlSubGrp mixed;
    mixed.ckStackLine(0, P(0, 0), P(1, 0), 0);
    // A circle on its own can be offset, as the circle test shows, but it has no ends by which to
    // join a chain.
    mixed.ckStackCircle(1, P(5, 5), 1, 0);
    EXPECT_EQ(mixed.ckLinkPreForOffset(), 0);
    CZlSubGrp broken;
    broken.ckStackLine(0, P(0, 0), P(1, 0), 0);
    // Starts at (2, 0) while the first line ends at (1, 0), so neither of its ends meets the
    // chain.
    broken.ckStackLine(1, P(2, 0), P(3, 0), 0);
    EXPECT_EQ(broken.ckLinkPreForOffset(), 0);
    std::unique_ptr<CZlSubGrp> sq(polyline({P(0, 0), P(1, 0), P(1, 1), P(0, 0)}));
    // The closed triangle links and gives 3, where the open chain of the line and arc test gives 1
    // and a refused one 0. The refusal that follows therefore comes from the distance count of
    // zero, not from the curve.
    EXPECT_EQ(sq->ckLinkPreForOffset(), 3);
    d.expectOneStep([&] { return d.g->ckCmdPutOffset(sq.get(), 0, 0, &dist, 0); }, 0);
    CZlSubGrp none;
    d.expectOneStep([&] { return d.g->ckCmdPutOffset(&none, 0, 1, &dist, 0); }, 0);
}

// The steps build on each other: each trim works on the line as the one before left it. The target
// is projected onto the entity, and the end on the side of the pick moves there.
TEST(TrimCommand, TrimToAPoint) {
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        CommandDrawing d;
        add(d.g, newLine(P(0, 0), P(10 * s, 0)));
        const int arc = add(d.g, newArc(P(0, 0), 5 * s, 0, kPi / 2, 1));
        const int circ = add(d.g, newCirc(P(0, 0), s));
        // Beyond the end: extended.
        const tagDVT2D pick = P(9 * s, 0), far = P(15 * s, 3 * s);
        // The target (15s, 3s) projects to (15s, 0), so the end moves out from 10s to 15s.
        d.expectOneStep([&] { return d.g->cxCmdTrimToPointAt(0, &pick, &far, 0); }, 1);
        EXPECT_TRUE(near(d.lineAt(0)->ve(), P(15 * s, 0), 1e-9 * s));
        // Tolerance 0, because the end that was not picked must not move at all.
        EXPECT_TRUE(near(d.lineAt(0)->vs(), P(0, 0), 0));
        // Back inside, from the start side.
        const tagDVT2D nearStart = P(s, 0), mid = P(4 * s, -2 * s);
        // The pick at s is close to the start, so that end moves in to 4s, the projection of (4s,
        // -2s).
        d.expectOneStep([&] { return d.g->cxCmdTrimToPointAt(0, &nearStart, &mid, 0); }, 1);
        EXPECT_TRUE(near(d.lineAt(0)->vs(), P(4 * s, 0), 1e-9 * s));
        // An arc's end to the projection on its circle.
        const tagDVT2D aPick = P(0, 5 * s), aTo = P(-1 * s, 1 * s);
        // The target (-s, s) lies in the 135 degree direction, so the arc grows from a quarter
        // turn to 135 degrees with its radius of 5s kept.
        d.expectOneStep([&] { return d.g->cxCmdTrimToPointAt(arc, &aPick, &aTo, 0); }, 1);
        auto* a = dynamic_cast<CZlArc*>(d.g->ckGetEntAt(arc));
        EXPECT_TRUE(near(a->ve(), P(-5 * s / std::sqrt(2.0), 5 * s / std::sqrt(2.0)), 1e-9 * s));
        // Refused: at an end, a closed entity, no entity.
        const tagDVT2D atEnd = P(15 * s, 0);
        // After the two trims the line runs from 4s to 15s, so this target falls exactly on its
        // end.
        d.expectOneStep([&] { return d.g->cxCmdTrimToPointAt(0, &pick, &atEnd, 0); }, 0);
        d.expectOneStep([&] { return d.g->cxCmdTrimToPointAt(circ, &pick, &far, 0); }, 0);
        // The drawing holds three entities, so index 9 is out of range and has to be refused
        // without a change.
        d.expectOneStep([&] { return d.g->cxCmdTrimToPointAt(9, &pick, &far, 0); }, 0);
    }
}

TEST(TrimCommand, TrimToAnEntity) {
    CommandDrawing d;
    add(d.g, newLine(P(0, 0), P(10, 0)));
    add(d.g, newLine(P(6, -5), P(6, 5)));
    add(d.g, newCirc(P(2, 20), 3));
    // Both points choose an entity by position: the first lies 0.1 off the horizontal line near
    // its right end, the second on the vertical line. The end on the pick's side moves to their
    // crossing at (6, 0).
    const tagDVT2D pick = P(9.5, 0.1), boundary = P(6, 4);
    d.expectOneStep([&] { return d.g->cxCmdTrimToEntAtPoint(&pick, &boundary, 0); }, 1);
    EXPECT_TRUE(near(d.lineAt(0)->ve(), P(6, 0), 1e-12));
    EXPECT_TRUE(near(d.lineAt(0)->vs(), P(0, 0), 0));
    // A circle crossing the line twice: the crossing nearest to the side point.
    CommandDrawing e;
    add(e.g, newLine(P(-10, 0), P(10, 0)));
    add(e.g, newCirc(P(0, 0), 4));
    // The circle meets the line at x = -4 and x = 4. The side point (-5, 1) is about 1.4 from the
    // first and 9.1 from the second, so the start moves from -10 to -4.
    const tagDVT2D p2 = P(-9.9, 0), onCirc = P(0, 4), side = P(-5, 1);
    e.expectOneStep([&] { return e.g->cxCmdTrimToEntAtPoint2(&p2, &onCirc, &side, 0); }, 1);
    EXPECT_TRUE(near(e.lineAt(0)->vs(), P(-4, 0), 1e-12));
    const tagDVT2D side2 = P(5, 1), p3 = P(10, 0);
    // Works on the line already cut to -4..10; the side point (5, 1) now selects the crossing at x
    // = 4.
    e.expectOneStep([&] { return e.g->cxCmdTrimToEntAtPoint2(&p3, &onCirc, &side2, 0); }, 1);
    EXPECT_TRUE(near(e.lineAt(0)->ve(), P(4, 0), 1e-12));
    // No crossing: nothing.
    CommandDrawing f;
    add(f.g, newLine(P(0, 0), P(10, 0)));
    add(f.g, newLine(P(20, 5), P(30, 5)));
    // The two lines are parallel, so extending them would not make them meet either.
    const tagDVT2D fp = P(9, 0), fb = P(25, 5);
    f.expectOneStep([&] { return f.g->cxCmdTrimToEntAtPoint(&fp, &fb, 0); }, 0);
}

TEST(TrimCommand, TrimToAnEntityKeepsThePickTolerance) {
    CommandDrawing d;
    add(d.g, newLine(P(0, 0), P(10, 0)));
    add(d.g, newLine(P(6, -5), P(6, 5)));
    _kPreSelect(&d.db, 0.25, nullptr);
    // Read back after the preselection, so the test depends on the value being kept and not on
    // what _kPreSelect makes of its argument. The tolerance is read without naming a drawing, so a
    // changed value would carry over into later picks.
    const double before = _kGetSelectTolr();
    const tagDVT2D pick = P(9.5, 0.1), boundary = P(6, 4);
    // Called directly and not through expectOneStep, so that no undo or redo comes between the two
    // readings.
    EXPECT_EQ(d.g->cxCmdTrimToEntAtPoint(&pick, &boundary, 0), 1);
    EXPECT_EQ(_kGetSelectTolr(), before);
    EXPECT_EQ(d.g->ckGetEntAt(0)->m_wFlag & 0x20, 0);
}

// The part erase: each case's pieces as (type, start, end, direction).
TEST(TrimCommand, PartErase) {
    // Types as the checks below use them: 1 is a line, 4 an arc. The direction is compared for
    // arcs alone; lines carry 0.
    struct Piece {
        int type;
        tagDVT2D a, b;
        int dir;
    };
    struct Case {
        const char* name;
        // A function, so that an entity is made only when its own case runs and its drawing is
        // there to take it.
        std::function<CZlEnt*()> make;
        tagDVT2D first, second;
        int result;                // of the command: 1 split or deleted, 0 nothing
        std::vector<Piece> pieces; // empty with result 1: deleted
    };
    // About 7.07: on the radius 10 arcs, (h, h) is the point at 45 degrees and (-h, h) the one at
    // 135.
    const double h = std::sqrt(0.5) * 10;
    // The two points are projected onto the entity. On a line their order does not matter, and the
    // span is cut to the line's range: -3 to 4 erases 0 to 4. On circles and arcs the erased part
    // runs counter-clockwise from first to second, whatever the arc's own direction: 45 to 135
    // degrees splits the half circle, while 135 to 45 goes round through the gap and leaves the
    // middle. Pieces of a clockwise arc come out counter-clockwise.
    const std::vector<Case> cases = {
        {"line, both beyond", [] { return newLine(P(0, 0), P(10, 0)); }, P(-1, 1), P(12, -1), 1, {}},
        {"line, inside",
         [] { return newLine(P(0, 0), P(10, 0)); },
         P(7, 1),
         P(3, -1),
         1,
         {{1, P(0, 0), P(3, 0), 0}, {1, P(7, 0), P(10, 0), 0}}},
        {"line, from the start",
         [] { return newLine(P(0, 0), P(10, 0)); },
         P(-3, 0),
         P(4, 0),
         1,
         {{1, P(4, 0), P(10, 0), 0}}},
        {"line, same projection", [] { return newLine(P(0, 0), P(10, 0)); }, P(5, 1), P(5, -1), 0, {}},
        {"circle", [] { return newCirc(P(0, 0), 10); }, P(20, 0), P(0, 20), 1, {{4, P(0, 10), P(10, 0), 1}}},
        {"arc, inside",
         [] { return newArc(P(0, 0), 10, 0, kPi, 1); },
         P(h, h),
         P(-h, h),
         1,
         {{4, P(10, 0), P(h, h), 1}, {4, P(-h, h), P(-10, 0), 1}}},
        {"clockwise arc, inside",
         [] { return newArc(P(0, 0), 10, kPi, 0, 0); },
         P(h, h),
         P(-h, h),
         1,
         {{4, P(10, 0), P(h, h), 1}, {4, P(-h, h), P(-10, 0), 1}}},
        {"arc, wrapped past its end",
         [] { return newArc(P(0, 0), 10, 0, kPi, 1); },
         P(-h, h),
         P(h, h),
         1,
         {{4, P(h, h), P(-h, h), 1}}},
        {"line, at its ends", [] { return newLine(P(0, 0), P(10, 0)); }, P(0, 0), P(10, 0), 1, {}},
        {"line, span beyond its end", [] { return newLine(P(0, 0), P(10, 0)); }, P(12, 0), P(15, 0), 0, {}},
        {"line, span before its start", [] { return newLine(P(0, 0), P(10, 0)); }, P(-5, 0), P(-2, 0), 0, {}},
        {"arc, span in its gap", [] { return newArc(P(0, 0), 10, 0, kPi, 1); }, P(-h, -h), P(h, -h), 0, {}},
        {"arc, span round its gap",
         [] { return newArc(P(0, 0), 10, 0, kPi, 1); },
         P(h, -h),
         P(-h, -h),
         1,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandDrawing d;
        // Neighbours before and after the entity show that the pieces take its place at idx and
        // idx + 1, and are not appended at the end of the group.
        add(d.g, newLine(P(100, 100), P(110, 100)));
        const int idx = add(d.g, c.make());
        add(d.g, newLine(P(200, 100), P(210, 100)));
        d.expectOneStep([&] { return d.g->cxCmdPartEraseEntAt(idx, &c.first, &c.second, 0); }, c.result);
        // With result 0, expectOneStep has already compared the whole drawing with its earlier
        // state.
        if (!c.result) continue;
        ASSERT_EQ(d.g->ckGetEntCn(), 2 + int(c.pieces.size()));
        for (size_t k = 0; k < c.pieces.size(); ++k) {
            CZlEnt* e = d.g->ckGetEntAt(idx + int(k));
            ASSERT_EQ(e->ckType(), c.pieces[k].type) << k;
            tagDVT2D* ends = e->ckGetTermVt();
            ASSERT_NE(ends, nullptr);
            EXPECT_TRUE(near(ends[0], c.pieces[k].a, 1e-9)) << k << ": " << ends[0].x << "," << ends[0].y;
            EXPECT_TRUE(near(ends[1], c.pieces[k].b, 1e-9)) << k << ": " << ends[1].x << "," << ends[1].y;
            if (c.pieces[k].type == 4) {
                EXPECT_EQ(dynamic_cast<CZlArc*>(e)->dir, c.pieces[k].dir) << k;
            }
        }
    }
}

TEST(TrimCommand, PartErasePiecesAndTheSourceRecords) {
    CZlBase db(0);
    // Used after add as well, while it belongs to the drawing, to compare the source with its
    // pieces.
    auto* l = newLine(P(0, 0), P(10, 0));
    l->m_wLayer = 7;
    l->m_pProp = std::make_unique<CZlProp>();
    ZlPropItem it{};
    it.m_szName[0] = u'k';
    it.m_szValue[0] = u'v';
    l->m_pProp->ckExInc(it, 0);
    l->m_pPppTbl = std::make_unique<CZlPppTbl>();
    // Sets bit 2 along with bit 1, so that the check on the pieces can see bit 2 being dropped.
    l->m_byOpt = 3;
    add(db.thisEntGrp(), l);
    CZlEnt* out[2] = {nullptr, nullptr};
    int all = 0;
    const tagDVT2D a = P(3, 0), b = P(6, 0);
    // Erasing 3 to 6 leaves 0 to 3 and 6 to 10, hence two pieces.
    ASSERT_EQ(l->cxGetTrimEnts(&a, &b, all, out), 2);
    // Set to 1 although pieces remain: it tells that something was erased, not that the whole line
    // went.
    EXPECT_EQ(all, 1);
    for (CZlEnt* e : out) {
        EXPECT_EQ(e->m_wLayer, 7);
        ASSERT_NE(e->m_pProp, nullptr);
        EXPECT_EQ(e->m_pProp->ckGetCn(), 1);
        // A piece has its own copy of the properties, so deleting it cannot take them from the
        // source.
        EXPECT_NE(e->m_pProp.get(), l->m_pProp.get());
        EXPECT_EQ(e->m_pPppTbl, nullptr);
        EXPECT_EQ(e->m_byOpt & 2, 0);
        // The pieces were not added to the drawing, so the caller has to delete them.
        e->ckDel();
    }
    // The source keeps its records.
    EXPECT_EQ(l->m_byOpt, 3);
    EXPECT_NE(l->m_pPppTbl, nullptr);
}

// Property: erasing between two random points of a line keeps the rest: the pieces' lengths
// add up to the line's length less the erased part, at every scale.
TEST(TrimCommand, RandomPartErase) {
    // The fixed seed repeats the same sequence of numbers on each run.
    std::mt19937 rng(6123);
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        // F reaches 0.2 of the length past both ends, so spans partly or wholly off the line turn
        // up too.
        std::uniform_real_distribution<double> U(-s, s), F(-0.2, 1.2);
        for (int round = 0; round < 50; ++round) {
            CZlBase db(0);
            const tagDVT2D p0 = P(U(rng), U(rng)), p1 = P(U(rng), U(rng));
            auto* l = newLine(p0, p1);
            add(db.thisEntGrp(), l);
            // Every seventh round uses one point twice, a case that random draws would hardly ever
            // give.
            const double f0 = F(rng), f1 = round % 7 == 0 ? f0 : F(rng);
            const tagDVT2D a = P(p0.x + f0 * (p1.x - p0.x), p0.y + f0 * (p1.y - p0.y));
            const tagDVT2D b = P(p0.x + f1 * (p1.x - p0.x), p0.y + f1 * (p1.y - p0.y));
            CZlEnt* out[2] = {nullptr, nullptr};
            int all = 0;
            const int n = l->cxGetTrimEnts(&a, &b, all, out);
            const double len = l->ckCalLength();
            // The part of the span that lies on the line, as fractions of its length: f0 = -0.1
            // and f1 = 0.4 erase 0 to 0.4 and leave 0.6. Two points past the same end, such as
            // 1.05 and 1.15, both become 1 and erase nothing.
            const double lo = std::clamp(std::min(f0, f1), 0.0, 1.0),
                         hi = std::clamp(std::max(f0, f1), 0.0, 1.0);
            if (hi - lo < 1e-12) { // the same point, or a span beside the line: nothing
                EXPECT_EQ(n, 0);
                EXPECT_EQ(all, 0);
                continue;
            }
            double sum = 0;
            // When the span covers the whole line n is 0, and the sum of 0 matches the expected
            // rest of 0.
            for (int k = 0; k < n; ++k) {
                sum += out[k]->ckCalLength();
                out[k]->ckDel();
            }
            // The fixed 2e-6 decides at small scales, where the scaled part is just 1e-12 for s =
            // 1e-3; at s = 1e7 the scaled part is 0.01 and takes over.
            EXPECT_NEAR(sum, len * (1 - (hi - lo)), 1e-9 * s + 2e-6) << "scale " << s;
            // Together with n this separates the two empty results: no pieces and 1 means wholly
            // erased, no pieces and 0 means untouched.
            EXPECT_EQ(all, 1);
        }
    }
}

} // namespace trimcmd
