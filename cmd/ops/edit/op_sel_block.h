#pragma once
// The select-and-modify command of blocks (kind 99): kind, name, placement, scale, dimension
// scale, detail-drawing scale and scale mode of the selected blocks, each change one undoable
// step, and block editing of a single selected block from the bar or by a double click on it.

#include "cmd/ops/core/op_select.h"
#include "cmd/pages/prop_pg_block.h"

class CKOpSelBlock : public CKOpSelect, public CKSelBlockEdit {
public:
    const char* ckClassName() const override { return "CKOpSelBlock"; }
    int ckGetSelKind() override { return 99; }
    UINT ckGetModeNameID() override { return 10279; }
    // By the cached kind: detail-drawing block, symbol block or block.
    int ckGetSheetTitleID() override;
    int ckGetPropSheetID(int* count, const int** pageIds, int* show) override;
    // The initial values, the framework's initialisation, then the cache read.
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    int ckGetSelBarState() override;
    const CKRBarItemDef* ckGetRBarDef() override;
    const CKRBarItemDef* ckGetSelRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;
    void ckBuildMsgMap(CKOpMsgMap& map) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    // Group 19; no colour, pen or line type.
    BOOL ckGetStyleBarAttr(int* kind, MCOLOR* colour, int* pen, int* ltype, int* layer, int* group) override {
        return ckStyleBarOfCommon(19, STYB_NOPEN | STYB_NOLTYPE | STYB_NOCOLOR, kind, colour, pen, ltype, layer,
                                  group);
    }
    // One selected block and the point within its box widened by 4 pixels: block editing.
    BOOL ckOnLButtonDblClk(UINT flags, int x, int y, CZilView* view) override;

    // ---- the block page ----
    CKSelBlockAttr* ckGetSelBlockAttr(BOOL force) override;
    // The flagged values to the selected blocks as one step (withDimScale: the dimension scale
    // too); the flags' write bits cleared afterwards.
    void ckApplyBlockEdit(int withDimScale) override;
    BOOL ckApplySelAttr(int arg) override;

    // Bar handlers.
    void OnBarKind();
    void OnBarName();
    void OnBarPlacement();
    void OnBarMagMode();
    void OnBarScale();
    void OnBarDimScale();
    void OnBarDetail();
    // The kind list can change the kind (no symbol block selected).
    bool ckIsKindEditable() const { return !(m_attr.m_byFlags[CKSelBlockAttr::KIND] & 0x40); }

    CKSelBlockAttr m_attr;

private:
    bool m_bRead = false;
    bool m_bApplied = false;
};
