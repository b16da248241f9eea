// The dimension modify command's free value move and candidates: a leader placement kept by a
// free move, a value at a leader end that moves without jumping, the outline of a value wider
// than its line, and the end squares of half and angle dimensions. Each runs at paper scales
// from 1/1000 to 1000/1 with the drawing sized to match.

#include "selmod_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/ops/edit/op_sel_dim.h"
#include "db/core/env.h"
#include "db/text/dim.h"
#include "db/text/dim_env.h"
#include "db/text/dima.h"
#include "db/text/diml.h"
#include "db/text/dims.h"
#include "tests/db/dim_kinds_support.h"
#include "tests/db/text_diml_support.h"
#include "tests/db/text_dimrad_support.h"
#include "tests/support/test_env.h"

#include <QImage>

#include <cmath>
#include <vector>

using selmodtest::SelModTest;

namespace {

class SelDimPlace2Test : public SelModTest, public ::testing::WithParamInterface<double> {
protected:
    void SetUp() override {
        SelModTest::SetUp();
        if (HasFatalFailure()) return;
        _CKMVar::_ckInitConsts();
        n = GetParam();
        base()->ckGetCZlEnv()->ckSetPScaleEx(n);
        ASSERT_DOUBLE_EQ(dimenv::plotScale(base()), n);
        setScale(4.0 / n, at(20, 5));
    }
    // A point of the drawing laid out at paper scale 1, sized for the scale in force.
    tagDVT2D at(double x, double y) const { return {x * n, y * n}; }
    int addDim(const tagDVT2D& a, const tagDVT2D& b, const tagDVT2D& line) {
        return add(dimltest::makeDiml(group(), at(a.x, a.y), at(b.x, b.y), at(line.x, line.y)));
    }
    CZlDim* dim(int i) const { return dynamic_cast<CZlDim*>(entity(i)); }
    CKOpSelDim* dimOp() const { return dynamic_cast<CKOpSelDim*>(current()); }
    // Where the value text is anchored: its value point plus its offset.
    tagDVT2D anchor(int i) const {
        const tagDVT2D v = *dim(i)->ckGetVtVal();
        const _CZlFont& f = dim(i)->m_strAttr.m_font;
        return {v.x + f.m_dRefOffX * n, v.y + f.m_dRefOffY * n};
    }
    void valueBox(int i, tagDVT2D* box) const {
        const tagDVT2D v = *dim(i)->ckGetVtVal();
        dim(i)->ckCalDimTextBox(group(), &v, 0, box);
    }
    tagDVT2D valueCentre(int i) const {
        tagDVT2D b[4];
        valueBox(i, b);
        return {(b[0].x + b[1].x + b[2].x + b[3].x) / 4, (b[0].y + b[1].y + b[2].y + b[3].y) / 4};
    }
    void dragValue(const tagDVT2D& from, const tagDVT2D& to) {
        pressAt(from);
        for (int k = 1; k <= 4; ++k) moveTo({from.x + (to.x - from.x) * k / 4, from.y + (to.y - from.y) * k / 4});
        releaseAt(to);
        spin(0);
    }
    void command(UINT id) {
        doc->OnCmdMsg(id, CN_COMMAND, nullptr);
        spin(0);
    }
    void undo() { command(ID_EDIT_UNDO); }
    void expectNear(const tagDVT2D& p, const tagDVT2D& q, double tol) {
        EXPECT_NEAR(p.x, q.x, tol);
        EXPECT_NEAR(p.y, q.y, tol);
    }
    // Back steps until the selection state.
    void cancel(CKOpSelDim* op) {
        for (int k = 0; k < 3 && op->ckGetEditKind() != 0; ++k) op->ckBackStep(1);
        EXPECT_EQ(op->ckGetEditKind(), 0);
    }
    // The window as drawn now, kept as a PNG artefact (at paper scale 1 only).
    void keepPicture(const char* name, const tagDVT2D& centre) {
        if (n != 1.0) return;
        setScale(10.0, centre);
        spin(20);
        const QImage image = view->window()->grab().toImage();
        EXPECT_TRUE(image.save(tvtest::artifactPath(QString::fromLatin1(name)), "PNG"));
        setScale(4.0, centre);
        spin(20);
    }
    // One view pixel in drawing units.
    double pixel() const { return n / 4.0; }
    double n = 1.0;
};

double distance(const tagDVT2D& a, const tagDVT2D& b) { return std::hypot(a.x - b.x, a.y - b.y); }

} // namespace

// A value on a free leader (codes 2 and 3) dragged to a free position keeps its leader: the
// leader end follows the value and the code stays. A value whose text does not run along the
// leader's direction becomes arbitrary (1). Either way the value lands where the cursor let go, in one
// undo step.
TEST_P(SelDimPlace2Test, FreeMoveKeepsALeaderWhoseValueRunsAlongIt) {
    struct Case {
        double leaderDx;
        bool turned;
        int code;
    };
    for (const Case c : {Case{15, false, 2}, Case{-15, false, 3}, Case{15, true, 1}, Case{-15, true, 1}}) {
        SCOPED_TRACE(testing::Message() << c.leaderDx << (c.turned ? " turned" : ""));
        resetSelection();
        const double y = 80.0 * entityCount();
        setScale(4.0 / n, at(20, y + 5));
        const int a = addDim({0, y}, {40, y}, {0, y + 10});
        auto* op = dynamic_cast<CKOpSelDim*>(selectWindow(at(-10, y - 20), at(45, y + 20)));
        ASSERT_NE(op, nullptr);
        ASSERT_EQ(group()->ckGetSelCn(), 1);
        command(ID_EDDIM_ANYLIN);
        clickAt(at(30, y + 20));
        clickAt(at(30 + c.leaderDx, y + 25));
        spin(20);
        const int leader = dim(a)->m_dimAttr.m_byLeaderMode;
        ASSERT_EQ(leader, c.leaderDx > 0 ? 2 : 3);
        if (c.turned) {
            // A leader stored without its direction (as older records carry it) whose text
            // runs elsewhere than from the value point to the leader end.
            dynamic_cast<CZlDiml*>(dim(a))->m_diml.leaderDir = {0.0, 0.0};
            dim(a)->m_strAttr.m_font.m_vtDir = {std::cos(0.5), std::sin(0.5)};
            dim(a)->ckCalReg2D(nullptr, group());
        }
        const tagDVT2D from = valueCentre(a), before = anchor(a);
        const tagDVT2D to{from.x + 6 * n, from.y + 9 * n};
        const int steps = undoSteps();
        dragValue(from, to);
        EXPECT_EQ(op->ckGetEditKind(), 1);
        clickAt(at(20, y - 30));
        spin(20);
        EXPECT_EQ(undoSteps(), steps + 1);
        EXPECT_EQ(dim(a)->m_dimAttr.m_byLeaderMode, c.code);
        expectNear(anchor(a), to, pixel());
        if (c.code >= 2) {
            // The leader end stays at the value, one value gap from its anchor.
            const tagDVT2D end = dynamic_cast<CZlDiml*>(dim(a))->m_diml.pts[12];
            EXPECT_NEAR(distance(end, anchor(a)), dimenv::textOffset(base()) * n, 1e-6 * n);
            if (c.code == 2) keepPicture("seldim_place_free_move_keeps_leader.png", at(30, y + 15));
        }
        undo();
        EXPECT_EQ(dim(a)->m_dimAttr.m_byLeaderMode, leader);
        expectNear(anchor(a), before, 1e-9 * n);
    }
}

// A value at a leader end (code 4) moved freely, by a drag and by two clicks, starts from where
// it is: the drag leaves it at the cursor, the clicks move it by their offset. It keeps its code
// while its text runs along the dimension's leader direction; after an earlier upright free
// leader the stored direction differs and the value becomes arbitrary, measured then from the
// line's middle instead of the leader end without a jump.
TEST_P(SelDimPlace2Test, ValueAtALeaderEndMovesWithoutJumping) {
    for (const bool earlierLeader : {false, true}) {
        for (const bool byDrag : {true, false}) {
            SCOPED_TRACE(testing::Message() << (earlierLeader ? "after a free leader" : "plain")
                                            << (byDrag ? " drag" : " clicks"));
            resetSelection();
            const double y = 80.0 * entityCount();
            setScale(4.0 / n, at(20, y + 5));
            const int a = addDim({0, y}, {40, y}, {0, y + 10});
            auto* op = dynamic_cast<CKOpSelDim*>(selectWindow(at(-10, y - 20), at(45, y + 20)));
            ASSERT_NE(op, nullptr);
            ASSERT_EQ(group()->ckGetSelCn(), 1);
            if (earlierLeader) {
                command(ID_EDDIM_ANYLIN);
                // A leader with its text running upwards.
                clickAt(at(30, y + 20));
                clickAt(at(33, y + 32));
                spin(20);
                ASSERT_EQ(dim(a)->m_dimAttr.m_byLeaderMode, 2);
            }
            command(ID_EDDIM_PARPLIN);
            clickAt(at(33, y + 10));
            spin(20);
            ASSERT_EQ(dim(a)->m_dimAttr.m_byLeaderMode, 4);
            const tagDVT2D before = anchor(a);
            ASSERT_GT(before.x, 40 * n);
            const int steps = undoSteps();
            const tagDVT2D shift = at(5, 6);
            tagDVT2D expected{before.x + shift.x, before.y + shift.y};
            if (byDrag) {
                const tagDVT2D from = valueCentre(a);
                const tagDVT2D to{from.x + shift.x, from.y + shift.y};
                dragValue(from, to);
                ASSERT_EQ(op->ckGetEditKind(), 1);
                clickAt(at(20, y - 30));
                expected = to;
            } else {
                command(ID_EDDIM_ANYPOS);
                ASSERT_EQ(op->ckGetEditKind(), 1);
                clickAt(at(50, y + 30));
                clickAt(at(55, y + 36));
            }
            spin(20);
            EXPECT_EQ(undoSteps(), steps + 1);
            EXPECT_EQ(dim(a)->m_dimAttr.m_byLeaderMode, earlierLeader ? 1 : 4);
            expectNear(anchor(a), expected, pixel());
            if (earlierLeader && byDrag) keepPicture("seldim_place_leader_end_moved.png", at(35, y + 10));
        }
    }
}

// A value at least as wide as its short dimension line offers an outline of the line's length
// centred on its box: dragging the value into that outline puts it back (kind 2), into the
// rest of its box it moves freely (kind 1).
TEST_P(SelDimPlace2Test, WideValueOffersAnOutlineOfItsLineLength) {
    const int a = addDim({0, 0}, {1, 0}, {0, 5});
    auto* op = dynamic_cast<CKOpSelDim*>(selectWindow(at(-10, -5), at(12, 20)));
    ASSERT_NE(op, nullptr);
    ASSERT_EQ(group()->ckGetSelCn(), 1);
    auto* l = dynamic_cast<CZlDiml*>(dim(a));
    const double line = distance(l->m_diml.pts[4], l->m_diml.pts[5]);
    tagDVT2D box[4];
    valueBox(a, box);
    const double width = distance(box[0], box[1]);
    ASSERT_GE(width, line);
    const tagDVT2D c = valueCentre(a);
    const tagDVT2D u{(box[1].x - box[0].x) / width, (box[1].y - box[0].y) / width};
    const tagDVT2D up{(box[3].x - box[0].x) / 4, (box[3].y - box[0].y) / 4};
    // In the box beyond the outline (and above the end squares), and inside the outline.
    const double beyond = line / 2 + (width - line) / 4;
    const tagDVT2D outside{c.x + u.x * beyond + up.x, c.y + u.y * beyond + up.y};
    const tagDVT2D inside{c.x + u.x * line / 4 + up.x, c.y + u.y * line / 4 + up.y};

    dragValue(c, inside);
    EXPECT_EQ(op->ckGetCandidateCount(), 3);
    EXPECT_EQ(op->ckCandidateAt(inside), 0);
    EXPECT_EQ(op->ckCandidateAt(outside), -1);
    EXPECT_EQ(op->ckGetEditKind(), 2);
    cancel(op);
    dragValue(c, outside);
    EXPECT_EQ(op->ckGetEditKind(), 1);
    if (n == 1.0) {
        setScale(40.0, c);
        spin(20);
        const QImage image = view->window()->grab().toImage();
        EXPECT_TRUE(image.save(tvtest::artifactPath(QStringLiteral("seldim_place_wide_value.png")), "PNG"));
        setScale(4.0, c);
    }
    cancel(op);
}

// The end squares: a half dimension offers one at the terminal end of its line, angle and
// arc-length dimensions one at each end of their arc; a drag onto one starts the parallel
// leader for angles and the free move for the half dimension. Without the symmetric position
// the last square takes the place of the symmetric outline.
TEST_P(SelDimPlace2Test, EndSquaresOfHalfAndAngleDimensions) {
    struct Case {
        int dimKind;
        int modeStd;
        int count;
        int firstAt, secondAt; // candidate indices of the squares (-1 none)
        int kind;              // a drag onto the first square starts
    };
    const Case cases[] = {
        {5, 3, 3, 2, -1, 1}, {5, 0, 2, 1, -1, 1}, {8, 0, 4, 2, 3, 4}, {8, 3, 3, 2, 1, 4}, {15, 0, 4, 2, 3, 4},
    };
    for (const Case c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.dimKind << " mode " << c.modeStd);
        resetSelection();
        dimenv::setModeStd(base(), c.modeStd);
        const tagDVT2D origin = at(0, 100.0 * entityCount());
        setScale(4.0 / n, origin);
        const auto o = [&](double x, double y) { return tagDVT2D{origin.x + x * n, origin.y + y * n}; };
        // The half dimension's span is a paper length: 2 at any scale.
        const int d = add(c.dimKind == 5 ? dimradtest::makeDims(group(), o(0, 0), o(10, 0), o(0, -4), {1, 0}, 2.0,
                                                                  o(0, -4), 5)
                                         : tvtest::dimKindAt(group(), c.dimKind == 8 ? 4 : 6, n, origin));
        ASSERT_EQ(dim(d)->m_dimAttr.m_byKind, c.dimKind);
        auto* op = dynamic_cast<CKOpSelDim*>(selectWindow(o(-20, -20), o(20, 20)));
        ASSERT_NE(op, nullptr);
        ASSERT_EQ(group()->ckGetSelCn(), 1);
        std::vector<tagDVT2D> ends;
        if (auto* h = dynamic_cast<CZlDims*>(dim(d))) ends = {h->m_dims.pts[4]};
        if (auto* g = dynamic_cast<CZlDima*>(dim(d))) ends = {g->m_dima.pts[3], g->m_dima.pts[4]};
        ASSERT_EQ(ends.size(), c.secondAt < 0 ? 1u : 2u);
        // Pressed inside the value box away from the dimension line (a press within reach of
        // the line grabs the line).
        tagDVT2D from = valueCentre(d);
        if (auto* g = dynamic_cast<CZlDima*>(dim(d))) {
            double r = 0.0;
            const tagDVT2D c = g->ckGetVtNtCent(&r);
            tagDVT2D b[4];
            valueBox(d, b);
            const tagDVT2D mid = from;
            double best = -1.0;
            for (const tagDVT2D& corner : b) {
                const tagDVT2D q{mid.x + (corner.x - mid.x) * 0.8, mid.y + (corner.y - mid.y) * 0.8};
                const double off = std::fabs(std::hypot(q.x - c.x, q.y - c.y) - r);
                if (off > best) best = off, from = q;
            }
        }
        pressAt(from);
        spin(0);
        ASSERT_EQ(op->ckGetDragPart(), 1);
        EXPECT_EQ(op->ckGetCandidateCount(), c.count);
        EXPECT_EQ(op->ckCandidateAt(ends[0]), c.firstAt);
        if (c.secondAt >= 0) {
            EXPECT_EQ(op->ckCandidateAt(ends[1]), c.secondAt);
        }
        for (int k = 1; k <= 4; ++k)
            moveTo({from.x + (ends[0].x - from.x) * k / 4, from.y + (ends[0].y - from.y) * k / 4});
        releaseAt(ends[0]);
        spin(0);
        EXPECT_EQ(op->ckGetEditKind(), c.kind);
        cancel(op);
    }
}

// The arbitrary leader's text line turns about the bend to the nearest right angle, in the
// preview as in the result, near the diagonals too.
TEST_P(SelDimPlace2Test, ArbitraryLeaderTextRunsAtRightAngles) {
    struct Case {
        tagDVT2D second; // from the bend
        tagDVT2D dir;
        int code;
    };
    const Case cases[] = {
        {{15, 5}, {1, 0}, 2}, {{-15, 5}, {-1, 0}, 3}, {{3, 12}, {0, 1}, 2}, {{5, -12}, {0, -1}, 3}, {{12, 13}, {0, 1}, 2}, {{-13, -12}, {-1, 0}, 3},
    };
    for (const Case c : cases) {
        SCOPED_TRACE(testing::Message() << c.second.x << " " << c.second.y);
        resetSelection();
        const double y = 80.0 * entityCount();
        setScale(4.0 / n, at(20, y + 5));
        const int a = addDim({0, y}, {40, y}, {0, y + 10});
        auto* op = dynamic_cast<CKOpSelDim*>(selectWindow(at(-10, y - 20), at(45, y + 20)));
        ASSERT_NE(op, nullptr);
        command(ID_EDDIM_ANYLIN);
        const tagDVT2D bend = at(30, y + 20), second = at(30 + c.second.x, y + 20 + c.second.y);
        clickAt(bend);
        ASSERT_EQ(op->ckGetStep(), 2);
        moveTo(second);
        const auto* work = dynamic_cast<const CZlDiml*>(op->ckGetWorkDim());
        ASSERT_NE(work, nullptr);
        expectNear(work->m_diml.leaderDir, c.dir, 1e-9);
        clickAt(second);
        spin(20);
        expectNear(dynamic_cast<CZlDiml*>(dim(a))->m_diml.leaderDir, c.dir, 1e-9);
        EXPECT_EQ(dim(a)->m_dimAttr.m_byLeaderMode, c.code);
    }
}

INSTANTIATE_TEST_SUITE_P(PaperScales, SelDimPlace2Test, ::testing::Values(1e-3, 1.0, 1e3));
