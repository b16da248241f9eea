#pragma once
// Trim to crossing (1306): two lines are picked; the end of each on the side where it was
// picked moves to the crossing of their carriers, both in one undoable knot move. Lines that
// meet beyond their ends are both extended from their nearer ends.

#include "cmd/ops/core/operate.h"

class CKOpTrimCross : public CKOperate {
public:
    CKOpTrimCross();
    const char* ckClassName() const override { return "CKOpTrimCross"; }

    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    BOOL ckRestart(int flag) override;
    BOOL ckReset(BOOL restart) override;
    int ckOnStep() override;
    int ckBackStep(int n) override;
    // "端点処理", mode "交点に伸縮"
    UINT ckGetCmdNameID() override { return 10020; }
    UINT ckGetModeNameID() override { return 10251; }
    UINT ckGetPopupMenuID() override { return 467; }
    UINT ckGetStepMessageID() override { return m_nPoint <= 0 ? 10834 : 10835; }
    BOOL ckIsPmodeEnabled() override { return 0; }
    unsigned ckGetPmodeFlags() override { return 2; }
    BOOL ckIsUndoEnabled() override { return m_nPoint == 1 ? 0 : 1; }
    void ckClearNaviState() override;
    void ckOnDrawOpe(CKDC& dc) override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;

    // Which end (0 start, 1 end) of the segment p0-p1 picked at pick moves to the crossing x.
    static int ckEndToMove(const tagDVT2D& p0, const tagDVT2D& p1, const tagDVT2D& pick, const tagDVT2D& x);

    CZlEnt* m_pFirst = nullptr;
    CZlEntGrp* m_pFirstGrp = nullptr;
    int m_nFirst = -1;
    tagDVT2D m_avtPick[2]{};

private:
    // The line at p (any group of the drawing); null when none.
    CZlEnt* lineAt(const tagDVT2D& p, CZlEntGrp** grp, int* index);
    void dropFirst();
};
