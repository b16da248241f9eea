// Window placement: the stored text and its reading, the geometry of windows, and the stored
// entries of the application profile.

#include "tests/ui/frame_support.h"
#include "ui/frame/placement.h"
#include "ui/settings/app_profile.h"

#include <QMainWindow>
#include <QMdiArea>

using namespace tvtest;

namespace {

TEST(Placement, TextRoundTrip) {
    WINDOWPLACEMENT wp;
    wp.flags = 2;
    wp.showCmd = 3;
    wp.ptMinPosition = {-1, -1};
    wp.ptMaxPosition = {-8, -31};
    // The rectangle is left, top, right, bottom. The text gives flags, show command, minimised
    // point, maximised point and then this rectangle, which makes ten numbers; length is not among
    // them.
    wp.rcNormalPosition = {22, 33, 1044, 797};
    const QString text = tvui::FormatPlacement(wp);
    EXPECT_EQ(text, QStringLiteral("2,3,-1,-1,-8,-31,22,33,1044,797"));
    WINDOWPLACEMENT back;
    // Length is cleared so that the check below proves that reading sets it. The 44 bytes are
    // eleven 32-bit fields: length, flags, show command, two points of two and a rectangle of
    // four.
    back.length = 0;
    ASSERT_TRUE(tvui::ParsePlacement(text, back));
    EXPECT_EQ(back.length, 44u);
    EXPECT_EQ(tvui::FormatPlacement(back), text);
}

TEST(Placement, ReadingAcceptsOnlyTenNumbers) {
    // show and bottom are the second and the tenth number of the text. They are compared only when
    // ok is true, so the rejected rows leave them at zero.
    struct Case {
        const char16_t* text;
        bool ok;
        UINT show;
        LONG bottom;
    };
    const Case cases[] = {
        {u"0,1,-1,-1,-1,-1,10,20,300,400", true, 1, 400},
        {u" 0, 1, -1,-1,-1,-1,+10,20,300,400", true, 1, 400},       // blanks before numbers, signs
        {u"0,1,-1,-1,-1,-1,10,20,300,400,99", true, 1, 400},        // text after the tenth
        {u"0,1,-1,-1,-1,-1,10,20,300,400xyz", true, 1, 400},
        {u"0,3,0,0,0,0,2147483647,0,-2147483648,-5", true, 3, -5},  // 32-bit limits
        {u"0,-1,0,0,0,0,0,0,0,0", true, 0xFFFFFFFFu, 0},            // %u takes a sign
        {u"0,1,-1,-1,-1,-1,10,20,300", false, 0, 0},                // nine numbers
        {u"", false, 0, 0},
        {u"0,1,-1,-1,-1,-1,10,20,300,", false, 0, 0},               // empty tenth
        {u"0,1,-1,-1,-1,-1,10,20,300,x", false, 0, 0},
        {u"0,1,-1,-1,-1,-1,10 ,20,300,400", false, 0, 0},           // blank before a comma
        {u"0;1;-1;-1;-1;-1;10;20;300;400", false, 0, 0},
        {u"0,1,-1,-1,-1,-1,10,20,300,2147483648", false, 0, 0},     // out of 32 bits
        {u"0,4294967296,-1,-1,-1,-1,10,20,300,400", false, 0, 0},
        {u"0,1,-1,-1,-1,-1,10,20,300,99999999999999999999999", false, 0, 0},
        {u"0,1,-,-1,-1,-1,10,20,300,400", false, 0, 0},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        WINDOWPLACEMENT wp;
        // 77 occurs in none of the texts, so finding it after a failed read shows that the show
        // command was not overwritten, even when the bad number came last.
        wp.showCmd = 77;
        EXPECT_EQ(tvui::ParsePlacement(text, wp), c.ok) << text.toStdString();
        if (c.ok) {
            EXPECT_EQ(wp.showCmd, c.show) << text.toStdString();
            EXPECT_EQ(wp.rcNormalPosition.bottom, c.bottom) << text.toStdString();
        } else {
            EXPECT_EQ(wp.showCmd, 77u) << "untouched: " << text.toStdString();
        }
    }
}

// The base gives each of these tests a temporary home with a fresh registry and no main window.
class PlacementWindowTest : public FrameTest {};

TEST_F(PlacementWindowTest, TopLevelWindowRoundTripAndStoreRule) {
    QMainWindow w;
    WINDOWPLACEMENT wp;
    wp.showCmd = SW_SHOWNORMAL;
    wp.rcNormalPosition = {30, 40, 530, 440};
    ASSERT_TRUE(tvui::SetWindowPlacement(&w, &wp));
    WINDOWPLACEMENT got;
    ASSERT_TRUE(tvui::GetWindowPlacement(&w, &got));
    EXPECT_EQ(got.showCmd, SW_SHOWNORMAL);
    EXPECT_EQ(CRect(got.rcNormalPosition), CRect(30, 40, 530, 440));
    // The stored flags depend on the window's state: 0 for a normal window here, and the
    // restore-to-maximised flag once it is maximised below.
    EXPECT_EQ(tvui::PlacementToStore(&w).flags, 0u);

    // Maximised: the normal rectangle survives, the stored flags say 2.
    w.showMaximized();
    ASSERT_TRUE(tvui::GetWindowPlacement(&w, &got));
    EXPECT_EQ(got.showCmd, SW_SHOWMAXIMIZED);
    EXPECT_EQ(CRect(got.rcNormalPosition), CRect(30, 40, 530, 440));
    const WINDOWPLACEMENT storedMax = tvui::PlacementToStore(&w);
    EXPECT_EQ(storedMax.flags, WPF_RESTORETOMAXIMIZED);
    EXPECT_EQ(storedMax.showCmd, SW_SHOWMAXIMIZED);

    // Minimised: stored with show command 1.
    w.showNormal();
    // The window goes back to normal before it is minimised, so no maximised state is left to
    // remember. The stored command is the normal one, and reading it back will not open the window
    // minimised.
    w.showMinimized();
    const WINDOWPLACEMENT storedMin = tvui::PlacementToStore(&w);
    EXPECT_EQ(storedMin.showCmd, SW_SHOWNORMAL);
    EXPECT_EQ(storedMin.flags, 0u);

    // A null window is answered with FALSE by both calls.
    EXPECT_FALSE(tvui::GetWindowPlacement(nullptr, &got));
    EXPECT_FALSE(tvui::SetWindowPlacement(nullptr, &wp));
}

TEST_F(PlacementWindowTest, DrawingWindowKeepsItsNormalRectangleWhileMaximised) {
    FakeFrame frame;
    frame.LoadFrame();
    frame.resize(800, 600);
    frame.show();
    auto* child = new CkExMDIChildWnd;
    ASSERT_TRUE(child->Create(&frame, new FakeView));
    WINDOWPLACEMENT wp;
    // The show command and the normal rectangle are applied together: the child becomes maximised
    // at once, and 25,25,400,300 is kept as the place to return to.
    wp.showCmd = SW_SHOWMAXIMIZED;
    wp.rcNormalPosition = {25, 25, 400, 300};
    tvui::SetWindowPlacement(child, &wp);
    EXPECT_TRUE(child->isMaximized());
    WINDOWPLACEMENT got;
    tvui::GetWindowPlacement(child, &got);
    EXPECT_EQ(got.showCmd, SW_SHOWMAXIMIZED);
    EXPECT_EQ(CRect(got.rcNormalPosition), CRect(25, 25, 400, 300));
    // The child is minimised straight from the maximised state, so the flag must remember that.
    // The normal rectangle has to survive this second change as well.
    child->showMinimized();
    tvui::GetWindowPlacement(child, &got);
    EXPECT_EQ(got.showCmd, SW_SHOWMINIMIZED);
    EXPECT_EQ(got.flags, WPF_RESTORETOMAXIMIZED);
    EXPECT_EQ(CRect(got.rcNormalPosition), CRect(25, 25, 400, 300));
    wp.showCmd = SW_SHOWNORMAL;
    tvui::SetWindowPlacement(child, &wp);
    // QRect takes a width and a height while the placement holds right and bottom edges, hence 400
    // - 25 = 375 and 300 - 25 = 275.
    EXPECT_EQ(child->geometry(), QRect(25, 25, 375, 275));
}

TEST_F(PlacementWindowTest, ProfileEntriesIgnoreMalformedText) {
    WINDOWPLACEMENT wp;
    wp.showCmd = 3;
    wp.rcNormalPosition = {1, 2, 3, 4};
    ASSERT_TRUE(tvui::WriteProfilePlacement(u"WindowPos", wp));
    // Flags and both points were never set and are written as zeros. The entry goes to the
    // Settings section under the given name.
    EXPECT_EQ(CkAppProfile::current()->GetProfileString(u"Settings", u"WindowPos"), QStringLiteral("0,3,0,0,0,0,1,2,3,4"));
    WINDOWPLACEMENT got;
    ASSERT_TRUE(tvui::ReadProfilePlacement(u"WindowPos", got));
    EXPECT_EQ(got.showCmd, 3u);
    // The tenth number is left out, so the entry exists but cannot be read.
    CkAppProfile::current()->WriteProfileString(u"Settings", u"WindowPos", u"0,3,0,0,0,0,1,2,3");
    EXPECT_FALSE(tvui::ReadProfilePlacement(u"WindowPos", got));
    // This entry was never written in the fresh registry; a missing entry fails in the same way as
    // a malformed one.
    EXPECT_FALSE(tvui::ReadProfilePlacement(u"ChildWindowPos", got));
}

} // namespace
