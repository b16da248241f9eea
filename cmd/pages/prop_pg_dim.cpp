/*
 * Drives the edit actions of a dimension command from a property page. OnCmdMsg routes each click
 * to a handler, which starts a numbered action through CKSelDimEdit or opens a value dialog, and
 * the command does the work. ckUpdatePage runs the other way and turns the command's current kind
 * and selection into enabled, shown and checked controls. Value and attribute edits are noted in
 * flags, and ckApplyPage hands them over. A radio's index is one less than the kind it starts,
 * with -1 for no radio.
 */
#include "cmd/pages/prop_pg_dim.h"

#include "cmd/ops/core/operate.h"
#include "db/core/base.h"
#include "res/zil_res.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/notify.h"
#include "ui/kit/qn_combo.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/win_msg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

tyEditShfTab g_dimPointTab[1] = {{0, 3, 2, {CKPropPgTvDim::IDC_PT_X, CKPropPgTvDim::IDC_PT_Y, 0, 0, 0, 0}}};

// Entry i belongs to control IDC_RADIO_FIRST + i and to action kind i + 1, so the order must not
// change: entry 2 is control 6928 and starts kind 3.
constexpr const char16_t* kPosRadios[] = {u"任意位置(&O)", u"通常位置(&N)", u"任意引出線(&S)", u"平行引出線(&Q)",
                                          u"引出線移動(&M)", u"金型整列(&R)",   u"対称位置(&I)"};

} // namespace

CKPropPgTvDim::CKPropPgTvDim() : CKPropPage(IDD, 0) { AddEditShiftTab(g_dimPointTab, 1); }

void CKPropPgTvDim::BuildTemplate() {
    SetCaption(QStringLiteral(u"修正"));
    ckSetTemplateSize(203, 76);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setVerticalSpacing(1);
    auto* label = new QLabel(QStringLiteral(u"座標値(&P)："), this);
    m_edX = new CqnEditP(this);
    tvui::SetDlgCtrlID(m_edX, IDC_PT_X);
    m_edY = new CqnEditP(this);
    tvui::SetDlgCtrlID(m_edY, IDC_PT_Y);
    label->setBuddy(m_edX);
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_edX, 0, 1);
    grid->addWidget(m_edY, 0, 2);
    const std::pair<int, const char16_t*> buttons[] = {
        {IDC_VALUE, u"寸法値変更(&E)..."}, {IDC_DELETE, u"寸法削除(&D)"}, {IDC_EXPLODE, u"寸法分解(&V)"}};
    int row = 1;
    for (const auto& [id, caption] : buttons) {
        auto* b = new QPushButton(QString::fromUtf16(caption), this);
        tvui::SetDlgCtrlID(b, id);
        grid->addWidget(b, row++, 0);
    }
    auto* group = new QGroupBox(QStringLiteral(u"寸法値位置変更"), this);
    auto* radios = new QGridLayout(group);
    radios->setContentsMargins(4, 0, 4, 0);
    radios->setVerticalSpacing(0);
    for (int i = 0; i < 7; ++i) {
        auto* r = new QRadioButton(QString::fromUtf16(kPosRadios[i]), group);
        tvui::SetDlgCtrlID(r, IDC_RADIO_FIRST + i);
        // Index 5 (kind 6) starts disabled; ckUpdatePage later sets its state from ckIsEnable(6),
        // as it does for the other radios.
        if (IDC_RADIO_FIRST + i == 6931) r->setEnabled(false);
        radios->addWidget(r, i / 2, i % 2);
    }
    grid->addWidget(group, 1, 1, 4, 2);
    auto* interrupt = new QCheckBox(QStringLiteral(u"割込寸法追加(&A)"), this);
    tvui::SetDlgCtrlID(interrupt, IDC_INTERRUPT);
    grid->addWidget(interrupt, 4, 0);
    grid->setRowStretch(4, 1);
    m_cbDirection = new CqnComboBox(this);
    m_cbDirection->addItem(QStringLiteral(u"直列方向"));
    m_cbDirection->addItem(QStringLiteral(u"並列方向"));
    tvui::SetDlgCtrlID(m_cbDirection, IDC_DIRECTION);
    // Stays hidden until ckUpdatePage finds interrupt mode on and a first dimension of form 0 to
    // 2.
    m_cbDirection->hide();
    grid->addWidget(m_cbDirection, 5, 0);
}

CKSelDimEdit* CKPropPgTvDim::dimEdit() const { return dynamic_cast<CKSelDimEdit*>(m_pOpe); }

int CKPropPgTvDim::selectionCount() const {
    CZlBase* base = m_pOpe ? m_pOpe->ckGetBase() : nullptr;
    return base ? base->ckGetSelCn() : 0;
}

// An operation that does not implement CKSelDimEdit counts as kind 0, which is no radio once one
// is subtracted.
int CKPropPgTvDim::pageKind() const {
    CKSelDimEdit* d = dimEdit();
    const int k = d ? d->ckGetEditKind() : 0;
    return k == 10 ? 5 : k;
}

void CKPropPgTvDim::DoDataExchange(CDataExchange* pDX) {
    CKPropPage::DoDataExchange(pDX);
    DDX_TextL(pDX, IDC_PT_X, m_dPtX);
    DDX_TextL(pDX, IDC_PT_Y, m_dPtY);
    DDX_Radio(pDX, IDC_RADIO_FIRST, m_nRadio);
    DDX_Check(pDX, IDC_INTERRUPT, m_bInterrupt);
    DDX_CBIndex(pDX, IDC_DIRECTION, m_nDirection);
}

BOOL CKPropPgTvDim::OnInitDialog() {
    if (CKSelDimEdit* d = dimEdit()) {
        const int k = pageKind();
        // Kinds 1 to 6 preselect their radio, and 10 gives index 4 because pageKind turns it into
        // 5. Other kinds give -1.
        m_nRadio = (k >= 1 && k <= 6) ? k - 1 : -1;
        m_bInterrupt = 0;
        m_nDirection = d->ckGetInterruptDir();
    }
    CKPropPage::OnInitDialog();
    OnPosMode();
    ckUpdateApply(TRUE);
    // Flag and count are set after the refresh, so the page opens without a pending edit and
    // ckUpdatePage compares later selections with this one.
    m_bChanged = FALSE;
    m_nSelCount = selectionCount();
    ShowDlgItem(IDC_DIRECTION, FALSE);
    m_nHelpID = _ZilGetCommandHelpID(IDD, 1);
    return TRUE;
}

void CKPropPgTvDim::ckUpdatePage(int mode) {
    CKSelDimEdit* d = dimEdit();
    if (!m_pOpe || !d) return;
    const int count = selectionCount();
    // Pending value edits were made for the earlier selection, so a new count drops them.
    if (count != m_nSelCount) {
        m_nSelCount = count;
        m_bChanged = FALSE;
        m_bValueEdited = 0;
    }
    EnableApplyButton(ckIsEnableApplyButton());
    const int k = d->ckGetEditKind();
    // Kinds below 8 and kind 10 leave the chosen radio alone. The rest clear it, and only 8 ticks
    // the interrupt box, so 9 or 13 shows neither.
    if (k == 10 || k < 8) {
        m_bInterrupt = 0;
    } else {
        m_nRadio = -1;
        m_bInterrupt = k == 8 ? 1 : 0;
    }
    EnableDlgItem(IDC_PT_X, m_nRadio >= 0);
    EnableDlgItem(IDC_PT_Y, m_nRadio >= 0);
    ckOpeGetValue(-1, &m_dPtX, &m_dPtY);
    // Interrupt mode locks the radios, and further down the delete and value buttons, whatever the
    // command would allow.
    for (int i = 0; i < 7; ++i) EnableDlgItem(UINT(IDC_RADIO_FIRST + i), d->ckIsEnable(i + 1) && !m_bInterrupt);
    EnableDlgItem(IDC_INTERRUPT, d->ckIsEnable(8));
    const int form = d->ckGetFirstDimForm();
    ShowDlgItem(IDC_DIRECTION, m_bInterrupt && form >= 0 && form <= 2);
    EnableDlgItem(IDC_DELETE, d->ckIsEnable(9) && !m_bInterrupt);
    EnableDlgItem(IDC_VALUE, d->ckIsEnable(11) && !m_bInterrupt);
    ckExchange(mode < 0 ? mode : 0, -1);
}

void CKPropPgTvDim::OnPosMode() {
    UpdateData(TRUE);
    CKSelDimEdit* d = dimEdit();
    if (!m_pOpe || !d) return;
    // Choosing the radio of the running action must not restart it. Kind 10 matches index 4 here.
    if (m_nRadio == pageKind() - 1) return;
    const int kind = m_nRadio + 1;
    d->ckStartEdit(kind);
    // These two kinds get a further call, made only after the action has started.
    if (kind == 7) d->ckMoveDimLine();
    if (kind == 3) d->ckSetLeaderMode(2);
    ckUpdateApply(TRUE);
}

void CKPropPgTvDim::OnInterrupt() {
    UpdateData(TRUE);
    CKSelDimEdit* d = dimEdit();
    if (!d) return;
    if (m_bInterrupt) {
        // The direction goes over before the action starts, so kind 8 begins with the combo's
        // current choice.
        d->ckSetInterruptDir(m_nDirection);
        d->ckStartEdit(8);
    } else {
        d->ckStartEdit(0);
    }
    ckUpdateApply(TRUE);
}

void CKPropPgTvDim::OnSelchangeDirection() {
    UpdateData(TRUE);
    // With the box unticked the choice just stays in m_nDirection, and OnInterrupt passes it on
    // when the box is ticked.
    if (CKSelDimEdit* d = dimEdit(); d && m_bInterrupt) d->ckSetInterruptDir(m_nDirection);
}

void CKPropPgTvDim::OnDimDelete() {
    CKSelDimEdit* d = dimEdit();
    if (!m_pOpe || !d) return;
    d->ckStartEdit(9);
    // Set before the refresh because ckIsEnableApplyButton reads this flag.
    m_bChanged = TRUE;
    ckUpdateApply(TRUE);
    ckOpeInputPoint();
}

void CKPropPgTvDim::OnDimExplode() {
    CKSelDimEdit* d = dimEdit();
    if (!m_pOpe || !d) return;
    d->ckStartEdit(13);
    m_bChanged = TRUE;
    ckUpdateApply(TRUE);
    ckOpeInputPoint();
}

void CKPropPgTvDim::OnDimValue() {
    CKSelDimEdit* d = dimEdit();
    if (!m_pOpe || !d) return;
    int bits = 0;
    // A coordinate dimension has its own dialog, which yields bit 1 at most. The other dialog may
    // return 3, which sets both flags. A result of 0 leaves earlier flags as they were.
    if (d->ckGetFirstEntType() == kCoordDimType)
        bits = d->ckApplyTerm(1) ? 1 : 0;
    else
        bits = d->ckEditValueText(1);
    if (!bits) return;
    if (bits & 1) m_bValueEdited = 1;
    if (bits & 2) m_bAttrEdited = 1;
    m_bChanged = TRUE;
    ckUpdateApply(TRUE);
    // With the command's value edit flag on, the change is applied at once instead of waiting for
    // Apply; the flag is cleared afterwards, so it covers one edit.
    if (d->ckIsValueEditFlag()) {
        ckApplyPage(0);
        d->ckSetValueEditFlag(0);
    }
}

BOOL CKPropPgTvDim::ckApplyPage(int) {
    // Invalid input stops here, before anything reaches the command.
    if (ckCheckInput()) return FALSE;
    CKSelDimEdit* d = dimEdit();
    if (!d) return FALSE;
    if (m_bChanged) {
        if (m_bValueEdited) d->ckApplyDimEdit(0);
        // m_bChanged is tested again because the first call may have led to an update that cleared
        // it; attributes go out only while it is still set.
        if (m_bChanged && m_bAttrEdited) d->ckApplyDimEdit(1);
    }
    if (m_pOpe->ckGetPoint() > 0) {
        UpdateData(TRUE);
        ckOpeSetPoint(m_dPtX, m_dPtY, TRUE);
    }
    return TRUE;
}

BOOL CKPropPgTvDim::OnKillActive() {
    CKSelDimEdit* d = dimEdit();
    // While an action runs, FALSE keeps the page active, as in MFC property sheets. The user has
    // to end the action before leaving.
    if (!m_pOpe || !d || d->ckGetEditKind() != 0) return FALSE;
    return CKPropPage::OnKillActive();
}

BOOL CKPropPgTvDim::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    // Calls that carry a cmdUI are state queries, not clicks, so they must not start an action and
    // go to the base class.
    if (!cmdUI) {
        if (code == int(BN_CLICKED)) {
            switch (int(id)) {
            case IDC_VALUE: OnDimValue(); return TRUE;
            case IDC_DELETE: OnDimDelete(); return TRUE;
            case IDC_EXPLODE: OnDimExplode(); return TRUE;
            case IDC_INTERRUPT: OnInterrupt(); return TRUE;
            default:
                if (int(id) >= IDC_RADIO_FIRST && int(id) <= IDC_RADIO_LAST) {
                    OnPosMode();
                    return TRUE;
                }
                break;
            }
        }
        if (id == UINT(IDC_DIRECTION) && code == int(CBN_SELCHANGE)) {
            OnSelchangeDirection();
            return TRUE;
        }
    }
    return CKPropPage::OnCmdMsg(id, code, cmdUI);
}
