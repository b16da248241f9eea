#pragma once
// The dimension modify command (selection kind 102): edit kinds, its option bar, value
// placement, value texts and decorations, structure edits and equal pitch.

#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/op_select.h"
#include "cmd/pages/prop_page.h"
#include "cmd/pages/prop_pg_dim.h"
#include "cmd/pages/prop_pg_style.h"
#include "db/geom/sub_grp.h"
#include "db/text/dim_attr.h"
#include "db/text/font.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class CZlDef;
class CZlDim;

namespace seldim {
// Whether k is one of set (kind and code lists of the rules).
inline bool in(int k, std::initializer_list<int> set) {
    for (int v : set)
        if (v == k) return true;
    return false;
}
// p turned about bend to the nearest multiple of 90 degrees (a half step goes away from zero;
// p itself when it is on bend).
tagDVT2D rightAngleAbout(const tagDVT2D& bend, const tagDVT2D& p);
// region grown by e's extents (an entity's region query overwrites its argument).
void growReg(CKDReg2D& region, CZlEnt* e);
// For edits that report the new extents into a region of their own: pass GrowingReg(r).ptr(),
// and r grows by them when the call's full expression ends.
struct GrowingReg {
    explicit GrowingReg(CKDReg2D& target) : target(target) { out.kPreReg(); }
    ~GrowingReg() {
        if (out.kIsValid()) target.kExpand(out);
    }
    GrowingReg(const GrowingReg&) = delete;
    GrowingReg& operator=(const GrowingReg&) = delete;
    CKDReg2D* ptr() { return &out; }
    CKDReg2D& target;
    CKDReg2D out;
};
} // namespace seldim

class CKOpSelDim : public CKOpSelKind<102>, public CKSelDimEdit, public CKSelStyleEdit, public CKTypedValueMark {
public:
    // mode: the value-edit mode.
    explicit CKOpSelDim(int mode = 0);
    const char* ckClassName() const override { return "CKOpSelDim"; }
    int ckGetMode() const { return m_nMode; }

    // ---- Edit kinds, enabling, the option bar and the document commands ----
    ~CKOpSelDim() override;
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    // The edit popup menu with the dimension edit submenu.
    UINT ckGetPopupMenuID() override;
    int ckGetSheetTitleID() override { return 10488; }
    int ckGetPropSheetID(int* count, const int** pageIds, int* show) override;
    // 10032 in the selection state, else the mode name of the edit kind (0: none).
    UINT ckGetModeNameID() override;
    UINT ckGetStepMessageID() override;
    int ckOnStep() override;
    int ckBackStep(int n) override;
    // While an edit runs a click is its point (in kind 15 the base of the equal pitch); the
    // selection stays.
    BOOL ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) override;
    BOOL ckOnLButtonUp(UINT flags, int x, int y, CZilView* view) override;
    void ckOnDefChange(int arg) override;
    void ckOnEditUndo() override;
    void ckOnEditRedo() override;
    BOOL ckGetStyleBarAttr(int* kind, MCOLOR* colour, int* pen, int* ltype, int* layer, int* group) override;
    void ckSetCursor(int cursorId) override;
    int ckGetCursorID() override;
    BOOL ckIsPmodeEnabled() override;
    unsigned ckGetPmodeFlags() override;
    tagDVT2D* ckGetStepBasePointPtr() override;
    void ckOnDrawOpe(CKDC& dc) override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    // The dimension an edit works on (-1: the first selected).
    void ckSetEditEntIndex(int index) { m_nTargetIndex = index; }
    // The value text (and the second text of coordinate dimensions) the value apply (0) writes.
    void ckSetValueTexts(const QString& text, const QString& second) {
        m_strValueText = text;
        m_strValueText2 = second;
    }
    // Execute (3), set (2) and query (4) packets of the document's dimension commands
    // (code = command - 2200); other packets go to the selection command.
    int ckOnCmdParam(CKCmdPack* pack) override;

    // The cached attributes of the selection (the shared extended-attribute map), refreshed
    // when the selection changed or refresh; dir and second receive the direction byte and the
    // value-text byte. Null without a selected dimension.
    CZlDimExAttr* ckGetSelDimAttr(int refresh, int* dir, int* second);
    CZlDimExAttr* ckGetSelDimAttr(BOOL force) override { return ckGetSelDimAttr(force, nullptr, nullptr); }
    // The cached font (global font index) under the shared dimension font map.
    _CZlFont* ckGetSelFont(BOOL force) override;
    // Whether edit kind (or page action) kind is possible now (tests 1-11).
    int ckIsEnable(int kind) override;
    // Starts edit kind 0-19 (not 10); 0 and nothing changed otherwise.
    BOOL ckStartEdit(int kind) override;
    int ckGetEditKind() override { return m_nEditKind; }
    int ckGetStep() const { return m_nEditStep; }
    // The pitch, one step counted, edit kind 15 (equal pitch).
    void ckSetEditValue(double pitch) override;
    double ckGetPitch() const { return m_dPitch; }
    // 1 (attributes with font) or 0 (value text) to the selection as one undoable step.
    BOOL ckApplySelAttr(int attr) override;
    BOOL ckApplyStyle() override { return ckApplySelAttr(1); }
    void ckApplyEditValues() override;
    BOOL ckSelHasNonLeader() override { return TRUE; }
    int ckIsValueEditFlag() override { return (m_uState & OPST_VALUEEDIT) ? 1 : 0; }
    void ckSetValueEditFlag(int on) override { CKOperate::ckSetValueEditFlag(on ? 1 : 0); }
    // Adds amount to the span of every selected dimension in one undoable step; FALSE and no
    // step when nothing changed.
    BOOL ckAddSpanAll(double amount);
    // The click of edit kind 15: the base among the selected under the point, then the
    // alignment; TRUE when it ran.
    BOOL ckOnPitchClick(const tagDVT2D& point);

    // The page's interface.
    int ckGetInterruptDir() override { return m_nInterruptDir; }
    void ckSetInterruptDir(int dir) override { m_nInterruptDir = dir ? 1 : 0; }
    void ckMoveDimLine() override { ckCalcSymPreview(); }
    void ckSetLeaderMode(int mode) override { m_nLeaderOrigin = mode; }
    int ckApplyTerm(int keep) override { return ckEditCoordValue(keep); }
    void ckApplyDimEdit(int arg) override { ckApplySelAttr(arg ? 1 : 0); }
    int ckGetFirstDimForm() override;
    int ckGetFirstEntType() override;
    // Kind 7 only: the symmetric-position preview.
    void ckCalcSymPreview();
    // 1 while the pitch came from the style page (the typed-value mark).
    int ckGetTypedValueMark() const override { return m_nTypedMark; }
    int ckGetLeaderOrigin() const { return m_nLeaderOrigin; }

    // ---- the option bar (op_sel_dim_bar.cpp) ----
    const CKRBarItemDef* ckGetRBarDef() override;
    const CKRBarItemDef* ckGetSelRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;
    int ckGetSelBarState() override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    BOOL ckIsNeedExecKeyProc(UINT key, UINT modifiers) override;
    void ckOnKeyDown(UINT key, BOOL down, CZilView* view, UINT modifiers) override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;
    // The table shown (1-16; 0 the selection command's) and the two terminal labels.
    int ckGetBarTable() const { return m_nBarTable; }
    const char16_t* ckGetTermLabel(int which) const { return m_pszTermLabel[which & 1]; }
    // The selection class (0 dimensions, 1 coordinate only, 2 mixed) and summary kind.
    int ckGetSelClass() const { return m_nSelClass; }
    int ckGetSummaryKind() const { return m_nSummaryKind; }
    // The value-position list index as shown in the table to the edit kind.
    int ckPosIndexToKind(int index);

    // ---- Value texts and decorations ----
    // Value text 0 (main) or 1 (second text, coordinate dimensions) of dim (null: the first
    // selected): the stored text, or the text the dimension computes when it holds no
    // automatic-value mark and is not fixed. Kept in the command; null when there is none.
    const QString* ckGetValueText(int which, CZlDim* dim = nullptr);
    // The automatic value text 0 or 1 of the first selected dimension, as the value dialogs
    // offer it (half-width, at most 254 characters).
    void ckGetAutoValueText(QString& out, int which);
    // The value dialog: 1 the value text changed, 2 the attributes; 0 when cancelled. Unless
    // keep, what changed is applied at once.
    int ckEditValueText(int keep) override;
    // The dialogs of coordinate dimensions: kind 25 the two texts, kind 26 the leader text;
    // other kinds 0.
    int ckEditCoordValue(int keep);
    // Index of the first user entry in the decoration list of the first selected dimension;
    // -1 for a coordinate dimension, a multiple selection or with the entity bar off.
    int ckGetUserDecorIndex();
    // The code of the current decoration index (0 outside the list).
    int ckGetDecorCode();
    int ckGetDecorIndex() const { return m_nDecorIndex; }
    // The decorated value of the current code: of dim with its current text as source, or
    // (null) of the first selected dimension with the kept decoration text. FALSE for "keep as
    // it is" or when the value is ambiguous in the source.
    BOOL ckMakeDecoratedValue(QString& out, CZlDim* dim);
    // The decoration handler (control 73, option values 179-194 and 250-269).
    void ckOnDecorIndex(int index);
    // The dimension style dialog (control 52, option 111); TRUE on OK.
    BOOL ckOnDimStyleDialog();
    BOOL ckIsStyleDialogOpen() const { return m_bStyleDlgOpen; }
    // The text-mode flag offered by the value dialogs: bit 6 of the first selected dimension's
    // flag byte, read at the first use unless set before.
    int ckGetTextMode();
    void ckSetTextMode(int on) { m_bTextMode = on ? 1 : 0; }
    // The value texts the dialogs took (0 main, 1 second), which the value apply writes.
    const QString& ckGetEditedValueText(int which) const { return which == 1 ? m_strValueText2 : m_strValueText; }
    // The kept decoration text and the texts saved before a decoration of several dimensions.
    const QString& ckGetDecorText() const { return m_strDecorValue; }
    const QStringList& ckGetSavedValueTexts() const { return m_saSavedValues; }

    // One entry of a decoration list.
    struct DecorItem {
        QString name;
        int code = 0;
        UINT bitmap = 0;
    };
    // The decoration list of a dimension kind: the fixed entries, then the names of the user
    // decorations of def up to the first empty one.
    static std::vector<DecorItem> ckDecorList(int dimKind, const CZlDef* def);
    // The index of the first user entry of the kind's list (16, 10 or 4).
    static int ckFirstUserDecorOf(int dimKind);
    // The code of entry index of the kind's list; 0 outside it.
    static int ckDecorCodeOf(int dimKind, int index, const CZlDef* def);
    // The decorated value of code with source as the dimension's text: the automatic value
    // located (with a tolerance after it) and decorated; FALSE for code -1 or when the
    // automatic value occurs again before or after it. full: the full-width forms.
    static BOOL ckComposeDecorated(CZlEntGrp* grp, CZlDim* dim, int code, bool full, const CZlDef* def,
                                   const QString& source, QString& out);

    // ---- Equal pitch of layered dimensions ----
    // Re-spaces the selected layered dimensions parallel to the base (entity index baseIndex
    // of the current group) so that their lines lie whole pitches (paper mm) from the base's
    // line, in one undo step (op_sel_dim_pitch.cpp). A half dimension of kind 5 as base
    // re-spaces its join by the layer bytes. FALSE, with the drawing and history unchanged,
    // when the base is unsuitable or a change fails.
    BOOL ckAlignLayDims(double pitch, int baseIndex);

    // ---- Value placement and direct drags ----
    // Whether the symmetric position (kind 7) is allowed for ent by the drawing's modes.
    static int ckIsSymEnable(CZlBase* base, CZlEnt* ent);
    // The symmetric position of pt for dim.
    static tagDVT2D ckSymPoint(CZlDim* dim, const tagDVT2D& pt);
    // The value of dim back at its normal position (placement code 0, kinds 16 and 19: 3).
    static void ckNormalizeDim(CZlEntGrp* grp, CZlDim* dim);
    // The point of a running placement kind (1-7, 10, 16); TRUE when it was taken.
    BOOL ckOnPlaceStep(const tagDVT2D& point);
    // Press and release of the direct drags in the selection state; TRUE when consumed.
    BOOL ckOnPlacePress(UINT flags, const tagDVT2D& point);
    BOOL ckOnPlaceRelease();
    // Drops the state of a value, mark or line drag.
    void ckEndPlaceDrag() {
        m_nDragPart = 0;
        m_bDragConfirm = 0;
        m_bDragMoved = 0;
    }
    void ckOnMovePoint(UINT flags) override;
    // The overlay of the placement kinds and of the value drag, and its region.
    BOOL ckDrawPlaceOpe(CKDC& dc);
    BOOL ckGetPlaceOpeReg2D(CKDReg2D& region);
    // The part pressed (0 none, 1 value); the candidates of the target and the one under p
    // (-1 none).
    int ckGetDragPart() const { return m_nDragPart; }
    int ckGetCandidateCount() const { return int(m_cands.size()); }
    int ckCandidateAt(const tagDVT2D& p) const;
    const CZlDim* ckGetWorkDim() const { return m_pWork.get(); }

    // ---- Structure and dimension-line edits (op_sel_dim_struct.cpp) ----
    // The click of kinds 8, 9, 11, 12, 13, 17, 18 and 19; 0.
    int ckOnStructClick(const tagDVT2D& point);
    // The cursor of kinds 12, 17, 18 and 19: the work copy and the pitch follow it.
    void ckOnStructMove(const tagDVT2D& point);
    // The cursor: kinds 12, 17, 18 and 19 follow it before the overlay is drawn.
    BOOL ckOnMouseMove(UINT flags, int x, int y, CZilView* view) override;
    // The overlay of kinds 11, 12, 17, 18 and 19 and its region.
    void ckDrawStructOpe(CKDC& dc);
    BOOL ckGetStructOpeReg2D(CKDReg2D& region);
    // The handle under the cursor in kind 17 (-1 none) and the work duplicates of kinds 11
    // and 12.
    int ckGetLineHandleHot() const { return m_nHandleHot; }
    int ckGetWorkDupCount() const { return int(m_workDups.size()); }
    // Step 2 of kind 12: the one arc of the target's circle under point (-1 none or several).
    int ckArcCandidateAt(const tagDVT2D& point);
    // Signed offset (drawing mm) of point from the base line of dim, positive on the side of
    // its dimension line.
    static double ckLineOffsetOf(CZlDim* dim, const tagDVT2D& point);
    // The handle of the dimension-line mode under point: 0-2, -1 none.
    int ckLineHandleAt(const tagDVT2D& point);
    // The handles (three segments of two points) and the value box (four corners) built from
    // the first selected dimension; FALSE without one.
    BOOL ckBuildLineHandles();
    // The ordinate offset a kind-18 or kind-19 cursor gives (paper mm).
    double ckOrdOffsetAt(int kind, const tagDVT2D& point);

    // Every dimension of list replaced by a normalised copy in one record (chained to the open
    // step when chained); region grows by their old and new extents. FALSE when a copy could
    // not be made or nothing was recorded.
    BOOL ckReplaceNormalised(const CKIntAr& list, int chained, CKDReg2D& region);
    // The selected entities' indexes, in selection order.
    CKIntAr ckSelIndexes() const;

    // ---- Value leaders along the arc and the sliding value (op_sel_dim_arc.cpp) ----
    // Kinds 4 and 10 on an angle or arc-length work copy: point projected onto the arc's circle,
    // the value put at the end of a leader running along the arc from the nearer arc end. 1
    // done, -1 refused (no circle, or the point on its centre), 0 not such a dimension.
    int ckArcPlaceWork(const tagDVT2D& point);
    // The click of kinds 4 and 10 on such a dimension: the update and the commit; FALSE for
    // other dimensions.
    BOOL ckArcPlaceStep(const tagDVT2D& point);
    // The overlay of kinds 4 and 10 on such a dimension (the shorter arc between the chosen end
    // and the point) and its region (the arc's circle).
    void ckDrawArcPlace(CKDC& dc);
    void ckArcPlaceReg2D(CKDReg2D& region);
    // The point a Ctrl slide of a linear, half, ordinate, angle or arc-length value takes for
    // cursor: on the line (the circle) through the value point offset by the standard gap, along
    // the dimension line, the text, the leader (about the centre). point is left alone for
    // other dimensions.
    void ckSlideValuePoint(const tagDVT2D& cursor, tagDVT2D& point);

    // ---- Radius and diameter leaders and the form switch (op_sel_dim_radius.cpp) ----
    // Whether the running kind's points follow the radius rules: kind 16, and kinds 3 and 5 on
    // a radius, jogged, diameter or chamfer dimension.
    BOOL ckIsRadPlace() const;
    // The point of those kinds: taken, refused by the snap, or the edit committed; TRUE.
    BOOL ckOnRadStep(const tagDVT2D& point);
    // Their work copy follows the cursor; FALSE when the kind is not theirs.
    BOOL ckOnRadMove(UINT flags);
    // Their overlay (the turned work copy, the form switch's copy with its text drawn from a
    // duplicate whose font is globalised); FALSE when the kind is not theirs.
    BOOL ckDrawRadOpe(CKDC& dc);
    // The first leader point of kinds 3 and 5 (form: of kind 16 at step 1) on a radius,
    // jogged, diameter or chamfer dimension moved onto its leader line (a chamfer's runs from
    // its mark to its knee) by the kind's rule; FALSE when refused.
    static BOOL ckSnapRadLeaderPoint(CZlDim* dim, bool form, tagDVT2D* point);
    // dim turned about its centre so that its value sits at point (a diameter's first point
    // away from a value outside the circle); the measured arc arcIndex re-fitted. FALSE when
    // point is the centre.
    static BOOL ckTurnRadTowards(CZlEntGrp* grp, CZlDim* dim, const tagDVT2D& point, int arcIndex);
    // The arc the form switch found on the target's circle (-1 none).
    int ckGetSameArc() const { return m_nSameArc; }

    // ---- Dimension-line and terminal-mark highlights (op_sel_dim_struct.cpp) ----
    // The dimension-line highlight and the terminal-mark highlight rebuilt for dim (null:
    // both emptied); the mark highlight exists only for the kinds that have marks.
    void ckBuildDimHighlights(CZlDim* dim);
    const CZlSubGrp& ckGetLineHighlight() const { return m_lineHl; }
    const CZlSubGrp* ckGetMarkHighlight() const { return m_pMarkHl.get(); }
    // Distance of point from the line highlight (tested only when it holds pieces) or the mark
    // highlight (only when it exists) at the pick tolerance tol; -1 without a hit.
    double ckHitDimLine(const tagDVT2D& point, double tol);
    double ckHitDimMarks(const tagDVT2D& point, double tol);
    // The overlay of a pressed mark (part 2) or line (part 3) in the selection state and its
    // region; FALSE when neither is pressed.
    BOOL ckDrawDragHighlight(CKDC& dc);
    BOOL ckGetDragHighlightReg2D(CKDReg2D& region);
    // Kind 12 on a coordinate dimension with the angle mode on: its step run at once with the
    // point 10 mm from the measured point in the direction of the angle value.
    void ckRunCoordAngleStep();

private:
    int m_nMode;

    // ---- Edit kinds, enabling, the option bar and the document commands (state) ----
    void ckBuildMsgMap(CKOpMsgMap& map) override;
    // The first selected entity, the selection count, the first selected dimension.
    CZlEnt* firstSel() const;
    int selCount() const;
    CZlDim* firstDim() const;
    int firstKind() const;
    // Whether no edit of kind 7 or above runs (10 counts as 5).
    bool isFree() const { return m_nEditKind < 7 || m_nEditKind == 10; }
    void backToSelection();
    void classifySelection();
    void setTermLabels();
    const CKRBarItemDef* buildTable(int table);
    void onStartKindFromList(int kind);
    // Chooses the field of the shared attribute map and applies it unless the selection holds
    // the value already (same); set writes the value into the common attribute.
    bool applyAttrField(int field, bool same, const std::function<void()>& set);
    void onColor();
    void onPen();
    void onRealVirtual();
    void onTerminal(int which);
    void onPitch();
    void onPosList();
    void onMultiLayer();
    void onInsertSwitch(int which);
    void onLineMode();
    // The dimension-line mode on (kind 17) or off (kind 0), the switch shown in control 83.
    void setLineMode(BOOL on);
    void onAngleMode();
    void onAngleValue(bool click);
    void onValueDialog(bool coord);
    void onStyleDialog();
    // The value-position index (0-4 of the full list) started as kinds 2, 1, 3, 4, 7.
    void startPosIndex(int index);
    // The terminal symbol test of one-terminal kinds.
    static bool oneTerminal(int kind);

    CZlDimExAttr m_cacheAttr;
    CZlDimExAttr* m_pCacheAttr = nullptr;
    _CZlFont m_cacheFont;
    _CZlFont* m_pCacheFont = nullptr;
    // The selection each cache was read for.
    CZlEnt* m_pAttrFirst = nullptr;
    int m_nAttrCount = 0;
    CZlEnt* m_pFontFirst = nullptr;
    int m_nFontCount = 0;
    int m_nDirByte = 0;
    int m_nTextByte = 0;
    std::unique_ptr<CZlDim> m_pWork;
    int m_nEditKind = 0;
    int m_nEditStep = 0;
    int m_nTargetIndex = -1;
    tagDVT2D m_vtStep[2]{};
    // Option values.
    int m_nAttrTarget = 0;
    BOOL m_bInsParallel = 0;
    BOOL m_bInsSerial = 0;
    int m_nMultiLayer = 1;
    double m_dPitch = 0.0;
    double m_dAngle = 0.0;
    BOOL m_bAngleSwitch = 0;
    int m_nAngleMode = 1;
    int m_nRadiusForm = 0;
    BOOL m_bLineMode = 0;
    int m_nPosIndex = 0;
    int m_nTerm1 = 0;
    int m_nTerm2 = 0;
    int m_nInterruptDir = 0;
    int m_nLeaderOrigin = 0;
    int m_nApplyPending = 0;
    int m_nSelClass = 0;
    int m_nCoordKinds = 0;
    int m_nSummaryKind = -1;
    int m_nTypedMark = 0;
    int m_nPendingSet = -1;
    int m_nBarTable = 0;
    const char16_t* m_pszTermLabel[3] = {u"左端末記号：", u"右端末記号：", u"端末記号："};
    std::vector<CKRBarItemDef> m_barDef;

    // ---- Value texts and decorations (state) ----
    // The selection's dimension record and font (the cached ones of the command when it keeps
    // them, else read here) and its first dimension.
    CZlDimExAttr* textAttr(int refresh, BYTE* dir = nullptr);
    _CZlFont* textFont(int refresh);
    CZlDim* firstSelDim() const;
    // The value text 0 or 1 of dim as ckGetValueText gives it, without keeping it.
    QString currentValueText(CZlDim* dim, int which);
    // Extents of the selection recomputed and the views updated with the joined region.
    void repaintDecorated(CKDReg2D& before);

    QString m_strValueText;
    QString m_strValueText2;
    QString m_strDecorValue;
    QStringList m_saSavedValues;
    int m_nDecorIndex = 0;
    int m_bTextMode = -1;
    int m_bStyleDlgOpen = 0;
    CZlDimExAttr m_textAttr;
    _CZlFont m_textFont;

    // ---- Equal pitch of layered dimensions (state) ----

    // ---- Value placement and direct drags (state) ----
    struct PlaceQuad {
        tagDVT2D p[4];
    };
    // The entity index of the target (the first selected when none is set); -1 without one.
    int placeTarget() const;
    void buildCandidates();
    // The work copy follows point (the kind's update).
    void updatePlaceWork(const tagDVT2D& point);
    // The kind a value drag at point starts.
    int dragKindAt(const tagDVT2D& point) const;
    BOOL commitPlace();
    BOOL commitSymmetric();
    BOOL commitNormal();
    void alignMould();
    void endPlace(int kind);
    std::vector<PlaceQuad> m_cands;
    int m_nDragPart = 0;
    BOOL m_bDragConfirm = 0;
    // Kind 16: the start turns the work copy into the chosen form once.
    void startFormSwitch();
    BOOL formSwitchStep(const tagDVT2D& point);
    const CZlDim* m_pFormWork = nullptr;
    // A press on the marks or the line was released without starting an edit.
    BOOL m_bDragMoved = 0;
    // The part of dim under point (0 none, 1 value, 2 terminal marks, 3 dimension line).
    int partAt(CZlDim* dim, const tagDVT2D& point, double tol, bool ctrl);
    // Four pixels in drawing units.
    double pickTolerance();
    tagDVT2D m_vtTextOff0{0.0, 0.0};
    tagDVT2D m_vtPressAt{0.0, 0.0};

    // ---- Structure and dimension-line edits (state) ----
    // Kind 12 at its click; kind 8 at its click; kinds 18 and 19 at their click.
    int lineMoveClick(const tagDVT2D& point);
    int interruptClick(const tagDVT2D& point);
    int ordOffsetClick(int kind, const tagDVT2D& point);
    // The end of a dimension-line edit: kind 17 while the mode is on, else the selection.
    void endLineEdit();
    // The views updated with the selection's region before and after.
    void repaintSel(CKDReg2D& before);
    // The target of kind 12: the dimension at the target index, else the first selected.
    CZlDim* lineTarget() const;
    tagDVT2D m_vtHandle[3][2]{};
    tagDVT2D m_vtValueBox[4]{};
    int m_bHandles = 0;
    int m_nHandleHot = -1;
    // The amount kind 12 adds to the selected spans (paper mm) and the arc candidates.
    double m_dLineAmount = 0.0;
    std::vector<int> m_arcCands;
    // Duplicates of the selected dimensions for the overlay of kinds 11 and 12, built for
    // m_nDupKind.
    std::vector<std::unique_ptr<CZlDim>> m_workDups;
    int m_nDupKind = 0;
    void buildWorkDups();

    // ---- Value leaders along the arc and the sliding value (state) ----
    // The point of the last arc update projected onto the circle, with the placement code and
    // leader length it gave (the overlay shows it while the work copy still holds them).
    tagDVT2D m_vtArcPoint{0.0, 0.0};
    int m_nArcCode = 0;
    double m_dArcLength = 0.0;

    // ---- Radius and diameter leaders and the form switch (state) ----
    // The form the switch started with (the work copy is rebuilt from it for each cursor).
    std::unique_ptr<CZlDim> m_pFormBase;
    int m_nSameArc = -1;
    // The form rules of kind 16 for the cursor; the work copy rebuilt from the start form.
    void formFollow(const tagDVT2D& cursor);
    // Kind 5: the click, and the leader point moved with the cursor, the text offsets and side
    // recomputed from it (FALSE when refused).
    BOOL leaderMoveStep(const tagDVT2D& point);
    BOOL leaderMoveFollow(const tagDVT2D& point);
    // Kind 3 with the leader origin 0: the target turned, every selected normalised, one step.
    BOOL commitRadTurn();
    // A plain diameter (kind 13) whose bend lies beyond its second end: first point reflected
    // through the centre, leader side toggled.
    static void reflectChangedLeader(CZlDim* w, const tagDVT2D& bend);

    // ---- Dimension-line and terminal-mark highlights (state) ----
    CZlSubGrp m_lineHl;
    std::unique_ptr<CZlSubGrp> m_pMarkHl;
};

// Removes the decorations of a value text in place: brackets around it, the built-in
// prefixes, and the exact-value box.
void _kStripDimDecor(QString& text);
