#pragma once
// Symbol text entity.
// So far only the class: its data, geometry, drawing and records are still to be written.

#include "db/text/atext.h"

// Symbol text entity.
class CZlSyText : public CZlAText {
public:
    CZlSyText();
    ~CZlSyText() override;

    int ckType() override;
};
