#pragma once
// The two-point reference fit (1032 copy, 1052 move, 1202 and 1212 their symbol forms): a
// reference axis of two points given in the source document lands on a target axis of two
// points, its first point on the target's first point and turned by the angle between the two
// axes (or by a typed angle), optionally mirrored first. The target axis may be given in
// another open drawing, into which the selection is then moved or copied.

#include "cmd/ops/edit/op_move.h"

class CKOpFree : public CKOpMove {
public:
    // Resets the shared fit angle to 45 degrees and clears its fixed flag.
    CKOpFree(int copy, int symbol);
    const char* ckClassName() const override { return "CKOpFree"; }

    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    UINT ckGetCmdNameID() override;
    UINT ckGetModeNameID() override;
    UINT ckGetPopupMenuID() override;
    UINT ckGetStepMessageID() override;
    BOOL ckIsSymbolMode() override { return (m_nCmdID == 1202 || m_nCmdID == 1212) ? 1 : 0; }
    void ckOnMovePoint(UINT flags) override;
    BOOL ckIsDragDraw() override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    int ckGetSourceState() override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;
    BOOL ckDrawMoveFrame(CKDC& dc) override;
    BOOL ckDrawMoveFrameSrc(CKDC& dc) override;
    int ckStepMove() override;
    int ckStepMoveSrc() override;
    int ckBackStepMove(int n) override;
    int ckBackStepMoveSrc(int n) override;
    BOOL ckGetDragTrans(CKTrans& tr) override;
    int ckGetDragFlags() override { return ckIsSymbolMode() ? 2 : 0; }
    // Point queries into the caller's record: kind 9 the reference axis (points 0 and 1, from
    // the source drawing's command), kinds 10 and 11 the second target point (point 3); all
    // but 9 then go on to the framework.
    void ckInputPointAt(int kind, const tagDVT2D* point) override;

    // The turn of the fit in radians: the fixed angle, else the angle between the reference
    // axis and point 2 -> target.
    double ckFitAngle(const tagDVT2D& target) const;
    // The cursor pinned to the fixed angle: point 2 plus the reference axis turned by it.
    void ckApplyFixedAngle(tagDVT2D& p) const;
    // The frame corners mirrored by the mirror mode about point 0, moved by to - point 0 and
    // turned about to by the angle.
    void ckFitCorners(const tagDVT2D& to, double angle, tagDVT2D out[4]) const;

    void OnBarCopyToggle();
    void OnBarAngle();
    void OnBarAngleCheck();

    // ---- data ----
    int m_bSuspended = 0;
    // The symbol commands shift the frame and the overlay region by the reference axis once
    // per run, after the axis is given.
    int m_bFrameShifted = 0;
    int m_bRegShifted = 0;
    // Shared by every instance: the typed fit angle (degrees) and whether it is fixed.
    static double s_dFitAngle;
    static int s_bFitAngleFix;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;

private:
    // Runs the fit with point 3 given (source document); 1 when the drawing changed.
    int ckDoFit();
    // After a fit: back to step 0, the frame taken again, old and new regions redrawn.
    void ckCompleteFit(const CKDReg2D& oldFrame);
    // The preview shape of the step: the construction line, and the corners when shown.
    BOOL ckPreviewShape(int step, tagDVT2D line[2], tagDVT2D corners[4], BOOL* withCorners, BOOL* withRect);
    CKOpFree* ckSourceFree();
};
