/*
 * Builds the dialog for automatic dimensioning in code and keeps its controls enabled according to
 * the chosen kind and the master check boxes. Values pass between the members and the controls
 * through DoDataExchange, while the enable rules read the check boxes live and take the kind from
 * m_nKind. Command notifications arrive in OnCmdMsg, which stores a changed kind or direction
 * first and then applies the rules, an order the rules depend on. The start side list is rebuilt
 * whenever the direction changes, since its words differ between horizontal and vertical.
 */
#include "ui/dialogs/dim_auto_option_dialog.h"

#include "ui/kit/ctrl_id.h"
#include "ui/kit/qn_combo.h"
#include "ui/kit/win_msg.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The boxes that follow the IDC_EXIST master switch. IDC_EXCL_PARALLEL is left out because it also
// needs IDC_LINE_END to be checked and has its own rule in OptionCrossCheck.
constexpr int kExistKinds[] = {CPdlgDimAutoOption::IDC_LINE_END,    CPdlgDimAutoOption::IDC_ARC_END,
                               CPdlgDimAutoOption::IDC_POINT_ENT,   CPdlgDimAutoOption::IDC_SYMB_BASE,
                               CPdlgDimAutoOption::IDC_CIRC_CENTER, CPdlgDimAutoOption::IDC_HOLE_CENTER,
                               CPdlgDimAutoOption::IDC_ARC_CENTER};
// The boxes that follow the IDC_CROSS master switch. A new kind of intersection has to be added
// here as well as in BuildTemplate and DoDataExchange.
constexpr int kCrossKinds[] = {CPdlgDimAutoOption::IDC_LINE_LINE, CPdlgDimAutoOption::IDC_CIRC_CIRC,
                               CPdlgDimAutoOption::IDC_LINE_CIRC, CPdlgDimAutoOption::IDC_ROUND_CROSS};

// The order of the items is the index that DDX_CBIndex stores in the members, so items must not be
// reordered. The label is the combo's buddy, so the letter after & in its text moves the focus to
// the combo.
CqnComboBox* dimAutoCombo(QWidget* parent, QGridLayout* grid, int row, const char16_t* label, int id,
                      std::initializer_list<const char16_t*> items) {
    auto* l = new QLabel(QString::fromUtf16(label), parent);
    auto* c = new CqnComboBox(parent);
    c->ModifyStyle(CBS_TYPEMASK, CBS_DROPDOWNLIST);
    for (const char16_t* item : items) c->addItem(QString::fromUtf16(item));
    tvui::SetDlgCtrlID(c, id);
    l->setBuddy(c);
    grid->addWidget(l, row, 0);
    grid->addWidget(c, row, 1);
    return c;
}

QCheckBox* dimAutoCheck(QWidget* parent, QLayout* layout, int id, const char16_t* caption) {
    auto* c = new QCheckBox(QString::fromUtf16(caption), parent);
    tvui::SetDlgCtrlID(c, id);
    layout->addWidget(c);
    return c;
}

} // namespace

CPdlgDimAutoOption::CPdlgDimAutoOption(QWidget* parent) : CqnDialogAw(IDD, parent) { m_pAlignWnd = nullptr; }

void CPdlgDimAutoOption::BuildTemplate() {
    setWindowTitle(QStringLiteral(u"一括寸法の設定"));
    auto* top = new QVBoxLayout(this);
    auto* head = new QGridLayout;
    dimAutoCombo(this, head, 0, u"寸法種類(&K)：", IDC_KIND, {u"直列・並列", u"累進", u"金型", u"直径", u"半径"});
    dimAutoCombo(this, head, 1, u"測定方向(&V)：", IDC_DIR, {u"水平", u"垂直"});
    // These two words are for the horizontal direction; fillStartSide replaces them at opening to
    // suit m_nDir.
    dimAutoCombo(this, head, 2, u"開始位置(&S)：", IDC_START, {u"左", u"右"});
    // Kept by the template, not used.
    QComboBox* term = dimAutoCombo(this, head, 3, u"狭部端末記号(&M)：", IDC_TERM, {u"なし", u"矢", u"スラッシュ", u"丸", u"塗りつぶし"});
    // The helper returns just the combo, so its label is fetched from column 0 of the same grid
    // row.
    for (QWidget* w : {static_cast<QWidget*>(term), head->itemAtPosition(3, 0)->widget()}) {
        w->setVisible(false);
        w->setEnabled(false);
    }
    top->addLayout(head);

    auto* search = new QGroupBox(QStringLiteral(u"検索点"), this);
    auto* searchGrid = new QHBoxLayout(search);
    auto* exist = new QVBoxLayout;
    dimAutoCheck(search, exist, IDC_EXIST, u"既存点(&P)");
    dimAutoCheck(search, exist, IDC_LINE_END, u"直線の端点(&0)");
    dimAutoCheck(search, exist, IDC_ARC_END, u"円弧の端点(&1)");
    dimAutoCheck(search, exist, IDC_POINT_ENT, u"点要素(&2)");
    dimAutoCheck(search, exist, IDC_SYMB_BASE, u"シンボル基準点(&3)");
    dimAutoCheck(search, exist, IDC_HOLE_CENTER, u"穴記号の中心点(&4)");
    dimAutoCheck(search, exist, IDC_CIRC_CENTER, u"円の中心点(&5)");
    dimAutoCheck(search, exist, IDC_ARC_CENTER, u"円弧の中心点(&6)");
    dimAutoCheck(search, exist, IDC_EXCL_PARALLEL, u"測定方向と平行な直線の端点を除く(&7)");
    searchGrid->addLayout(exist);
    auto* cross = new QVBoxLayout;
    dimAutoCheck(search, cross, IDC_CROSS, u"交点(&Q)");
    dimAutoCheck(search, cross, IDC_LINE_LINE, u"直線同士の交点(&8)");
    dimAutoCheck(search, cross, IDC_CIRC_CIRC, u"円・円弧同士の交点(&9)");
    dimAutoCheck(search, cross, IDC_LINE_CIRC, u"直線と円・円弧との交点(&A)");
    dimAutoCheck(search, cross, IDC_ROUND_CROSS, u"角丸めの直線延長交点(&B)");
    cross->addStretch(1);
    searchGrid->addLayout(cross);
    top->addWidget(search);

    auto* perKind = new QGroupBox(QStringLiteral(u"寸法種類ごとの設定"), this);
    auto* perKindBox = new QVBoxLayout(perKind);
    dimAutoCheck(perKind, perKindBox, IDC_ALIGN, u"測定点位置を揃える(&R)");
    dimAutoCheck(perKind, perKindBox, IDC_ZERO_DIM, u"ゼロ寸法を記入する(&Z)");
    dimAutoCheck(perKind, perKindBox, IDC_MERGE, u"同サイズの寸法は一つにまとめる(&C)");
    top->addWidget(perKind);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    const std::pair<int, const char16_t*> buttons[] = {{IDOK, u"OK"}, {IDCANCEL, u"ｷｬﾝｾﾙ"}, {IDHELP, u"ﾍﾙﾌﾟ(&H)"}};
    for (const auto& [id, caption] : buttons) {
        auto* b = new QPushButton(QString::fromUtf16(caption), this);
        // Qt makes push buttons in a dialog auto-default, which would let a focused button take
        // over the Enter key; with that off, OK stays the default.
        b->setAutoDefault(false);
        b->setDefault(id == IDOK);
        tvui::SetDlgCtrlID(b, id);
        row->addWidget(b);
    }
    top->addLayout(row);
}

void CPdlgDimAutoOption::DoDataExchange(CDataExchange* pDX) {
    CqnDialogAw::DoDataExchange(pDX);
    DDX_CBIndex(pDX, IDC_DIR, m_nDir);
    DDX_CBIndex(pDX, IDC_KIND, m_nKind);
    DDX_CBIndex(pDX, IDC_START, m_nStartPos);
    const std::pair<int, int*> checks[] = {
        {IDC_LINE_END, &m_bLineEnd},       {IDC_CIRC_CENTER, &m_bCircCenter}, {IDC_HOLE_CENTER, &m_bHoleCenter},
        {IDC_SYMB_BASE, &m_bSymbBase},     {IDC_EXIST, &m_bExistPt},          {IDC_CROSS, &m_bCrossPt},
        {IDC_ROUND_CROSS, &m_bRoundCross}, {IDC_EXCL_PARALLEL, &m_bExclParallel}, {IDC_ALIGN, &m_bAlignPt},
        {IDC_ARC_END, &m_bArcEnd},         {IDC_POINT_ENT, &m_bPointEnt},     {IDC_ARC_CENTER, &m_bArcCenter},
        {IDC_LINE_LINE, &m_bLineLine},     {IDC_CIRC_CIRC, &m_bCircCirc},     {IDC_LINE_CIRC, &m_bLineCirc},
        {IDC_ZERO_DIM, &m_bZeroDim},       {IDC_MERGE, &m_bMergeSame}};
    for (const auto& [id, value] : checks) DDX_Check(pDX, id, *value);
}

// Reads the control itself and not the member, so the answer is current even before the next data
// exchange. An id without a control, or with one that is not a button, counts as unchecked.
bool CPdlgDimAutoOption::checked(int id) const {
    auto* b = qobject_cast<QAbstractButton*>(GetDlgItem(id));
    return b && b->isChecked();
}

// Clearing the list loses the selection, so each caller has to select an entry afterwards.
void CPdlgDimAutoOption::fillStartSide() {
    auto* c = qobject_cast<QComboBox*>(GetDlgItem(IDC_START));
    if (!c) return;
    c->clear();
    if (m_nDir == 1) {
        c->addItem(QStringLiteral(u"上"));
        c->addItem(QStringLiteral(u"下"));
    } else {
        c->addItem(QStringLiteral(u"左"));
        c->addItem(QStringLiteral(u"右"));
    }
}

BOOL CPdlgDimAutoOption::OnInitDialog() {
    CqnDialogAw::OnInitDialog();
    fillStartSide();
    // The exchange in the base call may have selected an entry in the old list, so the start
    // position is set again after the refill.
    SetDlgComboboxCurSel(UINT(IDC_START), m_nStartPos);
    EnableDlgItem(UINT(IDC_KIND), m_nLock == 0);
    EnableDlgItem(UINT(IDC_DIR), m_nLock == 0);
    if (m_nLock >= 2)
        for (int id : {IDC_ALIGN, IDC_LINE_END, IDC_CIRC_CENTER, IDC_HOLE_CENTER, IDC_SYMB_BASE, IDC_EXIST, IDC_CROSS,
                       IDC_ROUND_CROSS, IDC_EXCL_PARALLEL})
            EnableDlgItem(UINT(id), FALSE);
    // Merging applies to kind 3 (diameter) alone, and at opening also needs the caller's
    // permission; zero dimensions apply to kinds 1 and 2.
    EnableDlgItem(UINT(IDC_MERGE), (m_bAllowMerge && m_nKind == 3) ? TRUE : FALSE);
    EnableDlgItem(UINT(IDC_ZERO_DIM), (m_nKind == 1 || m_nKind == 2) ? TRUE : FALSE);
    OptionCrossCheck();
    return TRUE;
}

// Kinds 0 to 2 are the linear ones; for diameter and radius all search options go grey. Example:
// kind 1 with IDC_EXIST checked but IDC_LINE_END and IDC_CROSS unchecked enables the existing
// point boxes, and disables IDC_EXCL_PARALLEL and the intersection boxes. Check marks are left as
// they are, so they return when the kind changes back.
void CPdlgDimAutoOption::OptionCrossCheck() {
    const bool linear = m_nKind >= 0 && m_nKind <= 2;
    const bool exist = checked(IDC_EXIST);
    const bool cross = checked(IDC_CROSS);
    EnableDlgItem(UINT(IDC_EXIST), linear);
    EnableDlgItem(UINT(IDC_CROSS), linear);
    for (int id : kExistKinds) EnableDlgItem(UINT(id), linear && exist);
    EnableDlgItem(UINT(IDC_EXCL_PARALLEL), linear && exist && checked(IDC_LINE_END));
    for (int id : kCrossKinds) EnableDlgItem(UINT(id), linear && cross);
    EnableDlgItem(UINT(IDC_ZERO_DIM), m_nKind == 1 || m_nKind == 2);
    EnableDlgItem(UINT(IDC_START), linear);
    EnableDlgItem(UINT(IDC_ALIGN), linear);
    // A locked direction must stay disabled whatever the kind, so it is left untouched here when
    // m_nLock is set.
    if (m_nLock == 0) EnableDlgItem(UINT(IDC_DIR), linear);
}

void CPdlgDimAutoOption::OnSelchangeComboKind() {
    // The member has to be updated before OptionCrossCheck, which takes the kind from it.
    m_nKind = GetDlgComboboxCurSel(UINT(IDC_KIND));
    OptionCrossCheck();
    EnableDlgItem(UINT(IDC_MERGE), m_nKind == 3);
}

void CPdlgDimAutoOption::OnSelchangeComboDir() {
    m_nDir = GetDlgComboboxCurSel(UINT(IDC_DIR));
    fillStartSide();
    // The old index would now stand for another word, for example 1 would turn from right to
    // bottom, so the choice goes back to the first entry.
    m_nStartPos = 0;
    SetDlgComboboxCurSel(UINT(IDC_START), 0);
}

BOOL CPdlgDimAutoOption::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (!cmdUI) {
        if (int(id) == IDC_KIND && code == int(CBN_SELCHANGE)) {
            OnSelchangeComboKind();
            return TRUE;
        }
        if (int(id) == IDC_DIR && code == int(CBN_SELCHANGE)) {
            OnSelchangeComboDir();
            return TRUE;
        }
        // The three boxes named here have no others depending on them and need no new check. The
        // cast to QCheckBox lets clicks on OK, cancel and help go on to the base class.
        if (code == int(BN_CLICKED) && int(id) != IDC_ALIGN && int(id) != IDC_ZERO_DIM && int(id) != IDC_MERGE &&
            qobject_cast<QCheckBox*>(GetDlgItem(int(id)))) {
            OptionCrossCheck();
            return TRUE;
        }
    }
    return CqnDialogAw::OnCmdMsg(id, code, cmdUI);
}
