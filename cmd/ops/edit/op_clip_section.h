#pragma once
// Section erase (1022): a click on a line, circle, arc, ellipse or elliptic arc erases its
// stretch between the nearest crossings with other entities on either side of the click (keep
// mode, or Ctrl held: everything of it outside that stretch); an entity that nothing crosses
// is erased whole. Line mode erases the stretches around every crossing of a drawn segment.
// The erase of the marked stretches is one undo step.

#include "cmd/ops/core/operate.h"

#include <vector>

class CZlPtrkGrp;

class CKOpClipSection : public CKOperate {
public:
    CKOpClipSection();
    const char* ckClassName() const override { return "CKOpClipSection"; }

    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    BOOL ckRestart(int flag) override;
    int ckOnStep() override;
    // "部分編集", mode "区間消去"
    UINT ckGetCmdNameID() override { return 10081; }
    UINT ckGetModeNameID() override { return 10133; }
    UINT ckGetPopupMenuID() override { return 481; }
    UINT ckGetStepMessageID() override;
    BOOL ckIsPmodeEnabled() override { return m_bLine ? 0 : 1; }
    unsigned ckGetPmodeFlags() override { return m_bLine ? 1 : 2; }
    BOOL ckIsUndoEnabled() override { return 1; }
    BOOL ckIsDbUndoFree() override { return 1; }
    BOOL ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) override;
    void ckOnMovePoint(UINT flags) override;
    void ckClearNaviState() override;
    // As the selection commands: a click is taken without a navigation entity too (a Ctrl
    // guide would otherwise refuse the click on a masked entity).
    BOOL ckIsNaviTermOK() override { return 1; }
    void ckOnDrawOpe(CKDC& dc) override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* exchange) override;

    // The stretch of the entity around pt (on it) between its nearest crossings with the
    // cutters (cutter filter 0 all, 1 no construction lines, 2 construction lines only): 1 with
    // the bounds in a and b; 0 when nothing bounds it (no crossing, or one touching point of a
    // closed curve).
    static int ckStretchBounds(CZlEntGrp* grp, CZlEnt* ent, int index, const tagDVT2D& pt, int cutter, tagDVT2D* a,
                               tagDVT2D* b);
    // Adds to the free tracks the stretch a-pt-b of the entity, or with keep what lies outside
    // it; the number of tracks added.
    static int ckAddStretchTracks(CZlEntGrp* grp, CZlEnt* ent, int index, const tagDVT2D& a, const tagDVT2D& pt,
                                  const tagDVT2D& b, int keep);
    // Erases the pieces the free tracks mark as one undo step (a parent step 27 heading the clip
    // and the delete) and empties the tracks; region receives what changed. 0, and no step
    // recorded, when the tracks mark nothing that could be erased.
    static int ckEraseTrackedStretch(CZlEntGrp* grp, CKDReg2D* region);

    // Whether keep mode is in force for this click: the keep switch or Ctrl held.
    bool ckIsKeep() const { return m_bKeep || m_bCtrl; }

    int m_nTarget = -1;
    int m_bCtrl = 0;
    int m_nCutter = 0;
    int m_bKeep = 0;
    int m_bLine = 0;
    tagDVT2D m_vtFirst{0.0, 0.0};

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;

private:
    int stepNormal(const tagDVT2D& p);
    int stepLine(const tagDVT2D& a, const tagDVT2D& b);
};
