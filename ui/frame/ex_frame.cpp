/*
 * Implements the MDI main frame on QMainWindow and its drawing windows on QMdiSubWindow. A command
 * enters at OnCommand and travels through OnCmdMsg from the active drawing window (its view, then
 * its document) to the frame and last to the application object. Command states are refreshed when
 * a menu shows and, for the bars, by a zero-interval timer that RequestIdleUpdate starts. Closing
 * runs from closeEvent through OnClose, and the m_bDestroyed flags mark a window that is finished
 * while its Qt object still exists. Bars and docks are found by walking the child widgets, and
 * lookups by id go through a cache that watches the application's events.
 */
#include "ui/frame/ex_frame.h"

#include "db/core/doc_base.h"
#include "db/core/view_base.h"
#include "platform/registry.h"
#include "ui/frame/app_look.h"
#include "ui/frame/ex_app.h"
#include "ui/frame/ex_bars.h"
#include "ui/frame/ex_toolbar_mgr.h"
#include "ui/frame/key_accel.h"
#include "ui/frame/windows_dialog.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/kit_modal.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QChildEvent>
#include <QDynamicPropertyChangeEvent>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMenu>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QThread>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <map>
#include <utility>

namespace {

const QString kLastState = QStringLiteral("LastState");
const QString kAppLook = QStringLiteral("AppLook");

// GetRegSectionPath ends in a backslash, so the key name is simply appended. Without an
// application object the path is the bare key name below HKEY_CURRENT_USER.
QString appLookKeyPath() {
    const CkExWinApp* app = AfxGetApp();
    return (app ? app->GetRegSectionPath() : QString()) + kLastState;
}

bool isPane(const QWidget* w) {
    return qobject_cast<const QToolBar*>(w) || qobject_cast<const QDockWidget*>(w) ||
           qobject_cast<const QStatusBar*>(w) || qobject_cast<const QMenuBar*>(w);
}

// The panes of a frame in creation order: tool bars, dock widgets, status bar and menu bar
// below it, not inside its MDI area.
void collectPanes(const QWidget* w, QList<QWidget*>& out) {
    for (QObject* o : w->children()) {
        auto* child = qobject_cast<QWidget*>(o);
        if (!child || qobject_cast<QMdiArea*>(child)) continue;
        if (isPane(child)) out.append(child);
        // A separate window such as a dialog is not entered, because its bars are its own. A
        // floating tool bar or dock widget is a window too, but as a pane it is listed and
        // searched all the same.
        if (!child->isWindow() || isPane(child)) collectPanes(child, out);
    }
}

QList<QWidget*> panesOf(const QWidget* frame) {
    QList<QWidget*> panes;
    if (frame) collectPanes(frame, panes);
    return panes;
}

// The first pane in the order of collectPanes that match accepts; the walk stops there.
template <class Match> QWidget* firstPane(const QWidget* w, const Match& match) {
    // The filters mirror those of collectPanes. Change both together, or the lookups and the lists
    // made by panesOf disagree about what belongs to the frame.
    for (QObject* o : w->children()) {
        auto* child = qobject_cast<QWidget*>(o);
        if (!child || qobject_cast<QMdiArea*>(child)) continue;
        const bool pane = isPane(child);
        if (pane && match(child)) return child;
        if (!child->isWindow() || pane)
            if (QWidget* found = firstPane(child, match)) return found;
    }
    return nullptr;
}

// The panes found by GetPane, kept until a widget is added anywhere, an object is removed or
// reparented, or an id changes (any of which may change what the walk finds): the walk over
// every widget of the frame runs on each idle update of the bars otherwise.
class PaneCache : public QObject {
public:
    static PaneCache& instance() {
        // The cache is a child of the application and dies with it. The QPointer then reads null,
        // so a later application object gets a fresh cache instead of a dangling one.
        static QPointer<PaneCache> cache;
        if (!cache) {
            cache = new PaneCache;
            cache->setParent(qApp); // goes with the application
            qApp->installEventFilter(cache);
        }
        return *cache;
    }
    // The pane of the frame with the id, through find when it is not kept.
    template <class Find> QWidget* lookUp(const QWidget* frame, UINT id, const Find& find) {
        const auto key = std::make_pair(frame, id);
        // A kept entry counts if it recorded that no pane has the id, or if its pane still lives.
        // An entry that had a pane but now holds null means the widget was deleted, so the walk
        // runs again. Keeping misses matters as well: an id without a pane would otherwise cost a
        // full walk on each lookup.
        if (const auto it = m_panes.find(key); it != m_panes.end() && (!it->second.hadPane || it->second.pane))
            return it->second.pane.data();
        QWidget* pane = find();
        m_panes[key] = Entry{pane, pane != nullptr};
        return pane;
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
        case QEvent::ChildAdded:
            // The child may still be under construction here, so a cast to QToolBar could fail;
            // isWidgetType already answers correctly. New actions, timers and layouts cannot be
            // panes and leave the cache alone.
            if (static_cast<QChildEvent*>(e)->child()->isWidgetType()) m_panes.clear();
            break;
        case QEvent::ChildRemoved:
        case QEvent::ParentChange:
            // A removed object may already be partly destroyed, so its type is not asked and the
            // cache is dropped in each case.
            m_panes.clear();
            break;
        case QEvent::DynamicPropertyChange:
            // The control id is kept in a dynamic property, so a change of id arrives as this
            // event. Other properties have no influence on the lookup.
            if (static_cast<QDynamicPropertyChangeEvent*>(e)->propertyName() == tvui::DlgCtrlIDPropertyName())
                m_panes.clear();
            break;
        default:
            break;
        }
        // The filter only watches. Returning true would swallow the event for the whole
        // application.
        return false;
    }

private:
    struct Entry {
        QPointer<QWidget> pane;
        bool hadPane = false;
    };
    std::map<std::pair<const QWidget*, UINT>, Entry> m_panes;
};

// An id other than left, right or bottom falls to the top. dockAreaOf has to keep the same mapping
// so that a tool bar and a dock widget docked with one id land on the same side.
Qt::ToolBarArea barAreaOf(UINT dockBarId) {
    switch (dockBarId) {
    case AFX_IDW_DOCKBAR_LEFT:
        return Qt::LeftToolBarArea;
    case AFX_IDW_DOCKBAR_RIGHT:
        return Qt::RightToolBarArea;
    case AFX_IDW_DOCKBAR_BOTTOM:
        return Qt::BottomToolBarArea;
    default:
        return Qt::TopToolBarArea;
    }
}

Qt::DockWidgetArea dockAreaOf(UINT dockBarId) {
    switch (dockBarId) {
    case AFX_IDW_DOCKBAR_LEFT:
        return Qt::LeftDockWidgetArea;
    case AFX_IDW_DOCKBAR_RIGHT:
        return Qt::RightDockWidgetArea;
    case AFX_IDW_DOCKBAR_BOTTOM:
        return Qt::BottomDockWidgetArea;
    default:
        return Qt::TopDockWidgetArea;
    }
}

// Masks out the bits that are not about size. From maximised and active to maximised alone both
// sides reduce to maximised, so the answer is false; from maximised to minimised it is true.
bool sizeStateChanged(const QWindowStateChangeEvent* e, Qt::WindowStates now) {
    constexpr Qt::WindowStates sizeStates = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
    return (e->oldState() & sizeStates) != (now & sizeStates);
}

bool menuHasId(const QMenu* menu, UINT id) {
    for (const QAction* a : menu->actions())
        if (UINT(tvui::GetDlgCtrlID(a)) == id) return true;
    return false;
}

} // namespace

// ---- CkExMDIFrameWnd ----

CkExMDIFrameWnd::CkExMDIFrameWnd(QWidget* parent) : QMainWindow(parent), CKWnd(this) {
    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setViewMode(QMdiArea::SubWindowView);
    setCentralWidget(m_mdiArea);
    // The signal's own argument is dropped, since it may be null when the area merely loses the
    // activation. The handler asks MDIGetActive, which still finds the last active window then.
    QObject::connect(m_mdiArea, &QMdiArea::subWindowActivated, this, [this] { onSubWindowActivated(); });
    // Menus are windows of their own and their events do not pass through the frame. Filtering the
    // whole application lets eventFilter see them show and receive F1.
    if (qApp) qApp->installEventFilter(this);
    m_idleTimer = new QTimer(this);
    // Single shot with interval 0 fires once when control is back in the event loop, so several
    // requests made during one command merge into one update.
    m_idleTimer->setSingleShot(true);
    m_idleTimer->setInterval(0);
    QObject::connect(m_idleTimer, &QTimer::timeout, this, [this] { OnIdleUpdateCmdUI(); });
}

CkExMDIFrameWnd::~CkExMDIFrameWnd() {
    if (qApp) qApp->removeEventFilter(this);
    // The base destructor deletes the drawing windows, which would report activations to a
    // frame that is no longer one.
    QObject::disconnect(m_mdiArea, nullptr, this, nullptr);
    m_idleTimer->stop();
}

BOOL CkExMDIFrameWnd::LoadFrame(UINT) {
    // The look is applied on each call, before the test for a frame already created. A repeated
    // call therefore refreshes the look and returns TRUE without creating anything again.
    m_nAppLook = StartLook(ReadAppLook(), QCoreApplication::arguments());
    ChangeAppLook(m_nAppLook, FALSE);
    if (m_bCreated) return TRUE;
    // On failure m_bCreated stays unset, so no workspace is loaded and a later call would run
    // OnCreate again.
    if (OnCreate() == -1) return FALSE;
    m_bCreated = TRUE;
    // The stored workspace of the frame's bars (contents, user and popup bars, docking): only
    // a frame whose creation made its toolbar manager has bars to restore.
    if (CkExWinApp* app = AfxGetApp(); app && GetToolbarManager()) app->LoadState({}, this);
    return TRUE;
}

int CkExMDIFrameWnd::OnCreate() {
    // No tabbed MDI groups: drawing windows are windows.
    m_mdiArea->setViewMode(QMdiArea::SubWindowView);
    // A frame without a menu bar is a normal case and reports success; only -1 makes LoadFrame
    // fail.
    if (!m_bUseMenuBar) return 0;
    if (!m_wndMenuBar) m_wndMenuBar = new CkExMFCMenuBar(this);
    m_wndMenuBar->EnableCustomize(FALSE);
    m_wndMenuBar->SetMasked(TRUE);
    m_wndMenuBar->SetPermament(TRUE);
    setMenuBar(m_wndMenuBar);
    return 0;
}

void CkExMDIFrameWnd::MDICascade(QMdiArea* area) {
    if (!area) return;
    QMdiSubWindow* active = area->currentSubWindow();
    QList<QMdiSubWindow*> order;
    for (QMdiSubWindow* w : area->subWindowList(QMdiArea::CreationOrder))
        if (!w->isHidden() && !w->isMinimized() && w != active) order.append(w);
    // The active window goes last: each window is raised in turn, so the last one ends on top.
    // Hidden and minimised windows take no place in the cascade.
    if (active && !active->isHidden() && !active->isMinimized()) order.append(active);
    if (order.isEmpty()) return;
    const QSize room = area->viewport()->size();
    QStyleOptionTitleBar bar;
    bar.initFrom(order.front());
    // The step is one title bar height, so each caption stays readable above the next window. The
    // floor of 8 keeps the windows apart if the style reports a smaller height.
    const int step = std::max(8, order.front()->style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, order.front()));
    for (int i = 0, at = 0; i < order.size(); ++i, ++at) {
        QMdiSubWindow* w = order[i];
        if (w->isMaximized()) w->showNormal();
        const QSize min = w->minimumSizeHint().expandedTo(w->minimumSize());
        // Two thirds of the area, but at least the window's minimum and at most the area. In an
        // area 900 wide a window gets 600; with a minimum of 700 it gets 700, and with a minimum
        // of 1000 it gets 900.
        const int width = std::min(room.width(), std::max(room.width() * 2 / 3, min.width()));
        const int height = std::min(room.height(), std::max(room.height() * 2 / 3, min.height()));
        // Back to the corner when the next step would leave the area.
        if (at > 0 && (at * step + width > room.width() || at * step + height > room.height())) at = 0;
        // Example: an area of 900 x 600 with step 30 gives windows of 600 x 400. Position 6 ends
        // at 180 + 400 = 580 and fits; position 7 would end at 610, so the eighth window starts in
        // the corner again and the ninth continues one step from it.
        w->setGeometry(at * step, at * step, width, height);
        w->raise();
    }
    // Raising changes the stacking but is no activation, so the active window is made active
    // again. It is last in the list only if it was neither hidden nor minimised.
    if (active && order.back() == active) area->setActiveSubWindow(active);
}

CkExMDIChildWnd* CkExMDIFrameWnd::MDIGetActive() const {
    // The current window is returned without a test for a hidden or destroyed one, so a caller
    // that cares has to ask IsDestroyed, as onSubWindowActivated does.
    if (auto* current = dynamic_cast<CkExMDIChildWnd*>(m_mdiArea->currentSubWindow())) return current;
    // Until the frame's window is first activated (no window manager yet, or the focus
    // elsewhere) the area names no current child: the one activated last is still the active
    // drawing window.
    const QList<QMdiSubWindow*> order = m_mdiArea->subWindowList(QMdiArea::ActivationHistoryOrder);
    // The history lists the latest activation last, hence the walk from the end. Hidden windows
    // are passed over, among them those DestroyWindow has already hidden.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (auto* child = dynamic_cast<CkExMDIChildWnd*>(*it); child && !child->isHidden()) return child;
    return nullptr;
}

QWidget* CkExMDIFrameWnd::GetActiveViewWidget() const {
    CkExMDIChildWnd* child = MDIGetActive();
    return child ? child->GetActiveViewWidget() : nullptr;
}

CZilDocBase* CkExMDIFrameWnd::GetActiveDocument() const {
    CkExMDIChildWnd* child = MDIGetActive();
    return child ? child->GetActiveDocument() : nullptr;
}

// A missing key and a missing value both give look 0.
int CkExMDIFrameWnd::ReadAppLook() {
    plat::RegKey key;
    if (!key.open(plat::RegRoot::CurrentUser, appLookKeyPath())) return 0;
    return int(key.queryDword(kAppLook).value_or(0));
}

// Look 11 is exchanged for 2 when the program was started for embedding or automation. Stored 11
// with "/Embedding" gives 2, stored 11 without a switch stays 11, and stored 5 stays 5 either way.
int CkExMDIFrameWnd::StartLook(int stored, const QStringList& arguments) {
    return (stored == 11 && CkExWinApp::RunEmbeddedOrAutomated(arguments)) ? 2 : stored;
}

void CkExMDIFrameWnd::WriteAppLook(int look) {
    // -1 stands for the look in use, which is how SaveState asks for it to be stored.
    if (look == -1) look = m_nAppLook;
    plat::RegKey key;
    const QString path = appLookKeyPath();
    // An existing key is opened first and created only when that fails. If both fail the look is
    // silently not stored.
    if (!key.open(plat::RegRoot::CurrentUser, path) && !key.create(plat::RegRoot::CurrentUser, path)) return;
    key.setDword(kAppLook, DWORD(look));
}

void CkExMDIFrameWnd::ChangeAppLook(int look, BOOL redraw) {
    // The look that ApplyAppLook returns is kept, so m_nAppLook need not equal the argument.
    m_nAppLook = tvui::ApplyAppLook(look);
    if (GetToolbarManager()) CkExMFCToolBar::OnChangeVisualManagerEx(nullptr);
    if (!redraw) return;
    if (layout()) layout()->activate();
    update();
    for (QWidget* pane : panesOf(this)) pane->update();
}

void CkExMDIFrameWnd::ChangeToolbarIcon(BOOL large) {
    // The managers' bars share one picture set in two sizes.
    if (GetToolbarManager() || !CkExToolBarManager::Managers().empty()) {
        CkExMFCToolBar::SetLargeIconsEx(large);
        return;
    }
    const int size = large ? 32 : 16;
    // Reached only when no toolbar manager exists in the process: each bar then gets its icon size
    // directly, 32 or 16 pixels.
    for (QWidget* pane : panesOf(this))
        if (auto* bar = qobject_cast<QToolBar*>(pane)) bar->setIconSize(QSize(size, size));
}

// The base frame has no manager. A class that owns one overrides this; restoring the workspace in
// LoadFrame and the tool-tip texts depend on it.
CkExToolBarManager* CkExMDIFrameWnd::GetToolbarManager() { return nullptr; }

namespace {
// The frame's own answer comes first, then a registered manager that names this frame as its
// window. A manager can thus be found even when GetToolbarManager is not overridden.
CkExToolBarManager* managerOfFrame(CkExMDIFrameWnd* frame) {
    if (CkExToolBarManager* m = frame->GetToolbarManager()) return m;
    for (CkExToolBarManager* m : CkExToolBarManager::Managers())
        if (m->GetFrameWnd() == frame) return m;
    return nullptr;
}
} // namespace

CkExMFCToolBar* CkExMDIFrameWnd::OnToolbarCreateNew(const QString& name) {
    CkExToolBarManager* manager = managerOfFrame(this);
    CkExMFCToolBar* bar = manager && !name.isEmpty() ? manager->CreateNewToolBar(name, FALSE) : nullptr;
    if (bar) bar->raise();
    return bar;
}

BOOL CkExMDIFrameWnd::OnToolbarDelete(CkExMFCToolBar* bar) {
    CkExToolBarManager* manager = managerOfFrame(this);
    // A negative index means the bar belongs to another manager. Built-in bars are refused as
    // well, so only user bars of this frame can be deleted.
    if (!bar || !manager || manager->GetToolbarIndex(bar) < 0 || !CkExToolBarManager::IsUserToolBar(bar)) return FALSE;
    return manager->RemoveBar(bar, TRUE);
}

void CkExMDIFrameWnd::RedrawAllPane(int) {
    ++m_nRedrawAllPane;
    for (QWidget* pane : panesOf(this)) {
        auto* bar = qobject_cast<QToolBar*>(pane);
        // repaint draws at once, while the update of the frame below is queued. Vertical and
        // hidden bars are left out.
        if (bar && bar->orientation() == Qt::Horizontal && bar->isVisible()) bar->repaint();
    }
    update();
}

QStatusBar* CkExMDIFrameWnd::GetStatusBar() const {
    // The static_cast is valid because the test accepts nothing but a QStatusBar. Unlike
    // QMainWindow::statusBar, this creates no bar when there is none and returns null.
    return static_cast<QStatusBar*>(firstPane(this, [](QWidget* w) { return qobject_cast<QStatusBar*>(w) != nullptr; }));
}

// ---- panes ----

QWidget* CkExMDIFrameWnd::GetPane(QWidget* frame, UINT id) {
    if (!frame) return nullptr;
    // The cache has no lock and is cleared by events of the application's thread, so a call from
    // another thread, or one without an application, walks the widgets directly.
    if (!qApp || QThread::currentThread() != qApp->thread())
        return firstPane(frame, [id](QWidget* w) { return UINT(tvui::GetDlgCtrlID(w)) == id; });
    return PaneCache::instance().lookUp(frame, id, [frame, id] {
        return firstPane(frame, [id](QWidget* w) { return UINT(tvui::GetDlgCtrlID(w)) == id; });
    });
}

BOOL CkExMDIFrameWnd::IsPaneVisible(QWidget* frame, UINT id) {
    const QWidget* pane = GetPane(frame, id);
    // isHidden tells whether the pane itself was hidden. isVisible would also be false while the
    // frame is not shown, and a toggle would then go the wrong way.
    return (pane && !pane->isHidden()) ? TRUE : FALSE;
}

void CkExMDIFrameWnd::ShowPane(QWidget* frame, UINT id, int show) {
    QWidget* pane = GetPane(frame, id);
    if (!pane) return;
    // -1 toggles: a pane that is not hidden gets 0, a hidden one gets 1.
    if (show == -1) show = IsPaneVisible(frame, id) ? 0 : 1;
    ShowPane(frame, pane, show, FALSE, FALSE);
}

void CkExMDIFrameWnd::ShowPane(QWidget* frame, QWidget* pane, BOOL show, BOOL, BOOL activate) {
    if (!frame || !pane) return;
    pane->setVisible(show != 0);
    if (show && activate) pane->raise();
}

BOOL CkExMDIFrameWnd::EnableDocking(QWidget* frame, DWORD alignment) {
    auto* main = qobject_cast<QMainWindow*>(frame);
    if (!main) return FALSE;
    // The alignment does not restrict the sides; the call only allows nested docks. A frame that
    // is no QMainWindow gets FALSE.
    main->setDockOptions(main->dockOptions() | QMainWindow::AllowNestedDocks);
    (void)alignment;
    return TRUE;
}

// Docking panes do not hide themselves at the frame's edges here.
BOOL CkExMDIFrameWnd::EnableAutoHidePanes(QWidget*, DWORD) { return FALSE; }

void CkExMDIFrameWnd::DockPane(QWidget* frame, QWidget* pane, UINT dockBarId, const RECT*) {
    auto* main = qobject_cast<QMainWindow*>(frame);
    if (!main || !pane) return;
    // The id picks just the side; the rectangle is not used. A pane that is neither a tool bar nor
    // a dock widget is left where it is.
    if (auto* bar = qobject_cast<QToolBar*>(pane)) main->addToolBar(barAreaOf(dockBarId), bar);
    else if (auto* dock = qobject_cast<QDockWidget*>(pane)) main->addDockWidget(dockAreaOf(dockBarId), dock);
}

void CkExMDIFrameWnd::InitUserToolbars(QWidget* frame, const QString& regEntry, UINT firstId, UINT lastId) {
    auto* f = dynamic_cast<CkExMDIFrameWnd*>(frame);
    if (!f) return;
    f->m_strUserToolbarsEntry = regEntry;
    f->m_uUserToolbarsFirst = firstId;
    f->m_uUserToolbarsLast = lastId;
}

void CkExMDIFrameWnd::EnablePaneMenu(QWidget* frame, BOOL enable, UINT customizeCmd, const QString& customizeLabel,
                                     UINT viewToolbarsMenuEntryId, BOOL contextMenuToolbarsOnly,
                                     BOOL viewMenuToolbarsOnly) {
    auto* f = dynamic_cast<CkExMDIFrameWnd*>(frame);
    if (!f) return;
    // Only stored here. createPopupMenu reads the context menu's values, while UpdateMenuCmdUI and
    // OnInitMenuPopup read the view menu's id; the two toolbars-only flags are separate, so each
    // menu can list different panes.
    f->m_bPaneMenu = enable ? TRUE : FALSE;
    f->m_uPaneMenuCustomizeCmd = customizeCmd;
    f->m_strPaneMenuCustomizeLabel = customizeLabel;
    f->m_bPaneMenuToolbarsOnly = contextMenuToolbarsOnly;
    f->m_uViewToolbarsMenuId = viewToolbarsMenuEntryId;
    f->m_bViewMenuToolbarsOnly = viewMenuToolbarsOnly;
}

void CkExMDIFrameWnd::EnableFullScreenMode(QWidget* frame, UINT cmdId) {
    if (auto* f = dynamic_cast<CkExMDIFrameWnd*>(frame)) f->m_uFullScreenCmd = cmdId;
}

void CkExMDIFrameWnd::BuildPanesMenu(QMenu* menu, BOOL toolbarsOnly) {
    if (!menu) return;
    // This also removes the entry whose id marked the menu as the panes menu. The callers
    // therefore remember the menu in m_hPanesMenu and recognise it by that the next time.
    menu->clear();
    for (QWidget* pane : panesOf(this)) {
        const bool bar = qobject_cast<QToolBar*>(pane) != nullptr;
        const bool dock = qobject_cast<QDockWidget*>(pane) != nullptr;
        // Status and menu bars are never offered, dock widgets only when not restricted to tool
        // bars, and a pane without a title is left out because the entry would have no text.
        if (!(bar || (dock && !toolbarsOnly)) || pane->windowTitle().isEmpty()) continue;
        QAction* a = menu->addAction(pane->windowTitle());
        a->setCheckable(true);
        a->setChecked(!pane->isHidden());
        QPointer<QWidget> guard(pane);
        // The pane is the connection's context, so deleting the pane while the menu still exists
        // also ends the connection.
        QObject::connect(a, &QAction::triggered, pane, [this, guard](bool on) {
            if (guard) ShowPane(this, guard, on ? TRUE : FALSE, FALSE, FALSE);
        });
    }
}

QMenu* CkExMDIFrameWnd::createPopupMenu() {
    // QMainWindow calls this for its context menu; null means that no menu appears.
    if (!m_bPaneMenu) return nullptr;
    auto* menu = new QMenu(this);
    BuildPanesMenu(menu, m_bPaneMenuToolbarsOnly);
    if (m_uPaneMenuCustomizeCmd != 0) {
        menu->addSeparator();
        tvui::SetCmdAction(menu->addAction(m_strPaneMenuCustomizeLabel), int(m_uPaneMenuCustomizeCmd));
    }
    return menu;
}

// ---- command road ----

BOOL CkExMDIFrameWnd::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    // The active drawing window is asked first, so it can take over even the full-screen and help
    // commands below. The first TRUE ends the road.
    if (CkExMDIChildWnd* child = MDIGetActive(); child && child->OnCmdMsg(id, code, cmdUI)) return TRUE;
    if (code == CN_COMMAND && (id == ID_VIEW_FULLSCREEN || id == ID_WINDOW_MANAGER)) {
        // With a cmdUI the caller only learns that the command is handled here; nothing is run.
        if (!cmdUI) {
            if (id == ID_VIEW_FULLSCREEN) OnViewFullScreen();
            else OnWindowManager();
        }
        return TRUE;
    }
    if (code == CN_COMMAND && (id == ID_HELP || id == ID_CONTEXT_HELP)) {
        if (!cmdUI) {
            if (id == ID_HELP) OnHelp();
            else OnContextHelp();
        }
        return TRUE;
    }
    if (OnFrameCmdMsg(id, code, cmdUI)) return TRUE;
    if (CkExWinApp* app = AfxGetApp(); app && app->OnCmdMsg(id, code, cmdUI)) return TRUE;
    return FALSE;
}

BOOL CkExMDIFrameWnd::OnCommand(UINT id, UINT code, QWidget* control) {
    // In help mode a command gives its help instead of running.
    if (m_nHelpMode == 1 && code == 0 && id != ID_CONTEXT_HELP && id != ID_HELP) {
        // The help context of a command is its id plus 0x10000: the exit command 57665 gives 65536
        // + 57665 = 123201. The two help commands are exempt above, so they still work in help
        // mode.
        endHelpMode(0x10000 + id);
        return TRUE;
    }
    if (!control && code == 0) {
        // A command that became disabled since its item was last updated is not run.
        CCmdUI state(nullptr, id);
        // Only commands without a control and with code 0 come here; control notifications skip
        // the check. The state is asked along the same road the command will take.
        OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state);
        // Both flags are needed: a command whose enabled state nobody set goes on and runs. The
        // disabled one answers TRUE, so the caller does not look for another handler.
        if (state.m_bEnableChanged && !state.m_bEnabled) return TRUE;
        // A command changes state: the commands' state is brought up to date afterwards.
        RequestIdleUpdate();
    }
    // The update is requested before the command runs, but its timer fires only when events are
    // processed, so it normally sees the state the command leaves behind.
    return CKWnd::OnCommand(id, code, control);
}

void CkExMDIFrameWnd::RequestIdleUpdate() {
    // A timer already running is not restarted, so a steady stream of requests cannot keep putting
    // the update off.
    if (!m_bDestroyed && !m_idleTimer->isActive()) m_idleTimer->start();
}

BOOL CkExMDIFrameWnd::IsIdleUpdatePending() const { return m_idleTimer->isActive() ? TRUE : FALSE; }

void CkExMDIFrameWnd::OnIdleUpdateCmdUI() {
    // m_bInIdle stops a second run from starting inside the first, should an update handler
    // process events. An invisible frame has nothing to show and skips the walk.
    if (m_bInIdle || m_bDestroyed || !isVisible()) return;
    m_bInIdle = true;
    ++m_nIdleUpdates;
    for (QWidget* pane : panesOf(this)) {
        if (!pane->isVisible()) continue;
        if (qobject_cast<QToolBar*>(pane) || qobject_cast<QMenuBar*>(pane)) {
            // Only the entries on the bars themselves are updated here. The entries inside a menu
            // get their state when it shows, through UpdateMenuCmdUI.
            for (QAction* a : pane->actions())
                if (a->isVisible()) tvui::UpdateCmdAction(this, a, m_bAutoMenuEnable);
        }
    }
    m_bInIdle = false;
}

void CkExMDIFrameWnd::UpdateMenuCmdUI(QMenu* menu) {
    if (!menu) return;
    OnInitMenuPopup(menu, 0, FALSE);
    // With the menu bar the framework rebuilds the panes menu itself.
    if (m_bUseMenuBar && (menu == m_hPanesMenu || (m_uViewToolbarsMenuId && menuHasId(menu, m_uViewToolbarsMenuId)))) {
        BuildPanesMenu(menu, m_bViewMenuToolbarsOnly);
        m_hPanesMenu = menu;
    }
    // Comes after the rebuilding, so that freshly added entries are updated too.
    for (QAction* a : menu->actions())
        if (a->isVisible()) tvui::UpdateCmdAction(this, a, m_bAutoMenuEnable);
}

// ---- messages ----

void CkExMDIFrameWnd::OnInitMenuPopup(QMenu* menu, UINT, BOOL) {
    if (m_bUseMenuBar || !menu) return;
    if (menu == m_hPanesMenu || (m_uViewToolbarsMenuId != 0 && menuHasId(menu, m_uViewToolbarsMenuId))) {
        BuildPanesMenu(menu, m_bViewMenuToolbarsOnly);
        m_hPanesMenu = menu;
    }
}

bool CkExMDIFrameWnd::eventFilter(QObject* watched, QEvent* event) {
    const auto ours = [this](const QMenu* menu) {
        // The main window claims every menu, even one without a parent. Another frame claims only
        // menus whose chain of parents leads to it.
        bool mine = tvui::mainWindow() == this;
        for (QWidget* p = menu->parentWidget(); p && !mine; p = p->parentWidget()) mine = p == this;
        return mine;
    };
    // Help mode sees events before the other handling and can consume them, for instance a click
    // that should give help instead of acting.
    if (m_nHelpMode == 1 && processHelpEvent(watched, event)) return true;
    if (event->type() == QEvent::Show) {
        // A menu a control runs for itself (a colour or line-type list, an edit's mode menu)
        // holds the control's own item numbers, not commands: the frame leaves it alone.
        if (auto* menu = qobject_cast<QMenu*>(watched); menu && ours(menu) && !tvui::IsOwnersChoiceMenu(menu)) {
            UpdateMenuCmdUI(menu);
            RequestIdleUpdate();
        }
    } else if (event->type() == QEvent::KeyPress && m_nHelpMode == 0) {
        // F1 on an open menu: the menu keeps its keys, so the frame hears it here, then the
        // help request Windows sends after the same F1.
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* menu = qobject_cast<QMenu*>(watched);
        // The keypad flag is tolerated, but F1 with Shift, Ctrl or Alt is left to the menu.
        if (menu && ours(menu) && key->key() == Qt::Key_F1 && !(key->modifiers() & ~Qt::KeypadModifier)) {
            OnCommand(ID_HELP, 0, nullptr);
            OnHelpInfo();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

BOOL CkExMDIFrameWnd::IsKeyWindowOf(const QWidget* widget) const {
    const QWidget* window = widget ? widget->window() : nullptr;
    if (!window) return FALSE;
    if (window == this) return TRUE;
    // Floating tool windows of the frame (bars, sheets); menus and dialogs keep their keys.
    if (window->windowType() != Qt::Tool) return FALSE;
    // The parent chain crosses window borders, so a tool window opened by another tool window of
    // the frame counts as well.
    for (const QWidget* p = window->parentWidget(); p; p = p->parentWidget())
        if (p == this) return TRUE;
    return FALSE;
}

BOOL CkExMDIFrameWnd::PreTranslateKey(const QKeyEvent* event) {
    if (!event || event->type() != QEvent::KeyPress || m_bDestroyed) return FALSE;
    // Escape leaves help mode before any table sees it.
    if (m_nHelpMode == 1 && event->key() == Qt::Key_Escape) {
        ExitHelpMode();
        return TRUE;
    }
    // The table comes before the fixed keys, so an entry in it can give F1, Ctrl+F4 or Ctrl+F6
    // another meaning.
    if (tvui::TranslateAccelerator(this, GetAccelTable(), event)) return TRUE;
    // The drawing windows' own keys, as the system's MDI keys.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // The help keys when the table has none: F1 help, Shift+F1 help mode.
    if (event->key() == Qt::Key_F1 && (mods == Qt::NoModifier || mods == Qt::ShiftModifier)) {
        OnCommand(mods == Qt::ShiftModifier ? ID_CONTEXT_HELP : ID_HELP, 0, nullptr);
        return TRUE;
    }
    CkExMDIChildWnd* child = MDIGetActive();
    if (event->key() == Qt::Key_F4 && mods == Qt::ControlModifier) {
        // With no drawing window open the key is reported as unused, so the caller can pass it on.
        if (!child) return FALSE;
        child->close();
        return TRUE;
    }
    if (event->key() == Qt::Key_F6 && (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier))) {
        if (!child) return FALSE;
        if (mods & Qt::ShiftModifier) m_mdiArea->activatePreviousSubWindow();
        else m_mdiArea->activateNextSubWindow();
        return TRUE;
    }
    return FALSE;
}

void CkExMDIFrameWnd::DestroyAllChildren() {
    // subWindowList returns a copy, so the windows may leave the area during the loop.
    // DestroyWindow asks nothing and cannot be refused, unlike close on a foreign subwindow.
    for (QMdiSubWindow* sub : m_mdiArea->subWindowList()) {
        if (auto* child = dynamic_cast<CkExMDIChildWnd*>(sub)) child->DestroyWindow();
        else sub->close();
    }
}

void CkExMDIFrameWnd::OnClose() {
    m_bClosing = TRUE;
    CkExWinApp* app = AfxGetApp();
    // The main window's workspace is saved before the documents are asked about.
    if (app && tvui::mainWindow() == this) app->SaveState({}, this);
    // FALSE from SaveAllModified cancels the close: no document is closed and m_bDestroyed stays
    // unset, so closeEvent refuses the event.
    if (!app || app->SaveAllModified()) {
        if (app) app->CloseAllDocuments(FALSE);
        else DestroyAllChildren();
        // Clients still hold objects of the program: it hides and ends with their last one.
        if (app && tvui::mainWindow() == this && !app->CanExitApp()) {
            // m_bDestroyed stays unset here, so the hidden frame remains usable and a later close
            // runs the whole sequence again.
            hide();
            m_bClosing = FALSE;
            return;
        }
        // Set before close, because the close event that follows tests it: it accepts at once
        // instead of saving and asking a second time.
        m_bDestroyed = TRUE;
        // Inside the close event the event is accepted instead.
        if (!m_bInCloseEvent) close();
    }
    if (tvui::mainWindow() == this && !m_bDestroyed && m_bClosing) m_bClosing = FALSE;
}

void CkExMDIFrameWnd::closeEvent(QCloseEvent* event) {
    if (m_bDestroyed) {
        // Reached when OnClose was called directly and then closed the window itself. The path
        // below handles a close that began as an event, so each way reports the end to the
        // application.
        event->accept();
        if (tvui::mainWindow() == this)
            if (CkExWinApp* app = AfxGetApp()) app->OnMainWindowClosed();
        return;
    }
    // Tells OnClose not to call close from inside the event that is already closing the window.
    m_bInCloseEvent = true;
    OnClose();
    m_bInCloseEvent = false;
    event->setAccepted(m_bDestroyed != 0);
    if (m_bDestroyed && tvui::mainWindow() == this)
        if (CkExWinApp* app = AfxGetApp()) app->OnMainWindowClosed();
}

UINT CkExMDIFrameWnd::currentSizeType() const {
    // Minimised is tested first, since a window can carry the minimised and the maximised state
    // together. Full screen alone counts as restored.
    if (isMinimized()) return SIZE_MINIMIZED;
    if (isMaximized()) return SIZE_MAXIMIZED;
    return SIZE_RESTORED;
}

void CkExMDIFrameWnd::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    OnSize(currentSizeType(), width(), height());
}

void CkExMDIFrameWnd::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Minimising need not resize the widget, so resizeEvent alone could miss it. Activation
    // changes are filtered out.
    if (event->type() == QEvent::WindowStateChange && sizeStateChanged(static_cast<QWindowStateChangeEvent*>(event), windowState()))
        OnSize(currentSizeType(), width(), height());
}

void CkExMDIFrameWnd::OnSize(UINT type, int, int) {
    // Each new size cancels the pending redraw, so dragging the frame's edge redraws the panes
    // once after the sizes stop coming.
    KillTimer(kPaneRedrawTimer);
    const bool maximisedWithBars =
        type == SIZE_MAXIMIZED && (m_mdiArea->horizontalScrollBar()->isVisible() || m_mdiArea->verticalScrollBar()->isVisible());
    // A minimised frame gets no redraw, and a maximised one only while the MDI area shows a scroll
    // bar.
    if (type == SIZE_RESTORED || maximisedWithBars) SetTimer(kPaneRedrawTimer, 100);
}

void CkExMDIFrameWnd::OnTimer(UINT id) {
    if (id == kPaneRedrawTimer) {
        // Stopped on the first tick, so one size change leads to one redraw.
        KillTimer(kPaneRedrawTimer);
        RedrawAllPane();
    }
    CKWnd::OnTimer(id);
}

void CkExMDIFrameWnd::OnViewFullScreen() {
    if (isFullScreen()) {
        setWindowState(m_stateBeforeFullScreen);
        return;
    }
    // The earlier state is kept without the full-screen bit, so a maximised frame returns to
    // maximised and not to its normal size.
    m_stateBeforeFullScreen = windowState() & ~Qt::WindowFullScreen;
    showFullScreen();
}

void CkExMDIFrameWnd::OnWindowManager() { tvui::ShowWindowsDialog(this); }

void CkExMDIFrameWnd::onSubWindowActivated() {
    CkExMDIChildWnd* now = MDIGetActive();
    if (now && now->IsDestroyed()) now = nullptr;
    CkExMDIChildWnd* old = m_lastActive;
    // When the area only loses the activation, MDIGetActive still returns the same window, so no
    // change is reported to it.
    if (now == old) return;
    // Stored before the handlers run, so an activation they cause is compared with the new window
    // and not with the old one.
    m_lastActive = now;
    OnMDIActivateChange(now, old);
    RequestIdleUpdate();
}

void CkExMDIFrameWnd::OnMDIActivateChange(CkExMDIChildWnd* activated, CkExMDIChildWnd* deactivated) {
    // The window losing the activation is told first. A destroyed one is not told, since its
    // OnDestroy has already run.
    if (deactivated && !deactivated->IsDestroyed()) deactivated->OnMDIActivate(FALSE, activated, deactivated);
    if (activated) activated->OnMDIActivate(TRUE, activated, deactivated);
}

BOOL CkExMDIFrameWnd::OnShowCustomizePane(QMenu* pane, UINT) {
    if (!pane) return TRUE;
    for (QAction* a : pane->actions())
        if (!a->text().isEmpty()) a->setText(a->text() + QStringLiteral(u"\u3000\u3000"));
    return TRUE;
}

BOOL CkExMDIFrameWnd::GetToolbarButtonToolTipText(QAction* button, QString& text) {
    // Outside commands are named by the toolbar manager.
    CkExToolBarManager* manager = GetToolbarManager();
    const int id = button ? tvui::GetDlgCtrlID(button) : 0;
    if (!manager || id <= 0) return FALSE;
    for (int i = 0; i < manager->GetToolbarCount(); ++i) {
        CkExMFCToolBar* bar = manager->GetToolBar_idx(i);
        // The first bar that carries the command supplies the button, and the search ends there
        // whatever the manager answers.
        if (CMFCToolBarButton* b = bar->GetButton(bar->CommandToIndex(UINT(id)))) return manager->PrepareOutCmdMessage(b, text);
    }
    // A command that is on no bar still gets its text through a temporary button that carries just
    // the id.
    CMFCToolBarButton loose(UINT(id), -1);
    return manager->PrepareOutCmdMessage(&loose, text);
}

// ---- CkExMDIChildWnd ----

CkExMDIChildWnd::CkExMDIChildWnd() : QMdiSubWindow(nullptr), CKWnd(this) {
    // DestroyWindow deletes the object by deleteLater, so Qt must not delete it on close as well.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The system menu's keys (Close is Ctrl+W on some desktops) would compete with the
    // accelerators; the frame translates the drawing windows' keys itself.
    if (QMenu* menu = systemMenu())
        for (QAction* action : menu->actions()) action->setShortcuts({});
}

CkExMDIChildWnd::~CkExMDIChildWnd() = default;

BOOL CkExMDIChildWnd::Create(CkExMDIFrameWnd* frame, QWidget* view) {
    // Without a frame nothing is taken over and the caller still owns both window and view. The
    // view is set before OnCreate runs, so OnCreate can already use it.
    if (!frame) return FALSE;
    if (view) setWidget(view);
    frame->MDIClient()->addSubWindow(this);
    if (OnCreate() == -1) {
        // After a failed creation the window deletes itself once events are processed, so the
        // caller must drop its pointer. The flag keeps a late close or resize from reaching the
        // handlers.
        m_bDestroyed = TRUE;
        frame->MDIClient()->removeSubWindow(this);
        deleteLater();
        return FALSE;
    }
    return TRUE;
}

CkExMDIFrameWnd* CkExMDIChildWnd::GetMDIFrame() const {
    // The direct parent is the MDI area's viewport, so the frame is found further up the chain.
    for (QWidget* p = parentWidget(); p; p = p->parentWidget())
        if (auto* f = dynamic_cast<CkExMDIFrameWnd*>(p)) return f;
    return nullptr;
}

// Null when the window has no widget or when the widget is not a view; GetActiveDocument then
// returns null as well.
CZilViewBase* CkExMDIChildWnd::GetActiveView() const { return dynamic_cast<CZilViewBase*>(widget()); }

CZilDocBase* CkExMDIChildWnd::GetActiveDocument() const {
    CZilViewBase* view = GetActiveView();
    return view ? view->GetDocument() : nullptr;
}

void CkExMDIChildWnd::MDIActivate() {
    if (QMdiArea* area = mdiArea()) area->setActiveSubWindow(this);
}

int CkExMDIChildWnd::OnCreate() { return 0; }

void CkExMDIChildWnd::OnClose() { DestroyWindow(); }

void CkExMDIChildWnd::OnDestroy() {}

void CkExMDIChildWnd::OnSize(UINT, int, int) {}

void CkExMDIChildWnd::OnMDIActivate(BOOL, CkExMDIChildWnd*, CkExMDIChildWnd*) {}

void CkExMDIChildWnd::DestroyWindow() {
    if (m_bDestroyed) return;
    // Set first, so a call that comes back from OnDestroy returns at once. OnDestroy runs while
    // the window is still in its area and the view still exists.
    m_bDestroyed = TRUE;
    OnDestroy();
    hide();
    if (QMdiArea* area = mdiArea()) area->removeSubWindow(this);
    // Deferred, because the call often comes from this window's own close event, which still uses
    // the object after returning.
    deleteLater();
}

BOOL CkExMDIChildWnd::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    // The view is asked before the document, and the document only if it is also a command target.
    if (CKWnd* view = CKWnd::FromWidget(widget()); view && view->OnCmdMsg(id, code, cmdUI)) return TRUE;
    if (auto* doc = dynamic_cast<CKCmdTarget*>(GetActiveDocument()); doc && doc->OnCmdMsg(id, code, cmdUI)) return TRUE;
    return FALSE;
}

void CkExMDIChildWnd::closeEvent(QCloseEvent* event) {
    if (m_bDestroyed) {
        event->accept();
        return;
    }
    // Qt's own closing is refused and OnClose decides instead: the base destroys the window, while
    // an override may keep it open.
    event->ignore();
    OnClose();
}

UINT CkExMDIChildWnd::currentSizeType() const {
    if (isMinimized()) return SIZE_MINIMIZED;
    if (isMaximized()) return SIZE_MAXIMIZED;
    return SIZE_RESTORED;
}

void CkExMDIChildWnd::rememberNormal() {
    // Minimised and maximised geometry is not recorded, nor are the steps of a placement in
    // progress, so m_rcNormal keeps the last normal rectangle to return to.
    if (!m_bInPlacement && !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) m_rcNormal = CRect::fromQRect(geometry());
}

void CkExMDIChildWnd::moveEvent(QMoveEvent* event) {
    QMdiSubWindow::moveEvent(event);
    rememberNormal();
}

void CkExMDIChildWnd::resizeEvent(QResizeEvent* event) {
    QMdiSubWindow::resizeEvent(event);
    rememberNormal();
    if (!m_bDestroyed) OnSize(currentSizeType(), width(), height());
}

void CkExMDIChildWnd::changeEvent(QEvent* event) {
    QMdiSubWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || m_bDestroyed) return;
    // Activation is a window state of a subwindow too: only minimise, maximise and restore
    // are size changes.
    auto* e = static_cast<QWindowStateChangeEvent*>(event);
    if (!sizeStateChanged(e, windowState())) return;
    // Written only on minimising, so the value holds until the next time: maximised to minimised
    // gives true, normal to minimised gives false.
    if (isMinimized()) m_bRestoreToMaximized = (e->oldState() & Qt::WindowMaximized) != 0;
    OnSize(currentSizeType(), width(), height());
}

namespace tvui {

void RequestCmdUIUpdate() {
    // Lets code that does not know the frame ask for an update. Nothing happens while the main
    // window is missing or of another class.
    if (auto* frame = dynamic_cast<CkExMDIFrameWnd*>(mainWindow())) frame->RequestIdleUpdate();
}

} // namespace tvui
