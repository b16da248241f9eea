// The defaults' head sub-sections: the bytes of their records in the forms of the
// revisions, round trips, the read rules for absent, short and rejected sub-sections and the
// old-version defaults record.

#include "db/core/def.h"
#include "db/core/head.h"
#include "db/core/head_io.h"
#include "tests/db/file_head_support.h"
#include "tests/support/test_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace headtest;

namespace {

using tvtest::kPi;

// Writes the defaults into a memory file in the form of the given revision. The result is the
// chain of sub-sections, which the tests take apart with split or part.
QByteArray writeDef(const CZlDef& def, int rev) {
    plat::CMemFile f;
    def.ckWrite(&f, rev);
    return written(f);
}

// The length of sub-section 5 from its layout, for a value text of n bytes.
int sec5Length(int rev, int n) {
    // Two changes of width run through the whole layout. A colour takes 1 byte below revision 14
    // and 6 bytes from there on, and the words that are 4 bytes from revision 17 are a single byte
    // before it.
    const int c = rev >= 14 ? 6 : 1;
    const bool whole = rev >= 17;
    int len = 2 + c + 1 + 1;
    // The 57 bytes are one byte, six doubles, two bytes, a 4-byte word and two bytes: 1 + 48 + 2 +
    // 4 + 2. Below revision 17 the word is one byte, which leaves 54.
    len += whole ? 57 : 54;
    len += 1 + c + (whole ? 46 : 43);
    // The value text is the one part whose length varies: 2 bytes for its length, then its n bytes
    // without padding.
    len += c + 68 + 2 + n + 9;
    // The entity texts are 20 fields of 65 characters, at two bytes each from revision 20 (2600)
    // and one byte each from 14 (1300). Before that there are 5 fields of 9 bytes, 45 in all.
    len += rev >= 20 ? 2600 : rev >= 14 ? 1300 : 45;
    // Three doubles take 24 bytes. From revision 17 two texts of 256 characters follow, as bytes
    // (512) and from revision 20 as 2-byte units (1024, so 1048 in all).
    len += rev >= 20 ? 1048 : rev >= 17 ? 24 + 512 : 24;
    // These are 3 x 20 dimension value texts of 255 characters: 15300 bytes at revision 19, twice
    // that from revision 20, and none before.
    len += rev >= 20 ? 30600 : rev == 19 ? 15300 : 0;
    len += 1 + 2 * c + (whole ? 64 : 61);
    len += rev >= 9 ? 9 : 0;
    len += 1 + c + (rev >= 16 ? 8 : 0);
    len += 16 + 32 + 16 + 32 + 33 + 16 + 9;
    len += 1 + 3 * (c + 2) + (c + 1) + c + 3;
    // Two words lose 3 bytes each below revision 17, hence 108 and 102.
    len += whole ? 108 : 102;
    return len + 1;
}

// Offset of the dimension value text's length in sub-section 5.
int valueTextOffset(int rev) {
    // This is the sum of the parts in front of the text in sec5Length and has to change with it.
    // At revision 20 it is 2 + 6 + 2 + 57 + 1 + 6 + 46 + 6 + 68 = 194, at revision 15 it is 188
    // because two words are one byte each.
    const int c = rev >= 14 ? 6 : 1;
    return 2 + c + 2 + (rev >= 17 ? 57 : 54) + 1 + c + (rev >= 17 ? 46 : 43) + c + 68;
}

TEST(HeadDef, SubSectionLengthsFollowTheRevision) {
    CZlDef def;
    for (int rev = 1; rev <= 20; ++rev) {
        SCOPED_TRACE(rev);
        const auto parts = split(writeDef(def, rev));
        ASSERT_EQ(parts.size(), 7u);
        // The same seven sub-sections are written in this order at every revision; only their
        // lengths change.
        const int ids[7] = {5, 10, 18, 21, 22, 23, 26};
        for (int i = 0; i < 7; ++i) EXPECT_EQ(parts[size_t(i)].first, ids[i]);
        // The value text of a new record is 3 bytes long, hence the 3.
        EXPECT_EQ(parts[0].second.size(), sec5Length(rev, 3));
        EXPECT_EQ(parts[1].second.size(), 149);
        EXPECT_EQ(parts[2].second.size(), 24);
        // The two texts of 9 characters go from one byte to two bytes per character at revision
        // 20, which adds 18.
        EXPECT_EQ(parts[3].second.size(), rev >= 20 ? 226 : 208);
        // Revision 14 widens two colours by 5 bytes each, from 50 to 60, and revision 17 widens
        // one word by 3, to 63.
        EXPECT_EQ(parts[4].second.size(), rev >= 17 ? 63 : rev >= 14 ? 60 : 50);
        EXPECT_EQ(parts[5].second.size(), 128);
        EXPECT_EQ(parts[6].second.size(), 128);
    }
}

// The start of sub-section 5 of a new record up to the end of the text set, by hand.
Bytes newStart(int rev) {
    Bytes b;
    b.u16(13);
    if (rev >= 14) b.colour(1);
    else b.u8(1);
    b.u8(1).u8(1);
    b.u8(5).f64(5.0).f64(5.0).f64(1.0).f64(1.0).f64(kPi / 2).f64(0.0).u8(8).u8(80);
    if (rev >= 17) b.u32(0);
    else b.u8(0);
    b.u8(1).u8(1);
    return b;
}

TEST(HeadDef, RecordsAreWrittenFieldByFieldAtOddOffsets) {
    CZlDef def;
    // These three revisions cover the combinations of widths: wide colours with wide words, wide
    // colours with one-byte words, and both narrow. The fields follow each other without padding,
    // so doubles start at any offset, and a writer that copied aligned structures would fail here.
    for (int rev : {20, 16, 13}) {
        SCOPED_TRACE(rev);
        const QByteArray chain = writeDef(def, rev);
        const Bytes start = newStart(rev);
        // Only the beginning of sub-section 5 is compared byte for byte. Its full length is
        // checked in SubSectionLengthsFollowTheRevision.
        EXPECT_EQ(part(chain, 5).left(start.size()), start.b);

        Bytes s10;
        // 4 bytes, 8 doubles, two sets of 5 doubles and a last byte make 4 + 64 + 80 + 1 = 149,
        // the same at every revision.
        s10.u8(1).u8(1).u8(1).u8(0);
        s10.f64(kPi / 4).f64(10.0).f64(3.0).f64(0.0).f64(16.0).f64(0.0).f64(1.6).f64(1.6);
        for (int k = 0; k < 2; ++k) s10.f64(0.0).f64(18.0).f64(28.0).f64(2.0).f64(2.0);
        s10.u8(1);
        EXPECT_EQ(part(chain, 10), s10.b);
        EXPECT_EQ(part(chain, 18), Bytes().f64(kPi / 4).f64(15.0).f64(3.0).b);

        Bytes s22;
        if (rev >= 14) s22.colour(2);
        else s22.u8(2);
        s22.u8(2).f64(7.0).f64(2.0).u8(1).u8(1).f64(5.0).u8(3).f64(3.0).u8(1);
        if (rev >= 14) s22.colour(1);
        else s22.u8(1);
        if (rev >= 17) s22.u32(0);
        else s22.u8(0);
        s22.u8(1).u8(1).f64(0.0);
        EXPECT_EQ(part(chain, 22), s22.b);

        Bytes s23;
        s23.u8(1).zeros(2).u16(1).u8(0).zeros(10).f64(15.0).zeros(104);
        EXPECT_EQ(part(chain, 23), s23.b);
        EXPECT_EQ(part(chain, 26), Bytes().f64(1.0).zeros(120).b);
    }
}

TEST(HeadDef, SecondPointerExtensionBelowRevision20) {
    CZlDef def;
    ZlDefPntrEx2W& p = def.m_pntrEx2;
    // The counts include the ending zero: 2 characters and 1, then 8 and 1, which fills the 9-unit
    // field completely.
    std::copy_n(u"記号", 3, p.m_szTx[0]);
    std::copy_n(u"ABCDEFGH", 9, p.m_szTx[1]);
    p.m_dVal[1] = 2.5;
    p.m_byV1 = 7;
    p.m_byV2 = 8;
    p.m_byRes[0] = 0x55;  // not stored below 20
    p.m_dV = 4.0;
    p.m_byRest[3] = 0x66; // not stored below 20
    Bytes b;
    // Below revision 20 each text takes 9 bytes in Shift-JIS, padded with zeros. The two marked
    // bytes come out as zero here, while the revision 20 form below has 0x55 and 0x66 in their
    // places.
    b.u8(0).u8(1).zeros(4).sjis(QStringLiteral("記号"), 9).sjis(QStringLiteral("ABCDEFGH"), 9);
    b.f64(0.0).f64(2.5).f64(0.0).u8(7).u8(8).zeros(6).f64(4.0).zeros(144);
    EXPECT_EQ(part(writeDef(def, 19), 21), b.b);

    Bytes w;
    w.u8(0).u8(1).zeros(4).units(QStringLiteral("記号"), 9).units(QStringLiteral("ABCDEFGH"), 9);
    w.f64(0.0).f64(2.5).f64(0.0).u8(7).u8(8).u8(0x55).zeros(5).f64(4.0).zeros(3).u8(0x66).zeros(140);
    EXPECT_EQ(part(writeDef(def, 20), 21), w.b);
}

// A record with a value of its own in every field, colours that every revision keeps.
CZlDef customDef(int rev) {
    CZlDef d;
    auto colour = [rev](int i) {
        // A one-byte colour holds no RGB value, so older revisions get an index from 1 to 8 only:
        // i = 7 gives 8, and i = 8 wraps round to 1. From revision 14 both the index and the RGB
        // value differ for each i, so colours swapped between fields are noticed.
        MCOLOR c(rev >= 14 ? 100 + i : 1 + i % 8);
        if (rev >= 14) c.m_dwRgb = 0x1000000u | uint32_t(i * 0x010203);
        return c;
    };
    d.m_wFlag = 0x5A;
    d.m_mcColor = colour(1);
    d.m_byLType = 4;
    d.m_byPen = 6;
    d.m_byPntInf = 9;
    d.m_text = {7, {1e-3, 1e7, 0.5, 0.25, 0.1, 0.2}, 11, 12, 0x1234, {13, 14, 15}};
    d.m_dimTx.m_byPen = 3;
    d.m_dimTx.m_mcColor = colour(2);
    d.m_dimTx.m_dVal[3] = 9.5;
    d.m_dimTx.m_dwV = 0x2345;
    d.m_dimTx.m_byE[2] = 16;
    d.m_dim.m_mcColor = colour(3);
    d.m_dim.m_byPen = 4;
    d.m_dim.m_dVal[5] = 0.7;
    d.m_dim.m_dV5 = 2.25;
    std::strcpy(d.m_dim.m_szValue, "1/25");
    d.m_dim.m_byV6 = 2;
    d.m_dim.m_dV7 = 6.5;
    for (int i = 0; i < 20; ++i) zlhead::putUnits(d.m_entTx.m_szTx[i], 65, QStringLiteral("文字%1").arg(i));
    d.m_cdiff.m_dVal[1] = 0.05;
    zlhead::putUnits(d.m_cdiff.m_szTx[0], 256, QStringLiteral("上の公差"));
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 20; ++i) zlhead::putUnits(d.m_dimValTx.m_szTx[c][i], 255, QStringLiteral("Φ%1-%2").arg(c).arg(i));
    d.m_pointer.m_byPenPtr = 5;
    d.m_pointer.m_mcColorPtr = colour(4);
    d.m_pointer.m_mcColorTx = colour(5);
    d.m_pointer.m_dwV = 0x3456;
    d.m_pointer.m_dV5 = 12.5;
    d.m_pointerEx = {3.5, 1};
    d.m_hole = {4, colour(6), 0.75};
    d.m_fillSgl.m_set[1] = {0.3, 7.0};
    d.m_fillCrs.m_set[1].m_dPitch2 = 8.0;
    d.m_symTx = {3, {1, 2, 3, 4}, 0x21, 9};
    d.m_ti.m_dAngle[1] = 0.9;
    d.m_cline = {22, 4.5};
    d.m_plist.m_cpl[2] = {colour(7), 3, 4};
    d.m_plist.m_byV3 = 17;
    d.m_plist.m_font[1].m_dwV = 0x4567;
    d.m_fillDbl.m_dVal[2] = 4.5;
    d.m_fillrBrk.m_dVal[4] = 3.5;
    d.m_byOleInf = 0;
    d.m_fillTrpl.m_dVal[1] = 12.0;
    zlhead::putUnits(d.m_pntrEx2.m_szTx[0], 9, QStringLiteral("番号"));
    d.m_pntrEx2.m_byV1 = 1;
    d.m_pntrEx2.m_dV = 2.0;
    d.m_toler.m_mcColor = colour(8);
    d.m_toler.m_dVal[2] = 1.5;
    d.m_toler.m_byV6 = 2;
    d.m_toler.m_dwV = 0x5678;
    d.m_dimEx.m_byRHLine = 0;
    d.m_dimEx.m_wV = 0x0102;
    d.m_dimEx.m_byRest[103] = 9;
    d.m_textEx.m_dV = 2.0;
    return d;
}

TEST(HeadDef, EveryRevisionReadsBackItsForm) {
    for (int rev = 1; rev <= 20; ++rev) {
        SCOPED_TRACE(rev);
        const CZlDef src = customDef(rev);
        const QByteArray chain = writeDef(src, rev);
        CZlHead h;
        HeadFile f(h, chain, rev);
        ASSERT_EQ(h.m_def.ckRead(f.get(), &h, rev), 1);
        const CZlDef& d = h.m_def;
        // Below revision 17 only the low byte of these words is stored, so 0x1234 comes back as
        // 0x34.
        const DWORD low = rev >= 17 ? 0xFFFFFFFFu : 0xFFu;
        EXPECT_EQ(d.m_wFlag, 0x5A);
        EXPECT_EQ(d.m_mcColor, src.m_mcColor);
        EXPECT_EQ(d.m_byPntInf, 9);
        EXPECT_EQ(d.m_text.m_byKind, 7);
        EXPECT_EQ(d.m_text.m_dVal[0], 1e-3);
        EXPECT_EQ(d.m_text.m_dVal[1], 1e7);
        EXPECT_EQ(d.m_text.m_dwV, 0x1234u & low);
        EXPECT_EQ(d.m_text.m_byE[2], 15);
        EXPECT_EQ(d.m_dimTx.m_mcColor, src.m_dimTx.m_mcColor);
        EXPECT_EQ(d.m_dimTx.m_dVal[3], 9.5);
        EXPECT_EQ(d.m_dimTx.m_dwV, 0x2345u & low);
        EXPECT_EQ(d.m_dimTx.m_byE[2], 16);
        EXPECT_EQ(d.m_dim.m_mcColor, src.m_dim.m_mcColor);
        EXPECT_EQ(d.m_dim.m_dVal[5], 0.7);
        EXPECT_STREQ(d.m_dim.m_szValue, "1/25");
        EXPECT_EQ(d.m_dim.m_dV7, 6.5);
        const QString text0 = zlhead::unitsText(d.m_entTx.m_szTx[0], 65);
        const QString text7 = zlhead::unitsText(d.m_entTx.m_szTx[7], 65);
        EXPECT_EQ(text0, QStringLiteral("文字0"));
        // Revisions before 14 store the first five texts only, so number 7 comes back empty while
        // number 0 survives.
        EXPECT_EQ(text7, rev >= 14 ? QStringLiteral("文字7") : QString());
        EXPECT_EQ(d.m_cdiff.m_dVal[1], 0.05);
        EXPECT_EQ(zlhead::unitsText(d.m_cdiff.m_szTx[0], 256), rev >= 17 ? QStringLiteral("上の公差") : QString());
        EXPECT_EQ(zlhead::unitsText(d.m_dimValTx.m_szTx[2][19], 255),
                  rev >= 19 ? QStringLiteral("Φ2-19") : QString());
        EXPECT_EQ(d.m_pointer.m_mcColorTx, src.m_pointer.m_mcColorTx);
        EXPECT_EQ(d.m_pointer.m_dwV, 0x3456u & low);
        // Below revision 9 this field is not in the file, and the reader fills it from
        // m_pointer.m_dV5, which customDef sets to 12.5.
        EXPECT_EQ(d.m_pointerEx.m_dV, rev >= 9 ? 3.5 : 12.5);
        EXPECT_EQ(d.m_pointerEx.m_byV, rev >= 9 ? 1 : 0);
        EXPECT_EQ(d.m_hole.m_mcColor, src.m_hole.m_mcColor);
        EXPECT_EQ(d.m_hole.m_dV, rev >= 16 ? 0.75 : 0.0);
        EXPECT_EQ(d.m_fillSgl.m_set[1].m_dAngle, 0.3);
        EXPECT_EQ(d.m_fillCrs.m_set[1].m_dPitch2, 8.0);
        EXPECT_EQ(d.m_symTx.m_byKind, 3);
        EXPECT_EQ(d.m_symTx.m_dVal[3], 4.0);
        EXPECT_EQ(d.m_symTx.m_dwV, 0x21u);
        EXPECT_EQ(d.m_symTx.m_byE, 9);
        EXPECT_EQ(d.m_ti.m_dAngle[1], 0.9);
        EXPECT_EQ(d.m_cline.m_byColorC, 22);
        EXPECT_EQ(d.m_plist.m_cpl[2].m_mcColor, src.m_plist.m_cpl[2].m_mcColor);
        EXPECT_EQ(d.m_plist.m_byV3, 17);
        EXPECT_EQ(d.m_plist.m_font[1].m_dwV, 0x4567u & low);
        EXPECT_EQ(d.m_fillDbl.m_dVal[2], 4.5);
        EXPECT_EQ(d.m_fillrBrk.m_dVal[4], 3.5);
        EXPECT_EQ(d.m_byOleInf, 0);
        EXPECT_EQ(d.m_fillTrpl.m_dVal[1], 12.0);
        EXPECT_EQ(zlhead::unitsText(d.m_pntrEx2.m_szTx[0], 9), QStringLiteral("番号"));
        // Below revision 17 the values set in customDef do not come back: the reader gives 0 and
        // 1.0. This 1.0 differs from the 0.0 it gives when sub-section 21 is absent altogether.
        EXPECT_EQ(d.m_pntrEx2.m_byV1, rev >= 17 ? 1 : 0);
        EXPECT_EQ(d.m_pntrEx2.m_dV, rev >= 17 ? 2.0 : 1.0);
        EXPECT_EQ(d.m_toler.m_mcColor, src.m_toler.m_mcColor);
        EXPECT_EQ(d.m_toler.m_byV6, 2);
        EXPECT_EQ(d.m_toler.m_dwV, 0x5678u & low);
        // The reader takes this double only from a sub-section longer than 62 bytes. The forms
        // below revision 17 have 60 or 50, so it reads as 0.
        EXPECT_EQ(d.m_toler.m_dVal[2], rev >= 17 ? 1.5 : 0.0);
        EXPECT_EQ(d.m_dimEx.m_byRHLine, 0);
        EXPECT_EQ(d.m_dimEx.m_wV, 0x0102);
        EXPECT_EQ(d.m_dimEx.m_byRest[103], 9);
        EXPECT_EQ(d.m_textEx.m_dV, 2.0);
        // From revision 17 every field is stored: the record writes the same bytes again.
        if (rev >= 17) {
            EXPECT_EQ(writeDef(d, rev), chain);
        }
    }
}

TEST(HeadDef, OlderEntityTextsAreCutAtWholeCharacters) {
    CZlDef def;
    // The 9-byte field of revision 13 holds 8 bytes and the ending zero. Ten letters are cut to
    // eight. Seven letters leave one byte, too few for a double-byte character, so it is dropped
    // whole. Of six double-byte characters four remain.
    zlhead::putUnits(def.m_entTx.m_szTx[0], 65, QStringLiteral("ABCDEFGHIJ"));
    zlhead::putUnits(def.m_entTx.m_szTx[1], 65, QStringLiteral("ABCDEFG漢字"));
    zlhead::putUnits(def.m_entTx.m_szTx[2], 65, QStringLiteral("漢字かなカナ"));
    zlhead::putUnits(def.m_entTx.m_szTx[3], 65, QString(64, QChar(u'字')));
    CZlHead h;
    HeadFile f(h, writeDef(def, 13), 13);
    ASSERT_EQ(h.m_def.ckRead(f.get(), &h, 13), 1);
    EXPECT_EQ(zlhead::unitsText(h.m_def.m_entTx.m_szTx[0], 65), QStringLiteral("ABCDEFGH"));
    EXPECT_EQ(zlhead::unitsText(h.m_def.m_entTx.m_szTx[1], 65), QStringLiteral("ABCDEFG"));
    EXPECT_EQ(zlhead::unitsText(h.m_def.m_entTx.m_szTx[2], 65), QStringLiteral("漢字かな"));
    // 64 double-byte characters do not fit 64 bytes: the 65-byte field keeps 32 of them.
    CZlHead h16;
    HeadFile f16(h16, writeDef(def, 16), 16);
    ASSERT_EQ(h16.m_def.ckRead(f16.get(), &h16, 16), 1);
    EXPECT_EQ(zlhead::unitsText(h16.m_def.m_entTx.m_szTx[3], 65), QString(32, QChar(u'字')));
}

TEST(HeadDef, ValueTextIsCutToTheRevisionsLimit) {
    CZlDef def;
    std::strcpy(def.m_dim.m_szValue, "12345678901234567890");
    for (int rev : {15, 16, 20}) {
        SCOPED_TRACE(rev);
        CZlHead h;
        HeadFile f(h, writeDef(def, rev), rev);
        ASSERT_EQ(h.m_def.ckRead(f.get(), &h, rev), 1);
        // Below revision 16 the text is cut to 11 bytes when written. From revision 16 all 20
        // characters are kept.
        EXPECT_STREQ(h.m_def.m_dim.m_szValue, rev < 16 ? "12345678901" : "12345678901234567890");
    }
    // A double-byte character that does not fit is left out whole.
    std::strcpy(def.m_dim.m_szValue, "1234567890");
    const QByteArray kanji = plat::fromUnicode(QStringLiteral("Φ"));
    ASSERT_EQ(kanji.size(), 2);
    std::strcat(def.m_dim.m_szValue, kanji.constData());
    const QByteArray s5 = part(writeDef(def, 15), 5);
    const int at = valueTextOffset(15);
    // Ten digits and a double-byte character need 12 bytes, one more than the limit of 11. The
    // stored length is therefore 10, and not 11 with half a character at the end.
    EXPECT_EQ(uint8_t(s5[at]), 10);
}

// Whether a tolerance sub-section of that length reads without running short: its first
// fields always, the next ones above 45 bytes, the last double above 62.
bool toleranceReadsWhole(int rev, int len) {
    const int c = rev >= 14 ? 6 : 1;
    // At revision 20 the first fields need 42 bytes, the next ones reach 55 and the last double
    // 63. So lengths 42 to 45 and 55 to 62 read whole, while 46 to 54 run short. At revision 13
    // the marks are 37, 42 and 50, so every length from 37 reads whole.
    const int first = c + 1 + 8 + 8 + 1 + 1 + 8 + 1 + 8;
    const int later = first + 1 + c + (rev >= 17 ? 4 : 1) + 2;
    if (len < first) return false;
    if (len > 45 && len < later) return false;
    return !(len > 62 && len < later + 8);
}

TEST(HeadDef, RejectedAndShortRecordsFail) {
    // Value texts as long as the revision refuses.
    for (const auto& [rev, n] : {std::pair{15, 12}, std::pair{20, 255}}) {
        SCOPED_TRACE(rev);
        CZlDef def;
        QByteArray chain = writeDef(def, rev);
        // Patch the stored length; the bytes after it are enough for the reader to try.
        const int at = 6 + valueTextOffset(rev);
        chain[at] = char(n & 0xFF);
        chain[at + 1] = char(n >> 8);
        CZlHead h;
        HeadFile f(h, chain, rev);
        EXPECT_EQ(h.m_def.ckRead(f.get(), &h, rev), 0);
        chain[at] = char((n - 1) & 0xFF);
        chain[at + 1] = char((n - 1) >> 8);
    }

    // Every sub-section cut short fails: sub-section 5 at every length in revision 13 and at
    // a spread of lengths in revision 20.
    for (int rev : {13, 20}) {
        const CZlDef src = customDef(rev);
        const auto parts = split(writeDef(src, rev));
        for (const auto& [id, data] : parts) {
            const qsizetype step = data.size() > 2000 ? 97 : 1;
            for (qsizetype cut = 1; cut < data.size(); cut += step) {
                // Sub-section 22 reads its later fields only when it is long enough: the
                // lengths at which its reader stops early are no damage.
                if (id == 22 && toleranceReadsWhole(rev, int(cut))) continue;
                QByteArray damaged;
                // Only one sub-section is shortened and the others are put back whole, so a
                // failure can be traced to that one.
                for (const auto& [id2, d2] : parts) damaged += sec(id2, Bytes().raw(id2 == id ? d2.left(cut) : d2));
                CZlHead h;
                HeadFile f(h, damaged, rev);
                ASSERT_EQ(h.m_def.ckRead(f.get(), &h, rev), 0) << "rev " << rev << " sub-section " << id << " cut to " << cut;
            }
        }
    }
    CZlHead h;
    HeadFile f(h, QByteArray(), 20);
    // A null head makes the read return 0.
    EXPECT_EQ(h.m_def.ckRead(f.get(), nullptr, 20), 0);
}

TEST(HeadDef, ToleranceFieldsFollowTheStoredLength) {
    // 45 bytes or fewer: only the fields up to the fourth double; 46 to 62 also the next ones.
    CZlDef src = customDef(20);
    const QByteArray s22 = part(writeDef(src, 20), 22);
    for (int len : {42, 45, 55, 62, 63}) {
        SCOPED_TRACE(len);
        CZlHead h;
        // Sub-section 5 is needed as well, because the reader changes nothing when it is absent.
        // It comes from a new record, so the tolerance values that are found can only stem from
        // sub-section 22.
        HeadFile f(h, sec(5, Bytes().raw(part(writeDef(CZlDef(), 20), 5))) + sec(22, Bytes().raw(s22.left(len))), 20);
        ASSERT_EQ(h.m_def.ckRead(f.get(), &h, 20), 1);
        EXPECT_EQ(h.m_def.m_toler.m_mcColor, src.m_toler.m_mcColor);
        // At 42 and 45 bytes this field keeps its default of 1. From 46 bytes the reader takes it
        // from the file, where it is 2.
        EXPECT_EQ(h.m_def.m_toler.m_byV6, len > 45 ? 2 : 1);
        EXPECT_EQ(h.m_def.m_toler.m_dVal[2], len > 62 ? 1.5 : 0.0);
    }
}

TEST(HeadDef, AbsentLaterSubSectionsTakeTheirDefaults) {
    CZlDef src = customDef(20);
    // Kinds 0 and 10 are not taken over: both text sets come back with kind 5.
    src.m_text.m_byKind = 0;
    src.m_symTx.m_byKind = 10;
    CZlHead h;
    // The record is filled with values that are not the defaults, so that the checks can tell a
    // field that is reset from one left alone. Absent sub-sections reset the first four of these,
    // but m_fillTrpl keeps its 7.0.
    h.m_def.m_pntrEx2.m_dV = 7.0;
    h.m_def.m_dimEx.m_dV = 7.0;
    h.m_def.m_dimEx.m_byRHLine = 0;
    h.m_def.m_textEx.m_byRest[0] = 7;
    h.m_def.m_fillTrpl.m_dVal[0] = 7.0;
    HeadFile f(h, sec(5, Bytes().raw(part(writeDef(src, 20), 5))), 20);
    ASSERT_EQ(h.m_def.ckRead(f.get(), &h, 20), 1);
    const CZlDef& d = h.m_def;
    EXPECT_EQ(d.m_text.m_byKind, 5);
    EXPECT_EQ(d.m_symTx.m_byKind, 5);
    EXPECT_EQ(d.m_pntrEx2.m_byLead[1], 1);
    EXPECT_EQ(d.m_pntrEx2.m_dV, 0.0);
    EXPECT_EQ(d.ckIsDefDimrHLine(), 1);
    EXPECT_EQ(d.m_dimEx.m_dV, 0.0);
    EXPECT_EQ(d.m_textEx.m_dV, 1.0);
    EXPECT_EQ(d.m_textEx.m_byRest[0], 0);
    EXPECT_EQ(d.m_fillTrpl.m_dVal[0], 7.0);

    // Without sub-section 5 nothing changes.
    CZlHead h2;
    h2.m_def.m_byPen = 7;
    HeadFile f2(h2, sec(23, Bytes().zeros(128)), 20);
    ASSERT_EQ(h2.m_def.ckRead(f2.get(), &h2, 20), 1);
    EXPECT_EQ(h2.m_def.m_byPen, 7);
    EXPECT_EQ(h2.m_def.ckIsDefDimrHLine(), 1);
}

// The old-version defaults record, by hand.
Bytes oldDefaults(const QByteArray& num, const QByteArray& den) {
    Bytes b;
    b.u8(0).u8(0x90).u8(0x30);                               // arc type, zero display off
    b.f64(3.5).f64(3.0).f64(0.5).f64(0.25);                  // text height, width, pitch, gap
    b.f64(80.0).f64(30.0);                                   // slant and angle in degrees
    // Only the low bytes of these two words count: 0x109 ends up as 9 in m_text.m_byV1.
    b.u16(0x109).u16(0x10A).u8(4);                           // bytes 49, 50, kind
    b.f64(11.0).f64(12.0).f64(13.0).f64(14.0).f64(15.0).f64(60.0);
    b.u8(21).u8(22).f64(16.0).f64(17.0).u8(2);               // bytes 55, 56, doubles, byte 329
    b.f64(2.5).f64(2.0).f64(0.75).f64(0.5).f64(45.0);        // dimension-text doubles
    // The value text is stored as numerator and denominator, each behind a 2-byte length. The
    // reader joins them with a slash, so "1" and "2" become "1/2".
    b.u16(int(num.size())).raw(num).u16(int(den.size())).raw(den);
    b.u8(9).u8(0).u8(7).u8(1).f64(18.0).u16(0x16).u8(2).u8(1);
    b.f64(30.0).f64(4.0).f64(60.0).f64(6.0);                 // hatch angles and pitches
    b.u8(0).zeros(32).f64(90.0).f64(45.0).zeros(5);
    return b;
}

TEST(HeadDef, OldVersionRecordMapsItsFields) {
    const Bytes rec = oldDefaults("1", "2");
    // 163 bytes stand before the two texts and 102 after them. Each text takes its 2-byte length
    // and one character, which makes 271 in all.
    ASSERT_EQ(rec.size(), 163 + 2 + 1 + 2 + 1 + 102);
    plat::CMemFile f(reinterpret_cast<const BYTE*>(rec.b.constData()), UINT(rec.size()));
    CZlDef d;
    ASSERT_EQ(d.ckReadOldV(&f, nullptr), 1);
    // The read must stop exactly at the record's end, so that whatever follows in the file can be
    // read from there.
    EXPECT_EQ(f.GetPosition(), uint64_t(rec.size()));
    EXPECT_EQ(d.ckIsDefArcType(), 1);
    EXPECT_EQ(d.ckIsDefDimDir(), 0);
    EXPECT_EQ(d.ckIsDefZeroDisp(), 0);
    EXPECT_EQ(d.ckGetDefCommaFlag(), 0);
    EXPECT_EQ(d.m_text.m_dVal[3], 0.25);
    // Angles are stored in degrees and kept in radians: 30 becomes pi / 6.
    EXPECT_DOUBLE_EQ(d.m_text.m_dVal[5], kPi / 6);
    EXPECT_EQ(d.m_text.m_byV1, 9);
    EXPECT_EQ(d.m_text.m_byKind, 4);
    // One stored value can feed several fields: the 14.0 goes to m_dV3 and m_dV7 of the dimension
    // and to m_dV3 of the pointer.
    EXPECT_EQ(d.m_dim.m_dV3, 14.0);
    EXPECT_EQ(d.m_dim.m_dV7, 14.0);
    EXPECT_DOUBLE_EQ(d.m_dim.m_dVal[5], kPi / 3);
    EXPECT_EQ(d.m_dim.m_byV6, 3);
    // The file has 0.75 before 0.5, but the record keeps them the other way round.
    EXPECT_EQ(d.m_dimTx.m_dVal[2], 0.5);
    EXPECT_EQ(d.m_dimTx.m_dVal[3], 0.75);
    EXPECT_DOUBLE_EQ(d.m_pointer.m_dVal[4], kPi / 4);
    EXPECT_STREQ(d.m_dim.m_szValue, "1/2");
    EXPECT_EQ(d.m_dim.m_byV4, 9);
    EXPECT_EQ(d.m_pointer.m_byV4, 9);
    EXPECT_EQ(d.m_pointer.m_dV3, 14.0);
    // Colour codes are translated and not simply raised by one: code 7 gives index 8, but code 6
    // gives index 1. The pens are raised by one: 1 becomes 2 and 2 becomes 3.
    EXPECT_EQ(d.m_dim.m_mcColor.m_wIndex, 8);   // code 7
    EXPECT_EQ(d.m_pointer.m_mcColorPtr.m_wIndex, 8);
    EXPECT_EQ(d.m_dim.m_byPen, 2);
    EXPECT_EQ(d.m_pointer.m_dV5, 18.0);
    EXPECT_EQ(d.m_dimTx.m_mcColor.m_wIndex, 1); // code 6
    EXPECT_EQ(d.m_pointer.m_byPenTx, 3);
    EXPECT_EQ(d.m_hole.m_byKind, 2);
    EXPECT_EQ(d.m_hole.m_mcColor.m_wIndex, 1);
    // The second angle of the crossed hatch mirrors the stored one: 30 degrees gives -pi / 6.
    EXPECT_DOUBLE_EQ(d.m_fillCrs.m_set[0].m_dAngle2, -kPi / 6);
    EXPECT_EQ(d.m_fillCrs.m_set[1].m_dPitch1, 6.0);
    EXPECT_DOUBLE_EQ(d.m_ti.m_dAngle[0], kPi / 2);

    // Every length from 0 to 270 must fail, both when reading and when skipping the record. The
    // skip gets a memory file of its own, since the read before it has already moved the position
    // of the first.
    for (int n = 0; n < rec.size(); ++n) {
        plat::CMemFile cut(reinterpret_cast<const BYTE*>(rec.b.constData()), UINT(n));
        CZlDef d2;
        ASSERT_EQ(d2.ckReadOldV(&cut, nullptr), 0) << n;
        plat::CMemFile cut2(reinterpret_cast<const BYTE*>(rec.b.constData()), UINT(n));
        ASSERT_EQ(d2.ckSeekOldV(&cut2), 0) << n;
    }
    plat::CMemFile whole(reinterpret_cast<const BYTE*>(rec.b.constData()), UINT(rec.size()));
    EXPECT_EQ(d.ckSeekOldV(&whole), 1);
    EXPECT_EQ(whole.GetPosition(), uint64_t(rec.size()));
}

} // namespace

TEST(HeadDef, NonFiniteValuesKeepTheRecordsOwn) {
    // Sizes, angles and tolerances that are NaN or infinite in a file leave the defaults a new
    // record holds.
    for (double bad : {std::nan(""), HUGE_VAL}) {
        CZlDef src;
        src.m_text.m_dVal[0] = bad;
        src.m_dimTx.m_dVal[1] = bad;
        src.m_dim.m_dVal[0] = bad;
        src.m_dim.m_dV3 = bad;
        src.m_cdiff.m_dVal[2] = bad;
        src.m_pointer.m_dV5 = bad;
        src.m_fillSgl.m_set[0].m_dPitch = bad;
        src.m_cline.m_dV = bad;
        const QByteArray chain = writeDef(src, 20);
        CZlHead h;
        HeadFile f(h, chain, 20);
        ASSERT_EQ(h.m_def.ckRead(f.get(), &h, 20), 1);
        const CZlDef fresh;
        // NaN is not equal even to itself, so a value that slipped through unchanged would fail
        // these comparisons. The expected values come from a new record and not from numbers
        // written here, so the test follows the defaults if they change.
        EXPECT_EQ(h.m_def.m_text.m_dVal[0], fresh.m_text.m_dVal[0]);
        EXPECT_EQ(h.m_def.m_dimTx.m_dVal[1], fresh.m_dimTx.m_dVal[1]);
        EXPECT_EQ(h.m_def.m_dim.m_dVal[0], fresh.m_dim.m_dVal[0]);
        EXPECT_EQ(h.m_def.m_dim.m_dV3, fresh.m_dim.m_dV3);
        EXPECT_EQ(h.m_def.m_cdiff.m_dVal[2], fresh.m_cdiff.m_dVal[2]);
        EXPECT_EQ(h.m_def.m_pointer.m_dV5, fresh.m_pointer.m_dV5);
        EXPECT_EQ(h.m_def.m_fillSgl.m_set[0].m_dPitch, fresh.m_fillSgl.m_set[0].m_dPitch);
        EXPECT_EQ(h.m_def.m_cline.m_dV, fresh.m_cline.m_dV);
    }
}
