// A new drawing's settings: the environment, initial-value and layer-colour files shipped
// as defaults loaded into a drawing (warm: the files unchanged since the last call, so the
// settings store parses none of them again; touched: each file changed before every call,
// so each is parsed once), and an all-items initial-value file written.

#include "db/core/base.h"
#include "ui/settings/profile_env.h"
#include "ui/settings/profile_init.h"
#include "ui/settings/profile_layer.h"
#include "ui/settings/ui_paths.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

struct Files {
    QTemporaryDir dir;
    QString env, st, def, layer;

    Files() {
        const QString from = QStringLiteral(TVAN_BENCH_STYLE_DIR) + QLatin1Char('/');
        auto copy = [&](const char* name) {
            const QString to = dir.path() + QLatin1Char('/') + QLatin1String(name);
            QFile::copy(from + QLatin1String(name), to);
            return to;
        };
        env = copy("TvaneLT.En13");
        st = copy("TvaneLT.St13");
        def = copy("TvaneLT.De13");
        layer = copy("TvaneLT.Lc13");
        Zilui_SetLinStyFileCurr(st);
    }
    void touch() const {
        // A new modification time makes the settings store read the file again.
        static qint64 t = QDateTime::currentMSecsSinceEpoch();
        t += 1000;
        for (const QString& f : {env, st, def, layer}) {
            QFile file(f);
            if (file.open(QIODevice::ReadWrite))
                file.setFileTime(QDateTime::fromMSecsSinceEpoch(t), QFileDevice::FileModificationTime);
        }
    }
};

Files& files() {
    static Files f;
    return f;
}

void loadAll(benchmark::State& state, bool touch) {
    Files& f = files();
    CZlBase base;
    for (auto _ : state) {
        if (touch) {
            state.PauseTiming();
            f.touch();
            state.ResumeTiming();
        }
        const int ok = ckLoadEnvInfo(&base, f.env) + ckLoadInitInfo(&base, f.def) + ckLoadLayerInfo(&base, f.layer);
        if (ok != 3) state.SkipWithError("a shipped setting file did not load");
        benchmark::DoNotOptimize(ok);
    }
}

void BM_LoadNewDrawingSettingsWarm(benchmark::State& state) { loadAll(state, false); }
void BM_LoadNewDrawingSettingsTouched(benchmark::State& state) { loadAll(state, true); }

void BM_WriteAllItemsFile(benchmark::State& state) {
    Files& f = files();
    CZlBase base;
    ckLoadInitInfo(&base, f.def);
    const QString out = f.dir.path() + QStringLiteral("/out.De13");
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(out);
        state.ResumeTiming();
        CkProfileInitValue p(&base);
        if (!p.WriteData(base.thisDef(), out, 0)) state.SkipWithError("write failed");
    }
}

} // namespace

BENCHMARK(BM_LoadNewDrawingSettingsWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadNewDrawingSettingsTouched)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteAllItemsFile)->Unit(benchmark::kMillisecond);
