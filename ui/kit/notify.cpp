#include "ui/kit/notify.h"

#include "ui/kit/ctrl_id.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/win_msg.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVariant>

namespace tvui {
namespace {

QPointer<QWidget>& lockoutSlot() {
    static QPointer<QWidget> w;
    return w;
}

// The focus notification codes of a kind of control (gained, lost); {0, 0} for none.
std::pair<UINT, UINT> focusCodes(const QObject* o) {
    if (qobject_cast<const QLineEdit*>(o)) return {EN_SETFOCUS, EN_KILLFOCUS};
    if (qobject_cast<const QComboBox*>(o)) return {CBN_SETFOCUS, CBN_KILLFOCUS};
    if (qobject_cast<const QPlainTextEdit*>(o)) return {EN_SETFOCUS, EN_KILLFOCUS};
    return {0, 0};
}

// Turns focus changes of wired controls into notifications. A popup (a context menu) does
// not take the focus from the control, as on Windows.
class FocusNotifier : public QObject {
public:
    explicit FocusNotifier(QObject* parent) : QObject(parent) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::FocusIn && e->type() != QEvent::FocusOut) return false;
        if (static_cast<QFocusEvent*>(e)->reason() == Qt::PopupFocusReason) return false;
        const auto [gained, lost] = focusCodes(o);
        if (gained == 0) return false;
        SendNotify(static_cast<QWidget*>(o), e->type() == QEvent::FocusIn ? gained : lost);
        return false;
    }
};

// One filter for every wired control, deleted with the application object.
FocusNotifier* focusNotifier() {
    static QPointer<FocusNotifier> f;
    if (!f) f = new FocusNotifier(QCoreApplication::instance());
    return f;
}

} // namespace

CKWnd* GetNotifyOwner(const QWidget* control) {
    for (const QWidget* w = control ? control->parentWidget() : nullptr; w; w = w->parentWidget())
        if (CKWnd* k = CKWnd::FromWidget(w)) return k;
    return nullptr;
}

BOOL SendNotify(QWidget* control, UINT code) {
    if (!control) return FALSE;
    CKWnd* owner = GetNotifyOwner(control);
    if (!owner) {
        CKWnd* self = CKWnd::FromWidget(control);
        return self ? self->OnChildNotify(code) : FALSE;
    }
    if (lockoutSlot() && lockoutSlot() == owner->widget()) return TRUE;
    return owner->OnCommand(UINT(GetDlgCtrlID(control)), code, control);
}

QWidget* notifyLockoutWindow() { return lockoutSlot(); }

void wireNotifications(QWidget* w) {
    if (!w || w->property("tvanWired").toBool()) return;
    w->setProperty("tvanWired", true);
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        QObject::connect(b, &QAbstractButton::clicked, b, [b] { SendNotify(b, BN_CLICKED); });
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        QObject::connect(e, &QLineEdit::textChanged, e, [e] { SendNotify(e, EN_CHANGE); });
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
        QObject::connect(m, &QPlainTextEdit::textChanged, m, [m] { SendNotify(m, EN_CHANGE); });
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        QObject::connect(c, &QComboBox::activated, c, [c] { SendNotify(c, CBN_SELCHANGE); });
        if (QLineEdit* edit = c->lineEdit())
            QObject::connect(edit, &QLineEdit::textEdited, c, [c] { SendNotify(c, CBN_EDITCHANGE); });
    }
    if (focusCodes(w).first != 0) w->installEventFilter(focusNotifier());
}

} // namespace tvui

CKNotifyLockout::CKNotifyLockout(QWidget* window) : m_previous(tvui::lockoutSlot()) {
    tvui::lockoutSlot() = window;
}

CKNotifyLockout::~CKNotifyLockout() { tvui::lockoutSlot() = m_previous; }
