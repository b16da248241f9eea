// Dimension base: picking, grips, defaults, text offsets and the comparison of edited texts
// with the measurement.

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/geom/scan_crs.h"
#include "db/geom/trans.h"
#include "db/geom/sub_grp.h"
#include "db/select/pick_state.h"
#include "db/text/dim.h"
#include "db/text/txt2dbl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// A dimension measuring from p2 to p3 whose feature points start with p0, p1.
class PickDim : public CZlDim {
public:
    PickDim() {
        m_dimAttr.m_byDecimals = 2;
        m_dimAttr.ckSetDimA_zomit(1);
    }
    int ckType() override { return 12; }
    tagDVT2D* ckGetPaFeatureVts(int* n, BYTE**, int*) override {
        if (n) *n = 12;
        return m_pts;
    }
    void ckMove(double dx, double dy) override {
        for (auto& p : m_pts) p = {p.x + dx, p.y + dy};
    }
    // A horizontal dimension line at y = 10 from x = 0 to x = len with a text box above it.
    void build(double len) {
        m_pts[0] = m_pts[2] = {0.0, 0.0};
        m_pts[1] = m_pts[3] = {len, 0.0};
        m_pDrawFig = std::make_unique<CZlSubGrp>();
        m_pDrawFig->ckStackLine(0, {0.0, 0.0}, {0.0, 12.0}, 0x02000000);
        m_pDrawFig->ckStackLine(1, {len, 0.0}, {len, 12.0}, 0x02000000);
        m_pDrawFig->ckStackLine(2, {0.0, 10.0}, {len, 10.0}, 0x21000000);
        const double mid = len / 2;
        m_textBox[0] = {mid - 5, 11};
        m_textBox[1] = {mid + 5, 11};
        m_textBox[2] = {mid + 5, 15};
        m_textBox[3] = {mid - 5, 15};
        m_strAttr.m_str = QString::number(len);
        m_reg = CKDReg2D(0.0, 0.0, len, 15.0);
        _coValidate();
    }
    tagDVT2D m_pts[12] = {};
};

TEST(DimPick, TextBoxFigurePiecesAndCrossing) {
    _kPreSelect(nullptr, 0.5, nullptr);
    PickDim d;
    d.build(100.0);
    const struct {
        tagDVT2D pt;
        int hit, part;
    } rows[] = {
        {{50.0, 13.0}, 1, 0},                 // inside the text box
        {{30.0, 10.2}, 1, 0x21000000 + 2},    // on the dimension line
        {{100.3, 5.0}, 1, 0x02000000 + 1},    // on the second extension line
        {{30.0, 11.0}, 0, 0},                 // beyond the tolerance
        {{300.0, 10.0}, 0, 0},                // outside the region
    };
    for (const auto& r : rows) {
        int part = -1;
        double dist = -1.0;
        tagDVT2D p = r.pt;
        EXPECT_EQ(d.ckSelect(&p, &part, &dist), r.hit) << p.x << "," << p.y;
        if (r.hit) {
            EXPECT_EQ(part, r.part) << p.x << "," << p.y;
            EXPECT_LE(dist, 0.25);
        }
    }
    {
        // Picking for a tolerance frame skips the value text.
        _CSelGt gt(1);
        tagDVT2D p{50.0, 13.0};
        int part = -1;
        double dist = 0.0;
        EXPECT_EQ(d.ckSelect(&p, &part, &dist), 0);
        tagDVT2D q{50.0, 10.1};
        EXPECT_EQ(d.ckSelect(&q, &part, &dist), 1);
        EXPECT_EQ(part, 0x21000002);
        int n = 0;
        tagDVT2D pts[4], ends[2];
        EXPECT_EQ(d._coGetSelGtSubVt(DWORD(part), q, n, pts, ends), 2);
        EXPECT_DOUBLE_EQ(ends[1].x, 100.0);
    }
    const tagDVT2D crossText[2] = {{50.0, 20.0}, {50.0, 12.0}};
    const tagDVT2D crossLine[2] = {{30.0, 9.0}, {30.0, 9.5}};
    const tagDVT2D crossNone[2] = {{-5.0, -5.0}, {-5.0, 20.0}};
    EXPECT_EQ(d.ckSelectCross(crossText), 1);
    EXPECT_EQ(d.ckSelectCross(crossLine), 0);
    const tagDVT2D crossDim[2] = {{30.0, 9.0}, {30.0, 11.0}};
    EXPECT_EQ(d.ckSelectCross(crossDim), 1);
    EXPECT_EQ(d.ckSelectCross(crossNone), 0);

    // Without figure pieces a dimension is never picked.
    d.m_pDrawFig.reset();
    tagDVT2D p{50.0, 13.0};
    int part = 0;
    double dist = 0.0;
    EXPECT_EQ(d.ckSelect(&p, &part, &dist), 0);
}

TEST(DimGrip, MoveGripBeyondTheSecondPoint) {
    PickDim d;
    d.build(100.0);
    CKVt2DMNAr grips;
    ASSERT_EQ(d.czGetCtrlVt(grips), 1);
    // The extent's centre (50, 7.5) lies outside the flat box of p0 and p1: the centre.
    EXPECT_DOUBLE_EQ(grips[0].x, 50.0);
    EXPECT_DOUBLE_EQ(grips[0].y, 7.5);
    // A slanted dimension whose box holds the centre: 6 units beyond p1.
    d.m_pts[1] = {60.0, 80.0};
    d.m_reg = CKDReg2D(0.0, 0.0, 60.0, 80.0);
    d.czGetCtrlVt(grips);
    EXPECT_NEAR(grips[0].x, 60.0 + 6.0 * 0.6, 1e-12);
    EXPECT_NEAR(grips[0].y, 80.0 + 6.0 * 0.8, 1e-12);

    CZlBase db;
    tagDVT2D to{0.0, 0.0};
    EXPECT_EQ(d.czSetCtrlVt(*db.thisEntGrpRoot(), to, 1, 0), 0);
    EXPECT_EQ(d.czSetCtrlVt(*db.thisEntGrpRoot(), to, 0, 0), 1);
    EXPECT_NEAR(d.m_pts[1].x, -3.6, 1e-12);
    EXPECT_EQ(d.m_pDrawFig, nullptr); // dropped with the move
}

TEST(DimDefaults, LoadSaveAndTextOffset) {
    CZlBase db;
    CZlDef& def = *db.thisDef();
    def.m_wFlag = WORD((def.m_wFlag & ~CZlDef::F_RCMODE) | 2);
    def.m_dimTx.m_dVal[0] = 3.5;
    def.m_dimTx.m_byE[2] = 2;
    def.m_dimTx.m_byE[0] = 1;
    def.m_dimTx.m_dwV = 3;
    PickDim d;
    d.ckLoadDefAttr(&db, 0);
    EXPECT_EQ(d.m_wFlag, 1);
    EXPECT_EQ(d.m_mcColor1, def.m_dim.m_mcColor);
    EXPECT_EQ(d.m_byPen2, def.m_dimTx.m_byPen);
    d.ckLoadDefText(&db);
    EXPECT_EQ(d.m_strAttr.m_font.m_dHeight, 3.5);
    EXPECT_EQ(d.m_strAttr.m_font.m_byPlace, 4);
    EXPECT_EQ(d.m_strAttr.m_font.m_iFont, 3);
    EXPECT_EQ(d.m_strAttr.m_font.ckIsClipText(), 1);
    EXPECT_EQ(d.m_strAttr.m_font.ckIsBoldText(), 0);
    // An empty text masks nothing; the saved clip switch says so.
    d.m_strAttr.m_str.clear();
    EXPECT_EQ(d.ckIsClipText(), 0);
    d.ckSaveDefText(&db);
    EXPECT_EQ(def.m_dimTx.m_byE[2], 1);
    d.m_strAttr.m_str = u"12"_qs;
    EXPECT_EQ(d.ckIsClipText(), 1);

    MCOLOR colours[2];
    EXPECT_EQ(d.coGetColors(colours), 2);
    EXPECT_EQ(d.coKind(), 3u);
    EXPECT_EQ(d.coIsOrderAble(), 0);
    EXPECT_EQ(d.ckIsDimEnt(), 1);

    // Text offset: only leader modes 2-5 move, along the text normal.
    d.m_strAttr.m_font.m_vtDir = {0.0, 1.0};
    d.m_strAttr.m_font.m_dRefOffX = d.m_strAttr.m_font.m_dRefOffY = 0.0;
    d.m_dimAttr.m_byLeaderMode = 1;
    EXPECT_EQ(d.ckOnEnvTextOffsetChx(1.0, 3.0), 1);
    EXPECT_EQ(d.m_strAttr.m_font.m_dRefOffX, 0.0);
    d.m_dimAttr.m_byLeaderMode = 4;
    d.ckOnEnvTextOffsetChx(1.0, 3.0);
    EXPECT_DOUBLE_EQ(d.m_strAttr.m_font.m_dRefOffX, -2.0);
    EXPECT_DOUBLE_EQ(d.m_strAttr.m_font.m_dRefOffY, 0.0);
}

TEST(DimAutoValue, MapOfAFixedTextAndFixingThroughTheAttributes) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    PickDim d;
    d.build(40.0);
    _CZlDimExMap map;
    d.ckGetCZlDimExMap(&map, 1);
    EXPECT_EQ(map.m_by[11], 0);
    d.m_dimAttr.ckSetDimA_textFlag(1);
    d.ckGetCZlDimExMap(&map, 1);
    EXPECT_EQ(map.m_by[11], 0x40);

    // Asking for a fixed text rebuilds it from the measurement and fixes it.
    d.m_dimAttr.ckSetDimA_textFlag(0);
    d.m_strAttr.m_str = u"old 40"_qs;
    CZlDimExAttr x;
    d.ckGetCZlDimExAttr(&db, &x);
    x.m_byFixedText = 1;
    map.ckInit_CZlDim(0, 1);
    map.m_by[27] = 1;
    d.ckChxCZlDimExAttr(&g, &x, &map);
    EXPECT_EQ(d.m_strAttr.m_str, u"40"_qs);
    EXPECT_EQ(d.m_dimAttr.kmDimA_textFlag(), 1);
    // Asking for an automatic text of a text that shows the measurement frees it.
    x.m_byFixedText = 0;
    d.ckChxCZlDimExAttr(&g, &x, &map);
    EXPECT_EQ(d.m_dimAttr.kmDimA_textFlag(), 0);

    d.ckReSetValPost(&g, 0);
    EXPECT_EQ(d.m_iValPostTop, 0);
    EXPECT_EQ(d.m_iValPostLast, 0);
    d.m_strAttr.m_str = u"L=40 mm"_qs;
    d.ckReSetValPost(&g, 0);
    EXPECT_EQ(d.m_iValPostTop, 2);
    EXPECT_EQ(d.m_iValPostLast, 3);
}

// The same text asked again of one dimension after each thing the answer depends on has
// changed: every answer is that of a fresh dimension in the same state.
TEST(DimAutoValue, RepeatedQuestionsFollowEveryChange) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    struct State {
        double len;
        int decimals, groups, kind;
        double scale;
    };
    const State states[] = {{25.0, 2, 0, 0, 1.0},   {25.0, 0, 0, 0, 1.0},    {25.4, 0, 0, 0, 1.0},
                            {25.4, 1, 0, 0, 1.0},   {1234.0, 0, 0, 0, 1.0},  {1234.0, 0, 2, 0, 1.0},
                            {1234.0, 0, 1, 0, 1.0}, {50.0, 0, 0, 0, 2.0},    {50.0, 0, 0, 0, 0.5},
                            {1e-3, 3, 0, 0, 1.0},   {1e7, 0, 0, 0, 1.0},     {25.0, 2, 0, 0, 1.0}};
    const QString texts[] = {u"25"_qs, u"25.40"_qs, u"25.4"_qs, u"1,234"_qs, u"1 234"_qs, u"1234"_qs,
                             u"25 (50)"_qs, u"100"_qs, u"0.001"_qs, u"10000000"_qs};
    const auto setUp = [&](PickDim& d, const State& st) {
        d.build(st.len);
        d.m_dimAttr.m_byDecimals = BYTE(st.decimals);
        d.m_dimAttr.m_byGroupMark = BYTE(st.groups);
        d.m_dimAttr.m_byKind = BYTE(st.kind);
        d.ckSetDimScale(&g, st.scale, 1);
    };
    PickDim asked;
    for (const QString& text : texts) {
        for (const State& st : states) {
            SCOPED_TRACE(text.toStdString() + " len " + std::to_string(st.len) + " decimals " +
                         std::to_string(st.decimals) + " groups " + std::to_string(st.groups) + " scale " +
                         std::to_string(st.scale));
            setUp(asked, st);
            int s1 = -1, e1 = -1, s2 = -1, e2 = -1;
            const int again = asked.ckIsSameAutoValueStr(&g, text, &s1, &e1, nullptr, 0);
            PickDim fresh;
            setUp(fresh, st);
            // Another question in between, so that nothing of the first is at hand.
            (void)fresh.ckIsSameAutoValueStr(&g, u"x"_qs, nullptr, nullptr, nullptr, 0);
            EXPECT_EQ(again, fresh.ckIsSameAutoValueStr(&g, text, &s2, &e2, nullptr, 0));
            EXPECT_EQ(s1, s2);
            EXPECT_EQ(e1, e2);
        }
    }
}

TEST(DimAutoValue, SameValueTextsAndTheDecimalsCap) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    PickDim d;
    d.build(25.0);
    int s = -1, e = -1, mark = -1;
    const struct {
        QString text;
        int same, start, end;
    } rows[] = {
        {u"25.0"_qs, 1, 0, 3},
        {u"25"_qs, 1, 0, 1},
        {u"L 25.00 mm"_qs, 1, 2, 6},
        {u"26"_qs, 0, -1, -1},
        {u"25+0.1"_qs, 1, 0, 1},
        {u"\uE08B"_qs, 1, 0, 0},
        // Decimals from the text are capped: hundreds of zeros compare, nothing overruns.
        {u"25."_qs + QString(400, u'0'), 1, 0, 402},
    };
    for (const auto& r : rows) {
        s = e = mark = -1;
        EXPECT_EQ(d.ckIsSameAutoValueStr(&g, r.text, &s, &e, &mark, 0), r.same) << r.text.left(20).toStdString();
        if (r.same) {
            EXPECT_EQ(s, r.start) << r.text.left(20).toStdString();
            EXPECT_EQ(e, r.end) << r.text.left(20).toStdString();
        }
    }
    EXPECT_EQ(d.ckChxSameAutoValueStr(&g, u"L 25 mm"_qs, 25.0, 0), u"L 25 mm"_qs);
    d.build(30.0);
    d.m_strAttr.m_str = u"L 25 mm"_qs;
    EXPECT_EQ(d.ckChxSameAutoValueStr(&g, u"L 25 mm"_qs, 25.0, 0), u"L 30 mm"_qs);
    EXPECT_EQ(d.ckChxSameAutoValueStr(&g, u"L 24 mm"_qs, 25.0, 0), QString());
}

// Formatted values read back through the analyser at every scale, with and without digit
// groups, and are recognised as the measurement.
TEST(DimAutoValue, FormattedValuesReadBackAtEveryScale) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    std::mt19937 rng(57);
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        std::uniform_real_distribution<double> u(0.1 * scale, 10.0 * scale);
        for (int i = 0; i < 40; ++i) {
            const double len = u(rng);
            for (int digits : {0, 2, 4}) {
                const QString t = CZlDim::_kNumberToText(0, len, digits, 0);
                const double back = _kAnzTextToDouble(t);
                EXPECT_NEAR(back, len, 0.5 * std::pow(10.0, -digits) + 1e-9 * len) << t.toStdString();
                QString grouped = t;
                CZlDim::_kInsertComma(grouped, 1);
                const CKTxt2DblAnz anz(grouped, 0);
                ASSERT_GE(anz.ckGetCount(), 1);
                EXPECT_DOUBLE_EQ(anz.ckGetDblData(anz.ckGetCount() - 1), back) << grouped.toStdString();

                PickDim d;
                d.build(len);
                d.m_dimAttr.m_byDecimals = BYTE(digits);
                d.m_dimAttr.m_byGroupMark = 2;
                QString shown;
                d.ckCalDimnValueStr(&g, &shown, 0);
                // A measurement that shows as 0 is never taken for the measurement.
                const int want = std::round(len * std::pow(10.0, digits)) >= 1.0 ? 1 : 0;
                EXPECT_EQ(d.ckIsSameAutoValueStr(&g, shown, nullptr, nullptr, nullptr, 0), want) << shown.toStdString();
            }
        }
    }
}

// The digit grouping decides how a text is read: with groups on, "1,234" is 1234 and never a
// decimal 1.234; without them a decimal comma counts. A number read again behind a decimal
// point ("5" of "12.5 mm", "040" of "1,040") is no number of its own.
TEST(DimAutoValue, DigitGroupsDecideHowTheTextIsRead) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    const struct {
        double len;
        int groups, decimals;
        QString text;
        int same, start, end;
    } rows[] = {
        // Comma groups.
        {1.234, 1, 3, u"1,234"_qs, 0, -1, -1},
        {1234.0, 1, 0, u"1,234"_qs, 1, 0, 4},
        {1234.5, 1, 1, u"L=1,234.5 mm"_qs, 1, 2, 8},
        {234.5, 1, 1, u"1,234.5"_qs, 0, -1, -1},
        {12.5, 1, 1, u"12,5"_qs, 0, -1, -1},
        {1234567.0, 1, 0, u"1,234,567"_qs, 1, 0, 8},
        {1.234, 1, 3, u"1,234,567"_qs, 0, -1, -1},
        {40.0, 1, 0, u"1,040 (40)"_qs, 1, 7, 8},
        {1040.0, 1, 0, u"40 / 1,040"_qs, 1, 5, 9},
        {1.5, 1, 1, u"1,5 1.5"_qs, 1, 4, 6},
        {0.001, 1, 3, u"1,000 0.001"_qs, 1, 6, 10},
        // Blank groups.
        {1234.0, 2, 0, u"1 234"_qs, 1, 0, 4},
        {234.0, 2, 0, u"1 234"_qs, 0, -1, -1},
        {1.0, 2, 0, u"1 234"_qs, 0, -1, -1},
        {1234567.25, 2, 2, u"1 234 567.25"_qs, 1, 0, 11},
        {567.25, 2, 2, u"1 234 567.25"_qs, 0, -1, -1},
        {1.0, 2, 0, u"1 x 234"_qs, 1, 0, 0},
        // No groups: a decimal comma, or commas as the writer's own groups.
        {12.5, 0, 1, u"12,5"_qs, 1, 0, 3},
        {1.234, 0, 3, u"1,234"_qs, 1, 0, 4},
        {1234.0, 0, 0, u"1,234"_qs, 1, 0, 4},
        {234.0, 0, 0, u"1,234"_qs, 0, -1, -1},
        {5.0, 0, 0, u"12.5 mm"_qs, 0, -1, -1},
        {12.5, 0, 1, u"12.5 mm"_qs, 1, 0, 3},
        {40.0, 0, 0, u"1,040 (40)"_qs, 1, 7, 8},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text.toStdString() + " groups " + std::to_string(r.groups) + " len " + std::to_string(r.len));
        PickDim d;
        d.build(r.len);
        d.m_dimAttr.m_byGroupMark = BYTE(r.groups);
        d.m_dimAttr.m_byDecimals = BYTE(r.decimals);
        int s = -1, e = -1;
        EXPECT_EQ(d.ckIsSameAutoValueStr(&g, r.text, &s, &e, nullptr, 0), r.same);
        if (r.same) {
            EXPECT_EQ(s, r.start);
            EXPECT_EQ(e, r.end);
        }
    }
}

// After a change of the points the old number is found the same way before it is replaced.
TEST(DimAutoValue, ChangedValueReplacesTheNumberAsTheGroupingReadsIt) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    const struct {
        double oldValue, len;
        int groups, decimals;
        QString text, want;
    } rows[] = {
        {1234.0, 2345.0, 2, 0, u"L 1 234 mm"_qs, u"L 2 345 mm"_qs},
        {1234.0, 2345.0, 1, 0, u"L 1,234 mm"_qs, u"L 2,345 mm"_qs},
        {1.234, 2.5, 1, 3, u"1,234 (1.234)"_qs, u"1,234 (2.5)"_qs},
        {5.0, 7.0, 0, 0, u"12.5 mm"_qs, QString()},
        {12.5, 7.0, 0, 1, u"12,5 mm"_qs, u"7 mm"_qs},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text.toStdString());
        PickDim d;
        d.build(r.len);
        d.m_dimAttr.m_byGroupMark = BYTE(r.groups);
        d.m_dimAttr.m_byDecimals = BYTE(r.decimals);
        EXPECT_EQ(d.ckChxSameAutoValueStr(&g, r.text, r.oldValue, 0), r.want);
    }
}

// At every scale: a value's own text is the value under each grouping, a decimal comma counts
// without groups, and under comma groups the grouped text of 1000 times the value is not it.
TEST(DimAutoValue, GroupedTextsAgainstTheMeasurementAtEveryScale) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    std::mt19937 rng(1234);
    for (double scale : {1e-3, 1.0, 1e3, 1e5, 1e7}) {
        std::uniform_real_distribution<double> u(scale, 10.0 * scale);
        for (int i = 0; i < 30; ++i) {
            const double len = u(rng);
            for (int digits : {0, 2, 3}) {
                PickDim d;
                d.build(len);
                d.m_dimAttr.m_byDecimals = BYTE(digits);
                const int shows = std::round(len * std::pow(10.0, digits)) >= 1.0 ? 1 : 0;
                for (int groups : {0, 1, 2}) {
                    d.m_dimAttr.m_byGroupMark = BYTE(groups);
                    QString shown;
                    d.ckCalDimnValueStr(&g, &shown, 0);
                    SCOPED_TRACE(shown.toStdString() + " groups " + std::to_string(groups));
                    int s = -1, e = -1;
                    EXPECT_EQ(d.ckIsSameAutoValueStr(&g, shown, &s, &e, nullptr, 0), shows);
                    if (shows) {
                        EXPECT_EQ(s, 0);
                        EXPECT_EQ(e, shown.size() - 1);
                    }
                    if (groups == 0 && shown.contains(u'.')) {
                        QString comma = shown;
                        comma.replace(u'.', u',');
                        EXPECT_EQ(d.ckIsSameAutoValueStr(&g, comma, nullptr, nullptr, nullptr, 0), shows) << comma.toStdString();
                    }
                    if (groups == 2 && shown.size() > 1 && shown[0].isDigit() && shown[1].isDigit() &&
                        shown[0] != u'0') {
                        // A digit and a blank in front of two digits make it another number.
                        const QString more = u"7 "_qs + shown;
                        EXPECT_EQ(d.ckIsSameAutoValueStr(&g, more, nullptr, nullptr, nullptr, 0), 0) << more.toStdString();
                    }
                }
                if (digits == 3) {
                    d.m_dimAttr.m_byGroupMark = 1;
                    QString big = CZlDim::_kNumberToText(0, std::round(len * 1000.0), 0, 0);
                    CZlDim::_kInsertComma(big, 1);
                    EXPECT_EQ(d.ckIsSameAutoValueStr(&g, big, nullptr, nullptr, nullptr, 0), 0) << big.toStdString();
                }
            }
        }
    }
}

} // namespace

namespace {

TEST(DimPreviewCopy, TextFollowsTheTargetTextOffset) {
    CZlBase src, dst;
    src.ckGetCZlEnv()->m_dDimTxtOff = 1.0;
    dst.ckGetCZlEnv()->m_dDimTxtOff = 3.0;
    CZlEnt* made = CZlEnt::ckCreate(12, src.thisEntGrp());
    ASSERT_NE(made, nullptr);
    auto* d = static_cast<CZlDim*>(made);
    d->m_dimAttr.m_byLeaderMode = 2;
    d->m_strAttr.m_font.m_vtDir = {1.0, 0.0};
    ASSERT_EQ(src.thisEntGrp()->ckInc(d, 0, 0, nullptr), 0);
    ASSERT_EQ(dst.thisEntGrp()->czCopyTrans(&src, CKTrans(), 0), 1);
    ASSERT_EQ(dst.thisEntGrp()->ckGetEntCn(), 1);
    auto* copy = dynamic_cast<CZlDim*>(dst.thisEntGrp()->ckGetEntAt(0));
    ASSERT_NE(copy, nullptr);
    EXPECT_DOUBLE_EQ(copy->m_strAttr.m_font.m_dRefOffY, 2.0);
    EXPECT_DOUBLE_EQ(d->m_strAttr.m_font.m_dRefOffY, 0.0);
}

} // namespace
