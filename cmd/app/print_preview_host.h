#pragma once
// The print preview's host: the application's printer (through the system's print support)
// and the document view's printing of one sheet. Installed by the program at start-up.

namespace tvprint {

// Installs the host for the print preview of the user-interface library (once).
void installPrintPreviewHost();

} // namespace tvprint
