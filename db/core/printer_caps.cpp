#include "db/core/printer_caps.h"

namespace {

// The database library does not link Qt's print support (it pulls in Widgets): the
// application installs the printer query at start-up. Without one there is no printer.
int systemPrinterQuery(ZlPrinterCaps& caps) {
    caps = ZlPrinterCaps();
    return 0;
}

KPrinterQueryProc g_query = nullptr;

} // namespace

int kGetDefaultPrinterCaps(ZlPrinterCaps& caps) { return (g_query ? g_query : systemPrinterQuery)(caps); }

KPrinterQueryProc kSetPrinterQuery(KPrinterQueryProc proc) {
    const KPrinterQueryProc old = g_query;
    g_query = proc;
    return old;
}
