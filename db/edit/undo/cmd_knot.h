#pragma once
// Undo records of knot and control-point moves: every listed entity moves its own knot (or
// control point) to one common point; undo moves them all to the old position of the first
// listed pair.
//   43: i32 n; n indexes; n knot numbers; pt new point; pt old point.
//   47: i32 n; n indexes; n control numbers; pt new point; i32 mode; pt old point.
// A first pair without such a point is refused (nothing is recorded).

#include "db/edit/undo/cmd_listed.h"

#include <cstdint>

struct tagDVT2D;

struct CKKnotMoveParam {
    const int32_t* n;
    const int* list;
    const int* knots;
    const tagDVT2D* pt;
};

struct CKCtrlVtMoveParam {
    const int32_t* n;
    const int* list;
    const int* ctrls;
    const tagDVT2D* pt;
    DWORD mode;
};

// 43 (Ctrl false) and 47 (Ctrl true).
template <bool Ctrl>
class TCKCmdPointMove : public CKCmdListed {
public:
    static constexpr USHORT kType = Ctrl ? 47 : 43;
    using CKCmdListed::CKCmdListed;
    USHORT ckType() override { return kType; }
    int ckOnOpeBegin(void* data) override;
    int ckUndo(CKCmdKnot& knot) override;
    int ckRedo(CKCmdKnot& knot) override;

private:
    int replay(CKCmdKnot& knot, bool undo);
};

using CKKnotMove = TCKCmdPointMove<false>;
using CKCtrlVtMove = TCKCmdPointMove<true>;
