// The group's execution of a parameter: the points of every entry follow the change, entities
// that cannot take it are listed for one delete, coordinate dimensions follow moved origins.

#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/ppp_tbl.h"
#include "db/core/prim_geom.h"
#include "db/draw/draw_attr.h"
#include "db/edit/undo/cmd_str.h"
#include "db/special/param_ent.h"
#include "db/special/param_exe.h"
#include "db/special/param_order.h"
#include "db/text/dimz.h"

#include <algorithm>
#include <cmath>

namespace {

// Null and other entity types give null, so callers need one test for both.
CZlParamEnt* exeParamOf(CZlEnt* e) {
    return (e && zldraw::isParamType(e->ckType())) ? dynamic_cast<CZlParamEnt*>(e) : nullptr;
}

// A circle or arc of the radius parameter's measure centred on its point 0.
bool isRadiusRefFig(CZlEnt* e, const _CKParamExeInfo& info) {
    const int t = e->ckType();
    tagDVT2D c{0.0, 0.0};
    double r = 0.0;
    if (t == 3) {
        auto* g = dynamic_cast<_CZlCirc*>(e);
        if (!g) return false;
        c = g->vc;
        r = g->r;
    } else if (t == 4) {
        auto* g = dynamic_cast<_CZlArc*>(e);
        if (!g) return false;
        c = g->vc();
        r = g->r;
    } else {
        return false;
    }
    // The comparison uses the measure and base from before the change, so the test has to run
    // before the figure itself is executed.
    const double m = info.m_pEnt->ckVGet_MrDist();
    return std::fabs(r - m) < 1e-6 && std::fabs(c.x - info.m_base.x) < 1e-6 && std::fabs(c.y - info.m_base.y) < 1e-6;
}

// An origin dimension is type 71 with kind 24; other entities, null included, give null.
CZlDimz* originDimz(CZlEnt* e) {
    if (!e || e->ckType() != 71) return nullptr;
    auto* z = dynamic_cast<CZlDimz*>(e);
    return (z && z->m_dimAttr.m_byKind == 24) ? z : nullptr;
}

// Runs the entries through their entities; the reference figure of a radius parameter into
// refFig (when given).
void executeEntries(CZlEntGrp& g, _CKParamExeInfo& info, CZlExPppTblAr& ar, int dissolve, CKUIntArray& fail,
                    CZlEnt** refFig) {
    // Entities work on a copy of the items, because a composite curve sorts what it is given and
    // the tables in ar must keep their order.
    CZlPppTbl items;
    for (const auto& entry : ar) {
        if (!entry) continue;
        CZlEnt* e = g.ckGetEntAt(entry->m_iEnt);
        // The running parameter is skipped here; ckExecuteParam updates it afterwards through
        // _coExePostChx.
        if (!e || e == info.m_pEnt) continue;
        // An invalid execution moves nothing, yet the dissolve step below still runs for the
        // entry.
        if (info.m_iValid && entry->m_tbl.ckGetCn() > 0) {
            e->coInvalidate();
            if (refFig && !*refFig && info.ckIsRadius() && isRadiusRefFig(e, info)) *refFig = e;
            items = entry->m_tbl;
            // A 0 marks a failure. The -1 of a length or radius parameter means it kept its old
            // points, and it is not listed.
            if (e->ckExecuteParam(info, items.ckGetCn(), items.ckGetItemI(0)) == 0) fail.ckAdd(UINT(entry->m_iEnt));
            e->ckCalReg2D(nullptr, &g);
        }
        if (dissolve) {
            // The option bit goes together with the table, so it is cleared once the entity has no
            // parameter points left.
            e->ckRemoveParamPnts(info.m_iID);
            if (!e->m_pPppTbl) e->m_byOpt &= BYTE(~CZlEnt::OPT_PPP);
        }
    }
}

// Gives ascending indexes without repeats: entries 7, 3, 7 with extra 5 become 3, 5, 7. A negative
// extra adds nothing.
void indexList(const CZlExPppTblAr& ar, int extra, CKIntAr& out) {
    std::vector<int> l;
    CZlExPppTbl::s_ckGetEntAr(ar, l);
    if (extra >= 0) l.push_back(extra);
    std::sort(l.begin(), l.end());
    l.erase(std::unique(l.begin(), l.end()), l.end());
    out.kCopy(int(l.size()), l.data());
}

} // namespace

// Moves the listed entities first and the parameter itself last. Empty ar is a success with
// nothing done; a record whose index holds no parametric entity gives 0. Entities that fail are
// added to fail and remain in the group.
int CZlEntGrp::ckExecuteParam(const _CKParamExe& rec, CZlExPppTblAr& ar, int dissolve, int mul, CKUIntArray& fail) {
    if (ar.empty()) return 1;
    CZlParamEnt* p = exeParamOf(ckGetEntAt(rec.m_iEnt));
    if (!p) return 0;
    _CKParamExeInfo info;
    p->ckGetParamExeInfo(this, rec, info, mul);
    // A fillet can run when its two lines and new tangent circle are found among the entries.
    // Otherwise m_iValid drops to 0 and no point moves.
    if (info.m_iValid && info.ckIsFillet()) info.m_iValid = info._ckCheckParamrFillet(ar);
    CZlEnt* refFig = nullptr;
    executeEntries(*this, info, ar, dissolve, fail, dissolve ? nullptr : &refFig);
    // Dissolving or an invalid execution leaves the parametric entity as it is, so the group
    // extent is all that has to be renewed.
    if (dissolve || !info.m_iValid) {
        ckReGetReg2D(nullptr, 0);
        return 1;
    }
    // The parameter takes its change before its own extent is computed, and the group extent comes
    // last because it covers both.
    p->_coExePostChx(info, refFig);
    p->ckCalReg2D(nullptr, this);
    ckReGetReg2D(nullptr, 0);
    return 1;
}

// Same run as ckExecuteParam, but the entity comes from the caller instead of being looked up by
// rec.m_iEnt, and it gets no _coExePostChx. No reference figure is sought.
int CZlEntGrp::ckExecuteMrParam(CZlParamEnt* ent, const _CKParamExe& rec, CZlExPppTblAr& ar, int mul,
                                CKUIntArray& fail) {
    if (ar.empty()) return 1;
    if (!ent) return 0;
    _CKParamExeInfo info;
    ent->ckGetParamExeInfo(this, rec, info, mul);
    if (info.m_iValid && info.ckIsFillet()) info.m_iValid = info._ckCheckParamrFillet(ar);
    executeEntries(*this, info, ar, 0, fail, nullptr);
    ckReGetReg2D(nullptr, 0);
    return 1;
}

// Wraps the execution in a command over the affected entities. The parameter's own index joins the
// list unless dissolving, since it changes too. Failures stay in theRmEntAr on return; clearing
// and deleting them are separate calls.
int CZlEntGrp::ckCmdExecuteParam(const _CKParamExe& rec, CZlExPppTblAr& ar, int dissolve, int mul, int child) {
    if (ar.empty()) return 1;
    CKIntAr list;
    indexList(ar, dissolve ? -1 : rec.m_iEnt, list);
    // The indexes are checked before the command opens, so a 0 here means nothing was changed.
    for (int i = 0; i < list.ckGetCn(); ++i)
        if (!ckGetEntAt(list[i])) return 0;
    CKCmdEntsParam data{&list};
    const int began = ckOnCmdBegin(CKCmdEntsX::kType, child, &data);
    const std::vector<int> idx(list.ckGetData(), list.ckGetData() + list.ckGetCn());
    // Origins must be recorded before the points move, because ckMoveDimzOrgVt finds the dependent
    // dimensions by the old origin.
    ckMakeDimzOrgAr(&idx);
    if (began) ckExecuteParam(rec, ar, dissolve, mul, theRmEntAr());
    ckOnCmdEnd(began, &data);
    ckMoveDimzOrgVt(child);
    return 1;
}

int CZlEntGrp::ckCmdExecuteMrParam(CZlParamEnt* ent, const _CKParamExe& rec, CZlExPppTblAr& ar, int mul,
                                   int child) {
    if (ar.empty()) return 1;
    CKIntAr list;
    indexList(ar, -1, list);
    for (int i = 0; i < list.ckGetCn(); ++i)
        if (!ckGetEntAt(list[i])) return 0;
    CKCmdEntsParam data{&list};
    const int began = ckOnCmdBegin(CKCmdEntsX::kType, child, &data);
    // Old failures are dropped first; otherwise ckRemoveFailEnt below would delete entities from
    // an earlier run.
    ckClearFailArray();
    const std::vector<int> idx(list.ckGetData(), list.ckGetData() + list.ckGetCn());
    ckMakeDimzOrgAr(&idx);
    if (began) ckExecuteMrParam(ent, rec, ar, mul, theRmEntAr());
    ckOnCmdEnd(began, &data);
    ckRemoveFailEnt(child);
    ckMoveDimzOrgVt(child);
    return 1;
}

void CZlEntGrp::ckClearFailArray() {
    theRmEntAr().RemoveAll();
}

// Turns the failed indexes into one delete command, dropping repeats and indexes without an
// entity. The shared list is emptied before the delete, so a second call finds nothing and returns
// 0.
int CZlEntGrp::ckRemoveFailEnt(int child) {
    CKUIntArray& fail = theRmEntAr();
    if (fail.GetSize() == 0) return 0;
    std::vector<int> l;
    for (int i = 0; i < fail.GetSize(); ++i)
        if (ckGetEntAt(int(fail[i]))) l.push_back(int(fail[i]));
    fail.RemoveAll();
    std::sort(l.begin(), l.end());
    l.erase(std::unique(l.begin(), l.end()), l.end());
    if (l.empty()) return 0;
    CKIntAr list;
    list.kCopy(int(l.size()), l.data());
    return ckCmdDel(&list, 0, nullptr, child) ? 1 : 0;
}

// Fills two parallel lists, the origin point and the entity index, which must stay in step. Null
// indexes means the whole group.
int CZlEntGrp::ckMakeDimzOrgAr(const std::vector<int>* indexes) {
    theDimzOrgVtsAr().RemoveAll();
    theDimzOrgEntAr().ckEmpty();
    const int n = indexes ? int(indexes->size()) : ckGetEntCn();
    for (int k = 0; k < n; ++k) {
        const int i = indexes ? (*indexes)[size_t(k)] : k;
        CZlDimz* z = originDimz(ckGetEntAt(i));
        if (!z) continue;
        theDimzOrgVtsAr().Add(z->m_pts[0]);
        theDimzOrgEntAr().kInc(i);
    }
    return theDimzOrgEntAr().ckGetCn();
}

int CZlEntGrp::ckMoveDimzOrgVt(int child) {
    const int n = theDimzOrgEntAr().ckGetCn();
    for (int k = 0; k < n && k < theDimzOrgVtsAr().GetSize(); ++k) {
        const int i = theDimzOrgEntAr()[k];
        // The entity is tested again, since the index may no longer hold an origin dimension.
        CZlDimz* org = originDimz(ckGetEntAt(i));
        if (!org) continue;
        const tagDVT2D old = theDimzOrgVtsAr()[k];
        CKIntAr follow;
        // Followers are the dimensions directly after the origin one, up to another entity type or
        // the next origin. With the origin at 4, dimensions at 5 and 6 and a line at 7, only 5 and
        // 6 are looked at, and they follow if their point 0 matches the old origin.
        for (int j = i + 1; j < ckGetEntCn(); ++j) {
            CZlEnt* e = ckGetEntAt(j);
            if (!e || e->ckType() != 71 || originDimz(e)) break;
            const tagDVT2D& o = static_cast<CZlDimz*>(e)->m_pts[0];
            if (std::fabs(o.x - old.x) < 1e-6 && std::fabs(o.y - old.y) < 1e-6) follow.kInc(j);
        }
        if (follow.ckGetCn() > 0) ckCmdChxDimzOrg(follow, old, org->m_pts[0], nullptr, child);
    }
    theDimzOrgVtsAr().RemoveAll();
    theDimzOrgEntAr().ckEmpty();
    return 1;
}
