#include "ui/sheets/dlg_customize.h"

#include "platform/win_types.h"

CDlgCustomize::CDlgCustomize(BOOL, BOOL, const QString&, QWidget* parent, UINT) : m_pParent(parent) {}

CDlgCustomize::~CDlgCustomize() = default;

void CDlgCustomize::AddTBarCustInfo(const QString& title, const CqnToolbarBtnInfo* buttons, int count, UINT groupId,
                                    BOOL group) {
    m_categories.push_back({title, buttons, count, groupId, group});
}

int CDlgCustomize::DoModal() { return IDCANCEL; }
