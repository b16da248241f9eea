#pragma once
// What the database asks of the default printer: its resolution, its paper and the
// printable area on it. Goes through a replaceable query so that tests can answer it.

// Device facts of a printer, in its dots unless named otherwise.
struct ZlPrinterCaps {
    double m_dDpiX = 0.0;      // dots per inch, horizontal
    double m_dDpiY = 0.0;      // dots per inch, vertical
    double m_dPhysW = 0.0;     // paper width
    double m_dPhysH = 0.0;     // paper height
    double m_dOffX = 0.0;      // left edge of the printable area on the paper
    double m_dOffY = 0.0;      // top edge of the printable area on the paper
    double m_dHorzRes = 0.0;   // printable width
    double m_dVertRes = 0.0;   // printable height
    double m_dHorzSize = 0.0;  // printable width in millimetres
    double m_dVertSize = 0.0;  // printable height in millimetres
};

// A printer query: 1 with the facts of the default printer, 0 when there is none or no
// device can be made for it.
using KPrinterQueryProc = int (*)(ZlPrinterCaps& caps);

// Asks the default printer through the installed query.
int kGetDefaultPrinterCaps(ZlPrinterCaps& caps);
// Installs a query (null: none, so "no printer"); the application installs one at start-up.
// Returns the previous one.
KPrinterQueryProc kSetPrinterQuery(KPrinterQueryProc proc);
