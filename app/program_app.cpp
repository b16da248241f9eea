/*
 * Wraps the library's application with the program's own start-up, document class, dialogs and
 * exit rule. InitInstance stops at a failure of the sockets or of the library's start-up, while a
 * failed automation registration is ignored. It also turns user control on, which CanExitApp turns
 * off again when a close is refused.
 */
#include "app/program_app.h"

#include "app/automation_app.h"
#include "app/automation_bus.h"
#include "app/automation_factories.h"
#include "app/logo_dialogs.h"
#include "app/program_doc.h"
#include "app/program_res.h"
#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc_template.h"
#include "platform/msgbox.h"
#include "platform/net_startup.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <memory>

// The state is a function-local static, built at the first call, so callers do not depend on
// static initialisation order.
CDudavUdaModuleState& duGetModuleState() {
    static CDudavUdaModuleState state;
    return state;
}

CDudavUdaApp::CDudavUdaApp() {
    m_aboutMap.OnCommand(ID_APP_ABOUT, [this] { OnAppAbout(); });
}

CDudavUdaApp::~CDudavUdaApp() = default;

BOOL CDudavUdaApp::InitInstance() {
    // The user controls a program's life until closing it while clients hold objects.
    duOleSetUserCtrl(TRUE);
    if (!plat::netStartup()) {
        plat::messageBox(duLoadString(IDS_SOCKETS_INIT_FAILED), MB_OK);
        return FALSE;
    }
    if (!CZilApp::InitInstance()) return FALSE;
    // Clients reach the automation classes through the session bus; without one the program
    // runs alone.
    CDudavUdaClassFactory::RegisterAll();
    if (ckHasPartnerFolder()) duGetModuleState().m_bSetAmbientActCtx = FALSE;
    return TRUE;
}

QString CDudavUdaApp::ckPartnerFolderPath() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Without this test an empty location would give a path relative to the working directory.
    if (data.isEmpty()) return {};
    return QDir(data).filePath(QStringLiteral("berro/partbrdg"));
}

BOOL CDudavUdaApp::ckHasPartnerFolder() {
    const QString path = ckPartnerFolderPath();
    // A plain file at that path does not count; a symbolic link to a folder does.
    return !path.isEmpty() && QFileInfo(path).isDir();
}

CZilDocTemplate* CDudavUdaApp::NewMultiDocTemplate(UINT resourceId) {
    return new CZilDocTemplate(resourceId, [] { return new CDudavUdaDoc; });
}

QDialog* CDudavUdaApp::CreateLogoDialog(QWidget* parent) {
    auto box = std::make_unique<CDlgZilLogo>(parent);
    // When Create fails, the unique_ptr deletes the box; on success release() hands it on
    // undeleted.
    if (!box->Create(parent)) return nullptr;
    return box.release();
}

BOOL CDudavUdaApp::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (m_aboutMap.Dispatch(id, code, cmdUI)) return TRUE;
    return CZilApp::OnCmdMsg(id, code, cmdUI);
}

BOOL CDudavUdaApp::CanExitApp() {
    // Both counts must be zero: with no locks but one bridge handle left, the exit is still
    // refused.
    if (duOleLockCount() == 0 && CDudavUdaBusBridge::instance().ckHandleCount() == 0) return TRUE;
    duOleSetUserCtrl(FALSE);
    return FALSE;
}

void CDudavUdaApp::OnAppAbout() {
    CDlgZilAbout about;
    about.DoModal();
}
