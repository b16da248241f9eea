#pragma once
// The application object of the drawing program: start-up (InitInstance) and shut-down
// (ExitInstance), the hand-over to a running instance, the registry root, the printer and the
// shell registration, the drawing template and the main frame.

#include "cmd/app/child_frame.h"
#include "cmd/app/instance_link.h"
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

class CMainFrame;
class CZilDoc;
class CZilDocTemplate;
class QDialog;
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

    // Opening files and new drawings (the least of the opening rules: a drawing window).
    virtual CZilDoc* OpenDocumentFile(const QString& path);
    void OnFileNew();
    // Runs a shell command text "[verb(args)]": open, print, new. FALSE for others.
    virtual BOOL OnDDECommand(const QString& command);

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
    int ckGetWheelExec() const { return m_nWheelExec; }
    void ckSetWheelExec(int value) { m_nWheelExec = value; }
    // "EnDDrag": dynamic drag on.
    int ckGetEnDynamicDrag() const { return m_bEnDynamicDrag; }
    void ckSetEnDynamicDrag(int on) { m_bEnDynamicDrag = on; }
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
    void ckFreeOfflineBMP(CZilViewBase*) override {}
    void ckRestorePropSheet(CZilDocBase*) override {}
    void ckOnActivateDoc(CZilDocBase*, BOOL) override {}
    void ckOnFileUpdate(CZilDocBase*, int) override {}
    void ckShowModifiedMark(CZilDocBase* doc, BOOL on) override;
    BOOL ckCloseFrame(CZilDocBase* doc, CZilChildFrame* frame) override;

protected:
    // Loads the command-id table (start-up step 17); tests make it fail.
    virtual int ckLoadIdTable();
    // Creates the main frame (start-up step 30); null on failure.
    virtual CMainFrame* ckCreateMainFrame();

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
    // The application's own commands and update handlers, built on first use.
    CKCmdMap m_cmdMap;
    BOOL m_bCmdMapBuilt = FALSE;
    int m_bPrinting = 0;
    int m_nWheelExec = 0;
    int m_bEnDynamicDrag = 1;
    int m_bBlockSelMode = 0;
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
};

// The application object, null when none exists.
CZilApp* ckGetZilApp();
