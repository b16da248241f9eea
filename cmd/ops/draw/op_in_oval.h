#pragma once
// The ellipse commands (1141 centre, 1145 three points) and the elliptic-arc commands (1151,
// 1155): the ellipse from clicks or from locked values of the option bar (radius 1, rotation
// and the second size as radius 2, projection angle or flattening ratio), touching an entity
// on request; the arc commands then take the start and end on the ellipse.

#include "cmd/ops/core/operate.h"
#include "db/core/earc.h"
#include "db/core/oval.h"

class CZlEnt;

// The arc's start becomes the point of the ellipse nearest to pts[0], its end the one nearest
// to pts[1] (counter-clockwise); false when a projection fails or the ends lie within 1e-3.
bool kSetEarcEndsByPrj(CZlOval& oval, CZlEarc& arc, const tagDVT2D* pts);

class CKOpInOval : public CKOperate {
public:
    explicit CKOpInOval(int threePoint);
    ~CKOpInOval() override;

    const char* ckClassName() const override { return "CKOpInOval"; }
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    BOOL ckRestart(int flag) override;
    int ckOnStep() override;
    int ckBackStep(int n) override;
    UINT ckGetCmdNameID() override { return 10004; }
    UINT ckGetPopupMenuID() override { return 461; }
    _CZlEntAttr* ckGetEntAttr(int kind) override;
    UINT ckGetStepMessageID() override;
    void ckOnDefChange(int arg) override;
    BOOL ckIsDbUndoFree() override { return ckIsUndoEnabled(); }
    void ckOnMovePoint(UINT flags) override;
    tagDVT2D* ckGetStepBasePointPtr() override;
    void ckOnDrawOpe(CKDC& dc) override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    unsigned ckGetPmodeFlags() override;
    void ckClearNaviState() override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;

    virtual int ckGetInputCount() { return 3; }
    // The entity shown at the pointer (the work ellipse while it is defined), or null.
    virtual CZlEnt* ckGetPreviewEnt();
    // The ellipse is complete: 1 when the command starts over.
    virtual int ckOnOvalDone();

    // Tangent input applies to the current step.
    BOOL ckIsTangentInput();
    // The centre mode's calculation for the input point; 0 nothing, 1 taken, 2 taken and the
    // vertex step skipped, 10 the ellipse is fixed.
    int ckCalcCentreOval(CZlEnt* ent, int follow);
    int ckCalcThreePointOval(CZlEnt* ent);
    // The ellipse touching ent near pick, the locked radius kept; 10 or 0.
    int ckCalcTangentOval(CZlEnt* ent, const tagDVT2D& pick);
    // Projection angle and ratio from the radii (unless locked); the minor box rewritten.
    void ckUpdateDerived();
    void ckSetLockR1(int lock, double value);
    void ckSetLockR2(int lock, double value);
    void ckSetLockProj(int lock, double value);
    void ckSetLockRatio(int lock, double value);
    void ckSetLockRot(int lock, double value);
    BOOL ckHasMinorLock() const { return (m_bLockR2 || m_bLockProj || m_bLockRatio) ? 1 : 0; }
    // The ellipse is made now (ckOnOvalDone, and the restart it asks for).
    void ckMakeOval();

    void OnBarR1();
    void OnBarR1Lock();
    void OnBarR2();
    void OnBarR2Lock();
    void OnBarProjAngle();
    void OnBarProjAngleLock();
    void OnBarRatio();
    void OnBarRatioLock();
    void OnBarRotation();
    void OnBarRotationLock();
    void OnBarMinorMode();
    void OnBarTangent();
    void OnAxisFinish();
    void OnBarLoadStyle();

    // ---- data ----
    CZlOval m_oval;
    int m_bThreePoint;
    int m_nMinorMode = 0;     // 0 radius 2, 1 projection angle, 2 flattening ratio
    double m_dRotation = 0.0; // degrees
    double m_dProjAngle = 60.0;
    double m_dRatio = 0.5;
    int m_bLockR1 = 0, m_bLockR2 = 0, m_bLockRot = 0, m_bLockProj = 0, m_bLockRatio = 0;
    tagDVT2D m_vtAxis0{0.0, 0.0}, m_vtAxis1{0.0, 0.0};
    int m_bTangentMode = 0;
    int m_bPreviewOK = 0;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;
    // The entity for a tangent input at the point, or null.
    CZlEnt* ckTangentObjectAt(const tagDVT2D& point);
    tagDVT2D& pt(int i) { return m_pvtPoint[i]; }
    // The id of the minor mode's box (165, 174 or 31) and its lock.
    int minorItem() const;
    int minorLock() const;
    void writeLocks();
    // The projection angle (mode 1) or ratio (mode 2) locked or not; radius 2 follows.
    void setMinorLock(int mode, int lock, double value);
    // The step after a lock changed: locked, step 1 moves on by b (when advance) and the
    // focus goes to the box; unlocked, the step falls back to fallback at most. Repaints.
    void adjustStepAfterLock(int locked, int advance, int b, int focus, int fallback);
    // A box's value typed (the lock set with it) or its lock clicked.
    using BoxReader = BOOL (*)(CKOperate*, int, int, double&, BOOL);
    using LockSetter = void (CKOpInOval::*)(int, double);
    void valueFromBox(int id, BoxReader read, LockSetter set, double current, int focus);
    void lockFromBox(int id, BoxReader read, LockSetter set, double current);
};

class CKOpInEarc : public CKOpInOval {
public:
    explicit CKOpInEarc(int threePoint);
    ~CKOpInEarc() override;

    const char* ckClassName() const override { return "CKOpInEarc"; }
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    int ckOnStep() override;
    int ckBackStep(int n) override;
    BOOL ckReset(BOOL restart) override;
    UINT ckGetCmdNameID() override { return 10005; }
    UINT ckGetPopupMenuID() override { return 457; }
    _CZlEntAttr* ckGetEntAttr(int kind) override;
    UINT ckGetStepMessageID() override;
    void ckOnDefChange(int arg) override;
    void ckOnMovePoint(UINT flags) override;
    tagDVT2D* ckGetStepBasePointPtr() override;
    unsigned ckGetPmodeFlags() override;
    void ckClearNaviState() override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;
    CZlEnt* ckGetPreviewEnt() override;
    int ckOnOvalDone() override;

    void OnBarStartAngle();
    void OnBarEndAngle();

    CZlEarc m_earc;
    int m_nArcPhase = -1; // -1 ellipse phase, 0 arc phase
    double m_dStartAngle = 0.0, m_dEndAngle = 0.0;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;

private:
    // Leaves the arc phase: the work ellipse stops being the group's temporary entity.
    void leaveArcPhase();
    // The angle (degrees, from the rotation) of a point of the arc seen from the centre.
    double angleOf(const tagDVT2D& p) const;
};
