// The outside sample file: read whole, its counts and texts as its maker wrote them, and
// written back through the library it reads the same again.

#include "tests/outside/sxf_test_util.h"
#include "tests/support/test_env.h"

#include "platform/codepage.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace sxftest;

// Gives an empty string both when no corpus folder is set and when the sample is not in it, so the
// caller has one condition to test before it skips.
QString samplePath() {
    const QString dir = tvtest::corpusDir();
    const QString file = dir + "/sxf/D0LS004Z_sxf30_feature.sfc";
    // The folder is tested first: with an empty one the joined path would start at the root,
    // "/sxf/...", and could meet an unrelated file.
    return !dir.isEmpty() && QFile::exists(file) ? file : QString();
}

// Adds the features of sheets, figures and curves together by name. A name that never occurs has
// no entry, so comparing whole maps also catches a kind of feature that was not expected.
std::map<std::string, int> featureTotals(const Contents& c) {
    std::map<std::string, int> totals;
    for (const auto& list : c.assemblies)
        for (const Assembly& a : list)
            for (const Feature& f : a.features)
                ++totals[f.name];
    return totals;
}

TEST(SxfCorpus, SampleReadsCompletely) {
    const QString file = samplePath();
    if (file.isEmpty()) GTEST_SKIP() << "sample corpus absent";
    Contents c;
    // The checks below index into the contents, so a failed read must end the test here.
    ASSERT_EQ(readAll(file.toStdString().c_str(), &c), 0);

    // The tables are numbered from 1 in the library and from 0 here, hence the t + 1 in the
    // message: tables[5] holds the widths, which is table 6.
    const size_t tables[7] = {11, 3, 0, 2, 0, 4, 1};
    for (size_t t = 0; t < 7; ++t)
        EXPECT_EQ(c.tables[t].size(), tables[t]) << "table " << t + 1;
    EXPECT_EQ(c.assemblies[2].size(), 2u);
    EXPECT_EQ(c.assemblies[1].size(), 3u);
    EXPECT_EQ(c.assemblies[0].size(), 1u);
    const std::map<std::string, int> expected = {{"LINE", 581},
                                                 {"TEXT", 313},
                                                 {"LINEAR_DIMENSION", 126},
                                                 {"POLYLINE", 114},
                                                 {"LABEL", 31},
                                                 {"ARC", 21},
                                                 {"CIRCLE", 15},
                                                 {"SFIG_LOCATE", 3},
                                                 {"EXTERNALLY_DEFINED_HATCH", 1},
                                                 {"FILL_AREA_STYLE_HATCHING", 1}};
    EXPECT_EQ(featureTotals(c), expected);

    // Codes: layers and fonts by position, predefined colours, line types and widths by their
    // standard codes, which the features of the file use.
    std::vector<int> codes;
    for (const auto& [code, rec] : c.tables[1])
        codes.push_back(code);
    // Three colours with codes 2, 5 and 8, not 1, 2 and 3: a reader that numbered them by position
    // would fail here.
    EXPECT_EQ(codes, (std::vector<int>{2, 5, 8}));
    codes.clear();
    for (const auto& [code, rec] : c.tables[3])
        codes.push_back(code);
    EXPECT_EQ(codes, (std::vector<int>{1, 8}));
    codes.clear();
    for (const auto& [code, rec] : c.tables[5])
        codes.push_back(code);
    EXPECT_EQ(codes, (std::vector<int>{1, 3, 5, 8}));
    // Layers do go by position: index 10, the eleventh, has code 11.
    EXPECT_EQ(c.tables[0][10].first, 11);
    EXPECT_STREQ(std::get<LayerRec>(c.tables[0][0].second).name, "D-TTL");
    EXPECT_EQ(std::get<LayerRec>(c.tables[0][0].second).lflag, 1);
    // Compared exactly: the reader must give the same double as the literal.
    EXPECT_EQ(std::get<WidthRec>(c.tables[5][0].second).width, 0.13);

    // Texts come back as the same bytes.
    EXPECT_EQ(std::string(std::get<FontRec>(c.tables[6][0].second).name), sjis(u"ＭＳ ゴシック"));
    EXPECT_EQ(std::string(std::get<SheetRec>(c.assemblies[0][0].header).name), sjis(u"図面-1"));
    const SheetRec& sheet = std::get<SheetRec>(c.assemblies[0][0].header);
    EXPECT_EQ(sheet.type, 1);
    EXPECT_EQ(sheet.x, 841);
    EXPECT_EQ(sheet.y, 594);
    EXPECT_EQ(std::string(std::get<FigureRec>(c.assemblies[1][2].header).name), sjis(u"部分図-2"));
    EXPECT_EQ(std::get<FigureRec>(c.assemblies[1][2].header).flag, 1);
    EXPECT_EQ(std::get<CurveRec>(c.assemblies[2][0].header), (CurveRec{8, 1, 5, 0}));

    // The hatch with its three families and its outline curve.
    const FillHatchRec* hatch = nullptr;
    for (const auto& list : c.assemblies)
        for (const Assembly& a : list)
            for (const Feature& f : a.features)
                if (f.name == "FILL_AREA_STYLE_HATCHING") hatch = &std::get<FillHatchRec>(f.rec);
    // The pointer refers into c, so c must stay unchanged while it is used.
    ASSERT_NE(hatch, nullptr);
    EXPECT_EQ(hatch->layer, 6);
    EXPECT_EQ(hatch->hatch_number, 3);
    // Index 2 is the last of the three families, so the whole list was taken over.
    EXPECT_EQ(hatch->hatch_color[2], 2);
    EXPECT_EQ(hatch->hatch_line_width[0], 5);
    EXPECT_EQ(hatch->hatch_start_x[1], 377.145419);
    // Not quite 45: a reader or writer that rounded would be caught here.
    EXPECT_EQ(hatch->hatch_angle[0], 44.9999999999995);
    EXPECT_EQ(hatch->out_id, 2);
    EXPECT_EQ(hatch->number, 0);

    // Written back and read again: the same tables, assemblies and features.
    QTemporaryDir dir;
    const std::string copy = dir.filePath("copy.sfc").toStdString();
    ASSERT_EQ(writeAll(copy.c_str(), c), 0);
    Contents again;
    ASSERT_EQ(readAll(copy.c_str(), &again), 0);
    // The comparison is between records, not file bytes, so layout may differ between the two
    // files.
    EXPECT_TRUE(again == c);
}

} // namespace
