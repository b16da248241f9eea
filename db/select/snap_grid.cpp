// Grid snap and the drawing's current point.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/select/snap_scope.h"

#include <cmath>

namespace {

// Cells below this size count as no grid on that axis.
constexpr double kMinCell = 1e-9;

bool usableCell(double c) { return std::isfinite(c) && std::fabs(c) >= kMinCell; }

// Nearest grid coordinate of v on a line of cells through org; v itself without a usable
// pitch. The cell count stays a double, so no coordinate overflows an integer.
double gridCoord(double v, double org, double pitch, double* cells) {
    if (!usableCell(pitch)) {
        *cells = 0.0;
        return v;
    }
    *cells = zlsnap::roundHalfAway((v - org) / pitch);
    return org + pitch * *cells;
}

} // namespace

int CZlEntGrp::_ckSnapPointGrid(const tagDVT2D* p, tagDVT2D* out) {
    const CZlEnv* env = m_pBase ? m_pBase->ckGetCZlEnv() : nullptr;
    if (env && env->kGetGridType() == 1) return _ckSnapPointGridIsome(p, out);
    return _ckSnapPointGridNormal(p, out);
}

int CZlEntGrp::_ckSnapPointGridNormal(const tagDVT2D* p, tagDVT2D* out) {
    *out = *p;
    if (!m_pBase) return 1;
    const CZlEnv& env = *m_pBase->ckGetCZlEnv();
    double i = 0.0, j = 0.0;
    out->x = gridCoord(p->x, env.m_dGridOrgX, env.m_dGridX, &i);
    out->y = gridCoord(p->y, env.m_dGridOrgY, env.m_dGridY, &j);
    return 1;
}

int CZlEntGrp::_ckSnapPointGridIsome(const tagDVT2D* p, tagDVT2D* out) {
    *out = *p;
    if (!m_pBase) return 1;
    const CZlEnv& env = *m_pBase->ckGetCZlEnv();
    const double cx = std::fabs(std::cos(env.m_dIGridAngle) * env.m_dIGridPitch);
    const double cy = std::fabs(std::sin(env.m_dIGridAngle) * env.m_dIGridPitch);
    if (!usableCell(cx) || !usableCell(cy)) return 1;
    double i = 0.0, j = 0.0;
    const tagDVT2D c{gridCoord(p->x, env.m_dGridOrgX, cx, &i), gridCoord(p->y, env.m_dGridOrgY, cy, &j)};
    // Parity of i + j from the doubles (exact for whole numbers up to 2^53).
    const bool odd = std::fmod(std::fabs(i + j), 2.0) == 1.0;
    tagDVT2D cand[5];
    int n = 0;
    if (odd) {
        cand[n++] = {c.x - cx, c.y};
        cand[n++] = {c.x + cx, c.y};
        cand[n++] = {c.x, c.y - cy};
        cand[n++] = {c.x, c.y + cy};
    } else {
        cand[n++] = c;
        cand[n++] = {c.x - cx, c.y - cy};
        cand[n++] = {c.x + cx, c.y - cy};
        cand[n++] = {c.x + cx, c.y + cy};
        cand[n++] = {c.x - cx, c.y + cy};
    }
    int best = 0;
    for (int k = 1; k < n; ++k)
        if (zlsnap::dist2(*p, cand[k]) < zlsnap::dist2(*p, cand[best])) best = k;
    *out = cand[best];
    return 1;
}

int CZlEntGrp::_ckSnapPointLast(const tagDVT2D*, tagDVT2D* out) {
    if (m_pBase) *out = m_pBase->ckGetCurrentVt();
    return 1;
}
