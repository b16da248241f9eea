/*
 * Erases part of a picked curve, or all of it when no crossing bounds it. A click is projected
 * onto the entity, the nearest crossings on either side become the bounds, and either that stretch
 * or everything outside it is put into the group's free tracks, which one clip and one delete then
 * consume. Line mode does the same for each crossing of a segment drawn with two clicks. The free
 * tracks belong to the entity group and are shared state, so they are emptied before a new marking
 * and again after the erase. Keep mode comes from the switch or from Ctrl, which is recorded
 * before the base class handles the mouse event.
 */
#include "cmd/ops/edit/op_clip_section.h"

#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/int_array.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/geom/curve_param.h"
#include "db/geom/ptrk_grp.h"
#include "db/geom/reg2d.h"
#include "db/geom/vt2d.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// These ids tie together the bar table, the value exchange and the message handlers, so a changed
// id has to change in all of them.
constexpr int kSecItemCutter = 41, kSecItemKeep = 25, kSecItemLine = 26;
constexpr UINT kSecMkCtrl = 0x8;
constexpr UINT kSecHintRegion = 1;

const CKRBarItemDef kSectionBar[] = {{4, 0, 0, 0, rbText(u"交点対象要素："), nullptr},
                                     {kSecItemCutter, 35, 0, 0, rbText(u"実・仮\n実\n仮"), nullptr},
                                     {1, 4, 0, 0, {}, nullptr},
                                     {kSecItemKeep, 66, 0, 0, rbText(u"区間外を消去"), nullptr},
                                     {0, 0, 0, 0, {}, nullptr}};

// The factory ignores its argument list, since the operation has no variants to choose between at
// creation.
const CKOpMakerRegistration kRegClipSection("CKOpClipSection", [](const std::vector<int>&) -> CKOperate* {
    return new CKOpClipSection();
});

// Lines, circles, arcs, ovals and elliptic arcs.
bool secErasable(CZlEnt* e) {
    // A null entity gets type 0, which is not in the list, so callers may pass a failed lookup
    // straight in.
    const int t = e ? e->ckType() : 0;
    return t == 1 || t == 3 || t == 4 || t == 5 || t == 6;
}

// Types 3 and 5 have no end points to stop at, so bounds and remainders are worked out differently
// for them. The entity must not be null here.
bool secClosed(CZlEnt* e) { return e->ckType() == 3 || e->ckType() == 5; }

double secDist(const tagDVT2D& a, const tagDVT2D& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The tolerance of coinciding points on the entity: 1e-6, or less on a small one.
double secTol(CZlEnt* e, CZlEntGrp* grp) {
    // An entity 0.01 across gets 1e-6 * 0.01 = 1e-8, while one 500 across keeps 1e-6. An entity
    // without an extent also falls back to 1e-6.
    CKDReg2D r;
    if (!e->coGetReg2D(&r, grp)) return 1e-6;
    const double size = std::max(r.dx(), r.dy());
    return size < 1.0 ? 1e-6 * size : 1e-6;
}

// The parameter of p in the curve's range (for an arc running across the wrap, raised by 1).
double secParam(CZlEnt* e, const tagDVT2D& p) {
    // With a range of 0.75 to 1.25, a point found at 0.1 becomes 1.1 and so sorts after one at
    // 0.9. The 1e-12 slack keeps a point at the very start from being lifted by rounding.
    double t0 = 0.0, t1 = 1.0;
    _kVecCalcGetTRange(e, &t0, &t1);
    double t = _kVecCalcGetT(e, &p);
    if (t < t0 - 1e-12) t += 1.0;
    return t;
}

// Turns the stretch from p1 through p2 to p3 into a track tied to the entity by its index. Returns
// 1 if the track was added and 0 if no segment could be formed or the group refused it, so callers
// can sum the results.
int secAddPiece(CZlPtrkGrp* free, CZlEntGrp* grp, CZlEnt* e, int index, const tagDVT2D& p1, const tagDVT2D& p2,
                const tagDVT2D& p3) {
    CZlPtrk piece;
    if (!e->ckGetClipSeg(&p1, &p2, &p3, piece)) return 0;
    piece.m_ent = _CkENT(grp, index);
    return free->ckInc(piece, nullptr) ? 1 : 0;
}

} // namespace

CKOpClipSection::CKOpClipSection() {
    ckSetOverlayMode(1);
    ckSetSelEditFlag(1);
}

BOOL CKOpClipSection::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                                   unsigned autoFlags) {
    (void)pointMax;
    // The caller's point limit is ignored and 3 is passed in its place.
    return CKOperate::ckInitialize(doc, srcDoc, base, cmdId, 3, autoFlags);
}

BOOL CKOpClipSection::ckRestart(int flag) {
    // The step is cleared before the base class restarts, so a half-drawn segment in line mode is
    // forgotten.
    m_nPoint = 0;
    return CKOperate::ckRestart(flag);
}

UINT CKOpClipSection::ckGetStepMessageID() {
    // Outside line mode the prompt depends only on keep mode. In line mode the second point has
    // one prompt of its own, whatever the keep setting.
    if (!m_bLine) return ckIsKeep() ? 10958 : 10956;
    if (m_nPoint >= 1) return 10905;
    return ckIsKeep() ? 10904 : 10903;
}

BOOL CKOpClipSection::ckOnLButtonDown(UINT flags, int x, int y, CZilView* view) {
    // Ctrl means keep mode here, so its bit is stored and then removed, and the base class handles
    // the click as a plain one.
    m_bCtrl = (flags & kSecMkCtrl) ? 1 : 0;
    return CKOperate::ckOnLButtonDown(flags & ~kSecMkCtrl, x, y, view);
}

void CKOpClipSection::ckOnMovePoint(UINT flags) {
    // Updated on moves as well, so ckIsKeep follows the Ctrl key between clicks.
    m_bCtrl = (flags & kSecMkCtrl) ? 1 : 0;
    CKOperate::ckOnMovePoint(flags & ~kSecMkCtrl);
}

// ---- the stretch and its tracks ----

int CKOpClipSection::ckStretchBounds(CZlEntGrp* grp, CZlEnt* ent, int index, const tagDVT2D& pt, int cutter,
                                     tagDVT2D* a, tagDVT2D* b) {
    // The results go into locals first, so a and b are written only when the function returns 1.
    if (!grp || !secErasable(ent)) return 0;
    tagDVT2D s{0.0, 0.0}, e{0.0, 0.0};
    if (!grp->_ckGetAutoClipPnt(ent, index, &pt, &s, &e, cutter)) return 0;
    const double tol = secTol(ent, grp);
    if (secClosed(ent)) {
        // No crossing, or a single (touching) one: nothing bounds a stretch.
        if (secDist(s, e) <= tol) return 0;
    } else {
        const tagDVT2D* ends = ent->ckGetTermVt();
        if (!ends) return 0;
        // On a line from 0 to 10, bounds of 3 and 10 still count because one of them is a real
        // crossing. Bounds of 0 and 10 are just the two ends, so the entity counts as unbounded.
        const bool sEnd = secDist(s, ends[0]) <= tol || secDist(s, ends[1]) <= tol;
        const bool eEnd = secDist(e, ends[0]) <= tol || secDist(e, ends[1]) <= tol;
        if (sEnd && eEnd) return 0;
    }
    *a = s;
    *b = e;
    return 1;
}

int CKOpClipSection::ckAddStretchTracks(CZlEntGrp* grp, CZlEnt* ent, int index, const tagDVT2D& a,
                                        const tagDVT2D& pt, const tagDVT2D& b, int keep) {
    if (!grp || !ent) return 0;
    // The free track group is created on first use and handed to the entity group. Later calls add
    // to the same one, which is how line mode collects several stretches for a single erase.
    if (!grp->thisPtrkGrpFree()) grp->ckSetPtrkGrpFree(new CZlPtrkGrp(grp->thisDbBase()));
    CZlPtrkGrp* free = grp->thisPtrkGrpFree();
    if (!keep) return secAddPiece(free, grp, ent, index, a, pt, b);
    const double tol = secTol(ent, grp);
    if (secClosed(ent)) {
        // The rest of the curve: from b round to a, through the middle of that way.
        const double ta = secParam(ent, a), tb = secParam(ent, b), tp = secParam(ent, pt);
        // Both distances run forward from a, and adding 2 keeps the fmod argument positive when b
        // or pt lies before a. With a at 0.9 and b at 0.2, db is fmod(1.3, 1) = 0.3.
        const double db = std::fmod(tb - ta + 2.0, 1.0), dp = std::fmod(tp - ta + 2.0, 1.0);
        // The click tells which of the two ways round is kept. With a = 0.1, b = 0.4 and the click
        // at 0.2, the middle of the rest is 0.4 + 0.7 / 2 = 0.75 and the track runs from b to a.
        // With the click at 0.7, the middle is 0.1 + 0.3 / 2 = 0.25 and it runs from a to b.
        const double mid = dp < db ? tb + (1.0 - db) / 2.0 : ta + db / 2.0;
        tagDVT2D m{0.0, 0.0}, m2{0.0, 0.0};
        if (!_kVecCalcGetTVts(ent, std::fmod(mid, 1.0), std::fmod(mid, 1.0), &m, &m2)) return 0;
        return dp < db ? secAddPiece(free, grp, ent, index, b, m, a) : secAddPiece(free, grp, ent, index, a, m, b);
    }
    // An open curve keeps the stretch and loses the two parts beyond it, each running uncut to
    // an end: the part from the start to the nearer bound and from the farther bound to the end.
    const tagDVT2D* ends = ent->ckGetTermVt();
    if (!ends) return 0;
    double t0 = 0.0, t1 = 1.0;
    _kVecCalcGetTRange(ent, &t0, &t1);
    const bool arcLike = ent->ckType() != 1;
    // The curve's first end in parameter order.
    const tagDVT2D first = arcLike ? (secDist(ends[0], [&] {
                                          tagDVT2D p0{0.0, 0.0}, p1{0.0, 0.0};
                                          _kVecCalcGetTVts(ent, t0, t1, &p0, &p1);
                                          return p0;
                                      }()) <= tol
                                          ? ends[0]
                                          : ends[1])
                                   : ends[0];
    const tagDVT2D last = secDist(first, ends[0]) <= tol ? ends[1] : ends[0];
    tagDVT2D lo = a, hi = b;
    // The bounds can arrive in either order, so they are sorted by parameter before being paired
    // with the ends.
    if (secParam(ent, lo) > secParam(ent, hi)) std::swap(lo, hi);
    int added = 0;
    const auto middle = [](const tagDVT2D& p, const tagDVT2D& q) { return tagDVT2D{(p.x + q.x) / 2, (p.y + q.y) / 2}; };
    // On a line from 0 to 10 with the stretch 3 to 7, this marks 0 to 3 and 7 to 10 and returns 2.
    // A bound lying on an end adds nothing there, which avoids a track of zero length.
    if (secDist(first, lo) > tol) added += secAddPiece(free, grp, ent, index, first, middle(first, lo), lo);
    if (secDist(hi, last) > tol) added += secAddPiece(free, grp, ent, index, hi, middle(hi, last), last);
    return added;
}

int CKOpClipSection::ckEraseTrackedStretch(CZlEntGrp* grp, CKDReg2D* region) {
    CZlPtrkGrp* free = grp ? grp->thisPtrkGrpFree() : nullptr;
    if (!free || free->ckGetCn() == 0) return 0;
    // The pieces the clip would select: without any, nothing is recorded at all (an empty
    // parent step would stay in the history).
    std::vector<CZlEnt*> pieces;
    // This is a trial clip. Its pieces serve only to show that something would be cut, and they
    // are released at once, before any command is recorded.
    const int clipped = grp->ckGetClipFree(0, pieces);
    const bool any = !pieces.empty();
    for (CZlEnt* e : pieces) e->ckDel();
    if (!clipped || !any) {
        free->ckEmpty();
        return 0;
    }
    // The parent step comes first so that the clip and the delete fall under it, and the delete
    // must follow the clip that separates the pieces. After a failure the remaining commands are
    // skipped, but the tracks are emptied either way.
    int ok = grp->ckCmdParent(27);
    ok = ok && grp->ckCmdClip(0, 0, 1, 0, 1);
    ok = ok && grp->ckCmdDel(nullptr, 0, region, 1);
    free->ckEmpty();
    return ok ? 1 : 0;
}

// ---- the steps ----

int CKOpClipSection::stepNormal(const tagDVT2D& p) {
    CZlEntGrp* grp = ckThisEntGrp();
    if (CZilView* v = ckGetView()) ckPreparePick(v);
    CZlEnt* ent = nullptr;
    int index = -1;
    if (!grp->_ckSelObjReverse(&p, &ent, &index, 1, 0, nullptr, nullptr, nullptr, nullptr, 1, 0) || !ent ||
        !secErasable(ent)) {
        m_nTarget = -1;
        return 0;
    }
    m_nTarget = index;
    tagDVT2D prj = p;
    // The bounds search expects a point on the entity, while the click may lie slightly beside it.
    // If no projection is written, the click itself is used.
    ent->ckGetNearPrjVt(&p, &prj);
    CKDReg2D region;
    region.kPreReg();
    tagDVT2D a{0.0, 0.0}, b{0.0, 0.0};
    if (ckStretchBounds(grp, ent, index, prj, m_nCutter, &a, &b)) {
        // An old selection or leftover tracks would otherwise be mixed into this erase.
        if (m_pDoc) m_pDoc->ckClearSel(0, 0, 0);
        if (grp->thisPtrkGrpFree()) grp->thisPtrkGrpFree()->ckEmpty();
        if (!ckAddStretchTracks(grp, ent, index, a, prj, b, ckIsKeep() ? 1 : 0)) return 0;
        if (!ckEraseTrackedStretch(grp, &region)) return 0;
    } else {
        // With no bounds there is nothing outside the stretch, so keep mode leaves the entity
        // alone instead of deleting it.
        if (ckIsKeep()) return 0;
        CKIntAr list;
        list.kInc(index);
        if (!grp->ckCmdDel(&list, 0, &region, 0)) return 0;
    }
    m_nTarget = -1;
    ckSetModifiedFlag(1);
    if (m_pDoc) m_pDoc->UpdateAllViews(nullptr, kSecHintRegion, &region);
    return 1;
}

int CKOpClipSection::stepLine(const tagDVT2D& a, const tagDVT2D& b) {
    CZlEntGrp* grp = ckThisEntGrp();
    const tagDVT2D seg[2] = {a, b};
    CKIntAr list;
    grp->ckSelectCross(list, seg, 0, 0, 0);
    if (m_pDoc) m_pDoc->ckClearSel(0, 0, 0);
    if (grp->thisPtrkGrpFree()) grp->thisPtrkGrpFree()->ckEmpty();
    std::vector<CZlEnt*> whole;
    int tracked = 0;
    for (int i = 0; i < list.ckGetCn(); ++i) {
        const int index = list[i];
        CZlEnt* ent = grp->ckGetEntAt(index);
        if (!secErasable(ent)) continue;
        CKVt2Ds hits;
        // Entities that the segment does not actually cross are dropped here, even if the group's
        // selection listed them.
        if (ent->ckCalLnCrossVt(seg, hits, 1) <= 0) continue;
        for (int k = 0; k < hits.GetSize(); ++k) {
            tagDVT2D s{0.0, 0.0}, e{0.0, 0.0};
            // Each crossing marks its own stretch, so an entity crossed twice can lose two
            // separate parts in the same erase.
            if (ckStretchBounds(grp, ent, index, hits[k], m_nCutter, &s, &e)) {
                tracked += ckAddStretchTracks(grp, ent, index, s, hits[k], e, ckIsKeep() ? 1 : 0);
            } else if (!ckIsKeep()) {
                // An entity that is unbounded at one hit is deleted whole, so its other hits need
                // no look. The search keeps it from being listed twice.
                if (std::find(whole.begin(), whole.end(), ent) == whole.end()) whole.push_back(ent);
                break;
            }
        }
    }
    CKDReg2D region;
    region.kPreReg();
    const int erased = tracked ? ckEraseTrackedStretch(grp, &region) : 0;
    int deleted = 0;
    if (!whole.empty()) {
        // Found again by entity: the erase before moved the indexes.
        CKIntAr doomed;
        for (int i = 0; i < grp->ckGetEntCn(); ++i)
            if (std::find(whole.begin(), whole.end(), grp->ckGetEntAt(i)) != whole.end()) doomed.kInc(i);
        // The last argument is 1 after a tracked erase, the same value ckEraseTrackedStretch
        // passes for the delete under its parent step, and 0 when this delete stands alone.
        if (doomed.ckGetCn() > 0) deleted = grp->ckCmdDel(&doomed, 0, &region, erased ? 1 : 0);
    }
    if (erased || deleted) {
        ckSetModifiedFlag(1);
        if (m_pDoc) m_pDoc->UpdateAllViews(nullptr, kSecHintRegion, &region);
    }
    m_nTarget = -1;
    return erased || deleted;
}

int CKOpClipSection::ckOnStep() {
    if (!ckThisEntGrp()) return m_nPoint;
    const tagDVT2D p = m_vtInput;
    // Outside line mode the step number does not advance, so every click is a complete erase and
    // the next one can follow directly.
    if (!m_bLine) {
        stepNormal(p);
        ckRefreshPropSheet(1, 1);
        return m_nPoint;
    }
    if (m_nPoint <= 0) {
        m_vtFirst = p;
        ckSetCurPoint(p);
        m_nPoint = 1;
        return CKOperate::ckOnStep();
    }
    stepLine(m_vtFirst, p);
    ckRedrawOpe(0);
    // The restart happens even if nothing was erased, so the next click starts a new segment.
    ckRestart(1);
    return m_nPoint;
}

void CKOpClipSection::ckClearNaviState() {
    m_navi.m_uNaviEnt = 0;
    if (m_bLine) return;
    CZlEntGrp* grp = ckThisEntGrp();
    if (!grp) return;
    CZlEnt* ent = nullptr;
    int index = -1;
    const tagDVT2D at = m_vtInput;
    // The entity under the cursor is offered only if a click could erase it. In line mode the
    // function has already returned, as points are wanted there rather than entities.
    if (grp->_ckSelObjReverse(&at, &ent, &index, 1, 0, nullptr, nullptr, nullptr, nullptr, 1, 0) && secErasable(ent)) {
        m_navi.m_iSnapEnt[0] = index;
        m_navi.m_pcGrpSnap[0] = grp;
        m_navi.m_uNaviEnt = 256;
    }
}

void CKOpClipSection::ckOnDrawOpe(CKDC& dc) {
    if (m_bLine && m_nPoint == 1)
        dc.kDrawOpLine(m_vtFirst, m_vtInput, CKUi::sm_rgbFrg != 0 ? 7 : 10, CKDC::sm_ckUI.m_pcPenOpe.get());
    CKOperate::ckOnDrawOpe(dc);
}

BOOL CKOpClipSection::ckGetOpeReg2D(CKDReg2D& region) {
    // The region must cover the whole rubber line while the second point is awaited. In other
    // states the base class decides.
    if (!(m_bLine && m_nPoint == 1)) return CKOperate::ckGetOpeReg2D(region);
    region.kInit(m_vtFirst);
    region.kExpand(m_vtInput);
    return 1;
}

// ---- remembered values, option codes and the bar ----

int CKOpClipSection::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    // The slot numbers identify the remembered values, so they have to stay matched to the same
    // members.
    pack->ckExchangeInt(0, m_nCutter, 0, 2, 0);
    pack->ckExchangeInt(1, m_bKeep, 0, 1, 0);
    pack->ckExchangeInt(2, m_bLine, 0, 1, 0);
    return 1;
}

void CKOpClipSection::ckSetCmdValue(int index, double value, int mode) {
    if (index >= 101 && index <= 103) {
        // Code 101 selects cutter filter 0, 102 filter 1 and 103 filter 2.
        m_nCutter = index - 101;
    } else if (index == 105) {
        m_bKeep = !m_bKeep;
    } else if (index == 107) {
        m_bLine = !m_bLine;
        ckRedrawOpe(0);
        // Switching line mode changes what a click means, so a first point already set is given
        // up.
        ckRestart(0);
    } else {
        CKOperate::ckSetCmdValue(index, value, mode);
        return;
    }
    ckUpdateRBar(0, 0);
    ckShowStatus();
}

void CKOpClipSection::ckUpdateCmdUI(int index, CCmdUI* ui) {
    if (!ui) return;
    if (index >= 101 && index <= 103) {
        ui->Enable(1);
        ui->SetCheck(index - 101 == m_nCutter ? 1 : 0);
    } else if (index == 105) {
        ui->Enable(1);
        ui->SetCheck(m_bKeep ? 1 : 0);
    } else if (index == 107) {
        ui->Enable(1);
        ui->SetCheck(m_bLine ? 1 : 0);
    } else {
        CKOperate::ckUpdateCmdUI(index, ui);
    }
}

const CKRBarItemDef* CKOpClipSection::ckGetRBarDef() { return kSectionBar; }

void CKOpClipSection::ckDoRBarExchange(CKRBarExchange* ex) {
    ckDDXComboIndex(ex, kSecItemCutter, m_nCutter);
    // The checks are exchanged through BOOL copies and stored back as 0 or 1.
    BOOL keep = m_bKeep, line = m_bLine;
    ckDDXCheck(ex, kSecItemKeep, keep);
    ckDDXCheck(ex, kSecItemLine, line);
    m_bKeep = keep ? 1 : 0;
    m_bLine = line ? 1 : 0;
    CKOperate::ckDoRBarExchange(ex);
}

void CKOpClipSection::ckBuildMsgMap(CKOpMsgMap& map) {
    constexpr int kChange = 1;
    map.On(kSecItemCutter, kChange, [this](UINT) {
           int cutter = m_nCutter;
           // The combo is read into a copy, so a failed read or an index outside 0 to 2 leaves the
           // current filter in force.
           if (ckExComboIndex(this, 1, kSecItemCutter, cutter) && cutter >= 0 && cutter <= 2) m_nCutter = cutter;
       })
        .On(kSecItemKeep, CN_COMMAND, [this](UINT) {
            BOOL on = m_bKeep;
            if (ckExCheck(this, 1, kSecItemKeep, on)) m_bKeep = on ? 1 : 0;
            ckShowStatus();
        })
        .On(kSecItemLine, CN_COMMAND, [this](UINT) {
            BOOL on = m_bLine;
            if (ckExCheck(this, 1, kSecItemLine, on)) m_bLine = on ? 1 : 0;
            // As with option code 107, the step starts over because the pending point belongs to
            // the former mode.
            ckRestart(0);
        });
    CKOperate::ckBuildMsgMap(map);
}
