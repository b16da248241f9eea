#pragma once
// The program's main window: menus and keys of its key manager, its bars, the stored window
// placement, closing with the drawings, dropped files, the wheel, tool tips of the outside
// commands, the keys of edit fields, and the frame's own commands (panes, navigation and
// dynamic-drag switches, style updates, help).

#include "ui/frame/ex_frame.h"

#include <QMenu>
#include <QPointer>
#include <QStringList>
#include <memory>

class CqnAccelTable;
class CZilDoc;
class CZilMenuKeys;
class CZilToolBars;

// Mouse-key flags of the wheel.
constexpr UINT MK_LBUTTON = 0x01, MK_RBUTTON = 0x02, MK_SHIFT = 0x04, MK_CONTROL = 0x08, MK_MBUTTON = 0x10;

class CMainFrame : public CkExMDIFrameWnd {
public:
    // The version stamp written at close.
    static constexpr int kVersion = 970301;
    // The change message of the tool bar manager.
    static constexpr UINT kToolbarChangeMessage = 0x0400 + 2000;

    CMainFrame();
    ~CMainFrame() override;

    // The last document that asked for a style update.
    static CZilDoc* s_pLastDoc;

    // Creates the window: its geometry from the stored "WindowPos", the base's creation, the
    // main menu and the accelerator table of the key manager.
    BOOL LoadFrame(UINT resourceId = 300) override;
    int OnCreate() override;
    // Shows the frame with the stored placement (a hidden start stays hidden).
    void InitialShowWindow(UINT showCmd);
    void OnClose() override;

    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;
    // The frame's own commands and update handlers, after the active drawing window.
    BOOL OnFrameCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override;
    void OnMDIActivateChange(CkExMDIChildWnd* activated, CkExMDIChildWnd* deactivated) override;

    // Files dropped at a screen point: drawing files outside the drawing views are opened.
    void OnDropFiles(const QStringList& files, QPoint screenPoint);
    // The wheel: zoom or scroll of the active view by "SwWheelExe" and the keys (MK_ flags).
    BOOL OnMouseWheel(UINT keyFlags, int distance, QPoint screenPoint, BOOL altDown);
    // The tool-tip text of a command (at most 80 characters).
    QString OnToolTipText(UINT id);
    // Whether an edit field with the focus takes a key ahead of the accelerators.
    BOOL ckEditTakesKey(QWidget* focus, int qtKey, Qt::KeyboardModifiers modifiers) const;
    // Help: opens the help file at a topic; prompt 61703 when nothing could be shown.
    BOOL HtmlHelpW(DWORD data, UINT command);

    // ---- commands ----
    void OnNabiOn();
    void OnNabiOff();
    void OnNabiSwitch();
    void OnEnableDynamicDrag();

    // ---- accessors ----
    CZilToolBars* ckGetZilTBars() const { return m_pZilTBars.get(); }
    CZilMenuKeys* ckGetMenuKeys() const { return m_pMenuKeys.get(); }
    CqnAccelTable* GetAccelTable() const;
    int ckGetPrintState() const { return m_nPrintState; }
    void ckSetPrintState(int state);
    QMenu* ckGetMenu(int key);
    QString ckGetMenuName(int key);
    COLORREF ckGetMenuColor(int key);
    QFont* ckGetTbarFont() const;
    CZilDoc* ckGetActiveDocument() const;
    int ckIsCmdLocked() const;
    BOOL ckIsCustomizing() const;
    CkExToolBarManager* GetToolbarManager() override;

    // The menu the bar shows without a drawing (300) and with one (the template's).
    QMenu* ckGetMainMenu() const { return m_pMainMenu; }
    // The redraw rectangle that the drag menu and the open-options dialog uncover.
    CRect m_rcPendingRedraw;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showMenuFor(bool drawing);
    void writeNaviSnap();
    // The frame's own commands and update handlers.
    void buildCmdMap();

    CKCmdMap m_cmdMap;
    BOOL m_bCmdMapBuilt = FALSE;

    std::unique_ptr<CZilMenuKeys> m_pMenuKeys;
    std::unique_ptr<CZilToolBars> m_pZilTBars;
    BOOL m_bCreated = FALSE;
    int m_nAutoSaveInterval = 0;
    int m_nPrintState = 0;
    QPointer<QMenu> m_pMainMenu;
    QPointer<QMenu> m_pShownMenu;
    std::unique_ptr<QMenu> m_pOwnedMainMenu;
};

// Sets CMainFrame::s_pLastDoc.
void _kSetMainFrameDoc(CZilDoc* doc);
