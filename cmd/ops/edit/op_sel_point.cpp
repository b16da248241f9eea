/*
 * Lets the user change the shape of selected points from the option bar, a command or the property
 * page, and gives paint selections their own bar. The shape lives in m_nShape as 1 to 3, while
 * lists and commands count from 0 or 110, so each entry point converts. A change runs from
 * OnBarShape to ckApplySelAttr, which records it for undo and redraws. ckGetSelAttr refreshes
 * m_nShape and the file-wide g_byPntShape together, so read the byte only after calling it.
 */
#include "cmd/ops/edit/op_sel_point.h"

#include "cmd/app/cmd_table.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "cmd/ops/edit/op_sel_curve.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/int_array.h"
#include "db/edit/undo/cmd_geom.h"
#include "db/edit/undo/cmd_tree.h"
#include "ui/frame/cmd_target.h"

BYTE g_byPntShape = 0;

namespace {

constexpr int kPntPgSelect = 10031, kPntPgStyle = 10002, kPntPgPoint = 10023;
constexpr int kPntNoteChange = 1;
constexpr int kPntShapeList = 42;

// The order of the list entries is the shape number less one, so reordering them would change what
// OnBarShape stores. The tables are handed out as bare pointers without a length, so keep the
// all-zero row last.
const CKRBarItemDef kPntPointBar[] = {{kPntShapeList, 20, 0, 0, rbText(u"○\n□\n×"), nullptr},
                                   {RBC_SEPARATOR, 4, 0, 0, {}, nullptr},
                                   {5, 0, 0, 0, {}, nullptr},
                                   {0, 0, 0, 0, {}, nullptr}};
const CKRBarItemDef kPntPointSelBar[] = {{91, 20, 0, 0, {}, nullptr}, {97, 20, 0, 0, {}, nullptr},
                                      {136, 30, 0, 0, {}, nullptr}, {0, 0, 0, 0, {}, nullptr}};
const CKRBarItemDef kPntPaintSelBar[] = {{91, 20, 0, 0, {}, nullptr}, {99, 35, 0, 0, {}, nullptr},
                                      {97, 20, 0, 0, {}, nullptr}, {136, 30, 0, 0, {}, nullptr},
                                      {0, 0, 0, 0, {}, nullptr}};

const CKOpMakerRegistration kPntRegPoint("CKOpSelPoint", [](const std::vector<int>&) -> CKOperate* { return new CKOpSelPoint; });
const CKOpMakerRegistration kPntRegPaint("CKOpSelPaint", [](const std::vector<int>&) -> CKOperate* { return new CKOpSelPaint; });

} // namespace

int CKOpSelPoint::ckGetPropSheetID(int* count, const int** pageIds, int* show) {
    // Static because the caller gets a pointer into the array that must stay valid after the
    // return.
    static const int kPages[] = {kPntPgSelect, kPntPgPoint, kPntPgStyle};
    if (count) *count = 3;
    if (pageIds) *pageIds = kPages;
    if (show) *show = 0;
    return ckGetSheetTitleID();
}

BOOL CKOpSelPoint::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                                unsigned autoFlags) {
    return CKOperate::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags);
}

int* CKOpSelPoint::ckGetSelAttr(int force) {
    if (ckIsSelChanged(force)) {
        CZlEntGrp* g = ckThisEntGrp();
        int shape = m_nShape;
        BYTE diff = 0;
        // When the group reports no point, the previous shape and check byte stay as they were, so
        // callers still get a usable value.
        if (g && g->ckGetSelEntPntShape(&shape, &diff) > 0) {
            m_nShape = shape;
            g_byPntShape = diff;
        }
    }
    return &m_nShape;
}

BOOL CKOpSelPoint::ckApplySelAttr(int) {
    CZlEntGrp* g = ckThisEntGrp();
    if (!g || !m_pDoc) return FALSE;
    CKIntAr list;
    // The list receives the selected entities whose shape would change. With none, the method
    // returns before an undo step is opened, so choosing the current shape again leaves the undo
    // history alone.
    if (g->ckGetSelEntIA_ChxPntShape(list, m_nShape, nullptr) < 1) return FALSE;
    CKRedoKeeper keep(m_pBase ? m_pBase->thisCmdTree() : nullptr);
    CKDReg2D region;
    region.kPreReg();
    ckGetSelReg2D(&region, 0);
    const int32_t shape = m_nShape;
    // The parameter block holds the addresses of shape and list, so both must live until
    // ckOnCmdEnd has run.
    CKCmdValueParamI32 data{&shape, &list};
    const int opened = g->ckOnCmdBegin(CKCmdPntShapeX::kType, 0, &data);
    const int ok = opened ? g->ckChxPntShape(list.ckGetCn(), list.ckGetData(), shape) : 0;
    // ok is 0 both when the step could not be opened and when the change failed; in either case
    // the document is not marked as modified.
    g->ckOnCmdEnd(ok, &data);
    if (!opened || !ok) return FALSE;
    ckSetModifiedFlag(1);
    if (region.kIsValid()) ckUpdateDrawHint4(&region);
    return TRUE;
}

const CKRBarItemDef* CKOpSelPoint::ckGetRBarDef() {
    CZlEntGrp* g = ckThisEntGrp();
    return (s_nBarPage > 0 && g && g->ckGetSelCn() > 0) ? kPntPointBar : CKOpSelect::ckGetRBarDef();
}

const CKRBarItemDef* CKOpSelPoint::ckGetSelRBarDef() { return kPntPointSelBar; }

void CKOpSelPoint::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOpSelect::ckDoRBarExchange(ex);
    CZlEntGrp* g = ckThisEntGrp();
    if (!ex || ex->m_nDirection != 0 || !g || g->ckGetSelCn() < 1) return;
    for (int i = 0; i < g->ckGetSelCn(); ++i) {
        // One entity of another kind, or a missing one, stops the exchange, so the list shows a
        // shape only for a selection made of points alone.
        CZlEnt* e = g->ckGetEntAt(int(g->theSelCnAr().GetAt(i)));
        if (!e || e->ckType() != 2) return;
    }
    // The forced read also refreshes g_byPntShape, which decides below whether the list is shown
    // as undefined. Shape 3 becomes index 2.
    int index = *ckGetSelAttr(1) - 1;
    ckDDXComboIndex(ex, kPntShapeList, index, RBX_WRITEONLY);
    if (QWidget* w = ex->ckFindCtrl(kPntShapeList)) ckbar::setUndef(w, (g_byPntShape & 0x80) != 0);
}

void CKOpSelPoint::OnBarShape() {
    // The current index is only the starting value; a failed read or an index outside 0 to 2
    // leaves the points unchanged.
    int index = *ckGetSelAttr(0) - 1;
    if (!ckExComboIndex(this, 1, kPntShapeList, index) || index < 0 || index > 2) return;
    m_nShape = index + 1;
    // The write bit is set just for the duration of the apply and then removed, leaving the other
    // bits of the shared byte intact.
    g_byPntShape |= 0x01;
    ckApplySelAttr(0);
    g_byPntShape &= BYTE(~0x01);
    ckRefreshPropSheet(1, 1);
}

void CKOpSelPoint::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(kPntShapeList, kPntNoteChange, [this](UINT) { OnBarShape(); });
    CKOpSelect::ckBuildMsgMap(map);
}

void CKOpSelPoint::ckSetCmdValue(int index, double value, int mode) {
    if (index >= 110 && index <= 112) {
        // The command goes through the bar list: the index is put there and OnBarShape reads it
        // back. Command 111 gives index 1 and so shape 2.
        int i = index - 110;
        ckExComboIndex(this, 0, kPntShapeList, i);
        OnBarShape();
        return;
    }
    CKOpSelect::ckSetCmdValue(index, value, mode);
}

void CKOpSelPoint::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (cmdUI && index >= 110 && index <= 112) {
        cmdUI->Enable(TRUE);
        // The inverse of the command numbering: shape 1 ticks 110 and shape 3 ticks 112.
        cmdUI->SetCheck(m_nShape + 109 == index ? 1 : 0);
        return;
    }
    CKOpSelect::ckUpdateCmdUI(index, cmdUI);
}

const CKRBarItemDef* CKOpSelPaint::ckGetSelRBarDef() { return kPntPaintSelBar; }
