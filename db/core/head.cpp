#include "db/core/head.h"

#include "db/draw/draw_attr.h"

int CZlHead::coGetLayerConfirmRGB(int layer, COLORREF& out, int printing) const {
    return zldraw::coGetLayerConfirmRGB(this, layer, out, printing);
}

int CZlHead::coGetLayerLockRGB(int layer, COLORREF& out, int printing) const {
    return zldraw::coGetLayerLockRGB(this, layer, out, printing);
}
