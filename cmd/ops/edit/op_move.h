#pragma once
// The move and copy command (1031 copy, 1051 move, 1201 and 1211 their symbol forms) and the
// base of every transform command that works on the selection: a base point, then any number
// of destinations, each one undoable edit. The same command runs in every open document; the
// one holding the selection is the source, and a destination clicked in another drawing moves
// or copies the source's selection into it.

#include "cmd/ops/core/op_select.h"
#include "db/geom/reg2d.h"
#include "db/geom/trans_packet.h"

#include <memory>

class CKDC;
class CKTrans;

class CKOpMove : public CKOpSeledEdit {
public:
    // copy: 1 copies, 0 moves; symbol: 1 moves symbols with their members by a plain vector.
    CKOpMove(int copy, int symbol);
    // Clears the drag-drawing switch.
    ~CKOpMove() override;
    const char* ckClassName() const override { return "CKOpMove"; }

    // ---- operations of CKOperate and CKOpSeledEdit, in slot order ----
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    int ckOnStep() override;
    int ckBackStep(int n) override;
    UINT ckGetCmdNameID() override;
    UINT ckGetModeNameID() override;
    UINT ckGetPopupMenuID() override;
    int ckGetCursorID() override;
    BOOL ckDrawOpe(CKDC& dc, int arg) override;
    BOOL ckIsPmodeEnabled() override;
    BOOL ckHasPoint() override;
    UINT ckGetStepMessageID() override;
    int ckGetUndoMode() override { return 2; }
    BOOL ckIsSymbolMode() override { return m_bSymbol ? 1 : 0; }
    void ckOnMovePoint(UINT flags) override;
    BOOL ckIsDragDraw() override;
    void ckOnDrawCapture(CKDC& dc) override;
    void ckOnDrawOpe(CKDC& dc) override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    int ckGetSourceState() override;
    void ckChxAllOpeDocSrc(CZilDoc* doc) override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;
    void ckOnSelChanged() override;

    // ---- new operations, in slot order ----
    // The preview frame: the selection's region under scale, mirror, rotation and the move
    // from point 0 to the current point; the Src form takes the values of the source command.
    virtual BOOL ckDrawMoveFrame(CKDC& dc);
    virtual BOOL ckDrawMoveFrameSrc(CKDC& dc);
    // A click in the source document (base point or destination) and in another document.
    virtual int ckStepMove();
    virtual int ckStepMoveSrc();
    // The back step in the source document and in another document; below 0 ends.
    virtual int ckBackStepMove(int n);
    virtual int ckBackStepMoveSrc(int n);
    // Clears the preview and backs out of every step.
    virtual void ckResetMove();
    // The transform of the drag drawing; FALSE when there is none.
    virtual BOOL ckGetDragTrans(CKTrans& tr);
    // The database the dragged entities come from (null: the source document's).
    virtual CZlBase* ckGetDragSrcBase() { return nullptr; }
    // Flags of the drag drawing: 2 for the symbol commands.
    virtual int ckGetDragFlags() { return m_bSymbol ? 2 : 0; }

    // ---- services of the family ----
    // The source command as a move command (this one in the source document); null when the
    // source runs no command of this family.
    CKOpMove* ckGetSourceMove();
    // The point with the fixed coordinates applied.
    void ckApplyFix(tagDVT2D& point) const;
    // The frame region from the selection (for the symbol commands trimmed to the symbols'
    // contents); FALSE when nothing is selected.
    BOOL ckCalcFrameReg();
    // The four corners of the frame under the command's scale, mirror, rotation and move.
    void ckGetFrameCorners(tagDVT2D corners[4]);
    // The rotation of the preview and the edit in radians (count times step).
    double ckGetRotAngle() const;
    // Takes scale, rotation, mirror, fixes and point 0 (with frame: also the frame region)
    // from the source command.
    void ckCopyFromSource(BOOL frame);
    // Collects the overlay and repaints it (nothing while drag drawing).
    void ckRedrawMoveOpe();
    // The source command has its base point.
    BOOL ckSourceHasBase();

    // Handlers of the bar.
    void OnBarCopyMode();
    void OnBarScale();
    void OnUpdateBarScale(CCmdUI* cmdUI);
    void OnBarCoordMode(UINT id);
    void OnUpdateBarCoordMode(CCmdUI* cmdUI);
    void OnBarFixX();
    void OnBarFixXCmd();
    void OnBarFixY();
    void OnBarFixYCmd();
    void OnBarRotStep();
    void OnBarRotCheck();
    void OnBarMirror();
    void OnUpdateBarMirror(CCmdUI* cmdUI);

    // ---- data ----
    std::unique_ptr<CKTransPacket> m_pTransPacket;
    int m_bCopy;
    int m_bSymbol;
    CKDReg2D m_regFrame;
    double m_dScale = 1.0;
    double m_dFixX = 0.0;
    double m_dFixY = 0.0;
    int m_bFixX = 0;
    int m_bFixY = 0;
    int m_nCoordMode = 0;
    double m_dRotStep = 0.0;
    int m_nRotCount = 0;
    // 0 none, 1 about the vertical line through the base point, 2 both, 3 about the
    // horizontal line.
    int m_nMirror = 0;
    // -1 untested, 1 no reference symbol or picture selected, 0 one is.
    int m_nRefTest = -1;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;
    tagDVT2D& pt(int i) { return m_pvtPoint[i]; }
    // The fix and the point exchanged by one of the X/Y parts.
    void ckOnBarFix(int axis, BOOL onlyWhenFixed);
};
