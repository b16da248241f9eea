#pragma once
// Settings taken from one click while another command waits: the drawing origin (1381), the
// grid origin (1382) or the relative origin (1383) moved to a clicked point, and the layer of
// a picked entity made active (1394) or hidden (1395).

#include "cmd/ops/core/op_interupt.h"

class CZlEnt;

class CKOpSetVtOrg : public CKOpInterupt {
public:
    CKOpSetVtOrg() { ckSetOverlayMode(1); }
    // The grid is no longer forced visible.
    ~CKOpSetVtOrg() override;

    const char* ckClassName() const override { return "CKOpSetVtOrg"; }
    // The input point starts at (0, 0), or at the grid origin for 1382 (the grid then shows
    // while the command runs).
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    // Sets the origin of the command's kind at the clicked point and finishes.
    int ckOnStep() override;
    UINT ckGetCmdNameID() override { return 10070; }
    UINT ckGetModeNameID() override;
    UINT ckGetPopupMenuID() override { return 468; }
    UINT ckGetStepMessageID() override;
    const CKRBarItemDef* ckGetRBarDef() override { return nullptr; }
};

class CKOpSetObjLay : public CKOpInterupt {
public:
    CKOpSetObjLay() { ckSetOverlayMode(1); }

    const char* ckClassName() const override { return "CKOpSetObjLay"; }
    int ckOnStep() override;
    UINT ckGetCmdNameID() override { return 10069; }
    UINT ckGetModeNameID() override { return m_nCmdID == 1395 ? 10286 : 10285; }
    UINT ckGetStepMessageID() override { return 10748; }
    unsigned ckGetPmodeFlags() override { return 2; }
    // Highlights the entity under the pointer and shows its layer in box 31.
    void ckClearNaviState() override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;

    // The pickable entity at p under the filter; null without one.
    CZlEnt* ckPickAt(const tagDVT2D& p, int* index);

    // 0 real and construction entities, 1 real only, 2 construction only.
    int m_nPickFilter = 1;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;

private:
    int m_nNaviIndex = -1;
};
