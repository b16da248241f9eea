#pragma once
// CDlgPmodeOpt: the auto-recognition options of the automatic point mode (template 26101,
// "自動認識追加設定"): points on entities, free points, intersections, existing points and middle
// points, plus the hidden switches of the classic recognition and the dual-point mode. Classic
// recognition turns the dual-point mode off; OK refuses all five visible switches off.

#include "platform/win_types.h"
#include "ui/kit/qn_dialog.h"

class CDlgPmodeOpt : public CqnDialog {
public:
    static constexpr UINT IDD = 26101;
    static constexpr int IDC_ON_ENTITY = 26747, IDC_FREE = 26748, IDC_CLASSIC = 27220, IDC_DUAL = 27221,
                         IDC_CROSS = 26749, IDC_EXIST = 26750, IDC_MIDDLE = 26751;

    explicit CDlgPmodeOpt(QWidget* parent = nullptr);

    int m_bFree = 0;     // free points are taken
    int m_bOnEntity = 0; // points on entities are taken
    int m_bOld = 0;      // classic recognition (hidden)
    int m_bDual = 0;     // dual-point mode (hidden)
    int m_bExCross = 0;  // intersections
    int m_bExExist = 0;  // existing points
    int m_bExMiddle = 0; // middle points
    unsigned m_nHelpId = 0;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;
    void OnBnClickedCheckClassic();
    void OnBnClickedCheckCrossPT();

protected:
    void BuildTemplate() override;

private:
    void dualPointRule();
};
