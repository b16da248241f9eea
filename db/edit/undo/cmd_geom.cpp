/*
 * Records changes of geometry and simple values, and replays them. For most codes one set of
 * template methods does the work, and RecordTraits supplies what differs: the stored types, the
 * entity test, how old values are taken and put back, and which regions are reported. Beginning a
 * step writes the new values, the list and the old values in that order; undo reads all of it,
 * while redo stops after the list and calls the group's change action. Parameter order keeps three
 * parallel arrays instead and runs the same action in both directions. Lists are checked again on
 * each replay, before any entity is changed.
 */
#include "db/edit/undo/cmd_geom.h"

#include "db/core/arc.h"
#include "db/core/earc.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/hole.h"
#include "db/core/oval.h"
#include "db/core/point.h"
#include "db/edit/ops/attr_chg.h"
#include "db/edit/ops/transform_util.h"
#include "db/edit/undo/cmd_io.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/geom/reg2d.h"

#include <array>
#include <cmath>
#include <type_traits>
#include <vector>

namespace {

// Which change regions a replay reports: the extent before; before and after in one; or
// before (0) and after (1) apart.
enum class Regions { Before, Union, Apart };

// Fails on a short read, so the check bytes are either all read or not used.
void readBytesCmdGeom(plat::CFile* f, BYTE* b, UINT n) {
    if (f->Read(b, n) != n) zlundo::fail(f);
}

// New values of n doubles with n check bytes.
template <int N>
struct Checked {
    std::array<double, N> v{};
    std::array<BYTE, N> check{};

    // Values come first, then the check bytes; read must keep this order. Checked<5> takes 5 * 8 +
    // 5 = 45 bytes.
    void write(plat::CFile* f) const {
        for (double d : v) zlundo::writeF64(f, d);
        f->Write(check.data(), UINT(N));
    }
    void read(plat::CFile* f) {
        for (double& d : v) d = zlundo::readF64(f);
        readBytesCmdGeom(f, check.data(), UINT(N));
    }
};

template <class T>
struct One {
    // The type picks the stored form: a double goes out as f64, anything else as i32.
    T v{};
    void write(plat::CFile* f) const {
        if constexpr (std::is_same_v<T, double>)
            zlundo::writeF64(f, v);
        else
            zlundo::writeI32(f, v);
    }
    void read(plat::CFile* f) {
        if constexpr (std::is_same_v<T, double>)
            v = zlundo::readF64(f);
        else
            v = zlundo::readI32(f);
    }
};

// Old values: a fixed number of doubles.
template <int N>
struct Reals {
    std::array<double, N> v{};
    void write(plat::CFile* f) const {
        for (double d : v) zlundo::writeF64(f, d);
    }
    void read(plat::CFile* f) {
        for (double& d : v) d = zlundo::readF64(f);
    }
};

// The type code is compared before the static_cast, which checks nothing itself; another kind of
// entity gives null, and the kind tests rely on that.
CZlArc* arcOfCmdGeom(CZlEnt* e) { return e->ckType() == 4 ? static_cast<CZlArc*>(e) : nullptr; }
CZlHole* holeOfCmdGeom(CZlEnt* e) { return e->ckType() == 7 ? static_cast<CZlHole*>(e) : nullptr; }
CZlPoint* pointOfCmdGeom(CZlEnt* e) { return e->ckType() == 2 ? static_cast<CZlPoint*>(e) : nullptr; }

// What each record code stores and how it replays. kind: the entity has the value; oldOf and
// restore: the old values of one entity; apply: the change action with the new values.
template <USHORT Code>
struct RecordTraits;

template <>
struct RecordTraits<60> {
    using Param = CKParamArcR2AX;
    using New = Checked<5>;
    using Old = Reals<5>; // radius, start x, y, end x, y
    // The arc may move or change size either way, so one region covers its extent before and
    // after.
    static constexpr Regions kUndo = Regions::Union, kRedo = Regions::Union;
    static constexpr bool kRecalcUndo = true;
    static const CKIntAr* list(const Param& p) { return p.m_pList.get(); }
    static New fromParam(const Param& p) {
        New n;
        // Copies value and check byte in step, so index i means the same in both arrays.
        for (int i = 0; i < 5; ++i) n.v[size_t(i)] = p.m_dV[i], n.check[size_t(i)] = p.m_bySw[i];
        return n;
    }
    static bool kind(CZlEnt* e) { return arcOfCmdGeom(e) != nullptr; }
    // The old values are not the same five as the new ones: radius and both end points are enough
    // to restore the arc directly, without the opening angle or length.
    static Old oldOf(CZlEnt* e) {
        const CZlArc* a = arcOfCmdGeom(e);
        return {{a->r, a->vs().x, a->vs().y, a->ve().x, a->ve().y}};
    }
    // Rejects NaN, infinity and a negative radius; a radius of 0 passes.
    static bool valid(const Old& o) {
        for (double d : o.v)
            if (!std::isfinite(d)) return false;
        return o.v[0] >= 0.0;
    }
    // The new values are ignored, since radius and points return whatever was checked. The extent
    // is worked out last, from the restored geometry.
    static void restore(CZlEntGrp& g, CZlEnt* e, const Old& o, const New&) {
        CZlArc* a = arcOfCmdGeom(e);
        a->r = o.v[0];
        a->vs() = {o.v[1], o.v[2]};
        a->ve() = {o.v[3], o.v[4]};
        a->ckCalReg2D(nullptr, &g);
    }
    // The check bytes go along with the values, so redo changes only what the first run changed.
    static int apply(CZlEntGrp& g, const std::vector<int>& l, const New& n) {
        return g.ckChxArcR2A(int(l.size()), l.data(), n.v[0], n.v[1], n.v[2], n.v[3], n.v[4], n.check.data());
    }
};

template <>
struct RecordTraits<61> {
    using Param = CKParamOval2RAX;
    using New = Checked<3>;
    using Old = Reals<3>;
    static constexpr Regions kUndo = Regions::Union, kRedo = Regions::Union;
    static constexpr bool kRecalcUndo = true;
    static const CKIntAr* list(const Param& p) { return p.m_pList.get(); }
    static New fromParam(const Param& p) {
        New n;
        for (int i = 0; i < 3; ++i) n.v[size_t(i)] = p.m_dV[i], n.check[size_t(i)] = p.m_bySw[i];
        return n;
    }
    // Ovals (5) and elliptic arcs (6) share this record, so a list may mix them.
    static bool kind(CZlEnt* e) { return e->ckType() == 5 || e->ckType() == 6; }
    static Old oldOf(CZlEnt* e) {
        // The two classes are unrelated here, so the type code has to pick the cast; kind has
        // already ruled out other types.
        if (e->ckType() == 5) {
            const auto* o = static_cast<CZlOval*>(e);
            return {{o->a, o->b, o->angle}};
        }
        const auto* a = static_cast<CZlEarc*>(e);
        return {{a->a, a->b, a->angle}};
    }
    // Both radii must be above 0, unlike the arc and hole records, which accept 0. The angle need
    // only be finite.
    static bool valid(const Old& o) {
        return std::isfinite(o.v[0]) && std::isfinite(o.v[1]) && std::isfinite(o.v[2]) && o.v[0] > 0.0 &&
               o.v[1] > 0.0;
    }
    // Only the checked values return.
    static void restore(CZlEntGrp& g, CZlEnt* e, const Old& o, const New& n) {
        // With old values 10, 5, 0.5 and check bytes 1, 0, 1, the 10 and the 0.5 return and the
        // second radius stays as it is.
        zledit::setOval2RA(e, o.v.data(), n.check.data());
        e->ckCalReg2D(nullptr, &g);
    }
    static int apply(CZlEntGrp& g, const std::vector<int>& l, const New& n) {
        return g.ckChxOval2RA(int(l.size()), l.data(), n.v[0], n.v[1], n.v[2], n.check.data());
    }
};

template <>
struct RecordTraits<62> {
    using Param = CKParamHoleRAX;
    using New = Checked<3>;
    using Old = Reals<3>;
    static constexpr Regions kUndo = Regions::Union, kRedo = Regions::Union;
    static constexpr bool kRecalcUndo = true;
    static const CKIntAr* list(const Param& p) { return p.m_pList.get(); }
    // Borrows the oval's copy loop. This holds only while the hole's parameter type can be passed
    // as the oval's and both records use Checked<3>.
    static New fromParam(const Param& p) { return RecordTraits<61>::fromParam(p); }
    static bool kind(CZlEnt* e) { return holeOfCmdGeom(e) != nullptr; }
    static Old oldOf(CZlEnt* e) {
        const CZlHole* h = holeOfCmdGeom(e);
        return {{h->r, h->m_dAngle, h->m_dExtLen}};
    }
    // Only the radius has a lower bound; the angle and the extension may be negative.
    static bool valid(const Old& o) {
        return std::isfinite(o.v[0]) && std::isfinite(o.v[1]) && std::isfinite(o.v[2]) && o.v[0] >= 0.0;
    }
    // All three values return, whatever was checked.
    static void restore(CZlEntGrp& g, CZlEnt* e, const Old& o, const New&) {
        CZlHole* h = holeOfCmdGeom(e);
        h->r = o.v[0];
        h->m_dAngle = o.v[1];
        h->m_dExtLen = o.v[2];
        h->ckCalReg2D(nullptr, &g);
    }
    static int apply(CZlEntGrp& g, const std::vector<int>& l, const New& n) {
        return g.ckChxHoleRA(int(l.size()), l.data(), n.v[0], n.v[1], n.v[2], n.check.data());
    }
};

template <>
struct RecordTraits<57> {
    using Param = CKCmdValueParamF64;
    using New = One<double>;
    using Old = One<double>;
    // Undo merges both extents into one region, while redo reports them as two, so the space
    // between them is not included.
    static constexpr Regions kUndo = Regions::Union, kRedo = Regions::Apart;
    static constexpr bool kRecalcUndo = true;
    // A null value gives a null list, which ckOnOpeBegin turns away before fromParam follows the
    // pointer.
    static const CKIntAr* list(const Param& p) { return p.value ? p.list : nullptr; }
    static New fromParam(const Param& p) { return {*p.value}; }
    static bool kind(CZlEnt* e) { return zledit::imgScaleOf(e) != nullptr; }
    static Old oldOf(CZlEnt* e) { return {*zledit::imgScaleOf(e)}; }
    // A scale of 0 or less is refused on undo.
    static bool valid(const Old& o) { return std::isfinite(o.v) && o.v > 0.0; }
    static void restore(CZlEntGrp& g, CZlEnt* e, const Old& o, const New&) {
        *zledit::imgScaleOf(e) = o.v;
        e->ckCalReg2D(nullptr, &g);
    }
    static int apply(CZlEntGrp& g, const std::vector<int>& l, const New& n) {
        return g.ckChxImgScale(int(l.size()), l.data(), n.v);
    }
};

// One i32 per entity whose undo and redo report the extent before only.
struct OneI32 {
    using Param = CKCmdValueParamI32;
    using New = One<int32_t>;
    using Old = One<int32_t>;
    // Restoring these values doesn't recalculate any extent, so the extent before is enough and
    // the group's own extent is left alone.
    static constexpr Regions kUndo = Regions::Before, kRedo = Regions::Before;
    static constexpr bool kRecalcUndo = false;
    static const CKIntAr* list(const Param& p) { return p.value ? p.list : nullptr; }
    static New fromParam(const Param& p) { return {*p.value}; }
};

template <>
struct RecordTraits<55> : OneI32 {
    static bool kind(CZlEnt* e) { return pointOfCmdGeom(e) != nullptr; }
    static Old oldOf(CZlEnt* e) { return {pointOfCmdGeom(e)->byShape}; }
    // The stored i32 goes back into a byte, so the range is checked first; 256 would otherwise
    // turn into 0.
    static bool valid(const Old& o) { return o.v >= 0 && o.v <= 255; }
    static void restore(CZlEntGrp&, CZlEnt* e, const Old& o, const New&) {
        pointOfCmdGeom(e)->byShape = BYTE(o.v);
        e->coInvalidate();
    }
    static int apply(CZlEntGrp& g, const std::vector<int>& l, const New& n) {
        return g.ckChxPntShape(int(l.size()), l.data(), n.v);
    }
};

template <>
struct RecordTraits<56> : OneI32 {
    static bool kind(CZlEnt* e) { return zledit::zOrderOf(e) != nullptr; }
    static Old oldOf(CZlEnt* e) { return {*zledit::zOrderOf(e)}; }
    // Any i32 is accepted as a Z order, negative ones included.
    static bool valid(const Old&) { return true; }
    static void restore(CZlEntGrp&, CZlEnt* e, const Old& o, const New&) {
        *zledit::zOrderOf(e) = o.v;
        e->coInvalidate();
    }
    static int apply(CZlEntGrp& g, const std::vector<int>& l, const New& n) {
        return g.ckChxZOrder(int(l.size()), l.data(), n.v);
    }
};

template <USHORT Code>
bool allOfKind(CZlEntGrp& g, const std::vector<int>& list) {
    // The indexes must be proved valid before the loop fetches entities by them.
    if (list.empty() || !zledit::validList(g, int(list.size()), list.data())) return false;
    for (int i : list)
        if (!RecordTraits<Code>::kind(g.ckGetEntAt(i))) return false;
    return true;
}

} // namespace

template <USHORT Code>
int TCKCmdValueX<Code>::ckOnOpeBegin(void* data) {
    using S = RecordTraits<Code>;
    // Everything is checked before the record is opened, so a refused request writes nothing.
    // S::list also covers a null parameter, as the entity tests run only once a list exists.
    CZlEntGrp* g = thisEntGrp();
    auto* p = static_cast<typename S::Param*>(data);
    const CKIntAr* l = p ? S::list(*p) : nullptr;
    if (!g || !l || l->ckGetCn() < 1 || !l->ckGetData()) return 0;
    const std::vector<int> list(l->ckGetData(), l->ckGetData() + l->ckGetCn());
    if (!allOfKind<Code>(*g, list)) return 0;
    // Two arcs take 45 bytes of new values, 4 + 2 * 4 for the list and 2 * 40 of old values, 137
    // in all.
    return _ckWriteRecord([&](plat::CFile* f) {
        S::fromParam(*p).write(f);
        zlundo::writeList(f, int(list.size()), list.data());
        for (int i : list) S::oldOf(g->ckGetEntAt(i)).write(f);
        return true;
    });
}

// Reads and checks the whole record first and only then changes entities, so a failure leaves each
// of them as it was.
template <USHORT Code>
int TCKCmdValueX<Code>::ckUndo(CKCmdKnot& knot) {
    using S = RecordTraits<Code>;
    CZlEntGrp* g = thisEntGrp();
    typename S::New nv;
    std::vector<int> list;
    std::vector<typename S::Old> old;
    const int read = g ? _ckReadRecord(knot, [&](plat::CFile* f) {
        nv.read(f);
        zlundo::readList(f, list);
        // Checked before the old values are read, because their number comes from the list.
        if (!allOfKind<Code>(*g, list)) return false;
        old.resize(list.size());
        for (auto& o : old) o.read(f);
        return true;
    }) : 0;
    if (!read) return 0;
    // A separate pass over all values: testing inside the restore loop could stop halfway with
    // some entities already changed.
    for (const auto& o : old)
        if (!S::valid(o)) return 0;
    CKDReg2D reg = _ckExtentOf(*g, list);
    for (size_t k = 0; k < list.size(); ++k) S::restore(*g, g->ckGetEntAt(list[k]), old[k], nv);
    // Measured a second time after the restore, so the report covers where the entities were and
    // where they are now.
    if (S::kUndo != Regions::Before) reg.kExpand(_ckExtentOf(*g, list));
    // The group's extent depends on its entities' extents, so it is renewed once, after all of
    // them are restored.
    if (S::kRecalcUndo) g->ckReGetReg2D(nullptr, 0);
    _ckReportReg(reg);
    _ckNoRedoData(knot);
    return 1;
}

// Reads only the new values and the list; the old values behind them stay unread. The change
// action then does the work, as in the first run.
template <USHORT Code>
int TCKCmdValueX<Code>::ckRedo(CKCmdKnot& knot) {
    using S = RecordTraits<Code>;
    CZlEntGrp* g = thisEntGrp();
    typename S::New nv;
    std::vector<int> list;
    const int read = _ckReadRecord(knot, [&](plat::CFile* f) {
        nv.read(f);
        zlundo::readList(f, list);
        return true;
    });
    if (!read || !g || !allOfKind<Code>(*g, list)) return 0;
    const CKDReg2D before = _ckExtentOf(*g, list);
    // A refused action returns 0 before any region is reported.
    if (!S::apply(*g, list, nv)) return 0;
    const CKDReg2D after = _ckExtentOf(*g, list);
    // Must come before the branches below, which add to what it has set: Apart puts a second
    // region beside region 0, and Union grows region 0 in place.
    _ckReportReg(before);
    if (S::kRedo == Regions::Apart) {
        _ckChxReg(1) = after;
        _ckSetChxRegCn(2);
    } else if (S::kRedo == Regions::Union) {
        _ckChxReg(0).kExpand(after);
    }
    return 1;
}

// The method bodies are in this source only, so each code that other sources use has to be
// instantiated here.
template class TCKCmdValueX<55>;
template class TCKCmdValueX<56>;
template class TCKCmdValueX<57>;
template class TCKCmdValueX<60>;
template class TCKCmdValueX<61>;
template class TCKCmdValueX<62>;

// ---- parameter order (72) ----

namespace {

// Gives true only if the list is not empty, its indexes are valid and every entity has an order
// number to change.
bool orderList(CZlEntGrp& g, const std::vector<int>& list) {
    if (list.empty() || !zledit::validList(g, int(list.size()), list.data())) return false;
    for (int i : list)
        if (!zledit::paramOrderOf(g.ckGetEntAt(i))) return false;
    return true;
}

} // namespace

template <>
int TCKCmdReplayed<72>::ckOnOpeBegin(void* data) {
    CZlEntGrp* g = thisEntGrp();
    auto* p = static_cast<CKCmdPaOrderParam*>(data);
    // The pointer to the count is tested before the count is read, and a count below 1 is refused
    // before the vector is built from it.
    if (!g || !p || !p->n || *p->n < 1 || !p->list || !p->values || !p->old) return 0;
    if (!orderList(*g, std::vector<int>(p->list, p->list + *p->n))) return 0;
    return _ckWriteRecord([&](plat::CFile* f) {
        zlundo::writeI32(f, *p->n);
        // Three arrays of equal length, index k of each belonging to one entity. Two entities take
        // 4 + 3 * 2 * 4 = 28 bytes.
        for (const int* v : {p->list, p->values, p->old}) zlundo::writeI32s(f, *p->n, v);
        return true;
    });
}

// The old order numbers (undo) or the new ones; the new ones are passed over on undo.
template <>
int TCKCmdReplayed<72>::replay(CKCmdKnot& knot, bool undo) {
    CZlEntGrp* g = thisEntGrp();
    std::vector<int> list, newer, older;
    const int read = _ckReadRecord(knot, [&](plat::CFile* f) {
        // Each entity takes 12 bytes here: index, new order and old order at 4 bytes each.
        const int n = zlundo::readCount(f, 12);
        zlundo::readI32s(f, n, list);
        zlundo::readI32s(f, n, newer);
        zlundo::readI32s(f, n, older);
        return n > 0;
    });
    if (!read || !g || !orderList(*g, list)) return 0;
    CKDReg2D reg = _ckExtentOf(*g, list);
    // Undo and redo differ only in the array passed, so both go through the same action and its
    // checks.
    if (!g->ckChxParamOrder(int(list.size()), list.data(), undo ? older.data() : newer.data())) return 0;
    reg.kExpand(_ckExtentOf(*g, list));
    _ckReportReg(reg);
    if (undo) _ckNoRedoData(knot);
    return 1;
}


namespace {
// These objects are built during static initialization and tie each type code to the function that
// makes its command. A new record type needs a line here as well as its traits.
const CKCmdRegistrar registerGeom[] = {
    {{CKCmdPntShapeX::kType}, &_ckMakeCmdOf<CKCmdPntShapeX>},
    {{CKCmdZOrderX::kType}, &_ckMakeCmdOf<CKCmdZOrderX>},
    {{CKCmdImgScaleX::kType}, &_ckMakeCmdOf<CKCmdImgScaleX>},
    {{CKCmdArcR2AX::kType}, &_ckMakeCmdOf<CKCmdArcR2AX>},
    {{CKCmdOval2RAX::kType}, &_ckMakeCmdOf<CKCmdOval2RAX>},
    {{CKCmdHoleRAX::kType}, &_ckMakeCmdOf<CKCmdHoleRAX>},
    {{CKCmdPaOrderX::kType}, &_ckMakeCmdOf<CKCmdPaOrderX>},
};
} // namespace
