/*
 * Writes a record for each symbol edit and replays it for undo and redo. The begin methods store
 * index lists, vectors or earlier states through the write helpers. The replay methods read the
 * whole record into locals, test it against the group as it stands, and only then call the group's
 * routine for the wanted direction. Both directions read the same record, so write and read order
 * must stay matched. Changed extents go into the _ckChxReg slots, with _ckSetChxRegCn giving how
 * many count. The table at the end ties the type codes to their factories.
 */
#include "db/edit/undo/cmd_symb.h"

#include "db/core/ent_attr.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/int_array.h"
#include "db/edit/ops/del_support.h"
#include "db/edit/ops/transform_util.h"
#include "db/edit/undo/cmd_io.h"
#include "db/edit/undo/cmd_tree.h"

#include <vector>

namespace {

using namespace zlundo;

// A null list counts as empty, so a caller may leave out the popped list.
int symbListCount(const CKIntAr* l) { return l ? l->ckGetCn() : 0; }
const int* symbListData(const CKIntAr* l) { return l ? l->ckGetData() : nullptr; }

// Two lists as the move, rotation and delete records keep them: both counts, then both index
// runs.
void writeTwoLists(plat::CFile* f, const CKIntAr* a, const CKIntAr* b) {
    // Both counts precede both runs: others {4, 5, 6} and popped {9} are written as 3, 1, 4, 5, 6,
    // 9. readTwoLists relies on this order.
    writeI32(f, symbListCount(a));
    writeI32(f, symbListCount(b));
    writeI32s(f, symbListCount(a), symbListData(a));
    writeI32s(f, symbListCount(b), symbListData(b));
}

void readTwoLists(plat::CFile* f, std::vector<int>& a, std::vector<int>& b) {
    // The 4 is the byte size of one stored index; both counts must be read before the first run
    // starts.
    const int na = readCount(f, 4);
    const int nb = readCount(f, 4);
    readI32s(f, na, a);
    readI32s(f, nb, b);
}

bool fits(const std::vector<int>& l, int count) { return zledit::inRange(l, count); }

// The others' (symbol first) extent.
CKDReg2D symbExtentOf(CZlEntGrp& g, const std::vector<int>& l) {
    CKDReg2D r;
    // For an empty list the region stays as kPreReg set it, and the group is not asked.
    r.kPreReg();
    if (!l.empty()) g.ckGetReg2D(int(l.size()), l.data(), &r);
    return r;
}

} // namespace

// ---------------------------------------------------------------- 28, 29: move and rotation

template <>
int TCKCmdReplayed<28>::ckOnOpeBegin(void* data) {
    auto* p = static_cast<CKCmdSymbMoveParam*>(data);
    if (!p) return 0;
    return _ckWriteRecord([&](plat::CFile* f) {
        // The vector goes first and the lists last, the order in which replay reads them.
        writePt(f, p->move);
        writeTwoLists(f, p->others, p->popped);
        return true;
    });
}

template <>
int TCKCmdReplayed<28>::replay(CKCmdKnot& knot, bool undo) {
    CZlEntGrp* g = thisEntGrp();
    tagDVT2D v{0.0, 0.0};
    std::vector<int> others, popped;
    // The tests run left to right, so the vector and the lists are judged only after a successful
    // read. The group is untouched until all of them pass.
    if (!g || !_ckReadRecord(knot,
                             [&](plat::CFile* f) {
                                 v = readPt(f);
                                 readTwoLists(f, others, popped);
                                 return true;
                             }) ||
        !zledit::finite(v) || !fits(others, g->ckGetEntCn()) || !fits(popped, g->ckGetEntCn()))
        return 0;
    // The extent must be taken before the move, because afterwards the old place is gone. Slot 0
    // holds the old place and slot 1 the new one, so both are reported.
    _ckChxReg(0) = symbExtentOf(*g, others);
    const int np = int(popped.size()), no = int(others.size());
    // Undo gets the same vector as redo, not a negated one; reversing it is left to the group's
    // undo routine.
    if (undo) g->_ckMoveSymbUndo(np, popped.data(), no, others.data(), v.x, v.y);
    else g->_ckMoveSymbRedo(np, popped.data(), no, others.data(), v.x, v.y);
    _ckChxReg(1) = symbExtentOf(*g, others);
    _ckSetChxRegCn(2);
    if (undo) _ckNoRedoData(knot);
    return 1;
}

template <>
int TCKCmdReplayed<29>::ckOnOpeBegin(void* data) {
    auto* p = static_cast<CKCmdSymbMoveParam*>(data);
    if (!p) return 0;
    return _ckWriteRecord([&](plat::CFile* f) {
        // The base is written before the move, although the parameter struct declares them the
        // other way round.
        writePt(f, p->base);
        writePt(f, p->move);
        writeF64(f, p->sin);
        writeF64(f, p->cos);
        writeTwoLists(f, p->others, p->popped);
        return true;
    });
}

template <>
int TCKCmdReplayed<29>::replay(CKCmdKnot& knot, bool undo) {
    CZlEntGrp* g = thisEntGrp();
    tagDVT2D base{0.0, 0.0}, move{0.0, 0.0};
    double sin = 0.0, cos = 1.0;
    std::vector<int> others, popped;
    // The base, the move and the sine and cosine pair are tested as well as the lists, so a
    // damaged number stops the replay before an entity is turned.
    if (!g || !_ckReadRecord(knot,
                             [&](plat::CFile* f) {
                                 base = readPt(f);
                                 move = readPt(f);
                                 sin = readF64(f);
                                 cos = readF64(f);
                                 readTwoLists(f, others, popped);
                                 return true;
                             }) ||
        !zledit::finite(base) || !zledit::finite(move) || !zledit::unitTurn(sin, cos) ||
        !fits(others, g->ckGetEntCn()) || !fits(popped, g->ckGetEntCn()))
        return 0;
    _ckChxReg(0) = symbExtentOf(*g, others);
    const int np = int(popped.size()), no = int(others.size());
    // Both directions get the same base, turn and move; the group's undo routine has to reverse
    // them.
    if (undo) g->_ckRotateSymbUndo(np, popped.data(), no, others.data(), base, sin, cos, move);
    else g->_ckRotateSymbRedo(np, popped.data(), no, others.data(), base, sin, cos, move);
    _ckChxReg(1) = symbExtentOf(*g, others);
    _ckSetChxRegCn(2);
    if (undo) _ckNoRedoData(knot);
    return 1;
}

// ---------------------------------------------------------------- 30, 31: copies

template <>
int CKCmdCopyMovSymb::copy(CZlEntGrp& grp, const std::vector<int>& l) {
    // Only the forward step is given here. A vector that is not finite gives 0 before anything is
    // copied.
    if (!zledit::finite(m_p.move)) return 0;
    return grp._ckCopyMov_(int(l.size()), l.data(), m_p.move.x, m_p.move.y);
}

template <>
int CKCmdCopyRotSymb::copy(CZlEntGrp& grp, const std::vector<int>& l) {
    // The pair is tested before the group is called, so a record whose sine and cosine are no unit
    // turn adds no copies.
    if (!zledit::unitTurn(m_p.sin, m_p.cos)) return 0;
    return grp._ckCopyRot_(int(l.size()), l.data(), &m_p.base, m_p.sin, m_p.cos, &m_p.move);
}

// ---------------------------------------------------------------- 34: delete

template <>
int TCKCmdReplayed<34>::ckOnOpeBegin(void* data) {
    CZlEntGrp* g = thisEntGrp();
    auto* p = static_cast<CKCmdSymbDelParam*>(data);
    // At least one deleted entity is required, while the popped list may be null or empty.
    if (!g || !p || symbListCount(p->deleted) < 1) return 0;
    const int n = symbListCount(p->deleted);
    const int* del = symbListData(p->deleted);
    // Ascending order is needed because undo puts the entities back with a sorted insert and tests
    // the order again.
    if (!zledit::inRange(n, del, g->ckGetEntCn()) || !zledit::isAscending(n, del) ||
        !zledit::validList(*g, symbListCount(p->popped), symbListData(p->popped)))
        return 0;
    try {
        // The entities are written from the group by index, so this must run before the delete. A
        // failed entity write and a raised file exception both end in _ckFileError.
        writeTwoLists(m_pFile, p->deleted, p->popped);
        if (!g->ckWriteZilEnts(m_pFile, n, del, 1)) return _ckFileError();
    } catch (const plat::CException&) {
        return _ckFileError();
    }
    return 1;
}

// Undo reads every entity before it changes anything: a record that cannot be read back fails
// the replay with the drawing as it was.
template <>
int TCKCmdReplayed<34>::replay(CKCmdKnot& knot, bool undo) {
    CZlEntGrp* g = thisEntGrp();
    std::vector<int> del, popped;
    EntHolder read;
    // The count before the replay: for undo the deleted entities are still absent from it, for
    // redo they are present.
    const int count = g ? g->ckGetEntCn() : 0;
    if (!g || !_ckReadRecord(knot, [&](plat::CFile* f) {
            readTwoLists(f, del, popped);
            // Redo needs only the lists; the stored entities behind them are left unread.
            if (!undo) return true;
            const int n = int(del.size());
            // Indexes refer to the group with the deleted entities back. With 6 entities left and
            // 2 deleted, indexes below 8 are accepted. The test against INT32_MAX - count comes
            // first so that count + n cannot overflow.
            if (n < 1 || n > INT32_MAX - count || !zledit::inRange(del, count + n) ||
                !zledit::isAscending(n, del.data()))
                return false;
            for (int k = 0; k < n; ++k) read.add(readEnt(f, docOf(m_pBase), g));
            return true;
        }))
        return 0;
    const int n = int(del.size());
    const int np = int(popped.size());
    if (undo) {
        // The popped indexes also use the full numbering, hence count + n. Failing here leaves the
        // entities with the holder.
        if (!fits(popped, count + n) || int(read.ents().size()) != n) return 0;
        if (!g->_ckDoInsertSorted(n, del.data(), read.ents().data(), 1)) return 0;
        // Once the insert has succeeded the group has the entities, so the holder must let go of
        // them; on the failing paths above it still has them.
        read.release();
        // This has to follow the insert, because the popped indexes are valid only when the
        // deleted entities are back in place.
        if (np > 0) g->_ckPopInSymbMember(np, popped.data(), 0);
        g->_ckEndInsert(n, del.data(), &_ckChxReg(0));
        _ckSetChxRegCn(1);
        _ckNoRedoData(knot);
        return 1;
    }
    // Redo starts from the group as it was before the delete, so both lists are tested against the
    // plain count.
    if (n < 1 || !zledit::inRange(del, count) || !zledit::isAscending(n, del.data()) || !fits(popped, count))
        return 0;
    // The extent is collected in a local and copied to slot 0 only when the delete succeeds.
    CKDReg2D reg;
    reg.kPreReg();
    if (!g->ckDelSymb(n, del.data(), np, popped.data(), &reg)) return 0;
    _ckChxReg(0) = reg;
    _ckSetChxRegCn(1);
    return 1;
}

// ---------------------------------------------------------------- 35, 40: member marking, pack to end

namespace {

// The shared begin of 35 and 40: the list.
int writeListRecord(plat::CFile* f, CZlEntGrp* g, void* data) {
    // Returns 0 for a missing group, missing data or an empty or invalid list, before a byte is
    // written; the begin methods pass that on to _ckWriteRecord as false.
    auto* p = static_cast<CKCmdSymbListParam*>(data);
    if (!g || !p || symbListCount(p->list) < 1 || !zledit::validList(*g, symbListCount(p->list), symbListData(p->list))) return 0;
    writeList(f, symbListCount(p->list), symbListData(p->list));
    return 1;
}

} // namespace

template <>
int TCKCmdReplayed<35>::ckOnOpeBegin(void* data) {
    return _ckWriteRecord([&](plat::CFile* f) { return writeListRecord(f, thisEntGrp(), data) != 0; });
}

template <>
int TCKCmdReplayed<35>::replay(CKCmdKnot& knot, bool undo) {
    CZlEntGrp* g = thisEntGrp();
    std::vector<int> list;
    if (!g || !_ckReadListRecord(knot, *g, list)) return 0;
    if (undo) {
        g->_ckDynaSymbUndo(int(list.size()), list.data());
        _ckNoRedoData(knot);
    } else {
        g->_ckDynaSymb(int(list.size()), list.data());
        g->ckReBuildGrpCnAr(1);
    }
    // Marking members reports no changed extent.
    _ckSetChxRegCn(0);
    return 1;
}

template <>
int TCKCmdReplayed<40>::ckOnOpeBegin(void* data) {
    return _ckWriteRecord([&](plat::CFile* f) { return writeListRecord(f, thisEntGrp(), data) != 0; });
}

template <>
int TCKCmdReplayed<40>::replay(CKCmdKnot& knot, bool undo) {
    CZlEntGrp* g = thisEntGrp();
    std::vector<int> list;
    // The order is tested for both directions, since packing and its undo take the same ascending
    // list.
    if (!g || !_ckReadListRecord(knot, *g, list) || !zledit::isAscending(int(list.size()), list.data()))
        return 0;
    const int n = int(list.size());
    if (undo) {
        if (!g->ckPackToEndUndo(n, list.data())) return 0;
        _ckNoRedoData(knot);
    } else if (!g->ckPackToEnd(n, list.data())) {
        return 0;
    }
    _ckSetChxRegCn(0);
    return 1;
}

// ---------------------------------------------------------------- 36: mode

template <>
int TCKCmdReplayed<36>::ckOnOpeBegin(void* data) {
    auto* p = static_cast<CKCmdSymbModeParam*>(data);
    CZlEntGrp* g = thisEntGrp();
    // The index must lead to an entity now; its type is tested only at replay.
    if (!g || !p || !g->ckGetEntAt(p->index)) return 0;
    return _ckWriteRecord([&](plat::CFile* f) {
        writeI32(f, p->index);
        writeU8(f, p->modes[0]);
        writeU8(f, p->modes[1]);
        return true;
    });
}

template <>
int TCKCmdReplayed<36>::replay(CKCmdKnot& knot, bool undo) {
    CZlEntGrp* g = thisEntGrp();
    int32_t index = -1;
    BYTE modes[2] = {0, 0};
    if (!g || !_ckReadRecord(knot, [&](plat::CFile* f) {
            index = readI32(f);
            modes[0] = readU8(f);
            modes[1] = readU8(f);
            return true;
        }))
        return 0;
    CZlEnt* e = g->ckGetEntAt(index);
    // The mode is written only to an entity of type 27, so a record that leads to another type
    // fails without a change.
    if (!e || e->ckType() != 27) return 0;
    // Byte 0 is the old mode and byte 1 the new one, so one record serves both directions.
    e->m_bySymb = modes[undo ? 0 : 1];
    _ckSetChxRegCn(0);
    if (undo) _ckNoRedoData(knot);
    return 1;
}

// ---------------------------------------------------------------- 38, 39: pop-in, pop-off

namespace {

// The shared begin of 38 and 39: list, the two flags and every listed entity's state byte
// and pop-in bit as they are before the change.
int writePopRecord(plat::CFile* f, CZlEntGrp* g, void* data) {
    auto* p = static_cast<CKCmdSymbListParam*>(data);
    // Unlike the records 35 and 40, these need both flag pointers.
    if (!g || !p || !p->first || !p->rebuild) return 0;
    const int n = symbListCount(p->list);
    const int* l = symbListData(p->list);
    if (n < 1 || !zledit::validList(*g, n, l)) return 0;
    writeList(f, n, l);
    writeI32(f, *p->first);
    writeI32(f, *p->rebuild);
    // Two bytes per entity, in list order: for the list {4, 9}, bytes 0 and 1 belong to entity 4,
    // bytes 2 and 3 to entity 9. They are read from the live entities, so begin must run before
    // the change.
    std::vector<uint8_t> states;
    states.reserve(size_t(2 * n));
    for (int k = 0; k < n; ++k) {
        CZlEnt* e = g->ckGetEntAt(l[k]);
        states.push_back(e->m_bySymb);
        states.push_back((e->m_wFlag & _CZlEntAttr::POPIN) ? 1 : 0);
    }
    f->Write(states.data(), UINT(states.size()));
    return 1;
}

struct PopRecord {
    std::vector<int> list;
    int32_t first = 0;
    int32_t rebuild = 0;
    std::vector<uint8_t> states;
};

void readPopRecord(plat::CFile* f, PopRecord& r) {
    readList(f, r.list);
    r.first = readI32(f);
    r.rebuild = readI32(f);
    // The states have no count of their own; their number follows from the list, which must be
    // read first.
    r.states.resize(r.list.size() * 2);
    for (uint8_t& b : r.states) b = readU8(f);
}

// Every listed entity takes back its state byte and pop-in bit.
void restorePopStates(CZlEntGrp& g, const PopRecord& r) {
    for (size_t k = 0; k < r.list.size(); ++k) {
        CZlEnt* e = g.ckGetEntAt(r.list[k]);
        e->m_bySymb = r.states[2 * k];
        if (r.states[2 * k + 1]) e->m_wFlag |= _CZlEntAttr::POPIN;
        else e->m_wFlag &= WORD(~_CZlEntAttr::POPIN);
    }
}

} // namespace

int CKCmdPopSymb::ckOnOpeBegin(void* data) {
    return _ckWriteRecord([&](plat::CFile* f) { return writePopRecord(f, thisEntGrp(), data) != 0; });
}

// Undo restores what the record kept; redo pops in (38) or off (39) again. With the rebuild
// flag the counters are rebuilt and the listed extent reported.
int CKCmdPopSymb::replay(CKCmdKnot& knot, bool undo) {
    CZlEntGrp* g = thisEntGrp();
    PopRecord r;
    if (!g || !_ckReadRecord(knot,
                             [&](plat::CFile* f) {
                                 readPopRecord(f, r);
                                 return true;
                             }) ||
        !_ckValidList(*g, r.list))
        return 0;
    const int n = int(r.list.size());
    // Undo does not simply run the opposite operation: if one of two listed entities was already
    // popped in, popping both off would lose that. The saved bytes bring back each one's own
    // state.
    if (undo) restorePopStates(*g, r);
    else if (m_wType == kCmdPopInSymb) g->_ckPopInSymbMember(n, r.list.data(), 0);
    else g->_ckPopOffSymbMember(n, r.list.data(), r.first, 0);
    // The count is cleared first, so that an extent reported below stands.
    _ckSetChxRegCn(0);
    if (r.rebuild) {
        g->ckReBuildGrpCnAr(1);
        _ckReportReg(_ckExtentOf(*g, r.list));
    }
    if (undo) _ckNoRedoData(knot);
    return 1;
}

namespace {
// One class serves both codes, so the factory hands on the requested code; redo chooses its
// direction by it.
CKCmd* makePopSymb(CKCmdTree* tree, USHORT type) { return new CKCmdPopSymb(tree, type); }
} // namespace

namespace {
// These are namespace-scope objects, so their constructors run without a call from elsewhere in
// this code.
const CKCmdRegistrar registerSymbRecords[] = {
    {{CKCmdMoveSymb::kType}, &_ckMakeCmdOf<CKCmdMoveSymb>},
    {{CKCmdRotateSymb::kType}, &_ckMakeCmdOf<CKCmdRotateSymb>},
    {{CKCmdCopyMovSymb::kType}, &_ckMakeCmdOf<CKCmdCopyMovSymb>},
    {{CKCmdCopyRotSymb::kType}, &_ckMakeCmdOf<CKCmdCopyRotSymb>},
    {{CKCmdDelSymb::kType}, &_ckMakeCmdOf<CKCmdDelSymb>},
    {{CKCmdDynSymb::kType}, &_ckMakeCmdOf<CKCmdDynSymb>},
    {{CKCmdModeSymbX::kType}, &_ckMakeCmdOf<CKCmdModeSymbX>},
    {{kCmdPopInSymb, kCmdPopOffSymb}, &makePopSymb},
    {{CKCmdPackToEnd::kType}, &_ckMakeCmdOf<CKCmdPackToEnd>},
};
} // namespace
