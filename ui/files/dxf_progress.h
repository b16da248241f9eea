#pragma once
// The progress window of a DXF/DWG conversion, which runs beside the reader or writer until
// the stop switch of the database library (_CKMVar::sm_bDxfInterrupt) is set.

#include <QString>

// Starts the progress window for the file (mode 1 reading, 0 writing). The window comes with
// the conversion front end; until then nothing is shown and the conversion goes on: 1.
int StartDxfIntDlg(const QString& path, int mode);
