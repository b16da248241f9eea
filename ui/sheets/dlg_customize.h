#pragma once
// The customisation sheet (tool bar commands, tool bars, menus, keys). What the application
// hands it before it runs: the command categories of the tool bar commands page.

#include "ui/frame/ex_toolbar.h"

#include <QString>
#include <QWidget>

#include <vector>

// One category of the commands page: its title, its buttons and, for a group category, the
// group bar it stands for.
struct CqnTBarCustInfo {
    QString title;
    const CqnToolbarBtnInfo* buttons = nullptr;
    int count = 0;
    UINT groupId = 0;
    BOOL group = FALSE;
};

class CDlgCustomize {
public:
    CDlgCustomize(BOOL idTable, BOOL dragMenu, const QString& caption, QWidget* parent, UINT firstPage = 0);
    ~CDlgCustomize();

    // Adds a command category of the tool bar commands page.
    void AddTBarCustInfo(const QString& title, const CqnToolbarBtnInfo* buttons, int count, UINT groupId, BOOL group);
    const std::vector<CqnTBarCustInfo>& TBarCustInfos() const { return m_categories; }
    QWidget* GetParentWnd() const { return m_pParent; }
    // The sheet is not built yet: IDCANCEL, nothing shown.
    int DoModal();

private:
    std::vector<CqnTBarCustInfo> m_categories;
    QWidget* m_pParent = nullptr;
};
