#include "platform/event_pump.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>

namespace plat {

namespace {

// The pump's own end; any other exit code is a quit (QCoreApplication::exit leaves every
// running loop, and a loop started after it returns at once).
constexpr int kPumpEnded = 0x7A19;

} // namespace

bool dispatchPendingEvents() {
    if (!QCoreApplication::instance()) return true;
    QEventLoop loop;
    // Queued behind every event waiting now: the loop ends once they have run, unless a quit
    // among them ended it already (its code must stay).
    QMetaObject::invokeMethod(
        &loop,
        [&loop] {
            if (loop.isRunning()) loop.exit(kPumpEnded);
        },
        Qt::QueuedConnection);
    return loop.exec() == kPumpEnded;
}

} // namespace plat
