// Marking the attributes entities use and writing them to the SXF attribute tables; the
// tables are read back through the binding.

#include "sxf_test_fixture.h"

#include "db/core/env.h"
#include "db/core/line.h"
#include "db/core/pic_info.h"
#include "db/draw/kui.h"
#include "db/draw/ltype.h"
#include "db/draw/mcolor.h"
#include "db/sxf/sxf_tables.h"
#include "db/text/font_table.h"

#include <QTemporaryDir>

#include <array>
#include <string>

using namespace sxftest;

namespace {

class WriteTables : public ::testing::Test {
protected:
    // The file is left open for writing, so a test can call a single table writer without the rest
    // of an export.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("w.sfc"));
        ASSERT_GE(openWrite(path), 0);
    }
    // Closes the written file and opens it for reading.
    void reopen() {
        // Records are complete for reading after the close, so this has to come between the last
        // table writer and the first readAll.
        ASSERT_GE(SXF_Close(), 0) << popCode();
        ASSERT_GE(openRead(path), 0) << popCode();
    }
    // Rec must be the record type that belongs to the table, since the binding fills it through an
    // untyped pointer. Each result pairs a record with its code in the file.
    template <class Rec>
    std::vector<std::pair<int, Rec>> readAll(int table) {
        std::vector<std::pair<int, Rec>> out;
        for (int end = 0; !end;) {
            Rec r{};
            const int code = SXF_ReadTable(table, &r, &end);
            if (code < 0) {
                // A negative code ends the reading, as with a table that has no records. The
                // pending message is taken so that it does not turn up in a later popCode.
                popCode();
                break;
            }
            // The record that arrives together with the end mark is a valid one, so it is stored
            // before the loop looks at end.
            out.emplace_back(code, r);
        }
        return out;
    }
    CZlEntGrp* grp() { return db->thisEntGrpRoot(); }
    void setLayerName(int n, const QString& name) {
        CZlLayer* l = db->ckGetCZlPicInfo()->ckGetLayer(n);
        // Clearing the whole array first ends the new name with a zero even when the old one was
        // longer. The name must be shorter than the array; there is no check.
        std::fill(std::begin(l->m_szName), std::end(l->m_szName), u'\0');
        std::copy_n(reinterpret_cast<const char16_t*>(name.utf16()), name.size(), l->m_szName);
    }

    QTemporaryDir dir;
    QString path;
    // Declared after dir, so it is destroyed earlier and closes the file before the folder is
    // removed.
    Boxes boxes;
    std::unique_ptr<CZlBase> db = newDb();
};

// Keeps the static line type table across a test that changes it. The copies are made element by
// element because a built-in array cannot be assigned to a std::array.
struct LTypeGuard {
    std::array<tagZlLTypeData, CKLType::kCount> saved;
    LTypeGuard() { std::copy(std::begin(CKLType::sm_LTtables), std::end(CKLType::sm_LTtables), saved.begin()); }
    ~LTypeGuard() { std::copy(saved.begin(), saved.end(), std::begin(CKLType::sm_LTtables)); }
};

} // namespace

TEST_F(WriteTables, LayersUnnamedDuplicateAndHidden) {
    setLayerName(2, QStringLiteral("図面"));
    setLayerName(3, QStringLiteral("図面"));
    setLayerName(4, QStringLiteral("h"));
    db->ckGetCZlPicInfo()->ckGetLayer(4)->m_byStatus = CZlLayer::ST_HIDDEN;
    // Before a write the table is indexed by number - 1, and a nonzero entry marks the layer as
    // used.
    for (int n : {2, 3, 4, 7}) db->m_aSXFLayerCv.SetAtGrow(n - 1, 1);
    ASSERT_EQ(grp()->_ckWriteSXFLayer(), 1);
    EXPECT_TRUE(boxes.texts.empty());
    reopen();
    const auto layers = readAll<sxf::LayerRec>(kSxfTabLayer);
    ASSERT_EQ(layers.size(), 4u);
    EXPECT_EQ(QByteArray(layers[0].second.name), coded(QStringLiteral("図面")));
    // Layer 7 has no name and gets one made from its number, padded to three digits.
    EXPECT_STREQ(layers[3].second.name, "T-VaneLayer_007");
    EXPECT_EQ(layers[2].second.lflag, 0);
    EXPECT_EQ(layers[3].second.lflag, 1);
    // The duplicate takes "_1" after the coded name.
    EXPECT_EQ(std::string(layers[1].second.name), std::string(layers[0].second.name) + "_1");
    // The writer replaces the marks with the codes of the file, which entities written later refer
    // to.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(db->m_aSXFLayerCv.ckGetInt(std::array{1, 2, 3, 6}[size_t(i)]), layers[size_t(i)].first);
    // Layer 1 was not marked: it is not written and its entry stays 0.
    EXPECT_EQ(db->m_aSXFLayerCv.ckGetInt(0), 0);
}

TEST_F(WriteTables, ColoursPredefinedReferenceAndUser) {
    int refs[7];
    sxftab::referenceColours(refs);
    // The last of the seven reference numbers stands for lightgray.
    const int lightgray = refs[6];
    int other = 9;
    while (std::find(std::begin(refs), std::end(refs), other) != std::end(refs)) ++other;
    // The loop above found the lowest number from 9 on that is no reference colour, so this marks
    // three colours with a predefined name and one that must become a user colour.
    for (int n : {1, 5, lightgray, other}) db->m_aSXFColorCv.SetAtGrow(n - 1, 1);
    ASSERT_EQ(grp()->_ckWriteSXFColor(), 1);
    reopen();
    const auto pre = readAll<sxf::PreColourRec>(kSxfTabPreColor);
    ASSERT_EQ(pre.size(), 3u);
    EXPECT_STREQ(pre[0].second.name, "black");
    EXPECT_STREQ(pre[1].second.name, "blue");
    EXPECT_STREQ(pre[2].second.name, "lightgray");
    const auto user = readAll<sxf::UserColourRec>(kSxfTabUserColor);
    ASSERT_EQ(user.size(), 1u);
    const COLORREF rgb = CKUi::sm_rgbs[size_t(other - 1)];
    EXPECT_EQ(user[0].second.red, int(GetRValue(rgb)));
    EXPECT_EQ(user[0].second.blue, int(GetBValue(rgb)));
    EXPECT_EQ(db->m_aSXFColorCv.ckGetInt(0), pre[0].first);
    EXPECT_EQ(db->m_aSXFColorCv.ckGetInt(lightgray - 1), pre[2].first);
    EXPECT_EQ(db->m_aSXFColorCv.ckGetInt(other - 1), user[0].first);
    // The feature writers' colour code: palette number, raised to 1.
    EXPECT_EQ(grp()->_ckGetSXFColorCode(MCOLOR(5)), pre[1].first);
    // Colour 0 is looked up as colour 1 and so gets the code of black.
    EXPECT_EQ(grp()->_ckGetSXFColorCode(MCOLOR(0)), pre[0].first);
}

TEST_F(WriteTables, SolidLineTypesShareOneContinuousAndPatternsBecomeUserTypes) {
    LTypeGuard guard;
    // One dash value is an odd count, which is reduced to 0, so line type 5 counts as solid.
    CKLType::sm_LTtables[4] = tagZlLTypeData{1, 10, {10}};
    // Line type 10 with eleven values: the record holds eight pitches.
    CKLType::sm_LTtables[9] = tagZlLTypeData{11, 30, {1, -2, 3, -4, 5, -6, 7, -8, 9, -10, 11}};
    for (int n : {1, 3, 5, 10, 12}) db->m_aSXFLTypeCv.SetAtGrow(n - 1, 1);
    ASSERT_EQ(grp()->_ckWriteSXFLineType(), 1);
    reopen();
    const auto pre = readAll<sxf::PreLineTypeRec>(kSxfTabPreLType);
    ASSERT_EQ(pre.size(), 1u);
    EXPECT_STREQ(pre[0].second.name, "continuous");
    // Line types 1 and 5 are both solid, so their entries hold the code of the one record written.
    EXPECT_EQ(db->m_aSXFLTypeCv.ckGetInt(0), pre[0].first);
    EXPECT_EQ(db->m_aSXFLTypeCv.ckGetInt(4), pre[0].first);
    const auto user = readAll<sxf::UserLineTypeRec>(kSxfTabUserLType);
    ASSERT_EQ(user.size(), 3u);
    EXPECT_STREQ(user[0].second.name, "T-Vane_LT_dotted");
    EXPECT_EQ(user[0].second.segment, 2);
    EXPECT_EQ(user[0].second.pitch[0], 0.5);
    EXPECT_EQ(user[0].second.pitch[1], 2.0);
    // Line type 10 is numbered 01 and line type 12 is numbered 03: the number in the name is the
    // line type less nine.
    EXPECT_STREQ(user[1].second.name, "T-Vane_LT_UserType01");
    EXPECT_EQ(user[1].second.segment, 8);
    // The table holds -8 here; the sign is dropped and the length is written.
    EXPECT_EQ(user[1].second.pitch[7], 8.0);
    EXPECT_STREQ(user[2].second.name, "T-Vane_LT_UserType03");
    EXPECT_EQ(db->m_aSXFLTypeCv.ckGetInt(11), user[2].first);
}

TEST_F(WriteTables, PenWidthsRaisedToStandardWidthsWrittenOnce) {
    CZlEnv* env = db->ckGetCZlEnv();
    // Pens 1 and 2 both end at 0.35, pen 3 is raised from 0.1 to 0.13, and pens 4 and 5 both end
    // at 3.0.
    const double pens[8] = {0.3, 0.35, 0.1, 3.0, 2.9, 0.3, 0.3, 0.3};
    for (int i = 0; i < 8; ++i) env->m_dPlotPenWd[i] = pens[i];
    for (int n : {1, 2, 3, 4, 5}) db->m_aSXFWidthCv.SetAtGrow(n - 1, 1);
    ASSERT_EQ(grp()->_ckWriteSXFLineWidth(), 1);
    reopen();
    const auto widths = readAll<sxf::WidthRec>(kSxfTabWidth);
    ASSERT_EQ(widths.size(), 3u);
    const CKSXFCvTab& t = db->m_aSXFWidthCv;
    EXPECT_EQ(t.ckGetInt(0), t.ckGetInt(1));
    EXPECT_EQ(t.ckGetInt(3), t.ckGetInt(4));
    std::vector<double> got;
    for (const auto& w : widths) got.push_back(w.second.width);
    // The records follow the first pen that needs each width, not the size of the widths.
    EXPECT_EQ(got, (std::vector<double>{0.35, 0.13, 3.0}));
    // A width moves up to the next standard one without tolerance: 0.1300001 already gives 0.18.
    // Above 3.0 there is no higher standard, so the width is written as it is.
    for (const auto& [w, want] : std::vector<std::pair<double, double>>{
             {1e-3, 0.13}, {0.13, 0.13}, {0.1300001, 0.18}, {2.0, 2.0}, {3.0, 3.0}, {3.0000001, 3.0000001}, {1e7, 1e7}})
        EXPECT_EQ(sxftab::writingWidth(w), want) << w;
}

TEST_F(WriteTables, FontsByIndexWithTheFirstBeyondTheTable) {
    const CZlFont& fonts = db->theZlFont();
    ASSERT_GE(fonts.ckGetAllFontCn(), 2);
    db->m_aSXFFontCv.SetAtGrow(1, 1);
    // Index 90 is meant to lie beyond the font table. The entries between 1 and 90 are filled with
    // zero and so count as unused.
    db->m_aSXFFontCv.SetAtGrow(90, 1);
    ASSERT_EQ(grp()->_ckWriteSXFStrFont(), 1);
    reopen();
    const auto recs = readAll<sxf::FontRec>(kSxfTabFont);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(db->m_aSXFFontCv.ckGetInt(1), recs[0].first);
    EXPECT_EQ(db->m_aSXFFontCv.ckGetInt(90), recs[1].first);
    EXPECT_EQ(QByteArray(recs[0].second.name), coded(fonts.ckGetFontName(1)));
    // The index without a font is written under the name of font 0 and still receives a code of
    // its own.
    EXPECT_EQ(QByteArray(recs[1].second.name), coded(fonts.ckGetFontName(0)));
}

TEST_F(WriteTables, MarkingSkipsConstructionLinesAndMarkups) {
    _CZlEntAttr a;
    a.m_wLayer = 3;
    a.m_mcColor1 = MCOLOR(4);
    a.m_byPen1 = 2;
    a.m_byLType = 6;
    grp()->ckInc(new CZlLine(a, {0, 0}, {1, 1}), 1, 0, nullptr);
    _CZlEntAttr c = a;
    // The copy has another layer, so marking it by mistake would grow the layer table to 9
    // entries.
    c.m_wLayer = 9;
    c.m_wFlag = 0x0001;
    grp()->ckInc(new CZlLine(c, {0, 0}, {2, 1}), 1, 0, nullptr);
    // The flag is replaced, not added to, so this line tests the markup bit alone.
    c.m_wFlag = _CZlEntAttr::MARKUP;
    c.m_wLayer = 10;
    grp()->ckInc(new CZlLine(c, {0, 0}, {3, 1}), 1, 0, nullptr);
    grp()->_ckEntAttrAnz();
    // Size 3 shows that layers 9 and 10 were passed over. The entries checked below lie at number
    // - 1, so colour 4 is found at index 3 and line type 6 at index 5.
    EXPECT_EQ(db->m_aSXFLayerCv.GetSize(), 3);
    EXPECT_EQ(db->m_aSXFLayerCv.ckGetInt(2), 1);
    EXPECT_EQ(db->m_aSXFColorCv.ckGetInt(3), 1);
    EXPECT_EQ(db->m_aSXFWidthCv.ckGetInt(1), 1);
    EXPECT_EQ(db->m_aSXFLTypeCv.ckGetInt(5), 1);
    EXPECT_EQ(db->m_aSXFLTypeCv.GetSize(), 6);
}
