// Joining two curve entities.

#include "db/geom/join2.h"

#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/core/earc.h"
#include "db/core/line.h"
#include "db/core/oval.h"
#include "db/geom/construct_util.h"
#include "db/geom/vec_calc.h"

#include <cmath>
#include <numbers>

using namespace construct;

namespace {

constexpr double kTwoPiJoin2 = 2 * std::numbers::pi;
constexpr double kRadiusTol = 1e-12;
constexpr double kAngleTol = 1e-6;

// The axis angle reduced into [0, pi).
double axisModPi(double a) {
    if (a < 0)
        a += kTwoPiJoin2;
    else if (a >= kTwoPiJoin2)
        a -= kTwoPiJoin2;
    if (a >= std::numbers::pi) a -= std::numbers::pi;
    return a;
}

CZlEnt* joinLines(const CZlLine& a, const CZlLine& b) {
    const tagDVT2D &S = a.vt[0], &E = a.vt[1], &Pp = b.vt[0], &Q = b.vt[1];
    const double tp = _kVecCalcGetLineT(&a, &Pp), tq = _kVecCalcGetLineT(&a, &Q);
    if ((tp < 0 && tq < 0) || (tp > 1 && tq > 1)) return nullptr;
    const tagDVT2D d = sub(E, S);
    const tagDVT2D fp = addMul(S, tp, d), fq = addMul(S, tq, d);
    if (!kVecCalcCheckEquPnt(&fp, &Pp) || !kVecCalcCheckEquPnt(&fq, &Q)) return nullptr;
    auto* r = new CZlLine();
    r->vt[0] = S;
    r->vt[1] = E;
    if (tp < 0) r->vt[0] = fp;
    if (tp > 1) r->vt[1] = fp;
    if (tq < 0) r->vt[0] = fq;
    if (tq > 1) r->vt[1] = fq;
    return r;
}

// The union of two counter-clockwise spans about c: 0 disjoint, 1 a span (from, to), 2 a full turn.
int spanUnion(const tagDVT2D& c, const tagDVT2D& f1, const tagDVT2D& t1, const tagDVT2D& f2, const tagDVT2D& t2,
              tagDVT2D* from, tagDVT2D* to) {
    if (kVecCalcCheckEquPnt(&f1, &f2) && kVecCalcCheckEquPnt(&t1, &t2)) {
        *from = f1;
        *to = t1;
        return 1;
    }
    const bool d = kVecCalcCheckArcRad(&f2, &c, &f1, &t1);
    const bool e = kVecCalcCheckArcRad(&t2, &c, &f1, &t1);
    const bool g1 = kVecCalcCheckArcRad(&f1, &c, &f2, &t2);
    const bool g2 = kVecCalcCheckArcRad(&t1, &c, &f2, &t2);
    if (d && e && g1 && g2) return 2;
    if (!d && !e && !g1 && !g2) return 0;
    *from = d ? f1 : f2;
    *to = e ? t1 : t2;
    return 1;
}

// Counter-clockwise start and end of an arc or elliptic arc record.
void ccwEndsJoin2(const tagDVT2D* vt, int dir, tagDVT2D* f, tagDVT2D* t) {
    *f = dir == 1 ? vt[1] : vt[2];
    *t = dir == 1 ? vt[2] : vt[1];
}

bool sameCircle(const tagDVT2D& c1, double r1, const tagDVT2D& c2, double r2) {
    return kVecCalcCheckEquPnt(&c1, &c2) && std::fabs(r1 - r2) < kRadiusTol;
}

bool sameEllipseJoin2(const Conic& a, const Conic& b) {
    return kVecCalcCheckEquPnt(&a.c, &b.c) && std::fabs(a.a - b.a) < kRadiusTol && std::fabs(a.b - b.b) < kRadiusTol &&
           std::fabs(axisModPi(a.phi) - axisModPi(b.phi)) < kAngleTol;
}

CZlEnt* joinRound(CZlEnt* e1, CZlEnt* e2) {
    auto* c1 = dynamic_cast<CZlCirc*>(e1);
    auto* c2 = dynamic_cast<CZlCirc*>(e2);
    auto* a1 = dynamic_cast<CZlArc*>(e1);
    auto* a2 = dynamic_cast<CZlArc*>(e2);
    const tagDVT2D cc1 = c1 ? c1->vc : a1->vt[0], cc2 = c2 ? c2->vc : a2->vt[0];
    const double r1 = c1 ? c1->r : a1->r, r2 = c2 ? c2->r : a2->r;
    if (!sameCircle(cc1, r1, cc2, r2)) return nullptr;
    if (c1) return new CZlCirc(cc1, r1);
    if (c2) return new CZlCirc(cc2, r2);
    tagDVT2D f1, t1, f2, t2, from, to;
    ccwEndsJoin2(a1->vt, a1->dir, &f1, &t1);
    ccwEndsJoin2(a2->vt, a2->dir, &f2, &t2);
    const int u = spanUnion(cc1, f1, t1, f2, t2, &from, &to);
    if (u == 0) return nullptr;
    if (u == 2) return new CZlCirc(cc1, r1);
    auto* r = new CZlArc();
    _kVecCalcSetArc(&cc1, &from, &to, r1, a1->dir, r);
    return r;
}

CZlEnt* joinElliptic(CZlEnt* e1, CZlEnt* e2) {
    Conic k1, k2;
    if (!getConic(e1, k1) || !getConic(e2, k2) || !sameEllipseJoin2(k1, k2)) return nullptr;
    auto* o1 = dynamic_cast<CZlOval*>(e1);
    auto* o2 = dynamic_cast<CZlOval*>(e2);
    if (o1) return new CZlOval(o1->vc, o1->a, o1->b, o1->angle);
    if (o2) return new CZlOval(o2->vc, o2->a, o2->b, o2->angle);
    auto* a1 = dynamic_cast<CZlEarc*>(e1);
    auto* a2 = dynamic_cast<CZlEarc*>(e2);
    tagDVT2D f1, t1, f2, t2, from, to;
    ccwEndsJoin2(a1->vt, a1->dir, &f1, &t1);
    ccwEndsJoin2(a2->vt, a2->dir, &f2, &t2);
    const int u = spanUnion(a1->vt[0], f1, t1, f2, t2, &from, &to);
    if (u == 0) return nullptr;
    if (u == 2) return new CZlOval(a1->vt[0], a1->a, a1->b, a1->angle);
    auto* r = new CZlEarc();
    _kVecCalcSetEarc(&a1->vt[0], &from, &to, a1->a, a1->b, a1->angle, a1->dir, r);
    return r;
}

} // namespace

int ckJoin2Ent(CZlEnt* first, CZlEnt* second, CZlEnt** out) {
    if (!out) return 0;
    *out = nullptr;
    const int k1 = kindOf(first), k2 = kindOf(second);
    CZlEnt* r = nullptr;
    if (isLine(k1) && isLine(k2)) {
        auto* l1 = dynamic_cast<CZlLine*>(first);
        auto* l2 = dynamic_cast<CZlLine*>(second);
        if (l1 && l2) r = joinLines(*l1, *l2);
    } else if (isRound(k1) && isRound(k2)) {
        if ((dynamic_cast<CZlCirc*>(first) || dynamic_cast<CZlArc*>(first)) &&
            (dynamic_cast<CZlCirc*>(second) || dynamic_cast<CZlArc*>(second)))
            r = joinRound(first, second);
    } else if (isElliptic(k1) && isElliptic(k2)) {
        if ((dynamic_cast<CZlOval*>(first) || dynamic_cast<CZlEarc*>(first)) &&
            (dynamic_cast<CZlOval*>(second) || dynamic_cast<CZlEarc*>(second)))
            r = joinElliptic(first, second);
    }
    if (!r) return 0;
    *out = r;
    return 1;
}
