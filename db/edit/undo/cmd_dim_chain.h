#pragma once
// Undo records of the dimension chain and alignment edits:
// - 68 CKCmdDecDimLay, a change of stack levels: i32 first, i32 last, i32 layers, f64 step,
//   the direction (two f64; (0, 0) when none is given, so it replays as none). Undo lowers by
//   the negated layers, redo as recorded.
// - 69 CKCmdAlignDimo, an alignment of ordinate dimensions: i32 reference index, the index
//   list (at least two), then per dimension its shift base and text shift (two f64) and its
//   further shift value (f64). Undo writes them back; redo aligns again.
// - 102 CKCmdDimSpanEx, a span change: the index list, the n new spans, then per dimension
//   its old span. Undo puts the old spans back and recomputes every joined chain touched;
//   redo runs the change again.

#include "db/edit/undo/cmd_listed.h"

struct tagDVT2D;
class CKIntAr;

struct CKCmdDecDimLayParam {
    int32_t first = 0;
    int32_t last = 0;
    int32_t layers = 0;
    double step = 0.0;
    const tagDVT2D* dir = nullptr;
};

struct CKCmdAlignDimoParam {
    const int32_t* ref = nullptr;
    const CKIntAr* list = nullptr;
};

struct CKCmdDimSpanExParam {
    int32_t n = 0;
    const int* list = nullptr;
    const double* spans = nullptr;
};

using CKCmdDecDimLay = TCKCmdReplayed<68>;
template <>
int TCKCmdReplayed<68>::ckOnOpeBegin(void* data);
template <>
int TCKCmdReplayed<68>::replay(CKCmdKnot& knot, bool undo);

class CKCmdAlignDimo : public CKCmdListed {
public:
    static constexpr USHORT kType = 69;
    using CKCmdListed::CKCmdListed;
    USHORT ckType() override { return kType; }
    // 0 (nothing written) for fewer than two dimensions, no reference or a list naming
    // anything but ordinate dimensions.
    int ckOnOpeBegin(void* data) override;
    int ckUndo(CKCmdKnot& knot) override;
    int ckRedo(CKCmdKnot& knot) override;
};

class CKCmdDimSpanEx : public CKCmdListed {
public:
    static constexpr USHORT kType = 102;
    using CKCmdListed::CKCmdListed;
    USHORT ckType() override { return kType; }
    // 0 (nothing written) for an empty list, no spans or a list naming anything but
    // dimensions.
    int ckOnOpeBegin(void* data) override;
    int ckUndo(CKCmdKnot& knot) override;
    int ckRedo(CKCmdKnot& knot) override;
};
