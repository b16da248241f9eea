/*
 * Edits selected symbol and picture references: their folder, scale and angle, and their
 * conversion to normal entities. The values sit in a CKSelRefCache tied to the current entity
 * group, and g_bySymRefFlags holds a state byte for each of them. A bar action writes a value into
 * the cache, sets its write bit and calls ckApplyEdit, which applies what is flagged, clears the
 * requests and repaints. The conversion has no flag byte; it uses the toNormal switch in the same
 * cached values.
 */
#include "cmd/ops/edit/op_sel_ref.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/edit/undo/cmd_tree.h"
#include "ui/files/dir_dialog.h"
#include "ui/frame/cmd_target.h"
#include "ui/kit/kit_wnd.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr int kRefPgSelect = 10031, kRefPgRef = 10013, kRefPgStyle = 10002;
constexpr int kRefFolderBtn = 7, kRefNormalBtn = 8, kRefFolder = 31, kRefScale = 32, kRefAngle = 174;
constexpr int kRefNoteEnter = 5;
// The lower limit keeps zero and negative scales out of the bar's scale box.
constexpr double kRefScaleMin = 1e-6, kRefScaleMax = 1e15;

const CKRBarItemDef kRefBar[] = {{kRefFolderBtn, 26, 0, 0, rbText(u"パス名:"), nullptr},
                                 {kRefFolder, 60, 4, 0, {}, nullptr},
                                 {RBC_SEPARATOR, 4, 0, 0, {}, nullptr},
                                 {RBC_LABEL, 0, 0, 0, rbText(u"倍率:"), nullptr},
                                 {kRefScale, 44, 8, 0, {}, nullptr},
                                 {RBC_SEPARATOR, 4, 0, 0, {}, nullptr},
                                 {RBC_LABEL, 0, 0, 0, rbText(u"回転角:"), nullptr},
                                 {kRefAngle, 44, 0x108, 0, {}, nullptr},
                                 {RBC_SEPARATOR, 4, 0, 0, {}, nullptr},
                                 {kRefNormalBtn, 46, 0, 0, rbText(u"通常化切替"), nullptr},
                                 {RBC_SEPARATOR, 4, 0, 0, {}, nullptr},
                                 {5, 0, 0, 0, {}, nullptr},
                                 {0, 0, 0, 0, {}, nullptr}};
const CKRBarItemDef kRefSelBar[] = {{91, 20, 0, 0, {}, nullptr}, {97, 20, 0, 0, {}, nullptr},
                                    {136, 30, 0, 0, {}, nullptr}, {0, 0, 0, 0, {}, nullptr}};

const CKOpMakerRegistration kRefRegSym("CKOpSelRsym", [](const std::vector<int>&) -> CKOperate* { return new CKOpSelRsym; });
const CKOpMakerRegistration kRefRegPic("CKOpSelRpic", [](const std::vector<int>&) -> CKOperate* { return new CKOpSelRpic; });

// Symbol references (28) and picture references (29) may be mixed. An empty selection counts as
// false, so callers need no separate test before reading values.
bool refAllRefs(CZlEntGrp* g) {
    if (!g || g->ckGetSelCn() < 1) return false;
    for (int i = 0; i < g->ckGetSelCn(); ++i) {
        CZlEnt* e = g->ckGetEntAt(int(g->theSelCnAr().GetAt(i)));
        if (!e || (e->ckType() != 28 && e->ckType() != 29)) return false;
    }
    return true;
}

// The folder chooser under the command's title.
class RefDirDialog : public CkDirDialog {
public:
    using CkDirDialog::CkDirDialog;

protected:
    void BuildTemplate() override {
        // The base class builds the dialog first, so the title set here is the one that remains.
        CkDirDialog::BuildTemplate();
        setWindowTitle(QStringLiteral("パス名の変更"));
    }
};

} // namespace

CKSelRefCache& CKOpSelRef::cache() {
    CZlEntGrp* g = ckThisEntGrp();
    // The cache is bound to the group it was made with. When the command works on another group it
    // is rebuilt, since the old values would describe entities of the former one. Callers should
    // fetch it through this method and not keep the reference across a group change.
    if (!m_cache || m_pCacheGroup != g) {
        m_cache = std::make_unique<CKSelRefCache>(g);
        m_pCacheGroup = g;
    }
    return *m_cache;
}

int CKOpSelRef::ckGetPropSheetID(int* count, const int** pageIds, int* show) {
    static const int kPages[] = {kRefPgSelect, kRefPgRef, kRefPgStyle};
    if (count) *count = 3;
    if (pageIds) *pageIds = kPages;
    if (show) *show = 0;
    return ckGetSheetTitleID();
}

BOOL CKOpSelRef::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                              unsigned autoFlags) {
    // Dropping the cache is enough to force a rebuild, even if the group is the same as before.
    // The flag bytes are global and outlive the command object, so write bits left from an earlier
    // run must be cleared or the next apply would act on them.
    m_cache.reset();
    std::fill(std::begin(g_bySymRefFlags), std::end(g_bySymRefFlags), BYTE(0));
    return CKOperate::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags);
}

CKSelRefValues* CKOpSelRef::ckGetSelRefAttr(BOOL force) { return cache().ckGetSelRefAttr(force); }
QString CKOpSelRef::ckGetFoundPath() { return cache().ckGetFoundPath(); }

BOOL CKOpSelRef::ckApplyEdit(int) {
    CZlEntGrp* g = ckThisEntGrp();
    if (!g || !m_pDoc) return FALSE;
    CKDReg2D region;
    region.kPreReg();
    // The area covered before the edit is measured first, because a new scale, angle or folder can
    // change what the references cover.
    ckGetSelReg2D(&region, 1);
    BOOL ok = FALSE;
    {
        // The inner block ends the keeper's life before the views are updated.
        CKRedoKeeper keep(m_pBase ? m_pBase->thisCmdTree() : nullptr);
        ok = cache().ckApplyEdit(0);
    }
    // Write bits and the conversion switch are cleared whether or not the edit succeeded, so a
    // failed request is not repeated by the next, unrelated one. The other bits, such as 0x80 for
    // differing values, are kept.
    for (BYTE& b : g_bySymRefFlags) b &= BYTE(~0x01);
    cache().ckGetSelRefAttr(0)->toNormal = 0;
    if (!ok) return FALSE;
    ckSetModifiedFlag(1);
    CKDReg2D after;
    after.kPreReg();
    // The redraw covers the old and the new area together, so traces at the old place vanish as
    // well. If the new area cannot be obtained, the old one alone is used.
    if (ckGetSelReg2D(&after, 1)) region.kExpand(after);
    if (region.kIsValid()) m_pDoc->UpdateAllViews(nullptr, 1, &region);
    return TRUE;
}

const CKRBarItemDef* CKOpSelRef::ckGetRBarDef() {
    CZlEntGrp* g = ckThisEntGrp();
    return (s_nBarPage > 0 && g && g->ckGetSelCn() > 0) ? kRefBar : CKOpSelect::ckGetRBarDef();
}

const CKRBarItemDef* CKOpSelRef::ckGetSelRBarDef() { return kRefSelBar; }

void CKOpSelRef::ckDoRBarExchange(CKRBarExchange* ex) {
    if (!ex) return;
    // The limits are set before any value is exchanged, and in both directions, so a typed scale
    // is bounded too.
    if (QWidget* w = ex->ckFindCtrl(kRefScale)) ckbar::setRange(w, kRefScaleMin, kRefScaleMax);
    CKOpSelect::ckDoRBarExchange(ex);
    if (ex->m_nDirection != 0 || !refAllRefs(ckThisEntGrp())) return;
    // The forced read brings both the values and the flag bytes up to date before they are shown.
    CKSelRefValues* v = ckGetSelRefAttr(1);
    QString folder = v->path;
    double scale = v->scale, angle = v->angle;
    ckDDXText(ex, kRefFolder, folder, RBX_WRITEONLY);
    ckDDXDouble(ex, kRefScale, scale, RBX_WRITEONLY);
    ckDDXAngleRad(ex, kRefAngle, angle, RBX_WRITEONLY);
    // The order must match the flag bytes: 0 folder, 1 scale, 2 angle. With bit 0x80 in byte 1,
    // for example, the scale box is shown as undefined.
    const int ids[] = {kRefFolder, kRefScale, kRefAngle};
    for (int k = 0; k < 3; ++k)
        if (QWidget* w = ex->ckFindCtrl(ids[k])) ckbar::setUndef(w, (g_bySymRefFlags[k] & 0x80) != 0);
}

void CKOpSelRef::OnBarFolder() {
    CKSelRefValues* v = ckGetSelRefAttr(0);
    RefDirDialog dlg(v->path, tvui::mainWindow());
    if (dlg.DoModal() != IDOK) return;
    // The same folder again changes nothing.
    if (dlg.m_strDir.compare(v->path, Qt::CaseInsensitive) == 0) return;
    v->path = dlg.m_strDir;
    g_bySymRefFlags[0] |= 0x01;
    ckApplyEdit(0);
    ckPostEndSelEdit();
}

void CKOpSelRef::OnBarScale() {
    CKSelRefValues* v = ckGetSelRefAttr(0);
    double scale = v->scale;
    // The cached scale is touched only after the box has been read, so a failed read leaves
    // neither a changed value nor a write bit behind.
    if (!ckExDouble(this, 1, kRefScale, scale)) return;
    v->scale = scale;
    g_bySymRefFlags[1] |= 0x01;
    ckApplyEdit(0);
    ckPostEndSelEdit();
    // The drag nodes were placed for the old scale, so they are rebuilt while dynamic dragging is
    // on.
    if (kIsDynamicDrag()) ckRebuildDragNodes(1, 1);
}

void CKOpSelRef::OnBarAngle() {
    CKSelRefValues* v = ckGetSelRefAttr(0);
    double angle = v->angle;
    // The exchange works in radians, the unit of the cached angle, so no conversion is needed
    // here.
    if (!ckExAngleRad(this, 1, kRefAngle, angle)) return;
    v->angle = angle;
    g_bySymRefFlags[2] |= 0x01;
    ckApplyEdit(0);
    ckPostEndSelEdit();
}

void CKOpSelRef::OnBarNormalize() {
    // No write bit is set: the switch alone is the request, and ckApplyEdit puts it back to 0.
    ckGetSelRefAttr(0)->toNormal = 1;
    ckApplyEdit(0);
    ckPostEndSelEdit();
}

void CKOpSelRef::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(kRefFolderBtn, CN_COMMAND, [this](UINT) { OnBarFolder(); })
        .On(kRefNormalBtn, CN_COMMAND, [this](UINT) { OnBarNormalize(); })
        .On(kRefScale, kRefNoteEnter, [this](UINT) { OnBarScale(); })
        .On(kRefAngle, kRefNoteEnter, [this](UINT) { OnBarAngle(); });
    CKOpSelect::ckBuildMsgMap(map);
}

void CKOpSelRef::ckSetCmdValue(int index, double value, int mode) {
    switch (index) {
    case 101:
        OnBarFolder();
        // Commands 101 to 103 pass the matching control number to the property sheet with code 9.
        // Only 101 also opens the folder dialog first; 102 and 103 change no value here.
        ckPostSheetCode9(kRefFolder);
        return;
    case 102: ckPostSheetCode9(kRefScale); return;
    case 103: ckPostSheetCode9(kRefAngle); return;
    case 104: OnBarNormalize(); return;
    default: CKOpSelect::ckSetCmdValue(index, value, mode);
    }
}

void CKOpSelRef::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    // These commands leave the menu item's state as it is, and the base class is not asked about
    // them.
    if (index >= 101 && index <= 104) return;
    CKOpSelect::ckUpdateCmdUI(index, cmdUI);
}
