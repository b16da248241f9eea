// The facade's dimension creators, called by name: the dimensions they add (class, kind, measured
// points, value), the series their Next forms continue, their refusals (nothing added), at drawing
// sizes from 1e-3 to 1e7, and a picture of what they draw.

#include "variant_args.h"

#include "automation/base_x.h"

#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/line.h"
#include "db/draw/draw_db.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/draw/painter_dc.h"
#include "db/geom/mvar.h"
#include "db/select/pick_state.h"
#include "db/text/dim.h"
#include "db/text/dima.h"
#include "db/text/diml.h"
#include "db/text/dimo.h"
#include "db/text/dims.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using plat::PInvokeKind;
using plat::PVariant;

namespace bxdimtest {

using dxtest::D;
using dxtest::S;

// A drawing with a facade over it; point arguments live as long as the fixture.
struct DimDrawing {
    DimDrawing() : x(new CTvBaseX) {
        _CKMVar::_ckInitConsts(); // the program does this at start: terminal mark angles
        x->SetZlBase(&db);
    }
    ~DimDrawing() { x->Release(); }

    PVariant P(double px, double py) {
        points.push_back(std::make_unique<std::vector<double>>(std::vector<double>{px, py}));
        return PVariant::refArray(points.back().get());
    }
    long call(const char* name, std::vector<PVariant> args) {
        PVariant r;
        EXPECT_EQ(x->invoke(QString::fromLatin1(name), PInvokeKind::Method, plat::PArgs(args), &r), plat::P_S_OK)
            << name;
        return r.i4;
    }
    CZlEntGrp* grp() { return db.thisEntGrp(); }
    int count() { return grp()->ckGetEntCn(); }
    CZlDim* dim(long i) { return i >= 0 && i < count() ? dynamic_cast<CZlDim*>(grp()->ckGetEntAt(int(i))) : nullptr; }
    void addLine(double x0, double y0, double x1, double y1) {
        auto* l = new CZlLine();
        l->vs() = {x0, y0};
        l->ve() = {x1, y1};
        l->m_wLayer = 1;
        ASSERT_EQ(grp()->ckCmdInc(l, 1, 0), 1);
    }

    CZlBase db{1};
    CTvBaseX* x;
    std::vector<std::unique_ptr<std::vector<double>>> points;
};

// Points compared relative to the drawing size.
void expectDimNear(const tagDVT2D& got, double ex, double ey, double size, const char* what) {
    EXPECT_NEAR(got.x, ex, 1e-9 * size) << what;
    EXPECT_NEAR(got.y, ey, 1e-9 * size) << what;
}

const double kDimScales[] = {1e-3, 1.0, 1e3, 1e7};

} // namespace bxdimtest

using namespace bxdimtest;

// The four linear members: the measured points, their feet on the line through the line point,
// the dimension line at the default span on the side point's side, the value; refused direction
// codes and degenerate spans add nothing.
TEST(AutomationDimensions, LinearDimensionsFromPoints) {
    struct Row {
        const char* name;
        int kind;
    };
    const Row rows[] = {{"putDimnSstd", 0}, {"putDimnCstd", 1}, {"putDimnDstd", 2}, {"putDimnCrun", 3}};
    for (double s : kDimScales) {
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message() << row.name << " at " << s);
            DimDrawing w;
            w.db.thisDef()->m_dim.m_dVal[0] = 5.0; // span, paper millimetres
            w.db.ckGetCZlEnv()->m_dPScale = s;
            for (double side : {30.0, -10.0}) {
                const long i = w.call(row.name, {w.P(0, 0), w.P(100 * s, 0), w.P(0, 20 * s), w.P(0, side * s), S(1)});
                ASSERT_EQ(i, w.count() - 1);
                auto* d = dynamic_cast<CZlDiml*>(w.dim(i));
                ASSERT_TRUE(d);
                EXPECT_EQ(d->m_dimAttr.m_byKind, row.kind);
                const tagDVT2D* p = d->m_diml.pts;
                expectDimNear(p[0], 0, 0, s, "P0");
                expectDimNear(p[1], 100 * s, 0, s, "P1");
                expectDimNear(p[2], 0, 20 * s, s, "first foot");
                expectDimNear(p[3], 100 * s, 20 * s, s, "second foot");
                const double line = (side > 20 ? 25 : 15) * s;
                expectDimNear(p[4], 0, line, s, "dimension line");
                expectDimNear(p[5], 100 * s, line, s, "dimension line");
                EXPECT_NEAR(d->ckGetDimnAutoValue(0), 100 * s, 1e-9 * s);
                EXPECT_FALSE(d->m_strAttr.m_str.isEmpty());
            }
            const int before = w.count();
            const double nan = std::numeric_limits<double>::quiet_NaN();
            // Vertical measure of a horizontal span, no direction, two equal points, a NaN, a
            // coordinate out of the drawing's range, a point argument that is no array.
            EXPECT_EQ(w.call(row.name, {w.P(0, 0), w.P(100 * s, 0), w.P(0, 20 * s), w.P(0, 30 * s), S(2)}), -1);
            EXPECT_EQ(w.call(row.name, {w.P(0, 0), w.P(100 * s, 0), w.P(0, 20 * s), w.P(0, 30 * s), S(0)}), -1);
            EXPECT_EQ(w.call(row.name, {w.P(0, 0), w.P(100 * s, 0), w.P(0, 20 * s), w.P(0, 30 * s), S(4)}), -1);
            EXPECT_EQ(w.call(row.name, {w.P(5 * s, 5 * s), w.P(5 * s, 5 * s), w.P(0, 20 * s), w.P(0, 30 * s), S(3)}),
                      -1);
            EXPECT_EQ(w.call(row.name, {w.P(0, 0), w.P(nan, 0), w.P(0, 20 * s), w.P(0, 30 * s), S(1)}), -1);
            EXPECT_EQ(w.call(row.name, {w.P(0, 0), w.P(100 * s, 0), w.P(0, 2e15), w.P(0, 30 * s), S(1)}), -1);
            EXPECT_EQ(w.call(row.name, {w.P(0, 0), D(1.0), w.P(0, 20 * s), w.P(0, 30 * s), S(1)}), -1);
            // A span just below the smallest measured length.
            EXPECT_EQ(w.call(row.name, {w.P(0, 0), w.P(9e-7, 0), w.P(0, 20 * s), w.P(0, 30 * s), S(1)}), -1);
            EXPECT_EQ(w.count(), before);
            // The direction of the two points: an oblique span measured along itself.
            const long i = w.call(row.name, {w.P(0, 0), w.P(30 * s, 40 * s), w.P(-8 * s, 6 * s), w.P(-16 * s, 12 * s),
                                             S(3)});
            ASSERT_GE(i, 0);
            EXPECT_NEAR(w.dim(i)->ckGetDimnAutoValue(0), 50 * s, 1e-9 * s);
        }
    }
}

// Next forms continue from the last entity only when it is a dimension of the matching class
// and kind: any other entity, kind or a point without a new foot ends the series.
TEST(AutomationDimensions, SeriesFromTheLastEntity) {
    for (double s : kDimScales) {
        SCOPED_TRACE(s);
        DimDrawing w;
        w.db.thisDef()->m_dim.m_dVal[0] = 4.0;
        // Progressive run: kind 4 twice, each measured from the end of the one before.
        ASSERT_EQ(w.call("putDimnCrun", {w.P(0, 0), w.P(10 * s, 0), w.P(0, -5 * s), w.P(0, -9 * s), S(1)}), 0);
        for (int k = 1; k <= 2; ++k) {
            const long i = w.call("putDimnCrunNext", {w.P(10 * s * (k + 1), 3 * s)});
            ASSERT_EQ(i, k);
            auto* d = dynamic_cast<CZlDiml*>(w.dim(i));
            ASSERT_TRUE(d);
            EXPECT_EQ(d->m_dimAttr.m_byKind, 4);
            expectDimNear(d->m_diml.pts[0], 10 * s * k, k == 1 ? 0 : 3 * s, s, "continues from the last point");
            expectDimNear(d->m_diml.pts[3], 10 * s * (k + 1), -5 * s, s, "foot on the run's line");
        }
        // The same foot again is no new dimension; a serial Next does not follow a run.
        EXPECT_EQ(w.call("putDimnCrunNext", {w.P(30 * s, 7 * s)}), -1);
        EXPECT_EQ(w.call("putDimnCstdNext", {w.P(40 * s, 0)}), -1);
        EXPECT_EQ(w.call("putDimnDstdNext", {w.P(40 * s, 0)}), -1);
        EXPECT_EQ(w.count(), 3);

        // Serial: the kind of the first, from its second foot.
        ASSERT_EQ(w.call("putDimnCstd", {w.P(0, 0), w.P(10 * s, 0), w.P(0, 20 * s), w.P(0, 30 * s), S(1)}), 3);
        const long c = w.call("putDimnCstdNext", {w.P(25 * s, 0)});
        ASSERT_EQ(c, 4);
        auto* cs = dynamic_cast<CZlDiml*>(w.dim(c));
        EXPECT_EQ(cs->m_dimAttr.m_byKind, 1);
        expectDimNear(cs->m_diml.pts[2], 10 * s, 20 * s, s, "serial start");
        EXPECT_NEAR(cs->ckGetDimnAutoValue(0), 15 * s, 1e-9 * s);
        EXPECT_EQ(w.call("putDimnCrunNext", {w.P(40 * s, 0)}), -1);

        // Parallel: each next one level further out, all from the common first point.
        ASSERT_EQ(w.call("putDimnDstd", {w.P(0, 0), w.P(10 * s, 0), w.P(0, 50 * s), w.P(0, 60 * s), S(1)}), 5);
        double lastOffset = std::fabs(dynamic_cast<CZlDiml*>(w.dim(5))->m_diml.pts[4].y - 50 * s);
        for (int k = 1; k <= 3; ++k) {
            const long i = w.call("putDimnDstdNext", {w.P(10 * s * (k + 1), 0)});
            ASSERT_EQ(i, 5 + k);
            auto* d = dynamic_cast<CZlDiml*>(w.dim(i));
            EXPECT_EQ(d->m_dimAttr.m_byKind, 2);
            EXPECT_EQ(d->m_dimAttr.m_byTierNo, k + 1);
            expectDimNear(d->m_diml.pts[0], 0, 0, s, "common first point");
            EXPECT_NEAR(d->ckGetDimnAutoValue(0), 10 * s * (k + 1), 1e-9 * s);
            const double offset = std::fabs(d->m_diml.pts[4].y - 50 * s);
            EXPECT_NEAR(offset - lastOffset, 4.0, 1e-9) << "one span further out";
            lastOffset = offset;
        }
        // A point whose foot is the common first foot.
        EXPECT_EQ(w.call("putDimnDstdNext", {w.P(0, 9 * s)}), -1);

        // Half dimensions stack one level out too.
        ASSERT_EQ(w.call("putDimnDhaf", {w.P(0, 0), w.P(10 * s, 0), w.P(0, 80 * s), w.P(0, 90 * s), S(1)}), 9);
        const long h = w.call("putDimnDhafNext", {w.P(20 * s, 0)});
        ASSERT_EQ(h, 10);
        auto* hd = dynamic_cast<CZlDims*>(w.dim(h));
        ASSERT_TRUE(hd);
        EXPECT_EQ(hd->m_dimAttr.m_byKind, 5);
        EXPECT_EQ(hd->m_dimAttr.m_byTierNo, 2);
        EXPECT_NEAR(hd->ckGetDimnAutoValue(0), 40 * s, 1e-9 * s);

        // Any other entity in between ends every series.
        w.addLine(0, 0, s, s);
        const int before = w.count();
        for (const char* next : {"putDimnCstdNext", "putDimnDstdNext", "putDimnCrunNext", "putDimnDhafNext",
                                 "putDimnAnglNext"})
            EXPECT_EQ(w.call(next, {w.P(70 * s, 70 * s)}), -1) << next;
        EXPECT_EQ(w.call("putDimnOrddNext", {w.P(70 * s, 70 * s), D(0)}), -1);
        EXPECT_EQ(w.count(), before);
    }
}

// The other kinds: what each adds, and the arguments each refuses without adding anything.
TEST(AutomationDimensions, AngleRadialOrdinateAndChamferDimensions) {
    for (double s : kDimScales) {
        SCOPED_TRACE(s);
        DimDrawing w;
        // A chamfer line from (10, 0) to (20, 10), times s.
        w.addLine(10 * s, 0, 20 * s, 10 * s);
        struct Row {
            const char* name;
            std::vector<PVariant> args;
            int type; // 0: refused
            int kind;
            double value; // the measured value (angles in degrees); negative: not checked
        };
        const double big = 2e15;
        const Row rows[] = {
            {"putDimnAngl", {w.P(0, 0), w.P(10 * s, 0), w.P(0, 10 * s), w.P(5 * s, 5 * s)}, 13, 8, 90},
            {"putDimnAnglNext", {w.P(-10 * s, 0)}, 13, 9, 90},
            // Opposite legs measure a half turn.
            {"putDimnAngl", {w.P(0, 0), w.P(10 * s, 0), w.P(-10 * s, 0), w.P(0, 5 * s)}, 13, 8, 180},
            {"putDimnAngl", {w.P(0, 0), w.P(10 * s, 0), w.P(20 * s, 0), w.P(5 * s, 5 * s)}, 0, 0, 0},
            {"putDimnAngl", {w.P(0, 0), w.P(0, 0), w.P(0, 10 * s), w.P(5 * s, 5 * s)}, 0, 0, 0},
            {"putDimnAngl", {w.P(0, 0), w.P(10 * s, 0), w.P(0, 10 * s), w.P(0, 0)}, 0, 0, 0},
            {"putDimnAlen", {w.P(0, 0), w.P(10 * s, 0), w.P(0, 10 * s), w.P(12 * s, 12 * s), S(0)}, 19, 15, -1},
            {"putDimnAlen", {w.P(0, 0), w.P(10 * s, 0), w.P(0, 10 * s), w.P(12 * s, 12 * s), S(1)}, 19, 15, -1},
            // An arc-length dimension is no angle to continue.
            {"putDimnAnglNext", {w.P(-10 * s, 0)}, 0, 0, 0},
            {"putDimnAlen", {w.P(0, 0), w.P(10 * s, 0), w.P(0, 10 * s), w.P(12 * s, 12 * s), S(2)}, 0, 0, 0},
            {"putDimnAlen", {w.P(0, 0), w.P(0, 0), w.P(0, 10 * s), w.P(12 * s, 12 * s), S(0)}, 0, 0, 0},
            {"putDimnRad", {w.P(0, 0), w.P(30 * s, 0), D(10 * s)}, 15, 10, 10 * s},
            // The line point at the centre: the radius lies along +x.
            {"putDimnRad", {w.P(s, s), w.P(s, s), D(10 * s)}, 15, 10, 10 * s},
            {"putDimnRad", {w.P(0, 0), w.P(30 * s, 0), D(0)}, 0, 0, 0},
            {"putDimnRad", {w.P(0, 0), w.P(30 * s, 0), D(big)}, 0, 0, 0},
            {"putDimnDiam", {w.P(0, 0), w.P(3 * s, 0), D(20 * s)}, 17, 13, 20 * s},
            {"putDimnDiam", {w.P(0, 0), w.P(30 * s, 0), D(20 * s)}, 17, 13, 20 * s},
            {"putDimnDiam", {w.P(0, 0), w.P(30 * s, 0), D(1e-6)}, 17, 13, 1e-6},
            {"putDimnDiam", {w.P(0, 0), w.P(30 * s, 0), D(5e-7)}, 0, 0, 0},
            {"putDimnOrdd", {w.P(0, 0), w.P(40 * s, 10 * s), w.P(0, -10 * s), w.P(40 * s, -20 * s), D(0), S(1)},
             14, 7, 40 * s},
            {"putDimnOrddNext", {w.P(70 * s, 10 * s), D(0)}, 14, 7, 70 * s},
            {"putDimnOrdd", {w.P(0, 0), w.P(40 * s, 10 * s), w.P(0, -10 * s), w.P(40 * s, -20 * s), D(big), S(1)},
             0, 0, 0},
            {"putDimnOrdd", {w.P(0, 0), w.P(40 * s, 10 * s), w.P(0, -10 * s), w.P(40 * s, -20 * s), D(0), S(4)},
             0, 0, 0},
            // Equal points measured along the line from them to the line point.
            {"putDimnOrdd", {w.P(5 * s, 5 * s), w.P(5 * s, 5 * s), w.P(5 * s, 5 * s), w.P(9 * s, 9 * s), D(0), S(3)},
             0, 0, 0},
            {"putDimnOrdd", {w.P(5 * s, 5 * s), w.P(5 * s, 5 * s), w.P(5 * s, 9 * s), w.P(9 * s, 9 * s), D(0), S(3)},
             14, 7, 0},
            {"putDimnDhaf", {w.P(0, 0), w.P(10 * s, 0), w.P(0, 20 * s), w.P(0, 30 * s), S(1)}, 20, 5, 20 * s},
            {"putDimnDhaf", {w.P(0, 0), w.P(10 * s, 0), w.P(0, 20 * s), w.P(0, 30 * s), S(2)}, 0, 0, 0},
            {"putDimnCut", {w.P(15 * s, 5 * s), w.P(25 * s, 0)}, 18, 14, -1},
            // Nothing near the first point (the pick reaches at least one unit).
            {"putDimnCut", {w.P(-50 * s - 2, -50 * s - 2), w.P(-40 * s - 2, -50 * s - 2)}, 0, 0, 0},
        };
        // The chamfer's pick leaves the pick tolerance as it found it.
        _kPreSelect(&w.db, 0.25, nullptr);
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            const int before = w.count();
            const long i = w.call(row.name, row.args);
            if (!row.type) {
                EXPECT_EQ(i, -1);
                EXPECT_EQ(w.count(), before);
                continue;
            }
            ASSERT_EQ(i, before);
            CZlDim* d = w.dim(i);
            ASSERT_TRUE(d);
            EXPECT_EQ(d->ckType(), row.type);
            EXPECT_EQ(d->m_dimAttr.m_byKind, row.kind);
            if (row.value >= 0) {
                EXPECT_NEAR(d->ckGetDimnAutoValue(0), row.value, 1e-9 * std::max(s, 1.0));
            }
            EXPECT_TRUE(std::isfinite(d->m_reg.vmin.x) && std::isfinite(d->m_reg.vmax.y));
        }
        EXPECT_EQ(_kGetSelectTolr(), 0.25);
    }
}

// An ordinate start value is added to the measured value; undo takes a created dimension back
// alone in undo mode 1.
TEST(AutomationDimensions, OrdinateStartAndUndo) {
    DimDrawing w;
    w.call("SetUndoMode", {S(1)});
    const struct {
        double start;
        const char* text;
        double next;
        const char* nextText;
    } rows[] = {{0, "40", 0, "70"}, {100, "140", 5, "75"}, {-30, "10", -80, "-10"}};
    for (const auto& row : rows) {
        const int first = w.count();
        ASSERT_EQ(w.call("putDimnOrdd", {w.P(0, 0), w.P(40, 10), w.P(0, -10), w.P(40, -20), D(row.start), S(1)}),
                  first);
        ASSERT_TRUE(dynamic_cast<CZlDimo*>(w.dim(first)));
        EXPECT_EQ(w.dim(first)->ckDimDisplayText(w.grp(), 0), QString::fromLatin1(row.text)) << row.start;
        ASSERT_EQ(w.call("putDimnOrddNext", {w.P(70, 10), D(row.next)}), first + 1);
        EXPECT_EQ(w.dim(first + 1)->ckDimDisplayText(w.grp(), 0), QString::fromLatin1(row.nextText)) << row.next;
    }
    USHORT type = 0;
    ASSERT_TRUE(w.db.ckOnEditUndo(type));
    EXPECT_EQ(w.count(), 5);
}

// With the drawing's units shown, the value texts carry the radius, diameter and chamfer marks
// as those of the interactive commands do.
TEST(AutomationDimensions, ValueTextsCarryTheirMarks) {
    DimDrawing w;
    w.db.ckGetCZlEnv()->kSetEnvDimUnitDisp(1);
    w.addLine(10, 0, 20, 10);
    struct Row {
        const char* name;
        std::vector<PVariant> args;
        QString text;
    };
    const Row rows[] = {
        {"putDimnRad", {w.P(0, 0), w.P(30, 0), D(10)}, QStringLiteral("R10")},
        {"putDimnDiam", {w.P(0, 0), w.P(30, 0), D(20)}, QString(QChar(0x03C6)) + QStringLiteral("20")},
        {"putDimnCut", {w.P(15, 5), w.P(25, 0)}, QStringLiteral("C10")},
        {"putDimnAngl", {w.P(0, 0), w.P(10, 0), w.P(0, 10), w.P(5, 5)}, QStringLiteral("90") + QChar(0x00B0)},
    };
    for (const Row& row : rows) {
        const long i = w.call(row.name, row.args);
        ASSERT_GE(i, 0) << row.name;
        EXPECT_EQ(w.dim(i)->ckDimDisplayText(w.grp(), 0), row.text) << row.name;
    }
}

// The created dimensions drawn: each kind leaves ink in its own part of the picture.
TEST(AutomationDimensions, CreatedDimensionsDraw) {
    DimDrawing w;
    w.db.thisDef()->m_dim.m_dVal[0] = 6.0;
    // A Qt font for the values: drawn without the stroke-font files.
    w.db.thisDef()->m_dimTx.m_dwV = 2;
    // Left column: linear kinds; right: the others (a 120 x 90 mm sheet around the origin).
    w.call("putDimnSstd", {w.P(-55, 30), w.P(-15, 30), w.P(-55, 36), w.P(-55, 40), S(1)});
    w.call("putDimnCstd", {w.P(-55, 0), w.P(-40, 0), w.P(-55, 6), w.P(-55, 10), S(1)});
    w.call("putDimnCstdNext", {w.P(-15, 0)});
    w.call("putDimnDstd", {w.P(-55, -30), w.P(-45, -30), w.P(-55, -24), w.P(-55, -20), S(1)});
    w.call("putDimnDstdNext", {w.P(-30, -30)});
    w.call("putDimnDstdNext", {w.P(-15, -30)});
    w.call("putDimnAngl", {w.P(10, 20), w.P(40, 20), w.P(10, 45), w.P(30, 35)});
    w.call("putDimnRad", {w.P(25, -10), w.P(45, 0), D(10)});
    w.call("putDimnDiam", {w.P(25, -10), w.P(5, -25), D(20)});
    w.addLine(20, -40, 30, -30);
    w.call("putDimnCut", {w.P(25, -35), w.P(40, -38)});
    w.call("putDimnAlen", {w.P(-8, -8), w.P(6, -8), w.P(-8, 6), w.P(4, 4), S(0)});
    w.call("putDimnOrdd", {w.P(-10, 20), w.P(0, 22), w.P(-10, 26), w.P(0, 30), D(0), S(1)});
    w.call("putDimnOrddNext", {w.P(6, 24), D(0)});
    ASSERT_EQ(w.count(), 14);

    CKUi::_ckResetStatics();
    CKDC::sm_ckUI.kInit(0);
    CKDC kdc;
    kdc.kInit(400, 300, 6, -6);
    QImage image(800, 600, QImage::Format_RGB32);
    const COLORREF bkg = CKUi::sm_rgbBkg;
    const QRgb paper = qRgb(GetRValue(bkg), GetGValue(bkg), GetBValue(bkg));
    image.fill(paper);
    {
        CImageDC painter(&image);
        kdc.kOnViewDraw(nullptr, &painter, CRect(0, 0, 800, 600), CRect(0, 0, 800, 600));
        kdc.coSetDbBase(&w.db);
        kdc.coSetEntGrp(w.db.thisEntGrpRoot());
        kdc.kBeginDraw();
        EXPECT_EQ(zldraw::ckDrawRoot(w.db.thisEntGrpRoot(), &kdc), 1);
        kdc.kEndDraw();
    }
    EXPECT_TRUE(image.save(tvtest::artifactPath(QStringLiteral("automation_dimensions.png")), "PNG"));
    CKUi::_ckResetStatics();
    // Ink within a window (drawing millimetres) around each dimension's place.
    auto inked = [&](double x0, double y0, double x1, double y1) {
        int n = 0;
        for (int py = int(300 - 6 * y1); py <= int(300 - 6 * y0); ++py)
            for (int px = int(400 + 6 * x0); px <= int(400 + 6 * x1); ++px)
                if (px >= 0 && px < 800 && py >= 0 && py < 600 && image.pixel(px, py) != paper) ++n;
        return n;
    };
    EXPECT_GT(inked(-56, 34, -14, 46), 20) << "single";
    EXPECT_GT(inked(-56, 4, -14, 16), 20) << "serial";
    EXPECT_GT(inked(-56, -27, -14, -10), 40) << "parallel";
    EXPECT_GT(inked(10, 20, 45, 50), 20) << "angle";
    EXPECT_GT(inked(25, -12, 48, 2), 20) << "radius";
    EXPECT_GT(inked(10, -42, 45, -28), 20) << "chamfer";
    EXPECT_GT(inked(-9, -9, 10, 10), 20) << "arc length";
    EXPECT_GT(inked(-1, 22, 7, 45), 20) << "ordinates";
}
