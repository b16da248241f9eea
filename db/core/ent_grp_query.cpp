// Queries over an entity group: extents for zoom, print, redraw and symbol trimming,
// printability, used colours, layer marks, fonts, scales of nested groups and lengths.

#include "db/core/ent_grp.h"

#include "db/core/base.h"
#include "db/core/ent_grp_db.h"
#include "db/core/entity.h"
#include "db/special/block.h"
#include "db/text/atext.h"
#include "db/text/dim.h"
#include "db/text/font.h"
#include "db/text/font_table.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

// Colour index i is stored at map[i - 1], so the map a caller passes must hold 263 bytes for
// indexes 1 to 263.
constexpr int kColorMapSize = 263;

// The types besides dimensions for which ckGetTxtBoxReg2D will look for a text box.
bool isFrameTextType(int type) { return type == 10 || type == 22 || type == 23 || type == 24; }

} // namespace

// --- extents ---

int CZlEntGrp::ckGetReg2DCline(CKDReg2D* reg) {
    // Hands out the stored m_regAll without recomputing it, so the answer is as fresh as the last
    // ckReGetReg2D or coReGetReg2D. An empty group returns 0 and leaves reg as it was.
    if (m_entAr.empty()) return 0;
    if (reg) *reg = m_regAll;
    return 1;
}

// Rebuilds both stored extents from the boxes cachedReg gives for the shown entities. Nothing is
// recalculated per entity here; ckCalReg2D does that first when the geometry has changed.
int CZlEntGrp::ckReGetReg2D(CKDReg2D* out, int withCLines) {
    const zlgrp::DispTest shown(m_pBase, m_bShowBlanked != 0);
    // Reset before the empty test, so a group that lost its last entity does not keep old extents.
    m_regNoCL.kPreReg();
    m_regAll.kPreReg();
    if (m_entAr.empty()) return 0;
    bool anyPlain = false, anyCLine = false;
    CKDReg2D r;
    for (CZlEnt* e : m_entAr) {
        if (!shown(e)) continue;
        cachedReg(e, r);
        if (e->ckIsCLine()) {
            m_regAll.kExpand(r);
            anyCLine = true;
        } else {
            m_regNoCL.kExpand(r);
            anyPlain = true;
        }
    }
    // Up to here m_regAll holds construction lines alone. The plain extent is merged in
    // afterwards, and just when there is one, so a region still in its reset state is not fed to
    // kExpand.
    if (anyPlain) {
        m_regAll.kExpand(m_regNoCL);
        if (out) *out = withCLines ? m_regAll : m_regNoCL;
        return 1;
    }
    // With construction lines alone, the caller gets a region if it asked for them. Otherwise the
    // result is 0 and out is untouched, although m_regAll has been filled.
    if (withCLines && anyCLine) {
        if (out) *out = m_regAll;
        return 1;
    }
    return 0;
}

// Both regions must match, byte for byte, the state kPreReg leaves. A region that was expanded by
// a single point therefore counts as not empty.
bool CZlEntGrp::coIsReg2DEmpty() const {
    CKDReg2D empty;
    empty.kPreReg();
    const auto same = [&empty](const CKDReg2D& r) {
        return std::memcmp(static_cast<const tagDREG2D*>(&r), static_cast<const tagDREG2D*>(&empty), sizeof(tagDREG2D)) == 0;
    };
    return same(m_regNoCL) && same(m_regAll);
}

// Like ckReGetReg2D, but an entity can deliver a plain and a construction part at once. Bit 1 of
// the result says that a plain extent was found, bit 2 a construction one: a group with both
// returns 3.
UINT CZlEntGrp::coReGetReg2D(CKDReg2D* out, CKDReg2D* outAll) {
    const zlgrp::DispTest shown(m_pBase, m_bShowBlanked != 0);
    m_regNoCL.kPreReg();
    m_regAll.kPreReg();
    UINT bits = 0;
    // Asked once before the loop, as the answer depends on the group and not on the entity.
    const int visCLines = coIsVisGrpCLine();
    CKDReg2D plain, cline;
    for (CZlEnt* e : m_entAr) {
        if (!shown(e)) continue;
        if (e->ckIsCLine() && !visCLines) continue;
        plain.kPreReg();
        cline.kPreReg();
        const UINT b = e->coGetEntReg2D(&plain, &cline, this);
        if (b & 1) m_regNoCL.kExpand(plain);
        if (b & 2) m_regAll.kExpand(cline);
        bits |= b;
    }
    // out is written for bit 1 alone, while outAll is written for either bit. A caller that gets 2
    // back must not read out.
    if (bits & 1) {
        m_regAll.kExpand(m_regNoCL);
        if (out) *out = m_regNoCL;
    }
    if (bits && outAll) *outAll = m_regAll;
    return bits;
}

// Recalculates the entities first and then rebuilds the group from their boxes. selectedOnly
// limits the recalculation, not the result: out covers the shown plain entities of the whole
// group.
int CZlEntGrp::ckCalReg2D(int selectedOnly, CKDReg2D* out) {
    if (selectedOnly) {
        for (int i = 0; i < m_selCnAr.GetSize(); ++i)
            if (CZlEnt* e = ckGetEntAt(int(m_selCnAr.GetAt(i)))) e->ckCalReg2D(nullptr, this);
    } else {
        for (CZlEnt* e : m_entAr) e->ckCalReg2D(nullptr, this);
    }
    return ckReGetReg2D(out, 0);
}

// The same recalculation as ckCalReg2D, finished by coReGetReg2D, so the result is its bit mask
// and hidden construction lines of nested groups are left out.
UINT CZlEntGrp::coCalReg2D(int selectedOnly, CKDReg2D* out, CKDReg2D* outAll) {
    if (selectedOnly) {
        for (int i = 0; i < m_selCnAr.GetSize(); ++i)
            if (CZlEnt* e = ckGetEntAt(int(m_selCnAr.GetAt(i)))) e->ckCalReg2D(nullptr, this);
    } else {
        for (CZlEnt* e : m_entAr) e->ckCalReg2D(nullptr, this);
    }
    return coReGetReg2D(out, outAll);
}

// Recalculates the listed entities and unites their boxes in out. The group's own m_regNoCL and
// m_regAll are not rebuilt here. A count above the group's size is refused before out is touched;
// entries that lead to no entity are skipped.
int CZlEntGrp::ckCalReg2D(int n, const int* list, CKDReg2D* out) {
    if (n > int(m_entAr.size())) return 0;
    if (out) out->kPreReg();
    CKDReg2D r;
    for (int i = 0; i < n; ++i) {
        CZlEnt* e = entAtListEntry(list[i]);
        if (!e) continue;
        r.kPreReg();
        e->ckCalReg2D(&r, this);
        if (out) out->kExpand(r);
    }
    return 1;
}

// Both ends are included. With 5 entities, first = -2 and last = 9 are clamped to 0 and 4. If last
// lies before first, the loop does not run and the result is still 1, with out in its reset state.
int CZlEntGrp::ckGetReg2D(int first, int last, CKDReg2D* out) {
    const int n = int(m_entAr.size());
    if (first >= n) return 0;
    first = std::max(first, 0);
    last = std::min(last, n - 1);
    out->kPreReg();
    CKDReg2D r;
    for (int i = first; i <= last; ++i)
        if (cachedReg(m_entAr[size_t(i)], r)) out->kExpand(r);
    return 1;
}

// Unites runs of entities: a first of 10 with a count of 3 covers 10 to 12. Runs with no entities
// or starting past the end add nothing, and the result is 0 when no run could be used.
int CZlEntGrp::ckGetReg2D(int n, const int* firsts, const int* counts, CKDReg2D* out) {
    out->kPreReg();
    int any = 0;
    CKDReg2D r;
    for (int i = 0; i < n; ++i) {
        if (counts[i] <= 0) continue;
        if (ckGetReg2D(firsts[i], firsts[i] + counts[i] - 1, &r)) {
            out->kExpand(r);
            any = 1;
        }
    }
    return any;
}

// Counterpart of the listed ckCalReg2D that reads the cached boxes instead of recalculating them,
// so it suits entities whose geometry has not changed since.
int CZlEntGrp::ckGetReg2D(int n, const int* list, CKDReg2D* out) {
    if (n > int(m_entAr.size())) return 0;
    out->kPreReg();
    CKDReg2D r;
    for (int i = 0; i < n; ++i) {
        CZlEnt* e = entAtListEntry(list[i]);
        if (e && cachedReg(e, r)) out->kExpand(r);
    }
    return 1;
}

// The recalculation runs between updateBegin and updateEnd. Its result is kept in r so that
// updateEnd is reached before returning; an early return added in between would leave the pair
// open.
int CZlEntGrp::ckUpdateAllEnts(CKDReg2D* out) {
    zlgrp::updateBegin(m_pBase);
    const int r = ckCalReg2D(0, out);
    zlgrp::updateEnd(m_pBase);
    return r;
}

int CZlEntGrp::ckUpdateEnts(int selectedOnly, CKDReg2D* out) {
    zlgrp::updateBegin(m_pBase);
    const int r = ckCalReg2D(selectedOnly, out);
    zlgrp::updateEnd(m_pBase);
    return r;
}

int CZlEntGrp::ckUpdateEnts(int n, const int* list, CKDReg2D* out) {
    zlgrp::updateBegin(m_pBase);
    const int r = ckCalReg2D(n, list, out);
    zlgrp::updateEnd(m_pBase);
    return r;
}

// Unlike the zoom and print extents this one does not ask DispTest, so blanked entities count too.
// The early exit relies on m_entCn being in step with m_entAr.
int CZlEntGrp::ckGetReg2D_DrawLayer(CKDReg2D* out) {
    if (m_entAr.empty() || m_entCn.kGetCLineCn() >= int(m_entAr.size())) return 0;
    out->kPreReg();
    CKDReg2D r;
    for (CZlEnt* e : m_entAr)
        if (!e->ckIsCLine() && cachedReg(e, r)) out->kExpand(r);
    return 1;
}

// Extent for zooming to the whole group. The result is 1 for a group with entities even if none
// contributed, in which case out is still in its reset state.
int CZlEntGrp::ckGetReg2D_ZoomAll(CKDReg2D* out, int withCLines) {
    const zlgrp::DispTest shown(m_pBase, m_bShowBlanked != 0);
    if (!out || m_entAr.empty()) return 0;
    out->kPreReg();
    CKDReg2D r;
    for (CZlEnt* e : m_entAr) {
        if (e->ckIsCLine() && !withCLines) continue;
        if (!shown(e)) continue;
        const int type = e->ckType();
        r.kPreReg();
        bool have = false;
        if (type == 27) continue;
        // References and blocks have their own ways to find a box; the other types use the cached
        // one. Type 27 adds nothing to the zoom extent.
        if (type == 28 || type == 29) have = zlgrp::refFrameReg(e, r);
        else if (type == 99) have = zlgrp::blockBoxReg(e, r);
        else have = cachedReg(e, r);
        if (have) out->kExpand(r);
    }
    return 1;
}

// Same filters as ckGetReg2D_ZoomAll applied to the selected entities, except that blocks (99) use
// their cached box here.
int CZlEntGrp::ckGetReg2D_Sel(CKDReg2D* out, int withCLines) {
    const zlgrp::DispTest shown(m_pBase, m_bShowBlanked != 0);
    if (!out || m_entAr.empty()) return 0;
    out->kPreReg();
    CKDReg2D r;
    for (int i = 0; i < m_selCnAr.GetSize(); ++i) {
        CZlEnt* e = ckGetEntAt(int(m_selCnAr.GetAt(i)));
        if (!e || (e->ckIsCLine() && !withCLines) || !shown(e)) continue;
        const int type = e->ckType();
        r.kPreReg();
        bool have = false;
        if (type == 27) continue;
        if (type == 28 || type == 29) have = zlgrp::refFrameReg(e, r);
        else have = cachedReg(e, r);
        if (have) out->kExpand(r);
    }
    return 1;
}

// Unites the boxes of what would be printed: shown, of a printable type and no construction line.
// A result of 0 means that nothing qualified, and out is then in its reset state.
int CZlEntGrp::ckGetReg2D_Print(CKDReg2D* out) {
    const zlgrp::DispTest shown(m_pBase, m_bShowBlanked != 0);
    out->kPreReg();
    const double a = zlgrp::printAngle(m_pBase);
    const tagDVT2D org = zlgrp::printOrigin(m_pBase);
    // Sine and cosine of the reversed print angle, in radians, worked out once for the loop. For a
    // quarter turn, a = pi/2, they are about s = -1 and c = 0.
    const double s = std::sin(-a), c = std::cos(-a);
    int any = 0;
    CKDReg2D r;
    for (CZlEnt* e : m_entAr) {
        if (e->ckIsCLine() || !CZlEnt::s_ckIsPrintAbleEnt(e->ckType()) || !shown(e)) continue;
        const int type = e->ckType();
        r.kPreReg();
        bool have = false;
        if (type == 28 || type == 29 || type == 99) have = zlgrp::printReg(e, org, s, c, r);
        else have = cachedReg(e, r);
        if (have) {
            out->kExpand(r);
            any = 1;
        }
    }
    return any;
}

// Shared loop of the three symbol-trimming extents. next turns 0 to n - 1 into an entity and may
// return null, which is skipped. Type 27 takes part when withSymbols is set.
template <class Next>
int CZlEntGrp::symbTrim(int n, Next next, CKDReg2D* out, int withSymbols) {
    CKDReg2D plain, cline, r;
    plain.kPreReg();
    cline.kPreReg();
    bool anyPlain = false;
    for (int i = 0; i < n; ++i) {
        CZlEnt* e = next(i);
        if (!e || (e->ckType() == 27 && !withSymbols)) continue;
        if (!cachedReg(e, r)) continue;
        if (e->ckIsCLine()) {
            cline.kExpand(r);
        } else {
            plain.kExpand(r);
            anyPlain = true;
        }
    }
    // Construction lines count just when nothing plain was found: a 10 by 10 figure crossed by a
    // line of length 100 gives the 10 by 10 box.
    if (out) *out = anyPlain ? plain : cline;
    return 1;
}

int CZlEntGrp::ckGetReg2DSymbTrim(int first, int last, CKDReg2D* out, int withSymbols) {
    // A last index past the end is refused here, whereas ckGetReg2D clamps it. first = 2 and last
    // = 5 give four calls, with i from 0 to 3.
    if (last >= int(m_entAr.size())) return 0;
    first = std::max(first, 0);
    return symbTrim(last - first + 1, [&](int i) { return ckGetEntAt(first + i); }, out, withSymbols);
}

int CZlEntGrp::ckGetReg2DSymbTrim(int n, const int* list, CKDReg2D* out, int withSymbols) {
    if (n > int(m_entAr.size())) return 0;
    return symbTrim(n, [&](int i) { return entAtListEntry(list[i]); }, out, withSymbols);
}

int CZlEntGrp::ckGetSelReg2DSymbTrim(CKDReg2D* out, int withSymbols) {
    // An empty selection returns 0 and leaves out alone; without this test symbTrim would store a
    // reset region and return 1.
    if (m_selCnAr.GetSize() == 0) return 0;
    return symbTrim(
        m_selCnAr.GetSize(), [&](int i) { return ckGetEntAt(int(m_selCnAr.GetAt(i))); }, out, withSymbols);
}

int CZlEntGrp::ckGetTxtBoxReg2D(CZlEnt* ent, CKDReg2D* out) {
    // The tests below go from the special to the general. A text object whose type is not 10 does
    // not take the first branch and can still reach the clip box at the end.
    if (!ent || !(ent->ckIsDimEnt() || isFrameTextType(ent->ckType()))) return 0;
    // A text keeps the box of its last region computation.
    if (auto* text = dynamic_cast<CZlAText*>(ent); text && ent->ckType() == 10) {
        CKDReg2D::kGetPolyReg2D(4, text->m_vtBox, out);
        return 1;
    }
    // A dimension's value box needs this group to measure its text.
    if (auto* dim = dynamic_cast<CZlDim*>(ent)) {
        dim->ckCalReg2D(nullptr, this);
        CKDReg2D::kGetPolyReg2D(4, dim->m_textBox, out);
        return 1;
    }
    // Remaining types are asked for the four corners of their clip box. If they have none the
    // result is 0 and out is not written.
    tagDVT2D corners[4];
    if (!ent->ckVGetClipTextBox(nullptr, corners)) return 0;
    CKDReg2D::kGetPolyReg2D(4, corners, out);
    return 1;
}

// --- printability ---

int CZlEntGrp::ckIsPrintAble() {
    // Stops at the first entity that would print. A group made up of construction lines is
    // answered from the counters without walking it.
    const zlgrp::DispTest shown(m_pBase, m_bShowBlanked != 0);
    if (m_entAr.empty() || m_entCn.kGetCLineCn() >= int(m_entAr.size())) return 0;
    for (CZlEnt* e : m_entAr)
        if (CZlEnt::s_ckIsPrintAbleEnt(e->ckType()) && !e->ckIsCLine() && shown(e)) return 1;
    return 0;
}

// The same test over the selection. An index that leads to no entity is passed over, and an empty
// selection gives 0.
int CZlEntGrp::ckIsSelPrintAble() {
    const zlgrp::DispTest shown(m_pBase, m_bShowBlanked != 0);
    for (int i = 0; i < m_selCnAr.GetSize(); ++i) {
        CZlEnt* e = ckGetEntAt(int(m_selCnAr.GetAt(i)));
        if (e && CZlEnt::s_ckIsPrintAbleEnt(e->ckType()) && !e->ckIsCLine() && shown(e))
            return 1;
    }
    return 0;
}

// --- colours ---

int CZlEntGrp::coGetColorUsedMap(BYTE* map, int withRefs, int accumulate) {
    // A fresh map starts with indexes 1 to 8 and 256 to 263 set. These are the 16 that the count
    // below starts from, so entities using colours 3, 40 and 40 give 17. With accumulate the
    // caller's map is added to and the result is 0, not a count.
    if (!accumulate)
        for (int i = 1; i <= kColorMapSize; ++i) map[i - 1] = (i <= 8 || i >= 256) ? 1 : 0;
    markColors(map, withRefs, 0);
    if (accumulate) return 0;
    int n = 16;
    for (int i = 9; i <= 255; ++i)
        if (map[i - 1]) ++n;
    return n;
}

// Sets the map bytes of the colours in this group and, through blocks, in nested groups. It does
// not clear bytes, so one map can gather several groups.
void CZlEntGrp::markColors(BYTE* map, int withRefs, int depth) {
    MCOLOR colors[8];
    for (CZlEnt* e : m_entAr) {
        const int type = e->ckType();
        if (type == 28 || type == 29) {
            // A reference adds its colours if the caller wants them and the drawing's setting
            // allows it too.
            if (withRefs && zlgrp::envRefColors(m_pBase)) zlgrp::refColors(e, map);
            continue;
        }
        if (type == 99) {
            // Member groups nest; a cycle would be a damaged drawing.
            if (CZlEntGrp* g = s_coGetMemberGrp(e); g && g != this && depth < 64) g->markColors(map, withRefs, depth + 1);
            continue;
        }
        // The cap keeps the loop within colors even if coGetColors reports more than 8.
        const int n = std::min(e->coGetColors(colors), 8);
        for (int k = 0; k < n; ++k) {
            const int idx = colors[k].Index(0);
            // Indexes outside 1 to 263 have no byte in the map; writing them would run past its
            // ends.
            if (idx >= 1 && idx <= kColorMapSize) map[idx - 1] = 1;
        }
    }
}

// --- layers ---

int CZlEntGrp::ckReSetLayerStatus() {
    // When this is false, markLayerUsed is not called at all, and a single plain entity that is
    // neither blanked nor marked up makes the result 1.
    const bool table = zlgrp::clearLayerUse(m_pBase);
    int shown = 0;
    // Once a layer is marked its other members change neither the mark nor the result.
    std::array<bool, 256> marked{};
    for (CZlEnt* e : std::as_const(m_entAr)) {
        if (e->IsMarkuped() || e->IsBlanked()) continue;
        // Must come before marked is indexed, since the array has 256 places: layer 300 becomes 1.
        // It also precedes the construction line test, so their layer numbers are put right as
        // well.
        if (e->m_wLayer == 0 || e->m_wLayer > 255) e->m_wLayer = 1;
        // A construction line leaves its layer unmarked, so a later plain entity on the same layer
        // still marks it.
        if (marked[e->m_wLayer] || e->ckIsCLine()) continue;
        marked[e->m_wLayer] = true;
        const bool hidden = table && zlgrp::markLayerUsed(m_pBase, e->m_wLayer);
        if (!hidden) shown = 1;
    }
    return shown;
}

// Sets the layer on an inclusive, clamped range and on the contents of blocks at any depth up to
// 64. The number is stored unchecked; ckReSetLayerStatus later turns 0 or a value above 255 into 1
// for the entities it visits.
void CZlEntGrp::ckSetLayer(int first, int last, USHORT layer) {
    first = std::max(first, 0);
    last = std::min(last, int(m_entAr.size()) - 1);
    for (int i = first; i <= last; ++i) {
        CZlEnt* e = m_entAr[size_t(i)];
        e->m_wLayer = layer;
        if (e->ckType() == 99) setLayerDeep(s_coGetMemberGrp(e), layer, 1);
    }
}

void CZlEntGrp::setLayerDeep(CZlEntGrp* grp, USHORT layer, int depth) {
    // The limit ends the recursion should groups contain each other.
    if (!grp || depth > 64) return;
    for (CZlEnt* e : grp->m_entAr) {
        e->m_wLayer = layer;
        if (e->ckType() == 99) setLayerDeep(s_coGetMemberGrp(e), layer, depth + 1);
    }
}

// --- fonts ---

bool CZlEntGrp::ckIsFontEditAble() const {
    const int n = m_selCnAr.GetSize();
    // True when the counter for editable fonts equals the size of the selection, so one entity
    // without such a font is enough for false.
    return n > 0 && m_selCnAr.theCn().kGetExFontCn() == n;
}

bool CZlEntGrp::ckIsExistSelDTxEnt() const {
    const CZlGrpCn& c = m_selCnAr.theCn();
    return c.kGetSlot(CZlGrpCn::BALN2) + c.kGetSlot(CZlGrpCn::MARKER2) > 0;
}

// --- scales and construction lines of nested groups ---

double CZlEntGrp::coGetScaleR() {
    // The first source that answers wins: the scale of the owning block, that of an owning type
    // 29, then the drawing's nesting scale. A helper that fails falls through to the next one, and
    // without a drawing the scale is 1.
    if (m_pEntPa) {
        double scale = 1.0, second = 1.0;
        const int type = m_pEntPa->ckType();
        if (type == 99 && zlgrp::blockOwnScale(m_pEntPa, scale, second)) return scale;
        if (type == 29 && zlgrp::rpictScale(m_pEntPa, scale)) return scale;
    }
    return m_pBase ? zlgrp::nestScale(m_pBase) : 1.0;
}

double CZlEntGrp::coGetScaleD() {
    if (!m_pBase) return 1.0;
    double scale = 1.0, second = 1.0;
    // The second value of blockOwnScale goes into the drawing's conversion here, where coGetScaleR
    // uses the first. Groups without such a block convert 1.0.
    if (m_pEntPa && m_pEntPa->ckType() == 99 && zlgrp::blockOwnScale(m_pEntPa, scale, second))
        return zlgrp::envScaleZ2D(m_pBase, second);
    return zlgrp::envScaleZ2D(m_pBase, 1.0);
}

double CZlEntGrp::coGetD2I_Unit(int plain) {
    if (!m_pBase) return 1.0;
    const double unit = zlgrp::envUnitLength(m_pBase);
    // With a unit length of 2 and a group scale of 0.5, plain gives 2 and the other form 1.
    return plain ? unit : unit * coGetScaleR();
}

int CZlEntGrp::coIsVisGrpCLine() {
    // While the setting hides them, construction lines stay visible in the group being edited and
    // in its direct parent. A group two levels up already returns 0.
    if (!zlgrp::envHideBlockCLines(m_pBase)) return 1;
    const CZlEntGrp* ed = zlgrp::editedGrp(m_pBase);
    if (ed == this) return 1;
    return (ed && ed->m_pGrpPa == this) ? 1 : 0;
}

int CZlEntGrp::coIsGrpSnapCLine() {
    if (!zlgrp::envHideBlockCLines(m_pBase)) return 0;
    const CZlEntGrp* ed = zlgrp::editedGrp(m_pBase);
    // Climbs towards the edited group and looks for an owner that is a construction line. The
    // edited group is tested before its owner, so that owner does not count; reaching a group
    // without an owner also ends in 0.
    for (const CZlEntGrp* g = this; g; g = g->m_pGrpPa) {
        if (g == ed || !g->m_pEntPa) return 0;
        if (g->m_pEntPa->ckIsCLine()) return 1;
    }
    return 0;
}

// --- lengths and lookups ---

double CZlEntGrp::ckCalLength(int n, const int* list) {
    // Entries are added as they come: an index listed twice counts twice, and one without an
    // entity adds nothing.
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        if (CZlEnt* e = ckGetEntAt(list[i])) sum += e->ckCalLength();
    return sum;
}

double CZlEntGrp::ckCalLengthSel() {
    double sum = 0.0;
    for (int i = 0; i < m_selCnAr.GetSize(); ++i)
        if (CZlEnt* e = ckGetEntAt(int(m_selCnAr.GetAt(i)))) sum += e->ckCalLength();
    return sum;
}

int CZlEntGrp::ckFindCloneZlEnt(CZlEnt* ent, int hint, UINT mode) {
    if (!ent) return -1;
    // The hint is tried first, which saves the search when the entity kept its position.
    if (CZlEnt* h = ckGetEntAt(hint); h && ent->ckIsClone(h, mode)) return hint;
    const int type = ent->ckType();
    const UINT id = ent->ckGetID();
    for (int i = 0; i < int(m_entAr.size()); ++i) {
        CZlEnt* e = m_entAr[size_t(i)];
        // Type and ID are compared before the clone test, so the full comparison runs on likely
        // candidates. The first match in group order is returned.
        if (e->ckType() == type && e->ckGetID() == id && ent->ckIsCloneZlEnt(e, mode)) return i;
    }
    return -1;
}

// --- the drawing's filters and values ---

_CTvFilter* CZlEntGrp::theFilter() { return m_pBase ? m_pBase->thisFilter() : nullptr; }
// From here on the calls are passed to the drawing. A group without one answers with a null
// pointer or 0, so callers must test the pointers they get.
_CZlFilterECPLLG* CZlEntGrp::theFilterDisp() { return m_pBase ? &m_pBase->theFilterDisp() : nullptr; }
_CZlFilterECPLLG* CZlEntGrp::theFilterSelB() { return m_pBase ? &m_pBase->theFilterSelB() : nullptr; }
_CZlFilterProp* CZlEntGrp::theFilterSelProp() { return m_pBase ? &m_pBase->theFilterSelProp() : nullptr; }
_CZlFilterEV* CZlEntGrp::theFilterSelEV() { return m_pBase ? &m_pBase->theFilterSelEV() : nullptr; }

void CZlEntGrp::ckInvalidFilterSelProp() {
    if (m_pBase) m_pBase->ckInvalidFilterSelProp();
}

int CZlEntGrp::ckIsFilterDispOn() { return m_pBase ? m_pBase->ckIsFilterDispOn() : 0; }
int CZlEntGrp::ckIsEnableSelcSymbMember() { return m_pBase ? m_pBase->ckIsEnableSelcSymbMember() : 0; }
// The address of the drawing's own value and not of a copy: writing through it changes the
// drawing.
int32_t* CZlEntGrp::theEntityGrow() { return m_pBase ? &m_pBase->theEntityGrow() : nullptr; }

void CZlEntGrp::ckEnableSelMask() {
    if (m_pBase) m_pBase->ckEnableSelMask();
}

_CZlFilterProp* CZlEntGrp::ckGetFilterPropSel() { return m_pBase ? m_pBase->ckGetFilterPropSel() : nullptr; }

void CZlEntGrp::ckSetFilterPropSel() {
    if (m_pBase) m_pBase->ckSetFilterPropSel();
}

void CZlEntGrp::ckSetFilterDisp() {
    if (m_pBase) m_pBase->ckSetFilterDisp();
}

int CZlEntGrp::ckIsEnableSelcEnt(CZlEnt* ent) { return m_pBase ? m_pBase->ckIsEnableSelcEnt(ent) : 0; }
int CZlEntGrp::ckIsEnableSelcProp(CZlProp* prop) { return m_pBase ? m_pBase->ckIsEnableSelcProp(prop) : 0; }
int CZlEntGrp::ckIsEnableDispEnt(CZlEnt* ent, int mode) {
    return m_pBase ? m_pBase->ckIsEnableDispEnt(ent, mode) : 0;
}

// --- blocks ---

int CZlEntGrp::coGetBoxReg2D(CKDReg2D* out) {
    out->kPreReg();
    coGetReg2D(out, m_pGrpPa);
    // Width and height must both be positive. A lone horizontal line, say 10 by 0, fails this test
    // and falls back to the stored m_regAll.
    if (out->dx() > 0.0 && out->dy() > 0.0) return 1;
    if (!m_entAr.empty()) {
        *out = m_regAll;
        return 1;
    }
    return 0;
}

void CZlEntGrp::coOnEnvPScaleChx(double scale) {
    // The block counter spares groups without blocks the walk.
    if (ckGetBlockCn() == 0) return;
    for (CZlEnt* e : m_entAr)
        if (CZlBlock* b = CZlBlock::s_ckAsBlock(e); b && b->coIsBlkDetail()) b->coOnEnvPScaleChx(scale);
}

// Finds a block by ID and gives its insertion point. With a null out it just tells whether the
// block is there.
int CZlEntGrp::cxGetBlockPos(UINT id, tagDVT2D* out) {
    for (CZlEnt* e : m_entAr) {
        CZlBlock* b = CZlBlock::s_ckAsBlock(e);
        if (!b || e->m_dwID != id) continue;
        if (out) *out = b->m_vtIns;
        return 1;
    }
    return 0;
}

int CZlEntGrp::_ckCopy_ZlEntGrp(CZlEntGrp& target) {
    // Copying onto itself must stop here, because emptying the target further down would empty the
    // source.
    if (&target == this) return 1;
    // Every member is copied before anything of the target changes: a member that cannot be
    // copied leaves the target (and the target drawing's font table) as it was.
    std::vector<CZlEnt*> copies;
    copies.reserve(m_entAr.size());
    for (CZlEnt* e : m_entAr) {
        auto* copy = static_cast<CZlEnt*>(e->ckDup(&target));
        if (!copy) {
            CZlEnt::s_ckEmptyPtrAr(copies);
            return 0;
        }
        copies.push_back(copy);
    }
    CZlBase* from = m_pBase;
    CZlBase* to = target.m_pBase;
    // Font indexes refer to the table of the drawing they came from. Between two drawings up to
    // two font records per copy are translated to the target's table; within one drawing they
    // already fit.
    if (from && to && from != to) {
        for (CZlEnt* copy : copies)
            for (int which = 0; which < 2; ++which)
                if (_CZlFont* rec = copy->ckVGet_CZlFont(which)) {
                    int index = rec->m_iFont;
                    CZlFont::s_ckGetDesZlFontType(to->theZlFont(), from->theZlFont(), index);
                    rec->m_iFont = index;
                }
    }
    // From here nothing can fail on a member. The old members go first, then the selection, whose
    // indexes pointed at them, and then the copies move in.
    target.ckEmpty();
    target.theSelCnAr().ckEmptySel();
    target.m_entAr = std::move(copies);
    // The counters have to be rebuilt for the new members, since tests such as ckIsPrintAble
    // compare them with the array size.
    target.ckReBuildGrpCnAr(0);
    // The copies have the geometry of their sources, so the extents are taken over instead of
    // being recalculated.
    target.m_regNoCL = m_regNoCL;
    target.m_regAll = m_regAll;
    return 1;
}
