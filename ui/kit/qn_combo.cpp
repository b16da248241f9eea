/*
 * Gives a combo box an undefined state and a checked state, kept as bits in m_wState, and an edit
 * field that works as part of the box. The edit sends left presses and certain right releases to
 * the combo as window messages, so a click on either ends in LeaveUndefByClick, UncheckAfterClick
 * or OnRButtonUp. State changes go the other way, from the combo to the edit's undefined state and
 * colour. Focus reaches the combo first, which passes it on to the edit and then runs the hooks
 * for derived classes. PreSubclassWindow resets the state bits, so states must be set after it.
 */
#include "ui/kit/qn_combo.h"

#include "ui/kit/ctrl_id.h"
#include "ui/kit/notify.h"
#include "ui/kit/sys_color.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/ui_gdi_set.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace {

constexpr WPARAM VK_TAB_KEY_QN_COMBO = 9;

} // namespace

// ---- CqnComboEdit

CqnComboEdit::CqnComboEdit(CqnComboBox* combo) : CqnEdit(combo), m_pCombo(combo) {
    tvui::SetDlgCtrlID(this, kEditId);
}

QWidget* CqnComboEdit::GetTopParent() const {
    return m_pCombo ? m_pCombo->GetNotifyParent() : GetParentWnd();
}

void CqnComboEdit::DoEnter() {
    // The base handling can run code that destroys the combo and with it this edit, so the guard
    // is a local and no member is touched afterwards.
    QPointer<CqnComboBox> combo(m_pCombo);
    CqnEdit::DoEnter();
    if (combo) combo->DoEditEnter();
}

BOOL CqnComboEdit::PreTranslateMessage(KKeyMsg* msg) {
    if (!m_pCombo || !m_pCombo->IsDoTabEnabled()) return FALSE;
    if ((msg->message != WM_KEYDOWN && msg->message != WM_KEYUP) || msg->wParam != VK_TAB_KEY_QN_COMBO)
        return FALSE;
    // Key down and key up both arrive here, so an override of DoEditTab sees one Tab stroke twice
    // and has to look at msg->message.
    m_pCombo->DoEditTab(msg);
    return TRUE;
}

void CqnComboEdit::RememberSel() { kGetEditSel(this, m_nSelStart, m_nSelEnd); }

void CqnComboEdit::ComboFocusIn() { OnSetFocus(); }

void CqnComboEdit::ComboFocusOut() {
    // The selection is stored before the focus handling runs, because GetCombEditPos returns these
    // stored values while the combo has no focus.
    RememberSel();
    OnKillFocus();
}

void CqnComboEdit::ChangeColor() {
    // A read-only combo with a defined value shows plain window colours instead of whatever
    // CqnEdit would choose for a read-only field.
    if (m_pCombo && m_pCombo->m_bReadOnly && !m_pCombo->IsUnDefState() && isReadOnly()) {
        QPalette p = palette();
        p.setColor(QPalette::Base, tvui::toQColor(GetSysColor(COLOR_WINDOW)));
        p.setColor(QPalette::Text, tvui::toQColor(GetSysColor(COLOR_WINDOWTEXT)));
        setPalette(p);
        update();
        return;
    }
    CqnEdit::ChangeColor();
}

void CqnComboEdit::keyPressEvent(QKeyEvent* e) {
    // Typing takes the state colour away.
    if (m_dwAttr & QNEDIT_COLOR) ModifyAttr(0, QNEDIT_COLOR);
    CqnEdit::keyPressEvent(e);
}

void CqnComboEdit::mousePressEvent(QMouseEvent* e) {
    // A click in the edit also ends the combo's undefined state.
    if (e->button() == Qt::LeftButton && m_pCombo) {
        // The message can reach the dialog through sm_MsgChxUndefState, and its handler may
        // destroy the edit; the base press must not run then.
        QPointer<CqnComboEdit> self(this);
        tvui::SendMessage(m_pCombo, WM_LBUTTONDOWN, 0, 0);
        if (!self) return;
    }
    CqnEdit::mousePressEvent(e);
}

void CqnComboEdit::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::RightButton && m_pCombo) {
        const WORD state = m_pCombo->m_wState;
        // These are the conditions under which OnRButtonUp acts, so the two must change together.
        // An undefined combo that is not checkable, for example, leaves the release to the edit.
        const bool toCombo = (state & QNCOMB_CHECKABLE) ||
                             (!m_pCombo->GetDroppedState() && !(state & QNCOMB_UNDEF) && (state & QNCOMB_UNDEFOK));
        if (toCombo) {
            e->accept();
            tvui::SendMessage(m_pCombo, WM_RBUTTONUP, 0, 0);
            return;
        }
    }
    CqnEdit::mouseReleaseEvent(e);
}

// ---- CqnComboBox

CqnComboBox::CqnComboBox(QWidget* parent) : CKComboCtrl(parent) {
    ModifyStyle(CBS_TYPEMASK, CBS_DROPDOWN);
}

CqnComboBox::~CqnComboBox() = default;

QLineEdit* CqnComboBox::CreateEdit() {
    // A toolbar combo takes the base class's edit, which has none of the forwarding to the combo.
    if (m_bToolbarCombo) return CKComboCtrl::CreateEdit();
    auto* edit = new CqnComboEdit(this);
    m_pEdit = edit;
    return edit;
}

void CqnComboBox::PreSubclassWindow() {
    // A plain assignment, not an OR: undefined, checkable and Tab flags set earlier are lost.
    m_wState = QNCOMB_COLOR;
    if (isEditable() && !m_bToolbarCombo && !GetEdit()) RenewEdit();
    if (IsOwnerDraw()) {
        // The height is that of the edit field in a standard drop-down list with the parent's
        // font. Index -1 addresses the selection field, as in CB_SETITEMHEIGHT, not a list entry.
        const int height = AutoAdjustSize();
        if (height > 0) SetItemHeight(-1, height);
    }
    update();
}

int CqnComboBox::AutoAdjustSize() {
    QWidget* parent = parentWidget();
    if (!parent) return -1;
    // Measures on a temporary combo that is never shown, laid out at its own size hint, so this
    // control's current size and font have no influence. Without a parent there is no font to
    // measure with and the result is -1, which PreSubclassWindow skips.
    QComboBox probe;
    probe.setFont(parent->font());
    QStyleOptionComboBox opt;
    opt.initFrom(&probe);
    opt.editable = false;
    opt.rect = QRect(QPoint(0, 0), probe.sizeHint());
    return probe.style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, &probe).height();
}

// ---- States

void CqnComboBox::applyEditColour() {
    // Works only after EditEnable has set the flag; from then on the edit has its state colour
    // just while the combo is undefined. ModifyAttr takes the bits to add first and those to
    // remove second, the reverse of ModifyStyle.
    if (!m_bEditColorOnlyUndef || !GetEdit()) return;
    if (m_wState & QNCOMB_UNDEF)
        GetEdit()->ModifyAttr(QNEDIT_COLOR, 0);
    else
        GetEdit()->ModifyAttr(0, QNEDIT_COLOR);
}

void CqnComboBox::SetUndefState(BOOL undefined, BOOL keepAllowed) {
    // Text the user has modified wins over a request for the undefined state. SetUndefState(TRUE,
    // FALSE) on a modified combo therefore clears both bits, and a right click can no longer bring
    // the state back.
    if (undefined && !GetModify()) {
        m_wState |= QNCOMB_UNDEF | QNCOMB_UNDEFOK;
    } else {
        m_wState &= ~QNCOMB_UNDEF;
        if (!keepAllowed) m_wState &= ~QNCOMB_UNDEFOK;
    }
    applyEditColour();
    if (GetEdit()) GetEdit()->SetUndefState(undefined, keepAllowed);
    update();
}

void CqnComboBox::setUndefBit(bool on, int editUndef) {
    // QNCOMB_UNDEFOK stays as it is, so after a left click has ended the undefined state a right
    // click can restore it.
    if (on)
        m_wState |= QNCOMB_UNDEF;
    else
        m_wState &= ~QNCOMB_UNDEF;
    if (GetEdit()) GetEdit()->SetUndefState(editUndef, FALSE);
    update();
    applyEditColour();
}

void CqnComboBox::SetCheckedState(BOOL checkable) {
    if (checkable)
        m_wState |= QNCOMB_CHECKABLE;
    else
        m_wState &= ~(QNCOMB_CHECKED | QNCOMB_CHECKABLE);
    update();
}

BOOL CqnComboBox::IsCheckedState() const {
    return ((m_wState & (QNCOMB_CHECKED | QNCOMB_CHECKABLE)) == (QNCOMB_CHECKED | QNCOMB_CHECKABLE)) ? TRUE : FALSE;
}

void CqnComboBox::EnableDoTab(BOOL enable) {
    if (enable)
        m_wState |= QNCOMB_DOTAB;
    else
        m_wState &= ~QNCOMB_DOTAB;
}

// ---- The edit

void CqnComboBox::LimitLength(int n) {
    if (GetEdit()) GetEdit()->SetRange(QNEDIT_KIND_TEXT, 0, n, 1);
}

void CqnComboBox::GetCombEditText(QString& text) const {
    text = lineEdit() ? lineEdit()->text() : QString();
}

void CqnComboBox::SetCombEditText(const QString& text) {
    if (GetEdit())
        GetEdit()->SetWindowText(text);
    else if (lineEdit())
        lineEdit()->setText(text);
}

BOOL CqnComboBox::GetModify() const { return GetEdit() ? GetEdit()->GetModify() : FALSE; }

void CqnComboBox::SetModify(BOOL modified) {
    if (GetEdit()) GetEdit()->SetModify(modified);
}

void CqnComboBox::EditEnable() {
    if (GetEdit()) GetEdit()->ModifyAttr(0, QNEDIT_COLOR);
    // Takes the colour off now and ties it to the undefined state from the next state change on.
    m_bEditColorOnlyUndef = 1;
}

void CqnComboBox::SetToolbarCombo() {
    // CreateEdit reads this flag, so it has to be set before the edit is renewed.
    m_bToolbarCombo = 1;
    if (GetEdit()) RenewEdit();
}

void CqnComboBox::GetCombEditPos(int& start, int& end) {
    if (!GetEdit()) {
        start = end = -1;
        return;
    }
    // With the focus the selection may have moved since it was stored, so it is read afresh;
    // otherwise the values kept by ComboFocusOut count. Without an edit both positions are -1.
    if (hasFocus()) GetEdit()->RememberSel();
    start = GetEdit()->m_nSelStart;
    end = GetEdit()->m_nSelEnd;
}

// ---- Overridables

void CqnComboBox::DoEditEnter() {}
void CqnComboBox::DoSetFocus() {}
void CqnComboBox::DoEditTab(KKeyMsg*) {}
void CqnComboBox::DoKillFocus() {}

// ---- Messages

BOOL CqnComboBox::PreTranslateEdit(KKeyMsg* msg) { return GetEdit() ? GetEdit()->PreTranslateMessage(msg) : FALSE; }

LRESULT CqnComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case BM_SETCHECK:
        if (!(m_wState & QNCOMB_CHECKABLE)) return 0;
        if (wParam == 1)
            m_wState |= QNCOMB_CHECKED;
        else
            m_wState &= ~QNCOMB_CHECKED;
        update();
        return 1;
    case BM_GETCHECK:
        return IsCheckedState();
    case WM_LBUTTONDOWN:
        // A click in the edit part: no standard handling beyond the edit's own.
        if (!LeaveUndefByClick()) UncheckAfterClick();
        return 0;
    case WM_RBUTTONUP:
        OnRButtonUp();
        return 0;
    default:
        break;
    }
    return CKComboCtrl::WindowProc(message, wParam, lParam);
}

BOOL CqnComboBox::LeaveUndefByClick() {
    // TRUE means the click has been used up. The bit is cleared before the parent is told, so its
    // handler already reads the new state; a message number of 0 means no notification.
    if (GetDroppedState() || !IsUnDefState()) return FALSE;
    setUndefBit(false, FALSE);
    if (sm_MsgChxUndefState)
        tvui::SendMessage(GetNotifyParent(), sm_MsgChxUndefState, WPARAM(tvui::GetDlgCtrlID(this)), 0);
    return TRUE;
}

void CqnComboBox::UncheckAfterClick() {
    if (!(m_wState & QNCOMB_CHECKABLE)) return;
    m_wState &= ~QNCOMB_CHECKED;
    update();
}

BOOL CqnComboBox::OnRButtonUp() {
    // The undefined state comes before the check. With QNCOMB_CHECKABLE and QNCOMB_UNDEFOK set,
    // the first right click on the closed combo makes it undefined without a WM_COMMAND; the
    // second finds QNCOMB_UNDEF set, falls through, toggles the check and sends WM_COMMAND with
    // the id in the low word and 0 in the high word.
    if (!GetDroppedState() && !(m_wState & QNCOMB_UNDEF) && (m_wState & QNCOMB_UNDEFOK)) {
        setUndefBit(true, TRUE);
        return TRUE;
    }
    if (m_wState & QNCOMB_CHECKABLE) {
        m_wState ^= QNCOMB_CHECKED;
        update();
        tvui::SendMessage(GetNotifyParent(), WM_COMMAND, WPARAM(MAKELONG(WORD(tvui::GetDlgCtrlID(this)), 0)),
                          LPARAM(this));
        return TRUE;
    }
    return FALSE;
}

// ---- Mouse, keys and focus

void CqnComboBox::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        if (!m_bReadOnly) CKComboCtrl::mousePressEvent(e);
        return;
    }
    // Returning here keeps the list from opening on the click that ends the undefined state.
    if (LeaveUndefByClick()) {
        e->accept();
        return;
    }
    QPointer<CqnComboBox> self(this);
    if (!m_bReadOnly) CKComboCtrl::mousePressEvent(e);
    if (self) UncheckAfterClick();
}

void CqnComboBox::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::RightButton) {
        e->accept();
        OnRButtonUp();
        return;
    }
    if (!m_bReadOnly) CKComboCtrl::mouseReleaseEvent(e);
}

void CqnComboBox::mouseDoubleClickEvent(QMouseEvent* e) {
    if (m_bReadOnly) {
        e->accept();
        return;
    }
    CKComboCtrl::mouseDoubleClickEvent(e);
}

void CqnComboBox::contextMenuEvent(QContextMenuEvent* e) {
    // A right click is handled when the button comes up.
    if (e->reason() == QContextMenuEvent::Mouse) {
        e->accept();
        return;
    }
    CKComboCtrl::contextMenuEvent(e);
}

void CqnComboBox::keyPressEvent(QKeyEvent* e) {
    if (m_bReadOnly) {
        // An ignored key event goes on to the parent widget, so the dialog can still use the key.
        e->ignore();
        return;
    }
    CKComboCtrl::keyPressEvent(e);
}

void CqnComboBox::focusInEvent(QFocusEvent* e) {
    CKComboCtrl::focusInEvent(e);
    // The focus moves to and from the drop-down list with this reason; the user has not left the
    // combo, so neither the edit nor the hook hears of it.
    if (e->reason() == Qt::PopupFocusReason) return;
    if (GetEdit()) GetEdit()->ComboFocusIn();
    DoSetFocus();
}

void CqnComboBox::focusOutEvent(QFocusEvent* e) {
    if (e->reason() == Qt::PopupFocusReason || !GetEdit()) {
        CKComboCtrl::focusOutEvent(e);
        return;
    }
    QPointer<CqnComboBox> self(this);
    // The edit stores its selection before the base class handles the loss of focus. Handlers may
    // destroy the combo, hence the check. DoKillFocus is reached only with an edit present, while
    // DoSetFocus runs without one too.
    GetEdit()->ComboFocusOut();
    if (!self) return;
    CKComboCtrl::focusOutEvent(e);
    DoKillFocus();
}

// ---- Colours

bool CqnComboBox::StateColor(COLORREF& back) const {
    // Applies to a closed, enabled combo without its own edit. Undefined is tested before checked,
    // so a combo with both bits shows the grey.
    if (!(m_wState & QNCOMB_COLOR) || GetDroppedState() || GetEdit() || !isEnabled()) return false;
    const CqnUiGdiSet* set = _GetUiGdiSet();
    if (m_wState & QNCOMB_UNDEF) {
        back = set ? set->m_clrGray : RGB(128, 128, 128);
        return true;
    }
    if (IsCheckedState()) {
        back = set ? set->m_clrBlack : RGB(0, 0, 0);
        return true;
    }
    return false;
}

void CqnComboBox::paintEvent(QPaintEvent* e) {
    COLORREF back = 0;
    if (IsOwnerDraw() || isEditable() || !StateColor(back)) {
        CKComboCtrl::paintEvent(e);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    // The style draws only frame and arrow; the text follows by hand on the state colour. A field
    // 100 pixels wide leaves 97 for it, 2 being kept free on the left and 1 on the right.
    opt.currentText.clear();
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    const QRect field = SelectionFieldRect();
    painter.fillRect(field, tvui::toQColor(back));
    painter.setPen(tvui::toQColor(_ContrastColor(back)));
    painter.drawText(field.adjusted(2, 0, -1, 0), Qt::AlignLeft | Qt::AlignVCenter, currentText());
}

BOOL CqnComboBox::FillEntryBackground(const KComboDrawItem& item, COLORREF back) {
    if (!isEnabled()) return FALSE;
    // FALSE does not mean that nothing was painted: an undefined closed combo gets the grey fill
    // instead of the caller's colour, whereas a disabled one is left untouched.
    if (IsUnDefState() && !GetDroppedState()) {
        const CqnUiGdiSet* set = _GetUiGdiSet();
        item.dc->fillRect(item.rcItem.toQRect(), tvui::toQColor(set ? set->m_clrGray : RGB(128, 128, 128)));
        return FALSE;
    }
    item.dc->fillRect(item.rcItem.toQRect(), tvui::toQColor(back));
    return TRUE;
}

void CqnComboBox::FrameEntry(const KComboDrawItem& item) {
    // Pen and background stay changed on the caller's painter.
    item.dc->setPen(Qt::black);
    item.dc->setBackground(Qt::white);
    _FrameRectShared(item.dc, item.rcItem);
}
