#include "db/geom/vec_calc_ent.h"

#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/core/earc.h"
#include "db/core/line.h"
#include "db/core/nurbs.h"
#include "db/core/oval.h"
#include "db/geom/distance.h"
#include "db/geom/ellipse_foot.h"
#include "db/geom/vec_algebra.h"
#include "db/geom/vec_calc.h"

#include <cmath>

namespace {

// Exactly horizontal or vertical lines; points at the centre or on the circle.
constexpr double kExactZero = 1e-200;

// The point of the circle (C, R) nearest to (far: farthest from) P on the line through P and
// C; writes the distance from P into *d. P must differ from C by at least kExactZero.
tagDVT2D circleFoot(const tagDVT2D& C, double R, const tagDVT2D& P, bool far, double* d) {
    const double e = kDistance2D(&C, &P);
    *d = far ? e + R : std::fabs(e - R);
    // Taken from the centre, so that the digits of a far P do not reach the foot.
    const double k = (far ? -R : R) / e;
    return {C.x + k * (P.x - C.x), C.y + k * (P.y - C.y)};
}

double distCirc(const tagDVT2D& C, double R, const tagDVT2D* P1, const tagDVT2D* P2, tagDVT2D* out, double* d,
                bool far) {
    *d = R;
    if (kDistance2D(&C, P1) >= kExactZero) {
        *out = circleFoot(C, R, *P1, far, d);
        return kDistance2D(P2, out);
    }
    const double e2 = kDistance2D(&C, P2);
    if (std::fabs(e2 - R) < kExactZero) {
        *out = *P2;
        return R;
    }
    if (e2 < kExactZero) {
        *out = {C.x + R, C.y};
        return R;
    }
    *out = circleFoot(C, R, *P2, far, d);
    return *d;
}

double distEnt(CZlEnt* ent, const tagDVT2D* P1, const tagDVT2D* P2, tagDVT2D* out, double* d, bool far) {
    if (!ent) return 0.0;
    switch (ent->ckType()) {
    case 1:
        if (auto* l = dynamic_cast<CZlLine*>(ent)) *d = _kVecCalcPerLin(&l->vt[0], &l->vt[1], P1, out);
        return 0.0;
    case 3:
        if (auto* c = dynamic_cast<CZlCirc*>(ent)) return distCirc(c->vc, c->r, P1, P2, out, d, far);
        return 0.0;
    case 4:
        if (auto* a = dynamic_cast<CZlArc*>(ent)) return distCirc(a->vt[0], a->r, P1, P2, out, d, far);
        return 0.0;
    case 5:
        if (auto* o = dynamic_cast<CZlOval*>(ent)) {
            tagZlEARC e;
            convOvalToEarc(o, &e);
            *d = _kVecCalcPerElps(&e, P1, P2, out, far ? 1 : 0);
            return kDistance2D(P2, out);
        }
        return 0.0;
    case 6:
        if (auto* e = dynamic_cast<CZlEarc*>(ent)) {
            *d = _kVecCalcPerElps(e, P1, P2, out, far ? 1 : 0);
            return kDistance2D(P2, out);
        }
        return 0.0;
    case 58:
        if (auto* n = dynamic_cast<CZlNurbs*>(ent)) {
            if (!n->m_nurbs.coGetNearPrjVt(P1, P2, out)) return 0.0;
            *d = kDistance2D(P1, out);
            return kDistance2D(P2, out);
        }
        return 0.0;
    default:
        return 0.0;
    }
}

} // namespace

void convCircToArc(const tagZlCIRC* circ, tagZlARC* arc) {
    const tagDVT2D c = circ->vc;
    const double r = circ->r;
    arc->vt[0] = c;
    arc->vt[1] = arc->vt[2] = {c.x + r, c.y};
    arc->r = r;
    arc->dir = 1;
}

void convOvalToEarc(const tagZlOVAL* oval, tagZlEARC* earc) {
    const tagZlOVAL o = *oval;
    earc->vt[0] = o.vc;
    earc->vt[1] = earc->vt[2] = {o.vc.x + o.a * std::cos(o.angle), o.vc.y + o.a * std::sin(o.angle)};
    earc->a = o.a;
    earc->b = o.b;
    earc->angle = o.angle;
    earc->dir = 1;
}

int kVecCalcCrossLC1Pnt(const tagZlLINE* line, const tagZlARC* arc, tagDVT2D* out) {
    tagDVT2D pts[2];
    const uint16_t n = kVecCalcCrossLnCr(&arc->vt[0], arc->r, line->vt, pts);
    const tagDVT2D& s = line->vt[0];
    const tagDVT2D& e = line->vt[1];
    if (std::fabs(s.y - e.y) < kExactZero) pts[0].y = pts[1].y = s.y;
    if (std::fabs(s.x - e.x) < kExactZero) pts[0].x = pts[1].x = s.x;
    if (n != 2) return 0;
    *out = pts[kVecCalcPntNear(out, pts, 2)];
    return 1;
}

double kVecCalcDistNear(CZlEnt* ent, const tagDVT2D* P1, const tagDVT2D* P2, tagDVT2D* out, double* d) {
    return distEnt(ent, P1, P2, out, d, false);
}

double kVecCalcDistFar(CZlEnt* ent, const tagDVT2D* P1, const tagDVT2D* P2, tagDVT2D* out, double* d) {
    return distEnt(ent, P1, P2, out, d, true);
}
