#pragma once
// The cloud markup command (1285, markup variant 1287): the user selects a closed loop with the
// loop methods of the paint command, and a chain of arcs bulging outward along its outline is
// added as one block in one undo step.

#include "cmd/ops/draw/op_in_paint.h"
#include "db/core/arc.h"

#include <vector>

// The arc from a to b through the bulge point q into arc (centre, radius, ends, direction);
// 0 when a and b, or q and b, lie closer than 1e-6, or the three points are collinear.
int ckMakeCloudArc(const tagDVT2D& a, const tagDVT2D& b, const tagDVT2D& q, tagZlARC& arc);

// The chords of one side of length len under the maximum length m: full steps of equal length
// (step receives it; the pitch belongs to it) and, when the end is not reached, a last shorter
// chord. Chord lengths in order; empty when the side is too short for an arc (below a tenth
// of m).
std::vector<double> ckCloudChords(double len, double m, double* step);

class CKOpInCloudMark : public CKOpInLoopArea {
public:
    explicit CKOpInCloudMark(int markup);
    const char* ckClassName() const override { return "CKOpInCloudMark"; }
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    int ckOnStep() override;
    int ckBackStep(int n) override;
    // "雲マーク"
    UINT ckGetCmdNameID() override { return 10090; }
    UINT ckGetPopupMenuID() override { return 0; }
    UINT ckGetEndMenuID() override { return 0; }
    int ckGetCursorID() override;
    BOOL ckIsPmodeEnabled() override;
    UINT ckGetStepMessageID() override;
    BOOL ckIsDbUndoFree() override { return 1; }
    void ckOnMovePoint(UINT flags) override;
    BOOL ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) override;
    void ckOnInputTermpoint(int arg) override;
    unsigned ckGetPmodeFlags() override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* exchange) override;
    int ckGetSelMethod() override;
    BOOL ckIsAlsoInLoop() override { return 0; }
    int ckGetFilterPreset() override { return 2; }
    int ckGetLoopNavOption() override { return 1; }
    CZlEnt& ckWorkEnt() override { return m_arc; }
    void ckLoadStyleFile() override;

    // Builds the cloud on the first selected loop; the index of the block, -1 when nothing
    // was made (after the failure box when an arc could not be made).
    int ckMakeCloud();
    // Controls 167 and 168.
    void OnBarPitch();
    void OnBarMaxLength();

    CZlArc m_arc;
    double m_dMaxLength = 10.0;
    double m_dPitch = 5.0;
    int m_bMarkup = 0;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;

private:
    // The arcs of every side into out (pieces' first arc and count in runs); false when one
    // cannot be made.
    bool ckCloudArcs(CZlSubGrp& loop, int count, std::vector<CZlArc*>& out, std::vector<int>& runs);
    // The end steps after a cloud: current point, fence emptied, selection cleared, redraw.
    void ckEndCloud(const CKDReg2D& loopReg, int pieces);
};
