#pragma once
// The tolerance frame modify page (kind 10028, template 12008 "修正"): one button that opens
// the tolerance entry dialog on the command's work copy of the selected frame's data; the
// sheet's Apply gives the frame that copy.

#include "cmd/pages/prop_page.h"

class _CTvTolerD;

// What the tolerance page needs of its command.
class CKSelTolerEdit {
public:
    virtual ~CKSelTolerEdit() = default;
    // The command's work copy of the selected frame's comments and rows; null without one.
    virtual _CTvTolerD* ckGetWorkToler() = 0;
    // With 1: gives the selected tolerance frame the work copy as one undoable step.
    virtual BOOL ckApplyEdit(int arg) = 0;
};

class CKPropPgTvToler : public CKPropPage {
public:
    static constexpr UINT IDD = 12008;
    static constexpr int IDC_EDIT_TOLER = 7118;
    // The select command: the only one whose selection the page edits.
    static constexpr int kSelectCmdId = 1011;

    CKPropPgTvToler();

    BOOL OnInitDialog() override;
    BOOL ckIsUpdateOnShow() override { return FALSE; }
    BOOL ckIsNeedApplyButton() override;
    BOOL ckIsNeedStyLoadButton() override { return FALSE; }
    // Without a change of its own the work copy follows the first selected frame; another
    // selected frame drops the change.
    void ckUpdatePage(int mode) override;
    // 0 on an input error; 1 otherwise, after applying a change in the select command.
    BOOL ckApplyPage(int id) override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;
    // The entry dialog on the work copy: OK marks the page changed; any other end clears the
    // mark when the work copy equals the frame.
    void OnEditToler();

protected:
    void BuildTemplate() override;

private:
    BOOL isSelectCommand() const;
    CKSelTolerEdit* tolerEdit() const;
    // The first selected entity when it is a tolerance frame, else null.
    _CTvTolerD* selectedFrame() const;
    // Copies the selected frame into the work copy (unless a change of this frame is pending
    // and not force); a pending change of another frame is dropped. FALSE without frame or copy.
    BOOL takeFrame(BOOL force);
    // The frame the work copy was last taken from (compared, never read).
    const _CTvTolerD* m_pCopiedFrom = nullptr;
};
