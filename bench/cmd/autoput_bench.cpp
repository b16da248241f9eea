// The facade's putLine by dispatch id, in process and over a private session bus, each beside
// its floor: the same lines added straight through the group's undoable add, and bus round
// trips of a member that does nothing but answer.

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
#include <vector>

namespace {

using benchbus::busCall;

// Times the same lines going into a drawing by two in-process routes, the facade's invoke and the
// group's own add, then times bus calls of putLine against reads of EntCount. Every run starts
// from benchDrawing, whose seed line gives chained adds a step to join. On the bus the client goes
// Create, GetIDsOfNames, Invoke and Release in that order, and facades made by the server all work
// on the rig's one drawing.
constexpr int kInProcess = 100000;
constexpr int kOverBus = 1000;

// A drawing with one recorded step that the chained adds join, in undo mode 0.
std::unique_ptr<CZlBase> benchDrawing() {
    auto db = std::make_unique<CZlBase>(1);
    // The seed line lies at y = -1, clear of the measured lines, which start at y = 0. Its last
    // argument is 0, where the chained adds of the floor pass 1.
    db->thisEntGrp()->ckCmdInc(new CZlLine(_CZlEntAttr(), {0.0, -1.0}, {100.0, -1.0}), 1, 0);
    db->ckSetUndoMode(0);
    return db;
}

void BM_PutLine100k(benchmark::State& state) {
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CZlBase> db = benchDrawing();
        auto* facade = new CTvBaseX;
        facade->SetZlBase(db.get());
        // The id is looked up once before the clock starts, so the loop measures dispatch by id
        // without the name lookup.
        const LONG id = facade->GetIDsOfNames(QStringLiteral("putLine"));
        std::vector<plat::PVariant> args(4);
        plat::PVariant r;
        state.ResumeTiming();
        // A clock of its own covers just the adding loop; the sum feeds the s_per_100k counter.
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kInProcess; ++i) {
            args[0] = plat::PVariant::fromDouble(0.0);
            args[1] = plat::PVariant::fromDouble(i);
            args[2] = plat::PVariant::fromDouble(100.0);
            args[3] = plat::PVariant::fromDouble(i);
            // The answer must be i + 1, as the seed line is already in the drawing: the first call
            // gives 1, the last 100000. The break leaves only the inner loop, so the facade and
            // drawing are still released below.
            if (facade->invoke(id, plat::PInvokeKind::Method, plat::PArgs(args), &r) != plat::P_S_OK || r.i4 != i + 1) {
                state.SkipWithError("a line was not added");
                break;
            }
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        // The facade holds a bare pointer to the drawing, so it is released first. Both go while
        // the timer is paused.
        facade->Release();
        db.reset();
        state.ResumeTiming();
    }
    state.counters["s_per_100k"] = seconds / double(state.iterations());
}
BENCHMARK(BM_PutLine100k)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor: the same lines built by hand and added through the group, chained.
void BM_CmdIncFloor100k(benchmark::State& state) {
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CZlBase> db = benchDrawing();
        // Borrowed from the drawing and invalid after db.reset(), so it is fetched anew in each
        // iteration.
        CZlEntGrp* grp = db->thisEntGrp();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kInProcess; ++i)
            if (!grp->ckCmdInc(new CZlLine(_CZlEntAttr(), {0.0, double(i)}, {100.0, double(i)}), 1, 1)) {
                state.SkipWithError("a line was not added");
                break;
            }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        // Freeing the 100,001 lines, seed included, stays outside the measured time.
        db.reset();
        state.ResumeTiming();
    }
    state.counters["s_per_100k"] = seconds / double(state.iterations());
}
BENCHMARK(BM_CmdIncFloor100k)->Unit(benchmark::kMillisecond)->Iterations(3);

// A private session bus whose server thread hands out facades over one drawing.
struct PutRig {
    // Must stay declared before bus: members are destroyed in reverse order, so the bus goes down
    // while the drawing its facades point to still exists.
    std::unique_ptr<CZlBase> db = benchDrawing();
    // The outer function registers the class name with the bridge; the inner one makes a new
    // facade for a Create call. Both capture the bare pointer, so the rig keeps ownership of the
    // drawing.
    benchbus::BusRig bus{[base = db.get()](CDudavUdaBusBridge& bridge) {
        bridge.ckRegisterClass(QStringLiteral("TvaneLt.BenchPut"), [base] {
            auto* x = new CTvBaseX;
            x->SetZlBase(base);
            return static_cast<plat::PDispatch*>(x);
        });
    }};
    const bool& ok = bus.ok;
    const QString& address = bus.address;
};

// 1,000 calls of one member over the bus: putLine, or the count property as the floor.
void busCalls(benchmark::State& state, bool putLine) {
    PutRig rig;
    if (!rig.ok) {
        state.SkipWithError("no private session bus (dbus-daemon missing?)");
        return;
    }
    const QString name = QStringLiteral("bench-put-client");
    QDBusConnection bus = QDBusConnection::connectToBus(rig.address, name);
    // If the call fails, value(0) of the empty argument list is an invalid variant and the path
    // ends up empty, which the check below catches.
    const QString facade = busCall(bus, QLatin1String(tvbus::kRootPath), tvbus::kServerInterface, "Create",
                                   {QStringLiteral("TvaneLt.BenchPut")})
                               .arguments()
                               .value(0)
                               .value<QDBusObjectPath>()
                               .path();
    const QString member = putLine ? QStringLiteral("putLine") : QStringLiteral("EntCount");
    // toInt gives 0 when there is no usable answer, so a failed lookup also shows as id <= 0.
    const int id =
        busCall(bus, facade, tvbus::kDispatchInterface, "GetIDsOfNames", {member}).arguments().value(0).toInt();
    if (facade.isEmpty() || id <= 0) {
        state.SkipWithError("the facade could not be made");
        return;
    }
    double ms = 0;
    // Runs on over the iterations, so no line is added twice: the second iteration starts at y =
    // 1000.
    int y = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kOverBus; ++i, ++y) {
            const QVariantList args = putLine ? QVariantList{0.0, double(y), 100.0, double(y)} : QVariantList{};
            // The kind is 1 for the putLine method and 2 for the EntCount property. The arguments
            // are wrapped in one variant, so they travel as a single third argument, empty for
            // EntCount.
            const QDBusMessage r =
                busCall(bus, facade, tvbus::kDispatchInterface, "Invoke", {id, putLine ? 1 : 2, QVariant::fromValue(args)});
            // The result comes inside a QDBusVariant and is unwrapped for both members, so that
            // cost is in the floor too. An error reply would read as 0 here, hence the separate
            // test of the reply type.
            const int got = r.arguments().value(0).value<QDBusVariant>().variant().toInt();
            if (r.type() != QDBusMessage::ReplyMessage || (putLine && got < 0)) {
                state.SkipWithError("a call failed");
                return;
            }
        }
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["ms_per_1000"] = ms / double(state.iterations());
    busCall(bus, facade, tvbus::kDispatchInterface, "Release", {});
    QDBusConnection::disconnectFromBus(name);
}

void BM_BusPutLine1000(benchmark::State& state) { busCalls(state, true); }
BENCHMARK(BM_BusPutLine1000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BusEmptyFloor1000(benchmark::State& state) { busCalls(state, false); }
BENCHMARK(BM_BusEmptyFloor1000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) { return tvbench::runGuiBenchmarks(argc, argv); }
