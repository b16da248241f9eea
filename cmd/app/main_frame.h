#pragma once
// The program's main window: menus and keys of its key manager, its bars, the stored window
// placement, closing with the drawings, dropped files, the wheel, tool tips of the outside
// commands, the keys of edit fields, and the frame's own commands (panes, navigation and
// dynamic-drag switches, style updates, help); the WM_USER messages the libraries send it
// over the message bus (main_frame_user.cpp).

#include "ui/frame/ex_frame.h"
#include "ui/frame/frame_bus.h"
#include "ui/frame/frame_msgs.h"

#include <QHash>
#include <QMenu>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class CDlgCustomize;
class CqnAccelTable;
class CZilDoc;
class CZilMenuKeys;
class CZilToolBars;

// Mouse-key flags of the wheel.
constexpr UINT MK_LBUTTON = 0x01, MK_RBUTTON = 0x02, MK_SHIFT = 0x04, MK_CONTROL = 0x08, MK_MBUTTON = 0x10;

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

    CMainFrame();
    ~CMainFrame() override;

    // The last document that asked for a style update; a closed document clears it.
    static CZilDoc* s_pLastDoc;

    // Creates the window: its geometry from the stored "WindowPos", the base's creation, the
    // main menu and the accelerator table of the key manager.
    BOOL LoadFrame(UINT resourceId = 300) override;
    int OnCreate() override;
    // The toolbars' button size, also as the process-wide setting the bars' pictures follow.
    void ChangeToolbarIcon(BOOL large) override;
    // Shows the frame with the stored placement (a hidden start stays hidden).
    void InitialShowWindow(UINT showCmd);
    void OnClose() override;

    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;
    // The frame's own commands and update handlers, after the active drawing window.
    BOOL OnFrameCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override;
    void OnMDIActivateChange(CkExMDIChildWnd* activated, CkExMDIChildWnd* deactivated) override;
    // The title: the active drawing window's and the program's name.
    void ckUpdateTitle();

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
    BOOL HtmlHelpW(DWORD data, UINT command) override;

    // ---- commands ----
    // The window menu: new window (57648), cascade (57650), tile (57652), arrange icons
    // (57649), and the open drawing windows listed at its end (kFirstWindowItem + i, the first
    // nine). The division of the active drawing (1431-1433) is the document's command.
    static constexpr UINT kFirstWindowItem = 0xFF00;
    static constexpr int kListedWindows = 9;
    void OnWindowNew();
    void OnWindowArrange();
    // Divides the drawing area between the active drawing's windows: 2, 3 or 4 of them, the
    // missing ones made anew.
    void OnWindowDivide(int count);
    // Puts the list of drawing windows at the end of the window menu.
    void ckFillWindowMenu(QMenu* menu);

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

    // ---- settings commands (doc_settings_frame.cpp) ----
    // 2021 the customise sheet, 2037 the menu settings, 2049 the maker's web page. The
    // property sheet of the active drawing is hidden while a sheet runs; afterwards the
    // program takes over the changed settings and every window redraws (2035).
    void OnSetCustmize();
    void OnSetOption();
    void OnExecUrl();
    void ckAddSettingsCommands(CKCmdMap& map);
    // What the sheets report (each from its pages). A runner may stand in for a sheet's modal
    // run and answer the button (tests).
    struct CustomizeResult {
        int button = IDCANCEL;
        int fontsChanged = 0, autosaveChanged = 0;
        int menuChoice = 0; // the system page's menu entry
    };
    struct MenuSettingsResult {
        int button = IDCANCEL;
        int keysChanged = 0;
        double activeAngle = 0.0; // the menu page's active angle
        // The menu page's direction mode, activation distance, guide and name display.
        int dirMode = 0, activeLen = 16, guide = 0, nameDisp = 0;
    };
    using CustomizeRunner = std::function<int(BOOL pages, CustomizeResult& result)>;
    using MenuSettingsRunner = std::function<int(CDlgCustomize& dialog, MenuSettingsResult& result)>;
    static CustomizeRunner s_customizeRunner;
    static MenuSettingsRunner s_menuSettingsRunner;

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

    // The work of the messages (typed payloads of ui/frame/frame_msgs.h).
    static LRESULT DoGetBinPath(zilmsg::GetBinPath& msg);
    static LRESULT DoGetEnvPath(QString& folder);
    // 1 when the file needs conversion before it is read.
    static LRESULT DoIsNeedCvt(const QString& path);
    static LRESULT DoGetCvtFromPiw(const zilmsg::GetCvtFromPiw& msg);
    static LRESULT DoGetCvtToPiw(const zilmsg::GetCvtToPiw& msg);
    static LRESULT DoGetCvSXF2Piw(const zilmsg::GetCvSXF2Piw& msg);
    static LRESULT DoSetSXFFiles(const zilmsg::SetSXFFiles& msg);
    // The conversion hand-off: the file to read for a source (append: an appended file).
    static LRESULT DoGetRefFnameL(zilmsg::GetRefFnameL& msg, int append);
    // The file to write for a target (a working file when the target needs conversion).
    static LRESULT DoGetRefFnameS(zilmsg::GetRefFnameS& msg, int append);
    // Installs what the database asks of the program when it reads files (db/core/file_hooks.h):
    // the file to read for a name, answered by the frame's hand-off (DoGetRefFnameL without a
    // frame), and the converter of foreign files (ConvertToPiw).
    static void ckInstallFileHooks();
    // The kind word of the conversion failure box of a file kind (_ZilIsSupportedExtent).
    static QString ckCvtKindWord(int kind, int needsConversion);

    // The handlers of the frame.
    LRESULT OnTbarChg(const zilmsg::TbarChg& msg);
    LRESULT OnGetRefFnameL(zilmsg::GetRefFnameL& msg);
    LRESULT OnGetRefFnameS(zilmsg::GetRefFnameS& msg);
    LRESULT OnDispMsg(const zilmsg::DispMsg& msg);
    LRESULT OnDispCmd(const zilmsg::DispCmd& msg);
    LRESULT OnDispSCmd(const zilmsg::DispSCmd& msg);
    LRESULT OnDispScale(const zilmsg::DispScale& msg);
    LRESULT OnDispUnit(const zilmsg::DispUnit& msg);
    LRESULT OnDispXY(const zilmsg::DispXY& msg);
    LRESULT OnPrintSetupChxMsg(const zilmsg::PrintSetupChx& msg);
    LRESULT OnOpParam(zilmsg::OpParam& msg);
    LRESULT OnMenuReDraw(const zilmsg::MenuReDraw& msg);
    LRESULT OnFileOpenMsg();
    LRESULT OnChkDocCount();
    LRESULT OnLoadSymbMan();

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

    // ---- autosave and temporary save (main_frame_autosave.cpp) ----
    // The timer of the temporary save.
    static constexpr UINT kAutoSaveTimer = 9999;
    // 2005: the first time, the autosave starts (kind-3 copies deleted, timer 9999 from
    // "SysAutoSvTime"/"SysAutoSvOn"); later, copies of drawings no longer open are dropped.
    void OnFileAutosaveChk();
    // 2002 and timer 9999: a kind-9 copy of every open drawing holding entities (title fields and
    // properties emptied for the copy and put back), then the timer re-armed.
    void OnFileSavetmp();
    void OnUpdateFileSavetmp(CCmdUI* cmdUI);
    // 2003: every kind-9 copy opened as a new drawing; an empty drawing active before is closed.
    void OnFileLoadtmp();
    void OnUpdateFileLoadtmp(CCmdUI* cmdUI);
    void DoAutoSaveStart();
    // The end: working files of kinds 0, 1 and 2 deleted (kind-9 copies stay).
    void DoAutoSaveEnd();
    void DoAutoSaveCheck();
    void DoTempSaveCheck();
    // The autosave interval in milliseconds (0: no timer).
    int ckGetAutoSaveInterval() const { return m_nAutoSaveInterval; }
    void OnTimer(UINT id) override;
    void ckAddAutoSaveCommands(CKCmdMap& map);
    // Set once the autosave started (its end runs when the frame goes).
    BOOL m_bAutoSaveStarted = FALSE;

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
    // The window menus whose list is kept up to date as they open.
    QList<QPointer<QMenu>> m_windowMenus;
    void watchWindowMenus(QMenu* bar);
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
