#pragma once
// The hole-symbol command (1172): a circle of the typed diameter with a cross of centre lines
// at the typed angle and overhang, placed at every click.

#include "cmd/ops/core/operate.h"
#include "db/core/hole.h"

class CKOpInHole : public CKOperate {
public:
    CKOpInHole();
    ~CKOpInHole() override;

    const char* ckClassName() const override { return "CKOpInHole"; }
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    BOOL ckRestart(int flag) override;
    int ckOnStep() override;
    UINT ckGetCmdNameID() override { return 10007; }
    UINT ckGetPopupMenuID() override { return 473; }
    _CZlEntAttr* ckGetEntAttr(int kind) override;
    UINT ckGetStepMessageID() override { return m_dRadius < 1e-6 ? 10890 : 10710; }
    // flag 0 keeps the centre lines' colour and pen.
    void ckOnDefChange(int flag) override;
    BOOL ckIsDbUndoFree() override { return 1; }
    void ckOnMovePoint(UINT flags) override;
    void ckOnDrawOpe(CKDC& dc) override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override { (void)index, (void)cmdUI; }
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;

    // The work symbol at the input point, or null while the radius is below 1e-6.
    virtual CZlHole* ckGetPreviewEnt();
    // Stores the values (a radius of 1e-6 or less changes nothing) and repaints the preview.
    void ckSetHoleValues(double radius, double angle, double overhang);

    void OnBarHoleDiameter();
    void OnBarHoleAngle();
    void OnBarHoleOverhang();
    void OnBarCentreColor();
    void OnBarCentrePen();
    void OnBarHoleStyle();

    CZlHole m_hole;
    double m_dRadius = 50.0;
    double m_dAngle = 0.0;    // degrees
    double m_dOverhang = 0.0; // 0 or less: the cross reaches 1.1 times the radius

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;
};
