#pragma once
// Parts-list entity.
// So far the class, its frame-line line type and the edit operations that compare, change and
// keep a parts list for undo: its table, fonts, texts, geometry, drawing and records are still
// to be written. Until then its records are not read (0) and writing them fails, and the edit
// operations that need the table report failure, chosen so that no edit ever changes or
// records a parts list through them (its entity attributes change as every entity's do).

#include "db/core/entity.h"
#include "db/core/pending_records.h"

class CZlPlistMap;
class _CZlEntAttrMAP;

// Parts-list entity.
class CZlPlist : public TZlPendingRecords<CZlEnt> {
public:
    CZlPlist();
    ~CZlPlist() override;

    int ckType() override;
    // SXF output (db/sxf): fails with the output error box until the parts list is built.
    int ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin) override;

    // The entity as a parts list, or null.
    static CZlPlist* s_ckAsPlist(CZlEnt* e);

    // The entity attributes with the line type of the frame lines.
    void ckGet_CZlEntAttrFrameLn(_CZlEntAttr* out) const;

    // 1 when the checked entity attributes, frame line type, fonts and table fields, columns
    // and text of other equal this table's; 1 ("same", so nothing is listed) until the table
    // is built.
    virtual int ckIsSame_CZlEnt(const CZlPlist& other, const _CZlEntAttrMAP& entMap, const CZlPlistMap& map) const;
    // Copies the checked fields of src; 1 when copied; 0 and nothing changed until the table
    // is built.
    virtual int _ckChxPlist(const CZlPlist& src, const _CZlEntAttrMAP& entMap, const CZlPlistMap& map);
    // The undo form of the whole parts list. 1 when written; 0 and nothing written until the
    // table is built.
    virtual int _ckWriteUndo(plat::CFile* f);
    // Reads the undo form over this parts list. 1 when read; 0 and nothing read until the
    // table is built.
    virtual int _ckReadUndo(plat::CFile* f);
    // The table bytes of map other than the frame line type, merged with next's fields into
    // this table (CZlPlistMap::ckMergeMap). 1 when one still does not vary; until the table
    // is built they are all marked varying and the result is 0.
    virtual int _ckMergeMapTable(CZlPlistMap& map, const CZlPlistMap& nextMap, const CZlPlist& next);

    BYTE m_byFrameLType = 0; // line type of the frame lines

protected:
    // The parts of the comparison and the copy that are built: the entity attributes under
    // entMap and the frame line type under byte 13 of map; the two fonts of ckVGet_CZlFont
    // under the font maps when both tables have them.
    int _ckIsSameEntPart(const CZlPlist& other, const _CZlEntAttrMAP& entMap, const CZlPlistMap& map) const;
    void _ckChxEntPart(const CZlPlist& src, const _CZlEntAttrMAP& entMap, const CZlPlistMap& map);
};
