// Equal pitch of layered dimensions: the selected dimensions parallel to the clicked base end
// whole pitches from its line in one undo step; other directions keep their spans; the
// joined layers of a half dimension; bases that do nothing; a failing span change that
// leaves the drawing and the history as they were.

#include "seldimpitch_support.h"

#include "cmd/ops/edit/dim_lay_chain.h"
#include "db/core/line.h"

#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <random>

namespace seldimpitch_align {

using namespace dimpitchtest;

class DimPitch : public PitchTest {};

TEST_F(DimPitch, LayeredStackEndsWholePitchesFromTheBaseInOneStep) {
    setScale(7.0, {18.0, 14.0});
    const int a = addDiml({0, 0}, {10, 0}, 10, 0);  // line y = 10 (innermost)
    const int b = addDiml({0, 0}, {20, 0}, 10, 5);  // y = 15
    const int c = addDiml({0, 0}, {30, 0}, 10, 17); // y = 27
    const int v = addDiml({-5, 0}, {-5, 30}, 5, 3); // vertical
    const int o = addDiml({40, 0}, {50, 10}, 5, 2); // oblique
    CKOpSelDim* op = selectByWindow({-25, -8}, {62, 42});
    ASSERT_NE(op, nullptr);
    ASSERT_EQ(group()->ckGetSelCn(), 5);
    const double vSpan = spanOf(v), oSpan = spanOf(o);
    const tagDVT2D vEnd = dynamic_cast<CZlDiml*>(entity(v))->m_diml.pts[4];
    const int steps = undoSteps();

    ASSERT_TRUE(op->ckAlignLayDims(8.0, a));
    EXPECT_NEAR(offsetOf(a), 10.0, 1e-9);
    EXPECT_NEAR(offsetOf(b), 18.0, 1e-9);
    EXPECT_NEAR(offsetOf(c), 26.0, 1e-9);
    EXPECT_DOUBLE_EQ(spanOf(v), vSpan);
    EXPECT_DOUBLE_EQ(spanOf(o), oSpan);
    EXPECT_EQ(dynamic_cast<CZlDiml*>(entity(v))->m_diml.pts[4].x, vEnd.x);
    EXPECT_TRUE(modified());
    spin(20);
    view->grab().save(tvtest::artifactPath(QStringLiteral("seldimpitch_stack.png")));

    // One undo takes the whole alignment back; one redo makes it again.
    doc->ckOnEditUndo(nullptr);
    spin(0);
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_NEAR(offsetOf(b), 15.0, 1e-9);
    EXPECT_NEAR(offsetOf(c), 27.0, 1e-9);
    doc->ckOnEditRedo(nullptr, nullptr);
    spin(0);
    EXPECT_NEAR(offsetOf(b), 18.0, 1e-9);
    EXPECT_NEAR(offsetOf(c), 26.0, 1e-9);
    EXPECT_NEAR(offsetOf(a), 10.0, 1e-9);
}

TEST_F(DimPitch, SameLayerDimensionsShareALineOnlyWhenTheyTouch) {
    const struct {
        const char* name;
        double bFrom, bTo;
        bool shared;
    } rows[] = {
        {"apart", 20, 30, false},
        {"touching", 10, 20, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        clearDrawing();
        const int c = addDiml({0, 0}, {30, 0}, 10, 10);         // y = 20, the root and base
        const int a = addDiml({0, 0}, {10, 0}, 10, 0);          // y = 10
        const int b = addDiml({r.bFrom, 0}, {r.bTo, 0}, 10, 0); // y = 10
        CKOpSelDim* op = selectAllDims();
        ASSERT_NE(op, nullptr);
        ASSERT_TRUE(op->ckAlignLayDims(6.0, c));
        EXPECT_NEAR(offsetOf(c), 20.0, 1e-9);
        EXPECT_NEAR(offsetOf(a), 14.0, 1e-9);
        EXPECT_NEAR(offsetOf(b), r.shared ? 14.0 : 8.0, 1e-9);
    }
}

TEST_F(DimPitch, StoredKind44IsAStandardBase) {
    const int a = addDiml({0, 0}, {10, 0}, 10, 0, 44);
    const int b = addDiml({0, 0}, {20, 0}, 10, 3, 44);
    CKOpSelDim* op = selectAllDims();
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(op->ckAlignLayDims(5.0, a));
    EXPECT_NEAR(offsetOf(b), 15.0, 1e-9);
}

TEST_F(DimPitch, MembersBeyondTheRootsEndStackOnTheirOwn) {
    // r is the root; m continues it from its end point; x lies beyond r's second end, reached
    // only through m.
    const int r = addDiml({0, 0}, {30, 0}, 10, 20);  // y = 30
    const int m = addDiml({30, 0}, {35, 0}, 10, 10); // y = 20
    const int x = addDiml({35, 0}, {50, 0}, 10, 0);  // y = 10
    selectAllDims();
    CKDimLayChainSet set;
    ASSERT_TRUE(set.ckBuild(group(), r, CKDimLayChainSet::s_ckGetCandidates(group(), r)));
    ASSERT_EQ(set.m_aChain.size(), 1u);
    const CKDimLayChain& chain = *set.m_aChain[0];
    EXPECT_EQ(chain.m_nRoot, r);
    EXPECT_EQ(chain.ckListOf(m), 0);
    EXPECT_EQ(chain.ckListOf(x), 2);
    EXPECT_EQ(chain.ckLayerOf(m), -1);
    EXPECT_EQ(chain.ckLayerOf(x), -1);
    // From x as base its list becomes the first: m lies on x's level, r one pitch out.
    ASSERT_TRUE(set.ckBuild(group(), x, CKDimLayChainSet::s_ckGetCandidates(group(), x)));
    EXPECT_EQ(set.m_aChain[0]->ckListOf(x), 0);
    EXPECT_EQ(set.m_aChain[0]->ckListOf(m), 2);

    CKOpSelDim* op = modifyCommand();
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(op->ckAlignLayDims(7.0, r));
    EXPECT_NEAR(offsetOf(m), 23.0, 1e-9);
    EXPECT_NEAR(offsetOf(x), 23.0, 1e-9);
    doc->ckOnEditUndo(nullptr);
    spin(0);
    ASSERT_NEAR(offsetOf(x), 10.0, 1e-9);
    op = selectAllDims();
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(op->ckAlignLayDims(7.0, x));
    EXPECT_NEAR(offsetOf(x), 10.0, 1e-9);
    EXPECT_NEAR(offsetOf(m), 10.0, 1e-9);
    EXPECT_NEAR(offsetOf(r), 17.0, 1e-9);
}

TEST_F(DimPitch, ChainsAndLayerNumbers) {
    // Two stacks apart: each its own chain, rooted at its longest dimension, the shorter one
    // a layer inwards.
    const int a = addDiml({0, 0}, {10, 0}, 10, 0);
    const int b = addDiml({0, 0}, {20, 0}, 10, 6);
    const int e = addDiml({100, 0}, {110, 0}, 10, 0);
    const int f = addDiml({100, 0}, {130, 0}, 10, 3);
    const int line = addLine({0, -20}, {10, -20});
    selectAllDims();
    const std::vector<int> cands = CKDimLayChainSet::s_ckGetCandidates(group(), a);
    EXPECT_EQ(cands, (std::vector<int>{a, b, e, f}));
    CKDimLayChainSet set;
    ASSERT_TRUE(set.ckBuild(group(), a, cands));
    ASSERT_EQ(set.m_aChain.size(), 2u);
    ASSERT_GE(set.m_nBaseChain, 0);
    const CKDimLayChain& mine = *set.m_aChain[size_t(set.m_nBaseChain)];
    EXPECT_EQ(mine.m_nRoot, b);
    EXPECT_EQ(mine.ckLayerOf(a), -1);
    const CKDimLayChain& other = *set.m_aChain[size_t(1 - set.m_nBaseChain)];
    EXPECT_EQ(other.m_nRoot, f);
    EXPECT_EQ(other.ckLayerOf(e), -1);
    // Not a candidate: the base is no linear dimension.
    EXPECT_TRUE(CKDimLayChainSet::s_ckGetCandidates(group(), line).empty());
    EXPECT_FALSE(set.ckBuild(group(), line, cands));
}

TEST_F(DimPitch, HalfDimensionBaseSpacesItsJoinedLayers) {
    // A join of three half dimensions of kind 5 on layers 1, 2 and 3.
    const int h1 = add(makeDims(group(), {0, 0}, {10, 0}, 5, 4, 5, 2, 1));
    const int h2 = add(makeDims(group(), {0, 0}, {20, 0}, 5, 12, 5, 3, 2));
    const int h3 = add(makeDims(group(), {0, 0}, {30, 0}, 5, 30, 5, 3, 3));
    CKOpSelDim* op = selectAllDims();
    ASSERT_NE(op, nullptr);
    const int steps = undoSteps();
    ASSERT_TRUE(op->ckAlignLayDims(7.0, h2));
    EXPECT_DOUBLE_EQ(spanOf(h1), 5.0);
    EXPECT_DOUBLE_EQ(spanOf(h2), 12.0);
    EXPECT_DOUBLE_EQ(spanOf(h3), 19.0);
    doc->ckOnEditUndo(nullptr);
    spin(0);
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_DOUBLE_EQ(spanOf(h1), 4.0);
    EXPECT_DOUBLE_EQ(spanOf(h3), 30.0);
}

TEST_F(DimPitch, UnsuitableBasesChangeNothing) {
    addDiml({0, 0}, {10, 0}, 10, 0);
    addDiml({0, 0}, {20, 0}, 10, 6);
    const int half18 = add(makeDims(group(), {0, 0}, {15, 0}, 5, 9, 18, 0, 1));
    const int run = addDiml({0, 0}, {25, 0}, 10, 12, 3);
    const int line = addLine({0, -20}, {10, -20});
    CKOpSelDim* op = selectAllDims();
    ASSERT_NE(op, nullptr);
    const std::string before = dimShot(group());
    const int steps = undoSteps();
    for (int base : {half18, run, line, -1, entityCount()}) {
        SCOPED_TRACE(base);
        EXPECT_FALSE(op->ckAlignLayDims(8.0, base));
        EXPECT_EQ(dimShot(group()), before);
        EXPECT_EQ(undoSteps(), steps);
    }
    // A pitch that is no number does nothing either.
    EXPECT_FALSE(op->ckAlignLayDims(std::nan(""), 0));
    EXPECT_EQ(dimShot(group()), before);
}

TEST_F(DimPitch, FailedSpanChangeLeavesDrawingAndHistory) {
    const int a = addDiml({0, 0}, {10, 0}, 10, 0);
    const int b = addDiml({0, 0}, {20, 0}, 10, 6);
    const int e = addDiml({100, 0}, {110, 0}, 10, 0);
    const int f = addDiml({100, 0}, {130, 0}, 10, 3);
    // Something to redo: a line drawn and taken back.
    addLine({0, -20}, {10, -20});
    const int count = entityCount();
    doc->ckOnEditUndo(nullptr);
    spin(0);
    ASSERT_EQ(entityCount(), count - 1);
    CKOpSelDim* op = selectAllDims();
    ASSERT_NE(op, nullptr);
    const std::string before = dimShot(group());
    const int steps = undoSteps();
    ASSERT_EQ(redoSteps(), 1);
    // The first change (the base's chain) or the second one (the other chain) fails.
    for (int failing : {1, 2}) {
        SCOPED_TRACE(failing);
        {
            FailNthSpanRecord fail(failing);
            EXPECT_FALSE(op->ckAlignLayDims(8.0, a));
            EXPECT_GE(FailNthSpanRecord::calls(), failing);
        }
        EXPECT_EQ(dimShot(group()), before);
        EXPECT_EQ(undoSteps(), steps);
        EXPECT_EQ(redoSteps(), 1);
    }
    // What could be redone before is still the line.
    doc->ckOnEditRedo(nullptr, nullptr);
    spin(0);
    EXPECT_EQ(entityCount(), count);
    EXPECT_EQ(dimShot(group()), before);

    // Without the failure: the base's stack from the base, the other from its outermost.
    op = selectAllDims();
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(op->ckAlignLayDims(8.0, a));
    EXPECT_NEAR(offsetOf(a), 10.0, 1e-9);
    EXPECT_NEAR(offsetOf(b), 18.0, 1e-9);
    EXPECT_NEAR(offsetOf(f), 13.0, 1e-9);
    EXPECT_NEAR(offsetOf(e), 5.0, 1e-9);
}

TEST_F(DimPitch, RandomStacksKeepTheirOrderOnEqualPitches) {
    std::mt19937 rng(5);
    for (double s : {1e-3, 1.0, 1e7}) {
        base()->ckGetCZlEnv()->ckSetPScaleEx(s);
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE(testing::Message() << "scale " << s << " round " << round);
            clearDrawing();
            const int n = 2 + int(rng() % 7);
            std::vector<int> dims;
            std::vector<double> lengths, spans;
            for (int k = 0; k < n; ++k) {
                lengths.push_back(5 + 5 * k + std::uniform_real_distribution<double>(0, 4)(rng));
                spans.push_back(3 * k + std::uniform_real_distribution<double>(0, 2.5)(rng));
            }
            std::shuffle(spans.begin(), spans.end(), rng);
            for (int k = 0; k < n; ++k)
                dims.push_back(addDiml({0, 0}, {lengths[k] * s, 0}, 10 * s, spans[k]));
            const int baseAt = int(rng() % n);
            const double pitch = std::uniform_real_distribution<double>(0.5, 12)(rng);
            CKOpSelDim* op = selectAllDims();
            ASSERT_NE(op, nullptr);
            std::vector<int> order(dims);
            std::sort(order.begin(), order.end(), [&](int a, int b) { return offsetOf(a) < offsetOf(b); });
            const double baseLine = offsetOf(dims[size_t(baseAt)]);
            const auto basePos = std::find(order.begin(), order.end(), dims[size_t(baseAt)]) - order.begin();
            ASSERT_TRUE(op->ckAlignLayDims(pitch, dims[size_t(baseAt)]));
            for (size_t k = 0; k < order.size(); ++k)
                EXPECT_NEAR(offsetOf(order[k]), baseLine + (double(k) - double(basePos)) * pitch * s,
                            1e-9 * s * 100);
        }
    }
}

// The stack at paper scales from 1e-3 to 1e7, along x, upside down and turned by 30 and 250
// degrees, with one dimension measured the other way round.
class DimPitchScale : public PitchTest, public ::testing::WithParamInterface<double> {};

TEST_P(DimPitchScale, StackAtScale) {
    const double s = GetParam();
    base()->ckGetCZlEnv()->ckSetPScaleEx(s);
    for (double deg : {0.0, 30.0, 180.0, 250.0}) {
        SCOPED_TRACE(deg);
        clearDrawing();
        const double t = deg * 0.017453292519943295;
        const tagDVT2D u{std::cos(t), std::sin(t)}, n{-u.y, u.x};
        auto at = [&](double x) { return tagDVT2D{u.x * x * s, u.y * x * s}; };
        const int a = addDiml(at(0), at(10), 10 * s, 0);
        const int b = addDiml(at(20), at(0), -10 * s, 5); // measured backwards
        const int c = addDiml(at(0), at(30), 10 * s, 17);
        CKOpSelDim* op = selectAllDims();
        ASSERT_NE(op, nullptr);
        auto pos = [&](int i) {
            const tagDVT2D p = dynamic_cast<CZlDiml*>(entity(i))->m_diml.pts[4];
            return p.x * n.x + p.y * n.y;
        };
        ASSERT_NEAR(pos(b), 15 * s, 1e-9 * s);
        ASSERT_TRUE(op->ckAlignLayDims(8.0, a));
        EXPECT_NEAR(pos(a), 10 * s, 1e-9 * s);
        EXPECT_NEAR(pos(b), 18 * s, 1e-9 * s);
        EXPECT_NEAR(pos(c), 26 * s, 1e-9 * s);
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, DimPitchScale, ::testing::Values(1e-3, 1.0, 1e3, 1e7));

} // namespace seldimpitch_align
