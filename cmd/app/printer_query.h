#pragma once
// The database's printer query answered from the application's printer: the printer chosen
// in the settings ("PrinterDefault"), else the system's default printer, with its paper and
// printable area at its resolution.

#include "db/core/printer_caps.h"

#include <QPageLayout>

class QPrinter;
class QWidget;
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace tvprint {

// One paper a printer offers: its Windows paper number and its size in tenths of a
// millimetre, upright as the printer lists it.
struct PrinterPaper {
    int number = 0;
    int width = 0;
    int height = 0;
};

// What the database needs of a printer: its page layout and resolution, and the papers it
// offers (empty when it names none).
struct PrinterFacts {
    QPageLayout layout;
    int dpiX = 0;
    int dpiY = 0;
    std::vector<PrinterPaper> papers;
};

// The Windows paper number of a page size (256, the user size, for one without a number).
int paperNumberOf(const QPageSize& size);
// The page size of a paper number: the standard size of the number, else the printer's paper
// of that number; none for a number neither knows.
std::optional<QPageSize> pageSizeOfPaper(int number, const std::vector<PrinterPaper>& papers);

// The facts of the application's printer, or none. Replaceable for tests.
using PrinterSource = std::function<std::optional<PrinterFacts>()>;
// Installs a source (empty: the printers of the system); returns the previous one.
PrinterSource setPrinterSource(PrinterSource source);

// The device facts of a page layout at a resolution (dots; sizes of the printable area also
// in millimetres). False for a resolution that is not positive or an empty page.
bool capsFromFacts(const PrinterFacts& facts, ZlPrinterCaps& caps);

// The query installed into the database: 1 with the facts of the application's printer.
int zilPrinterQuery(ZlPrinterCaps& caps);
// Installs zilPrinterQuery as the database's printer query.
void installPrinterQuery();

// The application's printer (`SelectPrinter`): a named printer of the system with a paper
// size (Windows paper number, 0: the printer's own) and orientation (1 portrait, 2 landscape,
// 0: the printer's own). False, and nothing changed, when no such printer exists.
bool selectPrinter(const QString& name, int paperSize, int orientation);
// Whether a printer of the name is installed. Replaceable for tests (empty: the system's).
using PrinterLookup = std::function<bool(const QString& name)>;
PrinterLookup setPrinterLookup(PrinterLookup lookup);
// Back to the system's default printer.
void selectDefaultPrinter();
// The selected printer's name; empty for the system default.
QString selectedPrinterName();
// The selected paper (Windows paper number, 0: the printer's own) and orientation.
int selectedPaperSize();
int selectedOrientation();
// Sets the selected paper and orientation of the application's printer (0: the printer's own).
void setSelectedPaper(int paperSize, int orientation);
// The facts of the application's printer (the installed source, else the system's printers),
// with the selected paper and orientation applied to its page layout.
std::optional<PrinterFacts> printerFacts();

// The print dialog of the system's print support over a printer: every installed printer and
// printing to a PDF file. True when the person chose to print. Replaceable for tests.
using PrintDialogProc = std::function<bool(QPrinter& printer, QWidget* owner)>;
PrintDialogProc setPrintDialogProc(PrintDialogProc proc);
bool runPrintDialog(QPrinter& printer, QWidget* owner);

// A printer set up for the application's printer: the selected (or the system's default)
// printer, else a PDF file; with the paper (Windows number, 0: the printer's own) and
// orientation (1 portrait, 2 landscape, 0: the printer's own). False when there is no printer
// of the system (the printer then writes a PDF file).
bool setUpPrinter(QPrinter& printer, int paperSize, int orientation);

} // namespace tvprint
