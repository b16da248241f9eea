#pragma once
// The line envelope command (1307): the user outlines an area with a fence polygon (two clicks:
// the rectangle of the two corners) and ends the input; the lines inside or across the fence,
// optionally only those of the chosen line types, go through the group's line pop as one
// undoable step. Fence points are raw pointer positions (no snapping).

#include "cmd/ops/core/operate.h"
#include "db/geom/vt2d.h"

#include <array>

class CKOpLinePop : public CKOperate {
public:
    static constexpr int kLineTypes = 16;

    CKOpLinePop();
    ~CKOpLinePop() override;
    const char* ckClassName() const override { return "CKOpLinePop"; }

    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    int ckOnStep() override;
    // "端点処理", mode "線分包絡"
    UINT ckGetCmdNameID() override { return 10020; }
    UINT ckGetModeNameID() override { return 10250; }
    UINT ckGetPopupMenuID() override { return 467; }
    UINT ckGetEndMenuID() override { return 413; }
    BOOL ckIsPmodeEnabled() override { return 0; }
    UINT ckGetStepMessageID() override { return m_nPoint < 2 ? 10845 : 10846; }
    void ckOnMovePoint(UINT flags) override;
    void ckOnInputTermpoint(int arg) override;
    BOOL ckIsEnableTermpoint() override { return m_nPoint > 1 ? 1 : 0; }
    void ckOnDrawCapture(CKDC& dc) override;
    void ckGetPmode(UINT flags, int* mode, unsigned* autoOpt, unsigned* extra) override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* exchange) override;

    // Backs all points.
    virtual void ckBackAll() { ckBackStep(-1); }
    // The envelope over the fence of n points with the line-type bytes (null: every type) on
    // the current group; 1 when lines were replaced.
    virtual int ckRunPopLine(const tagDVT2D* pts, int n, const BYTE* types);

    void OnBarLineTypeOn();
    void OnBarLineType();

    // The fence handed to the line pop for the first n clicked points: two points become the
    // five corners of their rectangle, more stay as they are; empty below two.
    static CKVt2Ds ckFenceOf(const tagDVT2D* pts, int n);
    // The line pop over the fence with the line-type filter (null: every type) on the group; 1
    // when lines were replaced. Lines of a type switched off take no part.
    static int ckPopLineByType(CZlEntGrp* grp, const tagDVT2D* pts, int n, const BYTE* types);

    CKVt2Ds m_fence;
    std::array<BYTE, kLineTypes> m_abLineType{};
    int m_bLineTypeOn = 0;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;

private:
    tagDVT2D& fenceAt(int i);
};
