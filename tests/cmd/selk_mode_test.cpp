// The selection modes of the selection base through real clicks and drags on the view: pick or
// window with the 4-pixel rule, the forced fence on empty space, outside and crossing windows,
// the cross line, the multi-point fence closed on its first edge, symbol mode, the automatic
// dimension box, the clipped traces, back steps, the mode change and the select-first base.

#include "selk_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/view.h"
#include "db/geom/ptrk_grp.h"
#include "db/select/filter.h"
#include "tests/support/test_env.h"

#include <QImage>
#include <QTest>

#include <random>
#include <set>
#include <utility>

namespace selktest {

namespace {

// Horizontal lines of length 2 at heights 0, 3 and 6 (x from 0 to 2), and one long line
// crossing x = 10 from x = 8 to x = 12 at height 0.
struct Drawing {
    int a, b, c, longLine;
};

class ModeTest : public SelTest {
protected:
    Drawing lines() {
        Drawing d{};
        d.a = addLine({0.0, 0.0}, {2.0, 0.0});
        d.b = addLine({0.0, 3.0}, {2.0, 3.0});
        d.c = addLine({0.0, 6.0}, {2.0, 6.0});
        d.longLine = addLine({8.0, 0.0}, {12.0, 0.0});
        return d;
    }
    // A drag between two pixels of the view.
    void dragPixels(QPoint from, QPoint to, Qt::KeyboardModifiers m = {}) {
        dragTo(toDrawing(from), toDrawing(to), 4, m);
    }
};

} // namespace

// Mode 1: a release within 4 pixels picks, on empty space it starts a fence at the click
// (forced mode 3), beyond 4 pixels a window selects what lies inside it.
TEST_F(ModeTest, PickOrWindowByTheFourPixelRule) {
    const Drawing d = lines();
    struct Case {
        const char* name;
        tagDVT2D press;
        QPoint releaseOffset;
        std::set<int> expected;
        int forced;
    };
    const Case cases[] = {
        {"click on a line", {1.0, 0.0}, {0, 0}, {d.a}, -1},
        {"release 4 pixels off still a click", {1.0, 3.0}, {4, 4}, {d.b}, -1},
        {"click on empty space", {5.0, 10.0}, {0, 0}, {}, 3},
        {"5 pixels is a window (empty)", {5.0, 10.0}, {5, 0}, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        group()->ckSelectAll(0, 0, 0, 0, 0, 1);
        SelOp* sel = startSel(1);
        const QPoint p = toView(c.press);
        if (c.releaseOffset == QPoint(0, 0)) {
            clickAt(c.press);
        } else {
            moveToPixel(p);
            pressAt(c.press);
            releaseAt(toDrawing(p + c.releaseOffset));
        }
        EXPECT_EQ(selected(), c.expected);
        EXPECT_EQ(sel->m_nForcedMode, c.forced);
        if (c.forced == 3) {
            EXPECT_EQ(sel->m_nSelPoint, 1);
            EXPECT_NEAR(sel->fence(0).x, 5.0, 0.11);
            EXPECT_NEAR(sel->fence(0).y, 10.0, 0.11);
        } else {
            EXPECT_EQ(sel->m_nSelPoint, 0);
        }
    }
    // A window round the first two short lines takes them and not the third.
    group()->ckSelectAll(0, 0, 0, 0, 0, 1);
    startSel(1);
    dragTo({-1.0, -1.0}, {3.0, 4.0});
    EXPECT_EQ(selected(), (std::set<int>{d.a, d.b}));
}

// Shift selects what lies outside the window; the crossing switch or Alt adds what crosses
// its border.
TEST_F(ModeTest, OutsideAndCrossingWindows) {
    const Drawing d = lines();
    struct Case {
        const char* name;
        Qt::KeyboardModifiers mods;
        int crossSwitch;
        std::set<int> expected;
    };
    const Case cases[] = {
        {"plain", {}, 0, {d.a}},
        {"shift: outside", Qt::ShiftModifier, 0, {d.b, d.c, d.longLine}},
        {"crossing switch", {}, 1, {d.a, d.longLine}},
        {"alt", Qt::AltModifier, 0, {d.a, d.longLine}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        group()->ckSelectAll(0, 0, 0, 0, 0, 1);
        doc->m_bSelCross = c.crossSwitch;
        startSel(1);
        dragTo({-1.0, -1.0}, {10.0, 1.0}, 4, c.mods);
        EXPECT_EQ(selected(), c.expected);
    }
    doc->m_bSelCross = 0;
}

// Mode 2 needs two clicks; mode 3 closes on its first edge: with three points as a cross line
// over the first two, with four or more as a polygon.
TEST_F(ModeTest, CrossLineAndMultiPointFence) {
    const Drawing d = lines();
    SelOp* sel = startSel(2);
    clickAt({1.0, -1.0});
    EXPECT_TRUE(selected().empty());
    EXPECT_EQ(sel->m_nSelPoint, 1);
    clickAt({1.0, 4.0});
    EXPECT_EQ(selected(), (std::set<int>{d.a, d.b}));
    EXPECT_EQ(sel->m_nSelPoint, 0);

    // Two points, then a click on the first edge (the third point): the cross line over the
    // first two.
    group()->ckSelectAll(0, 0, 0, 0, 0, 1);
    sel = startSel(3);
    clickAt({1.0, -1.0});
    clickAt({1.0, 7.0});
    EXPECT_EQ(sel->m_nSelPoint, 2);
    clickAt({1.0, 5.0});
    EXPECT_EQ(selected(), (std::set<int>{d.a, d.b, d.c}));
    EXPECT_EQ(sel->m_nSelPoint, 0);

    // Four points round the short lines and a fifth on the first edge: the polygon takes them.
    group()->ckSelectAll(0, 0, 0, 0, 0, 1);
    sel = startSel(3);
    clickAt({-1.0, -1.0});
    clickAt({3.0, -1.0});
    clickAt({3.0, 4.0});
    clickAt({-1.0, 4.0});
    EXPECT_EQ(sel->m_nSelPoint, 4);
    clickAt({-0.5, -1.0});
    EXPECT_EQ(selected(), (std::set<int>{d.a, d.b}));
    EXPECT_EQ(sel->m_nSelPoint, 0);
    EXPECT_EQ(sel->m_nForcedMode, -1);
}

// The forced fence of mode 1 continues with clicks and closes on its first edge.
TEST_F(ModeTest, ForcedFenceFromEmptySpaceCloses) {
    const Drawing d = lines();
    SelOp* sel = startSel(1);
    clickAt({-1.0, -1.0});
    ASSERT_EQ(sel->m_nForcedMode, 3);
    clickAt({3.0, -1.0});
    clickAt({3.0, 4.0});
    clickAt({-1.0, 4.0});
    clickAt({-0.5, -1.0});
    EXPECT_EQ(selected(), (std::set<int>{d.a, d.b}));
    EXPECT_EQ(sel->m_nForcedMode, -1);
    EXPECT_EQ(sel->curMode(), 1);
}

// Symbol mode: a click on empty space (or on a plain line) selects nothing and starts no fence.
TEST_F(ModeTest, SymbolModeClickOnNothing) {
    lines();
    SelOp* sel = startSel(15);
    for (const tagDVT2D& p : {tagDVT2D{5.0, 10.0}, tagDVT2D{1.0, 0.0}}) {
        clickAt(p);
        EXPECT_TRUE(selected().empty());
        EXPECT_EQ(sel->m_nSelPoint, 0);
        EXPECT_EQ(sel->m_nForcedMode, -1);
    }
}

// Mode 12 by the mouse: a box gives the group the ends of the lines in it and their crossing
// (the command asks for line ends and circles, every crossing, vertical dimensions); with the
// remove switch on a second box takes its points out again.
TEST_F(ModeTest, AutoDimensionBoxCollectsAndRemovesPoints) {
    addLine({0.0, 0.0}, {4.0, 0.0});
    addLine({2.0, -2.0}, {2.0, 2.0});
    auto points = [&] {
        int n = 0;
        const tagDVT2D* p = group()->ckGetAutoDimVts(&n);
        std::set<std::pair<double, double>> out;
        for (int i = 0; p && i < n; ++i) out.insert({p[i].x, p[i].y});
        return out;
    };
    using PtSet = std::set<std::pair<double, double>>;
    SelOp* sel = startSel(12);
    clickAt({-1.0, -3.0});
    clickAt({5.0, 3.0});
    EXPECT_EQ(sel->autoDimAsked, 1);
    EXPECT_EQ(points(), (PtSet{{0, 0}, {4, 0}, {2, -2}, {2, 2}, {2, 0}}));
    sel->m_pDoc->m_bSelRemove = 1;
    clickAt({-1.0, -3.0});
    clickAt({3.0, 1.0});
    EXPECT_EQ(points(), (PtSet{{4, 0}, {2, 2}}));
    sel->m_pDoc->m_bSelRemove = 0;
}

// Mode 12: a box whose width or height is at most 1e-6 asks nothing of the group.
TEST_F(ModeTest, AutoDimensionBoxTooThin) {
    struct Case {
        tagDVT2D a, b;
        int asked;
    };
    const Case cases[] = {{{0.0, 0.0}, {0.0, 5.0}, 0}, {{0.0, 0.0}, {5.0, 0.0}, 0}, {{0.0, 0.0}, {5.0, 5.0}, 1}};
    for (const Case& c : cases) {
        SelOp* sel = startSel(12);
        clickAt(c.a);
        EXPECT_EQ(sel->m_nSelPoint, 1);
        clickAt(c.b);
        EXPECT_EQ(sel->m_nSelPoint, 0);
        EXPECT_EQ(sel->autoDimAsked, c.asked);
    }
}

// Clipped traces: a click that forms no clipped piece leaves the count at 0, so the next click
// starts afresh instead of comparing with a stale fence point; a click on a line forms its
// piece between the clip points and counts one.
TEST_F(ModeTest, ClippedTraceClickWithoutPieceKeepsCountZero) {
    lines();
    for (int mode : {13, 14}) {
        SelOp* sel = startSel(mode);
        clickAt({5.0, 10.0});
        EXPECT_EQ(sel->m_nSelPoint, 0) << "mode " << mode;
        clickAt({1.0, 0.0});
        EXPECT_EQ(sel->m_nSelPoint, 1) << "mode " << mode;
    }
}

// Back step in mode 0: the last selection change is undone; with nothing selected the result
// is -1 and the selection filter is invalidated.
TEST_F(ModeTest, BackStepUndoesTheLastSelectionChange) {
    const Drawing d = lines();
    SelOp* sel = startSel(0);
    clickAt({1.0, 0.0});
    clickAt({1.0, 3.0});
    ASSERT_EQ(selected(), (std::set<int>{d.a, d.b}));
    EXPECT_EQ(sel->ckBackStep(1), 0);
    EXPECT_EQ(selected(), (std::set<int>{d.a}));

    group()->ckSelectAll(0, 0, 0, 0, 0, 1);
    base()->theFilterSel().m_byKind[0] = 1;
    base()->theFilterSel().ckDetectSelcFilter();
    ASSERT_TRUE(base()->theFilterSel().ckGetFilterSelStatus());
    EXPECT_EQ(sel->ckBackStep(1), -1);
    EXPECT_FALSE(base()->theFilterSel().ckGetFilterSelStatus());
}

// Back step inside a fence takes the last point back; the forced mode goes with the first.
TEST_F(ModeTest, BackStepInsideAFence) {
    lines();
    SelOp* sel = startSel(1);
    clickAt({-1.0, -1.0});
    clickAt({3.0, -1.0});
    ASSERT_EQ(sel->m_nSelPoint, 2);
    doc->OnCmdMsg(ID_EDIT_STEPBACK, CN_COMMAND, nullptr);
    EXPECT_EQ(sel->m_nSelPoint, 1);
    EXPECT_EQ(sel->m_nForcedMode, 3);
    EXPECT_EQ(sel->ckBackStep(1), 0);
    EXPECT_EQ(sel->m_nForcedMode, -1);
}

// Changing from mode 8 to 6, 7 or 9 drops the free tracks; to another mode they stay.
TEST_F(ModeTest, ModeChangeFromManualLoopDropsFreeTracks) {
    lines();
    struct Case {
        int to;
        bool dropped;
    };
    for (const Case c : {Case{6, true}, Case{7, true}, Case{9, true}, Case{5, false}, Case{3, false}}) {
        SelOp* sel = startSel(8);
        auto* free = new CZlPtrkGrp(base());
        CZlPtrk track;
        const tagDVT2D a{0.0, 0.0}, b{1.0, 1.0};
        track.Set(0, 0, &a, 0, &b);
        free->ckInc(track, nullptr);
        group()->ckSetPtrkGrpFree(free);
        sel->ckOnSelModeChange();
        sel->mode = c.to;
        sel->ckOnSelModeChange();
        EXPECT_EQ(group()->thisPtrkGrpFree() == nullptr, c.dropped) << "to mode " << c.to;
        group()->ckEmptyPtrkGrpFree();
    }
}

// The select-first base: select-at beyond the last entity changes nothing and answers the
// count; a limit of 0 allows undo while nothing binds the tracks.
TEST_F(ModeTest, SelectFirstBase) {
    lines();
    SelOp* sel = startSel(11);
    const int n = entityCount();
    for (int index : {n, n + 5}) {
        EXPECT_EQ(sel->ckSelectAt(index), n);
        EXPECT_TRUE(selected().empty());
        EXPECT_EQ(sel->m_nSelPoint, 0);
    }
    sel->undoLimit = 0;
    EXPECT_EQ(sel->ckIsUndoEnabled(), 1);
    sel->undoLimit = -1;
    EXPECT_EQ(sel->ckIsUndoEnabled(), 1);
}

// Window selection against the extents at several scales, with zero-length lines and lines
// touching the window: a line is taken when both ends lie inside the window the pixels span.
TEST_F(ModeTest, WindowSelectionMatchesTheExtentRuleAtManyScales) {
    std::mt19937 rng(52);
    // Every line of the drawing (those of smaller scales too) is judged by the same rule.
    std::vector<std::pair<tagDVT2D, tagDVT2D>> segs;
    ASSERT_EQ(entityCount(), 0);
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE(s);
        group()->ckSelectAll(0, 0, 0, 0, 0, 1);
        setScale(200.0 / s);
        std::uniform_real_distribution<double> u(-1.5 * s, 1.5 * s);
        for (int i = 0; i < 24; ++i) {
            const tagDVT2D a{u(rng), u(rng)};
            // Every fourth line has zero length.
            const tagDVT2D b = i % 4 == 0 ? a : tagDVT2D{u(rng), u(rng)};
            segs.emplace_back(a, b);
            addLine(a, b);
        }
        startSel(1);
        const QPoint p0 = toView({-s, s}), p1 = toView({s, -s});
        dragPixels(p0, p1);
        const tagDVT2D w0 = toDrawing(p0), w1 = toDrawing(p1);
        const double x0 = std::min(w0.x, w1.x), x1 = std::max(w0.x, w1.x);
        const double y0 = std::min(w0.y, w1.y), y1 = std::max(w0.y, w1.y);
        const double margin = 1e-9 * s;
        std::set<int> expected, unsure;
        for (size_t i = 0; i < segs.size(); ++i) {
            auto in = [&](const tagDVT2D& p, double m) {
                return p.x >= x0 - m && p.x <= x1 + m && p.y >= y0 - m && p.y <= y1 + m;
            };
            const auto& [a, b] = segs[i];
            const bool inside = in(a, -margin) && in(b, -margin);
            const bool near = in(a, margin) && in(b, margin);
            if (inside) expected.insert(int(i));
            else if (near) unsure.insert(int(i));
        }
        std::set<int> got = selected();
        for (int u2 : unsure) got.erase(u2);
        EXPECT_EQ(got, expected);
    }
    setScale(10.0);
}

// The rubber band of a window in progress, kept as a picture.
TEST_F(ModeTest, RubberBandOfAWindowPicture) {
    lines();
    startSel(1);
    moveTo({-1.0, -1.0});
    pressAt({-1.0, -1.0});
    const tagDVT2D to{5.0, 5.0};
    for (int i = 1; i <= 4; ++i) {
        const tagDVT2D p{-1.0 + 6.0 * i / 4, -1.0 + 6.0 * i / 4};
        QTest::mouseEvent(QTest::MouseMove, view->window()->windowHandle(), Qt::LeftButton, {},
                          view->mapTo(view->window(), toView(p)));
        spin(0);
    }
    spin(30);
    const QImage picture = view->grab().toImage();
    EXPECT_TRUE(picture.save(tvtest::artifactPath(QStringLiteral("selk_window_rubber.png"))));
    // The band's corners differ from the background.
    const QPoint corner = toView(to);
    const QRgb bg = picture.pixel(corner + QPoint(20, 20));
    int differing = 0;
    for (int dx = -3; dx <= 3; ++dx)
        if (picture.pixel(corner.x() + dx - 10, corner.y()) != bg) ++differing;
    EXPECT_GT(differing, 0);
    releaseAt(to);
}

} // namespace selktest
