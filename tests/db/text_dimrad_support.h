#pragma once
// Shared set-up of the half, radius, diameter, angle and arc-length dimension tests: common
// attributes (arrows of length 3, gap 1, overshoot 2, shaft 2, stroke font 3.5 high, symbol
// shown) and the pieces of a figure.

#include "db/core/ppp_tbl.h"
#include "db/core/sub_ent.h"
#include "db/geom/sub_grp.h"
#include "db/text/dima.h"
#include "db/text/dimd.h"
#include "db/text/dimk.h"
#include "db/text/dimr.h"
#include "db/text/dims.h"
#include "db/text/text_measure.h"
#include "tests/db/text_diml_support.h"
#include "tests/db/text_entity_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>
#include <ostream>
#include <vector>

namespace dimradtest {

inline void commonAttrs(CZlDim& d, int kind) {
    d.m_dimAttr.m_byKind = BYTE(kind);
    d.m_dimAttr.m_byTierNo = 1;
    d.m_dimAttr.m_byTermStart = 1;
    d.m_dimAttr.m_byTermEnd = 1;
    d.m_dimAttr.m_byLeaderTerm = 1;
    d.m_dimAttr.ckSetDimA_UnitDisp(1);
    d.m_strAttr.m_font = texttest::strokeFont(3.5, 3.5, 0.0, 1.0, 4);
    d.m_wLayer = 1;
    d.m_mcColor1.setIndex(1);
    d.m_mcColor2.setIndex(1);
    d.m_byPen1 = d.m_byPen2 = 1;
}

// A radius dimension of a circle about c through the mark point m with its text at t.
inline CZlDimr* makeDimr(CZlEntGrp* grp, const tagDVT2D& c, const tagDVT2D& m, const tagDVT2D& t, int kind = 10,
                         const tagDVT2D& p3 = {0, 0}) {
    auto* d = new CZlDimr();
    commonAttrs(*d, kind);
    _CZlDimr& r = d->m_dimr;
    r.termLength = 3;
    r.shaftLength = 2;
    r.dimDistance = 1;
    r.overshoot = 2;
    r.pts[0] = c;
    r.pts[1] = m;
    r.pts[2] = t;
    r.pts[3] = p3;
    r.auxPt = m;
    d->ckChxEntPnt(grp, nullptr, 1, nullptr);
    d->ckCalReg2D(nullptr, grp);
    return d;
}

// A diameter dimension about c with its first mark at m and its text at t.
inline CZlDimd* makeDimd(CZlEntGrp* grp, const tagDVT2D& c, const tagDVT2D& m, const tagDVT2D& t, int kind = 13,
                         const tagDVT2D& p3 = {0, 0}) {
    auto* d = new CZlDimd();
    commonAttrs(*d, kind);
    _CZlDimd& r = d->m_dimd;
    r.termLength = 3;
    r.shaftLength = 2;
    r.dimDistance = 1;
    r.overshoot = 2;
    r.pts[0] = c;
    r.pts[1] = m;
    r.pts[2] = t;
    r.pts[3] = p3;
    r.auxPt[0] = m;
    r.auxPt[1] = {2 * c.x - m.x, 2 * c.y - m.y};
    d->ckChxEntPnt(grp, nullptr, 1, nullptr);
    d->ckCalReg2D(nullptr, grp);
    return d;
}

// The figure pieces of a dimension whose value word is flags.
inline std::vector<const CZlSubEnt*> piecesWith(CZlDim& d, UINT flags) {
    std::vector<const CZlSubEnt*> out;
    if (!d.m_pDrawFig) return out;
    for (int i = 0; i < d.m_pDrawFig->ckGetCn(); ++i)
        if (CZlSubEnt* p = d.m_pDrawFig->ckGetObj(i); p && UINT(p->m_nVal) == flags) out.push_back(p);
    return out;
}

constexpr int kSubLine = 257, kSubCirc = 259, kSubArc = 260, kSubTerm = 263, kSubPoly = 264;

// A half dimension of p0 (mirrored) and p1 (measured) with its base line through at along
// dir, the span and the span's reference point ref.
inline CZlDims* makeDims(CZlEntGrp* grp, const tagDVT2D& p0, const tagDVT2D& p1, const tagDVT2D& at,
                         const tagDVT2D& dir, double span, const tagDVT2D& ref, int kind = 5) {
    auto* d = new CZlDims();
    commonAttrs(*d, kind);
    d->m_dimAttr.ckSetDimA_sw1(1);
    _CZlDims& r = d->m_dims;
    r.dimDistance = 1;
    r.overshoot = 2;
    r.termLength = 3;
    r.shaftLength = 2;
    r.span = span;
    r.pts[0] = p0;
    r.pts[1] = p1;
    r.pts[2] = at;
    r.pts[3] = {at.x + dir.x, at.y + dir.y};
    r.pts[7] = ref;
    d->ckChxEntPnt(grp, nullptr, 1, nullptr);
    d->ckCalReg2D(nullptr, grp);
    return d;
}

// An angle dimension (or an arc-length one) of the vertex or centre c and the leg points or
// arc ends a, b with its arc through r.
template <class T = CZlDima>
inline T* makeDima(CZlEntGrp* grp, const tagDVT2D& c, const tagDVT2D& a, const tagDVT2D& b, const tagDVT2D& r,
                   int kind = 8) {
    auto* d = new T();
    commonAttrs(*d, kind);
    d->m_dimAttr.ckSetDimA_sw1(1);
    d->m_dimAttr.ckSetDimA_sw2(1);
    _CZlDima& x = d->m_dima;
    x.dimDistance = 1;
    x.overshoot = 2;
    x.termLengthStart = x.termLengthEnd = 3;
    x.leaderTermLength = 3;
    x.shaftLength = x.shaftLength2 = 2;
    x.pts[0] = c;
    x.pts[1] = a;
    x.pts[2] = b;
    if constexpr (std::is_same_v<T, CZlDimk>) {
        x.pts[9] = r;
        CZlDimk::s_ckDimkBasePoint(d->m_dimAttr.kmDimA_atype(), x.pts, r);
    } else {
        CZlDima::s_ckDimaBasePoint(x.pts, r);
    }
    d->ckChxEntPnt(grp, x.pts, 0, nullptr);
    d->ckCalReg2D(nullptr, grp);
    return d;
}

struct FigPiece {
    int type;
    UINT flags;
    bool operator==(const FigPiece& o) const { return type == o.type && flags == o.flags; }
};
inline std::ostream& operator<<(std::ostream& os, const FigPiece& p) {
    return os << "{" << p.type << ", 0x" << std::hex << p.flags << std::dec << "}";
}

inline std::vector<FigPiece> figPieces(CZlSubGrp* fig) {
    std::vector<FigPiece> out;
    if (!fig) return out;
    for (int i = 0; i < fig->ckGetCn(); ++i)
        if (CZlSubEnt* p = fig->ckGetObj(i)) out.push_back({p->ckType(), UINT(p->m_nVal)});
    return out;
}

using dimltest::near;

} // namespace dimradtest
