#pragma once
// The chamfer dimension command (1261): the chamfer's straight edge picked (inside blocks
// too), the dimension line along the edge's normal, the display point on that normal, and a
// press at the display point that places the value there or, dragged away, draws a free
// leader from it.
//
// Steps: 0 edge, 1 dimension line, 2 display position, 3 the press waiting for a move or the
// release; from 4 the base's placement steps.

#include "cmd/ops/dim/op_dim.h"
#include "db/text/dimc.h"

class CKOpDimCut : public CKOpDim {
public:
    enum : int { kSteps = 4, kStepPress = 3 };
    // Navigation state of a line under the cursor at the edge pick.
    static constexpr UINT kNaviTouched = 256;

    CKOpDimCut();
    ~CKOpDimCut() override;

    const char* ckClassName() const override { return "CKOpDimCut"; }
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    int ckOnStep() override;
    int ckBackStep(int n) override;
    BOOL ckIsPmodeEnabled() override;
    UINT ckGetStepMessageID() override;
    int ckGetCursorID() override;
    void ckOnLUpPoint(UINT flags) override;
    void ckOnMovePoint(UINT flags) override;
    void ckOnDrawOpe(CKDC& dc) override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    unsigned ckGetPmodeFlags() override;
    void ckClearNaviState() override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    int ckGetMeasureStepCount() override { return kSteps; }
    BOOL ckIsMeasured() override { return m_nPoint >= 1 ? 1 : 0; }
    BOOL ckUpdateWorkDim() override;
    int ckCreateDim() override;
    double ckGetMeasuredValue() override;
    void ckOnMeasureTargetChanged() override;

    // The kind code of the measuring target: 21 depth and angle, 14 depth.
    int ckTargetKind() const { return m_nMeasureTarget == 1 ? 21 : 14; }
    // The smaller side of the value box (the drag threshold).
    double ckDragThreshold() const;

    // ---- data ----
    CZlDimc m_dimc;
    // The edge P1-P2 and its middle M; the normal segment A-B; the display point D.
    tagDVT2D m_vtP1{0.0, 0.0};
    tagDVT2D m_vtP2{0.0, 0.0};
    tagDVT2D m_vtM{0.0, 0.0};
    tagDVT2D m_vtA{0.0, 0.0};
    tagDVT2D m_vtB{0.0, 0.0};
    tagDVT2D m_vtD{0.0, 0.0};
    // -1 D before A, 1 beyond B, 0 between.
    int m_nExtSide = 0;
    // The leader's start (on the edge, or its nearer end) and its foot.
    tagDVT2D m_vtLeadStart{0.0, 0.0};
    tagDVT2D m_vtLeadFoot{0.0, 0.0};
    // The cursor of the measuring steps.
    tagDVT2D m_vtCur{0.0, 0.0};

private:
    int ckPickEdge(const tagDVT2D& p);
    // Hands the display point to the base's placement (value position not normal).
    int ckStartPlacement();
    void ckBackToPick();
};
