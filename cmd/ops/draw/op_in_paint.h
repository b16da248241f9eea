#pragma once
// The paint (1282) and hatching (1281) commands: the user collects closed loops with the loop
// methods of the selection base (automatic, traced, multi-point, entity part, remove), ends the
// selection, and the loops become the outline of one new paint or hatch entity, each entity
// one undo step. Hatch patterns that pass through a point ask for it after the selection.

#include "cmd/ops/core/op_select.h"
#include "db/core/def.h"
#include "db/core/fill.h"
#include "db/core/paint.h"

class _CTvLoop;

// Writes the caption of the option bar's push button with the id.
void ckSetBarButtonText(CKOperate* op, int id, const QString& text);

// What both commands share: the loop methods, the real/virtual filter, the prompts, the bar's
// method and filter combos and the entity made from the loop tracks.
class CKOpInLoopArea : public CKOpExSelK {
public:
    // Loop methods of combo 178.
    enum { LOOP_AUTO = 0, LOOP_TRACE = 1, LOOP_POINTS = 2, LOOP_PART = 3, LOOP_REMOVE = 4 };

    CKOpInLoopArea();

    int ckGetSelMethod() override;
    BOOL ckIsRemoveMode() override { return m_nSelMode == LOOP_REMOVE ? 1 : 0; }
    BOOL ckIsLoopNav() override { return 1; }
    BOOL ckIsAlsoInLoop() override;
    int ckGetFilterPreset() override { return 7; }
    int ckGetRealVirtualFilter() override { return m_nRealVirtual; }
    int ckGetLoopNavOption() override { return 2; }
    int ckGetUndoStepLimit() override { return 0; }

    UINT ckGetPopupMenuID() override { return 475; }
    _CZlEntAttr* ckGetEntAttr(int kind) override;
    UINT ckGetStepMessageID() override;
    void ckOnDefChange(int arg) override;
    BOOL ckIsDbUndoFree() override { return ckIsUndoEnabled(); }
    void ckOnMovePoint(UINT flags) override;
    BOOL ckIsEnableTermpoint() override;
    void ckOnDrawCapture(CKDC& dc) override;
    void ckOnDrawOpe(CKDC& dc) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    void ckDoRBarExchange(CKRBarExchange* exchange) override;
    // The method and filter combos go to this command's handlers, not the selection bar's.
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

    // The work entity whose attribute the bar edits and whose copy is added.
    virtual CZlEnt& ckWorkEnt() = 0;
    // The selection has ended (the pass point is awaited or the entity is being made).
    BOOL ckIsSelectionEnded() const { return m_nPoint > 0 ? 1 : 0; }
    // Loops held by the loop tracks of the edited group.
    int ckGetLoopCount();
    // The loop tracks into the outline of work (pieces, chain count and pieces per chain);
    // prepare fills the rest (the hatch's pattern). Then the region, one undo step that adds a
    // copy, the selection emptied and the region redrawn. The new entity's index, -1 when
    // nothing was made.
    int ckMakeLoopEntity(CZlEnt& work, _CTvLoop& outline);
    // Combo 178 and 181, the inner-loop switch.
    void OnBarSelMode();
    void OnBarRealVirtual();
    void OnBarAlsoInLoop();
    // The style load of button 60 (paint) or 51 (hatching).
    virtual void ckLoadStyleFile() = 0;

    int m_nRealVirtual = 1;
    int m_nSelMode = LOOP_AUTO;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;
    // The automation loop request ends with the loops selected (1) or cancelled (0).
    void ckEndAutoLoopRequest(int result);
    BOOL ckIsAutoLoopRequest() const { return (m_uAutoFlags & OPAUTO_KEEPSEL) ? 1 : 0; }
    // The selection base's back step of one step; below 0 an automation request ends
    // cancelled and the command goes to the default command.
    int ckBackStepSelection();
};

class CKOpInPaint : public CKOpInLoopArea {
public:
    CKOpInPaint();
    const char* ckClassName() const override { return "CKOpInPaint"; }
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    int ckOnStep() override;
    int ckBackStep(int n) override;
    // "塗り潰し"
    UINT ckGetCmdNameID() override { return 10016; }
    UINT ckGetEndMenuID() override { return 506; }
    BOOL ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) override;
    void ckOnInputTermpoint(int arg) override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    CZlEnt& ckWorkEnt() override { return m_paint; }
    void ckLoadStyleFile() override;

    CZlPaint m_paint;
};

class CKOpInFill : public CKOpInLoopArea {
public:
    CKOpInFill();
    const char* ckClassName() const override { return "CKOpInFill"; }
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    int ckGetSelMethod() override;
    int ckOnStep() override;
    int ckBackStep(int n) override;
    // "ハッチング"
    UINT ckGetCmdNameID() override { return 10015; }
    UINT ckGetEndMenuID() override { return 507; }
    int ckGetCursorID() override;
    BOOL ckIsPmodeEnabled() override;
    UINT ckGetStepMessageID() override;
    BOOL ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) override;
    unsigned ckGetPmodeFlags() override;
    void ckOnInputTermpoint(int arg) override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* exchange) override;
    CZlEnt& ckWorkEnt() override { return m_fill; }
    void ckLoadStyleFile() override;

    // The current pattern asks for a pass point.
    static BOOL ckPatternTakesPassPoint();
    // The pattern dialog on the command's copy of the default record; the drawing's own
    // record is back in place afterwards. The dialog's answer.
    int ckRunPatternDialog();
    // Makes the hatch at the pass point (ignored unless the pattern takes one).
    void ckMakeHatch(const tagDVT2D& pass);

    CZlDef m_defCopy;
    CZlFill m_fill;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;
};
