#include "cmd/app/printer_query.h"

#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

namespace tvprint {

namespace {

struct Selection {
    QString name;
    int paperSize = 0;
    int orientation = 0;
};

Selection& selection() {
    static Selection s;
    return s;
}

PrinterSource& source() {
    static PrinterSource s;
    return s;
}

std::optional<PrinterFacts> systemPrinter() {
    const Selection& sel = selection();
    const QPrinterInfo info =
        sel.name.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(sel.name);
    if (info.isNull()) return std::nullopt;
    QPrinter printer(info, QPrinter::HighResolution);
    if (!printer.isValid()) return std::nullopt;
    if (sel.paperSize > 0) {
        const QPageSize::PageSizeId id = QPageSize::id(sel.paperSize);
        if (id != QPageSize::Custom) printer.setPageSize(QPageSize(id));
    }
    if (sel.orientation == 1) printer.setPageOrientation(QPageLayout::Portrait);
    if (sel.orientation == 2) printer.setPageOrientation(QPageLayout::Landscape);
    PrinterFacts facts;
    facts.layout = printer.pageLayout();
    facts.dpiX = facts.dpiY = printer.resolution();
    return facts;
}

} // namespace

PrinterSource setPrinterSource(PrinterSource s) {
    PrinterSource old = std::move(source());
    source() = std::move(s);
    return old;
}

bool capsFromFacts(const PrinterFacts& facts, ZlPrinterCaps& caps) {
    caps = ZlPrinterCaps();
    if (facts.dpiX <= 0 || facts.dpiY <= 0 || !facts.layout.isValid()) return false;
    // Millimetres keep the page exact; inches would round the margins.
    const QRectF full = facts.layout.fullRect(QPageLayout::Millimeter);
    const QRectF paint = facts.layout.paintRect(QPageLayout::Millimeter);
    if (full.isEmpty() || paint.isEmpty()) return false;
    const double kx = facts.dpiX / 25.4, ky = facts.dpiY / 25.4;
    caps.m_dDpiX = facts.dpiX;
    caps.m_dDpiY = facts.dpiY;
    caps.m_dPhysW = std::round(full.width() * kx);
    caps.m_dPhysH = std::round(full.height() * ky);
    caps.m_dOffX = std::round(paint.left() * kx);
    caps.m_dOffY = std::round(paint.top() * ky);
    caps.m_dHorzRes = std::round(paint.width() * kx);
    caps.m_dVertRes = std::round(paint.height() * ky);
    caps.m_dHorzSize = std::round(paint.width());
    caps.m_dVertSize = std::round(paint.height());
    return true;
}

int zilPrinterQuery(ZlPrinterCaps& caps) {
    caps = ZlPrinterCaps();
    const std::optional<PrinterFacts> facts = printerFacts();
    return facts && capsFromFacts(*facts, caps) ? 1 : 0;
}

void installPrinterQuery() { kSetPrinterQuery(&zilPrinterQuery); }

bool selectPrinter(const QString& name, int paperSize, int orientation) {
    if (name.isEmpty() || QPrinterInfo::printerInfo(name).isNull()) return false;
    selection() = Selection{name, paperSize, orientation};
    return true;
}

void selectDefaultPrinter() { selection() = Selection(); }

QString selectedPrinterName() { return selection().name; }

int selectedPaperSize() { return selection().paperSize; }

int selectedOrientation() { return selection().orientation; }

std::optional<PrinterFacts> printerFacts() { return source() ? source()() : systemPrinter(); }

} // namespace tvprint
