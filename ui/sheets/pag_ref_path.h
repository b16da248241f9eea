#pragma once
// CPageRefPathC: the options page "参照配置" (template 27339): where the pictures of reference
// placements are looked for when their stored path no longer resolves (three search switches,
// three candidate folders) and whether references are embedded on save. Apply sets the running
// program's values and "RPicFolder" of the options file; while the options sheet saves to a
// setting file only that file is written.

#include "ui/kit/qn_page.h"

class CPageRefPathC : public CqnPropertyPage {
public:
    enum : int {
        IDC_RELATIVE = 27310, IDC_SAME = 27311, IDC_BELOW = 27312, IDC_PATH0 = 27313, IDC_PATH1 = 27314,
        IDC_PATH2 = 27315, IDC_BROWSE0 = 27316, IDC_BROWSE1 = 27317, IDC_BROWSE2 = 27318, IDC_EMBED = 27319
    };

    CPageRefPathC();
    ~CPageRefPathC() override;

    BOOL OnInitDialog() override;
    BOOL OnApply() override;
    void OnReset() override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

protected:
    void BuildTemplate() override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The folder chooser for candidate n (0-2).
    void browse(int n);

    int m_bRelative = 0, m_bSame = 0, m_bBelow = 0, m_bEmbed = 0;
    QString m_strPath[3];
};
