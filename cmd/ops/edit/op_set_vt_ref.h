#pragma once
// Commands 57604 (save as) and 1004 (save the selected entities): the region to be saved is
// shown, one click gives the file's reference point (or, for save as of a drawing that has a
// file, button 7 "基準点利用" keeps the one it has), point and region go into the drawing,
// then the document's file dialog and save run. The save's result ends the wait of a caller
// (the document's save loop or a driving program).

#include "cmd/ops/core/operate.h"
#include "db/geom/reg2d.h"

class CKOpSetVtRef : public CKOperate {
public:
    CKOpSetVtRef() { ckSetOverlayMode(1); }
    ~CKOpSetVtRef() override;

    const char* ckClassName() const override { return "CKOpSetVtRef"; }
    int ckGetSelBarState() override { return m_bHasFile ? 0 : 1; }
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    int ckOnStep() override;
    UINT ckGetCmdNameID() override { return 10067; }
    UINT ckGetModeNameID() override { return m_nCmdID == kSaveSelCmd ? 10105 : 10104; }
    UINT ckGetPopupMenuID() override { return 469; }
    UINT ckGetStepMessageID() override { return m_nPoint != 0 ? 10824 : 10701; }
    // The document's undo or redo; then the region again, or the end when nothing is left.
    void ckOnEditUndo() override;
    void ckOnEditRedo() override;
    void ckOnDrawOpe(CKDC& dc) override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    unsigned ckGetPmodeFlags() override { return m_nPoint != 0 ? 0 : 0x201; }
    // Value 100: as button 7.
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int, CCmdUI*) override {}
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange*) override {}

    // Button 7: save with the drawing's reference point as it is.
    void OnBarKeepRef();

    static constexpr int kSaveSelCmd = 1004;
    static constexpr int kSaveAsCmd = 57604;

    CKDReg2D m_reg{0.0, 0.0, 0.0, 0.0};
    int m_bKeepRef = 0;
    int m_bHasFile = 0;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;

private:
    // The region to save now: false when there is nothing to save.
    bool ckComputeRegion(bool atStart);
    void ckAfterUndoRedo();
};
