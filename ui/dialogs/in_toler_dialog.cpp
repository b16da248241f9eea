/*
 * Edits a geometric tolerance made of rows, each with a symbol, one or two values and up to three
 * datums, plus two comments shared by the rows. The work happens on m_work, a copy of the caller's
 * object: LoadRow moves one row into the dialog members, UpdateData moves members to and from the
 * controls, and StoreRow writes them back before another row is shown or OK ends the dialog. The
 * enabling methods read the members, so handlers call UpdateData(TRUE) first. The caller's object
 * is not written until OnOK.
 */
#include "ui/dialogs/in_toler_dialog.h"

#include "db/core/base.h"
#include "res/zil_res.h"
#include "ui/dialogs/tx_lead_dialog.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/ddx.h"
#include "ui/kit/or_btn_family.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/qn_edit_ml.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/stack_txt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>
#include <QVBoxLayout>

#include <iterator>

// Index into the symbol list, here 平行度公差, offered for a row that has no symbol yet. OnOK replaces
// it with the last symbol used, and being static it lasts for later dialogs.
int CDlgInToler::sm_nLastSymbol = 6;

namespace {

constexpr int kInTolSymbolCount = 14, kInTolSignCount = 3, kInTolFormCount = 6;

// Pictures and names run in parallel, and the position plus one is the code stored in a row.
// Positions 4 and 5, the two profile tolerances, are the ones that allow the all-around mark.
constexpr UINT kInTolSymbolBitmaps[kInTolSymbolCount] = {9134, 9135, 9136, 9137, 9138, 9139, 9140,
                                               9141, 9142, 9143, 9144, 9145, 9146, 9147};
constexpr const char16_t* kInTolSymbolNames[kInTolSymbolCount] = {
    u"真直度公差",     u"平面度公差", u"真円度公差", u"円筒度公差", u"線の輪郭度公差",
    u"面の輪郭度公差", u"平行度公差", u"直角度公差", u"傾斜度公差", u"位置度公差",
    u"同軸度公差",     u"対称度公差", u"円周振れ公差", u"全振れ公差"};
constexpr UINT kInTolSignBitmaps[kInTolSignCount] = {9148, 9149, 9150};
constexpr const char16_t* kInTolSignNames[kInTolSignCount] = {u"円記号", u"球記号", u"なし"};
// "なし" stands last on purpose: StoreRow passes a count one smaller to inTolCode, so that this
// entry falls outside the range and is stored as 0.
constexpr UINT kInTolFormBitmaps[kInTolFormCount] = {9151, 9152, 9153, 9154, 9156, 9150};
constexpr const char16_t* kInTolFormNames[kInTolFormCount] = {u"Ｍ", u"Ｌ", u"Ｓ", u"Ｐ", u"Ｆ", u"なし"};
// The modifier buttons: the value's, then per datum the letter's and the common letter's.
constexpr int kInTolFormIds[7] = {7086, 7088, 7090, 7092, 7094, 7096, 7098};

// Letters typed into a datum combo become upper case.
class InTolUpperCase : public QValidator {
public:
    using QValidator::QValidator;
    // Changes the text in place and accepts whatever is typed, so it converts without ever
    // rejecting input.
    State validate(QString& input, int&) const override {
        input = input.toUpper();
        return Acceptable;
    }
};

QStringList inTolNames(const char16_t* const* names, int count) {
    QStringList list;
    for (int i = 0; i < count; ++i) list << QString::fromUtf16(names[i]);
    return list;
}

// A picture list button in the old style without drop part, its entries set.
CorBtnBmpList* inTolBmpList(QWidget* parent, int id, int count, const UINT* bitmaps, const char16_t* const* names) {
    auto* b = new CorBtnBmpList(parent);
    tvui::SetDlgCtrlID(b, id);
    b->Enable2Part(FALSE);
    b->EnableOldStyle(TRUE);
    const QStringList texts = inTolNames(names, count);
    b->SetBitmap(count, bitmaps, texts.constData());
    b->setFixedSize(40, 26);
    // The button can be reached by Tab but takes no focus on a click, so an edit being typed in
    // keeps it.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

// A group box drawn behind a layout in the same cell of the grid (the controls are not its
// children, so that they keep their own ids and the box can be hidden alone).
QGroupBox* inTolGroup(QWidget* parent, QGridLayout* grid, const QString& title, int id, QLayout* inner, int row,
                    int col, int rowSpan = 1, int colSpan = 1) {
    auto* box = new QGroupBox(title, parent);
    if (id) tvui::SetDlgCtrlID(box, id);
    box->lower();
    // The larger top margin leaves room for the title of the box, which does not manage this
    // layout itself.
    inner->setContentsMargins(8, 20, 8, 6);
    grid->addWidget(box, row, col, rowSpan, colSpan);
    grid->addLayout(inner, row, col, rowSpan, colSpan);
    return box;
}

// List positions count from 0 and stored codes from 1, with 0 for unset. Position 4 becomes 5;
// position -1, or one at or past count, becomes 0.
int inTolCode(int index, int count) { return (index >= 0 && index < count) ? index + 1 : 0; }

// The picture list's index exchanged as a combo's.
void inTolExchangeBmp(CDataExchange* pDX, CorBtnBmpList* button, int& index) {
    if (!button) return;
    // Saving reads the button's position into the member, loading sends the member to the button.
    if (pDX->IsSaving())
        index = button->GetCurSel();
    else
        tvui::SendMessage(button, CB_SETCURSEL, WPARAM(index));
}

} // namespace

CDlgInToler::CDlgInToler(QWidget*) : CqnDialog(IDD, nullptr) {}

void CDlgInToler::BuildTemplate() {
    setWindowTitle(QStringLiteral(u"幾何公差"));
    // The grid has four columns. Row 0 holds the row chooser and the all-around mark, row 1 symbol
    // and values, rows 2 and 3 the datums, row 4 the comments and row 5 the buttons.
    auto* grid = new QGridLayout(this);

    // Row chooser, two values, all around.
    auto* rowBox = new QHBoxLayout;
    auto* rowLabel = new QLabel(QStringLiteral(u"段数"), this);
    tvui::SetDlgCtrlID(rowLabel, IDC_ROW_LABEL);
    rowBox->addWidget(rowLabel);
    m_cbRow = new QComboBox(this);
    tvui::SetDlgCtrlID(m_cbRow, IDC_ROW);
    rowBox->addWidget(m_cbRow);
    auto* two = new QCheckBox(QStringLiteral(u"２種の公差"), this);
    tvui::SetDlgCtrlID(two, IDC_TWO_VALUES);
    rowBox->addWidget(two);
    rowBox->addStretch(1);
    grid->addLayout(rowBox, 0, 0, 1, 2);
    auto* allBox = new QHBoxLayout;
    auto* all = new QCheckBox(QStringLiteral(u"全周"), this);
    tvui::SetDlgCtrlID(all, IDC_ALLROUND);
    allBox->addWidget(all);
    inTolGroup(this, grid, QStringLiteral(u"輪郭度記号"), IDC_GROUP_ALLROUND, allBox, 0, 2, 1, 2);

    // Symbol and value(s).
    auto* symBox = new QHBoxLayout;
    m_btnSymbol = inTolBmpList(this, IDC_SYMBOL, kInTolSymbolCount, kInTolSymbolBitmaps, kInTolSymbolNames);
    symBox->addWidget(m_btnSymbol);
    inTolGroup(this, grid, QStringLiteral(u"記号"), 0, symBox, 1, 0);

    auto* valueBox = new QHBoxLayout;
    m_btnSign = inTolBmpList(this, IDC_SIGN, kInTolSignCount, kInTolSignBitmaps, kInTolSignNames);
    valueBox->addWidget(m_btnSign);
    auto* values = new QVBoxLayout;
    // All three edits exist at once: one for a single value and two for the pair. UpdateValueCtrls
    // decides which of them show, together with the matching group box.
    const std::pair<int, int> edits[] = {{IDC_VALUE, 0}, {IDC_VALUE1, 1}, {IDC_VALUE2, 2}};
    for (const auto& [id, slot] : edits) {
        auto* e = new QLineEdit(this);
        tvui::SetDlgCtrlID(e, id);
        e->setMinimumWidth(80);
        values->addWidget(e);
    }
    valueBox->addLayout(values, 1);
    m_btnForm[0] = inTolBmpList(this, kInTolFormIds[0], kInTolFormCount, kInTolFormBitmaps, kInTolFormNames);
    valueBox->addWidget(m_btnForm[0]);
    inTolGroup(this, grid, QStringLiteral(u"公差"), IDC_GROUP_VALUE, valueBox, 1, 1, 1, 3);
    // The taller box for two values stands in the same cell.
    auto* tall = new QGroupBox(QStringLiteral(u"公差"), this);
    tvui::SetDlgCtrlID(tall, IDC_GROUP_VALUES);
    tall->lower();
    grid->addWidget(tall, 1, 1, 1, 3);

    // Datums 1-3.
    auto* upper = new InTolUpperCase(this);
    const int groupIds[3] = {0, IDC_DATUM2_GROUP, IDC_DATUM3_GROUP};
    const int commonLabelIds[3] = {0, IDC_DATUM2_COMMON_LABEL, IDC_DATUM3_COMMON_LABEL};
    // Part 0 is the datum letter and part 1 its common letter, each followed by its modifier
    // button, so kDatumIds[d] holds letter, modifier, common letter, common modifier.
    for (int d = 0; d < 3; ++d) {
        auto* box = new QGridLayout;
        for (int part = 0; part < 2; ++part) {
            auto* combo = new QComboBox(this);
            combo->setEditable(true);
            // Typed letters stay out of the drop-down list, which holds just the drawing's own
            // letters.
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->lineEdit()->setValidator(upper);
            combo->setMinimumWidth(48);
            tvui::SetDlgCtrlID(combo, kDatumIds[d][part * 2]);
            auto* form = inTolBmpList(this, kDatumIds[d][part * 2 + 1], kInTolFormCount, kInTolFormBitmaps, kInTolFormNames);
            // Entry 0 belongs to the value, so the datum buttons start at 1: the common letter of
            // the second datum (d = 1, part = 1) has entry 4.
            m_btnForm[1 + d * 2 + part] = form;
            if (part == 1) {
                box->addWidget(new QLabel(QStringLiteral(u"－"), this), 0, 2);
                auto* common = new QLabel(QStringLiteral(u"共通ﾃﾞｰﾀﾑ"), this);
                if (commonLabelIds[d]) tvui::SetDlgCtrlID(common, commonLabelIds[d]);
                box->addWidget(common, 1, 3, 1, 2);
            }
            box->addWidget(combo, 0, part * 3);
            box->addWidget(form, 0, part * 3 + 1);
        }
        // Datums 1 and 2 share grid row 2, at columns 0 and 2; datum 3 (d = 2) goes to row 3,
        // column 0.
        inTolGroup(this, grid, QStringLiteral(u"ﾃﾞｰﾀﾑ%1").arg(d + 1), groupIds[d], box, 2 + d / 2, (d % 2) * 2, 1, 2);
    }

    // Comments.
    for (int c = 0; c < 2; ++c) {
        auto* box = new QHBoxLayout;
        auto* edit = new CqnEditML(this);
        tvui::SetDlgCtrlID(edit, c == 0 ? IDC_CMT1 : IDC_CMT2);
        edit->setMinimumHeight(44);
        edit->setMaximumHeight(60);
        m_edCmt[c] = edit;
        box->addWidget(edit, 1);
        auto* button = new QPushButton(QStringLiteral(u"文字編集"), this);
        button->setAutoDefault(false);
        tvui::SetDlgCtrlID(button, c == 0 ? IDC_CMT1_EDIT : IDC_CMT2_EDIT);
        box->addWidget(button, 0, Qt::AlignTop);
        inTolGroup(this, grid, QString::fromUtf16(c == 0 ? u"上ｺﾒﾝﾄ" : u"下ｺﾒﾝﾄ"), 0, box, 4, c * 2, 1, 2);
    }

    // OK, delete row, Cancel, Help.
    QHBoxLayout* buttons = _kAddDlgStandardButtons(this);
    auto* del = new QPushButton(QStringLiteral(u"段の削除"), this);
    del->setAutoDefault(false);
    tvui::SetDlgCtrlID(del, IDC_DELETE_ROW);
    buttons->insertWidget(2, del);
    grid->addLayout(buttons, 5, 0, 1, 4);
    // The group boxes stay beneath the controls drawn over them.
    for (QGroupBox* box : findChildren<QGroupBox*>()) box->lower();
}

void CDlgInToler::DoDataExchange(CDataExchange* pDX) {
    CqnDialog::DoDataExchange(pDX);
    // The exchange fills m_nRowSel, not m_nCurRow. The two differ while a newly picked row has not
    // been loaded, and OnSelchangeRow relies on that.
    DDX_CBIndex(pDX, IDC_ROW, m_nRowSel);
    DDX_Check(pDX, IDC_TWO_VALUES, m_bTwoValues);
    DDX_Check(pDX, IDC_ALLROUND, m_bAllRound);
    inTolExchangeBmp(pDX, m_btnSymbol, m_nSymbol);
    inTolExchangeBmp(pDX, m_btnSign, m_nSign);
    inTolExchangeBmp(pDX, m_btnForm[0], m_nForm);
    DDX_Text(pDX, IDC_VALUE, m_strValue);
    DDX_Text(pDX, IDC_VALUE1, m_strValue1);
    DDX_Text(pDX, IDC_VALUE2, m_strValue2);
    DDX_Text(pDX, IDC_CMT1, m_strCmt1);
    DDX_Text(pDX, IDC_CMT2, m_strCmt2);
    // The button indices mirror BuildTemplate: 1, 3 and 5 for the letters, 2, 4 and 6 for the
    // common letters.
    for (int d = 0; d < 3; ++d) {
        DDX_Text(pDX, kDatumIds[d][0], m_strDatum[d]);
        inTolExchangeBmp(pDX, m_btnForm[1 + d * 2], m_nDatumForm[d]);
        DDX_Text(pDX, kDatumIds[d][2], m_strCommon[d]);
        inTolExchangeBmp(pDX, m_btnForm[2 + d * 2], m_nCommonForm[d]);
    }
}

BOOL CDlgInToler::OnInitDialog() {
    CqnDialog::OnInitDialog();
    if (m_nMode == 2) setWindowTitle(QStringLiteral(u"幾何公差編集"));
    for (CqnEditML* e : m_edCmt) e->ModifyAttr(0, QNEDIT_ENTER | QNEDIT_COLOR);
    // From here on the rows are edited in m_work, so cancelling leaves the caller's object alone.
    if (m_pTolerD) m_pTolerD->_ckCopyD(m_work);

    // The drawing's datum letters, the last collected first.
    if (m_pZlBase) {
        QStringList letters;
        QString work, label;
        // Qt selects the first item added to an empty combo, which would show a letter the row
        // does not have. LoadRow and the UpdateData(FALSE) at the end put the row's own letters in
        // place.
        m_pZlBase->coGetDatumList(2, letters, work, label, 1);
        for (int d = 0; d < 3; ++d)
            for (int part = 0; part < 2; ++part)
                if (auto* combo = dynamic_cast<QComboBox*>(GetDlgItem(kDatumIds[d][part * 2])))
                    for (auto it = letters.crbegin(); it != letters.crend(); ++it) combo->addItem(*it);
    }

    m_strCmt1 = m_work.m_strCmt1;
    m_strCmt2 = m_work.m_strCmt2;
    m_nCurRow = m_nRowSel = 0;
    LoadRow(0);
    // Mode 2 edits an existing tolerance. In other modes the row list stays empty and its controls
    // are hidden, so work stays on row 0.
    const bool edit = m_nMode == 2;
    if (edit)
        for (int i = 1, n = m_work.coGetRowCn(); i <= n; ++i) m_cbRow->addItem(QString::asprintf("%d", i));
    for (int id : {IDC_ROW_LABEL, IDC_ROW, IDC_DELETE_ROW})
        if (QWidget* w = GetDlgItem(id)) w->setVisible(edit);
    UpdateEnable();
    UpdateData(FALSE);
    return TRUE;
}

void CDlgInToler::LoadRow(int row) {
    const _CMbTolerD* r = m_work.rowMbTolerD(row);
    if (!r) return;
    m_bTwoValues = r->coIsDblVal();
    // Stored codes count from 1. A row with code 5 shows position 4; code 0 means that no symbol
    // was chosen yet.
    m_nSymbol = r->m_bySymCode ? int(r->m_bySymCode) - 1 : sm_nLastSymbol;
    m_nSign = r->m_bySyCirc ? int(r->m_bySyCirc) - 1 : kSignNone;
    // The mark is dropped for symbols that do not allow it, so the check box never shows a
    // leftover from the row.
    m_bAllRound = (m_nSymbol == 4 || m_nSymbol == 5) ? r->coIsOutAll() : 0;
    // The hidden value edits take this row's texts too, so that no other row's value shows when
    // the second value is switched on.
    m_strValue1 = r->m_strVal;
    m_strValue2 = r->m_strVal2;
    // With two values the single edit is hidden and may keep an older text; OnTwoValues overwrites
    // it from the first value before it is shown.
    if (!m_bTwoValues) m_strValue = r->m_strVal;
    m_nForm = r->m_byForm ? int(r->m_byForm) - 1 : kFormNone;
    for (int d = 0; d < 3; ++d) {
        // Clearing comes before the count test, so datums that this row lacks do not keep the
        // texts and modifiers of the row shown before.
        m_strDatum[d].clear();
        m_strCommon[d].clear();
        m_nDatumForm[d] = m_nCommonForm[d] = kFormNone;
        if (d >= r->coGetDtmCn()) continue;
        const _CMrDatum& dtm = r->m_dtm.GetAt(d);
        m_strDatum[d] = dtm.m_str;
        m_nDatumForm[d] = dtm.m_byForm ? int(dtm.m_byForm) - 1 : kFormNone;
        if (const _CMtDatum* com = dtm.thisDatumCom()) {
            m_strCommon[d] = com->m_str;
            m_nCommonForm[d] = com->m_byForm ? int(com->m_byForm) - 1 : kFormNone;
        }
    }
}

void CDlgInToler::StoreRow(int row) {
    _CMbTolerD* r = m_work.rowMbTolerD(row);
    if (!r) return;
    // Writes the members as they are now, so the caller has to run UpdateData(TRUE) first or
    // recent input is lost.
    r->m_bySymCode = BYTE(inTolCode(m_nSymbol, kInTolSymbolCount));
    // "None" keeps an unset sign unset: both draw nothing, and an untouched row stays equal.
    if (m_nSign != kSignNone || r->m_bySyCirc != 0) r->m_bySyCirc = BYTE(inTolCode(m_nSign, kInTolSignCount));
    r->coSetDblVal(m_bTwoValues);
    // The check box keeps its tick when the symbol changes and it is merely disabled, so the
    // symbol is tested again here.
    r->coSetOutAll((m_nSymbol == 4 || m_nSymbol == 5) && m_bAllRound);
    if (m_bTwoValues) {
        r->m_strVal = m_strValue1;
        r->m_strVal2 = m_strValue2;
    } else {
        r->m_strVal = m_strValue;
    }
    r->m_byForm = BYTE(inTolCode(m_nForm, kInTolFormCount - 1));
    // The datums must be contiguous, so counting stops at the first empty letter: with A, empty
    // and C the count is 1 and C is not stored.
    const int count = m_strDatum[0].isEmpty() ? 0 : m_strDatum[1].isEmpty() ? 1 : m_strDatum[2].isEmpty() ? 2 : 3;
    // The list is rebuilt from scratch, since the number of datums may have shrunk.
    r->m_dtm.RemoveAll();
    for (int d = 0; d < count; ++d) {
        _CMrDatum dtm;
        dtm.ckSetDatum(m_strDatum[d], BYTE(inTolCode(m_nDatumForm[d], kInTolFormCount - 1)), m_strCommon[d],
                       BYTE(inTolCode(m_nCommonForm[d], kInTolFormCount - 1)));
        r->m_dtm.Add(dtm);
    }
}

void CDlgInToler::Enable(int id, BOOL on) {
    if (QWidget* w = GetDlgItem(id)) w->setEnabled(on != 0);
}

void CDlgInToler::UpdateValueCtrls() {
    const bool two = m_bTwoValues != 0;
    for (int id : {IDC_GROUP_VALUES, IDC_VALUE1, IDC_VALUE2})
        if (QWidget* w = GetDlgItem(id)) w->setVisible(two);
    for (int id : {IDC_GROUP_VALUE, IDC_VALUE})
        if (QWidget* w = GetDlgItem(id)) w->setVisible(!two);
}

BOOL CDlgInToler::IsDatumFilled(int d) const {
    // A modifier other than the last entry, "なし", counts as filled even without a letter.
    return (!m_strDatum[d].isEmpty() || (m_nDatumForm[d] >= 0 && m_nDatumForm[d] < kFormNone)) ? TRUE : FALSE;
}

void CDlgInToler::UpdateDatumEnable() {
    // Each datum depends on the one before it, so emptying the first disables all that follows
    // even if the second is still filled. With just the first filled, its common letter and the
    // second datum's letter are enabled, while the second's common part and the third datum are
    // not.
    const BOOL one = IsDatumFilled(0), two = one && IsDatumFilled(1), three = two && IsDatumFilled(2);
    for (int id : {kDatumIds[0][2], kDatumIds[0][3], kDatumIds[1][0], kDatumIds[1][1]}) Enable(id, one);
    for (int id : {IDC_DATUM2_COMMON_LABEL, kDatumIds[1][2], kDatumIds[1][3], kDatumIds[2][0], kDatumIds[2][1]})
        Enable(id, two);
    for (int id : {IDC_DATUM3_COMMON_LABEL, kDatumIds[2][2], kDatumIds[2][3]}) Enable(id, three);
}

void CDlgInToler::UpdateAllRoundEnable() {
    const BOOL on = (m_nSymbol == 4 || m_nSymbol == 5) ? TRUE : FALSE;
    Enable(IDC_GROUP_ALLROUND, on);
    Enable(IDC_ALLROUND, on);
}

void CDlgInToler::UpdateOkEnable() {
    // The current row is judged by the members, because its copy in m_work is out of date until
    // StoreRow runs. The other rows were stored when they were left, so they can be asked
    // directly.
    BOOL ok = (m_nSymbol >= 0 && m_nSymbol < kInTolSymbolCount) ? TRUE : FALSE;
    if (ok) ok = m_bTwoValues ? (!m_strValue1.isEmpty() && !m_strValue2.isEmpty()) : !m_strValue.isEmpty();
    if (ok && m_nMode == 2)
        for (int i = 0, n = m_work.coGetRowCn(); i < n && ok; ++i)
            if (i != m_nCurRow && !m_work.rowMbTolerD(i)->coIsValFin()) ok = FALSE;
    Enable(IDOK, ok);
}

void CDlgInToler::UpdateDeleteEnable() {
    // The last remaining row cannot be deleted; the button is enabled from two rows up.
    if (m_nMode == 2) Enable(IDC_DELETE_ROW, m_work.coGetRowCn() > 1);
}

void CDlgInToler::UpdateEnable() {
    // Works on the members and not on the controls, so it may run before UpdateData(FALSE) shows a
    // newly loaded row.
    UpdateValueCtrls();
    UpdateDatumEnable();
    UpdateAllRoundEnable();
    UpdateOkEnable();
    UpdateDeleteEnable();
}

void CDlgInToler::OnSelchangeRow() {
    // Reads the new position into m_nRowSel while the other controls still show the old row. The
    // old row must be stored under m_nCurRow before that index moves, or its edits would land in
    // the newly picked row.
    UpdateData(TRUE);
    StoreRow(m_nCurRow);
    m_nCurRow = m_nRowSel;
    LoadRow(m_nCurRow);
    UpdateEnable();
    UpdateData(FALSE);
}

void CDlgInToler::OnSymbolChanged() {
    UpdateData(TRUE);
    // Both depend on the symbol: the all-around mark is limited to positions 4 and 5, and OK needs
    // a valid position.
    UpdateAllRoundEnable();
    UpdateOkEnable();
}

void CDlgInToler::OnValueChanged() {
    UpdateData(TRUE);
    UpdateOkEnable();
}

void CDlgInToler::OnTwoValues() {
    UpdateData(TRUE);
    // The first value moves to the edit about to be shown, so switching keeps it. The second value
    // stays in m_strValue2 when the option is turned off and comes back if it is turned on again.
    if (m_bTwoValues)
        m_strValue1 = m_strValue;
    else
        m_strValue = m_strValue1;
    UpdateValueCtrls();
    UpdateOkEnable();
    UpdateData(FALSE);
}

void CDlgInToler::OnDatumChanged() {
    UpdateData(TRUE);
    UpdateDatumEnable();
}

void CDlgInToler::OnDeleteRow() {
    // Takes over comments being typed; otherwise the UpdateData(FALSE) at the end would replace
    // them with older texts.
    UpdateData(TRUE);
    if (!m_work.coDelRow(m_nCurRow)) return;
    // The following row moves up into the deleted position and becomes current. After the last row
    // there is none, so the dialog returns to row 0: deleting index 2 of three leaves two rows,
    // and 2 >= 2 gives 0.
    if (m_nCurRow >= m_work.coGetRowCn()) m_nCurRow = 0;
    m_nRowSel = m_nCurRow;
    // The list holds plain numbers, so the highest one goes whichever row was deleted: "1, 2, 3"
    // becomes "1, 2".
    if (m_cbRow->count() > 0) m_cbRow->removeItem(m_cbRow->count() - 1);
    LoadRow(m_nCurRow);
    UpdateEnable();
    UpdateData(FALSE);
}

void CDlgInToler::OnKillfocusComment(int which) {
    UpdateData(TRUE);
    QString& text = which == 0 ? m_strCmt1 : m_strCmt2;
    // A comment of exactly kCommentMax characters is still accepted; a longer one is cut, replaced
    // as a whole in the edit and reported.
    if (int(text.size()) <= kCommentMax) return;
    text = _kCutTextAtLimit(text, kCommentMax);
    CqnEditML* edit = m_edCmt[which];
    edit->SetSel(0, -1);
    edit->ReplaceSel(text);
    _ZilMessageBoxEx(2165, MB_OK | MB_ICONEXCLAMATION, kCommentMax);
    // The focus has already left the edit, so it is returned after the message for the user to
    // check the shortened text.
    edit->setFocus(Qt::OtherFocusReason);
}

void CDlgInToler::OnEditComment(int which) {
    UpdateData(TRUE);
    QString& text = which == 0 ? m_strCmt1 : m_strCmt2;
    CDlgTxLead dialog;
    dialog.m_strText = text;
    dialog.m_pZlBase = m_pZlBase;
    // An empty result is treated like a cancel, so this dialog cannot be used to erase a comment.
    if (dialog.DoModal() != IDOK || dialog.m_strText.isEmpty()) return;
    text = dialog.m_strText;
    UpdateData(FALSE);
}

void CDlgInToler::OnOK() {
    UpdateData(TRUE);
    m_work._coInvalidTmp();
    m_work.m_strCmt1 = m_strCmt1;
    m_work.m_strCmt2 = m_strCmt2;
    sm_nLastSymbol = m_nSymbol;
    // Only the row on display can hold changes not yet in m_work; the others were stored on each
    // change of row.
    StoreRow(m_nCurRow);
    if (m_pTolerD) m_work._ckCopyD(*m_pTolerD);
    // An edit that changed nothing ends as cancelled, so the caller sees no change to apply. The
    // copy to m_pTolerD has been made by then, and the comments are not passed to muStackTxt.
    if (m_nMode == 2 && m_pTolerOrg && m_work._ckIsSameD(*m_pTolerOrg)) {
        EndDialog(IDCANCEL);
        return;
    }
    for (const QString& c : {m_strCmt1, m_strCmt2})
        if (!c.isEmpty()) muStackTxt(c, 1);
    EndDialog(IDOK);
}

BOOL CDlgInToler::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (!cmdUI) {
        const int n = int(id);
        const UINT c = UINT(code);
        if (n == IDC_ROW && c == CBN_SELCHANGE) {
            OnSelchangeRow();
            return TRUE;
        }
        if (n == IDC_SYMBOL && c == OR2N_COMMAND) {
            OnSymbolChanged();
            return TRUE;
        }
        if ((n == IDC_VALUE || n == IDC_VALUE1 || n == IDC_VALUE2) && c == EN_CHANGE) {
            OnValueChanged();
            return TRUE;
        }
        if (n == IDC_TWO_VALUES && c == BN_CLICKED) {
            OnTwoValues();
            return TRUE;
        }
        // A datum's letter affects which controls are enabled, a common letter does not, so the
        // latter has no handler and is read with the next UpdateData(TRUE). The value's modifier,
        // entry 0 of kInTolFormIds, is left out below for the same reason.
        for (int d = 0; d < 3; ++d)
            if (n == kDatumIds[d][0] && (c == CBN_SELCHANGE || c == CBN_EDITCHANGE)) {
                OnDatumChanged();
                return TRUE;
            }
        // The modifiers count for the datum enabling too.
        for (int i = 1; i < 7; ++i)
            if (n == kInTolFormIds[i] && c == OR2N_COMMAND) {
                OnDatumChanged();
                return TRUE;
            }
        // The length is checked when the edit loses the focus, not on each key, so a comment may
        // be too long while it is being typed.
        if ((n == IDC_CMT1 || n == IDC_CMT2) && c == EN_KILLFOCUS) {
            OnKillfocusComment(n == IDC_CMT1 ? 0 : 1);
            return TRUE;
        }
        if ((n == IDC_CMT1_EDIT || n == IDC_CMT2_EDIT) && c == BN_CLICKED) {
            OnEditComment(n == IDC_CMT1_EDIT ? 0 : 1);
            return TRUE;
        }
        if (n == IDC_DELETE_ROW && c == BN_CLICKED) {
            OnDeleteRow();
            return TRUE;
        }
    }
    return CqnDialog::OnCmdMsg(id, code, cmdUI);
}
