#pragma once
// The select-first commands that draw new entities over what they selected (offset, trace):
// the attribute record of their bar, loaded from the drawing's defaults, the page of their bar,
// the user's selection filter switch shared with the document, and their own bar handlers ahead
// of the selection bar's.

#include "cmd/ops/core/op_select.h"
#include "db/core/ent_attr.h"

class CKOpExSelAttr : public CKOpExSelK {
public:
    // The property pages see no selection command.
    CKOpExSelAttr();
    // The drawing's selection filter goes out of force.
    ~CKOpExSelAttr() override;

    // The base initialisation; the attributes become the drawing's defaults (the RC flag as
    // its default RC mode) and the shared attribute map is reset.
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    _CZlEntAttr* ckGetEntAttr(int kind) override;
    void ckOnDefChange(int arg) override;
    // Check box 182 (the document's switch when the bar has none) becomes the document's switch,
    // then the selection base puts the filter in force or out of it.
    int ckApplyFilter() override;
    // The command's own handlers first, then the selection bar's.
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

    // Shows bar page phase (0 or 1).
    void OnBarPage(int phase);
    // The update of the value indexes the selecting bar shares: 101 the end of the input, 102
    // the filter switch (checked by filterOn), 117-119 the real/virtual choice (the one of
    // realVirtual checked), 120 and 121; all but 101 only at step 0. false for other indexes.
    bool ckUpdateSelValueUI(int index, CCmdUI* cmdUI, BOOL filterOn, int realVirtual);

    _CZlEntAttr m_attr;
    int m_nPhase = 0;
    BOOL m_bFilter = 0;
};
