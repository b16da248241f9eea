/*
 * Runs the main window from creation to close, and routes commands, menus, wheel, drops and
 * edit-field keys to the active drawing. LoadFrame sets the geometry and builds menu and
 * accelerators, and InitialShowWindow then shows the frame. A command enters at OnCommand and,
 * when it reaches the frame's own table, is dispatched by OnFrameCmdMsg through a map built on
 * first use. Changes of the active window switch the shown menu and the title. State shared with
 * the drawings lies in the process-wide _CKMVar switches and s_pLastDoc, so handlers look up the
 * active document when they run.
 */
#include "cmd/app/main_frame.h"

#include "cmd/app/app.h"
#include "cmd/app/child_frame.h"
#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "cmd/app/doc_template.h"
#include "cmd/app/error_box.h"
#include "cmd/app/menu_keys.h"
#include "cmd/app/menu_keys_res.h"
#include "cmd/app/tool_bars.h"
#include "cmd/app/view.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/pic_info.h"
#include "db/geom/mvar.h"
#include "ui/frame/ex_toolbar.h"
#include "platform/msgbox.h"
#include "res/zil_res.h"
#include "ui/files/pict_attr_dialog.h"
#include "ui/frame/ex_bars.h"
#include "ui/frame/ex_toolbar_mgr.h"
#include "ui/frame/key_accel.h"
#include "ui/frame/placement.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/kit_res.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/app_profile.h"
#include "ui/settings/profile_customize.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <vector>

CZilDoc* CMainFrame::s_pLastDoc = nullptr;

void _kSetMainFrameDoc(CZilDoc* doc) { CMainFrame::s_pLastDoc = doc; }

namespace {

// LoadFrame and InitialShowWindow read this entry and OnClose writes it. All three need the same
// name, or the window no longer reopens where it was left.
const QString kWindowPos = QStringLiteral("WindowPos");
constexpr UINT kPromptHelpFailed = 61703;
constexpr UINT kDefaultLayerCmd = ID_COMB_LAYER;
constexpr int kMaxTipChars = 80;

// Panes of the pane commands.
struct PaneCommand {
    UINT command;
    UINT pane;
};
// buildCmdMap makes one command and one update handler from each row, so a further pane command
// needs only a row here.
constexpr PaneCommand kPaneCommands[] = {{ID_VIEW_CMDBAR, 6},
                                         {ID_VIEW_TOOLBAR, 1},
                                         {ID_VIEW_ZOOMBAR, 5},
                                         {ID_VIEW_INPUTBAR, 2},
                                         {ID_VIEW_SNAPBAR, 4}};

bool isDrawingFile(const QString& name) {
    // The four-character extensions need something in front of them: ".dxf" alone has 4 characters
    // and is refused, "a.dxf" has 5 and passes. Case is ignored in the comparison.
    if (name.size() <= 4) return false;
    for (const char* ext : {".tvg", ".dxf", ".dwg", ".sfc", ".p21"})
        if (name.endsWith(QLatin1String(ext), Qt::CaseInsensitive)) return true;
    return false;
}

// Icon 300: the program's icon, drawn here.
QIcon programIcon() {
    QPixmap pm(32, 32);
    // A new pixmap has undefined contents. Without this fill the corners outside the rounded
    // square could show garbage.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0, 70, 140));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(1, 1, 30, 30, 5, 5);
    p.setPen(QPen(Qt::white, 2.5));
    p.drawLine(8, 9, 24, 9);
    p.drawLine(16, 9, 16, 25);
    p.setPen(QPen(QColor(255, 200, 0), 2));
    p.drawLine(6, 26, 26, 18);
    return QIcon(pm);
}

} // namespace

CMainFrame::CMainFrame() {
    CZilApp* app = ckGetZilApp();
    // The frame can be built without an application object; the key manager then gets null for
    // both the profile and the outside commands.
    m_pMenuKeys = std::make_unique<CZilMenuKeys>(app ? app->ckGetMenuKeyProfile() : nullptr,
                                                 app ? app->ckGetOutsideCmd() : nullptr);
    m_pZilTBars = std::make_unique<CZilToolBars>();
    setWindowIcon(programIcon());
    setAcceptDrops(true);
    // Installed on the application, the filter sees the events of every widget in the process,
    // dialogs included. eventFilter therefore has to narrow them down to this window itself.
    qApp->installEventFilter(this);
}

// The clean-up runs in the body because it still needs the members: the autosave end and the list
// of SXF files are used before they are destroyed. The autosave end runs only if the autosave was
// ever started.
CMainFrame::~CMainFrame() {
    KillTimer(kAutoSaveTimer);
    if (m_bAutoSaveStarted) DoAutoSaveEnd();
    tvui::UnregisterFrameBusHandler(this);
    ckDeleteUnkeptSxfFiles();
    qApp->removeEventFilter(this);
}

// The geometry is set before the base creates the window, and the menu is loaded only after that
// succeeded. FALSE leaves the frame without menu and accelerators.
BOOL CMainFrame::LoadFrame(UINT resourceId) {
    WINDOWPLACEMENT wp;
    if (tvui::ReadProfilePlacement(kWindowPos, wp)) {
        const RECT& r = wp.rcNormalPosition;
        // The stored rectangle holds edges, not sizes: left 100 and right 900 give a width of 800.
        // The absolute value keeps the size from going negative when the edges are stored the
        // wrong way round.
        setGeometry(r.left, r.top, std::abs(r.right - r.left), std::abs(r.bottom - r.top));
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The system's default size, three quarters of the screen, centred; move() places the
        // outer frame, so the title bar stays on the screen.
        const QRect avail = screen->availableGeometry();
        // An available area of 1920 x 1040 gives a window of 1440 x 780, moved 240 to the right
        // and 130 down, which leaves the same margin on opposite sides.
        resize(avail.width() * 3 / 4, avail.height() * 3 / 4);
        move(avail.left() + avail.width() / 8, avail.top() + avail.height() / 8);
    }
    if (!CkExMDIFrameWnd::LoadFrame(resourceId)) return FALSE;
    CZilApp* app = ckGetZilApp();
    // m_pOwnedMainMenu holds the ownership; m_pMainMenu only watches the same menu and turns null
    // if it is deleted. The 3D export flag is passed because the loaded menu depends on it.
    m_pOwnedMainMenu.reset(ckLoadMenu(resourceId, app && app->ckIs3DExportAvailable()));
    m_pMainMenu = m_pOwnedMainMenu.get();
    if (m_pMainMenu) m_pMenuKeys->ckSetMenuShortcuts(m_pMainMenu);
    // The key filter translates keys through the table (GetAccelTable).
    m_pMenuKeys->ckCreateAccel();
    // A drawing may already be active at this point, so the menu is chosen by the active child and
    // not assumed to be the one without a drawing.
    showMenuFor(MDIGetActive() != nullptr);
    setWindowTitle(_ZilGetAppName());
    return TRUE;
}

// Returns -1 as soon as the base or the bars fail, which is the sign for a failed creation. The
// bus handler is registered before the bars are made, so messages sent while they are built
// already find the frame.
int CMainFrame::OnCreate() {
    if (CkExMDIFrameWnd::OnCreate() == -1) return -1;
    m_bCreated = TRUE;
    // The libraries' WM_USER messages come to this frame from now on.
    tvui::RegisterFrameBusHandler(this);
    if (m_pZilTBars->ckCreateBars(this, this, zilmsg::TbarChg::kMessage) == -1) return -1;
    _CKMVar::sm_nTBarBtnSize = CkExMFCToolBar::IsLargeIcons() ? 1 : 0;
    return 0;
}

void CMainFrame::ChangeToolbarIcon(BOOL large) {
    CkExMDIFrameWnd::ChangeToolbarIcon(large);
    // The size is read back from the toolbar class after the base has handled the change, instead
    // of being taken from the argument, so the shared setting follows what the bars really use.
    _CKMVar::sm_nTBarBtnSize = CkExMFCToolBar::IsLargeIcons() ? 1 : 0;
    // The property sheet's bars take the new pictures.
    if (CZilDoc* doc = ckGetActiveDocument()) doc->ckChangePropSheet(0, 1);
}

// Picks the template's menu when a drawing is active and falls back to the main menu if there is
// no application, template or template menu. It returns early when that menu is already shown, so
// repeated activations between drawings don't rebuild the bar.
void CMainFrame::showMenuFor(bool drawing) {
    QMenu* menu = m_pMainMenu;
    if (drawing)
        if (CZilApp* app = ckGetZilApp(); app && app->ckGetDocTemplate() && app->ckGetDocTemplate()->GetMenu())
            menu = app->ckGetDocTemplate()->GetMenu();
    if (!menu || menu == m_pShownMenu || !m_wndMenuBar) return;
    watchWindowMenus(menu);
    ckSetMenuBar(m_wndMenuBar, menu);
    m_pShownMenu = menu;
}

// ---- the window menu ----

namespace {
// Whether the menu holds the command.
bool holdsCommand(const QMenu* menu, UINT id) {
    // Only the menu's direct entries are compared; commands inside nested submenus are not found.
    for (const QAction* a : menu->actions())
        if (UINT(tvui::GetDlgCtrlID(a)) == id) return true;
    return false;
}
// Dynamic property that marks the entries ckFillWindowMenu added. Entries without it belong to the
// loaded menu and are left alone when the list is refreshed.
const char* const kWindowListItem = "tvanWindowListItem";
} // namespace

// A window menu is recognised by its cascade command, not by its title or position. This runs
// again whenever the bar switches menus, so the check against m_windowMenus keeps a submenu from
// being connected twice.
void CMainFrame::watchWindowMenus(QMenu* bar) {
    for (QAction* top : bar->actions()) {
        QMenu* sub = top->menu();
        if (!sub || !holdsCommand(sub, ID_WINDOW_CASCADE) || m_windowMenus.contains(sub)) continue;
        m_windowMenus.append(sub);
        // The list is refreshed just before the menu opens, so window titles and the active mark
        // need no upkeep in between.
        QObject::connect(sub, &QMenu::aboutToShow, this, [this, sub] { ckFillWindowMenu(sub); });
    }
}

void CMainFrame::ckFillWindowMenu(QMenu* menu) {
    if (!menu) return;
    // The list's items are kept (a shown item stays valid while the list changes), renamed,
    // added or dropped as the windows are.
    const QList<QMdiSubWindow*> windows = MDIClient()->subWindowList();
    // With 12 open windows, listed is 9 and more is true; with exactly 9, listed is 9 and more is
    // false, so no entry for the windows dialog appears.
    const int listed = int(std::min<qsizetype>(windows.size(), kListedWindows));
    const bool more = windows.size() > kListedWindows;
    QAction* separator = nullptr;
    QAction* moreItem = nullptr;
    // One slot per possible list position, null where the menu has no item yet. The loop below
    // sorts the marked entries into the slots by their command id, whatever their order in the
    // menu.
    std::vector<QAction*> items(size_t(kListedWindows), nullptr);
    for (QAction* a : menu->actions()) {
        if (!a->property(kWindowListItem).toBool()) continue;
        const int id = tvui::GetDlgCtrlID(a);
        if (a->isSeparator()) separator = a;
        else if (id == int(ID_WINDOW_MANAGER)) moreItem = a;
        else if (id >= int(kFirstWindowItem) && id < int(kFirstWindowItem) + kListedWindows) items[size_t(id - int(kFirstWindowItem))] = a;
    }
    // Takes the pointer by reference so that the slot is null afterwards. deleteLater keeps the
    // action alive until control is back in the event loop, since it may still be in use while the
    // menu is being filled.
    const auto drop = [menu](QAction*& a) {
        if (!a) return;
        menu->removeAction(a);
        a->deleteLater();
        a = nullptr;
    };
    // The separator exists only while there are windows to list. It must be added before the
    // items, because these are appended behind it.
    if (listed == 0) drop(separator);
    else if (!separator) (separator = menu->addSeparator())->setProperty(kWindowListItem, true);
    for (int i = 0; i < kListedWindows; ++i) {
        QAction*& a = items[size_t(i)];
        if (i >= listed) {
            drop(a);
            continue;
        }
        if (!a) {
            a = new QAction(menu);
            a->setProperty(kWindowListItem, true);
            // The id carries the position: the third window (i = 2) gets kFirstWindowItem + 2. The
            // command range in buildCmdMap subtracts the same base to find the window again.
            tvui::SetDlgCtrlID(a, int(kFirstWindowItem) + i);
            a->setCheckable(true);
            // The item is no command of the action registry: it runs through the road itself.
            const UINT id = kFirstWindowItem + UINT(i);
            QObject::connect(a, &QAction::triggered, this, [this, id] { OnCommand(id, 0, nullptr); });
            // The new item goes before the next numbered item, or else before the windows-dialog
            // entry; a null position appends it. Testing i + 1 first keeps the last round from
            // reading past the slots.
            menu->insertAction(i + 1 < kListedWindows && items[size_t(i + 1)] ? items[size_t(i + 1)] : moreItem, a);
        }
        // The ampersand makes the number the access key: the third window is shown as "3 title"
        // and opens with the key 3. The text is set on each refresh because positions shift when a
        // window closes.
        a->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(windows[i]->windowTitle()));
        // setChecked does not emit triggered, so refreshing the mark does not run the window
        // command.
        a->setChecked(windows[i] == MDIClient()->activeSubWindow());
    }
    // More windows than the list shows: the windows dialog lists them all.
    if (!more) {
        drop(moreItem);
    } else if (!moreItem) {
        moreItem = menu->addAction(QStringLiteral("ウィンドウ(&W)..."));
        moreItem->setProperty(kWindowListItem, true);
        tvui::SetDlgCtrlID(moreItem, int(ID_WINDOW_MANAGER));
        QObject::connect(moreItem, &QAction::triggered, this, [this] { OnCommand(ID_WINDOW_MANAGER, 0, nullptr); });
    }
}

void CMainFrame::OnWindowNew() {
    CZilApp* app = ckGetZilApp();
    CZilDoc* doc = ckGetActiveDocument();
    // Gives the active document a further window; no document is created. Without an active
    // drawing nothing happens.
    if (app && app->ckGetDocTemplate() && doc) app->ckGetDocTemplate()->CreateNewFrame(this, doc);
}

void CMainFrame::OnWindowArrange() {
    // The minimised windows in a row along the bottom of the drawing area, left to right,
    // further rows above when one is full.
    QMdiArea* area = MDIClient();
    const QSize client = area->viewport()->size();
    int x = 0, bottom = client.height();
    for (QMdiSubWindow* w : area->subWindowList()) {
        if (!w->isMinimized()) continue;
        const QSize s = w->size();
        // With a client area of 500 x 400 and minimised windows of 160 x 30, three fit at x = 0,
        // 160 and 320, y = 370. The fourth would end at 640, so it starts a new row at y = 340.
        // Requiring x > 0 lets a window wider than the area stay in the row it begins instead of
        // leaving an empty one.
        if (x > 0 && x + s.width() > client.width()) {
            x = 0;
            bottom -= s.height();
        }
        w->move(x, bottom - s.height());
        x += s.width();
    }
}

// The active window takes the left half, or the upper left quarter for 4, and the others fill the
// rest. Existing windows of the document are used first; surplus ones beyond the count keep their
// place.
void CMainFrame::OnWindowDivide(int count) {
    CkExMDIChildWnd* active = MDIGetActive();
    CZilDoc* doc = ckGetActiveDocument();
    CZilApp* app = ckGetZilApp();
    // Each precondition is checked before any window is touched. The range of 2 to 4 also matters
    // below, where the last branch takes any other count as 4 and reads three entries of others.
    if (!active || !doc || !app || !app->ckGetDocTemplate() || count < 2 || count > 4) return;
    if (active->isMaximized() || active->isMinimized()) active->showNormal();
    const QSize client = MDIClient()->viewport()->size();
    const int w = client.width(), h = client.height();
    // The document's other windows in view order, then new ones as needed.
    std::vector<QPointer<QMdiSubWindow>> others;
    // A view's parent widget is expected to be its MDI window; views for which that does not hold
    // are passed over. The active window is left out because it is placed separately.
    for (CZilViewBase* v : doc->ckGetViews()) {
        auto* widget = dynamic_cast<QWidget*>(v);
        auto* frame = widget ? qobject_cast<QMdiSubWindow*>(widget->parentWidget()) : nullptr;
        if (frame && frame != active && int(others.size()) < count - 1) others.push_back(frame);
    }
    while (int(others.size()) < count - 1) {
        CZilChildFrame* made = app->ckGetDocTemplate()->CreateNewFrame(this, doc);
        // If a window cannot be made, the division stops before anything is placed. Windows made
        // in earlier rounds stay open.
        if (!made) return;
        others.push_back(made);
    }
    // Maximised and minimised windows go back to normal first, so that the geometry set below
    // applies to a normal window. The pointers are guarded because a window may be deleted while
    // others are made or shown.
    for (const QPointer<QMdiSubWindow>& f : others)
        if (f && (f->isMaximized() || f->isMinimized())) f->showNormal();
    const auto place = [](QMdiSubWindow* f, int x, int y, int cw, int ch) {
        if (!f) return;
        f->setGeometry(x, y, cw, ch);
        f->show();
    };
    // For a client area of 800 x 600 and count 3, the others get 400 x 300 each at (400, 0) and
    // (400, 300), and the active window gets 400 x 600 at (0, 0).
    if (count == 2) {
        place(others[0], w / 2, 0, w / 2, h);
        active->setGeometry(0, 0, w / 2, h);
    } else if (count == 3) {
        place(others[0], w / 2, 0, w / 2, h / 2);
        place(others[1], w / 2, h / 2, w / 2, h / 2);
        active->setGeometry(0, 0, w / 2, h);
    } else {
        place(others[0], w / 2, 0, w / 2, h / 2);
        place(others[1], 0, h / 2, w / 2, h / 2);
        place(others[2], w / 2, h / 2, w / 2, h / 2);
        active->setGeometry(0, 0, w / 2, h / 2);
    }
    // Making and showing the other windows can move the activation, so the window that was active
    // at the start is activated again last.
    active->MDIActivate();
}

void CMainFrame::OnMDIActivateChange(CkExMDIChildWnd* activated, CkExMDIChildWnd* deactivated) {
    CkExMDIFrameWnd::OnMDIActivateChange(activated, deactivated);
    showMenuFor(activated != nullptr);
    ckUpdateTitle();
}

void CMainFrame::ckUpdateTitle() {
    // The child's title is used only if the active document is a CZilDoc; otherwise the program's
    // name stands alone.
    const CkExMDIChildWnd* child = ckGetActiveDocument() ? MDIGetActive() : nullptr;
    setWindowTitle(child ? child->windowTitle() + QStringLiteral(" - ") + _ZilGetAppName() : _ZilGetAppName());
}

// Expects LoadFrame to have run. A hidden start ends before the panes and the active child are
// touched.
void CMainFrame::InitialShowWindow(UINT showCmd) {
    WINDOWPLACEMENT wp;
    if (!tvui::ReadProfilePlacement(kWindowPos, wp)) {
        // The first start keeps the place LoadFrame gave (a geometry set again here would be the
        // client area's, pushing the title bar off the screen).
        if (showCmd == SW_HIDE) hide();
        else if (showCmd == SW_SHOWMAXIMIZED) showMaximized();
        else if (showCmd == SW_SHOWMINIMIZED || showCmd == SW_MINIMIZE) showMinimized();
        else show();
    } else {
        // Only a request to hide overrides the stored show state; other values of showCmd are
        // ignored once a placement is stored.
        if (showCmd == SW_HIDE) wp.showCmd = SW_HIDE;
        tvui::SetWindowPlacement(this, &wp);
    }
    if (showCmd == SW_HIDE) return;
    ShowPane(this, 11, 0);
    ShowPane(this, 12, 0);
    if (auto* child = dynamic_cast<CZilChildFrame*>(MDIGetActive())) {
        child->Replace(CZilChildFrame::ckStoredShowCmd());
        tvui::SendMessage(this, WM_COMMAND, ID_ZOOM_ALL, 0);
    }
}

void CMainFrame::OnClose() {
    // 1, 2.
    if (ckIsCmdLocked() || ckIsCustomizing()) return;
    if (m_nPrintState) return; // the print preview closes first (printing is not built yet)
    // 3, 4.
    tvui::WriteProfilePlacement(kWindowPos, tvui::PlacementToStore(this));
    CkAppProfile::current()->WriteProfileInt(u"Settings", u"Version", kVersion);
    // 5.
    m_pZilTBars->ckSaveState();
    // 6-8. The marks leave the titles while the drawings are asked about, and come back on
    // those that stay open and modified.
    CZilApp* app = ckGetZilApp();
    CZilDocTemplate* tmpl = app ? app->ckGetDocTemplate() : nullptr;
    // Remembers which marks were removed. Titles of unmodified drawings are not touched, neither
    // here nor afterwards.
    std::vector<CZilDoc*> modified;
    if (tmpl)
        for (CZilDoc* doc : tmpl->GetDocuments())
            if (doc->IsModified()) {
                doc->ckShowModifiedMark(FALSE);
                modified.push_back(doc);
            }
    CkExMDIFrameWnd::OnClose();
    // The base may have closed some of the drawings, so these pointers can be stale. HasDocument
    // compares the pointer with the template's list and must come before IsModified, which
    // dereferences it.
    if (tmpl)
        for (CZilDoc* doc : modified)
            if (tmpl->HasDocument(doc) && doc->IsModified()) doc->ckShowModifiedMark(TRUE);
}

// Only the update request is intercepted here; a command that is actually run passes on to the
// base unchanged.
BOOL CMainFrame::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    // While the bars are customised every command is shown disabled, but help.
    if (ckIsCustomizing() && code == CN_UPDATE_COMMAND_UI && cmdUI && id != ID_HELP) {
        cmdUI->Enable(FALSE);
        return TRUE;
    }
    return CkExMDIFrameWnd::OnCmdMsg(id, code, cmdUI);
}

BOOL CMainFrame::OnFrameCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    // Asked for every visible action whenever the event loop goes idle: the table is built once.
    if (!m_bCmdMapBuilt) {
        buildCmdMap();
        m_bCmdMapBuilt = TRUE;
    }
    return m_cmdMap.Dispatch(id, code, cmdUI) ? TRUE : FALSE;
}

// Fills the map once for the life of the frame. The handlers must therefore fetch application and
// document at each call; a pointer captured here would go stale when a drawing closes.
void CMainFrame::buildCmdMap() {
    constexpr UINT kIdPictAttr = 2001;
    CKCmdMap& map = m_cmdMap;
    const auto always = [](CCmdUI* ui) { ui->Enable(TRUE); };
    map.OnCommand(ID_NABI_ON, [this] { OnNabiOn(); })
        // Picture attributes: drawing files browsed with their stored attributes editable.
        .OnCommand(kIdPictAttr,
                   [this] {
                       CKPictAttrDialog dlg(this);
                       dlg.DoModal();
                   })
        .OnUpdate(kIdPictAttr, always)
        .OnCommand(ID_NABI_OFF, [this] { OnNabiOff(); })
        .OnCommand(ID_NABI_SW, [this] { OnNabiSwitch(); })
        .OnUpdate(ID_NABI_ON, always)
        .OnUpdate(ID_NABI_OFF, always)
        .OnUpdate(ID_NABI_SW,
                  [](CCmdUI* ui) {
                      ui->Enable(TRUE);
                      ui->SetCheck(_CKMVar::sm_bNavi ? 1 : 0);
                  })
        .OnCommand(ID_ENABLE_DYNAMICDRAG, [this] { OnEnableDynamicDrag(); })
        .OnUpdate(ID_ENABLE_DYNAMICDRAG,
                  [](CCmdUI* ui) {
                      CZilApp* app = ckGetZilApp();
                      ui->SetCheck(app && app->ckGetEnDynamicDrag() ? 1 : 0);
                  })
        .OnUpdate(ID_INPUT_CMDLIN, always)
        .OnCommand(ID_FILTER_REFRESH,
                   [this] {
                       // Without an active drawing the document recorded earlier is kept and not
                       // cleared.
                       if (CZilDoc* doc = ckGetActiveDocument()) s_pLastDoc = doc;
                   })
        .OnCommand(ID_POP_ENV_STAT,
                   [this] {
                       // The default attributes changed (automation): the active drawing shows them.
                       CZilDoc* doc = ckGetActiveDocument();
                       if (!doc) return;
                       s_pLastDoc = doc;
                       doc->ckOnDefComStyleChx(0);
                   })
        .OnUpdate(ID_ZORP_SOLID,
                  [this](CCmdUI* ui) {
                      CZilApp* app = ckGetZilApp();
                      ui->Enable(app && app->ckIs3DExportAvailable() && ckGetActiveDocument() != nullptr);
                  })
        .OnCommand(ID_HELP_INDEX, [this] { HtmlHelpW(0, 0x000B); })
        .OnCommand(ID_HELP_FINDER, [this] { HtmlHelpW(0, 0x000B); })
        .OnCommand(ID_DEFAULT_HELP, [this] { HtmlHelpW(0, 0x000B); })
        .OnCommand(ID_HELP_USING, [this] { HtmlHelpW(0, 0x0004); });
    ckAddSettingsCommands(map);
    // The window menu.
    const auto anyWindow = [this](CCmdUI* ui) { ui->Enable(!MDIClient()->subWindowList().isEmpty()); };
    map.OnCommand(ID_WINDOW_NEW, [this] { OnWindowNew(); })
        .OnUpdate(ID_WINDOW_NEW, [this](CCmdUI* ui) { ui->Enable(ckGetActiveDocument() != nullptr && !ckIsCmdLocked()); })
        .OnCommand(ID_WINDOW_CASCADE, [this] { MDICascade(MDIClient()); })
        .OnUpdate(ID_WINDOW_CASCADE, anyWindow)
        .OnCommand(ID_WINDOW_TILE_VERT, [this] { MDIClient()->tileSubWindows(); })
        .OnUpdate(ID_WINDOW_TILE_VERT, anyWindow)
        .OnCommand(ID_WINDOW_ARRANGE, [this] { OnWindowArrange(); })
        .OnUpdate(ID_WINDOW_ARRANGE, anyWindow)
        .OnCommandRange(kFirstWindowItem, kFirstWindowItem + kListedWindows - 1,
                        [this](UINT id) {
                            // The window list is read afresh and the index checked, because a
                            // window may have closed since the menu was filled; such an id then
                            // does nothing. Id kFirstWindowItem + 2 stands for index 2, in the
                            // same order as ckFillWindowMenu uses.
                            const QList<QMdiSubWindow*> windows = MDIClient()->subWindowList();
                            const int i = int(id - kFirstWindowItem);
                            if (i < windows.size()) {
                                if (windows[i]->isMinimized()) windows[i]->showNormal();
                                MDIClient()->setActiveSubWindow(windows[i]);
                            }
                        })
        .OnUpdateRange(kFirstWindowItem, kFirstWindowItem + kListedWindows - 1, [this](CCmdUI* ui) {
            const QList<QMdiSubWindow*> windows = MDIClient()->subWindowList();
            const int i = int(ui->m_nID - kFirstWindowItem);
            ui->Enable(i < windows.size());
            ui->SetCheck(i < windows.size() && windows[i] == MDIClient()->activeSubWindow() ? 1 : 0);
        });
    ckAddAutoSaveCommands(map);
    for (const PaneCommand& pc : kPaneCommands) {
        // Each pair of handlers captures its own copy of the pane number, so nothing refers to the
        // loop variable after the loop ends.
        const UINT pane = pc.pane;
        map.OnCommand(pc.command, [this, pane] { ShowPane(this, pane, -1); })
            .OnUpdate(pc.command, [this, pane](CCmdUI* ui) {
                ui->Enable(TRUE);
                ui->SetCheck(IsPaneVisible(this, pane) ? 1 : 0);
            });
    }
}

BOOL CMainFrame::OnCommand(UINT id, UINT code, QWidget* control) {
    // A command becomes the face of the group button that holds it.
    if (CkExToolBarManager* manager = GetToolbarManager(); manager && id != ID_CLINE_ALLDEL && id != ID_CLINE_ALLDELB)
        manager->SetDefaultCommandOfGroupButton(id);
    // Nothing a command throws goes on into the event loop: it ends with a box.
    try {
        return CkExMDIFrameWnd::OnCommand(id, code, control);
    } catch (...) {
        // The exception is still current only inside this handler, so it is passed on from here.
        // TRUE reports the command as handled, which keeps it from being offered elsewhere after
        // it failed.
        tvapp::showCommandError(std::current_exception());
        return TRUE;
    }
}

// Stores navigation and snap settings in a single call, so the unchanged snap values have to be
// passed along. Callers set the switch first, since the values are taken from the shared state.
void CMainFrame::writeNaviSnap() {
    CkProfileCustomize c;
    c.WriteNaviSnap(_CKMVar::sm_bNavi, _CKMVar::sm_bSnapCrsEx, _CKMVar::sm_bSnapEqXY, _CKMVar::sm_bSnapHV,
                    _CKMVar::sm_bSnapAng, _CKMVar::sm_dSnapAngPitch);
}

void CMainFrame::OnNabiOn() {
    _CKMVar::sm_bNavi = 1;
    writeNaviSnap();
}

void CMainFrame::OnNabiOff() {
    _CKMVar::sm_bNavi = 0;
    writeNaviSnap();
}

void CMainFrame::OnNabiSwitch() {
    if (_CKMVar::sm_bNavi) OnNabiOff();
    else OnNabiOn();
}

void CMainFrame::OnEnableDynamicDrag() {
    if (CZilDoc* doc = ckGetActiveDocument())
        doc->ckChangeDynamicDragSw();
    else
        _CKMVar::sm_bEnDynamicDrag = _CKMVar::sm_bEnDynamicDrag ? 0 : 1;
    // Written after either branch, so the stored value is the shared switch as it stands once the
    // change is made.
    CkProfileCustomize().WriteEnDynamicDrag(_CKMVar::sm_bEnDynamicDrag);
}

// Walks from the deepest widget under the drop point up through its parents; a visible drawing
// view on that path ends the handling here. Over bars or empty area, files with a known drawing
// extension are opened one by one and others are skipped.
void CMainFrame::OnDropFiles(const QStringList& files, QPoint screenPoint) {
    activateWindow();
    for (QWidget* w = childAt(mapFromGlobal(screenPoint)); w; w = w->parentWidget())
        if (dynamic_cast<CZilView*>(w) && w->isVisible()) return;
    CZilApp* app = ckGetZilApp();
    if (!app) return;
    for (const QString& f : files)
        if (isDrawingFile(f)) app->OpenDocumentFile(f);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    // Accepts anything that carries URLs. Whether they are local drawing files is decided only at
    // the drop.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    event->acceptProposedAction();
    // The event gives a position inside the frame, while OnDropFiles expects a screen point and
    // maps it back itself.
    OnDropFiles(files, mapToGlobal(event->position().toPoint()));
}

// FALSE means there was no drawing view to act on. With a view the result is TRUE, even for key
// combinations that neither zoom nor scroll.
BOOL CMainFrame::OnMouseWheel(UINT keyFlags, int distance, QPoint screenPoint, BOOL altDown) {
    CkExMDIChildWnd* child = MDIGetActive();
    auto* view = child ? dynamic_cast<CZilView*>(child->GetActiveViewWidget()) : nullptr;
    if (!view) return FALSE;
    CZilApp* app = ckGetZilApp();
    const int wheel = app ? app->ckGetWheelExec() : 0;
    enum { None, Zoom, HScroll, VScroll } mode = None;
    // Settings 0 and 1 zoom with the plain wheel and scroll vertically with Shift; from 2 on the
    // two are swapped. Shift is tested first and so wins over Ctrl. A held mouse button or Alt
    // without either key leaves the mode at None.
    if (keyFlags & MK_SHIFT) mode = wheel < 2 ? VScroll : Zoom;
    else if (keyFlags & MK_CONTROL) mode = HScroll;
    else if (keyFlags == 0 && !altDown) mode = wheel < 2 ? Zoom : VScroll;
    switch (mode) {
    case Zoom: {
        // Setting 1 turns the zoom direction round: a distance of 120 becomes -120 and zooms out.
        // Scrolling keeps its direction.
        if (wheel == 1) distance = -distance;
        CZilDoc* doc = view->GetDocument();
        CZlBase* base = doc ? doc->thisDbBase() : nullptr;
        const double ratio = base ? base->m_env.m_dPanZoom : 0.0;
        const int size = std::abs(distance);
        // A fraction of a notch zooms by that fraction of the step, in the wheel's direction
        // (a product of the ratio would turn small steps into a zoom the other way).
        if (base && size != 0 && size != 120 && ratio > 0) {
            // With a ratio of 1.5, half a notch (60) gives 1.5 to the power 0.5, about 1.225, so
            // two half notches amount to one full step; 240 gives 2.25. A full notch of 120 skips
            // this and uses the ratio as it is.
            const double step = std::pow(ratio, size / 120.0);
            if (std::isfinite(step) && step > 0) base->m_env.m_dPanZoom = step;
        }
        // The zoom point has to be set before the zoom runs, so that the zoom works from the
        // wheel's screen position.
        view->ckSetZoomPoint(CPoint(screenPoint.x(), screenPoint.y()), 1);
        if (distance < 0) view->OnZoomOut();
        else if (distance > 0) view->OnZoomIn();
        // The drawing's own ratio was replaced only for this one zoom. Without restoring it, the
        // next fractional step would start from the changed value.
        if (base) base->m_env.m_dPanZoom = ratio;
        break;
    }
    case HScroll:
        view->OnHScroll(distance >= 0 ? SB_LINERIGHT : SB_LINELEFT);
        break;
    case VScroll:
        view->OnVScroll(distance >= 0 ? SB_LINEUP : SB_LINEDOWN);
        break;
    case None:
        break;
    }
    return TRUE;
}

QString CMainFrame::OnToolTipText(UINT id) {
    QString text;
    // The part before the first line feed of the command's resource string; a missing string gives
    // an empty tip.
    const auto framework = [id] {
        QString s;
        tvui::LoadResString(id, s);
        return s.section(QLatin1Char('\n'), 0, 0);
    };
    if (id >= ID_OUTSIDE_FIRST && id <= ID_OUTSIDE_LAST) {
        if (CZilApp* app = ckGetZilApp())
            app->ckGetOutsideCmd()->GetCmdName(int(id - ID_OUTSIDE_FIRST), text, 1);
        if (text.isEmpty()) {
            QString s;
            tvui::LoadResString(id, s);
            text = s.section(QLatin1Char('\n'), 1, 1);
        }
    } else if (id == ID_COMB_LAYER) {
        // The active drawing's default layer by its name.
        CZilDoc* doc = ckGetActiveDocument();
        CZlBase* base = doc ? doc->ckGetDBase() : nullptr;
        // Without a drawing, or when the current layer is not found, the pointer is null and the
        // tip falls back to the resource text.
        if (const CZlLayer* layer = base ? base->ckGetCZlPicInfo()->ckGetLayer(base->ckGetCurLayer()) : nullptr)
            text = QString::fromUtf16(layer->m_szName);
        if (text.isEmpty()) text = framework();
    } else {
        text = framework();
    }
    return text.left(kMaxTipChars);
}

// TRUE gives the key to the field as ordinary input; FALSE leaves it to the accelerators. Escape,
// Up and Down go to the accelerators even while text is being edited.
BOOL CMainFrame::ckEditTakesKey(QWidget* focus, int key, Qt::KeyboardModifiers modifiers) const {
    (void)modifiers;
    if (key == Qt::Key_Escape || key == Qt::Key_Up || key == Qt::Key_Down) return FALSE;
    // Function keys type nothing: F1 and Shift+F1 ask for help from a box as from anywhere.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35) return FALSE;
    auto* edit = qobject_cast<QLineEdit*>(focus);
    const bool rich = qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus);
    if (!edit && !rich) return FALSE;
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        // Multi-line editors keep Left and Right. A line edit keeps them only if it holds text,
        // nothing is selected and the check query answers 0: with "12.5" and a bare cursor the
        // arrow moves the cursor, with the text selected it goes to the accelerators.
        if (!edit) return TRUE;
        const bool checked = tvui::SendMessage(focus, BM_GETCHECK, 0, 0) != 0;
        return !edit->text().isEmpty() && !edit->hasSelectedText() && !checked;
    }
    if (key == Qt::Key_Delete) {
        const CZilDoc* doc = ckGetActiveDocument();
        const CZlEntGrp* grp = doc ? doc->thisEntGrp() : nullptr;
        const bool selected = grp && grp->ckGetSelCn() > 0;
        // Delete leaves the field in one case only: a line edit the user has not modified, while
        // entities are selected in the active drawing. Once something was typed, or with nothing
        // selected, it edits the text.
        return !(edit && !edit->isModified() && selected);
    }
    return TRUE;
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    // Qt sends ShortcutOverride before it looks for a shortcut; accepting it makes the key arrive
    // as a normal key press instead.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* w = qobject_cast<QWidget*>(watched);
        // Limits the decision to the focused widget of this very window. Edit fields in dialogs
        // have another window and keep Qt's normal treatment.
        if (w && w == QApplication::focusWidget() && w->window() == this) {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool isEdit = qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
                                qobject_cast<QPlainTextEdit*>(w);
            if (isEdit) {
                event->setAccepted(ckEditTakesKey(w, key->key(), key->modifiers()) != FALSE);
                // Ends the event here, because the edit field's own handler could accept the key
                // and undo a refusal made above.
                return true;
            }
        }
    }
    return CkExMDIFrameWnd::eventFilter(watched, event);
}

// Tries context help first, then an installed hook, then the page on disk. The command value
// matters only to the first two; the page is chosen by data alone, 25 giving "25.html" and 0
// giving "index.html".
BOOL CMainFrame::HtmlHelpW(DWORD data, UINT command) {
    if (!data && IsInContextHelp()) return CkExMDIFrameWnd::HtmlHelpW(data, command);
    if (const tvui::HelpTopicHook& hook = tvui::GetHelpTopicHook()) return hook(data, command);
    CZilApp* app = ckGetZilApp();
    const QString folder = app ? QFileInfo(app->ckGetHelpFile()).path() : QString();
    const QString topic = data ? QStringLiteral("%1.html").arg(data) : QStringLiteral("index.html");
    const QString page = folder.isEmpty() ? QString() : QDir(folder).filePath(topic);
    // The tests run from left to right, so the system is asked to open the page only if the file
    // exists. A failure at any of them ends in the same prompt and FALSE.
    if (page.isEmpty() || !QFileInfo(page).isFile() || !QDesktopServices::openUrl(QUrl::fromLocalFile(page))) {
        QString prompt;
        tvui::LoadResString(kPromptHelpFailed, prompt);
        plat::messageBox(plat::MessageBoxRequest{prompt, QString(), MB_OK | MB_ICONEXCLAMATION, kPromptHelpFailed});
        return FALSE;
    }
    return TRUE;
}

// Returns null without a key manager. The table stays owned by the key manager, as do the menus
// handed out by ckGetMenu.
CqnAccelTable* CMainFrame::GetAccelTable() const { return m_pMenuKeys ? m_pMenuKeys->ckGetAccel() : nullptr; }

void CMainFrame::ckSetPrintState(int state) {
    // The state is kept here for OnClose, which refuses to close while it is not 0, and is passed
    // to the application so that both agree.
    m_nPrintState = state;
    if (CZilApp* app = ckGetZilApp()) app->ckSetPrinting(state);
}

QMenu* CMainFrame::ckGetMenu(int key) { return m_pMenuKeys ? m_pMenuKeys->ckGetMenu(UINT(key)) : nullptr; }

QString CMainFrame::ckGetMenuName(int key) {
    // The title is returned as a copy, so callers don't depend on the key manager's string; an
    // unknown key gives an empty text.
    const QString* title = m_pMenuKeys ? m_pMenuKeys->ckGetMenuTitle(UINT(key)) : nullptr;
    return title ? *title : QString();
}

COLORREF CMainFrame::ckGetMenuColor(int key) {
    return m_pMenuKeys ? m_pMenuKeys->ckGetMenuTitleColor(UINT(key)) : 0;
}

QFont* CMainFrame::ckGetTbarFont() const { return m_pZilTBars ? m_pZilTBars->ckGetTbarFont() : nullptr; }

// Null both when no document is active and when the active one is not a CZilDoc, so callers need
// just one check.
CZilDoc* CMainFrame::ckGetActiveDocument() const { return dynamic_cast<CZilDoc*>(GetActiveDocument()); }

int CMainFrame::ckIsCmdLocked() const {
    const CZilDoc* doc = ckGetActiveDocument();
    // Without an active drawing nothing counts as locked, so an empty frame can still be closed.
    return doc ? doc->ckIsCmdLocked() : 0;
}

BOOL CMainFrame::ckIsCustomizing() const { return tvui::IsCustomizeMode(); }

CkExToolBarManager* CMainFrame::GetToolbarManager() {
    return m_pZilTBars ? m_pZilTBars->ckGetToolbarManager() : nullptr;
}
