// Section erase (1022): the stretch between the nearest crossings erased (keep mode or Ctrl:
// only it stays), a tangent circle and a lone entity erased whole (kept in keep mode), the
// cutter filters, line mode in one undo step, and no undo step when nothing could be erased.

#include "opreshape_support.h"

#include "cmd/ops/edit/op_clip_section.h"
#include "db/core/int_array.h"
#include "db/geom/ptrk_grp.h"

#include <algorithm>
#include <vector>

namespace {

using reshapetest::ReshapeTest;
using reshapetest::kPi;
using reshapetest::lineIs;

struct Seg {
    tagDVT2D a, b;
};

// Gives the section tests construction lines, a started command with a known cutter filter and
// keep mode, and a view of the drawing reduced to the pieces on y = 0. The targets lie on that
// axis and the cutters cross it, so the pieces left over can be compared without the cutters.
class SectionTest : public ReshapeTest {
protected:
    // An ordinary line but for the CLINE flag, which is what the cutter filters go by.
    int addCLine(const tagDVT2D& a, const tagDVT2D& b) {
        auto* l = new CZlLine(_CZlEntAttr(), a, b);
        l->m_wLayer = 1;
        l->m_byLType = 1;
        l->m_wFlag = WORD(l->m_wFlag | _CZlEntAttr::CLINE);
        return addEnt(l);
    }
    // The lines of the drawing lying on y = 0, as segments from left to right.
    std::vector<Seg> onXAxis() const {
        std::vector<Seg> out;
        for (int i = 0; i < entityCount(); ++i)
            if (auto* l = dynamic_cast<CZlLine*>(entity(i)); l && std::fabs(l->vt[0].y) < 1e-9 && std::fabs(l->vt[1].y) < 1e-9) {
                Seg s{l->vt[0], l->vt[1]};
                // A piece may run in either direction after a cut, so its ends are ordered here
                // and the pieces sorted below. Callers can then compare by index.
                if (s.a.x > s.b.x) std::swap(s.a, s.b);
                out.push_back(s);
            }
        std::sort(out.begin(), out.end(), [](const Seg& p, const Seg& q) { return p.a.x < q.a.x; });
        return out;
    }
    // Cutter 0, 1 or 2 becomes option code 101, 102 or 103. Returns null when the command does not
    // start, so callers assert the result first.
    CKOpClipSection* startSection(int cutter = 0, bool keep = false) {
        auto* op = startRow<CKOpClipSection>(ID_EDIT_CLIPENT_SECTDEL);
        if (!op) return nullptr;
        op->ckSetCmdValue(101 + cutter, 0.0, 0);
        // The button toggles, so it is clicked only when the mode differs from the wanted one. The
        // result then does not depend on the mode the command starts in.
        if (keep != bool(op->m_bKeep)) clickBar(25);
        EXPECT_EQ(op->m_bKeep, int(keep));
        return op;
    }
};

TEST_F(SectionTest, LineStretchBetweenCuttersTable) {
    // With cutters at 3 and 7 and a pick at 5, the stretch 3 to 7 goes, and 0 to 3 and 7 to 10
    // stay. With one cutter at 3 and a pick at 6, the stretch runs on to the free end at 10, so
    // only 0 to 3 stays.
    struct Case {
        const char* what;
        std::vector<double> cutters; // x of vertical cutters through y = 0
        double pick;
        bool keep, ctrl;
        std::vector<std::pair<double, double>> left; // what stays on y = 0
    } cases[] = {
        {"between two cutters", {3, 7}, 5, false, false, {{0, 3}, {7, 10}}},
        {"keep: only the middle stays", {3, 7}, 5, true, false, {{3, 7}}},
        {"Ctrl keeps for the click", {3, 7}, 5, false, true, {{3, 7}}},
        {"crossed once, picked left", {3}, 1, false, false, {{3, 10}}},
        {"crossed once, picked right", {3}, 6, false, false, {{0, 3}}},
        {"crossed once, keep", {3}, 6, true, false, {{3, 10}}},
        {"lone line is erased whole", {}, 5, false, false, {}},
        {"lone line is kept in keep mode", {}, 5, true, false, {{0, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearDrawing();
        addLine({0, 0}, {10, 0});
        for (double x : c.cutters) addLine({x, -2}, {x, 2});
        auto* op = startSection(0, c.keep);
        ASSERT_NE(op, nullptr);
        const int steps = undoSteps();
        clickAt({c.pick, 0}, Qt::LeftButton, c.ctrl ? Qt::ControlModifier : Qt::NoModifier);
        const std::vector<Seg> got = onXAxis();
        // Fatal, because the loop below indexes both lists by the same number.
        ASSERT_EQ(got.size(), c.left.size());
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_NEAR(got[k].a.x, c.left[k].first, 1e-9);
            EXPECT_NEAR(got[k].b.x, c.left[k].second, 1e-9);
        }
        // False only for the lone line in keep mode, where the whole of 0 to 10 stays. That click
        // must not add an undo step.
        const bool changed = !(c.left.size() == 1 && c.left[0].first == 0 && c.left[0].second == 10);
        EXPECT_EQ(undoSteps() > steps, changed);
        // One undo gives the whole line back.
        if (changed) undo();
        // Back at the starting count after a single undo, which shows that the erase was exactly
        // one step.
        EXPECT_EQ(undoSteps(), steps);
        ASSERT_EQ(onXAxis().size(), 1u);
        EXPECT_TRUE(lineIs(entity(0), {0, 0}, {10, 0}));
    }
}

TEST_F(SectionTest, TangentCircleIsErasedWholeAndKeptInKeepMode) {
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        clearDrawing();
        addCircle({5, 5}, 2.0);
        // Touches the circle only at its lowest point, (5, 3). A single contact bounds no stretch,
        // so the pick at the top takes the whole circle, or keeps it whole in keep mode.
        addLine({0, 3}, {10, 3});
        auto* op = startSection(0, keep);
        ASSERT_NE(op, nullptr);
        clickAt({5, 7});
        EXPECT_EQ(entityCount(), keep ? 2 : 1);
    }
}

TEST_F(SectionTest, CircleCrossedTwiceLosesTheArcHoldingThePick) {
    addCircle({5, 5}, 2.0);
    // Passes through the centre and cuts the circle at (3, 5) and (7, 5), so the pick at (5, 7)
    // lies on the upper half.
    addLine({0, 5}, {10, 5});
    auto* op = startSection();
    ASSERT_NE(op, nullptr);
    clickAt({5, 7});
    ASSERT_EQ(entityCount(), 2);
    CZlArc* arc = arcAt(0) ? arcAt(0) : arcAt(1);
    ASSERT_NE(arc, nullptr);
    // The lower half stays.
    EXPECT_NEAR(arc->ckCalLength(), 2 * kPi, 1e-9);
    // Both halves have the same length, so only the middle point tells which one was left.
    tagDVT2D mid[4]{};
    ASSERT_GT(arc->ckGetMiddleVts(mid), 0);
    EXPECT_TRUE(reshapetest::near(mid[0], {5, 3}, 1e-9));
}

TEST_F(SectionTest, CutterFiltersChooseRealOrConstructionLines) {
    // The construction line stands at 3 and the real one at 7, with the pick at 1. Filter 0 takes
    // both kinds and stops at 3, filter 1 takes real lines only and reaches 7, filter 2 takes
    // construction lines only and stops at 3.
    struct Case {
        int cutter;
        double leftFrom;
    } cases[] = {{0, 3}, {1, 7}, {2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cutter);
        clearDrawing();
        addLine({0, 0}, {10, 0});
        addCLine({3, -2}, {3, 2});
        addLine({7, -2}, {7, 2});
        auto* op = startSection(c.cutter);
        ASSERT_NE(op, nullptr);
        clickAt({1, 0});
        const std::vector<Seg> got = onXAxis();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_NEAR(got[0].a.x, c.leftFrom, 1e-9);
        EXPECT_NEAR(got[0].b.x, 10, 1e-9);
    }
}

TEST_F(SectionTest, LineModeErasesAroundEachCrossingInOneStep) {
    // The picking segment at x = 4 crosses this circle and the line y = 8, but not the line x = 6.
    // That line meets the circle once, so the circle goes whole, and it cuts y = 8 at 6, so 0 to 6
    // goes and 6 to 10 stays.
    addCircle({5, 5}, 1.5);
    addLine({0, 8}, {10, 8});
    addLine({6, 6}, {6, 10});
    auto* op = startSection();
    ASSERT_NE(op, nullptr);
    op->ckSetCmdValue(107, 0.0, 0);
    ASSERT_EQ(op->m_bLine, 1);
    const int steps = undoSteps();
    clickAt({4, 2});
    EXPECT_EQ(op->ckGetPoint(), 1);
    clickAt({4, 9});
    EXPECT_EQ(op->ckGetPoint(), 0);
    ASSERT_EQ(entityCount(), 2);
    EXPECT_GE(findLine({6, 8}, {10, 8}), 0);
    keepViewPng("reshape_section_line_mode.png");
    EXPECT_GE(findLine({6, 6}, {6, 10}), 0);
    // One undo must bring back both the circle and the full line.
    undo();
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(entityCount(), 3);
    EXPECT_GE(findLine({0, 8}, {10, 8}), 0);
}

TEST_F(SectionTest, AnEraseThatCutsNothingLeavesNoStep) {
    const int line = addLine({0, 0}, {10, 0});
    const int cutter = addLine({5, -2}, {5, 2});
    CZlEntGrp* grp = group();
    // Registers the stretch directly, without a click, so that its entity can be deleted before
    // the erase runs.
    ASSERT_EQ(CKOpClipSection::ckAddStretchTracks(grp, entity(cutter), cutter, {5, -2}, {5, -1}, {5, 0}, 0), 1);
    // The tracked entity is gone meanwhile: the clip finds nothing to erase.
    CKIntAr gone;
    gone.kInc(cutter);
    ASSERT_TRUE(grp->ckCmdDel(&gone, 0, nullptr, 0));
    // Read after the deletion, so that only a step left by the erase itself would count.
    const int steps = undoSteps();
    CKDReg2D region;
    region.kPreReg();
    EXPECT_EQ(CKOpClipSection::ckEraseTrackedStretch(grp, &region), 0);
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(entityCount(), 1);
    EXPECT_TRUE(lineIs(entity(line), {0, 0}, {10, 0}));
    // The track list must be empty even after an erase that did nothing, or the next one would
    // start with old tracks.
    EXPECT_EQ(grp->thisPtrkGrpFree()->ckGetCn(), 0);
}

} // namespace
