#pragma once
// The parallel-line command (1098) on the continuous line command: the clicked polyline's
// vertices, the two lines parallel to it at the width to the left and the rest of the total
// width to the right (mitred corners), optionally the polyline itself, the end caps and the
// closing; every line is made in one undoable step when the input ends.

#include "cmd/ops/draw/op_in_line.h"

#include <vector>

// The crossing of the infinite lines through a[0]-a[1] and b[0]-b[1]; for parallel lines only
// a shared end whose other ends lie on opposite sides of it. false when there is none.
bool kIntersectLines(const tagDVT2D* a, const tagDVT2D* b, tagDVT2D* out);
// The n corners of the polyline parallel to points[0..n-1] at the signed distance offset
// (positive: the counter-clockwise normal side); closeLoop joins the last segment to the first
// at a true corner.
void kMakeOffsetLine(tagDVT2D* out, const tagDVT2D* points, int n, double offset, bool closeLoop);
// The segment c to b does not run exactly back along b to a.
bool kIsNotReversed(const tagDVT2D& c, const tagDVT2D& b, const tagDVT2D& a);

class CKOpInLinePara : public CKOpInLine {
public:
    CKOpInLinePara();
    ~CKOpInLinePara() override;

    const char* ckClassName() const override { return "CKOpInLinePara"; }
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    int ckOnStep() override;
    int ckBackStep(int n) override;
    UINT ckGetModeNameID() override { return 10142; }
    UINT ckGetEndMenuID() override { return 412; }
    UINT ckGetStepMessageID() override;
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
    int ckCommitSegment(const tagDVT2D& start, const tagDVT2D& end) override;

    // Both offset lines from the vertices (or the point buffer before the first vertex);
    // withPointer adds the provisional vertex, closeLoop closes a closed polyline. true when
    // built from vertices.
    bool ckBuildOffsets(bool withPointer, bool closeLoop);

    void OnBarEndCaps();
    void OnBarCenterLine();
    void OnBarClosed();
    void OnBarTotalWidth();
    void OnBarWidth();
    void OnBarParaAngle();

    // Most vertices of an open and of a closed polyline.
    static constexpr int kMaxOpen = 99, kMaxClosed = 98;

    // ---- data ----
    std::vector<tagDVT2D> m_aVertex;
    std::vector<tagDVT2D> m_aOffset1;
    std::vector<tagDVT2D> m_aOffset2;
    int m_bEndCaps = 0;
    int m_bCenterLine = 0;
    int m_bClosed = 0;
    double m_dTotalWidth = 10.0;
    double m_dWidth = 5.0;
    int m_nVertex = 0;
    int m_nOffset = 0;
    // The points the offsets were built from (the vertices with the closing or provisional one).
    std::vector<tagDVT2D> m_aBuilt;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;

private:
    tagDVT2D& bp(int i) { return m_pvtPoint[i]; }
    void ckRepaint();
};
