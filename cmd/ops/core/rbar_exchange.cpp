/*
 * Moves values between a command's variables and the controls of its two bars or the status bar,
 * as text, numbers, lengths, angles, points, checks or colours. A CKRBarExchange record carries
 * the direction (1 reads the controls, otherwise they are written) and an optional target; each
 * ckDDX routine asks ckPrepare for its control and returns if there is none. Bad input ends in
 * ckFail, which throws CKRBarRefusal, so routines must run inside guarded, as ckUpdateRBar and the
 * ckEx wrappers do. The wrappers work on a copy and store it only on success. Ranges and the last
 * polar entry are process-wide.
 */
#include "cmd/ops/core/rbar_exchange.h"

#include "cmd/app/doc.h"
#include "cmd/ops/bars/rbar_items.h"
#include "cmd/ops/core/operate.h"
#include "cmd/pages/sheet_frame.h"
#include "db/core/base.h"
#include "db/core/env.h"
#include "db/core/num_util.h"
#include "db/draw/kui.h"
#include "db/draw/mcolor.h"
#include "platform/codepage.h"
#include "platform/numfmt.h"
#include "res/message_table.h"
#include "res/zil_res.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/ctrl_msg.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/or_button.h"
#include "ui/kit/or_combo.h"
#include "ui/kit/or_edit.h"
#include "ui/kit/qn_combo.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/qn_message_box.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/numeric_entry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStatusBar>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace {

constexpr double kDegPerRad = 57.29577951308232;
constexpr double kRadPerDeg = 0.017453292519943295;
// A control in the status bar has the id of its bar counterpart plus this: id 141 is looked up
// there as 4237.
constexpr int kStatusIdOffset = 4096;
constexpr int kTextMax = 255;

CKRBarExchange::ContainerSource g_containerSource = nullptr;

// The last typed polar length and angle (process-wide).
double g_polarLength = 0.0;
// The pair stands in for a part left blank in polar entry: after 100,30 the entry ,45 means length
// 100 at 45 degrees. Each changes only when its own part was typed and the entry passed the
// checks.
double g_polarAngle = 0.0;

// The ranges set on bar controls, by control (the GUI thread's): a control's entry goes with it.
std::unordered_map<const QWidget*, std::pair<double, double>>& barRanges() {
    static std::unordered_map<const QWidget*, std::pair<double, double>> ranges;
    return ranges;
}

struct Refusal {
    const char16_t* title;
    const char16_t* text; // the fixed text
    double lo, hi;        // the default range (lo == hi: none)
};
// Indexed by the number given to ckFail: 0 stays silent, 1 is for text that cannot be evaluated,
// and 2 and 8 have no fixed text because theirs is built from the range.
const Refusal kRefusals[9] = {
    {u"", u"", 0, 0},
    {u"入力エラー", u"入力フォーマットエラー", 0, 0},
    {u"数値入力", u"", 0, 0},
    {u"極座標入力", u"入力範囲： -1.0E+15 ≦ 長さ ≦ 1.0E+15", 0, 1e15},
    {u"極座標入力", u"入力範囲： -360 ≦ 角度 ≦ 360°", -360, 360},
    {u"長さ入力", u"入力範囲： 1.0E-6 ≦ 長さ ≦ 1.0E+15", 1e-6, 1e15},
    {u"半径入力", u"入力範囲： 1.0E-6 ≦ 半径 ≦ 1.0E+15", 1e-6, 1e15},
    {u"角度入力", u"入力範囲： -360 ≦ 角度 ≦ 360°", -360, 360},
    {u"数値入力", u"", 0, 0},
};

bool isBlankText(QStringView s) {
    for (QChar c : s)
        if (c != u' ' && c != u'\t') return false;
    return true;
}

bool evaluate(const QString& text, double* value) {
    return strtoans(reinterpret_cast<const char16_t*>(text.utf16()), value) != 0;
}

// The first matching flag wins, and without a flag v is returned as it is. Angle decimals are
// capped at 9 here and wherever angles are formatted below, so both directions round alike.
double roundBy(double v, int flags) {
    if (flags & RBX_ROUNDLEN) return kiRound(v, CKUi::sm_nDecL);
    if (flags & RBX_ROUNDANG) return kiRound(v, std::min(CKUi::sm_nDecA, 9));
    if (flags & RBX_ROUNDSCL) return kiRound(v, CKUi::sm_nDecS);
    return v;
}

QString g15(double v) { return plat::formatG(v, 15); }

// The range a read value is checked against: the control's, else the default of message n.
bool checkRange(const CKRBarExchange& ex, double v, int n) {
    double lo = ex.m_dMin, hi = ex.m_dMax;
    // Limits that are equal or reversed mean that no range is set. The value is then held to the
    // default of message n, and passes unchecked when that has none either, as with message 2.
    if (!(lo < hi)) {
        lo = kRefusals[n].lo;
        hi = kRefusals[n].hi;
        if (!(lo < hi)) return true;
    }
    return v >= lo && v <= hi;
}

// Both tests are negated so that NaN takes the first return instead of reaching the cast, which is
// undefined for it. 3.9 gives 3, -3.9 gives -3 and 1e12 gives the largest int.
int clampToInt(double v) {
    if (!(v > double(std::numeric_limits<int>::min()))) return std::numeric_limits<int>::min();
    if (!(v < double(std::numeric_limits<int>::max()))) return std::numeric_limits<int>::max();
    return int(std::trunc(v));
}

// The angle of the record's environment: 1 degrees, minutes and seconds.
int angleUnit(const CKOperate* op);

} // namespace

// ---- the control view ----

namespace ckbar {

bool isCombo(QWidget* w) { return qobject_cast<QComboBox*>(w) != nullptr; }
bool isEdit(QWidget* w) { return qobject_cast<QLineEdit*>(w) != nullptr; }

QString text(QWidget* w) {
    // The two boxes of a coordinate entry are joined with a comma, the form that ckDDXPoint splits
    // again.
    if (auto* xy = dynamic_cast<CorEditXY*>(w)) return xy->GetEditX()->text() + u',' + xy->GetEditY()->text();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    if (auto* ob = dynamic_cast<CorButton*>(w)) return ob->GetWindowText();
    return w ? w->windowTitle() : QString();
}

// Clears the modified flag after writing an edit or an editable combo, since skipUserText takes
// that flag as the sign of the user's own typing.
void setText(QWidget* w, const QString& text) {
    if (auto* xy = dynamic_cast<CorEditXY*>(w)) {
        tvui::SendMessage(xy, WM_SETTEXT, 0, LPARAM(reinterpret_cast<const char16_t*>(text.utf16())));
        xy->SetModify(FALSE);
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(text);
        e->setModified(false);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (c->isEditable()) {
            c->setEditText(text);
            if (c->lineEdit()) c->lineEdit()->setModified(false);
        } else {
            c->setCurrentIndex(c->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive));
        }
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->setText(text);
    } else if (auto* ob = dynamic_cast<CorButton*>(w); ob && ob->GetWindowText() != text) {
        ob->SetWindowText(text);
    }
}

bool isModified(QWidget* w) {
    if (auto* xy = dynamic_cast<CorEditXY*>(w)) return xy->GetModify();
    if (auto* q = dynamic_cast<CqnEdit*>(w)) return q->GetModify();
    if (auto* q = dynamic_cast<CqnComboBox*>(w)) return q->GetModify();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->isModified();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->lineEdit() && c->lineEdit()->isModified();
    return false;
}

void setModified(QWidget* w, bool on) {
    if (auto* xy = dynamic_cast<CorEditXY*>(w)) xy->SetModify(on);
    else if (auto* q = dynamic_cast<CqnEdit*>(w)) q->SetModify(on);
    else if (auto* q = dynamic_cast<CqnComboBox*>(w)) q->SetModify(on);
    else if (auto* e = qobject_cast<QLineEdit*>(w)) e->setModified(on);
    else if (auto* c = qobject_cast<QComboBox*>(w); c && c->lineEdit()) c->lineEdit()->setModified(on);
}

bool range(QWidget* w, double* minimum, double* maximum) {
    double a = 0.0, b = 0.0;
    if (w) {
        const auto& ranges = barRanges();
        if (const auto it = ranges.find(w); it != ranges.end()) std::tie(a, b) = it->second;
    }
    if (minimum) *minimum = a;
    if (maximum) *maximum = b;
    return a < b;
}

void setRange(QWidget* w, double minimum, double maximum) {
    if (!w) return;
    auto& ranges = barRanges();
    const auto [it, added] = ranges.insert_or_assign(w, std::make_pair(minimum, maximum));
    (void)it;
    // Connected once per control, on its first range; later calls only replace the numbers.
    // Without the erase a new control at the same address would inherit the old range. w serves
    // only as a key here, as the widget is already being destroyed.
    if (added) QObject::connect(w, &QObject::destroyed, [w] { barRanges().erase(w); });
}

bool isLocked(QWidget* w) {
    if (auto* e = dynamic_cast<CorEdit*>(w)) return e->IsLocked();
    if (auto* c = dynamic_cast<CorComboBox*>(w)) return c->IsLocked();
    if (auto* q = dynamic_cast<CqnEdit*>(w)) return q->IsInputLocked();
    return false;
}

void setLocked(QWidget* w, bool on) {
    if (auto* e = dynamic_cast<CorEdit*>(w)) e->SetLockState(on, FALSE);
    else if (auto* c = dynamic_cast<CorComboBox*>(w)) c->SetLockState(on, FALSE);
    else if (auto* q = dynamic_cast<CqnEdit*>(w)) q->SetInputLockState(on);
}

bool isUndef(QWidget* w) {
    if (auto* e = dynamic_cast<CorEdit*>(w)) return e->GetUndef();
    if (auto* c = dynamic_cast<CorComboBox*>(w)) return c->GetUndef();
    if (auto* q = dynamic_cast<CqnEdit*>(w)) return q->IsUnDefState();
    return false;
}

void setUndef(QWidget* w, bool on) {
    if (auto* e = dynamic_cast<CorEdit*>(w)) e->SetUndef(on);
    else if (auto* c = dynamic_cast<CorComboBox*>(w)) c->SetUndef(on);
    else if (auto* q = dynamic_cast<CqnEdit*>(w)) q->SetUndefState(on, TRUE);
    else if (auto* qc = dynamic_cast<CqnComboBox*>(w)) qc->SetUndefState(on, TRUE);
}

// Bit 0x400 turns the input method on and 0x800 turns it off. A line edit with neither 0x400 nor
// 0x1000 is turned off too, so style 0 disables it there but leaves the Qt attribute of a combo
// box as it was.
void setInputMethod(QWidget* w, WORD style) {
    if (!w) return;
    bool on = (style & 0x400) != 0;
    bool off = (style & 0x800) != 0;
    if (isEdit(w) && !(style & (0x400 | 0x1000))) off = true;
    if (auto* e = dynamic_cast<CorEdit*>(w)) {
        e->EnableFepAutoOn(on);
        e->EnableFepAutoOff(off);
    } else if (auto* c = dynamic_cast<CorComboBox*>(w)) {
        c->EnableFepAutoOn(on);
        c->EnableFepAutoOff(off);
    }
    if (!on && !off) return;
    w->setAttribute(Qt::WA_InputMethodEnabled, on);
    if (auto* c = qobject_cast<QComboBox*>(w); c && c->lineEdit()) c->lineEdit()->setAttribute(Qt::WA_InputMethodEnabled, on);
    if (w->hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImEnabled);
}

} // namespace ckbar

namespace {
int angleUnit(const CKOperate* op) {
    CZlBase* base = op ? op->ckGetBase() : nullptr;
    return base ? base->ckGetCZlEnv()->kGetUnitAngle() : 0;
}
} // namespace

// ---- the record ----

CKRBarExchange::ContainerSource CKRBarExchange::ckSetContainerSource(ContainerSource source) {
    const ContainerSource old = g_containerSource;
    g_containerSource = source;
    return old;
}

// The installed source is asked first, and the sheet frame only if that gives no widget. The frame
// is sent the command's serial number and answers with the widget pointer as the message result.
QWidget* CKOperate::ckGetRBarContainer(int which) {
    if (g_containerSource)
        if (QWidget* w = g_containerSource(this, which)) return w;
    CKSheetFrame* sheet = m_pDoc ? m_pDoc->ckGetSheetFrame() : nullptr;
    if (!sheet) return nullptr;
    return reinterpret_cast<QWidget*>(tvui::SendMessage(
        sheet, CKSheetFrame::kSheetMessage, which ? CKSheetFrame::kSheetGetRBar2 : CKSheetFrame::kSheetGetRBar,
        LPARAM(ckGetSerial())));
}

CKRBarExchange::CKRBarExchange(CKOperate* op, int direction, int target)
    : m_pOp(op), m_nDirection(direction), m_nTarget(target & 0xFFF) {
    if (!op) return;
    m_pBar1 = op->ckGetRBarContainer(0);
    m_pBar2 = op->ckGetRBarContainer(1);
    m_pStatus = op->ckGetStatusBar();
}

// Looks in the first bar, then the status bar, then the second bar; the first hit wins. The
// results of the previous lookup are reset first, so m_pCtrl, m_bInStatus and the range belong to
// the latest id only.
QWidget* CKRBarExchange::ckFindCtrl(int id) {
    id &= 0xFFF;
    m_pCtrl = nullptr;
    m_bInStatus = false;
    m_dMin = m_dMax = 0.0;
    if (m_pBar1) m_pCtrl = tvui::GetDlgItem(m_pBar1, id);
    if (!m_pCtrl && m_pStatus && (m_pCtrl = tvui::GetDlgItem(m_pStatus, id + kStatusIdOffset))) {
        m_bInStatus = true;
        // Returns before the range is read: m_dMin and m_dMax stay 0, so a status bar control is
        // checked against the default range of the message.
        return m_pCtrl;
    }
    if (!m_pCtrl && m_pBar2) m_pCtrl = tvui::GetDlgItem(m_pBar2, id);
    if (m_pCtrl) ckbar::range(m_pCtrl, &m_dMin, &m_dMax);
    return m_pCtrl;
}

// Decides whether a routine has work to do: null when another control is the target, when the
// flags forbid this direction, or when the control is missing. A missing control is passed over in
// an exchange of the whole bar, but when it is the target itself ckFail(0) throws and the ckEx
// wrapper returns 0.
QWidget* CKRBarExchange::ckPrepare(int id, int flags) {
    id &= 0xFFF;
    if (m_nTarget && m_nTarget != id) return nullptr;
    const int dir = flags & RBX_DIRMASK;
    if ((dir == RBX_READONLY && m_nDirection != 1) || (dir == RBX_WRITEONLY && m_nDirection == 1)) return nullptr;
    if (QWidget* w = ckFindCtrl(id)) return w;
    if (m_nTarget == id) ckFail(0);
    return nullptr;
}

QString ckRBarRefusalText(int n, double minimum, double maximum) {
    if (n < 1 || n > 8) return QString();
    const Refusal& r = kRefusals[n];
    QString body = QString::fromUtf16(r.text);
    const bool ranged = minimum < maximum;
    // Messages 2 and 8 always show the range. The others do so only when the control has a range
    // of its own that differs from their default: with limits 1 and 50, message 5 shows these
    // instead of its fixed text. Message 1 has no default range and keeps its text.
    const bool useRange = n == 2 || n == 8 || (ranged && !(minimum == r.lo && maximum == r.hi) && r.lo < r.hi);
    if (useRange) {
        bool exact = true;
        const auto bound = [&](double b, bool isMin) {
            QString t = plat::formatG(b, 9);
            bool ok = false;
            // Nine digits may not hold the bound exactly, which reading the text back reveals. One
            // such bound is enough to change both signs of the message from "at most" to "less
            // than".
            const double back = plat::parseDouble(t, &ok);
            if (!ok || back != b) exact = false;
            // A bound that reads back outside the range is mirrored by its error.
            if (ok && ((isMin && back < minimum) || (!isMin && back > maximum))) t = plat::formatG(2 * b - back, 9);
            return t;
        };
        const QString lo = bound(minimum, true), hi = bound(maximum, false);
        const char16_t* tmpl = (n == 8 || !exact) ? u"入力範囲： %s < 入力値 < %s" : u"入力範囲： %s ≦ 入力値 ≦ %s";
        body = plat::formatW(tmpl, reinterpret_cast<const char16_t*>(lo.utf16()),
                             reinterpret_cast<const char16_t*>(hi.utf16()));
    }
    return QString::fromUtf16(r.title) + QStringLiteral(": \n  ") + body;
}

// Never returns, so callers need no branch for the failed case. The message comes first and the
// focus after it: the user is back in the control with its text selected, ready to be typed over.
// With 0 there is no message, and the focus moves only on a read that found its control.
void CKRBarExchange::ckFail(int n) {
    if (n > 0 && n <= 8) ZilMessageBoxC(ckRBarRefusalText(n, m_dMin, m_dMax), m_pCtrl, MB_ICONEXCLAMATION);
    if (m_pCtrl && (n > 0 || m_nDirection == 1)) {
        QWidget* focus = m_pCtrl;
        if (auto* c = qobject_cast<QComboBox*>(focus); c && c->lineEdit()) focus = c->lineEdit();
        // As a focus change on Windows, the control's window becomes the active one.
        focus->activateWindow();
        focus->setFocus(Qt::OtherFocusReason);
        if (auto* e = qobject_cast<QLineEdit*>(focus)) e->selectAll();
    }
    throw CKRBarRefusal{n};
}

// ---- the routines ----

void ckDDXComboIndex(CKRBarExchange* ex, int id, int& value, int flags) {
    QWidget* w = ex->ckPrepare(id, flags);
    if (!w) return;
    // A control of ours answers the list messages in its own terms (the two-part buttons, the
    // coordinate entry's mode, the layer list); a plain combo by its current index.
    auto* c = qobject_cast<QComboBox*>(w);
    if (c && !dynamic_cast<CKWnd*>(w)) {
        if (ex->m_nDirection == 1) value = c->currentIndex();
        else c->setCurrentIndex(value);
        return;
    }
    if (!c && !dynamic_cast<CKWnd*>(w)) return;
    if (ex->m_nDirection == 1) value = int(tvui::SendMessage(w, CB_GETCURSEL, 0, 0));
    else tvui::SendMessage(w, CB_SETCURSEL, WPARAM(value), 0);
}

void ckDDXColor(CKRBarExchange* ex, int id, MCOLOR& value, int flags) {
    QWidget* w = ex->ckPrepare(id, flags);
    if (!w) return;
    if (ex->m_nDirection == 1) {
        value.iniIn(DWORD(tvui::SendMessage(w, KWM_OCTRLMCOLOR, 0, 0)));
    } else if (value.m_wIndex == 0 && value.isIndexColor()) {
        if (auto* c = qobject_cast<QComboBox*>(w)) c->setCurrentIndex(0);
    } else {
        const DWORD ini = value.iniOut();
        tvui::SendMessage(w, KWM_OCTRLMCOLOR, 1, LPARAM(ini ? ini : 1));
    }
}

namespace {
// The control's text; an edit's at most 255 characters. clear: the modified flag is cleared
// (a text or a range-checked number was taken).
QString readText(QWidget* w, bool clear) {
    QString t = ckbar::text(w);
    if (ckbar::isEdit(w)) t.truncate(kTextMax);
    if (clear) ckbar::setModified(w, false);
    return t;
}
// True when RBX_KEEPUSER is set and the user has changed the text; the routines that write text
// then leave the control alone.
bool skipUserText(QWidget* w, int flags) { return (flags & RBX_KEEPUSER) && ckbar::isModified(w); }
} // namespace

void ckDDXComboText(CKRBarExchange* ex, int id, QString& value, int flags) {
    QWidget* w = ex->ckPrepare(id, flags);
    if (!w) return;
    if (ex->m_nDirection == 1) {
        value = readText(w, true);
        return;
    }
    if (skipUserText(w, flags)) return;
    auto* c = qobject_cast<QComboBox*>(w);
    // An item with this very text is selected, so that the combo's index follows the text; only
    // text outside the list goes through setText.
    const int at = c ? c->findText(value, Qt::MatchFixedString | Qt::MatchCaseSensitive) : -1;
    if (at >= 0) {
        c->setCurrentIndex(at);
        if (c->lineEdit()) c->lineEdit()->setModified(false);
    } else {
        ckbar::setText(w, value);
    }
}

void ckDDXCheck(CKRBarExchange* ex, int id, BOOL& value, int flags) {
    QWidget* w = ex->ckPrepare(id, flags);
    if (!w) return;
    // The BOOL goes through the WORD routine and back. Only state 1 reads as true, so a box in the
    // undetermined state 2 gives 0.
    WORD state = value ? 1 : 0;
    ckDDXCheckW(ex, id, state, flags | RBX_NORANGE);
    if (ex->m_nDirection == 1) value = state == 1 ? 1 : 0;
}

void ckDDXCheckW(CKRBarExchange* ex, int id, WORD& value, int flags) {
    QWidget* w = ex->ckPrepare(id, flags);
    if (!w) return;
    auto* b = qobject_cast<QAbstractButton*>(w);
    if (ex->m_nDirection == 1) {
        if (b && !dynamic_cast<CKWnd*>(w)) value = WORD(b->isChecked() ? 1 : 0);
        else value = WORD(tvui::SendMessage(w, BM_GETCHECK, 0, 0));
        return;
    }
    if (b && !dynamic_cast<CKWnd*>(w)) {
        b->setChecked(value != 0);
    } else {
        tvui::SendMessage(w, BM_SETCHECK, value, 0);
    }
}

void ckDDXText(CKRBarExchange* ex, int id, QString& value, int flags) {
    QWidget* w = ex->ckPrepare(id, flags);
    if (!w) return;
    if (ex->m_nDirection == 1) {
        value = readText(w, true);
        return;
    }
    if (skipUserText(w, flags)) return;
    ckbar::setText(w, value);
}

namespace {
// Reads the control's text as a number: refused with message 1 when it cannot be evaluated,
// with range message n unless 0x200.
double readNumber(CKRBarExchange* ex, QWidget* w, int flags, int n) {
    // Unless RBX_NORANGE is set, the modified flag is cleared before the text is evaluated, so
    // even a refused text no longer counts as the user's.
    const QString text = readText(w, !(flags & RBX_NORANGE));
    double v = 0.0;
    if (!evaluate(text, &v)) ex->ckFail(1);
    if (!(flags & RBX_NORANGE) && !checkRange(*ex, v, n)) ex->ckFail(n);
    return v;
}
} // namespace

void ckDDXInt(CKRBarExchange* ex, int id, int& value, int flags) {
    QWidget* w = ex->ckPrepare(id, flags);
    if (!w) return;
    if (ex->m_nDirection == 1) {
        // The number is evaluated as a double, so a typed 12.7 is accepted and cut to 12. The
        // range check sees 12.7, before the cut.
        value = clampToInt(readNumber(ex, w, flags, 2));
        return;
    }
    if (skipUserText(w, flags)) return;
    ckbar::setText(w, QString::number(value));
}

namespace {
UINT g_notifyId = 0;
int g_notifyCode = -1;
// The exchange set the combo box's skip switch during the selection change being handled.
bool g_skipArmed = false;
} // namespace

// Records which control sends which notification for as long as the scope lives. The destructor
// restores the previous pair, so scopes may be nested.
CKBarNotifyScope::CKBarNotifyScope(UINT id, int code)
    : m_prevId(g_notifyId), m_prevCode(g_notifyCode), m_selChange(code == int(CBN_SELCHANGE)) {
    g_notifyId = id;
    g_notifyCode = code;
}

CKBarNotifyScope::~CKBarNotifyScope() {
    g_notifyId = m_prevId;
    g_notifyCode = m_prevCode;
    // The switch is meant for the combo box's own text setting after its selection change;
    // the toolkit sets the text before it notifies, so nothing is left to drop once the
    // notification is handled.
    if (m_selChange && g_skipArmed) {
        CorComboBox::sm_bSkipSetText = 0;
        g_skipArmed = false;
    }
}

bool CKBarNotifyScope::isSelChangeOf(int id) { return g_notifyCode == int(CBN_SELCHANGE) && g_notifyId == UINT(id); }

void ckDDXDouble(CKRBarExchange* ex, int id, double& value, int flags) {
    QWidget* w = ex->ckPrepare(id, flags);
    if (!w) return;
    if (ex->m_nDirection == 1) {
        value = roundBy(readNumber(ex, w, flags, 2), flags);
        return;
    }
    if (skipUserText(w, flags)) return;
    const double v = roundBy(value, flags);
    const int kind = flags & RBX_ROUNDMASK;
    const QString format = (kind == RBX_ROUNDLEN || kind == RBX_ROUNDANG || kind == RBX_ROUNDSCL)
                               ? kGetValuePrecision(v, kind)
                               : QString();
    const QString text = format.isEmpty() ? g15(v) : plat::formatW(reinterpret_cast<const char16_t*>(format.utf16()), v);
    ckbar::setText(w, text);
    // Written into a combo box during its own selection change: the combo's next text setting
    // (the chosen item's) does not replace the value.
    if (dynamic_cast<CorComboBox*>(w) && CKBarNotifyScope::isSelChangeOf(id)) {
        CorComboBox::sm_bSkipSetText = 1;
        g_skipArmed = true;
    }
}

namespace {
void lengthExchange(CKRBarExchange* ex, int id, double& value, int flags, int n, double scale) {
    QWidget* w = ex->ckPrepare(id, flags);
    if (!w) return;
    double factor = ex->m_pOp ? ex->m_pOp->ckGetUnitScale() : 1.0;
    // A zero, negative, infinite or NaN unit scale would spoil the divisions below, so it counts
    // as 1.
    if (!(std::isfinite(factor) && factor > 0.0)) factor = 1.0;
    const int decimals = (flags & RBX_ROUNDSCL) ? CKUi::sm_nDecS : CKUi::sm_nDecL;
    if (ex->m_nDirection == 1) {
        const QString text = readText(w, !(flags & RBX_NORANGE));
        double t = 0.0;
        if (!evaluate(text, &t)) ex->ckFail(1);
        // The range applies to the converted value: a typed 3.456 with factor 10 is checked as
        // 34.56.
        const double v = t * factor;
        if (!(flags & RBX_NORANGE) && !checkRange(*ex, v, n)) ex->ckFail(n);
        // Rounding is done in the unit the user typed, not in the stored one. With factor 10,
        // scale 2 and 2 decimals, 3.456 becomes 3.46, then 34.6, and is stored as 17.3.
        value = kiRound(v / factor, decimals) * factor / scale;
        return;
    }
    if (skipUserText(w, flags)) return;
    double shown = kiRound(value * scale / factor, decimals);
    ckDDXDouble(ex, id, shown, (flags & ~RBX_DIRMASK & ~RBX_ROUNDMASK) | RBX_NORANGE);
}
} // namespace

void ckDDXLength(CKRBarExchange* ex, int id, double& value, int flags) { lengthExchange(ex, id, value, flags, 5, 1.0); }
void ckDDXLength2(CKRBarExchange* ex, int id, double& value, int flags) { lengthExchange(ex, id, value, flags, 6, 1.0); }
void ckDDXDiameter(CKRBarExchange* ex, int id, double& radius, int flags) {
    lengthExchange(ex, id, radius, flags, 6, 2.0);
}

// Splits the absolute value into whole degrees, whole minutes and rounded seconds: 12.51 gives 12
// 30 36. kParseAngleText reads the text back, as it takes the same blank-separated parts.
QString ckFormatAngleDMS(double degrees) {
    const bool negative = degrees < 0;
    const double a = std::fabs(degrees);
    double d = std::floor(a);
    const double minutesAll = (a - d) * 60.0;
    double m = std::floor(minutesAll);
    double s = kiRound((minutesAll - m) * 60.0, std::min(CKUi::sm_nDecA, 9));
    // Rounding can push the seconds up to 60, which must be carried over. With 2 decimals
    // 29.9999999 first comes out as 29 degrees, 59 minutes and 60 seconds, and ends as 30 0 0.
    if (std::fabs(s - 60.0) < 0.000001) {
        s = 0.0;
        m += 1.0;
    } else if (s >= 60.0) {
        s -= 60.0;
        m += 1.0;
    }
    if (m >= 60.0) {
        m -= 60.0;
        d += 1.0;
    }
    // The conversion to int loses the sign of a negative zero: -0.5 gives 0 30 0 here, and the
    // minus has to be put in front afterwards.
    const int di = clampToInt(negative ? -d : d);
    QString text = plat::formatW(u"%d %d ", di, int(m)) + g15(s);
    // The sign of an angle below one degree is kept on the degrees.
    if (negative && d == 0.0 && (m > 0 || s > 0)) text.prepend(u'-');
    return text;
}

void ckDDXAngle(CKRBarExchange* ex, int id, double& degrees, int flags) {
    QWidget* w = ex->ckPrepare(id, flags);
    if (!w) return;
    if (ex->m_nDirection == 1) {
        const QString text = readText(w, !(flags & RBX_NORANGE));
        double v = 0.0;
        // Minutes and seconds or a slope such as 3:4 are accepted whatever angle unit the drawing
        // uses; the unit matters only when writing.
        if (!kParseAngleText(text, &v)) ex->ckFail(1);
        if (!(flags & RBX_NORANGE) && !checkRange(*ex, v, 7)) ex->ckFail(7);
        degrees = roundBy(v, flags);
        return;
    }
    if (skipUserText(w, flags)) return;
    const QString text = angleUnit(ex->m_pOp) == 1 ? ckFormatAngleDMS(degrees)
                                                     : g15(kiRound(degrees, std::min(CKUi::sm_nDecA, 9)));
    ckbar::setText(w, text);
}

// Converts to and from degrees and leaves the parsing, the range check and the control's text to
// ckDDXAngle, so a range set on such a control is in degrees too.
void ckDDXAngleRad(CKRBarExchange* ex, int id, double& radians, int flags) {
    if (!ex->ckPrepare(id, flags)) return;
    const int decimals = std::min(CKUi::sm_nDecA, 9);
    if (ex->m_nDirection == 1) {
        double deg = 0.0;
        ckDDXAngle(ex, id, deg, (flags & ~RBX_ROUNDMASK) | RBX_ROUNDANG);
        radians = kiRound(deg, decimals) * kRadPerDeg;
        return;
    }
    double deg = kiRound(radians * kDegPerRad, decimals);
    ckDDXAngle(ex, id, deg, flags & ~RBX_ROUNDMASK);
}

// ---- the angle text ----

BOOL kParseAngleText(const QString& text, double* degrees) {
    // Two forms are understood. Text with a colon is a slope, run before the colon and rise after
    // it. Otherwise each run of two or three blank-separated numbers is replaced by its value in
    // decimal degrees, and the resulting text is evaluated as a whole.
    double v = 0.0;
    const qsizetype colon = text.indexOf(u':');
    if (colon >= 0) {
        double a = 0.0, b = 0.0;
        if (!evaluate(text.left(colon), &a) || !evaluate(text.mid(colon + 1), &b) || b == 0.0) return 0;
        // 1:1 gives 45 degrees. A zero before the colon is allowed: the quotient is infinite and
        // its arctangent 90 or -90 degrees.
        v = std::atan(b / a) * kDegPerRad;
        if (!std::isfinite(v)) return 0;
        if (degrees) *degrees = v;
        return 1;
    }
    QString out;
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    const auto inGroup = [&](QChar c) { return isDigit(c) || c == u'.' || c == u' ' || c == u'\t'; };
    qsizetype i = 0;
    while (i < text.size()) {
        if (!(isDigit(text[i]) || text[i] == u'.')) {
            out += text[i++];
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && inGroup(text[end])) ++end;
        qsizetype last = end;
        while (last > i && (text[last - 1] == u' ' || text[last - 1] == u'\t')) --last;
        const QString group = text.mid(i, last - i);
        const QStringList parts = group.split(QRegularExpression(QStringLiteral("[ \t]+")), Qt::SkipEmptyParts);
        if (parts.size() < 2) {
            out += text.mid(i, end - i);
            i = end;
            continue;
        }
        if (parts.size() > 3) return 0;
        double value = 0.0;
        for (qsizetype k = 0; k < parts.size(); ++k) {
            double p = 0.0;
            if (!evaluate(parts[k], &p)) return 0;
            // 12 30 36 adds 12, 30/60 and 36/3600, giving 12.51. Minutes and seconds are not
            // limited to 59, so 10 90 is 11.5.
            value += p / (k == 0 ? 1.0 : k == 1 ? 60.0 : 3600.0);
        }
        const QString number = plat::formatW(u"%.12f", value);
        // At the start of the text the bracket gets 0+ in front: 12 30 36 becomes
        // 0+(12.510000000000). In -12 30 the group follows the sign and gives -(12.500000000000),
        // so the minus covers the minutes as well.
        out += (i == 0 ? QStringLiteral("0+(") : QStringLiteral("(")) + number + u')';
        out += text.mid(last, end - last);
        i = end;
    }
    if (!evaluate(out, &v)) return 0;
    if (degrees) *degrees = v;
    return 1;
}

// ---- points ----

void ckDDXPoint(CKRBarExchange* ex, int id, tagDVT2D& point, int flags) {
    QWidget* w = ex->ckPrepare(id, flags);
    if (!w) return;
    CKOperate* op = ex->m_pOp;
    if (!op) return;
    const int low = id & 0xFFF;
    // Controls 156 and 157 go by ckGetLastCoordMode, the others by the mode of their own id. Mode
    // 3 is polar, a length and an angle; in mode 1 a blank part counts as 0.
    const int mode = (low == 156 || low == 157) ? ckGetLastCoordMode() : op->ckGetCoordMode(low);
    if (ex->m_nDirection == 1) {
        // The user's text stays marked as changed: a write-back that keeps it skips it.
        const QString text = readText(w, false);
        const qsizetype comma = text.indexOf(u',');
        if (comma < 0) ex->ckFail(1);
        const QString first = text.left(comma), second = text.mid(comma + 1);
        // The parts kept when blank.
        double a = 0.0, b = 0.0;
        if (mode == 3) {
            a = g_polarLength;
            b = g_polarAngle;
        } else if (mode != 1) {
            // In the remaining modes a blank part keeps the current point's coordinate. It is
            // converted to the mode's terms first, because a and b go back through
            // ckFromInputCoord. If the current point is 10,20 in these terms, the entry ,5 gives
            // 10,5.
            tagDVT2D cur{0.0, 0.0};
            op->ckGetCurPoint(&cur, 0);
            op->ckToInputCoord(cur.x, cur.y, &a, &b, mode, 0);
        }
        const bool typedA = !isBlankText(first), typedB = !isBlankText(second);
        if (typedA && !evaluate(first, &a)) ex->ckFail(1);
        if (typedB && !(mode == 3 ? kParseAngleText(second, &b) : evaluate(second, &b))) ex->ckFail(1);
        if (mode == 3) {
            // A negative length means the opposite direction: -5,30 becomes 5 at 210 degrees, and
            // -5,200 becomes 5 at 380, brought back to 20. This comes before the range checks, so
            // they see the turned values.
            if (a < 0) {
                a = -a;
                b += 180.0;
                if (b >= 360.0) b -= 360.0;
            }
            if (a > 1e15) ex->ckFail(3);
            if (b < -360.0 || b > 360.0) ex->ckFail(4);
            if (typedA) g_polarLength = a;
            if (typedB) g_polarAngle = b;
        }
        op->ckFromInputCoord(a, b, &point, mode);
        return;
    }
    if (skipUserText(w, flags)) return;
    double a = 0.0, b = 0.0;
    QString text;
    if (mode == 3) {
        op->ckToInputCoord(point.x, point.y, &a, &b, 3, 0);
        const QString len = g15(kiRound(a, CKUi::sm_nDecL));
        text = len + u',' +
               (angleUnit(op) == 1 ? ckFormatAngleDMS(b) : g15(kiRound(b, std::min(CKUi::sm_nDecA, 9))));
    } else {
        op->ckToInputCoord(point.x, point.y, &a, &b, mode, 1);
        text = g15(a) + u',' + g15(b);
    }
    ckbar::setText(w, text);
}

// ---- wrappers ----

namespace {
// Turns a refusal into the result 0; by then ckFail has shown its message. Other exceptions pass
// through.
template <class F>
BOOL guarded(F&& f) {
    try {
        f();
        return 1;
    } catch (const CKRBarRefusal&) {
        return 0;
    }
}

// One exchange; the value changes only when it was not refused.
template <class T, class R>
BOOL plain(CKOperate* op, int direction, int id, T& value, int flags, R routine) {
    T work = value;
    const BOOL done = guarded([&] {
        // The id is also the target, so a missing control counts as a refusal here instead of
        // being passed over.
        CKRBarExchange ex(op, direction, id);
        routine(&ex, id, work, flags);
    });
    if (done) value = work;
    return done;
}

// The same; after a read the normalised value is written back.
template <class T, class R>
BOOL withWriteBack(CKOperate* op, int direction, int id, T& value, int flags, R routine) {
    if (!plain(op, direction, id, value, flags, routine)) return 0;
    // The control then shows what was really taken, for instance the rounded length. The result of
    // this second pass is ignored, as the value has been read by then. With RBX_KEEPUSER a text
    // still marked as changed stays, which is how ckDDXPoint leaves it.
    if (direction == 1) {
        T shown = value;
        plain(op, 0, id, shown, flags, routine);
    }
    return 1;
}
int keep(BOOL keepUser) { return keepUser ? RBX_KEEPUSER : 0; }
} // namespace

BOOL ckExComboIndex(CKOperate* op, int d, int id, int& v) { return plain(op, d, id, v, 0, ckDDXComboIndex); }
BOOL ckExColor(CKOperate* op, int d, int id, MCOLOR& v) { return plain(op, d, id, v, 0, ckDDXColor); }
BOOL ckExComboText(CKOperate* op, int d, int id, QString& v) { return plain(op, d, id, v, 0, ckDDXComboText); }
BOOL ckExCheck(CKOperate* op, int d, int id, BOOL& v) { return plain(op, d, id, v, 0, ckDDXCheck); }
BOOL ckExCheckW(CKOperate* op, int d, int id, WORD& v) { return plain(op, d, id, v, 0, ckDDXCheckW); }
BOOL ckExText(CKOperate* op, int d, int id, QString& v) { return plain(op, d, id, v, 0, ckDDXText); }
BOOL ckExInt(CKOperate* op, int d, int id, int& v) { return plain(op, d, id, v, 0, ckDDXInt); }
// Nothing is written back here, so the typed text stays in the control, unlike in ckExDoubleRound,
// which also rounds to the length decimals.
BOOL ckExDouble(CKOperate* op, int d, int id, double& v, BOOL k) { return plain(op, d, id, v, keep(k), ckDDXDouble); }
BOOL ckExPoint(CKOperate* op, int d, int id, tagDVT2D& v, BOOL k) {
    return withWriteBack(op, d, id, v, keep(k), ckDDXPoint);
}
BOOL ckExLength(CKOperate* op, int d, int id, double& v, BOOL k) {
    return withWriteBack(op, d, id, v, RBX_ROUNDLEN | keep(k), ckDDXLength);
}
BOOL ckExLength2(CKOperate* op, int d, int id, double& v, BOOL k) {
    return withWriteBack(op, d, id, v, RBX_ROUNDLEN | keep(k), ckDDXLength2);
}
BOOL ckExDiameter(CKOperate* op, int d, int id, double& v, BOOL k) {
    return withWriteBack(op, d, id, v, RBX_ROUNDLEN | keep(k), ckDDXDiameter);
}
BOOL ckExDoubleRound(CKOperate* op, int d, int id, double& v, BOOL k) {
    return withWriteBack(op, d, id, v, RBX_ROUNDLEN | keep(k), ckDDXDouble);
}
BOOL ckExAngle(CKOperate* op, int d, int id, double& v, BOOL k) {
    return withWriteBack(op, d, id, v, RBX_ROUNDANG | keep(k), ckDDXAngle);
}
BOOL ckExAngleRad(CKOperate* op, int d, int id, double& v, BOOL k) {
    return withWriteBack(op, d, id, v, RBX_ROUNDANG | keep(k), ckDDXAngleRad);
}

// ---- the command's side ----

BOOL CKOperate::ckUpdateRBar(int save, int item) {
    // item limits the exchange to one control, and 0 covers the whole bar. A refusal stops at the
    // first bad control, and nothing here undoes what the routines before it have already stored.
    CKRBarExchange ex(this, save ? 1 : 0, item);
    return guarded([&] { ckDoRBarExchange(&ex); });
}

QWidget* CKOperate::ckGetCtrlWnd(int id) {
    CKRBarExchange ex(this, 0, 0);
    return ex.ckFindCtrl(id);
}

void CKOperate::ckSetCtrlRange(int id, double minimum, double maximum) {
    CKRBarExchange ex(this, 0, 0);
    // Status bar controls are passed over because ckFindCtrl never reads a range for them.
    if (QWidget* w = ex.ckFindCtrl(id); w && !ex.m_bInStatus) ckbar::setRange(w, minimum, maximum);
}

void CKOperate::ckEnableCtrl(int id, BOOL on) {
    if (QWidget* w = ckGetCtrlWnd(id)) w->setEnabled(on != 0);
}

BOOL CKOperate::ckSetFocusCtrl(int id, BOOL always) {
    QWidget* w = ckGetCtrlWnd(id);
    if (!w || !w->isVisible() || !w->isEnabled()) return 0;
    // A box the person left keeps the focus where the person put it.
    if (_ckIsLeavingRBarBox()) return 1;
    QWidget* focus = QApplication::focusWidget();
    if (!always && focus && (focus == w || w->isAncestorOf(focus))) return 1;
    w->setFocus(Qt::OtherFocusReason);
    return 1;
}

void CKOperate::ckSetFocusCtrlIfFree(int id) {
    QWidget* bar = ckGetRBarContainer(0);
    if (!bar) return;
    QWidget* focus = QApplication::focusWidget();
    if (focus && (qobject_cast<QLineEdit*>(focus) || qobject_cast<QComboBox*>(focus))) {
        // The line edit inside a combo box has the combo as parent and the bar as grandparent,
        // hence the two levels. A user typing in a box of the bar is then not interrupted.
        QWidget* p = focus->parentWidget();
        QWidget* pp = p ? p->parentWidget() : nullptr;
        if (bar == focus || bar == p || bar == pp) return;
    }
    ckSetFocusCtrl(id, 0);
}

void CKOperate::ckShowCtrlMessage(UINT messageId, int id) {
    // Message n of the message table, not string n.
    ZilMessageBoxC(messageId + zilres::kMessageResourceBase, ckGetCtrlWnd(id), MB_ICONEXCLAMATION);
}

// Shows the units and the scale as they stand in the environment; the unit numbers serve directly
// as combo indexes. The results are ignored, so a bar without these controls is no error.
void CKOperate::ckWriteUnitControls() {
    CZlEnv* env = m_pBase ? m_pBase->ckGetCZlEnv() : nullptr;
    if (!env) return;
    int unitLen = env->kGetUnitLenth(), unitAng = env->kGetUnitAngle();
    char scale[32] = {};
    env->ckGetPScale(nullptr, scale);
    QString scaleText = plat::toUnicode(QByteArrayView(scale, qsizetype(std::strlen(scale))));
    ckExComboIndex(this, 0, 142, unitLen);
    ckExComboIndex(this, 0, 143, unitAng);
    ckExComboText(this, 0, 141, scaleText);
}
