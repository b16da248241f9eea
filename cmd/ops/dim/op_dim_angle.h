#pragma once
// The angle dimension command (1262): the angle from three points, from a circle or arc (two
// points on it, or the whole arc by dragging along it), from two lines (their crossing or
// shared end), or with the extension switch between one line and the horizontal or vertical
// through one of its ends; the opposite angle by the cursor's side, chains about one vertex
// with undo and redo inside the chain, and joined terminators of adjacent chained dimensions.

#include "cmd/ops/dim/op_dim.h"
#include "db/core/arc.h"
#include "db/text/dima.h"

class CZlEnt;

class CKOpDimAngle : public CKOpDim {
public:
    CKOpDimAngle();
    ~CKOpDimAngle() override;
    CKOpDimAngle(const CKOpDimAngle&) = delete;
    CKOpDimAngle& operator=(const CKOpDimAngle&) = delete;

    const char* ckClassName() const override { return "CKOpDimAngle"; }

    // ---- framework operations ----
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    int ckOnStep() override;
    int ckBackStep(int n) override;
    BOOL ckReset(BOOL restart) override;
    void ckOnLPoint(UINT flags) override;
    void ckOnMovePoint(UINT flags) override;
    BOOL ckOnLButtonUp(UINT flags, int x, int y, CZilView* view) override;
    BOOL ckIsPmodeEnabled() override;
    UINT ckGetStepMessageID() override;
    tagDVT2D* ckGetStepBasePointPtr() override;
    void ckOnDrawOpe(CKDC& dc) override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    unsigned ckGetPmodeFlags() override;
    void ckClearNaviState() override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    int ckGetCmdEntCount() override;
    BOOL ckIsDbUndoFree() override;
    void ckOnEditUndo() override;
    void ckOnEditRedo() override;

    // ---- dimension base slots ----
    void ckOnDimAdded(int cmdCount) override;
    int ckGetMeasureStepCount() override { return 4; }
    BOOL ckIsMeasured() override { return m_nPoint >= 3 ? 1 : 0; }
    BOOL ckUpdateWorkDim() override;
    int ckCreateDim() override;
    // (end angle - start angle) in degrees.
    double ckGetMeasuredValue() override { return (m_dEndAngle - m_dStartAngle) * 57.29577951308232; }
    BOOL ckGetSymbolValueText(QString& out) override;
    void ckOnMeasureObjChanged() override;
    BOOL ckIsExtSwitchEnabled() override;

    // Measuring objects (control 69).
    enum : int { OBJ_ELEMENT = 0, OBJ_3POINTS = 1, OBJ_AUTO = 2 };
    // Navigation state of an element under the cursor that the step accepts.
    static constexpr UINT kNaviElemTouched = 256;

    // The angle is taken from lines (extension switch off).
    BOOL ckIsLineFlow() const { return (m_bLine && !m_bExtension) ? 1 : 0; }
    // The picked element is a circle or an arc.
    BOOL ckIsCircArcPicked() const;

    // ---- data ----
    CZlDima m_dima;
    // Preview arc only.
    CZlArc m_workArc;
    // Owned copy of the circle, arc or line picked at the first step.
    CZlEnt* m_pPicked = nullptr;
    int m_bLine = 0;
    int m_bLine2 = 0;
    int m_bRadiusFollows = 1;
    int m_bDragging = 0;
    int m_bDragStarted = 0;
    tagDVT2D m_vtDragStart{0.0, 0.0};
    tagDVT2D m_vtVertex{0.0, 0.0};
    double m_dRadius = 100.0;
    double m_dStartAngle = 0.0;
    double m_dEndAngle = 0.0;
    // Points: 0 the vertex (or the first line's measuring point), 1 and 2 the measuring points,
    // 3 the click that picked the line with the extension switch on.
    tagDVT2D m_pt[4] = {};
    // Line ends (first line, second line) and for each the point nearest the click that
    // picked it.
    tagDVT2D m_vtLine1[2] = {};
    tagDVT2D m_vtLine2[2] = {};
    tagDVT2D m_vtNear1{0.0, 0.0};
    tagDVT2D m_vtNear2{0.0, 0.0};
    // The reference points the work dimension takes.
    tagDVT2D m_vtRef1{0.0, 0.0};
    tagDVT2D m_vtRef2{0.0, 0.0};
    tagDVT2D m_vtArcStart{0.0, 0.0};
    tagDVT2D m_vtArcEnd{0.0, 0.0};
    tagDVT2D m_vtArcMid{0.0, 0.0};
    // Kept for undo: the first measuring point and radius of the run's first dimension, the
    // first measuring point of the line flow; the dimensions added in this run and the undo
    // count before the first of them.
    tagDVT2D m_vtUndoFirst{0.0, 0.0};
    double m_dUndoRadius = 100.0;
    tagDVT2D m_vtUndoLine0{0.0, 0.0};
    int m_nRunCount = 0;
    int m_nFirstCmdCount = -1;
    // The placement direction is asked for at the confirmation (prompt 10837).
    int m_bDirPrompt = 0;
    // The four line ends ordered for the dimension while it is created (line flow).
    tagDVT2D m_aOrdered[4] = {};
    int m_bOrdered = 0;

private:
    // Drops the picked element's copy.
    void ckDropPicked();
    // Switches and counters as at construction.
    void ckResetRun();
    // The point of a line nearest to p: the projection inside its extent, else the end nearer
    // to the projection (p when there is none).
    static tagDVT2D ckNearestOnLine(const tagDVT2D* line, const tagDVT2D& p);
    // The nearest line under the raw cursor (null when none); its ends into ends.
    CZlEnt* ckPickLine(tagDVT2D* ends);
    // Point 2 of the axis reference of a line for the click c; false inside the line's extent.
    BOOL ckAxisReference(const tagDVT2D& c);
    // The step 2 input with a kept circle or arc; false when refused.
    BOOL ckTakeOnCircArc(const tagDVT2D& c, tagDVT2D* out);
    // Begins the placement when the angle is valid (point 2 away from point 0, update, angles
    // differ); false when not.
    BOOL ckBeginPlacementIfValid(const tagDVT2D& click);
    // The whole arc dimensioned by a drag; 1 when taken.
    BOOL ckDragAlongArc(UINT flags);
    // The side of the dimension line from the cursor (radius sign).
    void ckDecideSide(const tagDVT2D& cursor);
    // Adjacent chained dimensions share a terminator point: the joined kind at both ends.
    void ckJoinTerminals();
    // The chain continues from the last dimension of the drawing (after undo or redo).
    void ckContinueFrom(CZlDima* last);
    // The step counter for the continuation of a chain.
    int ckChainStep() const { return ckIsLineFlow() ? 1 : 2; }
};
