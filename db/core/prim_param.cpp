// Parameter execution of the primitive curves, shared by the entities and the pieces of
// composite curves.

#include "db/core/ppp_tbl.h"
#include "db/core/prim_geom.h"
#include "db/core/prim_geom_ellipse.h"
#include "db/geom/projection.h"
#include "db/special/param_exe.h"

#include <cmath>

namespace {

bool primSamePt(const tagDVT2D& a, const tagDVT2D& b) {
    return std::fabs(a.x - b.x) < 1e-6 && std::fabs(a.y - b.y) < 1e-6;
}

// Centre, start and end of an arc or elliptic arc after a length or radius change: the centre
// by the transform; the ends by the centre's displacement for the symmetric lengths, else by
// the transform.
void primMoveArcPts(const _CKParamExeInfo& info, tagDVT2D* vt) {
    const tagDVT2D oldC = vt[0];
    info.ckGetDesVT(vt[0], &vt[0]);
    if (info.ckIsParamCENT()) {
        const tagDVT2D d{vt[0].x - oldC.x, vt[0].y - oldC.y};
        for (int k = 1; k < 3; ++k) vt[k] = {vt[k].x + d.x, vt[k].y + d.y};
    } else {
        info.ckGetDesVT(vt[1], &vt[1]);
        info.ckGetDesVT(vt[2], &vt[2]);
    }
}

// Both radii of an oval or elliptic arc under the change; false when either falls below 1e-6.
bool primNewRadii(const _CKParamExeInfo& info, double a, double b, double* na, double* nb) {
    *na = a;
    *nb = b;
    info.ckGetDesREAL(a, na);
    info.ckGetDesREAL(b, nb);
    return *na >= 1e-6 && *nb >= 1e-6;
}

} // namespace

int _CZlLine::ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) {
    tagDVT2D v[2] = {vt[0], vt[1]};
    for (int i = 0; i < n; ++i) {
        const int code = items[i].m_wPntCode;
        if (code < 607 || code > 612) continue;
        tagDVT2D& p = v[(code - 607) % 2];
        info.ckGetDesVT(p, &p);
    }
    if (primSamePt(v[0], v[1])) return 0;
    vt[0] = v[0];
    vt[1] = v[1];
    return 1;
}

int _CZlCirc::ckExecuteParam(_CKParamExeInfo& info, int, _CZlPpp*) {
    double nr = r;
    info.ckGetDesREAL(r, &nr);
    if (!(nr >= 1e-6)) return 0;
    info.ckGetDesVT(vc, &vc);
    r = nr;
    return 1;
}

int _CZlOval::ckExecuteParam(_CKParamExeInfo& info, int, _CZlPpp*) {
    double na, nb;
    if (!primNewRadii(info, a, b, &na, &nb)) return 0;
    info.ckGetDesVT(vc, &vc);
    a = na;
    b = nb;
    return 1;
}

int _CZlEarc::ckExecuteParam(_CKParamExeInfo& info, int, _CZlPpp*) {
    double na, nb;
    if (!primNewRadii(info, a, b, &na, &nb)) return 0;
    primMoveArcPts(info, vt);
    a = na;
    b = nb;
    return 1;
}

int _CZlArc::ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) {
    if (info.ckIsAngle()) {
        bool listed[3] = {false, false, false};
        for (int i = 0; i < n; ++i) {
            const int code = items[i].m_wPntCode;
            if (code >= 607 && code <= 609) listed[code - 607] = true;
        }
        const bool all = listed[0] && listed[1] && listed[2];
        const double dx = vt[0].x - info.m_base.x, dy = vt[0].y - info.m_base.y;
        if (dx * dx + dy * dy > 1e-12) {
            if (!all) return 1;
            if (info.m_wKind == 12 || info.m_wKind == 14) {
                tagDVT2D c, cs;
                if (info.coGetRotParam(vt[0], &c, &cs)) {
                    for (tagDVT2D& p : vt) {
                        const double px = p.x - c.x, py = p.y - c.y;
                        p = {c.x + px * cs.x - py * cs.y, c.y + px * cs.y + py * cs.x};
                    }
                }
                return 1;
            }
        }
        for (int k = 0; k < 3; ++k)
            if (listed[k]) info.ckGetDesVT(vt[k], &vt[k]);
        return 1;
    }
    double nr = r;
    info.ckGetDesREAL(r, &nr);
    if (!(nr >= 1e-6)) return 0;
    primMoveArcPts(info, vt);
    r = nr;
    for (int k = 1; k < 3; ++k) {
        const tagDVT2D p = vt[k];
        _kGetPrjVt_Circ(&p, &vt[0], r, &vt[k]);
    }
    return 1;
}
