#pragma once
// The radius and diameter dimension command (1251 radius, 1254 diameter): the circle, arc or
// hole picked (a choice among several under the point, inside blocks too), the dimension line
// through the cursor, the value at the display step or on a leader, the hole style by
// dragging the value off the circle, the jogged shape and the auxiliary arcs of picked arcs.
//
// Steps: 0 pick, 1 choice among candidates, 2 dimension line, 3 display position (jogged: jog
// start), 4 and 5 the jog's bend and end, 6 the press at the display step waiting for a move
// or the release; from 7 the base's placement steps.

#include "cmd/ops/dim/op_dim.h"

#include <memory>

class CZlEnt;

class CKOpDimRadius : public CKOpDim {
public:
    enum : int { kSteps = 7, kStepPress = 6 };
    // Navigation state of a circle, arc or hole under the cursor at the pick steps.
    static constexpr UINT kNaviTouched = 256;

    // mode 7 radius, 8 diameter.
    explicit CKOpDimRadius(int mode);
    ~CKOpDimRadius() override;

    const char* ckClassName() const override { return "CKOpDimRadius"; }
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    int ckOnStep() override;
    int ckBackStep(int n) override;
    BOOL ckReset(BOOL restart) override;
    BOOL ckIsPmodeEnabled() override;
    UINT ckGetStepMessageID() override;
    int ckGetCursorID() override;
    void ckOnLUpPoint(UINT flags) override;
    void ckOnMovePoint(UINT flags) override;
    tagDVT2D* ckGetStepBasePointPtr() override;
    void ckOnDrawOpe(CKDC& dc) override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    unsigned ckGetPmodeFlags() override;
    BOOL ckIsNaviFree() override;
    void ckClearNaviState() override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    int ckGetMeasureStepCount() override { return kSteps; }
    BOOL ckIsMeasured() override;
    void ckSetDirMode(int mode) override;
    BOOL ckUpdateWorkDim() override;
    int ckCreateDim() override;
    double ckGetMeasuredValue() override;
    void ckOnShapeChanged() override;
    void ckOnLineRangeChanged() override;
    // The auxiliary-arc item of the style dialog is for picked arcs only.
    void ckMarkStyleMap() override;

    // Takes centre and radius from the picked entity (a hole only for the diameter); 0 when
    // it gives none.
    BOOL ckLoadCircle();
    // Hole style: direction mode 1.
    BOOL ckIsHoleStyle() const { return m_nDirMode == 1 ? 1 : 0; }
    // The kind code of the work dimension.
    int ckWorkKind() const;
    // The smaller side of the work dimension's value box (the drag threshold).
    double ckDragThreshold() const;

    // ---- data ----
    std::unique_ptr<CZlDim> m_pOwnDim;
    // The picked entity (a copy), its index in the group it was picked in.
    CZlEnt* m_pPicked = nullptr;
    int m_nPickedIndex = -1;
    int m_bHasCircle = 0;
    int m_bPickedArc = 0;
    // The candidates' pick point and whether several were under it.
    tagDVT2D m_vtPick{0.0, 0.0};
    int m_bSeveral = 0;
    // Centre Z, radius r, circle point Q, far point F, dimension-line point E, position class.
    tagDVT2D m_vtZ{0.0, 0.0};
    double m_dR = 0.0;
    tagDVT2D m_vtQ{0.0, 0.0};
    tagDVT2D m_vtF{0.0, 0.0};
    tagDVT2D m_vtE{0.0, 0.0};
    int m_nPosClass = 0;
    // Where the value stands: E, or the leader's bend.
    tagDVT2D m_vtTextPt{0.0, 0.0};
    // The points of the steps 0-6 (cursor or input) and the press point of the display step.
    tagDVT2D m_aStepPt[kSteps] = {};
    tagDVT2D m_vtPress{0.0, 0.0};
    // The jog: start, bend, end.
    tagDVT2D m_aJog[3] = {};
    // The auxiliary arcs: for each end of the dimension line (Q; F of a diameter) the arc end
    // the arc reaches from, and whether it is drawn.
    tagDVT2D m_aAuxFrom[2] = {};
    int m_aAuxOn[2] = {0, 0};

private:
    int ckPickStep(const tagDVT2D& p);
    int ckChooseStep();
    int ckResolvePress();
    void ckTakePicked(CZlEnt* ent, int index);
    void ckDropPicked();
    // The kind for the shape and line range without hole style.
    int ckPlainKind() const;
    // Puts the computed points into the work dimension.
    void ckPutPoints(CZlEntGrp* grp);
    void ckCalcAuxArcs();
    // Back to the first step: picked entity dropped, blocks left, value position normal.
    void ckRestartPick();
};
