// The thumbnail list reading a folder of 500 drawings and sorting them by update date, and the
// print preview's sheets of a 10 x 10 grid over 100,000 lines, each sheet drawing only the
// lines its window shows; goal: under 1 s each.

#include "db/core/base.h"
#include "platform/file.h"
#include "ui/files/file_img_dialog.h"
#include "ui/files/prn_layout.h"
#include "ui/files/prn_preview_view.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <random>

namespace {

const QString& thumbFolder() {
    static QTemporaryDir dir;
    static const QString path = [] {
        std::mt19937 rng(500);
        std::uniform_int_distribution<int> day(1, 28), month(1, 12), year(0, 40);
        for (int i = 0; i < 500; ++i) {
            CZlBase db(1);
            db.theZlFileAtt().m_iUpdated = (100 + year(rng)) * 10000 + month(rng) * 100 + day(rng);
            db.theZlFileAtt().m_iCreated = db.theZlFileAtt().m_iUpdated;
            plat::CFile f;
            if (!f.Open(dir.filePath(QStringLiteral("d%1.tvg").arg(i)), plat::CFile::modeCreate | plat::CFile::modeWrite))
                return QString();
            plat::CArchive ar(&f, plat::CArchive::store);
            db.ckWrite(ar);
            ar.Close();
            f.Close();
        }
        return dir.path();
    }();
    return path;
}

void BM_ThumbnailFolderByUpdateDate(benchmark::State& state) {
    const QString folder = thumbFolder();
    for (auto _ : state) {
        std::vector<CKFileImgEntry> entries = CKFileImgDialog::ckReadFolder(folder, QStringLiteral("*.tvg"));
        CKFileImgDialog::ckSort(entries, 2, 0);
        benchmark::DoNotOptimize(entries.data());
        if (entries.size() != 500) state.SkipWithError("not every drawing was read");
    }
}
BENCHMARK(BM_ThumbnailFolderByUpdateDate)->Unit(benchmark::kMillisecond);

void BM_PreviewSheetsTenByTen(benchmark::State& state) {
    constexpr int kLines = 100000;
    std::vector<QLineF> lines;
    std::mt19937 rng(100);
    std::uniform_real_distribution<double> at(0.0, 2000.0);
    for (int i = 0; i < kLines; ++i) {
        const double x = at(rng), y = at(rng);
        lines.emplace_back(x, y, x + 5.0, y + 5.0);
    }
    CkPrnLayout layout;
    CPrnPaperMetrics paper;
    paper.dotPerMM = 96.0 / 25.4;
    paper.paperW = 210.0;
    paper.paperH = 297.0;
    paper.left = paper.top = paper.right = paper.bottom = 5.0;
    layout.ckTakePaper(paper);
    layout.m_region = CKDReg2D(0, 0, 2005, 2005);
    layout.m_nCols = layout.m_nRows = 10;
    layout.RecalcLayout(2, 1);
    QImage sheet(int(200 * paper.dotPerMM), int(287 * paper.dotPerMM), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&sheet);
        int drawn = 0;
        CkPrnPreviewView::ckPrintPagesOn(
            layout, p, [&] { sheet.fill(Qt::white); return true; },
            [&](QPainter& painter, const CKPrintUsrInfo& info) {
                // Only the lines of this sheet's window.
                const QRectF window(info.m_regWindow.vmin.x, info.m_regWindow.vmin.y, info.m_regWindow.dx(),
                                    info.m_regWindow.dy());
                const double k = info.m_dDotPerMM * info.m_dScale;
                for (const QLineF& l : lines) {
                    if (!window.contains(l.p1()) && !window.contains(l.p2())) continue;
                    ++drawn;
                    painter.drawLine(QPointF((l.x1() - window.left()) * k + info.m_dLeft * info.m_dDotPerMM,
                                             (window.bottom() - l.y1()) * k + info.m_dTop * info.m_dDotPerMM),
                                     QPointF((l.x2() - window.left()) * k + info.m_dLeft * info.m_dDotPerMM,
                                             (window.bottom() - l.y2()) * k + info.m_dTop * info.m_dDotPerMM));
                }
            },
            0);
        p.end();
        benchmark::DoNotOptimize(drawn);
    }
}
BENCHMARK(BM_PreviewSheetsTenByTen)->Unit(benchmark::kMillisecond);

} // namespace
