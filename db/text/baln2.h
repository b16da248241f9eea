#pragma once
// Two-row balloon (type 56): a dividing line through the outline, the text's first line above
// it and the rest below.

#include "db/text/baln.h"

class CZlBaln2 : public CZlBaln {
public:
    CZlBaln2();
    ~CZlBaln2() override;

    int ckType() override;
    CKObjZil* ckDup(CZlEntGrp* grp) override;
    // The two rows around the centre.
    int ckDrawStr(CKDC* dc) override;
    // The preview drawing: the figure and a box for each of the two rows.
    void cvDrawTrans(CKDC& dc) override;
};
