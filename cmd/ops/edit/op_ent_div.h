#pragma once
// The divide command (1311-1313): one entity split at a point, at its crossings with a dividing
// entity, or into equal parts from the click's projection; each split is one undoable step.

#include "cmd/ops/core/operate.h"

class CKOpEntDiv : public CKOperate {
public:
    CKOpEntDiv();
    const char* ckClassName() const override { return "CKOpEntDiv"; }

    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    BOOL ckReset(BOOL restart) override;
    int ckOnStep() override;
    int ckBackStep(int n) override;
    // "分割処理", mode by method
    UINT ckGetCmdNameID() override { return 10021; }
    UINT ckGetModeNameID() override;
    UINT ckGetPopupMenuID() override { return 476; }
    UINT ckGetStepMessageID() override;
    BOOL ckIsPmodeEnabled() override { return (m_nMethod == 0 && m_nPoint <= 0) ? 1 : 0; }
    unsigned ckGetPmodeFlags() override { return (m_nMethod == 0 && m_nPoint <= 0) ? 513 : 2; }
    BOOL ckIsDbUndoFree() override { return (m_nMethod == 1 && m_nPoint <= 0) ? 1 : 0; }
    void ckOnEditUndo() override;
    void ckOnEditRedo() override;
    void ckOnMovePoint(UINT flags) override;
    void ckClearNaviState() override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* exchange) override;

    // Sets the modified flag of the command's document and of its source document.
    void ckSetModifiedWithSource(BOOL modified);
    // The entity of the target kind at p (first: the pick of a dividing entity, which selects).
    CZlEnt* ckPickTarget(const tagDVT2D& p, int* index, int first);

    int m_nMethod = 0;
    int m_nTarget = 0;
    int m_nParts = 2;
    tagDVT2D m_vtDiv{0.0, 0.0};
    CZlEnt* m_pDivEnt = nullptr;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;

private:
    void dropDivEnt();
    void OnBarMethod(int method);
    void OnBarTarget(int target);
    void OnBarParts();
};
