/*
 * Projects what is drawn in a front, side or top view onto a sloped or straight face of an
 * axonometric picture. CKIsoProj does the geometry, CKOpIsometric the dialogue. In setting mode
 * m_nPoint runs from 0 to 6: even steps 0, 2 and 4 take the fences of the three views, odd steps
 * their reference points, and 6 the reference point of the picture. In creation mode step 0 picks
 * the base line, step 10 asks for the target view of a slanted line, and step 1 selects the
 * elements to project. Fences and reference points are stored in the CZlTI of the base's picture
 * info.
 */
#include "cmd/ops/draw/op_isometric.h"

#include "cmd/ops/draw/op_in_paint.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/def.h"
#include "db/core/earc.h"
#include "db/core/ent_grp.h"
#include "db/core/hints.h"
#include "db/core/hole.h"
#include "db/core/oval.h"
#include "db/core/pic_info.h"
#include "db/draw/dc.h"
#include "db/draw/gdi.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/geom/ptrk_grp.h"
#include "db/text/font.h"
#include "platform/msgbox.h"
#include "res/zil_res.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/win_msg.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kIsoPi = 3.14159265358979323846;
constexpr int kIsoSelChange = 1;
// The message for angles whose sum exceeds 90°.
constexpr UINT kIsoMsgAngles = 2117;

// The four view buttons use consecutive ids from kIsoItemFront to kIsoItemProj, and the view
// number is the id minus kIsoItemFront: 86 is view 2, the top view.
enum IsoBarItem : int {
    kIsoItemSkip = 7,
    kIsoItemEnd = 8,
    kIsoItemBack = 9,
    kIsoItemPolyEnd = 10,
    kIsoItemRemove = 25,
    kIsoItemMethod = 41,
    kIsoItemLabels = 83,
    kIsoItemFront = 84,
    kIsoItemProj = 87
};

// The rows of the method combo are the values of m_nSelMethod, 0 to 2. The view buttons must stay
// in the order front, side, top, picture, because their ids are turned into view numbers by
// subtraction.
const CKRBarItemDef kIsoBar[] = {{135, 30, 0, 0, {}, nullptr},
                                 {1, 8, 0, 0, {}, nullptr},
                                 {7, 26, 0, 0, rbText(u"省略"), nullptr},
                                 {8, 26, 0, 0, rbText(u"終了"), nullptr},
                                 {1, 8, 0, 0, {}, nullptr},
                                 {41, 42, 0, 0, rbText(u"通常\nクロス\n多点"), u"選択方法"},
                                 {25, 30, 0, 0, rbText(u"解除"), u"選択解除"},
                                 {10, 42, 0, 0, rbText(u"多点終了"), nullptr},
                                 {1, 8, 0, 0, {}, nullptr},
                                 {83, 0, 0, 0, {}, u"基準点表示"},
                                 {1, 8, 0, 0, {}, nullptr},
                                 {84, 0, 0, 0, {}, u"正面図"},
                                 {85, 0, 0, 0, {}, u"側面図"},
                                 {86, 0, 0, 0, {}, u"平面図"},
                                 {87, 0, 0, 0, {}, u"投影図"},
                                 {1, 8, 0, 0, {}, nullptr},
                                 {9, 66, 0, 0, rbText(u"投影図作成に戻る"), nullptr},
                                 {0, 0, 0, 0, {}, nullptr}};

const CKOpMakerRegistration kRegIsometric("CKOpIsometric",
                                          [](const std::vector<int>&) -> CKOperate* { return new CKOpIsometric(); });

// Counts how often a ray from p towards larger x crosses the outline; an odd count means inside.
// In a square from 0 to 10 the point (5,5) meets only the edge at x = 10, so it is inside. An
// empty outline contains nothing.
bool isoInPolygon(const tagDVT2D& p, int n, const tagDVT2D* poly) {
    bool in = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const tagDVT2D& a = poly[i];
        const tagDVT2D& b = poly[j];
        // Comparing the two ends with > on one side only counts a corner shared by two edges once,
        // and it skips horizontal edges, for which the division would be by zero.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

// Points on the border count as inside.
bool isoInReg(const CKDReg2D& r, const tagDVT2D& p) {
    return p.x >= r.vmin.x && p.x <= r.vmax.x && p.y >= r.vmin.y && p.y <= r.vmax.y;
}

} // namespace

// ---------------------------------------------------------------- the projection engine

int CKIsoProj::s_ckKindOf(int baseView, int targetView) {
    static const int kKinds[3][3] = {{-1, FRONT_SIDE, FRONT_TOP}, {SIDE_FRONT, -1, SIDE_TOP}, {TOP_FRONT, TOP_SIDE, -1}};
    if (baseView < 0 || baseView > 2 || targetView < 0 || targetView > 2) return -1;
    return kKinds[baseView][targetView];
}

int CKIsoProj::s_ckTargetViewOf(int kind) {
    static const int kTargets[6] = {1, 2, 0, 2, 0, 1};
    return (kind >= 0 && kind < 6) ? kTargets[kind] : -1;
}

// Finds the tilt alpha and the turn beta that draw the x axis at theta1 and the z axis at theta2
// to the horizontal: sin²(alpha) = tan1·tan2 and tan²(beta) = tan1/tan2. For 30° and 30° the
// product is 1/3, so alpha is about 35.26° and beta 45°. Returns 0 and keeps the former angles
// when no such pair exists.
int CKIsoProj::ckSetAngles(double theta1, double theta2) {
    const double t1 = std::tan(theta1), t2 = std::tan(theta2);
    const double product = std::fabs(t1 * t2);
    // Angles whose sum exceeds 90° have no real α (the product is above 1).
    if (!std::isfinite(product) || product > 1.0 + 1e-12 || t2 == 0.0) return 0;
    // The test above lets a product slightly over 1 pass, as rounding can give for 45° and 45°;
    // the min brings it back into the range of asin.
    const double alpha = std::asin(std::sqrt(std::min(product, 1.0)));
    const double beta = std::atan(std::sqrt(std::fabs(t1 / t2)));
    if (!std::isfinite(alpha) || !std::isfinite(beta)) return 0;
    m_dAlpha = alpha;
    m_dBeta = beta;
    return 1;
}

// Turns a drawing point of a flat view into model coordinates relative to that view's origin. The
// front view gives x and y, the side view z and y with z running to the right, the top view x and
// z. The coordinate the view can't show stays 0 and is filled in by ckProject.
void CKIsoProj::viewToModel(int v, const tagDVT2D& p, double m[3]) const {
    m[0] = m[1] = m[2] = 0.0;
    const tagDVT2D& o = m_vtOrigin[std::clamp(v, 0, 3)];
    switch (v) {
    case 0: m[0] = p.x - o.x; m[1] = p.y - o.y; break;
    case 1: m[2] = p.x - o.x; m[1] = p.y - o.y; break;
    case 2: m[0] = p.x - o.x; m[2] = p.y - o.y; break;
    default: break;
    }
}

// Keeps the base line as a start point and a difference in model coordinates. They are computed
// with the origins of this moment, so an origin changed later needs another call before ckProject.
void CKIsoProj::ckSetBase(int kind, const tagDVT2D& a, const tagDVT2D& b) {
    m_nKind = std::clamp(kind, 0, 5);
    double ma[3], mb[3];
    viewToModel(s_ckBaseViewOf(m_nKind), a, ma);
    viewToModel(s_ckBaseViewOf(m_nKind), b, mb);
    for (int i = 0; i < 3; ++i) {
        m_dStart[i] = ma[i];
        m_dDiff[i] = mb[i] - ma[i];
    }
}

// x runs right and down, z right and up, y straight up, shortened by cos(alpha). With the angles
// from ckSetAngles the slope of x comes to -tan(theta1) and that of z to tan(theta2). At alpha =
// 90° heights vanish.
tagDVT2D CKIsoProj::ckModelToView(double x, double y, double z) const {
    const double sa = std::sin(m_dAlpha), ca = std::cos(m_dAlpha);
    const double sb = std::sin(m_dBeta), cb = std::cos(m_dBeta);
    const tagDVT2D& o = m_vtOrigin[3];
    return {o.x + x * cb + z * sb, o.y - x * sb * sa + y * ca + z * cb * sa};
}

// The base line is the face seen edge-on, so it supplies the coordinate that the target view
// lacks. The axis common to both views locates the place on the line. With a base line from (0,0)
// to (10,5) in the front view, a side view point at height 2 gets x = 4.
tagDVT2D CKIsoProj::ckProject(const tagDVT2D& p) const {
    double m[3];
    viewToModel(s_ckTargetViewOf(m_nKind), p, m);
    // The missing coordinate from the face's slope (0 when the base line does not move in
    // the denominator's axis).
    auto along = [this](int missing, int known, const double* mm) {
        const double d = m_dDiff[known];
        const double slope = d == 0.0 ? 0.0 : m_dDiff[missing] / d;
        return m_dStart[missing] + (mm[known] - m_dStart[known]) * slope;
    };
    switch (m_nKind) {
    // Each case passes the axis missing from the target view first and the axis shared by both
    // views second; axes are 0 for x, 1 for y and 2 for z.
    case FRONT_SIDE: m[0] = along(0, 1, m); break;
    case FRONT_TOP: m[1] = along(1, 0, m); break;
    case SIDE_FRONT: m[2] = along(2, 1, m); break;
    case SIDE_TOP: m[1] = along(1, 2, m); break;
    case TOP_FRONT: m[2] = along(2, 0, m); break;
    default: m[0] = along(0, 2, m); break;
    }
    return ckModelToView(m[0], m[1], m[2]);
}

// u and v are two conjugate radii of the source curve, such as (r,0) and (0,r) for a circle. The
// projection is affine, so their images are conjugate radii of the drawn ellipse, from which the
// axes follow. Returns 0 without touching the outputs when the curve is drawn edge-on or has no
// size.
int CKIsoProj::fitEllipse(const tagDVT2D& c, const tagDVT2D& u, const tagDVT2D& v, tagDVT2D* centre, double* major,
                          double* minor, double* angle, bool* reversed) const {
    // The drawn curve is P + M (cos t, sin t) with the columns of M the drawn conjugate radii;
    // its semi-axes are the singular values of M, the major axis the first left singular
    // vector.
    const tagDVT2D p = ckProject(c);
    const tagDVT2D pu = ckProject({c.x + u.x, c.y + u.y});
    const tagDVT2D pv = ckProject({c.x + v.x, c.y + v.y});
    const double m11 = pu.x - p.x, m21 = pu.y - p.y, m12 = pv.x - p.x, m22 = pv.y - p.y;
    // These are the entries of M times its transpose; its eigenvalues l1 and l2 are the squared
    // semi-axes. For drawn radii (2,0) and (0,1) they are 4 and 1, giving semi-axes 2 and 1 at
    // angle 0.
    const double a = m11 * m11 + m12 * m12, b = m11 * m21 + m12 * m22, cc = m21 * m21 + m22 * m22;
    const double mid = (a + cc) / 2.0, half = std::hypot((a - cc) / 2.0, b);
    const double l1 = mid + half, l2 = std::max(0.0, mid - half);
    const double s1 = std::sqrt(l1), s2 = std::sqrt(l2);
    // A minor axis of less than a billionth of the major one is treated as a flat ellipse, for
    // which no usable oval can be made.
    if (!std::isfinite(s1) || !(s1 > 0.0) || !(s2 > s1 * 1e-9)) return 0;
    double phi = 0.5 * std::atan2(2.0 * b, a - cc);
    if (phi < 0.0) phi += kIsoPi;
    // A tiny negative angle plus pi can round to pi itself; this brings it back to 0, so the
    // result stays in the range from 0 up to, but not including, pi.
    if (phi >= kIsoPi) phi -= kIsoPi;
    *centre = p;
    *major = s1;
    *minor = s2;
    *angle = phi;
    // The source's sense (u to v counter-clockwise) against the drawn one.
    const double srcTurn = u.x * v.y - u.y * v.x;
    const double det = m11 * m22 - m12 * m21;
    *reversed = (srcTurn > 0.0) != (det > 0.0);
    return 1;
}

// Makes a new entity that the caller owns, and leaves the source unchanged. A null result has two
// meanings: with skipped set the type can't be projected and may be passed over, without it the
// curve collapsed and the projection has failed.
CZlEnt* CKIsoProj::ckProjectEnt(CZlEnt* src, int* skipped) const {
    *skipped = 0;
    if (!src) {
        *skipped = 1;
        return nullptr;
    }
    tagDVT2D centre{0, 0};
    double major = 0, minor = 0, angle = 0;
    bool reversed = false;
    switch (src->ckType()) {
    // An affine map keeps lines straight, so projecting the two ends is enough.
    case 1: {
        auto* line = static_cast<CZlLine*>(src);
        auto* out = new CZlLine();
        out->vs() = ckProject(line->vs());
        out->ve() = ckProject(line->ve());
        return out;
    }
    // Both types are read through the circle's centre and radius, and both become ovals.
    case 3: case 7: {
        auto* circ = static_cast<CZlCirc*>(src);
        if (!fitEllipse(circ->vc, {circ->r, 0.0}, {0.0, circ->r}, &centre, &major, &minor, &angle, &reversed))
            return nullptr;
        return new CZlOval(centre, major, minor, angle);
    }
    case 5: {
        auto* oval = static_cast<CZlOval*>(src);
        // The radii are the oval's own semi-axes turned by its angle, so they are at right angles
        // here but usually no longer in the picture.
        const double c = std::cos(oval->angle), s = std::sin(oval->angle);
        if (!fitEllipse(oval->vc, {oval->a * c, oval->a * s}, {-oval->b * s, oval->b * c}, &centre, &major, &minor,
                        &angle, &reversed))
            return nullptr;
        return new CZlOval(centre, major, minor, angle);
    }
    // Circular and elliptical arcs are brought to the same centre, ends, radii and direction
    // first, so the fit and the end handling are written once.
    case 4: case 6: {
        tagDVT2D c{0, 0}, vs{0, 0}, ve{0, 0}, u{0, 0}, v{0, 0};
        int dir = 1;
        if (src->ckType() == 4) {
            auto* arc = static_cast<CZlArc*>(src);
            c = arc->vc();
            vs = arc->vs();
            ve = arc->ve();
            u = {arc->r, 0.0};
            v = {0.0, arc->r};
            dir = arc->dir;
        } else {
            auto* earc = static_cast<CZlEarc*>(src);
            const double co = std::cos(earc->angle), si = std::sin(earc->angle);
            c = earc->vc();
            vs = earc->vs();
            ve = earc->ve();
            u = {earc->a * co, earc->a * si};
            v = {-earc->b * si, earc->b * co};
            dir = earc->dir;
        }
        if (!fitEllipse(c, u, v, &centre, &major, &minor, &angle, &reversed)) return nullptr;
        const tagDVT2D ps = ckProject(vs), pe = ckProject(ve);
        // Ends that meet within 1e-6 in the picture are taken as a full turn and give a closed
        // oval, since an arc with equal ends would not say whether it is full or empty.
        if (std::fabs(ps.x - pe.x) < 1e-6 && std::fabs(ps.y - pe.y) < 1e-6)
            return new CZlOval(centre, major, minor, angle);
        auto* out = new CZlEarc();
        out->vc() = centre;
        out->vs() = ps;
        out->ve() = pe;
        out->a = major;
        out->b = minor;
        out->angle = angle;
        // A mirrored drawing turns the arc the other way round.
        out->dir = reversed ? (dir == 1 ? 0 : 1) : (dir == 1 ? 1 : 0);
        return out;
    }
    default:
        *skipped = 1;
        return nullptr;
    }
}

// ---------------------------------------------------------------- the command

CKOpIsometric::CKOpIsometric() { ckSetOverlayMode(1); }

CKOpIsometric::~CKOpIsometric() = default;

// Reference points and fences are kept here, in the picture info of the base. Null only without a
// base.
CZlTI* CKOpIsometric::ckGetTI() const {
    CZlBase* base = m_pBase;
    return base ? &base->ckGetCZlPicInfo()->m_ti : nullptr;
}

QString CKOpIsometric::s_ckViewName(int view) {
    static const char16_t* const kNames[4] = {u"正面図", u"側面図", u"平面図", u"投影図"};
    return QString::fromUtf16(kNames[std::clamp(view, 0, 3)]);
}

// The base class is always given three points, whatever pointMax says. Stored reference points are
// loaded into the projection, and unset ones become (0,0) with their flag raised. The command
// opens in setting mode as long as the picture has no reference point, otherwise it goes straight
// to creation.
BOOL CKOpIsometric::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                                 unsigned autoFlags) {
    (void)pointMax;
    if (!CKOperate::ckInitialize(doc, srcDoc, base, cmdId, 3, autoFlags)) return 0;
    const ZlDefTI* angles = base->thisDef()->ckGetDefTI();
    m_proj.ckSetAngles(angles->m_dAngle[0], angles->m_dAngle[1]);
    CZlTI* ti = ckGetTI();
    for (int v = 0; v < 4; ++v) {
        m_bOriginUnset[v] = ti->ckIsRefSet(v) ? 0 : 1;
        m_proj.m_vtOrigin[v] = ti->ckIsRefSet(v) ? ti->ckGetRefVt(v) : tagDVT2D{0.0, 0.0};
    }
    m_attrNew.ckLoadDefAttr(base, 0xffff);
    for (int v = 0; v < 3; ++v) ckBuildFence(v);
    m_bSetMode = ti->ckIsRefSet(3) ? 0 : 1;
    m_nCurView = 0;
    m_nPoint = 0;
    return 1;
}

// Switches between setting and creation and starts the new mode at step 0. The overlay is redrawn
// first, while the old state still describes what is on the screen. The stored fences and origins
// are kept; only the half-entered fence, the base line and the guide are dropped.
void CKOpIsometric::ckSetMode(BOOL setting) {
    ckRedrawOpe(0);
    m_bSetMode = setting ? 1 : 0;
    m_vtsFencePts.ckEmpty();
    m_pBaseLine = nullptr;
    m_bFence[3] = 0;
    m_nSelPoint = 0;
    m_nPoint = 0;
    m_nCurView = 0;
    if (m_pDoc) m_pDoc->ckChangePropSheet(0, 0);
    ckUpdateRBar(0, 0);
    ckShowStatus();
}

// Builds the four frame lines and the rectangle of a view from its stored fence. A polygon fence
// also gets only its bounding box here; the exact outline stays in the CZlTI. Fence points (10,0)
// and (0,5) give the box from (0,0) to (10,5). With fewer than two points the view counts as
// having no fence.
void CKOpIsometric::ckBuildFence(int view) {
    if (view < 0 || view > 2) return;
    CZlTI* ti = ckGetTI();
    const CKVt2Ds& pts = ti ? ti->ckGetFence(view) : CKVt2Ds();
    if (!ti || pts.ckGetCn() < 2) {
        m_bFence[view] = 0;
        return;
    }
    CKDReg2D& r = m_rgFence[view];
    r.kPreReg();
    for (int i = 0; i < pts.ckGetCn(); ++i) r.kExpand(pts.ckGetVts()[i]);
    const tagDVT2D corners[4] = {r.vmin, {r.vmax.x, r.vmin.y}, r.vmax, {r.vmin.x, r.vmax.y}};
    for (int i = 0; i < 4; ++i) {
        CZlLine& ln = m_lnFence[view][i];
        if (m_pBase) ln.ckLoadDefAttr(m_pBase, 0xffff);
        ln.m_byLType = 2;
        ln.vs() = corners[i];
        // The modulo joins the last corner to the first and closes the frame.
        ln.ve() = corners[(i + 1) % 4];
    }
    m_bFence[view] = 1;
}

// Selects the elements within a fence: two points are opposite corners of a rectangle, three or
// more a polygon. Returns 1 once the selection was carried out, even if nothing lay inside, and 0
// for fewer than two points.
int CKOpIsometric::ckSelectInside(int n, const tagDVT2D* pts) {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp || !m_pBase || n < 2) return 0;
    // The filter prepared here holds for this selection only and is invalidated below, so later
    // picks are not limited by it.
    m_pBase->ckSetFilterSelProjAbleOnly(0);
    CKDReg2D reg;
    reg.kPreReg();
    int done = 0;
    if (n == 2) {
        CKDReg2D box;
        box.kPreReg();
        box.kExpand(pts[0]);
        box.kExpand(pts[1]);
        reg = box;
        grp->ckSelectRect(0, &box, 0, 0, 0, 0, 1, nullptr);
        done = 1;
    } else {
        grp->_ckSelectPolygonVts(n, pts, 0, &reg, 0, 0, 0, 1, nullptr);
        CKDReg2D::kGetPolyReg2D(n, pts, &reg);
        done = 1;
    }
    m_pBase->ckInvalidFilterSel();
    ckUpdateDrawHint4(&reg);
    return done;
}

// Ends the fence step of the current view. With no point entered the stored fence is used again; a
// single point is not enough and leaves the step open. Success stores the fence and moves on to
// the view's reference point, with the fence's elements left selected as a display.
void CKOpIsometric::ckEndFence() {
    if (!m_bSetMode || (m_nPoint % 2) != 0 || m_nPoint >= 6) return;
    CZlTI* ti = ckGetTI();
    if (!ti) return;
    const int view = m_nCurView;
    const bool entered = m_vtsFencePts.ckGetCn() > 0;
    CKVt2Ds pts;
    if (entered)
        pts.ckInc(m_vtsFencePts.ckGetVts(), m_vtsFencePts.ckGetCn());
    else
        pts.ckInc(ti->ckGetFence(view).ckGetVts(), ti->ckGetFence(view).ckGetCn());
    if (entered && pts.ckGetCn() < 2) return;
    if (!ckSelectInside(pts.ckGetCn(), pts.ckGetVts())) return;
    ti->ckSetFence(view, pts.ckGetCn(), pts.ckGetVts());
    if (m_pDoc) m_pDoc->SetModifiedFlag(1);
    ckBuildFence(view);
    m_vtsFencePts.ckEmpty();
    ++m_nPoint;
    ckRepaintOverlay();
    ckShowStatus();
}

// Runs after m_nPoint has been raised past a reference point. It clears the selection shown for
// the fence just done, then either leaves setting mode after the last step or moves to the next
// view. Coming from step 3, m_nPoint is 4 here, so view 2 starts with its fence.
void CKOpIsometric::ckAfterRefPoint() {
    if (CZlEntGrp* grp = ckThisEntGrp()) {
        CKDReg2D reg;
        reg.kPreReg();
        if (grp->ckGetSelCn() > 0 && grp->ckGetSelReg2D(&reg)) {
            grp->ckSelectAll(0, 0, 0, 0, 0, 1);
            ckUpdateDrawHint4(&reg);
        }
    }
    if (m_nPoint >= 7) {
        ckSetMode(0);
        return;
    }
    m_nCurView = m_nPoint / 2;
    m_nPoint = 2 * m_nCurView;
    ckUpdateRBar(0, 0);
    ckRepaintOverlay();
}

// Handles an entered point according to the mode and step. The steps change inside the called
// methods, so the value returned is m_nPoint as it stands afterwards.
int CKOpIsometric::ckOnStep() {
    if (!m_bSetMode) {
        if (m_nPoint == 0) {
            ckPickBaseLine(m_vtInput);
            return m_nPoint;
        }
        // A click inside the fence of another view names the target. The base view itself is left
        // out, as a view can't be projected from itself; a click elsewhere keeps the question
        // open.
        if (m_nPoint == 10) {
            for (int v = 0; v < 3; ++v)
                if (v != m_nBaseView && m_bFence[v] && isoInReg(m_rgFence[v], m_vtInput)) {
                    ckChooseTarget(v);
                    break;
                }
            return m_nPoint;
        }
        return CKOpSelK::ckOnStep();
    }
    if (m_nPoint < 6 && (m_nPoint % 2) == 0) {
        m_vtsFencePts.ckInc(&m_vtInput, 1);
        // Hides the frame of the stored fence while a new one is being drawn. The fence in the
        // CZlTI is replaced only by ckEndFence.
        m_bFence[m_nCurView] = 0;
        ckRepaintOverlay();
        if (m_vtsFencePts.ckGetCn() > 1) {
            ckEnableCtrl(kIsoItemEnd, 1);
            ckSetFocusCtrl(kIsoItemEnd, 0);
        }
        ckShowStatus();
        return m_nPoint;
    }
    // A reference point.
    m_vtsFencePts.ckEmpty();
    // Steps 1, 3 and 5 belong to views 0, 1 and 2, step 6 to the picture, which is view 3. The
    // point goes to both the projection and the CZlTI, so the running command and the stored data
    // agree.
    const int view = m_nPoint >= 6 ? 3 : m_nPoint / 2;
    m_proj.m_vtOrigin[view] = m_vtInput;
    if (CZlTI* ti = ckGetTI()) ti->ckSetRefVt(view, m_vtInput);
    if (m_pDoc) m_pDoc->SetModifiedFlag(1);
    m_bOriginUnset[view] = 0;
    ++m_nPoint;
    ckAfterRefPoint();
    return m_nPoint;
}

// Takes a line as the edge-on face and finds the view it belongs to. Nothing is changed until both
// the line and a matching fence are found, so a 0 from those checks leaves the command at step 0.
int CKOpIsometric::ckPickBaseLine(const tagDVT2D& at) {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return 0;
    CZlEnt* ent = nullptr;
    int index = -1;
    tagDVT2D pt = at;
    if (!grp->ckSelObjLine(&pt, &ent, &index, 0, 1, 0) || !ent || ent->ckType() != 1) return 0;
    auto* line = static_cast<CZlLine*>(ent);
    const tagDVT2D a = line->vs(), b = line->ve();
    const bool cline = (line->m_wFlag & _CZlEntAttr::CLINE) != 0;
    int base = -1;
    CZlTI* ti = ckGetTI();
    for (int v = 0; v < 3 && base < 0; ++v) {
        // The picked place itself must lie in the view's box; at is used for this because the
        // search receives pt by pointer and may move it.
        if (!m_bFence[v] || !isoInReg(m_rgFence[v], at)) continue;
        const CKVt2Ds& fence = ti->ckGetFence(v);
        // For a line with the CLINE flag it is enough that its box overlaps the fence. Other lines
        // must have both ends inside, tested against the rectangle for a two-point fence and
        // against the real outline for a polygon.
        if (cline) {
            CKDReg2D lr;
            lr.kPreReg();
            lr.kExpand(a);
            lr.kExpand(b);
            const CKDReg2D& fr = m_rgFence[v];
            if (lr.vmax.x < fr.vmin.x || lr.vmin.x > fr.vmax.x || lr.vmax.y < fr.vmin.y || lr.vmin.y > fr.vmax.y) continue;
        } else if (fence.ckGetCn() == 2) {
            if (!isoInReg(m_rgFence[v], a) || !isoInReg(m_rgFence[v], b)) continue;
        } else {
            if (!isoInPolygon(a, fence.ckGetCn(), fence.ckGetVts()) || !isoInPolygon(b, fence.ckGetCn(), fence.ckGetVts()))
                continue;
        }
        base = v;
    }
    if (base < 0) return 0;
    m_nBaseView = base;
    m_pBaseLine = ent;
    m_vtBase[0] = a;
    m_vtBase[1] = b;
    ckUpdateDrawHint3(ent);
    // A line parallel to an axis fixes the view in which its face is seen in full. A vertical line
    // in the front view is a face of constant x, shown by the side view; a horizontal one is a
    // face of constant y, shown by the top view. A slanted line fits either of the other two
    // views, so step 10 asks.
    int target = -1;
    if (std::fabs(a.x - b.x) < 1e-6)
        target = base == 1 ? 0 : 1;
    else if (std::fabs(a.y - b.y) < 1e-6)
        target = base == 2 ? 0 : 2;
    if (target < 0) {
        m_nPoint = 10;
        ckRepaintOverlay();
        ckShowStatus();
        return 1;
    }
    ckChooseTarget(target);
    return 1;
}

// Fixes the target view, hands the base line to the projection and opens the selection step. A
// target without a fence gives a message and leaves m_nPoint as it was.
int CKOpIsometric::ckChooseTarget(int target) {
    const int kind = CKIsoProj::s_ckKindOf(m_nBaseView, target);
    if (kind < 0) return 0;
    if (!m_bFence[target]) {
        plat::messageBox(s_ckViewName(target) + QStringLiteral("のフェンスが指定されていません"), MB_OK | MB_ICONEXCLAMATION, 0);
        return 0;
    }
    m_nTargetView = target;
    m_proj.ckSetBase(kind, m_vtBase[0], m_vtBase[1]);
    // The candidates: what lies inside the target fence.
    m_pCandidates.assign(1, 0);
    if (CZlEntGrp* grp = ckThisEntGrp()) {
        const CKVt2Ds& fence = ckGetTI()->ckGetFence(target);
        ckSelectInside(fence.ckGetCn(), fence.ckGetVts());
        for (int i = 0; i < grp->ckGetSelCn(); ++i) m_pCandidates.push_back(grp->ckGetSelAt(i));
        m_pCandidates[0] = int(m_pCandidates.size()) - 1;
        // Without elements the list is 0 and -1, so an index slot exists even then.
        if (m_pCandidates[0] == 0) m_pCandidates.push_back(-1);
        CKDReg2D reg;
        reg.kPreReg();
        if (grp->ckGetSelCn() > 0 && grp->ckGetSelReg2D(&reg)) {
            grp->ckSelectAll(0, 0, 0, 0, 0, 1);
            ckUpdateDrawHint4(&reg);
        }
    }
    // The step is set before the guide is built, since ckBuildGuide does nothing outside step 1.
    m_nPoint = 1;
    ckBuildGuide();
    ckSetCurPoint(m_vtInput);
    ckRepaintOverlay();
    ckShowStatus();
    return 1;
}

// Shows where the face will land: the frame of the target fence is put through the projection and
// kept as entry 3 of the fence arrays. The result is generally a slanted four-sided figure, and
// m_rgFence[3] is only its bounding box.
void CKOpIsometric::ckBuildGuide() {
    m_bFence[3] = 0;
    if (m_nPoint != 1 || !m_bFence[m_nTargetView]) return;
    m_rgFence[3].kPreReg();
    for (int i = 0; i < 4; ++i) {
        const CZlLine& src = m_lnFence[m_nTargetView][i];
        CZlLine& out = m_lnFence[3][i];
        out = src;
        out.vs() = m_proj.ckProject(src.vs());
        out.ve() = m_proj.ckProject(src.ve());
        m_rgFence[3].kExpand(out.vs());
        m_rgFence[3].kExpand(out.ve());
    }
    m_bFence[3] = 1;
}

// Projects the selected elements and adds them in one command; returns 1 when they were added. The
// angles are read again first, and angles that can't be used end the call before the selection is
// touched. Afterwards the selection and the free tracks are emptied, also when nothing was added.
int CKOpIsometric::ckCreateProjection() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp || !m_pBase) return 0;
    const ZlDefTI* angles = m_pBase->thisDef()->ckGetDefTI();
    if (!m_proj.ckSetAngles(angles->m_dAngle[0], angles->m_dAngle[1])) {
        _ZilMessageBox(kIsoMsgAngles, MB_OK);
        return 0;
    }
    m_proj.ckSetBase(CKIsoProj::s_ckKindOf(m_nBaseView, m_nTargetView), m_vtBase[0], m_vtBase[1]);
    std::vector<CZlEnt*> sources;
    std::vector<CZlEnt*> owned;
    std::vector<int> indexes;
    for (int i = 0; i < grp->ckGetSelCn(); ++i) indexes.push_back(grp->ckGetSelAt(i));
    // Sorted indexes make the new elements follow the order of their sources and not the order of
    // the picks.
    std::sort(indexes.begin(), indexes.end());
    for (int index : indexes)
        if (CZlEnt* e = grp->ckGetEntAt(index)) sources.push_back(e);
    // The free tracks count only when no element is selected. The entities obtained from them
    // belong to this method and are deleted after the projection, while selected elements remain
    // with the group.
    if (sources.empty())
        if (CZlPtrkGrp* free = grp->thisPtrkGrpFree()) {
            free->ckGetCZlEnts(owned, nullptr, 0xff);
            sources = owned;
        }
    std::vector<CZlEnt*> made;
    bool failed = false;
    for (CZlEnt* src : sources) {
        int skipped = 0;
        CZlEnt* out = m_proj.ckProjectEnt(src, &skipped);
        if (!out) {
            // An element of an unsuitable type is just left out. One collapsed curve, however,
            // makes the whole run fail, so no partial picture is added.
            if (!skipped) failed = true;
            continue;
        }
        src->_ckDup_CZlEnt(out, 4);
        // Set after the copying call, so that the layer of the bar's attributes is the one that
        // holds.
        out->m_wLayer = m_attrNew.m_wLayer;
        CKDReg2D reg;
        reg.kPreReg();
        out->ckCalReg2D(&reg, grp);
        made.push_back(out);
    }
    for (CZlEnt* e : owned) delete e;
    int added = 0;
    if (failed || made.empty()) {
        for (CZlEnt* e : made) delete e;
    } else {
        added = grp->ckCmdInc(made, 1, 0, 0, 0) ? 1 : 0;
        if (added) ckSetModifiedFlag(1);
    }
    CKDReg2D reg;
    reg.kPreReg();
    if (grp->ckGetSelCn() > 0 && grp->ckGetSelReg2D(&reg)) {
        grp->ckSelectAll(0, 0, 0, 0, 0, 1);
        ckUpdateDrawHint4(&reg);
    }
    grp->ckEmptyPtrkGrpFree();
    if (m_pDoc) m_pDoc->czUpdateDraw(nullptr, 0, nullptr);
    return added;
}

// The end button closes a fence in setting mode and makes the projection in creation mode. After a
// projection the command returns to step 0 for the next base line.
void CKOpIsometric::ckOnInputTermpoint(int arg) {
    (void)arg;
    if (m_bSetMode) {
        ckEndFence();
        return;
    }
    if (m_nPoint != 1 || !ckIsEnableTermpoint()) return;
    ckRedrawOpe(0);
    m_nSelPoint = 0;
    const int added = ckCreateProjection();
    if (!added && m_pBase) {
        // Refused angles keep the selection for another try; anything else starts over.
        const ZlDefTI* angles = m_pBase->thisDef()->ckGetDefTI();
        // ckCreateProjection returns 0 for several reasons. The separate probe tells refused
        // angles from the others without changing the command's own projection.
        CKIsoProj probe;
        if (!probe.ckSetAngles(angles->m_dAngle[0], angles->m_dAngle[1])) return;
    }
    m_pBaseLine = nullptr;
    m_bFence[3] = 0;
    m_nPoint = 0;
    ckShowStatus();
}

// In setting mode the button needs at least two new fence points. In creation mode it needs a
// selection or a free track at step 1.
BOOL CKOpIsometric::ckIsEnableTermpoint() {
    if (m_bSetMode) return (m_nPoint < 6 && (m_nPoint % 2) == 0 && m_vtsFencePts.ckGetCn() > 1) ? 1 : 0;
    if (m_nPoint != 1) return 0;
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return 0;
    CZlPtrkGrp* free = grp->thisPtrkGrpFree();
    return (grp->ckGetSelCn() > 0 || (free && free->ckGetCn() > 0)) ? 1 : 0;
}

// Skips a setting step and keeps what is stored. At a fence step the stored fence stays and its
// elements are shown; at a reference point an unset origin remains unset and counts as (0,0). At
// step 6 skipping ends setting mode.
void CKOpIsometric::ckOnInputSkipPoint(int arg) {
    (void)arg;
    if (!m_bSetMode) return;
    CZlTI* ti = ckGetTI();
    if (!ti) return;
    if (m_nPoint >= 6) {
        ckSetMode(0);
        return;
    }
    if ((m_nPoint % 2) == 0) {
        const CKVt2Ds& fence = ti->ckGetFence(m_nCurView);
        ++m_nPoint;
        ckSelectInside(fence.ckGetCn(), fence.ckGetVts());
        ckRepaintOverlay();
        ckShowStatus();
        return;
    }
    const int view = m_nPoint / 2;
    if (m_bOriginUnset[view]) {
        ti->ckClearRefVt(view);
        m_proj.m_vtOrigin[view] = {0.0, 0.0};
    }
    ++m_nPoint;
    ckAfterRefPoint();
}

void CKOpIsometric::ckOnInputBackPoint(int arg) {
    (void)arg;
    ckRedrawOpe(0);
    if (!m_bSetMode && m_nPoint == 0) ckSetMode(1);
    m_nCurView = 0;
}

// The picture's reference point can be skipped only if it is already set, and a fence only before
// its first new point.
BOOL CKOpIsometric::ckIsEnableSkipPoint() {
    if (!m_bSetMode) return 0;
    if (m_nPoint >= 6) return m_bOriginUnset[3] ? 0 : 1;
    return m_vtsFencePts.ckGetCn() == 0 ? 1 : 0;
}

BOOL CKOpIsometric::ckIsEnableBackPoint() { return (!m_bSetMode && m_nPoint == 0) ? 1 : 0; }

// Ends the point list of selection method 2: three or more points form a fence, fewer are used as
// a crossing line.
void CKOpIsometric::ckOnSelPoly(int arg) {
    (void)arg;
    if (m_nSelMethod != 2) return;
    if (m_nSelPoint > 2)
        ckSelectByFence();
    else
        ckSelectByCross();
}

BOOL CKOpIsometric::ckIsEnableSelPoly() {
    return (m_nSelMethod == 2 && !m_bSetMode && m_nPoint == 1 && m_nSelPoint >= 2) ? 1 : 0;
}

// Goes back one step whatever n says, except that the selection's own back step receives n. Fence
// points, and later the selection, are taken back before the step itself changes.
int CKOpIsometric::ckBackStep(int n) {
    (void)n;
    if (m_bSetMode) {
        if (m_nPoint < 6 && (m_nPoint % 2) == 0 && m_vtsFencePts.ckGetCn() > 0) {
            m_vtsFencePts.ckDec();
            ckRepaintOverlay();
            return m_nPoint;
        }
        ckRedrawOpe(0);
        const int result = CKOperate::ckBackStep(1);
        // A negative result is passed on at once, before the view or the selection is adjusted to
        // a step that was not taken back.
        if (result < 0) return result;
        if (m_nPoint < 6) m_nCurView = m_nPoint / 2;
        if (CZlEntGrp* grp = ckThisEntGrp()) grp->ckSelectAll(0, 0, 0, 0, 0, 1);
        // Back at a reference point, the elements of that view's fence are selected again, as they
        // were when the step was first reached.
        if ((m_nPoint % 2) == 1) {
            const CKVt2Ds& fence = ckGetTI()->ckGetFence(m_nCurView);
            ckSelectInside(fence.ckGetCn(), fence.ckGetVts());
        }
        if (m_pDoc) m_pDoc->czUpdateDraw(nullptr, 0, nullptr);
        return result;
    }
    if (m_nPoint == 10) {
        m_nPoint = 0;
        m_pBaseLine = nullptr;
        ckRepaintOverlay();
        return 0;
    }
    CZlEntGrp* grp = ckThisEntGrp();
    CZlPtrkGrp* free = grp ? grp->thisPtrkGrpFree() : nullptr;
    // While something is selected, traced or half entered, going back undoes that part only. Once
    // it is all gone the next call returns to the base line.
    if (m_nPoint == 1 && grp && (grp->ckGetSelCn() > 0 || (free && free->ckGetCn() > 0) || m_nSelPoint > 0)) {
        // The selection's own back step; the command stays at the selection.
        CKOpSelK::ckBackStep(n);
        return m_nPoint;
    }
    ckRedrawOpe(0);
    const int result = CKOperate::ckBackStep(1);
    m_pBaseLine = nullptr;
    if (m_nPoint == 0) {
        m_bFence[3] = 0;
        ckRefreshPropSheet(1, 1);
    }
    return result;
}

BOOL CKOpIsometric::ckReset(BOOL restart) {
    m_pBaseLine = nullptr;
    return CKOpSelK::ckReset(restart);
}

_CZlEntAttr* CKOpIsometric::ckGetEntAttr(int kind) {
    (void)kind;
    return &m_attrNew;
}

BOOL CKOpIsometric::ckIsPmodeEnabled() {
    if (m_bSetMode) return ((m_nPoint % 2) == 1 || m_nPoint >= 6) ? 1 : 0;
    if (m_nPoint >= 1 && m_nPoint != 10) return CKOpSelK::ckIsPmodeEnabled();
    return 0;
}

// In setting mode the table follows the steps, fence and reference point by turns. The clamp keeps
// a step above 6 within its seven entries. At the selection step the message depends on the base
// view, as two kinds belong to each.
UINT CKOpIsometric::ckGetStepMessageID() {
    if (m_bSetMode) {
        static const UINT kSetting[7] = {11012, 11001, 11013, 11002, 11014, 11003, 11004};
        return kSetting[std::clamp(m_nPoint, 0, 6)];
    }
    if (m_nPoint == 0) return 11015;
    if (m_nPoint == 10) return 11016;
    if (m_nSelMethod == 1 && m_nSelPoint == 1) return 10930;
    const int kind = m_proj.ckGetKind();
    return kind <= 1 ? 11008 : kind <= 3 ? 11009 : 11010;
}

// Takes over changed angles. If they can't be used the former ones stay in force, and
// ckCreateProjection reports the problem when the projection is made.
void CKOpIsometric::ckOnDefChange(int arg) {
    (void)arg;
    if (!m_pBase) return;
    const ZlDefTI* angles = m_pBase->thisDef()->ckGetDefTI();
    m_proj.ckSetAngles(angles->m_dAngle[0], angles->m_dAngle[1]);
}

// Between the base line and the finished projection undo is off: m_pBaseLine and the candidate
// indexes point at existing elements, which an undo could change.
BOOL CKOpIsometric::ckIsUndoEnabled() { return (m_bSetMode || m_nPoint == 0) ? 1 : 0; }

// The selection step is left to CKOpSelK. In the other steps overlay regions are gathered both
// before and after the base call, so the moving line of a fence is repainted at its old and new
// place.
void CKOpIsometric::ckOnMovePoint(UINT flags) {
    if (!m_bSetMode && m_nPoint >= 1 && m_nPoint != 10) {
        CKOpSelK::ckOnMovePoint(flags);
        return;
    }
    if (m_pvtPoint) m_pvtPoint[0] = m_vtInput;
    _CZlHintRegs regs;
    ckAddOpeRegs(regs, 0);
    CKOperate::ckOnMovePoint(flags);
    if (m_bSetMode && m_vtsFencePts.ckGetCn() > 0) {
        ckAddOpeRegs(regs, 0);
        ckUpdateOpeDraw(&regs);
    }
}

BOOL CKOpIsometric::ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) {
    if (!m_bSetMode && m_nPoint >= 1 && m_nPoint != 10) return CKOpSelK::ckOnLButtonDown(flags, x, y, view);
    return CKOperate::ckOnLButtonDown(flags, x, y, view);
}

// The step is tested before the release is handled, so the same click can't be given to both
// classes when it moves the command into the selection step. The end button then gets the focus
// once finishing is possible.
BOOL CKOpIsometric::ckOnLButtonUp(UINT flags, int x, int y, CZilView* view) {
    const BOOL result = (!m_bSetMode && m_nPoint >= 1 && m_nPoint != 10) ? CKOpSelK::ckOnLButtonUp(flags, x, y, view)
                                                                         : CKOperate::ckOnLButtonUp(flags, x, y, view);
    ckRefreshPropSheet(1, 1);
    if (ckIsEnableTermpoint()) {
        ckEnableCtrl(kIsoItemEnd, 1);
        ckSetFocusCtrl(kIsoItemEnd, 0);
    }
    return result;
}

unsigned CKOpIsometric::ckGetPmodeFlags() {
    if (m_bSetMode) return 513;
    if (m_nPoint == 0) return 2;
    if (m_nPoint == 10) return 513;
    return CKOpSelK::ckGetPmodeFlags();
}

// ---- selection ----

BOOL CKOpIsometric::ckHasPolyEndButton() {
    return ((m_uAutoFlags & OPAUTO_KEEPSEL) || m_nSelMethod == 2) ? 1 : 0;
}

// A forced mode comes before the bar's choice. Otherwise rows 0, 1 and 2 become selection methods
// 1, 2 and 3.
int CKOpIsometric::ckGetSelMethod() {
    if (m_nForcedMode >= 0) return m_nForcedMode;
    switch (m_nSelMethod) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 3;
    case 3: return 4;
    case 4: return 14;
    default: return 10;
    }
}

// Picks remove elements when the document's switch is on, or when SELF_CTRL is set after the first
// selection point.
BOOL CKOpIsometric::ckIsRemoveMode() {
    if (m_pDoc && m_pDoc->m_bSelRemove) return 1;
    return (m_nSelPoint > 0 && (m_uSelFlags & SELF_CTRL)) ? 1 : 0;
}

void CKOpIsometric::ckOnSelChanged() {
    ckShowStatus();
    ckRefreshPropSheet(1, 1);
}

// The pointer leads into m_pCandidates and holds only until ckChooseTarget fills the list again.
// The first number is the count.
const int* CKOpIsometric::ckGetSelIndexList() { return m_pCandidates.empty() ? nullptr : m_pCandidates.data(); }

int CKOpIsometric::ckGetFenceState() {
    if (m_nForcedMode < 0) return -1;
    return m_nSelPoint < 3 ? 1 : 2;
}

// ---- overlay ----

void CKOpIsometric::ckRepaintOverlay() {
    ckClearOpeDraw(nullptr);
    _CZlHintRegs regs;
    ckAddOpeRegs(regs, 0);
    ckUpdateOpeDraw(&regs);
}

// Draws labels, base line, frames and the fence being entered. What is added here must also be
// covered by ckGetOpeReg2D, or it may not be repainted or cleared fully. The stock pens stand in
// when the shared overlay pens don't exist.
void CKOpIsometric::ckOnDrawOpe(CKDC& dc) {
    CPen* extra = CKDC::sm_ckUI.m_pcPenEx.get();
    CPen* current = CKDC::sm_ckUI.m_pcPenOpe.get();
    if (!extra) extra = CDC::stockPen(BLACK_PEN);
    if (!current) current = CDC::stockPen(BLACK_PEN);
    if (m_bShowLabels) {
        _CZlFont font;
        font.ckInitFontRef();
        static const char16_t* const kLabels[4] = {u"FV", u"SV", u"TV", u"IV"};
        for (int v = 0; v < 4; ++v) {
            if (m_bOriginUnset[v]) continue;
            tagDVT2D at = m_proj.m_vtOrigin[v];
            dc.kDrawLabel(&at, 3, QString::fromUtf16(kLabels[v]), &font);
        }
    }
    if (m_pBaseLine) dc.kDrawOpLine(m_vtBase[0], m_vtBase[1], R2_COPYPEN, extra);
    auto drawFence = [&](int v, CPen* pen) {
        for (int i = 0; i < 4; ++i) dc.kDrawOpLine(m_lnFence[v][i].vs(), m_lnFence[v][i].ve(), R2_COPYPEN, pen);
    };
    if (m_bSetMode) {
        const int n = m_vtsFencePts.ckGetCn();
        const tagDVT2D* p = m_vtsFencePts.ckGetVts();
        const tagDVT2D cur = m_vtInput;
        // One or two points are shown as a rectangle, because a two-point fence is one; with one
        // point the cursor is the opposite corner. The line to the cursor previews a third point,
        // which would turn the fence into a polygon.
        if (n == 1 || n == 2) {
            const tagDVT2D a = p[0], b = n == 1 ? cur : p[1];
            const tagDVT2D box[5] = {a, {b.x, a.y}, b, {a.x, b.y}, a};
            dc.kDrawOpPolyLine(5, box, R2_COPYPEN, current);
            dc.kDrawOpLine(p[n - 1], cur, R2_COPYPEN, current);
            if (n == 2) dc.kDrawOpLine(p[0], p[1], R2_COPYPEN, current);
        } else if (n > 2) {
            dc.kDrawOpPolyLine(n, p, R2_COPYPEN, current);
            dc.kDrawOpLine(p[n - 1], cur, R2_COPYPEN, current);
        } else if (m_nCurView < 3 && m_bFence[m_nCurView]) {
            drawFence(m_nCurView, current);
        }
        return;
    }
    for (int v = 0; v < 3; ++v)
        if (m_bFence[v]) drawFence(v, (m_nPoint == 1 && v == m_nTargetView) ? current : extra);
    if (m_nPoint == 1 && m_bFence[3]) drawFence(3, current);
    if (m_nPoint >= 1 && m_nPoint != 10) CKOpSelK::ckOnDrawOpe(dc);
}

// Collects the region of everything ckOnDrawOpe can draw in the present state, and returns 0 when
// there is nothing. The conditions on labels, fences and the guide follow those of the drawing.
BOOL CKOpIsometric::ckGetOpeReg2D(CKDReg2D& region) {
    region.kPreReg();
    bool any = false;
    auto add = [&](const tagDVT2D& p) {
        region.kExpand(p);
        any = true;
    };
    if (m_bShowLabels) {
        CZilView* v = ckGetView();
        for (int i = 0; i < 4; ++i) {
            if (m_bOriginUnset[i]) continue;
            tagDVT2D at = m_proj.m_vtOrigin[i];
            add(at);
            if (v) {
                _CZlFont font;
                font.ckInitFontRef();
                CKDReg2D lr;
                lr.kPreReg();
                // One label text serves for measuring all four, which are two letters long each.
                if (v->theKDC().kGetLabelReg2D(&lr, &at, 3, QStringLiteral("FV"), &font)) {
                    add(lr.vmin);
                    add(lr.vmax);
                }
            }
        }
    }
    if (m_pBaseLine) {
        add(m_vtBase[0]);
        add(m_vtBase[1]);
    }
    if (m_bSetMode) {
        for (int i = 0; i < m_vtsFencePts.ckGetCn(); ++i) add(m_vtsFencePts.ckGetVts()[i]);
        if (m_vtsFencePts.ckGetCn() > 0) add(m_vtInput);
        if (m_nCurView < 3 && m_bFence[m_nCurView]) {
            add(m_rgFence[m_nCurView].vmin);
            add(m_rgFence[m_nCurView].vmax);
        }
    } else {
        for (int v = 0; v < 4; ++v)
            if (m_bFence[v] && (v < 3 || m_nPoint == 1)) {
                add(m_rgFence[v].vmin);
                add(m_rgFence[v].vmax);
            }
        CKDReg2D sel;
        if (m_nPoint >= 1 && m_nPoint != 10 && CKOpSelK::ckGetOpeReg2D(sel)) {
            add(sel.vmin);
            add(sel.vmax);
        }
    }
    if (!any) return 0;
    // The small margin gives the region some width and height even for a single line: a vertical
    // base line at x = 5 covers 4.99999 to 5.00001.
    region.vmin.x -= 1e-5;
    region.vmin.y -= 1e-5;
    region.vmax.x += 1e-5;
    region.vmax.y += 1e-5;
    return 1;
}

// ---- bar, values, remembered values ----

int CKOpIsometric::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    pack->ckExchangeInt(0, m_bShowLabels, 0, 0, 1);
    pack->ckExchangeInt(1, m_nSelMethod, 0, 0, 0);
    return 1;
}

const CKRBarItemDef* CKOpIsometric::ckGetRBarDef() { return kIsoBar; }

void CKOpIsometric::ckDoRBarExchange(CKRBarExchange* exchange) {
    CKOperate::ckDoRBarExchange(exchange);
    ckDDXComboIndex(exchange, kIsoItemMethod, m_nSelMethod);
    // The switch is exchanged through a local copy and written back, so the same code serves both
    // directions. The view buttons are only written, as their state follows from m_nCurView.
    BOOL remove = m_pDoc ? m_pDoc->m_bSelRemove : 0;
    ckDDXCheck(exchange, kIsoItemRemove, remove);
    if (m_pDoc) m_pDoc->m_bSelRemove = remove;
    ckDDXCheck(exchange, kIsoItemLabels, m_bShowLabels);
    for (int v = 0; v < 4; ++v) {
        BOOL on = m_nCurView == v ? 1 : 0;
        ckDDXCheck(exchange, kIsoItemFront + v, on, RBX_WRITEONLY);
    }
    if (exchange && exchange->m_nDirection == 0)
        ckSetBarButtonText(this, kIsoItemBack,
                           m_bSetMode ? QStringLiteral("投影図作成に戻る") : QStringLiteral("基準指定に戻る"));
}

// The command's own handlers are entered before those of CKOpSelK. Each button's enable test is
// the same one its handler checks, where there is such a test.
void CKOpIsometric::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(kIsoItemMethod, kIsoSelChange, [this](UINT) { OnBarSelMethod(); })
        .On(kIsoItemRemove, CN_COMMAND, [this](UINT) { OnBarRemove(); })
        .On(kIsoItemLabels, CN_COMMAND, [this](UINT) { OnBarLabels(); })
        .On(kIsoItemFront, kIsoItemProj, CN_COMMAND, [this](UINT id) { OnBarView(id); })
        .On(kIsoItemSkip, CN_COMMAND, [this](UINT) { OnBarSkip(); })
        .On(kIsoItemEnd, CN_COMMAND, [this](UINT) { OnBarEnd(); })
        .On(kIsoItemBack, CN_COMMAND, [this](UINT) { OnBarBack(); })
        .On(kIsoItemPolyEnd, CN_COMMAND, [this](UINT) { OnBarPolyEnd(); });
    map.OnUpdate(kIsoItemSkip, [this](CCmdUI* ui) { ui->Enable(ckIsEnableSkipPoint()); })
        .OnUpdate(kIsoItemEnd, [this](CCmdUI* ui) { ui->Enable(ckIsEnableTermpoint()); })
        .OnUpdate(kIsoItemBack, [this](CCmdUI* ui) { ui->Enable(ckIsEnableBackButton()); })
        .OnUpdate(kIsoItemPolyEnd, [this](CCmdUI* ui) { ui->Enable(ckIsEnableSelPoly()); })
        .OnUpdate(kIsoItemMethod, [this](CCmdUI* ui) { ui->Enable(!m_bSetMode && m_nPoint >= 1 && m_nPoint != 10); })
        .OnUpdate(kIsoItemRemove, [this](CCmdUI* ui) { ui->Enable(!m_bSetMode && m_nPoint >= 1 && m_nPoint != 10); })
        .OnUpdate(kIsoItemFront, kIsoItemProj, [this](CCmdUI* ui) { ui->Enable(m_bSetMode); });
    CKOpSelK::ckBuildMsgMap(map);
}

void CKOpIsometric::OnBarSelMethod() {
    int index = m_nSelMethod;
    // The combo offers three methods, so other rows are refused and the old method stays.
    if (!ckExComboIndex(this, 1, kIsoItemMethod, index) || index < 0 || index > 2) return;
    m_nSelMethod = index;
    ckOnSelModeChange();
}

void CKOpIsometric::OnBarRemove() {
    BOOL on = 0;
    ckExCheck(this, 1, kIsoItemRemove, on);
    if (m_pDoc) m_pDoc->m_bSelRemove = on;
    ckOnSelModeChange();
}

void CKOpIsometric::OnBarLabels() {
    // The overlay is cleared while the old switch still holds, so its region includes labels that
    // are about to disappear.
    ckClearOpeDraw(nullptr);
    BOOL on = m_bShowLabels;
    ckExCheck(this, 1, kIsoItemLabels, on);
    m_bShowLabels = on;
    ckRepaintOverlay();
}

// Jumps to the first step of a view in setting mode and drops a half-entered fence. Button 85 is
// view 1 and leads to step 2; button 87 is the picture, view 3, and leads to step 6, which has no
// fence.
void CKOpIsometric::OnBarView(UINT id) {
    if (!m_bSetMode) return;
    const int view = int(id) - kIsoItemFront;
    if (view < 0 || view > 3) return;
    ckClearOpeDraw(nullptr);
    m_vtsFencePts.ckEmpty();
    m_nCurView = view;
    m_nPoint = 2 * view;
    ckUpdateRBar(0, 0);
    ckRepaintOverlay();
    ckShowStatus();
}

void CKOpIsometric::OnBarSkip() {
    if (ckIsEnableSkipPoint()) ckOnInputSkipPoint(0);
}

void CKOpIsometric::OnBarEnd() {
    if (ckIsEnableTermpoint()) ckOnInputTermpoint(0);
}

// Leaving setting mode with this button requires all four reference points, since the projection
// uses the origins of the flat views and of the picture.
BOOL CKOpIsometric::ckIsEnableBackButton() {
    if (!m_bSetMode) return ckIsEnableBackPoint();
    for (int v = 0; v < 4; ++v)
        if (m_bOriginUnset[v]) return 0;
    return 1;
}

void CKOpIsometric::OnBarBack() {
    if (m_bSetMode) {
        if (!ckIsEnableBackButton()) return;
        // Clears the elements shown for the last fence, as otherwise they would be carried into
        // creation mode as a selection.
        if (CZlEntGrp* grp = ckThisEntGrp()) grp->ckSelectAll(0, 0, 0, 0, 0, 1);
        ckSetMode(0);
        return;
    }
    if (ckIsEnableBackPoint()) ckOnInputBackPoint(0);
}

void CKOpIsometric::OnBarPolyEnd() {
    if (ckIsEnableSelPoly()) ckOnSelPoly(0);
}

// Numbered commands lead to the same methods as the bar buttons, so the same checks apply. Values
// changed directly here are also written to the bar by ckUpdateRBar.
void CKOpIsometric::ckSetCmdValue(int index, double value, int mode) {
    switch (index) {
    case 101: OnBarSkip(); return;
    case 102: OnBarEnd(); return;
    case 103:
        m_bShowLabels = m_bShowLabels ? 0 : 1;
        ckUpdateRBar(0, kIsoItemLabels);
        ckRepaintOverlay();
        return;
    case 104:
        if (m_pDoc) m_pDoc->m_bSelRemove = m_pDoc->m_bSelRemove ? 0 : 1;
        ckUpdateRBar(0, kIsoItemRemove);
        ckOnSelModeChange();
        return;
    case 105: OnBarPolyEnd(); return;
    case 106: case 107: OnBarBack(); return;
    default:
        // The last digit is the method, so 112 selects row 2; likewise 120 to 123 stand for views
        // 0 to 3, and 122 is passed on as button 86.
        if (index >= 110 && index <= 112) {
            m_nSelMethod = index - 110;
            ckUpdateRBar(0, kIsoItemMethod);
            ckOnSelModeChange();
            return;
        }
        if (index >= 120 && index <= 123) {
            OnBarView(UINT(kIsoItemFront + index - 120));
            return;
        }
        CKOperate::ckSetCmdValue(index, value, mode);
    }
}

// Mirrors the enable rules of the bar for the numbered commands. Commands 106 and 107 do the same
// thing, but 106 is enabled only in creation mode and 107 only in setting mode, so at most one is
// available at a time.
void CKOpIsometric::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (!cmdUI) return;
    const bool selecting = !m_bSetMode && m_nPoint >= 1 && m_nPoint != 10;
    switch (index) {
    case 101: cmdUI->Enable(ckIsEnableSkipPoint()); return;
    case 102: cmdUI->Enable(ckIsEnableTermpoint()); return;
    case 103: cmdUI->Enable(1); cmdUI->SetCheck(m_bShowLabels); return;
    case 104:
        cmdUI->Enable(selecting);
        cmdUI->SetCheck(m_pDoc ? m_pDoc->m_bSelRemove : 0);
        return;
    case 105: cmdUI->Enable(ckIsEnableSelPoly()); return;
    case 106: cmdUI->Enable(!m_bSetMode && ckIsEnableBackButton()); return;
    case 107: cmdUI->Enable(m_bSetMode && ckIsEnableBackButton()); return;
    default:
        if (index >= 110 && index <= 112) {
            cmdUI->Enable(selecting);
            cmdUI->SetCheck(m_nSelMethod == index - 110);
            return;
        }
        if (index >= 120 && index <= 123) {
            cmdUI->Enable(m_bSetMode);
            cmdUI->SetCheck(m_nCurView == index - 120);
            return;
        }
        CKOperate::ckUpdateCmdUI(index, cmdUI);
    }
}
