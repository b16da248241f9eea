// Hatching of fills in collecting mode: strokes gathered as sub-lines.
#include "tests/db/fill_support.h"

#include "db/core/base.h"
#include "db/draw/kdc.h"
#include "db/draw/painter_dc.h"
#include "tests/support/test_env.h"
#include "db/geom/mvar.h"
#include "res/zil_res.h"

#include <QImage>

#include <map>
#include <numbers>
#include <set>
#include <tuple>

using tvtest::heights;
using tvtest::rectFill;
using tvtest::Seg;
using tvtest::strokes;

namespace {

constexpr double kPiH = std::numbers::pi; // pi
const double kScales[] = {1e-3, 1.0, 1e3, 1e7};

class FillHatch : public ::testing::Test {
protected:
    void SetUp() override { _CKMVar::_ckInitConsts(); }
};

// Multiples of step from lo to hi (both included), offset by off.
std::vector<double> grid(double lo, double hi, double step, double off) {
    std::vector<double> v;
    for (double y = std::ceil((lo - off) / step - 1e-9) * step + off; y <= hi + 1e-9 * step; y += step) v.push_back(y);
    return v;
}

// Single hatching over a square: horizontal lines at the multiples of the pitch counted from
// the base point, each exactly from side to side.
TEST_F(FillHatch, SingleHatchingOfASquareFollowsTheBasePoint) {
    for (double s : kScales) {
        for (double off : {0.0, 5.0}) {
            SCOPED_TRACE(testing::Message() << "scale " << s << " base y " << off);
            auto f = rectFill(0, 0, 100 * s, 100 * s, 1, {0.0, 10 * s}, {0.0, off * s});
            const std::vector<Seg> segs = strokes(*f);
            const double tol = 1e-9 * s * 100;
            ASSERT_FALSE(segs.empty());
            for (const Seg& g : segs) {
                ASSERT_TRUE(g.horizontal(tol));
                EXPECT_NEAR(std::min(g.a.x, g.b.x), 0.0, tol);
                EXPECT_NEAR(std::max(g.a.x, g.b.x), 100 * s, tol);
            }
            // 0 (the bottom side), 10, ..., 90, or 5, 15, ..., 95: the top side is no line.
            const std::vector<double> ys = heights(segs, tol);
            const std::vector<double> want = grid(0, 99 * s, 10 * s, off * s);
            ASSERT_EQ(ys.size(), want.size());
            for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(ys[i], want[i], tol);
        }
    }
}

// A ring hatches only between its squares; the double kinds draw each line once.
TEST_F(FillHatch, RingsAndFamilies) {
    for (double s : kScales) {
        SCOPED_TRACE(s);
        const double tol = 1e-9 * s * 100;
        auto f = rectFill(0, 0, 100 * s, 100 * s, 1, {0.0, 10 * s}, {0.0, 5 * s});
        tvtest::addRect(f->theSubGrp(), 30 * s, 30 * s, 70 * s, 70 * s);
        const std::vector<Seg> segs = strokes(*f);
        for (const Seg& g : segs) {
            const double y = g.a.y, x0 = std::min(g.a.x, g.b.x), x1 = std::max(g.a.x, g.b.x);
            if (y > 30 * s && y < 70 * s) {
                const bool left = std::fabs(x0) < tol && std::fabs(x1 - 30 * s) < tol;
                const bool right = std::fabs(x0 - 70 * s) < tol && std::fabs(x1 - 100 * s) < tol;
                EXPECT_TRUE(left || right) << x0 << " " << x1 << " at " << y;
            } else {
                EXPECT_NEAR(x0, 0, tol);
                EXPECT_NEAR(x1, 100 * s, tol);
            }
        }
        EXPECT_EQ(segs.size(), 10u + 4u); // 5 .. 95, four of them cut by the hole
    }
    // Double and triple lines: every line once (no repeated family).
    for (int kind : {3, 14}) {
        auto f = rectFill(0, 0, 100, 100, kind, {0.0, 10.0, 2.0}, {0.0, 5.0});
        std::vector<Seg> segs = strokes(*f);
        std::set<std::pair<long long, long long>> seen;
        for (const Seg& g : segs)
            EXPECT_TRUE(seen.insert({std::llround(g.a.y * 1e6), std::llround(g.a.x * 1e6)}).second) << kind;
    }
}

// Cross hatching draws a grid; the cylinder pattern's spacing grows by its factor.
TEST_F(FillHatch, GridAndGrowingPitch) {
    for (double s : kScales) {
        SCOPED_TRACE(s);
        const double tol = 1e-9 * s * 100;
        auto cross = rectFill(0, 0, 100 * s, 100 * s, 2, {0.0, kPiH / 2, 10 * s, 10 * s}, {5 * s, 5 * s});
        std::vector<Seg> segs = strokes(*cross);
        int h = 0, v = 0;
        for (const Seg& g : segs) {
            if (g.horizontal(tol)) {
                ++h;
                EXPECT_NEAR(std::fabs(g.b.x - g.a.x), 100 * s, tol);
            } else {
                ++v;
                EXPECT_NEAR(g.a.x, g.b.x, tol);
                EXPECT_NEAR(std::fabs(g.b.y - g.a.y), 100 * s, tol);
            }
        }
        EXPECT_EQ(h, 10);
        EXPECT_EQ(v, 10);

        auto cyl = rectFill(0, 0, 100 * s, 100 * s, 10, {0.0, 2 * s, 1.2});
        const std::vector<double> ys = heights(strokes(*cyl), tol);
        ASSERT_GE(ys.size(), 5u);
        // Turned by pi, the scan starts at the bottom: gaps grow upwards.
        for (std::size_t i = 2; i < ys.size(); ++i)
            EXPECT_NEAR((ys[i] - ys[i - 1]) / (ys[i - 1] - ys[i - 2]), 1.2, 1e-6) << i;
    }
}

// Light concrete: dots of the dot length on two families, triangles of the mark radius
// (sides r sqrt 3) and nothing else; light sand repeats its dots exactly.
TEST_F(FillHatch, RandomPatternsRepeat) {
    auto conc = rectFill(0, 0, 200, 200, 6, {});
    const std::vector<Seg> segs = strokes(*conc);
    int dots = 0, sides = 0;
    for (const Seg& g : segs) {
        if (std::fabs(g.len() - 0.1) < 1e-9) ++dots;
        else if (std::fabs(g.len() - std::sqrt(3.0)) < 1e-9) ++sides;
        else ADD_FAILURE() << "stroke of length " << g.len();
    }
    EXPECT_GT(dots, 100);
    EXPECT_GT(sides, 3);
    EXPECT_EQ(sides % 3, 0);
    EXPECT_EQ(strokes(*conc), segs);

    auto sand = rectFill(0, 0, 100, 100, 4, {});
    auto other = rectFill(300, 0, 400, 100, 9, {});
    const std::vector<Seg> first = strokes(*sand);
    strokes(*other); // another fill between two drawings
    EXPECT_EQ(strokes(*sand), first);
    EXPECT_GT(first.size(), 50u);
    for (const Seg& g : first) EXPECT_NEAR(g.len(), 0.1, 1e-9);
}

// Light concrete's triangles, line by line: families 2-7 step 30 to 60 between scan lines and
// draw marks only on every other one, so one family's mark lines lie at least 60 apart. A
// family is told by its triangles' turn (mark kind 1, 2, 3: 45, 90, 135 degrees) and its
// angle (45 degrees for even families, 135 for odd): its own marks share scan lines exactly.
TEST_F(FillHatch, LightConcreteTrianglesOnEveryOtherScanLine) {
    auto conc = rectFill(0, 0, 800, 800, 6, {}); // the dots stay within one collection
    const std::vector<Seg> segs = strokes(*conc);
    std::map<std::pair<int, int>, std::map<long long, int>> lines; // (kind, angle) -> y -> marks
    std::set<std::tuple<int, long long, long long>> places;
    for (std::size_t i = 0; i < segs.size(); ++i) {
        if (std::fabs(segs[i].len() - std::sqrt(3.0)) > 1e-9) continue;
        ASSERT_LT(i + 2, segs.size());
        const tagDVT2D c{(segs[i].a.x + segs[i + 1].a.x + segs[i + 2].a.x) / 3,
                         (segs[i].a.y + segs[i + 1].a.y + segs[i + 2].a.y) / 3};
        double turn = std::atan2(segs[i].a.y - c.y, segs[i].a.x - c.x) * 180 / kPiH;
        turn = std::fmod(turn + 720.0, 120.0);
        // The first corner lies a quarter turn past the mark's angle.
        const long t = std::lround(turn);
        const int kind = t == 15 ? 1 : t == 60 ? 2 : t == 105 ? 3 : 0;
        ASSERT_NE(kind, 0) << "triangle turned " << turn;
        i += 2;
        // A stroke of no length puts its start and end marks on one place: count places.
        if (!places.insert({kind, std::llround(c.x * 1e6), std::llround(c.y * 1e6)}).second) continue;
        for (int angle : {45, 135}) {
            const double a = angle * kPiH / 180;
            const double y = -c.x * std::sin(a) + c.y * std::cos(a);
            ++lines[{kind, angle}][std::llround(y * 1e6)];
        }
    }
    for (const auto& [family, ys] : lines) {
        SCOPED_TRACE(testing::Message() << "mark kind " << family.first << " at " << family.second);
        std::vector<double> own; // the family's scan lines: marks at two places or more at one y
        for (const auto& [y, count] : ys)
            if (count >= 2) own.push_back(double(y) * 1e-6);
        ASSERT_GE(own.size(), 6u);
        for (std::size_t k = 1; k < own.size(); ++k)
            EXPECT_GE(own[k] - own[k - 1], 60 - 1e-6) << "marks on neighbouring scan lines";
    }
    EXPECT_EQ(lines.size(), 6u);
}

// Zero dashes are dots of 0.1 times the plot scale; a dot that would cross the run's end by
// 1e-5 or more is left out.
TEST_F(FillHatch, DotsAndTheirEnd) {
    struct Case {
        double width, pscale, over;
        bool kept;
    };
    const Case cases[] = {{100, 1, 0.5e-5, true}, {100, 1, 2e-5, false}, {100, 1, -0.01, true},
                          {200, 2, 0.5e-5, true}, {200, 2, 2e-5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " at scale " << c.pscale << " over " << c.over);
        CZlBase db;
        db.ckGetCZlEnv()->ckSetPScaleEx(c.pscale);
        CKDC dc;
        dc.coSetDbBase(&db);
        // Stacked brick of zero length: a dot every head joint along the courses, anchored
        // at the base point. The courses run at pi from the right, so each dot reaches left
        // from its place: the one at the base point ends c.over beyond the left side.
        const double dot = 0.1 * c.pscale;
        const double at = dot - c.over;
        auto f = rectFill(0, 0, c.width, 50 * c.pscale, 12, {0.0, 10.0, 0.0, 5.0, 0.0}, {at, 1.0});
        const std::vector<Seg> segs = strokes(*f, &dc);
        bool last = false;
        int n = 0;
        for (const Seg& g : segs) {
            if (!g.horizontal(1e-9)) continue;
            ++n;
            EXPECT_NEAR(g.len(), dot, 1e-9);
            EXPECT_GT(std::min(g.a.x, g.b.x), -1e-5);
            if (std::fabs(std::max(g.a.x, g.b.x) - at) < 1e-9) last = true;
        }
        EXPECT_GT(n, 0);
        EXPECT_EQ(last, c.kept);
    }
}

// The x where each whole horizontal dash starts, from strokes inside (lo, hi).
std::set<long long> dashStarts(const std::vector<Seg>& segs, double lo, double hi) {
    std::set<long long> out;
    for (const Seg& g : segs) {
        const double x0 = std::min(g.a.x, g.b.x), x1 = std::max(g.a.x, g.b.x);
        if (g.horizontal(1e-9) && x0 > lo && x1 < hi) out.insert(std::llround(x0 * 1e6));
    }
    return out;
}

// The newer dash rule anchors the dashes at the base point: moving the outline alone leaves
// them in place. The older rule (a base point on an axis) anchors them at the outline.
TEST_F(FillHatch, NewerDashesStayWithTheBasePoint) {
    for (double s : {1e-2, 1.0, 1e4}) {
        SCOPED_TRACE(s);
        const std::vector<double> brick = {0.0, 10 * s, 17 * s, 3 * s, 2 * s};
        for (bool newer : {true, false}) {
            const tagDVT2D base = newer ? tagDVT2D{3.7 * s, 1.3 * s} : tagDVT2D{0.0, 1.3 * s};
            auto a = rectFill(0, 0, 200 * s, 60 * s, 12, brick, base);
            auto b = rectFill(0, 0, 200 * s, 60 * s, 12, brick, base);
            b->theSubGrp().ckMove(6.1 * s, 0);
            b->ckCalReg2D(nullptr, nullptr);
            EXPECT_EQ(a->ckIsNewDashDraw(12), newer ? 1 : 0);
            const std::set<long long> sa = dashStarts(strokes(*a), 10 * s, 190 * s);
            const std::set<long long> sb = dashStarts(strokes(*b), 10 * s, 190 * s);
            ASSERT_FALSE(sa.empty());
            if (newer) {
                EXPECT_EQ(sa, sb);
            } else {
                std::set<long long> shifted;
                for (long long x : sa) shifted.insert(x + std::llround(6.1 * s * 1e6));
                std::set<long long> both;
                for (long long x : sb)
                    if (shifted.count(x) || shifted.count(x - 1) || shifted.count(x + 1)) both.insert(x);
                EXPECT_GE(both.size() + 2, sb.size());
            }
        }
    }
}

// A type outside 1-14 draws single hatching from its values and keeps its type.
TEST_F(FillHatch, TypeZeroDrawsSingleHatching) {
    auto f = rectFill(0, 0, 100, 100, 0, {0.0, 10.0}, {0.0, 5.0});
    const std::vector<Seg> segs = strokes(*f);
    EXPECT_EQ(segs.size(), 10u);
    EXPECT_EQ(f->ckGetFillType(), 0);
    auto bad = rectFill(0, 0, 100, 100, 99, {0.0, 10.0}, {0.0, 5.0});
    EXPECT_EQ(strokes(*bad).size(), 10u);
    EXPECT_EQ(bad->ckGetFillType(), 99);
    // No pitch, no pieces, no curve: nothing.
    EXPECT_TRUE(strokes(*rectFill(0, 0, 100, 100, 1, {0.0, 0.0})).empty());
    CZlFill empty;
    empty.ckSetPattern(1, std::vector<double>{0.0, 1.0}.data(), 2);
    EXPECT_TRUE(strokes(empty).empty());
    EXPECT_EQ(f->ckMakeDrawPtn2ZlSubGrp(nullptr, nullptr), 0);
}

// An open outline is hatched with the older crossing computation and is not analysed again.
TEST_F(FillHatch, OpenOutlineUsesTheOlderCrossings) {
    auto f = rectFill(0, 0, 100, 100, 1, {0.0, 10.0}, {0.0, 5.0});
    f->theSubGrp().coRemoveAt(3);
    const std::vector<Seg> segs = strokes(*f);
    EXPECT_LT(f->ckGetChainCn(), 0);
    EXPECT_EQ(strokes(*f), segs);
    EXPECT_LT(f->ckGetChainCn(), 0);
}

int g_polls = 0;
int g_stopAfter = -1;
int countingHook() { return (++g_polls > g_stopAfter && g_stopAfter >= 0) ? 1 : 0; }

// A family is cut at a million scan lines, and the abort hook stops a drawing between lines.
TEST_F(FillHatch, ScanLinesAreBoundedAndAbortable) {
    struct HookGuard {
        ~HookGuard() { __ZilAbortProc = nullptr; }
    } guard;
    __ZilAbortProc = &countingHook;
    // 3e6 lines asked for: one family stops at the cap.
    auto f = rectFill(0, 0, 1, 3, 1, {0.0, 1e-6}, {0.0, 0.5});
    CKDC dc;
    g_polls = 0;
    g_stopAfter = -1;
    f->ckDraw(&dc);
    // (the steps that place the first line count against the same budget)
    EXPECT_LE(g_polls, CZlFill::kMaxScanLines + CZlFill::kMaxScanLines / 65536 + 1); // + stroke polls
    EXPECT_GE(g_polls, CZlFill::kMaxScanLines - 2);
    // Escape after 100 lines of a cross hatching: no second family.
    auto big = rectFill(0, 0, 1e6, 1e6, 2, {0.0, kPiH / 2, 1e-3, 1e-3});
    g_polls = 0;
    g_stopAfter = 100;
    CZlSubGrp out;
    big->ckMakeDrawPtn2ZlSubGrp(&dc, &out);
    EXPECT_EQ(g_polls, 101);
    EXPECT_EQ(out.ckGetCn(), 100);
}

} // namespace

namespace {

// A few fills drawn through a surface into an image: single, cross, light concrete, cylinder
// and a ring. The picture is kept for people to look at.
TEST_F(FillHatch, DrawnIntoAnImage) {
    CKUi::_ckResetStatics();
    CKDC::sm_ckUI.kInit(0);
    QImage image(5 * 110, 110, QImage::Format_RGB32);
    image.fill(0xFFFFFFFFu);
    CImageDC idc(&image);
    CKDC dc;
    dc.kInit(5, 105, 1, -1); // one pixel per millimetre, y up
    dc.kOnViewDraw(nullptr, &idc, CRect(0, 0, image.width(), image.height()),
                   CRect(0, 0, image.width(), image.height()));
    std::vector<std::unique_ptr<CZlFill, void (*)(CZlFill*)>> fills;
    fills.push_back(rectFill(0, 0, 100, 100, 1, {kPiH / 4, 6}));
    fills.push_back(rectFill(110, 0, 210, 100, 2, {0.0, kPiH / 2, 8, 8}));
    fills.push_back(rectFill(220, 0, 320, 100, 6, {}));
    fills.push_back(rectFill(330, 0, 430, 100, 10, {kPiH / 2, 1.5, 1.15}));
    fills.push_back(rectFill(440, 0, 540, 100, 1, {-kPiH / 4, 4}));
    tvtest::addRect(fills.back()->theSubGrp(), 465, 25, 515, 75);
    for (auto& f : fills) EXPECT_EQ(f->ckDraw(&dc), 1);
    image.save(tvtest::artifactPath("fill_hatching.png"));
    // Ink inside each fill (the concrete's dots are shorter than a pixel, only its marks and
    // a few dots show); the ring's hole stays white.
    auto ink = [&](int x0, int x1, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
        return n;
    };
    for (int i = 0; i < 5; ++i) EXPECT_GT(ink(5 + 110 * i + 5, 5 + 110 * i + 95, 10, 100), i == 2 ? 30 : 200) << i;
    EXPECT_EQ(ink(5 + 465 + 2, 5 + 515 - 2, 105 - 75 + 2, 105 - 25 - 2), 0);
    CKUi::_ckResetStatics();
}

} // namespace
