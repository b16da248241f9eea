#pragma once
// Values of the block changes of a selection with their map bytes (bit 0 checked, 0x40 not
// applicable, 0x80 varying), as the block query fills them and the combined change reads them.

#include "platform/win_types.h"

#include <QString>

struct CZlBlkChx {
    enum : int { TYPE, NAME, SCALE, ZSCALE, SCALED, DIMFIX, MODE, COUNT };
    int type = 0;        // 0 plain, 1 made from a symbol, 2 detail (reference kind)
    QString name;
    double scale = 1.0;  // block scale
    double zscale = 1.0; // geometric (z) scale
    double scaleD = 1.0; // z scale in drawing length
    int dimFix = 0;
    int mode = 1;        // 0 above, 1 normal, 2 below
    BYTE map[COUNT] = {};
    bool checked(int i) const { return (map[i] & 0x01) && !(map[i] & 0x40); }
};
