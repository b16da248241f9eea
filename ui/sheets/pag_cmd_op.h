#pragma once
// CPageCmdOpC: the options page "コマンド操作性" (template 27401): how interactive commands
// behave. Every value is a process-wide setting taken over on apply and a key of the options
// file; while the options sheet saves to a setting file, the page writes there and leaves the
// running program's values alone.

#include "ui/kit/qn_page.h"

class CPageCmdOpC : public CqnPropertyPage {
public:
    enum : int {
        IDC_SELFIL = 27296, IDC_PRMCHR = 27295, IDC_LISTCNT = 27293, IDC_TXSW0 = 27336, IDC_TXSW1 = 27337,
        IDC_TXSIZE = 27338, IDC_CLINE = 27279, IDC_PNTENT = 27280, IDC_WHEEL = 27281, IDC_MSELDP = 27292,
        IDC_SAVEAS = 27294, IDC_SELRESTORE = 27298, IDC_DDRAG = 27297, IDC_DDRAGLEN = 27314, IDC_NODEOBJ = 27313,
        IDC_DIMLEN = 27316
    };

    CPageCmdOpC();
    ~CPageCmdOpC() override;

    BOOL OnInitDialog() override;
    BOOL OnApply() override;
    void OnReset() override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

protected:
    void BuildTemplate() override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void enableByValues();

    int m_nSelFil = 0, m_nPrmChr = 0, m_nListCnt = 7, m_nTxSw = 0;
    QString m_strTxSize = QStringLiteral("8");
    int m_nCLine = 0, m_nPntEnt = 0, m_nWheel = 0, m_nMSelDp = 0, m_nSaveas = 0, m_nSelRestore = 0;
    int m_nDDrag = 0, m_nDDragLen = 1, m_nNodeObj = 1, m_nDimLen = 1;
    int m_nParamSelMode = 1;
};
