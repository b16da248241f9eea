// 1,000 calls of the Application object's DocCount over a private session bus: the objects are
// served on a thread of their own, the calls are blocking calls of a second connection.

#include "app/automation_app.h"
#include "app/automation_bus.h"
#include "bench/support/bus_rig.h"
#include "bench/support/gui_bench_main.h"

#include <QDBusObjectPath>

#include <chrono>

namespace {

using benchbus::BusRig;
using benchbus::busCall;

// Measures the round trip of a single Invoke: the object is made and its method number looked up
// before the clock starts, so neither counts.
void BM_BusDocCount1000(benchmark::State& state) {
    BusRig rig([](CDudavUdaBusBridge& bridge) {
        bridge.ckRegisterClass(QStringLiteral("TvaneLt.Application"),
                               [] { return static_cast<plat::PDispatch*>(new CDUdavUdaAppObj); });
    });
    if (!rig.ok) {
        state.SkipWithError("no private session bus (dbus-daemon missing?)");
        return;
    }
    // The connection gets a name of its own, by which it is closed at the end.
    QDBusConnection bus = QDBusConnection::connectToBus(rig.address, QStringLiteral("bench-client"));
    const QDBusMessage made = busCall(bus, QLatin1String(tvbus::kRootPath), tvbus::kServerInterface, "Create",
                                      {QStringLiteral("TvaneLt.Application")});
    // An error reply carries no object path, so the path comes out empty and the check below
    // catches it, as it does a number of 0.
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
            // Stops at the first failed call, since an error reply would otherwise be timed like
            // an answer.
            if (r.type() != QDBusMessage::ReplyMessage) {
                state.SkipWithError("a call failed");
                return;
            }
        }
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Three iterations make 3,000 calls, so 600 ms in all would be reported as 0.2 ms per call.
    state.counters["ms_per_call"] = ms / (double(state.iterations()) * 1000.0);
    // The object has to be released while the connection is still open.
    busCall(bus, app, tvbus::kDispatchInterface, "Release", {});
    QDBusConnection::disconnectFromBus(QStringLiteral("bench-client"));
}
BENCHMARK(BM_BusDocCount1000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) { return tvbench::runGuiBenchmarks(argc, argv); }
