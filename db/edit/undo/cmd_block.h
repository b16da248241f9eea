#pragma once
// Undo records of the block changes: type (85), insertion scale (86), z scale (87), the scale
// in drawing length (88), dimension fix (89), mode (90) and both scales together (106).
// Layout of each: the new value(s), an index list (i32 n, n i32 indexes) of blocks, then per
// listed block its old values:
//   86 f64 scale | 87 f64 z scale | 106 f64 z scale, f64 scale | 88 f64 z scale in drawing
//   length (converted at replay with the plot scale then in force) | 89 i32 0/1 dimension fix
//   | 85 i32 type, i32 0/1 dimension fix, f64 scale, u32 origin, detail and dimension-fix
//   bits of the mode word | 90 i32 mode index.
// Undo puts the old values back block by block; redo runs the group's change again.

#include "db/edit/undo/cmd_listed.h"

class CKIntAr;

// The data a block change hands to ckOnCmdBegin: the new value (i32 for type, flag and mode,
// f64 for the scales), for 106 the new insertion scale as second value, and the list of
// blocks (null: the selected blocks).
struct CKCmdBlkParam {
    const void* value;
    const double* value2;
    const CKIntAr* list;
};

template <USHORT Code>
class TCKCmdBlk : public CKCmdListed {
public:
    static constexpr USHORT kType = Code;
    using CKCmdListed::CKCmdListed;
    USHORT ckType() override { return kType; }
    // 0 (nothing written) for an empty list, a bad index or an entity that is no block.
    int ckOnOpeBegin(void* data) override;
    int ckUndo(CKCmdKnot& knot) override;
    int ckRedo(CKCmdKnot& knot) override;
};

using CKCmdBlkType = TCKCmdBlk<85>;
using CKCmdBlkScale = TCKCmdBlk<86>;
using CKCmdBlkZScale = TCKCmdBlk<87>;
using CKCmdBlkScaleD = TCKCmdBlk<88>;
using CKCmdBlkDimFix = TCKCmdBlk<89>;
using CKCmdBlkMode = TCKCmdBlk<90>;
using CKCmdBlkZPScale = TCKCmdBlk<106>;
