// Composite curves, paints, hatching and raster images in SXF files: the area converters of
// the reader, the composite-curve and fill writers with their definition passes, raster
// names and TIFF files, and write-read round trips at several scales.

#include "sxf_test_fixture.h"

#include "db/core/arc.h"
#include "db/draw/draw_db.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/draw/painter_dc.h"
#include "db/core/env.h"
#include "db/core/fill.h"
#include "db/core/line.h"
#include "db/core/paint.h"
#include "db/core/pic_info.h"
#include "db/core/prop.h"
#include "db/geom/sub_grp.h"
#include "db/geom/sub_pieces.h"
#include "db/special/block.h"
#include "db/special/img_ent.h"
#include "db/special/ref_ent.h"
#include "db/sxf/sxf_area.h"
#include "db/sxf/sxf_tables.h"
#include "image/qn_image.h"
#include "tests/support/test_env.h"
#include "tests/support/test_math.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>
#include <map>
#include <random>
#include <variant>

using namespace sxftest;

namespace {

using tvtest::kPi;

// Endings of the message boxes, compared letter by letter with what the converters show, so a
// changed wording there has to be changed here too.
const QString kNotPatternText = QString::fromUtf8("は変換対象パターンではありません。");
const QString kNoCurveText = QString::fromUtf8("複合曲線定義がありません。");
const QString kOutlineName = QString::fromUtf8("複合曲線定義輪郭");

using AreaFeature = std::variant<sxf::PolylineRec, sxf::ArcRec, sxf::EllipseArcRec, sxf::SplineRec,
                                 sxf::FillColourRec, sxf::FillHatchRec, sxf::SfigLocateRec, sxf::LineRec>;

// Holds copies of the values read, since the reader's own records are deleted right after they are
// taken over. The name stays empty for curves and the sheet, and flag stays 0 for the sheet.
struct Assembly {
    int code = 0;
    QString name;   // figures
    int flag = 0;   // figure flag or curve visibility
    std::vector<std::pair<QString, AreaFeature>> features;
};

// Every assembly of a written file: curves, figures and the sheet, features in order.
struct AreaFile {
    std::vector<Assembly> curves, figures;
    Assembly sheet;
};

// Reads on until the reader sets end. A negative result also ends the list: its error code is
// popped so that it can't turn up in a later check, and the features gathered so far stay in the
// assembly.
void readAreaFeatures(Assembly& a) {
    for (int end = 0; !end;) {
        QString name;
        void* rec = nullptr;
        if (SXF_ReadNextFeature(name, &rec, &end) < 0) {
            popCode();
            return;
        }
        // The argument serves just to name the record type; its value is not used. The record is
        // copied into the variant by value, which has to happen before SXF_DeleteFeature releases
        // it at the end of the turn.
        auto keep = [&](auto tag) {
            using R = decltype(tag);
            a.features.emplace_back(name, *static_cast<R*>(rec));
        };
        if (name == "POLYLINE") keep(sxf::PolylineRec{});
        else if (name == "ARC") keep(sxf::ArcRec{});
        else if (name == "ELLIPSE_ARC") keep(sxf::EllipseArcRec{});
        else if (name == "SPLINE") keep(sxf::SplineRec{});
        else if (name == "FILL_AREA_STYLE_COLOUR") keep(sxf::FillColourRec{});
        else if (name == "FILL_AREA_STYLE_HATCHING") keep(sxf::FillHatchRec{});
        else if (name == "SFIG_LOCATE") keep(sxf::SfigLocateRec{});
        else if (name == "LINE") keep(sxf::LineRec{});
        else ADD_FAILURE() << name.toStdString();
        SXF_DeleteFeature(name, &rec);
    }
}

AreaFile readAreaFile(const QString& path) {
    AreaFile out;
    EXPECT_GE(openRead(path), 0) << popCode();
    // Curves, figures and the sheet are read in this order, and for each assembly its features are
    // read before the next name is asked for. A negative code ends just the inner loop, so a kind
    // that can't be read doesn't keep the next kind from being tried.
    for (int type : {kSxfAsmCurve, kSxfAsmFigure, kSxfAsmSheet}) {
        for (int end = 0; !end;) {
            void* rec = nullptr;
            const int code = SXF_ReadAssemblyName(type, &rec, &end);
            if (code < 0) {
                popCode();
                break;
            }
            Assembly a;
            a.code = code;
            if (type == kSxfAsmCurve) a.flag = static_cast<sxf::CurveRec*>(rec)->flag;
            if (type == kSxfAsmFigure) {
                a.name = QString::fromLatin1(static_cast<sxf::FigureRec*>(rec)->name);
                a.flag = static_cast<sxf::FigureRec*>(rec)->flag;
            }
            SXF_DeleteAssembly(type, &rec);
            readAreaFeatures(a);
            if (type == kSxfAsmCurve) out.curves.push_back(std::move(a));
            else if (type == kSxfAsmFigure) out.figures.push_back(std::move(a));
            else out.sheet = std::move(a);
        }
    }
    SXF_Close();
    popCode();
    return out;
}

// A wrong index or a record of another kind throws, from at or from std::get, so a mistaken
// expectation ends the test instead of reading foreign memory.
template <class R>
const R& featureAs(const Assembly& a, size_t i) {
    return std::get<R>(a.features.at(i).second);
}

// A closed rectangle as four line pieces appended to a composite curve.
void addRect(CZlSubGrp& g, double x0, double y0, double x1, double y1) {
    // The corners run counter-clockwise from the lower left when x0 < x1 and y0 < y1. The index is
    // the current piece count, so repeated calls append further loops to the same curve.
    const tagDVT2D p[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int i = 0; i < 4; ++i) g.ckSetEx(USHORT(g.ckGetCn()), new CZlSubLine(p[i], p[(i + 1) % 4]));
}

// One closed piece makes a whole loop here; the writer splits it into two half arcs, which is why
// such a loop counts as two pieces after a round trip.
void addCircle(CZlSubGrp& g, double cx, double cy, double r) {
    g.ckSetEx(USHORT(g.ckGetCn()), new CZlSubCirc(tagDVT2D{cx, cy}, r));
}

// ---------------------------------------------------------------- reading

class ReadArea : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("area.sfc"));
    }
    CZlEntGrp* grp() { return db->thisEntGrpRoot(); }
    int count() { return grp()->ckGetEntCn(); }
    template <class T>
    T* at(int i) {
        return dynamic_cast<T*>(grp()->ckGetEntAt(i));
    }
    // Direct tables for converter calls: colour code 1 is colour 2, width 1 pen 3.
    void setTables() {
        db->m_aSXFColorCv.SetAtGrow(1, 2);
        db->m_aSXFLTypeCv.SetAtGrow(1, 1);
        db->m_aSXFWidthCv.SetAtGrow(1, 3);
    }
    // A curve of the map under code: a rectangle, flag as given.
    void mapRect(int code, double x0, double y0, double x1, double y1, int flag = 0) {
        // Colour, type and width are file codes, so setTables has to have run for them to be
        // converted. Storing under a code already in the map replaces the earlier curve; the loop
        // over scales relies on this. With the default flag 0 the curve is invisible and no
        // outline is drawn beside the area.
        auto info = std::make_unique<SXFCurveInfo>();
        info->color = 1;
        info->type = 1;
        info->width = 1;
        info->flag = flag;
        info->curve = std::make_unique<CZlSubGrp>();
        addRect(*info->curve, x0, y0, x1, y1);
        db->m_mapSXFCurve[sxfCurveKey(code)] = std::move(info);
    }
    QTemporaryDir dir;
    QString path;
    Boxes boxes;
    std::unique_ptr<CZlBase> db = newDb();
};

TEST_F(ReadArea, HatchLineFamiliesChooseTheKind) {
    const double d = kPi / 180.0;
    // Families with the same angle are merged or turned into another kind. Three equal angles give
    // kind 14, which keeps the angle and the second and third spacing (2 and 3). If just two
    // agree, the later of the two is left out: 30, 30, 60 with spacings 1, 2, 3 becomes kind 2
    // with 30 and 60 degrees and spacings 1 and 3.
    const struct {
        int n;
        double a[3], p[3];
        int kind;
        std::vector<double> values;
        bool basePoint;
    } cases[] = {
        {1, {30, 0, 0}, {1, 0, 0}, 1, {30 * d, 1}, true},
        {2, {30, 120, 0}, {1, 2, 0}, 2, {30 * d, 120 * d, 1, 2}, true},
        {3, {30, 30, 30}, {1, 2, 3}, 14, {30 * d, 2, 3}, false},
        {3, {30, 30, 60}, {1, 2, 3}, 2, {30 * d, 60 * d, 1, 3}, true},
        {3, {30, 45, 30}, {1, 2, 3}, 2, {30 * d, 45 * d, 1, 2}, true},
        // Angles within 1e-6 degrees count as equal.
        {3, {30, 30 + 1e-7, 30}, {1, 2, 3}, 14, {30 * d, 2, 3}, false},
    };
    setTables();
    for (double s : {1e-3, 1.0, 1e7}) {
        mapRect(1, 0, 0, 10 * s, 5 * s);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "n " << c.n << " a2 " << c.a[1] << " scale " << s);
            sxf::FillHatchRec r{};
            r.layer = 3;
            r.hatch_number = c.n;
            for (int k = 0; k < c.n; ++k) {
                r.hatch_color[k] = 1;
                r.hatch_angle[k] = c.a[k];
                r.hatch_spacing[k] = c.p[k];
                // Each family starts one unit further right, so the base point check below shows
                // that the first family's start is taken.
                r.hatch_start_x[k] = 7 * s + k;
                r.hatch_start_y[k] = 8 * s;
            }
            r.out_id = 1;
            const int before = count();
            ASSERT_EQ(grp()->_ckConvUserHatch(&r), 1);
            ASSERT_EQ(count(), before + 1);
            auto* f = at<CZlFill>(before);
            ASSERT_TRUE(f);
            EXPECT_EQ(f->m_wLayer, 3);
            EXPECT_EQ(f->m_mcColor1.Index(0), 2);
            EXPECT_EQ(f->ckGetFillType(), c.kind);
            ASSERT_GE(f->ckGetPatValueCn(), int(c.values.size()));
            for (size_t i = 0; i < c.values.size(); ++i) EXPECT_NEAR(f->ckGetPatValues()[i], c.values[i], 1e-12);
            if (c.basePoint) {
                EXPECT_EQ(f->theBaseVt().x, 7 * s);
                EXPECT_EQ(f->theBaseVt().y, 8 * s);
            }
            ASSERT_EQ(f->theSubGrp().ckGetCn(), 4);
            CKDReg2D reg;
            f->ckGetReg2D(&reg);
            EXPECT_NEAR(reg.vmax.x, 10 * s, 1e-12 * s);
        }
    }
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(ReadArea, ExternallyDefinedHatchNames) {
    // A name has to match exactly, upper and lower case included. In the message, a name that
    // lacks the prefix sxf_hatch_style_ is cut to 16 characters, so
    // a_long_name_of_more_than_sixteen shows as a_long_name_of_m, while a wrong digit after the
    // prefix is shown in full.
    const struct {
        const char* name;
        int kind; // 0: refused
        std::vector<double> values;
        const char* shown;
    } cases[] = {
        {"sxf_hatch_style_1", 1, {kPi / 4, 2.0}, nullptr},
        {"sxf_hatch_style_2", 1, {kPi / 4, 2.0}, nullptr},
        {"sxf_hatch_style_3", 1, {0.0, 2.0}, nullptr},
        {"sxf_hatch_style_4", 1, {0.0, 2.0}, nullptr},
        {"sxf_hatch_style_5", 2, {kPi / 4, 3 * kPi / 4, 2.0, 2.0}, nullptr},
        {"sxf_hatch_style_6", 2, {kPi / 4, 3 * kPi / 4, 2.0, 2.0}, nullptr},
        {"sxf_hatch_style_7", 13, {0.0, 100.0, 200.0, 1e-6, 1e-6}, nullptr},
        {"sxf_hatch_style_8", 13, {-kPi / 4, 100.0, 200.0, 1e-6, 1e-6}, nullptr},
        {"Area_control", 0, {}, "Area_control"},
        {"a_long_name_of_more_than_sixteen", 0, {}, "a_long_name_of_m"},
        {"SXF_HATCH_STYLE_1", 0, {}, "SXF_HATCH_STYLE_"},
        {"sxf_hatch_style_9", 0, {}, "sxf_hatch_style_9"},
        {"sxf_hatch_style_0", 0, {}, "sxf_hatch_style_0"},
        {"sxf_hatch_style_", 0, {}, "sxf_hatch_style_"},
        {"", 0, {}, ""},
    };
    setTables();
    mapRect(4, -1, -1, 1, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sxf::ExHatchRec r{};
        std::strncpy(r.name, c.name, sizeof r.name - 1);
        r.layer = 2;
        r.out_id = 4;
        boxes.texts.clear();
        const int before = count();
        const int result = grp()->_ckConvExDefHatch(&r);
        if (!c.kind) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(count(), before);
            ASSERT_EQ(boxes.texts.size(), 1u);
            EXPECT_EQ(boxes.texts[0], QString::fromUtf8("SXF入力エラー EXTERNALY_DEFINED_HATCH ") +
                                          QString::fromLatin1(c.shown) + kNotPatternText);
            continue;
        }
        ASSERT_EQ(result, 1);
        EXPECT_TRUE(boxes.texts.empty());
        auto* f = at<CZlFill>(before);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->ckGetFillType(), c.kind);
        ASSERT_EQ(f->ckGetPatValueCn(), int(c.values.size()));
        for (size_t i = 0; i < c.values.size(); ++i) EXPECT_NEAR(f->ckGetPatValues()[i], c.values[i], 1e-15);
    }
}

TEST_F(ReadArea, TilesAndPaintsAndFamiliesOutOfRange) {
    setTables();
    mapRect(1, 0, 0, 4, 4);
    mapRect(2, 1, 1, 2, 2);
    // The pattern scale shows in the tile's spacing, which comes out as 10 at a scale of 5.
    db->ckGetCZlEnv()->ckSetPScaleEx(5.0);
    sxf::FillTilesRec t{};
    t.layer = 1;
    t.color = 1;
    t.out_id = 1;
    ASSERT_EQ(grp()->_ckConvTileHatch(&t), 1);
    auto* tile = at<CZlFill>(0);
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->ckGetFillType(), 1);
    EXPECT_NEAR(tile->ckGetPatValues()[0], kPi / 4, 1e-15);
    EXPECT_EQ(tile->ckGetPatValues()[1], 10.0);
    EXPECT_EQ(tile->m_mcColor1.Index(0), 2);

    sxf::FillColourRec p{};
    p.layer = 7;
    p.color = 1;
    p.out_id = 1;
    // The number has to agree with the length of in_id; DamagedBoundaryCodes covers the cases
    // where it does not. Here the outline gives four pieces and the one hole four more, which
    // makes the 8 expected below.
    p.number = 1;
    p.in_id = {2};
    ASSERT_EQ(grp()->_ckConvPaint(&p), 1);
    auto* paint = at<CZlPaint>(1);
    ASSERT_TRUE(paint);
    EXPECT_EQ(paint->m_wLayer, 7);
    EXPECT_EQ(paint->m_mcColor1.Index(0), 2);
    EXPECT_EQ(paint->theSubGrp().ckGetCn(), 8); // outline, then the hole
    EXPECT_TRUE(boxes.texts.empty());

    // A hatching without lines (or more than the record holds) is refused like a pattern.
    for (int n : {0, -1, 5}) {
        SCOPED_TRACE(n);
        boxes.texts.clear();
        sxf::FillHatchRec h{};
        h.hatch_number = n;
        h.out_id = 1;
        EXPECT_EQ(grp()->_ckConvUserHatch(&h), 0);
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_TRUE(boxes.texts[0].endsWith(kNotPatternText));
        EXPECT_EQ(count(), 2);
    }
}

// Outline and hole codes that the curve map does not hold, and hole lists shorter than their
// count, fail with one box and add nothing.
TEST_F(ReadArea, DamagedBoundaryCodes) {
    setTables();
    // The outline curve is visible here, flag 1, so a converter may already have drawn its lines
    // when it finds a hole code it can't resolve.
    mapRect(1, 0, 0, 4, 4, 1);
    // noCurve marks the rows with a code that is missing from the map, where the box ends with the
    // text about the missing curve definition. A count that disagrees with the list, such as 3
    // with one hole or -2 with none, still has to give 0 and one box, but the ending is left open.
    const struct {
        int out;
        int n;
        std::vector<int> holes;
        bool noCurve;
    } cases[] = {
        {9, 0, {}, true}, {1, 1, {9}, true}, {1, 2, {1, -3}, true}, {1, 3, {1}, false}, {1, -2, {}, false},
        {0, 0, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.out << " " << c.n);
        // The same codes go through four converters. Each lambda fills the rest of its record with
        // values that would convert, so the boundary codes are the reason for the failure. The row
        // c is captured by reference, and the lambdas run within the same turn of the loop.
        struct {
            const char* text1;
            std::function<int()> conv;
        } kinds[] = {
            {"FILL_AREA_STYLE_COLOR",
             [&] {
                 sxf::FillColourRec r{1, 1, c.out, c.n, c.holes};
                 return grp()->_ckConvPaint(&r);
             }},
            {"FILL_AREA_STYLE_HATCHING",
             [&] {
                 sxf::FillHatchRec r{};
                 r.hatch_number = 1;
                 r.hatch_color[0] = 1;
                 r.hatch_spacing[0] = 1;
                 r.out_id = c.out;
                 r.number = c.n;
                 r.in_id = c.holes;
                 return grp()->_ckConvUserHatch(&r);
             }},
            {"FILL_AREA_STYLE_TILES",
             [&] {
                 sxf::FillTilesRec r{};
                 r.color = 1;
                 r.out_id = c.out;
                 r.number = c.n;
                 r.in_id = c.holes;
                 return grp()->_ckConvTileHatch(&r);
             }},
            {"EXTERNALY_DEFINED_HATCH",
             [&] {
                 sxf::ExHatchRec r{};
                 std::strcpy(r.name, "sxf_hatch_style_1");
                 r.out_id = c.out;
                 r.number = c.n;
                 r.in_id = c.holes;
                 return grp()->_ckConvExDefHatch(&r);
             }},
        };
        for (const auto& k : kinds) {
            boxes.texts.clear();
            const int before = count();
            EXPECT_EQ(k.conv(), 0) << k.text1;
            ASSERT_EQ(boxes.texts.size(), 1u) << k.text1;
            EXPECT_TRUE(boxes.texts[0].startsWith(QString::fromUtf8("SXF入力エラー ") + QString::fromLatin1(k.text1)))
                << boxes.texts[0].toStdString();
            if (c.noCurve) {
                EXPECT_TRUE(boxes.texts[0].endsWith(kNoCurveText));
            }
            // The visible outline drawn before the hole failed stays; no area is added.
            for (int i = before; i < count(); ++i) EXPECT_TRUE(at<CZlLine>(i)) << k.text1;
        }
    }
}

// Composite curves of a file: their pieces, the outline layer named once for visible curves,
// and a visible outline drawn each time an area uses it.
TEST_F(ReadArea, CompositeCurvesOfAFile) {
    // Filled by the definition callback and read again by the sheet callback, so both capture by
    // reference. header may be called only after the three codes are written, since it copies
    // their values at that moment.
    int red = 0, cont = 0, w = 0;
    auto header = [&](auto& r) {
        r.layer = 1;
        r.color = red;
        r.type = cont;
        r.line_width = w;
    };
    // The first callback writes the definitions, the second the features of the sheet. The sheet
    // refers to the curves by code 1 and 2, so the returns of SXF_WriteAssemblyName are checked
    // against exactly these numbers.
    const bool ok = writeFile(
        path,
        [&] {
            bool t = writeLayer("L1") >= 0 && writeLayer("L2") >= 0;
            red = writePreColour("red");
            cont = writePreLType("continuous");
            w = writeWidth(0.5);
            // Curve 1 (visible): a rectangle as one polyline.
            sxf::CurveRec c1{red, cont, w, 1};
            t = t && SXF_WriteAssemblyName(kSxfAsmCurve, &c1) == 1;
            sxf::PolylineRec pl{};
            header(pl);
            pl.number = 5;
            pl.x = {0, 10, 10, 0, 0};
            pl.y = {0, 0, 5, 5, 0};
            t = t && SXF_WriteNextFeature(QStringLiteral("POLYLINE"), &pl) >= 0;
            // Curve 2 (invisible): a circle of two arcs, an elliptic arc with equal radii and
            // a spline.
            sxf::CurveRec c2{red, cont, w, 0};
            t = t && SXF_WriteAssemblyName(kSxfAsmCurve, &c2) == 2;
            sxf::ArcRec a{};
            header(a);
            a.center_x = 3;
            a.center_y = 2;
            a.radius = 1;
            a.direction = 0;
            a.start_angle = 0;
            a.end_angle = 180;
            t = t && SXF_WriteNextFeature(QStringLiteral("ARC"), &a) >= 0;
            sxf::EllipseArcRec e{};
            header(e);
            e.center_x = 3;
            e.center_y = 2;
            e.radius_x = 1;
            e.radius_y = 1;
            e.direction = 0;
            // The rotation adds to the angles: 150 + 30 = 180 to 330 + 30 = 360 degrees. With
            // equal radii this is the lower half of the circle whose upper half is the arc written
            // before it.
            e.rotation_angle = 30;
            e.start_angle = 150;
            e.end_angle = 330;
            t = t && SXF_WriteNextFeature(QStringLiteral("ELLIPSE_ARC"), &e) >= 0;
            sxf::SplineRec sp{};
            header(sp);
            sp.open_close = 1;
            sp.number = 4;
            sp.x = {2, 2.5, 3.5, 4};
            sp.y = {2, 3, 3, 2};
            t = t && SXF_WriteNextFeature(QStringLiteral("SPLINE"), &sp) >= 0;
            return t && red > 0 && cont > 0 && w > 0;
        },
        [&] {
            // Two paints on the visible outline, one hatch on the invisible curve.
            sxf::FillColourRec p{2, red, 1, 0, {}};
            sxf::FillHatchRec h{};
            h.layer = 1;
            h.hatch_number = 1;
            h.hatch_color[0] = red;
            h.hatch_type[0] = cont;
            h.hatch_line_width[0] = w;
            h.hatch_spacing[0] = 1;
            h.out_id = 2;
            return SXF_WriteNextFeature(QStringLiteral("FILL_AREA_STYLE_COLOUR"), &p) >= 0 &&
                   SXF_WriteNextFeature(QStringLiteral("FILL_AREA_STYLE_COLOUR"), &p) >= 0 &&
                   SXF_WriteNextFeature(QStringLiteral("FILL_AREA_STYLE_HATCHING"), &h) >= 0;
        });
    ASSERT_TRUE(ok);
    ASSERT_EQ(grp()->ckReadSXF(path), 1);
    EXPECT_TRUE(boxes.texts.empty());
    // The first empty layer after the file's two names the outline layer, once.
    CZlPicInfo* pic = db->ckGetCZlPicInfo();
    EXPECT_EQ(db->m_nSXFOutlineLayer, 3);
    // Every layer is searched, so a second layer given the same name by the second use of the
    // curve would raise the count to 2.
    int named = 0;
    for (int i = 1; i <= CZlPicInfo::kLayerCn; ++i) named += QString::fromUtf16(pic->ckGetLayer(i)->m_szName) == kOutlineName;
    EXPECT_EQ(named, 1);
    EXPECT_EQ(QString::fromUtf16(pic->ckGetLayer(3)->m_szName), kOutlineName);
    // Per paint: its four drawn outline lines, then the paint.
    ASSERT_EQ(count(), 11);
    // Two uses of the visible curve give 2 * (4 + 1) = 10 entities. The hatch on the invisible
    // curve adds one without lines, so it is the last, at index 10.
    int lines = 0, paints = 0, fills = 0;
    for (int i = 0; i < count(); ++i) {
        CZlEnt* e = grp()->ckGetEntAt(i);
        if (e->ckType() == 1) {
            ++lines;
            EXPECT_EQ(e->m_wLayer, 3);
            // The drawn lines take pen and colour from the curve's codes through the conversion
            // tables, which still hold their values after the read.
            EXPECT_EQ(e->m_byPen1, db->m_aSXFWidthCv.ckGetInt(w));
            EXPECT_EQ(e->m_mcColor1.Index(0), db->m_aSXFColorCv.ckGetInt(red));
        }
        paints += e->ckType() == 26;
        fills += e->ckType() == 49;
    }
    EXPECT_EQ(lines, 8);
    EXPECT_EQ(paints, 2);
    EXPECT_EQ(fills, 1);
    auto* hatch = at<CZlFill>(10);
    ASSERT_TRUE(hatch);
    const CZlSubGrp& g = hatch->theSubGrp();
    ASSERT_EQ(g.ckGetCn(), 3);
    EXPECT_EQ(g.ckGetObj(0)->ckType(), 260);
    // The elliptic arc of equal radii is a circular arc ending where the ellipse would.
    ASSERT_EQ(g.ckGetObj(1)->ckType(), 260);
    const auto& arc = static_cast<const _CZlArc&>(*static_cast<CZlSubArc*>(g.ckGetObj(1)));
    // The end is the ellipse point at 330 degrees turned by the rotation of 30. With both radii 1
    // this comes to 360 degrees, so the expected point is (4, 2). A direction of 0 in the file
    // becomes dir 1 in the piece.
    const double t = 330.0 * kPi / 180, r30 = kPi / 6;
    EXPECT_NEAR(arc.vt[2].x, 3 + std::cos(t) * std::cos(r30) - std::sin(t) * std::sin(r30), 1e-12);
    EXPECT_NEAR(arc.vt[2].y, 2 + std::cos(t) * std::sin(r30) + std::sin(t) * std::cos(r30), 1e-12);
    EXPECT_EQ(arc.dir, 1);
    EXPECT_EQ(g.ckGetObj(2)->ckType(), 314);
    db->ckClearSXFCvTab(0);
    EXPECT_TRUE(db->m_mapSXFCurve.empty());
}

TEST_F(ReadArea, InvisibleCurvesNameNoLayer) {
    int red = 0, cont = 0, w = 0;
    ASSERT_TRUE(writeFile(path, [&] {
        red = writePreColour("red");
        cont = writePreLType("continuous");
        w = writeWidth(0.25);
        sxf::CurveRec c{red, cont, w, 0};
        if (writeLayer("L1") < 0 || SXF_WriteAssemblyName(kSxfAsmCurve, &c) != 1) return false;
        sxf::PolylineRec pl{1, red, cont, w, 3, {0, 1, 0}, {0, 0, 1}};
        return SXF_WriteNextFeature(QStringLiteral("POLYLINE"), &pl) >= 0;
    }));
    // No area uses the curve; a file without any curve leaves the layer at -1 too.
    db->m_nSXFOutlineLayer = 5;
    ASSERT_EQ(grp()->ckReadSXF(path), 1);
    EXPECT_EQ(db->m_nSXFOutlineLayer, -1);
    EXPECT_EQ(db->m_mapSXFCurve.size(), 1u);
    for (int i = 1; i <= CZlPicInfo::kLayerCn; ++i)
        EXPECT_NE(QString::fromUtf16(db->ckGetCZlPicInfo()->ckGetLayer(i)->m_szName), kOutlineName);
}

// ---------------------------------------------------------------- writing

class WriteArea : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("out.sfc"));
    }
    CZlEntGrp* grp() { return db->thisEntGrpRoot(); }
    template <class T>
    T* make(int type, int layer = 1, int colour = 1, int pen = 1) {
        // Layer, colour and pen are set after the two load calls, so that loading the defaults
        // can't replace them. The entity is not yet part of the group's list; add does that.
        auto* e = dynamic_cast<T*>(CZlEnt::ckCreate(type, grp()));
        e->ckLoadDef(db.get(), -1);
        e->ckLoadDefAttr(db.get(), 0xFFFF);
        e->m_wLayer = WORD(layer);
        e->m_mcColor1.setIndex(colour);
        e->m_byPen1 = BYTE(pen);
        return e;
    }
    // The extent is calculated before the entity is handed to the group, so an outline has to be
    // filled before this call. The pointers that the helpers return stay usable for changes until
    // db is replaced.
    int add(CZlEnt* e) {
        e->ckCalReg2D(nullptr, grp());
        return grp()->ckInc(e, 1, 0, nullptr);
    }
    CZlPaint* paint(const std::function<void(CZlSubGrp&)>& outline) {
        auto* p = make<CZlPaint>(26);
        outline(p->theSubGrp());
        add(p);
        return p;
    }
    CZlFill* fill(int kind, std::vector<double> values, const std::function<void(CZlSubGrp&)>& outline) {
        auto* f = make<CZlFill>(49);
        f->ckSetPattern(kind, values.data(), int(values.size()));
        outline(f->theSubGrp());
        add(f);
        return f;
    }
    CZlLine* line(double x0, double y0, double x1, double y1) {
        auto* l = make<CZlLine>(1);
        l->vt[0] = {x0, y0};
        l->vt[1] = {x1, y1};
        add(l);
        return l;
    }
    // For writes that should succeed: a message box counts as a failure, and the conversion tables
    // are cleared so that the next write starts anew. Tests that wait for a box call ckWriteSXF
    // themselves and clear the tables on their own.
    int write() {
        const int r = grp()->ckWriteSXF(path);
        for (const QString& t : boxes.texts) ADD_FAILURE() << "box: " << t.toStdString();
        boxes.texts.clear();
        db->ckClearSXFCvTab(1);
        return r;
    }
    QTemporaryDir dir;
    QString path;
    Boxes boxes;
    std::unique_ptr<CZlBase> db = newDb();
};

TEST_F(WriteArea, RectanglePaintIsOnePolylineAndOneFill) {
    // Subtracting the corner (10, 20) leaves x from 0 to 30 - 10 = 20 and y from 0 to 25 - 20 = 5.
    paint([](CZlSubGrp& g) { addRect(g, 10, 20, 30, 25); });
    ASSERT_EQ(write(), 1);
    const AreaFile f = readAreaFile(path);
    ASSERT_EQ(f.curves.size(), 1u);
    EXPECT_EQ(f.curves[0].flag, 0);
    ASSERT_EQ(f.curves[0].features.size(), 1u);
    const auto& pl = featureAs<sxf::PolylineRec>(f.curves[0], 0);
    ASSERT_EQ(pl.number, 5);
    // Relative to the lower-left corner of the drawing; the run closes on its first point.
    EXPECT_EQ(pl.x, (std::vector<double>{0, 20, 20, 0, 0}));
    EXPECT_EQ(pl.y, (std::vector<double>{0, 0, 5, 5, 0}));
    ASSERT_EQ(f.sheet.features.size(), 1u);
    const auto& fc = featureAs<sxf::FillColourRec>(f.sheet, 0);
    EXPECT_EQ(fc.out_id, f.curves[0].code);
    EXPECT_EQ(fc.number, 0);
}

TEST_F(WriteArea, HolesFollowTheLoopsThatContainThem) {
    // Curves are numbered as their loops come in the outline, while the fill decides by
    // containment which is the outer one: with the circle first, curve 1 is the outer loop and
    // curve 0 its hole. A loop that lies in no other starts a fill of its own.
    const struct {
        const char* what;
        std::function<void(CZlSubGrp&)> outline;
        std::vector<std::pair<int, std::vector<int>>> fills; // curve indexes: outer, inner
        std::vector<int> arcsOf;                             // curves written as two arcs
    } cases[] = {
        {"rectangle, then circle", [](CZlSubGrp& g) { addRect(g, 0, 0, 10, 10); addCircle(g, 5, 5, 2); },
         {{0, {1}}}, {1}},
        {"circle, then rectangle", [](CZlSubGrp& g) { addCircle(g, 5, 5, 2); addRect(g, 0, 0, 10, 10); },
         {{1, {0}}}, {0}},
        {"two separate rectangles", [](CZlSubGrp& g) { addRect(g, 0, 0, 1, 1); addRect(g, 5, 0, 6, 1); },
         {{0, {}}, {1, {}}}, {}},
        {"two holes and an island apart",
         [](CZlSubGrp& g) { addRect(g, 0, 0, 10, 10); addCircle(g, 2, 2, 1); addRect(g, 20, 0, 21, 1); addCircle(g, 7, 7, 1); },
         {{0, {1, 3}}, {2, {}}}, {1, 3}},
        {"two touching holes",
         [](CZlSubGrp& g) { addRect(g, 0, 0, 10, 10); addCircle(g, 3, 5, 2); addCircle(g, 7, 5, 2); },
         {{0, {1, 2}}}, {1, 2}},
        // Loops of one extent keep their order and the writer ends.
        {"the same square twice", [](CZlSubGrp& g) { addRect(g, 0, 0, 1, 1); addRect(g, 0, 0, 1, 1); },
         {{0, {1}}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db = newDb();
        paint(c.outline);
        ASSERT_EQ(write(), 1);
        const AreaFile f = readAreaFile(path);
        for (int k : c.arcsOf) {
            ASSERT_LT(size_t(k), f.curves.size());
            ASSERT_EQ(f.curves[size_t(k)].features.size(), 2u);
            const auto& a0 = featureAs<sxf::ArcRec>(f.curves[size_t(k)], 0);
            const auto& a1 = featureAs<sxf::ArcRec>(f.curves[size_t(k)], 1);
            EXPECT_EQ(a0.direction, 0);
            EXPECT_EQ(a0.start_angle, 0.0);
            EXPECT_EQ(a0.end_angle, 180.0);
            // A full circle is two halves, 0 to 180 and 180 to 0 degrees; the second ends at 0 and
            // not at 360.
            EXPECT_EQ(a1.start_angle, 180.0);
            EXPECT_EQ(a1.end_angle, 0.0);
        }
        ASSERT_EQ(f.sheet.features.size(), c.fills.size());
        for (size_t i = 0; i < c.fills.size(); ++i) {
            const auto& fc = featureAs<sxf::FillColourRec>(f.sheet, i);
            EXPECT_EQ(fc.out_id, f.curves.at(size_t(c.fills[i].first)).code);
            std::vector<int> inner;
            for (int k : c.fills[i].second) inner.push_back(f.curves.at(size_t(k)).code);
            EXPECT_EQ(fc.in_id, inner);
            EXPECT_EQ(fc.number, int(inner.size()));
        }
    }
}

TEST_F(WriteArea, HatchFamiliesOfEachKind) {
    const double d = kPi / 180;
    // Expected values by hand: spacing is the pattern's spacing times the scale, so 4 at scale 2
    // gives 8. The offset between parallel families is not scaled but measured across the lines,
    // so at 60 degrees an offset of 1 becomes 1 / cos 60 = 2 in y. Kind 14 has three families, at
    // 0, 0.5 and 1. Kinds 7 and 13 come out as single lines at 45 degrees with a spacing of 2
    // times the scale.
    const struct {
        int kind;
        std::vector<double> values;
        double pscale;
        std::vector<double> angles, spacings, startY;
    } cases[] = {
        {1, {30 * d, 4}, 2, {30}, {8}, {0}},
        {2, {30 * d, 120 * d, 4, 5}, 1, {30, 120}, {4, 5}, {0, 0}},
        {3, {0, 5, 1}, 2, {0, 0}, {10, 10}, {0, 1}},
        {3, {60 * d, 5, 1}, 1, {60, 60}, {5, 5}, {0, 2}},
        {14, {0, 3, 0.5}, 10, {0, 0, 0}, {30, 30, 30}, {0, 0.5, 1}},
        {7, {0, 1, 2, 3}, 3, {45}, {6}, {0}},
        {13, {0, 100, 200, 1e-6, 1e-6}, 1, {45}, {2}, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        db = newDb();
        db->ckGetCZlEnv()->ckSetPScaleEx(c.pscale);
        CZlFill* f = fill(c.kind, c.values, [](CZlSubGrp& g) { addRect(g, 0, 0, 40, 40); });
        f->theBaseVt() = {0, 0};
        ASSERT_EQ(write(), 1);
        const AreaFile file = readAreaFile(path);
        ASSERT_EQ(file.sheet.features.size(), 1u);
        const auto& h = featureAs<sxf::FillHatchRec>(file.sheet, 0);
        ASSERT_EQ(h.hatch_number, int(c.angles.size()));
        for (size_t k = 0; k < c.angles.size(); ++k) {
            EXPECT_NEAR(h.hatch_angle[k], c.angles[k], 1e-9);
            EXPECT_NEAR(h.hatch_spacing[k], c.spacings[k], 1e-12);
            EXPECT_NEAR(h.hatch_start_y[k], c.startY[k], 1e-12);
        }
        EXPECT_EQ(h.out_id, file.curves.at(0).code);
    }
}

// Vertical parallel families have no vertical offset: the next family starts across the lines.
TEST_F(WriteArea, VerticalParallelFamiliesStayFinite) {
    // At 90 degrees the vertical offset 2 / cos 90 would grow without bound, so the second family
    // is moved by 2 in x instead. The difference of the two starts is compared, which takes the
    // place of the drawing's corner out of the sum.
    CZlFill* f = fill(3, {kPi / 2, 5, 2}, [](CZlSubGrp& g) { addRect(g, 0, 0, 10, 10); });
    f->theBaseVt() = {3, 3};
    ASSERT_EQ(write(), 1);
    const AreaFile file = readAreaFile(path);
    const auto& h = featureAs<sxf::FillHatchRec>(file.sheet, 0);
    ASSERT_EQ(h.hatch_number, 2);
    EXPECT_TRUE(std::isfinite(h.hatch_start_y[1]));
    EXPECT_NEAR(std::fabs(h.hatch_start_x[1] - h.hatch_start_x[0]), 2.0, 1e-12);
}

TEST(SxfRasterNames, NamesOfAWrite) {
    // The original path comes before the raster name, and an empty one counts as none. Folders are
    // cut at either slash and just the last extension is replaced, so scan.v2.tiff becomes
    // scan.v2.tif. A name already given out gets _1, _2 and so on, also when a running name meets
    // one taken from a property, as in the last row.
    const struct {
        std::vector<std::pair<const char16_t*, const char16_t*>> props; // per image: original, raster
        std::vector<QString> names;
    } cases[] = {
        {{{nullptr, nullptr}, {nullptr, nullptr}}, {"T-VaneRaster_1.tif", "T-VaneRaster_2.tif"}},
        {{{u"C:\\a\\photo.jpg", nullptr}, {u"D:\\b\\photo.png", nullptr}, {u"/c/photo", nullptr}},
         {"photo.tif", "photo_1.tif", "photo_2.tif"}},
        {{{u"", u"scan.v2.tiff"}, {u"C:/mixed\\dir/pic.bmp", u"other.tif"}}, {"scan.v2.tif", "pic.tif"}},
        // Names that are no file name fall back to the running name.
        {{{u"C:\\a\\..", nullptr}, {u"C:\\folder\\", nullptr}}, {"T-VaneRaster_1.tif", "T-VaneRaster_2.tif"}},
        {{{u"T-VaneRaster_2.tif", nullptr}, {nullptr, nullptr}}, {"T-VaneRaster_2.tif", "T-VaneRaster_2_1.tif"}},
    };
    for (const auto& c : cases) {
        auto db = newDb();
        QStringList got;
        for (const auto& [original, raster] : c.props) {
            CZlImgEnt img;
            // An image with neither name is given no property object at all, so the naming has to
            // cope with that too.
            if (original || raster) {
                img.m_pProp = std::make_unique<CZlProp>();
                if (original) img.m_pProp->ckAddItem(u"OriginalPathName", original);
                if (raster) img.m_pProp->ckAddItem(u"$$RASTER$$", raster);
            }
            got.append(img.ckGetSXF_RasterName(db.get()));
        }
        EXPECT_EQ(got, QStringList(c.names.begin(), c.names.end()));
        // The base collects the names already given, and the running number counts the images, not
        // just the ones that use it in their name.
        EXPECT_EQ(db->m_aSXFRasterName, got);
        EXPECT_EQ(db->m_nSXFRasterNo, int(c.names.size()));
    }
}

// A colour image of w x h pixels with a gradient.
CqnImgDIB* colourImage(int w, int h) {
    // The caller takes over the image and passes it on to ckSetImage. The three bytes of a pixel
    // follow different gradients; the products wrap at 256, for example x * 7 at x = 37 gives 259
    // - 256 = 3.
    auto* img = new CqnImgDIB;
    EXPECT_EQ(img->CreateDIB(w, h, 24, 0), 1);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = img->GetLineBitAddr(unsigned(y));
        for (int x = 0; x < w; ++x) {
            row[3 * x] = uint8_t(x * 7);
            row[3 * x + 1] = uint8_t(y * 5);
            row[3 * x + 2] = uint8_t(x + y);
        }
    }
    return img;
}

CqnImgMono* monoImage(unsigned w, unsigned h) {
    auto* img = new CqnImgMono;
    // Rows are rounded up to whole bytes, (w + 7) / 8, so 64 pixels take 8 bytes. The first byte
    // of each row depends on y, which makes neighbouring rows differ.
    std::vector<uint8_t> bits(size_t((w + 7) / 8) * h, 0xFF);
    for (unsigned y = 0; y < h; ++y) bits[y * ((w + 7) / 8)] = uint8_t(0x0F ^ y);
    EXPECT_EQ(img->SetFromBits(w, h, bits.data(), (w + 7) / 8), 1);
    return img;
}

TEST_F(WriteArea, ImagesBecomeRasterFiguresAndTiffFiles) {
    line(0, 0, 1, 1);
    auto* colour = make<CZlImgEnt>(55);
    colour->ckSetImage(colourImage(40, 20));
    colour->m_vtPos = {10, 10};
    add(colour);
    auto* mono = make<CZlImgEnt>(55);
    mono->ckSetImage(monoImage(64, 16));
    mono->m_vtPos = {100, 50};
    mono->m_pProp = std::make_unique<CZlProp>();
    mono->m_pProp->ckAddItem(u"OriginalPathName", u"C:\\scans\\plan.jpg");
    add(mono);
    auto* turned = make<CZlImgEnt>(55);
    turned->ckSetImage(colourImage(30, 10));
    // Turned by 30 degrees about its own position. The angle is asserted and the extent taken
    // before the write, as the outline in the file is compared with both.
    double s = std::sin(kPi / 6), c = std::cos(kPi / 6);
    turned->ckRotate(&turned->m_vtPos, s, c, grp());
    add(turned);
    ASSERT_NEAR(turned->thisImage()->GetAngle(), 30.0, 1e-9);
    CKDReg2D turnedExt;
    turned->ckGetReg2D(&turnedExt);
    // Writing twice into the same folder replaces the files.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        ASSERT_EQ(write(), 1);
        const AreaFile f = readAreaFile(path);
        ASSERT_EQ(f.figures.size(), 3u);
        // The third image is number 3 although the second took its name from the path: the running
        // number goes up with each image.
        const QString names[3] = {"T-VaneRaster_1.tif", "plan.tif", "T-VaneRaster_3.tif"};
        int placed = 0;
        for (const auto& [name, rec] : f.sheet.features)
            if (name == "SFIG_LOCATE") {
                const auto& loc = std::get<sxf::SfigLocateRec>(rec);
                EXPECT_EQ(QString::fromLatin1(loc.name), "$$RASTER$$" + names[placed]);
                // With position 0 and ratio 1, the outline inside the figure is already in the
                // coordinates of the sheet.
                EXPECT_EQ(loc.x, 0.0);
                EXPECT_EQ(loc.ratio_x, 1.0);
                ++placed;
            }
        EXPECT_EQ(placed, 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(f.figures[size_t(i)].name, "$$RASTER$$" + names[i]);
            EXPECT_EQ(f.figures[size_t(i)].flag, 3);
            ASSERT_EQ(f.figures[size_t(i)].features.size(), 1u);
            const QString tif = dir.filePath(names[i]);
            ASSERT_TRUE(QFileInfo(tif).isFile()) << tif.toStdString();
            std::unique_ptr<CqnImage> back(CqnImage::_Load(tif));
            ASSERT_TRUE(back);
            const unsigned w[3] = {40, 64, 30}, h[3] = {20, 16, 10};
            EXPECT_EQ(back->GetWidth(), w[i]);
            EXPECT_EQ(back->GetHeight(), h[i]);
            if (i == 1) {
                EXPECT_EQ(back->GetType(), kQnImgMono);
            }
        }
        // The turned image's outline is its rotated rectangle about the middle of its extent.
        const auto& pl = featureAs<sxf::PolylineRec>(f.figures[2], 0);
        ASSERT_EQ(pl.number, 5);
        EXPECT_EQ(pl.x[0], pl.x[4]);
        // Side 0 runs along the width and side 1 along the height of the unturned image, so the
        // direction of side 0 is the angle of rotation.
        const double side0 = std::hypot(pl.x[1] - pl.x[0], pl.y[1] - pl.y[0]);
        const double side1 = std::hypot(pl.x[2] - pl.x[1], pl.y[2] - pl.y[1]);
        const double lw = turned->thisImage()->GetLogWidthOrg(), lh = turned->thisImage()->GetLogHeightOrg();
        EXPECT_NEAR(side0, lw, 1e-9 * lw);
        EXPECT_NEAR(side1, lh, 1e-9 * lh);
        EXPECT_NEAR(std::atan2(pl.y[1] - pl.y[0], pl.x[1] - pl.x[0]), kPi / 6, 1e-9);
        CKDReg2D all;
        grp()->ckGetReg2D(&all);
        // Points 0 and 2 are opposite corners, so their mean is the centre. The file counts from
        // the drawing's lower-left corner; adding all.vmin brings the centre back to the drawing
        // for the comparison.
        EXPECT_NEAR(0.5 * (pl.x[0] + pl.x[2]) + all.vmin.x, 0.5 * (turnedExt.vmin.x + turnedExt.vmax.x), 1e-9);
        EXPECT_NEAR(0.5 * (pl.y[0] + pl.y[2]) + all.vmin.y, 0.5 * (turnedExt.vmin.y + turnedExt.vmax.y), 1e-9);
    }
}

// A TIFF that cannot be created fails the write with the output box; the SXF file is not kept.
TEST_F(WriteArea, UnwritableTiffFailsTheWrite) {
    line(0, 0, 1, 1);
    auto* img = make<CZlImgEnt>(55);
    img->ckSetImage(colourImage(8, 8));
    add(img);
    // A folder with the name of the TIFF stands in its place, so the file can't be created there.
    // The write below is called directly, as the helper would report the expected box as a
    // failure.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("T-VaneRaster_1.tif")));
    EXPECT_EQ(grp()->ckWriteSXF(path), 0);
    db->ckClearSXFCvTab(1);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_TRUE(boxes.texts[0].startsWith(QString::fromUtf8("SXF出力エラー ")));
    EXPECT_TRUE(boxes.texts[0].endsWith(QString::fromUtf8("Tiff出力中にエラーが発生しました。")));
    EXPECT_FALSE(QFileInfo::exists(path));
}

// Paints and hatches through a file and back: kinds as the reader makes them, boundaries at
// their place (relative to the lower-left corner of the drawing) at every scale.
TEST_F(WriteArea, RoundTripAtScales) {
    const double d = kPi / 180;
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        db = newDb();
        db->ckGetCZlEnv()->ckSetPScaleEx(1.0);
        // The outline lies away from the origin, at (-3 s, 2 s). After the trip it has to start at
        // 0, which shows that the corner is subtracted; the first hatch's base point, one s to the
        // right of the corner, comes back as x = s.
        const double ox = -3 * s, oy = 2 * s;
        auto outline = [&](CZlSubGrp& g) { addRect(g, ox, oy, ox + 10 * s, oy + 8 * s); };
        auto holed = [&](CZlSubGrp& g) {
            addRect(g, ox, oy, ox + 10 * s, oy + 8 * s);
            addCircle(g, ox + 5 * s, oy + 4 * s, 2 * s);
        };
        paint(holed);
        fill(1, {30 * d, 2}, outline)->theBaseVt() = {ox + s, oy + s};
        fill(2, {30 * d, 120 * d, 2, 3}, outline)->theBaseVt() = {ox, oy};
        fill(3, {0, 2, 0.5}, outline)->theBaseVt() = {ox, oy};
        fill(14, {45 * d, 2, 0.5}, holed)->theBaseVt() = {ox, oy};
        fill(7, {0, 1, 2, 3}, outline);
        ASSERT_EQ(write(), 1);
        auto back = newDb();
        CZlEntGrp* g = back->thisEntGrpRoot();
        ASSERT_EQ(g->ckReadSXF(path), 1);
        for (const QString& t : boxes.texts) ADD_FAILURE() << t.toStdString();
        boxes.texts.clear();
        ASSERT_EQ(g->ckGetEntCn(), 6);
        // What the file can carry decides the kind read back. The circle returns as two arcs, so 4
        // + 2 = 6 pieces. Kind 3 returns as kind 2 with two equal angles, kind 14 has its offset
        // replaced by the second and third spacing, and kind 7 returns as kind 1 with 45 degrees
        // and a spacing of 2.
        const struct {
            int type, kind;
            std::vector<double> values;
            int pieces;
        } want[] = {
            {26, 0, {}, 6},
            {49, 1, {30 * d, 2}, 4},
            {49, 2, {30 * d, 120 * d, 2, 3}, 4},
            {49, 2, {0, 0, 2, 2}, 4},
            {49, 14, {45 * d, 2, 2}, 6},
            {49, 1, {45 * d, 2}, 4},
        };
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            CZlEnt* e = g->ckGetEntAt(i);
            ASSERT_EQ(e->ckType(), want[i].type);
            auto* loop = dynamic_cast<_CTvLoop*>(e);
            ASSERT_TRUE(loop);
            EXPECT_EQ(loop->theSubGrp().ckGetCn(), want[i].pieces);
            CKDReg2D reg;
            e->ckGetReg2D(&reg);
            const double tol = 1e-9 * s;
            EXPECT_NEAR(reg.vmin.x, 0, tol);
            EXPECT_NEAR(reg.vmin.y, 0, tol);
            EXPECT_NEAR(reg.vmax.x, 10 * s, tol);
            EXPECT_NEAR(reg.vmax.y, 8 * s, tol);
            if (want[i].type != 49) continue;
            auto* f = static_cast<CZlFill*>(e);
            EXPECT_EQ(f->ckGetFillType(), want[i].kind);
            ASSERT_GE(f->ckGetPatValueCn(), int(want[i].values.size()));
            for (size_t k = 0; k < want[i].values.size(); ++k)
                EXPECT_NEAR(f->ckGetPatValues()[k], want[i].values[k], 1e-9);
        }
        EXPECT_NEAR(static_cast<CZlFill*>(g->ckGetEntAt(1))->theBaseVt().x, s, 1e-9 * s);
    }
}

} // namespace

namespace {

// The definition passes alone, in the writer's order, into an open file with its tables: the
// curve sets come out in the order the figure and sheet passes take them.
class DefinitionPasses : public WriteArea {
protected:
    // Adds straight to the group given, since make and add work on the root. The squares of side 5
    // are told apart in the result by their x0.
    CZlPaint* paintIn(CZlEntGrp* g, double x0, double y0) {
        auto* p = dynamic_cast<CZlPaint*>(CZlEnt::ckCreate(26, g));
        p->ckLoadDef(db.get(), -1);
        p->ckLoadDefAttr(db.get(), 0xFFFF);
        addRect(p->theSubGrp(), x0, y0, x0 + 5, y0 + 5);
        p->ckCalReg2D(nullptr, g);
        g->ckInc(p, 1, 0, nullptr);
        return p;
    }
    CZlBlock* blockIn(CZlEntGrp* g, double insX) {
        auto* b = static_cast<CZlBlock*>(CZlEnt::ckCreate(99, g));
        b->m_vtIns = {insX, 0};
        g->ckInc(b, 1, 0, nullptr);
        return b;
    }
    // Runs the passes and closes the file; the x of the first point of every curve written.
    std::vector<double> run() {
        // The order follows the writer: attributes are analysed, then the tables are written, then
        // the curve sets. Both counters are set to 0 just before the passes so that the count of
        // sets starts anew. The number of sets is taken before the file is closed, and a sheet is
        // written last to complete the file.
        EXPECT_GE(openWrite(path), 0) << popCode();
        CZlEntGrp& g = *grp();
        g._ckEntAttrAnz();
        EXPECT_TRUE(g._ckWriteSXFLayer() && g._ckWriteSXFColor() && g._ckWriteSXFLineType() &&
                    g._ckWriteSXFLineWidth() && g._ckWriteSXFStrFont());
        db->m_nSXFCurveNo = 0;
        db->m_nSXFRefDepth = 0;
        EXPECT_EQ(g._ckWriteSXFPaint_ImageSym(), 1);
        EXPECT_EQ(g._ckWriteSXFPaint_ImageRef(), 1);
        EXPECT_EQ(g._ckWriteSXFPaint_Image(), 1);
        sets = db->m_nSXFCurveNo;
        EXPECT_GE(writeSheet(), 0);
        SXF_Close();
        popCode();
        std::vector<double> xs;
        for (const Assembly& c : readAreaFile(path).curves) xs.push_back(featureAs<sxf::PolylineRec>(c, 0).x.at(0));
        return xs;
    }
    int sets = 0;
};

} // namespace

TEST_F(DefinitionPasses, SymbolsThenReferencesNestedFirstThenTheSheet) {
    paintIn(grp(), 0, 0);                          // the sheet's own paint
    CZlBlock* outer = blockIn(grp(), 100);
    paintIn(outer->thisGrp(), 110, 0);             // member of the outer block: origin its base point
    CZlBlock* inner = blockIn(outer->thisGrp(), 500);
    paintIn(inner->thisGrp(), 130, 0);             // nested: the outer block's origin
    auto* symb = CZlEnt::ckCreate(27, grp());
    symb->m_bySymb = 3;
    grp()->ckInc(symb, 1, 0, nullptr);
    paintIn(grp(), 40, 0)->m_bySymb = 1;           // symbol member
    paintIn(grp(), 50, 0)->m_bySymb = 1;
    paintIn(grp(), 60, 0)->SetMarkupBit();         // markup: never
    auto* cline = paintIn(grp(), 70, 0);
    cline->m_wFlag |= _CZlEntAttr::CLINE;          // construction line: never
    // Symbol members come first with 40 and 50. Then the blocks: the nested paint counts from the
    // outer block's point, 130 - 100 = 30, and the inner point 500 plays no part; the outer member
    // follows with 110 - 100 = 10. The sheet's own paint at 0 is last. The marked paints at 60 and
    // 70 are missing, which leaves 5 sets.
    EXPECT_EQ(run(), (std::vector<double>{40, 50, 30, 10, 0}));
    EXPECT_EQ(sets, 5);
    EXPECT_TRUE(boxes.texts.empty());
    // The curves of the drawing are left as they were.
    EXPECT_EQ(static_cast<CZlPaint*>(grp()->ckGetEntAt(0))->theSubGrp().ckGetCn(), 4);
}

// A reference whose file cannot be loaded fails the write with the output box naming the file.
TEST_F(WriteArea, UnloadableReferenceFailsWithItsName) {
    line(0, 0, 1, 1);
    auto* ref = dynamic_cast<CZlRefEnt*>(CZlEnt::ckCreate(29, grp()));
    ASSERT_TRUE(ref);
    ref->coSetPathRef(dir.filePath(QStringLiteral("missing-drawing.tvg")));
    grp()->ckInc(ref, 1, 0, nullptr);
    EXPECT_EQ(grp()->ckWriteSXF(path), 0);
    db->ckClearSXFCvTab(1);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_TRUE(boxes.texts[0].startsWith(QString::fromUtf8("SXF出力エラー ")));
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("missing-drawing.tvg"))) << boxes.texts[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));
}

// Runs of lines between arcs, full ellipses as two halves, and a line too short to stand alone.
TEST_F(WriteArea, ChainsOfMixedPieces) {
    // The radius is taken from the centre to the start point, so b has to lie at the same distance
    // from c as a does. The arcs run counter-clockwise.
    auto arc = [](CZlSubGrp& g, tagDVT2D c, tagDVT2D a, tagDVT2D b) {
        g.ckSetEx(USHORT(g.ckGetCn()), new CZlSubArc(c, a, b, std::hypot(a.x - c.x, a.y - c.y), 1));
    };
    auto ln = [](CZlSubGrp& g, tagDVT2D a, tagDVT2D b) { g.ckSetEx(USHORT(g.ckGetCn()), new CZlSubLine(a, b)); };
    // Lines that follow each other join into one polyline until an arc breaks the run: the slot
    // gives two of 2 points, the half disc's two lines one of 3 points. The ellipse has no
    // polyline, so its list stays empty.
    const struct {
        const char* what;
        std::function<void(CZlSubGrp&)> outline;
        std::vector<const char*> names; // features of the first curve
        std::vector<int> points;        // points of its polylines in order
    } cases[] = {
        {"slot",
         [&](CZlSubGrp& g) {
             ln(g, {0, 0}, {10, 0});
             arc(g, {10, 1}, {10, 0}, {10, 2});
             ln(g, {10, 2}, {0, 2});
             arc(g, {0, 1}, {0, 2}, {0, 0});
         },
         {"POLYLINE", "ARC", "POLYLINE", "ARC"}, {2, 2}},
        {"half disc with a run of two lines",
         [&](CZlSubGrp& g) {
             arc(g, {0, 0}, {5, 0}, {-5, 0});
             ln(g, {-5, 0}, {0, 0});
             ln(g, {0, 0}, {5, 0});
         },
         {"ARC", "POLYLINE"}, {3}},
        {"ellipse",
         [&](CZlSubGrp& g) { g.ckSetEx(0, new CZlSubOval(tagDVT2D{5, 5}, 3, 1, kPi / 6)); },
         {"ELLIPSE_ARC", "ELLIPSE_ARC"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db = newDb();
        paint(c.outline);
        ASSERT_EQ(write(), 1);
        const AreaFile f = readAreaFile(path);
        ASSERT_EQ(f.curves.size(), 1u);
        const Assembly& curve = f.curves[0];
        ASSERT_EQ(curve.features.size(), c.names.size());
        std::vector<int> points;
        for (size_t i = 0; i < c.names.size(); ++i) {
            EXPECT_EQ(curve.features[i].first, QString::fromLatin1(c.names[i]));
            if (curve.features[i].first == "POLYLINE") points.push_back(featureAs<sxf::PolylineRec>(curve, i).number);
            if (curve.features[i].first == "ELLIPSE_ARC") {
                const auto& e = featureAs<sxf::EllipseArcRec>(curve, i);
                EXPECT_NEAR(e.rotation_angle, 30.0, 1e-9);
                EXPECT_EQ(e.direction, 0);
                // As with circles, the second half goes from 180 to 0 degrees. The turn of pi / 6
                // appears as a rotation of 30 in both halves.
                EXPECT_EQ(e.start_angle, i == 0 ? 0.0 : 180.0);
                EXPECT_EQ(e.end_angle, i == 0 ? 180.0 : 0.0);
            }
        }
        EXPECT_EQ(points, c.points);
        // The file reads back as a paint of the same extent.
        auto back = newDb();
        ASSERT_EQ(back->thisEntGrpRoot()->ckReadSXF(path), 1);
        ASSERT_EQ(back->thisEntGrpRoot()->ckGetEntCn(), 1);
        CKDReg2D was, now;
        grp()->ckGetEntAt(0)->ckGetReg2D(&was);
        back->thisEntGrpRoot()->ckGetEntAt(0)->ckGetReg2D(&now);
        // Width and height are compared, not the corners, because the file moves the drawing's
        // lower-left corner to the origin.
        EXPECT_NEAR(now.vmax.x - now.vmin.x, was.vmax.x - was.vmin.x, 1e-9);
        EXPECT_NEAR(now.vmax.y - now.vmin.y, was.vmax.y - was.vmin.y, 1e-9);
        EXPECT_TRUE(boxes.texts.empty());
    }
}

// The composite curves of the corpus file read into the curve map, one record per curve.
TEST_F(ReadArea, CorpusCompositeCurves) {
    const QString file = tvtest::corpusDir() + QStringLiteral("/sxf/D0LS004Z_sxf30_feature.sfc");
    if (!QFileInfo(file).isFile()) GTEST_SKIP() << "corpus file absent";
    int curves = 0;
    {
        ASSERT_GE(openRead(file), 0) << popCode();
        // The first pass just counts the curves by their names. The counter goes up at the end of
        // a turn, so the last curve, which sets end, is counted, while a failing call leaves by
        // break and is not.
        for (int end = 0; !end; ++curves) {
            void* rec = nullptr;
            if (SXF_ReadAssemblyName(kSxfAsmCurve, &rec, &end) < 0) {
                popCode();
                break;
            }
            SXF_DeleteAssembly(kSxfAsmCurve, &rec);
        }
        SXF_Close();
        popCode();
    }
    ASSERT_GE(openRead(file), 0) << popCode();
    CZlEntGrp& g = *grp();
    // The tables are read before the curves, which refer to colours, line types and widths by
    // code.
    ASSERT_TRUE(g._ckReadSXFLayer() && g._ckReadSXFColor() && g._ckReadSXFLineType() && g._ckReadSXFLineWidth() &&
                g._ckReadSXFStrFont());
    EXPECT_EQ(g._ckReadSXFCurveOrg(), 1);
    SXF_Close();
    popCode();
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_GT(curves, 0);
    // The map is keyed by curve code, so two curves sharing a code would leave it smaller than the
    // count.
    EXPECT_EQ(int(db->m_mapSXFCurve.size()), curves);
    for (const auto& [key, val] : db->m_mapSXFCurve) {
        auto* info = dynamic_cast<SXFCurveInfo*>(val.get());
        ASSERT_TRUE(info && info->curve);
        EXPECT_GT(info->curve->ckGetCn(), 0);
    }
}

namespace {

// A drawing on a picture of 480 x 320 pixels at 8 pixels per millimetre, origin at (20, 300).
QImage drawnArea(CZlBase& base) {
    // The statics are reset before and after, so that settings of one drawing don't carry over
    // into the next.
    CKUi::_ckResetStatics();
    CKDC::sm_ckUI.kInit(0);
    CKDC kdc;
    // A point goes to 20 + 8 x and 300 - 8 y, the minus turning y upwards. The right end of the
    // drawing at 56 comes to 468 and its top at 12 to 204, both inside the picture.
    kdc.kInit(20, 300, 8, -8);
    QImage image(480, 320, QImage::Format_RGB32);
    // A new QImage has undefined pixels. White is also the colour that the caller takes for empty
    // when it counts the ink.
    image.fill(Qt::white);
    CImageDC painter(&image);
    kdc.kOnViewDraw(nullptr, &painter, CRect(0, 0, 480, 320), CRect(0, 0, 480, 320));
    kdc.coSetDbBase(&base);
    kdc.coSetEntGrp(base.thisEntGrpRoot());
    kdc.kBeginDraw();
    EXPECT_EQ(zldraw::ckDrawRoot(base.thisEntGrpRoot(), &kdc), 1);
    kdc.kEndDraw();
    CKUi::_ckResetStatics();
    return image;
}

} // namespace

// A paint with a hole and hatches of one and two families draw the same after a round trip;
// the artefact shows the drawing (top) and what came back (bottom).
TEST_F(WriteArea, RoundTripDrawsAlike) {
    const double d = kPi / 180;
    // The drawing starts at (0, 0), so the shift to its lower-left corner changes nothing and both
    // pictures can be compared pixel by pixel.
    paint([](CZlSubGrp& g) {
        addRect(g, 0, 0, 16, 12);
        addRect(g, 6, 4, 10, 8);
    })->m_mcColor1.setIndex(3);
    fill(1, {30 * d, 1.5}, [](CZlSubGrp& g) { addRect(g, 20, 0, 36, 12); })->theBaseVt() = {20, 0};
    fill(2, {45 * d, 135 * d, 2, 2}, [](CZlSubGrp& g) {
        addRect(g, 40, 0, 56, 12);
        addCircle(g, 48, 6, 3);
    })->theBaseVt() = {40, 0};
    ASSERT_EQ(write(), 1);
    auto back = newDb();
    ASSERT_EQ(back->thisEntGrpRoot()->ckReadSXF(path), 1);
    const QImage was = drawnArea(*db), now = drawnArea(*back);
    QImage both(480, 640, QImage::Format_RGB32);
    {
        QPainter p(&both);
        p.drawImage(0, 0, was);
        p.drawImage(0, 320, now);
    }
    EXPECT_TRUE(both.save(tvtest::artifactPath(QStringLiteral("sxf_area_round_trip.png")), "PNG"));
    int ink = 0, differ = 0;
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 480; ++x) {
            ink += was.pixel(x, y) != qRgb(255, 255, 255);
            differ += was.pixel(x, y) != now.pixel(x, y);
        }
    // The first check keeps two empty pictures from passing as equal. The second allows pixels to
    // differ up to a fiftieth of the ink, so with 5100 inked pixels fewer than 102 may differ.
    EXPECT_GT(ink, 5000);
    EXPECT_LT(differ, ink / 50) << differ << " of " << ink;
}

// Random paints of rectangles with circular holes (apart, touching the outline or each other,
// or tiny) keep their area through a file at every scale; so does a rectangle with a
// zero-length line at a corner.
TEST_F(WriteArea, RandomPaintsKeepTheirArea) {
    // A fixed seed, so a failure can be repeated with the same numbers.
    std::mt19937 rng(98);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (double s : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(s);
        db = newDb();
        std::vector<double> areas, lengths;
        for (int i = 0; i < 12; ++i) {
            // The paints stand on a grid of four columns and three rows, 40 s apart. Their sides
            // are at most 30 s, so no two of them overlap.
            const double x0 = 40 * s * (i % 4), y0 = 40 * s * (i / 4);
            const double w = (10 + 20 * u(rng)) * s, h = (10 + 20 * u(rng)) * s;
            CZlPaint* p = paint([&](CZlSubGrp& g) {
                addRect(g, x0, y0, x0 + w, y0 + h);
                if (i == 0) g.ckSetEx(USHORT(g.ckGetCn()), new CZlSubLine(tagDVT2D{x0, y0}, tagDVT2D{x0, y0}));
                const int holes = i % 4;
                for (int k = 0; k < holes; ++k) {
                    // Apart from each other but for the last pair of every fourth paint, which touch.
                    const double gap = w / (holes + 1);
                    // The centres are one gap apart. Radii of gap / 2 for holes 1 and 2 of a paint
                    // with three make them touch, while 0.45 gap keeps other neighbours clear:
                    // 0.45 + 0.5 is less than 1. Paint 5 has one tiny hole.
                    const double r = i == 5 ? 1e-4 * s : i % 4 == 3 && k >= 1 ? gap / 2 : std::min((1 + 2 * u(rng)) * s, 0.45 * gap);
                    const double cx = x0 + w * (k + 1) / (holes + 1);
                    // The first hole of every third paint touches the bottom edge.
                    const double cy = i % 3 == 0 && k == 0 ? y0 + r : y0 + h / 2;
                    addCircle(g, cx, cy, r);
                }
            });
            double area = 0;
            tagDVT2D c, m;
            // Area and length are taken before the write as the reference; the circles are still
            // single pieces at this point and come back as half arcs.
            p->theSubGrp().ckCalArea(area, c, m, nullptr);
            areas.push_back(area);
            lengths.push_back(p->theSubGrp().ckCalLength());
        }
        ASSERT_EQ(write(), 1);
        auto back = newDb();
        CZlEntGrp* g = back->thisEntGrpRoot();
        ASSERT_EQ(g->ckReadSXF(path), 1);
        ASSERT_EQ(g->ckGetEntCn(), 12);
        for (int i = 0; i < 12; ++i) {
            auto* p = dynamic_cast<CZlPaint*>(g->ckGetEntAt(i));
            ASSERT_TRUE(p);
            double area = 0;
            tagDVT2D c, m;
            p->theSubGrp().ckCalArea(area, c, m, nullptr);
            // Length is compared for the touching holes too; the tolerance is relative, so it
            // suits the scales from 1e-3 to 1e7.
            EXPECT_NEAR(p->theSubGrp().ckCalLength(), lengths[size_t(i)], 1e-9 * lengths[size_t(i)]) << i;
            // (The area of holes that touch, as half arcs meeting at the touching point, is left
            // to the area tests: their belts meet at that point.)
            if (i % 4 != 3) {
                EXPECT_NEAR(area, areas[size_t(i)], 1e-9 * areas[size_t(i)]) << i;
            }
        }
        EXPECT_TRUE(boxes.texts.empty());
    }
}

// The outline layer is the first layer without name; with every layer named, layer 255 as it is.
TEST_F(ReadArea, OutlineLayerChoice) {
    CZlPicInfo* pic = db->ckGetCZlPicInfo();
    auto name = [&](int i, const char16_t* n) {
        // The whole name is zeroed first, because the copy below takes just the characters of n
        // and no closing zero.
        std::fill(std::begin(pic->ckGetLayer(i)->m_szName), std::end(pic->ckGetLayer(i)->m_szName), u'\0');
        std::char_traits<char16_t>::copy(pic->ckGetLayer(i)->m_szName, n, std::char_traits<char16_t>::length(n));
    };
    for (int i = 1; i <= CZlPicInfo::kLayerCn; ++i) name(i, u"x");
    name(7, u"");
    // Hidden on purpose: the layer chosen for the outlines also has to have its status set back to
    // 0.
    pic->ckGetLayer(7)->m_byStatus = CZlLayer::ST_HIDDEN;
    EXPECT_EQ(grp()->_ckFindOutlineLayer(), 7);
    EXPECT_EQ(QString::fromUtf16(pic->ckGetLayer(7)->m_szName), kOutlineName);
    EXPECT_EQ(pic->ckGetLayer(7)->m_byStatus, 0);
    // The first call has given layer 7 its name, so no unnamed layer is left and the last one is
    // returned with its name unchanged.
    EXPECT_EQ(grp()->_ckFindOutlineLayer(), CZlPicInfo::kLayerCn);
    EXPECT_EQ(QString::fromUtf16(pic->ckGetLayer(CZlPicInfo::kLayerCn)->m_szName), QStringLiteral("x"));
}
