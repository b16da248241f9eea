// The direct drawing of a transform packet: the selection drawn through the transform onto an
// image, texts as boxes, with the surface's state put back afterwards.

#include "undo_transform_support.h"

#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/draw/painter_dc.h"
#include "db/geom/trans_packet.h"
#include "db/text/atext.h"
#include "tests/db/text_diml_support.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

constexpr QRgb kWhiteDirect = 0xFFFFFF;

// An 800 x 600 image at 4 pixels a unit with (0, 0) in the middle, and its surface.
struct DirectCanvas {
    QImage image{800, 600, QImage::Format_RGB32};
    CImageDC dc{&image};
    CKDC kdc;
    explicit DirectCanvas(CZlBase& db) {
        CKDC::sm_ckUI.kInit(0);
        image.fill(QColor(Qt::white));
        kdc.kInit(400, 300, 4, -4);
        kdc.kOnViewDraw(nullptr, &dc, CRect(0, 0, 800, 600), CRect(0, 0, 800, 600));
        kdc.coSetDbBase(&db);
        kdc.coSetEntGrp(db.thisEntGrpRoot());
        kdc.kBeginDraw();
    }
    // Inked pixels inside a drawing-unit rectangle.
    int inked(double x0, double y0, double x1, double y1) const {
        int cn = 0;
        for (int x = std::max(0, int(400 + 4 * x0)); x <= std::min(799, int(400 + 4 * x1)); ++x)
            for (int y = std::max(0, int(300 - 4 * y1)); y <= std::min(599, int(300 - 4 * y0)); ++y)
                cn += (image.pixel(x, y) & 0xFFFFFF) != kWhiteDirect;
        return cn;
    }
    // Whether the pixel at a drawing point (within one pixel) has the colour.
    bool hasColour(const tagDVT2D& p, COLORREF c) const {
        const QRgb want = qRgb(GetRValue(c), GetGValue(c), GetBValue(c)) & 0xFFFFFF;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if ((image.pixel(int(400 + 4 * p.x) + dx, int(300 - 4 * p.y) + dy) & 0xFFFFFF) == want) return true;
        return false;
    }
};

// Shown attributes in a colour other than the operation colour.
_CZlEntAttr shownDirect() {
    _CZlEntAttr a;
    a.m_mcColor1.setIndex(3);
    a.m_mcColor2.setIndex(3);
    a.m_wLayer = 1;
    a.m_byLType = 1;
    a.m_byPen1 = a.m_byPen2 = 1;
    return a;
}

CZlLine* lineDirect(tagDVT2D a, tagDVT2D b) { return new CZlLine(shownDirect(), a, b); }

void selectDirect(CZlEntGrp& g, int i) {
    CZlEnt* e = g.ckGetEntAt(i);
    e->_ckSelOn();
    g._ckIncSelCnAr(e, i);
}

// A line, a text and a dimension, selected, drawn moved by (60, 0): each at its new place
// only, the text as its box in the operation colour, the dimension's value as an empty box;
// the surface's transform, operation switch, pen and raster mode are as before.
TEST(TransformDirectDraw, SelectionDrawnMovedWithTextsAsBoxes) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    g.ckInc(lineDirect({-90, 40}, {-50, 40}), 1, 0, nullptr);
    auto* text = texttest::makeText(&g, {-90, 20}, texttest::strokeFont(5, 5), QStringLiteral("ABCD"));
    static_cast<_CZlEntAttr&>(*text) = shownDirect();
    g.ckInc(text, 1, 0, nullptr);
    CZlDiml* made = dimltest::makeDiml(&g, {-90, -40}, {-50, -40}, {-90, -20});
    made->m_mcColor1.setIndex(3);
    made->m_mcColor2.setIndex(3);
    g.ckInc(made, 1, 0, nullptr);
    g.ckInc(lineDirect({-90, -60}, {-50, -60}), 1, 0, nullptr); // not selected
    for (int i : {0, 1, 2}) selectDirect(g, i);
    auto* dim = static_cast<CZlDim*>(g.ckGetEntAt(2));
    const CKDReg2D dimReg = dim->m_reg;

    DirectCanvas c(db);
    CKTransPacket p;
    p.ckInitAs({0, 0}, {60, 0}, 0.0, 1.0, 1.0, 0, 0); // moved by (60, 0), no turn
    CDC& cdc = *c.kdc.thisDC();
    CPen* const penBefore = cdc.SelectObject(CDC::stockPen(BLACK_PEN));
    cdc.SelectObject(penBefore);
    const int ropBefore = cdc.SetROP2(R2_NOT);
    ASSERT_EQ(p.coDrawTrans(&c.kdc, &db, nullptr, 0), 1);
    c.kdc.kEndDraw();
    c.image.save(tvtest::artifactPath(QStringLiteral("transform_direct_draw.png")));

    EXPECT_EQ(cdc.SetROP2(ropBefore), R2_NOT);
    EXPECT_EQ(cdc.SelectObject(penBefore), penBefore);
    EXPECT_EQ(c.kdc.m_pcTrans, nullptr);
    EXPECT_EQ(c.kdc.m_uTrans, 0u);
    EXPECT_EQ(c.kdc.ckIsDrawAsOp(), 0);

    EXPECT_GT(c.inked(-32, 38, 12, 42), 100); // the line at its new place
    EXPECT_EQ(c.inked(-95, -70, -45, 45), 0); // nothing at the old places
    EXPECT_EQ(c.inked(-32, -62, 12, -58), 0); // nor of the unselected line
    // The text's box at its new place, in the operation colour, along all four sides.
    for (int k = 0; k < 4; ++k) {
        const tagDVT2D a = text->m_vtBox[k], b = text->m_vtBox[(k + 1) % 4];
        const tagDVT2D mid{(a.x + b.x) / 2 + 60, (a.y + b.y) / 2};
        EXPECT_TRUE(c.hasColour(mid, CKUi::sm_rgbOpe)) << k;
    }
    // The dimension: its lines and a box where the value goes, empty inside.
    EXPECT_GT(c.inked(-32, -42, 12, -18), 100);
    const tagDVT2D* box = dim->m_textBox;
    ASSERT_GT(box[1].x - box[0].x, 1.0);
    const tagDVT2D mid{(box[0].x + box[2].x) / 2 + 60, (box[0].y + box[2].y) / 2};
    EXPECT_TRUE(c.hasColour({(box[0].x + box[1].x) / 2 + 60, (box[0].y + box[1].y) / 2}, CKUi::sm_rgbOpe));
    EXPECT_EQ(c.inked(mid.x - 0.5, mid.y - 0.3, mid.x + 0.5, mid.y + 0.3), 0); // no digits
    // The entities are untouched.
    EXPECT_EQ(dim->m_reg.vmin.x, dimReg.vmin.x);
    EXPECT_EQ(g.ckGetEntCn(), 4);
    EXPECT_EQ(g.ckGetSelCn(), 3);
}

// Popped-in members behind a symbol drawn above its figure are hidden with flag bit 1; behind
// a symbol of another mode they are drawn. Nothing selected or no surface: nothing drawn.
TEST(TransformDirectDraw, PoppedInMembersAndEmptySelections) {
    for (BYTE mode : {BYTE(3), BYTE(1)}) {
        SCOPED_TRACE(int(mode));
        CZlBase db;
        CZlEntGrp& g = *db.thisEntGrpRoot();
        auto* sym = new CZlSymb();
        sym->m_bySymb = mode;
        g.ckInc(sym, 1, 0, nullptr);
        auto* popped = lineDirect({-40, 10}, {-10, 10});
        popped->m_bySymb = 1;
        popped->m_wFlag = _CZlEntAttr::POPIN;
        g.ckInc(popped, 1, 0, nullptr);
        g.ckInc(lineDirect({-40, -10}, {-10, -10}), 1, 0, nullptr);
        CKTransPacket p;
        p.ckInitAs({0, 0}, {50, 0}, 0.0, 1.0, 1.0, 0, 0);
        {
            DirectCanvas c(db);
            EXPECT_EQ(p.coDrawTrans(&c.kdc, &db, nullptr, 2), 0); // nothing selected
            EXPECT_EQ(c.inked(-50, -50, 50, 50), 0);
        }
        for (int i : {0, 1, 2}) selectDirect(g, i);
        EXPECT_EQ(p.coDrawTrans(nullptr, &db, nullptr, 2), 0);
        DirectCanvas c(db);
        ASSERT_EQ(p.coDrawTrans(&c.kdc, &db, &db, 2), 1);
        c.kdc.kEndDraw();
        if (mode == 3) c.image.save(tvtest::artifactPath(QStringLiteral("transform_direct_popin.png")));
        EXPECT_GT(c.inked(8, -12, 42, -8), 50);
        if (mode == 3) EXPECT_EQ(c.inked(8, 8, 42, 12), 0);
        else EXPECT_GT(c.inked(8, 8, 42, 12), 50);
    }
}

// A packet never updated draws nothing and, destroyed, deletes nothing.
TEST(TransformDirectDraw, NeverUpdatedPacketDrawsAndDeletesNothing) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    g.ckInc(lineDirect({-40, 10}, {-10, 10}), 1, 0, nullptr);
    selectDirect(g, 0);
    DirectCanvas c(db);
    {
        CKTransPacket p;
        EXPECT_EQ(p.czDraw(&c.kdc), 0);
    }
    c.kdc.kEndDraw();
    EXPECT_EQ(c.inked(-50, -50, 50, 50), 0);
    EXPECT_EQ(g.ckGetEntCn(), 1);
    EXPECT_EQ(g.ckGetSelCn(), 1);
    // Once updated, the work drawing is drawn: the copy where the transform puts it.
    CKTransPacket q;
    q.ckInitAs({0, 0}, {50, 0}, 0.0, 1.0, 1.0, 0, 0);
    ASSERT_EQ(q.ckUpdateTransDb(&db, &db, nullptr, 0), 1);
    DirectCanvas d(db);
    EXPECT_EQ(q.czDraw(&d.kdc), 1);
    d.kdc.kEndDraw();
    EXPECT_GT(d.inked(8, 8, 42, 12), 50);
    EXPECT_EQ(d.inked(-42, 8, -8, 12), 0);
}

// A block draws its members through the transform, leaving out its construction lines.
TEST(TransformDirectDraw, BlockMembersWithoutConstructionLines) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    auto* blk = new CZlBlock(&g);
    static_cast<_CZlEntAttr&>(*blk) = shownDirect();
    blk->thisGrp()->ckInc(lineDirect({-40, 10}, {-10, 10}), 1, 0, nullptr);
    CZlLine* cl = lineDirect({-40, -10}, {-10, -10});
    cl->m_wFlag |= _CZlEntAttr::CLINE;
    blk->thisGrp()->ckInc(cl, 1, 0, nullptr);
    blk->ckCalReg2D(nullptr, &g);
    g.ckInc(blk, 1, 0, nullptr);
    selectDirect(g, 0);
    CKTransPacket p;
    p.ckInitAs({0, 0}, {50, 0}, 0.0, 1.0, 1.0, 0, 0);
    DirectCanvas c(db);
    ASSERT_EQ(p.coDrawTrans(&c.kdc, &db, nullptr, 0), 1);
    c.kdc.kEndDraw();
    EXPECT_GT(c.inked(8, 8, 42, 12), 50);
    EXPECT_EQ(c.inked(8, -12, 42, -8), 0);
    EXPECT_EQ(c.inked(-45, -15, -5, 15), 0);
    EXPECT_EQ(c.kdc.thisEntGrp(), &g);
}

} // namespace
