/*
 * Lets the user pick or type a datum letter and hands it back through the caller's string.
 * OnInitDialog fills the combo from the drawing and copies the current letter into m_strLetter;
 * the two combo notifications keep that member and the OK button in step with the edit. OnOK reads
 * the combo once more, settles the empty, unchanged and already used cases in that order, and only
 * then writes the caller's string.
 */
#include "ui/dialogs/ed_datum_dialog.h"

#include "db/core/base.h"
#include "platform/msgbox.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/qn_combo.h"
#include "ui/kit/win_msg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QValidator>

namespace {

// Letters typed into the combo's edit become upper case.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Rewrites the input in place and accepts it, so no key is refused; Qt puts the changed text
    // back into the edit.
    State validate(QString& input, int&) const override {
        input = input.toUpper();
        return Acceptable;
    }
};

} // namespace

CDlgEdDatum::CDlgEdDatum(QWidget* parent) : CqnDialogAw(IDD, parent) {}

void CDlgEdDatum::BuildTemplate() {
    setWindowTitle(QStringLiteral(u"データム編集"));
    auto* grid = new QGridLayout(this);
    auto* label = new QLabel(QStringLiteral(u"文字記号"), this);
    grid->addWidget(label, 0, 0);
    auto* combo = new CqnComboBox(this);
    // Must come before lineEdit() is asked for: a combo that is not editable has none, and the
    // validator would not be installed.
    combo->ModifyStyle(CBS_TYPEMASK, CBS_DROPDOWN);
    // Enter in the edit must not add the typed text to the list of offered letters.
    combo->setInsertPolicy(QComboBox::NoInsert);
    if (QLineEdit* edit = combo->lineEdit()) edit->setValidator(new UpperCaseValidator(edit));
    tvui::SetDlgCtrlID(combo, IDC_CMB_DTM);
    label->setBuddy(combo);
    grid->addWidget(combo, 0, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    const std::pair<int, const char16_t*> buttons[] = {
        {IDOK, u"ＯＫ"}, {IDCANCEL, u"ｷｬﾝｾﾙ"}, {IDHELP, u"ﾍﾙﾌﾟ(&H)"}};
    for (const auto& [id, caption] : buttons) {
        auto* b = new QPushButton(QString::fromUtf16(caption), this);
        b->setAutoDefault(false);
        b->setDefault(id == IDOK);
        tvui::SetDlgCtrlID(b, id);
        row->addWidget(b);
    }
    grid->addLayout(row, 1, 0, 1, 2);
}

void CDlgEdDatum::DoDataExchange(CDataExchange* pDX) {
    CqnDialogAw::DoDataExchange(pDX);
    if (pDX->IsSaving()) {
        if (auto* c = qobject_cast<QComboBox*>(GetDlgItem(IDC_CMB_DTM))) m_strLetter = c->currentText().toUpper();
    } else if (auto* c = qobject_cast<QComboBox*>(GetDlgItem(IDC_CMB_DTM))) {
        c->setEditText(m_strLetter);
    }
}

BOOL CDlgEdDatum::OnInitDialog() {
    CqnDialogAw::OnInitDialog();
    if (auto* c = qobject_cast<QComboBox*>(GetDlgItem(IDC_CMB_DTM))) {
        c->clear();
        if (m_pDrawing) {
            QStringList letters;
            QString work, label;
            m_pDrawing->coGetDatumList(1, letters, work, label, 1);
            // The last collected first.
            for (qsizetype i = letters.size() - 1; i >= 0; --i) c->addItem(letters[i]);
        }
    }
    // Without a caller string the dialog starts empty, with OK disabled.
    m_strLetter = m_pstrDatum ? *m_pstrDatum : QString();
    // This tests m_strLetter, not the combo, so it may run before UpdateData shows the letter.
    _ckUpdateDlgOK();
    UpdateData(FALSE);
    return TRUE;
}

void CDlgEdDatum::_ckUpdateDlgOK() { EnableDlgItem(UINT(IDOK), m_strLetter.isEmpty() ? FALSE : TRUE); }

void CDlgEdDatum::OnCbnEditchangeCmbDtm() {
    UpdateData(TRUE);
    _ckUpdateDlgOK();
}

void CDlgEdDatum::OnCbnSelchangeCmbDtm() {
    // The chosen entry is the combo's text only after the change has been handled.
    if (auto* c = qobject_cast<QComboBox*>(GetDlgItem(IDC_CMB_DTM)); c && c->currentIndex() >= 0)
        m_strLetter = c->itemText(c->currentIndex());
    else
        UpdateData(TRUE);
    _ckUpdateDlgOK();
}

BOOL CDlgEdDatum::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (!cmdUI && id == UINT(IDC_CMB_DTM)) {
        if (code == int(CBN_EDITCHANGE)) {
            OnCbnEditchangeCmbDtm();
            return TRUE;
        }
        if (code == int(CBN_SELCHANGE)) {
            OnCbnSelchangeCmbDtm();
            return TRUE;
        }
    }
    return CqnDialogAw::OnCmdMsg(id, code, cmdUI);
}

// The unchanged case comes before the used-letter question, so a datum is not asked about its own
// letter. With "A" current, typing "a" reads back as "A" and ends as IDCANCEL. Answering No
// returns with the dialog open and the caller's string as it was.
void CDlgEdDatum::OnOK() {
    UpdateData(TRUE);
    if (m_strLetter.isEmpty()) return;
    const QString current = m_pstrDatum ? *m_pstrDatum : QString();
    if (m_strLetter == current) {
        EndDialog(IDCANCEL);
        return;
    }
    if (m_pDrawing) {
        QStringList used;
        QString work, label;
        m_pDrawing->coGetDatumList(2, used, work, label, 1);
        if (used.contains(m_strLetter) &&
            plat::messageBox(QStringLiteral(u"使用済みの文字記号です。続行しますか？"), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
    }
    if (m_pstrDatum) *m_pstrDatum = m_strLetter;
    EndDialog(IDOK);
}
