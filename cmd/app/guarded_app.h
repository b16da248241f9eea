#pragma once
// The program's Qt application: no exception thrown while an event is handled goes on into
// Qt's event loop; it ends that event with a box instead.

#include <QApplication>

#include <functional>

namespace tvapp {

// Runs one delivery; an exception it throws is shown as the command error box and the event
// counts as not handled.
bool deliverCatching(const std::function<bool()>& deliver);

} // namespace tvapp

// QApplication whose event delivery goes through tvapp::deliverCatching.
class CZilGuardedApp : public QApplication {
public:
    CZilGuardedApp(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
