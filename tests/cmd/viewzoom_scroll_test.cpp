// Scroll codes, the scroll bars and the scroll commands, panning, edge scroll, centring, size
// changes, the first zoom and the window information saved with the drawing.

#include "tests/cmd/viewzoom_support.h"

#include "cmd/app/cmd_ids.h"
#include "db/core/pic_info.h"

#include <QCursor>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <functional>
#include <limits>
#include <string>
#include <vector>

using zoomtest::ZoomFixture;

namespace {

// A drawing 1000 x 500 mm zoomed all in an 800 x 600 client: scale 0.768, origin (16, 492),
// centre (500, 250); pages are 0.2 of the client (160 across, 120 down).
class ScrollFixture : public ZoomFixture {
protected:
    // The line is drawn first because zoom all fits the drawing's extent. With 16 pixels left free
    // on each side the scale is min(768 / 1000, 568 / 500) = 0.768, and the origin is 400 - 500 *
    // 0.768 = 16 across and 300 + 250 * 0.768 = 492 down.
    ScrollFixture() {
        addLine({0, 0}, {1000, 500});
        base()->m_env.m_dPanMove = 0.2;
        reset();
    }
    // Puts the view back to the state the expected numbers are worked out from. It is a void
    // function because ASSERT macros return from the function they stand in, which a constructor
    // does not allow.
    void reset() {
        view->kZoomAll(0);
        ASSERT_DOUBLE_EQ(dc().m_dScaleX, 0.768);
        ASSERT_DOUBLE_EQ(dc().m_dOrgX, 16);
        ASSERT_DOUBLE_EQ(dc().m_dOrgY, 492);
    }
};

// One call of kOnScroll with the amount it must return and the thumb value it must leave. The
// thumbs run from -32000 to 32000 with 0 in the middle.
struct ScrollCase {
    int bar;
    UINT code;
    int pos;
    int amount; // returned; the origin along the bar moves by -amount
    int thumb;
};

} // namespace

// After a line or page step the thumb shows the new view centre within the drawing's extent. A
// line right moves the centre 16 / 0.768 = 20.83 mm, and 20.83 * 64000 / 1000 gives 1333 after
// truncation. The vertical bar divides by 500 instead, which gives 2666.
TEST_F(ScrollFixture, ScrollCodesMoveTheOriginAndTheThumb) {
    // A thumb position is turned into pixels of the client, not of the drawing: 8000 * 800 / 64000
    // = 100 and -6400 * 600 / 64000 = -60. The thumb then keeps the position it was given. The two
    // ends move half a client, 400 or 300 pixels. Thumb tracking, end of scroll and the unknown
    // code 9 change nothing.
    const std::vector<ScrollCase> cases = {
        {SB_HORZ, SB_LINELEFT, 0, -16, -1333},     {SB_HORZ, SB_LINERIGHT, 0, 16, 1333},
        {SB_HORZ, SB_PAGELEFT, 0, -160, -13333},   {SB_HORZ, SB_PAGERIGHT, 0, 160, 13333},
        {SB_VERT, SB_LINEUP, 0, -16, -2666},       {SB_VERT, SB_LINEDOWN, 0, 16, 2666},
        {SB_VERT, SB_PAGEUP, 0, -120, -20000},     {SB_VERT, SB_PAGEDOWN, 0, 120, 20000},
        {SB_HORZ, SB_THUMBPOSITION, 8000, 100, 8000}, {SB_HORZ, SB_LEFT, 0, -400, -32000},
        {SB_HORZ, SB_RIGHT, 0, 400, 32000},        {SB_VERT, SB_THUMBPOSITION, -6400, -60, -6400},
        {SB_VERT, SB_BOTTOM, 0, 300, 32000},       {SB_VERT, SB_TOP, 0, -300, -32000},
        {SB_HORZ, SB_THUMBTRACK, 9000, 0, 0},      {SB_VERT, SB_ENDSCROLL, 0, 0, 0},
        {SB_HORZ, 9, 0, 0, 0},
    };
    for (const ScrollCase& c : cases) {
        SCOPED_TRACE("bar " + std::to_string(c.bar) + " code " + std::to_string(c.code));
        // Each case starts from the fitted view, since the amounts would otherwise add up from
        // case to case.
        reset();
        const bool vertical = c.bar == SB_VERT;
        const int low = 0, high = vertical ? 600 : 800;
        EXPECT_EQ(view->kOnScroll(c.bar, c.code, c.pos, low, high, 16), c.amount);
        // The drawing moves against the scroll: a scroll to the right by 16 takes the origin from
        // 16 to 0, and the scale must not change.
        EXPECT_DOUBLE_EQ(dc().m_dOrgX, vertical ? 16 : 16 - c.amount);
        EXPECT_DOUBLE_EQ(dc().m_dOrgY, vertical ? 492 - c.amount : 492);
        EXPECT_DOUBLE_EQ(dc().m_dScaleX, 0.768);
        EXPECT_EQ((vertical ? view->m_pVScroll : view->m_pHScroll)->value(), c.thumb);
        // The other bar's thumb stays in the middle because its axis did not move.
        EXPECT_EQ((vertical ? view->m_pHScroll : view->m_pVScroll)->value(), 0);
    }
}

// With no extent to measure against, zoom all gives scale 1 with the origin at the client centre
// (400, 300). A page is 0.3 * 800 = 240 pixels, so the origin goes from 400 to 160.
TEST_F(ZoomFixture, ScrollOfAnEmptyDrawingMeasuresAgainstTheClientArea) {
    base()->m_env.m_dPanMove = 0.3;
    view->kZoomAll(0);
    EXPECT_EQ(view->kOnScroll(SB_HORZ, SB_PAGERIGHT, 0, 0, 800, 16), 240);
    EXPECT_DOUBLE_EQ(dc().m_dOrgX, 160);
    // Centre x 240 mm against the client's -400 .. 400.
    EXPECT_EQ(view->m_pHScroll->value(), 240 * 64000 / 800);
}

TEST_F(ScrollFixture, ScrollBarsAndCommandsScrollThroughTheSameCodes) {
    // Expected origin and thumbs after one user action. The numbers are those of the kOnScroll
    // cases, so a bar or command that is wired to another code shows up here.
    struct Act {
        const char* name;
        std::function<void()> act;
        double ox, oy;
        int hThumb, vThumb;
    };
    const std::vector<Act> acts = {
        {"bar arrow right", [this] { view->m_pHScroll->triggerAction(QAbstractSlider::SliderSingleStepAdd); }, 0,
         492, 1333, 0},
        {"bar page up", [this] { view->m_pVScroll->triggerAction(QAbstractSlider::SliderPageStepSub); }, 16, 612, 0,
         -20000},
        {"bar to the bottom", [this] { view->m_pVScroll->triggerAction(QAbstractSlider::SliderToMaximum); }, 16,
         192, 0, 32000},
        {"thumb let go",
         [this] {
             // Setting the position while the slider is down only tracks the thumb, which scrolls
             // nothing. The release applies it: 8000 is 100 pixels, so the origin goes from 16 to
             // -84.
             view->m_pHScroll->setSliderDown(true);
             view->m_pHScroll->setSliderPosition(8000);
             view->m_pHScroll->setSliderDown(false);
         },
         -84, 492, 8000, 0},
        {"main frame wheel: line up", [this] { view->OnVScroll(SB_LINEUP); }, 16, 508, 0, -2666},
        {"2041 scroll down", [this] { runCommand(ID_SCROLL_DOWN); }, 16, 372, 0, 20000},
        {"2042 scroll up", [this] { runCommand(ID_SCROLL_UP); }, 16, 612, 0, -20000},
        {"2043 scroll left", [this] { runCommand(ID_SCROLL_LEFT); }, 176, 492, -13333, 0},
        {"2044 scroll right", [this] { runCommand(ID_SCROLL_RIGHT); }, -144, 492, 13333, 0},
    };
    for (const Act& a : acts) {
        SCOPED_TRACE(a.name);
        // The reset also brings both thumbs back to 0, which the checks of the bar that is not
        // used rely on.
        reset();
        a.act();
        EXPECT_DOUBLE_EQ(dc().m_dOrgX, a.ox);
        EXPECT_DOUBLE_EQ(dc().m_dOrgY, a.oy);
        EXPECT_EQ(view->m_pHScroll->value(), a.hThumb);
        EXPECT_EQ(view->m_pVScroll->value(), a.vThumb);
    }
}

// While m_bMenuGuideDrawn is set, the codes, commands, bars and panning must all leave the origin
// and the thumbs as they were.
TEST_F(ScrollFixture, NothingScrollsWhileTheMenuGuideIsDrawn) {
    view->m_bMenuGuideDrawn = 1;
    for (int bar : {SB_HORZ, SB_VERT})
        for (UINT code = 0; code <= 8; ++code) EXPECT_EQ(view->kOnScroll(bar, code, 5000, 0, 600, 16), 0);
    for (UINT id : {2041u, 2042u, 2043u, 2044u}) runCommand(id);
    view->m_pHScroll->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // This drag puts the thumb at 9000 itself, so the final check for 0 also proves that the view
    // sets a refused thumb back.
    view->m_pVScroll->setSliderDown(true);
    view->m_pVScroll->setSliderPosition(9000);
    view->m_pVScroll->setSliderDown(false);
    // The first call takes hold of the drawing and returns 0, the next one returns 1 as a pan in
    // progress. The return value is the same as without the guide, but the origin stays.
    EXPECT_EQ(view->kDoDragScroll(1, 10, 10), 0);
    EXPECT_EQ(view->kDoDragScroll(1, 60, 90), 1);
    EXPECT_DOUBLE_EQ(dc().m_dOrgX, 16);
    EXPECT_DOUBLE_EQ(dc().m_dOrgY, 492);
    EXPECT_EQ(view->m_pHScroll->value(), 0);
    EXPECT_EQ(view->m_pVScroll->value(), 0);
}

// The drawing point grabbed with the middle button stays under the mouse, at every scale and
// for moves that leave the client area.
TEST_F(ScrollFixture, PanningFollowsTheMouse) {
    // The scales run from a thousandth of a pixel to 20000 pixels per millimetre, to show that the
    // pan works in pixels and loses nothing at either end.
    for (double scale : {1e-3, 1.0, 1e3, 2e4}) {
        SCOPED_TRACE(scale);
        // This origin puts the drawing point (10000, 0) at the client centre, so at the large
        // scales the origin itself is a very large number, -2e8 at scale 2e4.
        setTransform(scale, 400 - scale * 1e4, 300);
        const tagDVT2D grabbed = toDrawing(tagDVT2D{100, 100});
        // The call that starts the pan records the mouse position and returns 0; later calls with
        // the button down return 1.
        EXPECT_EQ(view->kDoDragScroll(1, 100, 100), 0);
        // The second position lies outside the client on the left. The last one is repeated, so a
        // call without any movement must still return 1 and must not shift the drawing.
        for (const CPoint to : {CPoint(130, 90), CPoint(-20, 400), CPoint(700, 10), CPoint(700, 10)}) {
            EXPECT_EQ(view->kDoDragScroll(1, to.x, to.y), 1);
            const tagDVT2D d = toDevice(grabbed);
            EXPECT_NEAR(d.x, to.x, 1e-6);
            EXPECT_NEAR(d.y, to.y, 1e-6);
        }
        // The horizontal bar's messages wait until the button is up.
        const double ox = dc().m_dOrgX;
        view->OnHScroll(SB_LINERIGHT);
        EXPECT_EQ(dc().m_dOrgX, ox);
        // A first argument of 0 ends the pan. The position passed with it must not move the
        // drawing, as the next check expects exactly one line step from ox.
        EXPECT_EQ(view->kDoDragScroll(0, 700, 10), 0);
        view->OnHScroll(SB_LINERIGHT);
        EXPECT_EQ(dc().m_dOrgX, ox - 16);
    }
}

// The edge zone takes in x up to 4 and from 796 in an 800 pixel client; 5 and 795 lie outside it.
// At the left edge the drawing moves right by a page, so the origin goes from 16 to 16 + 160 =
// 176.
TEST_F(ScrollFixture, EdgeScrollTurnsOnePageTowardsTheEdge) {
    struct Edge {
        CPoint at;
        int result;
        double ox, oy;
    };
    // In the corner (2, 2) both edges are in reach, but just the horizontal page is turned: the
    // origin y stays at 492.
    const std::vector<Edge> edges = {
        {{2, 300}, 1, 176, 492},   {{4, 300}, 1, 176, 492},   {{5, 300}, 0, 16, 492},
        {{797, 300}, 1, -144, 492}, {{796, 300}, 1, -144, 492}, {{795, 300}, 0, 16, 492},
        {{400, 1}, 1, 16, 612},    {{400, 598}, 1, 16, 372},   {{2, 2}, 1, 176, 492},
        {{400, 300}, 0, 16, 492},
    };
    for (const Edge& e : edges) {
        SCOPED_TRACE(std::to_string(e.at.x) + "," + std::to_string(e.at.y));
        reset();
        // With m_iClipCursor at 0 the same point must not scroll, not even at the edge.
        view->m_iClipCursor = 0;
        EXPECT_EQ(view->ckMouseScroll(e.at), 0);
        EXPECT_DOUBLE_EQ(dc().m_dOrgX, 16);
        view->m_iClipCursor = 1;
        // The real cursor has to be at the tested point first, because the scroll moves it along
        // with the drawing. From (2, 300) it must end at (162, 300), which also takes it out of
        // the edge zone.
        QCursor::setPos(view->mapToGlobal(QPoint(e.at.x, e.at.y)));
        EXPECT_EQ(view->ckMouseScroll(e.at), e.result);
        EXPECT_DOUBLE_EQ(dc().m_dOrgX, e.ox);
        EXPECT_DOUBLE_EQ(dc().m_dOrgY, e.oy);
        // The cursor moves with the drawing point it was over.
        const QPoint moved(e.at.x + int(e.ox - 16), e.at.y + int(e.oy - 492));
        EXPECT_EQ(view->mapFromGlobal(QCursor::pos()), moved);
    }
    // The last case leaves the clipping switched on, so it is switched off before the fixture is
    // torn down.
    view->m_iClipCursor = 0;
}

TEST_F(ScrollFixture, CentringBringsThePointToTheCentre) {
    setTransform(2, -100, 700); // device (100, 50) shows (100, 325)
    const tagDVT2D p = toDrawing(tagDVT2D{100, 50});
    // The origin moves by (300, 250), from (-100, 700) to (200, 950), which brings device (100,
    // 50) to (400, 300).
    view->ckCenteringScroll(100, 50);
    tagDVT2D d = toDevice(p);
    EXPECT_DOUBLE_EQ(d.x, 400);
    EXPECT_DOUBLE_EQ(d.y, 300);
    EXPECT_EQ(dc().m_dScaleX, 2);
    // The centre is now (100, 325) in a drawing centred on (500, 250): (100 - 500) * 64000 / 1000
    // = -25600 across and (250 - 325) * 64000 / 500 = -9600 down. The vertical sign is turned
    // because drawing y grows upwards.
    EXPECT_EQ(view->m_pHScroll->value(), -25600);
    EXPECT_EQ(view->m_pVScroll->value(), -9600);
    // 1407 goes back to the previous view, so this shows that centring saved the view before it
    // moved the origin.
    ASSERT_TRUE(runCommand(1407));
    EXPECT_EQ(dc().m_dOrgX, -100);
    // 1410 centres on the last mouse position.
    view->m_ptMouse = CPoint(700, 500);
    const tagDVT2D q = toDrawing(tagDVT2D{700, 500});
    ASSERT_TRUE(runCommand(ID_SCROLL_TO_CURSOR_SENT));
    d = toDevice(q);
    EXPECT_DOUBLE_EQ(d.x, 400);
    EXPECT_DOUBLE_EQ(d.y, 300);
}

TEST_F(ScrollFixture, SizeChangeRecentresTheThumbsOrZoomsFirst) {
    // A size change with a valid transform must keep scale and origin and set just the thumbs.
    setTransform(2, 10, 20);
    view->kSetScrollOnSize(800, 600);
    EXPECT_EQ(dc().m_dScaleX, 2);
    EXPECT_EQ(dc().m_dOrgX, 10);
    // Centre (195, -140): x against 0 .. 1000, y against 0 .. 500 widened to -140 .. 500.
    EXPECT_EQ(view->m_pHScroll->value(), -19520);
    // The centre is the lower end of the widened range, so the thumb stands at the bottom. Across,
    // (195 - 500) * 64000 / 1000 = -19520.
    EXPECT_EQ(view->m_pVScroll->value(), 32000);
    // Without a transform the first zoom runs: zoom all.
    dc().m_uFlags &= ~1u;
    view->kSetScrollOnSize(800, 600);
    EXPECT_DOUBLE_EQ(dc().m_dScaleX, 0.768);
    EXPECT_TRUE(transformFinite());
}

// The window information of one view set up in another gives the same scale and centre, from
// micrometres to kilometres per pixel and far from the origin.
TEST_F(ZoomFixture, WindowInformationRoundTrips) {
    // The second view gets the same outer size and its bars are laid out, so that its client is
    // 800 x 600 too and the centre falls on the same pixel.
    CZilView other;
    doc.AddView(&other);
    other.resize(view->size());
    other.ckLayoutScrollBars();
    for (double scale : {1e-7, 1e-3, 0.768, 1.0, 1e3, 3e4, 1e7}) {
        for (double far : {0.0, -1e7}) {
            SCOPED_TRACE(std::to_string(scale) + " far " + std::to_string(far));
            // Places the drawing point (far, far / 2) at the client centre, which is the centre
            // the window information must report.
            setTransform(scale, 400 - scale * far, 300 + scale * far / 2);
            ZlWindow w;
            view->_ckGetZlWndInfo(w);
            EXPECT_EQ(w.m_wLeft, 0);
            EXPECT_EQ(w.m_wTop, 0);
            EXPECT_EQ(w.m_dwWidth, 800u);
            EXPECT_EQ(w.m_dwHeight, 600u);
            EXPECT_EQ(w.m_wZero, 0);
            // The saved unit is millimetres per pixel, the inverse of the scale: 0.25 stands for 4
            // pixels per millimetre.
            EXPECT_DOUBLE_EQ(w.m_dUnitPix, 1 / scale);
            // The first part allows for the rounding of large coordinates, the second for a
            // millionth of a pixel turned into millimetres.
            EXPECT_NEAR(w.m_dCx, far, 1e-9 * std::max(1.0, std::abs(far)) + 1e-6 / scale);
            // Bit 0 is cleared so that kIsInitialized below shows what _ckInitZlWnd did and not
            // what the pass before left behind.
            other.theKDC().m_uFlags &= ~1u;
            other._ckInitZlWnd(w);
            ASSERT_TRUE(other.theKDC().kIsInitialized());
            EXPECT_NEAR(other.theKDC().m_dScaleX, scale, scale * 1e-15);
            EXPECT_EQ(other.theKDC().m_dScaleY, -other.theKDC().m_dScaleX);
            tagDVT2D d;
            other.kMMtoDC(tagDVT2D{w.m_dCx, w.m_dCy}, d);
            // The restored centre may be off by up to one pixel. The check in drawing units
            // further down allows the same pixel as 1 / scale.
            EXPECT_NEAR(d.x, 400, 1.0 + 1e-6);
            EXPECT_NEAR(d.y, 300, 1.0 + 1e-6);
            tagDVT2D centre;
            other._ckGetViewCenterVt(centre);
            EXPECT_NEAR(centre.x, w.m_dCx, 1.0 / scale + 1e-9 * std::abs(far));
        }
    }
    // Information that gives no finite positive scale leaves the view as it is.
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    // The initialiser gives the height before the width. A unit of infinity gives scale 0, and
    // 1e-320 is so small that its inverse overflows. The last two have a usable scale but no
    // finite origin: one centre is no number, and 1e308 times the scale 1e10 overflows.
    for (const ZlWindow& bad : {ZlWindow{0, 0, 600, 800, 0, 0, 0, 0.0}, ZlWindow{0, 0, 600, 800, 0, 0, 0, -1.0},
                                ZlWindow{0, 0, 600, 800, 0, 0, 0, nan}, ZlWindow{0, 0, 600, 800, 0, 0, 0, inf},
                                ZlWindow{0, 0, 600, 800, 0, 0, 0, 1e-320}, ZlWindow{0, 0, 600, 800, 0, nan, 0, 1.0},
                                ZlWindow{0, 0, 600, 800, 0, 1e308, 0, 1e-10}}) {
        // Odd values that no zoom would produce, so any change by the refused call is visible.
        other.theKDC().kInit(5, 6, 7, -7);
        other._ckInitZlWnd(bad);
        EXPECT_EQ(other.theKDC().m_dScaleX, 7);
        EXPECT_EQ(other.theKDC().m_dOrgX, 5);
    }
    // The second view is a local and is destroyed before the fixture's document, so it has to
    // leave the document first.
    doc.RemoveView(&other);
}

TEST_F(ZoomFixture, WindowInformationForASaveNarrowsToAFittingSelection) {
    addLine({0, 0}, {10, 10});
    setTransform(4, 100, 500); // the line covers (100, 460) - (140, 500)
    ZlWindow whole;
    view->_ckGetZlWndInfo(whole);
    // The second argument 1 asks for a selection save. With nothing selected the whole client is
    // stored.
    view->_ckUpdateZlWndInfo(base(), 1); // nothing selected
    EXPECT_EQ(base()->ckGetCZlPicInfo()->m_wnd.m_dwWidth, 800u);
    ASSERT_GT(doc.thisEntGrpRoot()->ckSelectAll(1, 1, 0, 0, 0, 0), 0);
    ASSERT_EQ(base()->ckGetSelCn(), 1);
    // One entity is selected now, but with 0 the selection must not count, so size and centre are
    // again those of the whole client.
    view->_ckUpdateZlWndInfo(base(), 0); // not a selection save
    EXPECT_EQ(base()->ckGetCZlPicInfo()->m_wnd.m_dwWidth, 800u);
    EXPECT_EQ(base()->ckGetCZlPicInfo()->m_wnd.m_dCx, whole.m_dCx);
    struct Case {
        int widestPen;
        WORD left, top;
        DWORD size;
    };
    // The line covers 40 x 40 pixels and is widened on each side by a margin: 50 for pens 1 and 5,
    // 70 for pen 7. That fits ten pixels per pen width with at least 50. For pen 7 the left is 100
    // - 70 = 30 and the size 40 + 2 * 70 = 180.
    for (const Case& c : {Case{1, 50, 410, 140}, Case{5, 50, 410, 140}, Case{7, 30, 390, 180}}) {
        SCOPED_TRACE(c.widestPen);
        // The widest pen sits at index 3 among pens of width 1, so the margin must come from a
        // search through the table and not from its first entry.
        for (WORD& w : base()->m_env.m_wDispPenWd) w = 1;
        base()->m_env.m_wDispPenWd[3] = WORD(c.widestPen);
        view->_ckUpdateZlWndInfo(base(), 1);
        const ZlWindow& w = base()->ckGetCZlPicInfo()->m_wnd;
        EXPECT_EQ(w.m_wLeft, c.left);
        EXPECT_EQ(w.m_wTop, c.top);
        EXPECT_EQ(w.m_dwWidth, c.size);
        EXPECT_EQ(w.m_dwHeight, c.size);
        // The centre is that of the selected line, (5, 5), while the unit stays that of the view,
        // 1 / 4.
        EXPECT_DOUBLE_EQ(w.m_dCx, 5);
        EXPECT_DOUBLE_EQ(w.m_dCy, 5);
        EXPECT_DOUBLE_EQ(w.m_dUnitPix, 0.25);
    }
    // A widened selection that leaves the client keeps the client.
    base()->m_env.m_wDispPenWd[3] = 11;
    // At ten pixels per width the margin would be 110, which puts the left edge at 100 - 110 =
    // -10, outside the client.
    view->_ckUpdateZlWndInfo(base(), 1);
    EXPECT_EQ(base()->ckGetCZlPicInfo()->m_wnd.m_dwWidth, 800u);
}

namespace {

// A document whose view sits in a drawing window (not shown yet) of a shown MDI area.
struct DrawingWindow {
    // The view is created on the heap because the MDI area takes it over through the subwindow.
    // Members are destroyed in reverse order, so area deletes frame and view while doc still
    // exists.
    DrawingWindow() {
        area.resize(1200, 900);
        area.show();
        view = new CZilView;
        doc.AddView(view);
        frame = area.addSubWindow(view);
    }
    // Stands in for reading a file: it stores the window information in the drawing and sets the
    // flag that says whether it was read.
    void saveWindow(const ZlWindow& w, bool read) {
        CZlPicInfo* info = doc.thisDbBase()->ckGetCZlPicInfo();
        info->m_wnd = w;
        info->m_bWndRead = read ? 1 : 0;
    }
    tvtest::MessageBoxRecorder boxes;
    CZilDoc doc;
    QMdiArea area;
    CZilView* view = nullptr;
    QMdiSubWindow* frame = nullptr;
};

// One start situation; sized tells whether the client must take the saved 400 x 300.
struct FirstCase {
    const char* name;
    ZlWindow saved;
    bool read;       // the drawing came with window information
    bool maximised;
    bool secondView;
    bool sized;
};

} // namespace

// The saved size is taken in the first case; each of the others breaks one condition and must
// leave the client as it was. The information needs to have been read, its fifth value to be 0 and
// the width to be at least 64, and the frame must not be maximised nor the document have a second
// view.
TEST(ViewZoomFirst, TheFirstViewTakesTheSavedClientSize) {
    const std::vector<FirstCase> cases = {
        {"saved 400 x 300", {0, 0, 300, 400, 0, 12, 34, 0.5}, true, false, false, true},
        {"no information", {0, 0, 300, 400, 0, 12, 34, 0.5}, false, false, false, false},
        {"marked value", {0, 0, 300, 400, 1, 12, 34, 0.5}, true, false, false, false},
        {"narrower than 64", {0, 0, 300, 63, 0, 12, 34, 0.5}, true, false, false, false},
        {"maximised frame", {0, 0, 300, 400, 0, 12, 34, 0.5}, true, true, false, false},
        {"second view", {0, 0, 300, 400, 0, 12, 34, 0.5}, true, false, true, false},
    };
    for (const FirstCase& c : cases) {
        SCOPED_TRACE(c.name);
        DrawingWindow win;
        CZilDoc& doc = win.doc;
        CZilView* view = win.view;
        QMdiSubWindow* frame = win.frame;
        // The window is shown and sized before the information is stored, so the size changes made
        // here cannot make use of it.
        frame->show();
        frame->resize(250, 200);
        // Declared after win so that it is destroyed first. It joins the document in just one case
        // and is taken out again at the end of it.
        CZilView second;
        if (c.secondView) doc.AddView(&second);
        if (c.maximised) frame->showMaximized();
        // Measured after maximising, since that changes the client as well.
        const CRect before = view->ckGetClientRect();
        win.saveWindow(c.saved, c.read);
        view->OnInitialUpdate();
        const CRect after = view->ckGetClientRect();
        if (c.sized) {
            EXPECT_EQ(after.Width(), 400);
            EXPECT_EQ(after.Height(), 300);
        } else {
            EXPECT_EQ(after.Width(), before.Width());
            EXPECT_EQ(after.Height(), before.Height());
        }
        EXPECT_EQ(doc.ckIsViewSizedByDoc(), c.sized ? 1 : 0);
        // Then zoom all: an empty drawing at scale 1 about the client centre.
        ASSERT_TRUE(view->theKDC().kIsInitialized());
        EXPECT_EQ(view->theKDC().m_dScaleX, 1);
        EXPECT_EQ(view->theKDC().m_dOrgX, after.CenterPoint().x);
        EXPECT_EQ(view->theKDC().m_dOrgY, after.CenterPoint().y);
        EXPECT_EQ(view->m_pHScroll->minimum(), -32000);
        EXPECT_EQ(view->m_pVScroll->maximum(), 32000);
        if (c.secondView) doc.RemoveView(&second);
    }
}

// A window that is shown without the initial update zooms on its first size change, but is
// never resized from inside that resize: the saved size comes with the initial update.
TEST(ViewZoomFirst, TheFirstSizeChangeZoomsWithoutResizingTheWindow) {
    DrawingWindow win;
    // Here the information is stored before the window is shown, so the first size change could
    // already see it.
    win.saveWindow(ZlWindow{0, 0, 300, 400, 0, 12, 34, 0.5}, true);
    CZilView* view = win.view;
    win.frame->resize(250, 200);
    win.frame->show();
    const QSize shown = win.frame->size();
    const CRect client = view->ckGetClientRect();
    EXPECT_EQ(shown, QSize(250, 200));
    // The frame's borders and the scroll bars take their share of the 250 pixels.
    EXPECT_LT(client.Width(), 250);
    ASSERT_TRUE(view->theKDC().kIsInitialized());
    EXPECT_EQ(view->theKDC().m_dScaleX, 1);
    EXPECT_EQ(view->theKDC().m_dOrgX, client.CenterPoint().x);
    EXPECT_EQ(view->theKDC().m_dOrgY, client.CenterPoint().y);
    EXPECT_EQ(win.doc.ckIsViewSizedByDoc(), 0);
    // The initial update then gives the window the saved client size.
    view->OnInitialUpdate();
    const CRect sized = view->ckGetClientRect();
    EXPECT_EQ(sized.Width(), 400);
    EXPECT_EQ(sized.Height(), 300);
    // The origin is half of 400 x 300, so the view was centred again after the window took its new
    // size.
    EXPECT_EQ(view->theKDC().m_dOrgX, 200);
    EXPECT_EQ(view->theKDC().m_dOrgY, 150);
    EXPECT_EQ(win.doc.ckIsViewSizedByDoc(), 1);
}
