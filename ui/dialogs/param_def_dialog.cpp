#include "ui/dialogs/param_def_dialog.h"

int Zilui_DlgParamDef(QStringList* rows, const QString* caption, int cmdId) {
    (void)rows;
    (void)caption;
    (void)cmdId;
    return 0;
}
