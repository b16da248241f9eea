// Text entities drawn through the drawing of the database: what they paint stays inside their
// region; an empty text paints nothing. The picture is kept as an artefact.

#include "tests/db/drawdb_support.h"
#include "tests/db/text_entity_support.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace drawdbtest;

namespace {

class TextDraw : public DrawDb {
protected:
    CZlAText* text(const tagDVT2D& at, const tagDVT2D& dir, int font, const QString& s) {
        // Qt-font texts are measured without character spacing but drawn with it: spacing 0.
        _CZlFont f = texttest::strokeFont(10, 10, 0, 2, 1);
        f.m_vtDir = dir;
        f.m_iFont = font;
        CZlAText* t = texttest::makeText(root(), at, f, s);
        static_cast<_CZlEntAttr&>(*t) = attr(1);
        add(t);
        return t;
    }
};

TEST_F(TextDraw, QtFontTextsPaintInsideTheirRegion) {
    std::vector<CZlAText*> texts = {
        text({-90, 40}, {1, 0}, 2, QStringLiteral("図面 Text")),
        text({-90, 0}, {1, 0}, 1, QStringLiteral("寸法 A-1")),
        text({60, -60}, {0, 1}, 2, QStringLiteral("縦 Up")),
        text({-90, -50}, {1, 0}, 2, QString()),
    };
    const QImage image = renderRoot("text_entities.png");
    const COLORREF bkg = CKUi::sm_rgbBkg;

    // The regions grown by a tenth of the 40-pixel height and a pixel.
    std::vector<CKDReg2D> regions;
    for (CZlAText* t : texts) regions.push_back(t->m_reg);
    const auto [painted, outside] = paintedOutside(image, regions, 5);
    EXPECT_GT(painted, 200);
    EXPECT_EQ(outside, 0);
    // The empty text's spot stays empty.
    for (int y = 490; y < 510; ++y)
        for (int x = 30; x < 60; ++x) {
            const QRgb p = image.pixel(x, y);
            EXPECT_EQ(RGB(qRed(p), qGreen(p), qBlue(p)), bkg) << x << "," << y;
        }
}

TEST_F(TextDraw, EmptyTextsRecordNothing) {
    CZlAText* empty = text({0, 0}, {1, 0}, 2, QString());
    CZlAText* full = text({0, 20}, {1, 0}, 2, QStringLiteral("A"));
    view(CRect(0, 0, 800, 600));
    kdc.kBeginDraw();
    EXPECT_EQ(empty->ckDraw(&kdc), 1);
    EXPECT_TRUE(recs().empty());
    EXPECT_EQ(full->ckDraw(&kdc), 1);
    EXPECT_FALSE(recs().empty());
    kdc.kEndDraw();
}

} // namespace
