// Classic popup bars through the mouse on a fake clock: hovering opens after 600 ms, leaving
// closes 300 ms later unless the mouse comes back, a click outside closes the popup and still
// reaches the window under the mouse, releasing on another popup button keeps it open, and the
// popup opens on the side away from the edge its bar is docked at.

#include "tests/ui/frame_classic_support.h"

#include <QLabel>
#include <QMouseEvent>

using namespace tvtest;

namespace {

// A window that records the clicks it gets.
class ClickRecorder : public QWidget {
public:
    using QWidget::QWidget;
    std::vector<std::pair<QEvent::Type, QPoint>> got;

protected:
    void mousePressEvent(QMouseEvent* e) override { got.emplace_back(e->type(), e->position().toPoint()); }
    void mouseReleaseEvent(QMouseEvent* e) override { got.emplace_back(e->type(), e->position().toPoint()); }
};

class ClassicPopupTest : public ClassicTest {
protected:
    void SetUp() override {
        ClassicTest::SetUp();
        outside.ReadData();
        outside.SetCmdName(3, QStringLiteral("Calc"));
        CToolBarPopupFrame::SetCursorSource([this] { return cursor; });
        recorder = new ClickRecorder(frame->centralWidget());
        recorder->setGeometry(20, 20, 200, 120);
        recorder->show();
        popup = manager->AddToolBarP(121, QStringLiteral(u"線"), UINT(lines.size()), lines.data());
        other = manager->AddToolBarP(122, QStringLiteral(u"円"), UINT(circles.size()), circles.data());
        ASSERT_TRUE(popup && other);
    }
    CqnToolBar* barDockedBy(DWORD sides) {
        CqnToolBar* bar = addBar(3, table, sides);
        EXPECT_NE(bar, nullptr);
        return bar;
    }
    CqnPopupFrame* popFrame() const { return manager->GetPopFrame(); }
    // Rests the mouse on a button of the bar.
    void hover(CqnToolBar* bar, int index) {
        cursor = bar->mapToGlobal(centre(bar, index));
        mouseTo(bar, centre(bar, index));
    }
    // A move without buttons over a popup: the offscreen platform sends QTest's moves to the
    // window it finds under the cursor, which is not the popup's tool window.
    static void moveOn(QWidget* w, QPoint pos) {
        QMouseEvent e(QEvent::MouseMove, QPointF(pos), QPointF(w->mapToGlobal(pos)), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(w, &e);
    }
    QRect buttonOnScreen(CqnToolBar* bar, int index) const {
        CRect r;
        bar->GetItemRect(index, &r, TRUE);
        return QRect(bar->mapToGlobal(QPoint(r.left, r.top)), QSize(r.Width(), r.Height()));
    }

    std::vector<CqnToolbarBtnInfo> lines = {{1011, 0}, {1014, 0}, {2903, 0}, {1016, 0}, {1091, 0}, {1092, 0}, {1096, 0}};
    std::vector<CqnToolbarBtnInfo> circles = {{1097, 0}, {1401, 0}};
    std::vector<CqnToolbarBtnInfo> table = {{1011, 0}, {1014, classicGroup(121)}, {0, 0}, {1097, classicGroup(122)},
                                            {1401, 0}};
    QPoint cursor;
    ClickRecorder* recorder = nullptr;
    CqnToolBarPopup* popup = nullptr;
    CqnToolBarPopup* other = nullptr;
};

TEST_F(ClassicPopupTest, HoverOpensAfter600msAndLeavingClosesAfter300msUnlessTheMouseReturns) {
    CqnToolBar* bar = barDockedBy(qntb::kExDockMask);
    hover(bar, 1);
    EXPECT_EQ(popFrame()->TimerInterval(kQnPopupTimer), kQnPopupShowDelay);
    EXPECT_FALSE(popup->isVisible());
    // Still on the button when the time is up: it opens, five buttons to a row, under the button.
    ASSERT_TRUE(popFrame()->FireTimer(kQnPopupTimer));
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(manager->IsPopuping(), popup);
    EXPECT_TRUE(popup->HasCapture());
    EXPECT_TRUE(popup->GetButtonState(4) & TBSTATE_WRAP);
    EXPECT_EQ(popup->height(), 2 * popup->ButtonSize().height() + qntb::kBorderTop + qntb::kBorderBottom);
    EXPECT_EQ(popFrame()->CaptionText(), QStringLiteral(u"線"));
    EXPECT_GE(popFrame()->geometry().top(), buttonOnScreen(bar, 1).bottom());
    EXPECT_EQ(popFrame()->geometry().left(), buttonOnScreen(bar, 1).left());
    popFrame()->grab().toImage().save(artifactPath(QStringLiteral("classic_group_popup.png")));
    // The caption names the button under the mouse: an outside command by its name.
    moveOn(popup, centre(popup, 2));
    EXPECT_EQ(popFrame()->CaptionText(), QStringLiteral("Calc"));
    // Away: a hide 300 ms later; back on the popup in time: it stays.
    QTest::mouseMove(recorder, QPoint(50, 50));
    EXPECT_EQ(popFrame()->TimerInterval(kQnPopupTimer), kQnPopupHideDelay);
    moveOn(popup, centre(popup, 0));
    EXPECT_FALSE(popFrame()->FireTimer(kQnPopupTimer));
    EXPECT_TRUE(popup->isVisible());
    QTest::mouseMove(recorder, QPoint(60, 60));
    ASSERT_TRUE(popFrame()->FireTimer(kQnPopupTimer));
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FALSE(popup->HasCapture());
    EXPECT_EQ(manager->IsPopuping(), nullptr);
    EXPECT_TRUE(recorder->got.empty()) << "moves are not clicks";
    // A show whose time is up with the mouse elsewhere does not open.
    hover(bar, 1);
    cursor = QPoint(-100, -100);
    ASSERT_TRUE(popFrame()->FireTimer(kQnPopupTimer));
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(ClassicPopupTest, AClickOutsideClosesThePopupAndStillReachesTheWindowUnderIt) {
    CqnToolBar* bar = barDockedBy(qntb::kExDockMask);
    QTest::mousePress(bar, Qt::RightButton, {}, centre(bar, 1));
    QTest::mouseRelease(bar, Qt::RightButton, {}, centre(bar, 1));
    ASSERT_TRUE(popup->isVisible()) << "a right click opens the popup at once";
    // While it is open the bar shows no menu.
    int menus = 0;
    const auto previous = plat::setPopupMenuHandler([&](const plat::PopupMenuRequest&) { return UINT(++menus * 0); });
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, centre(bar, 0), bar->mapToGlobal(centre(bar, 0)));
    QApplication::sendEvent(bar, &menuEvent);
    EXPECT_EQ(menus, 0);
    plat::setPopupMenuHandler(previous);
    QTest::mouseClick(recorder, Qt::LeftButton, {}, QPoint(30, 40));
    EXPECT_FALSE(popup->isVisible());
    settle();
    ASSERT_EQ(recorder->got.size(), 2u);
    EXPECT_EQ(recorder->got[0], std::make_pair(QEvent::MouseButtonPress, QPoint(30, 40)));
    EXPECT_EQ(recorder->got[1], std::make_pair(QEvent::MouseButtonRelease, QPoint(30, 40)));
    EXPECT_TRUE(owner->commands.empty());
}

TEST_F(ClassicPopupTest, ReleasingOnAnotherPopupButtonKeepsItOpen) {
    CqnToolBar* bar = barDockedBy(qntb::kExDockMask);
    ASSERT_TRUE(manager->ShowPopup(TRUE, bar, 1, FALSE));
    ASSERT_TRUE(popup->isVisible());
    QTest::mousePress(popup, Qt::LeftButton, {}, centre(popup, 0));
    moveOn(popup, centre(popup, 1));
    QTest::mouseRelease(popup, Qt::LeftButton, {}, centre(popup, 1));
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(owner->commands.empty());
    // A click on one button runs it and closes the popup; the opening button is not pressed.
    QTest::mouseClick(popup, Qt::LeftButton, {}, centre(popup, 3));
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(owner->commands, (std::vector<UINT>{1016}));
    EXPECT_FALSE(bar->GetButtonState(1) & TBSTATE_PRESSED);
    // A move onto the other group button of the bar opens that popup at once.
    ASSERT_TRUE(manager->ShowPopup(TRUE, bar, 1, FALSE));
    QTest::mouseMove(bar, centre(bar, 3));
    EXPECT_FALSE(popup->isVisible());
    EXPECT_TRUE(other->isVisible());
    EXPECT_EQ(manager->IsPopuping(), other);
    // Left on the bar elsewhere asks for a delayed hide.
    QTest::mouseMove(bar, centre(bar, 4));
    EXPECT_EQ(popFrame()->TimerInterval(kQnPopupTimer), kQnPopupHideDelay);
    ASSERT_TRUE(popFrame()->FireTimer(kQnPopupTimer));
    EXPECT_FALSE(other->isVisible());
}

TEST_F(ClassicPopupTest, APopupOpensAwayFromTheEdgeItsBarIsDockedAt) {
    struct Case {
        const char* what;
        DWORD sides;
    };
    const Case cases[] = {{"bottom", 0x8000}, {"right", 0x4000}, {"left", 0x1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CqnToolBar* bar = barDockedBy(c.sides);
        ASSERT_TRUE(manager->ShowPopup(TRUE, bar, 1, FALSE));
        ASSERT_TRUE(popup->isVisible());
        const QRect button = buttonOnScreen(bar, 1), g = popFrame()->geometry();
        if (c.sides == 0x8000) {
            EXPECT_EQ(bar->GetDockSide(), qntb::DockSide::Bottom);
            EXPECT_LE(g.bottom(), button.top());
            EXPECT_EQ(g.left(), button.left());
        } else if (c.sides == 0x4000) {
            EXPECT_EQ(bar->GetDockSide(), qntb::DockSide::Right);
            EXPECT_LE(g.right(), button.left());
            EXPECT_EQ(g.top(), button.top());
        } else {
            EXPECT_EQ(bar->GetDockSide(), qntb::DockSide::Left);
            EXPECT_GE(g.left(), button.right());
            EXPECT_EQ(g.top(), button.top());
        }
        popup->Show(FALSE, nullptr, -1, FALSE);
        manager->DeleteToolBar(bar);  // not a user bar: stays
        EXPECT_EQ(manager->GetToolBar_Id(3), bar);
        // The next case makes the bar again.
        delete bar->parentWidget();
    }
}

} // namespace
