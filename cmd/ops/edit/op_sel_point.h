#pragma once
// The select-and-modify commands of points (kind 2: the shape they are drawn with) and of
// paint regions (kind 26: the selection bar in every state).

#include "cmd/ops/core/op_select.h"

// The check byte of the selected points' shape (0x01 write, 0x40 not editable, 0x80 the
// selected points differ), shared with the point page.
extern BYTE g_byPntShape;

class CKOpSelPoint : public CKOpSelect {
public:
    const char* ckClassName() const override { return "CKOpSelPoint"; }
    int ckGetSelKind() override { return 2; }
    UINT ckGetModeNameID() override { return 10040; }
    int ckGetSheetTitleID() override { return 10484; }
    int ckGetPropSheetID(int* count, const int** pageIds, int* show) override;
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    const CKRBarItemDef* ckGetSelRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;
    void ckBuildMsgMap(CKOpMsgMap& map) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;

    // The first selected point's shape (1 circle, 2 square, 3 cross), re-read with the check
    // byte when the selection changed or force; the page reads and writes it.
    int* ckGetSelAttr(int force);
    // The shape to the selected points that differ as one undo step (55).
    BOOL ckApplySelAttr(int arg) override;
    // Kind code 0: colour (undefined for a construction point), layer and group; no pen or
    // line type.
    BOOL ckGetStyleBarAttr(int* kind, MCOLOR* colour, int* pen, int* ltype, int* layer, int* group) override {
        return ckStyleBarOfCommon(0, STYB_NOPEN | STYB_NOLTYPE | STYB_NOCOLOR_CLINE, kind, colour, pen, ltype, layer, group);
    }

    int m_nShape = 1;

private:
    void OnBarShape();
};

class CKOpSelPaint : public CKOpSelect {
public:
    const char* ckClassName() const override { return "CKOpSelPaint"; }
    int ckGetSelKind() override { return 26; }
    // The selection bar whatever the entity-bar switch says.
    const CKRBarItemDef* ckGetRBarDef() override { return CKOpSelect::ckGetRBarDef(); }
    const CKRBarItemDef* ckGetSelRBarDef() override;
};
