#pragma once
// A private session bus for benchmarks: its own dbus-daemon, and the program's bus bridge
// serving on a thread of its own, so that calls from a second connection are real round trips.

#include "app/automation_bus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <limits>

namespace benchbus {

struct BusRig {
    QTemporaryDir dir;
    QProcess daemon;
    QString address;
    QThread server;
    QObject* context = nullptr;
    bool ok = false; // the bridge serves: false without dbus-daemon

    // registerClasses runs on the serving thread after the bridge started.
    explicit BusRig(const std::function<void(CDudavUdaBusBridge&)>& registerClasses) {
        const QString exe = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (exe.isEmpty() || !dir.isValid()) return;
        daemon.start(exe, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                           QStringLiteral("--address=unix:dir=") + dir.path()});
        if (!daemon.waitForStarted(5000)) return;
        for (int i = 0; i < 100 && !daemon.canReadLine(); ++i) daemon.waitForReadyRead(100);
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        if (address.isEmpty()) return;
        server.start();
        context = new QObject;
        context->moveToThread(&server);
        QMetaObject::invokeMethod(
            context,
            [this, &registerClasses] {
                CDudavUdaBusBridge& bridge = CDudavUdaBusBridge::instance();
                ok = bridge.ckStart(address);
                registerClasses(bridge);
            },
            Qt::BlockingQueuedConnection);
    }
    ~BusRig() {
        if (context) {
            QMetaObject::invokeMethod(context, [] { CDudavUdaBusBridge::instance().ckStop(); },
                                      Qt::BlockingQueuedConnection);
            QMetaObject::invokeMethod(context, [this] { delete context; }, Qt::BlockingQueuedConnection);
        }
        server.quit();
        server.wait();
        daemon.kill();
        daemon.waitForFinished(5000);
    }
};

// A blocking call of a member of the served object at path.
inline QDBusMessage busCall(QDBusConnection& bus, const QString& path, const char* iface, const char* member,
                            const QVariantList& args) {
    QDBusMessage m = QDBusMessage::createMethodCall(QLatin1String(tvbus::kServiceName), path, QLatin1String(iface),
                                                    QLatin1String(member));
    m.setArguments(args);
    return bus.call(m, QDBus::Block, std::numeric_limits<int>::max());
}

} // namespace benchbus
