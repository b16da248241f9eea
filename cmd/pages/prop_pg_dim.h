#pragma once
// The dimension modify page (kind 10009, template 6016 "修正"): the control panel of the
// dimension modify command's edit actions. Radios choose how the value is moved (kinds 1-7),
// buttons delete (9), explode (13) and re-value the selected dimensions, a check box adds
// interrupt dimensions (8) in the direction of a combo, and two edits show the current point
// and take a typed one. The command does the work; the page starts the actions, shows which
// are possible, and on Apply hands over the value changes and a typed point.

#include "cmd/pages/prop_page.h"

class CqnComboBox;
class CqnEditP;

// What the dimension page needs of its command.
class CKSelDimEdit {
public:
    virtual ~CKSelDimEdit() = default;
    // The current edit kind (0 none; 10 counts as 5 on the page).
    virtual int ckGetEditKind() = 0;
    // Starts an edit action (0 ends any); FALSE when refused.
    virtual BOOL ckStartEdit(int kind) = 0;
    // Whether the action is possible for the current selection.
    virtual int ckIsEnable(int kind) = 0;
    // The direction of interrupt dimensions: 0 series, 1 parallel.
    virtual int ckGetInterruptDir() = 0;
    virtual void ckSetInterruptDir(int dir) = 0;
    // Prepares the symmetric position action (kind 7).
    virtual void ckMoveDimLine() = 0;
    // The free leader action's leader mode.
    virtual void ckSetLeaderMode(int mode) = 0;
    // The dimension value dialog: bit 1 the value text changed, bit 2 the attributes; 0 when
    // cancelled.
    virtual int ckEditValueText(int arg) = 0;
    // The text dialog of a coordinate dimension: nonzero when changed.
    virtual int ckApplyTerm(int arg) = 0;
    virtual int ckIsValueEditFlag() = 0;
    virtual void ckSetValueEditFlag(int on) = 0;
    // 0: the changed value texts go to the selection; 1: the changed attributes and font.
    virtual void ckApplyDimEdit(int arg) = 0;
    // The first selected dimension's form code and entity type (-1 without one).
    virtual int ckGetFirstDimForm() = 0;
    virtual int ckGetFirstEntType() = 0;
};

class CKPropPgTvDim : public CKPropPage {
public:
    static constexpr int IDD = 6016;
    static constexpr int IDC_PT_X = 6827, IDC_PT_Y = 6830, IDC_VALUE = 6679, IDC_DELETE = 6728, IDC_EXPLODE = 6729,
                         IDC_RADIO_FIRST = 6926, IDC_RADIO_LAST = 6932, IDC_INTERRUPT = 6777, IDC_DIRECTION = 6766;
    // The entity type of coordinate dimensions.
    static constexpr int kCoordDimType = 71;

    CKPropPgTvDim();

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL ckIsNeedApplyButton() override { return TRUE; }
    BOOL ckIsEnableApplyButton() override { return (m_bChanged && !m_bInterrupt) ? TRUE : FALSE; }
    BOOL OnKillActive() override;
    void ckUpdatePage(int mode) override;
    BOOL ckApplyPage(int id) override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

    double m_dPtX = 0.0;
    double m_dPtY = 0.0;
    int m_nRadio = -1;
    int m_bInterrupt = 0;
    int m_nDirection = 0;
    int m_bValueEdited = 0;
    int m_bAttrEdited = 0;
    int m_nSelCount = 0;

protected:
    void BuildTemplate() override;
    void OnDimValue();
    void OnDimDelete();
    void OnDimExplode();
    void OnInterrupt();
    void OnSelchangeDirection();
    void OnPosMode();

private:
    CKSelDimEdit* dimEdit() const;
    int selectionCount() const;
    // The edit kind as the page shows it (10 as 5).
    int pageKind() const;

    CqnEditP* m_edX = nullptr;
    CqnEditP* m_edY = nullptr;
    CqnComboBox* m_cbDirection = nullptr;
};
