// Writing a drawing of fills with holes as an SXF file and reading it back: n fills (half
// paints, half hatches) of a rectangle with ten circular holes each. The mixed drawing
// holds 200 such fills beside 100,000 primitives (write under 3 s, read under 5 s in all);
// ten times the fills may take at most twelve times as long.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/fill.h"
#include "db/core/paint.h"
#include "db/core/printer_caps.h"
#include "db/geom/sub_grp.h"
#include "db/geom/sub_pieces.h"
#include "platform/msgbox.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace {

int noPrinterArea(ZlPrinterCaps&) { return 0; }

std::unique_ptr<CZlBase> newAreaDb() {
    const KPrinterQueryProc old = kSetPrinterQuery(noPrinterArea);
    auto db = std::make_unique<CZlBase>();
    kSetPrinterQuery(old);
    return db;
}

std::unique_ptr<CZlBase> areaDrawing(int n) {
    auto db = newAreaDb();
    CZlEntGrp* g = db->thisEntGrpRoot();
    for (int i = 0; i < n; ++i) {
        const double x = (i % 20) * 30.0, y = (i / 20) * 30.0;
        auto* e = CZlEnt::ckCreate(i % 2 ? 49 : 26, g);
        e->ckLoadDef(db.get(), -1);
        e->ckLoadDefAttr(db.get(), 0xFFFF);
        _CTvLoop* loop = i % 2 ? static_cast<_CTvLoop*>(static_cast<CZlFill*>(e)) : static_cast<CZlPaint*>(e);
        if (i % 2) {
            const double v[2] = {0.5, 2.0};
            static_cast<CZlFill*>(e)->ckSetPattern(1, v, 2);
        }
        CZlSubGrp& s = loop->theSubGrp();
        const tagDVT2D p[4] = {{x, y}, {x + 25, y}, {x + 25, y + 25}, {x, y + 25}};
        for (int k = 0; k < 4; ++k) s.ckSetEx(USHORT(s.ckGetCn()), new CZlSubLine(p[k], p[(k + 1) % 4]));
        for (int h = 0; h < 10; ++h)
            s.ckSetEx(USHORT(s.ckGetCn()), new CZlSubCirc(tagDVT2D{x + 3 + (h % 5) * 4.5, y + 6 + (h / 5) * 10}, 1.5));
        e->ckCalReg2D(nullptr, g);
        g->ckInc(e, 1, 0, nullptr);
    }
    return db;
}

struct QuietArea {
    plat::MessageBoxHandler prev = plat::setMessageBoxHandler([](const plat::MessageBoxRequest&) { return IDOK; });
    ~QuietArea() { plat::setMessageBoxHandler(std::move(prev)); }
};

void BM_SxfAreaWriteRead(benchmark::State& state) {
    QuietArea quiet;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("areas.sfc"));
    const int n = int(state.range(0));
    auto db = areaDrawing(n);
    for (auto _ : state) {
        if (db->thisEntGrpRoot()->ckWriteSXF(path) != 1) throw std::runtime_error("write failed");
        db->ckClearSXFCvTab(1);
        auto back = newAreaDb();
        if (back->thisEntGrpRoot()->ckReadSXF(path) != 1) throw std::runtime_error("read failed");
        if (back->thisEntGrpRoot()->ckGetEntCn() != n) throw std::runtime_error("fills lost");
        back->ckClearSXFCvTab(0);
    }
    state.counters["fills"] = n;
}
BENCHMARK(BM_SxfAreaWriteRead)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
