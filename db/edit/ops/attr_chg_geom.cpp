// Value changes of the entity group: arc radius and angles, oval and elliptic arc radii and
// angle, hole values, point shapes.

#include "db/core/arc.h"
#include "db/core/earc.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/hole.h"
#include "db/core/int_array.h"
#include "db/core/oval.h"
#include "db/core/point.h"
#include "db/edit/ops/attr_chg.h"
#include "db/edit/ops/transform_util.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Serves both as the limit for differences between plain values and as a distance between points.
constexpr double kTol = 1e-6;
constexpr double kTwoPiAttrChgGeom = 2.0 * std::numbers::pi;

double distAttrChgGeom(const tagDVT2D& a, const tagDVT2D& b) { return std::hypot(a.x - b.x, a.y - b.y); }

tagDVT2D onCircle(const tagDVT2D& c, double r, double a) { return {c.x + r * std::cos(a), c.y + r * std::sin(a)}; }

// Rotates p about c by a radians. With c at (0, 0), p at (1, 0) and a = pi/2 the result is (0, 1).
tagDVT2D turned(const tagDVT2D& c, const tagDVT2D& p, double a) {
    const double s = std::sin(a), co = std::cos(a);
    const double x = p.x - c.x, y = p.y - c.y;
    return {c.x + x * co - y * s, c.y + x * s + y * co};
}

// The type code is what makes the static_cast valid. Null and other kinds give null, so callers
// may pass whatever ckGetEntAt returns.
CZlArc* arcOf(CZlEnt* e) { return e && e->ckType() == 4 ? static_cast<CZlArc*>(e) : nullptr; }
CZlHole* holeOf(CZlEnt* e) { return e && e->ckType() == 7 ? static_cast<CZlHole*>(e) : nullptr; }
CZlPoint* pointOf(CZlEnt* e) { return e && e->ckType() == 2 ? static_cast<CZlPoint*>(e) : nullptr; }

// Start angle, end angle, opening angle (0 .. 2 pi) and length of an arc.
struct ArcAngles {
    double a1, a2, span, length;
};
// atan2 yields angles from -pi to pi, so the difference can be negative and then gets a full turn
// added. A start at 170 degrees and an end at -170 give -340, hence an opening of 20 degrees.
// Coinciding ends give 0, not a full turn.
ArcAngles anglesOf(const tagZlARC& a) {
    ArcAngles r{};
    r.a1 = std::atan2(a.vs().y - a.vc().y, a.vs().x - a.vc().x);
    r.a2 = std::atan2(a.ve().y - a.vc().y, a.ve().x - a.vc().x);
    r.span = r.a2 - r.a1;
    if (r.span < 0.0) r.span += kTwoPiAttrChgGeom;
    r.length = a.r * r.span;
    return r;
}

// The arc with the checked values; false (arc untouched) for a value it cannot take.
bool arcWith(tagZlARC& a, double r, double a1, double a2, double span, double length, const BYTE* check) {
    // The order of the check bytes is fixed for all arc methods here: radius, start angle, end
    // angle, opening angle, length.
    const bool cr = zledit::checkedValue(check, 0), c1 = zledit::checkedValue(check, 1),
               c2 = zledit::checkedValue(check, 2), cs = zledit::checkedValue(check, 3),
               cl = zledit::checkedValue(check, 4);
    // Only checked values are tested, so an unchecked argument may hold anything, even NaN.
    if ((cr && (!std::isfinite(r) || r < 0.0)) || (c1 && !std::isfinite(a1)) || (c2 && !std::isfinite(a2)) ||
        (cs && !std::isfinite(span)) || (cl && !std::isfinite(length)))
        return false;
    tagZlARC out = a;
    const tagDVT2D c = out.vc();
    if (cr) {
        // Scales both ends about the fixed centre: with the centre at (0, 0), going from radius 2
        // to 5 moves (2, 0) to (5, 0). A radius of 0 gives no direction to scale, so both ends
        // then land at angle 0. out.r must still hold the old radius during this loop.
        for (tagDVT2D* p : {&out.vs(), &out.ve()})
            *p = out.r > 0.0 ? tagDVT2D{c.x + (p->x - c.x) * r / out.r, c.y + (p->y - c.y) * r / out.r}
                             : tagDVT2D{c.x + r, c.y};
        out.r = r;
    }
    // The start is placed before the end because the opening angle and the length below are
    // measured from the new start, on the new radius.
    if (c1) out.vs() = onCircle(c, out.r, a1);
    // Only one value can place the end: the end angle wins over the opening angle, and that wins
    // over the length. With both angles checked, span is ignored.
    if (c2) {
        out.ve() = onCircle(c, out.r, a2);
    } else if (cs) {
        out.ve() = turned(c, out.vs(), span);
    } else if (cl) {
        // A length cannot be turned into an angle on a radius of 0. The negated comparison also
        // refuses NaN.
        if (!(out.r > 0.0)) return false;
        out.ve() = turned(c, out.vs(), length / out.r);
    }
    // Finite inputs can still overflow while scaling, so the computed ends are tested before they
    // replace the arc.
    if (!zledit::finite(out.vs()) || !zledit::finite(out.ve())) return false;
    a = out;
    return true;
}

// fmod keeps the sign of its argument, so negative remainders are lifted by a full turn: -pi/2
// becomes 3pi/2, and 5pi/2 becomes pi/2.
double normAngle(double a) {
    a = std::fmod(a, kTwoPiAttrChgGeom);
    return a < 0.0 ? a + kTwoPiAttrChgGeom : a;
}

bool ovalKind(CZlEnt* e) { return e && (e->ckType() == 5 || e->ckType() == 6); }

// The two radii and angle of an oval or elliptic arc.
void ovalValues(CZlEnt* e, double v[3]) {
    // Every type other than 5 is cast to an elliptic arc, so callers must have passed the entity
    // through ovalKind first.
    if (e->ckType() == 5) {
        auto* o = static_cast<CZlOval*>(e);
        v[0] = o->a, v[1] = o->b, v[2] = o->angle;
    } else {
        auto* o = static_cast<CZlEarc*>(e);
        v[0] = o->a, v[1] = o->b, v[2] = o->angle;
    }
}

// Checked radii must be finite and above 0, a checked angle finite.
bool ovalValuesOk(const double v[3], const BYTE* check) {
    for (int i = 0; i < 2; ++i)
        if (zledit::checkedValue(check, i) && !(std::isfinite(v[i]) && v[i] > 0.0)) return false;
    return !zledit::checkedValue(check, 2) || std::isfinite(v[2]);
}

} // namespace

// An elliptic arc moves its ends along their rays from the centre onto the new ellipse and
// turns them with the new angle.
void zledit::setOval2RA(CZlEnt* e, const double v[3], const BYTE* check) {
    // An oval is described here by its three fields alone, so there are no end points to carry
    // along.
    if (e->ckType() == 5) {
        auto* o = static_cast<CZlOval*>(e);
        if (zledit::checkedValue(check, 0)) o->a = v[0];
        if (zledit::checkedValue(check, 1)) o->b = v[1];
        if (zledit::checkedValue(check, 2)) o->angle = v[2];
        return;
    }
    auto* o = static_cast<CZlEarc*>(e);
    // Unchecked values are filled from the entity, so the ends are moved by one and the same
    // computation whichever values change.
    const double na = zledit::checkedValue(check, 0) ? v[0] : o->a;
    const double nb = zledit::checkedValue(check, 1) ? v[1] : o->b;
    const double nang = zledit::checkedValue(check, 2) ? v[2] : o->angle;
    const tagDVT2D c = o->vc();
    const double s0 = std::sin(o->angle), c0 = std::cos(o->angle);
    const double s1 = std::sin(nang), c1 = std::cos(nang);
    for (tagDVT2D* p : {&o->vs(), &o->ve()}) {
        const double dx = p->x - c.x, dy = p->y - c.y;
        // Turns the offset back by the old angle, into the axes of the ellipse, where the radii
        // can be applied to x and y separately.
        double x = dx * c0 + dy * s0, y = -dx * s0 + dy * c0;
        if (na > 0.0 && nb > 0.0) {
            // len is 1 for a point on the new ellipse. With radii 4 and 2, the point (2, 0) gives
            // 0.5, and dividing by that moves it to (4, 0).
            const double len = std::hypot(x / na, y / nb);
            // An end lying on the centre has no ray to follow, and dividing by a length near 0
            // would blow up.
            if (len > 1e-20) {
                x /= len;
                y /= len;
            } else {
                x /= na;
                y /= nb;
            }
        }
        *p = {c.x + x * c1 - y * s1, c.y + x * s1 + y * c1};
    }
    o->a = na;
    o->b = nb;
    o->angle = nang;
}

namespace {

// Marks diff when v differs from first by 1e-6 or more; false once diff is set.
void markApart(double v, double first, BYTE* diff) {
    // The flag is only ever set here, never cleared, so each query has to zero its flags before
    // the first call.
    if (diff && std::fabs(v - first) >= kTol) *diff = 0x80;
}

// The selected indexes in selection order.
template <class F>
void forSelected(CZlEntGrp& g, F f) {
    // f returns false to stop the walk. It is also handed null entities, so it has to filter by
    // kind before it reads anything.
    for (int i = 0; i < g.ckGetSelCn(); ++i)
        if (!f(g.ckGetEntAt(int(g.theSelCnAr().GetAt(i))))) return;
}


} // namespace

namespace zledit {

// Bit 0x01 asks for the value and bit 0x40 overrules it: 0x01 and 0x81 count as checked, 0x41 does
// not. A null array means nothing is checked.
bool checkedValue(const BYTE* check, int i) { return check && (check[i] & 0x01) && !(check[i] & 0x40); }

} // namespace zledit

// ---- arc radius and angles ----

int CZlEntGrp::ckGetSelEntArcR2A(double* r, double* a1, double* a2, double* span, double* length, BYTE* diff) {
    if (diff)
        for (int i = 0; i < 5; ++i) diff[i] = 0;
    const CZlArc* first = nullptr;
    ArcAngles f{};
    forSelected(*this, [&](CZlEnt* e) {
        CZlArc* a = arcOf(e);
        if (!a) return true;
        if (!first) {
            first = a;
            f = anglesOf(*a);
            if (r) *r = a->r;
            if (a1) *a1 = f.a1;
            if (a2) *a2 = f.a2;
            if (span) *span = f.span;
            if (length) *length = f.length;
            return true;
        }
        // Without flags to fill, the first arc has already delivered everything.
        if (!diff) return false;
        const tagDVT2D c = a->vc();
        markApart(a->r, first->r, &diff[0]);
        // The first arc's angle is laid onto this arc's circle and the distance to the real end is
        // measured. Angles a full turn apart therefore agree, and the tolerance is a length: 1e-8
        // radians is 1e-5 on a radius of 1000 and marks a difference, but 1e-7 on a radius of 10
        // and does not.
        if (distAttrChgGeom(onCircle(c, a->r, f.a1), a->vs()) > kTol) diff[1] = 0x80;
        if (distAttrChgGeom(onCircle(c, a->r, f.a2), a->ve()) > kTol) diff[2] = 0x80;
        if (distAttrChgGeom(turned(c, a->vs(), f.span), a->ve()) > kTol) diff[3] = 0x80;
        // The radius test comes first to avoid dividing by 0; an arc without a radius is marked as
        // differing in length.
        if (!(a->r > 0.0) || distAttrChgGeom(turned(c, a->vs(), f.length / a->r), a->ve()) > kTol)
            diff[4] = 0x80;
        return true;
    });
    // Returns the size of the selection, not the number of arcs found.
    return ckGetSelCn();
}

int CZlEntGrp::ckGetSelEntIA_ChxArcR2A(CKIntAr& out, double r, double a1, double a2, double span, double length,
                                       const BYTE* check, const CKIntAr* list) {
    if (!check) {
        out.ckEmpty();
        return 0;
    }
    return zledit::collect(*this, out, list, [&](CZlEnt* e) {
        CZlArc* a = arcOf(e);
        if (!a) return false;
        tagZlARC n = *a;
        // An arc that cannot take the values is left out, while the others are still collected.
        if (!arcWith(n, r, a1, a2, span, length, check)) return false;
        // The resulting arc is compared, not the numbers entered, so an end angle given a full
        // turn higher does not count as a change.
        return std::fabs(n.r - a->r) >= kTol || distAttrChgGeom(n.vs(), a->vs()) > kTol ||
               distAttrChgGeom(n.ve(), a->ve()) > kTol;
    });
}

int CZlEntGrp::ckChxArcR2A(int n, const int* list, double r, double a1, double a2, double span, double length,
                           const BYTE* check) {
    if (!check || !zledit::listOfKind(*this, n, list, [](CZlEnt* e) { return arcOf(e) != nullptr; })) return 0;
    // All new arcs are computed before the first one is stored, so a value that a single arc
    // refuses leaves every arc unchanged.
    std::vector<tagZlARC> next;
    for (int k = 0; k < n; ++k) {
        next.push_back(*arcOf(ckGetEntAt(list[k])));
        if (!arcWith(next.back(), r, a1, a2, span, length, check)) return 0;
    }
    for (int k = 0; k < n; ++k) {
        CZlArc* a = arcOf(ckGetEntAt(list[k]));
        // Assigns only the geometric base part; whatever else the entity carries stays untouched.
        static_cast<tagZlARC&>(*a) = next[size_t(k)];
        a->ckCalReg2D(nullptr, this);
    }
    // The group's extents are refreshed once, after each arc has renewed its own.
    ckReGetReg2D(nullptr, 0);
    return 1;
}

// ---- ovals and elliptic arcs ----

int CZlEntGrp::ckGetSelEntOval2RA(double* r1, double* r2, double* angle, BYTE* d1, BYTE* d2, BYTE* d3) {
    BYTE* d[3] = {d1, d2, d3};
    for (BYTE* p : d)
        if (p) *p = 0;
    bool first = true;
    double f[3] = {0, 0, 0};
    forSelected(*this, [&](CZlEnt* e) {
        if (!ovalKind(e)) return true;
        double v[3];
        ovalValues(e, v);
        if (first) {
            first = false;
            for (int i = 0; i < 3; ++i) f[i] = v[i];
            if (r1) *r1 = v[0];
            if (r2) *r2 = v[1];
            if (angle) *angle = v[2];
        } else {
            // All three flags are compared with the first entity, ovals and elliptic arcs mixed.
            // markApart accepts the null pointers of flags the caller did not ask for.
            for (int i = 0; i < 3; ++i) markApart(v[i], f[i], d[i]);
        }
        return true;
    });
    return ckGetSelCn();
}

int CZlEntGrp::ckGetSelEntIA_ChxOval2RA(CKIntAr& out, double r1, double r2, double angle, const BYTE* check,
                                        const CKIntAr* list) {
    if (!check) {
        out.ckEmpty();
        return 0;
    }
    const double nv[3] = {r1, r2, angle};
    return zledit::collect(*this, out, list, [&](CZlEnt* e) {
        if (!ovalKind(e)) return false;
        double v[3];
        ovalValues(e, v);
        // The angle is compared as a plain number, so unlike with arcs a full turn of difference
        // counts as a change.
        for (int i = 0; i < 3; ++i)
            if (zledit::checkedValue(check, i) && std::fabs(v[i] - nv[i]) >= kTol) return true;
        return false;
    });
}

int CZlEntGrp::ckChxOval2RA(int n, const int* list, double r1, double r2, double angle, const BYTE* check) {
    const double v[3] = {r1, r2, angle};
    // The new values are the same for every entity, so they are tested once, together with the
    // list, before anything is written.
    if (!check || !ovalValuesOk(v, check) || !zledit::listOfKind(*this, n, list, ovalKind)) return 0;
    for (int k = 0; k < n; ++k) {
        CZlEnt* e = ckGetEntAt(list[k]);
        zledit::setOval2RA(e, v, check);
        e->ckCalReg2D(nullptr, this);
    }
    ckReGetReg2D(nullptr, 0);
    return 1;
}

// ---- holes ----

int CZlEntGrp::ckGetSelEntHoleRA(double* radius, double* angle, double* ext, BYTE* d1, BYTE* d2, BYTE* d3) {
    BYTE* d[3] = {d1, d2, d3};
    for (BYTE* p : d)
        if (p) *p = 0;
    const CZlHole* first = nullptr;
    forSelected(*this, [&](CZlEnt* e) {
        CZlHole* h = holeOf(e);
        if (!h) return true;
        if (!first) {
            first = h;
            if (radius) *radius = h->r;
            if (angle) *angle = h->m_dAngle;
            if (ext) *ext = h->m_dExtLen;
            return true;
        }
        markApart(h->r, first->r, d[0]);
        markApart(h->m_dAngle, first->m_dAngle, d[1]);
        markApart(h->m_dExtLen, first->m_dExtLen, d[2]);
        // The walk ends early only when all three flags are present and set. With a null flag it
        // runs on to the end of the selection.
        for (BYTE* p : d)
            if (!p || !*p) return true;
        return false;
    });
    return ckGetSelCn();
}

int CZlEntGrp::ckGetSelEntIA_ChxHoleRA(CKIntAr& out, double radius, double angle, double ext, const BYTE* check,
                                       const CKIntAr* list) {
    if (!check) {
        out.ckEmpty();
        return 0;
    }
    return zledit::collect(*this, out, list, [&](CZlEnt* e) {
        CZlHole* h = holeOf(e);
        // The entered angle is normalised before the comparison because the action stores it that
        // way: -pi/2 matches a hole that already holds 3pi/2.
        return h && ((zledit::checkedValue(check, 0) && std::fabs(h->r - radius) >= kTol) ||
                     (zledit::checkedValue(check, 1) && std::fabs(h->m_dAngle - normAngle(angle)) >= kTol) ||
                     (zledit::checkedValue(check, 2) && std::fabs(h->m_dExtLen - ext) >= kTol));
    });
}

int CZlEntGrp::ckChxHoleRA(int n, const int* list, double radius, double angle, double ext, const BYTE* check) {
    // A radius of 0 is accepted here, unlike the radii of ovals. All tests precede the loop, so a
    // refusal changes no hole.
    if (!check || (zledit::checkedValue(check, 0) && !(std::isfinite(radius) && radius >= 0.0)) ||
        (zledit::checkedValue(check, 1) && !std::isfinite(angle)) ||
        (zledit::checkedValue(check, 2) && !std::isfinite(ext)) ||
        !zledit::listOfKind(*this, n, list, [](CZlEnt* e) { return holeOf(e) != nullptr; }))
        return 0;
    for (int k = 0; k < n; ++k) {
        CZlHole* h = holeOf(ckGetEntAt(list[k]));
        if (zledit::checkedValue(check, 0)) h->r = radius;
        if (zledit::checkedValue(check, 1)) h->m_dAngle = normAngle(angle);
        if (zledit::checkedValue(check, 2)) h->m_dExtLen = ext;
        h->ckCalReg2D(nullptr, this);
    }
    ckReGetReg2D(nullptr, 0);
    return 1;
}

// ---- point shapes ----

int CZlEntGrp::ckGetSelEntPntShape(int* shape, BYTE* diff) {
    if (diff) *diff = 0;
    const CZlPoint* first = nullptr;
    forSelected(*this, [&](CZlEnt* e) {
        CZlPoint* p = pointOf(e);
        if (!p) return true;
        if (!first) {
            first = p;
            if (shape) *shape = p->byShape;
            return true;
        }
        // The first point with another shape settles the answer, so the walk stops there.
        if (p->byShape == first->byShape) return true;
        if (diff) *diff = 0x80;
        return false;
    });
    return ckGetSelCn();
}

int CZlEntGrp::ckGetSelEntIA_ChxPntShape(CKIntAr& out, int shape, const CKIntAr* list) {
    return zledit::collect(*this, out, list, [&](CZlEnt* e) {
        CZlPoint* p = pointOf(e);
        // The stored byte is widened to int, so a shape of 256 is not mistaken for 0.
        return p && int(p->byShape) != shape;
    });
}

int CZlEntGrp::ckChxPntShape(int n, const int* list, int shape) {
    // The range test keeps the conversion to BYTE below exact; 256 would otherwise be stored as 0.
    if (shape < 0 || shape > 255 || !zledit::listOfKind(*this, n, list, [](CZlEnt* e) { return pointOf(e) != nullptr; }))
        return 0;
    for (int k = 0; k < n; ++k) {
        CZlPoint* p = pointOf(ckGetEntAt(list[k]));
        p->byShape = BYTE(shape);
        p->coInvalidate();
    }
    return 1;
}
