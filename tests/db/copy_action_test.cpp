// The copies and arrays of the entity group without undo: which entities are copied and how
// (symbols with their member runs, flag bits, drawing groups, layers, identifiers), where the
// copies land (moves, turns, mirrors, scales, the combined transform and the three arrays) at
// sizes from 1e-3 to 1e7, and the degenerate ends (zero pitch, no sets, equal mirror points).

#include "tests/db/copy_support.h"
#include "tests/support/test_math.h"

#include "db/core/pic_info.h"
#include "db/core/ppp_tbl.h"
#include "db/geom/mvar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace {

using tvtest::kPi;
constexpr WORD kKept = _CZlEntAttr::CLINE | _CZlEntAttr::MARKUP | _CZlEntAttr::POPIN;

class CopyAction : public ::testing::Test {
protected:
    void TearDown() override { _CKMVar::sm_bHoldGrp = 0; }
};

tagDVT2D startOf(CZlEnt* e) {
    return static_cast<CZlLine*>(e)->vt[0];
}

// Distance of two points relative to the drawing size.
::testing::AssertionResult samePoint(const tagDVT2D& a, const tagDVT2D& b, double s) {
    const double d = std::hypot(a.x - b.x, a.y - b.y);
    if (d <= 1e-9 * s) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.x << ", " << a.y << ") vs (" << b.x << ", " << b.y << ")";
}

// A listed symbol takes its listed members along (an unlisted member inside the run does not
// end it, an unlisted non-member or another symbol does); everything else becomes an
// ordinary entity. Copies keep only flag bits 0, 13 and 15, lose their drawing groups, get
// new identifiers and land moved.
TEST_F(CopyAction, SymbolsTakeTheirMemberRuns) {
    struct Case {
        const char* name;
        std::vector<int> list;
        std::vector<int> members; // listed indexes copied as members
    };
    const std::vector<Case> cases = {
        {"symbol with a gap in its run", {1, 2, 4}, {2, 4}},
        {"member without its symbol", {2}, {}},
        {"unlisted non-member ends the run", {1, 2, 6}, {2}},
        {"another symbol ends the run", {1, 2, 3, 4, 7, 8}, {2, 3, 4, 8}},
        {"run across an unlisted non-member", {1, 8}, {}},
        {"ordinary, symbol and members", {0, 1, 2, 3, 4, 9}, {2, 3, 4}},
        {"member listed before its symbol", {4, 1, 2}, {2}},
    };
    for (double s : {1e-3, 1.0, 1e7}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at size " + std::to_string(s));
            CZlBase db;
            CZlEntGrp& g = *db.thisEntGrpRoot();
            tvtest::fillSymbolDrawing(g, s);
            const int n0 = g.ckGetEntCn();
            std::vector<int> l = c.list;
            ASSERT_EQ(g._ckCopyMov(int(l.size()), l.data(), 2 * s, -3 * s, 1), 1);
            ASSERT_EQ(g.ckGetEntCn(), n0 + int(l.size()));
            std::set<UINT> ids;
            for (int i = 0; i < g.ckGetEntCn(); ++i)
                ids.insert(g.ckGetEntAt(i)->ckGetID());
            EXPECT_EQ(int(ids.size()), g.ckGetEntCn()) << "identifiers repeat";
            for (size_t k = 0; k < l.size(); ++k) {
                SCOPED_TRACE("copy of " + std::to_string(l[k]));
                CZlEnt* src = g.ckGetEntAt(l[k]);
                CZlEnt* copy = g.ckGetEntAt(n0 + int(k));
                const bool member = std::count(c.members.begin(), c.members.end(), l[k]) > 0;
                const bool symbol = src->ckType() == 27;
                ASSERT_EQ(copy->ckType(), src->ckType());
                WORD flag = WORD(src->m_wFlag & kKept);
                if (!member && !symbol) flag &= WORD(~_CZlEntAttr::POPIN);
                EXPECT_EQ(copy->m_wFlag & ~_CZlEntAttr::SELECTED, flag);
                EXPECT_EQ(copy->m_bySymb, member || symbol ? src->m_bySymb : 0);
                EXPECT_EQ(copy->ckIsSelected(), member ? 0 : 1) << "only top-level copies are selected";
                EXPECT_EQ(copy->m_wGroup, 0);
                EXPECT_EQ(copy->m_wLayer, src->m_wLayer);
                EXPECT_NE(copy->ckGetID(), src->ckGetID());
                if (!symbol) {
                    EXPECT_TRUE(
                        samePoint(startOf(copy), {startOf(src).x + 2 * s, startOf(src).y - 3 * s}, s));
                    CKDReg2D a, b;
                    copy->coGetReg2D(&a, &g);
                    src->coGetReg2D(&b, &g);
                    EXPECT_TRUE(samePoint(a.vmin, {b.vmin.x + 2 * s, b.vmin.y - 3 * s}, s))
                        << "region of the copy";
                }
            }
            EXPECT_EQ(g.ckGetSelCn(), int(l.size() - c.members.size()));
        }
    }
}

// Plain copies (used where symbols are rebuilt by the caller) keep symbol bytes as they are.
TEST_F(CopyAction, PlainCopiesKeepMemberBytes) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    tvtest::fillSymbolDrawing(g, 1.0);
    const std::vector<int> l = {3, 9};
    ASSERT_EQ(g._ckCopyMov_(2, l.data(), 1, 1), 1);
    EXPECT_EQ(g.ckGetEntAt(10)->m_bySymb, 1);
    EXPECT_TRUE(g.ckGetEntAt(10)->m_wFlag & _CZlEntAttr::POPIN);
    EXPECT_EQ(g.ckGetEntAt(11)->m_bySymb, 0);
    const tagDVT2D base{0, 0};
    ASSERT_EQ(g._ckCopyRot_(1, l.data(), &base, 1.0, 0.0), 1);
    EXPECT_EQ(g.ckGetEntAt(12)->m_bySymb, 1);
    EXPECT_TRUE(samePoint(startOf(g.ckGetEntAt(12)), {0, 3}, 1.0));
}

TEST_F(CopyAction, HoldGroupsKeepsDrawingGroups) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    tvtest::fillSymbolDrawing(g, 1.0);
    const std::vector<int> l = {0, 1, 2};
    _CKMVar::sm_bHoldGrp = 1;
    ASSERT_EQ(g.ckCopyMov(3, l.data(), 1, 0), 1);
    for (int i = 10; i < 13; ++i)
        EXPECT_EQ(g.ckGetEntAt(i)->m_wGroup, 0x155);
}

// Layer rule: relative offsets and absolute layers are kept within 1..255; the show flag
// shows the resulting layers of the copies (not of members in the relative form).
TEST_F(CopyAction, LayerRule) {
    struct Case {
        int from, layer, relative, expected;
    };
    const Case cases[] = {{3, -5, 1, 1}, {10, 300, 1, 255}, {10, 7, 1, 17}, {200, -199, 1, 1},
                          {7, 0, 0, 1},  {7, 300, 0, 255},  {7, 12, 0, 12}};
    for (const Case& c : cases) {
        for (int show : {0, 1}) {
            SCOPED_TRACE(std::to_string(c.from) + (c.relative ? " + " : " to ") + std::to_string(c.layer));
            CZlBase db;
            CZlEntGrp& g = *db.thisEntGrpRoot();
            auto* l = new CZlLine(_CZlEntAttr(), {0, 0}, {1, 1});
            l->m_wLayer = WORD(c.from);
            g.ckInc(l, 1, 0, nullptr);
            for (int k = 1; k <= 255; ++k)
                db.ckGetCZlPicInfo()->ckGetLayer(k)->m_byStatus |= CZlLayer::ST_HIDDEN;
            const int idx = 0;
            ASSERT_EQ(g.ckCopyLayer(1, &idx, c.layer, c.relative, show), 1);
            EXPECT_EQ(g.ckGetEntAt(1)->m_wLayer, c.expected);
            EXPECT_EQ(g.ckGetEntAt(0)->m_wLayer, c.from);
            const bool hidden =
                db.ckGetCZlPicInfo()->ckGetLayer(c.expected)->m_byStatus & CZlLayer::ST_HIDDEN;
            EXPECT_EQ(hidden, !show);
        }
    }
    // Members follow the relative rule; only the symbol's resulting layer is shown.
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    tvtest::fillSymbolDrawing(g, 1.0); // layers 3 + index
    for (int k = 1; k <= 255; ++k)
        db.ckGetCZlPicInfo()->ckGetLayer(k)->m_byStatus |= CZlLayer::ST_HIDDEN;
    const std::vector<int> l = {1, 2};
    ASSERT_EQ(g.ckCopyLayer(2, l.data(), 100, 1, 1), 1);
    EXPECT_EQ(g.ckGetEntAt(10)->m_wLayer, 104);
    EXPECT_EQ(g.ckGetEntAt(11)->m_wLayer, 105);
    EXPECT_FALSE(db.ckGetCZlPicInfo()->ckGetLayer(104)->m_byStatus & CZlLayer::ST_HIDDEN);
    EXPECT_TRUE(db.ckGetCZlPicInfo()->ckGetLayer(105)->m_byStatus & CZlLayer::ST_HIDDEN);
}

// The arrays: how many sets, in which order and where, at every size, with zero pitch and
// with no sets at all.
TEST_F(CopyAction, ArraysPlaceTheirSets) {
    for (double s : {1e-3, 1.0, 1e4, 1e7}) {
        for (double pitch : {0.0, 1.0, -2.5}) {
            SCOPED_TRACE("size " + std::to_string(s) + " pitch " + std::to_string(pitch));
            const double dx = pitch * s, dy = 0.75 * pitch * s;
            struct Grid {
                int c, r;
            };
            for (const Grid gr : {Grid{3, 2}, Grid{1, 1}, Grid{1, 3}, Grid{4, 1}, Grid{0, 5}, Grid{2, 0}}) {
                CZlBase db;
                CZlEntGrp& g = *db.thisEntGrpRoot();
                g.ckInc(new CZlLine(_CZlEntAttr(), {s, 2 * s}, {3 * s, 2 * s}), 1, 0, nullptr);
                g.ckInc(new CZlCirc({-s, s}, 0.5 * s), 1, 0, nullptr);
                const std::vector<int> l = {0, 1};
                ASSERT_EQ(g.ckCopyArrayRect(2, l.data(), gr.c, gr.r, dx, dy), 1);
                const int sets = gr.c < 1 || gr.r < 1 ? 0 : gr.c * gr.r - 1;
                ASSERT_EQ(g.ckGetEntCn(), 2 + 2 * sets) << gr.c << " x " << gr.r;
                // Row 0 from column 1, then the rows above from column 0.
                int set = 0;
                for (int j = 0; j < gr.r && sets; ++j)
                    for (int k = j == 0 ? 1 : 0; k < gr.c; ++k, ++set)
                        EXPECT_TRUE(
                            samePoint(startOf(g.ckGetEntAt(2 + 2 * set)), {s + k * dx, 2 * s + j * dy}, s));
            }
            for (int number : {0, 1, 4}) {
                CZlBase db;
                CZlEntGrp& g = *db.thisEntGrpRoot();
                g.ckInc(new CZlLine(_CZlEntAttr(), {s, 2 * s}, {3 * s, 2 * s}), 1, 0, nullptr);
                const int idx = 0;
                ASSERT_EQ(g.ckCopyMovArray(1, &idx, number, dx, dy, 1), 1);
                ASSERT_EQ(g.ckGetEntCn(), 1 + number);
                for (int i = 1; i <= number; ++i) {
                    EXPECT_TRUE(samePoint(startOf(g.ckGetEntAt(i)), {s + i * dx, 2 * s + i * dy}, s));
                    EXPECT_TRUE(g.ckGetEntAt(i)->ckIsSelected());
                }
                // A ring: set i turned by i steps about the base; a zero step stacks the sets.
                const tagDVT2D base{-s, s};
                const double step = pitch * kPi / 3;
                ASSERT_EQ(g.ckCopyRotArray(1, &idx, number, &base, step), 1);
                ASSERT_EQ(g.ckGetEntCn(), 1 + 2 * number);
                for (int i = 1; i <= number; ++i) {
                    const double a = i * step;
                    const tagDVT2D p{s - base.x, 2 * s - base.y};
                    const tagDVT2D want{base.x + p.x * std::cos(a) - p.y * std::sin(a),
                                        base.y + p.x * std::sin(a) + p.y * std::cos(a)};
                    EXPECT_TRUE(samePoint(startOf(g.ckGetEntAt(number + i)), want, s));
                    if (pitch == 0.0) {
                        EXPECT_EQ(startOf(g.ckGetEntAt(number + i)).x, s) << "a zero step is exact";
                    }
                }
            }
        }
    }
}

// Scaled, rotated, mirrored and combined copies land where the transforms put them; the
// sources stay.
TEST_F(CopyAction, TransformedCopiesLandInPlace) {
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE("size " + std::to_string(s));
        CZlBase db;
        CZlEntGrp& g = *db.thisEntGrpRoot();
        const tagDVT2D p0{1.5 * s, 0.25 * s};
        g.ckInc(new CZlLine(_CZlEntAttr(), p0, {2 * s, s}), 1, 0, nullptr);
        const int idx = 0;
        const tagDVT2D b{-0.5 * s, 0.75 * s}, v{3 * s, -s};
        ASSERT_EQ(g.ckCopyScale(1, &idx, &b, 2.5), 1);
        EXPECT_TRUE(
            samePoint(startOf(g.ckGetEntAt(1)), {b.x + 2.5 * (p0.x - b.x), b.y + 2.5 * (p0.y - b.y)}, s));
        ASSERT_EQ(g.ckCopyRot(1, &idx, &b, 1.0, 0.0, &v), 1);
        EXPECT_TRUE(
            samePoint(startOf(g.ckGetEntAt(2)), {b.x - (p0.y - b.y) + v.x, b.y + (p0.x - b.x) + v.y}, s));
        const tagDVT2D a1{0, 0}, a2{s, s};
        ASSERT_EQ(g.ckCopyMirror(1, &idx, &a1, &a2), 1);
        EXPECT_TRUE(samePoint(startOf(g.ckGetEntAt(3)), {p0.y, p0.x}, s));
        // Equal axis points copy nothing.
        ASSERT_EQ(g.ckCopyMirror(1, &idx, &a2, &a2), 1);
        ASSERT_EQ(g.ckGetEntCn(), 4);
        // Mirrors about the horizontal and vertical lines through the base, scale, turn, move.
        for (int my : {0, 1})
            for (int mx : {0, 1}) {
                const double f = 2.0, ang = kPi / 2;
                const int before = g.ckGetEntCn();
                ASSERT_EQ(g.ckCopyTrans(1, &idx, &b, &v, f, ang, my, mx), 1);
                tagDVT2D q{p0.x - b.x, p0.y - b.y};
                if (my) q.y = -q.y;
                if (mx) q.x = -q.x;
                q = {f * q.x, f * q.y};
                q = {-q.y, q.x};
                EXPECT_TRUE(samePoint(startOf(g.ckGetEntAt(before)), {b.x + q.x + v.x, b.y + q.y + v.y}, s))
                    << "mirrors " << my << mx;
            }
        EXPECT_EQ(startOf(g.ckGetEntAt(0)).x, p0.x);
        EXPECT_EQ(startOf(g.ckGetEntAt(0)).y, p0.y);
    }
}

// A list naming an index outside the group copies nothing.
TEST_F(CopyAction, BadListsCopyNothing) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    tvtest::fillSymbolDrawing(g, 1.0);
    const tagDVT2D b{0, 0};
    for (const std::vector<int>& l :
         {std::vector<int>{0, 10}, std::vector<int>{-1}, std::vector<int>{3, 1 << 30}}) {
        const int n = int(l.size());
        EXPECT_EQ(g.ckCopyMov(n, l.data(), 1, 1), 0);
        EXPECT_EQ(g.ckCopyLayer(n, l.data(), 1, 1, 1), 0);
        EXPECT_EQ(g.ckCopyScale(n, l.data(), &b, 2), 0);
        EXPECT_EQ(g.ckCopyRot(n, l.data(), &b, 0, 1), 0);
        EXPECT_EQ(g.ckCopyMirror(n, l.data(), &b, &b), 0);
        EXPECT_EQ(g.ckCopyTrans(n, l.data(), &b, &b, 1, 0, 0, 0), 0);
        EXPECT_EQ(g.ckCopyMovArray(n, l.data(), 2, 1, 1, 0), 0);
        EXPECT_EQ(g.ckCopyArrayRect(n, l.data(), 2, 2, 1, 1), 0);
        EXPECT_EQ(g.ckCopyRotArray(n, l.data(), 2, &b, 1), 0);
        EXPECT_EQ(g._ckCopyMov_(n, l.data(), 1, 1), 0);
    }
    EXPECT_EQ(g.ckGetEntCn(), 10);
}

// Arrays that would add more entities than an edit may are refused before they start.
TEST_F(CopyAction, OversizedArraysAreRefused) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    g.ckInc(new CZlLine(_CZlEntAttr(), {0, 0}, {1, 1}), 1, 0, nullptr);
    const int idx = 0;
    const tagDVT2D b{0, 0};
    EXPECT_EQ(g.ckCopyMovArray(1, &idx, 2'000'000'000, 1, 1, 0), 0);
    EXPECT_EQ(g.ckCopyArrayRect(1, &idx, 100'000, 100'000, 1, 1), 0);
    EXPECT_EQ(g.ckCopyRotArray(1, &idx, 50'000'000, &b, 0.1), 0);
    EXPECT_EQ(g.ckGetEntCn(), 1);
}

// Copies do not keep parameter points that name the parameters of the entities copied.
TEST_F(CopyAction, CopiesDropParameterPoints) {
    CZlBase db;
    CZlEntGrp& g = *db.thisEntGrpRoot();
    auto* l = new CZlLine(_CZlEntAttr(), {0, 0}, {1, 1});
    l->m_pPppTbl = std::make_unique<CZlPppTbl>();
    l->m_pPppTbl->ckIns(0, _CZlPpp{0, 607, 5});
    l->m_byOpt |= CZlEnt::OPT_PPP;
    g.ckInc(l, 1, 0, nullptr);
    const int idx = 0;
    ASSERT_EQ(g.ckCopyMov(1, &idx, 1, 0), 1);
    ASSERT_EQ(g.ckCopyMovArray(1, &idx, 2, 1, 0, 0), 1);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(g.ckGetEntAt(i)->m_pPppTbl, nullptr);
        EXPECT_FALSE(g.ckGetEntAt(i)->m_byOpt & CZlEnt::OPT_PPP);
    }
    EXPECT_NE(l->m_pPppTbl, nullptr);
    EXPECT_EQ(db.ckGetEntIDMode(), 0) << "the bracket is closed";
}

} // namespace
