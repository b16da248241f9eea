/*
 * Divides picked entities into pieces at a point, by another entity or into a number of equal
 * parts, and passes the pieces to the group's split command. The first two methods take two
 * stages: ckOnStep stores the point or the dividing entity, then divides the entities picked after
 * it. The equal-parts method divides on its first click. Changing the method on the bar resets the
 * command first, because m_nPoint and m_pDivEnt have meaning only for the method that set them.
 */
#include "cmd/ops/edit/op_ent_div.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/geom/divide.h"
#include "db/geom/reg2d.h"
#include "platform/msgbox.h"

#include <QString>

#include <climits>
#include <vector>

namespace {

constexpr int kDivItemMethod = 41, kDivItemTarget = 42, kDivItemParts = 31;
constexpr int kDivPartsMin = 2, kDivPartsMax = 32767;

// The order of the combo lines is the numbering of m_nMethod (0 to 2) and m_nTarget (0 to 3), so
// moving a line changes what a choice does.
const CKRBarItemDef kDivBar[] = {{4, 0, 0, 0, rbText(u"分割法:"), nullptr},
                                 {kDivItemMethod, 44, 0, 0, rbText(u"点で\n要素で\n分割数で"), nullptr},
                                 {1, 8, 0, 0, {}, nullptr},
                                 {4, 0, 0, 0, rbText(u"対象要素:"), nullptr},
                                 {kDivItemTarget, 44, 0, 0, rbText(u"全要素\n直線\n円/円弧\n楕円/楕円弧"), nullptr},
                                 {1, 8, 0, 0, {}, nullptr},
                                 {4, 0, 0, 0, rbText(u"分割数:"), nullptr},
                                 {kDivItemParts, 36, 0, 0, {}, nullptr},
                                 {0, 0, 0, 0, {}, nullptr}};

const CKOpMakerRegistration kRegEntDiv("CKOpEntDiv", [](const std::vector<int>&) -> CKOperate* {
    return new CKOpEntDiv();
});

// Disposes of pieces that were never handed to the group; null entries are skipped.
void divFreePieces(std::vector<CZlEnt*>& pieces) {
    for (CZlEnt* e : pieces)
        if (e) e->ckDel();
    pieces.clear();
}

} // namespace

CKOpEntDiv::CKOpEntDiv() { ckSetOverlayMode(1); }

BOOL CKOpEntDiv::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                              unsigned autoFlags) {
    (void)pointMax;
    // The caller's pointMax is replaced by 8 point slots; later writes past slot 0 are checked
    // against m_nPointMax.
    return CKOperate::ckInitialize(doc, srcDoc, base, cmdId, 8, autoFlags);
}

UINT CKOpEntDiv::ckGetModeNameID() { return m_nMethod == 0 ? 10247 : m_nMethod == 1 ? 10248 : 10280; }

UINT CKOpEntDiv::ckGetStepMessageID() {
    if (m_nPoint <= 0) return m_nMethod == 0 ? 10773 : 10748;
    return 10786;
}

// The dividing entity is shown by the document's selection, so letting go of it clears the
// selection too.
void CKOpEntDiv::dropDivEnt() {
    if (m_pDivEnt && m_pDoc) m_pDoc->ckClearSel(0, 0, 0);
    m_pDivEnt = nullptr;
}

BOOL CKOpEntDiv::ckReset(BOOL restart) {
    // Tests the method that was in force when the divider was picked, so m_nMethod must not change
    // before this call.
    if (m_nMethod == 1 && m_nPoint >= 1) dropDivEnt();
    m_pDivEnt = nullptr;
    return CKOperate::ckReset(restart);
}

int CKOpEntDiv::ckBackStep(int n) {
    // Done before the base class steps back, while m_nPoint still tells that a divider is held.
    if (m_nMethod == 1 && m_nPoint >= 1) dropDivEnt();
    return CKOperate::ckBackStep(n);
}

void CKOpEntDiv::ckOnEditUndo() {
    if (!m_pDoc) return;
    m_pDoc->ckOnEditUndo(nullptr);
    // An undo can remove the divider or alter the selection. The held pointer is kept only if the
    // group has exactly one selected entity and it is this one; otherwise the command resets. The
    // pointer is compared, not dereferenced.
    if (m_nMethod == 1 && m_nPoint >= 1) {
        CZlEntGrp* grp = ckThisEntGrp();
        if (!grp || grp->ckGetSelCn() != 1 || grp->ckGetEntAt(grp->ckGetSelAt(0)) != m_pDivEnt) ckReset(1);
    }
}

void CKOpEntDiv::ckOnEditRedo() {
    if (!m_pDoc) return;
    m_pDoc->ckOnEditRedo(nullptr, nullptr);
    // A redo can invalidate the divider in the same way, so the same test applies.
    if (m_nMethod == 1 && m_nPoint >= 1) {
        CZlEntGrp* grp = ckThisEntGrp();
        if (!grp || grp->ckGetSelCn() != 1 || grp->ckGetEntAt(grp->ckGetSelAt(0)) != m_pDivEnt) ckReset(1);
    }
}

void CKOpEntDiv::ckSetModifiedWithSource(BOOL modified) {
    if (m_pDoc) m_pDoc->SetModifiedFlag(modified);
    // A source document that is the same as the edited one is not marked twice.
    if (CZilDoc* src = ckGetSrcDoc(); src && src != m_pDoc) src->SetModifiedFlag(modified);
}

CZlEnt* CKOpEntDiv::ckPickTarget(const tagDVT2D& p, int* index, int first) {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return nullptr;
    if (CZilView* v = ckGetView()) ckPreparePick(v);
    CZlEnt* ent = nullptr;
    int found = 0;
    // The filter applies to the divider as well as to the entities being divided: with target 1
    // both must be lines at the time they are picked. ckClearNaviState repeats this switch for the
    // hover mark, so the two must be changed together.
    switch (m_nTarget) {
    case 1: found = grp->ckSelObjLine(&p, &ent, index, first, 0, 1); break;
    case 2: found = grp->ckSelObjCircArc(&p, &ent, index, first, 0, 1); break;
    case 3: found = grp->ckSelObjOvalEarc(&p, &ent, index, first, 0, 1); break;
    default:
        found = m_nMethod == 2 ? grp->ckSelObjCornerArc(&p, &ent, index, first, 0, 1)
                               : grp->ckSelObjDivAble(&p, &ent, index, first, 1, 0, 1);
    }
    return found ? ent : nullptr;
}

int CKOpEntDiv::ckOnStep() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return m_nPoint;
    const tagDVT2D p = m_vtInput;
    if (m_nPoint <= 0 && m_nMethod == 0) {
        m_vtDiv = p;
        ckSetCurPoint(p);
        m_nPoint = 1;
        return CKOperate::ckOnStep();
    }
    if (m_nPoint <= 0 && m_nMethod == 1) {
        if (m_pvtPoint) m_pvtPoint[0] = p;
        int index = -1;
        CZlEnt* ent = ckPickTarget(p, &index, 1);
        // A miss leaves m_nPoint at 0, so the next click tries for a divider again.
        if (!ent) return m_nPoint;
        m_pDivEnt = ent;
        ckUpdateDrawHint3(ent);
        ckSetCurPoint(p);
        m_nPoint = 1;
        return CKOperate::ckOnStep();
    }
    // Fills the current slot and the next one, so the test is on m_nPoint + 1. With m_nPoint 1,
    // slots 1 and 2 get the click.
    if (m_pvtPoint && m_nPoint + 1 < m_nPointMax) m_pvtPoint[m_nPoint] = m_pvtPoint[m_nPoint + 1] = p;
    int index = -1;
    CZlEnt* ent = ckPickTarget(p, &index, 0);
    // The divider cannot be divided by itself.
    if (!ent || ent == m_pDivEnt) return m_nPoint;
    std::vector<CZlEnt*> pieces;
    int n = 0;
    if (m_nMethod == 0) {
        n = _KCalcDivPnt(ent, &m_vtDiv, pieces);
    } else if (m_nMethod == 1) {
        n = m_pDivEnt ? _kCalcDivFig(ent, m_pDivEnt, pieces) : 0;
    } else {
        ckExInt(this, 0, kDivItemParts, m_nParts);
        // Starts as the click point and is then moved to the nearest point on the entity, from
        // which the equal parts are reckoned.
        tagDVT2D start = p;
        ent->ckGetNearPrjVt(&p, &start);
        n = _KCalcDivEquPart(ent, m_nParts, &start, pieces);
    }
    // One piece means nothing was divided. The count must also match the vector, because
    // ckCmdSplit gets a bare pointer and n: a count of 3 with 2 pieces would read past the end.
    if (n >= 2 && int(pieces.size()) == n) {
        CKDReg2D region;
        region.kPreReg();
        // The region and the per-piece duplication both use ent, so they come before the split
        // that takes it apart.
        ent->coGetReg2D(&region, grp);
        for (CZlEnt* piece : pieces) ent->_ckDup_CZlEnt(piece, 1);
        if (grp->ckCmdSplit(index, n, pieces.data(), 0)) {
            ckSetModifiedWithSource(1);
            ckUpdateDrawHint4(&region);
        }
        // Pieces passed to ckCmdSplit are not freed here; only the other branch, which never made
        // that call, deletes them.
        pieces.clear();
    } else {
        divFreePieces(pieces);
    }
    if (m_nMethod == 1 && m_pvtPoint) ckSetCurPoint(m_pvtPoint[1]);
    // Equal division holds nothing between clicks and goes back to stage 0. The other methods keep
    // their point or divider here, so one can divide several entities in turn.
    if (m_nMethod == 2) {
        m_pDivEnt = nullptr;
        m_nPoint = 0;
    }
    return CKOperate::ckOnStep();
}

void CKOpEntDiv::ckOnMovePoint(UINT flags) {
    if (m_pvtPoint && m_nPoint >= 0 && m_nPoint < m_nPointMax) m_pvtPoint[m_nPoint] = m_vtInput;
    CKOperate::ckOnMovePoint(flags);
}

void CKOpEntDiv::ckClearNaviState() {
    m_navi.m_uNaviEnt = 0;
    // The first click of the point method takes a free point, so no entity is marked under the
    // cursor.
    if (m_nMethod == 0 && m_nPoint <= 0) return;
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return;
    CZlEnt* ent = nullptr;
    int index = -1;
    const tagDVT2D at = m_vtInput;
    int found = 0;
    switch (m_nTarget) {
    case 1: found = grp->ckSelObjLine(&at, &ent, &index, 0, 0, 1); break;
    case 2: found = grp->ckSelObjCircArc(&at, &ent, &index, 0, 0, 1); break;
    case 3: found = grp->ckSelObjOvalEarc(&at, &ent, &index, 0, 0, 1); break;
    default:
        found = m_nMethod == 2 ? grp->ckSelObjCornerArc(&at, &ent, &index, 0, 0, 1)
                               : grp->ckSelObjDivAble(&at, &ent, &index, 0, 1, 0, 1);
    }
    if (found && ent) {
        m_navi.m_iSnapEnt[0] = index;
        m_navi.m_pcGrpSnap[0] = grp;
        m_navi.m_uNaviEnt = 256;
    }
}

// ---- remembered values, option codes and the bar ----

int CKOpEntDiv::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    pack->ckExchangeInt(0, m_nMethod, 0, 2, 0);
    pack->ckExchangeInt(1, m_nTarget, 0, 3, 0);
    pack->ckExchangeInt(2, m_nParts, INT_MIN, INT_MAX, 2);
    // A remembered count outside 2 to 32767 becomes 2, not the nearest limit: 40000 gives 2.
    if (m_nParts < kDivPartsMin || m_nParts > kDivPartsMax) m_nParts = 2;
    return 1;
}

// Codes 110 to 112 choose methods 0 to 2 and codes 115 to 118 choose targets 0 to 3, so 116 means
// lines only. Indexes 0 and 1 carry the choice in value instead.
void CKOpEntDiv::ckSetCmdValue(int index, double value, int mode) {
    if (index == 0) OnBarMethod(int(value));
    else if (index == 1) OnBarTarget(int(value));
    else if (index >= 110 && index <= 112) OnBarMethod(index - 110);
    else if (index >= 115 && index <= 118) OnBarTarget(index - 115);
    else CKOperate::ckSetCmdValue(index, value, mode);
}

void CKOpEntDiv::ckUpdateCmdUI(int index, CCmdUI* ui) {
    if (!ui) return;
    if (index == 0 || index == 1) {
        ui->Enable(1);
    } else if (index >= 110 && index <= 112) {
        ui->Enable(1);
        ui->SetCheck(index - 110 == m_nMethod ? 1 : 0);
    } else if (index >= 115 && index <= 118) {
        ui->Enable(1);
        ui->SetCheck(index - 115 == m_nTarget ? 1 : 0);
    } else {
        CKOperate::ckUpdateCmdUI(index, ui);
    }
}

const CKRBarItemDef* CKOpEntDiv::ckGetRBarDef() { return kDivBar; }

void CKOpEntDiv::ckDoRBarExchange(CKRBarExchange* ex) {
    ckSetCtrlRange(kDivItemParts, kDivPartsMin, kDivPartsMax);
    ckDDXComboIndex(ex, kDivItemMethod, m_nMethod);
    ckDDXComboIndex(ex, kDivItemTarget, m_nTarget);
    ckDDXInt(ex, kDivItemParts, m_nParts);
    CKOperate::ckDoRBarExchange(ex);
}

void CKOpEntDiv::ckBuildMsgMap(CKOpMsgMap& map) {
    // A choice made (or a value typed and confirmed), and Enter in the plain number edit.
    constexpr int kChange = 1, kEnter = 5;
    // The choice is read into a local, so m_nMethod still holds the old method when OnBarMethod
    // resets the command.
    map.On(kDivItemMethod, kChange, [this](UINT) {
           int method = m_nMethod;
           if (ckExComboIndex(this, 1, kDivItemMethod, method)) OnBarMethod(method);
       })
        .On(kDivItemTarget, kChange, [this](UINT) {
            int target = m_nTarget;
            if (ckExComboIndex(this, 1, kDivItemTarget, target)) OnBarTarget(target);
        })
        .On(kDivItemParts, kChange, [this](UINT) { OnBarParts(); })
        .On(kDivItemParts, kEnter, [this](UINT) { OnBarParts(); });
    map.OnUpdate(kDivItemParts, [this](CCmdUI* ui) { ui->Enable(m_nMethod == 2 && m_nPoint <= 0 ? 1 : 0); });
    CKOperate::ckBuildMsgMap(map);
}

void CKOpEntDiv::OnBarMethod(int method) {
    if (method < 0 || method > 2) return;
    // The reset must see the old method to drop a held divider and its selection; only then is the
    // new one stored. Equal division also returns the target to all entities, as it does not
    // accept the ellipse choice.
    ckReset(0);
    m_nMethod = method;
    if (method == 2) m_nTarget = 0;
    ckRestart(0);
}

void CKOpEntDiv::OnBarTarget(int target) {
    if (target < 0 || target > 3) return;
    // The refused choice is replaced on the bar by the target still in force.
    if (m_nMethod == 2 && target == 3) {
        plat::messageBox(QStringLiteral("等分割では楕円／楕円弧を指定できません。"), MB_OK);
        ckExComboIndex(this, 0, kDivItemTarget, m_nTarget);
        return;
    }
    // There is no reset here, so a held point or divider survives. A line picked as divider under
    // target 1 can go on to divide circles after switching to target 2.
    m_nTarget = target;
    ckUpdateRBar(0, 0);
}

void CKOpEntDiv::OnBarParts() {
    int parts = m_nParts;
    // An unreadable or out-of-range entry leaves m_nParts as it was.
    if (ckExInt(this, 1, kDivItemParts, parts) && parts >= kDivPartsMin && parts <= kDivPartsMax) m_nParts = parts;
    ckRefreshPropSheet(1, 1);
    ckShowStatus();
}
