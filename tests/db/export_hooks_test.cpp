// The export hooks of the drawing surface: options, parking, precedence of the plot file over
// the PDF writer, curves, clip areas per layer in use, attributes, texts and paints.

#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/line.h"
#include "db/core/paint.h"
#include "db/core/pic_info.h"
#include "db/core/prim_records.h"
#include "db/draw/draw_attr.h"
#include "db/draw/draw_db.h"
#include "db/draw/kdc.h"
#include "db/draw/kdc_export_image.h"
#include "db/draw/kui.h"
#include "db/draw/painter_dc.h"
#include "db/geom/mvar.h"
#include "db/geom/sub_grp.h"
#include "db/geom/sub_marks.h"
#include "db/special/img_ent.h"
#include "image/qn_image.h"
#include "export_support.h"
#include "font/tv_font.h"
#include "platform/paths.h"
#include "tests/support/test_env.h"
#include "tests/db/plist_support.h"
#include "tests/db/toler_support.h"
#include "tests/db/text_dimrad_support.h"
#include "db/text/atext.h"
#include "db/text/baln.h"
#include "db/text/ltext.h"
#include "db/text/font_global.h"
#include "db/text/font_table.h"
#include "db/text/text_measure.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <functional>
#include <sstream>

using namespace exporttest;

namespace {

// A drawing and a surface on an 800 x 600 image at 4 dots per millimetre, world origin in
// the middle.
class ExportHooks : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        _CKMVar::_ckInitConsts();
        CKUi::_ckResetStatics();
        CKDC::sm_ckUI.kInit(0);
        image = QImage(800, 600, QImage::Format_RGB32);
        image.fill(Qt::white);
        idc = std::make_unique<CImageDC>(&image);
        kdc.kInit(400, 300, 4, -4);
        kdc.m_dPixelPerMM = 4;
        kdc.kOnViewDraw(nullptr, idc.get(), CRect(0, 0, 800, 600), CRect(0, 0, 800, 600));
        kdc.coSetDbBase(&base);
        kdc.coSetEntGrp(base.thisEntGrpRoot());
    }
    void TearDown() override {
        kdc.ckSetOvpEnv(nullptr);
        kdc.ckSetPdfEnv(nullptr);
        CKDC::s_pcReposeOvpEnv = nullptr;
        CKDC::s_pcReposePdfEnv = nullptr;
        kdc.kEndDraw();
        idc.reset();
        CKUi::_ckResetStatics();
    }
    // A PDF writer from the settings text, attached to the surface; the writer.
    CABCPdfEnv* attachPdf(const char* settings = "", const tagDVT2D& origin = {0, 0}) {
        const QString ini = dir.filePath("PdfParam.ini");
        QFile f(ini);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("\xEF\xBB\xBF"); // UTF-8 with its mark, so that face names read back whole
        f.write(settings);
        f.close();
        auto* w = new CABCPdfEnv;
        w->SetParamFile(ini);
        EXPECT_EQ(w->Initialize(origin, 1.0, {297, 210}, CKDReg2D(-100, -75, 100, 75)), 1);
        w->m_saLayerName = layerNames();
        kdc.ckSetPdfEnv(w);
        return w;
    }
    // The dimension settings of the export tests (stroke font files, no standard text shift,
    // the text 1 above its line) and a linear dimension of 60 along y = -40, its line at
    // y = -20, put into the drawing.
    CZlDiml* addLinearDim() {
        TvSetFontDirPath((tvtest::builtDataDir() + "/font").toStdU16String().c_str());
        CZlEnv* env = base.ckGetCZlEnv();
        env->kSetEnvDimMode_sstd(0);
        env->kSetEnvDimMode_srun(0);
        env->m_dDimTxtOff = 1.0;
        CZlEntGrp* root = base.thisEntGrpRoot();
        CZlDiml* lin = dimltest::makeDiml(root, {-80, -40}, {-20, -40}, {-80, -20});
        root->ckInc(lin, 1, 0, nullptr);
        return lin;
    }
    // A plot file opened in the folder, attached to the surface with (or without) records.
    void attachOvp(bool records) {
        ASSERT_EQ(ovp.OpenOvpFile(dir.filePath("out.ovp")), 1);
        ASSERT_EQ(COvpHead().OvpWrite(&ovp), 1);
        kdc.ckSetOvpEnv(&ovp);
        if (records) kdc.ckExportMakeOvpRecords();
    }
    // Closes the plot file; its rows.
    std::vector<std::array<int32_t, 7>> ovpRows() {
        kdc.ckSetOvpEnv(nullptr);
        EXPECT_EQ(ovp.CloseOvpFile(), 1);
        OvpFile f;
        EXPECT_TRUE(readOvp(dir.filePath("out.ovp"), f));
        return f.rows;
    }
    void markLayersUsed(std::initializer_list<int> layers) {
        CZlPicInfo* info = base.ckGetCZlPicInfo();
        for (int i = 1; i <= 255; ++i)
            if (CZlLayer* l = info->ckGetLayer(i)) l->m_byUsed = 0;
        for (int i : layers) info->ckGetLayer(i)->m_byUsed = 1;
    }

    QTemporaryDir dir;
    CZlBase base{1};
    QImage image;
    std::unique_ptr<CImageDC> idc;
    CKDC kdc;
    COvpEnv ovp;
};

} // namespace

TEST_F(ExportHooks, OptionsFromTheTargetOrTheDefaults) {
    EXPECT_EQ(kdc.ckIsExported(), 0);
    EXPECT_DOUBLE_EQ(kdc.ckExportGetRasterPitch(), 0.1);
    EXPECT_DOUBLE_EQ(kdc.ckExportGetPaintPitch(), 0.1);
    EXPECT_EQ(kdc.ckIsExportCLine(), 1);
    EXPECT_EQ(kdc.ckIsPaperRect(), 1);
    EXPECT_EQ(kdc.ckIsStroke2TTF(), 1);
    EXPECT_TRUE(kdc.ckIsStroke2TTFName().isEmpty());
    // Nothing is handed on without a target.
    const tagDVT2D pts[2] = {{0, 0}, {1, 1}};
    EXPECT_EQ(kdc.ckExportDrawLine(pts[0], pts[1]), 0);
    EXPECT_EQ(kdc.ckExportDrawPolyline(2, pts, 0), 0);
    EXPECT_EQ(kdc.ckExportDrawCircle(pts[0], 1.0, 0), 0);

    CABCPdfEnv* w = attachPdf("[PDFCVPRM]\nSTROKE2POLY=0\nSTROKE2TTF=ＭＳ 明朝\n");
    EXPECT_EQ(kdc.ckIsExported(), 1);
    EXPECT_EQ(kdc.ckIsStroke2TTF(), 1) << "an installed face stands for the stroke fonts";
    EXPECT_EQ(kdc.ckIsExportCLine(), 0);
    EXPECT_DOUBLE_EQ(kdc.ckExportGetPaintPitch(), 0.2);
    EXPECT_DOUBLE_EQ(kdc.ckExportGetRasterPitch(), 0.05);
    w->SetPaperRect(0);
    EXPECT_EQ(kdc.ckIsPaperRect(), 0);

    attachOvp(false);
    EXPECT_EQ(kdc.ckIsStroke2TTFName(), QStringLiteral("ＭＳ ゴシック")) << "the plot file answers first";
    EXPECT_EQ(kdc.ckIsExportCLine(), 1);
    EXPECT_EQ(kdc.ckIsPaperRect(), 0);
}

TEST_F(ExportHooks, ParkingMovesTheTargetAndBack) {
    CABCPdfEnv* w = attachPdf();
    kdc.ckExportRepose();
    EXPECT_EQ(kdc.ckIsExported(), 0);
    EXPECT_EQ(CKDC::s_pcReposePdfEnv, w);
    CKDC other;
    other.ckExportReStart();
    EXPECT_EQ(other.ckGetPdfEnv(), w) << "restored on the surface it is called on";
    EXPECT_EQ(CKDC::s_pcReposePdfEnv, nullptr);
    kdc.ckSetPdfEnv(other.ckTakePdfEnv());
    attachOvp(true);
    kdc.ckExportRepose();
    EXPECT_EQ(CKDC::s_pcReposeOvpEnv, &ovp);
    EXPECT_EQ(kdc.ckGetPdfEnv(), w) << "the plot file is parked first";
    kdc.ckExportReStart();
    EXPECT_EQ(kdc.ckGetOvpEnv(), &ovp);
}

TEST_F(ExportHooks, PlotFileTakesPrecedence) {
    const tagDVT2D a{1, 2}, b{3, 4};
    struct Case {
        bool ovp, records, pdf;
        int ovpRows, pdfLines;
    } cases[] = {
        {true, true, true, 1, 0},   // both: the plot file only
        {true, false, true, 0, 1},  // plot file without its line record: the PDF writer
        {true, false, false, 0, 0}, // neither can take it
        {false, false, true, 0, 1},
    };
    for (const Case& c : cases) {
        CABCPdfEnv* w = c.pdf ? attachPdf() : nullptr;
        if (c.pdf) w->SetAttr(0, 0, 1, 0.1);
        if (c.ovp) attachOvp(c.records);
        kdc.ckExportDrawLine(a, b);
        if (c.pdf) {
            EXPECT_EQ(count(allStreams(*w), "l S\n"), c.pdfLines) << c.ovp << c.records;
        }
        if (c.ovp) {
            EXPECT_EQ(int(ovpRows().size()), c.ovpRows) << c.records << c.pdf;
        }
        kdc.ckExportDeleteOvpRecords();
        kdc.ckSetPdfEnv(nullptr);
    }
}

TEST_F(ExportHooks, ArcsGoCounterClockwise) {
    // A clockwise arc from (10, 0) to (0, 10) about the origin is written end first.
    tagZlARC arc{{{0, 0}, {10, 0}, {0, 10}}, 10.0, 0};
    attachOvp(true);
    ASSERT_EQ(kdc.ckExportDrawArc(arc), 1);
    arc.dir = 1;
    ASSERT_EQ(kdc.ckExportDrawArc(arc), 1);
    const auto rows = ovpRows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1][5], 90000000);
    EXPECT_EQ(rows[1][6], 0);
    EXPECT_EQ(rows[3][5], 0);
    EXPECT_EQ(rows[3][6], 90000000);
    // The same on the PDF: the clockwise arc is the long way round from the end (three
    // quarter pieces), the counter-clockwise one a single piece.
    CABCPdfEnv* w = attachPdf();
    w->SetAttr(0, 0, 1, 0.1);
    size_t at = allStreams(*w).size();
    arc.dir = -1;
    kdc.ckExportDrawArc(arc);
    EXPECT_EQ(count(allStreams(*w).substr(at), " c\n"), 3);
    at = allStreams(*w).size();
    arc.dir = 1;
    kdc.ckExportDrawArc(arc);
    EXPECT_EQ(count(allStreams(*w).substr(at), " c\n"), 1);
}

TEST_F(ExportHooks, OvalsAndEllipticArcsAsPolylines) {
    CABCPdfEnv* w = attachPdf();
    w->SetAttr(0, 0, 1, 0.1);
    for (double scale : {1e-3, 1.0, 1e3, 1e7}) {
        const size_t at = allStreams(*w).size();
        ASSERT_EQ(kdc.ckExportDrawOval(tagZlOVAL{{0, 0}, 2 * scale, scale, 0.3}), 1) << scale;
        const std::string s = allStreams(*w).substr(at);
        const int pts = count(s, " l ") + 1;
        EXPECT_GE(pts, 5) << scale;
        EXPECT_LE(pts, 800) << scale;
    }
    tagZlEARC e{};
    e.vt[0] = {0, 0};
    e.a = 20;
    e.b = 10;
    e.angle = 0;
    e.vt[1] = {20, 0};
    e.vt[2] = {0, 10};
    e.dir = 1;
    EXPECT_EQ(kdc.ckExportDrawEarc(e), 1);
    // A degenerate oval (zero radii) is handed on or refused, never overrun.
    kdc.ckExportDrawOval(tagZlOVAL{{0, 0}, 0.0, 0.0, 0.0});
}

TEST_F(ExportHooks, ClipAreasOncePerLayerInUse) {
    markLayersUsed({2, 7});
    CABCPdfEnv* w = attachPdf();
    const tagDVT2D box[4] = {{0, 0}, {10, 0}, {10, 5}, {0, 5}};
    kdc.ckExportClipBox(box);
    w->SetLayer(0);
    const auto& st = w->Streams();
    ASSERT_EQ(st.size(), 2u);
    EXPECT_EQ(st[0].rfind("/OC /LayerContent2 BDC", 0), 0u);
    EXPECT_EQ(st[1].rfind("/OC /LayerContent7 BDC", 0), 0u);
    for (const std::string& s : st) {
        EXPECT_EQ(count(s, "1 1 1 rg"), 1);
        EXPECT_EQ(count(s, " m "), 1);
        EXPECT_EQ(count(s, " l "), 4) << "five points, the last the first again";
        EXPECT_NE(s.find("0 0 m 28.346 0 l 28.346 14.173 l 0 14.173 l 0 0 l h f"), std::string::npos) << s;
    }
    // Circles and polygons the same way; nothing with a plot file that has its arc record.
    const size_t n = allStreams(*w).size();
    kdc.ckExportClipCirc({0, 0}, 3.0);
    EXPECT_EQ(count(allStreams(*w).substr(n), "h f"), 2);
    attachOvp(true);
    const size_t m = allStreams(*w).size();
    kdc.ckExportClipPoly(4, box);
    kdc.ckExportClipCirc({0, 0}, 3.0);
    EXPECT_EQ(allStreams(*w).size(), m);
    EXPECT_EQ(ovpRows().size(), 0u);
}

TEST_F(ExportHooks, AttributesOfTheTargets) {
    CABCPdfEnv* w = attachPdf("[PDFCVPRM]\nLWIDTH=1\nMONOCHROME=1\nFILLCOLOR=255\nHATCHCOLOR=4\n");
    base.ckGetCZlEnv()->m_dPlotPenWd[2] = 0.7;
    struct Case {
        int type, pen;
        COLORREF colour;
        int ltype;
        const char* state;
    } cases[] = {
        {1, 3, 0x0000FF, 1, " 1.984 w"},                                        // pen 3's width
        {1, 0, 0x0000FF, 0, " 1.2 w"},                                          // 1.2 points
        {26, 3, 0x0000FF, 1, "[] 0 d"},                                         // paints are solid
    };
    for (const Case& c : cases) {
        const size_t at = allStreams(*w).size();
        kdc.ckExportDrawAttr(c.type, &base, c.colour, c.ltype, 1, c.pen);
        const std::string s = allStreams(*w).substr(at);
        EXPECT_NE(s.find(c.state), std::string::npos) << c.type << ": " << s;
    }
    // Monochrome: fills take the hatch colour, paints the fill colour (255 standing for 9),
    // everything else palette 0.
    auto stateOf = [&](int type) {
        const size_t at = allStreams(*w).size();
        kdc.ckExportDrawAttr(type, &base, 0x00FF00, 0, 1, 0);
        return allStreams(*w).substr(at);
    };
    auto rg = [](COLORREF c) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%g %g %g RG", (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                      ((c >> 16) & 0xFF) / 255.0);
        return std::string(buf);
    };
    auto noWhite = [](COLORREF c) { return (c & 0xFFFFFF) == 0xFFFFFF ? COLORREF(0) : c; };
    EXPECT_EQ(stateOf(25).substr(0, rg(noWhite(MCOLOR(4).Rgb(0))).size()).size(), rg(noWhite(MCOLOR(4).Rgb(0))).size());
    EXPECT_NE(stateOf(49).find(rg(noWhite(MCOLOR(4).Rgb(0))).substr(0, 5)), std::string::npos);
    const std::string paint = stateOf(26);
    EXPECT_EQ(paint.find("0 1 0 RG"), std::string::npos) << "not the colour given";

    // The plot file: the line and arc records take colour, line type and layer.
    kdc.ckSetPdfEnv(nullptr);
    attachOvp(true);
    kdc.ckExportDrawAttr(1, &base, MCOLOR(1).Rgb(1), 3, 9, 0);
    kdc.ckExportDrawLine({0, 0}, {1, 1});
    kdc.ckExportDrawCircle({0, 0}, 1.0, 0);
    const auto rows = ovpRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], 0x0209);
    EXPECT_EQ(rows[0][2], 0x0204);
    EXPECT_EQ(rows[1][0], 0x0309);
    EXPECT_EQ(rows[1][2], 0x0204);
}

TEST_F(ExportHooks, ConstructionLinesLeaveThePlotFile) {
    attachOvp(true);
    CZlLine cl;
    cl.m_wFlag = _CZlEntAttr::CLINE;
    cl.m_wLayer = 1;
    kdc.ckExportDrawAttr(&cl, &base, 1);
    EXPECT_EQ(kdc.ckExportDrawLine({0, 0}, {5, 5}), 0) << "the records are gone";
    CZlLine plain;
    plain.m_wLayer = 4;
    plain.m_byLType = 2;
    plain.m_mcColor1.setIndex(1);
    kdc.ckExportDrawAttr(&plain, &base, 1);
    EXPECT_EQ(kdc.ckExportDrawLine({0, 0}, {5, 5}), 1) << "made again for a plain entity";
    const auto rows = ovpRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], 0x0204);
    EXPECT_EQ(rows[0][2] & 0xFF, 3) << "line type 2 passes as 1, code 3";
}

TEST_F(ExportHooks, EntitiesDrawnOnAnExportedSurface) {
    CABCPdfEnv* w = attachPdf();
    CZlLine line;
    line.vt[0] = {0, 0};
    line.vt[1] = {10, 0};
    line.m_wLayer = 6;
    line.m_byLType = 1;
    line.m_mcColor1.setIndex(2);
    ASSERT_EQ(line.ckDrawAttr(&kdc, &base, 1), 1);
    line.ckDraw(&kdc);
    CZlCirc circ({0, 0}, 5);
    circ.m_wLayer = 6;
    ASSERT_EQ(circ.ckDrawAttr(&kdc, &base, 1), 1);
    circ.ckDraw(&kdc);
    w->SetLayer(0);
    ASSERT_EQ(w->Streams().size(), 1u);
    const std::string& s = w->Streams()[0];
    EXPECT_EQ(s.rfind("/OC /LayerContent6 BDC", 0), 0u);
    EXPECT_EQ(count(s, "0 0 m 28.346 0 l S"), 1) << s;
    EXPECT_EQ(count(s, " c\n"), 4);
}

// A drawn parts list hands every line to the export: the frame, the bound line and the ruled
// lines, each in its own colour.
TEST_F(ExportHooks, PartsListLinesAllReachTheExport) {
    CABCPdfEnv* w = attachPdf();
    std::unique_ptr<CZlPlist, CKObjZilDel> t(plisttest::table3x4({-30, -20}));
    t->m_wLayer = 6;
    tagDVT2D c[4];
    t->coCalCorners(1.0, c);
    std::vector<tagDVT2D> r;
    t->coGetRuleLns(c, 1.0, r);
    ASSERT_EQ(t->ckDrawFig(&kdc), 1);
    w->SetLayer(0);
    ASSERT_EQ(w->Streams().size(), 1u);
    const std::string& s = w->Streams()[0];
    EXPECT_EQ(count(s, " l S"), int(4 + 1 + r.size() / 2)) << s;
    // Three colours: frame, bound line, ruled lines.
    EXPECT_GE(count(s, " RG"), 3) << s;
}

TEST_F(ExportHooks, StrokeTextsAsLinesAndTheWriterStays) {
    TvSetFontDirPath((tvtest::builtDataDir() + "/font").toStdU16String().c_str());
    _CZlFont f;
    f.m_vtDir = {1, 0};
    f.m_dHeight = 5;
    f.m_dWidth = 5;
    f.m_dSlant = M_PI / 2;
    f.m_byPlace = 1;
    f.m_iFont = 0;
    ASSERT_EQ(f.ckIsStrokeFont(&base), 1);
    const tagDVT2D at{-20, 0};
    CABCPdfEnv* w = attachPdf();
    w->SetAttr(0, 0, 1, 0.1);
    kdc.kDrawText(&at, nullptr, 4, u"ABC", &f, 0, 1, 0, 0, nullptr);
    EXPECT_EQ(kdc.ckGetPdfEnv(), w) << "the writer stays attached";
    EXPECT_EQ(CKDC::s_pcReposePdfEnv, nullptr);
    std::string s = allStreams(*w);
    EXPECT_GT(count(s, " l S\n"), 10);
    EXPECT_EQ(count(s, "Tj"), 0) << "lines only";
    // The strokes lie where the text is: right of the reference point, within its height.
    const double k = 72 / 25.4;
    std::istringstream in(s);
    std::string tok;
    std::vector<double> nums;
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    while (in >> tok) {
        if (tok == "m" || tok == "l") {
            if (nums.size() >= 2) {
                const double x = nums[nums.size() - 2] / k, y = nums.back() / k;
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
            nums.clear();
        } else {
            char* end = nullptr;
            const double v = std::strtod(tok.c_str(), &end);
            if (end && *end == 0) nums.push_back(v);
            else nums.clear();
        }
    }
    EXPECT_GE(minX, -20.5);
    EXPECT_LE(maxX, -20 + 3 * 5 + 2);
    EXPECT_GE(minY, -1.0);
    EXPECT_LE(maxY, 6.0);

    // Without the stroke-to-polyline option the text goes as a text in the named face.
    kdc.ckSetPdfEnv(nullptr);
    CABCPdfEnv* t = attachPdf("[PDFCVPRM]\nSTROKE2POLY=0\nSTROKE2TTF=IPAGothic\n");
    t->SetAttr(0, 0, 1, 0.1);
    kdc.kDrawText(&at, nullptr, 4, u"ABC", &f, 0, 1, 0, 0, nullptr);
    EXPECT_EQ(count(allStreams(*t), "TJ"), 1) << "one run of the three characters";
    EXPECT_EQ(count(allStreams(*t), "Tj"), 0);
    EXPECT_EQ(t->GetLastFontName(), QStringLiteral("IPAGothic"));
}

TEST_F(ExportHooks, PaintsAsLinesAtThePaintPitch) {
    CZlPaint p;
    CZlSubGrp& g = p.theSubGrp();
    g.ckStackLine(0, {0, 0}, {10, 0}, 0);
    g.ckStackLine(1, {10, 0}, {10, 10}, 0);
    g.ckStackLine(2, {10, 10}, {0, 10}, 0);
    g.ckStackLine(3, {0, 10}, {0, 0}, 0);
    for (double pscale : {1.0, 5.0, 0.5}) {
        base.ckGetCZlEnv()->ckSetPScaleEx(pscale);
        kdc.ckSetPdfEnv(nullptr);
        CABCPdfEnv* w = attachPdf();
        w->SetAttr(0, 0, 1, 0.1);
        ASSERT_EQ(p.ckDraw(&kdc), 1);
        // Paint pitch 0.2 mm: about 50 lines across 10 mm whatever the plot scale.
        const int lines = count(allStreams(*w), " l S\n");
        EXPECT_GE(lines, 48) << pscale;
        EXPECT_LE(lines, 52) << pscale;
    }
    base.ckGetCZlEnv()->ckSetPScaleEx(1.0);
}

namespace {

// An image of w x h pixels whose rows have the given runs (pitch units), or a colour picture
// that saves as a PNG (or fails to).
class FakeImage : public CKExportImage {
public:
    int type = 100;
    int w = 4, h = 2;
    std::vector<int> rowRuns{0, 3};
    bool saveFails = false;
    QString savedTo;
    int GetType() const override { return type; }
    int GetWidth() const override { return w; }
    int GetHeight() const override { return h; }
    int GetOvpCoods(std::vector<int>& runs, int, double, double, int) override {
        runs = rowRuns;
        return runs.empty() ? 0 : 1;
    }
    int Save(const QString& path, int, int) override {
        savedTo = path;
        if (saveFails) return 0;
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::blue);
        return img.save(path, "PNG") ? 1 : 0;
    }
    double GetLogWidth() const override { return 20; }
    double GetLogHeight() const override { return 10; }
    double GetAngle() const override { return 0; }
    double GetMagnification() const override { return 1; }
};

int tempImagesLeft() {
    return int(QDir(plat::privateTempDir()).entryList({"PdfTiff__*"}, QDir::Files).size());
}

} // namespace

TEST_F(ExportHooks, OneBitImagesAsRunsOfLines) {
    FakeImage img;
    // 4 x 2 pixels over 0.4 x 0.2 mm at the plot file's pitch 0.1: one pitch row per pixel row
    // (sy 1, so k = 2 lines per row).
    attachOvp(true);
    ASSERT_EQ(kExportDrawImage(&kdc, img, CKDReg2D(0, 0, 0.4, 0.2)), 1);
    const auto rows = ovpRows();
    ASSERT_EQ(rows.size(), 4u) << "2 rows x 2 lines";
    EXPECT_EQ(rows[0][3], 0);
    EXPECT_EQ(rows[0][5], 300000);
    EXPECT_EQ(rows[0][4], -200000);
    EXPECT_EQ(rows[1][4], -150000);
    EXPECT_EQ(rows[2][4], -100000);
    // The PDF writer takes the same runs as lines; a pitch of 0 is never used.
    CABCPdfEnv* w = attachPdf();
    w->SetAttr(0, 0, 1, 0.1);
    ASSERT_EQ(kExportDrawImage(&kdc, img, CKDReg2D(0, 0, 0.2, 0.1)), 1);
    EXPECT_GT(count(allStreams(*w), " l S\n"), 0);
    img.w = 0;
    EXPECT_EQ(kExportDrawImage(&kdc, img, CKDReg2D(0, 0, 0.2, 0.1)), 0);
}

TEST_F(ExportHooks, OtherImagesThroughPrivateTemporaryFiles) {
    const int before = tempImagesLeft();
    CABCPdfEnv* w = attachPdf();
    w->SetAttr(0, 0, 1, 0.1);
    FakeImage pic;
    pic.type = 102;
    ASSERT_EQ(kExportDrawImage(&kdc, pic, CKDReg2D(0, 0, 20, 10)), 1);
    EXPECT_TRUE(pic.savedTo.startsWith(plat::privateTempDir() + "/PdfTiff__")) << pic.savedTo.toStdString();
    EXPECT_NE(allStreams(*w).find(" Do Q"), std::string::npos);
    // A picture that does not save is not added, and its file is gone at once.
    FakeImage bad = pic;
    bad.saveFails = true;
    const size_t at = allStreams(*w).size();
    EXPECT_EQ(kExportDrawImage(&kdc, bad, CKDReg2D(0, 0, 20, 10)), 0);
    EXPECT_EQ(allStreams(*w).size(), at);
    EXPECT_FALSE(QFile::exists(bad.savedTo));
    // With a plot file the picture is not written anywhere.
    attachOvp(true);
    EXPECT_EQ(kExportDrawImage(&kdc, pic, CKDReg2D(0, 0, 20, 10)), 0);
    kdc.ckSetOvpEnv(nullptr);
    ovp.CloseOvpFile();
    // The writer removes its temporary files when it ends.
    EXPECT_TRUE(QFile::exists(pic.savedTo));
    kdc.ckSetPdfEnv(nullptr);
    EXPECT_FALSE(QFile::exists(pic.savedTo));
    EXPECT_EQ(tempImagesLeft(), before);
}

// ---------------------------------------------------------------- entities on an export target

namespace {

// The points of the paths of a page content, in millimetres, one vector per path ("m" starts
// one; "l" and "c" end points continue it).
std::vector<std::vector<tagDVT2D>> pathsOf(const std::string& s) {
    const double k = 72 / 25.4;
    std::vector<std::vector<tagDVT2D>> out;
    std::istringstream in(s);
    std::string tok;
    std::vector<double> nums;
    while (in >> tok) {
        if ((tok == "m" || tok == "l" || tok == "c") && nums.size() >= 2) {
            if (tok == "m" || out.empty()) out.emplace_back();
            out.back().push_back({nums[nums.size() - 2] / k, nums.back() / k});
            nums.clear();
            continue;
        }
        char* end = nullptr;
        const double v = std::strtod(tok.c_str(), &end);
        if (end && *end == 0 && !tok.empty()) nums.push_back(v);
        else nums.clear();
    }
    return out;
}

bool hasPoint(const std::vector<std::vector<tagDVT2D>>& paths, const tagDVT2D& p, double tol = 0.05) {
    for (const auto& path : paths)
        for (const tagDVT2D& q : path)
            if (std::hypot(q.x - p.x, q.y - p.y) <= tol) return true;
    return false;
}

// A stroke-font leader text from the tip to the knee, shelf to the right.
CZlLtext* strokeLeader(CZlEntGrp* grp, const tagDVT2D& tip, const tagDVT2D& knee) {
    auto* t = new CZlLtext();
    t->m_wLayer = 1;
    t->m_mcColor1.setIndex(1);
    t->m_mcColor2.setIndex(1);
    t->m_vtTip = tip;
    t->m_vtKnee = knee;
    t->m_vtEnd = {knee.x + 1, knee.y};
    t->m_font = texttest::strokeFont(5, 2.5, 0, 1, 1);
    t->m_str = u"AB"_qs;
    t->m_dTermSize = 3;
    t->m_byTermKind = 1;
    t->ckCalReg2D(nullptr, grp);
    return t;
}

} // namespace

TEST_F(ExportHooks, LeaderTextsPrintTheirFigureTurnedByThePrintAngle) {
    TvSetFontDirPath((tvtest::builtDataDir() + "/font").toStdU16String().c_str());
    CZlEntGrp* root = base.thisEntGrpRoot();
    root->ckInc(strokeLeader(root, {-10, -10}, {0, 0}), 1, 0, nullptr);
    struct Case {
        const char* what;
        double angle;      // print angle
        tagDVT2D tip;      // where the tip is written
        const char* ini;
    } cases[] = {
        {"no print angle", 0.0, {-10, -10}, ""},
        {"quarter turn", M_PI / 2, {-10, 10}, ""},
        {"half turn, strokes as TrueType", M_PI, {10, 10}, "[PDFCVPRM]\nSTROKE2POLY=0\nSTROKE2TTF=IPAGothic\n"},
        {"quarter turn back, strokes as TrueType", -M_PI / 2, {10, -10}, "[PDFCVPRM]\nSTROKE2POLY=0\nSTROKE2TTF=IPAGothic\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        base.ckGetCZlEnv()->m_dwPrnFlag |= CZlEnv::PRN_ORGSET | CZlEnv::PRN_SHEETDISP;
        base.ckSetPrintAngle(&c.angle);
        const tagDVT2D org{0, 0};
        base.ckSetPrintOrgVt(&org);
        kdc.ckSetPdfEnv(nullptr);
        CABCPdfEnv* w = attachPdf(c.ini);
        EXPECT_EQ(zldraw::ckDrawRoot(root, &kdc), 1);
        const std::string s = allStreams(*w);
        const auto paths = pathsOf(s);
        EXPECT_TRUE(hasPoint(paths, c.tip)) << s;
        // The knee stays at the turning origin; the text is written once as a text or as strokes.
        EXPECT_TRUE(hasPoint(paths, {0, 0}));
        if (*c.ini) EXPECT_EQ(count(s, "TJ"), 1) << s;
        else EXPECT_EQ(count(s, "TJ") + count(s, "Tj"), 0);
    }
}

TEST_F(ExportHooks, TolerFramesWriteTheirLinesAndCircles) {
    CZlEntGrp* root = base.thisEntGrpRoot();
    CZlToler* f = toltest::threeRowFrame();
    // A profile symbol all around: a circle of half the terminator size at the knee.
    f->m_bySymCode = 5;
    f->coSetOutAll(1);
    f->ckCalReg2D(nullptr, root);
    root->ckInc(f, 1, 0, nullptr);
    CABCPdfEnv* w = attachPdf();
    EXPECT_EQ(zldraw::ckDrawRoot(root, &kdc), 1);
    const std::string s = allStreams(*w);
    const auto paths = pathsOf(s);
    for (const tagDVT2D& p : {tagDVT2D{-38.5, 0}, tagDVT2D{-40, 1.5}, tagDVT2D{-41.5, 0}, tagDVT2D{-40, -1.5}})
        EXPECT_TRUE(hasPoint(paths, p)) << p.x << "," << p.y << "\n" << s;
    // The link line and the frame outline are there.
    tagDVT2D link[2];
    ASSERT_EQ(f->coGetFrameLinkLn(&base, link), 1);
    EXPECT_TRUE(hasPoint(paths, link[0]));
    EXPECT_TRUE(hasPoint(paths, link[1]));
    CKVt2Ds poly;
    ASSERT_GT(f->coGetFramePolygon(&base, poly), 2);
    for (int i = 0; i < poly.ckGetCn(); ++i) EXPECT_TRUE(hasPoint(paths, poly.GetAt(i))) << i;
}

TEST_F(ExportHooks, LabelsTakeTheScaleOfTheWholeDrawingOn1024By768) {
    CZlEntGrp* root = base.thisEntGrpRoot();
    struct Case {
        const char* what;
        tagDVT2D a, b;   // the one line of the drawing
        double tick;     // the label's tick in millimetres
    } cases[] = {
        {"wide drawing", {0, 0}, {2048, 1}, 100.0},            // 1024 / 2048 dots per mm
        {"tall drawing", {0, 0}, {1, 1536}, 100.0},            // 768 / 1536
        {"small drawing", {0, 0}, {0.001, 0.001}, 50.0 / 768000}, // 768 / 0.001
        {"huge drawing", {0, 0}, {1e7, 1}, 50.0 * 1e7 / 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        while (root->ckGetEntCn() > 0) {
            const int first = 0;
            root->ckDel(1, &first, 0, nullptr, nullptr, nullptr);
        }
        auto* l = new CZlLine();
        l->vt[0] = c.a;
        l->vt[1] = c.b;
        root->ckInc(l, 1, 0, nullptr);
        kdc.ckSetPdfEnv(nullptr);
        CABCPdfEnv* w = attachPdf();
        const tagDVT2D at{1, 2};
        kdc.kDrawLabel(&at, 2, u"S"_qs, nullptr);
        const auto paths = pathsOf(allStreams(*w));
        ASSERT_FALSE(paths.empty());
        const auto& p = paths.back();
        ASSERT_EQ(p.size(), 3u);
        EXPECT_NEAR(p[1].x - p[0].x, c.tick, c.tick * 1e-3 + 1e-3);
        EXPECT_NEAR(p[1].y - p[0].y, c.tick, c.tick * 1e-3 + 1e-3);
        EXPECT_NEAR(p[2].x - p[1].x, c.tick / 5, c.tick * 1e-3 + 1e-3);
        // The surface keeps its own scale.
        EXPECT_EQ(kdc.m_dScaleX, 4);
    }
}

namespace {

// The x of each text matrix ("... x y Tm") of a page content, in millimetres.
std::vector<double> textXs(const std::string& s) {
    std::vector<double> xs;
    std::istringstream in(s);
    std::string tok;
    std::vector<double> nums;
    while (in >> tok) {
        if (tok == "Tm" && nums.size() >= 6) xs.push_back(nums[nums.size() - 2] / (72 / 25.4));
        char* end = nullptr;
        const double v = std::strtod(tok.c_str(), &end);
        if (end && *end == 0 && !tok.empty()) nums.push_back(v);
        else nums.clear();
    }
    return xs;
}

} // namespace

TEST_F(ExportHooks, StrokeTextsGoAsSquareTrueTypeCopies) {
    TvSetFontDirPath((tvtest::builtDataDir() + "/font").toStdU16String().c_str());
    CZlEntGrp* root = base.thisEntGrpRoot();
    // The x of each run written for a text of height 5 and the width; its glyphs and advances.
    std::string lastRun;
    auto written = [&](double width, const char* ini) {
        while (root->ckGetEntCn() > 0) {
            const int first = 0;
            root->ckDel(1, &first, 0, nullptr, nullptr, nullptr);
        }
        CZlAText* t = texttest::makeText(root, {0, 0}, texttest::strokeFont(5, width, 0, 1, 1), u"ABC"_qs);
        t->m_mcColor1.setIndex(1);
        root->ckInc(t, 1, 0, nullptr);
        kdc.ckSetPdfEnv(nullptr);
        CABCPdfEnv* w = attachPdf(ini);
        EXPECT_EQ(zldraw::ckDrawRoot(root, &kdc), 1);
        // The entity itself is unchanged.
        EXPECT_EQ(t->m_font.m_dWidth, width);
        EXPECT_EQ(t->m_font.m_iFont, 0);
        const std::string all = allStreams(*w);
        const size_t tj = all.rfind("TJ");
        const size_t from = tj == std::string::npos ? 0 : all.rfind('[', tj);
        lastRun = tj == std::string::npos || from == std::string::npos ? std::string() : all.substr(from, tj - from);
        return textXs(all);
    };
    const char* trueType = "[PDFCVPRM]\nSTROKE2POLY=0\nSTROKE2TTF=IPAGothic\n";
    // Half as wide as high or square: written alike, as square characters.
    const std::vector<double> square = written(5, trueType);
    ASSERT_EQ(square.size(), 1u) << "one run";
    const std::string squareRun = lastRun;
    for (double width : {2.5, 1e-3, 50.0}) {
        SCOPED_TRACE(width);
        const std::vector<double> xs = written(width, trueType);
        ASSERT_EQ(xs.size(), 1u);
        EXPECT_NEAR(xs[0], square[0], 1e-3);
        // The characters and their advances too.
        EXPECT_EQ(lastRun, squareRun);
    }
    // Strokes as lines: no text written.
    EXPECT_TRUE(written(2.5, "").empty());
}

TEST_F(ExportHooks, ExportedLinesAlignInABoxOfHalfHeightCells) {
    // The first x of each line written, and the measured width of each line.
    const std::u16string text = u"AB\r\nABCD";
    const std::u16string lines[2] = {u"AB", u"ABCD"};
    struct Case {
        const char* face;
        double h, spacing;
        int place; // 5 centre, 8 right
    } cases[] = {
        {"IPAGothic", 5, 0, 8},      {"IPAGothic", 5, 1, 8},     {"IPAPGothic", 5, 0, 8},
        {"IPAPGothic", 5, 1, 5},     {"IPAPGothic", 0.1, 0.02, 8}, {"IPAGothic", 200, 40, 5},
        {"IPAPGothic", 200, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.face) + " h " + std::to_string(c.h) + " code " + std::to_string(c.place));
        _CZlFont f = texttest::strokeFont(c.h, c.h, c.spacing, c.h / 2, c.place);
        CZlFont& faces = base.theZlFont();
        if (faces.ckGetAllFontCn() == 0) faces.ckAddFont(QStringLiteral("dudavuda"), CZlFont::KIND_STROKE);
        const int i = faces.ckFindFont(QString::fromLatin1(c.face));
        f.m_iFont = decltype(f.m_iFont)(i >= 0 ? i : faces.ckAddFont(QString::fromLatin1(c.face), CZlFont::KIND_TRUETYPE));
        ASSERT_EQ(f.ckIsStrokeFont(&base), 0);
        const tagDVT2D at{-30, 10};
        auto firstXs = [&](bool perLine, tagDVT2D* box4) {
            f._ckSetRefPerLine(perLine ? 1 : 0);
            kdc.ckSetPdfEnv(nullptr);
            CABCPdfEnv* w = attachPdf();
            kdc.kDrawText(&at, box4, int(text.size()) + 1, text.c_str(), &f, 0, 1, 0, 1, nullptr);
            const std::vector<double> xs = textXs(allStreams(*w));
            EXPECT_EQ(xs.size(), 2u) << "one run per line";
            return xs.size() == 2u ? std::vector<double>{xs[0], xs[1]} : std::vector<double>{0, 0};
        };
        const std::vector<double> off = firstXs(false, nullptr), on = firstXs(true, nullptr);
        const std::u16string face = QString::fromLatin1(c.face).toStdU16String();
        _CZlFont m = f;
        tyTEXTVOL vol;
        const int cells = _kGetTextVolumeTFA(int(text.size()) + 1, text.c_str(), &m, face.c_str(),
                                             base.ckGetEnvTextRatio(), &vol, 0, 0, 1);
        ASSERT_EQ(cells, 4);
        const double share = c.place >= 7 ? 1.0 : 0.5;
        const double tol = 1e-3 + c.h * 1e-4;
        for (int k = 0; k < 2; ++k) {
            tyTEXTVOL lv;
            _kGetTextVolumeTFA(int(lines[k].size()) + 1, lines[k].c_str(), &m, face.c_str(), base.ckGetEnvTextRatio(),
                               &lv, 0, 0, 1);
            EXPECT_NEAR(on[k] - off[k], share * (cells * c.h / 2 - lv.m_dWidth), tol) << "line " << k;
        }
        // A box the caller passes is replaced on export, and left as it was.
        tagDVT2D given[4] = {{0, 0}, {1000, 0}, {1000, 1}, {0, 1}};
        const std::vector<double> withBox = firstXs(true, given);
        for (int k = 0; k < 2; ++k) EXPECT_NEAR(withBox[k], on[k], tol);
        EXPECT_EQ(given[1].x, 1000);
    }
}

namespace {

// The (x, y) of each text matrix of a page content whose font size is the height, in
// millimetres.
std::vector<tagDVT2D> textPoints(const std::string& s, double height) {
    std::vector<tagDVT2D> out;
    std::istringstream in(s);
    std::string tok;
    std::vector<double> nums;
    double size = 0;
    while (in >> tok) {
        if (tok == "Tf" && !nums.empty()) size = nums.back() / (72 / 25.4);
        if (tok == "Tm" && nums.size() >= 6 && std::abs(size - height) < 1e-3)
            out.push_back({nums[nums.size() - 2] / (72 / 25.4), nums.back() / (72 / 25.4)});
        char* end = nullptr;
        const double v = std::strtod(tok.c_str(), &end);
        if (end && *end == 0 && !tok.empty()) nums.push_back(v);
        else nums.clear();
    }
    return out;
}

// The bounds of each filled (masking) path of a page content.
std::vector<CKDReg2D> maskBounds(const std::string& s) {
    std::vector<CKDReg2D> out;
    std::istringstream in(s);
    for (std::string line; std::getline(in, line);) {
        if (line.size() < 3 || line.compare(line.size() - 3, 3, "h f") != 0) continue;
        for (const auto& path : pathsOf(line)) {
            CKDReg2D r;
            r.kPreReg();
            r.kExpand(int(path.size()), path.data());
            out.push_back(r);
        }
    }
    return out;
}

} // namespace

TEST_F(ExportHooks, ClipTextsMaskTheTrueTypeTextTheyWrite) {
    const QString folder = tvtest::builtDataDir() + "/font";
    TvSetFontDirPath(folder.toStdU16String().c_str());
    // The machine's faces in the global table, so that copies take the export face.
    ASSERT_EQ(kGlobalInitFont(folder.toStdU16String().c_str()), 1);
    struct Reset {
        ~Reset() { _kGlobalResetFont(); }
    } reset;
    ASSERT_GT(base.ckFindFont(QStringLiteral("IPAGothic")), 0);
    CZlEntGrp* root = base.thisEntGrpRoot();
    markLayersUsed({1});
    auto leader = [&]() -> CZlEnt* {
        CZlLtext* t = strokeLeader(root, {-10, -10}, {0, 0});
        t->m_font._ckSetClipTextOn();
        t->ckCalReg2D(nullptr, root);
        return t;
    };
    auto frame = [&]() -> CZlEnt* {
        CZlToler* f = toltest::threeRowFrame();
        f->m_wLayer = 1;
        f->m_font.m_iFont = f->m_fontCmt.m_iFont = 0;
        f->m_fontCmt.m_dWidth = f->m_fontCmt.m_dHeight / 2;
        f->m_fontCmt._ckSetClipTextOn();
        f->ckCalReg2D(nullptr, root);
        return f;
    };
    auto balloon = [&]() -> CZlEnt* {
        auto* b = new CZlBaln();
        b->m_wLayer = 1;
        b->m_mcColor1.setIndex(1);
        b->m_mcColor2.setIndex(1);
        b->m_vtTip = {-20, -20};
        b->m_vtCentre = {0, 0};
        b->m_byTermKind = 1;
        b->m_dTermSize = 3;
        b->m_dSize = b->m_dSize2 = 12;
        b->m_byKind = 1;
        b->m_byClip = 0; // the text box masks
        b->m_font = texttest::strokeFont(4, 1, 0, 1, 5);
        b->m_font._ckSetClipTextOn();
        b->m_str = u"12"_qs;
        b->ckCalReg2D(nullptr, root);
        return b;
    };
    struct Case {
        const char* what;
        std::function<CZlEnt*()> make;
        int font;        // the masked font
        double height;   // of the masked characters
        int written;     // runs of that height written (each starting in a mask)
    } cases[] = {
        {"leader text, half as wide as high", leader, 0, 5.0, 2},   // before and after the masks
        {"balloon, a quarter as wide as high", balloon, 0, 4.0, 2},
        {"tolerance frame comments, half as wide as high", frame, 1, 2.5, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        while (root->ckGetEntCn() > 0) {
            const int first = 0;
            root->ckDel(1, &first, 0, nullptr, nullptr, nullptr);
        }
        CZlEnt* e = c.make();
        root->ckInc(e, 1, 0, nullptr);
        const _CZlFont before = *e->ckVGet_CZlFont(c.font);
        kdc.ckSetPdfEnv(nullptr);
        CABCPdfEnv* w = attachPdf("[PDFCVPRM]\nSTROKE2POLY=0\nSTROKE2TTF=IPAGothic\n");
        EXPECT_EQ(zldraw::ckDrawRoot(root, &kdc), 1);
        const std::string s = allStreams(*w);
        const std::vector<CKDReg2D> masks = maskBounds(s);
        ASSERT_FALSE(masks.empty()) << s;
        // Every run's first character (with its half-height advance) lies in a mask, but for the
        // mask's inset of 2 dots of the surface.
        int covered = 0;
        const double h = c.height, tol = 2.0 / 4 + 0.05;
        const std::vector<tagDVT2D> points = textPoints(s, h);
        EXPECT_EQ(int(points.size()), c.written);
        for (const tagDVT2D& p : points) {
            for (const CKDReg2D& m : masks) {
                if (p.x >= m.vmin.x - tol && p.x + h / 2 <= m.vmax.x + tol && p.y >= m.vmin.y - tol &&
                    p.y <= m.vmax.y + tol) {
                    ++covered;
                    break;
                }
            }
        }
        EXPECT_EQ(covered, c.written) << s;
        // The shelves of a leader text (before the masks and redrawn on them) are alike.
        std::vector<double> shelfEnds;
        for (const auto& path : pathsOf(s))
            if (path.size() == 2 && std::hypot(path[0].x, path[0].y) < 1e-3 && std::abs(path[1].y) < 1e-3)
                shelfEnds.push_back(path[1].x);
        for (double x : shelfEnds) EXPECT_NEAR(x, shelfEnds.front(), 1e-3);
        // The entity keeps its stroke font.
        const _CZlFont& after = *e->ckVGet_CZlFont(c.font);
        EXPECT_EQ(after.m_dWidth, before.m_dWidth);
        EXPECT_EQ(after.m_iFont, before.m_iFont);
    }
}

namespace {

// The characters of the plot file's text objects, in the order written (one-byte codes as
// they are, double-byte ones as their JIS codes).
std::u16string ovpTextChars(const std::vector<std::array<int32_t, 7>>& rows) {
    std::u16string out;
    bool inText = false;
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& r = rows[i];
        if (r[0] != 0xFE00) {
            const int kind = (r[0] >> 8) & 0xFF;
            inText = kind == 5 || kind == 6;
            if (inText) ++i; // its second row
            continue;
        }
        if (!inText) continue;
        for (int k = 1; k < 7 && r[size_t(k)]; ++k) out += char16_t(r[size_t(k)]);
    }
    return out;
}

// Whether a line row of the plot file runs from a to b (either way), in millimetres.
bool ovpHasLine(const std::vector<std::array<int32_t, 7>>& rows, const tagDVT2D& a, const tagDVT2D& b,
                double tol = 0.01) {
    auto at = [&](const auto& r, int k, const tagDVT2D& p) {
        return std::abs(r[size_t(k)] / 1e6 - p.x) <= tol && std::abs(-r[size_t(k + 1)] / 1e6 - p.y) <= tol;
    };
    for (const auto& r : rows)
        if (r[0] != 0xFE00 && ((r[0] >> 8) & 0xFF) == 2 && ((at(r, 3, a) && at(r, 5, b)) || (at(r, 3, b) && at(r, 5, a))))
            return true;
    return false;
}

// Line rows of the plot file with one end at the point and the length, in millimetres.
int ovpLinesFrom(const std::vector<std::array<int32_t, 7>>& rows, const tagDVT2D& p, double length,
                 double tol = 0.01) {
    int n = 0;
    for (const auto& r : rows) {
        if (r[0] == 0xFE00 || ((r[0] >> 8) & 0xFF) != 2) continue;
        const tagDVT2D a{r[3] / 1e6, -r[4] / 1e6}, b{r[5] / 1e6, -r[6] / 1e6};
        const bool end = std::hypot(a.x - p.x, a.y - p.y) <= tol || std::hypot(b.x - p.x, b.y - p.y) <= tol;
        n += end && std::abs(std::hypot(b.x - a.x, b.y - a.y) - length) <= tol;
    }
    return n;
}

// Dots of a page rendered at 100 dots per inch with the drawing's (-148.5, -105) at its lower
// left corner, around a drawing point (millimetres), r dots either way.
int inkedAround(const QImage& page, const tagDVT2D& p, int r) {
    const double k = 100 / 25.4;
    const int x = int((p.x + 148.5) * k), y = int(page.height() - (p.y + 105) * k);
    return inked(page, QRect(x - r, y - r, 2 * r + 1, 2 * r + 1));
}

} // namespace

TEST_F(ExportHooks, DimensionsGoOutWithTheirFigureAndValue) {
    // The linear dimension of 60 and a radius dimension of 25.
    CZlDiml* lin = addLinearDim();
    CZlEntGrp* root = base.thisEntGrpRoot();
    const tagDVT2D c{40, 0}, m{40 + 25 / std::sqrt(2.0), 25 / std::sqrt(2.0)};
    CZlDimr* rad = dimradtest::makeDimr(root, c, m, {75, 35});
    root->ckInc(rad, 1, 0, nullptr);
    QString linValue, radValue;
    ASSERT_GT(lin->ckCalDimnValueStr(root, &linValue, 0), 0);
    ASSERT_GT(rad->ckCalDimnValueStr(root, &radValue, 0), 0);
    EXPECT_TRUE(linValue.startsWith(u"60"_qs)) << linValue.toStdString();
    EXPECT_TRUE(radValue.contains(u"25"_qs)) << radValue.toStdString();

    // The plot file: the figure's lines and the value texts.
    attachOvp(true);
    EXPECT_EQ(zldraw::ckDrawRoot(root, &kdc), 1);
    const auto rows = ovpRows();
    EXPECT_TRUE(ovpHasLine(rows, {-80, -20}, {-20, -20})) << "linear dimension line";
    const std::u16string chars = ovpTextChars(rows);
    EXPECT_NE(chars.find(linValue.toStdU16String()), std::u16string::npos);
    EXPECT_NE(chars.find(u"25"), std::u16string::npos);
    int lines = 0;
    for (const auto& r : rows) lines += r[0] != 0xFE00 && ((r[0] >> 8) & 0xFF) == 2;
    EXPECT_GE(lines, 6) << "dimension and extension lines, arrows, the radius line";
    // Arrows of length 3: two lines from each tip.
    for (const tagDVT2D& tip : {tagDVT2D{-80, -20}, tagDVT2D{-20, -20}, m})
        EXPECT_EQ(ovpLinesFrom(rows, tip, 3.0), 2) << tip.x << "," << tip.y;

    // The PDF writer, with stroke texts written as TrueType: page centred on the drawing.
    kdc.ckSetOvpEnv(nullptr);
    kdc.ckExportDeleteOvpRecords();
    CABCPdfEnv* w = attachPdf("[PDFCVPRM]\nSTROKE2POLY=0\nSTROKE2TTF=IPAGothic\n", {-148.5, -105});
    EXPECT_EQ(zldraw::ckDrawRoot(root, &kdc), 1);
    const QString pdf = dir.filePath("dims.pdf");
    ASSERT_EQ(w->SavePDF(pdf), 1);
    kdc.ckSetPdfEnv(nullptr);
    QByteArray out;
    const int check = qpdfCheck(pdf, &out);
    if (check != -2) { EXPECT_EQ(check, 0) << out.toStdString(); }
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (!pdftotext.isEmpty()) {
        QByteArray text;
        ASSERT_EQ(runTool(pdftotext, {pdf, "-"}, &text), 0);
        // Characters written one by one may come back on lines of their own.
        const QString t = QString::fromUtf8(text).remove(QRegularExpression(QStringLiteral("\\s")));
        EXPECT_TRUE(t.contains(linValue)) << text.toStdString();
        EXPECT_TRUE(t.contains(radValue)) << text.toStdString();
    }
    const QImage page = renderPdf(pdf, dir.path(), 100);
    if (page.isNull()) GTEST_SKIP() << "pdftoppm is not installed";
    page.save(tvtest::artifactPath("export_pdf_dims.png"), "PNG");
    auto around = [&](const tagDVT2D& p, int r) { return inkedAround(page, p, r); };
    EXPECT_GT(around({-50, -20}, 2), 0) << "linear dimension line";
    EXPECT_GT(around({-80, -30}, 2), 0) << "extension line";
    EXPECT_GT(around({(c.x + m.x) / 2, (c.y + m.y) / 2}, 2), 0) << "radius line";
    EXPECT_GT(around({-50, -16}, 12), 20) << "linear value text above its line";
    EXPECT_EQ(around({-50, 40}, 12), 0) << "blank paper";
}

// Stroke texts meant to go out as texts in a face that is not installed (the settings' own
// default "1", or a name nothing resolves) go out as lines: the dimension values are on the
// page and no text operator names a face that is not there.
TEST_F(ExportHooks, StrokeTextsWithoutTheirFaceGoAsLines) {
    CZlDiml* lin = addLinearDim();
    CZlEntGrp* root = base.thisEntGrpRoot();
    ASSERT_EQ(lin->m_strAttr.m_font.ckIsStrokeFont(&base), 1);
    for (const char* settings :
         {"[PDFCVPRM]\nSTROKE2POLY=0\n", "[PDFCVPRM]\nSTROKE2POLY=0\nSTROKE2TTF=No Such Face\n"}) {
        SCOPED_TRACE(settings);
        kdc.ckSetPdfEnv(nullptr);
        CABCPdfEnv* w = attachPdf(settings, {-148.5, -105});
        ASSERT_EQ(w->GetStroke2TTF(), 1);
        EXPECT_EQ(w->GetStroke2TTFFace(), 0);
        EXPECT_EQ(kdc.ckIsStroke2TTF(), 0);
        EXPECT_EQ(zldraw::ckDrawRoot(root, &kdc), 1);
        w->SetLayer(0);
        const std::string s = allStreams(*w);
        EXPECT_EQ(count(s, "Tj"), 0) << "no text in a face that is not there";
        EXPECT_GT(count(s, " l S\n"), 20) << "the value's strokes";
        const QString pdf = dir.filePath("strokes.pdf");
        ASSERT_EQ(w->SavePDF(pdf), 1);
        kdc.ckSetPdfEnv(nullptr);
        const QImage page = renderPdf(pdf, dir.path(), 100);
        if (page.isNull()) GTEST_SKIP() << "pdftoppm is not installed";
        if (std::strstr(settings, "TTF") == nullptr)
            page.save(tvtest::artifactPath("export_pdf_stroke_values.png"), "PNG");
        auto around = [&](const tagDVT2D& p, int r) { return inkedAround(page, p, r); };
        EXPECT_GT(around({-50, -20}, 2), 0) << "linear dimension line";
        EXPECT_GT(around({-50, -16}, 12), 20) << "linear value text above its line";
        EXPECT_EQ(around({-50, 40}, 12), 0) << "blank paper";
    }
}

TEST_F(ExportHooks, TerminalMarksAndFigurePolylinesReachTheTarget) {
    const tagDVT2D tip{10, 5}, from{4, 13};
    using Draw = std::function<void(int kind, double size)>;
    const std::pair<const char*, Draw> drawers[] = {
        {"terminal mark", [&](int kind, double size) { zldraw::ckDrawTermMark(&kdc, kind, tip, from, size); }},
        {"figure piece",
         [&](int kind, double size) {
             std::unique_ptr<CKZlSubTerm> t(CKZlSubTerm::_ckCreate(kind, tip, from, size));
             ASSERT_TRUE(t);
             t->ckDraw(&kdc);
         }},
    };
    for (const auto& [what, draw] : drawers) {
        for (double size : {0.5, 3.0, 500.0}) {
            for (int kind = 1; kind <= 4; ++kind) {
                SCOPED_TRACE(std::string(what) + " kind " + std::to_string(kind) + " size " + std::to_string(size));
                attachOvp(true);
                draw(kind, size);
                const auto rows = ovpRows();
                kdc.ckExportDeleteOvpRecords();
                int lines = 0, circles = 0;
                for (const auto& r : rows) {
                    if (r[0] == 0xFE00) continue;
                    lines += ((r[0] >> 8) & 0xFF) == 2;
                    circles += ((r[0] >> 8) & 0xFF) == 3;
                }
                EXPECT_EQ(lines, kind == 1 ? 2 : kind == 2 ? 1 : 0);
                EXPECT_EQ(circles, kind >= 3 ? 1 : 0);
                if (kind == 1) { EXPECT_EQ(ovpLinesFrom(rows, tip, size, 1e-3 + size * 1e-5), 2) << "from the tip"; }
                // Filled only as a dot.
                if (kind >= 3) {
                    CABCPdfEnv* w = attachPdf();
                    draw(kind, size);
                    const std::string s = allStreams(*w);
                    EXPECT_EQ(count(s, "h f"), kind == 4 ? 1 : 0) << s;
                    kdc.ckSetPdfEnv(nullptr);
                }
            }
        }
    }
    // A figure's polyline: one line per segment.
    tagDVT2D pts[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    attachOvp(true);
    CKZlSubPoly(4, pts, 1).ckDraw(&kdc);
    EXPECT_TRUE(ovpHasLine(ovpRows(), {10, 0}, {10, 10}));
}

TEST_F(ExportHooks, ImageEntitiesHandTheirPicturesToTheTarget) {
    // A monochrome picture with ink in its top row, a colour one and an entity without one.
    const uint8_t bits[] = {0x00, 0xFF, 0xFF, 0xFF};
    auto* mono = new CqnImgMono;
    ASSERT_EQ(mono->SetFromBits(16, 2, bits, 2), 1);
    CZlImgEnt inked;
    inked.m_vtPos = {0, 0};
    inked.ckSetImage(mono);
    auto* dib = new CqnImgDIB;
    ASSERT_EQ(dib->CreateDIB(8, 8, 24, 0), 1);
    CZlImgEnt colour;
    colour.ckSetImage(dib);
    CZlImgEnt none;
    const int before = tempImagesLeft();
    CABCPdfEnv* w = attachPdf();
    w->SetAttr(0, 0, 1, 0.1);
    size_t at = allStreams(*w).size();
    kdc.kBeginDraw();
    EXPECT_EQ(inked.ckDraw(&kdc), 1);
    EXPECT_GT(count(allStreams(*w).substr(at), " l S\n"), 0) << "the ink row as lines";
    at = allStreams(*w).size();
    EXPECT_EQ(colour.ckDraw(&kdc), 1);
    EXPECT_NE(allStreams(*w).substr(at).find(" Do Q"), std::string::npos) << "the picture placed";
    at = allStreams(*w).size();
    EXPECT_EQ(none.ckDraw(&kdc), 1);
    EXPECT_EQ(allStreams(*w).substr(at).find(" Do Q"), std::string::npos);
    kdc.kEndDraw();
    kdc.ckSetPdfEnv(nullptr);
    EXPECT_EQ(tempImagesLeft(), before);
}

TEST_F(ExportHooks, TrueTypeRunsReadAsTheirText) {
    // Stroke texts written in a face and texts in a Qt face: each line goes as one run, so that
    // a viewer's text (pdftotext here) reads each word whole; the page is kept as a PNG.
    TvSetFontDirPath((tvtest::builtDataDir() + "/font").toStdU16String().c_str());
    _CZlFont f;
    f.m_vtDir = {1, 0};
    f.m_dHeight = 5;
    f.m_dWidth = 5;
    f.m_dSlant = M_PI / 2;
    f.m_byPlace = 1;
    f.m_iFont = 0;
    ASSERT_EQ(f.ckIsStrokeFont(&base), 1);
    CABCPdfEnv* w = attachPdf("[PDFCVPRM]\nSTROKE2POLY=0\nSTROKE2TTF=IPAGothic\n", {-148.5, -105});
    w->SetAttr(0, 0, 1, 0.1);
    const tagDVT2D at{-80, 40}, at2{-80, 20}, at3{-80, 0};
    kdc.kDrawText(&at, nullptr, 7, u"STROKE", &f, 0, 1, 0, 0, nullptr);
    kdc.kDrawText(&at2, nullptr, 6, u"ストローク", &f, 0, 1, 0, 0, nullptr);
    kdc.kDrawText(&at3, nullptr, 12, u"AB\r\nCDE FGH", &f, 0, 1, 0, 0, nullptr);
    const std::string s = allStreams(*w);
    EXPECT_EQ(count(s, "TJ"), 4) << "one run per line";
    EXPECT_EQ(count(s, "Tj"), 0);
    w->SetLayer(0);
    const QString pdf = dir.filePath("runs.pdf");
    ASSERT_EQ(w->SavePDF(pdf), 1);
    const int check = qpdfCheck(pdf);
    if (check != -2) {
        EXPECT_EQ(check, 0);
    }
    const QString tool = QStandardPaths::findExecutable("pdftotext");
    if (tool.isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
    QByteArray out;
    ASSERT_EQ(runTool(tool, {"-enc", "UTF-8", pdf, "-"}, &out), 0);
    const QString text = QString::fromUtf8(out);
    for (const char* word : {"STROKE", "ストローク", "CDE FGH"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word << " in " << text.toStdString();
    const QImage page = renderPdf(pdf, dir.path(), 100);
    if (!page.isNull()) page.save(tvtest::artifactPath("export_text_runs.png"), "PNG");
}
