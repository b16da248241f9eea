// The layer picture (a layer fitted into a small rectangle of a painted image): arcs, circles
// and elliptic arcs keep their shape at every size of the drawing, before and after the
// library's start has filled its sine table.

#include "db/core/earc.h"
#include "db/geom/subdivide.h"
#include "drawdb_support.h"

#include <QPainter>

#include <initializer_list>
#include <string>

namespace {

using namespace drawdbtest;

constexpr int kW = 100;
constexpr int kH = 80;

CZlEarc* earc(const tagDVT2D& c, double a, double b, const tagDVT2D& s, const tagDVT2D& e, const _CZlEntAttr& at) {
    auto* x = new CZlEarc();
    x->vt[0] = c;
    x->vt[1] = s;
    x->vt[2] = e;
    x->a = a;
    x->b = b;
    x->angle = 0.0;
    x->dir = 1;
    static_cast<_CZlEntAttr&>(*x) = at;
    return x;
}

bool background(const QImage& img, int x, int y) {
    const COLORREF bkg = CKUi::sm_rgbBkg;
    const QRgb p = img.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p)) == bkg;
}
// Whether a pixel within one of (x, y) is painted.
bool paintedNear(const QImage& img, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (!background(img, x + dx, y + dy)) return true;
    return false;
}

class LayerPicture : public DrawDb {
protected:
    void TearDown() override {
        _CKMVar::_ckInitConsts();
        DrawDb::TearDown();
    }
    // The picture of layer index (0-based) of the drawing in a kW x kH image.
    static QImage picture(CZlEntGrp* grp, int layerIndex) {
        QImage image(kW, kH, QImage::Format_RGB32);
        image.fill(Qt::black);
        {
            CImageDC dc(&image);
            EXPECT_EQ(zldraw::ckDrawLayer(grp, &dc, CRect(0, 0, kW, kH), layerIndex), 1);
        }
        return image;
    }
};

// The drawing (times s): two lines making the extent 100 x 60 on layers 1 and 2, the upper
// half of the circle about (50, 30) of radius 20 on layer 3, that circle whole on layer 4 and
// the upper half of the ellipse about (50, 30) of radii 30 and 15 on layer 5. The 100 x 60
// extent fills the 100 x 80 picture at one pixel per s units: the point (x, y) times s lands on
// the pixel (x, 70 - y).
TEST_F(LayerPicture, CurvesKeepTheirShapeAtEveryScaleBeforeAndAfterTheLibraryStart) {
    struct Probe {
        int layerIndex;
        std::vector<QPoint> drawn;
        std::vector<QPoint> empty;
    };
    const std::vector<Probe> probes = {
        // Arc: its top and its ends drawn; the middle of its chord and the lower half empty.
        {2, {{50, 20}, {70, 40}, {30, 40}, {36, 26}}, {{50, 40}, {40, 40}, {60, 40}, {50, 60}}},
        // Circle: top, bottom, left and right drawn; the centre empty.
        {3, {{50, 20}, {50, 60}, {30, 40}, {70, 40}}, {{50, 40}, {45, 45}}},
        // Elliptic arc: its top (50, 45) and its ends drawn; its chord and the lower half empty.
        {4, {{50, 25}, {80, 40}, {20, 40}}, {{50, 40}, {35, 40}, {65, 40}, {50, 55}}},
    };
    QImage sheet(3 * kW, 6 * kH, QImage::Format_RGB32);
    sheet.fill(Qt::gray);
    QPainter sheetPainter(&sheet);
    int row = 0;
    for (const bool started : {true, false}) {
        for (const double s : {1e-3, 1.0, 1e7}) {
            SCOPED_TRACE(std::string(started ? "started" : "not started") + ", scale " + std::to_string(s));
            CZlBase drawing(1);
            CZlEntGrp* grp = drawing.thisEntGrpRoot();
            for (CZlEnt* e : std::initializer_list<CZlEnt*>{
                     line({0, 0}, {100 * s, 0}, attr(2, 1)), line({0, 0}, {0, 60 * s}, attr(3, 2)),
                     arc({50 * s, 30 * s}, 20 * s, {70 * s, 30 * s}, {30 * s, 30 * s}, attr(4, 3)),
                     circle({50 * s, 30 * s}, 20 * s, attr(5, 4)),
                     earc({50 * s, 30 * s}, 30 * s, 15 * s, {80 * s, 30 * s}, {20 * s, 30 * s}, attr(6, 5))})
                grp->ckInc(e, 1, 0, nullptr);
            grp->ckReSetLayerStatus();
            if (started) _CKMVar::_ckInitConsts();
            else _CKMVar::_ckResetConsts();
            for (const Probe& p : probes) {
                SCOPED_TRACE("layer index " + std::to_string(p.layerIndex));
                const QImage img = picture(grp, p.layerIndex);
                // The picture's rectangle is filled with the background first.
                EXPECT_TRUE(background(img, 3, kH - 3));
                for (const QPoint& q : p.drawn)
                    EXPECT_TRUE(paintedNear(img, q.x(), q.y())) << q.x() << "," << q.y();
                for (const QPoint& q : p.empty)
                    EXPECT_FALSE(paintedNear(img, q.x(), q.y())) << q.x() << "," << q.y();
                sheetPainter.drawImage(QPoint((p.layerIndex - 2) * kW, row * kH), img);
            }
            ++row;
        }
    }
    sheetPainter.end();
    EXPECT_TRUE(sheet.save(tvtest::artifactPath("drawdb_layer_picture_curves.png"), "PNG"));
}

// The subdivision gives the same points whether or not the library has started.
TEST(Subdivision, SamePointsBeforeAndAfterTheLibraryStart) {
    auto points = [] {
        std::vector<tagDVT2D> out(4000);
        std::vector<double> flat;
        const int counts[] = {
            _kGetDdaCirc({1, 2}, 5, out.data(), 1.0),
            _kGetDdaOval({1, 2}, 5, 2, 0.3, out.data() + 1000, 2.5),
            _kGetDdaArc({0, 0}, {20, 0}, {-20, 0}, 20, out.data() + 2000, 4.5, 1, nullptr),
            _kGetDdaEarc({0, 0}, {30, 0}, {-30, 0}, 30, 15, 0.0, out.data() + 3000, 6.0, 0, nullptr),
        };
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < counts[k]; ++i) {
                flat.push_back(out[size_t(1000 * k + i)].x);
                flat.push_back(out[size_t(1000 * k + i)].y);
            }
        return flat;
    };
    _CKMVar::_ckInitConsts();
    const std::vector<double> started = points();
    _CKMVar::_ckResetConsts();
    const std::vector<double> before = points();
    _CKMVar::_ckInitConsts();
    EXPECT_GT(started.size(), 100u);
    EXPECT_EQ(before, started); // bit for bit
}

} // namespace
