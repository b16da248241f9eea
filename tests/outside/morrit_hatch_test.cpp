// Hatches delivered as records (HATCH_IGNORE_MODE 2): solid fills as SOLID trapezoids that
// cover the even-odd area, pattern lines clipped to the boundary, boundary edges as records.

#include "tests/outside/morrit_fixture.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>

#include <unistd.h>

using namespace morrit;
using namespace morrit_test;

namespace {

constexpr double kPi = 3.14159265358979323846;

struct P {
    double x, y;
};

std::string hatchNum(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
}

double area(const std::vector<P>& poly) {
    double a = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const P p = poly[i], q = poly[(i + 1) % poly.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return std::fabs(a) / 2;
}

double perimeter(const std::vector<P>& poly) {
    double l = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const P p = poly[i], q = poly[(i + 1) % poly.size()];
        l += std::hypot(q.x - p.x, q.y - p.y);
    }
    return l;
}

// A star-shaped polygon around the origin with radii in [rmin, rmax] times the scale.
std::vector<P> star(std::mt19937_64& rng, int n, double rmin, double rmax, double scale) {
    std::uniform_real_distribution<double> r(rmin, rmax), jitter(-0.3, 0.3);
    std::vector<P> out;
    for (int i = 0; i < n; ++i) {
        const double a = (i + 0.5 + jitter(rng)) * 2 * kPi / n;
        const double rr = r(rng) * scale;
        out.push_back({rr * std::cos(a), rr * std::sin(a)});
    }
    return out;
}

Groups polylinePath(const std::vector<P>& poly) {
    Groups g{{92, "3"}, {72, "0"}, {73, "1"}, {93, std::to_string(poly.size())}};
    for (const P& p : poly) {
        g.push_back({10, hatchNum(p.x)});
        g.push_back({20, hatchNum(p.y)});
    }
    g.push_back({97, "0"});
    return g;
}

struct Family {
    double angle;
    P base, offset;
    std::vector<double> dashes;
};

Groups hatch(const std::vector<Groups>& paths, bool solid, const std::vector<Family>& families = {},
             int style = 0) {
    Groups g{{0, "HATCH"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {2, solid ? "SOLID" : "USER"},
             {70, solid ? "1" : "0"}, {71, "0"}, {91, std::to_string(paths.size())}};
    for (const Groups& p : paths) g.insert(g.end(), p.begin(), p.end());
    g.insert(g.end(), {{75, std::to_string(style)}, {76, "1"}});
    if (!solid) {
        g.insert(g.end(), {{52, "0"}, {41, "1"}, {77, "0"}, {78, std::to_string(families.size())}});
        for (const Family& f : families) {
            g.insert(g.end(), {{53, hatchNum(f.angle)}, {43, hatchNum(f.base.x)}, {44, hatchNum(f.base.y)},
                               {45, hatchNum(f.offset.x)}, {46, hatchNum(f.offset.y)}, {79, std::to_string(f.dashes.size())}});
            for (double d : f.dashes) g.push_back({49, hatchNum(d)});
        }
    }
    g.push_back({98, "0"});
    return g;
}

LoadOutput explode(const Groups& entities) {
    Groups g;
    section(g, "HEADER", header("AC1015"));
    section(g, "ENTITIES", entities);
    LoadInput in;
    in.options.hatchIgnoreMode = 2;
    return loadBytes(render(g, Form::AsciiLf), in);
}

struct Totals {
    int lines = 0, solids = 0, points = 0, others = 0;
    double lineLength = 0, solidArea = 0;
};

Totals totals(const RecordList& ms) {
    Totals t;
    for (size_t i = 0; i < ms.count(); ++i) {
        const Record r = ms.at(i);
        switch (r.kind()) {
        case kLine:
            ++t.lines;
            t.lineLength += std::hypot(engGetItemReal(r, 11) - engGetItemReal(r, 10),
                                       engGetItemReal(r, 21) - engGetItemReal(r, 20));
            break;
        case kSolid: {
            ++t.solids;
            const double y0 = engGetItemReal(r, 20), y1 = engGetItemReal(r, 22);
            EXPECT_DOUBLE_EQ(engGetItemReal(r, 21), y0);
            EXPECT_DOUBLE_EQ(engGetItemReal(r, 23), y1);
            const double w0 = engGetItemReal(r, 11) - engGetItemReal(r, 10);
            const double w1 = engGetItemReal(r, 13) - engGetItemReal(r, 12);
            // Rounding at the size of the coordinates (a tip on x = 0 measures by its y).
            const double size0 = std::max(std::fabs(engGetItemReal(r, 11)), std::fabs(y0));
            const double size1 = std::max(std::fabs(engGetItemReal(r, 13)), std::fabs(y1));
            EXPECT_GE(w0, -1e-9 * size0);
            EXPECT_GE(w1, -1e-9 * size1);
            t.solidArea += (w0 + w1) / 2 * (y1 - y0);
            break;
        }
        case kPoint: ++t.points; break;
        default: ++t.others; break;
        }
    }
    return t;
}

} // namespace

TEST(MorritHatch, SolidFillCoversTheEvenOddAreaAtEveryScale) {
    std::mt19937_64 rng(11);
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        for (int round = 0; round < 20; ++round) {
            const std::vector<P> outer = star(rng, 8 + round, 0.6, 1.0, scale);
            const std::vector<P> hole = star(rng, 5 + round % 4, 0.1, 0.35, scale);
            const bool withHole = round % 2 == 1;
            std::vector<Groups> paths{polylinePath(outer)};
            if (withHole) paths.push_back(polylinePath(hole));
            const LoadOutput out = explode(hatch(paths, true));
            ASSERT_EQ(out.result, kLoadOk);
            const Totals t = totals(out.store->space1.modelSpace);
            const double expect = area(outer) - (withHole ? area(hole) : 0.0);
            EXPECT_NEAR(t.solidArea, expect, 1e-9 * scale * scale) << scale << " " << round;
            EXPECT_EQ(t.others, withHole ? 2 : 1); // the boundaries
            EXPECT_EQ(t.lines, 0);
        }
    }
}

TEST(MorritHatch, PatternLinesFillTheAreaOnceAtEveryScale) {
    std::mt19937_64 rng(12);
    std::uniform_real_distribution<double> angle(0, 180);
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        for (int round = 0; round < 10; ++round) {
            const std::vector<P> outer = star(rng, 9 + round, 0.5, 1.0, scale);
            const double h = scale / 150;
            const double a = angle(rng) * kPi / 180;
            const Family f{a * 180 / kPi, {0.1 * scale, 0.2 * scale}, {-std::sin(a) * h, std::cos(a) * h}, {}};
            const LoadOutput out = explode(hatch({polylinePath(outer)}, false, {f}));
            ASSERT_EQ(out.result, kLoadOk);
            const Totals t = totals(out.store->space1.modelSpace);
            // Lines h apart cover the area once: length x spacing is the area, give or take
            // one spacing along the boundary.
            EXPECT_NEAR(t.lineLength * h, area(outer), perimeter(outer) * h) << scale;
            EXPECT_EQ(t.solids, 0);
        }
    }
}

TEST(MorritHatch, HatchStyleChoosesTheFilledIslands) {
    // Three nested squares of sides 8, 4 and 2 (areas 64, 16, 4).
    auto square = [](double h) { return std::vector<P>{{-h, -h}, {h, -h}, {h, h}, {-h, h}}; };
    const std::vector<Groups> paths{polylinePath(square(4)), polylinePath(square(2)), polylinePath(square(1))};
    struct Row {
        int style;
        double area;
    };
    for (const Row& r : {Row{0, 64 - 16 + 4}, Row{1, 64 - 16}, Row{2, 64}}) {
        const LoadOutput solid = explode(hatch(paths, true, {}, r.style));
        ASSERT_EQ(solid.result, kLoadOk);
        EXPECT_NEAR(totals(solid.store->space1.modelSpace).solidArea, r.area, 1e-9) << r.style;
        // Horizontal lines one apart cover the same area: length = area.
        const Family f{0, {0, 0.5}, {0, 1}, {}};
        const LoadOutput lines = explode(hatch(paths, false, {f}, r.style));
        ASSERT_EQ(lines.result, kLoadOk);
        EXPECT_NEAR(totals(lines.store->space1.modelSpace).lineLength, r.area, 1e-9) << r.style;
    }
}

TEST(MorritHatch, WorkOnHugeBoundariesIsBounded) {
    // 100,000 boundary vertices: filling or hatching them would take hours; the hatch gives
    // its boundary alone.
    std::mt19937_64 rng(5);
    const std::vector<P> outer = star(rng, 100000, 0.5, 1.0, 1.0);
    const Family dense{30, {0, 0}, {-0.5 * 1e-4, 0.866 * 1e-4}, {}};
    for (bool solid : {true, false}) {
        const LoadOutput out = explode(hatch({polylinePath(outer)}, solid, {dense}));
        ASSERT_EQ(out.result, kLoadOk);
        const Totals t = totals(out.store->space1.modelSpace);
        EXPECT_EQ(t.solids + t.lines, 0) << solid;
        EXPECT_EQ(t.others, 1);
    }
    // Many hatches share one budget of made records.
    Groups many;
    const Family tight{0, {0, 0}, {0, 0.0001}, {}};
    for (int i = 0; i < 12; ++i) {
        const Groups h = hatch({polylinePath({{0, 0}, {1, 0}, {1, 19.99}, {0, 19.99}})}, false, {tight});
        many.insert(many.end(), h.begin(), h.end());
    }
    const LoadOutput out = explode(many);
    ASSERT_EQ(out.result, kLoadOk);
    const Totals t = totals(out.store->space1.modelSpace);
    EXPECT_LE(t.lines, 2000000);
    EXPECT_GE(t.lines, 1999000);
}

TEST(MorritHatch, DashesDotsAndDegenerateFamilies) {
    const std::vector<P> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    struct Row {
        Family family;
        int lines, points;
        double length;
    };
    const Row rows[] = {
        {{0, {0, 0.5}, {0, 1}, {}}, 10, 0, 100},
        {{0, {0, 0.5}, {0, 1}, {1, -1}}, 50, 0, 50},
        {{0, {0, 0.5}, {0, 1}, {0, -1}}, 0, 100, 0},
        {{0, {0, 0.5}, {0.5, 1}, {1, -1}}, 55, 0, 50},  // shifted dashes: cut pieces at the ends
        {{90, {0.5, 0}, {-1, 0}, {}}, 10, 0, 100},
        {{0, {0, 0}, {1, 0}, {}}, 0, 0, 0},             // offset along the lines: no spacing
        {{45, {0, 0}, {0, 0}, {}}, 0, 0, 0},            // no offset at all
    };
    for (const Row& r : rows) {
        const LoadOutput out = explode(hatch({polylinePath(square)}, false, {r.family}));
        ASSERT_EQ(out.result, kLoadOk);
        const Totals t = totals(out.store->space1.modelSpace);
        EXPECT_EQ(t.points, r.points) << r.family.angle << " " << r.family.offset.x;
        EXPECT_NEAR(t.lineLength, r.length, 1e-9) << r.family.angle << " " << r.family.offset.x;
        if (r.family.offset.x == 0.5) EXPECT_GE(t.lines, 50);
        else EXPECT_EQ(t.lines, r.lines);
    }
    // A boundary collapsed to one point gives its boundary record and nothing else.
    const LoadOutput flat = explode(hatch({polylinePath({{1, 1}, {1, 1}, {1, 1}})}, true));
    ASSERT_EQ(flat.result, kLoadOk);
    const Totals t = totals(flat.store->space1.modelSpace);
    EXPECT_EQ(t.solids, 0);
    EXPECT_EQ(t.others, 1);
}

TEST(MorritHatch, EdgeBoundariesBecomeTheirOwnRecords) {
    // A half disc: a clockwise arc from 0 to 180 degrees (stored mirrored) and its diameter,
    // plus an elliptic edge and a spline edge in a second path.
    const Groups path1{{92, "1"}, {93, "2"},
                       {72, "2"}, {10, "0"}, {20, "0"}, {40, "2"}, {50, "0"}, {51, "180"}, {73, "0"},
                       {72, "1"}, {10, "-2"}, {20, "0"}, {11, "2"}, {21, "0"}, {97, "0"}};
    const Groups path2{{92, "1"}, {93, "2"},
                       {72, "3"}, {10, "10"}, {20, "0"}, {11, "3"}, {21, "0"}, {40, "0.5"}, {50, "0"}, {51, "90"}, {73, "1"},
                       {72, "4"}, {94, "2"}, {73, "0"}, {74, "0"}, {95, "6"}, {96, "3"},
                       {40, "0"}, {40, "0"}, {40, "0"}, {40, "1"}, {40, "1"}, {40, "1"},
                       {10, "10"}, {20, "1.5"}, {10, "13"}, {20, "3"}, {10, "13"}, {20, "0"}, {97, "0"}};
    const LoadOutput out = explode(hatch({path1, path2}, true));
    ASSERT_EQ(out.result, kLoadOk);
    const RecordList& ms = out.store->space1.modelSpace;
    std::vector<std::string> boundary;
    double solidArea = 0;
    for (size_t i = 0; i < ms.count(); ++i) {
        const Record r = ms.at(i);
        if (r.kind() == kSolid) {
            const double w0 = engGetItemReal(r, 11) - engGetItemReal(r, 10);
            const double w1 = engGetItemReal(r, 13) - engGetItemReal(r, 12);
            solidArea += (w0 + w1) / 2 * (engGetItemReal(r, 22) - engGetItemReal(r, 20));
            continue;
        }
        boundary.emplace_back(r.typeName());
        if (r.kind() == kArc) {
            EXPECT_DOUBLE_EQ(engGetItemReal(r, 50), 180.0);
            EXPECT_DOUBLE_EQ(engGetItemReal(r, 51), 360.0);
            EXPECT_DOUBLE_EQ(engGetItemReal(r, 40), 2.0);
        } else if (r.kind() == kEllipse) {
            EXPECT_DOUBLE_EQ(engGetItemReal(r, 11), 3.0);
            EXPECT_DOUBLE_EQ(engGetItemReal(r, 40), 0.5);
            EXPECT_NEAR(engGetItemReal(r, 41), 0.0, 1e-12);
            EXPECT_NEAR(engGetItemReal(r, 42), kPi / 2, 1e-12);
        } else if (r.kind() == kSpline) {
            EXPECT_EQ(engGetItemInt(r, 71), 2);
            EXPECT_EQ(engGetItemList(r, 40).size(), 6u);
            EXPECT_EQ(engGetItemList(r, 10).size(), 3u);
        }
    }
    EXPECT_EQ(boundary, (std::vector<std::string>{"ARC", "LINE", "ELLIPSE", "SPLINE"}));
    // The lower half disc of radius 2 plus the region of the second path (flattened).
    EXPECT_GT(solidArea, 2 * kPi * 0.98);
}

TEST(MorritHatch, CorpusHatchesDrawnAsRecords) {
    const QString dir = tvtest::corpusDir();
    const QString file = dir + "/dxf/acad2018_hatch_solid_islands.dxf";
    if (dir.isEmpty() || !QFile::exists(file)) GTEST_SKIP() << "corpus file missing";
    QTemporaryDir tmp;
    const QString options = tmp.filePath("dxfcv.chg");
    ASSERT_TRUE(writeOptions(options, {{"HATCH_IGNORE_MODE", "2"}}));
    ASSERT_EQ(loadThroughEngine(file, options).status.result, kLoadOk);
    const RecordList& ms = engGetRoot().space(1)->modelSpace;
    QPainterPath solids, strokes;
    for (size_t i = 0; i < ms.count(); ++i) {
        const Record r = ms.at(i);
        auto pt = [&](int code) { return QPointF(engGetItemReal(r, code), engGetItemReal(r, code + 10)); };
        switch (r.kind()) {
        case kSolid: {
            QPolygonF q{pt(10), pt(11), pt(13), pt(12)};
            solids.addPolygon(q);
            solids.closeSubpath();
            break;
        }
        case kLine:
            strokes.moveTo(pt(10));
            strokes.lineTo(pt(11));
            break;
        case kLwpolyline: {
            const auto xs = engGetItemList(r, 10), ys = engGetItemList(r, 20);
            for (size_t k = 0; k < xs.size() && k < ys.size(); ++k) {
                if (k == 0) strokes.moveTo(xs[k].real, ys[k].real);
                else strokes.lineTo(xs[k].real, ys[k].real);
            }
            if (engGetItemInt(r, 70) & 1) strokes.closeSubpath();
            break;
        }
        case kArc:
        case kCircle: {
            const double rad = engGetItemReal(r, 40);
            const QPointF c = pt(10);
            const double a0 = r.kind() == kArc ? engGetItemReal(r, 50) : 0;
            double a1 = r.kind() == kArc ? engGetItemReal(r, 51) : 360;
            while (a1 <= a0) a1 += 360;
            strokes.arcMoveTo(QRectF(c.x() - rad, c.y() - rad, 2 * rad, 2 * rad), -a0);
            strokes.arcTo(QRectF(c.x() - rad, c.y() - rad, 2 * rad, 2 * rad), -a0, -(a1 - a0));
            break;
        }
        default:
            break;
        }
    }
    const QRectF box = solids.boundingRect().united(strokes.boundingRect());
    ASSERT_FALSE(box.isEmpty());
    QImage img(800, 800, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = 760.0 / std::max(box.width(), box.height());
    p.translate(20, 780);
    p.scale(s, -s);
    p.translate(-box.left(), -box.top());
    p.fillPath(solids, QColor(80, 140, 220));
    p.setPen(QPen(Qt::black, 0));
    p.drawPath(strokes);
    p.end();
    EXPECT_TRUE(img.save(tvtest::artifactPath("morrit_hatch_records.png")));
    EXPECT_FALSE(solids.isEmpty());
}

// A hatch whose pattern cannot be laid out at its coordinates ends: dashes below the rounding
// step far from the origin, line numbers past 2^53, sweeps of absurd angles. Run in a child
// with an alarm, so that a hang fails the test instead of the suite.
TEST(MorritHatchDeathTest, PatternsFarFromTheOriginEnd) {
    const double far = 1e20;
    const std::vector<P> square{{far, far}, {far + 98304, far}, {far + 98304, far + 98304}, {far, far + 98304}};
    const Groups farArc{{92, "1"}, {93, "2"},
                        {72, "2"}, {10, "0"}, {20, "0"}, {40, "1"}, {50, "1e300"}, {51, "-1e300"}, {73, "1"},
                        {72, "1"}, {10, "-1"}, {20, "0"}, {11, "1"}, {21, "0"}, {97, "0"}};
    struct Row {
        const char* what;
        Groups entity;
    };
    const Row rows[] = {
        // The square from 1e20 to 1e20 + 98304 with dashes [1, -1]: 637 bytes as a file.
        {"dashes below the step", hatch({polylinePath(square)}, false, {{0, {0, 0}, {0, 1}, {1, -1}}})},
        {"line numbers past 2^53", hatch({polylinePath(square)}, false, {{0, {0, 0}, {0, 1}, {}}})},
        {"lines at 45 degrees", hatch({polylinePath(square)}, false, {{45, {0, 0}, {-0.7, 0.7}, {0.5, -0.25, 0}}})},
        {"arc edge of absurd angles", hatch({farArc}, true)},
    };
    for (const Row& r : rows) {
        EXPECT_EXIT(
            {
                ::alarm(120);
                const LoadOutput out = explode(r.entity);
                if (out.result != kLoadOk || !out.store) std::exit(2);
                const Totals t = totals(out.store->space1.modelSpace);
                // The boundary always comes; what the pattern gives stays within the budget.
                std::exit(t.others >= 1 && t.lines <= 200000 ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << r.what;
    }
}

TEST(MorritHatch, PatternDashesStillReachTheirEndJustInsideTheRoundingStep) {
    // At 2^40 the step of a double is 2^-12: dashes of 1 and gaps of 1 still lay out exactly.
    const double at = 1099511627776.0;
    const std::vector<P> square{{at, 0}, {at + 100, 0}, {at + 100, 10}, {at, 10}};
    const LoadOutput out = explode(hatch({polylinePath(square)}, false, {{0, {at, 0.5}, {0, 1}, {1, -1}}}));
    ASSERT_EQ(out.result, kLoadOk);
    const Totals t = totals(out.store->space1.modelSpace);
    EXPECT_EQ(t.lines, 500);
    EXPECT_NEAR(t.lineLength, 500, 1e-6);
}

// A hatch with extrusion (0, 0, -1) has its boundary and pattern in object coordinates whose x
// axis is the world's -x: its records land mirrored, at every scale.
TEST(MorritHatch, MirroredExtrusionLandsMirrored) {
    for (double scale : {1e-3, 1.0, 1e5}) {
        const std::vector<P> ocs{{10 * scale, 0}, {20 * scale, 0}, {20 * scale, 5 * scale}, {10 * scale, 5 * scale}};
        const Groups arcPath{{92, "1"}, {93, "2"},
                             {72, "2"}, {10, hatchNum(40 * scale)}, {20, "0"}, {40, hatchNum(5 * scale)}, {50, "0"}, {51, "180"},
                             {73, "1"},
                             {72, "1"}, {10, hatchNum(35 * scale)}, {20, "0"}, {11, hatchNum(45 * scale)}, {21, "0"}, {97, "0"}};
        for (bool solid : {true, false}) {
            Groups h = hatch({polylinePath(ocs), arcPath}, solid, {{30, {0, 0}, {-0.5 * scale, 0.866 * scale}, {}}});
            // The extrusion goes among the groups before the paths.
            h.insert(h.begin() + 5, {{210, "0"}, {220, "0"}, {230, "-1"}});
            const LoadOutput out = explode(h);
            ASSERT_EQ(out.result, kLoadOk);
            const RecordList& ms = out.store->space1.modelSpace;
            double minX = HUGE_VAL, maxX = -HUGE_VAL;
            bool sawArc = false;
            for (size_t i = 0; i < ms.count(); ++i) {
                const Record r = ms.at(i);
                if (r.kind() == kLine) {
                    for (int c : {10, 11}) {
                        minX = std::min(minX, engGetItemReal(r, c));
                        maxX = std::max(maxX, engGetItemReal(r, c));
                    }
                    const double dx = engGetItemReal(r, 11) - engGetItemReal(r, 10);
                    const double dy = engGetItemReal(r, 21) - engGetItemReal(r, 20);
                    // Pattern lines at 30 degrees become lines at 150 (or the boundary's diameter).
                    if (dy != 0) {
                        EXPECT_NEAR(std::atan2(dy, dx) * 180 / kPi, 150, 1e-6) << scale;
                    }
                } else if (r.kind() == kLwpolyline) {
                    for (const Item& x : engGetItemList(r, 10)) {
                        minX = std::min(minX, x.real);
                        maxX = std::max(maxX, x.real);
                    }
                } else if (r.kind() == kArc) {
                    sawArc = true;
                    EXPECT_NEAR(engGetItemReal(r, 10), -40 * scale, 1e-9 * scale);
                    // The upper half circle stays the upper half: 0..180 mirrored is 0..180.
                    EXPECT_NEAR(engGetItemReal(r, 50), 0, 1e-9);
                    EXPECT_NEAR(engGetItemReal(r, 51), 180, 1e-9);
                }
            }
            EXPECT_TRUE(sawArc);
            EXPECT_NEAR(minX, -45 * scale, 1e-9 * scale) << scale << " " << solid;
            EXPECT_NEAR(maxX, -10 * scale, 1e-9 * scale) << scale << " " << solid;
            if (solid) {
                EXPECT_NEAR(totals(ms).solidArea, 50 * scale * scale + 0.5 * kPi * 25 * scale * scale,
                            0.01 * 25 * scale * scale);
            }
        }
    }
}

TEST(MorritHatch, MadeRecordsNameTheHatchTheyCameFrom) {
    const std::vector<P> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    Groups entities{{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}};
    const Groups h = hatch({polylinePath(square)}, true);
    entities.insert(entities.end(), h.begin(), h.end());
    const Groups solidRecord{{0, "SOLID"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}, {12, "0"}, {22, "1"}};
    entities.insert(entities.end(), solidRecord.begin(), solidRecord.end());
    const LoadOutput out = explode(entities);
    ASSERT_EQ(out.result, kLoadOk);
    const RecordList& ms = out.store->space1.modelSpace;
    ASSERT_GE(ms.count(), 4u);
    EXPECT_FALSE(ms.at(0).madeFrom()); // the LINE of the file
    EXPECT_FALSE(ms.at(ms.count() - 1).madeFrom()); // the SOLID of the file
    int made = 0;
    for (size_t i = 1; i + 1 < ms.count(); ++i) {
        const Record from = ms.at(i).madeFrom();
        ASSERT_TRUE(from);
        EXPECT_EQ(from.typeName(), "HATCH");
        ++made;
    }
    EXPECT_GE(made, 2); // at least one SOLID of the fill and the boundary
}

// Clockwise arc and ellipse edges run from their end to their start: the filled outline
// follows the boundary through them instead of cutting the corner back to their start.
TEST(MorritHatch, ClockwiseEdgesKeepTheirOutlineClosed) {
    for (double scale : {1e-3, 1.0, 1e5}) {
        const std::string r = hatchNum(2 * scale), minusR = hatchNum(-2 * scale);
        // Lower half disc: clockwise from 0 down to -180 degrees (stored as 0..180), then the
        // diameter back; and the same with a half ellipse of ratio 0.5.
        const Groups arc{{92, "1"}, {93, "2"},
                         {72, "2"}, {10, "0"}, {20, "0"}, {40, r}, {50, "0"}, {51, "180"}, {73, "0"},
                         {72, "1"}, {10, minusR}, {20, "0"}, {11, r}, {21, "0"}, {97, "0"}};
        const Groups ellipse{{92, "1"}, {93, "2"},
                             {72, "3"}, {10, "0"}, {20, "0"}, {11, r}, {21, "0"}, {40, "0.5"}, {50, "0"}, {51, "180"},
                             {73, "0"},
                             {72, "1"}, {10, minusR}, {20, "0"}, {11, r}, {21, "0"}, {97, "0"}};
        struct Row {
            const Groups* path;
            double area;
        };
        for (const Row& row : {Row{&arc, 2 * kPi}, Row{&ellipse, kPi}}) {
            const LoadOutput out = explode(hatch({*row.path}, true));
            ASSERT_EQ(out.result, kLoadOk);
            // Flattening to 5-degree chords keeps the area within 0.2 %.
            EXPECT_NEAR(totals(out.store->space1.modelSpace).solidArea, row.area * scale * scale,
                        0.002 * row.area * scale * scale)
                << scale;
        }
    }
}

// The hatches of one file share a bound on their work: past it a hatch gives its boundary
// alone, whatever its pattern would have cost.
TEST(MorritHatch, WorkOfAllHatchesOfALoadIsBounded) {
    std::mt19937_64 rng(9);
    // About 3e7 segment tests each: 10,000 boundary pieces (a convex outline: one interval a
    // line) against 3,000 pattern lines.
    const std::vector<P> outer = star(rng, 10000, 1.0, 1.0, 1.0);
    const Family dense{0, {0, 0}, {0, 2.0 / 3000}, {}};
    Groups many;
    const int hatches = 10;
    for (int i = 0; i < hatches; ++i) {
        const Groups h = hatch({polylinePath(outer)}, false, {dense});
        many.insert(many.end(), h.begin(), h.end());
    }
    const LoadOutput out = explode(many);
    ASSERT_EQ(out.result, kLoadOk);
    const RecordList& ms = out.store->space1.modelSpace;
    std::map<uint32_t, int> lines, boundaries;
    for (size_t i = 0; i < ms.count(); ++i) {
        const Record r = ms.at(i);
        const Record from = r.madeFrom();
        ASSERT_TRUE(from);
        if (r.kind() == kLine) ++lines[from.index()];
        else if (r.kind() == kLwpolyline) ++boundaries[from.index()];
    }
    EXPECT_EQ(boundaries.size(), size_t(hatches));
    // 2e8 units of work for the file, 3e7 a hatch: six hatches are drawn in full.
    EXPECT_EQ(lines.size(), 6u);
    for (const auto& [from, n] : lines) EXPECT_GT(n, 2000) << from;
}

// The records a hatch may give are first the boundary's: a pattern that fills the budget leaves
// room for them.
TEST(MorritHatch, BoundaryKeepsItsRecordsWhenThePatternFillsTheBudget) {
    std::mt19937_64 rng(4);
    // A jagged outline: every line of the dense family crosses it many times.
    const std::vector<P> outer = star(rng, 1500, 0.5, 1.0, 1.0);
    const Family dense{0, {0, 0}, {0, 1e-4}, {}};
    const LoadOutput out = explode(hatch({polylinePath(outer)}, false, {dense}));
    ASSERT_EQ(out.result, kLoadOk);
    const Totals t = totals(out.store->space1.modelSpace);
    EXPECT_EQ(t.others, 1); // the boundary
    EXPECT_EQ(t.lines + t.others, 200000);
}
