#pragma once
// The select-and-modify command of symbols that can be edited in place (kind 104): the
// placement mode of the selected symbols (0 above, 1 normal, 2 below) on the symbol page and
// the option bar.

#include "cmd/ops/core/op_select.h"
#include "cmd/pages/prop_pg_point.h"

class CKOpSelSymb : public CKOpSelect, public CKSelSymbEdit {
public:
    const char* ckClassName() const override { return "CKOpSelSymb"; }
    int ckGetSelKind() override { return 104; }
    UINT ckGetModeNameID() override { return 10043; }
    int ckGetSheetTitleID() override { return 10495; }
    // Selection and symbol pages; the basic style page too with more than one entity selected.
    int ckGetPropSheetID(int* count, const int** pageIds, int* show) override;
    // Mode index 1, then the framework's initialisation.
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    const CKRBarItemDef* ckGetSelRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;
    void ckBuildMsgMap(CKOpMsgMap& map) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    // Kind code 12: layer and group; no colour, pen or line type.
    BOOL ckGetStyleBarAttr(int* kind, MCOLOR* colour, int* pen, int* ltype, int* layer, int* group) override {
        return ckStyleBarOfCommon(12, STYB_NOPEN | STYB_NOLTYPE | STYB_NOCOLOR, kind, colour, pen, ltype, layer,
                                  group);
    }

    // ---- the symbol page ----
    // The first selected symbol's mode as a list index, re-read when the selection changed or
    // with force; the page reads and writes it.
    int* ckGetSelMode(BOOL force) override;
    // The mode of the index to the selected symbols as one undo step; modified mark.
    BOOL ckApplyEdit(int arg) override;
    BOOL ckApplySelAttr(int arg) override { return ckApplyEdit(arg); }

    int m_nModeIndex = 1;

private:
    void OnBarMode();
};
