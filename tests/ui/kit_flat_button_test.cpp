// Flat labels and buttons: drawing by state word (frame with cut corners, pressed, checked,
// undefined, transparent), presses and releases through real input, hot tracking and the idle
// update, and the shared drawing routines.

#include "platform/cursor_pos.h"
#include "platform/key_state.h"
#include "tests/support/test_env.h"
#include "tests/ui/kit_flat_support.h"
#include "ui/kit/ctrl_msg.h"
#include "ui/kit/kit_res.h"
#include "ui/kit/or_btn2part.h"
#include "ui/kit/sys_color.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/ui_gdi_set.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace tvtest;

// Gives each test a shown bar to hold its buttons and to log their notifications, with the cursor
// and key state reset first.
class FlatButton : public ::testing::Test {
protected:
    void SetUp() override {
        cursorAway();
        plat::clearKeyState();
        bar.show();
    }
    // WS_CHILD is added here, so callers give only the button kind and its visibility. The default
    // rectangle makes a button of 60 by 23 pixels, and the default id 700 is the one the
    // notification checks expect.
    CorButton* make(const QString& text, DWORD style = BS_PUSHBUTTON | WS_VISIBLE, CRect r = CRect(10, 10, 70, 33),
                    UINT id = 700) {
        auto* b = new CorButton;
        b->Create(text, style | WS_CHILD, r, &bar, id);
        return b;
    }
    // The same for a class derived from CorButton, which needs a default constructor. Its id is
    // 701.
    template <class B>
    B* make(const QString& text, DWORD style = BS_PUSHBUTTON | WS_VISIBLE, CRect r = CRect(10, 10, 70, 33)) {
        auto* b = new B;
        b->Create(text, style | WS_CHILD, r, &bar, 701);
        return b;
    }
    void save(QWidget* w, const char* name) { w->grab().save(tvtest::artifactPath(name)); }
    HostBar bar;
};

// Every pixel of the content area inside an inset: the one colour, or -1 when they differ.
long uniform(const QImage& img, CRect r) {
    // The top left pixel is the reference, so the rectangle must not be empty and must lie inside
    // the image. Right and bottom are exclusive. A COLORREF leaves its top byte zero, so no colour
    // can be mistaken for -1.
    const COLORREF first = at(img, r.left, r.top);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (at(img, x, y) != first) return -1;
    return long(first);
}

TEST_F(FlatButton, CaptionAndFocusAreAllThatIsDrawnInsideTheFrame) {
    struct Case {
        const char* caption;
        bool focus;
        bool interiorUniform;
    } cases[] = {{"", false, true}, {"", true, true}, {"OK", false, false}};
    bar.setWindowTitle("flat");
    // Keyboard focus is given only in an active window; without the wait, hasFocus could still be
    // false in the focus case.
    QApplication::setActiveWindow(&bar);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bar));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption + std::string(c.focus ? " focus" : ""));
        CorButton* b = make(c.caption, BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP);
        if (c.focus) b->setFocus();
        ASSERT_EQ(b->hasFocus(), c.focus);
        const QImage img = b->Render();
        // Inside the focus ring (content area inset 2, then 1 more for the ring itself).
        EXPECT_EQ(uniform(img, CRect(4, 5, img.width() - 4, img.height() - 5)) != -1, c.interiorUniform);
        // The ring itself: the focus rectangle's dots on the face.
        const long ring = uniform(img, CRect(3, 4, img.width() - 3, 5));
        EXPECT_EQ(ring == -1, c.focus);
        if (c.focus) save(b, "flat_button_focus.png");
        // The next case puts its button in the same place.
        delete b;
    }
}

TEST_F(FlatButton, ReleaseOutsideSendsNothingAndTheIdleUpdateEndsThePress) {
    CorButton* b = make("押す");
    const QPoint mid = b->rect().center();
    QTest::mousePress(b, Qt::LeftButton, {}, mid);
    EXPECT_TRUE(b->GetStateWord() & ORBS_PRESSED);
    const QImage pressed = b->Render();
    // The release lands 30 pixels past the right edge. No click is sent, but the pressed state
    // stays until the next idle update finds the mouse button up.
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(b->width() + 30, mid.y()));
    EXPECT_TRUE(bar.seen.empty());
    EXPECT_TRUE(b->GetStateWord() & ORBS_PRESSED);
    idle();
    EXPECT_FALSE(b->GetStateWord() & ORBS_PRESSED);
    // The pressed look must go with the state, so the new image has to differ from the one taken
    // during the press.
    EXPECT_NE(b->Render(), pressed);
    EXPECT_TRUE(bar.seen.empty());

    // A click inside notifies once, with the id.
    QTest::mouseClick(b, Qt::LeftButton, {}, mid);
    ASSERT_EQ(bar.seen.size(), 1u);
    EXPECT_EQ(bar.seen[0].id, 700u);
    EXPECT_EQ(bar.seen[0].code, BN_CLICKED);
    EXPECT_EQ(bar.seen[0].control, b);

    // Space held keeps the press through idle updates; its release clicks.
    b->setFocusPolicy(Qt::StrongFocus);
    // The left mouse button is up during this idle update, so the press survives only because the
    // held key is taken into account.
    QTest::keyPress(b, Qt::Key_Space);
    idle();
    EXPECT_TRUE(b->GetStateWord() & ORBS_PRESSED);
    QTest::keyRelease(b, Qt::Key_Space);
    EXPECT_FALSE(b->GetStateWord() & ORBS_PRESSED);
    // One notification from the mouse click and one from Space.
    EXPECT_EQ(bar.seen.size(), 2u);
    // The double-click message is swallowed.
    EXPECT_EQ(tvui::SendMessage(b, WM_LBUTTONDBLCLK), 0);
    EXPECT_FALSE(b->GetStateWord() & ORBS_PRESSED);
}

TEST_F(FlatButton, CheckBoxTogglesOnClick) {
    // The auto style changes its own check mark on a click; the test sends no BM_SETCHECK.
    CorButton* c = make("チェック", BS_AUTOCHECKBOX | WS_VISIBLE, CRect(10, 40, 110, 62));
    QTest::mouseClick(c, Qt::LeftButton, {}, c->rect().center());
    EXPECT_EQ(tvui::SendMessage(c, BM_GETCHECK), 1);
    // Equality, not a bit test: after the release no pushed or focus bit may be left in the state.
    EXPECT_EQ(tvui::SendMessage(c, BM_GETSTATE), LRESULT(BST_CHECKED));
    save(c, "flat_checkbox_checked.png");
    QTest::mouseClick(c, Qt::LeftButton, {}, c->rect().center());
    EXPECT_EQ(tvui::SendMessage(c, BM_GETCHECK), 0);
}

TEST_F(FlatButton, CheckedPushButtonLooksPressedAndLitWithoutTheMouse) {
    CorButton* b = make("");
    const COLORREF bk = RGB(230, 230, 230);
    // A fixed face colour lets the test work out the shade expected when the button is checked.
    b->SetBkColor(bk);
    const QPoint mid = b->rect().center();
    QImage img = b->Render();
    EXPECT_EQ(at(img, mid.x(), mid.y()), bk);
    // Row 0 is the frame's upper edge, light at rest and in the caption colour once the button is
    // lit.
    EXPECT_EQ(at(img, mid.x(), 0), tvui::visualColor(tvui::VisualColor::BtnHilite));
    tvui::SendMessage(b, BM_SETCHECK, 1);
    EXPECT_EQ(tvui::SendMessage(b, BM_GETCHECK), 1);
    img = b->Render();
    // Mixing the colour with itself leaves it as it is, so only the factor 0.9 acts: the face at
    // 90 % of its lightness.
    EXPECT_EQ(at(img, mid.x(), mid.y()), tvui::mixColors(bk, bk, 1, 1, 0.9));
    EXPECT_EQ(at(img, mid.x(), 0), tvui::visualColor(tvui::VisualColor::ActiveCaption));
    EXPECT_FALSE(b->GetStateWord() & (ORBS_PRESSED | ORBS_HOT)); // drawn so, not stored
    save(b, "flat_button_checked.png");
    tvui::SendMessage(b, BM_SETCHECK, 2); // anything but 1 clears
    EXPECT_EQ(tvui::SendMessage(b, BM_GETCHECK), 0);
}

// The controls of one idle pass share one reading of the cursor; every pass reads it anew,
// and outside a pass it is read as it stands.
TEST_F(FlatButton, EachPassOfIdleUpdatesTracksTheCursorForEveryControl) {
    // The second button starts at x = 80, clear of the first, which ends at 70, so the cursor is
    // over one of them at a time.
    CorButton* a = make("A", BS_PUSHBUTTON | WS_VISIBLE, CRect(10, 10, 70, 33), 700);
    CorButton* b = make("B", BS_PUSHBUTTON | WS_VISIBLE, CRect(80, 10, 140, 33), 702);
    // The second round returns to buttons already visited, which would expose a cursor reading
    // kept from an earlier pass.
    for (int round = 0; round < 2; ++round) {
        for (CorButton* over : {a, b}) {
            QCursor::setPos(over->mapToGlobal(over->rect().center()));
            EXPECT_EQ(plat::cursorPos(), QCursor::pos());
            idle();
            // Both buttons are checked after each move: the one the cursor left must cool in the
            // same pass in which the other becomes hot.
            EXPECT_EQ(bool(a->GetStateWord() & ORBS_HOT), over == a) << round;
            EXPECT_EQ(bool(b->GetStateWord() & ORBS_HOT), over == b) << round;
        }
    }
    cursorAway();
    idle();
    EXPECT_FALSE((a->GetStateWord() | b->GetStateWord()) & ORBS_HOT);
}

// A button that counts the idle updates it is served.
class CountingButton : public CorButton {
public:
    int served = 0;
    // Counts first and then hands the message on, so the button behaves like any other.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_IDLEUPDATECMDUI) ++served;
        return CorButton::WindowProc(message, wParam, lParam);
    }
};

// A pass of idle updates is served when something may have changed since the last one: an
// event reached the program, the window system sent one, or the pointer moved; a timer firing
// with nothing connected to it changes nothing.
TEST_F(FlatButton, AnIdlePassIsServedOnlyAfterWhatMayChangeTheControls) {
    auto* b = make<CountingButton>("A");
    // Uses up whatever the making of the button brought about; the first case expects no pass at
    // all.
    idle();
    QTimer idleTimer, watchedTimer;
    // The empty slot does nothing, but it makes the timeout signal connected, which is the
    // difference between the two timers.
    QObject::connect(&watchedTimer, &QTimer::timeout, [] {});
    // The minute's interval keeps the timer from firing by itself. Its event is sent by hand with
    // the id that start has just given, and the timer is stopped again.
    const auto fire = [](QTimer& t) {
        t.start(60000);
        QTimerEvent e(t.timerId());
        QCoreApplication::sendEvent(&t, &e);
        t.stop();
    };
    const struct Case {
        const char* what;
        std::function<void()> act;
        int passes;
    } cases[] = {
        {"nothing", [] {}, 0},
        {"an event to any object", [] {
             QObject o;
             QEvent e(QEvent::User);
             QCoreApplication::sendEvent(&o, &e);
         }, 1},
        {"a posted message", [b] {
             // The message is posted, so the queue is delivered here to make it arrive before the
             // idle pass is tried.
             tvui::PostMessage(b, WM_USER + 7, 0, 0);
             QCoreApplication::sendPostedEvents();
         }, 1},
        {"a paint", [b] { b->repaint(); }, 1},
        {"a timer with nothing connected", [&] { fire(idleTimer); }, 0},
        {"a timer with a slot", [&] { fire(watchedTimer); }, 1},
        {"an event of the window system", [] { feedX(XPointer::Leave); }, 1},
        {"the pointer moved unseen", [b] { QCursor::setPos(b->mapToGlobal(QPoint(2, 2))); }, 1},
        {"the pointer moved away", [] { cursorAway(); }, 1},
    };
    for (const Case& c : cases) {
        // Taken before the action, so an update served during the action itself would be counted
        // too.
        const int before = b->served;
        c.act();
        idle();
        EXPECT_EQ(b->served - before, c.passes) << c.what;
        // Then nothing more until something happens again.
        idle();
        EXPECT_EQ(b->served - before, c.passes) << c.what << ", again";
    }
}

// Counts the events that reach the program other than those of one timer.
class OtherEvents : public QObject {
public:
    // Installed on the application, the filter sees events for all objects of the main thread
    // before they are delivered. The object has to go before the application does.
    explicit OtherEvents(const QObject* own) : m_own(own) { qApp->installEventFilter(this); }
    ~OtherEvents() override { qApp->removeEventFilter(this); }
    int seen = 0;

protected:
    // Returning false lets each event go on to its receiver, so counting does not disturb the run.
    bool eventFilter(QObject* o, QEvent*) override {
        if (o != m_own) ++seen;
        return false;
    }

private:
    const QObject* m_own;
};

// However often the loop wakes after a pointer move (timers of its own, nothing at all), the
// controls are served once for the move (and once more only for whatever else reached the
// program meanwhile).
TEST_F(FlatButton, OnePassOfIdleUpdatesPerPointerMove) {
    auto* b = make<CountingButton>("A");
    QTimer wake;
    wake.setSingleShot(true);
    // Waiting for events could block for ever in a quiet program; the timer of 1 ms makes sure
    // that the loop wakes. Another event may wake it sooner, and the next call then restarts the
    // timer.
    const auto sleepOnce = [&] {
        wake.start(1);
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    };
    // Lets events left from the set-up pass before the first count is taken.
    QCoreApplication::processEvents();
    sleepOnce();
    for (int move = 0; move < 8; ++move) {
        const int before = b->served;
        // Each position differs from the one before, so each step is a real move. The x values run
        // from 100 to 219, to the right of the button that ends at 70, so the pointer never
        // crosses it.
        QTest::mouseMove(&bar, QPoint(100 + 17 * move, 20 + 5 * (move % 3)));
        QCoreApplication::processEvents();
        // Created after the move has been processed, so the events of the move are not counted as
        // others.
        const OtherEvents others(&wake);
        for (int wakes = 0; wakes < 4; ++wakes) sleepOnce();
        EXPECT_GE(b->served - before, 1) << move;
        // With no other events the two bounds meet at exactly one pass. Each further event may
        // account for one more, which keeps stray events from failing the test.
        EXPECT_LE(b->served - before, 1 + others.seen) << move;
    }
}

TEST_F(FlatButton, HotTrackingFollowsTheCursorButNeverADisabledButton) {
    CorButton* b = make("A");
    QCursor::setPos(b->mapToGlobal(b->rect().center()));
    idle();
    EXPECT_TRUE(b->GetStateWord() & ORBS_HOT);
    cursorAway();
    idle();
    EXPECT_FALSE(b->GetStateWord() & ORBS_HOT);

    // Disabled while the cursor is away, so the button starts out cold and the idle update has the
    // chance to make it hot.
    b->setEnabled(false);
    QCursor::setPos(b->mapToGlobal(b->rect().center()));
    idle();
    EXPECT_FALSE(b->GetStateWord() & ORBS_HOT);
    save(b, "flat_button_disabled.png");

    // BM_SETSTATE changes nothing, enabled or not.
    for (bool enabled : {false, true}) {
        b->setEnabled(enabled);
        const WORD before = b->GetStateWord();
        // Compared with its own earlier value, not with a constant, since the cursor is still over
        // the button and the state may differ between the two rounds.
        const LRESULT state = tvui::SendMessage(b, BM_GETSTATE);
        EXPECT_EQ(tvui::SendMessage(b, BM_SETSTATE, 1), 0);
        EXPECT_EQ(b->GetStateWord(), before);
        EXPECT_EQ(tvui::SendMessage(b, BM_GETSTATE), state);
    }

}

TEST_F(FlatButton, TransparentButtonShowsTheBarBehindItsFace) {
    CorButton* b = make("");
    EXPECT_EQ(tvui::SendMessage(b, WM_ERASEBKGND), 0);
    QImage img = bar.grab().toImage();
    // In the bar's coordinates (10, 10) is the button's top left pixel, which the frame leaves
    // undrawn. What shows there is whatever was erased before the frame was drawn.
    EXPECT_NE(at(img, 10, 10), kBar); // the cut corner shows the erased face
    b->SetTransparent(TRUE);
    EXPECT_TRUE(b->GetTransparent());
    // The changed result of the erase message goes with the change in the corners: the button no
    // longer fills its background, and the bar shows through.
    EXPECT_EQ(tvui::SendMessage(b, WM_ERASEBKGND), 1);
    img = bar.grab().toImage();
    bar.grab().save(tvtest::artifactPath("flat_button_transparent.png"));
    EXPECT_EQ(at(img, 10, 10), kBar);
    EXPECT_EQ(at(img, 11, 10), kBar);
    // The last pixel of the button, as right 70 and bottom 33 are exclusive.
    EXPECT_EQ(at(img, 69, 32), kBar);
    // The face itself is the visual style's bar face.
    EXPECT_EQ(at(img, 40, 21), tvui::visualColor(tvui::VisualColor::BarFace));
}

TEST_F(FlatButton, UndefinedFaceIsGreyAlsoWhenHot) {
    CorButton* b = make("");
    // With a first parameter of 0 the message reads the state; with 1 it sets it from the second
    // parameter. So this reads 0, the next line sets 1 and the one after reads 1.
    EXPECT_EQ(tvui::SendMessage(b, KWM_ORCTRLUNDEF, 0), 0);
    EXPECT_EQ(tvui::SendMessage(b, KWM_ORCTRLUNDEF, 1, 1), 0);
    EXPECT_EQ(tvui::SendMessage(b, KWM_ORCTRLUNDEF, 0), 1);
    const QPoint mid = b->rect().center();
    EXPECT_EQ(at(b->Render(), mid.x(), mid.y()), RGB(128, 128, 128));
    QCursor::setPos(b->mapToGlobal(mid));
    idle();
    // Without this the second grey check could pass on a button that never became hot.
    ASSERT_TRUE(b->GetStateWord() & ORBS_HOT);
    EXPECT_EQ(at(b->Render(), mid.x(), mid.y()), RGB(128, 128, 128));
    save(b, "flat_button_undef_hot.png");
    tvui::SendMessage(b, KWM_ORCTRLUNDEF, 1, 0);
    EXPECT_FALSE(b->GetUndef());
}

TEST_F(FlatButton, RadioAndGroupBoxStylesAreNotDrawnFlat) {
    // The caption colour serves as the mark of the flat frame: a checked flat button has it along
    // its edge.
    const COLORREF caption = tvui::visualColor(tvui::VisualColor::ActiveCaption);
    auto hasCaptionColour = [&](const QImage& img) {
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (at(img, x, y) == caption) return true;
        return false;
    };
    // The last style adds a flag to the radio type, so the type must be recognised with other
    // style bits present.
    for (DWORD style : {BS_PUSHBUTTON, BS_RADIOBUTTON, BS_GROUPBOX, BS_RADIOBUTTON | BS_LEFTTEXT}) {
        SCOPED_TRACE(style);
        CorButton* b = make("R", style | WS_VISIBLE);
        tvui::SendMessage(b, BM_SETCHECK, 1); // a flat push button draws its frame in the caption colour
        EXPECT_EQ(hasCaptionColour(b->Render()), style == BS_PUSHBUTTON);
        if (style == BS_RADIOBUTTON) save(b, "flat_button_radio.png");
        delete b;
    }
}

TEST_F(FlatButton, QuickButtonTintsByState) {
    auto* q = make<CorBtnQ>("");
    // White as the base makes the tints of 10 and 30 easy to tell apart.
    const COLORREF bk = RGB(255, 255, 255), caption = GetSysColor(COLOR_ACTIVECAPTION);
    q->SetBkColor(bk);
    const QPoint mid = q->rect().center();
    EXPECT_EQ(at(q->Render(), mid.x(), mid.y()), bk);
    QCursor::setPos(q->mapToGlobal(mid));
    idle();
    // The idle update has made the button hot, which blends 10 parts of the caption colour into
    // the face.
    EXPECT_EQ(at(q->Render(), mid.x(), mid.y()), _BlendColor(caption, bk, 10));
    QTest::mousePress(q, Qt::LeftButton, {}, mid);
    // The frame darkens an active face by 10 % lightness.
    auto active = [](COLORREF c) { return tvui::mixColors(c, c, 1, 1, 0.9); };
    // A press raises the blend from 10 to 30, and the frame then darkens the result.
    EXPECT_EQ(at(q->Render(), mid.x(), mid.y()), active(_BlendColor(caption, bk, 30)));
    save(q, "flat_quick_pressed.png");
    // An explicit pushed colour takes the place of the blend, but is still darkened by the frame.
    q->SetPushedBkColor(RGB(250, 0, 0));
    EXPECT_EQ(at(q->Render(), mid.x(), mid.y()), active(RGB(250, 0, 0)));
    QTest::mouseRelease(q, Qt::LeftButton, {}, mid);
    tvui::SendMessage(q, BM_SETCHECK, 1);
    // A checked button uses the pushed colour as well, even with the mouse button released.
    EXPECT_EQ(at(q->Render(), mid.x(), mid.y()), active(RGB(250, 0, 0)));
}

TEST_F(FlatButton, LabelAndBitmapButtonSettings) {
    auto* l = new CorLabel;
    l->Create("ラベル", WS_VISIBLE | WS_CHILD, CRect(10, 40, 80, 60), &bar, 710);
    EXPECT_EQ(l->GetStyle() & SS_TYPEMASK, 0u);
    l->SetTransparent(TRUE);
    // Transparency is carried in the label's style: the type bits become SS_OWNERDRAW when it is
    // turned on and go back to 0 when it is turned off.
    EXPECT_EQ(l->GetStyle() & SS_TYPEMASK, SS_OWNERDRAW);
    EXPECT_TRUE(l->GetTransparent());
    l->SetTransparent(FALSE);
    EXPECT_EQ(l->GetStyle() & SS_TYPEMASK, 0u);
    EXPECT_EQ(l->GetBkColor(), GetSysColor(COLOR_BTNFACE));

    auto* bmp = make<CorBtnBmp>("");
    bmp->SetBitmap(nullptr);
    // Taking the bitmap away leaves no source rectangle, and a null pointer is accepted for that.
    EXPECT_TRUE(bmp->GetSourceRect().IsRectNull());
    auto* pic = new QImage(12, 10, QImage::Format_RGB32);
    pic->fill(Qt::white);
    // The corner pixel is given a colour of its own, as the image routine takes its transparent
    // colour from a corner.
    pic->setPixel(0, 0, qRgb(255, 0, 255));
    for (int y = 3; y < 7; ++y)
        for (int x = 3; x < 9; ++x) pic->setPixel(x, y, qRgb(200, 0, 0));
    bmp->SetBitmap(pic);
    EXPECT_EQ(bmp->GetSourceRect(), CRect(0, 0, 12, 10));
    // Exactly the red block painted above, columns 3 to 8 and rows 3 to 6.
    const CRect part(3, 3, 9, 7);
    // The copy is made before SetBitmap is entered, so pic has to be valid only up to that point.
    bmp->SetBitmap(new QImage(*pic), &part);
    EXPECT_EQ(bmp->GetSourceRect(), part);
    const QImage img = bmp->Render();
    const QPoint mid = bmp->rect().center();
    // The part is red throughout and drawn in the middle, so the centre pixel must be red. Drawing
    // the whole bitmap is ruled out by the rectangle check above.
    EXPECT_EQ(at(img, mid.x(), mid.y()), RGB(200, 0, 0));
    save(bmp, "flat_bitmap_button.png");
}

// The frame routine on its own: corners cut by 2 pixels at any size, content area returned.
TEST(FlatDraw, FrameCutsTheCornersAndShrinksToTheContent) {
    const COLORREF frame = tvui::visualColor(tvui::VisualColor::ActiveCaption), face = RGB(200, 0, 0);
    // A colour used by neither frame nor face, so pixels left untouched can be recognised.
    const QColor ground(1, 2, 3);
    for (QSize size : {QSize(8, 8), QSize(40, 22), QSize(301, 97)}) {
        SCOPED_TRACE(size.width());
        QImage img(size, QImage::Format_ARGB32_Premultiplied);
        img.fill(ground);
        QPainter p(&img);
        CRect r(0, 0, size.width(), size.height());
        // The rectangle goes in as the outer bounds and comes back as the content area.
        CorBtn2Part::_DrawFrame(&p, r, ORBS_HOT, face, TRUE);
        p.end();
        // One pixel is taken off at left and right and two at top and bottom: 40 by 22 gives (1,
        // 2, 39, 20).
        EXPECT_EQ(r, CRect(1, 2, size.width() - 1, size.height() - 2));
        const int w = size.width(), h = size.height();
        const COLORREF g = tvui::toColorRef(ground);
        // Three pixels at each corner stay ground, which makes the cut. The next list holds pixels
        // just beside them, where the frame must already be drawn.
        for (QPoint c : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(w - 1, 0), QPoint(w - 2, 0),
                         QPoint(w - 1, 1), QPoint(0, h - 1), QPoint(1, h - 1), QPoint(0, h - 2), QPoint(w - 1, h - 1),
                         QPoint(w - 2, h - 1), QPoint(w - 1, h - 2)})
            EXPECT_EQ(at(img, c.x(), c.y()), g) << c.x() << "," << c.y();
        for (QPoint c : {QPoint(2, 0), QPoint(1, 1), QPoint(0, 2), QPoint(w - 3, 0), QPoint(w - 1, 2),
                         QPoint(w - 2, h - 2), QPoint(0, h - 3)})
            EXPECT_EQ(at(img, c.x(), c.y()), frame) << c.x() << "," << c.y();
        if (w > 6 && h > 6) {
            EXPECT_EQ(at(img, w / 2, h / 2), face);
        }
    }
    // Menu-item mode keeps square corners; hot and pressed moves the content 1 pixel.
    QImage img(20, 12, QImage::Format_ARGB32_Premultiplied);
    img.fill(ground);
    QPainter p(&img);
    CRect r(0, 0, 20, 12);
    CorBtn2Part::_DrawFrame(&p, r, ORBS_HOT | ORBS_PRESSED, face, FALSE);
    p.end();
    EXPECT_EQ(at(img, 0, 0), frame);
    // The shadow just inside the frame is part of the pressed look.
    EXPECT_EQ(at(img, 1, 1), tvui::visualColor(tvui::VisualColor::BtnShadow));
    // Unshifted, the content of 20 by 12 would be (1, 2, 19, 10). Hot and pressed together add 1
    // to each edge.
    EXPECT_EQ(r, CRect(2, 3, 20, 11));
}

TEST(FlatDraw, ImageUsesItsCornerAsTransparentAndEmbossesWhenDisabled) {
    QImage src(6, 6, QImage::Format_RGB32);
    // Fills the corner too, so this colour is the one treated as transparent.
    src.fill(qRgb(255, 0, 255));
    src.setPixel(2, 2, qRgb(255, 0, 0));
    src.setPixel(3, 2, qRgb(255, 0, 0));
    src.setPixel(2, 3, qRgb(255, 255, 255));
    const QColor ground(0, 90, 0);
    for (bool disabled : {false, true}) {
        QImage img(10, 10, QImage::Format_ARGB32_Premultiplied);
        img.fill(ground);
        QPainter p(&img);
        CRect out;
        CorBtn2Part::_DrawImage(&p, CRect(0, 0, 10, 10), src, 0, 0, 6, 6, disabled, &out);
        p.end();
        // The image of 6 by 6 is centred in 10 by 10: (10 - 6) / 2 = 2. Source pixel (2, 2) is
        // therefore found at (4, 4), and the other pixels are shifted alike.
        EXPECT_EQ(out, CRect(2, 2, 8, 8));
        EXPECT_EQ(QColor(img.pixel(2, 2)), ground); // the transparent colour
        if (!disabled) {
            EXPECT_EQ(at(img, 4, 4), RGB(255, 0, 0));
            EXPECT_EQ(at(img, 4, 5), RGB(255, 255, 255));
        } else {
            EXPECT_EQ(at(img, 4, 4), tvui::visualColor(tvui::VisualColor::BarShadow));
            EXPECT_EQ(at(img, 5, 4), tvui::visualColor(tvui::VisualColor::BarShadow));
            // The light copy lies one pixel to the right and below the shadow: source (3, 2) is
            // drawn dark at (5, 4) and light at (6, 5).
            EXPECT_EQ(at(img, 6, 5), tvui::visualColor(tvui::VisualColor::BarHilite));
            EXPECT_EQ(QColor(img.pixel(4, 5)), ground); // white is left out of the silhouette
        }
    }
}

// The parts made ready to draw are kept: a drawing again, of another part, of the same bitmap
// after a change, and of a copy changed in its own right, each gives what a first drawing gives.
TEST(FlatDraw, KeptImagePartsFollowTheBitmapAndThePart) {
    // Draws into a fresh image each time, so two results can differ only through the source, the
    // part or the disabled flag. The null pointer shows that the output rectangle is optional.
    const auto draw = [](const QImage& src, int x, int w, bool disabled) {
        QImage img(12, 12, QImage::Format_ARGB32_Premultiplied);
        img.fill(QColor(0, 90, 0));
        QPainter p(&img);
        CorBtn2Part::_DrawImage(&p, CRect(0, 0, 12, 12), src, x, 0, w, 6, disabled, nullptr);
        p.end();
        return img;
    };
    QImage src(8, 6, QImage::Format_RGB32);
    src.fill(qRgb(255, 0, 255));
    // Pixels of rising red run diagonally, wrapping to rows 0 and 1 at columns 6 and 7. Parts cut
    // at different columns therefore look different, while (0, 0) stays the transparent colour.
    for (int i = 1; i < 8; ++i) src.setPixel(i, i % 6, qRgb(20 * i, 0, 0));
    for (bool disabled : {false, true}) {
        SCOPED_TRACE(disabled ? "disabled" : "enabled");
        const QImage first = draw(src, 0, 6, disabled);
        EXPECT_EQ(draw(src, 0, 6, disabled), first);
        // Same bitmap, other part: a kept result must not be found by the bitmap alone.
        const QImage other = draw(src, 2, 5, disabled);
        EXPECT_NE(other, first);
        // The copy shares its pixels with src until setPixel separates them, so what is kept for
        // src must not be used for the changed copy.
        QImage changed = src;
        changed.setPixel(3, 1, qRgb(255, 0, 255));
        // This is the write that shows: (3, 1) already had the transparent colour, whereas (4, 1)
        // turns from transparent to blue.
        changed.setPixel(4, 1, qRgb(0, 0, 200));
        const QImage after = draw(changed, 0, 6, disabled);
        EXPECT_NE(after, first);
        // The same content in a bitmap of its own draws the same.
        QImage same(8, 6, QImage::Format_RGB32);
        for (int j = 0; j < 6; ++j)
            for (int i = 0; i < 8; ++i) same.setPixel(i, j, changed.pixel(i, j));
        EXPECT_EQ(draw(same, 0, 6, disabled), after);
        // After the drawings of the changed copies, src must still give its own first result.
        EXPECT_EQ(draw(src, 0, 6, disabled), first);
    }
}

TEST(FlatDraw, ArrowsAreTheTopLeftOfTheirBitmaps) {
    struct Case {
        BOOL large;
        int width, height, dark;
    } cases[] = {{FALSE, 5, 4, 9}, {TRUE, 7, 6, 16}};
    for (const Case& c : cases) {
        // A bitmap that cannot be loaded stops the test here, before the pixel counts fail for a
        // less obvious reason.
        ASSERT_FALSE(tvui::LoadResBitmap(c.large ? 26149 : 26148).isNull());
        QImage img(11, 12, QImage::Format_ARGB32_Premultiplied);
        // On white, the pixels below the grey limit of 64 can only come from the arrow.
        img.fill(Qt::white);
        QPainter p(&img);
        CorBtn2Part::_DrawArrow(&p, CRect(0, 0, 11, 12), 0, c.large);
        p.end();
        int dark = 0, minX = 99, maxX = -1;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 64) {
                    ++dark;
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                }
        EXPECT_EQ(dark, c.dark);
        // The arrow is centred across the 11 columns: width 5 starts at column 3 and width 7 at
        // column 2.
        EXPECT_EQ(minX, (11 - c.width) / 2);
        EXPECT_EQ(maxX - minX + 1, c.width);
    }
}

} // namespace
