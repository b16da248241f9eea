/*
 * Builds tool bars from tables of commands, shows them through Qt actions and keeps the pictures
 * and saved states that go with them. A bar owns an ordered list of button objects: NewButton
 * picks the kind from a table entry, InsertButton or LoadState puts it in the list, and
 * RebuildActions turns the list into actions and widgets. Drops and the customise menu edit the
 * same list and then notify the manager. The picture set and the list of live bars are shared by
 * the whole process. Picture sizes have to be set before strips are loaded, and the picture map
 * before buttons are made, because a command without a picture becomes a separator.
 */
#include "ui/frame/ex_toolbar.h"

#include "platform/atomic_file.h"
#include "platform/registry.h"
#include "platform/regular_file.h"
#include "ui/frame/cmd_actions.h"
#include "ui/frame/cmd_target.h"
#include "ui/frame/ex_app.h"
#include "ui/frame/ex_bars.h"
#include "ui/frame/ex_frame.h"
#include "ui/frame/ex_group_bar.h"
#include "ui/frame/ex_toolbar_mgr.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/kit_modal.h"
#include "ui/kit/kit_res.h"
#include "ui/kit/mnemonic_text.h"
#include "ui/settings/app_profile.h"
#include "ui/settings/ui_paths.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QDataStream>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>
#include <memory>

namespace {

// The image set of every bar.
struct ImageSet {
    QSize button{23, 22}, image{16, 16}, largeButton{34, 34}, largeImage{24, 24};
    double largeRatio = 34.0 / 23.0;
    bool large = false;
    COLORREF transparent = COLORREF(-1);
    // One index serves both lists: picture 5 of the normal list and picture 5 of the large list
    // show the same command in two sizes.
    std::vector<QImage> normal, largeImages;
    // Pictures of outside programs appended after the strips (kept to be appended again).
    std::vector<QImage> exNormal, exLarge;
    std::vector<QImage> user;
    QString userFile;
    bool userLoaded = false;
    // Command id to picture index. A negated id holds the command's other picture while
    // ReplaceImage has two for it, so keys are signed.
    std::map<int, int> map;
};

ImageSet& images() {
    static ImageSet set;
    return set;
}

// Raw pointers, not owned: the constructor adds a bar and the destructor takes it out, so an entry
// is valid as long as the bar lives. Bars are listed even before Create has given them a parent.
std::vector<CkExMFCToolBar*>& allBars() {
    static std::vector<CkExMFCToolBar*> bars;
    return bars;
}

constexpr qint64 kUserImageFileMax = 819200;
const QString kLastStateExToolbar = QStringLiteral("LastState");
const QString kVersion = QStringLiteral("Version");
const QString kReadingId = QStringLiteral("Toolbar-ReadingID");

// The pictures of a strip, transparent colour turned into alpha.
std::vector<QImage> splitStrip(const QImage& strip, QSize size, COLORREF transparent) {
    std::vector<QImage> out;
    if (strip.isNull() || size.width() <= 0) return out;
    QImage argb = strip.convertToFormat(QImage::Format_ARGB32);
    if (transparent != COLORREF(-1)) {
        // A COLORREF keeps red in its low byte while QRgb keeps blue there, so the channels are
        // taken apart: 0x0000FF is pure red and becomes qRgb(255, 0, 0). Alpha is masked out of
        // the comparison below, because the converted strip carries 0xFF there.
        const QRgb key = qRgb(transparent & 0xFF, (transparent >> 8) & 0xFF, (transparent >> 16) & 0xFF);
        for (int y = 0; y < argb.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(argb.scanLine(y));
            for (int x = 0; x < argb.width(); ++x)
                if ((line[x] & 0xFFFFFF) == (key & 0xFFFFFF)) line[x] = 0;
        }
    }
    // Only whole pictures are cut. A strip 50 pixels wide with 16-pixel pictures gives three, at x
    // = 0, 16 and 32, and the last two columns are dropped. A strip lower than the picture size
    // gives lower pictures.
    for (int x = 0; x + size.width() <= argb.width(); x += size.width())
        out.push_back(argb.copy(x, 0, size.width(), std::min(size.height(), argb.height())));
    return out;
}

// Stretches the icon to exactly the given size without keeping its proportions; a null icon stays
// null.
QImage iconImage(const QImage& icon, QSize size) {
    if (icon.isNull()) return QImage();
    QImage out(size, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(QPoint(0, 0), size), icon);
    return out;
}

void installIconSource() {
    static bool done = false;
    if (done) return;
    // The flag is set only once the registry exists, so an early call does nothing and a later one
    // tries again. That is why both refreshIcons and RebuildActions call this.
    if (tvui::CKCmdActions* registry = tvui::CKCmdActions::instance()) {
        registry->SetIconSource([](UINT id) { return CkExMFCToolBar::CommandIconOf(id); });
        done = true;
    }
}

void refreshIcons() {
    installIconSource();
    if (tvui::CKCmdActions* registry = tvui::CKCmdActions::instance()) registry->RefreshTexts();
}

// The version value sits in the parent key and each bar has a subkey, for example
// ...\LastState\LastState\ToolBar-120 for index 120.
QString stateKey(const QString& profile, int index) {
    return CkExMFCToolBar::StateVersionKey(profile) + QStringLiteral("\\ToolBar-%1").arg(index);
}

// A tool button of a group: the face command's action with a triangle in the corner.
} // namespace

// ---- buttons ----

CMFCToolBarButton::CMFCToolBarButton(UINT id, int image, BOOL locked) : m_nID(id), m_iImage(image), m_bLocked(locked) {}

CMFCToolBarButton::~CMFCToolBarButton() {
    // Actions of the button's own (separators, widgets) go with it; a command's action stays.
    if (m_pAction && m_pAction->property("tvanOwnedByButton").toBool()) delete m_pAction.data();
}

std::unique_ptr<CMFCToolBarButton> CMFCToolBarButton::Separator() {
    auto b = std::make_unique<CMFCToolBarButton>();
    b->m_nStyle = TBBS_SEPARATOR;
    return b;
}

std::unique_ptr<CMFCToolBarButton> CMFCToolBarButton::Clone() const {
    auto b = std::make_unique<CMFCToolBarButton>();
    b->CopyFrom(*this);
    return b;
}

// The parent bar and the action are left out on purpose: a copy starts unattached, and the bar it
// is inserted into makes or fetches an action for it. Copying the action would let two buttons
// delete the same owned one.
void CMFCToolBarButton::CopyFrom(const CMFCToolBarButton& src) {
    m_nID = src.m_nID;
    m_iImage = src.m_iImage;
    m_iUserImage = src.m_iUserImage;
    m_bUserButton = src.m_bUserButton;
    m_bLocked = src.m_bLocked;
    m_bText = src.m_bText;
    m_bImage = src.m_bImage;
    m_nStyle = src.m_nStyle;
    m_strText = src.m_strText;
    m_dwdItemData = src.m_dwdItemData;
}

// The widget belongs to the bar and is looked up anew on each call, so nothing is cached that a
// rebuild could make stale. It is null until the button has both a parent and an action.
QWidget* CMFCToolBarButton::Widget() const {
    return (m_pParent && m_pAction) ? m_pParent->widgetForAction(m_pAction) : nullptr;
}

// In the bar's coordinates. A button pushed into the overflow has a hidden widget and gets an
// empty rectangle, which contains no point, so HitTest passes over it.
QRect CMFCToolBarButton::Rect() const {
    QWidget* w = Widget();
    return (w && !w->isHidden()) ? w->geometry() : QRect();
}

BOOL CMFCToolBarButton::IsVisible() const {
    QWidget* w = Widget();
    return (w && !w->isHidden()) ? TRUE : FALSE;
}

// Null tells RebuildActions to use the command's shared action; the kinds with a widget of their
// own override this.
QWidget* CMFCToolBarButton::CreateWidget(CkExMFCToolBar*) { return nullptr; }

BOOL CMFCToolBarButton::OnCustomizeMenu(QMenu*) { return FALSE; }

BOOL CMFCToolBarComboBoxButton::m_bFlat = FALSE;
BOOL CkExMFCToolBar::sm_bShowTooltips = TRUE;

CMFCToolBarComboBoxButton::CMFCToolBarComboBoxButton(UINT id, int image, DWORD style, int width)
    : CMFCToolBarButton(id, image), m_dwStyle(style), m_iWidth(width) {}

std::unique_ptr<CMFCToolBarButton> CMFCToolBarComboBoxButton::Clone() const {
    auto b = std::make_unique<CMFCToolBarComboBoxButton>();
    b->CopyFrom(*this);
    return b;
}

void CMFCToolBarComboBoxButton::CopyFrom(const CMFCToolBarButton& src) {
    CMFCToolBarButton::CopyFrom(src);
    // A source of another kind fills in only the common part, and style and width keep their
    // present values.
    if (auto* c = dynamic_cast<const CMFCToolBarComboBoxButton*>(&src)) {
        m_dwStyle = c->m_dwStyle;
        m_iWidth = c->m_iWidth;
    }
}

QWidget* CMFCToolBarComboBoxButton::CreateWidget(CkExMFCToolBar* bar) {
    // Made once and handed back on later calls, so the items and the selection survive a rebuild
    // of the bar.
    if (!m_pCombo) {
        m_pCombo = new QComboBox(bar);
        // The whole value is compared because, as in the Win32 styles, drop-down list (3) includes
        // the bit of plain drop-down (2). A test for any common bit would take an editable combo
        // for a list.
        const bool dropList = (m_dwStyle & kCbsDropDownList) == kCbsDropDownList;
        m_pCombo->setEditable(!dropList);
        if (m_dwStyle & kCbsSort) m_pCombo->setInsertPolicy(QComboBox::InsertAlphabetically);
        // The flat setting is read only at this moment; changing it later does not touch combos
        // that already exist.
        m_pCombo->setFrame(!m_bFlat);
        if (m_iWidth > 0) m_pCombo->setFixedWidth(m_iWidth);
        tvui::SetDlgCtrlID(m_pCombo, int(m_nID));
    }
    return m_pCombo;
}

CMFCToolBarEditBoxButton::CMFCToolBarEditBoxButton(UINT id, int image, DWORD style, int width)
    : CMFCToolBarButton(id, image), m_dwStyle(style), m_iWidth(width) {}

std::unique_ptr<CMFCToolBarButton> CMFCToolBarEditBoxButton::Clone() const {
    auto b = std::make_unique<CMFCToolBarEditBoxButton>();
    b->CopyFrom(*this);
    return b;
}

void CMFCToolBarEditBoxButton::CopyFrom(const CMFCToolBarButton& src) {
    CMFCToolBarButton::CopyFrom(src);
    if (auto* e = dynamic_cast<const CMFCToolBarEditBoxButton*>(&src)) {
        m_dwStyle = e->m_dwStyle;
        m_iWidth = e->m_iWidth;
    }
}

QWidget* CMFCToolBarEditBoxButton::CreateWidget(CkExMFCToolBar* bar) {
    if (!m_pEdit) {
        m_pEdit = new QLineEdit(bar);
        // NewButton passes a width of 0 for edit boxes, so those get the default width.
        m_pEdit->setFixedWidth(m_iWidth > 0 ? m_iWidth : kDefaultWidth);
        tvui::SetDlgCtrlID(m_pEdit, int(m_nID));
    }
    return m_pEdit;
}

CToolBarLabelButton::CToolBarLabelButton(UINT id, const QString& text) : CMFCToolBarButton(id, -1) {
    m_strText = text;
    m_bText = TRUE;
    m_bImage = FALSE;
    // The style marks the label as disabled, but its look comes from the QLabel made in
    // CreateWidget, which is not greyed by it.
    m_nStyle |= TBBS_DISABLED;
}

std::unique_ptr<CMFCToolBarButton> CToolBarLabelButton::Clone() const {
    auto b = std::make_unique<CToolBarLabelButton>();
    b->CopyFrom(*this);
    return b;
}

QWidget* CToolBarLabelButton::CreateWidget(CkExMFCToolBar* bar) {
    // Drawn without highlight, border or greying.
    auto* label = new QLabel(m_strText, bar);
    label->setContentsMargins(4, 0, 4, 0);
    return label;
}

CToolBarCtrlButton::CToolBarCtrlButton(UINT id) : CMFCToolBarButton(id, -1) { m_bImage = FALSE; }

std::unique_ptr<CMFCToolBarButton> CToolBarCtrlButton::Clone() const {
    auto b = std::make_unique<CToolBarCtrlButton>();
    b->CopyFrom(*this);
    return b;
}

namespace {
// A control's place on a bar. A wide control (an option bar) must not hold the window at its
// width: the bar may shrink below it, the rest of the control then moves into the bar's overflow.
class CtrlSlotWidget : public QWidget {
public:
    using QWidget::QWidget;
    // A control that asks for at least 600 pixels is reported as needing 24, while one that asks
    // for 20 stays at 20.
    QSize minimumSizeHint() const override {
        QSize s = QWidget::minimumSizeHint();
        if (s.width() > kShrinkTo) s.setWidth(kShrinkTo);
        return s;
    }

private:
    static constexpr int kShrinkTo = 24;
};
} // namespace

QWidget* CToolBarCtrlButton::CreateWidget(CkExMFCToolBar* bar) {
    // The slot is empty at first. It holds the control's place on the bar until the application
    // makes the control, which PlaceControl then moves in.
    if (!m_pSlot) {
        m_pSlot = new CtrlSlotWidget(bar);
        auto* layout = new QHBoxLayout(m_pSlot);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        m_pSlot->setObjectName(QStringLiteral("tvanCtrlSlot"));
    }
    return m_pSlot;
}

QWidget* CToolBarCtrlButton::GetHwnd() const {
    // Once placed, the control is a child of the slot and no longer of the bar, so the search
    // below would not find it; the remembered pointer answers instead. Before that, a direct child
    // of the bar with the button's id counts as the control. Id 0 never matches, since it would
    // catch children without an id.
    if (m_pControl) return m_pControl;
    if (!m_pParent) return nullptr;
    for (QObject* o : m_pParent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && w != m_pSlot && UINT(tvui::GetDlgCtrlID(w)) == m_nID && m_nID != 0) return w;
    }
    return nullptr;
}

void CToolBarCtrlButton::PlaceControl() {
    if (!m_pSlot) return;
    QWidget* control = GetHwnd();
    // A control that is already placed comes back from GetHwnd as the same pointer, so repeated
    // calls cost little. The bar relies on this and calls here for its child events and after each
    // rebuild.
    if (!control || control == m_pControl) return;
    m_pControl = control;
    m_pSlot->layout()->addWidget(control);
    // Qt hides a widget when it gets a new parent, so it has to be shown again after the move into
    // the slot.
    control->show();
}

void CToolBarCtrlButton::OnPlaced() { PlaceControl(); }

// ---- the bar ----

CkExMFCToolBar::CkExMFCToolBar(BOOL autoDelete) : QToolBar(nullptr), CKWnd(this), m_bAutoDelete(autoDelete) {
    allBars().push_back(this);
    setIconSize(ImageSize(IsLargeIcons()));
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

CkExMFCToolBar::~CkExMFCToolBar() {
    // The popup frame keeps plain pointers to group buttons, so it must drop them before the
    // buttons are destroyed. Instance is asked rather than GetPopupFrame, because a popup should
    // not be created just to be told this.
    if (CToolBarPopupFrame* popup = CToolBarPopupFrame::Instance())
        for (const auto& b : m_buttons)
            if (auto* g = dynamic_cast<CToolBarPopupGroupButton*>(b.get())) popup->ForgetButton(g);
    for (CkExToolBarManager* m : CkExToolBarManager::Managers()) m->RemoveTBarFromArray(this);
    auto& bars = allBars();
    bars.erase(std::remove(bars.begin(), bars.end(), this), bars.end());
    // The buttons go before the widgets they put on the bar.
    m_buttons.clear();
    m_resetButtons.clear();
}

BOOL CkExMFCToolBar::Create(QWidget* parent, DWORD style, UINT id, int count, CqnToolbarBtnInfo* table,
                            UINT dockRightOf) {
    // Parent and control id are set before the bar registers with its manager, so the manager
    // receives a bar that already has both. Count and table are optional: a bar may be made empty
    // and filled later by LoadState or by drops.
    if (!parent) return FALSE;
    setParent(parent);
    tvui::SetDlgCtrlID(this, int(id));
    setObjectName(QStringLiteral("ToolBar%1").arg(id));
    setVisible((style & kWsVisible) != 0);
    setMovable((style & CBRS_GRIPPER_STYLE) != 0 || true);
    m_uDockRightOf = dockRightOf;
    setAcceptDrops(true);
    // The bar joins its manager's list when its window exists.
    if (CkExToolBarManager* manager = GetToolbarManager()) {
        manager->AddTBarToArray(this);
        m_bRegistered = true;
    }
    if (count > 0 && table) SetButtons(count, table);
    return TRUE;
}

UINT CkExMFCToolBar::GetBarID() const { return UINT(tvui::GetDlgCtrlID(this)); }

CkExToolBarManager* CkExMFCToolBar::GetToolbarManager() {
    // A manager that was found is remembered; a null result is not, so a bar asked too early looks
    // again next time.
    if (!m_pManager) m_pManager = CkExToolBarManager::GetToolbarManager(this);
    return m_pManager;
}

void CkExMFCToolBar::EnableCustomizeButton(BOOL enable, UINT cmd, const QString& text, BOOL) {
    m_bCustomizeButton = enable;
    m_uCustomizeCmd = cmd;
    m_strCustomizeText = text;
    updateCustomizeMenu();
}

CMFCToolBarButton* CkExMFCToolBar::GetButton(int index) const {
    // Out-of-range indexes give null, so the -1 of a missed HitTest can be passed straight in, as
    // the hover and context menu code does.
    return (index >= 0 && index < GetCount()) ? m_buttons[size_t(index)].get() : nullptr;
}

int CkExMFCToolBar::CommandToIndex(UINT id) const {
    for (int i = 0; i < GetCount(); ++i)
        if (m_buttons[size_t(i)]->m_nID == id && !m_buttons[size_t(i)]->IsSeparator()) return i;
    return -1;
}

int CkExMFCToolBar::HitTest(const QPoint& pos) const {
    for (int i = 0; i < GetCount(); ++i)
        if (m_buttons[size_t(i)]->Rect().contains(pos)) return i;
    return -1;
}

std::unique_ptr<CMFCToolBarButton> CkExMFCToolBar::NewButton(CkExToolBarManager* manager,
                                                             const CqnToolbarBtnInfo& entry, BOOL locked,
                                                             BOOL withText) {
    if (!manager) return nullptr;
    std::unique_ptr<CMFCToolBarButton> button;
    const DWORD kind = entry.dwAttr & tbattr::kKindMask;
    // Id 0 makes a separator whatever the attributes say; LoadState uses this by passing 0 for
    // saved separators. After this test the widget kinds are tried, then groups, and a plain
    // command is what remains.
    if (entry.nID == 0) {
        button = CMFCToolBarButton::Separator();
    } else if (kind == tbattr::kCombo) {
        DWORD style = kWsVisible | kWsVScroll | kCbsDropDown;
        if (entry.dwAttr & tbattr::kDropList) style |= kCbsDropDownList;
        if (entry.dwAttr & tbattr::kOwnerDraw) style |= kCbsOwnerDrawFixed;
        if (entry.dwAttr & tbattr::kSort) style |= kCbsSort;
        if (entry.dwAttr & tbattr::kAutoHScroll) style |= kCbsAutoHScroll;
        button = std::make_unique<CMFCToolBarComboBoxButton>(entry.nID, -1, style, manager->GetBtnCmbWidth(entry.nID));
    } else if (kind == tbattr::kEdit) {
        button = std::make_unique<CMFCToolBarEditBoxButton>(entry.nID, -1, kEsAutoHScroll, 0);
    } else if (kind == tbattr::kLabel) {
        button = std::make_unique<CToolBarLabelButton>(entry.nID, QStringLiteral("----"));
    } else if (kind == tbattr::kControl) {
        button = std::make_unique<CToolBarCtrlButton>(entry.nID);
    } else if (entry.dwAttr & tbattr::kGroup) {
        // The group bar must already be known to the manager when an entry refers to it. If it is
        // not, a separator stands in, so the bar still has one button per entry.
        auto* group = dynamic_cast<CkExMFCGroupToolBar*>(manager->GetToolBar_Id(tbattr::groupId(entry.dwAttr)));
        if (!group) {
            button = CMFCToolBarButton::Separator();
        } else {
            // The new button shows the first command of its group, or the manager's default
            // command while the group is empty. LoadState replaces this face afterwards with the
            // saved one.
            const UINT face = group->GetCount() > 0 ? group->GetButton(0)->m_nID : manager->m_uiDefGroupCmd;
            auto g = std::make_unique<CToolBarPopupGroupButton>(int(face), QString(), group, manager);
            g->SetDefaultCommand(face);
            button = std::move(g);
        }
    } else {
        // A command missing from the picture map becomes a separator. DropCommand takes that
        // result as a refusal.
        const int image = CommandImage(int(entry.nID));
        if (image < 0) button = CMFCToolBarButton::Separator();
        else button = std::make_unique<CMFCToolBarButton>(entry.nID, image, locked);
    }
    if (withText && !button->IsSeparator()) {
        button->m_strText = CommandShortName(entry.nID);
        QString outside;
        // When the manager recognises the command as an outside one, the text it supplies wins
        // over the short name from the resources.
        if (manager->PrepareOutCmdMessage(button.get(), outside)) button->m_strText = outside;
    }
    return button;
}

BOOL CkExMFCToolBar::SetButtons(int count, CqnToolbarBtnInfo* table) {
    if (count <= 0 || !table) return FALSE;
    // The table is kept by pointer, not copied, because RestoreOriginalstate reads it again later.
    // It must therefore live as long as the bar can be reset.
    m_nBtnCount = count;
    m_pBtnInfo = table;
    RemoveAllButtons();
    m_defaultIds.clear();
    for (int i = 0; i < count; ++i) m_defaultIds.push_back(table[i].nID);
    CkExToolBarManager* manager = GetToolbarManager();
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<CMFCToolBarButton> button = NewButton(manager, table[i], m_bLocked, FALSE);
        // Null comes back only when the bar has no manager; the entry is then passed over.
        if (!button) continue;
        button->m_dwdItemData = table[i].dwAttr;
        const DWORD kind = table[i].dwAttr & tbattr::kKindMask;
        const UINT id = table[i].nID;
        InsertButton(std::move(button));
        // Reported only after the button is on the bar, one call for each combo, edit, label or
        // control, so that whoever handles it finds the button in place. The call with id 0
        // further down covers the bar as a whole.
        if (kind >= tbattr::kCombo && kind <= tbattr::kControl && manager) manager->NotifyToolbarChange(this, id, FALSE);
    }
    // OnReset runs before the copies are taken, so whatever it changes on the buttons is part of
    // the remembered reset state.
    OnReset();
    m_resetButtons.clear();
    for (const auto& b : m_buttons) m_resetButtons.push_back(b->Clone());
    AdjustLayout();
    if (manager) manager->NotifyToolbarChange(this, 0, TRUE);
    return TRUE;
}

// Takes over the button. An index outside 0 to the count, such as -1, appends. The parent is set
// before the rebuild because Widget, and with it Rect and GetHwnd, gives nothing without one.
void CkExMFCToolBar::InsertButton(std::unique_ptr<CMFCToolBarButton> button, int index) {
    if (!button) return;
    if (index < 0 || index > GetCount()) index = GetCount();
    CMFCToolBarButton* b = button.get();
    m_buttons.insert(m_buttons.begin() + index, std::move(button));
    b->OnChangeParentWnd(this);
    RebuildActions();
}

BOOL CkExMFCToolBar::RemoveButton(int index) {
    if (index < 0 || index >= GetCount()) return FALSE;
    // The button is moved out first so that the list is consistent while the rest runs. Then the
    // popup forgets it, its action leaves the bar, and only then is it destroyed. A command's
    // action outlives the button, so destroying the button alone would not take it off the bar.
    std::unique_ptr<CMFCToolBarButton> gone = std::move(m_buttons[size_t(index)]);
    m_buttons.erase(m_buttons.begin() + index);
    if (auto* g = dynamic_cast<CToolBarPopupGroupButton*>(gone.get()))
        if (CToolBarPopupFrame* popup = CToolBarPopupFrame::Instance()) popup->ForgetButton(g);
    if (gone->Action()) removeAction(gone->Action());
    gone.reset();
    RebuildActions();
    return TRUE;
}

void CkExMFCToolBar::RemoveAllButtons() {
    if (CToolBarPopupFrame* popup = CToolBarPopupFrame::Instance())
        for (const auto& b : m_buttons)
            if (auto* g = dynamic_cast<CToolBarPopupGroupButton*>(b.get())) popup->ForgetButton(g);
    for (const auto& b : m_buttons)
        if (b->Action()) removeAction(b->Action());
    m_buttons.clear();
    RebuildActions();
}

void CkExMFCToolBar::RebuildActions() {
    // Adding actions and widgets sends events back to the bar; the flag makes a nested call return
    // at once instead of changing the action list in the middle of the loop.
    if (m_bRebuilding) return;
    m_bRebuilding = true;
    // The actions are only detached, not deleted. The loop below adds them again in the order of
    // the list, so a reordered or shortened list shows correctly and combos and edit boxes keep
    // their contents.
    for (QAction* a : actions()) removeAction(a);
    for (const auto& b : m_buttons) {
        if (!b->m_pAction) {
            if (b->IsSeparator()) {
                auto* sep = new QAction(this);
                sep->setSeparator(true);
                sep->setProperty("tvanOwnedByButton", true);
                b->m_pAction = sep;
            } else if (QWidget* w = b->CreateWidget(this)) {
                auto* wa = new QWidgetAction(this);
                // The widget action takes ownership of the widget. Since the action is marked as
                // the button's own, deleting the button deletes the action and the widget with it.
                wa->setDefaultWidget(w);
                wa->setProperty("tvanOwnedByButton", true);
                // A group button's face changes: the bar's idle update leaves its action alone.
                if (!dynamic_cast<CToolBarPopupGroupButton*>(b.get())) tvui::SetDlgCtrlID(wa, int(b->m_nID));
                b->m_pAction = wa;
            } else {
                installIconSource();
                // This action belongs to the command, so it is not marked as owned. The icon
                // source is installed first, so that the registry has one by the time it is asked
                // for the action.
                b->m_pAction = tvui::CmdAction(b->m_nID);
            }
        }
        if (b->m_pAction) addAction(b->m_pAction);
    }
    // A command button shows its text as the customise menu set it, else as the bar does.
    for (const auto& b : m_buttons)
        if (b->m_pAction && !qobject_cast<QWidgetAction*>(b->m_pAction))
            if (auto* tool = qobject_cast<QToolButton*>(widgetForAction(b->m_pAction)))
                tool->setToolButtonStyle(!b->m_bText   ? toolButtonStyle()
                                         : b->m_bImage ? Qt::ToolButtonTextBesideIcon
                                                       : Qt::ToolButtonTextOnly);
    // Runs after the actions are on the bar, because a control button can fill its slot only when
    // the slot has been made.
    for (const auto& b : m_buttons) b->OnPlaced();
    applySeparatorRule();
    updateCustomizeMenu();
    m_bRebuilding = false;
}

void CkExMFCToolBar::applySeparatorRule() {
    // Two separators in a row show as one; a separator that starts the bar keeps its place.
    bool lastWasSeparator = false;
    for (const auto& b : m_buttons) {
        if (!b->m_pAction) continue;
        if (b->IsSeparator()) {
            b->m_pAction->setVisible(!lastWasSeparator);
            lastWasSeparator = true;
        } else if (b->m_pAction->isVisible()) {
            // Only a visible button ends a run of separators. In separator, invisible button,
            // separator, the second separator is hidden, since the two would otherwise stand side
            // by side on screen. The result holds until the next rebuild, so a command that
            // changes its visibility later does not update it.
            lastWasSeparator = false;
        }
    }
}

void CkExMFCToolBar::AdjustLayout() {
    RebuildActions();
    if (layout()) layout()->invalidate();
    updateGeometry();
}

std::vector<CMFCToolBarButton*> CkExMFCToolBar::HiddenButtons() const {
    std::vector<CMFCToolBarButton*> out;
    if (isFloating() || tvui::IsCustomizeMode()) return out;
    for (const auto& b : m_buttons) {
        // An action that is visible while its widget is hidden is one the layout found no room
        // for. Actions made invisible on purpose and separators are left out, and a floating bar
        // or customise mode reports none.
        if (!b->m_pAction || !b->m_pAction->isVisible() || b->IsSeparator()) continue;
        QWidget* w = widgetForAction(b->m_pAction);
        if (w && w->isHidden()) out.push_back(b.get());
    }
    return out;
}

void CkExMFCToolBar::updateCustomizeMenu() {
    // The buttons that do not fit sit behind the bar's extension button, which also carries
    // the customise command.
    auto* ext = findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"), Qt::FindDirectChildrenOnly);
    // Qt makes this button itself and it may not exist yet. The bar calls again when a child is
    // added and after each rebuild. The property keeps the event filter from being installed
    // twice.
    if (!ext) return;
    ext->setToolTip(m_bCustomizeButton ? m_strCustomizeText : QString());
    if (!ext->property("tvanCustomize").toBool()) {
        ext->setProperty("tvanCustomize", true);
        ext->installEventFilter(this);
    }
}

bool CkExMFCToolBar::eventFilter(QObject* watched, QEvent* event) {
    auto* ext = qobject_cast<QToolButton*>(watched);
    if (ext && ext->objectName() == QLatin1String("qt_toolbar_ext_button") && event->type() == QEvent::MouseButtonPress &&
        m_bCustomizeButton) {
        QMenu menu(this);
        // The menu holds the buttons' own actions, so a choice here triggers the same action as a
        // click on the bar.
        for (CMFCToolBarButton* b : HiddenButtons()) menu.addAction(b->Action());
        if (m_uCustomizeCmd) {
            if (!menu.isEmpty()) menu.addSeparator();
            QAction* c = tvui::CmdAction(m_uCustomizeCmd);
            if (c && c->text().isEmpty()) c->setText(m_strCustomizeText);
            menu.addAction(c);
        }
        tvui::TrackPopupMenu(&menu, ext->mapToGlobal(QPoint(0, ext->height())), 0, this);
        // Swallowing the press keeps Qt from opening its own extension area as well. Without the
        // customise button the press is passed on and Qt's behaviour remains.
        return true;
    }
    return QToolBar::eventFilter(watched, event);
}

bool CkExMFCToolBar::event(QEvent* event) {
    const bool r = QToolBar::event(event);
    // At ChildAdded the child may still be under construction and have no control id yet;
    // ChildPolished comes later, when it normally has one. Both are handled because PlaceControl
    // does nothing for a control it has already placed.
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished) {
        // A control window the application made for a control button takes its place.
        for (const auto& b : m_buttons)
            if (auto* c = dynamic_cast<CToolBarCtrlButton*>(b.get())) c->PlaceControl();
        if (event->type() == QEvent::ChildAdded) updateCustomizeMenu();
    }
    if (event->type() == QEvent::ToolTip && (!m_bToolTips || !sm_bShowTooltips)) return true;
    return r;
}

void CkExMFCToolBar::keyPressEvent(QKeyEvent* event) {
    // Escape always goes on to the frame (it ends the current operation there).
    QToolBar::keyPressEvent(event);
    // This must follow the base call, which may have accepted the event; an ignored key event
    // travels on to the parent widget.
    if (event->key() == Qt::Key_Escape) event->ignore();
}

LRESULT CkExMFCToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return CKWnd::WindowProc(message, wParam, lParam);
}

void CkExMFCToolBar::onGroupHover(const QPoint& pos) {
    if (auto* g = dynamic_cast<CToolBarPopupGroupButton*>(GetButton(HitTest(pos)))) g->OnMouseIn();
}

void CkExMFCToolBar::mouseMoveEvent(QMouseEvent* event) {
    QToolBar::mouseMoveEvent(event);
    onGroupHover(event->position().toPoint());
}

void CkExMFCToolBar::mousePressEvent(QMouseEvent* event) {
    QToolBar::mousePressEvent(event);
    onGroupHover(event->position().toPoint());
}

// ---- commands dropped from the customisation page ----

namespace {
// The data is two 32-bit numbers, command id and attributes, in QDataStream order. Data that is
// too short leaves the outputs unchanged and gives false.
bool readDragged(const QMimeData* mime, UINT& id, DWORD& attr) {
    if (!mime || !mime->hasFormat(QString::fromLatin1(kToolbarButtonMime))) return false;
    QDataStream in(mime->data(QString::fromLatin1(kToolbarButtonMime)));
    quint32 i = 0, a = 0;
    in >> i >> a;
    if (in.status() != QDataStream::Ok) return false;
    id = i;
    attr = a;
    return true;
}
} // namespace

// Returns the index before which a drop goes. With buttons at x = 0 to 22 and 23 to 45 the centres
// are 11 and 34, so x = 5 gives 0, x = 15 gives 1 and x = 40 gives 2, the end. On a horizontal bar
// with several rows only buttons in the row of the point count; a point between rows also gives
// the end.
int CkExMFCToolBar::DropIndex(const QPoint& pos) const {
    for (int i = 0; i < GetCount(); ++i) {
        const QRect r = m_buttons[size_t(i)]->Rect();
        if (!r.isValid() || !m_buttons[size_t(i)]->IsVisible()) continue;
        const bool before = IsHorizontal() ? pos.x() < r.center().x() : pos.y() < r.center().y();
        const bool sameLine = IsHorizontal() ? pos.y() >= r.top() && pos.y() <= r.bottom() : true;
        if (before && sameLine) return i;
    }
    return GetCount();
}

BOOL CkExMFCToolBar::DropCommand(UINT id, DWORD attr, int index) {
    CkExToolBarManager* manager = GetToolbarManager();
    // A bar without a manager of its own uses the default one, since NewButton makes nothing
    // without a manager.
    if (!manager) manager = CkExToolBarManager::GetToolbarManager();
    std::unique_ptr<CMFCToolBarButton> button;
    if ((attr & tbattr::kGroup) && tbattr::groupId(attr) == 0) {
        // A new group: its group bar is made when it lands.
        auto g = std::make_unique<CToolBarPopupGroupButton>(int(id), QString(), nullptr, manager);
        // Group id 0 stands for a group that does not exist yet. OnBeforeDrop gets the chance to
        // set it up and may refuse, in which case the bar stays unchanged.
        if (!g->OnBeforeDrop(this)) return FALSE;
        button = std::move(g);
    } else {
        // Dropped commands are not locked, so the customise menu lets the user delete them again.
        button = NewButton(manager, {id, attr}, FALSE, FALSE);
    }
    if (!button || button->IsSeparator()) return FALSE;
    if (auto* g = dynamic_cast<CToolBarPopupGroupButton*>(button.get()); g && !g->CanBeDropped(this)) return FALSE;
    button->m_dwdItemData = attr;
    InsertButton(std::move(button), index);
    AdjustLayout();
    if (manager) manager->NotifyToolbarChange(this, 0, TRUE);
    return TRUE;
}

void CkExMFCToolBar::dragEnterEvent(QDragEnterEvent* event) {
    UINT id = 0;
    DWORD attr = 0;
    // A group button never goes onto a group bar.
    if (readDragged(event->mimeData(), id, attr) &&
        !((attr & tbattr::kGroup) && dynamic_cast<CkExMFCGroupToolBar*>(this))) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    QToolBar::dragEnterEvent(event);
}

void CkExMFCToolBar::dragMoveEvent(QDragMoveEvent* event) {
    UINT id = 0;
    DWORD attr = 0;
    // The group bar test of dragEnterEvent is not repeated: Qt sends moves only to a widget that
    // accepted the enter, and DropCommand asks CanBeDropped before inserting.
    if (readDragged(event->mimeData(), id, attr)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    QToolBar::dragMoveEvent(event);
}

void CkExMFCToolBar::dropEvent(QDropEvent* event) {
    UINT id = 0;
    DWORD attr = 0;
    if (!readDragged(event->mimeData(), id, attr)) {
        QToolBar::dropEvent(event);
        return;
    }
    if (DropCommand(id, attr, DropIndex(event->position().toPoint()))) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void CkExMFCToolBar::contextMenuEvent(QContextMenuEvent* event) {
    // No menu of the bar's buttons; a group button opens its group at once. The bar's part
    // beyond its buttons is the dock area the bars stand in: the frame's menu of the bars.
    event->accept();
    const int hit = HitTest(event->pos());
    // In customise mode a button has its customise menu.
    if (tvui::IsCustomizeMode()) {
        if (CMFCToolBarButton* b = GetButton(hit); b && !b->IsSeparator()) runButtonCustomizeMenu(hit, event->globalPos());
        return;
    }
    if (auto* g = dynamic_cast<CToolBarPopupGroupButton*>(GetButton(hit))) {
        if (CToolBarPopupFrame* popup = CToolBarPopupFrame::GetPopupFrame()) popup->ShowGroup(g, TRUE, FALSE);
        return;
    }
    auto* frame = dynamic_cast<CkExMDIFrameWnd*>(window());
    if (hit >= 0 || !frame || tvui::IsCustomizeMode()) return;
    // The caller owns the menu that createPopupMenu returns, so it is destroyed here once tracking
    // ends.
    const std::unique_ptr<QMenu> menu(frame->createPopupMenu());
    if (menu) tvui::TrackPopupMenu(menu.get(), event->globalPos(), 0, frame);
}

void CkExMFCToolBar::runButtonCustomizeMenu(int index, const QPoint& screen) {
    CMFCToolBarButton* b = GetButton(index);
    if (!b) return;
    QMenu menu(this);
    const auto add = [&menu](UINT id, const char16_t* text, bool enabled) {
        QAction* a = menu.addAction(tvui::MnemonicCaption(QString::fromUtf16(text)));
        tvui::SetDlgCtrlID(a, int(id));
        a->setEnabled(enabled);
        return a;
    };
    // Text styles need an action with text, picture styles one with an icon, and buttons with a
    // widget of their own get none of the three. The flags only grey items; they do not remove
    // them.
    const bool picture = b->Action() && !b->Action()->icon().isNull();
    const bool plain = !qobject_cast<QWidgetAction*>(b->Action());
    // A button shows its text only when it has one: it would be empty otherwise.
    const bool named = plain && b->Action() && !b->Action()->text().isEmpty();
    add(btncust::kCopyImage, u"ボタン イメージのコピー(&C)", picture);
    add(btncust::kDelete, u"削除(&D)", !b->m_bLocked);
    menu.addSeparator();
    // There is no picture editor: the appearance item stays grey.
    add(btncust::kAppearance, u"ボタンの外観(&A)...", false);
    menu.addSeparator();
    QAction* image = add(btncust::kImageOnly, u"既定のスタイル(&U)", plain && picture);
    QAction* text = add(btncust::kTextOnly, u"テキストのみ(&T)", named);
    QAction* both = add(btncust::kImageAndText, u"イメージとテキスト(&X)", named && picture);
    for (QAction* a : {image, text, both}) a->setCheckable(true);
    (b->m_bText ? (b->m_bImage ? both : text) : image)->setChecked(true);
    menu.addSeparator();
    const bool grouped = index > 0 && GetButton(index - 1)->IsSeparator();
    QAction* group = add(btncust::kBeginGroup, u"グループの開始(&G)", index > 0);
    group->setCheckable(true);
    group->setChecked(grouped);
    // Called after the standard items are in the menu, so that a button kind can grey or extend
    // them. A group button greys the items for picture and text.
    b->OnCustomizeMenu(&menu);
    const UINT chosen = tvui::TrackPopupMenu(&menu, screen, TPM_RETURNCMD, this);
    // Only what the menu offered is done.
    for (QAction* a : menu.actions())
        if (UINT(tvui::GetDlgCtrlID(a)) == chosen && !a->isEnabled()) return;
    CkExToolBarManager* manager = GetToolbarManager();
    switch (chosen) {
    case btncust::kCopyImage:
        // Copying leaves the bar as it was, so this case returns without the layout and the
        // notification at the end.
        if (QClipboard* clip = QApplication::clipboard()) clip->setImage(b->Action()->icon().pixmap(iconSize()).toImage());
        return;
    case btncust::kDelete:
        // The button is destroyed here, so b must not be used from this point on.
        RemoveButton(index);
        break;
    case btncust::kImageOnly:
    case btncust::kTextOnly:
    case btncust::kImageAndText:
        // Text only gives no picture and text, image only gives picture and no text, and image and
        // text gives both. RebuildActions turns the two flags into the Qt button style.
        b->m_bImage = chosen != btncust::kTextOnly;
        b->m_bText = chosen != btncust::kImageOnly;
        RebuildActions();
        break;
    case btncust::kBeginGroup:
        // A group starts with a separator directly before the button. Removing it shifts the
        // button to index - 1, and inserting one at index shifts it to index + 1.
        if (grouped) RemoveButton(index - 1);
        else InsertButton(CMFCToolBarButton::Separator(), index);
        break;
    default:
        return;
    }
    AdjustLayout();
    if (manager) manager->NotifyToolbarChange(this, 0, TRUE);
}

// ---- state ----

BOOL CkExMFCToolBar::CanBeRestored() const { return m_nBtnCount > 0 ? TRUE : FALSE; }

BOOL CkExMFCToolBar::RestoreOriginalstate() {
    if (m_nBtnCount <= 0 || !m_pBtnInfo) return FALSE;
    // Goes through SetButtons, so the bar is rebuilt from the original table and both kinds of
    // change notification are sent again.
    const BOOL r = SetButtons(m_nBtnCount, m_pBtnInfo);
    AdjustLayout();
    adjustSize();
    update();
    return r;
}

QString CkExMFCToolBar::StateVersionKey(const QString& profile) {
    const CkExWinApp* app = AfxGetApp();
    QString base;
    if (!profile.isEmpty()) base = CkAppProfile::current()->sectionPath(profile) + u'\\';
    else base = app ? app->GetRegSectionPath() : CkAppProfile::current()->sectionPath(u"Workspace") + u'\\';
    return base + kLastStateExToolbar + u'\\' + kLastStateExToolbar;
}

BOOL CkExMFCToolBar::HasState(const QString& profile, int index) {
    plat::RegKey key;
    return (key.open(plat::RegRoot::CurrentUser, stateKey(profile, index)) &&
            key.queryBinary(QStringLiteral("Buttons")).has_value())
               ? TRUE
               : FALSE;
}

BOOL CkExMFCToolBar::CheckStateVersion(const QString& profile) {
    plat::RegKey key;
    if (!key.open(plat::RegRoot::CurrentUser, StateVersionKey(profile))) return FALSE;
    // A missing value counts as version 0. States saved under another version are not read, so
    // kStateVersion has to change whenever the stored layout becomes incompatible.
    return key.queryDword(kVersion).value_or(0) == kStateVersion ? TRUE : FALSE;
}

void CkExMFCToolBar::SaveStateVersion(const QString& profile) {
    plat::RegKey key;
    const QString path = StateVersionKey(profile);
    if (!key.open(plat::RegRoot::CurrentUser, path) && !key.create(plat::RegRoot::CurrentUser, path)) return;
    key.setDword(kVersion, kStateVersion);
}

BOOL CkExMFCToolBar::SaveState(const QString& profile, int index, UINT) {
    // Group bars neither write the version here nor check it in LoadState; the ordinary bars look
    // after it.
    if (this->metaObject() && !dynamic_cast<CkExMFCGroupToolBar*>(this)) SaveStateVersion(profile);
    if (index == -1) index = int(GetBarID());
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    // The order is fixed and LoadState reads the same one: the count, then for each button id,
    // item data, separator flag, group id and group name, then the title, then the count again and
    // one style byte per button. New data can only go at the end, where older readers stop.
    out << qint32(GetCount());
    for (const auto& b : m_buttons) {
        auto* g = dynamic_cast<CToolBarPopupGroupButton*>(b.get());
        out << quint32(b->m_nID) << quint32(b->m_dwdItemData) << quint8(b->IsSeparator() ? 1 : 0) << quint32(g ? g->GetGroupId() : 0)
            << (g ? g->GetGroupName() : QString());
    }
    out << windowTitle();
    // After the title (older states end there): how each button shows, as the customise menu
    // set it (bit 0 text, bit 1 no picture).
    out << qint32(GetCount());
    // Picture only is stored as 0, picture with text as 1 and text only as 3.
    for (const auto& b : m_buttons) out << quint8((b->m_bText ? 1 : 0) | (b->m_bImage ? 0 : 2));
    plat::RegKey key;
    const QString path = stateKey(profile, index);
    if (!key.create(plat::RegRoot::CurrentUser, path)) return FALSE;
    return key.setBinary(QStringLiteral("Buttons"), data) ? TRUE : FALSE;
}

BOOL CkExMFCToolBar::LoadState(const QString& profile, int index, UINT) {
    if (!dynamic_cast<CkExMFCGroupToolBar*>(this) && !CheckStateVersion(profile)) return FALSE;
    if (index == -1) index = int(GetBarID());
    plat::RegKey version;
    const QString vpath = StateVersionKey(profile);
    if (version.open(plat::RegRoot::CurrentUser, vpath) || version.create(plat::RegRoot::CurrentUser, vpath))
        version.setDword(kReadingId, 0);
    BOOL loaded = FALSE;
    plat::RegKey key;
    if (key.open(plat::RegRoot::CurrentUser, stateKey(profile, index))) {
        const std::optional<QByteArray> data = key.queryBinary(QStringLiteral("Buttons"));
        if (data) {
            QDataStream in(*data);
            qint32 count = 0;
            in >> count;
            // The count comes from stored data, so it is limited before the loop uses it; a larger
            // or negative one leaves the bar as it is.
            if (in.status() == QDataStream::Ok && count >= 0 && count <= 4096) {
                // The buttons are collected apart from the bar. If the data ends early, they are
                // dropped and the bar keeps its present buttons.
                std::vector<std::unique_ptr<CMFCToolBarButton>> buttons;
                CkExToolBarManager* manager = GetToolbarManager();
                for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
                    quint32 id = 0, attr = 0, group = 0;
                    quint8 sep = 0;
                    QString name;
                    in >> id >> attr >> sep >> group >> name;
                    CqnToolbarBtnInfo entry{sep ? 0u : id, attr};
                    // The group id is stored on its own and put back into the top 8 bits of the
                    // attributes, replacing what was there: group 7 becomes 0x07000000, with the
                    // lower 24 bits kept and kGroup set. This matters for a group that was new
                    // when dropped, whose item data still carries group id 0.
                    if (group) entry.dwAttr = (attr & 0x00FFFFFF) | tbattr::kGroup | (DWORD(group) << 24);
                    std::unique_ptr<CMFCToolBarButton> b = NewButton(manager, entry, m_bLocked, FALSE);
                    if (!b) continue;
                    b->m_dwdItemData = attr;
                    // Brings back the command last chosen from the group instead of the first one
                    // that NewButton picked.
                    if (auto* g = dynamic_cast<CToolBarPopupGroupButton*>(b.get())) g->SetDefaultCommand(id);
                    buttons.push_back(std::move(b));
                }
                QString title;
                in >> title;
                if (in.status() == QDataStream::Ok && !in.atEnd()) {
                    qint32 styles = 0;
                    in >> styles;
                    // The styles are used only when there is exactly one for each button made. If
                    // the counts differ, for instance because an entry was passed over, the vector
                    // is empty and the buttons keep their default look, since the bytes could
                    // belong to other buttons.
                    std::vector<quint8> shown(size_t(styles == qint32(buttons.size()) ? styles : 0));
                    for (quint8& v : shown) in >> v;
                    if (in.status() == QDataStream::Ok)
                        for (size_t i = 0; i < shown.size(); ++i) {
                            buttons[i]->m_bText = (shown[i] & 1) ? TRUE : FALSE;
                            buttons[i]->m_bImage = (shown[i] & 2) ? FALSE : TRUE;
                        }
                    // Trouble in the style part must not cost the user the bar: buttons and title
                    // were read in full before it, so the error is cleared and the state is still
                    // applied.
                    in.resetStatus();
                }
                if (in.status() == QDataStream::Ok) {
                    RemoveAllButtons();
                    for (auto& b : buttons) {
                        // The buttons are added directly rather than through InsertButton, so the
                        // actions are rebuilt once and not once per button. Unlike SetButtons, no
                        // change is reported to the manager here.
                        b->OnChangeParentWnd(this);
                        m_buttons.push_back(std::move(b));
                    }
                    RebuildActions();
                    if (!title.isEmpty()) setWindowTitle(title);
                    loaded = TRUE;
                }
            }
        }
    }
    if (loaded && CkExToolBarManager::IsUserToolBar(this))
        if (CkExToolBarManager* manager = GetToolbarManager())
            EnableCustomizeButton(manager->HasCustomizeButton(), manager->m_uiCustomizeCmd, manager->m_strCustomizeText);
    if (version.isOpen()) version.setDword(kReadingId, 0);
    return loaded;
}

// ---- images ----

void CkExMFCToolBar::SetSizes(QSize button, QSize image, QSize largeButton, QSize largeImage) {
    ImageSet& s = images();
    s.button = button;
    s.image = image;
    s.largeButton = largeButton;
    s.largeImage = largeImage;
    // With the default sizes this is 34 / 23, about 1.48; a button width of 0 gives 1.0 instead of
    // a division by zero.
    s.largeRatio = button.width() > 0 ? double(largeButton.width()) / double(button.width()) : 1.0;
    // Only the icon size of the bars follows. Pictures already loaded keep the size they were cut
    // at, so new sizes need the strips loaded again.
    for (CkExMFCToolBar* bar : allBars()) bar->setIconSize(ImageSize(s.large));
}

// Both id lists end with a 0. Their strips are joined in order, so with 20 pictures in the first
// strip the second one starts at index 20. When a strip is missing the function stops with FALSE
// and keeps the pictures read so far; without large ids there are simply no large pictures.
BOOL CkExMFCToolBar::LoadBitmapEx(const UINT* normalIds, const UINT* largeIds, COLORREF transparent) {
    ImageSet& s = images();
    s.normal.clear();
    s.largeImages.clear();
    s.transparent = transparent;
    for (const UINT* id = normalIds; id && *id; ++id) {
        const QImage strip = tvui::LoadResBitmap(*id);
        if (strip.isNull()) return FALSE;
        for (QImage& i : splitStrip(strip, s.image, transparent)) s.normal.push_back(std::move(i));
    }
    if (!largeIds) return TRUE;
    for (const UINT* id = largeIds; *id; ++id) {
        const QImage strip = tvui::LoadResBitmap(*id);
        if (strip.isNull()) return FALSE;
        for (QImage& i : splitStrip(strip, s.largeImage, transparent)) s.largeImages.push_back(std::move(i));
    }
    return TRUE;
}

BOOL CkExMFCToolBar::LoadUserBitmapEx(const QString& path, COLORREF transparent) {
    ImageSet& s = images();
    QString file = path;
    if (file.isEmpty()) {
        QString folder = Zilui_GetStylePath();
        // Without a style folder there is no file of the user's.
        if (folder.isEmpty()) return FALSE;
        if (!folder.endsWith(u'/')) folder += u'/';
        // The file depends on the size in use, so a change between small and large icons has to
        // load again, as SetLargeIconsEx does.
        file = folder + (s.large ? QStringLiteral("UserImagesBig.bmp") : QStringLiteral("UserImagesNrm.bmp"));
    }
    s.user.clear();
    s.userLoaded = false;
    const QSize size = s.large ? s.largeImage : s.image;
    auto load = [&](QImage& out) {
        QByteArray bytes;
        // Reading goes through a size limit of 819200 bytes; a larger file counts as not readable.
        if (plat::readRegularFile(file, kUserImageFileMax, &bytes) != plat::ReadStatus::Ok) return false;
        out.loadFromData(bytes, "BMP");
        return !out.isNull();
    };
    QImage strip;
    if (!load(strip)) {
        // A file with one blank picture takes the missing one's place.
        QImage blank(size, QImage::Format_RGB32);
        const COLORREF c = transparent == COLORREF(-1) ? COLORREF(0xC0C0C0) : transparent;
        // Filled with the transparent colour, the blank picture comes out of splitStrip fully
        // transparent. When no transparent colour is given it is plain grey and stays opaque.
        blank.fill(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (blank.save(&buffer, "BMP")) plat::writeFileAtomic(file, bytes);
        // Reading the file back also shows whether the write worked: if it did not, this fails and
        // the user pictures stay empty.
        if (!load(strip)) return FALSE;
    }
    s.user = splitStrip(strip, size, transparent);
    s.userFile = file;
    s.userLoaded = true;
    return TRUE;
}

BOOL CkExMFCToolBar::SetIDImageMap(int count, const CqnToolbarBtnImage* table) {
    if (count <= 0 || !table) return FALSE;
    ImageSet& s = images();
    // This also drops the negated entries made by ReplaceImage, so outside pictures have to be
    // announced again after a new map.
    s.map.clear();
    // A command listed twice keeps its first picture.
    for (int i = 0; i < count; ++i) s.map.emplace(int(table[i].nID), table[i].iImage);
    refreshIcons();
    return TRUE;
}

QString CkExMFCToolBar::CommandShortName(UINT id) {
    QString text;
    tvui::LoadResString(id, text);
    // Cut before the search, so a line break after the first 256 characters is not seen. The
    // second line of the text is the name: "Save it\nSave\nX" has breaks at 7 and 12 and gives the
    // 4 characters "Save". A text of one line gives an empty name.
    text.truncate(256);
    const qsizetype nl = text.indexOf(u'\n');
    if (nl < 0) return QString();
    const qsizetype end = text.indexOf(u'\n', nl + 1);
    return text.mid(nl + 1, end < 0 ? -1 : end - nl - 1);
}

int CkExMFCToolBar::CommandImage(int key) {
    const auto& map = images().map;
    const auto it = map.find(key);
    return it == map.end() ? -1 : it->second;
}

void CkExMFCToolBar::ReplaceImage(CkExToolBarManager*, UINT cmd, const QImage& small, const QImage& large) {
    ImageSet& s = images();
    const int key = int(cmd);
    const auto own = s.map.find(key);
    // A command without a picture of its own is left alone, as there would be nothing to go back
    // to when the icon goes.
    if (own == s.map.end()) return;
    const bool withIcon = !small.isNull() || !large.isNull();
    auto other = s.map.find(-key);
    if (withIcon && other == s.map.end()) {
        // If only one size was given, it is scaled for the other, so both lists get a picture.
        const QImage n = iconImage(small.isNull() ? large : small, s.image);
        const QImage l = iconImage(large.isNull() ? small : large, s.largeImage);
        s.exNormal.push_back(n);
        s.exLarge.push_back(l);
        s.normal.push_back(n);
        s.largeImages.push_back(l);
        // The index is taken from the normal list and used for both, which holds only while the
        // two lists are equally long. Adding to a std::map leaves iterators valid, so own can
        // still be used below.
        other = s.map.emplace(-key, int(s.normal.size()) - 1).first;
    }
    if (other == s.map.end()) return;
    // The command shows the higher index (the outside picture) while it has an icon; the
    // negated id keeps the other.
    const bool swap = withIcon ? other->second >= own->second : other->second < own->second;
    // Take 40 pictures and command 500 at index 3. With an icon, index 40 is added under -500 and
    // swapped in: 500 shows 40 and -500 keeps 3. Without an icon 3 is below 40, so they swap back.
    // When an icon comes again, the entry at 40 is reused and nothing is added. A repeated call in
    // the same state changes nothing.
    if (swap) std::swap(other->second, own->second);
    if (!swap) return;
    for (CkExMFCToolBar* bar : allBars())
        for (const auto& b : bar->m_buttons)
            if (b->m_nID == cmd && !b->IsSeparator() && b->m_iImage != own->second) b->m_iImage = own->second;
    // Tool buttons draw the action's icon, so it is set here; the indexes changed above are only
    // the buttons' own record.
    if (tvui::CKCmdActions* registry = tvui::CKCmdActions::instance())
        if (QAction* a = registry->Find(cmd)) a->setIcon(CommandIconOf(cmd));
}

QImage CkExMFCToolBar::GetCmdIcon(UINT cmd, BOOL large) {
    const int index = CommandImage(int(cmd));
    return index < 0 ? QImage() : Image(index, large);
}

int CkExMFCToolBar::ImageCount(BOOL large) { return int(large ? images().largeImages.size() : images().normal.size()); }

QImage CkExMFCToolBar::Image(int index, BOOL large) {
    const auto& list = large ? images().largeImages : images().normal;
    return (index >= 0 && size_t(index) < list.size()) ? list[size_t(index)] : QImage();
}

int CkExMFCToolBar::UserImageCount() { return int(images().user.size()); }

QSize CkExMFCToolBar::ButtonSize(BOOL large) { return large ? images().largeButton : images().button; }

QSize CkExMFCToolBar::ImageSize(BOOL large) { return large ? images().largeImage : images().image; }

// Both sizes go into one icon, so Qt picks the fitting one when a bar changes its icon size. A
// command without a picture gives an empty icon.
QIcon CkExMFCToolBar::CommandIconOf(UINT cmd) {
    const int index = CommandImage(int(cmd));
    QIcon icon;
    if (index < 0) return icon;
    const QImage n = Image(index, FALSE), l = Image(index, TRUE);
    if (!n.isNull()) icon.addPixmap(QPixmap::fromImage(n));
    if (!l.isNull()) icon.addPixmap(QPixmap::fromImage(l));
    return icon;
}

void CkExMFCToolBar::SetLargeIconsEx(BOOL large) {
    ImageSet& s = images();
    s.large = large != 0;
    // The flag is set before this call because the user file and its picture size are chosen by
    // it. A failure is ignored: the bars still change size, only without user pictures.
    LoadUserBitmapEx(QString(), s.transparent);
    for (CkExMFCToolBar* bar : allBars()) {
        bar->setIconSize(ImageSize(large));
        bar->AdjustLayout();
        // A group bar is sized to its rows of buttons, so it has to be measured again when the
        // buttons grow or shrink.
        if (auto* g = dynamic_cast<CkExMFCGroupToolBar*>(bar)) g->RecalcLayout();
    }
}

BOOL CkExMFCToolBar::IsLargeIcons() { return images().large ? TRUE : FALSE; }

void CkExMFCToolBar::UpdateImagesColorEx(CkExMFCToolBar* bar) {
    // Pictures do not depend on the system colours here: the bars are repainted.
    if (bar) bar->update();
    else RedrawAllToolBar();
}

void CkExMFCToolBar::OnChangeVisualManagerEx(CkExMFCToolBar* bar) {
    // A locked bar keeps its size and is only repainted. With a null bar no size changes and all
    // visible bars are repainted.
    if (bar && !bar->IsLocked()) bar->adjustSize();
    UpdateImagesColorEx(bar);
}

void CkExMFCToolBar::RedrawAllToolBar() {
    for (CkExMFCToolBar* bar : allBars())
        if (bar->isVisible()) bar->repaint();
}

void CkExMFCToolBar::HideAllGroupToolbar() {
    if (CToolBarPopupFrame* popup = CToolBarPopupFrame::Instance()) popup->HideAll();
}

void CkExMFCToolBar::ResetImages() {
    // Sizes, the large flag, the map and the pictures all go back to their initial values. The set
    // is assigned in place, so references to it remain valid. Until a new map is set, NewButton
    // makes separators for plain commands.
    images() = ImageSet();
    refreshIcons();
}

// Returns a copy of the list, so a caller may create or destroy bars while going through it; a
// pointer to a bar destroyed meanwhile is no longer valid.
std::vector<CkExMFCToolBar*> CkExMFCToolBar::AllBars() { return allBars(); }
