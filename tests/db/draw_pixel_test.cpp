// Pixels of the image device: last pixels of lines, reversible rubber bands, dash lengths.

#include "db/draw/painter_dc.h"
#include "draw_test_support.h"

#include <QImage>
#include <QRegion>
#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using drawtest::DrawEnv;

constexpr QRgb kWhite = 0xFFFFFFFF;

// A 60 x 40 white image with a surface at 4 pixels per millimetre, world origin at (10, 30).
class Pixels : public DrawEnv {
protected:
    void SetUp() override {
        DrawEnv::SetUp();
        image.fill(kWhite);
        image.setDotsPerMeterX(4000);
        image.setDotsPerMeterY(4000);
        idc = std::make_unique<CImageDC>(&image);
        dc.kInit(10, 30, 4, -4);
        dc.kOnViewDraw(nullptr, idc.get(), CRect(0, 0, 60, 40), CRect(0, 0, 60, 40));
    }
    bool black(int x, int y) const { return (image.pixel(x, y) & 0xFFFFFF) == 0; }
    // The painted pixels, in row order.
    std::set<std::pair<int, int>> painted() const {
        std::set<std::pair<int, int>> out;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != kWhite) out.emplace(y, x);
        return out;
    }
    // The pixels of the box (x, y, width, height) as rows of 'X' and '.'.
    std::vector<std::string> picture(int x, int y, int w, int h) const {
        std::vector<std::string> out;
        for (int j = 0; j < h; ++j) {
            std::string row;
            for (int i = 0; i < w; ++i) row += image.pixel(x + i, y + j) == kWhite ? '.' : 'X';
            out.push_back(row);
        }
        return out;
    }
    // Runs of painted pixels along row y as (start, length).
    std::vector<std::pair<int, int>> runs(int y) const {
        std::vector<std::pair<int, int>> out;
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == kWhite) continue;
            if (!out.empty() && out.back().first + out.back().second == x) ++out.back().second;
            else out.emplace_back(x, 1);
        }
        return out;
    }
    QImage image{60, 40, QImage::Format_RGB32};
    std::unique_ptr<CImageDC> idc;
    CKDC dc;
};

TEST_F(Pixels, DeviceIsAScreenOfTheImageResolution) {
    EXPECT_EQ(dc.m_dPixelPerMM, 4.0);
    EXPECT_EQ(idc->GetDeviceCaps(HORZRES), 60);
    EXPECT_EQ(idc->IsPrinting(), 0);
}

TEST_F(Pixels, LastPixelOfALineIsNotPainted) {
    idc->MoveTo(5, 5);
    idc->LineTo(15, 5);
    EXPECT_TRUE(black(5, 5));
    EXPECT_TRUE(black(14, 5));
    EXPECT_FALSE(black(15, 5));
    idc->MoveTo(5, 10);
    idc->LineTo(12, 17);
    EXPECT_TRUE(black(11, 16));
    EXPECT_FALSE(black(12, 17));
    // The X mark spans 6 units each way.
    _kDrawMarkX(idc.get(), 40, 20, 0);
    EXPECT_TRUE(black(34, 14));
    EXPECT_TRUE(black(46, 26));
    EXPECT_FALSE(black(47, 27));
    EXPECT_TRUE(black(46, 14));
    EXPECT_FALSE(black(47, 13));
}

TEST_F(Pixels, LinesPaintTheirFirstPixelAndLeaveOutTheLastWhicheverWayTheyRun) {
    // The eight directions and slopes between them, short and long; each line is also drawn
    // backwards and must paint the same pixels with its ends exchanged.
    const std::pair<int, int> steps[] = {{1, 0},  {1, 1},  {0, 1},  {-1, 1}, {-1, 0}, {-1, -1}, {0, -1},
                                         {1, -1}, {7, 3},  {-7, 3}, {3, -7}, {-3, -7}, {9, -4}, {-2, 9}};
    for (const auto& [sx, sy] : steps) {
        for (int k : {1, 2}) {
            const CPoint a(30, 20), b(30 + k * sx, 20 + k * sy);
            const int n = k * std::max(std::abs(sx), std::abs(sy));
            image.fill(kWhite);
            idc->MoveTo(a);
            idc->LineTo(b);
            const auto forward = painted();
            EXPECT_TRUE(black(a.x, a.y)) << sx << "," << sy << " x" << k << ": first pixel";
            EXPECT_FALSE(black(b.x, b.y)) << sx << "," << sy << " x" << k << ": last pixel";
            EXPECT_EQ(int(forward.size()), n) << sx << "," << sy << " x" << k;
            image.fill(kWhite);
            idc->MoveTo(b);
            idc->LineTo(a);
            auto backward = painted();
            backward.erase({b.y, b.x});
            backward.emplace(a.y, a.x);
            EXPECT_EQ(backward, forward) << sx << "," << sy << " x" << k;
        }
    }
    // A line to its own start paints nothing.
    image.fill(kWhite);
    idc->MoveTo(10, 10);
    idc->LineTo(10, 10);
    EXPECT_TRUE(painted().empty());
    // A dotted pen starts its pattern (3 on, 3 off) at the first pixel either way.
    CPen dot(PS_DOT, 0, 0);
    idc->SelectObject(&dot);
    for (int dir : {1, -1}) {
        image.fill(kWhite);
        idc->MoveTo(30, 5);
        idc->LineTo(30 + 12 * dir, 5);
        std::string row;
        for (int i = 0; i <= 12; ++i) row += black(30 + i * dir, 5) ? 'X' : '.';
        EXPECT_EQ(row, "XXX...XXX....") << dir;
    }
}

TEST_F(Pixels, XorOutlinesOfSeparateLinesSetEveryCornerOnce) {
    // Rubber-band rectangles of four lines, drawn round either way, and the same outline as a
    // polyline: every pixel, corners included, is painted once, so no corner cancels out.
    CPen pen(PS_SOLID, 0, 0x0000FF);
    const QRgb once = qRgb(0, 255, 255); // white XOR red
    const tagDVT2D ccw[5] = {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}, {-5, -5}};
    const tagDVT2D cw[5] = {{-5, -5}, {-5, 5}, {5, 5}, {5, -5}, {-5, -5}};
    const QPoint corners[4] = {{20, 10}, {40, 10}, {40, 30}, {20, 30}};
    for (const tagDVT2D* outline : {ccw, cw}) {
        for (bool asLines : {true, false}) {
            image.fill(kWhite);
            dc.kInit(30, 20, 2, -2);
            if (asLines)
                for (int i = 0; i < 4; ++i) dc.kDrawOpLine(outline[i], outline[i + 1], R2_XORPEN, &pen);
            else
                dc.kDrawOpPolyLine(5, outline, R2_XORPEN, &pen);
            for (const QPoint& c : corners)
                EXPECT_EQ(image.pixel(c), once) << (outline == ccw ? "ccw " : "cw ") << asLines << " at " << c.x()
                                                << "," << c.y();
            EXPECT_EQ(painted().size(), 80u); // 4 sides of 20 pixels
        }
    }
}

TEST_F(Pixels, ArcAndEllipsePaintTheSameOutlineForOneBox) {
    // What a display device paints with a one-pixel pen for small boxes: the outline lies
    // inside the box (right and bottom exclusive) and is no square.
    struct Case {
        int w, h;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {3, 3, {".X.", "X.X", ".X."}},
        {4, 4, {".XX.", "X..X", "X..X", ".XX."}},
        {5, 5, {".XXX.", "X...X", "X...X", "X...X", ".XXX."}},
    };
    idc->SelectObject(CDC::stockBrush(NULL_BRUSH));
    for (const Case& c : cases) {
        size_t marks = 0;
        for (const std::string& r : c.rows) marks += size_t(std::count(r.begin(), r.end(), 'X'));
        image.fill(kWhite);
        idc->Ellipse(10, 10, 10 + c.w, 10 + c.h);
        EXPECT_EQ(picture(10, 10, c.w, c.h), c.rows) << "Ellipse " << c.w << "x" << c.h;
        EXPECT_EQ(painted().size(), marks) << "Ellipse " << c.w << "x" << c.h;
        // The full arc of the same box, given bottom-up as the marks give it, starts and ends
        // on one ray.
        image.fill(kWhite);
        idc->Arc(10, 10 + c.h, 10 + c.w, 10, 10 + c.w, 11, 10 + c.w, 11);
        EXPECT_EQ(picture(10, 10, c.w, c.h), c.rows) << "Arc " << c.w << "x" << c.h;
    }
    // Larger boxes: the arc and the ellipse agree pixel for pixel.
    for (int w = 1; w <= 24; w += 3) {
        for (int h = 1; h <= 24; h += 4) {
            image.fill(kWhite);
            idc->Ellipse(2, 2, 2 + w, 2 + h);
            const auto ellipse = painted();
            image.fill(kWhite);
            idc->Arc(2, 2, 2 + w, 2 + h, 0, 0, 0, 0);
            EXPECT_EQ(painted(), ellipse) << w << "x" << h;
        }
    }
    // A quarter arc, counter-clockwise from the ray to the right to the ray up, is the part of
    // the outline between them.
    image.fill(kWhite);
    idc->Arc(10, 10, 15, 15, 20, 12, 12, 0);
    EXPECT_EQ(picture(10, 10, 5, 5), (std::vector<std::string>{"..XX.", "....X", "....X", ".....", "....."}));
}

TEST_F(Pixels, PointMarksCircleAndSquareDiffer) {
    _kDrawPointPoint(idc.get(), 20, 20);
    _kDrawPointRect(idc.get(), 40, 20);
    drawtest::keepImage(image.copy(14, 14, 32, 12).scaled(256, 96), "draw_point_marks.png");
    // Mark 1: the circle of the box 18..22 (right and bottom exclusive); mark 2: the 3-pixel square.
    EXPECT_EQ(picture(17, 17, 6, 6),
              (std::vector<std::string>{"......", "..XX..", ".X..X.", ".X..X.", "..XX..", "......"}));
    EXPECT_EQ(picture(38, 18, 5, 5), (std::vector<std::string>{".....", ".XXX.", ".X.X.", ".XXX.", "....."}));
}

TEST_F(Pixels, FilledEllipseKeepsInsideItsOutline) {
    // With XOR every pixel shows whether it was painted once: the brush inside, the pen on the
    // outline, nothing beyond; a second pass leaves nothing.
    CPen pen(PS_SOLID, 0, 0x0000FF);
    CBrush brush(BS_SOLID, 0x00FF00);
    idc->SelectObject(&pen);
    idc->SelectObject(&brush);
    idc->SetROP2(R2_XORPEN);
    idc->Ellipse(10, 10, 17, 17);
    const std::vector<std::string> ring = {"..XXX..", ".X...X.", "X.....X", "X.....X",
                                           "X.....X", ".X...X.", "..XXX.."};
    for (int j = 0; j < 7; ++j) {
        const std::string& row = ring[size_t(j)];
        for (int i = 0; i < 7; ++i) {
            const bool inside = row.find('X') < size_t(i) && size_t(i) < row.rfind('X');
            const QRgb want = row[size_t(i)] == 'X' ? qRgb(0, 255, 255) : inside ? qRgb(255, 0, 255) : kWhite;
            EXPECT_EQ(image.pixel(10 + i, 10 + j), want) << i << "," << j;
        }
    }
    EXPECT_EQ(painted().size(), 37u);
    idc->Ellipse(10, 10, 17, 17);
    for (int k = 0; k < 2; ++k) idc->Ellipse(3, 4, 40, 31);
    EXPECT_TRUE(painted().empty());
}

TEST_F(Pixels, RubberBandsDrawnTwiceRestoreTheImage) {
    // Something already drawn under the rubber bands.
    dc._coSelectDrawPen(0x00AA00, 0, 0);
    dc.ckDrawCircle({2, 1}, 3);
    dc.ckDrawLine({-2, -5}, {10, 5}, 0);
    const QImage before = image.copy();
    CPen ope(PS_SOLID, 0, CKUi::sm_rgbOpe);
    CPen dot(PS_DOT, 0, 0xFF00FF);
    const tagDVT2D pl[4] = {{-2, -2}, {8, 3}, {3, 6}, {-1, 1}};
    const tagDVT2D box[4] = {{0, 0}, {6, 1}, {5, 5}, {-1, 4}};
    for (int rop : {R2_XORPEN, R2_NOTXORPEN}) {
        for (CPen* pen : {&ope, &dot}) {
            const auto band = [&] {
                dc.kDrawOpLine({-2, 0}, {11, 4}, rop, pen);
                dc.kDrawOpRect({-1, -1}, {7, 5}, rop, pen);
                dc.kDrawOpBox(box, rop, pen);
                dc.kDrawOpPolyLine(4, pl, rop, pen);
                dc.kDrawOpMarkX({4, 2}, rop, pen, 1);
                dc.kDrawOpCtrlVt({1, 1}, rop, pen, 0);
                dc.kDrawOpMarkArrow({0, 5}, {6, 0}, rop, pen, 1.5);
                const int oldRop = idc->SetROP2(rop);
                CPen* oldPen = idc->SelectObject(pen);
                _kDrawPointPoint(idc.get(), 30, 20);
                _kDrawPointRect(idc.get(), 50, 10);
                idc->SelectObject(oldPen);
                idc->SetROP2(oldRop);
            };
            band();
            EXPECT_NE(image, before) << "rop " << rop;
            band();
            EXPECT_EQ(image, before) << "rop " << rop;
        }
    }
}

TEST_F(Pixels, XorOutlinePaintsEveryPixelOnce) {
    // Corners of a reversible outline are painted once, not cancelled by a second stroke.
    CPen pen(PS_SOLID, 0, 0x0000FF);
    _kDrawRect(idc.get(), CPoint(5, 5), CPoint(20, 15), R2_XORPEN, &pen);
    for (const QPoint& c : {QPoint(5, 5), QPoint(20, 5), QPoint(20, 15), QPoint(5, 15), QPoint(12, 5), QPoint(20, 10)})
        EXPECT_EQ(image.pixel(c), qRgb(0, 255, 255)) << c.x() << "," << c.y();
}

TEST_F(Pixels, DashedLineHasTheDashLengthsOfItsTable) {
    // Line type 5: 2.5, -2, 2.5 of 7 mm; at 4 px/mm 10 px dash, 8 px gap, 10 + 10 px dash
    // across the periods. Two periods: 56 px from x = 2.
    dc.kInit(2, 20, 4, -4);
    dc._coSelectDrawPen(0x000000, 0, 5);
    dc.ckDrawLine({0, 0}, {14, 0}, 0);
    EXPECT_EQ(runs(20), (std::vector<std::pair<int, int>>{{2, 10}, {20, 20}, {48, 10}}));
}

TEST_F(Pixels, FilledPolygonsAreOddEven) {
    dc._coSelectDrawPen(0x0000FF, 0, 0);
    const tagDVT2D pts[8] = {{-2, -2}, {8, -2}, {8, 6}, {-2, 6}, {0, 0}, {6, 0}, {6, 4}, {0, 4}};
    const int counts[2] = {4, 4};
    dc._ckDrawPolyPolygon(pts, counts, 8, 2, 1);
    EXPECT_EQ(image.pixel(4, 36), qRgb(255, 0, 0));  // in the ring
    EXPECT_EQ(image.pixel(22, 22), kWhite);           // in the hole
}

// One-pixel lines set into a 32-bit image paint exactly what they paint on an image the
// painter fills pixel by pixel (24 bits a pixel), inside the painter's clip only, for solid and
// dotted pens copied over and for an exclusive-or pen, lines running off the image included.
TEST(PixelLines, ThirtyTwoBitImagesMatchThePainterUnderEveryClip) {
    const QRegion lShape = QRegion(10, 5, 50, 20) + QRegion(10, 25, 20, 40);
    const struct {
        const char* name;
        int clip; // 0 none, 1 a rectangle, 2 an L-shaped region
        int rop;
        int style;
    } cases[] = {
        {"solid", 0, R2_COPYPEN, PS_SOLID},         {"solid in a rectangle", 1, R2_COPYPEN, PS_SOLID},
        {"solid in an L", 2, R2_COPYPEN, PS_SOLID}, {"dotted in a rectangle", 1, R2_COPYPEN, PS_DOT},
        {"xor in a rectangle", 1, R2_XORPEN, PS_SOLID},
    };
    for (const auto& c : cases) {
        const auto draw = [&](QImage::Format format) {
            QImage image(90, 70, format);
            image.fill(QColor(250, 240, 230));
            CImageDC idc(&image);
            if (c.clip == 1) idc.painter().setClipRect(QRect(7, 9, 61, 37));
            if (c.clip == 2) idc.painter().setClipRegion(lShape);
            CPen pen(c.style, 0, 0x2814C8);
            CPen* old = idc.SelectObject(&pen);
            idc.SetROP2(c.rop);
            std::mt19937 rng(5);
            std::uniform_int_distribution<int> x(-40, 130), y(-40, 110);
            for (int i = 0; i < 300; ++i) {
                idc.MoveTo(x(rng), y(rng));
                idc.LineTo(x(rng), y(rng));
            }
            // Degenerate and axis-parallel lines, a polyline across the clip's corners.
            for (const QLine& l : {QLine(20, 20, 20, 20), QLine(0, 9, 89, 9), QLine(7, 0, 7, 69), QLine(0, 0, 89, 69)}) {
                idc.MoveTo(l.x1(), l.y1());
                idc.LineTo(l.x2(), l.y2());
            }
            const POINT poly[4] = {{5, 8}, {69, 8}, {69, 47}, {5, 47}};
            idc.Polyline(poly, 4);
            idc.SelectObject(old);
            return image.convertToFormat(QImage::Format_RGB32);
        };
        const QImage direct = draw(QImage::Format_RGB32);
        EXPECT_EQ(direct, draw(QImage::Format_RGB888)) << c.name;
        // Nothing outside the clip.
        const QRegion inside = c.clip == 1 ? QRegion(7, 9, 61, 37) : c.clip == 2 ? lShape : QRegion(direct.rect());
        int outside = 0, changed = 0;
        for (int py = 0; py < direct.height(); ++py)
            for (int px = 0; px < direct.width(); ++px) {
                if (direct.pixel(px, py) == qRgb(250, 240, 230)) continue;
                ++changed;
                if (!inside.contains(QPoint(px, py))) ++outside;
            }
        EXPECT_EQ(outside, 0) << c.name;
        EXPECT_GT(changed, 200) << c.name;
    }
}

// Pixels set straight into a 32-bit image follow what changes between the drawings: the clip
// set through the painter, the pen and the raster operation; whole outlines and arcs in solid
// and dotted pens paint what the painter paints pixel by pixel.
// The image a drawing makes straight in a 32-bit image equals the one the painter's own pixel
// path makes in a 24-bit image; the 32-bit one is kept as the picture png.
template <class Draw> void expectStraightMatchesPainter(Draw draw, const char* png) {
    const QImage direct = draw(QImage::Format_RGB32);
    EXPECT_EQ(direct, draw(QImage::Format_RGB888));
    EXPECT_TRUE(direct.save(tvtest::artifactPath(png), "PNG"));
}

TEST(PixelLines, StraightPixelsFollowClipPenAndOperationChanges) {
    const auto draw = [](QImage::Format format) {
        QImage image(120, 90, format);
        image.fill(QColor(250, 240, 230));
        CImageDC idc(&image);
        CPen first(PS_SOLID, 0, 0x2814C8), second(PS_SOLID, 0, 0x10A040), dotted(PS_DOT, 0, 0x804020);
        CPen* old = idc.SelectObject(&first);
        CBrush* oldBrush = idc.SelectObject(CDC::stockBrush(NULL_BRUSH));
        std::mt19937 rng(17);
        std::uniform_int_distribution<int> x(-30, 150), y(-30, 120), r(1, 40);
        const auto lines = [&](int n) {
            for (int i = 0; i < n; ++i) {
                idc.MoveTo(x(rng), y(rng));
                idc.LineTo(x(rng), y(rng));
            }
        };
        const auto curves = [&](int n) {
            for (int i = 0; i < n; ++i) {
                const int cx = x(rng), cy = y(rng), rx = r(rng), ry = r(rng);
                if (i % 2) idc.Ellipse(cx - rx, cy - ry, cx + rx, cy + ry);
                else idc.Arc(cx - rx, cy - ry, cx + rx, cy + ry, x(rng), y(rng), x(rng), y(rng));
            }
        };
        lines(60);
        curves(20);
        idc.painter().setClipRect(QRect(15, 10, 70, 50));
        lines(60);
        idc.SelectObject(&second);
        curves(20);
        idc.painter().setClipping(false);
        idc.SelectObject(&dotted);
        lines(30);
        curves(20);
        idc.SelectObject(&second);
        idc.SetROP2(R2_XORPEN);
        lines(30);
        curves(10);
        idc.SetROP2(R2_COPYPEN);
        curves(10);
        idc.SelectObject(oldBrush);
        idc.SelectObject(old);
        return image.convertToFormat(QImage::Format_RGB32);
    };
    expectStraightMatchesPainter(draw, "draw_pixel_straight_changes.png");
}

// Polylines of a solid pen go straight into the image with the target's box found once per
// polyline; they must paint what the painter's own pixel path paints, pixel for pixel, with
// ends off the image and far beyond it, under a clip and without one, solid and dotted.
TEST(PixelLines, PolylinesPaintTheSamePixelsStraightAndThroughThePainter) {
    const auto draw = [](QImage::Format format) {
        QImage image(160, 110, format);
        image.fill(QColor(245, 245, 250));
        CImageDC idc(&image);
        CPen solid(PS_SOLID, 0, 0x3050A0), dotted(PS_DOT, 0, 0x208040), dashed(PS_DASHDOT, 0, 0xA02060);
        CPen* old = idc.SelectObject(&solid);
        std::mt19937 rng(2612);
        // Spreads from inside the image to far beyond the painter's coordinate range.
        const std::vector<int> spreads{40, 400, 40000, 10000000, 2000000000};
        const auto polylines = [&](int count) {
            for (int spread : spreads) {
                std::uniform_int_distribution<int> near(-20, 180), far(-spread, spread), len(2, 40);
                for (int i = 0; i < count; ++i) {
                    std::vector<POINT> pts(size_t(len(rng)));
                    for (size_t k = 0; k < pts.size(); ++k) {
                        // Mostly near the image, a few corners far out; repeated and
                        // collinear corners too.
                        const bool out = k % 7 == 3;
                        pts[k] = {out ? far(rng) : near(rng), out ? far(rng) : near(rng)};
                        if (k % 11 == 5) pts[k] = pts[k - 1];
                    }
                    idc.Polyline(pts.data(), int(pts.size()));
                }
            }
        };
        polylines(8);
        idc.painter().setClipRect(QRect(20, 15, 90, 60));
        polylines(8);
        idc.SelectObject(&dotted);
        polylines(6);
        idc.painter().setClipping(false);
        idc.SelectObject(&dashed);
        polylines(6);
        idc.SelectObject(&solid);
        // A clip of one pixel and one that misses the image.
        idc.painter().setClipRect(QRect(80, 50, 1, 1));
        polylines(4);
        idc.painter().setClipRect(QRect(-50, -50, 10, 10));
        polylines(4);
        idc.painter().setClipping(false);
        idc.SelectObject(old);
        return image.convertToFormat(QImage::Format_RGB32);
    };
    expectStraightMatchesPainter(draw, "draw_pixel_polylines_straight.png");
}

// A clip only hides pixels: lines and polylines drawn under a clip paint exactly the pixels of
// the same figures drawn whole that fall inside it, whether the clip cuts a line at its first
// pixel, a few pixels in or far along it, on lines reaching far beyond the image.
TEST(PixelLines, AClipHidesPixelsButMovesNone) {
    const QRect image(0, 0, 150, 100);
    const std::vector<QRect> clips{{0, 0, 150, 100}, {1, 1, 148, 98}, {2, 3, 60, 40}, {70, 20, 1, 70},
                                   {10, 50, 130, 1},  {149, 99, 1, 1}, {37, 11, 76, 77}};
    const auto draw = [](const QRect* clip, std::mt19937& rng, int spread) {
        QImage out(150, 100, QImage::Format_RGB32);
        out.fill(Qt::white);
        CImageDC idc(&out);
        CPen pen(PS_SOLID, 0, 0x202020);
        CPen* old = idc.SelectObject(&pen);
        if (clip) idc.painter().setClipRect(*clip);
        std::uniform_int_distribution<int> near(-5, 155), far(-spread, spread);
        for (int i = 0; i < 40; ++i) {
            const bool longOne = i % 4 == 0;
            idc.MoveTo(longOne ? far(rng) : near(rng), longOne ? far(rng) : near(rng));
            idc.LineTo(near(rng), near(rng));
            POINT pts[6];
            for (POINT& p : pts) p = {near(rng), near(rng)};
            if (longOne) pts[2] = {far(rng), far(rng)};
            idc.Polyline(pts, 6);
        }
        idc.SelectObject(old);
        return out;
    };
    for (int spread : {200, 100000, 10000000, 2000000000}) {
        for (const QRect& clip : clips) {
            std::mt19937 a(unsigned(spread) ^ unsigned(clip.x() * 31 + clip.y())), b = a;
            const QImage whole = draw(nullptr, a, spread), cut = draw(&clip, b, spread);
            int wrong = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    wrong += cut.pixel(x, y) != (clip.contains(x, y) ? whole.pixel(x, y) : QColor(Qt::white).rgb());
            EXPECT_EQ(wrong, 0) << "spread " << spread << " clip " << clip.x() << "," << clip.y() << " "
                                << clip.width() << "x" << clip.height();
        }
    }
}

} // namespace
