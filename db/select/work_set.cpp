// Working sets of the entity group: clips that keep the entities meeting one criterion and
// splits that distribute a working set over several lists by kind and state.

#include "db/core/ent_grp_db.h"
#include "db/core/env.h"
#include "db/core/num_util.h"
#include "db/draw/draw_attr.h"
#include "db/select/ent_box_index.h"
#include "db/select/sel_support.h"
#include "db/special/img_ent.h"

#include <climits>
#include <cmath>
#include <vector>
#include <utility>

using namespace zlsel;

namespace {

constexpr int kTypePaintWorkSet = 26;
constexpr int kTypeOleWorkSet = 48;
constexpr int kTypeImageWorkSet = 55;
constexpr DWORD kBlockPopinTrim = 0x2000;

// Without a list the n inputs are the first n slots of ents; with one they are the slots whose
// positions it holds, so n must not exceed the length of the list.
int entryAtWorkSet(const CKIntAr* list, int i) { return list ? (*list)[i] : i; }

// Empties out and reserves room for n entries (kInc grows the array as it takes its last
// free slot, so one more); false when the room cannot be had.
bool reserve(CKIntAr& out, int n) {
    out.ckSetCn(0);
    if (n <= 0) return true;
    // INT_MAX is refused because n + 1 would overflow a signed int. The count is zeroed again
    // after the allocation, so the first kInc writes slot 0 whatever count ckAlloc leaves.
    if (n == INT_MAX || !out.ckAlloc(n + 1)) return false;
    out.ckSetCn(0);
    return true;
}

// Calls fn(entity, position) for every input entity.
template <class Fn>
void forInput(CZlEnt** ents, int n, const CKIntAr* list, Fn fn) {
    for (int i = 0; i < n; ++i) {
        const int k = entryAtWorkSet(list, i);
        // Null slots are skipped. fn gets the position in ents, not the index in list, so what one
        // clip collects can serve as the list of the next clip over the same array.
        if (CZlEnt* e = ents[k]) fn(e, k);
    }
}

bool isAnnotation(CZlEnt* e) { return (e->coKind() & 3u) != 0; }
bool isPopinWorkSet(const CZlEnt* e) { return (e->m_wFlag & _CZlEntAttr::POPIN) != 0; }
bool isRef(int t) { return t == kTypeBlock || t == 28 || t == 29; }

// Whether an OLE object or raster image is drawn beneath the other entities.
bool isUnderWorkSet(CZlEnt* e) { return zlIsUnderFigures(e) != 0; }

bool popinShownWorkSet(CZlBase* base) {
    return base && (base->ckGetCZlEnv()->m_dwFlag & CZlEnv::F_POPIN) != 0;
}

// s_ckAsBlock gives null for other kinds of entity, so the mode bit is read from blocks alone.
bool blockPopinTrim(CZlEnt* e) {
    const CZlBlock* b = CZlBlock::s_ckAsBlock(e);
    return b && (b->coGetBlkMode() & kBlockPopinTrim) != 0;
}

// Region-centre mode for the lifetime of the object.
struct RegCentScope {
    // Holds what _oSetRegCent returned on entry; the destructor hands it back, so an early return
    // restores the mode too.
    int saved;
    RegCentScope() : saved(_oSetRegCent(1)) {}
    ~RegCentScope() { _oSetRegCent(saved); }
};

} // namespace

// ---------------------------------------------------------------- clips

int CZlEntGrp::ckTypeClip(CZlEnt** ents, int n, const CKIntAr* list, CKIntAr& out, int m, const int* types,
                          int clineMode, int dispOnly) {
    // With no input the test stops before reserve, so out keeps its old contents. The result 0
    // covers that case, a failed allocation and an empty result alike, so test it before reading
    // out.
    if (!ents || n <= 0 || !reserve(out, n)) return 0;
    forInput(ents, n, list, [&](CZlEnt* e, int k) {
        const int t = e->ckType();
        bool typeOk = false;
        // A null types or m of 0 matches nothing, which leaves the result empty rather than
        // unfiltered.
        for (int j = 0; j < m && types; ++j) typeOk = typeOk || types[j] == t;
        if (!typeOk) return;
        // clineMode 0 applies no test, 1 drops the entities isCLine accepts, and other values keep
        // only those.
        if (clineMode == 1 ? isCLine(e) : (clineMode != 0 && !isCLine(e))) return;
        if (dispOnly && !ckExIsEnableDispEnt(e, -1)) return;
        out.kInc(k);
    });
    return out.ckGetCn() > 0 ? 1 : 0;
}

int CZlEntGrp::ckCLineClip(CZlEnt** ents, int n, const CKIntAr* list, CKIntAr& out, int want) {
    if (!ents || n <= 0 || !reserve(out, n)) return 0;
    forInput(ents, n, list, [&](CZlEnt* e, int k) {
        // want is reduced to a truth value first, so 5 selects the same entities as 1.
        if (isCLine(e) == (want != 0)) out.kInc(k);
    });
    return out.ckGetCn() > 0 ? 1 : 0;
}

int CZlEntGrp::ckSelClip(CZlEnt** ents, int n, const CKIntAr* list, CKIntAr& out, int want) {
    if (!ents || n <= 0 || !reserve(out, n)) return 0;
    forInput(ents, n, list, [&](CZlEnt* e, int k) {
        if (isSel(e) == (want != 0)) out.kInc(k);
    });
    return out.ckGetCn() > 0 ? 1 : 0;
}

int CZlEntGrp::ckValidForSelClip(CZlEnt** ents, int n, const CKIntAr* list, CKIntAr& out, int withSel,
                                 int clineMode, int noDashes) {
    if (!ents || n <= 0 || !reserve(out, n)) return 0;
    // Read once ahead of the walk: when the group hides its CLine entities, they are dropped
    // whatever clineMode asks for.
    const bool clinesHidden = !coIsVisGrpCLine();
    CZlBase* base = m_pBase;
    forInput(ents, n, list, [&](CZlEnt* e, int k) {
        if (clinesHidden && isCLine(e)) return;
        if (!ckExIsEnableDispEnt(e, -1)) return;
        // Values other than 0 and 1 are folded to 2 before the shared test, so a clineMode of 7
        // acts as 2.
        if (!clineModeOk(e, clineMode == 0 ? 0 : (clineMode == 1 ? 1 : 2))) return;
        if (!filtersPass(base, e)) return;
        if (!withSel && isSel(e)) return;
        if (noDashes && e->ckIsDashLType()) return;
        out.kInc(k);
    });
    return out.ckGetCn() > 0 ? 1 : 0;
}

// Appends to out without emptying it or making room, so callers run reserve first. The result
// tells whether out holds anything, which includes entries that were there before the call.
int CZlEntGrp::_ckDispClip(CZlEnt** ents, int n, const CKIntAr* list, CKIntAr& out) {
    if (!ents) return 0;
    forInput(ents, n, list, [&](CZlEnt* e, int k) {
        if (ckExIsEnableDispEnt(e, -1)) out.kInc(k);
    });
    return out.ckGetCn() > 0 ? 1 : 0;
}

int CZlEntGrp::ckDispClip(CZlEnt** ents, int n, const CKIntAr* list, CKIntAr& out) {
    if (!ents || n <= 0 || !reserve(out, n)) return 0;
    return _ckDispClip(ents, n, list, out);
}

std::vector<CKDReg2D>* RegClipExtents::s_sink = nullptr;
const RegClipNear* RegClipNear::s_near = nullptr;

int CZlEntGrp::ckRegClip(CZlEnt** ents, int n, const CKIntAr* list, CKIntAr& out, const CKDReg2D* reg,
                         int dispOnly, int print) {
    // Both optional side channels are taken on entry, ahead of the early return, so a call without
    // input goes through take() as well.
    std::vector<CKDReg2D>* const boxes = RegClipExtents::take();
    const RegClipNear* const nearTo = RegClipNear::take();
    if (!ents || n <= 0) return 0;
    const double a = zlgrp::printAngle(m_pBase);
    const tagDVT2D org = zlgrp::printOrigin(m_pBase);
    // Sine and cosine are those of the negated print angle, in radians: for an angle of a quarter
    // turn sn is -1 and cs is 0. Only printReg uses them.
    const double sn = std::sin(-a), cs = std::cos(-a);
    // Must stand before the group extent and the index are asked for, so that these and the entity
    // extents are all measured in the same mode.
    RegCentScope regCent;
    CKDReg2D all;
    all.kPreReg();
    // True when no entity needs its own region test: there is no region, the group is empty, or
    // the region encloses the full extent of the group. If that extent cannot be had, the entities
    // are tested one by one.
    const bool whole = !reg || ckIsEmpty() || (ckGetReg2DCline(&all) && reg->kIsInSide(&all, 0.0));
    // Over the whole group the index gives the members that can meet the region.
    // The extents the index measured under the same region-centre switch stand for entReg's.
    std::vector<int> cands;
    std::vector<CKDReg2D> known;
    std::vector<EntBoxIndex::NearLow> low;
    std::vector<EntBoxIndex::NearLow>* const lowKept = nearTo ? nearTo->low() : nullptr;
    // The index answers with positions in the group's own array, so it serves only when ents is
    // that array, at its full count and without a list.
    EntBoxIndex* const index = !whole && !list && ents == std::as_const(*this).ckGetEntData() && n == ckGetEntCn()
                                   ? &EntBoxIndex::of(*this)
                                   : nullptr;
    // When the query returns false, the plain walk over the input below does the work instead.
    const bool indexed =
        index && (nearTo ? index->queryNear(*this, *reg, nearTo->at(), nearTo->reach(), cands, &known,
                                            lowKept ? &low : nullptr)
                         : index->query(*this, *reg, 0.0, cands, 0.25, nullptr, &known));
    if (!reserve(out, indexed ? int(cands.size()) : n)) return 0;
    if (whole) {
        if (dispOnly) return _ckDispClip(ents, n, list, out);
        forInput(ents, n, list, [&](CZlEnt*, int k) { out.kInc(k); });
        return out.ckGetCn() > 0 ? 1 : 0;
    }
    // reg cannot be null here, since a null region sets whole and has already returned.
    const CKDReg2D box = *reg;
    // known: the entity's extent as entReg gives it, when the index holds it (never for a block).
    const auto test = [&](CZlEnt* e, int k, const CKDReg2D* known) {
        // The cheap display test comes before any extent is measured. When printing, a block whose
        // extent is not known is measured by printReg with the print origin and angle; other
        // entities go through entReg.
        if (dispOnly && !ckExIsEnableDispEnt(e, -1)) return false;
        CKDReg2D r;
        bool have = true;
        if (known) r = *known;
        else have = (print && e->ckType() == kTypeBlock) ? zlgrp::printReg(e, org, sn, cs, r) : entReg(e, this, r);
        // As kIsOverlap.
        if (have && r.vmax.x > box.vmin.x && r.vmin.x < box.vmax.x && r.vmax.y > box.vmin.y && r.vmin.y < box.vmax.y) {
            // The comparison above is strict, so extents that only touch do not meet: one spanning
            // 0 to 5 in x misses a region starting at 5. Extents are pushed in step with the
            // positions kept, one for each.
            if (boxes) boxes->push_back(r);
            return true;
        }
        return false;
    };
    if (indexed) {
        // The candidates lie anywhere in memory: each one's slot and first lines are fetched a
        // few candidates ahead, so that the waits overlap. out holds room for every candidate.
        constexpr size_t kAhead = 8;
        const size_t m = cands.size();
        int* const kept = out.ckGetData();
        int nKept = 0;
        for (size_t j = 0; j < m; ++j) {
            // Two stages: the slot is fetched 16 candidates ahead and the entity 8 ahead, so the
            // pointer read for the second fetch was itself requested eight rounds earlier. At j =
            // 0 these are candidates 16 and 8. Both tests keep the look-ahead inside cands.
            if (j + 2 * kAhead < m) __builtin_prefetch(&ents[cands[j + 2 * kAhead]]);
            if (j + kAhead < m) prefetchEnt(ents[cands[j + kAhead]]);
            const CKDReg2D& r = known[j];
            const int k = cands[j];
            CZlEnt* const e = ents[k];
            // An inverted extent, with vmin.x above vmax.x, marks one the index does not hold;
            // test then gets null and measures the entity itself.
            if (!e || !test(e, k, r.vmin.x <= r.vmax.x ? &r : nullptr)) continue;
            kept[nKept++] = k;
            // Appended only for kept candidates, so that the bounds stay in step with the
            // positions written to kept.
            if (lowKept) lowKept->push_back(low[j]);
        }
        // The loop writes through the raw pointer, so the count is set here. With no candidates
        // reserve has already left it at zero.
        if (m > 0) out.ckSetCn(nKept);
    } else {
        forInput(ents, n, list, [&](CZlEnt* e, int k) {
            if (test(e, k, nullptr)) out.kInc(k);
        });
    }
    return out.ckGetCn() > 0 ? 1 : 0;
}

// ---------------------------------------------------------------- splits

int CZlEntGrp::coSplitGrp(CZlEnt** ents, int n, const CKIntAr* list, CKIntAr& under, CKIntAr& normal,
                          CKIntAr& annot, CKIntAr& param, CKIntAr& refs, CKIntAr& trimBlocks, CKIntAr& clines,
                          int* selCn, int flags, const CZlGrpCn* counters) {
    // Cleared before the early return, so the caller reads a valid count even without input.
    if (selCn) *selCn = 0;
    if (!ents || n <= 0) return 0;
    const CZlGrpCn& c = counters ? *counters : theEntCn();
    // Bit 0 asks for the five base lists, bits 1 to 3 for annot and 0x20 for param. With flags
    // 0x21 the base lists and param are filled, and annot is neither filled nor emptied.
    const bool base = (flags & 1) != 0;
    const bool ann = (flags & 0xE) != 0;
    const bool par = (flags & 0x20) != 0;
    const int nRefs = c.kGetBlockCn() + c.kGetRefEntCn();
    if (base) {
        reserve(under, c.kGetCn(kTypePaintWorkSet) + c.kGetCn(kTypeImageWorkSet) + c.kGetCn(kTypeOleWorkSet));
        reserve(normal, n);
        reserve(refs, nRefs);
        reserve(trimBlocks, c.kGetBlockCn());
        reserve(clines, c.kGetCLineCn());
    }
    if (ann) reserve(annot, nRefs);
    if (par) reserve(param, c.kGetParamCn());
    int nSel = 0;
    forInput(ents, n, list, [&](CZlEnt* e, int k) {
        if (isSel(e)) ++nSel;
        const int t = e->ckType();
        // The kind is tested before the type, so an annotation goes to annot alone. Blocks report
        // kind 8, whose low two bits are clear, and so reach the branch for references.
        if (isAnnotation(e)) {
            if (ann) annot.kInc(k);
        } else if (isRef(t)) {
            if (base) {
                // The lists overlap here on purpose of the callers' flags: a reference is entered
                // in refs and normal, a block with the trim bit also in trimBlocks, and with
                // annotations requested in annot too.
                if (t == kTypeBlock && blockPopinTrim(e)) trimBlocks.kInc(k);
                refs.kInc(k);
                normal.kInc(k);
            }
            if (ann) annot.kInc(k);
        } else if (zldraw::isParamType(t)) {
            if (par) param.kInc(k);
        } else if (t == kTypeOleWorkSet || t == kTypeImageWorkSet) {
            if (base) (isUnderWorkSet(e) ? under : normal).kInc(k);
        } else if (t == kTypePaintWorkSet) {
            if (base) under.kInc(k);
        } else if (base) {
            (isCLine(e) ? clines : normal).kInc(k);
        }
    });
    if (selCn) *selCn = nSel;
    return 1;
}

int CZlEntGrp::ckSplitGrpPrn(CZlEnt** ents, int n, const CKIntAr* list, CKIntAr lists[9], int selOnly,
                             int clipOnly) {
    // Emptied before the input is checked, so the caller never reads entries of an earlier split.
    for (int j = 0; j < 9; ++j) lists[j].ckSetCn(0);
    if (!ents || n <= 0) return 0;
    const CZlGrpCn& c = selOnly ? m_selCnAr.theCn() : theEntCn();
    reserve(lists[1], c.kGetCn(kTypeOleWorkSet));
    reserve(lists[3], c.kGetCn(kTypeImageWorkSet));
    reserve(lists[4], c.kGetCn(kTypePaintWorkSet));
    reserve(lists[5], c.kGetDimCn());
    const bool popin = popinShownWorkSet(m_pBase);
    forInput(ents, n, list, [&](CZlEnt* e, int k) {
        // Applied before any sorting by type: CLine entities are never listed, popin ones only
        // while the environment shows them.
        if (isCLine(e) || (selOnly && !isSel(e)) || (isPopinWorkSet(e) && !popin) ||
            (clipOnly && !e->ckIsClipText()))
            return;
        // Stays -1 for a type without a case below, and such an entity is left out of all nine
        // lists.
        int to = -1;
        switch (e->ckType()) {
        case kTypeOleWorkSet:
            to = isUnderWorkSet(e) ? 0 : 1;
            break;
        case kTypeImageWorkSet:
            to = isUnderWorkSet(e) ? 2 : 3;
            break;
        case kTypePaintWorkSet:
            to = 4;
            break;
        case 12:
        case 13:
        case 14:
        case 15:
        case 16:
        case 17:
        case 18:
        case 19:
        case 20:
        case 71:
            to = 5;
            break;
        case 10:
        case 11:
        case 54:
            to = 6;
            break;
        case 22:
        case 23:
        case 24:
        case 56:
        case 57:
        case 60:
        case 62:
            to = 7;
            break;
        case 1:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 9:
        case 21:
        case 25:
        case 28:
        case 29:
        case 46:
        case 49:
        case 58:
        case 61:
        case kTypeBlock:
            to = 8;
            break;
        default:
            break;
        }
        if (to >= 0) lists[to].kInc(k);
    });
    return 1;
}

int CZlEntGrp::ckSplitGrpClipTxt(CZlEnt** ents, int n, const CKIntAr* list, CKIntAr& out, int selOnly) {
    if (!ents || n <= 0) return 0;
    // With selOnly a first pass counts the selected inputs, so the room fits the selection instead
    // of the whole input.
    int room = n;
    if (selOnly) {
        room = 0;
        forInput(ents, n, list, [&](CZlEnt* e, int) { room += isSel(e) ? 1 : 0; });
    }
    reserve(out, room);
    const bool popin = popinShownWorkSet(m_pBase);
    forInput(ents, n, list, [&](CZlEnt* e, int k) {
        if (isCLine(e) || (selOnly && !isSel(e)) || (isPopinWorkSet(e) && !popin)) return;
        const int t = e->ckType();
        // These are the types that ckSplitGrpPrn sends to lists 5, 6 and 7. Type 21 lies between
        // the two ranges and is left out, as it belongs to list 8 there.
        const bool kind = (t >= 10 && t <= 20) || (t >= 22 && t <= 24) || t == 54 || t == 56 || t == 57 ||
                          t == 60 || t == 62 || t == 71;
        if (kind && e->ckIsClipText()) out.kInc(k);
    });
    return 1;
}

int CZlEntGrp::ckSplitSel(CZlEnt** ents, int n, const CKIntAr* list, CKIntAr& unsel, CKIntAr& sel) {
    if (n <= 0) return 1;
    // Unlike the clips, this split needs a list. Each side gets room for n, since all inputs may
    // fall on one side.
    if (!ents || !list || !reserve(unsel, n) || !reserve(sel, n)) return 0;
    forInput(ents, n, list, [&](CZlEnt* e, int k) { (isSel(e) ? sel : unsel).kInc(k); });
    return 1;
}

int CZlEntGrp::ckSplitOLE(CZlEnt** ents, int n, const CKIntAr* list, CKIntAr& unselUnder, CKIntAr& selUnder,
                          CKIntAr& unselOver, CKIntAr& selOver) {
    if (n <= 0) return 1;
    if (!ents || !list) return 0;
    for (CKIntAr* l : {&unselUnder, &selUnder, &unselOver, &selOver})
        if (!reserve(*l, n)) return 0;
    forInput(ents, n, list, [&](CZlEnt* e, int k) {
        // The type is not checked: the caller's list decides which entities take part, and each
        // goes to exactly one of the four lists.
        if (isUnderWorkSet(e))
            (isSel(e) ? selUnder : unselUnder).kInc(k);
        else
            (isSel(e) ? selOver : unselOver).kInc(k);
    });
    return 1;
}
