/*
 * Turns the pieces held as free path tracks into entities and drives the command's two-page bar.
 * The tracing itself runs in the base classes; this code decides when finishing is possible,
 * copies the tracks into the base inside one command bracket and then resets the selection for the
 * next trace. The real/virtual choice and the filter switch live in the document, so bar buttons
 * and numbered commands both end up changing the same two document settings. m_nPhase picks which
 * of the two bar tables is shown.
 */
#include "cmd/ops/draw/op_in_trace.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "cmd/ops/draw/op_in_circle.h"
#include "db/core/base.h"
#include "db/core/ent_attr_map.h"
#include "db/core/ent_grp.h"
#include "db/geom/ptrk_grp.h"
#include "ui/kit/kit_wnd.h"

#include <vector>

namespace {

// The bar tables and the message map meet only through these ids, so an id changed here must stay
// the same in both. The finish button sits on both pages under one id and therefore needs one
// handler.
enum TraceBarItem : int {
    kTrcItemPrev = 5,
    kTrcItemNext = 6,
    kTrcItemEnd = 23,
    kTrcItemStyle = 60,
    kTrcItemRealVirtual = 181,
    kTrcItemFilterOn = 182,
    kTrcItemFilterDlg = 183
};

constexpr int kTrcNotifyChange = 1;

const CKRBarItemDef kTraceBarAttr[] = {{91, 20, 0, 0, {}, nullptr},
                                       {99, 35, 0, 0, {}, nullptr},
                                       {98, 54, 0, 0, {}, nullptr},
                                       {97, 20, 0, 0, {}, nullptr},
                                       {135, 30, 0, 0, {}, nullptr},
                                       {3, 8, 0, 0, {}, nullptr},
                                       {kTrcItemStyle, 0, 0, 0, rbBitmap(9133), u"スタイル読込"},
                                       {1, 8, 0, 0, {}, nullptr},
                                       {kTrcItemEnd, 40, 0, 0, rbText(u"終了"), nullptr},
                                       {1, 8, 0, 0, {}, nullptr},
                                       {kTrcItemNext, 0, 0, 0, {}, u"フィルタ"},
                                       {0, 0, 0, 0, {}, nullptr}};

// The row order of the combo text is the stored value: 0 takes both kinds, 1 the first kind alone,
// 2 the second. ckSetCmdValue relies on this order.
const CKRBarItemDef kTraceBarFilter[] = {
    {kTrcItemRealVirtual, 34, 0, 0, rbText(u"実・仮\n実\n仮"), u"実仮フィルタ"},
    {1, 2, 0, 0, {}, nullptr},
    {kTrcItemFilterOn, 10, 0, 0, {}, u"フィルタ有効"},
    {kTrcItemFilterDlg, 42, 0, 0, rbText(u"ﾌｨﾙﾀ"), nullptr},
    {1, 2, 0, 0, {}, nullptr},
    {kTrcItemEnd, 40, 0, 0, rbText(u"終了"), nullptr},
    {1, 8, 0, 0, {}, nullptr},
    {kTrcItemPrev, 0, 0, 0, {}, nullptr},
    {0, 0, 0, 0, {}, nullptr}};

const CKOpMakerRegistration kRegInTrace("CKOpInTrace", [](const std::vector<int>&) -> CKOperate* {
    return new CKOpInTrace();
});

} // namespace

UINT CKOpInTrace::ckGetStepMessageID() {
    switch (ckGetSubStep()) {
    case 1:
        return 10844;
    case 2:
        return 10718;
    default:
        return 10717;
    }
}

// Finishing needs at least one free track; without an entity group the answer is 0 as well.
BOOL CKOpInTrace::ckIsEnableTermpoint() {
    CZlEntGrp* grp = ckThisEntGrp();
    return (grp && grp->ckExGetSelCnFree() > 0) ? 1 : 0;
}

// The checks come before ckOnCmdBegin, so a call with nothing traced opens no command bracket and
// leaves the state as it was.
void CKOpInTrace::ckOnInputTermpoint(int arg) {
    (void)arg;
    CZlEntGrp* grp = ckThisEntGrp();
    CZlPtrkGrp* free = grp ? grp->thisPtrkGrpFree() : nullptr;
    if (!m_pBase || !free || free->ckGetCn() == 0) return;
    m_pBase->ckOnCmdBegin(1, 0, nullptr);
    const int n = free->ckTransIncToCZlBase(m_pBase, &m_attr, nullptr);
    // The count of added entities decides the bracket's result: with none added it is closed with
    // 0 and the document is not marked as modified.
    m_pBase->ckOnCmdEnd(n > 0, nullptr);
    if (n > 0) ckSetModifiedFlag(1);
    // The traced pieces go with the selection; the trace starts again.
    ckEmptyTrackFree();
    // The call names CKOpSelK, so it runs that class's reset directly and not an override lower in
    // the hierarchy.
    CKOpSelK::ckReset(1);
}

int CKOpInTrace::ckGetRealVirtualFilter() {
    return m_pDoc ? m_pDoc->m_nSelRealVirtual : 0;
}

int CKOpInTrace::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    pack->ckExchangeInt(0, m_nKept, 0, 0, 0);
    return 1;
}

const CKRBarItemDef* CKOpInTrace::ckGetRBarDef() {
    return m_nPhase == 0 ? kTraceBarAttr : kTraceBarFilter;
}

void CKOpInTrace::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOperate::ckDoRBarExchange(ex);
    if (m_pDoc) ckDDXComboIndex(ex, kTrcItemRealVirtual, m_pDoc->m_nSelRealVirtual);
    ckDDXCheck(ex, kTrcItemFilterOn, m_bFilter);
}

void CKOpInTrace::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(kTrcItemPrev, CN_COMMAND, [this](UINT) { OnBarPage(0); })
        .On(kTrcItemNext, CN_COMMAND, [this](UINT) { OnBarPage(1); })
        .OnUpdate(kTrcItemNext, [](CCmdUI* ui) { ui->Enable(1); })
        .On(kTrcItemRealVirtual, kTrcNotifyChange, [this](UINT) { OnBarRealVirtual(); })
        .On(kTrcItemFilterOn, CN_COMMAND, [this](UINT) { ckApplyFilter(); })
        .On(kTrcItemFilterDlg, CN_COMMAND, [this](UINT) { OnBarFilter(); })
        .On(kTrcItemEnd, CN_COMMAND, [this](UINT) { OnBarExec(); })
        .OnUpdate(kTrcItemEnd, [this](CCmdUI* ui) { ui->Enable(ckIsEnableTermpoint()); })
        .On(kTrcItemStyle, CN_COMMAND, [this](UINT) { ckLoadStyle(this); });
    CKOperate::ckBuildMsgMap(map);
}

// A combo that can't be read or has no choice (negative index) leaves the document's setting
// alone. After a change the document's ckEmptySelNextAr runs, since the setting decides what can
// be picked next.
void CKOpInTrace::OnBarRealVirtual() {
    int index = m_pDoc ? m_pDoc->m_nSelRealVirtual : 0;
    if (!m_pDoc || !ckExComboIndex(this, 1, kTrcItemRealVirtual, index) || index < 0) return;
    m_pDoc->m_nSelRealVirtual = index;
    m_pDoc->ckEmptySelNextAr();
}

void CKOpInTrace::ckSetCmdValue(int index, double value, int mode) {
    switch (index) {
    case 50:
        ckLoadStyle(this);
        return;
    case 101:
        if (ckIsEnableTermpoint()) ckOnInputTermpoint(0);
        return;
    // The filter switch can be toggled only before the first point. Button and document are set to
    // the same value before the filter is applied.
    case 102: {
        if (m_nPoint != 0 || !m_pDoc) return;
        BOOL on = m_pDoc->m_bSelFilter ? 0 : 1;
        ckExCheck(this, 0, kTrcItemFilterOn, on);
        m_pDoc->m_bSelFilter = on;
        ckApplyFilter();
        return;
    }
    case 117:
    case 118:
    case 119: {
        if (m_nPoint != 0 || !m_pDoc) return;
        // Commands 117 to 119 map to combo rows 0 to 2, so 118 gives row 1. With the combo on
        // screen the row is set there first, and OnBarRealVirtual then reads it back.
        int choice = index - 117;
        if (ckGetCtrlWnd(kTrcItemRealVirtual) && ckExComboIndex(this, 0, kTrcItemRealVirtual, choice))
            OnBarRealVirtual();
        else
            m_pDoc->m_nSelRealVirtual = choice;
        return;
    }
    case 120:
        if (m_nPoint == 0) OnBarFilter();
        return;
    case 121:
        return;
    default:
        CKOperate::ckSetCmdValue(index, value, mode);
    }
}

void CKOpInTrace::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (!cmdUI || !m_pDoc) return;
    // The shared selection items are tried first; an index they don't know goes on to the general
    // handler.
    if (!ckUpdateSelValueUI(index, cmdUI, m_pDoc->m_bSelFilter, m_pDoc->m_nSelRealVirtual))
        CKOperate::ckUpdateCmdUI(index, cmdUI);
}
