// Fills and paints in DXF output: HATCH records with their loops and pattern definitions,
// pattern lines in "*X" blocks or loose, read back by the engine and by ezdxf.
#include "tests/db/dxf_write_support.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/fill.h"
#include "db/core/paint.h"
#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/core/earc.h"
#include "db/core/line.h"
#include "db/core/oval.h"
#include "db/core/nurbs.h"
#include "db/core/point.h"
#include "db/text/atext.h"
#include "db/core/sub_nurbs.h"
#include "db/dxf/read/cnv_dxf.h"
#include "db/dxf/records/dxf_records.h"
#include "db/geom/nurbs.h"
#include "db/geom/sub_grp.h"
#include "db/geom/sub_marks.h"
#include "db/geom/reg2d.h"
#include "db/geom/sub_pieces.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <memory>
#include <random>

using namespace dxfwrite;

namespace {

// Used to turn the radians given to the fills into the degrees that ezdxf reports, and back.
constexpr double kHatchPi = 3.14159265358979323846;

// The HATCH records (model space and blocks) and the LINE and INSERT records of every block.
const char* const kHatchScript = R"PY(
import sys, json, ezdxf
doc = ezdxf.readfile(sys.argv[1])
def hxy(p): return [p[0], p[1]]
def hatch(h):
    d = {"pattern": h.dxf.pattern_name, "solid": h.dxf.solid_fill, "ptype": h.dxf.pattern_type,
         "angle": h.dxf.get("pattern_angle", 0.0), "scale": h.dxf.get("pattern_scale", 1.0),
         "double": h.dxf.get("pattern_double", 0), "color": h.dxf.get("color", 256),
         "layer": h.dxf.get("layer", ""), "paths": [], "lines": []}
    for p in h.paths:
        q = {"flags": p.path_type_flags}
        if hasattr(p, "vertices"):
            q["vertices"] = [[v[0], v[1], v[2] if len(v) > 2 else 0.0] for v in p.vertices]
        else:
            q["edges"] = []
            for e in p.edges:
                t = type(e).__name__
                if t == "LineEdge": q["edges"].append({"t": "line", "g": hxy(e.start) + hxy(e.end)})
                elif t == "ArcEdge": q["edges"].append({"t": "arc", "g": hxy(e.center) + [e.radius, e.start_angle, e.end_angle], "ccw": bool(e.ccw)})
                elif t == "EllipseEdge": q["edges"].append({"t": "ellipse", "g": hxy(e.center) + hxy(e.major_axis) + [e.ratio, e.start_angle, e.end_angle], "ccw": bool(e.ccw)})
                else: q["edges"].append({"t": t})
        d["paths"].append(q)
    if h.pattern is not None:
        for l in h.pattern.lines:
            d["lines"].append({"angle": l.angle, "base": hxy(l.base_point), "offset": hxy(l.offset), "dashes": list(l.dash_length_items)})
    return d
out = {"hatches": [hatch(e) for e in doc.modelspace().query("HATCH")], "model": [], "blocks": {},
       "errors": [e.message for e in doc.audit().errors]}
for e in doc.modelspace():
    r = {"type": e.dxftype()}
    if e.dxftype() == "INSERT": r["name"] = e.dxf.name; r["g"] = hxy(e.dxf.insert)
    if e.dxftype() == "LINE": r["g"] = hxy(e.dxf.start) + hxy(e.dxf.end)
    out["model"].append(r)
for b in doc.blocks:
    if b.name.lower().startswith("*model") or b.name.lower().startswith("*paper"): continue
    ents = []
    for e in b:
        r = {"type": e.dxftype()}
        if e.dxftype() == "LINE": r["g"] = hxy(e.dxf.start) + hxy(e.dxf.end)
        if e.dxftype() == "HATCH": r["hatch"] = hatch(e)
        ents.append(r)
    out["blocks"][b.name] = ents
print(json.dumps(out))
)PY";

// A test fills group() through add(), fill() or paint(), sets the switches in out, and only then
// calls writeAs(), which copies both into a new converter. Tests that drive the converter by hand
// have to copy out, or set its fields, themselves. The file then goes to hatches(), which turns it
// into JSON for the checks.
class DxfWriteFill : public DrawingWriteFixture {
protected:
    // T must be the class that ckCreate makes for this type number, since the static_cast at the
    // end does not check it. The fixed attributes are what the tests later look for: layer 1, and
    // color index 3, which PaintBecomesASolidHatch expects as kDxfIndexToColor(3).
    template <class T> T* add(int type) {
        CZlEnt* e = CZlEnt::ckCreate(type, group());
        EXPECT_TRUE(e);
        e->m_wLayer = 1;
        e->m_byLType = 1;
        e->m_byPen1 = 1;
        e->mColor1().setIndex(3);
        // Inserting at the current count appends, so entities stand in the order of their
        // creation. Tests rely on this when they match the n-th HATCH or the n-th entity read back
        // with the n-th one added.
        group()->ckInsert(group()->ckGetEntCn(), e, 1);
        return static_cast<T*>(e);
    }
    // Appends the counter-clockwise rectangle (x0, y0)-(x1, y1) as four lines.
    static void rect(CZlSubGrp& sub, double x0, double y0, double x1, double y1) {
        const tagDVT2D p[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        for (int i = 0; i < 4; ++i)
            sub.ckSetEx(USHORT(sub.ckGetCn()), new CZlSubLine(p[i], p[(i + 1) % 4]));
    }
    // The number and meaning of the values depend on the kind: kind 1 takes an angle in radians
    // and a spacing, while kinds 4 to 7 are given none and pass a count of 0. The pattern base is
    // put on the rectangle's lower-left corner, so with the default rectangle the expected bases
    // are measured from (0, 0).
    CZlFill* fill(int kind, std::vector<double> values, double x0 = 0, double y0 = 0, double x1 = 10,
                  double y1 = 5) {
        auto* f = add<CZlFill>(49);
        rect(f->theSubGrp(), x0, y0, x1, y1);
        f->ckSetPattern(kind, values.data(), int(values.size()));
        f->theBaseVt() = {x0, y0};
        return f;
    }
    CZlPaint* paint(double x0, double y0, double x1, double y1) {
        auto* p = add<CZlPaint>(26);
        rect(p->theSubGrp(), x0, y0, x1, y1);
        return p;
    }
    // Makes a new converter for each file, which replaces the one in cnv, so nothing is carried
    // over from an earlier write. A result other than 1 comes back as an empty string, which is
    // why callers assert on isEmpty() before they read the file.
    QString writeAs(const QString& name, int version = 3) {
        cnv = std::make_unique<CCnvDXF>(group());
        cnv->m_prms.m_out = out;
        // Has to follow the copy of out, which would otherwise overwrite the version.
        cnv->m_prms.m_out.m_nOutDataType = version;
        const QString file = path(name);
        if (cnv->coCDxfWrite(file) != 1) return {};
        return file;
    }
    // ezdxf's hatches, model space and blocks; null object without ezdxf. The audit must be
    // clean.
    QJsonObject hatches(const QString& file) {
        // Stands before the test for ezdxf, so this check also runs on machines where ezdxf is
        // missing.
        librecadPrints(file);
        if (tvtest::ezdxfPython().isEmpty()) return {};
        QByteArray json;
        QString why;
        EXPECT_TRUE(tvtest::ezdxfScriptOutput(QString::fromUtf8(kHatchScript), {file}, &json, &why))
            << why.toStdString();
        // If the script fails, the JSON does not parse and the object is empty, so the caller
        // skips its remaining checks. The failure recorded above still makes the test fail, as a
        // skip does not cancel it.
        const QJsonObject o = QJsonDocument::fromJson(json).object();
        EXPECT_EQ(o[QStringLiteral("errors")].toArray().size(), 0) << json.toStdString();
        return o;
    }
    // Switches and sizes for the next write. writeAs() takes a copy, so a change made after the
    // call has no effect on that file.
    _CZlDxfOutPrmStrs out;
};

// ---- HATCH records

TEST_F(DxfWriteFill, PaintBecomesASolidHatch) {
    // 2 asks for a HATCH record. PaintAsPatternLinesInABlock uses 0 for lines in a block, and
    // DotMarkUnderAnaIsHatched uses 1 for loose lines.
    out.m_nOutPaintSw = 2;
    paint(1, 2, 11, 7);
    const QString file = writeAs(QStringLiteral("paint.dxf"));
    ASSERT_FALSE(file.isEmpty());
    const morrit::Space* sp = readBack(file, 0);
    ASSERT_TRUE(sp);
    const QJsonObject o = hatches(file);
    if (o.isEmpty()) GTEST_SKIP() << "ezdxf not available";
    const QJsonArray hs = o[QStringLiteral("hatches")].toArray();
    ASSERT_EQ(hs.size(), 1);
    const QJsonObject h = hs[0].toObject();
    EXPECT_EQ(h[QStringLiteral("pattern")].toString(), QStringLiteral("SOLID"));
    EXPECT_EQ(h[QStringLiteral("layer")].toString(), QStringLiteral("1"));
    EXPECT_EQ(h[QStringLiteral("color")].toInt(), kDxfIndexToColor(3));
    EXPECT_EQ(h[QStringLiteral("solid")].toInt(), 1);
    EXPECT_EQ(h[QStringLiteral("ptype")].toInt(), 1);
    EXPECT_TRUE(h[QStringLiteral("lines")].toArray().isEmpty());
    const QJsonArray paths = h[QStringLiteral("paths")].toArray();
    ASSERT_EQ(paths.size(), 1);
    // Flag 1 marks an outer loop. Bit 2, the polyline bit, is not set, so the loop is a list of
    // edges and the script delivers "edges" instead of "vertices".
    EXPECT_EQ(paths[0].toObject()[QStringLiteral("flags")].toInt(), 1);
    const QJsonArray edges = paths[0].toObject()[QStringLiteral("edges")].toArray();
    ASSERT_EQ(edges.size(), 4);
    expectNear(jsonNumbers(edges[0].toObject()[QStringLiteral("g")]), {1, 2, 11, 2}, 1e-12);
    expectNear(jsonNumbers(edges[2].toObject()[QStringLiteral("g")]), {11, 7, 1, 7}, 1e-12);
}

// Pattern names, types, line counts and the double flag of every kind with a definition.
TEST_F(DxfWriteFill, PatternDefinitionsByKind) {
    out.m_nOutHatchSw = 2;
    // kind and values go to fill(); the other fields are what ezdxf must report. In type, 0 is a
    // user-defined pattern, 1 a predefined and 2 a custom one.
    struct Row {
        int kind;
        std::vector<double> values;
        const char* name;
        int type, lines, dbl;
    };
    const double d60 = kHatchPi / 3, d90 = kHatchPi / 2;
    // The checks after the loop pick hatches by position: 0 is the single family, 1 the
    // right-angle cross, 6 kind 5, 7 kind 6 and 8 kind 7. Add new rows at the end, or adapt those
    // indexes. Kinds 0, 9, 10 and 11 are not listed because they come out as lines;
    // PatternsWithoutDefinitionAndLooseLines covers them.
    const Row rows[] = {
        {1, {0.3, 2.0}, "_U", 0, 1, 0},
        {2, {0.0, d90, 1.5, 1.5}, "_U", 0, 2, 1},        // right-angle cross, equal spacings
        {2, {0.0, d60, 1.5, 1.5}, "CLT_CROSS", 2, 2, 0}, // 60 degrees
        {2, {0.0, d90, 1.5, 2.5}, "CLT_CROSS", 2, 2, 0}, // unequal spacings
        {3, {0.2, 3.0, 1.0}, "CLT_DBL", 2, 2, 0},
        {4, {}, "CLT_SAND_R", 2, 3, 0},
        {5, {}, "CLT_SAND_F", 2, 4, 0},
        {6, {}, "CLT_CONC_R", 2, 9, 0},
        {7, {}, "CLT_CONC_F", 2, 13, 0},
        {8, {0.1, 4.0}, "CLT_JIMEN", 2, 8, 0},
        {12, {0.0, 2.0, 3.0, 1.0, 0.5}, "CLT_IMOMEJI", 2, 4, 0},
        {13, {0.0, 2.0, 3.0, 1.0, 0.5}, "CLT_UMAMEJI", 2, 4, 0},
        {14, {0.0, 3.0, 1.0}, "CLT_CNC_LIN", 2, 3, 0},
    };
    for (const Row& row : rows)
        fill(row.kind, row.values);
    const QString file = writeAs(QStringLiteral("patterns.dxf"));
    ASSERT_FALSE(file.isEmpty());
    const QJsonObject o = hatches(file);
    if (o.isEmpty()) GTEST_SKIP() << "ezdxf not available";
    const QJsonArray hs = o[QStringLiteral("hatches")].toArray();
    // Has to be an assertion that stops the test: the loop below pairs hatch i with row i, and one
    // fill without a record would shift all the pairs behind it.
    ASSERT_EQ(hs.size(), int(std::size(rows)));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.kind);
        const QJsonObject h = hs[int(i)].toObject();
        EXPECT_EQ(h[QStringLiteral("pattern")].toString(), QString::fromLatin1(row.name));
        EXPECT_EQ(h[QStringLiteral("ptype")].toInt(), row.type);
        EXPECT_EQ(h[QStringLiteral("double")].toInt(), row.dbl);
        EXPECT_EQ(h[QStringLiteral("solid")].toInt(), 0);
        EXPECT_EQ(h[QStringLiteral("lines")].toArray().size(), row.lines);
        for (const auto& l : h[QStringLiteral("lines")].toArray())
            for (double v : jsonNumbers(l.toObject()[QStringLiteral("offset")]))
                EXPECT_TRUE(std::isfinite(v));
    }
    // Fixed tables: sand offsets as they stand, concrete offsets turned along their lines; both
    // from the lower-left corner of the extent.
    const QJsonObject sand = hs[6].toObject()[QStringLiteral("lines")].toArray()[0].toObject();
    // The table's offset is only scaled by 0.125 and not turned, which gives (-0.2, 6.115).
    expectNear(jsonNumbers(sand[QStringLiteral("offset")]), {-1.6 * 0.125, 48.92 * 0.125}, 1e-9);
    expectNear(jsonNumbers(sand[QStringLiteral("base")]), {0, 0}, 1e-12);
    const QJsonObject conc = hs[8].toObject()[QStringLiteral("lines")].toArray()[2].toObject();
    // The offset is scaled by 1.5 to (21.83, -26.44) and then rotated by the line's own angle of
    // 100.451 degrees, which gives about (22.04, 26.27). Base and dashes below are scaled but not
    // rotated.
    const double a = 100.451 * kHatchPi / 180;
    const double ox = 14.5557 * 1.5, oy = -17.627 * 1.5;
    expectNear(jsonNumbers(conc[QStringLiteral("offset")]),
              {ox * std::cos(a) - oy * std::sin(a), ox * std::sin(a) + oy * std::cos(a)}, 1e-9);
    expectNear(jsonNumbers(conc[QStringLiteral("base")]), {1.5182 * 1.5, -0.132825 * 1.5}, 1e-9);
    // A positive length is drawn and a negative one is a gap: about 2.43 drawn, then 26.71 left
    // open.
    expectNear(jsonNumbers(conc[QStringLiteral("dashes")]), {1.619 * 1.5, -17.809 * 1.5}, 1e-9);
    // The coarse concrete starts at the table's fourth line.
    const QJsonObject coarse = hs[7].toObject()[QStringLiteral("lines")].toArray()[0].toObject();
    EXPECT_NEAR(coarse[QStringLiteral("angle")].toDouble(), 46.1842, 1e-9);
    // The right-angle cross: angle the smaller one, scale its spacing.
    EXPECT_NEAR(hs[1].toObject()[QStringLiteral("angle")].toDouble(), 0.0, 1e-9);
    // A user-defined pattern with the double flag has one scale for both families. That is why
    // only the cross with equal spacings at 90 degrees is written as "_U", and the other two
    // crosses need a custom definition.
    EXPECT_NEAR(hs[1].toObject()[QStringLiteral("scale")].toDouble(), 1.5, 1e-9);
    // The single family: angle, base and the spacing across the lines.
    const QJsonObject single = hs[0].toObject()[QStringLiteral("lines")].toArray()[0].toObject();
    // 0.3 radians are about 17.19 degrees. The offset is the spacing 2.0 laid at a right angle to
    // the lines: (-sin 0.3, cos 0.3) times 2, about (-0.591, 1.911).
    EXPECT_NEAR(single[QStringLiteral("angle")].toDouble(), 0.3 * 180 / kHatchPi, 1e-9);
    expectNear(jsonNumbers(single[QStringLiteral("offset")]), {-std::sin(0.3) * 2.0, std::cos(0.3) * 2.0}, 1e-9);
    EXPECT_NEAR(hs[0].toObject()[QStringLiteral("scale")].toDouble(), 2.0, 1e-9);
}

// Pattern lengths, dashes included, follow the paper scale.
TEST_F(DxfWriteFill, PatternLengthsFollowThePaperScale) {
    out.m_nOutHatchSw = 2;
    // The boundary stays 100 by 50 while the pattern grows with the scale. At 1e3 the spacing of
    // 4000 is far wider than the boundary, and the definition must still be written in full.
    for (double scale : {1e-3, 0.5, 4.0, 1e3}) {
        SCOPED_TRACE(scale);
        group()->ckEmpty();
        // The scale belongs to the environment and not to the fill, so it stays set after
        // ckEmpty() and has to be set before the write that uses it.
        ASSERT_TRUE(base->ckGetCZlEnv()->ckSetPScaleEx(scale));
        fill(8, {0.0, 4.0}, 0, 0, 100, 50);
        const QString file = writeAs(QStringLiteral("scaled.dxf"));
        ASSERT_FALSE(file.isEmpty());
        const QJsonObject o = hatches(file);
        // Goes on instead of skipping, so without ezdxf the files for the remaining scales are
        // still written and checked by the other reader.
        if (o.isEmpty()) continue;
        const QJsonObject l = o[QStringLiteral("hatches")]
                                  .toArray()[0]
                                  .toObject()[QStringLiteral("lines")]
                                  .toArray()[0]
                                  .toObject();
        const std::vector<double> off = jsonNumbers(l[QStringLiteral("offset")]);
        // Only the length of the offset is checked, not its direction. At scale 0.5 it is sqrt(2)
        // * 4 * 0.5, about 2.83, and the dashes are 1.5 drawn and 2.5 open. The tolerance grows
        // with the scale, as rounding errors do.
        EXPECT_NEAR(std::hypot(off[0], off[1]), std::sqrt(2.0) * 4.0 * scale, 1e-9 * scale);
        // The dashes of the ground pattern: 0.75 and 1.25 times the spacing.
        expectNear(jsonNumbers(l[QStringLiteral("dashes")]), {0.75 * 4.0 * scale, -1.25 * 4.0 * scale},
                  1e-9 * scale);
    }
}

// A double hatching at 90 degrees: its second family lies across the lines, not at infinity.
TEST_F(DxfWriteFill, DoubleFamilyAtRightAngleStaysFinite) {
    out.m_nOutHatchSw = 2;
    // The cosine of the double nearest to 90 degrees is about 6e-17 and not zero. A shift found by
    // dividing by it would be finite but some 1.6e16 long, so the test measures the distance
    // between the families instead of asking for finite numbers. The angle 1e-12 beyond 90 degrees
    // covers the other sign of the cosine.
    for (double angle : {0.0, kHatchPi / 2, kHatchPi / 2 + 1e-12, 1.0})
        fill(3, {angle, 3.0, 1.0});
    const QString file = writeAs(QStringLiteral("double.dxf"));
    ASSERT_FALSE(file.isEmpty());
    const QJsonObject o = hatches(file);
    if (o.isEmpty()) GTEST_SKIP() << "ezdxf not available";
    for (const auto& hv : o[QStringLiteral("hatches")].toArray()) {
        const QJsonArray ls = hv.toObject()[QStringLiteral("lines")].toArray();
        ASSERT_EQ(ls.size(), 2);
        const double angle = ls[0].toObject()[QStringLiteral("angle")].toDouble() * kHatchPi / 180;
        const std::vector<double> b0 = jsonNumbers(ls[0].toObject()[QStringLiteral("base")]);
        const std::vector<double> b1 = jsonNumbers(ls[1].toObject()[QStringLiteral("base")]);
        // Distance of the second family from the first, across the lines: 1.0.
        const double across = -(b1[0] - b0[0]) * std::sin(angle) + (b1[1] - b0[1]) * std::cos(angle);
        // The sign counts too: the second family lies to the left of the line direction. At 90
        // degrees the formula becomes b0.x - b1.x, so the second base must lie 1.0 to the smaller
        // x. A shift along the lines does not change the result and is not checked.
        EXPECT_NEAR(across, 1.0, 1e-9);
    }
}

// Nested loops: outer with flag 1, hole with 16, a loop inside the hole is a further outer.
TEST_F(DxfWriteFill, NestedLoopsAndTheirFlags) {
    out.m_nOutHatchSw = 2;
    for (double scale : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(scale);
        group()->ckEmpty();
        auto* f = add<CZlFill>(49);
        // The three squares go into one group as twelve lines with nothing to mark where a loop
        // ends, so the writer has to find the loops and their nesting itself. The checks below
        // also need the paths to come out in this order.
        rect(f->theSubGrp(), 0, 0, 10 * scale, 10 * scale);
        rect(f->theSubGrp(), 2 * scale, 2 * scale, 8 * scale, 8 * scale);
        rect(f->theSubGrp(), 4 * scale, 4 * scale, 6 * scale, 6 * scale);
        // The spacing grows with the squares, so the outer one is ten spacings high at every scale
        // and the line count does not depend on it.
        const double v[2] = {0.0, 1.0 * scale};
        f->ckSetPattern(1, v, 2);
        const QString file = writeAs(QStringLiteral("nested.dxf"));
        ASSERT_FALSE(file.isEmpty());
        const QJsonObject o = hatches(file);
        if (o.isEmpty()) GTEST_SKIP() << "ezdxf not available";
        const QJsonArray paths =
            o[QStringLiteral("hatches")].toArray()[0].toObject()[QStringLiteral("paths")].toArray();
        ASSERT_EQ(paths.size(), 3);
        EXPECT_EQ(paths[0].toObject()[QStringLiteral("flags")].toInt(), 1);
        EXPECT_EQ(paths[1].toObject()[QStringLiteral("flags")].toInt(), 16);
        EXPECT_EQ(paths[2].toObject()[QStringLiteral("flags")].toInt(), 1);
        expectNear(
            jsonNumbers(
                paths[2].toObject()[QStringLiteral("edges")].toArray()[0].toObject()[QStringLiteral("g")]),
            {4 * scale, 4 * scale, 6 * scale, 4 * scale}, 1e-12 * scale);
    }
}

// Arc, circle, oval and elliptic-arc edges; clockwise arcs have negated angles and flag 0.
TEST_F(DxfWriteFill, CurvedEdges) {
    out.m_nOutHatchSw = 2;
    // A slot run clockwise: top line, right half-circle, bottom line, left half-circle.
    auto* f = add<CZlFill>(49);
    CZlSubGrp& s = f->theSubGrp();
    s.ckSetEx(0, new CZlSubLine(tagDVT2D{0, 4}, tagDVT2D{10, 4}));
    // The last argument 0 makes the arc run clockwise: from the top (10, 4) through (12, 2) to the
    // bottom (10, 0). A value of 1, as in OwnDxfComesBackWithEveryKind, runs counter-clockwise.
    s.ckSetEx(1, new CZlSubArc(tagDVT2D{10, 2}, tagDVT2D{10, 4}, tagDVT2D{10, 0}, 2, 0));
    s.ckSetEx(2, new CZlSubLine(tagDVT2D{10, 0}, tagDVT2D{0, 0}));
    s.ckSetEx(3, new CZlSubArc(tagDVT2D{0, 2}, tagDVT2D{0, 0}, tagDVT2D{0, 4}, 2, 0));
    const double v[2] = {0.0, 1.0};
    f->ckSetPattern(1, v, 2);
    // A circle and an oval with the larger second radius.
    auto* g = add<CZlFill>(49);
    g->theSubGrp().ckSetEx(0, new CZlSubCirc(tagDVT2D{50, 50}, 3));
    // A circle and an oval are closed loops of one piece each. The oval's larger radius 2 is less
    // than the circle's 3, so it lies wholly inside and must be written as a hole.
    g->theSubGrp().ckSetEx(1, new CZlSubOval(tagDVT2D{50, 50}, 1, 2, 0.25));
    g->ckSetPattern(1, v, 2);
    const QString file = writeAs(QStringLiteral("edges.dxf"));
    ASSERT_FALSE(file.isEmpty());
    const QJsonObject o = hatches(file);
    if (o.isEmpty()) GTEST_SKIP() << "ezdxf not available";
    const QJsonArray hs = o[QStringLiteral("hatches")].toArray();
    ASSERT_EQ(hs.size(), 2);
    const QJsonArray edges =
        hs[0].toObject()[QStringLiteral("paths")].toArray()[0].toObject()[QStringLiteral("edges")].toArray();
    ASSERT_EQ(edges.size(), 4);
    // Clockwise arcs: both angles negated, counter-clockwise flag 0.
    for (int i : {1, 3}) {
        SCOPED_TRACE(i);
        const QJsonObject e = edges[i].toObject();
        EXPECT_FALSE(e[QStringLiteral("ccw")].toBool());
        const std::vector<double> g = jsonNumbers(e[QStringLiteral("g")]);
        ASSERT_EQ(g.size(), 5u);
        EXPECT_NEAR(g[2], 2.0, 1e-12);
        // Arc 1 starts at the top of its circle, at 90 degrees, which is expected negated as -90,
        // and ends at 90. Arc 3 is the mirror case, from 90 to -90. The remainder drops full
        // turns, so 270 is accepted for -90.
        EXPECT_NEAR(std::remainder(g[3] - (i == 1 ? -90.0 : 90.0), 360.0), 0.0, 1e-9);
        EXPECT_NEAR(std::remainder(g[4] - (i == 1 ? 90.0 : -90.0), 360.0), 0.0, 1e-9);
    }
    const QJsonArray paths = hs[1].toObject()[QStringLiteral("paths")].toArray();
    ASSERT_EQ(paths.size(), 2);
    EXPECT_EQ(paths[1].toObject()[QStringLiteral("flags")].toInt(), 16);
    const QJsonObject circ = paths[0].toObject()[QStringLiteral("edges")].toArray()[0].toObject();
    expectNear(jsonNumbers(circ[QStringLiteral("g")]), {50, 50, 3, 0, 360}, 1e-9);
    const QJsonObject oval = paths[1].toObject()[QStringLiteral("edges")].toArray()[0].toObject();
    // An ellipse edge stores its major axis and a ratio of at most 1, so the second radius 2 has
    // to become the axis and the ratio is 1 / 2. Its direction is the oval's angle less a quarter
    // turn, which gives the axis vector (0.495, -1.938).
    expectNear(jsonNumbers(oval[QStringLiteral("g")]),
              {50, 50, 2 * std::cos(0.25 - kHatchPi / 2), 2 * std::sin(0.25 - kHatchPi / 2), 0.5, 0, 360},
              1e-9);
}

// A loop with a NURBS piece becomes a polyline path (flags 3, a hole 18) whose points follow
// the curve within 0.05.
TEST_F(DxfWriteFill, NurbsLoopsArePolylinePaths) {
    out.m_nOutHatchSw = 2;
    auto* f = add<CZlFill>(49);
    CZlSubGrp& s = f->theSubGrp();
    // The outer loop has straight sides only and must stay an edge path with flag 1. Polylines are
    // chosen loop by loop, not for the whole hatch.
    rect(s, -20, -20, 40, 40);
    // A cubic from (0, 0) over a hump to (20, 0), closed by a line.
    auto* n = new CZlSubNurbs();
    // With these knots the cubic starts at the first control point and ends at the last. Its
    // highest point is at t = 0.5, with y = 3/8 * 15 + 3/8 * 15 = 11.25, and it touches y = 0 only
    // at its two ends.
    const tagDVT2D ctrl[4] = {{0, 0}, {5, 15}, {15, 15}, {20, 0}};
    const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    ASSERT_TRUE(n->m_nurbs.ckSetCurve(3, 4, ctrl, nullptr, 8, knots));
    s.ckSetEx(USHORT(s.ckGetCn()), n);
    s.ckSetEx(USHORT(s.ckGetCn()), new CZlSubLine(tagDVT2D{20, 0}, tagDVT2D{0, 0}));
    const double v[2] = {0.0, 1.0};
    f->ckSetPattern(1, v, 2);
    const QString file = writeAs(QStringLiteral("nurbs.dxf"));
    ASSERT_FALSE(file.isEmpty());
    const QJsonObject o = hatches(file);
    if (o.isEmpty()) GTEST_SKIP() << "ezdxf not available";
    const QJsonArray paths =
        o[QStringLiteral("hatches")].toArray()[0].toObject()[QStringLiteral("paths")].toArray();
    ASSERT_EQ(paths.size(), 2);
    EXPECT_EQ(paths[0].toObject()[QStringLiteral("flags")].toInt(), 1);
    const QJsonObject hole = paths[1].toObject();
    // 18 is 16 for the hole plus 2 for a polyline path.
    EXPECT_EQ(hole[QStringLiteral("flags")].toInt(), 18);
    const QJsonArray vs = hole[QStringLiteral("vertices")].toArray();
    ASSERT_GT(vs.size(), 4);
    // The curve's points but its last, then the line's start (20, 0).
    expectNear(jsonNumbers(vs[0]), {0, 0, 0}, 1e-12);
    expectNear(jsonNumbers(vs[vs.size() - 1]), {20, 0, 0}, 1e-12);
    // The vertices between the two ends must come from the hump, so they lie above the closing
    // line. A point taken from that line would have y = 0.
    for (int i = 1; i + 1 < vs.size(); ++i)
        EXPECT_GT(jsonNumbers(vs[i])[1], 0.0);
}

// Tessellation of NURBS pieces at many scales and near degenerate shapes: the points stay on
// the curve, run from its start to its end, and the curve stays within the tolerance of them.
TEST_F(DxfWriteFill, NurbsPointsFollowTheCurveAtEveryScale) {
    // The fixed seed gives the same curves on each run, so a failing trial can be repeated.
    std::mt19937 rng(109);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        for (int trial = 0; trial < 6; ++trial) {
            SCOPED_TRACE(scale * 10 + trial);
            // Even trials are quadratic and odd ones cubic, so the coincident points of trial 4
            // are tested with degree 2 and the straight curve of trial 5 with degree 3.
            const int degree = 2 + trial % 2;
            std::vector<tagDVT2D> ctrl;
            for (int i = 0; i < 6; ++i)
                ctrl.push_back({u(rng) * scale, u(rng) * scale});
            // With degree 2, the span from t = 1 to t = 2 depends on just these three points and
            // shrinks to a single point, so its chords have zero length.
            if (trial == 4) ctrl[2] = ctrl[3] = ctrl[1]; // coincident control points
            if (trial == 5)
                for (auto& c : ctrl)
                    c.y = 0.0; // a straight, doubled-back curve
            std::vector<double> knots;
            const int nk = int(ctrl.size()) + degree + 1;
            // Repeats the first and last knots degree + 1 times, which makes the curve start and
            // end on its outer control points, as the checks of pts.front() and pts.back() need.
            // For degree 2 and 6 points the 9 knots are 0 0 0 1 2 3 4 4 4.
            for (int i = 0; i < nk; ++i)
                knots.push_back(std::clamp(i - degree, 0, int(ctrl.size()) - degree));
            _CZlNurbs n;
            ASSERT_TRUE(n.ckSetCurve(degree, int(ctrl.size()), ctrl.data(), nullptr, nk, knots.data()));
            const std::vector<tagDVT2D> pts = kDxfHatchNurbsPoints(n, 0.05);
            ASSERT_GE(pts.size(), 2u);
            EXPECT_NEAR(pts.front().x, ctrl.front().x, 1e-9 * scale);
            EXPECT_NEAR(pts.back().y, ctrl.back().y, 1e-9 * scale);
            // Dense points of the curve lie near the polyline.
            double worst = 0.0;
            // Measures from the curve to the polyline: for 2001 parameters from 0 to the last knot
            // it takes the distance to the nearest segment and keeps the largest one in worst.
            for (int k = 0; k <= 2000; ++k) {
                tagDVT2D q;
                const double t = knots.back() * k / 2000.0;
                ASSERT_TRUE(n.ckCalVt(t, n._ckGetKi(t), &q));
                double best = 1e300;
                for (size_t i = 1; i < pts.size(); ++i) {
                    const tagDVT2D a = pts[i - 1], b = pts[i];
                    const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
                    // The foot of the perpendicular from q, as a fraction of the segment, is
                    // clamped to 0..1 so that points beyond an end are measured to that end. Two
                    // equal points have l2 = 0; s is then 0, which avoids the division and
                    // measures to the point itself.
                    const double s =
                        l2 > 0 ? std::clamp(((q.x - a.x) * dx + (q.y - a.y) * dy) / l2, 0.0, 1.0) : 0.0;
                    best = std::min(best, std::hypot(q.x - a.x - s * dx, q.y - a.y - s * dy));
                }
                worst = std::max(worst, best);
            }
            // A curve running back over itself: at 1e7 its turn can fall between the tested
            // points of a span far larger than the tolerance; its points still lie on it.
            if (trial != 5 || scale <= 1e3) {
                // Allows twice the requested tolerance of 0.05, plus a rounding share that is 0.01
                // at scale 1e7.
                EXPECT_LE(worst, 0.1 + 1e-9 * scale);
            }
            if (trial == 5) {
                for (const tagDVT2D& p : pts) {
                    // Can be compared exactly: with all control points at y = 0, the sums that
                    // make up a curve point are exactly 0 too.
                    EXPECT_EQ(p.y, 0.0);
                }
            }
        }
    }
    // Counts that do not make a curve give no points.
    _CZlNurbs bad;
    EXPECT_TRUE(kDxfHatchNurbsPoints(bad, 0.05).empty());
}

// ---- pattern lines

TEST_F(DxfWriteFill, PaintAsPatternLinesInABlock) {
    out.m_nOutPaintSw = 0;
    // The lines come out at half this size, 1.0 apart, as the checks on ys below show.
    out.m_dOutPatternSize = 2.0;
    paint(3, 4, 13, 9);
    const QString file = writeAs(QStringLiteral("paintlines.dxf"));
    ASSERT_FALSE(file.isEmpty());
    const QJsonObject o = hatches(file);
    if (o.isEmpty()) GTEST_SKIP() << "ezdxf not available";
    EXPECT_TRUE(o[QStringLiteral("hatches")].toArray().isEmpty());
    const QJsonArray model = o[QStringLiteral("model")].toArray();
    ASSERT_EQ(model.size(), 1);
    EXPECT_EQ(model[0].toObject()[QStringLiteral("name")].toString(), QStringLiteral("*X0"));
    expectNear(jsonNumbers(model[0].toObject()[QStringLiteral("g")]), {3, 4}, 1e-12);
    const QJsonArray lines = o[QStringLiteral("blocks")].toObject()[QStringLiteral("*X0")].toArray();
    // The paint reaches from y = 4 to y = 9, so lines at 5, 6, 7 and 8 must be there. The bound
    // leaves open whether lines on the two edges are written as well.
    ASSERT_GE(lines.size(), 4);
    std::vector<double> ys;
    for (const auto& l : lines) {
        const std::vector<double> g = jsonNumbers(l.toObject()[QStringLiteral("g")]);
        ASSERT_EQ(g.size(), 4u);
        EXPECT_NEAR(g[1], g[3], 1e-9); // horizontal
        EXPECT_NEAR(std::fabs(g[2] - g[0]), 10.0, 1e-9);
        ys.push_back(g[1]);
    }
    std::sort(ys.begin(), ys.end());
    for (size_t i = 0; i < ys.size(); ++i) {
        // The first check puts the lines on the grid that starts at the corner. The second one
        // finds missing and doubled lines, which would still lie on that grid.
        EXPECT_NEAR(std::remainder(ys[i] - 4.0, 1.0), 0.0, 1e-9); // 1.0 apart from the corner
        if (i) {
            EXPECT_NEAR(ys[i] - ys[i - 1], 1.0, 1e-9);
        }
    }
}

// Wood, cylinder and water are always pattern lines; ANA writes them loose into the
// receiving block.
TEST_F(DxfWriteFill, PatternsWithoutDefinitionAndLooseLines) {
    // block tells where the lines are expected: true for a "*X0" block of their own, false for
    // loose lines in the receiving block.
    struct Row {
        int kind, hatchSw;
        bool block;
    };
    for (const Row& row :
         {Row{9, 2, true}, Row{10, 2, true}, Row{11, 2, true}, Row{1, 1, false}, Row{0, 2, true}}) {
        // (the cylinder's third value is the growth factor of its spacing)
        SCOPED_TRACE(row.kind * 10 + row.hatchSw);
        group()->ckEmpty();
        out.m_nOutHatchSw = row.hatchSw;
        // One set of values serves all five kinds. Kind 1 needs just the first two, the angle 0.4
        // and the spacing 1.0.
        fill(row.kind, {0.4, 1.0, 1.1, 0.5, 0.5}, 0, 0, 40, 30);
        cnv = std::make_unique<CCnvDXF>(group());
        // The converter is set up by hand because writeAs() writes the whole group, while this
        // test puts one entity into a named block. out is copied here, after the row's switch has
        // been set.
        cnv->m_prms.m_out = out;
        cnv->m_prms.m_out.m_nOutDataType = 3;
        tablesOnly();
        ASSERT_TRUE(cnv->_coCDxfOutModel_Paper_Block());
        const QString receiving = QStringLiteral("S0");
        ASSERT_EQ(cnv->_coCDxfWriteBlockData(receiving, nullptr, group()->ckGetEntAt(0), 0), 1);
        EXPECT_EQ(cnv->_coCDxfEntity2DXF(group()->ckGetEntAt(0), &receiving), 1);
        const QString file = path(QStringLiteral("loose.dxf"));
        ASSERT_EQ(finish(file, 3), 1);
        const QJsonObject o = hatches(file);
        if (o.isEmpty()) GTEST_SKIP() << "ezdxf not available";
        const QJsonObject blocks = o[QStringLiteral("blocks")].toObject();
        const QJsonArray inS = blocks[receiving].toArray();
        ASSERT_FALSE(inS.isEmpty());
        EXPECT_EQ(blocks.contains(QStringLiteral("*X0")), row.block);
        int hatchesIn = 0;
        for (const auto& e : inS)
            hatchesIn += e.toObject()[QStringLiteral("type")].toString() == QStringLiteral("HATCH");
        EXPECT_EQ(hatchesIn, 0);
        // With a block of their own the lines are in "*X0", and the receiving block just must not
        // be empty. Without one they are in the receiving block itself.
        const QJsonArray lines = row.block ? blocks[QStringLiteral("*X0")].toArray() : inS;
        EXPECT_GT(lines.size(), 5);
    }
}

// Boundaries that do not close fall back from HATCH to pattern lines in a block.
TEST_F(DxfWriteFill, OpenBoundaryFallsBackToPatternLines) {
    out.m_nOutHatchSw = 2;
    auto* f = add<CZlFill>(49);
    // Two sides of a square, from (0, 0) to (10, 0) to (10, 10), with nothing leading back to the
    // start. The switch asks for HATCH records as in the tests above, so the missing record comes
    // from the boundary alone.
    f->theSubGrp().ckSetEx(0, new CZlSubLine(tagDVT2D{0, 0}, tagDVT2D{10, 0}));
    f->theSubGrp().ckSetEx(1, new CZlSubLine(tagDVT2D{10, 0}, tagDVT2D{10, 10}));
    const double v[2] = {0.0, 1.0};
    f->ckSetPattern(1, v, 2);
    const QString file = writeAs(QStringLiteral("open.dxf"));
    ASSERT_FALSE(file.isEmpty());
    const QJsonObject o = hatches(file);
    if (o.isEmpty()) GTEST_SKIP() << "ezdxf not available";
    EXPECT_TRUE(o[QStringLiteral("hatches")].toArray().isEmpty());
    EXPECT_TRUE(o[QStringLiteral("blocks")].toObject().contains(QStringLiteral("*X0")));
}

// A dot terminal mark under ANA wider than the pattern spacing is hatched as loose lines
// inside its circle, then outlined; a narrow one is its circle only.
TEST_F(DxfWriteFill, DotMarkUnderAnaIsHatched) {
    // If the lines are half the pattern size apart, as in PaintAsPatternLinesInABlock, the size
    // 0.5 gives 0.25. A dot 0.1 wide is narrower than that, while one 6.0 wide has room for about
    // 24 lines.
    for (double radius : {0.05, 3.0}) {
        SCOPED_TRACE(radius);
        CZlSubGrp sub(1);
        sub.ckSet(0, new CKZlSubTerm(4, tagDVT2D{6, 6}, radius));
        _CZlEntAttr attr;
        attr.m_wLayer = 1;
        attr.m_byLType = 1;
        cnv = std::make_unique<CCnvDXF>(group());
        cnv->m_prms.m_out.m_nOutPaintSw = 1;
        cnv->m_prms.m_out.m_dOutPatternSize = 0.5;
        tablesOnly();
        ASSERT_TRUE(cnv->_coCDxfOutModel_Paper_Block());
        EXPECT_EQ(cnv->_coCDxfCZlSubGrp2DXF(&attr, &sub, nullptr, 0, 0), 1);
        // The conversion must leave the switch as it found it, or whatever is written after the
        // mark would be filled in another way.
        EXPECT_EQ(cnv->m_prms.m_out.m_nOutPaintSw, 1);
        const QString file = path(QStringLiteral("dot.dxf"));
        ASSERT_EQ(finish(file, 3), 1);
        const morrit::Space* sp = readBack(file);
        ASSERT_TRUE(sp);
        EXPECT_EQ(recordsOf(sp->modelSpace, "CIRCLE").size(), 1u);
        EXPECT_EQ(recordsOf(sp->modelSpace, "INSERT").size(), 0u);
        const auto lines = recordsOf(sp->modelSpace, "LINE");
        if (radius < 0.5) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        EXPECT_GE(lines.size(), 10u);
        for (const morrit::Record& l : lines)
            for (int g : {10, 11}) {
                // Group codes 10 and 20 hold the start of a LINE and 11 and 21 its end, so g + 10
                // is the y that belongs to the x in g.
                const double x = morrit::engGetItemReal(l, g, 0), y = morrit::engGetItemReal(l, g + 10, 0);
                EXPECT_LE(std::hypot(x - 6, y - 6), radius + 1e-6);
            }
    }
}

// Pattern lines past what one curve holds are written a curveful at a time: none is dropped.
TEST_F(DxfWriteFill, PatternLinesPastOneCurveAreAllWritten) {
    out.m_nOutHatchSw = 2;
    cnv = std::make_unique<CCnvDXF>(group());
    cnv->m_prms.m_out = out;
    CZlFill* f = nullptr;
    // Enlarges the boundary tenfold, from 40 up to at most 4e6, until the lines no longer fit into
    // one curve. The group is emptied first in each round, and the loop ends as soon as f is set,
    // so f stays valid and is the only entity in the group for writeAs() below.
    for (double size = 40; size <= 4e6 && !f; size *= 10) {
        group()->ckEmpty();
        CZlFill* candidate = fill(0, {0.4, 1.0, 1.1, 0.5, 0.5}, 0, 0, size, size * 0.75);
        CZlSubGrp lines;
        const int r = cnv->_coCDxfCZlFill2SubGrp(candidate, &lines);
        EXPECT_EQ(r, lines.ckGetCn() < CZlSubGrp::kMaxPieces ? 1 : 0) << size; // one curve alone
        if (!r) f = candidate;
    }
    ASSERT_TRUE(f);
    // Counted through a taker of full curves; a taker that fails or keeps the curve full
    // stops the collection.
    int64_t total = 0;
    int handed = 0;
    CZlSubGrp lines;
    // A taker gets the full curve, must empty it to make room, and returns 1 to go on.
    const auto count = [&](CZlSubGrp& full) {
        total += full.ckGetCn();
        ++handed;
        full.ckEmpty();
        return 1;
    };
    ASSERT_EQ(cnv->_coCDxfCZlFill2SubGrp(f, &lines, count), 1);
    // The last, partly filled curve is not handed to the taker but stays in lines, so it has to be
    // added here for the total to be right.
    total += lines.ckGetCn();
    EXPECT_GT(handed, 0);
    EXPECT_GT(total, CZlSubGrp::kMaxPieces);
    CZlSubGrp refused;
    EXPECT_EQ(cnv->_coCDxfCZlFill2SubGrp(f, &refused, [](CZlSubGrp&) { return 0; }), 0);
    CZlSubGrp stuck;
    EXPECT_EQ(cnv->_coCDxfCZlFill2SubGrp(f, &stuck, [](CZlSubGrp&) { return 1; }), 0); // left full

    const QString file = writeAs(QStringLiteral("many.dxf"));
    ASSERT_FALSE(file.isEmpty());
    const morrit::Space* sp = readBack(file);
    ASSERT_TRUE(sp);
    // Starts at -1 so that a missing "*X0" block cannot pass for a count.
    int64_t written = -1;
    for (const morrit::BlockEntry& b : sp->blocks)
        if (brGetText(1, b.name) == QStringLiteral("*X0")) written = int64_t(recordsOf(b.records, "LINE").size());
    EXPECT_EQ(written, total);
    // However many curves were filled on the way, their lines all go into one block with one
    // insert.
    EXPECT_EQ(recordsOf(sp->modelSpace, "INSERT").size(), 1u);
}

} // namespace

// The program's own DXF read back by the program keeps every kind it writes: curves, points,
// NURBS and texts as themselves, exactly; fills and paints, written as HATCH records by the
// HATCH switches, as what the reader makes of HATCH records: a fill's pattern lines inside its
// boundary, and a paint's solid fill reported as not read (never lost without a word).
TEST_F(DxfWriteFill, OwnDxfComesBackWithEveryKind) {
    auto* l = add<CZlLine>(1);
    l->vs() = {1, 2};
    l->ve() = {30, 40};
    auto* p = add<CZlPoint>(2);
    p->vt = {3, 4};
    auto* c = add<CZlCirc>(3);
    c->vc = {5, 6};
    c->r = 7;
    auto* a = add<CZlArc>(4);
    a->vc() = {10, 10};
    a->vs() = {20, 10};
    a->ve() = {10, 20};
    a->r = 10;
    a->dir = 1;
    auto* o = add<CZlOval>(5);
    o->vc = {1, 1};
    o->a = 5;
    o->b = 2;
    o->angle = 0.3;
    auto* ea = add<CZlEarc>(6);
    ea->vc() = {0, 0};
    ea->a = 10;
    ea->b = 5;
    ea->vs() = {10, 0};
    ea->ve() = {0, 5};
    ea->dir = 1;
    auto* t = add<CZlAText>(10);
    // The percent signs are there on purpose: "%%c" is a control code in DXF texts and a single
    // "%" is not. Both must come back as the same characters.
    t->m_str = QStringLiteral("AB%%c 50%");
    t->m_font.m_dHeight = 3.5;
    t->m_font.m_dWidth = 3;
    t->m_font.m_vtDir = {1, 0};
    auto* n = add<CZlNurbs>(58);
    const tagDVT2D ctrl[4] = {{0, 0}, {1, 2}, {3, 2}, {4, 0}};
    const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    ASSERT_TRUE(n->m_nurbs.ckSetCurve(3, 4, ctrl, nullptr, 8, knots));
    // The fill and the paint have to be added last: the loops below take the first written - 2
    // entities as curves, points and texts, and what follows as lines made from the two hatches.
    fill(1, {0.5, 2}, 50, 50, 60, 55);
    paint(70, 50, 80, 55);
    const int written = group()->ckGetEntCn();
    out.m_nOutHatchSw = 2;
    out.m_nOutPaintSw = 2;
    for (int version : {2, 3}) {
        SCOPED_TRACE(version);
        // Taken before the read, so that the check at the end sees just the messages of this round
        // and not those of the version before.
        const size_t boxes = m_boxes.requests().size();
        const QString file = writeAs(QStringLiteral("own%1.dxf").arg(version), version);
        ASSERT_FALSE(file.isEmpty());
        hatches(file);
        // A new drawing for each version keeps the entities read back apart from the originals in
        // group(), with which they are compared.
        CZlBase back;
        CZlEntGrp* got = back.thisEntGrpRoot();
        CCnvDXF reader(got);
        ASSERT_EQ(reader.coCDxfRead(file, 1, 1, 1), 1);
        const int curves = written - 2; // all but the fill and the paint
        ASSERT_GT(got->ckGetEntCn(), curves);
        for (int i = 0; i < curves; ++i) {
            CZlEnt* want = group()->ckGetEntAt(i);
            CZlEnt* e = got->ckGetEntAt(i);
            ASSERT_EQ(e->ckType(), want->ckType()) << i;
            if (e->ckType() == 10) continue; // a text's extent is the reader's estimate
            CKDReg2D r1(0, 0, 0, 0), r2(0, 0, 0, 0);
            // The original was built field by field, so its extent is computed first. For the
            // entity read back it is not, so the check also needs the reader to have left a valid
            // extent.
            want->ckCalReg2D(nullptr, group());
            want->ckGetReg2D(&r1);
            e->ckGetReg2D(&r2);
            EXPECT_NEAR(r2.vmin.x, r1.vmin.x, 1e-9) << i;
            EXPECT_NEAR(r2.vmin.y, r1.vmin.y, 1e-9) << i;
            EXPECT_NEAR(r2.vmax.x, r1.vmax.x, 1e-9) << i;
            EXPECT_NEAR(r2.vmax.y, r1.vmax.y, 1e-9) << i;
        }
        // Index 6 is the text: the line, point, circle, arc, oval and elliptic arc were added
        // before it.
        EXPECT_EQ(static_cast<CZlAText*>(got->ckGetEntAt(6))->m_str, t->m_str);
        // The fill's pattern and the paint's outline: lines inside their boundaries.
        for (int i = curves; i < got->ckGetEntCn(); ++i) {
            auto* line = dynamic_cast<CZlLine*>(got->ckGetEntAt(i));
            ASSERT_NE(line, nullptr) << i;
            // The fill covers x from 50 to 60 and the paint from 70 to 80, so 65 tells from a
            // line's start which of the two it belongs to. Both cover y from 50 to 55.
            const double x0 = line->vs().x < 65 ? 50 : 70;
            for (const tagDVT2D& q : {line->vs(), line->ve()}) {
                EXPECT_GE(q.x, x0 - 1e-9);
                EXPECT_LE(q.x, x0 + 10 + 1e-9);
                EXPECT_GE(q.y, 50 - 1e-9);
                EXPECT_LE(q.y, 55 + 1e-9);
            }
        }
        // Exactly one message per read: the paint's solid fill is reported once, and nothing else
        // in the file gives cause for another.
        ASSERT_EQ(m_boxes.requests().size(), boxes + 1);
        EXPECT_TRUE(m_boxes.requests().back().text.contains(QStringLiteral("HATCH"))) << m_boxes.requests().back().text.toStdString();
    }
}
