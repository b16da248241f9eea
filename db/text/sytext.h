#pragma once
// Second text kind (type code 54; files also name it 11): the data and behaviour of the text
// entity with its own defaults.

#include "db/text/atext.h"

class CZlSyText : public CZlAText {
public:
    CZlSyText();
    CZlSyText(const CZlSyText& o);
    CZlSyText& operator=(const CZlSyText& o);
    ~CZlSyText() override;

    // 54.
    int ckType() override;
    // A new second-kind text with this one's data, its own property record and no
    // parameter-point table.
    CKObjZil* ckDup(CZlEntGrp* grp) override;
    // Part -1 or 1: the second-kind defaults (angle, height, width, slant, placement, font and
    // clip switch; spacings and offsets 0, bold and italic off).
    void ckLoadDef(CZlBase* base, int part) override;
    void ckSaveDef(CZlBase* base, int part) override;
};
