#include "ui/dialogs/sel_color_dialog.h"

#include "platform/dialogs.h"

CDlgSelColor::CDlgSelColor(QWidget* parent) : CqnDialogAw(IDD, parent) {
    setWindowTitle(QStringLiteral("色選択"));
}

CDlgSelColor::~CDlgSelColor() = default;

int CDlgSelColor::DoModal() {
    // The palette itself is not built yet: nobody can choose a colour here.
    if (!plat::hasModalDialogHandler()) return IDCANCEL;
    return CqnDialogAw::DoModal();
}
