// The parts-list member over one selected table of 2,000 rows and 12 columns on a 1920 x 1080
// view:
// - BM_PlstCellWrite2000x12: one cell's text written (alternating, so every iteration changes
//   the table) as one undo step. Goal: median under 20 ms.
// - BM_PlstCsvExport2000x12: the table's CSV text made and written whole in UTF-16 to a file.
//   Goal: median under 200 ms.
// Each reports median_ms and p95_ms beside the mean.

#include "bench/cmd/view_bench.h"
#include "cmd/app/cmd_ids.h"
#include "cmd/app/cmd_table.h"
#include "cmd/ops/edit/op_sel_plst.h"
#include "db/core/base.h"
#include "db/core/str_field.h"
#include "db/special/plist.h"

#include <QTemporaryDir>

namespace {

using viewbench::timed;

struct PlstDrawing : viewbench::LineDrawing {
    PlstDrawing() : LineDrawing(0) {
        CZlEntGrp* g = doc->thisEntGrp();
        auto* p = new CZlPlist;
        p->ckLoadDef(doc->ckGetDBase(), -1);
        std::vector<tagZlPLISTCOL> cols(12, tagZlPLISTCOL{15.0, 1, 0});
        p->ckSetCols(cols);
        p->m_dTitleH = 7.0;
        p->m_dPitch = 6.0;
        p->m_byDisp = tagZlPLIST::DISP_TITLE | tagZlPLIST::DISP_VALUE | tagZlPLIST::DISP_FRAME;
        QStringList lines;
        for (int r = 0; r < 2000; ++r) {
            QStringList cells;
            for (int c = 0; c < 12; ++c) cells << QStringLiteral("部品%1-%2, \"x\"").arg(r).arg(c);
            lines << cells.join(QLatin1Char('\t'));
        }
        p->m_str = lines.join(QStringLiteral("\r\n"));
        p->m_wRows = 2000;
        p->m_wCols = 12;
        g->ckInc(p, 1, 0, nullptr);
        g->ckSelectAll(1, 0, 2, 0, 0, 1);
    }
    ~PlstDrawing() override {
        delete doc->m_pOperate;
        doc->m_pOperate = nullptr;
    }
    CKOpSelPlst* make() {
        auto* op = dynamic_cast<CKOpSelPlst*>(ckNewSelOperate(doc->thisEntGrp()->ckDetectOpSelEnt()));
        if (!op) return nullptr;
        op->ckInitialize(doc.get(), doc.get(), doc->ckGetDBase(), int(ID_SELECT), 4, 0);
        op->m_pView = view.get();
        delete doc->m_pOperate;
        doc->m_pOperate = op;
        return op;
    }
};

void BM_PlstCellWrite2000x12(benchmark::State& state) {
    PlstDrawing d;
    CKOpSelPlst* op = d.make();
    if (!op) {
        state.SkipWithError("no parts-list member for the selection");
        return;
    }
    op->m_nCurCol = 5;
    op->m_nCurRow = 1000;
    int step = 0, written = 0;
    timed(state, [&] { written += op->ckSetCellText((++step % 2) ? QStringLiteral("A") : QStringLiteral("B")) ? 1 : 0; });
    state.counters["written"] = written;
}

void BM_PlstCsvExport2000x12(benchmark::State& state) {
    PlstDrawing d;
    CKOpSelPlst* op = d.make();
    QTemporaryDir dir;
    if (!op || !dir.isValid()) {
        state.SkipWithError("no parts-list member or folder");
        return;
    }
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    qint64 bytes = 0;
    timed(state, [&] {
        CZlPlist* p = op->ckGetSelPlist(1, 1);
        const QString csv = p ? CKOpSelPlst::ckMakeCsv(*p) : QString();
        if (muSaveTxtFile(path, csv, 0)) bytes = QFileInfo(path).size();
    });
    state.counters["bytes"] = double(bytes);
}

} // namespace

BENCHMARK(BM_PlstCellWrite2000x12)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_PlstCsvExport2000x12)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv) { return viewbench::runBenchmarks(argc, argv); }
