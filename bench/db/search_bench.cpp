// The text search inside a drawing file: a revision-20 file of 200,000 entities, one in five a
// text (the rest the sample's lines, arcs, circles and points), searched for a text it does not
// hold, so every chunk is unpacked and every text record read. Goal: under 1 s (wall time).

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/file/native/search.h"
#include "db/text/atext.h"
#include "platform/file.h"
#include "tests/tools/tvg_sample.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr int kSearchEntities = 200000;

// The drawing's file in a temporary folder, written once.
const QString& searchFile() {
    static QTemporaryDir dir;
    static const QString path = [] {
        CZlBase db(1);
        const int texts = kSearchEntities / 5;
        tvgsample::fill(db, kSearchEntities - texts - tvgsample::kPrimitiveKinds);
        CZlEntGrp* root = db.thisEntGrpRoot();
        _CZlFont font;
        font.m_vtDir = {1.0, 0.0};
        font.m_dHeight = font.m_dWidth = 2.5;
        font.m_dSlant = 1.5707963267948966;
        for (int i = 0; i < texts; ++i) {
            _CZlEntAttr attr;
            attr.m_wLayer = 1;
            const QString text = i % 2 ? QStringLiteral("部品 %1").arg(i) : QStringLiteral("Part %1").arg(i);
            root->ckInc(new CZlAText(attr, {double(i % 400) * 5.0, double(i / 400) * 5.0}, font, text), 0, 0, nullptr);
        }
        const QString p = dir.filePath(QStringLiteral("search.tvg"));
        plat::CFile f;
        if (!f.Open(p, plat::CFile::modeCreate | plat::CFile::modeWrite)) return QString();
        db.ckWrite(&f);
        f.Close();
        return p;
    }();
    return path;
}

void BM_FindMissingText(benchmark::State& state) {
    const QString& path = searchFile();
    const QString missing = QStringLiteral("NOT THERE");
    for (auto _ : state) {
        const int16_t r = ckFindEntString(path, 3, nullptr, &missing);
        if (r != 0) state.SkipWithError("the search did not walk the whole file");
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_FindMissingText)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every text listed into a results file (written whole); the counter is the lines written.
void BM_ListTexts(benchmark::State& state) {
    const QString& path = searchFile();
    QTemporaryDir dir;
    const QString results = dir.filePath(QStringLiteral("results.txt"));
    for (auto _ : state) {
        if (ckFindEntString(path, 3, &results, nullptr) != 1) state.SkipWithError("nothing was listed");
    }
    QFile f(results);
    const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    state.counters["texts"] = double(bytes.count(QByteArray("\r\0\n\0", 4)));
}
BENCHMARK(BM_ListTexts)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
