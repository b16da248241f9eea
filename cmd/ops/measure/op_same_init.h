#pragma once
// Initial values from a picked entity (1392): the drawing's defaults built from the entity's
// attributes and kind are proposed in the initial-values sheet; what the user confirms
// becomes the defaults, and the waiting command hears that they changed.

#include "cmd/ops/core/op_interupt.h"
#include "db/core/def.h"

class CZlEnt;

class CKOpSameInit : public CKOpInterupt {
public:
    CKOpSameInit() { ckSetOverlayMode(1); }

    const char* ckClassName() const override { return "CKOpSameInit"; }
    int ckOnStep() override;
    UINT ckGetCmdNameID() override { return 10075; }
    UINT ckGetPopupMenuID() override { return 478; }
    int ckGetCursorID() override { return 0; }
    BOOL ckIsPmodeEnabled() override { return 0; }
    UINT ckGetStepMessageID() override { return 10748; }
    unsigned ckGetPmodeFlags() override { return 0x2; }
    void ckClearNaviState() override;
    int ckGetSourceState() override { return 1; }
    const CKRBarItemDef* ckGetRBarDef() override { return nullptr; }

    virtual int ckOnStepSameDoc();
    virtual int ckOnStepOtherDoc();

    // Entities whose values are never taken: symbols and parametric entities.
    static bool ckIsRefused(int type);
    // The same for a picked entity; members of a symbol stand for the symbol.
    static bool ckIsRefused(CZlEnt* ent);
    // The entity's values into def (base: its drawing): the common attributes, then those of its kind.
    static void ckTakeEntDefaults(CZlEnt* ent, CZlBase* base, CZlDef& def);

    CZlDef m_def;
    CZlEnt* m_pEnt = nullptr;
    _CZlEntAttr* m_pAttr = nullptr;

private:
    int ckStep(CZlBase* base, bool sameDoc);
};
