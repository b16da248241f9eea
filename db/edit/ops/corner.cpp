// Chamfer and fillet of two entities of the group: picking, the cut, the knot moves, the
// delete of a line that shrinks to nothing, the new line or arc and its parameter points.

#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/int_array.h"
#include "db/core/line.h"
#include "db/core/ppp_tbl.h"
#include "db/core/view_base.h"
#include "db/draw/kdc.h"
#include "db/edit/ops/transform_util.h"
#include "db/geom/chamfer_fillet.h"
#include "db/select/pick_state.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr double kZeroLen = 1e-6;
constexpr UINT kKeepFirst = 1, kFirstAttr = 4, kAngleMode = 8;
constexpr WORD kNewFlagMask = 0xA001;
constexpr WORD kFirstEndCode = 607;
constexpr int kLineType = 1, kCircType = 3, kArcType = 4;

struct EntDelCorner {
    void operator()(CZlEnt* e) const {
        if (e) e->ckDel();
    }
};
using EntPtr = std::unique_ptr<CZlEnt, EntDelCorner>;

EntPtr dupOf(CZlEnt* e, CZlEntGrp* g) {
    CKObjZil* o = e->ckDup(g);
    auto* c = dynamic_cast<CZlEnt*>(o);
    if (!c && o) o->ckDel();
    return EntPtr(c);
}

// Installs the pick state: max(len, 10), at least 8 pixels of the active view.
void preSelect(CZlEntGrp* g, double len) {
    double tol = std::max(len, 10.0);
    CKDC* dc = nullptr;
    if (CZilViewBase* view = CZilViewBase::_ckGetActiveViewBase()) {
        dc = &view->theKDC();
        const double perUnit = std::fabs(dc->m_dScaleX);
        if (perUnit > 0) tol = std::max(tol, 8.0 / perUnit);
    }
    _kPreSelect(g->thisDbBase(), tol, dc);
}

// Two different entities of the group at their indexes: lines, or with curves also arcs and
// circles.
bool pairOk(CZlEntGrp& g, CZlEnt* e1, CZlEnt* e2, int i1, int i2, bool curves) {
    if (!e1 || !e2 || i1 == i2 || g.ckGetEntAt(i1) != e1 || g.ckGetEntAt(i2) != e2) return false;
    for (CZlEnt* e : {e1, e2}) {
        const int t = e->ckType();
        if (t != kLineType && !(curves && (t == kArcType || t == kCircType))) return false;
    }
    return true;
}

// A line copy whose ends coincide exactly: the cut left nothing of it.
bool shrunk(CZlEnt* copy) {
    auto* l = dynamic_cast<CZlLine*>(copy);
    return l && copy->ckType() == kLineType && l->vt[0].x == l->vt[1].x && l->vt[0].y == l->vt[1].y;
}

// Attributes of the new line or arc.
void newAttr(CZlEntGrp& g, CZlEnt* made, CZlEnt* first, UINT flags) {
    if (flags & kFirstAttr)
        static_cast<_CZlEntAttr&>(*made) = static_cast<const _CZlEntAttr&>(*first);
    else
        made->ckLoadDefAttr(g.thisDbBase(), 0xFFFF);
    made->m_wFlag &= kNewFlagMask;
    made->m_dwID = 0; // the group gives it its own
}

// Parameter points of a trimmed end into the new entity while it has none.
void takeParams(const CZlPppTbl* tbl, CZlEnt* made, int k) {
    if (!tbl || !made || made->m_pPppTbl || k < 0) return;
    if (auto* a = dynamic_cast<CZlArc*>(made))
        CZlEntGrp::s_AddParamArc(tbl, a, k);
    else if (auto* l = dynamic_cast<CZlLine*>(made))
        CZlEntGrp::s_AddParamLn(tbl, l, k);
}

// One cut applied: each entity not kept is deleted when its copy shrank to nothing and a new
// entity comes, else its changed knots move; then the new entity (null: none) is added. With params the new entity
// takes the parameter points of the first changed end that has some. The add's result, or
// without a new entity whether anything was recorded.
struct Cut {
    CZlEnt* ents[2];
    int idx[2];
    CZlEnt* copies[2];
};

// Whether any knot of e differs from the same knot of copy (or the kinds or counts differ).
bool knotsDiffer(CZlEnt* e, CZlEnt* copy) {
    int n = 0, m = 0;
    const tagDVT2D* a = e->ckGetKnotVt(&n);
    const tagDVT2D* b = copy->ckGetKnotVt(&m);
    if (!a || !b || n != m) return true;
    for (int k = 0; k < n; ++k)
        if (a[k].x != b[k].x || a[k].y != b[k].y) return true;
    return false;
}

int applyCut(CZlEntGrp& g, Cut cut, EntPtr made, int child, UINT flags, bool params) {
    int recorded = 0;
    for (int j = 0; j < 2; ++j) {
        if (flags & (kKeepFirst << j)) continue;
        CZlEnt* e = cut.ents[j];
        // Only a new line or arc can take the place of a line that shrinks to nothing.
        // A step that cannot be recorded ends the edit: nothing more is changed and the result
        // is 0 (what was recorded before stays in the history).
        if (shrunk(cut.copies[j])) {
            if (!made) continue; // the line keeps its length
            std::unique_ptr<CZlPppTbl> tbl;
            if (params && e->m_pPppTbl) tbl = std::make_unique<CZlPppTbl>(*e->m_pPppTbl);
            CKIntAr del;
            del.kInc(cut.idx[j]);
            if (!g.ckCmdDel(&del, 0, nullptr, child)) return 0;
            child = recorded = 1;
            if (j == 0 && cut.idx[1] > cut.idx[0]) --cut.idx[1];
            takeParams(tbl.get(), made.get(), 0);
            continue;
        }
        if (!knotsDiffer(e, cut.copies[j])) continue;
        int changed = -1;
        if (!g._ckCmdChxFilletedTermVt(cut.idx[j], e, cut.copies[j], &child, &changed)) return 0;
        recorded = 1;
        if (params) takeParams(e->m_pPppTbl.get(), made.get(), changed);
    }
    if (!made) return recorded;
    return g.ckCmdInc(made.release(), 1, child);
}

// Copies of both entities for the cut.
bool dupPair(CZlEntGrp* g, CZlEnt* e1, CZlEnt* e2, EntPtr& c1, EntPtr& c2) {
    c1 = dupOf(e1, g);
    c2 = dupOf(e2, g);
    return c1 && c2;
}

int addParam(const CZlPppTbl* tbl, CZlEnt* made, int k, int codes, bool allForMinus1) {
    if (!made) return 0;
    auto out = std::make_unique<CZlPppTbl>();
    int matched = 0;
    for (int i = 0; tbl && i < tbl->ckGetCn(); ++i) {
        const _CZlPpp& item = *tbl->ckGetItemI(i);
        if (item.m_wPntCode != kFirstEndCode + k && !(allForMinus1 && k == -1)) continue;
        bool room = true;
        for (int c = 0; c < codes && room; ++c)
            room = out->ckExSet(out->ckGetCn(), {item.m_wFlag, WORD(kFirstEndCode + c), item.m_dwParamID}) != 0;
        if (!room) break;
        ++matched;
    }
    if (matched) {
        made->m_pPppTbl = std::move(out);
        made->m_byOpt |= CZlEnt::OPT_PPP;
    } else {
        made->m_pPppTbl.reset();
        made->m_byOpt &= BYTE(~CZlEnt::OPT_PPP);
    }
    return matched;
}

// The foot on e of the middle of p and e's middle point.
tagDVT2D nearMiddle(CZlEnt* e, const tagDVT2D& p) {
    tagDVT2D mids[4] = {p, p, p, p};
    if (e->ckGetMiddleVts(mids) < 1) mids[0] = p;
    const tagDVT2D half{(p.x + mids[0].x) * 0.5, (p.y + mids[0].y) * 0.5};
    tagDVT2D foot = half;
    if (!e->ckGetNearPrjVt(&half, &foot)) foot = half;
    return foot;
}

// The fillet of e1 and e2 near n1 and n2 applied.
int fillet(CZlEntGrp& g, double r, tagDVT2D n1, tagDVT2D n2, int child, CZlEnt* e1, CZlEnt* e2, int i1, int i2,
           UINT flags, bool params) {
    EntPtr c1, c2;
    if (!dupPair(&g, e1, e2, c1, c2)) return 0;
    if (r < kZeroLen) r = 0;
    auto* arc = new CZlArc();
    EntPtr made(arc);
    if (!kCalcFiletElst(r, e1, e2, &n1, &n2, c1.get(), c2.get(), arc, nullptr)) return 0;
    if (r == 0) made.reset();
    else newAttr(g, arc, e1, flags);
    return applyCut(g, {{e1, e2}, {i1, i2}, {c1.get(), c2.get()}}, std::move(made), child, flags, params);
}

bool lengthsOk(double len1, double len2) { return zledit::finite(len1) && zledit::finite(len2); }

} // namespace

// ---------------------------------------------------------------- parameter points

int CZlEntGrp::s_AddParamLn(const CZlPppTbl* tbl, CZlLine* line, int k) { return addParam(tbl, line, k, 2, false); }

int CZlEntGrp::s_AddParamArc(const CZlPppTbl* tbl, CZlArc* arc, int k) { return addParam(tbl, arc, k, 3, true); }

// ---------------------------------------------------------------- knot moves of a cut

// 0 also when a knot move that is needed cannot be recorded: the moves after it are not made.
int CZlEntGrp::_ckCmdChxFilletedTermVt(int index, CZlEnt* ent, CZlEnt* copy, int* child, int* changed) {
    if (!ent || !copy || ckGetEntAt(index) != ent || ent->ckType() != copy->ckType()) return 0;
    int n = 0, m = 0;
    const tagDVT2D* from = ent->ckGetKnotVt(&n);
    const tagDVT2D* to = copy->ckGetKnotVt(&m);
    if (!from || !to || n != m) return 0;
    int c = child ? *child : 0;
    int any = 0;
    for (int k = 0; k < n; ++k) {
        from = ent->ckGetKnotVt(&n);
        if (!from || k >= n) break;
        if (from[k].x == to[k].x && from[k].y == to[k].y) continue;
        const tagDVT2D p = to[k];
        if (!ckCmdChxKnotVt(1, &index, &k, &p, c)) {
            if (child) *child = c;
            return 0;
        }
        if (changed) *changed = k;
        c = any = 1;
    }
    if (child) *child = c;
    return any;
}

// ---------------------------------------------------------------- inner forms

int CZlEntGrp::_ckCmdChamferPoint(double len1, double len2, const tagDVT2D* pt, int child, CZlLine* l1, CZlLine* l2,
                                  int i1, int i2, int knot, UINT flags) {
    if (!pt || !zledit::finite(*pt) || !lengthsOk(len1, len2) || knot < 0 || knot > 1 ||
        !pairOk(*this, l1, l2, i1, i2, false))
        return 0;
    if (len1 < kZeroLen) len1 = 0;
    tagDVT2D corner = *pt;
    int n = 0;
    if (const tagDVT2D* k = l1->ckGetKnotVt(&n); k && knot < n) corner = k[knot];
    const int mode = (flags & kAngleMode) ? 1 : 0;
    EntPtr c1, c2;
    auto* line = new CZlLine();
    EntPtr made(line);
    auto attempt = [&](tagDVT2D p) {
        if (!dupPair(this, l1, l2, c1, c2)) return false;
        return kCalcCutElst(len1, len2, mode, l1, l2, &p, &p, static_cast<CZlLine*>(c1.get()),
                            static_cast<CZlLine*>(c2.get()), line, nullptr) != 0;
    };
    bool ok = attempt(corner);
    if (!ok) {
        // Retries around the corner: along the sum of the tangents, then turned by 90 degrees.
        tagDVT2D t1{1, 0}, t2{1, 0};
        l1->ckGetTangentDir(&corner, &t1);
        l2->ckGetTangentDir(&corner, &t2);
        tagDVT2D v{(t1.x + t2.x) * (len1 * 0.1), (t1.y + t2.y) * (len1 * 0.1)};
        const tagDVT2D* term = l1->ckGetTermVt();
        const tagDVT2D q = term ? term[knot] : corner;
        for (int a = 0; a < 4 && !ok; ++a) {
            ok = attempt({q.x + v.x, q.y + v.y});
            v = {-v.y, v.x};
        }
        if (!ok) return 0;
    }
    if (len1 == 0) made.reset();
    else newAttr(*this, line, l1, flags);
    return applyCut(*this, {{l1, l2}, {i1, i2}, {c1.get(), c2.get()}}, std::move(made), child, flags, true);
}

int CZlEntGrp::_ckCmdChamfer2Ent(double len1, double len2, const tagDVT2D* p1, const tagDVT2D* p2, int child,
                                 CZlLine* l1, CZlLine* l2, int i1, int i2, UINT flags) {
    if (!p1 || !p2 || !zledit::finite(*p1) || !zledit::finite(*p2) || !lengthsOk(len1, len2) ||
        !pairOk(*this, l1, l2, i1, i2, false))
        return 0;
    if (len1 < kZeroLen) len1 = 0;
    EntPtr c1, c2;
    if (!dupPair(this, l1, l2, c1, c2)) return 0;
    auto* line = new CZlLine();
    EntPtr made(line);
    tagDVT2D q1 = *p1, q2 = *p2;
    if (!kCalcCutElst(len1, len2, (flags & kAngleMode) ? 1 : 0, l1, l2, &q1, &q2, static_cast<CZlLine*>(c1.get()),
                      static_cast<CZlLine*>(c2.get()), line, nullptr))
        return 0;
    if (len1 == 0) made.reset();
    else newAttr(*this, line, l1, flags);
    return applyCut(*this, {{l1, l2}, {i1, i2}, {c1.get(), c2.get()}}, std::move(made), child, flags, false);
}

int CZlEntGrp::_ckCmdFilletPoint(double r, const tagDVT2D* pt, int child, CZlEnt* e1, CZlEnt* e2, int i1, int i2,
                                 int term, UINT flags) {
    if (!pt || !zledit::finite(*pt) || !zledit::finite(r) || r < 0 || term < 0 || term > 1 ||
        !pairOk(*this, e1, e2, i1, i2, true))
        return 0;
    const tagDVT2D* ends = e1->ckGetTermVt();
    if (!ends) return 0;
    const tagDVT2D corner = ends[term];
    return fillet(*this, r, nearMiddle(e1, corner), nearMiddle(e2, corner), child, e1, e2, i1, i2, flags, true);
}

int CZlEntGrp::_ckCmdFillet2Ent(double r, const tagDVT2D* p1, const tagDVT2D* p2, int child, CZlEnt* e1, CZlEnt* e2,
                                int i1, int i2, UINT flags) {
    if (!p1 || !p2 || !zledit::finite(*p1) || !zledit::finite(*p2) || !zledit::finite(r) || r < 0 ||
        !pairOk(*this, e1, e2, i1, i2, true))
        return 0;
    return fillet(*this, r, *p1, *p2, child, e1, e2, i1, i2, flags, false);
}

// ---------------------------------------------------------------- public forms

int CZlEntGrp::ckCmdChamferPoint(double len1, double len2, const tagDVT2D* pt, int child, UINT flags) {
    if (!pt || !zledit::finite(*pt) || !lengthsOk(len1, len2)) return 0;
    preSelect(this, len1);
    CZlEnt *e1 = nullptr, *e2 = nullptr;
    int i1 = -1, i2 = -1, end1 = 0, end2 = 0;
    if (!ckSelJoint2Objs(pt, &e1, &i1, &end1, &e2, &i2, &end2, 1, 0)) return 0;
    return _ckCmdChamferPoint(len1, len2, pt, child, dynamic_cast<CZlLine*>(e1), dynamic_cast<CZlLine*>(e2), i1, i2,
                              end1, flags);
}

int CZlEntGrp::ckCmdChamfer2Ent(double len1, double len2, const tagDVT2D* p1, const tagDVT2D* p2, int child,
                                UINT flags) {
    if (!p1 || !p2 || !zledit::finite(*p1) || !zledit::finite(*p2) || !lengthsOk(len1, len2)) return 0;
    preSelect(this, len1);
    CZlEnt *e1 = nullptr, *e2 = nullptr;
    int i1 = -1, i2 = -1;
    if (!ckSelObjLine(p1, &e1, &i1, 0, 1, 1) || !ckSelObjLine(p2, &e2, &i2, 0, 1, 1) || i1 == i2) return 0;
    return _ckCmdChamfer2Ent(len1, len2, p1, p2, child, dynamic_cast<CZlLine*>(e1), dynamic_cast<CZlLine*>(e2), i1,
                             i2, flags);
}

int CZlEntGrp::ckCmdFilletPoint(double r, const tagDVT2D* pt, int child, UINT flags) {
    if (!pt || !zledit::finite(*pt) || !zledit::finite(r)) return 0;
    preSelect(this, r);
    CZlEnt *e1 = nullptr, *e2 = nullptr;
    int i1 = -1, i2 = -1, end1 = 0, end2 = 0;
    if (!ckSelJoint2Objs(pt, &e1, &i1, &end1, &e2, &i2, &end2, 0, 0)) return 0;
    return _ckCmdFilletPoint(r, pt, child, e1, e2, i1, i2, end1, flags);
}

int CZlEntGrp::ckCmdFillet2Ent(double r, const tagDVT2D* p1, const tagDVT2D* p2, int child, UINT flags) {
    if (!p1 || !p2 || !zledit::finite(*p1) || !zledit::finite(*p2) || !zledit::finite(r)) return 0;
    preSelect(this, r);
    CZlEnt *e1 = nullptr, *e2 = nullptr;
    int i1 = -1, i2 = -1;
    if (!ckSelObjCornerArc(p1, &e1, &i1, 0, 1, 1) || !ckSelObjCornerArc(p2, &e2, &i2, 0, 1, 1) || i1 == i2) return 0;
    return _ckCmdFillet2Ent(r, p1, p2, child, e1, e2, i1, i2, flags);
}
