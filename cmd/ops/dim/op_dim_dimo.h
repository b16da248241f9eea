#pragma once
// The mould dimension command (1248): ordinate dimensions measured from one origin along one
// direction, placed as a run whose values lie on one line, with an optional zero dimension at
// the origin and an optional shift of each value sideways so that neighbours do not overlap.
//
// Steps: 0 origin (or the reference entity in the reference modes), 1 origin, 2 first
// measured point, 3 display position (first of a run) or next measured point, 4 reference
// point or confirmation; from 5 the base's placement steps.

#include "cmd/ops/dim/op_dim.h"
#include "db/text/dimo.h"

class CZlEnt;

class CKOpDimDimo : public CKOpDim {
public:
    // Value-shift modes (control 62).
    enum : int { SHIFT_NONE = 0, SHIFT_MANUAL = 1, SHIFT_AUTO = 2 };

    CKOpDimDimo();
    ~CKOpDimDimo() override;

    const char* ckClassName() const override { return "CKOpDimDimo"; }
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    int ckOnStep() override;
    int ckBackStep(int n) override;
    BOOL ckReset(BOOL restart) override;
    BOOL ckIsPmodeEnabled() override;
    BOOL ckHasPoint() override { return m_nPoint == 2 ? 1 : 0; }
    UINT ckGetStepMessageID() override;
    void ckOnEditUndo() override;
    void ckOnEditRedo() override;
    BOOL ckIsDbUndoFree() override;
    void ckOnMovePoint(UINT flags) override;
    tagDVT2D* ckGetStepBasePointPtr() override;
    void ckOnDrawOpe(CKDC& dc) override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    unsigned ckGetPmodeFlags() override;
    void ckUpdateNavi(UINT flags, CZilView* view, int postCursor) override;
    void ckClearNaviState() override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    int ckGetMeasureStepCount() override { return 5; }
    BOOL ckIsMeasured() override { return m_nPoint > 3 ? 1 : 0; }
    BOOL ckUpdateWorkDim() override;
    int ckCreateDim() override;
    double ckGetMeasuredValue() override;
    void ckOnValueShiftChanged() override;
    // A new zero dimension (the caller owns it) before the first dimension of a run, else
    // null.
    CZlDim* ckGetZeroDim() override;

    // The picked reference entity: a copy and its index; dropped with its selection state
    // left alone; selected again in the drawing.
    void ckSetPickedEnt(CZlEnt* ent, int index);
    void ckClearPickedEnt();
    void ckReselectPickedEnt();

    // The reference modes (direction index 3 and 4).
    BOOL ckIsRefMode() const { return (m_nDirIndex == 3 || m_nDirIndex == 4) ? 1 : 0; }
    // No dimension of the run made yet, or only its zero dimension.
    BOOL ckIsFirstOfRun() const { return (m_nChainCount == 0 || (m_bZeroInRun && m_nChainCount == 1)) ? 1 : 0; }
    // The direction mode of the direction index, without the reset the reference modes ask
    // for on a change.
    void ckSetDirFromIndex();
    // The measuring direction's foot from the origin towards p.
    tagDVT2D ckCalcDirPoint(const tagDVT2D& p);
    // Navigation state of an entity under the cursor at the reference pick.
    static constexpr UINT kNaviEntTouched = 256;

    // ---- data ----
    CZlDimo m_dimo;
    // Origin, direction point, unit normal of the measuring direction and 10 times it,
    // measured point, its foot on the value line, shift reference.
    tagDVT2D m_vtO{0.0, 0.0};
    tagDVT2D m_vtO2{0.0, 0.0};
    tagDVT2D m_vtN{0.0, 1.0};
    tagDVT2D m_vtN10{0.0, 10.0};
    tagDVT2D m_vtM{0.0, 0.0};
    tagDVT2D m_vtF{0.0, 0.0};
    tagDVT2D m_vtS{0.0, 0.0};
    // The picked reference entity (a copy), its index and its end points.
    CZlEnt* m_pPickedEnt = nullptr;
    int m_nPickedIndex = -1;
    int m_bPickedLine = 0;
    tagDVT2D m_vtLine[2] = {{0.0, 0.0}, {0.0, 0.0}};
    // The zero dimension of the run is in the drawing.
    int m_bZeroInRun = 0;
    // The undo-command count when the command started.
    int m_nStartCmdCount = 0;

private:
    // The sideways shift of the value (paper length) by the value-shift mode, at step 4.
    double ckCalcManualShift();
    double ckCalcAutoShift();
    // Writes the points and attributes into the work dimension and recomputes it.
    void ckPutWorkDim();
};
