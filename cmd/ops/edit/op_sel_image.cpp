/*
 * Lets a user change the drawing order, scale and inversion of selected images, and the drawing
 * order of selected OLE items, from the ribbon bar, the property sheet or menu commands. Both
 * classes follow one path: a handler puts the new value into a cache tied to the current entity
 * group, then ckApplyEdit reads it back from there and issues the group's change commands. The
 * value must therefore be in the cache before ckApplyEdit runs. The global flag bytes such as
 * g_byImageZOrder carry the mixed state to the bar and are marked with bit 0x01 while some of the
 * handlers apply an edit.
 */
#include "cmd/ops/edit/op_sel_image.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "cmd/ops/edit/op_sel_curve.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/int_array.h"
#include "db/edit/undo/cmd_tree.h"
#include "ui/frame/cmd_target.h"

namespace {

constexpr int kImgPgSelect = 10031, kImgPgStyle = 10002, kImgPgImage = 10026, kImgPgOle = 10024, kImgPgHidden = 10003;
constexpr int kImgNoteChange = 1, kImgNoteEnter = 5;
constexpr int kImgImgEntType = 55, kImgOleEntType = 48;

// An entry of all zeros ends the table. The two lines of control 41 stand in the order of the
// stored values, so the combo index is the drawing order itself: 0 for below the figures, 1 for
// above.
const CKRBarItemDef kImgImageBar[] = {{RBC_LABEL, 0, 0, 0, rbText(u"表示順位:"), nullptr},
                                   {41, 60, 0x88, 0, rbText(u"図形要素の下\n図形要素の上"), nullptr},
                                   {RBC_SPACER, 4, 0, 0, {}, nullptr},
                                   {RBC_LABEL, 0, 0, 0, rbText(u"倍率:"), nullptr},
                                   {31, 44, 0x008, 0, {}, nullptr},
                                   {RBC_SPACER, 4, 0, 0, {}, nullptr},
                                   {7, 40, 0, 0, rbText(u"反転"), nullptr},
                                   {RBC_SPACER, 4, 0, 0, {}, nullptr},
                                   {5, 0, 0, 0, {}, nullptr},
                                   {0, 0, 0, 0, {}, nullptr}};
const CKRBarItemDef kImgOleBar[] = {{RBC_LABEL, 0, 0, 0, rbText(u"表示順位:"), nullptr},
                                 {41, 60, 0x88, 0, rbText(u"図形要素の下\n図形要素の上"), nullptr},
                                 {RBC_SPACER, 4, 0, 0, {}, nullptr},
                                 {5, 0, 0, 0, {}, nullptr},
                                 {0, 0, 0, 0, {}, nullptr}};
const CKRBarItemDef kImgImageSelBar[] = {{91, 20, 0, 0, {}, nullptr}, {97, 20, 0, 0, {}, nullptr},
                                      {136, 30, 0, 0, {}, nullptr}, {0, 0, 0, 0, {}, nullptr}};
const CKRBarItemDef kImgOleSelBar[] = {{136, 30, 0, 0, {}, nullptr}, {0, 0, 0, 0, {}, nullptr}};

// An empty selection or a null entity gives false, so callers may take true to mean at least one
// entity of the type and no other.
bool allOfTypeImg(CZlEntGrp* g, int type) {
    if (!g || g->ckGetSelCn() < 1) return false;
    for (int i = 0; i < g->ckGetSelCn(); ++i) {
        CZlEnt* e = g->ckGetEntAt(int(g->theSelCnAr().GetAt(i)));
        if (!e || e->ckType() != type) return false;
    }
    return true;
}

// The member bars need both an active bar page and a selection; otherwise the callers fall back to
// the bar of CKOpSelect.
bool memberBarImg(CKOpSelect* op) {
    CZlEntGrp* g = op->ckThisEntGrp();
    return CKOpSelK::s_nBarPage > 0 && g && g->ckGetSelCn() > 0;
}

// Bit 0x80 of the flag byte switches the control to its undefined look, and a clear bit switches
// it back. A control that is absent from the current bar is skipped.
void markMixedImg(CKRBarExchange* ex, int id, BYTE flag) {
    if (QWidget* w = ex->ckFindCtrl(id)) ckbar::setUndef(w, (flag & 0x80) != 0);
}

// These objects register the factories during static initialisation, under the same names that
// ckClassName returns. The argument vector is ignored.
const CKOpMakerRegistration kImgRegImage("CKOpSelImage", [](const std::vector<int>&) -> CKOperate* { return new CKOpSelImage; });
const CKOpMakerRegistration kImgRegOle("CKOpSelOle", [](const std::vector<int>&) -> CKOperate* { return new CKOpSelOle; });

} // namespace

// ---- images ----

CKSelImageCache& CKOpSelImage::cache() {
    CZlEntGrp* g = ckThisEntGrp();
    // The cache belongs to one group and is rebuilt when the group pointer differs. A changed
    // selection inside the same group does not rebuild it, which is why ckInitialize drops it
    // explicitly.
    if (!m_cache || m_pCacheGroup != g) {
        m_cache = std::make_unique<CKSelImageCache>(g);
        m_pCacheGroup = g;
        // A new cache starts from order 1 and scale 1.0, so a caller that asks before setting
        // anything has defined values.
        m_cache->ckSetZOrder(1);
        m_cache->ckSetScale(1.0);
    }
    return *m_cache;
}

int CKOpSelImage::ckGetPropSheetID(int* count, const int** pageIds, int* show) {
    // The array is static because its address is handed out through pageIds and has to outlast the
    // call.
    static const int kPages[] = {kImgPgSelect, kImgPgImage, kImgPgStyle, kImgPgHidden};
    return ckSelMemberSheet(kPages, 4, ckGetSheetTitleID(), count, pageIds, show);
}

BOOL CKOpSelImage::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                                unsigned autoFlags) {
    // Dropped before the base initialisation, so that anything asking for a value from then on
    // gets a cache with the starting values and not those of the previous run.
    m_cache.reset();
    return CKOperate::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags);
}

int CKOpSelImage::ckGetZOrder(BYTE* flag, int force) { return cache().ckGetZOrder(flag, force); }
double CKOpSelImage::ckGetScale(BYTE* flag, int force) { return cache().ckGetScale(flag, force); }
void CKOpSelImage::ckSetZOrder(int order) { cache().ckSetZOrder(order); }
void CKOpSelImage::ckSetScale(double scale) { cache().ckSetScale(scale); }
int CKOpSelImage::ckIsReversible() { return cache().ckIsReversible(); }

BOOL CKOpSelImage::ckApplyEdit(int flags) {
    CZlEntGrp* g = ckThisEntGrp();
    if (!g || !flags) return FALSE;
    CKRedoKeeper keep(m_pBase ? m_pBase->thisCmdTree() : nullptr);
    // Read with force 0 and no flag byte, these are the values the handlers or the page have just
    // stored through ckSetZOrder and ckSetScale.
    const int order = cache().ckGetZOrder(nullptr, 0);
    const double scale = cache().ckGetScale(nullptr, 0);
    CKDReg2D region;
    region.kPreReg();
    // The area is taken before any command runs, so the place the images occupied beforehand is
    // repainted too.
    ckGetSelReg2D(&region, 0);
    CKIntAr list;
    // Each step first collects the entities that the new value would really change. With none
    // found, or with the command refused, its bit is cleared and the later steps still run. With
    // flags 3 and the order already right, bit 1 goes, the scale is applied and flags ends as 2.
    if (flags & 1) {
        if (g->ckGetSelEntIA_ChxZOrder(list, order, nullptr) < 1 || !g->ckCmdChxZOrder(&list, order, 0))
            flags &= ~1;
    }
    if (flags & 2) {
        list = CKIntAr();
        // The last argument is 1 when the order command has just gone through and 0 when this is
        // the first command of the edit.
        if (g->ckGetSelEntIA_ChxImgScale(list, scale, nullptr) < 1 ||
            !g->ckCmdChxImgScale(&list, scale, (flags & 1) ? 1 : 0)) {
            flags &= ~2;
        } else {
            // Scaling alters the extent of an image, so the area after the change is joined to the
            // one before it. The order and inversion steps add no area of their own.
            CKDReg2D after;
            after.kPreReg();
            if (ckGetSelReg2D(&after, 0)) region.kExpand(after);
        }
    }
    if (flags & 4) {
        // Nothing monochrome selected: nothing is inverted and the bit goes.
        list = CKIntAr();
        if (g->ckGetSelEntIA_ChxImgReverse(list, nullptr, nullptr) < 1 ||
            !g->ckCmdChxImgReverse(&list, (flags & 1) ? 1 : 0))
            flags &= ~4;
    }
    if (!(flags & 7)) return FALSE;
    ckSetModifiedFlag(1);
    if (region.kIsValid()) ckUpdateDrawHint4(&region);
    return TRUE;
}

const CKRBarItemDef* CKOpSelImage::ckGetRBarDef() { return memberBarImg(this) ? kImgImageBar : CKOpSelect::ckGetRBarDef(); }
const CKRBarItemDef* CKOpSelImage::ckGetSelRBarDef() { return kImgImageSelBar; }

void CKOpSelImage::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOpSelect::ckDoRBarExchange(ex);
    if (!ex || !memberBarImg(this) || !allOfTypeImg(ckThisEntGrp(), kImgImgEntType)) return;
    // The range is set before the direction test, so it is in force for reading the scale field as
    // well as for filling it.
    ckSetCtrlRange(31, 1e-6, 1e15);
    if (ex->m_nDirection != 0) return;
    // For display the values are asked with force 1 and with the global flag bytes, whose bit 0x80
    // then decides whether the controls show as undefined.
    int order = ckGetZOrder(&g_byImageZOrder, 1);
    double scale = ckGetScale(&g_byImageScale, 1);
    ckDDXComboIndex(ex, 41, order, RBX_WRITEONLY);
    ckDDXDouble(ex, 31, scale, RBX_WRITEONLY | RBX_ROUNDSCL);
    markMixedImg(ex, 41, g_byImageZOrder);
    markMixedImg(ex, 31, g_byImageScale);
}

void CKOpSelImage::OnBarOrder() {
    // The variable starts as the current order. If the combo can't be read or gives an index other
    // than 0 or 1, the method leaves with cache and images untouched.
    int order = ckGetZOrder(nullptr, 0);
    if (!ckExComboIndex(this, 1, 41, order) || order < 0 || order > 1) return;
    ckSetZOrder(order);
    // Bit 0x01 is up just while the edit runs, and the other bits survive: a byte of 0x80 becomes
    // 0x81 and returns to 0x80.
    g_byImageZOrder |= 0x01;
    ckApplyEdit(1);
    g_byImageZOrder &= BYTE(~0x01);
    ckRefreshPropSheet(1, 1);
}

void CKOpSelImage::OnBarScale() {
    double scale = ckGetScale(nullptr, 0);
    // A field that can't be read as a number within the range leaves the images as they are.
    if (!ckExDouble(this, 1, 31, scale)) return;
    ckSetScale(scale);
    g_byImageScale |= 0x01;
    ckApplyEdit(2);
    g_byImageScale &= BYTE(~0x01);
    ckRefreshPropSheet(1, 1);
}

void CKOpSelImage::ckBuildMsgMap(CKOpMsgMap& map) {
    // The combo acts as soon as its choice changes, while the scale field waits for the enter
    // notification, so half-typed numbers are not applied. Inversion stores no value in the cache,
    // hence its direct call of ckApplyEdit.
    map.On(41, kImgNoteChange, [this](UINT) { OnBarOrder(); })
        .On(31, kImgNoteEnter, [this](UINT) { OnBarScale(); })
        .On(7, CN_COMMAND, [this](UINT) {
            ckApplyEdit(4);
            ckRefreshPropSheet(1, 1);
        });
    map.OnUpdate(7, [this](CCmdUI* ui) { ui->Enable(ckIsReversible() ? TRUE : FALSE); });
    CKOpSelect::ckBuildMsgMap(map);
}

void CKOpSelImage::ckSetCmdValue(int index, double value, int mode) {
    switch (index) {
    case 101:
        // The same test greys the menu item in ckUpdateCmdUI; it is repeated here because a
        // command can arrive without that update.
        if (ckIsReversible()) {
            ckApplyEdit(4);
            ckRefreshPropSheet(1, 1);
        }
        return;
    case 102: return;
    case 110:
    case 111: {
        // The command number carries the value: 110 gives order 0 and 111 gives order 1. The combo
        // is handed the same order so that bar and menu agree.
        int order = index - 110;
        ckExComboIndex(this, 0, 41, order);
        ckSetZOrder(index - 110);
        g_byImageZOrder |= 0x01;
        ckApplyEdit(1);
        g_byImageZOrder &= BYTE(~0x01);
        ckRefreshPropSheet(1, 1);
        return;
    }
    default: CKOpSelect::ckSetCmdValue(index, value, mode);
    }
}

void CKOpSelImage::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (!cmdUI) return;
    switch (index) {
    case 101: cmdUI->Enable(ckIsReversible() ? TRUE : FALSE); return;
    case 102: cmdUI->Enable(TRUE); return;
    case 110:
    case 111:
        cmdUI->Enable(TRUE);
        // The check mark follows the cached order, so one of the two items is checked when the
        // order is 0 or 1.
        cmdUI->SetCheck(ckGetZOrder(nullptr, 0) == index - 110 ? 1 : 0);
        return;
    default: CKOpSelect::ckUpdateCmdUI(index, cmdUI);
    }
}

// ---- OLE items ----

CKSelOleCache& CKOpSelOle::cache() {
    CZlEntGrp* g = ckThisEntGrp();
    // Same rule as for images, but without starting values: the order is whatever CKSelOleCache
    // supplies.
    if (!m_cache || m_pCacheGroup != g) {
        m_cache = std::make_unique<CKSelOleCache>(g);
        m_pCacheGroup = g;
    }
    return *m_cache;
}

int CKOpSelOle::ckGetPropSheetID(int* count, const int** pageIds, int* show) {
    static const int kPages[] = {kImgPgSelect, kImgPgOle, kImgPgStyle, kImgPgHidden};
    return ckSelMemberSheet(kPages, 4, ckGetSheetTitleID(), count, pageIds, show);
}

BOOL CKOpSelOle::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                              unsigned autoFlags) {
    m_cache.reset();
    return CKOperate::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags);
}

int* CKOpSelOle::ckGetOleZOrder(int force) { return cache().ckGetOleZOrder(force); }

// The argument is ignored, since drawing order is the one thing this class changes.
BOOL CKOpSelOle::ckApplyEdit(int) {
    CZlEntGrp* g = ckThisEntGrp();
    if (!g) return FALSE;
    // ckGetOleZOrder gives a pointer into the cache, and callers set a new order by writing
    // through it before they call this method.
    const int order = *cache().ckGetOleZOrder(0);
    CKIntAr list;
    // With no item that differs, the method leaves before the command tree, the modified mark or
    // the screen is touched.
    if (g->ckGetSelEntIA_ChxZOrder(list, order, nullptr) < 1) return FALSE;
    CKRedoKeeper keep(m_pBase ? m_pBase->thisCmdTree() : nullptr);
    CKDReg2D region;
    region.kPreReg();
    ckGetSelReg2D(&region, 0);
    if (!g->ckCmdChxZOrder(&list, order, 0)) return FALSE;
    ckSetModifiedFlag(1);
    if (region.kIsValid()) ckUpdateDrawHint4(&region);
    return TRUE;
}

const CKRBarItemDef* CKOpSelOle::ckGetRBarDef() { return memberBarImg(this) ? kImgOleBar : CKOpSelect::ckGetRBarDef(); }
const CKRBarItemDef* CKOpSelOle::ckGetSelRBarDef() { return kImgOleSelBar; }

void CKOpSelOle::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOpSelect::ckDoRBarExchange(ex);
    if (!ex || ex->m_nDirection != 0 || !memberBarImg(this) || !allOfTypeImg(ckThisEntGrp(), kImgOleEntType)) return;
    // The direction test above has let through filling alone, and RBX_WRITEONLY keeps the exchange
    // from changing the local copy's source.
    int order = *ckGetOleZOrder(1);
    ckDDXComboIndex(ex, 41, order, RBX_WRITEONLY);
    markMixedImg(ex, 41, g_byOleZOrder);
}

void CKOpSelOle::OnBarOrder() {
    int* order = ckGetOleZOrder(0);
    // The combo is read into a copy, so a failed read or an index outside 0 to 1 can't reach the
    // cached order. The cache is written after the checks.
    int v = *order;
    if (!ckExComboIndex(this, 1, 41, v) || v < 0 || v > 1) return;
    *order = v;
    g_byOleZOrder |= 0x01;
    ckApplyEdit(0);
    g_byOleZOrder &= BYTE(~0x01);
    ckRefreshPropSheet(1, 1);
}

void CKOpSelOle::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(41, kImgNoteChange, [this](UINT) { OnBarOrder(); });
    CKOpSelect::ckBuildMsgMap(map);
}

void CKOpSelOle::ckSetCmdValue(int index, double value, int mode) {
    if (index == 110 || index == 111) {
        // As with images, 110 means order 0 and 111 order 1; here the value is written straight
        // through the cache pointer.
        int order = index - 110;
        ckExComboIndex(this, 0, 41, order);
        *ckGetOleZOrder(0) = index - 110;
        ckApplyEdit(0);
        ckRefreshPropSheet(1, 1);
        return;
    }
    CKOpSelect::ckSetCmdValue(index, value, mode);
}

void CKOpSelOle::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (cmdUI && (index == 110 || index == 111)) {
        cmdUI->Enable(TRUE);
        cmdUI->SetCheck(*ckGetOleZOrder(0) == index - 110 ? 1 : 0);
        return;
    }
    CKOpSelect::ckUpdateCmdUI(index, cmdUI);
}
