#pragma once
// The measured-length change commands (1321 normal, 1322 split; 1325 and 1326 the same on an
// existing linear dimension): a distance measured as for a length parameter or taken from the
// picked dimension, the value it is to have, then influence regions whose points are moved at
// once by the change (one parent undo step per execution); no parameter is stored.

#include "cmd/ops/param/op_in_param.h"

class CKOpMrParamL : public CKOpInParamNm {
public:
    enum : int { kBarChxDir = 43, kBarValue = 31 };

    const char* ckClassName() const override { return "CKOpMrParamL"; }
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    // 0 normal, 1 split, 2 on an existing dimension, 3 split on an existing dimension.
    int ckKind() const override {
        return m_nCmdID == 1322 ? 1 : m_nCmdID == 1325 ? 2 : m_nCmdID == 1326 ? 3 : 0;
    }
    // Inputs before the value: the dimension pick, and the split base point for 1326.
    int ckPointCount() const override {
        return ckKind() == 2 ? 1 : ckKind() == 3 ? 2 : CKOpInParamNm::ckPointCount();
    }
    bool ckOnExisting() const { return ckKind() >= 2; }
    int ckOnStep() override;
    int ckBackStep(int n) override;
    // From the value step on the input is reset (nothing is committed).
    BOOL ckReset(BOOL restart) override;
    UINT ckGetCmdNameID() override { return 10023; }
    UINT ckGetModeNameID() override {
        static constexpr UINT kNames[] = {10233, 10234, 10237, 10238};
        return kNames[ckKind()];
    }
    unsigned ckGetPmodeFlags() override;
    // From the value step on 1321 and 1322 show the work dimension (selection colours) with
    // its measured value.
    void ckOnDrawOpe(CKDC& dc) override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    void ckOnMovePoint(UINT flags) override;
    // Button 8 takes the focus once points are highlighted, else button 7 while a fence waits.
    void ckOnSelClick() override;
    UINT ckGetPopupMenuID() override { return 463; }
    UINT ckGetEndMenuID() override;
    UINT ckGetStepMessageID() override;
    // Step 0 of 1325 and 1326: the linear dimension under the pointer is highlighted.
    void ckClearNaviState() override;
    // The bar shows the direction Control forces.
    void ckOnEffDirChanged() override;
    BOOL ckIsPmodeEnabled() override;
    BOOL ckIsRubberDone(int arg) override;
    BOOL ckIsUndoEnabled() override { return 1; }
    BOOL ckIsDbUndoFree() override { return 1; }
    void ckOnEditUndo() override;
    void ckOnInputTermpoint(int how) override;
    BOOL ckIsEnableTermpoint() override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    // Besides those of the length parameters: 113 and 114 (or a direct value at index 1) the
    // change direction; 102 executes.
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    int ckOptionIndex(int slot) const override { return slot == kOptDir ? 0 : 2; }
    bool ckHasDirection() const override { return !ckOnExisting(); }
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;
    int ckGetParamPntEnt() override { return -1; }

    // The value step: the measured value of the work dimension.
    double ckMeasured() const;
    // Moves the highlighted points by the change as one parent undo step.
    void ckExecuteChange();

    void OnBarValue();
    void OnBarChxDir();

    double m_dChange = 0.0;
    int m_nChxDir = 0;
    CZlExPppTblAr m_backup;
    // The picked existing dimension's index (-1 none).
    int m_iDim = -1;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;

private:
    // Step 0 of 1325 and 1326: the picked dimension's extension-line points become the work
    // dimension's; false when no such dimension is under the input.
    bool ckPickDimension();
    // Back to the first input: the highlighted points dropped, a picked dimension let go.
    void ckResetInput();
};

// The measured-radius change commands (1323 circle, arc or hole; 1324 fillet, executed at once;
// 1327 the radius of a picked radius or diameter dimension).
class CKOpMrParamR : public CKOpInParamR {
public:
    enum : int { kBarValue = 31 };
    static constexpr int kCmdZero = 105;

    const char* ckClassName() const override { return "CKOpMrParamR"; }
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    int ckOnStep() override;
    int ckBackStep(int n) override;
    // From the value step on the input is reset (nothing is committed).
    BOOL ckReset(BOOL restart) override;
    UINT ckGetCmdNameID() override { return 10023; }
    UINT ckGetModeNameID() override { return ckIsFillet() ? 10236 : ckOnDim() ? 10239 : 10235; }
    UINT ckGetPopupMenuID() override { return 463; }
    UINT ckGetEndMenuID() override;
    UINT ckGetStepMessageID() override;
    // From step 1 on 1323 and 1324 show the work dimension (selection colours) with "R" and
    // its measured radius.
    BOOL ckDrawOpe(CKDC& dc, int arg) override;
    void ckOnDrawOpe(CKDC& dc) override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    void ckOnMovePoint(UINT flags) override;
    void ckOnSelClick() override;
    void ckClearNaviState() override;
    BOOL ckIsUndoEnabled() override;
    BOOL ckIsDbUndoFree() override { return ckIsUndoEnabled(); }
    void ckOnEditUndo() override;
    void ckOnInputTermpoint(int how) override;
    BOOL ckIsEnableTermpoint() override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    // The influence mode takes a direct value at index 0 (1323 and 1327).
    int ckOptionIndex(int slot) const override { return slot == kOptMode && !ckIsFillet() ? 0 : -1; }
    int ckOnCmdParam(CKCmdPack* pack) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;
    int ckGetParamPntEnt() override { return -1; }

    double ckMeasured() const;
    // A change value the kind takes: a zero radius only squares a fillet's corner.
    bool ckValueAllowed(double v) const;
    void ckExecuteChange();
    void OnBarValue();
    // 1327: the radius is taken from a radius or diameter dimension.
    bool ckOnDim() const { return m_nCmdID == 1327; }

    double m_dChange = 100.0;
    CZlExPppTblAr m_backup;
    // The picked dimension's index (1327; -1 none).
    int m_iDim = -1;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;

private:
    // Step 0 of 1327: the picked dimension's centre and mark point become the work dimension's;
    // false when no such dimension is under the input.
    bool ckPickDimension();
    // Back to the pick: the highlighted points dropped, the picked dimension let go.
    void ckResetInput();
};
