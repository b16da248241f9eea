#pragma once
// The line command (1091 continuous, 1092 single): lines between points or tangent objects,
// with a fixed length and a fixed or stepped direction, relative input along the axes in
// continuous mode, one undoable step per line and undo and redo inside a continuous run.

#include "cmd/ops/core/operate.h"
#include "db/core/line.h"

class CZlEnt;

// Moves point along the ray from base through it to distance length; a point on base goes to
// (base.x + length, base.y).
void kConstrainLength(double length, tagDVT2D* point, const tagDVT2D& base);
// Direction constraint of point about base: in step mode the direction rounds to a multiple
// of angle (180 when angle is 0), else it is angle itself. With outAngle only the direction is
// reported; otherwise the point moves onto that direction, at its distance (keepLength) or to
// the foot of its perpendicular.
void kConstrainAngle(int keepLength, double angle, int stepMode, double* outAngle, tagDVT2D* point,
                     const tagDVT2D& base);

class CKOpInLine : public CKOperate {
public:
    CKOpInLine(int startTangent, int endTangent, int continuous);
    ~CKOpInLine() override;

    const char* ckClassName() const override { return "CKOpInLine"; }
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    BOOL ckRestart(int flag) override;
    int ckOnStep() override;
    int ckBackStep(int n) override;
    void ckShowStatus() override;
    UINT ckGetCmdNameID() override { return 10001; }
    UINT ckGetPopupMenuID() override { return 460; }
    UINT ckGetEndMenuID() override { return 403; }
    _CZlEntAttr* ckGetEntAttr(int kind) override;
    BOOL ckIsPmodeEnabled() override;
    UINT ckGetStepMessageID() override;
    int ckGetCmdEntCount() override;
    void ckOnDefChange(int arg) override;
    int ckGetUndoMode() override;
    void ckOnEditUndo() override;
    void ckOnEditRedo() override;
    void ckOnLPoint(UINT flags) override;
    void ckOnMovePoint(UINT flags) override;
    void ckOnInputTermpoint(int arg) override;
    BOOL ckIsEnableTermpoint() override;
    void ckOnDrawOpe(CKDC& dc) override;
    BOOL ckDrawsCapture() override { return 0; }
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    unsigned ckGetPmodeFlags() override;
    double ckGetNaviLength(double anglePitch) override;
    void ckClearNaviState() override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;

    // The work line prepared as the rubber line (constraints applied), or null: only in step
    // 1 with the input point away from point 0.
    virtual CZlLine* ckGetPreviewLine();
    // Makes the segment a line of the drawing (one undoable step); 0 when it is too short.
    virtual int ckCommitSegment(const tagDVT2D& start, const tagDVT2D& end);

    // The point of the step (index; below 0 the current one) is a tangent point.
    BOOL ckIsTangentPoint(int index);
    BOOL ckIsContinuous() const { return m_bContinuous ? 1 : 0; }
    BOOL ckCanFixLength() const { return (m_nPoint == 0 || m_nPoint == 1) ? 1 : 0; }
    BOOL ckCanFixAngle();
    void ckSetLengthFix(int on, double length);
    void ckSetAngleFix(int on, double angle);
    // Point 1 from the input point under the length and angle constraints; FALSE (nothing
    // changed) unless in step 1 with both constraints possible and a plain end point.
    BOOL ckApplyConstraints(UINT flags);
    // The live length and direction of the rubber line in items 167 and 174.
    void ckShowSegmentValues();
    void ckCountRunSegment();

    // Handlers of the bar.
    void OnBarTangent();
    void OnBarRelative();
    void OnBarLengthFix();
    void OnBarAngleFix();
    void OnBarLength();
    void OnBarAngle();
    void OnBarAngleMode();
    void OnBarLoadStyle();

    // ---- data ----
    int m_bStartTangent;
    int m_bEndTangent;
    int m_nAngleMode = 0;     // 0 step angle, 1 specified angle
    int m_bRelative = 0;
    double m_dLength = 100.0; // drawing units
    double m_dAngle = 0.0;    // degrees
    int m_bLengthFix = 0;
    int m_bAngleFix = 0;
    int m_bTangentToggle = 0;
    int m_bContinuous;
    CZlLine m_line;
    tagDVT2D m_vtStartPick{0.0, 0.0};
    tagDVT2D m_vtRunStart{0.0, 0.0};
    // 0 idle, 1 a pointer click is processed, 2 a typed distance is applied.
    int m_nClickMark = 0;
    // Lines drawn in the current continuous run.
    int m_iAdded = -1; // position of the last committed segment
    int m_nRunCount = 0;
    // The mouse flags of the click being processed.
    UINT m_uClickFlags = 0;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;

private:
    // The tangent object at a point (lines too with withLines), never one held in a tangent
    // slot of the navigation; null when none.
    CZlEnt* ckTangentObjectAt(const tagDVT2D& point, int withLines);
    // From the held start object towards p: the touching point, and p on the tangent (the
    // fixed direction's foot, then the fixed length from the touching point). false when the
    // object gives no tangent.
    bool ckTangentFromStart(tagDVT2D& p, tagDVT2D& touch);
    tagDVT2D& pt(int i) { return m_pvtPoint[i]; }
    // The angle passed to the constraint: below 1e-8 in step mode counts as 0.
    double constraintAngle() const;
};
