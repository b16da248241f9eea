// Line pop: the fence, walls that open into each other, free ends moved to their junctions,
// lines left alone, the undo step (81) and a failing replacement that leaves the drawing and
// the take-up marks as they were.

#include "db/geom/sub_grp.h"
#include "db/geom/sub_pieces.h"
#include "tests/db/undo_support.h"

#include <gtest/gtest.h>

namespace zlpop {
extern int g_failAppendAt;
}

using namespace tvtest;

namespace {

struct PopDrawing {
    CZlBase db{1};
    CZlEntGrp* grp = db.thisEntGrp();
    int add(double x0, double y0, double x1, double y1) { return grp->ckInc(line(x0, y0, x1, y1), 1, 0, nullptr); }
    // The fence of the box between two corners, as the interactive command gives it.
    int pop(double x0, double y0, double x1, double y1, const BYTE* layers = nullptr) {
        const tagDVT2D pts[5] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
        return grp->ckPopLine(pts, 5, layers);
    }
    // The lines as (x0, y0, x1, y1), sorted, at the scale.
    std::vector<std::array<double, 4>> lines(double s = 1.0) const {
        std::vector<std::array<double, 4>> v;
        for (int i = 0; i < grp->ckGetEntCn(); ++i) {
            auto* l = static_cast<CZlLine*>(grp->ckGetEntAt(i));
            std::array<double, 4> a{l->vs().x / s, l->vs().y / s, l->ve().x / s, l->ve().y / s};
            for (double& c : a) c = std::round(c * 1e6) / 1e6 + 0.0;
            v.push_back(a);
        }
        std::sort(v.begin(), v.end());
        return v;
    }
    int marked() const {
        int n = 0;
        for (int i = 0; i < grp->ckGetEntCn(); ++i) n += (grp->ckGetEntAt(i)->m_wFlag & 0x100) ? 1 : 0;
        return n;
    }
    USHORT undo() {
        USHORT t = 0;
        return db.ckOnEditUndo(t) ? t : 0;
    }
    USHORT redo() {
        USHORT t = 0;
        return db.ckOnEditRedo(t) ? t : 0;
    }
};

TEST(LinePop, FenceOfTwoCornersHasFivePiecesTheLastEmpty) {
    PopDrawing d;
    d.add(0, 0, 10, 0);
    d.add(5, -5, 5, 5);
    CZlSubGrp fence;
    const tagDVT2D pts[5] = {{1, -1}, {1, 1}, {9, 1}, {9, -1}, {1, -1}};
    ASSERT_EQ(fence.ckInit(5), 1);
    for (int i = 0; i < 5; ++i) fence.ckSet(USHORT(i), new CZlSubLine(pts[i], pts[(i + 1) % 5]));
    EXPECT_EQ(d.grp->ckPopLinePickup(fence, nullptr), 2);
    EXPECT_EQ(d.marked(), 2);
    CZlSubGrp work;
    ASSERT_EQ(d.grp->ckPopLineGet(work), 1);
    EXPECT_EQ(work.ckGetCn(), 2);
    d.grp->ckPopLinePickup(fence, nullptr); // taken up again from scratch
    EXPECT_EQ(d.marked(), 2);
}

TEST(LinePop, DoubleWallsOpenIntoEachOther) {
    for (double s : {1e-3, 1.0, 1e3, 1e6}) {
        PopDrawing d;
        d.add(-10 * s, 0, 10 * s, 0);
        d.add(-10 * s, 2 * s, 10 * s, 2 * s);
        d.add(0, -10 * s, 0, 10 * s);
        d.add(2 * s, -10 * s, 2 * s, 10 * s);
        d.add(30 * s, 30 * s, 40 * s, 30 * s); // elsewhere: untouched
        const GroupState before = stateOf(d.grp);
        ASSERT_EQ(d.pop(-5 * s, -5 * s, 7 * s, 7 * s), 1) << s;
        const std::vector<std::array<double, 4>> want = {
            {-10, 0, 0, 0}, {-10, 2, 0, 2}, {0, -10, 0, 0}, {0, 2, 0, 10}, {2, -10, 2, 0},
            {2, 0, 10, 0},  {2, 2, 2, 10},  {2, 2, 10, 2},  {30, 30, 40, 30}};
        EXPECT_EQ(d.lines(s), want) << s;
        EXPECT_EQ(d.marked(), 0);
        const GroupState after = stateOf(d.grp);
        EXPECT_EQ(consistencyFault(d.grp), "");
        // Undo puts the replaced lines back at their indexes; redo replaces them again.
        EXPECT_EQ(d.undo(), 81);
        EXPECT_EQ(stateOf(d.grp), before) << firstDifference(stateOf(d.grp), before);
        EXPECT_EQ(d.redo(), 81);
        EXPECT_EQ(stateOf(d.grp), after) << firstDifference(stateOf(d.grp), after);
        EXPECT_EQ(d.undo(), 81);
        EXPECT_EQ(stateOf(d.grp), before);
        EXPECT_EQ(consistencyFault(d.grp), "");
    }
}

TEST(LinePop, FreeEndsMoveToTheirJunction) {
    struct Row {
        const char* name;
        std::array<double, 4> l1, l2;
        std::vector<std::array<double, 4>> want;
    } rows[] = {
        {"extended to the one line it meets", {-10, 0, 3, 0}, {5, -10, 5, 10}, {{-10, 0, 5, 0}, {5, -10, 5, 10}}},
        {"shortened back onto it", {-10, 0, 6, 0}, {4, -10, 4, 10}, {{-10, 0, 4, 0}, {4, -10, 4, 10}}},
    };
    for (const Row& r : rows) {
        PopDrawing d;
        d.add(r.l1[0], r.l1[1], r.l1[2], r.l1[3]);
        d.add(r.l2[0], r.l2[1], r.l2[2], r.l2[3]);
        ASSERT_EQ(d.pop(-2, -2, 8, 2), 1) << r.name;
        EXPECT_EQ(d.lines(), r.want) << r.name;
    }
}

TEST(LinePop, LinesThatTakeNoPartStayAsTheyWere) {
    PopDrawing d;
    d.add(1, 0.5, 3, 0.5);  // wholly inside, meets nothing inside
    d.add(6, -10, 6, 10);   // outside the fence
    const GroupState before = stateOf(d.grp);
    EXPECT_EQ(d.pop(0, 0, 4, 1), 0); // one piece taken up only
    EXPECT_EQ(stateOf(d.grp), before);
    EXPECT_EQ(d.marked(), 0); // no mark stays behind
    EXPECT_EQ(d.undo(), 0);

    // With a parallel line crossing the fence the inside line keeps its geometry.
    d.add(-1, 0.8, 5, 0.8);
    const auto geometry = d.lines();
    EXPECT_EQ(d.pop(0, 0, 4, 1), 1);
    EXPECT_EQ(d.lines(), geometry);

    // Construction lines, symbolized lines and lines on a layer left out are never touched.
    PopDrawing e;
    e.add(-10, 0, 10, 0);
    e.add(-10, 2, 10, 2);
    const int c = e.add(0, -10, 0, 10);
    const int l = e.add(2, -10, 2, 10);
    e.grp->ckGetEntAt(c)->m_wFlag |= _CZlEntAttr::CLINE;
    e.grp->ckGetEntAt(l)->m_wLayer = 7;
    const auto eGeometry = e.lines();
    const QByteArray cRec = recordBytes(e.grp->ckGetEntAt(c)), lRec = recordBytes(e.grp->ckGetEntAt(l));
    const UINT cId = e.grp->ckGetEntAt(c)->ckGetID(), lId = e.grp->ckGetEntAt(l)->ckGetID();
    BYTE layers[255] = {};
    layers[0] = 1;
    EXPECT_EQ(e.pop(-5, -5, 7, 7, layers), 1); // the two walls' lines on layer 1 only
    EXPECT_EQ(e.lines(), eGeometry);           // which cross nothing that takes part
    EXPECT_EQ(e.marked(), 0);
    for (int i = 0; i < e.grp->ckGetEntCn(); ++i) {
        CZlEnt* x = e.grp->ckGetEntAt(i);
        if (x->ckGetID() == cId) {
            EXPECT_EQ(recordBytes(x), cRec);
        }
        if (x->ckGetID() == lId) {
            EXPECT_EQ(recordBytes(x), lRec);
        }
    }
}

TEST(LinePop, EmptyDrawingAndNothingInTheFence) {
    PopDrawing d;
    EXPECT_EQ(d.pop(0, 0, 1, 1), 0);
    d.add(5, 5, 6, 6);
    EXPECT_EQ(d.pop(0, 0, 1, 1), 0);
    EXPECT_EQ(d.grp->ckGetEntCn(), 1);
}

TEST(LinePop, FailedAppendLeavesTheDrawingAndTheMarks) {
    for (int failAt : {0, 1, 5}) {
        PopDrawing d;
        d.add(-10, 0, 10, 0);
        d.add(-10, 2, 10, 2);
        d.add(0, -10, 0, 10);
        d.add(2, -10, 2, 10);
        const GroupState before = stateOf(d.grp);
        zlpop::g_failAppendAt = failAt;
        const int result = d.pop(-5, -5, 7, 7);
        zlpop::g_failAppendAt = -1;
        EXPECT_EQ(result, 0) << failAt;
        EXPECT_EQ(stateOf(d.grp), before) << failAt << ": " << firstDifference(stateOf(d.grp), before);
        EXPECT_EQ(d.marked(), 0) << failAt;
        EXPECT_EQ(consistencyFault(d.grp), "");
        EXPECT_EQ(d.undo(), 0) << failAt; // no step was kept
        // The same pop without the failure goes through.
        EXPECT_EQ(d.pop(-5, -5, 7, 7), 1);
        EXPECT_EQ(d.grp->ckGetEntCn(), 8);
    }
}

} // namespace
