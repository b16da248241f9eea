/*
 * Gives dialogs their data exchange, item helpers, notification routing and Tab walk. UpdateData
 * runs the dialog's DoDataExchange, whose DDX calls copy values between variables and controls; a
 * field that fails leaves by exception and turns the result into FALSE. Numbers pass through
 * exchangeNumber, which lets a validated edit check or protect its content first. While an
 * exchange runs, a lockout keeps the controls' notifications from reaching the dialog's handlers.
 * DefNextDlgCtl walks the controls in the order of GetDlgItems, the same order that
 * SetTabOrderByItems gives to Qt.
 */
#include "ui/kit/qn_dialog_base.h"

#include "db/core/num_util.h"
#include "db/draw/kui.h"
#include "db/draw/mcolor.h"
#include "platform/numfmt.h"
#include "ui/kit/ctrl_msg.h"
#include "ui/kit/notify.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/numeric_entry.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Characters of a control's text that a numeric field evaluates.
constexpr int kEquTextMax = 49;
// Decimals an angle field keeps at most.
constexpr int kMaxAngleDecimals = 9;
// Significant digits that always read back as the same double.
constexpr int kRoundTripDigits = 17;

// The framework's text of a loaded number.
QString numberText(int v) { return plat::formatW(u"%d", v); }
QString numberText(UINT v) { return plat::formatW(u"%u", v); }
QString numberText(short v) { return plat::formatW(u"%hd", int(v)); }
QString numberText(BYTE v) { return plat::formatW(u"%u", UINT(v)); }
// Digits are limited to what the type holds, so 0.1f shows as 0.1 and not with the noise of its
// conversion to double.
QString numberText(float v) { return plat::formatG(double(v), FLT_DIG); }
QString numberText(double v) { return plat::formatG(v, DBL_DIG); }

// A formula's value stored into the variable: integers truncated toward zero and keeping their
// low bits as a cast does (no undefined conversion for values outside the type).
template <class T>
T storedValue(double v) {
    // Clamping keeps a large result finite: 1e300 stored into a float becomes the largest float.
    // NaN must be ruled out by the caller.
    if constexpr (std::is_floating_point_v<T>) {
        return T(std::clamp(v, -double(std::numeric_limits<T>::max()), double(std::numeric_limits<T>::max())));
    } else {
        // Going through int64 makes the narrowing well defined: 70000.9 is cut to 70000 and stored
        // into a short as 70000 - 65536 = 4464.
        constexpr double kLimit = 9.2e18; // inside the int64 range
        const double t = std::clamp(std::trunc(v), -kLimit, kLimit);
        return static_cast<T>(static_cast<int64_t>(t));
    }
}

// The controls a walk over every child window reaches: the dialog's controls, and the labels,
// group boxes and plain frames (static windows) on the way to them.
template <class F>
void forEachChildWindow(QWidget* parent, const F& f) {
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow()) continue;
        // A control with an id is one unit, so its inner widgets are not visited. Plain containers
        // without an id are not passed to f, but their children are still searched.
        if (tvui::GetDlgCtrlID(w) != 0) {
            f(w);
            continue;
        }
        if (CKWnd::FromWidget(w)) continue;
        // The exact class test keeps out widgets merely derived from QFrame, such as scroll areas.
        if (qobject_cast<QLabel*>(w) || qobject_cast<QGroupBox*>(w) || w->metaObject() == &QFrame::staticMetaObject)
            f(w);
        forEachChildWindow(w, f);
    }
}

} // namespace

CqnDlgBase::CqnDlgBase(QWidget* self) : CKWnd(self) {}

CqnDlgBase::~CqnDlgBase() = default;

// ---- Data exchange

BOOL CqnDlgBase::UpdateData(int saveAndValidate) {
    // Loading changes control texts and so raises notifications; OnCommand swallows them while
    // this lock lives.
    CKNotifyLockout lock(widget());
    CDataExchange dx(widget(), saveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const CUserException&) {
        // Variables stored before the failing field keep their new values; nothing is rolled back.
        return FALSE;
    }
    return TRUE;
}

void CqnDlgBase::DoDataExchange(CDataExchange*) {}

// Returns 1 when the caller should go on with the exchange and 0 when it must leave the control
// alone, as for an edit the user has modified in kLoadKeepModified. A control that is no CqnEdit
// needs no check. On saving, an invalid edit is prepared before Fail, so that the failure belongs
// to that edit.
int CqnDlgBase::VretifyCqnEdit(CDataExchange* pDX, int id, double value) {
    auto* edit = dynamic_cast<CqnEdit*>(GetDlgItem(id));
    if (!edit) return 1;
    switch (pDX->m_bSaveAndValidate) {
    case CDataExchange::kSave:
        if (!edit->VerifyValue(0)) {
            pDX->PrepareEditCtrl(id);
            pDX->Fail();
        }
        break;
    case CDataExchange::kLoadOrg:
        edit->SetOrgValue(value);
        break;
    case CDataExchange::kLoadKeepModified:
        if (edit->GetModify()) return 0;
        break;
    default:
        break;
    }
    return 1;
}

int CqnDlgBase::GetEquValue(int id, double& value) const {
    const QWidget* control = GetDlgItem(id);
    if (!control) return 0;
    const QString text = tvui::GetCtrlText(control).left(kEquTextMax);
    if (text.isEmpty()) return 0;
    return strtoans(reinterpret_cast<const char16_t*>(text.utf16()), &value);
}

template <class T>
void CqnDlgBase::exchangeNumber(CDataExchange* pDX, int id, T& value) {
    if (!VretifyCqnEdit(pDX, id, double(value))) return;
    QWidget* control = pDX->PrepareEditCtrl(id);
    if (pDX->IsSaving()) {
        double v = 0;
        // Fails on an empty field or an unusable result before the assignment, so the variable
        // keeps its old value.
        if (!GetEquValue(id, v) || !std::isfinite(v)) pDX->Fail();
        value = storedValue<T>(v);
    } else if (control) {
        const QString text = numberText(value);
        // An equal text is not set again, which leaves the control's cursor and selection
        // untouched.
        if (tvui::GetCtrlText(control) != text) tvui::SetCtrlText(control, text);
    }
}

void CqnDlgBase::DDX_Text(CDataExchange* pDX, int id, int& value) { exchangeNumber(pDX, id, value); }
void CqnDlgBase::DDX_Text(CDataExchange* pDX, int id, UINT& value) { exchangeNumber(pDX, id, value); }
void CqnDlgBase::DDX_Text(CDataExchange* pDX, int id, short& value) { exchangeNumber(pDX, id, value); }
void CqnDlgBase::DDX_Text(CDataExchange* pDX, int id, BYTE& value) { exchangeNumber(pDX, id, value); }
void CqnDlgBase::DDX_Text(CDataExchange* pDX, int id, float& value) { exchangeNumber(pDX, id, value); }
void CqnDlgBase::DDX_Text(CDataExchange* pDX, int id, double& value) { exchangeNumber(pDX, id, value); }

void CqnDlgBase::DDX_Text(CDataExchange* pDX, int id, QString& value) {
    if (pDX->m_bSaveAndValidate == CDataExchange::kLoadKeepModified) {
        // Text does not go through VretifyCqnEdit, so the user's modified input is protected here.
        if (auto* edit = dynamic_cast<CqnEdit*>(GetDlgItem(id)); edit && edit->GetModify()) return;
    }
    tvui::DDX_Text(pDX, id, value);
}

void CqnDlgBase::exchangeRounded(CDataExchange* pDX, int id, double& value, int saveDecimals, int loadDecimals) {
    if (pDX->IsSaving()) {
        exchangeNumber(pDX, id, value);
        // Reached only when the exchange succeeded, since a failure throws. With 3 decimals an
        // entry of 12.34567 is stored as 12.346. Loading rounds only the shown text and leaves the
        // variable as it is.
        value = kiRound(value, saveDecimals);
        return;
    }
    if (QWidget* control = pDX->PrepareEditCtrl(id))
        tvui::SetCtrlText(control, RoundValText(kiRound(value, saveDecimals), loadDecimals));
}

void CqnDlgBase::DDX_TextL(CDataExchange* pDX, int id, double& value) {
    exchangeRounded(pDX, id, value, CKUi::sm_nDecL, CKUi::sm_nDecL);
}

void CqnDlgBase::DDX_TextA(CDataExchange* pDX, int id, double& value) {
    // Rounding stops at 9 decimals even when the setting asks for more; the text still gets the
    // full setting.
    exchangeRounded(pDX, id, value, std::min(CKUi::sm_nDecA, kMaxAngleDecimals), CKUi::sm_nDecA);
}

void CqnDlgBase::DDX_TextC(CDataExchange* pDX, int id, double& value) {
    exchangeRounded(pDX, id, value, CKUi::sm_nDecS, CKUi::sm_nDecS);
}

void CqnDlgBase::DDX_TextV(CDataExchange*, int, double&) {}

void CqnDlgBase::DDX_CBColor(CDataExchange* pDX, int id, MCOLOR& value) {
    QWidget* control = pDX->PrepareCtrl(id);
    if (!control) return;
    // With wParam 0 the control returns its colour as a packed number, with 1 it takes the one in
    // lParam.
    if (pDX->IsSaving())
        value.iniIn(DWORD(tvui::SendMessage(control, KWM_OCTRLMCOLOR, 0, 0)));
    else
        tvui::SendMessage(control, KWM_OCTRLMCOLOR, 1, LPARAM(value.iniOut()));
}

// Precision in "%g" counts significant digits, so the integer digits are added to the decimals:
// 1234.5 with 2 decimals has 4 + 2 = 6 and gives 1234.5. This does not round: 0.123456 with 3
// decimals fails to read back at 4 digits and is extended to 6. Callers that want fewer digits
// round first.
QString CqnDlgBase::RoundValText(double value, int decimals) {
    // Infinity and NaN have no digit count; converting their logarithm to int would be undefined.
    if (!std::isfinite(value)) return plat::formatG(value);
    const double a = std::fabs(value);
    const int digits = a >= 1.0 ? int(std::floor(std::log10(a))) + 1 : 1;
    const int precision = digits + std::max(decimals, 0);
    const auto readsBack = [value](const QString& text) {
        bool ok = false;
        return plat::parseDouble(text, &ok) == value && ok;
    };
    int first = digits;
    if (precision < kRoundTripDigits) {
        const QString text = plat::formatG(value, precision);
        if (readsBack(text)) return text;
        first = precision + 1;
    }
    // Past the digits a double holds "%g" shows conversion noise: the shortest text of at
    // least the integer digits that reads back as the value (17 digits always do).
    const int last = std::max(digits, kRoundTripDigits);
    // Starting at the integer digits avoids exponent notation: 3e20 has 21 digits, the loop is
    // skipped and the last line writes it out in full.
    for (int p = first; p < last; ++p) {
        const QString text = plat::formatG(value, p);
        if (readsBack(text)) return text;
    }
    return plat::formatG(value, last);
}

// ---- Item functions

void CqnDlgBase::EnableDlgItem(UINT id, BOOL enable) {
    if (QWidget* w = GetDlgItem(int(id))) w->setEnabled(enable != FALSE);
}

void CqnDlgBase::EnableDlgItemEx(UINT id, UINT checkId, BOOL enable) {
    // A given check box overrides the enable argument, and only the fully checked state enables
    // the item.
    if (checkId != 0) enable = tvui::SendMessage(GetDlgItem(int(checkId)), BM_GETCHECK) == BST_CHECKED;
    EnableDlgItem(id, enable);
}

void CqnDlgBase::ShowDlgItem(UINT id, BOOL show) {
    if (QWidget* w = GetDlgItem(int(id))) w->setVisible(show != FALSE);
}

void CqnDlgBase::EnableDlgAllItem(BOOL enable) {
    forEachChildWindow(widget(), [enable](QWidget* w) { w->setEnabled(enable != FALSE); });
}

void CqnDlgBase::ShowDlgAllItem(BOOL show) {
    forEachChildWindow(widget(), [show](QWidget* w) { w->setVisible(show != FALSE); });
}

int CqnDlgBase::SetDlgListboxCurSel(UINT id, int index) {
    QWidget* w = GetDlgItem(int(id));
    return w ? tvui::ListBoxSetCurSel(w, index) : -1;
}

int CqnDlgBase::SetDlgComboboxCurSel(UINT id, int index) {
    QWidget* w = GetDlgItem(int(id));
    return w ? tvui::ComboBoxSetCurSel(w, index) : -1;
}

int CqnDlgBase::GetDlgListboxCurSel(UINT id) const { return tvui::ListBoxGetCurSel(GetDlgItem(int(id))); }

int CqnDlgBase::GetDlgComboboxCurSel(UINT id) const { return tvui::ComboBoxGetCurSel(GetDlgItem(int(id))); }

int CqnDlgBase::AddCombUnknow(UINT id, const QString& text) {
    auto* combo = qobject_cast<QComboBox*>(GetDlgItem(int(id)));
    if (!combo) return 0;
    // The match is by prefix and ignores case, so an entry that merely begins with the text also
    // prevents the insertion. A new entry goes to the top and moves the indexes of the others up
    // by one.
    if (combo->findText(text, Qt::MatchStartsWith) < 0) combo->insertItem(0, text);
    return 1;
}

int CqnDlgBase::DelCombUnknow(UINT id, const QString& text) {
    auto* combo = qobject_cast<QComboBox*>(GetDlgItem(int(id)));
    if (!combo) return 0;
    if (const int index = combo->findText(text, Qt::MatchStartsWith); index >= 0) combo->removeItem(index);
    return 1;
}

void CqnDlgBase::SetEditLimitTextLen(UINT id, int n) {
    // Zero or less lifts the limit. QLineEdit cuts a text that is already longer than a new limit.
    if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(int(id))))
        edit->setMaxLength(n > 0 ? n : std::numeric_limits<int>::max());
}

void CqnDlgBase::GotoDlgCtrl(UINT id) {
    if (QWidget* w = GetDlgItem(int(id)))
        tvui::SendMessage(widget(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(w), 1);
    else
        tvui::SendMessage(widget(), WM_NEXTDLGCTL, 0, 0);
}

// ---- Notifications, messages and the focus walk

BOOL CqnDlgBase::OnCommand(UINT id, UINT code, QWidget* control) {
    if (!control) return CKWnd::OnCommand(id, code, nullptr);
    // Checked only for notifications with a control, so commands such as those from accept and
    // reject still pass during an exchange.
    if (tvui::notifyLockoutWindow() == widget()) return TRUE;
    // The control sees its own notification first and may consume it; focus changes and the text
    // limit are still reported to the dialog.
    if (CKWnd* c = CKWnd::FromWidget(control); c && c->OnChildNotify(code)) {
        if (code == EN_SETFOCUS || code == EN_KILLFOCUS || code == EN_MAXTEXT) return OnCmdMsg(id, int(code), nullptr);
        return TRUE;
    }
    if (id == 0) return FALSE;
    return OnCmdMsg(id, int(code), nullptr);
}

LRESULT CqnDlgBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NEXTDLGCTL) return DefNextDlgCtl(wParam, lParam);
    return CKWnd::WindowProc(message, wParam, lParam);
}

// The focus may sit in an inner widget, such as the edit of a combo box, so the search climbs to
// the enclosing dialog item.
QWidget* CqnDlgBase::FocusedItem() const {
    const QList<QWidget*> items = tvui::GetDlgItems(widget());
    for (QWidget* w = QApplication::focusWidget(); w && w != widget(); w = w->parentWidget())
        if (items.contains(w)) return w;
    return nullptr;
}

bool CqnDlgBase::IsTabStopItem(const QWidget* control) const {
    // Visibility and enabling are tested relative to the dialog, because the first focus is chosen
    // before the dialog is shown, when isVisible would be false for its controls.
    return control && control->isVisibleTo(widget()) && control->isEnabledTo(widget()) &&
           (control->focusPolicy() & Qt::TabFocus);
}

void CqnDlgBase::FocusItem(QWidget* control, bool backwards) {
    control->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->selectAll();
}

void CqnDlgBase::SetTabOrderByItems() {
    QWidget* before = nullptr;
    for (QWidget* w : tvui::GetDlgItems(widget())) {
        if (!(w->focusPolicy() & Qt::TabFocus)) continue;
        // Qt chains the order pair by pair, so each call must start from the control placed last.
        if (before) QWidget::setTabOrder(before, w);
        before = w;
    }
}

LRESULT CqnDlgBase::DefNextDlgCtl(WPARAM wParam, LPARAM lParam) {
    const QList<QWidget*> items = tvui::GetDlgItems(widget());
    if (lParam != 0) {
        // Only a control of this window: a posted message may name one that is gone.
        for (QWidget* w : items)
            if (reinterpret_cast<WPARAM>(w) == wParam) FocusItem(w, false);
        return 0;
    }
    const bool previous = wParam != 0;
    const qsizetype n = items.size();
    qsizetype i = items.indexOf(FocusedItem());
    // Without a focused item the walk starts just outside the list, so the first step lands on the
    // first item, or on the last when going back.
    if (i < 0) i = previous ? n : -1;
    for (qsizetype k = 0; k < n; ++k) {
        // Adding n handles the negative remainder: going back from 0 among 5 items gives (-1 + 5)
        // % 5 = 4. The loop ends after n steps even if no item takes the focus, and an empty list
        // never reaches the division.
        i = ((previous ? i - 1 : i + 1) % n + n) % n;
        if (IsTabStopItem(items[i])) {
            FocusItem(items[i], previous);
            break;
        }
    }
    return 0;
}
