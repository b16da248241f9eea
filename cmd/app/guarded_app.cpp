#include "cmd/app/guarded_app.h"

#include "cmd/app/error_box.h"

#include <QtGlobal>

namespace tvapp {

bool deliverCatching(const std::function<bool()>& deliver) {
    try {
        return deliver();
    } catch (...) {
        const std::exception_ptr caught = std::current_exception();
        // The box itself runs events: one that throws again is dropped, not shown twice.
        try {
            showCommandError(caught);
        } catch (...) {
            qWarning("an exception was thrown while its error box was shown");
        }
        return false;
    }
}

} // namespace tvapp

CZilGuardedApp::CZilGuardedApp(int& argc, char** argv) : QApplication(argc, argv) {}

bool CZilGuardedApp::notify(QObject* receiver, QEvent* event) {
    return tvapp::deliverCatching([&] { return QApplication::notify(receiver, event); });
}
