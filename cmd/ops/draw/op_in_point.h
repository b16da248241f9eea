#pragma once
// The point commands: 1161 free points (single points, or points dividing the segment between
// two clicks) and 1162 points dividing a line, arc or circle, whole or between two points on
// it; by a count or a pitch. All points of one placement are one undoable step.

#include "cmd/ops/core/operate.h"
#include "db/core/point.h"

#include <vector>

class CZlEnt;

// Where the points of a division lie.
struct PointDivision {
    // The division is possible (else the count and pitch are not suitable).
    bool ok = false;
    std::vector<tagDVT2D> points;
};

// Points dividing the segment a-b by count (0: from the pitch) or pitch (0: from the count);
// withEnds puts points at both ends (the free mode's place mode 0), else only between the ends
// and at least two parts are needed.
PointDivision kDividePointsOnSegment(const tagDVT2D& a, const tagDVT2D& b, int count, double pitch, bool withEnds);
// Points dividing the arc about centre counter-clockwise from start to end (radius from the
// start); a full turn (start at the angle of end, fullTurn) starts at start, else only the
// points strictly between.
PointDivision kDividePointsOnCircle(const tagDVT2D& centre, const tagDVT2D& start, const tagDVT2D& end, int count,
                                    double pitch, bool fullTurn);

class CKOpInPoint : public CKOperate {
public:
    explicit CKOpInPoint(int onElement);
    ~CKOpInPoint() override;

    const char* ckClassName() const override { return "CKOpInPoint"; }
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    BOOL ckRestart(int flag) override;
    int ckOnStep() override;
    int ckBackStep(int n) override;
    UINT ckGetCmdNameID() override { return 10006; }
    UINT ckGetModeNameID() override { return m_bOnElement ? 10186 : 10185; }
    UINT ckGetPopupMenuID() override { return 474; }
    _CZlEntAttr* ckGetEntAttr(int kind) override;
    BOOL ckIsPmodeEnabled() override { return (!m_bOnElement || m_nPoint >= 1) ? 1 : 0; }
    UINT ckGetStepMessageID() override;
    void ckOnDefChange(int arg) override;
    void ckOnEditUndo() override;
    void ckOnEditRedo() override;
    BOOL ckIsDbUndoFree() override { return m_nPoint == 0 ? 1 : 0; }
    void ckOnMovePoint(UINT flags) override;
    void ckOnDrawOpe(CKDC& dc) override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    unsigned ckGetPmodeFlags() override { return (m_bOnElement && m_nPoint == 0) ? 2u : 0x201u; }
    void ckClearNaviState() override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;

    // Keeps a duplicate of the element and its index; the old one goes.
    void ckKeepPick(CZlEnt* ent, int index);
    // Drops the kept element (with redraw: the selection cleared or its area redrawn).
    void ckDropPick(BOOL redraw);
    // After undo or redo between two points: the kept element is found and selected again.
    void ckReselectPick();
    // Places the division; 0 after message 3137 (nothing placed).
    BOOL ckPlaceOnSegment(const tagDVT2D& a, const tagDVT2D& b, CKDReg2D& extent);
    BOOL ckPlaceOnCircle(const tagDVT2D& centre, const tagDVT2D& start, const tagDVT2D& end, CKDReg2D& extent);
    BOOL ckIsSinglePoint() const { return (!m_bOnElement && m_nDivision == 0 && m_dPitch == 0.0) ? 1 : 0; }

    void OnBarPlaceMode();
    void OnBarShape();
    void OnBarDivision();
    void OnBarPitch();

    // ---- data ----
    CZlPoint m_point;
    CZlEnt* m_pPickEnt = nullptr;
    int m_nPickIndex = -1;
    int m_bOnElement;
    int m_nPlaceMode = 0;
    int m_nDivision = 0;
    double m_dPitch = 0.0;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;

private:
    tagDVT2D& pt(int i) { return m_pvtPoint[i]; }
    // Appends one point per position in one undoable step; the extent grows by each.
    void ckAppendPoints(const std::vector<tagDVT2D>& positions, bool touch, CKDReg2D& extent);
    // After a placement: the last position is entry 0, the drawing redrawn, step 0.
    void ckAfterPlacement(const tagDVT2D& last, CKDReg2D& extent);
    void ckRedrawKept();
    // The step-2 overlay of the part between the two points on the kept element.
    bool ckTracePart(tagDVT2D& from, tagDVT2D& to, tagDVT2D& centre, bool& arcLike);
    std::vector<tagDVT2D> m_aLastPlaced;
};
