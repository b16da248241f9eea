// The window menu through real input: new window, the 2-, 3- and 4-way division, cascade, tile
// and arranged icons act on the drawing windows, and the open windows are listed and reached
// from the menu.

#include "input_support.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "ui/frame/ex_frame.h"

#include <set>

namespace {

using tvtest::InputTest;

class WindowMenuTest : public InputTest {
protected:
    QList<QMdiSubWindow*> windows() const { return frame()->MDIClient()->subWindowList(); }
    QSize client() const { return frame()->MDIClient()->viewport()->size(); }
};

TEST_F(WindowMenuTest, CommandsArrangeAndListTheDrawingWindows) {
    CZilDoc* doc = activeDoc();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(windows().size(), 1);

    // The menu's commands are enabled, and it lists the open window, checked.
    QAction* cascade = openMenuTo(ID_WINDOW_CASCADE);
    ASSERT_NE(cascade, nullptr);
    QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QStringList off, listed;
    for (QAction* a : menu->actions()) {
        const UINT id = UINT(tvui::GetDlgCtrlID(a));
        if (!a->isSeparator() && !a->isEnabled()) off << QString::number(id);
        if (id >= CMainFrame::kFirstWindowItem && id < CMainFrame::kFirstWindowItem + 9)
            listed << a->text() + (a->isChecked() ? QStringLiteral(" *") : QString());
    }
    EXPECT_TRUE(off.isEmpty()) << off.join(u' ').toStdString();
    EXPECT_EQ(listed, QStringList{QStringLiteral("&1 ") + windows()[0]->windowTitle() + QStringLiteral(" *")});
    tvtest::keepPicture(menu, QStringLiteral("input_window_menu.png"));
    closeMenus();

    // A new window of the same drawing, which becomes the active one.
    ASSERT_TRUE(clickMenu(ID_WINDOW_NEW));
    ASSERT_EQ(windows().size(), 2);
    EXPECT_EQ(doc->ckGetViews().size(), 2u);
    EXPECT_EQ(frame()->MDIClient()->activeSubWindow(), windows()[1]);
    // The first window is reached through its entry in the menu.
    ASSERT_TRUE(clickMenu(CMainFrame::kFirstWindowItem));
    EXPECT_EQ(frame()->MDIClient()->activeSubWindow(), windows()[0]);

    // Four-way division: the active window in the top left quarter, two new windows.
    ASSERT_TRUE(clickMenu(ID_WINDOW_4DIV));
    ASSERT_EQ(windows().size(), 4);
    EXPECT_EQ(doc->ckGetViews().size(), 4u);
    const int w = client().width(), h = client().height();
    EXPECT_EQ(frame()->MDIClient()->activeSubWindow()->geometry(), QRect(0, 0, w / 2, h / 2));
    std::set<std::pair<int, int>> corners;
    for (QMdiSubWindow* s : windows()) corners.insert({s->x(), s->y()});
    EXPECT_EQ(corners, (std::set<std::pair<int, int>>{{0, 0}, {w / 2, 0}, {0, h / 2}, {w / 2, h / 2}}));
    tvtest::keepPicture(frame(), QStringLiteral("input_window_divided.png"));

    // Cascade: every window at its own place; tile: side by side without overlap.
    ASSERT_TRUE(clickMenu(ID_WINDOW_CASCADE));
    corners.clear();
    for (QMdiSubWindow* s : windows()) corners.insert({s->x(), s->y()});
    EXPECT_EQ(corners.size(), 4u);
    ASSERT_TRUE(clickMenu(ID_WINDOW_TILE_VERT));
    for (QMdiSubWindow* a : windows())
        for (QMdiSubWindow* b : windows())
            if (a != b) EXPECT_FALSE(a->geometry().intersects(b->geometry()));

    // Arranged icons: the minimised windows in a row along the bottom, left to right.
    windows()[1]->showMinimized();
    windows()[2]->showMinimized();
    spin();
    windows()[1]->move(300, 40);
    windows()[2]->move(100, 90);
    ASSERT_TRUE(clickMenu(ID_WINDOW_ARRANGE));
    const int bottom = client().height();
    const QMdiSubWindow* first = windows()[1];
    const QMdiSubWindow* second = windows()[2];
    EXPECT_EQ(first->pos(), QPoint(0, bottom - first->height()));
    EXPECT_EQ(second->pos(), QPoint(first->width(), bottom - second->height()));
}

} // namespace
