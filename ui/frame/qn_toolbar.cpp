/*
 * Keeps an ordered list of button records, some with a child control, and lays them out, paints
 * them, hit-tests them and turns clicks into commands for the owner window. The records and their
 * rectangles are parallel lists, so relayout has to follow a change to the records before a
 * rectangle is looked up by button index. A bar is filled from its saved profile or from a
 * description, then gets one picture strip with a cell per button. The manager, when there is one,
 * takes over the mouse in customise mode; otherwise press, move and release are handled here.
 * Button states come from the owner through command updates.
 */
#include "ui/frame/qn_toolbar.h"

#include "platform/cursor_pos.h"
#include "ui/frame/ex_bars.h"
#include "ui/frame/ex_toolbar.h"
#include "ui/frame/ex_toolbar_mgr.h"
#include "ui/frame/qn_tbar_btn_dc.h"
#include "ui/frame/qn_toolbar_mgr.h"
#include "ui/frame/qn_toolbar_popup.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/frame_ids.h"
#include "ui/kit/kit_modal.h"
#include "ui/kit/kit_res.h"
#include "ui/kit/sys_color.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/profile_cust_tbar.h"
#include "ui/settings/profile_small.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolBar>

#include <algorithm>
#include <map>

namespace {

// One flag for all bars; contextMenuEvent opens no menu while it is set.
BOOL s_bPopupShown = FALSE;
// The height of a one-row bar last seen, for empty bars.
int s_nRowHeight = 0;

// The kind is a value in a masked field, so it is compared for equality, unlike flags such as
// kGroup that are tested as bits.
DWORD kindOf(DWORD attr) { return attr & tbattr::kKindMask; }

// The popup of menu resource 25000 ("Toolbar"): its one item stands in for the bar list.
void loadToolbarMenu(QMenu& menu) {
    menu.setTitle(QStringLiteral("Toolbar"));
    QAction* placeholder = menu.addAction(QStringLiteral("Toolbar"));
    tvui::SetDlgCtrlID(placeholder, 0);
}

// Key flags of a mouse event (MK_*).
UINT keyFlags(const QMouseEvent* e) {
    // Built from the buttons still held, so on a release the button just let go is not in the
    // result. A left press with Ctrl gives 0x0001 | 0x0008 = 0x0009.
    UINT k = 0;
    if (e->buttons() & Qt::LeftButton) k |= 0x0001;
    if (e->buttons() & Qt::RightButton) k |= 0x0002;
    if (e->modifiers() & Qt::ShiftModifier) k |= 0x0004;
    if (e->modifiers() & Qt::ControlModifier) k |= 0x0008;
    return k;
}

CPoint cpoint(const QPoint& p) { return CPoint(p.x(), p.y()); }

// Updates a bar button's state from the command road.
class BarCmdUI : public CCmdUI {
public:
    // The object is tied to a position in the bar, not to a command, so the buttons must not be
    // moved or removed while it is in use.
    BarCmdUI(CqnToolBar* bar, int index) : m_bar(bar), m_index(index) { m_nID = bar->GetButtonID(index); }
    void Enable(BOOL on) override {
        CCmdUI::Enable(on);
        const BYTE s = m_bar->GetButtonState(m_index);
        // Disabling also clears the pressed bit, or a button disabled while held down would stay
        // sunk.
        m_bar->SetButtonState(m_index, on ? BYTE(s | TBSTATE_ENABLED) : BYTE(s & ~(TBSTATE_ENABLED | TBSTATE_PRESSED)));
    }
    void SetCheck(int check) override {
        // Both bits go first, which keeps checked and indeterminate from being set together; a
        // value other than 1 or 2 leaves the button unchecked.
        BYTE s = BYTE(m_bar->GetButtonState(m_index) & ~(TBSTATE_CHECKED | TBSTATE_INDETERMINATE));
        if (check == 1) s |= TBSTATE_CHECKED;
        else if (check == 2) s |= TBSTATE_INDETERMINATE;
        m_bar->SetButtonState(m_index, s);
    }
    void SetRadio(BOOL on) override { SetCheck(on ? 1 : 0); }
    // The buttons show pictures, so a text offered by the command handler is dropped.
    void SetText(const QString&) override {}

private:
    CqnToolBar* m_bar;
    int m_index;
};

} // namespace

CqnToolBar::CqnToolBar(UINT id, QWidget* parent) : QWidget(parent), CKWnd(this), m_nID(id) {
    tvui::SetDlgCtrlID(this, int(id));
    // Without tracking, Qt sends moves only while a mouse button is held, and mouseMoveEvent could
    // not find the hot button.
    setMouseTracking(true);
    relayout();
}

CqnToolBar::~CqnToolBar() {
    // The manager pointer is used here, so a manager has to outlive its bars or have had their
    // pointers cleared.
    if (m_pManager) m_pManager->forget(this);
}

void CqnToolBar::SetSizes(QSize button) {
    m_sizeButton = button;
    relayout();
}

void CqnToolBar::SetSizes(QSize button, QSize image) {
    m_sizeImage = image;
    SetSizes(button);
}

namespace {
// The bars among a widget's children. The bar class has no meta-object of its own, so Qt's
// typed child search would hand back every widget: each child is checked by its real type.
std::vector<CqnToolBar*> qnBarsUnder(QWidget* holder, Qt::FindChildOptions options) {
    std::vector<CqnToolBar*> bars;
    for (QWidget* child : holder->findChildren<QWidget*>(QString(), options))
        if (auto* bar = dynamic_cast<CqnToolBar*>(child)) bars.push_back(bar);
    return bars;
}
} // namespace

// Fills a bar object that already exists. The order matters: the id and the profile must be set
// before RestoreTbarState looks up saved buttons, and the buttons must be in place before
// SetToolbarBitmap, because the strip gets one cell for each of them.
BOOL CqnToolBar::CreateToolBar(CqnToolBarManager* manager, CqnToolbarInfo* info, DWORD style, DWORD exStyle,
                               UINT dockNextTo, BOOL restore) {
    m_pManager = manager;
    if (!manager || !info) return FALSE;
    // A sample bar shows a bar of the frame again.
    if (QMainWindow* frame = manager->GetFrameWnd(); frame && !IsSampleTbar())
        for (CqnToolBar* other : qnBarsUnder(frame, Qt::FindChildrenRecursively))
            if (other != this && other->GetBarID() == info->m_nID && !other->IsPopupTbar()) return TRUE;
    // When another non-popup bar of the frame already has this id, the call has ended above with
    // TRUE and loaded nothing into this object; a sample bar skips that test.
    m_dwExStyle = exStyle;
    m_nDockNextTo = dockNextTo;
    (void)style;
    m_nID = info->m_nID;
    tvui::SetDlgCtrlID(this, int(m_nID));
    SetSizes(manager->GetButtonSize(manager->GetCurrentSize()), manager->GetBitmapSize(manager->GetCurrentSize()));
    SetProfile(manager->GetProfile());
    setWindowTitle(info->m_strName);
    bool fromTable = true;
    // A profile with no buttons for this id makes the restore return FALSE, and the description is
    // used instead.
    if (restore && RestoreTbarState()) fromTable = false;
    if (fromTable) {
        const std::vector<TBBUTTON> records = info->CreateTButton(manager);
        // An empty description is no failure: the bar is then created without buttons.
        if (!records.empty() && !AddButtons(int(records.size()), records.data(), TRUE, TRUE)) return FALSE;
    }
    // The result is left unread because a bar with no buttons gets FALSE here and is still a valid
    // bar.
    SetToolbarBitmap(TRUE, FALSE);
    // A bar from the description shows where the manager docks it; a restored one as its
    // saved place says.
    manager->NotifyToolbarChange(this, 0, TRUE);
    return TRUE;
}

// The side is worked out anew at each call from the widgets around the bar: first a QToolBar host
// inside a main window, then a floating frame, and last the bar's own orientation.
qntb::DockSide CqnToolBar::GetDockSide() const {
    if (auto* host = qobject_cast<QToolBar*>(parentWidget())) {
        if (auto* frame = qobject_cast<QMainWindow*>(host->parentWidget())) {
            switch (frame->toolBarArea(host)) {
            case Qt::BottomToolBarArea: return qntb::DockSide::Bottom;
            case Qt::LeftToolBarArea: return qntb::DockSide::Left;
            case Qt::RightToolBarArea: return qntb::DockSide::Right;
            default: return qntb::DockSide::Top;
            }
        }
    }
    // The first test rules out a bar that is itself a top-level window, since it has no frame
    // around it.
    if (window() != this && window()->property("qnFloatFrame").toBool()) return qntb::DockSide::Floating;
    return m_bVertical ? qntb::DockSide::Left : qntb::DockSide::Top;
}

// The search starts with the widget itself, so a bar yields itself and a control inside a bar
// yields that bar; null in gives null out.
CqnToolBar* CqnToolBar::FromWidget(QWidget* w) {
    for (; w; w = w->parentWidget())
        if (auto* bar = dynamic_cast<CqnToolBar*>(w)) return bar;
    return nullptr;
}

BYTE CqnToolBar::GetButtonState(int index) const {
    // An index out of range reads as 0, which callers see as a button that is not enabled.
    return index >= 0 && index < GetButtonCount() ? m_buttons[size_t(index)].button.fsState : 0;
}

// An unchanged state costs no repaint, which matters because command updates set the same states
// again and again. FALSE means a bad index, not an unchanged state.
BOOL CqnToolBar::SetButtonState(int index, BYTE state) {
    if (index < 0 || index >= GetButtonCount()) return FALSE;
    if (m_buttons[size_t(index)].button.fsState != state) {
        // The XOR leaves the bits that differ. If wrap is among them, the buttons behind this one
        // move to another row and a full layout is needed; for the other bits a repaint is enough.
        const bool wrapChanged = (m_buttons[size_t(index)].button.fsState ^ state) & TBSTATE_WRAP;
        m_buttons[size_t(index)].button.fsState = state;
        if (wrapChanged) relayout();
        else update();
    }
    return TRUE;
}

// Commands and command updates both go to this window: the manager's owner if it names one, else
// the parent.
QWidget* CqnToolBar::ownerWnd() const {
    if (m_pManager && m_pManager->GetOwnerWnd()) return m_pManager->GetOwnerWnd();
    return parentWidget();
}

void CqnToolBar::OnUpdateCmdUI(CKWnd* target) {
    // Without a manager the application-wide customise flag decides.
    const bool customizing = m_pManager ? m_pManager->IsCustomizing() : tvui::IsCustomizeMode();
    if (customizing) {
        for (Item& item : m_buttons) {
            // While customising, no button may look greyed or sunk, whatever its command says, and
            // the visible controls must not take input.
            item.button.fsState = BYTE((item.button.fsState | TBSTATE_ENABLED) & ~TBSTATE_PRESSED);
            if (item.control && item.control->isVisible()) item.control->setEnabled(false);
        }
        update();
        return;
    }
    // Checks the hot button against the real cursor, so the mark is put right even when no mouse
    // event reached the bar.
    RaiseButton(mapFromGlobal(plat::cursorPos()));
    // A cross cast between two unrelated bases: it gives null when the owner widget is not a CKWnd
    // as well, and the buttons then keep the states they have.
    if (!target) target = dynamic_cast<CKWnd*>(ownerWnd());
    if (!target) return;
    for (int i = 0; i < GetButtonCount(); ++i) {
        // This skips control buttons too, because CreateCtrlButton gives them the separator style.
        if (isSeparator(i)) continue;
        BarCmdUI ui(this, i);
        // The CN_COMMAND question is put only when no update handler answered. A button is
        // disabled when both are turned down, so a command that has a handler but no update
        // handler is not disabled here.
        if (!target->OnCmdMsg(ui.m_nID, CN_UPDATE_COMMAND_UI, &ui) && !target->OnCmdMsg(ui.m_nID, CN_COMMAND, &ui))
            ui.Enable(FALSE);
    }
}

void CqnToolBar::SetVertical(BOOL vertical) {
    m_bVertical = vertical;
    relayout();
}

void CqnToolBar::SetPopupShown(BOOL shown) { s_bPopupShown = shown; }
BOOL CqnToolBar::IsPopupShown() { return s_bPopupShown; }

BOOL CqnToolBar::GetButton(int index, TBBUTTON* button) const {
    if (index < 0 || index >= GetButtonCount()) return FALSE;
    // The output pointer may be null, which makes the call a plain range check.
    if (button) *button = m_buttons[size_t(index)].button;
    return TRUE;
}

UINT CqnToolBar::GetButtonID(int index) const {
    return index >= 0 && index < GetButtonCount() ? UINT(m_buttons[size_t(index)].button.idCommand) : 0;
}

// Returns 0 both for a button without the group flag and for an index out of range.
UINT CqnToolBar::GetButtonPopId(int index) const {
    const DWORD attr = GetButtonStyleEx(index);
    return (attr & tbattr::kGroup) ? tbattr::groupId(attr) : 0;
}

DWORD CqnToolBar::GetButtonStyleEx(int index) const {
    return index >= 0 && index < GetButtonCount() ? DWORD(m_buttons[size_t(index)].button.dwData) : 0;
}

// Changes the record alone. It does not lay out or repaint the bar, and a new kind does not create
// or remove a control.
void CqnToolBar::SetButtonStyleEx(int index, DWORD attr) {
    if (index >= 0 && index < GetButtonCount()) m_buttons[size_t(index)].button.dwData = attr;
}

QWidget* CqnToolBar::GetCtrlButton(int index) const {
    return index >= 0 && index < GetButtonCount() ? m_buttons[size_t(index)].control : nullptr;
}

// True for more than gaps: a button that holds a control carries the separator style as well. Use
// isPlainSeparator where a real gap is meant.
BOOL CqnToolBar::isSeparator(int index) const {
    return index >= 0 && index < GetButtonCount() && (m_buttons[size_t(index)].button.fsStyle & TBSTYLE_SEP);
}

// A real gap has the separator style and no command id; the id is what tells it from a control
// button.
BOOL CqnToolBar::isPlainSeparator(int index) const {
    return isSeparator(index) && m_buttons[size_t(index)].button.idCommand == 0;
}

// An index out of range has attribute 0 and so counts as deletable; DeleteButton checks the range
// before it asks.
BOOL CqnToolBar::IsButtonDeleteAble(int index) const { return !(GetButtonStyleEx(index) & qntb::kNoDelete); }
BOOL CqnToolBar::IsButtonResizeAble(int index) const {
    return kindOf(GetButtonStyleEx(index)) != tbattr::kCommand && !(GetButtonStyleEx(index) & qntb::kNoResize);
}

// The length an item takes along the bar. The index is not checked, so callers pass valid ones.
int CqnToolBar::itemExtent(int index) const {
    const TBBUTTON& b = m_buttons[size_t(index)].button;
    if (!(b.fsStyle & TBSTYLE_SEP)) return m_bVertical ? m_sizeButton.height() : m_sizeButton.width();
    // Control buttons keep their width in iBitmap. On a vertical bar they take no more than a
    // separator's length.
    if (b.idCommand != 0 && !m_bVertical) return std::max(b.iBitmap, 0);
    return qntb::kSeparatorWidth;
}

// Rebuilds m_rects so that entry i belongs to button i. With buttons 24 wide, the first two
// rectangles of a horizontal bar start at kBorderLeft and kBorderLeft + 24. Controls are then
// moved into their slots, and the bar and the window holding it take the new size.
void CqnToolBar::relayout() {
    m_rects.clear();
    int pos = m_bVertical ? qntb::kBorderTop : qntb::kBorderLeft;
    int row = qntb::kBorderTop;
    for (int i = 0; i < GetButtonCount(); ++i) {
        const int extent = itemExtent(i);
        if (m_bVertical) {
            // A vertical bar is a single column, so the wrap marks have no effect on it.
            m_rects.emplace_back(qntb::kBorderLeft, pos, qntb::kBorderLeft + m_sizeButton.width(), pos + extent);
            pos += extent;
            continue;
        }
        m_rects.emplace_back(pos, row, pos + extent, row + m_sizeButton.height());
        pos += extent;
        // A button marked to wrap ends its row.
        if (m_buttons[size_t(i)].button.fsState & TBSTATE_WRAP) {
            // The marked button itself stays in its row; the next one starts at the left border,
            // one button height lower.
            pos = qntb::kBorderLeft;
            row += m_sizeButton.height();
        }
    }
    // FALSE, because updateGeometry follows on its own.
    RepositionCtrlButtons(FALSE);
    updateGeometry();
    resize(sizeHint());
    // The window that holds the bar follows its size.
    if (QWidget* holder = parentWidget()) {
        // A floating frame is set to the bar's size directly, while a dock host is only told that
        // the wish has changed and leaves the placing to the main window's layout.
        if (holder->property("qnFloatFrame").toBool()) holder->resize(size());
        else if (holder->property("qnDockHost").toBool()) holder->updateGeometry();
    }
    update();
}

QSize CqnToolBar::CalcFixedLayout(BOOL stretch, BOOL horizontal) const {
    const int borderH = qntb::kBorderLeft + qntb::kBorderRight, borderV = qntb::kBorderTop + qntb::kBorderBottom;
    // An empty bar keeps the height of a bar of one row: the last one-row height seen, else one
    // sample button and the borders.
    if (m_rects.empty()) {
        const int h = s_nRowHeight > 0 ? s_nRowHeight : m_sizeButton.height() + borderV;
        return QSize(m_sizeButton.width() + borderH, h);
    }
    // With wrapped rows the last button need not be the rightmost, so the farthest edges are
    // searched for over all rectangles.
    int right = 0, bottom = 0;
    for (const CRect& r : m_rects) {
        right = std::max(right, int(r.right));
        bottom = std::max(bottom, int(r.bottom));
    }
    QSize size = horizontal ? QSize(right + qntb::kBorderRight, bottom + qntb::kBorderBottom)
                            : QSize(m_sizeButton.width() + borderH, bottom + qntb::kBorderBottom);
    if (m_pManager && (m_dwExStyle & qntb::kExStretch)) stretch = TRUE;
    // Stretching replaces the computed width by the parent's width, up to kMaxStretch; it has no
    // effect on a vertical layout or without a parent.
    if (stretch && horizontal && parentWidget()) size.setWidth(std::min(parentWidget()->width(), qntb::kMaxStretch));
    // Tells one row by its height: with buttons 22 high, 23 to 43 count as one row and 44 does
    // not. The value is shared, so a bar with buttons sets the height an empty bar gets.
    if (size.height() > m_sizeButton.height() && size.height() < 2 * m_sizeButton.height()) s_nRowHeight = size.height();
    return size;
}

QSize CqnToolBar::CalcDynamicLayout(int length, DWORD mode) {
    // With no length given, a plain docking question is answered from the present layout, and the
    // wrap marks stay as they are.
    if (length == -1 && !(mode & (LM_MRUWIDTH | LM_COMMIT)) && (mode & (LM_HORZDOCK | LM_VERTDOCK)))
        return CalcFixedLayout(mode & LM_STRETCH, mode & LM_HORZ);
    // The framework's layout: rows wrapped where the next button would pass the length.
    if (length > 0 && (mode & LM_HORZ) && !(mode & LM_LENGTHY) && !m_bVertical) {
        // The states are kept because the wrap marks below are only a trial unless LM_COMMIT is
        // set.
        std::vector<BYTE> states;
        for (const Item& item : m_buttons) states.push_back(item.button.fsState);
        int x = qntb::kBorderLeft;
        for (size_t i = 0; i < m_buttons.size(); ++i) {
            BYTE& st = m_buttons[i].button.fsState;
            // The old mark goes first, or breaks from an earlier length would survive.
            st = BYTE(st & ~TBSTATE_WRAP);
            const int extent = itemExtent(int(i));
            const bool last = i + 1 == m_buttons.size();
            const int nextExtent = last ? 0 : itemExtent(int(i) + 1);
            x += extent;
            // The break is decided one button ahead and marked on the button before it. With
            // 24-wide buttons, supposed borders of 5 and a length of 100, x is 77 after the third
            // button; 77 + 24 + 5 = 106 passes 100, so the third ends the row. A button wider than
            // the length still gets a row of its own.
            if (!last && x + nextExtent + qntb::kBorderRight > length) {
                st |= TBSTATE_WRAP;
                x = qntb::kBorderLeft;
            }
        }
        // Laid out with the new marks, so that the size read next is that of the wrapped rows.
        relayout();
        const QSize size = sizeHint();
        if (!(mode & LM_COMMIT)) {
            // A mere question leaves no trace: the saved states return and the rectangles are
            // built from them again.
            for (size_t i = 0; i < m_buttons.size(); ++i) m_buttons[i].button.fsState = states[i];
            relayout();
        }
        if (m_buttons.empty()) return QSize(size.width(), m_nEmptyRowHeight > 0 ? m_nEmptyRowHeight : size.height());
        // Kept only while the bar is one row high, so that an emptied bar does not take the height
        // of several rows.
        if (size.height() < 2 * m_sizeButton.height()) m_nEmptyRowHeight = size.height();
        return size;
    }
    // The remaining modes report the present size and leave the wrap marks alone.
    const QSize size = sizeHint();
    if (m_buttons.empty() && m_nEmptyRowHeight > 0) return QSize(size.width(), m_nEmptyRowHeight);
    if (!m_buttons.empty() && size.height() < 2 * m_sizeButton.height()) m_nEmptyRowHeight = size.height();
    return size;
}

// For a button with a control, buttonRect chooses between the slot in the bar (TRUE) and the
// control's own place (FALSE), which can be lower or higher than the slot.
BOOL CqnToolBar::GetItemRect(int index, RECT* rect, BOOL buttonRect) const {
    if (index < 0 || index >= GetButtonCount() || !rect) return FALSE;
    if (QWidget* c = GetCtrlButton(index); c && !buttonRect) {
        // The far edges are left + width and top + height, because QRect's own right and bottom
        // lie one pixel short of that.
        const QRect g = c->geometry();
        *rect = CRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
        return TRUE;
    }
    *rect = m_rects[size_t(index)];
    return TRUE;
}

// Gives a button index or one of two codes for the bar's ends; callers take a result of 0 or more
// as a button.
int CqnToolBar::HitTest(CPoint point) const {
    for (int i = 0; i < GetButtonCount(); ++i) {
        CRect r;
        GetItemRect(i, &r);
        // A plain separator answers like a miss, while a control button answers with its index.
        if (r.PtInRect(point)) return isPlainSeparator(i) ? qntb::kHitStart : i;
    }
    const int at = m_bVertical ? point.y : point.x;
    const int length = m_bVertical ? height() : width();
    // Compares the distances to both ends. On a bar 200 long, 101 > 99 gives the end, and 100 >
    // 100 fails and gives the start.
    return at > length - at ? qntb::kHitEnd : qntb::kHitStart;
}

// Returns the index the button really got, which differs from the one asked for when that was out
// of range and the button was appended.
int CqnToolBar::InsertButton(int index, const TBBUTTON& button, BOOL reposition, BOOL makeControl) {
    TBBUTTON b = button;
    // Keeps id and style in step: id 0 always becomes a separator, and a separator of command kind
    // loses its id. A control kind may have both the style and an id, as isPlainSeparator relies
    // on.
    if (b.idCommand == 0) b.fsStyle |= TBSTYLE_SEP;
    else if ((b.fsStyle & TBSTYLE_SEP) && kindOf(DWORD(b.dwData)) == tbattr::kCommand) b.idCommand = 0;
    if (index < 0 || index >= GetButtonCount()) index = GetButtonCount();
    m_buttons.insert(m_buttons.begin() + index, Item{b, nullptr});
    relayout();
    // Width 0 asks CreateCtrlButton to choose the width itself.
    if (makeControl && b.idCommand != 0 && kindOf(DWORD(b.dwData)) != tbattr::kCommand)
        CreateCtrlButton(index, 0, qntb::kDropHeight);
    if (reposition) RepositionCtrlButtons(TRUE);
    return index;
}

BOOL CqnToolBar::AddButtons(int count, const TBBUTTON* buttons, BOOL reposition, BOOL makeControls) {
    // A count of 0 is fine even with a null array.
    if (count < 0 || (count > 0 && !buttons)) return FALSE;
    for (int i = 0; i < count; ++i) {
        // Inserted without its control, because InsertButton would pass width 0 and the width in
        // the record would not be handed on.
        const int index = InsertButton(GetButtonCount(), buttons[i], FALSE, FALSE);
        const TBBUTTON& b = m_buttons[size_t(index)].button;
        // A control made with the buttons keeps the width the record holds.
        if (makeControls && b.idCommand != 0 && kindOf(DWORD(b.dwData)) != tbattr::kCommand)
            CreateCtrlButton(index, buttons[i].iBitmap, qntb::kDropHeight);
    }
    if (reposition) RepositionCtrlButtons(TRUE);
    return TRUE;
}

// Gives the button its control, or takes over a child of the bar that already has the command's
// id. It then stores the width in the record and lays the bar out again. FALSE means that the kind
// has no control or that the application supplied none.
BOOL CqnToolBar::CreateCtrlButton(int index, int width, int dropHeight) {
    const int id = m_buttons[size_t(index)].button.idCommand;
    for (QWidget* c : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (tvui::GetDlgCtrlID(c) == id && c != m_buttons[size_t(index)].control && !dynamic_cast<CqnToolBar*>(c)) {
            // A control window of the application: it takes the button's place.
            if (kindOf(DWORD(m_buttons[size_t(index)].button.dwData)) == tbattr::kControl && !m_buttons[size_t(index)].control) {
                m_buttons[size_t(index)].control = c;
                // From here on isSeparator is true for the button, which keeps it out of hot
                // tracking, presses and command updates.
                m_buttons[size_t(index)].button.fsStyle |= TBSTYLE_SEP;
                ChangeCtrlButtonSize(index, c->width());
            }
            return TRUE;
        }
    const DWORD attr = DWORD(m_buttons[size_t(index)].button.dwData);
    const int wanted = qntb::ctrlHeight(attr);
    const bool customizing = m_pManager && m_pManager->IsCustomizing();
    QWidget* control = nullptr;
    switch (kindOf(attr)) {
    case tbattr::kCombo: {
        auto* combo = new QComboBox(this);
        combo->setEditable(!(attr & tbattr::kDropList));
        // Turns a pixel height into a number of rows: a drop height of 0 and buttons 22 high give
        // 200 / 22 = 9. Both guards of 1 keep the division and the result valid.
        combo->setMaxVisibleItems(std::max(1, (dropHeight > 0 ? dropHeight : 200) / std::max(1, m_sizeButton.height())));
        if (customizing) {
            // While customising, a width passed in is not used as such: the manager's size for id
            // -1 replaces it, and a missing width becomes its size for this command.
            width = width <= 0 ? m_pManager->GetCmbSize(UINT(id)) : m_pManager->GetCmbSize(UINT(-1));
        } else if (width <= 0) {
            width = m_buttons[size_t(index)].button.iBitmap;
            // A recorded width below the minimum counts as missing and the manager is asked;
            // without a manager, ChangeCtrlButtonSize raises it to the minimum.
            if (width < qntb::kMinCtrlWidth && m_pManager) width = m_pManager->GetCmbSize(UINT(id));
        }
        control = combo;
        break;
    }
    case tbattr::kEdit:
        control = new QLineEdit(this);
        if (width <= 0) width = 100;
        break;
    case tbattr::kLabel:
        control = new QLabel(QStringLiteral("Label"), this);
        if (width <= 0) width = 100;
        break;
    case tbattr::kControl: {
        // The application makes the window when it is told; it is the child with the id.
        if (m_pManager) m_pManager->NotifyToolbarChange(this, LPARAM(id), FALSE);
        for (QWidget* c : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (tvui::GetDlgCtrlID(c) == id && !dynamic_cast<CqnToolBar*>(c)) control = c;
        if (!control) return FALSE;
        width = control->width();
        break;
    }
    default:
        return FALSE;
    }
    // Taken only after the call out to the manager: a reference into m_buttons would dangle if the
    // list changed meanwhile.
    Item& item = m_buttons[size_t(index)];
    tvui::SetDlgCtrlID(control, id);
    // A window supplied by the application keeps its own height.
    if (kindOf(attr) != tbattr::kControl)
        control->resize(std::max(width, 1), wanted > 0 ? wanted : m_sizeButton.height());
    item.control = control;
    item.button.fsStyle |= TBSTYLE_SEP;
    ChangeCtrlButtonSize(index, width);
    if (customizing) {
        // The new control has to match the rest of a bar that is being customised: buttons look
        // enabled, child widgets take no input.
        for (Item& other : m_buttons) other.button.fsState = BYTE((other.button.fsState | TBSTATE_ENABLED) & ~TBSTATE_PRESSED);
        for (QWidget* c : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) c->setEnabled(false);
    }
    return TRUE;
}

// The width goes into iBitmap, from where itemExtent lays out the slot and SaveTbarState saves it
// for combos. Widths under kMinCtrlWidth are raised to it.
void CqnToolBar::ChangeCtrlButtonSize(int index, int width) {
    if (index < 0 || index >= GetButtonCount()) return;
    Item& item = m_buttons[size_t(index)];
    width = std::max(width, qntb::kMinCtrlWidth);
    item.button.iBitmap = width;
    if (QWidget* c = item.control) {
        int h = c->height();
        const int wanted = qntb::ctrlHeight(DWORD(item.button.dwData));
        // With no height asked for and buttons 22 high, a combo of 20 is over 18 and is set to 22,
        // while one of 18 stays as it is. Other controls keep their height here.
        if (qobject_cast<QComboBox*>(c) && ((wanted && wanted != h) || (!wanted && h > m_sizeButton.height() - 4)))
            h = m_sizeButton.height();
        c->resize(width, h);
    }
    relayout();
}

void CqnToolBar::RepositionCtrlButtons(BOOL relayoutFrame) {
    for (size_t i = 0; i < m_buttons.size() && i < m_rects.size(); ++i) {
        QWidget* c = m_buttons[i].control;
        if (!c) continue;
        const CRect& r = m_rects[i];
        // Centres the control in its slot: 18 high in a row of 22 puts it 2 pixels down. A taller
        // control gets a negative offset and sticks out evenly.
        c->move(r.left, r.top + (r.Height() - c->height()) / 2);
        // Qt leaves a child hidden when it is created after its parent was shown, so each control
        // is shown explicitly.
        c->show();
    }
    if (relayoutFrame) updateGeometry();
}

BOOL CqnToolBar::DeleteButton(int index, BOOL keepUndeletable, BOOL reposition, BOOL destroyControl) {
    if (index < 0 || index >= GetButtonCount()) return FALSE;
    // TRUE here does not mean that the button is gone: a protected one is passed over without an
    // error.
    if (keepUndeletable && !IsButtonDeleteAble(index)) return TRUE;
    QWidget* control = m_buttons[size_t(index)].control;
    m_buttons.erase(m_buttons.begin() + index);
    // When the control is not destroyed it remains a child of the bar, where CreateCtrlButton can
    // find it again by its id.
    if (control && destroyControl) delete control;
    // More than one record can disappear, because separators left at either end go too; indexes
    // held by the caller may then be off.
    dropEndSeparators();
    relayout();
    if (reposition) RepositionCtrlButtons(TRUE);
    return TRUE;
}

int CqnToolBar::dropEndSeparators() {
    // Separators removed at the front are counted because they shift every remaining index; those
    // removed at the back do not. The layout is left to the caller.
    int leading = 0;
    while (!m_buttons.empty() && isPlainSeparator(0)) {
        m_buttons.erase(m_buttons.begin());
        ++leading;
    }
    while (!m_buttons.empty() && isPlainSeparator(GetButtonCount() - 1)) m_buttons.pop_back();
    return leading;
}

// Returns the place right behind the new separator, where the button that stood at index is now.
int CqnToolBar::insertSeparator(int index) {
    TBBUTTON sep;
    sep.fsStyle = TBSTYLE_SEP;
    InsertButton(index, sep, FALSE, FALSE);
    return index + 1;
}

// Reads a drop in two ways: a short nudge towards or away from a neighbour removes or adds a
// separator, and a longer drag moves the button. A drop wholly outside the bar changes nothing and
// gives -1.
int CqnToolBar::MoveButton(int index, const CRect& dropped) {
    if (index < 0 || index >= GetButtonCount()) return -1;
    const CRect client(0, 0, width(), height());
    CRect meet;
    if (!meet.IntersectRect(dropped, client)) return -1;
    const auto lo = [this](const CRect& r) { return m_bVertical ? r.top : r.left; };
    const auto hi = [this](const CRect& r) { return m_bVertical ? r.bottom : r.right; };
    // Looks only along the bar's direction, and the first match wins.
    const auto itemAt = [this](int along) {
        for (int i = 0; i < GetButtonCount(); ++i) {
            const CRect& r = m_rects[size_t(i)];
            if (along >= (m_bVertical ? r.top : r.left) && along < (m_bVertical ? r.bottom : r.right)) return i;
        }
        return -1;
    };
    const int last = GetButtonCount() - 1;
    const CRect place = m_rects[size_t(index)];
    int target = -1;
    // Shifts of up to 2 pixels are taken as an unsteady click: for a button at 50, a drop at 47
    // counts and one at 48 does not.
    if (lo(dropped) < lo(place) - 2) {
        if (index == 0) return isSeparator(1) ? index : insertSeparator(1);
        // Still a nudge while the far edge lies beyond the previous item. A button at 50 to 74
        // behind an item ending at 50 is nudged by a drop at 40 to 64, and really moved by one at
        // 20 to 44.
        if (hi(dropped) > hi(m_rects[size_t(index - 1)])) {
            if (isPlainSeparator(index - 1)) {
                // Pushing against a gap closes it, and the button slides down one index.
                DeleteButton(index - 1, FALSE, TRUE, FALSE);
                return index - 1;
            }
            // Pulling away from the right neighbour opens a gap behind the button, unless a
            // separator is on either side already.
            if (!isSeparator(index - 1) && index < last && !isSeparator(index + 1)) return insertSeparator(index + 1);
            return index;
        }
        // The item under the far edge is the one to insert in front of; a drop ahead of the first
        // item goes to the front.
        target = std::max(itemAt(hi(dropped)), 0);
    } else if (lo(dropped) > lo(place) + 2) {
        if (index == last) return isSeparator(index - 1) ? index : insertSeparator(index);
        if (lo(m_rects[size_t(index + 1)]) > lo(dropped)) {
            if (isPlainSeparator(index + 1)) {
                DeleteButton(index + 1, FALSE, TRUE, FALSE);
                return index + 1;
            }
            if (index > 0 && !isSeparator(index - 1)) return insertSeparator(index);
            return index;
        }
        const int under = itemAt(lo(dropped));
        // Moving forward, the button goes behind the item under its near edge, or to the end when
        // there is none.
        target = std::min(under < 0 ? GetButtonCount() : under + 1, GetButtonCount());
    } else {
        return index;
    }
    // A real move: the record is copied to its new place (its control stays), the old one goes.
    Item moved = m_buttons[size_t(index)];
    m_buttons.insert(m_buttons.begin() + target, moved);
    // The copy pushes the original back if it went in at or before it. From 4 to 1, the original
    // is erased at 5 and the result is 1; from 1 to 4, it is erased at 1 and the result is 3.
    const int old = target <= index ? index + 1 : index;
    m_buttons.erase(m_buttons.begin() + old);
    int result = target <= index ? target : target - 1;
    // Separators dropped from the front move the button down by as many places.
    result = std::max(result - dropEndSeparators(), 0);
    relayout();
    return result;
}

BOOL CqnToolBar::SaveTbarState() {
    // An empty bar is not written, so the profile call is not made for it.
    if (m_buttons.empty() || !m_pProfile) return FALSE;
    QList<UINT> commands, images;
    QList<DWORD> styles;
    for (const Item& item : m_buttons) {
        commands << UINT(item.button.idCommand);
        styles << DWORD(item.button.dwData);
        // Only combos save their width; the three lists stay equal in length because each button
        // adds one entry to each.
        images << (kindOf(DWORD(item.button.dwData)) == tbattr::kCombo ? UINT(item.button.iBitmap) : 0u);
    }
    m_pProfile->SetTbarButtonInf(int(m_nID), commands, styles, images);
    return TRUE;
}

BOOL CqnToolBar::RestoreTbarState() {
    if (!m_pProfile) return FALSE;
    QList<UINT> commands, images;
    QList<DWORD> styles;
    const int count = m_pProfile->GetTbarButtonInf(int(m_nID), &commands, &styles, &images);
    // Leaves before the present buttons are touched, so CreateToolBar can still fall back on the
    // description.
    if (count <= 0) return FALSE;
    while (!m_buttons.empty()) {
        delete m_buttons.back().control;
        m_buttons.pop_back();
    }
    std::vector<TBBUTTON> records(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        records[size_t(i)].idCommand = int(commands.value(i));
        // The manager's default attributes are added to the saved ones, so a default flag holds
        // even if the profile lacks it. A list that is too short yields 0 for the missing entries.
        records[size_t(i)].dwData = styles.value(i) | (m_pManager ? m_pManager->GetBtnDefAttr(commands.value(i)) : 0);
        // Enabled until a command update says otherwise: nothing updates a bar that is not shown.
        records[size_t(i)].fsState = TBSTATE_ENABLED;
        records[size_t(i)].iBitmap = int(images.value(i));
        if (!records[size_t(i)].idCommand) records[size_t(i)].fsStyle = TBSTYLE_SEP;
    }
    const BOOL added = AddButtons(count, records.data(), FALSE, TRUE);
    RepositionCtrlButtons(FALSE);
    return added;
}

// ---- pictures ----

void CqnToolBar::setImageIndexes() {
    // Button i uses cell i, which is right only if the strip was drawn for the present order.
    // After MoveButton the records keep their old cell numbers and still match the old strip.
    for (int i = 0; i < GetButtonCount(); ++i) {
        TBBUTTON& b = m_buttons[size_t(i)].button;
        const DWORD kind = kindOf(DWORD(b.dwData));
        if (b.idCommand == 0) b.iBitmap = qntb::kSeparatorWidth;
        // Control buttons keep their width in the image field.
        else if ((b.fsStyle & TBSTYLE_SEP) && kind != tbattr::kCommand) continue;
        else b.iBitmap = i;
    }
}

// Draws one cell per button into a new strip. The strip and the image indexes are replaced only
// after every cell is drawn, so a failure leaves the old ones in use.
BOOL CqnToolBar::CreateNeedBitmap(int size) {
    if (!m_pManager) return FALSE;
    const QSize cell = m_pManager->GetBitmapSize(size);
    const UINT* ids = m_pManager->GetBitmapId(size);
    const UINT* groupIds = m_pManager->GetBitmapIdG(size);
    const int w = cell.width(), h = cell.height();
    if (w <= 0 || h <= 0 || !ids || ids[0] == 0) return FALSE;
    // The first entry of a list is the number of pictures per bitmap; the resource ids follow,
    // ended by 0.
    const auto listLength = [](const UINT* list) {
        int n = 0;
        while (list && list[1 + n]) ++n;
        return n;
    };
    QImage corner;
    if (!groupIds) corner = tvui::LoadResBitmap(size == 0 ? 25518 : 25519);
    QImage strip(std::max(w * GetButtonCount(), 1), h, QImage::Format_RGB32);
    if (strip.isNull()) return FALSE;
    // Keyed by list and number, so a bitmap used by several buttons is loaded once per call.
    std::map<std::pair<const UINT*, int>, QImage> sources;
    const auto source = [&](const UINT* list, int number, QImage* out) {
        if (number < 0 || number >= listLength(list)) return false;
        auto it = sources.find({list, number});
        if (it == sources.end()) {
            QImage loaded = tvui::LoadResBitmap(list[1 + number]);
            if (loaded.isNull()) return false;
            CqnTBarBtnDC::NoteFirstSource(loaded);
            it = sources.emplace(std::make_pair(list, number), loaded.convertToFormat(QImage::Format_RGB32)).first;
        }
        *out = it->second;
        return true;
    };
    COLORREF t = CqnTBarBtnDC::TransparentColor();
    // The strip starts in the transparent colour (the first source decides it).
    {
        QImage first;
        // The colour is read again after loading, because the first bitmap loaded may just have
        // set it.
        if (source(ids, 0, &first)) t = CqnTBarBtnDC::TransparentColor();
        if (t == COLORREF(-1)) t = CqnTBarBtnDC::FaceColor();
    }
    strip.fill(tvui::toQColor(t));
    QPainter p(&strip);
    for (int i = 0; i < GetButtonCount(); ++i) {
        const TBBUTTON& b = m_buttons[size_t(i)].button;
        const int x = i * w;
        const int v = m_pManager->GetBtnDefBmp(UINT(b.idCommand));
        // Separators, controls and commands without a picture leave their cell in the transparent
        // colour.
        if (b.idCommand == 0 || (b.fsStyle & TBSTYLE_SEP) || v < 0) continue;
        const bool group = DWORD(b.dwData) & tbattr::kGroup;
        const UINT* list = group && groupIds ? groupIds : ids;
        const int per = int(std::max<UINT>(list[0], 1));
        // With 10 pictures to a bitmap, a value of 23 means bitmap 2, picture 3, both counted from
        // 0.
        const int number = v == 0 ? 0 : v / per, picture = v % per;
        const UINT cmd = UINT(b.idCommand);
        bool drawn = false;
        // An outside program's command shows the program's icon.
        if (cmd > ID_OUTSIDE_FIRST && cmd < ID_OUTSIDE_LAST && m_pManager->GetOutsideCmd()) {
            QString line;
            const int n = int(cmd - ID_OUTSIDE_FIRST);
            if (m_pManager->GetOutsideCmd()->GetCmdLine(n, line) && !line.isEmpty() &&
                m_pManager->GetOutsideCmd()->GetIconUse(n)) {
                const QIcon icon = ckOutsideProgramIcon(line);
                if (!icon.isNull()) {
                    // The icon may have transparent parts, which would otherwise blend with the
                    // strip's key colour.
                    p.fillRect(QRect(x, 0, w, h), tvui::toQColor(CqnTBarBtnDC::FaceColor()));
                    p.drawPixmap(QRect(x, 0, w, h), icon.pixmap(QSize(w, h)));
                    drawn = true;
                }
            }
        }
        if (!drawn) {
            QImage src;
            if (!source(list, number, &src)) {
                // One missing bitmap gives up the whole strip.
                p.end();
                return FALSE;
            }
            p.drawImage(QRect(x, 0, w, h), src, QRect(picture * w, 0, w, w));
        }
        // Group commands get the mark only when there is no separate picture list for them.
        if (group && !groupIds && !corner.isNull()) {
            // The corner mark, black left out.
            const QPoint at(x + w - corner.width(), h - corner.height());
            for (int cy = 0; cy < corner.height(); ++cy)
                for (int cx = 0; cx < corner.width(); ++cx) {
                    const QRgb c = corner.pixel(cx, cy);
                    if ((c & 0xFFFFFF) != 0 && qAlpha(c) != 0) strip.setPixel(at + QPoint(cx, cy), c | 0xFF000000);
                }
        }
    }
    // Painting ends before the image is shared with the member below.
    p.end();
    setImageIndexes();
    (size == 0 ? m_stripNormal : m_stripLarge) = strip;
    return TRUE;
}

// Only two strips exist, so each size above 0 uses the large one. With rebuild FALSE an existing
// strip is kept and just the image indexes are set again.
BOOL CqnToolBar::SetToolbarBitmap(BOOL rebuild, BOOL normalSize) {
    if (m_buttons.empty()) return FALSE;
    const int size = normalSize || !m_pManager ? 0 : std::min(m_pManager->GetCurrentSize(), 1);
    const QImage& strip = size ? m_stripLarge : m_stripNormal;
    if (rebuild || strip.isNull()) {
        if (!CreateNeedBitmap(size)) return FALSE;
    } else {
        setImageIndexes();
    }
    relayout();
    return TRUE;
}

void CqnToolBar::DrawButtons(QImage& image, const QRect& area) {
    // A sample bar is drawn from the normal strip whatever size the manager has chosen.
    const int size = IsSampleTbar() || !m_pManager ? 0 : std::min(m_pManager->GetCurrentSize(), 1);
    QImage fallback;
    const QImage* strip = &(size ? m_stripLarge : m_stripNormal);
    // Until a strip exists, the first normal-size bitmap of the manager stands in for it.
    if (strip->isNull() && m_pManager && m_pManager->GetBitmapId(0) && m_pManager->GetBitmapId(0)[0]) {
        fallback = tvui::LoadResBitmap(m_pManager->GetBitmapId(0)[1]);
        strip = &fallback;
    }
    CqnTBarBtnDC dc;
    dc.SetImageSize(m_sizeImage.width(), m_sizeImage.height());
    for (int i = 0; i < GetButtonCount(); ++i) {
        CRect r = m_rects[size_t(i)];
        // Buttons outside the area to repaint are skipped.
        if (!QRect(r.left, r.top, r.Width(), r.Height()).intersects(area)) continue;
        const TBBUTTON& b = m_buttons[size_t(i)].button;
        if (m_bVertical && (b.fsStyle & TBSTYLE_SEP)) {
            // A separator of a vertical bar lies across it.
            r.top = r.bottom - qntb::kSeparatorWidth;
            r.right = r.left + m_sizeButton.width();
        }
        if (!dc.BeginButton(&image, strip, b.iBitmap, r)) continue;
        // An enabled, hot button of style 0 gives 0x00040000 | 0x02000000 = 0x02040000.
        dc.DrawButton(qntb::paintState(b.fsStyle, b.fsState, i == m_nHot), r, !m_bVertical);
        dc.EndButton();
    }
}

void CqnToolBar::paintEvent(QPaintEvent* event) {
    // The whole bar is composed off screen and copied once, which avoids flicker; a bar of zero
    // size gives a null image and nothing is drawn.
    QImage image(size(), QImage::Format_RGB32);
    if (image.isNull()) return;
    image.fill(tvui::toQColor(CqnTBarBtnDC::FaceColor()));
    DrawButtons(image, event->rect());
    QPainter p(this);
    p.drawImage(0, 0, image);
    // The selection of customise mode.
    if (m_pManager && m_pManager->IsCustomizing() && m_pManager->GetCurrentTbar() == this &&
        m_pManager->GetCurrentBtn() >= 0) {
        CRect r;
        if (GetItemRect(m_pManager->GetCurrentBtn(), &r)) {
            p.setPen(QPen(Qt::black, 2));
            p.setBrush(Qt::NoBrush);
            // Set in by one pixel, because a pen 2 wide reaches one pixel to each side of its
            // line.
            p.drawRect(QRect(r.left + 1, r.top + 1, r.Width() - 2, r.Height() - 2));
        }
    }
}

void CqnToolBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        // The system colours changed: the strip again, and the cached colours.
        CqnTBarBtnDC::RefreshSysColors();
        if (!m_buttons.empty()) SetToolbarBitmap(TRUE, IsSampleTbar() && m_nNotifyMsg == WMQN_DRAWFOCUSITEM);
    }
    QWidget::changeEvent(event);
}

// ---- mouse ----

void CqnToolBar::RaiseButton(const QPoint& pos) {
    // Stays -1, so that no button is hot, while customising, outside the bar, and over separators,
    // controls, disabled or pressed buttons.
    int hot = -1;
    const bool customizing = m_pManager ? m_pManager->IsCustomizing() : tvui::IsCustomizeMode();
    if (!customizing && rect().contains(pos)) {
        const int hit = HitTest(cpoint(pos));
        if (hit >= 0 && !isSeparator(hit)) {
            const BYTE st = m_buttons[size_t(hit)].button.fsState;
            if (!(st & TBSTATE_PRESSED) && (st & TBSTATE_ENABLED)) hot = hit;
        }
    }
    // Called for each move and command update, so it repaints only when the hot button changes.
    if (hot != m_nHot) {
        m_nHot = hot;
        repaint();
    }
}

void CqnToolBar::mousePressEvent(QMouseEvent* event) {
    // Forgets a drag whose release did not arrive.
    m_nDragIndex = -1;
    const QPoint pos = event->position().toPoint();
    if (m_pManager) {
        if (event->button() == Qt::LeftButton && m_pManager->IsCustomizing()) {
            m_pManager->DoLButtonDown(this, keyFlags(event), cpoint(pos));
            return;
        }
        if (event->button() == Qt::RightButton && !m_pManager->IsCustomizing()) {
            m_pManager->DoRButtonDown(this, keyFlags(event), cpoint(pos), FALSE);
            return;
        }
    } else if (event->button() == Qt::LeftButton && tvui::IsCustomizeMode()) {
        const int hit = HitTest(cpoint(pos));
        if (hit >= 0) {
            // Without a manager the bar handles the drag itself: the release turns the distance
            // from this point into a call of MoveButton.
            m_nDragIndex = hit;
            m_ptDragStart = pos;
        }
        return;
    }
    if (event->button() == Qt::LeftButton) {
        const int hit = HitTest(cpoint(pos));
        if (hit >= 0 && !isSeparator(hit) && (m_buttons[size_t(hit)].button.fsState & TBSTATE_ENABLED)) {
            m_nPressed = hit;
            m_buttons[size_t(hit)].button.fsState |= TBSTATE_PRESSED;
            // The pressed look takes the place of the hot one until the release.
            m_nHot = -1;
            repaint();
        }
        return;
    }
    QWidget::mousePressEvent(event);
}

void CqnToolBar::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // The manager sees each move first, whether or not a button is held down.
    if (m_pManager) m_pManager->DoMouseMove(this, keyFlags(event), cpoint(pos));
    // The range is checked because buttons may have been removed since the press.
    if (m_nPressed >= 0 && m_nPressed < GetButtonCount()) {
        // A pressed button shows pressed only while the mouse is on it.
        const bool on = HitTest(cpoint(pos)) == m_nPressed;
        BYTE& st = m_buttons[size_t(m_nPressed)].button.fsState;
        const BYTE now = on ? BYTE(st | TBSTATE_PRESSED) : BYTE(st & ~TBSTATE_PRESSED);
        if (now != st) {
            st = now;
            repaint();
        }
        // No other button becomes hot while one is held down.
        return;
    }
    RaiseButton(pos);
}

void CqnToolBar::mouseDoubleClickEvent(QMouseEvent* event) {
    if (m_pManager ? m_pManager->IsCustomizing() : tvui::IsCustomizeMode()) return;
    // Qt sends the second press of a quick pair as a double click, so without this every other
    // fast click would be lost.
    mousePressEvent(event);
}

void CqnToolBar::leaveEvent(QEvent* event) {
    if (m_nHot != -1) {
        m_nHot = -1;
        repaint();
    }
    QWidget::leaveEvent(event);
}

void CqnToolBar::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // Tracking is tested too, so a drag the manager is following ends there even if customising is
    // over by now.
    if (m_pManager && event->button() == Qt::LeftButton && (m_pManager->IsCustomizing() || m_pManager->IsTracking())) {
        m_pManager->DoLButtonUp(this, keyFlags(event), cpoint(pos));
        return;
    }
    if (m_nDragIndex >= 0 && event->button() == Qt::LeftButton) {
        const int index = m_nDragIndex;
        m_nDragIndex = -1;
        const QPoint delta = pos - m_ptDragStart;
        CRect dropped = m_rects[size_t(index)];
        dropped.OffsetRect(delta.x(), delta.y());
        MoveButton(index, dropped);
        return;
    }
    if (event->button() == Qt::LeftButton && m_nPressed >= 0) {
        const int index = m_nPressed;
        // Cleared before the checks below, so each way out leaves no button held.
        m_nPressed = -1;
        if (index >= GetButtonCount()) return;
        BYTE& st = m_buttons[size_t(index)].button.fsState;
        st = BYTE(st & ~TBSTATE_PRESSED);
        // The id and the decision to fire are worked out before the command is sent. Nothing of
        // the bar is touched afterwards, so the handler may change its buttons.
        const UINT id = UINT(m_buttons[size_t(index)].button.idCommand);
        // Letting go elsewhere cancels the click, and so does a button disabled while it was held.
        const bool fire = HitTest(cpoint(pos)) == index && (st & TBSTATE_ENABLED);
        // Comes after the pressed bit is cleared, because RaiseButton does not make a pressed
        // button hot.
        RaiseButton(pos);
        repaint();
        // The command goes to the owner.
        if (fire && id != 0)
            if (QWidget* owner = ownerWnd()) tvui::SendMessage(owner, WM_COMMAND, WPARAM(id), 0);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void CqnToolBar::contextMenuEvent(QContextMenuEvent* event) {
    // Accepted even when no menu opens, so the event does not go on to the parent.
    event->accept();
    if (s_bPopupShown || (m_pManager && m_pManager->IsPopuping())) return;
    ++m_nContextMenus;
    QMenu menu;
    loadToolbarMenu(menu);
    delete menu.actions().value(0);
    // The bars, each checked while it shows, in their order at the top.
    std::vector<CqnToolBar*> bars;
    if (m_pManager) {
        // The position in this list becomes the menu id, so OnCommand has to build its list in the
        // same way.
        for (int i = 0; i < m_pManager->GetToolbarCount(); ++i) bars.push_back(m_pManager->GetToolBar_idx(i));
    } else if (parentWidget()) {
        for (CqnToolBar* b : qnBarsUnder(parentWidget(), Qt::FindDirectChildrenOnly)) bars.push_back(b);
    } else {
        bars.push_back(this);
    }
    // Runs backwards while inserting at the top: bars 2, 1, 0 put in one after another end up as
    // 0, 1, 2.
    for (int i = int(bars.size()) - 1; i >= 0; --i) {
        CqnToolBar* bar = bars[size_t(i)];
        if (!bar || bar->IsPopupTbar() || (bar->GetExStyle() & qntb::kExNoClose)) continue;
        QAction* a = new QAction(bar->windowTitle(), &menu);
        // Bars left out still use up a number: with bar 1 skipped, bar 2 keeps kMenuBarFirst + 2
        // and OnCommand finds the right one.
        tvui::SetDlgCtrlID(a, int(qntb::kMenuBarFirst) + i);
        a->setCheckable(true);
        a->setChecked(bar->isVisibleTo(bar->window()) && bar->window()->isVisible());
        menu.insertAction(menu.actions().value(0), a);
    }
    // With TPM_RETURNCMD the choice comes back as the result, and 0 means the menu was dismissed.
    const UINT chosen = tvui::TrackPopupMenu(&menu, event->globalPos(), TPM_RETURNCMD, this);
    if (chosen != 0) OnCommand(chosen, 0, nullptr);
}

namespace {
// Shows or hides a bar with the window that holds it (its dock host or floating frame).
void showBar(CqnToolBar* bar, bool on) {
    if (auto* host = qobject_cast<QToolBar*>(bar->parentWidget())) host->setVisible(on);
    else if (bar->window() != bar && bar->window()->property("qnFloatFrame").toBool()) bar->window()->setVisible(on);
    // The bar is set as well as its holder, since a child hidden explicitly stays hidden when its
    // parent is shown.
    bar->setVisible(on);
}
} // namespace

BOOL CqnToolBar::OnCommand(UINT id, UINT code, QWidget* control) {
    std::vector<CqnToolBar*> bars;
    if (m_pManager) {
        for (int i = 0; i < m_pManager->GetToolbarCount(); ++i) bars.push_back(m_pManager->GetToolBar_idx(i));
    } else if (parentWidget()) {
        for (CqnToolBar* b : qnBarsUnder(parentWidget(), Qt::FindDirectChildrenOnly)) bars.push_back(b);
    }
    // With three bars, the ids from kMenuBarFirst to kMenuBarFirst + 2 are taken as show or hide
    // choices; other ids go to the base class.
    if (id >= qntb::kMenuBarFirst && id < qntb::kMenuBarFirst + UINT(bars.size())) {
        CqnToolBar* bar = bars[id - qntb::kMenuBarFirst];
        // The test matches the one that set the check mark in the menu, so a checked bar is hidden
        // and an unchecked one shown.
        showBar(bar, !(bar->isVisibleTo(bar->window()) && bar->window()->isVisible()));
        if (m_pManager && m_pManager->GetFrameWnd()) m_pManager->GetFrameWnd()->update();
        return TRUE;
    }
    return CKWnd::OnCommand(id, code, control);
}

LRESULT CqnToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WMQN_DRAWFOCUSITEM) {
        if (m_pManager) m_pManager->ReDrawToolbar(this);
        return 0;
    }
    if (message == WMQN_DELETETOOLBAR) {
        // Only a user's bar that has lost its last button is removed. The call may end the bar's
        // life, so nothing of it is used afterwards.
        if (m_pManager && IsUserBar() && GetButtonCount() == 0) m_pManager->DeleteToolBar(this);
        return 0;
    }
    return CKWnd::WindowProc(message, wParam, lParam);
}
