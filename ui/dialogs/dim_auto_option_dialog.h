#pragma once
// CPdlgDimAutoOption: the options of automatic dimensioning (template 6105, "一括寸法の設定"):
// the kind, the measuring direction and start side, the points searched (existing points and
// intersections of several kinds) and a few output switches, with the enable rules between
// them. The caller fills the members, runs DoModal and reads them on IDOK.

#include "platform/win_types.h"
#include "ui/kit/qn_dialog.h"

class CPdlgDimAutoOption : public CqnDialogAw {
public:
    static constexpr UINT IDD = 6105;
    static constexpr int IDC_KIND = 7061, IDC_DIR = 7062, IDC_START = 7063, IDC_TERM = 7064, IDC_LINE_END = 7110,
                         IDC_CIRC_CENTER = 7100, IDC_HOLE_CENTER = 7101, IDC_SYMB_BASE = 7102, IDC_EXIST = 7103,
                         IDC_CROSS = 7105, IDC_ROUND_CROSS = 7106, IDC_EXCL_PARALLEL = 7107, IDC_ALIGN = 7109,
                         IDC_ARC_END = 7116, IDC_POINT_ENT = 7117, IDC_ARC_CENTER = 7104, IDC_LINE_LINE = 7118,
                         IDC_CIRC_CIRC = 7119, IDC_LINE_CIRC = 7120, IDC_ZERO_DIM = 7121, IDC_MERGE = 27296;

    explicit CPdlgDimAutoOption(QWidget* parent = nullptr);

    int m_nDir = 0;      // 0 horizontal, 1 vertical
    int m_nKind = 0;     // 0 serial/parallel, 1 progressive, 2 die, 3 diameter, 4 radius
    int m_nStartPos = 0; // horizontal: 0 left, 1 right; vertical: 0 top, 1 bottom
    int m_bLineEnd = 0;
    int m_bCircCenter = 0;
    int m_bHoleCenter = 0;
    int m_bSymbBase = 0;
    int m_bExistPt = 0;
    int m_bCrossPt = 0;
    int m_bRoundCross = 0;
    int m_bExclParallel = 0;
    int m_bAlignPt = 0;
    int m_bArcEnd = 0;
    int m_bPointEnt = 0;
    int m_bArcCenter = 0;
    int m_bLineLine = 0;
    int m_bCircCirc = 0;
    int m_bLineCirc = 0;
    int m_bZeroDim = 0;
    int m_bMergeSame = 0;
    // The merge check box may be enabled at opening (diameter kind only).
    int m_bAllowMerge = 0;
    // Non-zero fixes the kind and the direction; 2 or more also disables the search-point
    // options at opening.
    int m_nLock = 0;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

    // The enable rules of the option check boxes by the kind and the master switches.
    void OptionCrossCheck();
    void OnSelchangeComboKind();
    void OnSelchangeComboDir();

protected:
    void BuildTemplate() override;

private:
    void fillStartSide();
    bool checked(int id) const;
};
