#pragma once
// CPagDragMenuCustomize: the page "ﾀﾞｲﾚｸﾄｺﾏﾝﾄﾞ" (template 26134) for a host sheet: the commands
// of the drag menu's four arms (top, bottom, right, left). Commands are registered from the
// command tree, removed, reordered, and all arms cleared at once; apply hands the arms to the
// drag menu's settings. The host calls both Initial operations before the window is made.

#include "ui/kit/qn_page.h"

#include <QList>
#include <QString>

#include <array>

class CkProfileOutsideCmd;
class CqnDragMenu;
class CqnMenuItem;
class CqnMenuManager;

class CPagDragMenuCustomize : public CqnPropertyPage {
public:
    enum : int {
        IDC_TREE = 26991, IDC_DIRECTION = 27111, IDC_LIST = 27110, IDC_REGISTER = 27112, IDC_REMOVE = 27113,
        IDC_RESET = 27114, IDC_UP = 27119, IDC_DOWN = 27120, IDC_REMAIN = 27118, IDC_DESCRIPTION = 26859
    };

    CPagDragMenuCustomize();
    ~CPagDragMenuCustomize() override;

    // The command tree, the menu manager naming it and the outside-command profile (not owned).
    void Initial(const CqnMenuItem* tree, const CqnMenuManager* menus, CkProfileOutsideCmd* outside);
    // The drag menu (not owned); its four arms are copied.
    void Initial(CqnDragMenu* dragMenu);
    BOOL GetModify() const { return m_bModify ? TRUE : FALSE; }
    // The page's copy of arm a (0 top, 1 bottom, 2 right, 3 left).
    const QList<UINT>& arm(int a) const { return m_arms[size_t(a)]; }

    BOOL OnInitDialog() override;
    BOOL OnApply() override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

protected:
    void BuildTemplate() override;

private:
    void storeList();
    void fillList();
    void updateRegister();
    void onTreeSelection();
    void onRowSelection();
    void switchArm(int index);
    void selectRow(int row);

    const CqnMenuItem* m_pTree = nullptr;
    const CqnMenuManager* m_pMenus = nullptr;
    CkProfileOutsideCmd* m_pOutside = nullptr;
    CqnDragMenu* m_pDragMenu = nullptr;
    std::array<QList<UINT>, 4> m_arms;
    int m_nArm = -1;
    int m_nSelCmd = 0;
    int m_nSelRow = -1;
    int m_bModify = 0;
    QString m_strRemain;
};
