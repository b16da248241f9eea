#pragma once
// The select-and-modify command of texts (kind 10): the string and font of the selected texts
// through the text pages, the string dialog and the text style dialog; with one text selected,
// placing it again on a picked line or between two points (spread, left, right, centred).

#include "cmd/ops/core/op_select.h"
#include "cmd/pages/prop_pg_style.h"
#include "cmd/pages/prop_pg_text.h"
#include "db/text/font.h"

#include <memory>

class CZlAText;

class CKOpSelText : public CKOpSelect, public CKSelTextEdit, public CKSelStyleEdit {
public:
    CKOpSelText();
    ~CKOpSelText() override;
    const char* ckClassName() const override { return "CKOpSelText"; }
    int ckGetSelKind() override { return 10; }
    UINT ckGetModeNameID() override { return 10031; }
    int ckGetSheetTitleID() override { return 10486; }
    // Selection, text, text style and font pages.
    int ckGetPropSheetID(int* count, const int** pageIds, int* show) override;
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    UINT ckGetStepMessageID() override;
    BOOL ckIsPmodeEnabled() override;
    unsigned ckGetPmodeFlags() override;
    int ckOnStep() override;
    int ckBackStep(int n) override;
    // The selection's press and release at step 0; the point input of a placement after it.
    BOOL ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) override;
    BOOL ckOnLButtonUp(UINT flags, int x, int y, CZilView* view) override;
    // On the one selected text: the in-place edit over its box with its string.
    BOOL ckOnLButtonDblClk(UINT flags, int x, int y, CZilView* view) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    const CKRBarItemDef* ckGetSelRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;
    void ckBuildMsgMap(CKOpMsgMap& map) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    // Kind code 6 with colour, pen and layer; no line type.
    BOOL ckGetStyleBarAttr(int* kind, MCOLOR* colour, int* pen, int* ltype, int* layer, int* group) override {
        return ckStyleBarOfCommon(6, STYB_NOLTYPE, kind, colour, pen, ltype, layer, group);
    }

    // ---- the text page ----
    CKSelTextWork* ckGetSelTextEnt(BOOL force) override;
    int ckGetEditMode() const override { return m_nEditMode; }
    void ckSetEditMode(int mode) override;
    int ckIsSameStr() override;
    BOOL ckApplyEdit(int arg) override { return ckApplySelAttr(arg); }

    // ---- the style pages: the work text's font (global index) under the shared font map ----
    _CZlFont* ckGetSelFont(BOOL force) override;
    BOOL ckApplyStyle() override { return ckApplySelAttr(1); }
    static _CZlFontMap& ckFontMap();

    // 0 the string of the work to every selected text, 1 the font, 2 the work text's place to
    // the first selected text. Modified mark and repaint; FALSE when nothing changed.
    BOOL ckApplySelAttr(int kind) override;
    // The first selected text to the work text's reference point and font: a knot move and a
    // font change chained to it, as one undo step.
    BOOL ckPlaceText();
    // The work text: the first selected text with the selection's common font.
    CZlAText* ckGetWorkText(BOOL force);

    // The string dialog (limit 65526) and the style dialog.
    void OnBarString();
    void OnBarStyle();
    void OnBarMode();

    int m_nEditMode = 0;
    tagDVT2D m_vtFirst{0.0, 0.0};

protected:
    void ckApplyEditText(const QString& text) override;

private:
    CKSelTextCache& texts();
    CKSelStyleCache& style();
    std::unique_ptr<CKSelTextCache> m_text;
    std::unique_ptr<CKSelStyleCache> m_style;
    CZlEntGrp* m_pCacheGroup = nullptr;
    std::unique_ptr<CZlAText> m_pWorkText;
    CZlEnt* m_pWorkOf = nullptr;
    int m_nWorkCount = 0;
};
