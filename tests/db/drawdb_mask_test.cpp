// Drawing figures under mask blocks: the parts of the figures drawn before a mask that lie
// inside it are hidden; figures drawn after it are whole.

#include "db/core/circ.h"
#include "db/draw/draw_db.h"
#include "db/geom/sub_grp.h"
#include "db/special/block.h"
#include "drawdb_support.h"

namespace {

using namespace drawdbtest;

// A mask block over the box, its member a diagonal line in colour 5 (which gives its box).
CZlBlock* maskOver(CZlEntGrp* root, const CKDReg2D& box) {
    auto* b = new CZlBlock(root);
    static_cast<_CZlEntAttr&>(*b) = attr(7);
    b->m_dwMode |= 0x2000;
    b->thisGrp()->ckInc(line(box.vmin, box.vmax, attr(5)), 1, 0, nullptr);
    CZlSubGrp rect(box);
    b->m_border.theSubGrp().coAppendMv(rect);
    b->m_border.m_reg = box;
    return b;
}

// Pixels of the colour inside the device box of the region shrunk by margin pixels, and
// outside it.
std::pair<int, int> colourInOut(const QImage& image, COLORREF colour, const CKDReg2D& r, int margin) {
    const QRect box(QPoint(int(400 + 4 * r.vmin.x) + margin, int(300 - 4 * r.vmax.y) + margin),
                    QPoint(int(400 + 4 * r.vmax.x) - margin, int(300 - 4 * r.vmin.y) - margin));
    int in = 0, out = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (RGB(qRed(p), qGreen(p), qBlue(p)) != colour) continue;
            (box.contains(x, y) ? in : out) += 1;
        }
    return {in, out};
}

} // namespace

TEST_F(DrawDb, MaskHidesTheLinesDrawnBeforeIt) {
    // Twenty horizontal lines in colour 2 and a circle in colour 3, then two masks, then
    // lines in colour 4 drawn over them.
    for (int k = 0; k < 20; ++k)
        add(line({-90, -60 + 6.0 * k}, {90, -60 + 6.0 * k}, attr(2)));
    auto* c = new CZlCirc({0, 0}, 50);
    static_cast<_CZlEntAttr&>(*c) = attr(3);
    add(c);
    const CKDReg2D m1(-60, -30, -10, 30), m2(20, -50, 70, 10);
    add(maskOver(root(), m1));
    add(maskOver(root(), m2));
    for (int k = 0; k < 3; ++k)
        add(line({-90 + 10.0 * k, -70}, {90 - 10.0 * k, 70}, attr(4)));
    add(line({-90, -5}, {90, -5}, attr(4)));
    root()->coInvalidateTrim(3);
    const QImage image = renderRoot("mask_trimmed_lines.png");
    for (const CKDReg2D& m : {m1, m2}) {
        const auto [in2, out2] = colourInOut(image, rgb(2), m, 3);
        EXPECT_EQ(in2, 0);
        EXPECT_GT(out2, 0);
        EXPECT_EQ(colourInOut(image, rgb(3), m, 3).first, 0);
        EXPECT_GT(colourInOut(image, rgb(4), m, 3).first, 0); // drawn after the masks
    }
    EXPECT_EQ(root()->theTrimSt() & 3, 3u);
}
