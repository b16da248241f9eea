#pragma once
// The influence-point change command (1338): a parametric dimension is picked, its influence
// points are highlighted, points are added or released with the parameter-point selection
// (window or fence; for a fillet radius, further entities picked), and confirming writes the new
// set to the entities as one undo step.

#include "cmd/ops/core/op_select.h"

#include <vector>

class CZlParamEnt;

class CKOpChxParamPt : public CKOpExSelK {
public:
    static constexpr int kCmdId = 1338;
    enum : int { kBarEndSel = 7, kBarConfirm = 8, kBarMode = 42 };

    CKOpChxParamPt() = default;
    ~CKOpChxParamPt() override;

    const char* ckClassName() const override { return "CKOpChxParamPt"; }
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    // The parametric dimensions are drawn anew (they answer picks by their drawn figure).
    BOOL ckRestart(int flag) override;
    int ckOnStep() override;
    int ckBackStep(int n) override;
    BOOL ckReset(BOOL restart) override;
    UINT ckGetCmdNameID() override { return 10024; }
    UINT ckGetModeNameID() override { return 10257; }
    UINT ckGetPopupMenuID() override { return 462; }
    // Step 1: end the region while a fence is pending, else confirm and finish.
    UINT ckGetEndMenuID() override { return m_nPoint >= 1 ? (ckHasFencePoints() ? 407u : 408u) : 0u; }
    UINT ckGetStepMessageID() override;
    BOOL ckIsPmodeEnabled() override { return 0; }
    BOOL ckDrawOpe(CKDC& dc, int arg) override;
    int ckGetCursorID() override;
    unsigned ckGetPmodeFlags() override;
    void ckOnDrawOpe(CKDC& dc) override;
    void ckOnDrawCapture(CKDC& dc) override;
    void ckClearNaviState() override;
    BOOL ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) override;
    // In step 1 a plain click on an entity selects that entity's points.
    BOOL ckOnLButtonUp(UINT flags, int x, int y, CZilView* view) override;
    void ckOnInputTermpoint(int how) override;
    BOOL ckIsEnableTermpoint() override { return m_nPoint >= 1 ? 1 : 0; }
    int ckGetUndoStepLimit() override { return 1; }
    BOOL ckIsUndoEnabled() override { return m_nPoint == 0 ? 1 : 0; }
    int ckOnCmdParam(CKCmdPack* pack) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;

    // The parameter-point selection of the selection base.
    int ckGetSelMethod() override { return 11; }
    BOOL ckIsRemoveMode() override { return m_nInfMode == 2 ? 1 : 0; }
    BOOL ckIsParamPntSel() override { return 1; }
    int ckGetParamPntEnt() override { return m_iDim; }
    int ckGetParamPntKind() override { return m_nKind; }

    // Writes the highlighted points as the dimension's influence points (one undo step) when
    // something changed, else drops the highlight; back to the pick.
    void ckCommit();
    bool ckIsFillet() const { return m_nKind == 5; }

    int m_iDim = -1;
    int m_nKind = 0;
    int m_nInfMode = 0;
    int m_bChanged = 0;
    // The entity of a plain click in step 1 (-1 none).
    int m_iPick = -1;
    int m_iFillet1 = -1;
    int m_iFillet2 = -1;
    tagDVT2D m_vtFilletHit{0.0, 0.0};

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;

private:
    CZlParamEnt* ckDim() const;
};
