// Writing a drawing of 100,000 lines and 2,000 texts as an SXF file and reading it back.
// Goals on this machine: the write under 2 s, the read under 3 s.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/core/printer_caps.h"
#include "db/sxf/sxf_binding.h"
#include "db/text/atext.h"
#include "platform/msgbox.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace {

constexpr int kLines = 100000;
constexpr int kTexts = 2000;

int noPrinter(ZlPrinterCaps&) { return 0; }

std::unique_ptr<CZlBase> newDb() {
    const KPrinterQueryProc old = kSetPrinterQuery(noPrinter);
    auto db = std::make_unique<CZlBase>();
    kSetPrinterQuery(old);
    return db;
}

std::unique_ptr<CZlBase> sampleDrawing() {
    auto db = newDb();
    CZlEntGrp* g = db->thisEntGrpRoot();
    _CZlEntAttr attr;
    attr.ckLoadDefAttr(db.get(), 0xFFFF);
    attr.m_wLayer = 1;
    for (int i = 0; i < kLines; ++i) {
        attr.m_byPen1 = BYTE(1 + i % 4);
        attr.m_mcColor1.setIndex(1 + i % 7);
        const double x = (i % 400) * 2.0, y = (i / 400) * 2.0;
        g->ckInc(new CZlLine(attr, {x, y}, {x + 1.5, y + 0.7}), 1, 0, nullptr);
    }
    for (int i = 0; i < kTexts; ++i) {
        auto* t = static_cast<CZlAText*>(CZlEnt::ckCreate(10, g));
        t->ckLoadDef(db.get(), -1);
        t->ckLoadDefAttr(db.get(), 0xFFFF);
        t->m_wLayer = 1;
        t->m_str = QString::fromUtf8("部品番号 %1").arg(i);
        t->m_vtRef = {(i % 40) * 20.0, (i / 40) * 10.0};
        g->ckInc(t, 1, 0, nullptr);
    }
    return db;
}

struct Quiet {
    plat::MessageBoxHandler prev = plat::setMessageBoxHandler([](const plat::MessageBoxRequest&) { return IDOK; });
    ~Quiet() { plat::setMessageBoxHandler(std::move(prev)); }
};

void BM_SxfWrite(benchmark::State& state) {
    Quiet quiet;
    QTemporaryDir dir;
    auto db = sampleDrawing();
    const QString path = dir.filePath(QStringLiteral("bench.sfc"));
    for (auto _ : state) {
        if (db->thisEntGrpRoot()->ckWriteSXF(path) != 1) throw std::runtime_error("write failed");
        db->ckClearSXFCvTab(1);
    }
}
BENCHMARK(BM_SxfWrite)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SxfRead(benchmark::State& state) {
    Quiet quiet;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.sfc"));
    {
        auto db = sampleDrawing();
        if (db->thisEntGrpRoot()->ckWriteSXF(path) != 1) throw std::runtime_error("write failed");
        db->ckClearSXFCvTab(1);
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto db = newDb();
        state.ResumeTiming();
        if (db->thisEntGrpRoot()->ckReadSXF(path) != 1) throw std::runtime_error("read failed");
        if (db->thisEntGrpRoot()->ckGetEntCn() != kLines + kTexts) throw std::runtime_error("entities lost");
        db->ckClearSXFCvTab(0);
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SxfRead)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
