// Chamfer and fillet cuts.

#include "db/geom/chamfer_fillet.h"

#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/core/line.h"
#include "db/geom/construct_util.h"
#include "db/geom/distance.h"
#include "db/geom/line_cross.h"
#include "db/geom/polygon.h"
#include "db/geom/projection.h"
#include "db/geom/tangent_circ.h"
#include "db/geom/vec_algebra.h"
#include "db/geom/vec_calc.h"
#include "db/geom/vec_calc_ent.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

using namespace construct;

namespace {

// Cuts the corner between two curves with a straight chamfer or a tangent arc. Both entry points
// find the corner or fillet centre first, then a cut point on each curve, then move one end of
// each output curve to its point. The output curves are read as well as written, so the caller
// must fill them with the curves to trim before the call. The picked points choose among several
// crossings and decide which side of the corner is cut. Both entry points return 1 on success and
// 0 when no cut fits.
constexpr double kMaxLen = 1e15;
constexpr double kTiny = 1e-6;
constexpr double kPi = std::numbers::pi;

tagDVT2D unit(const tagDVT2D& v) {
    return _kVecCalcUnitVec(&v);
}

// The second chamfer point by the chamfer angle a from C1 to the line L2.
bool angleChamferPoint(const CZlLine& L1, const CZlLine& L2, const tagDVT2D& C1, const tagDVT2D& X, double a,
                       tagDVT2D* C2) {
    // Rays leave C1 at a to either side of L1's direction, and their crossings with L2 are the
    // candidates. The angle at C1 is tested in both orders of p and X, so a corner turning either
    // way is accepted.
    const tagDVT2D d = unit(sub(L1.vt[1], L1.vt[0]));
    std::vector<tagDVT2D> cand;
    auto tryDir = [&](const tagDVT2D& base) {
        for (double s : {a, -a}) {
            const tagDVT2D dir = _kVecCalcRotVec(s, &base);
            const tagDVT2D ln[2] = {C1, add(C1, dir)};
            tagDVT2D p;
            if (!_kGetCrossVtP2LnLn(&p, ln, L2.vt, 0)) continue;
            if (std::fabs(_kVecCalcAngle3P(&C1, &p, &X) - a) < kTiny ||
                std::fabs(_kVecCalcAngle3P(&C1, &X, &p) - a) < kTiny)
                cand.push_back(p);
        }
    };
    tryDir(d);
    // The reversed direction is tried only when fewer than two crossings passed. Earlier
    // candidates stay in the list, so it can end with three; any count other than two takes the
    // last one.
    if (cand.size() < 2) tryDir({-d.x, -d.y});
    if (cand.empty()) return false;
    if (cand.size() != 2) {
        *C2 = cand.back();
        return true;
    }
    // F is the end of L2 farther from the corner. A candidate qualifies when F is seen from it in
    // the same direction as from X. With X at 0 and F at 10, candidates at 4 and -3 both qualify
    // and the one nearer F, 4, is taken; one at 12 looks back at F and does not.
    const tagDVT2D F = dist(L2.vt[1], X) > dist(L2.vt[0], X) ? L2.vt[1] : L2.vt[0];
    const tagDVT2D D = unit(sub(F, X));
    bool q[2];
    for (int i = 0; i < 2; ++i) {
        const tagDVT2D u = unit(sub(F, cand[i]));
        q[i] = std::fabs(u.x - D.x) < kTiny && std::fabs(u.y - D.y) < kTiny;
    }
    if (q[0] && q[1])
        *C2 = cand[kGetNearVtOfPoly2D(F, 2, cand.data(), nullptr)];
    else if (q[0] || q[1])
        *C2 = cand[q[0] ? 0 : 1];
    else
        *C2 = cand[1];
    return true;
}

// Trims one line of the chamfer to C (or, for a plain corner, to X); false when the length
// does not fit the line.
bool chamferTrim(CZlLine* out, const tagDVT2D& X, const tagDVT2D& C, const tagDVT2D& Q, double len, double len1) {
    // These are references into out, so assigning s or e trims the line itself. A length equal to
    // the line is still accepted and leaves a line of zero length.
    tagDVT2D& s = out->vt[0];
    tagDVT2D& e = out->vt[1];
    const double lineLen = dist(s, e);
    if (kVecCalcCheckEquPnt(&X, &s)) {
        if (len > lineLen) return false;
        s = C;
        return true;
    }
    if (kVecCalcCheckEquPnt(&X, &e)) {
        if (len > lineLen) return false;
        e = C;
        return true;
    }
    if (len1 == 0) {
        // A positive dot product puts both ends on the same side of X, so the crossing lies off
        // the segment and the nearer end is extended to it: ends at 3 and 8 with X at 0 give 0 to
        // 8.
        const bool outside = dot(sub(s, X), sub(e, X)) > kTiny;
        const tagDVT2D& ref = outside ? X : Q;
        if (dist(s, ref) < dist(e, ref))
            s = X;
        else
            e = X;
        return true;
    }
    // When X to C runs the same way as end to start, the start side is kept. With s at 0, e at 10,
    // X at 6 and C at 4, the end moves to 4 and 0 to 4 remains.
    if (std::fabs(_kVecCalcAngle2P(&X, &C) - _kVecCalcAngle2P(&e, &s)) < kTiny) {
        if (len > dist(X, s)) return false;
        e = C;
    } else {
        if (len > dist(X, e)) return false;
        s = C;
    }
    return true;
}

} // namespace

// With mode 0, len1 and len2 are distances from the corner along each line; otherwise len2 is the
// chamfer angle in radians, measured at the first cut point. The flags describe the two ends of
// the first line, 1 meaning that end did not move, so L1 and out1 must be separate objects.
int kCalcCutElst(double len1, double len2, int mode, CZlLine* L1, CZlLine* L2, tagDVT2D* P1, tagDVT2D* P2,
                 CZlLine* out1, CZlLine* out2, CZlLine* outC, int* flags) {
    if (!L1 || !L2 || !P1 || !P2 || !out1 || !out2 || !outC) return 0;
    // Written as a negated range so that NaN is refused too.
    if (!(len1 >= 0 && len1 <= kMaxLen)) return 0;
    if (mode == 0 && len2 == -1) len2 = len1;
    if (!(len2 >= 0 && len2 <= kMaxLen)) return 0;
    tagDVT2D Q1 = *P1, Q2 = *P2;
    L1->ckGetNearPrjVt(P1, &Q1);
    L2->ckGetNearPrjVt(P2, &Q2);
    // A shared corner picked at one point: each line keeps its far end.
    for (int i = 0; i < 2; ++i) {
        int j = -1;
        for (int k = 0; k < 2 && j < 0; ++k)
            if (kVecCalcCheckEquPnt(&L1->vt[i], &L2->vt[k])) j = k;
        if (j < 0) continue;
        if (kVecCalcCheckEquPnt(&Q1, &Q2)) {
            Q1 = L1->vt[1 - i];
            Q2 = L2->vt[1 - j];
        }
        break;
    }
    tagDVT2D X;
    if (!kVecCalcCross2Lin(L1->vt, L2->vt, &X)) return 0;
    {
        // Parallel lines that continue each other meet at an end, not at a crossing.
        const tagDVT2D d1 = sub(L1->vt[1], L1->vt[0]), d2 = sub(L2->vt[1], L2->vt[0]);
        // Only an exactly zero cross product is refused here; nearly parallel lines go on with
        // whatever crossing was found.
        if (std::fabs(cross(d1, d2)) == 0.0) return 0;
    }
    outC->vt[0] = outC->vt[1] = {0, 0};
    tagDVT2D F1, F2;
    _kVecCalcPerLin(&L1->vt[0], &L1->vt[1], &Q1, &F1);
    // The foot of the pick gives the direction to walk from the corner: X at (0, 0), a foot at (7,
    // 0) and len1 of 2 put C1 at (2, 0).
    const tagDVT2D C1 = addMul(X, len1, unit(sub(F1, X)));
    tagDVT2D C2;
    if (mode == 0) {
        _kVecCalcPerLin(&L2->vt[0], &L2->vt[1], &Q2, &F2);
        C2 = addMul(X, len2, unit(sub(F2, X)));
    } else {
        if (!angleChamferPoint(*L1, *L2, C1, X, len2, &C2)) return 0;
        // From here len2 is a distance, as chamferTrim compares it with the length available on
        // the line.
        len2 = dist(C2, X);
    }
    // Trimming works on copies, so out1 and out2 stay as they were if either line is too short.
    // outC has already been zeroed by then.
    CZlLine w1 = *out1, w2 = *out2;
    if (!chamferTrim(&w1, X, C1, Q1, len1, len1) || !chamferTrim(&w2, X, C2, Q2, len2, len1)) return 0;
    out1->vt[0] = w1.vt[0];
    out1->vt[1] = w1.vt[1];
    out2->vt[0] = w2.vt[0];
    out2->vt[1] = w2.vt[1];
    outC->vt[0] = C1;
    outC->vt[1] = C2;
    if (flags) {
        flags[0] = equ(out1->vt[0], L1->vt[0], kTiny) ? 1 : 0;
        flags[1] = equ(out1->vt[1], L1->vt[1], kTiny) ? 1 : 0;
    }
    return 1;
}

namespace {

// The bands of a fillet of radius r among coordinates up to mag: stated for fillets of 1 mm and
// more, shrunk with smaller ones (lengths with r, products of two lengths with r^2), and kept
// above the rounding of the coordinates.
struct FilletBands {
    double len;  // lengths (kTiny at 1 mm)
    double area; // products of two lengths (kTiny at 1 mm)
    double fine; // products of two lengths (1e-10 at 1 mm)

    FilletBands(double r, double mag)
        : len(geomband::lengthAt(kTiny, r, mag)),
          area(std::max(geomband::area(kTiny, r), geomband::roundingSq(r, mag))),
          fine(std::max(geomband::area(1e-10, r), geomband::roundingSq(r, mag))) {}
};

// Clears each component on its own, which lets trimLine compare with exact zero afterwards.
tagDVT2D zeroSmall(tagDVT2D v, double tol) {
    if (std::fabs(v.x) < tol) v.x = 0;
    if (std::fabs(v.y) < tol) v.y = 0;
    return v;
}

// Trims a line output to the fillet at its tangent point T[k]; the trim flag into *flag.
bool trimLine(const CZlLine& src, CZlLine* out, int k, const tagDVT2D& c, const tagDVT2D* T, const FilletBands& b,
              int* flag) {
    const tagDVT2D Tk = T[k];
    const tagDVT2D radial = sub(Tk, c);
    // T[0] to T[1] is the counter-clockwise sweep of the fillet, so turning the radius back at
    // T[0] and forward at T[1] makes t point away from the arc at both. An end with a positive
    // product lies on the side to keep, one with a negative product on the corner side.
    const tagDVT2D t = zeroSmall(_kVecCalcRotVec(k == 0 ? -kPi / 2 : kPi / 2, &radial), b.len);
    double sc[2] = {0, 0};
    for (int j = 0; j < 2; ++j) {
        const tagDVT2D& ej = src.vt[j];
        const tagDVT2D& other = src.vt[1 - j];
        const tagDVT2D v = zeroSmall(sub(ej, Tk), b.len);
        if (v.x != 0 || v.y != 0) {
            sc[j] = dot(v, t);
            continue;
        }
        // The end lies at T: judge by where the other end lies against the fillet's corner box.
        const tagDVT2D K = sub(add(T[0], T[1]), c);
        const tagDVT2D box[5] = {c, T[0], K, T[1], c};
        const tagDVT2D u1 = unit(sub(ej, other)), u2 = unit(sub(ej, K));
        // Zero marks a line with nothing left beyond the fillet: its other end is inside the box
        // or on the corner side of T.
        if (_kIsVtInsidePolygon(5, box, &other) || kVecCalcCheckEquPnt(&u1, &u2)) {
            sc[j] = 0;
            continue;
        }
        double best = 2 * dist(src.vt[0], src.vt[1]);
        tagDVT2D win = Tk;
        bool have = false;
        for (int side = 0; side < 4; ++side) {
            tagDVT2D f;
            _kGetPrjVt_Line(&other, &box[side], &box[side + 1], &f, nullptr);
            const double d = dist(f, Tk);
            if (d < best) {
                best = d;
                win = f;
                have = true;
            }
        }
        // Marking this end -1 lets the other end be the one that stays, so a line that already
        // stops at T keeps its extent.
        sc[j] = have && dist(win, Tk) < b.len ? -1.0 : 0.0;
    }
    for (int j = 0; j < 2; ++j)
        if (sc[j] == 0) {
            // The line collapses to a point, which still counts as success.
            out->vt[0] = out->vt[1] = src.vt[j];
            if (flag) *flag = equ(out->vt[0], src.vt[0], b.len) ? 1 : 0;
            return true;
        }
    if (sc[0] < b.area && sc[1] < b.area) return false;
    // Index of the source end that survives; the other is replaced by T. With c at (0, 0), T[0] at
    // (1, 0) and ends (1, -5) and (1, 1), the products are 5 and -1, so end 0 stays and the line
    // covers (1, -5) to (1, 0). When both are positive the line stops short of T, and the farther
    // end stays so that the gap is closed.
    int stay = -1; // -1: unchanged
    if (std::fabs(sc[0]) < b.fine)
        stay = sc[1] < 0 ? -1 : 1;
    else if (std::fabs(sc[1]) < b.fine)
        stay = sc[0] < 0 ? -1 : 0;
    else if (sc[0] > 0 && sc[1] > 0)
        stay = sc[0] > sc[1] ? 0 : 1;
    else if (sc[0] > 0 && sc[1] < 0)
        stay = 0;
    else if (sc[0] < 0 && sc[1] > 0)
        stay = 1;
    else
        return false;
    if (stay >= 0) {
        tagDVT2D a = Tk, e = src.vt[stay];
        auto pos = [](double v) { return v > 0; };
        // Compares the signs of each axis with the source line and swaps the ends if needed, so
        // the trimmed line keeps its original direction.
        const bool flipX = pos(e.x - a.x) != pos(src.vt[1].x - src.vt[0].x);
        const bool flipY = pos(e.y - a.y) != pos(src.vt[1].y - src.vt[0].y);
        if (flipX || flipY) std::swap(a, e);
        out->vt[0] = a;
        out->vt[1] = e;
    }
    if (flag) *flag = equ(out->vt[0], src.vt[0], b.len) ? 1 : 0;
    return true;
}

// Trims an arc output to the tangent points on its circle.
bool trimArc(CZlArc* out, const tagDVT2D& c, const tagDVT2D* T, const FilletBands& b) {
    // q is 1 when the fillet centre lies outside the arc's circle or on it. Outside, a
    // counter-clockwise arc leaves the fillet at T[0], so T[0] becomes its first point; a centre
    // inside or the other direction swaps the roles, and both together cancel out.
    const int q = dist(c, out->vt[0]) >= out->r ? 1 : 0;
    tagDVT2D term[2] = {out->vt[1], out->vt[2]};
    const bool ccw = out->dir == 1;
    for (int l = 0; l < 2; ++l) {
        if (std::fabs(dist(T[l], out->vt[0]) - out->r) >= b.len) continue;
        const int which = ((ccw && q == 0) || (!ccw && q == 1)) ? 1 - l : l;
        term[which] = T[l];
    }
    // Equal end points would no longer describe a trimmed arc. Nothing has been written to out
    // yet.
    if (equ(term[0], term[1], b.len)) return false;
    out->vt[1] = term[0];
    out->vt[2] = term[1];
    return true;
}

// Centre and radius of a circle or arc.
bool roundOf(CZlEnt* e, tagDVT2D& c, double& r) {
    if (auto* ci = dynamic_cast<CZlCirc*>(e)) {
        c = ci->vc;
        r = ci->r;
        // A CZlCirc of another kind is refused, although c and r have already been set.
        return kindOf(e) == 3;
    }
    if (auto* a = dynamic_cast<CZlArc*>(e)) {
        c = a->vt[0];
        r = a->r;
        return true;
    }
    return false;
}

// The corner where the two curves meet, nearest to the picks.
bool cornerOf(CZlEnt* e1, CZlEnt* e2, const tagDVT2D& p1, tagDVT2D* out) {
    auto* l1 = dynamic_cast<CZlLine*>(e1);
    auto* l2 = dynamic_cast<CZlLine*>(e2);
    tagDVT2D c1, c2;
    double r1 = 0, r2 = 0;
    const bool o1 = roundOf(e1, c1, r1), o2 = roundOf(e2, c2, r2);
    *out = p1;
    if (l1 && l2) return kVecCalcCross2Lin(l1->vt, l2->vt, out) != 0;
    if ((l1 && o2) || (o1 && l2)) {
        // Only centre and radius are filled, so the arc's end points play no part in what is
        // passed on.
        tagZlARC a{};
        a.vt[0] = l1 ? c2 : c1;
        a.r = l1 ? r2 : r1;
        return kVecCalcCrossLC1Pnt(l1 ? l1 : l2, &a, out) != 0;
    }
    if (o1 && o2) return kVecCalcCCPnt(&c1, r1, &c2, r2, out) != 0;
    return false;
}

// The tangent point of the output curve with the fillet circle nearest to *T on entry.
bool tangentPoint(CZlEnt* out, const tagDVT2D& c, double r, tagDVT2D* T) {
    if (auto* l = dynamic_cast<CZlLine*>(out)) {
        tagZlARC a{};
        a.vt[0] = c;
        a.r = r;
        if (r == 0) {
            // The fillet circle of a corner is its point.
            *T = c;
            return true;
        }
        return kVecCalcCrossLC1Pnt(l, &a, T) != 0;
    }
    tagDVT2D cc;
    double rr = 0;
    if (!roundOf(out, cc, rr)) return false;
    if (r == 0) {
        *T = c;
        return true;
    }
    return kVecCalcCCPnt(&cc, rr, &c, r, T) != 0;
}

} // namespace

// A radius of 0 joins the curves at their corner and writes neither outArc nor flags. For larger
// radii the outputs change step by step, so a return of 0 can leave outArc or the first curve
// already modified. Each flag belongs to one curve: 1 if a line kept its start, 0 if not, and -1
// for a curve that is not a line.
int kCalcFiletElst(double r, CZlEnt* E1, CZlEnt* E2, tagDVT2D* P1, tagDVT2D* P2, CZlEnt* out1, CZlEnt* out2,
                   CZlArc* outArc, int* flags) {
    if (!E1 || !E2 || !P1 || !P2 || !out1 || !out2 || !(r >= 0)) return 0;
    tagDVT2D c;
    if (r > 0) {
        tagDVT2D work[2];
        if (!_kCalcTangentCircR2T(r, P1, P2, E1, E2, work, &c)) return 0;
    } else if (!cornerOf(E1, E2, *P1, &c)) {
        return 0;
    }
    const FilletBands bands(r, std::max({geomband::magnitude(c), geomband::magnitude(*P1), geomband::magnitude(*P2)}));
    CZlEnt* src[2] = {E1, E2};
    for (CZlEnt* e : src) {
        tagDVT2D ec;
        double er = 0;
        const double same = geomband::lengthAt(1e-5, r, geomband::magnitude(c));
        // A tangent circle with the same centre and radius as an input curve is that curve itself,
        // so there is no fillet to draw.
        if (roundOf(e, ec, er) && equ(ec, c, same) && std::fabs(er - r) <= same) return 0;
    }
    if (r > 0 && outArc) {
        outArc->vt[0] = c;
        outArc->vt[1] = outArc->vt[2] = {c.x + r, c.y};
        outArc->r = r;
        outArc->dir = 1;
    }
    CZlEnt* outs[2] = {out1, out2};
    const tagDVT2D* picks[2] = {P1, P2};
    // Each entry starts as the pick, which tangentPoint uses to choose between crossings.
    tagDVT2D T[2] = {*P1, *P2};
    for (int i = 0; i < 2; ++i)
        if (!tangentPoint(outs[i], c, r, &T[i])) return 0;
    if (r == 0) {
        for (int i = 0; i < 2; ++i) {
            tagDVT2D* s = nullptr;
            tagDVT2D* e = nullptr;
            if (auto* l = dynamic_cast<CZlLine*>(outs[i])) {
                s = &l->vt[0];
                e = &l->vt[1];
            } else if (auto* a = dynamic_cast<CZlArc*>(outs[i]); a && kindOf(outs[i]) == 4) {
                s = &a->vt[1];
                e = &a->vt[2];
            }
            if (!s) continue;
            // The end nearer the pick moves to the corner, and a tie moves the second one. Full
            // circles have no ends and are skipped above.
            if (dist(*e, *picks[i]) <= dist(*s, *picks[i]))
                *e = c;
            else
                *s = c;
        }
        return 1;
    }
    if (dist(T[0], T[1]) < bands.len) return 0;
    if (std::fabs(dist(T[0], c) - r) >= bands.len) return 0;
    const double w = _kVecCalcAngle3P(&c, &T[0], &T[1]);
    // At exactly half a turn neither sweep is the shorter one, so there is no inner side to
    // choose.
    if (w == kPi) return 0;
    int idx[2] = {0, 1};
    // Swapping makes the counter-clockwise sweep from T[0] to T[1] less than half a turn, as
    // trimLine, trimArc and the arc's direction of 1 expect. For points at 90 and 0 degrees w is
    // 270 degrees, so they become 0 and 90; idx then sends the first curve to T[1].
    if (w > kPi) {
        std::swap(T[0], T[1]);
        idx[0] = 1;
        idx[1] = 0;
    }
    int fl[2] = {-1, -1};
    for (int i = 0; i < 2; ++i) {
        if (auto* l = dynamic_cast<CZlLine*>(outs[i])) {
            auto* sl = dynamic_cast<CZlLine*>(src[i]);
            if (!sl || !trimLine(*sl, l, idx[i], c, T, bands, &fl[i])) return 0;
        } else if (auto* a = dynamic_cast<CZlArc*>(outs[i]); a && kindOf(outs[i]) == 4) {
            if (!trimArc(a, c, T, bands)) return 0;
        }
    }
    if (flags) {
        flags[0] = fl[0];
        flags[1] = fl[1];
    }
    if (outArc) {
        outArc->vt[1] = T[0];
        outArc->vt[2] = T[1];
    }
    return 1;
}
