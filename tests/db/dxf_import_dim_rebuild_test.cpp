// DIMENSION records rebuilt as the drawing's own dimensions: the kind and points of linear,
// slanted, ordinate, angular, diameter and radius dimensions, their measured values against
// an independent writer's measurements at several scales, and the records whose points make
// no such figure, which stay the dimension's block.
#include "db/draw/draw_db.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/draw/painter_dc.h"
#include "db/dxf/records/dxf_records.h"
#include "db/special/block.h"
#include "db/text/dima.h"
#include "db/text/dimd.h"
#include "db/text/diml.h"
#include "db/text/dimo.h"
#include "db/text/dimr.h"
#include "db/text/dims.h"
#include "db/text/dims.h"
#include "db/text/dims.h"
#include "tests/db/dim_kinds_support.h"
#include "tests/db/dxf_import_support.h"
#include "tests/support/ezdxf.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

using dxfimport::DxfFile;

// A DIMENSION with its block, type code and groups (numbers, or text for the codes given).
QStringList rebuildDimRec(int type, std::initializer_list<std::pair<int, double>> values, int version = 0) {
    QStringList g{QStringLiteral("0"),  QStringLiteral("DIMENSION"), QStringLiteral("8"),
                  QStringLiteral("0"),  QStringLiteral("2"),         QStringLiteral("*D1"),
                  QStringLiteral("70"), QString::number(type)};
    (void)version;
    for (const auto& [code, v] : values)
        g << QString::number(code) << QString::number(v, 'g', 17);
    return g;
}

class ImportDimRebuild : public dxfimport::ImportFixture {
protected:
    // A file with the dimension block "*D1" (a line and the text "10") and the records; read with every
    // dimension rebuilt where it can be ("OFF").
    // Without withText the block holds the line alone (the record's text point then places
    // the text).
    int readDims(const std::vector<QStringList>& recs, bool withVersion = true, bool withText = true) {
        DxfFile f;
        if (!withVersion) f.header({"9", "$ACADVER", "1", "AC1006"});
        QStringList members = dxfimport::rec("LINE", {{10, 0}, {20, 0}, {11, 1}, {21, 0}});
        if (withText)
            members << QStringList{QStringLiteral("0"),   QStringLiteral("TEXT"), QStringLiteral("8"),
                                   QStringLiteral("0"),   QStringLiteral("10"),   QStringLiteral("4"),
                                   QStringLiteral("20"),  QStringLiteral("6"),    QStringLiteral("40"),
                                   QStringLiteral("2.5"), QStringLiteral("1"),    QStringLiteral("10")};
        f.block(QStringLiteral("*D1"), 0, 0, members);
        for (const QStringList& r : recs)
            f.entity(r);
        cnv->m_prms.m_in.m_nInDimStyleSw = 1;
        return read(f);
    }
    CZlDim* dimAt(int i) { return dynamic_cast<CZlDim*>(ent(i)); }
    static bool at(const tagDVT2D& p, double x, double y, double tol = 1e-9) {
        return std::fabs(p.x - x) <= tol && std::fabs(p.y - y) <= tol;
    }
};

// Records whose points make no figure of their kind stay blocks, with nothing undefined on
// the way: zero-length linear, coincident diameter and radius points, parallel lines, arc
// ends in one direction (0 degrees) or at the vertex, ordinate points within 0.0001 and an
// ordinate whose legs do not meet.
TEST_F(ImportDimRebuild, DegenerateRecordsStayBlocks) {
    struct Case {
        const char* what;
        int type;
        std::initializer_list<std::pair<int, double>> values;
    };
    const Case cases[] = {
        {"zero-length linear", 0, {{13, 5}, {23, 0}, {14, 5}, {24, 7}, {10, 0}, {20, 3}}},
        {"coincident linear", 1, {{13, 5}, {23, 2}, {14, 5}, {24, 2}, {10, 0}, {20, 3}}},
        {"rotated 90 across its points", 0, {{13, 0}, {23, 0}, {14, 9}, {24, 0}, {10, 4}, {20, 0}, {50, 90}}},
        {"diameter points coincide", 3, {{10, 1}, {20, 1}, {15, 1.00005}, {25, 1}}},
        {"radius points coincide", 4, {{10, 1}, {20, 1}, {15, 1}, {25, 1.00009}}},
        {"parallel lines",
         2,
         {{13, 0}, {23, 0}, {14, 10}, {24, 0}, {10, 0}, {20, 5}, {15, 10}, {25, 5}, {16, 3}, {26, 3}}},
        {"both lines one point",
         2,
         {{13, 0}, {23, 0}, {14, 0}, {24, 0}, {10, 0}, {20, 0}, {15, 0}, {25, 0}, {16, 0}, {26, 0}}},
        {"three points, 0 degrees",
         5,
         {{15, 0}, {25, 0}, {13, 5}, {23, 5}, {14, 9}, {24, 9}, {10, 3}, {20, 1}}},
        {"three points, arc at the vertex",
         5,
         {{15, 0}, {25, 0}, {13, 5}, {23, 0}, {14, 0}, {24, 5}, {10, 0}, {20, 0}}},
        {"three points, origin on the vertex",
         5,
         {{15, 2}, {25, 2}, {13, 2}, {23, 2}, {14, 0}, {24, 5}, {10, 4}, {20, 4}}},
        {"ordinate points within 0.0001", 6, {{13, 3}, {23, 4}, {14, 3.00005}, {24, 4.00009}}},
        {"ordinate legs that do not meet", 6, {{10, 5}, {20, 0}, {13, 0}, {23, 0}, {14, 10}, {24, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        ASSERT_EQ(readDims({rebuildDimRec(c.type, c.values)}), 1);
        EXPECT_EQ(types(), std::vector<int>{99});
    }
}

// The linear kinds: the feet where the extension lines at the oblique angle meet the
// dimension line; oblique 60 gives the slanted kind, an aligned oblique 0 counts as 90, a
// file older than AC1009 ignores obliques; an origin on the dimension line draws no
// extension line; DIMLFAC becomes the dimension's scale (model space: negative means 1).
TEST_F(ImportDimRebuild, LinearKindsAndFeet) {
    struct Case {
        const char* what;
        int type;
        double oblique;
        bool version;
        int kind;
        double f1x, f1y, f2x, f2y;
    };
    const double t = std::tan(30.0 * std::numbers::pi / 180); // oblique 60: x moves by y / tan 60
    const Case cases[] = {
        {"rotated", 0, 90, true, 0, 0, 5, 10, 5},
        {"oblique 60", 0, 60, true, 6, 5 * t, 5, 10 + 5 * t, 5},
        {"aligned, oblique 0", 1, 0, true, 0, 0, 5, 10, 5},
        {"old file ignores the oblique", 0, 60, false, 0, 0, 5, 10, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        ASSERT_EQ(readDims({rebuildDimRec(c.type, {{13, 0},
                                                   {23, 0},
                                                   {14, 10},
                                                   {24, 0},
                                                   {10, 10},
                                                   {20, 5},
                                                   {11, 5},
                                                   {21, 6},
                                                   {52, c.oblique}})},
                           c.version),
                  1);
        ASSERT_EQ(types(), std::vector<int>{12});
        auto* d = as<CZlDiml>(0);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->m_dimAttr.m_byKind, c.kind);
        const tagDVT2D* p = d->m_diml.pts;
        EXPECT_TRUE(at(p[0], 0, 0));
        EXPECT_TRUE(at(p[1], 10, 0));
        EXPECT_TRUE(at(p[2], c.f1x, c.f1y)) << p[2].x << "," << p[2].y;
        EXPECT_TRUE(at(p[3], c.f2x, c.f2y)) << p[3].x << "," << p[3].y;
        EXPECT_NEAR(d->ckGetDimnAutoValue(0), 10, 1e-9);
        EXPECT_TRUE(d->m_dimAttr.kmDimA_sw1());
        EXPECT_FALSE(d->m_dimAttr.kmDimA_textFlag()) << d->m_strAttr.m_str.toStdString();
        if (c.kind == 6) {
            EXPECT_NEAR(std::fabs(d->m_diml.slantAngle), 30.0 * std::numbers::pi / 180, 1e-9);
        }
    }
    // An origin on the dimension line: no first extension line.
    fresh();
    ASSERT_EQ(readDims({rebuildDimRec(0, {{13, 0}, {23, 5}, {14, 10}, {24, 0}, {10, 10}, {20, 5}})}), 1);
    auto* d = as<CZlDiml>(0);
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->m_dimAttr.kmDimA_sw1());
    EXPECT_TRUE(d->m_dimAttr.kmDimA_sw2());
    // DIMLFAC: 2 doubles the shown value; -2 in model space shows the plain value.
    for (double lf : {2.0, -2.0}) {
        fresh();
        QStringList r = rebuildDimRec(0, {{13, 0}, {23, 0}, {14, 10}, {24, 0}, {10, 10}, {20, 5}});
        r << QStringLiteral("1001") << QStringLiteral("ACAD") << QStringLiteral("1000")
          << QStringLiteral("DSTYLE") << QStringLiteral("1002") << QStringLiteral("{")
          << QStringLiteral("1070") << QStringLiteral("144") << QStringLiteral("1040") << QString::number(lf)
          << QStringLiteral("1002") << QStringLiteral("}");
        ASSERT_EQ(readDims({r}), 1);
        auto* e = as<CZlDiml>(0);
        ASSERT_TRUE(e);
        EXPECT_NEAR(1.0 / e->ckGetDimScale(), lf > 0 ? lf : 1.0, 1e-12) << lf;
    }
}

// Two lines crossing at right angles with the arc point upper left: the arms bound that
// quadrant and the angle is 90; the three-point form measures from origin 1 to origin 2.
TEST_F(ImportDimRebuild, AngularArmsAndValues) {
    ASSERT_EQ(readDims({rebuildDimRec(2, {{13, -10},
                                          {23, 0},
                                          {14, 10},
                                          {24, 0},
                                          {10, 0},
                                          {20, -10},
                                          {15, 0},
                                          {25, 10},
                                          {16, -3},
                                          {26, 4}}),
                        rebuildDimRec(
                            5, {{15, 1}, {25, 1}, {13, 11}, {23, 1}, {14, 1}, {24, 11}, {10, 4}, {20, 4}}),
                        // Arms whose circle points lie between their lines' points: extension
                        // lines of 0.0001.
                        rebuildDimRec(2, {{13, 0},
                                          {23, 0},
                                          {14, 20},
                                          {24, 0},
                                          {10, 5},
                                          {20, -5},
                                          {15, 5},
                                          {25, 5},
                                          {16, 8},
                                          {26, 2}})}),
              1);
    ASSERT_EQ(types(), (std::vector<int>{13, 13, 13}));
    auto* a = as<CZlDima>(0);
    EXPECT_EQ(a->m_dimAttr.m_byKind, 8);
    EXPECT_NEAR(a->ckGetDimnAutoValue(0), 90, 1e-9);
    const tagDVT2D* p = a->m_dima.pts;
    EXPECT_TRUE(at(p[0], 0, 0));
    EXPECT_NEAR(std::hypot(p[3].x, p[3].y), 5, 1e-9);
    EXPECT_TRUE(at(p[3], 0, 5) || at(p[3], -5, 0)) << p[3].x << "," << p[3].y;
    EXPECT_TRUE(at(p[4], 0, 5) || at(p[4], -5, 0)) << p[4].x << "," << p[4].y;
    auto* b = as<CZlDima>(1);
    EXPECT_NEAR(b->ckGetDimnAutoValue(0), 90, 1e-9);
    EXPECT_TRUE(at(b->m_dima.pts[0], 1, 1));
    auto* c = as<CZlDima>(2);
    EXPECT_NEAR(c->ckGetDimnAutoValue(0), 90, 1e-9);
    for (int k : {1, 2})
        EXPECT_NEAR(std::hypot(c->m_dima.pts[k].x - c->m_dima.pts[k + 2].x,
                               c->m_dima.pts[k].y - c->m_dima.pts[k + 2].y),
                    0.0001, 1e-9);
    EXPECT_TRUE(c->m_dimAttr.kmDimA_sw1() && c->m_dimAttr.kmDimA_sw2());
}

// Diameter: the far point is the definition point away from the text; radius kinds by the
// leader length.
TEST_F(ImportDimRebuild, DiameterFarPointAndRadiusKinds) {
    ASSERT_EQ(
        readDims({rebuildDimRec(3, {{10, 10}, {20, 0}, {15, -10}, {25, 0}, {11, 14}, {21, 0}}),
                  rebuildDimRec(3, {{10, 10}, {20, 0}, {15, -10}, {25, 0}, {11, -14}, {21, 0}}),
                  rebuildDimRec(4, {{10, 0}, {20, 0}, {15, 0}, {25, 10}, {11, 0}, {21, 5}, {40, 0}}),
                  rebuildDimRec(4, {{10, 0}, {20, 0}, {15, 0}, {25, 10}, {11, 0}, {21, 5}, {40, -30}})}),
        1);
    ASSERT_EQ(types(), (std::vector<int>{17, 17, 15, 15}));
    auto* d0 = as<CZlDimd>(0);
    auto* d1 = as<CZlDimd>(1);
    EXPECT_EQ(d0->m_dimAttr.m_byKind, 13);
    EXPECT_TRUE(at(d0->m_dimd.pts[0], 0, 0));
    EXPECT_TRUE(at(d0->m_dimd.pts[1], -10, 0)); // the text lies beyond point 10
    EXPECT_TRUE(at(d1->m_dimd.pts[1], 10, 0));
    EXPECT_NEAR(d0->ckGetDimnAutoValue(0), 20, 1e-9);
    auto* r0 = as<CZlDimr>(2);
    auto* r1 = as<CZlDimr>(3);
    EXPECT_EQ(r0->m_dimAttr.m_byKind, 10);
    EXPECT_EQ(r1->m_dimAttr.m_byKind, 11);
    EXPECT_NEAR(r0->ckGetDimnAutoValue(0), 10, 1e-9);
    EXPECT_TRUE(at(r0->m_dimr.pts[1], 0, 10));
}

// A record's style overrides (group, integer value) as the file's extended data carries them.
QStringList withOverrides(QStringList r, std::initializer_list<std::pair<int, int>> values) {
    r << QStringLiteral("1001") << QStringLiteral("ACAD") << QStringLiteral("1000")
      << QStringLiteral("DSTYLE") << QStringLiteral("1002") << QStringLiteral("{");
    for (const auto& [code, v] : values)
        r << QStringLiteral("1070") << QString::number(code) << QStringLiteral("1070") << QString::number(v);
    r << QStringLiteral("1002") << QStringLiteral("}");
    return r;
}

// The style's fit settings pick the drawing's diameter and radius kinds: text inside with
// the plain fit: standard kind 13 at the standard place; the leader fit with the text on the
// far side: kind 16 with its far point mirrored through the centre; a radius whose style
// lacks DIMTOFL keeps its kind and the standard place; a text moved along the line (DIMTMOVE
// 2) is kind 11 at code 4; a text beyond the centre on the far side is kind 23 with its
// leader from the far point.
TEST_F(ImportDimRebuild, DiameterAndRadiusKindsFromTheStyle) {
    const auto diam = [](double tx, double ty, std::initializer_list<std::pair<int, int>> style) {
        return withOverrides(
            rebuildDimRec(3 + 128, {{10, 10}, {20, 0}, {15, -10}, {25, 0}, {11, tx}, {21, ty}}), style);
    };
    const auto radius = [](double tx, double ty, std::initializer_list<std::pair<int, int>> style) {
        return withOverrides(
            rebuildDimRec(4 + 128, {{10, 0}, {20, 0}, {15, 10}, {25, 0}, {11, tx}, {21, ty}}), style);
    };
    ASSERT_EQ(readDims({diam(3, -2, {{73, 0}, {279, 0}, {74, 0}, {288, 0}, {172, 1}, {289, 2}}),
                        diam(-14, -3, {{73, 1}, {279, 1}, {74, 1}, {288, 1}, {172, 0}, {289, 3}}),
                        radius(14, 3, {{73, 0}, {279, 0}, {74, 0}, {288, 0}}),
                        radius(4, 3, {{73, 0}, {279, 2}, {74, 0}, {288, 1}, {172, 1}}),
                        radius(-14, 3, {{73, 1}, {279, 0}, {74, 0}, {288, 1}, {172, 1}})},
                       true, false),
              1);
    ASSERT_EQ(types(), (std::vector<int>{17, 17, 15, 15, 15}));
    auto* inside = as<CZlDimd>(0);
    EXPECT_EQ(inside->m_dimAttr.m_byKind, 13);
    EXPECT_EQ(inside->m_dimAttr.m_byLeaderMode, 0);
    auto* far = as<CZlDimd>(1);
    EXPECT_EQ(far->m_dimAttr.m_byKind, 16);
    EXPECT_TRUE(at(far->m_dimd.pts[1], -10, 0)) << far->m_dimd.pts[1].x; // mirrored from point 10
    EXPECT_NEAR(far->ckGetDimnAutoValue(0), 20, 1e-9);
    auto* plain = as<CZlDimr>(2);
    EXPECT_EQ(plain->m_dimAttr.m_byKind, 10);
    EXPECT_EQ(plain->m_dimAttr.m_byLeaderMode, 0);
    auto* moved = as<CZlDimr>(3);
    EXPECT_EQ(moved->m_dimAttr.m_byKind, 11);
    EXPECT_EQ(moved->m_strAttr.m_font.m_byPlace, 4);
    auto* opposite = as<CZlDimr>(4);
    EXPECT_EQ(opposite->m_dimAttr.m_byKind, 23);
    EXPECT_TRUE(at(opposite->m_dimr.leaderDir, -1, 0));
    for (int i = 2; i < 5; ++i)
        EXPECT_NEAR(dimAt(i)->ckGetDimnAutoValue(0), 10, 1e-9) << i;
}

// Ordinates: the feature and the origin kept, the value their distance along the measured
// axis, the base line half way to the leader end.
TEST_F(ImportDimRebuild, OrdinatePoints) {
    ASSERT_EQ(readDims({rebuildDimRec(6, {{10, 1}, {20, 2}, {13, 4}, {23, 7}, {14, 9}, {24, 8}}),
                        rebuildDimRec(70, {{10, 1}, {20, 2}, {13, 4}, {23, 7}, {14, 5}, {24, 12}})}),
              1);
    ASSERT_EQ(types(), (std::vector<int>{14, 14}));
    auto* y = as<CZlDimo>(0);
    auto* x = as<CZlDimo>(1);
    EXPECT_EQ(y->m_dimAttr.m_byKind, 7);
    EXPECT_NEAR(y->ckGetDimnAutoValue(0), 5, 1e-9);
    EXPECT_NEAR(x->ckGetDimnAutoValue(0), 3, 1e-9);
    EXPECT_TRUE(at(y->m_dimo.pts[0], 1, 2));
    EXPECT_TRUE(at(y->m_dimo.pts[1], 4, 7));
    EXPECT_TRUE(at(y->m_dimo.pts[3], 6.5, 7));
    EXPECT_TRUE(at(x->m_dimo.pts[3], 4, 9.5));
    // The leader reaches the leader end.
    EXPECT_TRUE(at(y->m_dimo.pts[6], 9, 8, 1e-9)) << y->m_dimo.pts[6].x << "," << y->m_dimo.pts[6].y;
    EXPECT_TRUE(at(x->m_dimo.pts[6], 5, 12, 1e-9)) << x->m_dimo.pts[6].x << "," << x->m_dimo.pts[6].y;
}

// Dimensions an independent writer made and measured, at sizes 1e-3 to 1e7 and far from the
// origin: rotated, aligned, oblique 60, angular by two lines and by three points, radius,
// diameter, ordinate X and Y arrive as our kinds with the writer's measurement.
const char* kRebuildWriter = R"PY(
import sys, json, math, ezdxf
s = float(sys.argv[2]); ox = float(sys.argv[3]) * s; oy = float(sys.argv[4]) * s
P = lambda x, y: (ox + x * s, oy + y * s)
doc = ezdxf.new('R2010', setup=True)
msp = doc.modelspace()
dims = [msp.add_linear_dim(base=P(3, 2), p1=P(0, 0), p2=P(3, 0), angle=0),
        msp.add_linear_dim(base=P(3, 6), p1=P(0, 0), p2=P(3, 4), angle=30),
        msp.add_aligned_dim(p1=P(0, 0), p2=P(3, 4), distance=1 * s),
        msp.add_linear_dim(base=P(3, 2), p1=P(0, 0), p2=P(3, 0)),
        msp.add_angular_dim_2l(base=P(6, 3), line1=(P(0, 0), P(10, 0)), line2=(P(0, 0), P(10, 10))),
        msp.add_angular_dim_2l(base=P(0.9, 2.5), line1=(P(1, 1), P(4, 2)), line2=(P(0, 5), P(1, 9))),
        msp.add_angular_dim_3p(base=P(5, 5), center=P(0, 0), p1=P(10, 0), p2=P(0, 10)),
        msp.add_angular_dim_3p(base=P(-5, 1), center=P(0, 0), p1=P(3, 4), p2=P(-4, -1)),
        msp.add_radius_dim(center=P(0, 0), radius=3 * s, angle=45),
        msp.add_radius_dim(center=P(1, 1), radius=2 * s, angle=200),
        msp.add_diameter_dim(center=P(0, 0), radius=3 * s, angle=45),
        msp.add_ordinate_x_dim(feature_location=P(3, 4), offset=(1 * s, 2 * s), origin=P(-1, -1)),
        msp.add_ordinate_y_dim(feature_location=P(3, 4), offset=(1 * s, 2 * s), origin=P(-1, -1))]
dims[3].dimension.dxf.oblique_angle = 60
out = []
for d in dims:
    d.render()
    e = d.dimension
    m = e.get_measurement()
    t = e.dxf.dimtype & 7
    if t == 6:
        f, o = e.dxf.defpoint2, e.dxf.defpoint
        m = abs(f.x - o.x) if e.dxf.dimtype & 64 else abs(f.y - o.y)
    out.append({'type': t, 'value': float(m)})
doc.saveas(sys.argv[1])
print(json.dumps(out))
)PY";

// The writer's dimensions (three times their unit size) rebuilt and drawn, each centred in a
// cell of a grid: the picture is kept, and every dimension paints inside its cell.
TEST_F(ImportDimRebuild, RebuiltDimensionsDraw) {
    if (tvtest::ezdxfPython().isEmpty()) GTEST_SKIP() << "python3 ezdxf not available";
    const QString path = m_home.path() + QStringLiteral("/drawn.dxf");
    QByteArray json;
    QString error;
    ASSERT_TRUE(tvtest::ezdxfScriptOutput(
        QString::fromUtf8(kRebuildWriter),
        {path, QStringLiteral("3"), QStringLiteral("0"), QStringLiteral("0")}, &json, &error))
        << error.toStdString();
    cnv->m_prms.m_in.m_nInDimStyleSw = 1;
    ASSERT_EQ(cnv->coCDxfRead(path, 1, 1, 1), 1);
    ASSERT_EQ(count(), 13);
    // Each dimension's extent centred in its cell.
    const auto cell = [](int i) { return tagDVT2D{(i % 5) * 38.0 - 76.0, 50.0 - (i / 5) * 45.0}; };
    for (int i = 0; i < count(); ++i) {
        CZlDim* d = dimAt(i);
        ASSERT_TRUE(d);
        const tagDVT2D c = cell(i);
        d->ckMove(c.x - (d->m_reg.vmin.x + d->m_reg.vmax.x) / 2,
                  c.y - (d->m_reg.vmin.y + d->m_reg.vmax.y) / 2);
        d->ckCalReg2D(nullptr, root());
    }
    _CKMVar::_ckInitConsts();
    CKUi::_ckResetStatics();
    CKDC::sm_ckUI.kInit(0);
    CKDC kdc;
    kdc.kInit(400, 300, 4, -4);
    QImage image(800, 600, QImage::Format_RGB32);
    const COLORREF bkg = CKUi::sm_rgbBkg;
    image.fill(qRgb(GetRValue(bkg), GetGValue(bkg), GetBValue(bkg)));
    {
        CImageDC painter(&image);
        kdc.kOnViewDraw(nullptr, &painter, CRect(0, 0, 800, 600), CRect(0, 0, 800, 600));
        kdc.coSetDbBase(base.get());
        kdc.coSetEntGrp(root());
        kdc.kBeginDraw();
        EXPECT_EQ(zldraw::ckDrawRoot(root(), &kdc), 1);
        kdc.kEndDraw();
    }
    EXPECT_TRUE(image.save(tvtest::artifactPath(QStringLiteral("dxf_rebuilt_dimensions.png")), "PNG"));
    // Paint in every occupied cell.
    for (int i = 0; i < count(); ++i) {
        const int cx = 400 + int(4 * cell(i).x), cy = 300 - int(4 * cell(i).y);
        int painted = 0;
        for (int y = std::max(0, cy - 70); y < std::min(600, cy + 70); ++y)
            for (int x = std::max(0, cx - 70); x < std::min(800, cx + 70); ++x)
                if (image.pixel(x, y) != image.pixel(0, 0)) ++painted;
        EXPECT_GT(painted, 0) << i;
    }
    CKUi::_ckResetStatics();
}

TEST_F(ImportDimRebuild, MeasurementsEqualTheWriters) {
    if (tvtest::ezdxfPython().isEmpty()) GTEST_SKIP() << "python3 ezdxf not available";
    // Our type code and kind of each DXF type.
    const std::map<int, std::pair<int, std::vector<int>>> want = {
        {0, {12, {0, 6}}},           {1, {12, {0}}}, {2, {13, {8}}}, {3, {17, {13, 16, 22}}},
        {4, {15, {10, 11, 19, 23}}}, {5, {13, {8}}}, {6, {14, {7}}}};
    for (double s : {1e-3, 1.0, 1e4, 1e7}) {
        for (double off : {0.0, 1000.0}) {
            SCOPED_TRACE(std::to_string(s) + " at " + std::to_string(off));
            const QString path = m_home.path() + QStringLiteral("/measured.dxf");
            QByteArray json;
            QString error;
            ASSERT_TRUE(tvtest::ezdxfScriptOutput(
                QString::fromUtf8(kRebuildWriter),
                {path, QString::number(s, 'g', 17), QString::number(off), QString::number(-off / 2)}, &json,
                &error))
                << error.toStdString();
            const QJsonArray rows = QJsonDocument::fromJson(json).array();
            ASSERT_EQ(rows.size(), 13);
            fresh();
            cnv->m_prms.m_in.m_nInDimStyleSw = 1;
            ASSERT_EQ(cnv->coCDxfRead(path, 1, 1, 1), 1);
            ASSERT_EQ(count(), int(rows.size()));
            for (int i = 0; i < count(); ++i) {
                const QJsonObject row = rows[i].toObject();
                const int type = row.value(QStringLiteral("type")).toInt();
                SCOPED_TRACE(i);
                const auto& w = want.at(type);
                ASSERT_EQ(ent(i)->ckType(), w.first);
                CZlDim* d = dimAt(i);
                ASSERT_TRUE(d);
                EXPECT_NE(std::find(w.second.begin(), w.second.end(), int(d->m_dimAttr.m_byKind)),
                          w.second.end())
                    << int(d->m_dimAttr.m_byKind);
                const double v = row.value(QStringLiteral("value")).toDouble();
                // An extension origin on the vertex stands 0.0001 from it, so far from the
                // origin an angle is only as exact as that step's direction.
                const bool angle = type == 2 || type == 5;
                const double reach = s * (10.0 + off);
                const double tol = angle ? 1e-6 + 1e-9 * reach : 1e-6 * std::max(1.0, s);
                EXPECT_NEAR(d->ckGetDimnAutoValue(0), v, tol);
                // The number the writer drew became the value placeholder: the text follows
                // the measurement.
                EXPECT_TRUE(d->m_strAttr.m_str.contains(QChar(0xE08B))) << d->m_strAttr.m_str.toStdString();
            }
        }
    }
}

} // namespace

namespace {

// The model-space DIMENSIONs of a sample file as an independent reader measures them: block
// name, type code and measurement (ordinates: the distance along the measured axis).
const char* kCorpusDimLister = R"PY(
import sys, json, re, ezdxf
from ezdxf import recover
try:
    doc = ezdxf.readfile(sys.argv[1])
except Exception:
    doc, _ = recover.readfile(sys.argv[1])
out = []
for e in doc.modelspace():
    if e.dxftype() != 'DIMENSION' or e.dxf.get('invisible', 0):
        continue
    t = e.dxf.dimtype
    try:
        m = e.get_measurement()
        if (t & 7) == 6:
            d = e.dxf.defpoint2 - e.dxf.defpoint
            m = abs(d.x) if t & 64 else abs(d.y)
        m = float(m)
    except Exception:
        m = None
    shown, places = None, 0
    b = doc.blocks.get(e.dxf.geometry) if e.dxf.get('geometry') else None
    for x in (b or []):
        if x.dxftype() in ('TEXT', 'MTEXT'):
            n = re.fullmatch(r'(\d+)(?:[.,](\d+))?', x.plain_text().strip().rstrip('\xb0'))
            if n:
                shown, places = float(n.group(1) + '.' + (n.group(2) or '0')), len(n.group(2) or '')
                break
    out.append({'block': e.dxf.get('geometry', ''), 'type': t & ~(32 | 128), 'value': m,
                'actual': e.dxf.get('actual_measurement'), 'shown': shown, 'places': places})
print(json.dumps(out))
)PY";

class ImportDimRebuildCorpus : public dxfimport::ImportFixture {};

// Every model-space DIMENSION of the sample files becomes a dimension or its block, in file
// order, none lost; a rebuilt dimension measures what the file records (group 42) or, without
// that, what the independent reader measures (an angle between two lines: that reader takes
// the lines' own directions, the file's arc point picks the angle or its supplement) or, for
// linear ones, the number the file draws.
TEST_F(ImportDimRebuildCorpus, SampleDimensionsRebuiltOrKeptAsBlocks) {
    const QString corpus = tvtest::corpusDir();
    if (corpus.isEmpty()) GTEST_SKIP() << "no sample files ($TVAN_CORPUS)";
    if (tvtest::ezdxfPython().isEmpty()) GTEST_SKIP() << "python3 ezdxf not available";
    const QFileInfoList files =
        QDir(corpus + QStringLiteral("/dxf")).entryInfoList({QStringLiteral("*.dxf")}, QDir::Files);
    int rebuilt = 0;
    for (const QFileInfo& fi : files) {
        SCOPED_TRACE(fi.fileName().toStdString());
        QByteArray json;
        QString error;
        ASSERT_TRUE(tvtest::ezdxfScriptOutput(QString::fromUtf8(kCorpusDimLister), {fi.absoluteFilePath()},
                                              &json, &error))
            << error.toStdString();
        const QJsonArray want = QJsonDocument::fromJson(json).array();
        if (want.isEmpty()) continue;
        fresh();
        cnv->m_prms.m_in.m_nInDimStyleSw = 1;
        ASSERT_EQ(cnv->coCDxfRead(fi.absoluteFilePath(), 1, 1, 1), 1);
        QStringList names;
        for (const QJsonValue& v : want)
            names << v.toObject().value(QStringLiteral("block")).toString();
        std::vector<CZlEnt*> ours;
        for (int i = 0; i < count(); ++i) {
            CZlEnt* e = ent(i);
            if (CZlBlock* b = CZlBlock::s_ckAsBlock(e)) {
                if (names.contains(QStringLiteral("*") + b->m_strName)) ours.push_back(e);
            } else if (dynamic_cast<CZlDim*>(e)) {
                ours.push_back(e);
            }
        }
        ASSERT_EQ(ours.size(), size_t(want.size()));
        for (int k = 0; k < want.size(); ++k) {
            const QJsonObject w = want[k].toObject();
            SCOPED_TRACE(w.value(QStringLiteral("block")).toString().toStdString());
            if (CZlBlock* b = CZlBlock::s_ckAsBlock(ours[k])) {
                EXPECT_EQ(QStringLiteral("*") + b->m_strName, w.value(QStringLiteral("block")).toString());
                continue;
            }
            ++rebuilt;
            const double got = static_cast<CZlDim*>(ours[k])->ckGetDimnAutoValue(0);
            const int type = w.value(QStringLiteral("type")).toInt();
            // The measurement the file itself records wins; the reader's own measurement of a
            // linear dimension takes neither the aligned direction nor every file's rotation,
            // so without a recorded one the number the file draws stands in for it.
            // Angles are recorded in radians; a negative record means none.
            const bool angle = type == 2 || type == 5;
            const double recorded = w.value(QStringLiteral("actual")).toDouble(-1.0);
            if (recorded >= 0.0) {
                const double a = angle ? recorded * 180.0 / std::numbers::pi : recorded;
                EXPECT_NEAR(got, a, 1e-6 * std::max(1.0, std::fabs(a)));
                continue;
            }
            if ((type & 63) <= 1) {
                if (w.value(QStringLiteral("shown")).isNull()) continue;
                const double half = 0.5 * std::pow(10.0, -w.value(QStringLiteral("places")).toInt());
                EXPECT_NEAR(got, w.value(QStringLiteral("shown")).toDouble(), half + 1e-9);
                continue;
            }
            if (w.value(QStringLiteral("value")).isNull()) continue;
            const double v = w.value(QStringLiteral("value")).toDouble();
            const double tol = 1e-6 * std::max(1.0, std::fabs(v));
            if (type == 2)
                EXPECT_TRUE(std::fabs(got - v) <= tol || std::fabs(got - (180.0 - v)) <= tol ||
                            std::fabs(got - (360.0 - v)) <= tol)
                    << got << " against " << v;
            else
                EXPECT_NEAR(got, v, tol);
        }
    }
    EXPECT_GT(rebuilt, 0);
}

} // namespace

namespace {

class ImportDimRoundTrip : public dxfimport::ImportFixture {};

// Our dimensions written as DIMENSION records and read back: each kind that has a record
// comes back as the same class of dimension with the same measured value, at every size (half
// dimensions as half dimensions); the kinds written as blocks (chamfer, arc length, coordinate) come back as blocks.
TEST_F(ImportDimRoundTrip, WrittenDimensionsReadBackAsTheirKinds) {
    struct Back {
        int type;               // class read back (0: blocks only)
        std::vector<int> kinds; // kinds it may take
    };
    // By the kind written; the style's fit settings pick among the radius and the diameter
    // kinds by where the text stands.
    const std::vector<int> kRadii{10, 11, 19, 23}, kDiams{13, 16, 22};
    const std::map<int, Back> table = {
        {0, {12, {0}}},     {1, {12, {0}}},     {2, {12, {0}}},     {6, {12, {6}}},     {8, {13, {8}}},
        {9, {13, {8}}},     {15, {0, {}}},      {10, {15, kRadii}}, {11, {15, kRadii}}, {19, {15, kRadii}},
        {23, {15, kRadii}}, {13, {17, kDiams}}, {16, {17, kDiams}}, {22, {17, kDiams}}, {5, {20, {5}}},
        {18, {20, {5}}},    {12, {15, kRadii}}, {20, {17, kDiams}}, {14, {0, {}}},      {21, {0, {}}},
        {7, {14, {7}}},     {24, {0, {}}},      {25, {0, {}}},      {26, {0, {}}},
    };
    const QString path = m_home.path() + QStringLiteral("/ours.dxf");
    for (double s : {1e-3, 1.0, 1e4}) {
        for (int i = 0; i < tvtest::kDimKinds; ++i) {
            fresh();
            CZlDim* d = tvtest::dimKindAt(root(), i, s, {3 * s, -2 * s});
            if (auto* l = dynamic_cast<CZlDiml*>(d); l && l->m_dimAttr.m_byKind == 6) {
                // A slanted dimension with its extension lines at 30 degrees off the normal.
                l->m_diml.slantAngle = std::numbers::pi / 6;
                l->ckChxEntPnt(root(), nullptr, 0, nullptr);
            }
            root()->ckInc(d, 1, 0, nullptr);
            const int kind = d->m_dimAttr.m_byKind;
            const double value = d->ckGetDimnAutoValue(0);
            SCOPED_TRACE("kind " + std::to_string(kind) + " size " + std::to_string(s));
            {
                CCnvDXF out(root());
                out.m_prms.m_out.m_nOutDataType = 3;
                out.m_prms.m_out.m_nOutBlockSw = 2;
                ASSERT_EQ(out.coCDxfWrite(path), 1);
            }
            fresh();
            cnv->m_prms.m_in.m_nInDimStyleSw = 1;
            ASSERT_EQ(cnv->coCDxfRead(path, 1, 1, 1), 1);
            const Back& want = table.at(kind);
            std::vector<CZlDim*> dims;
            for (int k = 0; k < count(); ++k)
                if (auto* e = dynamic_cast<CZlDim*>(ent(k))) dims.push_back(e);
            if (want.type == 0) {
                EXPECT_TRUE(dims.empty());
                EXPECT_GT(count(), 0);
                continue;
            }
            ASSERT_EQ(dims.size(), 1u) << "entities " << count();
            EXPECT_EQ(dims[0]->ckType(), want.type);
            EXPECT_NE(std::find(want.kinds.begin(), want.kinds.end(), int(dims[0]->m_dimAttr.m_byKind)),
                      want.kinds.end())
                << int(dims[0]->m_dimAttr.m_byKind);
            EXPECT_NEAR(dims[0]->ckGetDimnAutoValue(0), value, 1e-9 * std::max(1.0, std::fabs(value)));
            if (kind == 6) {
                EXPECT_NEAR(static_cast<CZlDiml*>(dims[0])->m_diml.slantAngle, std::numbers::pi / 6, 1e-9);
            }
        }
    }
}

// A record's DIMTMOVE as the file's extended data carries it (none for a negative value).
QStringList withTextMove(QStringList r, int move) {
    return move < 0 ? r : withOverrides(r, {{279, move}});
}

// A half dimension is read when the first extension line, the first terminal (DIMSAH with
// DIMBLK1 "_NONE") and the first half of the dimension line (DIMSD1) are all suppressed: the
// measured point is origin 2, mirrored about the middle of the origins, and the value the
// whole span; any switch missing keeps the linear dimension. At every size.
TEST_F(ImportDimRebuild, HalfDimensionFromTheSwitches) {
    struct Case {
        const char* what;
        int se1, sah, sd1;
        const char* blk1;
        int type;
    };
    const Case cases[] = {
        {"all four", 1, 1, 1, "_NONE", 20},   {"lower-case block", 1, 1, 1, "_none", 20},
        {"no DIMSD1", 1, 1, 0, "_NONE", 12},  {"no DIMSE1", 0, 1, 1, "_NONE", 12},
        {"no DIMSAH", 1, 0, 1, "_NONE", 12},  {"arrow block", 1, 1, 1, "_OPEN30", 12},
        {"DIMSD1 absent", 1, 1, -1, "_NONE", 12},
    };
    for (double s : {1e-3, 1.0, 1e4, 1e7}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " size " + std::to_string(s));
            fresh();
            QStringList r = rebuildDimRec(
                0, {{13, 0}, {23, 0}, {14, 10 * s}, {24, 2 * s}, {10, 10 * s}, {20, 5 * s}, {42, 10 * s}});
            r << QStringLiteral("1001") << QStringLiteral("ACAD") << QStringLiteral("1000")
              << QStringLiteral("DSTYLE") << QStringLiteral("1002") << QStringLiteral("{");
            for (const auto& [code, v] : {std::pair{75, c.se1}, {173, c.sah}, {281, c.sd1}})
                if (v >= 0) r << QStringLiteral("1070") << QString::number(code) << QStringLiteral("1070") << QString::number(v);
            r << QStringLiteral("1070") << QStringLiteral("6") << QStringLiteral("1000") << QString::fromLatin1(c.blk1);
            r << QStringLiteral("1002") << QStringLiteral("}");
            ASSERT_EQ(readDims({r}), 1);
            ASSERT_EQ(types(), std::vector<int>{c.type});
            CZlDim* d = dimAt(0);
            EXPECT_NEAR(d->ckGetDimnAutoValue(0), 10 * s, 1e-9 * s);
            if (c.type != 20) {
                EXPECT_EQ(d->m_dimAttr.m_byKind, 0);
                continue;
            }
            auto* h = as<CZlDims>(0);
            EXPECT_EQ(h->m_dimAttr.m_byKind, 5);
            EXPECT_TRUE(at(h->m_dims.pts[0], 5 * s, s, 1e-12 * s)) << h->m_dims.pts[0].x << "," << h->m_dims.pts[0].y;
            EXPECT_TRUE(at(h->m_dims.pts[1], 10 * s, 2 * s, 1e-12 * s));
            // Feet on the dimension line: the middle's and the measured point's.
            EXPECT_TRUE(at(h->m_dims.pts[2], 5 * s, 5 * s, 1e-12 * s)) << h->m_dims.pts[2].x << "," << h->m_dims.pts[2].y;
            EXPECT_TRUE(at(h->m_dims.pts[3], 10 * s, 5 * s, 1e-12 * s));
            // The one terminal and extension line are the second side's.
            EXPECT_TRUE(h->m_dimAttr.kmDimA_sw1());
            EXPECT_NE(h->m_dimAttr.m_byTermStart, 0);
            EXPECT_GT(h->m_dims.termLength, 0.0);
            EXPECT_FALSE(h->m_dimAttr.kmDimA_textFlag());
        }
    }
}

// Texts the file moved (type flag 128), by DIMTMOVE: the rebuilt dimension's text box holds the
// file's text point (within one text height) for a linear dimension lying or standing, at
// every size; the placement the entity keeps is the one of the setting (moved with the line
// 1, beyond an end 4 or 5, on a leader 2 or 3).
TEST_F(ImportDimRebuild, MovedTextsStandWhereTheFilePutThem) {
    struct Spot {
        double x, y; // text point, in dimension-line units (along, across)
        bool beyond; // past an end of the dimension line
    };
    const Spot spots[] = {{5, 1, false}, {5, 7, false}, {20, 7, true}, {-8, 0, true}, {14, 0.5, true}};
    struct Form {
        const char* what;
        bool standing;
    };
    for (double s : {1e-3, 1.0, 1e4}) {
        for (const Form form : {Form{"lying", false}, Form{"standing", true}}) {
            for (int move : {-1, 0, 1, 2}) {
                for (const Spot& sp : spots) {
                    SCOPED_TRACE(std::string(form.what) + " move " + std::to_string(move) + " spot " +
                                 std::to_string(sp.x) + "," + std::to_string(sp.y) + " size " + std::to_string(s));
                    // Along x lying; standing, along y with the line at x = -5.
                    const auto pt = [&](double a, double c) {
                        return form.standing ? tagDVT2D{-c * s, a * s} : tagDVT2D{a * s, c * s};
                    };
                    const tagDVT2D o1 = pt(0, 0), o2 = pt(10, 0), def = pt(10, 5), t = pt(sp.x, 5 + sp.y);
                    fresh();
                    DxfFile f;
                    QStringList members =
                        dxfimport::rec("LINE", {{10, pt(0, 5).x}, {20, pt(0, 5).y}, {11, def.x}, {21, def.y}});
                    members << dxfimport::rec("MTEXT", {{10, t.x},
                                                        {20, t.y},
                                                        {40, 2.5 * s},
                                                        {71, 5},
                                                        {11, form.standing ? 0.0 : 1.0},
                                                        {21, form.standing ? 1.0 : 0.0}})
                            << QStringLiteral("1") << QStringLiteral("10");
                    f.block(QStringLiteral("*D1"), 0, 0, members);
                    QStringList r = rebuildDimRec(128, {{13, o1.x},
                                                        {23, o1.y},
                                                        {14, o2.x},
                                                        {24, o2.y},
                                                        {10, def.x},
                                                        {20, def.y},
                                                        {11, t.x},
                                                        {21, t.y},
                                                        {42, 10 * s},
                                                        {50, form.standing ? 90.0 : 0.0},
                                                        {140, 2.5 * s}});
                    f.entity(withTextMove(r, move));
                    cnv->m_prms.m_in.m_nInDimStyleSw = 1;
                    cnv->m_prms.m_in.m_nInDimText = 1;
                    ASSERT_EQ(read(f), 1);
                    ASSERT_EQ(types(), std::vector<int>{12});
                    auto* d = as<CZlDiml>(0);
                    d->ckCalReg2D(nullptr, root());
                    const int lm = d->m_dimAttr.m_byLeaderMode;
                    // A text moved straight off the line stays moved with it.
                    if (move == 1 && sp.x != 5)
                        EXPECT_TRUE(lm == 2 || lm == 3) << lm;
                    else if (move == 0 && sp.beyond)
                        EXPECT_TRUE(lm == 4 || lm == 5) << lm;
                    else
                        EXPECT_EQ(lm, 1);
                    CKDReg2D box;
                    box.kInit(d->m_textBox[0]);
                    box.kExpand(4, d->m_textBox);
                    const double h = 2.5 * s;
                    EXPECT_GT(box.vmax.x - box.vmin.x, h / 2);
                    EXPECT_GT(box.vmax.y - box.vmin.y, h / 2);
                    EXPECT_TRUE(t.x >= box.vmin.x - h && t.x <= box.vmax.x + h && t.y >= box.vmin.y - h &&
                                t.y <= box.vmax.y + h)
                        << "text (" << t.x << "," << t.y << ") box (" << box.vmin.x << "," << box.vmin.y << ")-("
                        << box.vmax.x << "," << box.vmax.y << ") mode " << lm;
                    EXPECT_NEAR(d->ckGetDimnAutoValue(0), 10 * s, 1e-9 * s);
                }
            }
        }
    }
}

// An angle's text the file moved: under DIMTMOVE 0 it goes back to the arc's middle; absent
// or 2 it stands at the file's text point, re-anchored to the code the entity places it by;
// 1 puts it on a leader. At every size.
TEST_F(ImportDimRebuild, MovedAngleTextsStandWhereTheFilePutThem) {
    struct Spot {
        double x, y;
    };
    const Spot spots[] = {{12, 12}, {15, 3}, {-5, 8}, {3, 15}};
    const double r = std::hypot(7.0, 7.0);
    for (double s : {1e-3, 1.0, 1e4}) {
        for (int move : {-1, 0, 1, 2}) {
            for (const Spot& sp : spots) {
                SCOPED_TRACE("move " + std::to_string(move) + " spot " + std::to_string(sp.x) + "," +
                             std::to_string(sp.y) + " size " + std::to_string(s));
                const tagDVT2D t{sp.x * s, sp.y * s};
                fresh();
                DxfFile f;
                QStringList members = dxfimport::rec("ARC", {{10, 0}, {20, 0}, {40, r * s}, {50, 0}, {51, 90}});
                members << dxfimport::rec("MTEXT", {{10, t.x}, {20, t.y}, {40, 2.5 * s}, {71, 5}})
                        << QStringLiteral("1") << QStringLiteral("90");
                f.block(QStringLiteral("*D1"), 0, 0, members);
                QStringList rec = rebuildDimRec(5 + 128, {{15, 0},
                                                          {25, 0},
                                                          {13, 10 * s},
                                                          {23, 0},
                                                          {14, 0},
                                                          {24, 10 * s},
                                                          {10, 7 * s},
                                                          {20, 7 * s},
                                                          {11, t.x},
                                                          {21, t.y},
                                                          {140, 2.5 * s}});
                f.entity(withTextMove(rec, move));
                cnv->m_prms.m_in.m_nInDimStyleSw = 1;
                cnv->m_prms.m_in.m_nInDimText = 1;
                ASSERT_EQ(read(f), 1);
                ASSERT_EQ(types(), std::vector<int>{13});
                auto* d = as<CZlDima>(0);
                d->ckCalReg2D(nullptr, root());
                EXPECT_NEAR(d->ckGetDimnAutoValue(0), 90, 1e-9);
                const int lm = d->m_dimAttr.m_byLeaderMode;
                const tagDVT2D mid = d->m_dima.pts[9];
                EXPECT_TRUE(at(mid, 7 * s, 7 * s, 1e-9 * s));
                tagDVT2D want = t;
                double tol = 2.5 * s;
                if (move == 0) {
                    EXPECT_EQ(lm, 0);
                    // The standard place keeps a paper gap from the arc.
                    want = mid;
                    tol += 5.0;
                } else if (move == 1) {
                    EXPECT_TRUE(lm == 2 || lm == 3) << lm;
                } else {
                    EXPECT_EQ(lm, 1);
                }
                CKDReg2D box;
                box.kInit(d->m_textBox[0]);
                box.kExpand(4, d->m_textBox);
                EXPECT_GT(std::max(box.vmax.x - box.vmin.x, box.vmax.y - box.vmin.y), 1.25 * s);
                EXPECT_TRUE(want.x >= box.vmin.x - tol && want.x <= box.vmax.x + tol && want.y >= box.vmin.y - tol &&
                            want.y <= box.vmax.y + tol)
                    << "text (" << want.x << "," << want.y << ") box (" << box.vmin.x << "," << box.vmin.y
                    << ")-(" << box.vmax.x << "," << box.vmax.y << ") mode " << lm;
            }
        }
    }
}

const char* kRadialLeaderWriter = R"PY(
import sys, json, ezdxf
s = float(sys.argv[2])
doc = ezdxf.new('R2010', setup=True)
msp = doc.modelspace()
dims = [msp.add_radius_dim(center=(0, 0), radius=3 * s, angle=45),
        msp.add_radius_dim(center=(s, s), radius=2 * s, angle=200),
        msp.add_diameter_dim(center=(0, 0), radius=3 * s, angle=45)]
out = []
for d in dims:
    d.render()
    e = d.dimension
    lines = [[l.dxf.start.x, l.dxf.start.y, l.dxf.end.x, l.dxf.end.y]
             for l in doc.blocks.get(e.dxf.geometry) if l.dxftype() == 'LINE']
    out.append({'lines': lines})
doc.saveas(sys.argv[1])
print(json.dumps(out))
)PY";

// The writer's default style puts radius and diameter texts just outside the circle, and
// its blocks draw no line inside: one short leader from the circle out to the text. The
// rebuilt dimensions (the leader kinds 23 and 22) draw the same: their far point is where the
// file's leader starts and their text foot lies on that leader. At every size of circle
// larger than the style's text.
TEST_F(ImportDimRebuild, RadialTextsOutsideKeepTheFilesShortLeader) {
    if (tvtest::ezdxfPython().isEmpty()) GTEST_SKIP() << "python3 ezdxf not available";
    for (double s : {3.0, 100.0, 1e4}) {
        SCOPED_TRACE(s);
        fresh();
        const QString path = m_home.path() + QStringLiteral("/radial.dxf");
        QByteArray json;
        QString error;
        ASSERT_TRUE(tvtest::ezdxfScriptOutput(QString::fromUtf8(kRadialLeaderWriter), {path, QString::number(s)},
                                              &json, &error))
            << error.toStdString();
        const QJsonArray files = QJsonDocument::fromJson(json).array();
        ASSERT_EQ(files.size(), 3);
        cnv->m_prms.m_in.m_nInDimStyleSw = 1;
        ASSERT_EQ(cnv->coCDxfRead(path, 1, 1, 1), 1);
        ASSERT_EQ(types(), (std::vector<int>{15, 15, 17}));
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            CZlDim* d = dimAt(i);
            EXPECT_EQ(d->m_dimAttr.m_byKind, i < 2 ? 23 : 22);
            const QJsonArray lines = files[i].toObject()[QStringLiteral("lines")].toArray();
            ASSERT_EQ(lines.size(), 1);
            const QJsonArray l = lines[0].toArray();
            const tagDVT2D a{l[0].toDouble(), l[1].toDouble()}, b{l[2].toDouble(), l[3].toDouble()};
            const tagDVT2D* p = d->_ckDimbdrPts();
            const tagDVT2D F = p[1], T = p[2];
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            // The style's sizes are the same at every size of circle: a leader of a few text
            // heights.
            EXPECT_LT(len, 3.0);
            // The far point on the file's leader's line, at the circle, the terminal's length
            // before it; the text foot further out on it.
            const auto along = [&](const tagDVT2D& q) { return ((q.x - a.x) * (b.x - a.x) + (q.y - a.y) * (b.y - a.y)) / len; };
            const auto off = [&](const tagDVT2D& q) { return ((q.x - a.x) * (b.y - a.y) - (q.y - a.y) * (b.x - a.x)) / len; };
            EXPECT_NEAR(off(F), 0.0, 1e-9 * s);
            EXPECT_NEAR(off(T), 0.0, 1e-9 * s);
            EXPECT_LE(along(F), 0.0);
            EXPECT_GT(along(F), -0.5);
            EXPECT_GT(along(T), along(F));
            EXPECT_LE(along(T), len * (1 + 1e-9));
        }
    }
}

} // namespace
