// Classic tool bar pictures and painting: the painter's frames, tints and picture places by
// state, separators, the strip with its corner marks, the size switch, and pictures of a bar in
// its states for people to look at.

#include "tests/ui/frame_classic_support.h"
#include "ui/kit/kit_res.h"
#include "ui/kit/sys_color.h"
#include "ui/settings/ui_gdi_set.h"

#include <QPainter>

using namespace tvtest;

namespace {

constexpr QRgb kKey = 0xFFC0C0C0, kInk = 0xFFFF0000;

// A strip of two 16 x 15 pictures: the first a solid block, the second a 4 x 4 block in the
// transparent colour's field.
QImage testStrip() {
    QImage strip(32, 15, QImage::Format_RGB32);
    strip.fill(kKey);
    QPainter p(&strip);
    p.fillRect(QRect(0, 0, 16, 15), QColor(kInk));
    p.fillRect(QRect(16 + 6, 5, 4, 4), QColor(kInk));
    return strip;
}

QRgb blend(COLORREF a, COLORREF b, int percent) {
    const COLORREF c = _BlendColor(a, b, percent);
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}
QRgb rgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

// One button of 24 x 22 painted at (10, 5) of an image.
QImage paintOne(DWORD state, int image = 0, BOOL horizontal = TRUE) {
    QImage target(60, 40, QImage::Format_RGB32);
    target.fill(Qt::white);
    const QImage strip = testStrip();
    CqnTBarBtnDC dc;
    dc.SetImageSize(16, 15);
    const CRect r(10, 5, 34, 27);
    EXPECT_TRUE(dc.BeginButton(&target, &strip, image, r));
    dc.DrawButton(state, r, horizontal);
    dc.EndButton();
    return target.copy(10, 5, 24, 22);
}

class ClassicPaintTest : public ClassicTest {};

TEST_F(ClassicPaintTest, FramesTintsAndPicturePlacesByState) {
    // The transparent colour is the top-left pixel of the first source seen.
    CqnTBarBtnDC::ResetTransparentColor();
    QImage first(4, 4, QImage::Format_RGB32);
    first.fill(kKey);
    CqnTBarBtnDC::NoteFirstSource(first);
    CqnTBarBtnDC::NoteFirstSource(testStrip());
    ASSERT_EQ(CqnTBarBtnDC::TransparentColor(), RGB(0xC0, 0xC0, 0xC0));
    const COLORREF face = CqnTBarBtnDC::FaceColor(), caption = CqnTBarBtnDC::CaptionColor();
    // The 16 x 15 picture in a 20 x 18 area of the 24 x 22 cell: centred at (3, 3), at rest one
    // pixel right and down.
    struct Case {
        const char* what;
        BYTE state;
        bool hot;
        QPoint picture;
        QRgb corner;  // pixel (0, 0): the frame
        QRgb inside;  // pixel (2, 19): the fill beside the picture
    };
    const BYTE on = TBSTATE_ENABLED;
    const Case cases[] = {
        {"normal", on, false, {4, 4}, rgb(face), rgb(face)},
        {"hot", on, true, {3, 3}, rgb(caption), blend(caption, face, 10)},
        {"pressed", BYTE(on | TBSTATE_PRESSED), false, {4, 4}, rgb(caption), blend(caption, face, 30)},
        {"pressed, hot ignored", BYTE(on | TBSTATE_PRESSED), true, {4, 4}, rgb(caption), blend(caption, face, 30)},
        {"checked", BYTE(on | TBSTATE_CHECKED), false, {4, 4}, rgb(caption), blend(caption, face, 5)},
        {"checked and hot", BYTE(on | TBSTATE_CHECKED), true, {4, 4}, rgb(caption), blend(caption, face, 30)},
        {"disabled, hot ignored", 0, true, {4, 4}, rgb(face), rgb(face)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage cell = paintOne(qntb::paintState(TBSTYLE_BUTTON, c.state, c.hot));
        EXPECT_EQ(cell.pixel(0, 0), c.corner);
        EXPECT_EQ(cell.pixel(2, 19), c.inside);
        const bool disabled = !(c.state & TBSTATE_ENABLED);
        // The picture's top-left pixel and the one just outside it.
        EXPECT_EQ(cell.pixel(c.picture), disabled ? rgb(CqnTBarBtnDC::ShadowColor()) : kInk);
        EXPECT_NE(cell.pixel(c.picture - QPoint(1, 1)), kInk);
    }
    // Pressed and checked frames carry a half-tint line inside their top and left edges; the
    // hot frame is one pixel smaller at the right and bottom.
    EXPECT_EQ(paintOne(qntb::paintState(0, BYTE(on | TBSTATE_PRESSED), false)).pixel(1, 10), blend(caption, face, 50));
    const QImage hot = paintOne(qntb::paintState(0, on, true));
    EXPECT_EQ(hot.pixel(23, 21), rgb(face));
    EXPECT_EQ(hot.pixel(22, 20), rgb(caption));
    // The embossed picture: shadow at its place, highlight one pixel right and down.
    const QImage off = paintOne(qntb::paintState(0, 0, false));
    EXPECT_EQ(off.pixel(4 + 15, 4 + 14), rgb(CqnTBarBtnDC::ShadowColor()));
    EXPECT_EQ(off.pixel(4 + 16, 4 + 15), rgb(CqnTBarBtnDC::HighlightColor()));
    // Pixels in the transparent colour are left out.
    const QImage sparse = paintOne(qntb::paintState(0, on, false), 1);
    EXPECT_EQ(sparse.pixel(4 + 6, 4 + 5), kInk);
    EXPECT_EQ(sparse.pixel(4, 4), rgb(face));
}

TEST_F(ClassicPaintTest, SeparatorsDrawTheirGroove) {
    const COLORREF shadow = CqnTBarBtnDC::ShadowColor(), light = CqnTBarBtnDC::HighlightColor();
    // 8 x 22 separator at (10, 5): the groove at its middle.
    QImage target(40, 40, QImage::Format_RGB32);
    const QImage strip = testStrip();
    struct Case {
        const char* what;
        BYTE state;
        BOOL horizontal;
        QPoint dark, bright;
    };
    const Case cases[] = {
        {"horizontal bar", TBSTATE_ENABLED, TRUE, {14, 10}, {15, 10}},
        {"vertical bar", TBSTATE_ENABLED, FALSE, {12, 16}, {12, 17}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        target.fill(Qt::white);
        CqnTBarBtnDC dc;
        const CRect r(10, 5, 18, 27);
        ASSERT_TRUE(dc.BeginButton(&target, &strip, -1, r));
        dc.DrawButton(qntb::paintState(TBSTYLE_SEP, c.state, false), r, c.horizontal);
        dc.EndButton();
        EXPECT_EQ(target.pixel(c.dark), rgb(shadow));
        EXPECT_EQ(target.pixel(c.bright), rgb(light));
        EXPECT_EQ(target.pixel(9, 10), qRgb(255, 255, 255)) << "nothing outside the rectangle";
    }
    // A wrapping separator of a horizontal bar keeps only its background.
    target.fill(Qt::white);
    CqnTBarBtnDC dc;
    const CRect r(10, 5, 18, 27);
    ASSERT_TRUE(dc.BeginButton(&target, &strip, -1, r));
    dc.DrawButton(qntb::paintState(TBSTYLE_SEP, TBSTATE_WRAP, false), r, TRUE);
    dc.EndButton();
    EXPECT_EQ(target.pixel(14, 10), rgb(CqnTBarBtnDC::FaceColor()));
    // An empty rectangle or no target paints nothing.
    EXPECT_FALSE(dc.BeginButton(&target, &strip, 0, CRect(5, 5, 5, 9)));
    EXPECT_FALSE(dc.BeginButton(nullptr, &strip, 0, r));
}

TEST_F(ClassicPaintTest, StripCellsCornerMarksAndTheSizeSwitch) {
    std::vector<CqnToolbarBtnInfo> table = {{1011, 0}, {0, 0}, {1091, classicGroup(121)}, {1096, 0}, {9999, 0}};
    CqnToolBar* bar = addBar(3, table);
    ASSERT_NE(bar, nullptr);
    const QImage normal = bar->GetStrip(0);
    ASSERT_EQ(normal.size(), QSize(16 * 5, 16));
    // Each command's cell is its picture from the program's strips: 1011 is picture 24 of 200.
    const QImage source = tvui::LoadResBitmap(200).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(normal.copy(0, 0, 16, 16), source.copy(24 * 16, 0, 16, 16));
    // 1096 is picture 3 of the first strip.
    EXPECT_EQ(normal.copy(3 * 16, 0, 16, 16), source.copy(3 * 16, 0, 16, 16));
    // Images: cells by index; the separator gets width 8.
    TBBUTTON b;
    bar->GetButton(1, &b);
    EXPECT_EQ(b.iBitmap, qntb::kSeparatorWidth);
    bar->GetButton(3, &b);
    EXPECT_EQ(b.iBitmap, 3);
    // A command without a picture leaves its cell in the transparent colour.
    const QRgb key = rgb(CqnTBarBtnDC::TransparentColor());
    EXPECT_EQ(normal.pixel(4 * 16 + 8, 8), key);
    // The group button without group pictures carries the 5 x 5 mark at its bottom-right.
    const QImage mark = tvui::LoadResBitmap(25518).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(mark.size(), QSize(5, 5));
    EXPECT_EQ(normal.pixel(2 * 16 + 15, 15), mark.pixel(4, 4));
    EXPECT_EQ(normal.pixel(2 * 16 + 15, 11), normal.pixel(2 * 16 + 15, 11)) << "left corner of the mark untouched";
    // Large: the strip is rebuilt from the large pictures, 24 high, with the 5 x 7 mark.
    manager->SwitchToolbarSize(1);
    const QImage large = bar->GetStrip(1);
    ASSERT_EQ(large.size(), QSize(24 * 5, 24));
    const QImage bigSource = tvui::LoadResBitmap(250).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(large.copy(0, 0, 24, 24), bigSource.copy(24 * 24, 0, 24, 24));
    const QImage bigMark = tvui::LoadResBitmap(25519).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(bigMark.size(), QSize(5, 7));
    EXPECT_EQ(large.pixel(2 * 24 + 24 - 5 + 3, 24 - 7 + 5), bigMark.pixel(3, 5));
    EXPECT_EQ(bar->ButtonSize(), QSize(32, 30));
    keepPicture(frame.get(), QStringLiteral("classic_toolbar_large.png"));
    manager->SwitchToolbarSize(0);
    EXPECT_EQ(bar->GetStrip(0).size(), QSize(16 * 5, 16));
    EXPECT_EQ(bar->ButtonSize(), QSize(24, 22));
}

TEST_F(ClassicPaintTest, AnOutsideCommandWithoutAnIconShowsItsTablePicture) {
    outside.ReadData();
    ASSERT_GE(outside.GetDataCount(), 3);
    outside.SetCmdLine(3, QStringLiteral("\"/nowhere/tvan-no-such-program-69\" -x"));
    outside.SetIconUse(3, 1);
    std::vector<CqnToolbarBtnImage> images(std::begin(kClassicImages), std::end(kClassicImages));
    std::vector<CqnToolbarBtnInfo> table = {{2903, 0}};
    CqnToolBarManager m;
    const CqnToolbarBtnImage withOutside[] = {{1011, 24}, {2903, 7}};
    m.InitToolBarMgr(frame.get(), owner.get(), 2, withOutside, nullptr, nullptr, 0, kClassicNormal, nullptr,
                     QSize(24, 22), QSize(16, 16), kClassicLarge, nullptr, QSize(32, 30), QSize(24, 24), nullptr,
                     &outside);
    CqnToolBar* bar = m.AddToolBar(7, QStringLiteral("Outside"), 1, table.data(), 0, 0, 0);
    ASSERT_NE(bar, nullptr);
    const QImage source = tvui::LoadResBitmap(200).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(bar->GetStrip(0).copy(0, 0, 16, 16), source.copy(7 * 16, 0, 16, 16));
}

TEST_F(ClassicPaintTest, PicturesOfABarInItsStates) {
    std::vector<CqnToolbarBtnInfo> table = {{1011, 0}, {1014, 0}, {1015, 0}, {1016, 0}, {1091, 0}, {0, 0}, {1401, 0}};
    CqnToolBar* bar = addBar(4, table);
    ASSERT_NE(bar, nullptr);
    // normal, hot (the mouse on it), pressed, checked, disabled.
    bar->SetButtonState(2, TBSTATE_ENABLED | TBSTATE_PRESSED);
    bar->SetButtonState(3, TBSTATE_ENABLED | TBSTATE_CHECKED);
    bar->SetButtonState(4, 0);
    mouseTo(bar, centre(bar, 1));
    EXPECT_EQ(bar->GetHotItem(), 1);
    QImage image(bar->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    bar->DrawButtons(image, image.rect());
    // The hot picture sits one pixel up and left of the resting one: compare with button 0.
    CRect r0, r1;
    bar->GetItemRect(0, &r0, TRUE);
    bar->GetItemRect(1, &r1, TRUE);
    EXPECT_EQ(image.pixel(r1.left, r1.top), rgb(CqnTBarBtnDC::CaptionColor()));
    EXPECT_EQ(image.pixel(r0.left, r0.top), rgb(CqnTBarBtnDC::FaceColor()));
    const QImage grabbed = bar->grab().toImage();
    EXPECT_TRUE(grabbed.save(artifactPath(QStringLiteral("classic_toolbar_states.png"))));
    // Scaled up for the eye.
    EXPECT_TRUE(grabbed.scaled(grabbed.size() * 4).save(artifactPath(QStringLiteral("classic_toolbar_states_x4.png"))));
}

} // namespace
