#pragma once
// The end-point commands (1302, 1304, 1305): move existing knots to a point (mode 1); stretch
// an end to the projection of a target point or by a signed length (mode 2); stretch an end to
// the crossing of its extension with a boundary entity (mode 3). The line switch of modes 2
// and 3 works on every entity that a drawn segment crosses, all in one undo step.

#include "cmd/ops/core/operate.h"
#include "db/geom/vt2d.h"
#include "db/select/nav_state.h"

#include <memory>

class CKOpTermPoint : public CKOperate {
public:
    explicit CKOpTermPoint(int arg = 1);
    ~CKOpTermPoint() override;
    const char* ckClassName() const override { return "CKOpTermPoint"; }

    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    BOOL ckRestart(int flag) override;
    BOOL ckReset(BOOL restart) override;
    int ckOnStep() override;
    int ckBackStep(int n) override;
    UINT ckGetCmdNameID() override { return 10020; }
    UINT ckGetModeNameID() override;
    UINT ckGetPopupMenuID() override { return 467; }
    UINT ckGetStepMessageID() override;
    BOOL ckIsPmodeEnabled() override;
    unsigned ckGetPmodeFlags() override;
    int ckGetUndoMode() override { return 1; }
    BOOL ckIsUndoEnabled() override;
    BOOL ckIsDbUndoFree() override { return (m_nMode != 2 && m_nPoint <= 0) ? 1 : 0; }
    void ckOnEditUndo() override;
    void ckOnDefChange(int arg) override;
    void ckOnMovePoint(UINT flags) override;
    void ckClearNaviState() override;
    void ckOnDrawOpe(CKDC& dc) override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* exchange) override;

    // Sets the mode (1-3); a different mode resets the command past step 0 and restarts it.
    void ckSetMode(int mode);

    // The new position of end `end` (0 start, 1 end) of a line or an arc stretched by length
    // (negative shortens). 0 and out untouched for another kind, a line of no length, or a
    // result that would leave the entity without length or reversed (or an arc a full turn or
    // more).
    static int ckStretchEnd(CZlEnt* ent, int end, double length, tagDVT2D* out);
    // The end of the line p0-p1 that moves to the crossing x when the end `end` nearer the pick
    // was chosen (pickFoot: the pick projected onto the line): with rule 0 and x inside the
    // line, the end on the pick's side of x; else `end`.
    static int ckLineEndToMove(const tagDVT2D& p0, const tagDVT2D& p1, int end, const tagDVT2D& pickFoot,
                               const tagDVT2D& x, int rule);

    int m_nMode = 1;
    CoGrpEntKtAr m_knots;
    double m_dLength = 0.0;
    int m_bLength = 0;
    int m_bLine = 0;
    CZlEnt* m_pBound = nullptr;
    std::unique_ptr<CZlEnt> m_pBoundDup;
    std::unique_ptr<CZlEnt> m_pStretchDup;
    std::unique_ptr<CZlEnt> m_pPreview;
    CZlEntGrp* m_pStretchGrp = nullptr;
    int m_nStretchIndex = -1;
    int m_nStretchKnot = 0;
    tagDVT2D m_vtStretchPick{0.0, 0.0};
    CKVt2Ds m_cross;
    int m_nCmdCnStart = 0;
    int m_nChxPointEnt = 0;
    // Undo steps recorded by the line runs of the last segment.
    int m_nChanged = 0;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;

private:
    tagDVT2D& pt(int i);
    void clearAll();
    // The end of an entity nearest p: its group, index and knot; null when none.
    CZlEnt* termAt(const tagDVT2D& p, CZlEntGrp** grp, int* index, int* knot);
    // Moves knot of the entity to the point (child: join the previous step); 1 when moved.
    int moveKnot(CZlEntGrp* grp, int index, int knot, const tagDVT2D& to, int child, CKDReg2D& region);
    // Mode 3: the end moved to the chosen crossing x (line-to-line rule applied).
    int stretchTo(CZlEnt* ent, CZlEntGrp* grp, int index, int knot, const tagDVT2D& pick, const tagDVT2D& x, int child,
                  CKDReg2D& region);
    // The runs of the line switch over the segment a-b; the number of changes.
    int runSegment(const tagDVT2D& a, const tagDVT2D& b, CKDReg2D& region);
    void finishChange(CKDReg2D& region, int flag);
    void OnBarLength();
    void OnBarLengthCheck();
    void OnBarLine();
};
