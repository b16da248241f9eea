// The automatic-value test and the rewrites of value texts: break, own scale, typed texts,
// unit base; the same under a process locale with a decimal comma.

#include "tests/db/dimedit_support.h"

#include "db/core/env.h"
#include "db/text/dim_attr.h"
#include "db/text/dimz.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

namespace {

using namespace dimedittest;
using namespace Qt::StringLiterals;

// An angle dimension of kind 8 whose three feature points make the angle deg at p0.
class AngleDim : public CZlDim {
public:
    explicit AngleDim(double deg) {
        m_dimAttr.m_byKind = 8;
        const double r = deg * std::acos(-1.0) / 180.0;
        m_pts[0] = {0.0, 0.0};
        m_pts[1] = {10.0, 0.0};
        m_pts[2] = {10.0 * std::cos(r), 10.0 * std::sin(r)};
    }
    int ckType() override { return 13; }
    tagDVT2D* ckGetPaFeatureVts(int* n, BYTE**, int*) override {
        if (n) *n = 3;
        return m_pts;
    }
    tagDVT2D m_pts[3] = {};
};

struct AutoRow {
    const char* what;
    double len;
    double breakLen; // 0: no break
    const char* scale;
    QString text;
    int decimals;
    int want;
};

// The table of the automatic-value test over a linear dimension.
void runAutoTable() {
    const QString longZeros = u"25."_s + QString(500, u'0');
    const AutoRow rows[] = {
        {"one decimal written", 25.0, 0.0, "1/1", u"25.0"_s, 0, 1},
        {"other number", 25.0, 0.0, "1/1", u"26"_s, 0, 0},
        {"break of 10 taken in", 25.0, 10.0, "1/1", u"35"_s, 0, 1},
        {"measured value beside a break", 25.0, 10.0, "1/1", u"25"_s, 0, 1},
        {"0 against a first candidate of 25", 25.0, 0.0, "1/1", u"0"_s, 0, 0},
        {"0 against a first candidate of 0.00025", 25.0, 0.0, "100000/1", u"0"_s, 0, 0},
        {"0 on a zero length", 0.0, 0.0, "1/1", u"0"_s, 0, 1},
        {"text around the number", 25.0, 0.0, "1/1", u"L=25 mm"_s, 0, 1},
        {"own scale 1/2", 25.0, 0.0, "1/2", u"50"_s, 0, 1},
        {"decimals byte raises the precision", 25.04, 0.0, "1/1", u"25"_s, 2, 0},
        {"500 decimals compared within the cap", 25.0, 0.0, "1/1", longZeros, 0, 1},
        {"tiny scale", 25e-3, 0.0, "1/1", u"0.025"_s, 0, 1},
        {"huge scale", 25e6, 0.0, "1/1", u"25000000"_s, 0, 1},
    };
    for (const AutoRow& r : rows) {
        SCOPED_TRACE(r.what);
        CZlBase db;
        CZlEntGrp& g = *db.thisEntGrpRoot();
        CZlDiml* d = addDiml(g, r.len, r.text, r.decimals);
        std::snprintf(d->m_szScale, sizeof d->m_szScale, "%s", r.scale);
        if (r.breakLen != 0.0) d->ckSetDimBreak(r.breakLen, 1);
        int st = -1, ed = -1, mark = -1;
        EXPECT_EQ(d->ckIsSameAutoValueStr(&g, r.text, &st, &ed, &mark, 0), r.want);
        if (r.want) {
            EXPECT_EQ(mark, 0);
            EXPECT_LE(st, ed);
        }
    }
    // The automatic-value mark: found at once, whatever else the text holds.
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    CZlDiml* d = addDiml(g, 25.0, u"99"_s);
    int st = -1, ed = -1, mark = 0;
    EXPECT_EQ(d->ckIsSameAutoValueStr(&g, u"7 \uE08B mm"_s, &st, &ed, &mark, 0), 1);
    EXPECT_EQ(mark, 1);
    EXPECT_EQ(st, 2);
    EXPECT_EQ(ed, 2);
    // Angles: seconds written with more than three decimals compare with three.
    AngleDim a(30.5);
    a.m_dimAttr.m_byDecimals = 3;
    EXPECT_EQ(a.ckIsSameAutoValueStr(&g, u"30\u00B030\u20321.2345\u2033"_s, nullptr, nullptr, nullptr, 0), 1);
    EXPECT_EQ(a.ckIsSameAutoValueStr(&g, u"30\u00B031\u20320\u2033"_s, nullptr, nullptr, nullptr, 0), 0);
}

TEST(DimEditAutoValue, TableOfTexts) { runAutoTable(); }

// Number texts are made and read in the C locale whatever the process locale says.
TEST(DimEditAutoValue, SameUnderADecimalCommaLocale) {
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    const bool switched = std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "fr_FR.UTF-8") ||
                          std::setlocale(LC_ALL, "de_DE.utf8");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    runAutoTable();
    {
        CZlBase db;
        CZlEntGrp& g = *db.thisEntGrpRoot();
        CZlDiml* d = addDiml(g, 25.0, u"L=25.0"_s, 1);
        const int i = 0;
        ASSERT_EQ(g.ckChxCZlDimBreak(1, &i, 5.25, 1), 1);
        EXPECT_EQ(d->m_strAttr.m_str, u"L=30.3"_s);
    }
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_ALL, saved.c_str());
    if (!switched) GTEST_SKIP() << "no C locale with a decimal comma installed (the Qt default locale was German)";
}

// Switching a break on rewrites only the number of an automatic text; a text holding the
// automatic-value mark, a fixed text and a kind without break are left alone. Switching it
// off again gives the measured value back.
TEST(DimEditBreak, RewritesTheNumberKeepingWhatSurroundsIt) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    addDiml(g, 25.0, u"(\uE086L=25 mm)\uE084x"_s);
    addDiml(g, 25.0, u"a\uE08Bb"_s);
    addDiml(g, 25.0, u"typed 25"_s, 0, true);
    addDiml(g, 25.0, u"25"_s);
    dimAt(g, 3)->m_dimAttr.m_byKind = 10;
    const int all[] = {0, 1, 2, 3};
    ASSERT_EQ(g.ckChxCZlDimBreak(4, all, 5.0, 1), 1);
    EXPECT_EQ(textAt(g, 0), u"(\uE086L=30 mm)\uE084x"_s);
    EXPECT_EQ(textAt(g, 1), u"a\uE08Bb"_s);
    EXPECT_EQ(textAt(g, 2), u"typed 25"_s);
    EXPECT_EQ(dimAt(g, 0)->ckGetDimBreak(), 5.0);
    EXPECT_EQ(dimAt(g, 0)->m_dimAttr.kmDimA_bflag(), 1);
    ASSERT_EQ(g.ckChxCZlDimBreak(4, all, 0.0, 1), 1);
    EXPECT_EQ(textAt(g, 0), u"(\uE086L=25 mm)\uE084x"_s);
    EXPECT_EQ(dimAt(g, 0)->m_dimAttr.kmDimA_bflag(), 0);
    // The collector lists the dimensions whose break differs and that can take one.
    g.ckIncSel(0, 3);
    CKIntAr out;
    EXPECT_EQ(g.ckGetSelEntIA_ChxCZlDimBreak(out, 5.0), 3);
    EXPECT_EQ(g.ckGetSelEntIA_ChxCZlDimBreak(out, 1e-7), 0) << "within 1e-6 of the break 0";
    EXPECT_EQ(dimAt(g, 2)->ckIsAbleChxDimBreak(), 0) << "fixed without the mark";
    EXPECT_EQ(dimAt(g, 0)->ckIsAbleChxDimBreak(), 1);
    EXPECT_EQ(dimAt(g, 3)->ckIsAbleChxDimBreak(), 0) << "kind 10";
    // A text of 500 decimals gets its number rewritten within the text cap.
    addDiml(g, 25.0, u"25."_s + QString(200, u'0'));
    const int last = 4;
    ASSERT_EQ(g.ckChxCZlDimBreak(1, &last, 5.0, 1), 1);
    EXPECT_EQ(textAt(g, 4), u"30"_s);
}

// The own scale: the number of an automatic text follows the new scale, the value positions
// are kept; kinds 8, 9, 26 and fixed values cannot take a scale.
TEST(DimEditScale, NumberFollowsTheScale) {
    for (double len : {2.5e-3, 25.0, 2.5e6}) {
        SCOPED_TRACE(len);
        CZlBase db;
        CZlEntGrp& g = *db.thisEntGrpRoot();
        CZlDiml* d = addDiml(g, len, u"L="_s + QString::number(len, 'f', 4) + u" mm"_s, 4);
        const int i = 0;
        ASSERT_EQ(g.ckChxCZlDimScale(1, &i, "1/2", 1), 1);
        EXPECT_STREQ(d->m_szScale, "1/2");
        EXPECT_EQ(d->m_strAttr.m_str, u"L="_s + QString::number(2.0 * len, 'f', 4) + u" mm"_s);
        ASSERT_EQ(g.ckChxCZlDimScale(1, &i, "1/1", 1), 1);
        EXPECT_EQ(d->m_strAttr.m_str, u"L="_s + QString::number(len, 'f', 4) + u" mm"_s);
        g.ckIncSel(0, 0);
        CKIntAr out;
        EXPECT_EQ(g.ckGetSelEntIA_ChxCZlDimScale(out, "1/1"), 0);
        EXPECT_EQ(g.ckGetSelEntIA_ChxCZlDimScale(out, "2"), 1);
        d->m_dimAttr.ckSetDimA_textFlag(1);
        EXPECT_EQ(g.ckGetSelEntIA_ChxCZlDimScale(out, "2"), 0) << "fixed value";
    }
}

// A coordinate dimension of kind 25: both texts follow a new scale; the second text takes
// the whole new second text in place of its number.
TEST(DimEditScale, SecondTextOfACoordinateDimension) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    auto* z = new CZlDimz();
    z->m_dimAttr.m_byKind = 25;
    z->m_pts[1] = {10.0, 20.0};
    g.ckInc(z, 1, 0, nullptr);
    z->m_strAttr.m_str = u"X=10"_s;
    z->m_yText = u"Y=20 mm"_s;
    z->m_dimAttr.ckSetDimA_textFlag(0);
    z->ckClearValPost(0);
    z->ckClearValPost(1);
    const int i = 0;
    ASSERT_EQ(g.ckChxCZlDimScale(1, &i, "1/2", 1), 1);
    EXPECT_EQ(z->m_strAttr.m_str, u"X=20"_s);
    EXPECT_EQ(z->m_yText, u"Y="_s + z->ckGetDimnAutoValueStr(&g, 1) + u" mm"_s);
    EXPECT_EQ(z->ckGetDimnAutoValueStr(&g, 1), u"40"_s);
}

// A typed text keeps the value automatic when it shows it, else fixes it; a fixed value is
// never made automatic here. Through the text change of the group too.
TEST(DimEditValueText, TypedTextsFixOrKeepTheValue) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    CZlDiml* d = addDiml(g, 25.0, u"25"_s);
    ASSERT_EQ(d->ckChxDimValueStr(u"R 25"_s, &g, 0), 1);
    EXPECT_EQ(d->m_dimAttr.kmDimA_textFlag(), 0);
    ASSERT_EQ(d->ckChxDimValueStr(u"30"_s, &g, 0), 1);
    EXPECT_EQ(d->m_dimAttr.kmDimA_textFlag(), 1);
    ASSERT_EQ(d->ckChxDimValueStr(u"25"_s, &g, 0), 1);
    EXPECT_EQ(d->m_dimAttr.kmDimA_textFlag(), 1);
    const int i = 0;
    d->m_dimAttr.ckSetDimA_textFlag(0);
    ASSERT_EQ(g.ckChxCZlStr(1, &i, u"31"_s, 0), 1) << "dimension texts in the text change";
    EXPECT_EQ(d->m_strAttr.m_str, u"31"_s);
    EXPECT_EQ(d->m_dimAttr.kmDimA_textFlag(), 1);
    // Undone, the text shows the measured value again and follows it.
    d->m_strAttr.m_str = u"25"_s;
    d->m_dimAttr.ckSetDimA_textFlag(0);
    CKIntAr one;
    one.kInc(0);
    ASSERT_EQ(g.ckCmdChxCZlStr(&one, u"32"_s, 0, 0), 1);
    EXPECT_EQ(d->m_dimAttr.kmDimA_textFlag(), 1);
    ASSERT_TRUE(undo(db));
    EXPECT_EQ(d->m_strAttr.m_str, u"25"_s);
    EXPECT_EQ(d->m_dimAttr.kmDimA_textFlag(), 0);
    ASSERT_TRUE(redo(db));
    EXPECT_EQ(d->m_strAttr.m_str, u"32"_s);
    EXPECT_EQ(d->m_dimAttr.kmDimA_textFlag(), 1);
}

// A new length unit: texts that showed the value in the old unit show it in the new one; a
// fixed text that showed it becomes automatic, other fixed texts stay.
TEST(DimEditUnitBase, TextsFollowANewLengthUnit) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    addDiml(g, 25.0, u"L=25.0"_s, 1);
    addDiml(g, 25.0, u"25.0"_s, 1, true);
    addDiml(g, 25.0, u"about 30"_s, 1, true);
    db.ckGetCZlEnv()->kSetUnitLenth(1); // centimetres
    ASSERT_EQ(g.ckReCalcDimNewUnitBase(1.0, 0), 1);
    EXPECT_EQ(textAt(g, 0), u"L=2.5"_s);
    EXPECT_EQ(textAt(g, 1), u"2.5"_s);
    // Recomputed, the texts stay.
    g.ckUpdateAllEnts(nullptr);
    EXPECT_EQ(textAt(g, 0), u"L=2.5"_s);
    EXPECT_EQ(textAt(g, 1), u"2.5"_s);
    EXPECT_EQ(fixedAt(g, 1), 0);
    EXPECT_EQ(textAt(g, 2), u"about 30"_s);
    EXPECT_EQ(fixedAt(g, 2), 1);
    EXPECT_EQ(dimAt(g, 0)->ckIsSameAutoValueStrU(&g, u"25"_s, 1.0), 1);
    EXPECT_EQ(dimAt(g, 0)->ckIsSameAutoValueStrU(&g, u"2.5"_s, 1.0), 0);
}

// Merging maps: equal values stay, different ones vary, a kind without the setting takes the
// other's value as varying; the side pairs exchange values and map bytes.
TEST(DimEditAttr, MergeAndSides) {
    for (double s : {1e-3, 1.0, 1e7}) {
        CZlDimExAttr acc, other;
        acc.m_dDimDistance = s;
        other.m_dDimDistance = s * (1 + 1e-13);
        acc.m_dOvershoot = s;
        other.m_dOvershoot = s + 1e-5;
        acc.m_byTermStart = 1;
        other.m_byTermStart = 2;
        other.m_dCoordMarkHeight = 3.0;
        std::snprintf(other.m_szScale, sizeof other.m_szScale, "1/3");
        _CZlDimExMap map, om;
        std::memset(map.m_by, 0, sizeof map.m_by);
        std::memset(om.m_by, 0, sizeof om.m_by);
        map.m_by[34] = _CZlDimExMap::NA;
        map.m_by[11] = _CZlDimExMap::NA;
        EXPECT_EQ(map.ckMergeMap(acc, om, other), 1);
        EXPECT_EQ(map.m_by[0], 0);
        EXPECT_EQ(map.m_by[3], _CZlDimExMap::VARY);
        EXPECT_EQ(map.m_by[13], _CZlDimExMap::VARY);
        EXPECT_EQ(map.m_by[34], _CZlDimExMap::VARY);
        EXPECT_EQ(acc.m_dCoordMarkHeight, 3.0);
        EXPECT_STREQ(acc.m_szScale, "1/3") << "the scale text goes with the scale";
    }
    CZlDimExAttr a;
    a.m_byTermStart = 1;
    a.m_byTermEnd = 2;
    a.m_byExtLineStart = 0;
    a.m_byExtLineEnd = 1;
    _CZlDimExMap m;
    m.m_by[13] = 1;
    m.m_by[21] = 1;
    _CZlDimExMap::s_ckSwapSides(&a, &m);
    EXPECT_EQ(a.m_byTermStart, 2);
    EXPECT_EQ(a.m_byExtLineStart, 1);
    EXPECT_EQ(m.m_by[14], 1);
    EXPECT_EQ(m.m_by[20], 1);
    EXPECT_EQ(m.m_by[13], _CZlDimExMap::NA);
}

} // namespace
