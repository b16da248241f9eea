// Searching a revision-20 drawing of 200,000 entities for a word that only its last record
// holds, through the file search (a text word, blocks included) and the search filter's text
// extraction (the block's name); goal: under 0.3 s per file, with memory bounded by one chunk
// (the peak resident size is reported as a counter).

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/line.h"
#include "db/special/block.h"
#include "db/text/atext.h"
#include "platform/file.h"
#include "searchfilter/tvg_filter.h"
#include "ui/files/file_search.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <sys/resource.h>

namespace {

constexpr int kEntities = 200000;

const QString& searchBenchFile() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.path() + QStringLiteral("/big.tvg");
        kZilLoadEnv(u"", 0);
        CZlBase db(1);
        CZlEntGrp* g = db.thisEntGrpRoot();
        for (int i = 0; i < kEntities - 1; ++i)
            g->ckInc(new CZlLine(_CZlEntAttr(), {double(i), 0}, {double(i), 10}), 1, 0, nullptr);
        auto* b = new CZlBlock(g);
        b->m_strName = QStringLiteral("NEEDLE");
        b->thisGrp()->ckInc(new CZlAText(_CZlEntAttr(), {0, 0}, _CZlFont(), QStringLiteral("NEEDLE")), 1, 0, nullptr);
        b->thisGrp()->ckReBuildGrpCnAr(0);
        g->ckInc(b, 1, 0, nullptr);
        plat::CFile f;
        if (!f.Open(p, plat::CFile::modeCreate | plat::CFile::modeWrite)) return QString();
        plat::CArchive ar(&f, plat::CArchive::store);
        db.ckWrite(ar);
        ar.Close();
        f.Close();
        return p;
    }();
    return path;
}

void reportPeak(benchmark::State& state) {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    state.counters["peak_rss_MiB"] = double(u.ru_maxrss) / 1024.0;
}

void BM_FileSearchLastRecord(benchmark::State& state) {
    const QStringList files{searchBenchFile()};
    CorFileSearch s;
    const QString word = QStringLiteral("NEEDLE");
    s.SetEntString(0x100, &word);
    s.SetOptIntoBlk(1);
    for (auto _ : state) {
        QStringList hits;
        s.Search(files, hits);
        if (hits.size() != 1) state.SkipWithError("not found");
        benchmark::DoNotOptimize(hits);
    }
    reportPeak(state);
}
BENCHMARK(BM_FileSearchLastRecord)->Unit(benchmark::kMillisecond);

void BM_FilterTextLastRecord(benchmark::State& state) {
    const QString& path = searchBenchFile();
    for (auto _ : state) {
        plat::CFile f;
        f.Open(path, plat::CFile::modeRead);
        tvgfilt::CKeyStrArray text;
        if (!tvgfilt::ckExtractTvgText(&f, false, text) || text.size() != 7) state.SkipWithError("no text");
        benchmark::DoNotOptimize(text);
    }
    reportPeak(state);
}
BENCHMARK(BM_FilterTextLastRecord)->Unit(benchmark::kMillisecond);

} // namespace
