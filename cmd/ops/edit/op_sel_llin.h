#pragma once
// The select-and-modify command of the leader family (kinds 21-24, 56, 57, 103, 105): pointer
// attributes and font through the pointer style dialog and pages, the text of balloons and
// markers through the text dialogs and the marker page (two-row entities row by row), the
// multi-line display of leader texts, and a node-edit mode for one leader line.

#include "cmd/ops/core/op_select.h"
#include "cmd/pages/prop_pg_mark.h"
#include "cmd/pages/prop_pg_style.h"
#include "db/text/font.h"

#include <memory>

class CKOpSelExLlin : public CKOpSelect, public CKSelStrEdit, public CKSelStyleEdit {
public:
    const char* ckClassName() const override { return "CKOpSelExLlin"; }
    int ckGetSelKind() override { return 103; }
    UINT ckGetModeNameID() override { return 10246; }
    int ckGetSheetTitleID() override;
    // No pages in node-edit mode; the marker page while the first selected entity has a text.
    int ckGetPropSheetID(int* count, const int** pageIds, int* show) override;
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    int ckGetSelBarState() override { return m_bNodeEdit ? 1 : CKOpSelect::ckGetSelBarState(); }
    int ckDetectOpSelEnt() override;
    const CKRBarItemDef* ckGetRBarDef() override;
    const CKRBarItemDef* ckGetSelRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;
    void ckBuildMsgMap(CKOpMsgMap& map) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    // Group 8; no line type.
    BOOL ckGetStyleBarAttr(int* kind, MCOLOR* colour, int* pen, int* ltype, int* layer, int* group) override {
        return ckStyleBarOfCommon(8, STYB_NOLTYPE, kind, colour, pen, ltype, layer, group);
    }

    // ---- the marker page ----
    QString ckGetSelStr(int arg) override;
    int ckIsSameStr() override;
    int ckGetStrRowDiff() override { return ckGetDiffTextParts(); }
    void ckSetEditStr(const QString& text) override;
    BOOL ckApplyStrEdit(int flags) override { return ckApplySelAttr(flags == 0 ? 0 : flags); }
    BOOL ckIsTwoRows() override { return m_bTwoRows; }
    // Which rows of two-row texts differ from the first selected one's: bit 1 upper, bit 2
    // lower; 0 when the first text is empty or another selected entity has none.
    int ckGetDiffTextParts();

    // ---- the style pages ----
    _CZlFont* ckGetSelFont(BOOL force) override;
    _CZlPointrerAttr* ckGetSelPtrAttr(BOOL force) override;
    BOOL ckApplyStyle() override { return ckApplySelAttr(1); }
    BOOL ckSelHasNonLeader() override;
    static _CZlFontMap& ckFontMap();

    // 0 the command's text to every selected string; 1 font and pointer attributes; 16 and up
    // the marker page's row edit (bit 1 upper, bit 2 lower). Modified mark and repaint.
    BOOL ckApplySelAttr(int kind) override;

    // The text dialogs (one line; two rows for two-row selections), each row cut to 254.
    void OnBarText();
    // The pointer style dialog.
    void OnBarStyle();
    // Multi-line display of the selected leader texts (index 0 on, 1 off).
    void OnBarMultiLine();
    BOOL ckIsNodeEditMode() const { return m_bNodeEdit; }
    // Node editing can be switched: one leader line selected and dynamic drag on.
    BOOL ckCanNodeEdit();
    void ckSetNodeEdit(BOOL on);

    // ---- node-edit mode ----
    // The selection's overlay, and every selected entity but the leader line in the operation
    // colour; the region covers them.
    void ckOnDrawOpe(CKDC& dc) override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    // More than one selected entity: only the selection windows hide (the member stays).
    void ckOnSelChanged() override;
    // With nothing selected the back step leaves the mode first.
    int ckBackStep(int n) override;
    // With the deselect option on, the leader line is left out of the press's picks (flag
    // 0x20 for the press and the release) and under the pointer it is not highlighted.
    BOOL ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) override;
    BOOL ckOnLButtonUp(UINT flags, int x, int y, CZilView* view) override;
    void ckClearNaviState() override;

    // A double click on the text box of the one selected leader text, balloon or marker opens
    // the view's in-place edit with its text; elsewhere the selection's.
    BOOL ckOnLButtonDblClk(UINT flags, int x, int y, CZilView* view) override;

    int m_nMultiLine = 0;

protected:
    // The typed text (cut to 254) to every selected string as one step, and into the history.
    void ckApplyEditText(const QString& text) override;

private:
    CKSelStrCache& strings();
    CKSelStyleCache& style();
    // The first selected entity's text, null without one.
    const QString* firstText();
    std::unique_ptr<CKSelStrCache> m_strings;
    std::unique_ptr<CKSelStyleCache> m_style;
    CZlEntGrp* m_pCacheGroup = nullptr;
    BOOL m_bNodeEdit = 0;
    // The leader line of node-edit mode while the deselect option is on (or Ctrl is in the
    // click's flags); null otherwise.
    CZlEnt* ckKeptLeader(UINT flags);
};
