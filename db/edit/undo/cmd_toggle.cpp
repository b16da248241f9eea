/*
 * Records three kinds of change as an optional leading value plus an index list, and undoes them
 * by running the same group operation again with the inverse argument. The begin handlers write
 * the value and the list through _ckWriteRecord. Each replay reads them back in the same order,
 * checks the list against the group as it is now, measures the extent, runs the operation and
 * reports the regions it touched. A successful undo ends with _ckNoRedoData, because the record
 * itself is enough to redo the change.
 */
#include "db/edit/undo/cmd_toggle.h"

#include "db/core/ent_grp.h"
#include "db/core/int_array.h"
#include "db/edit/ops/transform_util.h"
#include "db/edit/undo/cmd_io.h"
#include "db/edit/undo/cmd_tree.h"

#include <vector>

namespace {

// The value in front of the list: none (58), the switch (100) or the factor (78).
struct NoValue {};
// The overload follows from the static type of the value, so begin and replay of one record must
// use the same type: an int32_t written but read as a double would shift the whole list behind it.
void writeValue(plat::CFile*, NoValue) {}
void writeValue(plat::CFile* f, int32_t v) { zlundo::writeI32(f, v); }
void writeValue(plat::CFile* f, double v) { zlundo::writeF64(f, v); }
void readValue(plat::CFile*, NoValue&) {}
void readValue(plat::CFile* f, int32_t& v) { v = zlundo::readI32(f); }
void readValue(plat::CFile* f, double& v) { v = zlundo::readF64(f); }

// The list is checked before the first write, so a rejected one puts neither value nor list into
// the file.
template <class V>
bool writeValueList(plat::CFile* f, CZlEntGrp* g, V value, int n, const int* list) {
    if (!g || n < 1 || !list || !zledit::validList(*g, n, list)) return false;
    writeValue(f, value);
    zlundo::writeList(f, n, list);
    return true;
}

// Nothing is compared with the group here; replay must pass the list to _ckValidList before using
// it as indexes.
template <class V>
bool readValueList(plat::CFile* f, V& value, std::vector<int>& list) {
    readValue(f, value);
    zlundo::readList(f, list);
    return true;
}

} // namespace

// ---- image inversion (58) ----

template <>
int TCKCmdReplayed<58>::ckOnOpeBegin(void* data) {
    auto* p = static_cast<CKCmdImgReverseParam*>(data);
    if (!p || !p->list) return 0;
    return _ckWriteRecord([&](plat::CFile* f) {
        return writeValueList(f, thisEntGrp(), NoValue{}, p->list->ckGetCn(), p->list->ckGetData());
    });
}

// Inverts the listed images once more: undo reports one region over before and after, redo
// the two apart.
template <>
int TCKCmdReplayed<58>::replay(CKCmdKnot& knot, bool undo) {
    CZlEntGrp* g = thisEntGrp();
    NoValue v;
    std::vector<int> list;
    if (!g || !_ckReadRecord(knot, [&](plat::CFile* f) { return readValueList(f, v, list); }) ||
        !_ckValidList(*g, list))
        return 0;
    // Has to be measured before the inversion, as the old extent cannot be had from the group
    // afterwards.
    const CKDReg2D before = _ckExtentOf(*g, list);
    if (!g->ckChxImgReverse(int(list.size()), list.data())) return 0;
    const CKDReg2D after = _ckExtentOf(*g, list);
    if (undo) {
        CKDReg2D reg = before;
        reg.kExpand(after);
        g->ckReGetReg2D(nullptr, 0);
        _ckReportReg(reg);
        _ckNoRedoData(knot);
        return 1;
    }
    _ckChxReg(0) = before;
    _ckChxReg(1) = after;
    _ckSetChxRegCn(2);
    return 1;
}

// ---- multi-line alignment (100) ----

template <>
int TCKCmdReplayed<100>::ckOnOpeBegin(void* data) {
    auto* p = static_cast<CKCmdXLTextMLAParam*>(data);
    // value and n are dereferenced below and must be tested here; a null p->list is left to
    // writeValueList.
    if (!p || !p->value || !p->n) return 0;
    return _ckWriteRecord(
        [&](plat::CFile* f) { return writeValueList(f, thisEntGrp(), *p->value, *p->n, p->list); });
}

// Sets the switch of the listed texts: the opposite of the recorded one on undo.
template <>
int TCKCmdReplayed<100>::replay(CKCmdKnot& knot, bool undo) {
    CZlEntGrp* g = thisEntGrp();
    int32_t value = 0;
    std::vector<int> list;
    if (!g || !_ckReadRecord(knot, [&](plat::CFile* f) { return readValueList(f, value, list); }) ||
        !_ckValidList(*g, list))
        return 0;
    CKDReg2D reg = _ckExtentOf(*g, list);
    // Undo maps a recorded 0 to 1 and a nonzero value to 0; redo passes the recorded value as it
    // is.
    if (!g->ckChxLTextMLA(int(list.size()), list.data(), undo ? (value == 0 ? 1 : 0) : value)) return 0;
    CKDReg2D whole;
    whole.kPreReg();
    g->ckReGetReg2D(undo ? nullptr : &whole, 0);
    reg.kExpand(undo ? _ckExtentOf(*g, list) : whole);
    _ckReportReg(reg);
    if (undo) _ckNoRedoData(knot);
    return 1;
}


// ---- annotation scale (78) ----

template <>
int TCKCmdReplayed<78>::ckOnOpeBegin(void* data) {
    CZlEntGrp* g = thisEntGrp();
    auto* p = static_cast<CKCmdMdfAntScaleParam*>(data);
    // Undo divides by the factor, so one without an inverse is refused before the change is made.
    if (!g || !p || !p->factor || !zledit::invertibleScale(*p->factor)) return 0;
    std::vector<int> list;
    if (p->list) {
        // A list without data, like an empty selection, leaves the vector empty, and
        // writeValueList then refuses the count of 0.
        if (p->list->ckGetData()) list.assign(p->list->ckGetData(), p->list->ckGetData() + p->list->ckGetCn());
    } else {
        for (int i = 0; i < g->ckGetSelCn(); ++i) list.push_back(int(g->theSelCnAr().GetAt(i)));
    }
    return _ckWriteRecord(
        [&](plat::CFile* f) { return writeValueList(f, g, *p->factor, int(list.size()), list.data()); });
}

// Scales the listed entities by the factor, or its inverse on undo.
template <>
int TCKCmdReplayed<78>::replay(CKCmdKnot& knot, bool undo) {
    CZlEntGrp* g = thisEntGrp();
    double f = 0.0;
    std::vector<int> list;
    if (!g || !_ckReadRecord(knot, [&](plat::CFile* file) { return readValueList(file, f, list); }) ||
        !_ckValidList(*g, list) || !zledit::invertibleScale(f))
        return 0;
    CKDReg2D reg = _ckExtentOf(*g, list);
    // A factor of 4 is undone with 0.25. The factor was read from the file, so it is tested again
    // above before this division.
    if (!g->coAnnScale(int(list.size()), list.data(), undo ? 1.0 / f : f, 1)) return 0;
    reg.kExpand(_ckExtentOf(*g, list));
    _ckReportReg(reg);
    if (undo) _ckNoRedoData(knot);
    return 1;
}


namespace {
// Each entry ties a type number to the factory for its command while static objects are being
// initialised.
const CKCmdRegistrar registerToggles[] = {
    {{CKCmdImgReverse::kType}, &_ckMakeCmdOf<CKCmdImgReverse>},
    {{CKCmdXLTextMLA::kType}, &_ckMakeCmdOf<CKCmdXLTextMLA>},
    {{CKCmdMdfAntScale::kType}, &_ckMakeCmdOf<CKCmdMdfAntScale>},
};
} // namespace
