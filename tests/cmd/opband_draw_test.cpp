// The exclusive-or rubber band on the view's window content, the overlay and its capture, the
// hint-region sets and the redraw requests.

#include "tests/cmd/opband_support.h"

#include <cmath>

using namespace opbandtest;

namespace {

struct Figure {
    const char* name;
    tagDVT2D a, b; // in pixels from the drawing origin
};

// Figures at pixel positions: an ordinary box, a zero-length one, one along an axis, one
// running off the window, one far beyond it.
const Figure kFigures[] = {
    {"box", {30, 20}, {250, 180}},      {"point", {100, 100}, {100, 100}}, {"axis", {10, 50}, {300, 50}},
    {"offside", {200, 150}, {900, 700}}, {"far", {-3e6, -3e6}, {3e6, 3e6}},
};

} // namespace

TEST_F(OpBand, DrawnThenErasedLeavesTheImageByteIdentical) {
    for (const double s : {1e-3, 1.0, 1e3, 1e7}) {
        for (const int rop : {R2_XORPEN, R2_NOTXORPEN, R2_NOT}) {
            doc->thisEntGrp()->ckEmpty();
            fillDrawing(40, s, unsigned(rop * 7 + std::lround(std::log10(s))));
            for (const Figure& f : kFigures) {
                SCOPED_TRACE(testing::Message() << "scale " << s << " rop " << rop << " " << f.name);
                op->a = {f.a.x * s, f.a.y * s};
                op->b = {f.b.x * s, f.b.y * s};
                op->rop = rop;
                const QImage before = screen();
                op->ckDrawRubber(0);
                EXPECT_TRUE(op->ckGetState() & OPST_RUBBER);
                const QImage shown = screen();
                // What changed was shown at once.
                const QRect changed = diffRect(before, shown);
                EXPECT_FALSE(changed.isEmpty());
                EXPECT_TRUE(view->ckGetLastShownArea().contains(changed));
                EXPECT_TRUE(op->ckEraseRubber());
                EXPECT_FALSE(op->ckGetState() & OPST_RUBBER);
                EXPECT_EQ(screen(), before);
                EXPECT_EQ(op->drawArgs, (std::vector<int>{0, 0}));
                op->drawArgs.clear();
                // Only the command's view was drawn on.
                EXPECT_TRUE(views[1]->paints.empty());
            }
        }
    }
}

TEST_F(OpBand, RandomBandsRestoreThePicture) {
    std::mt19937 g(11);
    for (const double s : {1e-3, 0.1, 1.0, 1e4, 1e7}) {
        doc->thisEntGrp()->ckEmpty();
        fillDrawing(30, s, unsigned(g()));
        const QImage picture = screen();
        std::uniform_real_distribution<double> at(-100, 500);
        // A chain of moves: erase, change the points, draw again; at the end one erase.
        op->a = {at(g) * s, at(g) * s};
        op->b = op->a;
        op->ckDrawRubber(0);
        for (int i = 0; i < 30; ++i) {
            op->ckEraseRubber();
            // Now and then a nearly degenerate figure: one pixel or a tiny offset.
            if (i % 5 == 0) op->b = {op->a.x + 1e-9 * s, op->a.y};
            else op->b = {at(g) * s, at(g) * s};
            op->ckDrawRubber(0);
        }
        op->ckEraseRubber();
        EXPECT_EQ(screen(), picture) << "scale " << s;
    }
}

TEST_F(OpBand, ErasingABandNotDrawnChangesNothing) {
    fillDrawing(20, 1.0, 3);
    op->a = {10, 10};
    op->b = {200, 150};
    const QImage before = screen();
    EXPECT_FALSE(op->ckEraseRubber());
    EXPECT_TRUE(op->drawArgs.empty());
    EXPECT_EQ(screen(), before);
    // A band drawn and erased once: the second erase is a no-op too.
    op->ckDrawRubber(0);
    EXPECT_TRUE(op->ckEraseRubber());
    EXPECT_FALSE(op->ckEraseRubber());
    EXPECT_EQ(screen(), before);
    EXPECT_EQ(op->drawArgs.size(), 2u);
    // Without a view nothing is drawn and nothing counts as shown.
    op->m_pView = nullptr;
    op->ckDrawRubber(0);
    EXPECT_FALSE(op->ckGetState() & OPST_RUBBER);
    EXPECT_EQ(screen(), before);
}

TEST_F(OpBand, RepaintWhileShownShowsTheBandOnceAndTheNextEraseRemovesIt) {
    fillDrawing(30, 1.0, 5);
    op->a = {30, 20};
    op->b = {250, 180};
    op->ckDrawRubber(0);
    keepImage(screen(), "opband_xor_band.png");
    op->ckEraseRubber();
    // The whole window, then a strip through the middle of the figure.
    const CRect client = view->ckGetClientRect();
    const CRect strip(100, 0, 180, client.bottom);
    for (const CRect* area : {static_cast<const CRect*>(nullptr), &strip}) {
        SCOPED_TRACE(area ? "strip" : "all");
        // The same paint without the band is the reference.
        repaint(area);
        const QImage picture = screen();
        op->ckDrawRubber(0);
        const QImage withBand = screen();
        op->drawArgs.clear();
        repaint(area);
        EXPECT_EQ(op->drawArgs, std::vector<int>{1});
        EXPECT_EQ(screen(), withBand);
        EXPECT_TRUE(op->ckGetState() & OPST_RUBBER);
        // A paint that leaves the overlay out (of the whole window) still puts the band back.
        if (!area) {
            op->drawArgs.clear();
            view->OnUpdate(view, LPARAM(0x10020007), nullptr);
            EXPECT_EQ(op->drawArgs, std::vector<int>{1});
            EXPECT_EQ(screen(), withBand);
        }
        op->ckEraseRubber();
        EXPECT_EQ(screen(), picture);
        // A repaint while the band is not shown does not put it back.
        op->drawArgs.clear();
        repaint(area);
        EXPECT_TRUE(op->drawArgs.empty());
        EXPECT_EQ(screen(), picture);
        EXPECT_FALSE(op->ckGetState() & OPST_RUBBER);
    }
}

TEST_F(OpBand, OverlayIsPaintedOverThePictureAndErasedAtOnce) {
    fillDrawing(30, 1.0, 9);
    op->ckSetOverlayMode(1);
    op->a = {40, 30};
    op->b = {220, 160};
    const QImage picture = screen();
    op->ckUpdateOpeDraw(nullptr);
    // Hint 0x10007 to the command's view first, then to the other.
    ASSERT_FALSE(view->hints.empty());
    EXPECT_EQ(view->hints.front(), LPARAM(0x10007));
    EXPECT_EQ(views[1]->hints.front(), LPARAM(0x10007));
    settle();
    EXPECT_GE(op->overlays, 1);
    EXPECT_EQ(op->drawAsOpSeen, 1);
    EXPECT_EQ(view->theKDC().ckIsDrawAsOp(), 0);
    const QImage withOverlay = screen();
    EXPECT_NE(withOverlay, picture);
    keepImage(withOverlay, "opband_overlay.png");
    // The other view paints no overlay of this command.
    EXPECT_EQ(views[1]->ckGetScreenImage(), picture);
    for (RecView* v : views) v->reset();
    // Erasing: at once in the command's view (the overlay left out), queued in the other.
    EXPECT_TRUE(op->ckEraseRubber());
    EXPECT_EQ(view->hints, std::vector<LPARAM>{LPARAM(0x10020007)});
    EXPECT_EQ(views[1]->hints, std::vector<LPARAM>{LPARAM(0x20007)});
    EXPECT_FALSE(view->paints.empty());
    EXPECT_EQ(screen(), picture);
    settle();
    EXPECT_EQ(screen(), picture);
}

TEST_F(OpBand, HintSetWithoutDrawBitsRepaintsNothingUnlessTheViewDefersItsCopy) {
    fillDrawing(10, 1.0, 13);
    op->ckSetOverlayMode(1);
    _CZlHintRegs none;
    op->ckUpdateOpeDraw(&none);
    settle();
    EXPECT_TRUE(view->hints.empty());
    EXPECT_TRUE(views[1]->hints.empty());
    EXPECT_TRUE(view->paints.empty());
    EXPECT_EQ(view->invalidations, 0);
    // With a draw bit the region is repainted, not the whole window.
    _CZlHintRegs some;
    some.ckAddRegDraw(CKDReg2D(50, 50, 60, 60));
    op->ckUpdateOpeDraw(&some);
    settle();
    ASSERT_FALSE(view->paints.empty());
    EXPECT_LT(view->paintedArea(), 100 * 100);
    // A view that owes the screen a copy of its picture repaints the whole overlay.
    view->reset();
    view->_ckSetDelayedOffToDC(1);
    op->ckUpdateOpeDraw(&none);
    EXPECT_EQ(view->hints, std::vector<LPARAM>{LPARAM(0x10007)});
    settle();
    ASSERT_FALSE(view->paints.empty());
    const CRect c = view->ckGetClientRect();
    EXPECT_TRUE(view->paints.back().contains(QRect(0, 0, c.Width(), c.Height())));
}

TEST_F(OpBand, CaptureSurvivesRepaintsAndBit4KeepsTheFigureThroughOneCapture) {
    fillDrawing(30, 1.0, 17);
    op->ckSetOverlayMode(1);
    op->overlay = false;
    op->a = {60, 40};
    op->b = {260, 190};
    const QImage picture = screen();
    op->ckDrawCapture(nullptr);
    EXPECT_EQ(op->captures, 1);
    EXPECT_TRUE(op->ckGetState() & OPST_CAPTURED);
    const QImage captured = screen();
    EXPECT_NE(captured, picture);
    keepImage(captured, "opband_capture.png");
    // A repaint keeps the captured figure (drawn once over the fresh paint).
    repaint(nullptr);
    EXPECT_EQ(screen(), captured);
    // Bit 0x4: the next capture leaves the figure as it is and the bit goes.
    op->ckSetFlag4(1);
    const int before = op->captures;
    op->ckDrawCapture(nullptr);
    EXPECT_EQ(op->captures, before);
    EXPECT_FALSE(op->ckGetState() & OPST_SKIPCAPTURE);
    EXPECT_EQ(screen(), captured);
    // Releasing the capture draws the figure once more, removing it.
    op->ckClearCapture(nullptr);
    EXPECT_FALSE(op->ckGetState() & OPST_CAPTURED);
    EXPECT_EQ(screen(), picture);
    // Nothing captured: releasing does nothing.
    const int after = op->captures;
    op->ckClearCapture(nullptr);
    EXPECT_EQ(op->captures, after);
    EXPECT_EQ(screen(), picture);
}

TEST_F(OpBand, RedrawOpeEmptiesNaviErasesOverlayAndReleasesCapture) {
    fillDrawing(10, 1.0, 19);
    op->ckSetOverlayMode(1);
    op->a = {60, 40};
    op->b = {160, 90};
    const QImage picture = screen();
    op->ckDrawCapture(nullptr);
    // While dragging nothing changes.
    op->dragDraw = 1;
    op->m_navi.m_uGuide = 0x100;
    op->ckRedrawOpe(0);
    EXPECT_TRUE(view->hints.empty());
    EXPECT_TRUE(op->ckGetState() & OPST_CAPTURED);
    EXPECT_EQ(op->m_navi.m_uGuide, 0x100u);
    op->dragDraw = 0;
    op->ckRedrawOpe(0);
    EXPECT_EQ(op->m_navi.m_uGuide, 0u);
    EXPECT_FALSE(op->ckGetState() & OPST_CAPTURED);
    ASSERT_FALSE(view->hints.empty());
    EXPECT_EQ(view->hints.front(), LPARAM(0x10020007));
    EXPECT_EQ(screen(), picture);
    // A view the document no longer knows: nothing.
    for (RecView* v : views) v->reset();
    op->m_pView = views[1];
    doc->RemoveView(views[1]);
    op->ckRedrawOpe(0);
    EXPECT_TRUE(views[1]->hints.empty());
    EXPECT_FALSE(op->ckClearOpeDraw(nullptr));
    _CZlHintRegs regs;
    EXPECT_EQ(op->ckOnEditUndoRedoRegs(regs), nullptr);
    EXPECT_TRUE(regs.ckIsDrawON());
    EXPECT_FALSE(regs.ckIsNaviON());
    doc->AddView(views[1]);
}

TEST_F(OpBand, RedrawRequestsGoToTheCommandsViewFirst) {
    auto* ent = tvtest::line(10, 10, 80, 40);
    doc->thisEntGrp()->ckInc(ent, 1, 0, nullptr);
    setScale(1.0);
    const CKDReg2D reg(0, 0, 30, 30);
    struct Case {
        const char* name;
        std::function<void()> call;
        LPARAM hint;
    };
    const Case cases[] = {
        {"entity", [&] { op->ckUpdateDrawHint3(ent); }, 3},
        {"region now", [&] { op->ckUpdateDrawHint4(&reg); }, 0x10000004},
        {"entity now", [&] { op->ckUpdateDrawHint6(ent); }, 0x10000006},
        {"picture", [&] { op->ckUpdateViewsHint16(0, 0, 1); }, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The command works in the second view: that view hears first.
        op->m_pView = views[1];
        std::vector<RecView*> order;
        for (RecView* v : views) {
            v->reset();
            v->order = &order;
        }
        c.call();
        EXPECT_EQ(views[1]->hints, std::vector<LPARAM>{c.hint});
        EXPECT_EQ(views[0]->hints, std::vector<LPARAM>{c.hint});
        // The broadcast of hint 16 has no first view.
        if (c.hint != 16) {
            EXPECT_EQ(order, (std::vector<RecView*>{views[1], views[0]}));
        }
        for (RecView* v : views) v->order = nullptr;
        settle();
    }
    // Hint 3 needs a view.
    op->m_pView = nullptr;
    for (RecView* v : views) v->reset();
    op->ckUpdateDrawHint3(ent);
    EXPECT_TRUE(views[0]->hints.empty());
    EXPECT_TRUE(views[1]->hints.empty());
}

TEST_F(OpBand, NavigationIsPaintedInItsColourAndItsRegionsCollected) {
    // A line across the window, the snap of the navigation on it (an existing point).
    auto* ent = tvtest::line(30, 40, 330, 200);
    CZlEntGrp* grp = doc->thisEntGrp();
    grp->ckInc(ent, 1, 0, nullptr);
    setScale(1.0);
    _CKMVar::sm_bNavi = _CKMVar::sm_bDispNavEnt = 1;
    _CKMVar::sm_bAutoOld = 0;
    op->ckSetOverlayMode(1);
    op->overlay = false;
    _CZtNavi& navi = op->m_navi;
    navi.m_pcGrp = navi.m_pcGrpSnap[0] = grp;
    navi.m_iSnapEnt[0] = grp->ckGetEntCn() - 1;
    navi.m_iPmode = 2;
    navi.m_iSnapKind = 2;
    navi.m_vtNavi = {30, 40};
    const QImage picture = screen();
    const QRgb naviColour = qRgb(GetRValue(CKUi::sm_rgbNavEnt), GetGValue(CKUi::sm_rgbNavEnt),
                                 GetBValue(CKUi::sm_rgbNavEnt));
    const auto countNavi = [&](const QImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == (naviColour & 0xFFFFFF);
        return n;
    };
    ASSERT_EQ(countNavi(picture), 0);
    // The regions: the overlay's, and the navigation's (the entity's extent).
    op->a = {100, 100};
    op->b = {120, 110};
    _CZlHintRegs regs;
    op->ckAddOpeRegs(regs, 0);
    EXPECT_TRUE(regs.ckIsDrawON());
    ASSERT_TRUE(regs.ckIsNaviON());
    EXPECT_DOUBLE_EQ(regs.m_regNavi.vmin.x, 30);
    EXPECT_DOUBLE_EQ(regs.m_regNavi.vmax.y, 200);
    _CZlHintRegs naviOnly;
    op->ckAddOpeRegs(naviOnly, 1);
    EXPECT_FALSE(naviOnly.ckIsDrawON());
    EXPECT_TRUE(naviOnly.ckIsNaviON());
    op->ckUpdateOpeDraw(&regs);
    settle();
    EXPECT_GT(countNavi(screen()), 250);
    EXPECT_EQ(op->drawAsNaviSeen, 0);
    EXPECT_EQ(view->theKDC().ckIsDrawAsNavi(), 0);
    keepImage(screen(), "opband_navi.png");
    // Navigation display off, or the classic automatic style: no navigation and no region.
    for (const int classic : {0, 1}) {
        _CKMVar::sm_bDispNavEnt = classic;
        _CKMVar::sm_bAutoOld = classic;
        navi.m_iPmode = classic ? 1 : 2;
        _CZlHintRegs none;
        op->ckAddOpeRegs(none, 1);
        EXPECT_FALSE(none.ckIsHintValid()) << classic;
        op->ckUpdateOpeDraw(nullptr);
        settle();
        EXPECT_EQ(countNavi(screen()), 0) << classic;
    }
    _CKMVar::sm_bAutoOld = 0;
    _CKMVar::sm_bDispNavEnt = 1;
    navi.m_iPmode = 2;
    // Undo and redo: the regions are collected, the navigation emptied, the view given back.
    _CZlHintRegs undo;
    EXPECT_EQ(op->ckOnEditUndoRedoRegs(undo), view);
    EXPECT_TRUE(undo.ckIsDrawON());
    EXPECT_TRUE(undo.ckIsNaviON());
    EXPECT_EQ(navi.m_iSnapKind, 0);
    CKDReg2D gone;
    EXPECT_FALSE(op->ckGetNaviReg2D(gone));
    // Drawing and overlay of a region repainted together, at once.
    view->reset();
    op->ckUpdateDbOpDraw(&undo);
    EXPECT_EQ(view->hints.front(), LPARAM(0x10000007));
    EXPECT_FALSE(view->paints.empty());
}

TEST_F(OpBand, GuideLinesThroughTheNavigatedPointAreDrawnAndCovered) {
    _CKMVar::sm_bNavi = _CKMVar::sm_bDispNavEnt = 1;
    _CKMVar::sm_bAutoOld = 0;
    op->ckSetOverlayMode(1);
    op->overlay = false;
    for (const double s : {1e-3, 1.0, 1e6}) {
        SCOPED_TRACE(s);
        setScale(s);
        const QImage picture = screen();
        _CZtNavi& navi = op->m_navi;
        navi.czEmptyNavi(0);
        navi.m_pcGrp = doc->thisEntGrp();
        navi.m_iPmode = 1;
        navi.m_uGuide = 0x30;
        navi.m_vtNavi = {200 * s, 150 * s};
        navi.m_vtSameX = {200 * s, 20 * s};
        navi.m_vtSameY = {40 * s, 150 * s};
        CKDReg2D reg;
        ASSERT_TRUE(op->ckGetNaviReg2D(reg));
        EXPECT_NEAR(reg.vmin.x, 40 * s, 1e-9 * s);
        EXPECT_NEAR(reg.vmin.y, 20 * s, 1e-9 * s);
        op->ckUpdateOpeDraw(nullptr);
        settle();
        const QRect changed = diffRect(picture, screen());
        // The two guides: from (200, 20) up to the point and left to (40, 150), in pixels.
        const CRect c = view->ckGetClientRect();
        // (A polyline leaves out its last pixel; the pen is dotted.)
        EXPECT_NEAR(changed.left(), 20 + 40, 3);
        EXPECT_EQ(changed.right(), 20 + 200);
        EXPECT_EQ(changed.top(), c.bottom - 20 - 150);
        EXPECT_GE(changed.bottom(), c.bottom - 20 - 21);
        // Emptied, the navigation covers and draws nothing.
        navi.czEmptyNavi(0);
        EXPECT_FALSE(op->ckGetNaviReg2D(reg));
        op->ckUpdateOpeDraw(nullptr);
        settle();
        EXPECT_EQ(screen(), picture);
    }
}

TEST_F(OpBand, OverlayPaintAfterAPartialRepaintKeepsTheDrawing) {
    fillDrawing(60, 1.0, 23);
    op->ckSetOverlayMode(1);
    op->overlay = false;
    const QImage full = screen();
    // A paint of a strip renders the picture again; an overlay paint elsewhere then keeps it.
    const CRect strip(0, 0, 40, view->ckGetClientRect().bottom);
    repaint(&strip);
    _CZlHintRegs regs;
    regs.ckAddRegDraw(CKDReg2D(100, 20, 300, 200));
    op->ckUpdateOpeDraw(&regs);
    settle();
    const QRect elsewhere(60, 0, 300, 200);
    EXPECT_EQ(screen().copy(elsewhere), full.copy(elsewhere));
}

// Moving the current point restores its old square with what the window showed there over the
// picture: the relative origin's mark and the command's figure (exclusive-or band, overlay,
// captured figure). The square then shows what a paint of the window shows.
TEST_F(OpBand, MovingTheCurrentPointKeepsWhatIsDrawnOverThePicture) {
    CZlBase* base = doc->ckGetDBase();
    const char* const kinds[] = {"band", "overlay", "capture"};
    for (const double s : {1e-3, 1.0, 1e7}) {
        for (int kind = 0; kind < 3; ++kind) {
            SCOPED_TRACE(testing::Message() << "scale " << s << " " << kinds[kind]);
            doc->thisEntGrp()->ckEmpty();
            fillDrawing(20, s, unsigned(23 + kind));
            // The cross a few pixels from the relative origin's plus; the figure's line runs
            // through both.
            base->ckSetOrgVtRel({100 * s, 100 * s});
            base->ckSetCurrentVt({103 * s, 102 * s});
            repaint(nullptr);
            op->a = {60 * s, 60 * s};
            op->b = {150 * s, 140 * s};
            op->ckSetOverlayMode(kind != 0);
            op->overlay = kind == 1;
            if (kind == 0) op->ckDrawRubber(0);
            else if (kind == 1) op->ckUpdateOpeDraw(nullptr);
            else op->ckDrawCapture(nullptr);
            settle();
            CPoint o;
            view->theKDC().kMMtoIDC(tagDVT2D{103 * s, 102 * s}, o);
            const QRect square(o.x - 8, o.y - 8, 16, 16);
            doc->ckChangeVtCurr({300 * s, 200 * s});
            const QImage moved = screen();
            if (s == 1.0 && kind == 0) keepImage(moved, "opband_vtcurr_moved.png");
            repaint(nullptr);
            const QImage painted = screen();
            const QRect differs = diffRect(moved.copy(square), painted.copy(square));
            EXPECT_TRUE(differs.isEmpty()) << "differs over " << differs.width() << " x " << differs.height()
                                           << " at " << differs.x() << ", " << differs.y();
            // Off again for the next case.
            if (kind == 0) op->ckEraseRubber();
            else if (kind == 1) op->ckEraseRubber();
            else op->ckClearCapture(nullptr);
            settle();
        }
    }
}
