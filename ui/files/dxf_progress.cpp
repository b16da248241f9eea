#include "ui/files/dxf_progress.h"

int StartDxfIntDlg(const QString& path, int mode) {
    (void)path;
    (void)mode;
    return 1;
}
