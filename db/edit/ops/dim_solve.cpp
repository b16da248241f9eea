// Solving dimensions and holes into the plain entities that draw them, and the count of the
// entities that writing dimensions for an older revision adds.

#include "db/core/ent_grp.h"

#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/head.h"
#include "db/core/hole.h"
#include "db/core/line.h"
#include "db/core/paint.h"
#include "db/geom/distance.h"
#include "db/geom/sub_grp.h"
#include "db/geom/sub_marks.h"
#include "db/text/atext.h"
#include "db/text/dim.h"
#include "db/text/dima.h"
#include "db/text/dimc.h"
#include "db/text/dimd.h"
#include "db/text/dimr.h"
#include "db/text/dim_env.h"
#include "db/text/dimz.h"

#include <cmath>
#include <vector>

namespace {

constexpr double kSolveTol = 1e-6;

// The selected entities that pass the test, ascending.
template <class Pred> CKIntAr solveSelList(CZlEntGrp* grp, Pred pred) {
    CKIntAr sel;
    grp->ckSortGetSelAr(sel);
    CKIntAr out;
    for (int k = 0; k < sel.ckGetCn(); ++k) {
        CZlEnt* e = grp->ckGetEntAt(sel[k]);
        if (e && pred(e)) out.kInc(sel[k]);
    }
    return out;
}

// Parent step, the pieces of the listed entities, then their delete; the group brought up
// to date on success.
template <class Pieces> int solveSelected(CZlEntGrp* grp, USHORT parent, CKIntAr& list, Pieces pieces) {
    if (list.ckGetCn() < 1) return 0;
    if (!grp->ckCmdParent(parent)) return 0;
    if (!pieces(list.ckGetCn(), list.ckGetData())) return 0;
    CKDReg2D deleted;
    if (!grp->ckCmdDel(&list, 0, &deleted, 1)) return 0;
    grp->ckReGetReg2D(nullptr, 0);
    grp->ckReBuildGrpCnAr(1);
    grp->_ckClearBackupSel();
    return 1;
}

// The attributes of a solved piece: never selected.
_CZlEntAttr solveAttr(const _CZlEntAttr& src) {
    _CZlEntAttr a = src;
    a.m_wFlag &= WORD(~_CZlEntAttr::SELECTED);
    return a;
}

// The entities of one terminal mark: an arrow's two strokes from the tip, a tick, a circle,
// or a dot as a paint of one circle.
void solveTermEnts(const _CKZlTerm& t, const _CZlEntAttr& attr, std::vector<CZlEnt*>& out) {
    switch (t.m_nKind) {
    case 1:
        out.push_back(new CZlLine(attr, t.m_vt[0], t.m_vt[2]));
        out.push_back(new CZlLine(attr, t.m_vt[0], t.m_vt[1]));
        break;
    case 2: out.push_back(new CZlLine(attr, t.m_vt[0], t.m_vt[1])); break;
    case 3: {
        auto* c = new CZlCirc(t.m_vt[0], t.radius());
        static_cast<_CZlEntAttr&>(*c) = attr;
        out.push_back(c);
        break;
    }
    case 4: {
        auto* p = new CZlPaint();
        static_cast<_CZlEntAttr&>(*p) = attr;
        p->theSubGrp().ckStackCircle(0, t.m_vt[0], t.radius(), 0);
        p->ckCheckChain();
        out.push_back(p);
        break;
    }
    default: break;
    }
}

// The entities of the dimension's figure in order (the figure built when missing).
void solveFigureEnts(CZlEntGrp* grp, CZlDim* dim, std::vector<CZlEnt*>& out) {
    if (!dim->m_pDrawFig) dim->ckCalReg2D(nullptr, grp);
    const CZlSubGrp* fig = dim->m_pDrawFig.get();
    if (!fig) return;
    _CZlEntAttr attr = solveAttr(*dim);
    attr.m_mcColor2 = attr.m_mcColor1;
    attr.m_byPen2 = attr.m_byPen1;
    attr.m_byLType = 1;
    for (int i = 0; i < fig->ckGetCn(); ++i) {
        CZlSubEnt* p = fig->ckGetObj(i);
        if (!p) continue;
        switch (p->ckType()) {
        case 263: solveTermEnts(static_cast<CKZlSubTerm*>(p)->m_term, attr, out); break;
        case 264: static_cast<CKZlSubPoly*>(p)->m_poly.coDup2EntAr(out, attr); break;
        default:
            if (CZlEnt* e = p->ckCreateCZlEnt()) {
                static_cast<_CZlEntAttr&>(*e) = attr;
                out.push_back(e);
            }
            break;
        }
    }
}

// The value texts of the dimension, standing where it draws them.
void solveTextEnts(CZlEntGrp* grp, CZlDim* dim, std::vector<CZlEnt*>& out) {
    _CZlEntAttr attr = solveAttr(*dim);
    attr.m_mcColor1 = attr.m_mcColor2;
    attr.m_byPen1 = attr.m_byPen2;
    _CZlFont font = dim->m_strAttr.m_font;
    // The texts are placed where the dimension draws them: no reference offset is left.
    const double h = std::hypot(font.m_dRefOffX, font.m_dRefOffY);
    font.m_dRefOffX = font.m_dRefOffY = 0.0;
    auto add = [&](const QString& s, const tagDVT2D& at, int place) {
        if (s.isEmpty()) return;
        _CZlFont f = font;
        f.m_byPlace = BYTE(place);
        out.push_back(new CZlAText(attr, at, f, s));
    };
    auto* dimz = dim->ckType() == 71 ? static_cast<CZlDimz*>(dim) : nullptr;
    const int kind = dim->m_dimAttr.m_byKind;
    if (dimz && kind == 24) {
        CZlBase* base = grp->thisDbBase();
        tagDVT2D p1, p2;
        dimz->ckGetDimzOrgTextVt(base, &p1, &p2, nullptr);
        const double hs = h * dimenv::plotScale(base);
        add(dim->m_strAttr.m_str, {p1.x + hs, p1.y}, 2);
        add(dimz->m_yText, {p2.x, p2.y + hs}, 4);
        return;
    }
    QString s;
    if (dimz) s = dimz->ckCalDimzValueStr(grp, 0);
    else dim->ckCalDimnValueStr(grp, &s, 0);
    CKDReg2D box;
    box.kInit(dim->m_textBox[0]);
    box.kExpand(4, dim->m_textBox);
    tagDVT2D c;
    box.kGetCenterVt(&c);
    add(s, c, 5);
}

// The hole's circle and its two centre lines.
void solveHoleEnts(CZlHole* hole, std::vector<CZlEnt*>& out) {
    _CZlEntAttr attr = solveAttr(*hole);
    auto* c = new CZlCirc(hole->vc, hole->r);
    static_cast<_CZlEntAttr&>(*c) = attr;
    hole->_ckDupPropParam(c, CZlEnt::OPT_PROP);
    if (c->m_pProp) c->m_byOpt |= CZlEnt::OPT_PROP;
    out.push_back(c);
    // The centre lines in the hole's second colour, pen and line type.
    attr.m_mcColor1 = attr.m_mcColor2;
    attr.m_byPen1 = attr.m_byPen2;
    attr.m_byLType = 4;
    // The cross the hole draws; a turn of 1e-6 or less leaves it exactly axis-parallel.
    const double b = hole->ckGetCrossLen();
    const tagDVT2D& o = hole->vc;
    tagDVT2D x[4] = {{o.x + b, o.y}, {o.x - b, o.y}, {o.x, o.y + b}, {o.x, o.y - b}};
    if (std::fabs(hole->m_dAngle) > kSolveTol) hole->ckGetCrossVts(b, x);
    out.push_back(new CZlLine(attr, x[1], x[0]));
    out.push_back(new CZlLine(attr, x[3], x[2]));
}

// Adds the entities as child steps in order; 0 at the first failure (the rest deleted).
int solveAddAll(CZlEntGrp* grp, std::vector<CZlEnt*>& ents) {
    for (size_t k = 0; k < ents.size(); ++k) {
        if (!grp->ckCmdInc(ents[k], 0, 1)) {
            for (size_t j = k + 1; j < ents.size(); ++j) ents[j]->ckDel();
            ents.clear();
            return 0;
        }
    }
    ents.clear();
    return 1;
}

// ---- counts of the compatible conversion ----

int solveTermCn(int kind) {
    return kind == 1 ? 2 : kind != 0 ? 1 : 0;
}

bool solveApart(const tagDVT2D& a, const tagDVT2D& b, double tol) {
    return kDistance2D(&a, &b) >= tol;
}

// Entities that writing dimension e for revision r adds (e an entity of any kind).
int solveCompCn(CZlEnt* e, CZlEnt* next, int r, int mode) {
    if (!e->ckIsDimEnt()) return 0;
    auto* d = static_cast<CZlDim*>(e);
    const CZlDimAttr& a = d->m_dimAttr;
    const int lm = a.m_byLeaderMode;
    const int m0 = mode == 0 ? 1 : 0;
    switch (e->ckType()) {
    case 13:
        return r <= 15 && lm >= 4 ? 1 + m0 : 0;
    case 17: {
        if (r > 10) return 0;
        const _CZlDimd& g = static_cast<CZlDimd*>(d)->m_dimd;
        const tagDVT2D mirrored{2 * g.pts[0].x - g.pts[1].x, 2 * g.pts[0].y - g.pts[1].y};
        int n = m0;
        if (a.kmDimA_sw1() && solveApart(g.pts[1], g.auxPt[0], kSolveTol)) ++n;
        if (a.kmDimA_sw2() && solveApart(g.auxPt[1], mirrored, kSolveTol)) ++n;
        return n;
    }
    case 15: {
        if (r > 10) return 0;
        const _CZlDimr& g = static_cast<CZlDimr*>(d)->m_dimr;
        return (a.kmDimA_sw1() && solveApart(g.pts[1], g.auxPt, kSolveTol) ? 1 : 0) + m0;
    }
    case 18: {
        if (r > 10) return 0;
        const _CZlDimc& g = static_cast<CZlDimc*>(d)->m_dimc;
        return (a.kmDimA_sw1() && solveApart(g.pts[2], g.extBase, kSolveTol) ? 1 : 0) + m0;
    }
    case 19: {
        if (r > 3) return r <= 15 && lm >= 4 ? 1 + m0 : 0;
        if (a.kmDimA_atype()) return 0;
        const _CZlDima& g = static_cast<CZlDima*>(d)->m_dima;
        int n = 2 + solveTermCn(a.m_byTermStart) + solveTermCn(a.m_byTermEnd);
        if (kDistance2D(&g.pts[5], &g.pts[7]) > kSolveTol) ++n;
        if (kDistance2D(&g.pts[6], &g.pts[8]) > kSolveTol) ++n;
        return n;
    }
    case 71: {
        if (r > 16) return CZlEntGrp::ckIsWritableDim(e, next) ? 0 : m0 - 1;
        if (a.m_byKind == 24) return (a.kmDimA_sw1() ? 12 : 0) + m0;
        int n = m0;
        if (a.kmDimA_sw1()) n += 1 + (a.m_byKind == 25 ? 1 : 0) + solveTermCn(a.m_byTermStart);
        n += a.m_byTermEnd == 0 ? 2 : a.m_byTermEnd == 1 ? 3 : 1;
        return n;
    }
    default: return 0;
    }
}

} // namespace

int CZlEntGrp::ckCmdSolveDim(CKDReg2D*) {
    CKIntAr list = solveSelList(this, [](CZlEnt* e) { return e->ckIsDimEnt() != 0; });
    return solveSelected(this, 74, list, [this](int n, const int* idx) { return _ckCmdSolveDim(n, idx); });
}

int CZlEntGrp::_ckCmdSolveDim(int n, const int* indexes) {
    std::vector<CZlEnt*> ents;
    for (int k = 0; k < n; ++k) {
        CZlEnt* e = ckGetEntAt(indexes[k]);
        if (!e || !e->ckIsDimEnt()) continue;
        auto* dim = static_cast<CZlDim*>(e);
        // The text box and figure are those of the dimension's current region.
        if (!dim->m_pDrawFig) dim->ckCalReg2D(nullptr, this);
        solveTextEnts(this, dim, ents);
        solveFigureEnts(this, dim, ents);
        if (!solveAddAll(this, ents)) return 0;
    }
    return 1;
}

int CZlEntGrp::ckCmdSolveHole(CKDReg2D*) {
    CKIntAr list = solveSelList(this, [](CZlEnt* e) { return e->ckType() == 7; });
    return solveSelected(this, 108, list, [this](int n, const int* idx) { return _ckCmdSolveHole(n, idx); });
}

int CZlEntGrp::_ckCmdSolveHole(int n, const int* indexes) {
    std::vector<CZlEnt*> ents;
    for (int k = 0; k < n; ++k) {
        CZlEnt* e = ckGetEntAt(indexes[k]);
        if (!e || e->ckType() != 7) continue;
        solveHoleEnts(static_cast<CZlHole*>(e), ents);
        if (!solveAddAll(this, ents)) return 0;
    }
    return 1;
}

int CZlEntGrp::ckIsWritableDim(CZlEnt* dim, CZlEnt* next) {
    if (!dim || dim->ckType() != 71) return 1;
    const CZlDimAttr& a = static_cast<CZlDim*>(dim)->m_dimAttr;
    if (a.m_byKind != 24) return 1;
    if (!next) return 0;
    if (a.kmDimA_sw1()) return 1;
    return next->ckType() == 71 && static_cast<CZlDim*>(next)->m_dimAttr.m_byKind != 24 ? 1 : 0;
}

int CZlEntGrp::ckGetDim2CompCn(int mode) {
    CZlBase* base = thisDbBase();
    if (!base || ckGetDimCn() < 1) return 0;
    const int r = base->m_iRevTarget;
    const bool selOnly = base->m_bSelOnly != 0;
    // The counted entities in order; a dimension's next entity is the next one written.
    std::vector<CZlEnt*> ents;
    for (CZlEnt* e : m_entAr)
        if (e && (!selOnly || e->ckIsSelected())) ents.push_back(e);
    int n = 0;
    for (size_t k = 0; k < ents.size(); ++k)
        n += solveCompCn(ents[k], k + 1 < ents.size() ? ents[k + 1] : nullptr, r, mode);
    return n;
}
