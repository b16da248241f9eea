// The shared UI resources: colour arithmetic, bar-control colours by state, the font pairs that
// keep the previous font for one more change, the set that the start-up creates from the
// program options, the bitmaps by number and the dotted frame.

#include "tests/ui/settings_test_env.h"

#include "ui/kit/kit_res.h"
#include "ui/kit/sys_color.h"
#include "ui/settings/profile_customize.h"
#include "ui/settings/ui_gdi_set.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cstring>

namespace {

// Describes a font with its height in points, as a positive number. At most LF_FACESIZE - 1
// characters of the name are copied, so a long name does not overrun the array.
LOGFONTW logFont(const std::u16string& face, LONG points, LONG weight = 0, BYTE italic = 0) {
    LOGFONTW lf;
    std::memcpy(lf.lfFaceName, face.data(), std::min<size_t>(face.size(), LF_FACESIZE - 1) * sizeof(char16_t));
    lf.lfHeight = points;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    return lf;
}

// HSL lightness from 0 to 1, used where a colour must be lighter or darker but its exact value
// does not matter.
double lightness(COLORREF c) { return tvui::toQColor(c).lightnessF(); }

TEST(GdiColors, ContrastAndBlend) {
    struct Contrast {
        COLORREF in, out;
    };
    // Each channel is inverted, 86 to 169 for example. Where all three are 127 or 128 the inverse
    // would hardly differ from the colour, so white is given instead. One channel outside is
    // enough for plain inversion: (128, 128, 126) becomes (127, 127, 129).
    const Contrast contrast[] = {
        {RGB(128, 128, 128), RGB(255, 255, 255)}, {RGB(127, 127, 127), RGB(255, 255, 255)},
        {RGB(127, 128, 127), RGB(255, 255, 255)}, {RGB(126, 126, 126), RGB(129, 129, 129)},
        {RGB(128, 128, 126), RGB(127, 127, 129)}, {RGB(0, 0, 0), RGB(255, 255, 255)},
        {RGB(255, 255, 255), RGB(0, 0, 0)},       {RGB(86, 52, 18), RGB(169, 203, 237)},
        {0xFF000000u | RGB(128, 128, 128), RGB(255, 255, 255)}, // the top byte is ignored
        {0x01000000u | RGB(86, 52, 18), RGB(169, 203, 237)},
    };
    for (const Contrast& c : contrast)
        EXPECT_EQ(_ContrastColor(c.in), c.out) << std::hex << c.in;

    struct Blend {
        COLORREF a, b;
        int percent;
        COLORREF out;
    };
    const COLORREF white = RGB(255, 255, 255), black = 0;
    // The percentage is the share of the first colour, and fractions are dropped: 25 percent of
    // 255 is 63.75 and gives 63, and half of 20 + 121 gives 70.
    const Blend blend[] = {
        {white, black, 25, RGB(63, 63, 63)},
        {white, black, 0, black},
        {white, black, 100, white},
        {RGB(10, 20, 30), RGB(110, 121, 131), 50, RGB(60, 70, 80)},
        {white, black, 150, white}, // taken as 100
        {white, black, -5, black},  // taken as 0
    };
    for (const Blend& c : blend)
        EXPECT_EQ(_BlendColor(c.a, c.b, c.percent), c.out) << c.percent;
}

TEST(GdiColors, VisualStyleMixing) {
    for (COLORREF c : {RGB(240, 240, 240), RGB(200, 100, 50), RGB(0, 0, 0), RGB(255, 255, 255)}) {
        // Mixing a colour with itself should give it back. One step per channel is allowed for
        // rounding.
        const COLORREF same = tvui::mixColors(c, c, 1, 1, 1.0);
        EXPECT_LE(std::abs(GetRValue(same) - GetRValue(c)), 1);
        EXPECT_LE(std::abs(GetGValue(same) - GetGValue(c)), 1);
        EXPECT_LE(std::abs(GetBValue(same) - GetBValue(c)), 1);
    }
    EXPECT_EQ(tvui::mixColors(RGB(255, 255, 255), 0, 1, 0, 1.2), RGB(255, 255, 255)) << "clamped";
    EXPECT_EQ(tvui::mixColors(0, 0, 1, 1, 0.8), 0u);
    // The weights count relative to their sum: 20 of 100 parts white add 51 to green and blue,
    // while red stays at 255.
    EXPECT_EQ(tvui::mixColors(RGB(255, 0, 0), RGB(255, 255, 255), 80, 20, 1.0), RGB(255, 51, 51));
    // Weights that add up to 0 would mean a division by zero, so the first colour is returned
    // unchanged.
    EXPECT_EQ(tvui::mixColors(RGB(1, 2, 3), RGB(200, 200, 200), 0, 0, 1.0), RGB(1, 2, 3));
    const COLORREF grey = RGB(128, 128, 128);
    // The last argument scales the lightness, here to nine tenths. The tolerance leaves room for
    // rounding to whole channel values.
    EXPECT_NEAR(lightness(tvui::mixColors(grey, grey, 1, 1, 0.9)), 0.9 * lightness(grey), 0.01);
}

TEST(GdiColors, BarControlColoursByState) {
    using tvui::VisualColor;
    // The expected colours are looked up instead of written as numbers, so the table stays right
    // if the palette changes.
    const COLORREF barFace = tvui::visualColor(VisualColor::BarFace);
    const COLORREF hilite = tvui::visualColor(VisualColor::BtnHilite);
    const COLORREF shadow = tvui::visualColor(VisualColor::BtnShadow);
    const COLORREF btnText = tvui::visualColor(VisualColor::BtnText);
    const COLORREF caption = tvui::visualColor(VisualColor::ActiveCaption);
    const COLORREF grey = RGB(128, 128, 128), own = RGB(200, 100, 50);
    // The face of a pressed control: the same colour at 0.9 of its lightness.
    auto darker = [](COLORREF c) { return tvui::mixColors(c, c, 1, 1, 0.9); };

    struct Case {
        const char* what;
        int disabled, pressed, undefined, focused;
        COLORREF base;
        COLORREF face, text, frame;
    };
    // A base of COLORREF(-1) stands for the bar face. Undefined replaces the base with grey, and
    // pressed then darkens whatever face resulted. Disabled decides text and frame even when the
    // control is also focused or pressed; otherwise either of those two gives the caption colour
    // as frame.
    const Case cases[] = {
        {"normal, bar face", 0, 0, 0, 0, COLORREF(-1), barFace, btnText, hilite},
        {"normal, own colour", 0, 0, 0, 0, own, own, btnText, hilite},
        {"focused", 0, 0, 0, 1, own, own, btnText, caption},
        {"pressed", 0, 1, 0, 0, own, darker(own), btnText, caption},
        {"pressed, bar face", 0, 1, 0, 0, COLORREF(-1), darker(barFace), btnText, caption},
        {"disabled", 1, 0, 0, 1, own, own, shadow, shadow},
        {"disabled and pressed", 1, 1, 0, 0, own, darker(own), shadow, shadow},
        {"undefined", 0, 0, 1, 0, own, grey, btnText, hilite},
        {"undefined and pressed", 0, 1, 1, 0, COLORREF(-1), darker(grey), btnText, caption},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The odd start value of 1 makes an output that was not written stand out from the
        // expected colours.
        COLORREF face = 1, text = 1, frame = 1, light = 1, dark = 1;
        Zilui_GetBarCtrlColors(c.disabled, c.pressed, c.undefined, c.focused, c.base, &face, &text, &frame, &light,
                               &dark);
        EXPECT_EQ(face, c.face);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(frame, c.frame);
        // The light and dark edge colours do not depend on the state, so the same pair is expected
        // in all cases.
        EXPECT_EQ(light, hilite);
        EXPECT_EQ(dark, shadow);
    }
    // The table computes its pressed faces with the same function that is under test here. This
    // line makes sure that the function really darkens.
    EXPECT_LT(lightness(darker(own)), lightness(own));
    // Any output may be left out.
    COLORREF face = 0;
    Zilui_GetBarCtrlColors(0, 0, 0, 0, own, &face, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(face, own);
    // With no outputs at all the call has nothing to write and must simply return.
    Zilui_GetBarCtrlColors(0, 0, 0, 0, own, nullptr, nullptr, nullptr, nullptr, nullptr);

    COLORREF light = 0, dark = 0;
    Zilui_GetBarCtrlBlendColors(own, &light, &dark);
    // No exact values are fixed for the two blends, just that they lie on either side of the base
    // colour.
    EXPECT_GT(lightness(light), lightness(own));
    EXPECT_LT(lightness(dark), lightness(own));
    Zilui_GetBarCtrlBlendColors(own, nullptr, &dark);
    Zilui_GetBarCtrlBlendColors(own, &light, nullptr);
}

TEST(GdiFonts, ThePreviousFontLivesForOneMoreChange) {
    CqnUiGdiSet set;
    LOGFONTW lf = logFont(u"ＭＳ Ｐゴシック", 9);
    ASSERT_EQ(set.SetPropFont(lf), 1);
    EXPECT_EQ(lf.lfHeight, 9) << "the description keeps its points";
    // The set owns the font. This bare pointer may be followed as long as the current or the
    // previous slot holds the object.
    CFont* first = set.m_fontProp.get();
    ASSERT_NE(first, nullptr);
    // The Windows face name is mapped to a free font, so the family differs from the one asked for
    // while the size stays at 9 points.
    EXPECT_EQ(first->font().family(), QStringLiteral("IPAPGothic"));
    EXPECT_EQ(first->font().pointSize(), 9);
    EXPECT_EQ(set.m_fontPropOld, nullptr);

    lf = logFont(u"ＭＳ ゴシック", 12, FW_BOLD, 1);
    ASSERT_EQ(set.SetPropFont(lf), 1);
    CFont* second = set.m_fontProp.get();
    // The change moves the first object itself into the previous slot, not a copy, so controls
    // still drawing with it keep a valid pointer.
    EXPECT_EQ(set.m_fontPropOld.get(), first);
    EXPECT_EQ(second->font().family(), QStringLiteral("IPAGothic"));
    EXPECT_EQ(second->font().pointSize(), 12);
    EXPECT_TRUE(second->font().bold());
    EXPECT_TRUE(second->font().italic());

    // A font that cannot be made changes nothing.
    for (LONG points : {0L, -9L, 5000L}) {
        // Zero, negative and huge sizes are refused with 0. The new font must be made before the
        // slots shift, otherwise a failed attempt would already have thrown the first font away.
        LOGFONTW bad = logFont(u"ＭＳ ゴシック", points);
        EXPECT_EQ(set.SetPropFont(bad), 0) << points;
        EXPECT_EQ(bad.lfHeight, points);
        EXPECT_EQ(set.m_fontProp.get(), second);
        EXPECT_EQ(set.m_fontPropOld.get(), first);
    }

    // The third change deletes the first font; the second stays as the previous one.
    lf = logFont(u"IPAGothic", 10);
    // From here on the first font is deleted and its pointer must not be followed any more.
    ASSERT_EQ(set.SetPropFont(lf), 1);
    EXPECT_EQ(set.m_fontPropOld.get(), second);
    // (The new font may take the deleted first one's address: its description tells it apart.)
    EXPECT_NE(set.m_fontProp.get(), second);
    EXPECT_EQ(set.m_fontProp->font().pointSize(), 10);
    EXPECT_EQ(set.m_fontProp->font().family(), QStringLiteral("IPAGothic"));

    // The four pairs are independent.
    EXPECT_EQ(set.m_fontMenu, nullptr);
    lf = logFont(u"ＭＳ Ｐゴシック", 11);
    // A change to one kind of font leaves the others alone: the drag menu font now exists while
    // the bar font is still missing.
    EXPECT_EQ(set.SetDragMenuFont(lf), 1);
    EXPECT_EQ(set.m_fontDragMenu->font().pointSize(), 11);
    EXPECT_EQ(set.m_fontComBar, nullptr);
    // Empties the current and previous slots alike, so the bare pointers taken above are dead
    // after this call.
    set.Destroy();
    EXPECT_EQ(set.m_fontProp, nullptr);
    EXPECT_EQ(set.m_fontPropOld, nullptr);
    EXPECT_EQ(set.m_fontDragMenu, nullptr);
}

TEST(GdiBitmaps, OurBitmapsByNumber) {
    struct Case {
        UINT id;
        QSize size;
    };
    const Case cases[] = {{25501, {33, 15}}, {25504, {8, 8}}, {25505, {7, 4}}, {25506, {4, 7}}};
    // Collects the bitmaps side by side in cells of 40 pixels. The sheet is saved as a picture for
    // people to look at; the checks use the single images.
    QImage sheet(4 * 40, 20, QImage::Format_RGB32);
    sheet.fill(QColor(192, 192, 192));
    QPainter p(&sheet);
    int x = 2;
    for (const Case& c : cases) {
        const QImage img = tvui::LoadResBitmap(c.id);
        EXPECT_EQ(img.size(), c.size) << c.id;
        p.drawImage(x, 2, img);
        x += 40;
    }
    // The painter must let go of the sheet before it is scaled and saved.
    p.end();
    sheet.scaled(sheet.size() * 4).save(tvtest::artifactPath(QStringLiteral("gdi_bitmaps.png")));
    // A number without a bitmap gives an empty image, even though its neighbours 25501 and 25504
    // exist.
    EXPECT_TRUE(tvui::LoadResBitmap(25502).isNull());
    // The arrows are black on transparent; the pattern is one pixel on, one off.
    const QImage down = tvui::LoadResBitmap(25505);
    // The arrow is 7 x 4 and points down, so in its last row the left corner is transparent and
    // the middle column holds the black tip.
    EXPECT_EQ(qAlpha(down.pixel(0, 3)), 0);
    EXPECT_EQ(down.pixel(3, 3), qRgb(0, 0, 0));
    const QImage pattern = tvui::LoadResBitmap(25504);
    // Pixels where x + y is even are dark, so (0, 0) is dark and (1, 0) is light.
    for (int y = 0; y < 8; ++y)
        for (int xx = 0; xx < 8; ++xx)
            EXPECT_EQ(qGray(pattern.pixel(xx, y)) < 128, (xx + y) % 2 == 0) << xx << "," << y;
}

// The set made by the start-up, with the GUI hooks answered so nothing waits for a person.
class GdiSetStartTest : public tvtest::SettingsTest {
protected:
    // The recorder and the folder answer are members and therefore already in place when
    // Zilui_Init runs, which is what keeps the start-up from waiting. The base SetUp has to come
    // first.
    void SetUp() override {
        SettingsTest::SetUp();
        ASSERT_EQ(Zilui_Init(), 1);
    }
    tvtest::MessageBoxRecorder m_boxes;
    tvtest::ScopedFolderAnswer m_folders{QString()};
};

TEST_F(GdiSetStartTest, StartUpCreatesTheSetFromTheOptions) {
    CqnUiGdiSet* set = _GetUiGdiSet();
    ASSERT_NE(_UiGdiSetIfValid(), nullptr);
    // Despite its name this function returns the current font of the first pair and not the set.
    // The pointer still belongs to the set.
    EXPECT_EQ(_UiGdiSetIfValid(), set->m_fontProp.get());
    EXPECT_EQ(_UiFont1(), set->m_fontComBar.get());
    EXPECT_EQ(_UiFont2(), set->m_fontMenu.get());
    EXPECT_EQ(_UiFont3(), set->m_fontDragMenu.get());
    struct Expect {
        CFont* font;
        const char* family;
        int points;
    };
    // Sizes are in points. The expected families are the mapped ones, as with a font set by hand.
    const Expect defaults[] = {{_UiGdiSetIfValid(), "IPAPGothic", 9},
                               {_UiFont1(), "IPAGothic", 10},
                               {_UiFont2(), "IPAPGothic", 9},
                               {_UiFont3(), "IPAPGothic", 11}};
    for (const Expect& e : defaults) {
        ASSERT_NE(e.font, nullptr) << e.family;
        EXPECT_EQ(e.font->font().family(), QString::fromUtf8(e.family));
        EXPECT_EQ(e.font->font().pointSize(), e.points);
    }
    EXPECT_EQ(set->m_bmp1.size(), QSize(33, 15));
    EXPECT_EQ(set->m_bmp2.size(), QSize(4, 7));
    EXPECT_EQ(set->m_bmp3.size(), QSize(7, 4));
    EXPECT_EQ(set->m_bmpPattern.size(), QSize(8, 8));
    // The frame brush paints with a bitmap instead of a single colour, so it has a texture and no
    // useful colour to compare.
    EXPECT_EQ(set->m_brFrame.style(), Qt::TexturePattern);
    EXPECT_EQ(set->m_clrBtnFace, GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(set->m_clrActiveCaption, GetSysColor(COLOR_ACTIVECAPTION));
    EXPECT_EQ(set->m_brGreen.color(), QColor(0, 128, 0));
    EXPECT_EQ(set->m_brDarkRed.color(), QColor(128, 0, 0));
    EXPECT_EQ(set->m_brGray.color(), QColor(128, 128, 128));
    EXPECT_EQ(set->m_brBlack.color(), QColor(0, 0, 0));

    // A font chosen in the options is used the next time; the old one is kept one change.
    CFont* before = _UiGdiSetIfValid();
    CkProfileCustomize().WritePropFont(logFont(u"ＭＳ ゴシック", 12, FW_BOLD));
    // Reads the options again but fills the existing set instead of replacing it. The set pointer
    // taken at the top of the test is therefore still used below.
    ASSERT_EQ(_CreateUiGdiSet(), 1);
    EXPECT_EQ(_UiGdiSetIfValid()->font().family(), QStringLiteral("IPAGothic"));
    EXPECT_EQ(_UiGdiSetIfValid()->font().pointSize(), 12);
    EXPECT_TRUE(_UiGdiSetIfValid()->font().bold());
    EXPECT_EQ(set->m_fontPropOld.get(), before);
}

TEST_F(GdiSetStartTest, DottedFrameInThePainterColours) {
    QImage img(24, 16, QImage::Format_RGB32);
    // Three clearly different colours, so each pixel shows whether it came from the pen, the
    // background or the untouched picture.
    const QRgb grey = qRgb(192, 192, 192), pen = qRgb(255, 0, 0), back = qRgb(0, 0, 255);
    img.fill(grey);
    QPainter p(&img);
    p.setPen(QColor(pen));
    p.setBackground(QColor(back));
    // Right and bottom are exclusive: the frame covers columns 3 to 14 and rows 2 to 11, one pixel
    // thick.
    _FrameRectShared(&p, CRect(3, 2, 15, 12));
    _FrameRectShared(&p, CRect(20, 2, 20, 12)); // empty: nothing
    // Without a painter the call does nothing, so a caller need not test for one.
    _FrameRectShared(nullptr, CRect(3, 2, 15, 12));
    p.end();
    img.scaled(img.size() * 8).save(tvtest::artifactPath(QStringLiteral("gdi_frame_rect.png")));
    // Checks the whole picture and not just the frame, so paint inside or outside it is noticed
    // too.
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const bool onFrame = x >= 3 && x < 15 && y >= 2 && y < 12 && (x == 3 || x == 14 || y == 2 || y == 11);
            // The dots follow the picture's coordinates and not the corner of the frame. The
            // corner (3, 2) has the odd sum 5 and takes the background colour; (4, 2) beside it
            // takes the pen.
            const QRgb expected = !onFrame ? grey : ((x + y) % 2 == 0 ? pen : back);
            EXPECT_EQ(img.pixel(x, y), expected) << x << "," << y;
        }
    }
}

} // namespace
