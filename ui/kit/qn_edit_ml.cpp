/*
 * Gives a multi-line QPlainTextEdit the attribute word and state colours of CqnEdit. Window text
 * ends lines with CR LF while the widget holds a single LF, so texts and positions are converted
 * on the way in and out. Changes of the state bits, the modify flag or the enabled state lead to
 * ChangeColor, which sets the palette. User input goes through userStartsEditing, which ends the
 * undefined look.
 */
#include "ui/kit/qn_edit_ml.h"

#include "ui/kit/ctrl_id.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

QString toWidgetText(const QString& windowText) {
    QString t = windowText;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t;
}

// The window the edit reports to: its nearest ancestor of ours.
QWidget* reportTarget(const QWidget* w) {
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (CKWnd::FromWidget(p)) return p;
    return w->parentWidget();
}

} // namespace

CqnEditML::CqnEditML(QWidget* parent) : QPlainTextEdit(parent), CKWnd(this) {
    m_dwAttr = QNEDIT_COLOR | QNEDIT_JAPANESE | QNEDIT_KIND_TEXT;
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The signal comes only when the flag flips, so the first edit recolours and further typing
    // does not.
    connect(document(), &QTextDocument::modificationChanged, this, [this] { ChangeColor(); });
}

QString CqnEditML::GetWindowText() const {
    QString t = toPlainText();
    t.replace(u'\n', QStringLiteral("\r\n"));
    return t;
}

void CqnEditML::SetWindowText(const QString& text) {
    setPlainText(toWidgetText(text));
    document()->setModified(false);
    moveCursor(QTextCursor::Start);
    ChangeColor();
}

// Each LF uses up two window positions: in "a", line break, "b", window position 3 gives 2, just
// before "b". Position 2, between CR and LF, also gives 2, and a position past the end gives the
// text length.
int CqnEditML::toWidgetPos(int windowPos) const {
    const QString t = toPlainText();
    int w = 0;
    for (int i = 0; i < t.size() && windowPos > 0; ++i, ++w) windowPos -= t[i] == u'\n' ? 2 : 1;
    return w;
}

// The reverse count adds one for each LF before the position, so 2 in the same text gives 3.
int CqnEditML::toWindowPos(int widgetPos) const {
    const QString t = toPlainText();
    const int n = std::min(int(t.size()), std::max(0, widgetPos));
    int p = n;
    for (int i = 0; i < n; ++i) p += t[i] == u'\n' ? 1 : 0;
    return p;
}

void CqnEditML::GetSel(int& start, int& end) const {
    const QTextCursor c = textCursor();
    start = toWindowPos(c.selectionStart());
    end = toWindowPos(c.selectionEnd());
}

// A negative start or end stands for the end of the text: 0 and -1 select everything, -1 and -1
// put the caret at the end.
void CqnEditML::SetSel(int start, int end) {
    const int last = int(toPlainText().size());
    const int a = start < 0 ? last : toWidgetPos(start);
    const int b = end < 0 ? last : toWidgetPos(end);
    QTextCursor c = textCursor();
    c.setPosition(a);
    c.setPosition(b, QTextCursor::KeepAnchor);
    setTextCursor(c);
    ensureCursorVisible();
}

void CqnEditML::ReplaceSel(const QString& text) {
    textCursor().insertText(toWidgetText(text));
}

BOOL CqnEditML::GetModify() const { return document()->isModified() ? TRUE : FALSE; }

void CqnEditML::SetModify(BOOL modified) {
    document()->setModified(modified != FALSE);
    ChangeColor();
}

void CqnEditML::SetAttr(DWORD attr) {
    m_dwAttr = (attr & ~DWORD(QNEDIT_KIND)) | (m_dwAttr & QNEDIT_KIND);
    ChangeColor();
}

// The low 16 bits are masked out of both arguments, and a bit in both set and clear ends up set.
void CqnEditML::ModifyAttr(DWORD set, DWORD clear) {
    constexpr DWORD kHigh = 0xFFFF0000;
    m_dwAttr = (m_dwAttr & ~(clear & kHigh)) | (set & kHigh);
    ChangeColor();
}

// Only the kind is kept; the limits and the factor are ignored.
void CqnEditML::SetRange(int kind, double, double, double) {
    m_dwAttr = (m_dwAttr & ~DWORD(QNEDIT_KIND)) | (DWORD(kind) & QNEDIT_KIND);
}

void CqnEditML::SetUndefState(BOOL undefined) {
    if (undefined && !GetModify())
        m_dwAttr |= QNEDIT_UNDEF | QNEDIT_UNDEFOK;
    else
        m_dwAttr &= ~DWORD(QNEDIT_UNDEF | QNEDIT_UNDEFOK);
    ChangeColor();
}

// The invalid argument is fixed to false, so the invalid colour is not drawn; a disabled edit gets
// its earlier palette back.
void CqnEditML::ChangeColor() {
    COLORREF back = 0;
    const bool state = (m_dwAttr & QNEDIT_COLOR) && isEnabled() && kEditStateColor(m_dwAttr, false, GetModify(), back);
    kApplyEditStatePalette(this, state, back, m_bPaletteSet);
}

// The parent is told while QNEDIT_UNDEF is still set; once it is cleared, further calls return at
// once.
void CqnEditML::userStartsEditing() {
    if (!IsUnDefState()) return;
    if (sm_MsgCheckEdit) tvui::SendMessage(reportTarget(this), sm_MsgCheckEdit, WPARAM(tvui::GetDlgCtrlID(this)), 0);
    m_dwAttr &= ~DWORD(QNEDIT_UNDEF);
    ChangeColor();
}

void CqnEditML::keyPressEvent(QKeyEvent* e) {
    const bool edits = !e->text().isEmpty() || e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete ||
                       e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut);
    if (edits && !isReadOnly()) userStartsEditing();
    QPlainTextEdit::keyPressEvent(e);
}

void CqnEditML::inputMethodEvent(QInputMethodEvent* e) {
    if (!e->commitString().isEmpty() || !e->preeditString().isEmpty()) userStartsEditing();
    QPlainTextEdit::inputMethodEvent(e);
}

void CqnEditML::mouseReleaseEvent(QMouseEvent* e) {
    QPlainTextEdit::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton) userStartsEditing();
}

// Covers pastes and drops that come without a key press.
void CqnEditML::insertFromMimeData(const QMimeData* source) {
    userStartsEditing();
    QPlainTextEdit::insertFromMimeData(source);
}

// The bit is read on each focus, so a changed QNEDIT_JAPANESE takes effect at the next one.
void CqnEditML::focusInEvent(QFocusEvent* e) {
    QPlainTextEdit::focusInEvent(e);
    setAttribute(Qt::WA_InputMethodEnabled, (m_dwAttr & QNEDIT_JAPANESE) != 0);
}

void CqnEditML::changeEvent(QEvent* e) {
    QPlainTextEdit::changeEvent(e);
    if (e->type() == QEvent::EnabledChange) ChangeColor();
}
