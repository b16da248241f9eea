#pragma once
// The circle command (1102 compass, 1108 ruler): circles from points, tangent entities, the
// ends of a diameter and a typed or locked radius, one undoable step per circle; the arc
// command (1122, 1128) on its circle input; and the style load of the drawing commands.

#include "cmd/ops/core/operate.h"
#include "db/core/arc.h"
#include "db/core/circ.h"

class CZlDef;
class CZlEnt;
class _CZlEntAttr;

// The style load behind bar button 60 of the drawing commands: the user chooses an
// initial-value file (starting in the folder remembered for the command id); its attribute
// record's first colour, pen, line type, centre-line colour and RC mode go into the
// command's attribute (ckGetEntAttr) and the bar is rewritten. The folder of the file read is
// remembered again. 1 when a file was read, 0 when cancelled or unreadable (nothing changed).
int ckLoadStyle(CKOperate* op);
// The file step of a style load: the user chooses an initial-value file of the family (mode
// as CqnInitValue::ReadData takes it) starting in the folder remembered for the command id,
// read into def (a copy of the drawing's defaults); the folder is remembered again. The
// family read, or -1 when cancelled or unreadable.
int ckReadStyleFile(CKOperate* op, int family, int mode, CZlDef& def);
// The record's first colour, pen, line type, centre-line colour and RC mode into attr.
void ckApplyStyleAttr(_CZlEntAttr* attr, const CZlDef& def);

// ---- circle constructions (0 when there is none; the radius below 1e-6 fails) ----
int kCircleByCentreRadius(double radius, const tagDVT2D& centre, CZlCirc& out);
int kCircleByCentrePoint(const tagDVT2D& centre, const tagDVT2D& point, CZlCirc& out);
int kCircleByDiameter(const tagDVT2D& a, const tagDVT2D& b, CZlCirc& out);
// Radius R through a and b, centre to the left of the direction from a to b.
int kCircleByRadius2Points(double radius, const tagDVT2D& a, const tagDVT2D& b, CZlCirc& out);
int kCircleBy3Points(const tagDVT2D& a, const tagDVT2D& b, const tagDVT2D& c, CZlCirc& out);
// Centre given, touching ent near pick; touch receives the touching point.
int kCircleByCentreTangent(const tagDVT2D& centre, const tagDVT2D& pick, CZlEnt* ent, CZlCirc& out,
                           tagDVT2D* touch);
int kCircleByRadius2Tangents(double radius, const tagDVT2D& pick0, const tagDVT2D& pick1, CZlEnt* e0, CZlEnt* e1,
                             CZlCirc& out);
// Through a and b, touching ent near pick.
int kCircleBy2PointsTangent(const tagDVT2D& a, const tagDVT2D& b, const tagDVT2D& pick, CZlEnt* ent, CZlCirc& out);
// Through point, touching e0 near pick0 and e1 near pick1.
int kCircleBy2TangentsPoint(const tagDVT2D& pick0, const tagDVT2D& pick1, const tagDVT2D& point, CZlEnt* e0,
                            CZlEnt* e1, CZlCirc& out);
// Radius R touching ent near pick, through point.
int kCircleByRadiusTangentPoint(double radius, const tagDVT2D& pick, const tagDVT2D& point, CZlEnt* ent,
                                CZlCirc& out);
int kCircleBy3Tangents(const tagDVT2D& pick0, const tagDVT2D& pick1, const tagDVT2D& pick2, CZlEnt* e0, CZlEnt* e1,
                       CZlEnt* e2, CZlCirc& out);

// Puts the arc's start and end on its circle in the directions of points[0] and points[1]
// from the centre; 0 when a direction is undefined or the ends coincide.
int kSetArcEndsByDir(CZlArc& arc, const tagDVT2D* points);

// Degrees brought into [0, 360).
double kNormDegrees(double degrees);

class CKOpInCircle : public CKOperate {
public:
    // Input kinds.
    enum { KIND_CENTRE = 0, KIND_POINT = 1, KIND_TANGENT = 2, KIND_DIAMETER = 3, KIND_RADIUS = 4 };

    CKOpInCircle(int kind0, int kind1, int kind2);
    ~CKOpInCircle() override;

    const char* ckClassName() const override { return "CKOpInCircle"; }
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    BOOL ckRestart(int flag) override;
    int ckOnStep() override;
    int ckBackStep(int n) override;
    BOOL ckReset(BOOL restart) override;
    UINT ckGetCmdNameID() override { return 10002; }
    UINT ckGetPopupMenuID() override { return 452; }
    UINT ckGetEndMenuID() override;
    _CZlEntAttr* ckGetEntAttr(int kind) override;
    BOOL ckIsPmodeEnabled() override;
    UINT ckGetStepMessageID() override;
    void ckOnDefChange(int arg) override;
    int ckGetUndoMode() override;
    void ckOnMovePoint(UINT flags) override;
    void ckOnInputTermpoint(int arg) override;
    BOOL ckIsEnableTermpoint() override;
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

    // The entity the overlay shows as the result: the work circle once the last input is
    // being entered, or null.
    virtual CZlEnt* ckGetPreviewEnt();
    // Inputs needed by the current kinds and the lock.
    virtual int ckGetInputCount();
    virtual BOOL ckIsInputDone();
    // The inputs gave the circle in the work circle: adds it (the arc command goes on).
    virtual void ckOnCircleDone();

    // Kind of an input (below 0: the current one, with Shift or the tangent button).
    int ckGetInputKind(int index);
    BOOL ckIsRadiusLockAllowed();
    // The radius may be locked now (for 1102 not while the current input is a tangent entity).
    BOOL ckMayLockNow();
    void ckSetInputKind(int kind);
    // The circle of the inputs 0..m_nPoint into the work circle; 1 for a circle. points and
    // ents hold three entries each. With preview some failures leave an approximation.
    int ckCalcCircle(const tagDVT2D* points, CZlEnt* const* ents, int preview);
    void ckSetRadiusLock(int lock, double radius);
    // "終了": the two inputs of the ruler circle as a diameter.
    void ckOnFinish();
    // The style load (button 60, value command 50).
    void ckLoadStyle();

    // Handlers of the bar.
    void OnBarRadiusLock();
    void OnBarRadius();
    void OnBarRepeat();
    void OnBarRadiusMode();
    void OnBarTangent();

    // True for the compass commands (input 0 a centre).
    BOOL ckIsCompass() const { return m_aKindDef[0] == KIND_CENTRE ? 1 : 0; }

    // ---- data ----
    int m_aKind[3];
    int m_aKindDef[3];
    int m_bRadiusLock = 0;
    double m_dRadius = 100.0;
    int m_bRepeat = 0;
    int m_nRepeatFrom = -1;
    int m_bDiameter = 0;
    int m_bTangentMode = 0;
    CZlCirc m_circ;
    tagDVT2D m_vtFirst{0.0, 0.0};
    tagDVT2D m_vtSecond{0.0, 0.0};
    CZlEnt* m_pTanCopy0 = nullptr;
    CZlEnt* m_pTanCopy1 = nullptr;
    int m_bPreviewOK = 0;
    // The tangent entities of inputs 0 and 1 (the drawing's).
    CZlEnt* m_pTan0 = nullptr;
    CZlEnt* m_pTan1 = nullptr;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;
    // Drops the tangent entity of input 0 or 1 with its copy.
    void ckDropTangent(int index);
    // Holds ent (the drawing's) as the tangent entity of input 0 or 1, with a copy for the overlay.
    void ckHoldTangent(int index, CZlEnt* ent);
    // After a circle: the inputs start over (the first one kept while repeat was begun by a
    // click), the compass lock cleared unless repeat was begun by a typed radius.
    void ckStartOver();
    // The work circle previewed from the inputs and the pointer; current: the tangent entity
    // under the pointer for the current input.
    void ckPreview(CZlEnt* current);
    // Reads the radius (a diameter halved) from the box shown; 0 when refused.
    BOOL ckReadRadiusBox(double& radius);
    // Circles found so far (each added, or taken on to the arc phase).
    int m_nMadeCount = 0;
    // The tangent entity under point (lines too), or null.
    CZlEnt* ckTangentAt(const tagDVT2D& point);
    // The item id of the radius or diameter box shown.
    int ckRadiusItem() const;
    // Writes the lock of the box shown.
    void ckWriteRadiusLock();
    tagDVT2D& pt(int i) { return m_pvtPoint[i]; }
};

class CKOpInArc : public CKOpInCircle {
public:
    CKOpInArc(int kind0, int kind1, int kind2);
    ~CKOpInArc() override;

    const char* ckClassName() const override { return "CKOpInArc"; }
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    int ckOnStep() override;
    int ckBackStep(int n) override;
    BOOL ckReset(BOOL restart) override;
    UINT ckGetCmdNameID() override { return 10003; }
    UINT ckGetPopupMenuID() override { return 450; }
    _CZlEntAttr* ckGetEntAttr(int kind) override;
    BOOL ckIsPmodeEnabled() override { return 1; }
    UINT ckGetStepMessageID() override;
    void ckOnDefChange(int arg) override;
    void ckOnMovePoint(UINT flags) override;
    tagDVT2D* ckGetStepBasePointPtr() override;
    unsigned ckGetPmodeFlags() override;
    void ckClearNaviState() override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;
    CZlEnt* ckGetPreviewEnt() override;
    void ckOnCircleDone() override;

    // The arc phase: the circle is found and the ends are asked for.
    BOOL ckIsArcPhase() { return m_nPoint >= ckGetInputCount() ? 1 : 0; }

    void OnBarEndMode();
    void OnBarStartAngle();
    void OnBarEndAngle();
    void OnBarArcLength();

    // ---- data ----
    CZlArc m_arc;
    int m_nArcPhase = -1;
    double m_dStartAngle = 0.0;
    double m_dEndAngle = 0.0;
    double m_dArcLength = 0.0;
    int m_nEndMode = 0;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;

private:
    // Leaves the arc phase: the temporary circle leaves the group; region takes its extent.
    void ckLeaveArcPhase(CKDReg2D* region);
    // Enters the point on the circle at an angle (degrees) as if clicked.
    void ckEnterAngle(double degrees);
    // The end angle, the arc length (item 167) and the end box (175: end or opening angle).
    void ckShowEndValues();
};
