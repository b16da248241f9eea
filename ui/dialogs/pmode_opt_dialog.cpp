#include "ui/dialogs/pmode_opt_dialog.h"

#include "platform/win_types.h"

int CDlgPmodeOpt::DoModal() { return IDCANCEL; }
