/*
 * Records and replays two value edits: one radius given to circles and arcs, and a blanked state
 * given to entities. Each begin writes the new value once, then the list, then the old value of
 * each item, so redo needs only the front of the record and undo reads on to its end. Replay
 * checks the list against the current group, makes the change and leaves one region to repaint.
 * Scratch-file exceptions are caught in each method and turned into its failure result.
 */
#include "db/edit/undo/cmd_value.h"

#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/int_array.h"
#include "db/edit/ops/transform_util.h"
#include "db/edit/undo/cmd_io.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/geom/reg2d.h"
#include "db/special/block.h"

#include <vector>

namespace {

double radiusOfCmdValue(CZlEnt* e) {
    // Any type other than 3 is cast to an arc, so callers first pass the list through allRadii,
    // which admits only 3 and 4.
    return e->ckType() == 3 ? static_cast<CZlCirc*>(e)->r : static_cast<CZlArc*>(e)->r;
}

// An empty list fails too, so a record without entities is refused both when recording and when
// replaying.
bool allRadii(CZlEntGrp& g, const std::vector<int>& list) {
    if (list.empty() || !zledit::validList(g, int(list.size()), list.data())) return false;
    for (int i : list) {
        const int t = g.ckGetEntAt(i)->ckType();
        if (t != 3 && t != 4) return false;
    }
    return true;
}

CKDReg2D extentOfCmdValue(CZlEntGrp& g, const std::vector<int>& list) {
    CKDReg2D r;
    r.kPreReg();
    g.ckGetReg2D(int(list.size()), list.data(), &r);
    return r;
}

// The blanked states of the entity and, for a block, of its members, depth first.
void statesOf(CZlEnt* e, std::vector<uint8_t>& out) {
    // One byte per entity, the block's own before those of its members: a block of two lines gives
    // three bytes. restoreStates must walk in the same order.
    out.push_back(uint8_t(e->IsBlanked()));
    if (CZlBlock* b = CZlBlock::s_ckAsBlock(e); b && b->thisGrp())
        for (int i = 0; i < b->thisGrp()->ckGetEntCn(); ++i)
            statesOf(b->thisGrp()->ckGetEntAt(i), out);
}

// Puts the states back in statesOf order; false when they run out.
bool restoreStates(CZlEnt* e, const std::vector<uint8_t>& in, size_t& at) {
    // The index at is shared through the recursion, so after a block and its members it stands at
    // the state of the next listed entity.
    if (at >= in.size()) return false;
    if (in[at++])
        e->SetBlankedBit();
    else
        e->ClearBlankedBit();
    e->coInvalidate();
    if (CZlBlock* b = CZlBlock::s_ckAsBlock(e); b && b->thisGrp()) {
        CZlEntGrp* m = b->thisGrp();
        for (int i = 0; i < m->ckGetEntCn(); ++i)
            if (!restoreStates(m->ckGetEntAt(i), in, at)) return false;
        // Members are restored first, so nested groups are rebuilt before the group that holds
        // them.
        m->ckReBuildGrpCnAr(1);
        m->ckReGetReg2D(nullptr, 0);
    }
    return true;
}

} // namespace

// ---- radius (59) ----

int CKCmdCircRX::ckOnOpeBegin(void* data) {
    CZlEntGrp* g = thisEntGrp();
    auto* p = static_cast<CKCmdCircRParam*>(data);
    if (!g || !p || !p->r || !p->list || p->list->ckGetCn() < 1 || !p->list->ckGetData()) return 0;
    const std::vector<int> list(p->list->ckGetData(), p->list->ckGetData() + p->list->ckGetCn());
    if (!allRadii(*g, list)) return 0;
    try {
        zlundo::writeF64(m_pFile, *p->r);
        zlundo::writeList(m_pFile, int(list.size()), list.data());
        // Must be read before the caller changes the radii. For circles of radius 2 and 5 set to
        // 3, the record holds 3, the list, then 2 and 5.
        for (int i : list)
            zlundo::writeF64(m_pFile, radiusOfCmdValue(g->ckGetEntAt(i)));
    } catch (const plat::CFileException&) {
        return _ckFileError();
    }
    return 1;
}

int CKCmdCircRX::ckUndo(CKCmdKnot& knot) {
    CZlEntGrp* g = thisEntGrp();
    if (!g) return 0;
    std::vector<int> list;
    std::vector<double> old;
    try {
        _ckSeekRecord(knot);
        // The new radius is of no use to undo; reading it moves the file on to the list.
        zlundo::readF64(m_pFile);
        zlundo::readList(m_pFile, list);
        if (!allRadii(*g, list)) return 0;
        for (size_t k = 0; k < list.size(); ++k)
            old.push_back(zlundo::readF64(m_pFile));
    } catch (const plat::CFileException&) {
        return _ckFileError();
    }
    // The radii are all checked before the first is applied, so a bad value leaves the drawing as
    // it was.
    for (double r : old)
        if (!std::isfinite(r) || r < 0.0) return 0;
    CKDReg2D reg = extentOfCmdValue(*g, list);
    // One call per entity, since the old radii may differ; redo sets its single radius with one
    // call for the whole list.
    for (size_t k = 0; k < list.size(); ++k)
        g->ckChxCircR(1, &list[k], old[k]);
    reg.kExpand(extentOfCmdValue(*g, list));
    _ckChxReg(0) = reg;
    _ckSetChxRegCn(1);
    // Redo takes the new radius from the record itself, so undo stores nothing more.
    _ckNoRedoData(knot);
    return 1;
}

int CKCmdCircRX::ckRedo(CKCmdKnot& knot) {
    CZlEntGrp* g = thisEntGrp();
    if (!g) return 0;
    std::vector<int> list;
    double r = 0.0;
    try {
        _ckSeekRecord(knot);
        r = zlundo::readF64(m_pFile);
        zlundo::readList(m_pFile, list);
    } catch (const plat::CFileException&) {
        return _ckFileError();
    }
    // The old radii behind the list are not read here; they stay in the record for the next undo.
    if (!allRadii(*g, list)) return 0;
    CKDReg2D reg = extentOfCmdValue(*g, list);
    if (!g->ckChxCircR(int(list.size()), list.data(), r)) return 0;
    reg.kExpand(extentOfCmdValue(*g, list));
    _ckChxReg(0) = reg;
    _ckSetChxRegCn(1);
    return 1;
}

// ---- blanked state (109) ----

int CKCmdBlankAttr::ckOnOpeBegin(void* data) {
    CZlEntGrp* g = thisEntGrp();
    auto* p = static_cast<CKCmdBlankAttrParam*>(data);
    if (!g || !p || !p->blank || !p->list) return 0;
    const int n = p->list->ckGetCn();
    const int* idx = p->list->ckGetData();
    if (n < 1 || !idx || !zledit::validList(*g, n, idx)) return 0;
    // Taken before the edit, with block members included, because undo gives each member back its
    // own state and not the one of its block.
    std::vector<uint8_t> states;
    for (int k = 0; k < n; ++k)
        statesOf(g->ckGetEntAt(idx[k]), states);
    try {
        zlundo::writeI32(m_pFile, *p->blank);
        zlundo::writeList(m_pFile, n, idx);
        // The number of states has its own count, as blocks make it larger than n: one line and
        // one block of two lines give n = 2 but 4 states.
        zlundo::writeI32(m_pFile, int32_t(states.size()));
        m_pFile->Write(states.data(), UINT(states.size()));
    } catch (const plat::CFileException&) {
        return _ckFileError();
    }
    return 1;
}

int CKCmdBlankAttr::ckUndo(CKCmdKnot& knot) {
    CZlEntGrp* g = thisEntGrp();
    if (!g) return 0;
    std::vector<int> list;
    std::vector<uint8_t> states;
    try {
        _ckSeekRecord(knot);
        zlundo::readI32(m_pFile);
        zlundo::readList(m_pFile, list);
        states.resize(size_t(zlundo::readCount(m_pFile, 1)));
        // A short read counts as a file failure, so states that were not fully read are never
        // applied.
        if (!states.empty() && m_pFile->Read(states.data(), UINT(states.size())) != states.size())
            zlundo::fail(m_pFile);
    } catch (const plat::CFileException&) {
        return _ckFileError();
    }
    if (list.empty() || !zledit::validList(*g, int(list.size()), list.data())) return 0;
    // The states must match the entities as they are now before anything changes.
    std::vector<uint8_t> now;
    // Collecting the present states gives the number of entities the walk will visit; only that
    // number is compared, not the values.
    for (int i : list)
        statesOf(g->ckGetEntAt(i), now);
    if (now.size() != states.size()) return 0;
    size_t at = 0;
    // The sizes matched above, so the states cannot run out midway and the result needs no test.
    for (int i : list)
        restoreStates(g->ckGetEntAt(i), states, at);
    // restoreStates rebuilds only the groups inside blocks; the group that holds the listed
    // entities is done here, once for them all.
    g->ckReBuildGrpCnAr(1);
    g->ckReGetReg2D(nullptr, 0);
    _ckChxReg(0) = extentOfCmdValue(*g, list);
    _ckSetChxRegCn(1);
    _ckNoRedoData(knot);
    return 1;
}

int CKCmdBlankAttr::ckRedo(CKCmdKnot& knot) {
    CZlEntGrp* g = thisEntGrp();
    if (!g) return 0;
    std::vector<int> list;
    int32_t blank = 0;
    try {
        _ckSeekRecord(knot);
        blank = zlundo::readI32(m_pFile);
        zlundo::readList(m_pFile, list);
    } catch (const plat::CFileException&) {
        return _ckFileError();
    }
    if (list.empty()) return 0;
    CKDReg2D reg;
    // The list gets the one recorded value again; the group's own edit checks it and supplies the
    // region.
    if (!g->ckChxBlankAttr(int(list.size()), list.data(), blank, &reg)) return 0;
    _ckChxReg(0) = reg;
    _ckSetChxRegCn(1);
    return 1;
}

namespace {
const CKCmdRegistrar registerValues[] = {
    {{CKCmdCircRX::kType}, &_ckMakeCmdOf<CKCmdCircRX>},
    {{CKCmdBlankAttr::kType}, &_ckMakeCmdOf<CKCmdBlankAttr>},
};
} // namespace
