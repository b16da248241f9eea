// The facade's entity creators called by name: what each refuses (and that nothing is added
// then) and what each stores at several scales. Their undo steps are checked on a document
// (tests/app/automation_put_test.cpp).

#include "variant_args.h"

#include "automation/base_x.h"
#include "automation/int_ar_x.h"
#include "automation/sub_ent_grp_x.h"
#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/earc.h"
#include "db/core/ent_grp.h"
#include "db/core/fill.h"
#include "db/core/hole.h"
#include "db/core/line.h"
#include "db/core/nurbs.h"
#include "db/core/oval.h"
#include "db/core/paint.h"
#include "db/core/point.h"
#include "db/special/block.h"
#include "db/special/img_ent.h"
#include "db/text/atext.h"
#include "db/text/baln2.h"
#include "db/text/llin.h"
#include "db/text/ltext.h"
#include "db/text/marker2.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using plat::PDispRef;
using plat::PHResult;
using plat::PInvokeKind;
using plat::PVariant;

// Named, so that the helpers stay apart from other files built in one unit.
namespace bxputtest {

using dxtest::D;
using dxtest::L;
using dxtest::S;
using dxtest::T;

// Turns the degree table of the angle test into the radians the entities store.
constexpr double kPi = 3.14159265358979323846;

// A facade over a database of its own, with point arrays that live as long as it does.
struct Rig {
    // The facade works on the rig's own database, so the two must be torn down in order: the
    // destructor body releases x while db and arrays are still alive, because members are
    // destroyed after that body has run.
    Rig() : db(1), x(new CTvBaseX) { x->SetZlBase(&db); }
    ~Rig() { x->Release(); }
    // Goes through invoke by name, as an automation client would, so a misspelt name shows up as a
    // failed status with the name in the message. A Bool answer is widened to long and anything
    // else is read from i4, which lets one return type carry indexes, -1 and yes/no results.
    long call(const char* name, std::vector<PVariant> args) {
        PVariant r;
        EXPECT_EQ(x->invoke(QString::fromLatin1(name), PInvokeKind::Method, plat::PArgs(args), &r), plat::P_S_OK)
            << name;
        return r.vt == plat::PVt::Bool ? long(r.b) : long(r.i4);
    }
    // A point argument over doubles kept by the rig.
    PVariant P(std::vector<double> v) {
        // The variant refers to the vector instead of holding the numbers. The vector therefore
        // sits on the heap behind a unique_ptr: when arrays grows, the pointers move but the
        // vectors stay put, and arguments made earlier in the same call remain valid.
        arrays.push_back(std::make_unique<std::vector<double>>(std::move(v)));
        return PVariant::refArray(arrays.back().get());
    }
    int count() { return db.thisEntGrp()->ckGetEntCn(); }
    // Needs at least one entity, since an empty group would ask for index -1. Creators append, so
    // right after a successful call this is the new entity.
    CZlEnt* last() { return db.thisEntGrp()->ckGetEntAt(count() - 1); }
    template <class E>
    E* lastAs() {
        // Gives null when the newest entity is of another class, so a null check on the result
        // doubles as the check of the entity's class.
        return dynamic_cast<E*>(last());
    }
    CZlBase db;
    CTvBaseX* x;
    // Grows for as long as the rig lives. Nothing is dropped between calls, so an argument list
    // may be kept and used again.
    std::vector<std::unique_ptr<std::vector<double>>> arrays;
};

// An outline object: the square (0,0)-(s,s) as four line pieces in the given order.
PVariant squareOutline(Rig& rig, double s, std::vector<int> order = {0, 1, 2, 3}) {
    auto* outline = new CxSubEntGrp;
    // The first corner is repeated at the end so that piece i runs from c[i] to c[i + 1] without
    // wrapping: piece 3 goes from (0,s) back to (0,0). In the default order the square runs
    // counter-clockwise. With {0, 2, 1, 3} the top side follows the bottom one, and their ends do
    // not meet.
    const double c[5][2] = {{0, 0}, {s, 0}, {s, s}, {0, s}, {0, 0}};
    for (int i : order) {
        std::vector<PVariant> args{rig.P({c[i][0], c[i][1]}), rig.P({c[i + 1][0], c[i + 1][1]})};
        PVariant r;
        EXPECT_EQ(outline->invoke(QStringLiteral("AddLine"), PInvokeKind::Method, plat::PArgs(args), &r), plat::P_S_OK);
    }
    // Hands the reference obtained by new over to the variant, which is why there is no Release
    // here. The outline lives as long as a variant holds it.
    return PVariant::fromObject(PDispRef::adopt(outline));
}

double dist(const tagDVT2D& a, const tagDVT2D& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The arguments of putNurbs for a curve of the degree: knots, control points (x, y pairs) and,
// when weights are given, tangents at both ends.
std::vector<PVariant> nurbs(Rig& g, int degree, std::vector<double> knots, std::vector<double> ctrl,
                            std::vector<double> weights = {}) {
    // The flag and both counts are taken before the vectors are moved into the rig; read
    // afterwards, they would describe emptied vectors. Control points are x, y pairs, so six
    // numbers make three points.
    const bool rational = !weights.empty();
    const int nKnots = int(knots.size()), nCtrl = int(ctrl.size() / 2);
    // The list is positional and must keep its fourteen entries. Without weights an empty array
    // still fills the weights' place, and the two tangents become plain zeros.
    return {S(0),        S(degree), S(nKnots), g.P(std::move(knots)), S(nCtrl), g.P(std::move(ctrl)),
            g.P(std::move(weights)), S(0), D(0), rational ? g.P({1, 0}) : D(0), rational ? g.P({1, 0}) : D(0),
            D(0),        D(0),      D(0)};
}

// Calls that are refused: the failure value, and nothing added.
TEST(AutomationCreators, RefusedCallsAddNothing) {
    // The arguments are built by a function because they need the row's own rig to keep their
    // arrays. The expected result is stored per row because the failure value differs: -1 for the
    // creators in general, but 0 for putValue with a bad decimal count and for GetBlockPos.
    struct Row {
        const char* name;
        std::function<std::vector<PVariant>(Rig&)> args;
        long result;
    };
    // Rows aim at one bad argument where they can. The second putLine row has ends about 7e-7
    // apart at coordinates near 2e7, where doubles are still some 4e-9 apart, so the ends do
    // differ and the line is refused as too short. The first putNurbs row with a knot mismatch has
    // degree 2 and three control points, which need 3 + 2 + 1 = 6 knots but get 5. The putSpln row
    // with 1e300 uses finite numbers whose squares overflow a double.
    const Row rows[] = {
        {"putLine", [](Rig&) { return std::vector<PVariant>{D(0), D(0), D(0.0000005), D(0)}; }, -1},
        {"putLine", [](Rig&) { return std::vector<PVariant>{D(2e7), D(2e7), D(2e7 + 5e-7), D(2e7 - 5e-7)}; }, -1},
        {"putLine", [](Rig&) { return std::vector<PVariant>{D(0), D(0), D(2e15), D(0)}; }, -1},
        {"putLine", [](Rig&) { return std::vector<PVariant>{D(0), D(NAN), D(1), D(0)}; }, -1},
        {"putCircle", [](Rig&) { return std::vector<PVariant>{D(1), D(1), D(0)}; }, -1},
        {"putCircle", [](Rig&) { return std::vector<PVariant>{D(1), D(1), D(2e15)}; }, -1},
        {"putCircle", [](Rig&) { return std::vector<PVariant>{D(-2e15), D(1), D(1)}; }, -1},
        {"putArc", [](Rig&) { return std::vector<PVariant>{D(5), D(5), D(5), D(5), D(9), D(5), D(4), S(1)}; }, -1},
        {"putArc", [](Rig&) { return std::vector<PVariant>{D(5), D(5), D(9), D(5), D(5), D(5), D(4), S(1)}; }, -1},
        {"putArc", [](Rig&) { return std::vector<PVariant>{D(0), D(0), D(1), D(0), D(0), D(1), D(0), S(1)}; }, -1},
        {"putHole", [](Rig& g) { return std::vector<PVariant>{g.P({0, 0}), D(5e-7), D(0)}; }, -1},
        {"putHole", [](Rig&) { return std::vector<PVariant>{D(0), D(5), D(0)}; }, -1}, // no point array
        {"putOval", [](Rig& g) { return std::vector<PVariant>{g.P({0, 0}), D(3), D(0), D(0)}; }, -1},
        {"putEarc",
         [](Rig& g) { return std::vector<PVariant>{g.P({0, 0}), g.P({0, 0}), g.P({0, 5}), D(4), D(2), D(0), S(1)}; },
         -1},
        {"putClin", [](Rig& g) { return std::vector<PVariant>{g.P({0}), D(45)}; }, -1}, // array too short
        {"putLlin", [](Rig& g) { return std::vector<PVariant>{g.P({0, 0, 1, 1, 2, 0}), S(1)}; }, -1},
        {"putLlin", [](Rig& g) { return std::vector<PVariant>{g.P(std::vector<double>(12, 1.0)), S(6)}; }, -1},
        {"putLlin", [](Rig& g) { return std::vector<PVariant>{g.P({0, 0, 1, 1}), S(3)}; }, -1}, // fewer points
        {"putSytx", [](Rig& g) { return std::vector<PVariant>{g.P({0, 0}), S(1)}; }, -1},
        {"putValue", [](Rig& g) { return std::vector<PVariant>{g.P({0, 0}), D(3.14159), S(7)}; }, 0},
        {"putValue", [](Rig& g) { return std::vector<PVariant>{g.P({0, 0}), D(3.14159), S(-1)}; }, 0},
        {"putValue", [](Rig&) { return std::vector<PVariant>{D(0), D(3.14159), S(2)}; }, -1},
        {"putBaln", [](Rig& g) { return std::vector<PVariant>{g.P({0, 0}), g.P({9, 9}), D(0), T(u"1")}; }, -1},
        {"putBalnEx",
         [](Rig& g) { return std::vector<PVariant>{g.P({0, 0}), g.P({9, 9}), S(8), D(5), D(5), T(u"1")}; }, -1},
        {"putMakrEx", [](Rig& g) { return std::vector<PVariant>{g.P({0, 0}), S(2), D(5), D(0), T(u"1")}; }, -1},
        {"putMakr2Ex",
         [](Rig& g) { return std::vector<PVariant>{g.P({0, 0}), S(-1), D(5), D(5), T(u"1"), T(u"2")}; }, -1},
        {"putSpln", [](Rig& g) { return std::vector<PVariant>{S(1), g.P({0, 0, 1, 1}), S(0)}; }, -1},
        {"putSpln", [](Rig& g) { return std::vector<PVariant>{S(101), g.P(std::vector<double>(202, 1.0)), S(0)}; }, -1},
        {"putSpln", [](Rig& g) { return std::vector<PVariant>{S(3), g.P({-1e300, 0, 0, 1e300, 1e300, 0}), S(0)}; }, -1},
        {"putNurbs", [](Rig& g) { return nurbs(g, 0, {0, 0, 1, 1}, {0, 0, 1, 1}); }, -1},
        {"putNurbs", [](Rig& g) { return nurbs(g, 1, {}, {0, 0, 1, 1}); }, -1},
        // Curves the drawing's reader would refuse: knots that do not fit the control points,
        // knots that go back, a weight of 0.
        {"putNurbs", [](Rig& g) { return nurbs(g, 2, {0, 0, 0, 1, 1}, {0, 0, 1, 1, 2, 0}); }, -1},
        {"putNurbs", [](Rig& g) { return nurbs(g, 1, {0, 1, 0.5, 1}, {0, 0, 1e7, 1e7}); }, -1},
        {"putNurbs", [](Rig& g) { return nurbs(g, 1, {0, 0, 1, 1}, {0, 0, 1e-3, 1e-3}, {1, 0}); }, -1},
        {"putFill",
         [](Rig& g) { return std::vector<PVariant>{S(0), S(14), g.P({0, 0}), squareOutline(g, 10)}; }, -1},
        {"putFill",
         [](Rig& g) {
             // An automation object of the wrong class: the argument is an object, as putFill
             // expects, but not an outline.
             return std::vector<PVariant>{S(0), S(0), g.P({0, 0}),
                                          PVariant::fromObject(PDispRef::adopt(new CXIntAr))};
         },
         -1},
        {"putPaint", [](Rig& g) { return std::vector<PVariant>{squareOutline(g, 10, {0, 2, 1, 3})}; }, -1},
        {"putPaint", [](Rig& g) { return std::vector<PVariant>{squareOutline(g, 10, {0, 1, 2})}; }, -1}, // open
        {"putOffset", [](Rig& g) { return std::vector<PVariant>{squareOutline(g, 10), S(0), S(0), g.P({1})}; }, -1},
        {"putOffset", [](Rig& g) { return std::vector<PVariant>{squareOutline(g, 10), S(0), S(2), g.P({1})}; }, -1},
        {"putImage", [](Rig& g) { return std::vector<PVariant>{T(u""), g.P({0, 0}), D(1), D(0)}; }, -1},
        {"putBlock", [](Rig& g) { return std::vector<PVariant>{T(u"B"), g.P({0, 0}), S(0), S(0)}; }, -1},
        {"GetBlockPos", [](Rig& g) { return std::vector<PVariant>{L(1), g.P({0, 0})}; }, 0},
        {"GetBlockPos", [](Rig&) { return std::vector<PVariant>{L(1), D(0)}; }, 0},
    };
    // A fresh rig per row keeps the checks independent: an entity or undo step left behind by one
    // row cannot show up in the next.
    for (const Row& row : rows) {
        Rig rig;
        std::vector<PVariant> args = row.args(rig);
        // The name alone would be ambiguous, since several rows share a creator; the pointer
        // difference gives the row's place in the table, counted from 0.
        SCOPED_TRACE(testing::Message() << row.name << " (row " << (&row - rows) << ")");
        EXPECT_EQ(rig.call(row.name, std::move(args)), row.result);
        EXPECT_EQ(rig.count(), 0);
        // A refusal must come before an undo step is opened, or the user would get an undo that
        // changes nothing.
        EXPECT_FALSE(rig.db.ckIsUndoAble());
    }
}

// Entities built at small, unit and large sizes: their index, class and geometry.
TEST(AutomationCreators, GeometryAtEveryScale) {
    // Creators answer the index of the new entity, so the expected results below count up from 0
    // in a fresh rig. A call inserted in the middle shifts all the numbers after it. Tolerances
    // are multiplied by s so that the check is equally strict at 1e-3 and at 1e7.
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        Rig rig;
        EXPECT_EQ(rig.call("putLine", {D(s), D(2 * s), D(3 * s), D(2 * s)}), 0);
        auto* line = rig.lastAs<CZlLine>();
        ASSERT_NE(line, nullptr);
        // Compared exactly, because a line's ends are stored as given, without arithmetic.
        // Computed points further down get a tolerance.
        EXPECT_EQ(line->vs().x, s);
        EXPECT_EQ(line->ve().x, 3 * s);
        EXPECT_EQ(line->m_wLayer, rig.db.ckGetCurLayer());

        EXPECT_EQ(rig.call("putCircle", {D(s), D(-s), D(2 * s)}), 1);
        ASSERT_NE(rig.lastAs<CZlCirc>(), nullptr);
        EXPECT_EQ(rig.lastAs<CZlCirc>()->r, 2 * s);

        // Ends taken toward the given points, onto the circle.
        EXPECT_EQ(rig.call("putArc", {D(0), D(0), D(5 * s), D(0), D(0), D(0.5 * s), D(2 * s), S(1)}), 2);
        // With s = 1 the start is aimed at (5,0) and the end at (0,0.5) around the centre (0,0).
        // The radius is 2, so the stored ends are (2,0) and (0,2): one given point lay outside the
        // circle, the other inside.
        auto* arc = rig.lastAs<CZlArc>();
        ASSERT_NE(arc, nullptr);
        EXPECT_NEAR(dist(arc->vs(), {2 * s, 0}), 0, 1e-12 * s);
        EXPECT_NEAR(dist(arc->ve(), {0, 2 * s}), 0, 1e-12 * s);
        EXPECT_EQ(arc->dir, 1);

        EXPECT_EQ(rig.call("putHole", {rig.P({s, s}), D(3 * s), D(0)}), 3);
        ASSERT_NE(rig.lastAs<CZlHole>(), nullptr);
        // putHole takes a diameter where putCircle takes a radius: 3 at s = 1 is stored as r =
        // 1.5.
        EXPECT_EQ(rig.lastAs<CZlHole>()->r, 1.5 * s);

        EXPECT_EQ(rig.call("putEarc", {rig.P({0, 0}), rig.P({9 * s, 0}), rig.P({0, 9 * s}), D(4 * s), D(2 * s), D(0),
                                       S(0)}),
                  4);
        auto* earc = rig.lastAs<CZlEarc>();
        ASSERT_NE(earc, nullptr);
        // The given points set directions here as well, with a half-axis for each: at s = 1, (9,0)
        // comes down to (4,0) and (0,9) to (0,2).
        EXPECT_NEAR(dist(earc->vs(), {4 * s, 0}), 0, 1e-12 * s);
        EXPECT_NEAR(dist(earc->ve(), {0, 2 * s}), 0, 1e-12 * s);

        // A construction line through the point along the angle, whatever its length.
        EXPECT_EQ(rig.call("putClin", {rig.P({s, s}), D(90)}), 5);
        // A construction line has no class of its own; it is a CZlLine told apart by ckIsCLine.
        auto* clin = rig.lastAs<CZlLine>();
        ASSERT_NE(clin, nullptr);
        EXPECT_TRUE(clin->ckIsCLine());
        EXPECT_NEAR(clin->vs().x, s, 1e-9 * s);
        EXPECT_NEAR(clin->ve().x, s, 1e-9 * s);
        EXPECT_GT(clin->ve().y, clin->vs().y);
        // The given point lies midway between the ends. Below s = 1 the tolerance stays at 1e-9,
        // because the rounding follows the size of the ends and not the size of s.
        EXPECT_NEAR((clin->vs().y + clin->ve().y) / 2, s, 1e-9 * std::max(s, 1.0));

        // The array holds four points but the count says three, so the trailing 9, 9 must be left
        // out. The opposite case, a count larger than the array, is among the refused calls.
        EXPECT_EQ(rig.call("putLlin", {rig.P({0, 0, s, s, 2 * s, s, 9, 9}), S(3)}), 6);
        ASSERT_NE(rig.lastAs<CZlLlin>(), nullptr);
        ASSERT_EQ(rig.lastAs<CZlLlin>()->m_pts.size(), 3u);
        EXPECT_EQ(rig.lastAs<CZlLlin>()->m_pts[2].x, 2 * s);

        EXPECT_EQ(rig.call("putSpln", {S(4), rig.P({0, 0, s, s, 2 * s, 0, 3 * s, s}), S(0)}), 7);
        // putSpln stores the same class as putNurbs, so the type number is checked in addition to
        // the cast.
        auto* spline = rig.lastAs<CZlNurbs>();
        ASSERT_NE(spline, nullptr);
        EXPECT_EQ(spline->ckType(), 58);

        // Three control points of degree 2 with 3 + 2 + 1 = 6 knots. No weights are given, so the
        // curve must come out as not rational.
        EXPECT_EQ(rig.call("putNurbs", nurbs(rig, 2, {0, 0, 0, 1, 1, 1}, {0, 0, s, 2 * s, 2 * s, 0})), 8);
        auto* curve = rig.lastAs<CZlNurbs>();
        ASSERT_NE(curve, nullptr);
        EXPECT_EQ(curve->m_nurbs.degree(), 2);
        EXPECT_EQ(curve->m_nurbs.ctrlCount(), 3);
        EXPECT_FALSE(curve->m_nurbs.isRational());
        EXPECT_EQ(curve->m_wLayer, rig.db.ckGetCurLayer());
        // A rational curve takes its weights with the tangents.
        EXPECT_EQ(rig.call("putNurbs", nurbs(rig, 1, {0, 0, 1, 1}, {0, 0, s, s}, {1, 2})), 9);
        ASSERT_NE(rig.lastAs<CZlNurbs>(), nullptr);
        EXPECT_TRUE(rig.lastAs<CZlNurbs>()->m_nurbs.isRational());

        EXPECT_EQ(rig.call("putText", {rig.P({s, 2 * s}), T(u"abc")}), 10);
        ASSERT_NE(rig.lastAs<CZlAText>(), nullptr);
        EXPECT_EQ(rig.lastAs<CZlAText>()->m_vtRef.y, 2 * s);
        EXPECT_EQ(rig.lastAs<CZlAText>()->m_str, QStringLiteral("abc"));

        EXPECT_EQ(rig.call("putPoint", {rig.P({s, s}), S(3)}), 11);
        // Twelve calls and twelve entities: none of the creators above adds a helper entity beside
        // its result.
        EXPECT_EQ(rig.count(), 12);
    }
}

// Angles come in degrees and are stored in radians within one turn.
TEST(AutomationCreators, AnglesBroughtIntoOneTurn) {
    struct Row {
        double in, stored;
    };
    // The stored range includes 0 but not the full turn: 360 becomes 0. Several turns are taken
    // off at once, as in -720.5 + 3 * 360 = 359.5.
    for (const Row& row : {Row{-30, 330}, Row{390, 30}, Row{0, 0}, Row{360, 0}, Row{-720.5, 359.5}}) {
        SCOPED_TRACE(row.in);
        Rig rig;
        const double want = row.stored * kPi / 180;
        // Hole, oval and elliptic arc are tried with the same angle, since each has an angle field
        // of its own to be brought into range.
        ASSERT_EQ(rig.call("putHole", {rig.P({1, 1}), D(4), D(row.in)}), 0);
        EXPECT_NEAR(rig.lastAs<CZlHole>()->m_dAngle, want, 1e-12);
        ASSERT_EQ(rig.call("putOval", {rig.P({1, 1}), D(4), D(2), D(row.in)}), 1);
        EXPECT_NEAR(rig.lastAs<CZlOval>()->angle, want, 1e-12);
        ASSERT_EQ(rig.call("putEarc", {rig.P({0, 0}), rig.P({5, 0}), rig.P({0, 5}), D(4), D(2), D(row.in), S(1)}), 2);
        EXPECT_NEAR(rig.lastAs<CZlEarc>()->angle, want, 1e-12);
    }
}

// Shapes, sizes, texts and leaders as stored.
TEST(AutomationCreators, TextsShapesAndLeaders) {
    Rig rig;
    struct Shape {
        int in, stored;
    };
    // Shapes 2 and 3 are kept, while 0 and 7 fall back to 1 instead of being refused. One rig
    // serves the whole test, so results are compared with >= 0 and not with a fixed index.
    for (const Shape& sh : {Shape{7, 1}, Shape{0, 1}, Shape{2, 2}, Shape{3, 3}}) {
        ASSERT_GE(rig.call("putPoint", {rig.P({0, 0}), S(sh.in)}), 0);
        EXPECT_EQ(rig.lastAs<CZlPoint>()->byShape, sh.stored) << sh.in;
    }
    struct Value {
        int decimals;
        double value;
        const char* text;
    };
    // The text has a fixed number of decimals and no exponent: 2.5e7 with 0 decimals gives
    // "25000000" without a point, and -1e-3 with 6 decimals keeps its trailing zeros.
    for (const Value& v : {Value{2, 3.14159, "3.14"}, Value{0, 2.5e7, "25000000"}, Value{6, -1e-3, "-0.001000"}}) {
        ASSERT_GE(rig.call("putValue", {rig.P({0, 0}), D(v.value), S(v.decimals)}), 0);
        EXPECT_EQ(rig.lastAs<CZlAText>()->m_str, QString::fromLatin1(v.text));
    }
    // Two-row texts: an empty part is one space around the line break.
    ASSERT_GE(rig.call("putBaln2Ex", {rig.P({0, 0}), rig.P({20, 20}), S(1), D(8), D(6), T(u""), T(u"")}), 0);
    auto* b2 = rig.lastAs<CZlBaln2>();
    ASSERT_NE(b2, nullptr);
    EXPECT_EQ(b2->m_str, QString::fromUtf16(u" \xE084 "));
    EXPECT_EQ(b2->m_byKind, 1);
    EXPECT_EQ(b2->m_dSize2, 8); // size A: the second field
    EXPECT_EQ(b2->m_dSize, 6);
    ASSERT_GE(rig.call("putMakr2Ex", {rig.P({5, 5}), S(7), D(3), D(4), T(u"A"), T(u"")}), 0);
    auto* m2 = rig.lastAs<CZlMarker2>();
    ASSERT_NE(m2, nullptr);
    EXPECT_EQ(m2->m_str, QString::fromUtf16(u"A\xE084 "));
    // The same crossing as in the balloon: the first size given, 3, goes to m_dSize2 and the
    // second, 4, to m_dSize.
    EXPECT_EQ(m2->m_dSize2, 3);
    EXPECT_EQ(m2->m_dSize, 4);
    ASSERT_GE(rig.call("putBaln", {rig.P({0, 0}), rig.P({20, 20}), D(9), T(u"12")}), 0);
    auto* b = rig.lastAs<CZlBaln>();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->m_dSize, 9);
    // The single size of putBaln fills both size fields.
    EXPECT_EQ(b->m_dSize2, 9);
    EXPECT_EQ(b->m_byKind, 0);
    // The first point is the leader's tip and the second the balloon's centre; swapping them would
    // still yield a valid entity, so both are checked.
    EXPECT_EQ(b->m_vtTip.x, 0);
    EXPECT_EQ(b->m_vtCentre.x, 20);
    ASSERT_GE(rig.call("putMakr", {rig.P({5, 5}), D(7), T(u"M")}), 0);
    ASSERT_NE(rig.lastAs<CZlMarker>(), nullptr);
    EXPECT_EQ(rig.lastAs<CZlMarker>()->m_vtPos.x, 5);
    EXPECT_EQ(rig.lastAs<CZlMarker>()->m_dSize, 7);

    // Leader texts: the shelf's longer direction gives the text direction, its sign the placement.
    struct Shelf {
        double ex, ey;
        tagDVT2D dir;
        int place;
    };
    // The direction stays positive even when the shelf runs backwards: ex = -30 gives (1,0) like
    // ex = 30, and only the placement changes from 1 to 7. The short side of 1 makes sure that the
    // longer one decides.
    for (const Shelf& sh : {Shelf{30, 1, {1, 0}, 1}, Shelf{-30, 1, {1, 0}, 7}, Shelf{1, 30, {0, 1}, 1},
                            Shelf{1, -30, {0, 1}, 7}}) {
        SCOPED_TRACE(testing::Message() << sh.ex << "," << sh.ey);
        // The shelf starts at the second point, (10,10), so its end is given relative to that: the
        // first row ends at (40,11).
        ASSERT_GE(rig.call("putLtex", {rig.P({0, 0}), rig.P({10, 10}), rig.P({10 + sh.ex, 10 + sh.ey}), T(u"L")}), 0);
        auto* t = rig.lastAs<CZlLtext>();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->m_font.m_vtDir.x, sh.dir.x);
        EXPECT_EQ(t->m_font.m_vtDir.y, sh.dir.y);
        EXPECT_EQ(t->m_font.m_byPlace, sh.place);
        EXPECT_EQ(t->m_str, QStringLiteral("L"));
    }
}

// Fills and paints copy their outline; offsets add copies beside it. The client's outline
// object is never changed.
TEST(AutomationCreators, OutlinesFillsPaintsAndOffsets) {
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        Rig rig;
        // Pieces out of order: the fill reorders them, the paint does not.
        const PVariant shuffled = squareOutline(rig, s, {0, 2, 1, 3});
        ASSERT_EQ(rig.call("putFill", {S(0), S(0), rig.P({s / 2, s / 2}), shuffled}), 0);
        auto* fill = rig.lastAs<CZlFill>();
        ASSERT_NE(fill, nullptr);
        // The stored type is the pattern argument plus one: 0 becomes 1 here, and 13 becomes 14
        // below. An argument of 14 is among the refused calls.
        EXPECT_EQ(fill->ckGetFillType(), 1);
        EXPECT_EQ(fill->ckGetChainCn(), 1);
        EXPECT_EQ(fill->theSubGrp().ckGetCn(), 4);
        EXPECT_EQ(fill->ckGetPatValueCn(), 2);
        EXPECT_EQ(fill->theBaseVt().x, s / 2);
        // The cast is sound because squareOutline puts a CxSubEntGrp into the variant. The count
        // shows that the fill took copies and did not empty the client's object.
        EXPECT_EQ(static_cast<CxSubEntGrp*>(shuffled.obj.get())->thisSubGrp().ckGetCn(), 4);
        ASSERT_EQ(rig.call("putFill", {S(5), S(13), rig.P({0, 0}), squareOutline(rig, s)}), 1);
        EXPECT_EQ(rig.lastAs<CZlFill>()->ckGetFillType(), 14);
        // This refusal also proves that putFill sorted its own copies: had it reordered the
        // client's pieces, the paint would now accept them. Nothing is added, so the next paint
        // gets index 2.
        EXPECT_EQ(rig.call("putPaint", {shuffled}), -1);
        ASSERT_EQ(rig.call("putPaint", {squareOutline(rig, s)}), 2);
        ASSERT_NE(rig.lastAs<CZlPaint>(), nullptr);
        EXPECT_EQ(rig.lastAs<CZlPaint>()->ckGetChainCn(), 1);
        // Two offset copies of the square, the first one's index answered: outward with the
        // flag 0 (the square runs counter-clockwise), inward with 1.
        const PVariant curve = squareOutline(rig, s);
        ASSERT_EQ(rig.call("putOffset", {curve, S(0), S(2), rig.P({s / 10, s / 5})}), 3);
        // Two distances times four sides make eight separate lines, at indexes 3 to 10. The next
        // offset therefore starts at 11.
        EXPECT_EQ(rig.count(), 3 + 8);
        EXPECT_EQ(static_cast<CxSubEntGrp*>(curve.obj.get())->thisSubGrp().ckGetCn(), 4);
        ASSERT_EQ(rig.call("putOffset", {curve, S(1), S(1), rig.P({s / 10})}), 11);
        EXPECT_EQ(rig.count(), 11 + 4);
        // Looks at entities from up to but not including to. The start value of 1e300 stays if the
        // range holds no line, and the comparison then fails instead of passing by chance.
        const auto lowestX = [&](int from, int to) {
            double x = 1e300;
            for (int i = from; i < to; ++i)
                if (auto* l = dynamic_cast<CZlLine*>(rig.db.thisEntGrp()->ckGetEntAt(i)))
                    x = std::min({x, l->vs().x, l->ve().x});
            return x;
        };
        // The farther copy decides: at s = 1 the distances are 0.1 and 0.2, so the leftmost side
        // lies at -0.2. The inward copy below has its left side at +0.1.
        EXPECT_NEAR(lowestX(3, 11), -s / 5, 1e-9 * s);
        EXPECT_NEAR(lowestX(11, 15), s / 10, 1e-9 * s);
        EXPECT_TRUE(rig.db.ckIsUndoAble());
    }
}

// A picture that cannot be read adds nothing; a readable one is placed, scaled and turned.
TEST(AutomationCreators, ImagesNeedTheirPicture) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString corrupt = dir.filePath(QStringLiteral("broken.bmp"));
    {
        // The inner scope closes the file, so its bytes are on disk before the facade tries to
        // open it.
        QFile f(corrupt);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Starts with the bitmap signature, so a reader that looks at the first two bytes alone
        // would take it for a picture.
        f.write("BM this is no bitmap at all");
    }
    const QString good = dir.filePath(QStringLiteral("pic.bmp"));
    // The sides differ, 40 by 20, because a square picture would look the same after a quarter
    // turn and the extent check would prove nothing.
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(good, "BMP"));
    Rig rig;
    // Three ways to fail: no file, a file with bad contents, and a path that names a directory.
    for (const QString& path : {dir.filePath(QStringLiteral("missing.bmp")), corrupt, dir.path()}) {
        EXPECT_EQ(rig.call("putImage", {T(path), rig.P({0, 0}), D(1), D(0)}), -1) << path.toStdString();
        EXPECT_EQ(rig.count(), 0);
    }
    EXPECT_FALSE(rig.db.ckIsUndoAble());
    ASSERT_EQ(rig.call("putImage", {T(good), rig.P({10, 20}), D(2), D(0)}), 0);
    auto* placed = rig.lastAs<CZlImgEnt>();
    ASSERT_NE(placed, nullptr);
    EXPECT_TRUE(placed->IsImageValid());
    EXPECT_EQ(placed->m_vtPos.x, 10);
    EXPECT_EQ(placed->m_dScale, 2);
    CKDReg2D flat;
    placed->ckGetReg2D(&flat);
    ASSERT_EQ(rig.call("putImage", {T(good), rig.P({10, 20}), D(2), D(90)}), 1);
    CKDReg2D turned;
    rig.lastAs<CZlImgEnt>()->ckGetReg2D(&turned);
    // A quarter turn swaps the extent's sides.
    EXPECT_NEAR(turned.dx(), flat.dy(), 1e-6 * flat.dy());
    EXPECT_NEAR(turned.dy(), flat.dx(), 1e-6 * flat.dx());
    // The picture is readable here, so the refusal comes from the scale of 0.
    EXPECT_EQ(rig.call("putImage", {T(good), rig.P({0, 0}), D(0), D(0)}), -1);
}

// A block is made of the selection at the given base point; its position is read back by id.
TEST(AutomationCreators, BlocksAndTheirPositions) {
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        Rig rig;
        ASSERT_EQ(rig.call("putLine", {D(0), D(0), D(s), D(0)}), 0);
        ASSERT_EQ(rig.call("putLine", {D(0), D(s), D(s), D(s)}), 1);
        ASSERT_EQ(rig.call("putCircle", {D(5 * s), D(5 * s), D(s)}), 2);
        EXPECT_EQ(rig.call("putBlock", {T(u"B"), rig.P({s, s}), S(0), S(0)}), -1); // nothing selected
        // Selects the two lines and leaves the circle out, so that the block can be told apart
        // from one made of the whole drawing.
        rig.db.thisEntGrp()->ckSelOnEnt(0);
        rig.db.thisEntGrp()->ckSelOnEnt(1);
        EXPECT_EQ(rig.call("putBlock", {T(u"B"), rig.P({s, s}), S(2), S(0)}), -1); // flag
        EXPECT_EQ(rig.call("putBlock", {T(u"B"), rig.P({s, s}), S(0), S(3)}), -1); // mode
        // The refused calls leave the entities in place and also the selection, on which the next
        // call relies.
        EXPECT_EQ(rig.count(), 3);
        const long index = rig.call("putBlock", {T(u"部品"), rig.P({s / 2, 3 * s}), S(1), S(1)});
        // The two lines leave the top level and the block is appended, so the index is taken from
        // the count after the call: 1, not 3.
        ASSERT_EQ(index, rig.count() - 1);
        EXPECT_EQ(rig.count(), 2); // the circle and the block
        auto* block = rig.lastAs<CZlBlock>();
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->m_strName, QStringLiteral("部品"));
        EXPECT_EQ(block->coGetEntCn(), 2);
        EXPECT_TRUE(block->coIsBlkDetail());
        EXPECT_EQ(block->m_vtIns.y, 3 * s);
        // Sets a known id, so that the lookup below can be tried with one that exists, 77, and one
        // that does not, 78.
        block->ckSetID(77);
        // Starts at values the call must overwrite; -1 differs from both expected coordinates at
        // all three scales. The array belongs to the test, as the result is read from it
        // afterwards.
        std::vector<double> pos{-1, -1};
        EXPECT_EQ(rig.call("GetBlockPos", {L(77), PVariant::refArray(&pos)}), 1);
        EXPECT_EQ(pos[0], s / 2);
        EXPECT_EQ(pos[1], 3 * s);
        EXPECT_EQ(rig.call("GetBlockPos", {L(78), PVariant::refArray(&pos)}), 0);
    }
}

// One entity of each kind drawn through the facade's own bitmap output: every cell of the
// layout holds ink, and the picture is kept for people to look at.
TEST(AutomationCreators, EveryKindIsDrawn) {
    Rig rig;
    struct Cell {
        double x, y; // lower-left corner of a 50 x 50 cell
        std::function<long(Rig&, double, double)> put;
    };
    // Four columns by three rows of 50 make a drawing of 200 x 150, the same 4:3 shape as the
    // picture of 800 x 600. The shapes keep a margin inside their cells.
    const Cell cells[] = {
        {0, 0, [](Rig& g, double x, double y) { return g.call("putLine", {D(x + 5), D(y + 5), D(x + 45), D(y + 45)}); }},
        {50, 0, [](Rig& g, double x, double y) { return g.call("putCircle", {D(x + 25), D(y + 25), D(18)}); }},
        {100, 0,
         [](Rig& g, double x, double y) {
             // The two aim points lie 25 from the centre, on the cell's border, but the radius of
             // 18 keeps the arc inside.
             return g.call("putArc", {D(x + 25), D(y + 25), D(x + 50), D(y + 25), D(x + 25), D(y + 50), D(18), S(1)});
         }},
        {150, 0, [](Rig& g, double x, double y) { return g.call("putHole", {g.P({x + 25, y + 25}), D(30), D(30)}); }},
        {0, 50, [](Rig& g, double x, double y) { return g.call("putOval", {g.P({x + 25, y + 25}), D(20), D(10), D(30)}); }},
        {50, 50,
         [](Rig& g, double x, double y) {
             return g.call("putEarc", {g.P({x + 25, y + 25}), g.P({x + 45, y + 25}), g.P({x + 5, y + 25}), D(20),
                                       D(12), D(0), S(1)});
         }},
        {100, 50,
         [](Rig& g, double x, double y) {
             return g.call("putLlin", {g.P({x + 5, y + 5, x + 25, y + 40, x + 45, y + 40}), S(3)});
         }},
        {150, 50,
         [](Rig& g, double x, double y) {
             return g.call("putSpln", {S(4), g.P({x + 5, y + 5, x + 20, y + 45, x + 30, y + 5, x + 45, y + 45}), S(0)});
         }},
        {0, 100,
         [](Rig& g, double x, double y) {
             // The outline is built at the origin, so the finished fill has to be moved into its
             // cell. The index is kept first, so the assertion still sees what the creator
             // answered.
             std::vector<PVariant> a{S(0), S(0), g.P({x, y}), squareOutline(g, 40)};
             const long i = g.call("putFill", a);
             g.last()->ckMove(x + 5, y + 5);
             return i;
         }},
        {50, 100,
         [](Rig& g, double x, double y) {
             const long i = g.call("putPaint", {squareOutline(g, 40)});
             g.last()->ckMove(x + 5, y + 5);
             return i;
         }},
        {100, 100,
         [](Rig& g, double x, double y) {
             return g.call("putBaln", {g.P({x + 5, y + 5}), g.P({x + 30, y + 30}), D(15), T(u"12")});
         }},
        {150, 100,
         [](Rig& g, double x, double y) {
             // The control point at y + 85 lies outside the cell, but the curve does not reach it:
             // its top is 5/4 + 85/2 + 5/4 = 45 above y. The weights are a plain 0 here instead of
             // an array, which is accepted for a curve that is not rational.
             return g.call("putNurbs", {S(0), S(2), S(6), g.P({0, 0, 0, 1, 1, 1}), S(3),
                                        g.P({x + 5, y + 5, x + 25, y + 85, x + 45, y + 5}), D(0), S(0), D(0), D(0),
                                        D(0), D(0), D(0), D(0)});
         }},
    };
    // Stops at the first refused entity, since a missing one would only show up later as an empty
    // cell.
    for (const Cell& c : cells) ASSERT_GE(c.put(rig, c.x, c.y), 0) << c.x << "," << c.y;
    QTemporaryDir dir;
    const QString bmp = dir.filePath(QStringLiteral("creators.bmp"));
    ASSERT_EQ(rig.call("saveBmp", {T(bmp), S(800), S(600)}), 1);
    // A bitmap that cannot be read stays a null image through the conversion, so the assertion
    // below catches it before pixels are read.
    const QImage image = QImage(bmp).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(tvtest::artifactPath(QStringLiteral("automation_creators.png")), "PNG"));
    // The drawing's corners on the picture from its ink: every cell has some.
    const QRgb paper = image.pixel(0, 0);
    // The bounds start inside out. A blank picture leaves x1 at -1 and x0 at the width, and the
    // assertions after the scan fail.
    int x0 = image.width(), x1 = -1, y0 = image.height(), y1 = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != paper) {
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    ASSERT_GT(x1, x0);
    ASSERT_GT(y1, y0);
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 3; ++row) {
            const int cx0 = x0 + (x1 - x0) * col / 4, cx1 = x0 + (x1 - x0) * (col + 1) / 4;
            // Picture rows count downwards while the drawing's y goes up, so row 0 is measured
            // from the bottom, y1. With ink from 0 to 570, row 0 covers 380 to 569.
            const int cy1 = y1 - (y1 - y0) * row / 3, cy0 = y1 - (y1 - y0) * (row + 1) / 3;
            int ink = 0;
            for (int y = cy0; y < cy1; ++y)
                for (int x = cx0; x < cx1; ++x) ink += image.pixel(x, y) != paper;
            // The cells are cut from the ink's extent and not from the layout itself, so their
            // borders are off by a few pixels. Asking for more than 20 keeps a stray edge of a
            // neighbour from counting as a drawn shape.
            EXPECT_GT(ink, 20) << "cell " << col << "," << row;
        }
}

} // namespace bxputtest
