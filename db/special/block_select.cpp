// Hit and crossing tests of symbols and blocks, and of the members of a block.

#include "db/core/base.h"
#include "db/core/env.h"
#include "db/draw/kdc.h"
#include "db/geom/distance.h"
#include "db/geom/line_cross.h"
#include "db/geom/mvar.h"
#include "db/select/filter.h"
#include "db/select/pick_state.h"
#include "db/select/sel_support.h"
#include "db/special/block.h"
#include "db/special/symb.h"
#include "db/text/font.h"

#include <algorithm>
#include <string>

namespace {

// Squared distance to the label mark (part 1) and, when nearer, to the name's box (part 2).
void nearestLabelPart(const tagDVT2D* pt, const tagDVT2D* mark, const tagDVT2D* box, int hasBox, double& best,
                      int& part) {
    int idx = 0;
    double d = 0.0;
    // best and part are carried in and out: the caller starts them at the largest value and -1,
    // and a part of -1 on return means neither target gave a distance.
    if (kDistp2Of_PntToPoly2D(3, mark, sizeof(tagDVT2D), pt, &idx, &d) && d < best) {
        best = d;
        part = 1;
    }
    int boxPart = 0;
    // The strict comparison keeps part 1 when mark and name box are equally near.
    if (hasBox && _kSelectBox(pt, box, &boxPart, &d) && d < best) {
        best = d;
        part = 2;
    }
}

// The segment crosses the label mark (open) or the name's box (closed).
bool labelCrossed(const tagDVT2D* seg, const tagDVT2D* mark, const tagDVT2D* box, int hasBox) {
    tagDVT2D at[1];
    if (_kGetCrossVtP2LnPoly(at, seg, 3, mark, 1, 0) > 0) return true;
    return hasBox && _kGetCrossVtP2LnPoly(at, seg, 4, box, 1, 1) > 0;
}

// The outline has pieces and chains (its chains analysed on first use).
bool outlineChains(_CTvBorder& border) {
    if (!border.hasPieces()) return false;
    if (!border.theChainAr().empty()) return true;
    // A negative count ends the matter without an analysis. A block then falls back to its box for
    // crossing, while a symbol has no outline to cross.
    if (border.ckGetChainCn() < 0) return false;
    border.ckCheckChain();
    return border.ckGetChainCn() > 0 && !border.theChainAr().empty();
}

bool outlineCrossed(_CTvBorder& border, const tagDVT2D* seg) {
    return outlineChains(border) && border.theSubGrp()._ckSelectCross(seg, 1) > 0;
}

// The segment's bounding box meets the reach. Touching counts: an axis-parallel segment or
// a reach of one straight member has no area, and must still be tested.
bool reachOfSeg(const CKDReg2D& reach, const tagDVT2D* seg) {
    // Intersects the two ranges per axis. With a reach of 0 to 10 both ways, a segment from (2,5)
    // to (8,5) gives x 2 to 8 and y 5 to 5, which passes only because equality is accepted; one
    // spanning x -4 to -1 gives 0 to -1 and fails. Passing is no proof of a crossing, only a
    // reason to test the members.
    const double x0 = std::max(reach.vmin.x, std::min(seg[0].x, seg[1].x));
    const double x1 = std::min(reach.vmax.x, std::max(seg[0].x, seg[1].x));
    const double y0 = std::max(reach.vmin.y, std::min(seg[0].y, seg[1].y));
    const double y1 = std::min(reach.vmax.y, std::max(seg[0].y, seg[1].y));
    return x1 >= x0 && y1 >= y0;
}

// Switches a filter set's selection filter off for its lifetime.
class SelFilterOff {
public:
    explicit SelFilterOff(_CTvFilter* f) : m_f(f) {
        if (m_f) {
            // The old value is kept rather than assumed to be on, so a scope opened inside another
            // on the same filter set puts back 0 and the outer one restores the real setting.
            m_saved = m_f->m_bFilterSelOn;
            m_f->m_bFilterSelOn = 0;
        }
    }
    ~SelFilterOff() {
        if (m_f) m_f->m_bFilterSelOn = m_saved;
    }
    SelFilterOff(const SelFilterOff&) = delete;
    SelFilterOff& operator=(const SelFilterOff&) = delete;

private:
    _CTvFilter* m_f;
    int32_t m_saved = 0;
};

} // namespace

// ---------------------------------------------------------------- label

int zllabel::pickLabel(const QString& name, const tagDVT2D& pt, tagDVT2D* mark3, tagDVT2D* box4,
                       int* hasBox) {
    // Each early exit leaves the output arrays and *hasBox unwritten, so callers set their flag to
    // 0 first and use the points only after a result of 1.
    CKDC* dc = _kGetSelectKDC();
    if (!dc || name.isEmpty()) return 0;
    CZlBase* base = dc->thisDbBase();
    if (!base || !base->ckGetCZlEnv() || !base->ckGetCZlEnv()->kIsEnvSymbolShown()) return 0;
    mark3[0] = pt;
    dc->kGetLabelVts(mark3);
    _CZlFont font;
    font.ckInitFontRef();
    const std::u16string text = name.toStdU16String();
    // The name goes where the label text is drawn: at the end of the mark.
    tagDVT2D at = mark3[2];
    *hasBox = dc->kGetTextBox(&at, int(text.size()) + 1, text.c_str(), &font, box4, 0, 0, 0) ? 1 : 0;
    // Still 1 when the text box could not be formed: the mark alone can be picked, and *hasBox
    // tells the two cases apart.
    return 1;
}

// ---------------------------------------------------------------- symbol

int CZlSymb::ckSelect(const tagDVT2D* pt, int* part, double* dist) {
    if (!pt) return 0;
    // t is a length, for widening boxes; t2 is its square, for comparing with the squared
    // distances below. Mixing them up would change the pick radius.
    const double t = CZlBase::sm_dTolr, t2 = CZlBase::sm_dTolrp2;
    tagDVT2D mark[3], box[4];
    int hasBox = 0;
    double best = _CKMVar::sm_dMAX;
    int p = -1;
    if (zllabel::pickLabel(m_strName, m_vtIns, mark, box, &hasBox)) {
        CKDReg2D reach(m_vtIns.x, m_vtIns.y, m_vtIns.x, m_vtIns.y);
        reach.kExpand(mark[1]);
        reach.kExpand(mark[2]);
        if (hasBox) {
            CKDReg2D b;
            CKDReg2D::kGetPolyReg2D(4, box, &b);
            reach.kExpand(b);
        }
        // Cheap rejection: a point further than the tolerance outside this box cannot be near
        // enough to anything within it.
        if (!reach.kIsInSide(*pt, t)) return 0;
        nearestLabelPart(pt, mark, box, hasBox, best, p);
    } else {
        best = kDistance2Dp2(pt, &m_vtIns);
        p = 1;
    }
    // A distance equal to the tolerance still hits. part and dist are written only on a hit, and
    // dist is squared.
    if (p < 0 || best > t2) return 0;
    if (part) *part = p;
    if (dist) *dist = best;
    return 1;
}

int CZlSymb::ckSelectCross(const tagDVT2D* seg) {
    if (!seg) return 0;
    tagDVT2D mark[3], box[4];
    int hasBox = 0;
    if (zllabel::pickLabel(m_strName, m_vtIns, mark, box, &hasBox) && labelCrossed(seg, mark, box, hasBox))
        return 1;
    return outlineCrossed(m_border, seg) ? 1 : 0;
}

// ---------------------------------------------------------------- block

int CZlBlock::_ckSelect(const tagDVT2D* pt, int* part, double* dist) {
    if (!pt) return 0;
    const double t = CZlBase::sm_dTolr, t2 = CZlBase::sm_dTolrp2;
    CKDReg2D box;
    // The result is not checked because a block without width or height still gets the empty
    // square here, which keeps it pickable.
    coGetBoxReg2D(&box, _kGetSelectKDC());
    // Without a label this stays a single point, so the insertion point can be picked even where
    // it lies outside the members' box.
    CKDReg2D label(m_vtIns.x, m_vtIns.y, m_vtIns.x, m_vtIns.y);
    tagDVT2D mark[3], text[4];
    int hasText = 0;
    const int labelled = zllabel::pickLabel(m_strName, m_vtIns, mark, text, &hasText);
    if (labelled) {
        label.kExpand(mark[1]);
        label.kExpand(mark[2]);
        if (hasText) {
            CKDReg2D b;
            CKDReg2D::kGetPolyReg2D(4, text, &b);
            label.kExpand(b);
        }
    }
    if (!box.kIsInSide(*pt, t) && !label.kIsInSide(*pt, t)) return 0;
    double best = _CKMVar::sm_dMAX;
    int p = -1;
    if (labelled) {
        nearestLabelPart(pt, mark, text, hasText, best, p);
    } else {
        best = kDistance2Dp2(pt, &m_vtIns);
        p = 1;
    }
    if (p < 0 || best > t2) {
        // Near nothing of its own but within its box: the block is picked behind nearer edges
        // of other entities, unless blocks are picked by their members.
        if (_CKMVar::sm_bBlockSelMode) return 0;
        p = 0;
        // With a tolerance of 3 the block reports 9, while an edge of another entity 2 away
        // reports 4 and so ranks nearer.
        best = t2;
    }
    if (part) *part = p;
    if (dist) *dist = best;
    return 1;
}

int CZlBlock::_ckSelectCross(const tagDVT2D* seg) {
    if (!seg) return 0;
    CKDReg2D box;
    coGetBoxReg2D(&box, _kGetSelectKDC());
    bool crossed;
    // A chained outline replaces the box: a segment that cuts only a corner of the box outside the
    // outline does not count as crossing it.
    if (outlineChains(m_border)) {
        crossed = m_border.theSubGrp()._ckSelectCross(seg, 1) > 0;
    } else {
        tagDVT2D corners[4], at[1];
        box.kGetVt4(corners);
        crossed = _kGetCrossVtP2LnPoly(at, seg, 4, corners, 1, 1) > 0;
    }
    if (crossed) return 1;
    tagDVT2D mark[3], text[4];
    int hasText = 0;
    if (zllabel::pickLabel(m_strName, m_vtIns, mark, text, &hasText) &&
        labelCrossed(seg, mark, text, hasText))
        return 1;
    return 0;
}

// Guards the group's test against a missing or empty member group; part and dist are then left as
// they were.
int CZlBlock::_ckSelectM(const tagDVT2D* pt, int* part, double* dist) {
    if (!m_pGrp || m_pGrp->ckGetEntCn() == 0) return 0;
    return m_pGrp->_ckSelectM(pt, part, dist);
}

int CZlBlock::_ckSelectCrossM(const tagDVT2D* seg) {
    if (!m_pGrp || m_pGrp->ckGetEntCn() == 0) return 0;
    return m_pGrp->_ckSelectCrossM(seg);
}

// Own marks come before members. With block selection mode off, any point in the widened box or
// label is already a hit, so the members are reached only by points outside both.
int CZlBlock::ckSelect(const tagDVT2D* pt, int* part, double* dist) {
    if (_ckSelect(pt, part, dist)) return 1;
    if (_CKMVar::sm_bBlockSelMode && m_pGrp) {
        // The filter is restored only after the members' result has been computed, as off lives
        // until the return completes.
        SelFilterOff off(m_pGrp->theFilter());
        return _ckSelectM(pt, part, dist);
    }
    return _ckSelectM(pt, part, dist);
}

// Unlike point picking, this ignores block selection mode and leaves the selection filter as it
// is.
int CZlBlock::ckSelectCross(const tagDVT2D* seg) {
    return _ckSelectCross(seg) || _ckSelectCrossM(seg) ? 1 : 0;
}

// ---------------------------------------------------------------- members

namespace {

// The members' reach: all of them while their construction lines are visible, else those
// without construction lines. vis receives the visibility.
bool memberReach(CZlEntGrp& grp, CKDReg2D& reach, int& vis) {
    // vis is handed back so that memberCounts applies the same choice to the members as was used
    // for the reach.
    vis = grp.coIsVisGrpCLine();
    reach.kPreReg();
    return (vis ? grp.ckGetReg2DCline(&reach) : grp.ckGetReg2D(&reach)) != 0;
}

bool memberCounts(CZlEntGrp& grp, CZlEnt* e, int vis) {
    if (!e || !grp.ckExIsEnableDispEnt(e, 2)) return false;
    if (!zlsel::filtersPass(grp.thisDbBase(), e)) return false;
    return vis || !e->ckIsCLine();
}

} // namespace

// The first member in list order that hits wins, even if a later one is nearer. part and dist are
// that member's own, so part 1 from here need not mean the block's label mark. A nested block
// answers through its own ckSelect, which carries the search down a level.
int CZlEntGrp::_ckSelectM(const tagDVT2D* pt, int* part, double* dist) {
    if (!pt) return 0;
    CKDReg2D reach;
    int vis = 0;
    if (!memberReach(*this, reach, vis) || !reach.kIsInSide(*pt, CZlBase::sm_dTolr)) return 0;
    for (CZlEnt* e : theEntAr())
        if (memberCounts(*this, e, vis) && e->ckSelect(pt, part, dist)) return 1;
    return 0;
}

int CZlEntGrp::_ckSelectCrossM(const tagDVT2D* seg) {
    if (!seg) return 0;
    CKDReg2D reach;
    int vis = 0;
    // No tolerance is added here, unlike the point test: the segment's box must at least touch the
    // reach.
    if (!memberReach(*this, reach, vis) || !reachOfSeg(reach, seg)) return 0;
    for (CZlEnt* e : theEntAr())
        if (memberCounts(*this, e, vis) && e->ckSelectCross(seg)) return 1;
    return 0;
}
