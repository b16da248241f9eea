#pragma once
// CPdlgSelAttr: the attribute filter as a dialog of its own (template 6100, "図形特性フィルタ"):
// the fields and record logic of the filter sheet's page, with the differences of a plain
// dialog: two-state kind checks, a double click toggles a row, no label clicks. The caller
// sets the record, the used-colour map, the switches and the guides directly, runs DoModal,
// and on IDOK finds the choice in the record; IDCANCEL leaves the record as it was.

#include "platform/win_types.h"
#include "ui/dialogs/filter_sheet.h"
#include "ui/kit/qn_dialog.h"

class CCheckListBox;
class CkCheckboxListCtrl;

class CPdlgSelAttr : public CqnDialogAw, public tvfilt::CFiltAttrForm {
public:
    static constexpr UINT IDD = 6100;
    static constexpr int kKindRows = tvfilt::kKindRows;

    explicit CPdlgSelAttr(QWidget* parent = nullptr);
    ~CPdlgSelAttr() override;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Refused (the dialog stays, the record unchanged) on a kit input error, a group number
    // outside 1-10 with the group switch on (message 2030) or a bad layer text; else the
    // record is written and the dialog ends with IDOK.
    void OnOK() override;
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override;

    CCheckListBox* GetKindList() const;
    CkCheckboxListCtrl* GetColorList() const;
    CkCheckboxListCtrl* GetPenList() const;
    CkCheckboxListCtrl* GetLTypeList() const;
    // The colour flag (palette index - 1) a row of the colour list stands for; -1 for none.
    int ColorFlagOfRow(int row) const;

protected:
    void BuildTemplate() override;
};
