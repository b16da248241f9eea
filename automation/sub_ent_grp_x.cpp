/*
 * Builds an outline from pieces sent by automation clients and measures its area and length. An
 * Add handler checks its arguments, creates a piece and passes it to _ckAdd, which takes it over
 * and gives its index. A refused argument or a failed creation is answered with -1 under a success
 * status, so clients must look at the result. The measuring handlers work on the pieces stored so
 * far, and an entity from a drawing can join as a piece of its own.
 */
#include "automation/sub_ent_grp_x.h"

#include "automation/entity_x.h"
#include "db/core/entity.h"
#include "db/core/nurbs.h"
#include "db/core/spline.h"
#include "db/core/sub_nurbs.h"
#include "db/geom/reg2d.h"
#include "db/geom/segk.h"
#include "db/geom/sub_pieces.h"

#include <cmath>
#include <memory>
#include <new>

using plat::PArgs;
using plat::PDispatch;
using plat::PHResult;
using plat::PKind;
using namespace plat::pk;
using plat::PVariant;

CxSubEntGrp::CxSubEntGrp() = default;

// Takes ownership in either outcome, so a caller must not use or delete the piece afterwards. Null
// is accepted and gives -1, which lets handlers pass the result of a nothrow new without testing
// it.
long CxSubEntGrp::_ckAdd(CZlSubEnt* piece) {
    const int index = m_grp.ckGetCn();
    if (!piece)
        return -1;
    // The limit is tested first, so a full list never reaches ckSetEx or the narrowing to USHORT.
    if (index >= CZlSubGrp::kMaxPieces || !m_grp.ckSetEx(USHORT(index), piece)) {
        piece->ckDel();
        return -1;
    }
    return index;
}

namespace {

constexpr double kXsDegToRad = 0.017453292519943295;

CxSubEntGrp& xsObj(PDispatch& self) { return static_cast<CxSubEntGrp&>(self); }

PHResult xsLong(PVariant& r, long v) {
    r = PVariant::fromLong(int32_t(v));
    return plat::P_S_OK;
}

// A value that is not a number fails both comparisons, so this refuses it, as xsCoordOk does.
bool xsRadiusOk(double r) { return r >= 1e-6 && r <= 1e15; }
bool xsCoordOk(double v) { return v >= -1e15 && v <= 1e15; }

// A point argument as one point; false when it is none.
bool xsPoint(const PVariant& v, tagDVT2D& out) {
    // Asks for two doubles. Their range is not tested here; handlers that need it call xsCoordOk
    // themselves.
    const double* p = plat::pPointArg(v, 2);
    if (!p)
        return false;
    out = {p[0], p[1]};
    return true;
}

// Degrees brought into [0, 360], in radians; false for a value that is no number.
bool xsAngle(double degrees, double& radians) {
    if (!std::isfinite(degrees))
        return false;
    // fmod keeps the sign of its input: -90 stays -90 and becomes 270, and 720 becomes 0. A tiny
    // negative remainder plus 360 can round to exactly 360, which is why the upper end is
    // included.
    double a = std::fmod(degrees, 360.0);
    if (a < 0)
        a += 360.0;
    radians = a * kXsDegToRad;
    return true;
}

PHResult xsAddLine(PDispatch& self, PArgs a, PVariant& r) {
    tagDVT2D s, e;
    if (!xsPoint(a[0], s) || !xsPoint(a[1], e))
        return xsLong(r, -1);
    // Refuses a line whose ends differ by less than 1e-6 in both x and y. The test is written as a
    // negation so that a difference that is not a number does not count as length.
    if (!(std::fabs(e.x - s.x) >= 1e-6 || std::fabs(e.y - s.y) >= 1e-6))
        return xsLong(r, -1);
    return xsLong(r, xsObj(self)._ckAdd(new (std::nothrow) CZlSubLine(s, e)));
}

PHResult xsAddCircle(PDispatch& self, PArgs a, PVariant& r) {
    tagDVT2D c;
    if (!xsPoint(a[0], c) || !xsRadiusOk(a[1].r8) || !xsCoordOk(c.x) || !xsCoordOk(c.y))
        return xsLong(r, -1);
    return xsLong(r, xsObj(self)._ckAdd(new (std::nothrow) CZlSubCirc(c, a[1].r8)));
}

PHResult xsAddArc(PDispatch& self, PArgs a, PVariant& r) {
    tagDVT2D c, s, e;
    if (!xsPoint(a[0], c) || !xsPoint(a[1], s) || !xsPoint(a[2], e))
        return xsLong(r, -1);
    if (!xsRadiusOk(a[3].r8) || !xsCoordOk(c.x) || !xsCoordOk(c.y))
        return xsLong(r, -1);
    // The range test covers the radius and centre; the start and end points are passed on as
    // given.
    return xsLong(r, xsObj(self)._ckAdd(new (std::nothrow) CZlSubArc(c, s, e, a[3].r8, a[4].b ? 1 : 0)));
}

PHResult xsAddOval(PDispatch& self, PArgs a, PVariant& r) {
    tagDVT2D c;
    double angle = 0;
    if (!xsPoint(a[0], c) || !xsRadiusOk(a[1].r8) || !xsRadiusOk(a[2].r8) || !xsCoordOk(c.x) ||
        !xsCoordOk(c.y) || !xsAngle(a[3].r8, angle))
        return xsLong(r, -1);
    return xsLong(r, xsObj(self)._ckAdd(new (std::nothrow) CZlSubOval(c, a[1].r8, a[2].r8, angle)));
}

PHResult xsAddEarc(PDispatch& self, PArgs a, PVariant& r) {
    // Cleared first, so a field this handler does not set is zero in the record handed to the
    // piece.
    tagZlEARC rec{};
    if (!xsPoint(a[0], rec.vt[0]) || !xsPoint(a[1], rec.vt[1]) || !xsPoint(a[2], rec.vt[2]))
        return xsLong(r, -1);
    if (!xsRadiusOk(a[3].r8) || !xsRadiusOk(a[4].r8) || !xsCoordOk(rec.vt[0].x) || !xsCoordOk(rec.vt[0].y) ||
        !xsAngle(a[5].r8, rec.angle))
        return xsLong(r, -1);
    rec.a = a[3].r8;
    rec.b = a[4].r8;
    rec.dir = a[6].b ? 1 : 0;
    return xsLong(r, xsObj(self)._ckAdd(new (std::nothrow) CZlSubEarc(rec)));
}

PHResult xsRemoveAll(PDispatch& self, PArgs, PVariant&) {
    xsObj(self).thisSubGrp().ckEmpty();
    return plat::P_S_OK;
}

// The point arguments are written in place through the pointers obtained here. If one of them is
// no point argument, the result is 0 and nothing is written.
PHResult xsCalArea(PDispatch& self, PArgs a, PVariant& r) {
    double* centroid = plat::pPointArg(a[1], 2);
    double* moments = plat::pPointArg(a[2], 2);
    double* lo = plat::pPointArg(a[3], 2);
    double* hi = plat::pPointArg(a[4], 2);
    r = PVariant::fromShort(0);
    if (!centroid || !moments || !lo || !hi)
        return plat::P_S_OK;
    // The area starts with the client's own number and is written back even on failure, so what
    // the client then sees is whatever ckCalArea left in it.
    double area = *a[0].pR8;
    tagDVT2D c{0, 0}, m{0, 0};
    CKDReg2D reg;
    const int ok = xsObj(self).thisSubGrp().ckCalArea(area, c, m, &reg);
    *a[0].pR8 = area;
    // On failure the centroid and moments are zeroed, while the two region corners keep the
    // client's values.
    if (!ok) {
        centroid[0] = centroid[1] = 0;
        moments[0] = moments[1] = 0;
        return plat::P_S_OK;
    }
    centroid[0] = c.x;
    centroid[1] = c.y;
    moments[0] = m.x;
    moments[1] = m.y;
    lo[0] = reg.vmin.x;
    lo[1] = reg.vmin.y;
    hi[0] = reg.vmax.x;
    hi[1] = reg.vmax.y;
    r = PVariant::fromShort(1);
    return plat::P_S_OK;
}

PHResult xsCalLength(PDispatch& self, PArgs, PVariant& r) {
    r = PVariant::fromDouble(xsObj(self).thisSubGrp().ckCalLength());
    return plat::P_S_OK;
}

PHResult xsAddObj(PDispatch& self, PArgs a, PVariant& r) {
    // The kind test must come before the cast, since the argument may hold an automation object of
    // another class.
    if (!a[0].obj || !a[0].obj->ckIsKindOf("CxEntity"))
        return xsLong(r, -1);
    // The entity may have gone since the client obtained its object; ckSafeEnt then gives null and
    // nothing is added.
    CZlEnt* ent = static_cast<CxEntity*>(a[0].obj.get())->ckSafeEnt();
    if (!ent)
        return xsLong(r, -1);
    _CZlSegk seg;
    return xsLong(r, xsObj(self)._ckAdd(ent->ckGetSubEnt(seg)));
}

PHResult xsAddSpln(PDispatch& self, PArgs a, PVariant& r) {
    const int n = a[0].i2;
    if (n < 2 || n > 100)
        return xsLong(r, -1);
    // Coordinates come as x, y pairs, so 3 points need 6 doubles and point 2 is read from places 4
    // and 5.
    const double* p = plat::pPointArg(a[1], size_t(n) * 2);
    if (!p)
        return xsLong(r, -1);
    std::vector<tagDVT2D> pts(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        pts[size_t(i)] = {p[2 * i], p[2 * i + 1]};
    // The spline and the curve made from it are released through ckDel, so the smart pointers
    // carry that call as their deleter and clean up on the early returns too.
    std::unique_ptr<CZlSpline, void (*)(CZlSpline*)> spline(new CZlSpline, [](CZlSpline* s) { s->ckDel(); });
    // The last argument is true for exactly 1; -1 or 2 counts as false.
    spline->ckSetPoints(n, pts.data(), a[2].i2 == 1);
    std::unique_ptr<CZlNurbs, void (*)(CZlNurbs*)> curve(CZlNurbs::s_ckMakeNurbs(spline.get()),
                                                         [](CZlNurbs* c) { if (c) c->ckDel(); });
    if (!curve)
        return xsLong(r, -1);
    auto* piece = new (std::nothrow) CZlSubNurbs;
    if (!piece)
        return xsLong(r, -1);
    // The curve is temporary and goes away on return, so the piece receives its data before being
    // handed over.
    curve->m_nurbs._ckCopy_Nurbs(piece->m_nurbs);
    return xsLong(r, xsObj(self)._ckAdd(piece));
}

PHResult xsAddNurbs(PDispatch& self, PArgs a, PVariant& r) {
    const int flags = a[0].i2, degree = a[1].i2, nKnots = a[2].i2, nCtrl = a[4].i2, nExtra = a[7].i2;
    // The counts are checked before they size an array request: a negative short turned into
    // size_t would ask for an enormous one.
    if (degree < 1 || degree > 3 || nKnots <= 0 || nCtrl <= 0 || nExtra < 0)
        return xsLong(r, -1);
    // With 4 control points the client must supply 8 doubles here, and 4 weights if it gives
    // tangents.
    const double* knots = plat::pPointArg(a[3], size_t(nKnots));
    const double* ctrl = plat::pPointArg(a[5], size_t(nCtrl) * 2);
    if (!knots || !ctrl)
        return xsLong(r, -1);
    const double* extra = nullptr;
    if (nExtra > 0 && !(extra = plat::pPointArg(a[8], size_t(nExtra) * 2)))
        return xsLong(r, -1);
    // Tangents and weights come together, given by a start tangent that is a point argument.
    const double* tan0 = plat::pPointArg(a[9], 2);
    const double* tan1 = nullptr;
    const double* weights = nullptr;
    // Without a start tangent, the end tangent and weights are ignored even if supplied. With one,
    // a missing partner refuses the whole curve.
    if (tan0) {
        tan1 = plat::pPointArg(a[10], 2);
        weights = plat::pPointArg(a[6], size_t(nCtrl));
        if (!tan1 || !weights)
            return xsLong(r, -1);
    }
    // Created after the argument checks, so the returns above have nothing to release.
    auto* piece = new (std::nothrow) CZlSubNurbs;
    if (!piece)
        return xsLong(r, -1);
    _CZlNurbs& nb = piece->m_nurbs;
    // Filling the vectors can run out of memory while this function still owns the piece, so the
    // handler below deletes it before answering -1.
    try {
        // Keeps the low five bits of the flags: 0x2F is stored as 0x0F.
        nb.m_wFlag = WORD(flags & 0x1F);
        nb.m_sSrcKind = 58;
        nb.m_wDeg = WORD(degree);
        nb.m_knots.assign(knots, knots + nKnots);
        nb.m_ctrl.resize(size_t(nCtrl));
        for (int i = 0; i < nCtrl; ++i)
            nb.m_ctrl[size_t(i)] = {ctrl[2 * i], ctrl[2 * i + 1]};
        nb.m_through.resize(size_t(nExtra));
        for (int i = 0; i < nExtra; ++i)
            nb.m_through[size_t(i)] = {extra[2 * i], extra[2 * i + 1]};
        nb.m_nThrough = nExtra;
        nb.m_dReserved[0] = a[11].r8;
        nb.m_dReserved[1] = a[12].r8;
        nb.m_dReserved[2] = a[13].r8;
        if (tan0) {
            nb.m_vTan0 = {tan0[0], tan0[1]};
            nb.m_vTan1 = {tan1[0], tan1[1]};
            nb.m_weights.assign(weights, weights + nCtrl);
        }
    } catch (const std::bad_alloc&) {
        piece->ckDel();
        return xsLong(r, -1);
    }
    return xsLong(r, xsObj(self)._ckAdd(piece));
}


// Handlers pick arguments by position, so the order here is part of their contract: AddNurbs lists
// 14 arguments, read as a[0] to a[13].
const plat::PMember kXsMembers[] = {
    plat::pMethod("AddLine", PKind::Long, {kV, kV}, xsAddLine),
    plat::pMethod("AddCircle", PKind::Long, {kV, kD}, xsAddCircle),
    plat::pMethod("AddArc", PKind::Long, {kV, kV, kV, kD, kB}, xsAddArc),
    plat::pMethod("AddOval", PKind::Long, {kV, kD, kD, kD}, xsAddOval),
    plat::pMethod("AddEarc", PKind::Long, {kV, kV, kV, kD, kD, kD, kB}, xsAddEarc),
    plat::pMethod("RemoveAll", PKind::Void, {}, xsRemoveAll),
    plat::pMethod("CalArea", PKind::Short, {kOutD, kV, kV, kV, kV}, xsCalArea),
    plat::pMethod("CalLength", PKind::Double, {}, xsCalLength),
    plat::pMethod("AddObj", PKind::Long, {kO}, xsAddObj),
    plat::pMethod("AddSpln", PKind::Long, {kS, kV, kS}, xsAddSpln),
    plat::pMethod("AddNurbs", PKind::Long,
                  {kS, kS, kS, kV, kS, kV, kV, kS, kV, kV, kV, kD, kD, kD},
                  xsAddNurbs),
};

} // namespace

const plat::PClassInfo CxSubEntGrp::s_info{"CxSubEntGrp", nullptr, kXsMembers};
