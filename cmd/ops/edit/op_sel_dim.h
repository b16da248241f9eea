#pragma once
// The dimension modify command (selection kind 102): edit kinds, its option bar, value
// placement, value texts and decorations, structure edits and equal pitch.

#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/op_select.h"
#include "cmd/pages/prop_page.h"
#include "cmd/pages/prop_pg_dim.h"
#include "cmd/pages/prop_pg_style.h"
#include "db/text/dim_attr.h"
#include "db/text/font.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CZlDim;

class CKOpSelDim : public CKOpSelKind<102>, public CKSelDimEdit, public CKSelStyleEdit, public CKTypedValueMark {
public:
    // mode: the value-edit mode.
    explicit CKOpSelDim(int mode = 0) : m_nMode(mode) {}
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
    // The value-text dialogs (bit 1: text changed, bit 2: attributes; 0 cancelled); their
    // bodies come with the value texts.
    int ckEditValueText(int keep) override;
    int ckEditCoordValue(int keep);
    // The decoration handler (control 73, option values 179-194 and 250-269), the dimension
    // style dialog (control 52, option 111) and the index of the first user decoration (-1:
    // none); with the value texts.
    void ckOnDecorIndex(int index);
    BOOL ckOnDimStyleDialog();
    int ckGetUserDecorIndex();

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

    // ---- Equal pitch of layered dimensions ----
    BOOL ckAlignLayDims(double pitch, int baseIndex);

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
    int m_bStyleDlgOpen = 0;
    int m_nSelClass = 0;
    int m_nCoordKinds = 0;
    int m_nSummaryKind = -1;
    int m_nTypedMark = 0;
    int m_nPendingSet = -1;
    int m_nBarTable = 0;
    const char16_t* m_pszTermLabel[3] = {u"左端末記号：", u"右端末記号：", u"端末記号："};
    std::vector<CKRBarItemDef> m_barDef;
    // The value text and the second text (coordinate dimensions) the value apply writes.
    QString m_strValueText;
    QString m_strValueText2;

    // ---- Value texts and decorations (state) ----

    // ---- Equal pitch of layered dimensions (state) ----
};
