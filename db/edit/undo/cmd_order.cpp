/*
 * Records a move of entities to other indexes in the group and replays it in both directions. The
 * stored indexes are those from before the move, so they name the moved entities before a redo and
 * again after an undo. That decides when replay measures the extent it reports.
 */
#include "db/edit/undo/cmd_order.h"

#include "db/core/ent_grp.h"
#include "db/core/int_array.h"
#include "db/edit/ops/transform_util.h"
#include "db/edit/undo/cmd_io.h"
#include "db/edit/undo/cmd_tree.h"

#include <vector>

template <>
int TCKCmdReplayed<103>::ckOnOpeBegin(void* data) {
    CZlEntGrp* g = thisEntGrp();
    auto* p = static_cast<CKCmdOrderParam*>(data);
    if (!g || !p || !p->direction || !p->target || !p->list) return 0;
    const int n = p->list->ckGetCn();
    const int* idx = p->list->ckGetData();
    if (n < 1 || !idx || !zledit::validList(*g, n, idx)) return 0;
    // Three entities take 4 + 4 + 4 + 12 = 24 bytes; replay reads the fields in this same order.
    return _ckWriteRecord([&](plat::CFile* f) {
        zlundo::writeI32(f, *p->direction);
        zlundo::writeI32(f, *p->target);
        zlundo::writeList(f, n, idx);
        return true;
    });
}

// Undo puts the moved entities back at the recorded indexes, redo moves them again; both
// report the moved entities' extent.
template <>
int TCKCmdReplayed<103>::replay(CKCmdKnot& knot, bool undo) {
    CZlEntGrp* g = thisEntGrp();
    int32_t direction = 0;
    int32_t target = 0;
    std::vector<int> list;
    if (!g || !_ckReadRecord(knot,
                             [&](plat::CFile* f) {
                                 direction = zlundo::readI32(f);
                                 target = zlundo::readI32(f);
                                 zlundo::readList(f, list);
                                 return true;
                             }) ||
        !_ckValidList(*g, list))
        return 0;
    const int n = int(list.size());
    if (undo) {
        if (!g->ckChxOrderUndo(direction, target, n, list.data())) return 0;
        g->ckReBuildGrpCnAr(1);
        // Measured after the reorder, once the indexes name the moved entities again. If entity 2
        // had gone to index 5, index 2 named another entity until now.
        _ckReportReg(_ckExtentOf(*g, list));
        _ckNoRedoData(knot);
        return 1;
    }
    // Measured before the reorder, while the indexes still name the entities about to move.
    const CKDReg2D reg = _ckExtentOf(*g, list);
    if (!g->ckChxOrder(direction, target, n, list.data())) return 0;
    g->ckReBuildGrpCnAr(1);
    _ckReportReg(reg);
    return 1;
}

namespace {
const CKCmdRegistrar registerOrder({CKCmdOrderX::kType}, &_ckMakeCmdOf<CKCmdOrderX>);
} // namespace
