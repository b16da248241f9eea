#pragma once
// Parametric file placement (1336 a parametric drawing, 1337 a parametric symbol): a file with
// parameters is chosen, scale, angle, mirrors and an optional parameter table are set, the
// file is executed in a parameter document of its own, and the executed drawing is placed at
// each click. Steps: 0 the file, 1 the options, 2 the parameter document open (this drawing
// takes no other command meanwhile), 3 the placement.

#include "cmd/ops/edit/op_move.h"
#include "db/core/prop.h"

#include <QString>
#include <QStringList>

#include <memory>

class CZlBase;

class CKOpAddPaFile : public CKOpMove {
public:
    enum : int { kStepFile = 0, kStepOptions = 1, kStepParamDoc = 2, kStepPlace = 3 };

    CKOpAddPaFile();
    // Deletes the rows and the executed drawing it holds.
    ~CKOpAddPaFile() override;
    const char* ckClassName() const override { return "CKOpAddPaFile"; }

    // ---- operations of the framework and the move base ----
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    BOOL ckEndOperate(CKOperate* next) override;
    BOOL ckRestart(int keep) override;
    UINT ckGetCmdNameID() override { return 10024; }
    UINT ckGetModeNameID() override { return m_nCmdID == 1337 ? 10259 : 10258; }
    UINT ckGetPopupMenuID() override;
    BOOL ckDrawOpe(CKDC& dc, int arg) override;
    BOOL ckIsPmodeEnabled() override { return ckGetSourcePaStep() == kStepPlace ? 1 : 0; }
    UINT ckGetStepMessageID() override;
    BOOL ckIsSelEditOp() override { return 0; }
    BOOL ckIsRubberDone(int arg) override;
    BOOL ckIsUndoEnabled() override { return ckGetSourcePaStep() == kStepPlace ? 0 : 1; }
    BOOL ckIsDbUndoFree() override { return ckIsUndoEnabled(); }
    void ckOnAbortChildDoc() override;
    void ckOnFinishChildDoc() override;
    // While the parameter document is open no other command starts in this drawing.
    BOOL ckIsCmdLocked() override { return ckGetSourcePaStep() == kStepParamDoc ? 1 : 0; }
    // The executed entities are not dragged: the preview is their rectangle.
    BOOL ckIsDragDraw() override { return 0; }
    tagDVT2D* ckGetStepBasePointPtr() override { return nullptr; }
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    unsigned ckGetPmodeFlags() override { return ckGetSourcePaStep() == kStepPlace ? 0x201u : 0u; }
    int ckGetSourceState() override { return m_nPoint == kStepPlace ? 1 : 0; }
    void ckChxAllOpeDocSrc(CZilDoc* doc) override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;
    void ckOnSelChanged() override {}
    int ckStepMove() override { return ckOnMoveStep(); }
    int ckStepMoveSrc() override;
    int ckBackStepMove(int n) override;
    int ckBackStepMoveSrc(int n) override;
    CZlBase* ckGetDragSrcBase() override;
    int ckGetDragFlags() override { return 0; }

    // The source command of this family (this one in the source document) and its step.
    CKOpAddPaFile* ckGetSourcePa();
    int ckGetSourcePaStep();
    // The preview rectangle for the cursor point, from the source command's state.
    void ckCalcPreviewRect(const tagDVT2D& cursor, tagDVT2D& p1, tagDVT2D& p2);

    // Handlers of the bar.
    void ckOnBarSymbMode();
    void ckOnBarScale();
    void ckOnBarAngle();
    void ckOnBarLayerCompress();
    void ckOnBarMirrorX();
    void ckOnBarMirrorY();
    void ckOnBarUseTable();
    void ckOnBarFixTable();
    void ckOnBarParamDlg();

    // ---- data (the move base's m_dScale is the execution's scale, its m_regFrame the extent) ----
    QString m_strPath;
    QString m_strFileName;
    CZlProp m_prop;
    tagDVT2D m_vtBase{0.0, 0.0};
    double m_dAngle = 0.0;
    int m_bMirrorX = 0;
    int m_bMirrorY = 0;
    int m_bLayerCompress = 0;
    int m_bUseParamTable = 0;
    int m_bFixParamTable = 0;
    int m_nSymbMode = 1;
    // The parameter table: read by the parametric execution.
    std::unique_ptr<QStringList> m_pParamRows;
    // The parameter document: set when it opens (and by the parametric execution there).
    CZilDoc* m_pChildDoc = nullptr;
    // The executed drawing and its length unit, handed over by the parametric execution
    // before it finishes the parameter document.
    std::unique_ptr<CZlBase> m_pWorkBase;
    double m_dUnit = 1.0;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;
    int ckOnMoveStep();
    int ckOnMoveBack(int n);

private:
    int ckStepFile();
    int ckStepOpenParamDoc();
    BOOL ckPlaceAt(const tagDVT2D& point);
    // The step trigger, which reopens the file dialog at step 0.
    void ckPostStepTrigger();
    // Takes the source command's state when this one runs in another document.
    void ckTakeSource();
    // The check box read into the field, copied to the source command; whether it was read.
    BOOL ckReadCheckToSource(int id, int CKOpAddPaFile::*field);
};
