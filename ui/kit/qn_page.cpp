#include "ui/kit/qn_page.h"

#include "platform/numfmt.h"
#include "res/message_table.h"
#include "res/zil_res.h"
#include "ui/kit/ctrl_msg.h"
#include "ui/kit/kit_res.h"
#include "ui/kit/mini_frame.h"
#include "ui/kit/prop_sheet.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/qn_message_box.h"
#include "ui/kit/win_msg.h"

#include <QApplication>
#include <QMainWindow>

#include <cstdarg>

namespace {

constexpr UINT kWarningStyleQnPage = MB_ICONEXCLAMATION; // 48
constexpr qsizetype kMessageExMax = 1024;
constexpr UINT kLastRefusedMessage = 1000; // message numbers up to this name no message

} // namespace

CqnPropertyPage::CqnPropertyPage() : QWidget(nullptr), CqnDlgBase(this) { kResetQnCtrlMessages(); }

CqnPropertyPage::CqnPropertyPage(UINT templateId, UINT captionId)
    : QWidget(nullptr), CqnDlgBase(this), m_nIDTemplate(templateId) {
    kResetQnCtrlMessages();
    if (captionId != 0) tvui::LoadResString(captionId, m_strCaption);
}

CqnPropertyPage::~CqnPropertyPage() = default;

// ---- The page's window

void CqnPropertyPage::BuildTemplate() {}

BOOL CqnPropertyPage::CreatePage(QWidget* parent) {
    if (!m_bBuilt) {
        BuildTemplate();
        m_bBuilt = true;
        SetTabOrderByItems();
    }
    if (parent != parentWidget()) setParent(parent, Qt::Widget);
    if (!testAttribute(Qt::WA_Resized)) adjustSize();
    m_bHasWindow = true;
    OnInitDialog();
    return TRUE;
}

// ---- The framework's page operations

BOOL CqnPropertyPage::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

BOOL CqnPropertyPage::OnSetActive() {
    if (m_bFirstSetActive)
        m_bFirstSetActive = false;
    else
        UpdateData(FALSE);
    return TRUE;
}

BOOL CqnPropertyPage::OnKillActive() {
    if (!isVisible()) return 1;
    if (CqnEdit* invalid = CqnEdit::QNEDIT_ERRNO) {
        invalid->VerifyValue(1);
        return 0;
    }
    QWidget* ask = DirectFocus();
    if (!ask) {
        const QList<QWidget*> items = tvui::GetDlgItems(this);
        if (QWidget* focus = QApplication::focusWidget(); focus && items.contains(focus->parentWidget()))
            ask = focus->parentWidget();
    }
    if (ask && tvui::SendMessage(ask, KWM_CHECKVAL, 1, 0) != 0) return 0;
    return UpdateData(TRUE);
}

BOOL CqnPropertyPage::OnApply() {
    OnOK();
    return TRUE;
}

void CqnPropertyPage::OnOK() {}

void CqnPropertyPage::OnCancel() {}

void CqnPropertyPage::OnReset() { OnCancel(); }

// ---- The kit's page operations

BOOL CqnPropertyPage::ckIsNeedApplyButton() { return 0; }
BOOL CqnPropertyPage::ckIsEnableApplyButton() { return 0; }
BOOL CqnPropertyPage::ckIsNeedStyLoadButton() { return 0; }
BOOL CqnPropertyPage::ckIsEnableStyLoadButton() { return 0; }
void CqnPropertyPage::OnStyleLoad() {}
void CqnPropertyPage::OnApplyFinish() {}
void CqnPropertyPage::DoEditFocus(UINT, int) {}
void CqnPropertyPage::DoEditCheck(UINT, int) {}
void CqnPropertyPage::DoCombChxState(UINT) {}

void CqnPropertyPage::AddEditShiftTab(tyEditShfTab* table, int count) {
    m_pEditShfTab = table;
    m_nEditShfTab = table && count > 0 ? count : 0;
}

void CqnPropertyPage::ClearEditShiftTab() {
    m_pEditShfTab = nullptr;
    m_nEditShfTab = 0;
}

QWidget* CqnPropertyPage::DirectFocus() const {
    QWidget* focus = QApplication::focusWidget();
    return focus && tvui::GetDlgItems(this).contains(focus) ? focus : nullptr;
}

void CqnPropertyPage::FindGroups(int stage, int focusId, int& focusGroup, int& lastActive) const {
    focusGroup = lastActive = -1;
    for (int g = 0; g < m_nEditShfTab; ++g) {
        const tyEditShfTab& group = m_pEditShfTab[g];
        if (group.IsActive(stage)) lastActive = g;
        for (int i = 0; i < group.Count(); ++i)
            if (focusId != 0 && group.nIDs[i] == focusId) focusGroup = g;
    }
}

void CqnPropertyPage::DoEditEntkey(UINT id) {
    if (!m_pEditShfTab || !m_bHasWindow) return;
    QWidget* edit = GetDlgItem(int(id));
    if (edit && edit == static_cast<QWidget*>(CqnEdit::QNEDIT_ERRNO)) return;
    for (int g = 0; g < m_nEditShfTab; ++g) {
        const tyEditShfTab& group = m_pEditShfTab[g];
        const int n = group.Count();
        for (int i = 0; i < n; ++i) {
            if (group.nIDs[i] != int(id)) continue;
            if (i == n - 1)
                OnApply();
            else if (QWidget* next = GetDlgItem(group.nIDs[i + 1]))
                tvui::SendMessage(this, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), 1);
            return;
        }
    }
}

void CqnPropertyPage::DoUpdateEdit(int stage, int moveFocus) {
    if (!m_pEditShfTab || !m_bHasWindow) return;
    QWidget* direct = DirectFocus();
    const int focusId = direct ? tvui::GetDlgCtrlID(direct) : 0;
    for (int g = 0; g < m_nEditShfTab; ++g) {
        const tyEditShfTab& group = m_pEditShfTab[g];
        for (int i = 0; i < group.Count(); ++i)
            EnableDlgItem(UINT(group.nIDs[i]), group.IsActive(stage));
    }
    int f = -1, last = -1;
    FindGroups(stage, focusId, f, last);
    if (!moveFocus || last < 0 || f == last || (direct && f < 0)) return;
    if (m_pEditShfTab[last].Count() == 0) return;
    QWidget* first = GetDlgItem(m_pEditShfTab[last].nIDs[0]);
    if (first && first->isVisibleTo(this))
        tvui::PostMessage(this, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), 1);
}

void CqnPropertyPage::GotoEdit(int stage) {
    if (!m_pEditShfTab || !m_bHasWindow || !isVisible()) return;
    QWidget* direct = DirectFocus();
    int f = -1, last = -1;
    FindGroups(stage, direct ? tvui::GetDlgCtrlID(direct) : 0, f, last);
    if (last < 0 || f == last || m_pEditShfTab[last].Count() == 0) return;
    if (QWidget* first = GetDlgItem(m_pEditShfTab[last].nIDs[0]))
        tvui::SendMessage(this, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), 1);
}

// ---- The sheet's buttons

CkPropertySheet* CqnPropertyPage::GetSheet() const { return dynamic_cast<CkPropertySheet*>(parentWidget()); }

void CqnPropertyPage::ShowApplyButton(BOOL show) {
    if (CkPropertySheet* sheet = GetSheet()) sheet->ShowApplyButton(show);
}

void CqnPropertyPage::EnableApplyButton(BOOL enable) {
    if (CkPropertySheet* sheet = GetSheet()) sheet->EnableApplyButton(enable);
}

BOOL CqnPropertyPage::IsApplyButtonValid() {
    CkPropertySheet* sheet = GetSheet();
    return sheet ? sheet->IsApplyButtonValid() : 0;
}

void CqnPropertyPage::ShowStyLoadButton(BOOL show) {
    if (CkPropertySheet* sheet = GetSheet()) sheet->ShowStyLoadButton(show);
}

void CqnPropertyPage::EnableStyLoadButton(BOOL enable) {
    if (CkPropertySheet* sheet = GetSheet()) sheet->EnableStyLoadButton(enable);
}

// ---- Messages

QWidget* CqnPropertyPage::GetParentFrame() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (w == tvui::mainWindow() || qobject_cast<QMainWindow*>(w) || dynamic_cast<CKMiniFrameWnd*>(w)) return w;
    return nullptr;
}

void CqnPropertyPage::PropErrorMessageBox(UINT nMsg) {
    ZilMessageBoxC(_ZilGetMessage(nMsg), GetParentFrame(), kWarningStyleQnPage);
}

void CqnPropertyPage::PropErrorMessageBox(const QString& text) {
    QWidget* frame = GetParentFrame();
    if (frame && frame == tvui::mainWindow()) frame = this;
    ZilMessageBoxC(text, frame, kWarningStyleQnPage);
}

void CqnPropertyPage::PropErrorMessageBoxEx(UINT nMsg, ...) {
    if (nMsg <= kLastRefusedMessage) return;
    const UINT resourceId = nMsg + zilres::kMessageResourceBase;
    const char16_t* format = resourceId > nMsg ? zilres::findText(resourceId) : nullptr;
    if (!format || !*format) return;
    va_list args;
    va_start(args, nMsg);
    const QString text = plat::vformatW(format, args).left(kMessageExMax);
    va_end(args);
    PropErrorMessageBox(text);
}

LRESULT CqnPropertyPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NEXTDLGCTL:
        if (lParam == 0) return OnNextDlgCtl(wParam, lParam);
        break;
    case KWM_EDIT_ENTKEY:
        DoEditEntkey(UINT(wParam));
        return 1;
    case KWM_EDIT_FOCUS:
        if (lParam != 0) DoEditFocus(UINT(wParam), int(lParam));
        return 1;
    case KWM_EDIT_CHECK:
        DoEditCheck(UINT(wParam), int(lParam));
        return 1;
    case KWM_COMB_CHXUNDEF:
        DoCombChxState(UINT(wParam));
        return 1;
    default:
        break;
    }
    return CqnDlgBase::WindowProc(message, wParam, lParam);
}

LRESULT CqnPropertyPage::OnNextDlgCtl(WPARAM wParam, LPARAM) {
    const bool previous = wParam != 0;
    const QList<QWidget*> items = tvui::GetDlgItems(this);
    const qsizetype n = items.size();
    qsizetype i = items.indexOf(FocusedItem());
    if (i < 0) i = previous ? n : -1;
    // One round at most: a page without a tab stop leaves the focus where it is.
    bool wrapped = false;
    for (qsizetype tested = 0; tested < n;) {
        i += previous ? -1 : 1;
        if (i < 0 || i >= n) {
            const LRESULT tab = tvui::SendMessage(parentWidget(), PSM_GETTABCONTROL);
            if (auto* tabControl = reinterpret_cast<QWidget*>(tab)) {
                tabControl->setFocus(previous ? Qt::BacktabFocusReason : Qt::TabFocusReason);
                return 0;
            }
            if (wrapped) break;
            wrapped = true;
            i = previous ? n - 1 : 0;
        }
        ++tested;
        if (IsTabStopItem(items[i])) {
            FocusItem(items[i], previous);
            return 0;
        }
    }
    return 0;
}

bool CqnPropertyPage::focusNextPrevChild(bool next) {
    OnNextDlgCtl(next ? 0 : 1, 0);
    return true;
}
