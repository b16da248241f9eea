#pragma once
// CPdlgMarkOpt: the numbering dialog of the mark and text commands (template 6104, "連続入力"):
// numbers (start, increment, zero-padded width, full-width digits) or characters (start text of
// 1 to 8 characters, increment, above 26 taken modulo 26), with an optional prefix and suffix
// of at most 8 characters each. The caller fills the members, runs DoModal and takes them
// back on IDOK.

#include "platform/win_types.h"
#include "ui/kit/ctrl_msg.h"
#include "ui/kit/qn_dialog.h"

#include <QString>

#include <optional>

class QWidget;

class CPdlgMarkOpt : public CqnDialogAw {
public:
    static constexpr UINT IDD = 6104;
    static constexpr int IDC_START_NUM = 7221, IDC_START_CHR = 7222, IDC_INC_NUM = 7223, IDC_INC_CHR = 7224,
                         IDC_ZERO_DIGITS = 7218, IDC_PREFIX = 7226, IDC_SUFFIX = 7225, IDC_FULL_WIDTH = 7104,
                         IDC_AFFIX = 7108, IDC_RADIO_NUM = 7340, IDC_RADIO_CHR = 7341, IDC_LBL_START_NUM = 7399, IDC_LBL_ZERO = 7400,
                         IDC_LBL_INC_NUM = 7401, IDC_LBL_START_CHR = 7402, IDC_LBL_INC_CHR = 7403;
    // The longest start text, prefix and suffix.
    static constexpr int kTextMax = 8;

    explicit CPdlgMarkOpt(QWidget* parent = nullptr);
    ~CPdlgMarkOpt() override;

    // The Enter-key message of the kit's edits is 0 while the dialog runs and is given back
    // when it ends.
    int DoModal() override;

    int m_nStart = 1;          // first number (7221)
    int m_bLetters = 0;        // 0 numbers, 1 characters (radio 7340/7341)
    QString m_strStart = QStringLiteral("a"); // first character text (7222)
    int m_nIncDigit = 1;       // number increment (7223)
    int m_nIncLetter = 1;      // character increment (7224)
    int m_nWidth = 1;          // digits padded with zeros (7218)
    QString m_strPrefix;       // 7226
    QString m_strSuffix;       // 7225
    int m_bFullWidth = 0;      // full-width digits (7104)
    int m_bPreSuf = 0;         // prefix and suffix used (7108)

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

    // Enables the number group when numbers is non-zero, else the character group.
    void ChangeType(int numbers);
    void OnRadioNumChr();
    void OnCheckPac();
    // The three texts checked (cut to 8, an empty start text restored) with a message; true
    // when one of them was refused or cut.
    bool OnKillfocusEditStr();

protected:
    void BuildTemplate() override;

private:
    bool checkTexts(bool atOk);

    QString m_strLastStart;
    // The group boxes of the two types (no ids: the controls inside them are found by id).
    QWidget* m_grpNum = nullptr;
    QWidget* m_grpChr = nullptr;
    bool m_bChecking = false;
    std::optional<CqnEntKeyMsgScope> m_entKey;
};
