#pragma once
// The program's application: the library's application with the program's own start-up steps
// (sockets first, the partner-folder switch last), its document class, its splash box and its
// about command.

#include "cmd/app/app.h"

// The program module's framework state.
struct CDudavUdaModuleState {
    // Cleared when the partner folder exists.
    BOOL m_bSetAmbientActCtx = TRUE;
};
CDudavUdaModuleState& duGetModuleState();

class CDudavUdaApp : public CZilApp {
public:
    CDudavUdaApp();
    ~CDudavUdaApp() override;

    // Sockets (message 11100 and FALSE when they fail), the library's start-up, then the
    // partner-folder switch.
    BOOL InitInstance() override;
    // Documents of the program's own class.
    CZilDocTemplate* NewMultiDocTemplate(UINT resourceId) override;
    // The splash box, created modeless and not shown; null when it cannot be created.
    QDialog* CreateLogoDialog(QWidget* parent) override;
    // The about command (57664) beside the library's commands.
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;
    // Shows the about box modally.
    void OnAppAbout();
    // FALSE while clients hold automation objects: the main window only hides, and the program
    // ends with the last object.
    BOOL CanExitApp() override;

    // "berro/partbrdg" in the user's data folder; empty when that folder is unknown.
    static QString ckPartnerFolderPath();
    // The partner path exists and is a folder (an unreadable one counts as absent).
    static BOOL ckHasPartnerFolder();

private:
    CKCmdMap m_aboutMap;
};
