#pragma once
// Relative move and copy (1064 copy, 1065 move): every distance entered in the option bar moves
// or copies the selection that far horizontally or vertically, one undoable edit each, without
// any point input. Undo inside the command reaches back only to its own edits.

#include "cmd/ops/core/op_select.h"
#include "db/geom/reg2d.h"

class CKOpMoveRel : public CKOpSeledEdit {
public:
    explicit CKOpMoveRel(int copy);
    const char* ckClassName() const override { return "CKOpMoveRel"; }

    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    int ckBackStep(int n) override;
    UINT ckGetCmdNameID() override { return m_bCopy ? 10085 : 10086; }
    UINT ckGetModeNameID() override { return m_bCopy ? 10289 : 10290; }
    UINT ckGetPopupMenuID() override { return m_bCopy ? 472 : 471; }
    BOOL ckHasPoint() override { return 0; }
    UINT ckGetStepMessageID() override { return m_bCopy ? 10960 : 10961; }
    int ckGetUndoMode() override { return 2; }
    BOOL ckIsUndoEnabled() override;
    BOOL ckIsRedoEnabled() override;
    void ckOnEditUndo() override;
    void ckOnEditRedo() override;
    void ckOnDrawOpe(CKDC& dc) override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;

    // Moves or copies the selection by the distance in the direction; 1 when the drawing
    // changed (a distance of 0 changes nothing).
    int ckApplyDistance(double distance);

    void OnBarDirection();
    void OnBarDistance();

    // ---- data ----
    int m_bCopy;
    double m_dDistance = 0.0;
    // 0 horizontal, 1 vertical.
    int m_nDirection = 0;
    CKDReg2D m_regFrame;
    int m_nEditCn = 0;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;
};
