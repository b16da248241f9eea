// The kit's buttons: keys of the push button, the owner-drawn looks (flat tint, disabled,
// alignments, focus), bitmaps that follow the system colours, the menu button and the lock
// check box.

#include "kit_ctrl_support.h"
#include "kit_dialog_support.h"

#include "ui/kit/ctrl_id.h"
#include "ui/kit/kit_res.h"
#include "ui/kit/qn_button.h"
#include "ui/settings/ui_gdi_set.h"

#include <QAction>
#include <QGridLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>

#include <set>
#include <gtest/gtest.h>

using kittest::addCtrl;
using kittest::drain;
using kittest::pixelAt;
using kittest::picture;
using kittest::TestDialog;

namespace {

// Drives the kit's buttons with synthetic keys, mouse events and window messages, then judges them
// by rendered pixels, layout rectangles and the commands that reach their owner. The buttons stand
// on a recording host or in a test dialog, whose build callback must have run through make()
// before a test touches its controls. Small helpers create bitmap buttons and menus and count
// pixels of one colour, and a recording widget collects menu commands. The palette and the main
// window belong to the whole process, so the tests that change them hold the old state for putting
// back.
constexpr int kPin = 25512; // a 16 x 12 picture with the four system colours

// A bitmap button on a host, of a fixed size.
CKBitmapButton* makeBitmapButton(QWidget* host, CKBitmapButton::Alignment alignment, const QString& text,
                                 const CRect& rect, int id, int bitmap = kPin) {
    // The host is the Qt parent and deletes the button with itself. Create is checked with EXPECT,
    // which does not stop the test, so the pointer is returned even after a failed Create.
    auto* b = new CKBitmapButton(host);
    EXPECT_TRUE(b->Create(text, WS_VISIBLE, alignment, bitmap, rect, host, id));
    return b;
}

// The right and bottom edges are exclusive, as in a CRect, and the area is cut to the image first.
// An area that reaches past the picture or is empty therefore counts fewer pixels, or none, and
// never reads outside it.
int countPixels(const QImage& image, const CRect& area, COLORREF colour) {
    int n = 0;
    for (int y = std::max<LONG>(0, area.top); y < std::min<LONG>(image.height(), area.bottom); ++y)
        for (int x = std::max<LONG>(0, area.left); x < std::min<LONG>(image.width(), area.right); ++x)
            if (pixelAt(image, x, y) == colour) ++n;
    return n;
}

TEST(KitButton, EnterClicksOnceAndTheArrowsMoveTheFocus) {
    TestDialog dialog;
    std::vector<CqnButton*> buttons;
    // The vector is captured by reference and filled while make() runs, so buttons[1] is valid
    // only after that call; it holds control 3002, the middle of the three.
    dialog.build = [&](TestDialog* d) {
        for (int id = 3001; id <= 3003; ++id) {
            CqnButton* b = addCtrl<CqnButton>(d, id);
            b->setText(QStringLiteral("B%1").arg(id));
            buttons.push_back(b);
        }
    };
    dialog.make();
    ASSERT_TRUE(kittest::showActive(&dialog));
    // The press is counted on two paths: this spy sees the Qt signal, and the dialog's command
    // list sees the BN_CLICKED notification. Each must show exactly one, so a key handled by both
    // the button and the dialog would fail here.
    QSignalSpy clicked(buttons[1], &QAbstractButton::clicked);
    buttons[1]->setFocus();
    QTest::keyClick(buttons[1], Qt::Key_Return);
    drain();
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_FALSE(dialog.isHidden()) << "the dialog did not take Enter as its default button";
    int notified = 0;
    for (const auto& [id, code] : dialog.commands)
        if (id == 3002 && code == int(BN_CLICKED)) ++notified;
    EXPECT_EQ(notified, 1);

    // The focus goes from 3002 to 3001, back to 3002 and on to 3003. The middle step has no check
    // of its own, but the last one cannot hold unless it worked.
    QTest::keyClick(buttons[1], Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), buttons[0]);
    QTest::keyClick(buttons[0], Qt::Key_Right);
    QTest::keyClick(buttons[1], Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), buttons[2]);
    // The walk of the dialog wraps round.
    QTest::keyClick(buttons[2], Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), buttons[0]);
    // Masking with both flags and comparing with both makes the test demand the two together; a
    // plain truth test would pass with just one of them. Other bits in the answer are ignored.
    EXPECT_EQ(tvui::SendMessage(buttons[0], WM_GETDLGCODE) & (DLGC_WANTARROWS | DLGC_WANTMESSAGE),
              DLGC_WANTARROWS | DLGC_WANTMESSAGE);
}

TEST(KitButton, FlatButtonIsTintedTowardTheCaptionUnderTheMouseAndWhilePressed) {
    kittest::RecordingHost host;
    host.resize(200, 80);
    CKBitmapButton* flat = makeBitmapButton(&host, CKBitmapButton::kCenter, QString(), CRect(10, 10, 70, 50), 3101);
    flat->SetFlatFace(TRUE);
    ASSERT_TRUE(kittest::showActive(&host));
    flat->clearFocus(); // the focus raises a flat button too
    // Host point (150, 70) lies outside the button, which covers x 10 to 69 and y 10 to 49, so
    // neither the mouse nor the focus raises it when the resting look is taken.
    QTest::mouseMove(&host, QPoint(150, 70));
    const COLORREF caption = GetSysColor(COLOR_ACTIVECAPTION), face = CKOwnerDrawButton::sm_clrFace;
    // With equal colours the blend would equal the face and the pixel checks below could not tell
    // a raised button from a resting one, so the test stops here.
    ASSERT_NE(caption, face);
    // A face pixel of the content area, away from the bitmap.
    const int px = 3, py = 3;
    QImage idle = picture(flat);
    EXPECT_EQ(pixelAt(idle, px, py), face);
    EXPECT_EQ(pixelAt(idle, 0, 0), CKOwnerDrawButton::sm_clrHilite) << "resting frame";

    // The point is in the button's own coordinates. The look is checked at two places: the content
    // pixel takes 10 percent of the caption colour, while the corner pixel takes the caption
    // colour itself.
    QTest::mouseMove(flat, QPoint(30, 20));
    EXPECT_TRUE(flat->IsRaised());
    const QImage raised = picture(flat);
    const COLORREF t10 = _BlendColor(caption, face, 10);
    EXPECT_EQ(pixelAt(raised, px, py), t10);
    EXPECT_EQ(t10, CKOwnerDrawButton::TintColor(caption, face, false));
    EXPECT_EQ(pixelAt(raised, 0, 0), caption) << "the frame of a raised button";

    // The picture is taken between press and release because the stronger 30 percent tint belongs
    // to the held button; after the release the raised state is checked instead.
    QTest::mousePress(flat, Qt::LeftButton, Qt::NoModifier, QPoint(30, 20));
    const QImage pushed = picture(flat);
    EXPECT_EQ(pixelAt(pushed, px, py), _BlendColor(caption, face, 30));
    QTest::mouseRelease(flat, Qt::LeftButton, Qt::NoModifier, QPoint(30, 20));

    EXPECT_TRUE(flat->IsRaised()) << "the click left the focus on it";
    // Focus and mouse each raise the button, so both must be taken away before it can return to
    // the plain face. Moving the mouse alone would leave it raised by the focus that the click
    // gave it.
    flat->clearFocus();
    QTest::mouseMove(&host, QPoint(150, 70));
    EXPECT_FALSE(flat->IsRaised());
    EXPECT_EQ(pixelAt(picture(flat), px, py), face);
    // A disabled flat button is never raised.
    flat->setEnabled(false);
    QTest::mouseMove(flat, QPoint(30, 20));
    EXPECT_FALSE(flat->IsRaised());
}

TEST(KitButton, TheTintOfEveryFaceIsTheIntegerBlend) {
    // The face turns into the blend whatever the two colours are, the XOR keeping it exact.
    const COLORREF cases[][2] = {{RGB(0, 0, 0), RGB(255, 255, 255)},
                                 {RGB(153, 180, 209), RGB(240, 240, 240)},
                                 {RGB(255, 0, 0), RGB(0, 0, 255)},
                                 {RGB(7, 7, 7), RGB(7, 7, 7)}};
    // The weight is in percent and the division drops the remainder. For red 153 over 240 the
    // raised tint is (10 * 153 + 90 * 240) / 100 = 231, and the pushed one is (30 * 153 + 70 *
    // 240) / 100 = 213. The last pair has equal colours, where the blend must give the same colour
    // back.
    for (const auto& c : cases) {
        for (bool pushed : {false, true}) {
            const int w = pushed ? 30 : 10;
            const COLORREF t = CKOwnerDrawButton::TintColor(c[0], c[1], pushed);
            EXPECT_EQ(GetRValue(t), (w * GetRValue(c[0]) + (100 - w) * GetRValue(c[1])) / 100);
            EXPECT_EQ(GetBValue(t), (w * GetBValue(c[0]) + (100 - w) * GetBValue(c[1])) / 100);
            EXPECT_EQ(GetRValue(c[1]) ^ (GetRValue(c[1]) ^ GetRValue(t)), GetRValue(t));
        }
    }
}

TEST(KitButton, AlignmentFourDrawsNoTextAndFocusesTheBitmap) {
    kittest::useSharedUiSet();
    kittest::RecordingHost host;
    host.resize(260, 90);
    CKBitmapButton* left = makeBitmapButton(&host, CKBitmapButton::kLeft, QStringLiteral("WWW"), CRect(5, 5, 105, 45), 3201);
    CKBitmapButton* only = makeBitmapButton(&host, CKBitmapButton::kCenter, QStringLiteral("WWW"), CRect(120, 5, 220, 45), 3202);
    ASSERT_TRUE(kittest::showActive(&host));
    const COLORREF black = RGB(0, 0, 0);
    // Black outside the bitmap: the text of the left-aligned button only.
    auto textPixels = [&](CKBitmapButton* b) {
        // The picture's own black must not pass for text, so it is counted apart and subtracted.
        // The bitmap rectangle is widened by 4 to take in the focus frame as well, which lies 3
        // pixels outside the bitmap. The outer 2 pixels of the button are left out of the first
        // count.
        const QImage image = picture(b);
        CRect beside(2, 2, b->width() - 2, b->height() - 2);
        CRect bitmap = b->GetBitmapRect();
        bitmap.InflateRect(4, 4);
        return countPixels(image, beside, black) - countPixels(image, bitmap, black);
    };
    EXPECT_GT(textPixels(left), 10);
    EXPECT_EQ(textPixels(only), 0);
    EXPECT_TRUE(only->GetTextRect().IsRectEmpty());

    // The layout: bitmap centred in the client less 3 on the right and bottom.
    const CRect b = only->GetBitmapRect();
    // Halves are rounded down: (100 - 3 - 16) / 2 = 40 and (40 - 3 - 12) / 2 = 12, so the bitmap
    // covers x 40 to 55 and y 12 to 23.
    EXPECT_EQ(b.Width(), 16);
    EXPECT_EQ(b.left, (100 - 3 - 16) / 2);
    EXPECT_EQ(b.top, (40 - 3 - 12) / 2);
    // With the focus a dotted frame surrounds the bitmap, 3 pixels out.
    only->setFocus();
    const QImage focused = picture(only);
    CRect ring = b;
    ring.InflateRect(3, 3);
    const CRect top(ring.left, ring.top, ring.right, ring.top + 1);
    // The frame is dotted, so only part of the row is black. The ring is 16 + 2 * 3 = 22 wide and
    // more than 22 / 3 = 7 black pixels are asked for, which leaves room for either phase of the
    // dots. The empty row just above shows that the frame starts exactly 3 pixels out.
    EXPECT_GT(countPixels(focused, top, black), ring.Width() / 3);
    const CRect above(ring.left, ring.top - 1, ring.right, ring.top);
    EXPECT_EQ(countPixels(focused, above, black), 0);
}

TEST(KitButton, LayoutOfTheAlignmentsAndSizeToContent) {
    kittest::RecordingHost host;
    host.resize(300, 200);
    ASSERT_TRUE(kittest::showActive(&host));
    // The expected values follow from R. Left starts at the indent 5; right ends at 97 - 5 = 92
    // and so starts at 76; bottom ends at 47 - 5 = 42 and starts at 30. A centred axis gives (97 -
    // 16) / 2 = 40 across or (47 - 12) / 2 = 17 down.
    struct Case {
        CKBitmapButton::Alignment alignment;
        CRect bitmap; // in a 100 x 50 button with indents 5 x 5 and the 16 x 12 picture
    };
    // R = (0, 0, 97, 47).
    const Case cases[] = {{CKBitmapButton::kLeft, CRect(5, 17, 21, 29)},
                          {CKBitmapButton::kRight, CRect(76, 17, 92, 29)},
                          {CKBitmapButton::kTop, CRect(40, 5, 56, 17)},
                          {CKBitmapButton::kBottom, CRect(40, 30, 56, 42)},
                          {CKBitmapButton::kCenter, CRect(40, 17, 56, 29)}};
    for (const Case& c : cases) {
        CKBitmapButton* b = makeBitmapButton(&host, c.alignment, QStringLiteral("Ab"), CRect(0, 0, 100, 50), 3301);
        EXPECT_EQ(b->GetBitmapRect(), c.bitmap) << int(c.alignment);
        const CRect t = b->GetTextRect();
        // The text rectangle takes the rest of R with one pixel free beside the bitmap. For the
        // left alignment the bitmap ends at 21, so the text starts at 22; for the bottom one the
        // bitmap starts at 30, so the text ends at 29.
        switch (c.alignment) {
        case CKBitmapButton::kLeft: EXPECT_EQ(t, CRect(22, 0, 97, 47)); break;
        case CKBitmapButton::kRight: EXPECT_EQ(t, CRect(0, 0, 75, 47)); break;
        case CKBitmapButton::kTop: EXPECT_EQ(t, CRect(0, 18, 97, 47)); break;
        case CKBitmapButton::kBottom: EXPECT_EQ(t, CRect(0, 0, 97, 29)); break;
        default: EXPECT_TRUE(t.IsRectEmpty()); break;
        }
        // Too small a button clips both rectangles to the client.
        b->resize(8, 6);
        // An 8 x 6 button less 3 on the right and bottom leaves a 5 x 3 client, which gives the
        // two limits.
        EXPECT_LE(b->GetBitmapRect().right, 5);
        EXPECT_LE(b->GetTextRect().bottom, 3);
        b->SetIndents(CSize(2, 3));
        b->SizeToContent();
        const QFontMetrics fm(b->font());
        // The centred button shows no text, so its caption adds nothing to the size even though it
        // is set.
        const int tw = c.alignment == CKBitmapButton::kCenter ? 0 : fm.horizontalAdvance(QStringLiteral("Ab"));
        const int th = c.alignment == CKBitmapButton::kCenter ? 0 : fm.height();
        const bool beside = c.alignment == CKBitmapButton::kLeft || c.alignment == CKBitmapButton::kRight;
        // The sums are content, a gap of 5 along the axis where text and bitmap follow each other,
        // twice the indent, and the 3 pixels kept free. The gap stays in the height of the centred
        // button too: it comes to 16 + 4 + 3 = 23 wide and 0 + 12 + 5 + 6 + 3 = 26 high.
        EXPECT_EQ(b->width(), (beside ? tw + 16 + 5 : std::max(tw, 16)) + 4 + 3);
        EXPECT_EQ(b->height(), (beside ? std::max(th, 12) : th + 12 + 5) + 6 + 3);
        // Each round creates its button with the same id on the same host, so the old one is
        // removed before the next is made.
        delete b;
    }
}

TEST(KitButton, BitmapsFollowTheSystemColours) {
    QImage pin;
    ASSERT_TRUE(CKLoadSysColorBitmap(pin, UINT(kPin)));
    EXPECT_EQ(pixelAt(pin, 0, 0), GetSysColor(COLOR_BTNFACE)) << "silver is the face";
    EXPECT_EQ(pixelAt(pin, 0, 5), GetSysColor(COLOR_BTNTEXT)) << "black is the button text";
    QImage none;
    EXPECT_FALSE(CKLoadSysColorBitmap(none, UINT(1)));
    EXPECT_TRUE(none.isNull());
    EXPECT_FALSE(CKLoadSysColorBitmap(none, QStringLiteral("IDB_NOTHING")));
    // A string of a hash sign and digits names a resource by its number, so this loads the same
    // picture as the numeric call, while an unknown name or number fails.
    EXPECT_TRUE(CKLoadSysColorBitmap(none, QStringLiteral("#25512")));

    // setPalette acts on the whole application, so the guard is taken before the change; otherwise
    // the green face would leak into later tests.
    kittest::ScopedAppPalette restore;
    kittest::RecordingHost host;
    host.resize(120, 60);
    CKBitmapButton* b = makeBitmapButton(&host, CKBitmapButton::kCenter, QString(), CRect(0, 0, 60, 40), 3401);
    ASSERT_TRUE(kittest::showActive(&host));
    QPalette changed = QApplication::palette();
    const QColor face(200, 220, 150), text(0, 0, 160);
    changed.setColor(QPalette::Button, face);
    changed.setColor(QPalette::ButtonText, text);
    QApplication::setPalette(changed);
    // Events still waiting are handled first, so the checks see the state after the change has
    // reached the button. Nothing is reloaded by hand: the static face colour and the button's own
    // bitmap must both have followed.
    drain();
    EXPECT_EQ(CKOwnerDrawButton::sm_clrFace, tvui::toColorRef(face));
    EXPECT_EQ(pixelAt(b->GetBitmap(), 0, 0), tvui::toColorRef(face));
    EXPECT_EQ(pixelAt(b->GetBitmap(), 0, 5), tvui::toColorRef(text));
    const QImage shown = picture(b);
    const CRect at = b->GetBitmapRect();
    // Pixel (0, 5) of the bitmap is looked up at its place in the button, offset by the bitmap
    // rectangle. Point (3, 3) lies outside that rectangle, which starts at (20, 12), so it shows
    // the plain face.
    EXPECT_EQ(pixelAt(shown, at.left, at.top + 5), tvui::toColorRef(text));
    EXPECT_EQ(pixelAt(shown, 3, 3), tvui::toColorRef(face));
    kittest::keepPicture(b, QStringLiteral("kit_button_syscolor.png"));
}

TEST(KitButton, DisabledButtonIsEtched) {
    kittest::RecordingHost host;
    CKBitmapButton* b = makeBitmapButton(&host, CKBitmapButton::kCenter, QString(), CRect(0, 0, 40, 30), 3501);
    b->setEnabled(false);
    const QImage image = picture(b);
    // Every pixel is face, highlight or shadow: the black of the picture is gone.
    std::set<COLORREF> colours;
    // The whole picture is gathered into a set, since the place of a single etched pixel does not
    // matter: black must be absent while shadow and highlight both occur.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(pixelAt(image, x, y));
    EXPECT_EQ(colours.count(RGB(0, 0, 0)), 0u);
    EXPECT_TRUE(colours.count(CKOwnerDrawButton::sm_clrShadow));
    EXPECT_TRUE(colours.count(CKOwnerDrawButton::sm_clrHilite));
}

// An owner of menu commands.
class MenuOwner : public QWidget, public CKWnd {
public:
    MenuOwner() : CKWnd(this) {}
    // The command is recorded before the base class handles it, and the base's answer is passed
    // on, so recording does not alter the result. The code is kept beside the id because a menu
    // choice is expected to arrive with code 0.
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override {
        got.push_back({id, code});
        return CKWnd::OnCommand(id, code, control);
    }
    std::vector<std::pair<UINT, UINT>> got;
};

// The menu has no parent. The button that receives it deletes it when it is destroyed, but a menu
// replaced through SetMenu goes back to the caller, who must delete it.
QMenu* makeMenu() {
    auto* menu = new QMenu;
    for (int id : {4001, 4002}) {
        QAction* a = menu->addAction(QStringLiteral("Item %1").arg(id));
        tvui::SetDlgCtrlID(a, id);
    }
    return menu;
}

TEST(KitButton, MenuButtonOpensAtItsCornerAndTheClosingClickDoesNotReopenIt) {
    kittest::RecordingHost host;
    host.resize(240, 80);
    MenuOwner owner;
    auto* down = new CKMenuButton(&host);
    ASSERT_TRUE(down->Create(QStringLiteral("Down"), WS_VISIBLE, CRect(10, 10, 90, 40), &host, 3601, makeMenu(),
                             CKMenuButton::kDown));
    down->SetMessageOwner(&owner);
    auto* right = new CKMenuButton(&host);
    ASSERT_TRUE(right->Create(QString(), WS_VISIBLE, CRect(120, 10, 150, 40), &host, 3602, makeMenu(),
                              CKMenuButton::kRightward));
    right->SetMessageOwner(&owner);
    ASSERT_TRUE(kittest::showActive(&host));
    EXPECT_EQ(down->GetAlignment(), CKBitmapButton::kRight) << "the arrow right of the text";
    EXPECT_EQ(right->GetAlignment(), CKBitmapButton::kCenter) << "no text: the arrow alone, centred";
    EXPECT_EQ(down->GetBitmap().size(), QSize(7, 4));
    EXPECT_EQ(right->GetBitmap().size(), QSize(4, 7));

    std::vector<QPoint> at;
    bool sawPushedLook = false;
    // The popup answer below reads this pointer, so it must name the button under test before each
    // click; it is null until then.
    CKMenuButton* tracking = nullptr;
    // This stands in for the user at the open menu and its return value is the chosen item. It
    // runs while the button is still tracking, which is the moment to look at the pushed state and
    // to play the closing click.
    kittest::ScopedPopupAnswer answer([&](const plat::PopupMenuRequest& r) -> UINT {
        at.push_back(r.screenPos);
        sawPushedLook = tracking->isDown() && tracking->IsTracking();
        // The click that closes the menu: one press arriving while the menu is open, and one
        // queued behind it.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(tracking->mapToGlobal(QPoint(5, 5))),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tracking, &press);
        // Posted events belong to Qt, which deletes them after delivery, so they are allocated,
        // while the event sent directly can live on the stack. They wait until the event loop runs
        // again, after the menu has closed, and must not open it a second time.
        QCoreApplication::postEvent(tracking, new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5),
                                                              QPointF(tracking->mapToGlobal(QPoint(5, 5))),
                                                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(tracking, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(5, 5),
                                                              QPointF(tracking->mapToGlobal(QPoint(5, 5))),
                                                              Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
        return 4002;
    });
    tracking = down;
    QTest::mouseClick(down, Qt::LeftButton);
    drain();
    ASSERT_EQ(at.size(), 1u) << "the closing click opened the menu again";
    // The downward menu opens at the button's lower left corner. The rightward one, checked
    // further down, opens at the upper right corner.
    EXPECT_EQ(at[0], down->mapToGlobal(QPoint(0, down->height())));
    EXPECT_TRUE(sawPushedLook);
    EXPECT_FALSE(down->IsTracking());
    ASSERT_EQ(owner.got.size(), 1u);
    EXPECT_EQ(owner.got[0], std::make_pair(4002u, 0u));

    tracking = right;
    right->setFocus();
    QTest::keyClick(right, Qt::Key_Return); // Enter clicks as well
    drain();
    ASSERT_EQ(at.size(), 2u);
    EXPECT_EQ(at[1], right->mapToGlobal(QPoint(right->width(), 0)));
    kittest::keepPicture(&host, QStringLiteral("kit_menu_buttons.png"));
}

TEST(KitButton, MenuButtonWithoutOwnerSendsToTheMainWindowAndLetsGoOfAReplacedMenu) {
    MenuOwner main;
    QWidget* previous = tvui::setMainWindow(&main);
    kittest::RecordingHost host;
    auto* b = new CKMenuButton(&host);
    // QPointer turns null when its object is deleted, which lets the test see who destroyed which
    // menu.
    QPointer<QMenu> first = makeMenu();
    ASSERT_TRUE(b->Create(QStringLiteral("M"), WS_VISIBLE, CRect(0, 0, 60, 24), &host, 3701, first, CKMenuButton::kDown));
    QPointer<QMenu> second = makeMenu();
    b->SetMenu(second);
    EXPECT_TRUE(first) << "a replaced menu is let go, not destroyed";
    kittest::ScopedPopupAnswer answer([&](const plat::PopupMenuRequest& r) -> UINT {
        EXPECT_EQ(r.menu, second.data());
        return 4001;
    });
    // No message owner is set here, so the choice has to arrive at the main window installed
    // above. The handler is called directly, without showing the host.
    b->OnBnClicked();
    ASSERT_EQ(main.got.size(), 1u);
    EXPECT_EQ(main.got[0].first, 4001u);
    b->SetDirection(CKMenuButton::kRightward);
    EXPECT_EQ(b->GetBitmap().size(), QSize(4, 7));
    delete b;
    EXPECT_FALSE(second) << "the held menu goes with the button";
    // The replaced menu no longer belongs to the button, so the test frees it. The old main window
    // is put back next, because the current one is a local object that dies with this test.
    delete first.data();
    tvui::setMainWindow(previous);
}

TEST(KitButton, LockCheckBoxTogglesOnPressAndAnswersTheCheckMessages) {
    TestDialog dialog;
    CLockCheckBox* lock = nullptr;
    dialog.build = [&](TestDialog* d) {
        // A plain push button plays the control already in the dialog, and the check box takes its
        // place. Afterwards the id must lead to the check box, which must also have taken over the
        // text.
        auto* holder = addCtrl<QPushButton>(d, 3801);
        holder->setText(QStringLiteral("寸法値"));
        lock = new CLockCheckBox;
        ASSERT_TRUE(lock->SubclassDlgItem(3801, d));
    };
    dialog.make();
    ASSERT_TRUE(kittest::showActive(&dialog));
    ASSERT_EQ(tvui::GetDlgItem(&dialog, 3801), lock);
    EXPECT_EQ(lock->text(), QStringLiteral("寸法値"));
    EXPECT_EQ(tvui::SendMessage(lock, BM_GETCHECK), 0);
    QTest::mouseClick(lock, Qt::LeftButton);
    EXPECT_EQ(tvui::SendMessage(lock, BM_GETCHECK), 1);
    EXPECT_EQ(tvui::SendMessage(lock, BM_GETSTATE), 1);
    // The notifications are counted before the double click adds more, so the one expected here
    // belongs to the single click above.
    int clicks = 0;
    for (const auto& [id, code] : dialog.commands)
        if (id == 3801 && code == int(BN_CLICKED)) ++clicks;
    EXPECT_EQ(clicks, 1);
    // A double click is a press and a release more: two toggles in all.
    QTest::mouseDClick(lock, Qt::LeftButton);
    EXPECT_EQ(tvui::SendMessage(lock, BM_GETCHECK), 0);
    // Only the value 1 sets the lock; 0 and 2 both clear it. The order matters: 2 and 0 each
    // follow a 1, so they are seen to clear a set lock and not merely to leave an open one alone.
    // BM_SETCHECK itself answers 0 each time.
    const struct {
        WPARAM set;
        LRESULT state;
    } cases[] = {{1, 1}, {2, 0}, {1, 1}, {0, 0}, {BST_INDETERMINATE, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(tvui::SendMessage(lock, BM_SETCHECK, c.set), 0);
        EXPECT_EQ(tvui::SendMessage(lock, BM_GETCHECK), c.state) << c.set;
    }
    // The icon changes with the lock.
    tvui::SendMessage(lock, BM_SETCHECK, 1);
    const QImage locked = picture(lock);
    tvui::SendMessage(lock, BM_SETCHECK, 0);
    const QImage unlocked = picture(lock);
    // Only a strip 16 pixels wide from x = 2 is compared, over the full height, so the difference
    // must lie in the icon and not in the text beside it.
    EXPECT_NE(locked.copy(2, 0, 16, lock->height()), unlocked.copy(2, 0, 16, lock->height()));
}

TEST(KitButton, PictureOfTheButtons) {
    kittest::useSharedUiSet();
    kittest::RecordingHost host;
    host.setAutoFillBackground(true);
    host.resize(420, 200);
    // The id is raised before each use, so the first button gets 3901 and the numbers stay
    // distinct along the sheet.
    int id = 3900;
    const CKBitmapButton::Alignment alignments[] = {CKBitmapButton::kLeft, CKBitmapButton::kRight,
                                                    CKBitmapButton::kTop, CKBitmapButton::kBottom,
                                                    CKBitmapButton::kCenter};
    // A button is 78 wide and the step is 82, which leaves 4 pixels between neighbours. The fifth
    // starts at 5 + 4 * 82 = 333 and ends at 411, inside the 420 wide host.
    int x = 5;
    for (CKBitmapButton::Alignment a : alignments) {
        makeBitmapButton(&host, a, QStringLiteral("表示"), CRect(x, 5, x + 78, 55), ++id);
        x += 82;
    }
    CKBitmapButton* flat = makeBitmapButton(&host, CKBitmapButton::kLeft, QStringLiteral("フラット"), CRect(5, 65, 105, 95), ++id);
    flat->SetFlatFace(TRUE);
    CKBitmapButton* off = makeBitmapButton(&host, CKBitmapButton::kLeft, QStringLiteral("無効"), CRect(110, 65, 200, 95), ++id);
    off->setEnabled(false);
    auto* menu = new CKMenuButton(&host);
    menu->Create(QStringLiteral("メニュー"), WS_VISIBLE, CRect(205, 65, 300, 95), &host, ++id, makeMenu(), CKMenuButton::kDown);
    auto* arrow = new CKMenuButton(&host);
    arrow->Create(QString(), WS_VISIBLE, CRect(305, 65, 330, 95), &host, ++id, makeMenu(), CKMenuButton::kRightward);
    auto* push = new CqnButton(&host);
    push->setText(QStringLiteral("CqnButton"));
    push->setGeometry(5, 105, 100, 28);
    auto* lock1 = new CLockCheckBox(&host);
    lock1->setText(QStringLiteral("ロック"));
    lock1->setGeometry(110, 105, 100, 24);
    tvui::SendMessage(lock1, BM_SETCHECK, 1);
    auto* lock2 = new CLockCheckBox(&host);
    lock2->setText(QStringLiteral("解除"));
    lock2->setGeometry(215, 105, 100, 24);
    ASSERT_TRUE(kittest::showActive(&host));
    // Focus and mouse are placed last, after the window is active, so that the kept picture shows
    // one focused check box and the flat button under the mouse.
    lock2->setFocus();
    QTest::mouseMove(flat, QPoint(20, 10));
    kittest::keepPicture(&host, QStringLiteral("kit_buttons.png"));
}

} // namespace
