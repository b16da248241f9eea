#pragma once
// Shared pieces of the printing and PDF tests: the save-test application with a printer of
// known papers, the printer settings put back, and lines added to a drawing on a layer.

#include "docsave_support.h"

#include "cmd/app/printer_query.h"
#include "db/core/env.h"
#include "db/core/line.h"
#include "db/core/printer_caps.h"

#include <QPageLayout>
#include <QPageSize>

#include <optional>
#include <vector>

namespace tvtest {

// A4 (9) and A3 (8) upright in tenths of a millimetre, and a user size.
inline std::vector<tvprint::PrinterPaper> printerPapers() { return {{9, 2100, 2970}, {8, 2970, 4200}, {256, 1000, 1480}}; }

// A printer of the papers above at 600 dpi, its paper A4 upright with the margins (mm).
inline tvprint::PrinterFacts testPrinter(const QMarginsF& margins = QMarginsF(5, 6, 7, 8)) {
    tvprint::PrinterFacts f;
    f.layout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, margins, QPageLayout::Millimeter);
    f.dpiX = f.dpiY = 600;
    f.papers = printerPapers();
    return f;
}

class DocPrintTest : public DocSaveTest {
protected:
    void SetUp() override {
        DocSaveTest::SetUp();
        m_prevSource = tvprint::setPrinterSource([this] { return printer; });
        m_prevQuery = kSetPrinterQuery(&tvprint::zilPrinterQuery);
        tvprint::setSelectedPaper(0, 0);
    }
    void TearDown() override {
        tvprint::setSelectedPaper(0, 0);
        kSetPrinterQuery(m_prevQuery);
        tvprint::setPrinterSource(std::move(m_prevSource));
        DocSaveTest::TearDown();
    }
    // A line on the layer (1-255) of the drawing's root group.
    static CZlLine* addLineOn(CZilDoc* doc, tagDVT2D a, tagDVT2D b, int layer) {
        auto* l = new CZlLine(_CZlEntAttr(), a, b);
        l->m_wLayer = WORD(layer);
        doc->thisEntGrpRoot()->ckInc(l, 1, 0, nullptr);
        return l;
    }
    static CZlEnv& envOf(CZilDoc* doc) { return *doc->ckGetDBase()->ckGetCZlEnv(); }

    std::optional<tvprint::PrinterFacts> printer = testPrinter();

private:
    tvprint::PrinterSource m_prevSource;
    KPrinterQueryProc m_prevQuery = nullptr;
};

} // namespace tvtest
