// A symbol catalogue of 20,000 items in 50 groups (400 drawings in one folder, listed by every
// group, in reverse order so that sorting has work), read with every file checked and sorted.
// Goal: under 300 ms. The item list filled with a group of 2,000 items on blank small tiles
// (no thumbnail pass: the list has no pane). Goal: under 100 ms.

#include "bench/support/gui_bench_main.h"
#include "ui/frame/file_list.h"
#include "ui/symbols/symbol_catalog.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kGroups = 50, kItems = 400;

struct Fixture {
    QTemporaryDir dir;
    QString master;

    Fixture() {
        for (int i = 0; i < kItems; ++i) {
            QFile f(dir.filePath(QStringLiteral("部品%1.tvg").arg(i)));
            if (f.open(QIODevice::WriteOnly)) f.write("x");
        }
        CkExSymbolCatalog c;
        for (int g = 0; g < kGroups; ++g) {
            CkExGroupItem grp;
            grp.m_nOrder = kGroups - g;
            grp.m_strTitle = QStringLiteral("グループ%1").arg(g);
            grp.m_strCatalog = QStringLiteral("g%1.csv").arg(g);
            grp.m_strFolder = dir.path();
            c.m_arrGroups.append(grp);
            for (int i = 0; i < kItems; ++i) {
                CkExPartsItem it;
                it.m_nGroup = g;
                it.m_nOrder = kItems - i;
                it.m_strFile = QStringLiteral("部品%1.tvg").arg(i);
                it.m_strName = QStringLiteral("名前, %1").arg(i);
                it.m_nScaleNum = 1;
                it.m_nScaleDen = 50;
                c.m_arrParts.append(it);
            }
        }
        master = dir.filePath(QStringLiteral("master.csv"));
        // The master first (it writes empty content files), then the content files without the
        // sort so that they hold descending orders.
        const QList<CkExPartsItem> items = c.m_arrParts;
        c.m_arrParts.clear();
        c.SaveMaster(master);
        c.m_arrParts = items;
        for (int g = 0; g < kGroups; ++g) c.SaveParts(dir.filePath(QStringLiteral("g%1.csv").arg(g)), g);
    }
};

void BM_LoadCatalogue(benchmark::State& state) {
    static Fixture fx;
    for (auto _ : state) {
        CkExSymbolCatalog c;
        if (!c.LoadMaster(fx.master) || c.m_arrParts.size() != kGroups * kItems) {
            state.SkipWithError("catalogue not read whole");
            break;
        }
        benchmark::DoNotOptimize(c.m_arrParts.data());
    }
}
BENCHMARK(BM_LoadCatalogue)->Unit(benchmark::kMillisecond);

void BM_FillList(benchmark::State& state) {
    static QTemporaryDir dir;
    static CkExSymbolCatalog cat;
    constexpr int kFill = 2000;
    if (cat.m_arrGroups.isEmpty()) {
        CkExGroupItem grp;
        grp.m_strTitle = QStringLiteral("G");
        grp.m_strCatalog = QStringLiteral("g.csv");
        grp.m_strFolder = dir.path();
        cat.m_arrGroups.append(grp);
        for (int i = 0; i < kFill; ++i) {
            CkExPartsItem it;
            it.m_nOrder = i;
            it.m_strFile = QStringLiteral("部品%1.tvg").arg(i);
            cat.m_arrParts.append(it);
        }
    }
    CkExFileListCtrl list;
    list.resize(400, 600);
    list.m_nIconKind = 0;
    for (auto _ : state) {
        list.FillList(&cat, 0);
        if (list.count() != kFill) {
            state.SkipWithError("list not filled");
            break;
        }
    }
}
BENCHMARK(BM_FillList)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return tvbench::runGuiBenchmarks(argc, argv); }
