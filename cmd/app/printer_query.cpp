/*
 * Holds one program-wide printer choice (name, paper number, orientation) and turns it, together
 * with a printer's resolution and page layout, into capability figures in dots and millimetres. A
 * query runs from zilPrinterQuery to printerFacts, which takes the facts from the installed source
 * or else from the system and lays the chosen paper and orientation over them, and then to
 * capsFromFacts. setUpPrinter applies the same choice to a QPrinter directly, without going
 * through the source. The choice and the replaceable hooks live in function-local statics, so a
 * change shows in the next call.
 */
#include "cmd/app/printer_query.h"

#include <QPageSize>
#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tvprint {

namespace {

// The defaults mean no choice: an empty name stands for the default printer, and 0 leaves that
// printer's own paper or orientation. Orientation 1 is portrait and 2 landscape.
struct Selection {
    QString name;
    int paperSize = 0;
    int orientation = 0;
};

Selection& selection() {
    static Selection s;
    return s;
}

// An empty function here means that the system's printers are asked.
PrinterSource& source() {
    static PrinterSource s;
    return s;
}

// Rounds to the nearest tenth instead of cutting off: 215.9 mm gives 2159 even if the product
// falls just below it.
int tenthsOfMM(double mm) { return int(std::lround(mm * 10.0)); }

// Without any printer on the system the default printer is a PDF file: A4 portrait, every
// standard paper.
std::optional<PrinterFacts> pdfPrinter() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    PrinterFacts facts;
    facts.layout = printer.pageLayout();
    facts.dpiX = facts.dpiY = printer.resolution();
    for (int id = 0; id < int(QPageSize::LastPageSize); ++id) {
        const QPageSize size{QPageSize::PageSizeId(id)};
        const int number = size.windowsId();
        // Sizes without a Windows paper number are skipped, as are numbers from 256 on, which
        // Windows leaves to printer drivers.
        if (!size.isValid() || number <= 0 || number >= 256) continue;
        const QSizeF mm = size.size(QPageSize::Millimeter);
        facts.papers.push_back({number, tenthsOfMM(mm.width()), tenthsOfMM(mm.height())});
    }
    return facts;
}

std::optional<PrinterFacts> systemPrinter() {
    const Selection& sel = selection();
    const QPrinterInfo info =
        sel.name.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(sel.name);
    // Only a missing default printer falls back to PDF. A chosen printer that is gone yields
    // nothing, so the query fails rather than describing another device.
    if (info.isNull()) return sel.name.isEmpty() ? pdfPrinter() : std::nullopt;
    QPrinter printer(info, QPrinter::HighResolution);
    if (!printer.isValid()) return std::nullopt;
    PrinterFacts facts;
    facts.layout = printer.pageLayout();
    facts.dpiX = facts.dpiY = printer.resolution();
    for (const QPageSize& size : info.supportedPageSizes()) {
        const QSizeF mm = size.size(QPageSize::Millimeter);
        facts.papers.push_back({paperNumberOf(size), tenthsOfMM(mm.width()), tenthsOfMM(mm.height())});
    }
    return facts;
}

// The selected paper and orientation put on the layout (margins kept where they fit).
void applySelection(PrinterFacts& facts) {
    const Selection& sel = selection();
    if (sel.paperSize > 0) {
        if (const std::optional<QPageSize> size = pageSizeOfPaper(sel.paperSize, facts.papers))
            facts.layout.setPageSize(*size);
    }
    // Any other value keeps the orientation the printer's layout came with.
    if (sel.orientation == 1) facts.layout.setOrientation(QPageLayout::Portrait);
    if (sel.orientation == 2) facts.layout.setOrientation(QPageLayout::Landscape);
}

} // namespace

int paperNumberOf(const QPageSize& size) { return size.isValid() ? size.windowsId() : 0; }

std::optional<QPageSize> pageSizeOfPaper(int number, const std::vector<PrinterPaper>& papers) {
    if (number <= 0) return std::nullopt;
    // The printer's own list first: it may give a number a size of its own.
    for (const PrinterPaper& p : papers)
        if (p.number == number && p.width > 0 && p.height > 0)
            return QPageSize(QSizeF(p.width / 10.0, p.height / 10.0), QPageSize::Millimeter, QString(),
                             QPageSize::ExactMatch);
    // Reached when the list is empty or has no usable entry for the number; Custom is Qt's answer
    // for a number it doesn't know.
    const QPageSize::PageSizeId id = QPageSize::id(number);
    if (id == QPageSize::Custom) return std::nullopt;
    return QPageSize(id);
}

// Hands back the previous source so that a caller can restore it; an empty one brings back the
// system's printers.
PrinterSource setPrinterSource(PrinterSource s) {
    PrinterSource old = std::move(source());
    source() = std::move(s);
    return old;
}

// Resets caps first, so a false return leaves default values. Dots are millimetres times dpi /
// 25.4, rounded: A4 at 600 dpi is 210 mm wide, 4960.6, so 4961 dots.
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
    // The offsets run from the sheet's top left corner to the printable area: a 5 mm left margin
    // at 600 dpi gives 118 dots.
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

namespace {
PrinterLookup& printerLookup() {
    static PrinterLookup lookup;
    return lookup;
}
} // namespace

PrinterLookup setPrinterLookup(PrinterLookup lookup) { return std::exchange(printerLookup(), std::move(lookup)); }

// An installed lookup replaces the system's check of the name. On false the earlier selection
// stays untouched.
bool selectPrinter(const QString& name, int paperSize, int orientation) {
    if (name.isEmpty()) return false;
    if (printerLookup() ? !printerLookup()(name) : QPrinterInfo::printerInfo(name).isNull()) return false;
    selection() = Selection{name, paperSize, orientation};
    return true;
}

void selectDefaultPrinter() { selection() = Selection(); }

QString selectedPrinterName() { return selection().name; }

int selectedPaperSize() { return selection().paperSize; }

int selectedOrientation() { return selection().orientation; }

void setSelectedPaper(int paperSize, int orientation) {
    selection().paperSize = std::max(paperSize, 0);
    selection().orientation = orientation;
}

std::optional<PrinterFacts> printerFacts() {
    std::optional<PrinterFacts> facts = source() ? source()() : systemPrinter();
    if (facts) applySelection(*facts);
    return facts;
}

namespace {

PrintDialogProc& dialogProc() {
    static PrintDialogProc p;
    return p;
}

} // namespace

PrintDialogProc setPrintDialogProc(PrintDialogProc proc) {
    PrintDialogProc old = std::move(dialogProc());
    dialogProc() = std::move(proc);
    return old;
}

bool runPrintDialog(QPrinter& printer, QWidget* owner) {
    // The installed procedure comes before the application check, so it also runs where no widget
    // application exists.
    if (dialogProc()) return dialogProc()(printer, owner);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    QPrintDialog dialog(&printer, owner);
    dialog.setWindowTitle(QStringLiteral("印刷"));
    return dialog.exec() == QDialog::Accepted;
}

// Tries the selected printer, then the default, then the first available one, and otherwise prints
// to PDF. False therefore means PDF output, not failure; no output file name is set here.
bool setUpPrinter(QPrinter& printer, int paperSize, int orientation) {
    const QString name = selectedPrinterName();
    QPrinterInfo info = name.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(name);
    if (info.isNull()) info = QPrinterInfo::defaultPrinter();
    if (const QStringList names = QPrinterInfo::availablePrinterNames(); info.isNull() && !names.isEmpty())
        info = QPrinterInfo::printerInfo(names.first());
    const bool system = !info.isNull();
    if (system) printer.setPrinterName(info.printerName());
    else printer.setOutputFormat(QPrinter::PdfFormat);
    // Arguments of 0 or less defer to the stored selection.
    if (paperSize <= 0) paperSize = selectedPaperSize();
    if (orientation <= 0) orientation = selectedOrientation();
    // The empty list limits the lookup to Qt's standard numbers; an unknown number leaves the page
    // size as it is.
    if (paperSize > 0)
        if (const std::optional<QPageSize> size = pageSizeOfPaper(paperSize, {})) printer.setPageSize(*size);
    if (orientation == 1) printer.setPageOrientation(QPageLayout::Portrait);
    if (orientation == 2) printer.setPageOrientation(QPageLayout::Landscape);
    return system;
}

} // namespace tvprint
