#pragma once
// CqnEdit: the edit control of every dialog. It knows the kind of value it holds and its
// range, evaluates what was typed as a formula (strtoans), filters keys by value kind, shows
// its state by colour (modified, invalid, undefined, locked), reports Enter, focus and clicks
// to its dialog with the private messages of ctrl_msg.h, falls back to its org value with a
// range message when the entry is invalid, and opens the pop-up editor (CDlgQnEditExt) when
// the text no longer fits.
//
// Variants: CqnEditJ (Japanese input: the input method is enabled on focus), CqnEditP (for
// property pages: messages in the timed message window), CqnEditPrn (printer values: stricter
// key filter, a limit on decimal places).

#include "platform/win_types.h"
#include "ui/kit/ctrl_msg.h"
#include "ui/kit/kit_wnd.h"

#include <QLineEdit>
#include <QString>

class QKeyEvent;

// Value kinds (bits 0-3 of the attribute word), set by SetRange.
enum : int {
    QNEDIT_KIND_NONE = 0,   // no check, no filter
    QNEDIT_KIND_BYTE = 1,   // unsigned 8 bits
    QNEDIT_KIND_WORD = 2,   // unsigned 16 bits
    QNEDIT_KIND_INT = 3,    // int
    QNEDIT_KIND_LONG = 4,   // long (32 bits)
    QNEDIT_KIND_ULONG = 5,  // unsigned long (32 bits)
    QNEDIT_KIND_DOUBLE = 6, // double
    QNEDIT_KIND_TEXT = 7,   // text whose length lies in the range
};

// Bits of the attribute word.
enum : DWORD {
    QNEDIT_KIND = 0xF,           // value kind
    QNEDIT_UNDEF = 0x10,         // undefined look (grey); cleared by typing or a left click
    QNEDIT_ORGSET = 0x20,        // org value set (SetOrgValue); cleared when the range changes
    QNEDIT_POPUPEDIT = 0x40,     // the edit inside the pop-up editor; subclassing keeps the word
    QNEDIT_UNDEFOK = 0x80,       // a right click may make the edit undefined
    QNEDIT_LOCKED = 0x100,       // input locked: characters are ignored
    QNEDIT_FILTER = 0x10000,     // characters are filtered by value kind
    QNEDIT_COLOR = 0x20000,      // state colours are drawn
    QNEDIT_ENTER = 0x40000,      // the edit takes Enter and runs DoEnter
    QNEDIT_TAB = 0x80000,        // the edit takes Tab and runs DoTab
    QNEDIT_EXTEND = 0x100000,    // a text that no longer fits opens the pop-up editor
    QNEDIT_SILENT = 0x200000,    // no message boxes
    QNEDIT_ORGFIXED = 0x400000,  // with QNEDIT_ORGSET: focus loss and set-text keep the org value
    QNEDIT_JAPANESE = 0x800000,  // input method on focus; Tab not moved by the edit; repaint per key
    QNEDIT_SELFOCUS = 0x1000000, // whole text selected on focus and after a set-text while focused
    QNEDIT_LOCKABLE = 0x2000000, // right click locks, left click unlocks; BM_SETCHECK/BM_GETCHECK
    QNEDIT_LOCKLOOK = 0x4000000, // the locked colour is always drawn
    QNEDIT_STAR = 0x80000000,    // a leading "*" is ignored for the value
};

// The state colour of an edit with the attribute word: locked black, undefined grey, invalid
// dark red, modified green; false (no state colour) otherwise.
bool kEditStateColor(DWORD attr, bool invalid, bool modified, COLORREF& back);
// Puts the state colour (background and a contrasting text) on the edit's palette when state is
// set, else gives a palette set before back; paletteSet tells whether one is set.
void kApplyEditStatePalette(QWidget* edit, bool state, COLORREF back, bool& paletteSet);

class CqnEdit : public QLineEdit, public CKWnd, public CqnEditMsg {
public:
    // Attribute word 0x70000 (key filter, colouring, Enter), then Init.
    explicit CqnEdit(QWidget* parent = nullptr);
    ~CqnEdit() override;

    // The edit that currently holds an invalid value, or null (one per process).
    static CqnEdit* QNEDIT_ERRNO;

    // The range message format that Init sets: "数値の入力範囲は %s から %s まで。".
    static const char16_t* const sm_szDefMessage;
    // Warning beeps of refused characters so far (the count lets tests see them).
    static UINT sm_nWarningBeeps;

    // ---- Set-up
    // Takes the place of the dialog's control with that id (a placeholder line edit made by the
    // dialog's template): id, geometry, layout slot, sibling order, text, limit, enabled and
    // visible state are taken over and the placeholder is deleted; then PreSubclassWindow.
    // When the control with the id is this edit, only PreSubclassWindow runs. FALSE when the
    // dialog has no line edit with that id.
    BOOL SubclassDlgItem(UINT id, QWidget* dialog);
    // Subclassing resets the edit: bits 4-15 and bit 20 cleared and Init run again, unless the
    // edit is the pop-up editor's (bit 6).
    virtual void PreSubclassWindow();

    // Value kind, range min/factor .. max/factor. Factor exactly 25.4 first reduces both by a
    // millionth of themselves. For the text kind the maximum is the larger integer part of
    // max and min (undivided) and becomes the text limit. A changed kind or range clears
    // QNEDIT_ORGSET.
    void SetRange(int kind, double min, double max, double factor = 1.0);
    // The org value: the text's value (C atof) when a text is given (not null), else value;
    // the minimum when max > min and the value lies outside. Sets QNEDIT_ORGSET and
    // QNEDIT_ORGFIXED.
    void SetOrgValue(double value, const QString& text = QString());
    double GetOrgValue() const { return m_dOrgValue; }
    double GetMinValue() const { return m_dMin; }
    double GetMaxValue() const { return m_dMax; }
    int GetValueKind() const { return int(m_dwAttr & QNEDIT_KIND); }

    DWORD GetAttr() const { return m_dwAttr; }
    // Replaces every bit except the value kind.
    void SetAttr(DWORD attr);
    // Sets and clears bits 16-31 only.
    void ModifyAttr(DWORD set, DWORD clear);
    BOOL IsExternPopupEdit() const { return (m_dwAttr & QNEDIT_POPUPEDIT) ? TRUE : FALSE; }

    // Undefined requested and not modified by the user: bits 4 and 7 set; otherwise bit 4
    // cleared, and bit 7 unless keepAllowed. Then ChangeColor.
    void SetUndefState(BOOL undefined, BOOL keepAllowed = FALSE);
    BOOL IsUnDefState() const { return (m_dwAttr & QNEDIT_UNDEF) ? TRUE : FALSE; }
    void SetInputLockState(BOOL locked);
    BOOL IsInputLocked() const { return (m_dwAttr & QNEDIT_LOCKED) ? TRUE : FALSE; }

    // The modify flag (set by typing, cleared by a set-text); SetModify repaints on a change.
    BOOL GetModify() const;
    void SetModify(BOOL modified = TRUE);

    // The text's value (at most 49 characters, a leading "*" dropped with QNEDIT_STAR) by
    // strtoans; 0 when it cannot be evaluated. The byte is the low 8 bits of the truncation.
    BYTE GetValueByte() const;
    LONG GetValueLong() const;
    double GetValueDouble() const;

    // The range message format (not owned; null: no range message).
    void SetMessage(const char16_t* format) { m_pszMessage = format; }
    const char16_t* GetMessage() const { return m_pszMessage; }
    void SetMaxLine(int lines) { m_nMaxLine = lines; }
    // Enables input-method input, or disables it when it is enabled.
    void SwitchFEP(BOOL open);
    // Caret to the end, no selection, scrolled into view.
    void ClearSelect();

    // The text set by the program (WM_SETTEXT): the modify flag cleared, the text becomes the
    // org value unless QNEDIT_ORGSET and QNEDIT_ORGFIXED are both set, the caret stands before
    // the first character, EN_CHANGE is reported (the change handling runs unless the dialog's
    // data exchange locks notifications out), then VerifyValue(0); with QNEDIT_SELFOCUS and the
    // focus the text is selected. A plain setText() does the same when the text changes.
    void SetWindowText(const QString& text);

    // ---- Verification (1 = valid)
    // Checks the text against the range. Invalid with report: the org value comes back
    // (unless the parent answers sm_MsgSetOrgV), the modify flag is set and the range message
    // is shown. The text kind reports a wrong length and keeps the text.
    virtual BOOL VerifyValue(int report);
    // VerifyValue(report) against the given range (the edit's own range kept); on success the
    // edit stops being QNEDIT_ERRNO and recolours.
    BOOL VerifyValue(double min, double max, int report);

    // ---- Overridables
    virtual void Init();
    // The window the edit reports Enter, focus and clicks to: the parent (nearest window of ours).
    virtual QWidget* GetTopParent() const;
    virtual void DoEnter();
    virtual void DoTab();
    // Recolours the edit (state colours when QNEDIT_COLOR is set).
    virtual void ChangeColor();
    // Opens the pop-up editor (CDlgQnEditExt) over the edit.
    virtual void ExtendEdit();
    // The texts of the minimum and maximum for the value kind.
    virtual void GetValueRange(QString& minText, QString& maxText) const;
    // Shows format filled with a and b (title of the parent + ": \n\n" + text in a message
    // box), then gives the focus back. Nothing with QNEDIT_SILENT or a null format.
    virtual void DispMessage(const char16_t* format, const QString& a, const QString& b);

    // The parent window of the edit (nearest window of ours, else the parent widget).
    QWidget* GetParentWnd() const;

    // Messages: BM_SETCHECK (lockable edits: wParam 1 locks, else unlocks; 1),
    // BM_GETCHECK (the lock), WM_GETDLGCODE (the edit's code, DLGC_WANTMESSAGE with
    // QNEDIT_ENTER, DLGC_WANTTAB with QNEDIT_TAB), WM_SETTEXT (lParam: const char16_t*,
    // null for an empty text that leaves the org value), WM_GETTEXTLENGTH, WM_GETTEXT
    // (wParam: buffer size in characters, lParam: char16_t* buffer; the length copied).
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // EN_SETFOCUS, EN_KILLFOCUS, EN_CHANGE and EN_MAXTEXT of the edit are handled here and
    // reported as not handled, so that the dialog sees them as well.
    BOOL OnChildNotify(UINT code) override;
    // Input-method input follows the widget's WA_InputMethodEnabled (SwitchFEP).
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    // A key that produces a character (WM_CHAR): ch is the character (Enter '\r', Tab '\t',
    // Backspace 8). The edit drops it, handles it, or lets the line edit insert it
    // (DefaultChar).
    virtual void OnChar(char16_t ch, QKeyEvent* e);
    // Enter with QNEDIT_ENTER (DoEnter), Tab with QNEDIT_TAB (DoTab), and a character the
    // filter refuses (a warning beep); TRUE when the character was taken so.
    BOOL TakeChar(char16_t ch);
    // The character filter of the value kinds; TRUE when ch may be typed.
    virtual BOOL IsCharAllowed(char16_t ch) const;
    // TRUE when the input lock drops characters.
    virtual BOOL HonoursInputLock() const { return TRUE; }
    // The line edit's own handling of a key; reports EN_MAXTEXT when the text limit refused it.
    void DefaultChar(QKeyEvent* e);

    // The text for the value (at most 49 characters, "*" dropped with QNEDIT_STAR).
    QString ValueText() const;
    // The org value written for the value kind, reading back as the org value.
    QString OrgValueText() const;
    // The text kind: the length lies in the range, or minimum = maximum.
    BOOL LengthInRange() const;
    // Evaluates a value text with strtoans; false when it cannot be evaluated.
    static bool Evaluate(const QString& text, double* value);
    // Whether value lies in [min, max] compared in the value kind's own type.
    static bool InRange(int kind, double value, double min, double max);
    // The invalid end of a check of kinds 1-6: sm_MsgErrPro, then with report the org value
    // text comes back and the range message is shown. Always FALSE.
    BOOL ReportInvalid(int report);
    // Puts text in place of the edit's text unless the parent answers sm_MsgSetOrgV non-zero,
    // and then sets the modify flag; TRUE when replaced.
    BOOL ReplaceText(const QString& text);
    // Makes this edit QNEDIT_ERRNO, or stops it being it (recolouring both edits concerned).
    void SetErrNo(bool invalid);

    // The text filled into format for DispMessage; FALSE when nothing is to be shown
    // (QNEDIT_SILENT, a null format, or a child window of ours on the edit).
    BOOL FillMessage(const char16_t* format, const QString& a, const QString& b, QString& text) const;

    // EN_CHANGE: a change of the user, of the program outside a data exchange, or the pop-up
    // editor's OK: the invalid mark, the undefined look, and the pop-up editor.
    void OnChange();
    void OnSetFocus();
    void OnKillFocus();
    void OnMaxText();

    void keyPressEvent(QKeyEvent* e) override;
    bool event(QEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void changeEvent(QEvent* e) override;

    DWORD m_dwAttr = 0;
    int m_nMaxLine = -1;
    double m_dOrgValue = 0;
    double m_dMin = 0;
    double m_dMax = 0;
    const char16_t* m_pszMessage = nullptr;

private:
    friend class CDlgQnEditExt;
    void beforeProgramText();
    void afterProgramText();
    bool firstCharScrolledOut() const;
    void showStandardMenu(const QPoint& globalPos);
    bool wouldExceedLimit(const QString& inserted) const;

    bool m_bNullText = false;      // WM_SETTEXT with a null text
    bool m_bUserEdit = false;      // the text change under way is the user's
    bool m_bExtendPending = false; // the pop-up editor is about to open
    bool m_bPaletteSet = false;    // a state colour is on the palette
    bool m_bShiftDown = false;     // Shift was down with the key being handled
};

// Japanese input: the input method is enabled on focus (bit 23).
class CqnEditJ : public CqnEdit {
public:
    explicit CqnEditJ(QWidget* parent = nullptr);
    void Init() override;
};

// For property pages: messages go to the timed message window over the parent frame.
class CqnEditP : public CqnEdit {
public:
    explicit CqnEditP(QWidget* parent = nullptr);
    void DispMessage(const char16_t* format, const QString& a, const QString& b) override;
};

// Printer values: digits and operators only, ranges only when max > min, and a limit on the
// decimal places of the double kind.
class CqnEditPrn : public CqnEdit {
public:
    explicit CqnEditPrn(QWidget* parent = nullptr);
    BOOL VerifyValue(int report) override;
    using CqnEdit::VerifyValue;

    // Decimal places allowed for the double kind (0 = no limit); set by the owning dialog.
    int m_nDecimal = 0;

protected:
    void OnChar(char16_t ch, QKeyEvent* e) override;
    BOOL IsCharAllowed(char16_t ch) const override;
    BOOL HonoursInputLock() const override { return FALSE; }
};
