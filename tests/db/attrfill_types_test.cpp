// The plain records of the fill and parts-list edits: the extended fill attributes and their
// map with its merge, the pattern-type tables of fills, the fill comparison, and the
// parts-list map with its merge; against stand-ins for the unbuilt kinds, and the real
// classes refusing.

#include "tests/db/attrfill_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using tvtest::TestFill;
using FM = _CZlFillExMap;
using PM = CZlPlistMap;

TEST(FillExAttr, StoredFormHasTheMemoryLayoutWithZeroPadding) {
    _CZlFillExAttr a;
    a.m_nType = 12;
    a.m_vtPass = {-1.5, 2.25};
    for (int i = 0; i < 5; ++i)
        a.m_dVal[i] = 0.5 + i;
    a.m_nValCn = 5;
    plat::CMemFile f;
    a.coWrite(&f);
    ASSERT_EQ(f.GetLength(), 72u);
    const BYTE* b = f.data();
    EXPECT_EQ(plat::getLE32(b), 12u);
    EXPECT_EQ(plat::getLE32(b + 4), 0u);
    EXPECT_EQ(plat::getLEDouble(b + 8), -1.5);
    EXPECT_EQ(plat::getLEDouble(b + 16), 2.25);
    EXPECT_EQ(plat::getLEDouble(b + 24 + 32), 4.5);
    EXPECT_EQ(plat::getLE32(b + 64), 5u);
    EXPECT_EQ(plat::getLE32(b + 68), 0u);
    f.SeekToBegin();
    _CZlFillExAttr r;
    r.coRead(&f);
    EXPECT_EQ(std::memcmp(&r.m_vtPass, &a.m_vtPass, 56), 0);
    EXPECT_EQ(r.m_nType, 12);
    EXPECT_EQ(r.m_nValCn, 5);
    // A short record raises.
    plat::CMemFile shortFile(f.data(), 71);
    EXPECT_THROW(r.coRead(&shortFile), plat::CFileException);
}

struct MergeCase {
    const char* name;
    BYTE acc, other;       // the value-0 byte of the accumulated and the other map
    double a, b;           // value 0 of each
    BYTE wantByte;
    double wantValue;
};

// The merge of one value byte at several sizes: varying stays, not applicable takes the other
// value (varying, bits 0-5 kept) unless the other is not applicable too, applicable varies
// from 1e-6 on.
TEST(FillExMap, MergeFollowsTheMapRuleAtEverySize) {
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        const std::vector<MergeCase> cases = {
            {"varying stays", 0x80, 0x00, s, 2 * s, 0x80, s},
            {"not applicable takes the other", 0x41, 0x00, s, 2 * s, 0x81, 2 * s},
            {"both not applicable", 0x40, 0x40, s, 2 * s, 0x40, s},
            {"within 1e-6", 0x01, 0x00, s, s + 0.9e-6, 0x01, s},
            {"1e-6 apart", 0x01, 0x00, s, s + 1.1e-6, 0x81, s},
            {"other not applicable", 0x00, 0x40, s, s, 0x80, s},
        };
        for (const MergeCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(s));
            _CZlFillExAttr acc, other;
            acc.m_nValCn = other.m_nValCn = 1;
            acc.m_dVal[0] = c.a;
            other.m_dVal[0] = c.b;
            acc.m_vtPass = other.m_vtPass = {s, -s};
            FM map, om;
            map.m_by[FM::VAL0] = c.acc;
            om.m_by[FM::VAL0] = c.other;
            const int left = map.ckMergeMap(acc, om, other);
            EXPECT_EQ(map.m_by[FM::VAL0], c.wantByte);
            EXPECT_EQ(acc.m_dVal[0], c.wantValue);
            // The pass point agrees, so something is always left to learn.
            EXPECT_EQ(left, 1);
            EXPECT_EQ(map.m_by[FM::PASS], 0);
        }
    }
}

TEST(FillExMap, MergeComparesThePassPointByBothCoordinatesAndOnlyTheAccumulatedValues) {
    _CZlFillExAttr acc, other;
    acc.m_vtPass = {1e7, 1e-3};
    other.m_vtPass = {1e7, 1e-3 + 2e-6};
    acc.m_nValCn = 1;
    other.m_nValCn = 3;
    acc.m_dVal[0] = other.m_dVal[0] = 4.0;
    FM map, om;
    map.m_by[FM::VAL0 + 1] = 0x01; // beyond the accumulated count: untouched
    EXPECT_EQ(map.ckMergeMap(acc, om, other), 1);
    EXPECT_EQ(map.m_by[FM::PASS], 0x80);
    EXPECT_EQ(map.m_by[FM::VAL0], 0x00);
    EXPECT_EQ(map.m_by[FM::VAL0 + 1], 0x01);
    // An accumulated value the other fill lacks varies; then nothing is left.
    acc.m_nValCn = 2;
    other.m_nValCn = 1;
    EXPECT_EQ(map.ckMergeMap(acc, om, other), 1);
    EXPECT_EQ(map.m_by[FM::VAL0 + 1], 0x81);
    map.m_by[FM::VAL0] = 0x80;
    EXPECT_EQ(map.ckMergeMap(acc, om, other), 0);
}

TEST(Fill, PatternTablesOfTheTypes) {
    const int sizes[] = {0, 16, 32, 24, 0, 0, 0, 0, 16, 0, 24, 0, 40, 40, 24, 0};
    const int pass[] = {0, 1, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0};
    for (int t = 0; t < 16; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(CZlFill::_ckGetPatternSize(t), sizes[t]);
        EXPECT_EQ(CZlFill::s_ckIsPassVtEditable(t), pass[t]);
    }
    EXPECT_EQ(CZlFill::_ckGetPatternSize(-1), 0);
}

TEST(Fill, MapOfAFillFollowsItsType) {
    TestFill sand(4, {0, 0}, {}, {0, 0}, 1);
    FM m;
    ASSERT_EQ(sand.ckGetCZlFillExMap(&m, 1), 1);
    const std::vector<BYTE> one = {0x00, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40};
    EXPECT_EQ(std::vector<BYTE>(m.m_by, m.m_by + FM::SIZE), one);
    ASSERT_EQ(sand.ckGetCZlFillExMap(&m, 3), 1);
    EXPECT_EQ(m.m_by[FM::TYPE], 0x80);
    EXPECT_EQ(m.m_by[FM::PASS], 0xC0);
    TestFill brick(12, {0, 0}, {1, 2, 3, 4, 5}, {0, 0}, 1);
    ASSERT_EQ(brick.ckGetCZlFillExMap(&m, 2), 1);
    EXPECT_EQ(std::vector<BYTE>(m.m_by, m.m_by + FM::SIZE), std::vector<BYTE>(7, 0x80));
    // A new real fill tells type 0 without values or base point.
    CZlFill real;
    _CZlFillExAttr a;
    ASSERT_EQ(real.ckGetCZlFillExAttr(&a), 1);
    EXPECT_EQ(a.m_nType, 0);
    EXPECT_EQ(a.m_nValCn, 0);
    ASSERT_EQ(real.ckGetCZlFillExMap(&m, 1), 1);
    EXPECT_EQ(std::vector<BYTE>(m.m_by, m.m_by + FM::SIZE), one);
}

// ckIsSameFillExAttr over a table of maps and attributes, against a single hatch at the size.
TEST(Fill, ComparisonHonoursTheMapTheTypesAndThePassPoint) {
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        TestFill f(1, {s, -s}, {0.5, 2 * s}, {0, 0}, 1);
        _CZlFillExAttr same;
        ASSERT_TRUE(f.ckGetCZlFillExAttr(&same));
        auto map = [](std::initializer_list<int> on) {
            FM m;
            for (int i : on)
                m.m_by[i] = 0x01;
            return m;
        };
        struct Row {
            const char* name;
            _CZlFillExAttr attr;
            FM map;
            int want;
        };
        std::vector<Row> rows;
        rows.push_back({"all equal", same, map({FM::TYPE, FM::PASS, FM::VAL0, FM::VAL0 + 1}), 1});
        _CZlFillExAttr a = same;
        a.m_dVal[1] = 2 * s + 0.9e-6;
        rows.push_back({"value within 1e-6", a, map({FM::VAL0 + 1}), 1});
        a.m_dVal[1] = 2 * s + 1.1e-6;
        rows.push_back({"value 1e-6 apart", a, map({FM::VAL0 + 1}), 0});
        rows.push_back({"value apart, unchecked", a, map({FM::VAL0}), 1});
        FM na = map({FM::VAL0 + 1});
        na.m_by[FM::VAL0 + 1] = 0x41;
        rows.push_back({"value apart, not applicable", a, na, 1});
        a = same;
        a.m_vtPass.y = -s + 1.1e-6;
        rows.push_back({"pass point apart", a, map({FM::PASS}), 0});
        a.m_nType = 4;
        rows.push_back({"pass point of a type without one", a, map({FM::PASS}), 1});
        a = same;
        a.m_nType = 2;
        a.m_dVal[1] = 99;
        rows.push_back({"types apart, checked", a, map({FM::TYPE}), 0});
        rows.push_back({"types apart, values not compared", a, map({FM::VAL0 + 1}), 1});
        for (const Row& r : rows) {
            SCOPED_TRACE(r.name);
            EXPECT_EQ(f.ckIsSameFillExAttr(r.attr, r.map), r.want);
        }
        // A sand fill has no pass point for a hatch's checked pass point to match.
        TestFill sand(4, {s, -s}, {}, {0, 0}, 1);
        EXPECT_EQ(sand.ckIsSameFillExAttr(same, map({FM::PASS})), 0);
    }
    // The real fill compares, changes and records its attributes as the stand-ins do.
    CZlFill real;
    _CZlFillExAttr a;
    a.m_nType = 3;
    a.m_vtPass = {1.5, -2};
    a.m_dVal[0] = 0.5;
    a.m_dVal[1] = 4;
    a.m_dVal[2] = 1;
    FM all;
    _kSetMap(FM::SIZE, all.m_by, 0x01);
    EXPECT_EQ(real.ckIsSameFillExAttr(a, all), 0);
    EXPECT_EQ(real.ckChxFillExAttr(a, all), 1);
    EXPECT_EQ(real.ckIsSameFillExAttr(a, all), 1);
    plat::CMemFile f;
    EXPECT_EQ(real._ckWriteFillExAttr(&f), 1);
    EXPECT_EQ(f.GetLength(), 16u + 4 + 4 + 24);
    f.SeekToBegin();
    CZlFill back;
    EXPECT_EQ(back._ckReadFillExAttr(&f), 1);
    EXPECT_EQ(back.ckIsSameFillExAttr(a, all), 1);
}

TEST(Fill, SameTypeOverListedFills) {
    std::vector<CZlEnt*> ents = {new TestFill(1, {0, 0}, {1, 2}, {0, 0}, 1), new TestFill(1, {0, 0}, {3, 4}, {0, 0}, 1),
                                 new TestFill(2, {0, 0}, {1, 2, 3, 4}, {0, 0}, 1), new CZlFill()};
    const int a[] = {0, 1}, b[] = {0, 2}, c[] = {1, 3}, d[] = {2};
    EXPECT_EQ(CZlFill::s_ckIsSameFillType(ents.data(), 2, a), 1);
    EXPECT_EQ(CZlFill::s_ckIsSameFillType(ents.data(), 2, b), 0);
    EXPECT_EQ(CZlFill::s_ckIsSameFillType(ents.data(), 2, c), 0);
    EXPECT_EQ(CZlFill::s_ckIsSameFillType(ents.data(), 1, d), 1);
    CZlEnt::s_ckEmptyPtrAr(ents);
}

TEST(PlistMap, InitialisationAndLayout) {
    PM m;
    _kSetMap(PM::SIZE, &m.at(0), 0);
    m.ckInit(1);
    std::vector<BYTE> want(PM::SIZE, 0);
    for (int base : {20, 37})
        for (int i : {6, 7, 9, 12, 13, 14, 15, 16})
            want[size_t(base + i)] = 0x40;
    std::vector<BYTE> got(PM::SIZE);
    for (int i = 0; i < PM::SIZE; ++i)
        got[size_t(i)] = m.at(i);
    EXPECT_EQ(got, want);
    EXPECT_EQ(m.ckIsColDisable(), 0);
    m.ckInit(2);
    EXPECT_EQ(m.at(54), 0x40);
    EXPECT_EQ(m.ckIsColDisable(), 1);
    // Bytes by position: the frame line type, the font maps, the columns and the text.
    EXPECT_EQ(&m.at(13), &m.m_by[PM::FRAMELTYPE]);
    EXPECT_EQ(&m.at(20), &m.m_mapTitle.m_by[0]);
    EXPECT_EQ(&m.at(53), &m.m_mapValue.m_by[16]);
    EXPECT_EQ(&m.at(55), &m.m_byText);
}

TEST(PlistMap, MergeTakesTheFrameLineTypeTheTableAndTheFonts) {
    CZlPlist acc = tvtest::plistOf(5.0, QString(), {0, 0}, 1), same = tvtest::plistOf(5.0 + 0.5e-6, QString(), {0, 0}, 1),
             other = tvtest::plistOf(6.0, QString(), {0, 0}, 1);
    acc.m_byFrameLType = same.m_byFrameLType = 2;
    other.m_byFrameLType = 3;
    other.m_fontValue.m_dHeight = 9.0;
    PM map, next;
    map.ckInit(3);
    next.ckInit(1);
    EXPECT_EQ(map.ckMergeMap(acc, next, same), 1);
    EXPECT_EQ(map.m_by[PM::TITLEH], 0);
    EXPECT_EQ(map.m_by[PM::FRAMELTYPE], 0);
    EXPECT_EQ(map.m_mapValue.m_by[_CZlFontMap::HEIGHT], 0);
    map.ckMergeMap(acc, next, other);
    EXPECT_EQ(map.m_by[PM::TITLEH], 0x80);
    EXPECT_EQ(map.m_by[PM::FRAMELTYPE], 0x80);
    EXPECT_EQ(map.m_mapTitle.m_by[_CZlFontMap::HEIGHT], 0);
    EXPECT_EQ(map.m_mapValue.m_by[_CZlFontMap::HEIGHT], 0x80);
    // A frame line type not applicable so far is taken from the next table.
    PM fresh;
    fresh.ckInit(2);
    fresh.m_by[PM::FRAMELTYPE] = 0x40;
    fresh.ckMergeMap(acc, next, other);
    EXPECT_EQ(acc.m_byFrameLType, 3);
    EXPECT_EQ(fresh.m_by[PM::FRAMELTYPE], 0x80);
    // The real parts list merges its table fields: equal ones stay, a differing one varies.
    CZlPlist r1, r2;
    r1.m_byFrameLType = r2.m_byFrameLType = 4;
    r2.m_byBoundLType = 3;
    PM real;
    real.ckInit(2);
    EXPECT_EQ(real.ckMergeMap(r1, next, r2), 1);
    EXPECT_EQ(real.m_by[PM::TITLEH], 0);
    EXPECT_EQ(real.m_by[PM::BOUNDLTYPE], 0x80);
    EXPECT_EQ(real.m_by[PM::FRAMELTYPE], 0);
}

TEST(Plist, FrameLineAttributesAndTheRealClass) {
    CZlPlist pl;
    tvtest::setAttr(&pl, 3);
    pl.m_byLType = 0;
    pl.m_byFrameLType = 6;
    _CZlEntAttr a;
    pl.ckGet_CZlEntAttrFrameLn(&a);
    EXPECT_EQ(a.m_byLType, 6);
    EXPECT_EQ(a.m_wLayer, pl.m_wLayer);
    EXPECT_EQ(a.m_byPen1, pl.m_byPen1);
    CZlPlist other;
    other.m_byFrameLType = 1;
    _CZlEntAttrMAP em;
    _kSetMap(_CZlEntAttrMAP::SIZE, em.m_by, 0x01);
    PM all;
    for (int i = 0; i < PM::SIZE; ++i)
        all.at(i) = 0x01;
    EXPECT_EQ(pl.ckIsSame_CZlEnt(other, em, all), 0);
    // The undo form of the table before the change brings it back.
    plat::CMemFile f;
    EXPECT_EQ(pl._ckWriteUndo(&f), 1);
    EXPECT_GT(f.GetLength(), 0u);
    EXPECT_EQ(pl._ckChxPlist(other, em, all), 1);
    EXPECT_EQ(pl.m_byFrameLType, 1);
    EXPECT_EQ(pl.ckIsSame_CZlEnt(other, em, all), 1);
    f.SeekToBegin();
    EXPECT_EQ(pl._ckReadUndo(&f), 1);
    EXPECT_EQ(pl.m_byFrameLType, 6);
    EXPECT_EQ(pl.m_wLayer, a.m_wLayer);
}

} // namespace
