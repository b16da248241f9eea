#include "cmd/ops/measure/op_same_init.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/fill.h"
#include "db/core/hole.h"
#include "ui/dialogs/set_init_value_dialog.h"
#include "ui/kit/win_msg.h"

#include <memory>

namespace {

const CKOpMakerRegistration kRegSameInit("CKOpSameInit", [](const std::vector<int>&) -> CKOperate* {
    return new CKOpSameInit;
});

constexpr int kSameInitCmd = 1392;

// The pattern values of a hatching into the editable set of its kind; false for kinds
// without one.
bool takeFillPattern(const CZlFill& fill, CZlDef& def) {
    const double* v = fill.ckGetPatValues();
    const int n = fill.ckGetPatValueCn();
    auto copy = [&](double* to, int count) {
        for (int i = 0; i < count; ++i) to[i] = (v && i < n) ? v[i] : 0.0;
    };
    switch (fill.ckGetFillType()) {
    case 1: {
        double s[2];
        copy(s, 2);
        def.ckGetDefFillSgl()->m_set[0] = {s[0], s[1]};
        return true;
    }
    case 2: {
        double c[4];
        copy(c, 4);
        def.ckGetDefFillCrs()->m_set[0] = {c[0], c[1], c[2], c[3]};
        return true;
    }
    case 3: copy(def.ckGetDefFillDbl()->m_dVal, 3); return true;
    case 8: copy(def.ckGetDefFillEarth()->m_dVal, 2); return true;
    case 10: copy(def.ckGetDefFillCyl()->m_dVal, 3); return true;
    case 12: copy(def.ckGetDefFillsBrk()->m_dVal, 5); return true;
    case 13: copy(def.ckGetDefFillrBrk()->m_dVal, 5); return true;
    case 14: copy(def.ckGetDefFillTrpl()->m_dVal, 3); return true;
    default: return false;
    }
}

} // namespace

bool CKOpSameInit::ckIsRefused(int type) {
    return type == 27 || type == 44 || type == 45 || type == 47 || type == 53 || type == 70;
}

void CKOpSameInit::ckTakeEntDefaults(CZlEnt* ent, CZlBase* base, CZlDef& def) {
    if (!ent || !base) return;
    def.ckSetDefColor(ent->m_mcColor1);
    def.ckSetDefPen(ent->m_byPen1);
    def.ckSetDefColorC(ent->m_byColorC);
    def.ckSetDefLType(ent->m_byLType);
    def.ckSetDefRCMode((ent->m_wFlag & 0x1) ? 2 : 1);
    switch (ent->ckType()) {
    case 2:
    case 10:
    case 48: {
        // The kind's own part of the defaults, as the entity saves it.
        std::unique_ptr<CZlBase> work(base->_czNewWorkBb());
        if (!work) break;
        *work->thisDef() = def;
        ent->ckSaveDef(work.get(), 1);
        def = *work->thisDef();
        break;
    }
    case 7:
        if (auto* h = dynamic_cast<CZlHole*>(ent)) def.ckSetDefHole(h->m_byPen2, h->m_mcColor2, 2.0 * h->r);
        break;
    case 49:
        if (const CZlFill* f = CZlFill::s_ckAsFill(ent)) takeFillPattern(*f, def);
        break;
    default:
        break;
    }
}

void CKOpSameInit::ckClearNaviState() {
    m_navi.m_uNaviEnt = 0;
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return;
    if (CZilView* v = ckGetView()) ckPreparePick(v);
    CZlEnt* ent = nullptr;
    int index = -1;
    if (!grp->_ckSelObj(&m_vtMouse, &ent, &index, 1, 0, nullptr, nullptr, nullptr, nullptr, 1) || !ent ||
        ckIsRefused(ent->ckType()))
        return;
    m_navi.m_iSnapEnt[0] = index;
    m_navi.m_uNaviEnt = 256;
    m_vtCursor = m_vtMouse;
}

int CKOpSameInit::ckOnStep() { return ckIsOtherDoc() ? ckOnStepOtherDoc() : ckOnStepSameDoc(); }

int CKOpSameInit::ckOnStepSameDoc() { return ckStep(m_pBase, true); }

int CKOpSameInit::ckOnStepOtherDoc() {
    if (!ckGetSourceStateIf()) return CKOperate::ckOnStep();
    return ckStep(ckGetSrcBase(), false);
}

int CKOpSameInit::ckStep(CZlBase* base, bool sameDoc) {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!ckIsReady() || !base || !grp) return CKOperate::ckOnStep();
    if (CZilView* v = ckGetView()) ckPreparePick(v);
    CZlEnt* ent = nullptr;
    int index = -1;
    if (!grp->_ckSelObj(&m_vtMouse, &ent, &index, 1, 0, nullptr, nullptr, nullptr, nullptr, 1) || !ent ||
        ckIsRefused(ent->ckType())) {
        if (!sameDoc) m_pDoc->UpdateAllViews(nullptr, 0);
        return CKOperate::ckOnStep();
    }
    m_pEnt = ent;
    m_pAttr = ent;
    m_def = *base->thisDef();
    ckTakeEntDefaults(ent, base, m_def);

    CZlDef current = *base->thisDef();
    CDlgSetInitValue::sm_nInitMode = 0;
    CDlgSetInitValue::sm_pEnt = ent;
    CDlgSetInitValue::sm_pCurDef = &current;
    CDlgSetInitValue::sm_pBase = base;
    CDlgSetInitValue::sm_nEntLayer = int(ent->m_wLayer) - 1;
    CDlgSetInitValue::sm_nCurLayer = base->ckGetCurLayer() - 1;
    CDlgSetInitValue::sm_pWorkDef = &m_def;
    int answer = IDCANCEL;
    BOOL finish = 0;
    int layer = 0;
    {
        CDlgSetInitValue sheet(QStringLiteral("同様初期値"), m_pDoc->ckGetMainFrameWnd(), 0);
        sheet.m_nHelpId = kSameInitCmd;
        answer = sheet.DoModal();
        finish = sheet.ckIsFinish();
        layer = sheet.m_nLayer;
    }
    CDlgSetInitValue::sm_pCurDef = nullptr;
    CDlgSetInitValue::sm_pWorkDef = nullptr;
    CDlgSetInitValue::sm_pEnt = nullptr;
    CDlgSetInitValue::sm_pBase = nullptr;
    if (answer == IDOK) {
        base->ckSetCurLayer(layer + 1);
        tvui::SendMessage(m_pDoc->ckGetMainFrameWnd(), WM_COMMAND, ID_FILTER_REFRESH, 0);
        if (sameDoc) {
            m_pDoc->ckOnSysDefChx();
            if (m_pParentOp) m_pParentOp->ckOnDefChange(1);
        }
        ckSetModifiedFlag(1);
    } else if (sameDoc) {
        m_pDoc->UpdateAllViews(nullptr, 0);
    }
    if (finish) {
        ckEndInterupt();
        return -2;
    }
    return CKOperate::ckOnStep();
}
