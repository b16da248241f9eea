#pragma once
// The length dimension command (1241 length, 1245 progressive, 1246 one arrow, 1247
// oblique): two measured points or a picked reference line, the measuring direction with its
// automatic recognition, the work dimension's geometry, series, progressive and stacked runs,
// and undo and redo inside a run.

#include "cmd/ops/dim/op_dim.h"
#include "db/text/diml.h"
#include "db/text/dims.h"

class CZlEnt;

class CKOpDimLn : public CKOpDim {
public:
    // mode 1 length, 3 progressive, 4 one arrow, 5 oblique.
    explicit CKOpDimLn(int mode);
    ~CKOpDimLn() override;

    const char* ckClassName() const override { return "CKOpDimLn"; }
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    int ckOnStep() override;
    int ckBackStep(int n) override;
    BOOL ckReset(BOOL restart) override;
    BOOL ckIsPmodeEnabled() override;
    BOOL ckHasPoint() override { return (m_nPoint == 2 || m_nPoint == 3) ? 1 : 0; }
    UINT ckGetStepMessageID() override;
    int ckGetCmdEntCount() override;
    void ckOnCmdRedo(int count) override;
    void ckOnCmdUndo(int count) override;
    BOOL ckIsDbUndoFree() override;
    void ckOnEditUndo() override;
    void ckOnEditRedo() override;
    void ckOnMovePoint(UINT flags) override;
    void ckOnInputDimLay(int cmdId) override;
    BOOL ckIsEnableDimLay() override { return ckCanNextLevel(); }
    tagDVT2D* ckGetStepBasePointPtr() override;
    void ckOnDrawOpe(CKDC& dc) override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    unsigned ckGetPmodeFlags() override;
    void ckOnDimAdded(int cmdCount) override;
    int ckGetMeasureStepCount() override { return 4; }
    BOOL ckCanNextLevel() override;
    void ckNextLevel(BOOL redraw) override;
    BOOL ckUpdateWorkDim() override;
    int ckCreateDim() override;
    void ckOnOneArrowChanged() override;
    BOOL ckIsSlantAccepted() override;
    BOOL ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) override;
    void ckShowMeasuredValue() override;
    void ckOnSpacingLockChanged() override;
    BOOL ckGetSymbolValueText(QString& out) override;
    void ckUpdateNavi(UINT flags, CZilView* view, int postCursor) override;
    void ckClearNaviState() override;
    void ckExLevelMode() override;

    // A run continues after a dimension: 1241 in continuous mode, always 1245-1247.
    BOOL ckIsRunMode();
    // The reference-line modes (direction index 4 and 5).
    BOOL ckIsRefLineMode() const { return (m_nDirIndex == 4 || m_nDirIndex == 5) ? 1 : 0; }
    // The direction rule from A and a cursor point into Q.
    tagDVT2D ckCalcSecondPoint(const tagDVT2D& p);
    // u, n, E1, E2, R1, R2 from A, Q, the dimension-line and the reference point; 0 when A
    // and Q are closer than 1e-6.
    BOOL ckCalcDimLine();
    // The direction mode of the direction index (index 0 follows the recognition).
    void ckSetDirFromIndex();
    void ckSetPickedLine(CZlEnt* line, int index);
    void ckClearPickedLine();
    // The level side of the next dimension of a run: 0 in series, +1 stacked outwards (away
    // from the measured points), -1 stacked inwards.
    void ckSetLevelSide(int side);
    // Returns a stacked level side to the series state, in every level mode.
    void ckLeaveLevelSide();
    // In level mode "parallel" with dimensions made, at the second-point step: the next
    // dimension stacks on the side first chosen in the run.
    void ckRestackParallel();
    // Moves the probe to the other side of the reference line middle and turns the level
    // direction with it.
    void ckFlipLevelSide();
    // The side the cursor asks for at the confirmation of a continued run (the previous
    // dimension's text band and measured point divide it).
    int ckSideFromCursor(const tagDVT2D& c);
    int ckGetLevelSide() const { return m_nLevelSide; }
    // The series run's next start among the ends of earlier dimensions of the level: at the
    // second-point step those of the last dimension and of the top of its joined chain, at the
    // confirmation the previous dimension of the level; the end whose extension line the
    // line through at along the dimension line crosses nearer to at.
    void ckChooseRunEnd(const tagDVT2D& at, BOOL atConfirm);
    // An end point at the second point m2 (it would measure nothing).
    static BOOL ckIsAlongMeasure(const tagDVT2D& end, const tagDVT2D& m2);
    // The continuation end chosen at the confirmation (series only), the work dimension
    // recomputed.
    void ckChooseEndAtConfirm(const tagDVT2D& c);
    // Navigation state of a line under the cursor at the reference-line pick.
    static constexpr UINT kNaviLineTouched = 256;

    // ---- data ----
    CZlDiml m_diml;
    CZlDims m_dims;
    tagDVT2D m_vtM1{0.0, 0.0};
    tagDVT2D m_vtM2{0.0, 0.0};
    tagDVT2D m_vtA{0.0, 0.0};
    tagDVT2D m_vtQ{0.0, 0.0};
    tagDVT2D m_vtE1{0.0, 0.0};
    tagDVT2D m_vtE2{0.0, 0.0};
    tagDVT2D m_vtR1{0.0, 0.0};
    tagDVT2D m_vtR2{0.0, 0.0};
    tagDVT2D m_vtU{1.0, 0.0};
    tagDVT2D m_vtN{0.0, 1.0};
    tagDVT2D m_vtMid{0.0, 0.0};
    // The picked reference line: a copy, its index and its ends.
    CZlEnt* m_pPickedLine = nullptr;
    int m_nPickedIndex = -1;
    tagDVT2D m_vtLine[2] = {{0.0, 0.0}, {0.0, 0.0}};
    // Run bookkeeping.
    int m_nFirstIndex = -1;
    int m_nAddedCount = 0;
    int m_nFirstCmdCount = -1;
    int m_nLevelCount = 0;
    int m_nLevelCounter = 0;
    double m_dLevelOffset = 0.0;
    int m_bStackPending = 0;
    tagDVT2D m_vtLevelDirU{0.0, 1.0};
    tagDVT2D m_vtProbe{0.0, 0.0};
    // The level point the run's length dimensions share, and the middle of the first
    // reference line it turns about when the side changes.
    tagDVT2D m_vtLevelPt{0.0, 0.0};
    tagDVT2D m_vtLevelMid{0.0, 0.0};
    // Level side, the selector the probe was flipped to, the first side chosen in the run, a
    // level counter per side (+1, -1), and the series state saved while a side is stacked.
    int m_nLevelSide = 0;
    int m_nSideSel = 1;
    int m_nFirstSide = 0;
    int m_aSideCounter[2] = {0, 0};
    tagDVT2D m_aNormalState[8] = {};
    double m_dNormalOffset = 0.0;
    int m_nNormalLevelCount = 0;
    // The continuation end lay along the measuring direction.
    int m_bEndAlong = 0;
    // Measured line angle of the run's first oblique dimension.
    double m_dRunLineAngle = 0.0;
    // The state saved with the run's first dimension (M1, M2, A, Q, E1, E2, R1, R2).
    tagDVT2D m_aFirstState[8] = {};
    // The element dragged: a copy of the line, circle, arc or hole pressed on, the press
    // point, whether the drag took over, and for a circle its centre and radius.
    CZlEnt* m_pDragEnt = nullptr;
    tagDVT2D m_vtPress{0.0, 0.0};
    int m_bDragged = 0;
    int m_bCircleDrag = 0;
    tagDVT2D m_vtCircCentre{0.0, 0.0};
    double m_dCircRadius = 0.0;

    // Centre and radius of the dragged element; 0 when it is no circle, arc or hole.
    BOOL ckGetDragCircle(tagDVT2D* centre, double* radius);
    // Drops the element held for a drag and the drag state.
    void ckDropDrag();

private:
    // Writes the computed points into the work dimension.
    void ckPutPoints();
    // Whether the work dimension has a measured length to be created from.
    BOOL ckUpdateWorkDimKeepStep();
    // Adjacent series dimensions with outside terminators: the joined terminal kind at the
    // shared end of both, the neighbour's change made with the new dimension.
    void ckJoinTerminals();
    // Continues a run after a dimension (series or stacked).
    void ckContinueRun();
    // Takes the run state from the last dimension of the drawing (after undo or redo, removed
    // the dimension an undo took away): the level count of its joined chain, the levels of
    // each side, the start and the level offset; 0 when it is not one of this run's kind.
    BOOL ckTakeStateFromLast(const CZlEnt* removed);
    // The first index searched again from the end of the drawing by the entity it held (a
    // copy taken before the undo or redo compares when the entity itself is gone).
    void ckRefindFirstIndex(CZlEnt* held, CZlEnt* copy);
    void ckSaveNormalState();
    void ckRestoreNormalState();
    // The work dimension recomputed as at step 3, the step kept.
    void ckRecomputeAt3();
    void ckSaveFirstState();
    void ckRestoreFirstState();
    // Moves the point onto the run's first measured line (oblique runs).
    tagDVT2D ckOntoRunLine(const tagDVT2D& p);
    // The element drag of the measuring steps: holds the element under the pressed button,
    // takes over once the pointer has moved the judge length; 1 when the move was taken.
    BOOL ckDragElement(UINT flags);
    // A cursor inside the dragged circle's square.
    BOOL ckIsInCircleSquare(const tagDVT2D& p);
};
