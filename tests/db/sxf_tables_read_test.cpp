// Reading the SXF attribute tables into the drawing's layers and pens and the conversion
// tables, on files written through the binding.

#include "sxf_test_fixture.h"

#include "db/core/env.h"
#include "db/core/pic_info.h"
#include "db/draw/kui.h"
#include "db/draw/ltype.h"
#include "db/sxf/sxf_tables.h"
#include "db/text/font_global.h"
#include "db/text/font_table.h"

#include <QTemporaryDir>

#include <array>
#include <cmath>
#include <stdexcept>

using namespace sxftest;

namespace {

// A file of the given tables, opened for reading; the drawing reads through its root group.
class ReadTables : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so no test builds a path in a
    // folder that could not be made.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // On success the file stays open, so a test can call the table readers straight after it; the
    // destructor of boxes closes the file. False means that writing the file or opening it for
    // reading failed.
    bool open(const std::function<bool()>& tables) {
        const QString path = dir.filePath(QStringLiteral("t.sfc"));
        if (!writeFile(path, tables)) return false;
        return openRead(path) >= 0;
    }
    CZlEntGrp* grp() { return db->thisEntGrpRoot(); }
    // After a read, the conversion table is indexed by the code from the file and holds the
    // drawing's number for it.
    int cv(const CKSXFCvTab& t, int code) { return t.ckGetInt(code); }

    QTemporaryDir dir;
    // Members are destroyed in reverse order: the drawing first, then boxes, which closes the
    // file, and dir last. The folder is therefore removed when the file in it is no longer open.
    Boxes boxes;
    std::unique_ptr<CZlBase> db = newDb();
};

// Restores the palette after a test changed it.
struct PaletteGuard {
    // The copy is taken on construction and put back by the destructor, so the palette returns
    // even when a failed ASSERT leaves the test early. The palette is static, and a change left in
    // it would reach later tests.
    std::array<COLORREF, 264> saved = CKUi::sm_rgbs;
    ~PaletteGuard() { CKUi::sm_rgbs = saved; }
};

} // namespace

TEST_F(ReadTables, LayersTakeNameAndShownFlagAndSkipCodesBeyondTheTable) {
    const std::string longName(60, 'L');
    ASSERT_TRUE(open([&] {
        // Codes follow the order of writing: these three layers get 1, 2 and 3, and the loop below
        // goes on with 4. The Japanese name goes through coded because the record holds bytes, not
        // UTF-16.
        bool ok = writeLayer(coded(QStringLiteral("図枠")).constData(), 1) >= 0 && writeLayer("hidden", 0) >= 0 && writeLayer(longName.c_str()) >= 0;
        // Layers 4 to 256: the last one has a code the drawing has no layer for.
        for (int i = 4; ok && i <= 256; ++i) ok = writeLayer(QString::number(i).toLatin1().constData(), 1) >= 0;
        return ok;
    }));
    ASSERT_EQ(grp()->_ckReadSXFLayer(), 1);
    CZlPicInfo* pic = db->ckGetCZlPicInfo();
    EXPECT_EQ(QString::fromUtf16(pic->ckGetLayer(1)->m_szName), QStringLiteral("図枠"));
    EXPECT_EQ(pic->ckGetLayer(1)->m_byStatus, 0);
    EXPECT_EQ(pic->ckGetLayer(2)->m_byStatus, CZlLayer::ST_HIDDEN);
    // Sixty characters were written and forty come back: a name that is too long is cut, and the
    // read still succeeds.
    EXPECT_EQ(QString::fromUtf16(pic->ckGetLayer(3)->m_szName), QString(40, u'L'));
    // From layer 4 on each name is its own number, so this also shows that codes and layers stay
    // in step up to 255. Code 256 is passed over without a box and without changing the result.
    EXPECT_EQ(QString::fromUtf16(pic->ckGetLayer(255)->m_szName), QStringLiteral("255"));
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(ReadTables, AFileWithoutLayersIsAnError) {
    // The file gets a colour table and a sheet but no layer, since writeFile adds no layer by
    // itself.
    ASSERT_TRUE(open([] { return writePreColour("red") >= 0; }));
    EXPECT_EQ(grp()->_ckReadSXFLayer(), 0);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("SXF入力エラー ErrorCode:20041 "))) << boxes.texts[0].toStdString();
    EXPECT_TRUE(boxes.texts[0].endsWith(QStringLiteral("読み出すレイヤがありません。")));
}

TEST_F(ReadTables, PredefinedColourNames) {
    int white = 0, black = 0, darkgray = 0, red = 0;
    ASSERT_TRUE(open([&] {
        // The returned codes are kept because they are the indexes of the conversion table checked
        // below.
        return writeLayer("a") >= 0 && (white = writePreColour("white")) > 0 && (black = writePreColour("black")) > 0 &&
               (darkgray = writePreColour("darkgray")) > 0 && (red = writePreColour("red")) > 0;
    }));
    ASSERT_EQ(grp()->_ckReadSXFColor(), 1);
    const CKSXFCvTab& t = db->m_aSXFColorCv;
    // Two names may share one palette number: white and black both become colour 1.
    EXPECT_EQ(cv(t, white), 1);
    EXPECT_EQ(cv(t, black), 1);
    EXPECT_EQ(cv(t, darkgray), 8);
    EXPECT_EQ(cv(t, red), 2);
    EXPECT_TRUE(boxes.texts.empty());
    // These stand in for the palette numbers that preColourOf returns for the names without a
    // fixed number. Distinct values show which position was taken: lavender gives 14, the sixth
    // entry.
    const int refs[7] = {9, 10, 11, 12, 13, 14, 15};
    EXPECT_EQ(sxftab::preColourOf("unknown", refs), -1);
    // The comparison respects case, so "Black" is as unknown as a name that does not exist, and
    // both give -1.
    EXPECT_EQ(sxftab::preColourOf("Black", refs), -1);
    EXPECT_EQ(sxftab::preColourOf("lavender", refs), 14);
}

TEST_F(ReadTables, NearestColourTiesGoLowForPredefinedAndHighForUserColours) {
    PaletteGuard palette;
    // Palette number n sits at index n - 1. Blackening 9 to 256 leaves the two greys set below as
    // the candidates that differ in that range, which makes the ties predictable.
    for (int n = 9; n <= 256; ++n) CKUi::sm_rgbs[size_t(n - 1)] = RGB(0, 0, 0);
    CKUi::sm_rgbs[19] = RGB(192, 192, 192); // colour 20
    CKUi::sm_rgbs[29] = RGB(192, 192, 192); // colour 30
    int lightgray = 0, deeppink = 0;
    ASSERT_TRUE(open([&] {
        // User colours take the codes from 17 on, whatever the number of predefined colours
        // written before them; the checks below use 17, 18 and 19 directly.
        return writeLayer("a") >= 0 && (lightgray = writePreColour("lightgray")) > 0 &&
               (deeppink = writePreColour("deeppink")) > 0 && writeUserColour(192, 192, 192) == 17 &&
               writeUserColour(190, 190, 190) == 18 && writeUserColour(0, 0, 1) == 19;
    }));
    ASSERT_EQ(grp()->_ckReadSXFColor(), 1);
    const CKSXFCvTab& t = db->m_aSXFColorCv;
    EXPECT_EQ(cv(t, lightgray), 20); // lightgray: the lower of two exact matches
    EXPECT_EQ(cv(t, deeppink), 20);  // deeppink: nearer to grey than to black, lower wins
    EXPECT_EQ(cv(t, 17), 30); // the same grey as a user colour: the higher wins
    // 190 is 2 away from 192 in each channel, so colours 20 and 30 are equally near without being
    // exact. The tie still goes to the higher number.
    EXPECT_EQ(cv(t, 18), 30);
    EXPECT_EQ(cv(t, 19), 256); // black everywhere else: the highest black
}

TEST_F(ReadTables, LineTypesPredefinedUserMatchAndCodeFormula) {
    // Line type 3's pattern, as pitches: 0.5, 2 (its odd count reduced by one). User line
    // types take the codes 17 on.
    int continuous = 0, dashed = 0, dashedDotted = 0;
    // The first four user types have patterns meant to match no line type, so their result depends
    // on the code. The last one, {0.5, 2}, is the pattern of line type 3.
    ASSERT_TRUE(open([&] {
        return writeLayer("a") >= 0 && (continuous = writePreLType("continuous")) > 0 &&
               (dashed = writePreLType("dashed")) > 0 && (dashedDotted = writePreLType("dashed dotted")) > 0 &&
               writeUserLType("u17", {5, 5}) == 17 && writeUserLType("u18", {5, 5, 5, 5}) == 18 &&
               writeUserLType("u19", {6, 5}) == 19 && writeUserLType("u20", {7, 5}) == 20 &&
               writeUserLType("fine", {0.5, 2}) == 21;
    }));
    ASSERT_EQ(grp()->_ckReadSXFLineType(), 1);
    const CKSXFCvTab& t = db->m_aSXFLTypeCv;
    EXPECT_EQ(cv(t, continuous), 1);
    EXPECT_EQ(cv(t, dashed), 10);
    EXPECT_EQ(cv(t, dashedDotted), 12);
    // Without a match the results equal half the code, rounded down: 17 gives 8, 18 and 19 give 9,
    // and 20 gives 10.
    EXPECT_EQ(cv(t, 17), 8);
    EXPECT_EQ(cv(t, 18), 9);
    EXPECT_EQ(cv(t, 19), 9);
    EXPECT_EQ(cv(t, 20), 10);
    // Half of 21 would be 10, so the 3 shows that a matching pattern goes before the code formula.
    EXPECT_EQ(cv(t, 21), 3);
    // Names and codes the library does not write.
    EXPECT_EQ(sxftab::preLineTypeOf(""), 9);
    EXPECT_EQ(sxftab::preLineTypeOf("long dashed triplicate-dotted"), 15);
    EXPECT_EQ(sxftab::preLineTypeOf("Continuous"), -1);
    const double none[8] = {};
    // The results stay within 1 to 16: half of 34 is 17, which is held at 16, and half of 1 is 0,
    // which is raised to 1. Negative codes also end at 1.
    for (const auto& [code, lt] : std::vector<std::pair<int, int>>{{34, 16}, {40, 16}, {1000000, 16}, {1, 1}, {-5, 1}})
        EXPECT_EQ(sxftab::userLineTypeOf(3, none, code), lt) << code;
    // A pattern reduced to no values never matches: zero segments fall to the formula.
    EXPECT_EQ(sxftab::userLineTypeOf(0, none, 17), 8);
}

TEST_F(ReadTables, FewerThanNineWidthsBecomePensInCodeOrder) {
    ASSERT_TRUE(open([] {
        return writeLayer("a") >= 0 && writeWidth(2.0) >= 0 && writeWidth(0.13) >= 0 && writeWidth(0.5) >= 0 &&
               writeWidth(1.0) >= 0 && writeWidth(0.25) >= 0;
    }));
    CZlEnv* env = db->ckGetCZlEnv();
    // A common starting width makes it visible which pens the read replaces and which it leaves
    // alone.
    for (int i = 0; i < 8; ++i) env->m_dPlotPenWd[i] = 0.3;
    ASSERT_EQ(grp()->_ckReadSXFLineWidth(), 1);
    // The five widths were written out of order and land on pens 1 to 5 by ascending code. Pens 6
    // to 8 keep the 0.3 set above.
    const double want[8] = {0.13, 0.25, 0.5, 1.0, 2.0, 0.3, 0.3, 0.3};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(env->kGetEnvPlotPenWd(i), want[i]) << i;
    const CKSXFCvTab& t = db->m_aSXFWidthCv;
    // Standard widths take their positions in the standard list as codes.
    EXPECT_EQ(cv(t, 1), 1);
    // Width 0.25 has code 3 but is the second width present, so it is drawn with pen 2.
    EXPECT_EQ(cv(t, 3), 2);
    EXPECT_EQ(cv(t, 5), 3);
    EXPECT_EQ(cv(t, 7), 4);
    EXPECT_EQ(cv(t, 9), 5);
}

TEST_F(ReadTables, TenWidthsFallIntoStandardPens) {
    ASSERT_TRUE(open([] {
        bool ok = writeLayer("a") >= 0;
        // Written in the order of the standard list, so the codes run from 1 to 10.
        for (double w : {0.13, 0.18, 0.25, 0.35, 0.5, 0.7, 1.0, 1.4, 2.0, 2.5}) ok = ok && writeWidth(w) >= 0;
        return ok;
    }));
    CZlEnv* env = db->ckGetCZlEnv();
    ASSERT_EQ(grp()->_ckReadSXFLineWidth(), 1);
    const CKSXFCvTab& t = db->m_aSXFWidthCv;
    EXPECT_EQ(cv(t, 1), 1); // 0.13
    EXPECT_EQ(cv(t, 2), 1); // 0.18
    EXPECT_EQ(cv(t, 3), 2);
    EXPECT_EQ(cv(t, 9), 8);  // 2.0
    EXPECT_EQ(cv(t, 10), 8); // 2.5, beyond every standard width
    // With ten widths the pens are replaced by this fixed row, and a width goes to the first pen
    // at least as wide. So 0.13 and 0.18 share pen 1, while 2.0 and 2.5 share pen 8.
    const double want[8] = {0.18, 0.25, 0.35, 0.5, 0.7, 1.0, 1.4, 2.0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(env->kGetEnvPlotPenWd(i), want[i]) << i;
}

TEST_F(ReadTables, NineWidthsBelowCodeTenKeepTheirPensAndCodeNineDrawsWithPenEight) {
    ASSERT_TRUE(open([] {
        bool ok = writeLayer("a") >= 0;
        for (double w : {0.13, 0.18, 0.25, 0.35, 0.5, 0.7, 1.0, 1.4, 2.0}) ok = ok && writeWidth(w) >= 0;
        return ok;
    }));
    ASSERT_EQ(grp()->_ckReadSXFLineWidth(), 1);
    const CKSXFCvTab& t = db->m_aSXFWidthCv;
    // With nine widths the first eight codes go to the pens of the same number, unlike the
    // ten-width case, where code 2 goes to pen 1.
    for (int code = 1; code <= 8; ++code) EXPECT_EQ(cv(t, code), code);
    EXPECT_EQ(cv(t, 9), 8);
    // Pen 8 keeps 1.4, the eighth width, although code 9 stands for 2.0 and is drawn with the same
    // pen.
    EXPECT_EQ(db->ckGetCZlEnv()->kGetEnvPlotPenWd(7), 1.4);
}

TEST_F(ReadTables, NoWidthTableLeavesThePens) {
    ASSERT_TRUE(open([] { return writeLayer("a") >= 0; }));
    // An unusual width shows that the read does not write to the pens when the file has no widths.
    // That case counts as success: the result is 1, the table stays empty and no box appears.
    db->ckGetCZlEnv()->m_dPlotPenWd[0] = 0.77;
    ASSERT_EQ(grp()->_ckReadSXFLineWidth(), 1);
    EXPECT_EQ(db->ckGetCZlEnv()->kGetEnvPlotPenWd(0), 0.77);
    EXPECT_EQ(db->m_aSXFWidthCv.GetSize(), 0);
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(ReadTables, FontsMatchWithoutRegardToCase) {
    _kGlobalResetFont();
    CZlFont* global = kGlobalGetFont();
    // The order of adding fixes the indexes 0, 1 and 2 that the checks rely on.
    global->ckAddFont(QStringLiteral("stroke"), CZlFont::KIND_STROKE);
    global->ckAddFont(QString(), CZlFont::KIND_TRUETYPE);
    global->ckAddFont(QStringLiteral("Gothic Sans"), CZlFont::KIND_TRUETYPE);
    ASSERT_TRUE(open([] { return writeLayer("a") >= 0 && writeFont("gOTHIC sANS") >= 0 && writeFont("nothing") >= 0; }));
    ASSERT_EQ(grp()->_ckReadSXFStrFont(), 1);
    // The conversion table already holds plain indexes, so the global table can be reset before
    // the checks; later tests then do not find these fonts.
    _kGlobalResetFont();
    EXPECT_EQ(cv(db->m_aSXFFontCv, 1), 2);
    // A font name that is not in the table falls back to index 0.
    EXPECT_EQ(cv(db->m_aSXFFontCv, 2), 0);
}

TEST(SxfTables, ConversionTableChecksEveryIndex) {
    CKSXFCvTab t;
    // Writing at index 3 of an empty table grows it to four entries and fills 0 to 2 with zero.
    t.SetAtGrow(3, 7);
    EXPECT_EQ(t.GetSize(), 4);
    EXPECT_EQ(t.GetAt(0), 0u);
    EXPECT_EQ(t.ckGetInt(3), 7);
    // Values are stored unsigned; ckGetInt gives the same bits back as a signed number, so -1
    // survives.
    t.SetAtGrow(2, UINT(-1));
    EXPECT_EQ(t.ckGetInt(2), -1);
    // Index 4 equals the size and is the first one outside. Reading never grows the table.
    EXPECT_THROW(t.GetAt(4), std::invalid_argument);
    EXPECT_THROW(t.GetAt(-1), std::invalid_argument);
    EXPECT_THROW(t[1 << 30], std::invalid_argument);
    EXPECT_THROW(t.SetAtGrow(-1, 1), std::invalid_argument);

    // This table is shared by the whole program, so it is emptied before and after use.
    sxfref::clear();
    EXPECT_EQ(sxfref::get(0), -1);
    sxfref::set(5, 9);
    EXPECT_EQ(sxfref::get(5), 9);
    // Setting index 5 leaves zeros below it, while an index outside the table gives -1 and does
    // not throw.
    EXPECT_EQ(sxfref::get(2), 0);
    EXPECT_EQ(sxfref::get(6), -1);
    EXPECT_EQ(sxfref::get(-1), -1);
    sxfref::clear();
}

TEST(SxfTables, LookupOutsideTheTableGivesOneBox) {
    Boxes boxes;
    CKSXFCvTab t;
    t.SetAtGrow(2, 5);
    int out = 0;
    EXPECT_TRUE(sxftab::lookup(t, 2, QStringLiteral("LINE"), out));
    EXPECT_EQ(out, 5);
    // The table has the entries 0 to 2, so -1 lies below it, 3 is the first code past the end, and
    // the last code is far outside. Each failed lookup shows one box.
    for (int code : {-1, 3, 1 << 30}) EXPECT_FALSE(sxftab::lookup(t, code, QStringLiteral("LINE"), out));
    ASSERT_EQ(boxes.texts.size(), 3u);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("SXF入力エラー LINE 未定義エラーです。"));
}

TEST(SxfTables, UserPatternMatchesOnlyTheExactPitchesOfALineType) {
    for (int n = 1; n <= 16; ++n) {
        const tagZlLTypeData& lt = CKLType::sm_LTtables[n - 1];
        const int cn = sxftab::segmentCount(lt);
        // The factors next to 1 differ from it by one part in a billion: the comparison has no
        // tolerance, and even these must fail to match.
        for (double scale : {1.0, 1e-3, 0.999999999, 1.000000001, 1e7}) {
            double pitch[8] = {};
            // Dash values can be negative, but pitches are compared as positive lengths.
            for (int i = 0; i < cn && i < 8; ++i) pitch[i] = std::fabs(lt.dash[i]) * scale;
            // Code 40 gives 16 by the code formula, so 16 marks a failed match.
            const int got = sxftab::userLineTypeOf(cn, pitch, 40);
            if (cn == 0) {
                EXPECT_EQ(got, 16) << n; // solid: nothing to match
            } else if (scale == 1.0) {
                // The first line type of the same pattern.
                ASSERT_GE(got, 1);
                // The result may be lower than n when an earlier line type has the same pattern,
                // because the search stops at the first one.
                ASSERT_LE(got, n);
                const tagZlLTypeData& m = CKLType::sm_LTtables[got - 1];
                EXPECT_EQ(sxftab::segmentCount(m), cn) << n;
                for (int i = 0; i < cn; ++i) EXPECT_EQ(std::fabs(m.dash[i]), pitch[i]) << n;
            } else {
                EXPECT_EQ(got, 16) << n << " " << scale;
            }
        }
    }
}
