#pragma once
// The projection-view command (1175): an axonometric view drawn from a three-view drawing. In
// the setting mode the user fences the front, side and top views and sets the reference points
// of the four views (kept with the drawing's picture information); in the creation mode a
// line of one view fixes the plane of a face, the face's entities of another view are
// selected, and their projections (lines, ellipses, elliptic arcs) are added as one undo step.

#include "cmd/ops/core/op_select.h"
#include "db/core/ent_attr.h"
#include "db/core/line.h"
#include "db/geom/reg2d.h"
#include "db/geom/vt2d.h"

#include <memory>
#include <vector>

class CZlEnt;
class CZlTI;

// The projection engine. View indices: 0 front, 1 side, 2 top, 3 projection. Model axes: X
// across the front and top views, Y up the front and side views, Z across the side view and
// up the top view.
class CKIsoProj {
public:
    // View pair kinds: (base view, target view).
    enum { FRONT_SIDE = 0, FRONT_TOP = 1, SIDE_FRONT = 2, SIDE_TOP = 3, TOP_FRONT = 4, TOP_SIDE = 5 };
    static int s_ckKindOf(int baseView, int targetView);
    static int s_ckBaseViewOf(int kind) { return kind / 2; }
    static int s_ckTargetViewOf(int kind);

    // Sets the two projection angles (radians) and the rotation from them: α = arcsin
    // √|tan θ1 · tan θ2|, β = arctan √|tan θ1 / tan θ2|. 0 (nothing changed) when the angles
    // have no real rotation: a sum above 90°, a right angle, a value that is not finite.
    int ckSetAngles(double theta1, double theta2);
    double ckGetAlpha() const { return m_dAlpha; }
    double ckGetBeta() const { return m_dBeta; }
    // The base line (two points of the kind's base view) fixes the face.
    void ckSetBase(int kind, const tagDVT2D& a, const tagDVT2D& b);
    int ckGetKind() const { return m_nKind; }

    // A model point drawn around the projection view's reference point.
    tagDVT2D ckModelToView(double x, double y, double z) const;
    // A point of the target view lifted onto the face and drawn.
    tagDVT2D ckProject(const tagDVT2D& p) const;
    // The projection of src as a new entity without attributes (owned by the caller); null
    // with *skipped set for a kind that is not projected, null with *skipped clear when the
    // projection cannot be made (a curve seen edge-on).
    CZlEnt* ckProjectEnt(CZlEnt* src, int* skipped) const;

    tagDVT2D m_vtOrigin[4]{};

private:
    // The model coordinates of a point of view v (the missing one 0).
    void viewToModel(int v, const tagDVT2D& p, double m[3]) const;
    // The ellipse of centre c and conjugate radii u, v (vectors of the target view) drawn:
    // centre, semi-axes and the major axis's angle; 0 when it is flat.
    int fitEllipse(const tagDVT2D& c, const tagDVT2D& u, const tagDVT2D& v, tagDVT2D* centre, double* major,
                   double* minor, double* angle, bool* reversed) const;

    int m_nKind = 0;
    double m_dAlpha = 0.0;
    double m_dBeta = 0.0;
    // The base line's start (model coordinates) and its differences.
    double m_dStart[3] = {0.0, 0.0, 0.0};
    double m_dDiff[3] = {0.0, 0.0, 0.0};
};

class CKOpIsometric : public CKOpSelK {
public:
    CKOpIsometric();
    ~CKOpIsometric() override;
    const char* ckClassName() const override { return "CKOpIsometric"; }

    int ckGetSelBarState() override { return 0; }
    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    int ckOnStep() override;
    int ckBackStep(int n) override;
    BOOL ckReset(BOOL restart) override;
    // "投影図"
    UINT ckGetCmdNameID() override { return 10011; }
    UINT ckGetPopupMenuID() override { return 473; }
    UINT ckGetEndMenuID() override { return m_bSetMode ? 423 : 405; }
    UINT ckGetPolyEndMenuID() override { return m_nSelMethod == 2 ? 422 : 0; }
    _CZlEntAttr* ckGetEntAttr(int kind) override;
    BOOL ckIsPmodeEnabled() override;
    BOOL ckHasPoint() override { return 0; }
    UINT ckGetStepMessageID() override;
    void ckOnDefChange(int arg) override;
    BOOL ckIsUndoEnabled() override;
    void ckOnMovePoint(UINT flags) override;
    void ckOnInputTermpoint(int arg) override;
    BOOL ckIsEnableTermpoint() override;
    void ckOnSelPoly(int arg) override;
    BOOL ckIsEnableSelPoly() override;
    void ckOnInputSkipPoint(int arg) override;
    void ckOnInputBackPoint(int arg) override;
    BOOL ckIsEnableSkipPoint() override;
    BOOL ckIsEnableBackPoint() override;
    BOOL ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) override;
    BOOL ckOnLButtonUp(UINT flags, int x, int y, CZilView* view) override;
    void ckOnDrawOpe(CKDC& dc) override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    unsigned ckGetPmodeFlags() override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* exchange) override;
    BOOL ckHasPolyEndButton() override;
    int ckGetSelMethod() override;
    BOOL ckIsRemoveMode() override;
    void ckOnSelChanged() override;
    const int* ckGetSelIndexList() override;
    int ckGetFenceState() override;
    int ckGetFilterPreset() override { return 9; }
    int ckGetRealVirtualFilter() override { return 0; }

    // ---- the command's work ----
    // The drawing's projection settings (null without a drawing).
    CZlTI* ckGetTI() const;
    // Switches the mode (the step back to 0, the labels kept).
    void ckSetMode(BOOL setting);
    // Region and edge lines of view 0-2 from the drawing's stored fence; the flag cleared
    // when there is none.
    void ckBuildFence(int view);
    // Selects the projectable entities inside the points (2: a rectangle, 3 or more: a
    // polygon); 0 for fewer.
    int ckSelectInside(int n, const tagDVT2D* pts);
    // Ends the fence of the current view (button 8).
    void ckEndFence();
    // The click as the base line of step 0; 1 when it was taken.
    int ckPickBaseLine(const tagDVT2D& at);
    // The target view chosen: candidates, guide and step 1; 0 (message shown) without fence.
    int ckChooseTarget(int target);
    // Projects the selection; 1 when entities were added.
    int ckCreateProjection();
    // The names of the views ("正面図", "側面図", "平面図", "投影図").
    static QString s_ckViewName(int view);

    // Button 9: back to the creation mode once every reference point is set, or back to the
    // setting mode from creation step 0.
    BOOL ckIsEnableBackButton();
    void OnBarSelMethod();
    void OnBarRemove();
    void OnBarLabels();
    void OnBarView(UINT id);
    void OnBarSkip();
    void OnBarEnd();
    void OnBarBack();
    void OnBarPolyEnd();

    BOOL m_bSetMode = 1;
    BOOL m_bShowLabels = 1;
    int m_nSelMethod = 0;
    CKIsoProj m_proj;
    BOOL m_bOriginUnset[4] = {1, 1, 1, 1};
    _CZlEntAttr m_attrNew;
    int m_nCurView = 0;
    BOOL m_bFence[4] = {0, 0, 0, 0};
    CKDReg2D m_rgFence[4];
    CZlLine m_lnFence[4][4];
    int m_nBaseView = 0;
    int m_nTargetView = 0;
    CKVt2Ds m_vtsFencePts;
    // Count, then the entity indexes inside the target fence.
    std::vector<int> m_pCandidates;
    // The base line (an entity of the drawing, not owned) and its ends.
    CZlEnt* m_pBaseLine = nullptr;
    tagDVT2D m_vtBase[2]{};

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;

private:
    void ckAfterRefPoint();
    void ckBuildGuide();
    void ckRepaintOverlay();
};
