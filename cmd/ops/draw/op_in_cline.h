#pragma once
// Construction lines on top of a waiting command: the family base with the work line, the
// preview and the interval series, and the creating commands through one point (1071-1074)
// and through two points or tangent objects (1080). Every line goes through
// CKOpInterupt::ckIncCLineEnt, so that the waiting command's own new entities stay last.

#include "cmd/ops/core/op_interupt.h"
#include "db/core/line.h"

#include <vector>

class CZlBase;
class CZlEnt;

// Half the length of a construction line: the larger of the client width and height of the
// active view of the drawing's document (the application's active view without a document),
// in drawing units, times the drawing's construction-line length factor, times 0.5; 1.0
// without a view. Unlike _kGetClineHalfLen this takes the larger side of the view.
double kGetViewCLineHalfLen(CZlBase* base);
// The line through p at angle (radians), halfLen to either side; sine and cosine below 1e-10
// count as 0.
void kGetCLineByAngle(double halfLen, const tagDVT2D& p, tagDVT2D line[2], double angle);
// The unit direction from a to b, turned to point right, or down when (nearly) vertical.
BOOL kCanonicalDir(const tagDVT2D& a, const tagDVT2D& b, tagDVT2D* out);
// A line at least 1e-6 long and shorter than 1.2 d grows symmetrically to 1.2 d.
void kLengthenCLine(double d, tagDVT2D line[2]);

class CKOpInCLine : public CKOpInterupt {
public:
    CKOpInCLine();
    ~CKOpInCLine() override;

    const char* ckClassName() const override { return "CKOpInCLine"; }
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    BOOL ckRestart(int flag) override;
    int ckOnStep() override;
    int ckBackStep(int n) override;
    UINT ckGetCmdNameID() override { return 10027; }
    UINT ckGetPopupMenuID() override { return 453; }
    _CZlEntAttr* ckGetEntAttr(int kind) override;
    BOOL ckIsPmodeEnabled() override { return m_nIntState < 0 ? 1 : 0; }
    UINT ckGetStepMessageID() override;
    int ckGetInterruptType() const override { return 2; }
    void ckOnDefChange(int arg) override;
    tagDVT2D* ckGetStepBasePointPtr() override { return nullptr; }
    void ckOnDrawCapture(CKDC& dc) override;
    int ckLoadCmdParam(int direction, int refresh) override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;

    // Makes the lines of one placement through the input point (joined to the open undo step
    // with chain); 0 when ckCalcCLines gives none or the drawing refused them.
    virtual BOOL ckMakeCLines(BOOL chain);
    // The line array of a placement through p and the position it passes; 0 when no line can
    // be made yet.
    virtual BOOL ckCalcCLines(tagDVT2D p, tagDVT2D* out);

    // The point handed to ckCalcCLines when the pointer does not choose the side.
    tagDVT2D ckIntervalPoint() const;
    // The interval direction (modes 1-3 of the one-point command) for the line angle e (degrees)
    // and the point p.
    void ckSettleDir(double e, const tagDVT2D& p);
    // Keeps a copy of the placement's first line.
    void ckKeepLine(const tagDVT2D line[2]);
    // The two-sided placement of mode 2, or one line: 1 when the (first) line was made.
    BOOL ckMakeSeries();

    void OnBarIntervalMode();
    void OnBarInterval();
    void OnBarAngle();

    // ---- data ----
    int m_nLineCn = 1;
    CZlLine m_line;
    int m_bRef = 0;      // the reference is the kept copy
    int m_bKeep = 0;     // a kept copy exists
    tagDVT2D m_aKeep[2]{};
    tagDVT2D m_vtRef{0.0, 0.0};
    tagDVT2D m_vtLast{0.0, 0.0};
    tagDVT2D m_aLines[2][2]{};
    tagDVT2D m_vtDir{0.0, 1.0};
    int m_nIntState = -1;
    int m_nIntMode = 0;
    double m_dAngle = 0.0;
    double m_dInterval = 0.0;
    int m_bDirInd = 0;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;
    tagDVT2D& pt(int i) { return m_pvtPoint[i]; }
};

class CKOpInCLineP : public CKOpInCLine {
public:
    explicit CKOpInCLineP(int mode);
    const char* ckClassName() const override { return "CKOpInCLineP"; }
    int ckOnStep() override;
    int ckBackStep(int n) override;
    UINT ckGetStepMessageID() override;
    unsigned ckGetPmodeFlags() override { return ckIsTangentInput() ? 2u : 0x201u; }
    void ckClearNaviState() override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;
    BOOL ckCalcCLines(tagDVT2D p, tagDVT2D* out) override;

    BOOL ckIsTangentInput();
    // The angle of line 0 in degrees.
    double ckLineAngle() const;
    // The foot of the pointer on the tangent of the object under it at the line angle.
    BOOL ckTangentFoot(tagDVT2D* foot);

    int m_nMode;
};

class CKOpInCLine2P : public CKOpInCLine {
public:
    CKOpInCLine2P() = default;
    const char* ckClassName() const override { return "CKOpInCLine2P"; }
    int ckOnStep() override;
    int ckBackStep(int n) override;
    UINT ckGetStepMessageID() override;
    void ckOnMovePoint(UINT flags) override;
    tagDVT2D* ckGetStepBasePointPtr() override;
    void ckOnDrawOpe(CKDC& dc) override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    unsigned ckGetPmodeFlags() override { return ckIsTangentInput() ? 2u : 0x201u; }
    void ckClearNaviState() override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;
    BOOL ckCalcCLines(tagDVT2D p, tagDVT2D* out) override;

    BOOL ckIsTangentInput();
    void ckSetAngleFix(double angle, BOOL on);
    void OnBarAngleFix();
    void OnBar2PAngle();

    int m_bAngleFix = 0;
    tagDVT2D m_vtA{0.0, 0.0};
    tagDVT2D m_vtB{0.0, 0.0};

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;

private:
    CZlEnt* ckObjectAt(const tagDVT2D& p, int withLines);
    // Step 1 with Shift: the common tangent from the start object, or the tangent from the
    // first point to the object under the pointer (nearest pick); A, B and the input point.
    BOOL ckSecondTangent(const tagDVT2D& pointer, const tagDVT2D& pick);
    CZlEnt*& startObj() { return m_navi.m_pcTanEnt[0]; }
};

// Stretch (1084): picked construction lines lengthen or shorten about their midpoints by the
// factor, one per click in single mode, or all collected by clicks and a fence line when
// "実行" is pressed in multiple mode; each execution is one undo step.
class CKOpInCLineScale : public CKOpInCLine {
public:
    CKOpInCLineScale() = default;
    const char* ckClassName() const override { return "CKOpInCLineScale"; }
    int ckOnStep() override;
    int ckBackStep(int n) override;
    BOOL ckReset(BOOL restart) override;
    UINT ckGetStepMessageID() override { return m_nPoint > 0 ? 10709 : 10711; }
    void ckOnMovePoint(UINT flags) override;
    void ckOnDrawCapture(CKDC& dc) override;
    unsigned ckGetPmodeFlags() override { return m_nSelMode ? 1u : 2u; }
    void ckClearNaviState() override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;

    // Scales the line at index (below 0: every collected line) as one undo step.
    void ckScaleLines(int index);
    // Drops the last n collected lines (below 0 or more than collected: all) from the
    // collection and the drawing's selection, redrawing them when asked.
    void ckClearSelection(int n, BOOL redraw);
    BOOL ckCanExecute() const { return (m_nSelMode == 1 && !m_aSelIdx.empty()) ? 1 : 0; }

    void OnBarSelMode();
    void OnBarExecute();
    void OnBarFactor();

    std::vector<int> m_aSelIdx;
    double m_dFactor = 2.0;
    int m_nSelMode = 0;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;

private:
    // The construction line at p not yet collected (selected when select is set); its index.
    CZlLine* ckPickCLine(const tagDVT2D& p, int select, int includeSel, int* index);
    void ckRedrawIndex(int index);
};

// Construction lines on a reference line (1075): a picked line stays highlighted; lines
// parallel to it, at the typed angle to it or perpendicular to it go through clicked points,
// touch curves, or follow at typed intervals.
class CKOpInCLinePara : public CKOpInCLine {
public:
    CKOpInCLinePara() = default;
    const char* ckClassName() const override { return "CKOpInCLinePara"; }
    int ckOnStep() override;
    int ckBackStep(int n) override;
    UINT ckGetStepMessageID() override;
    void ckOnDrawOpe(CKDC& dc) override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    unsigned ckGetPmodeFlags() override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    BOOL ckMakeCLines(BOOL chain) override;
    BOOL ckCalcCLines(tagDVT2D p, tagDVT2D* out) override;

    BOOL ckIsTangentInput();
    // The line angle in degrees: the direction of A to B, plus 90 when perpendicular, else
    // plus the typed angle.
    double ckTheta() const;
    // The highlighted line: cleared (with the kept copy), or shown again.
    void ckDrawReference(BOOL clear);
    void OnBarPerpendicular();
    void OnBarParaInterval();

    int m_bRefLine = 0; // the picked line is held (its ends A and B)
    tagDVT2D m_vtA{0.0, 0.0};
    tagDVT2D m_vtB{0.0, 0.0};
    tagDVT2D m_vtPick{0.0, 0.0};
    int m_bPerp = 0;
    tagDVT2D m_aShown[2]{};

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;

private:
    CZlLine* ckLineAt(const tagDVT2D& p);
    // (p, q) for a typed interval: the canonical direction of A-B turned by the angle, made
    // positive (perpendicular) or its left normal.
    tagDVT2D ckSeriesAxis() const;
};
