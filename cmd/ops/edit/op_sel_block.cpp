/*
 * Shows and edits the shared attributes of a selection made up entirely of blocks.
 * ckGetSelBlockAttr reads them from the database into m_attr, with one flag byte per field, and
 * the bar, the sheet title and the menu state are derived from that copy. Each bar handler reads
 * its control, stores the value, marks the field with bit 0x01 and calls ckApplyBlockEdit, which
 * sends the edit to the selected blocks and drops the copy so that it is read again. Menu commands
 * set the combo first and then run the same handlers.
 */
#include "cmd/ops/edit/op_sel_block.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/env.h"
#include "db/edit/ops/block_edit.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/special/block.h"
#include "ui/frame/cmd_target.h"

namespace {

constexpr int kBlkPgSelect = 10031, kBlkPgBlock = 10027, kBlkPgStyle = 10002;
constexpr int kBlkKind = 43, kBlkPlace = 41, kBlkMag = 42, kBlkName = 31, kBlkScale = 32, kBlkDimScale = 33,
              kBlkDetail = 34, kBlkEditBtn = 14;
constexpr int kBlkNoteChange = 1, kBlkNoteEnter = 5;
// Bits of a field's flag byte: the first disables its control, the second shows the control as
// undefined because the value is not uniform. Bit 0x01 of the same byte marks a field as edited,
// so 0x81 is a varying field that has just been given a value.
constexpr BYTE kBlkNA = 0x40, kBlkVary = 0x80;
constexpr double kBlkScaleMin = 1e-6, kBlkScaleMax = 1e15;

// The lines of a combo text are its entries, and the entry index is stored as the value.
// Reordering the placement lines would therefore change what m_nPlacement 0, 1 and 2 select.
#define BLK_HEAD(kinds)                                                                                             \
    {RBC_LABEL, 0, 0, 0, rbText(u"ブロック種類:"), nullptr}, {kBlkKind, 70, 0, 0, rbText(kinds), nullptr},          \
        {RBC_SPACER, 4, 0, 0, {}, nullptr}, {kBlkPlace, 44, 0, 0, rbText(u"上配置\n通常配置\n下配置"), nullptr},  \
        {RBC_SPACER, 4, 0, 0, {}, nullptr}, {RBC_LABEL, 0, 0, 0, rbText(u"名前:"), nullptr},                      \
        {kBlkName, 50, 0x1008, 0, {}, u"名前入力"}, {RBC_SPACER, 4, 0, 0, {}, nullptr}
#define BLK_TAIL                                                                                                    \
    {RBC_SPACER, 8, 0, 0, {}, nullptr}, {RBC_LABEL, 0, 0, 0, rbText(u"倍率伸縮モード:"), nullptr},                  \
        {kBlkMag, 54, 0, 0, rbText(u"寸法値連動\n寸法値維持"), nullptr}, {RBC_SPACER, 4, 0, 0, {}, nullptr},       \
        {kBlkEditBtn, 40, 0, 0, rbText(u"編集開始"), nullptr}, {RBC_SPACER, 4, 0, 0, {}, nullptr},                \
        {5, 0, 0, 0, {}, nullptr}, {0, 0, 0, 0, {}, nullptr}
#define BLK_SCALES                                                                                                  \
    {RBC_LABEL, 0, 0, 0, rbText(u"倍率:"), nullptr}, {kBlkScale, 30, 0, 0, {}, nullptr},                           \
        {RBC_LABEL, 0, 0, 0, rbText(u"寸法尺度:"), nullptr}, {kBlkDimScale, 30, 0, 0, {}, nullptr}
#define BLK_DETAIL                                                                                                  \
    {RBC_LABEL, 0, 0, 0, rbText(u"詳細図尺度:"), nullptr}, { kBlkDetail, 34, 0, 0, {}, nullptr }

// The two Edit bars offer two kinds, so their index 1 stands for kind 2. The two Fixed bars list
// three kinds and the index equals the kind. OnBarKind and ckDoRBarExchange convert between the
// two.
const CKRBarItemDef kBlkBarEdit[] = {BLK_HEAD(u"ブロック\n詳細図ﾌﾞﾛｯｸ"), BLK_SCALES, BLK_TAIL};
const CKRBarItemDef kBlkBarEditD[] = {BLK_HEAD(u"ブロック\n詳細図ﾌﾞﾛｯｸ"), BLK_DETAIL, BLK_TAIL};
const CKRBarItemDef kBlkBarFixed[] = {BLK_HEAD(u"ブロック\nｼﾝﾎﾞﾙ・ﾌﾞﾛｯｸ\n詳細図ﾌﾞﾛｯｸ"), BLK_SCALES, BLK_TAIL};
const CKRBarItemDef kBlkBarFixedD[] = {BLK_HEAD(u"ブロック\nｼﾝﾎﾞﾙ・ﾌﾞﾛｯｸ\n詳細図ﾌﾞﾛｯｸ"), BLK_DETAIL, BLK_TAIL};
const CKRBarItemDef kBlkSelBar[] = {{97, 20, 0, 0, {}, nullptr}, {136, 30, 0, 0, {}, nullptr}, {0, 0, 0, 0, {}, nullptr}};

#undef BLK_HEAD
#undef BLK_TAIL
#undef BLK_SCALES
#undef BLK_DETAIL

const CKOpMakerRegistration kBlkReg("CKOpSelBlock", [](const std::vector<int>&) -> CKOperate* { return new CKOpSelBlock; });

// A null group, an empty selection or a single entity of another type gives false, so callers may
// go on to treat each selected entity as a block.
bool blkAllBlocks(CZlEntGrp* g) {
    if (!g || g->ckGetSelCn() < 1) return false;
    for (int i = 0; i < g->ckGetSelCn(); ++i)
        if (!dynamic_cast<CZlBlock*>(g->ckGetEntAt(int(g->theSelCnAr().GetAt(i))))) return false;
    return true;
}

// The page's flag of each database field.
struct BlkField {
    int page, db;
};
// Used in both directions, for reading and for applying. The names cross over: the page's SCALE
// belongs to the database's ZSCALE, while the database's SCALE is the page's DIMSCALE.
constexpr BlkField kBlkFields[] = {{CKSelBlockAttr::KIND, CZlBlkChx::TYPE},     {CKSelBlockAttr::NAME, CZlBlkChx::NAME},
                                   {CKSelBlockAttr::DIMSCALE, CZlBlkChx::SCALE}, {CKSelBlockAttr::SCALE, CZlBlkChx::ZSCALE},
                                   {CKSelBlockAttr::DETAIL, CZlBlkChx::SCALED},  {CKSelBlockAttr::MAGMODE, CZlBlkChx::DIMFIX},
                                   {CKSelBlockAttr::PLACEMENT, CZlBlkChx::MODE}};

} // namespace

int CKOpSelBlock::ckGetSheetTitleID() {
    const int kind = m_attr.m_nKind;
    return kind == 2 ? 10634 : (kind == 1 ? 10495 : 10630);
}

// Refreshes the attributes first, since the title returned at the end depends on the kind. The
// page list is static because the caller receives a pointer to it.
int CKOpSelBlock::ckGetPropSheetID(int* count, const int** pageIds, int* show) {
    static const int kPages[] = {kBlkPgSelect, kBlkPgBlock, kBlkPgStyle};
    ckGetSelBlockAttr(0);
    if (count) *count = 3;
    if (pageIds) *pageIds = kPages;
    if (show) *show = 0;
    return ckGetSheetTitleID();
}

BOOL CKOpSelBlock::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                                unsigned autoFlags) {
    // Values of an earlier selection are dropped before the base class starts. The forced read has
    // to wait until the base class has succeeded; its own result is ignored, so a selection that
    // yields no attributes does not stop the command.
    m_attr = CKSelBlockAttr();
    m_bRead = false;
    if (!CKOperate::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags)) return 0;
    ckGetSelBlockAttr(1);
    return 1;
}

// Returns the cached copy, reading it again when the selection changed, when forced, or after an
// edit cleared m_bRead. Null means the selection is not all blocks or nothing could be read;
// m_attr then keeps its former contents, so callers that need current values must test the result.
CKSelBlockAttr* CKOpSelBlock::ckGetSelBlockAttr(BOOL force) {
    CZlEntGrp* g = ckThisEntGrp();
    if (!blkAllBlocks(g)) return nullptr;
    if (ckIsSelChanged(force) || !m_bRead) {
        CZlBlkChx v;
        if (g->ckGetSelChxBlock(v) < 1) return nullptr;
        m_attr.m_nKind = v.type;
        m_attr.m_strName = v.name;
        m_attr.m_dDimScale = v.scale;
        m_attr.m_dScale = v.zscale;
        m_attr.m_dDetailScale = v.scaleD;
        m_attr.m_nMagMode = v.dimFix ? 1 : 0;
        m_attr.m_nPlacement = v.mode;
        // Bit 0x01 is stripped so that a freshly read field does not count as edited at the next
        // apply.
        for (const BlkField& f : kBlkFields) m_attr.m_byFlags[f.page] = BYTE(v.map[f.db] & ~0x01);
        m_bRead = true;
    }
    return &m_attr;
}

// Applies m_attr to the selected blocks and refreshes the views. withDimScale = 0 keeps the
// dimension scale out of the edit, whatever its flag says.
void CKOpSelBlock::ckApplyBlockEdit(int withDimScale) {
    CZlEntGrp* g = ckThisEntGrp();
    if (!blkAllBlocks(g) || !m_pDoc) return;
    CZlBlkChx v;
    v.type = m_attr.m_nKind;
    v.name = m_attr.m_strName;
    v.scale = m_attr.m_dDimScale;
    v.zscale = m_attr.m_dScale;
    v.scaleD = m_attr.m_dDetailScale;
    v.dimFix = m_attr.m_nMagMode ? 1 : 0;
    v.mode = m_attr.m_nPlacement;
    for (const BlkField& f : kBlkFields) v.map[f.db] = m_attr.m_byFlags[f.page];
    if (!withDimScale) v.map[CZlBlkChx::SCALE] = 0;
    CKDReg2D region;
    region.kPreReg();
    // Measured before the edit and widened with the region afterwards, so the views also repaint
    // places the blocks no longer cover.
    ckGetSelReg2D(&region, 1);
    int ok = 0;
    {
        // The inner scope ends the life of keep straight after ckUpdateEntEnd, before the views
        // are refreshed.
        CKRedoKeeper keep(m_pBase ? m_pBase->thisCmdTree() : nullptr);
        m_pBase->ckUpdateEntBegin();
        // Decided by the new kind, since OnBarKind has already stored it: a change from kind 0 to
        // 2 goes through ckCmdChxBlockD.
        ok = m_attr.m_nKind == 2 ? g->ckCmdChxBlockD(v, 0) : g->ckCmdChxBlock(v, 0);
        m_pBase->ckUpdateEntEnd();
    }
    // Done before the result is tested, so a failed edit leaves no field marked and its rejected
    // values are replaced at the next read.
    for (BYTE& b : m_attr.m_byFlags) b &= BYTE(~0x01);
    m_bRead = false;
    if (!ok) return;
    ckSetModifiedFlag(1);
    CKDReg2D after;
    after.kPreReg();
    if (ckGetSelReg2D(&after, 1)) region.kExpand(after);
    if (region.kIsValid()) m_pDoc->UpdateAllViews(nullptr, 1, &region);
}

BOOL CKOpSelBlock::ckApplySelAttr(int arg) {
    ckApplyBlockEdit(arg);
    return TRUE;
}

// A nonzero state from the base class wins. Otherwise kind 2 gives 2, kind 1 gives 1 for a single
// selected entity, and the rest give 0.
int CKOpSelBlock::ckGetSelBarState() {
    const int base = CKOpSelect::ckGetSelBarState();
    if (base != 0) return base;
    CZlEntGrp* g = ckThisEntGrp();
    if (m_attr.m_nKind == 2) return 2;
    return (m_attr.m_nKind == 1 && g && g->ckGetSelCn() == 1) ? 1 : 0;
}

const CKRBarItemDef* CKOpSelBlock::ckGetRBarDef() {
    CZlEntGrp* g = ckThisEntGrp();
    if (s_nBarPage <= 0 || !g || g->ckGetSelCn() < 1) return CKOpSelect::ckGetRBarDef();
    // Brings m_nKind up to date before it picks between the detail and the plain layout.
    ckGetSelBlockAttr(0);
    const bool detail = m_attr.m_nKind == 2;
    if (ckIsKindEditable()) return detail ? kBlkBarEditD : kBlkBarEdit;
    return detail ? kBlkBarFixedD : kBlkBarFixed;
}

const CKRBarItemDef* CKOpSelBlock::ckGetSelRBarDef() { return kBlkSelBar; }

void CKOpSelBlock::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOpSelect::ckDoRBarExchange(ex);
    // Only fills the bar. Values typed by the user come in through the OnBar handlers, each of
    // which reads a single control.
    if (!ex || ex->m_nDirection != 0 || !blkAllBlocks(ckThisEntGrp())) return;
    CKSelBlockAttr* a = ckGetSelBlockAttr(1);
    if (!a) return;
    const BYTE* f = a->m_byFlags;
    int kind = a->m_nKind;
    // The two-entry combo has no index 2, so kind 2 is shown as index 1; OnBarKind reverses this.
    if (ckIsKindEditable() && kind == 2) kind = 1;
    ckDDXComboIndex(ex, kBlkKind, kind, RBX_WRITEONLY);
    QString name = a->m_strName;
    ckDDXText(ex, kBlkName, name, RBX_WRITEONLY);
    int place = a->m_nPlacement, mag = a->m_nMagMode;
    ckDDXComboIndex(ex, kBlkPlace, place, RBX_WRITEONLY);
    ckDDXComboIndex(ex, kBlkMag, mag, RBX_WRITEONLY);
    // Shows a field's flag byte on its control. A control that the present layout does not contain
    // is skipped.
    const auto mark = [&](int id, int flag) {
        if (QWidget* w = ex->ckFindCtrl(id)) {
            ckbar::setUndef(w, (f[flag] & kBlkVary) != 0);
            w->setEnabled(!(f[flag] & kBlkNA));
        }
    };
    mark(kBlkKind, CKSelBlockAttr::KIND);
    mark(kBlkName, CKSelBlockAttr::NAME);
    mark(kBlkPlace, CKSelBlockAttr::PLACEMENT);
    mark(kBlkMag, CKSelBlockAttr::MAGMODE);
    if (a->m_nKind == 2) {
        QString text = QStringLiteral("1/1");
        _ohGetScaleTvane(a->m_dDetailScale, text);
        ckDDXText(ex, kBlkDetail, text, RBX_WRITEONLY);
        if (QWidget* w = ex->ckFindCtrl(kBlkDetail)) ckbar::setRange(w, kDetailScaleMin, kDetailScaleMax);
        mark(kBlkDetail, CKSelBlockAttr::DETAIL);
    } else {
        double scale = a->m_dScale, dim = a->m_dDimScale;
        ckDDXDouble(ex, kBlkScale, scale, RBX_WRITEONLY);
        ckDDXDouble(ex, kBlkDimScale, dim, RBX_WRITEONLY);
        mark(kBlkScale, CKSelBlockAttr::SCALE);
        mark(kBlkDimScale, CKSelBlockAttr::DIMSCALE);
        // Overrides the enabling done by mark. The dimension scale can be typed only when the
        // whole selection is in mode 1; in mode 0, or when the modes vary, the edit stays disabled
        // even if the field itself is available.
        if (QWidget* w = ex->ckFindCtrl(kBlkDimScale))
            w->setEnabled(!(f[CKSelBlockAttr::DIMSCALE] & kBlkNA) && a->m_nMagMode == 1 &&
                          !(f[CKSelBlockAttr::MAGMODE] & kBlkVary));
    }
}

void CKOpSelBlock::OnBarKind() {
    int index = 0;
    if (!ckExComboIndex(this, 1, kBlkKind, index)) return;
    // In the two-entry combo index 1 becomes kind 2; in the three-entry one index 1 stays 1.
    m_attr.m_nKind = (ckIsKindEditable() && index == 1) ? 2 : index;
    m_attr.m_byFlags[CKSelBlockAttr::KIND] |= 0x01;
    ckApplyBlockEdit(0);
    ckPostEndSelEdit();
}

// The pattern shared by the handlers: a failed read returns before m_attr is touched, then the
// value is stored, the field marked and the edit applied. Without the mark the field would not
// count as edited.
void CKOpSelBlock::OnBarName() {
    QString name = m_attr.m_strName;
    if (!ckExText(this, 1, kBlkName, name)) return;
    m_attr.m_strName = name;
    m_attr.m_byFlags[CKSelBlockAttr::NAME] |= 0x01;
    ckApplyBlockEdit(0);
    ckPostEndSelEdit();
}

void CKOpSelBlock::OnBarPlacement() {
    int index = m_attr.m_nPlacement;
    // An index outside 0 to 2 is dropped before it can reach m_attr.
    if (!ckExComboIndex(this, 1, kBlkPlace, index) || index < 0 || index > 2) return;
    m_attr.m_nPlacement = index;
    m_attr.m_byFlags[CKSelBlockAttr::PLACEMENT] |= 0x01;
    ckApplyBlockEdit(0);
    ckPostEndSelEdit();
}

void CKOpSelBlock::OnBarMagMode() {
    int index = m_attr.m_nMagMode;
    if (!ckExComboIndex(this, 1, kBlkMag, index) || index < 0 || index > 1) return;
    m_attr.m_nMagMode = index;
    m_attr.m_byFlags[CKSelBlockAttr::MAGMODE] |= 0x01;
    ckApplyBlockEdit(0);
    ckPostEndSelEdit();
}

void CKOpSelBlock::OnBarScale() {
    ckSetCtrlRange(kBlkScale, kBlkScaleMin, kBlkScaleMax);
    double scale = m_attr.m_dScale;
    if (!ckExDouble(this, 1, kBlkScale, scale)) return;
    m_attr.m_dScale = scale;
    m_attr.m_byFlags[CKSelBlockAttr::SCALE] |= 0x01;
    int withDim = 0;
    // In mode 1 the dimension scale follows the block scale: typing 2.5 stores 2.5 in both, copies
    // the flag byte with its edited mark and updates the second edit. withDim must be 1 here, or
    // ckApplyBlockEdit would clear that flag again.
    if (m_attr.m_nMagMode == 1) {
        m_attr.m_dDimScale = scale;
        m_attr.m_byFlags[CKSelBlockAttr::DIMSCALE] = m_attr.m_byFlags[CKSelBlockAttr::SCALE];
        ckExDouble(this, 0, kBlkDimScale, scale);
        withDim = 1;
    }
    ckApplyBlockEdit(withDim);
    ckPostEndSelEdit();
    // Comes after the edit, so the nodes are rebuilt from the rescaled blocks.
    if (kIsDynamicDrag()) ckRebuildDragNodes(1, 1);
}

void CKOpSelBlock::OnBarDimScale() {
    ckSetCtrlRange(kBlkDimScale, kBlkScaleMin, kBlkScaleMax);
    double dim = m_attr.m_dDimScale;
    if (!ckExDouble(this, 1, kBlkDimScale, dim)) return;
    m_attr.m_dDimScale = dim;
    m_attr.m_byFlags[CKSelBlockAttr::DIMSCALE] |= 0x01;
    // Passing 0 would clear the very flag set on the line before, and the typed value would not be
    // applied.
    ckApplyBlockEdit(1);
    ckPostEndSelEdit();
}

void CKOpSelBlock::OnBarDetail() {
    ckSetCtrlRange(kBlkDetail, kDetailScaleMin, kDetailScaleMax);
    double detail = m_attr.m_dDetailScale;
    if (!ckExDouble(this, 1, kBlkDetail, detail)) return;
    m_attr.m_dDetailScale = detail;
    m_attr.m_byFlags[CKSelBlockAttr::DETAIL] |= 0x01;
    ckApplyBlockEdit(1);
    ckPostEndSelEdit();
}

// Starts block editing when the double click falls on the only selected block. Other cases, such
// as two selected entities, a click outside the box or a block without a valid box, go to the base
// class.
BOOL CKOpSelBlock::ckOnLButtonDblClk(UINT flags, int x, int y, CZilView* view) {
    CZlEntGrp* g = ckThisEntGrp();
    if (g && g->ckGetSelCn() == 1 && view) {
        auto* block = dynamic_cast<CZlBlock*>(g->ckGetEntAt(int(g->theSelCnAr().GetAt(0))));
        CKDReg2D box;
        box.kPreReg();
        if (block && block->coGetBoxReg2D(&box, &view->theKDC()) && box.kIsValid()) {
            // The box is widened on each side, so a click just outside the edge still counts and a
            // very thin block can be hit.
            const double grow = pixelTolerance(4.0);
            const tagDVT2D p = ckScreenToDrawing(x, y, view);
            if (p.x >= box.vmin.x - grow && p.x <= box.vmax.x + grow && p.y >= box.vmin.y - grow &&
                p.y <= box.vmax.y + grow) {
                ckPostCmdMessage(int(ID_BLOCK_EDIT));
                return 1;
            }
        }
    }
    return CKOpSelect::ckOnLButtonDblClk(flags, x, y, view);
}

// Combos react to a change, but the edits wait for Enter, so a half-typed name or scale is not
// applied.
void CKOpSelBlock::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(kBlkKind, kBlkNoteChange, [this](UINT) { OnBarKind(); })
        .On(kBlkPlace, kBlkNoteChange, [this](UINT) { OnBarPlacement(); })
        .On(kBlkMag, kBlkNoteChange, [this](UINT) { OnBarMagMode(); })
        .On(kBlkName, kBlkNoteEnter, [this](UINT) { OnBarName(); })
        .On(kBlkScale, kBlkNoteEnter, [this](UINT) { OnBarScale(); })
        .On(kBlkDimScale, kBlkNoteEnter, [this](UINT) { OnBarDimScale(); })
        .On(kBlkDetail, kBlkNoteEnter, [this](UINT) { OnBarDetail(); })
        .On(kBlkEditBtn, CN_COMMAND, [this](UINT) { ckPostCmdMessage(int(ID_BLOCK_EDIT)); });
    CKOpSelect::ckBuildMsgMap(map);
}

void CKOpSelBlock::ckSetCmdValue(int index, double value, int mode) {
    // The handler takes its value from the control, so the index has to be written there first.
    // Command 122 puts index 1 into the placement combo, and OnBarPlacement then stores placement
    // 1.
    const auto setCombo = [&](int id, int i, void (CKOpSelBlock::*handler)()) {
        ckExComboIndex(this, 0, id, i);
        (this->*handler)();
    };
    switch (index) {
    case 75: ckPostCmdMessage(int(ID_BLOCK_EDIT)); return;
    case 101: ckPostSheetCode9(kBlkName); return;
    case 102: ckPostSheetCode9(kBlkScale); return;
    case 103: ckPostSheetCode9(kBlkDimScale); return;
    case 104: ckPostSheetCode9(kBlkDetail); return;
    case 111:
    case 112: setCombo(kBlkMag, index - 111, &CKOpSelBlock::OnBarMagMode); return;
    case 121:
    case 122:
    case 123: setCombo(kBlkPlace, index - 121, &CKOpSelBlock::OnBarPlacement); return;
    case 130:
    // Uses the indexes of the two-entry combo: 131 selects index 1, which OnBarKind turns into
    // kind 2 when the kind is editable.
    case 131: setCombo(kBlkKind, index - 130, &CKOpSelBlock::OnBarKind); return;
    default: CKOpSelect::ckSetCmdValue(index, value, mode);
    }
}

// Works on m_attr as last read, without refreshing it. Enabling follows the not-available bit, and
// the check marks undo the offsets used in ckSetCmdValue.
void CKOpSelBlock::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (!cmdUI) return;
    const BYTE* f = m_attr.m_byFlags;
    const auto en = [&](int flag) { cmdUI->Enable(!(f[flag] & kBlkNA)); };
    switch (index) {
    case 75:
        if (m_pDoc) m_pDoc->OnUpdateBlockEdit(cmdUI);
        return;
    case 101: en(CKSelBlockAttr::NAME); return;
    case 102: en(CKSelBlockAttr::SCALE); return;
    case 103:
        // The menu follows the bar in offering the dimension scale only in mode 1.
        cmdUI->Enable(!(f[CKSelBlockAttr::DIMSCALE] & kBlkNA) && m_attr.m_nMagMode == 1);
        return;
    case 104: en(CKSelBlockAttr::DETAIL); return;
    case 111:
    case 112:
        en(CKSelBlockAttr::MAGMODE);
        cmdUI->SetCheck(m_attr.m_nMagMode == index - 111 ? 1 : 0);
        return;
    case 121:
    case 122:
    case 123:
        en(CKSelBlockAttr::PLACEMENT);
        cmdUI->SetCheck(m_attr.m_nPlacement == index - 121 ? 1 : 0);
        return;
    case 130:
    case 131:
        en(CKSelBlockAttr::KIND);
        // Kinds 1 and 2 both tick command 131; kind 0 ticks 130.
        cmdUI->SetCheck((m_attr.m_nKind == 2 ? 1 : m_attr.m_nKind) == index - 130 ? 1 : 0);
        return;
    default: CKOpSelect::ckUpdateCmdUI(index, cmdUI);
    }
}
