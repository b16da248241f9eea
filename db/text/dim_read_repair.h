#pragma once
// The group readers' repairs of dimensions read from a drawing file (db/text/dim_records.cpp):
// the typed-text switch from the value text, the defaults older records lack, the revision-11
// chain repair, and the changes a placed file's dimensions take.

#include "db/geom/dvt2d.h"

class CZlEnt;
class CZlEntGrp;

// The repairs of one read of a group's records; the revision-11 chain state lives as long as
// the object.
class CZlDimReadRepair {
public:
    // form: the group reader's form (CZlEntGrp::ZIL_ARCHIVE, ZIL_FILE, ZIL_CHUNK).
    CZlDimReadRepair(CZlEntGrp* grp, int revision, int form);

    // After each record of the entity section or clipboard block (every entity: the chain
    // state follows the order of the records). Dimensions get their repairs.
    void ckAfterRecord(CZlEnt* ent);
    // After each record of a placed file, before the placement: value positions, the own
    // scale and break multiplied by the placement scale (when the value text is automatic,
    // outside symbol mode, with dimScale 1), and the older records' defaults. The texts that
    // stand off their line by the text offset are not moved here: while a file is placed the
    // drawing has the file's offset, which the records were laid out for, and the appender
    // carries every placed dimension to the drawing's offset once the read ends (append.cpp).
    void ckAfterPlacedRecord(CZlEnt* ent, double scale, bool symbolMode, int dimScale);

private:
    void chainRepair(CZlEnt* ent);

    CZlEntGrp* m_grp;
    int m_revision;
    int m_form;
    // Revision-11 chains: the first half dimension's P7 and the level reached; the linear
    // chain's reference point.
    bool m_halfChain = false;
    tagDVT2D m_halfP7{0.0, 0.0};
    int m_halfLevel = 0;
    bool m_linRef = false;
    tagDVT2D m_linRefPt{0.0, 0.0};
};
