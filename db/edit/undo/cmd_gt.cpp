/*
 * Records changes to tolerance and datum entities, and replays them. Codes 94 to 97 change one
 * part of many entities: PartCmdGt names the part, its map and the functions to use, and the
 * shared methods write the new part, map, list and old parts. Codes 98 and 99 change one entity
 * and store its index, new value and old value through oneBegin and oneReplay. Undo writes old
 * values straight to the entities; redo of a part goes through the group's action with its map,
 * while redo of a single value is applied to the entity.
 */
#include "db/edit/undo/cmd_gt.h"

#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/int_array.h"
#include "db/core/str_field.h"
#include "db/edit/ops/transform_util.h"
#include "db/edit/undo/cmd_io.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/special/datum.h"
#include "db/special/gt_attr.h"
#include "db/special/gt_ent.h"
#include "db/special/toler.h"

#include <QString>

namespace {

// Null for a null entity, a type outside the family or a failed cast, so callers need test only
// the result.
CZlGtEnt* gtOfCmdGt(CZlEnt* e) {
    return e && CZlGtEnt::s_ckIsGtType(e->ckType()) ? dynamic_cast<CZlGtEnt*>(e) : nullptr;
}

void readExactCmdGt(plat::CFile* f, BYTE* b, UINT n) {
    if (f->Read(b, n) != n) throw plat::CFileException(plat::CFileException::endOfFile);
}

// Takes 6 bytes: a 2-byte index, then the colour as i32.
void writeColorCmdGt(plat::CFile* f, const MCOLOR& c) {
    const WORD index = c.m_wIndex;
    f->Write(&index, 2);
    zlundo::writeI32(f, int32_t(c.m_dwRgb));
}
MCOLOR readColorCmdGt(plat::CFile* f) {
    MCOLOR c;
    BYTE b[2];
    readExactCmdGt(f, b, 2);
    // Low byte first: bytes 0x34, 0x12 give 0x1234, the order in which a little-endian machine
    // stores the WORD that writeColorCmdGt writes.
    c.m_wIndex = WORD(b[0] | (b[1] << 8));
    c.m_dwRgb = DWORD(zlundo::readI32(f));
    return c;
}

// The writePartCmdGt and readPartCmdGt overloads are picked by part type, and each pair must keep
// the same field order. This one takes 2 + 3 * 8 = 26 bytes.
void writePartCmdGt(plat::CFile* f, const _CMaGtL& p) {
    zlundo::writeU8(f, p.m_byTolKind);
    zlundo::writeU8(f, p.m_byDatumKind);
    zlundo::writeF64(f, p.m_dLink);
    zlundo::writeF64(f, p.m_dTolSize);
    zlundo::writeF64(f, p.m_dDatumSize);
}
void readPartCmdGt(plat::CFile* f, _CMaGtL& p) {
    p.m_byTolKind = zlundo::readU8(f);
    p.m_byDatumKind = zlundo::readU8(f);
    p.m_dLink = zlundo::readF64(f);
    p.m_dTolSize = zlundo::readF64(f);
    p.m_dDatumSize = zlundo::readF64(f);
}
// The frame part K shares this layout.
void writePartCmdGt(plat::CFile* f, const _CMaGtH& p) {
    // Colour 6, pen 1 and two f64 make 23 bytes.
    writeColorCmdGt(f, p.m_mcColor);
    zlundo::writeU8(f, p.m_byPen);
    zlundo::writeF64(f, p.m_dVal1);
    zlundo::writeF64(f, p.m_dVal2);
}
void readPartCmdGt(plat::CFile* f, _CMaGtH& p) {
    p.m_mcColor = readColorCmdGt(f);
    p.m_byPen = zlundo::readU8(f);
    p.m_dVal1 = zlundo::readF64(f);
    p.m_dVal2 = zlundo::readF64(f);
}
// The shortest part, 6 + 1 = 7 bytes.
void writePartCmdGt(plat::CFile* f, const _CMaGtC& p) {
    writeColorCmdGt(f, p.m_mcColor);
    zlundo::writeU8(f, p.m_byPen);
}
void readPartCmdGt(plat::CFile* f, _CMaGtC& p) {
    p.m_mcColor = readColorCmdGt(f);
    p.m_byPen = zlundo::readU8(f);
}

// Part, map, per-entity getter and setter and the group's action of each part code.
template <class P, class M, int (CZlGtEnt::*Get)(P*, M*), int (CZlGtEnt::*Chx)(const P&, const M*),
          int (CZlEntGrp::*Act)(int, const int*, const P&, const M&)>
struct PartOfCmdGt {
    using Part = P;
    using Map = M;
    // Member pointers fixed at compile time, which let the record methods call the right getter,
    // setter and action without a switch on the code.
    static constexpr auto get = Get;
    static constexpr auto chx = Chx;
    static constexpr auto act = Act;
};
// Left undefined for other codes, so using a part method with 98 or 99 fails to compile instead of
// picking a wrong part.
template <USHORT Code>
struct PartCmdGt;
template <>
struct PartCmdGt<94>
    : PartOfCmdGt<_CMaGtL, _CMmGtL, &CZlGtEnt::ckGetGtL, &CZlGtEnt::ckChxGtL, &CZlEntGrp::ckChxGtL> {};
template <>
struct PartCmdGt<95>
    : PartOfCmdGt<_CMaGtK, _CMmGtK, &CZlGtEnt::ckGetGtK, &CZlGtEnt::ckChxGtK, &CZlEntGrp::ckChxGtK> {};
template <>
struct PartCmdGt<96>
    : PartOfCmdGt<_CMaGtH, _CMmGtH, &CZlGtEnt::ckGetGtH, &CZlGtEnt::ckChxGtH, &CZlEntGrp::ckChxGtH> {};
template <>
struct PartCmdGt<97>
    : PartOfCmdGt<_CMaGtC, _CMmGtC, &CZlGtEnt::ckGetGtC, &CZlGtEnt::ckChxGtC, &CZlEntGrp::ckChxGtC> {};

// Every listed entity holds the part of code.
template <USHORT Code>
bool partListCmdGt(CZlEntGrp& g, int n, const int* list) {
    using T = PartCmdGt<Code>;
    // Also guards the empty case: an empty vector may hand over a null pointer, and n < 1 stops it
    // first.
    if (n < 1 || !list || !zledit::validList(g, n, list)) return false;
    for (int k = 0; k < n; ++k) {
        CZlGtEnt* e = gtOfCmdGt(g.ckGetEntAt(list[k]));
        typename T::Part p;
        // The getter is called just for its result, which tells whether the entity has this part;
        // the copy in p is dropped.
        if (!e || !(e->*T::get)(&p, nullptr)) return false;
    }
    return true;
}

template <USHORT Code>
void readHeadCmdGt(plat::CFile* f, typename PartCmdGt<Code>::Part& part, typename PartCmdGt<Code>::Map& map,
                   std::vector<int>& list) {
    // Reads what undo and redo both need, in the order ckOnOpeBegin wrote it. The old parts
    // follow, and only undo goes on to them.
    readPartCmdGt(f, part);
    readExactCmdGt(f, map.m_by, UINT(PartCmdGt<Code>::Map::SIZE));
    zlundo::readList(f, list);
}

CZlToler* frameAtCmdGt(CZlEntGrp& g, int i) {
    CZlEnt* e = g.ckGetEntAt(i);
    // 60 here, like 62 below, is an entity type and not the code of an undo record.
    return e && e->ckType() == 60 ? dynamic_cast<CZlToler*>(e) : nullptr;
}
CZlDatum* datumAtCmdGt(CZlEntGrp& g, int i) {
    CZlEnt* e = g.ckGetEntAt(i);
    auto* d = e && e->ckType() == 62 ? dynamic_cast<CZlDatum*>(e) : nullptr;
    // A datum without data counts as no datum, which lets LabelOneCmdGt use thisDatumD() without
    // testing it.
    return d && d->thisDatumD() ? d : nullptr;
}

void readFrameCmdGt(plat::CFile* f, _CTvTolerD& d) {
    // Passes the same 20 as FrameOneCmdGt::write, so that both sides agree on the form.
    if (!d._ckReadD(f, 20)) zlundo::fail(f);
}
QString readLabelCmdGt(plat::CFile* f) {
    QString s;
    if (!_ohReadStr(f, s)) zlundo::fail(f);
    return s;
}

CKDReg2D entRegCmdGt(CZlEnt* e) {
    // The region is prepared before the entity fills it, as is done for the region after the
    // change in oneReplay.
    CKDReg2D r;
    r.kPreReg();
    e->ckGetReg2D(&r);
    return r;
}

} // namespace

// ---- part records ----

template <USHORT Code>
int TCKCmdXGt<Code>::ckOnOpeBegin(void* data) {
    CZlEntGrp* g = thisEntGrp();
    // The part and map arrive as untyped pointers and are cast by Code alone, so the caller must
    // pass the types that belong to this code.
    auto* p = static_cast<GtPartParam*>(data);
    if (!g || !p || !p->part || !p->map || !p->list) return 0;
    using T = PartCmdGt<Code>;
    const int n = p->list->ckGetCn();
    const int* idx = p->list->ckGetData();
    if (!partListCmdGt<Code>(*g, n, idx)) return 0;
    return _ckWriteRecord([&](plat::CFile* f) {
        writePartCmdGt(f, *static_cast<const typename T::Part*>(p->part));
        f->Write(static_cast<const typename T::Map*>(p->map)->m_by, UINT(T::Map::SIZE));
        zlundo::writeList(f, n, idx);
        for (int k = 0; k < n; ++k) {
            // Read with a null map, so the whole old part is kept and not only the fields being
            // changed.
            typename T::Part old;
            (gtOfCmdGt(g->ckGetEntAt(idx[k]))->*T::get)(&old, nullptr);
            writePartCmdGt(f, old);
        }
        return true;
    });
}

template <USHORT Code>
int TCKCmdXGt<Code>::ckUndo(CKCmdKnot& knot) {
    using T = PartCmdGt<Code>;
    CZlEntGrp* g = thisEntGrp();
    if (!g) return 0;
    typename T::Part part;
    typename T::Map map;
    std::vector<int> list;
    std::vector<typename T::Part> old;
    const int ok = _ckReadRecord(knot, [&](plat::CFile* f) {
        readHeadCmdGt<Code>(f, part, map, list);
        // The list is tested before the old parts are read, since it decides how many there are
        // and whether undo can go ahead.
        if (!partListCmdGt<Code>(*g, int(list.size()), list.data())) return false;
        old.resize(list.size());
        for (auto& o : old)
            readPartCmdGt(f, o);
        return true;
    });
    // Everything is read before the first entity changes.
    if (!ok) return 0;
    // Must be measured before the loop, while the entities still have the extent that needs
    // repainting.
    const CKDReg2D reg = _ckExtentOf(*g, list);
    // Without a map every field of the part comes back.
    for (size_t k = 0; k < list.size(); ++k)
        (gtOfCmdGt(g->ckGetEntAt(list[k]))->*T::chx)(old[k], nullptr);
    // Finishes with the old region and the knot; the counters are rebuilt after that, once all
    // parts are back.
    _ckEndListed(*g, list, reg, &knot);
    g->ckReBuildGrpCnAr(1);
    return 1;
}

template <USHORT Code>
int TCKCmdXGt<Code>::ckRedo(CKCmdKnot& knot) {
    using T = PartCmdGt<Code>;
    CZlEntGrp* g = thisEntGrp();
    if (!g) return 0;
    typename T::Part part;
    typename T::Map map;
    std::vector<int> list;
    // An unreadable record or a list that no longer fits ends redo before any change.
    if (!_ckReadRecord(knot, [&](plat::CFile* f) {
            readHeadCmdGt<Code>(f, part, map, list);
            return partListCmdGt<Code>(*g, int(list.size()), list.data());
        }))
        return 0;
    CKDReg2D reg = _ckExtentOf(*g, list);
    // The map goes with the new part here, unlike undo, so the fields it leaves out keep each
    // entity's own values.
    if (!(g->*T::act)(int(list.size()), list.data(), part, map)) return 0;
    reg.kExpand(_ckCalRegOf(*g, list));
    g->ckReGetReg2D(nullptr, 0);
    _ckReportReg(reg);
    return 1;
}

// ---- frame data and datum labels ----

namespace {

// The frame data of a tolerance frame.
struct FrameOneCmdGt {
    using Ent = CZlToler;
    using Value = _CTvTolerD;
    // FrameOneCmdGt and LabelOneCmdGt offer the same five functions, which is all that oneBegin
    // and oneReplay know of them. at returns null for a wrong entity.
    static Ent* at(CZlEntGrp& g, int i) { return frameAtCmdGt(g, i); }
    // The frame entity itself serves as its frame data, so no copy is made.
    static const Value& own(Ent& e) { return e; }
    static void write(plat::CFile* f, const Value& v) { v._ckWriteD(f, 20); }
    static void read(plat::CFile* f, Value& v) { readFrameCmdGt(f, v); }
    static int apply(Ent& e, const Value& v) { return e.ckChxGtD(v); }
};

// The label of a datum.
struct LabelOneCmdGt {
    using Ent = CZlDatum;
    using Value = QString;
    static Ent* at(CZlEntGrp& g, int i) { return datumAtCmdGt(g, i); }
    static const Value& own(Ent& e) { return e.thisDatumD()->m_strLabel; }
    static void write(plat::CFile* f, const Value& v) { _ohWriteStr(f, v); }
    static void read(plat::CFile* f, Value& v) { v = readLabelCmdGt(f); }
    static int apply(Ent& e, const Value& v) {
        e.thisDatumD()->m_strLabel = v;
        // The label is set directly on the data, so the entity has to be told that what it holds
        // has changed.
        e.coInvalidate();
        return 1;
    }
};

} // namespace

template <USHORT Code>
template <class One>
int TCKCmdXGt<Code>::oneBegin(void* data) {
    // Stores index, new value and old value. The old value is read from the entity as it stands,
    // so this has to run before the change is applied.
    CZlEntGrp* g = thisEntGrp();
    auto* p = static_cast<GtOneParam*>(data);
    if (!g || !p || !p->index || !p->value) return 0;
    typename One::Ent* e = One::at(*g, *p->index);
    if (!e) return 0;
    return _ckWriteRecord([&](plat::CFile* f) {
        zlundo::writeI32(f, *p->index);
        One::write(f, *static_cast<const typename One::Value*>(p->value));
        One::write(f, One::own(*e));
        return true;
    });
}

// Undo gives the entity its old value, redo the new one; the repaint covers the entity before
// and after. Undo also rebuilds the counters.
template <USHORT Code>
template <class One>
int TCKCmdXGt<Code>::oneReplay(CKCmdKnot& knot, bool undo) {
    CZlEntGrp* g = thisEntGrp();
    if (!g) return 0;
    // Starts as -1 and is used only after the record has been read and at() has accepted the
    // index.
    int index = -1;
    typename One::Value fresh;
    typename One::Value old;
    if (!_ckReadRecord(knot, [&](plat::CFile* f) {
            index = zlundo::readI32(f);
            One::read(f, fresh);
            // The old value comes last, so redo can stop before it.
            if (undo) One::read(f, old);
            return One::at(*g, index) != nullptr;
        }))
        return 0;
    typename One::Ent* e = One::at(*g, index);
    // Taken before apply, so the region still includes the place the entity may leave.
    CKDReg2D reg = entRegCmdGt(e);
    if (!One::apply(*e, undo ? old : fresh)) return 0;
    CKDReg2D after;
    after.kPreReg();
    // Recalculates the entity's extent from its new value; the group's extent is renewed only
    // after that.
    e->ckCalReg2D(&after, g);
    reg.kExpand(after);
    g->ckReGetReg2D(nullptr, 0);
    if (undo) {
        g->ckReBuildGrpCnAr(1);
        _ckNoRedoData(knot);
    }
    _ckReportReg(reg);
    return 1;
}

// Codes 98 and 99 have no PartCmdGt, so the general bodies can't compile for them and each method
// is replaced. These definitions stand before the instantiations below, which would otherwise use
// the general bodies.
template <>
int TCKCmdXGt<98>::ckOnOpeBegin(void* data) {
    return oneBegin<FrameOneCmdGt>(data);
}
template <>
int TCKCmdXGt<98>::ckUndo(CKCmdKnot& knot) {
    return oneReplay<FrameOneCmdGt>(knot, true);
}
template <>
int TCKCmdXGt<98>::ckRedo(CKCmdKnot& knot) {
    return oneReplay<FrameOneCmdGt>(knot, false);
}
template <>
int TCKCmdXGt<99>::ckOnOpeBegin(void* data) {
    return oneBegin<LabelOneCmdGt>(data);
}
template <>
int TCKCmdXGt<99>::ckUndo(CKCmdKnot& knot) {
    return oneReplay<LabelOneCmdGt>(knot, true);
}
template <>
int TCKCmdXGt<99>::ckRedo(CKCmdKnot& knot) {
    return oneReplay<LabelOneCmdGt>(knot, false);
}

// Makes the methods available to other sources, which see only their declarations.
template class TCKCmdXGt<94>;
template class TCKCmdXGt<95>;
template class TCKCmdXGt<96>;
template class TCKCmdXGt<97>;
template class TCKCmdXGt<98>;
template class TCKCmdXGt<99>;

namespace {
// Built during static initialization, one per code, so that a stored code leads to the function
// making its command.
const CKCmdRegistrar registerGt94({94}, &_ckMakeCmdOf<CKCmdXGtL>);
const CKCmdRegistrar registerGt95({95}, &_ckMakeCmdOf<CKCmdXGtK>);
const CKCmdRegistrar registerGt96({96}, &_ckMakeCmdOf<CKCmdXGtH>);
const CKCmdRegistrar registerGt97({97}, &_ckMakeCmdOf<CKCmdXGtC>);
const CKCmdRegistrar registerGt98({98}, &_ckMakeCmdOf<CKCmdXGtD>);
const CKCmdRegistrar registerGt99({99}, &_ckMakeCmdOf<CKCmdXGtDtm>);
} // namespace
