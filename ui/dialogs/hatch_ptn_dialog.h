#pragma once
// CPdlgHatchPtn: the hatch pattern dialog (template 6103, "ハッチング種類"). It shows eight of
// the drawing's 24 fill patterns at a time as pictures (CBtnHatchView) with a scroll bar, a
// list of every pattern name, and up to five parameters of the chosen pattern.
//
// Default mode: the chosen pattern becomes CZlDef::sm_iHatPatrnIndex and the parameters of the
// editable patterns ("任意") go into the process-wide pattern records, on OK only.
// Modify mode (m_bModify): the dialog edits one selection's pattern index and its six
// parameter values with change flags; the caller applies what bit 0 marks after IDOK.

#include "platform/win_types.h"
#include "ui/kit/ctrl_msg.h"
#include "ui/kit/qn_dialog.h"

#include <QPushButton>

#include <array>
#include <span>
#include <string>
#include <vector>

class CZlBase;
class CqnComboBox;
class CqnEdit;
class QLabel;
class QScrollBar;

// One parameter slot of the fill patterns: its label, range and kind.
struct HatchParamSlot {
    enum Kind { kAngle, kLength, kNumber };
    const char16_t* label;
    double min;
    double max;
    Kind kind;
};
// Slot 0-9 (angle, pitch, angle 2, pitch 2, gap, pitch increase rate, block height, block
// width, horizontal gap, vertical gap); slot 0 for any other number.
const HatchParamSlot& _kHatchParamSlot(int slot);
// The slots a pattern type shows after slot 0 (empty for types without parameters).
std::span<const int> _kHatchTypeSlots(int type);

// An owner-drawn preview of one pattern of the database CBtnHatchView::sm_pcBase.
class CBtnHatchView : public QPushButton, public CKWnd {
public:
    explicit CBtnHatchView(QWidget* parent = nullptr);

    // The database whose patterns every preview draws.
    static CZlBase* sm_pcBase;

    // The pattern index (-1: none); repaints only on a change.
    void SetIndex(int index);
    int GetIndex() const { return m_nIndex; }
    // Shown pressed while set; repaints.
    void SetCheck(int check);
    int GetCheck() const { return m_nCheck; }

    int m_bDrawFrame = 1;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int m_nIndex = -1;
    int m_nCheck = 0;
};

class CPdlgHatchPtn : public CqnDialogAw {
public:
    static constexpr UINT IDD = 6103;
    static constexpr int IDC_COMBO = 7061, IDC_SCROLL = 26970, IDC_FRAME = 26980, IDC_EDIT0 = 7211,
                         IDC_LABEL0 = 7399, IDC_NAME0 = 7405;
    // The preview buttons in their order on the dialog.
    static constexpr int kViewIds[8] = {7000, 7002, 7003, 7004, 7001, 7005, 7006, 7007};

    explicit CPdlgHatchPtn(QWidget* parent = nullptr);
    ~CPdlgHatchPtn() override;

    // ---- The caller's members
    CZlBase* m_pZlBase = nullptr;
    int m_nCurPtn = -1;
    int m_bModify = 0;
    int m_nEntPtn = -1;
    double m_dEntValue[6] = {};
    BYTE m_bPtnFlags = 0;
    BYTE m_bValFlags[6] = {};

    // ---- The dialog's state
    double m_dValue[6] = {};
    int m_nPtnCount = 0;
    int m_nTopPtn = 0;
    int m_nMaxTop = 0;
    int m_nPage = 8;
    // Ten slot values per pattern (angles in degrees).
    std::vector<std::array<double, 10>> m_pValues;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint pt) override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void InitData();
    void SaveData();
    // store 0 loads the pattern's parameters into the edits, 1 stores the edits.
    void UpdateParams(int store, int pattern);
    // 0 for an index outside the list, else 1.
    int SetCurSel(int pattern, int keepUndef);
    void DoScroll(int first, QScrollBar* bar, int force);
    // The scroll codes of a vertical scroll bar (SB_LINEUP ... SB_BOTTOM) and the thumb position.
    void OnVScroll(UINT code, int pos);
    // The slot edit i shows for the current pattern (-1: none).
    int SlotOfEdit(int i) const;

protected:
    void BuildTemplate() override;

private:
    // The edits' slots for a pattern, in edit order.
    std::vector<int> slotsOf(int pattern) const;
    bool comboUndefined() const;
    CBtnHatchView* m_pView[8] = {};
    CqnEdit* m_pEdit[6] = {};
    // The edits' out-of-range messages (the edits keep pointers to them).
    std::u16string m_strRangeMsg[6];
    CqnComboBox* m_pCombo = nullptr;
    QScrollBar* m_pBar = nullptr;
    int m_nSlot[6] = {-1, -1, -1, -1, -1, -1};
    CqnEntKeyMsgScope m_entKey{0};
};
