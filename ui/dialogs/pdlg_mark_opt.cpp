#include "ui/dialogs/pdlg_mark_opt.h"

#include "platform/dialogs.h"
#include "ui/kit/kit_modal.h"

CPdlgMarkOpt::CPdlgMarkOpt(QWidget* parent) : QDialog(parent) {}

CPdlgMarkOpt::~CPdlgMarkOpt() = default;

int CPdlgMarkOpt::DoModal() {
    // The dialog's page is not built yet: nobody can change the numbering here.
    if (!plat::hasModalDialogHandler()) return IDCANCEL;
    return tvui::execModal(this, 0, [this](int button) { done(button); });
}
