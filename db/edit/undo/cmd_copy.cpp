/*
 * Keeps the records by which copies and combined move, scale and turn edits are undone and redone.
 * For the plain copies ckOnOpeBegin stores the parameters, the entity count and the index list;
 * ckUndo deletes the group's tail from that count on, and ckRedo hands the list to the copy
 * specialization of its type. The combined transforms supply only apply, forward or inverse, while
 * their copies delete as many last entities as the list holds and append them again through
 * copyAgain. Deleting by position relies on the newest step being undone first.
 */
#include "db/edit/undo/cmd_copy.h"

#include "db/core/ent_grp.h"
#include "db/core/int_array.h"
#include "db/edit/ops/transform_util.h"
#include "db/edit/undo/cmd_io.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/geom/mvar.h"
#include "db/geom/point_transform.h"
#include "db/geom/reg2d.h"

#include <cmath>

namespace {

// The data block's list, or the group's selection in selection order (into holder).
const int* listOrSelection(CZlEntGrp& grp, const CKIntAr* list, std::vector<int>& holder, int& n) {
    // A given list is returned as a pointer into the caller's array; only a selection fills
    // holder, so holder must outlive the returned pointer.
    if (list) {
        n = list->ckGetCn();
        return list->ckGetData();
    }
    n = grp.ckGetSelCn();
    holder.clear();
    for (int i = 0; i < n; ++i)
        holder.push_back(int(grp.theSelCnAr().GetAt(i)));
    return holder.data();
}

// Region 0 = the extent of the entities from first to the end of the group, count 1; count 0
// when there are none.
void reportFrom(CZlEntGrp& grp, int first, CKDReg2D& reg, int& count) {
    count = 0;
    // An empty tail leaves reg untouched. The range below is inclusive: with first 10 and 13
    // entities it covers 10 to 12.
    if (grp.ckGetEntCn() <= first) return;
    grp.ckGetReg2D(first, grp.ckGetEntCn() - 1, &reg);
    count = 1;
}

} // namespace

// ---- copy records 11 to 18 ----

int CKCmdCopy::ckOnOpeBegin(void* data) {
    CZlEntGrp* grp = thisEntGrp();
    if (!data || !grp) return 0;
    std::vector<int> sel;
    int n = 0;
    const int* idx = listOrSelection(*grp, listOf(data), sel, n);
    // Checked before the first write, so a refused list leaves no partial record behind.
    if (n < 1 || !idx || !zledit::validList(*grp, n, idx)) return 0;
    try {
        writeParams(data);
        // Taken before the copies exist, the count is the index the first copy will get: with 10
        // entities, three copies land at 10 to 12 and 10 is stored.
        zlundo::writeI32(m_pFile, grp->ckGetEntCn());
        zlundo::writeList(m_pFile, n, idx);
    } catch (const plat::CFileException&) {
        return _ckFileError();
    }
    return 1;
}

bool CKCmdCopy::readRecord(CKCmdKnot& knot, int& first, std::vector<int>& list) {
    // The reads follow the order of the writes in ckOnOpeBegin. On a file error first and list may
    // be half filled, so callers give up on false.
    try {
        _ckSeekRecord(knot);
        readParams();
        first = zlundo::readI32(m_pFile);
        zlundo::readList(m_pFile, list);
    } catch (const plat::CFileException&) {
        _ckFileError();
        return false;
    }
    return true;
}

int CKCmdCopy::ckUndo(CKCmdKnot& knot) {
    int first = 0;
    std::vector<int> list;
    if (!readRecord(knot, first, list)) return 0;
    CZlEntGrp* grp = thisEntGrp();
    // Later steps are undone first, so the copies are the entities from first on.
    if (!grp || first < 0 || first > grp->ckGetEntCn()) return 0;
    CKDReg2D reg;
    reg.kPreReg();
    // With 13 entities now and first 10, the last three go. If first equals the count, nothing is
    // left to delete and the undo still succeeds.
    grp->ckDec(grp->ckGetEntCn() - first, &reg);
    _ckChxReg(0) = reg;
    _ckSetChxRegCn(1);
    // Redo works from the stored parameters and list alone, so undo leaves nothing extra for it.
    _ckNoRedoData(knot);
    return 1;
}

int CKCmdCopy::ckRedo(CKCmdKnot& knot) {
    int first = 0;
    std::vector<int> list;
    if (!readRecord(knot, first, list)) return 0;
    CZlEntGrp* grp = thisEntGrp();
    // The copies must start at the recorded index again. If the group had another count, a later
    // undo would delete from the wrong place.
    if (!grp || first != grp->ckGetEntCn() || list.empty() ||
        !zledit::validList(*grp, int(list.size()), list.data()))
        return 0;
    if (!copy(*grp, list)) return 0;
    int count = 0;
    reportFrom(*grp, first, _ckChxReg(0), count);
    _ckSetChxRegCn(count);
    return 1;
}

template <> int CKCmdCopyMov::copy(CZlEntGrp& grp, const std::vector<int>& l) {
    return grp.ckCopyMov(int(l.size()), l.data(), m_p.move.x, m_p.move.y);
}

template <> int CKCmdCopyRot::copy(CZlEntGrp& grp, const std::vector<int>& l) {
    // A stored sine and cosine that unitTurn rejects end the redo before a copy is made.
    if (!zledit::unitTurn(m_p.sin, m_p.cos)) return 0;
    return grp.ckCopyRot(int(l.size()), l.data(), &m_p.base, m_p.sin, m_p.cos, &m_p.move);
}

template <> int CKCmdCopyMirror::copy(CZlEntGrp& grp, const std::vector<int>& l) {
    return grp.ckCopyMirror(int(l.size()), l.data(), &m_p.pts[0], &m_p.pts[1]);
}

template <> int CKCmdCopyMovArray::copy(CZlEntGrp& grp, const std::vector<int>& l) {
    return grp.ckCopyMovArray(int(l.size()), l.data(), m_p.number, m_p.step.x, m_p.step.y, 0);
}

template <> int CKCmdCopyRotArray::copy(CZlEntGrp& grp, const std::vector<int>& l) {
    return grp.ckCopyRotArray(int(l.size()), l.data(), m_p.number, &m_p.base, m_p.step);
}

template <> int CKCmdCopyArrayRect::copy(CZlEntGrp& grp, const std::vector<int>& l) {
    return grp.ckCopyArrayRect(int(l.size()), l.data(), m_p.columns, m_p.rows, m_p.step.x, m_p.step.y);
}

template <> int CKCmdCopyScale::copy(CZlEntGrp& grp, const std::vector<int>& l) {
    return grp.ckCopyScale(int(l.size()), l.data(), &m_p.base, m_p.factor);
}

template <> int CKCmdCopyLayer::copy(CZlEntGrp& grp, const std::vector<int>& l) {
    return grp.ckCopyLayer(int(l.size()), l.data(), m_p.layer, m_p.relative, 1);
}

// The class template only declares copy, so each type instantiated here needs its specialization
// above; a new parameter type without one would not link.
template class TCKCmdCopy<CKCmdCopyMovParam>;
template class TCKCmdCopy<CKCmdCopyRotParam>;
template class TCKCmdCopy<CKCmdCopyMirrorParam>;
template class TCKCmdCopy<CKCmdCopyMovArrayParam>;
template class TCKCmdCopy<CKCmdCopyRotArrayParam>;
template class TCKCmdCopy<CKCmdCopyArrayRectParam>;
template class TCKCmdCopy<CKCmdCopyScaleParam>;
template class TCKCmdCopy<CKCmdCopyLayerParam>;

// ---- move and magnify (9) ----

template <> int CKCmdMoveMagnify::apply(CZlEntGrp& grp, const std::vector<int>& list, bool forward) {
    // Undo divides by the factor, so an unusable one is refused in both directions, before an
    // entity changes.
    if (!zledit::invertibleScale(m_p.factor)) return 0;
    const int n = int(list.size());
    const tagDVT2D v = m_p.move;
    return withRegions(grp, list, 1, [&] {
        // The order matters. With move (3, 0), base (0, 0) and factor 2, the point (1, 0) goes to
        // (4, 0) and then (8, 0); undo halves it to (4, 0) and moves it back to (1, 0).
        if (forward)
            return grp.ckMove(n, list.data(), v.x, v.y) && grp.ckScale(n, list.data(), &m_p.base, m_p.factor)
                       ? 1
                       : 0;
        // The inverse of a move followed by a scale, in reverse order.
        return grp.ckScale(n, list.data(), &m_p.base, 1.0 / m_p.factor) &&
                       grp.ckMove(n, list.data(), -v.x, -v.y)
                   ? 1
                   : 0;
    });
}

// ---- combined transform (10) ----

template <> int CKCmdMoveTrans::apply(CZlEntGrp& grp, const std::vector<int>& list, bool forward) {
    const CKCmdMoveTransParam& p = m_p;
    // The checks run before the sine and cosine are derived and before the entities are touched.
    if (!zledit::finite(p.base) || !zledit::finite(p.move) || !zledit::invertibleScale(p.factor) ||
        !zledit::finite(p.angle))
        return 0;
    double sin, cos;
    zledit::turnOf(p.angle, sin, cos);
    CKIntAr idx;
    idx.kCopy(int(list.size()), list.data());
    return withRegions(grp, list, 1, [&] {
        if (forward)
            return grp._ckTransSRMMi(&idx, &p.base, p.factor, sin, cos, p.move.x, p.move.y, p.mirrorY,
                                     p.mirrorX);
        // Only what the forward transform applied is taken back: parts it found void
        // (below the length tolerance) stay out of the inverse too.
        const int kind = _kGetTransType(p.factor, sin, cos, p.move.x, p.move.y, _CKMVar::sm_dLenTolr);
        // In kind, bit 1 stands for the move, bit 2 for the scale and bit 4 for the turn. The base
        // travelled with the move, so the inverse works about the shifted point.
        const tagDVT2D v = (kind & 1) ? p.move : tagDVT2D{0.0, 0.0};
        const tagDVT2D at{p.base.x + v.x, p.base.y + v.y};
        // The turn is taken back in a call of its own, before the mirrors. The combined call
        // mirrors first, and with a single mirror a turn after it would go the wrong way.
        if ((kind & 4) && !grp.ckRotate(int(list.size()), list.data(), &at, -sin, cos)) return 0;
        // With base (10, 0), move (5, 0) and factor 2, the point (11, 0) went to (17, 0). Scaling
        // by 0.5 about (15, 0) gives (16, 0), and the move back gives (11, 0).
        return grp._ckTransSRMMi(&idx, &at, (kind & 2) ? 1.0 / p.factor : 1.0, 0.0, 1.0, -v.x, -v.y,
                                 p.mirrorY, p.mirrorX);
    });
}

template class TCKCmdTransform<CKCmdMagnifyParam>;
template class TCKCmdTransform<CKCmdMoveTransParam>;

// ---- their copies (19, 20) ----

template <class Move, USHORT Type>
bool TCKCmdCopyOf<Move, Type>::readRecord(CKCmdKnot& knot, std::vector<int>& list) {
    try {
        this->_ckSeekRecord(knot);
        this->readParams();
        zlundo::readList(this->m_pFile, list);
    } catch (const plat::CFileException&) {
        this->_ckFileError();
        return false;
    }
    return true;
}

template <class Move, USHORT Type> int TCKCmdCopyOf<Move, Type>::ckUndo(CKCmdKnot& knot) {
    std::vector<int> list;
    if (!readRecord(knot, list)) return 0;
    CZlEntGrp* grp = this->thisEntGrp();
    const int n = int(list.size());
    // This record holds no start index, so the count of the list decides how many last entities
    // go; a group with fewer is refused.
    if (!grp || n < 1 || n > grp->ckGetEntCn()) return 0;
    grp->ckDec(n, &this->_ckChxReg(0));
    this->_ckSetChxRegCn(1);
    this->_ckNoRedoData(knot);
    return 1;
}

template <class Move, USHORT Type> int TCKCmdCopyOf<Move, Type>::ckRedo(CKCmdKnot& knot) {
    std::vector<int> list;
    if (!readRecord(knot, list)) return 0;
    CZlEntGrp* grp = this->thisEntGrp();
    const int n = int(list.size());
    if (!grp || n < 1 || !zledit::validList(*grp, n, list.data())) return 0;
    // Read before copying, so that the growth of the group can be compared with the list
    // afterwards.
    const int first = grp->ckGetEntCn();
    copyAgain(*grp, list);
    // Every listed entity must have given its copy, else the undo would remove others.
    if (grp->ckGetEntCn() != first + n) {
        // Takes back what a partial copy appended, so a failed redo leaves the entity count as it
        // was.
        grp->ckDec(grp->ckGetEntCn() - first, nullptr);
        return 0;
    }
    int count = 0;
    reportFrom(*grp, first, this->_ckChxReg(0), count);
    this->_ckSetChxRegCn(count);
    return 1;
}

template <> void CKCmdCopyMagnify::copyAgain(CZlEntGrp& grp, const std::vector<int>& list) {
    // The copies are found by position, from the old count to the new end, and only they are
    // scaled; the originals keep their size.
    const int first = grp.ckGetEntCn();
    grp.ckCopyMov(int(list.size()), list.data(), m_p.move.x, m_p.move.y);
    std::vector<int> copies;
    for (int i = first; i < grp.ckGetEntCn(); ++i)
        copies.push_back(i);
    grp.ckScale(int(copies.size()), copies.data(), &m_p.base, m_p.factor);
}

template <> void CKCmdCopyTrans::copyAgain(CZlEntGrp& grp, const std::vector<int>& list) {
    const CKCmdMoveTransParam& p = m_p;
    grp.ckCopyTrans(int(list.size()), list.data(), &p.base, &p.move, p.factor, p.angle, p.mirrorY, p.mirrorX);
}

template class TCKCmdCopyOf<CKCmdMoveMagnify, 19>;
template class TCKCmdCopyOf<CKCmdMoveTrans, 20>;

namespace {

// Built during static initialization, each row ties a record type to the function that makes its
// command. A type added above needs its row here.
const CKCmdRegistrar registerCopies[] = {
    {{CKCmdCopyMov::kType}, &_ckMakeCmdOf<CKCmdCopyMov>},
    {{CKCmdCopyRot::kType}, &_ckMakeCmdOf<CKCmdCopyRot>},
    {{CKCmdCopyMirror::kType}, &_ckMakeCmdOf<CKCmdCopyMirror>},
    {{CKCmdCopyMovArray::kType}, &_ckMakeCmdOf<CKCmdCopyMovArray>},
    {{CKCmdCopyRotArray::kType}, &_ckMakeCmdOf<CKCmdCopyRotArray>},
    {{CKCmdCopyArrayRect::kType}, &_ckMakeCmdOf<CKCmdCopyArrayRect>},
    {{CKCmdCopyScale::kType}, &_ckMakeCmdOf<CKCmdCopyScale>},
    {{CKCmdCopyLayer::kType}, &_ckMakeCmdOf<CKCmdCopyLayer>},
    {{CKCmdMoveMagnify::kType}, &_ckMakeCmdOf<CKCmdMoveMagnify>},
    {{CKCmdMoveTrans::kType}, &_ckMakeCmdOf<CKCmdMoveTrans>},
    {{CKCmdCopyMagnify::kType}, &_ckMakeCmdOf<CKCmdCopyMagnify>},
    {{CKCmdCopyTrans::kType}, &_ckMakeCmdOf<CKCmdCopyTrans>},
};

} // namespace
