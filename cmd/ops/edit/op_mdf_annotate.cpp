/*
 * Applies the group's annotation scaling with a factor typed in the bar, once for each step.
 * Pressing Enter in the factor field stores the value and feeds a point into the command. Whether
 * block elements are scaled too is kept in a static of _CKMVar rather than in the command, so the
 * choice outlives it and is shared with other users of that static.
 */
#include "cmd/ops/edit/op_mdf_annotate.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/geom/mvar.h"
#include "ui/kit/kit_wnd.h"

namespace {

constexpr double kAnnFactorMin = 1e-6, kAnnFactorMax = 1e15;
enum AnnBarItem : int { kItemFactor = 31, kItemBlockElements = 25 };

// The block elements item has no entry in this table, which is why the code below looks for its
// control before using it.
const CKRBarItemDef kAnnBar[] = {{4, 0, 0, 0, rbText(u"倍率:"), nullptr},
                                 {kItemFactor, 44, RBF_TABSTOP, 0, {}, nullptr},
                                 {0, 0, 0, 0, {}, nullptr}};

const CKOpMakerRegistration kRegMdfAnnotate("CKOpMdfAnnotate",
                                            [](const std::vector<int>&) -> CKOperate* { return new CKOpMdfAnnotate; });

} // namespace

CKOpMdfAnnotate::CKOpMdfAnnotate() { ckSetOverlayMode(1); }

CKOpMdfAnnotate::~CKOpMdfAnnotate() {
    if (m_pBase) m_pBase->ckClearAllSelMaskBit(0);
}

BOOL CKOpMdfAnnotate::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                                   unsigned autoFlags) {
    (void)pointMax;
    // Each start sets the factor to 2 and passes 5 on in place of the caller's point limit.
    m_dFactor = 2.0;
    return CKOpSeledEdit::ckInitialize(doc, srcDoc, base, cmdId, 5, autoFlags);
}

int CKOpMdfAnnotate::ckOnStep() {
    // The document is marked modified only if the scaling reports a change; without a group the
    // step still runs to its end.
    if (CZlEntGrp* grp = ckThisEntGrp())
        if (grp->coCmdAnnScale(m_dFactor, _CKMVar::sm_bAnnScaleBlkElm, 0)) ckSetModifiedFlag(1);
    ckUpdateDrawHint3(nullptr);
    // The count is raised only while the property sheet refreshes. It must be back down before the
    // base step, which would otherwise start one point too far.
    ++m_nPoint;
    ckRefreshPropSheet(1, 0);
    --m_nPoint;
    return CKOpSeledEdit::ckOnStep();
}

const CKRBarItemDef* CKOpMdfAnnotate::ckGetRBarDef() { return kAnnBar; }

void CKOpMdfAnnotate::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOpSeledEdit::ckDoRBarExchange(ex);
    // The range is set before the factor is exchanged and matches the one used for the parameter
    // pack.
    ckSetCtrlRange(kItemFactor, kAnnFactorMin, kAnnFactorMax);
    ckDDXDouble(ex, kItemFactor, m_dFactor);
    if (ckGetCtrlWnd(kItemBlockElements)) {
        BOOL on = _CKMVar::sm_bAnnScaleBlkElm;
        ckDDXCheck(ex, kItemBlockElements, on);
        // The shared static is written only in direction 1; in the other direction the local copy
        // just fills the check box.
        if (ex->m_nDirection == 1) _CKMVar::sm_bAnnScaleBlkElm = on ? 1 : 0;
    }
}

void CKOpMdfAnnotate::ckBuildMsgMap(CKOpMsgMap& map) {
    constexpr int kEnter = 5;
    map.On(kItemFactor, kEnter, [this](UINT) { OnBarFactor(); })
        .On(kItemBlockElements, CN_COMMAND, [this](UINT) { OnBarBlockElements(); });
    CKOpSeledEdit::ckBuildMsgMap(map);
}

void CKOpMdfAnnotate::OnBarFactor() {
    double factor = m_dFactor;
    // If the field can't be read, the old factor stays and no point is entered, so nothing is
    // scaled.
    if (!ckExDouble(this, 1, kItemFactor, factor)) return;
    m_dFactor = factor;
    ckInputPointAt(5, nullptr);
}

void CKOpMdfAnnotate::OnBarBlockElements() {
    // The static is flipped first and the check box follows it, so command 120 works without the
    // control too.
    _CKMVar::sm_bAnnScaleBlkElm = _CKMVar::sm_bAnnScaleBlkElm ? 0 : 1;
    BOOL on = _CKMVar::sm_bAnnScaleBlkElm;
    if (ckGetCtrlWnd(kItemBlockElements)) ckExCheck(this, 0, kItemBlockElements, on);
}

int CKOpMdfAnnotate::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    pack->ckExchangeDouble(2, m_dFactor, kAnnFactorMin, kAnnFactorMax, 2.0);
    // Exchanged through a local and stored as 0 or 1, whatever number the pack held.
    int on = _CKMVar::sm_bAnnScaleBlkElm;
    pack->ckExchangeInt(5, on, 0, 0, 0);
    _CKMVar::sm_bAnnScaleBlkElm = on ? 1 : 0;
    return 1;
}

void CKOpMdfAnnotate::ckSetCmdValue(int index, double value, int mode) {
    if (index == 120) {
        OnBarBlockElements();
        return;
    }
    CKOpSeledEdit::ckSetCmdValue(index, value, mode);
}

void CKOpMdfAnnotate::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    // With a null cmdUI, index 120 also falls through to the base class.
    if (index == 120 && cmdUI) {
        cmdUI->Enable(1);
        cmdUI->SetCheck(_CKMVar::sm_bAnnScaleBlkElm ? 1 : 0);
        return;
    }
    CKOpSeledEdit::ckUpdateCmdUI(index, cmdUI);
}
