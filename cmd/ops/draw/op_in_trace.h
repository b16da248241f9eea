#pragma once
// The trace command (1173): pieces traced along existing entities (start point, the entity to
// follow, end point, then the next entity from that end) are held as free path tracks; "終了"
// adds one new entity per piece, a copy of the traced part with the bar's attributes, as one
// undoable step, and the trace starts again. The real/virtual filter and the user filter
// switch are the document's selection settings.

#include "cmd/ops/draw/op_ex_sel_attr.h"

class CKOpInTrace : public CKOpExSelAttr {
public:
    const char* ckClassName() const override { return "CKOpInTrace"; }

    // "トレース"
    UINT ckGetCmdNameID() override { return 10009; }
    UINT ckGetPopupMenuID() override { return 473; }
    UINT ckGetStepMessageID() override;
    BOOL ckIsDbUndoFree() override { return ckIsUndoEnabled(); }
    void ckOnInputTermpoint(int arg) override;
    BOOL ckIsEnableTermpoint() override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* exchange) override;

    int ckGetSelMethod() override { return 5; }
    int ckGetRealVirtualFilter() override;
    int ckGetUndoStepLimit() override { return 0; }

    // Remembered and kept, not otherwise used.
    int m_nKept = 0;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;

private:
    void OnBarRealVirtual();
};
