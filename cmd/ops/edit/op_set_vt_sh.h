#pragma once
// Commands 1005 (place the print-sheet frame at a click), 1006 (edit the stored frame's scale,
// angle and reference, confirmed by a click) and 1007 (show the stored frame at the pointer).
// The frame is the current printer's paper at the print scale, turned by the print angle about
// its reference point; the reference is a corner or the centre (modes 0-4) of the paper (outer
// edge on) or of the printable area (off).

#include "cmd/ops/core/operate.h"
#include "db/core/line.h"

// Paper size, unprintable margins and one printer dot, all at the print scale.
struct CKPrnSheetGeom {
    double w = 0.0, h = 0.0;
    double l = 0.0, b = 0.0, r = 0.0, t = 0.0;
    double dx = 0.0, dy = 0.0;
};

// The frame's closed outlines (five points each, turned) and its origin as the drawing keeps
// it (the paper's first corner with the outer edge on, else the printable area's).
struct CKPrnSheetOutline {
    tagDVT2D paper[5];
    tagDVT2D printable[5];
    tagDVT2D origin{0.0, 0.0};
};

// Reference modes: 0 lower left, 1 upper left, 2 centre, 3 lower right, 4 upper right; any
// other value counts as 0.
int ckPrnSheetRefMode(int mode);
// The outlines for reference point p, angle a (radians), outer edge and reference mode.
void ckPrnSheetOutlines(const CKPrnSheetGeom& g, const tagDVT2D& p, double a, BOOL outer, int mode,
                        CKPrnSheetOutline& out);
// The reference point of the same frame under another edge switch and mode.
tagDVT2D ckPrnSheetConvertRef(const CKPrnSheetGeom& g, const tagDVT2D& p, double a, BOOL outer, int mode,
                              BOOL newOuter, int newMode);

class CKOpSetVtSh : public CKOperate {
public:
    CKOpSetVtSh() { ckSetOverlayMode(1); }

    const char* ckClassName() const override { return "CKOpSetVtSh"; }
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    BOOL ckRestart(int flag) override;
    int ckOnStep() override;
    int ckBackStep(int n) override;
    BOOL ckReset(BOOL restart) override;
    UINT ckGetCmdNameID() override;
    UINT ckGetPopupMenuID() override { return m_nCmdID == kEditCmd ? 0 : 470; }
    _CZlEntAttr* ckGetEntAttr(int) override { return &m_lnWork; }
    UINT ckGetStepMessageID() override;
    void ckOnDefChange(int arg) override;
    void ckOnMovePoint(UINT flags) override;
    void ckOnDrawOpe(CKDC& dc) override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    unsigned ckGetPmodeFlags() override { return 1; }
    void ckSetOptionString(const QString& text, int keepEnv, int refresh) override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;

    // The frame's geometry at a scale from the drawing's printer facts; false without paper.
    bool ckSheetGeom(double scale, CKPrnSheetGeom& g) const;
    // The outlines at a reference point with the command's settings; false without paper.
    bool ckOutlinesAt(const tagDVT2D& p, CKPrnSheetOutline& out) const;

    // Bar handlers.
    void OnBarScale();
    void OnBarAngle();
    void OnBarRefMode();
    void OnBarOuterRef();
    void OnBarDrawLines();
    void OnBarCoordMode();
    void OnBarLockValue(int axis);
    void OnBarLockClick(int axis);
    void OnBarEditRef();
    void OnBarPrinter();
    // Changes of the settings that keep the frame where it is.
    void ckSetRefMode(int mode);
    void ckSetOuterRef(BOOL outer);

    static constexpr int kPlaceCmd = 1005, kEditCmd = 1006, kMoveCmd = 1007;

    CZlLine m_lnWork;
    double m_dScale = 1.0;
    double m_dAngle = 0.0;
    double m_dAngleDeg = 0.0;
    BOOL m_bOuterRef = 0;
    BOOL m_bDrawLines = 0;
    tagDVT2D m_vtRef{0.0, 0.0};
    tagDVT2D m_vtRefOrg{0.0, 0.0};
    BOOL m_bLockX = 0;
    BOOL m_bLockY = 0;
    int m_nRefMode = 0;
    BOOL m_bEditRef = 0;
    int m_nCoordMode = 0;
    // No paper could be had at the start: nothing is drawn or written.
    BOOL m_bNoPrinter = 0;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;

private:
    void ckApplyLocks(tagDVT2D& p) const;
    void ckEndEditRef();
    // Erases the overlay, runs the change and paints the overlay again.
    template <class F>
    void ckRepaint(F change);
};
