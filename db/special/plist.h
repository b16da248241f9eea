#pragma once
// Parts-list entity.
// So far only the class: its data, geometry, drawing and records are still to be written;
// until then its records are not read (0) and writing them fails.

#include "db/core/entity.h"
#include "db/core/pending_records.h"

// Parts-list entity.
class CZlPlist : public TZlPendingRecords<CZlEnt> {
public:
    CZlPlist();
    ~CZlPlist() override;

    int ckType() override;
    // SXF output (db/sxf): fails with the output error box until the parts list is built.
    int ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin) override;
};
