/*
 * Lays out an arc-length dimension from the centre P0 and the measured ends P1 and P2. ckChxEntPnt
 * drives the work: it picks a point of the dimension arc, has s_ckDimkBasePoint set P3 and P4 from
 * it, then ckCalDimkVts derives P5 to P10 from those ends, and the text comes last. The order
 * matters, since a failed base step must restore the points before anything is derived from them.
 */
#include "db/text/dimk.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/text/dim_env.h"
#include "db/text/dim_geo.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace dimgeo;

namespace {

CZlBase* dimkBase(CZlEntGrp* grp) {
    return grp ? grp->thisDbBase() : nullptr;
}

// The two crossings of the line through p along v with the circle about c of radius r; false
// when the line misses the circle or only touches it.
bool dimkCrossings(const tagDVT2D& p, const tagDVT2D& v, const tagDVT2D& c, double r, tagDVT2D* a, tagDVT2D* b) {
    const double vv = dot(v, v);
    if (vv <= 0.0) return false;
    // f is the foot of c on the line, and v may have any length. With p (0,3), v (2,0), c (0,0)
    // and r 5, f is (0,3), h2 is 16 and the crossings are (4,3) and (-4,3).
    const tagDVT2D f = add(p, mul(v, dot(sub(c, p), v) / vv));
    const double d2 = dot(sub(f, c), sub(f, c));
    const double h2 = r * r - d2;
    if (!(h2 > r * r * 1e-24)) return false;
    const tagDVT2D u = mul(v, std::sqrt(h2 / vv));
    *a = add(f, u);
    *b = sub(f, u);
    return true;
}

} // namespace

CZlDimk::CZlDimk() = default;
CZlDimk::CZlDimk(const CZlDimk& o) : CZlDima(o) {}

CZlDimk& CZlDimk::operator=(const CZlDimk& o) {
    CZlDima::operator=(o);
    return *this;
}

CZlDimk::~CZlDimk() = default;

int CZlDimk::ckType() {
    return 19;
}

CKObjZil* CZlDimk::ckDup(CZlEntGrp*) {
    return ckDupDim(*this);
}

// Both ends are found before either is written: a side whose parallel misses the circle
// leaves P3 and P4 as they were.
int CZlDimk::s_ckDimkBasePoint(int type, tagDVT2D* p, const tagDVT2D& r) {
    tagDVT2D keep[5];
    std::copy(p, p + 5, keep);
    const double b = dist(p[1], p[0]), c = dist(r, p[0]);
    // A parallel-type pick inside the measured arc slides the arc towards the pick at unchanged
    // radius. With centre (0,0), b 10 and r (6,0), the centre moves to (-4,0).
    if (type == 0 && c < b) {
        const tagDVT2D toCentre = dimUnit(sub(p[0], r));
        const tagDVT2D moved = add(r, mul(toCentre, b));
        const tagDVT2D shift = sub(moved, p[0]);
        p[1] = add(p[1], shift);
        p[2] = add(p[2], shift);
        p[0] = moved;
    }
    CZlDima::s_ckDimaBasePoint(p, r);
    int ok = 1;
    if (type != 1) {
        const double th = ccwAngle(p[0], p[1], p[2]);
        // P3 turned by half the sweep gives the bisector, to which both extension lines run
        // parallel.
        const tagDVT2D v = turnAbout(p[3], p[0], th / 2);
        const tagDVT2D dir = sub(v, p[0]);
        const double rad = dist(r, p[0]);
        tagDVT2D ends[2];
        for (int i = 0; i < 2 && ok; ++i) {
            const tagDVT2D pi = p[1 + i];
            tagDVT2D a, e;
            if (!dimkCrossings(pi, dir, p[0], rad, &a, &e)) {
                ok = 0;
                break;
            }
            // Up to half a turn the crossing on the outward side is wanted; beyond that, the one
            // nearest the measured end.
            const tagDVT2D to = th - std::numbers::pi > 1e-12 ? pi : add(pi, dir);
            ends[i] = dist(a, to) <= dist(e, to) ? a : e;
        }
        if (ok) {
            p[3] = ends[0];
            p[4] = ends[1];
        }
    }
    // The slid copy serves this calculation alone, so P0 to P2 go back even on success.
    std::copy(keep, keep + 3, p);
    if (!ok) {
        p[3] = keep[3];
        p[4] = keep[4];
    }
    return ok;
}

void CZlDimk::ckCalDimkVts(CZlEntGrp* grp, tagDVT2D* p) {
    const double s = dimenv::plotScale(dimkBase(grp));
    const double g = m_dima.dimDistance * s, o = m_dima.overshoot * s;
    const int lm = m_dimAttr.m_byLeaderMode;
    const tagDVT2D old9 = p[9];
    const double r = dist(p[3], p[1]);
    for (int i = 0; i < 2; ++i) {
        const tagDVT2D l = p[1 + i], a = p[3 + i];
        // A gap longer than the extension line shrinks the line's start onto the dimension arc.
        if (r < kDimTol || g < kDimTol) p[5 + i] = l;
        else if (g <= r) p[5 + i] = add(l, mul(sub(a, l), g / r));
        else p[5 + i] = a;
        if (o >= kDimTol) p[7 + i] = r < kDimTol ? l : add(a, mul(sub(a, l), o / r));
        else p[7 + i] = a;
    }
    double rho = 0.0;
    const tagDVT2D z = ckGetVtNtCent(&rho);
    if (rho < 1e-200) {
        p[9] = z;
    } else {
        const double a0 = std::atan2(p[3].y - z.y, p[3].x - z.x);
        double a1 = std::atan2(p[4].y - z.y, p[4].x - z.x);
        // Keeps the sweep counter-clockwise: 170 and -170 degrees become 170 and 190, so the
        // middle is 180 and not 0.
        if (a1 < a0) a1 += 2 * std::numbers::pi;
        if (a1 - a0 < 1e-6) p[9] = {z.x + rho, z.y};
        else p[9] = {z.x + rho * std::cos((a0 + a1) / 2), z.y + rho * std::sin((a0 + a1) / 2)};
    }
    // Modes 2 and 3 carry the leader's end along with the text point, which keeps the leader's
    // shape.
    if (lm == 2 || lm == 3) p[10] = add(p[10], sub(p[9], old9));
    else if (lm == 4 || lm == 5) p[10] = ckGetVtParlHP();
    else p[10] = p[9];
}

int CZlDimk::ckChxEntPnt(CZlEntGrp* grp, tagDVT2D* q, int keep, tagDVT2D* legs) {
    tagDVT2D* p = m_dima.pts;
    if (q && q != p) std::copy(q, q + 5, p);
    const int type = m_dimAttr.kmDimA_atype();
    const double b = dist(p[1], p[0]);
    tagDVT2D entry[_CZlDima::kPtCn];
    std::copy(p, p + _CZlDima::kPtCn, entry);
    int ok = 1;
    if (ckType() == 19 && dist(p[9], p[0]) < b && keep) {
        ok = s_ckDimkBasePoint(type, p, p[9]);
        // Cleared so that the next block does not replace the ends just found.
        keep = 0;
    }
    if (keep) {
        const tagDVT2D d = sub(p[3], p[0]);
        const tagDVT2D m = sub(mid(p[3], p[4]), p[0]);
        // Opposite ends put the chord's middle on the centre, so P3's radius turned by 90 degrees
        // supplies the direction.
        const tagDVT2D r = len(m) < kDimTol ? add(p[0], {-d.y, d.x}) : add(p[0], mul(m, len(d) / len(m)));
        ok = s_ckDimkBasePoint(type, p, r);
    }
    // No dimension arc for that pick: nothing moves.
    if (!ok) {
        std::copy(entry, entry + _CZlDima::kPtCn, p);
        return 0;
    }
    ckCalDimkVts(grp, p);
    ckMakeDimText(grp);
    if (type == 1) return CZlDima::ckChxEntPnt(grp, q, keep, legs);
    return 1;
}
