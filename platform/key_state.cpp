#include "platform/key_state.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>

#include <set>

namespace plat {
namespace {

class KeyStateFilter : public QObject {
public:
    using QObject::QObject;
    std::set<int> down;

    bool eventFilter(QObject* watched, QEvent* e) override {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            // A key event travels up the parents too; its first delivery is enough.
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->isAutoRepeat()) break;
            if (e->type() == QEvent::KeyPress)
                down.insert(k->key());
            else
                down.erase(k->key());
            break;
        }
        case QEvent::ApplicationDeactivate:
            down.clear();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, e);
    }
};

QPointer<KeyStateFilter>& filter() {
    static QPointer<KeyStateFilter> f;
    return f;
}

} // namespace

void trackKeyState() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || filter()) return;
    filter() = new KeyStateFilter(app);
    app->installEventFilter(filter());
}

bool isKeyDown(int qtKey) {
    trackKeyState();
    return filter() && filter()->down.count(qtKey) != 0;
}

void clearKeyState() {
    if (filter()) filter()->down.clear();
}

} // namespace plat
