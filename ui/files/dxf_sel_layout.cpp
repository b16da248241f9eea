/*
 * Lets the user tick names in a list and hands the ticked ones back in the member that brought
 * them in. The caller fills m_aLayoutNames before DoModal, OnInitDialog copies it to the list, and
 * OnOK replaces it with the ticked rows. The list is used without a null test, so BuildTemplate
 * has to run first. IDCANCEL leaves all the names in place, so a caller must go by the result.
 */
#include "ui/files/dxf_sel_layout.h"

#include "ui/kit/check_list.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/win_msg.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

CDlgDxfSelLayout::TestAnswer& layoutTestAnswer() {
    static CDlgDxfSelLayout::TestAnswer answer;
    return answer;
}

} // namespace

CDlgDxfSelLayout::CDlgDxfSelLayout(QWidget* parent) : CqnDialog(IDD, parent) {
    setWindowTitle(QStringLiteral(u"レイアウト設定"));
}

CDlgDxfSelLayout::~CDlgDxfSelLayout() = default;

void CDlgDxfSelLayout::ckSetTestAnswer(TestAnswer answer) { layoutTestAnswer() = std::move(answer); }

int CDlgDxfSelLayout::DoModal() {
    // Asked before the test for an empty list, so a test answer is also called when there are no
    // names.
    if (layoutTestAnswer()) return layoutTestAnswer()(*this);
    if (m_aLayoutNames.isEmpty()) return 0;
    return CqnDialog::DoModal();
}

void CDlgDxfSelLayout::BuildTemplate() {
    auto* top = new QHBoxLayout(this);
    m_pList = new CkCheckboxListCtrl(this);
    m_pList->Create(WS_VISIBLE, CRect(0, 0, 220, 160), this, IDC_LIST);
    m_pList->setMinimumSize(220, 160);
    top->addWidget(m_pList, 1);
    auto* side = new QVBoxLayout;
    const std::pair<int, const char16_t*> buttons[] = {{IDOK, u"OK"},
                                                       {IDCANCEL, u"モデル空間"},
                                                       {IDC_ALL, u"全選択(&S)"},
                                                       {IDC_NONE, u"全解除(&C)"},
                                                       {IDC_HELP9, u"ﾍﾙﾌﾟ"}};
    for (const auto& [id, caption] : buttons) {
        auto* b = new QPushButton(QString::fromUtf16(caption), this);
        // Without this a focused button would take the Enter key from OK.
        b->setAutoDefault(false);
        b->setDefault(id == IDOK);
        tvui::SetDlgCtrlID(b, id);
        side->addWidget(b);
    }
    side->addStretch(1);
    top->addLayout(side);
}

BOOL CDlgDxfSelLayout::OnInitDialog() {
    m_pList->ResetContent();
    for (const QString& name : m_aLayoutNames) m_pList->SetCheck(m_pList->AddString(name), 0);
    m_pList->SetNoDblClkToggle(TRUE);
    return CqnDialog::OnInitDialog();
}

void CDlgDxfSelLayout::checkAll(int check) {
    for (int i = 0; i < m_pList->GetCount(); ++i) m_pList->SetCheck(i, check);
}

BOOL CDlgDxfSelLayout::OnCommand(UINT id, UINT code, QWidget* control) {
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_ALL: checkAll(1); return TRUE;
        case IDC_NONE: checkAll(0); return TRUE;
        case IDC_HELP9: OnHelp(); return TRUE;
        default: break;
        }
    }
    return CqnDialog::OnCommand(id, code, control);
}

void CDlgDxfSelLayout::OnOK() {
    // With A, B and C listed and A and C ticked, the names become A, C. With nothing ticked they
    // become empty and the result is still IDOK.
    QStringList chosen;
    for (int i = 0; i < m_pList->GetCount(); ++i)
        if (m_pList->GetCheck(i)) chosen.push_back(m_pList->GetText(i));
    m_aLayoutNames = chosen;
    EndDialog(IDOK);
}
