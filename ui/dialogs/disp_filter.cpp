/*
 * Shows a display filter record as four check lists and a virtual-element switch, and writes the
 * choices back on OK. BuildTemplate makes the controls; OnInitDialog fills the lists first and
 * loads the record second, since a check needs an existing row. The list work is done by the
 * tvfilt functions. Fill, load and store must get the same used-colour map, because it decides
 * which colour a row stands for.
 */
#include "ui/dialogs/disp_filter.h"

#include "db/core/filter_state.h"
#include "ui/dialogs/filter_sheet.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/win_msg.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using tvfilt::CFiltCheckList;

CDlgDispFilter::CDlgDispFilter(QWidget* parent) : CqnDialog(IDD, parent) {}

CDlgDispFilter::~CDlgDispFilter() = default;

void CDlgDispFilter::BuildTemplate() {
    setWindowTitle(QStringLiteral(u"表示・非表示"));
    auto* top = new QVBoxLayout(this);
    auto* lists = new QGridLayout;
    top->addLayout(lists);
    auto addList = [&](int col, UINT labelId, const char16_t* label, UINT listId, DWORD style, int width) {
        return tvfilt::addListColumn(this, lists, col, labelId, QString::fromUtf16(label), listId, style, {width, 220});
    };
    m_lstKind = addList(0, IDC_KIND_LABEL, u"図形要素(&F)：", IDC_KIND, LBS_HASSTRINGS, 130);
    m_lstColor = addList(1, IDC_COLOR_LABEL, u"色(&I)：", IDC_COLOR, LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 110);
    m_lstPen = addList(2, IDC_PEN_LABEL, u"ﾍﾟﾝ番号(&P)：", IDC_PEN, LBS_HASSTRINGS, 80);
    m_lstLType = addList(3, IDC_LTYPE_LABEL, u"線種(&Y)：", IDC_LTYPE, LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 190);

    auto* row = new QHBoxLayout;
    top->addLayout(row);
    auto* virt = new QCheckBox(QStringLiteral(u"仮想要素(&M)"), this);
    tvui::SetDlgCtrlID(virt, IDC_VIRTUAL);
    row->addWidget(virt);
    row->addStretch(1);
    const std::pair<UINT, const char16_t*> buttons[] = {{IDC_ALL, u"全表示(&D)"},
                                                        {IDC_NONE, u"全非表示(&B)"},
                                                        {IDOK, u"OK"},
                                                        {IDCANCEL, u"ｷｬﾝｾﾙ"},
                                                        {IDHELP, u"ﾍﾙﾌﾟ(&H)"}};
    for (const auto& [id, text] : buttons) {
        auto* b = new QPushButton(QString::fromUtf16(text), this);
        tvui::SetDlgCtrlID(b, int(id));
        // Qt turns autoDefault on for push buttons in a QDialog, and Enter would then press
        // whichever button has the focus.
        b->setAutoDefault(false);
        row->addWidget(b);
    }
}

void CDlgDispFilter::DoDataExchange(CDataExchange* pDX) { DDX_Check(pDX, IDC_VIRTUAL, m_bVirtual); }

BOOL CDlgDispFilter::OnInitDialog() {
    CqnDialog::OnInitDialog();
    tvfilt::fillLists(m_abColorUsed, m_lstKind, m_lstColor, m_lstPen, m_lstLType);
    // Without a record the dialog still opens, but nothing is loaded and OK stores nothing.
    if (m_pFilter) {
        tvfilt::loadLists(*m_pFilter, m_abColorUsed, m_lstKind, m_lstColor, m_lstPen, m_lstLType);
        m_bVirtual = m_pFilter->m_byCLine ? 1 : 0;
    }
    UpdateData(FALSE);
    return TRUE;
}

void CDlgDispFilter::OnOK() {
    // A failed exchange keeps the dialog open, before the first write to the record.
    if (!UpdateData(TRUE)) return;
    if (m_pFilter) {
        // Colours without a row (unused palette colours) keep their flags.
        tvfilt::storeLists(*m_pFilter, m_abColorUsed, m_lstKind, m_lstColor, m_lstPen, m_lstLType);
        m_pFilter->m_byCLine = m_bVirtual ? 1 : 0;
    }
    EndDialog(IDOK);
}

// Changes the controls only; the record follows in OnOK, so Cancel still undoes an all-on or
// all-off.
void CDlgDispFilter::setAll(int check) {
    for (CFiltCheckList* l : {m_lstKind, m_lstColor, m_lstPen, m_lstLType}) l->SetAllChecks(check);
    if (auto* b = qobject_cast<QAbstractButton*>(GetDlgItem(IDC_VIRTUAL))) b->setChecked(check != 0);
}

void CDlgDispFilter::OnBnOpdpDpall() { setAll(1); }
void CDlgDispFilter::OnBnOpdpDpno() { setAll(0); }

namespace {
// A mixed list goes to all on first: with 19 of 20 rows checked a click checks the last one, and
// the next click clears all 20.
void toggleAll(CFiltCheckList* l) { l->SetAllChecks(l->AllChecked() ? 0 : 1); }
} // namespace

void CDlgDispFilter::OnStnClickEntKind() { toggleAll(m_lstKind); }
void CDlgDispFilter::OnStnClickColor() { toggleAll(m_lstColor); }
void CDlgDispFilter::OnStnClickPen() { toggleAll(m_lstPen); }
void CDlgDispFilter::OnStnClickLine() { toggleAll(m_lstLType); }

// The list labels act as buttons here: a click on one toggles its whole list. OK, Cancel and Help
// are not in the switch and go on to the base class.
BOOL CDlgDispFilter::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (!cmdUI && code == int(BN_CLICKED)) {
        switch (id) {
        case IDC_ALL: OnBnOpdpDpall(); return TRUE;
        case IDC_NONE: OnBnOpdpDpno(); return TRUE;
        case IDC_KIND_LABEL: OnStnClickEntKind(); return TRUE;
        case IDC_COLOR_LABEL: OnStnClickColor(); return TRUE;
        case IDC_PEN_LABEL: OnStnClickPen(); return TRUE;
        case IDC_LTYPE_LABEL: OnStnClickLine(); return TRUE;
        default: break;
        }
    }
    return CqnDialog::OnCmdMsg(id, code, cmdUI);
}
