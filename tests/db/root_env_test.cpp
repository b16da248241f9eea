// The drawing environment: start values, paper scales, units, switches, snap rounding,
// display pen widths, line styles, copying and the library start.

#include "db/core/env.h"
#include "db/geom/mvar.h"
#include "tests/support/test_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

using tvtest::kPi;

TEST(Env, NewEnvironmentHasStartValues) {
    CZlEnv e;
    double v = 0;
    char text[12] = {};
    // The call returns the scale kind and fills both outputs. The buffer needs room for 11
    // characters and the closing zero.
    EXPECT_EQ(e.ckGetPScale(&v, text), 0);
    EXPECT_EQ(v, 1.0);
    EXPECT_STREQ(text, "1/1");
    // The top bit here, 0x1000000, is how text mode 0 is stored, as Switches shows, so the start
    // word is not zero even for modes that read as 0.
    EXPECT_EQ(e.m_dwFlag, 0x016080C0u);
    EXPECT_EQ(e.kGetUnitLenth(), 0);
    EXPECT_EQ(e.kGetUnitLenSize(), 1.0);
    EXPECT_EQ(e.kGetEnvDimMode_alen(), 1);
    EXPECT_EQ(e.kIsEnvDimUnitDisp(), 1);
    EXPECT_EQ(e.kGetEnvTextMode(), 0);
    EXPECT_EQ(e.kIsGridOn(), 0);
    EXPECT_EQ(e.kGetEnvDimMode_srun(), 1);
    EXPECT_EQ(e.kGetEnvDimMode_ordd(), 1);
    EXPECT_EQ(e.kIsEnvPopinDisp(), 1);
    EXPECT_EQ(e.kIsEnvDimnExptDisp(), 1);
    EXPECT_EQ(e.kIsEnvParamDisp(), 1);
    EXPECT_EQ(e.kIsEnvBlkClineDisp(), 1);
    EXPECT_EQ(e.kIsEnvRefBaseDisp(), 1);

    // Every stored field of the table, in order.
    const int penColors[8] = {2, 3, 4, 5, 6, 7, 1, 8};
    // The expected colours are not simply the pen number plus 2: the last two pens use 1 and 8.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(e.m_mcPenColors[i].m_wIndex, penColors[i]);
        EXPECT_EQ(e.m_mcPenColors[i].m_dwRgb, 0u);
        EXPECT_EQ(e.kGetEnvPlotPenWd(i), 0.3);
        EXPECT_EQ(e.kGetEnvDispPenWd(i), 1);
    }
    EXPECT_EQ(e.m_dGridX, 10.0);
    EXPECT_EQ(e.m_dGridY, 10.0);
    EXPECT_EQ(e.m_nGridMrkX, 5);
    EXPECT_EQ(e.m_nGridMrkY, 5);
    EXPECT_DOUBLE_EQ(e.m_dIGridAngle, kPi / 6);
    EXPECT_EQ(e.m_dIGridPitch, 10.0);
    EXPECT_EQ(e.m_nIGridMrk, 5);
    EXPECT_EQ(e.m_byA, 25);
    EXPECT_EQ(e.m_byCLine, 5);
    EXPECT_DOUBLE_EQ(e.kGetEnvArcDivideAng(), kPi / 180);
    EXPECT_EQ(e.m_dIdxStAngle, 0.0);
    EXPECT_DOUBLE_EQ(e.m_dIdxAdAngle, kPi / 4);
    EXPECT_EQ(e.m_nB, 10);
    EXPECT_EQ(e.m_byC, 1);
    EXPECT_EQ(e.m_dPanMove, 0.2);
    EXPECT_EQ(e.m_dPanZoom, 1.5);
    EXPECT_EQ(e.kIsEnvPlotPenSw(), 0);
    EXPECT_EQ(e.m_dwFlagEx, 0u);
    EXPECT_EQ(e.m_byD, 0);
    EXPECT_EQ(e.m_dDimTxtOff, 0.0);
    EXPECT_EQ(e.kIsEnvDispPenSw(), 0);
    EXPECT_EQ(e.m_dwCvFlag, 0u);
    EXPECT_EQ(e.m_dwSnapSw, 0u);
    EXPECT_EQ(e.m_iSnapDigits, 2);
    EXPECT_EQ(e.m_dGridOrgX, 0.0);
    EXPECT_EQ(e.m_dGridOrgY, 0.0);
    EXPECT_EQ(e.m_dwPrnFlag, 4u);
    // A4 in landscape, in millimetres.
    EXPECT_EQ(e.m_vtSheetSize.x, 297.0);
    EXPECT_EQ(e.m_vtSheetSize.y, 210.0);
    EXPECT_EQ(e.m_regSheetMargin.vmax.y, 0.0);
    EXPECT_EQ(e.m_dSnapFactor, 1000.0);
    EXPECT_EQ(e.m_dPrnScale, 1.0);
    EXPECT_EQ(e.m_dwPrnE, 1u);
    EXPECT_EQ(e.m_dwPrnF, 1u);
    EXPECT_EQ(e.m_dPrnAngle, 0.0);
    EXPECT_EQ(e.m_dwPrnBaseType, 0u);
    EXPECT_EQ(e.kIsEnvDPenFitPixel(), 0);
    EXPECT_EQ(e.m_byZOmit, 100);
    EXPECT_EQ(e.m_byCDiff, 50);
    EXPECT_EQ(e.m_byDecUp, 0);
    EXPECT_EQ(e.m_byPoinTx, 0);
    EXPECT_EQ(e.m_iDecL, 3);
    EXPECT_EQ(e.m_iDecA, 3);
    EXPECT_EQ(e.m_iDecC, 6);
    EXPECT_EQ(e.m_byBackSSw, 1);
    EXPECT_EQ(e.m_byOnlySSw, 1);
    EXPECT_EQ(e.m_mcColBack.m_wIndex, 253);
    EXPECT_EQ(e.m_mcColOnly.m_wIndex, 254);
    EXPECT_EQ(e.kGetEnvWinFontWd(), 0);
    EXPECT_EQ(e.m_byConfCSw, 0);
    EXPECT_EQ(e.m_byTxPtrFig, 0);
    EXPECT_EQ(e.kGetLStyleNum(), 0);
}

TEST(Env, PaperScaleFromValue) {
    struct Case {
        double value;
        int kind;
        const char* text;
    };
    // Kinds 0 to 5 are the fixed scales 1, 2, 5, 10, 50 and 100, and kind 6 is everything else,
    // even a whole number such as 25. Values below 1 are written the other way up: 0.4 gives 1/0.4
    // = 2.5 and so "2.5/1".
    const Case cases[] = {
        {1.0, 0, "1/1"},   {2.0, 1, "1/2"},   {5.0, 2, "1/5"},       {10.0, 3, "1/10"},
        {50.0, 4, "1/50"}, {100.0, 5, "1/100"}, {0.5, 6, "2/1"},      {2.5, 6, "1/2.5"},
        {0.4, 6, "2.5/1"}, {1.0 / 3, 6, "3/1"}, {25.0, 6, "1/25"},
        // Near a whole number but not within 1e-6 of its truncation: "%f" rounds to the
        // whole number and only the zeros go, so the text is not a standard one.
        {1.9999999, 6, "1/2."}, {0.50000001, 6, "2./1"}, {99.9999996, 6, "1/100."},
        // Within 1e-6 of the truncation: the standard scale.
        {2.0000001, 1, "1/2"},
    };
    // A fresh environment per case keeps a text left by one case from passing as the result of the
    // next.
    for (const Case& c : cases) {
        CZlEnv e;
        EXPECT_EQ(e.ckSetPScaleEx(c.value), c.kind) << c.value;
        double v = 0;
        char text[12] = {};
        EXPECT_EQ(e.ckGetPScale(&v, text), c.kind);
        EXPECT_STREQ(text, c.text) << c.value;
        // The exact input is kept only for kind 6. The fixed kinds have a value of their own, so
        // 2.0000001 need not read back unchanged.
        if (c.kind == 6) {
            EXPECT_EQ(v, c.value);
        }
    }
    // A text of 11 characters or more keeps the old text, with kind 6.
    CZlEnv e;
    // This leaves "2/1" in place, so the check below can tell a kept text from a new one.
    e.ckSetPScaleEx(0.5);
    // "1/123.456789" has 12 characters, so it is not stored. The value still changes, which leaves
    // number and text describing different scales.
    EXPECT_EQ(e.ckSetPScaleEx(123.456789), 6);
    char text[12] = {};
    double v = 0;
    e.ckGetPScale(&v, text);
    EXPECT_STREQ(text, "2/1");
    EXPECT_EQ(v, 123.456789);
    // A long text whose value is standard takes the standard kind; bad values change nothing.
    EXPECT_EQ(e.ckSetPScaleEx(0.0), 6);
    // The 6 returned is the kind already in force and not an error code, so a caller cannot tell
    // from it that the value was refused.
    EXPECT_EQ(e.ckSetPScaleEx(-2.0), 6);
    EXPECT_EQ(e.ckSetPScaleEx(std::nan("")), 6);
    EXPECT_EQ(e.ckGetPScale(&v, nullptr), 6);
    EXPECT_EQ(v, 123.456789);
}

TEST(Env, PaperScaleByKindAndText) {
    CZlEnv e;
    // Kind -1 means that the text decides: "1/100" selects kind 5 with value 100, and the 99
    // passed in is ignored. Unlike ckSetPScaleEx, this call returns the kind that was set before,
    // here 0.
    EXPECT_EQ(e.ckSetPScale(-1, 99.0, "1/100"), 0);
    double v = 0;
    EXPECT_EQ(e.ckGetPScale(&v, nullptr), 5);
    EXPECT_EQ(v, 100.0);
    // The previous kind, 5, comes back. For a fixed kind both the value and the text passed in are
    // ignored, so the scale becomes 10.
    EXPECT_EQ(e.ckSetPScale(3, 7.0, "ignored"), 5);
    v = 0;
    e.ckGetPScale(&v, nullptr);
    EXPECT_EQ(v, 10.0);
    // A text that is too long is cut to 11 characters here, whereas ckSetPScaleEx keeps the old
    // one.
    e.ckSetPScale(6, 3.0, "this text is far too long");
    char text[12] = {};
    e.ckGetPScale(&v, text);
    EXPECT_EQ(std::strlen(text), 11u);
    // With scale 3, D2Z multiplies (2 * 3 = 6) and Z2D divides (6 / 3 = 2).
    EXPECT_EQ(e.coScaleD2Z(2.0), 6.0);
    EXPECT_EQ(e.coScaleZ2D(6.0), 2.0);
}

TEST(Env, LengthUnitsAndFlagBits) {
    struct Case {
        int code;
        DWORD bits;
        double size;
    };
    // The stored bits are not the code itself: codes 2 to 7 are stored as 1 to 6, and code 1 as 7.
    // Sizes are millimetres per unit, such as 25.4 for the inch.
    const Case cases[] = {{0, 0, 1.0},     {1, 7, 10.0},  {2, 1, 1000.0},  {3, 2, 1000000.0},
                          {4, 3, 25.4},    {5, 4, 304.8}, {6, 5, 914.4},   {7, 6, 1609340.0}};
    for (const Case& c : cases) {
        CZlEnv e;
        e.kSetUnitLenth(c.code);
        EXPECT_EQ((e.m_dwFlag >> 10) & 7, c.bits) << c.code;
        EXPECT_EQ(e.kGetUnitLenSize(), c.size);
        // Wiping the stored size shows that kGetUnitLenth works the unit out from the flag bits
        // and restores the size as it does so. The order of the next two checks matters for that
        // reason.
        e.m_dUnitLen = 0;
        EXPECT_EQ(e.kGetUnitLenth(), c.code);
        EXPECT_EQ(e.kGetUnitLenSize(), c.size);
        CZlEnv f;
        // A double argument selects the overload that looks a unit up by its size. The small
        // offset shows that the match has a tolerance.
        f.kSetUnitLenth(c.size + 1e-9);
        EXPECT_EQ(f.kGetUnitLenth(), c.code);
    }
    CZlEnv e;
    // An unknown code falls back to unit 0, as does a size that matches no unit, such as 3.3.
    e.kSetUnitLenth(9);
    EXPECT_EQ(e.kGetUnitLenth(), 0);
    e.kSetUnitLenth(3.3);
    EXPECT_EQ(e.kGetUnitLenth(), 0);
    // Other flag bits are left alone.
    EXPECT_EQ(e.m_dwFlag & ~DWORD(CZlEnv::F_UNITLEN), 0x016080C0u);
}

TEST(Env, Switches) {
    CZlEnv e;
    // The return value tells whether the setting changed, so repeating the same value gives 0.
    EXPECT_EQ(e.kSetEnvArcDivide(1), 1);
    EXPECT_EQ(e.kSetEnvArcDivide(1), 0);
    EXPECT_EQ(e.kSetEnvArcDivide(0), 1);

    e.kSetEnvTextMode(2);
    EXPECT_EQ(e.kGetEnvTextMode(), 2);
    EXPECT_EQ(e.m_dwFlag & CZlEnv::F_TEXTMODE, 0x4000000u);
    e.kSetEnvTextMode(1);
    EXPECT_EQ(e.kGetEnvTextMode(), 1);
    e.kSetEnvTextMode(7);
    EXPECT_EQ(e.kGetEnvTextMode(), 0);
    // Mode 0 has a bit of its own, so an empty field is not how it is stored. The out-of-range 7
    // ends up as mode 0 with that bit set.
    EXPECT_EQ(e.m_dwFlag & CZlEnv::F_TEXTMODE, 0x1000000u);

    e.kSetEnvDimMode_ordd(2);
    EXPECT_EQ(e.kGetEnvDimMode_ordd(), 2);
    // This mode takes two flag bits. An invalid code must clear both, or part of the earlier mode
    // 2 would remain.
    e.kSetEnvDimMode_ordd(5);
    EXPECT_EQ(e.kGetEnvDimMode_ordd(), 0);
    EXPECT_EQ(e.m_dwFlag & (CZlEnv::F_DIMORDD | CZlEnv::F_DIMORDD2), 0u);
    e.kSetEnvDimMode_sstd(3);
    EXPECT_EQ(e.kGetEnvDimMode_sstd(), 3);
    // 2 is out of range and gives 0, although the start value is 1: this setter does not treat
    // every nonzero value as on, as kSetGrid does with 5 below.
    e.kSetEnvDimMode_srun(2);
    EXPECT_EQ(e.kGetEnvDimMode_srun(), 0);
    e.kSetEnvDimMode_alen(0);
    EXPECT_EQ(e.kGetEnvDimMode_alen(), 0);
    // The bit is stored inverted: it is set when the mode is off.
    EXPECT_NE(e.m_dwFlag & CZlEnv::F_ALENOFF, 0u);
    e.kSetEnvDimUnitDisp(1);
    EXPECT_EQ(e.kIsEnvDimUnitDisp(), 1);
    e.kSetEnvDimUnitDisp(0);
    EXPECT_EQ(e.kIsEnvDimUnitDisp(), 0);
    e.kSetUnitAngle(1);
    EXPECT_EQ(e.kGetUnitAngle(), 1);
    e.kSetGrid(5);
    EXPECT_EQ(e.kIsGridOn(), 1);
    e.kSetEnvBlkClineDisp(0);
    EXPECT_EQ(e.kIsEnvBlkClineDisp(), 0);
    e.kSetEnvBlkClineDisp(1);
    EXPECT_EQ(e.kIsEnvBlkClineDisp(), 1);
    e.kSetEnvSysPropDisp(1);
    EXPECT_EQ(e.kIsEnvSysPropDisp(), 1);
    // Only the low byte is kept, so 0x1234 reads back as 0x34.
    e.kSetEnvWinFontWd(0x1234);
    EXPECT_EQ(e.kGetEnvWinFontWd(), 0x34);
    e.kSetEnvPlotPenSw(0x101);
    EXPECT_EQ(e.kIsEnvPlotPenSw(), 1);
}

TEST(Env, SnapRounding) {
    CZlEnv e;
    // With the snap switch off, values pass through unrounded and are compared exactly.
    EXPECT_EQ(e._ckSnapRound(1.236), 1.236);
    EXPECT_EQ(e._ckIsSnapRoundEqu(1.0, 1.0000001), 0);
    e.m_dwSnapSw = 1;
    // The snap fields were written directly, so the environment is told about the change before
    // rounding is used. The later changes of the digit count follow the same order through
    // ckOnNewEnv.
    e._ckOnNewEnvSnap();
    EXPECT_DOUBLE_EQ(e._ckSnapRound(1.236), 1.24);
    EXPECT_DOUBLE_EQ(e._ckSnapRound(-1.236), -1.24);
    EXPECT_EQ(e._ckIsSnapRoundEqu(1.0, 1.0000001), 1);
    tagDVT2D out{};
    e._ckSnapRound(tagDVT2D{1.234, -5.678}, out);
    EXPECT_DOUBLE_EQ(out.x, 1.23);
    EXPECT_DOUBLE_EQ(out.y, -5.68);
    // 1.001 rounds to 1.00 at two digits, so the points are equal. Both coordinates must agree:
    // the next check differs by one step in y alone.
    EXPECT_EQ(e._ckIsSnapRoundEqu(tagDVT2D{1.0, 2.0}, tagDVT2D{1.001, 2.0}), 1);
    EXPECT_EQ(e._ckIsSnapRoundEqu(tagDVT2D{1.0, 2.0}, tagDVT2D{1.0, 2.01}), 0);
    // Far beyond 2^31 steps the values stay distinct.
    e.m_iSnapDigits = 3;
    e.ckOnNewEnv();
    // At three digits these are 3e9 and 4e9 steps, both above 2^31, so counting steps in 32 bits
    // could not tell them apart.
    EXPECT_EQ(e._ckIsSnapRoundEqu(3000000.0, 4000000.0), 0);
    EXPECT_EQ(e._ckSnapRound(4000000.0004), 4000000.0);
    // Negative digits round to the left of the point: 1234 goes to the nearest ten, 1230.
    e.m_iSnapDigits = -1;
    e.ckOnNewEnv();
    EXPECT_DOUBLE_EQ(e._ckSnapRound(1234.0), 1230.0);
}

TEST(Env, DisplayPenWidths) {
    CZlEnv e;
    // The argument is the number of pixels per millimetre: 0.3 * 3.78 = 1.134, which rounds to 1.
    e._ckOnPenWidthChxed(3.78);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(e.kGetEnvDispPenWd(i), 1);
    e.m_dPlotPenWd[1] = 1.0;
    e._ckOnPenWidthChxed(3.78);
    EXPECT_EQ(e.kGetEnvDispPenWd(0), 1);
    EXPECT_EQ(e.kGetEnvDispPenWd(1), 4);
    // Wide pens are scaled down to at most 8 pixels.
    e.m_dPlotPenWd[1] = 5.0;
    // 5 * 3.78 = 18.9 pixels is over the limit and becomes 8. Pen 0 would shrink in proportion to
    // about 0.5, so the minimum of 1 holds it up.
    e._ckOnPenWidthChxed(3.78);
    EXPECT_EQ(e.kGetEnvDispPenWd(1), 8);
    EXPECT_EQ(e.kGetEnvDispPenWd(0), 1);
    // Fitted to the thinnest pen.
    e.m_dwDPenFit = 1;
    e.m_dPlotPenWd[1] = 0.9;
    // Widths now follow the thinnest pen, which gets one pixel: 0.9 / 0.3 = 3.
    e._ckOnPenWidthChxed(3.78);
    EXPECT_EQ(e.kGetEnvDispPenWd(1), 3);
    e.m_dPlotPenWd[2] = 10.0;
    // 10 / 0.3 is about 33, so this pen stops at 8. In this mode the limit leaves the others
    // alone: pen 1 is still 3 in the check further down.
    e._ckOnPenWidthChxed(3.78);
    EXPECT_EQ(e.kGetEnvDispPenWd(2), 8);
    // A 0 mm pen neither divides by zero nor gets a width below 1.
    e.m_dPlotPenWd[3] = 0.0;
    e._ckOnPenWidthChxed(3.78);
    EXPECT_EQ(e.kGetEnvDispPenWd(3), 1);
    EXPECT_EQ(e.kGetEnvDispPenWd(1), 3);
    // With every pen at 0 there is no thinnest positive width to divide by, and the result must
    // still be 1 for all.
    for (double& w : e.m_dPlotPenWd) w = 0.0;
    e._ckOnPenWidthChxed(3.78);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(e.kGetEnvDispPenWd(i), 1);
    // The widths depend on the screen in use, so nothing is checked beyond the call returning.
    e.ckOnPenWidthChxed(); // the screen (or the fallback) answers

    CZlEnv a, b;
    EXPECT_EQ(a.ckIsPenWidthChxed(b), 0);
    // Changing the last pen shows that the comparison reaches the end of the array. The fit switch
    // below counts as a change too, since it alters the display widths.
    b.m_dPlotPenWd[7] = 0.35;
    EXPECT_EQ(a.ckIsPenWidthChxed(b), 1);
    CZlEnv c;
    c.m_dwDPenFit = 1;
    EXPECT_EQ(a.ckIsPenWidthChxed(c), 1);
    // Valid pens are 0 to 7. Outside that range the plot width is 0.0 and the display width 1.
    EXPECT_EQ(a.kGetEnvPlotPenWd(8), 0.0);
    EXPECT_EQ(a.kGetEnvDispPenWd(-1), 1);
}

TEST(Env, LineStyles) {
    CZlEnv e;
    EXPECT_EQ(e.kGetLStyleIndex(MCOLOR(), 0, 0, 0), -1);
    CZlEnvLStyle s;
    s.m_strName = "A";
    s.m_mcColor.setIndex(3);
    s.m_byPen = 2;
    s.m_byLType = 4;
    s.m_byLayer = 0;
    // The list is reached by reference and stores a copy, so s can be altered and added again as
    // the second style.
    e.kGetLStyleArray().push_back(s);
    s.m_strName = "B";
    s.m_byLayer = 7;
    e.kGetLStyleArray().push_back(s);
    EXPECT_EQ(e.kGetLStyleNum(), 2);
    // An empty colour and zeros in the query match any style, and the first match wins, so A is
    // found before B.
    EXPECT_EQ(e.kGetLStyleIndex(MCOLOR(), 0, 0, 0), 0);
    EXPECT_EQ(e.kGetLStyleIndex(MCOLOR(3), 2, 4, 9), 0); // layer 0 matches any layer
    EXPECT_EQ(e.kGetLStyleIndex(MCOLOR(4), 0, 0, 0), -1);
    EXPECT_EQ(e.kGetLStyleIndex(MCOLOR(), 3, 0, 0), -1);
    EXPECT_EQ(e.kGetLStyle(2), nullptr);
    EXPECT_EQ(e.kGetLStyle(-1), nullptr);
    e.kRemoveLStyle(5);
    e.kRemoveLStyle(0);
    // The next check dereferences the first style, so the test must stop here if the count is
    // wrong.
    ASSERT_EQ(e.kGetLStyleNum(), 1);
    EXPECT_EQ(e.kGetLStyle(0)->m_strName, "B");
    // B belongs to layer 7, so a query for layer 9 finds nothing now that the layer 0 style is
    // gone.
    EXPECT_EQ(e.kGetLStyleIndex(MCOLOR(), 0, 0, 9), -1);
    EXPECT_EQ(e.kGetLStyleIndex(MCOLOR(), 0, 0, 7), 0);
}

TEST(Env, CopyLeavesFigureSwitchAndUnitSize) {
    CZlEnv a;
    a.ckSetPScaleEx(50.0);
    a.kSetUnitLenth(4);
    a.m_byConfCSw = 1;
    a.m_byTxPtrFig = 1;
    a.m_vtPrnOrg = {3.0, 4.0};
    CZlEnvLStyle s;
    s.m_strName = "S";
    a.kGetLStyleArray().push_back(s);
    CZlEnv b(a);
    EXPECT_EQ(b.m_dwFlag, a.m_dwFlag);
    EXPECT_STREQ(b.m_szPScale, "1/50");
    EXPECT_EQ(b.m_byConfCSw, 1);
    EXPECT_EQ(b.m_vtPrnOrg.y, 4.0);
    EXPECT_EQ(b.m_byTxPtrFig, 0);
    // The unit bits were copied but the size was not. Code that needs the size of a copy must call
    // kGetUnitLenth first, as the next line does.
    EXPECT_EQ(b.kGetUnitLenSize(), 1.0); // brought up to date by the next query
    EXPECT_EQ(b.kGetUnitLenth(), 4);
    EXPECT_EQ(b.kGetUnitLenSize(), 25.4);
    ASSERT_EQ(b.kGetLStyleNum(), 1);
    // Changing the source afterwards shows that the copy owns its styles and shares no storage
    // with it.
    a.kGetLStyle(0)->m_strName = "changed";
    EXPECT_EQ(b.kGetLStyle(0)->m_strName, "S");
    CZlEnv c;
    // Assignment leaves this switch as it was in the target, so it is set to 1 here to make that
    // distinct from a reset to 0.
    c.m_byTxPtrFig = 1;
    c = a;
    EXPECT_EQ(c.m_byTxPtrFig, 1);
    const CZlEnv& self = c;
    // Self-assignment must not empty the style list before copying from it.
    c = self;
    EXPECT_EQ(c.kGetLStyleNum(), 1);
}

TEST(Env, LoadEnvStartsLibrary) {
    // Clearing the constants first proves that the load itself fills them, even though it returns
    // 0.
    _CKMVar::_ckResetConsts();
    // No stroke fonts can be found until the font table is built.
    EXPECT_EQ(kZilLoadEnv(u"/nonexistent", 0), 0);
    EXPECT_DOUBLE_EQ(_CKMVar::sm_sin10, std::sin(10 * kPi / 180));
    // The sine table runs in half degrees: index 180 is 90 degrees and index 60 is 30 degrees.
    EXPECT_EQ(_CKMVar::sm_sinT[180], 1.0);
    EXPECT_DOUBLE_EQ(_CKMVar::sm_sinT[60], 0.5);
    EXPECT_FALSE(kGetZilModuleFolder().isEmpty());
    // The closing slash lets a file name be appended directly.
    EXPECT_TRUE(kGetZilModuleFolder().endsWith(u'/'));
}

} // namespace
