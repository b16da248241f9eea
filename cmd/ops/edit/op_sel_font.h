#pragma once
// The select-and-modify command of a mixed selection of entities that carry a font (kind
// 101): their common font on the font page and, when the first selected entity has a text of
// its own, that text on the marker page. The bar is the selection base's.

#include "cmd/ops/core/op_select.h"
#include "cmd/pages/prop_pg_mark.h"
#include "cmd/pages/prop_pg_style.h"
#include "db/text/font.h"

#include <memory>

class CKOpSelExFont : public CKOpSelect, public CKSelStyleEdit, public CKSelStrEdit {
public:
    const char* ckClassName() const override { return "CKOpSelExFont"; }
    int ckGetSelKind() override { return 101; }
    int ckGetPropSheetID(int* count, const int** pageIds, int* show) override;
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;

    // ---- the font page: the common font (global index) and its class-wide map ----
    _CZlFont* ckGetSelFont(BOOL force) override;
    static _CZlFontMap& ckFontMap();
    // The font with its map to the selection as one undo step, the regions repainted.
    BOOL ckApplyFont();
    BOOL ckApplyStyle() override { return ckApplyFont(); }

    // ---- the marker page: the first selected entity's text ----
    QString ckGetSelStr(int arg) override;
    int ckIsSameStr() override;
    int ckGetStrRowDiff() override;
    void ckSetEditStr(const QString& text) override;
    BOOL ckApplyStrEdit(int flags) override;
    BOOL ckIsTwoRows() override { return 0; }
    // With 0 the command's text to every selected string as one undo step; otherwise nothing.
    BOOL ckApplySelAttr(int arg) override;

private:
    CKSelStyleCache& style();
    CKSelStrCache& strings();
    std::unique_ptr<CKSelStyleCache> m_style;
    std::unique_ptr<CKSelStrCache> m_strings;
    CZlEntGrp* m_pCacheGroup = nullptr;
};
