#pragma once
// The regular polygon command (1097): N corners about a centre, inscribed in a circle or
// circumscribed about it, the size as radius, diameter or side length, typed or clicked, the
// tilt typed or clicked; the N sides are one undoable step.

#include "cmd/ops/core/operate.h"
#include "db/core/line.h"

#include <optional>
#include <vector>

// The corners of a regular polygon of n corners about centre, at radius r from it, starting
// at startRadians and going counter-clockwise; the last entry repeats the first (n + 1).
std::vector<tagDVT2D> kRegularPolygonCorners(const tagDVT2D& centre, double r, int n, double startRadians);

class CKOpInCtPolygon : public CKOperate {
public:
    CKOpInCtPolygon();
    ~CKOpInCtPolygon() override;

    const char* ckClassName() const override { return "CKOpInCtPolygon"; }
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    BOOL ckRestart(int flag) override;
    int ckOnStep() override;
    int ckBackStep(int n) override;
    UINT ckGetCmdNameID() override { return 10001; }
    UINT ckGetModeNameID() override { return 10139; }
    UINT ckGetPopupMenuID() override { return 460; }
    _CZlEntAttr* ckGetEntAttr(int kind) override;
    BOOL ckIsPmodeEnabled() override { return m_nPoint == 2 ? 0 : 1; }
    UINT ckGetStepMessageID() override;
    void ckOnDefChange(int arg) override;
    void ckOnMovePoint(UINT flags) override;
    // As the rectangle: no angle snap while the navigation is off.
    void ckUpdateNavi(UINT flags, CZilView* view, int postCursor) override;
    tagDVT2D* ckGetStepBasePointPtr() override { return m_nPoint == 3 ? &m_vtCentre : nullptr; }
    void ckOnDrawOpe(CKDC& dc) override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;

    // The input point as the point of the current step; 0 nothing, 1-3 steps to advance, 10
    // the polygon is complete. The corners follow.
    int ckCalcPolygon();
    BOOL ckCalcCorners();
    // The N sides as lines of the drawing in one undoable step; 0 without valid corners.
    BOOL ckMakePolygon();
    void ckSetRadiusFix(BOOL fixed, double value);
    void ckSetSideFix(BOOL fixed, double value);
    void ckSetTiltFix(BOOL fixed, double value);

    void OnBarSizeMode();
    void OnBarCorners();
    void OnBarSize();
    void OnBarSizeFix();
    void OnBarTilt();
    void OnBarTiltFix();
    void OnBarLoadStyle();

    // The radius at which the corners lie.
    double ckCornerRadius() const;
    BOOL ckShowsCircle() const { return (m_bRadiusFix || m_bSideFix || m_bCircle) ? 1 : 0; }

    // ---- data ----
    int m_nSizeMode = 0; // 0 radius, 1 diameter, 2 side length
    double m_dRadius = 100.0;
    double m_dSide = 100.0;
    double m_dTilt = 0.0; // degrees
    int m_nCorners = 4;
    int m_bInscribed = 1;
    int m_bRadiusFix = 0;
    int m_bSideFix = 0;
    int m_bTiltFix = 0;
    int m_bCircle = 0;
    int m_bCornersValid = 0;
    CZlLine m_line;
    tagDVT2D m_vtCentre{0.0, 0.0};
    std::vector<tagDVT2D> m_aCorner;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;

private:
    tagDVT2D& pt(int i) { return m_pvtPoint[i]; }
    // Made after an option change: the polygon is made and the command restarts.
    void ckMakeAndRestart();
    void ckRepaint();
    // Reads the size box in the current mode (a diameter read as a radius).
    std::optional<double> ckReadSize();
    void ckWriteSizeCheck();
};
