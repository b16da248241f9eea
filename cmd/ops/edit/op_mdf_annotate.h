#pragma once
// The annotation scale command (1013): every click, and every factor entered in the bar,
// multiplies the annotation sizes of the selected entities by the factor as one undoable edit;
// the selection stays.

#include "cmd/ops/core/op_select.h"

class CKOpMdfAnnotate : public CKOpSeledEdit {
public:
    CKOpMdfAnnotate();
    // Clears selection mask bit 0 on all entities.
    ~CKOpMdfAnnotate() override;
    const char* ckClassName() const override { return "CKOpMdfAnnotate"; }

    // The factor is 2 before the remembered values are loaded.
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    int ckOnStep() override;
    // "注記ｽｹｰﾙ"
    UINT ckGetCmdNameID() override { return 10071; }
    UINT ckGetPopupMenuID() override { return 456; }
    int ckGetCursorID() override { return OPCURSOR_FIRST; }
    // "倍率を入力して下さい"
    UINT ckGetStepMessageID() override { return 10869; }
    int ckOnCmdParam(CKCmdPack* pack) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;

    // Handlers of the bar: the factor entered, the block-element switch.
    void OnBarFactor();
    void OnBarBlockElements();

    double m_dFactor = 2.0;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;
};
