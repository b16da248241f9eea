#pragma once
// CDlgDispFilter: the display filter dialog ("表示・非表示", template 26062). The caller sets
// the drawing's display filter record and its used-colour map, runs it modally, and on IDOK
// recomputes the display state; the dialog writes the record only on OK.

#include "platform/win_types.h"
#include "ui/kit/qn_dialog.h"

class _CZlFilterECPLLG;
namespace tvfilt {
class CFiltCheckList;
}

class CDlgDispFilter : public CqnDialog {
public:
    enum : UINT {
        IDD = 26062,
        IDC_ALL = 26513, IDC_NONE = 26514, IDC_VIRTUAL = 26758,
        IDC_KIND = 26940, IDC_COLOR = 26941, IDC_PEN = 26942, IDC_LTYPE = 26943,
        IDC_KIND_LABEL = 27326, IDC_COLOR_LABEL = 27327, IDC_PEN_LABEL = 27328, IDC_LTYPE_LABEL = 27329
    };

    explicit CDlgDispFilter(QWidget* parent = nullptr);
    ~CDlgDispFilter() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnBnOpdpDpall();
    void OnBnOpdpDpno();
    void OnStnClickEntKind();
    void OnStnClickColor();
    void OnStnClickPen();
    void OnStnClickLine();

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

    tvfilt::CFiltCheckList* m_lstColor = nullptr;
    tvfilt::CFiltCheckList* m_lstLType = nullptr;
    tvfilt::CFiltCheckList* m_lstPen = nullptr;
    tvfilt::CFiltCheckList* m_lstKind = nullptr;
    _CZlFilterECPLLG* m_pFilter = nullptr;
    int m_bVirtual = 0;
    BYTE m_abColorUsed[263] = {};
    UINT m_nHelpID = 0;

protected:
    void BuildTemplate() override;

private:
    void setAll(int check);
};
