// The environment's head sub-sections: the bytes a new environment writes, round trips in
// every revision, the read rules for absent and damaged sub-sections, the reduced read and
// the old-version environment record.

#include "db/core/env.h"
#include "db/core/head.h"
#include "tests/db/file_head_support.h"
#include "tests/support/test_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace headtest;

namespace {

using tvtest::kPi;

// The 50- and 35-byte runs of a new environment, laid out by hand.
Bytes newRuns() {
    // The widths add up to the two run lengths: 8+8+2+2+8+8+2+1+1+8+1+1 is 50 for the first
    // statement and 8+8+2+1+8+8 is 35 for the second. Changing the width of one call shifts
    // everything after it.
    Bytes b;
    b.f64(10.0).f64(10.0).u16(5).u16(5).f64(kPi / 6).f64(10.0).u16(5).u8(25).u8(5).f64(kPi / 180).u8(100).u8(50);
    b.f64(0.0).f64(kPi / 4).u16(10).u8(1).f64(0.2).f64(1.5);
    return b;
}

// The sub-sections after 4 of a new environment, with the given line-style data.
QByteArray newTail(const Bytes& lstyles) {
    // The tail is compared byte for byte, so the ids must stay in ascending order with their gaps
    // (no 10, 18 or 21 to 23). Nothing here depends on the revision; only the data of sub-section
    // 24 is left to the caller.
    QByteArray c;
    // One switch byte and eight plot pen widths make 1 + 8*8 = 65 bytes.
    Bytes s8;
    s8.u8(0);
    for (int i = 0; i < 8; ++i) s8.f64(0.3);
    c += sec(8, s8);
    // The double in the middle is the dimension text offset, the one value the reduced read needs
    // from this sub-section. The eight 16-bit values are the display pen widths.
    Bytes s9;
    s9.u32(0).f64(0.0).u8(0);
    for (int i = 0; i < 8; ++i) s9.u16(1);
    c += sec(9, s9);
    c += sec(11, Bytes().u32(0));
    c += sec(12, Bytes().f64(1.0));
    c += sec(13, Bytes().f64(0).f64(0));
    c += sec(14, Bytes().u32(1));
    c += sec(15, Bytes().u32(1));
    c += sec(16, Bytes().f64(0));
    c += sec(17, Bytes().u32(0));
    c += sec(19, Bytes().u32(0));
    // Sheet width and height come first, then the four margin values: six doubles, 48 bytes.
    c += sec(20, Bytes().f64(297.0).f64(210.0).f64(0).f64(0).f64(0).f64(0));
    c += sec(24, lstyles);
    c += sec(25, Bytes().u8(0));
    return c;
}

QByteArray writeEnv(CZlEnv& env, int rev) {
    plat::CMemFile f;
    env.ckWrite(&f, rev);
    return written(f);
}

// Sub-section 4 of a new environment with the pen colours in the revision's form.
Bytes newSec4(int rev) {
    Bytes b;
    // Bits 1 to 3 of the flag word hold the scale kind. They are clear in 0x016080C0, so this is
    // kind 0, which goes with the value 1.0 and the text "1/1" written below.
    b.u32(0x016080C0);
    static constexpr int kPens[8] = {2, 3, 4, 5, 6, 7, 1, 8};
    for (int p : kPens) {
        // From revision 14 a pen takes a 6-byte colour, before that a single index byte. The eight
        // pens therefore fill 48 or 8 bytes, and every field after them moves by 40.
        if (rev >= 14) b.colour(p);
        else b.u8(p);
    }
    // The scale text is stored as a 16-bit length and its characters, without a terminator. The
    // reader has to take its length from the count.
    b.f64(1.0).u16(3).raw("1/1").raw(newRuns().b);
    return b;
}

TEST(HeadEnv, NewEnvironmentWritesTheLayoutBytes) {
    // One revision on each side of 14, where the pen colours change form.
    for (int rev : {20, 13}) {
        SCOPED_TRACE(rev);
        CZlEnv env;
        EXPECT_EQ(writeEnv(env, rev), sec(4, newSec4(rev)) + newTail(Bytes().u16(0)));
    }
}

TEST(HeadEnv, LineStylesTakeTheRevisionsNameForm) {
    // 20 and 19 lie on either side of the change from 16-bit units to Shift-JIS names. 13 shows
    // that the colour of a line style keeps its long form even where the pen colours of
    // sub-section 4 shrink to a byte.
    for (int rev : {20, 19, 13}) {
        SCOPED_TRACE(rev);
        CZlEnv env;
        CZlEnvLStyle st;
        st.m_strName = QStringLiteral("一点鎖線（細）");
        st.m_mcColor = MCOLOR(260);
        st.m_mcColor.m_dwRgb = 0x1123456;
        st.m_byPen = 3;
        st.m_byLType = 4;
        st.m_byLayer = 7;
        env.kGetLStyleArray().push_back(st);
        Bytes ls;
        ls.u16(1);
        // Both forms pad to a fixed field of 24, but 24 units take 48 bytes and 24 Shift-JIS bytes
        // take 24. This seven-character name fills 14 of those bytes at revision 19.
        if (rev >= 20) ls.units(st.m_strName, 24);
        else ls.sjis(st.m_strName, 24);
        ls.colour(260, 0x1123456).u8(3).u8(4).u8(7);
        // After the 2-byte count, a style is its name, a 6-byte colour and three single bytes:
        // 48+6+3 = 57 from revision 20, 24+6+3 = 33 before it.
        EXPECT_EQ(ls.size(), rev >= 20 ? 2 + 57 : 2 + 33);
        EXPECT_EQ(part(writeEnv(env, rev), 24), ls.b);

        CZlHead h;
        HeadFile f(h, writeEnv(env, rev), rev);
        // Mode 3 is the full read including line styles; mode 1 leaves the styles out and mode 0
        // is the reduced read.
        ASSERT_EQ(h.m_env.ckRead(f.get(), &h, 3), 1);
        ASSERT_EQ(h.m_env.kGetLStyleNum(), 1);
        EXPECT_EQ(h.m_env.kGetLStyle(0)->m_strName, st.m_strName);
        EXPECT_EQ(h.m_env.kGetLStyle(0)->m_mcColor, st.m_mcColor);
        EXPECT_EQ(h.m_env.kGetLStyle(0)->m_byLayer, 7);
    }
}

// A name that fills the whole fixed field keeps its last character.
TEST(HeadEnv, LineStyleNameOfTheFullFieldWidth) {
    const QString names[] = {QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWX"),  // 24 characters
                             QStringLiteral("一点鎖線細線一点鎖線細線")}; // 24 bytes below 20
    for (int rev : {20, 19}) {
        for (const QString& name : names) {
            // The second name has 12 characters. It fills the field only as Shift-JIS, at two
            // bytes each, so at revision 20 it would leave half the field empty and not test the
            // full width.
            if (rev >= 20 && name.size() != 24) continue;
            SCOPED_TRACE(rev);
            CZlEnv env;
            CZlEnvLStyle st;
            st.m_strName = name;
            env.kGetLStyleArray().push_back(st);
            CZlHead h;
            HeadFile f(h, writeEnv(env, rev), rev);
            ASSERT_EQ(h.m_env.ckRead(f.get(), &h, 3), 1);
            ASSERT_EQ(h.m_env.kGetLStyleNum(), 1);
            EXPECT_EQ(h.m_env.kGetLStyle(0)->m_strName, name);
        }
    }
}

// An environment with a value of its own in every stored field.
CZlEnv customEnv(int rev) {
    CZlEnv e;
    // Kind 6 is the one that keeps its stored text and value. With a standard kind the read would
    // replace "3/1" and 1/3 by that kind's own scale, and the round trip would not hold.
    e.m_dwFlag = (0x80A25F4Du & ~DWORD(CZlEnv::F_PSCALE)) | (6u << 1);
    for (int i = 0; i < 8; ++i) {
        // Below revision 14 only a byte index is stored, so the pens take 8 down to 1 and no RGB
        // value. From 14 on they take 20 to 27, each with its own RGB: pen 7 gets 0x1000000 +
        // 7*0x10203 = 0x1070E15.
        e.m_mcPenColors[i].setIndex(rev >= 14 ? 20 + i : 8 - i);
        if (rev >= 14) e.m_mcPenColors[i].m_dwRgb = 0x1000000u + 0x10203u * uint32_t(i);
    }
    // The value is the denominator over the numerator, so "3/1" goes with 1/3 and "1/3" would go
    // with 3.
    e.m_dPScale = 1.0 / 3;
    std::strcpy(e.m_szPScale, "3/1");
    e.m_dGridX = 1e-3;
    e.m_dGridY = 1e7;
    e.m_nGridMrkX = -3;
    e.m_nGridMrkY = 7;
    e.m_dIGridAngle = 0.1;
    e.m_dIGridPitch = 0.2;
    e.m_nIGridMrk = 9;
    e.m_byA = 0xA5;
    e.m_byCLine = 3;
    e.m_dArcDivAng = 0.3;
    e.m_dIdxStAngle = 0.4;
    e.m_dIdxAdAngle = 0.5;
    e.m_nB = -2;
    e.m_byC = 77;
    e.m_dPanMove = 0.6;
    e.m_dPanZoom = 2.5;
    e.m_byPlotPenSw = 1;
    for (int i = 0; i < 8; ++i) e.m_dPlotPenWd[i] = 0.1 * (i + 1);
    e.m_dwFlagEx = CZlEnv::FX_SYSPROP | CZlEnv::FX_REFBASEOFF;
    e.m_byD = 1;
    e.m_byDecUp = 1;
    e.m_dDimTxtOff = 1.25;
    e.m_byDispPenSw = 1;
    e.m_dwCvFlag = 1;
    e.m_dPrnScale = 0.5;
    e.m_vtPrnShift = {3.0, -4.0};
    e.m_dwPrnE = 7;
    e.m_dwPrnF = 8;
    e.m_dPrnAngle = kPi / 2;
    e.m_dwPrnBaseType = 1;
    e.m_dwDPenFit = 1;
    e.m_vtSheetSize = {420.0, 297.0};
    e.m_regSheetMargin = {{1, 2}, {3, 4}};
    e.m_byZOmit = 11;
    e.m_byCDiff = 22;
    e.m_byWinFontW = 1;
    CZlEnvLStyle s;
    s.m_strName = QStringLiteral("破線");
    s.m_mcColor = MCOLOR(5);
    s.m_byPen = 2;
    e.kGetLStyleArray().push_back(s);
    // 23 characters, one short of the field width, so a single padding position remains in both
    // name forms.
    s.m_strName = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVW");
    e.kGetLStyleArray().push_back(s);
    return e;
}

TEST(HeadEnv, EveryRevisionReadsBackWhatItWrote) {
    for (int rev = 1; rev <= 20; ++rev) {
        SCOPED_TRACE(rev);
        CZlEnv src = customEnv(rev);
        // The chain is kept because it is used twice: as the input of the read, and as the bytes
        // the re-read environment must write again.
        const QByteArray chain = writeEnv(src, rev);
        CZlHead h;
        HeadFile f(h, chain, rev);
        ASSERT_EQ(h.m_env.ckRead(f.get(), &h, 3), 1);
        const CZlEnv& e = h.m_env;
        EXPECT_EQ(e.m_dwFlag, src.m_dwFlag);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(e.m_mcPenColors[i], src.m_mcPenColors[i]);
        // Doubles are stored whole, in 8 bytes, so exact comparison is right even for 1/3 and
        // 0.1-like values that binary cannot hold exactly.
        EXPECT_EQ(e.m_dPScale, 1.0 / 3);
        EXPECT_STREQ(e.m_szPScale, "3/1");
        EXPECT_EQ(e.m_dGridX, 1e-3);
        EXPECT_EQ(e.m_dGridY, 1e7);
        EXPECT_EQ(e.m_nGridMrkX, -3);
        EXPECT_EQ(e.m_byA, 0xA5);
        EXPECT_EQ(e.m_dArcDivAng, 0.3);
        EXPECT_EQ(e.m_nB, -2);
        EXPECT_EQ(e.m_byC, 77);
        EXPECT_EQ(e.m_dPanZoom, 2.5);
        // 0.1 * 8 only changes the exponent, so it equals the literal 0.8 exactly. Another index,
        // such as 0.1 * 3 against 0.3, would not compare equal.
        EXPECT_EQ(e.m_dPlotPenWd[7], 0.8);
        EXPECT_EQ(e.m_dwFlagEx, src.m_dwFlagEx);
        EXPECT_EQ(e.m_dwFlagEx & 3, 3u);
        EXPECT_EQ(e.m_byD, 1);
        EXPECT_EQ(e.m_byDecUp, 1);
        EXPECT_EQ(e.m_dDimTxtOff, 1.25);
        EXPECT_EQ(e.m_dwCvFlag, 1u);
        EXPECT_EQ(e.m_dPrnScale, 0.5);
        EXPECT_EQ(e.m_vtPrnShift.y, -4.0);
        EXPECT_EQ(e.m_dwPrnE, 7u);
        EXPECT_EQ(e.m_dwPrnF, 8u);
        EXPECT_EQ(e.m_dPrnAngle, kPi / 2);
        EXPECT_EQ(e.m_dwPrnBaseType, 1u);
        EXPECT_EQ(e.m_dwDPenFit, 1u);
        EXPECT_EQ(e.m_vtSheetSize.x, 420.0);
        EXPECT_EQ(e.m_regSheetMargin.vmax.y, 4.0);
        EXPECT_EQ(e.m_byZOmit, 11);
        EXPECT_EQ(e.m_byCDiff, 22);
        EXPECT_EQ(e.m_byPoinTx, 0);
        EXPECT_EQ(e.m_byWinFontW, 1);
        ASSERT_EQ(e.kGetLStyleNum(), 2);
        EXPECT_EQ(h.m_env.kGetLStyle(0)->m_strName, QStringLiteral("破線"));
        EXPECT_EQ(h.m_env.kGetLStyle(1)->m_strName, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVW"));

        // The same environment writes the same bytes again, but for the display pen widths,
        // which a read derives from the plot widths.
        CZlEnv again = h.m_env;
        std::copy(std::begin(src.m_wDispPenWd), std::end(src.m_wDispPenWd), again.m_wDispPenWd);
        EXPECT_EQ(writeEnv(again, rev), chain);
    }
}

TEST(HeadEnv, AbsentSubSectionsGiveTheirDefaults) {
    CZlEnv src = customEnv(20);
    QByteArray chain;
    // Only the flags-and-grid sub-section and the line styles survive, so every other stored field
    // has to come from the reader's defaults.
    for (const auto& [id, data] : split(writeEnv(src, 20))) {
        if (id == 4 || id == 24) chain += sec(id, Bytes().raw(data));
    }
    CZlHead h;
    // These three start at values that are not the defaults, so the checks below prove that the
    // read resets them and does not merely leave them alone.
    h.m_env.m_vtSheetSize = {1, 1};
    h.m_env.m_dwFlagEx = 0x55;
    h.m_env.m_byWinFontW = 9;
    HeadFile f(h, chain, 20);
    ASSERT_EQ(h.m_env.ckRead(f.get(), &h, 1), 1);
    const CZlEnv& e = h.m_env;
    // The default for an absent sub-section is not the value of a new environment: a missing
    // sub-section 20 gives a 0 by 0 sheet, while a new environment has 297 by 210.
    EXPECT_EQ(e.m_vtSheetSize.x, 0.0);
    EXPECT_EQ(e.m_vtSheetSize.y, 0.0);
    EXPECT_EQ(e.m_dwFlagEx, 0u);
    EXPECT_EQ(e.m_dPrnScale, 1.0);
    EXPECT_EQ(e.m_dwPrnE, 1u);
    EXPECT_EQ(e.m_dwPrnF, 1u);
    EXPECT_EQ(e.m_byWinFontW, 0);
    // Mode 1 reads no line styles.
    EXPECT_EQ(e.kGetLStyleNum(), 0);

    // Without sub-section 4 nothing changes at all.
    CZlHead h2;
    h2.m_env.m_dGridX = 42;
    // The 48 zero bytes are a complete sub-section 20. If it were read, the sheet width would
    // become 0; the 297 below shows that without sub-section 4 it is ignored, although the read
    // still returns 1.
    HeadFile f2(h2, sec(20, Bytes().zeros(48)), 20);
    EXPECT_EQ(h2.m_env.ckRead(f2.get(), &h2, 3), 1);
    EXPECT_EQ(h2.m_env.m_dGridX, 42);
    EXPECT_EQ(h2.m_env.m_vtSheetSize.x, 297.0);
    // A null head makes the read return 0, even with the same file that has just been accepted.
    EXPECT_EQ(h2.m_env.ckRead(f2.get(), nullptr, 3), 0);
}

TEST(HeadEnv, LineStylesAreKeptUnlessTheFileHasSome) {
    CZlHead h;
    CZlEnvLStyle mine;
    mine.m_strName = QStringLiteral("mine");
    h.m_env.kGetLStyleArray().push_back(mine);
    CZlEnv empty;
    // An environment without styles still writes sub-section 24, with a count of 0. A count of 0
    // must therefore not clear the styles the head already has.
    HeadFile f(h, writeEnv(empty, 20), 20);
    ASSERT_EQ(h.m_env.ckRead(f.get(), &h, 3), 1);
    ASSERT_EQ(h.m_env.kGetLStyleNum(), 1);
    EXPECT_EQ(h.m_env.kGetLStyle(0)->m_strName, QStringLiteral("mine"));
}

TEST(HeadEnv, ScaleKindDecidesTheStoredScale) {
    struct Case {
        int kind;
        const char* text;
        double value;
        const char* wantText;
        double wantValue;
        int wantKind;
    };
    // Text and value are made to disagree with the standard kinds on purpose: kind 3 must turn 1/3
    // into 1/10, and kind 0 must turn 7/1 with 0.5 into 1/1 with 1.0. Only the kind decides, not
    // the stored scale.
    const Case cases[] = {
        {6, "1/3", 3.0, "1/3", 3.0, 6},
        {3, "1/3", 3.0, "1/10", 10.0, 3},
        {0, "7/1", 0.5, "1/1", 1.0, 0},
        // Kind 7 names no standard scale: the stored one stays, as an other scale.
        {7, "1/7", 7.0, "1/7", 7.0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const QByteArray text(c.text);
        Bytes head;
        // The base flags have bits 1 to 3 clear, so the kind can simply be or-ed in: kind 3 gives
        // 0x016080C6, kind 7 gives 0x016080CE.
        head.u32(0x016080C0 | (uint32_t(c.kind) << 1));
        for (int i = 0; i < 8; ++i) head.colour(i + 1);
        head.f64(c.value).u16(int(text.size())).raw(text).raw(newRuns().b);
        CZlHead h;
        HeadFile f(h, sec(4, head), 20);
        ASSERT_EQ(h.m_env.ckRead(f.get(), &h, 1), 1);
        char got[12];
        double v = 0;
        EXPECT_EQ(h.m_env.ckGetPScale(&v, got), c.wantKind);
        EXPECT_STREQ(got, c.wantText);
        EXPECT_EQ(v, c.wantValue);
    }
}

TEST(HeadEnv, TruncatedOrDamagedSubSectionsFail) {
    CZlEnv src = customEnv(20);
    const QByteArray chain = writeEnv(src, 20);
    const auto parts = split(chain);
    // One sub-section is cut at a time and the others stay whole, so a failure can only come from
    // the cut one. Cuts start at 1, so a sub-section of a single byte has no shorter form to try
    // and an empty one is not covered.
    for (const auto& [id, data] : parts) {
        // Every shorter form of each sub-section fails the read (24 only when styles are asked).
        for (qsizetype cut = 1; cut < data.size(); ++cut) {
            QByteArray damaged;
            for (const auto& [id2, d2] : parts)
                damaged += sec(id2, Bytes().raw(id2 == id ? d2.left(cut) : d2));
            // A new head for each cut keeps the values of one failed read from reaching the next.
            CZlHead h;
            HeadFile f(h, damaged, 20);
            ASSERT_EQ(h.m_env.ckRead(f.get(), &h, 3), 0) << "sub-section " << id << " cut to " << cut;
        }
    }

    // A scale text of 12 bytes.
    Bytes s4;
    // Kind 6 makes the text count, since a standard kind would replace it. The scale text buffers
    // in these tests are char[12], which hold 11 characters and the terminator.
    s4.u32(0x016080C0 | (6u << 1));
    for (int i = 0; i < 8; ++i) s4.colour(1);
    s4.f64(1.0).u16(12).raw("123456789012").raw(newRuns().b);
    CZlHead h;
    HeadFile f(h, sec(4, s4), 20);
    EXPECT_EQ(h.m_env.ckRead(f.get(), &h, 3), 0);

    // A line-style count far beyond the data is refused before anything is kept.
    CZlHead h2;
    CZlEnvLStyle mine;
    h2.m_env.kGetLStyleArray().push_back(mine);
    // 65535 styles of 57 bytes would need 3735495 bytes, but only 171 follow. The count has to be
    // checked against the data before the existing styles are replaced.
    QByteArray c2 = sec(4, newSec4(20)) + sec(24, Bytes().u16(0xFFFF).zeros(57 * 3));
    HeadFile f2(h2, c2, 20);
    EXPECT_EQ(h2.m_env.ckRead(f2.get(), &h2, 3), 0);
    EXPECT_EQ(h2.m_env.kGetLStyleNum(), 1);
}

TEST(HeadEnv, ReducedReadTakesOnlyTheScaleValueAndTextOffset) {
    for (int rev : {20, 13}) {
        SCOPED_TRACE(rev);
        CZlEnv src = customEnv(rev);
        const QByteArray chain = writeEnv(src, rev);
        CZlHead h;
        HeadFile f(h, chain, rev);
        ASSERT_EQ(h.m_env.ckRead(f.get(), &h, 0), 1);
        EXPECT_EQ(h.m_env.m_dPScale, 1.0 / 3);
        EXPECT_EQ(h.m_env.m_dDimTxtOff, 1.25);
        // Value and text are out of step after a reduced read: the value is 1/3 while the text
        // still says "1/1". The flags, and with them the scale kind, stay those of a new
        // environment too.
        EXPECT_STREQ(h.m_env.m_szPScale, "1/1");
        EXPECT_EQ(h.m_env.m_dwFlag, 0x016080C0u);
        EXPECT_EQ(h.m_env.m_dGridX, 10.0);

        // Without sub-section 9 the reduced read fails.
        QByteArray no9;
        // The modes differ here: a full read accepts a chain without sub-section 9 and uses
        // defaults, while the reduced read needs the text offset from it and fails.
        for (const auto& [id, d] : split(chain))
            if (id != 9) no9 += sec(id, Bytes().raw(d));
        CZlHead h2;
        HeadFile f2(h2, no9, rev);
        EXPECT_EQ(h2.m_env.ckRead(f2.get(), &h2, 0), 0);
    }
}

// An old-version environment record laid out by hand.
Bytes oldRecord(int unitLen, int ltype, int pen, int layer, const QByteArray& num, const QByteArray& den) {
    // The record has no sub-section ids or lengths, so the reader finds each field by position
    // alone. A field added or resized here moves all later ones and also the scale kind offset
    // used in the cut-short test.
    Bytes b;
    b.u8(0).u16(0x0084);                       // pop-in and reference display
    // Each pen takes 4 bytes, of which only the first, the colour code, is set.
    for (int c : {6, 7, 0, 1, 8, 14, 15, 20}) b.u8(c).u8(0).u16(0);
    b.u8(3);                                   // construction-line colour code
    b.zeros(8);
    b.u8(6).f64(2.5);                          // scale kind and value
    b.u8(unitLen).u8(1).u8(2).u8(1).u8(2);     // units, standard, step, ordinate mode
    b.f64(90.0).f64(45.0);                     // index angles in degrees
    b.u8(2).f64(1.5).f64(-2.5);                // grid on, type 1, origin
    b.f64(7.0).f64(30.0).u16(4);               // inclined grid pitch, angle, mark
    b.f64(2.0).f64(3.0).u16(6).u16(8);         // grid pitches and marks
    b.u16(ltype).u16(0x13).u16(pen).u16(layer).u16(1);
    b.zeros(8);
    // The high bytes are set to 1 so that the test notices if they are kept: 0x120 must become
    // 0x20 and 0x133 must become 0x33.
    b.u16(0x120).u16(0x133);                   // C-difference and zero omission (low bytes)
    // Numerator and denominator are separate counted strings; the reader joins them with a slash,
    // so "1" and "2.5" become "1/2.5".
    b.u16(int(num.size())).raw(num).u16(int(den.size())).raw(den);
    return b;
}

TEST(HeadEnv, OldVersionRecordMapsItsFields) {
    struct Case {
        int unitLen, ltype, pen, layer;
        int wantUnit, wantLType, wantPen, wantLayer;
    };
    // Pens and layers move from base 0 to base 1, so pen 7 becomes 8 and layer 254 becomes 255;
    // layer 255 would leave the range and becomes 1. Line types go through a mapping, not an
    // offset (3 to 6, 6 to 5), and an unknown 9 becomes 0, as does an unknown length unit 5.
    const Case cases[] = {
        {5, 3, 0, 255, 0, 6, 1, 1},
        {1, 0, 7, 0, 1, 1, 8, 1},
        {2, 6, 2, 254, 2, 5, 3, 255},
        {0, 9, 1, 9, 0, 0, 2, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ltype);
        const Bytes rec = oldRecord(c.unitLen, c.ltype, c.pen, c.layer, "1", "2.5");
        plat::CMemFile f(reinterpret_cast<const BYTE*>(rec.b.constData()), UINT(rec.size()));
        CZlHead h;
        ASSERT_EQ(h.m_env.ckReadOldV(&f, &h, 1, 1, 1), 1);
        // The reader must use up the record exactly, or whatever is read next from the same file
        // would start at the wrong place.
        EXPECT_EQ(f.GetPosition(), uint64_t(rec.size()));
        const CZlEnv& e = h.m_env;
        EXPECT_EQ(h.m_env.kGetUnitLenth(), c.wantUnit);
        // Line type, pen and layer do not belong to the environment: the read stores them in the
        // head's defaults and picture information, which is why it is given the head.
        EXPECT_EQ(h.m_def.ckGetDefLType(), c.wantLType);
        EXPECT_EQ(h.m_def.ckGetDefPen(), c.wantPen);
        EXPECT_EQ(h.m_picInfo.ckGetCurLayer(), c.wantLayer);
        EXPECT_EQ(e.m_mcPenColors[0].m_wIndex, 1);   // code 6
        EXPECT_EQ(e.m_mcPenColors[1].m_wIndex, 8);   // code 7
        EXPECT_EQ(e.m_mcPenColors[2].m_wIndex, 2);   // code 0
        EXPECT_EQ(e.m_mcPenColors[4].m_wIndex, 257); // code 8 -> 10
        EXPECT_EQ(e.m_mcPenColors[6].m_wIndex, 9);   // code 15 -> 17
        EXPECT_EQ(h.m_def.ckGetDefColorC(), 21);
        EXPECT_EQ(h.m_def.ckGetDefColor().m_wIndex, 5); // low bits 3 -> code 5
        EXPECT_EQ(h.m_def.ckGetDefRCmode(), 2);
        char text[12];
        double v = 0;
        EXPECT_EQ(e.ckGetPScale(&v, text), 6);
        EXPECT_STREQ(text, "1/2.5");
        EXPECT_EQ(v, 2.5);
        EXPECT_EQ(e.kGetUnitAngle(), 1);
        EXPECT_EQ(e.kGetEnvDimMode_sstd(), 2);
        EXPECT_EQ(e.kGetEnvDimMode_srun(), 1);
        EXPECT_EQ(e.kGetEnvDimMode_ordd(), 2);
        // The record holds degrees and the environment radians, so 90 becomes pi/2. The conversion
        // may round, hence the tolerant comparison.
        EXPECT_DOUBLE_EQ(e.m_dIdxStAngle, kPi / 2);
        EXPECT_EQ(e.kIsGridOn(), 1);
        EXPECT_EQ(e.kGetGridType(), 1);
        EXPECT_EQ(e.m_dGridOrgY, -2.5);
        EXPECT_DOUBLE_EQ(e.m_dIGridAngle, kPi / 6);
        EXPECT_EQ(e.m_nGridMrkY, 8);
        EXPECT_EQ(e.m_byCDiff, 0x20);
        EXPECT_EQ(e.m_byZOmit, 0x33);
        EXPECT_EQ(e.kIsEnvPopinDisp(), 1);
        EXPECT_EQ(e.kIsEnvRefDisp(), 1);
        EXPECT_EQ(e.kIsEnvSymbolDisp(), 0);
        EXPECT_EQ(e.kIsEnvParamDisp(), 1);
        EXPECT_EQ(e.kIsEnvPrnSheetDisp(), 1);
    }
}

TEST(HeadEnv, OldVersionRecordCutShortFails) {
    const Bytes rec = oldRecord(0, 0, 0, 0, "1", "10");
    // Every prefix is tried, from an empty file to one byte short of the full 158, so each field's
    // read has to report its own failure.
    for (int n = 0; n < rec.size(); ++n) {
        plat::CMemFile f(reinterpret_cast<const BYTE*>(rec.b.constData()), UINT(n));
        CZlHead h;
        ASSERT_EQ(h.m_env.ckReadOldV(&f, &h, 1, 1, 1), 0) << n;
    }
    // A standard kind takes its standard scale; without the full mode the rest is left.
    Bytes kind3 = oldRecord(0, 0, 0, 0, "1", "");
    // The offset is that of the scale kind byte: 1 and 2 bytes of flags, 8 pens of 4 bytes, 1
    // construction colour and 8 unused bytes, 44 in all.
    kind3.b[1 + 2 + 32 + 1 + 8] = 3;
    plat::CMemFile f(reinterpret_cast<const BYTE*>(kind3.b.constData()), UINT(kind3.size()));
    CZlHead h;
    ASSERT_EQ(h.m_env.ckReadOldV(&f, &h, 0, 0, 0), 1);
    char text[12];
    EXPECT_EQ(h.m_env.ckGetPScale(nullptr, text), 3);
    EXPECT_STREQ(text, "1/10");
    // The record has its grid byte set to on, so 0 here shows that the grid was not taken without
    // the full mode.
    EXPECT_EQ(h.m_env.kIsGridOn(), 0);
    EXPECT_EQ(h.m_def.ckGetDefPen(), 1);
}

} // namespace

namespace {

// Every floating field of the environment and the head's grid origin and base record.
std::vector<double*> floatingFields(CZlHead& h) {
    // The pointers lead into the given head, so it must outlive the list. The order is the same
    // for every head, which lets two lists be compared index by index. The scale value is left
    // out; the test sets and checks it on its own.
    CZlEnv& e = h.m_env;
    std::vector<double*> f{&e.m_dGridX,         &e.m_dGridY,         &e.m_dIGridAngle,        &e.m_dIGridPitch,
                           &e.m_dArcDivAng,     &e.m_dIdxStAngle,    &e.m_dIdxAdAngle,        &e.m_dPanMove,
                           &e.m_dPanZoom,       &e.m_dDimTxtOff,     &e.m_dPrnScale,          &e.m_vtPrnShift.x,
                           &e.m_vtPrnShift.y,   &e.m_dPrnAngle,      &e.m_vtSheetSize.x,      &e.m_vtSheetSize.y,
                           &e.m_regSheetMargin.vmin.x, &e.m_regSheetMargin.vmin.y, &e.m_regSheetMargin.vmax.x,
                           &e.m_regSheetMargin.vmax.y, &e.m_dGridOrgX, &e.m_dGridOrgY, &h.m_ref.m_vtBase.x,
                           &h.m_ref.m_vtBase.y};
    // The loop variable must be a reference: the address of a copy would be the same dead local
    // for all eight widths.
    for (double& w : e.m_dPlotPenWd) f.push_back(&w);
    return f;
}

} // namespace

TEST(HeadEnv, NonFiniteValuesAreNeitherWrittenNorTaken) {
    // A head whose every floating field is NaN or infinite writes what a new one writes, and
    // such values in a file read as a new head's.
    const double bad[] = {std::nan(""), HUGE_VAL, -HUGE_VAL};
    for (double v : bad) {
        SCOPED_TRACE(v);
        CZlHead damaged;
        // NaN is unequal even to itself, so the results are compared with those of an untouched
        // head and not with the bad value.
        for (double* f : floatingFields(damaged)) *f = v;
        damaged.m_env.m_dPScale = v;
        CZlHead fresh;
        for (int rev : {20, 13}) {
            SCOPED_TRACE(rev);
            EXPECT_EQ(writeEnv(damaged.m_env, rev), writeEnv(fresh.m_env, rev));
            plat::CMemFile a, b;
            damaged.ckWrite_GridRef(&a);
            fresh.ckWrite_GridRef(&b);
            EXPECT_EQ(written(a), written(b));
            plat::CMemFile c, d;
            damaged.m_ref.ckWrite(&c);
            fresh.m_ref.ckWrite(&d);
            EXPECT_EQ(written(c), written(d));
        }

        // The same bytes with every double replaced by the bad value.
        Bytes s4;
        // Flags, counts and marks keep the values of a new environment. Once the bad doubles are
        // replaced, nothing should be left that differs from a new head.
        s4.u32(0x016080C0);
        for (int p : {2, 3, 4, 5, 6, 7, 1, 8}) s4.colour(p);
        s4.f64(v).u16(3).raw("1/1");
        s4.f64(v).f64(v).u16(5).u16(5).f64(v).f64(v).u16(5).u8(25).u8(5).f64(v).u8(100).u8(50);
        s4.f64(v).f64(v).u16(10).u8(1).f64(v).f64(v);
        Bytes s8;
        s8.u8(0);
        for (int i = 0; i < 8; ++i) s8.f64(v);
        Bytes s9;
        s9.u32(0).f64(v).u8(0);
        for (int i = 0; i < 8; ++i) s9.u16(1);
        QByteArray chain = sec(4, s4) + sec(8, s8) + sec(9, s9) + sec(12, Bytes().f64(v)) +
                           sec(13, Bytes().f64(v).f64(v)) + sec(16, Bytes().f64(v)) +
                           sec(20, Bytes().f64(v).f64(v).f64(v).f64(v).f64(v).f64(v));
        // The environment writes neither 7 nor 3. They are added for the separate grid-origin and
        // base-record reads below, which use the same file.
        chain += sec(7, Bytes().f64(v).f64(v));
        chain += sec(3, Bytes().f64(v).f64(v).f64(v).f64(v).f64(v).f64(v));
        CZlHead h;
        HeadFile f(h, chain, 20);
        ASSERT_EQ(h.m_env.ckRead(f.get(), &h, 3), 1);
        ASSERT_EQ(h.ckRead_GridRef(f.get()), 1);
        ASSERT_EQ(h.m_ref.ckRead(f.get(), &h), 1);
        std::vector<double*> got = floatingFields(h), want = floatingFields(fresh);
        for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(*got[i], *want[i]) << "field " << i;
        EXPECT_EQ(h.m_env.m_dPScale, 1.0);
        // The reduced read takes the scale and the text offset the same way.
        CZlHead r;
        // The offset starts at 7, so the 0.0 below shows that the bad value was replaced by the
        // default and not just skipped.
        r.m_env.m_dDimTxtOff = 7;
        HeadFile f2(r, chain, 20);
        ASSERT_EQ(r.m_env.ckRead(f2.get(), &r, 0), 1);
        EXPECT_EQ(r.m_env.m_dDimTxtOff, 0.0);
        EXPECT_EQ(r.m_env.m_dPScale, 1.0);
    }
}
