// The facade's entity creators: each checks its arguments, builds the entity with its type's
// defaults as the drawing commands take them, and adds it as one undoable step (ckCmdPut).

#include "automation/base_x_parts.h"
#include "automation/base_x_util.h"
#include "automation/sub_ent_grp_x.h"
#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/def.h"
#include "db/core/earc.h"
#include "db/core/ent_grp.h"
#include "db/core/fill.h"
#include "db/core/hole.h"
#include "db/core/line.h"
#include "db/core/nurbs.h"
#include "db/core/oval.h"
#include "db/core/paint.h"
#include "db/core/point.h"
#include "db/core/spline.h"
#include "db/core/sub_nurbs.h"
#include "db/core/view_base.h"
#include "db/geom/projection.h"
#include "db/special/block.h"
#include "db/special/img_ent.h"
#include "db/text/atext.h"
#include "db/text/baln2.h"
#include "db/text/llin.h"
#include "db/text/ltext.h"
#include "db/text/marker2.h"
#include "db/text/text_string.h"
#include "platform/file.h"

#include <cmath>
#include <memory>
#include <vector>

using namespace bx;
using plat::PArgs;
using plat::PDispatch;
using plat::PHResult;
using plat::PKind;
using plat::PVariant;
using plat::pMethod;

namespace {

// Owns an entity until it is handed to the group.
template <class T>
using BxOwned = std::unique_ptr<T, CKObjZilDel>;

// The comparisons are false for a value that is no number and for the infinities, so those are
// refused without a test of their own.
bool bxCoordOk(double v) { return v >= -1e15 && v <= 1e15; }
// The lower limit also shuts out zero and negative sizes, so a radius or scale that passes can be
// divided by.
bool bxSizeOk(double v) { return v >= 1e-6 && v <= 1e15; }

// An angle in degrees brought into [0, 360), in radians; false for a value that is no number.
bool bxAngleIn(double degrees, double& radians) {
    if (!std::isfinite(degrees)) return false;
    // fmod keeps the sign of its argument: 725 gives 5, while -90 stays -90 and needs the turn
    // added below to become 270.
    double a = std::fmod(degrees, 360.0);
    if (a < 0) a += 360.0;
    // A tiny negative such as -1e-20 plus 360 rounds to exactly 360, which lies outside the
    // half-open range, so it is brought back to 0.
    if (a >= 360.0) a = 0.0;
    radians = a * kRadPerDeg;
    return true;
}

// A client's text with its embedded character codes turned into display text (unchanged when
// the conversion gives nothing).
QString bxText(const QString& code) {
    QString out;
    if (!_CZlStr::ckCodeToTextU(code, out, 0) || out.isEmpty()) return code;
    return out;
}

// The two-part text of two-row balloons and markers: each empty part is one space.
QString bxTwoRowText(const QString& upper, const QString& lower) {
    const QString space = QStringLiteral(" ");
    return bxText((upper.isEmpty() ? space : upper) + QChar(kTextLineBreak) + (lower.isEmpty() ? space : lower));
}

// The outline object of an argument, or null.
CxSubEntGrp* bxOutline(const PVariant& v) {
    // The class test has to come before the static_cast, which checks nothing itself. The pointer
    // is borrowed from the argument and must not outlive it.
    if (!v.obj || !v.obj->ckIsKindOf("CxSubEntGrp")) return nullptr;
    return static_cast<CxSubEntGrp*>(v.obj.get());
}

// Adds a built entity; the facade's result.
PHResult bxPut(PDispatch& d, PVariant& r, CZlEnt* ent) { return retLong(r, int(self(d).ckCmdPut(ent))); }

// A new entity of the class with the type's defaults; null without a database.
template <class T>
BxOwned<T> bxMake(CTvBaseX& x) {
    CZlBase* db = x.GetZlBase();
    // The group is tested along with the database, so a creator that gets an entity back may count
    // on both. Several below rely on this and do not test them again.
    if (!db || !x.thisEntGrp()) return BxOwned<T>();
    BxOwned<T> ent(new T);
    ent->ckLoadDef(db, -1);
    return ent;
}

// ---- curves ----

PHResult bxPutLine(PDispatch& d, PArgs a, PVariant& r) {
    const double v[4] = {a[0].r8, a[1].r8, a[2].r8, a[3].r8};
    for (double c : v)
        if (!bxCoordOk(c)) return retLong(r, -1);
    // Refused only when both differences are below 1e-6. A line from (0, 0) to (0, 5) has no width
    // but passes, because its height is enough.
    if (std::fabs(v[2] - v[0]) < 1e-6 && std::fabs(v[3] - v[1]) < 1e-6) return retLong(r, -1);
    BxOwned<CZlLine> line = bxMake<CZlLine>(self(d));
    if (!line) return retLong(r, -1);
    line->vs() = {v[0], v[1]};
    line->ve() = {v[2], v[3]};
    return bxPut(d, r, line.release());
}

PHResult bxPutCircle(PDispatch& d, PArgs a, PVariant& r) {
    // The third argument is a radius, whereas bxPutHole takes a diameter.
    if (!bxSizeOk(a[2].r8) || !bxCoordOk(a[0].r8) || !bxCoordOk(a[1].r8)) return retLong(r, -1);
    BxOwned<CZlCirc> circ = bxMake<CZlCirc>(self(d));
    if (!circ) return retLong(r, -1);
    circ->vc = {a[0].r8, a[1].r8};
    circ->r = a[2].r8;
    return bxPut(d, r, circ.release());
}

PHResult bxPutArc(PDispatch& d, PArgs a, PVariant& r) {
    const double radius = a[6].r8;
    if (!bxSizeOk(radius)) return retLong(r, -1);
    for (int i = 0; i < 6; ++i)
        if (!bxCoordOk(a[i].r8)) return retLong(r, -1);
    BxOwned<CZlArc> arc = bxMake<CZlArc>(self(d));
    if (!arc) return retLong(r, -1);
    // The start and end points only give directions from the centre. With centre (0, 0), radius 5
    // and start (10, 0), the arc starts at (5, 0).
    const tagDVT2D c{a[0].r8, a[1].r8}, s{a[2].r8, a[3].r8}, e{a[4].r8, a[5].r8};
    arc->vc() = c;
    arc->r = radius;
    arc->dir = a[7].b ? 1 : 0;
    // Ends on the circle, toward the given points; a point on the centre gives no direction.
    if (!_kGetPrjVt_Circ(&s, &c, radius, &arc->vs()) || !_kGetPrjVt_Circ(&e, &c, radius, &arc->ve()))
        return retLong(r, -1);
    return bxPut(d, r, arc.release());
}

PHResult bxPutClin(PDispatch& d, PArgs a, PVariant& r) {
    tagDVT2D p;
    double angle = 0;
    CTvBaseX& x = self(d);
    CZlBase* db = x.GetZlBase();
    if (!bxPoint(a[0], p) || !std::isfinite(a[1].r8) || !db || !x.thisEntGrp()) return retLong(r, -1);
    // Not reduced to one turn as bxAngleIn would do, since only its sine and cosine are used and
    // the angle itself is not stored.
    angle = a[1].r8 * kRadPerDeg;
    // Built directly and not through bxMake, because it must load the construction line attributes
    // in place of the type's usual defaults.
    BxOwned<CZlLine> line(new CZlLine);
    line->ckLoadDefAttr(db, 1); // the default attributes as a construction line
    // The line is a finite one centred on the given point. For angle 0 and a half length H it runs
    // from p.x - H to p.x + H.
    const double half = _kGetClineHalfLen(db);
    const tagDVT2D u{std::cos(angle) * half, std::sin(angle) * half};
    line->vs() = {p.x - u.x, p.y - u.y};
    line->ve() = {p.x + u.x, p.y + u.y};
    return bxPut(d, r, line.release());
}

PHResult bxPutHole(PDispatch& d, PArgs a, PVariant& r) {
    tagDVT2D c;
    double angle = 0;
    if (!bxPoint(a[0], c) || !bxSizeOk(a[1].r8) || !bxAngleIn(a[2].r8, angle)) return retLong(r, -1);
    BxOwned<CZlHole> hole = bxMake<CZlHole>(self(d));
    if (!hole) return retLong(r, -1);
    hole->vc = c;
    // The argument is a diameter and the entity stores a radius: 10 becomes 5. The size limits
    // were applied to the diameter.
    hole->r = a[1].r8 / 2.0;
    hole->m_dAngle = angle;
    return bxPut(d, r, hole.release());
}

PHResult bxPutEarc(PDispatch& d, PArgs a, PVariant& r) {
    tagDVT2D c, s, e;
    double angle = 0;
    const double ra = a[3].r8, rb = a[4].r8;
    // The conditions run from left to right, so the centre's coordinates are looked at only after
    // bxPoint has filled them.
    if (!bxPoint(a[0], c) || !bxPoint(a[1], s) || !bxPoint(a[2], e) || !bxSizeOk(ra) || !bxSizeOk(rb) ||
        !bxCoordOk(c.x) || !bxCoordOk(c.y) || !bxAngleIn(a[5].r8, angle))
        return retLong(r, -1);
    BxOwned<CZlEarc> earc = bxMake<CZlEarc>(self(d));
    if (!earc) return retLong(r, -1);
    earc->vc() = c;
    earc->a = ra;
    earc->b = rb;
    earc->angle = angle;
    earc->dir = a[6].b ? 1 : 0;
    // As with arcs, the given points are brought onto the curve and written straight into the
    // entity. If either has no projection, the entity is freed by its owner and nothing is added.
    if (!_kGetPrjVt_Elli(&s, &c, ra, rb, angle, &earc->vs()) || !_kGetPrjVt_Elli(&e, &c, ra, rb, angle, &earc->ve()))
        return retLong(r, -1);
    return bxPut(d, r, earc.release());
}

// Takes centre, sizes and angle as bxPutEarc does, but has no ends to project and no direction to
// set.
PHResult bxPutOval(PDispatch& d, PArgs a, PVariant& r) {
    tagDVT2D c;
    double angle = 0;
    if (!bxPoint(a[0], c) || !bxSizeOk(a[1].r8) || !bxSizeOk(a[2].r8) || !bxCoordOk(c.x) || !bxCoordOk(c.y) ||
        !bxAngleIn(a[3].r8, angle))
        return retLong(r, -1);
    BxOwned<CZlOval> oval = bxMake<CZlOval>(self(d));
    if (!oval) return retLong(r, -1);
    oval->vc = c;
    oval->a = a[1].r8;
    oval->b = a[2].r8;
    oval->angle = angle;
    return bxPut(d, r, oval.release());
}

PHResult bxPutPoint(PDispatch& d, PArgs a, PVariant& r) {
    tagDVT2D p;
    if (!bxPoint(a[0], p)) return retLong(r, -1);
    BxOwned<CZlPoint> point = bxMake<CZlPoint>(self(d));
    if (!point) return retLong(r, -1);
    point->vt = p;
    // A shape outside 1 to 3 is not refused: 0, 4 and -2 all become 1. The test comes before the
    // cast to a byte, so no larger number can wrap into the valid range.
    point->byShape = BYTE(a[1].i2 >= 1 && a[1].i2 <= 3 ? a[1].i2 : 1);
    return bxPut(d, r, point.release());
}

PHResult bxPutLlin(PDispatch& d, PArgs a, PVariant& r) {
    const int n = a[1].i2;
    std::vector<tagDVT2D> pts;
    // The count is limited before bxPoints is asked for that many points, so a negative or huge
    // count does not reach it.
    if (n < 2 || n > 5 || !bxPoints(a[0], n, pts)) return retLong(r, -1);
    BxOwned<CZlLlin> llin = bxMake<CZlLlin>(self(d));
    if (!llin) return retLong(r, -1);
    llin->m_pts = std::move(pts);
    return bxPut(d, r, llin.release());
}

// Whether the drawing's reader takes the curve back (counts that make spans, knots in order,
// values in range): a curve it refuses would leave the saved drawing unreadable.
bool bxCurveReadable(const _CZlNurbs& curve) {
    plat::CMemFile mem;
    curve.ckWrite(&mem);
    // Writing leaves the position at the end of the buffer; without this step the read would find
    // no data.
    mem.SeekToBegin();
    _CZlNurbs back;
    return back.ckRead(&mem) != 0;
}

PHResult bxPutSpln(PDispatch& d, PArgs a, PVariant& r) {
    const int n = a[0].i2;
    std::vector<tagDVT2D> pts;
    if (n < 2 || n > 100 || !bxPoints(a[1], n, pts)) return retLong(r, -1);
    BxOwned<CZlSpline> spline = bxMake<CZlSpline>(self(d));
    if (!spline) return retLong(r, -1);
    // Only 1 sets the last flag; every other value counts as not set.
    spline->ckSetPoints(n, pts.data(), a[2].i2 == 1);
    // The spline is just the means of building the curve. What goes into the drawing is the NURBS
    // entity, and the spline is freed on return.
    BxOwned<CZlNurbs> curve(CZlNurbs::s_ckMakeNurbs(spline.get()));
    if (!curve || !bxCurveReadable(curve->m_nurbs)) return retLong(r, -1);
    return bxPut(d, r, curve.release());
}

PHResult bxPutNurbs(PDispatch& d, PArgs a, PVariant& r) {
    CTvBaseX& x = self(d);
    CZlBase* db = x.GetZlBase();
    CZlEntGrp* grp = x.thisEntGrp();
    if (!db || !grp) return retLong(r, -1);
    // The curve is read as an outline's NURBS piece reads it (same arguments, same rules).
    plat::PDispRef reader = plat::PDispRef::adopt(new CxSubEntGrp);
    // The call gets its own copy of the arguments, in the same order, so the argument list of
    // putNurbs has to stay the same as that of AddNurbs.
    std::vector<PVariant> args(a.begin(), a.end());
    PVariant got;
    // A failure can show in two ways, as an error code or as a result other than 0, so both are
    // tested. The reader is new, and its piece is fetched at index 0 afterwards.
    if (reader->invoke(QStringLiteral("AddNurbs"), plat::PInvokeKind::Method, PArgs(args), &got) != plat::P_S_OK ||
        got.i4 != 0)
        return retLong(r, -1);
    // The piece still belongs to the reader object, which lives to the end of this function. Its
    // curve is therefore copied into the entity below, not taken over.
    auto* piece = dynamic_cast<CZlSubNurbs*>(static_cast<CxSubEntGrp*>(reader.get())->thisSubGrp().ckGetObj(0));
    BxOwned<CZlEnt> made(CZlEnt::ckCreate(58, grp));
    // A typed view of the entity that made still owns. The cast also gives null when nothing was
    // created or the class differs, so the one test below covers both.
    auto* curve = dynamic_cast<CZlNurbs*>(made.get());
    if (!piece || !curve) return retLong(r, -1);
    curve->ckLoadDef(db, -1);
    curve->ckLoadDefAttr(db, 0xFFFF);
    piece->m_nurbs._ckCopy_Nurbs(curve->m_nurbs);
    // Tested on the finished entity, after the copy, so that what is checked is what would be
    // saved.
    if (!bxCurveReadable(curve->m_nurbs)) return retLong(r, -1);
    return bxPut(d, r, made.release());
}

PHResult bxPutSytx(PDispatch& d, PArgs a, PVariant& r) { return failLong(d, a, r); }

// ---- texts, leaders, balloons and markers ----

PHResult bxPutText(PDispatch& d, PArgs a, PVariant& r) {
    tagDVT2D p;
    if (!bxPoint(a[0], p)) return retLong(r, -1);
    BxOwned<CZlAText> text = bxMake<CZlAText>(self(d));
    if (!text) return retLong(r, -1);
    text->m_vtRef = p;
    text->m_str = bxText(a[1].str);
    return bxPut(d, r, text.release());
}

PHResult bxPutValue(PDispatch& d, PArgs a, PVariant& r) {
    tagDVT2D p;
    if (!bxPoint(a[0], p)) return retLong(r, -1);
    const int decimals = a[2].i2;
    if (decimals < 0 || decimals > 6) return retLong(r, 0);
    BxOwned<CZlAText> text = bxMake<CZlAText>(self(d));
    if (!text) return retLong(r, -1);
    text->m_vtRef = p;
    // The number of decimals is written into a printf format: 2 gives "%.2lf", and 3.14159 then
    // becomes "3.14". The range test above keeps the format short and valid. The result is plain
    // digits and does not go through bxText.
    const QByteArray format = QString::asprintf("%s%d%s", "%.", decimals, "lf").toLatin1();
    text->m_str = QString::asprintf(format.constData(), a[1].r8);
    return bxPut(d, r, text.release());
}

PHResult bxPutLtex(PDispatch& d, PArgs a, PVariant& r) {
    tagDVT2D tip, bend, end;
    if (!bxPoint(a[0], tip) || !bxPoint(a[1], bend) || !bxPoint(a[2], end)) return retLong(r, -1);
    BxOwned<CZlLtext> t = bxMake<CZlLtext>(self(d));
    if (!t) return retLong(r, -1);
    t->m_vtTip = tip;
    t->m_vtKnee = bend;
    t->m_vtEnd = end;
    const double dx = end.x - bend.x, dy = end.y - bend.y;
    // The text follows the longer component of the last leg. From a bend at (0, 0) to an end at
    // (-20, 5) it is horizontal, and the negative dx selects place 7; an end at (20, 5) selects 1.
    // Equal components count as vertical.
    const bool horizontal = std::fabs(dx) > std::fabs(dy);
    t->m_font.m_vtDir = horizontal ? tagDVT2D{1.0, 0.0} : tagDVT2D{0.0, 1.0};
    t->m_font.m_byPlace = (horizontal ? dx : dy) < 0.0 ? 7 : 1;
    t->m_str = bxText(a[3].str);
    return bxPut(d, r, t.release());
}

// A balloon (or its two-row kind): tip, centre, shape and the two size fields.
template <class T>
PHResult bxBaln(PDispatch& d, PVariant& r, const PVariant& p1, const PVariant& p2, int shape, double sizeA,
                double sizeB, const QString& text) {
    tagDVT2D tip, centre;
    // The shape is limited to 0 to 7 before it is cast to a byte below, so a value such as 256
    // cannot wrap round to 0.
    if (!bxPoint(p1, tip) || !bxPoint(p2, centre) || shape < 0 || shape > 7 || !bxSizeOk(sizeA) || !bxSizeOk(sizeB))
        return retLong(r, -1);
    BxOwned<T> b = bxMake<T>(self(d));
    if (!b) return retLong(r, -1);
    b->m_vtTip = tip;
    b->m_vtCentre = centre;
    b->m_byKind = BYTE(shape);
    // Mind the order: the first size goes into m_dSize2 and the second into m_dSize. bxMakr stores
    // its sizes the same way.
    b->m_dSize2 = sizeA;
    b->m_dSize = sizeB;
    b->m_str = text;
    return bxPut(d, r, b.release());
}

// The simple form is the general one with shape 0 and the one size used for both fields.
PHResult bxPutBaln(PDispatch& d, PArgs a, PVariant& r) {
    return bxBaln<CZlBaln>(d, r, a[0], a[1], 0, a[2].r8, a[2].r8, bxText(a[3].str));
}
PHResult bxPutBalnEx(PDispatch& d, PArgs a, PVariant& r) {
    return bxBaln<CZlBaln>(d, r, a[0], a[1], a[2].i2, a[3].r8, a[4].r8, bxText(a[5].str));
}
// The two texts are joined before the entity is made, so both kinds of balloon share one builder
// and differ only in class and text.
PHResult bxPutBaln2Ex(PDispatch& d, PArgs a, PVariant& r) {
    return bxBaln<CZlBaln2>(d, r, a[0], a[1], a[2].i2, a[3].r8, a[4].r8, bxTwoRowText(a[5].str, a[6].str));
}

// A marker (or its two-row kind) at one point.
template <class T>
PHResult bxMakr(PDispatch& d, PVariant& r, const PVariant& p, int shape, double sizeA, double sizeB,
                const QString& text) {
    tagDVT2D pos;
    // The same limits as for balloons, with one point in place of the tip and centre.
    if (!bxPoint(p, pos) || shape < 0 || shape > 7 || !bxSizeOk(sizeA) || !bxSizeOk(sizeB)) return retLong(r, -1);
    BxOwned<T> m = bxMake<T>(self(d));
    if (!m) return retLong(r, -1);
    m->m_vtPos = pos;
    m->m_byKind = BYTE(shape);
    m->m_dSize2 = sizeA;
    m->m_dSize = sizeB;
    m->m_str = text;
    return bxPut(d, r, m.release());
}

PHResult bxPutMakr(PDispatch& d, PArgs a, PVariant& r) {
    return bxMakr<CZlMarker>(d, r, a[0], 0, a[1].r8, a[1].r8, bxText(a[2].str));
}
PHResult bxPutMakrEx(PDispatch& d, PArgs a, PVariant& r) {
    return bxMakr<CZlMarker>(d, r, a[0], a[1].i2, a[2].r8, a[3].r8, bxText(a[4].str));
}
// The argument list is that of putBaln2Ex less one point, so the indexes from the shape onwards
// are one lower.
PHResult bxPutMakr2Ex(PDispatch& d, PArgs a, PVariant& r) {
    return bxMakr<CZlMarker2>(d, r, a[0], a[1].i2, a[2].r8, a[3].r8, bxTwoRowText(a[4].str, a[5].str));
}

// ---- fills, paints and offsets bounded by outlines ----

// Copies the outline into a loop and orders it into chains (with the pieces reordered end to
// end and tried once more when allowed); the chain count, or 0 when it does not chain. The
// client's outline is left as it was.
int bxChainedCopy(const CxSubEntGrp& outline, _CTvLoop& loop, bool retry) {
    // All further work is done on this copy. Ordering the pieces changes them, and the outline may
    // be used again by the client for another call.
    if (!outline.thisSubGrp()._ckDup(loop.theSubGrp())) return 0;
    std::vector<int32_t> counts;
    int n = loop.theSubGrp().ckCheckChain(&counts);
    if (n <= 0 && retry) {
        loop.theSubGrp().snLoopCheck(1);
        // Emptied so that the second check starts from a clean list and no counts of the failed
        // first check remain in it.
        counts.clear();
        n = loop.theSubGrp().ckCheckChain(&counts);
    }
    if (n <= 0) return 0;
    // The counts come from the last check that ran, so they fit the order the pieces now have.
    // Reordering the pieces after this would make the table wrong.
    loop.ckSetChainTable(n, counts);
    return n;
}

PHResult bxPutFill(PDispatch& d, PArgs a, PVariant& r) {
    // Only 1 selects mode 1; any other number counts as 0 and is not refused.
    const int mode = a[0].i2 == 1 ? 1 : 0;
    const int pattern = a[1].i2;
    tagDVT2D pass;
    const CxSubEntGrp* outline = bxOutline(a[3]);
    if (pattern < 0 || pattern > 13 || !bxPoint(a[2], pass) || !outline) return retLong(r, -1);
    CZlBase* db = self(d).GetZlBase();
    BxOwned<CZlFill> fill = bxMake<CZlFill>(self(d));
    // The fill must exist before db is used further down: bxMake gives null without a database, so
    // this test also covers that pointer.
    if (!fill || !bxChainedCopy(*outline, *fill, true)) return retLong(r, -1);
    fill->theBaseVt() = pass;
    // Clients count patterns from 0 and the database from 1, so the accepted 0 to 13 become types
    // 1 to 14.
    const int type = pattern + 1;
    // The size is in bytes and is turned into a count of 8-byte doubles: 24 bytes make 3 values. A
    // pattern of size 0 has no values and skips the lookup.
    const int n = CZlFill::_ckGetPatternSize(type) / 8;
    double values[CZlFill::kMaxVal] = {};
    if (n > 0) db->thisDef()->ckGetFillPatData_ByPatType(type, 0, mode, values);
    fill->ckSetPattern(type, values, n);
    return bxPut(d, r, fill.release());
}

PHResult bxPutPaint(PDispatch& d, PArgs a, PVariant& r) {
    const CxSubEntGrp* outline = bxOutline(a[0]);
    if (!outline) return retLong(r, -1);
    BxOwned<CZlPaint> paint = bxMake<CZlPaint>(self(d));
    // No second try here, unlike bxPutFill: an outline whose pieces do not already chain in the
    // order given is refused.
    if (!paint || !bxChainedCopy(*outline, *paint, false)) return retLong(r, -1);
    return bxPut(d, r, paint.release());
}

PHResult bxPutOffset(PDispatch& d, PArgs a, PVariant& r) {
    CTvBaseX& x = self(d);
    CZlEntGrp* grp = x.thisEntGrp();
    const CxSubEntGrp* curve = bxOutline(a[0]);
    const int n = a[2].i2;
    // The count is tested first because a negative one cast to size_t would ask for an enormous
    // array.
    const double* dist = n >= 1 ? plat::pPointArg(a[3], size_t(n)) : nullptr;
    if (!grp || !curve || !dist) return retLong(r, -1);
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(dist[i])) return retLong(r, -1);
    // The group reorders the curve it is given: the client's outline stays as it was.
    std::unique_ptr<CZlSubGrp> copy(curve->thisSubGrp().ckDup());
    if (!copy) return retLong(r, -1);
    // The count before the offset is the result, as for the placing members; the group's command
    // may add several entities from there on.
    const int count = grp->ckGetEntCn();
    if (!grp->ckCmdPutOffset(copy.get(), a[1].b ? 1 : 0, short(n), dist, x.ckChainFlag())) return retLong(r, -1);
    x.SetModifiedFlag(1);
    return retLong(r, count);
}

// ---- images and blocks ----

PHResult bxPutImage(PDispatch& d, PArgs a, PVariant& r) {
    tagDVT2D p;
    const QString path = a[0].str;
    const double scale = a[2].r8, degrees = a[3].r8;
    CZlEntGrp* grp = self(d).thisEntGrp();
    if (path.isEmpty() || !bxSizeOk(scale) || !bxPoint(a[1], p) || !std::isfinite(degrees)) return retLong(r, -1);
    BxOwned<CZlImgEnt> img = bxMake<CZlImgEnt>(self(d));
    // Also covers a missing group: bxMake gives null without one, so grp is valid from here on.
    if (!img) return retLong(r, -1);
    img->m_vtPos = p;
    img->m_dScale = scale;
    // An entity without its picture would be saved as an empty frame: nothing is added.
    if (!img->LoadImageObjectFile(path, grp)) return retLong(r, -1);
    if (degrees != 0.0) {
        const double t = degrees * kRadPerDeg;
        // Turned about its own insertion point, so m_vtPos keeps the place the client asked for.
        // An angle of 0 needs no turn, and for 90 degrees the sine is 1 and the cosine close to 0.
        img->ckRotate(&p, std::sin(t), std::cos(t), grp);
    }
    return bxPut(d, r, img.release());
}

PHResult bxPutBlock(PDispatch& d, PArgs a, PVariant& r) {
    CTvBaseX& x = self(d);
    CZlBase* db = x.GetZlBase();
    CZlEntGrp* grp = x.thisEntGrp();
    tagDVT2D base;
    const int flag = a[2].i2, mode = a[3].i2;
    // The block is made from the current selection, so the client has to select something first;
    // with nothing selected the answer is -1.
    if (!db || !grp || grp->ckGetSelCn() <= 0 || !bxPoint(a[1], base) || flag < 0 || flag > 1 || mode < 0 || mode > 2)
        return retLong(r, -1);
    _CZlEntAttr def;
    def.ckLoadDefAttr(db, 0xFFFF);
    auto* block = new CZlBlock(grp);
    block->ckLoadDef(db, -1);
    block->m_wLayer = def.m_wLayer;
    // Only the CLINE bit is taken from the default attributes. It is cleared in the block's flags
    // and then set again if the defaults have it, while the other flags stay as ckLoadDef left
    // them.
    block->m_wFlag = WORD((block->m_wFlag & ~_CZlEntAttr::CLINE) | (def.m_wFlag & _CZlEntAttr::CLINE));
    block->m_vtIns = base;
    // A new block starts unturned and at scale 1, with the given base as its insertion point.
    block->m_dAngle = 0.0;
    block->m_dScale = 1.0;
    block->m_strName = a[0].str;
    block->coSetBlkDetail(flag);
    // Always an undo step of its own, whatever the undo mode.
    if (!grp->ckCmdMerBlock(block, mode, 0, 0)) return retLong(r, -1);
    x.SetModifiedFlag(1);
    // Read after the merge and pointing at the last entity: a group that then holds 8 entities
    // gives 7. The members that only add return the count from before the call, which would not
    // fit here.
    return retLong(r, grp->ckGetEntCn() - 1);
}

PHResult bxGetBlockPos(PDispatch& d, PArgs a, PVariant& r) {
    // The argument is used for output: this points at the client's own two numbers, which are
    // overwritten on success.
    double* out = plat::pPointArg(a[1], 2);
    CZlEntGrp* grp = self(d).thisEntGrp();
    if (!out || !grp) return retBool(r, false);
    // The position goes into a local first, so the client's array keeps its old values when the
    // call fails.
    tagDVT2D pos{0.0, 0.0};
    if (!grp->cxGetBlockPos(UINT(a[0].i4), &pos)) return retBool(r, false);
    out[0] = pos.x;
    out[1] = pos.y;
    return retBool(r, true);
}

} // namespace

std::span<const plat::PMember> bxPutMembers() {
    // The kinds of each row must agree with the indexes its function reads: putBaln2Ex lists seven
    // and bxPutBaln2Ex goes up to a[6]. A kind added or moved in a row shifts the indexes for that
    // function.
    static constexpr plat::PMember kMembers[] = {
        pMethod("putLine", PKind::Long, {kD, kD, kD, kD}, bxPutLine),
        pMethod("putCircle", PKind::Long, {kD, kD, kD}, bxPutCircle),
        pMethod("putArc", PKind::Long, {kD, kD, kD, kD, kD, kD, kD, kB}, bxPutArc),
        pMethod("putClin", PKind::Long, {kV, kD}, bxPutClin),
        pMethod("putBaln", PKind::Long, {kV, kV, kD, kT}, bxPutBaln),
        pMethod("putHole", PKind::Long, {kV, kD, kD}, bxPutHole),
        pMethod("putEarc", PKind::Long, {kV, kV, kV, kD, kD, kD, kB}, bxPutEarc),
        pMethod("putOval", PKind::Long, {kV, kD, kD, kD}, bxPutOval),
        pMethod("putLlin", PKind::Long, {kV, kS}, bxPutLlin),
        pMethod("putLtex", PKind::Long, {kV, kV, kV, kT}, bxPutLtex),
        pMethod("putMakr", PKind::Long, {kV, kD, kT}, bxPutMakr),
        pMethod("putPoint", PKind::Long, {kV, kS}, bxPutPoint),
        pMethod("putSpln", PKind::Long, {kS, kV, kS}, bxPutSpln),
        pMethod("putSytx", PKind::Long, {kV, kS}, bxPutSytx),
        pMethod("putText", PKind::Long, {kV, kT}, bxPutText),
        pMethod("putValue", PKind::Long, {kV, kD, kS}, bxPutValue),
        pMethod("putFill", PKind::Long, {kS, kS, kV, kO}, bxPutFill),
        pMethod("putPaint", PKind::Long, {kO}, bxPutPaint),
        pMethod("putOffset", PKind::Long, {kO, kB, kS, kV}, bxPutOffset),
        pMethod("putImage", PKind::Long, {kT, kV, kD, kD}, bxPutImage),
        pMethod("putBalnEx", PKind::Long, {kV, kV, kS, kD, kD, kT}, bxPutBalnEx),
        pMethod("putMakrEx", PKind::Long, {kV, kS, kD, kD, kT}, bxPutMakrEx),
        pMethod("putBaln2Ex", PKind::Long, {kV, kV, kS, kD, kD, kT, kT}, bxPutBaln2Ex),
        pMethod("putMakr2Ex", PKind::Long, {kV, kS, kD, kD, kT, kT}, bxPutMakr2Ex),
        pMethod("putBlock", PKind::Long, {kT, kV, kS, kS}, bxPutBlock),
        pMethod("putNurbs", PKind::Long, {kS, kS, kS, kV, kS, kV, kV, kS, kV, kV, kV, kD, kD, kD}, bxPutNurbs),
        pMethod("GetBlockPos", PKind::Bool, {kL, kV}, bxGetBlockPos),
    };
    return kMembers;
}
