/*
 * Builds and runs the modal numbering dialog and carries its settings between the controls and the
 * caller's members. The radio buttons and the affix check box write their members at once and
 * enable or disable the controls that depend on them, without a full data exchange. The three
 * texts go through checkTexts, which runs when a text edit loses the focus and again at OK. Only
 * when that check changes nothing does OnOK read all the fields, so the exchange sees texts
 * already within the limit.
 */
#include "ui/dialogs/pdlg_mark_opt.h"

#include "res/zil_res.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/ddx.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/win_msg.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The outcome of one text check. It holds a single problem, which picks the message and the field
// that gets the focus.
enum class TextCheck { None, EmptyStart, LongStart, LongPrefix, LongSuffix };

// Cuts the text to the limit without splitting a surrogate pair; true when it was longer.
bool markOptCut(QString& text, int limit) {
    if (text.size() <= limit) return false;
    // With a limit of 8 and the first half of a pair at index 7, keep drops to 7, so the text ends
    // before the pair instead of holding half of it.
    int keep = limit;
    if (keep > 0 && text.at(keep - 1).isHighSurrogate()) --keep;
    text.truncate(keep);
    return true;
}

// The label gets its own id so that ChangeType can disable it together with its edit, and as the
// edit's buddy it passes the focus on when its mnemonic is pressed.
CqnEdit* markOptEdit(QWidget* parent, QGridLayout* grid, int row, int labelId, const char16_t* label, int id) {
    auto* l = new QLabel(QString::fromUtf16(label), parent);
    tvui::SetDlgCtrlID(l, labelId);
    auto* e = new CqnEdit(parent);
    tvui::SetDlgCtrlID(e, id);
    l->setBuddy(e);
    grid->addWidget(l, row, 0);
    grid->addWidget(e, row, 1);
    return e;
}

} // namespace

CPdlgMarkOpt::CPdlgMarkOpt(QWidget* parent) : CqnDialogAw(IDD, parent) { m_pAlignWnd = nullptr; }

CPdlgMarkOpt::~CPdlgMarkOpt() = default;

void CPdlgMarkOpt::BuildTemplate() {
    setWindowTitle(QStringLiteral(u"連続入力"));
    auto* top = new QVBoxLayout(this);

    auto* type = new QGroupBox(QStringLiteral(u"タイプ"), this);
    auto* typeRow = new QHBoxLayout(type);
    auto* rdNum = new QRadioButton(QStringLiteral(u"数字(&N)"), type);
    tvui::SetDlgCtrlID(rdNum, IDC_RADIO_NUM);
    auto* rdChr = new QRadioButton(QStringLiteral(u"文字(&T)"), type);
    tvui::SetDlgCtrlID(rdChr, IDC_RADIO_CHR);
    typeRow->addWidget(rdNum);
    typeRow->addWidget(rdChr);
    top->addWidget(type);

    auto* groups = new QHBoxLayout;
    auto* num = new QGroupBox(QStringLiteral(u"数値"), this);
    m_grpNum = num;
    auto* numGrid = new QGridLayout(num);
    markOptEdit(num, numGrid, 0, IDC_LBL_START_NUM, u"初期値(&I)：", IDC_START_NUM);
    markOptEdit(num, numGrid, 1, IDC_LBL_ZERO, u"ゼロ付桁数(&Z)：", IDC_ZERO_DIGITS);
    markOptEdit(num, numGrid, 2, IDC_LBL_INC_NUM, u"増分(&B)：", IDC_INC_NUM);
    auto* full = new QCheckBox(QStringLiteral(u"全角(&K)"), num);
    tvui::SetDlgCtrlID(full, IDC_FULL_WIDTH);
    numGrid->addWidget(full, 3, 0, 1, 2);
    groups->addWidget(num);

    auto* chr = new QGroupBox(QStringLiteral(u"文字"), this);
    m_grpChr = chr;
    auto* chrGrid = new QGridLayout(chr);
    markOptEdit(chr, chrGrid, 0, IDC_LBL_START_CHR, u"初期値(&D)：", IDC_START_CHR);
    markOptEdit(chr, chrGrid, 1, IDC_LBL_INC_CHR, u"増分(&B)：", IDC_INC_CHR);
    chrGrid->setRowStretch(2, 1);
    groups->addWidget(chr);
    top->addLayout(groups);

    auto* affix = new QGridLayout;
    auto* pac = new QCheckBox(QStringLiteral(u"文字付(&M)："), this);
    tvui::SetDlgCtrlID(pac, IDC_AFFIX);
    affix->addWidget(pac, 0, 0);
    const std::pair<int, const char16_t*> texts[] = {{IDC_PREFIX, u"接頭語(&S)："}, {IDC_SUFFIX, u"接尾語(&E)："}};
    int col = 1;
    for (const auto& [id, caption] : texts) {
        auto* l = new QLabel(QString::fromUtf16(caption), this);
        auto* e = new CqnEdit(this);
        tvui::SetDlgCtrlID(e, id);
        l->setBuddy(e);
        affix->addWidget(l, 0, col++);
        affix->addWidget(e, 0, col++);
    }
    top->addLayout(affix);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    const std::pair<int, const char16_t*> buttons[] = {{IDOK, u"OK"}, {IDCANCEL, u"ｷｬﾝｾﾙ"}, {IDHELP, u"ﾍﾙﾌﾟ(&H)"}};
    for (const auto& [id, caption] : buttons) {
        auto* b = new QPushButton(QString::fromUtf16(caption), this);
        // Qt makes an auto-default button the default one while it has the focus; with that off,
        // OK stays the default button.
        b->setAutoDefault(false);
        b->setDefault(id == IDOK);
        tvui::SetDlgCtrlID(b, id);
        row->addWidget(b);
    }
    top->addLayout(row);
}

int CPdlgMarkOpt::DoModal() {
    const int result = CqnDialogAw::DoModal();
    // The scope is opened in OnInitDialog and closed here, after the modal loop, so it ends the
    // same way for OK and for Cancel.
    m_entKey.reset();
    return result;
}

void CPdlgMarkOpt::DoDataExchange(CDataExchange* pDX) {
    CqnDialogAw::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_START_NUM, m_nStart);
    DDX_Text(pDX, IDC_START_CHR, m_strStart);
    DDX_Text(pDX, IDC_INC_NUM, m_nIncDigit);
    DDX_Text(pDX, IDC_INC_CHR, m_nIncLetter);
    DDX_Text(pDX, IDC_ZERO_DIGITS, m_nWidth);
    DDX_Text(pDX, IDC_PREFIX, m_strPrefix);
    DDX_Text(pDX, IDC_SUFFIX, m_strSuffix);
    DDX_Check(pDX, IDC_FULL_WIDTH, m_bFullWidth);
    DDX_Check(pDX, IDC_AFFIX, m_bPreSuf);
    // The member takes the index of the checked button in its group: 0 for the number radio, 1 for
    // the character radio.
    DDX_Radio(pDX, IDC_RADIO_NUM, m_bLetters);
}

BOOL CPdlgMarkOpt::OnInitDialog() {
    CqnDialogAw::OnInitDialog();
    m_entKey.reset();
    m_entKey.emplace(0);
    ChangeType(m_bLetters == 0);
    // The affix edits follow their own check box and are independent of the chosen type, which is
    // why ChangeType leaves them alone.
    EnableDlgItem(UINT(IDC_PREFIX), m_bPreSuf ? TRUE : FALSE);
    EnableDlgItem(UINT(IDC_SUFFIX), m_bPreSuf ? TRUE : FALSE);
    const std::pair<int, int*> numbers[] = {
        {IDC_START_NUM, &m_nStart}, {IDC_INC_NUM, &m_nIncDigit}, {IDC_INC_CHR, &m_nIncLetter}, {IDC_ZERO_DIGITS, &m_nWidth}};
    for (const auto& [id, value] : numbers) {
        if (auto* e = dynamic_cast<CqnEdit*>(GetDlgItem(id))) {
            // The padded width is limited to 125, the start number and both increments to 99999;
            // none goes below 0.
            e->SetRange(QNEDIT_KIND_LONG, 0, id == IDC_ZERO_DIGITS ? 125 : 99999, 1.0);
            e->SetOrgValue(*value);
        }
    }
    for (int id : {IDC_START_CHR, IDC_PREFIX, IDC_SUFFIX})
        if (auto* e = dynamic_cast<CqnEdit*>(GetDlgItem(id))) e->SetRange(QNEDIT_KIND_TEXT, 0, -1, 1.0);
    // Gives checkTexts something to put back if the start text is emptied before any other text
    // was accepted, for example the default "a".
    m_strLastStart = m_strStart;
    for (int id : {IDC_START_NUM, IDC_START_CHR, IDC_INC_NUM, IDC_INC_CHR, IDC_ZERO_DIGITS, IDC_PREFIX, IDC_SUFFIX})
        if (auto* e = dynamic_cast<CqnEdit*>(GetDlgItem(id))) e->ModifyAttr(0, QNEDIT_COLOR);
    return TRUE;
}

// Exactly one of the two sets is enabled after the call. The labels and edits are switched one by
// one as well as through their group box.
void CPdlgMarkOpt::ChangeType(int numbers) {
    const BOOL n = numbers ? TRUE : FALSE;
    if (m_grpNum) m_grpNum->setEnabled(n);
    if (m_grpChr) m_grpChr->setEnabled(!n);
    for (int id : {IDC_LBL_START_NUM, IDC_LBL_ZERO, IDC_LBL_INC_NUM, IDC_START_NUM, IDC_ZERO_DIGITS,
                   IDC_INC_NUM, IDC_FULL_WIDTH})
        EnableDlgItem(UINT(id), n);
    for (int id : {IDC_LBL_START_CHR, IDC_LBL_INC_CHR, IDC_START_CHR, IDC_INC_CHR})
        EnableDlgItem(UINT(id), !n);
}

// The switches are read on their own: a number being typed elsewhere is checked at OK.
void CPdlgMarkOpt::OnRadioNumChr() {
    auto* chr = qobject_cast<QAbstractButton*>(GetDlgItem(IDC_RADIO_CHR));
    // A missing button counts as not checked, which gives the number type.
    m_bLetters = chr && chr->isChecked() ? 1 : 0;
    ChangeType(m_bLetters == 0);
}

void CPdlgMarkOpt::OnCheckPac() {
    auto* pac = qobject_cast<QAbstractButton*>(GetDlgItem(IDC_AFFIX));
    // Switching this off only disables the two edits. Their texts stay and are still read by the
    // data exchange, so m_bPreSuf alone tells whether they apply.
    m_bPreSuf = pac && pac->isChecked() ? 1 : 0;
    EnableDlgItem(UINT(IDC_PREFIX), m_bPreSuf ? TRUE : FALSE);
    EnableDlgItem(UINT(IDC_SUFFIX), m_bPreSuf ? TRUE : FALSE);
}

bool CPdlgMarkOpt::OnKillfocusEditStr() { return checkTexts(false); }

bool CPdlgMarkOpt::checkTexts(bool atOk) {
    // The message box and the focus change below can make an edit lose the focus and call this
    // again; the flag stops that second check before it shows another message.
    if (m_bChecking) return false;
    QWidget* start = GetDlgItem(IDC_START_CHR);
    QWidget* prefix = GetDlgItem(IDC_PREFIX);
    QWidget* suffix = GetDlgItem(IDC_SUFFIX);
    // The texts are taken straight from the controls, so these members change while the dialog is
    // still open and not just at OK.
    m_strStart = tvui::GetCtrlText(start);
    m_strPrefix = tvui::GetCtrlText(prefix);
    m_strSuffix = tvui::GetCtrlText(suffix);
    TextCheck result = TextCheck::None;
    if (m_strStart.isEmpty()) {
        // At OK the type decides about an empty start text.
        if (!atOk) {
            m_strStart = m_strLastStart;
            tvui::SetCtrlText(start, m_strStart);
            result = TextCheck::EmptyStart;
        }
    } else {
        if (markOptCut(m_strStart, kTextMax)) {
            tvui::SetCtrlText(start, m_strStart);
            result = TextCheck::LongStart;
        }
        // Remembered after the cut, so a text restored later is already within the limit.
        m_strLastStart = m_strStart;
    }
    // Each text is cut on its own, but a later problem replaces an earlier one in result. With a
    // start text of 10 characters and a suffix of 9, both are cut to 8 and only the suffix is
    // reported.
    if (markOptCut(m_strPrefix, kTextMax)) {
        tvui::SetCtrlText(prefix, m_strPrefix);
        result = TextCheck::LongPrefix;
    }
    if (markOptCut(m_strSuffix, kTextMax)) {
        tvui::SetCtrlText(suffix, m_strSuffix);
        result = TextCheck::LongSuffix;
    }
    if (result == TextCheck::None) return false;
    m_bChecking = true;
    switch (result) {
    // The numbers passed with the message are the length limits: 1 to 8 for the start text, 0 to 8
    // for the prefix and suffix.
    case TextCheck::EmptyStart: _ZilMessageBoxEx(2168, MB_OK | MB_ICONEXCLAMATION, 1, kTextMax); break;
    case TextCheck::LongStart: _ZilMessageBoxEx(2169, MB_OK | MB_ICONEXCLAMATION, 1, kTextMax); break;
    default: _ZilMessageBoxEx(2169, MB_OK | MB_ICONEXCLAMATION, 0, kTextMax); break;
    }
    const int focus = result == TextCheck::LongPrefix   ? IDC_PREFIX
                      : result == TextCheck::LongSuffix ? IDC_SUFFIX
                                                        : IDC_START_CHR;
    // Done before the flag is cleared, because moving the focus may itself raise a focus-loss
    // notification.
    GotoDlgCtrl(UINT(focus));
    m_bChecking = false;
    return true;
}

void CPdlgMarkOpt::OnOK() {
    // Enter does not take the focus from a text edit: its check runs here, and a text it cut
    // or restored keeps the dialog open so that the change is seen.
    if (checkTexts(true)) return;
    if (!UpdateData(TRUE)) return;
    // An empty start text matters only for the character type; there the dialog stays open with
    // the focus on the field. With numbers it is accepted.
    if (m_bLetters == 1 && m_strStart.isEmpty()) {
        GotoDlgCtrl(UINT(IDC_START_CHR));
        return;
    }
    // 26 stays 26, while 27 becomes 1 and 30 becomes 4.
    if (m_nIncLetter > 26) m_nIncLetter %= 26;
    EndDialog(IDOK);
}

BOOL CPdlgMarkOpt::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    // A call with a cmdUI asks for a command's state and is not a notification, so it goes
    // straight to the base class.
    if (!cmdUI) {
        if ((id == UINT(IDC_RADIO_NUM) || id == UINT(IDC_RADIO_CHR)) && code == int(BN_CLICKED)) {
            OnRadioNumChr();
            return TRUE;
        }
        if (id == UINT(IDC_AFFIX) && code == int(BN_CLICKED)) {
            OnCheckPac();
            return TRUE;
        }
        if ((id == UINT(IDC_START_CHR) || id == UINT(IDC_PREFIX) || id == UINT(IDC_SUFFIX)) &&
            code == int(EN_KILLFOCUS)) {
            OnKillfocusEditStr();
            return TRUE;
        }
    }
    return CqnDialogAw::OnCmdMsg(id, code, cmdUI);
}
