// Export of a drawing to PDF: 100,000 lines and 2,000 texts (half in the stroke font, turned
// to lines, half in a TrueType face, embedded) on ten layers, drawn through a surface that
// carries the PDF writer, the layers closed and the document saved. Target: under 3 s.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/draw/pdf_env.h"
#include "db/geom/mvar.h"
#include "db/text/atext.h"
#include "font/tv_font.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

constexpr int kLines = 100000;
constexpr int kTexts = 2000;

struct Drawing {
    CZlBase base{1};
    std::vector<CZlEnt*> ents;

    Drawing() {
        _CKMVar::_ckInitConsts();
        std::mt19937 rng(62);
        std::uniform_real_distribution<double> u(0, 400);
        CZlEntGrp* root = base.thisEntGrpRoot();
        for (int i = 0; i < kLines; ++i) {
            auto* l = new CZlLine();
            l->vt[0] = {u(rng), u(rng) * 0.7};
            l->vt[1] = {u(rng), u(rng) * 0.7};
            l->m_wLayer = WORD(1 + i % 10);
            l->m_byLType = BYTE(1 + i % 3);
            l->m_mcColor1.setIndex(1 + i % 8);
            root->ckInc(l, 0, 0, nullptr);
        }
        for (int i = 0; i < kTexts; ++i) {
            auto* t = new CZlAText();
            t->m_vtRef = {u(rng), u(rng) * 0.7};
            t->m_font.m_vtDir = {1.0, 0.0};
            t->m_font.m_dHeight = 3.5;
            t->m_font.m_dWidth = 3.5;
            t->m_font.m_dCharPitch = 0.35;
            t->m_font.m_dSlant = M_PI / 2;
            t->m_font.m_byPlace = 1;
            t->m_font.m_iFont = (i % 2) ? 2 : 0;
            t->m_str = QStringLiteral("部品 No.%1").arg(i);
            t->m_wLayer = WORD(1 + i % 10);
            t->m_mcColor1.setIndex(2);
            t->ckCalReg2D(nullptr, root);
            root->ckInc(t, 0, 0, nullptr);
        }
        for (CZlEnt* e : root->theEntAr()) ents.push_back(e);
    }
};

void BM_ExportPdf100kLines2kTexts(benchmark::State& state) {
    static Drawing d;
    QTemporaryDir dir;
    const QString pdf = dir.filePath("bench.pdf");
    qint64 bytes = 0;
    for (auto _ : state) {
        auto* w = new CABCPdfEnv;
        w->SetParamFile(dir.filePath("PdfParam.ini"));
        w->Initialize({0, 0}, 1.0, {420, 297}, CKDReg2D(0, 0, 400, 280));
        for (int i = 1; i <= 255; ++i) w->m_saLayerName << QString();
        w->m_saLayerName << QStringLiteral("Markup");
        CKDC dc;
        dc.kInit(0, 0, 4, -4);
        dc.m_dPixelPerMM = 4;
        dc.coSetDbBase(&d.base);
        dc.coSetEntGrp(d.base.thisEntGrpRoot());
        dc.ckSetPdfEnv(w);
        for (CZlEnt* e : d.ents)
            if (e->ckDrawAttr(&dc, &d.base, 1)) e->ckDraw(&dc);
        w->SetLayer(0);
        if (!w->SavePDF(pdf)) state.SkipWithError("the PDF was not saved");
        bytes = QFileInfo(pdf).size();
    }
    state.counters["bytes"] = double(bytes);
    // TVAN_BENCH_KEEP names a file to keep the document in.
    const QString keep = qEnvironmentVariable("TVAN_BENCH_KEEP");
    if (!keep.isEmpty()) QFile::copy(pdf, keep);
}
BENCHMARK(BM_ExportPdf100kLines2kTexts)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QByteArray env = qgetenv("TVAN_DATA_DIR");
    const QString fonts = env.isEmpty() ? QStringLiteral(TVAN_BENCH_FONT_DIR) : QString::fromLocal8Bit(env) + "/font";
    TvSetFontDirPath(fonts.toStdU16String().c_str());
    CKUi::_ckResetStatics();
    CKDC::sm_ckUI.kInit(0);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
