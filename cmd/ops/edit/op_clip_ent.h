#pragma once
// Partial erase (1020) and partial edit (1021): a stretch of one entity is marked by a start
// point, the entity and an end point; the erase removes it in one undo step, the edit cuts it
// out and offers the piece's radius (circle or arc piece) or radii and angle (ellipse piece) on
// the option bar and the curve pages. Ctrl-clicks on entities in the entity step mask them
// from the trace and unmask them.

#include "cmd/ops/core/operate.h"
#include "cmd/pages/sel_curve_cache.h"

#include <memory>

class CKOpClipEnt : public CKOperate, public CKSelCurveCache {
public:
    // erase: 1 partial erase, 0 partial edit.
    explicit CKOpClipEnt(int erase);
    ~CKOpClipEnt() override;
    const char* ckClassName() const override { return "CKOpClipEnt"; }

    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    BOOL ckRestart(int flag) override;
    BOOL ckReset(BOOL restart) override;
    int ckOnStep() override;
    int ckBackStep(int n) override;
    // "部分編集", mode "消去" or "編集"
    UINT ckGetCmdNameID() override { return 10081; }
    UINT ckGetModeNameID() override { return m_bErase ? 10273 : 10274; }
    UINT ckGetStepMessageID() override;
    BOOL ckIsPmodeEnabled() override { return (m_nPoint == 0 || m_nPoint == 2) ? 1 : 0; }
    unsigned ckGetPmodeFlags() override { return m_nPoint == 1 || m_nPoint == 3 ? 2 : 0x201; }
    BOOL ckIsUndoEnabled() override { return m_nPoint <= 1 ? 1 : 0; }
    BOOL ckIsDbUndoFree() override { return ckIsUndoEnabled(); }
    BOOL ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) override;
    // A quick second click (a Ctrl-click undoing a mask) counts as a click of its own.
    BOOL ckOnLButtonDblClk(UINT flags, int x, int y, CZilView* view) override {
        return ckOnLButtonDown(flags, x, y, view);
    }
    void ckClearNaviState() override;
    // As the selection commands: a click is taken without a navigation entity too (a Ctrl
    // guide would otherwise refuse the click on a masked entity).
    BOOL ckIsNaviTermOK() override { return 1; }
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    // In the edit step: the pages of the piece's kind and the common attribute page; its title.
    int ckGetPropSheetID(int* count, const int** pageIds, int* show) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* exchange) override;

    // The curve pages' values: of the cut piece by its kind.
    double* ckGetSelCircR(int force) override;
    double* ckGetSelOval2RA(int force) override;
    BOOL ckApplyEdit(int arg) override;

    // The cut piece (partial edit, step 3), or null; a piece that is gone drops the index.
    CZlEnt* ckGetTargetEnt();
    // Cuts the marked stretch out of the entity (the free tracks) as one undo step, the piece
    // left selected; 0 and no step when the tracks cut nothing.
    static int ckCutTrackedStretch(CZlEntGrp* grp);

    int m_bErase = 1;
    int m_nTarget = -1;
    CZlEnt* m_pTraced = nullptr;
    int m_nTraced = -1;
    tagDVT2D m_vtStart{0.0, 0.0};
    tagDVT2D m_vtOnEnt{0.0, 0.0};
    int m_bCtrl = 0;

protected:
    CZlEntGrp* ckCacheGroup() override { return ckThisEntGrp(); }
    void ckBuildMsgMap(CKOpMsgMap& map) override;

private:
    void endEdit();
    void OnBarRadius(int id);
    void OnBarAngle();
    std::unique_ptr<CKSelCurveCache> m_pOvalCache;
};
