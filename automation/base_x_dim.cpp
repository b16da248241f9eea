// The facade's dimension creators: linear, half, chamfer, ordinate, angle, arc-length, radius
// and diameter dimensions from given points, and the Next forms that continue a series from the
// last entity of the group. Each builds the dimension with the drawing's dimension defaults, lets
// it derive its value text and figure, and adds it as one undoable step (ckCmdPut).

#include "automation/base_x_parts.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/core/obj_zil.h"
#include "db/geom/distance.h"
#include "db/geom/projection.h"
#include "db/geom/vec_angle.h"
#include "db/select/pick_state.h"
#include "db/text/dim.h"
#include "db/text/dim_env.h"
#include "db/text/dima.h"
#include "db/text/dimc.h"
#include "db/text/dimd.h"
#include "db/text/dimk.h"
#include "db/text/diml.h"
#include "db/text/dimo.h"
#include "db/text/dimr.h"
#include "db/text/dims.h"

#include <algorithm>
#include <cmath>
#include <memory>

using namespace bx;
using plat::PArgs;
using plat::PDispatch;
using plat::PHResult;
using plat::PKind;
using plat::PVariant;
using plat::pMethod;

namespace {

using V = tagDVT2D;

constexpr double kTol = 1e-6;
constexpr double kSameDir = 0.999999;
constexpr double kMaxLen = 1e15;

V vAdd(const V& a, const V& b) { return {a.x + b.x, a.y + b.y}; }
V vSub(const V& a, const V& b) { return {a.x - b.x, a.y - b.y}; }
V vMul(const V& a, double f) { return {a.x * f, a.y * f}; }
V vMid(const V& a, const V& b) { return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5}; }
double vDot(const V& a, const V& b) { return a.x * b.x + a.y * b.y; }
double vDist(const V& a, const V& b) { return kDistance2D(&a, &b); }
// Turned by +90 degrees.
V vLeft(const V& a) { return {-a.y, a.x}; }

template <class D>
using DimPtr = std::unique_ptr<D, CKObjZilDel>;

// A point argument with coordinates within the drawing's range (as the other creators take
// them); false when it is none.
bool dimPoint(const PVariant& v, V& out) {
    const double* p = plat::pPointArg(v, 2);
    if (!p || !(std::fabs(p[0]) <= kMaxLen) || !(std::fabs(p[1]) <= kMaxLen)) return false;
    out = {p[0], p[1]};
    return true;
}

// The unit direction from p to q; false when they coincide.
bool dimUnitDir(const V& p, const V& q, V& out) {
    if (vDist(p, q) < kTol) return false;
    return _kGet2dDirOf2P(&q, &p, &out) != 0;
}

// The measuring direction of a direction code: 1 horizontal, 2 vertical, 3 from p1 to p2.
bool dimDirOfCode(int dir, const V& p1, const V& p2, V& out) {
    switch (dir) {
    case 1: out = {1.0, 0.0}; return true;
    case 2: out = {0.0, 1.0}; return true;
    case 3: return dimUnitDir(p1, p2, out);
    default: return false;
    }
}

// Foot of p on the line through o with unit direction u.
V dimFoot(const V& o, const V& u, const V& p) {
    V f;
    _kProjVtT_PD_Get(&o, &u, &p, &f, nullptr);
    return f;
}

// The foot f of a series' next point pt on the last dimension's line a-b (unit direction in c);
// false when the line has no length or the foot falls on `from`, where nothing is measured.
bool dimNextFoot(const V& a, const V& b, const V& from, const V& pt, V& c, V& f) {
    if (!dimUnitDir(a, b, c)) return false;
    f = dimFoot(a, c, pt);
    return vDist(from, f) >= kTol;
}

// The normal of the line through o along c on the side of s.
V dimSideNormal(const V& o, const V& c, const V& s) {
    return _kGet2dDirAroundVt(&s, &o, &c) == -1 ? V{-c.y, c.x} : V{c.y, -c.x};
}

// The unit bisector of two unit directions; u1 turned by +90 degrees when they are opposite.
V dimBisector(const V& u1, const V& u2) {
    const V b = vAdd(u1, u2);
    const double l = std::hypot(b.x, b.y);
    return l < kTol ? vLeft(u1) : vMul(b, 1.0 / l);
}

double dimPlotScale(CZlBase* db) { return dimenv::plotScale(db); }

// A new dimension of the kind with the drawing's default attributes, value-text font and the
// extended attributes of the kind (handed to the dimension); `start` is the value offset of an
// ordinate dimension.
template <class D>
DimPtr<D> dimStart(CZlBase* db, int kind, CZlDimExAttr& ex, const double* start = nullptr) {
    DimPtr<D> d(new D);
    d->m_dimAttr.m_byKind = BYTE(kind);
    d->ckLoadDefAttr(db, 0xffff);
    d->ckLoadDefText(db);
    ex.ckLoadDef(kind, db);
    ex.m_byKind = BYTE(kind);
    if (start) {
        ex.m_dBreakValue = *start;
        ex.m_byBreakOn = std::fabs(*start) >= kTol ? 1 : 0;
    }
    d->ckPutCZlDimExAttr(&ex);
    return d;
}

// Value text (the automatic one, with the marks of the kind when the drawing shows units),
// figure, addition: the index or -1.
template <class D>
long dimFinish(CTvBaseX& x, DimPtr<D> d, V* pts, const CZlDimExAttr& ex) {
    CZlEntGrp* grp = x.thisEntGrp();
    d->ckOpInDimValueStr(grp, &ex, nullptr);
    if (!d->ckChxEntPnt(grp, pts, 1, nullptr)) return -1;
    return x.ckCmdPut(d.release());
}

// The last entity of the group as a dimension of class D (null for anything else).
template <class D>
D* dimLast(CZlEntGrp* grp) {
    return grp ? dynamic_cast<D*>(grp->ckGetEntAtLast()) : nullptr;
}

PHResult dimFail(PVariant& r) { return retLong(r, -1); }

// ---- linear and half dimensions ----

// The feet F1, F2 of p1, p2 on the dimension line and its direction c; false when the code or
// the points give no dimension.
struct DimFirst {
    V p1, p2, line, side, c, f1, f2;
};
bool dimFirstArgs(PArgs a, DimFirst& g) {
    if (!dimPoint(a[0], g.p1) || !dimPoint(a[1], g.p2) || !dimPoint(a[2], g.line) || !dimPoint(a[3], g.side))
        return false;
    if (!dimDirOfCode(a[4].i2, g.p1, g.p2, g.c)) return false;
    g.f1 = dimFoot(g.line, g.c, g.p1);
    g.f2 = dimFoot(g.line, g.c, g.p2);
    return vDist(g.f1, g.f2) >= kTol;
}

// Lays P4, P5, P10 and P12 of a linear dimension at its span from P2, P3 on the side of n.
void dimLinSpan(CZlBase* db, CZlDiml& d, const V& n) {
    V* p = d.m_diml.pts;
    const double t = d.ckGetDimSpan() * dimPlotScale(db);
    p[4] = vAdd(p[2], vMul(n, t));
    p[5] = vAdd(p[3], vMul(n, t));
    p[10] = p[12] = vMid(p[4], p[5]);
}

void dimClearOutTerm(CZlBase* db, CZlDim& d) {
    if (CZlDim::s_ckIsNeedOutTerm(db, &d, dimPlotScale(db), 0)) d.m_dimAttr.m_byFlags &= BYTE(~CZlDimAttr::F_DIR);
}

template <int Kind>
PHResult dimLinFirst(PDispatch& disp, PArgs a, PVariant& r) {
    CTvBaseX& x = self(disp);
    CZlBase* db = x.GetZlBase();
    DimFirst g;
    if (!db || !x.thisEntGrp() || !dimFirstArgs(a, g)) return dimFail(r);
    CZlDimExAttr ex;
    auto d = dimStart<CZlDiml>(db, Kind, ex);
    d->_ckRePutCZlDimAttr(1, 0, d->ckGetDimSpan());
    V* p = d->m_diml.pts;
    p[0] = g.p1;
    p[1] = g.p2;
    p[2] = g.f1;
    p[3] = g.f2;
    p[11] = g.side;
    dimLinSpan(db, *d, dimSideNormal(g.line, g.c, g.side));
    if (Kind == 3) p[11] = g.f1;
    dimClearOutTerm(db, *d);
    return retLong(r, dimFinish(x, std::move(d), p, ex));
}

// CstdNext (kind of the previous, 1 or 2) and CrunNext (kind 4 after 3 or 4).
template <bool Run>
PHResult dimLinNext(PDispatch& disp, PArgs a, PVariant& r) {
    CTvBaseX& x = self(disp);
    CZlBase* db = x.GetZlBase();
    V pt;
    CZlDiml* q = dimLast<CZlDiml>(x.thisEntGrp());
    if (!db || !q || !dimPoint(a[0], pt)) return dimFail(r);
    const int qKind = q->m_dimAttr.m_byKind;
    if (Run ? (qKind != 3 && qKind != 4) : (qKind != 1 && qKind != 2)) return dimFail(r);
    const V* qp = q->m_diml.pts;
    V c, f;
    if (!dimNextFoot(qp[2], qp[3], qp[3], pt, c, f)) return dimFail(r);
    const int kind = Run ? 4 : qKind;
    CZlDimExAttr ex;
    auto d = dimStart<CZlDiml>(db, kind, ex);
    d->_ckRePutCZlDimAttr(q->m_dimAttr.m_byTierNo, 1, q->ckGetDimSpan());
    V* p = d->m_diml.pts;
    p[0] = qp[1];
    p[1] = pt;
    p[2] = qp[3];
    p[3] = f;
    p[11] = qp[11];
    dimLinSpan(db, *d, dimSideNormal(qp[2], c, Run ? qp[10] : qp[11]));
    if (!Run) {
        if (kind != 2) p[11] = qp[10];
        dimClearOutTerm(db, *d);
    }
    return retLong(r, dimFinish(x, std::move(d), p, ex));
}

// The next dimension of a parallel stack: one level further out than the top of the last one's level,
// measured from the stack's common base point.
PHResult bxPutDimnDstdNext(PDispatch& disp, PArgs a, PVariant& r) {
    CTvBaseX& x = self(disp);
    CZlBase* db = x.GetZlBase();
    CZlEntGrp* grp = x.thisEntGrp();
    V pt;
    CZlDiml* q = dimLast<CZlDiml>(grp);
    if (!db || !q || q->m_dimAttr.m_byKind != 2 || !dimPoint(a[0], pt)) return dimFail(r);
    const int last = grp->ckGetEntCn() - 1;
    auto* top = dynamic_cast<CZlDiml*>(grp->ckGetEntAt(grp->ckGetDimJoinTopLay(last, 0, 0)));
    if (!top) return dimFail(r);
    const V* rp = top->m_diml.pts;
    V c, f;
    if (!dimNextFoot(rp[2], rp[3], rp[2], pt, c, f)) return dimFail(r);
    CZlDimExAttr ex;
    auto d = dimStart<CZlDiml>(db, 2, ex);
    d->_ckRePutCZlDimAttr(top->m_dimAttr.m_byTierNo + 1, 0, top->ckGetDimSpan() + ex.m_dSpacing);
    V* p = d->m_diml.pts;
    p[0] = rp[0];
    p[1] = pt;
    p[2] = rp[2];
    p[3] = f;
    p[11] = rp[11];
    dimLinSpan(db, *d, dimSideNormal(rp[2], c, rp[11]));
    dimClearOutTerm(db, *d);
    return retLong(r, dimFinish(x, std::move(d), p, ex));
}

// Lays P4 and P8 of a half dimension at its span on the side of n.
void dimHalfSpan(CZlBase* db, CZlDims& d, const V& n) {
    V* p = d.m_dims.pts;
    const double t = d.ckGetDimSpan() * dimPlotScale(db);
    p[4] = vAdd(p[3], vMul(n, t));
    p[8] = vAdd(p[2], vMul(n, t));
}

PHResult bxPutDimnDhaf(PDispatch& disp, PArgs a, PVariant& r) {
    CTvBaseX& x = self(disp);
    CZlBase* db = x.GetZlBase();
    DimFirst g;
    if (!db || !x.thisEntGrp() || !dimFirstArgs(a, g)) return dimFail(r);
    CZlDimExAttr ex;
    auto d = dimStart<CZlDims>(db, 5, ex);
    d->_ckRePutCZlDimAttr(1, 0, d->ckGetDimSpan());
    V* p = d->m_dims.pts;
    p[0] = g.p1;
    p[1] = g.p2;
    p[2] = g.f1;
    p[3] = g.f2;
    p[7] = g.side;
    dimHalfSpan(db, *d, dimSideNormal(g.line, g.c, g.side));
    return retLong(r, dimFinish(x, std::move(d), p, ex));
}

PHResult bxPutDimnDhafNext(PDispatch& disp, PArgs a, PVariant& r) {
    CTvBaseX& x = self(disp);
    CZlBase* db = x.GetZlBase();
    V pt;
    CZlDims* q = dimLast<CZlDims>(x.thisEntGrp());
    if (!db || !q || !dimPoint(a[0], pt)) return dimFail(r);
    const V* qp = q->m_dims.pts;
    V c, f;
    if (!dimNextFoot(qp[2], qp[3], qp[2], pt, c, f)) return dimFail(r);
    CZlDimExAttr ex;
    auto d = dimStart<CZlDims>(db, 5, ex);
    d->_ckRePutCZlDimAttr(q->m_dimAttr.m_byTierNo + 1, 0, q->ckGetDimSpan() + ex.m_dSpacing);
    V* p = d->m_dims.pts;
    p[0] = qp[0];
    p[1] = pt;
    p[2] = qp[2];
    p[3] = f;
    p[7] = qp[7];
    dimHalfSpan(db, *d, dimSideNormal(qp[2], c, qp[7]));
    return retLong(r, dimFinish(x, std::move(d), p, ex));
}

// ---- chamfer ----

// The chamfer line picked at p1 (tolerance |p1 p2|, at least 1; the pick state is restored),
// with a leader from p1 across the line to the foot of p2.
PHResult bxPutDimnCut(PDispatch& disp, PArgs a, PVariant& r) {
    CTvBaseX& x = self(disp);
    CZlBase* db = x.GetZlBase();
    CZlEntGrp* grp = x.thisEntGrp();
    V p1, p2;
    if (!db || !grp || !dimPoint(a[0], p1) || !dimPoint(a[1], p2)) return dimFail(r);
    CZlEnt* picked = nullptr;
    int index = -1;
    {
        _CTraceScope pick(db, std::max(vDist(p1, p2), 1.0));
        if (!grp->ckSelObjLine(&p1, &picked, &index, 0, 1, 0)) picked = nullptr;
    }
    auto* line = dynamic_cast<CZlLine*>(picked);
    V u;
    if (!line || !dimUnitDir(line->vs(), line->ve(), u)) return dimFail(r);
    const V n = vLeft(u);
    const V q2 = dimFoot(p1, n, p2);
    CZlDimExAttr ex;
    auto d = dimStart<CZlDimc>(db, 14, ex);
    _CZlDimc& c = d->m_dimc;
    c.pts[0] = line->vs();
    c.pts[1] = line->ve();
    c.pts[2] = p1;
    c.extBase = p1;
    c.pts[3] = c.pts[4] = q2;
    d->m_dimAttr.m_byFlags |= CZlDimAttr::F_DIR;
    return retLong(r, dimFinish(x, std::move(d), c.pts, ex));
}

// ---- ordinate ----

PHResult bxPutDimnOrdd(PDispatch& disp, PArgs a, PVariant& r) {
    CTvBaseX& x = self(disp);
    CZlBase* db = x.GetZlBase();
    V p1, p2, line, text;
    if (!db || !x.thisEntGrp() || !dimPoint(a[0], p1) || !dimPoint(a[1], p2) || !dimPoint(a[2], line) ||
        !dimPoint(a[3], text))
        return dimFail(r);
    const double start = a[4].r8;
    const int dir = a[5].i2;
    if (!(start >= -kMaxLen && start <= kMaxLen) || dir < 1 || dir > 3) return dimFail(r);
    V d, f;
    if (dimDirOfCode(dir, p1, p2, d)) f = vLeft(d);
    else if (!dimUnitDir(p2, line, f)) return dimFail(r);
    CZlDimExAttr ex;
    auto dim = dimStart<CZlDimo>(db, 7, ex, &start);
    dim->ckSetDimBreak(start, ex.m_byBreakOn);
    V* p = dim->m_dimo.pts;
    p[0] = p1;
    p[1] = p2;
    p[2] = dimFoot(p1, f, line);
    p[3] = dimFoot(p2, f, line);
    p[7] = text;
    p[8] = p[3];
    return retLong(r, dimFinish(x, std::move(dim), p, ex));
}

// The next ordinate of a row: split off the last ordinate dimension at p.
PHResult bxPutDimnOrddNext(PDispatch& disp, PArgs a, PVariant& r) {
    CTvBaseX& x = self(disp);
    CZlBase* db = x.GetZlBase();
    CZlEntGrp* grp = x.thisEntGrp();
    V pt;
    CZlDimo* q = dimLast<CZlDimo>(grp);
    const double start = a[1].r8;
    if (!db || !q || !dimPoint(a[0], pt) || !(start >= -kMaxLen && start <= kMaxLen)) return dimFail(r);
    auto* split = dynamic_cast<CZlDimo*>(q->ckSplitDim(grp, &pt, 0, nullptr, 1, 0));
    if (!split) return dimFail(r);
    DimPtr<CZlDimo> d(split);
    CZlDimExAttr ex;
    ex.ckLoadDef(7, db);
    ex.m_byKind = 7;
    ex.m_dBreakValue = start;
    ex.m_byBreakOn = std::fabs(start) >= kTol ? 1 : 0;
    d->ckSetDimBreak(start, ex.m_byBreakOn);
    V* p = d->m_dimo.pts;
    return retLong(r, dimFinish(x, std::move(d), p, ex));
}

// ---- angle and arc length ----

PHResult bxPutDimnAngl(PDispatch& disp, PArgs a, PVariant& r) {
    CTvBaseX& x = self(disp);
    CZlBase* db = x.GetZlBase();
    V c, p1, p2, line, u1, u2;
    if (!db || !x.thisEntGrp() || !dimPoint(a[0], c) || !dimPoint(a[1], p1) || !dimPoint(a[2], p2) ||
        !dimPoint(a[3], line))
        return dimFail(r);
    const double t = vDist(line, c);
    if (t < kTol || !dimUnitDir(c, p1, u1) || !dimUnitDir(c, p2, u2) || vDot(u1, u2) > kSameDir) return dimFail(r);
    CZlDimExAttr ex;
    auto d = dimStart<CZlDima>(db, 8, ex);
    V* p = d->m_dima.pts;
    p[0] = c;
    p[1] = p1;
    p[2] = p2;
    p[3] = vAdd(c, vMul(u1, t));
    p[4] = vAdd(c, vMul(u2, t));
    p[9] = p[10] = vAdd(c, vMul(dimBisector(u1, u2), t));
    return retLong(r, dimFinish(x, std::move(d), p, ex));
}

PHResult bxPutDimnAnglNext(PDispatch& disp, PArgs a, PVariant& r) {
    CTvBaseX& x = self(disp);
    CZlBase* db = x.GetZlBase();
    V pt, u1, u2;
    CZlDima* q = dimLast<CZlDima>(x.thisEntGrp());
    // An arc-length dimension shares the angle record but is no angle.
    if (!db || !q || q->ckType() != 13 || !dimPoint(a[0], pt)) return dimFail(r);
    const V* qp = q->m_dima.pts;
    const double t = vDist(qp[4], qp[0]);
    if (t < kTol || !dimUnitDir(qp[0], qp[2], u1) || !dimUnitDir(qp[0], pt, u2) || vDot(u1, u2) > kSameDir)
        return dimFail(r);
    CZlDimExAttr ex;
    auto d = dimStart<CZlDima>(db, 9, ex);
    d->m_dimAttr.ckSetDimA_sw1(0);
    V* p = d->m_dima.pts;
    p[0] = qp[0];
    p[1] = qp[2];
    p[2] = pt;
    p[3] = qp[4];
    p[4] = vAdd(qp[0], vMul(u2, t));
    p[9] = p[10] = vAdd(qp[0], vMul(dimBisector(u1, u2), t));
    return retLong(r, dimFinish(x, std::move(d), p, ex));
}

PHResult bxPutDimnAlen(PDispatch& disp, PArgs a, PVariant& r) {
    CTvBaseX& x = self(disp);
    CZlBase* db = x.GetZlBase();
    V c, s, e, line, u1, u2;
    if (!db || !x.thisEntGrp() || !dimPoint(a[0], c) || !dimPoint(a[1], s) || !dimPoint(a[2], e) ||
        !dimPoint(a[3], line))
        return dimFail(r);
    const int placement = a[4].i2;
    const double t = vDist(line, c);
    if ((placement != 0 && placement != 1) || t < kTol || !dimUnitDir(c, s, u1) || !dimUnitDir(c, e, u2))
        return dimFail(r);
    CZlDimExAttr ex;
    auto d = dimStart<CZlDimk>(db, 15, ex);
    d->m_dimAttr.ckSetDimA_atype(placement);
    V* p = d->m_dima.pts;
    p[0] = c;
    p[1] = s;
    p[2] = e;
    if (!CZlDimk::s_ckDimkBasePoint(placement, p, line)) return dimFail(r);
    p[9] = p[10] = vAdd(c, vMul(dimBisector(u1, u2), t));
    return retLong(r, dimFinish(x, std::move(d), p, ex));
}

// ---- radius and diameter ----

// The unit direction from the centre to the line point; (1, 0) when they coincide.
V dimRadialDir(const V& c, const V& line) {
    V u;
    return dimUnitDir(c, line, u) ? u : V{1.0, 0.0};
}

PHResult bxPutDimnRad(PDispatch& disp, PArgs a, PVariant& r) {
    CTvBaseX& x = self(disp);
    CZlBase* db = x.GetZlBase();
    V c, line;
    const double radius = a[2].r8;
    if (!db || !x.thisEntGrp() || !dimPoint(a[0], c) || !dimPoint(a[1], line) ||
        !(radius >= kTol && radius <= kMaxLen))
        return dimFail(r);
    CZlDimExAttr ex;
    auto d = dimStart<CZlDimr>(db, 10, ex);
    _CZlDimr& m = d->m_dimr;
    m.pts[0] = c;
    m.pts[2] = m.pts[3] = line;
    m.pts[1] = vAdd(c, vMul(dimRadialDir(c, line), radius));
    m.auxPt = m.pts[1];
    CZlDimAttr& at = d->m_dimAttr;
    at.ckSetDimA_sw1(0);
    if (at.kmDimA_dir() && radius < vDist(line, c)) at.kmDimA_SetOutsideDir();
    return retLong(r, dimFinish(x, std::move(d), m.pts, ex));
}

PHResult bxPutDimnDiam(PDispatch& disp, PArgs a, PVariant& r) {
    CTvBaseX& x = self(disp);
    CZlBase* db = x.GetZlBase();
    V c, line;
    const double diameter = a[2].r8;
    if (!db || !x.thisEntGrp() || !dimPoint(a[0], c) || !dimPoint(a[1], line) ||
        !(diameter >= kTol) || !std::isfinite(diameter))
        return dimFail(r);
    const double half = diameter / 2;
    const V u = dimRadialDir(c, line);
    const bool outside = vDist(line, c) >= half;
    CZlDimExAttr ex;
    auto d = dimStart<CZlDimd>(db, 13, ex);
    _CZlDimd& m = d->m_dimd;
    m.pts[0] = c;
    m.pts[2] = m.pts[3] = line;
    m.pts[1] = vAdd(c, vMul(u, outside ? -half : half));
    m.auxPt[0] = m.pts[1];
    m.auxPt[1] = vSub(vMul(c, 2.0), m.pts[1]);
    CZlDimAttr& at = d->m_dimAttr;
    at.ckSetDimA_sw1(0);
    at.ckSetDimA_sw2(0);
    if (at.kmDimA_dir() && outside) at.kmDimA_SetOutsideDir();
    return retLong(r, dimFinish(x, std::move(d), m.pts, ex));
}

} // namespace

std::span<const plat::PMember> bxDimMembers() {
    static constexpr plat::PMember kMembers[] = {
        pMethod("putDimnAlen", PKind::Long, {kV, kV, kV, kV, kS}, bxPutDimnAlen),
        pMethod("putDimnAngl", PKind::Long, {kV, kV, kV, kV}, bxPutDimnAngl),
        pMethod("putDimnAnglNext", PKind::Long, {kV}, bxPutDimnAnglNext),
        pMethod("putDimnCrun", PKind::Long, {kV, kV, kV, kV, kS}, dimLinFirst<3>),
        pMethod("putDimnCrunNext", PKind::Long, {kV}, dimLinNext<true>),
        pMethod("putDimnCstd", PKind::Long, {kV, kV, kV, kV, kS}, dimLinFirst<1>),
        pMethod("putDimnCstdNext", PKind::Long, {kV}, dimLinNext<false>),
        pMethod("putDimnCut", PKind::Long, {kV, kV}, bxPutDimnCut),
        pMethod("putDimnDhaf", PKind::Long, {kV, kV, kV, kV, kS}, bxPutDimnDhaf),
        pMethod("putDimnDhafNext", PKind::Long, {kV}, bxPutDimnDhafNext),
        pMethod("putDimnDiam", PKind::Long, {kV, kV, kD}, bxPutDimnDiam),
        pMethod("putDimnDstd", PKind::Long, {kV, kV, kV, kV, kS}, dimLinFirst<2>),
        pMethod("putDimnDstdNext", PKind::Long, {kV}, bxPutDimnDstdNext),
        pMethod("putDimnOrdd", PKind::Long, {kV, kV, kV, kV, kD, kS}, bxPutDimnOrdd),
        pMethod("putDimnOrddNext", PKind::Long, {kV, kD}, bxPutDimnOrddNext),
        pMethod("putDimnRad", PKind::Long, {kV, kV, kD}, bxPutDimnRad),
        pMethod("putDimnSstd", PKind::Long, {kV, kV, kV, kV, kS}, dimLinFirst<0>),
    };
    return kMembers;
}
