/*
 * Changes the base point of a placed symbol with two clicks: the first picks the symbol, the
 * second gives its first knot a new place. The picked index is kept between the clicks and is -1
 * when there is none. The display of symbols is switched on at the start and off when the command
 * is reset without a restart or destroyed.
 */
#include "cmd/ops/edit/op_chx_symb_base.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/env.h"
#include "db/edit/undo/cmd_tree.h"

namespace {

const CKOpMakerRegistration kSbvReg("CKOpChxSymbBaseVt", [](const std::vector<int>&) -> CKOperate* {
    return new CKOpChxSymbBaseVt;
});

} // namespace

CKOpChxSymbBaseVt::~CKOpChxSymbBaseVt() { ckShowSymbols(false); }

void CKOpChxSymbBaseVt::ckShowSymbols(bool on) {
    // Repeated calls with the same state do nothing, so both the reset and the destructor may
    // switch off.
    if (on == m_bShown || !m_pBase || !m_pBase->ckGetCZlEnv()) return;
    CZlEnv* env = m_pBase->ckGetCZlEnv();
    const int before = env->kIsEnvSymbolShown();
    env->m_bySymbShowSw = on ? 1 : 0;
    m_bShown = on;
    // The views are redrawn only when the switch really changed what is shown.
    if (env->kIsEnvSymbolShown() != before && m_pDoc) m_pDoc->UpdateAllViews(nullptr, 0, nullptr);
}

BOOL CKOpChxSymbBaseVt::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                                     unsigned autoFlags) {
    if (!CKOperate::ckInitialize(doc, srcDoc, base, cmdId, pointMax < 3 ? 3 : pointMax, autoFlags)) return 0;
    m_vtOldBase = {0.0, 0.0};
    if (m_pvtPoint) m_pvtPoint[0] = m_vtOldBase;
    m_nSymb = -1;
    m_regSymb.kPreReg();
    ckShowSymbols(true);
    return 1;
}

void CKOpChxSymbBaseVt::ckRepaintSymb() {
    if (m_regSymb.kIsValid()) ckUpdateDrawHint4(&m_regSymb);
}

int CKOpChxSymbBaseVt::ckOnStep() {
    CZlEntGrp* g = ckThisEntGrp();
    if (!g || !m_pDoc) return m_nPoint;
    if (m_nPoint == 0) {
        if (CZilView* v = ckGetView()) ckPreparePick(v);
        CZlEnt* ent = nullptr;
        int index = -1;
        const tagDVT2D at = m_vtInput;
        // A click that hits no symbol leaves the command at the first step.
        if (!g->ckSelObjOnlyCZlSymb(&at, &ent, &index, 1, 0, 0) || !ent || index < 0) return CKOperate::ckOnStep();
        int count = 0;
        const tagDVT2D* knot = ent->ckGetKnotVt(&count);
        m_nSymb = index;
        // Knot 0 serves as the base point, the same index step 1 moves; without knots the clicked
        // point stands in.
        m_vtOldBase = (knot && count > 0) ? knot[0] : at;
        if (m_pvtPoint) m_pvtPoint[0] = m_vtOldBase;
        m_vtStepBase = m_vtOldBase;
        ckSetCurPoint(m_vtOldBase);
        m_nPoint = 1;
        m_regSymb.kPreReg();
        ckGetSelReg2D(&m_regSymb, 1);
        ckRepaintSymb();
        return CKOperate::ckOnStep();
    }
    // Step 1: the new base point, one undo step.
    const int knot = 0;
    const tagDVT2D to = m_vtInput;
    int moved = 0;
    {
        CKRedoKeeper keep(m_pBase ? m_pBase->thisCmdTree() : nullptr);
        moved = g->ckCmdChxKnotVt(1, &m_nSymb, &knot, &to, 0);
    }
    if (moved) ckSetModifiedFlag(1);
    m_nPoint = 0;
    ckRepaintSymb();
    m_pDoc->ckClearSel(0, 0, 0);
    m_nSymb = -1;
    return CKOperate::ckOnStep();
}

int CKOpChxSymbBaseVt::ckBackStep(int n) {
    // Going back from the second step drops the picked symbol, so the next click picks afresh.
    if (m_nPoint == 1 && m_pDoc) {
        m_pDoc->ckClearSel(0, 0, 0);
        m_nSymb = -1;
    }
    return CKOperate::ckBackStep(n);
}

BOOL CKOpChxSymbBaseVt::ckReset(BOOL restart) {
    // A restart keeps the symbols visible for the next pick.
    if (!restart) ckShowSymbols(false);
    return CKOperate::ckReset(restart);
}
