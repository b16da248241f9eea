/*
 * Shows the printer sheet over the drawing as two rotated outlines, paper and printable area, and
 * writes its scale, angle, origin and reference kind into the base when the step is taken.
 * ckInitialize loads these values and converts the stored lower left origin to the chosen
 * reference mode. The bar handlers then change the members, mostly through ckRepaint, so the old
 * outline is erased before the new one is drawn. m_vtRef is the settled reference point and
 * m_vtInput the one shown while the pointer moves. ckOnStep computes the outlines from m_vtRef and
 * stores their lower left corner again.
 */
#include "cmd/ops/edit/op_set_vt_sh.h"

#include "cmd/app/app.h"
#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/hints.h"
#include "db/core/num_util.h"
#include "db/draw/dc.h"
#include "db/draw/gdi.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/geom/point_transform.h"
#include "db/geom/reg2d.h"
#include "platform/msgbox.h"
#include "res/zil_res.h"
#include "ui/frame/cmd_pack.h"
#include "ui/frame/cmd_target.h"
#include "ui/kit/or_edit.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kShRadPerDeg = 0.017453292519943295;
constexpr double kShDegPerRad = 57.29577951308232;
// Limits for the scale when it is loaded, exchanged with the settings and typed in the bar;
// ckInitialize replaces a value outside them by 1.
constexpr double kShScaleMin = 1e-6, kShScaleMax = 1e15;
constexpr UINT kShMsgNoPrinter = 3054;

enum ShBarItem : int {
    kShItemPrinter = 7,
    kShItemEditRef = 8,
    kShItemOuter = 25,
    kShItemLines = 26,
    kShItemScale = 31,
    kShItemRefMode = 61,
    kShItemCoord = 158,
    // The two lock items have no entry in the bar tables: they stand for the X and Y parts of the
    // coordinate field, whose value and lock word are exchanged under kShItemCoord.
    kShItemLockX = 159,
    kShItemLockY = 160,
    kShItemAngle = 174
};
// Both locks travel in one word, so X and Y locked together give 0x11.
constexpr WORD kShLockXBit = 0x01, kShLockYBit = 0x10;
constexpr int kShChange = 1, kShEnter = 5;

const CKOpMakerRegistration kRegSetVtSh("CKOpSetVtSh", [](const std::vector<int>&) -> CKOperate* {
    return new CKOpSetVtSh;
});

// The order is the reference mode itself: index 0 lower left, 1 upper left, 2 centre, 3 lower
// right, 4 upper right. shPaperOffset relies on these numbers, and so do command values 160 to
// 164.
const char16_t* const kShRefModeTexts[] = {u"左下", u"左上", u"中心", u"右下", u"右上"};
const CKRBarBmpList kShRefModeList{5, nullptr, kShRefModeTexts};

#define TVAN_SHEET_HEAD                                                                                                \
    {RBC_LABEL, 0, 0, 0, rbText(u"倍率:"), nullptr}, {kShItemScale, 44, RBF_TABSTOP, 0, {}, nullptr},                   \
        {RBC_SPACER, 4, 0, 0, {}, nullptr}, {RBC_LABEL, 0, 0, 0, rbText(u"回転角:"), nullptr},                       \
        {kShItemAngle, 44, RBF_TABSTOP, 0, {}, nullptr}, {116, 4, 0, 0, {}, nullptr},                                   \
        {RBC_SPACER, 4, 0, 0, {}, nullptr}, {kShItemRefMode, 0, 0, 0, rbList(&kShRefModeList), u"基準点"},               \
        {RBC_SPACER, 4, 0, 0, {}, nullptr}, {kShItemOuter, 48, 0, 0, rbText(u"外枠基準"), nullptr},                     \
        {RBC_SPACER, 4, 0, 0, {}, nullptr}, {kShItemLines, 52, 0, 0, rbText(u"仮想線描画"), nullptr},                   \
        {RBC_SPACER, 4, 0, 0, {}, nullptr}
#define TVAN_SHEET_TAIL {kShItemPrinter, 54, 0, 0, rbText(u"ﾌﾟﾘﾝﾀｰ設定..."), nullptr}, {0, 0, 0, 0, {}, nullptr}
// Placing takes its point from the input, so its bar has neither the reference button nor the
// coordinate field; the other commands use the longer bar.
const CKRBarItemDef kShPlaceBar[] = {TVAN_SHEET_HEAD, TVAN_SHEET_TAIL};
const CKRBarItemDef kShEditBar[] = {TVAN_SHEET_HEAD,
                                  {kShItemEditRef, 54, 0, 0, rbText(u"基準点:"), nullptr},
                                  {kShItemCoord, 88, RBF_LOCK0 | RBF_TABSTOP, 0, {}, nullptr},
                                  {RBC_SPACER, 4, 0, 0, {}, nullptr},
                                  TVAN_SHEET_TAIL};
#undef TVAN_SHEET_HEAD
#undef TVAN_SHEET_TAIL

// The unrotated offset of the paper's lower left corner from the reference point.
tagDVT2D shPaperOffset(const CKPrnSheetGeom& g, BOOL outer, int mode) {
    // The size of the printable area: the paper less its margins and less one dot on either side.
    // A width of 210 with margins 10 and 20 and a dot of 0.5 gives 179.
    const double pw = g.w - g.l - g.r - 2.0 * g.dx, ph = g.h - g.b - g.t - 2.0 * g.dy;
    // The centre is that of the printable area whether or not the outer frame is chosen. With
    // width 210, margins 10 and 20 and no dot size the offset is -90 - 10 = -100, not the -105 of
    // the paper's own centre.
    if (mode == 2) return {-pw / 2.0 - g.l - g.dx, -ph / 2.0 - g.b - g.dy};
    tagDVT2D o{0.0, 0.0};
    double fw = g.w, fh = g.h;
    if (!outer) {
        // The printable area's corner lies on the point.
        o = {-g.l - g.dx, -g.b - g.dy};
        fw = pw;
        fh = ph;
    }
    // Upper modes pull the sheet down by the frame height and right-hand modes pull it left by the
    // frame width, so mode 4 does both. For the outer frame of a 210 by 297 sheet it gives (-210,
    // -297).
    if (mode == 1 || mode == 4) o.y -= fh;
    if (mode == 3 || mode == 4) o.x -= fw;
    return o;
}

// The corner order matters to the callers: index 0 is the lower left corner that becomes the
// origin, the first four points are enough for a region, and the fifth repeats the first to close
// a polyline.
void shClosedBox(tagDVT2D* out, double x0, double y0, double x1, double y1) {
    out[0] = {x0, y0};
    out[1] = {x0, y1};
    out[2] = {x1, y1};
    out[3] = {x1, y0};
    out[4] = {x0, y0};
}

} // namespace

// A mode outside 0 to 4, for example -1, falls back to 0, the lower left corner.
int ckPrnSheetRefMode(int mode) { return mode >= 0 && mode <= 4 ? mode : 0; }

void ckPrnSheetOutlines(const CKPrnSheetGeom& g, const tagDVT2D& p, double a, BOOL outer, int mode,
                        CKPrnSheetOutline& out) {
    mode = ckPrnSheetRefMode(mode);
    const tagDVT2D o = shPaperOffset(g, outer, mode);
    const double x0 = p.x + o.x, y0 = p.y + o.y;
    shClosedBox(out.paper, x0, y0, x0 + g.w, y0 + g.h);
    // The printable area lies one dot inside its margins.
    shClosedBox(out.printable, x0 + g.l + g.dx, y0 + g.b + g.dy, x0 + g.w - g.r - g.dx, y0 + g.h - g.t - g.dy);
    const double s = std::sin(a), c = std::cos(a);
    // Both boxes are built upright and then turned about the reference point, which therefore
    // stays where it is at any angle.
    _kRotateVt2Ds(5, out.paper, &p, s, c);
    _kRotateVt2Ds(5, out.printable, &p, s, c);
    // The origin is the lower left corner in every mode, taken from the paper or the printable
    // area. ckInitialize depends on this when it converts the stored point from mode 0.
    out.origin = outer ? out.paper[0] : out.printable[0];
}

// Finds the point that, under the new frame kind and mode, leaves the sheet exactly where it is.
// The difference of the two offsets is added to p and turned about p with the sheet. At angle 0,
// going from mode 0 to 4 on the outer frame of a 210 by 297 sheet moves (10, 20) to (220, 317).
tagDVT2D ckPrnSheetConvertRef(const CKPrnSheetGeom& g, const tagDVT2D& p, double a, BOOL outer, int mode,
                              BOOL newOuter, int newMode) {
    const tagDVT2D from = shPaperOffset(g, outer, ckPrnSheetRefMode(mode));
    const tagDVT2D to = shPaperOffset(g, newOuter, ckPrnSheetRefMode(newMode));
    tagDVT2D q{p.x + from.x - to.x, p.y + from.y - to.y};
    tagDVT2D out = q;
    _kRotateVt2D(q, &out, p, std::sin(a), std::cos(a));
    return out;
}

// ---- the command ----

bool CKOpSetVtSh::ckSheetGeom(double scale, CKPrnSheetGeom& g) const {
    if (!m_pBase) return false;
    tagDVT2D size{0.0, 0.0};
    CKDReg2D m(0.0, 0.0, 0.0, 0.0);
    if (!m_pBase->ckGetPrnSheetSize(scale, size, 0, &m)) return false;
    g.w = size.x;
    g.h = size.y;
    // The region holds four margin widths here, not coordinates: left and bottom in vmin, right
    // and top in vmax.
    g.l = m.vmin.x;
    g.b = m.vmin.y;
    g.r = m.vmax.x;
    g.t = m.vmax.y;
    const double px = m_pBase->kGetPrintPixX(), py = m_pBase->kGetPrintPixY();
    // The size of one printer dot in drawing units: at scale 100 and 600 dots per inch, 100 * 25.4
    // / 600 is about 4.23. An unknown resolution gives 0 and avoids the division.
    g.dx = px > 0.0 ? scale * 25.4 / px : 0.0;
    g.dy = py > 0.0 ? scale * 25.4 / py : 0.0;
    return true;
}

// Fails without a printer or a sheet size and then leaves out untouched, so callers must test the
// result before they use the outlines.
bool CKOpSetVtSh::ckOutlinesAt(const tagDVT2D& p, CKPrnSheetOutline& out) const {
    CKPrnSheetGeom g;
    if (m_bNoPrinter || !ckSheetGeom(m_dScale, g)) return false;
    ckPrnSheetOutlines(g, p, m_dAngle, m_bOuterRef, m_nRefMode, out);
    return true;
}

BOOL CKOpSetVtSh::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                               unsigned autoFlags) {
    if (!CKOperate::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags)) return 0;
    tagDVT2D stored{0.0, 0.0};
    if (cmdId == kPlaceCmd) {
        base->ckGetCZlEnv()->ckGetPScale(&m_dScale, nullptr);
        if (m_pvtPoint) m_pvtPoint[0] = m_vtInput;
        stored = m_vtInput;
        m_dAngle = 0.0;
    } else {
        base->ckGetPrintScale(&m_dScale);
        base->ckGetPrintAngle(&m_dAngle);
        base->ckGetPrintOrgVt(&stored);
        int outer = 0;
        base->ckGetPrintBaseType(&outer);
        m_bOuterRef = outer ? 1 : 0;
        m_vtRefOrg = m_vtInput = stored;
    }
    // Written as a negated range test so that a NaN, which fails both comparisons, is also
    // replaced by 1.
    if (!(m_dScale >= kShScaleMin && m_dScale <= kShScaleMax)) m_dScale = 1.0;
    // The bar shows rounded degrees, with at most nine decimals, while m_dAngle keeps the
    // unrounded radians until the angle is changed.
    m_dAngleDeg = kiRound(m_dAngle * kShDegPerRad, std::min(CKUi::sm_nDecA, 9));
    const bool own = !ckIsOtherDoc();
    if (own) doc->ckOnChxPrintLayout(1);
    m_lnWork.ckLoadDefAttr(base, 1);
    m_nRefMode = ckPrnSheetRefMode(base->kGetPrnShBase());
    CKPrnSheetGeom g;
    if (ckSheetGeom(m_dScale, g))
        m_vtRef = ckPrnSheetConvertRef(g, stored, m_dAngle, m_bOuterRef, 0, m_bOuterRef, m_nRefMode);
    else
        m_vtRef = stored;
    tagDVT2D paper{0.0, 0.0};
    if (!_kGetPrintPaperSize(paper, nullptr)) {
        // The flag must be set before ckReset, which would otherwise go on to the paper display.
        // The result is still 1, although the command has already been reset.
        m_bNoPrinter = 1;
        if (own) _ZilMessageBox(kShMsgNoPrinter, MB_OK | MB_ICONEXCLAMATION);
        ckReset(0);
        return 1;
    }
    base->ckGetCZlEnv()->kSetEnvPrnSheetDisp(1);
    doc->ckDrawPaperAllView(1);
    return 1;
}

BOOL CKOpSetVtSh::ckRestart(int flag) {
    // When the base does not display the sheet permanently, the command draws the paper itself
    // here and takes it away again in ckReset.
    if (m_pBase && m_pDoc && !m_bNoPrinter && !m_pBase->ckIsPrnSheetEnableDisp()) m_pDoc->ckDrawPaperAllView(0);
    return CKOperate::ckRestart(flag);
}

BOOL CKOpSetVtSh::ckReset(BOOL restart) {
    if (m_pBase && m_pDoc && !m_bNoPrinter && !m_pBase->ckIsPrnSheetEnableDisp()) m_pDoc->ckClearPaperAllView(0);
    return CKOperate::ckReset(restart);
}

UINT CKOpSetVtSh::ckGetCmdNameID() {
    switch (m_nCmdID) {
    case kEditCmd: return 10077;
    case kMoveCmd: return 10078;
    default: return 10073;
    }
}

UINT CKOpSetVtSh::ckGetStepMessageID() {
    switch (m_nCmdID) {
    case kPlaceCmd: return 10701;
    case kEditCmd: return m_bEditRef ? 10701 : 10847;
    case kMoveCmd: return m_nPoint == 0 ? 10740 : 0;
    default: return 0;
    }
}

void CKOpSetVtSh::ckOnDefChange(int arg) {
    (void)arg;
    if (m_pBase) m_lnWork.ckLoadDefAttr(m_pBase, 1);
    ckRefreshPropSheet(1, 0);
}

// Puts the locked axes back on the settled reference point, and only while that point is being
// picked. With m_vtRef at (10, 20) and Y locked, an input of (35, 48) becomes (35, 20).
void CKOpSetVtSh::ckApplyLocks(tagDVT2D& p) const {
    if (!m_bEditRef) return;
    if (m_bLockX) p.x = m_vtRef.x;
    if (m_bLockY) p.y = m_vtRef.y;
}

void CKOpSetVtSh::ckOnMovePoint(UINT flags) {
    if (m_bEditRef) {
        ckApplyLocks(m_vtInput);
        ckExPoint(this, 0, kShItemCoord, m_vtInput);
    }
    CKOperate::ckOnMovePoint(flags);
}

void CKOpSetVtSh::ckOnDrawOpe(CKDC& dc) {
    if (m_nCmdID != kPlaceCmd && ckIsOtherDoc()) return;
    // Outside picking the pointer must not drag the sheet, so the input is put back on the settled
    // point before the outline is drawn.
    if (m_nCmdID == kEditCmd && !m_bEditRef) m_vtInput = m_vtRef;
    CKPrnSheetOutline o;
    if (!ckOutlinesAt(m_vtInput, o)) return;
    CPen* pen = CKDC::sm_ckUI.m_pcPenOpe.get();
    if (!pen) pen = CDC::stockPen(BLACK_PEN);
    dc.kDrawOpPolyLine(5, o.paper, R2_COPYPEN, pen);
    dc.kDrawOpPolyLine(5, o.printable, R2_COPYPEN, pen);
}

BOOL CKOpSetVtSh::ckGetOpeReg2D(CKDReg2D& region) {
    // The locks are applied here too, so the region matches the outline that is drawn. The paper
    // alone is measured because the printable area lies within it.
    ckApplyLocks(m_vtInput);
    CKPrnSheetOutline o;
    if (!ckOutlinesAt(m_vtInput, o)) return 0;
    region.kPreReg();
    region.kExpand(4, o.paper);
    return 1;
}

// Ends the picking of the reference point and shows the sheet at m_vtRef. ckOnStep stores the
// picked point there first and so keeps it; ckBackStep does not, so the pointer's position is
// dropped.
void CKOpSetVtSh::ckEndEditRef() {
    if (m_nPoint > 0) ckRepaint([this] { m_vtInput = m_vtRef; });
    m_nPoint = 0;
    m_bEditRef = 0;
}

int CKOpSetVtSh::ckOnStep() {
    if (!ckIsReady()) return 0;
    if (ckIsOtherDoc() && m_nCmdID != kPlaceCmd) return 0;
    if (m_nCmdID == kEditCmd) {
        if (m_bEditRef) {
            ckApplyLocks(m_vtInput);
            m_vtRef = m_vtInput;
            ckEndEditRef();
            ckSetCurPoint(m_vtInput);
            ckExPoint(this, 0, kShItemCoord, m_vtRef);
        }
        // In the edit command any step counts as complete: a point being picked is taken over
        // above, and the sheet is then written in the same call.
        m_nPoint = 2;
        ckRefreshPropSheet(0, 1);
    }
    if (m_nCmdID == kPlaceCmd) m_vtRef = m_vtInput;
    if (m_nPoint != 2 && m_nCmdID != kPlaceCmd) return -1;
    // Without a printer nothing is placed or written.
    if (m_bNoPrinter) return -1;

    if (m_nCmdID != kEditCmd) ckSetCurPoint(m_vtInput);
    // The old paper is cleared and its corners are collected while the base still holds the old
    // scale, origin and angle; after the setters below they could no longer be obtained.
    m_pDoc->ckClearPaperAllView(0);
    const double px = m_pBase->kGetPrintPixX(), py = m_pBase->kGetPrintPixY();
    double dx = 0.0, dy = 0.0;
    if (px != 0.0 && py != 0.0) {
        dx = m_dScale * 25.4 / px;
        dy = m_dScale * 25.4 / py;
    }
    tagDVT2D oldSheet[4];
    CKDReg2D redraw;
    redraw.kPreReg();
    if (m_pBase->ckGetPrnSheetRect(oldSheet, nullptr, 1, dx, dy)) redraw.kExpand(4, oldSheet);

    CKPrnSheetOutline o;
    const bool have = ckOutlinesAt(m_vtRef, o);
    if (have && m_bDrawLines) {
        CZlEntGrp* grp = ckThisEntGrp();
        if (grp) {
            // The four edges are added between one begin and end, so they form a single command.
            // Each is a copy of the work line, which is free for the next edge; the last one runs
            // from point 3 to the repeated point 4.
            m_pBase->ckOnCmdBegin(1, 0, nullptr);
            for (int i = 0; i < 4; ++i) {
                m_lnWork.vs() = o.printable[i];
                m_lnWork.ve() = o.printable[i + 1];
                grp->ckInc(static_cast<CZlEnt*>(m_lnWork.ckDup(grp)), 1, 0, nullptr);
            }
            m_pBase->ckOnCmdEnd(1, nullptr);
        }
    }
    // Without outlines the stored origin stays as it is.
    if (have) m_pBase->ckSetPrintOrgVt(&o.origin);
    m_pBase->ckSetPrintScale(&m_dScale);
    m_pBase->ckSetPrintAngle(&m_dAngle);
    const int outer = m_bOuterRef ? 1 : 0;
    m_pBase->ckSetPrintBaseType(&outer);
    m_pBase->kSetPrnShBase(ckPrnSheetRefMode(m_nRefMode));
    ckSetModifiedFlag(1);
    if (have) redraw.kExpand(4, o.paper);
    CZilDoc* doc = m_pDoc;
    // The region covers the old and the new paper. If neither could be measured it is still
    // inverted, and everything is repainted instead.
    if (redraw.vmax.x >= redraw.vmin.x)
        doc->UpdateAllViews(nullptr, ZLHINT_REGION, &redraw);
    else
        doc->UpdateAllViews(nullptr, ZLHINT_ALL, nullptr);
    doc->ckSetPaperInfo(1);
    return -1;
}

int CKOpSetVtSh::ckBackStep(int n) {
    // While the reference point is being picked, stepping back cancels only the picking and the
    // command goes on, whatever n is.
    if (m_nCmdID == kEditCmd && m_bEditRef) {
        ckEndEditRef();
        return m_nPoint;
    }
    if (CKOperate::ckBackStep(n) < 0) return -1;
    return m_nPoint;
}

// ---- remembered values and option strings ----

void CKOpSetVtSh::ckSetOptionString(const QString& text, int keepEnv, int refresh) {
    CKOperate::ckSetOptionString(text, keepEnv, refresh);
    // ckOnCmdParam exchanges the angle in degrees only, so the radians used by the geometry are
    // derived again here.
    m_dAngle = m_dAngleDeg * kShRadPerDeg;
}

int CKOpSetVtSh::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    const BOOL outer = m_bOuterRef;
    const int mode = m_nRefMode;
    // The flags pass through plain integers and come back as 0 or 1, because the setters compare
    // them with normalised values.
    int o = m_bOuterRef, d = m_bDrawLines;
    pack->ckExchangeInt(0, o, 0, 0, 0);
    pack->ckExchangeInt(1, d, 0, 0, 0);
    // A stored mode outside 0-4 loads as 0.
    pack->ckExchangeIndex(2, m_nRefMode, 5, 0);
    pack->ckExchangeDouble(3, m_dScale, kShScaleMin, kShScaleMax, 1.0);
    pack->ckExchangeDouble(4, m_dAngleDeg, -360.0, 360.0, 0.0);
    pack->ckExchangeInt(5, m_nCoordMode, 0, 2, 0);
    m_bOuterRef = o ? 1 : 0;
    m_bDrawLines = d ? 1 : 0;
    if (pack->ckIsLoad() && (outer != m_bOuterRef || mode != m_nRefMode)) ckEraseRubber();
    return 1;
}

void CKOpSetVtSh::ckSetCmdValue(int index, double value, int mode) {
    switch (index) {
    case 101: {
        // Commands 101 and 102 toggle and ignore value. The new state is sent to the bar first
        // (second argument 0); the bar handlers pass 1 to read from it.
        BOOL on = !m_bOuterRef;
        ckExCheck(this, 0, kShItemOuter, on);
        ckSetOuterRef(on);
        return;
    }
    case 102: {
        BOOL on = !m_bDrawLines;
        ckExCheck(this, 0, kShItemLines, on);
        m_bDrawLines = on;
        return;
    }
    case 103: OnBarPrinter(); return;
    case 104:
        OnBarEditRef();
        if (m_bEditRef) ckSetFocusCtrl(kShItemCoord, 1);
        return;
    default: break;
    }
    // Values 160 to 164 select modes 0 to 4, so 163 is the lower right corner. They are command
    // values, not bar items, where 160 is the Y lock.
    if (index >= 160 && index <= 164) {
        int m = index - 160;
        ckExComboIndex(this, 0, kShItemRefMode, m);
        ckSetRefMode(index - 160);
        return;
    }
    CKOperate::ckSetCmdValue(index, value, mode);
}

void CKOpSetVtSh::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (!cmdUI) return;
    switch (index) {
    case 101: cmdUI->SetCheck(m_bOuterRef ? 1 : 0); return;
    case 102: cmdUI->SetCheck(m_bDrawLines ? 1 : 0); return;
    case 103: cmdUI->Enable(1); return;
    case 104: cmdUI->SetCheck(m_bEditRef ? 1 : 0); return;
    default: break;
    }
    if (index >= 160 && index <= 164) {
        cmdUI->SetCheck(m_nRefMode == index - 160 ? 1 : 0);
        return;
    }
    CKOperate::ckUpdateCmdUI(index, cmdUI);
}

// ---- the option bar ----

const CKRBarItemDef* CKOpSetVtSh::ckGetRBarDef() { return m_nCmdID == kPlaceCmd ? kShPlaceBar : kShEditBar; }

void CKOpSetVtSh::ckDoRBarExchange(CKRBarExchange* ex) {
    ckSetCtrlRange(kShItemScale, kShScaleMin, kShScaleMax);
    ckDDXDouble(ex, kShItemScale, m_dScale);
    ckDDXAngle(ex, kShItemAngle, m_dAngleDeg, 0x2000);
    ckDDXComboIndex(ex, kShItemRefMode, m_nRefMode);
    // The list may hand back an index outside the modes, so it is brought into range before any
    // geometry uses it.
    m_nRefMode = ckPrnSheetRefMode(m_nRefMode);
    ckDDXCheck(ex, kShItemOuter, m_bOuterRef);
    ckDDXCheck(ex, kShItemLines, m_bDrawLines);
    ckDDXComboIndex(ex, kShItemCoord, m_nCoordMode);
    if (m_nCmdID != kPlaceCmd) {
        ckDDXPoint(ex, kShItemCoord, m_vtRef, 0x1000);
        WORD lock = WORD((m_bLockX ? kShLockXBit : 0) | (m_bLockY ? kShLockYBit : 0));
        // A field without lock states keeps the command's locks.
        auto* xy = dynamic_cast<CorEditXY*>(ckGetCtrlWnd(kShItemCoord));
        const bool lockable = xy && xy->GetLockMode() > 0;
        ckDDXCheckW(ex, kShItemCoord, lock, lockable ? 0 : RBX_WRITEONLY);
        if (ex->m_nDirection == 1 && lockable) {
            m_bLockX = (lock & kShLockXBit) ? 1 : 0;
            m_bLockY = (lock & kShLockYBit) ? 1 : 0;
        }
    }
}

// The order is essential: the old outline is redrawn away with the old values, then change sets
// the new ones, and only then are the regions collected. Members that affect the outline must be
// changed inside change, not before the call.
template <class F>
void CKOpSetVtSh::ckRepaint(F change) {
    ckRedrawOpe(0);
    change();
    _CZlHintRegs regs;
    ckAddOpeRegs(regs, 0);
    ckUpdateOpeDraw(&regs);
}

void CKOpSetVtSh::OnBarScale() {
    double v = m_dScale;
    if (!ckExDouble(this, 1, kShItemScale, v) || v == m_dScale) return;
    // The reference point stays fixed, so the sheet grows or shrinks about it.
    ckRepaint([&] { m_dScale = v; });
}

void CKOpSetVtSh::OnBarAngle() {
    double v = m_dAngleDeg;
    if (!ckExAngle(this, 1, kShItemAngle, v) || v == m_dAngleDeg) return;
    ckRepaint([&] {
        m_dAngleDeg = v;
        m_dAngle = v * kShRadPerDeg;
    });
}

void CKOpSetVtSh::ckSetRefMode(int mode) {
    mode = ckPrnSheetRefMode(mode);
    if (mode == m_nRefMode) return;
    ckRepaint([&] {
        CKPrnSheetGeom g;
        if (ckSheetGeom(m_dScale, g))
            m_vtRef = ckPrnSheetConvertRef(g, m_vtRef, m_dAngle, m_bOuterRef, m_nRefMode, m_bOuterRef, mode);
        // Assigned last because the conversion above needs the old mode. Without a sheet size the
        // point stays and only the mode changes.
        m_nRefMode = mode;
    });
}

// Switches between paper and printable area without moving the sheet, by converting m_vtRef. In
// centre mode both kinds have the same offset, so the point itself does not change.
void CKOpSetVtSh::ckSetOuterRef(BOOL outer) {
    outer = outer ? 1 : 0;
    if (outer == m_bOuterRef) return;
    ckRepaint([&] {
        CKPrnSheetGeom g;
        if (ckSheetGeom(m_dScale, g))
            m_vtRef = ckPrnSheetConvertRef(g, m_vtRef, m_dAngle, m_bOuterRef, m_nRefMode, outer, m_nRefMode);
        m_bOuterRef = outer;
    });
}

void CKOpSetVtSh::OnBarRefMode() {
    int index = m_nRefMode;
    if (!ckExComboIndex(this, 1, kShItemRefMode, index)) return;
    ckSetRefMode(index);
}

void CKOpSetVtSh::OnBarOuterRef() {
    BOOL on = m_bOuterRef;
    if (!ckExCheck(this, 1, kShItemOuter, on)) return;
    ckSetOuterRef(on);
}

void CKOpSetVtSh::OnBarDrawLines() {
    BOOL on = m_bDrawLines;
    // No repaint is needed: the flag matters only in ckOnStep, where the lines are added.
    if (ckExCheck(this, 1, kShItemLines, on)) m_bDrawLines = on ? 1 : 0;
}

void CKOpSetVtSh::OnBarCoordMode() {
    int mode = m_nCoordMode;
    if (ckExComboIndex(this, 1, kShItemCoord, mode) && mode >= 0 && mode <= 2) m_nCoordMode = mode;
    // The point is sent to the field again so that it is shown in the mode now in force.
    ckExPoint(this, 0, kShItemCoord, m_vtRef);
}

// Takes over one typed coordinate (axis 0 is X, otherwise Y) and locks it. With m_vtRef at (10,
// 20), typing 15 for X gives (15, 20). The field is read before ckUpdateRBar, which refreshes the
// bar from the members.
void CKOpSetVtSh::OnBarLockValue(int axis) {
    ckRedrawOpe(0);
    tagDVT2D p = m_vtRef;
    if (ckExPoint(this, 1, kShItemCoord, p)) {
        if (axis == 0) m_vtRef.x = p.x;
        else m_vtRef.y = p.y;
    }
    (axis == 0 ? m_bLockX : m_bLockY) = 1;
    ckUpdateRBar(0, 0);
    m_vtInput = m_vtRef;
    _CZlHintRegs regs;
    ckAddOpeRegs(regs, 0);
    ckUpdateOpeDraw(&regs);
    // With both axes locked nothing is left to pick, so picking ends.
    if (m_bEditRef && (axis == 0 ? m_bLockY : m_bLockX)) ckEndEditRef();
}

void CKOpSetVtSh::OnBarLockClick(int axis) {
    WORD lock = WORD((m_bLockX ? kShLockXBit : 0) | (m_bLockY ? kShLockYBit : 0));
    if (!ckExCheckW(this, 1, kShItemCoord, lock)) return;
    const bool locked = (lock & (axis == 0 ? kShLockXBit : kShLockYBit)) != 0;
    if (locked) {
        OnBarLockValue(axis);
        return;
    }
    // Unlocking during picking goes on from the current input; otherwise the coordinate returns to
    // the value in m_vtRefOrg.
    ckRepaint([&] {
        (axis == 0 ? m_bLockX : m_bLockY) = 0;
        ckUpdateRBar(0, 0);
        double& ref = axis == 0 ? m_vtRef.x : m_vtRef.y;
        double& in = axis == 0 ? m_vtInput.x : m_vtInput.y;
        const double org = axis == 0 ? m_vtRefOrg.x : m_vtRefOrg.y;
        if (m_bEditRef) {
            ref = in;
        } else {
            in = org;
            ref = org;
        }
    });
}

void CKOpSetVtSh::OnBarEditRef() {
    // From here the sheet follows the pointer until ckOnStep takes the point or ckBackStep drops
    // it.
    m_bEditRef = 1;
    m_nPoint = 1;
    m_bLockX = 0;
    ckUpdateRBar(0, 0);
}

void CKOpSetVtSh::OnBarPrinter() {
    if (CZilApp* app = ckGetZilApp()) app->OnFilePrintSetup();
    if (!m_pDoc) return;
    m_pDoc->ckOnChxPrintLayout(1);
    CKPrnSheetOutline o;
    // The geometry is not cached, so the outline computed here already has the paper size and
    // margins the base reports after the dialog.
    if (ckOutlinesAt(m_vtInput, o)) {
        CKDReg2D reg;
        reg.kPreReg();
        reg.kExpand(4, o.paper);
        m_pDoc->UpdateAllViews(nullptr, ZLHINT_REGION, &reg);
    }
}

void CKOpSetVtSh::ckBuildMsgMap(CKOpMsgMap& map) {
    // The lock items are mapped twice: Enter takes the typed value and locks it, while a click
    // toggles the lock.
    map.On(kShItemScale, kShEnter, [this](UINT) { OnBarScale(); })
        .On(kShItemAngle, kShChange, [this](UINT) { OnBarAngle(); })
        .On(kShItemRefMode, kShChange, [this](UINT) { OnBarRefMode(); })
        .On(kShItemOuter, CN_COMMAND, [this](UINT) { OnBarOuterRef(); })
        .On(kShItemLines, CN_COMMAND, [this](UINT) { OnBarDrawLines(); })
        .On(kShItemCoord, kShChange, [this](UINT) { OnBarCoordMode(); })
        .On(kShItemLockX, kShEnter, [this](UINT) { OnBarLockValue(0); })
        .On(kShItemLockY, kShEnter, [this](UINT) { OnBarLockValue(1); })
        .On(kShItemLockX, CN_COMMAND, [this](UINT) { OnBarLockClick(0); })
        .On(kShItemLockY, CN_COMMAND, [this](UINT) { OnBarLockClick(1); })
        .On(kShItemEditRef, CN_COMMAND, [this](UINT) { OnBarEditRef(); })
        .On(kShItemPrinter, CN_COMMAND, [this](UINT) { OnBarPrinter(); });
    CKOperate::ckBuildMsgMap(map);
}
