#include "db/core/ent_grp_db.h"

#include "db/core/base.h"
#include "db/core/entity.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/geom/dvt2d.h"
#include "db/geom/reg2d.h"
#include "db/special/block.h"

namespace zlgrp {

UINT newEntID(CZlBase* base) { return base->ckIncEntIDCn(); }

int entIDMode(CZlBase* base) { return base->ckGetEntIDMode(); }

// The parameter order lives in the parametric entities, which come with the special
// entities; nothing is recorded until then.
void recordParamRenumber(CZlBase*, CZlEnt*, int) {}

bool isWorkDB(CZlBase* base) { return base->ckIsWorkDB() != 0; }

// A drawing whose undo scratch file could not be made edits without undo and says so once;
// no step opens while a step is being replayed.
int cmdBegin(CZlBase* base, USHORT type, int join, void* param) {
    if (base->ckIsNotSuppotUndo()) {
        base->_ckTellNoUndoFile();
        return 1;
    }
    if (base->ckIsReplaying()) return 0;
    return base->thisCmdTree()->ckOnCmdBegin(type, join, param);
}

void cmdEnd(CZlBase* base, int ok, void* param) {
    if (base->ckIsNotSuppotUndo()) return;
    base->thisCmdTree()->ckOnCmdEnd(ok, param);
}

CZlEntGrp* rootGrp(CZlBase* base) { return base ? base->thisEntGrpRoot() : nullptr; }
CZlEntGrp* editedGrp(CZlBase* base) { return base ? base->thisEntGrp() : nullptr; }
bool isEdBlockDrawDisabled(CZlBase* base) { return base && base->coIsDisableEdBlockDraw(); }
CZilDocBase* document(CZlBase* base) { return base ? base->thisDbDoc() : nullptr; }

DispTest::DispTest(CZlBase* base, bool showBlanked) : m_showBlanked(showBlanked) {
    if (!base || base->m_iDispOffCn > 0) return;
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
// File references (28, 29) carry no member group, frame or scale until they are built.
CZlEntGrp* memberGrp(CZlEnt* ent) {
    CZlBlock* b = CZlBlock::s_ckAsBlock(ent);
    return b ? b->thisGrp() : nullptr;
}

bool isClipBlock(CZlEnt* block) {
    CZlBlock* b = CZlBlock::s_ckAsBlock(block);
    return b && b->coIsBlockUp();
}

bool blockOwnScale(CZlEnt* block, double& scale, double& second) {
    CZlBlock* b = CZlBlock::s_ckAsBlock(block);
    // The own-scale switch is bit 0 of the mode word's third byte: the dimension-fix bit 16.
    if (!b || !b->coIsBlkDimFix()) return false;
    scale = b->m_dScale;
    double picture = 1.0;
    if (b->coIsGrpPaRpict(&picture)) scale *= picture;
    second = b->m_dZScale;
    return true;
}

bool rpictScale(CZlEnt*, double&) { return false; }

bool blockBoxReg(CZlEnt* block, CKDReg2D& out) {
    CZlBlock* b = CZlBlock::s_ckAsBlock(block);
    if (!b) return false;
    // 0 only says the box is the empty-block square; the square is still the block's box.
    b->coGetBoxReg2D(&out, nullptr);
    return true;
}

bool refFrameReg(CZlEnt*, CKDReg2D&) { return false; }

bool printReg(CZlEnt* ent, const tagDVT2D& origin, double sin, double cos, CKDReg2D& out) {
    CZlBlock* b = CZlBlock::s_ckAsBlock(ent);
    if (!b) return false;
    b->ckGetReg2D_Print(&origin, sin, cos, &out);
    return out.vmin.x <= out.vmax.x && out.vmin.y <= out.vmax.y;
}

void refColors(CZlEnt*, BYTE*) {}

} // namespace zlgrp
