#pragma once
// Shared pieces of the conversion-settings dialog tests: scripted dialog answers by class,
// recorded message boxes with scripted buttons, scripted file choices, and control access.

#include "platform/dialogs.h"
#include "platform/msgbox.h"
#include "tests/ui/settings_test_env.h"
#include "ui/kit/qn_combo.h"
#include "ui/kit/qn_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLineEdit>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace cvdlg {

// Answers every modal dialog with the first step whose class matches; a step runs once.
class Dialogs {
public:
    using Step = std::function<std::optional<int>(CqnDialog&)>;
    Dialogs() {
        m_previous = plat::setModalDialogHandler([this](const plat::ModalDialogRequest& r) {
            auto* d = dynamic_cast<CqnDialog*>(r.dialog);
            ++opened;
            for (auto it = m_steps.begin(); d && it != m_steps.end(); ++it) {
                const std::optional<int> answer = (*it)(*d);
                if (answer) {
                    m_steps.erase(it);
                    return *answer;
                }
            }
            return int(IDCANCEL);
        });
    }
    ~Dialogs() { plat::setModalDialogHandler(std::move(m_previous)); }
    // A step for dialogs of class T: the function returns the button to press.
    template <class T>
    void on(std::function<int(T&)> f) {
        m_steps.push_back([f](CqnDialog& d) -> std::optional<int> {
            if (auto* t = dynamic_cast<T*>(&d)) return f(*t);
            return std::nullopt;
        });
    }
    int opened = 0;

private:
    std::vector<Step> m_steps;
    plat::ModalDialogHandler m_previous;
};

// Records every box; answers with the scripted buttons in turn, then the box's default.
class Boxes {
public:
    explicit Boxes(std::deque<int> answers = {}) : m_answers(std::move(answers)) {
        m_previous = plat::setMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            texts.push_back(r.text);
            ids.push_back(r.messageId);
            if (!m_answers.empty()) {
                const int a = m_answers.front();
                m_answers.pop_front();
                return a;
            }
            return plat::messageBoxDefaultButton(r.type);
        });
    }
    ~Boxes() { plat::setMessageBoxHandler(std::move(m_previous)); }
    void answer(int button) { m_answers.push_back(button); }
    std::vector<QString> texts;
    std::vector<UINT> ids;

private:
    std::deque<int> m_answers;
    plat::MessageBoxHandler m_previous;
};

// Answers every file choice with the files in turn (an empty name cancels) and records them.
class Files {
public:
    explicit Files(std::deque<QString> answers) : m_answers(std::move(answers)) {
        m_previous = plat::setFileChooseHandler([this](const plat::FileChooseRequest& r)
                                                    -> std::optional<plat::FileChooseAnswer> {
            requests.push_back(r);
            if (m_answers.empty()) return std::nullopt;
            const QString f = m_answers.front();
            m_answers.pop_front();
            if (f.isEmpty()) return std::nullopt;
            plat::FileChooseAnswer a;
            a.files = {f};
            return a;
        });
    }
    ~Files() { plat::setFileChooseHandler(std::move(m_previous)); }
    std::vector<plat::FileChooseRequest> requests;

private:
    std::deque<QString> m_answers;
    plat::FileChooseHandler m_previous;
};

inline CqnComboBox* combo(CqnDialog& d, int id) { return dynamic_cast<CqnComboBox*>(d.GetDlgItem(id)); }
inline QAbstractButton* button(CqnDialog& d, int id) { return qobject_cast<QAbstractButton*>(d.GetDlgItem(id)); }
inline QLineEdit* edit(CqnDialog& d, int id) { return qobject_cast<QLineEdit*>(d.GetDlgItem(id)); }
inline bool enabled(CqnDialog& d, int id) {
    QWidget* w = d.GetDlgItem(id);
    return w && w->isEnabled();
}
// Chooses a list entry as the user does (the list reports the change).
inline void choose(CqnDialog& d, int id, int index) {
    CqnComboBox* c = combo(d, id);
    ASSERT_TRUE(c);
    c->setCurrentIndex(index);
    emit c->activated(index);
}
// Keeps a picture of the dialog as it is shown.
inline void keepPicture(QWidget& d, const QString& name) {
    d.adjustSize();
    QApplication::processEvents();
    const QImage shot = d.grab().toImage();
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(tvtest::artifactPath(name)));
}

} // namespace cvdlg
