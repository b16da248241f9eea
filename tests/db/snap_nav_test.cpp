// Navigation state, snap results, knot and group lists and the near-entity list.

#include "select_render_support.h"
#include "select_support.h"
#include "tests/support/test_env.h"

#include "db/geom/sub_grp.h"
#include "db/select/nav_state.h"
#include "tests/db/text_diml_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace {

using seltest::SelDb;

// The return value of coInc is the position the entry took, or -1 when it was refused. Trace at
// capacity 3: 10 at 2.0 goes to 0, 11 at 1.0 goes before it, 12 at 2.0 goes behind its equal. The
// list is then 11, 10, 12.
TEST(SnapNearList, KeepsOrderAndCapacity) {
    _CKIdAr a;
    a.m_nCap = 3;
    EXPECT_EQ(a.coInc(10, 2.0), 0);
    EXPECT_EQ(a.coInc(11, 1.0), 0);
    EXPECT_EQ(a.coInc(12, 2.0), 2); // after the equal distance
    EXPECT_EQ(a.coInc(13, 2.0), -1); // full, not below the largest
    // Being full, the list first loses 12, its last entry. 14 at 1.0 then goes behind 11, which
    // has the same distance, and before 10, which gives position 1 and the order 11, 14, 10.
    EXPECT_EQ(a.coInc(14, 1.0), 1);  // drops the largest, lands after the equal one
    ASSERT_EQ(a.GetSize(), 3);
    const int want[] = {11, 14, 10};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a[i].m_iEnt, want[i]);
    _CKIdAr d;
    EXPECT_EQ(d.m_nCap, 100);
    // A hundred equal distances fill the default capacity exactly. One more tie is then refused,
    // while a nearer entry still gets in at the front and pushes out the last, so the size stays
    // at 100.
    for (int i = 0; i < 100; ++i) d.coInc(i, 5.0);
    EXPECT_EQ(d.coInc(100, 5.0), -1);
    EXPECT_EQ(d.coInc(101, 4.0), 0);
    EXPECT_EQ(d.GetSize(), 100);
}

// The list against a plain model (each entry goes before the first farther one) over random
// distances with many ties, at several scales and capacities, with and without a distance that
// is not a number among them.
TEST(SnapNearList, InsertsWhereALinearScanWould) {
    // Reference version, kept deliberately simple: it scans from the front and reports the same
    // positions and refusals that coInc is expected to report.
    struct Model {
        std::vector<std::pair<int, double>> v;
        // A capacity below 1 means no bound here; the run with 0 has to end with all 400 entries
        // in both lists.
        int cap;
        int inc(int ent, double d) {
            if (cap >= 1 && int(v.size()) >= cap) {
                // The negated comparison matters for a distance that is not a number: every
                // comparison with it is false, so a full list refuses it. Rewriting the test as d
                // >= back would let it in and drop a valid entry.
                if (!(d < v.back().second)) return -1;
                v.pop_back();
            }
            size_t pos = v.size();
            // A stored value that is not a number does not compare greater, so the scan passes
            // over it. Entries behind it can still be the insertion point, which a search that
            // assumes strictly sorted distances could miss.
            for (size_t i = 0; i < v.size(); ++i)
                if (v[i].second > d) {
                    pos = i;
                    break;
                }
            v.insert(v.begin() + std::ptrdiff_t(pos), {ent, d});
            return int(pos);
        }
    };
    std::mt19937 rng(4099);
    for (const double scale : {1e-3, 1.0, 1e7}) {
        for (const int cap : {0, 1, 3, 100}) {
            for (const bool nan : {false, true}) {
                _CKIdAr a;
                a.m_nCap = cap;
                Model m{{}, cap};
                for (int k = 0; k < 400; ++k) {
                    // Only 40 different distances occur in 400 steps, so ties are frequent. They
                    // are multiples of an eighth of the scale.
                    double d = scale * double(rng() % 40) / 8.0;
                    // This hits steps 50, 147, 244 and 341. With capacities 1 and 3 the list is
                    // already full by step 50 and refuses the value; with 0 and 100 there is still
                    // room at step 50, so it is really stored.
                    if (nan && k % 97 == 50) d = std::nan("");
                    SCOPED_TRACE(testing::Message() << "scale " << scale << " cap " << cap << " step " << k);
                    // Each step feeds both lists once and compares the positions returned, so a
                    // difference shows at the step that causes it and not only in the final order.
                    ASSERT_EQ(a.coInc(k, d), m.inc(k, d));
                }
                ASSERT_EQ(a.GetSize(), int(m.v.size()));
                for (int i = 0; i < a.GetSize(); ++i) EXPECT_EQ(a[i].m_iEnt, m.v[size_t(i)].first);
            }
        }
    }
}

// A list is valid here only with a first argument of 1 and a second of 3; either 0 in the first or
// 1 in the second makes it invalid. The entries of an added near list come back in distance order,
// and the index -1 is kept like any other.
TEST(SnapGroupLists, ValidityAndCopies) {
    EXPECT_EQ(CoGrpIdxAr(1, 1).IsValid(), 0);
    EXPECT_EQ(CoGrpIdxAr(0, 3).IsValid(), 0);
    CoGrpIdxAr l(1, 3);
    EXPECT_EQ(l.IsValid(), 1);
    EXPECT_EQ(l.GetSize(), 0);
    _CKIdAr n;
    n.coInc(7, 3.0);
    n.coInc(-1, 1.0);
    l.coInc(nullptr, n);
    ASSERT_EQ(l.GetSize(), 1);
    ASSERT_EQ(l[0].GetSize(), 2);
    EXPECT_EQ(int(l[0][0]), -1);
    EXPECT_EQ(int(l[0][1]), 7);
}

class SnapNavi : public SelDb {
protected:
    // The navigation state gets only a pointer to this list and records into it, so the tests read
    // the result here directly. As a fixture member it outlives the local navigation objects.
    std::vector<int32_t> touch;
};

TEST_F(SnapNavi, TouchListBoundAndUniqueness) {
    _CZtNavi n;
    n.ckSetTouchEntAr(&touch);
    n.ckAddTouchEnt(1); // bound 0: nothing recorded
    EXPECT_EQ(n.ckGetTouchCn(), 0);
    n.ckSetTouchMax(5);
    // Adding 3 again changes neither the contents nor the order. When 6 then exceeds the bound of
    // 5, the oldest entry, 1, is dropped from the front.
    for (int i = 1; i <= 5; ++i) n.ckAddTouchEnt(i);
    n.ckAddTouchEnt(3);
    EXPECT_EQ(touch, (std::vector<int32_t>{1, 2, 3, 4, 5}));
    n.ckAddTouchEnt(6);
    EXPECT_EQ(touch, (std::vector<int32_t>{2, 3, 4, 5, 6}));
    // Lowering the bound trims at once and keeps the newest entries. A bound of 0 stops further
    // recording but leaves what is already there.
    n.ckSetTouchMax(2);
    EXPECT_EQ(touch, (std::vector<int32_t>{5, 6}));
    n.ckSetTouchMax(0);
    n.ckAddTouchEnt(9);
    EXPECT_EQ(touch, (std::vector<int32_t>{5, 6}));
}

TEST_F(SnapNavi, SlotsFollowTheIndexConvention) {
    add(seltest::line({0, 0}, {1, 0}));
    CZlEnt* tmp = seltest::line({5, 5}, {6, 6});
    grp()->ckSetEntTmp(tmp);
    _CZdSnap r;
    // The three group pointers are set alike, so each of the five slots resolves in the same group
    // whichever pointer it goes by.
    r.m_pcGrp = r.m_pcGrpSnap[0] = r.m_pcGrpSnap[1] = grp();
    const struct {
        int index;
        // An index from 0 up names an entity of the group, and -1 names the group's temporary
        // entity. The group holds one entity, so 1 is past the end; it gives null, as does -2.
        CZlEnt* want;
    } cases[] = {{0, at(0)}, {-1, tmp}, {1, nullptr}, {-2, nullptr}};
    for (const auto& c : cases) {
        for (int slot = 0; slot < 5; ++slot) {
            r.m_iSnapEnt[slot] = c.index;
            EXPECT_EQ(r.thisSnapEnt(slot), c.want) << c.index << " slot " << slot;
        }
    }
    EXPECT_EQ(r.thisSnapEnt(5), nullptr);
    r.m_iSnapEnt[0] = 0;
    // The first picked entity needs both a pick count and a group for slot 0: a valid index alone
    // still gives null.
    EXPECT_EQ(r.coGetSSEnt0(), nullptr); // nothing picked yet
    r.m_nPickCn = 1;
    EXPECT_EQ(r.coGetSSEnt0(), at(0));
    r.m_pcGrpSnap[0] = nullptr;
    EXPECT_EQ(r.coGetSSEnt0(), nullptr);
    // The group is made to let go of the temporary entity before the test deletes it; otherwise it
    // would keep a dangling pointer.
    grp()->ckSetEntTmp(nullptr);
    delete tmp;
}

TEST_F(SnapNavi, SnapEntitiesByKindAndGuides) {
    _CZtNavi n;
    n.m_pcGrp = grp();
    n.m_pcGrpSnap[0] = n.m_pcGrpSnap[1] = grp();
    n.m_iPmode = 1;
    // Each slot holds its own number plus 10, so a result shows which slot it came from. The
    // indices are handed back as they are; no entity with such an index is added here.
    for (int s = 0; s < 5; ++s) n.m_iSnapEnt[s] = 10 + s;
    struct Case {
        int kind;
        UINT guide, naviEnt;
        std::vector<int> want;
    };
    // Kinds 5, 6 and 12 report slots 0 and 1, while 2, 4 and 13 report slot 0. Guide bits 0x10,
    // 0x20 and 0x80 bring in slots 3, 4 and 1, and navigation bits 4 and 8 bring in slot 2. At
    // most two are reported: with the three guide bits together, slots 3 and 4 win and slot 1 is
    // left out.
    const Case cases[] = {
        {6, 0, 0, {10, 11}},  {12, 0, 0, {10, 11}}, {5, 0, 0, {10, 11}}, {2, 0, 0, {10}},
        {4, 0, 0, {10}},      {13, 0, 0, {10}},     {3, 0, 0, {}},       {9, 0, 0, {}},
        {3, 0, 4, {12}},      {2, 0, 0x100, {}},    {4, 0x10, 0, {10, 13}},
        {2, 0x10 | 0x20 | 0x80, 0, {13, 14}},       {2, 0x80, 0, {11}},  {2, 0x80, 8, {12, 11}},
    };
    for (const Case& c : cases) {
        n.m_iSnapKind = c.kind;
        n.m_uGuide = c.guide;
        n.m_uNaviEnt = c.naviEnt;
        int idx[2] = {-9, -9};
        CZlEntGrp* g[2] = {nullptr, nullptr};
        const int cnt = n.czGetSnapEnts(idx, g);
        ASSERT_EQ(cnt, int(c.want.size())) << "kind " << c.kind << " guide " << c.guide;
        for (int i = 0; i < cnt; ++i) EXPECT_EQ(idx[i], c.want[size_t(i)]) << "kind " << c.kind;
    }
    n.m_iSnapKind = 6;
    n.m_uGuide = 0;
    n.m_uNaviEnt = 0;
    // The same entity in both slots counts once, so a crossing kind yields one entry instead of
    // two. Mode 0 yields none, whatever the slots hold.
    n.m_iSnapEnt[1] = n.m_iSnapEnt[0];
    int idx[2];
    CZlEntGrp* g[2];
    EXPECT_EQ(n.czGetSnapEnts(idx, g), 1);
    n.m_iPmode = 0;
    EXPECT_EQ(n.czGetSnapEnts(idx, g), 0);
}

TEST_F(SnapNavi, EmptyNaviKeepsHeldFirstPick) {
    _CZtNavi n;
    int refs[2] = {1, 2};
    // Refills the whole state before each call, since emptying has cleared parts of it.
    auto fill = [&] {
        n.m_nPickCn = 1;
        n.m_iSnapKind = 13;
        n.m_uGuide = 0x30;
        n.m_uNaviEnt = 0x100;
        n.czSetNaviEntsRef(2, refs);
        n.m_ktAr.coInc(grp(), 0, 1);
    };
    fill();
    // With argument 1 and a first pick held, the pick count and its kind survive, while guides,
    // navigation bits, references and knots are cleared. Argument 0 clears the pick as well, and
    // without a held pick argument 1 also resets the kind.
    n.czEmptyNavi(1);
    EXPECT_EQ(n.m_nPickCn, 1);
    EXPECT_EQ(n.m_iSnapKind, 13);
    EXPECT_EQ(n.m_uGuide, 0u);
    EXPECT_EQ(n.m_uNaviEnt, 0u);
    EXPECT_EQ(n.m_piRefEnt, nullptr);
    EXPECT_EQ(n.m_ktAr.GetSize(), 0);
    fill();
    n.czEmptyNavi(0);
    EXPECT_EQ(n.m_nPickCn, 0);
    EXPECT_EQ(n.m_iSnapKind, 0);
    fill();
    n.m_nPickCn = 0;
    n.czEmptyNavi(1);
    EXPECT_EQ(n.m_iSnapKind, 0);
}

TEST_F(SnapNavi, NavigationEntityAndClassicMode) {
    _CZtNavi n;
    n.m_iSnapEnt[0] = 4;
    n.m_pcGrpSnap[0] = grp();
    int idx = -1;
    CZlEntGrp* g = nullptr;
    EXPECT_EQ(n.czGetNaviEnts(&idx, &g), 0);
    n.m_uNaviEnt = 0x200;
    // Both bits take the entity from slot 0, but the group differs: 0x200 leaves it null even
    // though the group of slot 0 is set, and 0x800 delivers that group.
    EXPECT_EQ(n.czGetNaviEnts(&idx, &g), 1);
    EXPECT_EQ(idx, 4);
    EXPECT_EQ(g, nullptr);
    n.m_uNaviEnt = 0x800;
    EXPECT_EQ(n.czGetNaviEnts(&idx, &g), 1);
    EXPECT_EQ(g, grp());
    int refs[1] = {3};
    // A reference list takes the place of the single navigation entity, so czGetNaviEnts now
    // reports nothing. The pointer comes back unchanged: the array is not copied and has to
    // outlive its use.
    n.czSetNaviEntsRef(1, refs);
    EXPECT_EQ(n.czGetNaviEnts(&idx, &g), 0);
    int cnt = 0;
    EXPECT_EQ(n.czGetNaviEntsRef(&cnt), refs);
    EXPECT_EQ(cnt, 1);

    // The switch is static and this fixture has no teardown of its own to restore it, so the old
    // value is put back by hand. Classic mode needs the switch together with mode 1; mode 2 with
    // the switch on does not count.
    const int old = _CKMVar::sm_bAutoOld;
    _CKMVar::sm_bAutoOld = 1;
    n.m_iPmode = 1;
    EXPECT_EQ(n.czIsAutoClassic(), 1);
    n.m_iPmode = 2;
    EXPECT_EQ(n.czIsAutoClassic(), 0);
    _CKMVar::sm_bAutoOld = old;
}

TEST_F(SnapNavi, KnotListRegion) {
    add(seltest::line({0, 0}, {2, 1}));
    add(seltest::circle({10, 10}, 1));
    CoGrpEntKtAr k;
    CKDReg2D r;
    EXPECT_EQ(k._coGetReg2D(&r), 0);
    k.coInc(grp(), 0, 1);
    CKIntAr ents, knots;
    ents.kInc(1);
    knots.kInc(0);
    // The array form adds entity 1 beside the single entry for entity 0. The region covers whole
    // entities and not just the listed knots: the circle reaches 10 + 1 = 11 in both directions.
    k.coInc(grp(), ents, knots);
    ASSERT_EQ(k._coGetReg2D(&r), 1);
    EXPECT_NEAR(r.vmin.x, 0.0, 1e-9);
    EXPECT_NEAR(r.vmax.x, 11.0, 1e-9);
    EXPECT_NEAR(r.vmax.y, 11.0, 1e-9);
}

TEST_F(SnapNavi, HighlightRegion) {
    add(seltest::line({0, 0}, {2, 1}));
    add(seltest::circle({10, 10}, 1));
    _CZtNavi n;
    n.m_pcGrp = n.m_pcGrpSnap[0] = n.m_pcGrpSnap[1] = grp();
    n.m_iPmode = 1;
    n.m_iSnapKind = 6;
    n.m_iSnapEnt[0] = 0;
    n.m_iSnapEnt[1] = 1;
    CKDReg2D r;
    ASSERT_EQ(n.czGetNaviReg2D(grp(), &r), 1);
    EXPECT_NEAR(r.vmin.x, 0, 1e-9);
    EXPECT_NEAR(r.vmax.y, 11, 1e-9);
    // Guides: the same-X and same-Y points with the navigated point.
    n.m_iSnapKind = 0;
    n.m_uGuide = 0x30;
    // The navigated point shares x = -5 with one guide point and y = 3 with the other, so the box
    // runs from -5 to 4 in x and from 3 to 20 in y.
    n.m_vtNavi = {-5, 3};
    n.m_vtSameX = {-5, 20};
    n.m_vtSameY = {4, 3};
    ASSERT_EQ(n.czGetNaviReg2D(grp(), &r), 1);
    EXPECT_NEAR(r.vmin.x, -5, 1e-9);
    EXPECT_NEAR(r.vmax.y, 20, 1e-9);
    // The knot list takes precedence; the navigation entity next.
    n.m_ktAr.coInc(grp(), 1, 0);
    ASSERT_EQ(n.czGetNaviReg2D(grp(), &r), 1);
    EXPECT_NEAR(r.vmin.x, 9, 1e-9);
    // The knot list has to be emptied first, as it would otherwise still decide the region. The
    // guides stay on: a right edge of 2, the line's end, shows that they no longer count, since
    // their box would reach 4.
    n.coClearEntKnts();
    n.m_uNaviEnt = 0x100;
    n.m_iSnapEnt[0] = 0;
    ASSERT_EQ(n.czGetNaviReg2D(grp(), &r), 1);
    EXPECT_NEAR(r.vmax.x, 2, 1e-9);
    // An index that resolves to no entity makes the call fail; it does not fall back to the guides
    // that are still set.
    n.m_iSnapEnt[0] = 7; // names nothing
    EXPECT_EQ(n.czGetNaviReg2D(grp(), &r), 0);
    const int old = _CKMVar::sm_bAutoOld;
    _CKMVar::sm_bAutoOld = 1;
    n.m_iSnapEnt[0] = 0;
    EXPECT_EQ(n.czGetNaviReg2D(grp(), &r), 0);
    _CKMVar::sm_bAutoOld = old;
}

// The auxiliary figures of a snap: the pieces of a crossing's elements towards the navigated
// point, the extended line's piece and the guide polyline; the highlight region covers them.
TEST_F(SnapNavi, AuxiliaryFiguresAtScales) {
    for (const double s : {1e-3, 1.0, 1e3, 1e7}) {
        SCOPED_TRACE(s);
        // Entities of earlier scales stay in the group, so the index of the first new line is the
        // count before adding.
        const int a = grp()->ckGetEntCn();
        add(seltest::line({0, 0}, {s, 0}));
        // The extensions of the two lines meet at (3s, 0). The expected pieces run there from the
        // nearer ends (s, 0) and (3s, -s), giving a box of 1 to 3 in x and -1 to 0 in y, in units
        // of s.
        add(seltest::line({3 * s, -s}, {3 * s, -2 * s}));
        _CZtNavi n;
        n.m_pcGrp = grp();
        n.m_iPmode = 1;
        n.m_iSnapEnt[0] = a;
        n.m_iSnapEnt[1] = a + 1;
        const struct {
            const char* what;
            int kind;
            UINT guide;
            int bothGroups;
            tagDVT2D p;
            int pieces;
            double xmin, xmax, ymin, ymax; // of the figure, in units of s
        } cases[] = {
            {"crossing of the extensions", 12, 0, 1, {3, 0}, 2, 1, 3, -1, 0},
            {"crossing of two picked elements", 5, 0, 1, {3, 0}, 2, 1, 3, -1, 0},
            {"one snap group", 12, 0, 0, {3, 0}, 0, 0, 0, 0, 0},
            {"other kind", 6, 0, 1, {3, 0}, 0, 0, 0, 0, 0},
            {"point on the first line", 12, 0, 1, {0.5, 0}, 1, 0.5, 3, -1, 0},
            {"same X and same Y", 0, 0x30, 1, {3, 0}, 1, -1, 3, 0, 2},
            {"same Y only", 0, 0x20, 1, {3, 0}, 1, 3, 4, 0, 0},
        };
        // With the point at (0.5, 0) the first line needs no piece because the point lies on it.
        // The second still gets one, straight from (3, -1) to the point, hence the box from 0.5 to
        // 3.
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            n.m_iSnapKind = c.kind;
            n.m_uGuide = c.guide;
            n.m_pcGrpSnap[0] = grp();
            n.m_pcGrpSnap[1] = c.bothGroups ? grp() : nullptr;
            n.m_vtSameX = {3 * s, 2 * s};
            // With both guides the polyline goes from (3, 2) over the point (3, 0) to (-1, 0).
            // With the same-Y guide alone it is just (3, 0) to (4, 0); the same-X point is set too
            // but must not widen the box.
            n.m_vtSameY = {(c.guide & 0x10) ? -s : 4 * s, 0};
            CZlSubGrp fig;
            const tagDVT2D p{c.p.x * s, c.p.y * s};
            ASSERT_EQ(n.czGetSnapAuxFig(p, fig), c.pieces);
            if (!c.pieces) continue;
            CKDReg2D r;
            fig.ckCalReg2D(&r);
            // The tolerance follows the scale: a fixed 1e-9 would be loose at 1e-3 and too strict
            // for rounding at 1e7.
            const double tol = 1e-9 * s;
            EXPECT_NEAR(r.vmin.x, c.xmin * s, tol);
            EXPECT_NEAR(r.vmax.x, c.xmax * s, tol);
            EXPECT_NEAR(r.vmin.y, c.ymin * s, tol);
            EXPECT_NEAR(r.vmax.y, c.ymax * s, tol);
        }
        // The extension guide: the extended line's piece, and the region reaches the point.
        n.m_iSnapKind = 0;
        n.m_uGuide = 0x80;
        n.m_pcGrpSnap[1] = grp();
        // The extension guide reads its line from slot 1. The piece runs from (s, 0) to (5s, 0),
        // and the region joins it with the line itself, so it starts at 0.
        n.m_iSnapEnt[1] = a;
        n.m_vtNavi = {5 * s, 0};
        CZlSubGrp fig;
        ASSERT_EQ(n.czGetSnapAuxFig(n.m_vtNavi, fig), 1);
        CKDReg2D r;
        ASSERT_EQ(n.czGetNaviReg2D(grp(), &r), 1);
        EXPECT_NEAR(r.vmin.x, 0, 1e-9 * s);
        EXPECT_NEAR(r.vmax.x, 5 * s, 1e-9 * s);
    }
}

// The navigation highlight drawn onto an image at 4 pixels a unit, (0, 0) in the
// middle; the picture is kept under the given name.
QImage drawNaviImage(CZlBase& base, _CZtNavi& n, CZlEntGrp* g, const char* name) {
    CKDC::sm_ckUI.kInit(0);
    CKDC kdc;
    // Unit (x, y) lands on pixel (400 + 4x, 300 - 4y); the negative factor turns y upwards. The
    // pixel checks of the tests below depend on these numbers.
    kdc.kInit(400, 300, 4, -4);
    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(seltest::backgroundColour());
    CImageDC dc(&image);
    kdc.kOnViewDraw(nullptr, &dc, CRect(0, 0, 800, 600), CRect(0, 0, 800, 600));
    kdc.coSetDbBase(&base);
    kdc.coSetEntGrp(g);
    kdc.kBeginDraw();
    // Only the highlight is drawn, not the group's entities, so any ink in the image comes from
    // the navigation state. That is what makes the checks for empty areas meaningful.
    n.czDrawNavi(kdc, g);
    kdc.kEndDraw();
    image.save(tvtest::artifactPath(QString::fromLatin1(name)));
    return image;
}

// Inked pixels of the image inside a drawing-unit rectangle.
int inkedIn(const QImage& image, double x0, double y0, double x1, double y1) {
    // The mask drops the alpha byte, so only the colour is compared.
    const QRgb bg = seltest::backgroundColour().rgb() & 0xFFFFFF;
    int cn = 0;
    // Limits are clamped to the image. Because y is flipped, the upper bound y1 gives the first
    // row: y from -42 to -25 becomes rows 400 to 468.
    for (int x = std::max(0, int(400 + 4 * x0)); x <= std::min(799, int(400 + 4 * x1)); ++x)
        for (int y = std::max(0, int(300 - 4 * y1)); y <= std::min(599, int(300 - 4 * y0)); ++y)
            cn += (image.pixel(x, y) & 0xFFFFFF) != bg;
    return cn;
}

// The highlight draws the extension of the snapped line up to the navigated point with the
// navigation pen, and nothing beyond it.
TEST_F(SnapNavi, HighlightDrawsTheExtensionPiece) {
    CKDC::sm_ckUI.kInit(0);
    const int a = grp()->ckGetEntCn();
    add(seltest::line({0, 0}, {20, 0}));
    _CZtNavi n;
    n.m_pcGrp = grp();
    n.m_iPmode = 1;
    n.m_uGuide = 0x80;
    n.m_pcGrpSnap[0] = n.m_pcGrpSnap[1] = grp();
    n.m_iSnapEnt[1] = a;
    n.m_vtNavi = {60, 0};
    const QImage image = drawNaviImage(base, n, grp(), "navi_extension_piece.png");
    const QRgb bg = seltest::backgroundColour().rgb();
    // Counts over three rows, so a line that rounding moves by one pixel is still found.
    const auto inked = [&](int x0, int x1, int y) {
        int cn = 0;
        for (int x = x0; x <= x1; ++x)
            for (int dy = -1; dy <= 1; ++dy) cn += (image.pixel(x, y + dy) & 0xFFFFFF) != (bg & 0xFFFFFF);
        return cn;
    };
    // The line covers columns 400 to 480 and its extension 480 to 640. The ranges stay clear of
    // the ends, so pen width and rounding cannot carry ink from one into the next.
    EXPECT_GT(inked(405, 475, 300), 30); // the line itself
    EXPECT_GT(inked(490, 630, 300), 20); // its extension to x = 60 (dotted)
    EXPECT_EQ(inked(650, 790, 300), 0);  // nothing beyond the point
    EXPECT_EQ(inked(405, 790, 250), 0);
}

// A navigated dimension is drawn from a copy laid out afresh (its own figure and extent stay as
// they are); a navigated text also gets its box.
TEST_F(SnapNavi, HighlightOfADimensionAndOfAText) {
    const int d = add(dimltest::makeDiml(grp(), {-90, -40}, {-50, -40}, {-90, -30}));
    auto* dim = static_cast<CZlDiml*>(at(d));
    // Its points move without a new layout: the figure it holds is still at the old place.
    for (tagDVT2D& q : dim->m_diml.pts) q.x += 40;
    const CKDReg2D before = dim->m_reg;
    const int t = add(texttest::makeText(grp(), {10, 20}, texttest::strokeFont(5, 5), QStringLiteral("ABCD")));
    auto* text = static_cast<CZlAText*>(at(t));
    _CZtNavi n;
    n.m_pcGrp = n.m_pcGrpSnap[0] = grp();
    n.m_iPmode = 1;
    n.m_uNaviEnt = 0x100;
    n.m_iSnapEnt[0] = d;
    // The count is compared after drawing to show that the copy of the dimension does not stay in
    // the group.
    const int cnt = grp()->ckGetEntCn();
    QImage image = drawNaviImage(base, n, grp(), "navi_dimension_copy.png");
    // The points moved from -90..-50 to -50..-10 in x, so ink here can only come from a fresh
    // layout; the held figure would show up in the old area checked next.
    EXPECT_GT(inkedIn(image, -52, -42, -8, -25), 100); // the dimension at its new place
    EXPECT_EQ(inkedIn(image, -95, -45, -56, -20), 0);  // nothing at the old one
    EXPECT_EQ(inkedIn(image, 5, 10, 60, 40), 0);       // nor the text
    EXPECT_EQ(grp()->ckGetEntCn(), cnt);
    EXPECT_EQ(dim->m_reg.vmin.x, before.vmin.x);
    EXPECT_EQ(dim->m_reg.vmax.x, before.vmax.x);

    n.m_iSnapEnt[0] = t;
    image = drawNaviImage(base, n, grp(), "navi_text_box.png");
    // Every point of the box's four sides is inked (within a pixel).
    const QRgb bg = seltest::backgroundColour().rgb() & 0xFFFFFF;
    int onBox = 0, samples = 0;
    // Walks the four sides, with the modulo closing the last one back to corner 0. Nineteen points
    // per side, corners left out, give 76 samples, each looked up in a 3 by 3 pixel neighbourhood.
    for (int k = 0; k < 4; ++k) {
        const tagDVT2D a = text->m_vtBox[k], b = text->m_vtBox[(k + 1) % 4];
        for (int j = 1; j < 20; ++j, ++samples) {
            const double x = 400 + 4 * (a.x + (b.x - a.x) * j / 20.0);
            const double y = 300 - 4 * (a.y + (b.y - a.y) * j / 20.0);
            bool ink = false;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy) ink |= (image.pixel(int(x) + dx, int(y) + dy) & 0xFFFFFF) != bg;
            onBox += ink;
        }
    }
    // Guards the sampling: a box shrunk to a point would put every sample on the same inked spot
    // and pass without proving anything.
    EXPECT_GT(text->m_vtBox[1].x - text->m_vtBox[0].x, 9.0);
    EXPECT_EQ(onBox, samples);
    // The image is new for each drawing, so with slot 0 now naming the text neither place of the
    // dimension may show ink.
    EXPECT_EQ(inkedIn(image, -95, -45, -8, -20), 0);
}

} // namespace
