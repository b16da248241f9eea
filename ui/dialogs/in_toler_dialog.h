#pragma once
// CDlgInToler (template 6672 "幾何公差"): the content of one tolerance frame, its rows
// (characteristic symbol, one or two values with diameter sign and modifier, up to three
// datum references with common datums) and the comments above and below the frame.
//
// The dialog edits a copy of the caller's data: the caller's record is written only by OK,
// also when OK ends with IDCANCEL because the result equals the frame in the drawing; a
// cancelled run leaves it as it was.

#include "db/special/toler_data.h"
#include "platform/win_types.h"
#include "ui/kit/qn_dialog.h"

#include <QString>

class CZlBase;
class CorBtnBmpList;
class CqnEditML;
class QComboBox;
class QGroupBox;

class CDlgInToler : public CqnDialog {
public:
    static constexpr UINT IDD = 6672;
    static constexpr int IDC_ROW_LABEL = 7119, IDC_ROW = 7113, IDC_TWO_VALUES = 7104, IDC_SYMBOL = 7116,
                         IDC_GROUP_VALUE = 7114, IDC_GROUP_VALUES = 7115, IDC_SIGN = 7085, IDC_VALUE = 7106,
                         IDC_FORM = 7086, IDC_VALUE1 = 7109, IDC_VALUE2 = 7110, IDC_CMT1 = 7107, IDC_CMT2 = 7108,
                         IDC_CMT1_EDIT = 6732, IDC_CMT2_EDIT = 6733, IDC_GROUP_ALLROUND = 7103,
                         IDC_ALLROUND = 7105, IDC_DELETE_ROW = 12, IDC_DATUM2_GROUP = 7100,
                         IDC_DATUM3_GROUP = 7101, IDC_DATUM2_COMMON_LABEL = 7099, IDC_DATUM3_COMMON_LABEL = 7102;
    // Per datum 1-3: letter combo, its modifier, common letter combo, its modifier.
    static constexpr int kDatumIds[3][4] = {{7087, 7088, 7089, 7090}, {7091, 7092, 7093, 7094}, {7095, 7096, 7097, 7098}};
    // The longest comment in UTF-16 units.
    static constexpr int kCommentMax = 254;
    // Index of "none" in the sign list and in the modifier lists.
    static constexpr int kSignNone = 2, kFormNone = 5;

    // The parent is not used: the dialog is created without one.
    explicit CDlgInToler(QWidget* parent = nullptr);

    // The drawing: datum letters offered, registered texts of the text dialog.
    CZlBase* m_pZlBase = nullptr;
    // The frame's data in the drawing (may be null); compared with the result on OK.
    const _CTvTolerD* m_pTolerOrg = nullptr;
    // The data edited (comments and rows), in and out; required.
    _CTvTolerD* m_pTolerD = nullptr;
    // 2: edit an existing frame (row chooser shown; an unchanged result ends as cancelled).
    int m_nMode = 0;

    // The symbol index a row without symbol shows: the one of the last OK (parallelism at
    // first), for the process.
    static int sm_nLastSymbol;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

    // The copy being edited (valid while the dialog runs).
    const _CTvTolerD& EditedData() const { return m_work; }
    int CurrentRow() const { return m_nCurRow; }

protected:
    void BuildTemplate() override;

private:
    void LoadRow(int row);
    void StoreRow(int row);
    void UpdateValueCtrls();
    void UpdateDatumEnable();
    void UpdateAllRoundEnable();
    void UpdateOkEnable();
    void UpdateDeleteEnable();
    void UpdateEnable();
    void OnSelchangeRow();
    void OnSymbolChanged();
    void OnValueChanged();
    void OnTwoValues();
    void OnDatumChanged();
    void OnDeleteRow();
    // A comment over the limit is cut (message 2165) and its edit takes the focus again.
    void OnKillfocusComment(int which);
    void OnEditComment(int which);
    BOOL IsDatumFilled(int datum) const;
    void Enable(int id, BOOL on);

    _CTvTolerD m_work;
    int m_nCurRow = 0;
    int m_nRowSel = 0;
    int m_bTwoValues = 0;
    int m_bAllRound = 0;
    int m_nSymbol = 0;
    int m_nSign = kSignNone;
    int m_nForm = kFormNone;
    QString m_strValue, m_strValue1, m_strValue2;
    QString m_strCmt1, m_strCmt2;
    QString m_strDatum[3], m_strCommon[3];
    int m_nDatumForm[3] = {kFormNone, kFormNone, kFormNone};
    int m_nCommonForm[3] = {kFormNone, kFormNone, kFormNone};

    CorBtnBmpList* m_btnSymbol = nullptr;
    CorBtnBmpList* m_btnSign = nullptr;
    CorBtnBmpList* m_btnForm[7] = {};
    QComboBox* m_cbRow = nullptr;
    CqnEditML* m_edCmt[2] = {};
};
