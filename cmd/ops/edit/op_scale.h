#pragma once
// The scale commands on the selection: by a typed factor about every clicked point (CKOpScale:
// 1042 copy, 1060 move), and by the ratio of a target length to a reference length, each typed
// or measured between two clicked points (CKOpScale2PLen: 1043, 1044 copy, 1061, 1062 move). A
// scaled copy is one undoable edit, a scaling move one undo step of type 7; both act in the
// source document only.

#include "cmd/ops/edit/op_move.h"

class CKOpScale : public CKOpMove {
public:
    explicit CKOpScale(int copy);
    const char* ckClassName() const override { return "CKOpScale"; }

    BOOL ckRestart(int flag) override;
    UINT ckGetModeNameID() override { return m_bCopy ? 10116 : 10131; }
    UINT ckGetPopupMenuID() override { return m_bCopy ? 472 : 471; }
    BOOL ckIsPmodeEnabled() override { return m_nPoint == 0 ? 1 : 0; }
    UINT ckGetStepMessageID() override { return 10701; }
    BOOL ckIsRubberDone(int arg) override;
    BOOL ckIsDragDraw() override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;
    void ckOnSelChanged() override;
    BOOL ckDrawMoveFrame(CKDC& dc) override;
    BOOL ckDrawMoveFrameSrc(CKDC& dc) override;
    int ckStepMove() override;
    int ckStepMoveSrc() override { return m_nPoint; }
    BOOL ckGetDragTrans(CKTrans& tr) override;

    void OnBarCopyToggle();
    void OnBarFactor();

    // ---- data ----
    double m_dFactor = 2.0;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;
};

class CKOpScale2PLen : public CKOpMove {
public:
    explicit CKOpScale2PLen(int copy);
    const char* ckClassName() const override { return "CKOpScale2PLen"; }

    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    int ckOnStep() override;
    UINT ckGetCmdNameID() override { return m_bCopy ? 10085 : 10086; }
    UINT ckGetModeNameID() override { return m_nCmdID == 1061 ? 10132 : 10117; }
    UINT ckGetPopupMenuID() override { return m_nCmdID == 1061 ? 471 : 472; }
    BOOL ckDrawOpe(CKDC& dc, int arg) override;
    BOOL ckIsPmodeEnabled() override { return 1; }
    UINT ckGetStepMessageID() override;
    void ckOnMovePoint(UINT flags) override;
    BOOL ckIsDragDraw() override;
    tagDVT2D* ckGetStepBasePointPtr() override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;
    BOOL ckGetDragTrans(CKTrans& tr) override;

    // The factor the preview shows with the pointer at cursor: 1 with the target fixed, else
    // the measured target over the reference length (1 while the pointer is on point 3).
    double ckPreviewFactor(const tagDVT2D& cursor) const;

    void OnBarCopyToggle();
    void OnBarLength(int which);
    void OnBarLengthCheck(int which);

    // ---- data ----
    double m_dRefLength = 0.0;
    double m_dTargetLength = 1.0;
    int m_bRefFix = 0;
    int m_bTargetFix = 0;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;
    // Inputs the last given point again as a click (a typed reference length at step 1 or 2).
    void ckRepeatPoint(int index);
};
