/*
 * Rounds or chamfers the corner of two entities, with the mode deciding which entities can be
 * picked, which attributes apply and which option bar is shown. With auto recognition a single
 * click near a joint finds both entities; otherwise, or when no joint is found, they are picked
 * one after the other. Both ways gather the extents of the old entities, run a group command with
 * the shared flags and end in a common finishing step that redraws and restarts. The first entity,
 * its index and the drawn mark form one state that is dropped together. Changing the mode resets
 * that state, because an entity picked for one mode may not suit the other.
 */
#include "cmd/ops/edit/op_corner.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/draw/gdi.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/geom/reg2d.h"

#include <QFontDatabase>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Control ids shared by the three bar tables, the value exchange and the message handlers. Each
// bar shows only some of them, so an id keeps its meaning from one bar to the next.
enum CornerItem : int {
    kCorItemMode = 41,
    kCorItemKind = 46,
    kCorItemAttrEnt = 51,
    kCorItemAttrSet = 52,
    kCorItemAuto = 53,
    kCorItemKeepA = 25,
    kCorItemKeepB = 26,
    kCorItemRadius = 164,
    kCorItemDepthA = 167,
    kCorItemDepthB = 168,
    kCorItemAngle = 174
};

// Bits that ckCornerFlags combines for the group's corner commands. For example, keeping A and
// using entity attributes gives 1 + 4 = 5.
constexpr UINT kCorFlagKeepA = 1, kCorFlagKeepB = 2, kCorFlagEntAttr = 4, kCorFlagAngle = 8;
constexpr double kCorDegToRad = 0.017453292519943295;
constexpr UINT kCorFilletError = 3146;

// The part shared by all three bars. It ends without a comma because each table adds its own after
// the macro name.
#define TVAN_CORNER_HEAD                                                                                               \
    {91, 20, 0, 0, {}, nullptr}, {99, 35, 0, 0, {}, nullptr}, {98, 54, 0, 0, {}, nullptr},                             \
        {97, 20, 0, 0, {}, nullptr}, {135, 30, 0, 0, {}, nullptr}, {3, 8, 0, 0, {}, nullptr},                          \
        {kCorItemMode, 40, 0, 0, rbText(u"面取り\n角丸め"), u"角処理モード"},                                          \
        {kCorItemAuto, 0, 0, 0, rbBitmap(0), u"対象要素自動認識"}, {kCorItemAttrEnt, 0, 0, 0, rbBitmap(0), u"要素属性"}, \
        {kCorItemAttrSet, 0, 0, 0, rbBitmap(0), u"設定属性"}, {1, 4, 0, 0, {}, nullptr}

const CKRBarItemDef kCornerFilletBar[] = {TVAN_CORNER_HEAD,
                                          {4, 0, 0, 0, rbText(u"丸め半径:"), nullptr},
                                          {kCorItemRadius, 44, 0, 0, {}, nullptr},
                                          {1, 8, 0, 0, {}, nullptr},
                                          {4, 0, 0, 0, rbText(u"A:"), nullptr},
                                          {kCorItemKeepA, 26, 0, 0, rbText(u"残し"), nullptr},
                                          {1, 8, 0, 0, {}, nullptr},
                                          {4, 0, 0, 0, rbText(u"B:"), nullptr},
                                          {kCorItemKeepB, 26, 0, 0, rbText(u"残し"), nullptr},
                                          {0, 0, 0, 0, {}, nullptr}};
// The order of the kind entries is the value of m_nChamferKind: 0 equal depth, 1 separate depth, 2
// angle. The angle table must list them in the same order.
const CKRBarItemDef kCornerChamferBar[] = {TVAN_CORNER_HEAD,
                                           {4, 0, 0, 0, rbText(u"A: 深さ"), nullptr},
                                           {kCorItemDepthA, 40, 0, 0, {}, nullptr},
                                           {kCorItemKeepA, 26, 0, 0, rbText(u"残し"), nullptr},
                                           {1, 8, 0, 0, {}, nullptr},
                                           {4, 0, 0, 0, rbText(u"B:"), nullptr},
                                           {kCorItemKind, 24, 0, 0, rbText(u"等深さ\n深さ\n角度"), nullptr},
                                           {kCorItemDepthB, 40, 0, 0, {}, nullptr},
                                           {kCorItemKeepB, 26, 0, 0, rbText(u"残し"), nullptr},
                                           {0, 0, 0, 0, {}, nullptr}};
// Differs from the chamfer bar mainly in that the second value is an angle field, so it is used
// for kind 2 only.
const CKRBarItemDef kCornerAngleBar[] = {TVAN_CORNER_HEAD,
                                         {4, 0, 0, 0, rbText(u"A: 深さ:"), nullptr},
                                         {kCorItemDepthA, 40, 0, 0, {}, nullptr},
                                         {kCorItemKeepA, 26, 0, 0, rbText(u"残し"), nullptr},
                                         {1, 8, 0, 0, {}, nullptr},
                                         {4, 0, 0, 0, rbText(u"B:"), nullptr},
                                         {kCorItemKind, 22, 0, 0, rbText(u"等深さ\n深さ\n角度"), nullptr},
                                         {kCorItemAngle, 40, 0, 0, {}, nullptr},
                                         {kCorItemKeepB, 26, 0, 0, rbText(u"残し"), nullptr},
                                         {0, 0, 0, 0, {}, nullptr}};
#undef TVAN_CORNER_HEAD

// Without arguments the operation starts as a fillet. Otherwise the first argument decides, with 0
// meaning chamfer and any other value fillet.
const CKOpMakerRegistration kRegCorner("CKOpCornerleProc", [](const std::vector<int>& args) -> CKOperate* {
    return new CKOpCornerleProc(args.empty() ? 1 : args[0]);
});

// Widens the region by the entity's extent. A null entity, or one without an extent, leaves the
// region as it was.
void cornerAddExtent(CKDReg2D& region, CZlEnt* ent, CZlEntGrp* grp) {
    CKDReg2D r;
    if (ent && ent->coGetReg2D(&r, grp)) region.kExpand(r);
}

} // namespace

CKOpCornerleProc::CKOpCornerleProc(int fillet) : m_nMode(fillet ? 1 : 0) { ckSetOverlayMode(1); }

CKOpCornerleProc::~CKOpCornerleProc() = default;

BOOL CKOpCornerleProc::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                                    unsigned autoFlags) {
    (void)pointMax;
    if (!CKOperate::ckInitialize(doc, srcDoc, base, cmdId, 3, autoFlags)) return 0;
    // Loading has to wait until the base class is initialized, since loadAttr does nothing while
    // m_pBase is null.
    loadAttr();
    return 1;
}

void CKOpCornerleProc::loadAttr() {
    if (!m_pBase) return;
    // Only the attribute set of the current mode is loaded: arc attributes for a fillet, line
    // attributes for a chamfer. Whoever changes m_nMode must therefore call this again.
    if (m_nMode == 1)
        m_arcAttr.ckLoadDefAttr(m_pBase, 0xffff);
    else
        m_lineAttr.ckLoadDefAttr(m_pBase, 0xffff);
}

_CZlEntAttr* CKOpCornerleProc::ckGetEntAttr(int kind) {
    (void)kind;
    // The kind is ignored. The returned pointer refers to a member of this operation, so the
    // caller must not delete it.
    return m_nMode == 1 ? static_cast<_CZlEntAttr*>(&m_arcAttr) : static_cast<_CZlEntAttr*>(&m_lineAttr);
}

void CKOpCornerleProc::dropFirst() {
    // The redraw is requested before the mark is cleared, because ckGetOpeReg2D reports the mark's
    // area only while m_bMark is set.
    if (m_pFirst || m_bMark) ckRedrawOpe(0);
    m_pFirst = nullptr;
    m_nFirst = -1;
    m_bMark = 0;
}

BOOL CKOpCornerleProc::ckRestart(int flag) {
    // Only the step is reset here. The first entity and its mark stay until dropFirst runs, so
    // code that abandons a pick has to call that as well.
    m_nPoint = 0;
    return CKOperate::ckRestart(flag);
}

BOOL CKOpCornerleProc::ckReset(BOOL restart) {
    dropFirst();
    return CKOperate::ckReset(restart);
}

int CKOpCornerleProc::ckBackStep(int n) {
    // Going back one from the second pick gives 1 - 1 = 0, so the first entity, its mark and the
    // selection are all released.
    if (m_nPoint - n <= 1) {
        if (m_pDoc) m_pDoc->ckClearSel(0, 0, 0);
        dropFirst();
    }
    return CKOperate::ckBackStep(n);
}

void CKOpCornerleProc::ckOnDefChange(int arg) {
    (void)arg;
    ckRefreshPropSheet(1, 1);
}

UINT CKOpCornerleProc::ckCornerFlags() const {
    UINT flags = 0;
    if (m_bKeepA) flags |= kCorFlagKeepA;
    if (m_bKeepB) flags |= kCorFlagKeepB;
    if (m_nAttrSrc == 1) flags |= kCorFlagEntAttr;
    // The chamfer kind keeps its value during fillet mode, so the mode is tested too. Without
    // that, a fillet could be run with the angle flag set.
    if (m_nMode == 0 && m_nChamferKind == 2) flags |= kCorFlagAngle;
    return flags;
}

// The meaning of the result depends on the kind: a depth for 0 and 1, an angle in radians for 2,
// so 45 degrees returns about 0.785. It must be passed along with flags from ckCornerFlags, which
// mark the angle case.
double CKOpCornerleProc::ckChamferSecond() const {
    switch (m_nChamferKind) {
    case 1: return m_dDepthB;
    case 2: return m_dAngle * kCorDegToRad;
    default: return m_dDepthA;
    }
}

CZlEnt* CKOpCornerleProc::pick(const tagDVT2D& p, int* index, int first) {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return nullptr;
    if (CZilView* v = ckGetView()) ckPreparePick(v);
    CZlEnt* ent = nullptr;
    // A chamfer accepts lines only, while a fillet uses the wider corner search. The argument
    // first is 1 for the first pick and 0 for the second.
    const int found = m_nMode == 0 ? grp->ckSelObjLine(&p, &ent, index, first, 0, 1)
                                   : grp->ckSelObjCornerArc(&p, &ent, index, first, 0, 1);
    return found ? ent : nullptr;
}

void CKOpCornerleProc::finish(CKDReg2D& region) {
    CZlEntGrp* grp = ckThisEntGrp();
    // The group's last entity is added to the redraw area, so nothing else may be appended between
    // the corner command and this call. The caller has already put the old extents of both
    // entities into the region.
    cornerAddExtent(region, grp->ckGetEntAtLast(), grp);
    ckSetModifiedFlag(1);
    // The first pick is dropped before the restart, since ckRestart itself would leave m_pFirst
    // pointing at an entity the command may have changed.
    dropFirst();
    if (m_pDoc) m_pDoc->ckClearSel(0, 0, 0);
    ckUpdateDrawHint4(&region);
    ckRestart(0);
}

int CKOpCornerleProc::ckOnStep() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return m_nPoint;
    const tagDVT2D click = m_vtInput;
    const UINT flags = ckCornerFlags();
    // The joint search runs only before a first entity is picked. If it finds no pair, the same
    // click goes on to the single pick below.
    if (m_nPoint <= 0 && m_bAutoRecog) {
        if (CZilView* v = ckGetView()) ckPreparePick(v);
        CZlEnt *e1 = nullptr, *e2 = nullptr;
        int i1 = -1, i2 = -1, end1 = 0, end2 = 0;
        if (grp->ckSelJoint2Objs(&click, &e1, &i1, &end1, &e2, &i2, &end2, m_nMode == 0 ? 1 : 0, 1) && e1 && e2) {
            CKDReg2D region;
            region.kPreReg();
            // The extents are taken before the command runs, so the parts it trims away are
            // redrawn too.
            cornerAddExtent(region, e1, grp);
            cornerAddExtent(region, e2, grp);
            int ok = 0;
            if (m_nMode == 0) {
                auto* l1 = dynamic_cast<CZlLine*>(e1);
                auto* l2 = dynamic_cast<CZlLine*>(e2);
                // If either entity is not a line, the cast gives null and the command is not
                // called, which leaves ok at 0.
                ok = l1 && l2 &&
                     grp->_ckCmdChamferPoint(m_dDepthA, ckChamferSecond(), &click, 0, l1, l2, i1, i2, end1, flags);
            } else {
                ok = grp->_ckCmdFilletPoint(m_dRadius, &click, 0, e1, e2, i1, i2, end1, flags);
            }
            if (ok) {
                finish(region);
            } else if (m_nMode == 1) {
                // Only a fillet reports failure, and it does so at the radius field. A chamfer
                // that cannot be made leaves the state unchanged without a message.
                ckShowCtrlMessage(kCorFilletError, kCorItemRadius);
            }
            // Once a joint was found the click is used up, even if the corner failed, so it does
            // not also count as a first pick.
            return m_nPoint;
        }
    }
    if (m_nPoint <= 0) {
        int index = -1;
        CZlEnt* ent = pick(click, &index, 1);
        if (!ent) return m_nPoint;
        m_pFirst = ent;
        m_nFirst = index;
        tagDVT2D mids[8]{};
        // The mark goes to the first middle point the entity reports, or to the click if it has
        // none.
        m_vtMark = ent->ckGetMiddleVts(mids) > 0 ? mids[0] : click;
        m_bMark = 1;
        CKDReg2D region;
        region.kPreReg();
        cornerAddExtent(region, ent, grp);
        ckUpdateDrawHint4(&region);
        if (m_pBase) m_pBase->ckClearSelMaskBit(ent, index);
        // Both points start at this click, so the second one holds a defined value until the other
        // entity is picked.
        if (m_pvtPoint) m_pvtPoint[0] = m_pvtPoint[1] = click;
        m_nPoint = 1;
        return CKOperate::ckOnStep();
    }
    int index = -1;
    CZlEnt* ent = pick(click, &index, 0);
    // A corner needs two different entities, so the first one or a clone of it is refused. The
    // step stays at 1 and the user can click again.
    if (!ent || !m_pFirst || ent == m_pFirst || ent->ckIsClone(m_pFirst, 2)) return m_nPoint;
    if (m_pvtPoint) m_pvtPoint[1] = click;
    // The command receives the places where each entity was clicked. If there is no point array,
    // the second click stands in for the first.
    const tagDVT2D p0 = m_pvtPoint ? m_pvtPoint[0] : click;
    CKDReg2D region;
    region.kPreReg();
    cornerAddExtent(region, m_pFirst, grp);
    cornerAddExtent(region, ent, grp);
    int ok = 0;
    if (m_nMode == 0) {
        auto* l1 = dynamic_cast<CZlLine*>(m_pFirst);
        auto* l2 = dynamic_cast<CZlLine*>(ent);
        ok = l1 && l2 &&
             grp->_ckCmdChamfer2Ent(m_dDepthA, ckChamferSecond(), &p0, &click, 0, l1, l2, m_nFirst, index, flags);
    } else {
        ok = grp->_ckCmdFillet2Ent(m_dRadius, &p0, &click, 0, m_pFirst, ent, m_nFirst, index, flags);
    }
    // On failure the step and the first entity are kept, so another second entity or a different
    // radius can be tried without starting over.
    if (ok) {
        finish(region);
    } else if (m_nMode == 1) {
        ckShowCtrlMessage(kCorFilletError, kCorItemRadius);
    }
    return m_nPoint;
}

void CKOpCornerleProc::ckClearNaviState() {
    CZlEntGrp* grp = ckThisEntGrp();
    m_navi.m_uNaviEnt = 0;
    if (!grp) return;
    const tagDVT2D at = m_vtInput;
    if (m_nPoint <= 0) {
        // Before the first pick the mark follows the cursor, so the previous one is removed each
        // time. After the pick this branch is skipped and the mark stays on the first entity.
        m_bMark = 0;
        if (m_bAutoRecog) {
            CZlEnt *e1 = nullptr, *e2 = nullptr;
            int i1 = -1, i2 = -1, end1 = 0, end2 = 0;
            if (grp->ckSelJoint2Objs(&at, &e1, &i1, &end1, &e2, &i2, &end2, m_nMode == 0 ? 1 : 0, 1) && e1) {
                const tagDVT2D* t = e1->ckGetTermVt();
                // The search reports which end of the first entity lies at the joint: 0 selects
                // the first end point, any other value the second.
                if (t) m_navi.m_vtNavi = t[end1 ? 1 : 0];
                tagDVT2D mids[8]{};
                m_vtMark = e1->ckGetMiddleVts(mids) > 0 ? mids[0] : at;
                m_bMark = 1;
                m_navi.m_uNaviEnt = 256;
                return;
            }
        }
    }
    CZlEnt* ent = nullptr;
    int index = -1;
    const int found = m_nMode == 0 ? grp->ckSelObjLine(&at, &ent, &index, 0, 0, 1)
                                   : grp->ckSelObjCornerArc(&at, &ent, &index, 0, 0, 1);
    // The entity already picked is not offered again, matching the refusal in ckOnStep.
    if (!found || !ent || ent == m_pFirst) return;
    if (m_nPoint <= 0) {
        tagDVT2D mids[8]{};
        m_vtMark = ent->ckGetMiddleVts(mids) > 0 ? mids[0] : at;
        // For a single entity under the cursor, the mark is shown only while auto recognition is
        // on.
        m_bMark = m_bAutoRecog ? 1 : 0;
    }
    m_navi.m_uNaviEnt = 256;
}

void CKOpCornerleProc::ckOnDrawOpe(CKDC& dc) {
    if (m_bMark && dc.thisDC()) {
        CPoint at(0, 0);
        // The mark is stored in drawing coordinates and converted at each draw, so it stays on the
        // entity when the view changes.
        dc.kMMtoIDC(m_vtMark, at);
        std::unique_ptr<CFont> font;
        _kSetLogFont(dc.thisDC(), QFontDatabase::systemFont(QFontDatabase::GeneralFont), font);
        _kDrawText(dc.thisDC(), &at, u"A", 1, CKUi::sm_rgbNavEnt, 0);
    }
    CKOperate::ckOnDrawOpe(dc);
}

BOOL CKOpCornerleProc::ckGetOpeReg2D(CKDReg2D& region) {
    if (!m_bMark) return CKOperate::ckGetOpeReg2D(region);
    double margin = 15.0;
    if (CZilView* v = ckGetView()) {
        const double scale = std::fabs(v->theKDC().m_dScaleX);
        // The margin leaves room for the letter whatever the zoom: at a scale of 3 it is 15 / 3 =
        // 5 drawing units, at 0.5 it is 30. A scale of zero, or no view, keeps the plain 15.
        if (scale > 0.0) margin = 15.0 / scale;
    }
    region.kInit(m_vtMark);
    region.kExpand(margin);
    return 1;
}

// ---- remembered values, option codes and the bar ----

int CKOpCornerleProc::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    // Slot numbers identify the remembered values and have to stay matched to their members. The
    // lower limit of 1e-6 keeps depths, radius and angle above zero.
    pack->ckExchangeInt(0, m_nMode, 0, 1, 0);
    pack->ckExchangeInt(1, m_nAttrSrc, 0, 1, 0);
    pack->ckExchangeInt(2, m_bAutoRecog, 0, 1, 1);
    pack->ckExchangeDouble(3, m_dDepthA, 1e-6, 1e15, 3.0);
    pack->ckExchangeDouble(4, m_dDepthB, 1e-6, 1e15, 3.0);
    pack->ckExchangeDouble(5, m_dRadius, 1e-6, 1e15, 5.0);
    pack->ckExchangeDouble(6, m_dAngle, 1e-6, 90.0, 45.0);
    // Loading can change m_nMode, so the attributes are fetched again for the mode now in force.
    if (pack->ckIsLoad()) loadAttr();
    return 1;
}

void CKOpCornerleProc::ckSetOptionString(const QString& text, int keepEnv, int refresh) {
    CKOperate::ckSetOptionString(text, keepEnv, refresh);
    int mode = m_nMode;
    // The mode is read from the combo only after the base class has processed the text.
    // ckChangeMode does nothing if it is the same as before.
    if (ckExComboIndex(this, 1, kCorItemMode, mode)) ckChangeMode(mode);
}

void CKOpCornerleProc::ckChangeMode(int mode) {
    mode = mode ? 1 : 0;
    if (mode == m_nMode) return;
    ckRedrawOpe(0);
    // The reset comes before the new mode is stored, so a line or arc picked under the old rules
    // is not carried over. The attributes are loaded after it, because loadAttr looks at m_nMode.
    ckReset(0);
    m_nMode = mode;
    loadAttr();
    ckPostSheetCode2();
    ckRestart(0);
}

void CKOpCornerleProc::ckSetCmdValue(int index, double value, int mode) {
    switch (index) {
    // Code 0 carries the mode in its value, while codes 110 and 111 carry it in the code itself,
    // as chamfer and fillet.
    case 0: ckChangeMode(int(value)); break;
    case 100: m_bAutoRecog = !m_bAutoRecog; break;
    case 101: m_nAttrSrc = 1; break;
    case 102: m_nAttrSrc = 0; break;
    case 103: m_bKeepA = !m_bKeepA; break;
    case 104: m_bKeepB = !m_bKeepB; break;
    case 110:
    case 111: ckChangeMode(index - 110); break;
    case 113:
    case 114:
    case 115:
        // The chamfer kinds mean nothing for a fillet, so the codes are ignored there. Otherwise
        // 113, 114 and 115 give kinds 0, 1 and 2.
        if (m_nMode != 0) return;
        if (m_nChamferKind != index - 113) {
            m_nChamferKind = index - 113;
            ckPostSheetCode2();
        }
        break;
    default: CKOperate::ckSetCmdValue(index, value, mode); return;
    }
    ckUpdateRBar(0, 0);
}

void CKOpCornerleProc::ckUpdateCmdUI(int index, CCmdUI* ui) {
    if (!ui) return;
    switch (index) {
    case 0: ui->Enable(1); break;
    case 100: ui->Enable(1); ui->SetCheck(m_bAutoRecog ? 1 : 0); break;
    case 101: ui->Enable(1); ui->SetCheck(m_nAttrSrc == 1 ? 1 : 0); break;
    case 102: ui->Enable(1); ui->SetCheck(m_nAttrSrc != 1 ? 1 : 0); break;
    case 103: ui->Enable(1); ui->SetCheck(m_bKeepA ? 1 : 0); break;
    case 104: ui->Enable(1); ui->SetCheck(m_bKeepB ? 1 : 0); break;
    case 110:
    case 111: ui->Enable(1); ui->SetCheck(index == m_nMode + 110 ? 1 : 0); break;
    case 113:
    case 114:
    case 115:
        // Kind entries are disabled during a fillet, in line with ckSetCmdValue, which ignores
        // them then. The check mark still shows the kind kept for the next chamfer.
        ui->Enable(m_nMode == 0 ? 1 : 0);
        ui->SetCheck(index == m_nChamferKind + 113 ? 1 : 0);
        break;
    default: CKOperate::ckUpdateCmdUI(index, ui);
    }
}

const CKRBarItemDef* CKOpCornerleProc::ckGetRBarDef() {
    // The table depends on the mode and, for a chamfer, on the kind. Code that changes either one
    // calls ckPostSheetCode2 afterwards.
    if (m_nMode == 1) return kCornerFilletBar;
    return m_nChamferKind == 2 ? kCornerAngleBar : kCornerChamferBar;
}

void CKOpCornerleProc::ckDoRBarExchange(CKRBarExchange* ex) {
    ckDDXComboIndex(ex, kCorItemMode, m_nMode);
    // The two attribute buttons are opposite views of m_nAttrSrc. They are only written to the
    // bar, and clicks on them are handled by OnBarAttrSrc.
    BOOL entAttr = m_nAttrSrc == 1, setAttr = m_nAttrSrc != 1, autoRecog = m_bAutoRecog, keepA = m_bKeepA,
         keepB = m_bKeepB;
    ckDDXCheck(ex, kCorItemAttrEnt, entAttr, RBX_WRITEONLY);
    ckDDXCheck(ex, kCorItemAttrSet, setAttr, RBX_WRITEONLY);
    ckDDXCheck(ex, kCorItemAuto, autoRecog);
    ckDDXCheck(ex, kCorItemKeepA, keepA);
    ckDDXCheck(ex, kCorItemKeepB, keepB);
    m_bAutoRecog = autoRecog ? 1 : 0;
    m_bKeepA = keepA ? 1 : 0;
    m_bKeepB = keepB ? 1 : 0;
    // Only fields present on the current bar are exchanged, so the values of the other mode or
    // kind survive unchanged.
    if (m_nMode == 1) {
        ckDDXLength(ex, kCorItemRadius, m_dRadius, RBX_ROUNDLEN);
    } else {
        ckDDXComboIndex(ex, kCorItemKind, m_nChamferKind);
        ckDDXLength(ex, kCorItemDepthA, m_dDepthA, RBX_ROUNDLEN);
        if (m_nChamferKind == 2) {
            // The range is set before the exchange so that the limits already apply to the angle
            // field when its value passes through.
            ckSetCtrlRange(kCorItemAngle, 1e-6, 90.0);
            ckDDXAngle(ex, kCorItemAngle, m_dAngle, RBX_ROUNDANG);
        } else {
            ckDDXLength(ex, kCorItemDepthB, m_dDepthB, RBX_ROUNDLEN);
        }
    }
    CKOperate::ckDoRBarExchange(ex);
}

void CKOpCornerleProc::ckBuildMsgMap(CKOpMsgMap& map) {
    constexpr int kChange = 1;
    map.On(kCorItemMode, kChange, [this](UINT) { OnBarMode(); })
        .On(kCorItemKind, kChange, [this](UINT) { OnBarKind(); })
        .On(kCorItemKind, CN_COMMAND, [this](UINT) { OnBarKind(); })
        .On(kCorItemAttrEnt, CN_COMMAND, [this](UINT) { OnBarAttrSrc(1); })
        .On(kCorItemAttrSet, CN_COMMAND, [this](UINT) { OnBarAttrSrc(0); })
        .On(kCorItemAuto, CN_COMMAND, [this](UINT) { OnBarAutoRecog(); })
        .On(kCorItemKeepA, CN_COMMAND, [this](UINT) { OnBarKeep(0); })
        .On(kCorItemKeepB, CN_COMMAND, [this](UINT) { OnBarKeep(1); });
    // The id is captured by value, as the loop variable no longer exists when the handler is
    // called.
    for (int id : {kCorItemRadius, kCorItemDepthA, kCorItemDepthB, kCorItemAngle})
        map.On(UINT(id), kChange, [this, id](UINT) { OnBarValue(id); });
    // The second depth can be edited only for kind 1. With equal depths, ckChamferSecond uses the
    // first depth for both sides.
    map.OnUpdate(kCorItemDepthB, [this](CCmdUI* ui) { ui->Enable(m_nMode == 0 && m_nChamferKind == 1 ? 1 : 0); });
    CKOperate::ckBuildMsgMap(map);
}

void CKOpCornerleProc::OnBarMode() {
    int mode = m_nMode;
    if (ckExComboIndex(this, 1, kCorItemMode, mode)) ckChangeMode(mode);
}

void CKOpCornerleProc::OnBarKind() {
    int kind = m_nChamferKind;
    // The combo has two notifications bound to this handler, so a second call for the same choice
    // ends here instead of posting the sheet again.
    if (!ckExComboIndex(this, 1, kCorItemKind, kind) || kind == m_nChamferKind || kind < 0 || kind > 2) return;
    m_nChamferKind = kind;
    ckPostSheetCode2();
}

void CKOpCornerleProc::OnBarAttrSrc(int source) {
    m_nAttrSrc = source;
    ckUpdateRBar(0, 0);
}

void CKOpCornerleProc::OnBarAutoRecog() {
    // The flag is flipped rather than read from the button, and the bar is then updated to show
    // it.
    m_bAutoRecog = !m_bAutoRecog;
    ckUpdateRBar(0, 0);
}

void CKOpCornerleProc::OnBarKeep(int which) {
    BOOL on = which == 0 ? m_bKeepA : m_bKeepB;
    // If the button cannot be read, the flag for that side stays as it is.
    if (!ckExCheck(this, 1, which == 0 ? kCorItemKeepA : kCorItemKeepB, on)) return;
    (which == 0 ? m_bKeepA : m_bKeepB) = on ? 1 : 0;
}

void CKOpCornerleProc::OnBarValue(int id) {
    switch (id) {
    case kCorItemRadius: ckExLength(this, 1, id, m_dRadius); break;
    case kCorItemDepthA: ckExLength(this, 1, id, m_dDepthA); break;
    case kCorItemDepthB: ckExLength(this, 1, id, m_dDepthB); break;
    case kCorItemAngle: {
        double angle = m_dAngle;
        // The angle is read into a copy and accepted only from 1e-6 to 90. An entry of 120 leaves
        // m_dAngle at, say, 45, and the next line writes 45 back into the field.
        if (ckExAngle(this, 1, id, angle) && angle >= 1e-6 && angle <= 90.0) m_dAngle = angle;
        else ckExAngle(this, 0, id, m_dAngle);
        break;
    }
    default: break;
    }
}
