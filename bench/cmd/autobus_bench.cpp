// 1,000 calls of the Application object's DocCount over a private session bus: the objects are
// served on a thread of their own, the calls are blocking calls of a second connection.

#include "app/automation_app.h"
#include "app/automation_bus.h"
#include "bench/support/gui_bench_main.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <chrono>
#include <limits>

namespace {

struct BusRig {
    QTemporaryDir dir;
    QProcess daemon;
    QString address;
    QThread server;
    QObject* context = nullptr;
    bool ok = false;

    BusRig() {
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
            [this] {
                CDudavUdaBusBridge& bridge = CDudavUdaBusBridge::instance();
                ok = bridge.ckStart(address);
                bridge.ckRegisterClass(QStringLiteral("TvaneLt.Application"),
                                       [] { return static_cast<plat::PDispatch*>(new CDUdavUdaAppObj); });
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

QDBusMessage busCall(QDBusConnection& bus, const QString& path, const char* iface, const char* member,
                     const QVariantList& args) {
    QDBusMessage m = QDBusMessage::createMethodCall(QLatin1String(tvbus::kServiceName), path, QLatin1String(iface),
                                                    QLatin1String(member));
    m.setArguments(args);
    return bus.call(m, QDBus::Block, std::numeric_limits<int>::max());
}

void BM_BusDocCount1000(benchmark::State& state) {
    BusRig rig;
    if (!rig.ok) {
        state.SkipWithError("no private session bus (dbus-daemon missing?)");
        return;
    }
    QDBusConnection bus = QDBusConnection::connectToBus(rig.address, QStringLiteral("bench-client"));
    const QDBusMessage made = busCall(bus, QLatin1String(tvbus::kRootPath), tvbus::kServerInterface, "Create",
                                      {QStringLiteral("TvaneLt.Application")});
    const QString app = made.arguments().value(0).value<QDBusObjectPath>().path();
    const int id = busCall(bus, app, tvbus::kDispatchInterface, "GetIDsOfNames", {QStringLiteral("DocCount")})
                       .arguments()
                       .value(0)
                       .toInt();
    if (app.isEmpty() || id <= 0) {
        state.SkipWithError("the object could not be made");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            const QDBusMessage r =
                busCall(bus, app, tvbus::kDispatchInterface, "Invoke", {id, 2, QVariant::fromValue(QVariantList())});
            if (r.type() != QDBusMessage::ReplyMessage) {
                state.SkipWithError("a call failed");
                return;
            }
        }
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.counters["ms_per_call"] = ms / (double(state.iterations()) * 1000.0);
    busCall(bus, app, tvbus::kDispatchInterface, "Release", {});
    QDBusConnection::disconnectFromBus(QStringLiteral("bench-client"));
}
BENCHMARK(BM_BusDocCount1000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) { return tvbench::runGuiBenchmarks(argc, argv); }
