/*
 * Records and replays a trim that moves one knot of each listed entity to a point of its own.
 * Recording resolves the list, looks up where each knot lies now and writes both point sets. Undo
 * and redo share one replay routine, which reads the record, checks it against the group as it
 * stands and applies one set or the other.
 */
#include "db/edit/undo/cmd_trim_cross.h"

#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/edit/ops/transform_util.h"
#include "db/edit/undo/cmd_io.h"
#include "db/edit/undo/cmd_tree.h"

namespace {
const CKCmdRegistrar kTrimCrossRegistered[] = {{{CKCmdTrimCross::kType}, &_ckMakeCmdOf<CKCmdTrimCross>}};
} // namespace

// A null list takes the first n selected entities and fails when fewer are selected; n of 0 gives
// an empty list and succeeds.
bool zlundo::trimCrossList(CZlEntGrp& g, int n, const int* list, std::vector<int>& out) {
    out.clear();
    if (n < 0) return false;
    if (list) {
        if (!zledit::validList(g, n, list)) return false;
        out.assign(list, list + n);
        return true;
    }
    if (n > g.ckGetSelCn()) return false;
    for (int i = 0; i < n; ++i)
        out.push_back(int(g.theSelCnAr().GetAt(i)));
    return true;
}

// Knot numbers run from 0 to the entity's count less one. On failure out may already hold the
// points of earlier entities.
bool zlundo::trimCrossKnots(CZlEntGrp& g, const std::vector<int>& list, const int* knots,
                            std::vector<tagDVT2D>* out) {
    if (out) out->clear();
    if (!list.empty() && !knots) return false;
    for (size_t k = 0; k < list.size(); ++k) {
        CZlEnt* e = g.ckGetEntAt(list[k]);
        int count = 0;
        const tagDVT2D* v = e ? e->ckGetKnotVt(&count) : nullptr;
        if (!v || knots[k] < 0 || knots[k] >= count) return false;
        if (out) out->push_back(v[knots[k]]);
    }
    return true;
}

template <>
int TCKCmdReplayed<80>::ckOnOpeBegin(void* data) {
    CZlEntGrp* g = thisEntGrp();
    const auto* p = static_cast<const CKCmdTrimCrossParam*>(data);
    std::vector<int> list;
    std::vector<tagDVT2D> old;
    // The old points are collected here because the step's change comes only after a successful
    // begin.
    if (!g || !p || !p->n || !zlundo::trimCrossList(*g, *p->n, p->list, list) ||
        !zlundo::trimCrossKnots(*g, list, p->knots, &old) || (!list.empty() && !p->pts))
        return 0;
    const int n = int(list.size());
    return _ckWriteRecord([&](plat::CFile* f) {
        zlundo::writeList(f, n, list.data());
        zlundo::writeI32s(f, n, p->knots);
        for (int i = 0; i < n; ++i)
            zlundo::writePt(f, p->pts[i]);
        for (const tagDVT2D& pt : old)
            zlundo::writePt(f, pt);
        return true;
    });
}

template <>
int TCKCmdReplayed<80>::replay(CKCmdKnot& knot, bool undo) {
    CZlEntGrp* g = thisEntGrp();
    std::vector<int> list, knots;
    std::vector<tagDVT2D> next, old;
    const int read = _ckReadRecord(knot, [&](plat::CFile* f) {
        // Each entity takes 40 bytes: index 4, knot number 4 and two points of 16, so three
        // entities make a record of 124 with the count.
        const int n = zlundo::readCount(f, 40);
        zlundo::readI32s(f, n, list);
        zlundo::readI32s(f, n, knots);
        for (int i = 0; i < n; ++i)
            next.push_back(zlundo::readPt(f));
        for (int i = 0; i < n; ++i)
            old.push_back(zlundo::readPt(f));
        return true;
    });
    // Checked before the first knot moves, so a record that no longer fits changes nothing.
    if (!read || !g || !zledit::validList(*g, int(list.size()), list.data()) ||
        !zlundo::trimCrossKnots(*g, list, knots.data(), nullptr))
        return 0;
    CKDReg2D reg = _ckExtentOf(*g, list);
    const std::vector<tagDVT2D>& to = undo ? old : next;
    g->ckCmdTromCrossVt(int(list.size()), list.data(), knots.data(), to.data(), 0, 0);
    // The region joins the extents before and after the move, so both places get repainted.
    reg.kExpand(_ckExtentOf(*g, list));
    _ckReportReg(reg);
    // Redo needs nothing saved at undo, as the new points are in the record.
    if (undo) _ckNoRedoData(knot);
    return 1;
}
