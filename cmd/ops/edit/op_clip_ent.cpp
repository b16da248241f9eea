/*
 * Cuts one stretch out of a single entity, given by a start point, a pick on the entity and an end
 * point. ckOnStep runs m_nPoint through 0, 1 and 2, then marks the stretch as free tracks and
 * either erases it and starts over, or cuts it loose and goes to step 3. There the piece,
 * remembered as m_nTarget, has its values edited in the bar: the handlers write into a value cache
 * and ckApplyEdit carries them to the entity. Two caches serve this, the inherited one for types 3
 * and 4 and m_pOvalCache for 5 and 6. ckReset and ckRestart are called as a pair to return to the
 * start.
 */
#include "cmd/ops/edit/op_clip_ent.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "cmd/ops/edit/op_clip_section.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/geom/ptrk_grp.h"
#include "db/geom/reg2d.h"

#include <cmath>
#include <vector>

namespace {

constexpr int kClipItemR1 = 164, kClipItemR2 = 165, kClipItemAngle = 175;
// The Ctrl bit of the Windows mouse flags.
constexpr UINT kClipMkCtrl = 0x8;
// Pi / 180. The bar handler works in degrees, the cache in radians.
constexpr double kClipDegToRad = 0.017453292519943295;

const CKRBarItemDef kClipCircBar[] = {{4, 0, 0, 0, rbText(u"半径:"), nullptr},
                                      {kClipItemR1, 44, 0, 0, {}, nullptr},
                                      {0, 0, 0, 0, {}, nullptr}};
const CKRBarItemDef kClipOvalBar[] = {{4, 0, 0, 0, rbText(u"長径:"), nullptr}, {kClipItemR1, 44, 0, 0, {}, nullptr},
                                      {4, 0, 0, 0, rbText(u"短径:"), nullptr}, {kClipItemR2, 44, 0, 0, {}, nullptr},
                                      {4, 0, 0, 0, rbText(u"回転角:"), nullptr}, {kClipItemAngle, 44, 0, 0, {}, nullptr},
                                      {0, 0, 0, 0, {}, nullptr}};
const CKRBarItemDef kClipEmptyBar[] = {{0, 0, 0, 0, {}, nullptr}};

// The first argument chooses between erasing (non-zero) and cutting loose (0); without arguments
// the command erases.
const CKOpMakerRegistration kRegClipEnt("CKOpClipEnt", [](const std::vector<int>& args) -> CKOperate* {
    return new CKOpClipEnt(args.empty() ? 1 : args[0]);
});

// The entity types a stretch can be taken from. A null entity counts as type 0 and is refused, so
// callers need no check of their own.
bool clipTraceable(CZlEnt* e) {
    const int t = e ? e->ckType() : 0;
    return t == 1 || t == 3 || t == 4 || t == 5 || t == 6;
}

// The ellipse values of the command's group.
class ClipOvalCache : public CKSelCurveCache {
public:
    // A cache is built for one type of curve, here 5, while the command's own base is built for 3;
    // hence this second object.
    explicit ClipOvalCache(CKOperate* op) : CKSelCurveCache(nullptr, 5), m_pOp(op) {}

protected:
    // Asks the command each time, so the cache works on the same group as the command does.
    CZlEntGrp* ckCacheGroup() override { return m_pOp->ckThisEntGrp(); }

private:
    CKOperate* m_pOp;
};

} // namespace

CKOpClipEnt::CKOpClipEnt(int erase)
    : CKSelCurveCache(nullptr, 3), m_bErase(erase ? 1 : 0), m_pOvalCache(std::make_unique<ClipOvalCache>(this)) {
    ckSetOverlayMode(1);
}

// Entities masked with Ctrl must not stay masked after the command has gone.
CKOpClipEnt::~CKOpClipEnt() {
    if (m_pBase) m_pBase->ckClearAllSelMaskBit(0);
}

// The caller's point count is ignored: the steps 0 to 3 always need four slots.
BOOL CKOpClipEnt::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                               unsigned autoFlags) {
    (void)pointMax;
    return CKOperate::ckInitialize(doc, srcDoc, base, cmdId, 4, autoFlags);
}

UINT CKOpClipEnt::ckGetStepMessageID() {
    switch (m_nPoint) {
    case 0: return 10717;
    case 1: return 10748;
    case 2: return 10718;
    default: return 10924;
    }
}

// Forgets the picked entity and goes back to step 0. m_vtStart is not touched, which the failed
// cut in ckOnStep relies on.
BOOL CKOpClipEnt::ckRestart(int flag) {
    m_nPoint = 0;
    m_pTraced = nullptr;
    m_nTraced = -1;
    return CKOperate::ckRestart(flag);
}

// Also empties the free tracks, so that a half-finished stretch does not leak into the next cut.
BOOL CKOpClipEnt::ckReset(BOOL restart) {
    m_pTraced = nullptr;
    m_nTraced = -1;
    if (CZlEntGrp* grp = ckThisEntGrp())
        if (grp->thisPtrkGrpFree()) grp->thisPtrkGrpFree()->ckEmpty();
    return CKOperate::ckReset(restart);
}

// The piece is kept as an index and looked up on every call, so no pointer is held across an edit.
// If the group has no entity there, the target is forgotten and later calls return null at once.
CZlEnt* CKOpClipEnt::ckGetTargetEnt() {
    CZlEntGrp* grp = ckThisEntGrp();
    CZlEnt* e = (grp && m_nTarget >= 0) ? grp->ckGetEntAt(m_nTarget) : nullptr;
    if (!e) m_nTarget = -1;
    return e;
}

// Leaves the edit step. The cut and the edited values stay in the drawing; only the selection and
// the target are dropped, and the sheet is told last, when the step is already back at 0.
void CKOpClipEnt::endEdit() {
    if (m_pDoc) m_pDoc->ckClearSel(0, 0, 0);
    m_nTarget = -1;
    ckReset(0);
    ckRestart(0);
    ckPostSheetCode2();
}

// From the edit step this ends the edit and does not return to the end point, since the entity has
// been cut by then. Going back from step 1 lifts all Ctrl masks, and from step 2 it forgets the
// picked entity.
int CKOpClipEnt::ckBackStep(int n) {
    if (m_nPoint == 3) {
        endEdit();
        return 1;
    }
    if (m_nPoint == 1 && m_pBase) m_pBase->ckClearAllSelMaskBit(0);
    if (m_nPoint == 2) {
        m_pTraced = nullptr;
        m_nTraced = -1;
        m_nTarget = -1;
    }
    return CKOperate::ckBackStep(n);
}

// Ctrl has its own meaning at the pick, so it is noted in m_bCtrl and removed from the flags
// before CKOperate handles the press.
BOOL CKOpClipEnt::ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) {
    m_bCtrl = (flags & kClipMkCtrl) ? 1 : 0;
    return CKOperate::ckOnLButtonDown(flags & ~kClipMkCtrl, x, y, view);
}

// Expects the stretch already marked in the free tracks and leaves them empty on the paths that
// reach the cut. Returns 1 only when the clip was carried out.
int CKOpClipEnt::ckCutTrackedStretch(CZlEntGrp* grp) {
    CZlPtrkGrp* free = grp ? grp->thisPtrkGrpFree() : nullptr;
    if (!free || free->ckGetCn() == 0) return 0;
    std::vector<CZlEnt*> pieces;
    // A trial run: the pieces are wanted only to learn whether the tracks cut anything, and are
    // dropped again. The recorded command below is thus not started for a stretch that yields
    // nothing.
    const int clipped = grp->ckGetClipFree(0, pieces);
    const bool any = !pieces.empty();
    for (CZlEnt* e : pieces) e->ckDel();
    if (!clipped || !any) {
        free->ckEmpty();
        return 0;
    }
    int ok = grp->ckCmdParent(27);
    ok = ok && grp->ckCmdClip(0, 0, 1, 0, 1);
    free->ckEmpty();
    return ok ? 1 : 0;
}

// A rejected input leaves the step unchanged, so the user can simply click again. The sheet and
// the status line are refreshed after every input, accepted or not.
int CKOpClipEnt::ckOnStep() {
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return m_nPoint;
    const tagDVT2D p = m_vtInput;
    if (m_pvtPoint && m_nPoint >= 0 && m_nPoint < m_nPointMax) m_pvtPoint[m_nPoint] = p;
    switch (m_nPoint) {
    case 0:
        if (m_pDoc) m_pDoc->ckClearSel(0, 2, 0);
        m_vtStart = p;
        m_nPoint = 1;
        break;
    case 1: {
        // The view is prepared first, as the picks that follow depend on it.
        if (CZilView* v = ckGetView()) ckPreparePick(v);
        CZlEnt* ent = nullptr;
        int index = -1;
        // Ctrl held at the press, or at the move that brought the pointer here.
        if (m_bCtrl || (UINT(m_navi.m_uMouseFlags) & kClipMkCtrl)) {
            // Ctrl masks the entity from the trace, or unmasks it.
            if (grp->_ckSelObj(&p, &ent, &index, 1, 0, nullptr, nullptr, nullptr, nullptr, 1) && ent) {
                // A second Ctrl pick on the same entity lifts its mask. The step stays at 1, so
                // several entities can be masked in a row before the real pick.
                if (ent->IsSelMasked()) {
                    m_pBase->ckClearSelMaskBit(ent, index);
                } else {
                    m_pBase->ckSetSelMaskBit(ent, index);
                }
            }
            if (ent) ckUpdateDrawHint3(ent);
            m_nTarget = -1;
            break;
        }
        // Masked entities and types that cannot be traced are passed over, by the same tests as in
        // ckClearNaviState.
        if (!grp->_ckSelObjReverse(&p, &ent, &index, 1, 0, nullptr, nullptr, nullptr, nullptr, 1, 0) || !ent ||
            !clipTraceable(ent) || ent->IsSelMasked())
            break;
        // The click is moved onto the entity. This point later goes to ckAddStretchTracks together
        // with the two ends, to tell which part of the entity is meant.
        tagDVT2D on = p;
        ent->ckGetNearPrjVt(&p, &on);
        m_pTraced = ent;
        m_nTraced = index;
        m_vtOnEnt = on;
        m_nPoint = 2;
        break;
    }
    case 2: {
        CZlEnt* ent = m_pTraced;
        // The drawing may have changed since the pick, so the pointer is only compared with the
        // entity now at that index and not followed until they match. On a mismatch the command
        // starts over.
        if (!ent || grp->ckGetEntAt(m_nTraced) != ent) {
            ckReset(0);
            ckRestart(0);
            break;
        }
        // Both ends are brought onto the entity, since the clicks may lie beside it.
        tagDVT2D a = m_vtStart, b = p;
        ent->ckGetNearPrjVt(&m_vtStart, &a);
        ent->ckGetNearPrjVt(&p, &b);
        // An end point on the start point marks nothing.
        const double dx = b.x - a.x, dy = b.y - a.y;
        // The limit is a squared distance, so it stands for 1e-7: ends 1e-8 apart give 1e-16 and
        // are refused. The step stays at 2 for another end point.
        if (dx * dx + dy * dy < 1e-14) break;
        if (m_pDoc) m_pDoc->ckClearSel(0, 2, 0);
        // Older tracks must go first, or they would be cut along with this stretch.
        if (grp->thisPtrkGrpFree()) grp->thisPtrkGrpFree()->ckEmpty();
        if (!CKOpClipSection::ckAddStretchTracks(grp, ent, m_nTraced, a, m_vtOnEnt, b, 0)) {
            ckReset(0);
            ckRestart(0);
            break;
        }
        // The extent is taken while the entity is still whole, because the area to redraw includes
        // the part about to be removed.
        CKDReg2D region;
        region.kPreReg();
        ent->coGetReg2D(&region, grp);
        if (m_bErase) {
            if (CKOpClipSection::ckEraseTrackedStretch(grp, &region)) ckSetModifiedFlag(1);
            ckUpdateDrawHint4(&region);
            ckReset(0);
            ckRestart(0);
            break;
        }
        // After a failed cut the start point still holds, so the command resumes at the entity
        // pick. Step 1 has to be set after ckRestart, which would put it back to 0.
        if (!ckCutTrackedStretch(grp)) {
            ckReset(0);
            ckRestart(0);
            m_nPoint = 1;
            break;
        }
        ckSetModifiedFlag(1);
        ckUpdateDrawHint4(&region);
        // The clip leaves its piece selected; the first selected entity becomes the one to edit,
        // or none if nothing is selected.
        m_nTarget = grp->ckGetSelCn() > 0 ? grp->ckGetSelAt(0) : -1;
        m_pTraced = nullptr;
        // Both caches still hold the values of an earlier selection and are told to read anew.
        ckIsSelChanged(1);
        m_pOvalCache->ckIsSelChanged(1);
        // The step must be 3 before the sheet and the bar are rebuilt, as ckGetPropSheetID and
        // ckGetRBarDef offer the edit only then.
        m_nPoint = 3;
        ckPostSheetCode2();
        ckUpdateRBar(0, 0);
        break;
    }
    default:
        endEdit();
        break;
    }
    ckRefreshPropSheet(1, 1);
    ckShowStatus();
    return m_nPoint;
}

// Marks the entity under the pointer at step 1 only when a click would accept it, so the highlight
// never promises a pick that ckOnStep would refuse.
void CKOpClipEnt::ckClearNaviState() {
    m_navi.m_uNaviEnt = 0;
    if (m_nPoint != 1) return;
    CZlEntGrp* grp = ckThisEntGrp();
    CZlEnt* ent = nullptr;
    int index = -1;
    const tagDVT2D at = m_vtInput;
    if (grp && grp->_ckSelObjReverse(&at, &ent, &index, 1, 0, nullptr, nullptr, nullptr, nullptr, 1, 0) &&
        clipTraceable(ent) && !ent->IsSelMasked()) {
        m_navi.m_iSnapEnt[0] = index;
        m_navi.m_pcGrpSnap[0] = grp;
        m_navi.m_uNaviEnt = 256;
    }
}

// Once a piece is being edited its extent is the region; without one the inherited answer applies.
BOOL CKOpClipEnt::ckGetOpeReg2D(CKDReg2D& region) {
    CZlEnt* e = ckGetTargetEnt();
    CKDReg2D r;
    if (!e || !e->coGetReg2D(&r, ckThisEntGrp())) return CKOperate::ckGetOpeReg2D(region);
    region = r;
    return 1;
}

// ---- the piece's values ----

double* CKOpClipEnt::ckGetSelCircR(int force) {
    CZlEnt* e = ckGetTargetEnt();
    if (!e || (e->ckType() != 3 && e->ckType() != 4)) return nullptr;
    return CKSelCurveCache::ckGetSelCircR(force);
}

double* CKOpClipEnt::ckGetSelOval2RA(int force) {
    CZlEnt* e = ckGetTargetEnt();
    if (!e || (e->ckType() != 5 && e->ckType() != 6)) return nullptr;
    return m_pOvalCache->ckGetSelOval2RA(force);
}

// Carries the cached values to the piece through the cache that fits its type. Other types return
// FALSE and nothing is marked as modified.
BOOL CKOpClipEnt::ckApplyEdit(int arg) {
    CZlEnt* e = ckGetTargetEnt();
    if (!e) return FALSE;
    CZlEntGrp* grp = ckThisEntGrp();
    CKDReg2D region;
    region.kPreReg();
    e->coGetReg2D(&region, grp);
    const int t = e->ckType();
    const BOOL ok = (t == 3 || t == 4) ? CKSelCurveCache::ckApplyEdit(arg)
                    : (t == 5 || t == 6) ? m_pOvalCache->ckApplyEdit(arg)
                                         : FALSE;
    if (!ok) return FALSE;
    ckSetModifiedFlag(1);
    // The piece is looked up again, because the edit may have put another entity in its place. The
    // region joins the old and new extents: when a radius goes from 10 to 4, the outer ring is
    // still redrawn.
    if (CZlEnt* after = ckGetTargetEnt()) {
        CKDReg2D r;
        if (after->coGetReg2D(&r, grp)) region.kExpand(r);
    }
    ckUpdateDrawHint4(&region);
    return TRUE;
}

// ---- the sheet and the bar of the edit ----

int CKOpClipEnt::ckGetPropSheetID(int* count, const int** pageIds, int* show) {
    static const int kCircPages[] = {10005, 10002};
    static const int kOvalPages[] = {10007, 10002};
    static const int kAttrPages[] = {10002};
    CZlEnt* e = m_nPoint == 3 ? ckGetTargetEnt() : nullptr;
    if (!e) return CKOperate::ckGetPropSheetID(count, pageIds, show);
    const int t = e->ckType();
    const int* pages = nullptr;
    int n = 0;
    if (t == 3 || t == 4) {
        pages = kCircPages;
        n = 2;
    } else if (t == 5 || t == 6) {
        pages = kOvalPages;
        n = 2;
    } else if (t == 1 || t == 58) {
        pages = kAttrPages;
        n = 1;
    }
    if (count) *count = n;
    if (pageIds) *pageIds = pages;
    if (show) *show = 0;
    return m_bErase ? 10617 : 10618;
}

// Must agree with ckDoRBarExchange: both show values only at step 3 of the cutting variant, a
// single radius for types 3 and 4 and three values for 5 and 6.
const CKRBarItemDef* CKOpClipEnt::ckGetRBarDef() {
    if (m_bErase || m_nPoint != 3) return kClipEmptyBar;
    CZlEnt* e = ckGetTargetEnt();
    const int t = e ? e->ckType() : 0;
    if (t == 3 || t == 4) return kClipCircBar;
    if (t == 5 || t == 6) return kClipOvalBar;
    return kClipEmptyBar;
}

// The bar is tied directly to the cache's values. The ellipse array holds the two radii in 0 and 1
// and the angle, in radians, in 2.
void CKOpClipEnt::ckDoRBarExchange(CKRBarExchange* ex) {
    if (!m_bErase && m_nPoint == 3) {
        if (double* r = ckGetSelCircR(0)) {
            ckDDXLength(ex, kClipItemR1, *r, RBX_ROUNDLEN);
        } else if (double* o = ckGetSelOval2RA(0)) {
            ckDDXLength(ex, kClipItemR1, o[0], RBX_ROUNDLEN);
            ckDDXLength(ex, kClipItemR2, o[1], RBX_ROUNDLEN);
            ckDDXAngleRad(ex, kClipItemAngle, o[2], RBX_ROUNDANG);
        }
    }
    CKOperate::ckDoRBarExchange(ex);
}

void CKOpClipEnt::ckBuildMsgMap(CKOpMsgMap& map) {
    constexpr int kChange = 1;
    map.On(kClipItemR1, kChange, [this](UINT) { OnBarRadius(kClipItemR1); })
        .On(kClipItemR2, kChange, [this](UINT) { OnBarRadius(kClipItemR2); })
        .On(kClipItemAngle, kChange, [this](UINT) { OnBarAngle(); });
    CKOperate::ckBuildMsgMap(map);
}

// The second radius exists only for the ellipse: for a circle the first branch refuses that id and
// the oval getter gives null, so nothing happens.
void CKOpClipEnt::OnBarRadius(int id) {
    if (double* r = ckGetSelCircR(0); r && id == kClipItemR1) {
        double v = *r;
        // Written as a negated comparison so that a value which is not a number is refused along
        // with zero, negative and tiny radii. The cache then keeps its old value.
        if (!ckExLength(this, 1, id, v) || !(v > 1e-6)) return;
        *r = v;
        // The value is flagged as changed before ckApplyEdit runs; the ellipse has one such flag
        // for each of its three values.
        g_byCircR |= 0x01;
    } else if (double* o = ckGetSelOval2RA(0)) {
        const int k = id == kClipItemR1 ? 0 : 1;
        double v = o[k];
        if (!ckExLength(this, 1, id, v) || !(v > 1e-6)) return;
        o[k] = v;
        g_byOval2RA[k] |= 0x01;
    } else {
        return;
    }
    ckApplyEdit(0);
    ckRefreshPropSheet(1, 1);
}

void CKOpClipEnt::OnBarAngle() {
    double* o = ckGetSelOval2RA(0);
    if (!o) return;
    // Converted to degrees for the bar and back afterwards: an entry of 90 is stored as about
    // 1.5708.
    double degrees = o[2] / kClipDegToRad;
    if (!ckExAngle(this, 1, kClipItemAngle, degrees)) return;
    o[2] = degrees * kClipDegToRad;
    g_byOval2RA[2] |= 0x01;
    ckApplyEdit(0);
}
