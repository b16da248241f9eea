#pragma once
// CqnComboBox: the combo box base of the kit. Like the validated edit it has an undefined
// state (a property that differs among several selected entities), an optional check (lock)
// state toggled by the right mouse button, and state colours; a drop-down combo's edit is a
// CqnComboEdit, a validated edit whose messages go to the combo's dialog. The attribute combos
// (colour, line style, pen, font, layer, scale, …) derive from it.

#include "platform/win_types.h"
#include "ui/kit/combo_ctrl.h"
#include "ui/kit/ctrl_msg.h"
#include "ui/kit/qn_edit.h"

#include <QPointer>

class CqnComboBox;

// Bits of the combo's state word.
enum : WORD {
    QNCOMB_UNDEF = 0x0001,     // undefined
    QNCOMB_COLOR = 0x0010,     // state colours are drawn
    QNCOMB_UNDEFOK = 0x0080,   // a right click may make the combo undefined
    QNCOMB_CHECKED = 0x0100,   // checked (with QNCOMB_CHECKABLE)
    QNCOMB_CHECKABLE = 0x0200, // a right click toggles the check
    QNCOMB_DOTAB = 0x8000,     // the combo handles Tab itself (DoEditTab)
};

// The edit of a drop-down CqnComboBox: a validated edit that reports to the combo's parent and
// passes Enter, focus loss, Tab and clicks on to its combo. Its id is 1001, as a Windows
// combo's edit.
class CqnComboEdit : public CqnEdit {
public:
    static constexpr int kEditId = 1001;

    explicit CqnComboEdit(CqnComboBox* combo);

    CqnComboBox* GetCombo() const { return m_pCombo; }
    // The combo's parent.
    QWidget* GetTopParent() const override;
    // The validated edit's Enter, then the combo's DoEditEnter.
    void DoEnter() override;
    // Tab (down or up) while the combo handles Tab: the combo's DoEditTab, the key swallowed.
    BOOL PreTranslateMessage(KKeyMsg* msg);

    // The selection last remembered (when the focus left, or by GetCombEditPos); -1, -1 before.
    void RememberSel();
    int m_nSelStart = -1;
    int m_nSelEnd = -1;

    // The focus of the combo, which is the edit's: gained, and lost (the selection remembered,
    // then the validated edit's check); the combo then runs the standard handling and its
    // DoKillFocus.
    void ComboFocusIn();
    void ComboFocusOut();

    // Read-only combos that are not undefined show a read-only edit in the window colours.
    void ChangeColor() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    CqnComboBox* m_pCombo;
};

class CqnComboBox : public CKComboCtrl, public CqnComboMsg {
    Q_OBJECT
public:
    // A drop-down combo with a CqnComboEdit; state word QNCOMB_COLOR.
    explicit CqnComboBox(QWidget* parent = nullptr);
    ~CqnComboBox() override;

    // When set, clicks, double clicks and keys do not reach the standard combo handling.
    int m_bReadOnly = 0;

    // ---- States
    // Undefined is set only while the edit is not modified: QNCOMB_UNDEF and QNCOMB_UNDEFOK
    // (and the edit's colouring with EditEnable); otherwise QNCOMB_UNDEF is cleared (and
    // QNCOMB_UNDEFOK unless keepAllowed, the edit's colouring with EditEnable). The edit gets
    // the same call; the combo repaints.
    void SetUndefState(BOOL undefined, BOOL keepAllowed = FALSE);
    BOOL IsUnDefState() const { return (m_wState & QNCOMB_UNDEF) ? TRUE : FALSE; }
    // Checkable (or not checkable and unchecked).
    void SetCheckedState(BOOL checkable);
    BOOL IsCheckedState() const;
    void EnableDoTab(BOOL enable);
    BOOL IsDoTabEnabled() const { return (m_wState & QNCOMB_DOTAB) ? TRUE : FALSE; }
    WORD GetStateWord() const { return m_wState; }

    // ---- The edit
    // The edit becomes a text edit of 0..n characters.
    void LimitLength(int n);
    void GetCombEditText(QString& text) const;
    void SetCombEditText(const QString& text);
    BOOL GetModify() const;
    void SetModify(BOOL modified);
    // The combo's CqnComboEdit while it is the combo's edit, else null.
    CqnComboEdit* GetEdit() const {
        QLineEdit* edit = lineEdit();
        return edit && m_pEdit.data() == edit ? static_cast<CqnComboEdit*>(edit) : nullptr;
    }
    // The edit is coloured only while the combo is undefined.
    void EditEnable();
    // No CqnComboEdit: the edit stays a plain one.
    void SetToolbarCombo();
    BOOL IsToolbarCombo() const { return m_bToolbarCombo ? TRUE : FALSE; }
    // The edit's remembered selection (the current one first while the combo has the focus);
    // -1, -1 without an edit.
    void GetCombEditPos(int& start, int& end);

    // The selection-field height of a drop-down list combo in the parent's font; -1 without a
    // parent.
    int AutoAdjustSize();

    // ---- Overridables (empty here)
    virtual void DoEditEnter();
    virtual void DoSetFocus();
    virtual void DoEditTab(KKeyMsg* msg);
    virtual void DoKillFocus();

    // The state word becomes QNCOMB_COLOR; an editable combo that is no toolbar combo gets its
    // CqnComboEdit; owner-drawn combos take the selection-field height of AutoAdjustSize.
    void PreSubclassWindow() override;
    // BM_SETCHECK (checkable combos: wParam 1 checks, else unchecks; 1), BM_GETCHECK,
    // WM_LBUTTONDOWN and WM_RBUTTONUP passed on by the edit.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The state colour of a combo without a CqnComboEdit: undefined grey, else checked black;
    // false for none (also while the list is open or the combo disabled).
    bool StateColor(COLORREF& back) const;

protected:
    // The background of an owner-drawn entry, drawn only while the combo is enabled: the
    // shared undefined grey while the combo is undefined and its list closed, else back. TRUE
    // when the normal background was drawn.
    BOOL FillEntryBackground(const KComboDrawItem& item, COLORREF back);
    // The focus frame of an owner-drawn entry: the shared pattern brush round it.
    static void FrameEntry(const KComboDrawItem& item);

    QLineEdit* CreateEdit() override;
    BOOL PreTranslateEdit(KKeyMsg* msg) override;

    // A left button press on the closed undefined combo ends the undefined state and sends
    // sm_MsgChxUndefState to the parent: TRUE, and the press goes no further.
    BOOL LeaveUndefByClick();
    // After any other left press a checkable combo is unchecked.
    void UncheckAfterClick();
    // A right button release: undefined, or the check toggled with WM_COMMAND code 0 to the
    // parent; TRUE when the combo took it.
    BOOL OnRButtonUp();
    // The standard handling of a key press (not for a read-only combo).
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

    WORD m_wState = QNCOMB_COLOR;

private:
    friend class CqnComboEdit;
    void setUndefBit(bool on, int editUndef);
    void applyEditColour();

    // Kept untyped: it is compared while a replaced edit is being destroyed, when it is no longer
    // a CqnComboEdit.
    QPointer<QObject> m_pEdit;
    int m_bEditColorOnlyUndef = 0;
    int m_bToolbarCombo = 0;
};
