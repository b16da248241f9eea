/*
 * Records geometric edits and layer changes of a set of entities and replays them in either
 * direction. The shared base writes the parameters, the index list and, where wanted, an image of
 * each entity, and must read them back in that order. The apply specialisations turn the
 * parameters into one group call, forward or inverse, which withRegions wraps with extent
 * measurements. Undo applies the inverse and then lays the stored images over the result, while
 * redo skips the images and applies the change again. The layer record has its own layout and
 * replay, with former layers instead of images.
 */
#include "db/edit/undo/cmd_transform.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/int_array.h"
#include "db/edit/ops/transform_util.h"
#include "db/edit/undo/cmd_io.h"
#include "db/edit/undo/cmd_tree.h"
#include "db/geom/reg2d.h"

#include <algorithm>

namespace {

// Union of the cached extents of the listed entities (indexes inside the group).
CKDReg2D extentOf(CZlEntGrp& grp, const int* list, int n) {
    // The result of ckGetEntAt is used untested, so callers validate the list first. r is prepared
    // anew for each entity, and one that reports no extent adds nothing to the union.
    CKDReg2D out, r;
    out.kPreReg();
    for (int i = 0; i < n; ++i) {
        r.kPreReg();
        if (grp.ckGetEntAt(list[i])->coGetReg2D(&r, &grp)) out.kExpand(r);
    }
    return out;
}

} // namespace

// ---- the shared scheme ----

int CKCmdTransform::ckOnOpeBegin(void* data) {
    CZlEntGrp* grp = thisEntGrp();
    if (!data || !grp) return 0;
    const CKIntAr* list = listOf(data);
    std::vector<int> sel;
    int n = 0;
    const int* idx = nullptr;
    if (list) {
        n = list->ckGetCn();
        idx = list->ckGetData();
    } else {
        n = grp->ckGetSelCn();
        for (int i = 0; i < n; ++i)
            sel.push_back(int(grp->theSelCnAr().GetAt(i)));
        // idx points into sel from here on, which is why sel is declared outside this branch: it
        // has to live until the images are written.
        idx = sel.data();
    }
    if (n < 1 || !idx || !zledit::validList(*grp, n, idx)) return 0;
    try {
        writeParams(data);
        zlundo::writeList(m_pFile, n, idx);
        // The images must be taken now, while the entities still have their state from before the
        // change.
        if (storesImages()) writeImages(*grp, n, idx);
    } catch (const plat::CFileException&) {
        return _ckFileError();
    } catch (const plat::CMemoryException&) {
        return 0;
    }
    return 1;
}

void CKCmdTransform::writeImages(CZlEntGrp& grp, int n, const int* idx) {
    // Each image is made in memory first: a kind without its record raises the file exception
    // in the middle of it, and then only its 0 byte goes to the scratch file.
    plat::CMemFile image(4096);
    for (int i = 0; i < n; ++i) {
        // The buffer is reused, and its length decides how much is copied out. Without the reset,
        // an image of 300 bytes after one of 500 would drag 200 old bytes along.
        image.SetLength(0);
        image.Seek(0, plat::CFile::begin);
        uint8_t has = 1;
        try {
            zlundo::writeEntImage(&image, grp.ckGetEntAt(idx[i]));
        } catch (const plat::CFileException&) {
            has = 0;
        }
        // Written outside the inner try, so that a failure of the scratch file itself reaches
        // ckOnOpeBegin and is not taken for a kind without its record.
        zlundo::writeU8(m_pFile, has);
        if (has) m_pFile->Write(image.data(), UINT(image.GetLength()));
    }
}

// Everything is read and checked before the group is touched, so a file exception during reading
// returns with the entities unchanged.
int CKCmdTransform::replay(CKCmdKnot& knot, bool forward) {
    std::vector<int> list;
    CZlEntGrp* grp = thisEntGrp();
    // Images are read through this holder, and release() comes only after putImages has placed
    // them in the group; each earlier return leaves them with the holder.
    zlundo::EntHolder held;
    std::vector<CZlEnt*> images;
    try {
        _ckSeekRecord(knot);
        readParams();
        zlundo::readList(m_pFile, list);
        // A list that no longer fits the group cannot be replayed.
        if (!grp || list.empty() || !zledit::validList(*grp, int(list.size()), list.data())) return 0;
        if (!forward) {
            CZilDocBase* doc = zlundo::docOf(m_pBase);
            for (size_t k = 0; k < list.size(); ++k) {
                const uint8_t has = zlundo::readU8(m_pFile);
                // writeImages stores only 0 or 1, so another value means the reading is out of
                // step with the record.
                if (has > 1) zlundo::fail(m_pFile);
                images.push_back(has ? zlundo::readEntImage(m_pFile, doc, grp, held) : nullptr);
            }
        }
    } catch (const plat::CFileException&) {
        return _ckFileError();
    }
    // The inverse runs for the whole list first, because entities without an image depend on it;
    // the images then replace the rest.
    if (!apply(*grp, list, forward)) return 0;
    if (!forward) {
        putImages(*grp, list, images);
        held.release();
        _ckNoRedoData(knot);
    }
    return 1;
}

// images[k] belongs to list[k], with null for an entity without an image, so both vectors must
// have the same length.
void CKCmdTransform::putImages(CZlEntGrp& grp, const std::vector<int>& list, const std::vector<CZlEnt*>& images) {
    bool any = false;
    CKDReg2D reg;
    reg.kPreReg();
    for (size_t k = 0; k < list.size(); ++k) {
        CZlEnt* img = images[k];
        if (!img) continue;
        CZlEnt* now = grp.ckGetEntAt(list[k]);
        // The image carries the selection state of the time of recording. The state of the entity
        // being replaced is taken over instead, so that it agrees with the group's present
        // selection.
        if (now->ckIsSelected()) img->_ckSelOn();
        else img->_ckSelOff();
        grp.ckChxCZlEnt(list[k], img, 0);
        CKDReg2D r;
        r.kPreReg();
        if (img->coGetReg2D(&r, &grp)) reg.kExpand(r);
        any = true;
    }
    if (!any) return;
    // Same kinds in the same places: the counters and the selection (by index) hold.
    grp.ckReGetReg2D(nullptr, 0);
    // Adds to the last region apply reported: with m_regions 2 that is region 1, the extent after
    // the change; with 1 it is region 0.
    _ckChxReg(std::max(m_regions, 1) - 1).kExpand(reg);
}

int CKCmdTransform::ckUndo(CKCmdKnot& knot) { return replay(knot, false); }

int CKCmdTransform::ckRedo(CKCmdKnot& knot) { return replay(knot, true); }

int CKCmdTransform::withRegions(CZlEntGrp& grp, const std::vector<int>& list, int count,
                                const std::function<int()>& change) {
    const int n = int(list.size());
    // This extent must be taken before change() runs. If the change fails, the region count is not
    // set, although region 0 has been filled.
    _ckChxReg(0) = extentOf(grp, list.data(), n);
    if (!change()) return 0;
    if (count == 2) _ckChxReg(1) = extentOf(grp, list.data(), n);
    else _ckChxReg(0).kExpand(extentOf(grp, list.data(), n));
    _ckSetChxRegCn(count);
    m_regions = count;
    return 1;
}

// ---- the parameter blocks ----

template <>
int CKCmdMove::apply(CZlEntGrp& grp, const std::vector<int>& list, bool forward) {
    // A move of (3, -2) is undone as (-3, 2).
    const double s = forward ? 1.0 : -1.0;
    return withRegions(grp, list, 2, [&] {
        return grp.ckMove(int(list.size()), list.data(), s * m_p.move.x, s * m_p.move.y);
    });
}

template <>
int CKCmdRotate::apply(CZlEntGrp& grp, const std::vector<int>& list, bool forward) {
    const CKCmdRotateParam& p = m_p;
    if (!zledit::unitTurn(p.sin, p.cos)) return 0;
    return withRegions(grp, list, 1, [&] {
        if (forward) return grp.ckRotate(int(list.size()), list.data(), &p.base, p.sin, p.cos, &p.move);
        // Back about the moved base, then the move taken back: the inverse of a rotation
        // about the base followed by the move.
        const tagDVT2D at{p.base.x + p.move.x, p.base.y + p.move.y};
        // Example: base (0, 0), move (10, 0) and a quarter turn counterclockwise take (1, 0) to
        // (0, 1) and then to (10, 1). Turning back about (10, 0) gives (11, 0), and the move back
        // gives (1, 0).
        const tagDVT2D back{-p.move.x, -p.move.y};
        return grp.ckRotate(int(list.size()), list.data(), &at, -p.sin, p.cos, &back);
    });
}

template <>
int CKCmdMirror::apply(CZlEntGrp& grp, const std::vector<int>& list, bool forward) {
    // Undo mirrors about the axis taken from the second point to the first.
    const tagDVT2D& from = m_p.pts[forward ? 0 : 1];
    const tagDVT2D& to = m_p.pts[forward ? 1 : 0];
    return withRegions(grp, list, 2, [&] { return grp.ckMirror(int(list.size()), list.data(), &from, &to); });
}

template <>
int CKCmdScale::apply(CZlEntGrp& grp, const std::vector<int>& list, bool forward) {
    // Tested before the division below; a factor of 2.5 is undone with 0.4.
    if (!zledit::invertibleScale(m_p.factor)) return 0;
    const double f = forward ? m_p.factor : 1.0 / m_p.factor;
    return withRegions(grp, list, 1, [&] { return grp.ckScale(int(list.size()), list.data(), &m_p.base, f); });
}

// The header declares these instantiations extern, so the members are generated here. apply has no
// general body and comes from the specialisations above.
template class TCKCmdTransform<CKCmdMoveParam>;
template class TCKCmdTransform<CKCmdRotateParam>;
template class TCKCmdTransform<CKCmdMirrorParam>;
template class TCKCmdTransform<CKCmdScaleParam>;

// ---- layer change ----

int CKCmdMoveLayer::ckOnOpeBegin(void* data) {
    const auto* p = static_cast<CKCmdMoveLayerParam*>(data);
    CZlEntGrp* grp = thisEntGrp();
    if (!p || !p->list || !p->previous || !grp) return 0;
    const int n = p->list->ckGetCn();
    const int* idx = p->list->ckGetData();
    if (n < 1 || !idx || !zledit::validList(*grp, n, idx)) return 0;
    try {
        zlundo::writeI32(m_pFile, p->layer);
        zlundo::writeI32(m_pFile, p->relative);
        // One count serves both arrays, so previous must hold at least n entries.
        // LayerRecord::read depends on this order.
        zlundo::writeI32(m_pFile, n);
        zlundo::writeI32s(m_pFile, n, p->previous);
        zlundo::writeI32s(m_pFile, n, idx);
    } catch (const plat::CFileException&) {
        return _ckFileError();
    }
    return 1;
}

namespace {

// The layer record read back: layer, relative flag, previous layers and indexes.
struct LayerRecord {
    int32_t layer = 0;
    int32_t relative = 0;
    std::vector<int> previous;
    std::vector<int> list;

    void read(plat::CFile* f) {
        layer = zlundo::readI32(f);
        relative = zlundo::readI32(f);
        const int n = zlundo::readCount(f, 8);
        zlundo::readI32s(f, n, previous);
        zlundo::readI32s(f, n, list);
    }
};

} // namespace

int CKCmdMoveLayer::replay(CKCmdKnot& knot, bool forward) {
    LayerRecord rec;
    try {
        _ckSeekRecord(knot);
        rec.read(m_pFile);
    } catch (const plat::CFileException&) {
        return _ckFileError();
    }
    CZlEntGrp* grp = thisEntGrp();
    const int n = int(rec.list.size());
    if (!grp || n == 0 || !zledit::validList(*grp, n, rec.list.data())) return 0;
    // Forward repeats the recorded call, relative flag included. Undo needs the former layers one
    // by one: entities on layers 2 and 5 shifted by 3 to 5 and 8 go back to 2 and 5 as absolute
    // values, hence the relative argument of 0.
    if (forward) {
        grp->ckMoveLayer(n, rec.list.data(), rec.layer, rec.relative, 1);
    } else {
        // Each entity alone back on its own former layer.
        for (int i = 0; i < n; ++i)
            grp->ckMoveLayer(1, &rec.list[size_t(i)], rec.previous[size_t(i)], 0, 1);
        _ckNoRedoData(knot);
    }
    // A layer change moves no geometry: one region before and after.
    _ckChxReg(0) = extentOf(*grp, rec.list.data(), n);
    _ckSetChxRegCn(1);
    return 1;
}

int CKCmdMoveLayer::ckUndo(CKCmdKnot& knot) { return replay(knot, false); }

int CKCmdMoveLayer::ckRedo(CKCmdKnot& knot) { return replay(knot, true); }

namespace {

// These objects tie each type number to the factory for its command during static initialisation.
const CKCmdRegistrar registerMove({CKCmdMove::kType}, &_ckMakeCmdOf<CKCmdMove>);
const CKCmdRegistrar registerRotate({CKCmdRotate::kType}, &_ckMakeCmdOf<CKCmdRotate>);
const CKCmdRegistrar registerMirror({CKCmdMirror::kType}, &_ckMakeCmdOf<CKCmdMirror>);
const CKCmdRegistrar registerScale({CKCmdScale::kType}, &_ckMakeCmdOf<CKCmdScale>);
const CKCmdRegistrar registerMoveLayer({CKCmdMoveLayer::kType}, &_ckMakeCmdOf<CKCmdMoveLayer>);

} // namespace
