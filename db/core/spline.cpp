#include "db/core/spline.h"

#include "db/core/base.h"
#include "db/core/nurbs.h"
#include "db/core/ppp_tbl.h"
#include "db/core/prop.h"
#include "db/draw/kdc.h"
#include "db/geom/distance.h"
#include "db/geom/line_cross.h"
#include "db/geom/nurbs.h"
#include "db/geom/point_transform.h"
#include "db/select/pick_state.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMinStep = 0.015;
constexpr double kShortSeg = 1e-6;
// Most steps one segment takes, however long it is against the step (a view zoomed far in).
constexpr double kMaxSegSteps = 1 << 20;

tagDVT2D subSpline(const tagDVT2D& a, const tagDVT2D& b) {
    return {a.x - b.x, a.y - b.y};
}

tagDVT2D half(const tagDVT2D& v) {
    return {v.x / 2, v.y / 2};
}

// The Hermite segment from P to E with tangents Ts, Te at o in [0, 1].
tagDVT2D hermite(const tagDVT2D& P, const tagDVT2D& E, const tagDVT2D& Ts, const tagDVT2D& Te, double o) {
    const double o2 = o * o, o3 = o2 * o;
    auto c = [&](double p, double e, double ts, double te) {
        return p + ts * o + (3 * (e - p) - 2 * ts - te) * o2 + (2 * (p - e) + ts + te) * o3;
    };
    return {c(P.x, E.x, Ts.x, Te.x), c(P.y, E.y, Ts.y, Te.y)};
}

} // namespace

// Shared by the entity copies of the free curves.
void CZlEnt::_ckDup_CZlEnt(CZlEnt* dest, BYTE which) {
    if (!dest || dest == this) return;
    static_cast<_CZlEntAttr&>(*dest) = *this;
    dest->m_bySymb = (which & 4) ? 0 : m_bySymb;
    dest->m_byOpt = m_byOpt;
    _ckDupPropParam(dest, BYTE(which & 3));
}

CZlSpline::CZlSpline() = default;

CZlSpline::CZlSpline(const CZlSpline& o)
    : CZlEnt(o), m_byClose(o.m_byClose), m_pts(o.m_pts), m_reg(o.m_reg), m_dStep(o.m_dStep),
      m_nSkip(o.m_nSkip) {}

CZlSpline::~CZlSpline() { _ckFreeMemory(); }

int CZlSpline::ckType() { return 9; }

void CZlSpline::ckSetPoints(int n, const tagDVT2D* pts, bool closed) {
    m_pts.assign(pts, pts + std::max(n, 0));
    m_byClose = closed ? 1 : 0;
    ckInvalidDda();
}

tagDVT2D CZlSpline::ckGetTangent(int i) const {
    const int n = ckGetCn();
    if (n < 2) return {0.0, 0.0};
    if (i > 0 && i < n - 1) return half(subSpline(m_pts[size_t(i + 1)], m_pts[size_t(i - 1)]));
    if (!ckIsClosed()) return {0.0, 0.0};
    if (i == 0) return half(subSpline(m_pts[1], m_pts[size_t(n - 1)]));
    return half(subSpline(m_pts[0], m_pts[size_t(n - 2)]));
}

void CZlSpline::ckInvalidDda() { m_pChunk.reset(); }

void CZlSpline::_ckFreeMemory() {
    m_pts.clear();
    m_pChunk.reset();
    m_pDrawn.reset();
}

void CZlSpline::coInvalidate() {
    m_pChunk.reset();
    m_dwValid = 0;
}

int CZlSpline::coIsCloseGeo() { return m_byClose == 1 ? 1 : 0; }

void CZlSpline::ckWrite(plat::CFile*) {}

CKObjZil* CZlSpline::ckDup(CZlEntGrp*) {
    auto* copy = new CZlSpline(*this);
    _ckDupPropParam(copy, OPT_PROP);
    return copy;
}

// ---------------------------------------------------------------- subdivision

void CZlSpline::ckCalDda(CKDC* dc, CKVt2Ds*) {
    const int n = ckGetCn();
    if (n == 0) return;
    int kind = -1;
    if (dc) {
        if (dc->ckIsExported()) dc->ckSetDCType(3);
        kind = dc->ckGetDCType();
        const CKDReg2D& v = dc->m_regClient;
        const double diag = std::hypot(v.dx(), v.dy());
        if (kind == 1 || kind == 5) {
            m_dStep = diag / 25;
        } else if (kind == 2 || kind == 3) {
            double ps = 1.0;
            CZlBase* base = dc->thisDbBase();
            if (!base || !base->ckGetPrintScale(&ps) || !(ps > 0)) ps = 1.0;
            const double e = dc->m_dPixelPerMM > 0 ? dc->m_dPixelPerMM : 1.0;
            const double dpi = e * 25.4;
            const double f = diag / (e * 20) / (ps * 2);
            double r = ps / e;
            if (dpi < 500) r /= (500 - dpi) / 100;
            m_dStep = std::max(f, r);
        } else if (kind >= 0 && kind <= 5) {
            m_dStep = diag / 100;
        } else {
            m_dStep = diag;
        }
        if (kind >= 0 && kind <= 5 && m_dStep <= kMinStep) m_dStep = kMinStep;
    } else {
        m_dStep = kDistanceOfPoly2D(n, m_pts.data()) / (n * 8.0);
    }
    if (!(m_dStep > 0)) m_dStep = kMinStep;
    m_pChunk = std::make_unique<CKVt2Ds>();
    if (!dc)
        m_pChunk->SetMaxSize(n * 10, 256);
    else if (kind == 2 || kind == 3)
        m_pChunk->SetMaxSize(8192, 1024);
    else
        m_pChunk->SetMaxSize(1024, 256);
    m_reg.kPreReg();
    m_reg.kExpand(n, m_pts.data());
    _ckCalDda(dc);
    m_nSkip = 1;
    m_pChunk.reset();
}

void CZlSpline::_ckCalDda(CKDC* dc) {
    const int n = ckGetCn();
    m_reg.kPreReg();
    m_bPrevOut = false;
    m_bHasOut = false;
    if (n < 2) return;
    tagDVT2D P = m_pts[0], E = m_pts[1], Ts = ckGetTangent(0);
    for (int i = 2; i < n; ++i) {
        const tagDVT2D Te = half(subSpline(m_pts[size_t(i)], P));
        _ckCalDdaSeg(P, E, Ts, Te, dc);
        _ckDraw(dc);
        P = E;
        E = m_pts[size_t(i)];
        Ts = Te;
    }
    _ckCalDdaSeg(P, E, Ts, ckGetTangent(n - 1), dc);
    _ckDraw(dc);
    if (ckIsClosed()) {
        _ckCalDdaSeg(m_pts[size_t(n - 1)], m_pts[0], ckGetTangent(n - 1),
                     half(subSpline(m_pts[1], m_pts[size_t(n - 1)])), dc);
        _ckDraw(dc);
    }
}

void CZlSpline::_ckCalDdaSeg(const tagDVT2D& P, const tagDVT2D& E, const tagDVT2D& Ts, const tagDVT2D& Te, CKDC* dc) {
    CKVt2Ds& chunk = *m_pChunk;
    if (chunk.ckGetCn() == 0) {
        chunk.Add(P);
        m_reg.kExpand(P);
    }
    const double len = kDistance2D(&P, &E);
    if (len >= kShortSeg) {
        const double d = std::max(m_dStep / len, 1.0 / kMaxSegSteps);
        const CKDReg2D* clip = dc ? &dc->m_regUpdate : nullptr;
        for (double o = 0.0; o < 1.0; o += d) {
            const tagDVT2D X = hermite(P, E, Ts, Te, o);
            m_reg.kExpand(X);
            if (!clip) {
                chunk.Add(X);
                continue;
            }
            if (!clip->kIsInSide(X, 0.0)) {
                if (!m_bPrevOut) chunk.Add(X);
                m_bPrevOut = true;
                m_bHasOut = true;
                m_vLastOut = X;
            } else {
                if (m_bPrevOut && o != 0.0 && m_bHasOut) chunk.Add(m_vLastOut);
                m_bPrevOut = false;
                chunk.Add(X);
            }
        }
    }
    chunk.Add(E);
    m_reg.kExpand(E);
}

void CZlSpline::_ckDraw(CKDC* dc) {
    CKVt2Ds& chunk = *m_pChunk;
    const int n = chunk.ckGetCn();
    if (dc && m_nSkip > 0 && n >= 2) {
        if (m_nSkip == 1) {
            dc->ckDrawPolyline(n, chunk.ckGetVts());
            dc->ckExportDrawPolyline(n, chunk.ckGetVts(), 0);
        } else {
            CKVt2Ds thin;
            chunk.ckCopy(thin, m_nSkip);
            dc->ckDrawPolyline(thin.ckGetCn(), thin.ckGetVts());
            dc->ckExportDrawPolyline(thin.ckGetCn(), thin.ckGetVts(), 0);
        }
    }
    if (n > 0) {
        chunk.ckPack();
        m_reg.kExpand(n, chunk.ckGetVts());
        if (m_pDrawn) m_pDrawn->ckInc(chunk.ckGetVts(), n);
    }
    chunk.RemoveAll();
    chunk.SetMaxSize(dc ? 1024 : ckGetCn() * 10, 256);
}

int CZlSpline::ckDraw(CKDC* dc) {
    if (!dc) return 0;
    const int n = ckGetCn();
    if (n < 2) return 1; // nothing to draw
    if (n == 2) {
        dc->ckDrawLine(m_pts[0], m_pts[1], 0);
        dc->ckExportDrawPolyline(2, m_pts.data(), 0);
        return 1;
    }
    if (!m_pDrawn) m_pDrawn = std::make_unique<CKVt2Ds>();
    m_pDrawn->RemoveAll();
    m_pDrawn->SetMaxSize(1024, 256);
    ckCalDda(dc, nullptr);
    m_pDrawn->ckPack();
    return 1;
}

// ---------------------------------------------------------------- extent and points

void CZlSpline::ckCalReg2D(CKDReg2D* reg, CZlEntGrp*) {
    const int n = ckGetCn();
    if (n > 2 && !m_pChunk) {
        ckCalDda(nullptr, nullptr);
    } else if (n > 0) {
        m_reg.kPreReg();
        m_reg.kExpand(n, m_pts.data());
    }
    if (reg) *reg = m_reg;
    _coValidate();
}

int CZlSpline::ckGetReg2D(CKDReg2D* reg) {
    if (reg) *reg = m_reg;
    return 1;
}

int CZlSpline::ckGetFeatureVts(tagDVT2D* out) {
    if (out && !m_pts.empty()) std::copy(m_pts.begin(), m_pts.end(), out);
    return ckGetCn();
}

int CZlSpline::czGetAlignXVts(tagDVT2D* out) { return ckGetFeatureVts(out); }
int CZlSpline::czGetAlignYVts(tagDVT2D* out) { return ckGetFeatureVts(out); }

tagDVT2D* CZlSpline::ckGetPaFeatureVts(int* n, BYTE**, int* flag) {
    if (n) *n = ckGetCn();
    if (flag) *flag = 0;
    return m_pts.empty() ? nullptr : m_pts.data();
}

tagDVT2D* CZlSpline::ckGetKnotVt(int* count) {
    if (count) *count = ckGetCn();
    return m_pts.empty() ? nullptr : m_pts.data();
}

tagDVT2D* CZlSpline::ckGetMovKnots(int* count) { return ckGetKnotVt(count); }

int CZlSpline::ckChxKnotVt(int i, tagDVT2D* pt, CZlEntGrp* grp) {
    if (!pt || i < 0 || i >= ckGetCn()) return 0;
    tagDVT2D& q = m_pts[size_t(i)];
    if (q.x == pt->x && q.y == pt->y) return 0;
    q = *pt;
    ckInvalidDda();
    ckCalReg2D(nullptr, grp);
    return 1;
}

int CZlSpline::ckGetDrawExVts(tagDVT2D* out, int* count, BYTE) {
    if (out && !m_pts.empty()) std::copy(m_pts.begin(), m_pts.end(), out);
    if (count) *count = ckGetCn();
    return 1;
}

// ---------------------------------------------------------------- transforms

void CZlSpline::ckMove(double dx, double dy) {
    if (!m_pts.empty()) _kMoveVt2Ds(ckGetCn(), m_pts.data(), dx, dy);
    ckInvalidDda();
    coInvalidate();
}

void CZlSpline::ckScale(const tagDVT2D* base, double f, CZlEntGrp*) {
    if (!m_pts.empty()) _kScaleVt2Ds(ckGetCn(), m_pts.data(), base, f);
    ckInvalidDda();
    coInvalidate();
}

void CZlSpline::ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp*) {
    if (!m_pts.empty()) _kRotateVt2Ds(ckGetCn(), m_pts.data(), base, sin, cos);
    ckInvalidDda();
    coInvalidate();
}

void CZlSpline::_ckMirror(double y) {
    if (!m_pts.empty()) _kMirrorVt2Ds(ckGetCn(), m_pts.data(), y);
    ckInvalidDda();
    coInvalidate();
}

// ---------------------------------------------------------------- hit tests

int CZlSpline::ckSelect(const tagDVT2D* pt, int* part, double* dist) {
    const double t = _kGetSelectTolr();
    if (!m_reg.kIsInSide(*pt, t)) return 0;
    const bool drawn = m_pDrawn && m_pDrawn->ckGetCn() > 0;
    const int n = drawn ? m_pDrawn->ckGetCn() : ckGetCn();
    const tagDVT2D* pts = drawn ? m_pDrawn->ckGetVts() : m_pts.data();
    int i = 0;
    double d2 = 0.0;
    if (!kDistp2Of_PntToPoly2D(n, pts, sizeof(tagDVT2D), pt, &i, &d2)) return 0;
    if (d2 > t * t) return 0;
    if (part) *part = i;
    if (dist) *dist = d2;
    return 1;
}

int CZlSpline::ckSelectCross(const tagDVT2D* line) {
    const bool drawn = m_pDrawn && m_pDrawn->ckGetCn() > 0;
    const int n = drawn ? m_pDrawn->ckGetCn() : ckGetCn();
    if (n < 2) return 0;
    const tagDVT2D* pts = drawn ? m_pDrawn->ckGetVts() : m_pts.data();
    return _kGetCrossVtP2LnPoly(nullptr, line, n, pts, 1, 0) > 0 ? 1 : 0;
}

// ---------------------------------------------------------------- conversions

void _CZlNurbs::_ckBuildSplineForm(bool closed, int n, const tagDVT2D* q) {
    const int g = closed ? 1 : 0;
    const int nc = 3 * n + 3 * g - 2;
    const int p = m_wDeg > 0 ? m_wDeg : 3;
    if (n < 2 || nc < 4) {
        m_ctrl.clear();
        m_knots.clear();
        return;
    }
    auto Q = [&](int i) { return q[((i % n) + n) % n]; };
    // Bezier handle of point i: a third of its Catmull-Rom tangent.
    auto H = [&](int i) -> tagDVT2D {
        if (!closed && (i <= 0 || i >= n - 1)) return {0.0, 0.0};
        const tagDVT2D a = Q(i + 1), b = Q(i - 1);
        return {(a.x - b.x) / 6, (a.y - b.y) / 6};
    };
    std::vector<tagDVT2D> c;
    c.reserve(size_t(nc));
    c.push_back(Q(0));
    c.push_back({Q(0).x + H(0).x, Q(0).y + H(0).y});
    for (int i = 1; i <= n + g - 2; ++i) {
        const tagDVT2D h = H(i), v = Q(i);
        c.push_back({v.x - h.x, v.y - h.y});
        c.push_back(v);
        c.push_back({v.x + h.x, v.y + h.y});
    }
    const int last = closed ? 0 : n - 1;
    c.push_back({Q(last).x - H(last).x, Q(last).y - H(last).y});
    c.push_back(Q(last));
    std::vector<double> U;
    U.reserve(size_t(nc + p + 1));
    for (int i = 0; i <= p; ++i) U.push_back(0.0);
    for (int i = 1; i <= n + g - 2; ++i)
        for (int j = 0; j < p; ++j) U.push_back(double(i));
    for (int i = 0; i <= p; ++i) U.push_back(double(n + g - 1));
    m_ctrl = std::move(c);
    m_knots = std::move(U);
    m_weights.clear();
}

void _CZlNurbs::_ckMSpline2Nurbs(const CZlSpline& spline) {
    _ckFreeAll();
    const bool closed = spline.ckIsClosed();
    m_wFlag = WORD(F_SPLINE | (closed ? F_CLOSE : 0));
    m_sSrcKind = 9;
    m_wDeg = 3;
    const int n = spline.ckGetCn();
    _ckBuildSplineForm(closed, n, spline.ckGetPts());
    if (n > 0) m_through.assign(spline.ckGetPts(), spline.ckGetPts() + n);
    m_nThrough = n;
}

void _CZlNurbs::_ckReMSpline2Nurbs() {
    ckInvalidTmp();
    if (m_wDeg != 3) m_wDeg = 3;
    const int n = std::min(m_nThrough, int(m_through.size()));
    _ckBuildSplineForm(_ckIsCloseNurb(), n, m_through.data());
}

void _CZlNurbs::_ckNurbs2MSpline(CZlSpline& spline) const {
    const int n = std::min(m_nThrough, int(m_through.size()));
    spline._ckFreeMemory();
    spline.ckSetPoints(n, m_through.data(), _ckIsCloseNurb());
}

CZlSpline* CZlNurbs::ckMakeMSpline() {
    if (!m_nurbs._CanBack2MSpline()) return nullptr;
    auto* sp = new CZlSpline();
    static_cast<_CZlEntAttr&>(*sp) = *this;
    sp->m_bySymb = 0;
    sp->m_byOpt = m_byOpt;
    _ckDupPropParam(sp, OPT_PROP | OPT_PPP);
    m_nurbs._ckNurbs2MSpline(*sp);
    return sp;
}

CZlNurbs* CZlNurbs::s_ckMakeNurbs(CZlSpline* spline) {
    if (!spline || spline->ckGetCn() == 0) return nullptr;
    auto* e = new CZlNurbs();
    static_cast<_CZlEntAttr&>(*e) = *spline;
    e->m_byOpt = spline->m_byOpt;
    e->m_bySymb = spline->m_bySymb;
    spline->_ckDupPropParam(e, OPT_PROP | OPT_PPP);
    e->m_nurbs._ckMSpline2Nurbs(*spline);
    return e;
}
