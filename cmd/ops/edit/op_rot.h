#pragma once
// The rotation commands on the selection: about a centre by the direction of a point or a typed
// angle (CKOpRot: 1036, 1037, 1056, 1057 and the symbol forms 1203, 1213), from an absolute
// reference direction to an absolute target direction (CKOpRot2A: 1038, 1058), and by the angle
// three points enclose plus a typed angle (CKOpRot2PA: 1039, 1059). Each rotation, or rotated
// copy, is one undoable edit; they act in the source document only.

#include "cmd/ops/edit/op_move.h"

// The counter-clockwise angle at centre from the direction of from to that of to, in degrees
// [0, 360); 0 when either point lies on the centre.
double kRotAngleOf3P(const tagDVT2D& centre, const tagDVT2D& from, const tagDVT2D& to);
// The direction from a to b in degrees [0, 360); 0 for points closer than 1e-12.
double kRotDirDegrees(const tagDVT2D& a, const tagDVT2D& b);

class CKOpRot : public CKOpMove {
public:
    // dirMode 1: centre and a direction point (every command); 0: centre, a reference point
    // and a target point.
    CKOpRot(int copy, int symbol, int dirMode);
    const char* ckClassName() const override { return "CKOpRot"; }

    UINT ckGetModeNameID() override { return m_bCopy ? 10115 : 10130; }
    UINT ckGetPopupMenuID() override { return m_nCmdID == 1036 ? 472 : 471; }
    UINT ckGetStepMessageID() override;
    BOOL ckIsRubberDone(int arg) override;
    BOOL ckIsSymbolMode() override { return m_bSymbol ? 1 : 0; }
    void ckOnMovePoint(UINT flags) override;
    BOOL ckIsDragDraw() override;
    tagDVT2D* ckGetStepBasePointPtr() override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    int ckGetSourceState() override { return 0; }
    int ckOnCmdParam(CKCmdPack* pack) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;
    BOOL ckDrawMoveFrame(CKDC& dc) override;
    BOOL ckDrawMoveFrameSrc(CKDC& dc) override;
    int ckStepMove() override;
    int ckStepMoveSrc() override { return m_nPoint; }
    BOOL ckGetDragTrans(CKTrans& tr) override;

    // Rotates (or copies rotated) the selection about centre; one undoable edit, the changed
    // region redrawn. 0 when the edit failed (nothing changed).
    int ckDoRotate(const tagDVT2D& centre, double sin, double cos);
    // The rotation of the current step: the fixed angle, else the direction to the pointer (the
    // three-point angle in the reference form).
    void ckGetSinCos(const tagDVT2D& cursor, double* sin, double* cos);

    // Handlers of the bar.
    void OnBarCopyToggle();
    void OnBarAngle();
    void OnBarAngleCheck();

    // ---- data ----
    double m_dAngle = 45.0; // degrees
    int m_bAngleFix = 0;
    int m_nDirMode;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;
    // The step of the typed angle: 1 with a direction point, 2 in the reference form.
    int ckAngleStep() const { return m_nDirMode ? 1 : 2; }
};

class CKOpRot2A : public CKOpMove {
public:
    explicit CKOpRot2A(int copy);
    const char* ckClassName() const override { return "CKOpRot2A"; }

    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    int ckOnStep() override;
    UINT ckGetModeNameID() override;
    UINT ckGetPopupMenuID() override;
    BOOL ckDrawOpe(CKDC& dc, int arg) override;
    UINT ckGetStepMessageID() override;
    void ckOnMovePoint(UINT flags) override;
    BOOL ckIsDragDraw() override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override { (void)region; return 0; }
    int ckOnCmdParam(CKCmdPack* pack) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;
    BOOL ckGetDragTrans(CKTrans& tr) override;

    // The rotation in radians from the reference to the target direction, the target point
    // being target.
    double ckGetTurn(const tagDVT2D& target) const;

    void OnBarCopyToggle();
    void OnBarAngle(int which);
    void OnBarAngleCheck(int which);

    // ---- data ----
    double m_dRefAngle = 0.0;    // degrees
    double m_dTargetAngle = 0.0; // degrees
    int m_bRefFix = 0;
    int m_bTargetFix = 0;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;
};

class CKOpRot2PA : public CKOpMove {
public:
    explicit CKOpRot2PA(int copy);
    const char* ckClassName() const override { return "CKOpRot2PA"; }

    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    int ckOnStep() override;
    UINT ckGetModeNameID() override;
    UINT ckGetPopupMenuID() override;
    BOOL ckDrawOpe(CKDC& dc, int arg) override;
    UINT ckGetStepMessageID() override;
    void ckOnMovePoint(UINT flags) override;
    BOOL ckIsDragDraw() override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override { (void)region; return 0; }
    unsigned ckGetPmodeFlags() override { return m_nPoint == 3 ? 0u : 513u; }
    int ckOnCmdParam(CKCmdPack* pack) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;
    BOOL ckGetDragTrans(CKTrans& tr) override;

    // The rotation in radians: the three-point angle with target as the second point, plus the
    // added angle when it is entered.
    double ckGetTurn(const tagDVT2D& target) const;

    void OnBarCopyToggle();
    void OnBarAngle();
    void OnBarAngleCheck();

    // ---- data ----
    double m_dAddAngle = 0.0; // degrees
    int m_bAngleSet = 0;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;
};
