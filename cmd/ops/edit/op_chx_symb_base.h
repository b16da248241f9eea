#pragma once
// Command 1222: a symbol picked by its base point gets a new base point; its figure stays.
// While the command runs the drawing shows symbols' base points and names (a switch of the
// environment that is never stored, so a save meanwhile keeps the drawing's own setting).

#include "cmd/ops/core/operate.h"
#include "db/geom/reg2d.h"

class CKOpChxSymbBaseVt : public CKOperate {
public:
    CKOpChxSymbBaseVt() { ckSetOverlayMode(1); }
    // Puts the display switch back when the command ends without a reset.
    ~CKOpChxSymbBaseVt() override;
    const char* ckClassName() const override { return "CKOpChxSymbBaseVt"; }
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    int ckOnStep() override;
    int ckBackStep(int n) override;
    BOOL ckReset(BOOL restart) override;
    // "ｼﾝﾎﾞﾙ操作", "ｼﾝﾎﾞﾙ基準点", menu 465.
    UINT ckGetCmdNameID() override { return 10065; }
    UINT ckGetModeNameID() override { return 10194; }
    UINT ckGetPopupMenuID() override { return 465; }
    UINT ckGetStepMessageID() override { return m_nPoint == 0 ? 10701 : 10780; }
    BOOL ckIsPmodeEnabled() override { return m_nPoint == 1 ? 1 : 0; }
    unsigned ckGetPmodeFlags() override { return m_nPoint == 0 ? 1u : 0x201u; }
    tagDVT2D* ckGetStepBasePointPtr() override { return m_nPoint == 1 ? &m_vtOldBase : nullptr; }

    // The picked symbol's index (-1 none), its old base point and its region.
    int m_nSymb = -1;
    tagDVT2D m_vtOldBase{0.0, 0.0};
    CKDReg2D m_regSymb;

private:
    // The shown switch on (showing) or back as it was.
    void ckShowSymbols(bool on);
    void ckRepaintSymb();
    bool m_bShown = false;
};
