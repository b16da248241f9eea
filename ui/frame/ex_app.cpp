#include "ui/frame/ex_app.h"

#include "platform/registry.h"
#include "ui/frame/ex_frame.h"
#include "ui/frame/ex_group_bar.h"
#include "ui/frame/ex_toolbar_mgr.h"
#include "ui/settings/app_profile.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QMainWindow>

namespace {
CkExWinApp* g_app = nullptr;
const QString kFrameState = QStringLiteral("FrameState");
} // namespace

CkExWinApp::CkExWinApp() { g_app = this; }

CkExWinApp::~CkExWinApp() {
    if (g_app == this) g_app = nullptr;
}

CkExWinApp* CkExWinApp::AfxGetApp() { return g_app; }

bool CkExWinApp::LoadQtTranslations() {
    if (!qApp) return false;
    // One translator, a child of the application named kQtTranslator; a second call keeps it.
    if (qApp->findChild<QTranslator*>(kQtTranslator, Qt::FindDirectChildrenOnly)) return true;
    auto* t = new QTranslator(qApp);
    t->setObjectName(kQtTranslator);
    if (!t->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qt"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    return true;
}

BOOL CkExWinApp::InitInstance() {
    // The program's life follows its main window (and the clients' objects), not the last
    // window closed: a message box closed while the main window is hidden must not end it.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    return TRUE;
}

int CkExWinApp::ExitInstance() { return 0; }

int CkExWinApp::Run() {
    m_bInRun = true;
    const int code = qApp ? QApplication::exec() : 0;
    m_bInRun = false;
    const int exitCode = ExitInstance();
    return code != 0 ? code : exitCode;
}

QString CkExWinApp::GetRegSectionPath(QStringView addition) const {
    QString path = CkAppProfile::current()->sectionPath(m_strRegSection) + u'\\';
    if (!addition.isEmpty()) path += addition.toString() + u'\\';
    return path;
}

BOOL CkExWinApp::LoadState(QStringView section, CkExMDIFrameWnd* frame) {
    if (!frame) return FALSE;
    // The section stays the application's for the whole call: the bars read under it.
    const QString saved = m_strRegSection;
    if (!section.isEmpty()) m_strRegSection = section.toString();
    const QString path = GetRegSectionPath();
    const QString name = m_strRegSection;
    plat::RegKey key;
    const bool stored = key.open(plat::RegRoot::CurrentUser, path);
    // The user popup bars first (group buttons of the other bars open them), the user tool
    // bars, the bars' buttons, then the outside programs' pictures.
    CkExToolBarManager* manager = frame->GetToolbarManager();
    if (!manager) manager = CkExToolBarManager::GetToolbarManager();
    if (manager) {
        manager->LoadUserPopupBarState();
        if (stored) {
            manager->LoadUserToolBars(name);
            for (int i = 0; i < manager->GetToolbarCount(); ++i)
                if (CkExMFCToolBar* bar = manager->GetToolBar_idx(i); bar && !CkExToolBarManager::IsUserToolBar(bar))
                    bar->LoadState(name);
        }
        manager->PrepareOutCmdImages();
    }
    m_strRegSection = saved;
    if (!stored) return FALSE;
    const std::optional<QByteArray> state = key.queryBinary(kFrameState);
    return (state && frame->restoreState(*state)) ? TRUE : FALSE;
}

BOOL CkExWinApp::SaveState(QStringView section, CkExMDIFrameWnd* frame) {
    const QString saved = m_strRegSection;
    if (!section.isEmpty()) m_strRegSection = section.toString();
    if (auto* main = dynamic_cast<CkExMDIFrameWnd*>(GetMainWnd())) main->WriteAppLook(-1);
    const QString path = GetRegSectionPath();
    const QString name = m_strRegSection;
    BOOL result = FALSE;
    // Every bar's values reach the registry file in one write.
    plat::RegWriteHold hold;
    plat::RegKey key;
    if (frame && key.create(plat::RegRoot::CurrentUser, path)) {
        // Every bar's buttons (the user popup bars among them), then the user tool bars.
        CkExToolBarManager* manager = frame->GetToolbarManager();
        if (!manager) manager = CkExToolBarManager::GetToolbarManager();
        if (manager) {
            for (int i = 0; i < manager->GetToolbarCount(); ++i)
                if (CkExMFCToolBar* bar = manager->GetToolBar_idx(i);
                    bar && !(CkExToolBarManager::IsUserToolBar(bar) && !dynamic_cast<CkExMFCGroupToolBar*>(bar)))
                    bar->SaveState(name);
            manager->SaveUserPopupBarState();
        }
        result = key.setBinary(kFrameState, frame->saveState()) ? TRUE : FALSE;
    }
    key.close();
    if (!hold.release()) result = FALSE;
    m_strRegSection = saved;
    return result;
}

BOOL CkExWinApp::ReloadWindowPlacement(CkExMDIFrameWnd*) { return TRUE; }

void CkExWinApp::WinHelpInternal(DWORD data, UINT command) {
    if (auto* frame = dynamic_cast<CkExMDIFrameWnd*>(tvui::mainWindow())) frame->HtmlHelpW(data, command);
}

QWidget* CkExWinApp::GetMainWnd() const { return tvui::mainWindow(); }

void CkExWinApp::SetMainWnd(QWidget* w) { tvui::setMainWindow(w); }

BOOL CkExWinApp::RunEmbeddedOrAutomated(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a.size() < 2 || (a[0] != u'/' && a[0] != u'-')) continue;
        const QStringView flag = QStringView(a).mid(1);
        if (flag.compare(u"Embedding", Qt::CaseInsensitive) == 0 || flag.compare(u"Automation", Qt::CaseInsensitive) == 0)
            return TRUE;
    }
    return FALSE;
}

BOOL CkExWinApp::SaveAllModified() { return TRUE; }

BOOL CkExWinApp::CanExitApp() { return TRUE; }

void CkExWinApp::OnMainWindowClosed() {
    // Queued: the close event finishes first.
    if (m_bInRun && qApp) QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void CkExWinApp::CloseAllDocuments(BOOL) {
    if (auto* frame = dynamic_cast<CkExMDIFrameWnd*>(GetMainWnd())) frame->DestroyAllChildren();
}

BOOL CkExWinApp::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    // Exit closes the main window as its close button does (the unsaved drawings are asked
    // about there).
    if (id != ID_APP_EXIT || code != CN_COMMAND) return FALSE;
    if (!cmdUI)
        if (QWidget* main = GetMainWnd()) main->close();
    return TRUE;
}
