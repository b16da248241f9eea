#pragma once
// Shared set-up of the style dialog tests: a modal run answered from inside the shown dialog,
// typing and picking on controls found by id, the file chooser answered with a prepared style
// file, and byte snapshots of the caller's records.

#include "op_fixture.h"

#include "platform/dialogs.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/qn_combo.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/win_msg.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>

#include <cstring>
#include <functional>
#include <optional>
#include <vector>

namespace stytest {

// The raw bytes of a record, to tell whether anything in it changed.
template <class T>
std::vector<unsigned char> bytesOf(const T& v) {
    std::vector<unsigned char> b(sizeof(T));
    std::memcpy(b.data(), &v, sizeof(T));
    return b;
}

// Answers every file chooser with one path while it lives.
class StyChosenFile {
public:
    explicit StyChosenFile(QString path) : m_path(std::move(path)) {
        m_previous = plat::setFileChooseHandler([this](const plat::FileChooseRequest& r) {
            requests.push_back(r);
            if (m_path.isEmpty()) return std::optional<plat::FileChooseAnswer>();
            return std::optional<plat::FileChooseAnswer>(plat::FileChooseAnswer{{m_path}, 0});
        });
    }
    ~StyChosenFile() { plat::setFileChooseHandler(std::move(m_previous)); }
    std::vector<plat::FileChooseRequest> requests;

private:
    QString m_path;
    plat::FileChooseHandler m_previous;
};

class StyDlgFixture : public optest::OpFixture {
protected:
    static QWidget* item(QWidget* d, int id) { return tvui::GetDlgItem(d, id); }
    static CqnEdit* edit(QWidget* d, int id) { return dynamic_cast<CqnEdit*>(item(d, id)); }
    static QComboBox* combo(QWidget* d, int id) { return qobject_cast<QComboBox*>(item(d, id)); }
    // Replaces the edit's text as a person types it (the focus then stays there).
    static void type(QWidget* d, int id, const QString& text) {
        CqnEdit* e = edit(d, id);
        ASSERT_NE(e, nullptr) << id;
        e->setFocus();
        spin(0);
        e->selectAll();
        if (text.isEmpty()) QTest::keyClick(e, Qt::Key_Delete);
        else QTest::keyClicks(e, text);
        spin(0);
    }
    // Picks the entry with the keyboard: Home, then Down as often as needed.
    static void pick(QWidget* d, int id, int index) {
        QComboBox* c = combo(d, id);
        ASSERT_NE(c, nullptr) << id;
        c->setFocus();
        spin(0);
        QTest::keyClick(c, Qt::Key_Home);
        for (int i = 0; i < index; ++i) QTest::keyClick(c, Qt::Key_Down);
        spin(0);
    }
    static void command(QWidget* d, UINT id) {
        tvui::SendMessage(d, WM_COMMAND, WPARAM(id), 0);
        spin(0);
    }
};

} // namespace stytest
