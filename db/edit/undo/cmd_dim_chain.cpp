/*
 * Records, undoes and repeats three dimension edits: a shift of stack levels, an alignment of
 * ordinate dimensions and a change of span. For each, ckOnOpeBegin writes the request, and for the
 * two edits that work on a list also the values the dimensions hold at that moment, so it has to
 * run before the edit. Undo and redo first read the record through and check its indexes against
 * the group, and only then touch entities. Stack levels are undone by the inverse shift, while the
 * other two write the old values back; redo calls the group's own edit again.
 */
#include "db/edit/undo/cmd_dim_chain.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/int_array.h"
#include "db/edit/ops/dim_chain.h"
#include "db/edit/ops/transform_util.h"
#include "db/edit/undo/cmd_io.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/text/dim.h"
#include "db/text/dimo.h"

#include <vector>

namespace {

// Guards the dimAt results that the span record uses without a null check, so it has to pass
// before them. The count test comes first, which keeps an empty or null list away from validList.
bool dimList(CZlEntGrp& g, int n, const int* list) {
    if (n < 1 || !list || !zledit::validList(g, n, list)) return false;
    for (int k = 0; k < n; ++k)
        if (!zledit::dimAt(&g, list[k])) return false;
    return true;
}

// Null unless both the type number and the class agree. Callers that use the result directly rely
// on dimoList having passed for the same list.
CZlDimo* dimoAt(CZlEntGrp& g, int i) {
    CZlEnt* e = g.ckGetEntAt(i);
    return e && e->ckType() == 14 ? dynamic_cast<CZlDimo*>(e) : nullptr;
}

bool dimoList(CZlEntGrp& g, const std::vector<int>& list) {
    if (list.size() < 2 || !zledit::validList(g, int(list.size()), list.data())) return false;
    for (int i : list)
        if (!dimoAt(g, i)) return false;
    return true;
}

} // namespace

// ---------------------------------------------------------------- 68 stack levels

template <>
int TCKCmdReplayed<68>::ckOnOpeBegin(void* data) {
    auto* p = static_cast<CKCmdDecDimLayParam*>(data);
    if (!p) return 0;
    return _ckWriteRecord([&](plat::CFile* f) {
        zlundo::writeI32(f, p->first);
        zlundo::writeI32(f, p->last);
        zlundo::writeI32(f, p->layers);
        zlundo::writeF64(f, p->step);
        // A null dir still takes up two f64, so the record has the same layout with or without a
        // direction.
        zlundo::writePt(f, p->dir ? *p->dir : tagDVT2D{0.0, 0.0});
        return true;
    });
}

template <>
int TCKCmdReplayed<68>::replay(CKCmdKnot& knot, bool undo) {
    CZlEntGrp* g = thisEntGrp();
    if (!g) return 0;
    int first = 0, last = 0, layers = 0;
    double step = 0.0;
    tagDVT2D dir{0.0, 0.0};
    const int ok = _ckReadRecord(knot, [&](plat::CFile* f) {
        first = zlundo::readI32(f);
        last = zlundo::readI32(f);
        layers = zlundo::readI32(f);
        step = zlundo::readF64(f);
        dir = zlundo::readPt(f);
        // The range is inclusive, so last must be below the entity count: with 6 entities, 3 to 5
        // passes and 3 to 6 is refused. The check is repeated at each replay because ckOnOpeBegin
        // stores the range untested.
        return first >= 0 && first <= last && last < g->ckGetEntCn();
    });
    if (!ok) return 0;
    // A direction of (0, 0) is no direction.
    const bool withDir = dir.x != 0.0 || dir.y != 0.0;
    // The region starts with the extents before the shift and is expanded below by what the shift
    // returns, so both the old and the new places are reported.
    CKDReg2D reg;
    reg.kPreReg();
    g->ckGetReg2D(first, last, &reg);
    CKDReg2D scratch;
    // Undo runs the same operation with the sign turned: a record of 2 layers is replayed as -2
    // with the same step, range and direction. No old positions are stored.
    g->ckDecDimLay(undo ? -layers : layers, step, first, last, &scratch, withDir ? &dir : nullptr);
    reg.kExpand(scratch);
    _ckReportReg(reg);
    if (undo) _ckNoRedoData(knot);
    return 1;
}

// ---------------------------------------------------------------- 69 ordinate alignment

int CKCmdAlignDimo::ckOnOpeBegin(void* data) {
    CZlEntGrp* g = thisEntGrp();
    auto* p = static_cast<CKCmdAlignDimoParam*>(data);
    if (!g || !p || !p->ref || !p->list) return 0;
    const int n = p->list->ckGetCn();
    const int* idx = p->list->ckGetData();
    if (n < 2 || !idx) return 0;
    const std::vector<int> list(idx, idx + n);
    if (!dimoList(*g, list)) return 0;
    return _ckWriteRecord([&](plat::CFile* f) {
        zlundo::writeI32(f, *p->ref);
        zlundo::writeList(f, n, idx);
        // The old values follow in list order, three f64 for each dimension; ckUndo depends on
        // exactly this order.
        for (int i : list) {
            const _CZlDimo& r = dimoAt(*g, i)->m_dimo;
            zlundo::writeF64(f, r.shiftLength);
            zlundo::writeF64(f, r.shiftHeight);
            zlundo::writeF64(f, r.overshoot);
        }
        return true;
    });
}

int CKCmdAlignDimo::ckUndo(CKCmdKnot& knot) {
    CZlEntGrp* g = thisEntGrp();
    if (!g) return 0;
    std::vector<int> list;
    std::vector<double> old;
    const int ok = _ckReadRecord(knot, [&](plat::CFile* f) {
        // The reference index is read only to move past it; putting old values back does not need
        // it.
        zlundo::readI32(f);
        zlundo::readList(f, list);
        if (!dimoList(*g, list)) return false;
        // The list is checked before this, since its length decides how many values are read: 2
        // dimensions give 6. They are gathered first and applied after the read has succeeded, so
        // a failed read leaves the dimensions unchanged.
        for (size_t k = 0; k < list.size() * 3; ++k)
            old.push_back(zlundo::readF64(f));
        return true;
    });
    if (!ok) return 0;
    CKDReg2D reg = _ckExtentOf(*g, list);
    for (size_t k = 0; k < list.size(); ++k) {
        _CZlDimo& r = dimoAt(*g, list[k])->m_dimo;
        // Dimension k owns old[3k] to old[3k + 2]; for k = 1 the shifts are old[3] and old[4], and
        // overshoot is old[5].
        r.ckChxDimoShifts(old[3 * k], old[3 * k + 1]);
        r.overshoot = old[3 * k + 2];
    }
    // Called once for the whole list, after the last dimension has its old shifts back.
    g->_ckPostChxDimoArrayShifts(int(list.size()), list.data());
    reg.kExpand(_ckExtentOf(*g, list));
    _ckReportReg(reg);
    _ckNoRedoData(knot);
    return 1;
}

int CKCmdAlignDimo::ckRedo(CKCmdKnot& knot) {
    CZlEntGrp* g = thisEntGrp();
    if (!g) return 0;
    int ref = -1;
    std::vector<int> list;
    const int ok = _ckReadRecord(knot, [&](plat::CFile* f) {
        ref = zlundo::readI32(f);
        zlundo::readList(f, list);
        // The stored old values that follow are left unread, as the alignment is worked out anew.
        return dimoList(*g, list);
    });
    if (!ok) return 0;
    CKDReg2D reg = _ckExtentOf(*g, list);
    g->ckAlignDimo(ref, int(list.size()), list.data());
    reg.kExpand(_ckExtentOf(*g, list));
    _ckReportReg(reg);
    return 1;
}

// ---------------------------------------------------------------- 102 span of joined dimensions

int CKCmdDimSpanEx::ckOnOpeBegin(void* data) {
    CZlEntGrp* g = thisEntGrp();
    auto* p = static_cast<CKCmdDimSpanExParam*>(data);
    if (!g || !p || !p->spans || !dimList(*g, p->n, p->list)) return 0;
    return _ckWriteRecord([&](plat::CFile* f) {
        zlundo::writeList(f, p->n, p->list);
        // The new spans of the whole list come first, then the old ones, so that redo can stop
        // reading after the first block.
        for (int k = 0; k < p->n; ++k)
            zlundo::writeF64(f, p->spans[k]);
        for (int k = 0; k < p->n; ++k)
            zlundo::writeF64(f, zledit::dimAt(g, p->list[k])->ckGetDimSpan());
        return true;
    });
}

namespace {

// Shared by undo and redo. With a null old the second block stays unread; otherwise old ends up
// parallel to list, as spans does.
bool readSpanRecord(plat::CFile* f, CZlEntGrp& g, std::vector<int>& list, std::vector<double>& spans,
                    std::vector<double>* old) {
    zlundo::readList(f, list);
    if (!dimList(g, int(list.size()), list.data())) return false;
    for (size_t k = 0; k < list.size(); ++k)
        spans.push_back(zlundo::readF64(f));
    for (size_t k = 0; old && k < list.size(); ++k)
        old->push_back(zlundo::readF64(f));
    return true;
}

} // namespace

int CKCmdDimSpanEx::ckUndo(CKCmdKnot& knot) {
    CZlEntGrp* g = thisEntGrp();
    if (!g) return 0;
    std::vector<int> list;
    std::vector<double> spans, old;
    if (!_ckReadRecord(knot, [&](plat::CFile* f) { return readSpanRecord(f, *g, list, spans, &old); })) return 0;
    CKDReg2D reg = _ckExtentOf(*g, list);
    CZlDim* first = zledit::dimAt(g, list[0]);
    // The first dimension's attributes serve as the carrier for the whole list: only m_dSpacing
    // changes from turn to turn, and the same map goes with them. With list {4, 7} and old spans
    // {10, 12.5}, dimension 4 gets 10 and dimension 7 gets 12.5.
    CZlDimExAttr attr;
    first->ckGetCZlDimExAttr(thisBase(), &attr);
    _CZlDimExMap map;
    first->ckGetCZlDimExMap(&map, 1);
    map.m_by[1] = BYTE(map.m_by[1] | 1);
    for (size_t k = 0; k < list.size(); ++k) {
        attr.m_dSpacing = old[k];
        CZlDim* d = zledit::dimAt(g, list[k]);
        d->ckChxCZlDimExAttr(g, &attr, &map);
        // The line goes back with the span, as the change moved it.
        d->ckUpdateEnt(nullptr, g);
    }
    // The chains are recomputed only after the loop, when the listed dimensions have their old
    // spans back.
    CKDReg2D scratch;
    scratch.kPreReg();
    zledit::updateDimChains(g, int(list.size()), list.data(), &scratch);
    return _ckEndListed(*g, list, reg, &knot);
}

int CKCmdDimSpanEx::ckRedo(CKCmdKnot& knot) {
    CZlEntGrp* g = thisEntGrp();
    if (!g) return 0;
    std::vector<int> list;
    std::vector<double> spans;
    if (!_ckReadRecord(knot, [&](plat::CFile* f) { return readSpanRecord(f, *g, list, spans, nullptr); })) return 0;
    CKDReg2D reg = _ckExtentOf(*g, list);
    if (!g->_ckChxDimSpanEx(int(list.size()), list.data(), spans.data(), 1)) return 0;
    reg.kExpand(_ckExtentOf(*g, list));
    _ckReportReg(reg);
    return 1;
}

namespace {
// The default case stands for the span record. A further type added to this list needs its own
// case, or it would be built as CKCmdDimSpanEx.
const CKCmdRegistrar registerDimChain({CKCmdDecDimLay::kType, CKCmdAlignDimo::kType, CKCmdDimSpanEx::kType},
                                      [](CKCmdTree* tree, USHORT type) -> CKCmd* {
                                          switch (type) {
                                          case CKCmdDecDimLay::kType: return new CKCmdDecDimLay(tree);
                                          case CKCmdAlignDimo::kType: return new CKCmdAlignDimo(tree);
                                          default: return new CKCmdDimSpanEx(tree);
                                          }
                                      });
} // namespace
