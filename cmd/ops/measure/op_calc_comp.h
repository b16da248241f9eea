#pragma once
// The calculator (1561): runs on top of the current command, evaluates the formula typed into
// its option bar and shows the result, which can go to the text-entry history or the
// clipboard. A right click gives the document back to the interrupted command.

#include "cmd/ops/core/op_interupt.h"

#include <QString>

class CKOpCalcComp : public CKOpInterupt {
public:
    // The result text of a formula that cannot be evaluated.
    static constexpr UINT kFormulaErrorId = 10990;

    CKOpCalcComp();
    const char* ckClassName() const override { return "CKOpCalcComp"; }
    UINT ckGetCmdNameID() override { return 10026; }
    UINT ckGetModeNameID() override { return 10275; }
    UINT ckGetPopupMenuID() override { return 451; }
    UINT ckGetStepMessageID() override { return 10928; }
    int ckGetInterruptType() const override { return 3; }
    unsigned ckGetPmodeFlags() override { return 0; }
    int ckOnCmdParam(CKCmdPack* pack) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* exchange) override;

    // Evaluates the text of the formula box.
    void ckEvaluate();
    // The formula and the result as shown (full width with the switch).
    QString ckShownExpr() const;
    QString ckShownResult() const;
    BOOL ckHasTexts() const { return (!m_strExpr.isEmpty() && !m_strResult.isEmpty()) ? 1 : 0; }
    void ckToggleFullWidth();
    // The labelled text to the history; 1 when added.
    int ckAddStack();
    // The shown result onto the clipboard as text, replacing its contents; 1 when placed.
    int ckCopyToClipboard();

    QString m_strExpr;
    QString m_strResult;
    BOOL m_bFullWidth = 0;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;
};
