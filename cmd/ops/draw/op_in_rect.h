#pragma once
// The rectangle command (1096): four lines from two diagonal points, from a side and a height,
// or, with width, height and angle fixed in the option bar, from one click placed by a
// reference position; the four lines are one undoable step.

#include "cmd/ops/core/operate.h"
#include "db/core/line.h"

#include <array>
#include <vector>

using LineEnds = std::array<tagDVT2D, 2>;

// Appends a duplicate of work for each pair of ends to the operation's current group in one
// add-entities undo step; each new index joins the touched entities of the navigation. The
// index of the first, or -1 when nothing was added.
int ckAppendLines(CKOperate* op, CZlLine& work, const std::vector<LineEnds>& lines);

// The operation's base navigation update; while the navigation is off the angle snap switch is
// cleared for its duration and put back after it.
void ckUpdateNaviNoAngSnap(CKOperate* op, UINT flags, CZilView* view, int postCursor);

class CKOpInRect : public CKOperate {
public:
    CKOpInRect();
    ~CKOpInRect() override;

    const char* ckClassName() const override { return "CKOpInRect"; }
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    BOOL ckRestart(int flag) override;
    int ckOnStep() override;
    int ckBackStep(int n) override;
    UINT ckGetCmdNameID() override { return 10001; }
    UINT ckGetModeNameID() override { return 10140; }
    UINT ckGetPopupMenuID() override { return 460; }
    _CZlEntAttr* ckGetEntAttr(int kind) override;
    BOOL ckHasPoint() override { return 0; }
    UINT ckGetStepMessageID() override;
    void ckOnDefChange(int arg) override;
    BOOL ckIsDbUndoFree() override { return 1; }
    void ckOnMovePoint(UINT flags) override;
    void ckUpdateNavi(UINT flags, CZilView* view, int postCursor) override {
        ckUpdateNaviNoAngSnap(this, flags, view, postCursor);
    }
    tagDVT2D* ckGetStepBasePointPtr() override;
    void ckOnDrawOpe(CKDC& dc) override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;

    // Codes of ckCalcRect.
    enum RectCode : int { kRectRefused = 0, kRectMore = 1, kRectSideFixed = 2, kRectDone = 10 };
    // The preview from the points of the steps so far and the input point (fromEvent: a
    // pointer move or click, not an option change); one of RectCode.
    int ckCalcRect(BOOL fromEvent);
    // The four sides as lines of the drawing in one undoable step; 0 when the opposite corners
    // coincide.
    BOOL ckMakeRect();
    // The live width, height and angle in the bar (fixed or typed ones left).
    void ckShowRectValues();
    void ckSetWidthFix(BOOL fixed, double value);
    void ckSetHeightFix(BOOL fixed, double value);
    void ckSetAngleFix(BOOL fixed, double value);

    void OnBarBasePos();
    void OnBarWidthFix();
    void OnBarHeightFix();
    void OnBarAngleFix();
    void OnBarWidth();
    void OnBarHeight();
    void OnBarAngle();
    void OnBarLoadStyle();

    BOOL ckWidthGiven() const { return (m_bWidthFix || m_bWidthTaken) ? 1 : 0; }
    BOOL ckHeightGiven() const { return (m_bHeightFix || m_bHeightTaken) ? 1 : 0; }
    // The turning guide: the rectangle of fixed size turns with the pointer.
    BOOL ckShowsTurnGuide() const { return (!m_bAngleFix && m_bWidthFix && m_bHeightFix && m_nPoint > 0) ? 1 : 0; }

    // ---- data ----
    CZlLine m_line;
    int m_nBasePos = 2;
    int m_bAngleFix = 0;
    int m_bWidthFix = 0;
    int m_bHeightFix = 0;
    int m_bWidthTaken = 0;
    int m_bHeightTaken = 0;
    double m_dWidth = 100.0;
    double m_dHeight = 100.0;
    double m_dAngle = 0.0; // degrees
    tagDVT2D m_vtCorner[4] = {};
    tagDVT2D m_vtBase{0.0, 0.0};
    int m_nWidthSign = 1;
    int m_nHeightSign = 1;
    int m_nCorner = 0;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;

private:
    tagDVT2D& pt(int i) { return m_pvtPoint[i]; }
    // After an option change: the rectangle is made when it is complete and the step is
    // above 0 (or always with allSteps), else the overlay is repainted.
    void ckAfterOption(BOOL tryMake);
    // Reads a value box with its check written back (typed value: fixed).
    void ckValueTyped(int id, void (CKOpInRect::*set)(BOOL, double), double current, int focus, bool angle);
    void ckFixClicked(int id, void (CKOpInRect::*set)(BOOL, double), double current, int focus, bool angle);
};
