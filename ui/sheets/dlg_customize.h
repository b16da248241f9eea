#pragma once
// The customisation sheet (tool bar commands, tool bars, menus, keys): it owns its pages, hands
// the tool bar commands page the application's command categories and keeps the frame whose
// tool bars the pages edit.

#include "ui/frame/ex_toolbar.h"
#include "ui/kit/prop_sheet.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class CkExToolBarsCommandsPPage;
class CkExToolBarsListPPage;

// One category of the commands page: its title, its buttons and, for a group category, the
// group bar it stands for.
struct CqnTBarCustInfo {
    QString title;
    const CqnToolbarBtnInfo* buttons = nullptr;
    int count = 0;
    UINT groupId = 0;
    BOOL group = FALSE;
};

class CDlgCustomize : public CkPropertySheetVarFont {
public:
    // With addPages the pages join the sheet (commands, tool bars); they are made in any case.
    CDlgCustomize(BOOL addPages, BOOL dragMenu, const QString& caption, QWidget* parent, UINT firstPage = 0);
    ~CDlgCustomize() override;

    // Adds a command category of the tool bar commands page.
    void AddTBarCustInfo(const QString& title, const CqnToolbarBtnInfo* buttons, int count, UINT groupId, BOOL group);
    const std::vector<CqnTBarCustInfo>& TBarCustInfos() const { return m_categories; }
    // The frame whose tool bars the pages edit.
    QWidget* GetParentWnd() const { return m_pParent; }
    CkExToolBarsCommandsPPage* CommandsPage() const { return m_pCommands.get(); }
    CkExToolBarsListPPage* ToolbarsPage() const { return m_pToolbars.get(); }
    // The modal run is not built yet: IDCANCEL, nothing shown.
    int DoModal();

private:
    std::vector<CqnTBarCustInfo> m_categories;
    QWidget* m_pParent = nullptr;
    std::unique_ptr<CkExToolBarsCommandsPPage> m_pCommands;
    std::unique_ptr<CkExToolBarsListPPage> m_pToolbars;
};
