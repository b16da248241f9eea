#include "ui/dialogs/sel_attr_dialog.h"

#include "ui/dialogs/dlg_buttons.h"
#include "ui/kit/win_msg.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <vector>

CPdlgSelAttr::CPdlgSelAttr(QWidget* parent)
    : CqnDialogAw(IDD, parent), CFiltAttrForm(static_cast<CqnDlgBase&>(*this)) {}

CPdlgSelAttr::~CPdlgSelAttr() = default;

void CPdlgSelAttr::BuildTemplate() {
    setWindowTitle(QStringLiteral(u"図形特性フィルタ"));
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    buildForm(this, left);
    top->addLayout(left, 1);
    auto* side = new QVBoxLayout;
    tvui::AddDlgButtons(this, side,
                        {{IDOK, u"ＯＫ"}, {IDCANCEL, u"ｷｬﾝｾﾙ"}, {IDHELP, u"ﾍﾙﾌﾟ(&H)"}, {IDC_SIMILAR, u"同様選択(&D)"},
                         {IDC_ALLON, u"全ON(&V)"}, {IDC_ALLOFF, u"全OFF(&W)"}},
                        IDOK);
    side->addStretch(1);
    top->addLayout(side);
}

CCheckListBox* CPdlgSelAttr::GetKindList() const { return m_lstKind; }
CkCheckboxListCtrl* CPdlgSelAttr::GetColorList() const { return m_lstColor; }
CkCheckboxListCtrl* CPdlgSelAttr::GetPenList() const { return m_lstPen; }
CkCheckboxListCtrl* CPdlgSelAttr::GetLTypeList() const { return m_lstLType; }

int CPdlgSelAttr::ColorFlagOfRow(int row) const {
    const std::vector<int> flags = tvfilt::colourRowFlags(m_abColorUsed);
    return row >= 0 && size_t(row) < flags.size() ? flags[size_t(row)] : -1;
}

void CPdlgSelAttr::DoDataExchange(CDataExchange* pDX) {
    CqnDialogAw::DoDataExchange(pDX);
    exchange(pDX);
}

BOOL CPdlgSelAttr::OnInitDialog() {
    CqnDialogAw::OnInitDialog();
    initForm();
    // A plain dialog's lists: a double click toggles the row's check.
    for (tvfilt::CFiltCheckList* list : {m_lstKind, m_lstColor, m_lstPen, m_lstLType}) list->SetNoDblClkToggle(FALSE);
    UpdateData(FALSE);
    InitData();
    return TRUE;
}

void CPdlgSelAttr::InitData() { loadRecord(); }

void CPdlgSelAttr::OnSelChangeObj() { keepGuide(m_lstKind, m_nSimKind); }
void CPdlgSelAttr::OnSelChangeColor() { keepGuide(m_lstColor, m_nSimColor); }
void CPdlgSelAttr::OnSelChangePen() { keepGuide(m_lstPen, m_nSimPen); }
void CPdlgSelAttr::OnSelChangeLine() { keepGuide(m_lstLType, m_nSimLType); }

void CPdlgSelAttr::OnButtonAllon() { setAll(1); }
void CPdlgSelAttr::OnButtonAlloff() { setAll(0); }
void CPdlgSelAttr::OnButtonSelSimilar() { selectSimilar(); }
void CPdlgSelAttr::OnCheckLayer() { checkLayer(); }
void CPdlgSelAttr::OnCheckGroup() { checkGroup(); }

void CPdlgSelAttr::OnOK() {
    if (storeRecord()) EndDialog(IDOK);
}

BOOL CPdlgSelAttr::OnCommand(UINT id, UINT code, QWidget* control) {
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_ALLON: OnButtonAllon(); return TRUE;
        case IDC_ALLOFF: OnButtonAlloff(); return TRUE;
        case IDC_SIMILAR: OnButtonSelSimilar(); return TRUE;
        case IDC_LAYER_ON: OnCheckLayer(); return TRUE;
        case IDC_GROUP_ON: OnCheckGroup(); return TRUE;
        default: break;
        }
    }
    return CqnDialogAw::OnCommand(id, code, control);
}
