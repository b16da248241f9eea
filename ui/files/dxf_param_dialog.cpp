/*
 * Lets the user edit the settings for converting between DXF/DWG and T-Vane, in two top dialogs
 * with a common base and a set of sub-dialogs. A top dialog loads a parameter file into m_prms,
 * builds its lists from rows() and lends m_prms to the sub-dialogs by pointer. CDlgDxfFields
 * builds, fills and reads a sub-dialog from its fields() table; edits go straight into the shared
 * parameters, and Cancel puts saved copies back. A snapshot catches edits made in the top dialog,
 * while sub-dialogs report theirs through m_bChanged. On OK, changed parameters are offered for
 * saving or written to a one-shot file.
 */
#include "ui/files/dxf_param_dialog.h"

#include "db/core/temp_folder.h"
#include "platform/dialogs.h"
#include "platform/msgbox.h"
#include "platform/file.h"
#include "platform/registry.h"
#include "res/zil_res.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/qn_button.h"
#include "ui/kit/qn_combo.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/conv_settings.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace {

// The entries are zero-terminated UTF-16 literals. Their order matters: the dialogs store the
// index of a list entry as the setting, so inserting or moving an entry changes what saved values
// mean.
QStringList dxfList(std::initializer_list<const char16_t*> entries) {
    QStringList out;
    for (const char16_t* e : entries) out.push_back(QString::fromUtf16(e));
    return out;
}

// The input width lists store an index into this table, 7 for 0.25mm, and kDxfWidthMsgName looks
// names up by the same index. CDlgDxfLineWidth puts one more entry in front, so its lists run one
// place ahead.
const char16_t* const kDxfWidthNames[24] = {u"0.00mm", u"0.05mm", u"0.09mm", u"0.13mm", u"0.15mm", u"0.18mm",
                                            u"0.20mm", u"0.25mm", u"0.30mm", u"0.35mm", u"0.40mm", u"0.50mm",
                                            u"0.53mm", u"0.60mm", u"0.70mm", u"0.80mm", u"0.90mm", u"1.00mm",
                                            u"1.06mm", u"1.20mm", u"1.40mm", u"1.58mm", u"2.00mm", u"2.11mm"};

QStringList dxfPenNames() {
    return dxfList({u"ペン１", u"ペン２", u"ペン３", u"ペン４", u"ペン５", u"ペン６", u"ペン７", u"ペン８"});
}

// Auto-default is switched off because Qt would otherwise let whichever push button has the focus
// answer Enter; this way Enter stays with OK. The button is owned by parent, and the layout only
// places it.
QPushButton* dxfButton(QWidget* parent, QLayout* layout, UINT id, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setAutoDefault(false);
    b->setDefault(id == IDOK);
    tvui::SetDlgCtrlID(b, int(id));
    layout->addWidget(b);
    return b;
}

void dxfBox(const QString& text, UINT type) {
    plat::MessageBoxRequest box;
    box.text = text;
    box.caption = _ZilGetAppName();
    box.type = type;
    plat::messageBox(box);
}

// Returns the chosen button, to be compared with IDYES. Mind the wording of the question: in the
// pen dialogs Yes means going back to edit, in CDlgDxfLine it means keeping the names as typed.
int dxfAsk(const QString& text) {
    plat::MessageBoxRequest box;
    box.text = text;
    box.caption = _ZilGetAppName();
    box.type = MB_YESNO | MB_ICONQUESTION;
    return plat::messageBox(box);
}

const QString kDxfTitleIn = QStringLiteral(u"DXF/DWG → T-Vane 変換パラメータ設定：\n\n");

} // namespace

// ---------------------------------------------------------------- checks

DxfColorListCheck kDxfCheckColorLists(const QString (&lists)[8], int pen, bool skipConflict) {
    // Works in three passes: the characters of the chosen pen's list, then syntax and range of all
    // eight lists, then colours that another pen uses too. All eight are parsed because the last
    // pass compares their sets. The first failure ends the check. conflict is set only for a
    // shared colour, which the user may accept; the other failures must be corrected. An empty
    // list passes.
    DxfColorListCheck r;
    if (pen < 1 || pen > 8) return r;
    // isDigit alone would also accept full-width digits, which the subtraction of '0' further down
    // could not turn into a value; hence the limit to codes below 128.
    for (QChar c : lists[pen - 1])
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('-') && c != QLatin1Char(',')) {
            r.failed = 1;
            r.message = QStringLiteral(u"入力内容に誤りがあります。0～9もしくはハイフンとカンマのみ入力できます。");
            return r;
        }
    std::set<int> used[8];
    for (int p = 0; p < 8; ++p) {
        const QString& s = lists[p];
        const int n = p + 1;
        auto fail = [&](const QString& text) {
            r.failed = 1;
            r.message = text;
            return r;
        };
        // In both variables -1 means that nothing has been read yet. Take "1-3,7": the hyphen
        // moves 1 into rangeStart, the comma closes the range and adds 1, 2 and 3, and the end of
        // the string adds 7.
        int number = -1, rangeStart = -1;
        // Records a colour for this pen and fails on a repeat, so "1-5,3" is refused when 3 comes
        // up the second time.
        auto add = [&](int value) -> bool {
            if (used[p].count(value)) {
                r.failed = 1;
                r.message = QStringLiteral(u"ペン%1の設定でDXF色%2の設定が複数あります。").arg(n).arg(value);
                return false;
            }
            used[p].insert(value);
            return true;
        };
        // Runs one step past the last character, with a zero character in its place, so that a
        // number or range at the end is closed by the same code as one before a comma.
        for (qsizetype i = 0; i <= s.size(); ++i) {
            const QChar c = i < s.size() ? s[i] : QChar(u'\0');
            if (c.isDigit() && c.unicode() < 128) {
                // The cap keeps a long run of digits from overflowing int: from 100000 one more
                // digit gives at most 1000009, which is cut back again. A capped value is far
                // above 255 and fails the range test that follows.
                number = std::min(100000, (number < 0 ? 0 : number * 10) + (c.unicode() - '0'));
                continue;
            }
            if (number >= 0 && (number < 1 || number > 255))
                return fail(QStringLiteral(u"ペン%1のDXF色%2は指定できません。\n1～255の範囲で指定して下さい。").arg(n).arg(number));
            if (c == QLatin1Char('-')) {
                // A hyphen needs a number before it and no range already open, so "-5" and "1-2-3"
                // both end here.
                if (number < 0 || rangeStart >= 0) return fail(QStringLiteral(u"ペン%1の範囲設定で誤りがあります。").arg(n));
                rangeStart = number;
                number = -1;
                if (i + 1 == s.size()) return fail(QStringLiteral(u"ペン%1の設定値の最後が数値ではありません。").arg(n));
                continue;
            }
            if (c == QLatin1Char(',')) {
                // Catches an empty item, as in ",5", "1,,2" or "3-,5".
                if (number < 0) return fail(QStringLiteral(u"ペン%1の設定でカンマの指定に誤りがあります。").arg(n));
                if (i + 1 == s.size()) return fail(QStringLiteral(u"ペン%1の設定値の最後が数値ではありません。").arg(n));
            }
            // The end of a number or range.
            if (number >= 0) {
                // Both ends belong to the range, and "4-4" is accepted as a range of one colour.
                if (rangeStart >= 0) {
                    if (number < rangeStart) return fail(QStringLiteral(u"ペン%1の範囲設定で誤りがあります。").arg(n));
                    for (int v = rangeStart; v <= number; ++v)
                        if (!add(v)) return r;
                } else if (!add(number)) {
                    return r;
                }
            }
            number = -1;
            rangeStart = -1;
        }
    }
    // The sets are ordered, so the lowest shared colour is the one reported. skipConflict leaves
    // out this pass alone; syntax, range and repeats within a pen have been checked by now.
    if (!skipConflict) {
        for (int colour : used[pen - 1])
            for (int p = 0; p < 8; ++p)
                if (p != pen - 1 && used[p].count(colour)) {
                    r.failed = 1;
                    r.conflict = 1;
                    r.message = kDxfTitleIn +
                                QStringLiteral(u"DXF色%1は、他のペン番号で使われています。\n下の行で使われたDXF色番号を優先します。").arg(colour);
                    return r;
                }
    }
    return r;
}

QString kDxfWidthMsgName(int index) {
    // An index outside the table, such as the -1 of a list without a selection, gives an empty
    // string instead of a read beyond the array.
    if (index < 0 || index >= 24) return QString();
    // The message spells the 0.20 mm width with a comma.
    return index == 6 ? QStringLiteral("0,20mm") : QString::fromUtf16(kDxfWidthNames[index]);
}

// Returns the first position whose width also occurs elsewhere, or -1 if all eight differ. With 3,
// 5, 7, 5 followed by four other distinct values the result is 1.
int kDxfFirstSharedWidth(const int (&widths)[8]) {
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            if (i != j && widths[i] == widths[j]) return i;
    return -1;
}

// Judges a line-type name character by character; dataType counts only for output, and an empty
// name passes. kana tells the caller why a name was refused, so that it can word its question: it
// is set for half-width katakana, and in output for other characters from 0x80 up when dataType is
// 0 or 1. The pointer may be null.
bool kDxfLineNameOk(const QString& name, bool output, int dataType, bool* kana) {
    if (kana) *kana = false;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        // Half-width katakana must be tested before the branch for 0x80 and up, which would cover
        // them too. They pass only in output with dataType 3.
        if (u >= 0xFF61 && u <= 0xFF9F) {
            if (output && dataType == 3) continue;
            if (kana) *kana = true;
            return false;
        }
        if (u >= 0x80) {
            // Double-byte in the Japanese code page.
            if (!output) continue;
            // From dataType 2 on, wide characters pass except those from 0x2000 to 0x2FFF, a range
            // of punctuation and symbols such as → at 0x2192. kana then stays false.
            if (dataType <= 1 || (u >= 0x2000 && u <= 0x2FFF)) {
                if (kana) *kana = dataType <= 1;
                return false;
            }
            continue;
        }
        if (c.isLetterOrNumber()) continue;
        if (QStringLiteral(" \"'*/:;<=>?\\|").contains(c)) return false;
        if (c == QLatin1Char(',') && output) return true;
    }
    return true;
}

// ---------------------------------------------------------------- sub-dialogs

CDlgDxfFields::CDlgDxfFields(UINT templateId, QWidget* parent) : CqnDialog(templateId, parent) {}

// Gives null both for a missing control and for one of another type, so callers test the result.
CqnComboBox* CDlgDxfFields::combo(UINT id) const { return dynamic_cast<CqnComboBox*>(GetDlgItem(int(id))); }

// Turns the table from fields() into controls. fields() takes addresses inside *m_pPrms, so
// m_pPrms must be set before the dialog is built and the parameters must outlive it. The order of
// m_fields has to stay fixed afterwards, because the saved copies are matched to it by index.
void CDlgDxfFields::BuildTemplate() {
    m_fields = fields();
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    int row = 0;
    for (const Field& f : m_fields) {
        if (f.kind == Field::Radio) {
            // Qt makes radio buttons with the same parent exclude one another. Without a holder
            // for each pair, the two pairs of CDlgDxfTVaneDimIn would act as one group of four.
            auto* holder = new QWidget(this);
            auto* line = new QVBoxLayout(holder);
            line->setContentsMargins(0, 0, 0, 0);
            for (int i = 0; i < 2 && i < f.entries.size(); ++i) {
                auto* r = new QRadioButton(f.entries[i], holder);
                tvui::SetDlgCtrlID(r, int(i == 0 ? f.id : f.id2));
                line->addWidget(r);
            }
            grid->addWidget(holder, row++, 0, 1, 2);
            continue;
        }
        QWidget* control = nullptr;
        if (f.kind == Field::List) {
            auto* c = new CqnComboBox(this);
            // CBS_SORT is cleared because the index of an entry is the stored value; in a sorted
            // list the indexes would no longer match the settings.
            c->ModifyStyle(CBS_TYPEMASK | CBS_SORT, CBS_DROPDOWNLIST);
            for (const QString& e : f.entries) c->AddString(e);
            control = c;
        } else {
            auto* e = new CqnEdit(this);
            if (f.kind == Field::Text && f.maxLen > 0) e->setMaxLength(f.maxLen);
            control = e;
        }
        tvui::SetDlgCtrlID(control, int(f.id));
        control->setMinimumWidth(160);
        auto* label = new QLabel(f.label, this);
        if (f.labelId) tvui::SetDlgCtrlID(label, int(f.labelId));
        // The buddy lets a mnemonic in the label, such as (&A), move the focus to this control.
        label->setBuddy(control);
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row++, 1);
    }
    top->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    for (const auto& [id, caption] : extraButtons()) dxfButton(this, buttons, id, caption);
    buttons->addStretch(1);
    dxfButton(this, buttons, IDOK, QStringLiteral("OK"));
    dxfButton(this, buttons, IDCANCEL, QStringLiteral(u"ｷｬﾝｾﾙ"));
    top->addLayout(buttons);
}

// Saves what Cancel needs, then shows the values. Every field gets an entry in all three copy
// lists, 0 or empty where it has no such pointer, so that index i means the same field throughout.
// A value changed before this call is copied as changed, while one changed after it is undone by
// Cancel; CDlgDxfDimOut depends on the difference.
BOOL CDlgDxfFields::OnInitDialog() {
    m_copyInt.clear();
    m_copyText.clear();
    m_copyReal.clear();
    for (const Field& f : m_fields) {
        m_copyInt.push_back(f.pInt ? *f.pInt : 0);
        // One text copy serves both pText and pRealText, so a field may use one of them but not
        // both.
        m_copyText.push_back(f.pText ? *f.pText : (f.pRealText ? *f.pRealText : QString()));
        m_copyReal.push_back(f.pReal ? *f.pReal : 0.0);
        if (auto* e = dynamic_cast<CqnEdit*>(GetDlgItem(int(f.id)))) {
            if (f.lo != f.hi) e->SetRange(f.kind == Field::Int ? QNEDIT_KIND_LONG : QNEDIT_KIND_DOUBLE, f.lo, f.hi);
            if (f.attrSet || f.attrClear) e->ModifyAttr(f.attrSet, f.attrClear);
        }
    }
    m_extraInt.clear();
    m_extraText.clear();
    // These values have no control here. They belong to a nested dialog that writes into the same
    // parameters, and copying them lets Cancel in this dialog undo an OK given in that one.
    extraCopies(m_extraInt, m_extraText);
    m_extraIntCopy.clear();
    m_extraTextCopy.clear();
    for (int* p : m_extraInt) m_extraIntCopy.push_back(*p);
    for (QString* p : m_extraText) m_extraTextCopy.push_back(*p);
    const BOOL r = CqnDialog::OnInitDialog();
    showFields();
    refresh();
    return r;
}

// Fills the controls that do not go through DoDataExchange, which is why Int has nothing to do
// here. A Real field with a stored text shows that text in place of the number, so an entry comes
// back in the form it was typed.
void CDlgDxfFields::showFields() {
    for (const Field& f : m_fields) {
        QWidget* w = GetDlgItem(int(f.id));
        switch (f.kind) {
        case Field::List:
            if (auto* c = dynamic_cast<CqnComboBox*>(w); c && f.pInt) c->SetCurSel(*f.pInt);
            break;
        case Field::Text:
            if (auto* e = qobject_cast<QLineEdit*>(w); e && f.pText) e->setText(*f.pText);
            break;
        case Field::Int: break;
        case Field::Real:
            if (auto* e = qobject_cast<QLineEdit*>(w); e && f.pRealText && !f.pRealText->isEmpty()) e->setText(*f.pRealText);
            break;
        case Field::Radio:
            if (f.pInt) {
                // 0 checks the first button and any other value the second. takeFields looks only
                // at the second and stores 0 or 1.
                if (auto* a = qobject_cast<QAbstractButton*>(w)) a->setChecked(*f.pInt == 0);
                if (auto* b = qobject_cast<QAbstractButton*>(GetDlgItem(int(f.id2)))) b->setChecked(*f.pInt != 0);
            }
            break;
        }
    }
}

void CDlgDxfFields::DoDataExchange(CDataExchange* pDX) {
    CqnDialog::DoDataExchange(pDX);
    // Numbers go through the kit's exchange (range check and formula entry); a disabled
    // edit keeps its value.
    for (const Field& f : m_fields) {
        if (f.kind != Field::Int && f.kind != Field::Real) continue;
        QWidget* w = GetDlgItem(int(f.id));
        // The test applies to saving alone: when the dialog is filled, disabled edits get their
        // number as well, so the user still sees it.
        if (pDX->IsSaving() && (!w || !w->isEnabled())) continue;
        if (f.kind == Field::Int && f.pInt) DDX_Text(pDX, int(f.id), *f.pInt);
        if (f.kind == Field::Real && f.pReal) DDX_Text(pDX, int(f.id), *f.pReal);
    }
}

// Reads the numbers first, through UpdateData. If that fails, no list or text has been stored yet,
// and OnOK leaves the dialog open. A list without a selection keeps the stored value.
bool CDlgDxfFields::takeFields() {
    if (!UpdateData(TRUE)) return false;
    for (const Field& f : m_fields) {
        QWidget* w = GetDlgItem(int(f.id));
        switch (f.kind) {
        case Field::List:
            if (auto* c = dynamic_cast<CqnComboBox*>(w); c && f.pInt && c->GetCurSel() >= 0) *f.pInt = c->GetCurSel();
            break;
        case Field::Text:
            if (auto* e = qobject_cast<QLineEdit*>(w); e && f.pText) *f.pText = e->text();
            break;
        case Field::Int: break;
        case Field::Real:
            // Taken under the same condition as the number in DoDataExchange, so that the text and
            // the number of a Real field do not drift apart when the edit is disabled.
            if (auto* e = qobject_cast<QLineEdit*>(w); e && f.pRealText && e->isEnabled()) *f.pRealText = e->text().trimmed();
            break;
        case Field::Radio:
            if (auto* b = qobject_cast<QAbstractButton*>(GetDlgItem(int(f.id2))); b && f.pInt) *f.pInt = b->isChecked() ? 1 : 0;
            break;
        }
    }
    return true;
}

// checkOk looks at the controls, so its refusal leaves the parameters untouched. After takeFields
// the values are compared with the copies from OnInitDialog; an edit that was set back therefore
// counts as no change. afterOk comes after the comparison so that a subclass can store values
// derived from its fields and still set m_bChanged before the dialog closes.
void CDlgDxfFields::OnOK() {
    if (!checkOk()) return;
    if (!takeFields()) return;
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        const Field& f = m_fields[i];
        if ((f.pInt && *f.pInt != m_copyInt[i]) || (f.pText && *f.pText != m_copyText[i]) ||
            (f.pReal && *f.pReal != m_copyReal[i]))
            m_bChanged = 1;
    }
    for (std::size_t i = 0; i < m_extraInt.size(); ++i)
        if (*m_extraInt[i] != m_extraIntCopy[i]) m_bChanged = 1;
    for (std::size_t i = 0; i < m_extraText.size(); ++i)
        if (*m_extraText[i] != m_extraTextCopy[i]) m_bChanged = 1;
    afterOk();
    EndDialog(IDOK);
}

void CDlgDxfFields::OnCancel() {
    // The copies are empty until OnInitDialog has run; the size test then leaves the parameters
    // alone instead of reading beyond them.
    for (std::size_t i = 0; i < m_fields.size() && i < m_copyInt.size(); ++i) {
        const Field& f = m_fields[i];
        if (f.pInt) *f.pInt = m_copyInt[i];
        if (f.pText) *f.pText = m_copyText[i];
        if (f.pReal) *f.pReal = m_copyReal[i];
        if (f.pRealText) *f.pRealText = m_copyText[i];
    }
    // Takes back the work of a nested dialog too, even if that one was closed with OK.
    for (std::size_t i = 0; i < m_extraInt.size() && i < m_extraIntCopy.size(); ++i) *m_extraInt[i] = m_extraIntCopy[i];
    for (std::size_t i = 0; i < m_extraText.size() && i < m_extraTextCopy.size(); ++i) *m_extraText[i] = m_extraTextCopy[i];
    CqnDialog::OnCancel();
}

// Sends push buttons to onButton, and list changes to onListChange followed by refresh. OK and
// Cancel go to the base class. So do clicks on radio buttons, since the cast lets only QPushButton
// through.
BOOL CDlgDxfFields::OnCommand(UINT id, UINT code, QWidget* control) {
    if (id != IDOK && id != IDCANCEL) {
        if (code == BN_CLICKED && qobject_cast<QPushButton*>(GetDlgItem(int(id)))) {
            onButton(id);
            return TRUE;
        }
        if (code == CBN_SELCHANGE) {
            onListChange(id);
            refresh();
            return TRUE;
        }
    }
    return CqnDialog::OnCommand(id, code, control);
}

// ---- input: dimension lengths

CDlgDxfIniDimLenIn::CDlgDxfIniDimLenIn(QWidget* parent) : CDlgDxfFields(IDD, parent) {
    setWindowTitle(QStringLiteral(u"DXF/DWG → T-Vane DXF入力方式 項目設定"));
}

// Builds six pairs, each a list followed by the edit for its user value. refresh counts on this
// strict alternation, so a single field added in between would enable the wrong edits.
std::vector<CDlgDxfFields::Field> CDlgDxfIniDimLenIn::fields() {
    _CZlDxfInPrmStrs& in = m_pPrms->m_in;
    const QStringList init = dxfList({u"DXF初期値", u"ｼｽﾃﾑ設定(1.0)", u"ﾕｰｻﾞ設定"});
    std::vector<Field> f;
    // real decides the kind of the edit: if it is null the edit becomes a whole-number field bound
    // to integer, as for the decimal places. Only the scale passes a text to keep what was typed.
    auto pair = [&](UINT listId, UINT editId, const char16_t* label, QStringList entries, int* sw, double* real, int* integer,
                    QString* text = nullptr) {
        Field l;
        l.kind = Field::List, l.id = listId, l.label = QString::fromUtf16(label), l.entries = std::move(entries), l.pInt = sw;
        f.push_back(l);
        Field e;
        e.id = editId, e.label = QString();
        if (real) e.kind = Field::Real, e.pReal = real, e.pRealText = text;
        else e.kind = Field::Int, e.pInt = integer;
        f.push_back(e);
    };
    pair(7070, 7230, u"尺度：", dxfList({u"1/DXF寸法尺度", u"ｼｽﾃﾑ定数(1.0)", u"ﾕｰｻﾞ設定"}), &in.m_nInPaperScaleSrc,
         &in.m_dInPaperScale, nullptr, &in.m_strInPaperScale);
    pair(7073, 7232, u"矢印サイズ：", dxfList({u"DXF初期値", u"ｼｽﾃﾑ定数(2.0)", u"ﾕｰｻﾞ定義"}), &in.m_nInArrowSizeSrc,
         &in.m_dInArrowSize, nullptr);
    pair(7074, 7233, u"寸法補助線の起点オフセット：", init, &in.m_nInDimOffsetSrc, &in.m_dInDimOffset, nullptr);
    pair(7075, 7234, u"寸法補助線の延長：", init, &in.m_nInOvershootSrc, &in.m_dInOvershoot, nullptr);
    pair(7076, 7235, u"寸法線の間隔：", init, &in.m_nInDimSpanSrc, &in.m_dInDimSpan, nullptr);
    pair(7077, 7236, u"小数点以下の桁数：", dxfList({u"DXF初期値", u"ｼｽﾃﾑ設定(3)", u"ﾕｰｻﾞ設定"}), &in.m_nInDecPlacesSrc,
         nullptr, &in.m_nInDecPlaces);
    return f;
}

void CDlgDxfIniDimLenIn::refresh() {
    // Walks over the pairs: m_fields[0] is the list 7070 and m_fields[1] its edit 7230. Entry 2 is
    // the user's own value; with another entry the edit is disabled and its stored number survives
    // OK.
    for (std::size_t i = 0; i + 1 < m_fields.size(); i += 2) {
        auto* c = combo(m_fields[i].id);
        if (QWidget* e = GetDlgItem(int(m_fields[i + 1].id))) e->setEnabled(c && c->GetCurSel() == 2);
    }
}

// ---- input: terminals

CDlgDxfDimTermIn::CDlgDxfDimTermIn(QWidget* parent) : CDlgDxfFields(IDD, parent) {
    setWindowTitle(QStringLiteral(u"DXF/DWG → T-Vane 端末記号設定"));
}

// Ids count only within one dialog: 27127 and 27128 stand for other settings in CDlgDxfDimIn. A
// field added here must also be named in CDlgDxfDimIn::extraCopies, or Cancel in that dialog will
// not restore it.
std::vector<CDlgDxfFields::Field> CDlgDxfDimTermIn::fields() {
    _CZlDxfInPrmStrs& in = m_pPrms->m_in;
    const QStringList kinds = dxfList({u"→", u"○", u"／", u"なし"});
    std::vector<Field> f;
    const std::tuple<UINT, const char16_t*, QString*> names[4] = {{27131, u"矢印(&A)：", &in.m_strInTmArrowNames},
                                                                  {27132, u"黒丸(&D)：", &in.m_strInTmDotNames},
                                                                  {27133, u"斜線(&S)：", &in.m_strInTmSlashNames},
                                                                  {27134, u"なし(&N)：", &in.m_strInTmNotNames}};
    for (const auto& [id, label, text] : names) {
        Field t;
        t.kind = Field::Text, t.id = id, t.label = QString::fromUtf16(label), t.pText = text, t.maxLen = 256;
        t.attrClear = QNEDIT_COLOR;
        f.push_back(t);
    }
    const std::tuple<UINT, const char16_t*, int*> lists[3] = {{27135, u"その他のブロック(&O)：", &in.m_nInTmComplexEnt},
                                                              {27127, u"V字の矢印(&V)：", &in.m_nInTmVChar},
                                                              {27128, u"円の要素(&C)：", &in.m_nInTmDot}};
    for (const auto& [id, label, value] : lists) {
        Field l;
        l.kind = Field::List, l.id = id, l.label = QString::fromUtf16(label), l.entries = kinds, l.pInt = value;
        f.push_back(l);
    }
    return f;
}

// ---- input: dimension kinds

CDlgDxfDimIn::CDlgDxfDimIn(QWidget* parent) : CDlgDxfFields(IDD, parent) {
    setWindowTitle(QStringLiteral(u"DXF/DWG → T-Vane 寸法変換方法設定"));
}

std::vector<CDlgDxfFields::Field> CDlgDxfDimIn::fields() {
    _CZlDxfInPrmStrs& in = m_pPrms->m_in;
    const QStringList five = dxfList({u"寸法－AutoCAD仕様", u"寸法－傾き算出（順方向）", u"寸法－傾き算出（逆方向）",
                                      u"寸法－図形分析・シンボル", u"シンボル"});
    const QStringList three = dxfList({u"寸法－AutoCAD仕様", u"寸法－図形分析・シンボル", u"シンボル"});
    const QStringList two = dxfList({u"寸法－AutoCAD仕様", u"シンボル"});
    // The copy gets its extra entry at the end, so 0 to 4 mean the same as in the other lists of
    // five and only the undefined kind can take 5.
    QStringList skip = five;
    skip.push_back(QStringLiteral(u"読み飛ばす"));
    // The lists differ in length, so one number can have several meanings: 1 is the symbol for the
    // radius, but the graphic analysis for the 3-point angle.
    const std::tuple<UINT, const char16_t*, QStringList, int*> rows[] = {
        {27120, u"水平・垂直・平行：", five, &in.m_nInHvaCnv},
        {27121, u"平行：", five, &in.m_nInHeikouCnv},
        {27122, u"2点角度：", dxfList({u"寸法－AutoCAD仕様", u"寸法－寸法補助線ベース", u"寸法－図形分析・シンボル", u"シンボル"}),
         &in.m_nIn2pAngLogic},
        {27123, u"3点角度：", three, &in.m_nIn3pAngCnv},
        {27125, u"半径：", two, &in.m_nInRadiusCnv},
        {27127, u"直径：", three, &in.m_nInDiaCnv},
        {27129, u"基準：", two, &in.m_nInKijyunCnv},
        {27124, u"未定義：", skip, &in.m_nInNotDefCnv},
        {27126, u"図形分析の端末記号：", dxfList({u"→", u"○", u"／", u"なし", u"ﾕｰｻﾞ定義"}), &in.m_nInDimAnalyzeTmType},
        {27128, u"AutoCAD仕様の端末記号：", dxfList({u"→", u"○", u"／", u"なし"}), &in.m_nInAcadTmType},
    };
    std::vector<Field> f;
    for (const auto& [id, label, entries, value] : rows) {
        Field l;
        l.kind = Field::List, l.id = id, l.label = QString::fromUtf16(label), l.entries = entries, l.pInt = value;
        f.push_back(l);
    }
    return f;
}

std::vector<std::pair<UINT, QString>> CDlgDxfDimIn::extraButtons() {
    return {{IDC_TERM, QStringLiteral(u"端末記号設定(&T)...")}};
}

// Names the seven values that the terminal dialog edits. The base class copies them at the start,
// compares them on OK and puts them back on Cancel.
void CDlgDxfDimIn::extraCopies(std::vector<int*>& ints, std::vector<QString*>& texts) {
    _CZlDxfInPrmStrs& in = m_pPrms->m_in;
    ints = {&in.m_nInTmComplexEnt, &in.m_nInTmVChar, &in.m_nInTmDot};
    texts = {&in.m_strInTmArrowNames, &in.m_strInTmDotNames, &in.m_strInTmSlashNames, &in.m_strInTmNotNames};
}

void CDlgDxfDimIn::refresh() {
    auto* c = combo(27126);
    // Entry 4 of this list is the user definition, the only one that makes use of the terminal
    // settings.
    if (QWidget* b = GetDlgItem(IDC_TERM)) b->setEnabled(c && c->GetCurSel() == 4);
}

void CDlgDxfDimIn::onButton(UINT id) {
    if (id != IDC_TERM) return;
    // The nested dialog works on the same parameters, so its OK has already stored the values. If
    // this dialog is cancelled later, m_bChanged has no effect, because runSub looks at it only
    // after IDOK.
    CDlgDxfDimTermIn dlg(this);
    dlg.m_pPrms = m_pPrms;
    if (dlg.DoModal() == IDOK && dlg.m_bChanged) m_bChanged = 1;
}

// ---- input: dimension values

CDlgDxfTVaneDimIn::CDlgDxfTVaneDimIn(QWidget* parent) : CDlgDxfFields(IDD, parent) {
    setWindowTitle(QStringLiteral(u"DXF/DWG→T-Vane DXF寸法のT-Vane寸法値 変換設定"));
}

std::vector<CDlgDxfFields::Field> CDlgDxfTVaneDimIn::fields() {
    _CZlDxfInPrmStrs& in = m_pPrms->m_in;
    std::vector<Field> f;
    Field a;
    a.kind = Field::Radio, a.id = 27137, a.id2 = 27138, a.entries = dxfList({u"扱う（標準） (&U)", u"無視する(&N)"});
    a.pInt = &in.m_nInValUserText;
    f.push_back(a);
    Field b;
    // id is the button for 0 and id2 the one for 1. The ids of this pair are not adjacent because
    // 27140 between them is the edit that goes with the second choice.
    b.kind = Field::Radio, b.id = 27139, b.id2 = 27141;
    b.entries = dxfList({u"自動寸法に変換(標準) (&A)", u"次の文字列のあるDXF寸法は、寸法文字列に変換 (&C)"});
    b.pInt = &in.m_nInDelFromText;
    f.push_back(b);
    Field t;
    t.kind = Field::Text, t.id = 27140, t.pText = &in.m_strInDimValSep;
    f.push_back(t);
    return f;
}

// ---- input: colours to pens

CDlgDxfPenInColor::CDlgDxfPenInColor(QWidget* parent) : CDlgDxfFields(IDD, parent) {
    setWindowTitle(QStringLiteral(u"DXF/DWG色 → T-Vane ペン 設定"));
}

std::vector<CDlgDxfFields::Field> CDlgDxfPenInColor::fields() {
    _CZlDxfInPrmStrs& in = m_pPrms->m_in;
    std::vector<Field> f;
    const QStringList pens = dxfPenNames();
    for (int i = 0; i < 8; ++i) {
        Field t;
        // Needs eight consecutive ids from IDC_PEN1 on; currentLists and DoEditEntkey convert
        // between id and pen by plain arithmetic.
        t.kind = Field::Text, t.id = IDC_PEN1 + UINT(i), t.label = pens[i] + QStringLiteral(u"："), t.pText = &in.m_strInColToPen[i];
        t.attrSet = QNEDIT_ENTER;
        f.push_back(t);
    }
    Field o;
    o.kind = Field::List, o.id = IDC_OTHER, o.label = QStringLiteral(u"その他の色："), o.entries = pens;
    o.pInt = &in.m_nInColToPenDefault;
    f.push_back(o);
    return f;
}

// Reads the edits and not the parameters, so the checks see what is on the screen before anything
// is stored. A missing edit leaves its list empty.
void CDlgDxfPenInColor::currentLists(QString (&lists)[8]) const {
    for (int i = 0; i < 8; ++i)
        if (auto* e = qobject_cast<QLineEdit*>(GetDlgItem(int(IDC_PEN1) + i))) lists[i] = e->text();
}

// Runs the check once for each pen. An ordinary error is shown and keeps the dialog open. For a
// shared colour the user is asked whether to edit again: Yes keeps the dialog open, No sets skip,
// so that the later pens raise no further question while their syntax is still checked.
bool CDlgDxfPenInColor::checkOk() {
    QString lists[8];
    currentLists(lists);
    bool skip = false;
    for (int pen = 1; pen <= 8; ++pen) {
        const DxfColorListCheck r = kDxfCheckColorLists(lists, pen, skip);
        if (!r.failed) continue;
        if (!r.conflict) {
            dxfBox(r.message, MB_OK | MB_ICONEXCLAMATION);
            if (QWidget* e = GetDlgItem(int(IDC_PEN1) + pen - 1)) e->setFocus();
            return false;
        }
        if (dxfAsk(r.message + QStringLiteral(u"\nパラメータを再編集しますか？")) == IDYES) return false;
        skip = true;
    }
    return true;
}

// Checks the list of one edit. After an error the focus stays put; a shared colour is merely
// reported and the focus moves on, since checkOk will ask about it.
void CDlgDxfPenInColor::DoEditEntkey(UINT id) {
    if (id < IDC_PEN1 || id >= IDC_PEN1 + 8) return;
    QString lists[8];
    currentLists(lists);
    const DxfColorListCheck r = kDxfCheckColorLists(lists, int(id - IDC_PEN1) + 1, false);
    if (r.failed) dxfBox(r.message, MB_OK | (r.conflict ? MB_ICONINFORMATION : MB_ICONEXCLAMATION));
    if (!r.failed || r.conflict) focusNextChild();
}

// ---- input: widths to pens

CDlgDxfPenInLineW::CDlgDxfPenInLineW(QWidget* parent) : CDlgDxfFields(IDD, parent) {
    setWindowTitle(QStringLiteral(u"DXF/DWG太さ → T-Vane ペン 設定"));
}

std::vector<CDlgDxfFields::Field> CDlgDxfPenInLineW::fields() {
    _CZlDxfInPrmStrs& in = m_pPrms->m_in;
    QStringList widths;
    for (const char16_t* w : kDxfWidthNames) widths.push_back(QString::fromUtf16(w));
    const QStringList pens = dxfPenNames();
    std::vector<Field> f;
    for (int i = 0; i < 8; ++i) {
        Field l;
        l.kind = Field::List, l.id = IDC_PEN1 + UINT(i), l.label = pens[i], l.entries = widths, l.pInt = &in.m_nInLnwToPen[i];
        l.labelId = IDC_LABEL1 + UINT(i);
        f.push_back(l);
    }
    Field o;
    o.kind = Field::List, o.id = IDC_OTHER, o.label = QStringLiteral(u"その他の太さ："), o.entries = pens;
    o.pInt = &in.m_nInLnwToPenDefault;
    f.push_back(o);
    return f;
}

void CDlgDxfPenInLineW::currentWidths(int (&w)[8]) const {
    for (int i = 0; i < 8; ++i) {
        auto* c = combo(IDC_PEN1 + UINT(i));
        w[i] = c ? c->GetCurSel() : -1;
    }
}

void CDlgDxfPenInLineW::refresh() {
    int w[8];
    currentWidths(w);
    // Disables the label of a row whose width is chosen again further down, because the lower row
    // wins. With 0.25mm in rows 2 and 5, the label of row 2 is greyed and that of row 5 is not.
    for (int k = 0; k < 8; ++k) {
        bool later = false;
        for (int j = k + 1; j < 8; ++j) later = later || w[j] == w[k];
        if (QWidget* label = GetDlgItem(int(IDC_LABEL1) + k)) label->setEnabled(!later);
    }
}

void CDlgDxfPenInLineW::onListChange(UINT id) {
    if (id < IDC_PEN1 || id >= IDC_PEN1 + 8) return;
    int w[8];
    currentWidths(w);
    const int k = int(id - IDC_PEN1);
    // Stops at the first other row with the same width, so one choice brings one message. It only
    // informs; OnCommand calls refresh next, which greys the label of the losing row.
    for (int j = 0; j < 8; ++j)
        if (j != k && w[j] == w[k]) {
            dxfBox(kDxfTitleIn + QStringLiteral(u"線太さ%1は他のペン番号で使われています。\n下の行で使われたDXF線太さを優先します。")
                                     .arg(kDxfWidthMsgName(w[k])),
                   MB_OK | MB_ICONINFORMATION);
            break;
        }
}

bool CDlgDxfPenInLineW::checkOk() {
    int w[8];
    currentWidths(w);
    const int k = kDxfFirstSharedWidth(w);
    if (k < 0) return true;
    const QString text = kDxfTitleIn +
                         QStringLiteral(u"線太さ%1は他のペン番号で使われています。\n下の行で使われたDXF線太さを優先します。")
                             .arg(kDxfWidthMsgName(w[k])) +
                         QStringLiteral(u"\nパラメータを再編集しますか？");
    // The question is whether to edit again, so Yes must return false to keep the dialog open.
    return dxfAsk(text) != IDYES;
}

// ---- output: dimensions and symbols

CDlgDxfDimOut::CDlgDxfDimOut(QWidget* parent) : CDlgDxfFields(IDD, parent) {
    setWindowTitle(QStringLiteral(u"T-Vane→DXF/DWG 寸法・シンボル変換方法設定"));
}

std::vector<CDlgDxfFields::Field> CDlgDxfDimOut::fields() {
    _CZlDxfOutPrmStrs& out = m_pPrms->m_out;
    // Puts a dimension type in front of the two common entries. In these lists the compound figure
    // is 1 and exploding is 2, whereas in the lists made from two they are 0 and 1.
    auto three = [](const char16_t* first) {
        QStringList l = dxfList({u"複合図形", u"分解する"});
        l.prepend(QString::fromUtf16(first));
        return l;
    };
    const QStringList two = dxfList({u"複合図形", u"分解する"});
    const std::tuple<UINT, const char16_t*, QStringList, int*> rows[] = {
        {27120, u"通常・直列・並列(&N)：", three(u"長さ寸法線"), &out.m_nOutStdDimSw},
        {27121, u"累進(&U)：", three(u"長さ寸法線"), &out.m_nOutCrunDimSw},
        {27122, u"片矢(&F)：", three(u"長さ寸法線"), &out.m_nOutDhafDimSw},
        {27123, u"角度(&A)：", three(u"点指定角度寸法"), &out.m_nOutAngDimSw},
        {27124, u"弧長(&K)：", two, &out.m_nOutAlenDimSw},
        {27125, u"内寸半径・半径(&R)：", three(u"半径寸法線"), &out.m_nOutRadDimSw},
        {27134, u"座標(&Z)：", two, &out.m_nOutZadDimSw},
        {27126, u"大円弧半径(&B)：", three(u"半径寸法線"), &out.m_nOutRad3DimSw},
        {27127, u"直径(&D)：", three(u"直径寸法線"), &out.m_nOutDiamDimSw},
        {27132, u"大円弧直径(&E)：", three(u"直径寸法線"), &out.m_nOutDiam3DimSw},
        {27128, u"斜め(&L)：", three(u"斜め寸法線"), &out.m_nOutSsltDimSw},
        {27129, u"金型(&M)：", three(u"金型寸法線"), &out.m_nOutOrddDimSw},
        {27130, u"面取り(&C)：", two, &out.m_nOutCutDimSw},
        {27131, u"シンボル(&S)：", two, &out.m_nOutSymbolSw},
        {27133, u"ポインタ(&P)：", dxfList({u"複合図形", u"分解する", u"引出線"}), &out.m_nOutPointerSw},
    };
    std::vector<Field> f;
    for (const auto& [id, label, entries, value] : rows) {
        Field l;
        l.kind = Field::List, l.id = id, l.label = QString::fromUtf16(label), l.entries = entries, l.pInt = value;
        f.push_back(l);
    }
    // The tolerance list is exchanged by the dialog itself (its entries depend on the format).
    Field t;
    t.kind = Field::List, t.id = IDC_TOLER, t.label = QStringLiteral(u"幾何特性(&T)："),
    t.entries = dxfList({u"幾何公差", u"複合図形", u"分解する"}), t.pInt = &m_nToler;
    f.push_back(t);
    return f;
}

// The lists are cut to the output format before the base class runs, because its SetCurSel calls
// count in the shortened lists. m_nToler must be ready by then as well, since the base class
// copies and shows it like other fields.
BOOL CDlgDxfDimOut::OnInitDialog() {
    _CZlDxfOutPrmStrs& out = m_pPrms->m_out;
    const int format = out.m_nOutDataType;
    // Format 0 has no dimension entry in these three lists, and the stored kinds are one lower
    // than in the other formats. CDlgDxfOutParam::applyFormat makes that shift when the format
    // changes.
    if (format == 0)
        for (UINT id : {IDC_SSLT, IDC_ORDD, IDC_ANG})
            if (auto* c = combo(id)) c->DeleteString(0);
    if (format <= 1) {
        if (auto* c = combo(IDC_POINTER)) c->DeleteString(2);
        if (auto* c = combo(IDC_TOLER)) c->DeleteString(0);
        // With the first entry gone the index is one below the stored mode: mode 2 is shown as
        // index 1. Mode 0 has no entry here and is shown as index 0.
        m_nToler = std::max(0, out.m_nOutTolerMode - 1);
    } else {
        m_nToler = out.m_nOutTolerMode;
    }
    // The kinds are copied first: Cancel gives back a leader kind the older formats lack.
    const BOOL r = CDlgDxfFields::OnInitDialog();
    // Entry 2 was deleted above, so the value falls to 0. OnOK then finds 0 against the copied 2
    // and reports a change, unless the user cancels.
    if (format <= 1 && out.m_nOutPointerSw == 2) {
        out.m_nOutPointerSw = 0;
        if (auto* c = combo(IDC_POINTER)) c->SetCurSel(0);
    }
    return r;
}

void CDlgDxfDimOut::afterOk() {
    _CZlDxfOutPrmStrs& out = m_pPrms->m_out;
    // Reverses the conversion in OnInitDialog: index 1 is mode 2 in formats 0 and 1, and mode 1 in
    // the later ones. In the two older formats a stored mode 0 comes out as 1 and counts as a
    // change.
    const int value = m_nToler + (out.m_nOutDataType <= 1 ? 1 : 0);
    if (value != out.m_nOutTolerMode) {
        out.m_nOutTolerMode = value;
        m_bChanged = 1;
    }
}

// ---- output: pens to colours

CDlgDxfPenOut::CDlgDxfPenOut(QWidget* parent) : CDlgDxfFields(IDD, parent) {
    setWindowTitle(QStringLiteral(u"T-Vane→DXF/DWG ペン→色設定"));
}

std::vector<CDlgDxfFields::Field> CDlgDxfPenOut::fields() {
    std::vector<Field> f;
    const QStringList pens = dxfPenNames();
    for (int i = 0; i < 8; ++i) {
        Field e;
        // lo and hi limit the entry to 1 to 255, the range that kDxfCheckColorLists accepts for
        // input colours.
        e.kind = Field::Int, e.id = IDC_PEN1 + UINT(i), e.label = pens[i] + QStringLiteral(u"："),
        e.pInt = &m_pPrms->m_out.m_nOutPenColor[i], e.lo = 1, e.hi = 255;
        e.attrSet = QNEDIT_ENTER;
        f.push_back(e);
    }
    return f;
}

// ---- output: pens to widths

const int CDlgDxfLineWidth::kWidths[25] = {-3, 0,  5,  9,  13, 15,  18,  20,  25,  30,  35,  40, 50,
                                           53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};

CDlgDxfLineWidth::CDlgDxfLineWidth(QWidget* parent) : CDlgDxfFields(IDD, parent) {
    setWindowTitle(QStringLiteral(u"T-Vane ペン → DXF/DWG太さ設定"));
}

std::vector<CDlgDxfFields::Field> CDlgDxfLineWidth::fields() {
    // The added first entry goes with the -3 in kWidths. From there on both run in step, kWidths
    // giving hundredths of a millimetre: entry 8 is 0.25mm and 25. A width added to one table has
    // to be added to the other at the same place.
    QStringList names{QStringLiteral(u"規定値")};
    for (const char16_t* w : kDxfWidthNames) names.push_back(QString::fromUtf16(w));
    const QStringList pens = dxfPenNames();
    std::vector<Field> f;
    for (int i = 0; i < 8; ++i) {
        Field l;
        // Exchanged by the dialog: the list shows the table index of the stored width.
        l.kind = Field::List, l.id = IDC_PEN1 + UINT(i), l.label = pens[i] + QStringLiteral(u"："), l.entries = names;
        f.push_back(l);
    }
    return f;
}

BOOL CDlgDxfLineWidth::OnInitDialog() {
    const BOOL r = CDlgDxfFields::OnInitDialog();
    for (int i = 0; i < 8; ++i) {
        // A stored 25 is found at 8 and selects that entry; a width that is not in the table
        // leaves the list without a selection. This follows the base call, whose showFields passes
        // these lists by because they have no pInt.
        const int* at = std::find(std::begin(kWidths), std::end(kWidths), m_pPrms->m_out.m_nOutLineWidth[i]);
        if (auto* c = combo(IDC_PEN1 + UINT(i))) c->SetCurSel(at == std::end(kWidths) ? -1 : int(at - kWidths));
    }
    return r;
}

// Replaces the base version entirely, because the list index has to be translated through kWidths
// before it is stored. This is the first place where the dialog touches the parameters.
void CDlgDxfLineWidth::OnOK() {
    for (int i = 0; i < 8; ++i) {
        auto* c = combo(IDC_PEN1 + UINT(i));
        const int sel = c ? c->GetCurSel() : -1;
        // A width without an entry stays as stored.
        if (sel < 0 || sel >= 25) continue;
        if (kWidths[sel] != m_pPrms->m_out.m_nOutLineWidth[i]) {
            m_pPrms->m_out.m_nOutLineWidth[i] = kWidths[sel];
            m_bChanged = 1;
        }
    }
    EndDialog(IDOK);
}

// Bypasses the base version: nothing was written before OK, so there is nothing to restore.
void CDlgDxfLineWidth::OnCancel() { CqnDialog::OnCancel(); }

// ---- line-type names

CDlgDxfLine::CDlgDxfLine(QWidget* parent) : CqnDialog(IDD, parent) {
    setWindowTitle(QStringLiteral(u"T-Vane → DXF/DWG 線種設定"));
}

// Points to the first of sixteen names for the chosen direction; writing through it changes the
// parameters at once.
QString* CDlgDxfLine::names() const { return m_bOutput ? m_pPrms->m_out.m_strOutLineType : m_pPrms->m_in.m_strInLineType; }

void CDlgDxfLine::BuildTemplate() {
    auto* top = new QVBoxLayout(this);
    auto* table = new QTableWidget(16, 3, this);
    tvui::SetDlgCtrlID(table, IDC_LIST);
    table->verticalHeader()->hide();
    table->setMinimumSize(360, 360);
    top->addWidget(table);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    dxfButton(this, buttons, IDOK, QStringLiteral("OK"));
    dxfButton(this, buttons, IDCANCEL, QStringLiteral(u"ｷｬﾝｾﾙ"));
    top->addLayout(buttons);
}

BOOL CDlgDxfLine::OnInitDialog() {
    if (!m_bOutput) setWindowTitle(QStringLiteral(u"DXF/DWG → T-Vane 線種設定"));
    else setWindowTitle(m_bConfirm ? QStringLiteral(u"T-Vane → DXF/DWG 線種確認") : QStringLiteral(u"T-Vane → DXF/DWG 線種設定"));
    auto* table = qobject_cast<QTableWidget*>(GetDlgItem(IDC_LIST));
    // DXF names stand in column 1 for input and column 2 for output, so 3 - dxfColumn is the
    // T-Vane column either way.
    const int dxfColumn = m_bOutput ? 2 : 1;
    QStringList heads{QStringLiteral(u"番号"), QString(), QString()};
    heads[dxfColumn] = QStringLiteral(u"DXF線種");
    heads[3 - dxfColumn] = QStringLiteral("T-Vane");
    table->setHorizontalHeaderLabels(heads);
    // The number takes a tenth of the width; the two names share the rest.
    table->setColumnWidth(0, std::max(36, table->minimumWidth() / 10));
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    const QString* n = names();
    for (int r = 0; r < 16; ++r) {
        auto* number = new QTableWidgetItem(QString::asprintf("%2d", r + 1));
        number->setFlags(Qt::ItemIsEnabled);
        number->setTextAlignment(Qt::AlignCenter);
        table->setItem(r, 0, number);
        auto* native = new QTableWidgetItem;
        native->setFlags(Qt::ItemIsEnabled);
        table->setItem(r, 3 - dxfColumn, native);
        auto* dxf = new QTableWidgetItem(n[r]);
        dxf->setFlags(m_bConfirm ? Qt::ItemIsEnabled : (Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable));
        table->setItem(r, dxfColumn, dxf);
    }
    return CqnDialog::OnInitDialog();
}

void CDlgDxfLine::OnOK() {
    auto* table = qobject_cast<QTableWidget*>(GetDlgItem(IDC_LIST));
    const int dxfColumn = m_bOutput ? 2 : 1;
    QString* n = names();
    QString taken[16];
    // The names are first gathered in a local array, cut to 60 characters. If the user answers No
    // below, the parameters are still unchanged and the typed text remains in the table.
    for (int r = 0; r < 16; ++r) taken[r] = table->item(r, dxfColumn)->text().left(60);
    const int dataType = m_pPrms->m_out.m_nOutDataType;
    for (int r = 0; r < 16; ++r) {
        // Names the user did not touch are not questioned, even if they break the rules.
        if (taken[r] == n[r]) continue;
        bool kana = false;
        if (kDxfLineNameOk(taken[r], m_bOutput != 0, dataType, &kana)) continue;
        const QString text =
            (m_bOutput && dataType <= 1 && kana)
                ? QStringLiteral(u"データ形式がR12以下の場合\nDXF規則では線種名に日本語を使えません。\nこのまま、日本語を使いますか？\n\nはい：このまま使う\nいいえ：修正する")
                : QStringLiteral(u"DXF規則で許されていない文字が、線種名に使われています。\nこのまま、その文字を使いますか？\n\nはい：このまま使う\nいいえ：修正する");
        if (dxfAsk(text) != IDYES) return;
        // One Yes stands for the remaining names too, so no second question follows.
        break;
    }
    for (int r = 0; r < 16; ++r)
        if (taken[r] != n[r]) {
            n[r] = taken[r];
            m_bChanged = 1;
        }
    EndDialog(IDOK);
}

// ---------------------------------------------------------------- the top dialogs

CDlgDxfParamBase::CDlgDxfParamBase(UINT templateId, QWidget* parent) : CqnDialog(templateId, parent) {}

CDlgDxfParamBase::~CDlgDxfParamBase() = default;

CqnComboBox* CDlgDxfParamBase::combo(UINT id) const { return dynamic_cast<CqnComboBox*>(GetDlgItem(int(id))); }

void CDlgDxfParamBase::enable(UINT id, bool on) {
    if (QWidget* w = GetDlgItem(int(id))) w->setEnabled(on);
}

void CDlgDxfParamBase::BuildTemplate() {
    // The rows hold addresses inside this dialog, nearly all of them in m_prms. m_prms may be
    // assigned to, but it must stay the same object for as long as the rows are in use.
    m_rows = rows();
    auto* top = new QVBoxLayout(this);
    auto* fileRow = new QHBoxLayout;
    auto* fileLabel = new QLabel(QStringLiteral(u"ファイル名(&F)："), this);
    auto* file = new QLineEdit(this);
    file->setReadOnly(true);
    tvui::SetDlgCtrlID(file, IDC_FILE);
    fileLabel->setBuddy(file);
    fileRow->addWidget(fileLabel);
    fileRow->addWidget(file, 1);
    auto* menu = new QMenu(this);
    tvui::SetDlgCtrlID(menu->addAction(QStringLiteral(u"ﾊﾟﾗﾒｰﾀの読込")), ID_LOAD);
    tvui::SetDlgCtrlID(menu->addAction(QStringLiteral(u"ﾊﾟﾗﾒｰﾀの保存")), ID_SAVE);
    auto* menuButton = new CKMenuButton(this);
    menuButton->Create(QString(), WS_VISIBLE, CRect(0, 0, 24, 22), this, IDC_MENU, menu, CKMenuButton::kRightward);
    menuButton->SetMessageOwner(this);
    fileRow->addWidget(menuButton);
    top->addLayout(fileRow);

    auto* grid = new QGridLayout;
    // A caption from buttons() also says where its control goes: "27121|..." puts a push button
    // beside the row with id 27121, "#..." makes a labelled edit, and any other text gives a
    // button on a row of its own. A number that matches no row produces no control, so these
    // prefixes must follow the row ids.
    const std::vector<std::pair<UINT, QString>> side = buttons();
    int row = 0;
    for (const Row& r : m_rows) {
        auto* label = new QLabel(r.label, this);
        if (r.labelId) tvui::SetDlgCtrlID(label, int(r.labelId));
        auto* c = new CqnComboBox(this);
        c->ModifyStyle(CBS_TYPEMASK | CBS_SORT, CBS_DROPDOWNLIST);
        tvui::SetDlgCtrlID(c, int(r.id));
        for (const QString& e : r.entries) c->AddString(e);
        c->setMinimumWidth(200);
        label->setBuddy(c);
        grid->addWidget(label, row, 0);
        grid->addWidget(c, row, 1);
        // The bar is part of the comparison, so that a row id cannot match a longer number that
        // begins with the same digits.
        for (const auto& [id, caption] : side)
            if (caption.startsWith(QString::number(r.id) + QLatin1Char('|'))) {
                auto* b = new QPushButton(caption.section(QLatin1Char('|'), 1), this);
                b->setAutoDefault(false);
                tvui::SetDlgCtrlID(b, int(id));
                grid->addWidget(b, row, 2);
            }
        ++row;
    }
    // Buttons that stand on a row of their own, and edits of the dialog.
    for (const auto& [id, caption] : side) {
        if (caption.contains(QLatin1Char('|'))) continue;
        if (caption.startsWith(QLatin1Char('#'))) {
            auto* label = new QLabel(caption.mid(1), this);
            auto* e = new CqnEdit(this);
            tvui::SetDlgCtrlID(e, int(id));
            label->setBuddy(e);
            grid->addWidget(label, row, 0);
            grid->addWidget(e, row++, 1);
            continue;
        }
        auto* b = new QPushButton(caption, this);
        b->setAutoDefault(false);
        tvui::SetDlgCtrlID(b, int(id));
        grid->addWidget(b, row++, 1);
    }
    auto* commentLabel = new QLabel(QStringLiteral(u"コメント(&C)："), this);
    auto* comment = new CqnEdit(this);
    tvui::SetDlgCtrlID(comment, IDC_COMMENT);
    commentLabel->setBuddy(comment);
    grid->addWidget(commentLabel, row, 0);
    grid->addWidget(comment, row++, 1, 1, 2);
    top->addLayout(grid);

    auto* buttonsRow = new QHBoxLayout;
    dxfButton(this, buttonsRow, IDC_DEFAULT, QStringLiteral(u"ﾃﾞﾌｫﾙﾄ（&D）"));
    buttonsRow->addStretch(1);
    dxfButton(this, buttonsRow, IDOK, QStringLiteral("OK"));
    dxfButton(this, buttonsRow, IDCANCEL, QStringLiteral(u"ｷｬﾝｾﾙ"));
    top->addLayout(buttonsRow);
}

BOOL CDlgDxfParamBase::OnInitDialog() {
    // Clears a one-shot file named by an earlier run, so that it is set again only by an OK in
    // this one.
    Zilui_SetConvTempFile(QString());
    m_prms.m_strParamFile = m_strPrmFile;
    int modified = 0;
    if (!m_prms.ckLoadParamFile(m_strPrmFile)) {
        dxfBox(QStringLiteral(u"パラメータファイルが正しくないためデフォルト値を設定します。"), MB_OK | MB_ICONERROR);
        m_prms.ckSetDefault();
        // Defaults that replace an unusable file count as a change, so OK will ask about saving
        // them.
        modified = 1;
    }
    const BOOL r = CqnDialog::OnInitDialog();
    // afterReset has to precede showFields because it derives values that the lists show, such as
    // m_nMethod, and may correct stored ones. The snapshot is taken after that, so these
    // corrections do not pass for edits by the user.
    afterReset(false);
    showFields();
    refreshAll();
    takeSnapshot();
    m_bModified = modified;
    return r;
}

void CDlgDxfParamBase::showFields() {
    for (const Row& r : m_rows)
        if (r.value)
            if (auto* c = combo(r.id)) c->SetCurSel(*r.value);
    if (auto* e = qobject_cast<QLineEdit*>(GetDlgItem(IDC_COMMENT))) e->setText(m_prms.m_strComment);
    if (auto* e = qobject_cast<QLineEdit*>(GetDlgItem(IDC_FILE))) e->setText(QFileInfo(m_prms.m_strParamFile).fileName());
}

// Brings m_prms up to date with the controls. It has to run before code that decides from stored
// values, such as a list change, a save or the comparison on OK. A list without a selection leaves
// its value alone.
void CDlgDxfParamBase::takeFields() {
    for (const Row& r : m_rows)
        if (r.value)
            if (auto* c = combo(r.id); c && c->GetCurSel() >= 0) *r.value = c->GetCurSel();
    if (auto* e = qobject_cast<QLineEdit*>(GetDlgItem(IDC_COMMENT))) m_prms.m_strComment = e->text().left(40);
}

// The sub-dialog edits m_prms in place. Its changes must be noted in m_bModified because the
// snapshot does not cover the values edited there.
void CDlgDxfParamBase::runSub(CDlgDxfFields& dlg) {
    dlg.m_pPrms = &m_prms;
    if (dlg.DoModal() == IDOK && dlg.m_bChanged) m_bModified = 1;
}

void CDlgDxfParamBase::limitComment() {
    auto* e = qobject_cast<QLineEdit*>(GetDlgItem(IDC_COMMENT));
    if (!e || e->text().size() <= 40) return;
    e->setText(e->text().left(40));
    _ZilMessageBoxEx(2165, MB_OK | MB_ICONEXCLAMATION, 40);
    e->setFocus();
}

// Prefers the folder of the current parameter file and falls back to the style path. If the result
// is empty, onLoad and onSave return without opening a file chooser.
QString CDlgDxfParamBase::startFolder() const {
    if (!m_prms.m_strParamFile.trimmed().isEmpty()) return QFileInfo(m_prms.m_strParamFile).absolutePath();
    return _ZilGetStylePathFromReg();
}

void CDlgDxfParamBase::onLoad() {
    const QString start = startFolder();
    if (start.isEmpty()) return;
    plat::FileChooseRequest request;
    request.owner = this;
    request.open = true;
    request.initialPath = start;
    request.filters = {QStringLiteral(u"T-Vane LT 変換ﾊﾟﾗﾒｰﾀ ﾌｧｲﾙ (*.pry)")};
    request.defaultSuffix = QStringLiteral("PRY");
    const auto answer = plat::chooseFiles(request);
    if (!answer || answer->files.isEmpty()) return;
    const QString path = answer->files.front();
    // A file that does not load leaves the parameters as they were.
    const CZlDxfConvPrms before = m_prms;
    if (!m_prms.ckLoadParamFile(path)) {
        // Copied back into the same object, so the pointers in m_rows remain valid.
        m_prms = before;
        dxfBox(QStringLiteral(u"パラメータファイルが正しくないため読み込めません。"), MB_OK | MB_ICONERROR);
        return;
    }
    m_prms.m_strParamFile = path;
    afterReset(false);
    showFields();
    refreshAll();
    takeSnapshot();
    m_bModified = 0;
}

// Takes the screen values first, so the file gets what the user sees. The result is true only once
// the file is written; an empty start folder, a cancelled chooser or a failed write returns false
// and leaves m_strParamFile and m_bModified as they were.
bool CDlgDxfParamBase::onSave() {
    takeFields();
    const QString start = startFolder();
    if (start.isEmpty()) return false;
    plat::FileChooseRequest request;
    request.owner = this;
    request.open = false;
    const QString shown = QFileInfo(m_prms.m_strParamFile).completeBaseName();
    request.initialPath = shown.isEmpty() ? start : start + QLatin1Char('/') + shown;
    request.filters = {QStringLiteral(u"T-Vane LT 変換ﾊﾟﾗﾒｰﾀ ﾌｧｲﾙ (*.pry)")};
    request.defaultSuffix = QStringLiteral("PRY");
    const auto answer = plat::chooseFiles(request);
    if (!answer || answer->files.isEmpty()) return false;
    const QString path = answer->files.front();
    int saved = 0;
    try {
        saved = m_prms.ckSaveParamFile(path);
    } catch (const plat::CFileException&) {
        // An exception and a zero result are treated alike: the message below is shown and the
        // dialog goes on.
        saved = 0;
    }
    if (!saved) {
        _ZilMessageBoxEx(2105, MB_OK | MB_ICONEXCLAMATION, qUtf16Printable(path));
        return false;
    }
    m_prms.m_strParamFile = path;
    plat::RegKey key;
    if (key.create(plat::RegRoot::CurrentUser, _ZilGetDxfRegPath())) key.setString(QStringLiteral("UserPrmFilename"), path);
    showFields();
    takeSnapshot();
    m_bModified = 0;
    return true;
}

BOOL CDlgDxfParamBase::OnCommand(UINT id, UINT code, QWidget* control) {
    // These are the ids of the two menu entries made in BuildTemplate. Asking for a missing
    // control keeps a control with an equal id from being mistaken for them.
    if (!control && (id == ID_LOAD || id == ID_SAVE)) {
        if (id == ID_LOAD) onLoad();
        else onSave();
        return TRUE;
    }
    if (id == IDC_COMMENT && code == EN_KILLFOCUS) {
        limitComment();
        return TRUE;
    }
    if (id == IDC_DEFAULT && code == BN_CLICKED) {
        // The snapshot is not renewed here and m_bModified is set outright, so the defaults count
        // as a change even when they equal the loaded values.
        m_prms.ckSetDefault();
        afterReset(true);
        showFields();
        refreshAll();
        m_bModified = 1;
        return TRUE;
    }
    // OK, Cancel and the menu button are left to the base class. Of the rest, list changes go to
    // onList and push buttons to onButton, where the input and output dialogs take over.
    if (id != IDOK && id != IDCANCEL && id != IDC_MENU) {
        if (code == CBN_SELCHANGE) {
            onList(id);
            return TRUE;
        }
        if (code == BN_CLICKED && qobject_cast<QPushButton*>(GetDlgItem(int(id)))) {
            onButton(id);
            return TRUE;
        }
    }
    return CqnDialog::OnCommand(id, code, control);
}

void CDlgDxfParamBase::OnOK() {
    limitComment();
    takeFields();
    // takeFields must come first, or the comparison would use values older than the screen. An
    // m_bModified set by a sub-dialog stands even if the snapshot is equal.
    if (!m_bModified && snapshotValues() != m_snapshot) m_bModified = 1;
    if (m_bModified) {
        // No does not discard the edits: they go to a temporary file whose path is handed to
        // Zilui_SetConvTempFile, while the named file stays as it was. If that write fails, the
        // dialog remains open.
        if (_ZilMessageBox(2167, MB_YESNO | MB_ICONQUESTION) == IDYES) {
            onSave();
        } else {
            // The one-shot file lives in the program's private temporary folder.
            const QString path = _oMakeFullTempName(QStringLiteral("editprm.prx"));
            int saved = 0;
            try {
                saved = path.isEmpty() ? 0 : m_prms.ckSaveParamFile(path);
            } catch (const plat::CFileException&) {
                saved = 0;
            }
            if (!saved) {
                _ZilMessageBoxEx(2105, MB_OK | MB_ICONEXCLAMATION, qUtf16Printable(path));
                return;
            }
            Zilui_SetConvTempFile(path);
        }
    }
    // The caller gets the path of the named file, also when the edits went to the one-shot file.
    m_strPrmFile = m_prms.m_strParamFile;
    EndDialog(IDOK);
}

// ---- input

CDlgDxfInParam::CDlgDxfInParam(QWidget* parent) : CDlgDxfParamBase(IDD, parent) {
    setWindowTitle(QStringLiteral(u"DXF/DWG → T-Vane 変換パラメータ設定"));
}

// The position of an entry is the value stored through the row's pointer. The input method is
// bound to m_nMethod instead of a parameter, because its entries are in a different order from the
// stored m_nInAnotPropSw.
std::vector<CDlgDxfParamBase::Row> CDlgDxfInParam::rows() {
    _CZlDxfInPrmStrs& in = m_prms.m_in;
    return {
        {IDC_DATASPACE, QStringLiteral(u"データ空間(&S)："), dxfList({u"モデル空間", u"ペーパー空間"}), &in.m_nInDataSpace},
        {IDC_STRWIDTH, QStringLiteral(u"文字幅尺度の設定(&T)："), dxfList({u"文字ごとに調整する", u"調整しない"}), &in.m_nInStrWidthSw},
        {IDC_LWPOLY, QStringLiteral(u"幅付きポリライン(&B)："), dxfList({u"中心線に分解する", u"輪郭線に分解する"}),
         &in.m_nInLwPolylineWidth},
        {IDC_COMPLEX, QStringLiteral(u"複合図形(&W)："), dxfList({u"シンボルに変換", u"単独図形に変換"}), &in.m_nInComplexLtCnv},
        {IDC_CONSTRUCT, QStringLiteral(u"仮想図形の作成(&R)："),
         dxfList({u"レイヤDEFPOINTSを変換", u"レイヤCONSTRUCTION_LINEを変換", u"仮想図形は作成しない（実図形に変換）"}),
         &in.m_nInConstructCnv},
        {IDC_LINEKIND, QStringLiteral(u"線種(&L)："), dxfList({u"標準", u"ﾕｰｻﾞ定義"}), &in.m_nInLineKindSw},
        {IDC_METHOD, QStringLiteral(u"DXF入力方式(&I)："), dxfList({u"新方式で変換(推奨)", u"従来の変換(標準)", u"従来の変換(ﾕｰｻﾞ定義)"}),
         &m_nMethod},
        {IDC_DIMSTYLE, QStringLiteral(u"DXF寸法(&M)："), dxfList({u"シンボル", u"寸法線(AutoCAD仕様)", u"ﾕｰｻﾞ定義"}),
         &in.m_nInDimStyleSw},
        {IDC_PENMODE, QStringLiteral(u"ペン設定(&Y)："), dxfList({u"色 標準", u"色 ユーザー定義", u"線太さ ユーザー定義"}),
         &in.m_nInPenMode},
        {IDC_DIMTEXT, QStringLiteral(u"DXF寸法値の設定(&X)："), dxfList({u"注記の文字列に変換", u"寸法値(AutoCAD仕様)"}),
         &in.m_nInDimText},
        {IDC_VALMODE, QStringLiteral(u"T-Vane寸法値(&A)："), dxfList({u"寸法文字列", u"自動寸法値"}), &in.m_nInDimValMode},
    };
}

std::vector<std::pair<UINT, QString>> CDlgDxfInParam::buttons() {
    return {{IDC_LINE, QStringLiteral(u"27121|設定(&E)...")},
            {IDC_DIMLEN, QStringLiteral(u"27122|設定(&J)...")},
            {IDC_DIM, QStringLiteral(u"27123|設定(&K)...")},
            {IDC_PEN, QStringLiteral(u"27125|設定(&P)...")},
            {IDC_TVDIM, QStringLiteral(u"T-Vane寸法値設定(&V)...")}};
}

// Reads m_prms and not the controls, so takeFields must have run. The values edited in sub-dialogs
// are absent; runSub and the line-type case of onButton report those.
QStringList CDlgDxfInParam::snapshotValues() const {
    const _CZlDxfInPrmStrs& in = m_prms.m_in;
    QStringList v;
    for (int x : {in.m_nInStrWidthSw, in.m_nInLineKindSw, in.m_nInAnotPropSw, in.m_nInDimStyleSw, in.m_nInDimText,
                  in.m_nInDimValMode, in.m_nInPenMode, in.m_nInDataSpace, in.m_nInLwPolylineWidth, in.m_nInComplexLtCnv,
                  in.m_nInConstructCnv})
        v.push_back(QString::number(x));
    v.push_back(m_prms.m_strComment);
    return v;
}

void CDlgDxfInParam::afterReset(bool) {
    const int v = m_prms.m_in.m_nInAnotPropSw;
    // Stored 2, 0 and 1 become methods 0, 1 and 2. takeFields goes the other way: method 0 stores
    // 2, and the others store one less than their index.
    m_nMethod = v == 2 ? 0 : (v == 0 ? 1 : 2);
}

void CDlgDxfInParam::showFields() {
    // The dimension list offers its third entry only with a former method.
    if (auto* c = combo(IDC_DIMSTYLE)) {
        // The count tests let this run repeatedly without adding or deleting twice. It precedes
        // the base call because entry 2 must exist before it can be selected.
        if (m_nMethod == 0 && c->GetCount() == 3) c->DeleteString(2);
        if (m_nMethod != 0 && c->GetCount() == 2) c->AddString(QStringLiteral(u"ﾕｰｻﾞ定義"));
    }
    CDlgDxfParamBase::showFields();
}

void CDlgDxfInParam::takeFields() {
    CDlgDxfParamBase::takeFields();
    m_prms.m_in.m_nInAnotPropSw = m_nMethod == 0 ? 2 : m_nMethod - 1;
}

void CDlgDxfInParam::applyMethod() {
    _CZlDxfInPrmStrs& in = m_prms.m_in;
    auto* dims = combo(IDC_DIMSTYLE);
    if (m_nMethod == 0) {
        in.m_nInAnotPropSw = 2;
        // Method 0 has no user-defined entry in the dimension list, so a stored 2 falls to 1
        // before that entry is deleted. The dimension text is fixed at 1 as well, and refreshAll
        // disables its list; showFields brings the new values to the screen.
        if (in.m_nInDimStyleSw == 2) in.m_nInDimStyleSw = 1;
        in.m_nInDimText = 1;
        if (dims && dims->GetCount() == 3) dims->DeleteString(2);
        showFields();
    } else {
        in.m_nInAnotPropSw = m_nMethod - 1;
        if (dims && dims->GetCount() == 2) dims->AddString(QStringLiteral(u"ﾕｰｻﾞ定義"));
    }
    refreshAll();
}

void CDlgDxfInParam::refreshAll() {
    // Decides from stored values and m_nMethod, which is why onList calls takeFields beforehand.
    // Disabling a control does not change its value. For the last button three conditions must
    // meet: dimension text 1, value mode 1, and a method other than 0.
    const _CZlDxfInPrmStrs& in = m_prms.m_in;
    enable(IDC_LINE, in.m_nInLineKindSw == 1);
    enable(IDC_DIMLEN, m_nMethod == 2);
    enable(IDC_DIM, in.m_nInDimStyleSw == 2);
    enable(IDC_PEN, in.m_nInPenMode > 0);
    enable(IDC_DIMTEXT, m_nMethod != 0);
    enable(IDC_VALMODE, in.m_nInDimText == 1);
    enable(IDC_TVDIM, in.m_nInDimText == 1 && in.m_nInAnotPropSw != 2 && in.m_nInDimValMode == 1);
}

void CDlgDxfInParam::onList(UINT id) {
    takeFields();
    if (id == IDC_METHOD) {
        applyMethod();
        return;
    }
    // Marks a change at once, even if the user goes back to the old entry later; the other lists
    // handled here are left to the snapshot.
    if (id == IDC_DIMTEXT) m_bModified = 1;
    refreshAll();
}

void CDlgDxfInParam::onButton(UINT id) {
    switch (id) {
    case IDC_LINE: {
        takeFields();
        // CDlgDxfLine is not a CDlgDxfFields, so runSub cannot take it and its steps are repeated
        // here.
        CDlgDxfLine dlg(this);
        dlg.m_pPrms = &m_prms;
        dlg.m_bOutput = 0;
        if (dlg.DoModal() == IDOK && dlg.m_bChanged) m_bModified = 1;
        break;
    }
    case IDC_DIMLEN: {
        CDlgDxfIniDimLenIn dlg(this);
        runSub(dlg);
        break;
    }
    case IDC_DIM: {
        takeFields();
        CDlgDxfDimIn dlg(this);
        runSub(dlg);
        break;
    }
    case IDC_TVDIM: {
        CDlgDxfTVaneDimIn dlg(this);
        runSub(dlg);
        break;
    }
    case IDC_PEN: {
        takeFields();
        // Mode 1 maps colours to pens and mode 2 maps widths, each with its own dialog. Mode 0 has
        // none, and refreshAll keeps the button disabled for it.
        if (m_prms.m_in.m_nInPenMode == 1) {
            CDlgDxfPenInColor dlg(this);
            runSub(dlg);
        } else if (m_prms.m_in.m_nInPenMode == 2) {
            CDlgDxfPenInLineW dlg(this);
            runSub(dlg);
        }
        break;
    }
    default: break;
    }
}

// ---- output

CDlgDxfOutParam::CDlgDxfOutParam(QWidget* parent) : CDlgDxfParamBase(IDD, parent) {
    setWindowTitle(QStringLiteral(u"T-Vane → DXF/DWG 変換パラメータ設定"));
}

// The formats are known by position: 0 is EX2/GX3, 1 is GX5/R12, 2 is R13 and 3 is AutoCAD2000.
// applyFormat, hatchEntries, refreshAll, kDxfLineNameOk and CDlgDxfDimOut compare with these
// numbers, so a format inserted in the middle would upset them all.
std::vector<CDlgDxfParamBase::Row> CDlgDxfOutParam::rows() {
    _CZlDxfOutPrmStrs& out = m_prms.m_out;
    return {
        {IDC_FORMAT, QStringLiteral(u"データ形式(&T)："), dxfList({u"EX2/GX3", u"GX5/R12", u"R13", u"AutoCAD2000"}),
         &out.m_nOutDataType},
        {IDC_FONTNAME, QStringLiteral(u"標準フォント名(&F)："), dxfList({u"BigFont", u"ExtFont", u"ExtFont2"}), &out.m_nOutFontNameSw},
        {IDC_WINFONT, QStringLiteral(u"Windowsフォント(&W)："), dxfList({u"Windowsﾌｫﾝﾄで出力", u"標準ﾌｫﾝﾄで出力"}),
         &out.m_nOutWinFontSw},
        {IDC_HIDDEN, QStringLiteral(u"非表示図形(&H)："), dxfList({u"非表示", u"表示"}), &out.m_nOutHiddenPictSw},
        {IDC_STRWIDTH, QStringLiteral(u"文字幅(&S)："), dxfList({u"文字列長(フィット)", u"文字幅"}), &out.m_nOutStrWidthSw},
        {IDC_HATCH, QStringLiteral(u"ハッチング(&G)："), dxfList({u"複合図形", u"分解する", u"ハッチング図形"}), &out.m_nOutHatchSw},
        {IDC_PAINT, QStringLiteral(u"塗り潰し(&N)："), dxfList({u"複合図形(ﾊﾟﾀｰﾝ線)", u"分解する(ﾊﾟﾀｰﾝ線)", u"ハッチング図形"}),
         &out.m_nOutPaintSw},
        {IDC_CLINE, QStringLiteral(u"仮想図形のレイヤ(&V)："), dxfList({u"DEFPOINTS(AutoCAD準拠)", u"CONSTRUCTION_LINE", u"出力しない"}),
         &out.m_nOutClineSw},
        {IDC_LINEKIND, QStringLiteral(u"線種(&L)："), dxfList({u"GX3標準", u"GX5以上標準", u"ﾕｰｻﾞ定義", u"ピッチ間隔を渡す"}),
         &out.m_nOutLineKindSw},
        {IDC_LWIDTHSW, QStringLiteral(u"線太さ(&K)："), dxfList({u"なし", u"ペン ユーザ定義"}), &out.m_nOutLineWidthSw,
         IDC_LWIDTHLABEL},
        {IDC_BLOCK, QStringLiteral(u"寸法・シンボル(&D)："), dxfList({u"分解する", u"複合図形", u"寸法線・複合図形", u"ﾕｰｻﾞ定義"}),
         &out.m_nOutBlockSw},
        {IDC_COLOR, QStringLiteral(u"色(&O)："), dxfList({u"色  標準", u"ﾍﾟﾝ 標準", u"ﾍﾟﾝ ﾕｰｻﾞ定義", u"ﾚｲﾔ確認色"}),
         &out.m_nOutColorType},
        {IDC_TEXTDIM, QStringLiteral(u"文字と寸法値(&X)："), dxfList({u"区別する（標準）", u"区別しない"}), &out.m_nOutTextDimSw},
        {IDC_SPLINE, QStringLiteral(u"自由曲線(&C)："), dxfList({u"曲線維持", u"直線近似"}), &out.m_nOutSplineMode},
        {IDC_LAYERMODE, QStringLiteral(u"図形のないレイヤ(&Y)："), dxfList({u"出力しない", u"表示Onなら出力"}), &out.m_nOutLayerMode},
    };
}

std::vector<std::pair<UINT, QString>> CDlgDxfOutParam::buttons() {
    return {{IDC_LINE, QStringLiteral(u"7069|設定(&P)")},
            {IDC_LWIDTH, QStringLiteral(u"27283|設定(&Q)...")},
            {IDC_DIM, QStringLiteral(u"7071|設定(&M)...")},
            {IDC_PEN, QStringLiteral(u"7073|設定(&R)...")},
            {IDC_SEGS, QStringLiteral(u"#分割数(&B)：")},
            {IDC_PATTERN, QStringLiteral(u"#パターン間隔(&I)：")}};
}

// The curve mode and the mode for empty layers are not among these values; onList watches them
// itself.
QStringList CDlgDxfOutParam::snapshotValues() const {
    const _CZlDxfOutPrmStrs& out = m_prms.m_out;
    QStringList v;
    for (int x : {out.m_nOutDataType, out.m_nOutFontNameSw, out.m_nOutHiddenPictSw, out.m_nOutStrWidthSw, out.m_nOutLineKindSw,
                  out.m_nOutBlockSw, out.m_nOutColorType, out.m_nOutSplineSegs, out.m_nOutTextDimSw, out.m_nOutLineWidthSw,
                  out.m_nOutWinFontSw, out.m_nOutHatchSw, out.m_nOutPaintSw, out.m_nOutClineSw})
        v.push_back(QString::number(x));
    // Seventeen significant digits tell any two different doubles apart, so even a tiny change of
    // the interval shows in the comparison.
    v.push_back(QString::number(out.m_dOutPatternSize, 'g', 17));
    v.push_back(m_prms.m_strComment);
    return v;
}

void CDlgDxfOutParam::afterReset(bool) {
    // m_nFormat remembers the format the stored kinds are numbered for, so that onList can say
    // what it is changing from. Passing the same format twice below fits the lists without
    // shifting the kinds.
    m_nFormat = m_prms.m_out.m_nOutDataType;
    if (auto* e = dynamic_cast<CqnEdit*>(GetDlgItem(IDC_SEGS))) {
        e->SetRange(QNEDIT_KIND_LONG, 0, 9);
        e->ModifyAttr(QNEDIT_ENTER, 0);
    }
    if (auto* e = dynamic_cast<CqnEdit*>(GetDlgItem(IDC_PATTERN))) e->ModifyAttr(QNEDIT_ENTER, 0);
    applyFormat(m_nFormat, m_nFormat);
}

void CDlgDxfOutParam::hatchEntries() {
    _CZlDxfOutPrmStrs& out = m_prms.m_out;
    const bool third = out.m_nOutDataType == 3;
    // Only format 3 has the hatch figure, entry 2. A stored 2 is reset to 0 before the entry is
    // deleted; returning to format 3 brings back the entry but not the former choice.
    if (!third) {
        if (out.m_nOutHatchSw == 2) out.m_nOutHatchSw = 0;
        if (out.m_nOutPaintSw == 2) out.m_nOutPaintSw = 0;
    }
    for (UINT id : {IDC_HATCH, IDC_PAINT}) {
        auto* c = combo(id);
        if (!c) continue;
        if (!third && c->GetCount() == 3) c->DeleteString(2);
        if (third && c->GetCount() == 2) c->AddString(QStringLiteral(u"ハッチング図形"));
    }
}

void CDlgDxfOutParam::applyFormat(int oldFormat, int newFormat) {
    _CZlDxfOutPrmStrs& out = m_prms.m_out;
    if (newFormat == 0) out.m_nOutFontNameSw = 0;
    int* kinds[3] = {&out.m_nOutAngDimSw, &out.m_nOutOrddDimSw, &out.m_nOutSsltDimSw};
    // The three lists lack their first entry in format 0, so the same choice has a number one
    // lower there. A compound angle is 0 in format 0 and becomes 1 in format 2; going back makes
    // it 0 again. The dimension entry, 0 in the later formats, also ends at 0 and so turns into a
    // compound figure.
    if (oldFormat == 0 && newFormat != 0)
        for (int* k : kinds) *k += 1;
    if (oldFormat != 0 && newFormat == 0)
        for (int* k : kinds) *k = std::max(0, *k - 1);
    hatchEntries();
    // Overwrites the controls from m_prms, so text not yet taken would be lost; onList calls
    // takeFields before it gets here.
    showFields();
    refreshAll();
}

void CDlgDxfOutParam::showFields() {
    CDlgDxfParamBase::showFields();
    if (auto* e = qobject_cast<QLineEdit*>(GetDlgItem(IDC_SEGS))) e->setText(QString::number(m_prms.m_out.m_nOutSplineSegs));
    // Fifteen digits show 0.1 as 0.1, where seventeen would give 0.10000000000000001.
    if (auto* e = qobject_cast<QLineEdit*>(GetDlgItem(IDC_PATTERN)))
        e->setText(QString::number(m_prms.m_out.m_dOutPatternSize, 'g', 15));
}

void CDlgDxfOutParam::takeFields() {
    CDlgDxfParamBase::takeFields();
    bool ok = false;
    if (auto* e = qobject_cast<QLineEdit*>(GetDlgItem(IDC_SEGS))) {
        const int v = e->text().trimmed().toInt(&ok);
        // Text that is not a number from 0 to 9 is ignored and the stored count kept, so "12"
        // changes nothing.
        if (ok && v >= 0 && v <= 9) m_prms.m_out.m_nOutSplineSegs = v;
    }
    if (auto* e = qobject_cast<QLineEdit*>(GetDlgItem(IDC_PATTERN))) {
        const double v = e->text().trimmed().toDouble(&ok);
        if (ok) m_prms.m_out.m_dOutPatternSize = v;
    }
}

void CDlgDxfOutParam::refreshAll() {
    const _CZlDxfOutPrmStrs& out = m_prms.m_out;
    const int f = out.m_nOutDataType;
    enable(IDC_FONTNAME, f != 0);
    enable(IDC_WINFONT, f == 2 || f == 3);
    enable(IDC_HIDDEN, f == 3);
    enable(IDC_PATTERN, out.m_nOutPaintSw != 2);
    // Entries 2 and 3 open the line-type dialog. With 3 its names can only be looked at, so the
    // caption changes from setting to confirming.
    enable(IDC_LINE, out.m_nOutLineKindSw > 1);
    if (auto* b = qobject_cast<QPushButton*>(GetDlgItem(IDC_LINE)))
        b->setText(out.m_nOutLineKindSw == 3 ? QStringLiteral(u"確認(&P)") : QStringLiteral(u"設定(&P)"));
    enable(IDC_LWIDTHSW, f == 3);
    enable(IDC_LWIDTHLABEL, f == 3);
    enable(IDC_LWIDTH, f == 3 && out.m_nOutLineWidthSw == 1);
    enable(IDC_DIM, out.m_nOutBlockSw == 3);
    enable(IDC_PEN, out.m_nOutColorType == 2);
    enable(IDC_SPLINE, f == 2 || f == 3);
    // Formats 0 and 1 disable the curve list but still allow a division count. In formats 2 and 3
    // the count is open only when curves are approximated by straight lines.
    enable(IDC_SEGS, f <= 1 || out.m_nOutSplineMode == 1);
}

void CDlgDxfOutParam::onList(UINT id) {
    // Kept from before takeFields so that the curve and layer tests below can see whether the mode
    // really changed.
    const _CZlDxfOutPrmStrs before = m_prms.m_out;
    takeFields();
    if (id == IDC_FORMAT) {
        // takeFields has already stored the new format, so the old one comes from m_nFormat, which
        // is then brought up to date for the next change.
        const int old = m_nFormat;
        m_nFormat = m_prms.m_out.m_nOutDataType;
        applyFormat(old, m_nFormat);
        return;
    }
    if (id == IDC_SPLINE && before.m_nOutSplineMode != m_prms.m_out.m_nOutSplineMode) m_bModified = 1;
    if (id == IDC_LAYERMODE && before.m_nOutLayerMode != m_prms.m_out.m_nOutLayerMode) m_bModified = 1;
    refreshAll();
}

void CDlgDxfOutParam::onButton(UINT id) {
    switch (id) {
    case IDC_LINE: {
        takeFields();
        QString copy[16];
        // For the pitch setting ckResetDxfOutLineType changes the stored names just for viewing.
        // This copy puts the user's own names back afterwards, whichever way the dialog was
        // closed.
        std::copy(std::begin(m_prms.m_out.m_strOutLineType), std::end(m_prms.m_out.m_strOutLineType), copy);
        const bool pitch = m_prms.m_out.m_nOutLineKindSw == 3;
        if (pitch) m_prms.ckResetDxfOutLineType();
        CDlgDxfLine dlg(this);
        dlg.m_pPrms = &m_prms;
        dlg.m_bOutput = 1;
        dlg.m_bConfirm = pitch ? 1 : 0;
        if (dlg.DoModal() == IDOK && dlg.m_bChanged) m_bModified = 1;
        if (pitch) std::copy(std::begin(copy), std::end(copy), m_prms.m_out.m_strOutLineType);
        break;
    }
    case IDC_DIM: {
        takeFields();
        CDlgDxfDimOut dlg(this);
        runSub(dlg);
        break;
    }
    case IDC_PEN: {
        takeFields();
        // The dialog edits the user-defined pen colours, so it opens only while the colour list,
        // read just above, stands at that entry.
        if (m_prms.m_out.m_nOutColorType != 2) break;
        CDlgDxfPenOut dlg(this);
        runSub(dlg);
        break;
    }
    case IDC_LWIDTH: {
        takeFields();
        CDlgDxfLineWidth dlg(this);
        runSub(dlg);
        break;
    }
    default: break;
    }
}
