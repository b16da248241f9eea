#pragma once
// Fills for the tests: outlines of squares and rings, and the strokes a fill draws gathered as
// segments.

#include "db/core/fill.h"
#include "db/core/sub_ent.h"
#include "db/geom/sub_grp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace tvtest {

struct Seg {
    tagDVT2D a, b;
    double len() const { return std::hypot(b.x - a.x, b.y - a.y); }
    bool horizontal(double tol) const { return std::fabs(a.y - b.y) <= tol; }
    bool operator==(const Seg& o) const { return a.x == o.a.x && a.y == o.a.y && b.x == o.b.x && b.y == o.b.y; }
};

// Appends the closed counter-clockwise rectangle (x0, y0)-(x1, y1) as four lines.
inline void addRect(CZlSubGrp& g, double x0, double y0, double x1, double y1) {
    const int i = g.ckGetCn();
    g.ckStackLine(USHORT(i), {x0, y0}, {x1, y0}, 0);
    g.ckStackLine(USHORT(i + 1), {x1, y0}, {x1, y1}, 0);
    g.ckStackLine(USHORT(i + 2), {x1, y1}, {x0, y1}, 0);
    g.ckStackLine(USHORT(i + 3), {x0, y1}, {x0, y0}, 0);
}

// A fill of the type and values over the rectangle (x0, y0)-(x1, y1).
inline std::unique_ptr<CZlFill, void (*)(CZlFill*)> rectFill(double x0, double y0, double x1, double y1, int type,
                                                            std::vector<double> values,
                                                            tagDVT2D base = {0.0, 0.0}) {
    std::unique_ptr<CZlFill, void (*)(CZlFill*)> f(new CZlFill, [](CZlFill* p) { p->ckDel(); });
    addRect(f->theSubGrp(), x0, y0, x1, y1);
    f->ckSetPattern(type, values.data(), int(values.size()));
    f->theBaseVt() = base;
    f->ckCalReg2D(nullptr, nullptr);
    return f;
}

// The strokes of the fill drawn in collecting mode (surface dc, or none).
inline std::vector<Seg> strokes(CZlFill& f, CKDC* dc = nullptr) {
    CZlSubGrp out;
    EXPECT_EQ(f.ckMakeDrawPtn2ZlSubGrp(dc, &out), 1);
    std::vector<Seg> segs;
    for (int i = 0; i < out.ckGetCn(); ++i) {
        CZlSubEnt* p = out.ckGetObj(i);
        EXPECT_NE(p, nullptr);
        if (!p) continue;
        EXPECT_EQ(p->ckType(), 257);
        const tagDVT2D* t = p->ckGetTermVt();
        segs.push_back({t[0], t[1]});
    }
    return segs;
}

// The distinct heights of the horizontal strokes, ascending (values within tol merged).
inline std::vector<double> heights(const std::vector<Seg>& segs, double tol) {
    std::vector<double> ys;
    for (const Seg& s : segs)
        if (s.horizontal(tol)) ys.push_back(s.a.y);
    std::sort(ys.begin(), ys.end());
    std::vector<double> out;
    for (double y : ys)
        if (out.empty() || y - out.back() > tol) out.push_back(y);
    return out;
}

} // namespace tvtest
