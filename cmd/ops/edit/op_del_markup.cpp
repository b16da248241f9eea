/*
 * Deletes the markup under each click while the layers carry a temporary display-only bit.
 * ckRestart saves and overrides the layer bytes and two environment switches, ckReset puts them
 * back, and both then refresh the entities and views. CKMarkupLayerScope uses the same save and
 * restore pair to lift the override for a stretch of other code, with m_bSaved telling both sides
 * whether a copy is held.
 */
#include "cmd/ops/edit/op_del_markup.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/int_array.h"
#include "db/core/pic_info.h"
#include "db/geom/reg2d.h"

#include <vector>

namespace {

const CKOpMakerRegistration kRegDelMarkup("CKOpDelMarkup", [](const std::vector<int>&) -> CKOperate* {
    return new CKOpDelMarkup();
});

constexpr UINT kMarkupHintDisplay = 2;
constexpr UINT kMarkupHintRegion = 1;

} // namespace

CKOpDelMarkup::CKOpDelMarkup() { ckSetOverlayMode(1); }

CKOpDelMarkup::~CKOpDelMarkup() = default;

BOOL CKOpDelMarkup::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                                 unsigned autoFlags) {
    (void)pointMax;
    return CKOperate::ckInitialize(doc, srcDoc, base, cmdId, 3, autoFlags);
}

void CKOpDelMarkup::ckSaveLayerState() {
    if (!m_pBase) return;
    CZlPicInfo* pic = &m_pBase->m_picInfo;
    CZlEnv* env = m_pBase->ckGetCZlEnv();
    // A copy is taken only while none is held. A second call without a restore between would
    // otherwise store bytes that already carry ST_ONLY as the user's own.
    if (!m_bSaved) {
        for (int i = 0; i < kLayers; ++i) m_abyLayer[size_t(i)] = pic->m_layers[i].m_byStatus;
        m_byMarkupSw = env->m_byMarkupSw;
        m_byOnlySw = env->m_byOnlySSw;
        m_bSaved = 1;
    }
    // Built from the kept bytes, so the user's other status bits survive and repeated calls give
    // the same result.
    for (int i = 0; i < kLayers; ++i)
        pic->m_layers[i].m_byStatus = BYTE(m_abyLayer[size_t(i)] | CZlLayer::ST_ONLY);
    env->m_byMarkupSw = 0;
    env->m_byOnlySSw = 1;
}

void CKOpDelMarkup::ckRestoreLayerState() {
    // Without a held copy the array may still be all zeros, and writing it out would wipe every
    // layer's status.
    if (!m_pBase || !m_bSaved) return;
    CZlPicInfo* pic = &m_pBase->m_picInfo;
    CZlEnv* env = m_pBase->ckGetCZlEnv();
    for (int i = 0; i < kLayers; ++i) pic->m_layers[i].m_byStatus = m_abyLayer[size_t(i)];
    env->m_byMarkupSw = m_byMarkupSw;
    env->m_byOnlySSw = m_byOnlySw;
    m_bSaved = 0;
}

void CKOpDelMarkup::refreshEntities(UINT hint) {
    if (CZlEntGrp* grp = ckThisEntGrp()) grp->ckUpdateAllEnts(nullptr);
    if (m_pDoc) m_pDoc->UpdateAllViews(nullptr, hint, nullptr);
}

BOOL CKOpDelMarkup::ckRestart(int flag) {
    m_nPoint = 0;
    ckSaveLayerState();
    refreshEntities(kMarkupHintDisplay);
    return CKOperate::ckRestart(flag);
}

BOOL CKOpDelMarkup::ckReset(BOOL restart) {
    ckRestoreLayerState();
    refreshEntities(kMarkupHintDisplay);
    return CKOperate::ckReset(restart);
}

int CKOpDelMarkup::ckOnStep() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return m_nPoint;
    const tagDVT2D p = m_vtInput;
    if (m_pvtPoint) m_pvtPoint[0] = p;
    if (CZilView* v = ckGetView()) ckPreparePick(v);
    CZlEnt* ent = nullptr;
    int index = -1;
    // ckCmdDel below is given neither ent nor index, so it relies on this pick having gone first
    // and hit a markup.
    if (grp->ckSelObjMarkup(&p, &ent, &index, 1, 0, 0) && ent) {
        CKDReg2D region;
        region.kPreReg();
        if (grp->ckCmdDel(nullptr, 0, &region, 0)) {
            ckSetModifiedFlag(1);
            if (m_pDoc) m_pDoc->UpdateAllViews(nullptr, kMarkupHintRegion, &region);
        }
    }
    return CKOperate::ckOnStep();
}

void CKOpDelMarkup::ckClearNaviState() {
    CZlEntGrp* grp = ckThisEntGrp();
    CZlEnt* ent = nullptr;
    int index = -1;
    const tagDVT2D at = m_vtInput;
    if (grp && grp->ckSelObjMarkup(&at, &ent, &index, 0, 0, 0) && ent) {
        m_navi.m_iSnapEnt[0] = index;
        m_navi.m_pcGrpSnap[0] = grp;
        m_navi.m_uNaviEnt = 256;
        return;
    }
    m_navi.m_uNaviEnt = 0;
}

// ---- the document's bracket ----

CKOpDelMarkup* CKMarkupLayerScope::s_ckMarkupOp(CZilDoc* doc) {
    CKOperate* op = doc ? doc->ckGetOperate() : nullptr;
    if (!op || op->ckGetCmdID() != 1286) return nullptr;
    return dynamic_cast<CKOpDelMarkup*>(op);
}

CKMarkupLayerScope::CKMarkupLayerScope(CZilDoc* doc, bool reapply) : m_pDoc(doc), m_bReapply(reapply) {
    CKOpDelMarkup* op = s_ckMarkupOp(doc);
    // An inner scope finds no copy held, because the outer one has already restored it. Its m_pOp
    // stays null and its destructor does nothing.
    if (op && op->ckIsLayerStateSaved()) {
        op->ckRestoreLayerState();
        m_pOp = op;
    }
}

// m_pOp is compared with the current command before it is dereferenced, since the object may be
// gone by now.
CKMarkupLayerScope::~CKMarkupLayerScope() {
    // The command may have ended meanwhile; only the one that is still current is served.
    if (m_pOp && m_bReapply && s_ckMarkupOp(m_pDoc) == m_pOp) m_pOp->ckSaveLayerState();
}
