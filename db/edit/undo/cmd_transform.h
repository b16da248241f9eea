#pragma once
// Undo records of the geometric edits of a set of entities: move (4), rotate (5), mirror (6),
// scale (7) and layer change (8) store their parameters and the index list, and 4 to 7 each
// listed entity as it was; undo puts those back (the inverse for a kind without its record),
// redo applies the change again; no redo data. The copy records are in db/edit/undo/cmd_copy.h.
//
// Layouts in the scratch file (pt: two f64; L: i32 n, then n i32 indexes; I: per listed
// entity u8 1 and the entity (zlundo::writeEntImage), or u8 0):
//   4  pt move; L; I
//   5  pt base; pt move ((0, 0) for none); f64 sin; f64 cos; L; I
//   6  pt first axis point; pt second axis point; L; I
//   7  pt base; f64 factor; L; I
//   8  i32 layer or offset; i32 relative; i32 n; n i32 previous layers; n i32 indexes
// A record given no list takes the group's selection (in selection order).

#include "db/edit/undo/cmd.h"
#include "db/edit/undo/cmd_io.h"
#include "db/geom/dvt2d.h"

#include <cstdint>
#include <functional>
#include <vector>

class CKIntAr;

// Parameters handed by the edits to ckOnCmdBegin (list null: the selection). fields visits
// the values the record stores before its list, in stored order.
struct CKCmdMoveParam {
    static constexpr USHORT kType = 4;
    tagDVT2D move;
    const CKIntAr* list;
    template <class F>
    void fields(F f) {
        f(move);
    }
};
struct CKCmdRotateParam {
    static constexpr USHORT kType = 5;
    tagDVT2D base;
    tagDVT2D move; // (0, 0) when the rotation has none
    double sin;
    double cos;
    const CKIntAr* list;
    template <class F>
    void fields(F f) {
        f(base);
        f(move);
        f(sin);
        f(cos);
    }
};
struct CKCmdMirrorParam {
    static constexpr USHORT kType = 6;
    tagDVT2D pts[2]; // first and second axis point
    const CKIntAr* list;
    template <class F>
    void fields(F f) {
        f(pts[0]);
        f(pts[1]);
    }
};
struct CKCmdScaleParam {
    static constexpr USHORT kType = 7;
    tagDVT2D base;
    double factor;
    const CKIntAr* list;
    template <class F>
    void fields(F f) {
        f(base);
        f(factor);
    }
};
// The layer record needs the list (never the selection) and the layers before the change,
// one per list entry.
struct CKCmdMoveLayerParam {
    int32_t layer;
    int32_t relative;
    const int32_t* previous;
    const CKIntAr* list;
};
// The combined transform (type 10): mirrors about the horizontal (mirrorY) and vertical
// (mirrorX) line through base, scale and rotation (radians) about it, then the move.
struct CKCmdMoveTransParam {
    static constexpr USHORT kType = 10;
    tagDVT2D base;
    tagDVT2D move;
    double factor;
    double angle;
    int32_t mirrorY;
    int32_t mirrorX;
    const CKIntAr* list;
    template <class F>
    void fields(F f) {
        f(base);
        f(move);
        f(factor);
        f(angle);
        f(mirrorY);
        f(mirrorX);
    }
};

// What the transform records share: the parameters, then the index list.
class CKCmdTransform : public CKCmd {
public:
    using CKCmd::CKCmd;

    int ckOnOpeBegin(void* data) override;
    int ckUndo(CKCmdKnot& knot) override;
    int ckRedo(CKCmdKnot& knot) override;

protected:
    // The data block's list (null: the selection).
    virtual const CKIntAr* listOf(void* data) = 0;
    // Writes the parameters of the data block.
    virtual void writeParams(void* data) = 0;
    // Reads the parameters back.
    virtual void readParams() = 0;
    // Applies the change (forward) or its inverse to the listed entities and reports the
    // changed regions; 0 when the list does not fit the group.
    virtual int apply(CZlEntGrp& grp, const std::vector<int>& list, bool forward) = 0;
    // Whether the record keeps the entities as they were (the copies do not need them).
    virtual bool storesImages() const { return true; }

    // Reports the regions around change: region 0 the extent of the list before; with count
    // 2 region 1 the extent after, with count 1 that merged into region 0. 0 when change
    // failed.
    int withRegions(CZlEntGrp& grp, const std::vector<int>& list, int count, const std::function<int()>& change);

private:
    int replay(CKCmdKnot& knot, bool forward);
    // After the list, each listed entity as it was before the change: u8 1 and its image
    // (zlundo::writeEntImage), or u8 0 for a kind without its record.
    void writeImages(CZlEntGrp& grp, int n, const int* idx);
    // Undo puts the images back in place of the entities the inverse made, so that the
    // drawing is exactly what it was; entities without an image keep the inverse.
    void putImages(CZlEntGrp& grp, const std::vector<int>& list, const std::vector<CZlEnt*>& images);

    int m_regions = 0; // the change regions the last apply reported
};

// The record of one parameter block P.
template <class P>
class TCKCmdTransform : public CKCmdTransform {
public:
    static constexpr USHORT kType = P::kType;
    using CKCmdTransform::CKCmdTransform;
    USHORT ckType() override { return kType; }

protected:
    const CKIntAr* listOf(void* data) override { return static_cast<P*>(data)->list; }
    void writeParams(void* data) override;
    void readParams() override;
    int apply(CZlEntGrp& grp, const std::vector<int>& list, bool forward) override;

    P m_p{}; // the parameters read back
};

template <class P>
void TCKCmdTransform<P>::writeParams(void* data) {
    zlundo::writeFields(m_pFile, *static_cast<P*>(data));
}

template <class P>
void TCKCmdTransform<P>::readParams() {
    zlundo::readFields(m_pFile, m_p);
}

using CKCmdMove = TCKCmdTransform<CKCmdMoveParam>;
using CKCmdRotate = TCKCmdTransform<CKCmdRotateParam>;
using CKCmdMirror = TCKCmdTransform<CKCmdMirrorParam>;
using CKCmdScale = TCKCmdTransform<CKCmdScaleParam>;
template <>
int CKCmdMove::apply(CZlEntGrp& grp, const std::vector<int>& list, bool forward);
template <>
int CKCmdRotate::apply(CZlEntGrp& grp, const std::vector<int>& list, bool forward);
template <>
int CKCmdMirror::apply(CZlEntGrp& grp, const std::vector<int>& list, bool forward);
template <>
int CKCmdScale::apply(CZlEntGrp& grp, const std::vector<int>& list, bool forward);
extern template class TCKCmdTransform<CKCmdMoveParam>;
extern template class TCKCmdTransform<CKCmdRotateParam>;
extern template class TCKCmdTransform<CKCmdMirrorParam>;
extern template class TCKCmdTransform<CKCmdScaleParam>;

class CKCmdMoveLayer : public CKCmd {
public:
    static constexpr USHORT kType = 8;
    using CKCmd::CKCmd;
    USHORT ckType() override { return kType; }
    int ckOnOpeBegin(void* data) override;
    int ckUndo(CKCmdKnot& knot) override;
    int ckRedo(CKCmdKnot& knot) override;

private:
    int replay(CKCmdKnot& knot, bool forward);
};
