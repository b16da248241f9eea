/*
 * Fills specialised combos with fonts, layers, scales or fixed choices and turns what the user
 * typed into a list selection. Create builds the base combo and then runs Initialize, which fills
 * the list only once a window exists. Enter and focus loss lead into a check (OnCheckVal,
 * SetNewLayer, SetNewScale) that selects an entry or shows a message and falls back to a
 * remembered value. That message can itself take the focus and run other code, so the checks carry
 * flags against re-entry and QPointers to notice that the combo was destroyed meanwhile.
 */
#include "ui/kit/k_combos.h"

#include "db/text/font_global.h"
#include "platform/msgbox.h"
#include "res/zil_res.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/notify.h"
#include "ui/kit/qn_message_box.h"
#include "ui/kit/qn_page.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/numeric_entry.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QPointer>
#include <QStyle>

#include <algorithm>

namespace {

constexpr WPARAM VK_RETURN_KEY = 13, VK_F2_KEY = 113;
constexpr UINT kLayerRangeMessage = 2148, kScaleRangeMessage = 2133;
constexpr double kScaleMin = 0.00001, kScaleMax = 100000;
constexpr UINT kWarningStyle = 48;

// The decimal integer at the start of the text (C atoi), 0 when there is none.
long leadingInt(const QString& text) {
    int i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    long value = 0;
    // The value is capped at 1000000 after each digit, so a long run of digits cannot overflow a
    // long and still ends up far outside the layer range. "12abc" gives 12.
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min(value * 10 + (text[i].unicode() - u'0'), 1000000L);
    return negative ? -value : value;
}

// The low word of wParam carries the control id and the high word the notification code. It is
// posted, not sent, so the parent reacts after the current handler has finished.
void postSelChange(CKComboCtrl* combo) {
    tvui::PostMessage(combo->GetNotifyParent(), WM_COMMAND,
                      WPARAM(MAKELONG(WORD(tvui::GetDlgCtrlID(combo)), WORD(CBN_SELCHANGE))), LPARAM(combo));
}

} // namespace

// ---- CkFontComboBox

const char16_t* const CkFontComboBox::sm_szBadName = u"フォント:\nフォント名が正しくありません";
bool CkFontComboBox::sm_bTranslateGuard = false;
// One flag for the whole class: while one font combo reports a refusal, the check of any other
// font combo returns 0 as well.
bool CkFontComboBox::sm_bCheckGuard = false;

// Index 0 is both the first font and the answer for an unknown name, so callers cannot tell the
// two apart.
int CkFontComboBox::FontIndexOf(const QString& name) {
    if (name.isEmpty()) return 0;
    const int n = kGlobalGetAllFontCn();
    for (int i = 0; i < n; ++i)
        if (kGlobalGetFontName(i).compare(name, Qt::CaseInsensitive) == 0) return i;
    return 0;
}

CkFontComboBox::CkFontComboBox(QWidget* parent) : CqnComboBox(parent) {
    // The sort style is more than a matter of display: WindowProc translates between font-table
    // indexes and list positions only while it is set.
    ModifyStyle(CBS_TYPEMASK, CBS_DROPDOWN | CBS_SORT);
}

BOOL CkFontComboBox::Create(DWORD style, const CRect& rect, QWidget* parent, UINT id) {
    // With the Win32 values a drop-down list is 3, simple (1) plus drop-down (2); clearing the
    // simple bit therefore also turns a drop-down list into a combo with an edit.
    if (!CqnComboBox::Create((style & ~CBS_SIMPLE) | CBS_DROPDOWN | CBS_SORT, rect, parent, id)) return FALSE;
    Initialize(m_nStartUndef, 0);
    return TRUE;
}

void CkFontComboBox::Initialize(int startUndef, int) {
    m_nStartUndef = startUndef;
    EnableDoTab(TRUE);
    if (IsWindow()) {
        // A list whose size differs from the font table is stale and gets rebuilt, even if it was
        // marked as filled.
        if (count() != kGlobalGetAllFontCn()) m_bFilled = 0;
        if (!m_bFilled) fill();
    }
    SetUndefState(startUndef, FALSE);
}

void CkFontComboBox::fill() {
    m_bFilled = 1;
    ResetContent();
    // Names are measured in the parent's font when there is a parent. The dropped width is the
    // widest name plus room for a scroll bar and 4 pixels.
    const QFontMetrics fm(parentWidget() ? parentWidget()->font() : font());
    int widest = 0;
    const int n = kGlobalGetAllFontCn();
    for (int i = 0; i < n; ++i) {
        const QString name = kGlobalGetFontName(i);
        // Unnamed fonts get no entry, so list positions can differ from table indexes by more than
        // the sorting.
        if (name.isEmpty()) continue;
        AddString(name);
        widest = std::max(widest, fm.horizontalAdvance(name));
    }
    SetDroppedWidth(widest + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4);
}

void CkFontComboBox::Clear() {
    m_bFilled = 0;
    if (IsWindow()) ResetContent();
    // The remembered value is a list position and means nothing once the list has been emptied.
    m_nRemembered = -1;
}

void CkFontComboBox::SetLock(BOOL lock) {
    m_bReadOnly = lock;
    // Unlocking makes the edit writable again: a lock is not kept in the edit alone.
    WindowProc(EM_SETREADONLY, lock ? 1 : 0, 0);
}

// Callers pass font-table indexes while the list is sorted. With a table of 0 "B", 1 "A" the list
// shows A, B: setting 0 selects position 1, and getting then reads "B" and answers 0. Code here
// that needs real positions uses the Def… calls, which bypass this translation.
LRESULT CkFontComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const bool translate = (GetStyle() & CBS_SORT) && !sm_bTranslateGuard;
    switch (message) {
    case CB_GETCURSEL: {
        if (!translate) break;
        const int r = DefGetCurSel();
        if (r < 0) return r;
        return FontIndexOf(itemText(r));
    }
    case CB_SETCURSEL: {
        if (!translate) break;
        const int index = int(wParam);
        // An index outside the table becomes -1, no selection. The value returned is the list
        // position, not the font index passed in.
        const int p = (index >= 0 && index < kGlobalGetAllFontCn())
                          ? DefFindString(-1, kGlobalGetFontName(index), false)
                          : -1;
        if (p != DefGetCurSel()) DefSetCurSel(p);
        return p;
    }
    case KWM_CHECKVAL:
        return OnCheckVal(int(wParam));
    default:
        break;
    }
    return CqnComboBox::WindowProc(message, wParam, lParam);
}

BOOL CkFontComboBox::OnChildNotify(UINT code) {
    if (code == CBN_DROPDOWN) remember();
    if (code == CBN_EDITCHANGE && IsUnDefState()) SetUndefState(FALSE, FALSE);
    return CqnComboBox::OnChildNotify(code);
}

void CkFontComboBox::focusInEvent(QFocusEvent* e) {
    CqnComboBox::focusInEvent(e);
    // Focus that comes back from a closing popup is not a new visit. Remembering then would
    // replace the font from before the list opened with the one just chosen, and DoEditEnter would
    // see no change.
    if (e->reason() != Qt::PopupFocusReason) remember();
}

void CkFontComboBox::focusOutEvent(QFocusEvent* e) {
    // The base handler may destroy the combo, so it is checked before further use.
    QPointer<CkFontComboBox> self(this);
    CqnComboBox::focusOutEvent(e);
    // A combo without an edit has the focus itself: its focus loss enters the font.
    if (self && !GetEdit() && e->reason() != Qt::PopupFocusReason) DoEditEnter();
}

void CkFontComboBox::DoSetFocus() { remember(); }

void CkFontComboBox::DoKillFocus() { OnCheckVal(1); }

void CkFontComboBox::DoEditEnter() {
    if (CqnComboEdit* edit = GetEdit()) edit->SwitchFEP(FALSE);
    // Starting from the remembered position means that a text matching no entry posts no selection
    // change; it is left to OnCheckVal, which refuses it.
    int p = m_nRemembered;
    QString text;
    GetCombEditText(text);
    if (!text.isEmpty()) {
        const int found = DefFindString(-1, text, false);
        if (found >= 0) p = found;
    }
    if (p != m_nRemembered) {
        DefSetCurSel(p);
        postSelChange(this);
    }
    OnCheckVal(1);
}

int CkFontComboBox::OnCheckVal(int show) {
    if (sm_bCheckGuard || DefGetCurSel() >= 0) return 0;
    QString text;
    GetCombEditText(text);
    if (!text.isEmpty()) {
        const int found = DefFindString(-1, text, false);
        // The search accepts a beginning of a name, so the whole text is compared again, case
        // included. A partial name is not accepted here.
        if (found >= 0 && itemText(found) == text) {
            DefSetCurSel(found);
            return 0;
        }
    }
    // The message moves the focus, which can bring DoKillFocus back into this method; the guard
    // stops a second report.
    sm_bCheckGuard = true;
    QPointer<CkFontComboBox> self(this);
    if (show) DispMessage(sm_szBadName);
    if (self) {
        if (m_nRemembered >= 0)
            DefSetCurSel(m_nRemembered);
        else
            WindowProc(CB_SETCURSEL, 0, 0);
    }
    sm_bCheckGuard = false;
    return 1;
}

void CkFontComboBox::DispMessage(const char16_t* text) {
    QPointer<QWidget> focus = QApplication::focusWidget();
    plat::messageBox(QString::fromUtf16(text), MB_OK);
    if (focus && QApplication::focusWidget() != focus) focus->setFocus();
}

void CkFontComboBox::DoEditTab(KKeyMsg* msg) {
    // Reacting to the key press alone keeps other messages of the same Tab from moving the focus
    // again.
    if (!(GetStyle() & WS_TABSTOP) || msg->message != WM_KEYDOWN) return;
    // wParam 1 with lParam 0 is the previous control (a non-zero lParam would name a window).
    tvui::PostMessage(GetNotifyParent(), WM_NEXTDLGCTL, msg->shift ? 1 : 0, 0);
}

CkFontComboBoxP::CkFontComboBoxP(QWidget* parent) : CkFontComboBox(parent) {}

void CkFontComboBoxP::DispMessage(const char16_t* text) {
    QPointer<QWidget> focus = QApplication::focusWidget();
    QWidget* frame = nullptr;
    // Climbs until a property page yields a frame; without one the message goes to the main
    // window.
    for (QWidget* w = parentWidget(); w && !frame; w = w->parentWidget())
        if (auto* page = dynamic_cast<CqnPropertyPage*>(w)) frame = page->GetParentFrame();
    ZilMessageBoxC(QString::fromUtf16(text), frame ? frame : tvui::mainWindow(), kWarningStyle);
    if (focus && QApplication::focusWidget() != focus) focus->setFocus();
}

// ---- CkLayoutComboBox

CkLayoutComboBox::CkLayoutComboBox(QWidget* parent) : CqnComboBox(parent) {}

BOOL CkLayoutComboBox::Create(DWORD style, const CRect& rect, QWidget* parent, UINT id) {
    if (!CqnComboBox::Create(style, rect, parent, id)) return FALSE;
    Initialize(m_nStartUndef, 0);
    return TRUE;
}

void CkLayoutComboBox::Initialize(int startUndef, int) {
    m_nStartUndef = startUndef;
    if (!IsWindow()) return;
    if (count() < kLayers) m_bFilled = 0;
    if (!m_bFilled) {
        m_bFilled = 1;
        ResetContent();
        for (int layer = 1; layer <= kLayers; ++layer)
            AddString(QStringLiteral("L%1").arg(layer));
    }
    SetUndefState(startUndef, FALSE);
    EditEnable();
    // Four characters hold the longest entry, "L255".
    LimitLength(4);
    // An empty remembered text lets the next focus record a new one; outside a toolbar
    // rememberOnFocus would otherwise keep the old one.
    m_strRemembered.clear();
    m_bKillCheck = 1;
}

void CkLayoutComboBox::Clear() {
    m_bFilled = 0;
    if (IsWindow()) ResetContent();
}

// In a toolbar each visit records the current text. Elsewhere the first non-empty text stays until
// Initialize, so a refusal returns to the value the combo started with.
void CkLayoutComboBox::rememberOnFocus() {
    if (!IsToolbarCombo() && !m_strRemembered.isEmpty()) return;
    GetCombEditText(m_strRemembered);
}

void CkLayoutComboBox::focusInEvent(QFocusEvent* e) {
    CqnComboBox::focusInEvent(e);
    if (e->reason() != Qt::PopupFocusReason) rememberOnFocus();
}

BOOL CkLayoutComboBox::OnChildNotify(UINT code) {
    if (code == CBN_SETFOCUS) rememberOnFocus();
    if (code == CBN_KILLFOCUS && m_bKillCheck) SetNewLayer();
    return CqnComboBox::OnChildNotify(code);
}

BOOL CkLayoutComboBox::PreTranslateMessage(KKeyMsg* msg) {
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN_KEY) {
        SetNewLayer();
    } else if (msg->message == WM_KEYDOWN && msg->wParam == VK_F2_KEY) {
        SetNewLayer();
        if (!m_bValueSet) return TRUE;
    } else if (msg->message == WM_CHAR) {
        const WPARAM ch = msg->wParam;
        // The letter L is swallowed too: the user types a bare number and SetNewLayer adds the
        // prefix.
        if (!((ch >= u'0' && ch <= u'9') || ch == 13 || ch == 9 || ch == 8)) return TRUE;
    }
    return CqnComboBox::PreTranslateMessage(msg);
}

// A typed "12" begins no entry, so it is read as a number, becomes "L12" and is then found. "300"
// exceeds 255: the message appears, the remembered text returns and IsValueSet answers 0, which
// makes F2 stop in PreTranslateMessage.
void CkLayoutComboBox::SetNewLayer() {
    if (!isVisible() || !GetEdit()) return;
    m_bValueSet = 1;
    QString t;
    GetCombEditText(t);
    const int p = t.isEmpty() ? CB_ERR : DefFindString(-1, t, false);
    if (p >= 0 && p != count() - 1) {
        DefSetCurSel(p);
    } else {
        const long layer = leadingInt(t.startsWith(u'L') ? t.mid(1) : t);
        if (t.isEmpty() || layer < 1 || layer > kLayers) {
            // The message takes the focus from the edit; with the check still on, CBN_KILLFOCUS
            // would start this method again.
            m_bKillCheck = 0;
            QPointer<CkLayoutComboBox> self(this);
            _ZilMessageBox(kLayerRangeMessage, 0);
            if (!self) return;
            t = m_strRemembered;
            SetCombEditText(t);
            m_bKillCheck = 1;
            m_bValueSet = 0;
        }
        if (!t.contains(u'L')) t.prepend(u'L');
        const int found = DefFindString(-1, t, false);
        if (found >= 0) DefSetCurSel(found);
    }
    SetCombEditText(t);
    if (IsToolbarCombo() || m_strRemembered.isEmpty()) m_strRemembered = t;
}

// ---- CkScaleComboBox

CkScaleComboBox::CkScaleComboBox(QWidget* parent) : CqnComboBox(parent) {}

BOOL CkScaleComboBox::Create(DWORD style, const CRect& rect, QWidget* parent, UINT id) {
    if (!CqnComboBox::Create(style, rect, parent, id)) return FALSE;
    Initialize(m_nStartUndef, 0);
    return TRUE;
}

void CkScaleComboBox::Initialize(int startUndef, int) {
    m_nStartUndef = startUndef;
    if (IsWindow()) {
        // Six scales plus the free slot make seven. The second "S1/1" only holds the place of the
        // slot, which SetNewScale replaces with a typed scale.
        if (count() < 7) m_bFilled = 0;
        if (!m_bFilled) {
            m_bFilled = 1;
            ResetContent();
            for (const char* scale : {"S1/1", "S1/2", "S1/5", "S1/10", "S1/50", "S1/100", "S1/1"})
                AddString(QString::fromLatin1(scale));
        }
    }
    m_strRemembered = QStringLiteral("S1/1");
    m_bKillCheck = 1;
    m_bChanged = 1;
}

void CkScaleComboBox::Clear() {
    m_bFilled = 0;
    if (IsWindow()) ResetContent();
}

BOOL CkScaleComboBox::PreTranslateMessage(KKeyMsg* msg) {
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN_KEY) {
        SetNewScale();
        m_bChanged = 1;
    }
    return CqnComboBox::PreTranslateMessage(msg);
}

BOOL CkScaleComboBox::OnChildNotify(UINT code) {
    if (code == CBN_SELCHANGE) m_bChanged = 1;
    if (code == CBN_KILLFOCUS) {
        if (m_bKillCheck) {
            SetNewScale();
            m_bChanged = 1;
        }
        // A refusal switches the check off for one focus loss, the one its own message causes;
        // here it is switched on again.
        m_bKillCheck = 1;
    }
    return CqnComboBox::OnChildNotify(code);
}

// Hands the fallback back through text, and SetNewScale writes it to the edit. The list selection
// is left alone.
void CkScaleComboBox::refuse(QString& text) {
    m_bKillCheck = 0;
    _ZilMessageBox(kScaleRangeMessage, 0);
    text = m_strRemembered;
}

// A typed "1/20" evaluates to 0.05, becomes "S1/20" and replaces the last entry; "2" becomes
// "S2/1". An accepted scale does not become the fallback: only Initialize and SetCurr change that.
void CkScaleComboBox::SetNewScale() {
    if (!GetEdit()) return;
    QPointer<CkScaleComboBox> self(this);
    QString t;
    GetCombEditText(t);
    const int p = DefFindString(-1, t, false);
    // The search also finds entries that merely begin with the text, hence the full comparison.
    // The free slot is passed over here and goes through evaluation like newly typed text.
    if (p >= 0 && p != count() - 1 && itemText(p).compare(t, Qt::CaseInsensitive) == 0) {
        DefSetCurSel(p);
        return;
    }
    if (t.isEmpty()) {
        refuse(t);
    } else {
        const QString expression = t.startsWith(u'S') ? t.mid(1) : t;
        double v = 0;
        // A text that cannot be evaluated is refused like a scale out of range.
        const bool evaluated = strtoans(reinterpret_cast<const char16_t*>(expression.utf16()), &v) != 0;
        if (!evaluated || v <= kScaleMin || v >= kScaleMax) {
            refuse(t);
        } else {
            if (!t.contains(u'S')) t.prepend(u'S');
            if (!t.contains(u'/')) t.append(QStringLiteral("/1"));
            // The completed text may now equal an entry, as "1/2" does once it is "S1/2"; that
            // entry is selected and the free slot keeps its scale.
            const int found = DefFindString(-1, t, false);
            if (found >= 0 && itemText(found).compare(t, Qt::CaseInsensitive) == 0) {
                DefSetCurSel(found);
            } else {
                // Deleting the last entry before adding keeps the list at seven, so Initialize
                // does not take it for incomplete.
                DeleteString(count() - 1);
                DefSetCurSel(DefAddString(t, 0));
            }
        }
    }
    // A refusal shows a message, during which the combo may have been destroyed.
    if (self) SetCombEditText(t);
}

// ---- CkModeComboBox, CkOnoffComboBox

CkModeComboBox::CkModeComboBox(QWidget* parent) : CqnComboBox(parent) {
    // A drop-down list has no edit, so only the listed entries can be chosen and no check of typed
    // text is needed.
    ModifyStyle(CBS_TYPEMASK, CBS_DROPDOWNLIST);
}

BOOL CkModeComboBox::Create(DWORD style, const CRect& rect, QWidget* parent, UINT id) {
    if (!CqnComboBox::Create(style, rect, parent, id)) return FALSE;
    Initialize(m_nStartUndef, 0);
    return TRUE;
}

void CkModeComboBox::Initialize(int startUndef, int) {
    m_nStartUndef = startUndef;
    if (IsWindow()) {
        // Two entries never reach three: the list is filled on every call.
        if (count() < 3) m_bFilled = 0;
        if (!m_bFilled) {
            m_bFilled = 1;
            ResetContent();
            AddString(QStringLiteral("実要素"));
            AddString(QStringLiteral("仮想要素"));
        }
    }
    SetUndefState(startUndef, FALSE);
}

void CkModeComboBox::Clear() {
    m_bFilled = 0;
    if (IsWindow()) ResetContent();
}

CkOnoffComboBox::CkOnoffComboBox(QWidget* parent) : CqnComboBox(parent) {
    ModifyStyle(CBS_TYPEMASK, CBS_DROPDOWNLIST);
}

BOOL CkOnoffComboBox::Create(DWORD style, const CRect& rect, QWidget* parent, UINT id) {
    if (!CqnComboBox::Create(style, rect, parent, id)) return FALSE;
    Initialize(m_nStartUndef, nullptr, nullptr);
    return TRUE;
}

void CkOnoffComboBox::Initialize(int startUndef, const char16_t* offText, const char16_t* onText) {
    m_nStartUndef = startUndef;
    if (!IsWindow()) return;
    m_bFilled = 1;
    // Refilled on each call, because the two texts may differ from those of the last call.
    ResetContent();
    AddString(offText ? QString::fromUtf16(offText) : QStringLiteral("オフ"));
    AddString(onText ? QString::fromUtf16(onText) : QStringLiteral("オン"));
    SetUndefState(startUndef, FALSE);
}

void CkOnoffComboBox::Clear() {
    m_bFilled = 0;
    if (IsWindow()) ResetContent();
}

// ---- CkComboBox

CkComboEdit::CkComboEdit(QWidget* parent) : QLineEdit(parent) {}

void CkComboEdit::RememberSel() { kGetEditSel(this, m_nSelStart, m_nSelEnd); }

void CkComboEdit::focusOutEvent(QFocusEvent* e) {
    // Must come before the base handler: QLineEdit drops its selection on most kinds of focus
    // loss.
    RememberSel();
    QLineEdit::focusOutEvent(e);
}

CkComboBox::CkComboBox(QWidget* parent) : CKComboCtrl(parent) {
    ModifyStyle(CBS_TYPEMASK, CBS_DROPDOWN);
}

QLineEdit* CkComboBox::CreateEdit() {
    auto* edit = new CkComboEdit(this);
    m_pEdit = edit;
    return edit;
}

void CkComboBox::PreSubclassWindow() {
    CKComboCtrl::PreSubclassWindow();
    // Replaces an edit that is not a CkComboEdit; one already in place is kept, along with its
    // remembered selection.
    if (isEditable() && !GetEdit()) RenewEdit();
}

void CkComboBox::GetCombEditText(QString& text) const { text = GetEdit() ? GetEdit()->text() : QString(); }

void CkComboBox::SetCombEditText(const QString& text) {
    if (CkComboEdit* edit = GetEdit()) edit->setText(text);
}

void CkComboBox::GetCombEditPos(int& start, int& end) {
    CkComboEdit* edit = GetEdit();
    if (!edit) {
        start = end = -1;
        return;
    }
    // The stored selection is written at focus loss, so while the combo has the focus it is out of
    // date and is read afresh.
    if (hasFocus()) edit->RememberSel();
    start = edit->m_nSelStart;
    end = edit->m_nSelEnd;
}
