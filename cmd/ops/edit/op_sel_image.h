#pragma once
// The select-and-modify commands of raster images (kind 55: drawing order, scale, inversion
// of monochrome images) and of OLE items (kind 48: drawing order). The OLE item's double
// click is left to the selection base: embedded items are kept as their stored bytes and
// preview, and no program is started for them.

#include "cmd/ops/core/op_select.h"
#include "cmd/pages/prop_pg_image.h"

#include <memory>

class CKOpSelImage : public CKOpSelect, public CKSelImageEdit {
public:
    const char* ckClassName() const override { return "CKOpSelImage"; }
    int ckGetSelKind() override { return 55; }
    UINT ckGetModeNameID() override { return 10045; }
    int ckGetSheetTitleID() override { return 10620; }
    int ckGetPropSheetID(int* count, const int** pageIds, int* show) override;
    // Order 1 and scale 1.0, then the framework's initialisation.
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    const CKRBarItemDef* ckGetSelRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;
    void ckBuildMsgMap(CKOpMsgMap& map) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;

    // ---- the image page's side ----
    int ckGetZOrder(BYTE* flag, int force) override;
    double ckGetScale(BYTE* flag, int force) override;
    void ckSetZOrder(int order) override;
    void ckSetScale(double scale) override;
    int ckIsReversible() override;
    // Bit 1 order, bit 2 scale, bit 4 inversion; a part that changes nothing is dropped, and
    // with none left the document is neither marked modified nor repainted.
    BOOL ckApplyEdit(int flags) override;
    BOOL ckApplySelAttr(int arg) override { return ckApplyEdit(arg); }
    // Style group 18: the common colour; no pen or line type.
    BOOL ckGetStyleBarAttr(int* kind, MCOLOR* colour, int* pen, int* ltype, int* layer, int* group) override {
        return ckStyleBarOfCommon(18, STYB_NOPEN | STYB_NOLTYPE, kind, colour, pen, ltype, layer, group);
    }

private:
    CKSelImageCache& cache();
    void OnBarOrder();
    void OnBarScale();
    std::unique_ptr<CKSelImageCache> m_cache;
    CZlEntGrp* m_pCacheGroup = nullptr;
};

class CKOpSelOle : public CKOpSelect, public CKSelOleEdit {
public:
    const char* ckClassName() const override { return "CKOpSelOle"; }
    int ckGetSelKind() override { return 48; }
    UINT ckGetModeNameID() override { return 10041; }
    int ckGetSheetTitleID() override { return 10500; }
    int ckGetPropSheetID(int* count, const int** pageIds, int* show) override;
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    const CKRBarItemDef* ckGetSelRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;
    void ckBuildMsgMap(CKOpMsgMap& map) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;

    int* ckGetOleZOrder(int force) override;
    // The order to the items that differ as one undo step; modified mark and repaint.
    BOOL ckApplyEdit(int arg) override;
    BOOL ckApplySelAttr(int arg) override { return ckApplyEdit(arg); }
    // Style group 17: no colour, pen or line type.
    BOOL ckGetStyleBarAttr(int* kind, MCOLOR* colour, int* pen, int* ltype, int* layer, int* group) override {
        return ckStyleBarOfCommon(17, STYB_NOPEN | STYB_NOLTYPE | STYB_NOCOLOR, kind, colour, pen, ltype, layer, group);
    }

private:
    CKSelOleCache& cache();
    void OnBarOrder();
    std::unique_ptr<CKSelOleCache> m_cache;
    CZlEntGrp* m_pCacheGroup = nullptr;
};
