// Rendering groups into preview bitmaps: header blocks, fitting, what is drawn and what is
// left out, failures, and the bitmaps read back by Qt's BMP reader. Rendered previews are kept
// as PNGs ("preview_*.png" among the test artefacts).

#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/core/env.h"
#include "db/draw/dib_palette.h"
#include "preview_support.h"

#include <QBuffer>

#include <cmath>
#include <numbers>
#include <random>
#include <set>

namespace {

using namespace previewtest;

// The pixels of the bitmap as Qt's BMP reader sees the bitmap file.
QImage readBack(const Preview& p) {
    return QImage::fromData(p.bmpFile(), "BMP").convertToFormat(QImage::Format_RGB32);
}

void expectSamePixels(const QImage& a, const QImage& b) {
    ASSERT_EQ(a.size(), b.size());
    int differ = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) differ += a.pixel(x, y) != b.pixel(x, y);
    EXPECT_EQ(differ, 0);
}

std::set<COLORREF> coloursOf(const Preview& p) {
    std::set<COLORREF> out;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) out.insert(p.pixel(x, y));
    return out;
}

// ---------------------------------------------------------------- header blocks

struct Shape {
    int bits, width, height, stride;
};

class PreviewHeader : public PreviewTest, public ::testing::WithParamInterface<Shape> {};

TEST_P(PreviewHeader, FieldsTableRowsAndReadBack) {
    const Shape s = GetParam();
    line({-10, -5}, {30, 20}, 2);
    Preview p = render(root(), s.width, s.height, s.bits);
    ASSERT_TRUE(p.dib);
    ASSERT_NE(p.header, nullptr);
    ASSERT_EQ(p.bits, p.dib->bits());
    const uint32_t resolution = uint32_t(std::trunc(zldib::screenPixelsPerMM())) * 1000u;
    EXPECT_EQ(p.u32(0), 40u);
    EXPECT_EQ(p.width(), s.width);
    EXPECT_EQ(p.height(), s.height);
    EXPECT_EQ(p.u16(12), 1);
    EXPECT_EQ(p.bitCount(), s.bits);
    EXPECT_EQ(p.u32(16), 0u);
    EXPECT_EQ(p.u32(20), uint32_t(s.stride * s.height));
    EXPECT_EQ(p.dib->imageSize(), size_t(s.stride * s.height));
    EXPECT_EQ(p.dib->rowBytes(), s.stride);
    EXPECT_EQ(p.u32(24), resolution);
    EXPECT_EQ(p.u32(28), resolution);
    EXPECT_EQ(p.u32(32), 0u);
    EXPECT_EQ(p.u32(36), 0u);
    if (s.bits == 8) {
        for (int i = 0; i < 256; ++i) EXPECT_EQ(p.tableAt(i), zldib::fixedPalette()[size_t(i)]) << "entry " << i;
    }
    expectSamePixels(readBack(p), p.decoded());
}

INSTANTIATE_TEST_SUITE_P(Shapes, PreviewHeader,
                         ::testing::Values(Shape{8, 122, 102, 124}, Shape{24, 122, 102, 368}, Shape{8, 1, 1, 4},
                                           Shape{24, 3, 5, 12}, Shape{8, 7, 2, 8}, Shape{24, 5, 3, 16}),
                         [](const auto& info) {
                             return std::to_string(info.param.bits) + "bits_" + std::to_string(info.param.width) +
                                    "x" + std::to_string(info.param.height);
                         });

TEST_F(PreviewTest, NativePreviewSizes) {
    line({0, 0}, {100, 40}, 2);
    Preview p8 = render(root(), 122, 102, 8);
    ASSERT_TRUE(p8.dib);
    // 1064 bytes of header and table, then 12648 bytes of bits.
    EXPECT_EQ(40 + 256 * 4, 1064);
    EXPECT_EQ(p8.u32(20), 12648u);
    Preview p24 = render(root(), 122, 102, 24);
    ASSERT_TRUE(p24.dib);
    EXPECT_EQ(p24.dib->rowBytes(), 368);
    EXPECT_EQ(p24.u32(20), 368u * 102u);
}

// ---------------------------------------------------------------- fitting

// The ink box of a drawing of one line, rendered at 122 x 102.
QRect oneLineInk(const tagDVT2D& a, const tagDVT2D& b, int bitCount, std::set<COLORREF>* colours = nullptr) {
    CZlBase db{1};
    db.thisEntGrpRoot()->ckInc(new CZlLine(attr(2), a, b), 1, 0, nullptr);
    Preview p = render(db.thisEntGrpRoot(), 122, 102, bitCount);
    EXPECT_TRUE(p.dib);
    if (!p.dib) return {};
    if (colours) *colours = coloursOf(p);
    return p.inkBox(CKUi::sm_rgbBkg);
}

TEST_F(PreviewTest, HorizontalAndVerticalLinesAtEveryScale) {
    for (double len : {1e-3, 0.37, 1.0, 250.0, 1e4, 1e7})
        for (double offset : {0.0, 2.7 * len, -1e7, 1e7}) {
            SCOPED_TRACE(testing::Message() << "length " << len << " offset " << offset);
            // Scaled by the width alone (117 pixels) and centred vertically on one row (the
            // origin is truncated towards zero: one pixel either way).
            std::set<COLORREF> used;
            const QRect h = oneLineInk({offset - len / 2, offset}, {offset + len / 2, offset}, 8, &used);
            EXPECT_EQ(h.height(), 1);
            EXPECT_NEAR(h.top(), 51, 1);
            EXPECT_NEAR(h.width(), 117, 1);
            EXPECT_NEAR((h.left() + h.right()) / 2.0, 61, 1.5);
            EXPECT_EQ(used, (std::set<COLORREF>{white(), rgb(2)}));
            // The same by the height (97 pixels) for a vertical line.
            const QRect v = oneLineInk({offset, offset - len / 2}, {offset, offset + len / 2}, 24);
            EXPECT_EQ(v.width(), 1);
            EXPECT_NEAR(v.left(), 61, 1);
            EXPECT_NEAR(v.height(), 97, 1);
            EXPECT_NEAR((v.top() + v.bottom()) / 2.0, 51, 1.5);
        }
}

TEST_F(PreviewTest, RectanglesFitInsideTheMarginAndCentre) {
    std::mt19937 rng(143);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (double scale : {1e-3, 1e-1, 1.0, 1e2, 1e4, 1e7})
        for (double aspect : {1.0, 1e-9, 1e-3, 0.25, 3.0, 1e3})
            for (int k = 0; k < 3; ++k) {
                const double w = scale * (1 + 0.5 * unit(rng));
                const double hgt = w * aspect;
                const tagDVT2D o{scale * 1e3 * unit(rng), scale * 1e3 * unit(rng)};
                SCOPED_TRACE(testing::Message() << "scale " << scale << " aspect " << aspect << " w " << w);
                CZlBase db{1};
                CZlEntGrp* g = db.thisEntGrpRoot();
                const tagDVT2D c[4] = {o, {o.x + w, o.y}, {o.x + w, o.y + hgt}, {o.x, o.y + hgt}};
                for (int i = 0; i < 4; ++i) g->ckInc(new CZlLine(attr(5), c[i], c[(i + 1) % 4]), 1, 0, nullptr);
                Preview p = render(g, 122, 102, 24);
                ASSERT_TRUE(p.dib);
                const double s = std::min(117 / w, 97 / hgt);
                const QRect box = p.inkBox(white());
                EXPECT_NEAR(box.width(), s * w + 1, 1.5);
                EXPECT_NEAR(box.height(), s * hgt + 1, 1.5);
                EXPECT_NEAR((box.left() + box.right()) / 2.0, 61, 1.5);
                EXPECT_NEAR((box.top() + box.bottom()) / 2.0, 51, 1.5);
                // The margin is never crossed.
                EXPECT_GE(box.left(), 1);
                EXPECT_LE(box.right(), 120);
                EXPECT_GE(box.top(), 1);
                EXPECT_LE(box.bottom(), 100);
            }
}

// ---------------------------------------------------------------- what is drawn

TEST_F(PreviewTest, ConstructionLinesAloneFitTheStoredFullRegion) {
    line({0, 0}, {100, 0}, 2, _CZlEntAttr::CLINE);
    line({0, 0}, {0, 50}, 2, _CZlEntAttr::CLINE);
    Preview p = render(root(), 122, 102, 24);
    ASSERT_TRUE(p.dib);
    // s = min(117 / 100, 97 / 50) = 1.17; origin (trunc(61 - 58.5), trunc(29.25 + 51)) = (2, 80).
    const QRect box = p.inkBox(white());
    EXPECT_NEAR(box.left(), 2, 1);
    EXPECT_NEAR(box.right(), 119, 1);
    EXPECT_NEAR(box.bottom(), 80, 1);
    EXPECT_NEAR(box.top(), 22, 1);
    // The older form takes the region without construction lines: there is none.
    EXPECT_FALSE(renderOld(root(), 122, 102).dib);
}

TEST_F(PreviewTest, ConstructionLinesAreDrawnLast) {
    line({0, 0}, {100, 0}, 3, _CZlEntAttr::CLINE);
    line({0, 0}, {100, 0}, 2);
    Preview p = render(root(), 122, 102, 24);
    ASSERT_TRUE(p.dib);
    const std::set<COLORREF> used = coloursOf(p);
    // The solid red line lies under the construction line: had the construction line come
    // first, red would cover it everywhere.
    EXPECT_TRUE(used.count(CKUi::sm_rgbCxs[1])) << "construction-line colour missing";
}

struct MarkupCase {
    int revision;
    BYTE hideSwitch;
    bool shown;
};

class PreviewMarkups : public PreviewTest, public ::testing::WithParamInterface<MarkupCase> {};

// A line that masks like a clip text: it is drawn by the clip-text pass from its copy.
class ClipLine : public CZlLine {
public:
    using CZlLine::CZlLine;
    int ckIsClipText() override { return 1; }
    CKObjZil* ckDup(CZlEntGrp*) override { return new ClipLine(*this); }
};

TEST_P(PreviewMarkups, FollowTheRevisionAndTheHideSwitch) {
    line({0, 0}, {100, 0}, 1);
    const int markup = line({0, 40}, {100, 40}, 2, _CZlEntAttr::MARKUP);
    auto* clip = new ClipLine(attr(2), tagDVT2D{0, 20}, tagDVT2D{100, 20});
    clip->m_wFlag |= _CZlEntAttr::MARKUP;
    root()->ckInc(clip, 1, 0, nullptr);
    base.m_iRevTarget = GetParam().revision;
    base.ckGetCZlEnv()->m_byMarkupSw = GetParam().hideSwitch;
    Preview p = render(root(), 122, 102, 8);
    ASSERT_TRUE(p.dib);
    if (GetParam().revision == 20)
        drawtest::keepImage(p.decoded().scaled(488, 408),
                            GetParam().hideSwitch ? "preview_markups_hidden.png" : "preview_markups_shown.png");
    EXPECT_EQ(coloursOf(p).count(rgb(2)) != 0, GetParam().shown);
    EXPECT_TRUE(coloursOf(p).count(rgb(1)));
    EXPECT_EQ(base.m_iRevTarget, GetParam().revision);
    EXPECT_EQ(base.ckGetCZlEnv()->m_byMarkupSw, GetParam().hideSwitch);
    EXPECT_TRUE(root()->ckGetEntAt(markup)->IsMarkuped());
}

INSTANTIATE_TEST_SUITE_P(Revisions, PreviewMarkups,
                         ::testing::Values(MarkupCase{10, 0, false}, MarkupCase{17, 0, false},
                                           MarkupCase{18, 0, true}, MarkupCase{20, 0, true},
                                           MarkupCase{17, 1, false}, MarkupCase{18, 1, false},
                                           MarkupCase{20, 1, false}));

TEST_F(PreviewTest, HiddenEntitiesDrawnAndTheShowSwitchKept) {
    line({0, 0}, {100, 50}, 1);
    line({10, 25}, {90, 25}, 3, _CZlEntAttr::BLANKED);
    for (int before : {0, 1}) {
        root()->coSetShowBlanked(before);
        Preview p = render(root(), 122, 102, 8);
        ASSERT_TRUE(p.dib);
        EXPECT_TRUE(coloursOf(p).count(rgb(3)));
        EXPECT_EQ(root()->coIsShowBlanked(), before);
    }
}

TEST_F(PreviewTest, HiddenLayerLeftOut) {
    line({0, 0}, {100, 0}, 2);
    auto* other = new CZlLine(attr(3, 2), {0, 0}, {100, 50});
    root()->ckInc(other, 1, 0, nullptr);
    base.ckGetCZlPicInfo()->ckSetLayerDisp(1, 0); // layer 2
    Preview p = render(root(), 122, 102, 8);
    ASSERT_TRUE(p.dib);
    EXPECT_EQ(coloursOf(p), (std::set<COLORREF>{white(), rgb(2)}));
}

TEST_F(PreviewTest, SavingTheSelectionShowsOnlyIt) {
    base.m_bSelOnly = 1;
    line({0, 50}, {100, 50}, 3);
    // Nothing selected: no preview, and no header handed out.
    BYTE sentinel = 0;
    Preview none;
    none.header = &sentinel;
    none.dib = root()->ckDrawToDIB(122, 102, 8, &none.header, &none.bits);
    EXPECT_FALSE(none.dib);
    EXPECT_EQ(none.header, nullptr);
    EXPECT_EQ(none.bits, nullptr);

    // The selection alone, fitted and drawn unselected; a selected construction line far
    // away does not widen the extent.
    line({0, 0}, {100, 0}, 2, _CZlEntAttr::SELECTED);
    line({0, 500}, {10, 500}, 2, _CZlEntAttr::SELECTED | _CZlEntAttr::CLINE);
    Preview p = render(root(), 122, 102, 8);
    ASSERT_TRUE(p.dib);
    const QRect box = p.inkBox(white());
    EXPECT_EQ(box.height(), 1);
    EXPECT_NEAR(box.width(), 117, 1);
    EXPECT_EQ(coloursOf(p), (std::set<COLORREF>{white(), rgb(2)}));

    // Only construction lines selected: their extent.
    CZlBase cl{1};
    cl.m_bSelOnly = 1;
    cl.thisEntGrpRoot()->ckInc(new CZlLine(attr(2), {0, 0}, {100, 100}), 1, 0, nullptr);
    auto* c = new CZlLine(attr(2), {0, 0}, {0, 10});
    c->m_wFlag |= _CZlEntAttr::CLINE | _CZlEntAttr::SELECTED;
    cl.thisEntGrpRoot()->ckInc(c, 1, 0, nullptr);
    Preview q = render(cl.thisEntGrpRoot(), 122, 102, 24);
    ASSERT_TRUE(q.dib);
    const QRect qb = q.inkBox(white());
    EXPECT_EQ(qb.width(), 1);
    EXPECT_NEAR(qb.height(), 97, 1);
}

// ---------------------------------------------------------------- failures

struct Refused {
    int bits, width, height;
};

class PreviewRefused : public PreviewTest, public ::testing::WithParamInterface<Refused> {};

TEST_P(PreviewRefused, GivesNothing) {
    line({0, 0}, {100, 40}, 2);
    Preview p;
    BYTE sentinel = 0;
    p.header = &sentinel;
    p.bits = &sentinel;
    p.dib = root()->ckDrawToDIB(GetParam().width, GetParam().height, GetParam().bits, &p.header, &p.bits);
    EXPECT_FALSE(p.dib);
    EXPECT_EQ(p.header, nullptr);
    EXPECT_EQ(p.bits, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Arguments, PreviewRefused,
                         ::testing::Values(Refused{16, 122, 102}, Refused{32, 122, 102}, Refused{1, 122, 102},
                                           Refused{4, 122, 102}, Refused{0, 122, 102}, Refused{8, 0, 102},
                                           Refused{8, 122, 0}, Refused{24, -1, 5}, Refused{8, 40000, 10},
                                           Refused{24, 20000, 20000}, Refused{8, 5000, 5000}));

TEST_F(PreviewTest, NothingToFit) {
    // No members.
    EXPECT_FALSE(render(root(), 122, 102, 8).dib);
    EXPECT_FALSE(renderOld(root(), 122, 102).dib);
    // A member without extent in either direction.
    line({5, 5}, {5, 5}, 2);
    EXPECT_FALSE(render(root(), 122, 102, 8).dib);
    // Two coincident points still make no extent.
    line({5, 5}, {5, 5}, 3);
    EXPECT_FALSE(render(root(), 122, 102, 24).dib);
}

// ---------------------------------------------------------------- the older form

TEST_F(PreviewTest, OlderFormTableAndPixels) {
    line({0, 0}, {100, 40}, 2);
    line({0, 40}, {100, 0}, 40);
    Preview p = renderOld(root(), 122, 102);
    ASSERT_TRUE(p.dib);
    EXPECT_EQ(p.bitCount(), 8);
    EXPECT_EQ(p.tableAt(0), CKUi::sm_rgbBkg);
    for (int k = 1; k < 256; ++k) EXPECT_EQ(p.tableAt(k), CKUi::sm_rgbs[size_t(k - 1)]) << "entry " << k;
    // Background pixels are entry 0; the drawing colours come back exactly.
    EXPECT_EQ(p.bits[0], 0);
    const std::set<COLORREF> used = coloursOf(p);
    EXPECT_EQ(used, (std::set<COLORREF>{white(), rgb(2), rgb(40)}));
    expectSamePixels(readBack(p), p.decoded());

    // A black screen puts black at entry 0.
    CKUi::sm_rgbBkg = 0;
    Preview dark = renderOld(root(), 122, 102);
    ASSERT_TRUE(dark.dib);
    EXPECT_EQ(dark.tableAt(0), 0u);
    EXPECT_EQ(dark.bits[0], 0);
}

// ---------------------------------------------------------------- a sample drawing

TEST_F(PreviewTest, SampleDrawingReadBackAndKept) {
    const double pi = std::numbers::pi;
    line({-60, -40}, {60, -40}, 1);
    line({60, -40}, {60, 40}, 1);
    line({60, 40}, {-60, 40}, 1);
    line({-60, 40}, {-60, -40}, 1);
    auto* big = new CZlCirc({0, 0}, 25);
    static_cast<_CZlEntAttr&>(*big) = attr(5);
    root()->ckInc(big, 1, 0, nullptr);
    for (int i = 0; i < 6; ++i) {
        auto* hole = new CZlCirc({35 * std::cos(i * pi / 3), 35 * std::sin(i * pi / 3)}, 3);
        static_cast<_CZlEntAttr&>(*hole) = attr(2);
        root()->ckInc(hole, 1, 0, nullptr);
    }
    line({-70, 0}, {70, 0}, 3, _CZlEntAttr::CLINE);
    line({0, -50}, {0, 50}, 3, _CZlEntAttr::CLINE);
    line({-50, -30}, {-20, -30}, 2, _CZlEntAttr::SELECTED);

    Preview p8 = render(root(), 122, 102, 8);
    Preview p24 = render(root(), 122, 102, 24);
    Preview old = renderOld(root(), 122, 102);
    ASSERT_TRUE(p8.dib && p24.dib && old.dib);
    const QImage back8 = readBack(p8);
    const QImage back24 = readBack(p24);
    expectSamePixels(back8, p8.decoded());
    expectSamePixels(back24, p24.decoded());
    keepImage(back8, "preview_sample_8bit.png");
    keepImage(back24, "preview_sample_24bit.png");
    keepImage(readBack(old), "preview_sample_older.png");

    // The bitmaps agree where the 24-bit colours are in the fixed table; the selected line is
    // drawn in its own colour.
    zldib::CPaletteIndexer idx(zldib::fixedPalette());
    int differ = 0;
    for (int y = 0; y < 102; ++y)
        for (int x = 0; x < 122; ++x)
            differ += zldib::fixedPalette()[idx.indexOf(p24.pixel(x, y))] != p8.pixel(x, y);
    EXPECT_EQ(differ, 0);
    EXPECT_FALSE(coloursOf(p24).count(CKUi::sm_rgbExs[0]));
    // The outline's corners lie inside the 5-pixel margin and the drawing is centred.
    const QRect box = p24.inkBox(white());
    EXPECT_NEAR((box.left() + box.right()) / 2.0, 61, 1.5);
    EXPECT_NEAR((box.top() + box.bottom()) / 2.0, 51, 1.5);
}

} // namespace
