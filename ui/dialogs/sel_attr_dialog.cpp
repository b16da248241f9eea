/*
 * Runs the attribute filter as a dialog of its own by joining a dialog base with a form base that
 * does the filter work. The form builds the left column, exchanges the control values, sets up the
 * lists and writes the record; the dialog adds the window, the button column and the end of the
 * modal run.
 */
#include "ui/dialogs/sel_attr_dialog.h"

#include "ui/dialogs/dlg_buttons.h"
#include "ui/kit/win_msg.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <vector>

// CqnDialogAw is the first base in the class, so it is already constructed when the form base
// receives the reference to this same object.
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

// The flag table is rebuilt from m_abColorUsed on each call, so the answer follows the map as it
// stands now.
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
    return TRUE;
}

void CPdlgSelAttr::OnOK() {
    if (storeRecord()) EndDialog(IDOK);
}

BOOL CPdlgSelAttr::OnCommand(UINT id, UINT code, QWidget* control) {
    // The form sees a click first; what it does not take, and every other notification, goes on to
    // the base dialog.
    if (code == BN_CLICKED && onFormClick(id)) return TRUE;
    return CqnDialogAw::OnCommand(id, code, control);
}
