#pragma once
// Balloon of the second kind.
// So far only the class: its data, geometry, drawing and records are still to be written.

#include "db/text/baln.h"

// Balloon of the second kind.
class CZlBaln2 : public CZlBaln {
public:
    CZlBaln2();
    ~CZlBaln2() override;

    int ckType() override;
};
