// Printing of an entity group on a printing surface: the print order of the entity kinds,
// the clip texts (lines cut around them, then masked and printed), the print pens of the
// entities (colour, fixed plot pens, greys), the pen passes of the fixed-colour modes and the
// turned duplicate of a print with a print angle.

#include "db/core/base.h"
#include "db/core/ent_fig.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/env.h"
#include "db/core/int_array.h"
#include "db/draw/dc.h"
#include "db/draw/draw_db.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/draw/mcolor.h"
#include "db/draw/painter_dc.h"
#include "db/draw/print.h"
#include "db/geom/reg2d.h"
#include "db/select/filter.h"
#include "db/special/datum.h"
#include "db/special/toler.h"
#include "db/text/dim.h"
#include "db/text/tx_ptr_ent.h"

#include <cmath>
#include <utility>

namespace {

constexpr int kTypePaint = 26;
constexpr int kTypeSheet = 30;
constexpr int kTypeToler = 60;
constexpr int kTypeDatum = 62;
// Line-type index of pop-in entities.
constexpr int kPopinLTypeIndex = 16;

// The print lists of ckSplitGrpPrn.
enum : int { P_OLE_UNDER, P_OLE_OVER, P_IMG_UNDER, P_IMG_OVER, P_PAINT, P_DIM, P_TEXT, P_TXPTR, P_FIG, P_CN };

CZlBase* baseOf(CZlEntGrp* grp, CKDC* dc) {
    return dc->thisDbBase() ? dc->thisDbBase() : grp->thisDbBase();
}

bool popinShown(CZlBase* base) {
    return !base || base->ckGetCZlEnv()->kIsEnvPopinDisp();
}

bool isPopin(CZlEnt* e, CKDC* dc) {
    return (e->m_wFlag & _CZlEntAttr::POPIN) || dc->coIsDrawAsPopin();
}

int ltIndex(int number) {
    return number > 0 ? number - 1 : 0;
}

// The pen number of a part; 0 for a paint while pens print with their plot widths.
int printPen(CZlEnt* e, CZlBase* base, int part) {
    if (e->ckType() == kTypePaint && base && base->ckGetCZlEnv()->kIsEnvPlotPenSw()) return 0;
    return part == 2 ? e->m_byPen2 : e->m_byPen1;
}

// The print colour of an entity's part: highlight, pop-in, layer confirmation, pen colour or
// the part's own colour. False when the entity is not printed (pop-in entities hidden).
bool printColour(CZlEnt* e, CKDC* dc, CZlBase* base, int part, COLORREF& out) {
    const int printing = dc->coRgbMode();
    if ((e->m_wFlag & _CZlEntAttr::HILIGHT) && e->ckType() != kTypeSheet) {
        out = CKUi::sm_rgbExs[1];
        return true;
    }
    if (isPopin(e, dc)) {
        if (!popinShown(base)) return false;
        out = CKUi::sm_rgbExs[2];
        return true;
    }
    COLORREF layer = 0;
    if (!e->IsMarkuped() && base && base->coGetLayerConfirmRGB(int(e->m_wLayer) - 1, layer, printing)) {
        out = layer;
        return true;
    }
    if (base && (base->ckGetCZlEnv()->m_dwFlag & CZlEnv::F_PENON)) {
        const int pen = part == 2 ? e->m_byPen2 : e->m_byPen1;
        out = base->ckGetCZlEnv()->m_mcPenColors[pen < 1 ? 0 : (pen > 8 ? 7 : pen - 1)].Rgb(printing);
        return true;
    }
    out = (part == 2 ? e->m_mcColor2 : e->m_mcColor1).Rgb(printing);
    return true;
}

bool isFillOrPaint(int type) {
    return type == 25 || type == kTypePaint || type == 49;
}

// Cuts the lines drawn in the scope around the clip boxes of the surface's clip stack that
// meet the region.
class TextClipFocus {
public:
    TextClipFocus(CKDC* dc, const CKDReg2D& reg) : m_dc(dc) {
        m_prev = dc->ckFocusTextClipBegin(reg, &m_list);
    }
    ~TextClipFocus() { m_dc->ckFocusTextClipEnd(m_prev); }
    TextClipFocus(const TextClipFocus&) = delete;
    TextClipFocus& operator=(const TextClipFocus&) = delete;

private:
    CKDC* m_dc;
    CKIntAr m_list;
    CKIntAr* m_prev = nullptr;
};

// Switches the drawing's filter mode for a scope (mode 3: the display test applies the pen
// filter alone, selected entities included).
class FilterMode {
public:
    FilterMode(_CTvFilter* filter, int mode) : m_filter(filter) {
        if (!m_filter) return;
        m_old = m_filter->ckGetFilterMode();
        m_filter->ckSetFilterMode(mode);
    }
    ~FilterMode() {
        if (m_filter) m_filter->ckSetFilterMode(m_old);
    }
    FilterMode(const FilterMode&) = delete;
    FilterMode& operator=(const FilterMode&) = delete;

private:
    _CTvFilter* m_filter;
    int m_old = 0;
};

// The pen filter of the drawing's display filter during the pen passes: noted on entry and
// restored (with the display filter recomputed) on every exit.
class PenPasses {
public:
    explicit PenPasses(CZlEntGrp* grp) : m_grp(grp), m_filter(grp->theFilterDisp()) {
        if (!m_filter) return;
        m_wasOn = m_filter->m_iPenOn != 0;
        for (int i = 0; i < _CZlFilterECPLLG::kPenCn; ++i)
            m_pens[i] = m_filter->m_byPen[i];
    }
    ~PenPasses() { restore(); }
    PenPasses(const PenPasses&) = delete;
    PenPasses& operator=(const PenPasses&) = delete;

    // The noted pen bytes back, the display filter recomputed.
    void restore() {
        if (!m_filter) return;
        for (int i = 0; i < _CZlFilterECPLLG::kPenCn; ++i)
            m_filter->m_byPen[i] = m_pens[i];
        m_grp->ckSetFilterDisp();
    }
    // The pen filter on with every pen hidden.
    void allOff() {
        if (!m_filter) return;
        for (int i = 0; i < _CZlFilterECPLLG::kPenCn; ++i)
            m_filter->m_byPen[i] = 0;
        m_grp->ckSetFilterDisp();
    }
    // Whether pen n (1-8) has a pass: every pen when the pen filter was off, else the shown;
    // without a filter to pass pens through, one pass.
    bool hasPass(int n) const {
        if (!m_filter) return n == 1;
        return !m_wasOn || m_pens[n - 1] != 0;
    }
    // Pen n alone shown (recomputed), or hidden again.
    void show(int n) {
        if (!m_filter) return;
        m_filter->m_byPen[n - 1] = 1;
        m_grp->ckSetFilterDisp();
    }
    void hide(int n) {
        if (m_filter) m_filter->m_byPen[n - 1] = 0;
    }

private:
    CZlEntGrp* m_grp;
    _CZlFilterECPLLG* m_filter;
    bool m_wasOn = false;
    BYTE m_pens[_CZlFilterECPLLG::kPenCn] = {};
};

// A group's clip stack attached to the surface for one print: the surface's stack pointer,
// text-clip mode and text-clip switch are put back and the copies freed on every exit.
class PrintClipStack {
public:
    PrintClipStack(CZlEntGrp* grp, CKDC* dc)
        : m_dc(dc), m_oldStack(dc->m_pcClipStack), m_oldMode(dc->m_iDrawClipText),
          m_oldSwitch(dc->m_bTextClip) {
        zldraw::ckClipStack(grp, dc, m_stack, 1, 0, 0, -1);
        dc->m_pcClipStack = &m_stack;
        dc->kSetDrawClipText(1);
    }
    ~PrintClipStack() {
        m_dc->m_pcClipStack = m_oldStack;
        m_dc->kSetDrawClipText(m_oldMode);
        m_dc->ckSetTextClip(m_oldSwitch);
        zldraw::ckClipStackFree(m_stack);
    }
    PrintClipStack(const PrintClipStack&) = delete;
    PrintClipStack& operator=(const PrintClipStack&) = delete;

    zldraw::CZlClipStack& stack() { return m_stack; }

private:
    CKDC* m_dc;
    zldraw::CZlClipStack m_stack;
    std::vector<CZlEnt*>* m_oldStack;
    int m_oldMode;
    int m_oldSwitch;
};

// Saves an entity's flag word, clears its selection and puts the word back.
class PrintFlags {
public:
    explicit PrintFlags(CZlEnt* e) : m_e(e), m_flags(e->m_wFlag) { e->_ckSelOff(); }
    ~PrintFlags() { m_e->m_wFlag = m_flags; }
    PrintFlags(const PrintFlags&) = delete;
    PrintFlags& operator=(const PrintFlags&) = delete;

private:
    CZlEnt* m_e;
    WORD m_flags;
};

int listAt(const int* list, int i) {
    return list ? list[i] : i;
}

// The listed members' figure (part 1) or text (part 2) by the given drawer, with the
// selection cleared and the print pen set; figures are cut around the clip texts. Members
// for which skip holds are left out.
template <class Skip, class Draw>
void printParts(CZlEntGrp* grp, CKDC* dc, CZlEnt** ents, int count, const int* list, int part, Skip skip,
                Draw draw) {
    CZlBase* base = baseOf(grp, dc);
    for (int i = 0; i < count; ++i) {
        CZlEnt* e = ents[listAt(list, i)];
        if (!e || skip(e)) continue;
        PrintFlags flags(e);
        if (!e->ckPrintAttr(dc, base, part)) continue;
        if (part == 1 && dc->ckIsNeedTextClip()) {
            CKDReg2D r;
            r.kPreReg();
            e->coGetReg2D(&r, grp);
            TextClipFocus focus(dc, r);
            draw(e);
        } else {
            draw(e);
        }
    }
}

bool noSkip(CZlEnt*) {
    return false;
}

// The figure (fig) or text of a tolerance frame, datum or other text-pointer entity, flat
// or turned for printing.
void txPtrPart(CZlEnt* e, CKDC* dc, bool flat, bool fig) {
    if (auto* t = dynamic_cast<CZlToler*>(e))
        fig ? (flat ? t->ckDrawFig(dc) : t->ckPrintFig(dc)) : (flat ? t->ckDrawStr(dc) : t->ckPrintStr(dc));
    else if (auto* d = dynamic_cast<CZlDatum*>(e))
        fig ? (flat ? d->ckDrawFig(dc) : d->ckPrintFig(dc)) : (flat ? d->ckDrawStr(dc) : d->ckPrintStr(dc));
    else if (auto* p = dynamic_cast<CZlTxPtrEnt*>(e))
        fig ? (flat ? p->ckDrawFig(dc) : p->ckPrintFig(dc)) : (flat ? p->ckDrawStr(dc) : p->ckPrintStr(dc));
}

} // namespace

// ---------------------------------------------------------------- device facts

namespace zlprint {

CDeviceInfo printDeviceInfo(const QPaintDevice* device, bool monochrome) {
    CDeviceInfo info = CPainterDC::deviceInfoOf(device, true, DT_RASPRINTER);
    if (monochrome) info.bitsPixel = 1;
    return info;
}

int isMonochrome(const CKDC* dc) {
    // The devices have one plane; one bit per pixel makes them monochrome.
    const CDC* dev = dc ? dc->thisDC() : nullptr;
    return (dev && dev->GetDeviceCaps(BITSPIXEL) == 1) ? 1 : 0;
}

} // namespace zlprint

// ---------------------------------------------------------------- entities

int CZlEnt::ckPrint(CKDC* dc) {
    if (!dc) return 0;
    if (!dc->ckIsNeedTextClip()) return ckDraw(dc);
    CKDReg2D r;
    r.kPreReg();
    if (!coGetReg2D(&r, dc->thisEntGrp())) return ckDraw(dc);
    TextClipFocus focus(dc, r);
    return ckDraw(dc);
}

int CZlEnt::ckPrintAttr(CKDC* dc, CZlBase* base, int part) {
    if (!dc) return 0;
    if (CKDC::s_ckIsFixColor()) return _ckPrintAttrFixColor(dc, base, part);
    COLORREF rgb = 0;
    if (!printColour(this, dc, base, part, rgb)) return 0;
    const int lt = isPopin(this, dc) ? kPopinLTypeIndex : ltIndex(m_byLType);
    dc->_coSelectDrawPen(rgb, dc->ckGetPenWidth(printPen(this, base, part)), lt);
    return 1;
}

int CZlEnt::_ckPrintAttrFixColor(CKDC* dc, CZlBase* base, int part) {
    if (!dc) return 0;
    int lt = ltIndex(m_byLType);
    if (isPopin(this, dc)) {
        if (!popinShown(base)) return 0;
        lt = kPopinLTypeIndex;
    }
    const int pen = printPen(this, base, part);
    const int plotPen = pen > 0 ? pen - 1 : 0;
    // Greys only for fills and paints, and never on a monochrome device.
    const int grey = CKUi::sm_bGrayScale;
    if (zlprint::isMonochrome(dc) || !isFillOrPaint(ckType())) CKUi::sm_bGrayScale = 0;
    COLORREF rgb = 0;
    if (CKUi::sm_iBlackWhite && !CKUi::sm_bFixPenColor && CKUi::sm_bGrayScale &&
        printColour(this, dc, base, part, rgb))
        dc->_coSelectDrawPen(CKDC::s_ckRGBColor2Gray(rgb), dc->ckGetPenWidth(plotPen + 1), lt);
    else {
        // The plot pen cache outlives pens selected in between (a grey fill, a mask): whatever
        // is not the plot pen's colour and width makes the plot pen be selected again.
        if (dc->ckGetPenColor() != CKDC::_ckGetPlotPenColor(plotPen) ||
            dc->m_iPenWidth != dc->ckGetPenWidth(plotPen + 1))
            dc->m_iPlotPen = -1;
        dc->_ckSelectPlotPen(plotPen, lt);
    }
    CKUi::sm_bGrayScale = grey;
    return 1;
}

// ---------------------------------------------------------------- lists

int CZlEntGrp::ckPrintEnts(CKDC* dc, CZlEnt** ents, int count, const int* list) {
    CZlBase* base = baseOf(this, dc);
    for (int i = 0; i < count; ++i) {
        CZlEnt* e = ents[listAt(list, i)];
        if (!e) continue;
        PrintFlags flags(e);
        if (e->ckPrintAttr(dc, base, 1)) e->ckPrint(dc);
    }
    return 1;
}

int CZlEntGrp::ckPrintDimFigs(CKDC* dc, CZlEnt** ents, int count, const int* list) {
    double a = 0.0;
    coGetPrintAngle(&a);
    printParts(this, dc, ents, count, list, 1, noSkip, [&](CZlEnt* e) {
        if (auto* d = dynamic_cast<CZlDim*>(e)) a == 0.0 ? d->ckDrawFig(dc) : d->ckPrintFig(dc);
    });
    return 1;
}

int CZlEntGrp::ckPrintDimStrs(CKDC* dc, CZlEnt** ents, int count, const int* list) {
    double a = 0.0;
    coGetPrintAngle(&a);
    // Clip texts print in the clip-text pass.
    const auto clipLater = [dc](CZlEnt* e) { return (dc->m_iDrawClipText & 1) && e->ckIsClipText(); };
    printParts(this, dc, ents, count, list, 2, clipLater, [&](CZlEnt* e) {
        if (auto* d = dynamic_cast<CZlDim*>(e)) a == 0.0 ? d->ckDrawStr(dc) : d->ckPrintStr(dc);
    });
    return 1;
}

int CZlEntGrp::ckPrintTxPtrFigs(CKDC* dc, CZlEnt** ents, int count, const int* list) {
    double a = 0.0;
    coGetPrintAngle(&a);
    printParts(this, dc, ents, count, list, 1, noSkip, [&](CZlEnt* e) { txPtrPart(e, dc, a == 0.0, true); });
    return 1;
}

int CZlEntGrp::ckPrintTxPtrStrs(CKDC* dc, CZlEnt** ents, int count, const int* list) {
    double a = 0.0;
    coGetPrintAngle(&a);
    printParts(this, dc, ents, count, list, 2, noSkip, [&](CZlEnt* e) { txPtrPart(e, dc, a == 0.0, false); });
    return 1;
}

int CZlEntGrp::coGetPrintAngle(double* out) {
    if (!out) return 0;
    *out = 0.0;
    if (coIsBlockGrp() || !m_pBase) return 1;
    m_pBase->ckGetPrintAngle(out);
    return 1;
}

// ---------------------------------------------------------------- passes

int CZlEntGrp::_ckPrint(CKDC* dc) {
    CZlEnt** ents = ckGetEntData();
    const int count = ckGetEntCn();
    if (count == 0) return 1;
    CKIntAr found;
    if (ckIsSelPrintAble()) {
        CKIntAr sel;
        for (int i = 0; i < ckGetSelCn(); ++i)
            sel.kInc(ckGetSelAt(i));
        FilterMode mode(CKDC::s_ckIsFixColor() ? theFilter() : nullptr, 3);
        ckRegClip(ents, sel.ckGetCn(), &sel, found, &dc->m_regUpdate, 1, 1);
    } else {
        ckRegClip(ents, count, nullptr, found, &dc->m_regUpdate, 1, 1);
    }
    CKIntAr lists[P_CN];
    ckSplitGrpPrn(ents, found.ckGetCn(), &found, lists, dc->m_bSelOnly, 0);
    const auto print = [&](int which, auto fn) {
        (this->*fn)(dc, ents, lists[which].ckGetCn(), lists[which].ckGetData());
    };
    print(P_PAINT, &CZlEntGrp::ckPrintEnts);
    print(P_FIG, &CZlEntGrp::ckPrintEnts);
    print(P_DIM, &CZlEntGrp::ckPrintDimFigs);
    print(P_TXPTR, &CZlEntGrp::ckPrintTxPtrFigs);
    print(P_DIM, &CZlEntGrp::ckPrintDimStrs);
    print(P_TXPTR, &CZlEntGrp::ckPrintTxPtrStrs);
    print(P_TEXT, &CZlEntGrp::ckPrintEnts);
    return 1;
}

int CZlEntGrp::_ckPrintOLE(CKDC* dc, int under) {
    CZlEnt** ents = ckGetEntData();
    const int count = ckGetEntCn();
    if (count == 0) return 1;
    CKIntAr found;
    ckRegClip(ents, count, nullptr, found, &dc->m_regUpdate, 1, 0);
    CKIntAr lists[P_CN];
    ckSplitGrpPrn(ents, found.ckGetCn(), &found, lists, dc->m_bSelOnly, 0);
    const int order[2] = {under ? P_OLE_UNDER : P_IMG_OVER, under ? P_IMG_UNDER : P_OLE_OVER};
    for (int which : order)
        ckPrintEnts(dc, ents, lists[which].ckGetCn(), lists[which].ckGetData());
    return 1;
}

namespace {

// The clip-text copies of the stack that meet the update region (kept: the clip texts, only
// selected ones with the surface's selection-only switch).
void clipCopies(CZlEntGrp* grp, CKDC* dc, zldraw::CZlClipStack& stack, CKIntAr& kept) {
    kept.ckSetCn(0);
    CKIntAr found;
    grp->ckRegClip(stack.data(), int(stack.size()), nullptr, found, &dc->m_regUpdate, 1, 0);
    grp->ckSplitGrpClipTxt(stack.data(), found.ckGetCn(), &found, kept, dc->m_bSelOnly);
}

// Prints the kept clip-text copies after their masking: paints and figures (with dimension
// and text-pointer figures when figs is set) cut around the clip boxes when clipFigs is set,
// then the texts uncut; the text-clip switch ends at back.
void printClipCopies(CZlEntGrp* grp, CKDC* dc, zldraw::CZlClipStack& stack, const CKIntAr& kept, bool figs,
                     int clipFigs, int back) {
    CZlEnt** ents = stack.data();
    CKIntAr lists[P_CN];
    grp->ckSplitGrpPrn(ents, kept.ckGetCn(), &kept, lists, dc->m_bSelOnly, 1);
    const auto print = [&](int which, auto fn) {
        (grp->*fn)(dc, ents, lists[which].ckGetCn(), lists[which].ckGetData());
    };
    dc->ckSetTextClip(clipFigs);
    print(P_PAINT, &CZlEntGrp::ckPrintEnts);
    print(P_FIG, &CZlEntGrp::ckPrintEnts);
    if (figs) {
        print(P_DIM, &CZlEntGrp::ckPrintDimFigs);
        print(P_TXPTR, &CZlEntGrp::ckPrintTxPtrFigs);
    }
    dc->ckSetTextClip(0);
    print(P_DIM, &CZlEntGrp::ckPrintDimStrs);
    print(P_TXPTR, &CZlEntGrp::ckPrintTxPtrStrs);
    print(P_TEXT, &CZlEntGrp::ckPrintEnts);
    dc->ckSetTextClip(back);
}

} // namespace

int CZlEntGrp::ckPrint(CKDC* dc) {
    if (!dc || ckGetEntCn() == 0) return 1;
    // The surface's clip stack, text-clip mode and switch are this print's until it returns:
    // a block printed among the members must not leave its own behind.
    PrintClipStack clip(this, dc);
    zldraw::CZlClipStack& stack = clip.stack();
    const int p = stack.empty() ? 0 : 1;
    CKIntAr kept;

    if (!CKDC::s_ckIsFixColor()) {
        dc->ckSetTextClip(p);
        _ckPrintOLE(dc, 1);
        _ckPrint(dc);
        _ckPrintOLE(dc, 0);
        if (p) {
            clipCopies(this, dc, stack, kept);
            if (kept.ckGetCn() > 0) {
                dc->kSetDrawClipText(2);
                zldraw::ckDrawClipArea(this, dc, stack.data(), kept);
                printClipCopies(this, dc, stack, kept, false, 1, p);
            }
        }
        return 1;
    }

    PenPasses pens(this);
    pens.allOff();
    _ckPrintOLE(dc, 1);
    for (int n = 1; n <= _CZlFilterECPLLG::kPenCn; ++n) {
        if (!pens.hasPass(n)) continue;
        dc->ckSetTextClip(p);
        pens.show(n);
        _ckPrint(dc);
        pens.hide(n);
    }
    _ckPrintOLE(dc, 0);
    if (p) {
        pens.restore();
        clipCopies(this, dc, stack, kept);
        zldraw::ckDrawClipArea(this, dc, stack.data(), kept);
        pens.allOff();
        for (int n = 1; n <= _CZlFilterECPLLG::kPenCn; ++n) {
            if (!pens.hasPass(n)) continue;
            pens.show(n);
            {
                FilterMode mode(theFilter(), 3);
                clipCopies(this, dc, stack, kept);
            }
            if (kept.ckGetCn() > 0) {
                dc->kSetDrawClipText(2);
                printClipCopies(this, dc, stack, kept, true, p, p);
            }
            pens.hide(n);
        }
    }
    return 1;
}

// ---------------------------------------------------------------- turned duplicate

int CZlEntGrp::ckPrintDupDBCreate(int force) {
    double a = 0.0;
    coGetPrintAngle(&a);
    if (a == 0.0 && !force) return 1;
    // Copies already in place: making more would lose the members kept aside.
    if (!m_entArAside.empty()) return 0;
    tagDVT2D org{0.0, 0.0};
    if (m_pBase) m_pBase->ckGetPrintOrgVt(&org);
    const double sn = std::sin(-a);
    const double cs = std::cos(-a);
    m_entArAside = std::move(m_entAr);
    m_entAr.clear();
    const auto undo = [this] {
        for (CZlEnt* copy : m_entAr)
            if (copy) copy->ckDel();
        m_entAr = std::move(m_entArAside);
        m_entArAside.clear();
    };
    try {
        m_entAr.reserve(m_entArAside.size());
        for (CZlEnt* e : m_entArAside) {
            CZlEnt* copy = e ? static_cast<CZlEnt*>(e->ckDup(nullptr)) : nullptr;
            if (!copy) {
                undo();
                return 0;
            }
            m_entAr.push_back(copy);
            if ((e->coKind() & 0xF) == 0) {
                auto* fig = dynamic_cast<CZlEntFig*>(e);
                auto* figCopy = dynamic_cast<CZlEntFig*>(copy);
                if (fig && figCopy && fig->IsTrimed()) fig->_coCopyTrimFig(figCopy);
            }
            copy->ckPrintRotate(&org, sn, cs, this);
        }
    } catch (...) {
        undo();
        throw;
    }
    return 1;
}

int CZlEntGrp::ckPrintDupDBDel(int force) {
    double a = 0.0;
    coGetPrintAngle(&a);
    if (a == 0.0 && !force) return 1;
    // Nothing kept aside: the members are the drawing's own and stay.
    if (m_entArAside.empty()) return 1;
    for (CZlEnt* copy : m_entAr)
        if (copy) copy->ckDel();
    m_entAr = std::move(m_entArAside);
    m_entArAside.clear();
    return 1;
}

_COPrintDupDB::_COPrintDupDB(CZlEntGrp* grp, int force) : m_grp(grp) {
    if (!m_grp) return;
    m_ok = m_grp->ckPrintDupDBCreate(force);
    m_made = m_ok && !m_grp->theEntArAside().empty();
}

_COPrintDupDB::~_COPrintDupDB() {
    if (m_made) m_grp->ckPrintDupDBDel(1);
}
