#include "ui/kit/ctrl_id.h"

#include "ui/kit/kit_wnd.h"
#include "ui/kit/notify.h"

#include <QByteArray>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace tvui {
namespace {

constexpr char kIdProperty[] = "tvanId";

// The controls below parent in order (see GetDlgItems) until visit(control, id) answers true:
// that control, or null.
template <class Visit> QWidget* walk(const QWidget* parent, const Visit& visit) {
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w) continue;
        if (const int id = GetDlgCtrlID(w); id != 0) {
            if (visit(w, id)) return w;
        } else if (!w->isWindow() && !CKWnd::FromWidget(w)) {
            if (QWidget* found = walk(w, visit)) return found;
        }
    }
    return nullptr;
}

} // namespace

void SetDlgCtrlID(QObject* object, int id) {
    if (!object) return;
    object->setProperty(kIdProperty, id);
    if (auto* w = qobject_cast<QWidget*>(object)) wireNotifications(w);
}

const char* DlgCtrlIDPropertyName() { return kIdProperty; }

int GetDlgCtrlID(const QObject* object) {
    if (!object) return 0;
    // The id is a dynamic property: an object without it is told apart without looking the
    // name up among the declared properties of its classes first.
    const QList<QByteArray> names = object->dynamicPropertyNames();
    if (std::none_of(names.begin(), names.end(), [](const QByteArray& n) { return n == kIdProperty; })) return 0;
    const QVariant v = object->property(kIdProperty);
    return v.isValid() ? v.toInt() : 0;
}

QList<QWidget*> GetDlgItems(const QWidget* dialog) {
    QList<QWidget*> items;
    if (dialog)
        walk(dialog, [&items](QWidget* w, int) {
            items.append(w);
            return false;
        });
    return items;
}

QWidget* GetDlgItem(const QWidget* dialog, int id) {
    return dialog ? walk(dialog, [id](QWidget*, int found) { return found == id; }) : nullptr;
}

} // namespace tvui
