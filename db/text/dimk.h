#pragma once
// Arc-length dimension (type code 19, kind 15): a dimension arc concentric with the measured
// arc (or a copy of it moved towards the centre), an extension line from each end of the
// measured arc and the value text; built on the angle dimension's record and figure.

#include "db/text/dima.h"

// Arc-length dimension; its record is the angle dimension's.
class CZlDimk : public CZlDima {
public:
    CZlDimk();
    CZlDimk(const CZlDimk& o);
    CZlDimk& operator=(const CZlDimk& o);
    ~CZlDimk() override;

    // 19.
    int ckType() override;
    CKObjZil* ckDup(CZlEntGrp* grp) override;
    // The angle dimension's old-version record, then kind 15 with the arc-length type from
    // attribute byte 3 (db/file/records/oldv_dim.cpp).
    using CZlEnt::ckReadOldV;
    int ckReadOldV(plat::CFile* file, CZlEntGrp* grp) override;
    // Dimension-arc ends, extension lines, text point, text; 1, or 0 with the points as on
    // entry when no dimension arc passes through the pick.
    int ckChxEntPnt(CZlEntGrp* grp, tagDVT2D* pts, int keep, tagDVT2D* legs) override;
    // Parameter execution (db/text/dim_param.cpp).
    int ckExecuteParam(_CKParamExeInfo& info, int n, _CZlPpp* items) override;

    // P3, P4 for the arc-length type (0 parallel, 1 radial) and a point r of the dimension
    // arc; 0 (points unchanged) when a side's parallel line misses the circle.
    static int s_ckDimkBasePoint(int type, tagDVT2D* pts, const tagDVT2D& r);
    // Extension lines, text point and leader point from P0-P4.
    void ckCalDimkVts(CZlEntGrp* grp, tagDVT2D* pts);
    // SXF output as primitives: arc, tails, extension lines, terminal marks, value text and
    // leader (db/sxf/sxf_write_dim_ang.cpp); 1, or 0 after the output box.
    int ckWriteSXF(CZlEntGrp* grp, tagDVT2D* origin) override;
};
