// Crossings of curves found through the sweep of span extents, each pair of spans started
// from the part of one that can meet the other, against every pair of spans searched whole:
// the same records in the same order at every scale, near touching and near coincidence.

#include "db/geom/crs.h"
#include "db/geom/nurbs_solve.h"
#include "nurbs_support.h"

#include <cfloat>

namespace {

using namespace nurbstest;
using nurbssolve::Pairing;

// The band within which a crossing lies on both curves (size and largest coordinate).
double pairingBand(double size, double mag) {
    return std::max(1e-9 * std::min(size, 1.0), 16 * DBL_EPSILON * (mag + size));
}

// Both arrays hold the same records in the same order: spans equal, points within tol,
// parameters within tolT.
void expectSamePairing(const _CZlCrsAr& got, const _CZlCrsAr& ref, double tol, double tolT, const std::string& what) {
    ASSERT_EQ(got.GetSize(), ref.GetSize()) << what;
    for (int i = 0; i < got.GetSize(); ++i) {
        EXPECT_EQ(got[i].span1, ref[i].span1) << what << " record " << i;
        EXPECT_EQ(got[i].span2, ref[i].span2) << what << " record " << i;
        EXPECT_LE(dist(P(got[i].x, got[i].y), P(ref[i].x, ref[i].y)), tol) << what << " record " << i;
        EXPECT_LE(std::fabs(got[i].t1 - ref[i].t1), tolT) << what << " record " << i;
        EXPECT_LE(std::fabs(got[i].t2 - ref[i].t2), tolT) << what << " record " << i;
    }
}

struct PairingCount {
    int records = 0;
};

void comparePairingCurves(const _CZlNurbs& a, const _CZlNurbs& b, double tol, double tolT, const std::string& what,
                   PairingCount& n) {
    _CZlCrsAr sweep, every;
    nurbssolve::crossCurves(a, b, sweep, Pairing::Sweep);
    nurbssolve::crossCurves(a, b, every, Pairing::Every);
    expectSamePairing(sweep, every, tol, tolT, what);
    n.records += every.GetSize();
}

void comparePairingSelf(const _CZlNurbs& c, double tol, double tolT, const std::string& what, PairingCount& n) {
    _CZlCrsAr sweep, every;
    nurbssolve::crossSelf(c, sweep, Pairing::Sweep);
    nurbssolve::crossSelf(c, every, Pairing::Every);
    expectSamePairing(sweep, every, tol, tolT, what);
    n.records += every.GetSize();
}

std::string pairingLabel(double s, double off, int trial) {
    return "size " + std::to_string(s) + " offset " + std::to_string(off) + " trial " + std::to_string(trial);
}

// A clamped cubic whose control points alternate about y = 0: one crossing of y = 0 a span.
void pairingComb(_CZlNurbs& c, int spans, double pitch, double height, tagDVT2D at) {
    std::vector<tagDVT2D> pts;
    for (int i = 0; i < spans + 3; ++i) pts.push_back({at.x + pitch * i, at.y + (i % 2 ? height : -height)});
    std::vector<double> inner;
    for (int i = 1; i < spans; ++i) inner.push_back(double(i));
    setCurve(c, 3, pts, {}, clamped(3, inner, 0.0, double(spans)));
}

constexpr double kPairingScales[] = {1e-3, 1.0, 1e3, 1e5, 1e7};

TEST(NurbsPairing, RandomCurvesAndSelfCrossingsMatchEveryPair) {
    std::mt19937 rng(2024);
    PairingCount n;
    for (double s : kPairingScales) {
        for (double off : {0.0, 1e7}) {
            const double tol = 8 * pairingBand(s, off + s);
            // Parameters (knots within [0, 1]) are as sharp as the points along curves of this size.
            const double tolT = std::max(1e-9, 64 * tol / s);
            for (int trial = 0; trial < 12; ++trial) {
                _CZlNurbs a, b;
                randomCurve(rng, a, s, P(off, off), trial % 2 == 0);
                randomCurve(rng, b, s, P(off + 0.05 * s, off - 0.05 * s), trial % 3 == 0);
                comparePairingCurves(a, b, tol, tolT, pairingLabel(s, off, trial), n);
                comparePairingSelf(a, tol, tolT, pairingLabel(s, off, trial) + " self", n);
            }
        }
    }
    EXPECT_GT(n.records, 300);
}

// Curves that touch or nearly do: a circle against its copy moved to touch it from outside
// by a gap of a few parts of its size, a curve against itself moved along y by a small part
// of its size, and combs against a flat curve laid along their teeth.
TEST(NurbsPairing, NearTouchingAndNearCoincidentCurvesMatchEveryPair) {
    std::mt19937 rng(7);
    PairingCount n;
    for (double s : kPairingScales) {
        const double on = pairingBand(s, 3 * s);
        // Contacts may be found anywhere along the stretch where the curves stay within the band.
        const double loose = 4 * std::sqrt(on * s) + on;
        for (double gap : {0.0, 1e-13, -1e-13, 1e-10, -1e-10, 1e-7, -1e-7}) {
            _CZlNurbs c, d;
            circleCurve(c, P(0, 0), s);
            circleCurve(d, P(2 * s * (1 + gap), 0), s);
            comparePairingCurves(c, d, loose, 1e-3, "circles " + std::to_string(s) + " gap " + std::to_string(gap), n);
        }
        for (double shift : {1e-12, 1e-9, 1e-6, 1e-3}) {
            for (int trial = 0; trial < 4; ++trial) {
                _CZlNurbs a, b;
                randomCurve(rng, a, s, P(s, 0), trial % 2 == 0, 2);
                a._ckCopy_Nurbs(b);
                b.ckMove(0.0, shift * s);
                comparePairingCurves(a, b, loose, 1e-3, "shifted " + std::to_string(shift) + " " + pairingLabel(s, 0, trial), n);
            }
        }
        _CZlNurbs teeth, flat, folded;
        pairingComb(teeth, 64, s / 64, s / 8, P(0, 0));
        setCurve(flat, 3, {P(-s / 32, 0), P(s / 3, s * 1e-3), P(2 * s / 3, -s * 1e-3), P(s + s / 32, 0)}, {},
                 clamped(3, {}));
        comparePairingCurves(teeth, flat, 8 * on, 1e-9, "comb " + std::to_string(s), n);
        comparePairingCurves(flat, teeth, 8 * on, 1e-9, "comb reversed " + std::to_string(s), n);
        // The comb folded back over itself crosses itself once a tooth.
        std::vector<tagDVT2D> pts;
        for (int i = 0; i < 35; ++i) pts.push_back({s * i / 32, s * (i % 2 ? 0.1 : -0.1)});
        for (int i = 34; i >= 0; --i) pts.push_back({s * (i + 0.5) / 32, s * (i % 2 ? -0.08 : 0.08)});
        std::vector<double> inner;
        for (int i = 1; i < int(pts.size()) - 3; ++i) inner.push_back(double(i));
        setCurve(folded, 3, pts, {}, clamped(3, inner, 0.0, double(pts.size() - 3)));
        comparePairingSelf(folded, 8 * on, 1e-9, "folded comb " + std::to_string(s), n);
    }
    EXPECT_GT(n.records, 300);
}

} // namespace
