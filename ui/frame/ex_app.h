#pragma once
// The application base: one object per program, beside the QApplication. It is the last command
// target of the road, keeps the main window and the workspace section of the registry profile
// (section "Workspace" by default), and saves and loads the frame state with the look.

#include "ui/frame/cmd_target.h"

#include <QString>
#include <QStringList>
#include <QStringView>

class CkExMDIFrameWnd;
class QWidget;

class CkExWinApp : public CKCmdTarget {
public:
    // Becomes the program's application object (AfxGetApp).
    CkExWinApp();
    ~CkExWinApp() override;
    CkExWinApp(const CkExWinApp&) = delete;
    CkExWinApp& operator=(const CkExWinApp&) = delete;

    // The application object, null while none exists.
    static CkExWinApp* AfxGetApp();
    // Qt's own texts (file dialogs, standard buttons, context menus of edits) in Japanese, from
    // Qt's translations of the installed Qt; false when they are not installed. The translator
    // is the application's child named kQtTranslator.
    static bool LoadQtTranslations();
    static constexpr const char* kQtTranslator = "tvanQtTranslations";

    // Start-up; FALSE ends the program. The base does nothing and answers TRUE.
    virtual BOOL InitInstance();
    // Shut-down; the exit code. The base answers 0.
    virtual int ExitInstance();
    // The framework's message loop (QApplication::exec) followed by ExitInstance; the exit code.
    virtual int Run();

    // The frame state of the workspace section: the base restores the frame's bar and dock
    // layout stored by SaveState. TRUE when a stored state was applied.
    virtual BOOL LoadState(QStringView section, CkExMDIFrameWnd* frame);
    // Stores the main window's look (when it is a CkExMDIFrameWnd) and the frame's bar and dock
    // layout under the workspace section. TRUE on success.
    virtual BOOL SaveState(QStringView section, CkExMDIFrameWnd* frame);
    // Base behaviour: nothing to reload, TRUE.
    virtual BOOL ReloadWindowPlacement(CkExMDIFrameWnd* frame);
    // Shows a help context: the base hands it to the main frame's HtmlHelpW.
    virtual void WinHelpInternal(DWORD data, UINT command);

    // ---- workspace sections (the whole bar state under another section name) ----
    // The registry path of the workspace section of a name.
    QString GetToolbarStateSectionPath(const QString& section) const;
    // Saves the main frame's whole workspace under the section (FALSE for an empty name, the
    // current section's name or no main frame of ours).
    BOOL SaveToolbarState(const QString& section);
    // Replaces the workspace by the one saved under the section (refused as for saving).
    BOOL LoadToolbarState(const QString& section);
    // Deletes the section with everything below it.
    void RemoveToolbarState(const QString& section);
    // The workspace to and from section "ToolBarState" of an ini file (through the section
    // "Workspace_Temp"); a relative name is in the style folder.
    BOOL SaveToolbarStateToIniFile(const QString& path);
    BOOL LoadToolbarStateFromIniFile(const QString& path);
    // Shows again every visible floating tool bar that is not a group bar.
    void EnsureFloatingToolbarVisible();

    // The workspace section name ("Workspace" unless changed).
    QString GetRegistryBase() const { return m_strRegSection; }
    void SetRegistryBase(const QString& section) { m_strRegSection = section; }
    // The registry path of the workspace section (below HKEY_CURRENT_USER): the application
    // profile's key, the section name, a backslash, then addition (a backslash follows a
    // non-empty addition).
    QString GetRegSectionPath(QStringView addition = {}) const;

    // The main window (AfxGetMainWnd); setting it also sets tvui::setMainWindow.
    QWidget* GetMainWnd() const;
    void SetMainWnd(QWidget* w);

    // The command-line switches of the framework: the program was started for embedding or
    // automation ("/Embedding", "-Embedding", "/Automation", "-Automation", any case).
    static BOOL RunEmbeddedOrAutomated(const QStringList& arguments);

    // Before the main frame closes: asks about every unsaved document; FALSE cancels the
    // close. The base has no documents of its own and answers TRUE; the application's class
    // asks its documents.
    virtual BOOL SaveAllModified();
    // Closes every document without asking: the base closes every drawing window of the main
    // frame for good.
    virtual void CloseAllDocuments(BOOL endSession);
    // Whether the program may end when its main window closes: the base answers TRUE; a program
    // whose objects clients still hold answers FALSE, and its main window hides instead.
    virtual BOOL CanExitApp();
    // The main window has closed for good: the message loop of Run ends. Other windows closing
    // (message boxes, dialogs) never end the program.
    void OnMainWindowClosed();

    // The application's handlers: the base's exit command (57665) closes the main window.
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

private:
    QString m_strRegSection = QStringLiteral("Workspace");
    bool m_bInRun = false;
};

// The application object (null while none exists).
inline CkExWinApp* AfxGetApp() { return CkExWinApp::AfxGetApp(); }
