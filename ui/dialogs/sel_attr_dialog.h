#pragma once
// CPdlgSelAttr: the attribute filter as a dialog of its own (template 6100, "図形特性フィルタ"):
// entity kinds, colours, pens and line types as check lists, the layer range and the group
// number with their switches, and guide rows of one entity for "同様選択". The caller sets the
// record, the used-colour map, the switches and the guides directly, runs DoModal, and on IDOK
// finds the choice in the record; IDCANCEL leaves the record as it was.

#include "platform/win_types.h"
#include "ui/kit/qn_dialog.h"

#include <QString>

#include <array>

class CCheckListBox;
class CkCheckboxListCtrl;
class CqnEdit;
class _CZlFilterECPLLG;

class CPdlgSelAttr : public CqnDialogAw {
public:
    static constexpr UINT IDD = 6100;
    static constexpr int IDC_LIST_KIND = 7302, IDC_LIST_COLOR = 7303, IDC_LIST_PEN = 7304, IDC_LIST_LTYPE = 7305,
                         IDC_SYMB_MEMBER = 7113, IDC_LAYER_ON = 7111, IDC_LAYER = 7219, IDC_GROUP_ON = 7112,
                         IDC_GROUP = 7220, IDC_SIMILAR = 7008, IDC_ALLON = 7009, IDC_ALLOFF = 7010;
    static constexpr int kKindRows = 20;
    // The kind row of the symbols (the only one offered in symbol-only mode).
    static constexpr int kSymbolRow = 12;

    explicit CPdlgSelAttr(QWidget* parent = nullptr);
    ~CPdlgSelAttr() override;

    // Guide group = 1 + the lowest set bit of the group bits, 0 without one.
    void ckSetSimilarGroup(DWORD groupBits);

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Loads the controls from the record (the guides override the layer text and group).
    void InitData();
    // Refused (the dialog stays, the record unchanged) on a kit input error, a group number
    // outside 1-10 with the group switch on (message 2030) or a bad layer text; else the
    // record is written and the dialog ends with IDOK.
    void OnOK() override;
    void OnButtonAllon();
    void OnButtonAlloff();
    void OnButtonSelSimilar();
    void OnCheckLayer();
    void OnCheckGroup();
    // A list's selection changed: its guide row stays the only highlighted one.
    void OnSelChangeList(int id);
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override;

    CCheckListBox* GetKindList() const;
    CkCheckboxListCtrl* GetColorList() const { return m_lstColor; }
    CkCheckboxListCtrl* GetPenList() const { return m_lstPen; }
    CkCheckboxListCtrl* GetLTypeList() const { return m_lstLType; }
    // The colour flag (palette index - 1) a row of the colour list stands for; -1 for none.
    int ColorFlagOfRow(int row) const;

    int m_bGroup = 0;
    int m_bLayer = 0;
    UINT m_nGroup = 1;
    int m_bSymbMember = 0;
    QString m_strLayer = QStringLiteral("1");
    _CZlFilterECPLLG* m_pFilter = nullptr;
    std::array<BYTE, 263> m_abColorUsed{};
    int m_bSymbolOnly = 0;
    int m_bHasSimilar = 0;
    int m_nSimKind = -1;
    int m_nSimColor = -1;
    int m_nSimPen = -1;
    int m_nSimLType = -1;
    int m_nSimLayer = 0;
    int m_bOffsetKinds = 0;
    int m_nSimGroup = 0;

protected:
    void BuildTemplate() override;

private:
    CkCheckboxListCtrl* listOf(int id) const;
    int guideOf(int id) const;
    void checkAllLists(int check);
    void enableEdits();

    CkCheckboxListCtrl* m_lstKind = nullptr;
    CkCheckboxListCtrl* m_lstColor = nullptr;
    CkCheckboxListCtrl* m_lstPen = nullptr;
    CkCheckboxListCtrl* m_lstLType = nullptr;
    CqnEdit* m_edGroup = nullptr;
};
