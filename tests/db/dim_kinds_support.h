#pragma once
// Every dimension class and kind built as the commands build them (linear, angle, arc length,
// ordinate, radius, large arc, diameter, chamfer, half, coordinate), and a joined linear
// chain, at any size and place: for the tests that save, reopen, undo and redo whole drawings.

#include "db/core/ent_grp.h"
#include "db/text/dimb.h"
#include "db/text/dimc.h"
#include "db/text/dimo.h"
#include "db/text/dimz.h"
#include "tests/db/dimchain_support.h"
#include "tests/db/text_dimrad_support.h"
#include "tests/db/text_diml_support.h"

#include <algorithm>
#include <vector>

namespace tvtest {

inline constexpr int kDimKinds = 25;

// The value text's typed switch as the drawing readers set it: on for a text they do not
// take for the automatic value (a 0 of a dimension that rounds to nothing among them).
inline CZlDim* settledTypedText(CZlDim* d, CZlEntGrp* g) {
    if (d->m_dimAttr.m_byKind != 26 && !d->ckIsSameAutoValueStr(g, d->m_strAttr.m_str, nullptr, nullptr, nullptr, 0))
        d->m_dimAttr.ckSetDimA_textFlag(1);
    return d;
}

// Dimension i (0..kDimKinds-1) of size s placed at c in the group.
inline CZlDim* dimKindAt(CZlEntGrp* g, int i, double s, tagDVT2D c = {0, 0}) {
    using namespace dimradtest;
    // The program's constant tables, set up at its start (the layouts use them).
    _CKMVar::_ckInitConsts();
    auto at = [&](double x, double y) { return tagDVT2D{c.x + x * s, c.y + y * s}; };
    const int linear[] = {0, 1, 2, 6};
    if (i < 4) return dimltest::makeDiml(g, at(0, 0), at(10, 3), at(0, 5), linear[i]);
    if (i == 4) return makeDima(g, at(0, 0), at(10, 0), at(0, 10), at(7, 7), 8);
    if (i == 5) return makeDima(g, at(0, 0), at(10, 0), at(0, 10), at(-7, -7), 9);
    if (i == 6) return makeDima<CZlDimk>(g, at(0, 0), at(10, 0), at(0, 10), at(9, 9), 15);
    const int radius[] = {10, 11, 19, 23};
    if (i < 11) return makeDimr(g, at(0, 0), at(10, 0), at(5, 2), radius[i - 7], at(14, 3));
    const int diameter[] = {13, 16, 22};
    if (i < 14) return makeDimd(g, at(0, 0), at(10, 0), at(5, 2), diameter[i - 11], at(14, 3));
    if (i < 16)
        return makeDims(g, at(0, 0), at(10, 0), at(0, -4), {1, 0}, 2 * s, at(0, -4), i == 14 ? 5 : 18);
    if (i < 18) {
        auto* b = new CZlDimb();
        commonAttrs(*b, i == 16 ? 12 : 20);
        b->m_dimb.termLength = 3;
        const tagDVT2D p[5] = {at(60, -200), at(60, 20), at(60, -10), at(50, -20), at(50, -60)};
        std::copy(p, p + 5, b->m_dimb.pts);
        b->ckChxEntPnt(g, nullptr, 1, nullptr);
        return b;
    }
    if (i < 20) {
        auto* d = new CZlDimc();
        commonAttrs(*d, i == 18 ? 14 : 21);
        d->m_dimc.termLength = 3;
        d->m_dimc.dimDistance = 1;
        d->m_dimc.overshoot = 2;
        const tagDVT2D p[5] = {at(-70, 40), at(-60, 50), at(-65, 45), at(-47, 50), at(-47, 50)};
        std::copy(p, p + 5, d->m_dimc.pts);
        d->m_dimc.extBase = p[2];
        d->ckChxEntPnt(g, nullptr, 1, nullptr);
        return d;
    }
    if (i < 22) {
        const double x = i == 20 ? 0.0 : 12.5;
        auto* o = new CZlDimo();
        commonAttrs(*o, 7);
        o->m_dimAttr.m_byTermStart = 3;
        _CZlDimo& r = o->m_dimo;
        r.dimDistance = 2;
        r.overshoot = 2;
        r.termLength = 3;
        r.pts[0] = at(0, 0);
        r.pts[1] = at(x, x == 0.0 ? 0.0 : -10);
        r.pts[2] = at(0, 30);
        r.pts[3] = at(x, 30);
        r.pts[7] = at(x, 60);
        // The readers recompute an ordinate from its stored points; the first computation
        // starts from none.
        o->ckChxEntPnt(g, nullptr, 1, nullptr);
        o->ckChxEntPnt(g, nullptr, 1, nullptr);
        return o;
    }
    const int kind = 24 + (i - 22);
    auto* z = new CZlDimz();
    commonAttrs(*z, kind);
    z->m_dimAttr.ckSetDimA_sw2(1);
    z->m_dimAttr.m_byLeaderTerm = 4;
    z->m_termLength = 3;
    z->m_overshoot = 2;
    z->m_markHeight = 2;
    z->m_pts[0] = at(0, 0);
    z->m_pts[1] = at(40, 20);
    z->m_pts[2] = z->m_pts[3] = at(55, 35);
    if (kind == 24) {
        z->m_strAttr.m_str = QStringLiteral("X");
        z->m_yText = QStringLiteral("Y");
    }
    z->ckChxEntPnt(g, nullptr, 1, nullptr);
    return z;
}

// A joined chain of n linear dimensions along x from x0 in steps of size s: the head's join
// byte 2, each member's 1.
inline std::vector<CZlEnt*> dimChainOf(CZlEntGrp* g, int n, double x0, double s) {
    std::vector<CZlEnt*> out;
    for (int k = 0; k < n; ++k)
        out.push_back(
            settledTypedText(dimchaintest::makeChainDiml(g, x0 + k * s, x0 + (k + 1) * s, s, 1, k == 0 ? 2 : 1, 1), g));
    return out;
}

} // namespace tvtest
