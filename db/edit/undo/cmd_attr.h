#pragma once
// Undo record of attribute changes (48): the new attributes and map, the index list, and the
// whole old attribute record of every listed entity (selected bit cleared). Layout (attribute
// record: 26 raw bytes, flag word included, blanked and backup bits kept):
//   attributes; map (11 bytes); i32 n; n i32 indexes; n attribute records; then one byte
//   for each listed parts list, its frame-line line type.
// Undo puts the old records (and frame-line line types) back (the entities come back
// deselected); redo runs the change action again with the new attributes and map.

#include "db/edit/undo/cmd.h"

#include <vector>

class CKIntAr;
class _CZlEntAttr;
class _CZlEntAttrMAP;

// The data the attribute change hands to ckOnCmdBegin.
struct CKCmdEntAttrParam {
    const _CZlEntAttr* attr;
    const _CZlEntAttrMAP* map;
    const CKIntAr* list;
};

class CKCmdEntAttrX : public CKCmd {
public:
    static constexpr USHORT kType = 48;
    static constexpr int kAttrBytes = 26;
    using CKCmd::CKCmd;
    USHORT ckType() override { return kType; }
    // 0 (nothing written) for an empty or bad list.
    int ckOnOpeBegin(void* data) override;
    int ckUndo(CKCmdKnot& knot) override;
    int ckRedo(CKCmdKnot& knot) override;
};

namespace zlundo {
// The attribute record as 26 raw bytes and back.
void writeAttr(plat::CFile* f, const _CZlEntAttr& a);
void readAttr(plat::CFile* f, _CZlEntAttr& a);
} // namespace zlundo
