// Records made from other records: down-converted polylines and decomposed splines.
#include "outside/morrit/loader.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace morrit {

namespace {

constexpr size_t kMaxSplinePoints = 20000;

struct P2 {
    double x = 0.0, y = 0.0;
};

// Point of a (rational) B-spline at u by de Boor's algorithm.
P2 deBoor(int p, const std::vector<double>& knots, const std::vector<P2>& ctrl,
          const std::vector<double>& w, double u) {
    const int n = int(ctrl.size());
    int k = p;
    while (k < n - 1 && u >= knots[size_t(k + 1)]) ++k;
    std::vector<double> hx(size_t(p + 1)), hy(size_t(p + 1)), hw(size_t(p + 1));
    for (int j = 0; j <= p; ++j) {
        const size_t i = size_t(k - p + j);
        hw[size_t(j)] = w[i];
        hx[size_t(j)] = ctrl[i].x * w[i];
        hy[size_t(j)] = ctrl[i].y * w[i];
    }
    for (int r = 1; r <= p; ++r) {
        for (int j = p; j >= r; --j) {
            const double left = knots[size_t(j + k - p)];
            const double right = knots[size_t(j + 1 + k - r)];
            const double d = right - left;
            const double a = d > 0.0 ? (u - left) / d : 0.0;
            const size_t jj = size_t(j);
            hx[jj] = (1 - a) * hx[jj - 1] + a * hx[jj];
            hy[jj] = (1 - a) * hy[jj - 1] + a * hy[jj];
            hw[jj] = (1 - a) * hw[jj - 1] + a * hw[jj];
        }
    }
    const double ww = hw[size_t(p)];
    if (ww == 0.0 || !std::isfinite(ww)) return {hx[size_t(p)], hy[size_t(p)]};
    return {hx[size_t(p)] / ww, hy[size_t(p)] / ww};
}

} // namespace

void flattenCurve(const std::function<CurvePoint(double)>& at, double t0, double t1, double tolerance,
                  size_t maxPoints, const std::function<void(const CurvePoint&)>& sink) {
    struct Piece {
        double t0, t1;
        CurvePoint p0, p1;
        int depth;
    };
    auto off = [](const CurvePoint& a, const CurvePoint& b, const CurvePoint& p) {
        const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
        if (!(len > 0.0)) return std::hypot(p.x - a.x, p.y - a.y);
        return std::fabs((p.x - a.x) * dy - (p.y - a.y) * dx) / len;
    };
    size_t emitted = 0;
    std::vector<Piece> stack{{t0, t1, at(t0), at(t1), 0}};
    while (!stack.empty()) {
        const Piece pc = stack.back();
        stack.pop_back();
        const double tm = 0.5 * (pc.t0 + pc.t1);
        const CurvePoint m = at(tm);
        const CurvePoint q1 = at(0.5 * (pc.t0 + tm)), q3 = at(0.5 * (tm + pc.t1));
        const bool flat = off(pc.p0, pc.p1, m) <= tolerance && off(pc.p0, pc.p1, q1) <= tolerance &&
                          off(pc.p0, pc.p1, q3) <= tolerance;
        if ((flat && pc.depth >= 2) || pc.depth >= 30 || emitted + stack.size() >= maxPoints || !(tm > pc.t0) ||
            !(pc.t1 > tm)) {
            sink(pc.p1);
            ++emitted;
            continue;
        }
        // The later half goes first onto the stack, so the earlier one is done first.
        stack.push_back({tm, pc.t1, m, pc.p1, pc.depth + 1});
        stack.push_back({pc.t0, tm, pc.p0, m, pc.depth + 1});
    }
}

std::vector<Item> commonHeader(const Store& st, uint32_t from) {
    std::vector<Item> out;
    const RecInfo& info = st.info(from);
    int seen[8] = {};
    static const int codes[8] = {8, 6, 62, 370, 67, 60, 420, 48};
    for (uint32_t i = 0; i < info.xdata && out.size() < 8; ++i) {
        const int c = st.codeAt(from, i);
        for (int k = 0; k < 8; ++k) {
            if (codes[k] == c && !seen[k]) {
                seen[k] = 1;
                out.push_back(st.item(from, i));
            }
        }
    }
    return out;
}

void addItems(Store& st, const std::vector<Item>& items) {
    for (const Item& it : items) st.addItem(it);
}

bool splineToPolyline(Store& st, uint32_t spline, std::vector<uint32_t>& list, double tolerance) {
    const RecInfo info = st.info(spline);
    int degree = 3, flags = 0;
    std::vector<double> knots, weights;
    std::vector<P2> ctrl, fit;
    for (uint32_t i = 0; i < info.xdata; ++i) {
        const Item it = st.item(spline, i);
        switch (it.code) {
        case 70: flags = int(it.integer); break;
        case 71: degree = int(it.integer); break;
        case 40: knots.push_back(it.real); break;
        case 41: weights.push_back(it.real); break;
        case 10: ctrl.push_back({it.real, 0.0}); break;
        case 20: if (!ctrl.empty()) ctrl.back().y = it.real; break;
        case 11: fit.push_back({it.real, 0.0}); break;
        case 21: if (!fit.empty()) fit.back().y = it.real; break;
        default: break;
        }
    }
    std::vector<P2> pts;
    const int n = int(ctrl.size());
    const bool usable = degree >= 1 && degree <= 25 && n > degree &&
                        knots.size() == size_t(n + degree + 1) &&
                        std::is_sorted(knots.begin(), knots.end());
    if (usable) {
        if (weights.size() != ctrl.size()) weights.assign(ctrl.size(), 1.0);
        const double u0 = knots[size_t(degree)], u1 = knots[size_t(n)];
        if (!(u1 > u0)) return false;
        if (tolerance > 0.0) {
            // Each knot span flattened until every piece stays within the tolerance.
            pts.push_back(deBoor(degree, knots, ctrl, weights, u0));
            for (int k = degree; k < n; ++k) {
                const double a = knots[size_t(k)], b = knots[size_t(k + 1)];
                if (!(b > a)) continue;
                flattenCurve([&](double u) {
                    const P2 p = deBoor(degree, knots, ctrl, weights, u);
                    return CurvePoint{p.x, p.y};
                }, a, b, tolerance, kMaxFlatPoints, [&](const CurvePoint& p) { pts.push_back({p.x, p.y}); });
            }
        } else {
            const size_t steps = std::min(kMaxSplinePoints, size_t(n) * 8);
            for (size_t s = 0; s <= steps; ++s) {
                const double u = s == steps ? u1 : u0 + (u1 - u0) * double(s) / double(steps);
                pts.push_back(deBoor(degree, knots, ctrl, weights, u));
            }
        }
    } else if (fit.size() >= 2 && fit.size() <= kMaxSplinePoints) {
        pts = fit;
    } else {
        return false;
    }
    const uint32_t r = st.beginRecord(kLwpolyline, "LWPOLYLINE");
    addItems(st, commonHeader(st, spline));
    st.addInt(90, int64_t(pts.size()));
    st.addInt(70, (flags & 1) ? 1 : 0);
    for (const P2& p : pts) {
        st.addReal(10, p.x);
        st.addReal(20, p.y);
    }
    st.endRecord();
    list.push_back(r);
    return true;
}

void lwpolylineToPolyline(Store& st, uint32_t lw, std::vector<uint32_t>& list) {
    const RecInfo info = st.info(lw);
    struct V {
        double x = 0, y = 0, sw = 0, ew = 0, bulge = 0;
    };
    std::vector<V> vs;
    int flags = 0;
    double constWidth = 0.0, elevation = 0.0;
    for (uint32_t i = 0; i < info.xdata; ++i) {
        const Item it = st.item(lw, i);
        switch (it.code) {
        case 70: flags = int(it.integer); break;
        case 43: constWidth = it.real; break;
        case 38: elevation = it.real; break;
        case 10: vs.push_back({it.real, 0, constWidth, constWidth, 0}); break;
        case 20: if (!vs.empty()) vs.back().y = it.real; break;
        case 40: if (!vs.empty()) vs.back().sw = it.real; break;
        case 41: if (!vs.empty()) vs.back().ew = it.real; break;
        case 42: if (!vs.empty()) vs.back().bulge = it.real; break;
        default: break;
        }
    }
    // The header is taken once: every vertex repeats it.
    const std::vector<Item> head = commonHeader(st, lw);
    const uint32_t p = st.beginRecord(kPolyline, "POLYLINE");
    addItems(st, head);
    st.addInt(66, 1);
    st.addReal(10, 0.0);
    st.addReal(20, 0.0);
    st.addReal(30, elevation);
    st.addInt(70, flags & (1 | 128));
    st.addReal(40, constWidth);
    st.addReal(41, constWidth);
    st.endRecord();
    list.push_back(p);
    for (const V& v : vs) {
        const uint32_t r = st.beginRecord(kVertex, "VERTEX");
        addItems(st, head);
        st.addReal(10, v.x);
        st.addReal(20, v.y);
        st.addReal(30, elevation);
        st.addReal(40, v.sw);
        st.addReal(41, v.ew);
        st.addReal(42, v.bulge);
        st.addInt(70, 0);
        st.endRecord();
        list.push_back(r);
    }
    const uint32_t e = st.beginRecord(kSeqend, "SEQEND");
    addItems(st, head);
    st.endRecord();
    list.push_back(e);
}

} // namespace morrit
