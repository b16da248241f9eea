#pragma once
// The selection page (kind 10031, template 6003 "選択"): the document's selection settings
// (mode, real or construction entities, deselect, crossing, inverted range, the selection
// filter), the selected-entity count, the document's selection commands and the end buttons of
// selection steps. The settings live in the document; the page edits them and tells its
// selecting command.

#include "cmd/pages/prop_page.h"

class CKOpSelK;
class CqnComboBox;
class CqnEditP;

class CKPropPgSelect : public CKPropPage {
public:
    static constexpr UINT IDD = 6003;
    static constexpr int IDC_MODE = 6757, IDC_REALVIRTUAL = 6755, IDC_REMOVE = 6819, IDC_NEXT = 6689,
                         IDC_REVERSE = 6690, IDC_SELALL = 6678, IDC_SELCLEAR = 6682, IDC_RESTORE = 6684,
                         IDC_FILTER_ON = 6786, IDC_FILTER = 6683, IDC_ATTR_FILTER = 6685, IDC_COUNT = 6880,
                         IDC_END = 6686, IDC_POLY_END = 6697, IDC_INVERT = 7132, IDC_CROSS = 7073;
    // The commands the page serves.
    static constexpr int kCmdSelect = 1011, kCmdSymbReg = 1192, kCmdSymbRegDyn = 1194, kCmdGroup = 1373,
                         kCmdOffset = 1174, kCmdGroupEnd = 1901;

    CKPropPgSelect();

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Only while the document's selection mode is multi-point.
    BOOL ckIsUpdateOnShow() override;
    void ckUpdatePage(int mode) override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

    // Control actions.
    void OnSelChangeMode();
    void OnSelChangeRealVirtual();
    void OnCheckFilter();
    void OnCheckSwitch();
    void OnSelectCommand(int id);
    void OnEnd();
    void OnPolyEnd();
    void OnFilter();
    // The attribute filter button: the property filter dialog over the drawing's pairs.
    void OnAttrFilter();

    // The combo item of a mode and single switch, and back (items 0 "通常", 1 "単選択",
    // 2 "クロス", 3 "多点", 4 "シンボル").
    static int ckItemOfMode(int mode, int single);
    static void ckModeOfItem(int item, int& mode, int& single);

    int m_nSelCount = 0;

protected:
    void BuildTemplate() override;

private:
    CKOpSelK* selOp() const;
    bool isServedCommand() const;
    // The filter switch as the filters say: the active record (or the saved one) reports an
    // active part, the drawing's property selection is active, or the entity-value filter is on.
    BOOL filterStatus(BOOL fromSaved) const;
    // Shows and enables the end buttons as the command says.
    void updateEndButtons();
    // The combo index of an item (the multi-point item may be missing), and back.
    int comboIndexOfItem(int item) const;
    int itemOfComboIndex(int index) const;

    CqnEditP* m_edCount = nullptr;
    CqnComboBox* m_cbMode = nullptr;
    bool m_bNoMultiPoint = false;
};
