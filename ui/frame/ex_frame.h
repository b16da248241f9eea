#pragma once
// The MDI main-frame base (a QMainWindow over a QMdiArea with scroll bars) and the drawing
// window base (a QMdiSubWindow): command road, idle updates of the commands, look, menu bar,
// panes by id, the pane redraw timer 8001, full screen (25498) and the windows dialog (25499).
// Panes are the frame's tool bars, dock widgets, status bar and menu bar, found by their id
// (tvui::SetDlgCtrlID).

#include "platform/geometry.h"
#include "ui/frame/cmd_target.h"
#include "ui/frame/placement.h"
#include "ui/kit/frame_ids.h"
#include "ui/kit/kit_wnd.h"

#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStringList>

#include <functional>

class CkExMDIChildWnd;
class CkExMFCMenuBar;
class QEventLoop;
class CqnAccelTable;
class QKeyEvent;
class QTimer;
class CkExToolBarManager;
class CkExMFCToolBar;
class CZilDocBase;
class CZilViewBase;
class QMdiArea;
class QMenu;
class QStatusBar;

// Size types of OnSize.
constexpr UINT SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2;
// Timer of the pane redraw after a restore or maximise.
constexpr UINT kPaneRedrawTimer = 8001;
// Frame commands.
constexpr UINT ID_VIEW_FULLSCREEN = 25498, ID_WINDOW_MANAGER = 25499;
// Docking sides.
constexpr DWORD CBRS_ALIGN_LEFT = 0x1000, CBRS_ALIGN_TOP = 0x2000, CBRS_ALIGN_RIGHT = 0x4000,
                CBRS_ALIGN_BOTTOM = 0x8000, CBRS_ALIGN_ANY = 0xF000;
// Dock-bar ids of DockPane.
constexpr UINT AFX_IDW_DOCKBAR_TOP = 0xE81B, AFX_IDW_DOCKBAR_LEFT = 0xE81C, AFX_IDW_DOCKBAR_RIGHT = 0xE81D,
               AFX_IDW_DOCKBAR_BOTTOM = 0xE81E;

class CkExMDIFrameWnd : public QMainWindow, public CKWnd {
public:
    explicit CkExMDIFrameWnd(QWidget* parent = nullptr);
    ~CkExMDIFrameWnd() override;

    // ---- members ----
    // Create and use the menu bar (1 after construction).
    BOOL m_bUseMenuBar = 1;
    // The current look 0-11 (2 after construction; LoadFrame replaces it by the stored one).
    int m_nAppLook = 2;
    // The frame's menu bar (exists after OnCreate with m_bUseMenuBar).
    CkExMFCMenuBar* m_wndMenuBar = nullptr;
    // The popup menu last rebuilt as the panes menu.
    QPointer<QMenu> m_hPanesMenu;

    // ---- creation ----
    // Reads and applies the stored look (look 11 becomes 2 when the program runs for embedding
    // or automation), then creates the window (OnCreate). FALSE when OnCreate fails.
    virtual BOOL LoadFrame(UINT resourceId = 0);
    // The window's creation: MDI area, menu bar (algorithm of the base). -1 fails.
    virtual int OnCreate();
    // The MDI client area (exists after construction).
    QMdiArea* MDIClient() const { return m_mdiArea; }
    // Cascades the shown drawing windows of an MDI area: each two thirds of the area (never
    // less than the window's minimum), one title bar's step down and right of the one before,
    // the active one last and on top; minimised windows stay where they are.
    static void MDICascade(QMdiArea* area);
    // The active drawing window, null when there is none.
    CkExMDIChildWnd* MDIGetActive() const;
    // The active drawing window's view widget and its document (null when missing).
    QWidget* GetActiveViewWidget() const;
    CZilDocBase* GetActiveDocument() const;

    // ---- look ----
    int ReadAppLook();
    // The look a frame starts with: the stored one, but 2 for a stored 11 when the arguments
    // start the program for embedding or automation.
    static int StartLook(int stored, const QStringList& arguments);
    // Stores a look; -1 stores m_nAppLook.
    void WriteAppLook(int look = -1);
    virtual void ChangeAppLook(int look, BOOL redraw);
    // Large (TRUE) or normal tool bar icons for every tool bar of the frame.
    virtual void ChangeToolbarIcon(BOOL large);
    // The toolbar manager (none in the base).
    virtual CkExToolBarManager* GetToolbarManager();
    // A user tool bar named by the customisation page: made by the frame's toolbar manager
    // (the first one of the frame when it names none) and brought to the top; null when none
    // can be made.
    virtual CkExMFCToolBar* OnToolbarCreateNew(const QString& name);
    // Deletes a user tool bar for the customisation page; FALSE when it is none of the frame's.
    virtual BOOL OnToolbarDelete(CkExMFCToolBar* bar);
    // Redraws every visible horizontal tool bar and the frame.
    void RedrawAllPane(int unused = 0);
    // Times RedrawAllPane ran (tests).
    int RedrawAllPaneCount() const { return m_nRedrawAllPane; }
    // The frame's status bar, null when it has none.
    QStatusBar* GetStatusBar() const;

    // ---- panes by id (any frame of ours: main frame, drawing window, plain QMainWindow) ----
    static QWidget* GetPane(QWidget* frame, UINT id);
    static QWidget* GetControlBar(QWidget* frame, UINT id) { return GetPane(frame, id); }
    static QWidget* GetToolBar(QWidget* frame, UINT id) { return GetPane(frame, id); }
    static BOOL IsPaneVisible(QWidget* frame, UINT id);
    static BOOL IsControlBarVisible(QWidget* frame, UINT id) { return IsPaneVisible(frame, id); }
    static BOOL IsToolBarVisible(QWidget* frame, UINT id) { return IsPaneVisible(frame, id); }
    // show: 1 show, 0 hide, -1 toggle.
    static void ShowPane(QWidget* frame, UINT id, int show);
    static void ShowControlBar(QWidget* frame, UINT id, int show) { ShowPane(frame, id, show); }
    static void ShowToolBar(QWidget* frame, UINT id, int show) { ShowPane(frame, id, show); }
    static void ShowPane(QWidget* frame, QWidget* pane, BOOL show, BOOL delay, BOOL activate);
    static BOOL EnableDocking(QWidget* frame, DWORD alignment);
    static BOOL EnableAutoHidePanes(QWidget* frame, DWORD alignment);
    // Docks a tool bar or dock widget at the side of the dock-bar id (top when 0).
    static void DockPane(QWidget* frame, QWidget* pane, UINT dockBarId = 0, const RECT* rect = nullptr);
    // The user tool bars' registry entry and id range (main frame only; stored).
    static void InitUserToolbars(QWidget* frame, const QString& regEntry, UINT firstId, UINT lastId);
    static void EnablePaneMenu(QWidget* frame, BOOL enable, UINT customizeCmd, const QString& customizeLabel,
                               UINT viewToolbarsMenuEntryId, BOOL contextMenuToolbarsOnly = FALSE,
                               BOOL viewMenuToolbarsOnly = FALSE);
    static void EnableFullScreenMode(QWidget* frame, UINT cmdId);

    // What EnablePaneMenu and the others stored.
    BOOL IsPaneMenuEnabled() const { return m_bPaneMenu; }
    UINT PaneMenuCustomizeCmd() const { return m_uPaneMenuCustomizeCmd; }
    UINT ViewToolbarsMenuEntryId() const { return m_uViewToolbarsMenuId; }
    UINT FullScreenCmd() const { return m_uFullScreenCmd; }
    UINT UserToolbarsFirstId() const { return m_uUserToolbarsFirst; }
    UINT UserToolbarsLastId() const { return m_uUserToolbarsLast; }
    QString UserToolbarsRegEntry() const { return m_strUserToolbarsEntry; }
    // Fills a menu with one checkable entry per pane (tool bars only when toolbarsOnly),
    // the pane context menu's customise entry at the end.
    void BuildPanesMenu(QMenu* menu, BOOL toolbarsOnly);
    // The pane context menu: null until EnablePaneMenu enables it; else the panes and the
    // customise entry. The caller owns it.
    QMenu* createPopupMenu() override;

    // ---- command road ----
    // The active drawing window (its view and document), then the frame's handlers (25498,
    // 25499, then OnFrameCmdMsg), then the application.
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;
    // A derived frame's own handlers, asked after the active drawing window.
    virtual BOOL OnFrameCmdMsg(UINT id, int code, CCmdUI* cmdUI) { return FALSE; }
    // A menu, tool bar or key command (control null) runs only when its update handler does
    // not disable it.
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override;
    // Update handlers of every visible action: the tool bars' and the menu bar's top level
    // (the idle update) and a menu's items (when the menu is shown).
    void OnIdleUpdateCmdUI();
    void UpdateMenuCmdUI(QMenu* menu);
    // Asks for one idle update: requests coalesce into one zero-interval single-shot update.
    // State changes (selection, undo, current operation, activation) and a menu opening ask
    // for it; pointer moves do not.
    void RequestIdleUpdate();
    BOOL IsIdleUpdatePending() const;
    // Idle updates run so far (tests).
    int IdleUpdateCount() const { return m_nIdleUpdates; }

    // ---- keys ----
    // The frame's accelerator table (none in the base).
    virtual CqnAccelTable* GetAccelTable() const { return nullptr; }
    // Whether key presses in the widget's window are the frame's to translate: the frame
    // itself and tool windows it owns, not dialogs nor menus.
    BOOL IsKeyWindowOf(const QWidget* widget) const;
    // A key press before it is dispatched (the application's key filter): the accelerator
    // table sends its command (OnCommand(id, 0, null)); then the drawing windows' keys:
    // Ctrl+F4 closes the active one, Ctrl+F6 and Ctrl+Shift+F6 activate the next and the
    // previous. TRUE when the key was taken.
    virtual BOOL PreTranslateKey(const QKeyEvent* event);
    // Actions without any handler are disabled by the updates (TRUE after construction).
    BOOL m_bAutoMenuEnable = TRUE;

    // ---- messages ----
    // A popup menu is about to show: the panes menu is rebuilt when the frame has no menu bar.
    virtual void OnInitMenuPopup(QMenu* menu, UINT index, BOOL sysMenu);
    // The framework's close: the application asks about unsaved documents (SaveAllModified;
    // FALSE cancels), closes them (CloseAllDocuments), then the frame closes for good. A
    // cancelled close clears the closing flag.
    virtual void OnClose();
    // Closes every drawing window for good (no question).
    void DestroyAllChildren();
    virtual void OnSize(UINT type, int cx, int cy);
    void OnTimer(UINT id) override;
    virtual void OnViewFullScreen();
    virtual void OnWindowManager();
    // Activation change among the drawing windows.
    virtual void OnMDIActivateChange(CkExMDIChildWnd* activated, CkExMDIChildWnd* deactivated);
    // A tool bar's customise pane is about to show: every item with a text gets two
    // ideographic spaces appended (room for the widened texts). TRUE.
    virtual BOOL OnShowCustomizePane(QMenu* pane, UINT toolbarId);
    // Tool tips of tool bar buttons through the toolbar manager; FALSE without one.
    virtual BOOL GetToolbarButtonToolTipText(QAction* button, QString& text);
    // Set while the frame is closing (a cancelled close clears it).
    BOOL m_bClosing = FALSE;
    // The window is gone (closed for good).
    BOOL IsDestroyed() const { return m_bDestroyed; }

    // ---- context help ----
    // F1 (57670): over an open popup menu, the help of the item under the cursor (once: the
    // F1 flag tells OnHelpInfo that help was shown); otherwise OnHelpDefault.
    virtual void OnHelp();
    // The help request that follows the same F1: TRUE without help when OnHelp showed it.
    virtual BOOL OnHelpInfo();
    // Shift+F1 (57669): help mode, a nested event loop with the what's-this cursor in which a
    // click names a help context (menu bar menus open as usual); Escape or WM_EXITHELPMODE
    // leave without help. Does not nest.
    virtual void OnContextHelp();
    // F1 help without a context: HtmlHelpW(0, HH_HELP_CONTEXT).
    virtual void OnHelpDefault();
    // Help through the help system: with data 0 while OnContextHelp runs, help mode is entered;
    // otherwise the help topic hook answers (FALSE without one; the main frame opens its help).
    virtual BOOL WinHelpW(DWORD data, UINT command);
    virtual BOOL HtmlHelpW(DWORD data, UINT command);
    // 0 inactive, 1 active, 2 entering.
    int HelpMode() const { return m_nHelpMode; }
    // TRUE while OnContextHelp runs.
    BOOL IsInContextHelp() const { return m_bContextHelp; }
    // Ends help mode without help (as WM_EXITHELPMODE).
    void ExitHelpMode();
    // The help context of a point (global) in a window: each window from it up to its top
    // asked WM_HELPHITTEST (widgets of ours through WindowProc; menus and tool bars answer
    // 0x10000 + the command under the point, panes with an id 0x20000 + id); -1 when none.
    static DWORD HelpContextAt(QWidget* widget, QPoint global);
    // The help context of a hit-test code outside a client area: 0x40000 + code, -1 above 21.
    static DWORD NonClientHelpContext(int hitCode);
    // The hit-test code of a point (global) in a widget: WM_NCHITTEST of a widget of ours when
    // it answers, the title bar and borders of a drawing window, else HTCLIENT.
    static int HitTest(QWidget* widget, QPoint global);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onSubWindowActivated();
    UINT currentSizeType() const;

    QMdiArea* m_mdiArea = nullptr;
    QPointer<CkExMDIChildWnd> m_lastActive;
    BOOL m_bCreated = FALSE;
    BOOL m_bDestroyed = FALSE;
    BOOL m_bPaneMenu = FALSE;
    BOOL m_bPaneMenuToolbarsOnly = FALSE;
    BOOL m_bViewMenuToolbarsOnly = FALSE;
    UINT m_uPaneMenuCustomizeCmd = 0;
    QString m_strPaneMenuCustomizeLabel;
    UINT m_uViewToolbarsMenuId = 0;
    UINT m_uFullScreenCmd = 0;
    UINT m_uUserToolbarsFirst = 0;
    UINT m_uUserToolbarsLast = 0;
    QString m_strUserToolbarsEntry;
    Qt::WindowStates m_stateBeforeFullScreen = Qt::WindowNoState;
    int m_nRedrawAllPane = 0;
    int m_nIdleUpdates = 0;
    QTimer* m_idleTimer = nullptr;
    bool m_bInIdle = false;
    bool m_bInCloseEvent = false;

    // Context help.
    bool processHelpEvent(QObject* watched, QEvent* event);
    void endHelpMode(DWORD context);
    void showHelpContext(DWORD context);
    int m_nHelpMode = 0;
    BOOL m_bContextHelp = FALSE;
    bool m_bExitHelpPending = false;
    DWORD m_dwHelpContext = 0;
    QEventLoop* m_pHelpLoop = nullptr;
};

// A drawing window: a QMdiSubWindow whose widget is the view.
class CkExMDIChildWnd : public QMdiSubWindow, public CKWnd {
public:
    CkExMDIChildWnd();
    ~CkExMDIChildWnd() override;

    // Creates the window in the frame's MDI area with the view as its widget (may be null) and
    // runs OnCreate; FALSE (the window is deleted later) when OnCreate answers -1.
    BOOL Create(CkExMDIFrameWnd* frame, QWidget* view);
    // The main frame holding the window.
    CkExMDIFrameWnd* GetMDIFrame() const;
    // The subwindow's widget (the view), not CKWnd's window.
    using QMdiSubWindow::widget;
    // The view widget and, when it is a drawing view, its view base and document.
    QWidget* GetActiveViewWidget() const { return QMdiSubWindow::widget(); }
    CZilViewBase* GetActiveView() const;
    CZilDocBase* GetActiveDocument() const;
    // Makes the window the active drawing window.
    void MDIActivate();

    // The normal rectangle in MDI client coordinates (what a restore returns to).
    CRect NormalRect() const { return m_rcNormal; }

    // ---- messages ----
    virtual int OnCreate();
    // The close request: the base closes the window for good (DestroyWindow).
    virtual void OnClose();
    // The window goes away (before it is deleted).
    virtual void OnDestroy();
    virtual void OnSize(UINT type, int cx, int cy);
    virtual void OnMDIActivate(BOOL activate, CkExMDIChildWnd* activated, CkExMDIChildWnd* deactivated);
    // Closes the window for good: OnDestroy, then it leaves the MDI area and is deleted later.
    void DestroyWindow();
    BOOL IsDestroyed() const { return m_bDestroyed; }

    // The view, then its document (a CKCmdTarget beside its CZilDocBase).
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend BOOL tvui::GetWindowPlacement(const QWidget*, WINDOWPLACEMENT*);
    friend BOOL tvui::SetWindowPlacement(QWidget*, const WINDOWPLACEMENT*);
    void rememberNormal();
    UINT currentSizeType() const;

    CRect m_rcNormal;
    BOOL m_bDestroyed = FALSE;
    BOOL m_bRestoreToMaximized = FALSE;
    bool m_bInPlacement = false;
};

namespace tvui {

// Asks the main window, when it is a frame of ours, for one idle update of its commands.
void RequestCmdUIUpdate();

// Help commands of HtmlHelpW and WinHelpInternal.
constexpr UINT HH_DISPLAY_TOPIC = 0x0000, HELP_CONTEXT = 0x0001, HH_HELP_CONTEXT = 0x000F;
// Where help topics go before the help system: tests record them. The hook answers what
// HtmlHelpW returns; an empty function removes it.
using HelpTopicHook = std::function<BOOL(DWORD data, UINT command)>;
void SetHelpTopicHook(HelpTopicHook hook);
const HelpTopicHook& GetHelpTopicHook();

} // namespace tvui
