#pragma once
// Undo records of value changes.
//   59 radius: f64 new radius; i32 n; n i32 indexes; n f64 old radii. Undo gives each circle
//      or arc its old radius (arcs keep their centre), redo the new one.
//   109 blanked state: i32 value; i32 n; n i32 indexes; i32 m; m bytes, the blanked state
//      before the edit of every listed entity, a block's members (depth first) after it.
//      Undo puts every state back, redo blanks or unblanks again.

#include "db/edit/undo/cmd.h"

#include <cstdint>

class CKIntAr;
class CZlEnt;

// Data of the radius step (opened by the caller of ckChxCircR).
struct CKCmdCircRParam {
    const double* r;
    const CKIntAr* list;
};

class CKCmdCircRX : public CKCmd {
public:
    static constexpr USHORT kType = 59;
    using CKCmd::CKCmd;
    USHORT ckType() override { return kType; }
    int ckOnOpeBegin(void* data) override;
    int ckUndo(CKCmdKnot& knot) override;
    int ckRedo(CKCmdKnot& knot) override;
};

// Data of the blanking step.
struct CKCmdBlankAttrParam {
    const int32_t* blank;
    const CKIntAr* list;
};

class CKCmdBlankAttr : public CKCmd {
public:
    static constexpr USHORT kType = 109;
    using CKCmd::CKCmd;
    USHORT ckType() override { return kType; }
    int ckOnOpeBegin(void* data) override;
    int ckUndo(CKCmdKnot& knot) override;
    int ckRedo(CKCmdKnot& knot) override;
};
