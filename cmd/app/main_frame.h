#pragma once
// The program's main window: menus and keys of its key manager, its bars, the stored window
// placement, closing with the drawings, dropped files, the wheel, tool tips of the outside
// commands, the keys of edit fields, and the frame's own commands (panes, navigation and
// dynamic-drag switches, style updates, help); the WM_USER messages the libraries send it
// over the message bus (main_frame_user.cpp).

#include "ui/frame/ex_frame.h"
#include "ui/frame/frame_bus.h"

#include <QHash>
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

// The WM_USER messages the frame answers on the message bus. Paths travel as const QString*
// in wParam, answers as QString* in lParam (the caller owns both).
namespace zilmsg {
constexpr UINT kUser = 0x0400;
constexpr UINT kTbarChg = kUser + 2000;      // wParam QWidget* of the bar that changed
constexpr UINT kGetBinPath = kUser + 2001;   // lParam QString* := program folder
constexpr UINT kGetEnvPath = kUser + 2002;   // lParam QString* := style folder (2003 too)
constexpr UINT kGetEnvPath2 = kUser + 2003;
constexpr UINT kIsNeedCvt = kUser + 2004;    // wParam path: 1 when it needs conversion
constexpr UINT kGetRefFnameL = kUser + 2005; // wParam path, lParam answer: the file to read
constexpr UINT kGetRefFnameS = kUser + 2006; // wParam path, lParam answer: the file to write
constexpr UINT kGetCvtFromPiw = kUser + 2007; // wParam source, lParam destination
constexpr UINT kGetCvtToPiw = kUser + 2008;   // wParam source, lParam destination
constexpr UINT kGetCvSXF2Piw = kUser + 2012;  // wParam source, lParam destination
constexpr UINT kSetSXFFiles = kUser + 2013;   // wParam folder or file path
constexpr UINT kGetCvtQuorin = kUser + 2016;  // no handler: that conversion always fails
constexpr UINT kDispMsg = kUser + 2020;       // wParam string id, or 0 and lParam const QString*
constexpr UINT kDispCmd = kUser + 2021;       // wParam const QString*, or 0 and lParam string id
constexpr UINT kDispSCmd = kUser + 2022;      // as 2021
constexpr UINT kDispScale = kUser + 2023;     // lParam const QString*
constexpr UINT kDispUnit = kUser + 2024;      // entry indexes of boxes 4238 and 4239
constexpr UINT kDispXY = kUser + 2025;        // wParam const double* X, lParam const double* Y
constexpr UINT kPrintSetupChx = kUser + 2030; // wParam non-zero: the layout changed
constexpr UINT kOpParam = kUser + 2035;       // wParam value code, lParam CKCmdPack*
constexpr UINT kMenuReDraw = kUser + 2036;    // lParam const RECT* in screen coordinates
constexpr UINT kFileOpen = kUser + 2050;      // the file-open hand-off
constexpr UINT kChkDocCount = kUser + 2070;   // posted by document new, open and close
constexpr UINT kLoadSymbMan = kUser + 2072;   // nothing
} // namespace zilmsg

// The command-UI object of the option exchange: Enable records the state (initially 0); the
// check, radio and text operations do nothing.
class CKCmdUI : public CCmdUI {
public:
    explicit CKCmdUI(UINT id) { m_nID = id; }
    void Enable(BOOL on = TRUE) override { m_nEnableState = on; }
    void SetCheck(int) override {}
    void SetRadio(BOOL) override {}
    void SetText(const QString&) override {}
    BOOL m_nEnableState = 0;
};

class CMainFrame : public CkExMDIFrameWnd, public tvui::CKBusTarget {
public:
    // The version stamp written at close.
    static constexpr int kVersion = 970301;
    // The change message of the tool bar manager.
    static constexpr UINT kToolbarChangeMessage = 0x0400 + 2000;

    CMainFrame();
    ~CMainFrame() override;

    // The last document that asked for a style update; a closed document clears it.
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
    // A zoom by a distance d zooms by the drawing's ratio to the power |d| / 120, in for d > 0.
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
    // The key manager's accelerator table, which the key filter translates keys through.
    CqnAccelTable* GetAccelTable() const override;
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

    // ---- WM_USER messages from the libraries (main_frame_user.cpp) ----
    // The hand-off file "sheetpeek.ini": only the one in the user's private temporary folder
    // is read; the command text a same-user peer of the hand-over socket sends to announce it.
    static constexpr char16_t kHandOffFile[] = u"sheetpeek.ini";
    static constexpr char16_t kHandOffCommand[] = u"[sheetpeek]";
    // The hand-off file's full path; empty when the private folder cannot be made safe.
    static QString ckGetHandOffPath();
    // Open documents above which the views free their off-screen pictures, and at or below
    // which they keep them again.
    static constexpr int kFreeOffDrawAbove = 50, kKeepOffDrawAtMost = 5;

    // The bus handler: dispatches the table below (0 for a message the frame does not handle).
    LRESULT OnBusMessage(const plat::BusMessage& message) override;

    // The work of the messages, shared with the in-place frame.
    static LRESULT DoGetBinPath(WPARAM wParam, LPARAM lParam);
    static LRESULT DoGetEnvPath(WPARAM wParam, LPARAM lParam);
    static LRESULT DoIsNeedCvt(WPARAM wParam, LPARAM lParam);
    static LRESULT DoGetCvtFromPiw(WPARAM wParam, LPARAM lParam);
    static LRESULT DoGetCvtToPiw(WPARAM wParam, LPARAM lParam);
    static LRESULT DoGetCvSXF2Piw(WPARAM wParam, LPARAM lParam);
    static LRESULT DoSetSXFFiles(WPARAM wParam, LPARAM lParam);
    // The conversion hand-off: the file to read for a source (append: an appended file).
    static LRESULT DoGetRefFnameL(WPARAM wParam, LPARAM lParam, int append);
    // The file to write for a target (a working file when the target needs conversion).
    static LRESULT DoGetRefFnameS(WPARAM wParam, LPARAM lParam, int append);
    // The kind word of the conversion failure box of a file kind (_ZilIsSupportedExtent).
    static QString ckCvtKindWord(int kind, int needsConversion);

    // The handlers of the frame.
    LRESULT OnTbarChg(WPARAM wParam, LPARAM lParam);
    LRESULT OnGetRefFnameL(WPARAM wParam, LPARAM lParam);
    LRESULT OnGetRefFnameS(WPARAM wParam, LPARAM lParam);
    LRESULT OnDispMsg(WPARAM wParam, LPARAM lParam);
    LRESULT OnDispCmd(WPARAM wParam, LPARAM lParam);
    LRESULT OnDispSCmd(WPARAM wParam, LPARAM lParam);
    LRESULT OnDispScale(WPARAM wParam, LPARAM lParam);
    LRESULT OnDispUnit(WPARAM wParam, LPARAM lParam);
    LRESULT OnDispXY(WPARAM wParam, LPARAM lParam);
    LRESULT OnPrintSetupChxMsg(WPARAM wParam, LPARAM lParam);
    LRESULT OnOpParam(WPARAM wParam, LPARAM lParam);
    LRESULT OnMenuReDraw(WPARAM wParam, LPARAM lParam);
    LRESULT OnFileOpenMsg(WPARAM wParam, LPARAM lParam);
    LRESULT OnChkDocCount(WPARAM wParam, LPARAM lParam);
    LRESULT OnLoadSymbMan(WPARAM wParam, LPARAM lParam);

    // SXF managed files: raster and figure files of SXF drawings, counted per user.
    struct SxfManaged {
        int32_t count = 0;
        int32_t keep = 0;
    };
    // Counts the path once more (a new path: count 1, keep 0).
    void ckSetManageSxfFiles(const QString& path);
    // A listed path is kept on disk at the end (keep flag 1); others are ignored.
    void ckSetSaveSxfRef(const QString& path);
    // Counts the path once less; at 0 and not kept the file is deleted and unlisted. Then the
    // path's folder is removed when empty. Files and folders are deleted only inside the SXF
    // working folders the program made.
    void ckDelManageSxfFiles(const QString& path);
    // Records a folder the program made for the files of an SXF drawing (the reader's
    // "<file>.Files" folder, a raster folder); only inside these are files deleted.
    void ckAddSxfWorkFolder(const QString& folder);
    // Whether the path lies inside a recorded working folder (canonical paths compared).
    BOOL ckIsInSxfWorkFolder(const QString& path) const;
    const QHash<QString, SxfManaged>& ckGetManageSxfFiles() const { return m_mapSxfFiles; }
    // Deletes every listed file that is not kept and empties the list (the frame's end).
    void ckDeleteUnkeptSxfFiles();

    // ---- opening (doc_open.cpp) ----

    // ---- saving (doc_save.cpp, doc_savecmd.cpp) ----

    // ---- opening from the application (app_open.cpp) ----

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

    // ---- WM_USER messages (main_frame_user.cpp) ----
    QHash<QString, SxfManaged> m_mapSxfFiles;
    // Canonical paths of the SXF working folders, each ending in '/'.
    QStringList m_sxfWorkFolders;
    // Records the SXF reader's "<file>.Files" folder of the last read as a working folder.
    void noteSxfReaderFolder();
};

// Sets CMainFrame::s_pLastDoc.
void _kSetMainFrameDoc(CZilDoc* doc);
