/*
 * Keeps entities in one ordered, owning array, together with the data derived from it: kind
 * counters, selection record, touch list and two extents. An addition runs through incEnt, which
 * appends, counts, numbers and then grows the extents; an insert or removal shifts or drops
 * indexes and therefore rebuilds the counters and the selection. The undoable adds put the same
 * work between ckOnCmdBegin and ckOnCmdEnd. Groups nest through their parent group and owner
 * entity, which are followed upwards for paths and invalidation and downwards through
 * s_coGetMemberGrp.
 */
#include "db/core/ent_grp.h"

#include "db/core/ent_grp_db.h"
#include "db/core/ent_grp_holders.h"
#include "db/core/base.h"
#include "db/core/entity.h"
#include "db/core/env.h"
#include "db/text/font.h"
#include "db/core/sub_ent.h"
#include "db/geom/mvar.h"
#include "db/geom/ptrk_grp.h"
#include "db/geom/sub_grp.h"
#include "db/special/param_ent.h"
#include "db/select/ent_box_index.h"

#include <algorithm>

namespace {

bool isParamTypeEntGrp(int type) { return type == 44 || type == 45 || type == 70; }

} // namespace

// Adds step (1 or -1) to each counter the entity falls under, and one entity can fall under
// several: a type 27 entity with the MARKUP bit changes MARKUP, SYMBOLIZED and DYNSYMBSUB besides
// any slot of its own type. The slots come from the entity's present type and flags, so a
// decrement cancels its increment only while these are unchanged. Take an entity out of the
// counters before changing its flags, or recount afterwards.
void zlgrp::countInto(CZlGrpCn& cn, CZlEnt* e, int step) {
    using S = CZlGrpCn;
    const int type = e->ckType();
    const WORD flag = e->m_wFlag;
    const bool cline = e->ckIsCLine() != 0;
    if (const int kind = S::s_slotOf(type); kind >= 0) cn.kAddSlot(kind, step);
    if (flag & _CZlEntAttr::MARKUP) cn.kAddSlot(S::MARKUP, step);
    if (flag & _CZlEntAttr::BLANKED) cn.kAddSlot(S::BLANKED, step);
    if (cline) cn.kAddSlot(S::CLINE, step);
    if (e->ckIsClipText()) cn.kAddSlot(S::CLIPTEXT, step);
    if (flag & _CZlEntAttr::POPIN) cn.kAddSlot(S::POPIN, step);
    if (type == 99 && !cline && zlgrp::isClipBlock(e)) cn.kAddSlot(S::CLIPRGN, step);
    // Type 27 counts as symbolized even with a zero symbol byte; the other types listed below need
    // a non-zero one.
    if (type == 27 || e->m_bySymb) {
        cn.kAddSlot(S::SYMBOLIZED, step);
        if (type == 27 || type == 28 || type == 29 || type == 44 || type == 45 || type == 48 || type == 70)
            cn.kAddSlot(S::DYNSYMBSUB, step);
    }
}

using zlgrp::countInto;

// --- _CMeEntGrp ---

_CMeEntGrp::_CMeEntGrp() = default;
// Defined here because unique_ptr needs the complete track-group type to delete it, and the header
// only declares that type.
_CMeEntGrp::~_CMeEntGrp() = default;

int _CMeEntGrp::ckGetSelAt(int i) const {
    if (i < 0 || i >= m_selCnAr.GetSize()) return -1;
    return int(m_selCnAr.GetAt(i));
}

void _CMeEntGrp::ckSetPtrkGrpLoop(CZlPtrkGrp* p) {
    // Setting the group already held must do nothing: reset with the same pointer would delete it
    // and keep the dead pointer.
    if (m_pPtrkLoop.get() == p) return;
    m_pPtrkLoop.reset(p);
}

void _CMeEntGrp::ckEmptyPtrkGrpLoop() { m_pPtrkLoop.reset(); }

void _CMeEntGrp::ckSetPtrkGrpFree(CZlPtrkGrp* p) {
    if (m_pPtrkFree.get() == p) return;
    m_pPtrkFree.reset(p);
}

void _CMeEntGrp::ckEmptyPtrkGrpFree() { m_pPtrkFree.reset(); }

int _CMeEntGrp::ckSetSnapTmp(int v) {
    const int old = m_nSnapTmp;
    m_nSnapTmp = v;
    return old;
}

// --- _CTvEntGrp ---

_CTvEntGrp::_CTvEntGrp(CZlBase* base, CZlEntGrp* parent, CZlEnt* owner)
    : m_pBase(base), m_pGrpPa(parent), m_pEntPa(owner) {
    m_regNoCL.kPreReg();
    m_regAll.kPreReg();
}

_CTvEntGrp::~_CTvEntGrp() { CZlEnt::s_ckEmptyPtrAr(m_entAr); }

// The selection record, touch list and extents also keep their old content, so they have to be
// rebuilt before anything relies on them.
void _CTvEntGrp::ckEmpty() {
    CZlEnt::s_ckEmptyPtrAr(m_entAr);
    m_entAr.clear();
}

void _CTvEntGrp::ckAddTouchEnt(int index) {
    if (m_touchAr.empty() || coIsTouchedEnt(index)) return;
    // With a limit of 3 and the list 4, 7, 9, touching 12 drops 4 and leaves 7, 9, 12.
    if (int(m_touchAr.size()) >= _CKMVar::sm_nNaviLimit) m_touchAr.erase(m_touchAr.begin());
    m_touchAr.push_back(index);
}

bool _CTvEntGrp::coIsTouchedEnt(int index) const {
    return std::find(m_touchAr.begin(), m_touchAr.end(), index) != m_touchAr.end();
}

int _CTvEntGrp::ckGetTouchEntPtrAr(std::vector<CZlEnt*>& out) {
    out.clear();
    if (m_entAr.empty()) {
        m_touchAr.clear();
        return 0;
    }
    const int n = int(m_entAr.size());
    // Stale indexes must go first because the loop below subscripts the array unchecked. With 5
    // entities, -1 and 5 are dropped while 4 stays.
    std::erase_if(m_touchAr, [n](int i) { return i < 0 || i >= n; });
    for (int i : m_touchAr) out.push_back(m_entAr[size_t(i)]);
    return int(out.size());
}

// --- CZlEntGrp: construction and virtual operations ---

CZlEntGrp::CZlEntGrp() : _CTvEntGrp(nullptr, nullptr, nullptr) {}

CZlEntGrp::CZlEntGrp(CZlBase* base, CZlEntGrp* parent, CZlEnt* owner) : _CTvEntGrp(base, parent, owner) {}

// The call runs while the entities still exist; the base destructor deletes them only afterwards.
CZlEntGrp::~CZlEntGrp() { zlsel::EntBoxIndex::forget(this); }

int CZlEntGrp::ckType() { return 200; }

void CZlEntGrp::ckCalReg2D(CKDReg2D* reg, CZlEntGrp*) {
    ckReGetReg2D(reg, 0);
    _coValidate();
}

int CZlEntGrp::ckGetReg2D(CKDReg2D* reg) {
    // On 0 reg is left as it was, so the result must be tested before reg is used. Five members
    // that are all construction lines give 0; four of five give the stored extent, which is not
    // recomputed here.
    if (m_entAr.empty() || m_entCn.kGetCLineCn() >= int(m_entAr.size())) return 0;
    if (reg) *reg = m_regNoCL;
    return 1;
}

void CZlEntGrp::ckMove(double dx, double dy) {
    for (CZlEnt* e : m_entAr) e->ckMove(dx, dy);
    coInvalidate();
}

void CZlEntGrp::ckScale(const tagDVT2D* base, double f, CZlEntGrp*) {
    for (CZlEnt* e : m_entAr) e->ckScale(base, f, this);
    coInvalidate();
}

void CZlEntGrp::ckRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp*) {
    for (CZlEnt* e : m_entAr) e->ckRotate(base, sin, cos, this);
    coInvalidate();
}

void CZlEntGrp::_ckMirror(double y) {
    for (CZlEnt* e : m_entAr) e->_ckMirror(y);
    coInvalidate();
}

void CZlEntGrp::ckMirror(const tagDVT2D* base, double sin, double cos, CZlEntGrp*) {
    for (CZlEnt* e : m_entAr) e->ckMirror(base, sin, cos, this);
    coInvalidate();
}

void CZlEntGrp::ckOnChxBlkScale(double scale) {
    for (CZlEnt* e : m_entAr) e->ckOnChxBlkScale(scale);
    coInvalidate();
}

void CZlEntGrp::ckPrintRotate(const tagDVT2D* base, double sin, double cos, CZlEntGrp*) {
    for (CZlEnt* e : m_entAr) e->ckPrintRotate(base, sin, cos, this);
}

// --- access ---

int CZlEntGrp::_coFindEntIndex(const CZlEnt* ent) const {
    const auto it = std::find(m_entAr.begin(), m_entAr.end(), ent);
    return it == m_entAr.end() ? -1 : int(it - m_entAr.begin());
}

CZlEnt* CZlEntGrp::ckGetFirstSelEnt(int* outIndex) {
    if (m_entAr.empty() || m_selCnAr.GetSize() == 0) return nullptr;
    const int i = int(m_selCnAr.GetAt(0));
    CZlEnt* e = ckGetEntAt(i);
    // The index is written only together with a found entity; on null the caller's value stays.
    if (e && outIndex) *outIndex = i;
    return e;
}

int CZlEntGrp::ckExGetSelCn() { return ckGetSelCn() + ckExGetSelCnLoop() + ckExGetSelCnFree(); }

// --- identifiers ---

UINT CZlEntGrp::ckGetNewEntID() { return m_pBase ? zlgrp::newEntID(m_pBase) : 0; }

// --- adding and removing ---

int CZlEntGrp::ckInc(CZlEnt* ent, int recalc, int keepId, CKDReg2D* region) {
    return incEnt(ent, recalc, keepId, region, nullptr);
}

int CZlEntGrp::ckIncShown(CZlEnt* ent, const zlgrp::DispTest& shown) { return incEnt(ent, 0, 0, nullptr, &shown); }

// The common path of ckInc and ckIncShown. The group owns ent, which must not be null, from the
// push on. The new index is the size before the push, so the eighth entity gets 7.
int CZlEntGrp::incEnt(CZlEnt* ent, int recalc, int keepId, CKDReg2D* region, const zlgrp::DispTest* shown) {
    const int index = int(m_entAr.size());
    // Read before the entity is counted, since _ckOnIncParam needs the number of parameters that
    // were there before it.
    const int paramsBefore = ckGetParamCn();
    m_entAr.push_back(ent);
    _ckIncGrpCnAr(ent, index, 1);
    const int type = ent->ckType();

    const int mode = m_pBase ? zlgrp::entIDMode(m_pBase) : 0;
    // A group outside a database has no identifier counter: the entity keeps its identifier.
    if (!keepId && mode != 2 && m_pBase) {
        // Must come before ckSetID, while the entity still carries its old identifier.
        if (mode == 1 && isParamTypeEntGrp(type)) zlgrp::recordParamRenumber(m_pBase, ent, index);
        ent->ckSetID(ckGetNewEntID());
    }

    CKDReg2D reg;
    reg.kPreReg();
    if (recalc) ent->ckCalReg2D(&reg, this);
    else ent->coGetReg2D(&reg, this);
    growGroupReg(ent, reg, shown);
    if (region) *region = reg;
    // A parameter taking an existing number moves the later ones up (not while a bracket
    // records: the bracket's end numbers the appended parameters).
    if (mode != 1 && isParamTypeEntGrp(type)) _ckOnIncParam(ent, paramsBefore, region);
    return index;
}

// Pieces from which no entity can be made are skipped, so the result can be lower than the number
// of pieces.
int CZlEntGrp::ckIncZlSubGrp(CZlSubGrp& pieces, _CZlEntAttr* attr, CKDReg2D* region) {
    int added = 0;
    for (int i = 0; i < pieces.ckGetCn(); ++i) {
        CZlSubEnt* piece = pieces.ckGetObj(i);
        CZlEnt* e = piece ? piece->ckCreateCZlEnt() : nullptr;
        if (!e) continue;
        // Assigns the attribute base alone and leaves the geometry. It has to precede ckInc, which
        // counts the entity and tests its display by these flags.
        if (attr) static_cast<_CZlEntAttr&>(*e) = *attr;
        CKDReg2D reg;
        reg.kPreReg();
        e->ckCalReg2D(&reg, this);
        // The extent was calculated just above, so ckInc can use the cached one. It gets no region
        // because it would overwrite it, whereas here region must widen over the pieces.
        const int index = ckInc(e, 0, 0, nullptr);
        if (index < 0) continue;
        ckAddTouchEnt(index);
        if (region) region->kExpand(reg);
        ++added;
    }
    return added;
}

int CZlEntGrp::ckInsert(int at, CZlEnt* ent, int recalc) {
    // An insert position outside the group is refused; the caller keeps the entity.
    if (!ent || at < 0 || at > int(m_entAr.size())) return 0;
    m_entAr.insert(m_entAr.begin() + at, ent);
    CKDReg2D reg;
    reg.kPreReg();
    if (recalc) ent->ckCalReg2D(&reg, this);
    else ent->coGetReg2D(&reg, this);
    growGroupReg(ent, reg);
    // The insert moved each later entity up by one index, so selected indexes from that position
    // on are out of date; the rebuild refills them from the entities' selected flags.
    ckReBuildGrpCnAr(1);
    return 1;
}

// The count is clamped: asking for more than there are empties the group, and a negative n removes
// nothing.
void CZlEntGrp::ckDec(int n, CKDReg2D* region) {
    n = std::clamp(n, 0, int(m_entAr.size()));
    const int paramsBefore = ckGetParamCn();
    if (region) region->kPreReg();
    for (int k = 0; k < n; ++k) {
        CZlEnt* e = m_entAr.back();
        // The extent has to be read before ckDel, after which the entity may no longer be used.
        if (region) {
            CKDReg2D r;
            r.kPreReg();
            if (cachedReg(e, r)) region->kExpand(r);
        }
        m_entAr.pop_back();
        e->ckDel();
    }
    // Removed indexes leave the touch list, so entities added later are not taken as touched.
    const int32_t size = int32_t(m_entAr.size());
    // Removing 3 of 10 entities leaves size 7: touched indexes 7, 8 and 9 go, 6 stays.
    m_touchAr.erase(std::remove_if(m_touchAr.begin(), m_touchAr.end(), [size](int32_t i) { return i >= size; }),
                    m_touchAr.end());
    ckReBuildGrpCnAr(1);
    ckReGetReg2D(nullptr, 0);
    CKDReg2D renumbered;
    // When parametric entities were removed, the remaining ones are renumbered. The renumbering
    // runs with or without region, which only decides whether the changed extents are reported.
    if (paramsBefore != ckGetParamCn() && ckReOrderParams(&renumbered) && region) region->kExpand(renumbered);
}

// The first selected entry keeps its place and the others follow in array order, so a selection of
// 5, 8, 2 comes back as 5, 2, 8.
void CZlEntGrp::ckReBuildGrpCnAr(int withSelection) {
    m_entCn.ckEmpty();
    int first = -1;
    if (withSelection) {
        if (m_selCnAr.GetSize() > 0) first = int(m_selCnAr.GetAt(0));
        m_selCnAr.ckEmptySel();
    }
    const int n = int(m_entAr.size());
    for (int i = 0; i < n; ++i) _ckIncGrpCnAr(m_entAr[size_t(i)], i, 0);
    if (!withSelection) return;
    // The remembered index may lie past the end after a removal, or its entity may have been
    // deselected, so both are checked before it is entered.
    if (first >= 0 && first < n && m_entAr[size_t(first)]->ckIsSelected())
        _ckIncSelCnAr(m_entAr[size_t(first)], first);
    for (int i = 0; i < n; ++i) {
        CZlEnt* e = m_entAr[size_t(i)];
        if (i != first && e->ckIsSelected()) _ckIncSelCnAr(e, i);
    }
}

void CZlEntGrp::_ckIncGrpCnAr(CZlEnt* ent, int index, int withSelection) {
    countInto(m_entCn, ent, 1);
    if (withSelection && ent->ckIsSelected()) _ckIncSelCnAr(ent, index);
}

void CZlEntGrp::_ckDecGrpCnAr(CZlEnt* ent, int index) {
    if (ent->ckIsSelected()) {
        // The selection record is addressed by position, not by entity index: in the selection 5,
        // 2, 8 the entity index 8 is at position 2.
        const int pos = m_selCnAr.ckFind(index);
        if (pos >= 0) _ckDecSelCnAr(ent, pos);
    }
    countInto(m_entCn, ent, -1);
}

void CZlEntGrp::_ckIncSelCnAr(CZlEnt* ent, int index) {
    countInto(m_selCnAr.theCn(), ent, 1);
    m_selCnAr.Add(UINT(index));
}

void CZlEntGrp::_ckDecSelCnAr(CZlEnt* ent, int pos) {
    if (pos < 0 || pos >= m_selCnAr.GetSize()) return;
    countInto(m_selCnAr.theCn(), ent, -1);
    m_selCnAr.RemoveAt(pos);
}

int CZlEntGrp::ckDetectOpSelEnt() { return ckIsSymbEditAble() ? 104 : m_selCnAr.ckDetectOpSelEnt(); }

// --- undoable adds ---

int CZlEntGrp::ckCmdInc(CZlEnt* ent, int recalc, int join) {
    // Ownership of ent passes with the call even when it fails, so the caller must not use the
    // pointer after a result of 0.
    if (!ckOnCmdBegin(1, join, nullptr)) {
        ent->ckDel();
        return 0;
    }
    const int index = ckInc(ent, recalc, 0, nullptr);
    ckAddTouchEnt(index);
    ckOnCmdEnd(1, nullptr);
    return 1;
}

int CZlEntGrp::ckCmdIncCLine(CZlEnt* ent, int recalc, int join) {
    if (!ckOnCmdBegin(82, join, nullptr)) {
        ent->ckDel();
        return 0;
    }
    ckInc(ent, recalc, 0, nullptr);
    ckOnCmdEnd(1, nullptr);
    return 1;
}

// Maps the entity's font records into the drawing; a TrueType record takes its height as
// width unless the drawing keeps the fonts' own widths.
static void mapEntFonts(CZlEntGrp* grp, CZlEnt* ent) {
    CZlBase* base = grp->thisDbBase();
    for (int which = 0; which < 2; ++which) {
        _CZlFont* rec = ent->ckVGet_CZlFont(which);
        if (!rec) continue;
        // The record must refer to the drawing's own font before ckIsStrokeFont is asked with that
        // drawing. A TrueType record of height 5 and width 4 then becomes 5 wide.
        grp->_ckOnIncZlEntWithFont(rec);
        if (base && !rec->ckIsStrokeFont(base) && base->ckGetCZlEnv()->kGetEnvWinFontWd() == 0)
            rec->m_dWidth = rec->m_dHeight;
    }
}

int CZlEntGrp::ckCmdIncEntWithFont(CZlEnt* ent, int recalc, int join) {
    mapEntFonts(this, ent);
    return ckCmdInc(ent, recalc, join);
}

int CZlEntGrp::ckCmdIncFileText(CZlEnt* ent, int recalc, int) {
    mapEntFonts(this, ent);
    ckInc(ent, recalc, 0, nullptr);
    return 1;
}

int CZlEntGrp::ckCmdInc(std::vector<CZlEnt*>& ents, int recalc, int dropParam, int select, int join) {
    if (!ckOnCmdBegin(1, join, nullptr)) {
        // Without an undo record nothing may change: the entities are not added.
        CZlEnt::s_ckEmptyPtrAr(ents);
        ents.clear();
        return 0;
    }
    int added = 0;
    for (CZlEnt*& e : ents) {
        if (!e) continue;
        CZlEnt* ent = e;
        // The slot is cleared as its entity is taken, so the array does not keep a pointer that
        // the group owns or that was deleted.
        e = nullptr;
        if (dropParam && isParamTypeEntGrp(ent->ckType())) {
            ent->ckDel();
            continue;
        }
        // Set before ckInc, which enters an entity in the selection record only if its selected
        // flag is already on.
        if (select) ent->_ckSelOn();
        const int index = ckInc(ent, recalc, 0, nullptr);
        ckAddTouchEnt(index);
        ++added;
    }
    // If every entity was null or dropped, the step is closed as aborted and 0 is returned.
    ckOnCmdEnd(added > 0 ? 1 : 0, nullptr);
    ents.clear();
    return added > 0 ? 1 : 0;
}

int CZlEntGrp::ckCmdIncParamEnt(CZlParamEnt* ent, int& index) {
    if (!ckOnCmdBegin(1, 0, nullptr)) {
        ent->ckDel();
        return 0;
    }
    CKDReg2D region;
    index = ckInc(ent, 1, 0, &region);
    ckOnCmdEnd(1, nullptr);
    // The count already includes the new entity, so only a value above 1 means there is another
    // parameter it could depend on.
    if (m_entCn.kGetParamCn() > 1) _ckDetectParamPreEff(ent);
    return 1;
}

int CZlEntGrp::ckOnCmdBegin(USHORT type, int join, void* param) {
    // Without a database no step can open, so the undoable adds delete their entities here instead
    // of adding them unrecorded.
    if (!m_pBase) return 0;
    if (zlgrp::isWorkDB(m_pBase)) return 1;
    return zlgrp::cmdBegin(m_pBase, type, join, param);
}

void CZlEntGrp::ckOnCmdEnd(int ok, void* param) {
    if (!m_pBase || zlgrp::isWorkDB(m_pBase)) return;
    zlgrp::cmdEnd(m_pBase, ok, param);
}

// --- nesting ---

CZlEntGrp* CZlEntGrp::thisGrpRoot() const { return m_pBase ? zlgrp::rootGrp(m_pBase) : nullptr; }

bool CZlEntGrp::coIsEntGrpRt() const { return thisGrpRoot() == this; }

bool CZlEntGrp::coIsEntGrpEd() const {
    return m_pBase && !zlgrp::isEdBlockDrawDisabled(m_pBase) && zlgrp::editedGrp(m_pBase) == this;
}

CZilDocBase* CZlEntGrp::thisDbDoc() const { return m_pBase ? zlgrp::document(m_pBase) : nullptr; }

bool CZlEntGrp::coIsBlockGrp() const { return m_pEntPa && m_pEntPa->ckType() == 99; }

// For the path 4, 1 entity 4 of this group must be a block or reference, and entity 1 of its
// member group another; the latter's member group is the result.
CZlEntGrp* CZlEntGrp::coGetGrpAt(int n, const int* path) {
    CZlEntGrp* g = this;
    for (int i = 0; i < n && g; ++i) {
        CZlEnt* e = g->ckGetEntAt(path[i]);
        if (!e) return nullptr;
        const int type = e->ckType();
        if (type != 28 && type != 29 && type != 99) return nullptr;
        g = s_coGetMemberGrp(e);
    }
    return g;
}

int CZlEntGrp::_coFindGrpIAr(CKUIntArray& path) const {
    path.SetSize(0);
    const CZlEntGrp* g = this;
    while (g->m_pGrpPa && g->m_pEntPa) {
        // The walk goes from the inside out, so each index is put in front. A group held by entity
        // 1 of a group held by the root's entity 4 gives 4, 1, the order coGetGrpAt takes from the
        // root.
        path.InsertAt(0, UINT(g->m_pGrpPa->_coFindEntIndex(g->m_pEntPa)));
        g = g->m_pGrpPa;
    }
    return 1;
}

int CZlEntGrp::coInvalidateNest() {
    if (!m_pEntPa) return 0;
    for (const CZlEntGrp* g = this; g && g->m_pEntPa; g = g->m_pGrpPa) g->m_pEntPa->coInvalidate();
    return 1;
}

// With bits 7 this group clears bits 0 and 1 and passes 2 to its parent, which clears its bit 1
// and calls its eligible member groups with 3. Neither 2 nor 3 contains bit 2, so the walk climbs
// one level at most and does not bounce between parent and member.
void CZlEntGrp::coInvalidateTrim(UINT bits) {
    m_dwTrimSt &= ~DWORD(bits & 3);
    if ((bits & 4) && m_pGrpPa) m_pGrpPa->coInvalidateTrim(bits & 2);
    if (!(bits & 2)) return;
    std::vector<int> holders;
    zlgrp::holderPositions(*this, holders);
    for (const int i : holders) {
        CZlEnt* e = m_entAr[size_t(i)];
        if (!(e->coKind() & 8)) continue;
        const int type = e->ckType();
        CZlEntGrp* member = (type == 28 || type == 29 || type == 99) ? s_coGetMemberGrp(e) : nullptr;
        if (!member || member == this) continue;
        // A reference whose group is empty is passed over, while a block is visited even when it
        // has no members.
        if (type != 99 && member->ckGetEntCn() == 0) continue;
        member->coInvalidateTrim(3);
    }
}

CZlEntGrp* CZlEntGrp::s_coGetMemberGrp(CZlEnt* ent) { return ent ? zlgrp::memberGrp(ent) : nullptr; }

int CZlEntGrp::ckExIsEnableDispEnt(CZlEnt* ent, int mode) {
    return zlgrp::DispTest(m_pBase, m_bShowBlanked != 0)(ent, mode);
}

// --- private helpers ---

CZlEnt* CZlEntGrp::entAtListEntry(int entry) const { return ckGetEntAt(entry < 0 ? -entry - 1 : entry); }

bool CZlEntGrp::cachedReg(CZlEnt* e, CKDReg2D& r) {
    r.kPreReg();
    return e->coGetReg2D(&r, this) != 0;
}

// Takes the display test from the caller, else from a run open for this group, else asks
// ckExIsEnableDispEnt for this one entity. A hidden entity widens neither extent. Extents only
// grow here; shrinking them takes ckReGetReg2D.
void CZlEntGrp::growGroupReg(CZlEnt* e, const CKDReg2D& r, const zlgrp::DispTest* shown) {
    if (shown) {
        if (!shown->inRun(e)) return;
    } else if (const zlgrp::DispTest* run = zlgrp::DispRun::of(this)) {
        if (!(*run)(e, -1)) return;
    } else if (!ckExIsEnableDispEnt(e, -1)) {
        return;
    }
    m_regAll.kExpand(r);
    if (!e->ckIsCLine()) m_regNoCL.kExpand(r);
}

// Every member, both path-track groups and the temporary entity move; the extents are
// recomputed.
void CZlEntGrp::ckChxZlEntGrpOrgVt(double dx, double dy) {
    for (CZlEnt* e : m_entAr) {
        if (!e) continue;
        e->ckMove(dx, dy);
        // Recalculated entity by entity because the closing ckReGetReg2D works from cached extents
        // and would otherwise combine outdated ones.
        e->ckCalReg2D(nullptr, this);
    }
    if (CZlPtrkGrp* loop = thisPtrkGrpLoop()) loop->ckMove(dx, dy);
    if (CZlPtrkGrp* free = thisPtrkGrpFree()) free->ckMove(dx, dy);
    // The temporary entity is not in the array, so the loop above does not reach it.
    if (CZlEnt* tmp = thisEntTmp()) {
        tmp->ckMove(dx, dy);
        tmp->ckCalReg2D(nullptr, this);
    }
    ckReGetReg2D(nullptr, 0);
}
