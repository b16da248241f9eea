#pragma once
// The root group of a selection test drawn on an 800 x 600 image at 4 pixels a millimetre,
// (0, 0) in the middle, on the background colour.

#include "db/core/base.h"
#include "db/draw/draw_db.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/draw/painter_dc.h"

#include <gtest/gtest.h>

#include <QImage>

namespace seltest {

inline QColor backgroundColour() {
    return QColor::fromRgb(GetRValue(CKUi::sm_rgbBkg), GetGValue(CKUi::sm_rgbBkg), GetBValue(CKUi::sm_rgbBkg));
}

inline QImage drawRootImage(CZlBase& base, CZlEntGrp* grp) {
    CKDC kdc;
    kdc.kInit(400, 300, 4, -4);
    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(backgroundColour());
    CImageDC dc(&image);
    kdc.kOnViewDraw(nullptr, &dc, CRect(0, 0, 800, 600), CRect(0, 0, 800, 600));
    kdc.coSetDbBase(&base);
    kdc.coSetEntGrp(grp);
    kdc.kBeginDraw();
    EXPECT_EQ(zldraw::ckDrawRoot(grp, &kdc), 1);
    kdc.kEndDraw();
    return image;
}

} // namespace seltest
