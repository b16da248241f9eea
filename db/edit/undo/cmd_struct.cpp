/*
 * Records the steps that add, insert, delete or split entities of the group, and replays them in
 * both directions. An appending step notes the first new index when it begins and writes its range
 * when it ends; the others write their record at the beginning. Undo of added entities saves them
 * as redo data before removing them, whereas undo of a deletion or a split rebuilds the old state
 * from the record and keeps none. The replays check the recorded indexes against the group's
 * present count, and entities to be put back stay in an EntHolder until they are handed over.
 */
#include "db/edit/undo/cmd_struct.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/head.h"
#include "db/edit/ops/del_support.h"
#include "db/edit/undo/cmd_io.h"
#include "db/edit/undo/cmd_tree.h"

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace zlundo;

namespace {

// These static objects tie each record code to its factory while the program starts.
const CKCmdRegistrar kRegistered[] = {
    {{1}, _ckMakeCmdOf<CKCmdInc>},
    {{82}, _ckMakeCmdOf<CKCmdIncCLine>},
    {{2}, _ckMakeCmdOf<CKCmdInsert>},
    {{3}, _ckMakeCmdOf<CKCmdInteruptIns>},
    {{21}, _ckMakeCmdOf<CKCmdDel>},
    {{22}, _ckMakeCmdOf<CKCmdCut>},
    {{23}, _ckMakeCmdOf<CKCmdPaste>},
    {{24}, _ckMakeCmdOf<CKCmdSplit>},
    {{25}, _ckMakeCmdOf<CKCmdClipLoop>},
    {{26}, _ckMakeCmdOf<CKCmdClipFree>},
};

// The revision in which ckSaveZil stores entities in the insert and split records.
constexpr int kRevCmdStruct = CZlHead::kCurRevision;

// The cached extent of the entities first..last into out (empty when there are none).
void rangeReg(CZlEntGrp* grp, int first, int last, CKDReg2D& out) {
    out.kPreReg();
    // An empty range such as first 4, last 3 leaves the region as kPreReg set it, and the group is
    // not asked.
    if (last >= first) grp->ckGetReg2D(first, last, &out);
}

} // namespace

// ---------------------------------------------------------------- 1, 82: appended

int CKCmdInc::ckOnOpeBegin(void*) {
    CZlEntGrp* grp = thisEntGrp();
    if (!grp) return 0;
    // How many entities will come is not known yet, so nothing is written. The first new one gets
    // the present count as its index: with 10 entities the range starts as 10..9, which is empty.
    m_iFirst = grp->ckGetEntCn();
    m_iLast = m_iFirst - 1;
    return 1;
}

int CKCmdInc::ckOnOpeEnd(void*) {
    CZlEntGrp* grp = thisEntGrp();
    m_iLast = grp->ckGetEntCn() - 1;
    // Three entities added to ten give the range 10..12. If nothing was added the range is still
    // empty and no record is written.
    if (m_iLast < m_iFirst) return 0;
    try {
        // The edit ran between beginning and end, so the file is set to the tree's write offset
        // again.
        m_pFile->Seek(m_pTree->ckGetWriteOffset(), plat::CFile::begin);
        writeI32(m_pFile, m_iFirst);
        writeI32(m_pFile, m_iLast);
    } catch (const plat::CException&) {
        return _ckFileError();
    }
    return 1;
}

void CKCmdInc::ckOnOpeAbort(void*) {
    CZlEntGrp* grp = thisEntGrp();
    if (!grp) return;
    const int count = grp->ckGetEntCn();
    m_iLast = count - 1;
    // Whatever the step has appended so far lies from m_iFirst to the end. With 10 entities before
    // and 12 now, the last two go and the old count is back.
    if (count > m_iFirst) {
        grp->ckDec(count - m_iFirst, nullptr);
        zledit::touchCut(grp, m_iFirst);
    }
}

int CKCmdInc::ckUndo(CKCmdKnot& knot) {
    CZlEntGrp* grp = thisEntGrp();
    try {
        _ckSeekRecord(knot);
        m_iFirst = readI32(m_pFile);
        m_iLast = readI32(m_pFile);
        // The step appended the last entities of the group.
        if (m_iFirst < 0 || m_iLast < m_iFirst || m_iLast != grp->ckGetEntCn() - 1) return 0;
        const int64_t start = _ckBeginRedoData();
        if (!grp->ckWriteZilEnts(m_pFile, m_iFirst, m_iLast, 1)) return _ckFileError();
        // The entities go only once their copies are safe.
        _ckEndRedoData(knot, start);
        // The kept selection may name the entities about to go.
        grp->_ckClearBackupSel();
        _ckSetChxRegCn(1);
        grp->ckDec(m_iLast - m_iFirst + 1, &_ckChxReg(0));
        zledit::touchCut(grp, m_iFirst);
    } catch (const plat::CException&) {
        return _ckFileError();
    }
    return 1;
}

int CKCmdInc::ckRedo(CKCmdKnot& knot) {
    CZlEntGrp* grp = thisEntGrp();
    try {
        _ckSeekRecord(knot);
        m_iFirst = readI32(m_pFile);
        m_iLast = readI32(m_pFile);
        // The entities are appended again, so they get their old indexes only if the group holds
        // exactly m_iFirst entities now.
        if (m_iFirst != grp->ckGetEntCn() || m_iLast < m_iFirst) return 0;
        m_pFile->Seek(knot.ckGetRedoOffset(), plat::CFile::begin);
        // The whole range is read before the first entity is appended, so a read error leaves the
        // group unchanged.
        EntHolder read;
        for (int i = m_iFirst; i <= m_iLast; ++i) read.add(readEnt(m_pFile, docOf(m_pBase), grp));
        CKDReg2D& reg = _ckChxReg(0);
        reg.kPreReg();
        // After release the holder no longer owns the entities; the loop hands them to the group
        // in file order, which gives them their old order back.
        for (CZlEnt* e : read.release()) {
            CKDReg2D r;
            r.kPreReg();
            grp->ckInc(e, 1, 1, &r);
            reg.kExpand(r);
        }
        _ckSetChxRegCn(1);
    } catch (const plat::CException&) {
        return _ckFileError();
    }
    return 1;
}

// ---------------------------------------------------------------- 2, 3: inserted

int CKCmdInsert::ckOnOpeBegin(void* data) {
    const auto* p = static_cast<const CKCmdInsertParam*>(data);
    if (!p) return 0;
    try {
        // Only numbers are recorded here; the inserted entities themselves are saved when an undo
        // is about to remove them. desel counts from one, with 0 for no entity.
        writeI32(m_pFile, p->index);
        writeI32(m_pFile, p->count);
        writeI32(m_pFile, p->desel);
    } catch (const plat::CException&) {
        return _ckFileError();
    }
    return 1;
}

int CKCmdInsert::ckUndo(CKCmdKnot& knot) {
    CZlEntGrp* grp = thisEntGrp();
    try {
        _ckSeekRecord(knot);
        const int index = readI32(m_pFile), count = readI32(m_pFile), desel = readI32(m_pFile);
        const int n = grp->ckGetEntCn();
        // Comparing count with n - index avoids an overflow of index + count. With n 10 and index
        // 8, count may be at most 2; an index of n or more leaves no room and is refused too.
        // desel may equal n, since it counts from one.
        if (index < 0 || count < 1 || count > n - index || desel < 0 || desel > n) return 0;
        const int64_t start = _ckBeginRedoData();
        for (int i = index; i < index + count; ++i) grp->ckGetEntAt(i)->ckSaveZil(m_pFile, kRevCmdStruct);
        // The entities go only once their copies are safe.
        _ckEndRedoData(knot, start);
        // Undo selects the named entity again, and redo deselects it; 0 leaves the selection
        // alone.
        if (desel) grp->ckGetEntAt(desel - 1)->_ckSelOn();
        // The extent must be taken before the removal, after which these indexes name other
        // entities or none.
        rangeReg(grp, index, index + count - 1, _ckChxReg(0));
        _ckSetChxRegCn(1);
        grp->_ckRemove(index, count, 1);
    } catch (const plat::CException&) {
        return _ckFileError();
    }
    return 1;
}

int CKCmdInsert::ckRedo(CKCmdKnot& knot) {
    CZlEntGrp* grp = thisEntGrp();
    try {
        _ckSeekRecord(knot);
        const int index = readI32(m_pFile), count = readI32(m_pFile), desel = readI32(m_pFile);
        const int n = grp->ckGetEntCn();
        // Here index may equal n, which puts the entities behind the last one.
        if (index < 0 || index > n || count < 1 || desel < 0 || desel > n) return 0;
        m_pFile->Seek(knot.ckGetRedoOffset(), plat::CFile::begin);
        EntHolder read;
        for (int i = 0; i < count; ++i) read.add(readEnt(m_pFile, docOf(m_pBase), grp));
        if (desel) grp->ckGetEntAt(desel - 1)->_ckSelOff();
        CKDReg2D& reg = _ckChxReg(0);
        reg.kPreReg();
        // The holder gives the entities up only after the group has accepted them; on a refusal it
        // still owns them.
        if (!grp->_ckInsert(index, count, read.ents().data(), 1, 1, &reg)) return 0;
        read.release();
        _ckSetChxRegCn(1);
    } catch (const plat::CException&) {
        return _ckFileError();
    }
    return 1;
}

// ---------------------------------------------------------------- 21: deleted

int CKCmdDel::ckOnOpeBegin(void* data) {
    const auto* p = static_cast<const CKCmdDelParam*>(data);
    CZlEntGrp* grp = thisEntGrp();
    if (!p || !p->list || p->list->ckGetCn() <= 0 || !grp) return 0;
    const int n = p->list->ckGetCn();
    const int* list = p->list->ckGetData();
    const int count = grp->ckGetEntCn();
    // The indexes must ascend because undo puts the entities back in this order, each at its old
    // index.
    if (!zledit::inRange(n, list, count) || !zledit::isAscending(n, list)) return 0;
    int m = 0;
    // A chain is a pair of first and last index. Both lists must be given, and the shorter one
    // sets the number of pairs: 3 firsts and 2 lasts give 2.
    if (p->termFirst && p->termLast) m = std::min(p->termFirst->ckGetCn(), p->termLast->ckGetCn());
    const int* firsts = m ? p->termFirst->ckGetData() : nullptr;
    const int* lasts = m ? p->termLast->ckGetData() : nullptr;
    // Each pair must be an ordered range inside the group, since the mark loop below fetches every
    // entity in it.
    for (int c = 0; c < m; ++c)
        if (firsts[c] < 0 || firsts[c] > lasts[c] || lasts[c] >= count) return 0;
    std::vector<int> starts, lengths, popped;
    zledit::symbMemberLists(grp, n, list, starts, lengths, popped);
    try {
        writeI32(m_pFile, n);
        writeI32(m_pFile, m);
        writeI32s(m_pFile, n, list);
        writeI32s(m_pFile, m, firsts);
        writeI32s(m_pFile, m, lasts);
        if (!grp->ckWriteZilEnts(m_pFile, n, list, 1)) return _ckFileError();
        // No count is written for lengths: undo reads starts and lengths with the same count.
        writeI32(m_pFile, int(starts.size()));
        writeI32(m_pFile, int(popped.size()));
        writeI32s(m_pFile, int(starts.size()), starts.data());
        writeI32s(m_pFile, int(lengths.size()), lengths.data());
        writeI32s(m_pFile, int(popped.size()), popped.data());
        // Two bytes are stored for each entity of a chain, ends included, so the pair 4..6 gives
        // six bytes. Undo relies on the same order.
        for (int c = 0; c < m; ++c)
            for (int i = firsts[c]; i <= lasts[c]; ++i) {
                CZlEnt* e = grp->ckGetEntAt(i);
                writeU8(m_pFile, uint8_t(zledit::dimJoinMark(e)));
                writeU8(m_pFile, zledit::dimSw1(e) ? 1 : 0);
            }
    } catch (const plat::CException&) {
        return _ckFileError();
    }
    return 1;
}

namespace {

// The head of a delete record: indexes and chain bounds.
struct DelHead {
    // firsts[c] and lasts[c] bound chain c, both ends included; the two vectors are of equal
    // length.
    std::vector<int> list, firsts, lasts;
};

void readDelHead(plat::CFile* f, DelHead& h) {
    // The second argument matches the bytes that one counted item takes in the file: 4 for an
    // index, 8 for a first and a last.
    const int n = readCount(f, 4);
    const int m = readCount(f, 8);
    readI32s(f, n, h.list);
    readI32s(f, m, h.firsts);
    readI32s(f, m, h.lasts);
}

// The indexes ascend and, like the chain bounds, lie below count.
bool delHeadFits(const DelHead& h, int count) {
    const int n = int(h.list.size());
    if (n < 1 || !zledit::inRange(h.list, count) || !zledit::isAscending(n, h.list.data())) return false;
    // A record without chains passes, as the loop then does not run.
    for (size_t c = 0; c < h.firsts.size(); ++c)
        if (h.firsts[c] < 0 || h.firsts[c] > h.lasts[c] || h.lasts[c] >= count) return false;
    return true;
}

} // namespace

int CKCmdDel::ckUndo(CKCmdKnot& knot) {
    CZlEntGrp* grp = thisEntGrp();
    try {
        _ckSeekRecord(knot);
        const int count = grp->ckGetEntCn();
        DelHead h;
        readDelHead(m_pFile, h);
        // The indexes are those the entities take back, within the group after the insert.
        if (h.list.size() > size_t(INT32_MAX - count) || !delHeadFits(h, count + int(h.list.size()))) return 0;
        const int n = int(h.list.size());
        const int total = count + n;
        EntHolder read;
        for (int i = 0; i < n; ++i) read.add(readEnt(m_pFile, docOf(m_pBase), grp));
        const int k = readCount(m_pFile, 8);
        const int l = readCount(m_pFile, 4);
        std::vector<int> starts, lengths, popped;
        readI32s(m_pFile, k, starts);
        readI32s(m_pFile, k, lengths);
        readI32s(m_pFile, l, popped);
        // Each run must end inside the completed group. The subtraction keeps the test from
        // overflowing: with total 10 and start 8, a length of 2 passes and 3 does not.
        for (int j = 0; j < k; ++j)
            if (starts[size_t(j)] < 0 || lengths[size_t(j)] < 0 || lengths[size_t(j)] > total - starts[size_t(j)])
                return 0;
        if (!zledit::inRange(popped, total)) return 0;
        // The marks go into memory first, because the chain indexes fit the group only after the
        // insertion.
        std::vector<uint8_t> marks;
        for (size_t c = 0; c < h.firsts.size(); ++c)
            for (int i = h.firsts[c]; i <= h.lasts[c]; ++i) {
                marks.push_back(readU8(m_pFile));
                marks.push_back(readU8(m_pFile));
            }
        // Everything is read: the entities go back in ascending order, each to its old index.
        if (!grp->_ckDoInsertSorted(n, h.list.data(), read.ents().data(), 1)) return 0;
        read.release();
        // Both lists hold indexes of the completed group, so these calls have to wait until the
        // entities are back.
        if (k > 0) zledit::enableSymbMembers(grp, k, starts.data(), lengths.data());
        if (l > 0) zledit::popInSymbMembers(grp, l, popped.data(), 0);
        CKDReg2D& reg = _ckChxReg(0);
        grp->_ckEndInsert(n, h.list.data(), &reg);
        if (k > 0) {
            CKDReg2D runs;
            if (grp->ckGetReg2D(k, starts.data(), lengths.data(), &runs)) reg.kExpand(runs);
        }
        // b moves two bytes for each entity, over the chains in the order in which the marks were
        // read.
        size_t b = 0;
        for (size_t c = 0; c < h.firsts.size(); ++c)
            for (int i = h.firsts[c]; i <= h.lasts[c]; ++i, b += 2) {
                CZlEnt* e = grp->ckGetEntAt(i);
                zledit::setDimJoinMark(e, marks[b]);
                zledit::setDimSw1(e, marks[b + 1]);
                e->ckCalReg2D(nullptr, grp);
            }
        _ckSetChxRegCn(1);
        // Redo deletes again by the indexes in the record, so it needs no redo data.
        _ckNoRedoData(knot);
    } catch (const plat::CException&) {
        return _ckFileError();
    }
    return 1;
}

int CKCmdDel::ckRedo(CKCmdKnot& knot) {
    CZlEntGrp* grp = thisEntGrp();
    try {
        _ckSeekRecord(knot);
        DelHead h;
        readDelHead(m_pFile, h);
        // The entities are back in the group at this point, so the indexes are tested against the
        // present count, without adding the list's size as undo does.
        if (!delHeadFits(h, grp->ckGetEntCn())) return 0;
        if (!grp->ckDel(int(h.list.size()), h.list.data(), int(h.firsts.size()), h.firsts.data(), h.lasts.data(),
                        &_ckChxReg(0)))
            return 0;
        _ckSetChxRegCn(1);
    } catch (const plat::CException&) {
        return _ckFileError();
    }
    return 1;
}

// ---------------------------------------------------------------- 24: split

int CKCmdSplit::ckOnOpeBegin(void* data) {
    const auto* p = static_cast<const CKCmdSplitParam*>(data);
    CZlEntGrp* grp = thisEntGrp();
    CZlEnt* ent = (p && grp) ? grp->ckGetEntAt(p->index) : nullptr;
    if (!ent || p->count < 1 || !p->pieces) return 0;
    for (int k = 0; k < p->count; ++k)
        if (!p->pieces[k]) return 0;
    try {
        writeI32(m_pFile, p->index);
        writeI32(m_pFile, p->count);
        // The split entity comes before its pieces: undo reads no further than this one, and redo
        // reads past it.
        ent->ckSaveZil(m_pFile, kRevCmdStruct);
        for (int k = 0; k < p->count; ++k) p->pieces[k]->ckSaveZil(m_pFile, kRevCmdStruct);
    } catch (const plat::CException&) {
        return _ckFileError();
    }
    return 1;
}

int CKCmdSplit::ckUndo(CKCmdKnot& knot) {
    CZlEntGrp* grp = thisEntGrp();
    try {
        _ckSeekRecord(knot);
        const int index = readI32(m_pFile), n = readI32(m_pFile);
        EntHolder read;
        read.add(readEnt(m_pFile, docOf(m_pBase), grp));
        // The pieces take up index to index + n - 1. With 10 entities and index 7, n may be at
        // most 3.
        if (index < 0 || n < 1 || n > grp->ckGetEntCn() - index) return 0;
        CKDReg2D pieces;
        // The pieces' extent is taken while they are still in the group.
        rangeReg(grp, index, index + n - 1, pieces);
        // The pointer is kept apart because the extent is still needed after the holder has given
        // the entity up.
        CZlEnt* ent = read.ents()[0];
        if (!grp->ckSplitUndo(index, ent, n)) return 0;
        read.release();
        CKDReg2D& reg = _ckChxReg(0);
        reg.kPreReg();
        ent->coGetReg2D(&reg, grp);
        reg.kExpand(pieces);
        _ckSetChxRegCn(1);
        // The pieces remain in the record, where redo finds them.
        _ckNoRedoData(knot);
    } catch (const plat::CException&) {
        return _ckFileError();
    }
    return 1;
}

int CKCmdSplit::ckRedo(CKCmdKnot& knot) {
    CZlEntGrp* grp = thisEntGrp();
    try {
        _ckSeekRecord(knot);
        const int index = readI32(m_pFile), n = readI32(m_pFile);
        // index must name an existing entity, the one to be split, so unlike an insertion it may
        // not equal the count.
        if (index < 0 || index >= grp->ckGetEntCn() || n < 1) return 0;
        // The split entity is only skipped.
        readEnt(m_pFile, docOf(m_pBase), grp)->ckDel();
        EntHolder read;
        for (int k = 0; k < n; ++k) read.add(readEnt(m_pFile, docOf(m_pBase), grp));
        CKDReg2D& reg = _ckChxReg(0);
        // The whole entity's extent is taken before the split and the pieces' extent after it, so
        // the reported region covers both.
        rangeReg(grp, index, index, reg);
        if (!grp->ckSplit(index, n, read.ents().data(), 1)) return 0;
        read.release();
        CKDReg2D pieces;
        rangeReg(grp, index, index + n - 1, pieces);
        reg.kExpand(pieces);
        _ckSetChxRegCn(1);
    } catch (const plat::CException&) {
        return _ckFileError();
    }
    return 1;
}
