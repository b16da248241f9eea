/*
 * Provides two text entry dialogs for drawing text, one with a multi-line edit and a history list,
 * the other with two single lines, together with the symbol buttons they share. A table gives each
 * button an id and a character; a click is looked up there by id and the character is put in at
 * the caret or over the selection. Text length is checked when an edit loses the focus and again
 * at OK, where a text that is too long is cut and the dialog stays open. Exchange works on
 * separate strings, so the result strings change only once OK has passed its checks.
 */
#include "ui/dialogs/tx_lead_dialog.h"

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/draw/kdc_text.h"
#include "font/tv_font.h"
#include "res/zil_res.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/notify.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/qn_edit_ml.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/stack_txt.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

// The row order is the order of the buttons in the grid. The codes from 0xE080 up lie in Unicode's
// private use area, so they have no standard glyph; a null caption makes the button show the
// stroke font's drawing instead.
constexpr std::array<LeadCodeButton, 25> kLeadCodeTable = {{
    {26910, 0xE082, u"上付(&U)"},   {26911, 0xE083, u"下付(&D)"}, {26912, 0xE085, u"重書(&L)"},
    {26913, 0xE086, u"通常(&N)"},   {26914, 0xE089, u"上線(&P)"}, {26915, 0xE087, u"縮小(&S)"},
    {26916, 0xE08A, u"下線(&O)"},   {26917, 0xE088, u"通常(&T)"}, {26918, 0xE08C, u"末端(&E)"},
    {26919, 0xE084, u"改行(&R)"},   {26920, 0xE080, nullptr},     {26921, 0xE081, nullptr},
    {26922, 0x03C6, u"φ(&R)"},      {26923, 0x00B1, u"±(&A)"},    {26924, 0x00D7, u"×(&F)"},
    {26925, 0x00B0, u"°(&Z)"},      {26926, 0x2032, u"′(&C)"},    {26927, 0x2033, u"″(&B)"},
    {26935, 0xE08D, nullptr},       {26936, 0xE08E, u"弧長(&K)"}, {26937, 0xE08F, u"正確(&V)"},
    {26938, 0xE090, u"中央(&M)"},   {26939, 0xE092, nullptr},     {26940, 0xE093, nullptr},
    {26941, 0xE094, nullptr},
}};

// The hidden button is still created with its id but takes no grid cell; the line break button is
// created only on request.
constexpr UINT kHiddenButton = 26917, kLineBreakButton = 26919;
constexpr int kIconPx = 16;

// The new text of an insertion into text at [start, end), or a null string when the text is
// already at the limit.
QString insertedText(const QString& text, int start, int end, const QString& inserted, int limit) {
    // Only the length before the insertion counts, and a selection about to be replaced is not
    // deducted. With limit 10, nine characters refuse any insertion, while eight accept five more
    // and give 13; the check on leaving the edit then cuts that.
    if (int(text.size()) >= limit - 1) return QString();
    // Forces the range into the text with end not before start, so that left and mid neither
    // overlap nor run past the end.
    start = std::clamp(start, 0, int(text.size()));
    end = std::clamp(end, start, int(text.size()));
    return text.left(start) + inserted + text.mid(end);
}

// A wide string of the insertion calls as UTF-16 (each unit one code).
QString fromWide(const wchar_t* text) {
    QString s;
    for (const wchar_t* p = text; p && *p; ++p) s += QChar(char16_t(*p));
    return s;
}

// The code button a click notification comes from, or null.
const LeadCodeButton* clickedCodeButton(UINT id, int code, const CCmdUI* cmdUI) {
    return (!cmdUI && code == int(BN_CLICKED)) ? _kFindLeadCodeButton(id) : nullptr;
}

} // namespace

std::span<const LeadCodeButton> _kLeadCodeButtons() { return kLeadCodeTable; }

// The counter i advances only for buttons that are placed, so skipped ones leave no gap. With 8
// columns and no line break button, 26910 to 26916 fill cells 0 to 6, 26918 takes cell 7, and
// 26920 opens the second row.
void _kAddLeadCodeButtons(QWidget* parent, QGridLayout* grid, int columns, bool withLineBreak, int firstRow) {
    int i = 0;
    for (const LeadCodeButton& b : kLeadCodeTable) {
        if (b.id == kLineBreakButton && !withLineBreak) continue;
        auto* button = new QPushButton(parent);
        if (b.caption) {
            button->setText(QString::fromUtf16(b.caption));
        } else {
            button->setIcon(_kLeadGlyphIcon(b.code, kIconPx));
            button->setIconSize(QSize(kIconPx, kIconPx));
            button->setToolTip(QString(QChar(b.code)));
        }
        button->setAutoDefault(false);
        tvui::SetDlgCtrlID(button, int(b.id));
        if (b.id == kHiddenButton) {
            button->hide();
            button->setEnabled(false);
            continue;
        }
        grid->addWidget(button, firstRow + i / columns, i % columns);
        ++i;
    }
}

// The returned row has no parent yet; the caller must add it to a layout, which then takes it
// over.
QHBoxLayout* _kAddDlgStandardButtons(QWidget* dialog) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    const std::pair<int, const char16_t*> buttons[] = {{IDOK, u"ＯＫ"}, {IDCANCEL, u"ｷｬﾝｾﾙ"}, {IDHELP, u"ﾍﾙﾌﾟ(&H)"}};
    for (const auto& [id, caption] : buttons) {
        auto* b = new QPushButton(QString::fromUtf16(caption), dialog);
        b->setAutoDefault(false);
        // OK is the only default, and with autoDefault off Qt does not pass that role to another
        // button when the focus moves.
        b->setDefault(id == IDOK);
        tvui::SetDlgCtrlID(b, id);
        row->addWidget(b);
    }
    return row;
}

// The pointer leads into the constant table, so it stays valid and must not be freed.
const LeadCodeButton* _kFindLeadCodeButton(UINT id) {
    for (const LeadCodeButton& b : kLeadCodeTable)
        if (b.id == id) return &b;
    return nullptr;
}

// Draws the symbol's strokes from font 0 as polylines into a transparent square image. An empty
// icon comes back for a code without a stroke cell, a size below 4 pixels or a glyph that can't be
// fetched.
QIcon _kLeadGlyphIcon(char16_t code, int px) {
    const int cell = kSymbolStrokeCell(code);
    int strokes = 0;
    int* counts = nullptr;
    const double** points = nullptr;
    if (!cell || px < 4 || !TvGetFont(0, cell, &strokes, &counts, &points) || strokes <= 0 || !counts || !points)
        return QIcon();
    QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen grows with the icon, about 1.14 pixels wide at 16, but never gets thinner than 1.
    painter.setPen(QPen(Qt::black, std::max(1.0, px / 14.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The glyph's cell runs from 10 to 246 across and from 8 up to 244 on the font's grid.
    const double margin = 1.0, scale = (px - 2 * margin) / 236.0;
    for (int k = 0; k < strokes; ++k) {
        // One point alone makes no line.
        if (counts[k] < 2 || !points[k]) continue;
        QPainterPath path;
        for (int j = 0; j < counts[k]; ++j) {
            // Points are stored as x, y pairs with y going up, while image rows go down, hence the
            // subtraction from px. At 16 pixels the scale is 14/236: grid point (10, 8) lands on
            // (1, 15) and (246, 244) on (15, 1).
            const QPointF p(margin + (points[k][2 * j] - 10.0) * scale, px - margin - (points[k][2 * j + 1] - 8.0) * scale);
            if (j == 0) path.moveTo(p);
            else path.lineTo(p);
        }
        painter.drawPath(path);
    }
    // Painting has to be finished before the image is read for the pixmap.
    painter.end();
    return QIcon(QPixmap::fromImage(image));
}

QString _kCutTextAtLimit(const QString& text, int limit) {
    if (limit < 0) limit = 0;
    if (int(text.size()) <= limit) return text;
    int n = limit;
    // Lengths are in UTF-16 units, so the cut could split a surrogate pair. With limit 5 and a
    // pair in units 4 and 5 (from 0), the last kept unit would be the high half, so only 4 units
    // stay.
    if (n > 0 && QChar::isHighSurrogate(text[n - 1].unicode())) --n;
    return text.left(n);
}

// ---- the history list ----

CTextStackListBox::CTextStackListBox(QWidget* parent) : QListWidget(parent) {}

// Turns Enter into the same notification as a double click. Accepting the key keeps it from
// travelling on to the dialog, where it would press the default button.
void CTextStackListBox::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        QWidget* owner = nullptr;
        // Climbs to the nearest ancestor that is a kit window, since the direct parent need not be
        // one.
        for (QWidget* w = parentWidget(); w && !owner; w = w->parentWidget())
            if (CKWnd::FromWidget(w)) owner = w;
        // WM_COMMAND layout: control id in the low 16 bits, notification code in the high 16.
        const WPARAM command = WPARAM(UINT(tvui::GetDlgCtrlID(this)) | (UINT(LBN_DBLCLK) << 16));
        // Posted rather than sent, so the handler runs after this key event is over.
        if (owner) tvui::PostMessage(owner, WM_COMMAND, command, LPARAM(this));
        e->accept();
        return;
    }
    QListWidget::keyPressEvent(e);
}

void CTextStackListBox::mouseDoubleClickEvent(QMouseEvent* e) {
    QListWidget::mouseDoubleClickEvent(e);
    tvui::SendNotify(this, LBN_DBLCLK);
}

// ---- CDlgTxLead ----

CDlgTxLead::CDlgTxLead(QWidget*) : CqnDialogAw(IDD, nullptr) {}

void CDlgTxLead::BuildTemplate() {
    setWindowTitle(QStringLiteral(u"文字入力"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral(u"文字(&X)："), this);
    layout->addWidget(label);
    m_edText = new CqnEditML(this);
    tvui::SetDlgCtrlID(m_edText, int(IDC_EDIT_STR));
    m_edText->setMinimumHeight(60);
    label->setBuddy(m_edText);
    layout->addWidget(m_edText);

    auto* codes = new QGridLayout;
    _kAddLeadCodeButtons(this, codes, 8, false);
    layout->addLayout(codes);

    auto* reg = new QHBoxLayout;
    auto* regButton = new QPushButton(QStringLiteral(u"登録文字(&G)"), this);
    regButton->setAutoDefault(false);
    tvui::SetDlgCtrlID(regButton, int(IDC_REG_BUTTON));
    reg->addWidget(regButton);
    auto* combo = new QComboBox(this);
    tvui::SetDlgCtrlID(combo, int(IDC_REG_COMBO));
    reg->addWidget(combo, 1);
    layout->addLayout(reg);

    auto* stackLabel = new QLabel(QStringLiteral(u"ｽﾀｯｸ(&Y)："), this);
    layout->addWidget(stackLabel);
    m_listStack = new CTextStackListBox(this);
    tvui::SetDlgCtrlID(m_listStack, int(IDC_LIST_STACK));
    m_listStack->setMinimumHeight(80);
    stackLabel->setBuddy(m_listStack);
    layout->addWidget(m_listStack);
    auto* clear = new QPushButton(QStringLiteral(u"ｽﾀｯｸをｸﾘｱ"), this);
    clear->setAutoDefault(false);
    tvui::SetDlgCtrlID(clear, int(IDC_STACK_CLEAR));
    auto* clearRow = new QHBoxLayout;
    clearRow->addWidget(clear);
    clearRow->addStretch(1);
    layout->addLayout(clearRow);
    layout->addLayout(_kAddDlgStandardButtons(this));
}

void CDlgTxLead::DoDataExchange(CDataExchange* pDX) {
    CqnDialogAw::DoDataExchange(pDX);
    // m_strWork is only the exchange buffer; m_strText keeps the caller's text until OnOK, so a
    // cancel leaves it unchanged.
    DDX_Text(pDX, int(IDC_EDIT_STR), m_strWork);
    // The edit never shows the kit's state colours here.
    if (m_edText) m_edText->ModifyAttr(0, QNEDIT_COLOR);
}

BOOL CDlgTxLead::OnInitDialog() {
    CqnDialogAw::OnInitDialog();
    m_listStack->clear();
    for (const QString& entry : theStackTxt()) m_listStack->addItem(entry);
    m_listStack->setCurrentRow(-1);
    m_listStack->clearSelection();
    if (!m_strText.isEmpty()) m_edText->SetWindowText(m_strText);
    auto* combo = dynamic_cast<QComboBox*>(GetDlgItem(int(IDC_REG_COMBO)));
    CZlDef* def = m_pZlBase ? m_pZlBase->thisDef() : nullptr;
    if (combo && def) {
        const ZlDefEntTxExW* texts = def->ckGetDefEntTxEx();
        for (const auto& slot : texts->m_szTx) {
            // A slot holds up to 65 units and may lack a terminating zero; the search then ends at
            // 65 and the whole slot is taken.
            const QString entry = QString::fromUtf16(slot, int(std::find(slot, slot + 65, u'\0') - slot));
            if (!entry.isEmpty()) combo->addItem(entry);
        }
        if (combo->count() > 0) combo->setCurrentIndex(0);
    }
    return TRUE;
}

void CDlgTxLead::InsertMidString(const wchar_t* text) {
    InsertMidString(fromWide(text));
}

// Replaces the selection, or inserts at the caret when nothing is selected. The focus goes back to
// the edit even when the text is refused for its length, because a button click has taken it away.
void CDlgTxLead::InsertMidString(const QString& text) {
    if (!m_edText) return;
    const QString current = m_edText->GetWindowText();
    int start = 0, end = 0;
    m_edText->GetSel(start, end);
    const QString result = insertedText(current, start, end, text, m_nMaxLength);
    m_edText->setFocus(Qt::OtherFocusReason);
    if (result.isNull()) return;
    m_edText->SetWindowText(result);
    // SetWindowText replaced the whole content, so the caret is put behind the insertion again:
    // two characters inserted at 3 leave it at 5.
    m_edText->SetSel(start + int(text.size()), start + int(text.size()));
}

void CDlgTxLead::OnDblclkListStack() {
    QListWidgetItem* item = m_listStack ? m_listStack->currentItem() : nullptr;
    QString entry = item ? item->text() : QString();
    if (entry.isEmpty()) return;
    // A history entry marks its line breaks with a single character, which the edit needs as CR
    // LF. The entry replaces the whole text instead of being inserted.
    entry.replace(QChar(kInTextLineBreak), QStringLiteral("\r\n"));
    m_edText->SetWindowText(entry);
    m_edText->setFocus(Qt::OtherFocusReason);
}

void CDlgTxLead::OnStackClr() {
    if (_ZilMessageBox(2166, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        // The shared history and its view are cleared together so that they keep agreeing.
        muClearStackTxt();
        m_listStack->clear();
    }
    m_edText->setFocus(Qt::OtherFocusReason);
}

void CDlgTxLead::OnRegTextButton() {
    auto* combo = dynamic_cast<QComboBox*>(GetDlgItem(int(IDC_REG_COMBO)));
    const int index = combo ? combo->currentIndex() : -1;
    if (index < 0) {
        // With no entry chosen, this still brings the focus back to the edit.
        InsertMidString(QString());
        return;
    }
    const QString entry = combo->itemText(index);
    if (!entry.isEmpty()) InsertMidString(entry);
}

// TRUE means the text was too long and has been cut. A text of exactly m_nMaxLength passes.
BOOL CDlgTxLead::OnKillfocusEditStr() {
    UpdateData(TRUE);
    if (int(m_strWork.size()) <= m_nMaxLength) return FALSE;
    // Cut before the message appears: if the box makes the edit lose the focus and this runs
    // again, the text already fits and no second message follows.
    m_strWork = _kCutTextAtLimit(m_strWork, m_nMaxLength);
    m_edText->SetSel(0, -1);
    m_edText->ReplaceSel(QString());
    m_edText->ReplaceSel(m_strWork);
    _ZilMessageBoxEx(2165, MB_OK | MB_ICONEXCLAMATION, m_nMaxLength);
    m_edText->setFocus(Qt::OtherFocusReason);
    return TRUE;
}

void CDlgTxLead::OnOK() {
    // The length check of leaving the edit also holds when OK is reached without leaving it.
    if (OnKillfocusEditStr()) return;
    m_strText = m_edText->GetWindowText();
    CqnDialogAw::OnOK();
    // The history takes only texts shorter than the limit, so one of exactly m_nMaxLength is
    // accepted as the result but not remembered.
    if (m_bStackText && !m_strText.isEmpty() && int(m_strText.size()) < m_nMaxLength) muStackTxt(m_strText, 1);
}

BOOL CDlgTxLead::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    // Comes first because the symbol buttons have no cases of their own below; the table decides
    // whether an id is one of them.
    if (const LeadCodeButton* b = clickedCodeButton(id, code, cmdUI)) {
        InsertMidString(QString(QChar(b->code)));
        return TRUE;
    }
    if (!cmdUI) {
        if (code == int(BN_CLICKED)) {
            if (id == IDC_REG_BUTTON) {
                OnRegTextButton();
                return TRUE;
            }
            if (id == IDC_STACK_CLEAR) {
                OnStackClr();
                return TRUE;
            }
        }
        if (id == IDC_LIST_STACK && code == int(LBN_DBLCLK)) {
            OnDblclkListStack();
            return TRUE;
        }
        if (id == IDC_EDIT_STR && code == int(EN_KILLFOCUS)) {
            OnKillfocusEditStr();
            return TRUE;
        }
    }
    return CqnDialogAw::OnCmdMsg(id, code, cmdUI);
}

// ---- CDlgTxLead2 ----

CDlgTxLead2::CDlgTxLead2(QWidget*) : CqnDialogAw(IDD, nullptr) {}

void CDlgTxLead2::BuildTemplate() {
    setWindowTitle(QStringLiteral(u"２段文字入力"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral(u"文字列"), this);
    auto* lines = new QGridLayout(group);
    const std::pair<const char16_t*, UINT> rows[] = {{u"上段(&1)：", IDC_EDIT_STR1}, {u"下段(&2)：", IDC_EDIT_STR2}};
    for (int i = 0; i < 2; ++i) {
        auto* label = new QLabel(QString::fromUtf16(rows[i].first), group);
        auto* edit = new CqnEditJ(group);
        tvui::SetDlgCtrlID(edit, int(rows[i].second));
        label->setBuddy(edit);
        lines->addWidget(label, i, 0);
        // Row 0 becomes the upper edit and row 1 the lower, matching the work strings that
        // DoDataExchange binds to their ids.
        lines->addWidget(edit, i, 1);
        (i == 0 ? m_edText1 : m_edText2) = edit;
    }
    layout->addWidget(group);
    auto* codes = new QGridLayout;
    _kAddLeadCodeButtons(this, codes, 8, false);
    layout->addLayout(codes);
    layout->addLayout(_kAddDlgStandardButtons(this));
    // Enter is left to the dialog.
    for (CqnEditJ* e : {m_edText1, m_edText2}) e->ModifyAttr(0, QNEDIT_ENTER);
}

void CDlgTxLead2::DoDataExchange(CDataExchange* pDX) {
    CqnDialogAw::DoDataExchange(pDX);
    DDX_Text(pDX, int(IDC_EDIT_STR1), m_strWork1);
    DDX_Text(pDX, int(IDC_EDIT_STR2), m_strWork2);
    for (CqnEditJ* e : {m_edText1, m_edText2})
        if (e) e->ModifyAttr(0, QNEDIT_COLOR);
}

BOOL CDlgTxLead2::OnInitDialog() {
    CqnDialogAw::OnInitDialog();
    if (!m_strText1.isEmpty()) m_edText1->SetWindowText(m_strText1);
    if (!m_strText2.isEmpty()) m_edText2->SetWindowText(m_strText2);
    return TRUE;
}

void CDlgTxLead2::InsertMidString(const wchar_t* text) {
    InsertMidString(fromWide(text));
}

void CDlgTxLead2::InsertMidString(const QString& text) {
    // A click on a symbol button takes the focus from the line being edited, so the target is the
    // line left last, as noted by OnCmdMsg.
    CqnEditJ* edit = m_bInsertToStr1 ? m_edText1 : m_edText2;
    if (!edit) return;
    const QString current = edit->text();
    int start = edit->selectionStart(), end = start + int(edit->selectedText().size());
    // QLineEdit reports -1 as the start when nothing is selected; the caret then serves as an
    // empty range.
    if (start < 0) start = end = edit->cursorPosition();
    const QString result = insertedText(current, start, end, text, kLineMax);
    edit->setFocus(Qt::OtherFocusReason);
    if (result.isNull()) return;
    edit->SetWindowText(result);
    edit->setSelection(start + int(text.size()), 0);
    edit->setCursorPosition(start + int(text.size()));
}

// value must be the very member that DoDataExchange binds to this edit: UpdateData refills it
// through the reference, and a copy would be measured with its old content.
BOOL CDlgTxLead2::OnKillfocusEditStr(CqnEditJ* edit, QString& value) {
    UpdateData(TRUE);
    if (int(value.size()) <= kLineMax) return FALSE;
    value = _kCutTextAtLimit(value, kLineMax);
    edit->selectAll();
    // Inserting an empty string over the full selection empties the line before the shortened text
    // goes in.
    edit->insert(QString());
    edit->insert(value);
    _ZilMessageBoxEx(2165, MB_OK | MB_ICONEXCLAMATION, kLineMax);
    edit->setFocus(Qt::OtherFocusReason);
    return TRUE;
}

void CDlgTxLead2::OnOK() {
    // The upper line is checked first, and if it had to be cut the lower one waits for the next
    // OK, so one attempt shows at most one message.
    if (OnKillfocusEditStr(m_edText1, m_strWork1) || OnKillfocusEditStr(m_edText2, m_strWork2)) return;
    m_strText1 = m_edText1->text();
    m_strText2 = m_edText2->text();
    CqnDialogAw::OnOK();
}

BOOL CDlgTxLead2::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (const LeadCodeButton* b = clickedCodeButton(id, code, cmdUI)) {
        InsertMidString(QString(QChar(b->code)));
        return TRUE;
    }
    if (!cmdUI) {
        if (code == int(EN_KILLFOCUS) && (id == IDC_EDIT_STR1 || id == IDC_EDIT_STR2)) {
            const bool upper = id == IDC_EDIT_STR1;
            OnKillfocusEditStr(upper ? m_edText1 : m_edText2, upper ? m_strWork1 : m_strWork2);
            // Recorded whether or not the text was cut, so that the next symbol goes into the line
            // just left.
            m_bInsertToStr1 = upper ? 1 : 0;
            return TRUE;
        }
    }
    return CqnDialogAw::OnCmdMsg(id, code, cmdUI);
}
