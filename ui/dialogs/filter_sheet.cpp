#include "ui/dialogs/filter_sheet.h"

#include "platform/dialogs.h"
#include "ui/kit/kit_modal.h"
#include "ui/kit/win_msg.h"

CZlBase* CDlgFilterSheet::sm_pcZlBase = nullptr;

CDlgFilterSheet::CDlgFilterSheet(const QString& caption, QWidget* parent, UINT selectPage) : QDialog(parent) {
    (void)selectPage;
    setWindowTitle(caption);
}

CDlgFilterSheet::~CDlgFilterSheet() = default;

void CDlgFilterSheet::ckSetDlgData(int symbolMode, CZlEnt* templateEnt, int offsetMode, CZlEntGrp* grp) {
    m_nSymbolMode = symbolMode;
    m_pTemplate = templateEnt;
    m_nOffsetMode = offsetMode;
    m_pGrp = grp;
}

int CDlgFilterSheet::DoModal() {
    // The sheet's pages are not built yet: nobody can change the filter here.
    if (!plat::hasModalDialogHandler()) return IDCANCEL;
    return tvui::execModal(this, 0, [this](int button) { done(button); });
}
