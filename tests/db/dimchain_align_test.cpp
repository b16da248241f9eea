// Aligning the value texts of ordinate dimensions, with its undo record (69).

#include "tests/db/dimchain_support.h"

#include <cmath>
#include <vector>

namespace dimchain_align {

using namespace dimchaintest;

class DimAlign : public ChainTest {
protected:
    std::vector<int> put(CZlEntGrp* g, const std::vector<double>& xs) {
        std::vector<int> list;
        for (double x : xs) {
            g->ckInc(makeChainDimo(g, x), 1, 0, nullptr);
            list.push_back(g->ckGetEntCn() - 1);
        }
        return list;
    }
    CZlDimo* dimoAt(int i) { return dynamic_cast<CZlDimo*>(root()->ckGetEntAt(i)); }
};

// Aligned distances with the gap 5: 0, 2, 10 with the first as reference give 0, 5, 10; with
// the middle one the first moves to -3; of two at the same distance the first in sorted order
// keeps its place. Shifts are the moves divided by the plot scale.
TEST_F(DimAlign, ShiftsTable) {
    const struct {
        std::vector<double> d;
        int ref;
        std::vector<double> aligned;
    } cases[] = {
        {{0, 2, 10}, 0, {0, 5, 10}}, {{0, 2, 10}, 1, {-3, 2, 10}}, {{10, 0, 2}, 2, {10, -3, 2}},
        {{5, 5}, 1, {5, 10}},        {{5, 5}, 0, {5, 10}},         {{0, 1, 2, 3}, 3, {-12, -7, -2, 3}},
    };
    for (double s : {1e-3, 1.0, 1e7})
        for (double plot : {1.0, 2.0})
            for (const auto& c : cases) {
                SCOPED_TRACE(testing::Message() << "scale " << s << " plot " << plot << " ref " << c.ref);
                CZlBase db;
                CZlEntGrp* g = db.thisEntGrpRoot();
                std::vector<double> xs;
                for (double d : c.d) xs.push_back(d * s);
                const std::vector<int> list = put(g, xs);
                const int n = int(list.size());
                std::vector<double> shifts(size_t(n), 99.0);
                CZlEntGrp::s_ckGetAlignDimoArrayShiftsH(5 * s, {1, 0}, g->ckGetEntData(), c.ref, n, list.data(),
                                                        shifts.data(), plot);
                for (int i = 0; i < n; ++i)
                    EXPECT_NEAR(shifts[size_t(i)], (c.aligned[size_t(i)] - c.d[size_t(i)]) * s / plot, 1e-9 * s) << i;
            }
}

// The alignment direction is the perpendicular of the leader that points to positive y; a
// vertical leader gives (1, 0).
TEST_F(DimAlign, Direction) {
    const double h = std::sqrt(0.5);
    const struct {
        tagDVT2D leader, dir;
    } cases[] = {
        {{0, 1}, {1, 0}}, {{0, -1}, {1, 0}}, {{h, h}, {-h, h}}, {{-h, h}, {h, h}}, {{h, -h}, {h, h}}, {{1, 0}, {0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.leader.x << " " << c.leader.y);
        CZlBase db;
        CZlEntGrp* g = db.thisEntGrpRoot();
        const std::vector<int> list = put(g, {3, 8});
        for (int i : list) {
            _CZlDimo& r = dynamic_cast<CZlDimo*>(g->ckGetEntAt(i))->m_dimo;
            r.pts[5] = {1, 1};
            r.pts[4] = {1 + 4 * c.leader.x, 1 + 4 * c.leader.y};
        }
        tagDVT2D dir{0, 0};
        ASSERT_EQ(CZlEntGrp::s_ckGetDimoAlignDir(g->ckGetEntData(), 2, list.data(), &dir, list[1]), 1);
        EXPECT_NEAR(dir.x, c.dir.x, 1e-12);
        EXPECT_NEAR(dir.y, c.dir.y, 1e-12);
    }
    // Without a leader and without the fallback direction there is none.
    CZlBase db;
    CZlEntGrp* g = db.thisEntGrpRoot();
    const std::vector<int> list = put(g, {3});
    _CZlDimo& r = dynamic_cast<CZlDimo*>(g->ckGetEntAt(0))->m_dimo;
    r.pts[4] = r.pts[5] = r.pts[7] = r.pts[3];
    tagDVT2D dir{0, 0};
    EXPECT_EQ(CZlEntGrp::s_ckGetDimoAlignDir(g->ckGetEntData(), 1, list.data(), &dir, -1), 0);
}

// The whole edit: the dimensions that can be aligned with the selected one, the gap from its
// font (and the text offset unless the ordinate mode bit is set) at the plot scale, undo and
// redo of the shift values, and the selection afterwards.
TEST_F(DimAlign, AlignUndoAndRedo) {
    const std::vector<int> list = put(root(), {0, 2, 10});
    // Another origin: not alignable.
    CZlDimo* other = makeChainDimo(root(), 4);
    other->m_dimo.pts[0] = {1, 1};
    root()->ckInc(other, 1, 0, nullptr);
    root()->ckIncSel(1);
    EXPECT_EQ(root()->ckIsDimoAlignAble(), 1);
    int ref = -1;
    CKIntAr all;
    ASSERT_EQ(root()->ckGetAllAlignAbleDimo(ref, all), 3);
    EXPECT_EQ(ref, 1);
    EXPECT_FALSE(all.kIsThere(3));
    env()->m_dwFlag &= ~DWORD(CZlEnv::F_DIMORDD);
    env()->ckSetPScale(-1, 2.0, "1/2");
    dimoAt(1)->m_dimo.shiftLength = 1.5;
    dimoAt(1)->m_dimo.overshoot = 2.5;
    ASSERT_EQ(root()->ckCmdAlignDimo(ref, all, 0, 1), 1);
    // Gap (3.5 + 1 + 1) x 2 = 11: 2 stays, 10 goes to 13, 0 to -9.
    const double want[3] = {-9.0 / 2, 0.0, 3.0 / 2};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(dimoAt(i)->m_dimo.shiftHeight, want[i], 1e-12);
        EXPECT_EQ(dimoAt(i)->m_dimo.shiftLength, 1.5);
        EXPECT_EQ(dimoAt(i)->m_dimo.overshoot, 2.5);
        EXPECT_TRUE(dimoAt(i)->ckIsSelected());
    }
    EXPECT_EQ(root()->ckGetSelCn(), 3);
    // The shift lines end at the aligned places: -9, 2 and 13 along x.
    const double at[3] = {-9, 2, 13};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(dimoAt(i)->m_dimo.pts[6].x, at[i], 1e-9) << i;
    ASSERT_EQ(undo(), 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(dimoAt(i)->m_dimo.shiftHeight, 0.0);
    EXPECT_EQ(dimoAt(0)->m_dimo.shiftLength, 1.0);
    EXPECT_EQ(dimoAt(0)->m_dimo.overshoot, 2.0);
    ASSERT_EQ(redo(), 1);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(dimoAt(i)->m_dimo.shiftHeight, want[i], 1e-12);
    // Fewer than two dimensions: nothing recorded.
    const int steps = base.ckGetCmdCn();
    CKIntAr one;
    one.kInc(0);
    EXPECT_EQ(root()->ckCmdAlignDimo(0, one, 0, 0), 0);
    EXPECT_EQ(base.ckGetCmdCn(), steps);
}

} // namespace dimchain_align
