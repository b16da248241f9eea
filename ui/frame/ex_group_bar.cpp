/*
 * Lets a tool bar button stand for a whole group of commands, which drop down in one popup window
 * shared by all groups. A group button stores the id of its group bar and looks the bar up through
 * the tool bar manager when it needs it. Hovering arms a timer in the popup, which then takes the
 * group bar as its child, places it by the button and polls the cursor to find out when to close.
 * Clicking a tool in the group makes that command the button's new face, posts it to the owner
 * window and closes the popup. The popup keeps plain pointers to its current and pending buttons,
 * so a button has to be forgotten there before it is gone.
 */
#include "ui/frame/ex_group_bar.h"

#include "platform/cursor_pos.h"
#include "ui/frame/cmd_actions.h"
#include "ui/frame/cmd_target.h"
#include "ui/frame/ex_bars.h"
#include "ui/frame/ex_toolbar_mgr.h"
#include "ui/frame/ex_toolbar_pages.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/kit_res.h"
#include "ui/kit/win_msg.h"

#include <QContextMenuEvent>
#include <QDataStream>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionToolButton>

#include <algorithm>

namespace {

// A QPointer, so the slot turns null by itself if the popup is destroyed along with its parent
// window.
QPointer<CToolBarPopupFrame>& popupInstance() {
    static QPointer<CToolBarPopupFrame> p;
    return p;
}

// Empty unless SetCursorSource has been called; CursorPos then reads the platform cursor.
std::function<QPoint()>& cursorSource() {
    static std::function<QPoint()> f;
    return f;
}

// Empty unless SetWorkAreaSource has been called; RecalcLayout then asks the screen itself.
std::function<QRect(const QPoint&)>& workAreaSource() {
    static std::function<QRect(const QPoint&)> f;
    return f;
}

// A button without a manager of its own falls back to the global one, which may be null too, so
// callers check the result.
CkExToolBarManager* managerOr(CkExToolBarManager* m) { return m ? m : CkExToolBarManager::GetToolbarManager(); }

// The face of a group button: the face command's action with a triangle in the corner.
class GroupFaceButton : public QToolButton {
public:
    GroupFaceButton(CToolBarPopupGroupButton* owner, QWidget* parent) : QToolButton(parent), m_owner(owner) {
        setAutoRaise(true);
        setToolButtonStyle(Qt::ToolButtonIconOnly);
        setObjectName(QStringLiteral("tvanGroupButton"));
    }
    QSize sizeHint() const override {
        QSize s = QToolButton::sizeHint();
        // Room for the corner triangle: 9 pixels more with large icons, where the triangle is 14
        // wide, and 3 + 1 = 4 more with small ones.
        s.rwidth() += CToolBarPopupGroupButton::TriangleSize().width() == 14 ? 7 + 2 : 7 / 2 + 1;
        return s;
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QToolButton::paintEvent(event);
        const QSize t = CToolBarPopupGroupButton::TriangleSize();
        // The triangle moves one pixel right and down with the pressed face.
        const int shift = isDown() ? 1 : 0;
        const int r = width() - 1 + shift, b = height() - 1 + shift;
        QPainter p(this);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        // The right angle sits in the bottom right corner. For a 30 x 30 face and the 7 x 4
        // triangle, r and b are 29 and the points are (22,29), (29,29) and (29,25).
        const QPoint pts[3] = {QPoint(r - t.width(), b), QPoint(r, b), QPoint(r, b - t.height())};
        p.drawPolygon(pts, 3);
    }
    void enterEvent(QEnterEvent* event) override {
        QToolButton::enterEvent(event);
        m_owner->OnMouseIn();
    }
    // Moving over the face asks for the group again; if it is already open, this cancels a hide
    // that is under way.
    void mouseMoveEvent(QMouseEvent* event) override {
        QToolButton::mouseMoveEvent(event);
        m_owner->OnMouseIn();
    }
    void contextMenuEvent(QContextMenuEvent* event) override {
        // In customise mode the bar shows the button's customise menu.
        if (tvui::IsCustomizeMode()) {
            event->ignore();
            return;
        }
        // Accepted so that the bar below does not open its own menu; the group opens at once,
        // without the hover delay.
        event->accept();
        if (CToolBarPopupFrame* popup = CToolBarPopupFrame::GetPopupFrame()) popup->ShowGroup(m_owner, TRUE, FALSE);
    }

private:
    CToolBarPopupGroupButton* m_owner;
};

} // namespace

// ---- group button ----

CToolBarPopupGroupButton::CToolBarPopupGroupButton() = default;

// Command 0 stands for the manager's default group command. The name is taken from the argument,
// then from the group's title, then built from the command, so 120 gives Group120. It has to be
// settled before createGroup, which names the new bar with it.
CToolBarPopupGroupButton::CToolBarPopupGroupButton(int cmd, const QString& name, CkExMFCGroupToolBar* group,
                                                   CkExToolBarManager* manager)
    : m_pManager(manager) {
    CkExToolBarManager* m = managerOr(m_pManager);
    UINT id = UINT(cmd);
    if (id == 0 && m) id = m->m_uiDefGroupCmd;
    m_nID = id;
    m_iImage = findImage(id);
    m_strName = !name.isEmpty() ? name : group && !group->windowTitle().isEmpty() ? group->windowTitle()
                                                                                  : QStringLiteral("Group%1").arg(id);
    if (group) m_uGroupId = group->GetBarID();
    else createGroup();
}

// The popup may still point to this button as current or pending. Instance is used because it does
// not create a popup just to forget a button.
CToolBarPopupGroupButton::~CToolBarPopupGroupButton() {
    if (CToolBarPopupFrame* popup = CToolBarPopupFrame::Instance()) popup->ForgetButton(this);
}

// The id stays 0 if there is no manager or the bar cannot be created; GetDropDownToolBar(TRUE) can
// try again later.
void CToolBarPopupGroupButton::createGroup() {
    m_uGroupId = 0;
    if (CkExToolBarManager* m = managerOr(m_pManager))
        if (CkExMFCToolBar* bar = m->CreateNewToolBar(m_strName, TRUE)) m_uGroupId = bar->GetBarID();
}

int CToolBarPopupGroupButton::findImage(UINT cmd) const { return CkExMFCToolBar::CommandImage(int(cmd)); }

CkExToolBarManager* CToolBarPopupGroupButton::GetToolbarManager() const { return managerOr(m_pManager); }

// Finds the group bar by id. A bar of another kind under that id counts as missing. With create
// set, a missing group is replaced by a new empty bar and the button takes over its id, so the
// result is null only without a manager or when creation fails.
CkExMFCGroupToolBar* CToolBarPopupGroupButton::GetDropDownToolBar(BOOL create) {
    CkExToolBarManager* m = GetToolbarManager();
    if (!m) return nullptr;
    if (auto* g = dynamic_cast<CkExMFCGroupToolBar*>(m->GetToolBar_Id(m_uGroupId))) return g;
    if (!create) return nullptr;
    if (m_strName.isEmpty()) m_strName = QStringLiteral("Group%1").arg(m_nID);
    auto* g = dynamic_cast<CkExMFCGroupToolBar*>(m->CreateNewToolBar(m_strName, TRUE));
    if (!g) return nullptr;
    m_uGroupId = g->GetBarID();
    g->setWindowTitle(m_strName);
    return g;
}

// Changes the command on the face; 0 selects the manager's default. Icon and tip are copied from
// the command's action, and both are cleared if there is no action. They are refreshed even when
// the command stays the same.
void CToolBarPopupGroupButton::SetDefaultCommand(UINT cmd) {
    if (cmd == 0)
        if (CkExToolBarManager* m = GetToolbarManager()) cmd = m->m_uiDefGroupCmd;
    const bool changed = cmd != m_nID;
    m_nID = cmd;
    m_iImage = findImage(cmd);
    if (m_pWidget) {
        QAction* action = tvui::CmdAction(cmd);
        m_pWidget->setIcon(action ? action->icon() : QIcon());
        m_pWidget->setToolTip(action ? action->toolTip() : QString());
        m_pWidget->update();
    }
    // Buttons in the parent's ResetButtons list that open the same group take the new face too, so
    // the list does not fall behind the live button.
    if (changed && m_pParent)
        for (auto& b : m_pParent->ResetButtons())
            if (auto* g = dynamic_cast<CToolBarPopupGroupButton*>(b.get()); g && g->m_uGroupId == m_uGroupId) {
                g->m_nID = cmd;
                g->m_iImage = m_iImage;
            }
}

// The state is read from the group bar itself: isVisible is false as soon as the popup around it
// is hidden.
BOOL CToolBarPopupGroupButton::IsDropDown() const {
    CkExToolBarManager* m = GetToolbarManager();
    CkExMFCToolBar* g = m ? m->GetToolBar_Id(m_uGroupId) : nullptr;
    return (g && g->isVisible()) ? TRUE : FALSE;
}

// The first hover creates the popup if none exists yet. The show is delayed, so a cursor that just
// crosses the face opens nothing.
void CToolBarPopupGroupButton::OnMouseIn() {
    if (CToolBarPopupFrame* popup = CToolBarPopupFrame::GetPopupFrame()) popup->ShowGroup(this, TRUE, TRUE);
}

void CToolBarPopupGroupButton::OnCancelMode() {
    if (m_pWidget) m_pWidget->repaint();
}

std::unique_ptr<CMFCToolBarButton> CToolBarPopupGroupButton::Clone() const {
    auto b = std::make_unique<CToolBarPopupGroupButton>();
    b->CopyFrom(*this);
    return b;
}

// A copy shares the source's group bar as long as that bar holds buttons. If it is empty or
// missing and the manager has a frame, the copy gets a new bar of its own, named with the
// m_strName copied just above. Without a frame the id is taken over unchanged.
void CToolBarPopupGroupButton::CopyFrom(const CMFCToolBarButton& src) {
    CMFCToolBarButton::CopyFrom(src);
    auto* g = dynamic_cast<const CToolBarPopupGroupButton*>(&src);
    if (!g) return;
    m_strName = g->m_strName;
    m_pManager = g->m_pManager;
    CkExToolBarManager* m = GetToolbarManager();
    CkExMFCToolBar* group = m ? m->GetToolBar_Id(g->m_uGroupId) : nullptr;
    if (group && group->GetCount() > 0) m_uGroupId = g->m_uGroupId;
    else if (m && m->GetFrameWnd()) createGroup();
    else m_uGroupId = g->m_uGroupId;
}

// Text and user-button state are dropped on each change of bar, and the new bar's manager is
// adopted. Without a parent the old manager stays, so the group can still be found.
void CToolBarPopupGroupButton::OnChangeParentWnd(CkExMFCToolBar* parent) {
    CMFCToolBarButton::OnChangeParentWnd(parent);
    m_strText.clear();
    m_bText = FALSE;
    m_bUserButton = FALSE;
    if (parent)
        if (CkExToolBarManager* m = parent->GetToolbarManager()) m_pManager = m;
}

// Builds the face once; later calls return the same widget.
QWidget* CToolBarPopupGroupButton::CreateWidget(CkExMFCToolBar* bar) {
    if (!m_pWidget) {
        m_pWidget = new GroupFaceButton(this, bar);
        m_pWidget->setIconSize(bar->iconSize());
        QObject::connect(bar, &QToolBar::iconSizeChanged, m_pWidget, &QToolButton::setIconSize);
        // The face stays enabled so that its group opens whatever the face command's state;
        // the command road refuses a disabled face command itself.
        QObject::connect(m_pWidget, &QToolButton::clicked, m_pWidget, [this] {
            if (QAction* action = tvui::CmdAction(m_nID)) action->trigger();
        });
        const UINT face = m_nID;
        // Clearing the command first makes SetDefaultCommand see a change, so it also updates the
        // matching ResetButtons entries. The widget must exist by now, or the icon and tip would
        // not be set.
        m_nID = 0;
        SetDefaultCommand(face);
    }
    return m_pWidget;
}

// Copying the image and the commands from kAppearance to kImageAndText, both ends included, are
// greyed out; the rest of the menu stays usable.
BOOL CToolBarPopupGroupButton::OnCustomizeMenu(QMenu* menu) {
    if (!menu) return FALSE;
    for (QAction* a : menu->actions()) {
        const UINT id = UINT(tvui::GetDlgCtrlID(a));
        if (id == btncust::kCopyImage || (id >= btncust::kAppearance && id <= btncust::kImageAndText)) a->setEnabled(false);
    }
    return TRUE;
}

// Groups do not nest: a group button cannot go onto a group bar.
BOOL CToolBarPopupGroupButton::CanBeDropped(const CkExMFCToolBar* bar) const {
    return dynamic_cast<const CkExMFCGroupToolBar*>(bar) ? FALSE : TRUE;
}

// A group that already holds buttons moves along with the button. Otherwise the id and name are
// cleared, so that the new group is named after the command instead of the old name.
BOOL CToolBarPopupGroupButton::OnBeforeDrop(CkExMFCToolBar* target) {
    if (!target || dynamic_cast<CkExMFCGroupToolBar*>(target)) return FALSE;
    CkExMFCGroupToolBar* group = GetDropDownToolBar(FALSE);
    if (group && group->GetCount() > 0) return TRUE;
    m_uGroupId = 0;
    m_strName.clear();
    GetDropDownToolBar(TRUE);
    return TRUE;
}

// Deserialize reads the fields back in this order and with these widths, so both have to change
// together.
QByteArray CToolBarPopupGroupButton::Serialize() const {
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out << quint32(m_nID) << qint32(m_uGroupId) << m_strName;
    return data;
}

void CToolBarPopupGroupButton::Deserialize(const QByteArray& data) {
    QDataStream in(data);
    quint32 id = 0;
    qint32 group = 0;
    QString name;
    in >> id >> group >> name;
    // The values were read into locals, so short or damaged data leaves the button as it was.
    if (in.status() != QDataStream::Ok) return;
    m_nID = id;
    m_uGroupId = UINT(group);
    m_strName = name;
    // When the group exists, its first button decides the face, not the stored command: with 105
    // stored and 101 first in the group, the face becomes 101. An empty group gives the manager's
    // default. The stored command stays if the group is not found.
    if (CkExMFCGroupToolBar* g = GetDropDownToolBar(FALSE)) SetDefaultCommand(g->GetCount() > 0 ? g->GetButton(0)->m_nID : 0);
}

// 14 x 7 with large icons, 7 x 4 with small ones. GroupFaceButton uses this for both its width and
// its painting.
QSize CToolBarPopupGroupButton::TriangleSize() {
    return CkExMFCToolBar::IsLargeIcons() ? QSize(7 * 2, 7) : QSize(7, 7 / 2 + 1);
}

// ---- group bar ----

CkExMFCGroupToolBar::CkExMFCGroupToolBar(BOOL autoDelete) : CkExMFCToolBar(autoDelete) {
    // The popup places the bar, so the user can neither drag it nor float it.
    setMovable(false);
    setFloatable(false);
}

CkExMFCGroupToolBar::~CkExMFCGroupToolBar() = default;

// Searches the buttons of all ordinary bars for those that open this group, and returns their
// number. Group bars are skipped, since they hold no group buttons. Results are appended to out,
// which may be null and is not cleared first.
int CkExMFCGroupToolBar::GetGroupButtons(std::vector<CToolBarPopupGroupButton*>* out) const {
    auto* self = const_cast<CkExMFCGroupToolBar*>(this);
    CkExToolBarManager* m = self->GetToolbarManager();
    if (!m) return 0;
    int n = 0;
    for (int i = 0; i < m->GetToolbarCount(); ++i) {
        CkExMFCToolBar* bar = m->GetToolBar_idx(i);
        if (!bar || dynamic_cast<CkExMFCGroupToolBar*>(bar)) continue;
        for (int j = 0; j < bar->GetCount(); ++j)
            if (auto* g = dynamic_cast<CToolBarPopupGroupButton*>(bar->GetButton(j)); g && g->GetGroupId() == GetBarID()) {
                ++n;
                if (out) out->push_back(g);
            }
    }
    return n;
}

void CkExMFCGroupToolBar::showEvent(QShowEvent* event) {
    CkExMFCToolBar::showEvent(event);
    if (QWidget* page = tvui::ToolbarListNotifyTarget()) tvui::PostMessage(page, CkExToolBarsListPPage::kNotifyPopbar);
}

// Does nothing until a popup has been created, and passes over buttons that are not visible.
void CkExMFCGroupToolBar::ShowGroupPopup(BOOL show, BOOL delayed) {
    std::vector<CToolBarPopupGroupButton*> buttons;
    GetGroupButtons(&buttons);
    CToolBarPopupFrame* popup = CToolBarPopupFrame::Instance();
    if (!popup) return;
    for (CToolBarPopupGroupButton* b : buttons)
        if (b->IsVisible()) popup->ShowGroup(b, show, delayed);
}

void CkExMFCGroupToolBar::RebuildActions() {
    // The group's commands are tool buttons of its own laid out in rows of 5; the bar's own
    // layout stays empty.
    for (auto& t : m_tools) delete t.data();
    // Tool i belongs to button i from here on. Separators get a disabled tool as well, because
    // leaving them out would shift the later indexes.
    m_tools.clear();
    for (int i = 0; i < GetCount(); ++i) {
        CMFCToolBarButton* b = GetButton(i);
        b->OnChangeParentWnd(this);
        auto* tool = new QToolButton(this);
        tool->setAutoRaise(true);
        tool->setIconSize(iconSize());
        tool->setMouseTracking(true);
        tool->installEventFilter(this);
        if (b->IsSeparator()) {
            tool->setEnabled(false);
        } else {
            tvui::SetDlgCtrlID(tool, int(b->m_nID));
            // The handler keeps the index, not the button, so the tools have to be rebuilt
            // whenever the button list changes; AdjustLayout does that.
            QObject::connect(tool, &QToolButton::clicked, this, [this, i] { OnSendCommand(GetButton(i)); });
        }
        m_tools.emplace_back(tool);
    }
    OnUpdateCmdUI();
    RecalcLayout();
}

QToolButton* CkExMFCGroupToolBar::ButtonWidget(int index) const {
    return (index >= 0 && size_t(index) < m_tools.size()) ? m_tools[size_t(index)].data() : nullptr;
}

// The tools are not bound to the actions, so icon and enabled state are copied by hand. The action
// is updated first, otherwise the tool would show its previous state.
void CkExMFCGroupToolBar::OnUpdateCmdUI() {
    CKWnd* target = CKWnd::FromWidget(GetToolbarManager() ? GetToolbarManager()->GetOwnerWnd() : nullptr);
    if (!target) target = CKWnd::FromWidget(tvui::mainWindow());
    for (int i = 0; i < GetCount(); ++i) {
        CMFCToolBarButton* b = GetButton(i);
        QToolButton* tool = ButtonWidget(i);
        if (!tool || b->IsSeparator()) continue;
        QAction* action = tvui::CmdAction(b->m_nID);
        if (action && target) tvui::UpdateCmdAction(target, action, TRUE);
        if (action) {
            tool->setIcon(action->icon());
            tool->setEnabled(action->isEnabled());
        }
    }
}

// Cells run left to right, 5 to a row. With 7 tools of 24 x 22, tool 6 sits in column 1 of row 1
// and the bar is 5 * 24 + 3 = 123 wide and 2 * 22 + 2 = 46 high. An empty bar keeps the size of
// one cell.
void CkExMFCGroupToolBar::RecalcLayout() {
    m_bToolTips = FALSE;
    const QSize bs = ButtonSize(IsLargeIcons());
    const int n = int(m_tools.size());
    for (int i = 0; i < n; ++i) {
        if (!m_tools[size_t(i)]) continue;
        m_tools[size_t(i)]->setIconSize(ImageSize(IsLargeIcons()));
        m_tools[size_t(i)]->setGeometry((i % 5) * bs.width(), (i / 5) * bs.height(), bs.width(), bs.height());
        m_tools[size_t(i)]->show();
    }
    const int cols = std::max(1, std::min(n, 5));
    const int rows = std::max(1, (n + 4) / 5);
    setFixedSize(cols * bs.width() + 3, rows * bs.height() + 2);
}

// A face whose command has left the group changes to the group's first command. An empty group
// leaves the faces alone, having nothing to offer them.
void CkExMFCGroupToolBar::AdjustLayout() {
    if (GetCount() > 0) {
        std::vector<CToolBarPopupGroupButton*> buttons;
        GetGroupButtons(&buttons);
        for (CToolBarPopupGroupButton* g : buttons)
            if (CommandToIndex(g->m_nID) < 0) g->SetDefaultCommand(GetButton(0)->m_nID);
    }
    RebuildActions();
}

BOOL CkExMFCGroupToolBar::RemoveButton(int index) {
    CMFCToolBarButton* b = GetButton(index);
    if (!b) return FALSE;
    // Read before the base call, because the button may not outlive its removal.
    const UINT removed = b->m_nID;
    if (!CkExMFCToolBar::RemoveButton(index)) return FALSE;
    CToolBarPopupFrame* popup = CToolBarPopupFrame::Instance();
    CToolBarPopupGroupButton* current = popup ? popup->CurrentButton() : nullptr;
    // The popup's current button loses its face if that was the command removed. It takes the
    // first one left, or 0 for the manager's default.
    if (current && current->GetGroupId() == GetBarID() && current->m_nID == removed)
        current->SetDefaultCommand(GetCount() > 0 ? GetButton(0)->m_nID : 0);
    return TRUE;
}

BOOL CkExMFCGroupToolBar::LoadState(const QString& profile, int index, UINT id) {
    return CkExMFCToolBar::LoadState(profile, index, id);
}

BOOL CkExMFCGroupToolBar::SaveState(const QString& profile, int index, UINT id) {
    return CkExMFCToolBar::SaveState(profile, index, id);
}

// Runs a command picked in the group. Separators, the ids 0 and -1 and disabled commands return
// FALSE, and the popup stays as it is.
BOOL CkExMFCGroupToolBar::OnSendCommand(const CMFCToolBarButton* button) {
    if (!button || button->IsSeparator() || button->m_nID == 0 || button->m_nID == UINT(-1)) return FALSE;
    const int index = CommandToIndex(button->m_nID);
    QToolButton* tool = ButtonWidget(index);
    QAction* action = tvui::CmdAction(button->m_nID);
    // Both states count: the tool's is a copy from the last OnUpdateCmdUI, and the action may have
    // changed since.
    if ((tool && !tool->isEnabled()) || (action && !action->isEnabled())) return FALSE;
    CToolBarPopupFrame* popup = CToolBarPopupFrame::Instance();
    CToolBarPopupGroupButton* current = popup ? popup->CurrentButton() : nullptr;
    if (current) current->SetDefaultCommand(button->m_nID);
    QWidget* owner = GetToolbarManager() ? GetToolbarManager()->GetOwnerWnd() : nullptr;
    if (!owner) owner = tvui::mainWindow();
    // Posted, not run here, so the popup is closed before the command is carried out.
    tvui::PostMessage(owner, WM_COMMAND, button->m_nID, 0);
    if (popup) popup->ShowGroup(current, FALSE, FALSE);
    return TRUE;
}

// Matches the point against the tools' places in the bar. A gap gives an empty tip.
QString CkExMFCGroupToolBar::TipFor(const QPoint& pos) const {
    for (size_t i = 0; i < m_tools.size(); ++i)
        if (m_tools[i] && m_tools[i]->geometry().contains(pos)) {
            CMFCToolBarButton* b = GetButton(int(i));
            return b ? CommandShortName(b->m_nID) : windowTitle();
        }
    return QString();
}

void CkExMFCGroupToolBar::mouseMoveEvent(QMouseEvent* event) {
    QToolBar::mouseMoveEvent(event);
    if (CToolBarPopupFrame* popup = CToolBarPopupFrame::Instance()) popup->SetTipText(TipFor(event->position().toPoint()));
}

// The mouse over a tool reports to the tool, not to the bar, so tips are set from here. The tool's
// centre is used because its geometry is in bar coordinates, as TipFor expects. Right clicks on a
// tool are swallowed.
bool CkExMFCGroupToolBar::eventFilter(QObject* watched, QEvent* event) {
    auto* tool = qobject_cast<QToolButton*>(watched);
    if (tool && tool->parentWidget() == this) {
        if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
            if (CToolBarPopupFrame* popup = CToolBarPopupFrame::Instance()) popup->SetTipText(TipFor(tool->geometry().center()));
        } else if (event->type() == QEvent::Leave) {
            if (CToolBarPopupFrame* popup = CToolBarPopupFrame::Instance()) popup->SetTipText(QString());
        } else if (event->type() == QEvent::ContextMenu) {
            event->accept();
            return true;
        }
    }
    return CkExMFCToolBar::eventFilter(watched, event);
}

void CkExMFCGroupToolBar::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

// ---- popup frame ----

CToolBarPopupFrame::CToolBarPopupFrame() { setAttribute(Qt::WA_DeleteOnClose, false); }

// A frame whose CreatePopup failed was never stored, so its deletion must not clear the slot.
CToolBarPopupFrame::~CToolBarPopupFrame() {
    if (popupInstance() == this) popupInstance() = nullptr;
}

// Does not create the popup; null until GetPopupFrame has made one.
CToolBarPopupFrame* CToolBarPopupFrame::Instance() { return popupInstance(); }

// The parent matters just for the call that creates the popup; later calls return the existing
// one.
CToolBarPopupFrame* CToolBarPopupFrame::GetPopupFrame(QWidget* parent) {
    if (popupInstance()) return popupInstance();
    auto* frame = new CToolBarPopupFrame();
    if (!frame->CreatePopup(parent)) {
        delete frame;
        return nullptr;
    }
    popupInstance() = frame;
    return frame;
}

BOOL CToolBarPopupFrame::CreatePopup(QWidget* parent) {
    if (!parent) parent = tvui::mainWindow();
    // A frameless tool window: the window manager adds no caption or buttons; the frame paints
    // its own thin border.
    if (!Create(QStringLiteral("ZlTbarPopup"), QStringLiteral("Popup"), 0, CRect(0, 0, 10, 10), parent, 0))
        return FALSE;
    setMouseTracking(true);
    // RecalcLayout uses the tip label without a check, so it has to exist before the first group
    // is shown.
    m_pTip = new QLabel(this);
    m_pTip->setAlignment(Qt::AlignCenter);
    m_pTip->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    tvui::SetDlgCtrlID(m_pTip, 0xFFFF);
    return TRUE;
}

void CToolBarPopupFrame::SetTipText(const QString& text) {
    if (m_pTip) m_pTip->setText(text);
}

QString CToolBarPopupFrame::TipText() const { return m_pTip ? m_pTip->text() : QString(); }

void CToolBarPopupFrame::SetCursorSource(std::function<QPoint()> source) { cursorSource() = std::move(source); }

QPoint CToolBarPopupFrame::CursorPos() { return cursorSource() ? cursorSource()() : plat::cursorPos(); }

void CToolBarPopupFrame::SetWorkAreaSource(std::function<QRect(const QPoint&)> source) {
    workAreaSource() = std::move(source);
}

// Without a widget the rectangle is empty and contains no point, so cursor tests on it fail.
QRect CToolBarPopupFrame::buttonScreenRect(const CToolBarPopupGroupButton* button) const {
    QWidget* w = button ? button->Widget() : nullptr;
    if (!w) return QRect();
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// The pointers are compared but not followed, as this is called from the button's destructor.
// Stopping the timers along with them keeps a later tick from acting on a cleared button.
void CToolBarPopupFrame::ForgetButton(const CToolBarPopupGroupButton* button) {
    if (!button) return;
    if (m_pPending == button) {
        KillTimer(kGroupShowTimer);
        m_pPending = nullptr;
    }
    if (m_pCurrent == button) {
        KillTimer(kGroupHideTimer);
        KillTimer(kGroupPollTimer);
        m_pCurrent = nullptr;
        hide();
    }
}

// Delayed calls work through the show and hide timers; the others act at once.
void CToolBarPopupFrame::ShowGroup(CToolBarPopupGroupButton* button, BOOL show, BOOL delayed) {
    if (delayed) {
        if (!button) return;
        if (show) {
            if (button == m_pCurrent && isVisible()) {
                KillTimer(kGroupHideTimer);
                return;
            }
            // With another group open, the popup switches without waiting, so the user can slide
            // along a row of group buttons.
            if (m_pCurrent && isVisible()) showNow(button);
            m_pPending = button;
            SetTimer(kGroupShowTimer, kGroupShowDelay);
        } else {
            if (button == m_pPending) {
                KillTimer(kGroupShowTimer);
                m_pPending = nullptr;
            }
            if (button == m_pCurrent) {
                // In customise mode the popup is shown again instead of being hidden, so it stays
                // open while the cursor is elsewhere.
                if (tvui::IsCustomizeMode()) showNow(button);
                else SetTimer(kGroupHideTimer, kGroupHideDelay);
            }
        }
        return;
    }
    if (show) showNow(button);
    else hideNow(button);
}

void CToolBarPopupFrame::showNow(CToolBarPopupGroupButton* button) {
    if (!button) return;
    CkExMFCGroupToolBar* group = button->GetDropDownToolBar(TRUE);
    if (!group) return;
    if (m_pCurrent && m_pCurrent != button)
        if (CkExMFCGroupToolBar* old = m_pCurrent->GetDropDownToolBar(FALSE)) old->hide();
    // Set before the layout below, since RecalcLayout returns at once without a current button.
    m_pCurrent = button;
    const QRect r = buttonScreenRect(button);
    auto* holder = button->GetParentBar();
    // Below the button on a horizontal bar, to its right on a vertical one. A 24 x 22 button at
    // (100,50) gives (99,72) or (125,50).
    QPoint at(r.left() - 1, r.bottom() + 1);
    if (holder && !holder->IsHorizontal()) at = QPoint(r.right() + 2, r.top());
    // While the flag is set, RecalcLayout does nothing, so the move cannot start a layout of its
    // own.
    m_bPlacing = true;
    move(at);
    m_bPlacing = false;
    if (holder) holder->HideToolTip();
    setWindowTitle(group->windowTitle());
    // Qt hides a widget when its parent changes, so the group has to be shown after this.
    if (group->parentWidget() != this) group->setParent(this);
    group->OnUpdateCmdUI();
    group->show();
    RecalcLayout();
    KillTimer(kGroupHideTimer);
    show();
    SetTimer(kGroupPollTimer, kGroupPollPeriod);
}

// Null means the current button. For any other button its group bar is hidden, but the popup stays
// with the current one.
void CToolBarPopupFrame::hideNow(CToolBarPopupGroupButton* button) {
    CToolBarPopupGroupButton* which = button ? button : m_pCurrent;
    if (which)
        if (CkExMFCGroupToolBar* group = which->GetDropDownToolBar(FALSE)) group->hide();
    if (button && button != m_pCurrent) return;
    if (m_pCurrent)
        if (CkExMFCToolBar* holder = m_pCurrent->GetParentBar()) holder->EnableToolTips(TRUE);
    if (m_pCurrent) m_pCurrent->OnCancelMode();
    m_pCurrent = nullptr;
    KillTimer(kGroupHideTimer);
    KillTimer(kGroupPollTimer);
    hide();
}

// Closes the popup and drops the pending button too. The poll timer is left to stop itself: its
// next tick finds the popup hidden.
void CToolBarPopupFrame::HideAll() {
    KillTimer(kGroupHideTimer);
    KillTimer(kGroupShowTimer);
    if (m_pCurrent)
        if (CkExMFCGroupToolBar* group = m_pCurrent->GetDropDownToolBar(FALSE)) group->hide();
    hide();
    m_pCurrent = nullptr;
    m_pPending = nullptr;
}

void CToolBarPopupFrame::OnTimer(UINT id) {
    switch (id) {
    case kGroupShowTimer: {
        KillTimer(kGroupShowTimer);
        CToolBarPopupGroupButton* pending = m_pPending;
        m_pPending = nullptr;
        // The cursor may have moved on during the delay; the group opens just when it is still on
        // the face.
        if (pending && buttonScreenRect(pending).contains(CursorPos())) showNow(pending);
        return;
    }
    case kGroupHideTimer:
        KillTimer(kGroupHideTimer);
        hideNow(nullptr);
        return;
    // The face has no handler for the mouse leaving it, so this poll is what notices that the
    // cursor is on neither the popup nor the face. Coming back to the face cancels the hide.
    case kGroupPollTimer:
        if (!isVisible()) {
            KillTimer(kGroupPollTimer);
            return;
        }
        if (frameGeometry().contains(CursorPos())) return;
        if (m_pCurrent && buttonScreenRect(m_pCurrent).contains(CursorPos())) KillTimer(kGroupHideTimer);
        else if (m_pCurrent) ShowGroup(m_pCurrent, FALSE, TRUE);
        return;
    default:
        CKMiniFrameWnd::OnTimer(id);
    }
}

// Lays out the group with the tip line below it, sizes the popup around both and moves it if it
// would leave the screen.
void CToolBarPopupFrame::RecalcLayout() {
    if (m_bPlacing || !m_pCurrent) return;
    CkExMFCGroupToolBar* group = m_pCurrent->GetDropDownToolBar(TRUE);
    if (!group) return;
    group->RecalcLayout();
    group->move(kPopupBorder, kPopupBorder);
    // Text height, the label's own frame and 2 pixels of air: a 15 pixel font with a 1 pixel frame
    // on both sides gives 19.
    const int tipH = m_pTip->fontMetrics().height() + (m_pTip->height() - m_pTip->contentsRect().height()) + 2;
    const int gh = group->height();
    m_pTip->setGeometry(kPopupBorder, kPopupBorder + gh + 2, group->width(), tipH);
    m_pTip->show();
    const QSize size(group->width() + 2 * kPopupBorder, gh + tipH + 2 + 2 * kPopupBorder);
    setFixedSize(size);
    // Kept in the work area of the screen it is on.
    QRect frame(pos(), size);
    QRect work;
    // The top left corner decides which screen counts; if it lies on none, the desktop rectangle
    // is used.
    if (workAreaSource()) work = workAreaSource()(frame.topLeft());
    else if (const QScreen* s = QGuiApplication::screenAt(frame.topLeft())) work = s->availableGeometry();
    else work = tvui::desktopRect(this).toQRect();
    CkExMFCToolBar* holder = m_pCurrent->GetParentBar();
    const QRect button = buttonScreenRect(m_pCurrent);
    QPoint at = frame.topLeft();
    // Past the right edge, a popup of a vertical bar goes to the bar's left side. Otherwise it
    // slides back: 131 wide in a work area from 0 to 1920, it lands at 1788.
    if (frame.right() + 1 > work.right() + 1) {
        if (holder && !holder->IsHorizontal()) at.setX(holder->mapToGlobal(QPoint(0, 0)).x() - size.width());
        else at.setX(work.left() + work.width() - size.width() - 1);
    }
    // Past the bottom edge, the popup flips above the button. With a 22 high button at y 1000 it
    // stood at 1022; if it is 75 high, it goes to 1022 - 75 - 22 - 4 = 921 and ends 4 pixels above
    // the button.
    if (frame.bottom() + 1 > work.bottom() + 1) at.setY(at.y() - size.height() - button.height() - 4);
    if (at != frame.topLeft()) {
        m_bPlacing = true;
        move(at);
        m_bPlacing = false;
    }
}

void CToolBarPopupFrame::mouseMoveEvent(QMouseEvent* event) {
    CKMiniFrameWnd::mouseMoveEvent(event);
    // Movement inside the popup sets the poll again, so that leaving it is noticed. Mouse
    // tracking, set in CreatePopup, delivers these moves without a button held.
    if (isVisible()) SetTimer(kGroupPollTimer, kGroupPollPeriod);
}

void CToolBarPopupFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    p.setPen(palette().color(QPalette::Dark));
    // One pixel less each way, because a one pixel pen draws its right and bottom lines just
    // outside the given rectangle.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
