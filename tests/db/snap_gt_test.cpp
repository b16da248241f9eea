// Snaps onto tolerancing entities: a point on a tolerance leader segment or a frame's link
// line (with and without a base point), a frame's outline corner under the corner choice, the
// search tolerance whatever the region switch, and the pick state put back after every call.

#include "select_support.h"

#include "db/draw/kdc.h"
#include "db/geom/mvar.h"
#include "db/select/filter.h"
#include "db/select/pick_state.h"
#include "db/select/snap_scope.h"
#include "db/special/toler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

CZlTolLn* gtLeader(std::initializer_list<tagDVT2D> pts) {
    auto* l = new CZlTolLn();
    std::vector<tagDVT2D> v(pts);
    l->m_pts.ckSetData(int(v.size()), v.data());
    l->m_byTermKind = 0;
    return l;
}

// A frame at the end of the leader pts with offset line and link length 5; rows of the given
// value texts (one row each), row height 7, margin 2.
CZlToler* gtFrame(std::initializer_list<tagDVT2D> pts, std::initializer_list<const char*> values = {"0.1"}) {
    auto* f = new CZlToler();
    std::vector<tagDVT2D> v(pts);
    f->m_pts.ckSetData(int(v.size()), v.data());
    f->coSetOffLine(1, 0);
    f->m_dLink = 5;
    f->m_font.m_dHeight = f->m_font.m_dWidth = 3.5;
    f->m_font.m_vtDir = {1, 0};
    f->m_dRowH = 7;
    f->m_dMargin = 2;
    bool first = true;
    for (const char* val : values) {
        if (first) {
            f->m_bySymCode = 1;
            f->m_strVal = QString::fromLatin1(val);
            first = false;
            continue;
        }
        auto* r = new _CMbTolerD();
        r->m_bySymCode = 1;
        r->m_strVal = QString::fromLatin1(val);
        f->_coAdd(r);
    }
    return f;
}

class SnapGt : public seltest::SelDb {
protected:
    void SetUp() override {
        SelDb::SetUp();
        savedSw = _CKMVar::sm_bPmodeRegSw;
        savedSize = _CKMVar::sm_iPmodeRegSize;
        _CKMVar::sm_bPmodeRegSw = 1;
        _CKMVar::sm_iPmodeRegSize = 1;
    }
    void TearDown() override {
        _CKMVar::sm_bPmodeRegSw = savedSw;
        _CKMVar::sm_iPmodeRegSize = savedSize;
        SelDb::TearDown();
    }
    // The pick state every snap must leave as it found it.
    struct State {
        double tolr;
        int snapping, mode, selOn, propOn, regSw;
        bool operator==(const State&) const = default;
    };
    State state() {
        _CTvFilter* f = grp()->theFilter();
        return {_kGetSelectTolr(), _COSnapTolrStack::sm_bSnapping, f ? f->ckGetFilterMode() : -1,
                f ? f->m_bFilterSelOn : -1, f ? f->m_bFilterPropOn : -1, _CKMVar::sm_bPmodeRegSw};
    }
    int lnSnap(tagDVT2D p, const tagDVT2D* b, tagDVT2D* out, int* idx) {
        const State before = state();
        const int r = grp()->coSnapTolLnEndP(&p, b, out, idx);
        EXPECT_TRUE(state() == before) << "pick state restored";
        return r;
    }
    int cornerSnap(int choice, tagDVT2D p, tagDVT2D* out, int* idx) {
        const State before = state();
        const int r = grp()->coSnapGtFrameP(choice, &p, out, idx);
        EXPECT_TRUE(state() == before) << "pick state restored";
        return r;
    }
    int savedSw = 1, savedSize = 1;
};

void expectPt(const tagDVT2D& a, const tagDVT2D& b, double tol = 1e-9) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}

} // namespace

// Leaders alone are never searched: the group's frame counter is 0. With a frame anywhere the
// leader's segment is found.
TEST_F(SnapGt, NoFrameNoLeaderSnap) {
    add(gtLeader({{0, 0}, {10, 0}}));
    tagDVT2D out{};
    int idx = -7;
    EXPECT_EQ(lnSnap({5, 0.2}, nullptr, &out, &idx), 0);
    expectPt(out, {5, 0.2});
    EXPECT_EQ(idx, -7);
    add(gtFrame({{100, 100}, {110, 100}}));
    EXPECT_EQ(lnSnap({5, 0.2}, nullptr, &out, &idx), 1);
    expectPt(out, {5, 0});
    EXPECT_EQ(idx, 0);
}

// Without a base point: the foot on the segment's line, also beyond the segment's end (1); on a
// link line the foot as well, with result 2.
TEST_F(SnapGt, FeetWithoutBasePoint) {
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE(s);
        grp()->ckDec(grp()->ckGetEntCn(), nullptr);
        _kPreSelect(&base, 0.5 * s, nullptr);
        add(gtLeader({{0, 0}, {10 * s, 0}}));
        add(gtFrame({{0, -40 * s}, {0, -30 * s}, {10 * s, -30 * s}}));
        tagDVT2D out{};
        int idx = -1;
        EXPECT_EQ(lnSnap({10.3 * s, 0.2 * s}, nullptr, &out, &idx), 1) << "slightly beyond the end";
        expectPt(out, {10.3 * s, 0}, 1e-9 * s);
        EXPECT_EQ(idx, 0);
        // The frame's link line runs from (10, -30) to (15, -30) at plot scale 1.
        tagDVT2D link[2];
        ASSERT_EQ(dynamic_cast<CZlToler&>(*at(1)).coGetFrameLinkLn(&base, link), 1);
        const tagDVT2D onLink{link[0].x + 0.2 * (link[1].x - link[0].x), link[0].y + 0.1 * s};
        const int r = lnSnap(onLink, nullptr, &out, &idx);
        if (std::fabs(link[1].x - link[0].x) > 1.0 * s) {
            EXPECT_EQ(r, 2);
            expectPt(out, {onLink.x, link[0].y}, 1e-9 * s);
            EXPECT_EQ(idx, 1);
        }
    }
}

// With a base point: on a link line the perpendicular foot from the base when it falls inside
// (2, wherever the cursor is on the line), else the crossing of base-cursor with the line (1),
// nothing when that crossing is outside; on a leader segment only the crossing, parallel lines
// giving 0.
TEST_F(SnapGt, WithBasePoint) {
    add(gtLeader({{0, 0}, {10, 0}}));
    add(gtFrame({{20, -20}, {20, 0}, {30, 0}}));
    tagDVT2D link[2];
    ASSERT_EQ(dynamic_cast<CZlToler&>(*at(1)).coGetFrameLinkLn(&base, link), 1);
    expectPt(link[0], {30, 0});
    expectPt(link[1], {35, 0});
    struct Case {
        const char* name;
        tagDVT2D p, b;
        int result;
        tagDVT2D want;
        int idx;
    } cases[] = {
        {"foot inside the link, cursor near its start", {30.8, 0.2}, {32, -30}, 2, {32, 0}, 1},
        {"foot inside the link, cursor near its end", {34.5, -0.3}, {32, -30}, 2, {32, 0}, 1},
        {"foot outside: the crossing", {31, 0.2}, {40, -10}, 1, {40 - 9 * 10 / 10.2, 0}, 1},
        {"foot outside, crossing outside", {30.4, 0.2}, {20, -1}, 0, {30.4, 0.2}, -1},
        {"leader: the crossing", {5, 0.3}, {8, 3}, 1, {8 - 9 / 2.7, 0}, 0},
        {"leader: parallel", {5, 0.3}, {1, 0.3}, 0, {5, 0.3}, -1},
        {"leader: crossing beyond the end", {10.2, 0.1}, {10.2, 5}, 0, {10.2, 0.1}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tagDVT2D out{};
        int idx = -1;
        EXPECT_EQ(lnSnap(c.p, &c.b, &out, &idx), c.result);
        expectPt(out, c.want, 1e-9);
        EXPECT_EQ(idx, c.idx);
    }
}

// The search tolerance is the pick tolerance times the region size factor, with the region
// switch off too (a surface whose view would otherwise widen it to the whole client region).
TEST_F(SnapGt, ToleranceFollowsTheRegionSize) {
    add(gtLeader({{0, 0}, {10, 0}}));
    add(gtFrame({{100, 100}, {110, 100}}));
    CKDC dc;
    dc.m_regClient = CKDReg2D(-1000, -1000, 1000, 1000);
    struct Case {
        int sw, size;
        double y;
        int found;
    } cases[] = {{1, 1, 0.9, 1}, {1, 1, 1.2, 0}, {1, 0, 1.8, 1}, {1, 0, 2.2, 0}, {1, 2, 0.45, 1},
                 {1, 2, 0.6, 0},  {0, 1, 0.9, 1}, {0, 1, 3.0, 0}, {0, 0, 1.8, 1}, {0, 2, 0.6, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("switch " + std::to_string(c.sw) + " size " + std::to_string(c.size) + " y " +
                     std::to_string(c.y));
        _kPreSelect(&base, 1.0, &dc);
        _CKMVar::sm_bPmodeRegSw = c.sw;
        _CKMVar::sm_iPmodeRegSize = c.size;
        tagDVT2D out{};
        int idx = -1;
        EXPECT_EQ(lnSnap({5, c.y}, nullptr, &out, &idx), c.found);
        EXPECT_EQ(_CKMVar::sm_bPmodeRegSw, c.sw);
        EXPECT_EQ(_kGetSelectTolr(), 1.0);
    }
}

// Corner snap: the nearest of the four outline corners is chosen first, then the corner choice
// applies (6 the top two, 4 the bottom two); step points are never snapped to; the first of
// equally near frames stays.
TEST_F(SnapGt, FrameCorners) {
    _kPreSelect(&base, 5.0, nullptr);
    auto* f = gtFrame({{0, -20}, {0, 0}, {10, 0}});
    add(f);
    CKVt2Ds poly;
    ASSERT_GE(f->coGetFramePolygon(&base, poly), 4);
    const tagDVT2D bl = poly.GetAt(2), tl = poly.GetAt(1);
    ASSERT_LT(std::hypot(bl.x - tl.x, bl.y - tl.y), 8.0) << "both corners within reach";
    const tagDVT2D nearBl{bl.x, bl.y + 3};
    tagDVT2D out{};
    int idx = -1;
    EXPECT_EQ(cornerSnap(6, nearBl, &out, &idx), -1) << "the top-left corner is within the tolerance";
    expectPt(out, nearBl);
    EXPECT_EQ(idx, -1);
    EXPECT_EQ(cornerSnap(4, nearBl, &out, &idx), 2);
    expectPt(out, bl);
    EXPECT_EQ(idx, 0);
    for (int choice : {0, 1, 5, -3}) {
        EXPECT_EQ(cornerSnap(choice, nearBl, &out, &idx), 2) << choice;
    }
    const tagDVT2D tr = poly.GetAt(0);
    EXPECT_EQ(cornerSnap(6, {tr.x - 1, tr.y + 1}, &out, &idx), 0);
    expectPt(out, tr);
    EXPECT_EQ(cornerSnap(0, {tr.x + 20, tr.y}, &out, &idx), -1) << "out of reach";
    // A second frame at the same place: the first stays.
    add(gtFrame({{0, -20}, {0, 0}, {10, 0}}));
    EXPECT_EQ(cornerSnap(4, nearBl, &out, &idx), 2);
    EXPECT_EQ(idx, 0);
}

// Rows of different widths make step points on the right side; a cursor on a step point far
// from the four corners snaps to nothing.
TEST_F(SnapGt, StepPointsAreNeverTheResult) {
    _kPreSelect(&base, 1.0, nullptr);
    auto* f = gtFrame({{0, -20}, {0, 0}, {10, 0}}, {"0.1", "0.123456789", "0.1"});
    add(f);
    CKVt2Ds poly;
    const int n = f->coGetFramePolygon(&base, poly);
    ASSERT_GT(n, 5) << "stepped outline";
    for (int i = 4; i < n - 1; ++i) {
        const tagDVT2D step = poly.GetAt(i);
        bool nearCorner = false;
        for (int k = 0; k < 4; ++k)
            nearCorner = nearCorner || std::hypot(step.x - poly.GetAt(k).x, step.y - poly.GetAt(k).y) <= 1.0;
        if (nearCorner) continue;
        tagDVT2D out{};
        int idx = -1;
        EXPECT_EQ(cornerSnap(0, step, &out, &idx), -1) << i;
        expectPt(out, step);
    }
}
