/*
 * Records and replays a move of numbered knots or control points onto one point, with one template
 * serving both kinds. Recording copies the caller's parameters into a Move, takes the old point
 * from the first pair and writes the record only once the pairs have passed validation. Undo and
 * redo share replay, which reads the Move back, validates it against the group as it is now and
 * calls the group's change with the old or the new point. The write order in ckOnOpeBegin and the
 * read order in replay must stay the same.
 */
#include "db/edit/undo/cmd_knot.h"

#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/edit/ops/attr_chg.h"
#include "db/edit/ops/transform_util.h"
#include "db/edit/undo/cmd_io.h"
#include "db/edit/undo/cmd_tree.h"

#include <type_traits>
#include <vector>

namespace {

// One stored move: the pairs, the new and old point and (47) the mode.
struct Move {
    std::vector<int> list, numbers;
    tagDVT2D next{}, old{};
    int32_t mode = 0;
};

template <bool Ctrl>
bool pointOfCmdKnot(CZlEnt* e, int k, tagDVT2D& out) {
    return Ctrl ? zledit::ctrlOf(e, k, out) : zledit::knotOf(e, k, out);
}

// The pairs name entities of the group that have the numbered point; both points are finite.
template <bool Ctrl>
bool valid(CZlEntGrp& g, const Move& m) {
    if (m.list.empty() || m.list.size() != m.numbers.size() || !zledit::finite(m.next) || !zledit::finite(m.old) ||
        !zledit::validList(g, int(m.list.size()), m.list.data()))
        return false;
    tagDVT2D p;
    for (size_t k = 0; k < m.list.size(); ++k)
        if (!pointOfCmdKnot<Ctrl>(g.ckGetEntAt(m.list[k]), m.numbers[k], p)) return false;
    return true;
}

template <bool Ctrl>
using Param = std::conditional_t<Ctrl, CKCtrlVtMoveParam, CKKnotMoveParam>;

const int* numbersOf(const CKKnotMoveParam& p) { return p.knots; }
const int* numbersOf(const CKCtrlVtMoveParam& p) { return p.ctrls; }
DWORD modeOf(const CKKnotMoveParam&) { return 0; }
DWORD modeOf(const CKCtrlVtMoveParam& p) { return p.mode; }

// The move the step records; false for a bad list or a first pair without its point.
template <bool Ctrl>
bool moveOf(CZlEntGrp& g, const Param<Ctrl>& p, Move& m) {
    if (!p.n || *p.n < 1 || !p.list || !numbersOf(p) || !p.pt || !zledit::validList(g, *p.n, p.list)) return false;
    m.list.assign(p.list, p.list + *p.n);
    m.numbers.assign(numbersOf(p), numbersOf(p) + *p.n);
    m.next = *p.pt;
    m.mode = int32_t(modeOf(p));
    // The left side fills m.old from the first pair before valid tests that point, so the operands
    // cannot be swapped. The list was checked above, so list[0] names an entity of the group.
    return pointOfCmdKnot<Ctrl>(g.ckGetEntAt(m.list[0]), m.numbers[0], m.old) && valid<Ctrl>(g, m);
}

} // namespace

template <bool Ctrl>
int TCKCmdPointMove<Ctrl>::ckOnOpeBegin(void* data) {
    CZlEntGrp* g = thisEntGrp();
    Move m;
    if (!g || !data || !moveOf<Ctrl>(*g, *static_cast<Param<Ctrl>*>(data), m)) return 0;
    return _ckWriteRecord([&](plat::CFile* f) {
        zlundo::writeList(f, int(m.list.size()), m.list.data());
        // Written without a count: the reader takes the length from the index list. Two pairs give
        // 4 + 8 + 8 + 16 + 16 = 52 bytes for type 43, and 56 for 47 with its mode.
        zlundo::writeI32s(f, int(m.numbers.size()), m.numbers.data());
        zlundo::writePt(f, m.next);
        if (Ctrl) zlundo::writeI32(f, m.mode);
        zlundo::writePt(f, m.old);
        return true;
    });
}

// Moves every pair to the old point (undo) or the new one.
template <bool Ctrl>
int TCKCmdPointMove<Ctrl>::replay(CKCmdKnot& knot, bool undo) {
    CZlEntGrp* g = thisEntGrp();
    Move m;
    const int read = _ckReadRecord(knot, [&](plat::CFile* f) {
        zlundo::readList(f, m.list);
        zlundo::readI32s(f, int(m.list.size()), m.numbers);
        m.next = zlundo::readPt(f);
        if (Ctrl) m.mode = zlundo::readI32(f);
        m.old = zlundo::readPt(f);
        return true;
    });
    // Nothing has been changed up to here, so a short record or a pair that no longer has its
    // point leaves the group as it was.
    if (!read || !g || !valid<Ctrl>(*g, m)) return 0;
    const tagDVT2D& to = undo ? m.old : m.next;
    const int n = int(m.list.size());
    CKDReg2D reg = _ckExtentOf(*g, m.list);
    if (Ctrl)
        g->ckChxCtrlVt(n, m.list.data(), m.numbers.data(), &to, DWORD(m.mode));
    else
        g->ckChxKnotVt(n, m.list.data(), m.numbers.data(), &to);
    // The extents before and after the move are joined, so the region covers both where the
    // entities were and where they are now.
    reg.kExpand(_ckExtentOf(*g, m.list));
    _ckReportReg(reg);
    if (undo) _ckNoRedoData(knot);
    return 1;
}

template <bool Ctrl>
int TCKCmdPointMove<Ctrl>::ckUndo(CKCmdKnot& knot) {
    return replay(knot, true);
}

template <bool Ctrl>
int TCKCmdPointMove<Ctrl>::ckRedo(CKCmdKnot& knot) {
    return replay(knot, false);
}

// The member definitions live in this source, so both variants are instantiated here for code that
// includes just the header.
template class TCKCmdPointMove<false>;
template class TCKCmdPointMove<true>;

namespace {
const CKCmdRegistrar registerKnots[] = {
    {{CKKnotMove::kType}, &_ckMakeCmdOf<CKKnotMove>},
    {{CKCtrlVtMove::kType}, &_ckMakeCmdOf<CKCtrlVtMove>},
};
} // namespace
