#include "db/draw/draw_db.h"

#include "db/core/arc.h"
#include "db/core/ent_read.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/earc.h"
#include "db/core/line.h"
#include "db/core/oval.h"
#include "db/core/point.h"
#include "db/core/ent_fig.h"
#include "db/core/ent_grp_db.h"
#include "db/core/env.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/int_array.h"
#include "db/core/sub_ent.h"
#include "db/draw/dc.h"
#include "db/draw/draw_attr.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/draw/sel_prints.h"
#include "db/geom/ptrk_grp.h"
#include "db/geom/reg2d.h"
#include "db/geom/point_transform.h"
#include "db/geom/sub_grp.h"
#include "db/select/ent_box_index.h"
#include "db/special/block.h"
#include "db/special/datum.h"
#include "db/special/ref_ent.h"
#include "db/special/toler.h"
#include "db/text/baln.h"
#include "db/text/dim.h"
#include "db/text/dimz.h"
#include "db/text/ltext.h"
#include "db/text/marker.h"
#include "db/special/img_ent.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>
#include <utility>

namespace {

// Type codes.
constexpr int kTypeLine = 1;
constexpr int kTypePaintDrawDb = 26;
constexpr int kTypeSymbDrawDb = 27;
constexpr int kTypeOle = 48;
constexpr int kTypeImage = 55;

bool isTextType(int type) {
    return type == 10 || type == 11 || type == 54;
}

// Whether an OLE or image entity lies under the figures (its front flag is 0).
bool isUnder(CZlEnt* e) {
    return zlIsUnderFigures(e) != 0;
}

CZlBase* baseOfDrawDb(CZlEntGrp* grp, CKDC* dc) {
    return dc->thisDbBase() ? dc->thisDbBase() : grp->thisDbBase();
}

int idx(const CKIntAr* list, int i) {
    return list ? (*list)[i] : i;
}
int cnt(const CKIntAr* list, int count) {
    return list ? list->ckGetCn() : count;
}

// Saves a switch of the surface and puts it back when leaving the scope.
class TextClipMode {
public:
    TextClipMode(CKDC* dc, int mode) : m_dc(dc), m_old(dc->kSetDrawClipText(mode)) {}
    ~TextClipMode() { m_dc->kSetDrawClipText(m_old); }
    TextClipMode(const TextClipMode&) = delete;
    TextClipMode& operator=(const TextClipMode&) = delete;

private:
    CKDC* m_dc;
    int m_old;
};

class BoundClip {
public:
    BoundClip(CKDC* dc, int on) : m_dc(dc), m_old(dc->ckSetBoundClip(on)) {}
    ~BoundClip() { m_dc->ckSetBoundClip(m_old); }
    BoundClip(const BoundClip&) = delete;
    BoundClip& operator=(const BoundClip&) = delete;

private:
    CKDC* m_dc;
    int m_old;
};

// The update region of the surface, or none while exporting (everything is written).
const CKDReg2D* updateRegion(CKDC* dc) {
    return dc->ckIsExported() ? nullptr : &dc->m_regUpdate;
}

// Draws the class lists: each given class unselected, then selected.
void drawClass(CZlEntGrp* grp, CKDC* dc, CZlEnt** ents, const CKIntAr* lists, int cls) {
    zldraw::ckDrawEnts(grp, dc, ents, lists[cls]);
    zldraw::ckDrawSelEnts(grp, dc, ents, lists[cls + 1]);
}

// Whether a path-track group of the edited group is drawn: it has tracks, its extent overlaps
// the update region and lies inside the guard region.
bool ptrkShown(const CZlPtrkGrp* g, CKDC* dc) {
    if (!g || g->ckGetCn() == 0) return false;
    const CKDReg2D& r = g->theReg();
    const CKDReg2D* upd = updateRegion(dc);
    return (!upd || r.kIsOverlapEx(*upd)) && dc->m_regGuard.kIsInSide(&r, 0.0);
}

// The overlays of the group being edited on a screen view: the tracks of the loop selection
// (closedToo) and of the free selection.
void drawPtrkOverlays(CZlEntGrp* grp, CKDC* dc, bool closedToo) {
    if (closedToo && ptrkShown(grp->thisPtrkGrpLoop(), dc)) grp->thisPtrkGrpLoop()->ckDraw(dc);
    if (ptrkShown(grp->thisPtrkGrpFree(), dc)) grp->thisPtrkGrpFree()->ckDraw(dc);
}

// The filled loops of the edited group's loop selection.
void drawPtrkPaint(CZlEntGrp* grp, CKDC* dc) {
    if (ptrkShown(grp->thisPtrkGrpLoop(), dc)) grp->thisPtrkGrpLoop()->ckDrawPaint(dc);
}

// Whether an entity's text font (or its font `which`) is a stroke font of the drawing.
bool strokeText(CZlEnt* e, CZlBase* base, int which = 0) {
    _CZlFont* f = e->ckVGet_CZlFont(which);
    return f && f->ckIsStrokeFont(base);
}

// A working copy of a stroke-font text for a target that writes strokes as TrueType: in its
// font `which`, the target's face (when the font table has it) and the width equal to the height.
CZlEnt* trueTypeCopy(CZlEntGrp* grp, CKDC* dc, CZlBase* base, CZlEnt* e, int which = 0) {
    auto* copy = static_cast<CZlEnt*>(e->ckDup(grp));
    if (!copy) return nullptr;
    if (_CZlFont* f = copy->ckVGet_CZlFont(which)) {
        const int face = base ? base->ckFindFont(dc->ckIsStroke2TTFName()) : -1;
        if (face >= 0) f->m_iFont = decltype(f->m_iFont)(face);
        f->m_dWidth = f->m_dHeight;
    }
    copy->ckCalReg2D(nullptr, grp);
    return copy;
}

using OwnedEnt = std::unique_ptr<CZlEnt, CKObjZilDel>;

// A leader text printed on an export target: its figure turned by minus the print angle and
// its text, each when the owner's attributes agree; false when it has no figure.
bool printLeader(CZlEntGrp* grp, CKDC* dc, CZlBase* base, CZlLtext* t, CZlEnt* owner) {
    const double a = zlgrp::printAngle(base);
    const tagDVT2D o = zlgrp::printOrigin(base);
    t->ckPrintRotate(&o, std::sin(-a), std::cos(-a), grp);
    if (!t->m_pPrintFig) return false;
    if (owner->ckDrawAttr(dc, base, 1)) t->m_pPrintFig->ckDraw(dc);
    if (owner->ckDrawAttr(dc, base, 2)) t->ckPrintStr(dc);
    return true;
}

// A dimension printed on an export target: its figure (a clip text's only in the figure pass)
// and its text, each when the owner's attributes agree. drawFig draws the figure as it stands
// instead of its print figure.
void printDim(CKDC* dc, CZlBase* base, CZlDim* d, CZlEnt* owner, bool drawFig) {
    if ((!owner->ckIsClipText() || (dc->m_iDrawClipText & 1)) && owner->ckDrawAttr(dc, base, 1)) {
        if (drawFig) d->ckDrawFig(dc);
        else d->ckPrintFig(dc);
    }
    if (owner->ckDrawAttr(dc, base, 2)) d->ckPrintStr(dc);
}

// An entity drawn on an export target (plot file, PDF). Construction lines only when the
// target takes them. Stroke-font leader texts, balloons, markers, texts and dimensions go
// through a TrueType copy when the target writes strokes as TrueType; leader texts and (on a
// paper rectangle) dimensions print their figure and text; the rest draws through its own
// attributes.
int drawExported(CZlEntGrp* grp, CKDC* dc, CZlEnt* e, bool layerDrawing) {
    if (e->ckIsCLine() && !dc->ckIsExportCLine()) return 0;
    CZlBase* base = baseOfDrawDb(grp, dc);
    const int type = e->ckType();
    const bool trueType = dc->ckIsStroke2TTF() && strokeText(e, base);
    const bool dim = e->ckIsDimEnt() != 0;
    if (type == 22 || dim || type == 23 || type == 24 || type == 56 || type == 57 || type == 10) {
        if (trueType) {
            OwnedEnt copy(trueTypeCopy(grp, dc, base, e));
            if (!copy) return 0;
            if (auto* t = dynamic_cast<CZlLtext*>(copy.get())) {
                if (printLeader(grp, dc, base, t, e)) return 1;
            } else if (auto* d = dynamic_cast<CZlDim*>(copy.get())) {
                const double a = zlgrp::printAngle(base);
                const tagDVT2D o = zlgrp::printOrigin(base);
                if (a != 0.0) d->ckPrintRotate(&o, std::sin(-a), std::cos(-a), grp);
                printDim(dc, base, d, e, false);
                return 1;
            }
            return e->ckDrawAttr(dc, base, 1) ? copy->ckDraw(dc) : 0;
        }
        if (auto* t = dynamic_cast<CZlLtext*>(e)) {
            if (printLeader(grp, dc, base, t, e)) return 1;
        } else if (auto* d = dynamic_cast<CZlDim*>(e); d && dc->ckIsPaperRect()) {
            printDim(dc, base, d, e, layerDrawing);
            return 1;
        }
    }
    return e->ckDrawAttr(dc, base, 1) ? e->ckDraw(dc) : 0;
}

} // namespace

namespace zldraw {

// ---------------------------------------------------------------- lists

int ckDispSwitch(CZlEntGrp* grp) {
    if (grp->ckIsFilterDispOn()) return 1;
    CZlBase* base = grp->thisDbBase();
    if (!base) return 0;
    const CZlPicInfo* pic = base->ckGetCZlPicInfo();
    for (const CZlLayer& l : pic->m_layers)
        if (l.m_byStatus & CZlLayer::ST_HIDDEN) return 1;
    for (const CTvGroup& g : pic->m_groups)
        if (g.m_dwDisp == 0) return 1;
    return 0;
}

int ckRegClipEx(CZlEntGrp* grp, CZlEnt** ents, int count, const CKIntAr* list, CKIntAr& out,
                const CKDReg2D* reg, const CKDReg2D& guard, int disp, int& partly) {
    out.ckSetCn(0);
    const int n = cnt(list, count);
    CKDReg2D all;
    all.kPreReg();
    const bool whole = !reg || (grp->ckGetReg2DCline(&all) && reg->kIsInSide(&all, 0.0));
    partly = whole ? 0 : 1;
    // Over the whole group the index gives the members that can meet the region.
    std::vector<int> cands;
    const bool indexed = !whole && !list && ents == std::as_const(*grp).ckGetEntData() && count == grp->ckGetEntCn() &&
                         zlsel::EntBoxIndex::of(*grp).query(*grp, *reg, 0.0, cands);
    const int m = indexed ? int(cands.size()) : n;
    for (int i = 0; i < m; ++i) {
        const int k = indexed ? cands[size_t(i)] : idx(list, i);
        CZlEnt* e = ents[k];
        if (!e) continue;
        if (disp && !grp->ckExIsEnableDispEnt(e, -1)) continue;
        if (!whole) {
            CKDReg2D r;
            r.kPreReg();
            if (!e->coGetReg2D(&r, grp) || !r.kIsOverlap(*reg)) continue;
            const bool nearGuard = list ? guard.kIsInSide(&r, 0.0) != 0 : r.kIsOverlap(guard) != 0;
            if (e->ckType() != kTypeLine && !nearGuard) continue;
        }
        out.kInc(k);
    }
    return out.ckGetCn() > 0 ? 1 : 0;
}

int ckSplitGrp(CZlEntGrp*, CZlEnt** ents, int count, const CKIntAr* list, CKIntAr lists[CLASS_CN]) {
    for (int c = 0; c < CLASS_CN; ++c)
        lists[c].ckSetCn(0);
    const int n = cnt(list, count);
    if (n == 0) return 0;
    for (int i = 0; i < n; ++i) {
        const int k = idx(list, i);
        CZlEnt* e = ents[k];
        if (!e) continue;
        const int type = e->ckType();
        int cls;
        if (type == kTypeOle)
            cls = isUnder(e) ? OLE_UNDER : OLE_OVER;
        else if (type == kTypeImage)
            cls = isUnder(e) ? IMG_UNDER : IMG_OVER;
        else if (type == kTypePaintDrawDb)
            cls = PAINT;
        else if (type == kTypeSymbDrawDb)
            cls = SYMB;
        else if (e->ckIsCLine())
            cls = CLINE;
        // Clip texts of both text kinds are drawn by the clip-text pass alone.
        else if (isTextType(type) && e->ckIsClipText())
            continue;
        else
            cls = OTHER;
        lists[cls + (e->ckIsSelected() ? 1 : 0)].kInc(k);
    }
    return 1;
}

int ckSplitGrpClipTxt(CZlEntGrp*, CZlEnt** ents, int count, const CKIntAr* list, CKIntAr& unsel,
                      CKIntAr& sel) {
    unsel.ckSetCn(0);
    sel.ckSetCn(0);
    const int n = cnt(list, count);
    if (n == 0) return 0;
    for (int i = 0; i < n; ++i) {
        const int k = idx(list, i);
        CZlEnt* e = ents[k];
        if (!e || !e->ckIsClipText() || e->ckIsCLine()) continue;
        (e->ckIsSelected() ? sel : unsel).kInc(k);
    }
    return 1;
}

int ckLayerClip(CZlEntGrp*, CZlEnt** ents, int count, const CKIntAr* list, CKIntAr& out, int layer) {
    out.ckSetCn(0);
    const int n = cnt(list, count);
    for (int i = 0; i < n; ++i) {
        const int k = idx(list, i);
        CZlEnt* e = ents[k];
        if (!e || e->IsBlanked()) continue;
        if (layer == kMarkupLayer ? e->IsMarkuped() != 0 : int(e->m_wLayer) == layer) out.kInc(k);
    }
    return out.ckGetCn() > 0 ? 1 : 0;
}

// ---------------------------------------------------------------- clip texts

namespace {

constexpr int kTypeBlockDrawDb = 99;
constexpr int kTypeTolerDrawDb = 60;
constexpr int kTypeDatumDrawDb = 62;
constexpr WORD kPopinBit = 0x8000;
constexpr WORD kValueComputed = 0x0040; // dimensions: value texts computed for this output

bool isTxPtrType(int type) {
    return type == 22 || type == 23 || type == 24 || type == 56 || type == 57;
}
bool isDimType(int type) {
    return (type >= 12 && type <= 20) || type == 71;
}

// The layer rule of the clip-text collection.
bool clipLayerOk(CZlEntGrp* grp, CZlEnt* e, int layer) {
    if (layer == -1) return grp->ckExIsEnableDispEnt(e, -1) != 0;
    if (e->IsBlanked()) return false;
    if (layer == kMarkupLayer) return e->IsMarkuped() != 0;
    return !e->IsMarkuped() && int(e->m_wLayer) == layer;
}

// The two text boxes of a coordinate origin turned for the page: they stand beside the axis
// arrows, not at the value point the turned figure places the first text box at.
void turnOriginBoxes(CZlDimz* d, CZlEntGrp* grp, const tagDVT2D& org, double sn, double cs) {
    CZlDimz upright(*d);
    upright.ckCalReg2D(nullptr, grp);
    _kRotateVt2Ds(4, upright.m_textBox, d->m_textBox, &org, sn, cs);
    _kRotateVt2Ds(4, upright.m_yTextBox, d->m_yTextBox, &org, sn, cs);
    d->m_reg.kExpand(4, d->m_textBox);
    d->m_reg.kExpand(4, d->m_yTextBox);
}

// A working copy of a clip text for this surface; null when the kind does not stay.
CZlEnt* clipCopy(CZlEntGrp* grp, CKDC* dc, CZlEnt* e, double printAngle, const tagDVT2D& printOrg) {
    const int type = e->ckType();
    if (isTextType(type)) return static_cast<CZlEnt*>(e->ckDup(nullptr));
    if (isTxPtrType(type)) {
        auto* tp = dynamic_cast<CZlTxPtrEnt*>(e);
        return tp && tp->ckIsDrawStr(dc) ? static_cast<CZlEnt*>(e->ckDup(nullptr)) : nullptr;
    }
    if (isDimType(type)) {
        auto* dim = dynamic_cast<CZlDim*>(e);
        if (!dim || !dim->ckIsDrawStr(dc)) return nullptr;
        auto* copy = dynamic_cast<CZlDim*>(static_cast<CZlEnt*>(e->ckDup(nullptr)));
        if (!copy) return nullptr;
        if (dc->IsPrinting()) {
            // The value texts as they stand now (a coordinate dimension of kind 24 or 25 has a
            // second one), and the figure turned for the page.
            QString value;
            if (copy->ckCalDimnValueStr(grp, &value, 0) > 0) copy->m_strAttr.m_str = value;
            const int kind = copy->m_dimAttr.m_byKind;
            if (type == 71 && (kind == 24 || kind == 25)) {
                QString second;
                if (copy->ckCalDimnValueStr(grp, &second, 1) > 0)
                    if (QString* stored = copy->ckValueText(1)) *stored = second;
            }
            copy->ckCalReg2D(nullptr, grp);
            if (printAngle != 0.0) {
                const double sn = std::sin(printAngle), cs = std::cos(printAngle);
                copy->ckPrintCalcFig(&printOrg, sn, cs, grp);
                if (auto* origin = type == 71 && kind == 24 ? dynamic_cast<CZlDimz*>(copy) : nullptr)
                    turnOriginBoxes(origin, grp, printOrg, sn, cs);
            }
        }
        return copy;
    }
    if (type == kTypeTolerDrawDb) {
        // Kept when its outline masks and its texts are drawn, or when its comments mask and
        // show on this surface.
        auto* t = dynamic_cast<CZlToler*>(e);
        if (!t) return nullptr;
        const bool frame = t->ckIsClipTextTol() && t->ckIsDrawStr(dc);
        const bool comments = t->ckIsClipTextCmt() && dc->coIsVisCP(t->m_mcCmt, t->m_byCmtPen);
        return frame || comments ? static_cast<CZlEnt*>(e->ckDup(nullptr)) : nullptr;
    }
    if (type == kTypeDatumDrawDb) {
        // Kept when its label is drawn.
        auto* d = dynamic_cast<CZlDatum*>(e);
        return d && d->ckIsDrawStr(dc) ? static_cast<CZlEnt*>(e->ckDup(nullptr)) : nullptr;
    }
    return nullptr;
}

void collectClipTexts(CZlEntGrp* grp, CKDC* dc, CZlClipStack& stack, int ref, int keepScale, int reselect,
                      int layer, bool popin) {
    const bool printing = dc->IsPrinting() != 0;
    const bool screen = !printing && !dc->ckIsExported();
    CZlBase* base = grp->thisDbBase();
    const double angle = screen ? 0.0 : zlgrp::printAngle(base);
    const tagDVT2D org = zlgrp::printOrigin(base);
    const bool selPrint = printing && grp->ckIsSelPrintAble();
    // On the screen only members meeting the update region count: the index gives them.
    std::vector<int> cands;
    const bool indexed = screen && zlsel::EntBoxIndex::of(*grp).query(*grp, dc->m_regUpdate, 0.0, cands);
    const int n = indexed ? int(cands.size()) : grp->ckGetEntCn();
    for (int c = 0; c < n; ++c) {
        const int i = indexed ? cands[size_t(c)] : c;
        CZlEnt* e = grp->ckGetEntAt(i);
        if (!e || e->ckIsCLine()) continue;
        const int type = e->ckType();
        if (type == kTypeBlockDrawDb) {
            if (!printing || !clipLayerOk(grp, e, layer)) continue;
            const bool pop = (e->m_wFlag & _CZlEntAttr::POPIN) != 0;
            if (pop && !(base && base->ckGetCZlEnv()->kIsEnvPopinDisp())) continue;
            CZlBlock* blk = CZlBlock::s_ckAsBlock(e);
            if (blk && blk->thisGrp())
                collectClipTexts(blk->thisGrp(), dc, stack, ref, keepScale, reselect, layer, popin || pop);
            continue;
        }
        const bool isRef = type == 28 || type == 29;
        if (!isRef && !e->ckIsClipText()) continue;
        if (!clipLayerOk(grp, e, layer)) continue;
        if (screen) {
            CKDReg2D r;
            r.kPreReg();
            if (isRef) {
                CZlRefEnt* re = CZlRefEnt::s_ckCast(e);
                if (!re) continue;
                CKDReg2D::kGetPolyReg2D(4, re->m_vtFrame, &r);
            } else if (!e->coGetReg2D(&r, grp)) {
                continue;
            }
            if (!r.kIsOverlap(dc->m_regUpdate)) continue;
        }
        if (isRef) {
            // Descended only when printing: the reference's own scale stands for the nesting
            // scale while its contents are collected.
            CZlRefEnt* re = CZlRefEnt::s_ckCast(e);
            if (!ref || !printing || !re || !re->thisGrp() || !base || (selPrint && !re->ckIsSelected())) continue;
            const double savedScale = base->theNestScale();
            if (!keepScale) base->theNestScale() = re->m_dScale;
            collectClipTexts(re->thisGrp(), dc, stack, ref, keepScale, reselect, layer, popin);
            base->theNestScale() = savedScale;
            continue;
        }
        CZlEnt* copy = clipCopy(grp, dc, e, angle, org);
        if (!copy) continue;
        if (dc->ckGetDCType() != 0 && reselect) {
            copy->_ckSelOn();
        } else if (selPrint && !copy->ckIsSelected()) {
            copy->ckDel();
            continue;
        }
        if (isTxPtrType(type) && (dc->ckGetDCType() == 1 || dc->ckGetDCType() == 4)) copy->_ckSelOff();
        // A dimension copied for printing carries its value-computed flag; set after the
        // selection, which the same bit would otherwise refuse.
        if (printing && isDimType(type)) copy->m_wFlag |= kValueComputed;
        if (popin) copy->m_wFlag |= kPopinBit;
        stack.push_back(copy);
    }
}

// The TrueType copy a clip text masks and draws through on a target that writes stroke texts
// as TrueType: its text font, or a tolerance frame's comment font (the frame keeps its
// layout); null when it keeps its stroke font.
CZlEnt* clipTrueTypeCopy(CZlEntGrp* grp, CKDC* dc, CZlBase* base, CZlEnt* e) {
    const int which = e->ckType() == kTypeTolerDrawDb ? 1 : 0;
    if (!dc->ckIsStroke2TTF() || !strokeText(e, base, which)) return nullptr;
    return trueTypeCopy(grp, dc, base, e, which);
}

// Fills a clip box with the background and hands it to the export target.
void maskBox(CKDC* dc, tagDVT2D* box) {
    dc->ckExportClipBox(box);
    dc->_ckDrawBoxBkg(box);
}

// Masks a tolerance frame: its outline when the frame clips, the boxes of its comments when
// they clip.
void maskToler(CKDC* dc, CZlBase* base, CZlToler* t) {
    if (t->ckIsClipTextTol()) {
        const int n = t->ckGetShapeClipArea(dc, nullptr, 0);
        if (n > 2) {
            std::vector<tagDVT2D> pts(static_cast<size_t>(n));
            const int m = std::min(n, t->ckGetShapeClipArea(dc, pts.data(), n));
            if (m > 2) {
                dc->_ckDrawPolyBkg(pts.data(), m);
                dc->ckExportClipPoly(m, pts.data());
            }
        }
    }
    if (!t->ckIsClipTextCmt()) return;
    tagDVT2D T;
    if (!t->coGetFrameTopLeftVt(base, &T)) return;
    for (int which = 1; which <= 2; ++which) {
        tagDVT2D box[4];
        if (t->_coGetCmtBox(base, T, which, box)) maskBox(dc, box);
    }
}

// Turns the four corners by minus the print angle about the print origin.
void turnBox(tagDVT2D* box, double angle, const tagDVT2D& org) {
    _kRotateVt2Ds(4, box, &org, std::sin(-angle), std::cos(-angle));
}

} // namespace

int ckClipStack(CZlEntGrp* grp, CKDC* dc, CZlClipStack& stack, int ref, int keepScale, int reselect, int layer) {
    if (grp && dc) collectClipTexts(grp, dc, stack, ref, keepScale, reselect, layer, false);
    return 1;
}

int ckClipStackFree(CZlClipStack& stack) {
    for (CZlEnt* e : stack)
        if (e) e->ckDel();
    stack.clear();
    return 1;
}

int ckDrawClipArea(CZlEntGrp* grp, CKDC* dc, CZlEnt** ents, const CKIntAr& list) {
    if (!dc || !ents) return 0;
    CZlBase* base = baseOfDrawDb(grp, dc);
    const double angle = zlgrp::printAngle(base);
    const tagDVT2D org = zlgrp::printOrigin(base);
    const bool exported = dc->ckIsExported() != 0;
    int result = 1;
    std::vector<OwnedEnt> copies;
    std::vector<CZlEnt*> second;
    // First step: the masks.
    for (int i = 0; i < list.ckGetCn(); ++i) {
        CZlEnt* e = ents[list[i]];
        if (!e) continue;
        if (exported) {
            if (CZlEnt* copy = clipTrueTypeCopy(grp, dc, base, e)) e = copies.emplace_back(copy).get();
        }
        const int type = e->ckType();
        if (type == kTypeTolerDrawDb) {
            if (auto* t = dynamic_cast<CZlToler*>(e)) {
                maskToler(dc, base, t);
                second.push_back(e);
            }
            continue;
        }
        if (e->ckIsShapeClip()) {
            const int n = e->ckGetShapeClipArea(dc, nullptr, 0);
            // A shape without area masks nothing; the others are still masked.
            if (n <= 0) {
                result = 0;
                continue;
            }
            std::vector<tagDVT2D> pts(size_t(n) + 1);
            const int m = std::min(n, e->ckGetShapeClipArea(dc, pts.data(), 0));
            if (m == 2) {
                dc->_ckDrawCircBkg(pts[0], pts[1].x);
                dc->ckExportClipCirc(pts[0], pts[1].x);
            } else if (m > 2) {
                dc->_ckDrawPolyBkg(pts.data(), m);
                dc->ckExportClipPoly(m, pts.data());
            }
            second.push_back(e);
            continue;
        }
        tagDVT2D box[4] = {};
        if (!e->ckVGetClipTextBox(dc, box)) continue;
        const bool turn = exported && dc->ckIsPaperRect() && (type == 22 || isDimType(type));
        if (turn) turnBox(box, angle, org);
        maskBox(dc, box);
        // A coordinate origin masks its second text too.
        auto* dim = type == 71 ? dynamic_cast<CZlDim*>(e) : nullptr;
        if (dim && dim->ckVGetClipTextBox2(dc, box)) {
            if (turn) turnBox(box, angle, org);
            maskBox(dc, box);
        }
        if (isTxPtrType(type) || type == kTypeDatumDrawDb) second.push_back(e);
    }
    // Second step: what belongs on top of the masks.
    if (second.empty()) return result;
    TextClipMode mode(dc, dc->m_iDrawClipText + 1);
    const int textClip = dc->ckIsNeedTextClip();
    double s = 1.0;
    if (base) base->ckGetCZlEnv()->ckGetPScale(&s, nullptr);
    for (CZlEnt* e : second) {
        if (!e->ckDrawAttrA(dc, base, 1)) continue;
        if (auto* t = dynamic_cast<CZlToler*>(e)) {
            // The frame lines on top of the mask, not cut around the texts.
            dc->ckSetTextClip(0);
            t->ckDrawFrame(dc);
            dc->ckSetTextClip(textClip);
            continue;
        }
        if (auto* d = dynamic_cast<CZlDatum*>(e)) {
            dc->ckSetTextClip(0);
            d->ckDrawFrame(dc);
            dc->ckSetTextClip(textClip);
            continue;
        }
        auto* tp = dynamic_cast<CZlTxPtrEnt*>(e);
        if (!tp) continue;
        const int type = e->ckType();
        auto* baln = dynamic_cast<CZlBaln*>(e);
        auto* marker = dynamic_cast<CZlMarker*>(e);
        if (type == 22) {
            if (dc->IsPrinting() || exported) tp->ckPrintFig(dc);
            else tp->ckDrawFig(dc);
        } else if (e->ckIsShapeClip() && (baln || marker)) {
            // The outline alone, on top of its own mask.
            const int n = baln ? baln->_ckGetMarkDrawSub(nullptr, 1.0) : marker->_ckGetMarkDrawSub(nullptr, 1.0);
            CZlSubGrp sub;
            if (n <= 0 || !sub.ckInit(n)) continue;
            if (baln) baln->_ckGetMarkDrawSub(&sub, s);
            else marker->_ckGetMarkDrawSub(&sub, s);
            sub.ckDraw(dc);
        } else {
            tp->ckDrawFig(dc);
        }
    }
    return result;
}

// ---------------------------------------------------------------- drawing

int ckDrawRoot(CZlEntGrp* grp, CKDC* dc) {
    if (grp->coIsEntGrpRt()) grp->coBuildTrimFig();
    CZlClipStack stack;
    ckClipStack(grp, dc, stack, dc->thisDbBase() && dc->thisDbBase()->ckGetCZlEnv()->kIsEnvRefDisp(), 0, 0,
                -1);
    int result;
    {
        TextClipMode mode(dc, 1);
        result = grp->ckDraw(dc);
    }
    if (!stack.empty()) {
        CKIntAr found;
        int partly = 0;
        ckRegClipEx(grp, stack.data(), int(stack.size()), nullptr, found, updateRegion(dc), dc->m_regGuard,
                    ckDispSwitch(grp), partly);
        BoundClip clip(dc, partly);
        CKIntAr unsel;
        CKIntAr sel;
        ckSplitGrpClipTxt(grp, stack.data(), int(stack.size()), &found, unsel, sel);
        TextClipMode mode(dc, 2);
        ckDrawClipArea(grp, dc, stack.data(), unsel);
        ckDrawClipArea(grp, dc, stack.data(), sel);
        ckDrawEnts(grp, dc, stack.data(), unsel);
        ckDrawSelEnts(grp, dc, stack.data(), sel);
    } else if (grp->coIsEntGrpRt() && grp->ckGetEntCn() == 0) {
        ckDrawSheetFrame(grp, dc);
    }
    ckClipStackFree(stack);
    return result;
}

namespace {

// A member drawn in the plain class: no parameter points, unselected, of a kind whose extent
// the box index holds.
bool plainFigure(CZlEnt* e) { return e && !e->ckIsSelected() && SelPrints::plainKind(e); }

} // namespace

int ckIsDrawnLast(CZlEntGrp* grp, int index, CKDC* dc, double slack) {
    if (!grp || !dc || !grp->coIsEntGrpRt() || !grp->coIsEntGrpEd() || dc->ckGetDCType() != 0) return 0;
    if (index < 0 || index != grp->ckGetEntCn() - 1) return 0;
    CZlEnt* e = grp->ckGetEntAt(index);
    if (!plainFigure(e)) return 0;
    CZlBase* base = baseOfDrawDb(grp, dc);
    if (!base || base->ckGetCZlEnv()->kIsEnvExptDisp() || grp->thisEntTmp()) return 0;
    int marks = 0;
    if (grp->ckGetAutoDimVts(&marks) && marks > 0) return 0;
    for (const CZlPtrkGrp* g : {grp->thisPtrkGrpLoop(), grp->thisPtrkGrpFree()})
        if (g && g->ckGetCn() > 0) return 0;
    CKDReg2D reg;
    reg.kPreReg();
    if (!e->coGetReg2D(&reg, grp)) return 0;
    // Every member that may meet the extent; the kinds the index does not hold always come.
    std::vector<int> near;
    if (!zlsel::EntBoxIndex::of(*grp).query(*grp, reg, slack, near)) return 0;
    for (int k : near)
        if (k != index && !plainFigure(grp->ckGetEntAt(k))) return 0;
    return 1;
}

int ckDrawGrp(CZlEntGrp* grp, CKDC* dc) {
    const bool edited = grp->coIsEntGrpEd() && dc->ckGetDCType() == 0;
    CZlEnt** ents = zlReadEnts(*grp);
    const int count = grp->ckGetEntCn();
    CKIntAr found;
    if (count > 0) {
        int partly = 0;
        ckRegClipEx(grp, ents, count, nullptr, found, updateRegion(dc), dc->m_regGuard, ckDispSwitch(grp),
                    partly);
        BoundClip clip(dc, partly);
        CKIntAr lists[CLASS_CN];
        ckSplitGrp(grp, ents, count, &found, lists);
        drawClass(grp, dc, ents, lists, OLE_UNDER);
        drawClass(grp, dc, ents, lists, IMG_UNDER);
        if (grp->coIsEntGrpRt()) ckDrawSheetFrame(grp, dc);
        ckDrawEnts(grp, dc, ents, lists[PAINT]);
        if (edited) drawPtrkPaint(grp, dc);
        ckDrawSelEnts(grp, dc, ents, lists[PAINT_SEL]);
        if (grp->coIsVisGrpCLine()) drawClass(grp, dc, ents, lists, CLINE);
        ckDrawEnts(grp, dc, ents, lists[OTHER]);
        ckDrawEnts(grp, dc, ents, lists[SYMB]);
        drawClass(grp, dc, ents, lists, IMG_OVER);
        drawClass(grp, dc, ents, lists, OLE_OVER);
        if (dc->m_pcSelRec) dc->m_pcSelRec->topPhase();
        ckDrawSelEnts(grp, dc, ents, lists[OTHER_SEL]);
        ckDrawSelEnts(grp, dc, ents, lists[SYMB_SEL]);
        if (edited) drawPtrkOverlays(grp, dc, true);
    } else if (edited) {
        drawPtrkOverlays(grp, dc, false);
    }
    if (!edited) return 1;
    CZlBase* base = baseOfDrawDb(grp, dc);
    if (count > 0 && base && base->ckGetCZlEnv()->kIsEnvExptDisp())
        grp->ckDrawExPnts(dc, ents, found.ckGetCn(), found.ckGetData());
    if (CZlEnt* tmp = grp->thisEntTmp()) {
        CKDReg2D r;
        r.kPreReg();
        tmp->coGetReg2D(&r, grp);
        BoundClip clip(dc, dc->m_regUpdate.kIsInSide(&r, 0.0) ? dc->m_bBoundClip : 1);
        if (r.kIsOverlap(dc->m_regUpdate) && dc->m_regGuard.kIsInSide(&r, 0.0) &&
            tmp->ckDrawAttr(dc, base, 1))
            tmp->ckDraw(dc);
    }
    grp->ckDrawParamPnts(dc, dc->m_regUpdate);
    grp->ckDrawAutoDimVts(dc);
    return 1;
}

int ckDrawEnts(CZlEntGrp* grp, CKDC* dc, CZlEnt** ents, const CKIntAr& list) {
    CZlBase* base = baseOfDrawDb(grp, dc);
    const int n = list.ckGetCn();
    if (SelPrints* rec = dc->m_pcSelRec; rec && !dc->ckIsDrawAsNavi() && !dc->ckIsExported()) {
        for (int i = 0; i < n; ++i) {
            CZlEnt* e = ents[list[i]];
            if (!e) continue;
            rec->beginEnt(grp, e, ents == std::as_const(*grp).ckGetEntData() ? list[i] : -1, false);
            const bool drawn = e->ckDrawAttr(dc, base, 1) != 0;
            if (drawn) e->ckDraw(dc);
            rec->endEnt(!drawn);
        }
        return 1;
    }
    for (int i = 0; i < n; ++i) {
        CZlEnt* e = ents[list[i]];
        if (!e) continue;
        if (dc->ckIsDrawAsNavi()) {
            if (e->ckDrawSelAttr(dc, base, 1, SEL_NAVI)) e->ckDraw(dc);
        } else if (dc->ckIsExported()) {
            drawExported(grp, dc, e, false);
        } else if (e->ckDrawAttr(dc, base, 1)) {
            e->ckDraw(dc);
        }
    }
    return 1;
}

int ckDrawSelEnts(CZlEntGrp* grp, CKDC* dc, CZlEnt** ents, const CKIntAr& list) {
    CZlBase* base = baseOfDrawDb(grp, dc);
    const int old = dc->coSetDrawAsSel(1);
    const int n = list.ckGetCn();
    SelPrints* rec = dc->m_pcSelRec;
    for (int i = 0; i < n; ++i) {
        CZlEnt* e = ents[list[i]];
        if (!e) continue;
        if (rec) rec->beginEnt(grp, e, ents == std::as_const(*grp).ckGetEntData() ? list[i] : -1, true);
        const bool drawn = e->ckDrawSelAttr(dc, base, 1, SEL_COLOR) != 0;
        if (drawn) e->ckDraw(dc);
        if (rec) rec->endEnt(!drawn);
    }
    dc->coSetDrawAsSel(old);
    return 1;
}

int ckDrawLayerEnts(CZlEntGrp* grp, CKDC* dc, CZlEnt** ents, const CKIntAr& list) {
    CZlBase* base = baseOfDrawDb(grp, dc);
    const int n = list.ckGetCn();
    for (int i = 0; i < n; ++i) {
        CZlEnt* e = ents[list[i]];
        if (!e) continue;
        if (e->IsMarkuped() && base && base->ckGetCZlEnv()->m_byMarkupSw) continue;
        if (e->IsBlanked() && !grp->coIsShowBlanked()) continue;
        const WORD flags = e->m_wFlag;
        e->_ckSelOff();
        if (dc->ckIsExported())
            drawExported(grp, dc, e, true);
        else if (e->ckDrawAttr(dc, base, 1))
            e->ckDraw(dc);
        e->m_wFlag = flags;
    }
    return 1;
}

int ckDrawLayer(CZlEntGrp* grp, CKDC* dc, int layer) {
    CZlEnt** ents = zlReadEnts(*grp);
    const int count = grp->ckGetEntCn();
    if (count == 0) return 1;
    CZlClipStack stack;
    ckClipStack(grp, dc, stack, 0, 0, 0, layer);
    CKIntAr onLayer;
    ckLayerClip(grp, ents, count, nullptr, onLayer, layer);
    CKIntAr lists[CLASS_CN];
    ckSplitGrp(grp, ents, count, &onLayer, lists);
    {
        TextClipMode mode(dc, 1);
        for (int cls : {OLE_UNDER, IMG_UNDER, PAINT, IMG_OVER, OLE_OVER}) {
            ckDrawLayerEnts(grp, dc, ents, lists[cls]);
            ckDrawLayerEnts(grp, dc, ents, lists[cls + 1]);
        }
        for (int cls : {OTHER, SYMB, OTHER_SEL, SYMB_SEL})
            ckDrawLayerEnts(grp, dc, ents, lists[cls]);
        dc->kSetDrawClipText(2);
        CKIntAr unsel;
        CKIntAr sel;
        ckSplitGrpClipTxt(grp, stack.data(), int(stack.size()), nullptr, unsel, sel);
        ckDrawClipArea(grp, dc, stack.data(), unsel);
        ckDrawClipArea(grp, dc, stack.data(), sel);
        ckDrawLayerEnts(grp, dc, stack.data(), unsel);
        ckDrawLayerEnts(grp, dc, stack.data(), sel);
    }
    ckClipStackFree(stack);
    return 1;
}

int ckDrawLayer(CZlEntGrp* grp, CDC* cdc, const CRect& rect, int layerIndex) {
    if (!cdc || layerIndex < 0) return 0;
    CKDReg2D ext;
    ext.kPreReg();
    if (!grp->ckGetReg2D_DrawLayer(&ext) || !ext.kIsValid()) return 0;
    {
        CBrush brush(BS_SOLID, CKUi::sm_rgbBkg);
        CBrush* oldBrush = cdc->SelectObject(&brush);
        CPen* oldPen = cdc->SelectObject(CDC::stockPen(NULL_PEN));
        cdc->Rectangle(rect.left, rect.top, rect.right, rect.bottom);
        cdc->SelectObject(oldPen);
        cdc->SelectObject(oldBrush);
    }
    bool shown = layerIndex == 0 || layerIndex >= 255;
    if (!shown) {
        CZlBase* base = grp->thisDbBase();
        shown = base && base->ckGetCZlPicInfo()->m_layers[layerIndex].m_byUsed != 0;
    }
    if (!shown) return 1;
    const double ew = ext.dx();
    const double eh = ext.dy();
    const double kx = ew > 0 ? rect.Width() / ew : HUGE_VAL;
    const double ky = eh > 0 ? rect.Height() / eh : HUGE_VAL;
    const double k = std::min(kx, ky);
    tagDVT2D c;
    ext.kGetCenterVt(&c);
    CKDC local;
    local.kInit(int((rect.left + rect.right) / 2.0 - k * c.x), int((rect.top + rect.bottom) / 2.0 + k * c.y),
                k, -k);
    local.ckSetDCType(1);
    local.coSetDbBase(grp->thisDbBase());
    local.coSetEntGrp(grp);
    CRect box;
    local.kMMtoIDC(ext, box);
    box.InflateRect(1, 1);
    // The guard region of the device range (as views have) lets the whole extent through.
    local.kOnViewDraw(nullptr, cdc, box, box);
    local.m_regClient = ext;
    local.m_regUpdate = ext;
    local.ckSetBoundClip(1);
    local.kBeginDraw();
    ckDrawLayer(grp, &local, layerIndex == 0x7fff ? kMarkupLayer : layerIndex + 1);
    local.kEndDraw();
    return 1;
}

int ckDrawSheetFrame(CZlEntGrp* grp, CKDC* dc) {
    CZlBase* base = baseOfDrawDb(grp, dc);
    if (!base || dc->ckGetDCType() != 0 || dc->IsPrinting() || dc->ckIsExported()) return 0;
    if (!base->ckIsPrintOrgVtOn() || !base->ckIsPrnSheetDispOn() ||
        !base->ckGetCZlEnv()->kIsEnvPrnSheetDisp())
        return 0;
    double s = 1.0;
    base->ckGetPrintScale(&s);
    double px = base->kGetPrintPixX();
    double py = base->kGetPrintPixY();
    if (px != 0 && py != 0) {
        px = 25.4 / px * s;
        py = 25.4 / py * s;
    }
    tagDVT2D sheet[5];
    tagDVT2D printable[5];
    if (!base->ckGetPrnSheetRect(sheet, printable, 0, px, py)) return 0;
    sheet[4] = sheet[0];
    printable[4] = printable[0];
    CPen pen(PS_SOLID, 0, RGB(192, 192, 192));
    dc->kDrawOpPolyLine(5, sheet, R2_COPYPEN, &pen);
    dc->kDrawOpPolyLine(5, printable, R2_COPYPEN, &pen);
    return 1;
}

int ckDrawEntsAs(CZlEntGrp* grp, CKDC* dc, int mode, int count, const int* list) {
    for (int i = 0; i < count; ++i)
        if (CZlEnt* e = grp->ckGetEntAt(list[i])) e->ckDrawAs(dc, mode);
    return 1;
}

int ckDrawEntsAs(CZlEntGrp* grp, CKDC* dc, int mode, int first, int last) {
    for (int i = std::max(first, 0); i <= last && i < grp->ckGetEntCn(); ++i)
        if (CZlEnt* e = grp->ckGetEntAt(i)) e->ckDrawAs(dc, mode);
    return 1;
}

namespace {
// Operation-style drawing: the operation draw-as bit and the old-operation switch with the
// given pen and raster operation selected; everything is restored afterwards.
template <class Draw> int drawOp(CKDC* dc, int rop, CPen* pen, bool fixedFont, Draw draw) {
    CDC* dev = dc->thisDC();
    const int oldOp = dc->ckSetDrawAsOp(1);
    const int oldOld = dc->ckSetDrawAsOpOld(1);
    CPen* oldPen = (dev && pen) ? dev->SelectObject(pen) : nullptr;
    const int oldRop = dev ? dev->SetROP2(rop) : 0;
    if (fixedFont) {
        dc->m_bFontSel = 0;
        if (dev) dev->SelectObject(CDC::stockFont(SYSTEM_FIXED_FONT));
    }
    const int r = draw();
    if (fixedFont && dc->m_bFontSel) {
        if (dev) dev->SelectObject(CDC::stockFont(SYSTEM_FIXED_FONT));
        dc->m_pcTextFont.reset();
        dc->m_bFontSel = 0;
    }
    if (dev) {
        if (oldPen) dev->SelectObject(oldPen);
        dev->SetROP2(oldRop);
    }
    dc->ckSetDrawAsOpOld(oldOld);
    dc->ckSetDrawAsOp(oldOp);
    return r;
}
} // namespace

int ckDrawOpZlEntWithFont(CZlEnt* ent, CKDC* dc, int rop, CPen* pen) {
    return drawOp(dc, rop, pen, false, [&] { return ent->ckDraw(dc); });
}

} // namespace zldraw

// ---------------------------------------------------------------- members defined here

int CZlEntGrp::ckDraw(CKDC* dc) {
    return zldraw::ckDrawGrp(this, dc);
}

int CKObjZil::ckDrawOp(CKDC* dc, int rop, CPen* pen) {
    CKDReg2D r;
    r.kPreReg();
    if (!coGetReg2D(&r, dc->thisEntGrp()) || !r.kIsOverlap(dc->m_regGuard)) return 0;
    return zldraw::drawOp(dc, rop, pen, true, [&] { return ckDraw(dc); });
}

void CKObjZil::ckDrawSegOp(CKDC* dc, int rop, CPen* pen, _CZlSegk& seg) {
    zldraw::drawOp(dc, rop, pen, false, [&] {
        ckDrawSeg(dc, seg);
        return 1;
    });
}

int CZlEntFig::coDrawTrim(CKDC* dc) {
    if (!m_pTrimGrp) return 1;
    for (int i = 0; i < m_pTrimGrp->ckGetCn(); ++i) {
        CZlSubEnt* piece = m_pTrimGrp->ckGetObj(i);
        if (!piece) continue;
        const int oldPopin = (piece->m_byFlag & 0x80) ? dc->coSetDrawAsPopin(1) : -1;
        if (ckDrawAttrA(dc, dc->thisDbBase(), 1)) piece->ckDraw(dc);
        if (oldPopin >= 0) dc->coSetDrawAsPopin(oldPopin);
    }
    return 1;
}
