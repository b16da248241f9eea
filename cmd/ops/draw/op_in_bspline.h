#pragma once
// The free-curve command (1171): points clicked in order, an optional closed curve, and on
// finishing one NURBS curve through them added as one undoable step.

#include "cmd/ops/core/operate.h"
#include "db/core/spline.h"
#include "db/geom/vt2d.h"

class CKOpInBspline : public CKOperate {
public:
    // The most points one curve takes; a click past it is ignored.
    static constexpr int kMaxPoints = 65535;

    CKOpInBspline();
    ~CKOpInBspline() override;

    const char* ckClassName() const override { return "CKOpInBspline"; }
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    int ckOnStep() override;
    UINT ckGetCmdNameID() override { return 10008; }
    UINT ckGetPopupMenuID() override { return 473; }
    UINT ckGetEndMenuID() override { return 404; }
    _CZlEntAttr* ckGetEntAttr(int kind) override;
    UINT ckGetStepMessageID() override { return m_nPoint < 2 ? 10730 : 10731; }
    void ckOnDefChange(int arg) override;
    BOOL ckIsDbUndoFree() override { return 1; }
    void ckOnMovePoint(UINT flags) override;
    void ckOnInputTermpoint(int arg) override;
    BOOL ckIsEnableTermpoint() override;
    tagDVT2D* ckGetStepBasePointPtr() override;
    void ckOnDrawOpe(CKDC& dc) override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;

    void OnBarClosed();
    void OnBarLoadStyle();

    // The closed-curve switch, one for every free-curve command of the process.
    static int sm_bClosed;

    CZlSpline m_spline;
    // The points taken, then the pointer.
    CKVt2Ds m_points;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;
};
