#pragma once
// Undo records of tolerance frames, tolerance leaders and datums.
// Part records (94 leader part L, 95 frame part K, 96 extension-line part H, 97 comment part
// C): the new part and its map, the index list, then every listed entity's whole old part.
// Parts are stored field by field: L u8 tolerance kind, u8 datum kind, f64 link, f64
// tolerance size, f64 datum size (26 bytes); K and H colour (u16 index, u32 direct value),
// u8 pen, two f64 (23 bytes); C colour and pen (7 bytes). Maps one byte per field.
// Undo writes the old parts back whole; redo runs the group's change with the map.
// 98: i32 index of a tolerance frame, its new then its old frame data in the revision-20
// layout. 99: i32 index of a datum, its new then its old label (i32 count, UTF-16 units).

#include "db/edit/undo/cmd_listed.h"

class CKIntAr;

// The data a part change hands to ckOnCmdBegin: the new part, its map, the list.
struct GtPartParam {
    const void* part;
    const void* map;
    const CKIntAr* list;
};
// The data of the frame-data and label changes: the index and the new value (_CTvTolerD or
// QString).
struct GtOneParam {
    const int* index;
    const void* value;
};

template <USHORT Code>
class TCKCmdXGt : public CKCmdListed {
public:
    static constexpr USHORT kType = Code;
    using CKCmdListed::CKCmdListed;
    USHORT ckType() override { return kType; }
    // 0 (nothing written) for a missing or empty list, a bad index or an entity without the
    // part; 98 and 99 for an index that names no frame or datum.
    int ckOnOpeBegin(void* data) override;
    int ckUndo(CKCmdKnot& knot) override;
    int ckRedo(CKCmdKnot& knot) override;

private:
    // The single-entity records (98, 99) over the description One of their entity and value.
    template <class One>
    int oneBegin(void* data);
    template <class One>
    int oneReplay(CKCmdKnot& knot, bool undo);
};

using CKCmdXGtL = TCKCmdXGt<94>;
using CKCmdXGtK = TCKCmdXGt<95>;
using CKCmdXGtH = TCKCmdXGt<96>;
using CKCmdXGtC = TCKCmdXGt<97>;
using CKCmdXGtD = TCKCmdXGt<98>;
using CKCmdXGtDtm = TCKCmdXGt<99>;
