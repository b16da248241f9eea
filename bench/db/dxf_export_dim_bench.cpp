// Writing n dimensions of every kind in turn and n texts in 20 TrueType faces with ckWriteDXF
// as AC1015, for n = 20,000 and 40,000: doubling the counts should at most double the time.
// The dimensions are built as the dimension tests build them.

#include "bench/db/dxf_bench_env.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/dxf/params/conv_prms.h"
#include "db/text/atext.h"
#include "db/text/font_table.h"
#include "platform/registry.h"
#include "res/zil_res.h"
#include "tests/db/dim_kinds_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>

namespace {

const char* const kFaces[20] = {"C059",           "D050000L",
                                "DejaVu Sans",    "DejaVu Sans Mono",
                                "DejaVu Serif",   "Droid Sans Fallback",
                                "IPAGothic",      "IPAMincho",
                                "IPAPGothic",     "IPAPMincho",
                                "Nimbus Mono PS", "Nimbus Roman",
                                "Nimbus Sans",    "Nimbus Sans Narrow",
                                "Noto Mono",      "Noto Sans Mono",
                                "P052",           "URW Bookman",
                                "URW Gothic",     "Z003"};

struct Env {
    QTemporaryDir dir;
    QString params;
    Env() {
        dxfBenchHome(dir.path());
        CZlDxfConvPrms prms;
        prms.ckSetDefault();
        prms.m_out.m_nOutDataType = 3;
        params = dir.path() + QStringLiteral("/bench.pry");
        prms.ckSaveParamFile(params);
    }
};

Env& env() {
    static Env e;
    return e;
}

// A drawing of n dimensions (kinds in turn) and n texts (faces in turn).
std::unique_ptr<CZlBase> drawingOf(int n) {
    auto base = std::make_unique<CZlBase>(1);
    CZlEntGrp* grp = base->thisEntGrpRoot();
    int faces[20];
    for (int f = 0; f < 20; ++f)
        faces[f] = base->theZlFont().ckGetFontID(QString::fromLatin1(kFaces[f]), 1, CZlFont::KIND_TRUETYPE);
    for (int i = 0; i < n; ++i) {
        const tagDVT2D at{(i % 100) * 300.0, (i / 100) * 300.0};
        grp->theEntAr().push_back(tvtest::dimKindAt(grp, i % tvtest::kDimKinds, 1.0, at));
        _CZlFont font = texttest::strokeFont(3.5, 3.5, 0.0, 1.0, 1);
        font.m_iFont = faces[i % 20];
        auto* t = new CZlAText(_CZlEntAttr(), {at.x, at.y - 100}, font, QStringLiteral("テキスト%1").arg(i));
        t->ckCalReg2D(nullptr, grp);
        grp->theEntAr().push_back(t);
    }
    return base;
}

void BM_WriteDimsAndTexts(benchmark::State& state) {
    const int n = int(state.range(0));
    static std::map<int, std::unique_ptr<CZlBase>> drawings;
    auto& base = drawings[n];
    if (!base) base = drawingOf(n);
    const QString out = env().dir.path() + QStringLiteral("/dims%1.dxf").arg(n);
    for (auto _ : state) {
        if (!base->thisEntGrpRoot()->ckWriteDXF(out, env().params)) state.SkipWithError("write failed");
    }
    state.counters["file_MB"] = double(QFile(out).size()) / 1048576.0;
}

BENCHMARK(BM_WriteDimsAndTexts)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    ::benchmark::Initialize(&argc, argv);
    env();
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
