// Value changes whose step the caller opens: arc radius and angles (60), ovals and elliptic
// arcs (61), holes (62), point shapes (55); and the kinds whose entities keep no such value
// yet (Z order, image scale and inversion, parameter order); the leader-text alignment.

#include "tests/db/attrchg_support.h"

#include "db/edit/undo/cmd_geom.h"
#include "db/edit/undo/cmd_toggle.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/text/ltext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using tvtest::copyShot;
using tvtest::diff;
using tvtest::DrawingShot;
using tvtest::listOf;

// Angles in this test are radians, and spans wrap at 2 * kPi.
constexpr double kPi = std::numbers::pi;
// Marks a value as one to apply. Adding 0x40 to it, as in 0x41, makes the value not applicable,
// and an arc change with only such bytes is expected to be refused.
constexpr BYTE kFlagOn = 0x01;

using tvtest::callerStep;

// The values run radius, start angle, end angle, opening angle, length, and check uses the same
// order. A null list means the current selection. The packet, the collector and the action all get
// the same values and check bytes, so what is recorded matches what is applied.
int changeArcs(CZlEntGrp& g, const double v[5], const BYTE check[5], const CKIntAr* list) {
    CKParamArcR2AX p(0);
    for (int i = 0; i < 5; ++i) p.m_dV[i] = v[i], p.m_bySw[i] = check[i];
    // The collector fills the packet's own list, which the action then reads, so the record and
    // the change cover exactly the same entities. With nothing to change the function returns
    // before callerStep, so no step is opened.
    if (g.ckGetSelEntIA_ChxArcR2A(*p.m_pList, v[0], v[1], v[2], v[3], v[4], check, list) < 1) return 0;
    return callerStep(g, CKCmdArcR2AX::kType, &p, [&] {
        return g.ckChxArcR2A(p.m_pList->ckGetCn(), p.m_pList->ckGetData(), v[0], v[1], v[2], v[3], v[4], check);
    });
}

// Same path as changeArcs, with three values: the two radii and then the angle. The angle is at
// index 2 here but at index 1 for holes, so the arrays are not interchangeable in meaning.
int changeOvals(CZlEntGrp& g, const double v[3], const BYTE check[3], const CKIntAr* list) {
    CKParamOval2RAX p(0);
    for (int i = 0; i < 3; ++i) p.m_dV[i] = v[i], p.m_bySw[i] = check[i];
    if (g.ckGetSelEntIA_ChxOval2RA(*p.m_pList, v[0], v[1], v[2], check, list) < 1) return 0;
    return callerStep(g, CKCmdOval2RAX::kType, &p, [&] {
        return g.ckChxOval2RA(p.m_pList->ckGetCn(), p.m_pList->ckGetData(), v[0], v[1], v[2], check);
    });
}

// The values are radius, angle and extension length, in that order.
int changeHoles(CZlEntGrp& g, const double v[3], const BYTE check[3], const CKIntAr* list) {
    CKParamHoleRAX p(0);
    for (int i = 0; i < 3; ++i) p.m_dV[i] = v[i], p.m_bySw[i] = check[i];
    if (g.ckGetSelEntIA_ChxHoleRA(*p.m_pList, v[0], v[1], v[2], check, list) < 1) return 0;
    return callerStep(g, CKCmdHoleRAX::kType, &p, [&] {
        return g.ckChxHoleRA(p.m_pList->ckGetCn(), p.m_pList->ckGetData(), v[0], v[1], v[2], check);
    });
}

// This packet only points at its value and list, so v and l are locals that must live until
// callerStep returns. The copy into v is needed because the packet takes the address of a 32-bit
// integer.
int changeShapes(CZlEntGrp& g, int shape, const CKIntAr* list) {
    CKIntAr l;
    if (g.ckGetSelEntIA_ChxPntShape(l, shape, list) < 1) return 0;
    int32_t v = shape;
    CKCmdValueParamI32 p{&v, &l};
    return callerStep(g, CKCmdPntShapeX::kType, &p, [&] { return g.ckChxPntShape(l.ckGetCn(), l.ckGetData(), v); });
}

// Derives both ends from the radius and the angles, so they lie on the circle. For centre (50,
// -30), radius 10 and angles 0 to 90 degrees, the start is (60, -30) and the end (50, -20). With
// dir 1 the tests measure the span as end angle minus start angle, made positive.
CZlArc* arc(const tagDVT2D& c, double r, double a1, double a2) {
    auto* a = new CZlArc();
    a->vc() = c;
    a->r = r;
    a->vs() = {c.x + r * std::cos(a1), c.y + r * std::sin(a1)};
    a->ve() = {c.x + r * std::cos(a2), c.y + r * std::sin(a2)};
    a->dir = 1;
    return a;
}

// The result lies between -pi and pi, so the difference of two such angles may come out negative
// and need a full turn added.
double angleOf(const tagDVT2D& c, const tagDVT2D& p) { return std::atan2(p.y - c.y, p.x - c.x); }

// Undo restores the drawing exactly, redo the state after the edit; twice.
void expectUndoRedo(CZlBase& db, USHORT code, const DrawingShot& before, const DrawingShot& after, double tol) {
    CZlEntGrp& g = *db.thisEntGrpRoot();
    // The second round starts from the state the first redo left, so a replay that spoils its own
    // record or the drawing shows up there.
    for (int round = 0; round < 2; ++round) {
        USHORT type = 0;
        // A failed ASSERT leaves only this helper; the calling test goes on with its next
        // statement.
        ASSERT_TRUE(db.ckOnEditUndo(type));
        EXPECT_EQ(type, code);
        EXPECT_EQ(diff(before, copyShot(g), tol), "") << "undo " << round;
        ASSERT_TRUE(db.ckOnEditRedo(type));
        EXPECT_EQ(diff(after, copyShot(g), tol), "") << "redo " << round;
        EXPECT_EQ(tvtest::consistencyFault(&g), "");
    }
}

// The difference bytes of the arc query against a first arc of radius 10 from 0 to 90 degrees.
TEST(AttrGeom, ArcQueryMarksEachValue) {
    // The diff bytes follow the query's order: radius, start, end, span, length. 0x80 means the
    // value differs from the first arc's, 0 that it agrees.
    struct Row {
        const char* what;
        double r, a1, a2;
        BYTE diff[5];
    };
    // Derived values move with their sources. Doubling the radius takes the length from 10 * pi/2
    // = 15.7 to 31.4, so bytes 0 and 4 are set. Turning by 0.1 shifts both ends, but the span
    // stays pi/2 and the length 15.7. The half circle changes end, span and length.
    const Row rows[] = {
        {"same arc elsewhere", 10.0, 0.0, kPi / 2, {0, 0, 0, 0, 0}},
        {"radius within 1e-6", 10.0000005, 0.0, kPi / 2, {0, 0, 0, 0, 0}},
        {"radius doubled", 20.0, 0.0, kPi / 2, {0x80, 0, 0, 0, 0x80}},
        {"turned by 0.1", 10.0, 0.1, kPi / 2 + 0.1, {0, 0x80, 0x80, 0, 0}},
        {"half circle", 10.0, 0.0, kPi, {0, 0, 0x80, 0x80, 0x80}},
    };
    for (const Row& row : rows) {
        CZlBase db;
        CZlEntGrp& g = *db.thisEntGrpRoot();
        g.ckInc(arc({0, 0}, 10.0, 0.0, kPi / 2), 1, 0, nullptr);
        // The line sits between the arcs and is selected with them. It counts towards the returned
        // 3 but must not mark any value as different.
        g.ckInc(tvtest::line(0, 0, 1, 1), 1, 0, nullptr);
        g.ckInc(arc({50, -30}, row.r, row.a1, row.a2), 1, 0, nullptr);
        g.ckIncSel(0, 2);
        double v[5] = {};
        // The preset is neither 0 nor 0x80, so a byte the query forgets to write fails in every
        // row.
        BYTE d[5] = {0x55, 0x55, 0x55, 0x55, 0x55};
        EXPECT_EQ(g.ckGetSelEntArcR2A(&v[0], &v[1], &v[2], &v[3], &v[4], d), 3);
        // The values come from the first arc whatever the second one holds; the length is 10 *
        // pi/2 = 5 * pi.
        EXPECT_EQ(v[0], 10.0);
        EXPECT_NEAR(v[1], 0.0, 1e-15);
        EXPECT_NEAR(v[2], kPi / 2, 1e-15);
        EXPECT_NEAR(v[3], kPi / 2, 1e-15);
        EXPECT_NEAR(v[4], 5 * kPi, 1e-12);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(d[i], row.diff[i]) << row.what << " value " << i;
    }
}

// Each checked value of an arc change, at every scale: the arc takes it, keeps its centre,
// the record is 49 + 44n bytes, undo restores exactly and redo again.
TEST(AttrGeom, ArcChangeUndoRedoAtEveryScale) {
    struct Row {
        const char* what;
        BYTE check[5];
    };
    // When several of end, span and length are checked, end comes first, then span, then length.
    // The assertions below follow that order by testing a lower one only if those above it are
    // unchecked.
    const Row rows[] = {
        {"radius", {kFlagOn, 0, 0, 0, 0}},          {"start angle", {0, kFlagOn, 0, 0, 0}},
        {"end angle", {0, 0, kFlagOn, 0, 0}},       {"opening angle", {0, 0, 0, kFlagOn, 0}},
        {"length", {0, 0, 0, 0, kFlagOn}},          {"radius, start, span", {kFlagOn, kFlagOn, 0, kFlagOn, 0}},
        {"end wins over span", {0, 0, kFlagOn, kFlagOn, kFlagOn}}, {"not applicable", {0x41, 0x41, 0, 0, 0}},
    };
    for (double s : {1e-3, 1.0, 1e4, 1e7}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.what) + " at size " + std::to_string(s));
            CZlBase db;
            tvtest::fillTransformDrawing(db, s);
            CZlEntGrp& g = *db.thisEntGrpRoot();
            // A second arc with its own radius and angles, added last, so that the record holds
            // two entries and an index other than the first arc's.
            g.ckInc(arc({-3 * s, s}, 0.5 * s, 1.0, 2.0), 1, 0, nullptr);
            const int n = g.ckGetEntCn();
            // Entities 0 and 2 are no arcs. The collector drops them without refusing the list,
            // which is why the record size below counts two entries: 49 + 44 * 2 = 137 bytes.
            const CKIntAr list = listOf({0, 1, 2, n - 1});
            // The angles stay within -pi to pi, so they can be compared directly with what angleOf
            // returns.
            const double v[5] = {1.25 * s, -0.5, 0.75, 1.5, 2.0 * s};
            const DrawingShot before = copyShot(g);
            // Copied by value before the edit, because the arc object itself is changed in place.
            const tagDVT2D centre = static_cast<CZlArc*>(g.ckGetEntAt(1))->vc();
            const int changed = changeArcs(g, v, row.check, &list);
            // The row with 0x41 has nothing applicable to change, so there is no step to undo and
            // the rest of the body is skipped.
            if (row.check[0] == 0x41) {
                EXPECT_EQ(changed, 0);
                EXPECT_EQ(db.ckGetCmdCn(), 0);
                continue;
            }
            ASSERT_EQ(changed, 1);
            EXPECT_EQ(db.thisCmdTree()->ckGetWriteOffset(), 49 + 44 * 2) << "the two arcs only";
            for (int i : {1, n - 1}) {
                auto* a = static_cast<CZlArc*>(g.ckGetEntAt(i));
                const tagDVT2D c = a->vc();
                if (i == 1) {
                    EXPECT_EQ(c.x, centre.x);
                }
                // Ends and radius are stored separately, so a change of either must leave both
                // ends at distance r from the centre.
                EXPECT_NEAR(std::hypot(a->vs().x - c.x, a->vs().y - c.y), a->r, 1e-12 * s);
                EXPECT_NEAR(std::hypot(a->ve().x - c.x, a->ve().y - c.y), a->r, 1e-12 * s);
                if (row.check[0]) {
                    EXPECT_NEAR(a->r, v[0], 1e-15 * s);
                }
                if (row.check[1]) {
                    EXPECT_NEAR(angleOf(c, a->vs()), v[1], 1e-9);
                }
                if (row.check[2]) {
                    EXPECT_NEAR(angleOf(c, a->ve()), v[2], 1e-9);
                }
                double span = angleOf(c, a->ve()) - angleOf(c, a->vs());
                // Length 2s on the added arc of radius 0.5s gives a span of 4 radians. An arc from
                // 1.0 to 5.0 has its end read as 5 - 2 * pi = -1.283, so the difference is -2.283,
                // and adding 2 * pi gives 4 again.
                if (span < 0) span += 2 * kPi;
                if (row.check[3] && !row.check[2]) {
                    EXPECT_NEAR(span, v[3], 1e-9);
                }
                if (row.check[4] && !row.check[3] && !row.check[2]) {
                    EXPECT_NEAR(span * a->r, v[4], 1e-9 * s);
                }
            }
            BYTE again[5];
            for (int k = 0; k < 5; ++k) again[k] = row.check[k];
            CKIntAr none;
            // Collecting again with the same values must find no arc, so the small rounding left
            // in the recomputed ends may not count as a difference.
            EXPECT_EQ(g.ckGetSelEntIA_ChxArcR2A(none, v[0], v[1], v[2], v[3], v[4], again, &list), 0)
                << "nothing left to change";
            // The snapshot passed as the state after the edit is taken while the arguments are
            // evaluated, before the helper's first undo.
            expectUndoRedo(db, CKCmdArcR2AX::kType, before, copyShot(g), 1e-12 * s);
        }
    }
}

// Ovals and elliptic arcs: each check combination; an elliptic arc keeps its ends on the new
// ellipse along their rays from the centre; undo restores exactly.
TEST(AttrGeom, OvalChangeKeepsEllipticArcEndsOnTheEllipse) {
    // Each value alone, then all three together. Only the third combination leaves both radii
    // unchanged, and it is the one that reaches the ray check below.
    const BYTE combos[][3] = {{kFlagOn, 0, 0}, {0, kFlagOn, 0}, {0, 0, kFlagOn}, {kFlagOn, kFlagOn, kFlagOn}};
    for (double s : {1e-3, 1.0, 1e7}) {
        for (const auto& check : combos) {
            SCOPED_TRACE("size " + std::to_string(s) + " check " + std::to_string(check[0]) +
                         std::to_string(check[1]) + std::to_string(check[2]));
            CZlBase db;
            tvtest::fillTransformDrawing(db, s);
            CZlEntGrp& g = *db.thisEntGrpRoot();
            // The cast is unchecked and relies on fillTransformDrawing placing the elliptic arc at
            // index 4 and the oval at index 3. Reordering that drawing breaks these tests.
            auto* e = static_cast<CZlEarc*>(g.ckGetEntAt(4));
            // The rays and the old angle have to be read before the edit, since it overwrites the
            // same entity.
            const double rayS = angleOf(e->vc(), e->vs()), rayE = angleOf(e->vc(), e->ve());
            const double oldAngle = e->angle;
            const double v[3] = {1.1 * s, 0.45 * s, 0.9};
            const CKIntAr list = listOf({3, 4, 0});
            const DrawingShot before = copyShot(g);
            ASSERT_EQ(changeOvals(g, v, check, &list), 1);
            // The line at index 0 is dropped, which leaves two entries: 31 + 28 * 2 = 87 bytes.
            EXPECT_EQ(db.thisCmdTree()->ckGetWriteOffset(), 31 + 28 * 2);
            // Unchecked radii keep the drawing's own values for the elliptic arc, 0.6s and 0.2s.
            const double a = check[0] ? v[0] : 0.6 * s, b = check[1] ? v[1] : 0.2 * s;
            const double turn = check[2] ? v[2] - oldAngle : 0.0;
            for (const tagDVT2D* p : {&e->vs(), &e->ve()}) {
                const double dx = p->x - e->vc().x, dy = p->y - e->vc().y;
                // Turns the end back into the ellipse's own axes, where a point on the curve
                // satisfies (x/a)^2 + (y/b)^2 = 1. The end of the first axis, x = a and y = 0,
                // gives exactly 1.
                const double x = dx * std::cos(e->angle) + dy * std::sin(e->angle);
                const double y = -dx * std::sin(e->angle) + dy * std::cos(e->angle);
                EXPECT_NEAR(std::hypot(x / a, y / b), 1.0, 1e-12);
            }
            // With only the angle checked the ellipse turns rigidly, so both ends move by the same
            // turn, 0.9 minus the old angle.
            if (!check[0] && !check[1]) {
                EXPECT_NEAR(angleOf(e->vc(), e->vs()), rayS + turn, 1e-12);
                EXPECT_NEAR(angleOf(e->vc(), e->ve()), rayE + turn, 1e-12);
            }
            auto* o = static_cast<CZlOval*>(g.ckGetEntAt(3));
            if (check[2]) {
                EXPECT_EQ(o->angle, v[2]);
            }
            // The oval has its own first radius, 0.9s, which must survive when that value is
            // unchecked.
            if (!check[0]) {
                EXPECT_EQ(o->a, 0.9 * s);
            }
            expectUndoRedo(db, CKCmdOval2RAX::kType, before, copyShot(g), 1e-12 * s);
        }
    }
}

// Holes: the query stops once all three vary; only checked values change; undo restores all.
TEST(AttrGeom, HoleQueryChangeAndUndo) {
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE("size " + std::to_string(s));
        CZlBase db;
        tvtest::fillTransformDrawing(db, s);
        CZlEntGrp& g = *db.thisEntGrpRoot();
        auto* second = new CZlHole();
        second->vc = {4 * s, 4 * s};
        // The offset is the same at every size. At s = 1e-3 it is 0.2 % of the radius and still
        // has to count as equal, so the query's tolerance is absolute and does not scale with the
        // drawing.
        second->r = 0.25 * s + 5e-7;
        second->m_dAngle = 0.3;
        second->m_dExtLen = 0.07 * s;
        g.ckInc(second, 1, 0, nullptr);
        const int n = g.ckGetEntCn();
        // The drawing comes with these four entities selected. They are cleared so that the query
        // counts only the two holes.
        const int selected[] = {7, 1, 5, 3};
        g._ckSelOff(4, selected, 1);
        g.ckIncSel(6);
        g.ckIncSel(n - 1);
        double v[3] = {};
        BYTE d[3] = {0x55, 0x55, 0x55};
        EXPECT_EQ(g.ckGetSelEntHoleRA(&v[0], &v[1], &v[2], &d[0], &d[1], &d[2]), 2);
        EXPECT_EQ(v[0], 0.25 * s);
        EXPECT_EQ(d[0], 0) << "5e-7 apart";
        EXPECT_EQ(d[1], 0);
        EXPECT_EQ(d[2], 0x80);
        const BYTE check[3] = {0, kFlagOn, kFlagOn};
        // The radius 9s is deliberately far off and left unchecked, so finding it in a hole means
        // the check bytes were ignored. The angle -pi/2 must be stored as -pi/2 + 2 * pi = 1.5 *
        // pi.
        const double nv[3] = {9 * s, -kPi / 2, 0.01 * s};
        const DrawingShot before = copyShot(g);
        ASSERT_EQ(changeHoles(g, nv, check, nullptr), 1);
        for (int i : {6, n - 1}) {
            auto* h = static_cast<CZlHole*>(g.ckGetEntAt(i));
            EXPECT_NEAR(h->m_dAngle, 1.5 * kPi, 1e-15) << "kept non-negative";
            EXPECT_EQ(h->m_dExtLen, 0.01 * s);
            EXPECT_NE(h->r, 9 * s) << "unchecked";
        }
        // Zero tolerance: undo and redo must bring back hole values bit for bit, even at 1e7.
        expectUndoRedo(db, CKCmdHoleRAX::kType, before, copyShot(g), 0.0);
    }
}

// The drawing's own point has shape 2 and the added one shape 4. The query returns 5, the four
// entities already selected plus the new point, and reports the first point's shape with 0x80 for
// the difference.
TEST(AttrGeom, PointShapeQueryChangeAndUndo) {
    for (double s : {1e-3, 1e7}) {
        CZlBase db;
        tvtest::fillTransformDrawing(db, s);
        CZlEntGrp& g = *db.thisEntGrpRoot();
        g.ckInc(new CZlPoint({s, -s}, 4), 1, 0, nullptr);
        const int n = g.ckGetEntCn();
        g.ckIncSel(n - 1);
        int shape = -1;
        BYTE d = 0;
        EXPECT_EQ(g.ckGetSelEntPntShape(&shape, &d), 5);
        EXPECT_EQ(shape, 2);
        EXPECT_EQ(d, 0x80);
        const DrawingShot before = copyShot(g);
        ASSERT_EQ(changeShapes(g, 4, nullptr), 1);
        EXPECT_EQ(db.thisCmdTree()->ckGetWriteOffset(), 8 + 8 * 1) << "the other point has shape 4";
        // Both points now have shape 4, so the collector comes back empty and no second step is
        // opened.
        EXPECT_EQ(changeShapes(g, 4, nullptr), 0);
        expectUndoRedo(db, CKCmdPntShapeX::kType, before, copyShot(g), 0.0);
        // Neither the refused repeat nor the two rounds of undo and redo may add a record.
        EXPECT_EQ(db.thisCmdTree()->theChxRegCn(), 1);
    }
}

// Bad lists, wrong kinds and values the entities cannot take change nothing and record
// nothing; so does every change of a kind no entity keeps yet.
TEST(AttrGeom, RefusalsChangeNothing) {
    CZlBase db;
    tvtest::fillTransformDrawing(db, 1.0);
    CZlEntGrp& g = *db.thisEntGrpRoot();
    const DrawingShot before = copyShot(g);
    const BYTE all[5] = {kFlagOn, kFlagOn, kFlagOn, kFlagOn, kFlagOn};
    // In this drawing 0 is a line, 1 an arc, 3 an oval, 4 an elliptic arc, 5 a point and 6 a hole.
    // The valid indices are 0 to 9, so 10 is the first one past the end.
    const int arcAndLine[] = {1, 0}, outside[] = {1, 10}, arcOnly[] = {1}, ovals[] = {3, 4}, holeAndPoint[] = {6, 5};
    CKIntAr out;
    const CKIntAr bad = listOf({1, -1});
    // Unlike the collector, which skips other kinds, the action refuses the whole list when one
    // member is of the wrong kind. The arc in it must stay unchanged too.
    EXPECT_EQ(g.ckChxArcR2A(2, arcAndLine, 1, 0, 1, 1, 1, all), 0);
    EXPECT_EQ(g.ckChxArcR2A(2, outside, 1, 0, 1, 1, 1, all), 0);
    EXPECT_EQ(g.ckChxArcR2A(1, arcOnly, -1, 0, 1, 1, 1, all), 0);
    EXPECT_EQ(g.ckChxArcR2A(1, arcOnly, NAN, 0, 1, 1, 1, all), 0);
    EXPECT_EQ(g.ckChxArcR2A(1, arcOnly, 1, INFINITY, 1, 1, 1, all), 0);
    // A count of zero is refused even though the pointer and the values are valid.
    EXPECT_EQ(g.ckChxArcR2A(0, arcOnly, 1, 0, 1, 1, 1, all), 0);
    EXPECT_EQ(g.ckGetSelEntIA_ChxArcR2A(out, 1, 0, 1, 1, 1, all, &bad), 0);
    const BYTE three[3] = {kFlagOn, kFlagOn, kFlagOn};
    EXPECT_EQ(g.ckChxOval2RA(2, ovals, 0.0, 1, 0, three), 0);
    EXPECT_EQ(g.ckChxOval2RA(2, ovals, 1, 1, NAN, three), 0);
    EXPECT_EQ(g.ckChxOval2RA(2, arcAndLine, 1, 1, 0, three), 0);
    EXPECT_EQ(g.ckChxHoleRA(2, holeAndPoint, 1, 0, 0, three), 0);
    EXPECT_EQ(g.ckChxHoleRA(1, holeAndPoint, -1, 0, 0, three), 0);
    // The offset of 1 picks the point alone, so only the shape value 256, one past the largest
    // byte, can cause the refusal.
    EXPECT_EQ(g.ckChxPntShape(1, holeAndPoint + 1, 256), 0);
    EXPECT_EQ(g.ckChxPntShape(2, holeAndPoint, 3), 0);
    EXPECT_EQ(g.ckGetSelEntIA_ChxPntShape(out, 3, &bad), 0);
    // Kinds without entities that keep the value.
    const CKIntAr every = listOf({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    const int allIdx[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The query still returns the number of selected entities, 4, but leaves the caller's 7 alone
    // and clears the difference byte, as no entity supplies a value.
    int zo = 7;
    BYTE d = 0x55, state = 0;
    EXPECT_EQ(g.ckGetSelEntZOrder(&zo, &d), 4);
    EXPECT_EQ(zo, 7);
    EXPECT_EQ(d, 0);
    EXPECT_EQ(g.ckGetSelEntIA_ChxZOrder(out, 1, &every), 0);
    EXPECT_EQ(g.ckChxZOrder(10, allIdx, 1), 0);
    EXPECT_EQ(g.ckCmdChxZOrder(&every, 1, 0), 0);
    EXPECT_EQ(g.ckGetSelEntIA_ChxImgScale(out, 2.0, &every), 0);
    EXPECT_EQ(g.ckChxImgScale(10, allIdx, 2.0), 0);
    EXPECT_EQ(g.ckCmdChxImgScale(&every, 2.0, 0), 0);
    EXPECT_EQ(g.ckGetSelEntIA_ChxImgReverse(out, &state, &every), 0);
    // 0x40 is the same bit that makes a check byte not applicable in the arc rows.
    EXPECT_EQ(state, 0x40);
    EXPECT_EQ(g.ckChxImgReverse(10, allIdx), 0);
    EXPECT_EQ(g.ckCmdChxImgReverse(&every, 0), 0);
    EXPECT_EQ(g.ckChxLTextMLA(10, allIdx, 1), 0) << "no leader text among them";
    EXPECT_EQ(g.ckChxParamOrder(10, allIdx, allIdx), 0);
    EXPECT_EQ(g.ckCmdChxParamOrder(10, allIdx, allIdx, allIdx, 0), 0);
    // The records refuse such lists too.
    const int32_t one = 1, ten = 10;
    // From here on the steps are begun directly, without a collector in front, so the refusal has
    // to come from the record itself. Each refused begin is still closed with ckOnCmdEnd, passing
    // 0 and the same packet.
    CKCmdValueParamI32 z{&one, &every};
    EXPECT_EQ(g.ckOnCmdBegin(CKCmdZOrderX::kType, 0, &z), 0);
    g.ckOnCmdEnd(0, &z);
    CKParamArcR2AX arcOfLine(0);
    *arcOfLine.m_pList = listOf({0});
    EXPECT_EQ(g.ckOnCmdBegin(CKCmdArcR2AX::kType, 0, &arcOfLine), 0);
    g.ckOnCmdEnd(0, &arcOfLine);
    // A packet without a list is refused too.
    CKParamOval2RAX noList;
    // Default construction leaves this packet without a list, whereas the packets built with 0
    // above have one to fill.
    EXPECT_EQ(g.ckOnCmdBegin(CKCmdOval2RAX::kType, 0, &noList), 0);
    g.ckOnCmdEnd(0, &noList);
    // The count says ten while the index pointer is null, so the record may not trust the count
    // alone.
    CKCmdXLTextMLAParam mla{&one, &ten, nullptr};
    EXPECT_EQ(g.ckOnCmdBegin(CKCmdXLTextMLA::kType, 0, &mla), 0);
    g.ckOnCmdEnd(0, &mla);
    // These two checks cover every call above: any one that recorded a step or altered the drawing
    // fails here.
    EXPECT_EQ(db.ckGetCmdCn(), 0);
    EXPECT_EQ(diff(before, copyShot(g), 0.0), "");
}

// The multi-line alignment switch of leader texts: set by the group's action inside the
// caller's step, taken back by undo and set again by redo; lists holding any other kind are
// refused.
TEST(AttrGeom, LeaderTextAlignmentUndoRedo) {
    CZlBase db;
    tvtest::fillTransformDrawing(db, 1.0);
    CZlEntGrp& g = *db.thisEntGrpRoot();
    const int first = g.ckGetEntCn();
    for (int k = 0; k < 2; ++k) {
        auto* t = new CZlLtext();
        t->m_vtTip = {10.0 * k, 0.0};
        t->m_vtKnee = {10.0 * k + 5.0, 5.0};
        t->m_vtEnd = {10.0 * k + 25.0, 5.0};
        t->m_font.m_vtDir = {1.0, 0.0};
        t->m_font.m_dHeight = t->m_font.m_dWidth = 3.0;
        t->m_font.m_dSlant = kPi / 2;
        t->m_str = u"first\r\nsecond line"_qs;
        t->ckCalReg2D(nullptr, &g);
        g.ckInc(t, 1, 0, nullptr);
    }
    // The cast is by reference, so an entity of another kind throws instead of giving a null
    // pointer.
    auto mla = [&](int k) { return dynamic_cast<CZlLtext&>(*g.ckGetEntAt(first + k)).m_byMLA; };
    const int texts[] = {first, first + 1}, mixed[] = {0, first};
    // The text in the mixed list must keep its old setting, which shows that kinds are checked
    // before anything is written.
    EXPECT_EQ(g.ckChxLTextMLA(2, mixed, 1), 0) << "a line is no leader text";
    EXPECT_EQ(mla(0), 0);
    const int32_t on = 1, two = 2;
    // The packet holds pointers to the value, the count and the index array, so all three must
    // outlive the step.
    CKCmdXLTextMLAParam p{&on, &two, texts};
    ASSERT_EQ(callerStep(g, CKCmdXLTextMLA::kType, &p, [&] { return g.ckChxLTextMLA(2, texts, on); }), 1);
    EXPECT_EQ(mla(0), 1);
    EXPECT_EQ(mla(1), 1);
    EXPECT_EQ(db.ckGetCmdCn(), 1);
    USHORT type = 0;
    ASSERT_TRUE(db.ckOnEditUndo(type));
    EXPECT_EQ(type, CKCmdXLTextMLA::kType);
    EXPECT_EQ(mla(0), 0);
    EXPECT_EQ(mla(1), 0);
    ASSERT_TRUE(db.ckOnEditRedo(type));
    EXPECT_EQ(mla(0), 1);
    EXPECT_EQ(mla(1), 1);
    // Back off again, by a step of its own.
    const int32_t off = 0, one = 1;
    // Only the second text is listed, by starting one element further and passing a count of one.
    CKCmdXLTextMLAParam q{&off, &one, texts + 1};
    ASSERT_EQ(callerStep(g, CKCmdXLTextMLA::kType, &q, [&] { return g.ckChxLTextMLA(1, texts + 1, off); }), 1);
    EXPECT_EQ(mla(0), 1);
    EXPECT_EQ(mla(1), 0);
    // Takes back the latest step only: the second text returns to 1, the value the first step gave
    // it, not to its original 0.
    ASSERT_TRUE(db.ckOnEditUndo(type));
    EXPECT_EQ(mla(1), 1);
}

TEST(AttrGeom, ScratchFileFailures) {
    // Holds an arc, an oval, an elliptic arc, a point and a hole, so one list serves all four
    // edits: each collector takes its own kinds and skips the others.
    const CKIntAr list = listOf({1, 3, 4, 5, 6});
    const double arcV[5] = {2.0, 0.1, 1.0, 1.0, 1.0};
    const BYTE arcC[5] = {kFlagOn, kFlagOn, kFlagOn, 0, 0};
    const double ovalV[3] = {2.0, 0.5, 1.0};
    const BYTE three[3] = {kFlagOn, kFlagOn, kFlagOn};
    // The hole edit reuses the oval values, read there as radius 2, angle 0.5 and extension length
    // 1.
    const std::vector<std::function<int(CZlEntGrp&)>> edits = {
        [&](CZlEntGrp& g) { return changeArcs(g, arcV, arcC, &list); },
        [&](CZlEntGrp& g) { return changeOvals(g, ovalV, three, &list); },
        [&](CZlEntGrp& g) { return changeHoles(g, ovalV, three, &list); },
        [&](CZlEntGrp& g) { return changeShapes(g, 7, &list); },
    };
    for (const auto& edit : edits) {
        for (bool atRedo : {false, true}) tvtest::expectFailedReplayKeepsDrawing(edit, atRedo);
        // The numbers stay below 16, the size of the one-point shape record (8 + 8 * 1), which is
        // the shortest record length checked in these tests.
        tvtest::expectFailedWritesChangeNothing([](CZlBase& db) { tvtest::fillTransformDrawing(db, 1.0); }, edit,
                                                {0, 6, 12});
    }
}

} // namespace
