/*
 * Owns the application's tool bars through one ordered list per manager, and creates, docks, looks
 * up, stores and removes them. Ordinary bars are docked on the main window, while group bars are
 * hidden children of a popup frame and never docked. InitToolBarMgr comes first, because it
 * supplies the frame, the button tables and the images used by later calls. Bars are then added,
 * and RealizeToolbars docks those in the list; a bar made by the user is docked as it is created.
 * Restored bars are built from state stored under their ids, and NotifyToolbarChange reports
 * changes to the message owner.
 */
#include "ui/frame/ex_toolbar_mgr.h"

#include "platform/registry.h"
#include "ui/frame/ex_app.h"
#include "ui/frame/ex_bars.h"
#include "ui/frame/ex_frame.h"
#include "ui/frame/ex_group_bar.h"
#include "ui/frame/ex_toolbar_pages.h"
#include "ui/frame/frame_bus.h"
#include "ui/frame/frame_msgs.h"
#include "ui/kit/ctrl_id.h"
#include "ui/settings/profile_small.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMainWindow>
#include <QPointer>

#include <algorithm>

namespace {

// The list is built on first use, so a manager constructed during static initialisation already
// finds it ready.
std::vector<CkExToolBarManager*>& managers() {
    static std::vector<CkExToolBarManager*> list;
    return list;
}

// Ids of bars made at run time: the first range is for docked bars, the second for group bars.
// IsUserToolBar and the load loops rely on these ranges, so a built-in bar must use an id outside
// both.
constexpr UINT kUserFirst = 20, kUserLast = 99, kPopupFirst = 120, kPopupLast = 199;
// Outside command n has the id 2900 + n, so the first is 2901; the loops and checks below stop
// before 2999.
constexpr UINT kOutCmdBase = 2900;

// Each alignment bit adds one side. With no bit set the result is empty, and defaultArea then
// falls back to the top.
Qt::ToolBarAreas areasOf(DWORD align) {
    Qt::ToolBarAreas a;
    if (align & CBRS_ALIGN_LEFT) a |= Qt::LeftToolBarArea;
    if (align & CBRS_ALIGN_TOP) a |= Qt::TopToolBarArea;
    if (align & CBRS_ALIGN_RIGHT) a |= Qt::RightToolBarArea;
    if (align & CBRS_ALIGN_BOTTOM) a |= Qt::BottomToolBarArea;
    return a;
}

// The first dock side a bar may use, in the order top, bottom, left, right.
Qt::ToolBarArea defaultArea(const QToolBar* bar) {
    for (Qt::ToolBarArea a : {Qt::TopToolBarArea, Qt::BottomToolBarArea, Qt::LeftToolBarArea, Qt::RightToolBarArea})
        if (bar->isAreaAllowed(a)) return a;
    return Qt::TopToolBarArea;
}

// A bar docked without a neighbour starts a row of its side.
void dockOnNewRow(QMainWindow* frame, QToolBar* bar) {
    // The break must be added before the bar, since both are appended to the area and the bar has
    // to land behind the break. The first bar of a side gets no break. Floating bars are windows
    // and do not count as using the side.
    const Qt::ToolBarArea area = defaultArea(bar);
    bool used = false;
    for (QToolBar* t : frame->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
        used = used || (t != bar && frame->toolBarArea(t) == area && !t->isWindow());
    if (used) frame->addToolBarBreak(area);
    frame->addToolBar(area, bar);
}

// The program named by an outside command line: the text between the first double quote and
// the next (to the end without a closing one); a line without quotes is taken whole.
QString programOf(const QString& line) {
    // For example, "C:\my tools\ed.exe" /s in a command line gives C:\my tools\ed.exe, without the
    // quotes or the argument.
    const qsizetype q = line.indexOf(u'"');
    if (q < 0) return line.trimmed();
    const qsizetype e = line.indexOf(u'"', q + 1);
    return line.mid(q + 1, e < 0 ? -1 : e - q - 1);
}

} // namespace

QIcon ckOutsideProgramIcon(const QString& commandLine) {
    // The desktop's icon of the program; the program itself is never run.
    const QFileInfo info(QDir::cleanPath(programOf(commandLine)));
    // The icon theme is asked for the name without its last suffix, then for the full file name:
    // ed.exe is looked up as ed, then as ed.exe. The result is a null icon when the theme has
    // neither.
    QIcon icon = QIcon::fromTheme(info.completeBaseName());
    if (icon.isNull()) icon = QIcon::fromTheme(info.fileName());
    return icon;
}

CkExToolBarManager::CkExToolBarManager() {
    auto& list = managers();
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

CkExToolBarManager::~CkExToolBarManager() {
    // The list is emptied before the bars are deleted, so a lookup in this manager during a bar's
    // destruction cannot return a half-destroyed bar. Bars go in the reverse of the order in which
    // they were added.
    std::vector<CkExMFCToolBar*> bars = m_arToolBars;
    m_arToolBars.clear();
    for (auto it = bars.rbegin(); it != bars.rend(); ++it) delete *it;
    auto& list = managers();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

const std::vector<CkExToolBarManager*>& CkExToolBarManager::Managers() { return managers(); }

BOOL CkExToolBarManager::InitToolBarMgr(QWidget* frame, QWidget* owner, int imageCount, CqnToolbarBtnImage* images,
                                        CqnToolbarBtnInfo* defAttrs, CqnToolbarCmbDef* combos, UINT changeMessage,
                                        COLORREF transparent, const UINT* normalIds, QSize button, QSize image,
                                        const UINT* largeIds, QSize largeButton, QSize largeImage) {
    // This must run before m_pFrame is replaced: without an owner, a repeated call takes the frame
    // set earlier, and a first call takes the new one.
    if (!owner) owner = m_pFrame ? m_pFrame.data() : frame;
    m_pFrame = frame;
    m_pMsgOwner = owner;
    // Both tables are kept by pointer, not copied, so they must outlive the manager's use of them.
    // Each ends with a record of id 0.
    m_pBtnInfos = defAttrs;
    m_pCmbDefs = combos;
    m_uiChangeMsg = changeMessage;
    m_bCustomizeButton = dynamic_cast<CkExMDIFrameWnd*>(frame) ? TRUE : FALSE;
    CkExMFCToolBar::SetSizes(button, image, largeButton, largeImage);
    CkExMFCToolBar::LoadBitmapEx(normalIds, largeIds, transparent);
    CMFCToolBarComboBoxButton::m_bFlat = TRUE;
    CkExMFCToolBar::SetIDImageMap(imageCount, images);
    CkExMFCToolBar::LoadUserBitmapEx(QString(), transparent);
    // Runs after SetSizes because it renders program icons at the current image sizes.
    PrepareOutCmdImages();
    return TRUE;
}

void CkExToolBarManager::enableCustomizeButtonOn(CkExMFCToolBar* bar) {
    if (!bar || bar->IsLocked() || bar->IsCustomizeDisabled()) return;
    bar->EnableCustomizeButton(m_bCustomizeButton, m_uiCustomizeCmd, m_strCustomizeText, TRUE);
}

void CkExToolBarManager::AddToolBar(UINT id, const QString& title, int count, CqnToolbarBtnInfo* table, DWORD style,
                                    DWORD dockFlags, UINT dockRightOf) {
    if (!m_pFrame) return;
    auto* bar = new CkExMFCToolBar(TRUE);
    // The manager is set before Create, which builds the buttons from the table, and NewButton
    // gives no button without a manager.
    bar->SetToolbarManager(this);
    if (dockFlags & kTbarMaskedPermanent) {
        bar->SetMasked(TRUE);
        bar->SetPermament(TRUE);
    }
    // Has to be set before enableCustomizeButtonOn below, which skips bars with this flag.
    if (dockFlags & kTbarNoCustomize) bar->SetCustomizeDisabled(TRUE);
    bar->setWindowTitle(title);
    if (!bar->Create(m_pFrame, style | WS_CHILD_STYLE, id, count, table, dockRightOf)) {
        delete bar;
        return;
    }
    bar->setAllowedAreas(areasOf(dockFlags & CBRS_ALIGN_ANY));
    // The bar is only registered here; its place on the frame is decided by RealizeToolbars. From
    // now on the manager deletes it.
    AddTBarToArray(bar);
    enableCustomizeButtonOn(bar);
}

// Gives null when there is no popup frame or creation fails; otherwise the bar is registered and
// owned by the manager, and the returned pointer is only for use.
CkExMFCGroupToolBar* CkExToolBarManager::newGroupBar(UINT id, const QString& title, int count,
                                                     CqnToolbarBtnInfo* table) {
    CToolBarPopupFrame* popup = CToolBarPopupFrame::GetPopupFrame(m_pFrame);
    if (!popup) return nullptr;
    auto* bar = new CkExMFCGroupToolBar(TRUE);
    bar->SetToolbarManager(this);
    bar->setWindowTitle(title);
    if (!bar->Create(popup, 0x4040FFFF & ~kWsVisible, id, count, table, 0)) {
        delete bar;
        return nullptr;
    }
    bar->hide();
    bar->RecalcLayout();
    AddTBarToArray(bar);
    return bar;
}

void CkExToolBarManager::AddToolBarP(UINT id, const QString& title, int count, CqnToolbarBtnInfo* table) {
    newGroupBar(id, title, count, table);
}

// Takes over a bar made elsewhere: the destructor will delete it. The bar's own manager pointer is
// left as the caller set it. Adding the same bar twice keeps one entry.
void CkExToolBarManager::AddToolBar(CkExMFCToolBar* bar) {
    if (!bar) return;
    AddTBarToArray(bar);
    if (!dynamic_cast<CkExMFCGroupToolBar*>(bar)) enableCustomizeButtonOn(bar);
}

BOOL CkExToolBarManager::RealizeToolbars(int, const QString&) {
    auto* frame = qobject_cast<QMainWindow*>(m_pFrame.data());
    if (!frame) return TRUE;
    CkExMDIFrameWnd::EnableDocking(frame, CBRS_ALIGN_ANY);
    // Bars are docked in list order, so a bar named by GetDockRightOf should be added before the
    // one that refers to it. If it is unknown or not docked yet, the bar starts a new row instead.
    const int count = GetToolbarCount();
    for (int i = 0; i < count; ++i) {
        CkExMFCToolBar* bar = m_arToolBars[size_t(i)];
        if (dynamic_cast<CkExMFCGroupToolBar*>(bar)) continue;
        if (bar->GetDockRightOf() != 0) DockPaneRightOf(bar, GetToolBar_Id(bar->GetDockRightOf()));
        else dockOnNewRow(frame, bar);
    }
    return TRUE;
}

void CkExToolBarManager::DockPaneRightOf(CkExMFCToolBar* bar, CkExMFCToolBar* other) {
    auto* frame = qobject_cast<QMainWindow*>(m_pFrame.data());
    if (!frame || !bar) return;
    // The neighbour must be docked directly on this frame; otherwise there is no row to join.
    if (!other || frame->toolBarArea(other) == Qt::NoToolBarArea || other->parentWidget() != frame) {
        dockOnNewRow(frame, bar);
        return;
    }
    // Same row, directly after the other bar: before the bar that follows it in that area.
    const Qt::ToolBarArea area = frame->toolBarArea(other);
    QToolBar* next = nullptr;
    const QList<QToolBar*> bars = frame->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly);
    const QRect o = other->geometry();
    for (QToolBar* t : bars) {
        // A bar with a break before it begins a row of its own, so it cannot be the follower in
        // this row.
        if (t == other || t == bar || frame->toolBarArea(t) != area || frame->toolBarBreak(t)) continue;
        const QRect g = t->geometry();
        const bool horizontal = other->orientation() == Qt::Horizontal;
        const bool sameRow = horizontal ? g.top() == o.top() : g.left() == o.left();
        const bool after = horizontal ? g.left() > o.left() : g.top() > o.top();
        // Keeps the nearest follower. With the neighbour at left 0 and others in its row at 200
        // and 120, the one at 120 is chosen and the new bar goes before it. On a vertical side the
        // top edges decide, so the bar goes below its neighbour.
        if (sameRow && after && (!next || (horizontal ? g.left() < next->geometry().left() : g.top() < next->geometry().top())))
            next = t;
    }
    if (next) frame->insertToolBar(next, bar);
    else frame->addToolBar(area, bar);
    // A break left in front of the bar would push it off the neighbour's row.
    frame->removeToolBarBreak(bar);
}

CkExMFCToolBar* CkExToolBarManager::GetToolBar_idx(int index) const {
    return (index >= 0 && index < GetToolbarCount()) ? m_arToolBars[size_t(index)] : nullptr;
}

// The first match in list order wins, so a later bar with the same id is not reachable this way.
CkExMFCToolBar* CkExToolBarManager::GetToolBar_Id(UINT id) const {
    for (CkExMFCToolBar* bar : m_arToolBars)
        if (bar->GetBarID() == id) return bar;
    return nullptr;
}

CkExMFCToolBar* CkExToolBarManager::GetToolBar_name(const QString& title) const {
    for (CkExMFCToolBar* bar : m_arToolBars)
        if (bar->windowTitle() == title) return bar;
    return nullptr;
}

int CkExToolBarManager::GetToolbarIndex(const CkExMFCToolBar* bar) const {
    const auto it = std::find(m_arToolBars.begin(), m_arToolBars.end(), bar);
    return it == m_arToolBars.end() ? -1 : int(it - m_arToolBars.begin());
}

// A null bar gives the oldest manager still alive. Otherwise the managers' lists are searched by
// pointer, so a bar that has not been registered gives null even if it knows its manager.
CkExToolBarManager* CkExToolBarManager::GetToolbarManager(const CkExMFCToolBar* bar) {
    const auto& list = managers();
    if (!bar) return list.empty() ? nullptr : list.front();
    for (CkExToolBarManager* m : list)
        if (m->GetToolbarIndex(bar) >= 0) return m;
    return nullptr;
}

UINT CkExToolBarManager::GetNewToolbarID(BOOL popup) const {
    const UINT first = popup ? kPopupFirst : kUserFirst, last = popup ? kPopupLast : kUserLast;
    // Takes the lowest id that no registered bar has: with 20 and 21 in use the result is 22.
    // Stored state is not consulted, and 0 means that no id was found.
    for (UINT id = first; id < last; ++id)
        if (!GetToolBar_Id(id)) return id;
    return 0;
}

BOOL CkExToolBarManager::IsUserToolBar(const CkExMFCToolBar* bar) {
    if (!bar) return FALSE;
    const UINT id = bar->GetBarID();
    return ((id >= kUserFirst && id <= kUserLast) || (id >= kPopupFirst && id <= kPopupLast)) ? TRUE : FALSE;
}

// An empty title opens the name dialog, and cancelling it creates nothing. Null is also returned
// when no id is free or the bar cannot be created.
CkExMFCToolBar* CkExToolBarManager::CreateNewToolBar(const QString& title, BOOL popup) {
    QString name = title;
    if (name.isEmpty()) {
        CMFCToolBarNameDialogEx dialog(m_pFrame);
        if (dialog.DoModal() != IDOK) return nullptr;
        name = dialog.m_strToolbarName;
    }
    const UINT id = GetNewToolbarID(popup);
    if (id == 0) return nullptr;
    if (popup) return newGroupBar(id, name, 0, nullptr);
    return newUserBar(id, name);
}

CkExMFCToolBar* CkExToolBarManager::newUserBar(UINT id, const QString& title) {
    if (!m_pFrame) return nullptr;
    auto* bar = new CkExMFCToolBar(TRUE);
    bar->SetToolbarManager(this);
    bar->setWindowTitle(title);
    if (!bar->Create(m_pFrame, 0x10002834, id, 0, nullptr, 0)) {
        delete bar;
        return nullptr;
    }
    // A user bar is docked at once, because it can be created after RealizeToolbars has run.
    if (auto* frame = qobject_cast<QMainWindow*>(m_pFrame.data())) dockOnNewRow(frame, bar);
    AddTBarToArray(bar);
    enableCustomizeButtonOn(bar);
    return bar;
}

void CkExToolBarManager::LoadUserToolBars(const QString& section) {
    for (UINT id = kUserFirst; id <= kUserLast; ++id) {
        // Ids already in the list are skipped, so calling this again does not create a bar twice.
        if (GetToolBar_Id(id) || !CkExMFCToolBar::HasState(section, int(id))) continue;
        CkExMFCToolBar* bar = newUserBar(id, QStringLiteral("ToolBar%1").arg(id));
        if (bar && !bar->LoadState(section)) {
            // FALSE only takes the bar off the list and leaves its stored state alone; the bar is
            // then deleted here.
            RemoveBar(bar, FALSE);
            delete bar;
        }
    }
}

BOOL CkExToolBarManager::RemoveBar(UINT id, BOOL destroy) {
    CkExMFCToolBar* bar = GetToolBar_Id(id);
    return bar ? RemoveBar(bar, destroy) : FALSE;
}

// With destroy the bar and its stored state are deleted, and the caller's pointer is dead
// afterwards. Without it the bar only leaves the list and the caller becomes its owner. A bar that
// is not in the list is left untouched and gives FALSE.
BOOL CkExToolBarManager::RemoveBar(CkExMFCToolBar* bar, BOOL destroy) {
    if (m_arToolBars.empty() || GetToolbarIndex(bar) < 0) return FALSE;
    RemoveTBarFromArray(bar);
    if (destroy) {
        // Its stored state goes with it.
        plat::regDeleteTree(plat::RegRoot::CurrentUser,
                            CkExMFCToolBar::StateVersionKey(QString()) + QStringLiteral("\\ToolBar-%1").arg(bar->GetBarID()));
        delete bar;
    }
    return TRUE;
}

void CkExToolBarManager::RemoveAllNotUsedPopupBar() {
    // Walks from the end so that a removal does not shift the entries still to be visited; the
    // check on the next line covers a list that shrank by more than one.
    for (int i = GetToolbarCount() - 1; i >= 0; --i) {
        if (i >= GetToolbarCount()) continue;
        auto* group = dynamic_cast<CkExMFCGroupToolBar*>(m_arToolBars[size_t(i)]);
        if (!group || !IsUserToolBar(group)) continue;
        bool duplicate = false;
        // Among user group bars with the same id the last one stays: with ids 120, 121, 120 the
        // first entry is removed. Group bars outside the user ranges are never touched.
        for (int j = i + 1; j < GetToolbarCount() && !duplicate; ++j) {
            auto* later = dynamic_cast<CkExMFCGroupToolBar*>(m_arToolBars[size_t(j)]);
            duplicate = later && IsUserToolBar(later) && later->GetBarID() == group->GetBarID();
        }
        if (duplicate || group->GetGroupButtons() == 0) RemoveBar(group, TRUE);
    }
}

QString CkExToolBarManager::WorkspacePath() {
    const CkExWinApp* app = AfxGetApp();
    return app ? app->GetRegistryBase() : QString();
}

void CkExToolBarManager::SaveUserPopupBarState() {
    const QString section = WorkspacePath();
    for (int i = 0; i < GetToolbarCount(); ++i) {
        CkExMFCToolBar* bar = m_arToolBars[size_t(i)];
        // Only user bars that are not group bars are written here.
        if (IsUserToolBar(bar) && !dynamic_cast<CkExMFCGroupToolBar*>(bar)) bar->SaveState(section);
    }
}

void CkExToolBarManager::LoadUserPopupBarState() {
    CToolBarPopupFrame* popup = CToolBarPopupFrame::GetPopupFrame(m_pFrame);
    if (!popup) return;
    const QString section = WorkspacePath();
    for (UINT id = kPopupFirst; id <= kPopupLast; ++id) {
        if (!CkExMFCToolBar::HasState(section, int(id))) continue;
        // The bar is registered only once its state has loaded, so a failed one can be deleted
        // without touching the list. Ids already present are not skipped: a loaded bar then
        // follows the older one, and RemoveAllNotUsedPopupBar keeps the later of the two.
        auto* bar = new CkExMFCGroupToolBar(TRUE);
        bar->SetToolbarManager(this);
        if (!bar->Create(popup, 0x4040FFFF & ~kWsVisible, id, 0, nullptr, 0)) {
            delete bar;
            continue;
        }
        bar->hide();
        if (bar->LoadState(section)) {
            bar->RecalcLayout();
            AddTBarToArray(bar);
        } else {
            delete bar;
        }
    }
}

void CkExToolBarManager::PrepareOutCmdImages() {
    CkProfileOutsideCmd profile;
    profile.ReadData();
    // Commands are numbered from 1, and the id limit allows n up to 98 (id 2998).
    for (int n = 1; n <= profile.GetDataCount() && kOutCmdBase + UINT(n) < 2999; ++n) {
        QString line;
        if (!profile.GetCmdLine(n, line) || line.isEmpty()) continue;
        const UINT cmd = kOutCmdBase + UINT(n);
        // A command set to show no icon gets two null images, whereas one whose program icon
        // cannot be found keeps whatever image it had.
        if (!profile.GetIconUse(n)) {
            CkExMFCToolBar::ReplaceImage(this, cmd, QImage(), QImage());
            continue;
        }
        const QIcon icon = ckOutsideProgramIcon(line);
        if (icon.isNull()) continue;
        const QSize small = CkExMFCToolBar::ImageSize(FALSE), large = CkExMFCToolBar::ImageSize(TRUE);
        const QImage s = icon.pixmap(small).toImage(), l = icon.pixmap(large).toImage();
        // One usable size is enough to go on.
        if (s.isNull() && l.isNull()) continue;
        CkExMFCToolBar::ReplaceImage(this, cmd, s, l);
    }
}

BOOL CkExToolBarManager::PrepareOutCmdMessage(CMFCToolBarButton* button, QString& text) {
    if (!button || button->m_nID <= kOutCmdBase || button->m_nID >= 2999) return FALSE;
    // The name is read from the profile only for the first ten commands, 2901 to 2910, and is kept
    // in the button so that later calls need no read. For id 2903 it asks for the name of command
    // 3. On FALSE the caller's text is unchanged.
    if (button->m_strText.isEmpty() && button->m_nID <= kOutCmdBase + 10) {
        CkProfileOutsideCmd profile;
        profile.ReadData();
        QString name;
        profile.GetCmdName(int(button->m_nID - kOutCmdBase), name, 0);
        button->m_strText = name;
    }
    if (button->m_strText.isEmpty()) return FALSE;
    text = button->m_strText;
    return TRUE;
}

BOOL CkExToolBarManager::SetDefaultCommandOfGroupButton(UINT cmd) {
    // A group button shows its default command's picture, so a command without an image is
    // refused.
    if (CkExMFCToolBar::CommandImage(int(cmd)) < 0) return FALSE;
    BOOL changed = FALSE;
    const int count = GetToolbarCount();
    // The count is fixed before the loop, so bars added meanwhile are not visited, and the second
    // test guards against a list that became shorter.
    for (int i = 0; i < count && i < GetToolbarCount(); ++i) {
        CkExMFCToolBar* bar = m_arToolBars[size_t(i)];
        if (dynamic_cast<CkExMFCGroupToolBar*>(bar)) continue;
        for (int j = 0; j < bar->GetCount(); ++j) {
            auto* g = dynamic_cast<CToolBarPopupGroupButton*>(bar->GetButton(j));
            if (!g) continue;
            CkExMFCGroupToolBar* group = g->GetDropDownToolBar(TRUE);
            // Only a button whose group contains the command and which does not already show it is
            // changed, so TRUE means a real change.
            if (group && group->CommandToIndex(cmd) >= 0 && g->m_nID != cmd) {
                g->SetDefaultCommand(cmd);
                changed = TRUE;
            }
        }
    }
    return changed;
}

DWORD CkExToolBarManager::GetBtnDefAttr(UINT id) const {
    if (id == 0 || !m_pBtnInfos) return 0;
    for (const CqnToolbarBtnInfo* r = m_pBtnInfos; r->nID != 0; ++r)
        if (r->nID == id) return r->dwAttr;
    // An unknown id gives 0, which is also the attribute word of a plain command button, so
    // callers cannot tell the two apart.
    return 0;
}

int CkExToolBarManager::GetBtnCmbWidth(UINT id) const {
    if (!m_pCmbDefs) return 0;
    int fallback = 0;
    for (const CqnToolbarCmbDef* r = m_pCmbDefs; r->nID != 0; ++r) {
        if (r->nID == id) return r->nWidth;
        // The default is only remembered, because the command's own record may come after it. With
        // a default of 100 followed by a record of 160 for the id, the result is 160; without
        // either it is 0.
        if (r->nID == UINT(-1)) fallback = r->nWidth;
    }
    return fallback;
}

BOOL CkExToolBarManager::IsCustomizing() const { return tvui::IsCustomizeMode(); }

LRESULT CkExToolBarManager::NotifyToolbarChange(CkExMFCToolBar* bar, UINT param, BOOL post) {
    if (m_uiChangeMsg == 0 || !bar || !bar->parentWidget()) return 0;
    QWidget* owner = m_pMsgOwner;
    if (!owner) return 0;
    plat::BusMessage m(m_uiChangeMsg, 0, LPARAM(param));
    // This message type carries the bar and the parameter as a typed payload; other change
    // messages carry only the parameter.
    if (m_uiChangeMsg == zilmsg::TbarChg::kMessage) {
        auto payload = std::make_shared<zilmsg::TbarChg>();
        payload->bar = bar;
        payload->param = param;
        m.payload = payload;
    }
    // A posted message runs later from the event loop, when the owner or the bar may be gone. The
    // guards turn null in that case and the delivery is dropped, so the raw bar pointer in the
    // payload is not handed out after the bar's death.
    QPointer<QWidget> guardOwner(owner);
    QPointer<CkExMFCToolBar> guardBar(bar);
    auto deliver = [guardOwner, guardBar, m]() -> LRESULT {
        CKWnd* target = CKWnd::FromWidget(guardOwner);
        if (!target || !guardBar) return 0;
        // A bus target gets the message with its payload. A plain window gets the bar's id as
        // wParam instead, since WindowProc has no room for a payload.
        if (auto* bus = dynamic_cast<tvui::CKBusTarget*>(target)) return bus->OnBusMessage(m);
        return target->WindowProc(m.message, WPARAM(guardBar->GetBarID()), m.lParam);
    };
    if (post) {
        QMetaObject::invokeMethod(owner, [deliver] { deliver(); }, Qt::QueuedConnection);
        // 1 only says that the message was queued; the handler's result is returned solely by the
        // direct call.
        return 1;
    }
    return deliver();
}

int CkExToolBarManager::AddTBarToArray(CkExMFCToolBar* bar) {
    if (!bar) return -1;
    // A bar may appear only once, otherwise the destructor would delete it twice. The position in
    // the list is also the docking order.
    if (const int i = GetToolbarIndex(bar); i >= 0) return i;
    m_arToolBars.push_back(bar);
    return GetToolbarCount() - 1;
}

// Takes the bar off the list without deleting it; a bar that is not there is ignored.
void CkExToolBarManager::RemoveTBarFromArray(const CkExMFCToolBar* bar) {
    const auto it = std::find(m_arToolBars.begin(), m_arToolBars.end(), bar);
    if (it != m_arToolBars.end()) m_arToolBars.erase(it);
}
