#include "ui/kit/ctrl_id.h"

#include "ui/kit/kit_wnd.h"
#include "ui/kit/notify.h"

#include <QHash>
#include <QVariant>
#include <QWidget>

namespace tvui {
namespace {

constexpr char kIdProperty[] = "tvanId";

// The ids by object, beside the property: reading a property by name first searches the
// declared properties of every class of the object, and the bars look their controls up by id
// on every idle update. An entry goes with its object.
QHash<const QObject*, int>& idTable() {
    static QHash<const QObject*, int> table;
    return table;
}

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
    QHash<const QObject*, int>& table = idTable();
    if (auto it = table.find(object); it != table.end()) {
        it.value() = id;
    } else {
        table.insert(object, id);
        QObject::connect(object, &QObject::destroyed, [object] { idTable().remove(object); });
    }
    object->setProperty(kIdProperty, id);
    if (auto* w = qobject_cast<QWidget*>(object)) wireNotifications(w);
}

const char* DlgCtrlIDPropertyName() { return kIdProperty; }

int GetDlgCtrlID(const QObject* object) { return object ? idTable().value(object, 0) : 0; }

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
