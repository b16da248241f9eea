#pragma once
// Undo records of the copies and the combined transforms.
//
// Copy records (11 to 18) store their parameters, the index at which the copies start (the
// group's entity count when recorded) and the index list; undo deletes everything from that
// index to the end of the group, redo copies again. Layouts (pt: two f64; L: i32 n, then n
// i32 indexes; f: i32 first copy index):
//   11 pt move; f; L                       15 i32 number; pt base; f64 step (radians); f; L
//   12 pt base; pt move; f64 sin; cos; f; L  16 i32 columns; i32 rows; pt step; f; L
//   13 pt first; pt second axis point; f; L  17 pt base; f64 factor; f; L
//   14 i32 number; pt step; f; L           18 i32 layer or offset; i32 relative; f; L
//
// Combined records: 9 (move, then scale about a base) and 19 (its copy) store
//   pt move; pt base; f64 factor; L
// and 10 (mirrors, scale and rotation about a base, then the move) and 20 (its copy)
//   pt base; pt move; f64 factor; f64 angle (radians); i32 mirrorY; i32 mirrorX; L.
// 9 and 10 add the entities as they were (I of db/edit/undo/cmd_transform.h), undo by
// putting them back and redo by the transform; 19 and 20 undo by deleting the last n
// entities (n the list's count) and redo by copying again.
// A record given no list takes the group's selection (in selection order).

#include "db/edit/undo/cmd.h"
#include "db/edit/undo/cmd_io.h"
#include "db/edit/undo/cmd_transform.h"
#include "db/geom/dvt2d.h"

#include <cstdint>
#include <vector>

class CKIntAr;

// Parameters handed by the copy edits to ckOnCmdBegin (list null: the selection). fields
// visits the values stored before the first copy index, in stored order.
struct CKCmdCopyMovParam {
    static constexpr USHORT kType = 11;
    tagDVT2D move;
    const CKIntAr* list;
    template <class F> void fields(F f) { f(move); }
};
struct CKCmdCopyRotParam {
    static constexpr USHORT kType = 12;
    tagDVT2D base;
    tagDVT2D move; // (0, 0) when the copy has none
    double sin;
    double cos;
    const CKIntAr* list;
    template <class F> void fields(F f) {
        f(base);
        f(move);
        f(sin);
        f(cos);
    }
};
struct CKCmdCopyMirrorParam {
    static constexpr USHORT kType = 13;
    tagDVT2D pts[2];
    const CKIntAr* list;
    template <class F> void fields(F f) {
        f(pts[0]);
        f(pts[1]);
    }
};
struct CKCmdCopyMovArrayParam {
    static constexpr USHORT kType = 14;
    int32_t number;
    tagDVT2D step;
    const CKIntAr* list;
    template <class F> void fields(F f) {
        f(number);
        f(step);
    }
};
struct CKCmdCopyRotArrayParam {
    static constexpr USHORT kType = 15;
    int32_t number;
    tagDVT2D base;
    double step;
    const CKIntAr* list;
    template <class F> void fields(F f) {
        f(number);
        f(base);
        f(step);
    }
};
struct CKCmdCopyArrayRectParam {
    static constexpr USHORT kType = 16;
    int32_t columns;
    int32_t rows;
    tagDVT2D step;
    const CKIntAr* list;
    template <class F> void fields(F f) {
        f(columns);
        f(rows);
        f(step);
    }
};
struct CKCmdCopyScaleParam {
    static constexpr USHORT kType = 17;
    tagDVT2D base;
    double factor;
    const CKIntAr* list;
    template <class F> void fields(F f) {
        f(base);
        f(factor);
    }
};
struct CKCmdCopyLayerParam {
    static constexpr USHORT kType = 18;
    int32_t layer;
    int32_t relative;
    const CKIntAr* list;
    template <class F> void fields(F f) {
        f(layer);
        f(relative);
    }
};

// A move by move followed by a scale about base (types 9 and 19).
struct CKCmdMagnifyParam {
    static constexpr USHORT kType = 9;
    tagDVT2D move;
    tagDVT2D base;
    double factor;
    const CKIntAr* list;
    template <class F> void fields(F f) {
        f(move);
        f(base);
        f(factor);
    }
};

// What the copy records 11 to 18 share: parameters, first copy index, index list.
class CKCmdCopy : public CKCmd {
public:
    using CKCmd::CKCmd;

    int ckOnOpeBegin(void* data) override;
    int ckUndo(CKCmdKnot& knot) override;
    int ckRedo(CKCmdKnot& knot) override;

protected:
    virtual const CKIntAr* listOf(void* data) = 0;
    virtual void writeParams(void* data) = 0;
    virtual void readParams() = 0;
    // Makes the copies of the listed entities again; 0 when the parameters are unusable.
    virtual int copy(CZlEntGrp& grp, const std::vector<int>& list) = 0;

private:
    // Reads the parameters, the first copy index and the list; false (the failure noted) on a
    // file error.
    bool readRecord(CKCmdKnot& knot, int& first, std::vector<int>& list);
};

template <class P> class TCKCmdCopy : public CKCmdCopy {
public:
    static constexpr USHORT kType = P::kType;
    using CKCmdCopy::CKCmdCopy;
    USHORT ckType() override { return kType; }

protected:
    const CKIntAr* listOf(void* data) override { return static_cast<P*>(data)->list; }
    void writeParams(void* data) override { zlundo::writeFields(m_pFile, *static_cast<P*>(data)); }
    void readParams() override { zlundo::readFields(m_pFile, m_p); }
    int copy(CZlEntGrp& grp, const std::vector<int>& list) override;

    P m_p{};
};

using CKCmdCopyMov = TCKCmdCopy<CKCmdCopyMovParam>;
using CKCmdCopyRot = TCKCmdCopy<CKCmdCopyRotParam>;
using CKCmdCopyMirror = TCKCmdCopy<CKCmdCopyMirrorParam>;
using CKCmdCopyMovArray = TCKCmdCopy<CKCmdCopyMovArrayParam>;
using CKCmdCopyRotArray = TCKCmdCopy<CKCmdCopyRotArrayParam>;
using CKCmdCopyArrayRect = TCKCmdCopy<CKCmdCopyArrayRectParam>;
using CKCmdCopyScale = TCKCmdCopy<CKCmdCopyScaleParam>;
using CKCmdCopyLayer = TCKCmdCopy<CKCmdCopyLayerParam>;

// Move and magnify (9): undo scales back about the base and moves back. Combined transform
// (10): undo turns back about the moved base, then mirrors again, divides the scale and
// moves back.
using CKCmdMoveMagnify = TCKCmdTransform<CKCmdMagnifyParam>;
using CKCmdMoveTrans = TCKCmdTransform<CKCmdMoveTransParam>;
template <> int CKCmdMoveMagnify::apply(CZlEntGrp& grp, const std::vector<int>& list, bool forward);
template <> int CKCmdMoveTrans::apply(CZlEntGrp& grp, const std::vector<int>& list, bool forward);
extern template class TCKCmdTransform<CKCmdMagnifyParam>;
extern template class TCKCmdTransform<CKCmdMoveTransParam>;

// The copies of 9 and 10 (19, 20): the records of their moves, replayed by removing the
// last n entities (n the list's count) and by copying again.
template <class Move, USHORT Type> class TCKCmdCopyOf : public Move {
public:
    static constexpr USHORT kType = Type;
    using Move::Move;
    USHORT ckType() override { return kType; }
    int ckUndo(CKCmdKnot& knot) override;
    int ckRedo(CKCmdKnot& knot) override;

protected:
    bool storesImages() const override { return false; }

private:
    // Reads the parameters and the list; false (the failure noted) on a file error.
    bool readRecord(CKCmdKnot& knot, std::vector<int>& list);
    // Appends one copy per listed entity again.
    void copyAgain(CZlEntGrp& grp, const std::vector<int>& list);
};

using CKCmdCopyMagnify = TCKCmdCopyOf<CKCmdMoveMagnify, 19>;
using CKCmdCopyTrans = TCKCmdCopyOf<CKCmdMoveTrans, 20>;
template <> void CKCmdCopyMagnify::copyAgain(CZlEntGrp& grp, const std::vector<int>& list);
template <> void CKCmdCopyTrans::copyAgain(CZlEntGrp& grp, const std::vector<int>& list);
extern template class TCKCmdCopyOf<CKCmdMoveMagnify, 19>;
extern template class TCKCmdCopyOf<CKCmdMoveTrans, 20>;
