#pragma once
// Drawing placement (1001 append, 1002 picture-file reference, 1622 work database from
// automation): a file chosen in the dialog, then any number of placements at picked points,
// the file's base point carried to the point under the bar's scale and angle. Runs on the
// move base, whose cross-document machinery lets a placement go into another drawing.

#include "cmd/ops/edit/op_move.h"
#include "db/core/ent_attr.h"
#include "db/core/prop.h"

#include <QString>

class CZlBase;
class CZlRefEnt;

class CKOpAddFile : public CKOpMove {
public:
    CKOpAddFile();
    // Deletes the work database when it holds one.
    ~CKOpAddFile() override;
    const char* ckClassName() const override { return "CKOpAddFile"; }

    // ---- operations of the framework and the move base ----
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    BOOL ckEndOperate(CKOperate* next) override;
    BOOL ckRestart(int keep) override;
    BOOL ckReset(BOOL restart) override;
    UINT ckGetCmdNameID() override;
    UINT ckGetModeNameID() override;
    UINT ckGetPopupMenuID() override;
    _CZlEntAttr* ckGetEntAttr(int kind) override;
    BOOL ckDrawOpe(CKDC& dc, int arg) override;
    BOOL ckIsPmodeEnabled() override;
    UINT ckGetStepMessageID() override;
    BOOL ckIsSelEditOp() override { return 0; }
    BOOL ckIsRubberDone(int arg) override;
    void ckOnDefChange(int arg) override;
    int ckGetUndoMode() override { return 0; }
    BOOL ckIsUndoEnabled() override;
    void ckOnEditUndo() override { CKOperate::ckOnEditUndo(); }
    BOOL ckIsDbUndoFree() override { return ckIsUndoEnabled(); }
    void ckOnKeyDown(UINT key, BOOL down, CZilView* view, UINT modifiers) override;
    BOOL ckIsDragDraw() override;
    // While drag drawing: the frame and the work database's entities at the cursor.
    void ckOnDrawOpe(CKDC& dc) override;
    tagDVT2D* ckGetStepBasePointPtr() override { return nullptr; }
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    // No point snapping at the file step.
    unsigned ckGetPmodeFlags() override { return ckGetSourceAddStep() != 0 ? 0x201u : 0u; }
    int ckGetSourceState() override;
    void ckChxAllOpeDocSrc(CZilDoc* doc) override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;
    void ckOnSelChanged() override {}
    // The step machine in the source document and in another one, and the back step.
    int ckStepMove() override;
    int ckStepMoveSrc() override;
    int ckBackStepMove(int n) override;
    int ckBackStepMoveSrc(int n) override { return ckBackStepMove(n); }
    BOOL ckGetDragTrans(CKTrans& tr) override;
    CZlBase* ckGetDragSrcBase() override;
    int ckGetDragFlags() override { return 0; }

    // ---- new operations ----
    // The file dialog and the head of the chosen file; FALSE when nothing usable was chosen.
    virtual BOOL ckSelectFile();
    // After a file was chosen (the symbol placement prepares its entity here).
    virtual void ckOnFileSelected() {}
    // The new base point of the base-point change placement.
    virtual BOOL ckSetNewBasePoint(const tagDVT2D& point) {
        (void)point;
        return 0;
    }
    // Whether a chosen file may be placed: a native data file must be newer than revision 10
    // (one whose revision text maps to no number cannot be placed); other kinds may.
    static BOOL s_ckIsPlaceableRevision(const QString& path);
    // One placement at the point; FALSE ends the command.
    virtual BOOL ckPlaceAt(const tagDVT2D& point);
    // Erases the preview.
    void ckClearPreview();
    // The four preview corners for the cursor point, from the source command's state.
    void ckCalcPreviewCorners(const tagDVT2D& cursor, tagDVT2D corners[4]);
    // The source command of this family (this one in the source document).
    CKOpAddFile* ckGetSourceAdd();
    int ckGetSourceAddStep();

    // Handlers of the bar.
    void ckOnBarScale();
    void ckOnBarAngle();
    void ckOnBarLayerCompress();

    // ---- data (the move base's m_dScale is the placement scale) ----
    _CZlEntAttr m_attrEnt;
    QString m_strPath;
    CZlProp m_prop;
    tagDVT2D m_vtBase{0.0, 0.0};
    int m_bLayerCompress = 0;
    double m_dAngle = 0.0;
    double m_dSin = 0.0;
    double m_dCos = 1.0;
    int m_bMirrorX = 0;
    int m_bMirrorY = 0;
    int m_bContinuous = 1;
    int m_bNewBase = 0;
    double m_dFileScale = 1.0;
    CZlBase* m_pWorkBase = nullptr;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;
    // The step machine shared by both documents.
    int ckOnMoveStep();
    // The append of the chosen file (1001) and the reference to it (1002).
    BOOL ckPlaceAppend(const tagDVT2D& move);
    BOOL ckPlaceReference(const tagDVT2D& point);
    // Adds the reference entity (owned from now on) at the point as one undo step: the bar's
    // attributes with a solid line, angle, scale, the stored path with its file time, the
    // file's properties and the preview frame.
    BOOL ckAddReference(CZlRefEnt* ref, const tagDVT2D& point, const QString& stored);
    // 1622 and 1623: the work database handed over by automation is placed.
    BOOL ckIsWorkDBCmd() const { return (m_nCmdID == 1622 || m_nCmdID == 1623) ? 1 : 0; }
    BOOL ckPlaceWorkBase(const tagDVT2D& point);
    void ckComputeSinCos();
};
