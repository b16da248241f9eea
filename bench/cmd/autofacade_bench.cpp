// The database facade: entities added through ckCmdPut as one undo step chained to the one
// before, and entity objects handed out over a private session bus and released again.

#include "app/automation_bus.h"
#include "automation/base_x.h"
#include "bench/support/gui_bench_main.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <limits>
#include <memory>

namespace {

CZlLine* benchLine(double y) {
    auto* l = new CZlLine();
    l->vs() = {0.0, y};
    l->ve() = {100.0, y};
    l->m_wLayer = 1;
    return l;
}

void BM_FacadeCmdPut100k(benchmark::State& state) {
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto db = std::make_unique<CZlBase>(1);
        db->thisEntGrp()->ckCmdInc(benchLine(-1), 1, 0);
        auto* facade = new CTvBaseX;
        facade->SetZlBase(db.get());
        db->ckSetUndoMode(0);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 100000; ++i)
            if (facade->ckCmdPut(benchLine(i)) != i + 1) {
                state.SkipWithError("an entity was not added");
                break;
            }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        facade->Release();
        db.reset();
        state.ResumeTiming();
    }
    state.counters["s_per_100k"] = seconds / double(state.iterations());
}
BENCHMARK(BM_FacadeCmdPut100k)->Unit(benchmark::kMillisecond)->Iterations(3);

// A private session bus whose server thread serves a facade over a drawing of 1,000 lines.
struct FacadeRig {
    QTemporaryDir dir;
    QProcess daemon;
    QString address;
    QThread server;
    QObject* context = nullptr;
    std::unique_ptr<CZlBase> db;
    bool ok = false;

    FacadeRig() {
        const QString exe = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (exe.isEmpty() || !dir.isValid()) return;
        daemon.start(exe, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                           QStringLiteral("--address=unix:dir=") + dir.path()});
        if (!daemon.waitForStarted(5000)) return;
        for (int i = 0; i < 100 && !daemon.canReadLine(); ++i) daemon.waitForReadyRead(100);
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        if (address.isEmpty()) return;
        db = std::make_unique<CZlBase>(1);
        for (int i = 0; i < 1000; ++i) db->thisEntGrp()->ckInc(benchLine(i), 1, 0, nullptr);
        server.start();
        context = new QObject;
        context->moveToThread(&server);
        QMetaObject::invokeMethod(
            context,
            [this] {
                CDudavUdaBusBridge& bridge = CDudavUdaBusBridge::instance();
                ok = bridge.ckStart(address);
                CZlBase* base = db.get();
                bridge.ckRegisterClass(QStringLiteral("TvaneLt.BenchFacade"), [base] {
                    auto* x = new CTvBaseX;
                    x->SetZlBase(base);
                    return static_cast<plat::PDispatch*>(x);
                });
            },
            Qt::BlockingQueuedConnection);
    }
    ~FacadeRig() {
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

QDBusMessage facadeCall(QDBusConnection& bus, const QString& path, const char* iface, const char* member,
                        const QVariantList& args) {
    QDBusMessage m = QDBusMessage::createMethodCall(QLatin1String(tvbus::kServiceName), path, QLatin1String(iface),
                                                    QLatin1String(member));
    m.setArguments(args);
    return bus.call(m, QDBus::Block, std::numeric_limits<int>::max());
}

void BM_BusGetEntObjAt1000(benchmark::State& state) {
    FacadeRig rig;
    if (!rig.ok) {
        state.SkipWithError("no private session bus (dbus-daemon missing?)");
        return;
    }
    QDBusConnection bus = QDBusConnection::connectToBus(rig.address, QStringLiteral("bench-facade-client"));
    const QDBusMessage made = facadeCall(bus, QLatin1String(tvbus::kRootPath), tvbus::kServerInterface, "Create",
                                         {QStringLiteral("TvaneLt.BenchFacade")});
    const QString facade = made.arguments().value(0).value<QDBusObjectPath>().path();
    const int id = facadeCall(bus, facade, tvbus::kDispatchInterface, "GetIDsOfNames", {QStringLiteral("GetEntObjAt")})
                       .arguments()
                       .value(0)
                       .toInt();
    if (facade.isEmpty() || id <= 0) {
        state.SkipWithError("the facade could not be made");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            const QDBusMessage r = facadeCall(bus, facade, tvbus::kDispatchInterface, "Invoke",
                                              {id, 1, QVariant::fromValue(QVariantList{QVariant(i)})});
            const QString ent =
                r.arguments().value(0).value<QDBusVariant>().variant().value<QDBusObjectPath>().path();
            if (r.type() != QDBusMessage::ReplyMessage || ent.isEmpty() || ent == QLatin1String("/")) {
                state.SkipWithError("a call failed");
                return;
            }
            facadeCall(bus, ent, tvbus::kDispatchInterface, "Release", {});
        }
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.counters["ms_per_1000"] = ms / double(state.iterations());
    facadeCall(bus, facade, tvbus::kDispatchInterface, "Release", {});
    QDBusConnection::disconnectFromBus(QStringLiteral("bench-facade-client"));
}
BENCHMARK(BM_BusGetEntObjAt1000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) { return tvbench::runGuiBenchmarks(argc, argv); }
