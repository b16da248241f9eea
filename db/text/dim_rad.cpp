// Operations of the dimension base shared by the radius family: re-computation, text
// placement, the standard reference offset, the terminal point and the text-line direction.

#include "db/text/dim.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/text/dim_env.h"
#include "db/text/dim_geo.h"

#include <algorithm>
#include <cmath>

using namespace dimgeo;

namespace {

CZlBase* radBase(CZlEntGrp* grp) {
    return grp ? grp->thisDbBase() : nullptr;
}

// V points right: x positive, or vertical and up.
bool radPointsRight(const tagDVT2D& v) {
    return v.x >= kDimTol || (std::fabs(v.x) < kDimTol && v.y > 0);
}

} // namespace

tagDVT2D* CZlDim::_ckDimbdrPts() {
    return nullptr;
}

tagDVT2D* CZlDim::_ckDimbdrLeaderDir() {
    return nullptr;
}

int CZlDim::_ckChxEntPntDimbdr(CZlEntGrp* grp, tagDVT2D* q, int, tagDVT2D* p) {
    if (!p) return 0;
    const int kind = _ckLinKind();
    if (q && q != p) {
        std::copy(q, q + 3, p);
        if (kind == 14 || kind == 16 || kind == 21 || kind == 22) p[3] = q[3];
        if (ckType() == 16) {
            p[3] = q[3];
            p[4] = q[4];
        }
    }
    if (kind == 14 || kind == 21) ckCalDimTextAngle(radBase(grp), p[2], p[3], nullptr);
    ckMakeDimText(grp);
    return 1;
}

void CZlDim::_ckMakeDimrText(CZlEntGrp* grp, tagDVT2D* p, double markLen) {
    CZlBase* base = radBase(grp);
    const int kind = _ckLinKind();
    ckCalDimnValueStr(grp, nullptr, 0);
    if (kind != 11 && kind != 12 && kind != 20) {
        tagDVT2D& lp = (kind == 14 || kind == 21) ? p[4] : p[3];
        int mode = m_dimAttr.m_byLeaderMode;
        tagDVT2D end = lp;
        if (!ckGetDimnLlin(base, p, &end, &mode, markLen)) return;
        lp = end;
        m_dimAttr.m_byLeaderMode = BYTE(mode);
    }
    _CZlFont& f = m_strAttr.m_font;
    double ox = f.m_dRefOffX, oy = f.m_dRefOffY;
    const int lm = m_dimAttr.m_byLeaderMode;
    const bool hole = kind == 16 || kind == 19 || kind == 22 || kind == 23;
    if ((kind == 22 || kind == 23) ? lm == 0 : lm <= 1) f.m_byPlace = BYTE(_ckCalDimrStdTextRefOffset(base, &ox, &oy, p));
    if (lm != 0 && !hole) {
        ckSetTextDir(base, p);
        return;
    }
    f.m_dRefOffX = ox;
    f.m_dRefOffY = oy;
    ckSetTextDir(base, p);
}

int CZlDim::_ckCalDimrStdTextRefOffset(CZlBase* base, double* ox, double* oy, const tagDVT2D* p) {
    const double t = dimenv::textOffset(base);
    const int kind = _ckLinKind();
    const tagDVT2D v = sub(p[2], p[0]);
    const tagDVT2D u = dimUnit(v, {0.0, 0.0});
    const tagDVT2D w = (v.x > 0 || (std::fabs(v.x) < kDimTol && v.y >= 0)) ? u : mul(u, -1.0);
    const tagDVT2D up{-w.y, w.x};
    tagDVT2D off{0.0, 0.0};
    int code = 4;
    const bool right = radPointsRight(v);
    switch (kind) {
    case 10:
    case 13:
    case 22:
    case 23: {
        off = mul(up, t);
        bool decided = false;
        if (kind == 22 || kind == 23) {
            if (same(dimUnit(sub(p[1], p[0]), {0.0, 0.0}), dimUnit(sub(p[2], p[1]), {0.0, 0.0}))) {
                code = right ? 1 : 7;
                decided = true;
            }
        }
        if (!decided) {
            const double d1 = dist(p[1], p[0]);
            const double d2 = (kind == 22 || kind == 23) ? dist(p[2], p[1]) : dist(p[2], p[0]);
            if (d1 - d2 < -kDimTol) code = right ? 1 : 7;
            else if (kind == 10 || kind == 13) code = 4;
            else code = right ? 7 : 1;
        }
        break;
    }
    case 11:
        off = mul(up, t);
        code = 4;
        break;
    case 12:
    case 20:
        off = mul(up, t);
        code = right ? 1 : 7;
        break;
    case 14:
    case 21: {
        const tagDVT2D d = sub(p[3], p[2]);
        const tagDVT2D n = dimUnit({-d.y, d.x}, {0.0, 0.0});
        const bool dr = radPointsRight(d);
        off = mul(n, dr ? t : -t);
        code = dr ? 1 : 7;
        break;
    }
    case 16:
    case 19: {
        const tagDVT2D* ld = _ckDimbdrLeaderDir();
        const tagDVT2D l = ld ? *ld : tagDVT2D{0.0, 0.0};
        tagDVT2D r;
        if (std::fabs(l.x) < kDimTol) r = {std::fabs(l.x), std::fabs(l.y)};
        else r = {std::fabs(l.x), l.x > 0 ? l.y : -l.y};
        off = mul(tagDVT2D{-r.y, r.x}, t);
        code = m_dimAttr.m_byLeaderMode == 2 ? 1 : 7;
        break;
    }
    default:
        break;
    }
    if (ox) *ox = off.x;
    if (oy) *oy = off.y;
    return code;
}

int CZlDim::ckGetDimTermVt(int side, tagDVT2D* tip, tagDVT2D* from) {
    const tagDVT2D* p = _ckDimbdrPts();
    if (!p) return 0;
    const tagDVT2D t = side == 0 ? p[1] : sub(mul(p[0], 2.0), p[1]);
    if (tip) *tip = t;
    if (from) *from = m_dimAttr.kmDimA_dir() ? p[0] : sub(mul(t, 2.0), p[0]);
    return 1;
}

int CZlDim::ckGetHPDir(tagDVT2D* dir) {
    const tagDVT2D* p = _ckDimbdrPts();
    const tagDVT2D* ld = _ckDimbdrLeaderDir();
    tagDVT2D out{0.0, 0.0};
    int r = 0;
    if (p) {
        if (m_dimAttr.m_byLeaderMode <= 1) {
            if (!(dist(p[1], p[0]) > dist(p[2], p[0]))) {
                out = dimUnit(sub(p[2], p[0]), {0.0, 0.0});
                r = 1;
            }
        } else if (ld) {
            out = *ld;
            r = 1;
        }
    }
    if (dir) *dir = out;
    return r;
}
