#include "ui/settings/message_box_gui.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

#include <map>

namespace tvui {
namespace {

// The Qt button standing for a Windows button id, with the caption a Japanese system gives it.
struct ButtonSpec {
    int id;
    QMessageBox::StandardButton standard;
    const char16_t* caption;
};
constexpr ButtonSpec kButtons[] = {
    {IDOK, QMessageBox::Ok, u"OK"},           {IDCANCEL, QMessageBox::Cancel, u"キャンセル"},
    {IDABORT, QMessageBox::Abort, u"中止(&A)"}, {IDRETRY, QMessageBox::Retry, u"再試行(&R)"},
    {IDIGNORE, QMessageBox::Ignore, u"無視(&I)"}, {IDYES, QMessageBox::Yes, u"はい(&Y)"},
    {IDNO, QMessageBox::No, u"いいえ(&N)"},
};

const ButtonSpec& specOf(int id) {
    for (const ButtonSpec& b : kButtons)
        if (b.id == id) return b;
    return kButtons[0];
}

QMessageBox::Icon iconOf(UINT type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONSTOP:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// A message box that, when it has no escape answer, ignores Escape and closing the window.
class WinMessageBox : public QMessageBox {
public:
    WinMessageBox(QWidget* parent, bool escapable) : QMessageBox(parent), m_escapable(escapable) {}

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (!m_escapable && e->matches(QKeySequence::Cancel)) {
            e->accept();
            return;
        }
        QMessageBox::keyPressEvent(e);
    }
    void closeEvent(QCloseEvent* e) override {
        if (!m_escapable) {
            e->ignore();
            return;
        }
        QMessageBox::closeEvent(e);
    }

private:
    bool m_escapable;
};

} // namespace

int showMessageBoxGui(const plat::MessageBoxRequest& request) {
    QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) return plat::defaultMessageBoxAnswer(request);
    if (QThread::currentThread() != app->thread()) {
        int answer = plat::messageBoxDefaultButton(request.type);
        QMetaObject::invokeMethod(
            app, [&request] { return showMessageBoxGui(request); }, Qt::BlockingQueuedConnection, &answer);
        return answer;
    }

    const int defaultId = plat::messageBoxDefaultButton(request.type);
    const int escapeId = plat::messageBoxEscapeAnswer(request.type);
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner) owner = QApplication::activeWindow();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!owner && qobject_cast<QMainWindow*>(w) && w->isVisible()) owner = w;
    WinMessageBox box(owner, escapeId != 0);
    // A dialog's title bar: close only (when Escape answers), no minimise or maximise.
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowCloseButtonHint);
    box.setWindowTitle(request.caption.isEmpty() ? QGuiApplication::applicationDisplayName() : request.caption);
    box.setTextFormat(Qt::PlainText);
    box.setText(request.text);
    box.setIcon(iconOf(request.type));
    if (escapeId == 0) { // no close button either, as on Windows
        box.setWindowFlags((box.windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                           ~Qt::WindowCloseButtonHint);
    }
    std::map<const QAbstractButton*, int> ids;
    for (const int id : plat::messageBoxButtons(request.type)) {
        const ButtonSpec& spec = specOf(id);
        QPushButton* button = box.addButton(spec.standard);
        button->setText(QString::fromUtf16(spec.caption));
        ids[button] = id;
        if (id == defaultId) box.setDefaultButton(button);
        if (id == escapeId) box.setEscapeButton(button);
    }
    box.exec();
    const auto it = ids.find(box.clickedButton());
    if (it != ids.end()) return it->second;
    return escapeId != 0 ? escapeId : defaultId; // closed without a click (the application ending)
}

void installMessageBoxGuiHandler() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    if (!plat::hasMessageBoxHandler()) plat::setMessageBoxHandler(showMessageBoxGui);
}

} // namespace tvui
