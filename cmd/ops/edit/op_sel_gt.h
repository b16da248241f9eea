#pragma once
// The select-and-modify command of tolerance frames, tolerance leaders and datums (kinds
// 60-64): their common attributes through the style dialog, the pages and the bar's colour and
// pen, the data of one frame through the tolerance dialog and the letter of one datum through
// the datum dialog, each one undoable step.

#include "cmd/ops/core/op_select.h"
#include "cmd/pages/prop_pg_gt.h"
#include "cmd/pages/prop_pg_toler.h"
#include "db/special/toler_data.h"

#include <memory>
#include <vector>

class CKOpSelGtEnt : public CKOpSelect, public CKSelGtEdit, public CKSelTolerEdit {
public:
    const char* ckClassName() const override { return "CKOpSelGtEnt"; }
    int ckGetSelKind() override { return 64; }
    UINT ckGetModeNameID() override { return 10283; }
    int ckGetSheetTitleID() override;
    int ckGetPropSheetID(int* count, const int** pageIds, int* show) override;
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    int ckGetSelBarState() override;
    const CKRBarItemDef* ckGetRBarDef() override;
    const CKRBarItemDef* ckGetSelRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;
    void ckBuildMsgMap(CKOpMsgMap& map) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    // Group 9 from the record's attribute; no line type.
    BOOL ckGetStyleBarAttr(int* kind, MCOLOR* colour, int* pen, int* ltype, int* layer, int* group) override {
        return ckStyleBarOfCommon(9, STYB_NOLTYPE, kind, colour, pen, ltype, layer, group);
    }

    // ---- the tolerance pages ----
    _CMaGtAttr* ckGetSelAttr(BOOL force) override;
    _CMmGtAttr* ckGetSelMap() override;
    QString* ckGetDatumStr() override;
    _CTvTolerD* ckGetWorkToler() override;
    // 0 the marked attributes; 1 the tolerance work copy to the first selected frame; 2 the
    // datum letter to the first selected datum. Modified mark, repaint; FALSE when nothing
    // changed.
    BOOL ckApplyEdit(int arg) override;
    BOOL ckApplySelAttr(int arg) override { return ckApplyEdit(arg); }

    // The tolerance, datum and style dialogs.
    void OnBarToler();
    void OnBarDatum();
    void OnBarStyle();
    // The bar's colour and pen of target 0.
    void OnBarColor();
    void OnBarPen();

private:
    CKSelGtCache& cache();
    int firstType();
    std::unique_ptr<CKSelGtCache> m_cache;
    CZlEntGrp* m_pCacheGroup = nullptr;
    _CTvTolerD m_toler;
    bool m_bToler = false;
    std::vector<int> m_pages;
};
