#pragma once
// Text combos that offer one kind of attribute value and check what the user types:
// CkFontComboBox (the fonts of the global font table, spoken to in font-table indexes although
// its list is sorted; CkFontComboBoxP reports in the timed message window), CkLayoutComboBox
// (layers L1 to L255), CkScaleComboBox (drawing scales, any scale typed as an expression),
// CkModeComboBox (the two entity modes), CkOnoffComboBox (off and on). CkComboBox is a plain
// combo whose edit text and selection can be read.

#include "platform/win_types.h"
#include "ui/kit/combo_ctrl.h"
#include "ui/kit/qn_combo.h"

#include <QLineEdit>
#include <QString>

class CkFontComboBox : public CqnComboBox {
    Q_OBJECT
public:
    // The refusal of a typed name.
    static const char16_t* const sm_szBadName;
    // While set, CB_GETCURSEL and CB_SETCURSEL are not translated (the class speaks to its own
    // list in positions).
    static bool sm_bTranslateGuard;
    // While set, a refused name is being reported and no second check runs.
    static bool sm_bCheckGuard;

    // The index of the font name in the global font table, ignoring case; 0 when the name is
    // empty or no font's.
    static int FontIndexOf(const QString& name);

    // A sorted drop-down combo.
    explicit CkFontComboBox(QWidget* parent = nullptr);

    // The simple-style bit removed, the drop-down and sort styles added; then Initialize.
    BOOL Create(DWORD style, const CRect& rect, QWidget* parent, UINT id) override;
    // The combo handles Tab itself; the list is filled with the names of the global font table
    // when it does not hold them all; SetUndefState(startUndef).
    void Initialize(int startUndef = 0, int ignored = 0);
    // Not filled, the list emptied, no remembered selection.
    void Clear();
    // The read-only switch; a lock also makes the edit read-only, an unlock writable again.
    void SetLock(BOOL lock);
    // The list position remembered when the combo got the focus or opened its list (-1: none).
    int GetRememberedSel() const { return m_nRemembered; }

    // 0 when the text is acceptable (an entry is selected, or the text is an entry's own);
    // else the name is refused (reported with show), the remembered font (or font-table index 0)
    // is selected again, and 1.
    int OnCheckVal(int show);
    // Shows a refusal: a message box with OK, then the focus back where it was.
    virtual void DispMessage(const char16_t* text);

    // Enter: the first entry that begins with the text is selected, with CBN_SELCHANGE posted
    // when that is a change; then the check.
    void DoEditEnter() override;
    void DoSetFocus() override;
    // Tab with the tab-stop style: WM_NEXTDLGCTL posted to the parent (previous control with
    // Shift).
    void DoEditTab(KKeyMsg* msg) override;
    void DoKillFocus() override;

    // With the sort style CB_GETCURSEL and CB_SETCURSEL speak font-table indexes; KWM_CHECKVAL
    // is answered by OnCheckVal(wParam).
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // CBN_DROPDOWN remembers the selection; CBN_EDITCHANGE ends the undefined state.
    BOOL OnChildNotify(UINT code) override;

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void fill();
    void remember() { m_nRemembered = DefGetCurSel(); }

    int m_nStartUndef = 0;
    int m_bFilled = 0;
    int m_nRemembered = -1;
};

// The font combo of property pages: refusals in the timed message window.
class CkFontComboBoxP : public CkFontComboBox {
    Q_OBJECT
public:
    explicit CkFontComboBoxP(QWidget* parent = nullptr);
    // The timed message window beside the page's frame with the warning icon, then the focus
    // back where it was.
    void DispMessage(const char16_t* text) override;
};

class CkLayoutComboBox : public CqnComboBox {
    Q_OBJECT
public:
    static constexpr int kLayers = 255;

    explicit CkLayoutComboBox(QWidget* parent = nullptr);

    BOOL Create(DWORD style, const CRect& rect, QWidget* parent, UINT id) override;
    // With a window: the list L1 .. L255 when it is incomplete, SetUndefState(startUndef), the
    // edit coloured only while undefined, 4 characters at most, no remembered text, the
    // focus-loss check on.
    void Initialize(int startUndef = 0, int ignored = 0);
    void Clear();
    // 0 after a typed layer was refused, until the next check.
    BOOL IsValueSet() const { return m_bValueSet ? TRUE : FALSE; }
    const QString& GetRememberedText() const { return m_strRemembered; }

    // Checks the edit's text and selects its layer; an empty text or a number outside 1..255
    // shows message 2148 and brings the remembered text back.
    void SetNewLayer();

    // Enter checks first; F2 checks and is swallowed after a refusal; characters other than
    // digits, Enter, Tab and Backspace are swallowed.
    BOOL PreTranslateMessage(KKeyMsg* msg) override;
    BOOL OnChildNotify(UINT code) override;

protected:
    void focusInEvent(QFocusEvent* e) override;

private:
    void rememberOnFocus();

    int m_nStartUndef = 0;
    int m_bFilled = 0;
    int m_bValueSet = 1;
    int m_bKillCheck = 0;
    QString m_strRemembered;
};

class CkScaleComboBox : public CqnComboBox {
    Q_OBJECT
public:
    explicit CkScaleComboBox(QWidget* parent = nullptr);

    BOOL Create(DWORD style, const CRect& rect, QWidget* parent, UINT id) override;
    // The list when incomplete (with a window): "S1/1" … "S1/100" and the free slot; then the
    // remembered text "S1/1", the focus-loss check on, changed on.
    void Initialize(int startUndef = 0, int ignored = 0);
    void Clear();
    // The text a refused entry falls back to.
    void SetCurr(const QString& text) { m_strRemembered = text; }
    const QString& GetCurr() const { return m_strRemembered; }
    int IsChanged() const { return m_bChanged; }

    // Checks the edit's text: an entry's own text selects it; a scale typed as an expression
    // between 1/100000 and 100000 (both excluded) takes the free slot as "S…/…"; an empty text,
    // one that cannot be evaluated or one out of range shows message 2133 and the remembered
    // text.
    void SetNewScale();

    BOOL PreTranslateMessage(KKeyMsg* msg) override;
    BOOL OnChildNotify(UINT code) override;

private:
    void refuse(QString& text);

    int m_nStartUndef = 0;
    int m_bChanged = 1;
    int m_bFilled = 0;
    int m_bKillCheck = 0;
    QString m_strRemembered;
};

class CkModeComboBox : public CqnComboBox {
    Q_OBJECT
public:
    explicit CkModeComboBox(QWidget* parent = nullptr);
    BOOL Create(DWORD style, const CRect& rect, QWidget* parent, UINT id) override;
    // "実要素" (0) and "仮想要素" (1); SetUndefState(startUndef).
    void Initialize(int startUndef = 0, int ignored = 0);
    void Clear();

private:
    int m_nStartUndef = 0;
    int m_bFilled = 0;
};

class CkOnoffComboBox : public CqnComboBox {
    Q_OBJECT
public:
    explicit CkOnoffComboBox(QWidget* parent = nullptr);
    BOOL Create(DWORD style, const CRect& rect, QWidget* parent, UINT id) override;
    // With a window: the off text (null: "オフ") at 0 and the on text (null: "オン") at 1;
    // SetUndefState(startUndef).
    void Initialize(int startUndef = 0, const char16_t* offText = nullptr, const char16_t* onText = nullptr);
    void Clear();

private:
    int m_nStartUndef = 0;
    int m_bFilled = 0;
};

// The edit of a CkComboBox: remembers its selection when it loses the focus.
class CkComboEdit : public QLineEdit {
public:
    explicit CkComboEdit(QWidget* parent = nullptr);
    // The selection remembered last (-1, -1 before).
    int m_nSelStart = -1;
    int m_nSelEnd = -1;
    void RememberSel();

protected:
    void focusOutEvent(QFocusEvent* e) override;
};

// A plain drop-down combo whose edit text and selection can be read.
class CkComboBox : public CKComboCtrl {
    Q_OBJECT
public:
    explicit CkComboBox(QWidget* parent = nullptr);

    // The edit is a CkComboEdit (made once).
    void PreSubclassWindow() override;
    // The combo's CkComboEdit while it is the combo's edit, else null.
    CkComboEdit* GetEdit() const { return (m_pEdit && lineEdit() == m_pEdit) ? m_pEdit.data() : nullptr; }
    void GetCombEditText(QString& text) const;
    void SetCombEditText(const QString& text);
    // -1, -1 without an edit; else the remembered selection, the current one first while the
    // combo has the focus.
    void GetCombEditPos(int& start, int& end);

protected:
    QLineEdit* CreateEdit() override;

private:
    QPointer<CkComboEdit> m_pEdit;
};
