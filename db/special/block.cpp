/*
 * Implements the block entity, which owns a nested entity group and passes moves, scalings,
 * rotations, drawing and printing on to it. A transform changes the block's own data first, then
 * the members inside a CZlBlkMemberCtx that puts the shared database and drawing state back, and
 * last marks the extent invalid or measures it again. Extents are cached in m_regBox:
 * coGetEntReg2D reads the cache while it is valid and otherwise recalculates it from border and
 * members. Blocks may contain blocks, so several methods climb or descend the nesting. Scale
 * changes meet in scaleAboutIns, except where only m_dScale changes.
 */
#include "db/special/block.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/pending.h"
#include "db/core/prop.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/geom/distance.h"
#include "db/geom/mvar.h"
#include "db/geom/ptrk_grp.h"
#include "db/geom/point_transform.h"
#include "db/geom/scan_crs.h"
#include "db/select/filter.h"
#include "db/core/ppp_tbl.h"
#include "db/special/param_exe.h"
#include "db/special/ref_ent.h"

#include <cmath>


// ---- member context ----

CZlBlkMemberCtx::CZlBlkMemberCtx(CZlEntGrp* grp, CKDC* dc) : m_grp(grp), m_dc(dc) {
    // Only remembered here; the destructor writes it back, so a base that changes while the
    // members are worked on does not stick.
    if (m_grp) m_base = m_grp->thisDbBase();
    if (m_dc) {
        m_dcGrp = m_dc->thisEntGrp();
        // The drawing context points at the member group while the object lives. The
        // selection-only flag is cleared so that it is not applied to the members, and its old
        // value returns with the outer group.
        m_dc->coSetEntGrp(m_grp);
        m_selOnly = m_dc->m_bSelOnly;
        m_dc->m_bSelOnly = 0;
    }
}

CZlBlkMemberCtx::~CZlBlkMemberCtx() {
    if (m_grp) m_grp->coSetDbBase(m_base);
    if (m_dc) {
        m_dc->coSetEntGrp(m_dcGrp);
        m_dc->m_bSelOnly = m_selOnly;
    }
}

// ---- block data ----

_CTvBlock::_CTvBlock() = default;
_CTvBlock::~_CTvBlock() = default;

CZlEntGrp* _CTvBlock::thisGrpPa() const {
    return m_pGrp ? m_pGrp->thisGrpPa() : nullptr;
}
CZlBase* _CTvBlock::thisDbBase() const {
    return m_pGrp ? m_pGrp->thisDbBase() : nullptr;
}
int _CTvBlock::coGetEntCn() const {
    return m_pGrp ? m_pGrp->ckGetEntCn() : 0;
}
int _CTvBlock::coGetBlockCn() const {
    return m_pGrp ? m_pGrp->ckGetBlockCn() : 0;
}

int _CTvBlock::_ckCopy_CTvBlock(_CTvBlock& target) const {
    if (&target == this) return 1;
    if (!_ckCopy_CZlSymb(target)) return 0;
    target.m_dwMode = m_dwMode;
    target.m_iReserved = m_iReserved;
    target.m_dZScale = m_dZScale;
    // Members are copied only into a group the target already owns; this method creates none. With
    // a group missing on either side, the copy of the plain data counts as success.
    if (m_pGrp && target.m_pGrp) return m_pGrp->_ckCopy_ZlEntGrp(*target.m_pGrp);
    return 1;
}

int _CTvBlock::IndexFromOf(int type) {
    switch (type) {
    case 27:
        return 1;
    case 28:
        return 2;
    case 29:
        return 3;
    default:
        return 0;
    }
}

void _CTvBlock::coSetBlkModeI(int index) {
    // Both direction bits are cleared first, so they are never set together here; an index other
    // than 0 or 2 leaves the block with neither.
    m_dwMode &= ~(BLK_UP | BLK_DOWN);
    if (index == 2)
        m_dwMode |= BLK_DOWN;
    else if (index == 0)
        m_dwMode |= BLK_UP;
}

int _CTvBlock::coGetBlkModeI() const {
    const DWORD m = coGetBlkMode();
    // Compared for equality rather than by bit, so a mode with neither direction, or with further
    // bits set, gives 1.
    if (m == BLK_UP) return 0;
    if (m == BLK_DOWN) return 2;
    return 1;
}

void _CTvBlock::coSetBlkDetail(int on) {
    // Switching detail on also fixes the dimension scale, but switching it off clears only
    // BLK_DETAIL: on followed by off leaves BLK_DIMFIX set.
    if (on)
        m_dwMode |= BLK_DIMFIX | BLK_DETAIL;
    else
        m_dwMode &= ~BLK_DETAIL;
}

int _CTvBlock::coGetBlkType() const {
    if (m_dwMode & BLK_DETAIL) return 2;
    return coGetBlkFrom() == 1 ? 1 : 0;
}

void _CTvBlock::coChxBlkType(int type) {
    if (type == 0) {
        m_dwMode &= ~BLK_DETAIL;
    } else if (type == 2) {
        // Unlike coSetBlkDetail, this also brings m_dScale level with m_dZScale. Type 1 matches
        // neither branch and changes nothing.
        m_dwMode |= BLK_DIMFIX | BLK_DETAIL;
        m_dScale = m_dZScale;
    }
}

void _CTvBlock::coSetBlkDimMode(int mode) {
    if (mode == 1) {
        m_dwMode &= ~BLK_DIMFIX;
    } else if (mode == 2) {
        m_dwMode |= BLK_DIMFIX;
    } else if (mode == 0) {
        // Origin kind read as a signed 4-bit value.
        const int from = int(m_dwMode & BLK_FROM);
        // Values from 8 up wrap to negative: 15 becomes -1, while 3 stays 3 and is the one kind
        // that turns BLK_DIMFIX on.
        const int kind = from >= 8 ? from - 16 : from;
        setBit(BLK_DIMFIX, kind == 3);
    }
}

// ---- block entity ----

CZlBlock::CZlBlock(CZlEntGrp* grp) {
    // The new group gets the parent group and this block as its owner; coIsGrpPaRpict climbs
    // through that owner link. A null grp gives a group without database or parent.
    m_pGrp.reset(new CZlEntGrp(grp ? grp->thisDbBase() : nullptr, grp, this));
    m_regBox.kPreReg();
}

CZlBlock::~CZlBlock() = default;

int CZlBlock::ckType() {
    return 99;
}

CZlBlock* CZlBlock::s_ckAsBlock(CZlEnt* ent) {
    // The type is compared first, so the dynamic cast runs only for entities that claim to be
    // blocks; null gives null.
    return (ent && ent->ckType() == 99) ? dynamic_cast<CZlBlock*>(ent) : nullptr;
}
UINT CZlBlock::coKind() {
    return 8;
}
const QString* CZlBlock::cvGetStr() {
    return &m_strName;
}
CZlSubGrp* CZlBlock::ckGetSubGrp() {
    return &m_border.theSubGrp();
}
void CZlBlock::ckOnChxBlkScale(double) {}

void CZlBlock::coInvalidate() {
    m_dwValid = 0;
    // The members' group is invalidated as well, otherwise the next recalculation could build on
    // an outdated member extent.
    if (m_pGrp) m_pGrp->coInvalidate();
}

bool CZlBlock::isTopLevel(CZlEntGrp* parent) const {
    return parent && (parent->coIsEntGrpRt() || parent->coIsEntGrpEd());
}

CKObjZil* CZlBlock::ckDup(CZlEntGrp* grp) {
    // Without a target group the copy is placed under the same parent as the original.
    auto* copy = new CZlBlock(grp ? grp : thisGrpPa());
    static_cast<_CZlEntAttr&>(*copy) = *this;
    copy->m_bySymb = m_bySymb;
    copy->m_byOpt = m_byOpt;
    _ckDupPropParam(copy, OPT_PROP);
    // A block without all its members would be another block.
    if (!_ckCopy_CTvBlock(*copy)) {
        copy->ckDel();
        return nullptr;
    }
    return copy;
}

// ---- extents ----

void CZlBlock::coGetBoxReg2DEmpty(CKDReg2D* out, CKDC* dc) const {
    // Half the side of the square that stands in for an empty block. Dividing by the surface scale
    // keeps its drawn size steady: with sm_nPrmCharSz at 3 it is 30, and at scale 0.5 it becomes
    // 60 drawing units. A zero scale skips the division.
    double half = 6.0 * _CKMVar::sm_nPrmCharSz + 12.0;
    const CKDC* surface = dc ? dc : CKDC::s_ckGetRegKDC();
    if (surface && surface->m_dScaleX != 0.0) half /= std::fabs(surface->m_dScaleX);
    *out = CKDReg2D(m_vtIns.x - half, m_vtIns.y - half, m_vtIns.x + half, m_vtIns.y + half);
}

int CZlBlock::coGetBoxReg2D(CKDReg2D* out, CKDC* dc) {
    if (!coIsValid()) ckCalReg2D(nullptr, thisGrpPa());
    *out = m_regBox;
    // Width and height must both be positive, so an extent without height, as a single horizontal
    // line gives, is replaced by the square too. The result 0 tells the caller that the square was
    // used.
    if (out->dx() > 0.0 && out->dy() > 0.0) return 1;
    coGetBoxReg2DEmpty(out, dc);
    return 0;
}

int CZlBlock::_ckGetLabelStr(QString& out, int withProps) const {
    return CZlRefEnt::s_ckGetLabelStrWithProp(m_strName, m_pProp.get(), out, withProps);
}

int CZlBlock::_ckGetReg2DLable(CKDReg2D* out) const {
    const CKDC* dc = CKDC::s_ckGetRegKDC();
    if (!dc || !dc->thisDbBase()) return 0;
    return zllabel::labelReg(m_strName, m_pProp.get(), m_vtIns, out);
}

CKDReg2D CZlBlock::cachedBox(CZlEntGrp* parent) const {
    CKDReg2D box = m_regBox;
    if (!(box.dx() > 0.0 && box.dy() > 0.0)) coGetBoxReg2DEmpty(&box, nullptr);
    // Insertion point and label count only when the parent is a root or edited group, which
    // matches ckDraw: it draws no label for a nested block.
    if (isTopLevel(parent)) {
        box.kExpand(m_vtIns);
        CKDReg2D label;
        if (_ckGetReg2DLable(&label)) box.kExpand(label);
    }
    return box;
}

UINT CZlBlock::_coCalReg2D(CKDReg2D* reg, CKDReg2D* clineReg, CZlEntGrp* grp) {
    // The cache is rebuilt from nothing, border pieces first and members after, so it can shrink
    // as well as grow.
    m_regBox.kPreReg();
    if (m_border.hasPieces()) {
        m_border.theSubGrp().ckCalReg2D(&m_border.m_reg);
        m_regBox.kExpand(m_border.m_reg);
    }
    CKDReg2D members, membersAll;
    members.kPreReg();
    membersAll.kPreReg();
    UINT flags = 0;
    if (m_pGrp) {
        CZlBlkMemberCtx ctx(m_pGrp.get(), nullptr);
        _COFilterDispStack all(m_pGrp->thisDbBase(), 0, 0, 0);
        flags = m_pGrp->coCalReg2D(0, &members, &membersAll);
        if (flags & 1) {
            // A border without pieces of its own takes over the members' extent.
            if (!m_border.hasPieces()) m_border.m_reg = members;
            m_regBox.kExpand(members);
        }
    }
    // The cached extent already holds the members' extent.
    const CKDReg2D box = cachedBox(parentOr(grp));
    if (clineReg) {
        *clineReg = box;
        // Bit 2 says that membersAll was filled; without it the region must not be merged.
        if (flags & 2) clineReg->kExpand(membersAll);
    }
    _coValidate();
    // For a CLine block only clineReg is filled and reg stays as it was, so callers have to look
    // at the returned bits before using either region.
    if (ckIsCLine()) return 2;
    if (reg) *reg = box;
    return flags | 1;
}

UINT CZlBlock::_coGetReg2D(CKDReg2D* reg, CKDReg2D* clineReg) {
    CKDReg2D box = cachedBox(thisGrpPa());
    const bool hasMembers = m_pGrp && m_pGrp->ckGetEntCn() > 0;
    if (clineReg) {
        *clineReg = box;
        CKDReg2D all;
        if (hasMembers && m_pGrp->ckGetReg2DCline(&all)) clineReg->kExpand(all);
    }
    // While the members are edited, the tracks of their clip selection count too.
    if (CZlBase* b = m_pGrp ? m_pGrp->thisDbBase() : nullptr; b && b->thisEntGrp() == m_pGrp.get())
        for (CZlPtrkGrp* t : {m_pGrp->thisPtrkGrpLoop(), m_pGrp->thisPtrkGrpFree()}) {
            CKDReg2D r;
            if (t && t->ckGetCn() > 0 && t->ckGetReg2D(r)) box.kExpand(r);
        }
    if (ckIsCLine()) return 2;
    // Edited clip tracks have widened box by now, but clineReg was filled before them and lacks
    // that addition.
    if (reg) *reg = box;
    return (hasMembers && m_pGrp->coIsVisGrpCLine()) ? 3 : 1;
}

void CZlBlock::ckCalReg2D(CKDReg2D* reg, CZlEntGrp* grp) {
    CKDReg2D a, b;
    const UINT flags = _coCalReg2D(&a, &b, grp);
    // A null reg is the way to refresh the cache alone: the calculation above has already stored
    // and validated it.
    if (!reg) return;
    reg->kPreReg();
    if (flags & 1) reg->kExpand(a);
    if (flags & 2) reg->kExpand(b);
}

int CZlBlock::ckGetReg2D(CKDReg2D* reg) {
    CKDReg2D a, b;
    const UINT flags = _coGetReg2D(&a, &b);
    if (reg) {
        reg->kPreReg();
        if (flags & 1) reg->kExpand(a);
        if (flags & 2) reg->kExpand(b);
    }
    return 1;
}

UINT CZlBlock::coGetEntReg2D(CKDReg2D* reg, CKDReg2D* clineReg, CZlEntGrp* grp) {
    // The single place where the cached path and the recalculating one are chosen. Both report
    // with the same bits: 1 for reg, 2 for clineReg.
    return coIsValid() ? _coGetReg2D(reg, clineReg) : _coCalReg2D(reg, clineReg, grp);
}

void CZlBlock::ckGetReg2D_Print(const tagDVT2D* centre, double sin, double cos, CKDReg2D* out) {
    out->kPreReg();
    if (!m_pGrp) return;
    CKDReg2D r;
    for (CZlEnt* e : m_pGrp->theEntAr()) {
        if (!m_pGrp->ckExIsEnableDispEnt(e, -1) || e->ckIsCLine()) continue;
        // Reset for each member, so the extent of the previous one cannot carry over.
        r.kPreReg();
        if (e->ckIsDimEnt() || e->ckType() == 22) {
            e->ckPrintRotate(centre, sin, cos, m_pGrp.get());
            e->ckGetReg2D(&r);
        } else if (CZlBlock* b = s_ckAsBlock(e)) {
            b->ckGetReg2D_Print(centre, sin, cos, &r);
        } else {
            e->ckGetReg2D(&r);
        }
        out->kExpand(r);
    }
}

// ---- points ----

int CZlBlock::ckGetFeatureVts(tagDVT2D* out) {
    return _ckGetInsVt(out, nullptr);
}

tagDVT2D* CZlBlock::ckGetPaFeatureVts(int* n, BYTE** kinds, int* m) {
    if (kinds) *kinds = nullptr;
    if (m) *m = 0;
    return _ckGetInsVtPtr(n);
}

tagDVT2D* CZlBlock::ckGetKnotVt(int* count) {
    return _ckGetInsVtPtr(count);
}

int CZlBlock::ckGetDrawExVts(tagDVT2D* out, int* count, BYTE) {
    return _ckGetInsVt(out, count);
}

int CZlBlock::czGetCtrlVt(CKVt2DMNAr& out) {
    // The insertion point is the only control point added, which is why czSetCtrlVt handles index
    // 0 itself and leaves the others to the base class.
    out.Add({m_vtIns.x, m_vtIns.y, 2, 0});
    return out.GetSize();
}

int CZlBlock::czSetCtrlVt(CZlEntGrp& grp, tagDVT2D& pt, int index, DWORD flags) {
    if (index != 0) return CZlEnt::czSetCtrlVt(grp, pt, index, flags);
    // The target becomes an offset: from an insertion point (2, 1) to pt (5, 5) the whole block
    // moves by (3, 4).
    ckMove(pt.x - m_vtIns.x, pt.y - m_vtIns.y);
    coInvalidate();
    return 1;
}

int CZlBlock::ckChxKnotVt(int, tagDVT2D* pt, CZlEntGrp* grp) {
    // A target within 1e-6 counts as no change and returns 0, which spares the members the move
    // and the new extent.
    if (!pt || _kCheckEqual1Px1P(pt, &m_vtIns, 1e-6)) return 0;
    const double dx = pt->x - m_vtIns.x, dy = pt->y - m_vtIns.y;
    m_border.theSubGrp().ckMove(dx, dy);
    if (m_pGrp) {
        CZlBlkMemberCtx ctx(m_pGrp.get(), nullptr);
        m_pGrp->ckMove(dx, dy);
    }
    // Assigned instead of adding the offset, so the point lands exactly on the target without
    // rounding. Unlike ckMove, the extent is then measured again at once.
    m_vtIns = *pt;
    coInvalidate();
    ckCalReg2D(nullptr, parentOr(grp));
    return 1;
}

// Only the block's own point (piece 0) follows a parameter; a block without one is left as it
// is (-1): it is not a failure that would delete it.
int CZlBlock::ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) {
    if (n <= 0 || !items) return -1;
    // Sorted before the count for piece 0 is taken.
    _CZlPpp::s_ckSort_wnSubEntInc(n, items);
    if (_CZlPpp::s_ckGetSubPppCn(n, items, 0) == 0) return -1;
    // Starts at the present position, so if ckGetDesVT leaves it alone, ckChxKnotVt finds no
    // change and the block stays put. Its result is ignored: an unmoved block is still a success.
    tagDVT2D to = m_vtIns;
    info.ckGetDesVT(m_vtIns, &to);
    ckChxKnotVt(0, &to, info.thisEntGrp());
    return 1;
}

// ---- transforms ----

void CZlBlock::ckMove(double dx, double dy) {
    _ckMoveSymb(dx, dy);
    if (m_pGrp) {
        CZlBlkMemberCtx ctx(m_pGrp.get(), nullptr);
        m_pGrp->ckMove(dx, dy);
    }
    coInvalidate();
}

void CZlBlock::ckScale(const tagDVT2D* base, double f, CZlEntGrp*) {
    // m_dZScale always follows the geometry, m_dScale only with BLK_DIMFIX. With both at 1 and f =
    // 2, the pair becomes 2 and 1, or 2 and 2 when the bit is set.
    m_dZScale *= f;
    if (m_dwMode & BLK_DIMFIX) m_dScale *= f;
    _ckScaleSymb(base, f);
    if (m_pGrp) {
        CZlBlkMemberCtx ctx(m_pGrp.get(), nullptr);
        // The members take the same base point unconverted, because they are stored in the
        // coordinates of the drawing and not relative to the insertion point.
        m_pGrp->ckScale(base, f, m_pGrp.get());
    }
    coInvalidate();
}

void CZlBlock::ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp*) {
    _ckRotateSymb(base, sin, cos);
    if (m_pGrp) {
        CZlBlkMemberCtx ctx(m_pGrp.get(), nullptr);
        m_pGrp->ckRotate(base, sin, cos, m_pGrp.get());
    }
    coInvalidate();
}

void CZlBlock::ckPrintRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp* grp) {
    _kRotateVt2Ds(1, &m_vtIns, base, sin, cos);
    m_border.theSubGrp().ckRotate(base, sin, cos);
    if (m_pGrp) {
        CZlBlkMemberCtx ctx(m_pGrp.get(), nullptr);
        m_pGrp->ckPrintRotate(base, sin, cos, m_pGrp.get());
    }
    // The extent is measured at once here, where the ordinary rotation only invalidates it.
    ckCalReg2D(nullptr, grp);
}

void CZlBlock::ckMirror(const tagDVT2D* base, double sin, double cos, CZlEntGrp*) {
    _kMirrorVT2Ds(1, &m_vtIns, base, sin, cos);
    m_border.theSubGrp().ckMirror(*base, sin, cos);
    if (m_pGrp) {
        CZlBlkMemberCtx ctx(m_pGrp.get(), nullptr);
        m_pGrp->ckMirror(base, sin, cos, m_pGrp.get());
    }
    coInvalidate();
}

void CZlBlock::_ckMirror(double y) {
    _ckMirrorSymb(y);
    if (m_pGrp) {
        CZlBlkMemberCtx ctx(m_pGrp.get(), nullptr);
        m_pGrp->_ckMirror(y);
    }
    coInvalidate();
}

// ---- scales ----

int CZlBlock::coIsGrpPaRpict(double* scale) const {
    const CZlEntGrp* grp = thisGrpPa();
    // Climbs from group to owning entity until a type 29 owner is found. A group without owner, or
    // an owner that is neither type 29 nor a block, ends the search with 0; the limit of 64 levels
    // stops it on a circular chain.
    for (int depth = 0; grp && depth < 64; ++depth) {
        CZlEnt* owner = grp->thisEntPa();
        if (!owner) return 0;
        if (owner->ckType() == 29) {
            if (scale) *scale = static_cast<CZlRefEnt*>(owner)->m_dScale;
            return 1;
        }
        CZlBlock* b = s_ckAsBlock(owner);
        if (!b) return 0;
        grp = b->thisGrpPa();
    }
    return 0;
}

double CZlBlock::coGetScaleD() const {
    CZlBase* base = thisDbBase();
    return base ? base->ckGetCZlEnv()->coScaleZ2D(m_dZScale) : m_dZScale;
}

CZlEntGrp* CZlBlock::ckReplaceGrp(CZlEntGrp* grp) {
    // Released before the reset, which would otherwise delete the old group. The caller becomes
    // its owner, and the block takes ownership of grp.
    CZlEntGrp* old = m_pGrp.release();
    m_pGrp.reset(grp);
    coInvalidate();
    return old;
}

int CZlBlock::ckChxBlkScale(double scale) {
    if (m_dScale == scale) return 0;
    // Only the number changes and the group is notified; unlike ckChxBlkZScale, no geometry is
    // scaled here.
    m_dScale = scale;
    if (m_pGrp) {
        m_pGrp->ckOnChxBlkScale(scale);
        coInvalidate();
    }
    return 1;
}

int CZlBlock::scaleAboutIns(double f) {
    // A zero or unusable scale gives no factor; scaling by 0 or infinity would wreck the members.
    if (!std::isfinite(f) || f == 0.0) return 0;
    // A copy is needed: ckScale changes the block while it works, and a pointer to m_vtIns itself
    // would let the base point shift under the members.
    const tagDVT2D c = m_vtIns;
    ckScale(&c, f, thisGrpPa());
    return 1;
}

int CZlBlock::ckChxBlkZScale(double zscale) {
    if (zscale == m_dZScale) return 0;
    // The factor is new over old: from 2 to 5 it is 2.5. An old scale of 0 gives no finite factor,
    // and scaleAboutIns then refuses with 0.
    return scaleAboutIns(zscale / m_dZScale);
}

int CZlBlock::ckChxBlkZPScale(double zscale, double scale) {
    if (zscale == m_dZScale) return ckChxBlkScale(scale);
    const double f = zscale / m_dZScale;
    // Checked before anything is changed, so a refused call leaves mode and scales as they were.
    if (!std::isfinite(f) || f == 0.0) return 0;
    const DWORD fix = m_dwMode & BLK_DIMFIX;
    // ckScale would multiply m_dScale as well while the bit is set: going from Z scale 1 to 2 with
    // a requested scale of 3 would end at 6. The bit is therefore lifted for the call and put back
    // after it.
    m_dwMode &= ~BLK_DIMFIX;
    m_dScale = scale;
    scaleAboutIns(f);
    m_dwMode |= fix;
    return 1;
}

int CZlBlock::coOnEnvPScaleChx(double factor) {
    if (factor == 1.0) return 0;
    return scaleAboutIns(factor);
}

// ---- members ----

int CZlBlock::coHasBlankEnt() const {
    if (!m_pGrp) return 0;
    if (m_pGrp->theEntCn().kGetBlankedCn() > 0) return 1;
    // The group's own counter has settled the direct members, so the walk is needed only to look
    // inside nested blocks.
    if (m_pGrp->ckGetBlockCn() == 0) return 0;
    for (CZlEnt* e : m_pGrp->theEntAr())
        if (CZlBlock* b = s_ckAsBlock(e); b && b->coHasBlankEnt()) return 1;
    return 0;
}

void CZlBlock::coPackLayer() {
    if (!m_pGrp) return;
    for (CZlEnt* e : m_pGrp->theEntAr()) {
        // Set before the recursion, so a nested block already carries the outer layer when it
        // hands its own layer down.
        e->m_wLayer = m_wLayer;
        if (CZlBlock* b = s_ckAsBlock(e)) b->coPackLayer();
    }
}

int CZlBlock::cvIsAnnScalable() {
    if (!m_pGrp) return 0;
    for (CZlEnt* e : m_pGrp->theEntAr())
        if (e->cvIsAnnScalable()) return 1;
    return 0;
}

void CZlBlock::cvAnnScale(CZlEntGrp*, double scale) {
    if (!m_pGrp) return;
    for (CZlEnt* e : m_pGrp->theEntAr())
        e->cvAnnScale(m_pGrp.get(), scale);
}

// ---- defaults ----

void CZlBlock::ckLoadDefAttr(CZlBase* base, USHORT) {
    _CZlEntAttr::ckLoadDefAttr(base, 0xFFFF);
}
void CZlBlock::ckLoadDef(CZlBase* base, int) {
    ckLoadDefAttr(base, 0xFFFF);
}

// ---- drawing ----

void CZlBlock::coDrawBkg(CKDC* dc) {
    if (m_border.hasPieces()) {
        m_border.coDrawBkg(dc);
        return;
    }
    CKDReg2D box;
    coGetBoxReg2D(&box, dc);
    tagDVT2D corners[4];
    box.kGetVt4(corners);
    dc->_ckDrawBoxBkg(corners);
}

int CZlBlock::ckDraw(CKDC* dc) {
    if (!m_pGrp) return 1;
    if (dc->IsPrinting()) return ckPrint(dc);
    CZlBase* base = dc->thisDbBase();
    CKDReg2D box;
    coGetBoxReg2D(&box, dc);
    const bool selected = ckIsSelected() != 0;

    // Changed below for this drawing only and restored at the end, so no return may be added in
    // between without restoring it.
    const int savedBlank = m_pGrp->coIsShowBlanked();
    CZlEntGrp* current = base ? base->thisEntGrp() : nullptr;
    if (current && current->coIsShowBlanked()) {
        // While the current group shows blanked entities, a blanked block shows its blanked
        // members too. Any other block hides them, unless its group is the current one.
        if (IsBlanked())
            m_pGrp->coSetShowBlanked(1);
        else if (m_pGrp.get() != current)
            m_pGrp->coSetShowBlanked(0);
    }

    {
        // The braces matter: the context must be gone before the label part, which reads
        // dc->thisEntGrp() and expects the outer group there.
        CZlBlkMemberCtx ctx(m_pGrp.get(), dc);
        if (m_pGrp->coIsEntGrpEd() && base) {
            dc->_coSelectDrawPen(CKUi::sm_rgbExs[0], 3, 0);
            dc->kDrawReg(base->theRegEd());
            m_pGrp->ckDrawRoot(dc);
        } else {
            // theDrawAs gives access to the state itself, so assigning through it afterwards drops
            // the marks set for this block.
            const unsigned saved = dc->theDrawAs();
            if (coIsBlockDown()) dc->_coSetDrawAsPopin(1);
            if (ckIsCLine()) dc->coSetDrawAsCline(1, iColorC());
            if (selected) dc->_coSetDrawAsSel(1);
            m_pGrp->ckDrawRoot(dc);
            dc->theDrawAs() = saved;
        }
    }

    if (isTopLevel(thisGrpPa())) {
        if (dc->ckIsDrawAsNavi())
            ckDrawSelAttr(dc, base, 1, 2);
        else if (selected)
            ckDrawSelAttr(dc, base, 1, 0);
        else
            ckDrawAttr(dc, base, 1);

        const bool labelShows =
            base && base->ckGetCZlEnv()->kIsEnvSymbolShown() && !dc->IsPrinting() && !dc->ckIsDrawAsOp();
        CZlEntGrp* dcGrp = dc->thisEntGrp();
        // A blanked block shown in a group that displays blanked entities keeps the normal colours
        // instead of the layer lock colour.
        const bool blankLock = IsBlanked() && dcGrp && dcGrp->coIsShowBlanked();
        COLORREF lock = 0;
        // The stored layer number is one higher than the index the lookup takes: layer 3 asks for
        // index 2.
        const bool haveLock = base && base->coGetLayerLockRGB(int(m_wLayer) - 1, lock, dc->coRgbMode());

        // In these two states a frame is drawn even while symbols are hidden, with the box as a
        // substitute when the border has no pieces.
        if (dc->ckIsDrawAsNavi() || selected) {
            if (m_border.hasPieces()) {
                m_border.theSubGrp().ckDraw(dc);
            } else {
                tagDVT2D corners[4];
                box.kGetVt4(corners);
                dc->_ckDrawBox(corners);
            }
        } else if (labelShows && m_border.hasPieces()) {
            const COLORREF pen = (!blankLock && haveLock) ? lock : CKUi::sm_rgbExs[1];
            dc->_coSelectDrawPen(pen, 0, 0);
            if (dc->ckIsExported()) dc->ckExportDrawAttr(99, base, pen, 0, m_wLayer, 0);
            m_border.theSubGrp().ckDraw(dc);
        }

        if (!m_strName.isEmpty() && labelShows) {
            QString label;
            const int len = _ckGetLabelStr(label, zllabel::propSwitch(base));
            if (len > 0) {
                const COLORREF pen = (!blankLock && haveLock) ? lock : CKUi::sm_rgbFrg;
                // A selected block keeps the pen chosen by ckDrawSelAttr, and the export below
                // reports that same colour.
                if (!selected) dc->_coSelectDrawPen(pen, 0, 0);
                if (dc->ckIsExported()) dc->ckExportDrawAttr(99, base, selected ? dc->ckGetPenColor() : pen, 0, m_wLayer, 0);
                zllabel::drawLabel(dc, m_vtIns, label);
            }
        }
    }

    m_pGrp->coSetShowBlanked(savedBlank);
    return 1;
}

int CZlBlock::ckPrint(CKDC* dc) {
    if (!m_pGrp) return 1;
    CZlBlkMemberCtx ctx(m_pGrp.get(), dc);
    const unsigned saved = dc->theDrawAs();
    // Of the marks used on screen only this one applies to paper; selection and CLine marks,
    // border and label are left out. The former state returns before ctx gives the context its
    // group back.
    if (coIsBlockDown()) dc->_coSetDrawAsPopin(1);
    const int r = m_pGrp->ckPrint(dc);
    dc->theDrawAs() = saved;
    return r;
}

// ---- records ----

void CZlBlock::ckWrite(plat::CFile*) {}
int CZlBlock::ckRead(plat::CFile*) {
    return 1;
}
int CZlBlock::ckReadOldV(plat::CFile*, CZlEntGrp*) {
    return 1;
}
void CZlBlock::ckWriteOldV(plat::CFile*, CZlEntGrp*) {}
