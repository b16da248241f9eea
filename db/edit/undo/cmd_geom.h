#pragma once
// Undo records of value changes that keep a few old values per entity. Each record holds the
// new values, their check bytes (bit 0 checked, bit 6 not applicable) where the change has
// them, the index list and the old values of every listed entity; undo writes the old values
// back, redo runs the change action again.
//   60 arc: 5 f64 (radius, start, end, opening angle, length); 5 check bytes; list;
//      per arc f64 radius, pt start, pt end.
//   61 oval or elliptic arc: 3 f64 (radii, angle); 3 check bytes; list; per entity 3 f64.
//      Undo gives back only the checked values.
//   62 hole: 3 f64 (radius, centre-line angle, extension); 3 check bytes; list; per hole
//      3 f64, all given back.
//   57 image scale: f64; list; per image f64.
//   55 point shape: i32; list; per point i32.
//   56 Z order: i32; list; per entity i32.
//   72 parameter order: i32 n; n indexes; n i32 new orders; n i32 old orders.
// A list is an i32 count and the indexes.

#include "db/edit/undo/cmd_listed.h"
#include "db/edit/undo/cmd_param.h"

#include "db/core/int_array.h"

#include <cstdint>


// Data of the one-value steps.
struct CKCmdValueParamF64 {
    const double* value;
    const CKIntAr* list;
};
struct CKCmdValueParamI32 {
    const int32_t* value;
    const CKIntAr* list;
};

// Data of the parameter-order step.
struct CKCmdPaOrderParam {
    const int32_t* n;
    const int* list;
    const int* values;
    const int* old;
};

// The records above by type code.
template <USHORT Code>
class TCKCmdValueX : public CKCmdListed {
public:
    static constexpr USHORT kType = Code;
    using CKCmdListed::CKCmdListed;
    USHORT ckType() override { return kType; }
    // 0 (nothing written) for an empty or bad list or an entity of another kind.
    int ckOnOpeBegin(void* data) override;
    int ckUndo(CKCmdKnot& knot) override;
    int ckRedo(CKCmdKnot& knot) override;
};

using CKCmdPntShapeX = TCKCmdValueX<55>;
using CKCmdZOrderX = TCKCmdValueX<56>;
using CKCmdImgScaleX = TCKCmdValueX<57>;
using CKCmdArcR2AX = TCKCmdValueX<60>;
using CKCmdOval2RAX = TCKCmdValueX<61>;
using CKCmdHoleRAX = TCKCmdValueX<62>;

using CKCmdPaOrderX = TCKCmdReplayed<72>;

// Defined with the records.
template <>
int TCKCmdReplayed<72>::ckOnOpeBegin(void* data);
template <>
int TCKCmdReplayed<72>::replay(CKCmdKnot& knot, bool undo);
