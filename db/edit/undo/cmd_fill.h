#pragma once
// Undo records of the extended fill attributes (54) and of parts lists (63). Layouts:
//   54: attributes (72 bytes); map (7 bytes); i32 n; n i32 indexes; for each listed fill its
//       undo form (CZlFill::_ckWriteFillExAttr).
//   63: the template parts list's undo form (CZlPlist::_ckWriteUndo); entity-attribute map
//       (11 bytes); parts-list map (56 bytes); i32 n; n i32 indexes; for each listed parts
//       list its undo form, written with the selected bit cleared; then n bytes, the blanked
//       bit of each (undo forms drop it).
// Undo reads every old form back over its entity (all of them or, after a failure, none);
// redo runs the group's change action again with the stored values.

#include "db/edit/undo/cmd_listed.h"

class CKIntAr;
class CZlPlist;
class CZlPlistMap;
class _CZlEntAttrMAP;
class _CZlFillExAttr;
class _CZlFillExMap;

// The data the fill-attribute change hands to ckOnCmdBegin.
struct CKCmdFillExAttrParam {
    const _CZlFillExAttr* attr;
    const _CZlFillExMap* map;
    const CKIntAr* list;
};

class CKCmdFillExAttrX : public CKCmdListed {
public:
    static constexpr USHORT kType = 54;
    using CKCmdListed::CKCmdListed;
    USHORT ckType() override { return kType; }
    // 0 (nothing kept) for an empty or bad list, an entity that is not a fill, or a fill that
    // cannot write its attributes.
    int ckOnOpeBegin(void* data) override;
    int ckUndo(CKCmdKnot& knot) override;
    int ckRedo(CKCmdKnot& knot) override;
};

// The data of the parts-list step, which the caller of CZlEntGrp::ckChxPlist opens.
struct CKCmdPlistParam {
    const CKIntAr* list;
    const CZlPlist* plist;
    const _CZlEntAttrMAP* entMap;
    const CZlPlistMap* plistMap;
};

class CKCmdPlistX : public CKCmdListed {
public:
    static constexpr USHORT kType = 63;
    using CKCmdListed::CKCmdListed;
    USHORT ckType() override { return kType; }
    // 0 (nothing kept) for an empty or bad list, an entity that is not a parts list, or a
    // parts list (the template too) that cannot write its undo form.
    int ckOnOpeBegin(void* data) override;
    int ckUndo(CKCmdKnot& knot) override;
    int ckRedo(CKCmdKnot& knot) override;
};
