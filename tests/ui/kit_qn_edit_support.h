#pragma once
// A window of ours holding validated edits for their tests: it records the messages and
// commands the edits send it and answers chosen messages; message boxes and popup menus are
// answered for the person.

#include "platform/dialogs.h"
#include "tests/support/test_env.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/ctrl_msg.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/qn_message_box.h"
#include "ui/kit/win_msg.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace qnedit_test {

using Message = std::tuple<UINT, WPARAM, LPARAM>;

class Host : public QWidget, public CKWnd {
public:
    Host() : CKWnd(this) {
        setWindowTitle(QStringLiteral("寸法"));
        new QVBoxLayout(this);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        messages.push_back({message, wParam, lParam});
        if (const auto it = answers.find(message); it != answers.end()) return it->second;
        return CKWnd::WindowProc(message, wParam, lParam);
    }
    BOOL OnCmdMsg(UINT id, int code, CCmdUI*) override {
        commands.push_back({id, code});
        return TRUE;
    }
    // The messages of that number received so far.
    std::vector<Message> received(UINT message) const {
        std::vector<Message> out;
        for (const Message& m : messages)
            if (std::get<0>(m) == message) out.push_back(m);
        return out;
    }
    template <class E = CqnEdit> E* add(int id) {
        auto* e = new E(this);
        layout()->addWidget(e);
        tvui::SetDlgCtrlID(e, id);
        return e;
    }

    std::vector<Message> messages;
    std::map<UINT, LRESULT> answers;
    std::vector<std::pair<UINT, int>> commands;
};

// The timed message windows on the screen.
inline QList<CqnMessageBox*> timedMessages() {
    QList<CqnMessageBox*> boxes;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = dynamic_cast<CqnMessageBox*>(w); b && b->isVisible()) boxes << b;
    return boxes;
}

// Sends a key press and release carrying the text (characters QTest cannot type by name).
inline void typeText(QWidget* w, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

class QnEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        kResetQnCtrlMessages();
        host = std::make_unique<Host>();
        other = new QLineEdit(host.get());
        host->layout()->addWidget(other);
        tvui::SetDlgCtrlID(other, 1099);
        previousMenu = plat::setPopupMenuHandler([this](const plat::PopupMenuRequest&) {
            ++menus;
            return 0u;
        });
    }
    void TearDown() override {
        plat::setPopupMenuHandler(previousMenu);
        for (CqnMessageBox* b : timedMessages())
            b->DestroyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        host.reset();
        EXPECT_EQ(CqnEdit::QNEDIT_ERRNO, nullptr) << "a destroyed edit leaves no invalid mark";
    }
    void showActive() {
        host->show();
        QApplication::setActiveWindow(host.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    }
    // Gives the edit the focus, replaces its text by typing, and leaves it for the other edit.
    void typeAndLeave(CqnEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        other->setFocus();
    }
    QList<QString> boxTexts() const {
        QList<QString> texts;
        for (const plat::MessageBoxRequest& r : boxes.requests())
            texts << r.text;
        return texts;
    }

    tvtest::MessageBoxRecorder boxes;
    std::unique_ptr<Host> host;
    QLineEdit* other = nullptr;
    int menus = 0;
    plat::PopupMenuHandler previousMenu;
};

inline QColor base(const QLineEdit* e) {
    return e->palette().color(QPalette::Base);
}

} // namespace qnedit_test
