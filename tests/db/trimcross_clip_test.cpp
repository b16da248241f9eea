// Clip texts of coordinate dimensions: the origin (kind 24) masks the boxes of both its texts,
// and a dimension copied into the clip stack for printing carries both value texts computed
// afresh and its value-computed flag.

#include "tests/db/drawdb_support.h"
#include "tests/db/text_dimrad_support.h"

#include "db/core/int_array.h"
#include "db/text/dimz.h"

#include <gtest/gtest.h>

#include <vector>

namespace trimcross_clip_tests {

using drawdbtest::DrawDb;

class CoordClip : public DrawDb {
protected:
    void SetUp() override {
        DrawDb::SetUp();
        base.ckGetCZlEnv()->m_dDimTxtOff = 1.0;
        base.ckSetWorkDB(1);
    }
    // A coordinate dimension of the kind from the origin o (format 4, circle mark), its
    // texts clip texts.
    CZlDimz* coordinate(int kind, const tagDVT2D& o, const tagDVT2D& p1, const tagDVT2D& p2) {
        auto* d = new CZlDimz();
        dimradtest::commonAttrs(*d, kind);
        static_cast<_CZlEntAttr&>(*d) = drawdbtest::attr(1);
        d->m_strAttr.m_font = texttest::strokeFont(5, 5, 0.5, 1, 4);
        d->m_strAttr.m_font.m_iFont = 2; // a face with glyphs, so that the picture shows the texts
        d->m_strAttr.m_font._ckSetClipTextOn();
        d->m_dimAttr.ckSetDimA_UnitDisp(0);
        d->m_dimAttr.m_byDecimals = 1;
        d->m_dimAttr.ckSetDimA_sw1(1);
        d->m_dimAttr.ckSetDimA_sw2(1);
        d->m_dimAttr.m_byLeaderTerm = 4;
        d->m_dimAttr.m_byTermEnd = 1;
        d->m_dimAttr.m_byTermStart = 0;
        d->m_termLength = 3;
        d->m_overshoot = 2;
        d->m_markHeight = kind == 24 ? 6 : 2;
        d->m_pts[0] = o;
        d->m_pts[1] = p1;
        d->m_pts[2] = d->m_pts[3] = p2;
        if (kind == 24) {
            d->m_strAttr.m_str = QStringLiteral("XO");
            d->m_yText = QStringLiteral("YO");
        }
        d->ckChxEntPnt(root(), nullptr, 1, nullptr);
        d->ckCalReg2D(nullptr, root());
        return d;
    }
    // Puts the surface on the printer, over this drawing.
    void onPrinter(CKDC& pdc, CRecordDC& printer) {
        pdc.kInit(400, 300, 4, -4);
        pdc.kOnViewPrint(nullptr, &printer, nullptr);
        pdc.coSetDbBase(&base);
        pdc.coSetEntGrp(root());
    }
    // The middle of a box.
    static tagDVT2D middleOf(const tagDVT2D* b) {
        return {(b[0].x + b[1].x + b[2].x + b[3].x) / 4, (b[0].y + b[1].y + b[2].y + b[3].y) / 4};
    }
    // Pixels of the colour inside the box (world corners), one pixel in from its edges.
    static int colourInBox(const QImage& im, const tagDVT2D* box, QRgb colour) {
        CKDReg2D r;
        r.kInit(box[0]);
        r.kExpand(4, box);
        int n = 0;
        for (int y = int(std::ceil(300 - 4 * r.vmax.y)) + 1; y <= int(std::floor(300 - 4 * r.vmin.y)) - 1;
             ++y)
            for (int x = int(std::ceil(400 + 4 * r.vmin.x)) + 1; x <= int(std::floor(400 + 4 * r.vmax.x)) - 1;
                 ++x)
                n += (im.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
        return n;
    }
};

TEST_F(CoordClip, OriginMasksBothTextBoxes) {
    CZlDimz* org = coordinate(24, {-30, -20}, {-30, -20}, {-30, -20});
    add(org);
    // Lines in their own colour across the X text (below the axis) and the Y text (left of it).
    const tagDVT2D* xBox = org->m_textBox;
    const tagDVT2D* yBox = org->_ckSecondTextBox();
    ASSERT_NE(yBox, nullptr);
    const tagDVT2D mx = middleOf(xBox), my = middleOf(yBox);
    add(drawdbtest::line({mx.x - 40, mx.y + 0.3}, {mx.x + 40, mx.y + 0.3}, drawdbtest::attr(2)));
    add(drawdbtest::line({my.x + 0.3, my.y - 40}, {my.x + 0.3, my.y + 40}, drawdbtest::attr(2)));
    add(drawdbtest::line({my.x - 2, my.y - 1.2}, {my.x + 2, my.y + 1.7}, drawdbtest::attr(2)));

    const QImage masked = renderRoot("trimcross_coordinate_origin_masked.png");
    // The line's colour, read well away from every box.
    const QRgb bkg = masked.pixel(2, 2);
    QRgb lineColour = bkg;
    const int lx = int(400 + 4 * (mx.x + 35)), ly = int(300 - 4 * (mx.y + 0.3));
    for (int y = ly - 3; y <= ly + 3 && lineColour == bkg; ++y)
        lineColour = masked.pixel(lx, y);
    ASSERT_NE(lineColour & 0xFFFFFF, bkg & 0xFFFFFF);
    tagDVT2D xb[4], yb[4];
    ASSERT_EQ(org->ckVGetClipTextBox(&kdc, xb), 1);
    ASSERT_EQ(org->ckVGetClipTextBox2(&kdc, yb), 1);
    EXPECT_EQ(colourInBox(masked, xb, lineColour), 0) << "the X text's box";
    EXPECT_EQ(colourInBox(masked, yb, lineColour), 0) << "the Y text's box";

    // Without the clip flag the lines show through both boxes.
    org->m_strAttr.m_font._ckSetClipTextOff();
    const QImage plain = renderRoot("trimcross_coordinate_origin_plain.png");
    EXPECT_GT(colourInBox(plain, xb, lineColour), 0);
    EXPECT_GT(colourInBox(plain, yb, lineColour), 0);
}

TEST_F(CoordClip, OnlyTheOriginHasASecondMask) {
    CZlDimz* org = coordinate(24, {0, 0}, {0, 0}, {0, 0});
    CZlDimz* both = coordinate(25, {0, 0}, {40, 20}, {55, 35});
    CZlDimz* one = coordinate(26, {0, 0}, {-40, 20}, {-55, 35});
    struct Case {
        const char* what;
        CZlDimz* d;
        size_t masks;
    } cases[] = {{"origin", org, 2}, {"both values", both, 1}, {"one value", one, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tagDVT2D box[4];
        EXPECT_EQ(c.d->ckVGetClipTextBox2(&kdc, box), c.masks == 2 ? 1 : 0);
        CZlEnt* ents[1] = {c.d};
        CKIntAr list;
        list.kInc(0);
        rec.clear();
        kdc.kSetDrawClipText(2);
        EXPECT_EQ(zldraw::ckDrawClipArea(root(), &kdc, ents, list), 1);
        size_t polygons = 0;
        for (const CDrawRecord& r : recs())
            polygons += r.kind == CDrawRecord::POLYGON;
        EXPECT_EQ(polygons, c.masks);
    }
    // An origin without its second text masks one box.
    org->m_yText.clear();
    tagDVT2D box[4];
    EXPECT_EQ(org->ckVGetClipTextBox2(&kdc, box), 0);
    for (CZlDimz* d : {org, both, one})
        d->ckDel();
}

TEST_F(CoordClip, PrintedCopiesCarryBothValueTextsAndTheComputedFlag) {
    // Stored texts that are no longer the measured values: the copies get them afresh.
    CZlDimz* both = coordinate(25, {-80, -40}, {40, 20}, {55, 35});
    add(both);
    CZlDimz* org = coordinate(24, {-80, -40}, {-80, -40}, {-80, -40});
    add(org);
    both->m_strAttr.m_str = QStringLiteral("1.5");
    both->m_yText = QStringLiteral("7.5");
    ASSERT_EQ(both->ckIsClipText(), 1);

    CRecordDC printer(drawdbtest::printerDevice());
    CKDC pdc;
    onPrinter(pdc, printer);
    zldraw::CZlClipStack stack;
    zldraw::ckClipStack(root(), &pdc, stack, 0, 0, 0, -1);
    ASSERT_EQ(stack.size(), 2u);
    auto* c25 = dynamic_cast<CZlDimz*>(stack[0]);
    auto* c24 = dynamic_cast<CZlDimz*>(stack[1]);
    ASSERT_TRUE(c25 && c24);
    EXPECT_EQ(c25->m_strAttr.m_str, QStringLiteral("120.0"));
    EXPECT_EQ(c25->m_yText, QStringLiteral("60.0")) << "the second value text";
    EXPECT_EQ(c24->m_strAttr.m_str, QStringLiteral("XO"));
    EXPECT_EQ(c24->m_yText, QStringLiteral("YO"));
    for (CZlEnt* c : stack)
        EXPECT_TRUE(c->m_wFlag & 0x40) << "value computed";
    EXPECT_EQ(both->m_yText, QStringLiteral("7.5")) << "the drawing's own texts stay";
    EXPECT_FALSE(both->m_wFlag & 0x40);
    zldraw::ckClipStackFree(stack);

    // On a preview with reselection every copy is marked selected, the flag notwithstanding.
    pdc.ckSetDCType(1);
    zldraw::ckClipStack(root(), &pdc, stack, 0, 0, 1, -1);
    ASSERT_EQ(stack.size(), 2u);
    for (CZlEnt* c : stack) {
        EXPECT_TRUE(c->ckIsSelected());
        EXPECT_TRUE(c->m_wFlag & 0x40);
    }
    zldraw::ckClipStackFree(stack);

    // On the screen the copies are not recomputed.
    zldraw::ckClipStack(root(), &kdc, stack, 0, 0, 0, -1);
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_EQ(static_cast<CZlDimz*>(stack[0])->m_yText, QStringLiteral("7.5"));
    EXPECT_FALSE(stack[0]->m_wFlag & 0x40);
    zldraw::ckClipStackFree(stack);
}

TEST_F(CoordClip, OriginBoxesTurnWithThePage) {
    // Printed at a quarter turn about (10, 5): both text boxes of the origin's copy are the
    // upright boxes turned about that point, so its masks stand where its texts are printed.
    CZlDimz* org = coordinate(24, {-30, -20}, {-30, -20}, {-30, -20});
    add(org);
    const double angle = std::acos(-1.0) / 2;
    const tagDVT2D centre{10, 5};
    base.ckSetPrintAngle(&angle);
    base.ckSetPrintOrgVt(&centre);
    double got = 0;
    base.ckGetPrintAngle(&got);
    ASSERT_EQ(got, angle);
    org->ckCalReg2D(nullptr, root());
    auto turned = [&](const tagDVT2D& p) {
        return tagDVT2D{centre.x - (p.y - centre.y), centre.y + (p.x - centre.x)};
    };
    const tagDVT2D x0 = middleOf(org->m_textBox), y0 = middleOf(org->m_yTextBox);

    CRecordDC printer(drawdbtest::printerDevice());
    CKDC pdc;
    onPrinter(pdc, printer);
    zldraw::CZlClipStack stack;
    zldraw::ckClipStack(root(), &pdc, stack, 0, 0, 0, -1);
    ASSERT_EQ(stack.size(), 1u);
    auto* copy = static_cast<CZlDimz*>(stack[0]);
    const tagDVT2D x1 = middleOf(copy->m_textBox), y1 = middleOf(copy->m_yTextBox);
    EXPECT_NEAR(x1.x, turned(x0).x, 1e-9);
    EXPECT_NEAR(x1.y, turned(x0).y, 1e-9);
    EXPECT_NEAR(y1.x, turned(y0).x, 1e-9);
    EXPECT_NEAR(y1.y, turned(y0).y, 1e-9);
    CKDReg2D reg;
    copy->ckGetReg2D(&reg);
    EXPECT_TRUE(reg.kIsInSide(y1, 1e-9));
    // The masks follow the boxes.
    CKIntAr all;
    all.kInc(0);
    printer.clear();
    pdc.kSetDrawClipText(2);
    EXPECT_EQ(zldraw::ckDrawClipArea(root(), &pdc, stack.data(), all), 1);
    size_t polygons = 0;
    for (const CDrawRecord& r : printer.records())
        polygons += r.kind == CDrawRecord::POLYGON;
    EXPECT_EQ(polygons, 2u);
    zldraw::ckClipStackFree(stack);
}

} // namespace trimcross_clip_tests
