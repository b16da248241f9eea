#include "db/core/ent_grp_db.h"

#include "db/core/base.h"
#include "db/core/entity.h"
#include "db/geom/dvt2d.h"
#include "db/geom/reg2d.h"

namespace zlgrp {

UINT newEntID(CZlBase* base) { return base->ckIncEntIDCn(); }

int entIDMode(CZlBase* base) { return base->ckGetEntIDMode(); }

// The parameter order lives in the parametric entities, which come with the special
// entities; nothing is recorded until then.
void recordParamRenumber(CZlBase*, CZlEnt*, int) {}

bool isWorkDB(CZlBase* base) { return base->ckIsWorkDB() != 0; }

// The undo tree comes with the edit operations: no step opens until then.
int cmdBegin(CZlBase*, USHORT, int, void*) { return 0; }
void cmdEnd(CZlBase*, int, void*) {}

CZlEntGrp* rootGrp(CZlBase* base) { return base ? base->thisEntGrpRoot() : nullptr; }
CZlEntGrp* editedGrp(CZlBase* base) { return base ? base->thisEntGrp() : nullptr; }
bool isEdBlockDrawDisabled(CZlBase* base) { return base && base->coIsDisableEdBlockDraw(); }
CZilDocBase* document(CZlBase* base) { return base ? base->thisDbDoc() : nullptr; }

DispTest::DispTest(CZlBase* base, bool showBlanked) : m_showBlanked(showBlanked) {
    if (!base) return;
    CZlPicInfo* pic = base->ckGetCZlPicInfo();
    m_pLayers = pic->m_layers;
    for (int i = 0; i < CZlPicInfo::kGroupCn; ++i)
        if (pic->m_groups[i].m_dwDisp == 0) m_hiddenGroups |= WORD(1u << i);
    // The display filter's own test belongs to the selection filters; while it is switched
    // on and that test is not built, entities are reported as not shown.
    m_filterOn = base->m_bFilterDispOn[0] != 0;
}

int DispTest::operator()(CZlEnt* ent, int mode) const {
    if (ent->IsBlanked() && !m_showBlanked) return 0;
    if (!m_pLayers) return 1;
    const int layer = ent->m_wLayer;
    const bool layerHidden = layer >= 1 && layer <= CZlPicInfo::kLayerCn &&
                             (m_pLayers[layer - 1].m_byStatus & CZlLayer::ST_HIDDEN);
    const bool groupsHidden = (ent->m_wGroup & m_hiddenGroups) != 0;
    // Nothing restricts this entity.
    if (!layerHidden && !groupsHidden && !m_filterOn) return 1;
    if (mode == 3) return (!m_filterOn && !groupsHidden) ? 1 : 0;
    if (ent->ckIsSelected()) return 1;
    if (layerHidden && !ent->ckIsCLine() && mode != 4) return 0;
    if (groupsHidden) return 0;
    return m_filterOn ? 0 : 1;
}

double nestScale(CZlBase* base) { return base->theNestScale(); }

double printAngle(CZlBase* base) {
    double a = 0.0;
    return (base && base->ckGetPrintAngle(&a)) ? a : 0.0;
}

tagDVT2D printOrigin(CZlBase* base) {
    tagDVT2D o{0.0, 0.0};
    if (base) base->ckGetPrintOrgVt(&o);
    return o;
}

void updateBegin(CZlBase* base) {
    if (base) base->ckUpdateEntBegin();
}

void updateEnd(CZlBase* base) {
    if (base) base->ckUpdateEntEnd();
}

bool clearLayerUse(CZlBase* base) {
    if (!base) return false;
    for (CZlLayer& l : base->ckGetCZlPicInfo()->m_layers) l.m_byUsed = 0;
    return true;
}

bool markLayerUsed(CZlBase* base, int layer) {
    CZlLayer* l = base->ckGetCZlPicInfo()->ckGetLayer(layer);
    if (!l) return false;
    l->m_byUsed = 1;
    return (l->m_byStatus & CZlLayer::ST_HIDDEN) != 0;
}

bool envRefColors(CZlBase* base) { return base && (base->ckGetCZlEnv()->m_dwFlag & CZlEnv::F_REF); }
bool envHideBlockCLines(CZlBase* base) { return base && !base->ckGetCZlEnv()->kIsEnvBlkClineDisp(); }
double envScaleZ2D(CZlBase* base, double scale) { return base->ckGetCZlEnv()->coScaleZ2D(scale); }

double envUnitLength(CZlBase* base) {
    CZlEnv* env = base->ckGetCZlEnv();
    env->kGetUnitLenth();
    return env->kGetUnitLenSize();
}

// Blocks and references carry their member groups, scales, frames and print extents with
// the special entities; until then they answer that they have none.
CZlEntGrp* memberGrp(CZlEnt*) { return nullptr; }
bool isClipBlock(CZlEnt*) { return false; }
bool blockOwnScale(CZlEnt*, double&, double&) { return false; }
bool rpictScale(CZlEnt*, double&) { return false; }
bool blockBoxReg(CZlEnt*, CKDReg2D&) { return false; }
bool refFrameReg(CZlEnt*, CKDReg2D&) { return false; }
bool printReg(CZlEnt*, const tagDVT2D&, double, double, CKDReg2D&) { return false; }
void refColors(CZlEnt*, BYTE*) {}

} // namespace zlgrp
