#pragma once
// The offset command (1174): a chain of existing entities selected as open path tracks, the
// side clicked, then every click at a pointed (quantized) or typed distance adds the curves
// parallel to the chain as one undoable step; both sides, and series measured from the chain
// or from the curves added last.

#include "cmd/ops/draw/op_ex_sel_attr.h"
#include "db/geom/dvt2d.h"

#include <vector>

class CZlPtrkGrp;

// A pointed distance quantized by the step: the nearest multiple, never below one step; a step
// of 0 or less leaves it as it is.
double ckQuantizeOffsetDist(double dist, double step);

class CKOpInOffset : public CKOpExSelAttr {
public:
    CKOpInOffset();
    const char* ckClassName() const override { return "CKOpInOffset"; }

    int ckGetSelBarState() override { return m_nPoint != 0 ? 1 : 0; }
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    int ckOnStep() override;
    int ckBackStep(int n) override;
    // "オフセット"
    UINT ckGetCmdNameID() override { return 10010; }
    UINT ckGetPopupMenuID() override { return 473; }
    int ckGetCursorID() override;
    BOOL ckIsPmodeEnabled() override;
    UINT ckGetStepMessageID() override;
    BOOL ckIsRubberDone(int arg) override;
    BOOL ckIsUndoEnabled() override;
    void ckOnEditUndo() override;
    void ckOnEditRedo() override;
    BOOL ckIsDbUndoFree() override { return CKOpExSelAttr::ckIsUndoEnabled(); }
    void ckOnMovePoint(UINT flags) override;
    void ckOnInputTermpoint(int arg) override;
    BOOL ckIsEnableTermpoint() override;
    BOOL ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) override;
    BOOL ckOnLButtonUp(UINT flags, int x, int y, CZilView* view) override;
    void ckOnDrawCapture(CKDC& dc) override;
    unsigned ckGetPmodeFlags() override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* exchange) override;

    int ckGetSelStepCount() override { return m_nPoint != 0 ? m_nPoint : m_nSelPoint; }
    int ckGetSelMethod() override;
    BOOL ckIsRemoveMode() override { return m_nSelModeIndex > 3 ? 1 : 0; }
    // Only entities that can be offset.
    int ckGetFilterPreset() override { return 10; }
    int ckGetFilterPresetArg() override;
    int ckGetRealVirtualFilter() override { return m_nRealVirtual; }
    int ckGetUndoStepLimit() override { return 0; }

    // The nearest distance from p to the chain: the smallest one whose foot lies on its piece,
    // else the smallest foot distance; 0 without a chain.
    double ckNearestChainDist(const tagDVT2D& p);
    // Makes one offset of the chain with the current side and distance; the entities added.
    int ckMakeOffset();
    bool ckIsAutoRun() const { return (m_uAutoFlags & 0x10000000u) != 0; }
    // The chain order of the free path tracks, rebuilt from the group; the link kind.
    int ckRelink();

    int m_nSide = 1;
    int m_nLinkKind = 0;
    int m_nTrackCount = 0;
    std::vector<int> m_order;
    double m_dDist = 5.0;
    BOOL m_bDistFixed = 0;
    // Selection method index of combo 178 (0 automatic trace, 1 manual trace, 2 single
    // entity, 3 entity part, 4 remove automatic trace); remembered and shared with the
    // document's selection kind.
    int m_nSelModeIndex = 0;
    int m_nRealVirtual = 1;
    int m_nBaseMode = 0;
    double m_dStep = 0.0;
    int m_nSideFound = 0;
    int m_nSideAtCursor = 0;
    // Where the distance was last computed from the pointer (process-wide).
    static tagDVT2D s_vtSample;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;

private:
    CZlPtrkGrp* freeTracks() const;
    // After an offset: the typed mark cleared and the bar and status brought up to date.
    void ckAfterOffset();
    // The document's undo or redo inside the command: the chain's tracks keep clones of their
    // entities across it and are bound to the entities made again.
    void ckUndoRedoKeepingChain(bool redo);
    void OnBarSelMode();
    void OnBarRealVirtual();
    void OnBarBaseMode();
    void OnBarBothSides();
    void OnBarDist();
    void OnBarDistFixed();
    void OnBarStep();
    void writeDist();
    bool isEnabledBothSides() const { return m_nPoint != 0 && m_nBaseMode == 0; }
};
