/*
 * Moves or copies the selection along one axis each time a distance arrives from the option bar. A
 * change of the distance item reaches OnBarDistance, which stores the value and hands it to
 * ckApplyDistance; that runs the group's move or copy, counts the edit and asks for a redraw.
 * m_regFrame holds the selection's region for the overlay and has to be read again after an edit,
 * an undo or a redo. m_nEditCn counts the edits made by this command, and undo is offered only
 * while it is above zero.
 */
#include "cmd/ops/edit/op_move_rel.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "cmd/ops/edit/op_xform_util.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/draw/kdc.h"
#include "ui/frame/cmd_target.h"

#include <algorithm>

namespace {

constexpr int kRelItemDir = 41, kRelItemDistance = 167;
constexpr int kRelChange = 1;
constexpr double kRelMax = 1e15;

// The two lines of the combo text stand in the order of m_nDirection, horizontal 0 and vertical 1,
// so swapping them would swap the axes. The all-zero entry ends the table.
const CKRBarItemDef kRelBarCopy[] = {{kRelItemDir, 50, 0, 0, rbText(u"水平コピー\n垂直コピー"), nullptr},
                                     {1, 8, 0, 0, {}, nullptr},
                                     {4, 0, 0, 0, rbText(u"間隔:"), nullptr},
                                     {kRelItemDistance, 44, 0, 0, {}, nullptr},
                                     {0, 0, 0, 0, {}, nullptr}};
const CKRBarItemDef kRelBarMove[] = {{kRelItemDir, 50, 0, 0, rbText(u"水平移動\n垂直移動"), nullptr},
                                     {1, 8, 0, 0, {}, nullptr},
                                     {4, 0, 0, 0, rbText(u"間隔:"), nullptr},
                                     {kRelItemDistance, 44, 0, 0, {}, nullptr},
                                     {0, 0, 0, 0, {}, nullptr}};

const CKOpMakerRegistration kRegMoveRel("CKOpMoveRel", [](const std::vector<int>& args) -> CKOperate* {
    return new CKOpMoveRel(args.empty() ? 0 : args[0]);
});

// The region of entities first .. last - 1 of the group.
bool relEntsRegion(CZlEntGrp* grp, int first, int last, CKDReg2D& out) {
    out.kPreReg();
    bool any = false;
    // Both ends are clamped to the group, so a caller may pass a last index beyond the entity
    // count. Entities that give no region are skipped, and false means that none gave one.
    for (int i = std::max(0, first); i < last && i < grp->ckGetEntCn(); ++i) {
        CKDReg2D r;
        r.kPreReg();
        CZlEnt* e = grp->ckGetEntAt(i);
        if (e && e->coGetReg2D(&r, grp)) {
            out.kExpand(r);
            any = true;
        }
    }
    return any;
}

} // namespace

CKOpMoveRel::CKOpMoveRel(int copy) : m_bCopy(copy ? 1 : 0) {
    ckSetOverlayMode(1);
    m_regFrame.kPreReg();
}

BOOL CKOpMoveRel::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                               unsigned autoFlags) {
    if (!CKOpSeledEdit::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags)) return 0;
    m_regFrame.kPreReg();
    ckGetSelReg2D(&m_regFrame, 1);
    // Starting from zero keeps undo inside the command away from edits made before it began.
    m_nEditCn = 0;
    return 1;
}

int CKOpMoveRel::ckBackStep(int n) {
    const int result = CKOpSeledEdit::ckBackStep(n);
    // The base had no step left to take back, so the selection is dropped and -1 is passed on.
    if (result >= 0) return result;
    m_nPoint = -1;
    if (m_pDoc) m_pDoc->ckClearSel(0, 2, 0);
    return -1;
}

BOOL CKOpMoveRel::ckIsUndoEnabled() { return (m_nEditCn > 0 && CKOpSeledEdit::ckIsUndoEnabled()) ? 1 : 0; }

BOOL CKOpMoveRel::ckIsRedoEnabled() { return CKOpSeledEdit::ckIsUndoEnabled(); }

void CKOpMoveRel::ckOnEditUndo() {
    CKOpSeledEdit::ckOnEditUndo();
    m_regFrame.kPreReg();
    ckGetSelReg2D(&m_regFrame, 0);
    // The count follows the undo without a test of its own and relies on ckIsUndoEnabled refusing
    // at zero: after two moves, two undos bring it from 2 to 0.
    --m_nEditCn;
}

void CKOpMoveRel::ckOnEditRedo() {
    CKOpSeledEdit::ckOnEditRedo();
    m_regFrame.kPreReg();
    ckGetSelReg2D(&m_regFrame, 0);
    ++m_nEditCn;
}

void CKOpMoveRel::ckOnDrawOpe(CKDC& dc) {
    if (opxform::isSet(m_regFrame))
        dc.kDrawOpRect(m_regFrame.vmin, m_regFrame.vmax, opxform::opeRop(), opxform::opePen());
}

BOOL CKOpMoveRel::ckGetOpeReg2D(CKDReg2D& region) {
    if (!opxform::isSet(m_regFrame)) return 0;
    region = m_regFrame;
    return 1;
}

int CKOpMoveRel::ckApplyDistance(double distance) {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp || distance == 0.0) return 0;
    CKDReg2D old;
    old.kPreReg();
    // The region is taken before the edit because a move leaves the old place to be redrawn as
    // well.
    const BOOL hadOld = ckGetSelReg2D(&old, 0);
    // A signed distance chooses the side: -25 with direction 1 gives the vector (0, -25).
    const tagDVT2D vec = m_nDirection == 0 ? tagDVT2D{distance, 0.0} : tagDVT2D{0.0, distance};
    CKDReg2D changed;
    changed.kPreReg();
    if (m_bCopy) {
        // The count from before the copy marks where the new entities begin. With 10 entities and
        // 3 copies added, the region is gathered from indexes 10 to 12.
        const int n = grp->ckGetEntCn(), k = grp->ckGetSelCn();
        if (!grp->ckCmdCopyMov(vec, 0, nullptr)) return 0;
        relEntsRegion(grp, n, std::max(n + k, grp->ckGetEntCn()), changed);
    } else {
        if (!grp->ckCmdMove(vec, 0, nullptr)) return 0;
        ckGetSelReg2D(&changed, 0);
    }
    // Reached only after a successful edit; the early returns above leave the count and the frame
    // as they were.
    ++m_nEditCn;
    ckSetModifiedFlag(1);
    m_regFrame.kPreReg();
    ckGetSelReg2D(&m_regFrame, 0);
    if (hadOld) ckUpdateDrawHint4(&old);
    if (opxform::isSet(changed)) ckUpdateDrawHint4(&changed);
    ckSetFocusCtrl(kRelItemDir, 0);
    return 1;
}

void CKOpMoveRel::OnBarDirection() {
    int dir = m_nDirection;
    // The index goes through a local, so a failed read or a value outside 0 and 1 leaves the
    // direction unchanged.
    if (ckExComboIndex(this, 1, kRelItemDir, dir) && dir >= 0 && dir <= 1) m_nDirection = dir;
    ckSetFocusCtrl(kRelItemDistance, 0);
}

void CKOpMoveRel::OnBarDistance() {
    double d = m_dDistance;
    if (!ckExLength(this, 1, kRelItemDistance, d)) return;
    m_dDistance = d;
    ckApplyDistance(d);
}

int CKOpMoveRel::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    pack->ckExchangeInt(0, m_nDirection, 0, 1, 0);
    pack->ckExchangeDouble(1, m_dDistance, -kRelMax, kRelMax, 0.0);
    return 1;
}

void CKOpMoveRel::ckSetCmdValue(int index, double value, int mode) {
    switch (index) {
    case 101:
    case 102: {
        int dir = index - 101;
        // The combo is set first because OnBarDirection reads the direction back from it;
        // otherwise the old entry would overwrite the new choice. Index 102 gives direction 1,
        // vertical.
        ckExComboIndex(this, 0, kRelItemDir, dir);
        m_nDirection = index - 101;
        OnBarDirection();
        return;
    }
    case 103: ckSetFocusCtrl(kRelItemDistance, 1); return;
    default: CKOpSeledEdit::ckSetCmdValue(index, value, mode);
    }
}

void CKOpMoveRel::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (cmdUI && (index == 101 || index == 102)) {
        cmdUI->SetCheck(m_nDirection == index - 101 ? 1 : 0);
        return;
    }
    CKOpSeledEdit::ckUpdateCmdUI(index, cmdUI);
}

const CKRBarItemDef* CKOpMoveRel::ckGetRBarDef() { return m_bCopy ? kRelBarCopy : kRelBarMove; }

void CKOpMoveRel::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOpSeledEdit::ckDoRBarExchange(ex);
    ckSetCtrlRange(kRelItemDistance, -kRelMax, kRelMax);
    ckDDXComboIndex(ex, kRelItemDir, m_nDirection);
    ckDDXLength(ex, kRelItemDistance, m_dDistance, RBX_ROUNDLEN);
    // Focus moves to the distance only when the bar is being filled, not when its values are read
    // back.
    if (ex->m_nDirection == 0) ckSetFocusCtrl(kRelItemDistance, 0);
}

void CKOpMoveRel::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(kRelItemDir, kRelChange, [this](UINT) { OnBarDirection(); })
        .On(kRelItemDistance, kRelChange, [this](UINT) { OnBarDistance(); });
    CKOpSeledEdit::ckBuildMsgMap(map);
}
