#pragma once
// Two-row marker (type 57): a marker with a dividing line.

#include "db/text/marker.h"

class CZlMarker2 : public CZlMarker {
public:
    CZlMarker2();
    ~CZlMarker2() override;

    int ckType() override;
    CKObjZil* ckDup(CZlEntGrp* grp) override;
    // The two rows around the point.
    int ckDrawStr(CKDC* dc) override;
    // The preview drawing: the figure and a box for each of the two rows.
    void cvDrawTrans(CKDC& dc) override;
};
