// Update hints on a shown view: what is invalidated, whether it is painted at once, whether
// the database picture is rendered again and the overlay drawn.

#include "viewdraw_support.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"

#include <QScrollBar>

#include <cmath>
#include <random>
#include <string>

namespace {

using namespace viewdrawtest;

TEST_F(ViewDraw, FirstPaintPaintsTwiceTheSecondFromThePicture) {
    RecView v;
    v.resize(200, 150);
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
    settle();
    // The second paint covers the whole client area again, its mode reset.
    ASSERT_EQ(v.paints.size(), 2u);
    EXPECT_EQ(v.paints[1], QRegion(qRect(v.ckGetClientRect())));
    EXPECT_EQ(v.renders, 2);
    EXPECT_EQ(v.overlays, 2);
    EXPECT_NE(v.theKDC().m_pcBitmap, nullptr);
    // Later paints keep the picture while nothing asks for it.
    v.resetCounts();
    v.OnUpdate(&v, 0x10007, nullptr);
    settle();
    EXPECT_EQ(v.renders, 0);
    EXPECT_EQ(v.paints.size(), 1u);
}

TEST_F(ViewDraw, ClientAreaLeavesVisibleScrollBarsOut) {
    const QRect all = view->rect();
    if (view->m_pVScroll && view->m_pHScroll) {
        EXPECT_EQ(qRect(client), QRect(0, 0, all.width() - view->m_pVScroll->width(), all.height() - view->m_pHScroll->height()));
        view->m_pVScroll->hide();
        view->m_pHScroll->hide();
    }
    EXPECT_EQ(qRect(view->ckGetClientRect()), all);
    CRect r;
    view->kGetClientRect(&r);
    EXPECT_EQ(qRect(r), all);
}

TEST_F(ViewDraw, ActiveViewAsTheHookAnswers) {
    RecView other;
    const auto previous = CZilViewBase::ckSetActiveViewHook([&] { return static_cast<CZilViewBase*>(view.get()); });
    EXPECT_EQ(view->_ckIsActiveView(), 1);
    EXPECT_EQ(other._ckIsActiveView(), 0);
    CZilViewBase::ckSetActiveViewHook(previous);
}

struct HintCase {
    const char* name;
    LPARAM hint;
    enum { NONE, REGION, RECT, REGS } object;
    bool now;       // painted inside OnUpdate
    bool render;    // the database picture rendered again
    bool overlay;   // the overlay drawn
    bool all;       // the whole client area, else the object's area
};

TEST_F(ViewDraw, HintWordTable) {
    const HintCase cases[] = {
        {"overlay only", 0x10007, HintCase::REGS, false, false, true, false},
        // Erasing the overlay over a current picture only copies it.
        {"erase overlay here, now", 0x10020007, HintCase::REGS, true, false, false, false},
        {"erase overlay, keep picture", 0x10030007, HintCase::REGS, true, false, false, false},
        {"erase overlay elsewhere", 0x20007, HintCase::REGS, false, false, false, false},
        {"database and overlay, now", 0x10000007, HintCase::REGS, true, true, true, false},
        {"overlay, no regions", 0x10007, HintCase::NONE, false, false, true, true},
        {"region", 1, HintCase::REGION, true, true, true, false},
        {"region, overlay off", 0x20001, HintCase::REGION, true, true, false, false},
        {"region, deferred", 4, HintCase::REGION, false, true, true, false},
        {"region, bit 28", 0x10000004, HintCase::REGION, true, true, true, false},
        {"null region", 1, HintCase::NONE, true, true, true, true},
        {"rectangle", 2, HintCase::RECT, true, true, true, false},
        {"rectangle, deferred", 5, HintCase::RECT, false, true, true, false},
        {"null entity", 3, HintCase::NONE, false, true, true, true},
        {"null entity, kind 6", 6, HintCase::NONE, false, true, true, true},
        {"all", 0, HintCase::NONE, false, true, true, true},
        {"all, mode ignored", 0x10000, HintCase::NONE, false, true, true, true},
        {"kind 9", 9, HintCase::NONE, false, true, true, true},
        {"kind 15", 15, HintCase::NONE, false, true, true, true},
        {"kind 18", 18, HintCase::NONE, false, true, true, true},
        {"kind 16 without request", 16, HintCase::NONE, false, true, true, true},
    };
    const CKDReg2D reg(100, 100, 140, 120);
    RECT rect{30, 40, 90, 70};
    _CZlHintRegs regs;
    regs.ckAddRegDraw(CKDReg2D(200, 50, 230, 80));
    for (const HintCase& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        void* object = nullptr;
        QRect expected = qRect(client);
        if (c.object == HintCase::REGION) {
            object = const_cast<CKDReg2D*>(&reg);
            CRect r = dev(reg);
            r.InflateRect(8, 8);
            expected = qRect(r);
        } else if (c.object == HintCase::RECT) {
            object = &rect;
            expected = qRect(CRect(rect));
        } else if (c.object == HintCase::REGS) {
            object = &regs;
            CRect r = dev(regs.m_regDraw);
            r.InflateRect(8, 8);
            expected = qRect(r);
        }
        view->OnUpdate(view.get(), c.hint, object);
        EXPECT_EQ(!view->paints.empty(), c.now);
        settle();
        EXPECT_EQ(view->renders > 0, c.render);
        EXPECT_EQ(view->overlays > 0, c.overlay);
        ASSERT_EQ(view->invalidated.size(), 1u);
        EXPECT_EQ(qRect(view->invalidated[0]), expected);
        EXPECT_EQ(view->painted(), QRegion(expected));
        if (!c.all) {
            EXPECT_TRUE(expected.contains(expected.left() + 8, expected.top() + 8));
        }
    }
}

TEST_F(ViewDraw, OverlayRegionsOfTheSenderAndOfOtherViews) {
    _CZlHintRegs regs;
    regs.ckAddRegDraw(CKDReg2D(50, 50, 60, 60));
    regs.ckAddRegNavi(CKDReg2D(200, 200, 210, 210));
    regs.ckAddRectTip(CRect(300, 20, 340, 40));
    RecView other;
    struct {
        CZilViewBase* sender;
        QRegion expected;
    } const cases[] = {
        // The sender view: drawing and navigation regions widened by 8, the tip by 2, joined.
        {view.get(), QRegion(QRect(QPoint(50 - 8, 20 - 2), QPoint(340 + 2 - 1, client.bottom - 50 + 8 - 1)))},
        // Another view: the drawing region only.
        {&other, QRegion(QRect(QPoint(50 - 8, client.bottom - 60 - 8), QPoint(60 + 8 - 1, client.bottom - 50 + 8 - 1)))},
    };
    for (const auto& c : cases) {
        fresh();
        view->OnUpdate(c.sender, 0x10007, &regs);
        ASSERT_EQ(view->invalidated.size(), 1u);
        EXPECT_EQ(QRegion(qRect(view->invalidated[0])), c.expected);
    }
    // Nothing marked: nothing to paint.
    fresh();
    _CZlHintRegs none;
    view->OnUpdate(&other, 0x10007, &none);
    EXPECT_TRUE(view->invalidated.empty());
}

TEST_F(ViewDraw, AfterAnInvalidatedPictureTheModeBitsAreIgnored) {
    const std::pair<const char*, std::function<void()>> invalidators[] = {
        {"scroll", [&] { view->ScrollWindow(12, -5); }},
        {"invalid", [&] { view->czInvalidDBDraw(); }},
        {"size", [&] {
             view->resize(view->width() + 10, view->height());
             settle();
         }},
        // A region waiting for its paint (the database changed there) is not kept out of the
        // picture by a later overlay request.
        {"pending region", [&] {
             const CKDReg2D reg(10, 10, 20, 20);
             view->OnUpdate(view.get(), 4, const_cast<CKDReg2D*>(&reg));
         }},
        {"pending all", [&] { view->OnUpdate(view.get(), 0, nullptr); }},
    };
    for (const auto& [name, invalidate] : invalidators) {
        SCOPED_TRACE(name);
        fresh();
        invalidate();
        view->OnUpdate(view.get(), 0x10007, nullptr);
        settle();
        EXPECT_GE(view->renders, 1);
        // The picture is current again: the next overlay request keeps it.
        view->resetCounts();
        view->OnUpdate(view.get(), 0x10007, nullptr);
        settle();
        EXPECT_EQ(view->renders, 0);
        EXPECT_EQ(view->paints.size(), 1u);
    }
}

TEST_F(ViewDraw, ScrollWindowMovesThePictureAndPaintsTheStrip) {
    // A picture with a column of its own at x = 100.
    view->pattern = [](QImage& img) {
        for (int y = 0; y < img.height(); ++y) img.setPixel(100, y, qRgb(255, 0, 0));
    };
    view->OnUpdate(view.get(), 0, nullptr);
    fresh();
    ASSERT_EQ(view->picture().pixel(100, 50), qRgb(255, 0, 0));
    view->pattern = nullptr;
    view->ScrollWindow(15, 0);
    EXPECT_EQ(view->picture().pixel(115, 50), qRgb(255, 0, 0));
    EXPECT_NE(view->picture().pixel(100, 50), qRgb(255, 0, 0));
    EXPECT_EQ(view->ckGetScreenImage().pixel(115, 50), qRgb(255, 0, 0));
    EXPECT_TRUE(view->_ckIsInvalidDB());
    settle();
    // Only the uncovered strip is painted, from a picture rendered again.
    EXPECT_EQ(view->renders, 1);
    EXPECT_EQ(view->painted(), QRegion(QRect(0, 0, 15, client.Height())));
    // Nothing moves for a zero shift, and the mode bits are still reset.
    fresh();
    view->OnUpdate(view.get(), 0x10007, nullptr);
    view->ScrollWindow(0, 0);
    settle();
    EXPECT_EQ(view->renders, 1);
}

class ViewDrawEnts : public ViewDraw {
protected:
    void SetUp() override {
        ViewDraw::SetUp();
        _CZlEntAttr a;
        a.m_wLayer = 1;
        a.m_byPen1 = a.m_byPen2 = 1;
        a.m_mcColor1.setIndex(2);
        a.m_mcColor2.setIndex(2);
        // A horizontal line at y = 100 mm and a vertical one at x = 300 mm.
        base.thisEntGrpRoot()->ckInc(new CZlLine(a, {20, 100}, {200, 100}), 1, 0, nullptr);
        base.thisEntGrpRoot()->ckInc(new CZlLine(a, {300, 30}, {300, 200}), 1, 0, nullptr);
        view->OnUpdate(view.get(), 0, nullptr);
        fresh();
    }
    // Whether the image differs from the background on the line's middle.
    bool hasLine(const QImage& img, int which) const {
        const QPoint p = which == 0 ? QPoint(110, client.bottom - 100) : QPoint(300, client.bottom - 115);
        const COLORREF b = CKUi::sm_rgbBkg;
        return img.pixel(p) != qRgb(GetRValue(b), GetGValue(b), GetBValue(b));
    }
    CZlBase base{1};
};

TEST_F(ViewDrawEnts, EntitiesIntoThePictureDelayedOrCopied) {
    // Range with delay: the picture has the line, the window not yet.
    _CZlHintIdx range = _CZlHintIdx::ckRange(base.thisEntGrpRoot(), 0, 0, 1);
    view->OnUpdate(view.get(), ZLHINT_ENTRANGE, &range);
    EXPECT_TRUE(hasLine(view->picture(), 0));
    EXPECT_FALSE(hasLine(view->picture(), 1));
    EXPECT_FALSE(hasLine(view->ckGetScreenImage(), 0));
    EXPECT_TRUE(view->_ckIsDelayedOffToDC());
    settle();
    EXPECT_TRUE(view->paints.empty());
    EXPECT_FALSE(hasLine(view->ckGetScreenImage(), 0));
    // An overlay request meanwhile redraws everything, from the picture as it is.
    _CZlHintRegs regs;
    regs.ckAddRegDraw(CKDReg2D(5, 5, 6, 6));
    view->OnUpdate(view.get(), 0x10007, &regs);
    ASSERT_EQ(view->invalidated.size(), 1u);
    EXPECT_EQ(view->invalidated[0], client);
    settle();
    EXPECT_EQ(view->renders, 0);
    EXPECT_TRUE(hasLine(view->ckGetScreenImage(), 0));
    EXPECT_FALSE(view->_ckIsDelayedOffToDC());

    // A list without delay: shown at once, without rendering, only where the line lies.
    fresh();
    int second[] = {1};
    _CZlHintIdx list(base.thisEntGrpRoot(), 1, second, 0);
    view->OnUpdate(view.get(), ZLHINT_ENTLIST, &list);
    EXPECT_TRUE(hasLine(view->ckGetScreenImage(), 1));
    EXPECT_EQ(view->renders, 0);
    ASSERT_EQ(view->invalidated.size(), 1u);
    EXPECT_FALSE(view->invalidated[0].PtInRect(CPoint(110, client.bottom - 100))) << "the other line's area";
    settle();
    EXPECT_EQ(view->renders, 0);
}

TEST_F(ViewDrawEnts, DelayedEntitiesShownByACopy) {
    _CZlHintIdx range = _CZlHintIdx::ckRange(base.thisEntGrpRoot(), 0, 1, 1);
    view->OnUpdate(view.get(), ZLHINT_ENTRANGE, &range);
    EXPECT_FALSE(hasLine(view->ckGetScreenImage(), 1));
    const CRect half(0, 0, 200, client.bottom);
    view->czCopyDbDcToDC(&half);
    EXPECT_TRUE(hasLine(view->ckGetScreenImage(), 0));
    EXPECT_FALSE(hasLine(view->ckGetScreenImage(), 1));
    view->czCopyDbDcToDC(nullptr);
    EXPECT_TRUE(hasLine(view->ckGetScreenImage(), 1));
    EXPECT_EQ(view->renders, 0);
}

TEST_F(ViewDrawEnts, EntityHintsInvalidateItsExtentWidenedByEight) {
    CZlEnt* ent = base.thisEntGrpRoot()->ckGetEntAt(0);
    CRect r = dev(CKDReg2D(20, 100, 200, 100));
    r.InflateRect(8, 8);
    for (LPARAM hint : {LPARAM(3), LPARAM(6), LPARAM(0x10000006)}) {
        SCOPED_TRACE(hint);
        fresh();
        view->OnUpdate(view.get(), hint, ent);
        EXPECT_EQ(!view->paints.empty(), hint != 6);
        settle();
        ASSERT_EQ(view->invalidated.size(), 1u);
        EXPECT_EQ(view->invalidated[0], r);
        EXPECT_EQ(view->painted(), QRegion(qRect(r)));
        EXPECT_EQ(CKDC::sm_pcKDC, nullptr);
    }
}

TEST_F(ViewDrawEnts, EntitiesIntoThePictureReturnTheirExtent) {
    CKDReg2D ext;
    EXPECT_EQ(view->ckOnDrawEnts(base.thisEntGrpRoot(), 0, 1, &ext), 1);
    EXPECT_DOUBLE_EQ(ext.vmin.x, 20);
    EXPECT_DOUBLE_EQ(ext.vmax.x, 300);
    const int list[] = {1};
    EXPECT_EQ(view->ckOnDrawEnts(base.thisEntGrpRoot(), 1, list, &ext), 1);
    EXPECT_DOUBLE_EQ(ext.vmin.x, 300);
    EXPECT_EQ(view->ckOnDrawEnts(nullptr, 0, 1), 0);
    EXPECT_EQ(view->ckOnDrawEnts(base.thisEntGrpRoot(), 0, static_cast<const int*>(nullptr)), 0);
    // Without a picture nothing is drawn.
    view->ckFreeOfflineBMP();
    EXPECT_EQ(view->ckOnDrawEnts(base.thisEntGrpRoot(), 0, 1), 0);
    // The surface keeps its own group and device context.
    EXPECT_EQ(view->theKDC().thisEntGrp(), nullptr);
    EXPECT_EQ(view->theKDC().thisDC(), nullptr);
}

// Region hints at scales from 1e-3 to 1e7 pixels per millimetre, regions from a point to far
// beyond the window: the invalidated rectangle is the region's device rectangle widened by 8
// on every side, inside the client area, and nothing when that lies outside.
TEST_F(ViewDraw, RegionWidenedByEightAtAnyScale) {
    std::mt19937 rng(24);
    std::uniform_real_distribution<double> centre(-60, 480);
    const double halves[] = {0, 0.25, 3, 40.25, 1e6};
    int checked = 0;
    for (double s : {1e-3, 0.37, 1.0, 250.0, 1e7}) {
        const double ox = 211.0, oy = 157.0;
        view->theKDC().kInit(ox, oy, s, -s);
        for (double h : halves) {
            for (int i = 0; i < 12; ++i) {
                // Device centre on a quarter pixel so that rounding is never a tie.
                const double cx = std::floor(centre(rng)) + 0.25, cy = std::floor(centre(rng)) + 0.25;
                const CKDReg2D reg((cx - h - ox) / s, (oy - (cy + h)) / s, (cx + h - ox) / s, (oy - (cy - h)) / s);
                fresh();
                view->OnUpdate(view.get(), 4, const_cast<CKDReg2D*>(&reg));
                const QRect want = QRect(QPoint(int(std::lround(cx - h)) - 8, int(std::lround(cy - h)) - 8),
                                         QPoint(int(std::lround(cx + h)) + 7, int(std::lround(cy + h)) + 7)) &
                                   qRect(client);
                SCOPED_TRACE(testing::Message() << "scale " << s << " half " << h << " centre " << cx << "," << cy);
                if (want.isEmpty()) {
                    EXPECT_TRUE(view->invalidated.empty());
                    continue;
                }
                ASSERT_EQ(view->invalidated.size(), 1u);
                const QRect got = qRect(view->invalidated[0]);
                // Far regions are held at the device range's ends: compare inside the client.
                EXPECT_EQ(got, want);
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 100);
}

} // namespace
