/*
 * Lets the user switch the 16 line types on and off in a check list. The flags live in m_abLType:
 * OnInitDialog copies them to the row checks and OnOK copies the checks back. The All ON and All
 * OFF buttons change only the rows, so their effect reaches the flags through OnOK alone.
 */
#include "ui/dialogs/sel_line_dialog.h"

#include "ui/dialogs/dlg_buttons.h"
#include "ui/kit/check_list.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/ui_file_ops.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// Every type starts on, so without a SetData call the dialog opens with all rows checked.
CPdlgSelLine::CPdlgSelLine(QWidget* parent) : CqnDialogAw(IDD, parent) { m_abLType.fill(1); }

CPdlgSelLine::~CPdlgSelLine() = default;

void CPdlgSelLine::BuildTemplate() {
    setWindowTitle(QStringLiteral(u"線種"));
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* label = new QLabel(QStringLiteral(u"線種(&Y)："), this);
    left->addWidget(label);
    m_lstLType = new CkCheckboxListCtrl(this);
    m_lstLType->Create(WS_VISIBLE | LBS_OWNERDRAWFIXED, CRect(0, 0, 180, 220), this, IDC_LIST_LTYPE);
    m_lstLType->setMinimumSize(180, 220);
    label->setBuddy(m_lstLType);
    left->addWidget(m_lstLType, 1);
    top->addLayout(left, 1);
    auto* side = new QVBoxLayout;
    tvui::AddDlgButtons(this, side,
                        {{IDOK, u"ＯＫ"}, {IDCANCEL, u"ｷｬﾝｾﾙ"}, {IDHELP, u"ﾍﾙﾌﾟ(&H)"}, {IDC_ALLON, u"全ON(&I)"},
                         {IDC_ALLOFF, u"全OFF(&O)"}},
                        IDOK);
    side->addStretch(1);
    top->addLayout(side);
}

// Any non-zero byte is stored as 1, so a 5 comes back from GetData as 1. The array must hold 16
// bytes; with null the help id is still taken over.
void CPdlgSelLine::SetData(UINT helpId, const BYTE* types) {
    m_nHelpID = helpId;
    if (types)
        for (int i = 0; i < kTypes; ++i)
            m_abLType[size_t(i)] = types[i] ? 1 : 0;
}

void CPdlgSelLine::GetData(BYTE* types) const {
    if (!types) return;
    for (int i = 0; i < kTypes; ++i)
        types[i] = m_abLType[size_t(i)];
}

bool CPdlgSelLine::IsTypeOn(int type) const {
    if (type < 1 || type > kTypes) return false;
    // The rows count only once the list holds all 16; before that the stored flag answers.
    if (m_lstLType && m_lstLType->GetCount() == kTypes) return m_lstLType->GetCheck(type - 1) != 0;
    return m_abLType[size_t(type - 1)] != 0;
}

// Unlike a click on a row, this changes the flag at once as well as the row, so it does not wait
// for OnOK.
void CPdlgSelLine::SetTypeOn(int type, bool on) {
    if (type < 1 || type > kTypes) return;
    m_abLType[size_t(type - 1)] = on ? 1 : 0;
    if (m_lstLType && m_lstLType->GetCount() == kTypes) m_lstLType->SetCheck(type - 1, on ? 1 : 0);
}

BOOL CPdlgSelLine::OnInitDialog() {
    CqnDialogAw::OnInitDialog();
    if (m_lstLType) {
        m_lstLType->InitLineStyle(kTypes, FALSE);
        // Rows are line types 1-16; their samples are the styles 0-15.
    }
    UpdateData(FALSE);
    // Follows InitLineStyle because InitData sets checks only on rows the list already has.
    InitData();
    return TRUE;
}

void CPdlgSelLine::InitData() {
    if (!m_lstLType) return;
    for (int i = 0; i < kTypes && i < m_lstLType->GetCount(); ++i)
        m_lstLType->SetCheck(i, m_abLType[size_t(i)] ? 1 : 0);
}

void CPdlgSelLine::checkAll(int check) {
    if (!m_lstLType) return;
    for (int i = 0; i < m_lstLType->GetCount(); ++i) m_lstLType->SetCheck(i, check);
}

void CPdlgSelLine::OnButtonAllon() { checkAll(1); }

void CPdlgSelLine::OnButtonAlloff() { checkAll(0); }

void CPdlgSelLine::OnOK() {
    // Both tests come before the copy, so a refused OK leaves the flags as they were.
    if (IsQnControlInputError()) return;
    if (!UpdateData(TRUE)) return;
    if (m_lstLType)
        for (int i = 0; i < kTypes && i < m_lstLType->GetCount(); ++i)
            m_abLType[size_t(i)] = m_lstLType->GetCheck(i) ? 1 : 0;
    EndDialog(IDOK);
}

BOOL CPdlgSelLine::OnCommand(UINT id, UINT code, QWidget* control) {
    // Only the two All buttons are handled here; OK, cancel and help fall through to the base
    // dialog.
    if (code == BN_CLICKED) {
        if (id == UINT(IDC_ALLON)) {
            OnButtonAllon();
            return TRUE;
        }
        if (id == UINT(IDC_ALLOFF)) {
            OnButtonAlloff();
            return TRUE;
        }
    }
    return CqnDialogAw::OnCommand(id, code, control);
}
