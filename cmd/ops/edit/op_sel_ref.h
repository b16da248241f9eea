#pragma once
// The select-and-modify commands of references to outside files: symbol references (kind 28)
// and picture references (kind 29). For all selected references at once: the folder their
// files are looked up in, their scale and angle, and the change into normal entities.

#include "cmd/ops/core/op_select.h"
#include "cmd/pages/prop_pg_point.h"

#include <memory>

class CKOpSelRef : public CKOpSelect, public CKSelRefEdit {
public:
    const char* ckClassName() const override { return "CKOpSelRef"; }
    // Selection, reference and basic style pages.
    int ckGetPropSheetID(int* count, const int** pageIds, int* show) override;
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    const CKRBarItemDef* ckGetSelRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;
    void ckBuildMsgMap(CKOpMsgMap& map) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    // The style bar's kind code of the subclass.
    virtual int ckStyleKind() const = 0;
    BOOL ckGetStyleBarAttr(int* kind, MCOLOR* colour, int* pen, int* ltype, int* layer, int* group) override {
        return ckStyleBarOfCommon(ckStyleKind(), STYB_NOPEN | STYB_NOLTYPE | STYB_NOCOLOR_CLINE, kind, colour, pen,
                                  ltype, layer, group);
    }

    // ---- the reference page ----
    CKSelRefValues* ckGetSelRefAttr(BOOL force) override;
    QString ckGetFoundPath() override;
    // The flagged values (and the normalise switch) to the selected references as one undo
    // step; modified mark and repaint. The flags' write bits and the switch are cleared.
    BOOL ckApplyEdit(int arg) override;
    BOOL ckApplySelAttr(int arg) override { return ckApplyEdit(arg); }

    // Bar actions: the folder dialog, a typed scale or angle, "通常化切替".
    void OnBarFolder();
    void OnBarScale();
    void OnBarAngle();
    void OnBarNormalize();

private:
    CKSelRefCache& cache();
    std::unique_ptr<CKSelRefCache> m_cache;
    CZlEntGrp* m_pCacheGroup = nullptr;
};

class CKOpSelRsym : public CKOpSelRef {
public:
    const char* ckClassName() const override { return "CKOpSelRsym"; }
    int ckGetSelKind() override { return 28; }
    UINT ckGetModeNameID() override { return 10202; }
    int ckGetSheetTitleID() override { return 10496; }
    int ckStyleKind() const override { return 14; }
};

class CKOpSelRpic : public CKOpSelRef {
public:
    const char* ckClassName() const override { return "CKOpSelRpic"; }
    int ckGetSelKind() override { return 29; }
    UINT ckGetModeNameID() override { return 10103; }
    int ckGetSheetTitleID() override { return 10497; }
    int ckStyleKind() const override { return 13; }
};
