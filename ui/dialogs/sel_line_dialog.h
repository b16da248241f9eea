#pragma once
// CPdlgSelLine: the line-type choice (template 6110, "線種"): a check list of the 16 line types
// with All ON and All OFF. The caller constructs it, gives it the help id and the 16 flags
// (SetData), runs DoModal and on IDOK reads the flags back (GetData or m_abLType).

#include "platform/win_types.h"
#include "ui/kit/qn_dialog.h"

#include <array>

class CkCheckboxListCtrl;
class QWidget;

class CPdlgSelLine : public CqnDialogAw {
public:
    static constexpr UINT IDD = 6110;
    static constexpr int IDC_LIST_LTYPE = 7305, IDC_ALLON = 7009, IDC_ALLOFF = 7010;
    static constexpr int kTypes = 16;

    explicit CPdlgSelLine(QWidget* parent = nullptr);
    ~CPdlgSelLine() override;

    // The help id and the flags: byte n - 1 for line type n, non-zero on. Null flags change
    // nothing.
    void SetData(UINT helpId, const BYTE* types);
    void GetData(BYTE* types) const;
    UINT GetHelpID() const { return m_nHelpID; }
    // The check of line type n (1-16): the list's row while the dialog shows, else the flag.
    // Out of range: false, nothing set.
    bool IsTypeOn(int type) const;
    void SetTypeOn(int type, bool on);

    BOOL OnInitDialog() override;
    // Refused silently while a kit edit holds an input error; else the row checks become the
    // flags and the dialog ends with IDOK.
    void OnOK() override;
    void OnButtonAllon();
    void OnButtonAlloff();
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override;
    CkCheckboxListCtrl* GetList() const { return m_lstLType; }

    std::array<BYTE, kTypes> m_abLType{};

protected:
    void BuildTemplate() override;

private:
    void InitData();
    void checkAll(int check);
    CkCheckboxListCtrl* m_lstLType = nullptr;
    UINT m_nHelpID = 0;
};
