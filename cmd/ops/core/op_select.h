#pragma once
// The selection commands: the selection base CKOpSelK, the plain selection command CKOpSelect
// (the default command, 1011), the select-and-modify commands that suit one kind of selection,
// and the base of commands that edit the selection, CKOpSeledEdit. Picking, dragging and the
// option bars of these commands come with the selection commands; here they keep the kind they
// report and harmless answers.

#include "cmd/app/cmd_ids.h"
#include "cmd/ops/core/operate.h"
#include "db/core/ent_attr.h"
#include "db/core/prop.h"
#include "db/geom/reg2d.h"
#include "db/geom/scan_crs.h"
#include "db/geom/trans_packet.h"
#include "db/geom/vt2d.h"
#include "platform/geometry.h"

#include <memory>

class CZlProp;
class CZlPtrkGrp;
class MCOLOR;

// The selection base: turns clicks, drags and fences into the selection routines of the
// current entity group (picked entities, loop and free path tracks). Modes 0-16 of
// ckGetSelMethod; the fixed points of the zone, fence or trace in progress are m_vtsFence[0 ..
// m_nSelPoint - 1], entry m_nSelPoint follows the pointer. Bodies: op_select.cpp (steps, back
// step, input), op_selk_trace.cpp (traces), op_selk_bar.cpp (the selection bar, filters,
// select-next, double clicks).
class CKOpSelK : public CKOperate {
public:
    CKOpSelK();
    // Drops the group's path tracks and automatic dimension points.
    ~CKOpSelK() override;
    const char* ckClassName() const override { return "CKOpSelK"; }

    // Bits of m_uSelFlags.
    enum : unsigned { SELF_SHIFT = 0x4, SELF_CTRL = 0x8, SELF_ALT = 0x20 };

    // ---- overridden operations of CKOperate ----
    int ckGetSelBarState() override;
    BOOL ckEndOperate(CKOperate* next) override;
    BOOL ckRestart(int flag) override;
    int ckOnStep() override;
    int ckBackStep(int n) override;
    BOOL ckReset(BOOL restart) override;
    void ckShowOpWindows(BOOL show) override;
    // "選択"
    UINT ckGetCmdNameID() override { return 10000; }
    UINT ckGetPopupMenuID() override { return 456; }
    UINT ckGetEndMenuID() override { return 409; }
    int ckGetCursorID() override;
    BOOL ckDrawOpe(CKDC& dc, int arg) override;
    BOOL ckIsPmodeEnabled() override;
    void ckOnActivate(BOOL ownDoc) override;
    void ckOnMovePoint(UINT flags) override;
    BOOL ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) override;
    BOOL ckOnLButtonUp(UINT flags, int x, int y, CZilView* view) override;
    BOOL ckOnRButtonUp(UINT flags, int x, int y, CZilView* view) override;
    BOOL ckOnLButtonDblClk(UINT flags, int x, int y, CZilView* view) override;
    BOOL ckOnRButtonDblClk(UINT flags, int x, int y, CZilView* view) override;
    void ckOnDrawCapture(CKDC& dc) override;
    void ckOnDrawOpe(CKDC& dc) override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    unsigned ckGetPmodeFlags() override;
    void ckGetPmode(UINT flags, int* mode, unsigned* autoOpt, unsigned* extra) override;
    BOOL ckIsPmodeRegOff() override;
    void ckClearNaviState() override;
    BOOL ckIsNaviTermOK() override { return 1; }
    BOOL ckOnTextEdit(const CKDReg2D* region, const QString& text) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* exchange) override;
    // The bar's controls (message map of the selection bar).
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

    // ---- virtual operations added by the selection base ----
    virtual int ckGetSelStepCount() { return m_nSelPoint; }
    // The property record of the selection (valid: out); null here.
    virtual CZlProp* ckGetSelProp(int* valid);
    // The page a double click shows (-1: chosen by the double click itself).
    virtual int ckGetDblClkPage() { return -1; }
    virtual BOOL ckIsLoopNav() { return 0; }
    virtual BOOL ckHasEndButton() { return 0; }
    virtual BOOL ckHasPolyEndButton() { return 0; }
    // Mode-change check after the method, remove switch or filter changed.
    virtual int ckOnSelModeChange();
    // The selection mode 0-16.
    virtual int ckGetSelMethod() { return 1; }
    virtual BOOL ckIsRemoveMode() { return 0; }
    virtual int ckGetLoopOption() { return 0; }
    virtual BOOL ckIsSymbolSelMode() { return 0; }
    // After a sub-step changed the selection.
    virtual void ckOnSelChanged() {}
    virtual BOOL ckIsAlsoInLoop() { return 0; }
    virtual BOOL ckGetParamPntOption();
    // Restricts the candidates of pick, window and trace (count first, then indexes); null: all.
    virtual const int* ckGetSelIndexList() { return nullptr; }
    virtual void ckResetForcedMode() { m_nForcedMode = -1; }
    virtual int ckGetFenceState() { return -1; }
    // Select-next candidates are on offer (modes 0 and 1 while the group can cycle).
    virtual BOOL ckIsEnableSelectNext();
    // Makes candidate index (-1: the next) the selected entity.
    virtual void ckOnSelectNext(int index);
    virtual void ckOnSelectNextDone(int index) { (void)index; }
    // Kind, colour, pen, line type, layer and group of the single selected entity.
    virtual BOOL ckGetSelEntFilterData(int* kind, MCOLOR* colour, int* pen, int* ltype, int* layer,
                                       int* group);
    virtual int ckGetFilterPreset() { return 0; }
    virtual int ckGetFilterPresetArg() { return 0; }
    // 0 real and construction entities, 1 real only, 2 construction only.
    virtual int ckGetRealVirtualFilter() { return 0; }
    // Kind code of the selection routines (0 none, 3 symbols).
    virtual int ckGetKindFilter() { return 0; }
    virtual int ckGetSubStep() { return m_nSelPoint; }
    // A click at view pixels as the selection point; FALSE when the mode takes no point.
    virtual BOOL ckSnapSelPoint(tagDVT2D* out, UINT flags, int x, int y, CZilView* view);
    virtual BOOL ckIsParamPntSel() { return 0; }
    virtual int ckGetParamPntEnt() { return -1; }
    virtual int ckGetParamPntKind() { return 0; }
    virtual int ckGetLoopNavOption() { return 1; }
    virtual void ckGetAutoDimArgs(int* a, int* b, int* c, int* d);
    // Second click of a manual open trace: the entity through the start point.
    virtual void ckPickFreeTraceEnt();
    // Puts the user's selection filter in force or out of it by check box 182.
    virtual int ckApplyFilter();
    virtual void ckUpdateStyleBarState() {}
    // The style bar's values of the selection: kind code, colour, pen - 1, line type - 1,
    // layer and group (-1 and MCOLOR(-1): undefined). FALSE, all undefined, when the command
    // gives none.
    virtual BOOL ckGetStyleBarAttr(int* kind, MCOLOR* colour, int* pen, int* ltype, int* layer, int* group);
    // The document's dragged nodes: rebuilt or dropped (the select command fills them).
    virtual void ckRebuildDragNodes(BOOL reset, BOOL repaint);
    virtual void ckClearDragNodes(BOOL reset, BOOL repaint);

    // ---- services of derived commands ----
    void ckSelectByCross();
    void ckSelectByFence();
    BOOL ckHasFencePoints() const { return m_nSelPoint > 1 ? 1 : 0; }
    BOOL ckEmptyTrackFree();
    BOOL ckUpdateHintObj();
    void ckHideSelWindows();
    // The view pixel as a drawing point, with the pick tolerance of 8 pixels prepared.
    tagDVT2D ckScreenToDrawing(int x, int y, CZilView* view);
    void ckSaveFilterSel();
    void ckRestoreFilterSel();
    void OnBarFilter();
    // The pick mode (-1: the document's).
    int ckGetSelMode() { return m_nSelMode; }
    void ckClearSelMode() { m_nSelMode = -1; }
    // The entity-bar switch (0: selection controls), process-wide; starts on.
    static int s_nBarPage;
    // Set by a mode handler of ckOnStep when the selection changed.
    static int s_bStepChanged;

    // ---- data ----
    int m_nSelPoint = 0;
    unsigned m_uSelFlags = 0;
    CZlEnt* m_pHintEnt = nullptr;
    int m_nHintEnt = -1;
    CZlEntGrp* m_pHintGrp = nullptr;
    CKVt2Ds m_vtsFence;
    BOOL m_bPresetFilter = 0;
    int m_nLastMode = -1;
    BOOL m_bLastRemove = 0;
    int m_nParamPick = 0;
    int m_nForcedMode = -1;
    tagDVT2D m_lnFirstEdge[2]{};
    BOOL m_bKindLock = 0;
    CPoint m_ptPress{0, 0};
    BOOL m_bPressPending = 0;
    BOOL m_bPressDrag = 1;

    // The mode of the sub-step: the forced one, else ckGetSelMethod.
    int curMode();
    // Fence point i, grown as needed.
    tagDVT2D& fence(int i);
    // Asks the property sheet to put the focus on bar control id once its waiting events ran.
    void ckPostSheetCode9(int id);

protected:
    // Mode handlers and helpers of the steps (op_select.cpp).
    int ckEndZone(UINT flags, int x, int y, CZilView* view);
    int ckStepBackSelection();
    void ckApplyFilterPreset(BOOL keepHint);
    void ckInvalidFilterPreset();
    void ckOnStepPick();
    void ckOnStepCross();
    void ckOnStepFence(BOOL withEdge);
    void ckOnStepAutoDim();
    // Posts 1030 when the select command clicks outside the edited block with nothing selected.
    BOOL ckLeaveBlockAt(CZilView* v, const tagDVT2D& mouse, const tagDVT2D* other);
    // The fence point lies on the first edge (pick tolerance).
    BOOL ckIsOnFirstEdge(const tagDVT2D& p) const;
    void repaint(const CKDReg2D& reg, LPARAM hint = 1);
    void repaintAll();
    // Empties the group's automatic dimension points and repaints their region; 0 when none.
    BOOL ckEmptyAutoDimVts();
    // Pixels of the command's view in drawing units (0.001 without a view).
    double pixelTolerance(double pixels);
    void ckDrawFigure(CKDC& dc);
    void ckDrawCrossMark(CKDC& dc);
    void ckDrawHintEnt(CKDC& dc);
    // Traces (op_selk_trace.cpp).
    void ckOnStepTrace(int mode);
    BOOL ckSnapTracePoint(tagDVT2D* out, UINT flags, int x, int y, CZilView* view);
    void ckPickTraceEnt(int mode);
    void ckAddTracePiece(int mode);
    void ckAddClipPiece(int mode);
    // The free chain moves into the loop tracks; the free tracks are emptied.
    void ckChainToLoops(CZlPtrkGrp* free, CZlPtrkGrp* loop, int remove, int shift, int ctrl);
    BOOL ckDecFreeTrack();
    BOOL ckDecLoopTrack();
    BOOL ckBackStepClip();
    void ckBackStepManualLoop();
    void ckDrawTracePiece(CKDC& dc);
    // Candidate window and bar (op_selk_bar.cpp).
    void ckCreateSelWindows();
    // Places the candidate window and closes an open in-place edit; TRUE when the edit took
    // the click.
    BOOL ckPlaceSelWindowsAtClick(UINT flags, int x, int y, CZilView* view);
    void ckBindSelWindows();
    // The selection bar's commands and update requests.
    BOOL ckOnBarCommand(UINT id, int code);
    BOOL ckOnUpdateBarCtrl(UINT id, CCmdUI* ui);
    // A text typed into the in-place edit, applied by the command that edits texts.
    virtual void ckApplyEditText(const QString& text);
    // The select command's double click on the selection: the sheet's page it shows, or the
    // in-place edit over the single selected entity's text.
    void ckDblClkSheetPage(int x, int y, CZilView* view);

    int m_nSelMode = -1;
};

// The base of the commands that select first and then work on the selection.
class CKOpExSelK : public CKOpSelK {
public:
    const char* ckClassName() const override { return "CKOpExSelK"; }
    BOOL ckIsUndoEnabled() override;
    void ckOnSelChanged() override;
    // Undo steps allowed inside the command; -1 no limit.
    virtual int ckGetUndoStepLimit() { return -1; }

    // A fence outline (mode 9) becomes one closed loop track.
    void ckAddLoopTrack();
    // The parameter points inside the fence (mode 11).
    void ckSelectPolyRegion();
    // The parameter points of one entity; an index beyond the last does nothing and returns the
    // entity count.
    int ckSelectAt(int index);
};

// The plain selection command: kind -1 while nothing is selected, else 0.
class CKOpSelect : public CKOpSelK {
public:
    const char* ckClassName() const override { return "CKOpSelect"; }
    // Sets the select-and-modify bit; the destructor drops the drag previews and, with nothing
    // selected, the document's nodes (op_select_attr.cpp).
    CKOpSelect();
    ~CKOpSelect() override;
    int ckGetSelKind() override;
    // The selection survives the command it replaces: the document switches between the
    // selection commands with the selection in place.
    BOOL ckIsSelEditOp() override { return 1; }
    // Drops the dragged nodes, then the base (posts 1601).
    void ckToolDefault() override;

    // ---- selection modes, attributes, sheet, hand-over (op_select_attr.cpp) ----
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    int ckBackStep(int n) override;
    UINT ckGetEndMenuID() override { return 0; }
    // 422 ("多点終了") in mode 3.
    UINT ckGetPolyEndMenuID() override;
    int ckGetPropSheetID(int* count, const int** pageIds, int* show) override;
    // The attribute common to the selection (refresh: read it again); null when nothing is
    // selected or it cannot be read.
    _CZlEntAttr* ckGetEntAttr(int refresh) override;
    UINT ckGetStepMessageID() override;
    // Applies the fields checked in the shared check map to the selection.
    BOOL ckChxSelAttr(int arg) override;
    void ckOnDefChange(int arg) override;
    int ckGetUndoMode() override { return 1; }
    void ckOnEditUndo() override;
    void ckOnEditRedo() override;
    BOOL ckIsDbUndoFree() override;
    void ckOnInputTermpoint(int arg) override;
    BOOL ckIsEnableTermpoint() override;
    void ckOnSelPoly(int arg) override;
    BOOL ckIsEnableSelPoly() override;
    void ckSetCursor(int cursorId) override { (void)cursorId; }
    int ckOnCmdParam(CKCmdPack* pack) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    const CKRBarItemDef* ckGetSelRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* exchange) override;
    CZlProp* ckGetSelProp(int* valid) override;
    BOOL ckHasEndButton() override;
    BOOL ckHasPolyEndButton() override;
    int ckGetSelMethod() override;
    BOOL ckIsRemoveMode() override;
    BOOL ckIsSymbolSelMode() override;
    void ckOnSelChanged() override;
    int ckGetFenceState() override;
    int ckGetFilterPreset() override;
    int ckGetRealVirtualFilter() override;
    // The attribute controls' handlers, then the selection bar's.
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

    // ---- dynamic drag of nodes and of the selection (op_select_drag.cpp) ----
    BOOL ckSetView(CZilView* view) override;
    int ckGetCursorID() override;
    BOOL ckIsPmodeEnabled() override;
    void ckOnMovePoint(UINT flags) override;
    BOOL ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) override;
    BOOL ckOnLButtonUp(UINT flags, int x, int y, CZilView* view) override;
    BOOL ckOnRButtonDown(UINT flags, int x, int y, CZilView* view) override;
    BOOL ckOnRButtonUp(UINT flags, int x, int y, CZilView* view) override;
    BOOL ckOnMouseMove(UINT flags, int x, int y, CZilView* view) override;
    void ckSetModifiedFlag(BOOL modified) override;
    BOOL ckIsDragDraw() override;
    tagDVT2D* ckGetStepBasePointPtr() override;
    void ckOnDrawCapture(CKDC& dc) override;
    void ckOnDrawOpe(CKDC& dc) override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    unsigned ckGetPmodeFlags() override;
    void ckClearNaviState() override;
    // The document's node list from the selection, or emptied (reset: the previews go too).
    void ckRebuildDragNodes(BOOL reset, BOOL repaint) override;
    void ckClearDragNodes(BOOL reset, BOOL repaint) override;

    // ---- virtual operations added for the select-and-modify commands ----
    // Title of the property sheet.
    virtual int ckGetSheetTitleID();
    // Ends an edit: with store the property record goes to the selection; unless m_bKeepSel,
    // the selection is cleared and 2146 posted.
    virtual void ckEndSelEdit(BOOL store);
    // The selection changed since the last call (count or first entity), or force.
    virtual BOOL ckIsSelChanged(BOOL force);
    // Writes the member's edited values to the selection as one undoable step; nothing here.
    virtual BOOL ckApplySelAttr(int arg) { (void)arg; return 0; }
    virtual double* ckGetSelCircR(BOOL force) { (void)force; return nullptr; }
    virtual double* ckGetSelOval2RA(BOOL force) { (void)force; return nullptr; }
    virtual BOOL ckIsSameSelStr() { return 0; }
    virtual QString* ckGetEditText(int arg) { (void)arg; return nullptr; }
    // The transform of the moving entities while the drag draws them.
    virtual BOOL ckGetDragTrans(CKTrans* trans);
    // The drag works on the first selected entity's nodes only.
    virtual BOOL ckIsFirstEntDrag() { return 0; }
    // The other selected entities follow a dragged node.
    virtual BOOL ckIsDragWithOthers() { return ckIsFirstEntDrag(); }

    // ---- services of the select-and-modify commands ----
    void ckPostEndSelEdit();
    BOOL ckIsKeepSelType9() const;
    BOOL ckIsKeepSel() const { return (m_uAutoFlags & OPAUTO_KEEPSEL) ? 1 : 0; }
    // Applies the checked fields of map to the selection as one undo step (type 48).
    BOOL ckChxSelAttrMap(_CZlEntAttrMAP& map);
    // The check map of the option bar's attribute controls (process-wide).
    static _CZlEntAttrMAP& ckSharedAttrMap();
    // What ckStyleBarOfCommon leaves undefined.
    enum : unsigned { STYB_NOPEN = 1, STYB_NOLTYPE = 2, STYB_NOCOLOR = 4, STYB_NOCOLOR_CLINE = 8 };
    // The style bar's values from the common attribute under the kind code: colour, pen and
    // line type undefined where the selection differs or omit says so. FALSE (all undefined)
    // without a common attribute.
    BOOL ckStyleBarOfCommon(int code, unsigned omit, int* kind, MCOLOR* colour, int* pen, int* ltype, int* layer,
                            int* group);
    // Attribute combo handlers (controls 138; 133, 98; 129, 91; 136, 100; 132, 97; 134, 99).
    void OnBarLineStyle();
    void OnBarLineType();
    void OnBarColor();
    void OnBarLayer();
    void OnBarRCMode();
    void OnBarPen();
    // The varying mark of an attribute combo (WM_USER+2014).
    static void ckDDXStyleCombo(CKRBarExchange* exchange, int id, int* value, int flags);

    // ---- the drag (op_select_drag.cpp) ----
    // Dynamic drag switched on with a usable point mode; the selection small enough.
    static int kGetDynamicDragCount();
    static BOOL kIsDynamicDrag();
    BOOL ckCanDynamicDrag();
    BOOL ckPickDragNode(const tagDVT2D& point);
    void ckDeleteDragClones();
    void ckUpdateDragClones(const tagDVT2D& point);
    // Node region: every node widened by the mark's half size plus a pixel, in drawing units.
    BOOL ckGetDragNodeReg2D(CKDReg2D& region);
    BOOL ckGetDragCloneReg2D(CKDReg2D& region);
    void ckDrawDragNodes(CKDC& dc);
    void ckRepaintDragRegion(const CKDReg2D* region, BOOL clear);
    virtual BOOL ckAdjustDragPoint(CZlEnt* preview, const tagDVT2D& in, tagDVT2D& out);
    void ckApplyDrag(const tagDVT2D& point, BOOL typed, BOOL outside);
    // The document's node list (empty without a document).
    CKVt2DMNAr* ckDragNodes() const;

    // ---- data ----
    _CZlEntAttr m_attrCommon;
    std::unique_ptr<CZlProp> m_propSel;
    _CZlEntAttr* m_pCommonAttr = nullptr;
    CZlEnt* m_pLastFirstSel = nullptr;
    int m_nCachedSelCount = 0;
    int m_nPageVariant = 0;
    BOOL m_bKeepSel = 0;
    // The string page shows an upper and a lower row (two-row balloons and markers).
    BOOL m_bTwoRows = 0;
    int m_nLineStyle = -1;
    int m_nDragState = 0;
    int m_nDragOption = 0;
    std::vector<unsigned> m_aPickNode;
    std::vector<unsigned> m_aPickEnt;
    std::vector<CZlEnt*> m_aDragClone;
    CPoint m_ptDragPress{0, 0};
    BOOL m_bDragPressed = 0;
    BOOL m_bDragStarted = 0;
    tagDVT2D m_vtDragBase{0.0, 0.0};
    CKDReg2D m_regDrag;
    CKTransPacket m_tpDrag;

private:
    // The automation cross request answered by a left release (handled: it applied).
    BOOL ckOnAutoCrossRelease(UINT flags, int x, int y, CZilView* view, BOOL* handled);
    // Ends the automation selection request with the result (1 selected, 0 cancelled).
    void ckEndAutoRequest(int result);
    // The pointer position of the last move (view pixels).
    CPoint m_ptMove{0, 0};
    // The press, move and release test of the judge length (view pixels).
    void ckDragJudge(int x, int y);
    // (x, y) lies in the view's client rectangle.
    BOOL ckIsInClient(int x, int y) const;
    // Sets the field's checked bit, applies the map and refreshes the sheet.
    void ckApplyAttrField(int field);
    // The handler of a field chosen by an entry index; false without a common attribute.
    struct IndexField;
    bool ckOnBarIndexField(const IndexField& field);
};

// Node positions equal within 1e-6 after an earlier one are hidden (0x200); every pair is
// compared.
void ckHideSharedNodes(int n, tagDVT2DMN* nodes);

// A select-and-modify command that reports a fixed selection kind.
template <int Kind>
class CKOpSelKind : public CKOpSelect {
public:
    int ckGetSelKind() override { return Kind; }
};

// The base of commands that edit the current selection (and a plain one for the document's
// delete commands).
class CKOpSeledEdit : public CKOperate {
public:
    const char* ckClassName() const override { return "CKOpSeledEdit"; }
    BOOL ckIsSelEditOp() override { return 1; }
    // "編集"; "ｼﾝﾎﾞﾙ操作" for 1221 and 1223.
    UINT ckGetCmdNameID() override {
        return (m_nCmdID == ID_SYMB_SPLIT || m_nCmdID == ID_SYMB_DEL) ? 10065 : 10064;
    }
    // In another document the document's undo (redo) alone; in the source document the
    // command goes on (ckOnSelChanged) while something stays selected, else it ends.
    void ckOnEditUndo() override;
    void ckOnEditRedo() override;
    // Told after an undo or redo that left something selected.
    virtual void ckOnSelChanged() {}
};
