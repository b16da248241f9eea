// The database facade: entities added through ckCmdPut as one undo step chained to the one
// before, and entity objects handed out over a private session bus and released again.

#include "app/automation_bus.h"
#include "automation/base_x.h"
#include "bench/support/bus_rig.h"
#include "bench/support/gui_bench_main.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include <chrono>
#include <memory>

namespace {

using benchbus::busCall;

CZlLine* benchLine(double y) {
    auto* l = new CZlLine();
    l->vs() = {0.0, y};
    l->ve() = {100.0, y};
    l->m_wLayer = 1;
    return l;
}

// Each iteration starts from a new database, so the entities of one run do not slow the next.
// Building and freeing it lie outside both the benchmark's timing and the clock kept here.
void BM_FacadeCmdPut100k(benchmark::State& state) {
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto db = std::make_unique<CZlBase>(1);
        // This first line takes place 0, which is why the puts below are expected to return 1 for
        // i = 0 and up to 100,000 for the last.
        db->thisEntGrp()->ckCmdInc(benchLine(-1), 1, 0);
        auto* facade = new CTvBaseX;
        facade->SetZlBase(db.get());
        db->ckSetUndoMode(0);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 100000; ++i)
            if (facade->ckCmdPut(benchLine(i)) != i + 1) {
                state.SkipWithError("an entity was not added");
                // Leaves just the inner loop, so the facade and the database are still freed
                // below.
                break;
            }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        // The facade works on the database through a plain pointer and has to go first.
        facade->Release();
        db.reset();
        state.ResumeTiming();
    }
    state.counters["s_per_100k"] = seconds / double(state.iterations());
}
BENCHMARK(BM_FacadeCmdPut100k)->Unit(benchmark::kMillisecond)->Iterations(3);

// A private session bus whose server thread serves a facade over a drawing of 1,000 lines.
struct FacadeRig {
    static std::unique_ptr<CZlBase> drawing() {
        auto db = std::make_unique<CZlBase>(1);
        for (int i = 0; i < 1000; ++i) db->thisEntGrp()->ckInc(benchLine(i), 1, 0, nullptr);
        return db;
    }
    // Declared before the bus on purpose: members are built in this order and destroyed in
    // reverse, so the drawing exists when its pointer is captured and outlives the bus that serves
    // it.
    std::unique_ptr<CZlBase> db = drawing();
    benchbus::BusRig bus{[base = db.get()](CDudavUdaBusBridge& bridge) {
        // Each Create makes another facade, all of them over the one drawing.
        bridge.ckRegisterClass(QStringLiteral("TvaneLt.BenchFacade"), [base] {
            auto* x = new CTvBaseX;
            x->SetZlBase(base);
            return static_cast<plat::PDispatch*>(x);
        });
    }};
    const bool& ok = bus.ok;
    const QString& address = bus.address;
};

// Every step costs two blocking calls, one to fetch the entity object and one to release it, and
// the reported time covers both.
void BM_BusGetEntObjAt1000(benchmark::State& state) {
    FacadeRig rig;
    if (!rig.ok) {
        state.SkipWithError("no private session bus (dbus-daemon missing?)");
        return;
    }
    QDBusConnection bus = QDBusConnection::connectToBus(rig.address, QStringLiteral("bench-facade-client"));
    const QDBusMessage made = busCall(bus, QLatin1String(tvbus::kRootPath), tvbus::kServerInterface, "Create",
                                         {QStringLiteral("TvaneLt.BenchFacade")});
    const QString facade = made.arguments().value(0).value<QDBusObjectPath>().path();
    const int id = busCall(bus, facade, tvbus::kDispatchInterface, "GetIDsOfNames", {QStringLiteral("GetEntObjAt")})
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
            const QDBusMessage r = busCall(bus, facade, tvbus::kDispatchInterface, "Invoke",
                                              {id, 1, QVariant::fromValue(QVariantList{QVariant(i)})});
            // The reply wraps the object path in a variant. A reply of another shape gives an
            // empty path, which counts as a failed call below, as does the bare path "/".
            const QString ent =
                r.arguments().value(0).value<QDBusVariant>().variant().value<QDBusObjectPath>().path();
            if (r.type() != QDBusMessage::ReplyMessage || ent.isEmpty() || ent == QLatin1String("/")) {
                state.SkipWithError("a call failed");
                return;
            }
            // Released at once, or the three iterations would leave 3,000 entity objects held on
            // the server side.
            busCall(bus, ent, tvbus::kDispatchInterface, "Release", {});
        }
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Divided by the iterations alone, because one iteration is already the thousand objects the
    // counter is named for.
    state.counters["ms_per_1000"] = ms / double(state.iterations());
    busCall(bus, facade, tvbus::kDispatchInterface, "Release", {});
    QDBusConnection::disconnectFromBus(QStringLiteral("bench-facade-client"));
}
BENCHMARK(BM_BusGetEntObjAt1000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) { return tvbench::runGuiBenchmarks(argc, argv); }
