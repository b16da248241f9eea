// The undoable move, rotate, scale, mirror and layer edits on a drawing of mixed entities:
// each edit, undone, gives back the drawing as it was; redone, the drawing as the edit left
// it; at sizes from 1e-3 to 1e7 and at the degenerate ends (no move, no turn, a full turn,
// scale 1, an axis along an entity). Edits that must not run record nothing and change nothing.

#include "undo_transform_support.h"

#include "db/core/int_array.h"
#include "db/core/pic_info.h"
#include "db/edit/undo/cmd_tree.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

namespace {

using tvtest::DrawingShot;
using tvtest::diff;
using tvtest::shotOf;

constexpr double kPi = std::numbers::pi;

// The order given is kept, so a test can put a bad index after good ones.
CKIntAr indexList(std::initializer_list<int> v) {
    CKIntAr a;
    for (int i : v) a.kInc(i);
    return a;
}

// One edit at drawing size s on a list (null: the selection).
struct Edit {
    const char* name;
    // The step kind that undo and redo must both report for this edit: 4 move, 5 rotate, 6 mirror,
    // 7 scale, 8 layer change.
    USHORT type;
    bool changes; // the edit changes the drawing
    // Returns the command's own result, 1 when the edit ran. Distances inside are multiples of the
    // size argument, so one row serves every drawing size.
    std::function<int(CZlEntGrp&, const CKIntAr*, double)> run;
};

// Built once and shared by the tests. The order of rows matters to the chained test, where each
// edit works on what the rows before it left. In the layer rows the second argument makes the
// number an offset from the entity's present layer.
const std::vector<Edit>& edits() {
    static const std::vector<Edit> table = {
        {"move", 4, true, [](CZlEntGrp& g, const CKIntAr* l, double s) { return g.ckCmdMove({3 * s, -2 * s}, 0, l); }},
        {"move by nothing", 4, false,
         [](CZlEntGrp& g, const CKIntAr* l, double) { return g.ckCmdMove({0, 0}, 0, l); }},
        {"rotate a quarter and move", 5, true,
         [](CZlEntGrp& g, const CKIntAr* l, double s) {
             // The move comes after the turn, in drawing axes: with sine 1 and cosine 0 a point
             // (x, y) first becomes (2s - y, x) about (s, s), then shifts by (100s, -40s).
             const tagDVT2D move{100 * s, -40 * s};
             return g.ckCmdRotate({s, s}, 1.0, 0.0, 0, &move, l);
         }},
        {"rotate 30 degrees", 5, true,
         [](CZlEntGrp& g, const CKIntAr* l, double s) {
             return g.ckCmdRotate({-0.7 * s, 0.2 * s}, std::sin(kPi / 6), std::cos(kPi / 6), 0, nullptr, l);
         }},
        {"rotate by 0", 5, false,
         [](CZlEntGrp& g, const CKIntAr* l, double s) { return g.ckCmdRotate({s, s}, 0.0, 1.0, 0, nullptr, l); }},
        {"rotate a full turn", 5, false,
         [](CZlEntGrp& g, const CKIntAr* l, double s) {
             // In doubles sin(2 * kPi) is about -2.4e-16 and not 0, so this row feeds a turn that
             // is a hair off a full one and still expects the drawing unchanged within the
             // tolerance.
             return g.ckCmdRotate({s, -s}, std::sin(2 * kPi), std::cos(2 * kPi), 0, nullptr, l);
         }},
        {"scale 2", 7, true, [](CZlEntGrp& g, const CKIntAr* l, double s) { return g.ckCmdScale({s, -s}, 2.0, 0, l); }},
        {"scale 0.37", 7, true,
         [](CZlEntGrp& g, const CKIntAr* l, double s) { return g.ckCmdScale({0.1 * s, 0.3 * s}, 0.37, 0, l); }},
        {"scale 1", 7, false, [](CZlEntGrp& g, const CKIntAr* l, double s) { return g.ckCmdScale({s, s}, 1.0, 0, l); }},
        {"mirror about a slanted axis", 6, true,
         [](CZlEntGrp& g, const CKIntAr* l, double s) {
             const tagDVT2D axis[2] = {{0, 0}, {s, 2 * s}};
             return g.ckCmdMirror(axis, 0, l);
         }},
        {"mirror about the first line itself", 6, true,
         [](CZlEntGrp& g, const CKIntAr* l, double s) {
             // Entity 0 starts at (0.3s, 0.1s), so the axis passes through it. The other entities
             // still move, which is why the row counts as a change.
             const tagDVT2D axis[2] = {{0.3 * s, 0.1 * s}, {2.2 * s, 1.7 * s}};
             return g.ckCmdMirror(axis, 0, l);
         }},
        {"mirror about a horizontal axis", 6, true,
         [](CZlEntGrp& g, const CKIntAr* l, double s) {
             // The axis runs from right to left at height s. Its direction must not matter: (x, y)
             // goes to (x, 2s - y) either way.
             const tagDVT2D axis[2] = {{5 * s, s}, {-5 * s, s}};
             return g.ckCmdMirror(axis, 0, l);
         }},
        {"layer 9", 8, true, [](CZlEntGrp& g, const CKIntAr* l, double) { return g.ckCmdMoveLayer(9, 0, 1, 0, l); }},
        {"layer up 3", 8, true, [](CZlEntGrp& g, const CKIntAr* l, double) { return g.ckCmdMoveLayer(3, 1, 0, 0, l); }},
        {"layer down to 1", 8, true,
         [](CZlEntGrp& g, const CKIntAr* l, double) { return g.ckCmdMoveLayer(-300, 1, 1, 0, l); }},
    };
    return table;
}

class TransformEdit : public ::testing::Test {
protected:
    // The test framework builds a new fixture for each test, and the databases are locals of the
    // test bodies, so they are destroyed before this member is.
    tvtest::ScopedTempHome home;
};

// Undo gives back the drawing before the edit, redo the drawing after it, again and again.
TEST_F(TransformEdit, UndoRestoresAndRedoReappliesAtEveryScale) {
    for (double s : {1e-3, 1.0, 37.5, 1e4, 1e7}) {
        // The tolerance grows with the drawing: 1e-12 at size 1e-3 but 0.01 at size 1e7. A fixed
        // one would be too coarse for the small drawing or tighter than rounding allows in the
        // large one.
        const double tol = 1e-9 * s;
        for (const Edit& e : edits()) {
            for (bool useList : {true, false}) {
                SCOPED_TRACE(std::string(e.name) + (useList ? " on a list" : " on the selection") +
                             " at size " + std::to_string(s));
                // A new database for each combination keeps the step count at exactly 1 after the
                // edit and stops one row's result from reaching the next.
                CZlBase db;
                tvtest::fillTransformDrawing(db, s);
                CZlEntGrp& g = *db.thisEntGrpRoot();
                // Differs from the selection the fill makes (7, 1, 5, 3), so an edit that ignored
                // its list would touch other entities.
                const CKIntAr list = indexList({0, 2, 4, 6, 7, 8, 9});
                const DrawingShot before = shotOf(g);
                ASSERT_EQ(e.run(g, useList ? &list : nullptr, s), 1);
                // Holds for the rows that change nothing as well: a move by (0, 0) is still
                // recorded as a step and can be undone.
                ASSERT_EQ(db.ckGetCmdCn(), 1);
                const DrawingShot after = shotOf(g);
                if (e.changes) EXPECT_NE(diff(before, after, tol), "");
                else EXPECT_EQ(diff(before, after, tol), "");
                // The second round undoes a step that has already been redone, so replaying must
                // leave its record usable.
                for (int round = 0; round < 2; ++round) {
                    USHORT type = 0;
                    ASSERT_TRUE(db.ckOnEditUndo(type));
                    EXPECT_EQ(type, e.type);
                    EXPECT_EQ(diff(before, shotOf(g), tol), "");
                    ASSERT_TRUE(db.ckOnEditRedo(type));
                    EXPECT_EQ(type, e.type);
                    EXPECT_EQ(diff(after, shotOf(g), tol), "");
                }
            }
        }
    }
}

// Quarter turns computed from their angles land exactly: a line on the x axis turned about
// the origin by 90, 180, 270, -90 and 450 degrees lies exactly on an axis again, with every
// zero a +0, and undo puts back the very coordinates.
TEST_F(TransformEdit, QuarterTurnsLandExactly) {
    // Expected ends of the line (3, 0)-(40, 0). For 270 degrees the sine is -1 and the cosine 0,
    // so (3, 0) goes to (0, -3); -720 degrees brings it back to where it was.
    const struct {
        double degrees;
        tagDVT2D a, b;
    } turns[] = {
        {90, {0, 3}, {0, 40}}, {180, {-3, 0}, {-40, 0}}, {270, {0, -3}, {0, -40}},
        {-90, {0, -3}, {0, -40}}, {450, {0, 3}, {0, 40}}, {-720, {3, 0}, {40, 0}},
    };
    for (bool copy : {false, true}) {
        for (const auto& t : turns) {
            SCOPED_TRACE(testing::Message() << t.degrees << (copy ? " copy" : ""));
            CZlBase db;
            CZlEntGrp& g = *db.thisEntGrpRoot();
            g.ckInc(new CZlLine(_CZlEntAttr(), {3, 0}, {40, 0}), 1, 0, nullptr);
            const DrawingShot before = shotOf(g);
            // The conversion leaves rounding behind: for 90 degrees the cosine comes out near
            // 6e-17, which would put the far end at x = 2.4e-15. The exact comparisons below pass
            // only if the command brings such values to a true 0.
            const double a = t.degrees * kPi / 180.0;
            const CKIntAr one = indexList({0});
            ASSERT_EQ(copy ? g.ckCmdCopyRot({0, 0}, std::sin(a), std::cos(a), 0, nullptr, &one)
                           : g.ckCmdRotate({0, 0}, std::sin(a), std::cos(a), 0, nullptr, &one),
                      1);
            // The copying command leaves the source at index 0 and adds the turned line after it,
            // at index 1.
            const auto* l = dynamic_cast<CZlLine*>(g.ckGetEntAt(copy ? 1 : 0));
            ASSERT_NE(l, nullptr);
            for (int k = 0; k < 2; ++k) {
                const tagDVT2D want = k ? t.b : t.a;
                EXPECT_EQ(l->vt[k].x, want.x);
                EXPECT_EQ(l->vt[k].y, want.y);
                // Needs its own check because -0.0 == 0.0 holds, so the comparison above accepts a
                // negative zero.
                EXPECT_FALSE(std::signbit(l->vt[k].x) && l->vt[k].x == 0.0) << "-0 in x";
                EXPECT_FALSE(std::signbit(l->vt[k].y) && l->vt[k].y == 0.0) << "-0 in y";
            }
            USHORT type = 0;
            ASSERT_TRUE(db.ckOnEditUndo(type));
            // Tolerance 0 asks for identical coordinates. In the copy case the added line must be
            // gone too, since the earlier snapshot holds one entity.
            EXPECT_EQ(diff(before, shotOf(g), 0.0), "");
        }
    }
    // The combined transform's quarter turn too.
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    g.ckInc(new CZlLine(_CZlEntAttr(), {3, 0}, {40, 0}), 1, 0, nullptr);
    const CKIntAr one = indexList({0});
    // Here the angle itself is passed, in radians, with scale 1 and no displacement, so the
    // command has to take sine and cosine on its own and still land (40, 0) on (0, 40) exactly.
    ASSERT_EQ(g.ckCmdMoveTrans({0, 0}, {0, 0}, 1.0, kPi / 2, 0, 0, 0, &one), 1);
    const auto* l = dynamic_cast<CZlLine*>(g.ckGetEntAt(0));
    EXPECT_EQ(l->vt[1].x, 0.0);
    EXPECT_EQ(l->vt[1].y, 40.0);
}

// A rotation by an angle that is no quarter turn, a scale, a mirror and a move, undone, give
// back the very coordinates at every size, also after many rounds, and redo gives the very
// coordinates the edits made. (Blocks and symbols are put back by the inverse until their
// records are written.)
TEST_F(TransformEdit, UndoPutsBackTheVeryCoordinates) {
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        CZlBase db;
        tvtest::fillTransformDrawing(db, s);
        CZlEntGrp& g = *db.thisEntGrpRoot();
        const DrawingShot before = shotOf(g);
        // Indexes 7 and 8 stay out, because the comparisons below use tolerance 0 and an entity
        // put back by an inverse transform is only exact up to rounding.
        const CKIntAr list = indexList({0, 1, 2, 3, 4, 5, 6, 9});
        const tagDVT2D axis[2] = {{0.1 * s, 0.7 * s}, {0.4 * s, -1.9 * s}};
        // Twenty scalings by 0.37 shrink the geometry to about 2.3e-9 of its size. Undoing by
        // inverse scaling would enlarge the rounding errors some 4e8 times, so an exact match
        // shows that stored coordinates are put back.
        for (int round = 0; round < 20; ++round) {
            ASSERT_EQ(g.ckCmdRotate({0.3 * s, 0.1 * s}, std::sin(0.7), std::cos(0.7), 0, nullptr, &list), 1);
            ASSERT_EQ(g.ckCmdScale({0.1 * s, 0.2 * s}, 0.37, 0, &list), 1);
            ASSERT_EQ(g.ckCmdMirror(axis, 0, &list), 1);
            ASSERT_EQ(g.ckCmdMove({0.1 * s, 0.2 * s}, 0, &list), 1);
        }
        const DrawingShot after = shotOf(g);
        USHORT type = 0;
        // 20 rounds of 4 edits must give 80 separate steps; a smaller count would mean that steps
        // were joined or that an undo failed midway.
        int undone = 0;
        while (db.ckGetCmdCn() > 0 && db.ckOnEditUndo(type)) ++undone;
        EXPECT_EQ(undone, 80);
        EXPECT_EQ(diff(before, shotOf(g), 0.0), "");
        // Runs until redo reports that nothing is left, which must bring back all 80 steps.
        while (db.ckOnEditRedo(type)) {
        }
        EXPECT_EQ(diff(after, shotOf(g), 0.0), "");
    }
}

// Several edits in a row, undone newest first, step back through every state.
TEST_F(TransformEdit, ChainedEditsUndoInReverseOrder) {
    for (double s : {1e-3, 1e7}) {
        const double tol = 1e-9 * s;
        CZlBase db;
        tvtest::fillTransformDrawing(db, s);
        CZlEntGrp& g = *db.thisEntGrpRoot();
        const CKIntAr list = indexList({1, 3, 5, 8});
        // states[0] is the untouched drawing and states[k] the drawing after edit k, so undoing
        // edit k must give states[k - 1].
        std::vector<DrawingShot> states{shotOf(g)};
        for (const Edit& e : edits()) {
            // The size is odd before the first edit, so that one uses the list, the second the
            // selection, and so on in turn. Neighbouring steps thus cover different entities.
            ASSERT_EQ(e.run(g, (states.size() % 2) ? &list : nullptr, s), 1) << e.name;
            states.push_back(shotOf(g));
        }
        // Stops at 1 because k is unsigned and states[k - 1] needs a predecessor.
        for (size_t k = states.size() - 1; k > 0; --k) {
            USHORT type = 0;
            ASSERT_TRUE(db.ckOnEditUndo(type));
            EXPECT_EQ(diff(states[k - 1], shotOf(g), tol), "") << "after undoing edit " << k;
        }
        for (size_t k = 1; k < states.size(); ++k) {
            USHORT type = 0;
            ASSERT_TRUE(db.ckOnEditRedo(type));
            EXPECT_EQ(diff(states[k], shotOf(g), tol), "") << "after redoing edit " << k;
        }
    }
}

// An edit recorded as a child joins the step before it: one undo takes both back.
TEST_F(TransformEdit, ChildStepIsUndoneWithItsHead) {
    CZlBase db;
    tvtest::fillTransformDrawing(db, 1.0);
    CZlEntGrp& g = *db.thisEntGrpRoot();
    const DrawingShot before = shotOf(g);
    const CKIntAr list = indexList({0, 2});
    ASSERT_EQ(g.ckCmdScale({0, 0}, 3.0, 0, &list), 1);
    // The 1 after the displacement marks the step as a child; for the layer change it is the
    // fourth argument. Children must be undone before their head: (1, 0) scaled by 3 and moved by
    // (1, 1) is (4, 1), and taking the scale back first would end at (1/3, -2/3) instead of (1,
    // 0).
    ASSERT_EQ(g.ckCmdMove({1, 1}, 1, &list), 1);
    ASSERT_EQ(g.ckCmdMoveLayer(4, 0, 0, 1, &list), 1);
    USHORT type = 0;
    ASSERT_TRUE(db.ckOnEditUndo(type));
    // The kind reported is that of the head, the scale, and not that of the layer change recorded
    // last.
    EXPECT_EQ(type, 7);
    EXPECT_EQ(diff(before, shotOf(g), 1e-12), "");
    EXPECT_FALSE(db.ckIsUndoAble());
}

// The repaint region of an undo: the old and the new place of a move, and both extents of a
// rotation.
TEST_F(TransformEdit, UndoReportsOldAndNewPlaces) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    g.ckInc(new CZlLine(_CZlEntAttr(), {0, 0}, {1, 1}), 1, 0, nullptr);
    g.ckInc(new CZlLine(_CZlEntAttr(), {4, 0}, {5, 2}), 1, 0, nullptr);
    const CKIntAr list = indexList({0, 1});
    ASSERT_EQ(g.ckCmdMove({10, 5}, 0, &list), 1);
    USHORT type = 0;
    ASSERT_TRUE(db.ckOnEditUndo(type));
    CKDReg2D r;
    // The lines cover (0, 0)-(5, 2) before the move and (10, 5)-(15, 7) after it; the region must
    // span both, hence (0, 0)-(15, 7).
    ASSERT_EQ(db.ckGetUndoRedoReg(r), 1);
    EXPECT_DOUBLE_EQ(r.vmin.x, 0);
    EXPECT_DOUBLE_EQ(r.vmin.y, 0);
    EXPECT_DOUBLE_EQ(r.vmax.x, 15);
    EXPECT_DOUBLE_EQ(r.vmax.y, 7);

    // A quarter turn about (0, 0) with a move of (100, 0): the line (4, 0)-(5, 2) lies at
    // (98, 4)-(100, 5) and comes back.
    const tagDVT2D move{100, 0};
    ASSERT_EQ(g.ckCmdRotate({0, 0}, 1.0, 0.0, 0, &move, &list), 1);
    // This pointer is read again after the undo, so undo has to change the entity in place and not
    // replace it with another object.
    auto* l = static_cast<CZlLine*>(g.ckGetEntAt(1));
    EXPECT_NEAR(l->vt[1].x, 98, 1e-12);
    EXPECT_NEAR(l->vt[1].y, 5, 1e-12);
    ASSERT_TRUE(db.ckOnEditUndo(type));
    EXPECT_NEAR(l->vt[1].x, 5, 1e-12);
    EXPECT_NEAR(l->vt[1].y, 2, 1e-12);
    ASSERT_EQ(db.ckGetUndoRedoReg(r), 1);
    // Only bounds are asked for, so the region may be wider. The turned lines reach x = 100, where
    // (0, 0) and (4, 0) land, and the old ones start at x = 0.
    EXPECT_LE(r.vmin.x, 0);
    EXPECT_GE(r.vmax.x, 100);
}

// Layer changes come back per entity, each to its own former layer.
TEST_F(TransformEdit, LayerUndoPutsEachEntityBackOnItsOwnLayer) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    // Three different layers, so a record that kept one former layer for the whole list could not
    // pass.
    for (int layer : {3, 4, 7}) {
        auto* l = new CZlLine(_CZlEntAttr(), {0, 0}, {1, 1});
        l->m_wLayer = WORD(layer);
        g.ckInc(l, 1, 0, nullptr);
    }
    // The target layer starts hidden; the absolute layer change with its third argument set to 1
    // must make it visible, as checked below.
    db.ckGetCZlPicInfo()->ckGetLayer(1)->m_byStatus |= CZlLayer::ST_HIDDEN;
    const CKIntAr list = indexList({0, 1, 2});
    ASSERT_EQ(g.ckCmdMoveLayer(1, 0, 1, 0, &list), 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(g.ckGetEntAt(i)->m_wLayer, 1);
    EXPECT_EQ(db.ckGetCZlPicInfo()->ckGetLayer(1)->m_byStatus & CZlLayer::ST_HIDDEN, 0);
    USHORT type = 0;
    ASSERT_TRUE(db.ckOnEditUndo(type));
    EXPECT_EQ(g.ckGetEntAt(0)->m_wLayer, 3);
    EXPECT_EQ(g.ckGetEntAt(1)->m_wLayer, 4);
    EXPECT_EQ(g.ckGetEntAt(2)->m_wLayer, 7);
}

// ---- edits that must not run ----

struct Refused {
    const char* name;
    // Takes the group alone; the list and the bad value are captured when the case is built.
    std::function<int(CZlEntGrp&)> run;
};

// Every refused edit returns 0, records no step and leaves the drawing untouched.
TEST_F(TransformEdit, RefusedEditsChangeAndRecordNothing) {
    // The bad index comes last, after valid ones. A command that checked each index just before
    // using it would already have changed entities 0 and 2 when it met 11, so the whole list has
    // to be checked first.
    const CKIntAr outside = indexList({0, 2, 11});
    const CKIntAr negative = indexList({-1});
    const CKIntAr huge = indexList({1, 1 << 30});
    // An empty list is not the same as none. The drawing used here has a selection, and falling
    // back to it would change entities the caller did not name.
    const CKIntAr empty;
    const CKIntAr good = indexList({0, 1});
    const double nan = std::nan("");
    const double inf = INFINITY;
    const tagDVT2D axis[2] = {{0, 0}, {1, 1}};
    const tagDVT2D badAxis[2] = {{0, 0}, {nan, 1}};
    std::vector<Refused> cases;
    // The list pointer is captured by value because the loop variable is gone when the cases run.
    // The lists and axes it leads to are locals that outlive the vector.
    for (const CKIntAr* l : {&outside, &negative, &huge, &empty}) {
        cases.push_back({"move, bad list", [l](CZlEntGrp& g) { return g.ckCmdMove({1, 1}, 0, l); }});
        cases.push_back({"rotate, bad list", [l](CZlEntGrp& g) { return g.ckCmdRotate({0, 0}, 0, 1, 0, nullptr, l); }});
        cases.push_back({"mirror, bad list", [l, &axis](CZlEntGrp& g) { return g.ckCmdMirror(axis, 0, l); }});
        cases.push_back({"scale, bad list", [l](CZlEntGrp& g) { return g.ckCmdScale({0, 0}, 2, 0, l); }});
        cases.push_back({"layer, bad list", [l](CZlEntGrp& g) { return g.ckCmdMoveLayer(2, 0, 0, 0, l); }});
        cases.push_back({"transform, bad list",
                         [l](CZlEntGrp& g) { return g.ckCmdMoveTrans({0, 0}, {1, 0}, 1, 0, 0, 0, 0, l); }});
    }
    const CKIntAr* ok = &good;
    cases.push_back({"move by NaN", [ok, nan](CZlEntGrp& g) { return g.ckCmdMove({nan, 0}, 0, ok); }});
    cases.push_back({"move by infinity", [ok, inf](CZlEntGrp& g) { return g.ckCmdMove({0, -inf}, 0, ok); }});
    // The second number is the sine and the third the cosine: 0 and 2 have squares summing to 4
    // and not 1, so they would double the size as well.
    cases.push_back({"rotation that also scales", [ok](CZlEntGrp& g) { return g.ckCmdRotate({0, 0}, 0, 2, 0, nullptr, ok); }});
    cases.push_back({"rotation of no angle", [ok](CZlEntGrp& g) { return g.ckCmdRotate({0, 0}, 0, 0, 0, nullptr, ok); }});
    cases.push_back({"rotation by NaN", [ok, nan](CZlEntGrp& g) { return g.ckCmdRotate({0, 0}, nan, 1, 0, nullptr, ok); }});
    cases.push_back({"rotation with an infinite move", [ok, inf](CZlEntGrp& g) {
                         const tagDVT2D move{inf, 0};
                         return g.ckCmdRotate({0, 0}, 0, 1, 0, &move, ok);
                     }});
    cases.push_back({"mirror about NaN", [ok, &badAxis](CZlEntGrp& g) { return g.ckCmdMirror(badAxis, 0, ok); }});
    // 1e-320 is above 0 but its reciprocal overflows to infinity, so a test for zero alone would
    // let it through. The factor -1 is refused although its reciprocal is finite.
    for (double f : {0.0, -1.0, inf, nan, 1e-320})
        cases.push_back({"scale without inverse", [ok, f](CZlEntGrp& g) { return g.ckCmdScale({0, 0}, f, 0, ok); }});
    // The range has to be checked on the full int: cut to a byte, -3 would become 253 and 70000
    // would become 112, both of which look like valid layers.
    for (int layer : {0, 256, -3, 70000})
        cases.push_back({"absolute layer outside 1-255",
                         [ok, layer](CZlEntGrp& g) { return g.ckCmdMoveLayer(layer, 0, 1, 0, ok); }});
    cases.push_back({"transform scaled by 0",
                     [ok](CZlEntGrp& g) { return g.ckCmdMoveTrans({0, 0}, {1, 0}, 0, 0, 0, 0, 0, ok); }});

    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        CZlBase db;
        tvtest::fillTransformDrawing(db, 1.0);
        CZlEntGrp& g = *db.thisEntGrpRoot();
        // Layer 2 is the target of the bad-list layer case. Its whole status byte is compared
        // afterwards, so a refused edit may not alter the layer either.
        db.ckGetCZlPicInfo()->ckGetLayer(2)->m_byStatus |= CZlLayer::ST_HIDDEN;
        const BYTE hidden = db.ckGetCZlPicInfo()->ckGetLayer(2)->m_byStatus;
        const DrawingShot before = shotOf(g);
        EXPECT_EQ(c.run(g), 0);
        EXPECT_EQ(db.ckGetCmdCn(), 0);
        EXPECT_EQ(diff(before, shotOf(g), 0.0), "");
        EXPECT_EQ(db.ckGetCZlPicInfo()->ckGetLayer(2)->m_byStatus, hidden);
    }
}

// Without a list and without a selection there is nothing to do.
TEST_F(TransformEdit, NoSelectionNoStep) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    // The line is added but not selected, and the calls below leave out the list, so each command
    // has an empty selection to work on.
    g.ckInc(new CZlLine(_CZlEntAttr(), {0, 0}, {1, 1}), 1, 0, nullptr);
    const tagDVT2D axis[2] = {{0, 0}, {1, 0}};
    EXPECT_EQ(g.ckCmdMove({1, 0}, 0), 0);
    EXPECT_EQ(g.ckCmdRotate({0, 0}, 1, 0, 0), 0);
    EXPECT_EQ(g.ckCmdMirror(axis, 0), 0);
    EXPECT_EQ(g.ckCmdScale({0, 0}, 2, 0), 0);
    EXPECT_EQ(g.ckCmdMoveLayer(2, 0, 0, 0), 0);
    EXPECT_EQ(g.ckCmdMoveTrans({0, 0}, {1, 0}, 1, 0, 0, 0, 0), 0);
    EXPECT_EQ(db.ckGetCmdCn(), 0);
    EXPECT_DOUBLE_EQ(static_cast<CZlLine*>(g.ckGetEntAt(0))->vt[1].x, 1.0);
}

// When the step cannot begin (the scratch file fails), no edit changes the drawing.
TEST_F(TransformEdit, FailedBeginLeavesTheDrawingAlone) {
    const tagDVT2D axis[2] = {{0, 0}, {1, 3}};
    // These calls give no list and so act on the selection the fill makes. The 0 they return
    // therefore comes from the failed start of the step and not from having nothing to edit.
    const std::vector<Refused> cases = {
        {"move", [](CZlEntGrp& g) { return g.ckCmdMove({1, 1}, 0); }},
        {"rotate", [](CZlEntGrp& g) { return g.ckCmdRotate({0, 0}, 1, 0, 0); }},
        {"mirror", [&axis](CZlEntGrp& g) { return g.ckCmdMirror(axis, 0); }},
        {"scale", [](CZlEntGrp& g) { return g.ckCmdScale({0, 0}, 2, 0); }},
        {"layer", [](CZlEntGrp& g) { return g.ckCmdMoveLayer(2, 1, 1, 0); }},
        {"transform", [](CZlEntGrp& g) { return g.ckCmdMoveTrans({0, 0}, {1, 0}, 2, 1, 1, 0, 0); }},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        CZlBase db;
        tvtest::fillTransformDrawing(db, 1.0);
        auto file = std::make_unique<tvtest::FailingFile>();
        // Set before the file is handed over, since the move leaves this pointer null and the
        // command tree owns the file from then on. With a budget of 0 not even the first write
        // succeeds.
        file->writeBudget = 0;
        db.thisCmdTree()->_ckSetFileForTests(std::move(file));
        CZlEntGrp& g = *db.thisEntGrpRoot();
        const DrawingShot before = shotOf(g);
        EXPECT_EQ(c.run(g), 0);
        EXPECT_EQ(db.ckGetCmdCn(), 0);
        EXPECT_EQ(diff(before, shotOf(g), 0.0), "");
    }
}

// A work drawing keeps no history: the edits change it directly.
TEST_F(TransformEdit, WorkDrawingEditsWithoutHistory) {
    CZlBase db;
    // Set before the drawing is filled, so the database is a work drawing from its first entity
    // on.
    db.ckSetWorkDB(1);
    tvtest::fillTransformDrawing(db, 1.0);
    CZlEntGrp& g = *db.thisEntGrpRoot();
    auto* l = static_cast<CZlLine*>(g.ckGetEntAt(0));
    const CKIntAr list = indexList({0});
    // Success is still 1 here although no step is recorded, unlike the refused edits, which also
    // record nothing but return 0.
    EXPECT_EQ(g.ckCmdMove({1, 2}, 0, &list), 1);
    EXPECT_EQ(g.ckCmdMoveTrans({0, 0}, {1, 0}, 1, 0, 0, 0, 0, &list), 1);
    // The start (0.3, 0.1) moves by (1, 2) and then by (1, 0), giving (2.3, 2.1). The comparison
    // allows a few units in the last place because the additions are made in another order here.
    EXPECT_DOUBLE_EQ(l->vt[0].x, 0.3 + 2);
    EXPECT_DOUBLE_EQ(l->vt[0].y, 0.1 + 2);
    EXPECT_EQ(db.ckGetCmdCn(), 0);
}

} // namespace
