#pragma once
// Undo record of leader attribute changes (53): the new attributes and map, the index list,
// and the leader attributes of every listed entity before the change. Layout:
//   attributes (40 bytes); map (6 bytes); i32 n; n i32 indexes; n x 40 bytes old attributes.
// Undo gives each entity back the old values of the fields checked in the map; redo runs the
// change action again with the new attributes and map.

#include "db/edit/undo/cmd_listed.h"

class CKIntAr;
class _CZlPointrerAttr;
class _CZlPointerMap;

// The data the leader attribute change hands to ckOnCmdBegin.
struct CKCmdPtrAttrParam {
    const _CZlPointrerAttr* attr;
    const _CZlPointerMap* map;
    const CKIntAr* list;
};

class CKCmdPtrAttrX : public CKCmdListed {
public:
    static constexpr USHORT kType = 53;
    using CKCmdListed::CKCmdListed;
    USHORT ckType() override { return kType; }
    // 0 (nothing written) for an empty or bad list or an entity without leader attributes.
    int ckOnOpeBegin(void* data) override;
    int ckUndo(CKCmdKnot& knot) override;
    int ckRedo(CKCmdKnot& knot) override;
};
