#pragma once
// The clip command (1012): a boundary built with the selection base's track machinery (an open
// trace or a closed loop over existing entities) cuts the drawing's entities as one undoable
// edit. By its remembered mode it then leaves the pieces (0), erases them with the clip in one
// undo step (3), moves them (2) or places copies of the clipped pieces (1); modes 1 and 2 take
// a base point and any number of destinations, undo reaching back only to those placements.

#include "cmd/ops/core/op_select.h"
#include "db/geom/reg2d.h"

#include <memory>
#include <vector>

class CKTransPacket;
class CZlBase;
class CZlEnt;

class CKOpClip : public CKOpExSelK {
public:
    CKOpClip();
    // Deletes the temporary pieces.
    ~CKOpClip() override;
    const char* ckClassName() const override { return "CKOpClip"; }

    int ckOnStep() override;
    int ckBackStep(int n) override;
    UINT ckGetCmdNameID() override { return 10068; }
    UINT ckGetEndMenuID() override { return 401; }
    UINT ckGetPopupMenuID() override { return 456; }
    int ckGetCursorID() override;
    BOOL ckDrawOpe(CKDC& dc, int arg) override;
    BOOL ckIsPmodeEnabled() override;
    BOOL ckHasPoint() override;
    UINT ckGetStepMessageID() override;
    BOOL ckIsUndoEnabled() override;
    BOOL ckIsRedoEnabled() override { return CKOperate::ckIsUndoEnabled(); }
    BOOL ckIsDbUndoFree() override { return CKOperate::ckIsUndoEnabled(); }
    void ckOnEditUndo() override;
    void ckOnEditRedo() override;
    void ckOnMovePoint(UINT flags) override;
    // The drag drawing of the destination step: with the drag-drawing switch on, the pieces
    // (mode 1) or the selection (mode 2) are drawn where the click would place them.
    BOOL ckIsDragDraw() override;
    BOOL ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) override;
    void ckOnDrawCapture(CKDC& dc) override;
    void ckOnDrawOpe(CKDC& dc) override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    unsigned ckGetPmodeFlags() override;
    void ckOnInputTermpoint(int arg) override;
    BOOL ckIsEnableTermpoint() override;
    int ckGetSourceState() override;
    int ckGetSelBarState() override { return m_bLoop; }
    int ckOnCmdParam(CKCmdPack* pack) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* exchange) override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;
    int ckGetSelMethod() override;
    BOOL ckIsRemoveMode() override { return ckCurMethod() == 4 ? 1 : 0; }
    int ckGetRealVirtualFilter() override { return m_nFilter; }

    // The kind shown to the user: 0 open trace, 1 closed loop, 2 closed loop with its contour.
    int ckGetKind() const { return m_bLoop ? (m_bContour ? 2 : 1) : 0; }
    void ckSetKind(int kind);
    int ckCurMethod() const { return m_bLoop ? m_nLoopMethod : m_nFreeMethod; }
    // Runs the clip of the boundary; 1 when something was cut.
    int ckRunClip();
    // Places the pieces (mode 1) or moves the selection (mode 2) to the destination; 1 when the
    // drawing changed.
    int ckPlace(const tagDVT2D& dest);

    void OnBarKind();
    void OnBarMethod();
    void OnBarFilter();

    // ---- data ----
    int m_bLoop = 0;
    int m_bContour = 1;
    int m_nLoopMethod = 0;
    int m_nFreeMethod = 1;
    int m_nFilter = 0;
    // 0 cut, 1 place copies of the pieces, 2 move them, 3 erase them.
    int m_nMode = 0;
    int m_bStored = 1;
    std::vector<CZlEnt*> m_pieces;
    int m_nPlaced = 0;
    CKDReg2D m_regPlaced;
    // The shared move preview of the destination step, renewed on every pointer move.
    std::unique_ptr<CKTransPacket> m_pTransPacket;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;

private:
    void ckDeletePieces();
    // Renews the preview packet for the current point: a move from point 0 (mode 1) or from
    // point 1 (mode 2) at scale 1. 0 when there is nothing to show.
    int ckUpdateDragPacket();
    // The pieces copied into a work database of the drawing, made on first use, for the
    // preview packet to take them from.
    std::unique_ptr<CZlBase> m_pPieceBase;
    CKDReg2D ckPiecesRegion() const;
    // Back to the boundary selection.
    void ckResetClip();
};
