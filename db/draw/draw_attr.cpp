#include "db/draw/draw_attr.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/ppp_tbl.h"
#include "db/core/sub_ent.h"
#include "db/draw/dc.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/draw/ltype.h"
#include "db/draw/mcolor.h"
#include "db/geom/mvar.h"
#include "db/geom/reg2d.h"
#include "db/geom/sub_grp.h"
#include "db/select/ent_box_index.h"

#include <cmath>
#include <unordered_map>
#include <vector>

namespace {

// Flag bits read here beyond those _CZlEntAttr names.
constexpr WORD kFlagHilight = 0x0200;
constexpr WORD kFlagEmphasis = 0x0400;
// The pop-in line type (a dotted pattern).
constexpr int kPopinLType = 17;
// Type codes.
constexpr int kTypePoint = 2;
constexpr int kTypeSheetDrawAttr = 30;
constexpr int kTypeBlockDrawAttr = 99;

// The blank-editing mode of the application (construction lines then take their own colour
// only when shown hidden); off until the application's switch exists.
bool blankEditMode() {
    return false;
}

const CZlEnv* envOf(CZlBase* base) {
    return base ? base->ckGetCZlEnv() : nullptr;
}

// A flag of the environment's first word; without a drawing, def.
bool envFlag(CZlBase* base, DWORD bit, bool def) {
    const CZlEnv* env = envOf(base);
    return env ? (env->m_dwFlag & bit) != 0 : def;
}

// The line-type number of construction lines.
int clineLType(CZlBase* base) {
    const CZlEnv* env = envOf(base);
    return env ? env->m_byCLine : 0;
}

// Line-type number to the surface's index (0 for none).
int ltIndexDrawAttr(int number) {
    return number > 0 ? number - 1 : 0;
}

bool isCLineDrawAttr(CZlEnt* e, CKDC* dc) {
    return (e->m_wFlag & _CZlEntAttr::CLINE) || dc->coIsDrawAsCline();
}
bool isPopinDrawAttr(CZlEnt* e, CKDC* dc) {
    return (e->m_wFlag & _CZlEntAttr::POPIN) || dc->coIsDrawAsPopin();
}

// Hidden, and the surface's group shows hidden entities.
bool shownHidden(CZlEnt* e, CKDC* dc) {
    return e->IsBlanked() && dc->thisEntGrp() && dc->thisEntGrp()->coIsShowBlanked();
}

// The lock (or background, or confirmation) colour of the entity's layer.
bool layerLockColour(CZlBase* base, CZlEnt* e, int printing, COLORREF& out) {
    return base && base->coGetLayerLockRGB(int(e->m_wLayer) - 1, out, printing);
}

bool layerConfirmColour(CZlBase* base, CZlEnt* e, int printing, COLORREF& out) {
    return base && base->coGetLayerConfirmRGB(int(e->m_wLayer) - 1, out, printing);
}

// The colour of pen number pen in the environment's pen-colour table.
COLORREF penColour(CZlBase* base, int pen, int printing) {
    const int i = pen < 1 ? 0 : pen > 8 ? 7 : pen - 1;
    return base->ckGetCZlEnv()->m_mcPenColors[i].Rgb(printing);
}

bool displayPens(CZlBase* base, CKDC* dc) {
    const CZlEnv* env = envOf(base);
    if (dc->ckIsExported()) return true;
    return env && env->kIsEnvDispPenSw() && dc->ckGetDCType() != 1 && dc->ckGetDCType() != 5;
}

// Pen, line type and pen number of the selected-style and colour drawing, by the entity's
// kind and state.
void selPenLType(CZlEnt* e, CKDC* dc, CZlBase* base, int part, int& pen, int& ltype) {
    const int type = e->ckType();
    if (isCLineDrawAttr(e, dc) && type != kTypeSheetDrawAttr) {
        pen = 0;
        ltype = clineLType(base);
        return;
    }
    const CZlEnv* env = envOf(base);
    const bool penless =
        zldraw::isPenlessType(type) || zldraw::isParamType(type) || type == kTypeBlockDrawAttr;
    pen = (env && env->kIsEnvDispPenSw() && !penless) ? (part == 2 ? e->m_byPen2 : e->m_byPen1) : 0;
    ltype = (isPopinDrawAttr(e, dc) && !zldraw::isParamType(type)) ? kPopinLType : e->m_byLType;
}

} // namespace

namespace zldraw {

bool isParamType(int type) {
    return type == 44 || type == 45 || type == 70;
}
bool isPenlessType(int type) {
    return type == kTypePoint || (type >= 26 && type <= 30);
}

int coGetLayerConfirmRGB(const CZlHead* head, int layer, COLORREF& out, int printing) {
    if (!head || layer < 0 || layer >= CZlPicInfo::kLayerCn) return 0;
    if (!head->m_env.m_byConfCSw) return 0;
    out = MCOLOR(int(head->m_picInfo.m_layers[layer].m_dwColor)).Rgb(printing);
    return 1;
}

int coGetLayerLockRGB(const CZlHead* head, int layer, COLORREF& out, int printing) {
    if (!head || layer < 0 || layer >= CZlPicInfo::kLayerCn) return 0;
    const BYTE st = head->m_picInfo.m_layers[layer].m_byStatus;
    const CZlEnv& env = head->m_env;
    if (!(st & CZlLayer::ST_HIDDEN)) {
        if (env.m_byBackSSw && (st & CZlLayer::ST_BACK)) {
            out = env.m_mcColBack.Rgb(printing);
            return 1;
        }
        if (env.m_byOnlySSw && (st & CZlLayer::ST_ONLY)) {
            out = env.m_mcColOnly.Rgb(printing);
            return 1;
        }
    }
    return coGetLayerConfirmRGB(head, layer, out, printing);
}

COLORREF rgbColor1(const _CZlEntAttr& attr, int printing) {
    return attr.m_mcColor1.Rgb(printing);
}
COLORREF rgbColor2(const _CZlEntAttr& attr, int printing) {
    return attr.m_mcColor2.Rgb(printing);
}

int ckIsDashLType(const _CZlEntAttr& attr) {
    if (attr.m_wFlag & _CZlEntAttr::CLINE) return 1;
    const int i = int(attr.m_byLType) - 1;
    if (attr.m_byLType <= 1 || i >= CKLType::kCount) return 0;
    return CKLType::sm_LTRtables[i].count > 1 ? 1 : 0;
}

int ckSetPenColorLType(CZlEnt* e, CKDC* dc, CZlBase* base, int pen, const MCOLOR& colour, int ltype) {
    const int printing = dc->coRgbMode();
    const bool popin = isPopinDrawAttr(e, dc);
    if (printing && CKDC::s_ckIsFixColor()) {
        dc->_ckSelectPlotPen(pen - 1, popin ? ltIndexDrawAttr(kPopinLType) : ltIndexDrawAttr(ltype));
        return 1;
    }
    const bool cline = isCLineDrawAttr(e, dc);
    COLORREF rgb = 0;
    COLORREF layer = 0;
    if (dc->ckIsDrawAsNavi()) {
        rgb = CKUi::sm_rgbNavEnt;
    } else if (e->IsMarkuped() || shownHidden(e, dc)) {
        rgb = colour.Rgb(printing);
    } else if (e->ckIsSelected() || dc->coIsDrawAsSel()) {
        rgb = CKUi::sm_rgbExs[0];
        if (cline) pen = 0;
    } else if (popin) {
        if (!envFlag(base, CZlEnv::F_POPIN, true))
            rgb = CKUi::sm_rgbBkg;
        else if (printing)
            rgb = CKUi::sm_rgbExs[2];
        else
            rgb = layerLockColour(base, e, printing, layer) ? layer : CKUi::sm_rgbExs[2];
    } else if (cline) {
        pen = 0;
        rgb = dc->coIsDrawAsCline() ? dc->rgbColorAsC() : e->rgbColorC();
    } else if (!printing && layerLockColour(base, e, printing, layer)) {
        rgb = layer;
    } else if (printing && layerConfirmColour(base, e, printing, layer)) {
        rgb = layer;
    } else if (envFlag(base, CZlEnv::F_PENON, false)) {
        rgb = penColour(base, pen, printing);
    } else {
        rgb = colour.Rgb(printing);
    }
    if (cline)
        ltype = clineLType(base);
    else if (popin)
        ltype = kPopinLType;
    const CZlEnv* env = envOf(base);
    const bool pens =
        printing || (env && env->kIsEnvDispPenSw() && dc->ckGetDCType() != 1 && dc->ckGetDCType() != 5);
    if (!pens) pen = 0;
    if (dc->ckIsDrawAsOp() && !dc->ckIsDrawAsNavi()) rgb = CKUi::sm_rgbOpe;
    dc->_coSelectDrawPen(rgb, dc->ckGetPenWidth(pen), ltIndexDrawAttr(ltype));
    if (dc->ckIsExported())
        dc->ckExportDrawAttr(e->ckType(), base, rgb, ltIndexDrawAttr(ltype), e->m_wLayer, pen);
    return 1;
}

int ckDrawAs(CZlEnt* e, CKDC* dc, int mode) {
    CKDReg2D reg;
    reg.kPreReg();
    const bool has = e->coGetReg2D(&reg, dc->thisEntGrp()) != 0;
    const int oldClip = dc->m_bBoundClip;
    if (has && !dc->m_regUpdate.kIsInSide(&reg, 0.0)) dc->ckSetBoundClip(1);
    const WORD flags = e->m_wFlag;
    if (mode == 1)
        e->_ckSelOn();
    else if (mode == 2)
        e->_ckSelOff();
    else if (mode == 3)
        e->m_wFlag |= kFlagHilight;
    int r = 0;
    if (e->ckDrawAttrA(dc, dc->thisDbBase(), 1)) r = e->ckDraw(dc);
    e->m_wFlag = flags;
    dc->ckSetBoundClip(oldClip);
    return r;
}

void ckDrawReg(CZlEnt* e, CKDC* dc) {
    CKDReg2D reg;
    reg.kPreReg();
    e->ckCalReg2D(&reg, dc->thisEntGrp());
    dc->kDrawReg(reg);
}

void _ckDrawPaFeatureVts(CZlEnt* e, CKDC* dc) {
    int n = 0;
    const tagDVT2D* pts = e->ckGetPaFeatureVts(&n, nullptr, nullptr);
    if (!pts) return;
    for (int i = 0; i < n; ++i)
        dc->kDrawMarkX(pts[i]);
}

int ckDrawExPnts(CZlEntGrp* grp, CKDC* dc, CZlEnt** ents, int count, const int* list) {
    CDC* dev = dc->thisDC();
    CPen* old = dev ? dev->SelectObject(CKDC::sm_ckUI.m_pcPenFrg.get()) : nullptr;
    const BYTE flag = envFlag(grp->thisDbBase(), CZlEnv::F_DIMNEXPT, false) ? 1 : 0;
    for (int i = 0; i < count; ++i) {
        CZlEnt* e = ents[list ? list[i] : i];
        if (e) e->ckDrawExPnts(dc, flag);
    }
    if (dev && old) dev->SelectObject(old);
    return 1;
}

int ckDrawParamPnts(CZlEntGrp* grp, CKDC* dc, const CKDReg2D& reg) {
    // The points picked for the parameter being defined: the selected parameter-point array.
    if (grp->ckGetExPppTblArCn() == 0) return 1;
    std::unordered_map<int, const CZlPppTbl*> picked;
    for (const auto& entry : grp->theExPppTblAr())
        if (entry && entry->m_tbl.ckGetCn() > 0) picked.emplace(entry->m_iEnt, &entry->m_tbl);
    CDC* dev = dc->thisDC();
    CPen* old = dev ? dev->SelectObject(CKDC::sm_ckUI.m_pcPenEx.get()) : nullptr;
    // Only members that can meet the region count: the index gives them.
    std::vector<int> cands;
    const bool indexed = zlsel::EntBoxIndex::of(*grp).query(*grp, reg, 0.0, cands);
    const int n = indexed ? int(cands.size()) : grp->ckGetEntCn();
    for (int c = 0; c < n; ++c) {
        const int index = indexed ? cands[size_t(c)] : c;
        const auto it = picked.find(index);
        CZlEnt* e = it == picked.end() ? nullptr : grp->ckGetEntAt(index);
        if (!e) continue;
        CKDReg2D r;
        r.kPreReg();
        if (!e->coGetReg2D(&r, grp) || !r.kIsOverlap(reg) || !dc->m_regGuard.kIsInSide(&r, 0.0)) continue;
        CZlPppTbl items(*it->second);
        e->ckDrawParamPnts(dc, items.ckGetCn(), items.ckGetItemI(0));
    }
    if (dev && old) dev->SelectObject(old);
    return 1;
}

int ckDrawAutoDimVts(CZlEntGrp* grp, CKDC* dc) {
    int n = 0;
    const tagDVT2D* pts = grp->ckGetAutoDimVts(&n);
    if (!pts) return 1;
    CDC* dev = dc->thisDC();
    CPen* old = dev ? dev->SelectObject(CKDC::sm_ckUI.m_pcPenEx.get()) : nullptr;
    for (int i = 0; i < n; ++i) dc->kDrawMarkX(pts[i]);
    if (dev && old) dev->SelectObject(old);
    return 1;
}

void ckDrawTermMark(CKDC* dc, int kind, const tagDVT2D& tip, const tagDVT2D& dir, double size) {
    const tagDVT2D v{tip.x - dir.x, tip.y - dir.y};
    const double len = std::hypot(v.x, v.y);
    if (len < 1e-6) return;
    tagDVT2D u{v.x / len, v.y / len};
    switch (kind) {
    case 1: {
        const double c = _CKMVar::sm_cos10;
        const double s = _CKMVar::sm_sin10;
        const tagDVT2D w1{tip.x - size * (u.x * c - u.y * s), tip.y - size * (u.x * s + u.y * c)};
        const tagDVT2D w2{tip.x - size * (u.x * c + u.y * s), tip.y - size * (-u.x * s + u.y * c)};
        dc->ckDrawLine(tip, w1, 0);
        dc->ckDrawLine(tip, w2, 0);
        dc->ckExportDrawLine(tip, w1);
        dc->ckExportDrawLine(tip, w2);
        break;
    }
    case 2: {
        if (u.x < 0 || (u.x == 0 && u.y < 0)) u = {-u.x, -u.y};
        const double k = _CKMVar::sm_sin45;
        const tagDVT2D w{size * (u.x * k - u.y * k), size * (u.x * k + u.y * k)};
        const tagDVT2D a{tip.x + w.x, tip.y + w.y}, b{tip.x - w.x, tip.y - w.y};
        dc->ckDrawLine(a, b, 0);
        dc->ckExportDrawLine(a, b);
        break;
    }
    case 3:
        dc->ckDrawCircle(tip, size / 6);
        dc->ckExportDrawCircle(tip, size / 6, 0);
        break;
    case 4:
        dc->_ckDrawFillCircle(tip, size / 6);
        dc->ckExportDrawCircle(tip, size / 6, 1);
        break;
    default:
        break;
    }
}

} // namespace zldraw

// ---------------------------------------------------------------- entity attribute operations

int CZlEnt::ckDrawAttrA(CKDC* dc, CZlBase* base, int part) {
    if (!dc) return 0;
    if (dc->IsPrinting()) return ckPrintAttr(dc, base, part);
    if (dc->ckIsDrawAsNavi()) return ckDrawSelAttr(dc, base, part, zldraw::SEL_NAVI);
    if (dc->ckIsDrawAsOp() || (!ckIsSelected() && !dc->coIsDrawAsSel())) return ckDrawAttr(dc, base, part);
    return ckDrawSelAttr(dc, base, part, zldraw::SEL_COLOR);
}

int CZlEnt::ckDrawAttr(CKDC* dc, CZlBase* base, int part) {
    if (!dc) return 0;
    if (dc->_isTrans()) return 1;
    const bool hiddenShown = shownHidden(this, dc);
    if (IsBlanked() && (!hiddenShown || dc->ckIsExported())) return 0;
    if (dc->ckIsDrawAsOpOld()) return 1;
    if (dc->ckIsDrawAsOp()) {
        dc->_coSelectDrawPen(CKUi::sm_rgbOpe, 0, 0);
        return 1;
    }
    if (dc->coIsDrawAsSel()) return ckDrawSelAttr(dc, base, part, zldraw::SEL_COLOR);

    const int type = ckType();
    const bool param = zldraw::isParamType(type);
    const int printing = dc->coRgbMode();
    const bool clineAs = (hiddenShown || !blankEditMode());
    COLORREF rgb = 0;
    COLORREF layer = 0;
    if ((m_wFlag & kFlagHilight) && type != kTypeSheetDrawAttr) {
        rgb = CKUi::sm_rgbExs[1];
    } else if ((m_wFlag & POPIN) || dc->coIsDrawAsPopin()) {
        if (!envFlag(base, CZlEnv::F_POPIN, true)) return 0;
        if (hiddenShown || IsMarkuped() || !layerLockColour(base, this, printing, layer))
            rgb = param ? CKUi::sm_rgbExs[1] : CKUi::sm_rgbExs[2];
        else
            rgb = layer;
    } else if (m_wFlag & kFlagEmphasis) {
        rgb = CKUi::sm_rgbExs[1];
    } else if (dc->coIsDrawAsCline() && clineAs) {
        rgb = dc->rgbColorAsC();
    } else if ((m_wFlag & CLINE) && clineAs) {
        rgb = rgbColorC();
    } else {
        if (!hiddenShown && !IsMarkuped() && layerLockColour(base, this, printing, layer))
            rgb = layer;
        else if (base && envFlag(base, CZlEnv::F_PENON, false) && !param)
            rgb = penColour(base, part == 2 ? m_byPen2 : m_byPen1, printing);
        else
            rgb = (part == 2 ? m_mcColor2 : m_mcColor1).Rgb(printing);
        if (param && !envFlag(base, CZlEnv::F_PARAM, true)) return 0;
    }

    int pen = 0;
    int ltype = 0;
    if (isCLineDrawAttr(this, dc) && type != kTypeSheetDrawAttr) {
        ltype = clineLType(base);
    } else {
        const bool penless = zldraw::isPenlessType(type) || param;
        if (displayPens(base, dc) && !penless) pen = part == 2 ? m_byPen2 : m_byPen1;
        ltype = (isPopinDrawAttr(this, dc) && !param) ? kPopinLType : m_byLType;
    }
    dc->_coSelectDrawPen(rgb, dc->ckGetPenWidth(pen), ltIndexDrawAttr(ltype));
    if (dc->ckIsExported()) dc->ckExportDrawAttr(type, base, rgb, ltIndexDrawAttr(ltype), m_wLayer, pen);
    return 1;
}

int CZlEnt::ckDrawSelAttr(CKDC* dc, CZlBase* base, int part, int kind) {
    if (!dc) return 0;
    if (dc->_isTrans() || dc->ckIsDrawAsOpOld()) return 1;
    int pen = 0;
    int ltype = 0;
    selPenLType(this, dc, base, part, pen, ltype);
    COLORREF rgb;
    switch (kind) {
    case zldraw::SEL_ERASE:
        rgb = CKUi::sm_rgbBkg;
        break;
    case zldraw::SEL_NAVI:
        rgb = CKUi::sm_rgbNavEnt;
        break;
    case zldraw::SEL_HILIGHT:
        rgb = CKUi::sm_rgbExs[1];
        break;
    default:
        rgb = CKUi::sm_rgbExs[0];
        break;
    }
    dc->_coSelectDrawPen(rgb, dc->ckGetPenWidth(pen), ltIndexDrawAttr(ltype));
    return 1;
}

void CZlEnt::ckDrawEntEx(CKDC* dc, CZlBase* base, DWORD colour) {
    int ltype;
    if (isCLineDrawAttr(this, dc))
        ltype = clineLType(base);
    else
        ltype = (isPopinDrawAttr(this, dc) && !zldraw::isParamType(ckType())) ? kPopinLType : m_byLType;
    dc->_coSelectDrawPen(COLORREF(colour), 0, ltIndexDrawAttr(ltype));
    ckDraw(dc);
}

int CZlEnt::czDraw(CKDC& dc) {
    CKDReg2D reg;
    reg.kPreReg();
    if (!coGetReg2D(&reg, dc.thisEntGrp()) || !reg.kIsOverlap(dc.m_regGuard)) return 0;
    if (!dc.m_regUpdate.kIsInSide(&reg, 0.0)) dc.ckSetBoundClip(1);
    if (!ckDrawAttrA(&dc, dc.thisDbBase(), 1)) return 0;
    return ckDraw(&dc);
}

int CZlEnt::ckDrawExPnts(CKDC* dc, BYTE flag) {
    int n = 0;
    ckGetDrawExVts(nullptr, &n, flag);
    if (n <= 0) return 0;
    std::vector<tagDVT2D> pts(static_cast<size_t>(n));
    ckGetDrawExVts(pts.data(), &n, flag);
    for (int i = 0; i < n && i < int(pts.size()); ++i)
        dc->kDrawMarkX(pts[size_t(i)]);
    return 1;
}

