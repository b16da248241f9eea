#pragma once
// CqnPropertyPage: the base of every property page. Beside the data exchange and item
// functions it shares with CqnDialog, it chains Enter from edit to edit through its edit-group
// table, enables the edits of a stage, walks the focus inside the page on to the sheet's tab
// control, refuses to be left while an edit holds an invalid value, and shows errors in the
// timed message window.

#include "platform/win_types.h"
#include "ui/kit/qn_dialog_base.h"

#include <QString>
#include <QWidget>

#include <cstdint>

class CkPropertySheet;

// One edit group of a page: the stages it is active for and up to six edits in Enter order.
// A group is active for stage s when (iStageMin < 0 or s >= iStageMin) and (iStageMax < 0 or
// s <= iStageMax).
struct tyEditShfTab {
    int32_t iStageMin; // lowest stage; negative: no lower limit
    int32_t iStageMax; // highest stage; negative: no upper limit
    int32_t nEdit;     // number of edits used (at most 6)
    int32_t nIDs[6];   // control ids of the edits

    bool IsActive(int stage) const {
        return (iStageMin < 0 || stage >= iStageMin) && (iStageMax < 0 || stage <= iStageMax);
    }
    // nEdit limited to 0..6.
    int Count() const { return nEdit < 0 ? 0 : nEdit > 6 ? 6 : int(nEdit); }
};

class CqnPropertyPage : public QWidget, public CqnDlgBase {
public:
    // Each constructor sets the message numbers of the kit's controls (kResetQnCtrlMessages).
    // The caption is string resource captionId.
    CqnPropertyPage();
    CqnPropertyPage(UINT templateId, UINT captionId);
    ~CqnPropertyPage() override;

    // ---- The page's window (made by its sheet)
    // Builds the template once, makes the page a child of parent, sizes it and runs
    // OnInitDialog. The page is not shown: the sheet shows the active page.
    BOOL CreatePage(QWidget* parent);
    // Whether the page's window exists (CreatePage ran).
    BOOL HasWindow() const { return m_bHasWindow ? TRUE : FALSE; }
    UINT templateId() const { return m_nIDTemplate; }
    // The caption of the page's tab.
    const QString& GetCaption() const { return m_strCaption; }

    // ---- The framework's page operations
    // UpdateData(0); 1.
    virtual BOOL OnInitDialog();
    // The first activation does nothing, later ones load the variables (UpdateData(0)); 1.
    virtual BOOL OnSetActive();
    // Whether the page may be left: a hidden page always (1); while an edit holds an invalid
    // value, that edit is verified again with its message and the page stays (0); the focused
    // control (or its parent that is a control of the page) answering KWM_CHECKVAL non-zero
    // keeps it; otherwise the framework's: UpdateData(1).
    virtual BOOL OnKillActive();
    // OnOK; 1.
    virtual BOOL OnApply();
    virtual void OnOK();
    virtual void OnCancel();
    // OnCancel.
    virtual void OnReset();

    // ---- The kit's page operations
    // Whether the sheet shows and enables its Apply and style-load buttons for the page (0).
    virtual BOOL ckIsNeedApplyButton();
    virtual BOOL ckIsEnableApplyButton();
    virtual BOOL ckIsNeedStyLoadButton();
    virtual BOOL ckIsEnableStyLoadButton();
    virtual void OnStyleLoad();
    virtual void OnApplyFinish();
    // Enter in the valid edit id: the focus to the next edit of its group, or OnApply in the
    // group's last edit (first matching group); nothing without a table or window or for the
    // edit that holds an invalid value.
    virtual void DoEditEntkey(UINT id);
    // An edit gained the focus (empty).
    virtual void DoEditFocus(UINT id, int gained);
    // Enables the edits of the groups active for the stage and disables the others. With
    // moveFocus the focus is posted to the first edit of the last active group (when that edit
    // is visible) unless the focus is in that group already or on a control of the page that
    // belongs to no group.
    virtual void DoUpdateEdit(int stage, int moveFocus);
    // While the page is visible, sends the focus to the first edit of the last active group
    // when the focus is not in that group.
    virtual void GotoEdit(int stage);
    // The user clicked an undefined edit (how 0) or locked a lockable one (how 1) (empty).
    virtual void DoEditCheck(UINT id, int how);
    // The user ended the undefined state of combo box id (empty).
    virtual void DoCombChxState(UINT id);

    // The edit-group table (not owned).
    void AddEditShiftTab(tyEditShfTab* table, int count);
    void ClearEditShiftTab();

    // The sheet's Apply and style-load buttons, forwarded to the page's parent when it is a
    // CkPropertySheet; otherwise nothing, and IsApplyButtonValid answers 0.
    void ShowApplyButton(BOOL show);
    void EnableApplyButton(BOOL enable);
    BOOL IsApplyButtonValid();
    void ShowStyLoadButton(BOOL show);
    void EnableStyLoadButton(BOOL enable);

    // Message nMsg of the message table in the timed message window over the page's frame,
    // with the warning icon (48).
    void PropErrorMessageBox(UINT nMsg);
    // The same for a text; over the page itself when its frame is the main window.
    void PropErrorMessageBox(const QString& text);
    // Message nMsg as a printf format (%s takes const char16_t*) with the arguments, at most
    // 1024 characters, shown as the text form; nothing for a message without text.
    void PropErrorMessageBoxEx(UINT nMsg, ...);

    // The page's parent when it is the kit's property sheet, else null.
    CkPropertySheet* GetSheet() const;
    // The nearest frame holding the page (a mini frame, a main window), or null.
    QWidget* GetParentFrame() const;

    // WM_NEXTDLGCTL (lParam 0: OnNextDlgCtl), KWM_EDIT_ENTKEY (DoEditEntkey),
    // KWM_EDIT_FOCUS (DoEditFocus when gained), KWM_EDIT_CHECK (DoEditCheck),
    // KWM_COMB_CHXUNDEF (DoCombChxState); these answer 1.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The focus walk of the page (wParam 0 next, else previous): from the focused control to
    // the next control that is shown, enabled and a tab stop; past the end of the page to the
    // sheet's tab control (PSM_GETTABCONTROL of the parent), else round to the other end.
    // Without a focus in the page the walk starts at its first (last) control.
    LRESULT OnNextDlgCtl(WPARAM wParam, LPARAM lParam);

protected:
    // Creates the controls of the template (nothing here).
    virtual void BuildTemplate();
    // The caption of the page's tab, for a page whose caption is no string resource.
    void SetCaption(const QString& caption) { m_strCaption = caption; }
    // Tab and Shift+Tab walk as OnNextDlgCtl.
    bool focusNextPrevChild(bool next) override;

    tyEditShfTab* m_pEditShfTab = nullptr;
    int m_nEditShfTab = 0;

private:
    // The page's control that has the focus itself, or null.
    QWidget* DirectFocus() const;
    // The groups of the stage: the last active one and the one holding the control id (last
    // match), -1 for none.
    void FindGroups(int stage, int focusId, int& focusGroup, int& lastActive) const;

    UINT m_nIDTemplate = 0;
    QString m_strCaption;
    bool m_bBuilt = false;
    bool m_bHasWindow = false;
    bool m_bFirstSetActive = true;
};
