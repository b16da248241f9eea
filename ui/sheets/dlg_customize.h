#pragma once
// The menu settings sheet: the tool bar commands and tool bar pages, the popup-menu page and
// the key page. While it is open the frame's bars are in customise mode and every change to
// them is live; a snapshot of the bar workspace taken at opening is put back by Cancel and
// "元に戻す". "全読込..." and "全保存..." load and save every opened page and the bar workspace
// as one menu settings file (".Ms13"); a save is built in a temporary file that replaces the
// chosen file only when complete.

#include "ui/frame/ex_toolbar.h"
#include "ui/kit/prop_sheet.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class CkExToolBarsCommandsPPage;
class CkExToolBarsListPPage;
class CPagKeysCustomize;
class CPagMenuCustomize;
class QEventLoop;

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
    enum : UINT { IDC_PUT_BACK = 21, IDC_ALL_LOAD = 22, IDC_ALL_SAVE = 23 };
    // The bar workspace snapshot of an open sheet.
    static constexpr char16_t kBackupState[] = u"Workspace_Backup";

    // The four pages are made in any case; with addPages they join the sheet (commands, tool
    // bars, popup menus, keys).
    CDlgCustomize(BOOL addPages, BOOL dragMenu, const QString& caption, QWidget* parent, UINT firstPage = 0);
    ~CDlgCustomize() override;

    // Adds a command category of the tool bar commands page.
    void AddTBarCustInfo(const QString& title, const CqnToolbarBtnInfo* buttons, int count, UINT groupId, BOOL group);
    const std::vector<CqnTBarCustInfo>& TBarCustInfos() const { return m_categories; }
    void SetHelpID(int id) { m_nHelpID = id; }
    // The frame whose tool bars the pages edit.
    QWidget* GetParentWnd() const { return m_pParent; }
    CkExToolBarsCommandsPPage* CommandsPage() const { return m_pCommands.get(); }
    CkExToolBarsListPPage* ToolbarsPage() const { return m_pToolbars.get(); }
    // Read by the caller after the sheet returns.
    CPagMenuCustomize* MenuPage() const { return m_pMenu.get(); }
    CPagKeysCustomize* KeysPage() const { return m_pKeys.get(); }

    // The window, the frame in customise mode on success.
    BOOL Create(QWidget* parent = nullptr,
                DWORD style = WS_SYSMENU | WS_POPUP | WS_CAPTION | WS_VISIBLE) override;
    // The modal run: IDOK or IDCANCEL (also when the window cannot be made). With a
    // modal-dialog handler the handler answers the button to press (it may drive the sheet
    // first).
    int DoModal();
    // While a file is loaded or saved: its path (the pages read or write it); else empty.
    const QString& GetSetFile() const { return m_strSetFile; }
    QString ButtonText(UINT id) const;

    BOOL OnInitDialog() override;
    void OnOK();
    void OnCancel() override;
    void OnBtnPutBack();
    void OnBtnAllLoad();
    void OnBtnAllSave();
    void OnHelp();
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;
    // The steps after the file dialogs, on a chosen path: the load (bar workspace, then the
    // opened pages reset from the file) and the save (opened pages and bar workspace written
    // into a new file that then replaces path whole); the save's success.
    void ckLoadFile(const QString& path);
    bool ckSaveFile(const QString& path);
    // The six buttons in one row below the pages: equal widths that shrink when seven gaps and
    // six buttons do not fit in the sheet.
    void LayoutButtons();
    // Switches the frame's bars into (1) or out of (0) customise mode.
    void SetFrameCustMode(int on);

    // The sheet holding a page, or null.
    static CDlgCustomize* SheetOf(const QWidget* page);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    // Ends the run: the snapshot removed, the frame out of customise mode, the window hidden.
    void EndSheet(int code);
    // The pages whose windows exist, last first.
    std::vector<CqnPropertyPage*> CreatedPages() const;

    std::vector<CqnTBarCustInfo> m_categories;
    QWidget* m_pParent = nullptr;
    std::unique_ptr<CkExToolBarsCommandsPPage> m_pCommands;
    std::unique_ptr<CkExToolBarsListPPage> m_pToolbars;
    std::unique_ptr<CPagMenuCustomize> m_pMenu;
    std::unique_ptr<CPagKeysCustomize> m_pKeys;
    QString m_strSetFile;
    int m_nHelpID = 0;
    bool m_bCustMode = false;
    QEventLoop* m_pLoop = nullptr;
};
