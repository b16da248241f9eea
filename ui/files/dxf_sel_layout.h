#pragma once
// The layout selection dialog: lists the paper-space layouts of a DXF or DWG file with a
// check box each; OK keeps the checked names, "モデル空間" (cancel) reads the model space
// only.

#include "platform/win_types.h"
#include "ui/kit/qn_dialog.h"

#include <QStringList>

#include <functional>

class CkCheckboxListCtrl;

class CDlgDxfSelLayout : public CqnDialog {
public:
    enum : UINT { IDD = 27440, IDC_LIST = 27342, IDC_ALL = 27343, IDC_NONE = 27344, IDC_HELP9 = 9 };

    explicit CDlgDxfSelLayout(QWidget* parent = nullptr);
    ~CDlgDxfSelLayout() override;

    // The names shown; after OK the checked names, in list order.
    QStringList m_aLayoutNames;

    // IDOK, IDCANCEL, or 0 when there were no names.
    int DoModal() override;

    // Tests: every DoModal calls the answer instead of showing the dialog; it may change the
    // names, and its result is DoModal's (an empty function restores the dialog).
    using TestAnswer = std::function<int(CDlgDxfSelLayout&)>;
    static void ckSetTestAnswer(TestAnswer answer);

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override;

protected:
    void BuildTemplate() override;

private:
    void checkAll(int check);
    CkCheckboxListCtrl* m_pList = nullptr;
};
