// Trimming: entities split by closed outlines, and the trim figures of masked figures.

#include "db/core/ent_attr.h"
#include "db/core/ent_fig.h"
#include "db/core/ent_grp.h"
#include "db/core/ent_grp_holders.h"
#include "db/core/geo_stamp.h"
#include "db/core/entity.h"
#include "db/core/int_array.h"
#include "db/geom/karray.h"
#include "db/geom/ptrk_grp.h"
#include "db/geom/sub_grp.h"
#include "db/geom/tv_loop.h"
#include "db/geom/vt2d.h"
#include "db/special/block.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <memory>
#include <vector>

namespace {

constexpr int kMaskTypeBlock = 99;
// Bit in a block's m_dwMode that makes it a mask; a block without it is just a holder of a nested
// group.
constexpr DWORD kMaskBlock = 0x2000;
// Bit in an entity's m_wFlag that keeps _ckCalTrimPtrkAr from splitting it.
constexpr WORD kTrimSkip = 0x1000;

bool maskIsCLine(const CZlEnt* e) {
    return (e->m_wFlag & _CZlEntAttr::CLINE) != 0;
}

// The types _ckCalTrimPtrkAr can split; others are passed over there.
bool trimmableType(int t) {
    return t == 1 || t == 3 || t == 4 || t == 5 || t == 6 || t == 58;
}

bool isHolderKind(CZlEnt* e) {
    // The low four bits of the kind mark holders, as opposed to figures with kind 0.
    // coClearTrimFig looks at bit 8 among them to find nested groups.
    return (e->coKind() & 0xF) != 0;
}

// The entity as a figure: only figures answer kind 0 (a cast without the run-time type test,
// which costs a name comparison per entity here).
CZlEntFig* figOf(CZlEnt* e) {
    return e->coKind() == 0 ? static_cast<CZlEntFig*>(e) : nullptr;
}

// The member group a block or reference holds, when it holds entities (a block always).
CZlEntGrp* heldGroup(CZlEnt* e) {
    const int t = e->ckType();
    if (t != kMaskTypeBlock && t != 28 && t != 29) return nullptr;
    CZlEntGrp* g = CZlEntGrp::s_coGetMemberGrp(e);
    if (!g || (t != kMaskTypeBlock && g->ckGetEntCn() == 0)) return nullptr;
    return g;
}

// The outline of a loop: its own chains, or the rectangle of box as one chain of four.
struct Outline {
    // curve and counts are borrowed, either from the loop or from rect and rectCount in this
    // object. The loop must outlive the outline, and the object must stay in place, since a moved
    // one would still point at the old rectCount.
    CZlSubGrp* curve = nullptr;
    int nChains = 0;
    const int32_t* counts = nullptr;
    std::unique_ptr<CZlSubGrp> rect;
    int32_t rectCount = 4;

    // From the loop when it has pieces and chains; the box's rectangle when it has none.
    // False when the loop has pieces that do not chain and rectIfBroken is clear.
    bool set(_CTvLoop* loop, const CKDReg2D& box, bool rectIfBroken) {
        if (loop && loop->hasPieces()) {
            if (loop->ckCheckChain() && loop->ckGetChainCn() > 0) {
                curve = &loop->theSubGrp();
                nChains = loop->ckGetChainCn();
                counts = loop->theChainAr().data();
                return true;
            }
            if (!rectIfBroken) return false;
        }
        rect = std::make_unique<CZlSubGrp>(box);
        // A box that does not give four sides, for instance a flattened one, is no usable outline.
        if (rect->ckGetCn() != 4) return false;
        curve = rect.get();
        nChains = 1;
        counts = &rectCount;
        return true;
    }
};

} // namespace

// ------------------------------------------------------------------ splitting by an outline

int CZlEntGrp::_ckCalTrimPtrkAr(CZlSubGrp& outline, int nChains, const int32_t* counts,
                                const CKDReg2D& region, CZlPtrkGrp& inside, CZlPtrkGrp& outside,
                                int clineMode, int tolerance, int selectedOnly, int skipSource) {
    // tolerance carries a second meaning: above 100, the excess is the tolerance and entities that
    // cross the outline are ignored. So 105 means tolerance 5 with whole entities alone, while 100
    // itself is a plain tolerance.
    bool wholeOnly = false;
    if (tolerance > 100) {
        tolerance -= 100;
        wholeOnly = true;
    }
    CKDReg2D work = region;
    // The tolerance counts steps of 1e-8: a value of 5 widens the region by 5e-8.
    if (tolerance != 0) work.kExpand(tolerance * 1e-8);
    CKVt2Ds pts;
    pts.SetMaxSize(256, 256);
    int total = 0;
    const int n = ckGetEntCn();
    for (int i = 0; i < n; ++i) {
        CZlEnt* e = ckGetEntAt(i);
        if (!e) continue;
        // The cheap tests on flags and type come first; extents and crossings, the costly part,
        // are worked out just for what passes them.
        if (selectedOnly && !(e->m_wFlag & _CZlEntAttr::SELECTED)) continue;
        const int type = e->ckType();
        if (!trimmableType(type)) continue;
        if (!ckExIsEnableDispEnt(e, 2)) continue;
        if (e->m_wFlag & kTrimSkip) continue;
        if (e->ckIsSymbolized()) continue; // members (popped in or not) belong to their symbol
        if (!ptrkClineOk(e, clineMode)) continue;
        CKDReg2D er;
        er.kPreReg();
        e->coGetReg2D(&er, this);
        if (!er.kIsOverlap(work)) continue;
        const _CkENT ref(this, i);
        // The point buffer is shared by the whole loop to avoid new allocations, so it must be
        // emptied before the crossings of the next entity are collected.
        pts.SetSize(0);
        outline.ckCalCrossVtAr(e, pts, i, skipSource);
        const int nCross = pts.GetSize();
        // Without a crossing the entity lies on one side entirely, so one of its points decides.
        // If that is outside, the entity is not reported in either list.
        if (nCross == 0) {
            BYTE closed = 0;
            const tagDVT2D* any = e->_ckGetAnyVt(&closed);
            if (any && outline._ckIsInSide(*any, nChains, counts, 0.0)) {
                CZlPtrk whole;
                // An open entity is recorded from its first to its last knot point. A closed one,
                // or one without two knots, gets the same point for both ends.
                tagDVT2D two[2] = {*any, *any};
                int cn = 0;
                if (!closed)
                    if (tagDVT2D* k = e->ckGetKnotVt(&cn); k && cn >= 2) {
                        two[0] = k[0];
                        two[1] = k[cn - 1];
                    }
                whole.ckCreateEx(ref, closed ? 1 : 0, two);
                inside.ckInc(whole, nullptr);
                ++total;
            }
            continue;
        }
        // In this mode an entity that meets the outline is dropped instead of being cut.
        if (wholeOnly) continue;
        CZlPtrkGrp cut(thisDbBase());
        _CkENT r = ref;
        e->ckCalGetSegPtrkAr(cut, r, nCross, pts.GetData());
        if (cut.ckGetCn() > 0) {
            // The counts before this entity tell afterwards how many tracks it added, which the
            // rollback below needs.
            const int in0 = inside.ckGetCn(), out0 = outside.ckGetCn();
            // For type 1 the tolerance is handed on to the inside test; other types are tested
            // with 0.
            const double f = type == 1 ? double(tolerance) : 0.0;
            for (int k = 0; k < cut.ckGetCn(); ++k) {
                CZlPtrk& t = cut.ckGetAt(k);
                // Pieces whose ends differ by no more than 1e-6 are left out, as they would have
                // no meaningful middle.
                if (!ptrkDiffer(t.m_vt0, t.m_vt1, 1e-6)) continue;
                tagDVT2D mid;
                if (!e->ckGetSegMiddleVt(t, &mid)) continue;
                // A piece runs from one crossing to the next and so stays on one side; its middle
                // is a point clear of the outline to test.
                if (outline._ckIsInSide(mid, nChains, counts, f))
                    inside.ckInc(t, nullptr);
                else
                    outside.ckInc(t, nullptr);
            }
            const int nIn = inside.ckGetCn() - in0, nOut = outside.ckGetCn() - out0;
            // An entity with no piece inside is not trimmed, so its outside pieces are taken back.
            // One inside and two outside pieces add 3 to the total; two outside pieces alone add
            // nothing.
            if (nIn == 0)
                outside.ckDec(nOut, 0, nullptr);
            else
                total += nIn + nOut;
            continue;
        }
        // A closed curve cut at one point: inside when its own points all are.
        std::vector<tagDVT2D> chk;
        // These types supply their feature points; the others are tested at their end knots and at
        // up to 8 middle points.
        if (type == 3 || type == 5 || type == 58) {
            int m = 0;
            BYTE* kinds = nullptr;
            int flag = 0;
            const tagDVT2D* fv = e->ckGetPaFeatureVts(&m, &kinds, &flag);
            if (fv && m > 0) chk.assign(fv, fv + m);
        } else {
            int cn = 0;
            if (tagDVT2D* k = e->ckGetKnotVt(&cn); k && cn >= 2) {
                chk.push_back(k[0]);
                chk.push_back(k[cn - 1]);
            }
            tagDVT2D mids[8];
            const int m = e->ckGetMiddleVts(mids);
            for (int j = 0; j < m && j < 8; ++j)
                chk.push_back(mids[j]);
        }
        // Two points are the minimum because ckCreateEx is given the start of this list as the two
        // ends of the track.
        if (chk.size() < 2) continue;
        bool all = true;
        for (const tagDVT2D& p : chk)
            if (!outline._ckIsInSide(p, nChains, counts, 0.0)) {
                all = false;
                break;
            }
        if (!all) continue;
        CZlPtrk whole;
        whole.ckCreateEx(ref, 1, chk.data());
        inside.ckInc(whole, nullptr);
        ++total;
    }
    return total;
}

int _CTvBorder::_ckGetTrimAr(CZlEntGrp* grp, const CKDReg2D& region, CKIntAr& indexes,
                             std::vector<CZlEnt*>& outsideEnts, std::vector<CZlEnt*>& insideEnts) {
    if (!grp) return 0;
    Outline o;
    CKDReg2D work = region;
    if (hasPieces()) {
        // A border with pieces must chain, otherwise the result is 0; the rectangle of region
        // stands in just for a border without pieces.
        if (m_nChain < 0 || !ckCheckChain() || m_nChain <= 0) return 0;
        o.curve = &m_subGrp;
        o.nChains = m_nChain;
        o.counts = m_chainAr.data();
        // A border with its own outline is searched within its own extent, so the region passed in
        // has no effect then.
        work = m_reg;
    } else if (!o.set(nullptr, region, true)) {
        return 0;
    }
    CZlPtrkGrp in(grp->thisDbBase()), out(grp->thisDbBase());
    grp->_ckCalTrimPtrkAr(*o.curve, o.nChains, o.counts, work, in, out, 1, 0, 0, 0);
    // With nothing inside, the three output lists stay as the caller passed them, even if pieces
    // were found outside.
    if (in.ckGetCn() == 0) return 0;
    for (int k = 0; k < in.ckGetCn(); ++k) {
        const int idx = in.ckGetAt(k).m_ent.idx;
        // An entity cut into several inside pieces appears in several tracks, but its index is
        // listed once.
        if (!indexes.kIsThere(idx)) indexes.kInc(idx);
    }
    out.ckGetCZlEnts(outsideEnts, nullptr, 3);
    in.ckGetCZlEnts(insideEnts, nullptr, 3);
    return 1;
}

// ------------------------------------------------------------------ masks

void CZlEntGrp::coBuildTrimFig() {
    // Bit 1 of m_dwTrimSt says that this group's own figures are trimmed, bit 2 that its nested
    // groups are. With both set there is nothing to do; clearing a bit makes the next call rebuild
    // that part.
    if ((m_dwTrimSt & 3) == 3) return;
    // Has to run while the bits are still clear, since the cleanup skips the parts whose bit is
    // set. Old trim figures would otherwise remain on entities no longer under a mask.
    coClearTrimFig();
    CKIntAr masks, holders;
    coGetEntIArTrim(masks, holders);
    if (!(m_dwTrimSt & 1)) {
        if (masks.ckGetCn() > 0) _coBuildTrimFig(masks);
        m_dwTrimSt |= 1;
    }
    if (!(m_dwTrimSt & 2)) {
        // Nested groups trim their own members against their own masks; the masks of this group
        // are not passed down.
        for (int k = 0; k < holders.ckGetCn(); ++k)
            if (CZlEntGrp* g = heldGroup(ckGetEntAt(holders.ckGetAt(k))); g && g != this) g->coBuildTrimFig();
        m_dwTrimSt |= 2;
    }
}

void CZlEntGrp::coClearTrimFig() {
    if ((m_dwTrimSt & 3) == 3) return;
    for (CZlEnt* e : m_entAr) {
        if (!e) continue;
        if (isHolderKind(e)) {
            if ((e->coKind() & 8) && !(m_dwTrimSt & 2))
                if (CZlEntGrp* g = heldGroup(e); g && g != this) {
                    // The nested group's bits are cleared first, because with both set its own
                    // cleanup would return at once. This also makes it rebuild when coBuildTrimFig
                    // goes down into it.
                    g->m_dwTrimSt &= ~DWORD(3);
                    g->coClearTrimFig();
                }
            continue;
        }
        // With bit 1 set the group's own figures are still valid, and the loop goes on just for
        // the nested groups.
        if (m_dwTrimSt & 1) continue;
        if (CZlEntFig* fig = figOf(e)) fig->coEmptyTrimFig();
    }
}

namespace {

bool holdsGroupType(int t) { return t == kMaskTypeBlock || t == 28 || t == 29; }

// The lists of the large groups, checked against the group at each use.
struct HolderScan {
    // Geometry stamp taken at the last scan; the next use asks whether anything was freed since
    // then.
    unsigned long long stamp = 0;
    // These pointers are compared but not followed, so they may refer to members that are gone.
    std::vector<CZlEnt*> ents; // the group's array as last seen
    std::vector<int> positions;
};
struct HolderScans {
    // Guards the map and the scans in it. holderPositions holds it from the lookup until the
    // result has been copied out.
    std::mutex lock;
    std::unordered_map<const CZlEntGrp*, HolderScan> map;
};
HolderScans& holderScans() {
    static HolderScans* all = new HolderScans; // never destroyed: groups of statics go later
    return *all;
}
// Groups below this size are walked directly, without a stored list or the lock.
constexpr int kHolderScanMin = 4096;

// Appends the positions in from up to but not including to. They come out in rising order, which
// the mask code depends on.
void scanHolders(CZlEnt* const* ents, int from, int to, std::vector<int>& out) {
    for (int i = from; i < to; ++i)
        if (ents[i] && holdsGroupType(ents[i]->ckType())) out.push_back(i);
}

} // namespace

void zlgrp::holderPositions(CZlEntGrp& grp, std::vector<int>& out) {
    out.clear();
    const int n = grp.ckGetEntCn();
    CZlEnt* const* ents = std::as_const(grp).ckGetEntData();
    if (n < kHolderScanMin) {
        scanHolders(ents, 0, n, out); // small groups are walked each time
        return;
    }
    HolderScans& all = holderScans();
    const std::lock_guard<std::mutex> lock(all.lock);
    HolderScan& scan = all.map[&grp];
    const size_t old = scan.ents.size();
    std::vector<const CKObjZil*> touched;
    // Pointers alone do not tell a member from a new one made where a freed one was: only
    // while nothing was freed does an unchanged array hold the same members.
    const bool kept = old > 0 && size_t(n) >= old && std::memcmp(ents, scan.ents.data(), old * sizeof(CZlEnt*)) == 0 &&
                      zlgeo::geoTouchedSince(scan.stamp, touched);
    if (!kept) {
        scan.positions.clear();
        scanHolders(ents, 0, n, scan.positions);
        scan.ents.assign(ents, ents + n);
    } else {
        scanHolders(ents, int(old), n, scan.positions);
        scan.ents.insert(scan.ents.end(), ents + old, ents + n);
    }
    // Renewed after either kind of scan, so the next check starts from the state just recorded.
    scan.stamp = zlgeo::geoStamp();
    out = scan.positions;
}

int CZlEntGrp::coGetEntIArTrim(CKIntAr& masks, CKIntAr& holders) {
    std::vector<int> candidates;
    zlgrp::holderPositions(*this, candidates);
    // The candidates rise, and so do both lists; _coBuildTrimFig relies on this for the masks. A
    // mask block is entered in both lists, so a result of 0 means that both gained nothing.
    for (const int i : candidates) {
        CZlEnt* e = ckGetEntAt(i);
        if (!e || maskIsCLine(e)) continue;
        const int t = e->ckType();
        if (t == kMaskTypeBlock) {
            const CZlBlock* b = CZlBlock::s_ckAsBlock(e);
            if (b && (b->m_dwMode & kMaskBlock)) masks.kInc(i);
            holders.kInc(i);
        } else if (t == 28 || t == 29) {
            holders.kInc(i);
        }
    }
    return holders.ckGetCn() > 0 ? 1 : 0;
}

// A mask hides what comes before it in the group. With masks at 4 and 9, entity 2 is tested
// against both, entity 6 against 9, and entity 12 against none.
void CZlEntGrp::_coBuildTrimFig(const CKIntAr& masks) {
    const int nm = masks.ckGetCn();
    if (nm <= 0) return;
    // Entities from the last mask onwards have no mask after them, so the loop below ends there.
    const int last = masks.ckGetAt(nm - 1);
    // The masks' boxes once: an entity is handed only the masks after it whose box overlaps
    // its extent (the others leave it as it is).
    std::vector<int> list(static_cast<size_t>(nm));
    std::vector<CKDReg2D> boxes(static_cast<size_t>(nm));
    std::vector<char> usable(static_cast<size_t>(nm));
    for (int k = 0; k < nm; ++k) {
        list[size_t(k)] = masks.ckGetAt(k);
        // A mask without a region keeps its place in the list but is not used; its box must not be
        // read.
        usable[size_t(k)] = coGetRgnLoopAt(list[size_t(k)], boxes[size_t(k)]) != nullptr;
    }
    int pos = 0;
    std::vector<int> over;
    for (int i = 0; i < last && i < ckGetEntCn(); ++i) {
        CZlEnt* e = ckGetEntAt(i);
        if (!e || maskIsCLine(e) || isHolderKind(e)) continue;
        // Both i and the mask positions rise, so pos just moves forward and passed masks are not
        // looked at again.
        while (pos < nm && list[size_t(pos)] <= i)
            ++pos;
        if (pos >= nm) break;
        CZlEntFig* fig = figOf(e);
        if (!fig) continue;
        CKDReg2D reg;
        reg.kPreReg();
        e->coGetReg2D(&reg, this);
        over.clear();
        for (int k = pos; k < nm; ++k)
            if (usable[size_t(k)] && reg.kIsOverlap(boxes[size_t(k)])) over.push_back(list[size_t(k)]);
        // A figure without an overlapping mask gets no call. Its old trim figure has already been
        // removed by coClearTrimFig.
        if (!over.empty()) fig->_coTrimFig(this, int(over.size()), over.data());
    }
}

// Gives the border of a mask block and the block's extent. The border stays the block's property
// and may have no pieces, in which case Outline uses the extent as a rectangle. Null means no mask
// at this index or no extent.
_CTvLoop* CZlEntGrp::coGetRgnLoopAt(int index, CKDReg2D& region) {
    CZlEnt* e = ckGetEntAt(index);
    if (!e || e->ckType() != kMaskTypeBlock) return nullptr;
    CZlBlock* b = CZlBlock::s_ckAsBlock(e);
    if (!b || !(b->m_dwMode & kMaskBlock)) return nullptr;
    region.kPreReg();
    if (!e->coGetReg2D(&region, this) || region.vmin.x > region.vmax.x) return nullptr;
    return &b->m_border;
}

// Applies the masks one after another: the first that hides a part creates the tracks, later ones
// cut what is still visible. A null result has two meanings: with allHidden set the figure is
// wholly covered, with it clear no part is hidden. Tracks returned belong to the caller.
CZlPtrkGrp* CZlEntGrp::coGetEntTrimPtr(CZlEnt* figure, int n, const int* masks, int& allHidden) {
    allHidden = 0;
    if (!figure || n <= 0 || !masks) return nullptr;
    CKDReg2D reg;
    reg.kPreReg();
    figure->coGetReg2D(&reg, this);
    CZlPtrkGrp* tracks = nullptr;
    for (int k = 0; k < n; ++k) {
        tracks = tracks ? coGetEntTrimPtr2(tracks, figure, reg, masks[k], allHidden)
                        : coGetEntTrimPtr(figure, reg, masks[k], allHidden);
        // Both helpers return null whenever they set allHidden, so tracks is null at this point.
        if (allHidden) {
            delete tracks;
            return nullptr;
        }
    }
    return tracks;
}

CZlPtrkGrp* CZlEntGrp::coGetEntTrimPtr(CZlEnt* figure, const CKDReg2D& reg, int mask, int& allHidden) {
    CKDReg2D box;
    _CTvLoop* loop = coGetRgnLoopAt(mask, box);
    if (!loop || !reg.kIsOverlap(box)) return nullptr;
    Outline o;
    // A loop whose pieces do not chain is replaced by its box here. coGetEntTrimPtr2 asks for the
    // stricter form and leaves the tracks as they are.
    if (!o.set(loop, box, true)) return nullptr;
    auto tracks = std::make_unique<CZlPtrkGrp>(thisDbBase());
    int inside = 0;
    coCalEntTrimPtr(figure, figure, *o.curve, o.nChains, o.counts, *tracks, inside);
    if (inside) {
        allHidden = 1;
        return nullptr;
    }
    // No hidden piece means that the mask does not affect the figure; the tracks are dropped and
    // null is returned with allHidden clear.
    if (tracks->coGetPopinCn() == 0) return nullptr;
    if (tracks->IsAllPopin()) {
        allHidden = 1;
        return nullptr;
    }
    return tracks.release();
}

// Takes over the tracks: they are returned, possibly changed, or deleted when nothing visible is
// left. The caller must go on with the returned pointer.
CZlPtrkGrp* CZlEntGrp::coGetEntTrimPtr2(CZlPtrkGrp* tracks, CZlEnt* figure, const CKDReg2D& reg, int mask,
                                        int& allHidden) {
    CKDReg2D box;
    _CTvLoop* loop = coGetRgnLoopAt(mask, box);
    if (!tracks || !loop || !reg.kIsOverlap(box)) return tracks;
    Outline o;
    if (!o.set(loop, box, false)) return tracks;
    coCalEntTrimPtr2(figure, *o.curve, o.nChains, o.counts, box, *tracks, allHidden);
    if (allHidden || tracks->IsAllPopin()) {
        allHidden = 1;
        delete tracks;
        return nullptr;
    }
    return tracks;
}

int CZlEntGrp::coCalEntTrimPtr(CZlEnt*, CZlEnt* piece, CZlSubGrp& outline, int nChains, const int32_t* counts,
                               CZlPtrkGrp& tracks, int& whollyInside) {
    // Cuts piece at the outline and flags the tracks inside as hidden. tracks must come in empty,
    // as its whole count is taken for the pieces made here; both callers pass a new group.
    whollyInside = 0;
    if (!piece) return 0;
    CKVt2Ds pts;
    outline.ckCalCrossVtAr(piece, pts, -1, 0);
    const int nCross = pts.GetSize();
    int degenerate = 0, made = 0;
    if (nCross > 0) {
        _CkENT none;
        piece->ckCalGetSegPtrkAr(tracks, none, nCross, pts.GetData());
        made = tracks.ckGetCn();
        int flagged = 0;
        for (int k = 0; k < made; ++k) {
            CZlPtrk& t = tracks.ckGetAt(k);
            // Tracks shorter than the limit are kept as visible but counted apart, since they say
            // nothing about which side the piece is on.
            if (!ptrkDiffer(t.m_vt0, t.m_vt1, 1e-6)) {
                ++degenerate;
                t.SetPopIn(false);
                continue;
            }
            tagDVT2D mid;
            const bool in =
                piece->ckGetSegMiddleVt(t, &mid) && outline._ckIsInSide(mid, nChains, counts, 0.0);
            t.SetPopIn(in);
            if (in) ++flagged;
        }
        // Cuts that hide nothing are thrown away, so an empty track group tells the caller that
        // the piece stays whole. made keeps the earlier count for the test below.
        if (flagged == 0) tracks.coEmptyPtrk();
    }
    // When no usable piece came out, a single check point decides for the whole. An outline that
    // just touches the piece at one end ends up here.
    if (nCross == 0 || made == 0 || degenerate == made) {
        tagDVT2D chk;
        if (piece->coGetChkPoint(&chk) && outline._ckIsInSide(chk, nChains, counts, 0.0)) whollyInside = 1;
    }
    return tracks.ckGetCn();
}

int CZlEntGrp::coCalEntTrimPtr2(CZlEnt* figure, CZlSubGrp& outline, int nChains, const int32_t* counts,
                                const CKDReg2D& box, CZlPtrkGrp& tracks, int& allHidden) {
    // Refines tracks left by earlier masks. Hidden ones are skipped, so a part once hidden stays
    // hidden; visible ones are turned into temporary entities and cut by the new outline.
    allHidden = 0;
    if (!figure) return 0;
    for (int k = 0; k < tracks.ckGetCn(); ++k) {
        CZlPtrk& t = tracks.ckGetAt(k);
        if (t.IsPopIn()) continue;
        std::unique_ptr<CZlEnt, CKObjZilDel> piece(figure->ckGetSegEnt(t, 0));
        if (!piece) continue;
        CKDReg2D pr;
        pr.kPreReg();
        piece->ckCalReg2D(&pr, nullptr);
        if (!pr.kIsOverlap(box)) continue;
        CZlPtrkGrp work(thisDbBase());
        int inside = 0;
        coCalEntTrimPtr(figure, piece.get(), outline, nChains, counts, work, inside);
        bool flagged = false;
        // The new mask covers this track entirely, so it is flagged in place and not split.
        if (inside || work.IsAllPopin()) {
            t.SetPopIn(true);
            flagged = true;
        } else if (work.ckGetCn() > 0) {
            // The work tracks run along the piece: their sense against the figure is the
            // piece's sense combined with their own.
            const bool inv = t.IsInverse();
            const bool lastTrack = k == tracks.ckGetCn() - 1;
            // The arguments depend on whether the track is the figure's first or last. With three
            // work tracks, a middle track passes 0 and 3, and a sole track passes 1 and 2.
            work.coSetCutFlags(k == 0 ? 1 : 0, lastTrack ? work.ckGetCn() - 1 : work.ckGetCn());
            for (int j = 0; j < work.ckGetCn(); ++j) {
                CZlPtrk& w = work.ckGetAt(j);
                // Two reversals cancel out: a reversed work track on a reversed piece runs forward
                // along the figure.
                w.SetInverse(w.IsInverse() != inv);
                // The work tracks were cut with an empty entity reference, so they take over the
                // one of the track they replace.
                w.m_ent = t.m_ent;
            }
            const int added = work.ckGetCn();
            tracks.coReplaceAt(k, work);
            // Skips the tracks just inserted: with k = 2 and three of them, k becomes 4 and the
            // loop goes on at 5, the next old track. t must not be used after the replacement.
            k += added - 1;
            flagged = true;
        }
        // Checked just after a change, and ends the loop early because further tracks cannot alter
        // the result.
        if (flagged && tracks.IsAllPopin()) {
            allHidden = 1;
            break;
        }
    }
    return tracks.ckGetCn();
}
