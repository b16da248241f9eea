#pragma once
// The application object of the drawing program: start-up (InitInstance) and shut-down
// (ExitInstance), the hand-over to a running instance, the registry root, the printer and the
// shell registration, the drawing template and the main frame; the services over the open
// documents (enumeration, command broadcasts, automation waits) and the routing of keys and
// the wheel before dispatch.

#include "cmd/app/child_frame.h"
#include "cmd/app/instance_link.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/app/printer_query.h"
#include "db/geom/mvar.h"
#include "ui/frame/ex_app.h"
#include "ui/settings/profile_cust_tbar.h"
#include "ui/settings/profile_drag_menu.h"
#include "ui/settings/profile_id_info.h"
#include "ui/settings/profile_menu_key.h"
#include "ui/settings/profile_small.h"

#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>
#include <vector>

class CKOperate;
class CMainFrame;
class CZilDoc;
class CZilDocTemplate;
class CZilView;
class CZlBase;
class CZlEntGrp;
class QDialog;
class QEvent;
class QEventLoop;
class QObject;
class QWidget;

// One quick button of the status bar.
struct QBtnInfo {
    char16_t label[3] = {};   // one-character caption and its terminator
    char16_t name[257] = {};  // tool-tip text
    int32_t colorIndex = 0;   // index into the quick-button colour tables
    int32_t commandId = -1;   // -1: no command
};

// The parsed command line (the framework's CCommandLineInfo).
struct CZilCommandLineInfo {
    enum ShellCommand { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, FileNothing };
    ShellCommand m_nShellCommand = FileNew;
    QString m_strFileName;
    QString m_strPrinterName;
    BOOL m_bRunEmbedded = FALSE;
    BOOL m_bRunAutomated = FALSE;
    BOOL m_bShowSplash = TRUE;

    // Switches "/p", "/pt" (printer name follows the file), "/dde", "/Embedding",
    // "/Automation" (also with "-"); the first other argument names the file.
    void ParseCommandLine(const QStringList& arguments);
    // The command the running instance gets for it: "[open(\"f\")]", "[print(\"f\")]",
    // "[new]", or empty (come forward).
    QString ckHandOverCommand() const;
};

class CZilApp : public CkExWinApp, public CZilChildFrameLink {
public:
    // The main frame's window class names.
    static QString m_lpszZilMainClassName;

    CZilApp();
    ~CZilApp() override;
    CZilApp(const CZilApp&) = delete;
    CZilApp& operator=(const CZilApp&) = delete;

    // The arguments after the program name (QCoreApplication::arguments() without the first
    // when never set).
    void ckSetArguments(const QStringList& arguments) { m_arguments = arguments; m_bArgumentsSet = true; }

    BOOL InitInstance() override;
    int ExitInstance() override;
    // InitInstance answered FALSE because a running instance took the shell command.
    BOOL ckIsHandedOver() const { return m_bHandedOver; }

    // A running instance exists (and, with activate, was asked to come forward).
    int _kIsZilOnExe(BOOL activate);
    void ckSetAndCheckRegistryProfile();
    // The install folder of the outside solid modeller; empty when it is not installed.
    static QString ckGetSNPath();
    // The desktop entry and MIME types of the drawings, and the "New" action.
    void RegisterShellFileTypes();
    void setRegNewFile(const QString& extension);

    // The drawing template of the given menu resource.
    virtual CZilDocTemplate* NewMultiDocTemplate(UINT resourceId);
    // The splash box; none.
    virtual QDialog* CreateLogoDialog(QWidget* parent);

    // ---- the splash box during start-up (app.cpp) ----
    // The start-up's clock in milliseconds: a steady clock unless a test sets its own (an
    // empty function restores it). The box stays until more than 5000 ms of it have passed
    // since the box was shown.
    void ckSetSplashClock(std::function<qint64()> clock) { m_splashClock = std::move(clock); }
    // Makes the box (CreateLogoDialog without a parent), centres it on the screen, brings it
    // to the top, shows and paints it at once and notes the time; null when none was made.
    QDialog* ckShowSplash();
    // Processes events while the box exists until more than 5000 ms have passed since it was
    // shown.
    void ckWaitSplash(QDialog* splash);

    BOOL SaveAllModified() override;
    void CloseAllDocuments(BOOL endSession) override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

    CZilDocTemplate* ckGetDocTemplate() const { return m_pDocTemplate.get(); }
    CMainFrame* ckGetMainFrame() const;
    const QBtnInfo* ckGetQBtnInfo(int index) const;
    void ckSetPrinting(int on) { m_bPrinting = on; }
    int ckGetPrinting() const { return m_bPrinting; }
    int ckGetKeySw() const { return m_bKeySw; }
    // "SwWheelExe": how the wheel zooms and scrolls.
    int ckGetWheelExec() const { return _CKMVar::sm_nWheelExec; }
    void ckSetWheelExec(int value) { _CKMVar::sm_nWheelExec = value; }
    // "EnDDrag": dynamic drag on.
    int ckGetEnDynamicDrag() const { return _CKMVar::sm_bEnDynamicDrag; }
    void ckSetEnDynamicDrag(int on) { _CKMVar::sm_bEnDynamicDrag = on; }
    int ckIsOldSettingConverted() const { return m_bOldSettingConverted; }
    void ckSetOldSettingConverted(int on) { m_bOldSettingConverted = on; }
    int ckIsDragMenuOn() const { return m_bDragMenu; }
    CkProfileIdInfo* ckGetIdInfo() { return &m_idInfo; }
    CkProfileOutsideCmd* ckGetOutsideCmd() { return &m_outsideCmd; }
    CkProfileMenuKey* ckGetMenuKeyProfile() { return &m_menuKey; }
    const CZilCommandLineInfo& ckGetCommandLine() const { return m_cmdInfo; }
    QString ckGetHelpFile() const { return m_strHelpFile; }
    QString ckGetRegistryKey() const { return m_strRegistryKey; }
    int ckIs3DExportAvailable() const { return m_b3DExport; }

    // ---- the drawing windows' link ----
    int& ckChildFrameCounter() override { return m_nChildFrameCounter; }
    int ckGetDocumentCount() override;
    BOOL ckIsCustomizing(CZilDocBase* doc) override;
    BOOL ckIsFreeOffDrawBmp() override { return FALSE; }
    // These pass the call on to the document or the view (app_docs.cpp); nothing is embedded
    // in another program, so the container update does nothing.
    void ckFreeOfflineBMP(CZilViewBase* view) override;
    void ckRestorePropSheet(CZilDocBase* doc) override;
    void ckOnActivateDoc(CZilDocBase* doc, BOOL activate) override;
    void ckOnFileUpdate(CZilDocBase* doc, int mode) override;
    void ckShowModifiedMark(CZilDocBase* doc, BOOL on) override;
    BOOL ckCloseFrame(CZilDocBase* doc, CZilChildFrame* frame) override;

    // ---- documents, broadcasts and automation waits (app_docs.cpp) ----
    // The open documents of the drawing template, in its order.
    int ckGetDocCn() const;
    // Null when the index is out of range.
    CZilDoc* ckGetDocument(int index) const;
    // -1 when the document is not open.
    int ckGetDocIndex(const CZilDoc* doc) const;
    int ckIsValidZilDoc(const CZilDoc* doc) const;
    // 1 when the operation is the current operation of an open document and belongs to it.
    int ckIsValidOpe(const CKOperate* ope) const;
    // The source operation of the first other document whose current operation runs the
    // command; null when none.
    CKOperate* ckGetOperateSrc(UINT id, const CZilDoc* excluded) const;
    // The first open document with this path, compared without regard to case.
    CZilDoc* ckGetSamePathDoc(const QString& path) const;

    // Starts the command in every document but the active one, then (includeActive) in the
    // active one, each with the origin as source document. The number of documents reached.
    int ckNewOpCommand(UINT id, CZilDoc* origin, CZilDoc* active, int includeActive, UINT autoFlags);
    // Every document but the origin gets the view as its operation view.
    void ckSetOtherDocOpeView(CZilDoc* origin, CZilView* view);
    // Every document gets the source as operation source document.
    void ckChxAllOpeDocSrc(CZilDoc* source);
    // Every other document, then the document itself, hands the parent command back.
    void OnOpeCommandParent(CZilDoc* doc);
    void ckOpeCommandEx(int code, CZilDoc* doc);

    // Runs the command for an automation caller and waits (a nested event loop) until its
    // operation ends: 1 completed, 0 cancelled or the application quits, 2 ended without a
    // result (also at once when no operation started), else the operation's own value.
    int ckRunOpeCmdActiveX(UINT id, CZilDoc* origin, CZilDoc* active, UINT autoFlags);
    // Each wait has its own running flag and result, so a nested wait leaves the outer alone.
    // Opens a wait (running, result 2) and answers its number (> 0); the caller starts the
    // operation and then loops with ckLoopOpeCmdActiveX.
    int ckBeginAutoWait();
    // Runs the event loop until the wait ends (0 or a closed number: the innermost open wait)
    // and closes it; its result, or 0 when the application quits during the wait.
    int ckLoopOpeCmdActiveX(int wait = 0);
    // The innermost wait still running, 0 when none. Operations started for an automation
    // caller keep this number and end that wait.
    int ckCurrentAutoWait() const;
    int ckIsAutoRunning(int wait) const;
    // The result so far (2 until set); 0 for an unknown wait.
    int ckGetAutoResult(int wait) const;
    void ckSetAutoResult(int wait, int result);
    // Sets the result and clears the running flag: the wait returns.
    void ckEndAutoWait(int wait, int result);
    // Clears the running flag only (the result stays).
    void ckClearAutoRunning(int wait);
    // Idle processing between events of the waits' loop: TRUE asks for another call.
    virtual BOOL OnIdle(int count);

    // Child documents in a new untitled drawing window; 0 on failure. Their document halves
    // are not built yet: they report failure.
    int ckOpenParamFile(const QString& path, int symbol);
    int ckOpenPatternFile(const QString& path, CZilDoc* source);
    int ckOpenSymbolFile(const QString& path, CZilDoc* source);

    // The application's printer after refreshing its selection without asking; none when no
    // printer exists.
    std::optional<tvprint::PrinterFacts> ckGetDevMode() const;
    // The selected printer's name (empty: the system default).
    QString ckGetDevName() const;
    // Print setup (57606) through the platform's printer dialog hook.
    void OnFilePrintSetup();
    // The shell's print and print-to (view_print.cpp): the drawing opened, printed directly
    // (on the named printer for this print alone) and closed; TRUE when it printed.
    BOOL ckShellPrint(const QString& path, const QString& printer);
    // Copies the quick-button record of index 0-7 and answers 1; else 0, out unchanged.
    int ckGetQBtnInfo(int index, QBtnInfo* out) const;

    // ---- opening files (app_open.cpp) ----
    // 57600: a new drawing, its window placed (the stored "ChildWindowPos" show command for
    // the first drawing) and zoomed to the whole drawing.
    void OnFileNew();
    // The same for callers: the new active document, null when none was made.
    CZilDoc* ckNewDocment();
    // 57601: the drawings chosen in the open dialog.
    void OnFileOpen();
    // Opens the file, or (empty path) the drawings chosen in the open dialog, one after the
    // other; a failure stops the list. Every file passes the password check. The number of
    // documents opened.
    int DoFileOpen(const QString& path);
    // The single entry for opening one file: null while a command is locked, when the password
    // is wrong or cancelled, or when nothing was opened. Symbol files (".syd") are appended
    // into a new drawing; DXF and DWG files may open one drawing per paper-space layout.
    virtual CZilDoc* OpenDocumentFile(const QString& path);
    // Appends a symbol or older-kind file into a new drawing (no symbol entity stays after a
    // ".syd" or ".syw" file); the new, possibly empty document, null when none was made.
    CZilDoc* ckDocmentAddOpen(const QString& path);
    // The paper-space layouts of a DXF or DWG file when the DXF parameters ask for PAPER and
    // ACAD: one drawing per chosen layout. 1 done (result the last document opened, or null:
    // the caller opens the file normally), 0 failure.
    int DoDxfOpenSelPaperSpaceLayout(const QString& path, CZilDoc*& result);
    // The drawing name of one layout: the file's folder and base name, "_", the layout name
    // (characters a file name cannot hold in their full-width forms) and the file's extension.
    static QString ckGetLayoutDocPath(const QString& path, const QString& layout);
    // The working parameter file of the layout choice, beside the DXF parameter file.
    static QString ckGetLayoutPrmPath(const QString& dxfParamPath);
    // Deletes every symbol entity of the group; the others keep their order, the counts and
    // the extent are rebuilt. The number deleted.
    static int ckDeleteSymbEnts(CZlEntGrp* grp);

    // Recent files (57616-57631), kept in the profile section "Recent File List" ("File1"...).
    // An entry that no longer exists shows 3034 and is removed; TRUE.
    BOOL OnOpenRecentFile(UINT id);
    // Fills the recent-file items for the first item; all greyed while a command is locked.
    void ckOnUpdateRecentFileMenu(CCmdUI* cmdUI);
    // Removes the first entry equal to the path: 1, or 0 when none.
    int ckRemoveRecentFile(const QString& path);
    // The path becomes the first entry (an equal entry moves up); at most 8 entries.
    void AddToRecentFileList(const QString& path);
    const QStringList& ckGetRecentFiles();
    // 2006: closes all drawings once every modified one was saved or discarded.
    void OnFileCloseall();
    // Runs a shell command text "[verb(args)]": open, print, new. "open" keeps the interactive
    // flag, every other verb runs with it 0. FALSE for an unknown form or verb.
    virtual BOOL OnDDECommand(const QString& command);
    int ckIsInteractive() const { return m_bInteractive; }
    // The help topic of a help request, then the frame's help.
    void WinHelpInternal(DWORD data, UINT command) override;
    // The topic a help request shows: attribute dialog open, the outside commands, the command
    // input bar and drawing menu (the active operation's command, mode for 1335), fixed rows.
    static DWORD ckMapHelpTopic(DWORD data, int attrDialog, UINT opCommand, int opMode);
    void ckSetAttrDialog(int open) { m_bAttrDialog = open; }
    // The application's file commands and update handlers (57601, 57616-57631, 2006); TRUE
    // when handled.
    BOOL ckOnOpenCmdMsg(UINT id, int code, CCmdUI* cmdUI);

    // ---- remembered command parameters (doc_cmd.cpp) ----
    // One record per command (first match wins); saved in "Command.Val".
    std::vector<CKCmdPrmValue>& ckGetCmdPrmList() { return m_cmdPrmList; }
    std::vector<CKCmdPrmValue> m_cmdPrmList;
    // "Command.Val" of the style folder (cmd_param_file.cpp): loading appends its records to
    // the list; saving writes the list whole and empties it (FALSE, list kept, when the file
    // cannot be written).
    void ckLoadCmdParamValue();
    BOOL ckSaveCmdParamValue();

    // ---- key and wheel routing (app_keys.cpp) ----
    // The steps before dispatch of one event of the UI thread (an application event filter
    // installed by the constructor): TRUE when handled and not dispatched further.
    virtual BOOL PreTranslateMessage(QObject* target, QEvent* event);
    // 4 Alt, else 2 Ctrl, else 1 Shift, else 0.
    static int ckModifierCode(Qt::KeyboardModifiers modifiers);
    // Installs the filter on the QApplication again, so that it runs before filters installed
    // since (the main frame's); nothing without a QApplication.
    void ckInstallKeyFilter();

    // ---- direction menus of the views (read by view_input.cpp) ----
    // The drag-menu switch, the eight-direction switch, the activation distance (pixels), the
    // guide switch and the name-display switch.
    void ckSetDragMenuOn(int on) { m_bDragMenu = on; }
    int ckGetPopMenuDir() const { return m_nPopMenuDir; }
    void ckSetPopMenuDir(int eight) { m_nPopMenuDir = eight; }
    int ckGetPopMenuActiveLen() const { return m_nPopMenuActiveLen; }
    void ckSetPopMenuActiveLen(int pixels) { m_nPopMenuActiveLen = pixels; }
    int ckGetPopMenuGuide() const { return m_nPopMenuGuide; }
    void ckSetPopMenuGuide(int on) { m_nPopMenuGuide = on; }
    int ckGetPopMenuNameDisp() const { return m_nPopMenuNameDisp; }
    void ckSetPopMenuNameDisp(int on) { m_nPopMenuNameDisp = on; }

protected:
    // Loads the command-id table (start-up step 17); tests make it fail.
    virtual int ckLoadIdTable();
    // Creates the main frame (start-up step 30); null on failure.
    virtual CMainFrame* ckCreateMainFrame();
    // Reads a symbol or older-kind file into the database at (0, 0), scale 1, angle 0
    // (CZlBase::ckAppend; old-version files through ckAppendOldV). Above 0 when entities were
    // read.
    virtual int ckAppendFile(CZlBase* base, const QString& path);

private:
    void readCustomizeValues();
    void rereadAfterEnvironment();
    void applyColourContrast(int background, bool copyAux);
    void readPointModeOptions();
    void readApplicationOptions();
    void fillQuickButtons();
    void selectStoredPrinter();
    BOOL processShellCommand();
    void onHandOver(const QString& command);

    int m_nChildFrameCounter = 0;
    CkProfileIdInfo m_idInfo;
    CkProfileCustTbar m_custTbar;
    CkProfileOutsideCmd m_outsideCmd;
    CkProfileMenuKey m_menuKey;
    CkProfileDragMenu m_dragMenu;
    int m_bDragMenu = 0;
    int m_bInteractive = 1;
    int m_bAttrDialog = 0;
    int m_b3DExport = 0;
    int m_nPopMenuDir = 0, m_nPopMenuActiveLen = 0, m_nPopMenuGuide = 0, m_nPopMenuNameDisp = 0;
    std::array<QBtnInfo, 8> m_qbtn{};
    int m_bKeySw = 0;
    int m_bOldSettingConverted = 0;
    // The start-up got as far as the remembered command parameters: exit saves them.
    int m_bCmdParamStarted = 0;
    // The application's own commands and update handlers, built on first use.
    CKCmdMap m_cmdMap;
    BOOL m_bCmdMapBuilt = FALSE;
    int m_bPrinting = 0;
    int m_nBackground = 0;
    BOOL m_bSettingsRead = FALSE;
    BOOL m_bHistoryLoaded = FALSE;

    QStringList m_arguments;
    bool m_bArgumentsSet = false;
    CZilCommandLineInfo m_cmdInfo;
    QString m_strRegistryKey;
    QString m_strHelpFile;
    BOOL m_bHandedOver = FALSE;
    BOOL m_bTempStarted = FALSE;
    std::unique_ptr<CZilInstanceLink> m_pLink;
    std::unique_ptr<CZilDocTemplate> m_pDocTemplate;

    // ---- automation waits (app_docs.cpp) ----
    struct AutoWait {
        int id = 0;
        int running = 1;
        int result = 2;
        QEventLoop* loop = nullptr;
    };
    AutoWait* findAutoWait(int wait);
    const AutoWait* findAutoWait(int wait) const;
    std::vector<AutoWait> m_autoWaits; // innermost last
    int m_nNextAutoWait = 1;

    // ---- key and wheel routing (app_keys.cpp) ----
    std::unique_ptr<QObject> m_pKeyFilter;

    // ---- the splash box during start-up (app.cpp) ----
    std::function<qint64()> m_splashClock;
    qint64 m_nSplashShown = 0;

    // ---- opening files (app_open.cpp) ----
    // The earlier drawing is closed (2007 to its first view) when it holds no entity.
    void closeIfEmpty(CZilDoc* before);
    // The document's window is placed with the show command (none: not placed); with zoom,
    // 1401 (zoom all) goes to it.
    void placeWindow(CZilDoc* doc, int place, UINT showCmd, int zoom);
    // The DXF parameters ask for the layout choice (PAPER and ACAD).
    static int isLayoutChoice();
    void loadRecentFiles();
    void saveRecentFiles();
    QStringList m_recentFiles;
    BOOL m_bRecentLoaded = FALSE;
};

// The application object, null when none exists.
CZilApp* ckGetZilApp();

// The active document's command lock; 0 when no document is active.
int _kIsCmdLocked();
// The GUI answer of the print-setup hook (the page-setup dialog of the application's printer),
// installed when no handler is.
void installPrintSetupGuiHandler();
// The kind of child document being made (0 none, 1 parametric picture, 2 parametric symbol,
// 3 pattern); set only while a child-document opener creates its document.
int _kGetOpenChildKind();
