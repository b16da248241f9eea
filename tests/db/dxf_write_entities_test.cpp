// The entity loop and the curve writers of DXF output: round trips read back by the engine and
// by ezdxf, the attribute rules of the loop, and curves at many scales.
#include "tests/db/dxf_write_support.h"

#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/earc.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/line.h"
#include "db/core/nurbs.h"
#include "db/core/oval.h"
#include "db/core/pic_info.h"
#include "db/core/point.h"
#include "db/core/spline.h"
#include "db/draw/kui.h"
#include "db/dxf/read/cnv_dxf.h"
#include "db/dxf/records/dxf_records.h"
#include "db/geom/mvar.h"
#include "db/geom/sub_grp.h"
#include "db/geom/sub_marks.h"
#include "db/geom/sub_pieces.h"
#include "db/special/block.h"
#include "db/special/datum.h"
#include "db/special/plist.h"
#include "db/special/tol_ln.h"
#include "db/special/toler.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <memory>
#include <random>

using namespace dxfwrite;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Every entity of the model space (and of the blocks) as ezdxf reads it.
const char* const kDumpScript = R"PY(
import sys, json, ezdxf
doc = ezdxf.readfile(sys.argv[1])
def xy(p): return [p[0], p[1]]
def dump(e):
    d = {"type": e.dxftype(), "layer": e.dxf.get("layer", ""), "color": e.dxf.get("color", 256),
         "linetype": e.dxf.get("linetype", "BYLAYER")}
    t = d["type"]
    if t == "LINE": d["g"] = xy(e.dxf.start) + xy(e.dxf.end)
    elif t == "CIRCLE": d["g"] = xy(e.dxf.center) + [e.dxf.radius]
    elif t == "ARC": d["g"] = xy(e.dxf.center) + [e.dxf.radius, e.dxf.start_angle, e.dxf.end_angle]
    elif t == "ELLIPSE": d["g"] = xy(e.dxf.center) + xy(e.dxf.major_axis) + [e.dxf.ratio, e.dxf.start_param, e.dxf.end_param]
    elif t == "POINT": d["g"] = xy(e.dxf.location)
    elif t == "SPLINE": d["g"] = [c for p in e.control_points for c in xy(p)]; d["degree"] = e.dxf.degree
    elif t == "POLYLINE": d["g"] = [c for v in e.vertices for c in xy(v.dxf.location)]; d["closed"] = e.is_closed
    elif t == "INSERT": d["g"] = xy(e.dxf.insert) + [e.dxf.xscale, e.dxf.rotation]; d["name"] = e.dxf.name
    elif t == "SOLID": d["g"] = [c for i in range(4) for c in xy(e.dxf.get("vtx%d" % i))]
    return d
out = {"model": [dump(e) for e in doc.modelspace()], "blocks": {}}
for b in doc.blocks:
    if b.name.startswith("*Model") or b.name.startswith("*Paper"): continue
    out["blocks"][b.name] = [dump(e) for e in b]
print(json.dumps(out))
)PY";

// Tests build entities in the fixture's group, set options in out, call writeAs, and compare the
// file as read by the engine and by ezdxf. Tests that need single writer calls skip writeAs and
// drive cnv by hand: tablesOnly, then _coCDxfOutModel_Paper_Block, then the entities, then finish.
class DxfWriteEntities : public DrawingWriteFixture {
protected:
    // The type number must be the one whose class is T: the static_cast at the end is unchecked,
    // so a wrong pair would be undefined behaviour rather than a failed test.
    template <class T>
    T* add(int type, WORD flags = 0) {
        CZlEnt* e = CZlEnt::ckCreate(type, group());
        EXPECT_TRUE(e);
        e->m_wLayer = 1;
        e->m_byLType = 1;
        e->m_byPen1 = 1;
        e->m_wFlag = flags;
        // Inserting at the current count appends, so file order follows the order of the add
        // calls. Tests that index the records depend on this.
        group()->ckInsert(group()->ckGetEntCn(), e, 1);
        return static_cast<T*>(e);
    }
    CZlLine* line(double x1, double y1, double x2, double y2, WORD flags = 0) {
        auto* l = add<CZlLine>(1, flags);
        l->vs() = {x1, y1};
        l->ve() = {x2, y2};
        return l;
    }
    // Centre, end points and radius are stored as given and are not checked against each other, so
    // the caller must pass points that lie on the circle. With dir 1 the arc runs
    // counter-clockwise from the first point to the second, with 0 clockwise.
    CZlArc* arc(tagDVT2D c, tagDVT2D from, tagDVT2D to, double r, int dir) {
        auto* a = add<CZlArc>(4);
        a->vc() = c;
        a->vs() = from;
        a->ve() = to;
        a->r = r;
        a->dir = dir;
        return a;
    }
    // Builds a curve with clamped, evenly stepped knots, so an open one starts on the first
    // control point and ends on the last. Degree 3 with 7 points needs 7 + 3 + 1 = 11 knots: 0 0 0
    // 0 1 2 3 4 4 4 4.
    CZlNurbs* nurbs(int degree, const std::vector<tagDVT2D>& ctrl, bool closed) {
        auto* n = add<CZlNurbs>(58);
        std::vector<double> knots;
        const int nk = int(ctrl.size()) + degree + 1;
        for (int i = 0; i < nk; ++i) knots.push_back(std::clamp(i - degree, 0, int(ctrl.size()) - degree));
        EXPECT_TRUE(n->m_nurbs.ckSetCurve(degree, int(ctrl.size()), ctrl.data(), nullptr, nk, knots.data()));
        // Closing sets a flag on the curve and leaves the control points as they are; the first
        // one is not repeated at the end.
        if (closed) n->m_nurbs.m_wFlag |= _CZlNurbs::F_CLOSE;
        return n;
    }
    // Writes the group in the version; the file's path (empty when the write failed).
    QString writeAs(int version, const QString& name) {
        // A new converter for each write, kept in cnv after the call so that a test can ask it for
        // the layer and line-type names it used.
        cnv = std::make_unique<CCnvDXF>(group());
        cnv->m_prms.m_out = out;
        // The version argument overrides whatever out holds. Because out is copied, it keeps the
        // test's settings for the next write.
        cnv->m_prms.m_out.m_nOutDataType = version;
        const QString file = path(name);
        // Any result but 1 becomes an empty string, which is how the failure tests recognise a
        // refused write.
        if (cnv->coCDxfWrite(file) != 1) return {};
        return file;
    }
    // ezdxf's entities of the file; null object without ezdxf.
    QJsonObject dump(const QString& file) {
        // An empty object tells the caller that ezdxf is missing; callers test isEmpty before they
        // index into the result.
        if (tvtest::ezdxfPython().isEmpty()) return {};
        ezdxfClean(file);
        QByteArray json;
        QString why;
        EXPECT_TRUE(tvtest::ezdxfScriptOutput(QString::fromUtf8(kDumpScript), {file}, &json, &why)) << why.toStdString();
        return QJsonDocument::fromJson(json).object();
    }
    // The numbers of "g" in the order the script put them there, so their meaning depends on the
    // entity type: an ARC gives centre x, centre y, radius, start and end angle in degrees.
    static std::vector<double> geom(const QJsonObject& e) { return jsonNumbers(e[QStringLiteral("g")]); }
    // Options for the next writeAs. They stay set from one write to the next within a test, so a
    // loop over rows must set every option its rows vary.
    _CZlDxfOutPrmStrs out;
};

// ---- curves

TEST_F(DxfWriteEntities, CurvesRoundTripInR2000) {
    // The order of these seven entities matters: the ezdxf checks further down address them as
    // m[0] to m[6].
    line(1, 2, 30, 40);
    arc({10, 10}, {20, 10}, {10, 20}, 10, 1);
    arc({10, 10}, {20, 10}, {10, 20}, 10, 0);
    auto* c = add<CZlCirc>(3);
    c->vc = {5, 6};
    c->r = 7;
    // The radii differ by 1e-8, which has to count as equal: this oval is expected as a CIRCLE,
    // the second of the two counted below.
    auto* round = add<CZlOval>(5);
    round->vc = {0, 0};
    round->a = 4;
    round->b = 4 + 1e-8;
    auto* oval = add<CZlOval>(5);
    oval->vc = {1, 1};
    oval->a = 2;
    oval->b = 5;
    oval->angle = 0.3;
    auto* ea = add<CZlEarc>(6); // starts on the positive major axis
    ea->vc() = {0, 0};
    ea->a = 10;
    ea->b = 5;
    ea->angle = 0;
    ea->vs() = {10, 0};
    ea->ve() = {0, 5};
    ea->dir = 1;
    const QString file = writeAs(3, QStringLiteral("curves.dxf"));
    ASSERT_FALSE(file.isEmpty());
    const morrit::Space* sp = readBack(file);
    ASSERT_TRUE(sp);
    EXPECT_EQ(recordsOf(sp->modelSpace, "LINE").size(), 1u);
    EXPECT_EQ(recordsOf(sp->modelSpace, "ARC").size(), 2u);
    EXPECT_EQ(recordsOf(sp->modelSpace, "CIRCLE").size(), 2u);
    EXPECT_EQ(recordsOf(sp->modelSpace, "ELLIPSE").size(), 2u);
    // The record counts above are checked even without ezdxf; the geometry below needs it, and the
    // test is reported as skipped from here on.
    const QJsonObject o = dump(file);
    if (o.isEmpty()) GTEST_SKIP() << "ezdxf not available";
    const QJsonArray m = o[QStringLiteral("model")].toArray();
    ASSERT_EQ(m.size(), 7);
    expectNear(geom(m[0].toObject()), {1, 2, 30, 40}, 1e-9);
    expectNear(geom(m[1].toObject()), {10, 10, 10, 0, 90}, 1e-9);
    expectNear(geom(m[2].toObject()), {10, 10, 10, 90, 0}, 1e-9); // clockwise: angles exchanged
    expectNear(geom(m[3].toObject()), {5, 6, 7}, 1e-9);
    EXPECT_EQ(m[4].toObject()[QStringLiteral("type")].toString(), QStringLiteral("CIRCLE"));
    // The larger second radius turns the major axis by -90 degrees.
    expectNear(geom(m[5].toObject()), {1, 1, 5 * std::cos(0.3 - kPi / 2), 5 * std::sin(0.3 - kPi / 2), 0.4, 0, 2 * kPi},
         1e-9);
    // The ratio is 5 / 10 = 0.5. The end point (0, 5) is the tip of the minor axis, a quarter turn
    // in the ellipse parameter, hence the range 0 to pi / 2.
    expectNear(geom(m[6].toObject()), {0, 0, 10, 0, 0.5, 0, kPi / 2}, 1e-9);
    EXPECT_EQ(m[0].toObject()[QStringLiteral("layer")].toString(), QStringLiteral("1"));
}

TEST_F(DxfWriteEntities, ArcsAtManyScalesStayOnTheirPoints) {
    // A fixed seed gives the same arcs on every run, so a failing index can be reproduced.
    std::mt19937 rng(65);
    std::uniform_real_distribution<double> u(-1.0, 1.0), ang(0.0, 2 * kPi);
    struct Arc {
        double cx, cy, r, a0, a1;
        int dir;
    };
    std::vector<Arc> arcs;
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        for (int i = 0; i < 8; ++i) {
            // The radius lies between 0.5 and 1.5 times the scale and so cannot vanish. Braced
            // initialisers are evaluated left to right, which fixes the order of the random draws.
            // The direction alternates with i.
            Arc a{u(rng) * scale, u(rng) * scale, (0.5 + std::fabs(u(rng))) * scale, ang(rng), ang(rng), i % 2};
            // With i = 7 the direction is 1, so this arc is the tiny one and not the nearly full
            // circle the other way round. Its end points lie about 1e-9 times the radius apart:
            // some 1e-12 at scale 1e-3 and 0.01 at 1e7.
            if (i == 7) a.a1 = a.a0 + 1e-9; // nearly a zero-length arc
            arc({a.cx, a.cy}, {a.cx + a.r * std::cos(a.a0), a.cy + a.r * std::sin(a.a0)},
                {a.cx + a.r * std::cos(a.a1), a.cy + a.r * std::sin(a.a1)}, a.r, a.dir);
            arcs.push_back(a);
        }
    }
    const QString file = writeAs(3, QStringLiteral("arcs.dxf"));
    ASSERT_FALSE(file.isEmpty());
    const morrit::Space* sp = readBack(file);
    ASSERT_TRUE(sp);
    const auto recs = recordsOf(sp->modelSpace, "ARC");
    ASSERT_EQ(recs.size(), arcs.size());
    for (size_t i = 0; i < arcs.size(); ++i) {
        const Arc& a = arcs[i];
        // Absolute up to radius 1, relative above it: a radius of 1e7 is allowed an error of 0.01.
        const double tol = 1e-9 * std::max(1.0, a.r);
        EXPECT_NEAR(morrit::engGetItemReal(recs[i], 40), a.r, tol);
        // The DXF arc runs counter-clockwise from group 50 to 51 over the same end points.
        const double s = morrit::engGetItemReal(recs[i], 50) / 57.29577951308232;
        // 57.29577951308232 is 180 / pi, so the division turns the file's degrees into radians.
        const double e = morrit::engGetItemReal(recs[i], 51) / 57.29577951308232;
        // A clockwise arc has no direct form in DXF, so its end angle is expected as the start and
        // its start angle as the end.
        const double from = a.dir ? a.a0 : a.a1, to = a.dir ? a.a1 : a.a0;
        // The remainder folds the difference into -pi to pi, so an angle written as 359.9999999999
        // degrees still matches one of 0. A plain difference would be off by a full turn there.
        EXPECT_NEAR(std::remainder(s - from, 2 * kPi), 0.0, 1e-9) << i;
        EXPECT_NEAR(std::remainder(e - to, 2 * kPi), 0.0, 1e-9) << i;
    }
}

TEST_F(DxfWriteEntities, ThroughPointSplinesAsPolylines) {
    struct Row {
        int segs;
        std::vector<tagDVT2D> pts;
        // Inclusive bounds on the number of VERTEX records. Equal bounds fix the count; where
        // chords are split, a range leaves the number of added points to the writer.
        size_t minPoints, maxPoints;
    };
    // The chords of the second row are 10, 4 and 16 long, so the shortest runs from x = 10 to 14.
    // At least 5 vertices for 4 points means that at least one was added.
    const Row rows[] = {
        {0, {{0, 0}, {10, 5}, {20, 0}, {30, 5}}, 4, 4},     // through the defining points only
        {1, {{0, 0}, {10, 0}, {14, 0}, {30, 0}}, 5, 100},   // the shortest chord split
        {0, {{3, 4}, {13, 9}}, 2, 2},                       // two points: a straight line
        {1, {{3, 4}, {13, 9}}, 2, 20},
    };
    for (const Row& row : rows) {
        // Empties the group left by the previous row; its spline would otherwise add vertices to
        // this row's count.
        group()->_ckRemove(0, group()->ckGetEntCn(), 1);
        auto* s = add<CZlSpline>(9);
        s->ckSetPoints(int(row.pts.size()), row.pts.data(), false);
        out.m_nOutSplineSegs = row.segs;
        const QString file = writeAs(3, QStringLiteral("spline%1.dxf").arg(row.segs));
        ASSERT_FALSE(file.isEmpty());
        const morrit::Space* sp = readBack(file);
        ASSERT_TRUE(sp);
        const auto vertices = recordsOf(sp->modelSpace, "VERTEX");
        ASSERT_GE(vertices.size(), row.minPoints);
        ASSERT_LE(vertices.size(), row.maxPoints);
        // Compared exactly: the curve's ends must come out as the defining points themselves, not
        // as values computed near them.
        EXPECT_EQ(morrit::engGetItemReal(vertices.front(), 10), row.pts.front().x);
        EXPECT_EQ(morrit::engGetItemReal(vertices.back(), 10), row.pts.back().x);
        EXPECT_EQ(morrit::engGetItemReal(vertices.back(), 20), row.pts.back().y);
        if (row.pts.size() == 2)
            for (const auto& v : vertices) { // on the line between the two points
                const double x = morrit::engGetItemReal(v, 10), y = morrit::engGetItemReal(v, 20);
                // Cross product with the direction (10, 5) from (3, 4), zero on the line. The
                // midpoint (8, 6.5) gives 5 * 5 - 2.5 * 10 = 0.
                EXPECT_NEAR((x - 3) * 5 - (y - 4) * 10, 0.0, 1e-9);
            }
    }
}

TEST_F(DxfWriteEntities, NurbsAsSplineOrPolylineByVersion) {
    nurbs(3, {{0, 0}, {10, 20}, {20, -20}, {30, 0}, {40, 10}, {50, 0}, {60, 5}}, false);
    struct Row {
        int version, mode;
        const char* type;
    };
    // Versions 0 and 1 must give a polyline even in mode 0. Versions 2 and 3 give a SPLINE in mode
    // 0, and the last row shows that mode 1 turns it into a polyline again.
    const Row rows[] = {{0, 0, "POLYLINE"}, {1, 0, "POLYLINE"}, {2, 0, "SPLINE"}, {3, 0, "SPLINE"}, {3, 1, "POLYLINE"}};
    for (const Row& row : rows) {
        // Packs both values into one number for the failure message: 31 is version 3 in mode 1.
        SCOPED_TRACE(row.version * 10 + row.mode);
        out.m_nOutSplineMode = row.mode;
        const QString file = writeAs(row.version, QStringLiteral("nurbs%1%2.dxf").arg(row.version).arg(row.mode));
        ASSERT_FALSE(file.isEmpty());
        const morrit::Space* sp = readBack(file);
        ASSERT_TRUE(sp);
        EXPECT_EQ(recordsOf(sp->modelSpace, row.type).size(), 1u);
        if (std::string_view(row.type) == "POLYLINE") {
            const auto v = recordsOf(sp->modelSpace, "VERTEX");
            ASSERT_GE(v.size(), 3u);
            // The knots are clamped, so the polyline has to begin on the first control point (0,
            // 0) and end on the last one (60, 5).
            EXPECT_NEAR(morrit::engGetItemReal(v.front(), 10), 0.0, 1e-9);
            EXPECT_NEAR(morrit::engGetItemReal(v.back(), 10), 60.0, 1e-6);
            EXPECT_NEAR(morrit::engGetItemReal(v.back(), 20), 5.0, 1e-6);
        }
        const QJsonObject o = dump(file);
        // No GTEST_SKIP here: it would leave the test at the first row, and the engine checks of
        // the remaining versions would not run.
        if (!o.isEmpty()) {
            EXPECT_EQ(o[QStringLiteral("model")].toArray()[0].toObject()[QStringLiteral("type")].toString(),
                                        QString::fromLatin1(row.type));
        }
    }
}

// Few tessellation points between key points made a zero step, and the output never ended.
TEST_F(DxfWriteEntities, NurbsPolylineWithManySegmentsEnds) {
    std::vector<tagDVT2D> ctrl;
    for (int i = 0; i < 12; ++i) ctrl.push_back({double(i), double(i % 2)});
    // A curve of degree 1 is the zigzag through its own control points, so the right polyline is
    // known exactly.
    nurbs(1, ctrl, false);
    // Version 3 would write a SPLINE in mode 0; mode 1 brings the polyline writer into play.
    out.m_nOutSplineMode = 1;
    out.m_nOutSplineSegs = 9;
    const QString file = writeAs(3, QStringLiteral("nurbs_steps.dxf"));
    ASSERT_FALSE(file.isEmpty());
    const morrit::Space* sp = readBack(file);
    ASSERT_TRUE(sp);
    const auto v = recordsOf(sp->modelSpace, "VERTEX");
    // One vertex for each of the 12 control points and nothing in between, although 9 segments are
    // asked for.
    ASSERT_EQ(v.size(), ctrl.size());
    for (size_t i = 0; i < v.size(); ++i) EXPECT_NEAR(morrit::engGetItemReal(v[i], 10), ctrl[i].x, 1e-9);
}

// A closed curve below degree 3 read its closing key point after the last control point.
TEST_F(DxfWriteEntities, ClosedQuadraticNurbsClosesOnItsFirstPoint) {
    nurbs(2, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    out.m_nOutSplineMode = 1;
    const QString file = writeAs(3, QStringLiteral("closed2.dxf"));
    ASSERT_FALSE(file.isEmpty());
    const morrit::Space* sp = readBack(file);
    ASSERT_TRUE(sp);
    const auto pl = recordsOf(sp->modelSpace, "POLYLINE");
    ASSERT_EQ(pl.size(), 1u);
    // Bit 1 of group 70 marks the polyline as closed.
    EXPECT_EQ(morrit::engGetItemInt(pl[0], 70) & 1, 1);
    const auto v = recordsOf(sp->modelSpace, "VERTEX");
    ASSERT_GE(v.size(), 2u);
    // A B-spline stays within the hull of its control points, whose x runs from 0 to 10. A point
    // read from beyond the control points would most likely break this bound or not be finite.
    for (const auto& r : v) {
        EXPECT_TRUE(std::isfinite(morrit::engGetItemReal(r, 10)));
        EXPECT_LE(std::fabs(morrit::engGetItemReal(r, 10)), 10.0 + 1e-9);
    }
}

TEST_F(DxfWriteEntities, InconsistentNurbsFailsCleanly) {
    auto* n = nurbs(3, {{0, 0}, {1, 1}, {2, 0}, {3, 1}}, false);
    // Four control points of degree 3 need 8 knots; 7 are left.
    n->m_nurbs.m_knots.pop_back(); // counts no longer agree
    // Mode 0 leads to the spline writer and mode 1 to the polyline writer; both must make the
    // whole write fail, which writeAs reports as an empty path.
    for (int mode : {0, 1}) {
        out.m_nOutSplineMode = mode;
        EXPECT_TRUE(writeAs(3, QStringLiteral("bad%1.dxf").arg(mode)).isEmpty());
    }
}

// ---- the loop's rules

TEST_F(DxfWriteEntities, AttributeRulesOfTheLoop) {
    struct Row {
        const char* name;
        WORD flags;
        int clineSw, hiddenSw;
        int count;           // LINE records written
        const char* layer;   // of the first
        int color;           // -1: not checked
    };
    // The construction-line switch picks the layer, DEFPOINTS at 0 and CONSTRUCTION_LINE at 1, or
    // drops the line at 2. The hidden switch drops a pop-in line at 0, writes it like a plain one
    // at 1 and gives it colour 6 at 2.
    const Row rows[] = {
        {"plain", 0, 0, 0, 1, "1", -1},
        {"cline DEFP", _CZlEntAttr::CLINE, 0, 0, 1, "DEFPOINTS", 3},
        {"cline CONST", _CZlEntAttr::CLINE, 1, 0, 1, "CONSTRUCTION_LINE", 3},
        {"cline NO", _CZlEntAttr::CLINE, 2, 0, 0, nullptr, -1},
        {"pop-in ON", _CZlEntAttr::POPIN, 0, 0, 0, nullptr, -1},
        {"pop-in OFF", _CZlEntAttr::POPIN, 0, 1, 1, "1", -1},
        {"pop-in DOT", _CZlEntAttr::POPIN, 0, 2, 1, "1", 6},
        {"markup", _CZlEntAttr::MARKUP, 0, 0, 1, "MARKUP", -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        group()->_ckRemove(0, group()->ckGetEntCn(), 1);
        line(0, 0, 1, 1, row.flags);
        line(2, 2, 3, 3); // the loop goes on after an entity that is not written
        out.m_nOutClineSw = row.clineSw;
        out.m_nOutHiddenPictSw = row.hiddenSw;
        const QString file = writeAs(3, QStringLiteral("rules.dxf"));
        ASSERT_FALSE(file.isEmpty());
        const morrit::Space* sp = readBack(file);
        ASSERT_TRUE(sp);
        const auto lines = recordsOf(sp->modelSpace, "LINE");
        // One more than the row's count because of the plain second line, which is expected in
        // every row.
        ASSERT_EQ(int(lines.size()), row.count + 1);
        // With a count of 0 the first record is the plain second line and the row's layer is null,
        // so there is nothing to compare.
        if (row.count) {
            EXPECT_EQ(textOf(lines[0], 8), QString::fromLatin1(row.layer));
            if (row.color >= 0) {
                EXPECT_EQ(morrit::engGetItemInt(lines[0], 62), row.color);
            }
        }
        // Only the DOT row has 2 here. The expected name comes from the converter that wrote the
        // file, so the test does not depend on how line type 3 is called.
        if (row.hiddenSw == 2) {
            EXPECT_EQ(textOf(lines[0], 6), cnv->_coCDxfGetDxfLineType(3));
        }
    }
}

// Layer and line-type names are remembered per write: entities alternating between them keep
// their own, and a second write into another version starts afresh.
TEST_F(DxfWriteEntities, AlternatingLayersAndLineTypesKeepTheirNames) {
    // Layer and type change independently of each other: entries 4 and 5 share layer 2 but have
    // types 3 and 1, while entries 2 and 6 repeat the pair 1 and 2 after other values came
    // between.
    const int layers[] = {1, 2, 1, 3, 2, 2, 1};
    const uint8_t types[] = {1, 2, 2, 1, 3, 1, 2};
    for (int i = 0; i < 7; ++i) {
        CZlLine* l = line(i, 0, i, 1);
        l->m_wLayer = WORD(layers[i]);
        l->m_byLType = types[i];
    }
    for (int version : {3, 1}) {
        SCOPED_TRACE(version);
        const QString file = writeAs(version, QStringLiteral("alternate%1.dxf").arg(version));
        ASSERT_FALSE(file.isEmpty());
        const morrit::Space* sp = readBack(file);
        ASSERT_TRUE(sp);
        const auto lines = recordsOf(sp->modelSpace, "LINE");
        ASSERT_EQ(lines.size(), 7u);
        for (size_t i = 0; i < 7; ++i) {
            // The expected names are asked from the converter of this very write, as the two
            // versions may spell a name differently.
            EXPECT_EQ(textOf(lines[i], 8), cnv->_coCDxfGetDxfLayer(layers[i])) << i;
            EXPECT_EQ(textOf(lines[i], 6), cnv->_coCDxfGetDxfLineType(types[i])) << i;
        }
    }
}

// PDF output: a trimmed figure goes out piece by piece, its hidden pieces dashed in the
// navigation colour or left out; pop-in entities and pop-in blocks follow the shown switch.
TEST_F(DxfWriteEntities, PdfPiecesOfTrimmedFiguresAndPopInBlocks) {
    struct Row {
        const char* name;
        // Passed as the last argument of each PDF call: whether pop-in and hidden parts are shown
        // at all. hiddenSw then decides how.
        int popinShown, hiddenSw;
        int lines;      // LINE records of the trimmed figure
        int hiddenType; // line-type number of the hidden piece; 0 when it is left out
        bool dot;       // the hidden piece in colour 6
    };
    const Row rows[] = {
        {"shown", 1, 1, 3, 2, false},
        {"not shown", 0, 1, 2, 0, false},
        {"switch ON", 1, 0, 2, 0, false},
        {"switch DOT", 1, 2, 3, 3, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        group()->_ckRemove(0, group()->ckGetEntCn(), 1);
        CZlLine* fig = line(0, 0, 30, 0);
        // Type 4 differs from types 2 and 3, which hidden pieces can get, so the two looks cannot
        // be confused below.
        fig->m_byLType = 4;
        fig->setRgb1(0x00FF00, 2);
        fig->setRgb2(0x0000FF, 2);
        // The three pieces cover the figure from x = 0 to 30 without a gap. The first and last are
        // visible, so 2 lines remain when the middle one is dropped.
        fig->m_pTrimGrp = std::make_unique<CZlSubGrp>();
        fig->m_pTrimGrp->ckSetEx(0, new CZlSubLine(tagDVT2D{0, 0}, tagDVT2D{10, 0}));
        auto* hidden = new CZlSubLine(tagDVT2D{10, 0}, tagDVT2D{20, 0});
        // This bit marks the middle piece as hidden.
        hidden->m_byFlag = 0x80;
        fig->m_pTrimGrp->ckSetEx(1, hidden);
        fig->m_pTrimGrp->ckSetEx(2, new CZlSubLine(tagDVT2D{20, 0}, tagDVT2D{30, 0}));
        CZlLine* popin = line(0, 5, 30, 5, _CZlEntAttr::POPIN);
        auto* blk = static_cast<CZlBlock*>(CZlEnt::ckCreate(99, group()));
        ASSERT_TRUE(blk);
        group()->ckInsert(group()->ckGetEntCn(), blk, 1);
        blk->coSetBlkModeI(2);

        // This test writes by hand because the PDF entry point takes single entities. The options
        // go straight into the new converter, and before tablesOnly, since out is not copied here
        // as writeAs would do.
        cnv = std::make_unique<CCnvDXF>(group());
        cnv->m_prms.m_out.m_nOutColorType = 0;
        cnv->m_prms.m_out.m_nOutHiddenPictSw = row.hiddenSw;
        tablesOnly();
        ASSERT_TRUE(cnv->_coCDxfOutModel_Paper_Block());
        // A result of 1 means the entity was dealt with, not that it was written: the pop-in line
        // also returns 1 in the rows where no record of it is expected.
        EXPECT_EQ(cnv->_coCDxfPdfEntity2DXF(fig, nullptr, row.popinShown), 1);
        EXPECT_EQ(cnv->_coCDxfPdfEntity2DXF(popin, nullptr, row.popinShown), 1);
        // A pop-in block: left out when not shown, else flagged around its dispatch (blocks have
        // no writer yet: the dispatch counts it for the write to fail) and the flag cleared.
        EXPECT_EQ(cnv->_coCDxfPdfEntity2DXF(blk, nullptr, row.popinShown), 1);
        // The flag is static and so shared by all converters. Had the block left it set, the
        // entities after it would be treated as pop-in too.
        EXPECT_EQ(CCnvDXF::sm_bPdfPopinBlock, 0);
        // While the flag is set every entity counts as pop-in.
        CCnvDXF::sm_bPdfPopinBlock = 1;
        // A plain line without the POPIN flag. Its y of 9 tells it apart from the pop-in line at y
        // = 5 when the records are sorted below.
        EXPECT_EQ(cnv->_coCDxfPdfEntity2DXF(line(0, 9, 1, 9), nullptr, row.popinShown), 1);
        // Reset by hand, as the test set it by hand; being static, it would otherwise carry over
        // into the next row and into later tests.
        CCnvDXF::sm_bPdfPopinBlock = 0;

        MCOLOR nav;
        nav.setRgb(CKUi::sm_rgbNavEnt, 2, 0);
        // Expected colours come from the same converter, so the checks hold whatever colour number
        // it maps an RGB value to.
        const int navColor = cnv->_coCDxfGetDxfColor(nav, 1, 1, 0);
        const int figColor = cnv->_coCDxfGetDxfColor(fig->m_mcColor1, 1, 1, 0);
        // If the two mapped to the same number, the colour checks on hidden and visible pieces
        // would prove nothing.
        ASSERT_NE(navColor, figColor);
        const QString file = path(QStringLiteral("pieces.dxf"));
        ASSERT_EQ(finish(file, 3), 1);
        const morrit::Space* sp = readBack(file);
        ASSERT_TRUE(sp);
        std::vector<morrit::Record> pieces, others;
        // Sorted by the start y: 0 is the trimmed figure, 5 the pop-in line and 9 the line written
        // under the block flag.
        for (const morrit::Record& r : recordsOf(sp->modelSpace, "LINE"))
            (morrit::engGetItemReal(r, 20) == 0.0 ? pieces : others).push_back(r);
        ASSERT_EQ(int(pieces.size()), row.lines);
        for (const morrit::Record& r : pieces) {
            const double x0 = morrit::engGetItemReal(r, 10);
            // Only the hidden piece starts at x = 10. In rows where it is left out this branch is
            // not reached, so their hiddenType of 0 is not looked up.
            if (x0 == 10.0) {
                EXPECT_EQ(textOf(r, 6), cnv->_coCDxfGetDxfLineType(uint8_t(row.hiddenType)));
                EXPECT_EQ(morrit::engGetItemInt(r, 62), row.dot ? 6 : navColor);
            } else {
                EXPECT_EQ(textOf(r, 6), cnv->_coCDxfGetDxfLineType(4));
                EXPECT_EQ(morrit::engGetItemInt(r, 62), figColor);
            }
        }
        // The pop-in line: written when shown unless the switch is ON, dashed in the navigation
        // colour (DOT: its own style). The line under the block flag is not a pop-in entity
        // itself: written when shown, dashed in the navigation colour.
        int popins = 0, flagged = 0;
        for (const morrit::Record& r : others) {
            const bool isPopin = morrit::engGetItemReal(r, 20) == 5.0;
            ++(isPopin ? popins : flagged);
            const bool dot = isPopin && row.dot;
            EXPECT_EQ(textOf(r, 6), cnv->_coCDxfGetDxfLineType(dot ? 3 : 2));
            EXPECT_EQ(morrit::engGetItemInt(r, 62), dot ? 6 : navColor);
        }
        // The hidden switch affects the pop-in line but not the flagged one: the row "switch ON"
        // expects 0 pop-in lines and 1 flagged line.
        EXPECT_EQ(popins, row.popinShown && row.hiddenSw != 0 ? 1 : 0);
        EXPECT_EQ(flagged, row.popinShown);
    }
    // A pop-in duplicate takes the navigation colour on every colour: a tolerance frame's frame,
    // comment and leader colours as well, a tolerance line's leader colour.
    MCOLOR nav;
    nav.setRgb(CKUi::sm_rgbNavEnt, 2, 0);
    for (int type : {60, 61}) {
        SCOPED_TRACE(type);
        // These entities are not inserted into the group, so the pointer owns them; it releases
        // them through ckDel instead of delete.
        std::unique_ptr<CZlEnt, void (*)(CZlEnt*)> ent(CZlEnt::ckCreate(type, group()), [](CZlEnt* e) { e->ckDel(); });
        ASSERT_TRUE(ent);
        CCnvDXF::_coCDxfSetPopinLook(ent.get());
        EXPECT_EQ(ent->m_mcColor1, nav);
        EXPECT_EQ(ent->m_mcColor2, nav);
        EXPECT_EQ(ent->m_byLType, 2);
        // The cast relies on type 60 sharing the base CZlTolLn with type 61.
        EXPECT_EQ(static_cast<CZlTolLn*>(ent.get())->m_mcH, nav);
        if (auto* frame = dynamic_cast<CZlToler*>(ent.get())) {
            EXPECT_EQ(frame->m_mcFrame, nav);
            EXPECT_EQ(frame->m_mcCmt, nav);
        } else {
            // Only type 61 may fail the cast to CZlToler. Without this check a type 60 entity of
            // the wrong class would skip the frame and comment checks unnoticed.
            EXPECT_EQ(type, 61);
        }
    }
    // A datum's box and extension-line colours as well.
    std::unique_ptr<CZlEnt, void (*)(CZlEnt*)> d(CZlEnt::ckCreate(62, group()), [](CZlEnt* e) { e->ckDel(); });
    ASSERT_TRUE(d);
    CCnvDXF::_coCDxfSetPopinLook(d.get());
    auto* datum = dynamic_cast<CZlDatum*>(d.get());
    ASSERT_TRUE(datum);
    EXPECT_EQ(datum->m_mcColor1, nav);
    EXPECT_EQ(datum->m_mcColor2, nav);
    EXPECT_EQ(datum->m_mcBox, nav);
    EXPECT_EQ(datum->m_mcH, nav);
    // A parts list's value, ruled-line and bound-line colours too, and its three line types.
    std::unique_ptr<CZlPlist, void (*)(CZlPlist*)> table(new CZlPlist(), [](CZlPlist* e) { e->ckDel(); });
    // Distinct starting colours and line types, none of the types being 2, so that a field the
    // call forgets shows up below.
    table->m_mcVal.setIndex(3);
    table->m_mcRule.setIndex(4);
    table->m_mcBound.setIndex(5);
    table->m_byFrameLType = 3;
    table->m_byRuleLType = 4;
    table->m_byBoundLType = 5;
    CCnvDXF::_coCDxfSetPopinLook(table.get());
    for (const MCOLOR& c : {table->m_mcColor1, table->m_mcColor2, table->m_mcVal, table->m_mcRule, table->m_mcBound})
        EXPECT_EQ(c, nav);
    for (BYTE lt : {table->m_byLType, table->m_byFrameLType, table->m_byRuleLType, table->m_byBoundLType})
        EXPECT_EQ(lt, 2);
}

TEST_F(DxfWriteEntities, PointInDimensionBlockGoesToDefpoints) {
    auto* p = add<CZlPoint>(2);
    p->vt = {4, 5};
    tablesOnly();
    ASSERT_TRUE(cnv->_coCDxfOutModel_Paper_Block());
    const QString dim = QStringLiteral("*D1"), other = QStringLiteral("B1");
    // Both blocks are defined before any point is sent to them. The three point calls further down
    // then pick their target by the second argument: *D1, B1, or the model space for null.
    ASSERT_EQ(cnv->_coCDxfWriteBlockData(dim, nullptr, p, 1), 1);
    ASSERT_EQ(cnv->_coCDxfWriteBlockData(other, nullptr, p, 0), 1);
    EXPECT_EQ(cnv->_coCDxfWriteBlockData(other, nullptr, p, 0), 0); // a name already defined
    EXPECT_EQ(cnv->_coCDxfCZlPoint2DXF(p, &dim), 1);
    EXPECT_EQ(cnv->_coCDxfCZlPoint2DXF(p, &other), 1);
    EXPECT_EQ(cnv->_coCDxfCZlPoint2DXF(p, nullptr), 1);
    const QString file = path(QStringLiteral("points.dxf"));
    ASSERT_EQ(finish(file, 3), 1);
    const QJsonObject o = dump(file);
    if (o.isEmpty()) GTEST_SKIP() << "ezdxf not available";
    const QJsonObject blocks = o[QStringLiteral("blocks")].toObject();
    // The same point goes to three places and only the copy in *D1 changes its layer; the other
    // two keep the entity's own layer 1.
    EXPECT_EQ(blocks[QStringLiteral("*D1")].toArray()[0].toObject()[QStringLiteral("layer")].toString(),
              QStringLiteral("Defpoints"));
    EXPECT_EQ(blocks[QStringLiteral("B1")].toArray()[0].toObject()[QStringLiteral("layer")].toString(),
              QStringLiteral("1"));
    EXPECT_EQ(o[QStringLiteral("model")].toArray()[0].toObject()[QStringLiteral("layer")].toString(),
              QStringLiteral("1"));
}

TEST_F(DxfWriteEntities, KindsWithoutWriterAreSkipped) {
    line(0, 0, 1, 1);
    // Sheets, parametric entities and OLE/image entities have no writer.
    for (int type : {44, 45, 55, 70})
        if (CZlEnt* e = CZlEnt::ckCreate(type, group())) group()->ckInsert(group()->ckGetEntCn(), e, 1);
    // This line reaches the file only if the loop goes on after the kinds it cannot write. That
    // the path is not empty shows that skipping them does not count as a failure.
    line(1, 1, 2, 2);
    const QString file = writeAs(3, QStringLiteral("skip.dxf"));
    ASSERT_FALSE(file.isEmpty());
    const morrit::Space* sp = readBack(file);
    ASSERT_TRUE(sp);
    EXPECT_EQ(recordsOf(sp->modelSpace, "LINE").size(), 2u);
}

TEST_F(DxfWriteEntities, DeepBlockNestingWarnsOnceAndSucceeds) {
    CZlEnt* block = CZlEnt::ckCreate(99, group());
    ASSERT_TRUE(block);
    // The block is not inserted into the group, so it has to be released here.
    std::unique_ptr<CZlEnt, void (*)(CZlEnt*)> owned(block, [](CZlEnt* e) { e->ckDel(); });
    // Sets the depth counter directly instead of building a thousand nested blocks.
    cnv->m_nBlockDepth = 1000;
    // Too deep a block still returns 1, so one such block does not make the whole output fail.
    EXPECT_EQ(cnv->_coCDxfEntity2DXF(block, nullptr), 1);
    EXPECT_EQ(cnv->_coCDxfEntity2DXF(block, nullptr), 1);
    // Two calls but a single message: the converter remembers that it has warned.
    ASSERT_EQ(m_boxes.requests().size(), 1u);
    EXPECT_TRUE(m_boxes.requests()[0].text.contains(QStringLiteral("1000")));
}

TEST_F(DxfWriteEntities, InterruptStopsTheLoopAndIsCleared) {
    line(0, 0, 1, 1);
    // Raised before the write starts, so the loop finds it set at its first look.
    _CKMVar::sm_bDxfInterrupt = 1;
    EXPECT_TRUE(writeAs(3, QStringLiteral("stop.dxf")).isEmpty());
    // The write itself has to clear the flag. If it stayed set, the second write below would be
    // stopped as well.
    EXPECT_EQ(_CKMVar::sm_bDxfInterrupt.load(), 0);
    EXPECT_FALSE(writeAs(3, QStringLiteral("again.dxf")).isEmpty());
}

TEST_F(DxfWriteEntities, EmptySelectionWritesNothing) {
    line(0, 0, 1, 1);
    // Limits the output to selected entities. The line is not selected, so nothing is left to
    // write and the write reports failure rather than producing an empty drawing.
    base->m_bSelOnly = 1;
    EXPECT_TRUE(writeAs(3, QStringLiteral("sel.dxf")).isEmpty());
    base->m_bSelOnly = 0;
}

TEST_F(DxfWriteEntities, CompositeCurveWithTerminalMarks) {
    CZlSubGrp sub(5);
    sub.ckSet(0, new CZlSubLine(0, 0, 10, 0));
    // Mark kind 1 takes its tip first and then the two wing ends. The middle of the wings is (8,
    // 0), so the arrow points along positive x.
    sub.ckSet(1, new CKZlSubTerm(1, tagDVT2D{10, 0}, tagDVT2D{8, 1}, tagDVT2D{8, -1}));
    sub.ckSet(2, new CKZlSubTerm(2, tagDVT2D{0, 0}, tagDVT2D{1, 1}));
    sub.ckSet(3, new CKZlSubTerm(3, tagDVT2D{5, 5}, 0.5));
    sub.ckSet(4, new CKZlSubTerm(4, tagDVT2D{6, 6}, 0.5));
    // The pieces of the composite curve carry no layer of their own here; it comes from these
    // attributes, which is why the call with null attributes further down must return 0.
    _CZlEntAttr attr;
    attr.m_wLayer = 1;
    attr.m_byLType = 1;
    struct Row {
        int explode, marksOnly, paint;
        int lines, circles, inserts, solids;
    };
    // Exploded, the plain line, 2 arrow lines and 1 tick line make 4. As blocks, the plain line
    // stays and the four marks become 4 inserts. With marks only, the plain line goes, and the dot
    // drawn as a circle leaves 3 inserts.
    const Row rows[] = {
        {1, 0, 0, 4, 1, 0, 24}, // explode: arrow 2 lines, tick 1 line; dot as a 24-solid fan
        {0, 0, 2, 1, 0, 4, 0},  // blocks; dot as an insert under HATCH
        {0, 1, 1, 0, 1, 3, 0},  // marks only; dot under ANA as its circle
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.explode * 100 + row.marksOnly * 10 + row.paint);
        cnv = std::make_unique<CCnvDXF>(group());
        cnv->m_prms.m_out.m_nOutPaintSw = row.paint;
        cnv->m_prms.m_out.m_dOutPatternSize = 2.0;
        tablesOnly();
        ASSERT_TRUE(cnv->_coCDxfOutModel_Paper_Block());
        // An INSERT refers to its block by name, so the four mark blocks have to be defined before
        // the curve is written.
        for (const char* b : {"_OPEN30", "_OBLIQUE", "_SMALL", "_DOTSMALL"})
            ASSERT_EQ(cnv->_coCDxfWriteBlockData(QString::fromLatin1(b), nullptr, &attr, 0), 1);
        EXPECT_EQ(cnv->_coCDxfCZlSubGrp2DXF(&attr, &sub, nullptr, row.marksOnly, row.explode), 1);
        // This refused call must not leave records behind either; the counts below would show
        // them.
        EXPECT_EQ(cnv->_coCDxfCZlSubGrp2DXF(nullptr, &sub, nullptr, 0, 0), 0);
        const QString file = path(QStringLiteral("sub.dxf"));
        ASSERT_EQ(finish(file, 3), 1);
        const morrit::Space* sp = readBack(file);
        ASSERT_TRUE(sp);
        EXPECT_EQ(int(recordsOf(sp->modelSpace, "LINE").size()), row.lines);
        EXPECT_EQ(int(recordsOf(sp->modelSpace, "CIRCLE").size()), row.circles);
        EXPECT_EQ(int(recordsOf(sp->modelSpace, "INSERT").size()), row.inserts);
        EXPECT_EQ(int(recordsOf(sp->modelSpace, "SOLID").size()), row.solids);
        const QJsonObject o = dump(file);
        // An exploded curve has no inserts whose placement could be checked.
        if (o.isEmpty() || row.explode) continue;
        for (const auto& v : o[QStringLiteral("model")].toArray()) {
            const QJsonObject e = v.toObject();
            if (e[QStringLiteral("name")].toString() == QStringLiteral("_OPEN30"))
                expectNear(geom(e), {10, 0, 2, 180 - 180}, 1e-9); // M = (8, 0) to the tip: angle 0
            // The mark's size becomes a scale factor: 0.5 / 0.1666666666 is about 3, so the mark
            // block has a sixth as its own size.
            if (e[QStringLiteral("name")].toString() == QStringLiteral("_SMALL"))
                expectNear(geom(e), {5, 5, 0.5 / 0.1666666666, 0}, 1e-9);
        }
    }
}

} // namespace

// Layer and line-type names with the characters DXF forbids in names are written with "_" for
// them, each name still its own.
TEST_F(DxfWriteEntities, ForbiddenCharactersInLayerAndLineTypeNames) {
    CZlPicInfo* pic = base->ckGetCZlPicInfo();
    const char16_t* layerNames[] = {u"a<b", u"a>b", u"p/q\\r\"s:t;u?v*w=x`y|z"};
    for (int l = 0; l < 3; ++l) {
        // The view knows the length without the terminating zero, so the zero is added by hand
        // after the copy. The name must leave room for it in the layer's array.
        std::u16string_view n(layerNames[l]);
        CZlLayer* layer = pic->ckGetLayer(l + 1);
        std::copy(n.begin(), n.end(), layer->m_szName);
        layer->m_szName[n.size()] = 0;
    }
    // Slot i holds the name of line type i + 1. Slots 0 and 3 have the same name and so must share
    // one written name.
    out.m_strOutLineType[0] = QStringLiteral("my<type");
    out.m_strOutLineType[1] = QStringLiteral("my>type");
    out.m_strOutLineType[2] = QStringLiteral("my_type");
    out.m_strOutLineType[3] = QStringLiteral("my<type");
    for (int i = 0; i < 4; ++i) {
        CZlLine* l = line(i, 0, i, 1);
        // Gives layers 1, 2, 3 and 3: the last two lines share a layer, whose name must come out
        // the same for both.
        l->m_wLayer = WORD(std::min(i, 2) + 1);
        l->m_byLType = uint8_t(i + 1);
    }
    // Both "a<b" and "a>b" turn into a_b. The first one gets it and the second takes a suffix,
    // a_b_0.
    const QStringList layers = {"a_b", "a_b_0", "p_q_r_s_t_u_v_w_x_y_z", "p_q_r_s_t_u_v_w_x_y_z"};
    // Here my_type is a real name, used by type 3, which keeps it unchanged. The two replaced
    // names have to give way and take suffixes, although they come first.
    const QStringList types = {"my_type_0", "my_type_1", "my_type", "my_type_0"};
    for (int version : {3, 2, 1}) {
        SCOPED_TRACE(version);
        const QString file = writeAs(version, QStringLiteral("names%1.dxf").arg(version));
        ASSERT_FALSE(file.isEmpty());
        const QJsonObject o = dump(file);
        const morrit::Space* sp = readBack(file);
        ASSERT_TRUE(sp);
        const auto lines = recordsOf(sp->modelSpace, "LINE");
        ASSERT_EQ(lines.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            // Version 1 writes the layer's number in place of its name, so 1, 2, 3 and 3 are
            // expected. Line types go by name in all three versions.
            EXPECT_EQ(textOf(lines[size_t(i)], 8), version >= 2 ? layers[i] : QString::number(std::min(i, 2) + 1));
            EXPECT_EQ(textOf(lines[size_t(i)], 6), types[i]);
        }
        if (o.isEmpty()) continue;
        const QJsonArray model = o[QStringLiteral("model")].toArray();
        ASSERT_EQ(model.size(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(model[i].toObject()[QStringLiteral("linetype")].toString(), types[i]);
    }
}

// Ellipses and elliptic arcs written and read again: from the first reading on every cycle
// gives the same values, at every scale, place and angle.
TEST_F(DxfWriteEntities, EllipsesAreAFixedPointOfWriteAndRead) {
    // Flattens the group into one list of numbers. An oval takes 6 entries, its type and 5 values,
    // and an elliptic arc 11, its type and 10 values; the comparison at the end steps through the
    // list by these sizes.
    const auto valuesOf = [](CZlEntGrp* g) {
        std::vector<double> v;
        for (int i = 0; i < g->ckGetEntCn(); ++i) {
            CZlEnt* e = g->ckGetEntAt(i);
            v.push_back(e->ckType());
            if (auto* o = dynamic_cast<CZlOval*>(e)) {
                v.insert(v.end(), {o->vc.x, o->vc.y, o->a, o->b, o->angle});
            } else if (auto* a = dynamic_cast<CZlEarc*>(e)) {
                v.insert(v.end(), {a->vc().x, a->vc().y, a->vs().x, a->vs().y, a->ve().x, a->ve().y, a->a, a->b,
                                   a->angle, double(a->dir)});
            }
        }
        return v;
    };
    int n = 0;
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        // The second place moves the centre a thousand times the scale away from the origin, where
        // a coordinate has fewer digits left for the shape itself.
        for (double place : {0.0, 1e3 * scale}) {
            for (double angle : {0.0, 0.3, 1.2, 2.9, 4.4, 6.0}) {
                const tagDVT2D c{place + 1.3 * scale, place - 0.7 * scale};
                auto* oval = add<CZlOval>(5);
                oval->vc = c;
                oval->a = 3 * scale;
                oval->b = 1.7 * scale;
                oval->angle = angle;
                auto* ea = add<CZlEarc>(6);
                ea->vc() = c;
                ea->a = 1.7 * scale; // the second radius the larger: the major axis turns
                ea->b = 3 * scale;
                ea->angle = angle;
                // The point at parameter t, computed in the ellipse's own axes, then turned by
                // angle and moved to the centre, so it lies on the ellipse up to rounding.
                const auto at = [&](double t) {
                    const double x = ea->a * std::cos(t), y = ea->b * std::sin(t);
                    return tagDVT2D{c.x + x * std::cos(angle) - y * std::sin(angle),
                                    c.y + x * std::sin(angle) + y * std::cos(angle)};
                };
                // The parameters depend on the angle, so the ends fall in different quadrants: 0.4
                // and 2.2 at angle 0, but 6.4 and 14.2 at angle 6, past a full turn.
                ea->vs() = at(0.4 + angle);
                ea->ve() = at(2.2 + 2 * angle);
                // Incremented first, so the first arc gets direction 1, the next 0, and so on.
                ea->dir = ++n % 2;
            }
        }
    }
    const std::vector<double> original = valuesOf(group());
    std::vector<std::vector<double>> cycles;
    std::unique_ptr<CZlBase> drawing;
    // The first cycle writes the fixture's own group; each later one writes the drawing read in
    // the cycle before.
    CZlEntGrp* from = group();
    for (int cycle = 0; cycle < 4; ++cycle) {
        SCOPED_TRACE(cycle);
        CCnvDXF writer(from);
        writer.m_prms.m_out = out;
        writer.m_prms.m_out.m_nOutDataType = 3;
        const QString file = path(QStringLiteral("ellipses%1.dxf").arg(cycle));
        ASSERT_EQ(writer.coCDxfWrite(file), 1);
        if (cycle == 0) ezdxfClean(file);
        auto next = std::make_unique<CZlBase>();
        CCnvDXF reader(next->thisEntGrpRoot());
        ASSERT_EQ(reader.coCDxfRead(file, 1, 1, 1), 1);
        // The assignment destroys the drawing of the previous cycle, so from must be pointed at
        // the new one straight away.
        drawing = std::move(next);
        from = drawing->thisEntGrpRoot();
        cycles.push_back(valuesOf(from));
        // Fatal on a mismatch, because the loops below index every cycle by the size of the
        // original list.
        ASSERT_EQ(cycles.back().size(), original.size());
    }
    // The first reading keeps each kind and centre exactly.
    for (size_t i = 0; i < original.size();) {
        // Entries i to i + 2 are the type and the centre. The radii, angle and end points are not
        // compared with the original, since the file stores the major axis and parameters, and
        // these may come back in another but equal form.
        EXPECT_EQ(cycles[0][i], original[i]);
        EXPECT_EQ(cycles[0][i + 1], original[i + 1]);
        EXPECT_EQ(cycles[0][i + 2], original[i + 2]);
        i += original[i] == 5 ? 6 : 11;
    }
    // Exact equality with the first reading, without a tolerance, since a small change per cycle
    // would add up over repeated saving. The message prints 17 significant digits, enough to tell
    // any two doubles apart.
    for (size_t k = 1; k < cycles.size(); ++k)
        for (size_t i = 0; i < original.size(); ++i) EXPECT_EQ(cycles[k][i], cycles[0][i]) << k << " " << i << QString::asprintf(" %.17g %.17g", cycles[k][i], cycles[0][i]).toStdString();
}
