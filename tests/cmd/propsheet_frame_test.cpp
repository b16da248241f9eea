// The sheet frame: its place from "PropertyPos" within the desktop, the frames of all documents
// at one place, hiding on deactivation, the refresh when a hidden frame is shown, the close box
// and the command input bar it creates and feeds.

#include "propsheet_support.h"

#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/bars/rubber_bar.h"
#include "tests/support/test_env.h"
#include "ui/frame/ex_frame.h"
#include "ui/frame/placement.h"
#include "ui/kit/kit_wnd.h"
#include "ui/settings/app_profile.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QMdiArea>
#include <QTest>

#include <memory>

using namespace sheettest;

namespace {

using SheetFrame = SheetTest;

// A frame of its own over the main frame (the document's frame is gone first).
std::unique_ptr<CKSheetFrame> makeFrame(CZilDoc* doc, QWidget* main) {
    auto frame = std::make_unique<CKSheetFrame>(doc);
    // The unique_ptr owns the frame, so a close must not delete it as well.
    frame->setAttribute(Qt::WA_DeleteOnClose, false);
    // EXPECT is used because an ASSERT can only return from a void function; the frame goes back
    // to the caller even when creation failed.
    EXPECT_TRUE(frame->ckCreate(main, main));
    return frame;
}

TEST_F(SheetFrame, PlaceFromPropertyPos) {
    doc->ckDestroyPropSheet();
    // Runs pending deferred deletions now, without waiting for an event loop, so that a sheet
    // frame queued for deletion is gone before the rows make theirs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const CRect desk = tvui::desktopRect(frame);
    struct Row {
        QString text;
        bool clampRight, clampBottom;
        // On a clamped axis the number given here is not compared; the 0 in the last two rows only
        // fills the place.
        QPoint at; // when not clamped; (-1, -1): beside the main window
    } rows[] = {
        {QString(), false, false, {-1, -1}},                    // missing: beside the main window
        {QStringLiteral("0,1,-1,-1,-1,-1,40,50,300"), false, false, {-1, -1}}, // nine numbers
        {QStringLiteral("0,1,-1,-1,-1,-1,40,50,300,200"), false, false, {40, 50}},
        {QStringLiteral("0,1,-1,-1,-1,-1,-30,-7,300,200"), false, false, {0, 0}},
        {QStringLiteral("0,1,-1,-1,-1,-1,100000,60,0,0"), true, false, {0, 60}},
        {QStringLiteral("0,1,-1,-1,-1,-1,10,100000,0,0"), false, true, {10, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text.toStdString());
        // Written before the frame is made, since creation reads it. It also replaces the place
        // that the frame of the row before left behind when it was destroyed.
        CkAppProfile::current()->WriteProfileString(u"Settings", u"PropertyPos", r.text);
        auto f = makeFrame(doc, frame);
        EXPECT_FALSE(f->isVisible());
        const QRect g = f->geometry();
        if (r.at == QPoint(-1, -1)) {
            const QRect main = frame->frameGeometry();
            // QRect::right() is the last column inside, so +1 is the first free one. On a desktop
            // 0 to 1920 with the main window ending at column 1499, a frame 400 wide goes to 1500,
            // while one 500 wide is pushed back to 1420.
            EXPECT_EQ(g.x(), std::max(desk.left, std::min(main.right() + 1, desk.right - g.width())));
            // Without room beside the main window: over its drawing area, below the bars.
            const bool beside = main.right() + 1 <= desk.right - g.width();
            auto* mdi = dynamic_cast<CkExMDIFrameWnd*>(frame);
            // Beside the main window the tops line up. Otherwise the top is the lower one of the
            // main window's client top and the drawing area's top, in screen coordinates; without
            // an MDI frame the client top serves alone.
            const int top = beside || !mdi ? frame->geometry().top()
                                           : std::max(frame->geometry().top(), mdi->MDIClient()->mapToGlobal(QPoint(0, 0)).y());
            EXPECT_EQ(g.y(), std::max(desk.top, std::min(top, desk.bottom - g.height())));
            f.reset();
            continue;
        }
        // The desktop's right and bottom are exclusive, hence the +1 again. The comparison works
        // both ways: a clamped row has to touch the edge, and an unclamped one must not.
        EXPECT_EQ(g.right() + 1 == desk.right, r.clampRight) << g.right();
        EXPECT_EQ(g.bottom() + 1 == desk.bottom, r.clampBottom) << g.bottom();
        if (!r.clampRight) { EXPECT_EQ(g.x(), r.at.x()); }
        if (!r.clampBottom) { EXPECT_EQ(g.y(), r.at.y()); }
        f.reset();
    }
    // The place written when a frame goes.
    {
        // Destroying the frame is what writes the place, so the reset has to come before the
        // profile is read back.
        auto f = makeFrame(doc, frame);
        f->move(33, 44);
        f.reset();
        WINDOWPLACEMENT wp;
        ASSERT_TRUE(tvui::ReadProfilePlacement(u"PropertyPos", wp));
        EXPECT_EQ(wp.flags, 0u);
        EXPECT_EQ(wp.rcNormalPosition.left, 33);
        EXPECT_EQ(wp.rcNormalPosition.top, 44);
    }
}

TEST_F(SheetFrame, FramesOfDocumentsStayTogether) {
    doc->ckDestroyPropSheet();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CkAppProfile::current()->WriteProfileString(u"Settings", u"PropertyPos", u"0,1,-1,-1,-1,-1,70,80,300,200");
    auto a = makeFrame(doc, frame);
    // The profile still says 70,80. The second frame turning up at 120,90 therefore shows that a
    // living frame's place goes before the stored one.
    a->move(120, 90);
    auto b = makeFrame(doc, frame);
    EXPECT_EQ(b->pos(), a->pos());
    a->ckShow(8);
    b->ckShow(8);
    a->move(200, 150);
    spin(0);
    EXPECT_EQ(b->pos(), QPoint(200, 150));
    // Now the second frame leads, which shows that following works in both directions and not just
    // from the older frame.
    b->move(10, 20);
    spin(0);
    EXPECT_EQ(a->pos(), QPoint(10, 20));
}

TEST_F(SheetFrame, HidesOnDeactivationUnlessPinnedPointedOrFocused) {
    begin(new PageOp(10401, {10031}, 0));
    CKSheetFrame* f = sheetFrame();
    ASSERT_NE(f, nullptr);
    struct Row {
        const char* name;
        int pin;
        bool cursorInside;
        bool focusInside;
        bool staysVisible;
    } rows[] = {
        {"plain", 0, false, false, false},
        {"pinned", 1, false, false, true},
        {"cursor inside", 0, true, false, true},
        {"focus inside", 0, false, true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Shown again for each row, because the plain row leaves the frame hidden.
        f->ckShow(8);
        spin(0);
        ASSERT_TRUE(f->ckIsVisible());
        // The pin is static and shared by all sheets, so it is set after the frame is up and
        // cleared at the end of the row.
        CkPropertySheet::sm_PinOn = r.pin;
        // Fifty pixels beyond the bottom right corner is outside the frame, so in those rows the
        // cursor gives no reason to stay visible.
        QCursor::setPos(r.cursorInside ? f->frameGeometry().center() : f->frameGeometry().bottomRight() + QPoint(50, 50));
        if (r.focusInside) {
            f->activateWindow();
            QApplication::setActiveWindow(f);
            tvui::GetDlgItem(stub(0), 503)->setFocus();
            spin(0);
            // Without focus really inside, the row would test the plain case under another name.
            ASSERT_TRUE(f->isAncestorOf(QApplication::focusWidget()));
        } else {
            // Takes the focus to the drawing view, so that the pin or the cursor is the one reason
            // left in these rows.
            view->window()->activateWindow();
            QApplication::setActiveWindow(view->window());
            view->setFocus();
            spin(0);
        }
        // The status is passed directly, so the result does not depend on when the window system
        // reports the deactivation.
        f->ckOnFloatStatus(CKSheetFrame::FS_DEACTIVATE);
        EXPECT_EQ(bool(f->ckIsVisible()), r.staysVisible);
        CkPropertySheet::sm_PinOn = 0;
    }
}

TEST_F(SheetFrame, ShowingHiddenFrameRefreshesOnceAndCloseOnlyHides) {
    begin(new PageOp(10401, {10031}, 0));
    CKSheetFrame* f = sheetFrame();
    StubPage* page = stub(0);
    ASSERT_NE(page, nullptr);
    f->ckShow(0);
    // Cleared after hiding, so that just the two shows below are counted. The second finds the
    // frame visible already and must not refresh again: one call, not two.
    page->modes.clear();
    f->ckShow(8);
    f->ckShow(5);
    EXPECT_EQ(page->count(-1), 1);
    EXPECT_EQ(page->modes.size(), 1u);
    // A QPointer turns null when its object is deleted, which tells a frame merely hidden by the
    // close box from a destroyed one.
    QPointer<CKSheetFrame> guard(f);
    f->close();
    spin(0);
    ASSERT_FALSE(guard.isNull());
    EXPECT_FALSE(f->ckIsVisible());
    EXPECT_EQ(doc->ckGetSheetFrame(), f);
}

// A command with option items: the frame makes the command input bar in pane 6, feeds it the
// command's tables and hands it out through code 8.
const CKRBarItemDef kItems[] = {{7, 20, 0, 0, rbText(u"幅"), nullptr}, {91, 0, 0, 0, {}, nullptr}, {0, 0, 0, 0, {}, nullptr}};

// The table it hands out has static storage, so the test can compare the bar's main definition by
// address.
class BarOp : public PageOp {
public:
    BarOp() : PageOp(10401, {10031, 10002}, 0) {}
    const CKRBarItemDef* ckGetRBarDef() override { return kItems; }
};

TEST_F(SheetFrame, CreatesAndFeedsTheCommandInputBar) {
    CorRubberBar::ckResetCharUnit(8);
    auto* op = begin(new BarOp);
    CKSheetFrame* f = sheetFrame();
    ASSERT_NE(f, nullptr);
    CorRubberBar* bar = f->ckGetRubberBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->m_pOperate, op);
    EXPECT_EQ(bar->ckGetMainDef(), kItems);
    EXPECT_FALSE(bar->ckGetItems().empty());
    EXPECT_TRUE(bar->isVisible());
    // The answer carries the address of the QWidget base. The cast to QWidget comes first because
    // a base may lie at another address than the whole object.
    EXPECT_EQ(sendSheet(0x80000, op), reinterpret_cast<LRESULT>(static_cast<QWidget*>(bar)));
    // The same table without force only shows or hides the bars: nothing is rebuilt.
    const int layouts = bar->ckLayoutCount();
    EXPECT_TRUE(f->ckUpdateRubberBar(doc, op, 0));
    EXPECT_EQ(bar->ckLayoutCount(), layouts);
    EXPECT_EQ(f->ckGetBarsState(), 8);

    f->ckShow(8);
    spin(0);
    // The pictures are kept for viewing; the test checks that they are saved, not what they show.
    const QImage frameShot = f->grab().toImage();
    EXPECT_TRUE(frameShot.save(tvtest::artifactPath(QStringLiteral("propsheet_frame.png"))));
    const QImage barShot = bar->parentWidget()->grab().toImage();
    EXPECT_TRUE(barShot.save(tvtest::artifactPath(QStringLiteral("propsheet_rbar.png"))));

    // An ending command leaves the bar and the pages.
    f->ckDetachOpe(op);
    EXPECT_EQ(bar->m_pOperate, nullptr);
    for (int i = 0; i < sheet()->GetPageCount(); ++i) { EXPECT_EQ(stub(i)->m_pOpe, nullptr) << i; }
}

} // namespace
