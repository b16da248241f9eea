#pragma once
// CqnDlgBase: the one implementation that the kit's dialog base (CqnDialog) and page base
// (CqnPropertyPage) share: data exchange with the kit's private modes and validated edits,
// numeric fields that take formulas, the fixed decimals of lengths, angles and scales, the
// item functions, notification routing and the dialog's default focus walk.

#include "platform/win_types.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/ddx.h"
#include "ui/kit/kit_wnd.h"

#include <QString>

#include <type_traits>

class MCOLOR;

// The text of the undefined entry of combo boxes.
inline constexpr char16_t kCombUnknowText[] = u"未定義";

class CqnDlgBase : public CKWnd {
public:
    explicit CqnDlgBase(QWidget* self);
    ~CqnDlgBase() override;

    // ---- Data exchange
    // Runs DoDataExchange in the mode (CDataExchange: 1 save, 0 load, -1, -2) while the
    // window's notifications are dropped; FALSE when an exchange failed (the focus is then back
    // on the control).
    BOOL UpdateData(int saveAndValidate = TRUE);
    // The dialog's exchanges (empty here).
    virtual void DoDataExchange(CDataExchange* pDX);

    // Numbers. Save: the validation step, then the control's text is evaluated as a formula
    // (GetEquValue), truncated toward zero for integers (the low bits kept, as a cast does);
    // an empty or invalid text fails the exchange. Load: the validation step, then the text
    // ("%d", "%u", "%hd", "%.6g" for float, "%.15g" for double) when it differs. (LONG and
    // DWORD are int and UINT.)
    void DDX_Text(CDataExchange* pDX, int id, int& value);
    void DDX_Text(CDataExchange* pDX, int id, UINT& value);
    void DDX_Text(CDataExchange* pDX, int id, short& value);
    void DDX_Text(CDataExchange* pDX, int id, BYTE& value);
    void DDX_Text(CDataExchange* pDX, int id, float& value);
    void DDX_Text(CDataExchange* pDX, int id, double& value);
    // Text: mode -2 leaves a validated edit the user modified untouched.
    void DDX_Text(CDataExchange* pDX, int id, QString& value);
    // Lengths, angles and scales: saved as DDX_Text (double) and rounded to CKUi::sm_nDecL,
    // min(CKUi::sm_nDecA, 9) or CKUi::sm_nDecS decimals; every load mode writes the rounded
    // value directly (no validation step) with all its integer digits and the decimals
    // (RoundValText), so that a value saved back unchanged stays the same.
    void DDX_TextL(CDataExchange* pDX, int id, double& value);
    void DDX_TextA(CDataExchange* pDX, int id, double& value);
    void DDX_TextC(CDataExchange* pDX, int id, double& value);
    // Exchanges nothing.
    void DDX_TextV(CDataExchange* pDX, int id, double& value);

    // The standard controls, as tvui:: (ddx.h): the private modes load.
    void DDX_Check(CDataExchange* pDX, int id, int& value) { tvui::DDX_Check(pDX, id, value); }
    void DDX_Radio(CDataExchange* pDX, int id, int& value) { tvui::DDX_Radio(pDX, id, value); }
    void DDX_LBString(CDataExchange* pDX, int id, QString& value) { tvui::DDX_LBString(pDX, id, value); }
    void DDX_CBString(CDataExchange* pDX, int id, QString& value) { tvui::DDX_CBString(pDX, id, value); }
    void DDX_LBStringExact(CDataExchange* pDX, int id, QString& value) { tvui::DDX_LBStringExact(pDX, id, value); }
    void DDX_CBStringExact(CDataExchange* pDX, int id, QString& value) { tvui::DDX_CBStringExact(pDX, id, value); }
    void DDX_LBIndex(CDataExchange* pDX, int id, int& index) { tvui::DDX_LBIndex(pDX, id, index); }
    void DDX_CBIndex(CDataExchange* pDX, int id, int& index) { tvui::DDX_CBIndex(pDX, id, index); }
    void DDX_Scroll(CDataExchange* pDX, int id, int& value) { tvui::DDX_Scroll(pDX, id, value); }
    // Binds a control object to the dialog's control with the id, once: a control that can
    // take the place of a template's control (SubclassDlgItem, as CqnEdit) does so unless it
    // already is that control; a pointer is set to the control when it is null and the control
    // is of that class.
    template <class T>
    void DDX_Control(CDataExchange* pDX, int id, T& control) {
        if constexpr (requires { control.SubclassDlgItem(UINT(id), pDX->m_pDlgWnd); }) {
            if (static_cast<QWidget*>(&control) != GetDlgItem(id)) control.SubclassDlgItem(UINT(id), pDX->m_pDlgWnd);
        }
    }
    template <class T>
    void DDX_Control(CDataExchange* pDX, int id, T*& control) {
        if (!control) control = dynamic_cast<T*>(pDX->PrepareCtrl(id));
    }
    // The colour of a colour control through KWM_OCTRLMCOLOR: saved as MCOLOR::iniIn of the
    // answer to wParam 0, loaded with wParam 1 and MCOLOR::iniOut in lParam.
    void DDX_CBColor(CDataExchange* pDX, int id, MCOLOR& value);

    // The validation step of the numeric exchanges, for a validated edit with the id only:
    // mode 1 fails the exchange when the edit's VerifyValue(0) fails; mode -1 makes value the
    // edit's org value; mode -2 answers 0 (skip the rest) for an edit the user modified.
    // 1 otherwise.
    int VretifyCqnEdit(CDataExchange* pDX, int id, double value);
    // The value of at most 49 characters of the control's text by strtoans: its result, value
    // set on success; 0 for a missing control or an empty text.
    int GetEquValue(int id, double& value) const;

    // The text a length, angle or scale field shows for a value rounded to decimals: every
    // integer digit and up to decimals further digits ("%.<n>g" with n the integer digits, at
    // least 1, plus decimals), the shortest such text that reads back as the value when n
    // goes beyond the digits a double holds.
    static QString RoundValText(double value, int decimals);

    // ---- Item functions (controls by id; a missing control does nothing or answers -1 / 0)
    QWidget* GetDlgItem(int id) const { return tvui::GetDlgItem(widget(), id); }
    void EnableDlgItem(UINT id, BOOL enable);
    // With checkId non-zero the item is enabled exactly when check box checkId is checked.
    void EnableDlgItemEx(UINT id, UINT checkId, BOOL enable);
    // Shows or hides the item without moving, sizing or activating it.
    void ShowDlgItem(UINT id, BOOL show);
    // Every child window: the controls and the labels, group boxes and plain frames.
    void EnableDlgAllItem(BOOL enable);
    void ShowDlgAllItem(BOOL show);
    int SetDlgListboxCurSel(UINT id, int index);
    int SetDlgComboboxCurSel(UINT id, int index);
    int GetDlgListboxCurSel(UINT id) const;
    int GetDlgComboboxCurSel(UINT id) const;
    // Puts the undefined entry at index 0 of the combo box unless an entry starting with the
    // text (ignoring case) is there; 1, or 0 without such a combo box.
    int AddCombUnknow(UINT id, const QString& text = QString::fromUtf16(kCombUnknowText));
    // Removes the first entry starting with the text; 1, or 0 without such a combo box.
    int DelCombUnknow(UINT id, const QString& text = QString::fromUtf16(kCombUnknowText));
    // The edit's text limit (0: the largest).
    void SetEditLimitTextLen(UINT id, int n);
    // The focus to the item (WM_NEXTDLGCTL with the control); to the next control when the
    // id does not exist.
    void GotoDlgCtrl(UINT id);

    // ---- Notifications and messages
    // Menu and key commands (no control) go to OnCmdMsg. A control's notification is dropped
    // during this window's data exchange, offered to the control first (reflection) and, when
    // the control took it, still routed to the handlers for EN_SETFOCUS, EN_KILLFOCUS and
    // EN_MAXTEXT only; otherwise routed to the handlers when the id is not 0.
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override;
    // WM_NEXTDLGCTL: the framework's focus walk (DefNextDlgCtl).
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The control of the dialog that has the focus, or holds it in a child of its own (a
    // combo's edit); null when the focus is elsewhere.
    QWidget* FocusedItem() const;
    // Whether the walks stop at the control: shown (within the window), enabled and a tab stop.
    bool IsTabStopItem(const QWidget* control) const;

protected:
    // The framework's WM_NEXTDLGCTL: lParam non-zero focuses the control wParam (one of this
    // window's controls); else the next (wParam 0) or previous tab stop, wrapping around.
    LRESULT DefNextDlgCtl(WPARAM wParam, LPARAM lParam);
    // Gives the control the focus as the dialog walk does (an edit's text selected).
    static void FocusItem(QWidget* control, bool backwards);
    // Sets Qt's tab chain to the order of the window's controls.
    void SetTabOrderByItems();

private:
    template <class T>
    void exchangeNumber(CDataExchange* pDX, int id, T& value);
    void exchangeRounded(CDataExchange* pDX, int id, double& value, int saveDecimals, int loadDecimals);
};
