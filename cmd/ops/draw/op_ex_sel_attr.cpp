/*
 * Keeps the attributes and the filter switch of a command that first selects and then draws. The
 * attribute record is filled from the drawing's defaults at initialisation and again when these
 * change, and the property sheet is refreshed after a change. The filter switch lives in both the
 * command and the document, and ckApplyFilter brings them together before the base acts on it.
 */
#include "cmd/ops/draw/op_ex_sel_attr.h"

#include "cmd/app/doc.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "db/core/base.h"
#include "db/core/ent_attr_map.h"
#include "ui/kit/kit_wnd.h"

namespace {
constexpr int kExSelAttrFilterOn = 182;
}

CKOpExSelAttr::CKOpExSelAttr() {
    ckSetSelFlag(0);
}

CKOpExSelAttr::~CKOpExSelAttr() {
    // The base is missing if initialisation never set it.
    if (m_pBase) {
        m_pBase->ckInvalidFilterSel();
        m_pBase->ckInvalidFilterSelProp();
    }
}

BOOL CKOpExSelAttr::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                                 unsigned autoFlags) {
    if (!CKOpExSelK::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags)) return 0;
    m_attr.ckLoadDefAttr(base, 0xffff);
    CKOpSelect::ckSharedAttrMap().ckInit(0);
    return 1;
}

_CZlEntAttr* CKOpExSelAttr::ckGetEntAttr(int kind) {
    (void)kind;
    return &m_attr;
}

void CKOpExSelAttr::ckOnDefChange(int arg) {
    (void)arg;
    if (m_pBase) m_attr.ckLoadDefAttr(m_pBase, 0xffff);
    ckRefreshPropSheet(1, 0);
}

int CKOpExSelAttr::ckApplyFilter() {
    BOOL on = m_bFilter;
    // A readable check box wins; otherwise the document's switch is taken over. Both copies must
    // agree before the base call below.
    if (ckGetCtrlWnd(kExSelAttrFilterOn) && ckExCheck(this, 1, kExSelAttrFilterOn, on))
        m_bFilter = on;
    else
        m_bFilter = m_pDoc ? m_pDoc->m_bSelFilter : 0;
    if (m_pDoc) m_pDoc->m_bSelFilter = m_bFilter ? 1 : 0;
    return CKOpExSelK::ckApplyFilter();
}

BOOL CKOpExSelAttr::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (CKOperate::OnCmdMsg(id, code, cmdUI)) return 1;
    return CKOpExSelK::OnCmdMsg(id, code, cmdUI);
}

void CKOpExSelAttr::OnBarPage(int phase) {
    m_nPhase = phase;
    ckPostSheetCode2();
    ckRefreshPropSheet(1, 0);
}

bool CKOpExSelAttr::ckUpdateSelValueUI(int index, CCmdUI* cmdUI, BOOL filterOn, int realVirtual) {
    if (!cmdUI) return false;
    switch (index) {
    case 101:
        cmdUI->Enable(ckIsEnableTermpoint());
        return true;
    case 102:
        cmdUI->Enable(m_nPoint == 0);
        cmdUI->SetCheck(filterOn ? 1 : 0);
        return true;
    case 117:
    case 118:
    case 119:
        cmdUI->Enable(m_nPoint == 0);
        // The index less 117 is the choice it stands for: 118 is checked when realVirtual is 1.
        cmdUI->SetCheck(realVirtual == index - 117 ? 1 : 0);
        return true;
    case 120:
    case 121:
        cmdUI->Enable(m_nPoint == 0);
        return true;
    default:
        return false;
    }
}
