/*
 * Changes the placement mode of selected symbols between above, normal and below. m_nModeIndex
 * holds the mode as a list position from 0 to 2, and _CTvSymb converts between that and the code
 * stored in the symbol. The bar, the commands and the symbol page share this index; ckApplyEdit
 * turns it into one change of the selected symbols.
 */
#include "cmd/ops/edit/op_sel_symb.h"

#include "cmd/app/cmd_table.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/special/symb.h"
#include "ui/frame/cmd_target.h"

namespace {

constexpr int kSymPgSelect = 10031, kSymPgSymb = 10025, kSymPgStyle = 10002;
constexpr int kSymModeList = 41;
constexpr int kSymNoteChange = 1;

// The position in the list is the mode index, so the entries must stay in the order that
// s_ckSymbModeToIndex and s_ckIndexToSymbMode use.
const CKRBarItemDef kSymBar[] = {{RBC_LABEL, 0, 0, 0, rbText(u"配置ﾓｰﾄﾞ:"), nullptr},
                                 {kSymModeList, 60, 0x88, 0, rbText(u"上\n通常\n下"), nullptr},
                                 {5, 0, 0, 0, {}, nullptr},
                                 {RBC_SEPARATOR, 4, 0, 0, {}, nullptr},
                                 {0, 0, 0, 0, {}, nullptr}};
const CKRBarItemDef kSymSelBar[] = {{136, 30, 0, 0, {}, nullptr}, {0, 0, 0, 0, {}, nullptr}};

const CKOpMakerRegistration kSymReg("CKOpSelSymb", [](const std::vector<int>&) -> CKOperate* { return new CKOpSelSymb; });

// The selection is a symbol (with its members).
bool symIsSymbolSel(CZlEntGrp* g) {
    // The lookup needs somewhere to put the position; only whether a symbol was found matters
    // here.
    int index = -1;
    return g && g->ckGetSelCn() > 0 && g->_ckGetSelZlSymb(&index) != nullptr;
}

} // namespace

int CKOpSelSymb::ckGetPropSheetID(int* count, const int** pageIds, int* show) {
    static const int kPages[] = {kSymPgSelect, kSymPgSymb, kSymPgStyle};
    CZlEntGrp* g = ckThisEntGrp();
    // The style page stands last in the array so that a count of 2 leaves it out. One selected
    // entity gives two pages, two or more give three.
    if (count) *count = (g && g->ckGetSelCn() > 1) ? 3 : 2;
    if (pageIds) *pageIds = kPages;
    if (show) *show = 0;
    return ckGetSheetTitleID();
}

BOOL CKOpSelSymb::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                               unsigned autoFlags) {
    m_nModeIndex = 1;
    return CKOperate::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags);
}

int* CKOpSelSymb::ckGetSelMode(BOOL force) {
    if (ckIsSelChanged(force)) {
        CZlEntGrp* g = ckThisEntGrp();
        int index = -1;
        // If no symbol is found the former index stays, so the returned pointer always leads to a
        // usable value.
        if (CZlEnt* s = g ? g->_ckGetSelZlSymb(&index) : nullptr) m_nModeIndex = _CTvSymb::s_ckSymbModeToIndex(s->m_bySymb);
    }
    return &m_nModeIndex;
}

BOOL CKOpSelSymb::ckApplyEdit(int) {
    CZlEntGrp* g = ckThisEntGrp();
    // The page can write the index through the pointer from ckGetSelMode, so the range is checked
    // again before it is converted.
    if (!g || !m_pDoc || m_nModeIndex < 0 || m_nModeIndex > 2) return FALSE;
    CKDReg2D region;
    region.kPreReg();
    ckGetSelReg2D(&region, 0);
    {
        CKRedoKeeper keep(m_pBase ? m_pBase->thisCmdTree() : nullptr);
        // Returning from inside the block still ends the keeper, and a refused change neither
        // marks the document nor redraws it.
        if (!g->ckCmdChxModeSymb(_CTvSymb::s_ckIndexToSymbMode(m_nModeIndex), 0)) return FALSE;
    }
    ckSetModifiedFlag(1);
    if (region.kIsValid()) ckUpdateDrawHint4(&region);
    return TRUE;
}

const CKRBarItemDef* CKOpSelSymb::ckGetRBarDef() {
    CZlEntGrp* g = ckThisEntGrp();
    return (s_nBarPage > 0 && g && g->ckGetSelCn() > 0) ? kSymBar : CKOpSelect::ckGetRBarDef();
}

const CKRBarItemDef* CKOpSelSymb::ckGetSelRBarDef() { return kSymSelBar; }

void CKOpSelSymb::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOpSelect::ckDoRBarExchange(ex);
    if (!ex || ex->m_nDirection != 0 || !symIsSymbolSel(ckThisEntGrp())) return;
    int index = *ckGetSelMode(1);
    ckDDXComboIndex(ex, kSymModeList, index, RBX_WRITEONLY);
}

void CKOpSelSymb::OnBarMode() {
    int index = m_nModeIndex;
    // m_nModeIndex is replaced only by a successful read within 0 to 2; otherwise the symbols are
    // left alone.
    if (!ckExComboIndex(this, 1, kSymModeList, index) || index < 0 || index > 2) return;
    m_nModeIndex = index;
    ckApplyEdit(0);
    ckRefreshPropSheet(1, 1);
}

void CKOpSelSymb::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(kSymModeList, kSymNoteChange, [this](UINT) { OnBarMode(); });
    CKOpSelect::ckBuildMsgMap(map);
}

void CKOpSelSymb::ckSetCmdValue(int index, double value, int mode) {
    if (index >= 101 && index <= 103) {
        int i = index - 101;
        ckExComboIndex(this, 0, kSymModeList, i);
        // OnBarMode starts from m_nModeIndex, so it is set to the same position as the list
        // beforehand. Command 103 gives index 2, below.
        m_nModeIndex = index - 101;
        OnBarMode();
        return;
    }
    CKOpSelK::ckSetCmdValue(index, value, mode);
}

void CKOpSelSymb::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (cmdUI && index >= 101 && index <= 103) {
        cmdUI->Enable(TRUE);
        // Index 0 ticks command 101, index 1 ticks 102 and index 2 ticks 103.
        cmdUI->SetCheck(m_nModeIndex + 101 == index ? 1 : 0);
        return;
    }
    CKOpSelK::ckUpdateCmdUI(index, cmdUI);
}
