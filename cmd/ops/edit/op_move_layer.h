#pragma once
// Move and copy between layers (1045 copy, 1063 move): the target layer comes from the option
// bar (a given layer, the active layer or the first empty layer) or from an entity clicked in
// the drawing; the next click confirms and moves or copies the selection onto it, or with the
// shift option keeps the selection's layer spread with its lowest layer on the target.

#include "cmd/ops/edit/op_move.h"

class CKOpMoveLayer : public CKOpMove {
public:
    explicit CKOpMoveLayer(int copy);
    const char* ckClassName() const override { return "CKOpMoveLayer"; }

    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    UINT ckGetModeNameID() override { return m_bCopy ? 10120 : 10121; }
    UINT ckGetPopupMenuID() override { return m_bCopy ? 472 : 471; }
    void ckGetStepMessage(QString& text) override;
    BOOL ckIsDragDraw() override { return 0; }
    unsigned ckGetPmodeFlags() override { return ckHasTarget() ? 0u : 2u; }
    void ckClearNaviState() override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;
    BOOL ckDrawMoveFrame(CKDC& dc) override;
    int ckStepMove() override;
    int ckStepMoveSrc() override { return m_nPoint; }

    BOOL ckHasTarget() const { return m_nTarget >= 1 && m_nTarget <= 255 ? 1 : 0; }
    // The first layer that holds no entity and is not locked; -1 when none.
    int ckFirstEmptyLayer();
    // Moves or copies the selection onto the target (asking the questions of locked and
    // hidden destinations); 1 when the database changed.
    int ckDoMoveLayer();

    void OnBarCopyToggle();
    void OnBarTargetMode();
    void OnBarLayer();
    void OnBarShift();

    // ---- data ----
    // 0 given or picked layer, 1 the active layer, 2 the first empty layer.
    int m_nTargetMode = 0;
    int m_nTarget = -1;
    int m_nPicked = -1;
    int m_bShift = 0;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;

private:
    void ckClearTarget(BOOL clearCombo);
};
