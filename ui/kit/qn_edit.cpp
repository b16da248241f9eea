/*
 * Line edit for numbers, formulas and limited text, with its variants. A change of text, typed or
 * set by the program, raises EN_CHANGE, which OnChildNotify passes to OnChange; there VerifyValue
 * checks the text and SetErrNo records the edit in QNEDIT_ERRNO, the one invalid edit that all
 * instances share. Losing the focus and Enter verify again with a report, which for numbers puts
 * the org value back and shows the allowed range. The bits of m_dwAttr carry the value kind, the
 * options and the states, and ChangeColor turns the states into a palette. SubclassDlgItem resets
 * range and org value, so SetRange belongs after it, and SetOrgValue, which checks against the
 * range, after that.
 */
#include "ui/kit/qn_edit.h"

#include "platform/msgbox.h"
#include "platform/numfmt.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/ctrl_place.h"
#include "ui/kit/kit_modal.h"
#include "ui/kit/mini_frame.h"
#include "ui/kit/notify.h"
#include "ui/kit/qn_edit_ext.h"
#include "ui/kit/qn_message_box.h"
#include "ui/kit/qn_page.h"
#include "ui/kit/sys_color.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/numeric_entry.h"
#include "ui/settings/ui_gdi_set.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>

// The edit last marked invalid, or null. ChangeColor compares against it, so at most one edit at a
// time has the invalid colour.
CqnEdit* CqnEdit::QNEDIT_ERRNO = nullptr;
UINT CqnEdit::sm_nWarningBeeps = 0;
// Takes two strings, the minimum and the maximum as GetValueRange writes them; a text put into
// m_pszMessage has to take its arguments in the same way.
const char16_t* const CqnEdit::sm_szDefMessage = u"数値の入力範囲は %s から %s まで。";

namespace {

constexpr int kValueTextMax = 49;        // characters of a text that are evaluated
constexpr int kMessageMax = 255;         // characters of a filled message
constexpr int kDefaultTextLimit = 32767; // the limit of an edit without one
// firstCharScrolledOut takes it off on both sides; it has to agree with the margin QLineEdit
// itself uses, or the pop-up editor opens too early or too late.
constexpr int kLineEditMargin = 2;       // a line edit's inner margin left and right of the text

// The pointer stays valid only while the string lives unchanged, so pass it straight into a call
// and don't keep it.
const char16_t* u16(const QString& s) {
    return reinterpret_cast<const char16_t*>(s.utf16());
}

// The Windows conversions of a double to the integer types: to int the value truncated toward
// zero, INT_MIN when it does not fit; to the unsigned types the low bits of the truncation.
int32_t toInt32(double v) {
    // The bounds are exclusive because truncation comes afterwards: -2147483648.5 still fits and
    // becomes -2147483648. Written as a negated test, so that NaN also ends up as INT32_MIN.
    if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
    return int32_t(v);
}
uint32_t toUnsigned(double v, int bits) {
    // 300 as 8 bits gives 300 & 255 = 44, and -1 gives 255. A value outside the int range becomes
    // INT32_MIN first, whose low 8 or 16 bits are 0. The full 32 bits take the path below, since
    // shifting 1u by 32 is undefined.
    if (bits < 32) return uint32_t(toInt32(v)) & ((1u << bits) - 1);
    if (!(v > -9223372036854775808.0 && v < 9223372036854775808.0)) return 0;
    // The detour through 64 bits keeps the low 32 bits of values beyond int: 5000000000 gives
    // 705032704.
    return uint32_t(uint64_t(int64_t(v)));
}

// C atof: the longest number at the start of the text (after blanks), 0 when there is none.
double cAtof(const QString& text) {
    int i = 0;
    const int n = int(text.size());
    while (i < n && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
        ++i;
    // The number starts after the blanks but includes its sign: in "  -3.5mm" start is 2 and the
    // text handed to the parser is "-3.5".
    const int start = i;
    auto digits = [&](int& p) {
        const int from = p;
        while (p < n && text[p] >= u'0' && text[p] <= u'9')
            ++p;
        return p - from;
    };
    if (i < n && (text[i] == u'+' || text[i] == u'-')) ++i;
    int mantissa = digits(i);
    if (i < n && text[i] == u'.') {
        ++i;
        mantissa += digits(i);
    }
    // Digits on either side of the point are enough, so "5." and ".5" are numbers, while a lone
    // sign or point is not and gives 0.
    if (mantissa == 0) return 0;
    int end = i;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        int p = i + 1;
        if (p < n && (text[p] == u'+' || text[p] == u'-')) ++p;
        // An exponent counts only with at least one digit; "12e" and "12e+" end before the e and
        // read as 12.
        if (digits(p) > 0) end = p;
    }
    bool ok = false;
    const double v = plat::parseDouble(QStringView(text).mid(start, end - start), &ok);
    if (ok) return v;
    // Out of the range of a double: the infinity of its sign, as atof gives.
    return text[start] == u'-' ? -HUGE_VAL : HUGE_VAL;
}

// The key's character as WM_CHAR would carry it, 0 for keys that give none (shortcuts,
// navigation, Delete).
char16_t charOf(const QKeyEvent* e) {
    // Tested before the modifiers, so Ctrl with Backspace also gives 8 and takes the character
    // path through OnChar.
    if (e->key() == Qt::Key_Backspace) return 8;
    if (e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return 0;
    const QString t = e->text();
    if (t.isEmpty()) return 0;
    const char16_t c = t[0].unicode();
    // Return and Tab are control characters and give 0 here; keyPressEvent and event hand them to
    // OnChar themselves.
    if (c < 0x20 || c == 0x7f) return 0;
    return c;
}

bool isAsciiAlnum(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// The number of digits after the decimal point of a "%g" text (before its exponent).
int decimalsOf(const QString& g) {
    // For "1.25e-07" the count stops at the e and gives 2.
    const qsizetype point = g.indexOf(u'.');
    if (point < 0) return 0;
    qsizetype end = point + 1;
    while (end < g.size() && g[end].isDigit())
        ++end;
    return int(end - point - 1);
}

// The "%g" text cut after n decimals, its exponent kept.
QString cutDecimals(const QString& g, int n) {
    const qsizetype point = g.indexOf(u'.');
    if (point < 0) return g;
    qsizetype end = point + 1;
    while (end < g.size() && g[end].isDigit())
        ++end;
    return g.left(point + 1 + n) + g.mid(end);
}

void setInputMethodEnabled(QWidget* w, bool on) {
    if (w->testAttribute(Qt::WA_InputMethodEnabled) == on) return;
    w->setAttribute(Qt::WA_InputMethodEnabled, on);
    // The platform has to ask for ImEnabled again while the edit has the focus; inputMethodQuery
    // then answers from the attribute just set.
    if (w->hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImEnabled);
}

// The formula characters a value kind accepts besides letters and digits.
bool isOperatorOf(int kind, char16_t ch) {
    switch (kind) {
    case QNEDIT_KIND_INT:
    case QNEDIT_KIND_LONG:
        return QStringView(u"()*+-/^").contains(QChar(ch));
    case QNEDIT_KIND_DOUBLE:
        // CqnEdit accepts all ASCII letters anyway, so the E and e matter for CqnEditPrn, which
        // otherwise refuses letters.
        return QStringView(u"()*+-./Ee^").contains(QChar(ch));
    default:
        return false;
    }
}

void warningBeep() {
    ++CqnEdit::sm_nWarningBeeps;
    QApplication::beep();
}

} // namespace

CqnEdit::CqnEdit(QWidget* parent) : QLineEdit(parent), CKWnd(this) {
    m_dwAttr = QNEDIT_FILTER | QNEDIT_COLOR | QNEDIT_ENTER;
    CqnEdit::Init();
    // The order matters: the set-text handling starts before the EN_CHANGE notification
    // (which runs the change handling) and ends after it.
    connect(this, &QLineEdit::textEdited, this, [this] { m_bUserEdit = true; });
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!m_bUserEdit) beforeProgramText();
    });
    tvui::wireNotifications(this);
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!m_bUserEdit) afterProgramText();
        m_bUserEdit = false;
    });
}

CqnEdit::~CqnEdit() {
    // Without this the next edit to become invalid would call ChangeColor on a destroyed object in
    // SetErrNo.
    if (QNEDIT_ERRNO == this) QNEDIT_ERRNO = nullptr;
}

// Resets the range, the org value, the line limit (-1: none) and the message, but leaves the kind
// and the other attribute bits alone.
void CqnEdit::Init() {
    m_dOrgValue = 0;
    m_dMin = 0;
    m_dMax = 0;
    m_nMaxLine = -1;
    m_pszMessage = sm_szDefMessage;
}

// ---- Set-up

BOOL CqnEdit::SubclassDlgItem(UINT id, QWidget* dialog) {
    QWidget* item = tvui::GetDlgItem(dialog, int(id));
    // The edit already stands in the dialog under this id: there is nothing to take over, only the
    // reset of the set-up.
    if (item == this) {
        PreSubclassWindow();
        return TRUE;
    }
    auto* holder = qobject_cast<QLineEdit*>(item);
    // Only a plain line edit can be replaced; one that is already a kit window is refused, and
    // nothing has been changed by then.
    if (!holder || CKWnd::FromWidget(holder)) return FALSE;
    const bool hadFocus = tvui::TakeDlgItemPlace(holder, this);
    // The limit comes before the text, so that the text is taken over under the holder's limit
    // rather than the edit's former one.
    setMaxLength(holder->maxLength());
    setReadOnly(holder->isReadOnly());
    setAlignment(holder->alignment());
    setEchoMode(holder->echoMode());
    setPlaceholderText(holder->placeholderText());
    tvui::SetDlgCtrlID(this, int(id));
    setText(holder->text());
    // Has to follow setText, which clears the modified flag.
    setModified(holder->isModified());
    setVisible(!holder->isHidden());
    delete holder;
    if (hadFocus) setFocus();
    PreSubclassWindow();
    return TRUE;
}

// Brings the edit to its initial set-up when it is bound to a dialog. Bits 4 to 15 and
// QNEDIT_EXTEND are dropped and Init clears range and org value, so a range set earlier is lost.
// An edit with QNEDIT_POPUPEDIT keeps everything.
void CqnEdit::PreSubclassWindow() {
    if (m_dwAttr & QNEDIT_POPUPEDIT) return;
    m_dwAttr &= ~(DWORD(0xFFF0) | QNEDIT_EXTEND);
    Init();
    ChangeColor();
}

// Stores the kind and the range divided by factor, so min and max are given in units factor times
// smaller than those the user types. A maximum below the minimum switches the check of numeric
// kinds off.
void CqnEdit::SetRange(int kind, double min, double max, double factor) {
    const DWORD oldKind = m_dwAttr & QNEDIT_KIND;
    const double oldMin = m_dMin, oldMax = m_dMax;
    m_dwAttr = (m_dwAttr & ~QNEDIT_KIND) | (DWORD(kind) & QNEDIT_KIND);
    double lo = min, hi = max;
    // Both ends move towards zero by a millionth: a maximum of 254 becomes 253.999746 and, divided
    // by 25.4, 9.99999 instead of 10.
    if (factor == 25.4) {
        lo = lo - lo / 1000000;
        hi = hi - hi / 1000000;
    }
    m_dMin = lo / factor;
    m_dMax = hi / factor;
    if (kind == QNEDIT_KIND_TEXT) {
        // For text the maximum is a length and is not scaled: the larger of the two truncated
        // ends. It also becomes the input limit if it lies in 1 to 32767; with 0 and 0 the limit
        // is 32767 and LengthInRange accepts any length.
        m_dMax = std::max(std::trunc(max), std::trunc(min));
        setMaxLength(m_dMax >= 1 && m_dMax <= kDefaultTextLimit ? int(m_dMax) : kDefaultTextLimit);
    }
    // An org value fixed for another kind or range no longer holds. Without QNEDIT_ORGSET the next
    // text set by the program supplies it again.
    if ((m_dwAttr & QNEDIT_KIND) != oldKind || m_dMin != oldMin || m_dMax != oldMax)
        m_dwAttr &= ~QNEDIT_ORGSET;
}

// A text that isn't null takes precedence over value; an empty one that isn't null counts as 0.
void CqnEdit::SetOrgValue(double value, const QString& text) {
    double v = text.isNull() ? value : cAtof(text);
    // Out of range on either side falls back to the minimum, not to the nearer end: with 1 to 10,
    // a value of 20 becomes 1. Equal ends are not checked.
    if (m_dMax > m_dMin && (v < m_dMin || v > m_dMax)) v = m_dMin;
    m_dOrgValue = v;
    m_dwAttr |= QNEDIT_ORGSET | QNEDIT_ORGFIXED;
}

// Replaces all bits but the kind, states included: an attr without QNEDIT_LOCKED unlocks the edit,
// and one without QNEDIT_ORGSET lets the org value follow the text again.
void CqnEdit::SetAttr(DWORD attr) {
    m_dwAttr = (attr & ~QNEDIT_KIND) | (m_dwAttr & QNEDIT_KIND);
    ChangeColor();
}

// Works on the high 16 bits only; low bits in either argument are ignored. A bit named in both
// ends up set.
void CqnEdit::ModifyAttr(DWORD set, DWORD clear) {
    constexpr DWORD kHigh = 0xFFFF0000;
    m_dwAttr = (m_dwAttr & ~(clear & kHigh)) | (set & kHigh);
    ChangeColor();
}

// QNEDIT_UNDEF is the state shown, QNEDIT_UNDEFOK the permission to return to it by a right click.
// A modified edit is treated as defined even when undefined is TRUE; keepAllowed then decides
// whether the permission stays.
void CqnEdit::SetUndefState(BOOL undefined, BOOL keepAllowed) {
    if (undefined && !GetModify()) {
        m_dwAttr |= QNEDIT_UNDEF | QNEDIT_UNDEFOK;
    } else {
        m_dwAttr &= ~QNEDIT_UNDEF;
        if (!keepAllowed) m_dwAttr &= ~QNEDIT_UNDEFOK;
    }
    ChangeColor();
}

void CqnEdit::SetInputLockState(BOOL locked) {
    if (locked)
        m_dwAttr |= QNEDIT_LOCKED;
    else
        m_dwAttr &= ~QNEDIT_LOCKED;
    ChangeColor();
}

BOOL CqnEdit::GetModify() const {
    return isModified() ? TRUE : FALSE;
}

void CqnEdit::SetModify(BOOL modified) {
    if (isModified() == bool(modified)) return;
    setModified(modified);
    ChangeColor();
}

// The star is removed after the cut, so it uses up one of the 49 characters: with QNEDIT_STAR
// "*12.5" is evaluated as "12.5".
QString CqnEdit::ValueText() const {
    QString t = text().left(kValueTextMax);
    if ((m_dwAttr & QNEDIT_STAR) && t.startsWith(u'*')) t.remove(0, 1);
    return t;
}

// Writes value on success only; callers set their variable to 0 first, so that a text that can't
// be evaluated reads as 0.
bool CqnEdit::Evaluate(const QString& text, double* value) {
    const std::u16string s = text.toStdU16String();
    double v = 0;
    if (!strtoans(s.c_str(), &v)) return false;
    *value = v;
    return true;
}

// Keeps the low 8 bits without any range check: 300 is returned as 44. Call VerifyValue first
// where that matters.
BYTE CqnEdit::GetValueByte() const {
    return BYTE(toUnsigned(GetValueDouble(), 8));
}

LONG CqnEdit::GetValueLong() const {
    return LONG(toInt32(GetValueDouble()));
}

double CqnEdit::GetValueDouble() const {
    double v = 0;
    Evaluate(ValueText(), &v);
    return v;
}

void CqnEdit::SwitchFEP(BOOL open) {
    setInputMethodEnabled(this, open);
}

void CqnEdit::ClearSelect() {
    deselect();
    end(false);
}

void CqnEdit::SetWindowText(const QString& text) {
    if (text == this->text()) {
        // No change for the line edit: the set-text handling and EN_CHANGE run all the same.
        setModified(false);
        beforeProgramText();
        tvui::SendNotify(this, EN_CHANGE);
        afterProgramText();
        return;
    }
    // The rest happens in the textChanged slots of the constructor: beforeProgramText, EN_CHANGE,
    // afterProgramText.
    setText(text);
}

void CqnEdit::beforeProgramText() {
    // Text set by the program counts as unmodified; callers that want the flag set it after
    // SetWindowText.
    setModified(false);
    // The text just loaded becomes the value an invalid entry falls back to: after "12.5" the org
    // value is 12.5. A null WM_SETTEXT and a value fixed by SetOrgValue leave it alone.
    if (!m_bNullText && !((m_dwAttr & QNEDIT_ORGSET) && (m_dwAttr & QNEDIT_ORGFIXED)))
        m_dOrgValue = cAtof(ValueText());
    // As after WM_SETTEXT, the caret stands before the first character.
    setCursorPosition(0);
}

void CqnEdit::afterProgramText() {
    // The result isn't used; what remains is the sm_MsgErrPro message that a failed numeric check
    // sends to the parent.
    VerifyValue(0);
    if ((m_dwAttr & QNEDIT_SELFOCUS) && hasFocus()) selectAll();
    ChangeColor();
}

// ---- Verification

bool CqnEdit::InRange(int kind, double value, double min, double max) {
    switch (kind) {
    case QNEDIT_KIND_BYTE:
    case QNEDIT_KIND_WORD: {
        const int bits = kind == QNEDIT_KIND_BYTE ? 8 : 16;
        const uint32_t v = toUnsigned(value, bits), lo = toUnsigned(min, bits), hi = toUnsigned(max, bits);
        return lo <= v && v <= hi;
    }
    case QNEDIT_KIND_INT:
    case QNEDIT_KIND_LONG: {
        const int32_t v = toInt32(value), lo = toInt32(min), hi = toInt32(max);
        return lo <= v && v <= hi;
    }
    case QNEDIT_KIND_ULONG: {
        const uint32_t v = toUnsigned(value, 32), lo = toUnsigned(min, 32), hi = toUnsigned(max, 32);
        return lo <= v && v <= hi;
    }
    default:
        return min <= value && value <= max;
    }
}

// TRUE when the text is acceptable. A hidden or disabled edit and an edit without a kind pass
// unchecked. A non-zero report lets a failure show a message and, for numbers, restore the org
// value; with 0 the text stays as typed.
BOOL CqnEdit::VerifyValue(int report) {
    if (!isVisible() || !isEnabled()) return TRUE;
    const int kind = GetValueKind();
    if (kind >= QNEDIT_KIND_BYTE && kind <= QNEDIT_KIND_DOUBLE) {
        // A reversed range, or NaN at an end, means no check. Equal ends are still a range and
        // admit that one value.
        if (!(m_dMax >= m_dMin)) return TRUE;
        double v = 0;
        if (Evaluate(ValueText(), &v) && InRange(kind, v, m_dMin, m_dMax)) return TRUE;
        return ReportInvalid(report);
    }
    if (kind == QNEDIT_KIND_TEXT) {
        if (LengthInRange()) return TRUE;
        if (report)
            DispMessage(u"入力文字数は %s まで。",
                        plat::formatW(u"%d から %d", toInt32(m_dMin), toInt32(m_dMax)), QString());
        return FALSE;
    }
    return TRUE;
}

// Counts UTF-16 units of the whole text, star included; equal ends mean no limit.
BOOL CqnEdit::LengthInRange() const {
    const double length = double(text().size());
    return m_dMin == m_dMax || (m_dMin <= length && length <= m_dMax);
}

// Checks against another range by lending it to the members, so that the message also names the
// given ends. The own range has to be put back on both outcomes. Success removes the invalid mark,
// failure does not set it.
BOOL CqnEdit::VerifyValue(double min, double max, int report) {
    const double ownMin = m_dMin, ownMax = m_dMax;
    m_dMin = min;
    m_dMax = max;
    const BOOL valid = VerifyValue(report);
    m_dMin = ownMin;
    m_dMax = ownMax;
    if (valid) SetErrNo(false);
    return valid;
}

BOOL CqnEdit::ReportInvalid(int report) {
    // Built before the parent is asked, so a handler that changes the org value doesn't alter the
    // text put back below.
    const QString replacement = OrgValueText();
    // Sent even when report is 0. A non-zero answer means the parent deals with the error: the
    // text stays and no message appears, but the value still counts as invalid.
    if (sm_MsgErrPro && tvui::SendMessage(GetParentWnd(), sm_MsgErrPro, WPARAM(tvui::GetDlgCtrlID(this)), 0))
        return FALSE;
    if (report) {
        // Setting the text verifies again, but with report 0, so it can't open a second message.
        ReplaceText(replacement);
        QString minText, maxText;
        GetValueRange(minText, maxText);
        DispMessage(m_pszMessage, minText, maxText);
    }
    return FALSE;
}

BOOL CqnEdit::ReplaceText(const QString& text) {
    // A non-zero answer means the parent has dealt with the text itself, and nothing is replaced
    // here.
    if (sm_MsgSetOrgV &&
        tvui::SendMessage(GetParentWnd(), sm_MsgSetOrgV, WPARAM(tvui::GetDlgCtrlID(this)), 0))
        return FALSE;
    SetWindowText(text);
    // After SetWindowText, which clears the flag: the replaced text counts as a change by the
    // user.
    SetModify(TRUE);
    return TRUE;
}

QString CqnEdit::OrgValueText() const {
    switch (GetValueKind()) {
    case QNEDIT_KIND_BYTE:
        return plat::formatW(u"%u", toUnsigned(m_dOrgValue, 8));
    case QNEDIT_KIND_WORD:
        return plat::formatW(u"%u", toUnsigned(m_dOrgValue, 16));
    case QNEDIT_KIND_INT:
        return plat::formatW(u"%d", toInt32(m_dOrgValue));
    case QNEDIT_KIND_LONG:
        return plat::formatW(u"%ld", toInt32(m_dOrgValue));
    case QNEDIT_KIND_ULONG:
        return plat::formatW(u"%lu", toUnsigned(m_dOrgValue, 32));
    default:
        break;
    }
    // The shortest "%g" text with at least 6 significant digits that reads back as the value.
    for (int precision = 6; precision < 17; ++precision) {
        // 1234567.5 reads back differently at 6 and 7 digits and is taken at 8; 0.1 is taken at
        // once.
        const QString s = plat::formatG(m_dOrgValue, precision);
        bool ok = false;
        if (plat::parseDouble(s, &ok) == m_dOrgValue && ok) return s;
    }
    // 17 significant digits identify any double, so this text needs no test.
    return plat::formatG(m_dOrgValue, 17);
}

// Writes the ends as the user may type them. For text and for no kind both strings are left as
// passed in.
void CqnEdit::GetValueRange(QString& minText, QString& maxText) const {
    switch (GetValueKind()) {
    case QNEDIT_KIND_BYTE:
    case QNEDIT_KIND_WORD: {
        const int bits = GetValueKind() == QNEDIT_KIND_BYTE ? 8 : 16;
        minText = plat::formatW(u"%u", toUnsigned(m_dMin, bits));
        maxText = plat::formatW(u"%u", toUnsigned(m_dMax, bits));
        break;
    }
    case QNEDIT_KIND_INT:
        minText = plat::formatW(u"%d", toInt32(m_dMin));
        maxText = plat::formatW(u"%d", toInt32(m_dMax));
        break;
    case QNEDIT_KIND_LONG:
        minText = plat::formatW(u"%ld", toInt32(m_dMin));
        maxText = plat::formatW(u"%ld", toInt32(m_dMax));
        break;
    case QNEDIT_KIND_ULONG:
        minText = plat::formatW(u"%lu", toUnsigned(m_dMin, 32));
        maxText = plat::formatW(u"%lu", toUnsigned(m_dMax, 32));
        break;
    case QNEDIT_KIND_DOUBLE: {
        // A text that reads back outside the range is moved inside by what it missed.
        minText = plat::formatG(m_dMin, 9);
        maxText = plat::formatG(m_dMax, 9);
        double back = 0;
        if (Evaluate(minText, &back) && back < m_dMin) minText = plat::formatG(m_dMin + (m_dMin - back), 9);
        // A maximum of 9.999999996 prints as "10", which is too large by 0.000000004; taking that
        // off again gives 9.999999992, printed as "9.99999999" and accepted when typed.
        if (Evaluate(maxText, &back) && back > m_dMax) maxText = plat::formatG(m_dMax - (back - m_dMax), 9);
        break;
    }
    default:
        break;
    }
}

void CqnEdit::SetErrNo(bool invalid) {
    if (invalid) {
        if (QNEDIT_ERRNO == this) return;
        CqnEdit* previous = QNEDIT_ERRNO;
        QNEDIT_ERRNO = this;
        // Only after QNEDIT_ERRNO has moved on, because ChangeColor looks there to decide whether
        // the former edit is still invalid.
        if (previous) previous->ChangeColor();
    } else {
        if (QNEDIT_ERRNO != this) return;
        QNEDIT_ERRNO = nullptr;
    }
    ChangeColor();
}

// ---- Messages

QWidget* CqnEdit::GetParentWnd() const {
    if (CKWnd* owner = tvui::GetNotifyOwner(this)) return owner->widget();
    return parentWidget();
}

QWidget* CqnEdit::GetTopParent() const {
    return GetParentWnd();
}

// FALSE means nothing is to be shown: with QNEDIT_SILENT, without a format, or while a kit window
// is a direct child of the edit. Otherwise both arguments are passed as strings, so numbers have
// to be formatted beforehand.
BOOL CqnEdit::FillMessage(const char16_t* format, const QString& a, const QString& b, QString& text) const {
    if ((m_dwAttr & QNEDIT_SILENT) || !format) return FALSE;
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (CKWnd::FromWidget(child)) return FALSE;
    text = plat::formatW(format, u16(a), u16(b)).left(kMessageMax);
    return TRUE;
}

void CqnEdit::DispMessage(const char16_t* format, const QString& a, const QString& b) {
    QString text;
    if (!FillMessage(format, a, b, text)) return;
    QWidget* parent = GetParentWnd();
    const QString title = parent ? parent->windowTitle() : QString();
    QPointer<QWidget> focus = QApplication::focusWidget();
    plat::messageBox(title + QStringLiteral(": \n\n") + text, MB_OK);
    // The message box takes the focus. It goes back to the widget that had it, unless that was
    // destroyed while the box was open, which the QPointer notices.
    if (focus && QApplication::focusWidget() != focus) focus->setFocus();
}

LRESULT CqnEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // The lock answers to the check box messages: 1 locks, any other value unlocks. An edit
    // without QNEDIT_LOCKABLE leaves the message to the base.
    case BM_SETCHECK:
        if (!(m_dwAttr & QNEDIT_LOCKABLE)) break;
        SetInputLockState(wParam == 1);
        return 1;
    case BM_GETCHECK:
        return IsInputLocked() ? BST_CHECKED : BST_UNCHECKED;
    case WM_GETDLGCODE: {
        UINT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        if (m_dwAttr & QNEDIT_ENTER) code |= DLGC_WANTMESSAGE;
        if (m_dwAttr & QNEDIT_TAB) code |= DLGC_WANTTAB;
        return code;
    }
    case WM_SETTEXT: {
        const auto* s = reinterpret_cast<const char16_t*>(lParam);
        // Set around the call only, so beforeProgramText can tell a null text from an empty one
        // and keep the org value.
        m_bNullText = s == nullptr;
        SetWindowText(s ? QString::fromUtf16(s) : QString());
        m_bNullText = false;
        return TRUE;
    }
    case WM_GETTEXTLENGTH:
        return LRESULT(text().size());
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<char16_t*>(lParam);
        if (!buffer || wParam == 0) return 0;
        const QString t = text();
        // wParam counts the terminating zero: with room for 4, "12.50" is copied as "12." and 3 is
        // returned.
        const qsizetype n = std::min<qsizetype>(t.size(), qsizetype(wParam) - 1);
        std::copy_n(u16(t), n, buffer);
        buffer[n] = 0;
        return LRESULT(n);
    }
    default:
        break;
    }
    return CKWnd::WindowProc(message, wParam, lParam);
}

BOOL CqnEdit::OnChildNotify(UINT code) {
    switch (code) {
    case EN_SETFOCUS:
        OnSetFocus();
        break;
    case EN_KILLFOCUS:
        OnKillFocus();
        break;
    case EN_CHANGE:
        OnChange();
        break;
    case EN_MAXTEXT:
        OnMaxText();
        break;
    default:
        break;
    }
    // FALSE leaves the notification to the dialog's handlers as well; the edit only reacts to it
    // first.
    return FALSE;
}

// ---- Focus and change

void CqnEdit::OnSetFocus() {
    // Posted rather than sent, so the parent sees it after the focus change is complete; lParam is
    // 1 for gaining and 0 for losing the focus.
    if (sm_MsgFocus) tvui::PostMessage(GetTopParent(), sm_MsgFocus, WPARAM(tvui::GetDlgCtrlID(this)), 1);
    setInputMethodEnabled(this, (m_dwAttr & QNEDIT_JAPANESE) != 0);
    if (m_dwAttr & QNEDIT_SELFOCUS) selectAll();
}

void CqnEdit::OnKillFocus() {
    // An accepted text becomes the new org value unless that is fixed, so the next invalid entry
    // falls back to the last good one. On failure VerifyValue has already reported and, for
    // numbers, replaced the text.
    if (VerifyValue(1)) {
        if (!((m_dwAttr & QNEDIT_ORGFIXED) && (m_dwAttr & QNEDIT_ORGSET))) m_dOrgValue = cAtof(ValueText());
        SetErrNo(false);
    }
    if (sm_MsgFocus) tvui::PostMessage(GetTopParent(), sm_MsgFocus, WPARAM(tvui::GetDlgCtrlID(this)), 0);
}

void CqnEdit::OnChange() {
    SetErrNo(!VerifyValue(0));
    // Any change of the text ends the undefined state; the permission QNEDIT_UNDEFOK stays.
    m_dwAttr &= ~QNEDIT_UNDEF;
    ChangeColor();
    // m_bExtendPending keeps fast typing from queueing several editors.
    if ((m_dwAttr & QNEDIT_EXTEND) && !m_bExtendPending && !text().isEmpty() && firstCharScrolledOut()) {
        // The editor opens once the key that made the text too long has been handled.
        m_bExtendPending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_bExtendPending = false;
                // Asked again because the text or the caret may have changed since the call was
                // queued. With this as context, the call is dropped if the edit is destroyed
                // before.
                if (!text().isEmpty() && firstCharScrolledOut()) ExtendEdit();
            },
            Qt::QueuedConnection);
    }
}

void CqnEdit::OnMaxText() {
    DispMessage(u"入力文字数は半角%s文字以内にしてください", plat::formatW(u"%d", maxLength()), QString());
}

bool CqnEdit::firstCharScrolledOut() const {
    // The line edit scrolls the first character out when the text is wider than its text area
    // and the caret lies beyond the area's width.
    const QString shown = displayText();
    const QFontMetrics fm(font());
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect area =
        style()->subElementRect(QStyle::SE_LineEditContents, &option, this).marginsRemoved(textMargins());
    const int width = area.width() - 2 * kLineEditMargin;
    if (fm.horizontalAdvance(shown) + 1 <= width) return false;
    // With a width of 100, a text of 120 pixels counts as scrolled when the caret is at 100 or
    // beyond, but not at 40. A text of 99 pixels fits, as one pixel is added to it.
    return fm.horizontalAdvance(shown.left(cursorPosition())) >= width;
}

// ---- Keys

void CqnEdit::keyPressEvent(QKeyEvent* e) {
    // Kept for DoTab, which gets no key event and has to know the direction.
    m_bShiftDown = (e->modifiers() & Qt::ShiftModifier) != 0;
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (m_nMaxLine > 0 && m_nMaxLine <= 1) {
            // The edit already holds as many lines as it may: the key is swallowed.
            e->accept();
            return;
        }
        if (m_dwAttr & QNEDIT_ENTER) {
            OnChar(u'\r', e);
            e->accept();
            return;
        }
        QLineEdit::keyPressEvent(e); // not taken: the dialog's default button
        return;
    }
    if (const char16_t ch = charOf(e)) {
        OnChar(ch, e);
        return;
    }
    // Editing shortcuts give no character and never reach OnChar, which tests the lock for typed
    // ones, so they are stopped here.
    if (HonoursInputLock() && IsInputLocked() &&
        (e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Undo) ||
         e->matches(QKeySequence::Redo))) {
        e->accept();
        return;
    }
    DefaultChar(e);
}

bool CqnEdit::event(QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool tab = k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab;
        // Without QNEDIT_TAB the dialog's focus chain moves on, as the dialog manager does.
        if (tab && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && (m_dwAttr & QNEDIT_TAB)) {
            m_bShiftDown = k->key() == Qt::Key_Backtab || (k->modifiers() & Qt::ShiftModifier);
            OnChar(u'\t', k);
            k->accept();
            return true;
        }
    }
    return QLineEdit::event(e);
}

// TRUE means the character is used up: Enter and Tab by their actions, a refused one by a beep.
// Both actions come before the filter, which would refuse their characters.
BOOL CqnEdit::TakeChar(char16_t ch) {
    if (ch == u'\r' && (m_dwAttr & QNEDIT_ENTER)) {
        DoEnter();
        return TRUE;
    }
    if (ch == u'\t' && (m_dwAttr & QNEDIT_TAB)) {
        DoTab();
        return TRUE;
    }
    const int kind = GetValueKind();
    if ((m_dwAttr & QNEDIT_FILTER) && kind >= QNEDIT_KIND_BYTE && kind <= QNEDIT_KIND_DOUBLE &&
        !IsCharAllowed(ch)) {
        warningBeep();
        return TRUE;
    }
    return FALSE;
}

void CqnEdit::OnChar(char16_t ch, QKeyEvent* e) {
    // Accepted even when locked or refused, so that the key doesn't travel on to the dialog.
    e->accept();
    if (IsInputLocked() || TakeChar(ch)) return;
    DefaultChar(e);
    if (GetValueKind() != QNEDIT_KIND_NONE && (m_dwAttr & QNEDIT_JAPANESE)) update();
}

BOOL CqnEdit::IsCharAllowed(char16_t ch) const {
    // Backspace arrives as character 8 and has to pass, or the filter would block deleting.
    if (ch == 8 || isAsciiAlnum(ch)) return TRUE;
    return QStringView(u" ().:_").contains(QChar(ch)) || isOperatorOf(GetValueKind(), ch);
}

bool CqnEdit::wouldExceedLimit(const QString& inserted) const {
    // The insertion replaces the selection: with a limit of 5, "12345" with 2 characters selected
    // takes one more (5 - 2 + 1 = 4), but without a selection it doesn't.
    return text().size() - selectedText().size() + inserted.size() > maxLength();
}

void CqnEdit::DefaultChar(QKeyEvent* e) {
    QString inserted;
    if (e->matches(QKeySequence::Paste)) {
        if (const QClipboard* clipboard = QGuiApplication::clipboard()) inserted = clipboard->text();
    } else if (const char16_t ch = charOf(e); ch && ch != 8) {
        inserted = e->text();
    }
    // QLineEdit cuts an insertion that is too long without a signal, so the length is worked out
    // before the key is handled, while the old text and selection are still there. EN_MAXTEXT
    // follows once the part that fits is in.
    const bool refused = !inserted.isEmpty() && !isReadOnly() && wouldExceedLimit(inserted);
    QLineEdit::keyPressEvent(e);
    if (refused) tvui::SendNotify(this, EN_MAXTEXT);
}

void CqnEdit::inputMethodEvent(QInputMethodEvent* e) {
    const QString commit = e->commitString();
    if (commit.isEmpty()) {
        QLineEdit::inputMethodEvent(e);
        return;
    }
    bool drop = HonoursInputLock() && IsInputLocked();
    const int kind = GetValueKind();
    if (!drop && (m_dwAttr & QNEDIT_FILTER) && kind >= QNEDIT_KIND_BYTE && kind <= QNEDIT_KIND_DOUBLE) {
        for (const QChar c : commit) {
            // One refused character drops the whole commit, with a single beep.
            if (!IsCharAllowed(c.unicode())) {
                warningBeep();
                drop = true;
                break;
            }
        }
    }
    if (drop) {
        // The commit is left out, but the composition is passed on, so that the line edit's
        // composing text stays in step with the input method.
        QInputMethodEvent composing(e->preeditString(), e->attributes());
        QLineEdit::inputMethodEvent(&composing);
        e->accept();
        return;
    }
    const bool refused = !isReadOnly() && wouldExceedLimit(commit);
    QLineEdit::inputMethodEvent(e);
    if (refused) tvui::SendNotify(this, EN_MAXTEXT);
}

QVariant CqnEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
    const QVariant v = QLineEdit::inputMethodQuery(query);
    if (query != Qt::ImEnabled) return v;
    // The line edit's own answer and the attribute must both allow it; no answer counts as yes.
    return (v.isValid() ? v.toBool() : true) && testAttribute(Qt::WA_InputMethodEnabled);
}

// An invalid value keeps the focus in the edit. Otherwise the parent may handle the key by a
// non-zero answer to sm_MsgEntKey; if it doesn't, the focus moves to the next control.
void CqnEdit::DoEnter() {
    if (!VerifyValue(1)) return;
    QWidget* top = GetTopParent();
    if (sm_MsgEntKey && tvui::SendMessage(top, sm_MsgEntKey, WPARAM(tvui::GetDlgCtrlID(this)), 0)) return;
    tvui::SendMessage(top, WM_NEXTDLGCTL, 0, 0);
}

// No check here: when the focus leaves, OnKillFocus verifies with a report.
void CqnEdit::DoTab() {
    tvui::SendMessage(GetTopParent(), WM_NEXTDLGCTL, m_bShiftDown ? 1 : 0, 0);
}

// ---- Mouse

void CqnEdit::mouseReleaseEvent(QMouseEvent* e) {
    const WPARAM id = WPARAM(tvui::GetDlgCtrlID(this));
    if (e->button() == Qt::LeftButton) {
        QLineEdit::mouseReleaseEvent(e);
        // The parent is told before the bit is cleared, since the test needs the old state; lParam
        // 0 stands for the left button, 1 for the right one below.
        if (sm_MsgCheckEdit && IsUnDefState()) tvui::SendMessage(GetTopParent(), sm_MsgCheckEdit, id, 0);
        m_dwAttr &= ~QNEDIT_UNDEF;
        ChangeColor();
        if ((m_dwAttr & QNEDIT_LOCKABLE) && IsInputLocked()) {
            SetInputLockState(FALSE);
            // Code 0 tells the dialog that the lock has changed, as a check box does with a click.
            tvui::SendNotify(this, 0);
        }
        return;
    }
    if (e->button() != Qt::RightButton) {
        QLineEdit::mouseReleaseEvent(e);
        return;
    }
    e->accept();
    const QPoint at = e->globalPosition().toPoint();
    if (m_dwAttr & QNEDIT_LOCKABLE) {
        // For a lockable edit the first right click locks, and a further one opens the menu; a
        // left click unlocks.
        if (IsInputLocked()) {
            showStandardMenu(at);
            return;
        }
        SetInputLockState(TRUE);
        tvui::SendNotify(this, 0);
        if (sm_MsgCheckEdit) tvui::SendMessage(GetTopParent(), sm_MsgCheckEdit, id, 1);
        return;
    }
    // A right click returns an unmodified edit to the undefined state if that is permitted, and
    // the menu opens as well.
    if (!IsUnDefState() && (m_dwAttr & QNEDIT_UNDEFOK) && !GetModify()) {
        m_dwAttr |= QNEDIT_UNDEF;
        ChangeColor();
    }
    if (!IsInputLocked()) showStandardMenu(at);
}

void CqnEdit::contextMenuEvent(QContextMenuEvent* e) {
    // A right click is handled when the button comes up; the menu key opens the menu here.
    e->accept();
    if (e->reason() != QContextMenuEvent::Mouse) showStandardMenu(e->globalPos());
}

void CqnEdit::showStandardMenu(const QPoint& globalPos) {
    // createStandardContextMenu hands the menu over to the caller, which has to delete it.
    const std::unique_ptr<QMenu> menu(createStandardContextMenu());
    tvui::TrackPopupMenu(menu.get(), globalPos, TPM_RETURNCMD, this);
}

// ---- Colours

bool kEditStateColor(DWORD attr, bool invalid, bool modified, COLORREF& back) {
    const CqnUiGdiSet* set = _GetUiGdiSet();
    if (((attr & QNEDIT_LOCKABLE) && (attr & QNEDIT_LOCKED)) || (attr & QNEDIT_LOCKLOOK))
        back = set ? set->m_clrBlack : RGB(0, 0, 0);
    else if (attr & QNEDIT_UNDEF)
        back = set ? set->m_clrGray : RGB(128, 128, 128);
    else if (invalid)
        back = set ? set->m_clrDarkRed : RGB(128, 0, 0);
    else if (modified)
        back = set ? set->m_clrGreen : RGB(0, 128, 0);
    else
        return false;
    return true;
}

void kApplyEditStatePalette(QWidget* edit, bool state, COLORREF back, bool& paletteSet) {
    if (state) {
        QPalette p = edit->palette();
        p.setColor(QPalette::Base, tvui::toQColor(back));
        p.setColor(QPalette::Text, tvui::toQColor(_ContrastColor(back)));
        edit->setPalette(p);
        paletteSet = true;
    } else if (paletteSet) {
        edit->setPalette(QPalette());
        paletteSet = false;
    }
}

void CqnEdit::ChangeColor() {
    COLORREF back = 0;
    // Without QNEDIT_COLOR, or while disabled, no state is shown and a former state colour is
    // taken back. Call this after each change of a state bit, the modified flag or QNEDIT_ERRNO.
    const bool state = (m_dwAttr & QNEDIT_COLOR) && isEnabled() &&
                       kEditStateColor(m_dwAttr, QNEDIT_ERRNO == this, isModified(), back);
    kApplyEditStatePalette(this, state, back, m_bPaletteSet);
    if (m_dwAttr & QNEDIT_COLOR) update();
}

void CqnEdit::changeEvent(QEvent* e) {
    QLineEdit::changeEvent(e);
    // The state colour depends on isEnabled, so it is worked out again here.
    if (e->type() == QEvent::EnabledChange) ChangeColor();
}

// ---- Pop-up editor

void CqnEdit::ExtendEdit() {
    if (!(m_dwAttr & QNEDIT_EXTEND)) return;
    const QString before = text();
    const BOOL wasModified = GetModify();
    // The modal loop runs other events, in which the edit or the editor may be destroyed; both are
    // tested before use afterwards.
    QPointer<CqnEdit> self(this);
    QPointer<CDlgQnEditExt> editor = new CDlgQnEditExt(this);
    const int result = editor->DoModal();
    const QString taken = editor ? editor->text() : QString();
    delete editor;
    if (!self || result != IDOK) return;
    // SetWindowText may take the new text as org value; the old one is put back so that the final
    // check can still fall back to it if the edited text is invalid.
    const double org = m_dOrgValue;
    SetWindowText(taken);
    m_dOrgValue = org;
    // SetWindowText has cleared the flag; it is set again if it was set before or the text differs
    // now.
    SetModify(wasModified || taken != before);
    OnChange();
    VerifyValue(1);
    setFocus();
}

// ---- Variants

CqnEditJ::CqnEditJ(QWidget* parent) : CqnEdit(parent) {
    // The base constructor runs CqnEdit::Init, which doesn't set QNEDIT_JAPANESE, the bit that
    // makes OnSetFocus switch the input method on.
    CqnEditJ::Init();
}

void CqnEditJ::Init() {
    CqnEdit::Init();
    m_dwAttr |= QNEDIT_JAPANESE;
}

CqnEditP::CqnEditP(QWidget* parent) : CqnEdit(parent) {}

namespace {

// The frame a page's messages stand beside: the nearest floating frame or main window among
// the edit's ancestors, else the application's main window.
QWidget* parentFrame(const QWidget* w) {
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (p == tvui::mainWindow() || dynamic_cast<CKMiniFrameWnd*>(p) || qobject_cast<QMainWindow*>(p))
            return p;
    }
    return tvui::mainWindow();
}

} // namespace

// Differs from the base in the title, which is the page's caption if there is one, and in the box,
// which belongs to the surrounding frame.
void CqnEditP::DispMessage(const char16_t* format, const QString& a, const QString& b) {
    QString text;
    if (!FillMessage(format, a, b, text)) return;
    QWidget* parent = GetParentWnd();
    QString title;
    if (const auto* page = dynamic_cast<const CqnPropertyPage*>(parent);
        page && !page->GetCaption().isEmpty())
        title = page->GetCaption();
    else if (parent)
        title = parent->windowTitle();
    QPointer<QWidget> focus = QApplication::focusWidget();
    ZilMessageBoxC(title + QStringLiteral(": \n") + text, parentFrame(this), MB_ICONEXCLAMATION);
    if (focus && QApplication::focusWidget() != focus) focus->setFocus();
}

CqnEditPrn::CqnEditPrn(QWidget* parent) : CqnEdit(parent) {}

// Unlike the base it strips no star and checks the range only if the maximum is above the minimum;
// with equal ends even a text that can't be evaluated passes.
BOOL CqnEditPrn::VerifyValue(int report) {
    if (!isVisible() || !isEnabled()) return TRUE;
    const int kind = GetValueKind();
    if (kind >= QNEDIT_KIND_BYTE && kind <= QNEDIT_KIND_DOUBLE) {
        double v = 0;
        const bool evaluated = Evaluate(text().left(kValueTextMax), &v);
        if (m_dMax > m_dMin && !(evaluated && InRange(kind, v, m_dMin, m_dMax))) return ReportInvalid(report);
        if (kind == QNEDIT_KIND_DOUBLE && m_nDecimal > 0 && evaluated) {
            const QString g = plat::formatG(v);
            // With m_nDecimal = 2, 1.239 has 3 decimals and is replaced by "1.23". Surplus
            // decimals are reported but are no error: the result is TRUE either way, and a
            // non-zero answer from the parent leaves the text alone.
            if (decimalsOf(g) > m_nDecimal) {
                if (sm_MsgErrPro &&
                    tvui::SendMessage(GetParentWnd(), sm_MsgErrPro, WPARAM(tvui::GetDlgCtrlID(this)), 0))
                    return TRUE;
                if (report) {
                    ReplaceText(cutDecimals(g, m_nDecimal));
                    // DispMessage fills in strings only, so the text with the number is formatted
                    // first and passed through "%s".
                    DispMessage(u"%s", plat::formatW(u"小数点弟%d位以下は切り捨てられます。", m_nDecimal),
                                QString());
                }
            }
        }
        return TRUE;
    }
    if (kind == QNEDIT_KIND_TEXT) {
        const qsizetype length = text().size();
        if (m_dMin == m_dMax || (m_dMin <= double(length) && double(length) <= m_dMax)) return TRUE;
        if (report)
            DispMessage(u"最大入力文字数は %s まで。", plat::formatW(u"%d", toInt32(m_dMin)), QString());
        return FALSE;
    }
    return TRUE;
}

void CqnEditPrn::OnChar(char16_t ch, QKeyEvent* e) {
    e->accept();
    // Typed characters are taken here without asking for the input lock.
    if (!TakeChar(ch)) DefaultChar(e);
}

BOOL CqnEditPrn::IsCharAllowed(char16_t ch) const {
    // Stricter than the base: no blanks and no letters but the E and e of the double kind. Byte,
    // word and unsigned long take digits and Backspace only.
    return ch == 8 || (ch >= u'0' && ch <= u'9') || isOperatorOf(GetValueKind(), ch);
}
