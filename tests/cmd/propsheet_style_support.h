#pragma once
// What the style page tests share: the file chooser and popup menus answered, and a combo
// entry picked from the open list as the user picks it.

#include "platform/dialogs.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace styletest {

// Answers the file chooser with one file (empty: cancelled).
class ChooseFile {
public:
    explicit ChooseFile(QString path) : m_path(std::move(path)) {
        m_previous = plat::setFileChooseHandler([this](const plat::FileChooseRequest& r) {
            ++asked;
            titles << r.title;
            if (m_path.isEmpty()) return std::optional<plat::FileChooseAnswer>();
            return std::optional<plat::FileChooseAnswer>(plat::FileChooseAnswer{{m_path}, 0});
        });
    }
    ~ChooseFile() { plat::setFileChooseHandler(std::move(m_previous)); }
    void answer(QString path) { m_path = std::move(path); }
    int asked = 0;
    QStringList titles;

private:
    QString m_path;
    plat::FileChooseHandler m_previous;
};

// Answers the popup menus with a command; the texts of the menus shown.
class ChooseMenu {
public:
    explicit ChooseMenu(UINT command) : m_command(command) {
        m_previous = plat::setPopupMenuHandler([this](const plat::PopupMenuRequest& r) {
            if (auto* m = qobject_cast<QMenu*>(r.menu))
                for (QAction* a : m->actions()) shown << a->text();
            return m_command;
        });
    }
    ~ChooseMenu() { plat::setPopupMenuHandler(std::move(m_previous)); }
    void answer(UINT command) { m_command = command; }
    QStringList shown;

private:
    UINT m_command;
    plat::PopupMenuHandler m_previous;
};

// Opens the combo's list and clicks the entry.
inline void pickEntry(QComboBox* c, int index) {
    ASSERT_NE(c, nullptr);
    c->showPopup();
    QApplication::processEvents();
    QAbstractItemView* v = c->view();
    const QRect r = v->visualRect(v->model()->index(index, 0));
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
    QApplication::processEvents();
    if (c->view()->isVisible()) c->hidePopup();
    ASSERT_EQ(c->currentIndex(), index);
}

} // namespace styletest
