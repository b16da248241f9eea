#pragma once
// The mirror commands on the selection: about a horizontal (1033 copy, 1053 move) or vertical
// (1034, 1054) axis through one clicked point, about an axis of two points or of a point and a
// typed angle (1035, 1055), and about a picked line (1048, 1049). Each mirror is one undoable
// edit; the command then waits for the next axis for the same selection. Source document only.

#include "cmd/ops/edit/op_move.h"

class CKOpMirror : public CKOpMove {
public:
    explicit CKOpMirror(int copy);
    const char* ckClassName() const override { return "CKOpMirror"; }

    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    int ckOnStep() override;
    UINT ckGetModeNameID() override;
    UINT ckGetPopupMenuID() override;
    UINT ckGetStepMessageID() override;
    void ckOnMovePoint(UINT flags) override;
    BOOL ckIsDragDraw() override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    unsigned ckGetPmodeFlags() override;
    void ckClearNaviState() override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;
    BOOL ckDrawMoveFrame(CKDC& dc) override;
    void ckResetMove() override;
    BOOL ckGetDragTrans(CKTrans& tr) override;
    int ckGetSourceState() override { return 0; }

    // Mirrors (or copies mirrored) the selection about the axis point 0 - point 1 (with a fixed
    // angle: through point 0 at the axis angle); 1 when the drawing changed.
    int ckDoMirror();
    // The second point of the axis the preview shows with the pointer at cursor.
    tagDVT2D ckAxisEnd(const tagDVT2D& cursor) const;

    void OnBarAngle();
    void OnBarAngleCheck();

    // ---- data ----
    double m_dAxisAngle = 45.0;
    int m_bAngleFix = 0;
    int m_bLinePick = 0;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;

private:
    // The preview's axis line, mirrored corners and frame; FALSE when there is none.
    BOOL ckPreviewShape(tagDVT2D axis[2], tagDVT2D corners[4], BOOL* zeroAxis);
};
