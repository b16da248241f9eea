// What a shown view paints after zooming and scrolling: the whole drawing inside the margin
// after zoom all, the corner under the cursor kept by a zoom, and a scrolled picture equal to
// a full re-render. The pictures are kept as PNG artefacts.

#include "tests/cmd/viewzoom_support.h"

#include "cmd/app/cmd_ids.h"
#include "db/draw/kui.h"

#include <QApplication>
#include <QImage>

namespace {

// A pixel within one pixel of (x, y) differs from the background.
bool drawnNear(const QImage& image, int x, int y) {
    const QRgb back = qRgb(GetRValue(CKUi::sm_rgbBkg), GetGValue(CKUi::sm_rgbBkg), GetBValue(CKUi::sm_rgbBkg));
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint p(x + dx, y + dy);
            if (image.rect().contains(p) && (image.pixel(p) & 0xFFFFFF) != (back & 0xFFFFFF)) return true;
        }
    return false;
}

class ZoomDrawFixture : public zoomtest::ZoomFixture {
protected:
    ZoomDrawFixture() {
        // A frame 1000 x 500 with its diagonal.
        addLine({0, 0}, {1000, 0});
        addLine({1000, 0}, {1000, 500});
        addLine({1000, 500}, {0, 500});
        addLine({0, 500}, {0, 0});
        addLine({0, 0}, {1000, 500});
        view->show();
        setClient(800, 600);
        QApplication::processEvents();
    }
    QImage paint(const char* artefact) {
        view->repaint();
        QImage image = view->ckGetScreenImage().copy(0, 0, 800, 600);
        EXPECT_TRUE(image.save(tvtest::artifactPath(QString::fromUtf8(artefact)), "PNG"));
        return image;
    }
};

} // namespace

TEST_F(ZoomDrawFixture, ZoomAndScrollShowWhatTheTransformSays) {
    ASSERT_TRUE(runCommand(ID_ZOOM_ALL));
    // Scale 0.768: the frame from (16, 108) to (784, 492).
    const QImage all = paint("viewzoom_all.png");
    EXPECT_TRUE(drawnNear(all, 16, 300));
    EXPECT_TRUE(drawnNear(all, 784, 300));
    EXPECT_TRUE(drawnNear(all, 400, 108));
    EXPECT_TRUE(drawnNear(all, 400, 492));
    EXPECT_FALSE(drawnNear(all, 13, 300));
    EXPECT_FALSE(drawnNear(all, 787, 300));
    EXPECT_FALSE(drawnNear(all, 400, 105));
    EXPECT_FALSE(drawnNear(all, 400, 495));

    // The wheel at the frame's top-left corner: the corner stays, the rest grows by 1.5.
    const QPoint corner = view->mapToGlobal(QPoint(16, 108));
    view->ckSetZoomPoint(CPoint(corner.x(), corner.y()), 1);
    view->OnZoomIn();
    const QImage zoomed = paint("viewzoom_wheel.png");
    EXPECT_TRUE(drawnNear(zoomed, 16, 300));
    EXPECT_TRUE(drawnNear(zoomed, 400, 108));
    EXPECT_FALSE(drawnNear(zoomed, 13, 300));
    EXPECT_FALSE(drawnNear(zoomed, 400, 105));
    EXPECT_TRUE(drawnNear(zoomed, 16 + 576, 108 + 288)); // on the diagonal

    // A page to the right moves the picture 160 pixels left and paints the strip it uncovers:
    // the same picture as a full re-render.
    ASSERT_TRUE(runCommand(ID_SCROLL_RIGHT));
    const QImage scrolled = paint("viewzoom_scrolled.png");
    EXPECT_TRUE(drawnNear(scrolled, 16 + 576 - 160, 108 + 288));
    EXPECT_FALSE(drawnNear(scrolled, 16, 300));
    view->ckRedraw();
    const QImage full = paint("viewzoom_scrolled_full.png");
    EXPECT_TRUE(scrolled == full);
}
