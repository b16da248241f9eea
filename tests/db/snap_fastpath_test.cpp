// The snap searches pass over the curves their extents rule out and share the candidates of a
// snap between its searches; they must give exactly what the plain searches give (the test
// hook zlsnap::g_plainSearch). Random drawings of lines, circles, arcs, ovals, elliptic arcs,
// points and construction lines at sizes from 1e-3 to 1e7, snapped in every point mode at
// cursors on, near and between the entities, close up and with the whole drawing in view,
// with the region switch on and off.

#include "select_support.h"

#include "db/core/nurbs.h"
#include "db/draw/kdc.h"
#include "db/select/ent_box_index.h"
#include "db/select/nav_state.h"
#include "db/select/snap_scope.h"

#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace seltest;

struct Switches {
    std::array<int*, 9> sw{&_CKMVar::sm_bAutoExExist, &_CKMVar::sm_bAutoExMiddle, &_CKMVar::sm_bAutoExCross,
                           &_CKMVar::sm_bNavi,         &_CKMVar::sm_bSnapCrsEx,     &_CKMVar::sm_bPmodeRegSw,
                           &_CKMVar::sm_iPmodeRegSize, &_CKMVar::sm_bAutoOld,       &_CKMVar::sm_bNaviLimit};
    std::array<int, 9> saved{};
    Switches() {
        for (size_t i = 0; i < sw.size(); ++i) saved[i] = *sw[i];
    }
    ~Switches() {
        for (size_t i = 0; i < sw.size(); ++i) *sw[i] = saved[i];
        zlsnap::g_plainSearch = false;
        zlsel::EntBoxIndex::s_minCount = savedMin;
    }
    // The automatic snap in a box around the cursor, its navigation off; existing and middle
    // points as asked, crossings on.
    void aroundCursor(int existing, int middle) {
        _CKMVar::sm_bPmodeRegSw = 1;
        _CKMVar::sm_iPmodeRegSize = 1;
        _CKMVar::sm_bAutoExExist = existing;
        _CKMVar::sm_bAutoExMiddle = middle;
        _CKMVar::sm_bAutoExCross = 1;
        _CKMVar::sm_bNavi = 0;
        _CKMVar::sm_bNaviLimit = 0;
    }
    // The spatial index serves the small drawings of these tests too.
    int savedMin = std::exchange(zlsel::EntBoxIndex::s_minCount, 1);
};

std::string bits(double v) {
    uint64_t b;
    std::memcpy(&b, &v, 8);
    return std::to_string(b);
}

// Everything a snap reports, bit for bit.
std::string snapOf(CZlEntGrp* g, int mode, tagDVT2D p, int onEnt, bool plain) {
    zlsnap::g_plainSearch = plain;
    zlsel::EntBoxIndex::s_off = plain;
    _CZtNavi nav;
    tagDVT2D out{0.0, 0.0};
    const int kind = g->ckSnapNavPoint(mode, &p, &out, nav, onEnt);
    zlsnap::g_plainSearch = false;
    zlsel::EntBoxIndex::s_off = false;
    std::string s = std::to_string(kind) + " " + bits(out.x) + " " + bits(out.y);
    for (int k = 0; k < 2; ++k)
        s += " " + std::to_string(nav.m_pcGrpSnap[k] == g) + ":" + std::to_string(nav.m_iSnapEnt[k]);
    return s;
}

// Runs fn(size, offset, drawing) on a new drawing for each size, near the origin and at 1e7.
template <class Fn>
void eachScale(std::initializer_list<double> sizes, Fn fn) {
    for (double s : sizes)
        for (double o : {0.0, 1e7}) {
            SCOPED_TRACE(testing::Message() << "size " << s << " offset " << o);
            CZlBase base(1);
            fn(s, o, base);
        }
}

TEST(SnapFastPath, SnapsGiveExactlyThePlainSearchesResults) {
    Switches keep;
    struct Scale {
        double size, offset;
    };
    const Scale scales[] = {{1e-3, 0}, {1, 0}, {1e3, 0}, {1, 1e7}, {1e-3, 1e5}, {1e5, 1e7}};
    int snaps = 0, found = 0;
    for (const Scale& sc : scales) {
        for (quint32 seed = 1; seed <= 3; ++seed) {
            CZlBase base(1);
            CZlEntGrp* g = base.thisEntGrpRoot();
            QRandomGenerator rng(seed * 104729 + quint32(sc.size));
            const auto at = [&] {
                return tagDVT2D{sc.offset + rng.generateDouble() * 100.0 * sc.size,
                                sc.offset + rng.generateDouble() * 100.0 * sc.size};
            };
            const int n = 200 + int(rng.bounded(200));
            for (int i = 0; i < n; ++i) {
                const tagDVT2D c = at();
                const double r = (rng.bounded(12) == 0 ? 0.0 : 0.2 + rng.generateDouble() * 6.0) * sc.size;
                const double a0 = rng.generateDouble() * 6.283185307179586, a1 = a0 + 0.3 + rng.generateDouble() * 5.0;
                CZlEnt* e = nullptr;
                switch (rng.bounded(8)) {
                case 0:
                case 1:
                case 2: e = line(c, {c.x + r * std::cos(a0), c.y + r * std::sin(a0)}); break;
                case 3: e = circle(c, r); break;
                case 4: e = arc(c, r, a0, a1); break;
                case 5: e = oval(c, r + sc.size, (r + sc.size) / 2, a0); break;
                case 6: e = earc(c, r + sc.size, (r + sc.size) / 3, a0, 0.2, 2.9); break;
                default: e = point(c); break;
                }
                if (rng.bounded(10) == 0) e->m_wFlag |= _CZlEntAttr::CLINE;
                if (rng.bounded(40) == 0) e->m_wFlag |= _CZlEntAttr::BLANKED;
                g->ckInc(e, 1, 0, nullptr);
            }
            CKDC dc;
            const tagDVT2D lo{sc.offset - 5 * sc.size, sc.offset - 5 * sc.size};
            dc.m_regClient = CKDReg2D(lo.x, lo.y, lo.x + 110 * sc.size, lo.y + 110 * sc.size);
            // The searches only read the member array: a write would send the spatial index
            // over the whole array on the next pointer move.
            const uint64_t arrayChanges = g->ckGetEntArChanges();
            for (int step = 0; step < 60; ++step) {
                // A cursor anywhere, on an entity's point, or near one.
                tagDVT2D p = at();
                if (rng.bounded(2) == 0) {
                    CZlEnt* e = g->ckGetEntAt(int(rng.bounded(g->ckGetEntCn())));
                    tagDVT2D f[16];
                    const int fn = e->ckGetFeatureVts(nullptr);
                    if (fn > 0 && fn <= 16 && e->ckGetFeatureVts(f) > 0) p = f[rng.bounded(quint32(fn))];
                    const double jitter = rng.bounded(3) * 0.05 * sc.size;
                    p = {p.x + jitter * (rng.generateDouble() - 0.5), p.y + jitter * (rng.generateDouble() - 0.5)};
                }
                const bool whole = rng.bounded(2) == 0;
                // Close up: a tolerance of a tenth of a unit; the whole drawing: 8 pixels of 800.
                _kPreSelect(&base, whole ? 8.0 * 110.0 * sc.size / 800.0 : 0.1 * sc.size, whole ? &dc : nullptr);
                _CKMVar::sm_bPmodeRegSw = rng.bounded(3) == 0 ? 0 : 1;
                _CKMVar::sm_iPmodeRegSize = int(rng.bounded(3));
                _CKMVar::sm_bAutoExExist = int(rng.bounded(4) != 0);
                _CKMVar::sm_bAutoExMiddle = int(rng.bounded(4) != 0);
                _CKMVar::sm_bAutoExCross = int(rng.bounded(4) != 0);
                _CKMVar::sm_bNavi = int(rng.bounded(2));
                _CKMVar::sm_bNaviLimit = 0;
                const int mode = 1 + int(rng.bounded(11));
                const int onEnt = int(rng.bounded(2));
                SCOPED_TRACE(testing::Message() << "size " << sc.size << " offset " << sc.offset << " seed " << seed
                                                << " step " << step << " mode " << mode);
                const std::string plain = snapOf(g, mode, p, onEnt, true);
                const std::string fast = snapOf(g, mode, p, onEnt, false);
                ASSERT_EQ(fast, plain);
                ++snaps;
                found += plain[0] != '0';
            }
            EXPECT_EQ(g->ckGetEntArChanges(), arrayChanges);
            _kPreSelect(nullptr, 0.0, nullptr);
        }
    }
    EXPECT_EQ(snaps, 6 * 3 * 60);
    EXPECT_GT(found, snaps / 3);
}

TEST(SnapFastPath, CrossingsAtEndsAndTangenciesAsThePlainSearch) {
    Switches keep;
    const long served = zlsel::EntBoxIndex::s_served;
    _CKMVar::sm_bPmodeRegSw = 1;
    _CKMVar::sm_bAutoExCross = 1;
    _CKMVar::sm_bNavi = 0;
    _CKMVar::sm_bNaviLimit = 0;
    for (double s : {1e-3, 1.0, 1e3}) {
        for (double o : {0.0, 1e7}) {
            SCOPED_TRACE(testing::Message() << "size " << s << " offset " << o);
            CZlBase base(1);
            CZlEntGrp* g = base.thisEntGrpRoot();
            const auto at = [&](double x, double y) { return tagDVT2D{o + x * s, o + y * s}; };
            // A horizontal line of length 10 at y = 0 and, along it, lines ending on it, a hair
            // short of it and a hair beyond (within and beyond the crossing test's 1e-6 of the
            // length), lines leaving its ends, a circle and an arc touching it, two circles
            // touching each other, and a star of lines through one point.
            g->ckInc(line(at(0, 0), at(10, 0)), 1, 0, nullptr);
            const double hairs[] = {0.0, 1e-7, -1e-7, 5e-7, -5e-7, 2e-6, -2e-6};
            for (int k = 0; k < 7; ++k) {
                const double x = 1.0 + k, h = hairs[k] * 4.0;
                g->ckInc(line(at(x, 4), at(x, -h)), 1, 0, nullptr);
                g->ckInc(line(at(x + 0.3, 4), at(x + 0.3 + 4e-3, -h)), 1, 0, nullptr);
            }
            g->ckInc(line(at(10, 0), at(14, 3)), 1, 0, nullptr);
            g->ckInc(line(at(-1e-6, 0), at(-3, 2)), 1, 0, nullptr);
            g->ckInc(circle(at(5, -2), 2.0 * s), 1, 0, nullptr);
            g->ckInc(arc(at(8, 3), 3.0 * s, 3.3, 5.0), 1, 0, nullptr);
            g->ckInc(circle(at(20, 0), 2.0 * s), 1, 0, nullptr);
            g->ckInc(circle(at(24, 0), 2.0 * s), 1, 0, nullptr);
            for (int k = 0; k < 6; ++k) {
                const double a = k * 0.5;
                g->ckInc(line(at(30 - 3 * std::cos(a), 5 - 3 * std::sin(a)),
                              at(30 + 3 * std::cos(a), 5 + 3 * std::sin(a))),
                         1, 0, nullptr);
            }
            CKDC dc;
            dc.m_regClient = CKDReg2D(o - 5 * s, o - 10 * s, o + 40 * s, o + 10 * s);
            QRandomGenerator rng(11);
            const tagDVT2D spots[] = {at(1, 0), at(3, 0), at(4.3, 0), at(7, 0),  at(10, 0),
                                      at(0, 0), at(5, 0), at(22, 0),  at(30, 5), at(8.2, 0.1)};
            for (const tagDVT2D& spot : spots)
                for (int k = 0; k < 6; ++k) {
                    const double j = (k == 0 ? 0.0 : 0.05 * k) * s;
                    const tagDVT2D p{spot.x + j * (rng.generateDouble() - 0.5),
                                     spot.y + j * (rng.generateDouble() - 0.5)};
                    const bool whole = k % 2 == 0;
                    _kPreSelect(&base, whole ? 8.0 * 45.0 * s / 800.0 : 0.1 * s, whole ? &dc : nullptr);
                    for (int mode : {5, 6, 8}) {
                        SCOPED_TRACE(testing::Message()
                                     << "spot " << spot.x << " " << spot.y << " k " << k << " mode " << mode);
                        EXPECT_EQ(snapOf(g, mode, p, 0, false), snapOf(g, mode, p, 0, true));
                    }
                }
            _kPreSelect(nullptr, 0.0, nullptr);
        }
    }
    EXPECT_GT(zlsel::EntBoxIndex::s_served - served, 100);
}

TEST(SnapFastPath, DenseCrossingsNearThePointerAsThePlainSearch) {
    Switches keep;
    keep.aroundCursor(0, 0);
    int crossings = 0;
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        for (double o : {0.0, 1e7}) {
            SCOPED_TRACE(testing::Message() << "size " << s << " offset " << o);
            CZlBase base(1);
            CZlEntGrp* g = base.thisEntGrpRoot();
            const auto at = [&](double x, double y) { return tagDVT2D{o + x * s, o + y * s}; };
            // Around the origin: a grid of lines whose crossings lie at equal distances from
            // the cursors below, a fan of lines through one point, circles and arcs through the
            // neighbourhood (one pair touching, one circle touching a line), and lines ending on
            // others, with an oval among them.
            for (int k = -3; k <= 3; ++k) {
                g->ckInc(line(at(k * 0.5, -4), at(k * 0.5, 4)), 1, 0, nullptr);
                g->ckInc(line(at(-4, k * 0.5), at(4, k * 0.5)), 1, 0, nullptr);
            }
            for (int k = 0; k < 8; ++k) {
                const double a = k * 0.39;
                g->ckInc(line(at(0.2 - 3 * std::cos(a), 0.1 - 3 * std::sin(a)),
                              at(0.2 + 3 * std::cos(a), 0.1 + 3 * std::sin(a))),
                         1, 0, nullptr);
            }
            g->ckInc(circle(at(1, 0), 1.0 * s), 1, 0, nullptr);
            g->ckInc(circle(at(-1, 0), 1.0 * s), 1, 0, nullptr);
            g->ckInc(circle(at(0, 1.5), 1.0 * s), 1, 0, nullptr);
            g->ckInc(circle(at(0.3, -0.25), 0.75 * s), 1, 0, nullptr);
            g->ckInc(arc(at(0, 0), 0.7 * s, 0.2, 4.0), 1, 0, nullptr);
            g->ckInc(arc(at(0.5, 0.5), 1.2 * s, 3.0, 6.0), 1, 0, nullptr);
            g->ckInc(line(at(0.25, 0.25), at(0.25, 2)), 1, 0, nullptr);
            g->ckInc(line(at(-0.6, 0.3), at(0.6, 0.3 + 1e-7)), 1, 0, nullptr);
            g->ckInc(oval(at(0.1, 0.2), 1.3 * s, 0.6 * s, 0.4), 1, 0, nullptr);
            CKDC dc;
            dc.m_regClient = CKDReg2D(o - 5 * s, o - 5 * s, o + 5 * s, o + 5 * s);
            for (int i = -4; i <= 4; ++i)
                for (int j = -4; j <= 4; ++j) {
                    const tagDVT2D p = at(i * 0.125, j * 0.125);
                    for (int whole : {0, 1}) {
                        _kPreSelect(&base, whole ? 8.0 * 10.0 * s / 800.0 : 0.3 * s, whole ? &dc : nullptr);
                        for (int mode : {1, 6}) {
                            SCOPED_TRACE(testing::Message() << "cursor " << i << " " << j << " whole "
                                                            << whole << " mode " << mode);
                            const std::string plain = snapOf(g, mode, p, 0, true);
                            ASSERT_EQ(snapOf(g, mode, p, 0, false), plain);
                            crossings += plain.rfind("6 ", 0) == 0;
                        }
                    }
                }
            _kPreSelect(nullptr, 0.0, nullptr);
        }
        // A tie: the crossing of the nearest and the farthest candidate lies as far from the
        // cursor as that of the two between them; the first pair in the candidates' order wins.
        CZlBase base(1);
        CZlEntGrp* g = base.thisEntGrpRoot();
        const auto at = [&](double x, double y) { return tagDVT2D{x * s, y * s}; };
        g->ckInc(line(at(0.1, 0), at(1.2, 0)), 1, 0, nullptr);
        g->ckInc(line(at(1, -0.5), at(1, 0.5)), 1, 0, nullptr);
        g->ckInc(line(at(0, 1), at(0.4, 0.4)), 1, 0, nullptr);
        g->ckInc(line(at(0, 1), at(-0.4, 0.4)), 1, 0, nullptr);
        _kPreSelect(&base, 1.5 * s, nullptr);
        for (int mode : {1, 6}) {
            SCOPED_TRACE(testing::Message() << "tie, size " << s << " mode " << mode);
            const std::string plain = snapOf(g, mode, at(0, 0), 0, true);
            EXPECT_EQ(snapOf(g, mode, at(0, 0), 0, false), plain);
            if (s == 1.0) EXPECT_EQ(plain.substr(0, 2 + bits(1.0).size()), "6 " + bits(1.0));
        }
        _kPreSelect(nullptr, 0.0, nullptr);
    }
    EXPECT_GT(crossings, 8 * 81);
}

// Free-form curves that cross themselves among lines, circles and points crossing them: the
// automatic and crossing snaps near their self-crossings as the plain search's.
TEST(SnapFastPath, SelfCrossingCurvesAmongOthersAsThePlainSearch) {
    Switches keep;
    int selfTaken = 0;
    eachScale({1e-3, 1.0, 1e3}, [&](double s, double o, CZlBase& base) {
        CZlEntGrp* g = base.thisEntGrpRoot();
        const auto at = [&](double x, double y) { return tagDVT2D{o + x * s, o + y * s}; };
        // A loop through (0, 0) twice, three times at other places and turns, each with a line
        // through its crossing, a circle beside it and a point on it.
        const tagDVT2D loop[] = {{-10, -5}, {0, 0},   {10, 5}, {20, 10}, {30, 0},
                                 {20, -10}, {10, -5}, {0, 0},  {-10, 5}};
        const double knots[] = {0, 0, 0, 0, 0.2, 0.4, 0.5, 0.6, 0.8, 1, 1, 1, 1};
        std::vector<int> curves;
        std::vector<tagDVT2D> crossings;
        for (int k = 0; k < 3; ++k) {
            const double turn = 0.7 * k, cx = 8.0 * k, cy = 3.0 * k;
            std::vector<tagDVT2D> ctrl;
            for (const tagDVT2D& v : loop)
                ctrl.push_back(at(cx + 0.1 * (v.x * std::cos(turn) - v.y * std::sin(turn)),
                                  cy + 0.1 * (v.x * std::sin(turn) + v.y * std::cos(turn))));
            auto* z = new CZlNurbs();
            ASSERT_TRUE(z->m_nurbs.ckSetCurve(3, int(ctrl.size()), ctrl.data(), nullptr,
                                              int(std::size(knots)), knots));
            static_cast<_CZlEntAttr&>(*z) = attr();
            curves.push_back(g->ckGetEntCn());
            g->ckInc(z, 1, 0, nullptr);
            const tagDVT2D c = at(cx, cy);
            tagDVT2D x{0.0, 0.0};
            double d = 0.0;
            ASSERT_EQ(z->czGetNearestSelfCrsPnt(&c, x, &d), 1);
            crossings.push_back(x);
            g->ckInc(line({x.x - 1.5 * s, x.y - 0.4 * s}, {x.x + 1.5 * s, x.y + 0.5 * s}), 1, 0, nullptr);
            g->ckInc(circle({x.x + 0.6 * s, x.y - 0.3 * s}, 0.5 * s), 1, 0, nullptr);
            g->ckInc(point({x.x + 0.2 * s, x.y + 0.9 * s}), 1, 0, nullptr);
        }
        CKDC dc;
        dc.m_regClient = CKDReg2D(o - 5 * s, o - 5 * s, o + 25 * s, o + 15 * s);
        QRandomGenerator rng(23);
        for (const tagDVT2D& x : crossings)
            for (int k = 0; k < 24; ++k) {
                const double j = 0.04 * (k % 6) * s;
                const tagDVT2D p{x.x + j * (rng.generateDouble() - 0.5),
                                 x.y + j * (rng.generateDouble() - 0.5)};
                const bool whole = k % 2 == 1;
                _kPreSelect(&base, whole ? 8.0 * 30.0 * s / 800.0 : 0.2 * s, whole ? &dc : nullptr);
                keep.aroundCursor(int(k % 3 != 0), int(k % 4 != 0));
                for (int mode : {1, 6}) {
                    SCOPED_TRACE(testing::Message()
                                 << "cursor " << p.x << " " << p.y << " k " << k << " mode " << mode);
                    const std::string plain = snapOf(g, mode, p, 0, true);
                    ASSERT_EQ(snapOf(g, mode, p, 0, false), plain);
                    // A self-crossing names its curve twice.
                    for (int c : curves) {
                        const std::string self = "1:" + std::to_string(c);
                        selfTaken += plain.rfind("6 ", 0) == 0 &&
                                     plain.find(" " + self + " " + self) != std::string::npos;
                    }
                }
            }
        _kPreSelect(nullptr, 0.0, nullptr);
    });
    EXPECT_GT(selfTaken, 50);
}

// The automatic snap along a pointer's path over a dense drawing, and at cursors whose one
// member lies with its curve, end, centre or position at the tolerance from them (a hair
// nearer, at, a hair farther), at sizes 1e-3 to 1e7 (also far from the origin): every snap
// as the plain search's, the spatial index serving them.
TEST(SnapFastPath, PointerPathAndMembersAtTheToleranceEdgeAsThePlainSearch) {
    Switches keep;
    keep.aroundCursor(1, 1);
    const long served = zlsel::EntBoxIndex::s_served;
    int snaps = 0, found = 0;
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        for (double o : {0.0, 1e7}) {
            SCOPED_TRACE(testing::Message() << "size " << s << " offset " << o);
            CZlBase base(1);
            CZlEntGrp* g = base.thisEntGrpRoot();
            QRandomGenerator rng(quint32(29 + s));
            const auto at = [&](double x, double y) { return tagDVT2D{o + x * s, o + y * s}; };
            const double t = 0.5 * s;
            for (int i = 0; i < 1500; ++i) {
                const tagDVT2D c = at(rng.generateDouble() * 60, rng.generateDouble() * 60);
                const double r = (rng.bounded(12) == 0 ? 0.0 : 0.2 + rng.generateDouble() * 4.0) * s;
                const double a0 = rng.generateDouble() * 6.283185307179586, a1 = a0 + 0.3 + rng.generateDouble() * 5;
                switch (rng.bounded(6)) {
                case 0:
                case 1: g->ckInc(line(c, {c.x + r * std::cos(a0), c.y + r * std::sin(a0)}), 1, 0, nullptr); break;
                case 2: g->ckInc(circle(c, r), 1, 0, nullptr); break;
                case 3: g->ckInc(arc(c, r + 0.2 * s, a0, a1), 1, 0, nullptr); break;
                default: g->ckInc(point(c), 1, 0, nullptr); break;
                }
            }
            // One member beside each cursor above the drawing.
            std::vector<tagDVT2D> cursors;
            for (double hair : {-1e-12, 0.0, 1e-12, 1e-6})
                for (int shape = 0; shape < 7; ++shape) {
                    const tagDVT2D q = at(2 + 8 * double(cursors.size() % 7), 70 + 8 * double(cursors.size() / 7));
                    cursors.push_back(q);
                    const double d = t * (1.0 + hair), a = 0.3 + 0.7 * shape;
                    const tagDVT2D u{std::cos(a), std::sin(a)}, c{q.x + d * u.x, q.y + d * u.y};
                    CZlEnt* e = nullptr;
                    switch (shape) {
                    case 0: e = circle(c, 5 * t); break;
                    case 1: e = line(c, {c.x + 3 * t * u.x, c.y + 3 * t * u.y}); break;
                    case 2: e = line({c.x - 4 * t * u.y, c.y + 4 * t * u.x}, {c.x + 4 * t * u.y, c.y - 4 * t * u.x}); break;
                    case 3: e = arc({c.x + 3 * t * u.x, c.y + 3 * t * u.y}, 3 * t, a + 3.141592653589793 - 0.2,
                                    a + 3.141592653589793);
                        break;
                    case 4: e = point(c); break;
                    case 5: e = line(c, c); break;
                    default: e = circle(q, d); break;
                    }
                    g->ckInc(e, 1, 0, nullptr);
                }
            // A pointer's path: steps of up to one and a half tolerances.
            tagDVT2D p = at(30, 30);
            for (int step = 0; step < 150; ++step) {
                p = {std::clamp(p.x + 3 * t * (rng.generateDouble() - 0.5), o + 2 * s, o + 58 * s),
                     std::clamp(p.y + 3 * t * (rng.generateDouble() - 0.5), o + 2 * s, o + 58 * s)};
                cursors.push_back(p);
            }
            _kPreSelect(&base, t, nullptr);
            // (the second query of the unchanged group builds the index)
            for (int k = 0; k < 2; ++k) snapOf(g, 1, cursors.back(), 1, false);
            for (size_t k = 0; k < cursors.size(); ++k)
                for (int mode : {1, 4, 10}) {
                    SCOPED_TRACE(testing::Message() << "cursor " << k << " mode " << mode);
                    const std::string plain = snapOf(g, mode, cursors[k], 1, true);
                    ASSERT_EQ(snapOf(g, mode, cursors[k], 1, false), plain);
                    ++snaps;
                    found += plain[0] != '0';
                }
            _kPreSelect(nullptr, 0.0, nullptr);
        }
    }
    EXPECT_GT(found, snaps / 2);
    EXPECT_GE(zlsel::EntBoxIndex::s_served - served, snaps / 3);
}


// The bounds the index gives beside a snap's candidates, for its cursor only: each candidate's
// hit distance and each of its feature and middle points lie no nearer than they tell, with
// members whose curve, end, centre or position lies at the tolerance from the cursor, zero
// lengths and radii, at sizes 1e-3 to 1e7 (also far from the origin).
TEST(SnapFastPath, CandidatesBoundsHoldForTheirHitsAndPoints) {
    Switches keep;
    keep.aroundCursor(1, 1);
    int checked = 0, bounded = 0, served = 0;
    for (double s : {1e-3, 1.0, 1e3, 1e7}) {
        for (double o : {0.0, 1e7}) {
            SCOPED_TRACE(testing::Message() << "size " << s << " offset " << o);
            CZlBase base(1);
            CZlEntGrp* g = base.thisEntGrpRoot();
            QRandomGenerator rng(quint32(53 + s));
            const auto at = [&](double x, double y) { return tagDVT2D{o + x * s, o + y * s}; };
            const double t = 0.5 * s;
            const tagDVT2D q = at(30, 30);
            for (int i = 0; i < 1500; ++i) {
                // A tenth of them passing the tolerance's edge from q.
                const tagDVT2D c = at(rng.generateDouble() * 60, rng.generateDouble() * 60);
                const double r = (rng.bounded(8) == 0 ? 0.0 : rng.generateDouble() * 4.0) * s;
                const double a0 = rng.generateDouble() * 6.283185307179586, a1 = a0 + 0.3 + rng.generateDouble() * 5;
                const tagDVT2D u{std::cos(a0), std::sin(a0)}, edge{q.x + t * u.x, q.y + t * u.y};
                const bool atEdge = rng.bounded(10) == 0;
                switch (rng.bounded(5)) {
                case 0: g->ckInc(line(atEdge ? edge : c, {c.x + r * u.x, c.y + r * u.y}), 1, 0, nullptr); break;
                case 1: g->ckInc(circle(atEdge ? q : c, atEdge ? t : r), 1, 0, nullptr); break;
                case 2: g->ckInc(arc(atEdge ? edge : c, r, a0, a1), 1, 0, nullptr); break;
                case 3: g->ckInc(oval(c, r + s, 0.5 * (r + s), a0), 1, 0, nullptr); break;
                default: g->ckInc(point(atEdge ? edge : c), 1, 0, nullptr); break;
                }
            }
            _kPreSelect(&base, t, nullptr);
            for (int step = 0; step < 40; ++step) {
                const tagDVT2D p = step % 2 ? q : at(28 + rng.generateDouble() * 4, 28 + rng.generateDouble() * 4);
                const _COSnapTolrStack scope(p);
                const CKIntAr& cand = zlsnap::boxCandidates(g);
                zlsnap::BoxLows lows;
                // (the first snaps find no index; the second builds it)
                if (!zlsnap::boxLows(g, p, lows)) continue;
                ++served;
                EXPECT_FALSE(zlsnap::boxLows(g, {p.x + t, p.y}, lows));
                ASSERT_TRUE(zlsnap::boxLows(g, p, lows));
                ASSERT_EQ(lows.n, cand.ckGetCn());
                for (int k = 0; k < lows.n; ++k) {
                    ASSERT_EQ(lows.at[k], cand[k]);
                    CZlEnt* e = g->ckGetEntAt(lows.at[k]);
                    const zlsel::EntBoxIndex::NearLow& low = lows.low[size_t(k)];
                    SCOPED_TRACE(testing::Message() << "member " << lows.at[k] << " type " << e->ckType());
                    const Hit h = hitOf(e, p);
                    if (h.hit && low.curve >= 0.0) EXPECT_LE(low.curve * low.curve, h.d2);
                    std::vector<tagDVT2D> pts(size_t(std::max(0, e->ckGetFeatureVts(nullptr))) + 8);
                    const int nf = e->ckGetFeatureVts(pts.data());
                    const int nm = e->ckGetMiddleVts(pts.data() + std::max(0, nf));
                    for (int j = 0; j < std::max(0, nf) + std::max(0, nm) && low.centre >= 0.0; ++j)
                        EXPECT_LE(low.centre * low.centre, zlsnap::dist2(p, pts[size_t(j)])) << "point " << j;
                    ++checked;
                    bounded += low.centre > 0.0;
                }
                if (HasFailure()) return;
            }
            _kPreSelect(nullptr, 0.0, nullptr);
        }
    }
    EXPECT_GT(served, 8 * 36);
    EXPECT_GT(checked, 5000);
    EXPECT_GT(bounded, checked / 2);
}

} // namespace
