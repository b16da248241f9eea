// A revision-10 drawing of n entities, one in ten a symbol followed by nine member lines, read
// whole: with the symbols turned into blocks (arg 1; target under 3 s for 200,000 entities,
// no worse than linear in n) and, as the floor, the same read keeping the symbols (arg 0).

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/geom/mvar.h"
#include "db/special/symb.h"
#include "platform/file.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kPerSymbol = 10; // the symbol and its nine members

const std::vector<BYTE>& rev10File(int n) {
    static std::map<int, std::vector<BYTE>> files;
    auto& bytes = files[n];
    if (!bytes.empty()) return bytes;
    CZlBase db(1);
    CZlEntGrp* g = db.thisEntGrpRoot();
    g->theEntAr().reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const double x = (i / kPerSymbol) % 400, y = (i / kPerSymbol) / 400;
        if (i % kPerSymbol == 0) {
            auto* s = new CZlSymb();
            s->m_vtIns = {x, y};
            s->m_bySymb = 1;
            s->m_strName = QStringLiteral("S");
            g->ckInc(s, 1, 0, nullptr);
        } else {
            auto* l = new CZlLine(_CZlEntAttr(), {x, y + 0.1 * (i % kPerSymbol)},
                                  {x + 0.8, y + 0.1 * (i % kPerSymbol)});
            l->m_bySymb = 1;
            g->ckInc(l, 1, 0, nullptr);
        }
    }
    db.m_iRevTarget = 10;
    plat::CMemFile f(1 << 24);
    {
        plat::CArchive ar(&f, plat::CArchive::store);
        db.ckWrite(ar);
        ar.Close();
    }
    bytes.assign(f.data(), f.data() + f.GetLength());
    return bytes;
}

void BM_ReadRev10Symbols(benchmark::State& state) {
    const int n = int(state.range(0));
    const int convert = int(state.range(1));
    const std::vector<BYTE>& bytes = rev10File(n);
    const int kept = _CKMVar::sm_bNotConvSymb2Block;
    _CKMVar::sm_bNotConvSymb2Block = convert ? 0 : 1;
    for (auto _ : state) {
        state.PauseTiming();
        auto db = std::make_unique<CZlBase>(1);
        plat::CMemFile f(bytes.data(), UINT(bytes.size()));
        state.ResumeTiming();
        plat::CArchive ar(&f, plat::CArchive::load);
        const int ok = db->ckRead(ar, 1, 3, 1);
        benchmark::DoNotOptimize(ok);
        state.PauseTiming();
        state.counters["entities"] = ok ? db->thisEntGrpRoot()->ckGetEntCn() : -1;
        state.counters["blocks"] = db->thisEntGrpRoot()->ckGetBlockCn();
        db.reset();
        state.ResumeTiming();
    }
    _CKMVar::sm_bNotConvSymb2Block = kept;
}
BENCHMARK(BM_ReadRev10Symbols)
    ->Args({50000, 0})
    ->Args({50000, 1})
    ->Args({200000, 0})
    ->Args({200000, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace
