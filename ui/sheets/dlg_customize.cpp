#include "ui/sheets/dlg_customize.h"

#include "platform/win_types.h"
#include "ui/frame/ex_toolbar_pages.h"

CDlgCustomize::CDlgCustomize(BOOL addPages, BOOL, const QString& caption, QWidget* parent, UINT firstPage)
    : CkPropertySheetVarFont(caption, parent, firstPage), m_pParent(parent),
      m_pCommands(std::make_unique<CkExToolBarsCommandsPPage>()), m_pToolbars(std::make_unique<CkExToolBarsListPPage>()) {
    if (addPages) {
        AddPage(m_pCommands.get());
        AddPage(m_pToolbars.get());
    }
}

CDlgCustomize::~CDlgCustomize() {
    m_pToolbars.reset();
    m_pCommands.reset();
}

void CDlgCustomize::AddTBarCustInfo(const QString& title, const CqnToolbarBtnInfo* buttons, int count, UINT groupId,
                                    BOOL group) {
    m_categories.push_back({title, buttons, count, groupId, group});
    if (m_pCommands)
        m_pCommands->AddCustInfo(title, const_cast<CqnToolbarBtnInfo*>(buttons), count, groupId, group ? 1 : 0);
}

int CDlgCustomize::DoModal() { return IDCANCEL; }
