#pragma once
// Dialog data exchange: the exchange object that a dialog's or page's DoDataExchange receives,
// and the plain exchanges of the standard controls (check boxes, radio groups, list and combo
// boxes, scroll bars, control texts). The kit bases (qn_dialog_base.h) build their DDX_…
// members on these.
//
// Controls are found by id (ctrl_id.h). List boxes are QListWidgets, combo boxes QComboBoxes,
// scroll bars QAbstractSliders.

#include "platform/win_types.h"

#include <QString>

class QWidget;

// Thrown by CDataExchange::Fail; UpdateData catches it and returns FALSE.
class CUserException {};

class CDataExchange {
public:
    // The exchange modes: 1 save (controls to variables), 0 load, and the kit's two private
    // loads: -1 load and make the loaded value the org value of a validated edit, -2 load but
    // leave a validated edit the user modified untouched.
    enum : int { kSave = 1, kLoad = 0, kLoadOrg = -1, kLoadKeepModified = -2 };

    CDataExchange(QWidget* dlgWnd, int saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dlgWnd) {}

    // True only in mode 1: the private modes are loads.
    bool IsSaving() const { return m_bSaveAndValidate == kSave; }

    // The control with the id (null when the dialog has none), remembered as the control a
    // failure goes back to; the edit form selects the whole text on failure.
    QWidget* PrepareCtrl(int id);
    QWidget* PrepareEditCtrl(int id);

    // Ends the exchange as failed: while saving, the focus goes back to the last prepared
    // control (an edit gets its whole text selected; another control only when enabled).
    // Throws CUserException.
    [[noreturn]] void Fail();

    int m_bSaveAndValidate;
    QWidget* m_pDlgWnd;

private:
    int m_idLastControl = 0;
    bool m_bEditLastControl = false;
};

namespace tvui {

// The text of a control as GetWindowText reads it (an edit's or editable combo's text, a
// button's or label's caption, else the window title); empty for null.
QString GetCtrlText(const QWidget* control);
// Sets it as SetWindowText does (a validated edit handles it as a text set by the program).
void SetCtrlText(QWidget* control, const QString& text);

// The exchanges below save in mode 1 and load in every other mode. A missing control
// exchanges nothing.

// The control's text (the whole text; an empty text is saved as empty).
void DDX_Text(CDataExchange* pDX, int id, QString& value);
// Check state 0, 1 or 2 (BM_GETCHECK / BM_SETCHECK); other values load as 0.
void DDX_Check(CDataExchange* pDX, int id, int& value);
// The index of the checked button of the radio group that starts at the control: the run of
// radio buttons that follow it in the dialog's control order under the same parent (and in
// the same button group); -1 none.
void DDX_Radio(CDataExchange* pDX, int id, int& value);
// Saves the selected entry's text (empty without a selection); loads by selecting the first
// entry that starts with the value, ignoring case (nothing changes when none does).
void DDX_LBString(CDataExchange* pDX, int id, QString& value);
// Loads by selecting the entry equal to the value, ignoring case.
void DDX_LBStringExact(CDataExchange* pDX, int id, QString& value);
// Saves the edit text of an editable combo, else the selected entry's text; loads by selecting
// the first entry starting with the value (ignoring case), else setting the edit text.
void DDX_CBString(CDataExchange* pDX, int id, QString& value);
// As DDX_CBString, the entry equal to the value (ignoring case).
void DDX_CBStringExact(CDataExchange* pDX, int id, QString& value);
// The selected index, -1 none; loading an index outside the list clears the selection.
void DDX_LBIndex(CDataExchange* pDX, int id, int& index);
void DDX_CBIndex(CDataExchange* pDX, int id, int& index);
// The position of a scroll bar or slider.
void DDX_Scroll(CDataExchange* pDX, int id, int& value);

// Selection of list and combo boxes (LB_/CB_ GETCURSEL and SETCURSEL): the index, -1 for none
// or a control of another kind; setting an index outside the list clears the selection and
// answers -1.
int ListBoxGetCurSel(QWidget* control);
int ListBoxSetCurSel(QWidget* control, int index);
int ComboBoxGetCurSel(QWidget* control);
int ComboBoxSetCurSel(QWidget* control, int index);

} // namespace tvui
