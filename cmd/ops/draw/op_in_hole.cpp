/*
 * Keeps one work symbol, m_hole, that serves as preview, attribute holder and pattern for the
 * placed entities. The typed radius, angle and overhang live in separate members, and
 * ckGetPreviewEnt writes them into m_hole each time the symbol is needed for drawing, measuring or
 * placing. Input from the option bar goes through ckSetHoleValues, which repaints the preview,
 * while ckOnStep puts a duplicate into the entity group and restarts for the next point. Colours
 * and pens are kept in m_hole itself, so they have to be saved when the drawing's defaults are
 * loaded over it.
 */
#include "cmd/ops/draw/op_in_hole.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/core/hints.h"
#include "db/draw/kdc.h"
#include "db/geom/reg2d.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/profile_init.h"
#include "ui/settings/profile_work_memo.h"

#include <QFileInfo>

namespace {

// Angles are held in degrees in m_dAngle and in radians in the entity; this factor is applied on
// the way to the entity, so 90 becomes about 1.5708.
constexpr double kHoleRadPerDeg = 0.017453292519943295;
constexpr int kHoleSel = 1;

enum HoleBarItem : int {
    kHoleItemStyle = 51,
    kHoleItemColor2 = 103,
    kHoleItemPen2 = 108,
    kHoleItemDiameter = 166,
    kHoleItemOverhang = 168,
    kHoleItemAngle = 174
};

// The table is returned without a length, so the row with id 0 must remain the last one.
const CKRBarItemDef kHoleBar[] = {{91, 20, 0, 0, {}, nullptr},
                                  {99, 35, 0, 0, {}, nullptr},
                                  {98, 54, 0, 0, {}, nullptr},
                                  {97, 20, 0, 0, {}, nullptr},
                                  {135, 30, 0, 0, {}, nullptr},
                                  {3, 8, 0, 0, {}, nullptr},
                                  {51, 0, 0, 0, rbBitmap(9133), u"スタイル読込"},
                                  {1, 8, 0, 0, {}, nullptr},
                                  {4, 0, 0, 0, rbText(u"中心線:"), nullptr},
                                  {103, 20, 0, 0, {}, nullptr},
                                  {108, 35, 0, 0, {}, nullptr},
                                  {1, 8, 0, 0, {}, nullptr},
                                  {4, 0, 0, 0, rbText(u"直径:"), nullptr},
                                  {166, 44, 0x108, 0, {}, nullptr},
                                  {111, 0, 0, 0, {}, nullptr},
                                  {1, 8, 0, 0, {}, nullptr},
                                  {4, 0, 0, 0, rbText(u"角度:"), nullptr},
                                  {174, 44, 0x108, 0, {}, nullptr},
                                  {116, 0, 0, 0, {}, nullptr},
                                  {1, 8, 0, 0, {}, nullptr},
                                  {4, 0, 0, 0, rbText(u"はみ出し:"), nullptr},
                                  {168, 44, 0x108, 0, {}, nullptr},
                                  {112, 0, 0, 0, {}, nullptr},
                                  {1, 8, 0, 0, {}, nullptr},
                                  {0, 0, 0, 0, {}, nullptr}};

const CKOpMakerRegistration kRegInHole("CKOpInHole", [](const std::vector<int>&) -> CKOperate* { return new CKOpInHole(); });

} // namespace

CKOpInHole::CKOpInHole() { ckSetOverlayMode(1); }

CKOpInHole::~CKOpInHole() = default;

// The caller's pointMax is ignored and the base class always gets 5.
BOOL CKOpInHole::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                              unsigned autoFlags) {
    (void)pointMax;
    if (!CKOperate::ckInitialize(doc, srcDoc, base, cmdId, 5, autoFlags)) return 0;
    // Loaded before the radius and angle are set, since the load may overwrite the fields of
    // m_hole. The overhang goes the other way: the default's value becomes the command's.
    m_hole.ckLoadDefAttr(base, 0xffff);
    m_hole.r = m_dRadius;
    m_hole.m_dAngle = m_dAngle * kHoleRadPerDeg;
    m_dOverhang = m_hole.m_dExtLen;
    return 1;
}

BOOL CKOpInHole::ckRestart(int flag) {
    m_nPoint = 0;
    return CKOperate::ckRestart(flag);
}

_CZlEntAttr* CKOpInHole::ckGetEntAttr(int kind) {
    (void)kind;
    return &m_hole;
}

// Loads the drawing's defaults over m_hole. With flag 0 the centre lines' colour and pen are put
// back and m_dOverhang stays as typed; with another flag all three follow the defaults.
void CKOpInHole::ckOnDefChange(int flag) {
    if (m_pBase) {
        const MCOLOR colour2 = m_hole.mColor2();
        const BYTE pen2 = m_hole.m_byPen2;
        m_hole.ckLoadDefAttr(m_pBase, 0xffff);
        if (flag) {
            m_dOverhang = m_hole.m_dExtLen;
        } else {
            m_hole.mColor2() = colour2;
            m_hole.m_byPen2 = pen2;
        }
    }
    ckRefreshPropSheet(1, 0);
}

// Brings m_hole up to date with the input point and the typed values and returns it. The result is
// the command's own object, so a caller that wants to keep it has to duplicate it, as ckOnStep
// does.
CZlHole* CKOpInHole::ckGetPreviewEnt() {
    if (m_dRadius < 1e-6) return nullptr;
    m_hole.r = m_dRadius;
    m_hole.vc = m_vtInput;
    m_hole.m_dAngle = m_dAngle * kHoleRadPerDeg;
    m_hole.m_dExtLen = m_dOverhang;
    CKDReg2D reg;
    reg.kPreReg();
    m_hole.ckCalReg2D(&reg, ckThisEntGrp());
    return &m_hole;
}

// Places a duplicate of the work symbol at the input point. Without a group, or with too small a
// radius, nothing is added, but the base class step still runs.
int CKOpInHole::ckOnStep() {
    if (m_pvtPoint) m_pvtPoint[0] = m_vtInput;
    CZlEntGrp* grp = ckThisEntGrp();
    if (CZlHole* hole = grp ? ckGetPreviewEnt() : nullptr) {
        // Taken before the insertion because it is the index of the first new entity: with 12
        // entities before and 13 after, the redraw hint covers 12 to 12.
        const int count = grp->ckGetEntCn();
        auto* copy = static_cast<CZlEnt*>(hole->ckDup(nullptr));
        if (grp->ckCmdInc(copy, 0, 0)) {
            ckSetModifiedFlag(1);
            ckUpdateViewsHint16(count, grp->ckGetEntCn() - 1, 0);
            ckRedrawOpe(0);
            ckSetCurPoint(m_vtInput);
            ckRefreshPropSheet(1, 0);
            // Sets the step count back to 0, so the next click places another symbol with the same
            // values.
            ckRestart(1);
        }
    }
    return CKOperate::ckOnStep();
}

void CKOpInHole::ckOnMovePoint(UINT flags) {
    if (m_pvtPoint) m_pvtPoint[0] = m_vtInput;
    m_hole.vc = m_vtInput;
    CKOperate::ckOnMovePoint(flags);
}

void CKOpInHole::ckOnDrawOpe(CKDC& dc) {
    if (CZlHole* hole = ckGetPreviewEnt()) hole->czDraw(dc);
}

BOOL CKOpInHole::ckGetOpeReg2D(CKDReg2D& region) {
    CZlHole* hole = ckGetPreviewEnt();
    if (!hole) return 0;
    region.kPreReg();
    hole->ckGetReg2D(&region);
    return 1;
}

// Repaints both where the preview was and where it will be. The first ckAddOpeRegs therefore has
// to run before the members change, and the second after them.
void CKOpInHole::ckSetHoleValues(double radius, double angle, double overhang) {
    if (radius <= 1e-6) return;
    _CZlHintRegs regs;
    ckAddOpeRegs(regs, 0);
    m_dRadius = radius;
    m_dAngle = angle;
    m_dOverhang = overhang;
    // Called for its side effect: it copies the new values into m_hole.
    ckGetPreviewEnt();
    ckAddOpeRegs(regs, 0);
    ckUpdateOpeDraw(&regs);
}

// ---- the option bar ----

const CKRBarItemDef* CKOpInHole::ckGetRBarDef() { return kHoleBar; }

void CKOpInHole::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOperate::ckDoRBarExchange(ex);
    ckSetCtrlRange(kHoleItemOverhang, 0.0, 1e15);
    ckDDXDiameter(ex, kHoleItemDiameter, m_dRadius, RBX_ROUNDLEN);
    ckDDXAngle(ex, kHoleItemAngle, m_dAngle, RBX_ROUNDANG);
    ckDDXLength(ex, kHoleItemOverhang, m_dOverhang, RBX_ROUNDLEN);
    // Colour and pen go to the bar from local copies, write-only; changes by the user arrive
    // through OnBarCentreColor and OnBarCentrePen.
    MCOLOR colour2 = m_hole.mColor2();
    ckDDXColor(ex, kHoleItemColor2, colour2, RBX_WRITEONLY);
    // Pens count from 1 and combo entries from 0: pen 3 is shown as entry 2, and OnBarCentrePen
    // adds the 1 again.
    int pen2 = int(m_hole.m_byPen2) - 1;
    ckDDXComboIndex(ex, kHoleItemPen2, pen2, RBX_WRITEONLY);
}

void CKOpInHole::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(kHoleItemDiameter, kHoleSel, [this](UINT) { OnBarHoleDiameter(); })
        .On(kHoleItemAngle, kHoleSel, [this](UINT) { OnBarHoleAngle(); })
        .On(kHoleItemOverhang, kHoleSel, [this](UINT) { OnBarHoleOverhang(); })
        .On(kHoleItemColor2, kHoleSel, [this](UINT) { OnBarCentreColor(); })
        .On(kHoleItemPen2, kHoleSel, [this](UINT) { OnBarCentrePen(); })
        .On(kHoleItemStyle, CN_COMMAND, [this](UINT) { OnBarHoleStyle(); });
    CKOperate::ckBuildMsgMap(map);
}

// The three value handlers pass the focus round from diameter to angle to overhang and back to
// diameter, so the values can be typed in turn. If the field can't be read, neither the value nor
// the focus changes.
void CKOpInHole::OnBarHoleDiameter() {
    double radius = m_dRadius;
    if (!ckExDiameter(this, 1, kHoleItemDiameter, radius)) return;
    ckSetHoleValues(radius, m_dAngle, m_dOverhang);
    ckSetFocusCtrl(kHoleItemAngle, 0);
}

void CKOpInHole::OnBarHoleAngle() {
    double angle = m_dAngle;
    if (!ckExAngle(this, 1, kHoleItemAngle, angle)) return;
    ckSetHoleValues(m_dRadius, angle, m_dOverhang);
    ckSetFocusCtrl(kHoleItemOverhang, 0);
}

void CKOpInHole::OnBarHoleOverhang() {
    double overhang = m_dOverhang;
    if (!ckExLength(this, 1, kHoleItemOverhang, overhang)) return;
    ckSetHoleValues(m_dRadius, m_dAngle, overhang);
    ckSetFocusCtrl(kHoleItemDiameter, 0);
}

void CKOpInHole::OnBarCentreColor() {
    MCOLOR colour = m_hole.mColor2();
    if (!ckExColor(this, 1, kHoleItemColor2, colour)) return;
    // Stored in the work symbol, so it holds for later placements; ckOnDefChange keeps it when
    // called with flag 0.
    m_hole.mColor2() = colour;
    if (m_pDoc) m_pDoc->ckOnDefComStyleChx(0);
}

void CKOpInHole::OnBarCentrePen() {
    int index = 0;
    if (!ckExComboIndex(this, 1, kHoleItemPen2, index) || index < 0) return;
    m_hole.m_byPen2 = BYTE(index + 1);
    if (m_pDoc) m_pDoc->ckOnDefComStyleChx(0);
}

void CKOpInHole::OnBarHoleStyle() {
    if (!m_pBase) return;
    // The style load of the drawing commands, asked for a hole file (an all-items file also
    // does): a hole record gives the centre lines' colour and pen and the overhang, an
    // all-items record the first attribute set.
    const unsigned kind = unsigned(ckGetCmdID());
    QString start;
    {
        // Each memo lives in a short block of its own, so none is open while the style reader
        // runs.
        CkProfileWorkMemo memo;
        start = memo.GetLastStylePath(kind);
    }
    // The folder is stored below through absolutePath(), which gives no closing slash:
    // /data/styles becomes /data/styles/ here.
    if (!start.isEmpty() && !start.endsWith(QLatin1Char('/'))) start += QLatin1Char('/');
    // A copy of the drawing's record: the reader fills the copy, and values it leaves alone are
    // still the drawing's.
    CZlDef def(*m_pBase->thisDef());
    CqnInitValue reader(m_pBase, ckGetView());
    const int family = reader.ReadData(1, &def, 1, start);
    // With no file read, the work symbol and the remembered folder both stay as they are.
    if (family < 0 || reader.m_strFile.isEmpty()) return;
    {
        CkProfileWorkMemo memo;
        memo.WriteLastStylePath(kind, QFileInfo(reader.m_strFile).absolutePath());
    }
    if (family == 1) {
        const ZlDefHole* h = def.ckGetDefHole();
        m_hole.mColor2() = h->m_mcColor;
        // In a hole record the field m_byKind supplies the centre lines' pen.
        m_hole.m_byPen2 = h->m_byKind;
        // Both have to be set: ckGetPreviewEnt copies m_dOverhang over m_dExtLen, so a value put
        // in the entity alone would be lost at the next preview.
        m_dOverhang = m_hole.m_dExtLen = h->m_dV;
    } else {
        m_hole.m_mcColor1 = def.ckGetDefColor();
        m_hole.m_byPen1 = def.ckGetDefPen();
        m_hole.m_byLType = def.ckGetDefLType();
        m_hole.m_byColorC = def.ckGetDefColorC();
        // Mode 1 clears the CLINE bit and every other mode sets it; the remaining flag bits are
        // kept.
        if (def.ckGetDefRCmode() == 1)
            m_hole.m_wFlag &= WORD(~_CZlEntAttr::CLINE);
        else
            m_hole.m_wFlag |= _CZlEntAttr::CLINE;
    }
    ckUpdateRBar(0, 0);
}

// Exchanges the typed values in slots 1 to 3. The lowest radius, 0.000001, is the smallest for
// which ckGetPreviewEnt still returns a symbol.
int CKOpInHole::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    pack->ckExchangeDouble(1, m_dRadius, 0.000001, 1e15, 50.0);
    // In degrees, as typed; the change to radians is made when the preview is built.
    pack->ckExchangeDouble(2, m_dAngle, -360.0, 360.0, 0.0);
    pack->ckExchangeDouble(3, m_dOverhang, 0.0, 1e15, 0.0);
    return 1;
}

// Codes 110 to 112 move the focus to a field of the bar and ignore value, which is for the user to
// type.
void CKOpInHole::ckSetCmdValue(int index, double value, int mode) {
    switch (index) {
    case 50: OnBarHoleStyle(); return;
    case 110: ckSetFocusCtrl(kHoleItemDiameter, 0); return;
    case 111: ckSetFocusCtrl(kHoleItemAngle, 0); return;
    case 112: ckSetFocusCtrl(kHoleItemOverhang, 0); return;
    default: CKOperate::ckSetCmdValue(index, value, mode);
    }
}
