#pragma once
// The toolbar manager of a frame: creates, docks, finds and removes the frame's tool bars and
// group bars, hands out the ids of user bars, gives outside-command buttons the picture and
// name of their program and keeps group buttons on the command last used. Every manager of the
// process is in one list; the first is the application's.

#include "ui/frame/ex_toolbar.h"

#include <QIcon>
#include <QPointer>
#include <QString>

#include <vector>

class CkExMFCGroupToolBar;

// The icon of the program an outside command line names (the desktop's icon of it); null
// when there is none.
QIcon ckOutsideProgramIcon(const QString& commandLine);

// Dock flags of AddToolBar beside the alignment bits 0xF000.
constexpr DWORD kTbarMaskedPermanent = 0x400000, kTbarNoCustomize = 0x200000;
// Bar styles.
constexpr DWORD WS_CHILD_STYLE = 0x40000000, CBRS_TOP_STYLE = 0x2000, CBRS_TOOLTIPS_STYLE = 0x0010,
                CBRS_FLYBY_STYLE = 0x0800, CBRS_SIZE_DYNAMIC_STYLE = 0x0004, CBRS_GRIPPER_STYLE = 0x00400000;

class CkExToolBarManager {
public:
    CkExToolBarManager();
    ~CkExToolBarManager();
    CkExToolBarManager(const CkExToolBarManager&) = delete;
    CkExToolBarManager& operator=(const CkExToolBarManager&) = delete;

    // Written by the application before InitToolBarMgr.
    UINT m_uiDefGroupCmd = 0;
    UINT m_uiCustomizeCmd = 25497;
    QString m_strCustomizeText = QStringLiteral(u"カスタマイズ...");

    BOOL InitToolBarMgr(QWidget* frame, QWidget* owner, int imageCount, CqnToolbarBtnImage* images,
                        CqnToolbarBtnInfo* defAttrs, CqnToolbarCmbDef* combos, UINT changeMessage,
                        COLORREF transparent, const UINT* normalIds, QSize button, QSize image,
                        const UINT* largeIds, QSize largeButton, QSize largeImage);
    // A docking bar (dock flags: alignment bits 0xF000, kTbarMaskedPermanent, kTbarNoCustomize).
    void AddToolBar(UINT id, const QString& title, int count, CqnToolbarBtnInfo* table, DWORD style, DWORD dockFlags,
                    UINT dockRightOf);
    // A group bar in the group popup.
    void AddToolBarP(UINT id, const QString& title, int count, CqnToolbarBtnInfo* table);
    // Registers an existing bar (null ignored).
    void AddToolBar(CkExMFCToolBar* bar);
    BOOL RealizeToolbars(int unused = 0, const QString& unusedText = QString());
    void DockPaneRightOf(CkExMFCToolBar* bar, CkExMFCToolBar* other);

    CkExMFCToolBar* GetToolBar_idx(int index) const;
    CkExMFCToolBar* GetToolBar_Id(UINT id) const;
    CkExMFCToolBar* GetToolBar_name(const QString& title) const;
    int GetToolbarIndex(const CkExMFCToolBar* bar) const;
    int GetToolbarCount() const { return int(m_arToolBars.size()); }
    // Null bar: the first manager of the process; else the first manager holding the bar.
    static CkExToolBarManager* GetToolbarManager(const CkExMFCToolBar* bar = nullptr);
    static const std::vector<CkExToolBarManager*>& Managers();

    UINT GetNewToolbarID(BOOL popup) const;
    static BOOL IsUserToolBar(const CkExMFCToolBar* bar);
    // A new user bar or user group bar; without a title the name dialog asks (Cancel: null).
    CkExMFCToolBar* CreateNewToolBar(const QString& title, BOOL popup);
    BOOL RemoveBar(UINT id, BOOL destroy);
    BOOL RemoveBar(CkExMFCToolBar* bar, BOOL destroy);
    void RemoveAllNotUsedPopupBar();
    void LoadUserPopupBarState();
    void SaveUserPopupBarState();
    // Makes the user tool bars (20-99) stored under the section that do not exist yet.
    void LoadUserToolBars(const QString& section);

    void PrepareOutCmdImages();
    // Outside commands 2901-2998: the button's text, named from the outside-command profile
    // for 2901-2910 when empty. FALSE when there is none.
    BOOL PrepareOutCmdMessage(CMFCToolBarButton* button, QString& text);
    BOOL SetDefaultCommandOfGroupButton(UINT cmd);

    DWORD GetBtnDefAttr(UINT id) const;
    int GetBtnCmbWidth(UINT id) const;
    BOOL IsCustomizing() const;
    QWidget* GetFrameWnd() const { return m_pFrame; }
    QWidget* GetOwnerWnd() const { return m_pMsgOwner; }
    BOOL HasCustomizeButton() const { return m_bCustomizeButton; }
    UINT ChangeMessage() const { return m_uiChangeMsg; }

    // The change message to the owner (posted or sent); 0 without message, bar or window.
    LRESULT NotifyToolbarChange(CkExMFCToolBar* bar, UINT param, BOOL post);
    int AddTBarToArray(CkExMFCToolBar* bar);
    void RemoveTBarFromArray(const CkExMFCToolBar* bar);
    // The workspace section path of the application (empty without one).
    static QString WorkspacePath();

private:
    void enableCustomizeButtonOn(CkExMFCToolBar* bar);
    CkExMFCToolBar* newUserBar(UINT id, const QString& title);
    CkExMFCGroupToolBar* newGroupBar(UINT id, const QString& title, int count, CqnToolbarBtnInfo* table);

    QPointer<QWidget> m_pFrame;
    QPointer<QWidget> m_pMsgOwner;
    CqnToolbarBtnInfo* m_pBtnInfos = nullptr;
    CqnToolbarCmbDef* m_pCmbDefs = nullptr;
    std::vector<CkExMFCToolBar*> m_arToolBars;
    BOOL m_bCustomizeButton = TRUE;
    UINT m_uiChangeMsg = 0;
};
