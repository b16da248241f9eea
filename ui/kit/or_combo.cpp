/*
 * Draws a combo box with a flat face and runs the states it shares with its line edit: hot,
 * locked, undefined value and input-method switching. These states are bits of m_dwSwitch, and the
 * edit asks the combo for them whenever it picks colours, takes the focus or handles a click.
 * Mouse presses and focus changes are turned into window messages, so both WindowProc methods see
 * them the same way as messages sent by other code. Painting runs from paintEvent through Render
 * and paintFlat to DrawStatic and DrawItem. GetStaticRect and GetDropRect give the layout for the
 * painting, the style and the placing of the edit alike, so a change there moves all three.
 */
#include "ui/kit/or_combo.h"

#include "ui/kit/ctrl_id.h"
#include "ui/kit/ctrl_msg.h"
#include "ui/kit/notify.h"
#include "ui/kit/or_btn2part.h"
#include "ui/kit/sys_color.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/ui_gdi_set.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QProxyStyle>
#include <QStyleOptionComboBox>

#include <memory>

namespace {

constexpr WPARAM VK_TAB_KEY_OR_COMBO = 0x09;

// The parameter carries the address of a zero-terminated UTF-16 text; a null address gives an
// empty string.
QString textOfOrCombo(LPARAM lParam) {
    const auto* s = reinterpret_cast<const char16_t*>(lParam);
    return s ? QString::fromUtf16(s) : QString();
}

QColor qcOrCombo(COLORREF c) { return tvui::toQColor(c); }

// The frame lies inside r, whose right and bottom are exclusive: for a rectangle from 0 to 10 the
// last line is painted at 9.
void frameRectOrCombo(QPainter* dc, const CRect& r, COLORREF c) {
    if (r.IsRectEmpty()) return;
    const QColor q = qcOrCombo(c);
    dc->fillRect(QRect(r.left, r.top, r.Width(), 1), q);
    dc->fillRect(QRect(r.left, r.bottom - 1, r.Width(), 1), q);
    dc->fillRect(QRect(r.left, r.top, 1, r.Height()), q);
    dc->fillRect(QRect(r.right - 1, r.top, 1, r.Height()), q);
}

// A flat combo's edit field is its static area and its arrow the drop button, so that the
// edit part and the clicks follow the flat layout.
class FlatComboStyle : public QProxyStyle {
public:
    // One style object serves many combos, so the flat switch is read from the widget on each
    // call. Other parts, combos without the flat face and a null widget get the base style's
    // answer.
    QRect subControlRect(ComplexControl cc, const QStyleOptionComplex* opt, SubControl sc,
                         const QWidget* widget) const override {
        const auto* combo = dynamic_cast<const CorComboBox*>(widget);
        if (cc == CC_ComboBox && combo && combo->IsFlatFaceEnabled()) {
            if (sc == SC_ComboBoxEditField) return combo->GetStaticRect().toQRect();
            if (sc == SC_ComboBoxArrow) return combo->GetDropRect().toQRect();
        }
        return QProxyStyle::subControlRect(cc, opt, sc, widget);
    }
};

// QWidget::setStyle does not take ownership, so the shared style is parented to the application
// object and dies with it. The QPointer then turns null, and a later call builds a new style
// instead of using a dead one.
QStyle* flatComboStyle() {
    static QPointer<FlatComboStyle> style;
    if (!style) {
        style = new FlatComboStyle;
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

} // namespace

// One-shot flag shared by all these combos. When it is set, the next WM_SETTEXT to an edit part,
// or the next CB_SETCURSEL to a combo that has one, clears it and leaves the shown text alone.
int CorComboBox::sm_bSkipSetText = 0;

// ---- CorComboEdit --------------------------------------------------------------------------

CorComboEdit::CorComboEdit(CorComboBox* combo) : CorEdit(combo), m_pCombo(combo) { EnableFlatFace(FALSE); }

QWidget* CorComboEdit::GetTopParent() const { return m_pCombo->GetNotifyParent(); }

void CorComboEdit::DoEnter() { m_pCombo->DoEditEnter(); }

// Mode 3 is left out because IsLocked() is TRUE there whatever the locked bit says, so a right
// click has nothing to toggle.
BOOL CorComboEdit::RightButtonLocks() const {
    const int mode = m_pCombo->GetLockMode();
    return (mode == 1 || mode == 2) ? TRUE : FALSE;
}

// The mode and the raw locked bit are passed separately; in mode 3 the bit can be clear although
// IsLocked() is TRUE.
BOOL CorComboEdit::CtlColor(COLORREF& text, COLORREF& back) {
    return orEditColors(!m_pCombo->isEnabled(), m_pCombo->GetLockMode(),
                        (m_pCombo->GetSwitchWord() & ORCMB_LOCKED) != 0, m_pCombo->GetUndef(),
                        m_pCombo->IsModifyColorEnabled(), isModified(), text, back);
}

LRESULT CorComboEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETFOCUS:
        // Nothing when the focus comes from no window of the application.
        if (wParam == 0) return 0;
        if (m_pCombo->IsFepAutoOnEnabled() || m_pCombo->IsFepAutoOffEnabled()) {
            // Input methods stay enabled on the combo only for auto-on; with auto-off the
            // attribute is cleared.
            m_pCombo->setAttribute(Qt::WA_InputMethodEnabled, m_pCombo->IsFepAutoOnEnabled() != FALSE);
            switchInputMethod(m_pCombo->IsFepAutoOnEnabled(), m_pCombo->IsFepAutoOffEnabled());
        }
        CorEdit::WindowProc(message, wParam, lParam);
        // Posted, not sent, so that the selection is made after the event that brought the focus;
        // a mouse press still being handled would otherwise set the caret and drop it. The range 0
        // to -1 means the whole text.
        if (m_pCombo->IsHoldSelAllEnabled()) tvui::PostMessage(this, EM_SETSEL, 0, LPARAM(-1));
        m_pCombo->DoSetFocus();
        return 0;
    case WM_KILLFOCUS:
        m_pCombo->DoKillFocus();
        return 0;
    case WM_RBUTTONUP:
        if (!RightButtonLocks()) break;
        // A right click toggles the lock and notifies the parent. The focus is taken only when the
        // click has unlocked the field.
        m_pCombo->SetLockState(!m_pCombo->IsLocked(), TRUE);
        if (!m_pCombo->IsLocked()) m_pCombo->setFocus(Qt::MouseFocusReason);
        return 0;
    // Only the undefined state is handled here; mousePressEvent calls the base class itself after
    // sending this message.
    case WM_LBUTTONDOWN:
        m_pCombo->ClearUndefOnClick();
        return 0;
    // Releasing the left button on a locked field unlocks it. In mode 3 IsLocked() stays TRUE,
    // since it follows the mode there and not the bit.
    case WM_LBUTTONUP:
        if (m_pCombo->IsLocked()) {
            m_pCombo->SetLockState(FALSE, TRUE);
            if (m_pCombo->IsHoldSelAllEnabled()) selectAll();
        }
        break;
    case WM_LBUTTONDBLCLK:
        orPostCommand(m_pCombo, ORN_DBLCLK);
        return 0;
    // The check state stands for the lock, which the combo holds, so both messages are answered
    // there.
    case BM_GETCHECK:
    case BM_SETCHECK:
        return m_pCombo->WindowProc(message, wParam, lParam);
    case WM_SETTEXT:
        if (CorComboBox::sm_bSkipSetText) {
            CorComboBox::sm_bSkipSetText = 0;
            return 0;
        }
        break;
    default:
        break;
    }
    return CorEdit::WindowProc(message, wParam, lParam);
}

// Tab is caught here because QWidget::event would use it to move the focus before any key handler
// saw it. Shift+Tab arrives as Key_Backtab and is reported as Tab with shift set. Press and
// release are both consumed, and msg lives only for the duration of the DoEditTab call.
bool CorComboEdit::event(QEvent* e) {
    if ((e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) && m_pCombo->IsDoTabEnabled()) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            KKeyMsg msg;
            msg.message = e->type() == QEvent::KeyPress ? WM_KEYDOWN : WM_KEYUP;
            msg.wParam = VK_TAB_KEY_OR_COMBO;
            msg.shift = k->key() == Qt::Key_Backtab || (k->modifiers() & Qt::ShiftModifier);
            m_pCombo->DoEditTab(&msg);
            k->accept();
            return true;
        }
    }
    const bool done = CorEdit::event(e);
    // The polish clears the attribute; it is set again as the combo has it.
    if (e->type() == QEvent::Polish || e->type() == QEvent::StyleChange)
        setAttribute(Qt::WA_OpaquePaintEvent, m_pCombo->IsFlatFaceEnabled() != FALSE);
    return done;
}

// The message goes out before the base class acts, so the undefined state is already cleared when
// the click is processed. The position is packed with x in the low word: (10, 5) becomes
// 0x0005000A.
void CorComboEdit::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        const QPoint p = e->position().toPoint();
        tvui::SendMessage(this, WM_LBUTTONDOWN, 0, LPARAM(MAKELONG(WORD(p.x()), WORD(p.y()))));
    }
    CorEdit::mousePressEvent(e);
}

void CorComboEdit::mouseDoubleClickEvent(QMouseEvent* e) {
    CorEdit::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton) tvui::SendMessage(this, WM_LBUTTONDBLCLK, 0, 0);
}

// A popup that takes the focus, such as a menu, does not count as leaving the field, so
// DoKillFocus is not run for it.
void CorComboEdit::focusOutEvent(QFocusEvent* e) {
    CorEdit::focusOutEvent(e);
    if (e->reason() != Qt::PopupFocusReason) tvui::SendMessage(this, WM_KILLFOCUS, 0, 0);
}

// ---- CorComboBox ---------------------------------------------------------------------------

CorComboBox::CorComboBox(QWidget* parent) : CKComboCtrl(parent) {
    setStyle(flatComboStyle());
    markOpaque();
    // These updates arrive as WM_IDLEUPDATECMDUI and drive the hot tracking through
    // CheckRaiseState.
    tvui::followIdleUpdates(this);
}

CorComboBox::~CorComboBox() = default;

BOOL CorComboBox::Create(DWORD style, const CRect& rect, QWidget* parent, UINT id) {
    // Without an owner-draw style the combo is made owner-drawn with stored strings, so that
    // DrawItem paints its rows and its static area.
    if (!(style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE))) style |= CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS;
    if (!CKComboCtrl::Create(style, rect, parent, id)) return FALSE;
    GetFixHeight(parent);
    // Index -1 addresses the closed part of the combo, not a list row. The height must have been
    // measured first, and 0 means that no measure is available.
    if (m_nFixHeight > 0 && IsOwnerDraw()) SetItemHeight(-1, m_nFixHeight);
    placeEdit();
    Initialize();
    return TRUE;
}

// The new edit gets copies of two switches; EnableFepAutoOff and EnableExternPopupEdit pass later
// changes on. The other switches are read from the combo when needed.
QLineEdit* CorComboBox::CreateEdit() {
    auto* edit = new CorComboEdit(this);
    edit->EnableFepAutoOff(IsFepAutoOffEnabled());
    edit->EnableExternPopupEdit(IsExternPopupEditEnabled());
    return edit;
}

CorComboEdit* CorComboBox::GetEdit() const { return dynamic_cast<CorComboEdit*>(lineEdit()); }

void CorComboBox::setSwitch(DWORD bit, BOOL on) {
    if (on)
        m_dwSwitch |= bit;
    else
        m_dwSwitch &= ~bit;
}

void CorComboBox::EnableFlatFace(BOOL on) {
    setSwitch(ORCMB_FLAT, on);
    markOpaque();
    // The edit part moves to the field of the face now drawn.
    QResizeEvent relayout(size(), size());
    QCoreApplication::sendEvent(this, &relayout);
    Redraw();
}

void CorComboBox::EnableModifyColor(BOOL on) {
    setSwitch(ORCMB_MODCOLOR, on);
    if (lineEdit()) lineEdit()->update();
}

void CorComboBox::EnableHoldSelAll(BOOL on) { setSwitch(ORCMB_HOLDSEL, on); }

// The locked bit is cleared along with the mode bits, so modes 1 and 2 start unlocked while mode 3
// counts as locked at once. Any value other than 1, 2 or 3 means no lock mode.
void CorComboBox::SetLockMode(int mode) {
    m_dwSwitch &= ~(ORCMB_LOCK1 | ORCMB_LOCK2 | ORCMB_LOCK3 | ORCMB_LOCKED);
    if (mode == 1)
        m_dwSwitch |= ORCMB_LOCK1;
    else if (mode == 2)
        m_dwSwitch |= ORCMB_LOCK2;
    else if (mode == 3)
        m_dwSwitch |= ORCMB_LOCK3;
    Redraw();
}

int CorComboBox::GetLockMode() const {
    if (m_dwSwitch & ORCMB_LOCK1) return 1;
    if (m_dwSwitch & ORCMB_LOCK2) return 2;
    if (m_dwSwitch & ORCMB_LOCK3) return 3;
    return 0;
}

// Auto-on and auto-off exclude each other: turning one on clears the other's switch, while turning
// one off leaves the other as it is.
void CorComboBox::EnableFepAutoOn(BOOL on) {
    setSwitch(ORCMB_FEPON, on);
    if (on) setSwitch(ORCMB_FEPOFF, FALSE);
}

void CorComboBox::EnableFepAutoOff(BOOL on) {
    setSwitch(ORCMB_FEPOFF, on);
    if (on) setSwitch(ORCMB_FEPON, FALSE);
    if (CorComboEdit* e = GetEdit()) e->EnableFepAutoOff(on);
}

void CorComboBox::EnableExternPopupEdit(BOOL on) {
    setSwitch(ORCMB_POPUP, on);
    if (CorComboEdit* e = GetEdit()) e->EnableExternPopupEdit(on);
}

void CorComboBox::EnableUndefAutoClear(BOOL on) { setSwitch(ORCMB_UNDEFCLEAR, on); }
void CorComboBox::SetInnerProcBusy(BOOL on) { setSwitch(ORCMB_BUSY, on); }
void CorComboBox::EnableDoTab(BOOL on) { setSwitch(ORCMB_DOTAB, on); }

void CorComboBox::SetTransparent(BOOL on) {
    setSwitch(ORCMB_TRANSPARENT, on);
    Redraw();
}

BOOL CorComboBox::IsLocked() const { return ((m_dwSwitch & ORCMB_LOCKED) || GetLockMode() == 3) ? TRUE : FALSE; }

// Does nothing without a lock mode. In mode 1, for example, a first call with TRUE sets the bit,
// makes the edit read-only, repaints and, if asked, posts ORN_CLICKED; a second identical call
// stops at the comparison with the old switches and notifies nobody.
void CorComboBox::SetLockState(BOOL locked, BOOL notify) {
    const int mode = GetLockMode();
    if (mode == 0) return;
    const DWORD old = m_dwSwitch;
    setSwitch(ORCMB_LOCKED, locked);
    CorComboEdit* edit = GetEdit();
    // The modified mark is cleared even when the lock state turns out to be unchanged.
    if (edit) edit->setModified(false);
    if (old == m_dwSwitch) return;
    // Only mode 1 ties the edit's read-only flag to the lock.
    if (mode == 1 && edit) edit->setReadOnly(locked != FALSE);
    Redraw();
    if (edit) edit->update();
    if (notify) orPostCommand(this, ORN_CLICKED);
}

void CorComboBox::SetUndef(BOOL on) {
    setSwitch(ORCMB_UNDEF, on);
    Redraw();
    if (lineEdit()) lineEdit()->update();
}

void CorComboBox::Redraw(BOOL) { update(); }

void CorComboBox::OnDropdown() {
    // A locked or read-only combo closes its list again. The message is posted because the list is
    // still in the course of opening when this runs.
    if (IsLocked() || (lineEdit() && lineEdit()->isReadOnly())) tvui::PostMessage(this, CB_SHOWDROPDOWN, FALSE, 0);
}

// Needs a closed list, the auto-clear switch and an undefined state. The state is cleared before
// the parent is told, so a handler that calls GetUndef() already sees the new value.
void CorComboBox::ClearUndefOnClick() {
    if (GetDroppedState() || !IsUndefAutoClearEnabled() || !GetUndef()) return;
    SetUndef(FALSE);
    tvui::SendMessage(GetNotifyParent(), CqnComboMsg::sm_MsgChxUndefState, WPARAM(tvui::GetDlgCtrlID(this)), 0);
}

// Right and bottom are exclusive. If kDropWidth were 16, a combo 100 wide would have its static
// area in columns 2 to 83 and its drop button from 85 on. Column 84 between them belongs to
// neither, and paintFlat uses it for the right side of the lock frame.
CRect CorComboBox::GetStaticRect() const { return CRect(2, 2, width() - kDropWidth, height() - 2); }

CRect CorComboBox::GetDropRect() const { return CRect(width() - kDropWidth + 1, 0, width(), height()); }

// Takes the height from a temporary drop-down list created on wnd, or on the main window if wnd is
// null. Without a window, or if the probe cannot be created, it returns 0 and stores nothing, so a
// later call tries again.
int CorComboBox::GetFixHeight(QWidget* wnd) {
    if (m_bFixMeasured) return m_nFixHeight;
    if (!wnd) wnd = tvui::mainWindow();
    if (!wnd) return 0;
    // The probe's answer depends only on the font and the application's style: one probe per
    // pair, so that a changed font (or look) is measured again.
    static QHash<QString, int> heights;
    const QString key = wnd->font().key() + u'\n' + QApplication::style()->name();
    auto known = heights.constFind(key);
    if (known == heights.constEnd()) {
        auto probe = std::make_unique<CKComboCtrl>();
        if (!probe->Create(CBS_DROPDOWNLIST, CRect(0, 0, 100, 100), wnd, 100)) return 0;
        probe->setFont(wnd->font());
        known = heights.insert(key, std::max(0, probe->GetItemHeight(-1)));
    }
    m_nFixHeight = *known;
    m_bFixMeasured = true;
    return m_nFixHeight;
}

void CorComboBox::placeEdit() {
    QLineEdit* edit = lineEdit();
    if (!edit || !IsFlatFaceEnabled()) return;
    const QRect r = GetStaticRect().toQRect();
    // paintFlat comes through here on each paint, so the geometry is set only when it differs.
    if (edit->geometry() != r) edit->setGeometry(r);
}

// Focus in a child, such as the edit part, counts as focus of the combo. An unchanged state
// returns early, so the idle updates do not repaint a combo at rest.
void CorComboBox::CheckRaiseState(BOOL redraw) {
    if (!IsFlatFaceEnabled()) return;
    const QWidget* focus = QApplication::focusWidget();
    const bool hot = isEnabled() && (orCursorOver(this) || (focus && (focus == this || isAncestorOf(focus))));
    if (hot == ((m_dwSwitch & ORCMB_HOT) != 0)) return;
    setSwitch(ORCMB_HOT, hot);
    if (redraw) Redraw();
}

QImage CorComboBox::Render() {
    QImage img(size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared before anything is painted over
    // it.
    img.fill(Qt::transparent);
    QPainter p(&img);
    paintFlat(&p);
    return img;
}

// Paints in layers: background, drop button, arrow, frames, then the static content. The frames
// must follow the faces, which would cover them. The hot state is refreshed without a redraw
// request, as the painting is already under way.
void CorComboBox::paintFlat(QPainter* dc) {
    placeEdit();
    CheckRaiseState(FALSE);
    const bool disabled = !isEnabled(), dropped = GetDroppedState() != FALSE, hot = (m_dwSwitch & ORCMB_HOT) != 0;
    COLORREF face = 0, frame = 0;
    Zilui_GetBarCtrlColors(disabled, dropped, GetUndef(), hot, COLORREF(-1), &face, nullptr, &frame, nullptr, nullptr);
    const CRect client(0, 0, width(), height());
    const CRect stat = GetStaticRect();
    const CRect drop = GetDropRect();
    dc->fillRect(QRect(0, 0, drop.left, height()),
                 qcOrCombo(GetSysColor(disabled ? COLOR_BTNFACE : COLOR_WINDOW)));
    // The drop button: the bar behind it when transparent, the tool-bar face by state.
    const UINT flags = (disabled ? UINT(ORBS_DISABLED) : 0u) | (dropped ? UINT(ORBS_PRESSED) : 0u) | (hot ? UINT(ORBS_HOT) : 0u);
    if (GetTransparent()) CorBtn2Part::_DrawTransBkgnd(this, dc, &drop);
    // The state face is painted only on an enabled combo. At rest or disabled, a transparent combo
    // keeps the bar's background and an opaque one gets the plain face.
    if (!disabled && (dropped || hot))
        CorBtn2Part::_DrawToolbarFace(dc, drop.toQRect(), flags);
    else if (!GetTransparent())
        CorBtn2Part::_DrawToolbarFace(dc, drop.toQRect(), 0);
    // The values match ORBS_PRESSED (0x02) and ORBS_DISABLED (0x08), so a dropped and disabled
    // combo gives 0x0A. The hot state does not enter here.
    const UINT arrow = dropped ? (disabled ? 0x0A : 0x02) : (disabled ? 0x08 : 0);
    CorBtn2Part::_DrawArrow(dc, drop, arrow, FALSE);
    if (hot) frameRectOrCombo(dc, drop, frame);
    dc->fillRect(QRect(drop.left, 0, 1, height()), qcOrCombo(frame));
    frameRectOrCombo(dc, client, frame);
    // This frame runs one pixel inside the outer one, along the border that GetStaticRect leaves
    // free, so DrawStatic does not paint over it.
    if (GetLockMode() == 3) frameRectOrCombo(dc, CRect(1, 1, stat.right + 1, height() - 1), orLockColor());
    if (IsOwnerDraw()) DrawStatic(dc, &stat);
}

void CorComboBox::DrawStatic(QPainter* dc, const CRect* area) {
    if (!IsOwnerDraw()) return;
    if (!dc) {
        // Painting happens in the paint event: ask for one.
        update();
        return;
    }
    const CRect r = area ? *area : GetStaticRect();
    // The previous busy state is put back afterwards, so a caller that had already set it, such as
    // CB_SELECTSTRING, does not lose it.
    const BOOL busy = IsInnerProcBusy();
    SetInnerProcBusy(TRUE);
    const int sel = GetCurSel();
    SetInnerProcBusy(busy);
    const bool disabled = !isEnabled();
    KComboDrawItem item;
    // With no selection this is -1: DrawItem returns at once and only the background filled below
    // is seen.
    item.itemID = sel;
    item.itemAction = KComboDrawItem::kDrawEntire;
    item.itemState = KComboDrawItem::kComboEdit;
    if (disabled) item.itemState |= KComboDrawItem::kDisabled;
    const QWidget* focus = QApplication::focusWidget();
    // While the list is open the closed part is not drawn as focused, even if the combo has the
    // focus.
    if (!GetDroppedState() && focus && (focus == this || isAncestorOf(focus))) item.itemState |= KComboDrawItem::kHasFocus;
    item.dc = dc;
    item.rcItem = r;
    item.rcItem.DeflateRect(1, 1, 1, 1);
    item.itemData = sel >= 0 ? GetItemData(sel) : 0;
    const COLORREF back = GetSysColor(disabled ? COLOR_BTNFACE : COLOR_WINDOW);
    dc->save();
    dc->fillRect(r.toQRect(), qcOrCombo(back));
    // Background and pen hand the state's colours to DrawItem, which reads them back when
    // ORCMB_DRAWSTATIC is set. An override of DrawItem can rely on them too.
    dc->setBackground(QBrush(qcOrCombo(back)));
    dc->setPen(qcOrCombo(GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT)));
    const DWORD drawing = m_dwSwitch & ORCMB_DRAWSTATIC;
    setSwitch(ORCMB_DRAWSTATIC, TRUE);
    DrawItem(item);
    setSwitch(ORCMB_DRAWSTATIC, drawing != 0);
    dc->restore();
}

// Paints a list row or, under ORCMB_DRAWSTATIC, the closed part. Selection or focus decides the
// colours first, then the undefined state, then the painter's own colours, so a focused undefined
// combo with its list closed shows the highlight and not the undefined colour. An index outside
// the list paints nothing.
void CorComboBox::DrawItem(KComboDrawItem& item) {
    if (!item.dc || item.itemID < 0 || item.itemID >= count()) return;
    QPainter* dc = item.dc;
    CRect r = item.rcItem;
    r.DeflateRect(1, 0, 1, 0);
    const bool self = (m_dwSwitch & ORCMB_DRAWSTATIC) != 0;
    const bool selected = (item.itemState & (KComboDrawItem::kSelected | KComboDrawItem::kHasFocus)) != 0;
    QColor text, back;
    if (selected) {
        text = qcOrCombo(GetSysColor(COLOR_HIGHLIGHTTEXT));
        back = qcOrCombo(GetSysColor(COLOR_HIGHLIGHT));
    } else if (self && GetUndef()) {
        text = qcOrCombo(GetSysColor(COLOR_HIGHLIGHTTEXT));
        back = qcOrCombo(orUndefColor());
    } else if (self) {
        text = dc->pen().color();
        back = dc->background().color();
    } else {
        text = qcOrCombo(GetSysColor(COLOR_WINDOWTEXT));
        back = qcOrCombo(GetSysColor(COLOR_WINDOW));
    }
    dc->save();
    dc->fillRect(r.toQRect(), back);
    dc->setFont(font());
    dc->setPen(text);
    dc->drawText(r.toQRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, itemText(item.itemID));
    if (selected) {
        dc->setPen(QPen(text, 1, Qt::DotLine));
        dc->setBrush(Qt::NoBrush);
        // With a one-pixel pen drawRect covers one column and one row more than the size given,
        // hence the -1: a row 50 wide is outlined within its own 50 columns.
        dc->drawRect(r.toQRect().adjusted(0, 0, -1, -1));
    }
    dc->restore();
}

// If no height could be measured, itemHeight keeps the value the caller put in.
void CorComboBox::MeasureItem(KComboMeasureItem& item) {
    item.itemWidth = UINT(width() + 10);
    if (const int h = GetFixHeight(parentWidget()); h > 0) item.itemHeight = UINT(h);
}

// Empty hook for derived classes, called at the end of Create when the edit part is already
// placed.
void CorComboBox::Initialize() {}

void CorComboBox::DoEditEnter() { orPostCommand(this, ORN_CHANGED); }

// Empty by default. With the DoTab switch on, Tab is consumed before this runs, so an override
// must move the focus itself if it should move.
void CorComboBox::DoEditTab(KKeyMsg*) {}
void CorComboBox::DoSelChanged() {}
void CorComboBox::DoSetFocus() {}
void CorComboBox::DoKillFocus() {}

BOOL CorComboBox::PreTranslateMessage(KKeyMsg* msg) {
    if (IsDoTabEnabled() && (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) &&
        msg->wParam == VK_TAB_KEY_OR_COMBO) {
        DoEditTab(msg);
        return TRUE;
    }
    // Return is consumed only if there is an edit part of this kind; other combos leave the key to
    // the base class.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && GetEdit()) {
        GetEdit()->DoEnter();
        return TRUE;
    }
    return CKComboCtrl::PreTranslateMessage(msg);
}

LRESULT CorComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case CB_SETCURSEL: {
        LRESULT result = 0;
        if (sm_bSkipSetText && lineEdit()) {
            // The selection's text does not reach the edit part this once.
            sm_bSkipSetText = 0;
            const int index = int(wParam);
            const bool valid = index >= 0 && index < count();
            // Only the list's selection changes. With 5 items, index 7 is invalid: the selection
            // becomes -1 and the result is CB_ERR.
            SetListSelKeepText(valid ? index : -1);
            result = valid ? index : CB_ERR;
        } else {
            result = CKComboCtrl::WindowProc(message, wParam, lParam);
        }
        if (!IsOwnerDraw()) Redraw();
        // Runs after failed selections too, so an override has to check the current index.
        DoSelChanged();
        return result;
    }
    // Looks for the whole text through FindStringExact, whereas the Windows message itself accepts
    // a matching beginning. The busy switch is on during the search and the selection, and if
    // nothing is found the selection stays as it was.
    case CB_SELECTSTRING: {
        const BOOL busy = IsInnerProcBusy();
        SetInnerProcBusy(TRUE);
        const int index = FindStringExact(int(wParam), textOfOrCombo(lParam));
        if (index >= 0) SetCurSel(index);
        SetInnerProcBusy(busy);
        return index >= 0 ? index : CB_ERR;
    }
    case BM_GETCHECK:
        return IsLocked();
    // A value of 1 locks and any other unlocks, without notifying the parent. Without a lock mode
    // the message goes to the base class.
    case BM_SETCHECK:
        if (GetLockMode() == 0) break;
        SetLockState(wParam == 1, FALSE);
        return 1;
    // The modified and read-only states belong to the edit part; a combo without one answers 0.
    case EM_SETMODIFY:
    case EM_GETMODIFY:
    case EM_SETREADONLY:
        return lineEdit() ? tvui::SendMessage(lineEdit(), message, wParam, lParam) : 0;
    // wParam 0 asks for the undefined state; wParam 1 sets it from lParam.
    case KWM_ORCTRLUNDEF:
        if (wParam == 0) return GetUndef();
        if (wParam == 1) SetUndef(lParam != 0);
        return 0;
    case WM_LBUTTONDOWN:
        ClearUndefOnClick();
        return 0;
    case WM_IDLEUPDATECMDUI:
        CheckRaiseState(TRUE);
        return 0;
    default:
        break;
    }
    return CKComboCtrl::WindowProc(message, wParam, lParam);
}

BOOL CorComboBox::OnChildNotify(UINT code) {
    // The drop button looks pressed while the list is open, so opening and closing both call for a
    // repaint.
    if ((code == CBN_CLOSEUP && IsFlatFaceEnabled()) || code == CBN_DROPDOWN) Redraw();
    return FALSE;
}

void CorComboBox::paintEvent(QPaintEvent* e) {
    if (!IsFlatFaceEnabled()) {
        CKComboCtrl::paintEvent(e);
        return;
    }
    const QImage img = Render();
    QPainter p(this);
    p.drawImage(0, 0, img);
}

void CorComboBox::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        const QPoint p = e->position().toPoint();
        // Sent before the base class handles the press: once the list is open, ClearUndefOnClick
        // returns without clearing anything.
        tvui::SendMessage(this, WM_LBUTTONDOWN, 0, LPARAM(MAKELONG(WORD(p.x()), WORD(p.y()))));
    }
    CKComboCtrl::mousePressEvent(e);
}

void CorComboBox::resizeEvent(QResizeEvent* e) {
    CKComboCtrl::resizeEvent(e);
    // The base class lays out the edit part on a resize, so the flat position is applied after it.
    placeEdit();
}

void CorComboBox::markOpaque() {
    // The flat face paints every pixel of the combo in opaque colours: what lies beneath it
    // (the bar, the frame) is not painted again when its edit part changes. The style's polish
    // clears the attribute, so it is set again after each.
    setAttribute(Qt::WA_OpaquePaintEvent, IsFlatFaceEnabled() != FALSE);
    // The edit part without its frame fills its field in the base colour of its state, so a
    // new text repaints the edit alone, not the face around it.
    if (QLineEdit* edit = lineEdit()) edit->setAttribute(Qt::WA_OpaquePaintEvent, IsFlatFaceEnabled() != FALSE);
}

bool CorComboBox::event(QEvent* e) {
    const bool done = CKComboCtrl::event(e);
    if (e->type() == QEvent::Polish) markOpaque();
    return done;
}

void CorComboBox::changeEvent(QEvent* e) {
    CKComboCtrl::changeEvent(e);
    if (e->type() == QEvent::StyleChange) markOpaque();
    // The face, text and arrow all depend on the enabled state.
    if (e->type() == QEvent::EnabledChange) Redraw();
}
