// NURBS curve: storage, spans, evaluation, DDA subdivision, extents, hit tests, measures,
// through points and transforms.

#include "db/geom/nurbs.h"
#include "db/geom/nurbs_integral.h"

#include "db/draw/kdc.h"
#include "db/file/records/rec_io.h"
#include "db/geom/distance.h"
#include "db/geom/geom_band.h"
#include "db/geom/line_cross.h"
#include "db/geom/mvar.h"
#include "db/geom/point_transform.h"
#include "db/geom/polygon.h"
#include "db/geom/projection.h"
#include "db/geom/scan_crs.h"
#include "db/geom/vt2d.h"
#include "db/select/pick_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace zlrec;

UINT _CZlNurbs::sm_uFlagNurbCrs = 0;

namespace {

// Fixed constants of the subdivision.
constexpr int kDdaTotal = 16384;
constexpr int kDdaMaxPw = 8;
constexpr double kDdaTolr = 0.01;
// Bounds of the values a record may hold: coordinates and knots, and weights.
constexpr double kMaxValue = 1e100;
constexpr double kMinWeight = 1e-100;
constexpr double kMaxWeight = 1e100;
// Hit-test margin: ten times the requested drawing tolerance.
constexpr double kReqTolr = 0.1;

// Work buffer of p + 1 points that stays on the stack for usual degrees.
template <class T> class SpanBuf {
public:
    explicit SpanBuf(int n) {
        if (n > kFixed) m_big.resize(size_t(n));
        m_p = n > kFixed ? m_big.data() : m_fixed;
    }
    T* get() { return m_p; }
    T& operator[](int i) { return m_p[i]; }

private:
    static constexpr int kFixed = 16;
    T m_fixed[kFixed];
    std::vector<T> m_big;
    T* m_p;
};

bool finiteAll(const double* v, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

} // namespace

_CZlNurbs::_CZlNurbs() = default;

_CZlNurbs::~_CZlNurbs() { _ckFreeAll(); }

void _CZlNurbs::_ckFreeAll() {
    m_knots.clear();
    m_weights.clear();
    m_ctrl.clear();
    m_through.clear();
    m_nThrough = 0;
    m_dda.clear();
    m_dev.clear();
    m_nPw = 0;
    m_wState = 0;
    m_crs.RemoveAll();
}

void _CZlNurbs::ckInvalidTmp() {
    m_wState = 0;
    m_dda.clear();
    m_dda.shrink_to_fit();
    m_dev.clear();
    m_nPw = 0;
    m_crs.RemoveAll();
}

bool _CZlNurbs::ckSetCurve(int p, int n, const tagDVT2D* ctrl, const double* w, int m, const double* knots) {
    if (p < 1 || n <= p || m != n + p + 1 || !ctrl || !knots) return false;
    m_wDeg = WORD(p);
    m_ctrl.assign(ctrl, ctrl + n);
    m_knots.assign(knots, knots + m);
    if (w)
        m_weights.assign(w, w + n);
    else
        m_weights.clear();
    ckInvalidTmp();
    return true;
}

bool _CZlNurbs::_hasSpans() const {
    const int p = m_wDeg;
    const int m = knotCount();
    const int n = ctrlCount();
    return p >= 1 && n > p && m == n + p + 1 && (m_weights.empty() || int(m_weights.size()) == n);
}

// ---------------------------------------------------------------- record

void _CZlNurbs::ckWrite(plat::CFile* file) const {
    const int n = ctrlCount();
    const int m = knotCount();
    const bool hasW = !m_weights.empty() && n > 0;
    writeU16(file, m_wFlag);
    writeU16(file, uint16_t(m_sSrcKind));
    writeU16(file, hasW ? 1 : 0);
    writeU16(file, m_wDeg);
    writeU32(file, uint32_t(m));
    writeU32(file, uint32_t(n));
    writeU32(file, uint32_t(m_nThrough));
    writeU32(file, uint32_t(m_nReserved));
    for (double d : m_dReserved) writeF64(file, d);
    writeF64(file, m_vTan0.x);
    writeF64(file, m_vTan0.y);
    writeF64(file, m_vTan1.x);
    writeF64(file, m_vTan1.y);
    for (double d : m_knots) writeF64(file, d);
    if (hasW)
        for (double d : m_weights) writeF64(file, d);
    for (const tagDVT2D& p : m_ctrl) {
        writeF64(file, p.x);
        writeF64(file, p.y);
    }
    for (int i = 0; i < m_nThrough && size_t(i) < m_through.size(); ++i) {
        writeF64(file, m_through[size_t(i)].x);
        writeF64(file, m_through[size_t(i)].y);
    }
}

int _CZlNurbs::ckRead(plat::CFile* file) {
    _ckFreeAll();
    uint16_t flags, kind, hasW, p;
    uint32_t um, un, uthr, ures;
    if (!readU16(file, flags) || !readU16(file, kind) || !readU16(file, hasW) || !readU16(file, p) ||
        !readU32(file, um) || !readU32(file, un) || !readU32(file, uthr) || !readU32(file, ures))
        return 0;
    const int64_t m = int32_t(um);
    const int64_t n = int32_t(un);
    const int64_t nt = int32_t(uthr);
    double head[7];
    for (double& d : head)
        if (!readF64(file, d)) return 0;
    if (!finiteAll(head, 7)) return 0;
    if (m < 0 || n < 0 || nt < 0) return 0;
    const bool weighted = (hasW & 1) != 0 && n > 0;
    // A curve with knots must be evaluable; one without is the two-point line form or empty.
    if (m > 0 && (p < 1 || n <= p || m != n + p + 1)) return 0;
    if (m == 0 && n > 0 && p >= n) return 0;
    const uint64_t need = uint64_t(m) * 8 + (weighted ? uint64_t(n) * 8 : 0) + uint64_t(n) * 16 + uint64_t(nt) * 16;
    if (need > bytesLeft(file)) return 0;
    std::vector<double> knots(static_cast<size_t>(m)), weights(weighted ? static_cast<size_t>(n) : 0);
    std::vector<tagDVT2D> ctrl(static_cast<size_t>(n)), thr(static_cast<size_t>(nt));
    // Values beyond these bounds overflow in evaluation (and so in the through points that a
    // later write stores): no drawing holds them.
    auto inRange = [](double v) { return std::isfinite(v) && std::fabs(v) <= kMaxValue; };
    auto readPts = [&](std::vector<tagDVT2D>& v) {
        for (tagDVT2D& q : v)
            if (!readF64(file, q.x) || !readF64(file, q.y) || !inRange(q.x) || !inRange(q.y)) return false;
        return true;
    };
    for (double& d : knots)
        if (!readF64(file, d) || !inRange(d)) return 0;
    for (size_t i = 1; i < knots.size(); ++i)
        if (knots[i] < knots[i - 1]) return 0;
    for (double& d : weights)
        if (!readF64(file, d) || !(d >= kMinWeight && d <= kMaxWeight)) return 0;
    if (!readPts(ctrl) || !readPts(thr)) return 0;
    m_wFlag = flags;
    m_sSrcKind = short(kind);
    m_wDeg = p;
    m_nThrough = int32_t(nt);
    m_nReserved = int32_t(ures);
    std::memcpy(m_dReserved, head, sizeof m_dReserved);
    m_vTan0 = {head[3], head[4]};
    m_vTan1 = {head[5], head[6]};
    m_knots = std::move(knots);
    m_weights = std::move(weights);
    m_ctrl = std::move(ctrl);
    m_through = std::move(thr);
    return 1;
}

void _CZlNurbs::_ckCopy_Nurbs(_CZlNurbs& d) const {
    if (&d == this) return;
    d._ckFreeAll();
    d.m_wFlag = m_wFlag;
    d.m_sSrcKind = m_sSrcKind;
    d.m_wState = m_wState;
    d.m_wDeg = m_wDeg;
    d.m_nThrough = m_nThrough;
    d.m_nReserved = m_nReserved;
    std::memcpy(d.m_dReserved, m_dReserved, sizeof m_dReserved);
    d.m_vTan0 = m_vTan0;
    d.m_vTan1 = m_vTan1;
    d.m_vTerm[0] = m_vTerm[0];
    d.m_vTerm[1] = m_vTerm[1];
    d.m_knots = m_knots;
    d.m_weights = m_weights;
    d.m_ctrl = m_ctrl;
    d.m_through = m_through;
    d.m_reg = m_reg;
    d.m_dda = m_dda;
    d.m_nPw = m_nPw;
    d.m_dev = m_dev;
    d.m_crs.RemoveAll();
    for (int i = 0; i < m_crs.GetSize(); ++i) d.m_crs.Add(m_crs[i]);
}

int _CZlNurbs::ckIsClone(const _CZlNurbs* o) const {
    if (!o) return 0;
    if (m_wFlag != o->m_wFlag || m_sSrcKind != o->m_sSrcKind || m_wDeg != o->m_wDeg) return 0;
    if (m_knots.size() != o->m_knots.size() || m_ctrl.size() != o->m_ctrl.size()) return 0;
    if (m_weights.empty() != o->m_weights.empty()) return 0;
    if (!m_ctrl.empty() && std::memcmp(m_ctrl.data(), o->m_ctrl.data(), m_ctrl.size() * sizeof(tagDVT2D)) != 0)
        return 0;
    if (!m_knots.empty() && std::memcmp(m_knots.data(), o->m_knots.data(), m_knots.size() * 8) != 0) return 0;
    if (!m_weights.empty() &&
        (m_weights.size() != o->m_weights.size() ||
         std::memcmp(m_weights.data(), o->m_weights.data(), m_weights.size() * 8) != 0))
        return 0;
    return 1;
}

// ---------------------------------------------------------------- spans

double _CZlNurbs::_ckGetT0() const {
    return _hasSpans() ? m_knots[m_wDeg] : 0.0;
}

double _CZlNurbs::_ckGetT1() const {
    return _hasSpans() ? m_knots[size_t(knotCount() - m_wDeg - 1)] : 1.0;
}

int _CZlNurbs::_ckGetKi(double t) const {
    if (!_hasSpans()) return 0;
    const int p = m_wDeg;
    const int last = knotCount() - p - 2;
    const double* U = m_knots.data();
    if (t < U[p]) return p;
    if (t >= U[last]) return last;
    for (int k = p; k <= last; ++k)
        if (U[k] <= t && t < U[k + 1]) return k;
    return last;
}

int _CZlNurbs::_ckGetKiEx(const tagDVT2D& pt) {
    return _ckGetKi(ckGetT(&pt));
}

int _CZlNurbs::ckGetPatchFirst(double& t0, double& t1) const {
    if (!_hasSpans()) return 0;
    const int p = m_wDeg;
    const int last = knotCount() - p - 2;
    const double* U = m_knots.data();
    for (int k = p; k <= last; ++k) {
        if (U[k] <= U[p] && U[p] < U[k + 1]) {
            t0 = U[p];
            t1 = U[k + 1];
            return k;
        }
    }
    return 0;
}

int _CZlNurbs::ckGetPatchNext(int k, double& t0, double& t1) const {
    if (!_hasSpans()) return 0;
    const int last = knotCount() - m_wDeg - 2;
    const double* U = m_knots.data();
    int j = std::max(k + 1, int(m_wDeg));
    while (j < last && U[j + 1] == U[j]) ++j;
    j = std::min(j, last);
    t0 = U[j];
    t1 = std::min(U[j + 1], _ckGetT1());
    return j;
}

int _CZlNurbs::_ckGetPatch(int k, double& t0, double& t1) const {
    if (!_hasSpans()) return 0;
    // Bounded by m - p - 1 so that the end record of the last span maps to T1.
    const int last = knotCount() - m_wDeg - 1;
    const double* U = m_knots.data();
    int j = std::clamp(k, int(m_wDeg), last);
    while (j < last && U[j + 1] == U[j]) ++j;
    t0 = U[j];
    t1 = std::min(U[j + 1], _ckGetT1());
    return j;
}

int _CZlNurbs::ckGetPatchCn() const {
    if (!_hasSpans()) return 0;
    const int p = m_wDeg;
    const int last = knotCount() - p - 2;
    int c = 0;
    for (int k = p; k <= last; ++k)
        if (m_knots[size_t(k + 1)] > m_knots[size_t(k)]) ++c;
    return std::max(c, 1);
}

int _CZlNurbs::_ckGetLastKi(int k) const {
    if (!_hasSpans()) return 0;
    const int p = m_wDeg;
    const int last = knotCount() - p - 2;
    k = std::clamp(k, p, last);
    for (int j = k - 1; j >= p; --j)
        if (m_knots[size_t(j)] != m_knots[size_t(k)]) return j;
    return _ckIsCloseNurb() ? last : p;
}

int _CZlNurbs::_ckGetNextKi(int k) const {
    if (!_hasSpans()) return 0;
    const int last = knotCount() - m_wDeg - 2;
    double t0, t1;
    if (k < last) return ckGetPatchNext(k, t0, t1);
    return _ckIsCloseNurb() ? ckGetPatchFirst(t0, t1) : last;
}

int _CZlNurbs::_ckGetLastKiEx(int k) const {
    if (!_hasSpans()) return -1;
    const int p = m_wDeg;
    const int last = knotCount() - p - 2;
    k = std::clamp(k, p, last);
    for (int j = k - 1; j >= p; --j)
        if (m_knots[size_t(j)] != m_knots[size_t(k)]) return j;
    return _ckIsClose() ? last : -1;
}

int _CZlNurbs::_ckGetNextKiEx(int k) const {
    if (!_hasSpans()) return -1;
    const int last = knotCount() - m_wDeg - 2;
    double t0, t1;
    if (k < last) return ckGetPatchNext(k, t0, t1);
    return _ckIsClose() ? ckGetPatchFirst(t0, t1) : -1;
}

// ---------------------------------------------------------------- evaluation

void _CZlNurbs::_ckGetDeBoorQ(int first, tagDVT2DW* W, tagDVT2D* Q) const {
    const int p = m_wDeg;
    for (int i = 0; i <= p; ++i) {
        const size_t j = size_t(first + i);
        const tagDVT2D& c = m_ctrl[j];
        const double w = m_weights.empty() ? 1.0 : m_weights[j];
        if (W) W[i] = {c.x * w, c.y * w, w};
        if (Q) Q[i] = c;
    }
}

namespace {

// de Boor levels 1..levels on Q (homogeneous points) for span k; P > 0 fixes the degree p
// when compiling, so that the loops unroll (the same operations).
template <int P>
void deBoorSteps(const double* U, int degree, int k, double t, tagDVT2DW* Q, int levels) {
    const int p = P > 0 ? P : degree;
    for (int r = 1; r <= levels; ++r) {
        for (int s = 0; s <= p - r; ++s) {
            const int j = k - p + r + s;
            const double den = U[j + p + 1 - r] - U[j];
            const double a = den != 0.0 ? (t - U[j]) / den : 0.0;
            // The blend is exact at a = 0 and a = 1 (the ends of a span).
            const double b = 1.0 - a;
            Q[s].x = b * Q[s].x + a * Q[s + 1].x;
            Q[s].y = b * Q[s].y + a * Q[s + 1].y;
            Q[s].w = b * Q[s].w + a * Q[s + 1].w;
        }
    }
}

void deBoorLevels(const double* U, int p, int k, double t, tagDVT2DW* Q, int levels) {
    switch (p) {
    case 2:
        return deBoorSteps<2>(U, p, k, t, Q, levels);
    case 3:
        return deBoorSteps<3>(U, p, k, t, Q, levels);
    default:
        return deBoorSteps<0>(U, p, k, t, Q, levels);
    }
}

tagDVT2D dehom(const tagDVT2DW& q) {
    if (q.w == 1.0 || q.w == 0.0) return {q.x, q.y};
    return {q.x / q.w, q.y / q.w};
}

// The span's homogeneous points taken relative to its first control point, which is returned:
// far from the origin, weights of very different size then keep the digits of the curve.
tagDVT2D relativeDeBoorQ(const _CZlNurbs& c, int first, tagDVT2DW* Q) {
    const tagDVT2D o = c.m_ctrl[size_t(first)];
    for (int i = 0; i <= c.degree(); ++i) {
        const size_t j = size_t(first + i);
        const double w = c.m_weights.empty() ? 1.0 : c.m_weights[j];
        Q[i] = {(c.m_ctrl[j].x - o.x) * w, (c.m_ctrl[j].y - o.y) * w, w};
    }
    return o;
}

} // namespace

int _CZlNurbs::ckCalVt(double t, int k, tagDVT2D* out) const {
    if (!_hasSpans() || !out) return 0;
    const int p = m_wDeg;
    k = std::clamp(k, p, knotCount() - p - 2);
    SpanBuf<tagDVT2DW> Q(p + 1);
    const tagDVT2D o = relativeDeBoorQ(*this, k - p, Q.get());
    deBoorLevels(m_knots.data(), p, k, t, Q.get(), p);
    const tagDVT2D r = dehom(Q[0]);
    *out = {o.x + r.x, o.y + r.y};
    return 1;
}

int _CZlNurbs::ckCalVtDt(double t, int k, tagDVT2D* out) const {
    if (!_hasSpans() || !out) return 0;
    const int p = m_wDeg;
    k = std::clamp(k, p, knotCount() - p - 2);
    SpanBuf<tagDVT2DW> Q(p + 1);
    relativeDeBoorQ(*this, k - p, Q.get());
    deBoorLevels(m_knots.data(), p, k, t, Q.get(), p - 1);
    const tagDVT2D a = dehom(Q[0]);
    const tagDVT2D b = dehom(Q[1]);
    *out = {b.x - a.x, b.y - a.y};
    return 1;
}

int _CZlNurbs::ckCalVtEx(double t, tagDVT2D* out) {
    if (coIsDdaCrs()) return _ckDdaCalVt(t, out);
    return ckCalVt(t, _ckGetKi(t), out);
}

double& _CZlNurbs::theDdaReqTolr() {
    static double v = kReqTolr;
    return v;
}

double& _CZlNurbs::theDdaReqTolrp2() {
    static double v = kReqTolr * kReqTolr;
    return v;
}

// ---------------------------------------------------------------- subdivision

int _CZlNurbs::ckGetPatchDivPw(int spans) {
    if (spans <= 0) return 0;
    int b = kDdaTotal / spans;
    if (b <= 1) return 1;
    int pw = 0;
    while (b > 1) {
        b /= 2;
        ++pw;
    }
    return std::min(pw, kDdaMaxPw);
}

int _CZlNurbs::ckCalDda() {
    m_dda.clear();
    m_dev.clear();
    m_nPw = 0;
    const int c = ckGetPatchCn();
    if (c == 0) return 0;
    const int pw = ckGetPatchDivPw(c);
    const int s = 1 << pw;
    m_nPw = pw;
    m_dev.assign(size_t(pw), 0.0);
    // The points are gathered in a buffer kept from call to call (the subdivision calls
    // nothing that comes back here) and copied out at their final count: reserving the
    // largest count per curve cost more than the subdivision itself on small curves.
    thread_local std::vector<tagDVT2DN> pts;
    pts.clear();
    if (pts.capacity() < size_t(c) * size_t(s) + 1 && size_t(c) * size_t(s) < 65536)
        pts.reserve(size_t(c) * size_t(s) + 1);
    const double scale = _ckDdaBandScale();
    double t0, t1;
    int k = ckGetPatchFirst(t0, t1);
    for (int i = 0; i < c; ++i) {
        if (i > 0) {
            k = ckGetPatchNext(k, t0, t1);
            pts.pop_back(); // the next span starts with the shared end record
        }
        ckCalDdaPatch(t0, t1, k, s, pts, scale);
    }
    m_dda.assign(pts.begin(), pts.end());
    if (pts.capacity() > 65536) std::vector<tagDVT2DN>().swap(pts);
    return int(m_dda.size());
}

double _CZlNurbs::_ckDdaBandScale() const {
    if (m_ctrl.empty()) return 1.0;
    CKDReg2D r;
    r.kPreReg();
    r.kExpand(ctrlCount(), m_ctrl.data());
    const double size = std::max(r.dx(), r.dy());
    const double mag = std::max({std::fabs(r.vmin.x), std::fabs(r.vmin.y), std::fabs(r.vmax.x), std::fabs(r.vmax.y)});
    const double scale = std::max(geomband::area(1.0, size), geomband::roundingSq(size, mag) * 1000.0 / kDdaTolr);
    return std::isfinite(scale) && scale > 0.0 ? std::min(scale, 1.0) : 1.0;
}

namespace {

// Evaluation on one span as ckCalVt does it, the span's relative homogeneous points taken
// once: the same operations in the same order, so the same points to the last bit.
class SpanEval {
public:
    SpanEval(const _CZlNurbs& c, int k) : m_c(c), m_p(c.degree()), m_base(m_p + 1), m_work(m_p + 1) {
        m_k = std::clamp(k, m_p, c.knotCount() - m_p - 2);
        m_o = relativeDeBoorQ(c, m_k - m_p, m_base.get());
    }
    tagDVT2D at(double t) {
        for (int i = 0; i <= m_p; ++i) m_work[i] = m_base[i];
        deBoorLevels(m_c.m_knots.data(), m_p, m_k, t, m_work.get(), m_p);
        const tagDVT2D r = dehom(m_work[0]);
        return {m_o.x + r.x, m_o.y + r.y};
    }

private:
    const _CZlNurbs& m_c;
    int m_p;
    int m_k = 0;
    tagDVT2D m_o{0.0, 0.0};
    SpanBuf<tagDVT2DW> m_base;
    SpanBuf<tagDVT2DW> m_work;
};

// The subdivision of one span between a and b (points A and B, indexes na and nb). mid, when
// given, is the point at (a + b) / 2, worked out by the level above.
struct DdaSplit {
    SpanEval& eval;
    int pw;
    std::vector<double>& dev;
    double scale;
    std::vector<tagDVT2DN>& out;

    void run(double a, double b, const tagDVT2D& A, const tagDVT2D& B, int na, int nb, int level,
             const tagDVT2D* known) {
        const double mid = (a + b) / 2;
        const tagDVT2D M = known ? *known : eval.at(mid);
        const double cx = B.x - A.x, cy = B.y - A.y;
        if (cx * cx + cy * cy <= 1e-200) {
            out.push_back({B.x, B.y, nb});
            return;
        }
        double d2 = 0.0;
        kDistp2Of_PntToLine(&M, &A, &B, &d2);
        if (level < pw && d2 > dev[size_t(level)]) dev[size_t(level)] = d2;
        const double tol = kDdaTolr / ((pw - level + 1) * 1000.0) * scale;
        tagDVT2D q1, q3;
        bool quarters = false;
        if (d2 < tol) {
            q1 = eval.at((a + mid) / 2);
            q3 = eval.at((mid + b) / 2);
            quarters = true;
            double e1 = 0.0, e3 = 0.0;
            kDistp2Of_PntToLine(&q1, &A, &B, &e1);
            kDistp2Of_PntToLine(&q3, &A, &B, &e3);
            if (e1 < tol && e3 < tol) {
                out.push_back({B.x, B.y, nb});
                return;
            }
        }
        if (level < pw) {
            const int nm = (na + nb) / 2;
            run(a, mid, A, M, na, nm, level + 1, quarters ? &q1 : nullptr);
            run(mid, b, M, B, nm, nb, level + 1, quarters ? &q3 : nullptr);
        } else {
            out.push_back({B.x, B.y, nb});
        }
    }
};

} // namespace

void _CZlNurbs::ckCalDdaPatch(double t0, double t1, int k, int s, std::vector<tagDVT2DN>& out, double scale) {
    if (!(scale > 0.0)) scale = _ckDdaBandScale();
    if (!_hasSpans()) return;
    SpanEval eval(*this, k);
    const tagDVT2D A = eval.at(t0);
    const tagDVT2D B = eval.at(t1);
    out.push_back({A.x, A.y, k * s});
    if (m_dev.size() < size_t(m_nPw)) m_dev.resize(size_t(m_nPw), 0.0);
    DdaSplit{eval, m_nPw, m_dev, scale, out}.run(t0, t1, A, B, k * s, k * s + s, 0, nullptr);
}

void _CZlNurbs::_ckRepCalDdaPatch(double a, double b, int k, const tagDVT2D& A, const tagDVT2D& B, int na,
                                  int nb, int level, double scale, std::vector<tagDVT2DN>& out) {
    if (!_hasSpans()) return;
    SpanEval eval(*this, k);
    if (m_dev.size() < size_t(m_nPw)) m_dev.resize(size_t(m_nPw), 0.0);
    DdaSplit{eval, m_nPw, m_dev, scale, out}.run(a, b, A, B, na, nb, level, nullptr);
}

double _CZlNurbs::_DdaN2T(int n) const {
    if (m_nPw <= 0 && m_dda.empty()) return _ckGetT0();
    const int s = 1 << m_nPw;
    double t0, t1;
    _ckGetPatch(n / s, t0, t1);
    return t0 + (t1 - t0) * double(n % s) / double(s);
}

int _CZlNurbs::_ckDdaCalVt(double t, tagDVT2D* out) {
    if (!out) return 0;
    if (m_dda.empty()) ckCalDda();
    const int cnt = ddaCount();
    if (cnt == 0) return 0;
    if (cnt == 1) {
        *out = {m_dda[0].x, m_dda[0].y};
        return 1;
    }
    const int s = 1 << m_nPw;
    const int k = _ckGetKi(t);
    double t0, t1;
    _ckGetPatch(k, t0, t1);
    const double target = t1 > t0 ? (t - t0) * s / (t1 - t0) + double(k) * s : double(k) * s;
    int lo = 0, hi = cnt - 1;
    if (target <= m_dda[0].n) {
        hi = 1;
    } else if (target >= m_dda[size_t(cnt - 1)].n) {
        lo = cnt - 2;
        hi = cnt - 1;
    } else {
        while (hi - lo > 1) {
            const int midI = (lo + hi) / 2;
            if (m_dda[size_t(midI)].n <= target)
                lo = midI;
            else
                hi = midI;
        }
    }
    const tagDVT2DN& A = m_dda[size_t(lo)];
    const tagDVT2DN& B = m_dda[size_t(hi)];
    const double ta = _DdaN2T(A.n);
    const double tb = _DdaN2T(B.n);
    const double f = tb != ta ? (t - ta) / (tb - ta) : 0.0;
    *out = {A.x + f * (B.x - A.x), A.y + f * (B.y - A.y)};
    return 1;
}

double _CZlNurbs::_DdaGetT(int i, const tagDVT2D* pt) {
    if (i < 0 || i + 1 >= ddaCount()) return _ckGetT0();
    const tagDVT2D a{m_dda[size_t(i)].x, m_dda[size_t(i)].y};
    const tagDVT2D b{m_dda[size_t(i + 1)].x, m_dda[size_t(i + 1)].y};
    double f = 0.0;
    _kProjT_Get(&a, &b, pt->x, pt->y, &f);
    f = std::clamp(f, 0.0, 1.0);
    const double ta = _DdaN2T(m_dda[size_t(i)].n);
    const double tb = _DdaN2T(m_dda[size_t(i + 1)].n);
    return ta + f * (tb - ta);
}

int _CZlNurbs::_ckGetSkipTolrPw(double tol2) const {
    if (m_dev.empty() || m_nPw <= 1) return 0;
    int passed = 0;
    for (int lv = m_nPw - 1; lv >= 0; --lv) {
        if (m_dev[size_t(lv)] >= tol2) return passed;
        ++passed;
    }
    return m_nPw;
}

void _CZlNurbs::_ckGetDrawPoly(CKVt2Ds& list, double tol2) {
    if (m_knots.empty() && m_nThrough >= 2 && int(m_through.size()) >= m_nThrough) {
        list.ckSetData(_isLine() ? 2 : m_nThrough, m_through.data());
        return;
    }
    if (m_dda.empty()) ckCalDda();
    const int cnt = ddaCount();
    if (cnt < 2) return;
    const int skip = tol2 <= 0 ? 0 : _ckGetSkipTolrPw(tol2);
    list.SetSize(cnt);
    tagDVT2D* out = list.GetData();
    int kept = 0;
    const int mask = (1 << skip) - 1;
    for (const tagDVT2DN& d : m_dda) {
        if (skip == 0 || d.n <= 0 || (d.n & mask) == 0) out[kept++] = {d.x, d.y};
    }
    list._ckSetCn(kept);
}

// ---------------------------------------------------------------- extents and drawing

void _CZlNurbs::ckCalReg2D(CKDReg2D* reg) {
    if (m_dda.empty()) ckCalDda();
    if (!m_dda.empty()) {
        CKDReg2D::kGetDdaReg2D(ddaCount(), m_dda.data(), &m_reg);
    } else {
        m_reg.kPreReg();
        if (!m_ctrl.empty()) m_reg.kExpand(ctrlCount(), m_ctrl.data());
        const int nt = std::min(m_nThrough, int(m_through.size()));
        if (nt > 0) m_reg.kExpand(nt, m_through.data());
    }
    if (reg) *reg = m_reg;
    m_wState |= 1;
}

int _CZlNurbs::ckGetReg2D(CKDReg2D* reg) {
    if (!(m_wState & 1)) ckCalReg2D(nullptr);
    if (reg) *reg = m_reg;
    return 1;
}

void _CZlNurbs::ckCalReg2DPatch(int first, CKDReg2D& reg) const {
    reg.kPreReg();
    const int n = std::min(int(m_wDeg) + 1, ctrlCount() - first);
    if (first >= 0 && n > 0) reg.kExpand(n, m_ctrl.data() + first);
}

int _CZlNurbs::ckDraw(CKDC* dc) {
    if (!dc) return 0;
    const double tol = dc->ckGetDdaTolr();
    CKVt2Ds poly;
    _ckGetDrawPoly(poly, tol * tol);
    const int n = poly.ckGetCn();
    if (n > 2) {
        dc->ckDrawPolyline(n, poly.ckGetVts());
        dc->ckExportDrawPolyline(n, poly.ckGetVts(), 0);
    } else if (n == 2) {
        dc->ckDrawLine(poly[0], poly[1], 0);
        dc->ckExportDrawPolyline(2, poly.ckGetVts(), 0);
    }
    return 1;
}

int _CZlNurbs::ckGetDda(tagDVT2D* out, CKDC* dc) {
    const double tol = dc ? dc->ckGetDdaTolr() : 0.0;
    CKVt2Ds poly;
    _ckGetDrawPoly(poly, tol * tol);
    const int n = poly.ckGetCn();
    if (out) {
        if (dc)
            dc->coMMtoDC(n, poly.ckGetVts(), out);
        else
            std::copy(poly.ckGetVts(), poly.ckGetVts() + n, out);
    }
    return n;
}

// ---------------------------------------------------------------- hit tests and measures

int _CZlNurbs::ckSelect(const tagDVT2D* pt, int* index, double* dist2) {
    const double tolr = _kGetSelectTolr();
    CKDReg2D reg;
    ckGetReg2D(&reg);
    if (!reg.kIsInSide(*pt, 10 * theDdaReqTolr() + tolr)) return 0;
    CKVt2Ds poly;
    _ckGetDrawPoly(poly, 0);
    if (poly.ckGetCn() < 2) return 1;
    int i = 0;
    double d2 = 0.0;
    if (!kDistp2Of_PntToPoly2D(poly.ckGetCn(), poly.ckGetVts(), sizeof(tagDVT2D), pt, &i, &d2)) return 1;
    if (d2 > 4 * theDdaReqTolrp2() + tolr * tolr) return 0;
    if (index) *index = i;
    if (dist2) *dist2 = d2;
    return 1;
}

int _CZlNurbs::ckSelectCross(const tagDVT2D* line) {
    CKVt2Ds poly;
    _ckGetDrawPoly(poly, _kGetSelDcDdaTolrp2());
    if (poly.ckGetCn() < 2) return 0;
    tagDVT2D x;
    return _kGetCrossVtP2LnPoly(&x, line, poly.ckGetCn(), poly.ckGetVts(), 1, 0) > 0 ? 1 : 0;
}

double _CZlNurbs::ckCalLength() {
    // On the curve; a curve without spans is its polyline.
    const double len = _kNurbsLength(*this);
    if (std::isfinite(len)) return len;
    CKVt2Ds poly;
    _ckGetDrawPoly(poly, 0);
    return kDistanceOfPoly2D(poly.ckGetCn(), poly.ckGetVts());
}

int _CZlNurbs::ckIsInSide(const tagDVT2D* pt, double) {
    if (!_ckIsClose()) return 0;
    CKVt2Ds poly;
    _ckGetDrawPoly(poly, 0);
    if (poly.ckGetCn() <= 3) return 0;
    return _kIsVtInsidePolygon(poly.ckGetCn(), poly.ckGetVts(), pt);
}

int _CZlNurbs::ckCalCrossVt(double y, CKVt2DMNAr& out) {
    CKVt2Ds poly;
    _ckGetDrawPoly(poly, 0);
    if (poly.ckGetCn() == 0) return 0;
    return _qnvGetPolyVtmnX(y, poly.ckGetCn(), poly.ckGetVts(), out, _ckIsClose() ? 1 : 0);
}

bool _CZlNurbs::_ckIsClose() const {
    if (_ckIsCloseNurb()) return true;
    if (ctrlCount() <= 1) return false;
    const tagDVT2D& a = m_ctrl.front();
    const tagDVT2D& b = m_ctrl.back();
    const double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy < 1e-12;
}

tagDVT2D* _CZlNurbs::ckGetTermVt() {
    if (_ckIsCloseNurb() || ctrlCount() < 2) return nullptr;
    m_vTerm[0] = m_ctrl.front();
    m_vTerm[1] = m_ctrl.back();
    return m_vTerm;
}

int _CZlNurbs::czGetAlignXVts(tagDVT2D* out) const {
    if (_ckIsCloseNurb() || ctrlCount() < 2) return 0;
    if (out) {
        out[0] = m_ctrl.front();
        out[1] = m_ctrl.back();
    }
    return 2;
}

// ---------------------------------------------------------------- through points

tagDVT2D* _CZlNurbs::_ckGetThroughPoint(int& count) {
    if (m_nThrough > 0 && int(m_through.size()) >= m_nThrough) {
        count = m_nThrough;
        return m_through.data();
    }
    m_through.clear();
    m_nThrough = 0;
    const int c = ckGetPatchCn();
    count = 0;
    if (c == 0) return nullptr;
    m_through.resize(size_t(c) + 1);
    double t0, t1;
    int k = ckGetPatchFirst(t0, t1);
    ckCalVt(t0, k, &m_through[0]);
    for (int i = 0; i < c; ++i) {
        if (i > 0) k = ckGetPatchNext(k, t0, t1);
        ckCalVt(t1, k, &m_through[size_t(i) + 1]);
    }
    m_nThrough = _ckIsClose() ? c : c + 1;
    count = m_nThrough;
    return m_through.data();
}

int _CZlNurbs::ckGetFeatureVts(tagDVT2D* out) {
    if (!out) return m_nThrough > 0 ? m_nThrough : ckGetPatchCn() + 1;
    int n = 0;
    const tagDVT2D* p = _ckGetThroughPoint(n);
    if (p) std::copy(p, p + n, out);
    return n;
}

int _CZlNurbs::ckGetDrawExVts(tagDVT2D* out, int* count) {
    int n = 0;
    const tagDVT2D* p = _ckGetThroughPoint(n);
    if (count) *count = n;
    if (!p || n == 0) return 0;
    if (out) std::copy(p, p + n, out);
    return 1;
}

tagDVT2D* _CZlNurbs::ckGetPaFeatureVts(int* count, BYTE**, int* flags) {
    int n = 0;
    tagDVT2D* p = _ckGetThroughPoint(n);
    if (count) *count = n;
    if (flags) *flags = 0;
    return p;
}

tagDVT2D* _CZlNurbs::ckGetKnotVt(int* count) {
    int n = 0;
    tagDVT2D* p = _ckGetThroughPoint(n);
    if (count) *count = n;
    return p;
}

// ---------------------------------------------------------------- transforms

void _CZlNurbs::ckMove(double dx, double dy) {
    if (!m_ctrl.empty()) _kMoveVt2Ds(ctrlCount(), m_ctrl.data(), dx, dy);
    if (!m_through.empty()) _kMoveVt2Ds(int(m_through.size()), m_through.data(), dx, dy);
    ckInvalidTmp();
}

void _CZlNurbs::ckScale(const tagDVT2D* base, double f) {
    if (!m_ctrl.empty()) _kScaleVt2Ds(ctrlCount(), m_ctrl.data(), base, f);
    if (!m_through.empty()) _kScaleVt2Ds(int(m_through.size()), m_through.data(), base, f);
    ckInvalidTmp();
}

void _CZlNurbs::ckRotate(const tagDVT2D* base, double sin, double cos) {
    if (!m_ctrl.empty()) _kRotateVt2Ds(ctrlCount(), m_ctrl.data(), base, sin, cos);
    if (!m_through.empty()) _kRotateVt2Ds(int(m_through.size()), m_through.data(), base, sin, cos);
    ckInvalidTmp();
}

void _CZlNurbs::_ckMirror(double y) {
    if (!m_ctrl.empty()) _kMirrorVt2Ds(ctrlCount(), m_ctrl.data(), y);
    if (!m_through.empty()) _kMirrorVt2Ds(int(m_through.size()), m_through.data(), y);
    ckInvalidTmp();
}

void _CZlNurbs::ckReverseDir() {
    const tagDVT2D t0 = m_vTan0;
    m_vTan0 = {-m_vTan1.x, -m_vTan1.y};
    m_vTan1 = {-t0.x, -t0.y};
    std::reverse(m_ctrl.begin(), m_ctrl.end());
    std::reverse(m_weights.begin(), m_weights.end());
    const int nt = std::min(m_nThrough, int(m_through.size()));
    std::reverse(m_through.begin(), m_through.begin() + nt);
    const size_t m = m_knots.size();
    if (m > 0) {
        std::vector<double> r(m);
        for (size_t i = 0; i < m; ++i) r[i] = m_knots[m - 1] - m_knots[m - 1 - i];
        m_knots = std::move(r);
    }
    ckInvalidTmp();
}
