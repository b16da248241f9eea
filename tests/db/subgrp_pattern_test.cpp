// Hatch pattern families, scan-table windows and key tables.

#include "db/geom/fill_pattern.h"
#include "db/geom/reg2d.h"
#include "db/geom/scan_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kPatPi = std::numbers::pi;

// Every family of a kind, as ckEnumPattern hands them out.
std::vector<_CKFillPattern> patFamilies(int kind, const double* values, double scale = 1.0, double print = 0.0) {
    std::vector<_CKFillPattern> out;
    // The counter outlives the pattern objects and is the only state carried from one family to
    // the next. Each successful call moves it on by one, and the first refusal ends the list and
    // must leave it where it was.
    int counter = 0;
    for (;;) {
        // A fresh pattern for each call, so no field set for one family can leak into the next.
        _CKFillPattern p;
        p.ckInit();
        p.m_nKind = kind;
        const int before = counter;
        if (!p.ckEnumPattern(counter, values, scale, print)) {
            EXPECT_EQ(counter, before) << "a failed call advanced the counter";
            break;
        }
        EXPECT_EQ(counter, before + 1);
        out.push_back(p);
        // Stops an enumeration that never refuses. The 65 families returned then fail the caller's
        // count check instead of hanging the test.
        if (out.size() > 64) break;
    }
    return out;
}

// The brick kinds read all five entries, as angle, course height, brick length, head joint and bed
// joint. Kind 1 takes its angle from the first, 0.3.
const double kPatValues[5] = {0.3, 4.0, 1.0, 0.5, 0.2};

} // namespace

TEST(FillPattern, FamilyCountsPerKind) {
    const int expected[15] = {0, 1, 2, 2, 3, 3, 8, 8, 16, 1, 1, 1, 4, 8, 3};
    for (int kind = 0; kind <= 15; ++kind) {
        // Kind 15 lies one past the end of the table, so it must not index it; like kind 0 it is
        // expected to give no families.
        const int want = kind < 15 ? expected[kind] : 0;
        EXPECT_EQ(int(patFamilies(kind, kPatValues).size()), want) << "kind " << kind;
    }
    // Kinds that read values give nothing without them.
    for (int kind : {1, 2, 3, 8, 10, 12, 13, 14}) EXPECT_TRUE(patFamilies(kind, nullptr).empty()) << kind;
    for (int kind : {4, 5, 6, 7, 9, 11}) EXPECT_FALSE(patFamilies(kind, nullptr).empty()) << kind;
}

// With pitch 5 and spacing 1.5 the extra lines sit at 5 - 1.5 = 3.5 and 5 - 2 * 1.5 = 2. The
// offsets thus stay within one pitch, and families sharing that pitch with different offsets never
// draw the same line twice.
TEST(FillPattern, DoubleAndTripleDrawEachLineOnce) {
    const double v[3] = {0.0, 5.0, 1.5};
    const auto d = patFamilies(3, v);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].m_dOffset, 0.0);
    EXPECT_EQ(d[1].m_dOffset, 3.5);
    const auto t = patFamilies(14, v);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].m_dOffset, 0.0);
    EXPECT_EQ(t[1].m_dOffset, 3.5);
    EXPECT_EQ(t[2].m_dOffset, 2.0);
    for (const auto& f : t) EXPECT_EQ(f.m_dPitch, 5.0);
}

// With s = 4 and c = 1 the pitch is 2s = 8, the dash s - c = 3 and the gap s + c = 5, so dash and
// gap together also span 8. Families 0 to 7 run one way and 8 to 15 at right angles to them, each
// set at offsets 0 to 7.
TEST(FillPattern, EarthFamilies) {
    const double v[2] = {0.25, 4.0}; // s = 4, c = 1
    const auto f = patFamilies(8, v);
    ASSERT_EQ(f.size(), 16u);
    for (int k = 0; k < 16; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(f[k].m_dPitch, 8.0);
        EXPECT_EQ(f[k].m_dDash, 3.0);
        EXPECT_EQ(f[k].m_dGap, 5.0);
        // The half-period shift of 4 falls on offsets 4 to 7 in the first direction but on offsets
        // 0 to 3 in the second.
        EXPECT_EQ(f[k].m_dAlong, (k >= 4 && k <= 11) ? 4.0 : 0.0);
        EXPECT_EQ(f[k].m_dOffset, double(k % 8));
        EXPECT_DOUBLE_EQ(f[k].m_dAngle, k < 8 ? 0.25 + kPatPi : 0.25 + kPatPi / 2);
        EXPECT_EQ(f[k].m_nDir, k < 8 ? -1 : 1);
        EXPECT_NEAR(f[k].m_dSin, std::sin(f[k].m_dAngle), 1e-15);
        EXPECT_EQ(f[k].m_nDashMode, 1);
    }
}

TEST(FillPattern, BrickFamilies) {
    // angle, course height h, brick length L, head joint j, bed joint b
    const double v[5] = {0.0, 1.0, 4.0, 0.5, 0.25};
    struct Row {
        double offset, along, dash, gap, pitch, angle;
        int dir;
    };
    // Two courses repeat every 2(h + b) = 2.5. The bed lines lie at 0, h = 1, h + b = 1.25 and 2h
    // + b = 2.25, and the second course is shifted by half of L + j, from 0.25 to 2.5. The upright
    // lines have pitch L + j = 4.5 and dash h, with a gap of h + 2b = 1.5 that skips the other
    // course.
    const Row running[8] = {
        {0.0, 0.25, 4.0, 0.5, 2.5, kPatPi, -1},   {1.0, 0.25, 4.0, 0.5, 2.5, kPatPi, -1},
        {1.25, 2.5, 4.0, 0.5, 2.5, kPatPi, -1},   {2.25, 2.5, 4.0, 0.5, 2.5, kPatPi, -1},
        {0.25, 0.0, 1.0, 1.5, 4.5, kPatPi / 2, 1}, {4.25, 0.0, 1.0, 1.5, 4.5, kPatPi / 2, 1},
        {2.0, 1.25, 1.0, 1.5, 4.5, kPatPi / 2, 1}, {2.5, 1.25, 1.0, 1.5, 4.5, kPatPi / 2, 1},
    };
    const auto r = patFamilies(13, v);
    ASSERT_EQ(r.size(), 8u);
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        EXPECT_DOUBLE_EQ(r[k].m_dOffset, running[k].offset);
        EXPECT_DOUBLE_EQ(r[k].m_dAlong, running[k].along);
        EXPECT_DOUBLE_EQ(r[k].m_dDash, running[k].dash);
        EXPECT_DOUBLE_EQ(r[k].m_dGap, running[k].gap);
        EXPECT_DOUBLE_EQ(r[k].m_dPitch, running[k].pitch);
        EXPECT_DOUBLE_EQ(r[k].m_dAngle, running[k].angle);
        EXPECT_EQ(r[k].m_nDir, running[k].dir);
    }
    // Without the half-brick shift one course is enough: the pitch across courses drops to h + b =
    // 1.25 and the upright gap to b = 0.25. Four families then draw the whole pattern, two for
    // each direction.
    const Row stacked[4] = {
        {0.0, 0.5, 4.0, 0.5, 1.25, kPatPi, -1},
        {1.0, 0.5, 4.0, 0.5, 1.25, kPatPi, -1},
        {0.0, 0.0, 1.0, 0.25, 4.5, kPatPi / 2, 1},
        {0.5, 0.0, 1.0, 0.25, 4.5, kPatPi / 2, 1},
    };
    const auto s = patFamilies(12, v);
    ASSERT_EQ(s.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_DOUBLE_EQ(s[k].m_dOffset, stacked[k].offset);
        EXPECT_DOUBLE_EQ(s[k].m_dAlong, stacked[k].along);
        EXPECT_DOUBLE_EQ(s[k].m_dDash, stacked[k].dash);
        EXPECT_DOUBLE_EQ(s[k].m_dGap, stacked[k].gap);
        EXPECT_DOUBLE_EQ(s[k].m_dPitch, stacked[k].pitch);
        EXPECT_EQ(s[k].m_nDir, stacked[k].dir);
    }
}

TEST(FillPattern, DashModesPrintAngleAndScale) {
    struct Row {
        int kind;
        int family;
        int mode;
    } rows[] = {{1, 0, 0}, {10, 0, 0}, {2, 1, 0}, {8, 3, 1}, {12, 2, 1},
                {4, 0, 2}, {6, 2, 2}, {9, 0, 2}, {11, 0, 2}};
    for (const Row& r : rows) {
        const auto f = patFamilies(r.kind, kPatValues);
        // Must be an ASSERT, since the next line indexes the vector with this family.
        ASSERT_GT(int(f.size()), r.family);
        EXPECT_EQ(f[r.family].m_nDashMode, r.mode) << "kind " << r.kind;
    }
    // Concrete: dots on the first two families, marks turned by 1, 2, 3 on the rest.
    const auto c = patFamilies(7, nullptr);
    const int marks[8] = {0, 0, 1, 1, 2, 2, 3, 3};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(c[k].m_nMark, marks[k]);
    EXPECT_EQ(c[5].m_dPitch, 20.0);
    EXPECT_EQ(c[1].m_dGapJit, 3.0);

    // The print angle turns only the unvalued kinds; the scale multiplies lengths only.
    EXPECT_DOUBLE_EQ(patFamilies(4, nullptr, 1.0, 0.5)[1].m_dAngle, 3 * kPatPi / 4 + 0.5);
    EXPECT_DOUBLE_EQ(patFamilies(1, kPatValues, 1.0, 0.5)[0].m_dAngle, 0.3);
    const auto scaled = patFamilies(13, kPatValues, 2.0);
    const auto plain = patFamilies(13, kPatValues, 1.0);
    for (size_t k = 0; k < plain.size(); ++k) {
        EXPECT_DOUBLE_EQ(scaled[k].m_dPitch, 2 * plain[k].m_dPitch);
        EXPECT_DOUBLE_EQ(scaled[k].m_dOffset, 2 * plain[k].m_dOffset);
        EXPECT_DOUBLE_EQ(scaled[k].m_dDot, 0.2);
        EXPECT_DOUBLE_EQ(scaled[k].m_dAngle, plain[k].m_dAngle);
        EXPECT_DOUBLE_EQ(scaled[k].m_dPitchFactor, 1.0);
    }
}

// The scan goes from high y to low, and low and high carry over from call to call, so they start
// at 0 and the heights must descend. At 3 both entries span the height; at -2 the one ending at 0
// has been passed and low moves to 1; at -6 nothing is left and the result is 0.
TEST(ScanTable, WindowMovesDownTheSortedTable) {
    _CKdyAr t;
    t.Add(_CKdyTbl(0, 1, 5, -5));
    t.Add(_CKdyTbl(0, 0, 10, 0));
    t.ckSort();
    // Sorting puts the highest top first, although that entry was added last.
    EXPECT_EQ(t[0].m_dTop, 10.0);
    int low = 0, high = 0;
    struct Step {
        double y;
        int result, low, high;
    } steps[] = {{7, 1, 0, 1}, {3, 1, 0, 2}, {-2, 1, 1, 2}, {-6, 0, 2, 2}};
    for (const Step& s : steps) {
        EXPECT_EQ(_CKdyTbl::s_ckSortGetCrossIndex01(s.y, t.GetSize(), t.GetData(), low, high), s.result) << s.y;
        if (s.result) {
            EXPECT_EQ(low, s.low) << s.y;
            EXPECT_EQ(high, s.high) << s.y;
        }
    }
    EXPECT_EQ(low, 2);
}

TEST(ScanTable, PassedEntriesMoveToTheFrontInOrder) {
    // Tops 9, 8, 7, 6 with bottoms that finish the second and fourth entry first.
    _CKdyAr t;
    t.Add(_CKdyTbl(0, 0, 9, -9));
    t.Add(_CKdyTbl(0, 1, 8, 4));
    t.Add(_CKdyTbl(0, 2, 7, -9));
    t.Add(_CKdyTbl(0, 3, 6, 3));
    int low = 0, high = 0;
    ASSERT_EQ(_CKdyTbl::s_ckSortGetCrossIndex01(6.5, 4, t.GetData(), low, high), 1);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 3);
    // Pieces 1 and 3 end at 4 and 3, above this height, while piece 0 before them is still live.
    // Advancing low alone could not drop them, so the table itself is reordered, and an index
    // taken before a call may name another entry after it.
    ASSERT_EQ(_CKdyTbl::s_ckSortGetCrossIndex01(2, 4, t.GetData(), low, high), 1);
    EXPECT_EQ(low, 2);
    EXPECT_EQ(t[0].m_nPiece, 1);
    EXPECT_EQ(t[1].m_nPiece, 3);
    EXPECT_EQ(t[2].m_nPiece, 0);
    EXPECT_EQ(t[3].m_nPiece, 2);
    EXPECT_EQ(high, 4);
}

TEST(KeyTable, KeysOfEndsExtentsPointsAndCrossings) {
    _CKyAr keys;
    const tagDVT2D line[2] = {{0, 0}, {1, 2}};
    // The ends of a straight line are also its extremes, so two keys suffice, with the higher end
    // first whatever the drawing direction.
    EXPECT_EQ(_CKyTbl::s_ckAddTerm(keys, line, CKDReg2D(0, 0, 1, 2), 7), 2);
    ASSERT_EQ(keys.GetSize(), 2);
    EXPECT_EQ(keys[0].m_byEnd, 1);
    EXPECT_EQ(keys[0].m_byPlace, 2);
    EXPECT_EQ(keys[0].m_dY, 2.0);
    EXPECT_EQ(keys[1].m_byEnd, 0);
    EXPECT_EQ(keys[1].m_byPlace, 1);
    EXPECT_EQ(keys[1].m_dY, 0.0);
    EXPECT_EQ(keys[1].m_nPiece, 7);
    EXPECT_EQ(keys[1].m_nIndex, -1);

    // An arc bulging past both ends: top and bottom keys plus the two ends between.
    keys.SetSize(0);
    const tagDVT2D arc[2] = {{1, 0.5}, {1, -0.5}};
    EXPECT_EQ(_CKyTbl::s_ckAddTerm(keys, arc, CKDReg2D(-1, -1, 1, 1), 3), 4);
    // Codes 0 and 1 name the piece's own ends, 3 and 4 the top and bottom of its extent. Place is
    // 2 for the highest key, 1 for the lowest and 0 between.
    const BYTE ends[4] = {3, 0, 1, 4}, places[4] = {2, 0, 0, 1};
    const double ys[4] = {1, 0.5, -0.5, -1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(keys[i].m_byEnd, ends[i]) << i;
        EXPECT_EQ(keys[i].m_byPlace, places[i]) << i;
        EXPECT_EQ(keys[i].m_dY, ys[i]) << i;
    }

    keys.SetSize(0);
    EXPECT_EQ(_CKyTbl::s_ckAddReg(keys, CKDReg2D(0, -3, 1, 4), 1), 2);
    EXPECT_EQ(keys[0].m_dY, 4.0);
    EXPECT_EQ(keys[1].m_byEnd, 4);

    const tagDVT2D pts[3] = {{0, 1}, {1, 3}, {2, 2}};
    EXPECT_EQ(_CKyTbl::s_ckAddDda(keys, 3, pts, 5), 3);
    // Appending also reserves at least 256 spare entries beyond the 2 + 3 in use.
    EXPECT_GE(keys.GetMaxSize(), 2 + 3 + 256);
    // The two extent keys come first, so keys[3] is the second point; the index counts within the
    // points passed in.
    EXPECT_EQ(keys[3].m_nIndex, 1);
    EXPECT_EQ(keys[3].m_dY, 3.0);
    EXPECT_EQ(_CKyTbl::s_ckAddDda(keys, 0, pts, 5), 0);

    // Crossings at an end (within 1e-8) add no key.
    const tagDVT2D a{0, 1}, b{2, 2};
    // The first crossing is 5e-9 from a and is dropped; the last is 2e-8 from b, just beyond the
    // tolerance, and is kept. With null ends there is nothing to compare with, and all three are
    // added.
    const tagDVT2D crs[3] = {{0, 1 + 5e-9}, {1, 1.5}, {2 + 2e-8, 2}};
    const int before = keys.GetSize();
    EXPECT_EQ(_CKyTbl::s_ckAddCrossVt(keys, 3, crs, &a, &b, 9), 2);
    EXPECT_EQ(keys[before].m_byEnd, 2);
    EXPECT_EQ(_CKyTbl::s_ckAddCrossVt(keys, 3, crs, nullptr, nullptr, 9), 3);

    keys.ckSort();
    for (int i = 1; i < keys.GetSize(); ++i) EXPECT_GE(keys[i - 1].m_dY, keys[i].m_dY);
    // The source is the table's own storage, so the copied keys must come out right even if
    // appending makes the array grow.
    keys.ckAddData(2, keys.GetData());
    EXPECT_EQ(keys[keys.GetSize() - 1].m_dY, keys[1].m_dY);
}
