// Area, centroid and second moments of the region enclosed by the closed chains of a
// composite curve: horizontal belts between consecutive key heights, each integrated between
// its left and right boundaries, with the bulge of curved pieces added against their chords.
// The records of one computation are gathered in a collector that the caller owns.

#include "db/core/sub_ent.h"
#include "db/core/sub_nurbs.h"
#include "db/geom/area_moment.h"
#include "db/geom/geom_band.h"
#include "db/geom/mvar.h"
#include "db/geom/nurbs_integral.h"
#include "db/geom/ptrk_grp.h"
#include "db/geom/reg2d.h"
#include "db/geom/scan_crs.h"
#include "db/geom/scan_table.h"
#include "db/geom/sub_grp.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr double kAreaTolr = 1e-6;

// Sets the arc-crossing fallback for the scope and restores what was there on every exit.
class MustHasCrossScope {
public:
    MustHasCrossScope() : m_saved(_CKMVar::sm_bMustHasCrossP) { _CKMVar::sm_bMustHasCrossP = 1; }
    ~MustHasCrossScope() { _CKMVar::sm_bMustHasCrossP = m_saved; }
    MustHasCrossScope(const MustHasCrossScope&) = delete;
    MustHasCrossScope& operator=(const MustHasCrossScope&) = delete;

private:
    int m_saved;
};

void zeroOut(double& o1, double& o2, double& o3, double& o4) { o1 = o2 = o3 = o4 = 0.0; }

// 1 when the region of the chains lies to the left of the polyline (as it runs), else -1: a
// point just left of the middle of its longest segment is tested.
double nurbsRegionSide(const CZlSubGrp& g, const std::vector<int32_t>& counts, const std::vector<tagDVT2D>& poly) {
    std::size_t best = 0;
    double len2 = -1.0;
    for (std::size_t j = 0; j + 1 < poly.size(); ++j) {
        const double dx = poly[j + 1].x - poly[j].x, dy = poly[j + 1].y - poly[j].y;
        if (dx * dx + dy * dy > len2) {
            len2 = dx * dx + dy * dy;
            best = j;
        }
    }
    const tagDVT2D& a = poly[best];
    const tagDVT2D& b = poly[best + 1];
    const double len = std::sqrt(len2);
    if (!(len > 0.0)) return 1.0;
    const double h = std::max(1e-4 * len, 64 * geomband::rounding(geomband::magnitude(a) + len));
    const tagDVT2D pt{(a.x + b.x) / 2 - h * (b.y - a.y) / len, (a.y + b.y) / 2 + h * (b.x - a.x) / len};
    return g._ckIsInSide(pt, int(counts.size()), counts.data(), 0.0) ? 1.0 : -1.0;
}

} // namespace

double CZlSubGrp::_ckCalAreaBelt(double yLow, double yHigh, int n, const tagDVT2DMNK* crs, double& o1, double& o2,
                                 double& o3, double& o4, std::vector<tyAREAMOM>& coll) const {
    zeroOut(o1, o2, o3, o4);
    MustHasCrossScope scope;
    double area = 0.0;
    bool failed = false;
    // The belt points of a crossing: on its piece at yLow and yHigh, or the vertical at its x
    // for a gap between pieces. A piece that does not reach both levels fails the belt.
    auto beltOf = [&](const tagDVT2DMNK& c, tagDVT2D* pts) -> CZlSubEnt* {
        pts[0] = {c.x, yLow};
        pts[1] = {c.x, yHigh};
        if (c.k < 0) return nullptr;
        CZlSubEnt* p = c.k < ckGetCn() ? ckGetObj(c.k) : nullptr;
        if (!p || !p->_ckCalBeltVts(yLow, yHigh, short(c.n), pts)) failed = true;
        return p;
    };
    auto bulge = [&](CZlSubEnt* p, const tagDVT2DMNK& c, const tagDVT2D* pts, bool left) {
        if (!p || p->ckType() == 257) return;
        const double mean = (pts[0].x + pts[1].x) / 2;
        const double sign = left ? (mean < c.x ? -1.0 : 1.0) : (mean > c.x ? -1.0 : 1.0);
        tyAREAMOM recs[4];
        std::memset(recs, 0, sizeof recs);
        const int m = p->_ckCalAreaBeltBound(short(-c.n), pts, kAreaTolr, recs);
        for (int i = 0; i < m && i < 4; ++i) {
            tyAREAMOM r = recs[i];
            r.dA *= sign;
            r.dSy *= sign;
            r.dSx *= sign;
            r.dIy *= sign;
            r.dIx *= sign;
            coll.push_back(r);
            area += r.dA;
        }
    };
    for (int k = 0; k + 1 < n; k += 2) {
        const tagDVT2DMNK& L = crs[k];
        const tagDVT2DMNK& R = crs[k + 1];
        tagDVT2D lp[2], rp[2];
        CZlSubEnt* lpc = beltOf(L, lp);
        CZlSubEnt* rpc = beltOf(R, rp);
        if (failed) return std::numeric_limits<double>::quiet_NaN();
        tyAREAMOM rec;
        if (_kCalcAreaBelt2(&rec, kAreaTolr, &lp[0], &lp[1], &rp[0], &rp[1])) {
            coll.push_back(rec);
            area += rec.dA;
        }
        bulge(lpc, L, lp, true);
        bulge(rpc, R, rp, false);
    }
    return area;
}

double CZlSubGrp::_ckCalArea(int nChains, const int32_t* counts, double& o1, double& o2, double& o3, double& o4,
                             CKDReg2D* reg, std::vector<tyAREAMOM>& coll) {
    zeroOut(o1, o2, o3, o4);
    _CKdyAr table;
    CKDReg2D ext;
    _ckGet_CKdyTblYs(nChains, counts, table, &ext);
    if (reg) *reg = ext;
    table.ckSort();
    // Belts thinner than 1e-6 are skipped; for regions under 1 mm the limit shrinks with them.
    const double thin = geomband::length(kAreaTolr, std::max(ext.vmax.x - ext.vmin.x, ext.vmax.y - ext.vmin.y));
    _CKyAr keys;
    _ckGet_CKyTbls(keys, 0);
    keys.ckSort();
    // About one belt per key, with a strip and two bounds per pair of crossings.
    coll.reserve(coll.size() + std::size_t(keys.GetSize()) * 4);
    const std::size_t collBefore = coll.size();
    double area = 0.0;
    int low = 0, high = 0;
    CKVt2DMNKAr xs;
    double d1, d2, d3, d4;
    for (int i = 0; i + 1 < keys.GetSize(); ++i) {
        const double yHigh = keys[i].m_dY, yLow = keys[i + 1].m_dY;
        if (yHigh - yLow < thin) continue;
        const double yMid = (yHigh + yLow) / 2;
        if (!_CKdyTbl::s_ckSortGetCrossIndex01(yMid, table.GetSize(), table.GetData(), low, high)) break;
        if (high <= low) continue;
        _ckExCalCrossVt(high - low, table.GetData() + low, nChains, counts, yMid, xs);
        if (xs.GetSize() < 2) continue;
        const double belt = _ckCalAreaBelt(yLow, yHigh, xs.GetSize(), xs.GetData(), d1, d2, d3, d4, coll);
        if (std::isnan(belt)) {
            // A belt that could not be bounded leaves no area rather than a wrong one.
            coll.resize(collBefore);
            return 0.0;
        }
        area += belt;
    }
    return area;
}

double CZlSubGrp::ckCalArea(int nChains, const int32_t* counts, double& o1, double& o2, double& o3, double& o4,
                            CKDReg2D* reg, std::vector<tyAREAMOM>& coll) {
    zeroOut(o1, o2, o3, o4);
    if (coGetCnOfType(314) == 0) return _ckCalArea(nChains, counts, o1, o2, o3, o4, reg, coll);
    CZlSubGrp copy;
    std::vector<int32_t> copyCounts;
    if (coGetAreaCZlSubGrp(nChains, counts, copy, copyCounts) == 0) return 0.0;
    const std::size_t before = coll.size();
    double area = copy._ckCalArea(int(copyCounts.size()), copyCounts.data(), o1, o2, o3, o4, reg, coll);
    if (!(area > 0.0)) return area;
    // The copy follows each NURBS piece by its polygon: the region between the curve and the
    // polygon is added on the side the region lies.
    int first = 0;
    for (int k = 0; k < nChains; ++k) {
        for (int i = first; i < first + counts[k] && i < ckGetCn(); ++i) {
            auto* sn = dynamic_cast<CZlSubNurbs*>(ckGetObj(i));
            if (!sn || sn->m_nurbs.ddaCount() < 2 || !sn->m_nurbs._hasSpans()) continue;
            const int n = sn->m_nurbs.ddaCount();
            std::vector<tagDVT2D> poly(static_cast<std::size_t>(n));
            for (int j = 0; j < n; ++j) poly[std::size_t(j)] = {sn->m_nurbs.ddaPoints()[j].x, sn->m_nurbs.ddaPoints()[j].y};
            tyAREAMOM onCurve, onPoly;
            if (!_kNurbsGreenMom(sn->m_nurbs, poly[0], &onCurve)) {
                coll.resize(before);
                return 0.0;
            }
            _kPolylineGreenMom(n, poly.data(), poly[0], &onPoly);
            const double sign = nurbsRegionSide(copy, copyCounts, poly);
            tyAREAMOM r = onCurve;
            r.dA = sign * (onCurve.dA - onPoly.dA);
            r.dSy = sign * (onCurve.dSy - onPoly.dSy);
            r.dSx = sign * (onCurve.dSx - onPoly.dSx);
            r.dIy = sign * (onCurve.dIy - onPoly.dIy);
            r.dIx = sign * (onCurve.dIx - onPoly.dIx);
            coll.push_back(r);
            area += r.dA;
        }
        first += counts[k];
    }
    return area;
}

void CZlSubGrp::s_ckCombineAreaMom(const std::vector<tyAREAMOM>& coll, double area, tagDVT2D& centroid,
                                   tagDVT2D& moments) {
    // About a point of the region, so that coordinates far from the origin keep their digits.
    const tagDVT2D base = coll.empty() ? tagDVT2D{0.0, 0.0} : tagDVT2D{coll[0].dRefX, coll[0].dRefY};
    double sx = 0.0, sy = 0.0;
    for (const tyAREAMOM& r : coll) {
        sx += (r.dRefX - base.x) * r.dA + r.dSx;
        sy += (r.dRefY - base.y) * r.dA + r.dSy;
    }
    const double cx = sx / area, cy = sy / area;
    centroid = {base.x + cx, base.y + cy};
    double mx = 0.0, my = 0.0;
    for (const tyAREAMOM& r : coll) {
        const double e = (r.dRefY - base.y) - cy, f = (r.dRefX - base.x) - cx;
        mx += 2 * e * r.dSy + r.dIy + e * e * r.dA;
        my += 2 * f * r.dSx + r.dIx + f * f * r.dA;
    }
    moments = {mx, my};
}

int CZlSubGrp::ckCalArea(double& area, tagDVT2D& centroid, tagDVT2D& moments, CKDReg2D* reg) {
    centroid = {0.0, 0.0};
    moments = {0.0, 0.0};
    if (reg) *reg = CKDReg2D(0.0, 0.0, 0.0, 0.0);
    std::vector<int32_t> counts;
    const int nChains = ckCheckChain(&counts);
    if (nChains < 0) return 0;
    std::vector<tyAREAMOM> coll;
    double o1, o2, o3, o4;
    const double a = ckCalArea(nChains, counts.data(), o1, o2, o3, o4, reg, coll);
    if (!(a > 0.0)) {
        area = 0.0;
        return 0;
    }
    area = a;
    s_ckCombineAreaMom(coll, a, centroid, moments);
    return 1;
}

double CZlPtrkGrp::ckCalArea(double& o1, double& o2, double& o3, double& o4, CKDReg2D* reg,
                             std::vector<tyAREAMOM>& coll) {
    zeroOut(o1, o2, o3, o4);
    if (m_loopCn.empty() || m_ar.empty()) return 0.0;
    CZlSubGrp g;
    if (!ckGetCZlSubGrp(&g)) return 0.0;
    std::vector<int32_t> counts(m_loopCn.begin(), m_loopCn.end());
    return g.ckCalArea(int(counts.size()), counts.data(), o1, o2, o3, o4, reg, coll);
}
