#pragma once
// CPagNaviOption: the page "ナビゲーション" (template 26133) for a host sheet: the cursor
// navigation switch, its snaps (extended intersections, X/Y alignment, horizontal/vertical,
// angle increments with a pitch), the display of navigation entities with their two colours
// and a limit on their number. It shows the running program's values overlaid by section
// "NaviOption" of the customisation file and writes that section on apply; the running program's
// values are never changed.

#include "ui/kit/qn_page.h"

class CPagNaviOption : public CqnPropertyPage {
public:
    enum : int {
        IDC_NAVI = 27094, IDC_SNAPCROSS = 27095, IDC_SNAPEQXY = 27096, IDC_SNAPHV = 27097, IDC_SNAPANG = 27098,
        IDC_PITCH = 27099, IDC_DISPENT = 27100, IDC_DRAGDRAW = 27101, IDC_OPECOLOR = 27102, IDC_ENTCOLOR = 27103,
        IDC_LIMIT = 27107, IDC_LIMITCNT = 27108
    };

    CPagNaviOption();
    ~CPagNaviOption() override;

    BOOL OnInitDialog() override;
    BOOL OnApply() override;
    void OnReset() override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

    // Set by every change of a value control; cleared by reset.
    int IsChanged() const { return m_bChanged; }

protected:
    void BuildTemplate() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // The customisation file: that of a customisation sheet holding the page while it has one,
    // else empty for "ZilCustm.ini".
    QString settingsFile() const;
    void enableControls();
    void showColours();

    int m_bNavi = 0, m_bSnapCross = 0, m_bSnapEqXY = 0, m_bSnapHV = 0, m_bSnapAng = 0;
    QString m_strPitch;
    int m_bDispEnt = 0, m_bDragDraw = 0, m_bLimit = 0;
    QString m_strLimitCnt;
    DWORD m_rgbOpe = 0, m_rgbEnt = 0;
    int m_bChanged = 0;
};
