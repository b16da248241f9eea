// ConvertToPiw on a DXF of 100,000 entities (LINE, ARC, CIRCLE and TEXT in turn on eight
// layers) with parameters that read it in process: the whole road, from the read to the
// native file put in place. Target: under 5 s.

#include "db/dxf/params/conv_prms.h"
#include "platform/registry.h"
#include "res/zil_res.h"
#include "ui/files/conv_front.h"
#include "ui/settings/conv_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Setup {
    QTemporaryDir dir;
    QString dxf, params;

    Setup() {
        const QByteArray home = QFile::encodeName(dir.path());
        setenv("HOME", home.constData(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/config").constData(), 1);
        setenv("XDG_DATA_HOME", (home + "/data").constData(), 1);
        QDir(dir.path()).mkpath(QStringLiteral("Style"));
        plat::RegKey key;
        key.create(plat::RegRoot::CurrentUser, _ZilGetStyleRegPath());
        key.setString(QStringLiteral("StylePath"), dir.path() + QStringLiteral("/Style"));
        CZlDxfConvPrms prms;
        prms.m_in.m_nInAnotPropSw = 2; // in process
        params = dir.path() + QStringLiteral("/bench.pry");
        prms.ckSaveParamFile(params);
        dxf = write(QStringLiteral("mixed.dxf"), 100000);
    }

    QString write(const QString& name, int n) {
        const QString path = dir.path() + QLatin1Char('/') + name;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return path;
        std::string s;
        s += "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1015\r\n  0\r\nENDSEC\r\n";
        s += "  0\r\nSECTION\r\n  2\r\nTABLES\r\n  0\r\nTABLE\r\n  2\r\nLAYER\r\n";
        for (int l = 0; l < 8; ++l)
            s += "  0\r\nLAYER\r\n  2\r\nL" + std::to_string(l) + "\r\n 70\r\n0\r\n 62\r\n" + std::to_string(l + 1) +
                 "\r\n  6\r\nCONTINUOUS\r\n";
        s += "  0\r\nENDTAB\r\n  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";
        char buf[256];
        for (int i = 0; i < n; ++i) {
            const double x = i % 1000, y = i / 1000;
            const char* layer = "L0\0L1\0L2\0L3\0L4\0L5\0L6\0L7" + (i % 8) * 3;
            switch (i % 4) {
            case 0:
                std::snprintf(buf, sizeof buf, "  0\r\nLINE\r\n  8\r\n%s\r\n 10\r\n%g\r\n 20\r\n%g\r\n 11\r\n%g\r\n 21\r\n%g\r\n",
                              layer, x, y, x + 0.5, y + 0.7);
                break;
            case 1:
                std::snprintf(buf, sizeof buf, "  0\r\nARC\r\n  8\r\n%s\r\n 10\r\n%g\r\n 20\r\n%g\r\n 40\r\n0.4\r\n 50\r\n0\r\n 51\r\n90\r\n",
                              layer, x, y);
                break;
            case 2:
                std::snprintf(buf, sizeof buf, "  0\r\nCIRCLE\r\n  8\r\n%s\r\n 10\r\n%g\r\n 20\r\n%g\r\n 40\r\n0.3\r\n", layer, x, y);
                break;
            default:
                std::snprintf(buf, sizeof buf, "  0\r\nTEXT\r\n  8\r\n%s\r\n 10\r\n%g\r\n 20\r\n%g\r\n 40\r\n0.2\r\n  1\r\nT%d\r\n",
                              layer, x, y, i);
            }
            s += buf;
            if (s.size() > (size_t(1) << 20)) {
                f.write(s.data(), qint64(s.size()));
                s.clear();
            }
        }
        s += "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
        f.write(s.data(), qint64(s.size()));
        return path;
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

void BM_ConvertToPiwInProcess(benchmark::State& state) {
    Setup& s = setup();
    const QString out = s.dir.path() + QStringLiteral("/out.tvg");
    for (auto _ : state) {
        const QString oneShot = s.dir.path() + QStringLiteral("/oneshot.pry");
        QFile::remove(oneShot);
        QFile::copy(s.params, oneShot);
        Zilui_SetConvTempFile(oneShot);
        const int ok = ConvertToPiw(s.dxf, out);
        if (!ok || !QFileInfo(out).isFile()) state.SkipWithError("the conversion failed");
    }
    state.counters["entities"] = 100000;
}
BENCHMARK(BM_ConvertToPiwInProcess)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
