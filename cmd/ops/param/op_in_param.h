#pragma once
// The length parameter input commands (1331 normal, 1332 split): two measured points, the
// display position (and for 1332 the split base point), the variable text and order, then the
// influence regions whose points the new parametric length moves when it is executed.

#include "cmd/ops/core/op_select.h"

#include <QString>

#include <memory>
#include <vector>

class CZlParamEnt;

class CKOpInParamNm : public CKOpExSelK {
public:
    enum : int {
        kBarDir = 41,
        kBarText = 31,
        kBarOrder = 32,
        kBarEntSel = 25,
        kBarMode = 42,
        kBarEndSel = 7,
        kBarConfirm = 8,
    };

    CKOpInParamNm();
    ~CKOpInParamNm() override;

    const char* ckClassName() const override { return "CKOpInParamNm"; }
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    int ckOnStep() override;
    int ckBackStep(int n) override;
    BOOL ckReset(BOOL restart) override;
    UINT ckGetCmdNameID() override { return 10024; }
    UINT ckGetModeNameID() override { return ckKind() == 1 ? 10253 : 10252; }
    UINT ckGetPopupMenuID() override { return 462; }
    // The influence step: end the region while a fence is pending, else confirm and finish.
    UINT ckGetEndMenuID() override { return ckInInfluence() ? (ckHasFencePoints() ? 407u : 408u) : 0u; }
    UINT ckGetStepMessageID() override;
    BOOL ckIsPmodeEnabled() override;
    BOOL ckIsRubberDone(int arg) override;
    int ckGetCursorID() override;
    unsigned ckGetPmodeFlags() override;
    BOOL ckIsUndoEnabled() override { return ckInInfluence() ? 0 : 1; }
    BOOL ckIsDbUndoFree() override { return ckInInfluence() ? 0 : 1; }
    void ckOnEditUndo() override;
    void ckOnEditRedo() override;
    // Shift (key 16) belongs to the entity selection here: it changes no setting.
    void ckOnKeyDown(UINT key, BOOL down, CZilView* view, UINT modifiers) override;
    BOOL ckIsNeedExecKeyProc(UINT key, UINT modifiers) override { return key == 16 || CKOpExSelK::ckIsNeedExecKeyProc(key, modifiers); }
    // The last point given; none before the first.
    tagDVT2D* ckGetStepBasePointPtr() override;
    BOOL ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) override;
    // In the influence step a plain click on an entity selects that entity's points.
    BOOL ckOnLButtonUp(UINT flags, int x, int y, CZilView* view) override;
    void ckOnMovePoint(UINT flags) override;
    // Snaps without the key flags; Control only decides the effective direction.
    BOOL ckSnapClickPoint(UINT flags, int x, int y, int setCursor) override;
    void ckUpdateNavi(UINT flags, CZilView* view, int postCursor) override;
    // The influence step's hover is the selection's; the point steps have none of their own.
    void ckClearNaviState() override;
    BOOL ckDrawOpe(CKDC& dc, int arg) override;
    void ckOnDrawOpe(CKDC& dc) override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    void ckOnDrawCapture(CKDC& dc) override;
    void ckOnInputTermpoint(int how) override;
    BOOL ckIsEnableTermpoint() override { return ckInInfluence() ? 1 : 0; }
    int ckOnCmdParam(CKCmdPack* pack) override;
    // Option values of the menus: 101 and 102 end the selection; 110-112 the measuring
    // direction; 115-117 the influence mode; 120 toggles the entity selection switch; a direct
    // value at the command's option index.
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;

    // The option index that takes a direct value of the measuring direction (kOptDir) or the
    // influence mode (kOptMode); -1 none.
    enum : int { kOptDir, kOptMode };
    virtual int ckOptionIndex(int slot) const { return slot == kOptDir ? 0 : 1; }
    // Whether the command measures along a direction it offers.
    virtual bool ckHasDirection() const { return true; }
    // Menu values: the direction (before the second point) and the influence mode (in the
    // influence step); false when the value does not apply now.
    bool ckSetDirection(int dir);
    bool ckSetInfMode(int mode);

    int ckGetSelMethod() override { return 11; }
    BOOL ckIsRemoveMode() override { return m_nInfMode == 2 ? 1 : 0; }
    BOOL ckIsParamPntSel() override { return 1; }
    int ckGetParamPntEnt() override { return m_iNew; }
    int ckGetParamPntKind() override { return ckKind(); }

    // The parameter kind: 0 normal (1331), 1 split (1332).
    virtual int ckKind() const { return m_nCmdID == 1332 ? 1 : 0; }
    // Points before the variable text: 3, or 4 with the split base point.
    virtual int ckPointCount() const { return ckKind() == 1 ? 4 : 3; }
    bool ckInInfluence() const { return m_nPoint == ckPointCount() + 1; }
    // The parametric dimension of the points and the text, added as one undo step; 1 on success.
    virtual int ckCreate();
    // A new work dimension of the command's kind.
    virtual void ckNewWork();
    // The influence points go to the new dimension; the next cycle starts.
    void ckFinishCycle();
    // Ends a selection of the influence step: the picked entity's points (how 1, after a plain
    // click) or those inside the fence or window; region gets the closed outline (the picked
    // entity's extent as a rectangle).
    void ckCompleteSelection(int how, std::vector<tagDVT2D>* region);
    // The measuring direction in force: the chosen one, or while Control is held in free
    // mode the axis along which the pointer is farther from the first point.
    int ckEffDir() const { return m_nEffDir; }
    // Told when the effective direction changed.
    virtual void ckOnEffDirChanged() {}
    // Told after the selection took a press or a release in the influence step.
    virtual void ckOnSelClick() {}

    void OnBarDir();
    void OnBarText();
    void OnBarOrder();
    void OnBarMode();
    void OnBarEntSel();

    int m_nDir = 2;
    int m_nEffDir = 2;
    int m_nInfMode = 0;
    BOOL m_bEntSel = 0;
    // The entity of a plain click in the influence step (-1 none).
    int m_iPick = -1;
    QString m_strText;
    std::unique_ptr<CZlParamEnt> m_pWork;
    int m_iNew = -1;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;

private:
    // The index of the dimension made in this cycle (-1 none).
    int ckNewIndex() const { return m_iNew; }
    // The feet of the measured points on the dimension line through the display position.
    void ckFeet(const tagDVT2D& display, tagDVT2D* f0, tagDVT2D* f1) const;
    int ckNextOrder() const;
    // Sets the effective direction from the pointer and the key flags (before the display
    // position is given).
    void ckDecideEffDir(UINT flags);
};

// The radius parameter input commands: 1333 picks a circle, arc or hole and then takes its
// influence regions; 1334 picks a fillet arc, whose corner points are its influence points.
class CKOpInParamR : public CKOpInParamNm {
public:
    const char* ckClassName() const override { return "CKOpInParamR"; }
    int ckKind() const override { return ckIsFillet() ? 5 : 4; }
    int ckPointCount() const override { return 1; }
    // The fillet forms: 1334 here, 1324 of the measured-radius change.
    bool ckIsFillet() const { return m_nCmdID == 1334 || m_nCmdID == 1324; }
    int ckOnStep() override;
    int ckBackStep(int n) override;
    BOOL ckReset(BOOL restart) override;
    UINT ckGetModeNameID() override { return ckIsFillet() ? 10255 : 10254; }
    UINT ckGetStepMessageID() override;
    BOOL ckIsPmodeEnabled() override;
    unsigned ckGetPmodeFlags() override;
    // 1333 takes the influence mode as a direct value at index 0; 1334 has no options.
    int ckOptionIndex(int slot) const override { return slot == kOptMode && !ckIsFillet() ? 0 : -1; }
    // 1333 remembers the influence mode (0) and the entity selection switch (1); 1334 nothing.
    int ckOnCmdParam(CKCmdPack* pack) override;
    bool ckHasDirection() const override { return false; }
    BOOL ckDrawOpe(CKDC& dc, int arg) override;
    void ckOnDrawOpe(CKDC& dc) override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    // Step 0: the circle, arc or hole (the fillet arc for 1334) under the pointer is
    // highlighted.
    void ckClearNaviState() override;
    void ckOnInputTermpoint(int how) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    int ckCreate() override;
    void ckNewWork() override;

    tagDVT2D m_vtCentre{0.0, 0.0};
    tagDVT2D m_vtDisplay{0.0, 0.0};

private:
    // The fillet points highlighted by the pick of 1334 are dropped.
    void ckDropFilletPoints();
};
