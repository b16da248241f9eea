#include "db/text/tx_ptr_ent.h"

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/draw/kdc.h"
#include "db/select/pick_state.h"
#include "db/geom/reg2d.h"
#include "db/geom/sub_grp.h"
#include "db/text/atext.h"
#include "db/text/baln.h"
#include "db/text/ptr_attr.h"
#include "db/text/text_measure.h"

#include <algorithm>
#include <cmath>

CZlTxPtrEnt::CZlTxPtrEnt() = default;
CZlTxPtrEnt::~CZlTxPtrEnt() = default;

UINT CZlTxPtrEnt::coKind() { return 3; }
int CZlTxPtrEnt::coIsOrderAble() { return 0; }
int CZlTxPtrEnt::cvIsAnnScalable() { return 1; }

int CZlTxPtrEnt::coGetColors(MCOLOR* out) {
    if (out) {
        out[0] = m_mcColor1;
        out[1] = m_mcColor2;
    }
    return 2;
}

_CZlFont* CZlTxPtrEnt::ckVGet_CZlFont(int which) { return which == 0 ? &m_font : nullptr; }
const QString* CZlTxPtrEnt::cvGetStr() { return &m_str; }
int CZlTxPtrEnt::ckIsClipText() { return IsValidClipText(); }

int CZlTxPtrEnt::ckPrintFig(CKDC*) { return 1; }
int CZlTxPtrEnt::ckPrintStr(CKDC*) { return 1; }
int CZlTxPtrEnt::ckDrawFig(CKDC*) { return 1; }
int CZlTxPtrEnt::ckDrawStr(CKDC*) { return 1; }
int CZlTxPtrEnt::ckIsCompatible() { return 1; }
int CZlTxPtrEnt::ckIsSlotType() { return 1; }

int CZlTxPtrEnt::drawRule(CKDC* dc) {
    if (IsMarkuped()) {
        CZlBase* base = dc->thisDbBase();
        return (base && base->ckGetCZlEnv()->m_byMarkupSw) ? 0 : 1;
    }
    if (IsBlanked()) {
        if (dc->ckIsExported()) return 0;
        return (dc->thisEntGrp() && dc->thisEntGrp()->coIsShowBlanked()) ? 1 : 0;
    }
    if (ckIsCLine()) return 1;
    return -1;
}

int CZlTxPtrEnt::ckIsDrawFig(CKDC* dc) {
    if (!dc) return 0;
    const int rule = drawRule(dc);
    if (rule >= 0) return rule;
    if (ckIsClipText() && !dc->IsPrinting() && !(dc->m_iDrawClipText & 1)) return 0;
    return dc->coIsVisCP(m_mcColor1, m_byPen1);
}

int CZlTxPtrEnt::ckIsDrawStr(CKDC* dc) {
    if (!dc) return 0;
    const int rule = drawRule(dc);
    if (rule >= 0) return rule;
    return dc->coIsVisCP(m_mcColor2, m_byPen2);
}

double CZlTxPtrEnt::plotScale(CZlBase* base) {
    double s = 1.0;
    if (base) base->ckGetCZlEnv()->ckGetPScale(&s, nullptr);
    return s;
}

CZlBase* CZlTxPtrEnt::layoutBase(CZlEntGrp* grp) {
    CZlBase* base = grp ? grp->thisDbBase() : nullptr;
    return base ? base : _kGetSelectCZlBase();
}

CZlBase* CZlTxPtrEnt::surfaceBase(CKDC* dc) {
    CZlBase* base = dc ? dc->thisDbBase() : nullptr;
    return base ? base : _kGetSelectCZlBase();
}

int CZlTxPtrEnt::leaderNumeric(CZlBase* base) {
    return base && zlRatioNumSwitch(base->ckGetEnvTextRatio()) == 1 ? 1 : 0;
}

double CZlTxPtrEnt::clipMargin(CZlBase* base) const {
    return (m_font.m_dClipRatio - 1.0) * m_font.m_dHeight * plotScale(base);
}

void CZlTxPtrEnt::setPointerAttr(const _CZlPointrerAttr&) {}

int CZlTxPtrEnt::ckChxCZlPointrerAttr(const _CZlPointrerAttr& attr, const _CZlPointerMap& map) {
    _CZlPointrerAttr now;
    if (!ckGetCZlPointrerAttr(&now) || now.ckIsSameChecked(attr, map)) return 0;
    now.ckTakeChecked(attr, map);
    setPointerAttr(now);
    coInvalidate();
    return 1;
}

int CZlTxPtrEnt::ckIsSameCZlPointrerAttr(const _CZlPointrerAttr& attr, const _CZlPointerMap& map) {
    _CZlPointrerAttr now;
    if (!ckGetCZlPointrerAttr(&now)) return 1;
    return now.ckIsSameChecked(attr, map);
}

int CZlTxPtrEnt::clipTextBox(CKDC* dc, const tagDVT2D* box4, tagDVT2D* out) {
    if (!out) return 1;
    CZlBase* base = surfaceBase(dc);
    tagDVT2D dir = m_font.m_vtDir;
    if (dc && dc->IsPrinting()) {
        double a = 0.0;
        if (base) base->ckGetPrintAngle(&a);
        dir = zlTurnDir(dir, -a);
    } else {
        ckCalReg2D(nullptr, dc ? dc->thisEntGrp() : nullptr);
    }
    if (dc)
        dc->_ckGetClipBox(box4, out, dir, m_font.m_dHeight * plotScale(base));
    else
        std::copy(box4, box4 + 4, out);
    if (m_font.m_dClipRatio != 1.0) _kGrowTextBox(out, clipMargin(base));
    return 1;
}

void CZlTxPtrEnt::joinOutlineAndMargin(CKDReg2D& reg, const CZlMarkShape& shape, double scale, const tagDVT2D* box4,
                                       CZlBase* base) {
    const int n = shape.count();
    CZlSubGrp sub;
    if (n > 0 && sub.ckInit(n)) {
        shape.build(&sub, scale);
        CKDReg2D r;
        r.kPreReg();
        sub.ckCalReg2D(&r);
        reg.kExpand(r);
    }
    if (ckIsClipText() && m_font.m_dClipRatio > 1.0) {
        tagDVT2D grown[4];
        std::copy(box4, box4 + 4, grown);
        _kGrowTextBox(grown, clipMargin(base));
        reg.kExpand(4, grown);
    }
}

tagDVT2D zlTurnDir(const tagDVT2D& dir, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return {dir.x * c - dir.y * s, dir.x * s + dir.y * c};
}

int zlLoadPointerDef(CZlBase* base, _CZlFont& f, BYTE place, _CZlPointrerAttr& attr) {
    CZlDef* def = base ? base->thisDef() : nullptr;
    if (!def) return 0;
    const ZlDefPointer* d = def->ckGetDefPointer();
    const ZlDefPointerEx* e = def->ckGetDefPointerEx();
    const ZlDefPntrEx2W* x = def->ckGetDefPntrEx2();
    f.m_vtDir = {1.0, 0.0};
    f.m_dHeight = d->m_dVal[0];
    f.m_dWidth = d->m_dVal[1];
    f.m_dCharPitch = d->m_dVal[2];
    f.m_dLinePitch = d->m_dVal[3];
    f.m_dSlant = d->m_dVal[4];
    f.m_byPlace = place;
    f.m_dRefOffX = f.m_dRefOffY = 0.0;
    f.m_iFont = int32_t(d->m_dwV);
    const std::pair<BYTE, BYTE> sw[] = {
        {d->m_byV1, _CZlFont::FL_BOLD}, {d->m_byV2, _CZlFont::FL_ITALIC}, {x->m_byV1, _CZlFont::FL_CLIP}};
    for (const auto& [v, bit] : sw)
        f.m_byFlags = v == 2 ? BYTE(f.m_byFlags | bit) : BYTE(f.m_byFlags & ~bit);
    f.m_dClipRatio = x->m_dV;
    attr.m_dTermSize = d->m_dV3;
    attr.m_byTermKind = d->m_byV4;
    attr.m_dSize2 = d->m_dV5;
    attr.m_dSize3 = e->m_dV;
    attr.m_byKind2 = e->m_byV;
    attr.m_byKind3 = x->m_byV2;
    return 1;
}
