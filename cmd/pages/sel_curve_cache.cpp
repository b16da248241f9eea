/*
 * Reads the radii, angles and lengths of selected circles, arcs, ellipses or holes from an entity
 * group and writes edited values back. Each getter serves one selection kind and answers null for
 * the rest; it refills its values and flag bytes only when the selection snapshot reports a
 * change. It returns a pointer into the cache, so what a caller writes through it is what
 * ckApplyEdit later reads. ckApplyEdit has the group list the entities to change, then runs the
 * change between ckOnCmdBegin and ckOnCmdEnd.
 */
#include "cmd/pages/sel_curve_cache.h"

#include "db/core/ent_grp.h"
#include "db/edit/undo/cmd_geom.h"
#include "db/edit/undo/cmd_value.h"

BYTE g_byCircR = 0;
BYTE g_byOval2RA[3] = {0, 0, 0};

double* CKSelCurveEdit::ckGetSelCircR(int) { return nullptr; }
double* CKSelCurveEdit::ckGetSelOval2RA(int) { return nullptr; }
double* CKSelCurveEdit::ckGetSelArcAttr(int) { return nullptr; }
double* CKSelCurveEdit::ckGetSelHoleAttr(int) { return nullptr; }
BOOL CKSelCurveEdit::ckApplyEdit(int) { return FALSE; }

namespace {

// One undoable step: open, change, close; the change's result.
template <class Param, class Change>
int oneStep(CZlEntGrp& g, USHORT type, Param& p, Change change) {
    // A refused begin is still closed, with result 0, and the change does not run.
    if (!g.ckOnCmdBegin(type, 0, &p)) {
        g.ckOnCmdEnd(0, &p);
        return 0;
    }
    const int ok = change();
    g.ckOnCmdEnd(ok, &p);
    return ok;
}

} // namespace

int CKSelSnapshot::ckIsSelChanged(CZlEntGrp* group, int force) {
    // An empty selection leaves the snapshot as it was: clear three entities, select the same
    // three again, and this answers 0 both times.
    if (!group || group->ckGetSelCn() == 0) return 0;
    const int count = group->ckGetSelCn();
    const CZlEnt* first = group->ckGetEntAt(int(group->theSelCnAr().GetAt(0)));
    // The initial count of -1 matches no real selection, so the first one always fills the cache.
    if (!force && count == m_nSelCount && first == m_pFirstSel) return 0;
    m_nSelCount = count;
    m_pFirstSel = first;
    return 1;
}

int CKSelCurveCache::ckIsSelChanged(int force) {
    // A null group also ends here with 0, which lets the getters use ckCacheGroup() without a test
    // of their own.
    if (!m_sel.ckIsSelChanged(ckCacheGroup(), force)) return 0;
    ++m_nRefills;
    return 1;
}

double* CKSelCurveCache::ckGetSelCircR(int force) {
    if (m_nKind != 3) return nullptr;
    if (ckIsSelChanged(force)) ckCacheGroup()->ckGetSelEntCircR(&m_dCircR, &g_byCircR);
    return &m_dCircR;
}

double* CKSelCurveCache::ckGetSelOval2RA(int force) {
    if (m_nKind != 5) return nullptr;
    if (ckIsSelChanged(force))
        ckCacheGroup()->ckGetSelEntOval2RA(&m_dOval[0], &m_dOval[1], &m_dOval[2], &g_byOval2RA[0], &g_byOval2RA[1],
                                     &g_byOval2RA[2]);
    return m_dOval;
}

double* CKSelCurveCache::ckGetSelArcAttr(int force) {
    if (m_nKind != 4) return nullptr;
    if (ckIsSelChanged(force))
        ckCacheGroup()->ckGetSelEntArcR2A(&m_dArc[0], &m_dArc[1], &m_dArc[2], &m_dArc[3], &m_dArc[4], m_byArc);
    return m_dArc;
}

double* CKSelCurveCache::ckGetSelHoleAttr(int force) {
    if (m_nKind != 7) return nullptr;
    if (ckIsSelChanged(force))
        ckCacheGroup()->ckGetSelEntHoleRA(&m_dHole[0], &m_dHole[1], &m_dHole[2], &m_byHole[0], &m_byHole[1], &m_byHole[2]);
    return m_dHole;
}

BOOL CKSelCurveCache::ckApplyEdit(int) {
    CZlEntGrp* group = ckCacheGroup();
    if (!group) return FALSE;
    CZlEntGrp& g = *group;
    switch (m_nKind) {
    case 3: {
        CKIntAr list;
        // An empty list returns before the step opens, so nothing is left to undo.
        if (g.ckGetSelEntIA_ChxCircR(list, m_dCircR, nullptr) < 1) return FALSE;
        const double r = m_dCircR;
        // The parameter points at the locals r and list; both outlive the step, which oneStep
        // closes before it returns.
        CKCmdCircRParam p{&r, &list};
        return oneStep(g, CKCmdCircRX::kType, p, [&] { return g.ckChxCircR(list.ckGetCn(), list.ckGetData(), r); });
    }
    case 4: {
        CKParamArcR2AX p(0);
        // The list belongs to the step's parameter, so the command and the change work on the same
        // entities.
        CKIntAr& list = *p.m_pList;
        for (int i = 0; i < 5; ++i) p.m_dV[i] = m_dArc[i], p.m_bySw[i] = m_byArc[i];
        if (g.ckGetSelEntIA_ChxArcR2A(list, p.m_dV[0], p.m_dV[1], p.m_dV[2], p.m_dV[3], p.m_dV[4], p.m_bySw, nullptr) < 1)
            return FALSE;
        return oneStep(g, CKCmdArcR2AX::kType, p, [&] {
            return g.ckChxArcR2A(list.ckGetCn(), list.ckGetData(), p.m_dV[0], p.m_dV[1], p.m_dV[2], p.m_dV[3], p.m_dV[4], p.m_bySw);
        });
    }
    case 5: {
        CKParamOval2RAX p(0);
        CKIntAr& list = *p.m_pList;
        // The flags are copied from the shared ellipse bytes as they stand now.
        for (int i = 0; i < 3; ++i) p.m_dV[i] = m_dOval[i], p.m_bySw[i] = g_byOval2RA[i];
        if (g.ckGetSelEntIA_ChxOval2RA(list, p.m_dV[0], p.m_dV[1], p.m_dV[2], p.m_bySw, nullptr) < 1) return FALSE;
        return oneStep(g, CKCmdOval2RAX::kType, p, [&] {
            return g.ckChxOval2RA(list.ckGetCn(), list.ckGetData(), p.m_dV[0], p.m_dV[1], p.m_dV[2], p.m_bySw);
        });
    }
    case 7: {
        CKParamHoleRAX p(0);
        CKIntAr& list = *p.m_pList;
        for (int i = 0; i < 3; ++i) p.m_dV[i] = m_dHole[i], p.m_bySw[i] = m_byHole[i];
        if (g.ckGetSelEntIA_ChxHoleRA(list, p.m_dV[0], p.m_dV[1], p.m_dV[2], p.m_bySw, nullptr) < 1) return FALSE;
        return oneStep(g, CKCmdHoleRAX::kType, p, [&] {
            return g.ckChxHoleRA(list.ckGetCn(), list.ckGetData(), p.m_dV[0], p.m_dV[1], p.m_dV[2], p.m_bySw);
        });
    }
    default:
        return FALSE;
    }
}
