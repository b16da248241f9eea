/*
 * Reads database, environment and entity state on behalf of the entity group code, and decides
 * whether an entity is shown. A DispTest copies most display switches when it is made and reads
 * the hidden groups on first need, so it does not follow later changes to them. A DispRun builds
 * one such test for a group, gives it a memo and puts itself on top of a per-thread chain.
 * DispRun::of then hands that test out, and inRun answers from the memo or falls back to the full
 * test. Several of the small accessors accept a null database, while others use the pointer
 * directly and need a real one.
 */
#include "db/core/ent_grp_db.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/geom/dvt2d.h"
#include "db/geom/reg2d.h"
#include "db/geom/point_transform.h"
#include "db/special/block.h"
#include "db/special/param_ent.h"
#include "db/special/ref_ent.h"
#include "db/text/dim.h"

namespace zlgrp {

UINT newEntID(CZlBase* base) { return base->ckIncEntIDCn(); }

int entIDMode(CZlBase* base) { return base->ckGetEntIDMode(); }

// Stores the identifier the entity has at this moment, so it has to run before a new one is
// assigned. Without a list, or for an entity that is not parametric, nothing is recorded.
void recordParamRenumber(CZlBase* base, CZlEnt* ent, int index) {
    _CZlParamRenumAr* ar = base->thisParamRenumAr();
    auto* p = dynamic_cast<CZlParamEnt*>(ent);
    if (ar && p) ar->push_back({index, ent->ckGetID(), p->m_nParam});
}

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
    // Matches cmdBegin, which in this state returned 1 without opening a step in the tree, so
    // there is nothing to close.
    if (base->ckIsNotSuppotUndo()) return;
    base->thisCmdTree()->ckOnCmdEnd(ok, param);
}

CZlEntGrp* rootGrp(CZlBase* base) { return base ? base->thisEntGrpRoot() : nullptr; }
CZlEntGrp* editedGrp(CZlBase* base) { return base ? base->thisEntGrp() : nullptr; }
bool isEdBlockDrawDisabled(CZlBase* base) { return base && base->coIsDisableEdBlockDraw(); }
CZilDocBase* document(CZlBase* base) { return base ? base->thisDbDoc() : nullptr; }

DispTest::DispTest(CZlBase* base, bool showBlanked) : m_pBase(base), m_showBlanked(showBlanked) {
    if (!base) return;
    m_hideMarkups = base->ckGetCZlEnv()->m_byMarkupSw != 0;
    m_mode = base->ckGetFilterMode();
    m_filterOn = base->m_bFilterDispOn[0] != 0;
    // Layer and group states are read as they stand unless a display stack switched them off.
    m_layersOn = base->m_iDispOff[1] == 0;
    // Group states: read when an entity of a group is tested first.
    m_groupsRead = base->m_iDispOff[2] != 0;
}

namespace {
thread_local DispRun* t_dispRun = nullptr;
} // namespace

// The test points at the memo inside this same object, which is why a run cannot be copied. Any
// run already active on the thread is remembered as the outer one.
DispRun::DispRun(CZlEntGrp* grp)
    : m_grp(grp), m_test(grp->thisDbBase(), grp->coIsShowBlanked() != 0), m_outer(t_dispRun) {
    m_test.m_memo = &m_memo;
    t_dispRun = this;
}

// Runs must end in the reverse order of their creation, as scoped locals do, or the chain would
// point at a dead run.
DispRun::~DispRun() { t_dispRun = m_outer; }

// Only the innermost run is compared, so an outer run of the same group is not found while another
// group's run is active. The pointer is good only as long as that run lives.
const DispTest* DispRun::of(const CZlEntGrp* grp) {
    return t_dispRun && t_dispRun->m_grp == grp ? &t_dispRun->m_test : nullptr;
}

// Builds the mask once and keeps it: with groups 0 and 3 hidden it is 1 | 8 = 9. An entity whose
// group word shares a bit with it is hidden.
WORD DispTest::hiddenGroups() const {
    if (!m_groupsRead) {
        m_groupsRead = true;
        const CZlPicInfo* pic = m_pBase->ckGetCZlPicInfo();
        for (int i = 0; i < CZlPicInfo::kGroupCn; ++i)
            if (pic->ckGetTvGroupDispState(i) == 0) m_hiddenGroups |= WORD(1u << i);
    }
    return m_hiddenGroups;
}

int DispTest::layerOk(CZlEnt* ent, int mode) const {
    const CZlPicInfo* pic = m_pBase->ckGetCZlPicInfo();
    // Layer 0 is read as layer 1, and repaired while any layer restricts.
    if (ent->m_wLayer == 0 && pic->ckGetAllLayerDispFlag()) ent->m_wLayer = 1;
    const int layer = ent->m_wLayer ? int(ent->m_wLayer) : 1;
    // Entities number layers from 1 and the picture information from 0, so layer 5 is asked for as
    // index 4.
    return pic->coIsAbleLayer(layer - 1, mode);
}

int DispTest::basic(CZlEnt* ent, int mode) const {
    if (!m_pBase) return 1;
    const int m = mode < 0 ? m_mode : mode;
    if (m_layersOn && !layerOk(ent, m)) return 0;
    if (m_filterOn && !m_pBase->theFilterDisp().ckIsEntDispON(ent)) return 0;
    // An entity in no group passes without causing the group states to be read.
    return (ent->m_wGroup && (ent->m_wGroup & hiddenGroups())) ? 0 : 1;
}

int DispTest::operator()(CZlEnt* ent, int mode) const {
    // A kind-24 coordinate dimension is shown only with its second switch on.
    if (ent->ckType() == 71) {
        const CZlDimAttr& a = static_cast<CZlDim*>(ent)->m_dimAttr;
        if (a.m_byKind == 24 && !a.kmDimA_sw2()) return 0;
    }
    // The order of these tests sets their priority. Markups and blanked entities are settled
    // before selection is looked at, so selecting a blanked entity does not make it appear.
    if (ent->IsMarkuped()) return m_hideMarkups ? 0 : 1;
    if (ent->IsBlanked()) return m_showBlanked ? 1 : 0;
    if (!m_pBase) return 1;
    const int m = mode < 0 ? m_mode : mode;
    const bool groupsHidden = ent->m_wGroup && (ent->m_wGroup & hiddenGroups()) != 0;
    if (m == 3) {
        // Pens only: no layer rule, the display filter without kinds, colours and line types.
        if (!m_filterOn) return groupsHidden ? 0 : 1;
        // The switches are cleared on a copy, so the drawing's own display filter keeps its
        // settings.
        _CZlFilterECPLLG pens = m_pBase->theFilterDisp();
        pens.m_iKindOn = pens.m_iColorOn = pens.m_iLTypeOn = 0;
        return pens.ckIsEntDispON(ent);
    }
    // A selected entity stays visible even when its layer, group or the filter would hide it,
    // except in mode 3, which has returned by now.
    if (ent->ckIsSelected()) return 1;
    // Construction lines and mode 4 skip only the layer rule; hidden groups and the filter still
    // apply to them.
    if (!ent->ckIsCLine() && m != 4 && m_layersOn && !layerOk(ent, m)) return 0;
    if (groupsHidden) return 0;
    return m_filterOn ? m_pBase->theFilterDisp().ckIsEntDispON(ent) : 1;
}

int DispTest::inRun(CZlEnt* ent) const {
    const int type = ent->ckType();
    const WORD layer = ent->m_wLayer;
    // The display filter reads more of the entity, a dimension (its kind 24) its own switch, and
    // layer 0 may be repaired by the test: those are tested each time.
    if (!m_memo || !m_pBase || m_filterOn || type == 71 || layer == 0 || type < 0 || type > 0xFFFF)
        return (*this)(ent);
    constexpr WORD kRead = _CZlEntAttr::MARKUP | _CZlEntAttr::BLANKED | _CZlEntAttr::SELECTED | _CZlEntAttr::CLINE;
    // Packs four 16-bit fields: kind, flags, groups, layer. Kind 2 on layer 3 with no flags or
    // groups gives 2 << 48 | 3. Layer 0 was sent away above, so a real key is never 0, the mark of
    // an empty slot.
    const uint64_t key = uint64_t(type) << 48 | uint64_t(ent->m_wFlag & kRead) << 32 | uint64_t(ent->m_wGroup) << 16 | layer;
    // Layers 3 and 259 share slot 3. The full key is compared, so a clash only costs a new test
    // that overwrites the slot.
    const size_t slot = layer & 0xFF;
    if (m_memo->key[slot] == key) return m_memo->shown[slot];
    const int shown = (*this)(ent);
    m_memo->key[slot] = key;
    m_memo->shown[slot] = shown;
    return shown;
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

// The mark is set on hidden layers too. False means either a visible layer or no such layer.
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

CZlEntGrp* memberGrp(CZlEnt* ent) {
    if (CZlBlock* b = CZlBlock::s_ckAsBlock(ent)) return b->thisGrp();
    CZlRefEnt* r = CZlRefEnt::s_ckCast(ent);
    return r ? r->thisGrp() : nullptr;
}

bool isClipBlock(CZlEnt* block) {
    CZlBlock* b = CZlBlock::s_ckAsBlock(block);
    return b && b->coIsBlockUp();
}

// On false both outputs are left untouched. An own scale of 2 inside a picture of scale 0.5 gives
// 1, while second is passed on without the picture scale.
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

// References of other kinds return false and leave scale as it was.
bool rpictScale(CZlEnt* rpict, double& scale) {
    CZlRefEnt* r = CZlRefEnt::s_ckCast(rpict);
    if (!r || r->ckType() != 29) return false;
    scale = r->m_dScale;
    return true;
}

bool blockBoxReg(CZlEnt* block, CKDReg2D& out) {
    CZlBlock* b = CZlBlock::s_ckAsBlock(block);
    if (!b) return false;
    // 0 only says the box is the empty-block square; the square is still the block's box.
    b->coGetBoxReg2D(&out, nullptr);
    return true;
}

bool refFrameReg(CZlEnt* ref, CKDReg2D& out) {
    CZlRefEnt* r = CZlRefEnt::s_ckCast(ref);
    if (!r) return false;
    r->ckGetReg2D_Print(&out);
    return true;
}

bool printReg(CZlEnt* ent, const tagDVT2D& origin, double sin, double cos, CKDReg2D& out) {
    if (CZlRefEnt* r = CZlRefEnt::s_ckCast(ent)) {
        // The frame turned about the print origin.
        tagDVT2D corners[4];
        // The corners are copied first, so the turn does not alter the reference's stored frame.
        for (int i = 0; i < 4; ++i) corners[i] = r->m_vtFrame[i];
        _kRotateVt2Ds(4, corners, &origin, sin, cos);
        CKDReg2D::kGetPolyReg2D(4, corners, &out);
        return true;
    }
    CZlBlock* b = CZlBlock::s_ckAsBlock(ent);
    if (!b) return false;
    b->ckGetReg2D_Print(&origin, sin, cos, &out);
    // A box whose minimum exceeds its maximum is empty and is reported as no extent, though out
    // has already been written.
    return out.vmin.x <= out.vmax.x && out.vmin.y <= out.vmax.y;
}

void refColors(CZlEnt* ref, BYTE* map) {
    if (CZlRefEnt* r = CZlRefEnt::s_ckCast(ref)) r->coGetColorUsedMap(r->thisDbBase(), map);
}

} // namespace zlgrp
