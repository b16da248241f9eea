// Qt-font (TrueType) text drawing, the text entry point, labels and plain text output, on a
// recording device and on images (a sheet of texts kept as a PNG artefact).

#include "db/core/base.h"
#include "db/core/env.h"
#include "db/draw/kdc.h"
#include "db/draw/painter_dc.h"
#include "db/draw/record_dc.h"
#include "db/geom/reg2d.h"
#include "db/text/font.h"
#include "db/text/font_table.h"
#include "db/text/text_measure.h"
#include "draw_test_support.h"
#include "text_entity_support.h"
#include "font/font_store.h"
#include "font/tv_font.h"
#include "tests/support/test_env.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Draws TrueType texts through a CKDC and checks what arrives on the device. TFSurface sends the
// output to a recorder, so that font, position and escapement of single records can be compared.
// ImageSurface paints pixels, which are counted as ink and kept as pictures. The fonts come from
// textFont, whose spacings follow from the height. A CKDC needs its scale and its device before it
// can draw, so the constructors of both surfaces do this first. Tests that choose a face by index
// also attach a CZlBase, whose font table resolves the index.
_CZlFont textFont(double h, int fontIndex = 0, int code = 1) {
    _CZlFont f = texttest::strokeFont(h, h, h / 10, h / 5, code);
    f.m_iFont = fontIndex;
    return f;
}

// World (0, 0) lies at device (1000, 1000), the middle of the recorder. The y scale is negative
// because device y grows downwards while world y grows upwards.
struct TFSurface {
    explicit TFSurface(double scale) : rec(2000, 2000) {
        dc.kInit(1000, 1000, scale, -scale);
        dc.kOnViewDraw(nullptr, &rec, CRect(0, 0, 2000, 2000), CRect(0, 0, 2000, 2000));
    }
    // The pointers refer to the recorder's own records, so use them before the next clear() or
    // drawing call.
    std::vector<const CDrawRecord*> texts() const {
        std::vector<const CDrawRecord*> out;
        for (const CDrawRecord& r : rec.records())
            if (r.kind == CDrawRecord::TEXT) out.push_back(&r);
        return out;
    }
    // The count handed to the text drawing includes the closing null, hence size() + 1: "Ab" goes
    // in as 3.
    void drawTF(const std::u16string& text, const _CZlFont& f, tagDVT2D at = {0, 0}) {
        dc.kDrawTextTF(&at, nullptr, int(text.size()) + 1, text.c_str(), &f, 0, 1, 0, 1, nullptr);
    }
    // Declared before dc, so it is built first and destroyed last; dc draws on it for its whole
    // life.
    CRecordDC rec;
    CKDC dc;
};

// A white image drawn on through a surface at 4 pixels a unit, the world origin 20 pixels in
// from the bottom left corner, black pen, for a drawing.
struct ImageSurface {
    // The comma expression paints the image white before idc is built on it; a new QImage has
    // undefined pixels, which would count as ink. It relies on image being declared before idc.
    // The pen is selected last, when device, drawing and kBeginDraw are in place.
    ImageSurface(int w, int h, CZlBase* base) : image(w, h, QImage::Format_RGB32), idc((image.fill(Qt::white), &image)) {
        dc.kInit(20, h - 20, 4, -4);
        dc.kOnViewDraw(nullptr, &idc, CRect(0, 0, w, h), CRect(0, 0, w, h));
        dc.coSetDbBase(base);
        dc.kBeginDraw();
        dc._ckSelectNewPen(1, 0x000000);
    }
    // Pixels not white in rows y0 to y1.
    int ink(int y0, int y1) const {
        int n = 0;
        // Row y1 itself is not counted, and both limits must lie within the image height, because
        // QImage::pixel has no valid answer outside the image. Partly covered, grey edge pixels
        // count as ink too.
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) != qRgb(255, 255, 255);
        return n;
    }
    QImage image;
    CImageDC idc;
    CKDC dc;
};

class TrueTypeDraw : public drawtest::DrawEnv {};

TEST_F(TrueTypeDraw, FontOfARecord) {
    TFSurface s(2);
    _CZlFont f = textFont(10);
    f._ckSetItalicTextOn();
    // Escapement is in tenths of a degree, counted anticlockwise from the x axis: world direction
    // (0, 1) points up and gives 900, (0, -1) gives 2700.
    struct Case {
        tagDVT2D dir;
        int escapement;
    } cases[] = {{{1, 0}, 0}, {{0, -1}, 2700}, {{0, 1}, 900}, {{-1, 0}, 1800}};
    for (const Case& k : cases) {
        f.m_vtDir = k.dir;
        s.rec.clear();
        s.drawTF(u"Ab", f);
        const auto t = s.texts();
        ASSERT_EQ(t.size(), 2u); // one character at a time
        for (const CDrawRecord* r : t) {
            // A height of 10 units at 2 pixels a unit makes 20 pixels.
            EXPECT_EQ(r->font.pixelSize(), 20);
            EXPECT_TRUE(r->font.italic());
            EXPECT_EQ(r->escapement, k.escapement);
        }
        EXPECT_EQ(t[0]->text, QString("A"));
        EXPECT_EQ(t[1]->text, QString("b"));
        // Along the direction: the second character follows the first.
        const double along = (t[1]->pts[0].x - t[0]->pts[0].x) * k.dir.x - (t[1]->pts[0].y - t[0]->pts[0].y) * k.dir.y;
        // Device y runs against world y, so the y term is subtracted above. For direction (0, 1)
        // the second character has the smaller device y, and the result is still positive.
        EXPECT_GT(along, 0);
    }
    // kSetTrueFont answers the font it replaced; a height of 32768 device units or more
    // makes no font and leaves the selection alone.
    CFont* before = s.rec.currentFont();
    f.m_dHeight = 10;
    EXPECT_EQ(s.dc.kSetTrueFont(&f), before);
    EXPECT_EQ(s.rec.currentFont()->font().pixelSize(), 20);
    CFont* now = s.rec.currentFont();
    // At 2 pixels a unit this is 16384 * 2 = 32768, the first height refused. The 16383.7 tried
    // below comes to 32767.4 and is still accepted.
    f.m_dHeight = 16384;
    EXPECT_EQ(s.dc.kSetTrueFont(&f), nullptr);
    EXPECT_EQ(s.rec.currentFont(), now);
    f.m_dHeight = 16383.7;
    EXPECT_NE(s.dc.kSetTrueFont(&f), nullptr);
    // Deep zoom: characters whose font cannot be made are left out, the layout goes on.
    s.rec.clear();
    f.m_dHeight = 1e6;
    s.drawTF(u"AB", f);
    EXPECT_TRUE(s.texts().empty());
}

TEST_F(TrueTypeDraw, MirroredRecordsDrawUnmirroredAndMeasureStably) {
    TFSurface a(3), b(3);
    _CZlFont f = textFont(12, 0, 5);
    a.drawTF(u"Text テキスト", f);
    // The same font is drawn again with just the mirror flag added. Equal texts at equal points
    // show that the flag changes neither the order nor the layout of the characters.
    f._ckSetMirror(1);
    b.drawTF(u"Text テキスト", f);
    const auto ta = a.texts(), tb = b.texts();
    ASSERT_EQ(ta.size(), 9u); // the blank too
    ASSERT_EQ(ta.size(), tb.size());
    for (size_t i = 0; i < ta.size(); ++i) {
        EXPECT_EQ(ta[i]->pts[0], tb[i]->pts[0]);
        EXPECT_EQ(ta[i]->text, tb[i]->text);
    }
    // Both measurements use the same mirrored font and surface. Unequal results would mean that
    // the first call left something behind which changes the second.
    tyTEXTVOL v1, v2;
    ASSERT_GT(a.dc.kGetTextVolumeTF(10, u"Text テキスト", &f, &v1, 1, 0), 0);
    a.dc.kGetTextVolumeTF(10, u"Text テキスト", &f, &v2, 1, 0);
    EXPECT_EQ(v1.m_dWidth, v2.m_dWidth);
    EXPECT_EQ(v1.m_dHeight, v2.m_dHeight);
    EXPECT_GT(v1.m_dWidth, 0);
}

TEST_F(TrueTypeDraw, CharactersFollowTheMeasuredBox) {
    // At several scales the characters' points lie in the measured box, and the last
    // character ends near its right edge.
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        // The pixel scale shrinks as the font grows, so the text is 40 pixels high in each round:
        // 40000 pixels a unit times 0.001, or 0.000004 times 1e7. What varies is the size of the
        // world coordinates.
        TFSurface s(40 / scale);
        const _CZlFont f = textFont(scale);
        tagDVT2D box[4];
        const tagDVT2D at{0, 0};
        const std::u16string text = u"ABCxyz 漢字";
        s.dc.kDrawTextTF(&at, nullptr, int(text.size()) + 1, text.c_str(), &f, 0, 1, 0, 1, box);
        const auto t = s.texts();
        ASSERT_EQ(t.size(), text.size()) << scale;
        tagDVT2D p0;
        s.dc.kDCtoMM(t.front()->pts[0], p0);
        // The first character's recorded point is the upper left corner of the box: x from corner
        // 0, y from corner 3. The tolerance of 0.03 heights is 1.2 pixels, which leaves room for
        // rounding to whole device points.
        EXPECT_NEAR(p0.x, box[0].x, 0.03 * scale) << scale;
        EXPECT_NEAR(p0.y, box[3].y, 0.03 * scale) << scale;
        tagDVT2D pl;
        s.dc.kDCtoMM(t.back()->pts[0], pl);
        EXPECT_LT(pl.x, box[1].x) << scale;
        // The last character starts less than 1.2 heights before the right edge, so the measured
        // width cannot run far past the drawn text.
        EXPECT_GT(pl.x, box[1].x - 1.2 * scale) << scale;
    }
}

TEST_F(TrueTypeDraw, EntryPointPicksTheDrawerAndKeepsTheLineType) {
    CZlBase base{1};
    TFSurface s(4);
    s.dc.coSetDbBase(&base);
    // A line type set beforehand must come back after both the TrueType and the stroke drawing,
    // since the surface is used further by the caller.
    s.dc.m_iLType = 3;
    const tagDVT2D at{0, 0};
    // Index 2 of a new drawing is a TrueType face, index 0 the stroke font.
    const _CZlFont tt = textFont(10, 2), st = textFont(10, 0);
    s.dc.kDrawText(&at, nullptr, 3, u"AB", &tt, 0, 1, 0, 1, nullptr);
    EXPECT_EQ(s.texts().size(), 2u);
    EXPECT_EQ(s.dc.m_iLType, 3);
    s.rec.clear();
    s.dc.kDrawText(&at, nullptr, 3, u"AB", &st, 0, 1, 0, 1, nullptr);
    // Stroke characters leave no TEXT records, which is how the test tells the two drawers apart.
    EXPECT_TRUE(s.texts().empty());
    EXPECT_EQ(s.dc.m_iLType, 3);
    // kGetTextBox takes the stroke rules whatever the font.
    tagDVT2D a[4], b[4];
    ASSERT_EQ(s.dc.kGetTextBox(&at, 3, u"AB", &tt, a, 0, 1, 0), 1);
    ASSERT_EQ(s.dc.kGetTextBoxMF(&at, 3, u"AB", &tt, b, 0, 1, 0), 1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(a[i].x, b[i].x);
    tyTEXTVOL v;
    EXPECT_GT(s.dc.kGetTextVolume(3, u"AB", &tt, &v, 0, 1, 0), 0);
}

TEST_F(TrueTypeDraw, JapaneseAndOverlongFaceNames) {
    CZlBase base{1};
    // Seven characters and 33 more make a name of 40, longer than the 31 characters that the
    // family of the recorded font may have.
    const QString longName = QString::fromUtf16(u"ＭＳ ゴシック") + QString(33, QChar(u'X'));
    ASSERT_EQ(longName.size(), 40);
    const int longIndex = base.theZlFont().ckAddFont(longName, 1);
    ImageSurface img(600, 200, &base);
    CRecordDC rec(600, 200);
    // A second surface with the same transform as img but on a recorder: the image shows that ink
    // appears, the recorder shows which font was used.
    CKDC probe;
    probe.kInit(20, 180, 4, -4);
    probe.kOnViewDraw(nullptr, &rec, CRect(0, 0, 600, 200), CRect(0, 0, 600, 200));
    probe.coSetDbBase(&base);
    int row = 0;
    for (int index : {2, longIndex}) {
        const _CZlFont f = textFont(10, index);
        // The rows start at y 25 and 5, which are device rows 180 - 100 = 80 and 180 - 20 = 160.
        // With 40 pixels of height the texts fill about 40 to 80 and 120 to 160, inside the two
        // bands counted at the end.
        const tagDVT2D at{0, 25.0 - 20 * row++};
        img.dc.kDrawText(&at, nullptr, 7, u"図面テキスト", &f, 0, 1, 0, 1, nullptr);
        rec.clear();
        probe.kDrawText(&at, nullptr, 7, u"図面テキスト", &f, 0, 1, 0, 1, nullptr);
        ASSERT_FALSE(rec.records().empty());
        const QFont& font = rec.records().front().font;
        EXPECT_LE(font.family().size(), 31);
        // No face need exist under the padded name, so the font actually resolved is asked whether
        // it has the character.
        EXPECT_TRUE(QFontMetrics(font).inFontUcs4(U'図')) << font.family().toStdString();
    }
    img.dc.kEndDraw();
    drawtest::keepImage(img.image, "text_draw_faces.png");
    // Ink in both rows.
    for (int y0 : {20, 100}) EXPECT_GT(img.ink(y0, y0 + 70), 100) << y0;
}

TEST_F(TrueTypeDraw, LabelPointsRegionAndDrawing) {
    TFSurface s(5);
    // The first point is the input; the call fills in the other two.
    tagDVT2D pts[3] = {{0, 0}};
    s.dc.kGetLabelVts(pts);
    EXPECT_DOUBLE_EQ(pts[1].x, 10);
    EXPECT_DOUBLE_EQ(pts[1].y, 10);
    EXPECT_DOUBLE_EQ(pts[2].x, 12);
    EXPECT_DOUBLE_EQ(pts[2].y, 10);
    _CZlFont f;
    f.ckInitFontRef();
    const QString label = "SYM-1";
    const tagDVT2D at{0, 0};
    CKDReg2D reg{0, 0, 0, 0};
    ASSERT_EQ(s.dc.kGetLabelReg2D(&reg, &at, int(label.size()) + 1, label, &f), 1);
    EXPECT_DOUBLE_EQ(reg.vmin.x, 0);
    EXPECT_DOUBLE_EQ(reg.vmin.y, 0);
    // The text stands beyond the foot that ends at x 12, so with a font the region must reach
    // further right.
    EXPECT_GT(reg.vmax.x, 12);
    EXPECT_GE(reg.vmax.y, 10);
    // Without a font: the two points only.
    ASSERT_EQ(s.dc.kGetLabelReg2D(&reg, &at, int(label.size()) + 1, label, nullptr), 1);
    EXPECT_DOUBLE_EQ(reg.vmax.x, 12);
    EXPECT_DOUBLE_EQ(reg.vmax.y, 10);
    // The tick and foot, and the text in device sizes (12 units high whatever the scale).
    s.dc.kDrawLabel(&at, int(label.size()) + 1, label, &f);
    std::vector<CPoint> linePts;
    for (const CDrawRecord& r : s.rec.records())
        if (r.kind == CDrawRecord::LINE) linePts.insert(linePts.end(), r.pts.begin(), r.pts.end());
    // Two lines of two points each, the tick and then the foot. At 5 pixels a unit the corner (10,
    // 10) lies 50 pixels right of and above the origin, at (1050, 950), and the foot ends 12 * 5 =
    // 60 pixels to the right.
    ASSERT_EQ(linePts.size(), 4u);
    EXPECT_EQ(linePts[0], CPoint(1000, 1000));
    EXPECT_EQ(linePts[1], CPoint(1050, 950));
    EXPECT_EQ(linePts[3], CPoint(1060, 950));
    const auto t = s.texts();
    ASSERT_EQ(t.size(), size_t(label.size()));
    EXPECT_EQ(t[0]->font.pixelSize(), 12);
}

TEST_F(TrueTypeDraw, PlainTextOutputRestoresTheDevice) {
    CRecordDC rec(100, 100);
    // Alignment, background mode and both colours get values that differ from those used for the
    // output, so a setting not put back shows up below.
    rec.SetTextAlign(TA_BASELINE);
    rec.SetBkMode(OPAQUE);
    rec.SetTextColor(0x123456);
    rec.SetBkColor(0x654321);
    const CPoint p(10, 20);
    _kDrawText(&rec, &p, u"abc", 0, 0xFF, 0xFF00);
    EXPECT_TRUE(rec.records().empty());
    // Here the count is the number of characters without a closing null: 2 draws "ab" from "abc",
    // and 0 above draws nothing.
    _kDrawText(&rec, &p, u"abc", 2, 0xFF, 0xFF00);
    ASSERT_EQ(rec.records().size(), 1u);
    const CDrawRecord& r = rec.records()[0];
    EXPECT_EQ(r.text, QString("ab"));
    EXPECT_EQ(r.align, UINT(TA_BOTTOM));
    EXPECT_EQ(r.bkMode, TRANSPARENT);
    EXPECT_EQ(r.textColour, COLORREF(0xFF));
    EXPECT_EQ(rec.GetTextAlign(), UINT(TA_BASELINE));
    EXPECT_EQ(rec.GetBkMode(), OPAQUE);
    EXPECT_EQ(rec.GetTextColor(), COLORREF(0x123456));
    EXPECT_EQ(rec.GetBkColor(), COLORREF(0x654321));
    // Extents: none without a count; device units over the scale in world units.
    TFSurface s(4);
    _CZlFont f = textFont(5);
    // The size starts at (-1, -1) to show that a call answering 0 leaves it untouched.
    CSize size(-1, -1);
    EXPECT_EQ(s.dc.kGetTextExtentLP(u"abc", 0, &size), 0);
    EXPECT_EQ(size, CSize(-1, -1));
    // The extents are measured with the font selected on the device, so it must be set first.
    ASSERT_NE(s.dc.kSetTrueFont(&f), nullptr);
    ASSERT_EQ(s.dc.kGetTextExtentLP(u"abc", 3, &size), 1);
    tagDVT2D mm;
    ASSERT_EQ(s.dc.kGetTextExtentMM(u"abc", 3, &mm), 1);
    EXPECT_DOUBLE_EQ(mm.x, size.cx / 4.0);
    EXPECT_DOUBLE_EQ(mm.y, size.cy / 4.0);
    // Opaque output for the call only.
    const tagDVT2D at{0, 0};
    s.rec.SetBkMode(TRANSPARENT);
    s.dc._kDrawTextTF(&at, u"x", OPAQUE);
    ASSERT_FALSE(s.texts().empty());
    EXPECT_EQ(s.texts().back()->bkMode, OPAQUE);
    EXPECT_EQ(s.rec.GetBkMode(), TRANSPARENT);
}

// A sheet of stroke and Qt-font texts drawn with the built stroke font.
TEST_F(TrueTypeDraw, SheetOfTexts) {
    // The font store is shared by the whole process. It is emptied here so that the folder set
    // next is the one used, and again at the end so that later tests don't inherit it.
    tvfont::resetFontStoreForTests();
    const std::u16string folder = (tvtest::builtDataDir() + "/font").toStdU16String();
    // The built font data may be absent. The test then still runs, but with the lower ink limit at
    // the end.
    const bool stroke = TvSetFontDirPath(folder.c_str()) == 1;
    CZlBase base{1};
    ImageSurface img(1000, 700, &base);
    struct Item {
        tagDVT2D at;
        int font;
        const char16_t* text;
        double angle;
        BYTE flags;
        int place;
    } items[] = {
        {{0, 155}, 0, u"Stroke 文字 ＡＢＣ 123", 0, 0, 1},
        {{0, 135}, 0, u"\uE089Over\uE08C \uE08AUnder\uE08C 10\uE0822\uE086 H\uE0832\uE086O", 0, 0, 1},
        {{0, 115}, 0, u"Mirror ミラー", 0, _CZlFont::FL_MIRROR, 1},
        {{0, 95}, 0, u"Slant 斜体", 0, 0, 1},
        {{0, 70}, 0, u"Two\r\nlines 二行", 0, 0, 1},
        {{0, 35}, 2, u"TrueType ゴシック", 0, 0, 1},
        {{0, 15}, 1, u"\uE08A明朝 Bold\uE08C", 0, _CZlFont::FL_BOLD, 1},
        {{200, 20}, 2, u"斜め 30°", 30, _CZlFont::FL_ITALIC, 1},
        {{180, 150}, 0, u"Down 下向き", -90, 0, 1},
    };
    for (const Item& it : items) {
        _CZlFont f = textFont(7, it.font, it.place);
        f.m_dWidth = 6;
        f.m_dCharPitch = 0.7;
        f.m_dLinePitch = 2;
        // The angle is in degrees anticlockwise: 30 rises to the right, and -90 gives direction
        // (0, -1), a text running down.
        f.m_vtDir = {std::cos(it.angle * M_PI / 180), std::sin(it.angle * M_PI / 180)};
        f.m_byFlags = it.flags;
        // rfind with position 0 tests for a prefix, so just the "Slant" item gets the slant of 70
        // degrees, stored in radians.
        if (std::u16string(it.text).rfind(u"Slant", 0) == 0) f.m_dSlant = 70 * M_PI / 180;
        const std::u16string t(it.text);
        img.dc.kDrawText(&it.at, nullptr, int(t.size()) + 1, t.c_str(), &f, 0, 1, 0, 1, nullptr);
    }
    // Drawing is ended before the picture is saved and its ink counted.
    img.dc.kEndDraw();
    drawtest::keepImage(img.image, "text_draw_sheet.png");
    tvfont::resetFontStoreForTests();
    EXPECT_GT(img.ink(0, 700), stroke ? 5000 : 1000);
}

} // namespace
