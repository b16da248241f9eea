#pragma once
// CDlgEdDatum: the datum letter dialog (template 61136 "データム編集"). Offers the letters the
// drawing's tolerance frames refer to, turns typed letters to upper case, and asks before it
// takes a letter another datum symbol already has.
//
// The caller points m_pstrDatum at the datum's current letter: IDOK when the string now holds
// another letter; IDCANCEL leaves it as it was (also after OK without a change).

#include "platform/win_types.h"
#include "ui/kit/qn_dialog.h"

#include <QString>

class CZlBase;

class CDlgEdDatum : public CqnDialogAw {
public:
    static constexpr UINT IDD = 61136;
    static constexpr int IDC_CMB_DTM = 7595;

    explicit CDlgEdDatum(QWidget* parent = nullptr);

    // The drawing and the datum letter (read at opening, replaced on OK); set by the caller.
    CZlBase* m_pDrawing = nullptr;
    QString* m_pstrDatum = nullptr;
    // The combo's text.
    QString m_strLetter;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;
    // OK is enabled exactly when the letter is not empty.
    void _ckUpdateDlgOK();
    void OnCbnEditchangeCmbDtm();
    void OnCbnSelchangeCmbDtm();

protected:
    void BuildTemplate() override;
};
