// Colours: palette look-ups, reductions, the packed settings form and the file forms.

#include "db/draw/gdi.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/draw/mcolor.h"
#include "platform/file.h"

#include <gtest/gtest.h>

namespace {

class Colours : public ::testing::Test {
protected:
    void SetUp() override { CKUi::_ckResetStatics(); }
    void TearDown() override { CKUi::_ckResetStatics(); }
};

// A colour written in the file form of a revision and read back.
MCOLOR throughFile(const MCOLOR& c, int revision, int* read = nullptr) {
    plat::CMemFile f;
    ohWriteColor(&f, c, revision);
    f.SeekToBegin();
    MCOLOR back(77);
    const int ok = ohReadColor(&f, back, revision);
    if (read) *read = ok;
    return back;
}

MCOLOR packed(const MCOLOR& c) {
    MCOLOR back;
    back.iniIn(c.iniOut());
    return back;
}

TEST_F(Colours, PaletteLookUpsFollowTheScreenScheme) {
    EXPECT_EQ(MCOLOR(10).Rgb(1), 0x0000FFu);
    EXPECT_EQ(MCOLOR(12).Rgb(0), 0x0000A5u);
    EXPECT_EQ(MCOLOR(1).Rgb(0), 0x000000u);
    CKUi::sm_rgbFrg = 0xFFFFFF; // black screen
    EXPECT_EQ(MCOLOR(12).Rgb(0), 0x0000CCu);
    EXPECT_EQ(MCOLOR(12).Rgb(1), 0x0000A5u);
    EXPECT_EQ(MCOLOR(1).Rgb(0), 0xFFFFFFu);
    // Indexes 0 and beyond the palette use entry 0.
    CKUi::sm_rgbFrg = 0;
    EXPECT_EQ(MCOLOR(0).Rgb(1), CKUi::sm_rgbs[0]);
    EXPECT_EQ(MCOLOR(5000).Rgb(1), CKUi::sm_rgbs[0]);
}

TEST_F(Colours, ReductionsToOlderNumberings) {
    EXPECT_EQ(MCOLOR(13).Index(1), 2);  // hue group of red
    EXPECT_EQ(MCOLOR(9).Index(1), 15);  // light grey: silver, index 262
    EXPECT_EQ(MCOLOR(5).Index(1), 5);
    EXPECT_EQ(MCOLOR(258).Index(1), 11);
    EXPECT_EQ(MCOLOR(264).Index(1), -1);
    EXPECT_EQ(MCOLOR(200).Index(2), 200);
    EXPECT_EQ(MCOLOR(256).Index(2), 12);  // 0000BF: nearest of 1-255 is the half-bright red 0000A5
    EXPECT_GE(MCOLOR(5000).Index(2), 1);  // out of range: reduced, no table overrun
}

TEST_F(Colours, SetRgbKeepsDirectColoursByMode) {
    MCOLOR c;
    const WORD idx = c.setRgb(0x123456, 1, 0);
    EXPECT_EQ(c.m_dwRgb, 0u);
    EXPECT_EQ(c.m_wIndex, idx);
    EXPECT_LE(idx, 255);
    c.setRgb(0x123456, 0, 0);
    EXPECT_EQ(c.m_dwRgb, 0x1123456u);
    EXPECT_FALSE(c.isIndexColor());
    EXPECT_EQ(c.Rgb(0), 0x123456u);
    EXPECT_EQ(c.setRgb(0x0000BF, 1, 1), 256);
    EXPECT_EQ(c.m_dwRgb, 0x10000BFu);
}

TEST_F(Colours, PackedFormExamples) {
    EXPECT_EQ(MCOLOR(5).iniOut(), 5u);
    EXPECT_EQ(MCOLOR(20).iniOut(), 28u);
    EXPECT_EQ(MCOLOR(258).iniOut(), 11u);
    MCOLOR c;
    c.iniIn(28);
    EXPECT_EQ(c, MCOLOR(20));
    MCOLOR g;
    g.m_wIndex = 200;
    g.m_dwRgb = 0x100FF00;
    EXPECT_EQ(g.iniOut(), 0xC800FF00u);
    EXPECT_EQ(packed(g), g);
}

TEST_F(Colours, EveryPaletteIndexRoundTripsThroughBothStoredForms) {
    for (int i = 0; i <= MCOLOR::kMaxIndex; ++i) {
        const MCOLOR c(i);
        EXPECT_EQ(packed(c), c) << i;
        EXPECT_EQ(throughFile(c, 14), c) << i;
        // Every palette colour as a direct colour keeps its colour in both forms.
        MCOLOR d;
        d.setRgb(CKUi::sm_rgbs[size_t(i > 0 ? i - 1 : 0)], 0, 1);
        EXPECT_EQ(packed(d).Rgb(1), d.Rgb(1)) << i;
        EXPECT_GE(packed(d).m_wIndex, 1) << i;
        EXPECT_EQ(throughFile(d, 14), d) << i;
    }
    // The one-byte form keeps the sixteen basic colours.
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 256, 257, 258, 259, 260, 261, 262, 263})
        EXPECT_EQ(throughFile(MCOLOR(i), 13), MCOLOR(i)) << i;
}

TEST_F(Colours, ExtendedDirectColourKeepsItsColourInThePackedForm) {
    MCOLOR c;
    ASSERT_EQ(c.setRgb(RGB(191, 0, 0), 0, 1), 256);
    const DWORD v = c.iniOut();
    EXPECT_GE(v, 264u); // not taken for an older colour code
    const MCOLOR back = packed(c);
    EXPECT_EQ(back.Rgb(1), RGB(191, 0, 0));
    EXPECT_FALSE(back.isIndexColor());
    EXPECT_GE(back.m_wIndex, 1);
    EXPECT_LE(back.m_wIndex, 255);
    // Written by older code for index 256 (top byte 0): the index is found again.
    MCOLOR old;
    old.iniIn(0x000100BFu);
    EXPECT_EQ(old.m_wIndex, 256);
    EXPECT_EQ(old.Rgb(1), 0x0100BFu);
}

TEST_F(Colours, OneByteFileForm) {
    plat::CMemFile f;
    ohWriteColor(&f, MCOLOR(257), 13);
    EXPECT_EQ(f.GetLength(), 1u);
    f.SeekToBegin();
    BYTE b = 0;
    ASSERT_EQ(f.Read(&b, 1), 1u);
    EXPECT_EQ(b, 10);
    EXPECT_EQ(throughFile(MCOLOR(257), 13), MCOLOR(257));
    EXPECT_EQ(throughFile(MCOLOR(300), 13), MCOLOR(247)); // beyond the palette: byte 255
}

TEST_F(Colours, ReadingRepairsIndexesAndFailsOnShortInput) {
    const auto readBytes = [](const std::vector<BYTE>& bytes, MCOLOR& c) {
        plat::CMemFile f;
        if (!bytes.empty()) f.Write(bytes.data(), UINT(bytes.size()));
        f.SeekToBegin();
        return ohReadColor(&f, c, 14);
    };
    MCOLOR c;
    ASSERT_EQ(readBytes({0xE7, 0x03, 0, 0, 0, 0}, c), 1); // index 999, no direct colour
    EXPECT_EQ(c.m_wIndex, 1);
    ASSERT_EQ(readBytes({0xE7, 0x03, 0xBF, 0, 0, 1}, c), 1); // index 999 with direct 0000BF
    EXPECT_EQ(c.m_wIndex, 256);
    EXPECT_EQ(c.Rgb(1), 0x0000BFu);
    MCOLOR kept(42);
    EXPECT_EQ(readBytes({1, 0, 0}, kept), 0);
    EXPECT_EQ(kept, MCOLOR(42));
}

TEST_F(Colours, NearestColourSearches) {
    int d = 0;
    EXPECT_EQ(ohDiffColor(0x010203, 0x030201), 4);
    EXPECT_EQ(_ohNearColor(0x123456, 0, CKUi::sm_rgbs.data(), d), 1);
    EXPECT_EQ(d, 0xFFFFFF);
    EXPECT_EQ(ohNearColor(0x0000FF, 263, d), 2); // red: index 2 before 10
    EXPECT_EQ(d, 0);
    EXPECT_EQ(zlNearColor(0xC0C0C0, d), 15); // silver, index 262
}

TEST_F(Colours, GreyAndPlotPenColours) {
    EXPECT_EQ(CKDC::s_ckRGBColor2Gray(0x0000FF), 0x4C4C4Cu);
    EXPECT_EQ(CKDC::s_ckRGBColor2Gray(0xFF0000), 0x1C1C1Cu);
    EXPECT_EQ(CKDC::s_ckRGBColor2Gray(0xFFFFFF), 0xFFFFFFu);
    EXPECT_EQ(CKDC::_ckGetPlotPenColor(2), 0xFF0000u);
    CKUi::sm_iBlackWhite = 1;
    EXPECT_EQ(CKDC::_ckGetPlotPenColor(2), 0u);
    CKUi::sm_bGrayScale = 1;
    EXPECT_EQ(CKDC::_ckGetPlotPenColor(2), 0x1C1C1Cu);
    EXPECT_EQ(CKDC::_ckGetPlotPenColor(99), CKDC::s_ckRGBColor2Gray(CKUi::sm_rgbsFix[7])); // held to 0-7
}

TEST_F(Colours, SchemeInitialisation) {
    CKUi ui;
    CKUi::sm_rgbOpe = 0x000000; // equal to the black screen's background
    ui.kInit(1);
    EXPECT_EQ(CKUi::sm_rgbFrg, 0xFFFFFFu);
    EXPECT_EQ(CKUi::sm_rgbBkg, 0x000000u);
    EXPECT_EQ(CKUi::sm_rgbOpe, 0xFFFFFFu);
    EXPECT_EQ(CKUi::sm_rgbXor, 0xFFFFFFu);
    EXPECT_EQ(CKUi::sm_rgbNavAux, CKUi::sm_rgbNavEnt);
    ASSERT_TRUE(ui.m_pcPenOpeDot && ui.m_hBrushBkg && ui.m_pcPenEx);
    EXPECT_EQ(ui.m_pcPenOpeDot->style(), PS_DOT);
    EXPECT_EQ(ui.m_hBrushBkg->color(), 0x000000u);
    EXPECT_EQ(ui.m_pcPenEx->color(), CKUi::sm_rgbExs[1]);
    EXPECT_EQ(CKUi::coIsBlackFrg(), 0);
    static_assert(!std::is_copy_assignable_v<CKUi>);
}

} // namespace
