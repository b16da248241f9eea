#pragma once
// CqnEditML: the multi-line edit of dialogs and pages (Enter makes a new line, the text scrolls
// vertically, Japanese input on focus). Its window text is the Windows form of the lines,
// separated by CR LF, and so are its lengths and selection positions. Like CqnEdit it keeps
// the attribute word (value kind, undefined look, state colours) and the modify flag, and
// tells its dialog when the user starts to change an undefined text (KWM_EDIT_CHECK).

#include "platform/win_types.h"
#include "ui/kit/ctrl_msg.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/qn_edit.h"

#include <QPlainTextEdit>
#include <QString>

class CqnEditML : public QPlainTextEdit, public CKWnd, public CqnEditMsg {
public:
    // Attribute word QNEDIT_COLOR | QNEDIT_JAPANESE, value kind 7; Tab moves the focus.
    explicit CqnEditML(QWidget* parent = nullptr);

    // The text with CR LF between lines.
    QString GetWindowText() const;
    int GetWindowTextLength() const { return int(GetWindowText().size()); }
    // Replaces the whole text as the program does: the modify flag cleared, the caret before
    // the first character; EN_CHANGE is reported (unless the dialog's exchange locks it out).
    void SetWindowText(const QString& text);
    // The selection in window-text units (start <= end).
    void GetSel(int& start, int& end) const;
    // Selects from start to end (window-text units; -1 the end); start = end puts the caret
    // there, scrolled into view.
    void SetSel(int start, int end);
    // Replaces the selection by text as typing would (the modify flag set).
    void ReplaceSel(const QString& text);

    BOOL GetModify() const;
    void SetModify(BOOL modified = TRUE);

    DWORD GetAttr() const { return m_dwAttr; }
    // Replaces every bit except the value kind.
    void SetAttr(DWORD attr);
    // Sets and clears bits 16-31 only.
    void ModifyAttr(DWORD set, DWORD clear);
    // The value kind; the text kind takes no limit here (the owner checks lengths).
    void SetRange(int kind, double min, double max, double factor = 1.0);
    int GetValueKind() const { return int(m_dwAttr & QNEDIT_KIND); }
    // Undefined requested and not modified by the user: the undefined look; else cleared.
    void SetUndefState(BOOL undefined);
    BOOL IsUnDefState() const { return (m_dwAttr & QNEDIT_UNDEF) ? TRUE : FALSE; }
    // Recolours (state colours only with QNEDIT_COLOR): undefined grey, modified green.
    void ChangeColor();

    // Turns the window-text position (CR LF counting 2) into the widget's and back.
    int toWidgetPos(int windowPos) const;
    int toWindowPos(int widgetPos) const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void insertFromMimeData(const QMimeData* source) override;
    void focusInEvent(QFocusEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    // The user starts to change the text: an undefined edit tells its dialog and takes the
    // normal look.
    void userStartsEditing();

    DWORD m_dwAttr = 0;
    bool m_bPaletteSet = false;
};
