/*
 * Turns one click into a drawing-wide setting: an origin, or which layer is active or hidden. The
 * origin command seeds its input point when it starts, and its step sends the clicked point to the
 * environment, to the base or into a shift of the whole drawing, depending on the command number.
 * The layer command finds its entity through one pick routine shared by the hover display and the
 * click, so both follow the same filter. A successful step marks the document modified and ends
 * the command, except hiding, which stays active.
 */
#include "cmd/ops/measure/op_set_vt_org.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/env.h"
#include "db/core/pic_info.h"
#include "db/edit/undo/cmd_org.h"
#include "db/geom/mvar.h"
#include "res/zil_res.h"
#include "ui/frame/cmd_target.h"

namespace {

constexpr int kOrgCmdDrawing = 1381, kOrgCmdGrid = 1382, kOrgCmdRelative = 1383;
constexpr int kLayCmdActive = 1394, kLayCmdHide = 1395;
constexpr int kLayItemFilter = 181, kLayItemLayer = 31;
constexpr UINT kLayMsgLocked = 3141, kLayMsgActive = 3143;

const CKOpMakerRegistration kRegSetVtOrg("CKOpSetVtOrg", [](const std::vector<int>&) -> CKOperate* {
    return new CKOpSetVtOrg;
});
const CKOpMakerRegistration kRegSetObjLay("CKOpSetObjLay", [](const std::vector<int>&) -> CKOperate* {
    return new CKOpSetObjLay;
});

const CKRBarItemDef kSetObjLayBar[] = {
    {kLayItemFilter, 40, 0, 0, rbText(u"実・仮\n実\n仮"), u"実仮フィルタ"},
    {RBC_SPACER, 8, 0, 0, {}, nullptr},
    {RBC_LABEL, 0, 0, 0, rbText(u"指定要素レイヤ:"), nullptr},
    {kLayItemLayer, 20, RBF_READONLY, 0, {}, nullptr},
    {0, 0, 0, 0, {}, nullptr}};

} // namespace

// ---- origins ----

CKOpSetVtOrg::~CKOpSetVtOrg() { _CKMVar::sm_bGridForceDraw = 0; }

BOOL CKOpSetVtOrg::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                                unsigned autoFlags) {
    if (!CKOpInterupt::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags)) return 0;
    m_vtInput = {0.0, 0.0};
    if (cmdId == kOrgCmdGrid) {
        const CZlEnv* env = base->ckGetCZlEnv();
        m_vtInput = {env->m_dGridOrgX, env->m_dGridOrgY};
        // The flag is static and would outlive this object; the destructor clears it for all three
        // origin commands, not just this one.
        _CKMVar::sm_bGridForceDraw = 1;
    }
    // The point array is optional; when present, its first slot must start with the same value as
    // m_vtInput.
    if (m_pvtPoint) m_pvtPoint[0] = m_vtInput;
    return 1;
}

UINT CKOpSetVtOrg::ckGetModeNameID() {
    switch (m_nCmdID) {
    case kOrgCmdGrid: return 10266;
    case kOrgCmdRelative: return 10270;
    default: return 10265;
    }
}

UINT CKOpSetVtOrg::ckGetStepMessageID() {
    switch (m_nCmdID) {
    case kOrgCmdGrid: return 10785;
    case kOrgCmdRelative: return 10908;
    default: return 10784;
    }
}

int CKOpSetVtOrg::ckOnStep() {
    if (!ckIsReady()) return 0;
    // Copied up front so that each branch works with the same point, whatever the calls below do
    // to the input.
    const tagDVT2D p = m_vtInput;
    switch (m_nCmdID) {
    case kOrgCmdGrid: {
        CZlEnv* env = m_pBase->ckGetCZlEnv();
        // No entity moves here; only the two environment values change, and the views are redrawn
        // to show the grid from its new origin.
        env->m_dGridOrgX = p.x;
        env->m_dGridOrgY = p.y;
        ckSetCurPoint(p);
        m_pDoc->UpdateAllViews(nullptr, 0);
        break;
    }
    case kOrgCmdRelative:
        m_pBase->ckSetOrgVtRel(p);
        ckSetCurPoint(p);
        break;
    default:
        // The clicked point becomes the current point first, so that it moves with the
        // drawing (to the new origin) and the undo step puts it back with everything else.
        ckSetCurPoint(p);
        // The shift is the negated click, so the clicked point lands on (0, 0): a click at (30,
        // 20) passes (-30, -20). The document is told only when the shift reports success.
        if (_ckCmdChxZlBaseOrgVt(m_pBase, -p.x, -p.y)) m_pDoc->ckOnChxZlBaseOrgVt(-p.x, -p.y);
        m_pDoc->UpdateAllViews(nullptr, 0);
        break;
    }
    ckSetModifiedFlag(1);
    ckEndInterupt();
    return -2;
}

// ---- layer of a picked entity ----

CZlEnt* CKOpSetObjLay::ckPickAt(const tagDVT2D& p, int* index) {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return nullptr;
    if (CZilView* v = ckGetView()) ckPreparePick(v);
    int found = -1;
    if (!grp->ckNaviSelectObj(0, &p, &found, 0, m_nPickFilter, 0, nullptr, 1) || found < 0) {
        // The pick passes over hidden and locked layers, which this command shows or refuses:
        // the nearest entity under the pointer whatever its layer's state.
        double best = 0.0;
        // Fallback scan over the whole group. It has to apply the real/construction filter itself,
        // because ckSelect is asked about one entity at a time.
        for (int i = 0; i < grp->ckGetEntCn(); ++i) {
            CZlEnt* e = grp->ckGetEntAt(i);
            if (!e) continue;
            const bool cline = e->ckIsCLine() != 0;
            // Filter 1 drops construction lines, filter 2 drops everything else, and 0 keeps both.
            if ((m_nPickFilter == 1 && cline) || (m_nPickFilter == 2 && !cline)) continue;
            int part = 0;
            double dist = 0.0;
            if (!e->ckSelect(&p, &part, &dist)) continue;
            // The test on found lets the first hit in, since best starts at 0.0 and no distance
            // would beat it. The strict comparison keeps the earlier entity on a tie: distances
            // 2.0, 0.5, 0.5 at indices 3, 7, 9 give 7.
            if (found < 0 || dist < best) {
                found = i;
                best = dist;
            }
        }
        if (found < 0) return nullptr;
    }
    CZlEnt* ent = grp->ckGetNaviEntAt(found);
    // Written only on success, so a caller's initial -1 survives a failed pick.
    if (ent && index) *index = found;
    return ent;
}

void CKOpSetObjLay::ckClearNaviState() {
    // Cleared first and set again only on a hit, so a highlight never outlasts the entity it
    // belonged to.
    m_navi.m_uNaviEnt = 0;
    int index = -1;
    if (CZlEnt* ent = ckPickAt(m_vtMouse, &index)) {
        m_navi.m_iSnapEnt[0] = index;
        m_navi.m_uNaviEnt = 256;
        m_vtCursor = m_vtMouse;
        int layer = ent->m_wLayer;
        // The layer box is rewritten only when the pointer reaches a different entity;
        // m_nNaviIndex remembers the last one shown.
        if (index != m_nNaviIndex) ckExInt(this, 0, kLayItemLayer, layer);
        m_nNaviIndex = index;
        return;
    }
    // Empties the box once on leaving an entity, not on each move over empty space.
    if (m_nNaviIndex != -1) {
        QString empty;
        ckExText(this, 0, kLayItemLayer, empty);
    }
    m_nNaviIndex = -1;
}

int CKOpSetObjLay::ckOnStep() {
    if (!ckIsReady()) return 0;
    CZlEnt* ent = ckPickAt(m_vtInput, nullptr);
    if (!ent) return 0;
    const int layer = ent->m_wLayer;
    CZlPicInfo* pic = m_pBase->ckGetCZlPicInfo();
    CZlLayer* lay = pic->ckGetLayer(layer);
    if (!lay) return 0;
    CZlEntGrp* grp = ckThisEntGrp();
    if (m_nCmdID == kLayCmdHide) {
        // The current layer must stay visible, so hiding it is refused with a message before
        // anything is changed.
        if (layer == m_pBase->ckGetCurLayer()) {
            _ZilMessageBox(kLayMsgActive, MB_OK | MB_ICONEXCLAMATION);
            return 0;
        }
        // ckSetLayerDisp takes the layer number less one, while ckGetLayer and ckSetCurLayer take
        // it as the entity stores it: layer 5 is passed as 4.
        pic->ckSetLayerDisp(layer - 1, 0);
        if (grp) grp->ckReGetReg2D(nullptr, 0);
        m_pBase->ckSetFilterDisp();
        m_pDoc->UpdateAllViews(nullptr, 0);
    } else {
        // A locked layer cannot become the active one; the check comes before the first change, so
        // a refusal leaves no trace.
        if (lay->isLocked()) {
            _ZilMessageBox(kLayMsgLocked, MB_OK | MB_ICONEXCLAMATION);
            return 0;
        }
        m_pBase->ckSetCurLayer(layer);
        // Making a hidden layer active also shows it, which keeps the same rule as the refusal in
        // the hide branch.
        if (lay->m_byStatus & CZlLayer::ST_HIDDEN) {
            pic->ckSetLayerDisp(layer - 1, 1);
            if (grp) grp->ckReGetReg2D(nullptr, 0);
            m_pBase->ckSetFilterDisp();
        }
        m_pDoc->UpdateAllViews(nullptr, 0);
        m_pDoc->ckOnDefComStyleChx(0);
        if (m_pParentOp)
            if (_CZlEntAttr* attr = m_pParentOp->ckGetEntAttr(0)) {
                // The waiting command holds attributes of its own, so the new layer is copied
                // there too and its property sheet refreshed.
                attr->m_wLayer = WORD(layer);
                m_pParentOp->ckRefreshPropSheet(1, 1);
            }
    }
    ckSetCurPoint(m_vtInput);
    ckSetModifiedFlag(1);
    // Hiding goes on, so that several layers can be hidden by successive clicks; activating is
    // done after one.
    if (m_nCmdID != kLayCmdHide) ckEndInterupt();
    return -2;
}

int CKOpSetObjLay::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    // Only the activate command offers the filter as an option, limited to 0..2; hiding is fixed
    // to real entities.
    if (m_nCmdID == kLayCmdActive)
        pack->ckExchangeInt(0, m_nPickFilter, 0, 2, 0);
    else
        m_nPickFilter = 1;
    return 1;
}

void CKOpSetObjLay::ckSetCmdValue(int index, double value, int mode) {
    if (index >= 101 && index <= 103) {
        // Command values 101 to 103 stand for filters 0 to 2, so 102 selects real entities only.
        // The box is updated along with the member.
        int filter = index - 101;
        ckExComboIndex(this, 0, kLayItemFilter, filter);
        m_nPickFilter = filter;
        return;
    }
    CKOpInterupt::ckSetCmdValue(index, value, mode);
}

void CKOpSetObjLay::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (!cmdUI) return;
    if (index >= 101 && index <= 103) {
        cmdUI->Enable(m_nCmdID == kLayCmdActive);
        cmdUI->SetCheck(m_nPickFilter == index - 101);
        return;
    }
    CKOpInterupt::ckUpdateCmdUI(index, cmdUI);
}

const CKRBarItemDef* CKOpSetObjLay::ckGetRBarDef() { return kSetObjLayBar; }

void CKOpSetObjLay::ckDoRBarExchange(CKRBarExchange* ex) { ckDDXComboIndex(ex, kLayItemFilter, m_nPickFilter); }

void CKOpSetObjLay::ckBuildMsgMap(CKOpMsgMap& map) {
    constexpr int kChange = 1;
    map.On(kLayItemFilter, kChange, [this](UINT) { ckExComboIndex(this, 1, kLayItemFilter, m_nPickFilter); });
    map.OnUpdate(kLayItemFilter, [this](CCmdUI* ui) { ui->Enable(m_nCmdID == kLayCmdActive); });
    CKOpInterupt::ckBuildMsgMap(map);
}
